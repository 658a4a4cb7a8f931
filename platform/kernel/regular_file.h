// Opening and locking files that other programs or users may have planted or hold. A named
// pipe, a device or a socket at a file's name would block its open, or every read, for ever;
// a stopped program, or any user who can read a file, may hold its lock for ever. So these
// opens never wait, take only regular files, and every lock wait has a deadline.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace platform {

// open() of a host path that answers at once and only for a regular file (a link leading to
// one is followed, as the plain open did). -1 with errno set: EISDIR for a folder, EACCES for
// anything else that is no regular file. The descriptor it gives is blocking again.
int OpenRegularHostFile(const std::string& host, int flags, mode_t mode = 0);

// Reads the rest of an open file from its position; false with errno set on a read error, on
// a folder (EISDIR), or past maxBytes (EFBIG).
bool ReadWholeFd(int fd, std::string& out, size_t maxBytes = size_t(-1));
// A whole regular file (OpenRegularHostFile, then ReadWholeFd); false with errno set.
bool ReadRegularHostFile(const std::string& host, std::string& out, size_t maxBytes = size_t(-1));

// Waits for the exclusive flock of an open file until the deadline. false with errno
// EWOULDBLOCK when another holder kept it till then (or another errno of flock). A file system
// without locks lets the caller go on unguarded (true).
bool LockExclusiveUntil(int fd, std::chrono::steady_clock::time_point deadline);

// The deadline of a lock taken now: the wait every save and update lock allows another
// program (SaveLockWait of safe_save.h).
std::chrono::steady_clock::time_point LockDeadline();

} // namespace platform
