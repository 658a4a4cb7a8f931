#include "platform/kernel/profile.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/settings.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

DWORD ErrnoToError(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EWOULDBLOCK: // another program held the file's lock past the deadline
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_WRITE_FAULT;
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

bool ReadHostFile(const std::string& hostPath, std::string& out, size_t maxBytes) {
    return ReadRegularHostFile(hostPath, out, maxBytes);
}

bool ReplaceHostFile(const std::string& hostPath, std::string_view data) {
    // A link at the name keeps leading to the file it names: the file behind it is saved.
    SafeSave save;
    return save.BeginHost(hostPath, SaveAccess::Usual, true) && save.Write(data.data(), data.size()) &&
           save.Commit();
}

FileUpdateLock::FileUpdateLock(const std::string& hostPath, bool create) {
    error_ = EWOULDBLOCK;
    // The same wait as a save's: a stopped program holding the lock, or any user who can read
    // the file and lock it, must not hold up this one for ever.
    const auto deadline = LockDeadline();
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = OpenRegularHostFile(hostPath, O_RDONLY | (create ? O_CREAT : 0), 0644);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        if (!LockExclusiveUntil(fd, deadline)) {
            error_ = errno;
            close(fd);
            return;
        }
        // The file may have been replaced while we waited: the lock must sit on the file
        // that the path names now.
        struct stat held, now;
        if (fstat(fd, &held) == 0 && stat(hostPath.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            fd_ = fd;
            error_ = 0;
            NoteUpdateLock(fd_, true);
            return;
        }
        close(fd);
    }
}

FileUpdateLock::~FileUpdateLock() {
    if (fd_ >= 0) {
        NoteUpdateLock(fd_, false);
        close(fd_); // closing releases the lock
    }
}

bool FileUpdateLock::Read(std::string& out) const {
    if (fd_ < 0) return false;
    if (lseek(fd_, 0, SEEK_SET) != 0) return false;
    return ReadWholeFd(fd_, out, kMaxProfileBytes);
}

} // namespace platform

using namespace platform;

namespace {

// ---- names and lines -------------------------------------------------------------------

bool SameName(std::string_view a, std::string_view b) {
    return Cp1252EqualNoCase(a, b);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct LineInfo {
    Kind kind;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed (quotes kept)
};

LineInfo Classify(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty()) return {Kind::Blank, {}, {}};
    if (t.front() == ';') return {Kind::Comment, {}, {}};
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        size_t close = inner.find(']');
        if (close != std::string_view::npos) inner = inner.substr(0, close);
        return {Kind::Section, Trim(inner), {}};
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {Kind::Other, t, {}};
    return {Kind::Key, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreak(const char* s) {
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// ---- the file as lines -----------------------------------------------------------------

struct Ini {
    std::vector<std::string> lines;

    void Parse(const std::string& text) {
        lines.clear();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            size_t end = nl == std::string::npos ? text.size() : nl;
            size_t len = end - pos;
            if (len > 0 && text[pos + len - 1] == '\r') --len;
            lines.emplace_back(text, pos, len);
            pos = nl == std::string::npos ? text.size() : nl + 1;
        }
    }

    std::string Text() const {
        std::string out;
        size_t total = 0;
        for (const std::string& l : lines)
            total += l.size() + 2;
        out.reserve(total);
        for (const std::string& l : lines) {
            out += l;
            out += "\r\n";
        }
        return out;
    }

    size_t FindSection(std::string_view name, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i) {
            LineInfo li = Classify(lines[i]);
            if (li.kind == Kind::Section && SameName(li.name, name)) return i;
        }
        return std::string::npos;
    }

    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && Classify(lines[i]).kind != Kind::Section)
            ++i;
        return i;
    }

    size_t FindKey(size_t header, std::string_view key) const {
        size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            LineInfo li = Classify(lines[i]);
            if (li.kind == Kind::Key && SameName(li.name, key)) return i;
        }
        return std::string::npos;
    }

    // Where new lines of a section go: after its last non-blank line.
    size_t InsertionPoint(size_t header) const {
        size_t end = SectionEnd(header);
        while (end > header + 1 && Classify(lines[end - 1]).kind == Kind::Blank)
            --end;
        return end;
    }

    void AppendSection(std::string_view name) {
        if (!lines.empty() && Classify(lines.back()).kind != Kind::Blank) lines.emplace_back();
        lines.push_back("[" + std::string(name) + "]");
    }
};

