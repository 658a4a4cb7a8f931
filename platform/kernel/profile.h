// Profile (INI) files and the emulated WIN.INI, with the Windows profile calls' behaviour:
//
// - Section and key names are compared without regard to Windows-1252 letter case; blanks
//   around names and values are ignored; a value between matching double or single quotes
//   is read without them; lines starting with ';' are comments.
// - Every read looks at the file as it is on disk now (nothing is cached), so a change made
//   by another program or another process is seen at once.
// - A write rewrites the whole file into a temporary file in the same folder and renames it
//   over the old one, so a failed write leaves the previous file intact. Comments, blank
//   lines and unknown lines are kept; a key keeps its place. Lines end with CR LF; files
//   with bare LF read the same.
// - Values are bytes (Windows-1252), never converted.
// - A file name without a folder names a file of the Windows folder (platform::WindowsFolder);
//   any other name is an engine path, resolved by platform::HostPath. A null file name means
//   WIN.INI.
// - Lists (section names, keys, section contents) are NUL-separated strings ending with an
//   extra NUL. A list that does not fit is cut, ends with two NULs and gives size - 2.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <string>
#include <string_view>

// A profile file larger than this is refused (last error ERROR_FILE_TOO_LARGE), read as if it
// held nothing and never rewritten: an INI file holds settings, a few kilobytes; a huge or
// endless one would stall or exhaust every program that reads its settings.
constexpr size_t kMaxProfileBytes = size_t(16) << 20;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// Reads a value. Null section: the list of section names; null key: the list of the
// section's keys. A missing file, section or key gives def (null: ""), its trailing blanks
// removed, with last error ERROR_FILE_NOT_FOUND. Returns the characters copied without the
// NUL: a value that does not fit is cut to size - 1 (last error ERROR_MORE_DATA).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file);
// Reads a decimal integer: an optional sign and the leading digits of the value (wrapping
// to 32 bits as the original did). def when the key is missing or its value does not start
// with a number.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int32_t def, LPCSTR file);
// Writes a value, creating the file and the section when missing. Null value deletes the
// key, null key deletes the whole section. FALSE with last error on failure (names or values
// holding a line break are refused with ERROR_INVALID_PARAMETER: they would forge lines).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// The section's lines "key=value" (and any other non-comment line), as a list.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file);
// Replaces the section's contents by the lines of a list ("key=value\0...\0\0"); a null
// list deletes the section.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file);
// The names of the file's sections, as a list.
DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR file);

// The same on WIN.INI.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, int32_t def);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
DWORD GetProfileSectionA(LPCSTR section, LPSTR out, DWORD size);
BOOL WriteProfileSectionA(LPCSTR section, LPCSTR data);

namespace platform {

// The [windows] device line of the fresh WIN.INI: the virtual printer, its driver and port.
inline constexpr const char* kWinIniDevice = "PDF,pdf,PDF:";

// Host path of WIN.INI in the Windows folder, created with the contents of a fresh French
// installation ([windows], [intl], [MAIL]) when it does not exist yet.
std::string WinIniPath();

// Whole-file helpers shared with the registry store.
// Reads a host file; false when it cannot be opened or read (errno tells why). Only a regular
// file is read (regular_file.h): a pipe or a device at the name answers false at once; one
// larger than maxBytes answers false with errno EFBIG.
bool ReadHostFile(const std::string& hostPath, std::string& out, size_t maxBytes = size_t(-1));
// Replaces (or creates) a host file: the data goes to a temporary file of the same folder,
// renamed over the old one, whose permission bits it keeps. A symbolic link is followed, so
// the link stays. false with last error on failure, the old file untouched.
bool ReplaceHostFile(const std::string& hostPath, std::string_view data);

// An exclusive lock for a read-modify-write of a host file, shared with other processes and
// threads (flock on the file itself; retaken when the file was replaced while waiting). The
// wait has the saves' deadline (SaveLockWait), and only a regular file is locked.
// Readers need no lock since files are only ever replaced whole.
class FileUpdateLock {
  public:
    // create: make an empty file when missing; otherwise a missing file is not locked.
    FileUpdateLock(const std::string& hostPath, bool create);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;
    bool Locked() const { return fd_ >= 0; }
    // errno of a failed lock: ENOENT no such file, EWOULDBLOCK held by another past the
    // deadline, EISDIR or EACCES no regular file.
    int Error() const { return error_; }
    // Reads the locked file (the current one, as the lock was taken on it).
    bool Read(std::string& out) const;
    // The locked file's descriptor (for SafeSave::ReplaceOnly), -1 when not locked.
    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
