// The exports of an in-process server made from a table of classes. In one source file of
// the server library:
//
//   static IUnknown* MakeThing() { return new Thing(); }
//   static const platform::com::ServerClass kClasses[] = {
//       {"Test.Thing", {0x12345678, ...}, &MakeThing},
//   };
//   ORVEX_COM_SERVER(kClasses)
//
// which defines DllRegisterServer, DllUnregisterServer, DllGetClassObject and
// DllCanUnloadNow. A server with a type library uses
//
//   ORVEX_COM_SERVER_WITH_TYPELIB(kClasses, TypeLibrary)
//
// where `const platform::com::TypeLibDescription& TypeLibrary()` describes it: registration
// then also writes (and removes) its [TypeLib] entry, and DllGetTypeLibDescription offers it.
#pragma once

#include "platform/com/classes.h"
#include "platform/com/dispatch.h"
#include "platform/com/typeinfo.h"
#include "platform/kernel/modules.h"

namespace platform::com {

struct ServerClass {
    const char* progId;
    GUID clsid;
    IUnknown* (*make)(); // a new object with one reference; null when out of memory
};

template <size_t N> HRESULT ServerRegister(const ServerClass (&classes)[N], const void* self) {
    const char* ids[N];
    GUID clsids[N];
    for (size_t i = 0; i < N; ++i) {
        ids[i] = classes[i].progId;
        clsids[i] = classes[i].clsid;
    }
    return RegisterServerClasses(ids, clsids, int(N), self);
}

template <size_t N> HRESULT ServerUnregister(const ServerClass (&classes)[N]) {
    GUID clsids[N];
    for (size_t i = 0; i < N; ++i)
        clsids[i] = classes[i].clsid;
    return UnregisterServerClasses(clsids, int(N));
}

template <size_t N>
HRESULT ServerClassObject(const ServerClass (&classes)[N], REFCLSID clsid, REFIID riid,
                          void** object, ServerObjects* server = nullptr) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (size_t i = 0; i < N; ++i)
        if (classes[i].clsid == clsid) {
            auto* factory = new (std::nothrow) ClassFactory(classes[i].make, server);
            if (!factory) return E_OUTOFMEMORY;
            HRESULT hr = factory->QueryInterface(riid, object);
            factory->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Whether the server's own objects, factories and locks are all gone.
inline HRESULT ServerCanUnloadNow(const ServerObjects& server) {
    return server.objects == 0 && server.locks == 0 ? S_OK : S_FALSE;
}

} // namespace platform::com

// The exports every server has: its class objects, and whether it may be unloaded.
#define ORVEX_COM_SERVER_OBJECTS_(classes)                                                         \
    static platform::com::ServerObjects orvex_server_objects_;                                     \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(                   \
        REFCLSID clsid, REFIID riid, void** object) {                                              \
        return platform::com::ServerClassObject(classes, clsid, riid, object,                      \
                                                &orvex_server_objects_);                           \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                  \
        return platform::com::ServerCanUnloadNow(orvex_server_objects_);                           \
    }

#define ORVEX_COM_SERVER(classes)                                                                  \
    ORVEX_COM_SERVER_OBJECTS_(classes)                                                             \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                \
        return platform::com::ServerRegister(classes,                                              \
                                             reinterpret_cast<const void*>(&DllRegisterServer));   \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {              \
        return platform::com::ServerUnregister(classes);                                           \
    }

#define ORVEX_COM_SERVER_WITH_TYPELIB(classes, typeLibrary)                                        \
    ORVEX_COM_SERVER_OBJECTS_(classes)                                                             \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                \
        const void* self = reinterpret_cast<const void*>(&DllRegisterServer);                      \
        HRESULT hr = platform::com::ServerRegister(classes, self);                                 \
        return FAILED(hr) ? hr : platform::com::RegisterServerTypeLib(typeLibrary(), self);        \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {              \
        HRESULT hr = platform::com::ServerUnregister(classes);                                     \
        HRESULT lib = platform::com::UnregisterTypeLibEntry(typeLibrary().libid);                  \
        return FAILED(hr) ? hr : FAILED(lib) ? SELFREG_E_CLASS : S_OK;                             \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) const platform::com::TypeLibDescription*     \
    DllGetTypeLibDescription(int resource) {                                                       \
        return resource == 1 ? &typeLibrary() : nullptr;                                           \
    }
