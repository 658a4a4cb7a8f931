/*
 * Checks the path from a registered server library to a working object: registration fills a class
 * table in the settings folder, a ProgID is turned into a class id, the class id into an object,
 * and the object is then called through IDispatch. Each test starts with an empty table in its own
 * folder, so a test that needs the server registers it first. The loaded server is state shared by
 * the whole process, and the tests follow it until the last object is released and the library is
 * unloaded.
 */
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

using platform::com::AnsiFromBstr;
using platform::com::U16;

namespace {

class Classes : public com_test::SettingsTest {
  protected:
    // Unused servers are unloaded first, while the test's settings are still in place; the base
    // class then resets them.
    void TearDown() override {
        CoFreeUnusedLibraries();
        SettingsTest::TearDown();
    }

    // Goes the two steps a client would, name to class id and class id to object. Null means that
    // either step failed, for instance because the server was not registered beforehand. On
    // success the caller holds one reference and must release it.
    IDispatch* CreateThing() {
        CLSID clsid;
        if (CLSIDFromProgID(u"Test.Thing", &clsid) != S_OK) return nullptr;
        void* p = nullptr;
        if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p) != S_OK)
            return nullptr;
        return static_cast<IDispatch*>(p);
    }

    // The name is copied because GetIDsOfNames takes pointers to writable characters. A failed
    // look-up gives -1, which is no valid member id, so callers can compare against it.
    static DISPID IdOf(IDispatch* object, const char16_t* name) {
        std::u16string n = name;
        LPOLESTR names[1] = {n.data()};
        DISPID id = 0;
        return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK ? id
                                                                                           : -1;
    }
};

// Must equal the class id that the test server registers under Test.Thing; the registration test
// compares its text form. Other tests borrow it for entries of their own.
const GUID kThing = {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x01, 0x01}};

} // namespace

TEST_F(Classes, UnregisteredProgIdAndClass) {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Test.Thing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Bad=Name", &clsid), CO_E_CLASSSTRING);
    // The pointer starts non-null so that the check below proves the failing call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
}

TEST_F(Classes, LoadingDoesNotRegisterTheInstallStepDoes) {
    // The library is loaded and freed before the table is read, so an entry made as a side effect
    // of loading would show up here.
    HMODULE m = LoadLibraryA(ORVEX_TESTSERVER);
    ASSERT_NE(m, 0u);
    FreeLibrary(m);
    EXPECT_TRUE(platform::com::RegisteredClasses().empty());

    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    auto classes = platform::com::RegisteredClasses();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].progId, "Test.Thing");
    EXPECT_EQ(classes[0].clsid, "{6A1F3C20-51B2-4C0E-9A11-207E3B440101}");
    EXPECT_EQ(classes[0].library, std::filesystem::canonical(ORVEX_TESTSERVER).string());
    // The server wrote into this test's settings folder, not a default one of its own.
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings/com_classes.ini"));

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"test.thing", &clsid), S_OK); // ProgIDs ignore case
    EXPECT_EQ(clsid, kThing);

    ASSERT_EQ(platform::com::UnregisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    EXPECT_TRUE(platform::com::RegisteredClasses().empty());
    EXPECT_EQ(CLSIDFromProgID(u"Test.Thing", &clsid), CO_E_CLASSSTRING);
}

TEST_F(Classes, InstallStepOnLibrariesThatAreNoServers) {
    // The three results keep the causes apart: a library that is there but cannot register, a path
    // with no file, and no path at all.
    EXPECT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTLIB), CO_E_ERRORINDLL);
    EXPECT_EQ(platform::com::RegisterServerLibrary("/no/such/lib.so"), CO_E_DLLNOTFOUND);
    EXPECT_EQ(platform::com::RegisterServerLibrary(nullptr), E_INVALIDARG);
}

TEST_F(Classes, RegisteredLibraryThatIsGone) {
    // An entry can be made for a library that does not exist. The ProgID look-up then succeeds, as
    // it needs the table alone, and the missing file is reported when an object is asked for.
    ASSERT_EQ(platform::com::RegisterClassEntry("Gone.Thing", kThing, dir + "/gone.so"), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Gone.Thing", &clsid), S_OK);
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p),
              CO_E_DLLNOTFOUND);
    // The library path must be absolute, and a ProgID may not hold a line break, which would split
    // its entry in a line-based settings file.
    EXPECT_EQ(platform::com::RegisterClassEntry("Rel.Thing", kThing, "relative.so"), E_INVALIDARG);
    EXPECT_EQ(platform::com::RegisterClassEntry("Two\nLines", kThing, dir + "/x.so"), E_INVALIDARG);
    // A plug-in's ProgID carries its library's title, which may be long.
    std::string longId = std::string(79, 'P') + ".Wizard";
    // This ProgID has 79 + 7 = 86 characters, so neither registration nor look-up may cut it to a
    // short fixed length.
    ASSERT_EQ(platform::com::RegisterClassEntry(longId, kThing, dir + "/x.so"), S_OK);
    EXPECT_EQ(CLSIDFromProgID(U16(longId).c_str(), &clsid), S_OK);
}

