/*
 * Calls methods of COM objects by name at run time: AutomationClient starts COM and turns a ProgID
 * into an IDispatch, and MakeLateBound wraps that pointer in a DispatchLateBound that owns it.
 * Call resolves the name to a DISPID through a per-object cache, lays the arguments out in
 * CallRecords, invokes, and converts the answer to the ValueKind asked for. A failed call ends as
 * one warning line and an empty optional, so callers test the result and catch nothing. Objects
 * have to be released before COM is shut down, and the client's destructor keeps that order.
 */
#include "desktop/client/automation_client.h"

#include "platform/com/classes.h"
#include "platform/com/oleauto.h"

#include <QHash>
#include <QtGlobal>

#include <exception>
#include <utility>

namespace dovrelia {

namespace {

QString HresultText(HRESULT hr) {
    return QString::asprintf("0x%08X", unsigned(hr));
}

// A null BSTR is a valid empty string in COM, so it maps to an empty QString. The length comes
// from the BSTR's own prefix and not from a terminator, which keeps embedded nulls.
QString FromBstr(BSTR text) {
    if (!text) return QString();
    return QString::fromUtf16(text, qsizetype(SysStringLen(text)));
}

// The caller owns the new BSTR. Null means the allocation failed, since even an empty text yields
// a non-null string of length 0.
BSTR ToBstr(const QString& text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

VARTYPE TypeOf(ValueKind kind) {
    switch (kind) {
    case ValueKind::Long:
        return VT_I4;
    case ValueKind::Double:
        return VT_R8;
    case ValueKind::Bool:
        return VT_BOOL;
    case ValueKind::Text:
        return VT_BSTR;
    }
    return VT_EMPTY;
}

// Where an argument passed by reference lives: it lives for the whole call.
struct Slot {
    LONG l = 0;
    double d = 0.0;
    VARIANT_BOOL b = VARIANT_FALSE;
    BSTR s = nullptr;
};

// What the callee may have left in a call's records: strings in the slots (a by-reference
// string may have been replaced), the result and the exception texts.
struct CallRecords {
    std::vector<Slot> storage;
    std::vector<VARIANT> args;
    VARIANT result;
    EXCEPINFO exception{};
    CallRecords() { VariantInit(&result); }
    CallRecords(const CallRecords&) = delete;
    CallRecords& operator=(const CallRecords&) = delete;
    // The argument variants are not cleared, because they are VT_BYREF and only point into the
    // slots; freeing the slots' strings is what releases argument memory.
    ~CallRecords() {
        for (Slot& slot : storage)
            SysFreeString(slot.s);
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
};

class DispatchLateBound : public LateBound {
  public:
    // Takes over the caller's reference without AddRef; the destructor's Release balances it.
    // Copying is deleted because two wrappers would release the same reference twice.
    DispatchLateBound(IDispatch* object, QString name) : object_(object), name_(std::move(name)) {}
    ~DispatchLateBound() override { object_->Release(); }
    DispatchLateBound(const DispatchLateBound&) = delete;
    DispatchLateBound& operator=(const DispatchLateBound&) = delete;

    std::optional<Value> Call(const QString& name, std::vector<Value>& args,
                              ValueKind result) override {
        // Nothing thrown here, by us or by the server, may reach the form's handler.
        try {
            return CallChecked(name, args, result);
        } catch (const std::exception& e) {
            Warn(name, QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            Warn(name, QStringLiteral("failed with an exception"));
        }
        return std::nullopt;
    }

    QString Name() const override { return name_; }

  private:
    std::optional<Value> CallChecked(const QString& name, std::vector<Value>& args,
                                     ValueKind kind) {
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = IdOf(name, &id);
        if (FAILED(hr)) {
            Warn(name, QStringLiteral("is unknown: HRESULT %1").arg(HresultText(hr)));
            return std::nullopt;
        }

        CallRecords call;
        const size_t n = args.size();
        // Both vectors get their full size before the loop, because the variants keep addresses of
        // slots and a later reallocation would leave them dangling.
        call.storage.resize(n);
        call.args.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Slot& slot = call.storage[i];
            // DISPPARAMS holds the last argument first.
            VARIANT& v = call.args[n - 1 - i];
            VariantInit(&v);
            if (const auto* l = std::get_if<int32_t>(&args[i])) {
                slot.l = *l;
                v.vt = VT_BYREF | VT_I4;
                v.plVal = &slot.l;
            } else if (const auto* d = std::get_if<double>(&args[i])) {
                slot.d = *d;
                v.vt = VT_BYREF | VT_R8;
                v.pdblVal = &slot.d;
            } else if (const auto* b = std::get_if<bool>(&args[i])) {
                slot.b = *b ? VARIANT_TRUE : VARIANT_FALSE;
                v.vt = VT_BYREF | VT_BOOL;
                v.pboolVal = &slot.b;
            } else {
                slot.s = ToBstr(std::get<QString>(args[i]));
                if (!slot.s) {
                    Warn(name, QStringLiteral("failed: HRESULT %1 (argument %2 not made)")
                                   .arg(HresultText(E_OUTOFMEMORY))
                                   .arg(i + 1));
                    // Slots not reached yet still hold null strings, so the destructor of call can
                    // free them all.
                    return std::nullopt;
                }
                v.vt = VT_BYREF | VT_BSTR;
                v.pbstrVal = &slot.s;
            }
        }

        DISPPARAMS params{n ? call.args.data() : nullptr, nullptr, UINT(n), 0};
        UINT argError = 0;
        hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                             &call.result, &call.exception, &argError);
        if (FAILED(hr)) {
            // argError indexes the reversed array, so n - argError gives the 1-based position in
            // the caller's order: with n = 3, index 0 is argument 3 and index 2 is argument 1.
            QString why = QStringLiteral("failed: HRESULT %1").arg(HresultText(hr));
            if (hr == DISP_E_EXCEPTION && call.exception.bstrDescription)
                why += QStringLiteral(" (%1)").arg(FromBstr(call.exception.bstrDescription));
            else if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)
                why += QStringLiteral(" (argument %1)").arg(n - argError);
            Warn(name, why);
            return std::nullopt;
        }

        VARIANT converted;
        VariantInit(&converted);
        // The server may answer in another type than the one asked for, for instance VT_I2 for a
        // Long. Converting into a separate variant leaves call.result intact for the warning below
        // and for its own cleanup.
        hr = VariantChangeType(&converted, &call.result, 0, TypeOf(kind));
        if (FAILED(hr)) {
            Warn(name, QStringLiteral("answered a value of type %1 that does not convert: "
                                      "HRESULT %2")
                           .arg(call.result.vt)
                           .arg(HresultText(hr)));
            return std::nullopt;
        }
        std::optional<Value> value;
        switch (kind) {
        case ValueKind::Long:
            value = int32_t(converted.lVal);
            break;
        case ValueKind::Double:
            value = converted.dblVal;
            break;
        case ValueKind::Bool:
            value = converted.boolVal != VARIANT_FALSE;
            break;
        case ValueKind::Text:
            value = FromBstr(converted.bstrVal);
            break;
        }
        VariantClear(&converted);
        return value;
    }

    // A name's DISPID, asked of the object the first time only; an unknown name is kept as
    // such too, so that a misspelt call does not ask again and again.
    HRESULT IdOf(const QString& name, DISPID* id) {
        auto known = ids_.constFind(name);
        if (known != ids_.constEnd()) {
            *id = known->first;
            return known->second;
        }
        // GetIDsOfNames takes a non-const string pointer, so the name is copied into a writable
        // buffer.
        std::u16string wide(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
        LPOLESTR names[1] = {wide.data()};
        DISPID found = DISPID_UNKNOWN;
        HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);
        // Success together with DISPID_UNKNOWN is turned into an error, which keeps Invoke from
        // being called with that id.
        if (SUCCEEDED(hr) && found == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        ids_.insert(name, {found, hr});
        *id = found;
        return hr;
    }

    void Warn(const QString& method, const QString& what) const {
        qWarning("%s.%s %s", qUtf8Printable(name_), qUtf8Printable(method), qUtf8Printable(what));
    }

    IDispatch* object_;
    QString name_;
    QHash<QString, std::pair<DISPID, HRESULT>> ids_;
};

} // namespace

// A non-null object's reference is consumed on every path: by the wrapper's destructor on success,
// or by the Release below when building the wrapper throws.
std::unique_ptr<LateBound> MakeLateBound(IDispatch* object, const QString& name) {
    if (!object) return nullptr;
    try {
        return std::make_unique<DispatchLateBound>(object, name);
    } catch (...) {
        object->Release();
        return nullptr;
    }
}

// CoInitialize also succeeds with S_FALSE when the thread already has COM running, and that
// success too needs its CoUninitialize; only a failure leaves initialized_ false.
AutomationClient::AutomationClient() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}

// The base class owns the object slots and its destructor runs after this body, so a release left
// to it would come after CoUninitialize.
AutomationClient::~AutomationClient() {
    // The objects go before the runtime that loaded their servers.
    ReleaseObjects();
    if (initialized_) CoUninitialize();
}

std::unique_ptr<LateBound> AutomationClient::CreateObject(const QString& progId, QString* error) {
    try {
        std::u16string wide(reinterpret_cast<const char16_t*>(progId.utf16()),
                            size_t(progId.size()));
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
        if (FAILED(hr)) {
            if (error)
                *error = QStringLiteral("%1 is not registered (HRESULT %2)")
                             .arg(progId, HresultText(hr));
            return nullptr;
        }
        void* object = nullptr;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object);
        // A success code with a null pointer counts as failure and is reported as E_POINTER.
        if (FAILED(hr) || !object) {
            if (error)
                *error = QStringLiteral("%1 cannot be created (HRESULT %2)")
                             .arg(progId, HresultText(FAILED(hr) ? hr : E_POINTER));
            return nullptr;
        }
        return MakeLateBound(static_cast<IDispatch*>(object), progId);
    } catch (...) {
        if (error) *error = QStringLiteral("%1 cannot be created").arg(progId);
        return nullptr;
    }
}

} // namespace dovrelia
