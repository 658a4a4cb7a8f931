// A plug-in for the event tests, built twice: as a plain library exporting its handlers, and
// (PLUGTEST_AUTOMATION) as an automation server whose object "plugcom.Plugin" has them as
// methods, with an object wizard "plugcom.Wizard". Each load, unload and handler call adds a line
// "<file title> <what>" to the file named by $PLUGTEST_LOG; a handler answers 0 (a veto) when
// $PLUGTEST_VETO lists
// "<file title>:<event name>". Handlers reach the engine back through its exports with the
// block's handle they are given.
#include "engine/api/exports/application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

#ifdef PLUGTEST_AUTOMATION
#include "platform/com/server.h"
#endif

namespace {

std::string Title() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&Title), &info) || !info.dli_fname) return "?";
    std::string name = info.dli_fname;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.rfind("lib", 0) == 0) name.erase(0, 3);
    return name;
}

void Log(const std::string& what) {
    const char* path = std::getenv("PLUGTEST_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", Title().c_str(), what.c_str());
        std::fclose(f);
    }
}

bool Vetoed(const char* event) {
    const char* list = std::getenv("PLUGTEST_VETO");
    if (!list) return false;
    const std::string wanted = Title() + ":" + event;
    std::string all = std::string(",") + list + ",";
    return all.find("," + wanted + ",") != std::string::npos;
}

__attribute__((constructor)) void Loaded() {
    Log("load");
}
__attribute__((destructor)) void Unloaded() {
    Log("unload");
}

// Logs the event; with the object id and window the block gives for the events that ask.
int Handle(const char* event, uint32_t block, bool details, const char* subject) {
    std::string line = event;
    if (details || subject) {
        const int32_t session = A10011(int32_t(block));
        if (!session) {
            line += " no-session";
        } else {
            if (details) {
                char id[64] = "", window[64] = "";
                A10013(session, id, 5);
                A10013(session, window, 9);
                line += std::string(" id=") + id + " window=" + window;
            }
            if (subject) A10014(session, subject, 7);
            A10003(session);
        }
    }
    Log(line);
    return Vetoed(event) ? 0 : 1;
}

} // namespace

#define PLUGTEST_EVENTS(X)                                                                         \
    X(OnAppStartBefore, false, nullptr)                                                            \
    X(OnAppQuitBefore, false, nullptr)                                                             \
    X(OnAppQuitAfter, false, nullptr)                                                              \
    X(OnFileSaveBefore, false, nullptr)                                                            \
    X(OnObjectPlaceBefore, true, nullptr)                                                          \
    X(OnObjectCatalogPrices, true, nullptr)                                                        \
    X(OnObjectGrossSellingPrice, true, nullptr)                                                    \
    X(OnOrderGetEmailSubject, false, ("Commande " + Title()).c_str())

#ifndef PLUGTEST_AUTOMATION

#define PLUGTEST_EXPORT(name, details, subject)                                                    \
    extern "C" __attribute__((visibility("default"))) int name(uint32_t block) {                   \
        return Handle(#name, block, details, subject);                                             \
    }
PLUGTEST_EVENTS(PLUGTEST_EXPORT)

#else

namespace {

using platform::com::DispatchCall;
using platform::com::DispatchMember;
using platform::com::DispatchObject;

class Plugin : public DispatchObject {
  public:
    Plugin() : DispatchObject(std::vector<DispatchMember>{}) {
#define PLUGTEST_METHOD(name, details, subject)                                                    \
    AddMember({#name, DISPATCH_METHOD, 1, 1, [](DispatchCall& c) {                                 \
                   LONG block = 0;                                                                 \
                   const HRESULT hr = c.GetI4(0, &block);                                          \
                   if (FAILED(hr)) return hr;                                                      \
                   c.ReturnI4(Handle(#name, uint32_t(block), details, subject));                   \
                   return S_OK;                                                                    \
               }});
        PLUGTEST_EVENTS(PLUGTEST_METHOD)
    }
};

// The object wizard: logs the object id and window its block gives and answers 0, so a caller
// can tell that the answer it reports is whether the wizard was called.
class Wizard : public DispatchObject {
  public:
    Wizard() : DispatchObject(std::vector<DispatchMember>{}) {
        AddMember({"ObjectWizard", DISPATCH_METHOD, 1, 1, [](DispatchCall& c) {
                       LONG block = 0;
                       const HRESULT hr = c.GetI4(0, &block);
                       if (FAILED(hr)) return hr;
                       Handle("ObjectWizard", uint32_t(block), true, nullptr);
                       c.ReturnI4(0);
                       return S_OK;
                   }});
    }
};

IUnknown* MakePlugin() {
    return new Plugin();
}
IUnknown* MakeWizard() {
    return new Wizard();
}

const platform::com::ServerClass kClasses[] = {
    {"plugcom.Plugin",
     {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x02, 0x01}},
     &MakePlugin},
    {"plugcom.Wizard",
     {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x02, 0x02}},
     &MakeWizard},
};

} // namespace

ORVEX_COM_SERVER(kClasses)

#endif
