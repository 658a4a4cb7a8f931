// The server's registration and unloading, the classes' DISPIDs, interfaces and dual tables,
// and the type library.
#include "tests/wrapper/wrapper_test_util.h"
#include "wrapper/orvantis.h"

#include "platform/kernel/modules.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace wrappertest;
using platform::com::AnsiFromBstr;
using platform::com::GuidToString;

namespace {

// The type library's identifier, which must be the one the server registers. It is looked up
// together with version 14.2 and locale 0x409, US English.
const GUID kLibId = {0x1B53475D, 0xC669, 0x497C, {0xA4, 0xED, 0x1A, 0x46, 0xCC, 0x46, 0x37, 0xB1}};

// Adds nothing to WrapperTest and only groups the tests of the server as COM clients see it. They
// reach the same methods by name, by DISPID and through the dual tables, and hold the registered
// type library and the public header against each other, since a client compiled against one must
// find the same slots and ids in the other.
class Registration : public WrapperTest {};

TEST_F(Registration, TheFourProgIdsNameTheirClassesUntilUnregistered) {
    const struct {
        const char16_t* progId;
        const char* clsid;
    } cases[] = {
        {u"Orvantis.Appli", "{57A033F8-8DBD-4BF6-91C9-B724874B8EF5}"},
        {u"Orvantis.Catalog", "{DD22F6F7-2477-4D4F-A1A1-379BC0AF813A}"},
        {u"Orvantis.Scene", "{B4E26ECC-F640-43D3-A0E6-0B0DE98A9223}"},
        {u"Orvantis.Dico", "{754AEAD9-E4DA-47D6-AEF9-B0A0C64AF4D4}"},
    };
    for (const auto& c : cases) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
        EXPECT_EQ(GuidToString(clsid), c.clsid);
    }
    // One call takes away the four ProgIDs and the type library together, so the lookups that
    // worked above must now fail, and so must loading the library by its identifier.
    ASSERT_EQ(platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS), S_OK);
    for (const auto& c : cases) {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), CO_E_CLASSSTRING);
    }
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kLibId, 14, 2, 0x409, &lib), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(Registration, UnloadingIsAllowedWhenNoneOfItsOwnObjectsLives) {
    ASSERT_EQ(platform::com::RegisterServerLibrary(ORVEX_TESTSERVER), S_OK);
    IDispatch* thing = Make(u"Test.Thing");
    ASSERT_NE(thing, nullptr);
    // The server is loaded by its path here because the test needs a module handle to find
    // DllCanUnloadNow, which the object calls do not give. FreeLibrary below pairs with this load.
    HMODULE server = platform::LoadLibraryHost(std::filesystem::canonical(ORVEX_ORVANTIS).string());
    ASSERT_NE(server, 0u);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(server, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK); // another server's object does not hold this one
    IDispatch* appli = Make(u"Orvantis.Appli");
    ASSERT_NE(appli, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    // The entry Make added last is taken off the list before the explicit Release, so the list
    // does not keep a pointer to an object that is already gone.
    objects_.pop_back();
    appli->Release();
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(server);
    platform::com::UnregisterServerLibrary(ORVEX_TESTSERVER);
}

TEST_F(Registration, DispatchIdsByNameInAnyCaseAndTheCountsOfTheTypeInformation) {
    // The mixed spellings are intended: "getlanguage" and "EMAILSEND" must find the same ids as
    // the declared names. The ids of a class are consecutive, so a method added in the middle
    // would move the ones after it and break clients that stored them.
    const struct {
        const char16_t* progId;
        const char16_t* method;
        DISPID id;
    } cases[] = {
        {u"Orvantis.Appli", u"StartSession", DISPID(0x600301A8)},
        {u"Orvantis.Appli", u"getlanguage", DISPID(0x600301AC)},
        {u"Orvantis.Appli", u"EMAILSEND", DISPID(0x600301CB)},
        {u"Orvantis.Catalog", u"FileNew", DISPID(0x60030027)},
        {u"Orvantis.Catalog", u"TableGetLineRankFromCode", DISPID(0x60030038)},
        {u"Orvantis.Catalog", u"dicoGetStringFromKey", DISPID(0x6003004D)},
        {u"Orvantis.Dico", u"FileNew", DISPID(0x6003004E)},
        {u"Orvantis.Dico", u"GetStringFromKey", DISPID(0x60030053)},
        {u"Orvantis.Scene", u"FileNew", DISPID(0x6003069E)},
        {u"Orvantis.Scene", u"FileExportImage", DISPID(0x600306A6)},
        {u"Orvantis.Scene", u"ViewSetMode", DISPID(0x600306B7)},
        {u"Orvantis.Scene", u"ViewGetMode", DISPID(0x600306BD)},
        {u"Orvantis.Scene", u"EditUndo", DISPID(0x600306C7)},
        {u"Orvantis.Scene", u"ObjectGetInfo", DISPID(0x600306F7)},
        {u"Orvantis.Scene", u"SceneGetKeywordInfo", DISPID(0x60030720)},
        {u"Orvantis.Scene", u"ObjectSubstituteAndFileExportView", DISPID(0x60030733)},
    };
    for (const auto& c : cases) {
        IDispatch* o = Make(c.progId);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(IdOf(o, c.method), c.id) << AnsiFromBstr(c.method);
    }
    // A name one letter short must not match by its beginning.
    EXPECT_EQ(IdOf(Make(u"Orvantis.Appli"), u"StartSessio"), DISPID_UNKNOWN);
    const struct {
        const char16_t* progId;
        WORD functions;
    } counts[] = {{u"Orvantis.Appli", 36},
                  {u"Orvantis.Catalog", 39},
                  {u"Orvantis.Dico", 6},
                  {u"Orvantis.Scene", 150}};
    for (const auto& c : counts) {
        IDispatch* o = Make(c.progId);
        UINT n = 0;
        ASSERT_EQ(o->GetTypeInfoCount(&n), S_OK);
        ASSERT_EQ(n, 1u);
        void* p = nullptr;
        ASSERT_EQ(o->GetTypeInfo(0, 0x409, &p), S_OK);
        auto* info = static_cast<ITypeInfo*>(p);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->cFuncs, c.functions);
        // The slots follow the DISPIDs: the last function sits in the last slot.
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(attr->cFuncs - 1u, &f), S_OK);
        // Seven slots come first, three of IUnknown and four of IDispatch. With 36 functions and
        // 8-byte pointers, Appli's last function is in slot 42 at offset 336, and the whole table
        // takes 43 slots, or 344 bytes.
        EXPECT_EQ(f->oVft, SHORT((7 + c.functions - 1) * sizeof(void*)));
        EXPECT_EQ(attr->cbSizeVft, (7 + c.functions) * sizeof(void*));
        info->Release();
    }
}

