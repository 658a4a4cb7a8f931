// The server's one class, `Wizard` (ProgID "pendix.Wizard"), with its dual interface `_Wizard`
// and the type library that describes them. The engine creates the class by its ProgID and
// calls ObjectWizard with the handle of its call-parameters block.
#include "plugins/wizard/wizard_call.h"
#include "plugins/wizard/wizard_face.h"

#include "platform/com/server.h"

#include <memory>
#include <new>

namespace {

using namespace platform::com;

using pendix::kObjectWizardId;
using pendix::kWizardClsid;
using pendix::kWizardIid;
using pendix::kWizardLibId;

const TypeLibDescription& TypeLibrary() {
    // Built on the first call and kept, so every caller gets a reference to the same description.
    // The interface is dual: clients may go through Invoke or straight through the vtable. The
    // member's id is the constant the dispatch table also uses, and the two have to stay equal.
    static const TypeLibDescription lib{
        "pendix",
        kWizardLibId,
        1,
        0,
        1033,
        SYS_WIN32,
        {
            {"_Wizard",
             TKIND_DISPATCH,
             kWizardIid,
             WORD(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                  TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
             {{"ObjectWizard", kObjectWizardId, {{"lCallParamsBlock", VT_I4, false}}, VT_BOOL}},
             {},
             -1},
            {"Wizard", TKIND_COCLASS, kWizardClsid, TYPEFLAG_FCANCREATE, {}, {}, 0},
        }};
    return lib;
}

// The interface's type information, from the library made once for the server's lifetime.
ITypeInfo* WizardTypeInfo() {
    struct Loaded {
        ITypeLib* lib = nullptr;
        // The result code isn't kept; a library that could not be made shows as a null lib, which
        // is tested below. As the static is constructed once, a failure is not retried and later
        // calls return null too.
        Loaded() { TypeLibFromDescription(TypeLibrary(), &lib); }
        ~Loaded() {
            if (lib) lib->Release();
        }
    };
    static Loaded loaded;
    ITypeInfo* info = nullptr;
    if (!loaded.lib || FAILED(loaded.lib->GetTypeInfoOfGuid(kWizardIid, &info))) return nullptr;
    info->Release(); // the library's own reference keeps it
    // The pointer is borrowed: a caller that wants to Release it must AddRef it first.
    return info;
}

// The late-bound path. An argument that can't be read as a 32-bit integer returns its error before
// the wizard runs. A wizard that answers false is still a successful call: the false travels in
// the return value, beside S_OK.
HRESULT ObjectWizardCall(DispatchCall& call) {
    LONG block = 0;
    HRESULT hr = call.GetI4(0, &block);
    if (FAILED(hr)) return hr;
    call.ReturnBool(pendix::RunObjectWizardInProcess(int32_t(block)));
    return S_OK;
}

std::shared_ptr<const DispatchTable> WizardTable() {
    // One table serves all the objects, made when the first of them is constructed.
    static const std::shared_ptr<const DispatchTable> table = std::make_shared<DispatchTable>(
        std::vector<DispatchMember>{
            {"ObjectWizard", DISPATCH_METHOD, 1, 1, &ObjectWizardCall, kObjectWizardId}},
        std::vector<IID>{kWizardIid}, WizardTypeInfo());
    return table;
}

class WizardObject;

using pendix::WizardFace;

// The object clients hold through its face, whose vtable adds ObjectWizard after the IDispatch
// methods. The face forwards reference counting and QueryInterface here, so both share one count
// and one identity, and the face lives exactly as long as the object that contains it.
class WizardObject final : public DispatchObject {
  public:
    WizardObject() : DispatchObject(WizardTable()), face_(this) {}

  protected:
    IDispatch* Face() override { return &face_; }

  private:
    // Every operation goes to the object, the early-bound one the late-bound way.
    struct EarlyBound final : WizardFace {
        explicit EarlyBound(WizardObject* owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** object) override {
            return owner_->QueryInterface(riid, object);
        }
        ULONG AddRef() override { return owner_->AddRef(); }
        ULONG Release() override { return owner_->Release(); }
        HRESULT GetTypeInfoCount(UINT* count) override { return owner_->GetTypeInfoCount(count); }
        HRESULT GetTypeInfo(UINT index, LCID locale, void** info) override {
            return owner_->GetTypeInfo(index, locale, info);
        }
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                              DISPID* ids) override {
            return owner_->GetIDsOfNames(riid, names, count, locale, ids);
        }
        HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
            return owner_->Invoke(id, riid, locale, flags, params, result, exception, argError);
        }
        HRESULT ObjectWizard(LONG lCallParamsBlock, VARIANT_BOOL* result) override {
            // Checked before the wizard runs, as there would be nowhere to put its answer. This
            // path calls the wizard directly, not through Invoke, so a change to ObjectWizardCall
            // has to be repeated here.
            if (!result) return E_POINTER;
            *result = pendix::RunObjectWizardInProcess(int32_t(lCallParamsBlock)) ? VARIANT_TRUE
                                                                                  : VARIANT_FALSE;
            return S_OK;
        }
        // Not counted: a reference held by its own member would keep the object from ever reaching
        // zero.
        WizardObject* owner_;
    };
    EarlyBound face_;
};

IUnknown* MakeWizard() {
    // If memory for the object runs out, the result is null, not an exception, and the cast leaves
    // null as it is.
    return static_cast<IDispatch*>(new (std::nothrow) WizardObject());
}

// The class id must match the coclass entry in TypeLibrary.
const ServerClass kClasses[] = {{"pendix.Wizard", kWizardClsid, &MakeWizard}};

} // namespace

ORVEX_COM_SERVER_WITH_TYPELIB(kClasses, TypeLibrary)
