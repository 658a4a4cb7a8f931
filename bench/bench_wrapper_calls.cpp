// Late-bound calls of the automation wrapper, as a client makes them: by name (the DISPID
// looked up, then the call) and by DISPID alone, 100,000 each. The name look-up is one hash
// look-up: finding a name among _Scene's 150 costs what it costs among _Dico's 6.
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/kernel/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Server {
    std::string folder;
    IDispatch* appli = nullptr;
    IDispatch* scene = nullptr;
    IDispatch* dico = nullptr;
    IDispatch* catalog = nullptr;
    LONG session = 0;

    Server() {
        folder =
            (std::filesystem::temp_directory_path() / ("bench-wrapper-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(folder + "/engine");
        setenv("ORVEX_ENGINE_DIR", (folder + "/engine").c_str(), 1); // read when the engine loads
        platform::SetSettingsFolder(folder + "/settings");
        platform::com::RegisterServerLibrary(ORVEX_ORVANTIS);
        appli = Make(u"Orvantis.Appli");
        scene = Make(u"Orvantis.Scene");
        dico = Make(u"Orvantis.Dico");
        catalog = Make(u"Orvantis.Catalog");
        VARIANT ini = platform::com::MakeBstr("");
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS params{&ini, nullptr, 1, 0};
        if (appli && appli->Invoke(0x600301A8, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                                   nullptr, nullptr) == S_OK)
            session = result.lVal;
        VariantClear(&ini);
    }
    ~Server() {
        for (IDispatch* o : {appli, scene, dico, catalog})
            if (o) o->Release();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static IDispatch* Make(const char16_t* progId) {
        CLSID clsid;
        void* p = nullptr;
        if (CLSIDFromProgID(progId, &clsid) != S_OK ||
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p) != S_OK)
            return nullptr;
        return static_cast<IDispatch*>(p);
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

DISPID IdOf(IDispatch* object, const std::u16string& name) {
    std::u16string n = name;
    LPOLESTR names[1] = {n.data()};
    DISPID id = DISPID_UNKNOWN;
    object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
}

HRESULT CallGetLanguage(IDispatch* appli, DISPID id, LONG session) {
    VARIANT arg = platform::com::MakeI4(session);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    HRESULT hr =
        appli->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    return hr;
}

void BM_GetLanguageByName(benchmark::State& state) {
    Server& s = TheServer();
    if (!s.appli || !s.session) return state.SkipWithError("the server did not start");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CallGetLanguage(s.appli, IdOf(s.appli, u"GetLanguage"), s.session));
}
BENCHMARK(BM_GetLanguageByName)->Iterations(100000);

void BM_GetLanguageByDispid(benchmark::State& state) {
    Server& s = TheServer();
    if (!s.appli || !s.session) return state.SkipWithError("the server did not start");
    for (auto _ : state)
        benchmark::DoNotOptimize(CallGetLanguage(s.appli, DISPID(0x600301AC), s.session));
}
BENCHMARK(BM_GetLanguageByDispid)->Iterations(100000);

// A Scene method by name: the look-up among its 150 names and the call (which answers that
// the method has no body in this version).
void BM_SceneMethodByName(benchmark::State& state) {
    Server& s = TheServer();
    if (!s.scene) return state.SkipWithError("the server did not start");
    VARIANT arg = platform::com::MakeI4(s.session);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO ex{};
        benchmark::DoNotOptimize(s.scene->Invoke(IdOf(s.scene, u"ViewGetMode"), IID_NULL, 0,
                                                 DISPATCH_METHOD, &params, &result, &ex, nullptr));
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
    }
}
BENCHMARK(BM_SceneMethodByName)->Iterations(100000);

// The name look-up alone of the same name, "FileSave", in classes of 6, 39 and 150 names.
void BM_NameLookup(benchmark::State& state) {
    Server& s = TheServer();
    IDispatch* object = state.range(0) == 6 ? s.dico : state.range(0) == 39 ? s.catalog : s.scene;
    if (!object) return state.SkipWithError("the server did not start");
    for (auto _ : state)
        benchmark::DoNotOptimize(IdOf(object, u"FileSave"));
}
BENCHMARK(BM_NameLookup)->Arg(6)->Arg(39)->Arg(150)->Iterations(100000);

} // namespace
