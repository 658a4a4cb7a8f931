// What the wrapper's tests share: the server registered for each test, objects made by
// ProgID, calls by name and by DISPID with VARIANT arguments, and the engine's own exports
// (the same liborvex.so the wrapper loaded) for the answers to compare with.
#pragma once

#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace wrappertest {

inline std::string EngineFile(const std::string& name) {
    return std::string(std::getenv("ORVEX_ENGINE_DIR")) + "/" + name;
}

inline std::string ReadFile(const std::string& path) {
    return testsupport::ReadHostFile(path);
}

// An export of the engine the wrapper uses (its folder's liborvex.so).
template <typename Fn> Fn Engine(const char* name) {
    static void* engine = dlopen(
        (std::filesystem::path(ORVEX_ORVANTIS).parent_path() / "liborvex.so").c_str(), RTLD_NOW);
    return engine ? reinterpret_cast<Fn>(dlsym(engine, name)) : nullptr;
}

// A late-bound call's outcome.
struct Answer {
    HRESULT hr = E_FAIL;
    VARIANT value{};
    EXCEPINFO exception{};
    Answer() { VariantInit(&value); }
    Answer(const Answer&) = delete;
    Answer(Answer&& o) noexcept : hr(o.hr), value(o.value), exception(o.exception) {
        VariantInit(&o.value);
        o.exception = {};
    }
    ~Answer() {
        VariantClear(&value);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    LONG Long() const { return value.vt == VT_I4 ? value.lVal : -12345; }
    VARIANT_BOOL Bool() const { return value.vt == VT_BOOL ? value.boolVal : VARIANT_BOOL(99); }
    std::string Text() const {
        return value.vt == VT_BSTR ? platform::com::AnsiFromBstr(value.bstrVal) : "<not a string>";
    }
    std::string Description() const {
        return platform::com::AnsiFromBstr(exception.bstrDescription);
    }
};

inline VARIANT L(LONG v) {
    return platform::com::MakeI4(v);
}
inline VARIANT S(std::string_view ansi) {
    return platform::com::MakeBstr(ansi);
}
inline VARIANT B(bool v) {
    return platform::com::MakeBool(v);
}

inline Answer InvokeId(IDispatch* object, DISPID id, std::vector<VARIANT> args) {
    Answer a;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    UINT argError = 0;
    a.hr = object->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, &a.value, &a.exception,
                          &argError);
    for (VARIANT& v : reversed)
        VariantClear(&v); // by-value strings are ours; by-reference ones stay the caller's
    return a;
}

inline DISPID IdOf(IDispatch* object, const std::u16string& name) {
    std::u16string n = name;
    LPOLESTR names[1] = {n.data()};
    DISPID id = 0;
    return object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id) == S_OK ? id : DISPID_UNKNOWN;
}

inline Answer Call(IDispatch* object, const std::u16string& name, std::vector<VARIANT> args) {
    const DISPID id = IdOf(object, name);
    if (id == DISPID_UNKNOWN) {
        for (VARIANT& v : args)
            VariantClear(&v);
        Answer a;
        a.hr = DISP_E_UNKNOWNNAME;
        return a;
    }
    return InvokeId(object, id, std::move(args));
}

class WrapperTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_ORVANTIS), S_OK); }
    void TearDown() override {
        if (!sessions_.empty()) {
            auto end = Engine<int (*)(int32_t)>("A10003");
            for (LONG id : sessions_)
                end(id);
        }
        for (IDispatch* o : objects_)
            o->Release();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
    }
    // An object of the class, made by its ProgID; released when the test ends.
    IDispatch* Make(const std::u16string& progId) {
        CLSID clsid;
        if (CLSIDFromProgID(progId.c_str(), &clsid) != S_OK) return nullptr;
        void* p = nullptr;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p) != S_OK)
            return nullptr;
        objects_.push_back(static_cast<IDispatch*>(p));
        return objects_.back();
    }
    // A session on the demo installation's INI file, ended when the test ends.
    LONG StartSession(IDispatch* appli, const char* ini = "SPACE.INI") {
        Answer a = Call(appli, u"StartSession", {S(ini)});
        if (a.hr != S_OK || a.Long() == 0) return 0;
        sessions_.push_back(a.Long());
        return a.Long();
    }
    std::vector<IDispatch*> objects_;
    std::vector<LONG> sessions_;
};

} // namespace wrappertest
