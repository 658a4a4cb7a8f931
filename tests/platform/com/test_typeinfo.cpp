// Member tables with their own DISPIDs and interface ids, type information over a description,
// the registry's type libraries and the live-object count of each server library.
#include "platform/com/classes.h"
#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"
#include "platform/kernel/modules.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

// The two ids differ only in their last byte, so a comparison that stopped early would confuse the
// interface with its alias.
const IID kFace = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID kAlias = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
// These ids have to match the ones the test server describes: the library is looked up in the
// registry by the first, and its coclass by the second.
const GUID kTestLib = {
    0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x0F, 0x01}};
const GUID kThing = {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x01, 0x01}};

// Builds a handler that returns a fixed number, so the result of a call tells which member was
// reached. The value is captured by copy and stays valid after this function returns.
DispatchHandler Answer(LONG value) {
    return [value](DispatchCall& c) {
        c.ReturnI4(value);
        return S_OK;
    };
}

// Looks up a single name. The local copy supplies the writable buffer that LPOLESTR requires, and
// any failure is folded into DISPID_UNKNOWN.
DISPID IdOf(IDispatch* object, const char16_t* name) {
    std::u16string n = name;
    LPOLESTR names[1] = {n.data()};
    DISPID id = 0;
    return object->GetIDsOfNames(IID_NULL, names, 1, 0, &id) == S_OK ? id : DISPID_UNKNOWN;
}

// Invokes a member without arguments. -12345 marks a call that produced no VT_I4 result; a caller
// interested in the reason passes hr to receive the code.
LONG CallById(IDispatch* object, DISPID id, HRESULT* hr = nullptr) {
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    HRESULT r = object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
    if (hr) *hr = r;
    return result.vt == VT_I4 ? result.lVal : -12345;
}

// Describes four types whose positions the tests rely on: 0 the dispatch interface, 1 the coclass,
// 2 the alias, 3 the enumeration. The coclass and the alias end in 0, the position of _Small, and
// the tests expect both to lead there, so _Small has to stay first.
TypeLibDescription SmallLibrary() {
    TypeLibDescription d{
        "Small", {0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, 3, 1, 0x409, SYS_WIN32, {}};
    TypeDescription face{"_Small", TKIND_DISPATCH, kFace, TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, {}, {},
                         -1};
    // The flag after each parameter type selects passing by reference. Open's two parameters are
    // expected as pointers marked in and out, Count's as a plain VT_I4 marked in.
    face.funcs = {
        {"Open", 0x60030010, {{"SessionId", VT_I4, true}, {"FileName", VT_BSTR, true}}, VT_BOOL},
        {"Count", 0x60030011, {{"SessionId", VT_I4, false}}, VT_I4}};
    d.types.push_back(face);
    d.types.push_back(
        {"Small", TKIND_COCLASS, {0xABCDEF02, 1, 2, {0}}, TYPEFLAG_FCANCREATE, {}, {}, 0});
    d.types.push_back({"Small___v0", TKIND_ALIAS, kAlias, TYPEFLAG_FHIDDEN, {}, {}, 0});
    d.types.push_back({"Mode",
                       TKIND_ENUM,
                       {0xABCDEF03, 1, 2, {0}},
                       0,
                       {},
                       {{"MODE_ALL", -2}, {"MODE_ONE", 7}},
                       -1});
    return d;
}

TEST(DispatchTable, OwnDispatchIdsAreFoundByNameInAnyCaseAndInvokedDirectly) {
    // Members with and without an id of their own are mixed on purpose: Plain sits at position 1
    // and so gets DISPID 2, while its neighbours are reachable only by their explicit ids.
    auto table = std::make_shared<DispatchTable>(std::vector<DispatchMember>{
        {"StartSession", DISPATCH_METHOD, 0, 0, Answer(1), 0x600301A8},
        {"Plain", DISPATCH_METHOD, 0, 0, Answer(2)}, // keeps its position plus one
        {"GetLanguage", DISPATCH_METHOD, 0, 0, Answer(3), 0x600301AC},
    });
    auto* object = new DispatchObject(table);
    EXPECT_EQ(IdOf(object, u"startsession"), 0x600301A8);
    EXPECT_EQ(IdOf(object, u"STARTSESSION"), 0x600301A8);
    EXPECT_EQ(IdOf(object, u"Plain"), 2);
    EXPECT_EQ(IdOf(object, u"getLanguage"), 0x600301AC);
    // A name must match over its full length: one letter fewer or one more finds nothing.
    EXPECT_EQ(IdOf(object, u"StartSessio"), DISPID_UNKNOWN);
    EXPECT_EQ(IdOf(object, u"StartSessionX"), DISPID_UNKNOWN);
    // Called by DISPID without asking for the name first.
    EXPECT_EQ(CallById(object, 0x600301AC), 3);
    EXPECT_EQ(CallById(object, 0x600301A8), 1);
    EXPECT_EQ(CallById(object, 2), 2);
    HRESULT hr = S_OK;
    CallById(object, 1, &hr); // position 1 belongs to a member with an id of its own
    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
    // This id lies between the two explicit ones, so the lookup has to match exactly and not by
    // range.
    CallById(object, 0x600301A9, &hr);
    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
    // Objects share the table.
    auto* second = new DispatchObject(table);
    EXPECT_EQ(CallById(second, 0x600301A8), 1);
    second->Release();
    object->Release();
}

TEST(DispatchTable, QueryInterfaceAnswersTheListedInterfacesWithOneIdentity) {
    auto table = std::make_shared<DispatchTable>(
        std::vector<DispatchMember>{{"A", DISPATCH_METHOD, 0, 0, Answer(1)}},
        std::vector<IID>{kFace, kAlias});
    auto* object = new DispatchObject(table);
    // Each successful query adds a reference that the loop gives back. All four ids must yield the
    // same pointer, as COM requires at least for IUnknown.
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &kFace, &kAlias}) {
        void* p = nullptr;
        ASSERT_EQ(object->QueryInterface(*iid, &p), S_OK);
        EXPECT_EQ(p, static_cast<IDispatch*>(object));
        static_cast<IUnknown*>(p)->Release();
    }
    // Starting from a non-null value shows that the failing query itself clears the output
    // pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // The 7 has to be overwritten: a table built without type information reports a count of 0.
    UINT count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // A result of 0 confirms that the references taken in the loop were all returned.
    EXPECT_EQ(object->Release(), 0u);
}

