/*
 * Answers questions about system folders, temporary names, drives and special folders from the
 * host's environment, password database, XDG settings and filesystem data. The folder calls first
 * work out a host path, then turn it into engine form; when no drive maps it, they fail instead of
 * handing out a host path. The two volume calls go the other way: RootDrive reduces a root to its
 * letter, DriveRoot gives the host folder, and statfs describes the filesystem there.
 * GetTempFileNameA is the one call that creates a file, and its running counter is the only state
 * kept here between calls.
 */
#include "platform/kernel/folders.h"

#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/owner_files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace platform;

namespace {

// The engine form of a host folder, or empty with last error set.
std::string EngineFolder(const std::string& host) {
    std::string e = EnginePath(host);
    if (e.empty()) SetLastError(ERROR_PATH_NOT_FOUND);
    return e;
}

// Creates the folder on each request, so a caller can use the path at once. A failure is dropped
// in ec rather than thrown, and the path is returned either way.
std::string SystemFolderHost() {
    std::string s = WindowsFolder() + "/system32";
    std::error_code ec;
    std::filesystem::create_directories(s, ec);
    return s;
}

// HOME wins over the password database, so a user can redirect every folder derived from it; "/"
// is the last resort and keeps the result non-empty.
std::string Home() {
    std::string h = EnvironmentValue("HOME");
    if (!h.empty()) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// A user folder from the XDG user-dirs file (XDG_<key>_DIR="$HOME/..."), else ~/<fallback>.
std::string UserDir(const std::string& key, const std::string& fallback) {
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty()) config = Home() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, wanted = "XDG_" + key + "_DIR=";
    while (std::getline(in, line)) {
        // Leading blanks are skipped and the key must follow at once, so a commented-out line
        // never matches.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, wanted.size(), wanted) != 0) continue;
        std::string value = line.substr(start + wanted.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Docs" with a home of /home/u becomes /home/u/Docs. Other variables are not
        // expanded; a value that is still not absolute is passed over and the search goes on to
        // later lines.
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return Home() + "/" + fallback;
}

// A relative value counts as unset, so the result does not depend on the current directory.
std::string XdgDir(const char* variable, const char* fallback) {
    std::string v = EnvironmentValue(variable);
    return !v.empty() && v[0] == '/' ? v : Home() + "/" + fallback;
}

// Host folder of a CSIDL; empty when unknown.
std::string SpecialFolderHost(int csidl) {
    switch (csidl) {
    case CSIDL_PERSONAL:
    case CSIDL_MYDOCUMENTS:
        return UserDir("DOCUMENTS", "Documents");
    case CSIDL_DESKTOPDIRECTORY:
        return UserDir("DESKTOP", "Desktop");
    case CSIDL_MYPICTURES:
        return UserDir("PICTURES", "Pictures");
    case CSIDL_TEMPLATES:
        return UserDir("TEMPLATES", "Templates");
    case CSIDL_APPDATA:
        return XdgDir("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
        return XdgDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_COMMON_APPDATA: {
        std::string dirs = EnvironmentValue("XDG_DATA_DIRS");
        // Only the first entry of the list counts: "/a:/b" gives /a. Without a colon, find returns
        // npos and substr keeps the whole text.
        std::string first = dirs.substr(0, dirs.find(':'));
        return !first.empty() && first[0] == '/' ? first : std::string("/usr/local/share");
    }
    case CSIDL_WINDOWS:
        return WindowsFolder();
    case CSIDL_SYSTEM:
        // The folder gets created here even when the caller did not pass CSIDL_FLAG_CREATE.
        return SystemFolderHost();
    case CSIDL_PROGRAM_FILES:
        return "/opt";
    case CSIDL_FONTS:
        return "/usr/share/fonts";
    default:
        return {};
    }
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The drive letter a root names ('A'..'Z'), 0 for a network path, -1 when unreadable.
int RootDrive(const char* root) {
    std::string r;
    if (root) {
        r = root;
    } else {
        char cwd[MAX_PATH];
        DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
        // A length of sizeof cwd or more means the path did not fit, so cwd holds nothing to
        // parse.
        if (n == 0 || n >= sizeof cwd) return -1;
        r = cwd;
    }
    // Two leading separators mark a network path and are tested before the drive letter. "c:\data"
    // yields 'C'; "data" yields -1.
    if (r.size() >= 2 && IsPathSeparator(r[0]) && IsPathSeparator(r[1])) return 0;
    if (r.size() >= 2 && r[1] == ':') {
        char c = r[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return c;
    }
    return -1;
}

// The cast to unsigned matters where long has 32 bits: 0xFF534D42 would be negative there and
// match no case.
bool IsRemoteFs(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x6969:     // NFS
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x517B:     // SMB
    case 0x65735546: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
}

const char* FsName(long type) {
    switch (static_cast<unsigned long>(type)) {
    // ext2 and ext3 share this magic number, so they are reported as ext4 too.
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x794C7630:
        return "overlay";
    case 0x6969:
        return "NFS";
    case 0xFF534D42:
    case 0xFE534D42:
        return "CIFS";
    case 0x4D44:
        return "FAT";
    case 0x5346544E:
        return "NTFS";
    default:
        return "unknown";
    }
}

// The NUL needs room as well: "ext4" fits from size 5 up. A null out counts as success because the
// caller did not ask for that text.
bool PutText(const std::string& text, char* out, DWORD size) {
    if (!out) return true;
    if (size <= text.size()) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

DWORD GetTempPathA(DWORD size, char* out) {
    std::string e = EngineFolder(TempFolder());
    if (e.empty()) return 0;
    // A drive's root already ends in a backslash, so one is added only where it is missing.
    if (e.back() != '\\') e += '\\';
    return CopyPathOut(e, size, out);
}

UINT GetWindowsDirectoryA(char* out, UINT size) {
    std::string e = EngineFolder(WindowsFolder());
    return e.empty() ? 0 : CopyPathOut(e, size, out);
}

UINT GetSystemDirectoryA(char* out, UINT size) {
    std::string e = EngineFolder(SystemFolderHost());
    return e.empty() ? 0 : CopyPathOut(e, size, out);
}

UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* out) {
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string base = path;
    if (!base.empty() && !IsPathSeparator(base.back())) base += '\\';
    // strnlen stops at three characters, so a prefix need not be terminated after them. Path
    // "C:\Temp", prefix "abcd" and number 0x1234 form "C:\Temp\abc1234.TMP".
    if (prefix) base.append(prefix, strnlen(prefix, 3));
    auto nameOf = [&](UINT n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", n & 0xFFFF);
        return base + hex;
    };
    if (unique != 0) {
        std::string name = nameOf(unique);
        if (name.size() >= size_t(MAX_PATH)) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    // Numbers start from a value that varies between runs, so that two processes sharing a
    // temporary folder rarely walk over the same names.
    static std::atomic<UINT> next{UINT(std::time(nullptr) ^ (getpid() << 4))};
    // 0x10000 steps cover each 16-bit number once when no other thread draws from the counter.
    // Zero is skipped because a return of 0 means failure.
    for (int tries = 0; tries < 0x10000; ++tries) {
        UINT n = next.fetch_add(1) & 0xFFFF;
        if (n == 0) continue;
        std::string name = nameOf(n);
        if (name.size() >= size_t(MAX_PATH)) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // Made by this call alone and readable by its owner only: other accounts may write
        // into the temporary folder, and a link planted at the name is just a taken name.
        HANDLE h = platform::CreateOwnerOnlyFile(name.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            std::memcpy(out, name.c_str(), name.size() + 1);
            // Clears the error that earlier, already taken names may have left.
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // A file or folder of that name (read-only files refuse with access denied): next.
        DWORD e = GetLastError();
        // Access denied is ambiguous: it counts as a taken name only if something exists there.
        // Otherwise the folder itself refuses, and trying more numbers would not help. The code is
        // kept in e because the attribute query can change the last error.
        bool taken = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ||
                     e == ERROR_SHARING_VIOLATION ||
                     (e == ERROR_ACCESS_DENIED &&
                      GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!taken) {
            SetLastError(e);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

BOOL GetVolumeInformationA(const char* root, char* volumeName, DWORD volumeNameSize,
                           DWORD* serialNumber, DWORD* maxComponentLength, DWORD* flags,
                           char* fileSystemName, DWORD fileSystemNameSize) {
    int drive = RootDrive(root);
    if (drive <= 0) {
        SetLastError(drive == 0 ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return FALSE;
    }
    if (root) {
        // Only a drive's root names a volume.
        std::string r = root;
        // RootDrive has already ensured a letter and a colon, so "C:" and "C:\" pass while "C:\x"
        // is refused. A null root skips this test, since the current directory may lie deeper.
        if (r.size() > 3 || (r.size() == 3 && !IsPathSeparator(r[2]))) {
            SetLastError(ERROR_DIR_NOT_ROOT);
            return FALSE;
        }
    }
    std::string host = DriveRoot(char(drive));
    struct statfs fs;
    if (host.empty() || statfs(host.c_str(), &fs) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    DWORD serial = VolumeSerialOfHostPath(host);
    if (serial == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Both texts are tried before any number is stored, so the numeric outputs stay untouched when
    // a buffer is too small. The volume label is always empty, which still takes one byte.
    if (!PutText("", volumeName, volumeNameSize) ||
        !PutText(FsName(long(fs.f_type)), fileSystemName, fileSystemNameSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (serialNumber) *serialNumber = serial;
    if (maxComponentLength) *maxComponentLength = DWORD(fs.f_namelen ? fs.f_namelen : 255);
    // Names keep their case, and the platform finds them without it.
    if (flags) *flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Only the letter is looked at, so "C:\data" gets the answer for drive C. Network paths are
// answered without touching the filesystem.
UINT GetDriveTypeA(const char* root) {
    int drive = RootDrive(root);
    if (drive == 0) return DRIVE_REMOTE;
    if (drive < 0) return DRIVE_NO_ROOT_DIR;
    std::string host = DriveRoot(char(drive));
    struct statfs fs;
    if (host.empty() || statfs(host.c_str(), &fs) != 0) return DRIVE_NO_ROOT_DIR;
    return IsRemoteFs(long(fs.f_type)) ? DRIVE_REMOTE : DRIVE_FIXED;
}

HRESULT SHGetFolderPathA(HWND /*owner*/, int csidl, HANDLE /*token*/, DWORD /*flags*/, char* out) {
    if (!out) return E_INVALIDARG;
    out[0] = 0;
    // The mask drops flag bits: 0x8005 looks up 0x05.
    std::string host = SpecialFolderHost(csidl & 0xFF);
    if (host.empty()) return E_FAIL;
    if (csidl & CSIDL_FLAG_CREATE) {
        std::error_code ec;
        std::filesystem::create_directories(host, ec);
    }
    std::string e = EnginePath(host);
    if (e.empty() || e.size() >= size_t(MAX_PATH)) return E_FAIL;
    std::memcpy(out, e.c_str(), e.size() + 1);
    // A creation error above is ignored because this check decides the result. With S_FALSE, out
    // still holds the path.
    return IsFolder(host) ? S_OK : S_FALSE;
}

BOOL SHGetSpecialFolderPathA(HWND owner, char* out, int csidl, BOOL create) {
    // Masking csidl drops a create flag passed inside it, so create alone decides. S_FALSE is a
    // success code, hence the exact comparison with S_OK.
    HRESULT r =
        SHGetFolderPathA(owner, (csidl & 0xFF) | (create ? CSIDL_FLAG_CREATE : 0), 0, 0, out);
    return r == S_OK;
}
