// Type information: ITypeLib and ITypeInfo over a description that a server keeps as data
// (library name, LIBID, version, locale; interfaces with their functions, coclasses, aliases
// and enumerations), and the registry's type libraries (LoadRegTypeLib).
//
// A server library offers its type library as "resource" number n through the export
//   extern "C" const platform::com::TypeLibDescription* DllGetTypeLibDescription(int n);
// and its DllRegisterServer writes the [TypeLib] entry that LoadRegTypeLib reads. A type
// library made from a description copies it, so it outlives the server library.
#pragma once

#include "platform/com/com_types.h"

#include <string>
#include <vector>

using MEMBERID = DISPID;
using HREFTYPE = DWORD;

constexpr MEMBERID MEMBERID_NIL = -1;

// Type kinds of the records below.
constexpr VARTYPE VT_VOID = 24;
constexpr VARTYPE VT_HRESULT = 25;
constexpr VARTYPE VT_PTR = 26;
constexpr VARTYPE VT_USERDEFINED = 29;

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = HRESULT(0x8002802Bu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = HRESULT(0x8002801Du);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = HRESULT(0x80029C4Au);
constexpr HRESULT TYPE_E_BADMODULEKIND = HRESULT(0x800288BDu);

enum TYPEKIND : int32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};
enum SYSKIND : int32_t { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };
enum FUNCKIND : int32_t {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL = 1,
    FUNC_NONVIRTUAL = 2,
    FUNC_STATIC = 3,
    FUNC_DISPATCH = 4
};
enum INVOKEKIND : int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum CALLCONV : int32_t { CC_CDECL = 1, CC_STDCALL = 4 };
enum VARKIND : int32_t { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };

// Type flags.
constexpr WORD TYPEFLAG_FAPPOBJECT = 0x1;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;
// Parameter flags.
constexpr USHORT PARAMFLAG_NONE = 0;
constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;
constexpr USHORT PARAMFLAG_FRETVAL = 0x8;
constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;

struct TYPEDESC {
    union {
        TYPEDESC* lptdesc; // VT_PTR: what it points to
        HREFTYPE hreftype; // VT_USERDEFINED: the type referred to
    };
    VARTYPE vt;
};
struct PARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft; // byte offset of the function's slot in the dual interface's virtual table
    SHORT cScodes;
    ELEMDESC elemdescFunc; // the result
    WORD wFuncFlags;
};
struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    VARIANT* lpvarValue; // VAR_CONST
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias; // TKIND_ALIAS
};
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

struct ITypeLib;

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
    virtual HRESULT GetTypeComp(void** comp) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** desc) = 0;
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, int* flags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dll, BSTR* name,
                                WORD* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
    virtual HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** address) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT GetMops(MEMBERID id, BSTR* mops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
    virtual void ReleaseVarDesc(VARDESC* desc) = 0;

  protected:
    ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
    virtual HRESULT GetTypeComp(void** comp) = 0;
    // index -1 documents the library itself.
    virtual HRESULT GetDocumentation(int index, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) = 0;
    virtual HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids,
                             USHORT* found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;

  protected:
    ~ITypeLib() = default;
};

constexpr IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The registered type library of that LIBID: major version equal, minor at least the one
// asked; the locale is not a filter (one locale per library). TYPE_E_LIBNOTREGISTERED when no
// entry fits, TYPE_E_CANTLOADLIBRARY when its library does not load or offers no description.
HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);

namespace platform::com {

struct ParamDescription {
    std::string name;
    VARTYPE type; // VT_I4, VT_BSTR, VT_BOOL, VT_R8, VT_VARIANT ...
    bool byRef;
};

struct FuncDescription {
    std::string name;
    DISPID id;
    std::vector<ParamDescription> params;
    VARTYPE result; // VT_VOID for none
};

struct EnumMemberDescription {
    std::string name;
    LONG value;
};

struct TypeDescription {
    std::string name;
    TYPEKIND kind; // TKIND_DISPATCH (with TYPEFLAG_FDUAL for a dual interface), TKIND_COCLASS,
                   // TKIND_ALIAS or TKIND_ENUM
    GUID guid;
    WORD flags;
    std::vector<FuncDescription> funcs;         // interfaces
    std::vector<EnumMemberDescription> members; // enumerations
    int reference = -1; // coclass: its default interface; alias: the aliased type (indexes)
};

struct TypeLibDescription {
    std::string name;
    GUID libid;
    WORD major;
    WORD minor;
    LCID lcid;
    SYSKIND syskind;
    std::vector<TypeDescription> types;
};

using DllGetTypeLibDescriptionFn = const TypeLibDescription* (*)(int resource);

// A type library over a copy of the description, with one reference.
HRESULT TypeLibFromDescription(const TypeLibDescription& description, ITypeLib** lib);

// [TypeLib] entries of the class registry file: LIBID -> version, locale and the absolute host
// path of the library that holds the description.
HRESULT RegisterTypeLibEntry(const GUID& libid, WORD major, WORD minor, LCID lcid,
                             const std::string& libraryHostPath);
HRESULT UnregisterTypeLibEntry(const GUID& libid);
struct TypeLibEntry {
    GUID libid;
    WORD major;
    WORD minor;
    LCID lcid;
    std::string library;
};
// The well-formed [TypeLib] entries.
std::vector<TypeLibEntry> RegisteredTypeLibs();
// What a server's DllRegisterServer calls: the entry for the library holding that address.
HRESULT RegisterServerTypeLib(const TypeLibDescription& description, const void* addressInLibrary);

} // namespace platform::com
