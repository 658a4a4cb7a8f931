/*
 * Presents the host's shared libraries through Windows-style module calls. FindLibraryFile turns a
 * name into a host file, and Load opens that file and enters it in a handle table, or raises the
 * count of the entry it already has. Each successful load is to be matched by one FreeLibrary,
 * since the table's count and the dlopen references move together. The handle then serves symbol
 * look-up and path queries, while GetModuleHandleA finds an entry without adding a reference. The
 * Windows-style calls report failure as 0, null or FALSE and leave the reason in the thread's last
 * error.
 */
#include "platform/kernel/modules.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "platform/kernel/path_parts.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Module {
    void* library = nullptr;
    // Loads not yet freed; each stands for one dlopen reference on the library.
    int count = 0;
    std::string hostPath;   // the file loaded
    std::string loadedName; // the name the caller gave
    bool program = false;   // the running program: never unloaded
};

platform::HandleTable<Module>& Table() {
    // Never destroyed: the engine's own shutdown runs at unload, after function statics
    // may already be gone, and still frees its blocks, files and libraries through here.
    static auto& table = *new platform::HandleTable<Module>;
    return table;
}

std::mutex g_mutex; // keeps a load and a free of the same library from crossing
std::mutex g_foldersMutex;
std::vector<std::string> g_folders; // empty: the defaults

bool IsAbsolute(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/' || p[0] == '\\') return true;
    // Setting bit 0x20 folds the letter's case: 'C' (0x43) becomes 'c' (0x63). The separator is
    // required, so "C:tools.dll" is not absolute, and HasFolder sees its colon, so LoadLibraryA
    // refuses it.
    return p.size() >= 3 && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' &&
           (p[2] == '\\' || p[2] == '/');
}

bool HasFolder(const std::string& p) {
    return p.find_first_of("\\/:") != std::string::npos;
}