TEST(TypeInformation, LibraryAttributesAndTheOrderOfItsTypes) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(TypeLibFromDescription(SmallLibrary(), &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->wMajorVerNum, 3);
    EXPECT_EQ(attr->wMinorVerNum, 1);
    EXPECT_EQ(attr->lcid, 0x409u);
    lib->ReleaseTLibAttr(attr);
    // The expected kinds and names follow the order of the description, since callers address
    // types by index.
    const TYPEKIND kinds[] = {TKIND_DISPATCH, TKIND_COCLASS, TKIND_ALIAS, TKIND_ENUM};
    const char* names[] = {"_Small", "Small", "Small___v0", "Mode"};
    for (UINT i = 0; i < 4; ++i) {
        TYPEKIND k;
        ASSERT_EQ(lib->GetTypeInfoType(i, &k), S_OK);
        EXPECT_EQ(k, kinds[i]);
        BSTR name = nullptr;
        ASSERT_EQ(lib->GetDocumentation(int(i), &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(AnsiFromBstr(name), names[i]);
        SysFreeString(name);
    }
    BSTR name = nullptr;
    // Index -1 asks for the documentation of the library itself, not of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(AnsiFromBstr(name), "Small");
    SysFreeString(name);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(lib->GetTypeInfo(4, &info), TYPE_E_ELEMENTNOTFOUND);
    // Follows the alias to its target: the attributes hold a reference handle, which the same type
    // information resolves to the interface with id kFace.
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kAlias, &info), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_ALIAS);
    EXPECT_EQ(ta->tdescAlias.vt, VT_USERDEFINED);
    ITypeInfo* aliased = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(ta->tdescAlias.hreftype, &aliased), S_OK);
    ASSERT_EQ(aliased->GetTypeAttr(&ta), S_OK);
    EXPECT_TRUE(ta->guid == kFace);
    aliased->Release();
    info->Release();
    BOOL found = FALSE;
    // The name belongs to an enumeration member, not to a type, and is written in another case;
    // the search must cover both.
    std::u16string n = u"mode_one";
    EXPECT_EQ(lib->IsName(n.data(), 0, &found), S_OK);
    EXPECT_TRUE(found);
    // The library lives while a type information of it does.
    ASSERT_EQ(lib->GetTypeInfo(3, &info), S_OK);
    // The remaining reference is the one held by info, whose attributes are read next to show that
    // the description is still there.
    EXPECT_EQ(lib->Release(), 1u);
    ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->cVars, 2);
    info->Release();
}

