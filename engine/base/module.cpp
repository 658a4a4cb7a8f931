/*
 * Holds the module handle recorded at load, which BML1 uses for its bitmaps, and works out the
 * engine's folder. A folder given to SetEngineModuleFolder wins over the one derived from the
 * library's own path. It is looked at on each call of EngineModuleFolder, so a change takes effect
 * at once.
 */
#include "engine/base/module.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/user/bitmap_resource.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

HMODULE g_module = 0;

// The font handles of FT0: the engine keeps the slots but never fills them.
uint32_t g_fonts[4] = {0, 0, 0, 0};

} // namespace

BOOL DllMain(HMODULE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        std::srand(unsigned(platform::UnixTimeNow()));
    }
    return TRUE;
}

void bp() {}

uint32_t BML1(const char* name) {
    return LoadBitmapA(orvex::EngineModule(), name);
}

uint32_t FT0(int kind) {
    switch (kind) {
    case 2:
        return g_fonts[1];
    case 3:
        return g_fonts[2];
    case 4:
        return g_fonts[3];
    default:
        return g_fonts[0];
    }
}

namespace orvex {

HMODULE EngineModule() {
    return g_module;
}

namespace {
// A function's static: the library's load runs before the file's own statics are made.
std::string& FolderOverride() {
    static std::string folder;
    return folder;
}
}

void SetEngineModuleFolder(const char* folder) {
    FolderOverride().clear();
    if (!folder || !*folder) return;
    // A leading "/" marks a host path, which is converted; anything else is kept as an engine
    // path.
    FolderOverride() = folder[0] == '/' ? platform::EnginePath(folder) : std::string(folder);
    // back() is undefined on an empty string, so a conversion that gives nothing leaves no
    // override.
    if (FolderOverride().empty()) return;
    if (FolderOverride().back() != '\\') FolderOverride() += '\\';
}

bool EngineModuleFolder(char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!FolderOverride().empty()) {
        // The terminator needs a byte too: a folder of 10 characters needs a size of 11.
        if (FolderOverride().size() >= size_t(size)) return false;
        std::memcpy(out, FolderOverride().c_str(), FolderOverride().size() + 1);
        return true;
    }
    Dl_info info{};
    // The function's own address leads dladdr to the file that holds this code.
    if (!dladdr(reinterpret_cast<void*>(&EngineModuleFolder), &info) || !info.dli_fname)
        return false;
    // realpath resolves links and relative parts; it allocates the result, hence the free below.
    char* real = realpath(info.dli_fname, nullptr);
    if (!real) return false;
    std::string engine = platform::EnginePath(real);
    std::free(real);
    size_t slash = engine.rfind('\\');
    if (slash == std::string::npos) return false;
    // Cuts after the last backslash, which stays.
    engine.erase(slash + 1);
    if (engine.size() >= size_t(size)) return false;
    std::memcpy(out, engine.c_str(), engine.size() + 1);
    return true;
}

} // namespace orvex
