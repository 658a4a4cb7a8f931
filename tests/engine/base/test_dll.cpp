// Outside libraries and plug-in calls, on libraries built for the tests and loaded for real.
#include "engine/base/autowrap.h"
#include "engine/base/dll.h"
#include "engine/base/hooks.h"
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

namespace {

// The tests load real libraries and call into them, either through a plain export or through a COM
// object found by its ProgID. Outcomes are read from three places: the returned value, the called
// flag and the log of message boxes, which SetUp empties so that a test sees only its own. Loading
// a COM server through the engine registers its classes, after which DLL_CreateObject can find
// them and AutoWrap can invoke their methods by name. Each test must give back its objects and
// library handles, because TearDown expects no module to remain loaded.
class Dll : public com_test::SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        orvex::ClearMessageBoxLog();
    }
    void TearDown() override {
        // COM may keep an in-process server loaded after its last object is gone, so unused ones
        // are dropped before the modules are counted.
        CoFreeUnusedLibraries();
        EXPECT_EQ(platform::LoadedModules(), 0u); // every library freed again
        SettingsTest::TearDown();
    }
    std::vector<orvex::MessageBoxRecord> Log() const { return orvex::MessageBoxLog(); }

    // The test server under a plug-in's name, so that its ProgID is "testserver.<class>".
    std::string ServerPath() const {
        return com_test::FolderOf(ORVEX_TESTSERVER) + "/testserver.dll";
    }
};

} // namespace

TEST_F(Dll, MissingLibraryGivesCalledZeroAndNoBox) {
    // Starts at 5 so that the 0 afterwards proves the flag is written even when nothing could be
    // loaded.
    int called = 5;
    EXPECT_EQ(DLL_CallFunction((dir + "/absent.dll").c_str(), "Wizard", "Run", 1, &called), 0);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(DLL_CallFunction("absent.dll", "Wizard", "Run", 1, &called), 0);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Dll, PlainExportIsCalledWithTheSameArgument) {
    int called = 0;
    // The flag is needed beside the result, because a return of 0 could equally be the answer of a
    // function that did run.
    EXPECT_EQ(DLL_CallFunction(ORVEX_TESTLIB, "Wizard", "Run", 0x00123456u, &called), 7);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(Log().empty());

    // The library keeps what it received while it stays loaded.
    HINSTANCE lib = LIBRARY_Load(ORVEX_TESTLIB);
    ASSERT_NE(lib, 0u);
    EXPECT_EQ(DLL_CallExport(lib, "Run", 0xCAFEu, &called), 7);
    auto last = reinterpret_cast<uint32_t (*)()>(GetProcAddress(lib, "LastArgument"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last(), 0xCAFEu);
    EXPECT_EQ(DLL_IsActiveXServer(lib), 0);
    FreeLibrary(lib);
}

TEST_F(Dll, PlainLibraryWithoutTheExportShowsNothing) {
    int called = 9;
    EXPECT_EQ(DLL_CallFunction(ORVEX_TESTLIB, "Wizard", "NoSuchExport", 3, &called), 0);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Dll, EngineNamesMapToTheBuiltLibrary) {
    // "<folder>\testlib.dll" is the file libtestlib.so of that folder.
    std::string engineName = com_test::FolderOf(ORVEX_TESTLIB) + "/testlib.dll";
    int called = 0;
    EXPECT_EQ(DLL_CallFunction(engineName.c_str(), "Wizard", "Run", 1, &called), 7);
    EXPECT_EQ(called, 1);
}

TEST_F(Dll, LoadFailureBoxUnlessSilent) {
    std::string bad = dir + "/broken.so";
    // The file exists but holds plain text, so loading gets past the search for it and fails on
    // the content. Unlike an absent file, this does bring up a box.
    com_test::WriteFile(bad, "not a library");
    EXPECT_EQ(LIBRARY_LoadSilently(bad.c_str()), 0u);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(LIBRARY_Load(bad.c_str()), 0u);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_EQ(log[0].text, "Impossible de charger la DLL   " + bad);

    // A file that is there but does not load is reported by the plug-in call too.
    orvex::ClearMessageBoxLog();
    int called = 1;
    EXPECT_EQ(DLL_CallFunction(bad.c_str(), "Wizard", "Run", 1, &called), 0);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(Dll, ComServerPluginIsCreatedByProgIdAndCalledByName) {
    int called = 0;
    // Loading the plug-in registers it (the engine's own loader does), then its class
    // "testserver.Wizard" answers the argument it received.
    EXPECT_EQ(
        DLL_CallFunction(ServerPath().c_str(), "Wizard", "ObjectWizard", 0x00ABCDEFu, &called),
        0x00ABCDEF);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(Log().empty());
    // Without a buffer the answer is 0. Otherwise it is the length without the closing null: 7 for
    // "Planner", 1 for the dot and 6 for "Wizard" make 14.
    EXPECT_EQ(DLL_MakeProgID("C:\\Plug\\Planner.dll", "Wizard", nullptr, 0), 0);
    char id[128];
    EXPECT_EQ(DLL_MakeProgID("C:\\Plug\\Planner.dll", "Wizard", id, sizeof id), 14);
    EXPECT_STREQ(id, "Planner.Wizard");
    // The host file of "planner.dll" names the same class.
    EXPECT_EQ(DLL_MakeProgID("/opt/plug/libplanner.so", "Wizard", id, sizeof id), 14);
    EXPECT_STREQ(id, "planner.Wizard");
    EXPECT_EQ(DLL_MakeProgID("/opt/plug/planner.so", "Wizard", id, sizeof id), 14);
    EXPECT_STREQ(id, "planner.Wizard");
    // Here "lib" is the entire base name; taking it off as a prefix would leave nothing before the
    // dot, so it stays: 3 + 1 + 6 = 10.
    EXPECT_EQ(DLL_MakeProgID("/opt/plug/lib.so", "Wizard", id, sizeof id), 10);
    EXPECT_STREQ(id, "lib.Wizard");
}

TEST_F(Dll, ComServerWithoutTheClassShowsClsidFromProgIdFailed) {
    int called = 1;
    EXPECT_EQ(DLL_CallFunction(ServerPath().c_str(), "Order", "ObjectWizard", 1, &called), 0);
    EXPECT_EQ(called, 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "xw.dll msg : CLSIDFromProgID() failed");
    // The caption carries the ProgID that was looked up, built from the file name and the class
    // name.
    EXPECT_EQ(log[0].caption, "testserver.Order");
}

// A missing method is quiet, unlike a missing class: only the flag tells the caller.
TEST_F(Dll, ComServerWithoutTheMethodReportsNotCalled) {
    int called = 1;
    EXPECT_EQ(DLL_CallFunction(ServerPath().c_str(), "Wizard", "NoSuchMethod", 1, &called), 0);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Dll, RegisteredClassWhoseLibraryIsGoneShowsActiveXNotRegistered) {
    const GUID clsid = platform::com::NewGuid();
    // The entry is made by hand with a path where no library exists, so the ProgID still resolves
    // and only the creation of the object fails. That is why the text differs from the
    // CLSIDFromProgID one.
    ASSERT_EQ(platform::com::RegisterClassEntry("Gone.Wizard", clsid, dir + "/gone.so"), S_OK);
    EXPECT_EQ(DLL_CreateObject("C:\\x\\Gone.dll", "Wizard"), nullptr);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "xw.dll msg : ActiveX not registered properly");
    EXPECT_EQ(log[0].caption, "Gone.Wizard");
}

namespace {

// Adds a live Test.Thing object to the fixture, reached only through IDispatch as a plug-in object
// would be; the box log and the check for loaded modules still apply.
class AutoWrapTest : public Dll {
  protected:
    void SetUp() override {
        Dll::SetUp();
        // Registration has to come first, since CLSIDFromProgID looks the name up among the
        // registered classes.
        ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Test.Thing", &clsid), S_OK);
        void* p = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p), S_OK);
        thing = static_cast<IDispatch*>(p);
    }
    void TearDown() override {
        // The object must go before the base TearDown: while it lives its server cannot be
        // unloaded, and the module count would not be 0. The pointer is still null if SetUp
        // stopped early.
        if (thing) thing->Release();
        Dll::TearDown();
    }
    IDispatch* thing = nullptr;
};

} // namespace

