// Plug-in events: libraries named in the scene's configuration INI ([Plugins] for every event,
// a section named after an event for that one) receive the engine's named events, each with a
// call block of its own, and may veto the action an event announces by answering 0.
#pragma once

#include "engine/base/api.h"
#include "platform/com/com_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE;

constexpr int kPluginEventCount = 101;
constexpr int kEventAppStartBefore = 0;
constexpr int kEventAppQuitAfter = 3;
constexpr int kEventOrderGetEmailSubject = 100;

// The event's name (the export or automation method called); null out of range.
ORVEX_API const char* PLUGIN_EventName(int event);

// One loaded plug-in. Never written anywhere: it holds the module and the object's interface.
struct PLUGIN {
    char name[80];     // as the INI names it (79 characters at most), found again without case
    HINSTANCE module;  // the loaded library
    IDispatch* object; // "<title>.Plugin" of an automation server, else null
    uint8_t switches[kPluginEventCount]; // 1: the plug-in gets that event
};

// Loads a plug-in by its INI name (a plain file name of the engine's folder, loaded by absolute
// path) and appends it with every switch off; 0 when it cannot be loaded or its ".Plugin"
// object cannot be made.
ORVEX_API int PLUGINLIST_Load(const char* libraryName);
// Releases every object and frees every library, last first; the list stays usable. Asked
// during a raise, it waits for the outermost raise to end, so no handler's library is freed
// under it.
ORVEX_API void PLUGINLIST_UnloadAll();
// At the engine's unloading: the list's memory only; libraries still loaded are not freed.
ORVEX_API void PLUGINLIST_Exit();
// Tests: the number of loaded plug-ins and one of them (null out of range).
ORVEX_API int PLUGINLIST_Count();
ORVEX_API const PLUGIN* PLUGINLIST_Use(int index);

namespace orvex {

// The scene, their first argument, may be null where an event has no scene.
// A host of the engine raises the application, file, scene, selection and object events.
// Raises an event: 0 when a plug-in vetoed it or when the scene is a temporary child of another,
// else 1. An object id of -1 with a window and a scene stands for the scene's active object. The
// answer buffer (may be null) is lent to each handler through its block; *count (may be null)
// gets the number of handlers that ran. Event 0 loads the plug-ins the scene's configuration INI
// names; event 3, not vetoed, unloads them all.
ORVEX_API int CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event, int32_t objectId,
                                         char* answer, int answerSize, int* count);
ORVEX_API int CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event, int32_t objectId,
                                         int* count);
ORVEX_API int CallPluginsFunctionIfExist(SCENE* scene, HWND window, int event);

} // namespace orvex
