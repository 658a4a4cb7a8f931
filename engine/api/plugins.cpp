// Plug-in events. Library names come from the configuration INI, that is from outside: each
// is a plain file name of the engine's folder, loaded by its absolute path. Every handler gets
// a call block registered for its call alone, so a handle a plug-in keeps names nothing after.
#include "engine/api/plugins.h"

#include "engine/model/scene/callparams.h"
#include "engine/api/outside_library.h"
#include "engine/base/dll.h"
#include "engine/base/module.h"
#include "engine/base/msg.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The warning a library that cannot be loaded gets.
constexpr UINT kCaptionAttention = 22003;
constexpr UINT kTextCannotLoad = 20533;

// The position is the event number, so the order must agree with the constants: entry 0 is
// kEventAppStartBefore, 3 is kEventAppQuitAfter, 100 is kEventOrderGetEmailSubject. Each name
// serves twice, as an INI section in LoadFromIni and as the export or method called in a raise. A
// name added without raising kPluginEventCount does not compile; a count raised without a name
// leaves a null entry.
const char* const kEventNames[kPluginEventCount] = {"OnAppStartBefore",
                                                    "OnAppStartAfter",
                                                    "OnAppQuitBefore",
                                                    "OnAppQuitAfter",
                                                    "OnFileNewBefore",
                                                    "OnFileNewAfter",
                                                    "OnFileOpenBefore",
                                                    "OnFileOpenAfter",
                                                    "OnFileSaveBefore",
                                                    "OnFileSaveAfter",
                                                    "OnFileSaveAsBefore",
                                                    "OnFileSaveAsAfter",
                                                    "OnFileSaveVersionBefore",
                                                    "OnFileSaveVersionAfter",
                                                    "OnFileCloseBefore",
                                                    "OnFileCloseAfter",
                                                    "OnFileGenerateOrdersBefore",
                                                    "OnFileGenerateOrders",
                                                    "OnFileGenerateOrdersAfter",
                                                    "OnFileExecBefore",
                                                    "OnFileExec",
                                                    "OnFileExecAfter",
                                                    "OnSceneInformationBefore",
                                                    "OnSceneInformation",
                                                    "OnSceneInformationAfter",
                                                    "OnSceneInformationDlgInit",
                                                    "OnSceneInformationDlgValidation",
                                                    "OnSceneInformationDlgOk",
                                                    "OnSceneSpaceBefore",
                                                    "OnSceneSpace",
                                                    "OnSceneSpaceAfter",
                                                    "OnSceneGenericFinishesBefore",
                                                    "OnSceneGenericFinishes",
                                                    "OnSceneGenericFinishesAfter",
                                                    "OnScenePartsListBefore",
                                                    "OnScenePartsList",
                                                    "OnScenePartsListAfter",
                                                    "OnSceneUpdatePricesBefore",
                                                    "OnSceneUpdatePrices",
                                                    "OnSceneUpdatePricesAfter",
                                                    "OnSceneVATRatesBefore",
                                                    "OnSceneVATRates",
                                                    "OnSceneVATRatesAfter",
                                                    "OnSceneCommentBefore",
                                                    "OnSceneComment",
                                                    "OnSceneCommentAfter",
                                                    "OnSceneRenumberBefore",
                                                    "OnSceneRenumber",
                                                    "OnSceneRenumberAfter",
                                                    "OnSceneCheckingBefore",
                                                    "OnSceneChecking",
                                                    "OnSceneCheckingAfter",
                                                    "OnSceneLayersBefore",
                                                    "OnSceneLayers",
                                                    "OnSceneLayersAfter",
                                                    "OnSceneDrawingStyleBefore",
                                                    "OnSceneDrawingStyle",
                                                    "OnSceneDrawingStyleAfter",
                                                    "OnSceneMarkBefore",
                                                    "OnSceneMark",
                                                    "OnSceneMarkAfter",
                                                    "OnSceneGridBefore",
                                                    "OnSceneGrid",
                                                    "OnSceneGridAfter",
                                                    "OnSceneAutomaticLinearArticlesBefore",
                                                    "OnSceneAutomaticLinearArticlesAfter",
                                                    "OnSelectionDeleteBefore",
                                                    "OnSelectionDeleteAfter",
                                                    "OnSelectionMoveBefore",
                                                    "OnSelectionMoveAfter",
                                                    "OnSelectionDuplicateBefore",
                                                    "OnSelectionDuplicateAfter",
                                                    "OnObjectPlaceBefore",
                                                    "OnObjectPlaceAfter",
                                                    "OnObjectAttributsBefore",
                                                    "OnObjectAttributs",
                                                    "OnObjectAttributsAfter",
                                                    "OnObjectAttributsDlgInit",
                                                    "OnObjectAttributsDlgValidation",
                                                    "OnObjectAttributsDlgOk",
                                                    "OnObjectComponentsBefore",
                                                    "OnObjectComponents",
                                                    "OnObjectComponentsAfter",
                                                    "OnObjectFinishesBefore",
                                                    "OnObjectFinishes",
                                                    "OnObjectFinishesAfter",
                                                    "OnObjectPricesBefore",
                                                    "OnObjectPrices",
                                                    "OnObjectPricesAfter",
                                                    "OnObjectSpecialTermsBefore",
                                                    "OnObjectSpecialTerms",
                                                    "OnObjectSpecialTermsAfter",
                                                    "OnObjectCommentsBefore",
                                                    "OnObjectComments",
                                                    "OnObjectCommentsAfter",
                                                    "OnObjectWizardBefore",
                                                    "OnObjectWizard",
                                                    "OnObjectWizardAfter",
                                                    "OnObjectCatalogPrices",
                                                    "OnObjectGrossSellingPrice",
                                                    "OnOrderGetEmailSubject"};

