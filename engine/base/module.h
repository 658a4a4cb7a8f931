// The engine module: its entry point, which records the module handle that every resource
// look-up of the engine uses, and the few module-wide odds and ends beside it.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>

// Reasons of the entry point (the Windows values).
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The library's entry point: on process attach stores the module handle and seeds the C
// library's random generator with the current time. TRUE for every reason.
BOOL DllMain(HMODULE module, DWORD reason, void* reserved);

// An exported function that does nothing (a place to stop in a debugger).
ORVEX_EXPORT void bp();

// A font handle by kind (2, 3, 4; any other kind gives the first). Nothing ever sets them:
// the handle is 0 for every kind.
uint32_t FT0(int kind);

// A new bitmap of the engine module's bitmap resource of that name ("Grayed", "Grayed2",
// "shadow"); 0 when there is none. The caller deletes it.
uint32_t BML1(const char* name);

namespace orvex {

// The engine module handle recorded at process attach. 0 names the engine itself wherever a
// module is asked for (resource strings, dialogs), which is what the loader passes until the
// platform keeps a table of loaded modules.
HMODULE EngineModule();

// The folder of the engine library's file in the engine's path form ("C:\...\"), ending
// with a backslash; false (out empty) when it cannot be found or does not fit in size.
bool EngineModuleFolder(char* out, int size);
// Puts the engine's folder elsewhere (a host folder or engine path; null or empty: back to
// the library's own folder), for tests and hosts that keep the engine's files apart.
void SetEngineModuleFolder(const char* folder);

} // namespace orvex