// ---- where profile files live ----------------------------------------------------------

constexpr const char* kWinIniName = "WIN.INI";

const char* const kWinIniDefaults[] = {
    "[intl]",
    "iCountry=33",
    "sCountry=France",
    "sLanguage=fra",
    "sList=;",
    "iMeasure=0",
    "sDecimal=,",
    "sThousand=\" \"", // quoted, as blanks around values are not part of them
    "iDigits=2",
    "iLZero=1",
    "sCurrency=\x80",
    "iCurrency=3",
    "iCurrDigits=2",
    "iNegCurr=8",
    "sShortDate=dd/MM/yyyy",
    "sLongDate=dddd d MMMM yyyy",
    "sDate=/",
    "iDate=1",
    "sTime=:",
    "iTime=1",
    "iTLZero=1",
    "sTimeFormat=HH:mm:ss",
    "s1159=",
    "s2359=",
    "",
    "[MAIL]",
    "MAPI=1",
};

bool HasFolder(std::string_view name) {
    return name.find_first_of("\\/:") != name.npos;
}

// A name of the Windows folder, found without regard to case when the exact one is missing.
std::string InWindowsFolder(std::string_view name) {
    std::string folder = WindowsFolder();
    std::string exact = folder + "/" + HostName(name);
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) return exact;
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (SameNameNoCase(EngineName(e->d_name), name) &&
                (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
                found = e->d_name;
        }
        closedir(d);
    }
    return found.empty() ? exact : folder + "/" + found;
}

// Host path of a profile file name; empty when it names no file.
std::string ProfileHostPath(LPCSTR file) {
    if (!file) return WinIniPath();
    std::string_view name(file);
    if (name.empty()) return {};
    if (!HasFolder(name)) {
        if (SameName(name, kWinIniName)) return WinIniPath();
        return InWindowsFolder(name);
    }
    return HostPath(name);
}

// Reads a profile file; false (last error set) when it can't be read.
bool Load(LPCSTR file, Ini& ini) {
    ini.lines.clear();
    std::string path = ProfileHostPath(file);
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string text;
    if (!ReadHostFile(path, text, kMaxProfileBytes)) {
        SetLastError(errno == EFBIG ? ERROR_FILE_TOO_LARGE : ErrnoToError(errno));
        return false;
    }
    ini.Parse(text);
    return true;
}

// The text of a locked profile file; false with last error set (an oversized file is refused,
// and so never rewritten from a part of it).
bool ReadLockedProfile(const FileUpdateLock& lock, std::string& text) {
    if (lock.Read(text)) return true;
    SetLastError(errno == EFBIG ? ERROR_FILE_TOO_LARGE : ErrnoToError(errno));
    return false;
}

