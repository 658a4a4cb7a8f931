// The plug-in as the engine finds it: its registration (ProgID, class, absolute library path,
// type library entry), its object's name look-up and interfaces, the type library read back
// through the registry, and a call that cannot reach the automation library.
#include "platform/com/classes.h"
#include "plugins/wizard/wizard_face.h"
#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using platform::com::AnsiFromBstr;
using platform::com::GuidToString;

// Loads the plug-in library through its registration, as a client would, and checks what it
// publishes. The fixture registers the library before each test and takes it away afterwards;
// tests that need an object get it from Make, which leaves the reference with the fixture. The
// other tests look up the registered class or read the type library back by its id. The ids below
// must agree with those built into the library, and some are repeated as text in the expectations.
const GUID kLibId = {0xB5177465, 0x6615, 0x45B5, {0x98, 0x50, 0x03, 0x25, 0xB2, 0xE9, 0x2F, 0x0C}};
const CLSID kClsid = {0x33FBBE28, 0x9EC6, 0x4686, {0xAE, 0x28, 0x10, 0xA0, 0x67, 0x10, 0x74, 0xBA}};
const IID kIid = {0x48712792, 0x61CC, 0x4EB8, {0x8E, 0x1E, 0x3B, 0xBC, 0xB5, 0x0B, 0xF4, 0x2C}};
// In hexadecimal this is 0x60030000, the id the headless test passes to Invoke.
constexpr DISPID kObjectWizard = DISPID(1610809344);

using pendix::WizardFace;

// Registered for one test, unregistered after it whatever happened.
class PendixServer : public ::testing::Test {
  protected:
    // A failed assertion here skips the test's body, but TearDown still runs.
    void SetUp() override { ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_PENDIX), S_OK); }
    void TearDown() override {
        // The object goes first: its code lives in the library, which the last line here may
        // unload.
        if (object_) object_->Release();
        // The result is ignored because a test may have unregistered the library itself.
        platform::com::UnregisterServerLibrary(ORVEX_PENDIX);
        CoFreeUnusedLibraries();
    }
    // The returned pointer is borrowed, since TearDown releases it. Call this once per test: a
    // second call would overwrite the first reference.
    IDispatch* Make() {
        void* out = nullptr;
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the pointer for null themselves.
        EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out),
                  S_OK);
        object_ = static_cast<IDispatch*>(out);
        return object_;
    }
    IDispatch* object_ = nullptr;
};