TEST_F(AutoWrapTest, ByReferenceStringIsChangedForTheCaller) {
    BSTR text = SysAllocString(u"salut");
    // The argument holds the address of text, so the method can put another string in its place;
    // SysFreeString below then frees whatever text points to by that time.
    VARIANT arg = platform::com::MakeRef(VT_BSTR, &text);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(AutoWrap(DISPATCH_METHOD, &result, thing, "Shout", 1, arg), S_OK);
    EXPECT_EQ(platform::com::AnsiFromBstr(text), "SALUT!");
    // 6 is the length of the changed string "SALUT!".
    EXPECT_EQ(result.lVal, 6);
    SysFreeString(text);
    EXPECT_TRUE(Log().empty());
}

TEST_F(AutoWrapTest, ArgumentsAreGivenLastFirst) {
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(AutoWrap(DISPATCH_METHOD, &result, thing, "Add", 2, platform::com::MakeI4(3),
                       platform::com::MakeI4(5)),
              S_OK);
    // The result shows the order: 5, listed last, counts as the tens and 3 as the units, where the
    // other order would give 35. Callers therefore list the arguments of a method from last to
    // first, as DISPPARAMS stores them.
    EXPECT_EQ(result.lVal, 53);
}

TEST_F(AutoWrapTest, PropertyPutNamesItsArgument) {
    VARIANT value = platform::com::MakeBstr("plan");
    // Automation expects the new value of a property put to be a named argument,
    // DISPID_PROPERTYPUT, which a method call does not use. The caller keeps the value and clears
    // it afterwards.
    ASSERT_EQ(AutoWrap(DISPATCH_PROPERTYPUT, nullptr, thing, "Name", 1, value), S_OK);
    VariantClear(&value);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(AutoWrap(DISPATCH_PROPERTYGET, &result, thing, "Name", 0), S_OK);
    EXPECT_EQ(platform::com::AnsiFromBstr(result.bstrVal), "plan");
    // The string in the result belongs to the caller.
    VariantClear(&result);
}

