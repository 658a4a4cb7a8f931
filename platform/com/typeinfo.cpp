/*
 * Serves type information queries from a plain description held as data. TypeLibFromDescription
 * checks the type indexes and makes a TypeLib, which copies the description and builds one
 * TypeInfo for each type in it. The TypeInfo constructor prepares the descriptors and name maps up
 * front, so later queries only look things up and hand out pointers into the object's own storage;
 * the matching release calls therefore have nothing to free. A type is referred to throughout by
 * its index in the library. Library and types live and die together under the one reference count
 * in TypeLib.
 */
#include "platform/com/typeinfo.h"

#include "platform/com/classes.h"
#include "platform/com/oleauto.h"

#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>

namespace platform::com {

namespace {

// Enumeration constants carry ids of their own, apart from functions' DISPIDs.
constexpr MEMBERID kFirstConstantId = 0x40000000;

// Stored names and asked names both pass through here before they are compared, so a lookup that
// skipped the folding could miss a name that is present.
std::u16string Folded(const OLECHAR* name) {
    std::u16string s;
    FoldName(name, s);
    return s;
}

std::u16string Folded(const std::string& ansi) {
    return Folded(U16(ansi).c_str());
}

// A null `out` means the caller does not want that string, and nothing is allocated for it.
// Otherwise the caller owns the new BSTR.
void SetBstr(BSTR* out, const std::string& text) {
    if (out) *out = BstrFromAnsi(text);
}

class TypeLib;

// Its descriptors point into its own containers and `type_` points into the library's description,
// so an instance has to stay where it was built and cannot outlive its TypeLib.
class TypeInfo final : public ITypeInfo {
  public:
    TypeInfo(TypeLib* lib, UINT index, const TypeDescription& type, LCID lcid);

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override;
    ULONG Release() override;

