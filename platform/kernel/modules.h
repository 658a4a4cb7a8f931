// Shared libraries loaded at run time by absolute path. The engine names them as the
// originals did ("C:\...\gdip.dll"); a name ending in ".dll" is looked for as "libname.so",
// then "name.so", in the same folder. Module handles are checked 32-bit ids.
#pragma once

#include "platform/kernel/types.h"

using FARPROC = void (*)();

// Loads a library given by an absolute path (engine or host form); relative names are
// refused (ERROR_INVALID_NAME), since a search path would let outside files pick the code
// we run. Loading the same file again gives the same handle and raises its count.
// 0 on failure (ERROR_MOD_NOT_FOUND when no file loads).
HMODULE LoadLibraryA(const char* path);
// The address of an export; null (ERROR_PROC_NOT_FOUND, or ERROR_INVALID_HANDLE) otherwise.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Lowers the count and unloads the library when it reaches 0.
BOOL FreeLibrary(HMODULE module);

namespace platform {
// Number of loaded module handles (leak checks in tests).
size_t LoadedModules();
} // namespace platform