TEST_F(Classes, CreatedByProgIdAndCalledByNameWithStringByReference) {
    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    IDispatch* thing = CreateThing();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(platform::com::LoadedServers(), 1u);

    DISPID shout = IdOf(thing, u"shout"); // names ignore case
    ASSERT_GT(shout, 0);
    BSTR text = SysAllocString(u"bonjour");
    // The variant holds the address of text, not the string itself. The server can therefore put
    // another string in the variable, and the test frees whatever text holds after the call.
    VARIANT arg = platform::com::MakeRef(VT_BSTR, &text);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(thing->Invoke(shout, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params,
                            &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(AnsiFromBstr(text), "BONJOUR!"); // the caller sees the change
    EXPECT_EQ(result.vt, VT_I4);
    // The result matches the length of the changed text: "BONJOUR!" has 8 characters.
    EXPECT_EQ(result.lVal, 8);
    SysFreeString(text);

    // While the object lives, the server stays loaded.
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::com::LoadedServers(), 1u);
    // Releasing the last reference destroys the object but does not unload its server; that takes
    // the CoFreeUnusedLibraries call after it.
    EXPECT_EQ(thing->Release(), 0u);
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::com::LoadedServers(), 0u);
}

TEST_F(Classes, DispatchErrorsAndExceptionInformation) {
    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    IDispatch* thing = CreateThing();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(IdOf(thing, u"Nothing"), -1);

    DISPID add = IdOf(thing, u"Add");
    VARIANT args[2] = {platform::com::MakeI4(2), platform::com::MakeBstr("4")}; // last first
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(thing->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    // The first argument, "4", sits in args[1] and the second, 2, in args[0]. In 42 the 4 comes
    // before the 2, so the result also confirms the order, and that a numeric string is accepted.
    EXPECT_EQ(result.lVal, 42);
    params.cArgs = 1;
    EXPECT_EQ(thing->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    VARIANT wrong[2] = {platform::com::MakeI4(2), platform::com::MakeBstr("x")};
    DISPPARAMS wrongParams{wrong, nullptr, 2, 0};
    UINT argError = 99;
    EXPECT_EQ(
        thing->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &wrongParams, &result, nullptr, &argError),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 1u); // the first argument sits last in the array
    // Only the elements at index 1 own a string to free; those at index 0 hold plain integers.
    VariantClear(&args[1]);
    VariantClear(&wrong[1]);
    // An id that no member has and a member called in a way it does not support give the same
    // error.
    EXPECT_EQ(thing->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        thing->Invoke(add, IID_NULL, 0, DISPATCH_PROPERTYPUT, nullptr, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);

    EXCEPINFO e{};
    EXPECT_EQ(thing->Invoke(IdOf(thing, u"Fail"), IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                            &e, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(AnsiFromBstr(e.bstrDescription), "Le calcul a échoué");
    EXPECT_EQ(e.scode, SCODE(0x80040001u));
    // The strings of a filled EXCEPINFO belong to the caller, who has to free them.
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    thing->Release();
}

TEST_F(Classes, PropertyPutAndGet) {
    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    IDispatch* thing = CreateThing();
    ASSERT_NE(thing, nullptr);
    DISPID name = IdOf(thing, u"Name");
    VARIANT value = platform::com::MakeBstr("Évier");
    DISPID put = DISPID_PROPERTYPUT;
    // In a property put the new value travels as a named argument whose id is DISPID_PROPERTYPUT.
    // The same value passed without that name is refused just below.
    DISPPARAMS params{&value, &put, 1, 1};
    ASSERT_EQ(
        thing->Invoke(name, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
        S_OK);
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(
        thing->Invoke(name, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTOPTIONAL);
    VariantClear(&value);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        thing->Invoke(name, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(AnsiFromBstr(result.bstrVal), "Évier");
    VariantClear(&result);

    void* unknown = nullptr;
    ASSERT_EQ(thing->QueryInterface(IID_IUnknown, &unknown), S_OK);
    // A successful QueryInterface adds a reference, which is given back at once so that the last
    // Release balances the creation.
    static_cast<IUnknown*>(unknown)->Release();
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(thing->QueryInterface(IID_IClassFactory, &factory), E_NOINTERFACE);
    EXPECT_EQ(factory, nullptr);
    thing->Release();
}

TEST_F(Classes, OnlyInProcessServersAreServedAndUninitializeUnloads) {
    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    void* p = nullptr;
    // The class is registered, but as an in-process server; asking for a local server finds
    // nothing.
    EXPECT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &p),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoCreateInstance(kThing, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p), S_OK);
    static_cast<IDispatch*>(p)->Release();
    EXPECT_EQ(platform::com::LoadedServers(), 1u);
    // Both CoInitialize calls count, also the one that returned S_FALSE. The first CoUninitialize
    // therefore leaves the server loaded, and the second, matching one unloads it although
    // CoFreeUnusedLibraries was never called here.
    CoUninitialize();
    EXPECT_EQ(platform::com::LoadedServers(), 1u);
    CoUninitialize();
    EXPECT_EQ(platform::com::LoadedServers(), 0u);
    EXPECT_EQ(platform::LoadedModules(), 0u);
}
