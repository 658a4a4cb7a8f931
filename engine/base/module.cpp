#include "engine/base/module.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/api/client_link.h"
#include "engine/api/plugins.h"
#include "engine/api/user_context.h"

#include "engine/base/dico.h"
#include "engine/base/disk.h"
#include "engine/base/dlghelp.h"
#include "engine/base/dc.h"
#include "engine/base/gdip.h"
#include "engine/base/print.h"
#include "engine/base/measureunit.h"
#include "engine/resources/bitmaps.h"
#include "engine/resources/dialogs.h"
#include "engine/view/catalog_scene_hooks.h"
#include "engine/view/direct3d.h"
#include "engine/view/photo_renderer.h"

#include "platform/gdi/printer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/user/bitmap_resource.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/window_dc.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

HMODULE g_module = 0;

// The engine runs between its startup and its shutdown; a second shutdown (the program's own
// call, then the library destructor) finds nothing to do. A plain flag: it is still there
// whatever order the program's and the library's destructors run in.
bool g_engineRunning = false;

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

void EngineStartup() {
    g_engineRunning = true;
    DllMain(0, DLL_PROCESS_ATTACH, nullptr);
    // The engine's folder (INI files, debug files, plug-ins) may be named by the host.
    if (const char* dir = std::getenv("ORVEX_ENGINE_DIR"); dir && *dir) SetEngineModuleFolder(dir);
    GDIP_ResetState(); // the outside image library: not tried yet
    DicoStartup();     // the engine dictionary, set up empty
    MeasureUnitStartup();
    CATINFO_Startup();       // the catalogue list, empty
    CATALOGSPOOL_Startup();  // the catalogue spool
    RegisterEngineDialogs();                   // the dialog templates of the engine's resources
    RegisterEngineBitmaps();                   // and its bitmaps
    SetProgressTextHook(DLG_ShowProgressText); // folder copies show their progress in dialogs
    platform::InstallPrinterProvider();        // print set-up knows the virtual printer
    platform::InstallWindowDcProvider();       // windows paint on the virtual screen
    SetPrinterDcProvider(PRN2);                // sizes measured on the chosen printer
    WIZARDS_Startup();                         // the wizard list of "orvan.cat", when set
    VIEW_InstallCatalogSceneHooks();           // article images are drawn in scenes
    CLIENTAPP_Init();                          // the client link's keywords, empty
    SDK_InitSessions();                        // last: the default session and the tables
}

void EngineShutdown() {
    if (!g_engineRunning) return;
    g_engineRunning = false;
    SDK_ExitSessions();      // first: the sessions' catalogues go back to the spool
    PLUGINLIST_Exit();       // the list's memory; libraries still loaded stay
    CLIENTAPP_Exit();
    DIRECT3D_Unload();       // first: the renderer libraries read scenes through us; the
    PHOTO_ReleaseRenderer(); // 3D one's device is released before it goes
    PHOTO_RemoveFolder();    // the texture files written for it
    WIZARDS_Shutdown();
    CATALOGSPOOL_Shutdown();
    CATINFO_Shutdown();
    DicoShutdown();
    GDIP_Shutdown(); // last: releases the outside image library when it was loaded
    DllMain(g_module, DLL_PROCESS_DETACH, nullptr);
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
    FolderOverride() = folder[0] == '/' ? platform::EnginePath(folder) : std::string(folder);
    if (FolderOverride().empty()) return;
    if (FolderOverride().back() != '\\') FolderOverride() += '\\';
}

bool EngineModuleFolder(char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!FolderOverride().empty()) {
        if (FolderOverride().size() >= size_t(size)) return false;
        std::memcpy(out, FolderOverride().c_str(), FolderOverride().size() + 1);
        return true;
    }
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&EngineModuleFolder), &info) || !info.dli_fname)
        return false;
    char* real = realpath(info.dli_fname, nullptr);
    if (!real) return false;
    std::string engine = platform::EnginePath(real);
    std::free(real);
    size_t slash = engine.rfind('\\');
    if (slash == std::string::npos) return false;
    engine.erase(slash + 1);
    if (engine.size() >= size_t(size)) return false;
    std::memcpy(out, engine.c_str(), engine.size() + 1);
    return true;
}

} // namespace orvex

// The one place where the library's loading and unloading start the engine's modules.
__attribute__((constructor)) static void LibraryLoaded() {
    orvex::EngineStartup();
}
__attribute__((destructor)) static void LibraryUnloaded() {
    orvex::EngineShutdown();
}