TEST(TypeInformation, FunctionsWithTheirParametersSlotsAndResults) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(TypeLibFromDescription(SmallLibrary(), &lib), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &info), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->cFuncs, 2);
    EXPECT_EQ(ta->wTypeFlags & TYPEFLAG_FDUAL, TYPEFLAG_FDUAL);
    // The table has 9 slots: 3 from IUnknown, 4 more from IDispatch and the 2 described functions.
    // Open therefore sits at slot 7, which is byte 56 with 8-byte pointers.
    EXPECT_EQ(ta->cbSizeVft, 9 * sizeof(void*));
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &f), S_OK);
    EXPECT_EQ(f->memid, 0x60030010);
    EXPECT_EQ(f->cParams, 2);
    EXPECT_EQ(f->oVft, SHORT(7 * sizeof(void*)));
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_BOOL);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_PTR);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.lptdesc->vt, VT_I4);
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_BSTR);
    EXPECT_EQ(f->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
    info->ReleaseFuncDesc(f);
    ASSERT_EQ(info->GetFuncDesc(1, &f), S_OK);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_I4); // by value
    EXPECT_EQ(f->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
    EXPECT_EQ(info->GetFuncDesc(2, &f), TYPE_E_ELEMENTNOTFOUND);
    BSTR names[4] = {};
    UINT count = 0;
    // The function's own name comes first and its parameters follow, so Open yields 3 names
    // although there is room for 4. Only the returned ones are freed.
    ASSERT_EQ(info->GetNames(0x60030010, names, 4, &count), S_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(AnsiFromBstr(names[0]), "Open");
    EXPECT_EQ(AnsiFromBstr(names[2]), "FileName");
    for (UINT k = 0; k < count; ++k)
        SysFreeString(names[k]);
    std::u16string a = u"OPEN", b = u"filename";
    LPOLESTR ask[2] = {a.data(), b.data()};
    MEMBERID ids[2] = {};
    // The first name selects the function and gives its member id; the names after it are
    // parameters and give zero-based positions, so FileName is 1.
    ASSERT_EQ(info->GetIDsOfNames(ask, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 0x60030010);
    EXPECT_EQ(ids[1], 1);
    info->Release();

    // Coclass, enumeration.
    ASSERT_EQ(lib->GetTypeInfo(1, &info), S_OK);
    HREFTYPE ref = 99;
    // The coclass reaches its default interface in two steps: implemented type 0 gives a handle,
    // and GetRefTypeInfo turns that handle into type information.
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &ref), S_OK);
    int flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ITypeInfo* def = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(ref, &def), S_OK);
    BSTR defName = nullptr;
    // MEMBERID_NIL asks for the name of the type itself instead of one of its members.
    ASSERT_EQ(def->GetDocumentation(MEMBERID_NIL, &defName, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(AnsiFromBstr(defName), "_Small");
    SysFreeString(defName);
    def->Release();
    info->Release();
    ASSERT_EQ(lib->GetTypeInfo(3, &info), S_OK);
    VARDESC* v = nullptr;
    // Enumeration members are constants whose value sits in the descriptor; the member id found
    // there is then used to fetch the name.
    ASSERT_EQ(info->GetVarDesc(0, &v), S_OK);
    EXPECT_EQ(v->varkind, VAR_CONST);
    EXPECT_EQ(v->lpvarValue->lVal, -2);
    ASSERT_EQ(info->GetNames(v->memid, names, 1, &count), S_OK);
    EXPECT_EQ(AnsiFromBstr(names[0]), "MODE_ALL");
    SysFreeString(names[0]);
    EXPECT_EQ(info->GetVarDesc(2, &v), TYPE_E_ELEMENTNOTFOUND);
    info->Release();
    lib->Release();
}

TEST(TypeInformation, AnObjectOffersItsInterfacesTypeInformation) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(TypeLibFromDescription(SmallLibrary(), &lib), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &info), S_OK);
    // The library can be released this early because info keeps it alive.
    lib->Release();
    // The member carries the same id as Count in the description, so a call made through the type
    // information finds the handler in this table.
    auto table = std::make_shared<DispatchTable>(
        std::vector<DispatchMember>{{"Count", DISPATCH_METHOD, 1, 1, Answer(5), 0x60030011}},
        std::vector<IID>{kFace}, info);
    info->Release(); // the table holds its own reference
    auto* object = new DispatchObject(table);
    UINT count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    void* got = nullptr;
    // One type information is on offer, so index 0 is the only valid one.
    EXPECT_EQ(object->GetTypeInfo(1, 0, &got), DISP_E_BADINDEX);
    ASSERT_EQ(object->GetTypeInfo(0, 0, &got), S_OK);
    auto* typeInfo = static_cast<ITypeInfo*>(got);
    // Invoking through the type information reaches the object.
    VARIANT arg = MakeI4(0), result;
    VariantInit(&result);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    // The instance is passed as an IDispatch pointer because the call is forwarded to it; the 5
    // comes from the table's handler.
    EXPECT_EQ(typeInfo->Invoke(static_cast<IDispatch*>(object), 0x60030011, DISPATCH_METHOD,
                               &params, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 5);
    typeInfo->Release();
    object->Release();
    // With the object gone this drops the last share of the table, and with it the table's
    // reference to the type information.
    table.reset();
}

