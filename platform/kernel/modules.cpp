#include "platform/kernel/modules.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

struct Module {
    void* library = nullptr;
    int count = 0;
};

platform::HandleTable<Module>& Table() {
    static platform::HandleTable<Module> table;
    return table;
}

std::mutex g_mutex; // keeps a load and a free of the same library from crossing

bool IsAbsolute(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/' || p[0] == '\\') return true;
    return p.size() >= 3 && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' &&
           (p[2] == '\\' || p[2] == '/');
}

bool IsRegularFile(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Host files to try for an engine name, in order.
std::string FindLibraryFile(const std::string& name) {
    size_t sep = name.find_last_of("\\/");
    std::string folder = name.substr(0, sep + 1);
    std::string file = name.substr(sep + 1);
    if (file.size() > 4 && platform::SameNameNoCase(file.substr(file.size() - 4), ".dll")) {
        std::string base = file.substr(0, file.size() - 4);
        for (const std::string& candidate : {"lib" + base + ".so", base + ".so"}) {
            std::string host = platform::HostPath(folder + candidate);
            if (IsRegularFile(host)) return host;
        }
        return {};
    }
    std::string host = platform::HostPath(name);
    return IsRegularFile(host) ? host : std::string();
}

} // namespace

HMODULE LoadLibraryA(const char* path) {
    if (!path || !IsAbsolute(path)) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string host = FindLibraryFile(path);
    if (host.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    HMODULE found = 0;
    Table().ForEach([&](uint32_t id, Module& m) {
        if (!found && m.library == library) found = id;
    });
    if (found) {
        // dlopen counted the new reference; ours counts it too, so FreeLibrary balances.
        ++Table().Get(found)->count;
        return found;
    }
    HMODULE id = Table().Add(Module{library, 1});
    if (!id) {
        dlclose(library);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return id;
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
    void* library = m->library;
    if (--m->count <= 0) Table().Remove(module);
    dlclose(library);
    return TRUE;
}

namespace platform {
size_t LoadedModules() {
    return Table().Size();
}
} // namespace platform
