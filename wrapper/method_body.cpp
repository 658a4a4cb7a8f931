/*
 * Finds the methods that have a body of their own and gives those bodies their helpers. Static
 * BodyTable objects fill one shared list that FindBody searches by name. BodyArgs::Read copies the
 * arguments in before an engine call and GiveTextsBack returns the texts after it, while
 * BodyCall::Own goes back through Forward to run another method of the same class.
 */
#include "wrapper/method_body.h"

#include "wrapper/classes.h"

#include <cstring>

namespace orvantis {

namespace {

std::vector<std::span<const NamedBody>>& Tables() {
    // Built at first use, because BodyTable objects in other source files may run their
    // constructors before this file's statics are set up.
    static std::vector<std::span<const NamedBody>> tables;
    return tables;
}

} // namespace

// Stores the span, not the bodies, so the array behind it must outlive the list.
BodyTable::BodyTable(std::span<const NamedBody> bodies) { Tables().push_back(bodies); }

MethodBody FindBody(const char* name) {
    if (!name) return nullptr;
    for (const auto& table : Tables())
        for (const NamedBody& b : table)
            if (std::strcmp(b.name, name) == 0) return b.body;
    return nullptr;
}

HRESULT BodyCall::Own(const char* method, std::vector<VARIANT> args, VARIANT* result) const {
    const MethodRow* own = nullptr;
    // Finds the class by the address of row, so row must refer into a class table and not to a
    // copy.
    for (const ClassDef& def : Classes())
        if (&row >= def.rows.data() && &row < def.rows.data() + def.rows.size())
            for (const MethodRow& r : def.rows)
                if (std::strcmp(r.name, method) == 0) own = &r;
    if (!own) {
        for (VARIANT& v : args)
            VariantClear(&v);
        return call.Fail(kErrorSource, std::string(method) + " is not a method of this class",
                         E_NOTIMPL);
    }
    const std::vector<Param> params = ParseParams(own->params);
    // DISPPARAMS wants the last argument first. The VARIANTs are copied as plain structures, so
    // reversed now answers for their contents and args must not be cleared as well.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend()); // last argument first
    DISPPARAMS dp{reversed.data(), nullptr, UINT(reversed.size()), 0};
    EXCEPINFO ex{};
    UINT argError = 0;
    platform::com::DispatchCall inner(DISPATCH_METHOD, &dp, result, &ex, &argError);
    HRESULT hr = Forward(*own, params, inner);
    for (VARIANT& v : reversed)
        VariantClear(&v);
    if (hr == DISP_E_EXCEPTION) {
        hr = call.Fail(platform::com::AnsiFromBstr(ex.bstrSource),
                       platform::com::AnsiFromBstr(ex.bstrDescription), ex.scode);
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrHelpFile);
    }
    return hr;
}

HRESULT BodyCall::SupplierIdentifier(UINT i, std::string* out) const {
    const VARIANT* v = call.Arg(i);
    if (v && (v->vt & ~VT_BYREF) == VT_BSTR) return Text(i, out);
    LONG number = 0;
    const HRESULT hr = Long(i, &number);
    if (SUCCEEDED(hr)) *out = std::to_string(number);
    return hr;
}

HRESULT BodyArgs::Read(const BodyCall& c) {
    const size_t count = c.params.size();
    // The three lists have one entry per parameter, whatever its type, so index i means parameter
    // i in each; a 'D' parameter leaves 0 in n.
    n.assign(count, 0);
    d.assign(count, 0.0);
    t.assign(count, std::string());
    for (size_t i = 0; i < count; ++i) {
        HRESULT hr = S_OK;
        switch (c.params[i].type) {
        case 'S':
            hr = c.Text(UINT(i), &t[i]);
            break;
        case 'D':
            hr = c.Double(UINT(i), &d[i]);
            break;
        case 'B': {
            bool b = false;
            hr = c.Bool(UINT(i), &b);
            n[i] = b ? -1 : 0;
            break;
        }
        case 'V': // an unused value: anything, or nothing, will do
            if (FAILED(c.Long(UINT(i), &n[i]))) n[i] = 0;
            break;
        default:
            hr = c.Long(UINT(i), &n[i]);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void BodyArgs::GiveTextsBack(const BodyCall& c) const {
    for (size_t i = 0; i < c.params.size(); ++i)
        if (c.params[i].type == 'S') c.call.SetRefString(UINT(i), std::string(t[i].c_str()));
}

} // namespace orvantis
