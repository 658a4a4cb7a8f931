// Files the Windows way: kernel-object handles, share modes and byte-range locks as the
// engine expects them between its own handles, the read-only attribute, file times, memory
// mappings, and folder searches with Windows wildcards. Names are engine paths (see paths.h).
//
// Share modes and locks are kept inside the process: the engine counts on them to keep two of
// its own handles (or two sessions) from clobbering a file that one of them holds.
#pragma once

#include "platform/kernel/types.h"

#include <memory>
#include <string>

// ---- Kernel objects ---------------------------------------------------------------------

namespace platform {

// Anything a HANDLE names: files, mappings, searches; later processes, events and the like.
class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // Releases what the object holds when its last handle is closed.
    virtual void Close() {}
    // Searches are closed with FindClose, not CloseHandle.
    virtual bool ClosedByCloseHandle() const { return true; }
};

// A new handle for an object; 0 when the table is full (last error ERROR_TOO_MANY_OPEN_FILES).
HANDLE AddKernelObject(std::shared_ptr<KernelObject> object);
// The object of a live handle; null for 0, unknown or closed handles.
std::shared_ptr<KernelObject> GetKernelObject(HANDLE handle);
template <class T> std::shared_ptr<T> GetKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(GetKernelObject(handle));
}
// Removes the handle and closes its object; false (ERROR_INVALID_HANDLE) for a bad handle.
bool CloseKernelObject(HANDLE handle);
// Closes every handle (tests and shutdown).
void CloseAllKernelObjects();

// Volume serial number of the filesystem that holds a host path or an open descriptor:
// stable across runs, the same for every folder of one filesystem, never 0.
DWORD VolumeSerialOfHostPath(const std::string& hostPath);
DWORD VolumeSerialOfDescriptor(int fd);

} // namespace platform

// ---- Constants --------------------------------------------------------------------------

constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

constexpr int OF_READ = 0x00;
constexpr int OF_WRITE = 0x01;
constexpr int OF_READWRITE = 0x02;
constexpr int OF_SHARE_COMPAT = 0x00;
constexpr int OF_SHARE_EXCLUSIVE = 0x10;
constexpr int OF_SHARE_DENY_WRITE = 0x20;
constexpr int OF_SHARE_DENY_READ = 0x30;
constexpr int OF_SHARE_DENY_NONE = 0x40;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD DELETE = 0x00010000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001Fu;

// ---- Records ----------------------------------------------------------------------------

#pragma pack(push, 1)
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
#pragma pack(pop)
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);

// Laid out as Windows lays it out: DWORD alignment, so two bytes of padding end it.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// ---- The old handle calls ---------------------------------------------------------------

// Opens an existing file; mode = OF_READ/OF_WRITE/OF_READWRITE | OF_SHARE_*.
HFILE _lopen(const char* path, int mode);
// Creates or truncates a file for reading and writing; attributes 1 read-only (takes effect
// for later opens), 2 hidden, 4 system.
HFILE _lcreat(const char* path, int attributes);
UINT _lread(HFILE file, void* buffer, UINT bytes);        // bytes read, or HFILE_ERROR
UINT _lwrite(HFILE file, const char* buffer, UINT bytes); // bytes written, or HFILE_ERROR
LONG _llseek(HFILE file, LONG offset, int origin);        // new position, or HFILE_ERROR
HFILE _lclose(HFILE file);                                // 0, or HFILE_ERROR

// ---- Handles ----------------------------------------------------------------------------

// INVALID_HANDLE_VALUE on failure; on success last error is ERROR_ALREADY_EXISTS when
// CREATE_ALWAYS or OPEN_ALWAYS found the file, else 0.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* done, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* done, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// Null times, or times of 0 or 0xFFFFFFFF:0xFFFFFFFF, are left alone. The host keeps no
// settable creation time: that one is accepted and ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);

// Memory mappings of a file (or of fresh zeroed memory when file is INVALID_HANDLE_VALUE).
// A mapping keeps the file open by itself; a view stays valid after both handles close.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, const char* name); // 0 on failure
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                    SIZE_T bytes); // bytes 0: to the end of the mapping
BOOL UnmapViewOfFile(const void* address);

// ---- Names ------------------------------------------------------------------------------

DWORD GetFileAttributesA(const char* name);
BOOL SetFileAttributesA(const char* name, DWORD attributes);
BOOL DeleteFileA(const char* name);
BOOL MoveFileA(const char* from, const char* to); // files may move to another filesystem
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
BOOL CreateDirectoryA(const char* name, void* security);
BOOL RemoveDirectoryA(const char* name);
UINT SetErrorMode(UINT mode); // the previous mode; nothing else changes

// ---- Searches ---------------------------------------------------------------------------

// Windows wildcard matching of one name, without regard to case: '*' any run, '?' one
// character; "*.*" matches everything, a pattern ending in "." only names without a dot, a
// pattern ending in ".*" also the names without a dot.
namespace platform {
bool WildcardMatch(const char* pattern, const char* name);
}

// Entries of a folder that match the last component of pattern, sorted by name; "." and
// ".." are never returned.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
