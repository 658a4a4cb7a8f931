/*
 * Loads liborvex.so once and calls its exports through plain addresses. BindExport turns a name
 * into an address, which CallExport then calls with an array of intptr_t and a run-time count. The
 * library handle, the load error and the cache of found addresses are shared by the whole process,
 * and BindExport holds g_mutex while it touches them; CallExport takes no lock.
 */
#include "wrapper/engine_link.h"

#include <dlfcn.h>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace orvantis {

namespace {

std::mutex g_mutex;
void* g_engine = nullptr;
std::string g_engineError;
std::unordered_map<std::string, void*> g_exports;

template <size_t... I> intptr_t CallWith(void* fn, const intptr_t* a, std::index_sequence<I...>) {
    // The exports take int32 values and addresses: in registers and stack slots alike, each
    // is passed in a 64-bit integer slot, which an intptr_t fills.
    using Fn = int (*)(decltype(I, intptr_t{})...);
    return reinterpret_cast<Fn>(fn)(a[I]...);
}

// Turns the run-time count into a compile-time one: the fold tries N = 0, 1, 2 and so on and stops
// at the match. With count 3, CallWith casts fn to a function of three intptr_t.
template <size_t... N>
intptr_t CallCount(void* fn, const intptr_t* a, int count, std::index_sequence<N...>) {
    intptr_t result = 0;
    ((count == int(N) ? (result = CallWith(fn, a, std::make_index_sequence<N>{}), true) : false) ||
     ...);
    return result;
}

} // namespace

std::string OwnFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void* BindExport(const char* name, std::string* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_exports.find(name);
    if (it != g_exports.end()) return it->second;
    if (!g_engine && g_engineError.empty()) {
        std::string path = OwnFolder() + "/liborvex.so";
        // A folder that is not absolute, such as ".", skips dlopen and ends in the error below.
        g_engine = path[0] == '/' ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!g_engine) {
            const char* why = dlerror();
            g_engineError = "liborvex.so could not be loaded from " + OwnFolder() +
                            (why ? std::string(": ") + why : "");
        }
    }
    if (!g_engine) {
        if (error) *error = "Entry point " + std::string(name) + " not found: " + g_engineError;
        return nullptr; // the library is tried once; every call of its exports then fails
    }
    void* fn = dlsym(g_engine, name);
    if (!fn) {
        if (error) *error = "Entry point " + std::string(name) + " not found in liborvex.so";
        return nullptr;
    }
    // Only found addresses are stored, so a missing export is looked up again at the next call.
    g_exports.emplace(name, fn);
    return fn;
}

intptr_t CallExport(void* fn, const intptr_t* args, int count) {
    if (!fn || count < 0 || count > kMaxExportArgs) return 0;
    return CallCount(fn, args, count, std::make_index_sequence<kMaxExportArgs + 1>{});
}

} // namespace orvantis
