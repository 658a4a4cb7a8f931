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
// DllCanUnloadNow.
#pragma once

#include "platform/com/classes.h"
#include "platform/com/dispatch.h"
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
                          void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (size_t i = 0; i < N; ++i)
        if (classes[i].clsid == clsid) {
            auto* factory = new (std::nothrow) ClassFactory(classes[i].make);
            if (!factory) return E_OUTOFMEMORY;
            HRESULT hr = factory->QueryInterface(riid, object);
            factory->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

inline HRESULT ServerCanUnloadNow() {
    return LiveObjects() == 0 && ServerLocks() == 0 ? S_OK : S_FALSE;
}

} // namespace platform::com

#define ORVEX_COM_SERVER(classes)                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                \
        return platform::com::ServerRegister(classes,                                              \
                                             reinterpret_cast<const void*>(&DllRegisterServer));   \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {              \
        return platform::com::ServerUnregister(classes);                                           \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(                   \
        REFCLSID clsid, REFIID riid, void** object) {                                              \
        return platform::com::ServerClassObject(classes, clsid, riid, object);                     \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                  \
        return platform::com::ServerCanUnloadNow();                                                \
    }