// The engine-wide list; created at the first event raised.
struct PluginState {
    // Null until List() is first called and again after PLUGINLIST_Exit, so code that reads it
    // directly must test it, as PLUGINLIST_Count does.
    std::vector<PLUGIN>* list = nullptr;
    int raising = 0;            // nesting of raises in progress
    bool unloadPending = false; // an unload asked while handlers were running
};

// A local static is built at the first call, so the state is ready even for code that runs before
// this file's own globals would be set up.
PluginState& State() {
    static PluginState state;
    return state;
}

// The reference to the list holds until PLUGINLIST_Exit, but one to an element does not: a load
// may move the elements, so callers keep indexes or copies.
std::vector<PLUGIN>& List() {
    PluginState& s = State();
    if (!s.list) s.list = new std::vector<PLUGIN>();
    return *s.list;
}

// Gives the position of the first entry with that name, or -1. Positions hold only until the next
// unload.
int Find(const char* name) {
    const std::vector<PLUGIN>& list = List();
    std::string wanted(name);
    // PLUGIN::name keeps 79 characters, so the name looked for is cut the same way. Otherwise a
    // name of 85 characters would never match its stored form and would be loaded again at each
    // mention.
    if (wanted.size() > 79) wanted.resize(79);
    for (size_t i = 0; i < list.size(); ++i)
        if (platform::Cp1252EqualNoCase(list[i].name, wanted)) return int(i);
    return -1;
}

// The plug-in of that name, loaded when it is not yet; -1 when it cannot be.
int FindOrLoad(const char* name) {
    // Looking first keeps a library named both in [Plugins] and in event sections to one entry,
    // since PLUGINLIST_Load itself appends without checking for duplicates.
    const int at = Find(name);
    if (at >= 0) return at;
    // A successful load appends at the end, so the new entry is the last one.
    return PLUGINLIST_Load(name) ? int(List().size()) - 1 : -1;
}

// The key names of a section of the INI, read as the engine always did: into 1,024 bytes.
std::vector<std::string> KeyNames(const char* ini, const char* section) {
    // The zero fill means the loop below meets an empty name, and stops, even when nothing was
    // read.
    char buffer[1024] = {};
    // With a null key the call returns the section's key names instead of a value, each ended by a
    // zero byte. The values after the equals signs are never looked at.
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer, sizeof buffer, ini);
    std::vector<std::string> names;
    // Steps from name to name over the zero bytes: for "a.dll" and "b.dll", at goes 0, 6, 12 and
    // stops there. An empty name also ends the walk.
    for (DWORD at = 0; at < n && buffer[at];) {
        const std::string key(buffer + at);
        names.push_back(key);
        at += DWORD(key.size()) + 1;
    }
    return names;
}