// Read-modify-write of a profile file. `edit` changes the lines and tells whether anything
// changed; a file that does not exist is created only when `create` is set.
template <class Edit> BOOL Update(LPCSTR file, bool create, Edit edit) {
    std::string path = ProfileHostPath(file);
    if (path.empty()) {
        SetLastError(file && *file ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Another program may rename a file of its own over the name while this one holds the lock
    // of the file it read: the save then refuses to replace that file, and the update is made
    // again on it, read under its own lock.
    // A save renamed into place whose folder's flush then failed is written but may not be on
    // the disk yet: the caller is told so (ERROR_WRITE_FAULT), as every other save tells it.
    bool durable = true;
    for (int attempt = 0;; ++attempt) {
        auto lock = std::make_unique<FileUpdateLock>(path, false);
        if (!lock->Locked()) {
            if (lock->Error() != ENOENT) {
                SetLastError(ErrnoToError(lock->Error()));
                return FALSE;
            }
            if (!create) {
                SetLastError(ERROR_SUCCESS);
                return TRUE; // nothing to delete from a file that isn't there
            }
            lock = std::make_unique<FileUpdateLock>(path, true);
            if (!lock->Locked()) {
                SetLastError(ErrnoToError(lock->Error()));
                return FALSE;
            }
        }
        std::string text;
        if (!ReadLockedProfile(*lock, text)) return FALSE;
        Ini ini;
        ini.Parse(text);
        if (!edit(ini)) break;
        SafeSave save;
        if (!save.BeginHost(path, SaveAccess::Usual, true)) return FALSE;
        save.ReplaceOnly(lock->Descriptor());
        const std::string out = ini.Text();
        if (save.Write(out.data(), out.size()) && save.Commit()) {
            durable = save.Durable();
            break;
        }
        if (GetLastError() != ERROR_FILE_INVALID || attempt >= 16) return FALSE;
    }
    SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
    return TRUE;
}

// ---- copying out -----------------------------------------------------------------------

// A single string: its length when it fits, else cut to size - 1 (last error
// ERROR_MORE_DATA, `cut` set).
DWORD CopyString(std::string_view s, LPSTR out, DWORD size, bool* cut = nullptr) {
    if (cut) *cut = true;
    if (size == 0) return 0;
    if (s.size() < size) {
        if (!s.empty()) std::memcpy(out, s.data(), s.size());
        out[s.size()] = '\0';
        if (cut) *cut = false;
        return DWORD(s.size());
    }
    std::memcpy(out, s.data(), size - 1);
    out[size - 1] = '\0';
    SetLastError(ERROR_MORE_DATA);
    return size - 1;
}

// A list of NUL-terminated strings with a final NUL; the result counts every string's NUL
// but not the final one. A list that does not fit is cut, ends with two NULs and gives
// size - 2 (last error ERROR_MORE_DATA).
template <class Strings> DWORD CopyList(const Strings& items, LPSTR out, DWORD size) {
    std::string blob;
    for (const auto& s : items) {
        blob.append(s);
        blob += '\0';
    }
    if (size == 0) return 0;
    if (blob.size() + 1 <= size) {
        std::memcpy(out, blob.data(), blob.size());
        out[blob.size()] = '\0';
        if (blob.empty() && size >= 2) out[1] = '\0';
        return DWORD(blob.size());
    }
    SetLastError(ERROR_MORE_DATA);
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, blob.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

std::vector<std::string_view> SectionNames(const Ini& ini) {
    std::vector<std::string_view> names;
    for (const std::string& l : ini.lines) {
        LineInfo li = Classify(l);
        if (li.kind != Kind::Section) continue;
        bool seen = false;
        for (std::string_view n : names)
            seen = seen || SameName(n, li.name);
        if (!seen) names.push_back(li.name);
    }
    return names;
}

} // namespace

// ---- reading ---------------------------------------------------------------------------

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Ini ini;
    // A file that can't be read holds nothing; one refused for its size says so.
    const bool tooLarge = !Load(file, ini) && GetLastError() == ERROR_FILE_TOO_LARGE;
    const DWORD none = tooLarge ? ERROR_FILE_TOO_LARGE : ERROR_FILE_NOT_FOUND;
    if (!section) {
        SetLastError(tooLarge ? ERROR_FILE_TOO_LARGE : ERROR_SUCCESS);
        return CopyList(SectionNames(ini), out, size);
    }
    std::string_view sec = Trim(section);
    size_t header = ini.FindSection(sec);
    if (!key) {
        SetLastError(ERROR_SUCCESS);
        std::vector<std::string_view> keys;
        if (header != std::string::npos) {
            size_t end = ini.SectionEnd(header);
            for (size_t i = header + 1; i < end; ++i) {
                LineInfo li = Classify(ini.lines[i]);
                if (li.kind == Kind::Key) keys.push_back(li.name);
            }
        }
        return CopyList(keys, out, size);
    }
    size_t line = header == std::string::npos ? header : ini.FindKey(header, Trim(key));
    if (line == std::string::npos) {
        std::string_view d = def ? std::string_view(def) : std::string_view();
        while (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
            d.remove_suffix(1);
        bool cut;
        DWORD n = CopyString(d, out, size, &cut);
        if (!cut) SetLastError(none);
        return n;
    }
    SetLastError(ERROR_SUCCESS);
    return CopyString(Unquote(Classify(ini.lines[line]).value), out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int32_t def, LPCSTR file) {
    if (!section || !key) return UINT(def);
    Ini ini;
    if (!Load(file, ini)) return UINT(def);
    size_t header = ini.FindSection(Trim(section));
    size_t line = header == std::string::npos ? header : ini.FindKey(header, Trim(key));
    if (line == std::string::npos) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return UINT(def);
    }
    SetLastError(ERROR_SUCCESS);
    std::string_view v = Unquote(Classify(ini.lines[line]).value);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    if (i >= v.size() || v[i] < '0' || v[i] > '9') return UINT(def);
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + uint32_t(v[i] - '0');
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file) {
    if (!out || !section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Ini ini;
    Load(file, ini);
    SetLastError(ERROR_SUCCESS);
    std::vector<std::string> entries;
    size_t header = ini.FindSection(Trim(section));
    if (header != std::string::npos) {
        size_t end = ini.SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            LineInfo li = Classify(ini.lines[i]);
            if (li.kind == Kind::Key)
                entries.push_back(std::string(li.name) + "=" + std::string(li.value));
            else if (li.kind == Kind::Other)
                entries.emplace_back(li.name);
        }
    }
    return CopyList(entries, out, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR file) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Ini ini;
    Load(file, ini);
    SetLastError(ERROR_SUCCESS);
    return CopyList(SectionNames(ini), out, size);
}

// ---- writing ---------------------------------------------------------------------------

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) {
        // All three null asks to flush a cache; there is none.
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string_view sec = Trim(section);
    if (!key) {
        return Update(file, false, [&](Ini& ini) {
            bool changed = false;
            for (size_t h = ini.FindSection(sec); h != std::string::npos;
                 h = ini.FindSection(sec, h)) {
                ini.lines.erase(ini.lines.begin() + long(h),
                                ini.lines.begin() + long(ini.SectionEnd(h)));
                changed = true;
            }
            return changed;
        });
    }
    std::string_view k = Trim(key);
    return Update(file, value != nullptr, [&](Ini& ini) {
        size_t header = ini.FindSection(sec);
        if (header == std::string::npos) {
            if (!value) return false;
            ini.AppendSection(section);
            ini.lines.push_back(std::string(k) + "=" + value);
            return true;
        }
        size_t line = ini.FindKey(header, k);
        if (line == std::string::npos) {
            if (!value) return false;
            ini.lines.insert(ini.lines.begin() + long(ini.InsertionPoint(header)),
                             std::string(k) + "=" + value);
            return true;
        }
        if (!value) {
            ini.lines.erase(ini.lines.begin() + long(line));
            return true;
        }
        std::string replaced = std::string(Classify(ini.lines[line]).name) + "=" + value;
        if (replaced == ini.lines[line]) return false;
        ini.lines[line] = std::move(replaced);
        return true;
    });
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!data) return WritePrivateProfileStringA(section, nullptr, nullptr, file);
    std::vector<std::string> entries;
    for (const char* p = data; *p; p += std::strlen(p) + 1)
        entries.emplace_back(p);
    if (HasLineBreak(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const std::string& e : entries) {
        if (HasLineBreak(e.c_str())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    std::string_view sec = Trim(section);
    return Update(file, true, [&](Ini& ini) {
        size_t header = ini.FindSection(sec);
        if (header == std::string::npos) {
            ini.AppendSection(section);
            ini.lines.insert(ini.lines.end(), entries.begin(), entries.end());
            return true;
        }
        size_t end = ini.InsertionPoint(header);
        ini.lines.erase(ini.lines.begin() + long(header) + 1, ini.lines.begin() + long(end));
        ini.lines.insert(ini.lines.begin() + long(header) + 1, entries.begin(), entries.end());
        return true;
    });
}

// ---- WIN.INI ---------------------------------------------------------------------------

std::string platform::WinIniPath() {
    std::string path = InWindowsFolder(kWinIniName);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
    std::string text = std::string("[windows]\r\ndevice=") + kWinIniDevice + "\r\n\r\n";
    for (const char* line : kWinIniDefaults) {
        text += line;
        text += "\r\n";
    }
    // Created through a link so that a WIN.INI written meanwhile by someone else is kept.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return path;
    bool ok = WriteAll(fd, text) && fchmod(fd, 0644) == 0;
    close(fd);
    if (ok) (void)link(name.data(), path.c_str());
    unlink(name.data());
    return path;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
    return GetPrivateProfileStringA(section, key, def, out, size, nullptr);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, int32_t def) {
    return GetPrivateProfileIntA(section, key, def, nullptr);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, nullptr);
}

DWORD GetProfileSectionA(LPCSTR section, LPSTR out, DWORD size) {
    return GetPrivateProfileSectionA(section, out, size, nullptr);
}

BOOL WriteProfileSectionA(LPCSTR section, LPCSTR data) {
    return WritePrivateProfileSectionA(section, data, nullptr);
}
