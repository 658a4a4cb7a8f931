// Late-bound calls of the automation wrapper, as a client makes them: by name (the DISPID
// looked up, then the call) and by DISPID alone, 100,000 each. The name look-up is one hash
// look-up: finding a name among _Scene's 150 costs what it costs among _Dico's 6.
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/kernel/settings.h"
#include "wrapper/scene_texts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>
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

// A keyword template of about 50 bytes per expression: 2,000 expressions make 100 KB. The answer
// grows once per part, never copied again per expression, so the time is linear in the
// template.
std::string KeywordTemplate(int expressions) {
    std::string text;
    for (int i = 0; i < expressions; ++i)
        text += "Room of width @Scene.Width() mm, row " + std::to_string(i % 1000) + "..........\n";
    return text;
}

void BM_SceneGetKeywordsText(benchmark::State& state) {
    Server& s = TheServer();
    if (!s.scene || !s.session) return state.SkipWithError("the server did not start");
    // A scene for the session, made by the engine the wrapper loaded.
    static const bool scene = [&] {
        void* engine = dlopen(
            (std::filesystem::path(ORVEX_ORVANTIS).parent_path() / "liborvex.so").c_str(),
            RTLD_NOW);
        auto* newScene =
            engine ? reinterpret_cast<int (*)(int32_t, int, int, int, int)>(dlsym(engine, "SF1016"))
                   : nullptr;
        return newScene && newScene(s.session, 0, 4000, 3000, 2500) == 1;
    }();
    if (!scene) return state.SkipWithError("no scene");
    const std::string text = KeywordTemplate(int(state.range(0)));
    const DISPID id = IdOf(s.scene, u"SceneGetKeywordsText");
    size_t answered = 0;
    for (auto _ : state) {
        VARIANT args[2] = {platform::com::MakeBstr(text), platform::com::MakeI4(s.session)};
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        benchmark::DoNotOptimize(
            s.scene->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
        answered = result.vt == VT_BSTR ? SysStringLen(result.bstrVal) : 0;
        VariantClear(&result);
        VariantClear(&args[0]);
    }
    state.counters["template_bytes"] = double(text.size());
    state.counters["answer_chars"] = double(answered);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneGetKeywordsText)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);

// The article table of a heading of n parents, each with two options, the scene's answers
// given by callbacks that cost next to nothing: what is measured is the table's own work,
// linear in its rows.
void BM_HeadingArticlesTable(benchmark::State& state) {
    namespace texts = orvantis::texts;
    const int parents = int(state.range(0));
    texts::ArticleTableSource source;
    source.parentsNb = [&] { return parents; };
    source.parentId = [](int r) { return int32_t(r * 3); };
    source.objectKeyword = [](int32_t, std::string_view k) {
        return std::string(k.ends_with("Quantity()") ? "1" : "123.45");
    };
    source.objectInfo = [](int32_t, int info) { return std::string(info == 33 ? "0" : "1"); };
    source.childrenNb = [](int32_t) { return 2; };
    source.childId = [](int32_t o, int r) { return o + r; };
    source.objectText = [](int32_t, std::string_view row, std::string* out) {
        orvantis::texts::ExpandKeywords(
            row, [](std::string_view, std::string* o) { o->append("123.45"); }, out);
    };
    source.sceneText = [](std::string_view text, std::string* out) { out->append(text); };
    const texts::TableTemplates t{"<table id=\"h##\">",
                                  "<tr class=\"odd\"><td>@Object.Reference()</td><td>\xA7\xA7</td>"
                                  "<td>@Object.SellingUnitPriceVATIncl(2)</td></tr>",
                                  "<tr class=\"even\"><td>@Object.Reference()</td><td>\xA7\xA7</td>"
                                  "<td>@Object.SellingUnitPriceVATIncl(2)</td></tr>",
                                  "</table>"};
    for (auto _ : state)
        benchmark::DoNotOptimize(texts::ArticlesTable(2, 1, t, source));
    state.SetComplexityN(parents);
}
BENCHMARK(BM_HeadingArticlesTable)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

} // namespace