// Entries are appended in the order their names are first met, [Plugins] first and then the event
// sections by event number. That is also the order in which a raise calls them.
void LoadFromIni(SCENE* scene) {
    // Without an INI path no plug-in is loaded here, yet the SDK step below still runs.
    const char* ini = scene->UseIniPath();
    if (ini && *ini) {
        for (const std::string& name : KeyNames(ini, "Plugins")) {
            const int at = FindOrLoad(name.c_str());
            // Works because each switch is one byte, so filling with 1 sets each of them to 1. On
            // a later load it also turns back on the switches a raise had cleared.
            if (at >= 0) std::memset(List()[size_t(at)].switches, 1, kPluginEventCount);
        }
        // These sections only add switches. A library named just under OnFileSaveBefore gets
        // switches[8] and no other; one already in [Plugins] is unchanged.
        for (int e = 0; e < kPluginEventCount; ++e)
            for (const std::string& name : KeyNames(ini, kEventNames[e])) {
                const int at = FindOrLoad(name.c_str());
                if (at >= 0) List()[size_t(at)].switches[e] = 1;
            }
    }
    // The SDK library registers itself as it loads; the warning tells a host with plug-ins
    // that it is missing.
    const std::string sdk = OUTSIDELIB_EnginePath("zarsdk.dll");
    // The module is released at once because only what it does while loading is wanted. With no
    // SDK library and no plug-in, nothing is reported.
    if (!sdk.empty()) {
        if (HINSTANCE module = LIBRARY_LoadEx(sdk.c_str(), List().empty() ? 1 : 0))
            FreeLibrary(module);
    } else if (!List().empty()) {
        // Reported as a failed load, but nothing is loaded: what the lookup refused (a link
        // leading out of the folder) must not be loaded by its name instead.
        char folder[MAX_PATH] = {};
        // The file name is appended directly to this text, so the folder has to come with its
        // closing separator.
        orvex::EngineModuleFolder(folder, sizeof folder);
        MSG_Warning(0, kCaptionAttention, nullptr, kTextCannotLoad,
                    (std::string(folder) + "zarsdk.dll").c_str());
    }
}

// Must run only when no raise is in progress, which its callers check through the raising count,
// because it frees code that handlers may still be executing.
void UnloadNow() {
    std::vector<PLUGIN>& list = List();
    while (!list.empty()) {
        // The entry is copied and taken off the list before anything is released, so code run by
        // the release or the unloading no longer finds it there.
        PLUGIN p = list.back();
        list.pop_back();
        // The object goes before its module: its Release code lives in that library and could not
        // run once the library is freed.
        if (p.object) p.object->Release();
        if (p.module) FreeLibrary(p.module);
    }
    // Asks for the element memory back while keeping the list object, so later loads can go on
    // using it.
    list.shrink_to_fit();
}

} // namespace

// The range test also guards the switches: a raise stops on a null name before it indexes them
// with the event number.
const char* PLUGIN_EventName(int event) {
    return event >= 0 && event < kPluginEventCount ? kEventNames[event] : nullptr;
}

// A failure at any step returns 0 with the list as it was and no module held.
int PLUGINLIST_Load(const char* libraryName) {
    if (!libraryName || !*libraryName) return 0;
    // The checked path is used for loading only; the name as given is kept for Find and for
    // creating the automation object.
    const std::string path = OUTSIDELIB_EnginePath(libraryName);
    if (path.empty()) return 0;
    HINSTANCE module = LIBRARY_LoadSilently(path.c_str());
    if (!module) return 0;
    IDispatch* object = nullptr;
    // An automation server is called through its object, other libraries through their exports. A
    // null object is what later tells the two kinds apart.
    if (DLL_IsActiveXServer(module)) {
        object = DLL_CreateObject(libraryName, "Plugin");
        if (!object) {
            // Without its object a server could not be called, so the reference just taken on the
            // module is given back.
            FreeLibrary(module);
            return 0;
        }
    }
    // Zeroing turns every switch off and also ends the name: strncpy writes no terminator when it
    // copies the full 79 characters.
    PLUGIN p{};
    std::strncpy(p.name, libraryName, sizeof p.name - 1);
    p.module = module;
    p.object = object;
    // From here the list owns the module and the object. PLUGIN has no destructor, so only
    // UnloadNow gives them back.
    List().push_back(p);
    return 1;
}

void PLUGINLIST_UnloadAll() {
    PluginState& s = State();
    // Called from a handler, this only leaves a note. The raise that brings the count to 0 does
    // the unloading, whether it ends normally or by a veto.
    if (s.raising > 0) {
        s.unloadPending = true;
        return;
    }
    UnloadNow();
}

