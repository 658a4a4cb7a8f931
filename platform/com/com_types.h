// The automation types that the engine, the wrapper, the desktop program and the plug-ins
// share: GUIDs, HRESULT codes, BSTR, VARIANT, DISPPARAMS, EXCEPINFO and the IUnknown,
// IDispatch and IClassFactory interfaces. Our own declarations, written from the documented
// behaviour; objects live in one process, so the records hold native pointers.
#pragma once

#include "platform/kernel/codepage.h"
#include "platform/kernel/types.h"

#include <cstring>

// ---- HRESULT ----------------------------------------------------------------------------

using SCODE = int32_t;

// Bit 31 is the failure bit, so the cast from the unsigned literal gives a negative number:
// 0x80004001 becomes -2147467263. SUCCEEDED and FAILED look at nothing but that sign.
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT REGDB_E_WRITEREGDB = HRESULT(0x80040151u);
constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);
constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = HRESULT(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = HRESULT(0x800401F9u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008u);
// Sends the caller to EXCEPINFO for the real error; this code carries no detail itself.
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000Fu);

// Zero is not the only success: S_FALSE (1) passes too, so an answer such as DllCanUnloadNow's has
// to be compared with S_OK.
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// ---- GUID -------------------------------------------------------------------------------

#pragma pack(push, 1)
struct GUID {
    // Packed to one byte, the fields lie end to end: 4 + 2 + 2 + 8 = 16. The integers keep the
    // machine's byte order, so on a little-endian host IID_IDispatch starts with the bytes 00 04
    // 02 00.
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#pragma pack(pop)
// The comparison below reads 16 raw bytes; padding or a wider field would make equal ids compare
// as different.
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, 16) == 0;
}
inline bool IsEqualGUID(const GUID& a, const GUID& b) {
    return a == b;
}

// The well-known interface ids (their documented values).
constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---- Strings, locales, ids ----------------------------------------------------------------

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A length-prefixed UTF-16 text: the 32-bit byte length sits just before the characters,
// which end with a NUL (oleauto.h has the calls that make and free them).
using BSTR = OLECHAR*;
using DISPID = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;

// All bits set, not 1. Test a VARIANT_BOOL against zero, as DispatchCall::GetBool does, so that a
// 1 from a careless caller still counts as true.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Has two uses in DispatchTable: a look-up that finds nothing returns it, and a member added with
// it gets an id assigned.
constexpr DISPID DISPID_UNKNOWN = -1;
// The object's default member. Assigned ids start at 1, so they do not land on it by accident.
constexpr DISPID DISPID_VALUE = 0;
// Marks the new value among the named arguments of a property put; DispatchObject::Invoke accepts
// no other named argument.
constexpr DISPID DISPID_PROPERTYPUT = -3;

// ---- VARIANT ----------------------------------------------------------------------------

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    // A flag added to a base type: VT_BYREF | VT_I4 is 0x4003, and the data is then a LONG* in
    // plVal that points to the caller's variable.
    VT_BYREF = 0x4000,
    // Keeps the low 12 bits, so 0x4003 & 0x0FFF gives back 3 (VT_I4).
    VT_TYPEMASK = 0x0FFF,
};

struct IUnknown;
struct IDispatch;

// vt decides which union member may be read. Assigning the struct copies only the bits: a string
// is not duplicated and an interface gets no AddRef, so after a plain assignment just one of the
// two copies may be cleared.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        uint8_t bVal;
        SHORT iVal;
        LONG lVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        uint8_t* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        // Shares its storage with the typed pointers above, so one null test on it covers each
        // by-reference type.
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// ---- Dispatch records -------------------------------------------------------------------

constexpr WORD DISPATCH_METHOD = 0x1;
// These are bits and can be combined: a caller that wants a result, and cannot tell a method from
// a property, sends 0x1 | 0x2 = 0x3.
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// Arguments of a call, last argument first (rgvarg[0] is the rightmost one).
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    // Runs parallel to the front of rgvarg: entry k names the argument in rgvarg[k].
    DISPID* rgdispidNamedArgs;
    // Includes the named arguments. Setting an indexed property with one index has cArgs 2 and
    // cNamedArgs 1, which leaves one positional argument.
    UINT cArgs;
    UINT cNamedArgs;
};

// The receiver of a failed call owns the three strings and has to free them.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// ---- Interfaces -------------------------------------------------------------------------

struct IUnknown {
    // A successful answer carries a reference that the caller must give back through Release.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default; // released through Release, never deleted from outside
};

// The order of the virtual methods fixes their vtable slots, so reordering or inserting one breaks
// every library that was not rebuilt with it.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                  DISPID* ids) = 0;
    // argError receives an index into rgvarg, which counts from the rightmost argument.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;

  protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    // outer asks for aggregation; the ClassFactory in dispatch.cpp refuses anything but null.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// ---- Class contexts and the exports of an in-process server ----------------------------

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
// The four contexts above together: 0x1 + 0x2 + 0x4 + 0x10 = 0x17.
constexpr DWORD CLSCTX_ALL = 0x17;

using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID riid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
