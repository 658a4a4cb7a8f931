/*
 * Serves calls by name or id on objects whose members are listed in a table, and provides the
 * class factory that makes objects. GetIDsOfNames turns a name into an id; Invoke looks the id up,
 * checks flags and argument counts, and hands the member's handler a DispatchCall, through which
 * it reads arguments, writes by-reference ones and returns a value or an error. A table may be
 * shared by several objects or belong to one, and only in the second case can members be added
 * later. Objects and factories count themselves both in a process total and in the record of their
 * server. While a factory runs its maker, a thread-local pointer charges new objects to that
 * factory's server.
 */
#include "platform/com/dispatch.h"

#include "platform/com/typeinfo.h"

namespace platform::com {

namespace {

// Counts factories as well as objects, across all servers; atomic because they may be made and
// released on different threads.
std::atomic<long> g_objects{0};
// Takes the count for objects made outside a factory and for factories that were given no server.
ServerObjects g_process;
// The server whose class factory is making an object on this thread.
thread_local ServerObjects* t_creating = nullptr;

} // namespace

// ---- DispatchTable ------------------------------------------------------------------

DispatchTable::DispatchTable(std::vector<DispatchMember> members, std::vector<IID> interfaces,
                             ITypeInfo* typeInfo)
    : interfaces_(std::move(interfaces)), typeInfo_(typeInfo) {
    // The table keeps its own reference for as long as it lives; the destructor gives it back.
    if (typeInfo_) typeInfo_->AddRef();
    members_.reserve(members.size());
    for (auto& m : members)
        Add(std::move(m));
}

DispatchTable::~DispatchTable() {
    if (typeInfo_) typeInfo_->Release();
}

// Both maps store positions rather than pointers because push_back may move the vector. For the
// same reason a pointer obtained from Find does not survive a later Add.
void DispatchTable::Add(DispatchMember member) {
    size_t index = members_.size();
    // The assigned id is the one-based position: the third member gets 3.
    if (member.id == DISPID_UNKNOWN) member.id = DISPID(index + 1);
    std::u16string key;
    std::u16string wide = U16(member.name);
    // IdOf has to fold names in the same way, or its keys would not match these.
    FoldName(wide.c_str(), key);
    names_.emplace(key, index); // the first of two equal names keeps it
    // Unlike names, a repeated id goes to the member added last.
    ids_[member.id] = index;
    members_.push_back(std::move(member));
}

const DispatchMember* DispatchTable::Find(DISPID id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : &members_[it->second];
}

DISPID DispatchTable::IdOf(const OLECHAR* name) const {
    if (!name) return DISPID_UNKNOWN;
    thread_local std::u16string key; // no allocation per look-up once grown
    FoldName(name, key);
    auto it = names_.find(key);
    return it == names_.end() ? DISPID_UNKNOWN : members_[it->second].id;
}

long LiveObjects() {
    return g_objects.load();
}

// ---- DispatchCall -------------------------------------------------------------------

UINT DispatchCall::Count() const {
    if (!params_) return 0;
    UINT named = params_->cNamedArgs;
    return params_->cArgs >= named ? params_->cArgs - named : 0;
}

// Counts from the left as the caller wrote the arguments. With cArgs 3 and one named, Arg(0) is
// rgvarg[2] and Arg(1) is rgvarg[1]; rgvarg[0] holds the named value and is out of reach here.
VARIANT* DispatchCall::Arg(UINT i) const {
    UINT n = Count();
    if (i >= n || !params_->rgvarg) return nullptr;
    // Positional arguments follow the named ones, last argument first.
    return &params_->rgvarg[params_->cArgs - 1 - i];
}

// Finds the value being assigned, which Count and Arg leave out. The same k indexes both arrays
// because named arguments sit at the front of rgvarg.
VARIANT* DispatchCall::PutValue() const {
    if (!params_ || !(flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) return nullptr;
    for (UINT k = 0; k < params_->cNamedArgs && k < params_->cArgs; ++k)
        if (params_->rgdispidNamedArgs && params_->rgdispidNamedArgs[k] == DISPID_PROPERTYPUT)
            return &params_->rgvarg[k];
    return nullptr;
}

// Converts into the handler's own VARIANT and leaves the argument as it was. Whatever the reason
// for a failed conversion, the handler sees DISP_E_TYPEMISMATCH.
HRESULT DispatchCall::Read(UINT i, VARTYPE vt, VARIANT* out) const {
    VARIANT* a = Arg(i);
    if (!a) return DISP_E_PARAMNOTFOUND;
    // The callers pass an uninitialised local, and the conversion may clear its destination first.
    VariantInit(out);
    HRESULT hr = VariantChangeType(out, a, 0, vt);
    // Back to the rgvarg index: with cArgs 3, a bad Arg(0) is reported as 2.
    if (FAILED(hr) && argError_) *argError_ = params_->cArgs - 1 - i;
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// out is written only on success, so a handler can preset a default for an optional argument. The
// other typed readers keep this rule.
HRESULT DispatchCall::GetI4(UINT i, LONG* out) const {
    VARIANT v;
    HRESULT hr = Read(i, VT_I4, &v);
    if (SUCCEEDED(hr)) *out = v.lVal;
    return hr;
}

HRESULT DispatchCall::GetR8(UINT i, double* out) const {
    VARIANT v;
    HRESULT hr = Read(i, VT_R8, &v);
    if (SUCCEEDED(hr)) *out = v.dblVal;
    return hr;
}

HRESULT DispatchCall::GetBool(UINT i, bool* out) const {
    VARIANT v;
    HRESULT hr = Read(i, VT_BOOL, &v);
    if (SUCCEEDED(hr)) *out = v.boolVal != 0;
    return hr;
}

HRESULT DispatchCall::GetString(UINT i, std::string* out) const {
    VARIANT v;
    HRESULT hr = Read(i, VT_BSTR, &v);
    if (SUCCEEDED(hr)) {
        *out = AnsiFromBstr(v.bstrVal);
        // The conversion made a string that v owns; the text has been copied out by now.
        VariantClear(&v);
    }
    return hr;
}

// Hands out a borrowed pointer without AddRef, possibly null with S_OK. A handler that keeps it
// beyond the call must take its own reference. Nothing is converted, so a VT_UNKNOWN argument is
// refused.
HRESULT DispatchCall::GetDispatch(UINT i, IDispatch** out) const {
    VARIANT* a = Arg(i);
    if (!a) return DISP_E_PARAMNOTFOUND;
    if (a->vt == VT_DISPATCH) {
        *out = a->pdispVal;
        return S_OK;
    }
    if (a->vt == (VT_BYREF | VT_DISPATCH) && a->ppdispVal) {
        *out = *a->ppdispVal;
        return S_OK;
    }
    if (argError_) *argError_ = params_->cArgs - 1 - i;
    return DISP_E_TYPEMISMATCH;
}

HRESULT DispatchCall::SetRef(UINT i, const VARIANT& value) const {
    VARIANT* a = Arg(i);
    if (!a) return DISP_E_PARAMNOTFOUND;
    if (!(a->vt & VT_BYREF) || !a->byref) return DISP_E_TYPEMISMATCH;
    VARTYPE base = a->vt & ~VT_BYREF;
    // The target can hold any type, so the value is copied as it is, without conversion.
    if (base == VT_VARIANT) return VariantCopy(a->pvarVal, &value);
    VARIANT v;
    VariantInit(&v);
    // Converting into a temporary first means that a failure leaves the caller's variable
    // untouched.
    HRESULT hr = VariantChangeType(&v, &value, 0, base);
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    switch (base) {
    case VT_UI1:
        *a->pbVal = v.bVal;
        break;
    case VT_I2:
        *a->piVal = v.iVal;
        break;
    case VT_I4:
        *a->plVal = v.lVal;
        break;
    case VT_R4:
        *a->pfltVal = v.fltVal;
        break;
    case VT_R8:
        *a->pdblVal = v.dblVal;
        break;
    case VT_DATE:
        *a->pdate = v.date;
        break;
    case VT_BOOL:
        *a->pboolVal = v.boolVal;
        break;
    case VT_BSTR:
        SysFreeString(*a->pbstrVal); // the caller's old string is ours to replace
        *a->pbstrVal = v.bstrVal;
        break;
    case VT_DISPATCH:
        // The caller's old reference goes, and the one held by v moves into its place; that is why
        // v is not cleared after the switch.
        if (*a->ppdispVal) (*a->ppdispVal)->Release();
        *a->ppdispVal = v.pdispVal;
        break;
    case VT_UNKNOWN:
        if (*a->ppunkVal) (*a->ppunkVal)->Release();
        *a->ppunkVal = v.punkVal;
        break;
    default:
        // The conversion may have succeeded for a type with no case here, so what v holds must be
        // freed.
        VariantClear(&v);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT DispatchCall::SetRefI4(UINT i, LONG value) const {
    return SetRef(i, MakeI4(value));
}

HRESULT DispatchCall::SetRefString(UINT i, std::string_view ansi) const {
    VARIANT v = MakeBstr(ansi);
    HRESULT hr = SetRef(i, v);
    // SetRef stored a copy, so the temporary string is still ours to free.
    VariantClear(&v);
    return hr;
}

// Takes over value: it is either moved into the result or cleared when the caller wants none.
// Callers must not clear it afterwards.
void DispatchCall::Return(VARIANT value) const {
    if (!result_) {
        VariantClear(&value);
        return;
    }
    // Lets a handler return twice without leaking the first value. It relies on Invoke having
    // initialised the result.
    VariantClear(result_);
    *result_ = value;
}

void DispatchCall::ReturnI4(LONG value) const {
    Return(MakeI4(value));
}
void DispatchCall::ReturnBool(bool value) const {
    Return(MakeBool(value));
}
void DispatchCall::ReturnR8(double value) const {
    Return(MakeR8(value));
}
void DispatchCall::ReturnString(std::string_view ansi) const {
    Return(MakeBstr(ansi));
}
void DispatchCall::ReturnDispatch(IDispatch* object) const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // The result carries a reference of its own, and the handler keeps the one it had. If no
    // result is wanted, Return's VariantClear drops this one again.
    if (object) object->AddRef();
    Return(v);
}

// Returns DISP_E_EXCEPTION even when the caller passed no record, so a handler can end with the
// return value of this call.
HRESULT DispatchCall::Fail(std::string_view source, std::string_view description,
                           SCODE code) const {
    if (exception_) {
        // Clears without freeing, since the record may arrive uninitialised. wCode stays 0, which
        // leaves scode as the error code.
        std::memset(exception_, 0, sizeof *exception_);
        exception_->bstrSource = BstrFromAnsi(source);
        exception_->bstrDescription = BstrFromAnsi(description);
        exception_->scode = code;
    }
    return DISP_E_EXCEPTION;
}

// ---- DispatchObject -----------------------------------------------------------------

DispatchObject::DispatchObject(std::vector<DispatchMember> members)
    : own_(std::make_shared<DispatchTable>(std::move(members))), table_(own_),
      server_(t_creating ? t_creating : &g_process) {
    ++g_objects;
    // server_ was fixed at construction, so the destructor lowers the same counter even if
    // t_creating has changed by then.
    ++server_->objects;
}

DispatchObject::DispatchObject(std::shared_ptr<const DispatchTable> table)
    : table_(std::move(table)), server_(t_creating ? t_creating : &g_process) {
    // Other methods use table_ without a test, so a null argument is replaced by an empty table of
    // the object's own.
    if (!table_) {
        own_ = std::make_shared<DispatchTable>(std::vector<DispatchMember>{});
        table_ = own_;
    }
    ++g_objects;
    ++server_->objects;
}

DispatchObject::~DispatchObject() {
    --g_objects;
    --server_->objects;
}

void DispatchObject::AddMember(DispatchMember member) {
    // Has no effect on an object built from a shared table, because other objects may be using it.
    if (own_) own_->Add(std::move(member));
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    bool known = riid == IID_IUnknown || riid == IID_IDispatch;
    for (const IID& iid : table_->Interfaces())
        known = known || riid == iid;
    // Every accepted id, including the extra ones from the table, gets the same Face() pointer.
    if (known) {
        *object = Face();
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() {
    return ++refs_;
}

ULONG DispatchObject::Release() {
    // The count is kept in a local because refs_ is gone after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = table_->TypeInfo() ? 1 : 0; // without it, calls go by name only
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT index, LCID, void** typeInfo) {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    ITypeInfo* info = table_->TypeInfo();
    if (!info || index != 0) return DISP_E_BADINDEX;
    // This reference is for the caller; the table still holds its own.
    info->AddRef();
    *typeInfo = info;
    return S_OK;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    ids[0] = table_->IdOf(names[0]);
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Arguments are taken by position only.
    for (UINT k = 1; k < count; ++k) {
        // Asking for a member "Open" and an argument "Path" gives the member's id followed by -1.
        // The call reports DISP_E_UNKNOWNNAME, yet ids[0] is filled in.
        ids[k] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const DispatchMember* found = table_->Find(id);
    if (!found) return DISP_E_MEMBERNOTFOUND;
    const DispatchMember& m = *found;
    // One common bit is enough: a method (0x1) called with 0x3 passes, but called with 0x4 it is
    // refused.
    if (!(m.kinds & flags)) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cArgs && !params->rgvarg) return E_POINTER;
    bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // The only named argument allowed is the single value of a property put.
    if (params->cNamedArgs) {
        if (params->cNamedArgs > params->cArgs || !params->rgdispidNamedArgs) return E_INVALIDARG;
        if (!put || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_NONAMEDARGS;
    }
    // A method call may also ask for the result through the property-get flag.
    WORD kind = put && (m.kinds & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
                    ? WORD(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
                : (flags & DISPATCH_METHOD) && (m.kinds & DISPATCH_METHOD) ? DISPATCH_METHOD
                                                                           : DISPATCH_PROPERTYGET;
    // For flags 0x3 the handler sees DISPATCH_METHOD if the member has that kind, otherwise
    // DISPATCH_PROPERTYGET.
    DispatchCall call(kind, params, result, exception, argError);
    if (put && !call.PutValue()) return DISP_E_PARAMNOTOPTIONAL;
    int n = int(call.Count());
    // The assigned value is not counted, so a put on a plain property has n = 0.
    if (n < m.minArgs || n > m.maxArgs) return DISP_E_BADPARAMCOUNT;
    // Initialised, not cleared: old contents are not freed. Calls rejected above leave the result
    // as it was.
    if (result) VariantInit(result);
    return m.handler ? m.handler(call) : S_OK;
}

// ---- ClassFactory -------------------------------------------------------------------

ClassFactory::ClassFactory(Maker maker, ServerObjects* server)
    : maker_(maker), server_(server ? server : &g_process) {
    ++g_objects;
    // A factory counts like an object, so holding one shows its server as in use.
    ++server_->objects;
}

ClassFactory::~ClassFactory() {
    --g_objects;
    --server_->objects;
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() {
    return ++refs_;
}

ULONG ClassFactory::Release() {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // What the maker makes counts for this factory's server.
    ServerObjects* outerCreating = t_creating;
    // The earlier value is put back afterwards, not null, because a maker may itself create
    // objects through another factory on this thread.
    t_creating = server_;
    IUnknown* made = maker_ ? maker_() : nullptr;
    t_creating = outerCreating;
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(riid, object);
    // Drops the maker's reference. If riid was refused, nobody else holds the object and it is
    // destroyed here.
    made->Release();
    return hr;
}

// Locks are counted, so each one needs its own unlock. A surplus unlock is ignored and still
// answers S_OK, which keeps the count from going below zero.
HRESULT ClassFactory::LockServer(BOOL lock) {
    if (lock) {
        ++server_->locks;
    } else if (server_->locks > 0) {
        --server_->locks;
    }
    return S_OK;
}

} // namespace platform::com