void PLUGINLIST_Exit() {
    PluginState& s = State();
    delete s.list;
    // Cleared so that PLUGINLIST_Count answers 0 and a later List() builds a new list instead of
    // using the deleted one.
    s.list = nullptr;
    s.unloadPending = false;
}

int PLUGINLIST_Count() {
    // Reads the pointer rather than calling List(), so asking for the count does not create the
    // list.
    return State().list ? int(State().list->size()) : 0;
}

const PLUGIN* PLUGINLIST_Use(int index) {
    // With no list the count is 0 and each index is refused, so the dereference below never meets
    // null. The pointer returned is good only until the next load or unload.
    if (index < 0 || index >= PLUGINLIST_Count()) return nullptr;
    return &(*State().list)[size_t(index)];
}

int orvex::CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event, int32_t objectId,
                                      char* answer, int answerSize, int* count) {
    // Set before the early returns, so the caller reads 0 handlers there as well.
    if (count) *count = 0;
    if (scene && scene->UseParent()) return 0;
    const char* name = PLUGIN_EventName(event);
    if (!name) return 1; // no plug-in can handle an event that has no name
    PluginState& s = State();
    List();
    // Loading comes before the loop, so plug-ins just read from the INI already receive this
    // event.
    if (event == kEventAppStartBefore && scene) LoadFromIni(scene);

    int ran = 0;
    if (!List().empty()) {
        // Settled once before the loop, so every handler gets the same object even if one of them
        // changes the active object. With no active object the id stays -1.
        if (objectId == -1 && window && scene) {
            const int active = scene->GetActiveObject();
            if (const OBJECT* o = active >= 0 ? scene->UseObject(active) : nullptr)
                objectId = o->id;
        }
        // Counts nested raises: if a handler raises an event, the count goes from 1 to 2, and the
        // inner raise ends at 1, too high to unload the library of the handler still running.
        ++s.raising;
        // By index: a handler may raise events itself, so the list is looked at afresh.
        for (size_t i = 0; i < List().size(); ++i) {
            if (!List()[i].switches[event]) continue;
            // Declared inside the loop, so each handler has a new block, and leaving the pass by
            // continue, return or its end destroys it.
            SCENECALLBLOCK scope(scene, objectId, window, answer, answerSize);
            // A copy, because the handler may load a plug-in and so move the list's elements while
            // this one is in use.
            const PLUGIN p = List()[i];
            int called = 0;
            // The called flag separates a handler that answered 0, which is a veto, from a library
            // that has no such handler and must not stop the event.
            const int result =
                p.object ? DLL_CallObjectMethod(p.object, name, PLUGIN_ARG(scope.Handle()), &called)
                         : DLL_CallExport(p.module, name, PLUGIN_ARG(scope.Handle()), &called);
            if (!called) {
                // The index is tested again because code run since the loop test may have changed
                // the list. Only this event's switch is cleared; the plug-in still gets its
                // others.
                if (i < List().size()) List()[i].switches[event] = 0; // not looked for again
                continue;
            }
            if (result == 0) {
                // The vetoing handler is not counted, and those after it are not called: a veto by
                // the third handler gives a count of 2.
                if (count) *count = ran;
                // This early return bypasses the decrement and the unloading after the loop, so
                // both are done here.
                if (--s.raising == 0 && s.unloadPending) {
                    s.unloadPending = false;
                    UnloadNow();
                }
                return 0;
            }
            ++ran;
        }
        --s.raising;
    }
    if (count) *count = ran;
    // A vetoed quit event has already returned above, so it leaves the plug-ins loaded unless an
    // unload was pending.
    if ((event == kEventAppQuitAfter || s.unloadPending) && s.raising == 0) {
        s.unloadPending = false;
        UnloadNow();
    }
    return 1;
}

// For events whose handlers have no text to hand back: their blocks carry a null answer buffer of
// size 0.
int orvex::CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event, int32_t objectId,
                                      int* count) {
    return orvex::CallPluginsFunctionIfExist(scene, window, event, objectId, nullptr, 0, count);
}

int orvex::CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event) {
    // The -1 lets the scene's active object stand in when there is a window, and the null count
    // drops the number of handlers.
    return orvex::CallPluginsFunctionIfExist(scene, window, event, -1, nullptr);
}
