/*
 * Builds, checks and renames backslash-separated paths held in fixed buffers of MAX_PATH bytes.
 * Most results are composed in a std::string or a local buffer and pass through Store, which
 * copies only a text that fits with its NUL, so a refused result does not leave half a path with
 * the caller. PN1 is the joining step that PN2, ML0 and PATH_IsEmpty share. The checks ask the
 * file system itself, and the test for a creatable name makes a real file and removes it again.
 */
#include "engine/base/path.h"

#include "engine/base/module.h"
#include "engine/base/string.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/last_error.h"

#include <cstring>
#include <string>

namespace {

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(const char* path) {
    return IsDriveLetter(path[0]) && path[1] == ':';
}

bool Store(const std::string& text, char* out, size_t size) {
    // A text of exactly size characters is refused because the NUL needs the last byte. out is
    // untouched on failure, and FL14 and PATH_IsValid rely on that to keep their in-place argument
    // unchanged.
    if (text.size() >= size) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// The position just after the last backslash of path (0 when there is none).
size_t FilePartStart(const std::string& path) {
    // Only a backslash counts as a separator here, so "C:name" is taken as a file part from its
    // first character.
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

namespace orvex {

bool IsPlainFileName(const char* name) {
    if (!name || !*name) return false;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
    // The colon is refused along with the separators because "C:x" would name a file in the
    // current folder of another drive.
    return std::strpbrk(name, "\\/:") == nullptr;
}

bool IsSameFile(const char* a, const char* b) {
    if (!a || !b) return false;
    // The same text needs no comparison, only proof that the file exists.
    if (!std::strcmp(a, b)) return GetFileAttributesA(a) != INVALID_FILE_ATTRIBUTES;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Zero access with full sharing asks only for file information, so a file that is open
    // elsewhere does not get in the way. The backup flag is what lets CreateFileA open a folder as
    // well.
    HANDLE ha = CreateFileA(a, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    if (ha == INVALID_HANDLE_VALUE) return false;
    HANDLE hb = CreateFileA(b, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0);
    bool same = false;
    if (hb != INVALID_HANDLE_VALUE) {
        // Both handles stay open during the comparison, since a file index is sure to name one
        // file only while that file is open. The index is unique only within a volume, hence the
        // serial number.
        BY_HANDLE_FILE_INFORMATION ia{}, ib{};
        same = GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
               ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
        CloseHandle(hb);
    }
    CloseHandle(ha);
    return same;
}

} // namespace orvex

char* PN1(char* path, const char* name) {
    if (!path) return nullptr;
    if (!name) name = "";
    size_t len = std::strlen(path);
    if (len >= size_t(MAX_PATH)) return nullptr;
    if (len > 0 && path[len - 1] != '\\') {
        // The separator goes on first, so a refused name still leaves a folder form behind;
        // it never takes the last byte, which the NUL needs.
        if (len + 1 >= size_t(MAX_PATH)) return nullptr;
        path[len++] = '\\';
        path[len] = 0;
    }
    // The leading backslash is dropped only when something stands before it; on an empty path it
    // stays and keeps its meaning as a root.
    if (len > 0 && name[0] == '\\') ++name;
    size_t add = std::strlen(name);
    // The limit is 259 characters plus the NUL. A 255-character folder without a final backslash
    // grows to 256 and then has room for a name of three characters.
    if (len + add >= size_t(MAX_PATH)) return nullptr;
    std::memcpy(path + len, name, add + 1);
    return path;
}

char* PN2(const char* path, const char* name, char* out) {
    if (!out) return nullptr;
    // out is emptied before path and name are read, so neither may point to the same buffer.
    out[0] = 0;
    std::string folder(path ? path : "");
    folder.erase(FilePartStart(folder));
    // The join runs in a local buffer because PN1 can add a backslash and still refuse the name;
    // out then stays empty.
    char joined[MAX_PATH];
    if (!Store(folder, joined, sizeof joined) || !PN1(joined, name)) return nullptr;
    std::strcpy(out, joined);
    return out;
}

char* ML0(HMODULE module, const char* relative, char* out, int size) {
    if (!out || size <= 0) return nullptr;
    out[0] = 0;
    if (relative && std::strlen(relative) >= size_t(size)) return nullptr;
    if (module != 0 && module != orvex::EngineModule()) return nullptr;
    char file[MAX_PATH];
    if (!orvex::EngineModuleFolder(file, sizeof file)) return nullptr;
    // The module folder ends at its last backslash or colon, as a module's file name is cut.
    std::string folder(file);
    size_t cut = folder.find_last_of("\\:");
    folder.erase(cut == std::string::npos ? 0 : cut + 1);
    // The join is limited by MAX_PATH, and the last Store then applies the caller's size, so a
    // small buffer gets nothing instead of a cut path.
    char joined[MAX_PATH];
    if (!Store(folder, joined, sizeof joined)) return nullptr;
    if (relative && !PN1(joined, relative)) return nullptr;
    if (!Store(joined, out, size_t(size))) return nullptr;
    return out;
}

char* FL14(char* name, const char* extension) {
    if (!name) return nullptr;
    if (!extension) extension = "";
    // The length is bounded by the buffer size, so a name without a NUL is not read past its end.
    std::string s(name, strnlen(name, MAX_PATH));
    size_t dot = s.rfind('.');
    // A dot inside a folder name does not count: "C:\v1.2\readme" with "txt" becomes
    // "C:\v1.2\readme.txt". The dot itself is kept or added here, so extension comes without one,
    // unlike in FL8.
    if (dot != std::string::npos && dot >= FilePartStart(s))
        s.erase(dot + 1);
    else
        s += '.';
    s += extension;
    return Store(s, name, MAX_PATH) ? name : nullptr;
}

int FL8(const char* name, const char* newExtension) {
    if (!name || !newExtension || std::strpbrk(newExtension, "\\/:")) return 0;
    // The source must exist before anything else happens, because the steps below delete a file of
    // the target name.
    if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return 0;
    std::string target(name);
    size_t dot = target.rfind('.');
    if (dot != std::string::npos && dot >= FilePartStart(target)) target.erase(dot);
    target += newExtension;
    if (target.size() >= size_t(MAX_PATH)) return 0;
    // A name that already has the new extension stays as it is; deleting "the other" file
    // would delete the file itself.
    if (orvex::IsSameFile(name, target.c_str())) return 1;
    // MoveFileA does not replace an existing file, so the target goes first. The result needs no
    // test: a missing target does not hinder the move, and one that cannot be deleted makes the
    // move fail.
    DeleteFileA(target.c_str());
    return MoveFileA(name, target.c_str()) ? 1 : 0;
}

char* PATH_GetRootName(const char* path, char* out) {
    if (!out) return nullptr;
    out[0] = 0;
    if (!path) return out;
    std::string root;
    if (HasDrive(path)) {
        root = std::string(path, 2) + "\\";
    } else if (path[0] == '\\' && path[1] == '\\') {
        // \\server\share\: the backslash that follows the share name ends the root.
        const char* server = std::strchr(path + 2, '\\');
        // For "\\srv\data\x" this finds the backslash before x and the root is "\\srv\data\". With
        // no backslash after the share name, the whole text gets one appended.
        const char* share = server ? std::strchr(server + 1, '\\') : nullptr;
        root = share ? std::string(path, size_t(share - path) + 1) : std::string(path) + "\\";
    } else {
        root = std::string(path) + "\\";
    }
    // A root that does not fit gives an empty text, not a null result.
    if (!Store(root, out, MAX_PATH)) out[0] = 0;
    return out;
}

UINT PATH_GetDriveType(const char* path) {
    char root[MAX_PATH];
    PATH_GetRootName(path, root);
    return GetDriveTypeA(root);
}

int PATH_IsValid(char* path) {
    if (!path) return 0;
    std::string s(path, strnlen(path, MAX_PATH));
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return 1;
    s.erase(0, first);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\\'))
        s.pop_back();
    // A text made only of backslashes and blanks ends up empty here and counts as valid, with path
    // left as it was.
    if (s.empty()) return 1;

    unsigned char lead = static_cast<unsigned char>(s[0]);
    if (s[0] != '\\' && lead >= 0x80 && (s.size() < 2 || s[1] != ':')) return 0;
    // "\data" becomes "C:\data" when Windows is on C:, as the first two characters of its folder
    // are put in front. A returned length that reaches the buffer size means the folder did not
    // fit and the buffer cannot be used.
    if (s[0] == '\\' && (s.size() < 2 || s[1] != '\\')) {
        char windows[MAX_PATH];
        UINT n = GetWindowsDirectoryA(windows, sizeof windows);
        if (n < 2 || n >= sizeof windows) return 0;
        s.insert(0, windows, 2);
    }
    // Only a drive root keeps its backslash; a two-letter relative folder ("ab\") is no root.
    if (s.size() + 1 != 3 || !HasDrive(s.c_str())) {
        DWORD attributes = GetFileAttributesA(s.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return 0;
    } else {
        // A drive root arrives as "C:" because its backslash was stripped above. It is accepted
        // without asking the file system, so a drive with no disk in it passes too.
        s += '\\';
    }
    // path is written only at this point, after every check, so a refusal leaves it as it was
    // given.
    return Store(s, path, MAX_PATH) ? 1 : 0;
}

int PATH_IsEmpty(const char* folder) {
    // Null, overlong and unlistable folders all answer 1, so that answer does not show that the
    // folder exists.
    if (!folder) return 1;
    char pattern[MAX_PATH];
    if (std::strlen(folder) >= sizeof pattern) return 1;
    std::strcpy(pattern, folder);
    if (!PN1(pattern, "*.*")) return 1;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 1;
    int empty = 1;
    // FindFirstFileA has already delivered an entry, so the test comes before the next fetch. The
    // entries "." and ".." carry the directory attribute and are passed over like sub-folders.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) empty = 0;
    } while (empty && FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}

namespace {

// Whether a file of that name can be made: it is created new and removed at once, so an
// existing file is never truncated or deleted. Existing counts as creatable.
bool CanCreate(const char* name) {
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    // The error code must be read before another system call can replace it.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    // The file was opened without sharing, so it has to be closed before DeleteFileA can remove
    // it.
    CloseHandle(h);
    DeleteFileA(name);
    return true;
}

} // namespace

int FILE_IsValid(const char* name) {
    if (!name || std::strlen(name) >= size_t(MAX_PATH)) return 0;
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return 1;
    char bare[MAX_PATH];
    ST8(name, bare, sizeof bare);
    // The bare name is tried in the current folder only: a name that could reach another
    // folder is no valid name.
    if (std::strchr(bare, ' ') || !orvex::IsPlainFileName(bare)) return 0;
    return CanCreate(bare) ? 1 : 0;
}

int FL13A(const char* name) {
    if (!name) return 0;
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return 1;
    // The full name is tried, not a bare name in the current folder as in FILE_IsValid, so the
    // folder must exist and accept new files.
    return CanCreate(name) ? 1 : 0;
}

int FILE_GetTypeFromExt(const char* name) {
    if (!name) return 0;
    // The last dot of the whole text is used: "C:\a.dxf\b" gives the extension "dxf\b", which
    // matches nothing and returns 0.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return 0;
    const char* ext = dot + 1;
    if (platform::Cp1252EqualNoCase(ext, "dxf")) return 1;
    if (platform::Cp1252EqualNoCase(ext, "3ds")) return 2;
    if (platform::Cp1252EqualNoCase(ext, "alk") || platform::Cp1252EqualNoCase(ext, "ealk"))
        return 3;
    return 0;
}

int FILE_GetTempFileName(const char* prefix, char* out) {
    if (!out) return 0;
    out[0] = 0;
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return 0;
    // The 0 makes Windows choose the number and create the file, which reserves the name; any
    // other number would only build a name.
    UINT unique = GetTempFileNameA(folder, prefix ? prefix : "", 0, out);
    if (unique == 0) out[0] = 0;
    return int(unique);
}

int PATHNAME_SHGetFolderPath(char* path, int folderId) {
    if (!path) return 0;
    path[0] = 0;
    // Failure is a negative HRESULT. The path is emptied again so that nothing the call may have
    // written remains.
    if (SHGetFolderPathA(0, folderId, 0, 0, path) < 0) {
        path[0] = 0;
        return 0;
    }
    return 1;
}
