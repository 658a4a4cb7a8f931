/*
 * Turns engine paths into host paths and back. One shared State holds the drive roots and the
 * current directory, and its mutex covers both. An engine path is first split by Parse, which
 * works on text alone, then walked by Resolve, which looks on disk for the real spelling of the
 * names. The way back, EnginePathLocked, picks a drive by its root. The mutex is not recursive, so
 * helpers that expect it held must not call the public functions that take it.
 */
#include "platform/kernel/paths.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string ToUtf8(std::string_view bytes) { return Cp1252ToUtf8(bytes); }
std::string ToCp1252(std::string_view utf8) { return Utf8ToCp1252(utf8, '?'); }
unsigned char Upper(unsigned char c) { return Cp1252Upper(c); }

// ---- State ----------------------------------------------------------------------------

struct State {
    std::mutex mutex;
    std::string roots[26];
    std::string cwd; // engine form; empty: taken from the process's working directory
    State() { roots['C' - 'A'] = "/"; }
};

// Built on first use, so it is there even for code that asks for a path before main runs.
State& S() {
    static State s;
    return s;
}

int DriveIndex(char letter) {
    unsigned char c = Upper((unsigned char)letter);
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Makes a path absolute and drops ".", ".." and trailing slashes by text alone, so symbolic links
// stay as written; the root keeps its one slash. Drive roots and the paths matched against them
// both pass through here, which lets them be compared as plain strings.
std::string NormalHost(std::string_view host) {
    std::filesystem::path p{std::string(host)};
    if (p.is_relative()) {
        char buf[4096];
        if (getcwd(buf, sizeof buf))
            p = std::filesystem::path(buf) / p;
        else
            p = std::filesystem::path("/") / p;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Engine form of a host path; the caller holds the lock.
std::string EnginePathLocked(std::string_view hostAbsolutePath) {
    std::string host = NormalHost(hostAbsolutePath);
    int best = -1;
    size_t bestLen = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& r = S().roots[i];
        if (r.empty()) continue;
        // The character after the root must be a slash, so a root "/data" takes "/data/x" but not
        // "/database". With C: at "/" and D: at "/data", both match "/data/x" and the longer root
        // gives D:\x.
        bool match =
            r == "/" || host == r ||
            (host.size() > r.size() && host.compare(0, r.size(), r) == 0 && host[r.size()] == '/');
        if (match && (best < 0 || r.size() > bestLen)) {
            best = i;
            bestLen = r.size();
        }
    }
    if (best < 0) return {};
    std::string rest = host.substr(std::min(bestLen, host.size()));
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    std::string out = ToCp1252(rest);
    std::replace(out.begin(), out.end(), '/', '\\');
    return std::string(1, char('A' + best)) + ":\\" + out;
}

// Current directory in engine form; the caller holds the lock.
std::string CurrentLocked() {
    State& s = S();
    // A folder set through SetCurrentDirectoryA is kept as text, since getcwd could give another
    // spelling of it, such as the target of a symbolic link.
    if (!s.cwd.empty()) return s.cwd;
    char buf[4096];
    if (getcwd(buf, sizeof buf)) {
        std::string e = EnginePathLocked(buf);
        if (!e.empty()) return e;
    }
    // Starts at C: and wraps round, so A: and B: are tried last (26 % 26 is 0, the letter A).
    for (int i = 2; i < 26 + 2; ++i)
        if (!s.roots[i % 26].empty()) return std::string(1, char('A' + i % 26)) + ":\\";
    return "C:\\";
}

// An engine path taken apart: a drive or a network share, and its components with "." and
// ".." already resolved.
struct Parsed {
    bool ok = false;
    char drive = 0;  // 'A'..'Z'; 0 for a network path
    std::string unc; // "\\server\share" for a network path
    std::vector<std::string> comps;
    bool trailing = false; // written with a final separator
};

// Appends to what comps already holds, so a ".." in text can take away a folder of the current
// directory. With nothing left to take away ".." is dropped, so a path does not climb above its
// drive.
void AddComponents(std::string_view text, std::vector<std::string>& comps) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsPathSeparator(text[i]))
            ++i;
        size_t j = i;
        while (j < text.size() && !IsPathSeparator(text[j]))
            ++j;
        std::string_view c = text.substr(i, j - i);
        if (c.empty() || c == ".") {
        } else if (c == "..") {
            if (!comps.empty()) comps.pop_back();
        } else {
            comps.emplace_back(c);
        }
        i = j;
    }
}

Parsed Parse(std::string_view path, const std::string& cwd) {
    Parsed p;
    if (path.empty()) return p;
    p.trailing = IsPathSeparator(path.back());
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        std::vector<std::string> parts;
        AddComponents(path.substr(2), parts);
        // Fewer than two parts lack a server or a share, and ok stays false.
        if (parts.size() < 2) return p;
        p.unc = "\\\\" + parts[0] + "\\" + parts[1];
        p.comps.assign(parts.begin() + 2, parts.end());
        p.ok = true;
        return p;
    }
    char cwdDrive = cwd.size() >= 2 && cwd[1] == ':' ? cwd[0] : 'C';
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        int d = DriveIndex(path[0]);
        if (d < 0) return p;
        p.drive = char('A' + d);
        rest = path.substr(2);
    } else {
        p.drive = cwdDrive;
    }
    // A relative rest starts from the current directory only when that lies on the same drive; on
    // another drive it starts at the root. With C:\DATA current, "..\x" gives C:\x, "C:x" gives
    // C:\DATA\x and "D:x" gives D:\x.
    if (rest.empty() || !IsPathSeparator(rest[0])) {
        if (p.drive == cwdDrive) AddComponents(std::string_view(cwd).substr(2), p.comps);
    }
    AddComponents(rest, p.comps);
    p.ok = true;
    return p;
}