    // The attributes stay valid as long as the caller holds a reference to the type or its
    // library; they are shared by all callers, not copied.
    HRESULT GetTypeAttr(TYPEATTR** attr) override {
        if (!attr) return E_POINTER;
        *attr = &attr_;
        return S_OK;
    }
    HRESULT GetTypeComp(void** comp) override {
        if (comp) *comp = nullptr;
        return E_NOTIMPL; // binding by type compiler is not offered
    }
    // The index is the function's position in the description, not its DISPID; GetNames and
    // GetDocumentation take the DISPID found in `memid`.
    HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
        if (!desc) return E_POINTER;
        if (index >= funcs_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *desc = &funcs_[index];
        return S_OK;
    }
    HRESULT GetVarDesc(UINT index, VARDESC** desc) override {
        if (!desc) return E_POINTER;
        if (index >= vars_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *desc = &vars_[index];
        return S_OK;
    }
    // Gives the member's own name first, then parameter names in order, as far as maxNames allows.
    // For a function with two parameters and maxNames 2, the result is the function and its first
    // parameter, with count 2. A constant has just the one name.
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override {
        if (!names || !count) return E_POINTER;
        *count = 0;
        if (const FuncDescription* f = Func(id)) {
            if (maxNames > 0) names[(*count)++] = BstrFromAnsi(f->name);
            for (size_t k = 0; k < f->params.size() && *count < maxNames; ++k)
                names[(*count)++] = BstrFromAnsi(f->params[k].name);
            return S_OK;
        }
        // Testing the lower bound first keeps the subtraction from going negative. Id 0x40000002
        // gives position 2, the third constant, provided the type has that many.
        if (id >= kFirstConstantId && size_t(id - kFirstConstantId) < type_.members.size()) {
            if (maxNames > 0)
                names[(*count)++] = BstrFromAnsi(type_.members[size_t(id - kFirstConstantId)].name);
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // A coclass here implements exactly one interface, so index 0 is the single valid one. The
    // reference returned is a type index, which GetRefTypeInfo turns into the interface; a
    // negative one means that no interface was described.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
        if (!ref) return E_POINTER;
        if (type_.kind != TKIND_COCLASS || index != 0 || type_.reference < 0)
            return TYPE_E_ELEMENTNOTFOUND;
        *ref = HREFTYPE(type_.reference);
        return S_OK;
    }
    HRESULT GetImplTypeFlags(UINT index, int* flags) override {
        if (!flags) return E_POINTER;
        if (type_.kind != TKIND_COCLASS || index != 0) return TYPE_E_ELEMENTNOTFOUND;
        *flags = IMPLTYPEFLAG_FDEFAULT;
        return S_OK;
    }
    // The first name selects the member and the rest are looked up among its parameters. For a
    // function with parameters x and y, asking for its name and "y" yields its DISPID and 1.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (!names || !ids) return E_POINTER;
        if (count == 0) return S_OK;
        // Filled in before the first lookup so that an early failure still leaves defined values
        // in the whole array.
        for (UINT k = 0; k < count; ++k)
            ids[k] = DISPID_UNKNOWN;
        auto it = names_.find(Folded(names[0]));
        if (it == names_.end()) return DISP_E_UNKNOWNNAME;
        ids[0] = it->second;
        // The other names are the function's parameters: their positions.
        HRESULT hr = S_OK;
        // Null when the first name is the type itself or a constant; these have no parameters, so
        // further names stay unknown.
        const FuncDescription* f = Func(ids[0]);
        for (UINT k = 1; k < count; ++k) {
            std::u16string want = Folded(names[k]);
            for (size_t p = 0; f && p < f->params.size(); ++p)
                if (Folded(f->params[p].name) == want) ids[k] = MEMBERID(p);
            // The failure is remembered but the loop goes on, so the caller still gets the
            // positions of the names that do match.
            if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    // Type information holds no code to run: the call is passed on to the instance's own IDispatch
    // with the library's locale, and the outcome is whatever that object reports.
    HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        if (!instance) return E_INVALIDARG;
        if (type_.kind != TKIND_DISPATCH) return TYPE_E_BADMODULEKIND;
        // The instance is an interface pointer of the described type: a dispatch interface.
        auto* unknown = static_cast<IUnknown*>(instance);
        void* d = nullptr;
        // The reference gained here keeps the object alive during the call and is given back right
        // after it, whether or not the call succeeded.
        HRESULT hr = unknown->QueryInterface(IID_IDispatch, &d);
        if (FAILED(hr)) return hr;
        auto* dispatch = static_cast<IDispatch*>(d);
        hr = dispatch->Invoke(id, IID_NULL, attr_.lcid, flags, params, result, exception, argError);
        dispatch->Release();
        return hr;
    }
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        std::string text;
        // MEMBERID_NIL asks about the type itself, so it is settled before the id is tried as a
        // function and then as a constant.
        if (id == MEMBERID_NIL)
            text = type_.name;
        else if (const FuncDescription* f = Func(id))
            text = f->name;
        else if (id >= kFirstConstantId && size_t(id - kFirstConstantId) < type_.members.size())
            text = type_.members[size_t(id - kFirstConstantId)].name;
        else
            return TYPE_E_ELEMENTNOTFOUND;
        SetBstr(name, text);
        if (doc) *doc = nullptr;
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dll, BSTR* name, WORD* ordinal) override {
        if (dll) *dll = nullptr;
        if (name) *name = nullptr;
        if (ordinal) *ordinal = 0;
        return TYPE_E_BADMODULEKIND; // only module types have entry points
    }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void** address) override {
        if (address) *address = nullptr;
        return TYPE_E_BADMODULEKIND;
    }
    // The coclass's GUID serves as the CLSID. Only in-process servers are considered, and other
    // kinds of type are refused with a null object.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (type_.kind != TKIND_COCLASS) return TYPE_E_BADMODULEKIND;
        return CoCreateInstance(type_.guid, outer, CLSCTX_INPROC_SERVER, riid, object);
    }
    HRESULT GetMops(MEMBERID, BSTR* mops) override {
        if (mops) *mops = nullptr; // no marshalling opcodes: an empty answer
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
    void ReleaseTypeAttr(TYPEATTR*) override {}
    void ReleaseFuncDesc(FUNCDESC*) override {}
    void ReleaseVarDesc(VARDESC*) override {}

  private:
    // Finds the description by DISPID through `byId_`. The pointer refers to the library's copy of
    // the description; null means that no function has this id.
    const FuncDescription* Func(MEMBERID id) const {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : &type_.funcs[it->second];
    }
    // Builds a descriptor that lives as long as this object. A by-reference VT_I4 takes two
    // entries: a VT_PTR whose lptdesc points to a VT_I4. The second emplace_back leaves `base` in
    // place because a deque does not move its elements when it grows at the end; a vector could
    // leave that pointer dangling.
    TYPEDESC* Desc(VARTYPE vt, bool byRef) {
        TYPEDESC& base = typedescs_.emplace_back();
        base.vt = vt;
        base.lptdesc = nullptr;
        if (!byRef) return &base;
        TYPEDESC& ptr = typedescs_.emplace_back();
        ptr.vt = VT_PTR;
        ptr.lptdesc = &base;
        return &ptr;
    }

    // Not counted: the library owns this object, and a counted reference back to it would keep
    // both alive for good.
    TypeLib* lib_;
    UINT index_;
    // Refers to an element of the library's `desc_.types`, so that vector must not change after
    // construction.
    const TypeDescription& type_;
    TYPEATTR attr_{};
    std::vector<FUNCDESC> funcs_;
    std::vector<VARDESC> vars_;
    // Deques, here and in the next two fields, because finished descriptors hold pointers to their
    // elements or to the buffers those own.
    std::deque<TYPEDESC> typedescs_;
    std::deque<std::vector<ELEMDESC>> params_;
    std::deque<VARIANT> values_;
    // One map for the type's own name, its functions and its constants. When two fold to the same
    // key, the one entered last wins.
    std::unordered_map<std::u16string, MEMBERID> names_;
    // From DISPID to position in `type_.funcs`.
    std::unordered_map<MEMBERID, size_t> byId_;
};

class TypeLib final : public ITypeLib {
  public:
    // The type infos are built from `desc_`, not from `d`: they keep references to their
    // descriptions, and the caller may drop `d` once the library exists.
    explicit TypeLib(const TypeLibDescription& d) : desc_(d) {
        attr_.guid = desc_.libid;
        attr_.lcid = desc_.lcid;
        attr_.syskind = desc_.syskind;
        attr_.wMajorVerNum = desc_.major;
        attr_.wMinorVerNum = desc_.minor;
        attr_.wLibFlags = 0;
        for (size_t i = 0; i < desc_.types.size(); ++i)
            infos_.push_back(std::make_unique<TypeInfo>(this, UINT(i), desc_.types[i], desc_.lcid));
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib) {
            *object = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because `this` is gone after the delete, which also
        // destroys the type infos.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    UINT GetTypeInfoCount() override { return UINT(infos_.size()); }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *info = infos_[index].get();
        // A pointer to a type info counts as a reference to the library; the caller gives it back
        // through the type info's own Release.
        AddRef();
        return S_OK;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (!kind) return E_POINTER;
        if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = desc_.types[index].kind;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        // The first type with that GUID is taken, and GetTypeInfo adds the reference.
        for (size_t i = 0; i < desc_.types.size(); ++i)
            if (desc_.types[i].guid == guid) return GetTypeInfo(UINT(i), info);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR** attr) override {
        if (!attr) return E_POINTER;
        *attr = &attr_;
        return S_OK;
    }
    HRESULT GetTypeComp(void** comp) override {
        if (comp) *comp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentation(int index, BSTR* name, BSTR* doc, DWORD* helpContext,
                             BSTR* helpFile) override {
        if (index < -1 || index >= int(infos_.size())) return TYPE_E_ELEMENTNOTFOUND;
        SetBstr(name, index == -1 ? desc_.name : desc_.types[size_t(index)].name);
        if (doc) *doc = nullptr;
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }
    // Looks through type, function and constant names and stops at the first hit. Parameter names
    // are not searched.
    HRESULT IsName(LPOLESTR name, ULONG, BOOL* found) override {
        if (!name || !found) return E_POINTER;
        *found = FALSE;
        std::u16string want = Folded(name);
        for (const TypeDescription& t : desc_.types) {
            bool hit = Folded(t.name) == want;
            for (size_t k = 0; !hit && k < t.funcs.size(); ++k)
                hit = Folded(t.funcs[k].name) == want;
            for (size_t k = 0; !hit && k < t.members.size(); ++k)
                hit = Folded(t.members[k].name) == want;
            if (hit) {
                *found = TRUE;
                break;
            }
        }
        return S_OK;
    }
    // Reports at most one hit for each type, trying its own name, then its functions, then its
    // constants. The caller receives a reference with each entry of `infos` and has to release it.
    HRESULT FindName(LPOLESTR name, ULONG, ITypeInfo** infos, MEMBERID* ids,
                     USHORT* found) override {
        if (!name || !infos || !ids || !found) return E_POINTER;
        std::u16string want = Folded(name);
        // `found` goes both ways: on entry the room in the two arrays, on return the number of
        // entries filled. With room for 2 and three matching types, the first two are returned.
        USHORT max = *found, n = 0;
        for (size_t i = 0; i < desc_.types.size() && n < max; ++i) {
            const TypeDescription& t = desc_.types[i];
            MEMBERID id = DISPID_UNKNOWN;
            bool hit = false;
            if (Folded(t.name) == want) {
                hit = true;
                id = MEMBERID_NIL;
            }
            for (size_t k = 0; !hit && k < t.funcs.size(); ++k)
                if (Folded(t.funcs[k].name) == want) {
                    hit = true;
                    id = t.funcs[k].id;
                }
            for (size_t k = 0; !hit && k < t.members.size(); ++k)
                if (Folded(t.members[k].name) == want) {
                    hit = true;
                    // Must follow the same numbering as the VARDESCs made in the TypeInfo
                    // constructor, or the id would not lead back to this constant.
                    id = kFirstConstantId + MEMBERID(k);
                }
            if (!hit) continue;
            GetTypeInfo(UINT(i), &infos[n]);
            ids[n++] = id;
        }
        *found = n;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR*) override {}

    ITypeInfo* Info(UINT index) { return index < infos_.size() ? infos_[index].get() : nullptr; }

  private:
    // Starts at 1: the reference that TypeLibFromDescription hands to its caller.
    std::atomic<ULONG> refs_{1};
    TypeLibDescription desc_;
    TLIBATTR attr_{};
    std::vector<std::unique_ptr<TypeInfo>> infos_;
};

TypeInfo::TypeInfo(TypeLib* lib, UINT index, const TypeDescription& type, LCID lcid)
    : lib_(lib), index_(index), type_(type) {
    attr_.guid = type.guid;
    attr_.lcid = lcid;
    attr_.memidConstructor = MEMBERID_NIL;
    attr_.memidDestructor = MEMBERID_NIL;
    attr_.cbSizeInstance = sizeof(void*);
    attr_.typekind = type.kind;
    attr_.cFuncs = WORD(type.funcs.size());
    attr_.cVars = WORD(type.members.size());
    attr_.cImplTypes = type.kind == TKIND_COCLASS ? 1 : 0;
    // A dual interface's table: IUnknown's three and IDispatch's four slots, then its own.
    attr_.cbSizeVft =
        type.kind == TKIND_DISPATCH ? WORD((7 + type.funcs.size()) * sizeof(void*)) : 0;
    attr_.cbAlignment = sizeof(void*);
    attr_.wTypeFlags = type.flags;
    attr_.tdescAlias.vt = VT_EMPTY;
    // An alias names its target by type index, which a caller can resolve with GetRefTypeInfo.
    if (type.kind == TKIND_ALIAS) {
        attr_.tdescAlias.vt = VT_USERDEFINED;
        attr_.tdescAlias.hreftype = HREFTYPE(type.reference);
    }
    names_[Folded(type.name)] = MEMBERID_NIL;
    funcs_.reserve(type.funcs.size());
    for (size_t k = 0; k < type.funcs.size(); ++k) {
        const FuncDescription& f = type.funcs[k];
        FUNCDESC d{};
        d.memid = f.id;
        d.funckind = FUNC_DISPATCH;
        d.invkind = INVOKE_FUNC;
        d.callconv = CC_STDCALL;
        d.cParams = SHORT(f.params.size());
        // The third function (k = 2) sits in slot 9, at byte 72 with 8-byte pointers.
        d.oVft = SHORT((7 + k) * sizeof(void*));
        // Given its full size at once, so the address stored in lprgelemdescParam below does not
        // change.
        std::vector<ELEMDESC>& ps = params_.emplace_back(f.params.size());
        for (size_t p = 0; p < f.params.size(); ++p) {
            ps[p].tdesc = *Desc(f.params[p].type, f.params[p].byRef);
            ps[p].paramdesc.wParamFlags =
                f.params[p].byRef ? USHORT(PARAMFLAG_FIN | PARAMFLAG_FOUT) : PARAMFLAG_FIN;
        }
        d.lprgelemdescParam = ps.empty() ? nullptr : ps.data();
        d.elemdescFunc.tdesc = *Desc(f.result, false);
        funcs_.push_back(d);
        names_[Folded(f.name)] = f.id;
        byId_[f.id] = k;
    }
    vars_.reserve(type.members.size());
    for (size_t k = 0; k < type.members.size(); ++k) {
        // The constant's value needs a lasting address, since the VARDESC only points to it.
        VARIANT& v = values_.emplace_back();
        v = MakeI4(type.members[k].value);
        VARDESC d{};
        d.memid = kFirstConstantId + MEMBERID(k);
        d.lpvarValue = &v;
        d.elemdescVar.tdesc.vt = VT_I4;
        d.varkind = VAR_CONST;
        vars_.push_back(d);
        names_[Folded(type.members[k].name)] = d.memid;
    }
}

// A type information shares its library's life: one count for the library and its types.
ULONG TypeInfo::AddRef() {
    return lib_->AddRef();
}
ULONG TypeInfo::Release() {
    return lib_->Release();
}

// The reference is used as a type index, so one that lies outside the library comes back as
// TYPE_E_ELEMENTNOTFOUND.
HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
    if (!info) return E_POINTER;
    return lib_->GetTypeInfo(UINT(ref), info);
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
    if (lib) {
        *lib = lib_;
        lib_->AddRef();
    }
    if (index) *index = index_;
    return S_OK;
}

} // namespace

HRESULT TypeLibFromDescription(const TypeLibDescription& description, ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    // With three types, references 0 to 2 pass and 3 is refused. Negative values pass too, since
    // -1 stands for no reference.
    for (const TypeDescription& t : description.types)
        if (t.reference >= int(description.types.size())) return E_INVALIDARG;
    auto* made = new (std::nothrow) TypeLib(description);
    if (!made) return E_OUTOFMEMORY;
    *lib = made;
    return S_OK;
}

} // namespace platform::com
