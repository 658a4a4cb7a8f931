// Shared libraries loaded at run time. The engine names them as the originals did
// ("C:\...\gdip.dll", "MAPI32.DLL"); a name ending in ".dll" is looked for as "libname.so",
// then "name.so" (then the name itself). A path is taken as it is; a bare file name is looked
// for only in the library folders configured here (by default the folder of the running
// program and the folder of the platform library, which is installed beside the engine),
// never in the current folder or a search path, since those would let outside files pick
// the code we run.
// Module handles are checked 32-bit ids.
//
// A loaded library that links the platform shares the loader's: one platform library per
// process holds the settings folders, drive map, windows, clipboard and handle tables, so a
// server's registration or a mail stand-in's outbox land where the host looks for them.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

using FARPROC = void (*)();

// Loads a library given by an absolute path (engine or host form) or a bare file name (in the
// library folders); a relative path with a folder is refused (ERROR_INVALID_NAME). Loading
// the same file again gives the same handle and raises its count. 0 on failure
// (ERROR_MOD_NOT_FOUND when no file loads).
HMODULE LoadLibraryA(const char* path);
// The address of an export; null (ERROR_PROC_NOT_FOUND, or ERROR_INVALID_HANDLE) otherwise.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Lowers the count and unloads the library when it reaches 0.
BOOL FreeLibrary(HMODULE module);
// The engine-form path of a module's file; module 0: the running program. Returns the
// length copied; a buffer too small gets the text cut (NUL-terminated), the return is size
// and the last error ERROR_INSUFFICIENT_BUFFER; 0 for a bad handle (ERROR_MOD_NOT_FOUND).
DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size);
// The handle of an already loaded library, by the name it was loaded with, its full path or
// its file name (".dll" names matched as LoadLibraryA maps them); the count is not raised.
// Null name: the running program. 0 when none is loaded (ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleA(const char* name);

namespace platform {

// The host file LoadLibraryA would load for a name; empty when there is none.
std::string FindLibrary(const char* name);
// Loads a library by its host path (the COM class registry keeps host paths).
HMODULE LoadLibraryHost(const std::string& hostPath);
// The host path of a module's file (module 0: the running program); empty for a bad handle.
std::string ModuleHostPath(HMODULE module);

// Folders (host form) searched for bare library names, in order; empty: the defaults.
void SetLibraryFolders(const std::vector<std::string>& hostFolders);
std::vector<std::string> LibraryFolders();

// Number of loaded module handles (leak checks in tests).
size_t LoadedModules();

} // namespace platform