// Host path of a parsed path, each component found on disk without regard to case; engine
// receives the engine form with the names as the disk spells them. Caller holds the lock.
std::string Resolve(const Parsed& p, std::string* engine) {
    if (!p.ok || p.drive == 0) return {};
    const std::string& root = S().roots[p.drive - 'A'];
    if (root.empty()) return {};
    std::string host = root;
    std::string eng = std::string(1, p.drive) + ":";
    bool missing = false;
    for (const std::string& comp : p.comps) {
        std::string name = ToUtf8(comp);
        std::string candidate = Join(host, name);
        struct stat st;
        // The exact name is tried first, and lstat lets a link whose target is gone count as
        // present. The folder is read only when that fails. After one component is missing the
        // rest are taken as written, so a path to a file not yet made still gets a host form.
        if (!missing && lstat(candidate.c_str(), &st) != 0) {
            std::string found;
            if (DIR* d = opendir(host.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
                    // Several names may differ only in case; taking the smallest by bytes keeps
                    // the choice the same whatever order readdir gives.
                    if (SameNameNoCase(ToCp1252(e->d_name), comp) &&
                        (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
                        found = e->d_name;
                }
                closedir(d);
            }
            if (found.empty())
                missing = true;
            else {
                name = found;
                candidate = Join(host, name);
            }
        }
        host = candidate;
        eng += "\\" + ToCp1252(name);
    }
    // A bare drive needs its separator: "C:" alone would mean the current folder on that drive.
    if (p.comps.empty()) eng += "\\";
    if (engine) *engine = eng;
    return host;
}

std::string CanonicalRoot(const std::string& folder) {
    std::string r = NormalHost(folder);
    return r.empty() ? std::string("/") : r;
}

} // namespace

std::string HostName(std::string_view engineName) {
    return ToUtf8(engineName);
}
std::string EngineName(std::string_view hostName) {
    return ToCp1252(hostName);
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper((unsigned char)a[i]) != Upper((unsigned char)b[i])) return false;
    return true;
}

std::string HostPath(std::string_view enginePath) {
    std::lock_guard<std::mutex> lock(S().mutex);
    return Resolve(Parse(enginePath, CurrentLocked()), nullptr);
}

std::string EnginePath(std::string_view hostAbsolutePath) {
    if (hostAbsolutePath.empty()) return {};
    std::lock_guard<std::mutex> lock(S().mutex);
    return EnginePathLocked(hostAbsolutePath);
}

void SetDriveRoot(char letter, const std::string& hostFolder) {
    int d = DriveIndex(letter);
    if (d < 0) return;
    std::lock_guard<std::mutex> lock(S().mutex);
    // An empty folder must stay empty here: NormalHost would turn it into the working directory,
    // and the drive would be mapped instead of unmapped.
    S().roots[d] = hostFolder.empty() ? std::string() : CanonicalRoot(hostFolder);
}

std::string DriveRoot(char letter) {
    int d = DriveIndex(letter);
    if (d < 0) return {};
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().roots[d];
}

void ResetDriveRoots() {
    std::lock_guard<std::mutex> lock(S().mutex);
    for (std::string& r : S().roots)
        r.clear();
    S().roots['C' - 'A'] = "/";
    // With cwd empty, CurrentLocked asks the process again; the process's own directory is not
    // moved back.
    S().cwd.clear();
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// With C:\DATA (7 characters) a size of 8 copies the text and returns 7, while a size of 7 copies
// nothing and returns 8.
DWORD CopyPathOut(const std::string& text, DWORD size, char* out) {
    if (out && size > text.size()) {
        std::memcpy(out, text.c_str(), text.size() + 1);
        return DWORD(text.size());
    }
    return DWORD(text.size() + 1);
}

} // namespace platform

using namespace platform;

DWORD GetCurrentDirectoryA(DWORD size, char* out) {
    std::string cwd;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        cwd = CurrentLocked();
    }
    return CopyPathOut(cwd, size, out);
}

BOOL SetCurrentDirectoryA(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    std::string engine;
    Parsed p = Parse(path, CurrentLocked());
    std::string host = Resolve(p, &engine);
    if (host.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        // The two errors tell a missing last name from a missing folder above it.
        std::string parent = std::filesystem::path(host).parent_path().string();
        bool parentThere = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        SetLastError(parentThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // The process moves first and cwd is set last, so a failure leaves both as they were.
    if (chdir(host.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    S().cwd = engine;
    return TRUE;
}

DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    Parsed p;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        p = Parse(name, CurrentLocked());
    }
    if (!p.ok) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = p.drive ? std::string(1, p.drive) + ":" : p.unc;
    for (const std::string& c : p.comps)
        full += "\\" + c;
    if (p.comps.empty() || p.trailing) full += "\\";
    DWORD n = CopyPathOut(full, size, out);
    // Given a buffer, n is below size only if the text was copied; a null out can also give a low
    // n, so both are checked.
    if (filePart && out && n < size) {
        size_t slash = full.rfind('\\');
        *filePart = slash + 1 < full.size() ? out + slash + 1 : nullptr;
    }
    return n;
}
