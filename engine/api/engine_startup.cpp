// The engine's start and end: every module's initialiser in order when the library is loaded,
// their exits in reverse order when it is unloaded. It stands above every layer it starts.
#include "engine/api/engine_startup.h"

#include "engine/api/client_link.h"
#include "engine/api/keyword_engine.h"
#include "engine/api/plugins.h"
#include "engine/api/user_context.h"
#include "engine/base/dico.h"
#include "engine/base/disk.h"
#include "engine/base/dlghelp.h"
#include "engine/base/gdip.h"
#include "engine/base/measureunit.h"
#include "engine/base/module.h"
#include "engine/base/print.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_probe.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_texts.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/model/estimate/estimate_services.h"
#include "engine/model/estimate/scene_pricing.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"
#include "engine/model/scene/scene_session.h"
#include "engine/model/scene/store_releases.h"
#include "engine/draw/dc.h"
#include "engine/base/resources/bitmaps.h"
#include "engine/base/resources/dialogs.h"
#include "engine/model/view/catalog_scene_hooks.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/scene_page.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/scene_building_services.h"
#include "engine/model/view/scene_building.h"
#include "engine/model/view/store_release_services.h"
#include "platform/gdi/printer.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/window_dc.h"

#include <cstdlib>

namespace {

// The engine runs between its startup and its shutdown; a second shutdown (the program's own
// call, then the library destructor) finds nothing to do. A plain flag: it is still there
// whatever order the program's and the library's destructors run in.
bool g_engineRunning = false;

} // namespace

namespace orvex {

void EngineStartup() {
    g_engineRunning = true;
    DllMain(0, DLL_PROCESS_ATTACH, nullptr);
    // The engine's folder (INI files, debug files, plug-ins) may be named by the host.
    if (const char* dir = std::getenv("ORVEX_ENGINE_DIR"); dir && *dir) SetEngineModuleFolder(dir);
    GDIP_ResetState(); // the outside image library: not tried yet
    DicoStartup();     // the engine dictionary, set up empty
    MeasureUnitStartup();
    CATINFO_Startup();      // the catalogue list, empty
    CATALOGSPOOL_Startup(); // the catalogue spool
    // Folder copies tell sound catalogues, and dictionary merges read theirs, through these.
    SetCatalogueHeaderProbe(CATALOG_CheckFileHeader);
    SetCatalogueDictionaryReader(CATALOG_LoadDictionary);
    RegisterEngineDialogs();                   // the dialog templates of the engine's resources
    RegisterEngineBitmaps();                   // and its bitmaps
    SetProgressTextHook(DLG_ShowProgressText); // folder copies show their progress in dialogs
    platform::InstallPrinterProvider();        // print set-up knows the virtual printer
    platform::InstallWindowDcProvider();       // windows paint on the virtual screen
    SetPrinterDcProvider(PRN2);                // sizes measured on the chosen printer
    WIZARDS_Startup();                         // the wizard list of "orvan.cat", when set
    VIEW_InstallCatalogSceneHooks();           // article images are drawn in scenes
    SCENE_SetObjectRebuild(SCENE_ProductionObjectRebuild()); // scenes rebuild their objects
    SetUndoObjectKeeper(KeepObjectRecordForUndo);            // and keep them for undo
    SCENE_SetEstimateServices(ESTIMATE_ProductionSceneServices()); // and price them
    STORE_SetReleaseServices(STORE_ProductionReleaseServices()); // the stores' textures and decor
    VIEW_SetSceneBuildingServices(EDIT_ProductionSceneBuildingServices()); // scratch scenes filled
    CLIENTAPP_Init();                          // the client link's keywords, empty
    // What the scenes ask of the session layer above them: the seller's name and the photo
    // settings, the plug-in events of pricing, the keywords of a page's title block.
    SCENE_SetSessionServices(SCENE_ProductionSessionServices());
    SetPluginEventRaiser([](SCENE* scene, int event, int32_t objectId) {
        return orvex::CallPluginsFunctionIfExist(scene, HWND(0), event, objectId, nullptr);
    });
    SetPageTextExpander([](SCENE* scene, const char* text, LSCHAR* out) {
        return orvex::ParseLine(scene, text, out);
    });
    SDK_InitSessions();                        // last: the default session and the tables
}

void EngineShutdown() {
    if (!g_engineRunning) return;
    g_engineRunning = false;
    SDK_ExitSessions(); // first: the sessions' catalogues go back to the spool
    ResetKeptFacedFronts(); // the fronts the last contour kept name a scene now gone
    PLUGINLIST_Exit();  // the list's memory; libraries still loaded stay
    CLIENTAPP_Exit();
    DIRECT3D_Unload();       // first: the renderer libraries read scenes through us; the
    PHOTO_ReleaseRenderer(); // 3D one's device is released before it goes
    PHOTO_RemoveFolder();    // the texture files written for it
    WIZARDS_Shutdown();
    CATALOGSPOOL_Shutdown();
    CATINFO_Shutdown();
    DicoShutdown();
    GDIP_Shutdown(); // last: releases the outside image library when it was loaded
    DllMain(EngineModule(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace orvex

// The one place where the library's loading and unloading start the engine's modules.
__attribute__((constructor)) static void LibraryLoaded() {
    orvex::EngineStartup();
}
__attribute__((destructor)) static void LibraryUnloaded() {
    orvex::EngineShutdown();
}
