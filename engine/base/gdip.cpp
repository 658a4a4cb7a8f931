/*
 * Loads gdip.dll on first need and forwards the three image calls to it through function pointers.
 * Each call passes its own slot of the shared g_binding to Resolve, which runs Bind first and then
 * looks the export up. A missing library and a missing export end the same way, as a null pointer
 * that the wrapper turns into 0. Clearing g_binding forgets the library, the attempt and the
 * looked-up pointers together, so the next call starts over.
 */
#include "engine/base/gdip.h"

#include "engine/base/dll.h"
#include "engine/base/module.h"
#include "platform/kernel/modules.h"

#include <string>

namespace orvex {

namespace {

using StartupFn = void (*)();
using ShutdownFn = void (*)();
using SaveFn = int (*)(HBITMAP, int, COLORREF, int, const char*);
using LoadFn = int (*)(const char*);
using ConvertFn = int (*)(const char*, const char*);

// The binding: tried once per start-up, then each export resolved once on first use.
struct Binding {
    int tried = 0;
    HMODULE library = 0;
    bool saveResolved = false, loadResolved = false, convertResolved = false;
    SaveFn save = nullptr;
    LoadFn load = nullptr;
    ConvertFn convert = nullptr;
};

Binding g_binding;

bool Bind() {
    if (!g_binding.tried) {
        // Set before the work, so a failure at any step below counts as the attempt and later
        // calls do not search the disk again.
        g_binding.tried = 1;
        char engine[MAX_PATH];
        if (!EngineModuleFolder(engine, sizeof engine)) return false;
        std::string folder = engine;
        if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
        // Silently: a missing library is a normal installation.
        g_binding.library = LIBRARY_LoadSilently((folder + "gdip.dll").c_str());
        if (g_binding.library)
            if (auto start =
                    reinterpret_cast<StartupFn>(GetProcAddress(g_binding.library, "GDIP_Startup")))
                start();
    }
    return g_binding.library != 0;
}

template <class F> F Resolve(bool& resolved, F& fn, const char* name) {
    if (!Bind()) return nullptr;
    if (!resolved) {
        // A lookup that finds nothing is remembered too: fn stays null and the export is not
        // searched for again.
        resolved = true;
        fn = reinterpret_cast<F>(GetProcAddress(g_binding.library, name));
    }
    return fn;
}

} // namespace

void GDIP_ResetState() {
    g_binding = Binding{};
}

void GDIP_Shutdown() {
    if (g_binding.library) {
        // The export has to run before FreeLibrary, which may unmap its code.
        if (auto stop =
                reinterpret_cast<ShutdownFn>(GetProcAddress(g_binding.library, "GDIP_Shutdown")))
            stop();
        FreeLibrary(g_binding.library);
    }
    g_binding = Binding{};
}

int GDIP_SaveBitmapInFile(HBITMAP section, int transparent, COLORREF transparentColor, int quality,
                          const char* file) {
    SaveFn fn = Resolve(g_binding.saveResolved, g_binding.save, "GDIP_SaveBitmapInFile");
    return fn ? fn(section, transparent, transparentColor, quality, file) : 0;
}

int GDIP_LoadBitmapFromFile(const char* file) {
    LoadFn fn = Resolve(g_binding.loadResolved, g_binding.load, "GDIP_LoadBitmapFromFile");
    return fn ? fn(file) : 0;
}

int GDIP_ConvertBitmapFile(const char* source, const char* destination) {
    ConvertFn fn = Resolve(g_binding.convertResolved, g_binding.convert, "GDIP_ConvertBitmapFile");
    return fn ? fn(source, destination) : 0;
}

bool GDIP_Loaded() {
    return g_binding.library != 0;
}

} // namespace orvex
