// Files only their owner may read or write, opened without following a symbolic link: the
// engine's scratch files in a temporary folder that other accounts may also write into.
#pragma once

#include "platform/kernel/types.h"

namespace platform {

// CreateFileA (access, share and disposition alike), except that a symbolic link at the name
// is never followed (CREATE_NEW answers ERROR_FILE_EXISTS, the others ERROR_ACCESS_DENIED)
// and that a file opened for writing has mode 0600 (a new one is created with it).
HANDLE CreateOwnerOnlyFile(const char* name, DWORD access, DWORD share, DWORD disposition);

// Gives a file made owner-only the mode a newly created file would have (0666 less the
// process's umask), for a scratch file that becomes the user's own document. A symbolic link
// at the name is left alone. TRUE on success.
BOOL SetUsualFileMode(const char* name);

} // namespace platform