// Unloads servers that are no longer in use before the base fixture tears down, so the order of
// the two calls matters.
class RegisteredTypeLibraries : public com_test::SettingsTest {
  protected:
    void TearDown() override {
        CoFreeUnusedLibraries();
        SettingsTest::TearDown();
    }
};

TEST_F(RegisteredTypeLibraries, RegistrationWritesTheEntryAndLoadRegTypeLibReadsIt) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 2, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    // An entry reads id=major.minor;locale;path with the locale in hexadecimal. The slash closing
    // the expected text shows that an absolute path was stored.
    EXPECT_NE(com_test::ReadFile(RegistryFile())
                  .find("[TypeLib]\n" + GuidToString(kTestLib) + "=1.2;409;/"),
              std::string::npos);
    // The major version must match exactly, while the registered minor version must be at least
    // the one requested: 1.2 serves 1.0 but neither 1.3 nor 2.0. A different locale does not
    // prevent loading.
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 2, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 3, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(LoadRegTypeLib(kTestLib, 1, 0, 0x40C, &lib), S_OK);
    // The server library was let go again: the type library is a copy.
    EXPECT_EQ(LoadedServers(), 0u);
    EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kThing, &coclass), S_OK);
    // A coclass's type information makes its objects.
    void* object = nullptr;
    // The server has been let go by now, so creating the object has to load it again through its
    // class registration.
    ASSERT_EQ(coclass->CreateInstance(nullptr, IID_IDispatch, &object), S_OK);
    EXPECT_EQ(IdOf(static_cast<IDispatch*>(object), u"add"), 2);
    static_cast<IDispatch*>(object)->Release();
    coclass->Release();
    lib->Release();
    ASSERT_EQ(UnregisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    // The section heading must vanish along with its only entry, since the whole file is searched.
    EXPECT_EQ(com_test::ReadFile(RegistryFile()).find("TypeLib"), std::string::npos);
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 2, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(RegisteredTypeLibraries, AnEntryWhoseLibraryIsGoneOrOffersNoDescription) {
    // Registration does not require the file to exist; the missing library shows up only when
    // loading is attempted.
    ASSERT_EQ(RegisterTypeLibEntry(kTestLib, 1, 0, 0x409, dir + "/gone.so"), S_OK);
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 0, 0, &lib), TYPE_E_CANTLOADLIBRARY);
    // Registering the same id again replaces the path. This library exists but offers no
    // description, and the caller sees the same error as for a missing file.
    ASSERT_EQ(RegisterTypeLibEntry(kTestLib, 1, 0, 0x409, ORVEX_TESTLIB), S_OK);
    EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 0, 0, &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(lib, nullptr);
    EXPECT_EQ(RegisterTypeLibEntry(kTestLib, 1, 0, 0x409, "relative.so"), E_INVALIDARG);
    EXPECT_EQ(UnregisterTypeLibEntry(kTestLib), S_OK);
    // Removing an entry that is already gone counts as success.
    EXPECT_EQ(UnregisterTypeLibEntry(kTestLib), S_OK);
}

