#include "wrapper/classes.h"

#include "platform/com/server.h"
#include "wrapper/frame.h"
#include "wrapper/orvantis.h"
#include "wrapper/type_library.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace orvantis {

namespace {

class AutomationObject;

// The dual interface as an early-binding client sees it: its table holds IUnknown's three
// and IDispatch's four operations, then one slot per method of the class's rows.
struct DualFace {
    const void* const* table;
    AutomationObject* owner;
};

class AutomationObject final : public platform::com::DispatchObject {
  public:
    AutomationObject(const ClassDef& def, std::shared_ptr<const platform::com::DispatchTable> table,
                     const std::vector<Param>* params, const void* const* vtable)
        : DispatchObject(std::move(table)), def_(def), params_(params), face_{vtable, this} {}

    // A call through the table: the slot's arguments become by-reference VARIANTs (the
    // session id of a by-value parameter a value) and the call goes the late-bound way.
    HRESULT CallSlot(size_t slot, const uintptr_t* raw) {
        const MethodRow& row = def_.rows[slot];
        const std::vector<Param>& params = params_[slot];
        const size_t n = params.size();
        void* out = reinterpret_cast<void*>(raw[n]);
        if (!out) return E_POINTER;
        std::vector<VARIANT> args(n);
        for (size_t i = 0; i < n; ++i) {
            VARIANT& v = args[n - 1 - i]; // last argument first
            VariantInit(&v);
            if (params[i].byValue) {
                v.vt = VT_I4;
                v.lVal = LONG(int32_t(raw[i]));
                continue;
            }
            if (!raw[i]) return E_POINTER;
            v.vt = VARTYPE(VT_BYREF | ParamVarType(params[i].type));
            v.byref = reinterpret_cast<void*>(raw[i]);
        }
        DISPPARAMS dp{args.data(), nullptr, UINT(n), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO ex{};
        UINT argError = 0;
        HRESULT hr = Invoke(def_.firstId + DISPID(slot), IID_NULL, 0, DISPATCH_METHOD, &dp, &result,
                            &ex, &argError);
        if (hr == DISP_E_EXCEPTION) {
            SysFreeString(ex.bstrSource);
            SysFreeString(ex.bstrDescription);
            SysFreeString(ex.bstrHelpFile);
            return ex.scode ? HRESULT(ex.scode) : E_FAIL;
        }
        if (FAILED(hr)) return hr;
        switch (ResultVarType(row.result)) {
        case VT_BOOL:
            *static_cast<VARIANT_BOOL*>(out) =
                result.vt == VT_BOOL ? result.boolVal : VARIANT_FALSE;
            break;
        case VT_I4:
            *static_cast<LONG*>(out) = result.vt == VT_I4 ? result.lVal : 0;
            break;
        default: // the new string is the caller's
            *static_cast<BSTR*>(out) =
                result.vt == VT_BSTR ? result.bstrVal : platform::com::BstrFromAnsi("");
            return S_OK;
        }
        VariantClear(&result);
        return S_OK;
    }

  protected:
    IDispatch* Face() override { return reinterpret_cast<IDispatch*>(&face_); }

  private:
    const ClassDef& def_;
    const std::vector<Param>* params_;
    DualFace face_;
};

// IUnknown's and IDispatch's slots of a dual interface, forwarded to the object.
HRESULT FaceQueryInterface(DualFace* f, REFIID riid, void** object) {
    return f->owner->QueryInterface(riid, object);
}
ULONG FaceAddRef(DualFace* f) {
    return f->owner->AddRef();
}
ULONG FaceRelease(DualFace* f) {
    return f->owner->Release();
}
HRESULT FaceGetTypeInfoCount(DualFace* f, UINT* count) {
    return f->owner->GetTypeInfoCount(count);
}
HRESULT FaceGetTypeInfo(DualFace* f, UINT index, LCID locale, void** info) {
    return f->owner->GetTypeInfo(index, locale, info);
}
HRESULT FaceGetIDsOfNames(DualFace* f, REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                          DISPID* ids) {
    return f->owner->GetIDsOfNames(riid, names, count, locale, ids);
}
HRESULT FaceInvoke(DualFace* f, DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    return f->owner->Invoke(id, riid, locale, flags, params, result, exception, argError);
}

// One slot per method: it takes exactly the method's parameters (each an address, or the
// by-value session id) and the address of the result.
template <size_t> using Raw = uintptr_t;
template <const MethodRow* Rows, size_t Slot, typename Seq> struct SlotThunk;
template <const MethodRow* Rows, size_t Slot, size_t... I>
struct SlotThunk<Rows, Slot, std::index_sequence<I...>> {
    static HRESULT Call(DualFace* f, Raw<I>... raw) {
        const uintptr_t args[] = {raw..., 0};
        return f->owner->CallSlot(Slot, args);
    }
};

using Slot = void (*)();
template <typename F> const void* SlotAddress(F f) {
    return reinterpret_cast<const void*>(reinterpret_cast<Slot>(f));
}

// The table as the compiler lays out a class's own: the offset to the whole object and the
// class's type information just before the slots, so that checks of the dynamic type made
// through the public header's declarations find the interface they call.
template <const MethodRow* Rows, typename Interface, size_t... S>
std::array<const void*, 2 + 7 + sizeof...(S)> MakeVtable(std::index_sequence<S...>) {
    return {
        nullptr,
        &typeid(Interface),
        SlotAddress(&FaceQueryInterface),
        SlotAddress(&FaceAddRef),
        SlotAddress(&FaceRelease),
        SlotAddress(&FaceGetTypeInfoCount),
        SlotAddress(&FaceGetTypeInfo),
        SlotAddress(&FaceGetIDsOfNames),
        SlotAddress(&FaceInvoke),
        SlotAddress(&SlotThunk<Rows, S,
                               std::make_index_sequence<ParamCount(Rows[S].params) + 1>>::Call)...};
}

template <const MethodRow* Rows, size_t N, typename Interface> const void* const* Vtable() {
    static const auto table = MakeVtable<Rows, Interface>(std::make_index_sequence<N>{});
    return table.data() + 2;
}

const void* const* VtableOf(const ClassDef& def) {
    if (def.rows.data() == kAppliRows)
        return Vtable<kAppliRows, std::size(kAppliRows), Orvantis::_Appli>();
    if (def.rows.data() == kCatalogRows)
        return Vtable<kCatalogRows, std::size(kCatalogRows), Orvantis::_Catalog>();
    if (def.rows.data() == kDicoRows)
        return Vtable<kDicoRows, std::size(kDicoRows), Orvantis::_Dico>();
    return Vtable<kSceneRows, std::size(kSceneRows), Orvantis::_Scene>();
}

// Nothing thrown crosses a method: memory running out fails the call.
HRESULT Guarded(const MethodRow& row, const std::vector<Param>& params,
                platform::com::DispatchCall& call) {
    try {
        return Forward(row, params, call);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// What the objects of a class share: its member table, its rows' parameters and its table
// of slots, made once.
struct ClassShared {
    std::shared_ptr<const platform::com::DispatchTable> table;
    std::vector<std::vector<Param>> params;
    const void* const* vtable;
};

const ClassShared& Shared(const ClassDef& def) {
    static std::vector<std::unique_ptr<ClassShared>> all(Classes().size());
    static std::once_flag once[4];
    const size_t index = size_t(&def - Classes().data());
    std::call_once(once[index], [&] {
        auto shared = std::make_unique<ClassShared>();
        std::vector<platform::com::DispatchMember> members;
        shared->params.reserve(def.rows.size()); // the members keep addresses into it
        for (size_t k = 0; k < def.rows.size(); ++k) {
            shared->params.push_back(ParseParams(def.rows[k].params));
            const MethodRow* row = &def.rows[k];
            const std::vector<Param>* params = &shared->params.back();
            const int n = int(params->size());
            members.push_back({row->name, DISPATCH_METHOD, n, n,
                               [row, params](platform::com::DispatchCall& c) {
                                   return Guarded(*row, *params, c);
                               },
                               DISPID(def.firstId + DISPID(k))});
        }
        std::vector<IID> interfaces{def.iid};
        interfaces.insert(interfaces.end(), def.aliases.begin(), def.aliases.end());
        shared->table = std::make_shared<platform::com::DispatchTable>(
            std::move(members), std::move(interfaces), InterfaceTypeInfo(def.iid));
        shared->vtable = VtableOf(def);
        all[index] = std::move(shared);
    });
    return *all[index];
}

} // namespace

const std::vector<ClassDef>& Classes() {
    static const std::vector<ClassDef> classes = {
        {"Catalog",
         "Orvantis.Catalog",
         {0xDD22F6F7, 0x2477, 0x4D4F, {0xA1, 0xA1, 0x37, 0x9B, 0xC0, 0xAF, 0x81, 0x3A}},
         {0xB04A3BBB, 0x64A3, 0x4916, {0xA3, 0x54, 0xE0, 0x30, 0x66, 0x97, 0x0F, 0x56}},
         {},
         {},
         kCatalogRows,
         DISPID(0x60030027)},
        {"Scene",
         "Orvantis.Scene",
         {0xB4E26ECC, 0xF640, 0x43D3, {0xA0, 0xE6, 0x0B, 0x0D, 0xE9, 0x8A, 0x92, 0x23}},
         {0xB1133AD6, 0xE349, 0x42C3, {0xBE, 0xA9, 0x49, 0x7E, 0x77, 0xFA, 0xA9, 0xCB}},
         {{0xDA56BD4F, 0xF37F, 0x4DCB, {0x94, 0x93, 0xF3, 0x51, 0x20, 0x51, 0x44, 0x02}},
          {0x7D1A10F5, 0xC48E, 0x480D, {0xBB, 0xF4, 0xEB, 0x11, 0x34, 0x8D, 0xCC, 0xD8}}},
         {"Scene___v0", "Scene___v1"},
         kSceneRows,
         DISPID(0x6003069E)},
        {"Appli",
         "Orvantis.Appli",
         {0x57A033F8, 0x8DBD, 0x4BF6, {0x91, 0xC9, 0xB7, 0x24, 0x87, 0x4B, 0x8E, 0xF5}},
         {0xB02C102F, 0x4D07, 0x4BB1, {0xB8, 0x19, 0x4D, 0xB9, 0x2F, 0x77, 0x3D, 0x39}},
         {},
         {},
         kAppliRows,
         DISPID(0x600301A8)},
        {"Dico",
         "Orvantis.Dico",
         {0x754AEAD9, 0xE4DA, 0x47D6, {0xAE, 0xF9, 0xB0, 0xA0, 0xC6, 0x4A, 0xF4, 0xD4}},
         {0xB32FCE6E, 0x4110, 0x4AD1, {0xB3, 0x98, 0xB0, 0xAE, 0xA7, 0x72, 0x8C, 0x2A}},
         {},
         {},
         kDicoRows,
         DISPID(0x6003004E)},
    };
    return classes;
}

const ClassDef* FindClass(const char* name) {
    for (const ClassDef& c : Classes())
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

IUnknown* MakeObject(const ClassDef& def) {
    const ClassShared& shared = Shared(def);
    return static_cast<IDispatch*>(new (std::nothrow) AutomationObject(
        def, shared.table, shared.params.data(), shared.vtable));
}

} // namespace orvantis

namespace {

// The server's classes, each named by its ProgID and class GUID as Classes() gives them.
template <size_t I> IUnknown* MakeClassObject() {
    return orvantis::MakeObject(orvantis::Classes()[I]);
}
template <size_t I> platform::com::ServerClass Served() {
    const orvantis::ClassDef& def = orvantis::Classes()[I];
    return {def.progId, def.clsid, &MakeClassObject<I>};
}

// Registered in this order: Appli, Scene, Catalog, Dico.
const platform::com::ServerClass kServerClasses[] = {Served<2>(), Served<1>(), Served<0>(),
                                                     Served<3>()};

const platform::com::TypeLibDescription& OrvantisTypeLibrary() {
    return orvantis::TypeLibrary();
}

} // namespace

ORVEX_COM_SERVER_WITH_TYPELIB(kServerClasses, OrvantisTypeLibrary)
