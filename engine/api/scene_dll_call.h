// Calls into outside libraries with a call block that names the scene: the one way the engine
// runs a function of a library its data names, kept apart so that every such call goes through
// the same checks of the library's name.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE;

namespace orvex {

// Calls an outside library of the engine's folder with a call block (the scene, the object id,
// the window and, when given, the answer buffer) passed by its handle: the object
// "<title>.<className>" of an automation server gets the method functionName, a plain library
// the export functionName. The library is a plain file name (no folder, drive or ".."), loaded by
// its absolute path; callers that take the name from outside check it against their allow-list
// first. The function's result; *called (may be null) says whether it was found and called.
ORVEX_API int CallDllFunction(SCENE* scene, const char* library, const char* className,
                              const char* functionName, int32_t objectId, HWND window, char* answer,
                              int answerSize, int* called);

} // namespace orvex