bool IsRegularFile(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramHostPath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the string is built from the length it returns.
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

std::string RealPath(const std::string& host) {
    char buf[PATH_MAX];
    // A path that cannot be resolved comes back as it was given.
    return ::realpath(host.c_str(), buf) ? std::string(buf) : host;
}

bool EndsWithDll(const std::string& file) {
    // Longer than four characters, so a bare ".dll" never yields an empty base name.
    return file.size() > 4 && platform::SameNameNoCase(file.substr(file.size() - 4), ".dll");
}

// The host file names an engine file name stands for, in order.
std::vector<std::string> Candidates(const std::string& file) {
    if (EndsWithDll(file)) {
        // "tools.dll" gives libtools.so, tools.so and tools.dll, tried in that order.
        std::string base = file.substr(0, file.size() - 4);
        return {"lib" + base + ".so", base + ".so", file};
    }
    return {file};
}

// The host file for an engine name: an absolute path in its own folder, a bare name in the
// library folders.
std::string FindLibraryFile(const std::string& name) {
    size_t sep = name.find_last_of("\\/");
    std::string file = name.substr(sep == std::string::npos ? 0 : sep + 1);
    if (file.empty()) return {};
    if (sep != std::string::npos) {
        // The separator stays with the folder: "C:\libs\tools.dll" splits into "C:\libs\" and
        // "tools.dll". The library folders are not searched for such a name.
        std::string folder = name.substr(0, sep + 1);
        for (const std::string& candidate : Candidates(file)) {
            std::string host = platform::HostPath(folder + candidate);
            if (IsRegularFile(host)) return host;
        }
        return {};
    }
    // Every candidate is tried in one folder before the next, so an earlier folder wins even when
    // a later one holds a more preferred file name.
    for (const std::string& folder : platform::LibraryFolders()) {
        std::string f = folder;
        if (!f.empty() && f.back() != '/') f += '/';
        for (const std::string& candidate : Candidates(file)) {
            std::string exact = f + platform::HostName(candidate);
            if (IsRegularFile(exact)) return exact;
            // The folder's files without regard to case, as the engine's names never cared.
            std::string engineFolder = platform::EnginePath(f);
            // A folder without an engine path gets the exact check alone.
            if (engineFolder.empty()) continue;
            if (engineFolder.back() != '\\') engineFolder += '\\';
            std::string host = platform::HostPath(engineFolder + candidate);
            if (IsRegularFile(host)) return host;
        }
    }
    return {};
}

HMODULE Load(const std::string& host, const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // RTLD_NOW makes a library with unresolved functions fail here rather than at its first call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded later.
    void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    HMODULE found = 0;
    // dlopen returns the same pointer for a library that is already open, so the pointer
    // identifies the entry even when the name differs. The entry keeps the name of its first load.
    Table().ForEach([&](uint32_t id, Module& m) {
        if (!found && m.library == library) found = id;
    });
    if (found) {
        // dlopen counted the new reference; ours counts it too, so FreeLibrary balances.
        ++Table().Get(found)->count;
        return found;
    }
    HMODULE id = Table().Add(Module{library, 1, RealPath(host), name, false});
    if (!id) {
        // Without an entry no handle could ever release this reference, so it is dropped at once.
        dlclose(library);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return id;
}

} // namespace

HMODULE LoadLibraryA(const char* path) {
    // Accepts an absolute path or a bare file name; a relative path with a folder, such as
    // "sub\tools.dll", is refused.
    if (!path || !*path || (!IsAbsolute(path) && HasFolder(path))) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string host = FindLibraryFile(path);
    if (host.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return Load(host, path);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    Module* m = Table().Get(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = name ? dlsym(m->library, name) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Module* m = Table().Get(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->program) return TRUE;
    // Copied first, because the entry may be removed before dlclose needs the pointer.
    void* library = m->library;
    if (--m->count <= 0) Table().Remove(module);
    dlclose(library);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size) {
    std::string host = platform::ModuleHostPath(module);
    if (host.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string engine = platform::EnginePath(host);
    if (engine.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminating zero needs a place too: a 20-character path fits a size of 21 and returns
    // 20. With a size of 20 it is cut to 19 characters and returns 20, so a result equal to the
    // size means truncation.
    if (engine.size() >= size) {
        std::memcpy(out, engine.data(), size - 1);
        out[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(out, engine.c_str(), engine.size() + 1);
    return DWORD(engine.size());
}

HMODULE GetModuleHandleA(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    HMODULE found = 0;
    if (!name) {
        Table().ForEach([&](uint32_t id, Module& m) {
            if (!found && m.program) found = id;
        });
        // The program's entry is made on the first request and found again by its flag afterwards.
        if (!found) {
            void* self = dlopen(nullptr, RTLD_NOW);
            found = Table().Add(Module{self, 1, ProgramHostPath(), "", true});
        }
        return found;
    }
    std::string given = name;
    size_t sep = given.find_last_of("\\/");
    std::string file = given.substr(sep == std::string::npos ? 0 : sep + 1);
    std::vector<std::string> files = Candidates(file);
    // Resolved like the paths Load stores, so that links do not hide a match.
    std::string host =
        sep == std::string::npos ? std::string() : RealPath(platform::HostPath(given));
    Table().ForEach([&](uint32_t id, Module& m) {
        if (found || m.program) return;
        if (platform::SameNameNoCase(m.loadedName, given)) {
            found = id;
            return;
        }
        // A name with a folder is decided by path alone; returning here keeps a library of the
        // same file name in another folder from matching.
        if (!host.empty()) {
            for (const std::string& c : files)
                if (m.hostPath == platform::FolderOf(host, platform::kHostSeparator) + c ||
                    m.hostPath == host)
                    found = id;
            return;
        }
        // A bare name also finds a library loaded under a full path, by comparing file names
        // without regard to case.
        std::string mine = m.hostPath.substr(m.hostPath.rfind('/') + 1);
        for (const std::string& c : files)
            if (platform::SameNameNoCase(platform::EngineName(mine), c)) found = id;
    });
    if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
    return found;
}

namespace platform {

std::string FindLibrary(const char* name) {
    if (!name || !*name || (!IsAbsolute(name) && HasFolder(name))) return {};
    return FindLibraryFile(name);
}

HMODULE LoadLibraryHost(const std::string& hostPath) {
    // Must be absolute: dlopen would look for a name without a slash in the system's own search
    // path.
    if (hostPath.empty() || hostPath[0] != '/' || !IsRegularFile(hostPath)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return Load(hostPath, EnginePath(hostPath));
}

std::string ModuleHostPath(HMODULE module) {
    // Handle 0 stands for the running program, whether or not it has an entry.
    if (module == 0) return ProgramHostPath();
    Module* m = Table().Get(module);
    return m ? m->hostPath : std::string();
}

void SetLibraryFolders(const std::vector<std::string>& hostFolders) {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    g_folders = hostFolders;
}

std::vector<std::string> LibraryFolders() {
    {
        std::lock_guard<std::mutex> lock(g_foldersMutex);
        // Returned as a copy, so the caller can walk the list after the lock is released. Setting
        // an empty list brings the defaults back.
        if (!g_folders.empty()) return g_folders;
    }
    std::vector<std::string> folders;
    std::string program = FolderOf(ProgramHostPath(), kHostSeparator);
    if (!program.empty()) folders.push_back(program);
    Dl_info info{};
    // The address of a function in this code tells which binary contains it; that binary's folder
    // is added after the program's, unless they are the same.
    if (dladdr(reinterpret_cast<void*>(&LoadLibraryHost), &info) && info.dli_fname) {
        std::string mine = FolderOf(RealPath(info.dli_fname), kHostSeparator);
        if (!mine.empty() && mine != program) folders.push_back(mine);
    }
    return folders;
}

size_t LoadedModules() {
    size_t n = 0;
    Table().ForEach([&](uint32_t, Module& m) {
        // The program's entry is left out, so asking for its handle does not change the count.
        if (!m.program) ++n;
    });
    return n;
}

} // namespace platform
