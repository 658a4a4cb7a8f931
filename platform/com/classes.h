// The class registry and object creation. Registered classes are kept in the file
// "com_classes.ini" of the per-user settings folder:
//   [ProgID]  <ProgID>={CLSID}
//   [CLSID]   {CLSID}=<absolute host path of the server library>
// An in-process server's DllRegisterServer writes its entries (RegisterClassEntry) and its
// DllUnregisterServer removes them; loading a library never registers it: registration is
// the explicit install step RegisterServerLibrary (or the engine's own loader, which calls a
// library's DllRegisterServer as the originals did).
#pragma once

#include "platform/com/com_types.h"

#include <string>
#include <vector>

HRESULT CoInitialize(void* reserved);
// The last CoUninitialize of the thread unloads the servers that DllCanUnloadNow lets go.
void CoUninitialize();
// Unloads the in-process servers whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// CO_E_CLASSSTRING when the ProgID is not registered (or the text is empty or too long).
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out);
// Creates an object: the class's server library is loaded by its registered absolute path
// and asked for its class factory (DllGetClassObject), which makes the object.
// REGDB_E_CLASSNOTREG when no in-process server is registered for the class (only
// CLSCTX_INPROC_SERVER is served), CO_E_DLLNOTFOUND when its library does not load,
// CO_E_ERRORINDLL when it lacks DllGetClassObject; else the factory's own result.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** object);

namespace platform::com {

struct ClassEntry {
    std::string progId;
    std::string clsid;   // "{...}"
    std::string library; // host path
};

// The registry file's host path.
std::string RegistryFile();
// Adds or replaces a class: ProgID -> CLSID -> library (an absolute host path). S_OK, or
// E_INVALIDARG, or REGDB_E_WRITEREGDB when the file cannot be written.
HRESULT RegisterClassEntry(const std::string& progId, const GUID& clsid,
                           const std::string& libraryHostPath);
// Removes a class and every ProgID that names it. S_OK also when it was not there.
HRESULT UnregisterClassEntry(const GUID& clsid);
std::vector<ClassEntry> RegisteredClasses();

// The install step: loads a server library (engine or host absolute path), calls its
// DllRegisterServer / DllUnregisterServer and frees it. The server's result, or
// CO_E_DLLNOTFOUND / CO_E_ERRORINDLL (no such export).
HRESULT RegisterServerLibrary(const char* path);
HRESULT UnregisterServerLibrary(const char* path);

// In-process servers held loaded by object creation (tests).
size_t LoadedServers();

// What a server library needs to implement its exports from a table of classes (server.h).
HRESULT RegisterServerClasses(const char* const* progIds, const GUID* clsids, int n,
                              const void* addressInLibrary);
HRESULT UnregisterServerClasses(const GUID* clsids, int n);

} // namespace platform::com