TEST_F(PendixServer, RegistrationNamesTheClassAndTheLibraryUntilUnregistered) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"pendix.Wizard", &clsid), S_OK);
    EXPECT_EQ(GuidToString(clsid), "{33FBBE28-9EC6-4686-AE28-10A0671074BA}");
    // The registry is expected to hold the resolved absolute path, so the build's path is resolved
    // the same way before comparing.
    const std::string library = std::filesystem::canonical(ORVEX_PENDIX).string();
    // Counting instead of stopping at the first match also catches a class that is registered
    // twice.
    int found = 0;
    for (const auto& entry : platform::com::RegisteredClasses())
        if (entry.progId == "pendix.Wizard") {
            ++found;
            EXPECT_EQ(entry.clsid, "{33FBBE28-9EC6-4686-AE28-10A0671074BA}");
            EXPECT_EQ(entry.library, library);
            EXPECT_TRUE(std::filesystem::path(entry.library).is_absolute());
        }
    EXPECT_EQ(found, 1);

    // Unregistering must remove both entries: the ProgID no longer resolves and the type library
    // can no longer be loaded.
    ASSERT_EQ(platform::com::UnregisterServerLibrary(ORVEX_PENDIX), S_OK);
    EXPECT_EQ(CLSIDFromProgID(u"pendix.Wizard", &clsid), CO_E_CLASSSTRING);
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 1033, &lib), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(PendixServer, NamesInAnyCaseGiveTheMethodsDispatchId) {
    IDispatch* wizard = Make();
    ASSERT_NE(wizard, nullptr);
    const struct {
        const char16_t* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {{u"objectwizard", S_OK, kObjectWizard},
                 {u"ObjectWizard", S_OK, kObjectWizard},
                 {u"OBJECTWIZARD", S_OK, kObjectWizard},
                 {u"Wizard", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
    for (const auto& c : cases) {
        // The call takes pointers to writable characters, so each literal is copied first.
        std::u16string name = c.name;
        LPOLESTR names[1] = {name.data()};
        // Starts at 0, so the unknown name passes only if the call itself stores DISPID_UNKNOWN.
        DISPID id = 0;
        EXPECT_EQ(wizard->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(PendixServer, TheObjectAnswersItsInterfaceIDispatchAndIUnknownOnly) {
    IDispatch* wizard = Make();
    ASSERT_NE(wizard, nullptr);
    const IID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const struct {
        const IID* iid;
        HRESULT hr;
    } cases[] = {
        {&kIid, S_OK}, {&IID_IDispatch, S_OK}, {&IID_IUnknown, S_OK}, {&other, E_NOINTERFACE}};
    for (const auto& c : cases) {
        // A pointer that is not null going in shows that a refused interface sets it to null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(wizard->QueryInterface(*c.iid, &out), c.hr) << GuidToString(*c.iid);
        if (c.hr == S_OK) {
            ASSERT_NE(out, nullptr);
            // Each successful query adds a reference, which is given back at once.
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
}

TEST_F(PendixServer, TheRegisteredTypeLibraryDescribesTheClassAndItsMethod) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(kLibId, 1, 0, 1033, &lib), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, LCID(1033));
    lib->ReleaseTLibAttr(attr);
    BSTR name = nullptr;
    // Index -1 asks for the name of the library itself rather than of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(AnsiFromBstr(name), "pendix");
    SysFreeString(name);

    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kClsid, &coclass), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_COCLASS);
    EXPECT_EQ(ta->cImplTypes, 1);
    coclass->ReleaseTypeAttr(ta);
    // The class holds its interface as a handle, which has to be resolved through the same type
    // info that gave it.
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
    ITypeInfo* face = nullptr;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, &face), S_OK);
    ASSERT_EQ(face->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(GuidToString(ta->guid), "{48712792-61CC-4EB8-8E1E-3BBCB50BF42C}");
    // The dual flag means the method can be called through the interface's table as well as
    // through Invoke, and the last test uses both ways.
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    // The methods inherited from IDispatch are not counted here.
    EXPECT_EQ(ta->cFuncs, 1);
    face->ReleaseTypeAttr(ta);

    FUNCDESC* f = nullptr;
    ASSERT_EQ(face->GetFuncDesc(0, &f), S_OK);
    EXPECT_EQ(f->memid, kObjectWizard);
    EXPECT_EQ(f->cParams, 1);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_I4); // a Long by value
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_BOOL);
    face->ReleaseFuncDesc(f);
    // The method's own name comes first and its parameter's second, so one parameter makes a count
    // of 2. The caller frees both strings.
    BSTR names[2] = {};
    UINT count = 0;
    ASSERT_EQ(face->GetNames(kObjectWizard, names, 2, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(AnsiFromBstr(names[0]), "ObjectWizard");
    EXPECT_EQ(AnsiFromBstr(names[1]), "lCallParamsBlock");
    SysFreeString(names[0]);
    SysFreeString(names[1]);
    face->Release();
    coclass->Release();
    lib->Release();
}

// Without the automation library registered, the objects cannot be made: the call answers
// False at once, late-bound and early-bound alike, and shows nothing.
TEST_F(PendixServer, ACallThatCannotReachTheAutomationLibraryAnswersFalse) {
    IDispatch* wizard = Make();
    ASSERT_NE(wizard, nullptr);
    VARIANT arg = platform::com::MakeI4(5);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // The failure travels in the result: the call itself succeeds and the Boolean is False.
    ASSERT_EQ(wizard->Invoke(kObjectWizard, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                             nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);

    void* out = nullptr;
    ASSERT_EQ(wizard->QueryInterface(kIid, &out), S_OK);
    auto* face = static_cast<WizardFace*>(out);
    // Starts as true, so that the call has to write False for the check to pass.
    VARIANT_BOOL early = VARIANT_TRUE;
    EXPECT_EQ(face->ObjectWizard(5, &early), S_OK);
    EXPECT_EQ(early, VARIANT_FALSE);
    // With nowhere to put the answer, the call reports an error instead of S_OK.
    EXPECT_EQ(face->ObjectWizard(5, nullptr), E_POINTER);
    // Gives back the reference from QueryInterface; the one from Make is still the fixture's.
    face->Release();
}

} // namespace