TEST_F(AutoWrapTest, NullObjectReturnsEPointerAfterItsBox) {
    EXPECT_EQ(AutoWrap(DISPATCH_METHOD, nullptr, nullptr, "Shout", 0), E_POINTER);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u); // and the process is still here
    EXPECT_EQ(log[0].text, "xw.dll msg : NULL IDispatch passed to AutoWrap()");
    EXPECT_EQ(log[0].caption, "Error");
    // 0x10000 is MB_SETFOREGROUND. The unknown-name box further down has this flag without the
    // error icon.
    EXPECT_EQ(log[0].style, orvex::kMbIconError | 0x10000u);
}

TEST_F(AutoWrapTest, UnknownNameAndFailedInvokeBoxes) {
    EXPECT_EQ(AutoWrap(DISPATCH_METHOD, nullptr, thing, "Missing", 0), DISP_E_UNKNOWNNAME);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    // The lookup of the name fails, so Invoke is never reached; the number in the text is the
    // returned DISP_E_UNKNOWNNAME.
    EXPECT_EQ(log[0].text,
              "xw.dll msg : IDispatch::GetIDsOfNames(\"Missing\") failed w/err0x80020006");
    EXPECT_EQ(log[0].caption, "AutoWrap()");
    EXPECT_EQ(log[0].style, 0x10000u);

    orvex::ClearMessageBoxLog();
    // Add takes two values and gets one. Its name does resolve, so the text shows the id found, 2,
    // and the failure comes from Invoke.
    EXPECT_EQ(AutoWrap(DISPATCH_METHOD, nullptr, thing, "Add", 1, platform::com::MakeI4(1)),
              DISP_E_BADPARAMCOUNT);
    log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text,
              "xw.dll msg : IDispatch::Invoke(\"Add\"=00000002) failed w/err 0x8002000e");
}

TEST_F(AutoWrapTest, ExceptionShowsTheRunTimeErrorBox) {
    EXPECT_EQ(AutoWrap(DISPATCH_METHOD, nullptr, thing, "Fail", 0), DISP_E_EXCEPTION);
    auto log = Log();
    // An exception gives two boxes: the general Invoke failure first, then the object's own error
    // code and description.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text,
              "xw.dll msg : IDispatch::Invoke(\"Fail\"=00000003) failed w/err 0x80020009");
    EXPECT_EQ(log[1].text, "Run-time error 0x80040001:\n\n Le calcul a échoué");
    EXPECT_EQ(log[1].caption, "xw.dll msg : ActiveX Error");
}

TEST_F(AutoWrapTest, ObjectHasMethodAndCallObjectMethod) {
    // Method names match whatever their case, and a null object simply counts as not having the
    // method.
    EXPECT_EQ(DLL_ObjectHasMethod(thing, "SHOUT"), 1);
    EXPECT_EQ(DLL_ObjectHasMethod(thing, "Nope"), 0);
    EXPECT_EQ(DLL_ObjectHasMethod(nullptr, "Shout"), 0);
    int called = 1;
    EXPECT_EQ(DLL_CallObjectMethod(thing, "Nope", 4, &called), 0);
    EXPECT_EQ(called, 0);
    // Shout wants a string by reference: the call fails after its box, not called.
    EXPECT_EQ(DLL_CallObjectMethod(thing, "Shout", 4, &called), 0);
    EXPECT_EQ(called, 0);
}

TEST_F(Dll, EngineLoaderRegistersServersAsItLoadsThem) {
    // The list must start empty for the 2 below to be the work of this load alone; AutoWrapTest
    // would not do here, since its SetUp registers a server.
    EXPECT_TRUE(platform::com::RegisteredClasses().empty());
    HINSTANCE lib = LIBRARY_Load(ServerPath().c_str());
    ASSERT_NE(lib, 0u);
    EXPECT_EQ(DLL_IsActiveXServer(lib), 1);
    EXPECT_EQ(platform::com::RegisteredClasses().size(), 2u);
    IDispatch* wizard = DLL_CreateObject(ServerPath().c_str(), "Wizard");
    ASSERT_NE(wizard, nullptr);
    int called = 0;
    // 0x7FFFFFFF is the largest positive int, so the argument and the result pass through
    // unchanged up to that limit.
    EXPECT_EQ(DLL_CallObjectMethod(wizard, "objectwizard", 0x7FFFFFFFu, &called), 0x7FFFFFFF);
    EXPECT_EQ(called, 1);
    // The object is released before the library, because its Release runs code that lives in that
    // library.
    wizard->Release();
    FreeLibrary(lib);
    EXPECT_TRUE(Log().empty());
}