TEST_F(RegisteredTypeLibraries, DamagedEntriesAreNoTypeLibraries) {
    const std::string key = GuidToString(kTestLib);
    // The canonical path is absolute, so each damaged entry that uses it fails for its own defect
    // and not because of the path.
    const std::string lib = std::filesystem::canonical(ORVEX_TESTSERVER).string();
    // The defects run from missing fields through a path that is not absolute to unreadable
    // numbers and ids. 99999 is numeric but does not fit a 16-bit version number.
    const std::string cases[] = {
        key + "=",
        key + "=1.2",
        key + "=1.2;409",
        key + "=1.2;409;",
        key + "=1.2;409;testserver.so", // a bare name: never searched for
        key + "=one.two;409;" + lib,
        key + "=99999.2;409;" + lib,
        key + "=1.2;zz;" + lib,
        "{6A1F3C20-51B2-4C0E-9A11}=1.2;409;" + lib,
        "=1.2;409;" + lib,
    };
    for (const std::string& entry : cases) {
        // The whole file is rewritten for each case, and the lookups that follow must see the new
        // content instead of an earlier reading.
        com_test::WriteFile(RegistryFile(), "[ProgID]\n[CLSID]\n[TypeLib]\n" + entry + "\n");
        EXPECT_TRUE(RegisteredTypeLibs().empty()) << entry;
        ITypeLib* tl = nullptr;
        EXPECT_EQ(LoadRegTypeLib(kTestLib, 1, 0, 0, &tl), TYPE_E_LIBNOTREGISTERED) << entry;
        EXPECT_EQ(tl, nullptr);
    }
    // The well-formed entry beside them.
    com_test::WriteFile(RegistryFile(),
                        "[TypeLib]\n" + cases[4] + "\n" + key + "=1.2;409;" + lib + "\n");
    ASSERT_EQ(RegisteredTypeLibs().size(), 1u);
    ITypeLib* tl = nullptr;
    ASSERT_EQ(LoadRegTypeLib(kTestLib, 1, 0, 0, &tl), S_OK);
    tl->Release();
}

TEST_F(RegisteredTypeLibraries, EachServerCountsItsOwnObjects) {
    ASSERT_EQ(RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Test.Thing", &clsid), S_OK);
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &p), S_OK);
    // The test takes its own handle on the server, so the function pointer stays valid while the
    // object count falls to zero; FreeLibrary gives the handle back at the end.
    HMODULE m = platform::LoadLibraryHost(std::filesystem::canonical(ORVEX_TESTSERVER).string());
    ASSERT_NE(m, 0u);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(m, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    // An object of the process (not made by the server) does not hold the server.
    auto* mine = new DispatchObject(std::vector<DispatchMember>{});
    static_cast<IDispatch*>(p)->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // A server lock holds it.
    void* f = nullptr;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &f), S_OK);
    auto* factory = static_cast<IClassFactory*>(f);
    // The factory is released while the lock is in place, so S_FALSE afterwards can come only from
    // the lock.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    // The lock belongs to the server and not to one factory pointer, so it can be undone through a
    // factory obtained anew.
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &f), S_OK);
    factory = static_cast<IClassFactory*>(f);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
    mine->Release();
    FreeLibrary(m);
    ASSERT_EQ(UnregisterServerLibrary(ORVEX_TESTSERVER), S_OK);
}

} // namespace