TEST_F(Registration, CalledByDispatchIdWithoutAskingForTheName) {
    IDispatch* appli = Make(u"Orvantis.Appli");
    Answer started = InvokeId(appli, DISPID(0x600301A8), {S("SPACE.INI")});
    ASSERT_EQ(started.hr, S_OK);
    ASSERT_NE(started.Long(), 0);
    // This session was not started through the fixture's StartSession, so the test adds its id to
    // the list itself.
    sessions_.push_back(started.Long());
    Answer language = InvokeId(appli, DISPID(0x600301AC), {L(started.Long())});
    ASSERT_EQ(language.hr, S_OK);
    EXPECT_EQ(language.Text(), "ENG");
    // This id is one past Appli's last method, EmailSend at 0x600301CB, so it tests the upper end
    // of the range. The next line uses an id that exists but gives no arguments, which must be a
    // different error.
    EXPECT_EQ(InvokeId(appli, DISPID(0x600301CC), {}).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(InvokeId(appli, DISPID(0x600301A8), {}).hr, DISP_E_BADPARAMCOUNT);
}

TEST_F(Registration, EachClassAnswersItsInterfaceAndAliasesOnly) {
    const struct {
        const char16_t* progId;
        std::vector<GUID> answered;
    } cases[] = {
        {u"Orvantis.Appli", {Orvantis::IID__Appli}},
        {u"Orvantis.Catalog", {Orvantis::IID__Catalog}},
        {u"Orvantis.Dico", {Orvantis::IID__Dico}},
        {u"Orvantis.Scene",
         {Orvantis::IID__Scene, Orvantis::IID_Scene___v0, Orvantis::IID_Scene___v1}},
    };
    const GUID all[] = {Orvantis::IID__Appli, Orvantis::IID__Catalog,   Orvantis::IID__Dico,
                        Orvantis::IID__Scene, Orvantis::IID_Scene___v0, Orvantis::IID_Scene___v1};
    for (const auto& c : cases) {
        IDispatch* o = Make(c.progId);
        // The object's IUnknown pointer is the reference for identity: each interface the object
        // answers is compared with it below.
        void* unknown = nullptr;
        ASSERT_EQ(o->QueryInterface(IID_IUnknown, &unknown), S_OK);
        for (const GUID& iid : all) {
            const bool expected =
                std::find(c.answered.begin(), c.answered.end(), iid) != c.answered.end();
            // A pointer that is neither null nor valid shows that a refusal really writes null to
            // the result, as COM requires, and does not just leave it alone.
            void* p = reinterpret_cast<void*>(1);
            EXPECT_EQ(o->QueryInterface(iid, &p), expected ? S_OK : E_NOINTERFACE)
                << GuidToString(iid);
            if (expected) {
                EXPECT_EQ(p, unknown); // one identity
                // A successful QueryInterface adds a reference, which must be given back for each
                // interface answered.
                static_cast<IUnknown*>(p)->Release();
            } else {
                EXPECT_EQ(p, nullptr);
            }
        }
        static_cast<IUnknown*>(unknown)->Release();
    }
}

TEST_F(Registration, TheDualTablesCallTheMethodsAsLateBoundCallsDo) {
    IDispatch* appli = Make(u"Orvantis.Appli");
    void* p = nullptr;
    ASSERT_EQ(appli->QueryInterface(Orvantis::IID__Appli, &p), S_OK);
    // The void pointer already points to the requested interface's table, so a static_cast is
    // enough. The calls below go through slots laid out by the public header, and a wrong order
    // there would call another method.
    auto* early = static_cast<Orvantis::_Appli*>(p);
    BSTR ini = SysAllocString(u"SPACE.INI");
    LONG session = 0;
    // Through the table, arguments go by address, the result comes back through the last pointer,
    // and the return value carries only the HRESULT.
    ASSERT_EQ(early->StartSession(&ini, &session), S_OK);
    ASSERT_NE(session, 0);
    sessions_.push_back(session);
    EXPECT_EQ(AnsiFromBstr(ini), "SPACE.INI");
    Answer late = Call(appli, u"StartSession", {S("SPACE.INI")});
    ASSERT_NE(late.Long(), 0);
    sessions_.push_back(late.Long());
    BSTR language = nullptr;
    ASSERT_EQ(early->GetLanguage(&session, &language), S_OK);
    EXPECT_EQ(AnsiFromBstr(language), "ENG");
    SysFreeString(language);
    // The early-bound interface also answers IDispatch calls.
    EXPECT_EQ(IdOf(early, u"EndSession"), DISPID(0x600301AA));
    VARIANT_BOOL done = 0;
    BSTR missing = SysAllocString(u"x");
    // Neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so any write to the result
    // would show.
    VARIANT_BOOL skipped = 7;
    // A missing export answers its error as the HRESULT and leaves the result alone.
    EXPECT_EQ(early->CatalogConvertToCCA(&missing, &skipped), HRESULT(0x8007007Fu));
    EXPECT_EQ(skipped, 7);
    LONG lateId = late.Long();
    EXPECT_EQ(early->EndSession(&lateId, &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    // The session just ended is the late-bound one, which was added last. The early-bound session
    // stays in the list and is used for the rest of the test.
    sessions_.pop_back();
    // A null address for the result is answered with an error, not written through.
    EXPECT_EQ(early->GetLanguage(&session, nullptr), E_POINTER);
    SysFreeString(missing);
    SysFreeString(ini);
    early->Release();

    // Strings go in and come back through a table too.
    IDispatch* dico = Make(u"Orvantis.Dico");
    ASSERT_EQ(dico->QueryInterface(Orvantis::IID__Dico, &p), S_OK);
    auto* dicoEarly = static_cast<Orvantis::_Dico*>(p);
    BSTR eng = SysAllocString(u"ENG"), fra = SysAllocString(u"FRA"), key = SysAllocString(u"clé"),
         ident = SysAllocString(u"ID1");
    BSTR text = SysAllocString(u"Ωmega");
    VARIANT_BOOL ok = 0;
    // The session started through Appli is used here with a Dico object: the id belongs to the
    // engine, not to the object that started it.
    ASSERT_EQ(dicoEarly->FileNew(&session, &fra, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(dicoEarly->InsertLine(&session, &ident, &key, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(dicoEarly->SetStringFromKey(&session, &key, &eng, &text, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The variable's text is replaced by the engine's copy, as in a late-bound call by reference,
    // so the list freed at the end holds the new string.
    EXPECT_EQ(std::u16string(text), u"?mega");
    BSTR got = nullptr;
    ASSERT_EQ(dicoEarly->GetStringFromKey(&session, &key, &eng, &got), S_OK);
    EXPECT_EQ(std::u16string(got), u"?mega");
    EXPECT_EQ(std::u16string(key), u"clé");
    for (BSTR b : {eng, fra, key, ident, text, got})
        SysFreeString(b);
    dicoEarly->Release();
}

// Every Scene method by its DISPID on a session id that names no session: it answers the type
// its description gives, or the binding error of an export the engine lacks, or, while it has
// no body in this library, an error that names it.
TEST_F(Registration, EverySceneMethodAnswersItsTypeOrSaysWhyNot) {
    IDispatch* scene = Make(u"Orvantis.Scene");
    void* p = nullptr;
    ASSERT_EQ(scene->GetTypeInfo(0, 0x409, &p), S_OK);
    auto* info = static_cast<ITypeInfo*>(p);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // The calls are built from the type information alone, so a method added to the library is
    // tested without any change here.
    for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* fd = nullptr;
        info->GetFuncDesc(f, &fd);
        BSTR names[32] = {};
        UINT count = 0;
        // GetNames puts the method's own name first and the parameters after it. The strings
        // belong to the caller, who frees them once the name has been copied.
        info->GetNames(fd->memid, names, 32, &count);
        const std::string method = AnsiFromBstr(names[0]);
        std::vector<VARIANT> args;
        for (SHORT k = 0; k < fd->cParams; ++k) {
            const TYPEDESC& t = fd->lprgelemdescParam[k].tdesc;
            // A parameter by reference is described as a pointer to its real type, so one level is
            // taken off. One Scene method takes its session id by value, so the type may also
            // stand there directly.
            const VARTYPE vt = t.vt == VT_PTR ? t.lptdesc->vt : t.vt;
            // Each method's first parameter is taken as the session id. The other arguments are
            // empty or zero values of the described type, so that conversion does not refuse the
            // call.
            if (k == 0)
                args.push_back(L(0x7ABCDEF1));
            else if (vt == VT_BSTR)
                args.push_back(S(""));
            else if (vt == VT_BOOL)
                args.push_back(B(false));
            else if (vt == VT_R8)
                args.push_back(platform::com::MakeR8(0.0));
            else
                args.push_back(L(0));
        }
        for (UINT k = 0; k < count; ++k)
            SysFreeString(names[k]);
        Answer a = InvokeId(scene, fd->memid, std::move(args));
        // A method without a body must name itself in its error. This is told apart from a missing
        // export by the code in the exception, since the HRESULT of the call is the same for both.
        if (a.hr == DISP_E_EXCEPTION && a.exception.scode == E_NOTIMPL) {
            EXPECT_NE(a.Description().find(method), std::string::npos) << method;
            continue;
        }
        if (a.hr == DISP_E_EXCEPTION && a.exception.scode == SCODE(0x8007007F)) {
            EXPECT_NE(a.Description().find("Entry point"), std::string::npos) << method;
            continue;
        }
        // The object's sizes are read as texts and turned into numbers, as the automation's
        // own conversion does: an object that is not there has none, which it says.
        if (method == "ObjectSubstituteAndFileExportView") {
            EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
            EXPECT_NE(a.Description().find("Type mismatch"), std::string::npos) << a.Description();
            continue;
        }
        ASSERT_EQ(a.hr, S_OK) << method << " " << a.Description();
        // Checks only the type of the answer against the described return type; the value for a
        // session that does not exist is left open.
        EXPECT_EQ(a.value.vt, fd->elemdescFunc.tdesc.vt) << method;
    }
    info->Release();
}

TEST_F(Registration, TheRegisteredTypeLibrary) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(kLibId, 14, 2, 0x409, &lib), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->wMajorVerNum, 14);
    EXPECT_EQ(attr->wMinorVerNum, 2);
    EXPECT_EQ(attr->lcid, 0x409u);
    BSTR name = nullptr;
    // Index -1 asks for the library's own name instead of that of one of its types.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(AnsiFromBstr(name), "Orvantis");
    SysFreeString(name);
    const char* order[] = {"_Catalog",
                           "Catalog",
                           "_Scene",
                           "Scene",
                           "Scene___v0",
                           "Scene___v1",
                           "_Appli",
                           "Appli",
                           "_Dico",
                           "Dico",
                           "CatalogTableId",
                           "CatalogUnitId",
                           "CatalogInfoId",
                           "CatalogClusterRankType",
                           "CatalogType",
                           "ObjectList",
                           "ObjectInfo",
                           "SceneInfo",
                           "HeadingInfo",
                           "HandingType",
                           "ViewMode",
                           "ObjectType",
                           "ComponentType",
                           "SceneExtraInfo",
                           "SceneExportType",
                           "ObjectExtraInfo",
                           "ShapePointProperty",
                           "AltitudeType",
                           "AppCallParamId",
                           "AppControlKey",
                           "AppKeyCode"};
    ASSERT_EQ(lib->GetTypeInfoCount(), 31u);
    for (UINT i = 0; i < 31; ++i) {
        ASSERT_EQ(lib->GetDocumentation(int(i), &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(AnsiFromBstr(name), order[i]);
        SysFreeString(name);
        TYPEKIND kind;
        lib->GetTypeInfoType(i, &kind);
        // The first ten types alternate between an interface and its class, except for the two
        // aliases: 6 is _Appli, a dispatch interface, and 7 is Appli, a coclass. From 10 on there
        // are only enumerations.
        EXPECT_EQ(kind, i >= 10            ? TKIND_ENUM
                        : i == 4 || i == 5 ? TKIND_ALIAS
                        : i % 2 == 0       ? TKIND_DISPATCH
                                           : TKIND_COCLASS)
            << order[i];
    }
    // Enumerations: their sizes and a few members.
    auto member = [&](UINT type, const char* wanted, LONG* value) {
        ITypeInfo* info = nullptr;
        lib->GetTypeInfo(type, &info);
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        const int count = ta->cVars;
        for (UINT k = 0; k < ta->cVars; ++k) {
            VARDESC* v = nullptr;
            info->GetVarDesc(k, &v);
            BSTR n = nullptr;
            UINT got = 0;
            info->GetNames(v->memid, &n, 1, &got);
            if (AnsiFromBstr(n) == wanted) *value = v->lpvarValue->lVal;
            SysFreeString(n);
        }
        info->Release();
        return count;
    };
    LONG value = 0;
    EXPECT_EQ(member(16, "OBJINFO_ON_OR_UNDER_TEXT", &value), 101);
    EXPECT_EQ(value, 178);
    EXPECT_EQ(member(30, "VK_F24", &value), 76);
    EXPECT_EQ(value, 135);
    member(15, "OBJLIST_ALLOBJECTS", &value);
    EXPECT_EQ(value, -2);
    member(12, "CATINFO_SELLINGPRICESWOPW", &value);
    EXPECT_EQ(value, 3003);
    // Every parameter by reference but one.
    int byValue = 0;
    // These are the positions of _Catalog, _Scene, _Appli and _Dico in the order checked above.
    for (UINT type : {0u, 2u, 6u, 8u}) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(lib->GetTypeInfo(type, &info), S_OK);
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        for (UINT f = 0; f < ta->cFuncs; ++f) {
            FUNCDESC* fd = nullptr;
            info->GetFuncDesc(f, &fd);
            for (SHORT p = 0; p < fd->cParams; ++p) {
                if (fd->lprgelemdescParam[p].tdesc.vt == VT_PTR) continue;
                ++byValue;
                // Two names are enough, the method and its first parameter, because the one
                // parameter expected here is at position 0.
                BSTR names[2] = {};
                UINT got = 0;
                info->GetNames(fd->memid, names, 2, &got);
                EXPECT_EQ(AnsiFromBstr(names[0]), "GenericSetCatalogFileName");
                EXPECT_EQ(AnsiFromBstr(names[1]), "SessionId");
                EXPECT_EQ(p, 0);
                SysFreeString(names[0]);
                SysFreeString(names[1]);
            }
        }
        info->Release();
    }
    EXPECT_EQ(byValue, 1);
    // The coclasses name their default interfaces.
    ITypeInfo* scene = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(Orvantis::CLSID_Scene, &scene), S_OK);
    HREFTYPE ref = 0;
    ASSERT_EQ(scene->GetRefTypeOfImplType(0, &ref), S_OK);
    // The reference is the position of _Scene in the library, so the coclass points to its
    // interface and not to one of the two aliases.
    EXPECT_EQ(ref, 2u);
    scene->Release();
    lib->Release();
}

} // namespace

namespace {

// The slot of a virtual function in the public header's declarations (the byte offset the
// compiler keeps in a pointer to a virtual member, plus one).
template <typename F> long SlotOf(F f) {
    // The layout read here is that of the Itanium C++ ABI, where a pointer to a member function is
    // two words, the function and an adjustment of the object's address. Another layout must stop
    // the build, not give wrong slots.
    static_assert(sizeof(F) == 2 * sizeof(void*));
    uintptr_t words[2];
    std::memcpy(words, &f, sizeof words);
    // The low bit marks a virtual function. Slot 7 with 8-byte pointers is stored as 57, and (57 -
    // 1) / 8 gives 7 again. A function that is not virtual answers -1.
    return (words[0] & 1) ? long((words[0] - 1) / sizeof(void*)) : -1;
}

TEST_F(Registration, ThePublicHeaderDeclaresTheSlotsOfTheTypeLibrary) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(kLibId, 14, 2, 0x409, &lib), S_OK);
    // Finds the name's id first, then the function with that id, and turns its byte offset into a
    // slot: 336 / 8 = 42 for EmailSend. An unknown interface gives -2 and an unknown name -3, so
    // neither can equal the -1 SlotOf gives for a function that is not virtual.
    auto slotInLibrary = [&](const GUID& iid, const char16_t* name) {
        ITypeInfo* info = nullptr;
        if (lib->GetTypeInfoOfGuid(iid, &info) != S_OK) return -2L;
        // GetIDsOfNames takes pointers to writable text, so the name is copied instead of casting
        // away its const.
        std::u16string n = name;
        LPOLESTR names[1] = {n.data()};
        MEMBERID id = 0;
        long slot = -3;
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        if (info->GetIDsOfNames(names, 1, &id) == S_OK)
            for (UINT f = 0; f < attr->cFuncs; ++f) {
                FUNCDESC* fd = nullptr;
                info->GetFuncDesc(f, &fd);
                if (fd->memid == id) slot = fd->oVft / long(sizeof(void*));
            }
        info->Release();
        return slot;
    };
    using namespace Orvantis;
    EXPECT_EQ(SlotOf(&_Appli::StartSession), 7);
    EXPECT_EQ(SlotOf(&_Appli::StartSession), slotInLibrary(IID__Appli, u"StartSession"));
    EXPECT_EQ(SlotOf(&_Appli::GetLanguage), slotInLibrary(IID__Appli, u"GetLanguage"));
    EXPECT_EQ(SlotOf(&_Appli::EmailSend), slotInLibrary(IID__Appli, u"EmailSend"));
    // The fixed numbers catch a header and a library that are wrong in the same way. With 36
    // methods after the seven inherited slots, the last is in slot 42; Catalog's 39th is in 45,
    // Dico's sixth in 12 and Scene's 150th in 156.
    EXPECT_EQ(SlotOf(&_Appli::EmailSend), 42);
    EXPECT_EQ(SlotOf(&_Catalog::FileNew), slotInLibrary(IID__Catalog, u"FileNew"));
    EXPECT_EQ(SlotOf(&_Catalog::TableGetLineRankFromCode),
              slotInLibrary(IID__Catalog, u"TableGetLineRankFromCode"));
    EXPECT_EQ(SlotOf(&_Catalog::DicoGetStringFromKey), 45);
    EXPECT_EQ(SlotOf(&_Dico::GetStringFromKey), 12);
    EXPECT_EQ(SlotOf(&_Scene::FileNew), 7);
    EXPECT_EQ(SlotOf(&_Scene::ViewGetObserverZ), slotInLibrary(IID__Scene, u"ViewGetObserverZ"));
    EXPECT_EQ(SlotOf(&_Scene::GenericSetCatalogFileName),
              slotInLibrary(IID__Scene, u"GenericSetCatalogFileName"));
    EXPECT_EQ(SlotOf(&_Scene::ObjectSubstituteAndFileExportView), 156);
    lib->Release();

    // A Scene method called through the table: the session id that names no session reaches
    // the engine, whose 0 comes back through the result's address.
    IDispatch* scene = Make(u"Orvantis.Scene");
    void* p = nullptr;
    ASSERT_EQ(scene->QueryInterface(IID__Scene, &p), S_OK);
    auto* early = static_cast<_Scene*>(p);
    // The mode starts at 5 so that the 0 checked below must have been written by the call.
    LONG session = 0x7ABCDEF1, mode = 5;
    EXPECT_EQ(early->ViewGetMode(&session, &mode), S_OK);
    EXPECT_EQ(mode, 0);
    early->Release();
}

} // namespace

namespace {

// Every method of Appli, Catalog and Dico called by its DISPID, as the type library describes
// it, on a session id that names no session: each answers the type its description gives, and
// only the methods whose export the engine lacks raise the missing-entry-point error.
TEST_F(Registration, EveryMethodAnswersItsDescribedTypeOrTheBindingError) {
    // The exports of the methods that may be missing from an engine.
    const std::map<std::string, const char*> exports = {
        {"Appli.InsertMenuItem", "APP_InsertMenuItem"},
        {"Appli.InsertTessarkMenuItem", "APP_TessarkInsertMenuItem"},
        {"Appli.CatalogConvertToCCA", "CATFILE_FileSaveCCA"},
        {"Appli.CatalogGetSectionsList", "AA1001"},
        {"Appli.CatalogGetBlocksList", "AA1001"},
        {"Appli.CatalogGetValidBlocksList", "AA1001"},
        {"Appli.CatalogGetArticlesList", "AA1001"},
        {"Appli.CatalogGetValidArticlesList", "AA1001"},
        {"Appli.CatalogGetModelsList", "AA1001"},
        {"Appli.CatalogGetFinishTypeCode", "CG0006"},
        {"Appli.CatalogExportArticleImage", "AA1002"},
        {"Catalog.FileSave", "CF0002"},
        {"Catalog.FileExportModelImage", "CF0004"},
        {"Catalog.FileExportFamilyFinishImage", "CF0005"},
        {"Catalog.FileExportModelFinishImage", "CF0006"},
        {"Catalog.IsLoaded", "CAT_IsLoaded"},
        {"Catalog.TableGetActiveLineRank", "CAT_TableGetActiveLine"},
        {"Catalog.TableSelectionGetFirstLineRank", "CAT_TableSelectionGetFirstLineRank"},
        {"Catalog.TableSelectionGetLinesNb", "CAT_TableSelectionGetLinesNb"},
        {"Catalog.GetActiveTable", "CAT_GetActiveTable"},
    };
    constexpr LONG kDead = 0x7ABCDEF1;
    int missing = 0;
    for (const char16_t* progId : {u"Orvantis.Appli", u"Orvantis.Catalog", u"Orvantis.Dico"}) {
        IDispatch* o = Make(progId);
        void* p = nullptr;
        ASSERT_EQ(o->GetTypeInfo(0, 0x409, &p), S_OK);
        auto* info = static_cast<ITypeInfo*>(p);
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        for (UINT f = 0; f < attr->cFuncs; ++f) {
            FUNCDESC* fd = nullptr;
            info->GetFuncDesc(f, &fd);
            BSTR names[32] = {};
            UINT count = 0;
            info->GetNames(fd->memid, names, 32, &count);
            const std::string method = AnsiFromBstr(names[0]);
            std::vector<VARIANT> args;
            for (SHORT k = 0; k < fd->cParams; ++k) {
                // The method's own name is at index 0, so parameter k has its name at k + 1.
                const std::string param = AnsiFromBstr(names[k + 1]);
                // The pointer is followed without a check, because the parameters of these three
                // interfaces are all by reference; the one by value belongs to Scene.
                const VARTYPE vt = fd->lprgelemdescParam[k].tdesc.lptdesc->vt;
                // Window handles get the dead number as well as session ids, so that the calls do
                // not act on a real window. Parameters are chosen by name here because both kinds
                // would otherwise just get 0.
                if (param == "SessionId" || param == "WindowHandle")
                    args.push_back(L(kDead));
                else if (vt == VT_BSTR)
                    args.push_back(S(param == "IniFileNameWithoutPath" ? "ABSENT.INI" : ""));
                else if (vt == VT_BOOL)
                    args.push_back(B(param == "Show"));
                else
                    args.push_back(L(0));
            }
            for (UINT k = 0; k < count; ++k)
                SysFreeString(names[k]);
            Answer a = InvokeId(o, fd->memid, std::move(args));
            // StartSession is the one method here whose success leaves something behind, so a
            // session it does start is added to the list.
            if (method == "StartSession" && a.value.vt == VT_I4 && a.value.lVal)
                sessions_.push_back(a.value.lVal);
            // Nine characters, "Orvantis.", are skipped, so the key becomes for instance
            // "Appli.InsertMenuItem".
            auto e = exports.find(AnsiFromBstr(progId + 9) + "." + method);
            // The engine is asked at run time whether it has the export. A method that is not in
            // the table counts as bound, so a binding error from it fails the test.
            const bool bound = e == exports.end() || Engine<void*>(e->second) != nullptr;
            if (!bound) {
                ++missing;
                EXPECT_EQ(a.hr, DISP_E_EXCEPTION) << method;
                EXPECT_EQ(a.exception.scode, SCODE(0x8007007F)) << method;
                continue;
            }
            // The object's sizes are read as texts and turned into numbers, as the automation's
        // own conversion does: an object that is not there has none, which it says.
        if (method == "ObjectSubstituteAndFileExportView") {
            EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
            EXPECT_NE(a.Description().find("Type mismatch"), std::string::npos) << a.Description();
            continue;
        }
        ASSERT_EQ(a.hr, S_OK) << method << " " << a.Description();
            EXPECT_EQ(a.value.vt, fd->elemdescFunc.tdesc.vt) << method;
        }
        info->Release();
    }
    // A lower bound, because an engine may lack more: without AA1001 alone, six further Appli
    // methods raise the error.
    EXPECT_GE(missing, 9); // the nine exports no engine offers
}

} // namespace
