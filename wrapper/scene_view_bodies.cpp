// Bodies of the Scene class's view methods: the automation's horizontal angle is the direction
// the view looks along, the engine keeps the direction of the view's x axis, 90 degrees less;
// a view is exported from given angles and draw mode.
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "wrapper/method_body.h"

using platform::com::MakeI4;

namespace orvantis {

namespace {

// Remainders take the sign of the dividend, as the engine's callers always had it: an engine
// angle of -179 reads -89, one of 180 reads 270.
HRESULT ViewSetObserverHAngle(const BodyCall& c) {
    LONG session = 0, angle = 0;
    HRESULT hr = c.Long(0, &session);
    if (SUCCEEDED(hr)) hr = c.Long(1, &angle);
    if (FAILED(hr)) return hr;
    auto* set = c.Export<decltype(SV0004)>("SV0004", &hr);
    if (!set) return hr;
    c.call.ReturnBool(set(session, int((angle - 90) % 360)) != 0);
    return S_OK;
}

HRESULT ViewGetObserverHAngle(const BodyCall& c) {
    LONG session = 0;
    HRESULT hr = c.Long(0, &session);
    if (FAILED(hr)) return hr;
    auto* get = c.Export<decltype(SV0002)>("SV0002", &hr);
    if (!get) return hr;
    c.call.ReturnI4(LONG((get(session) + 90) % 360));
    return S_OK;
}

// A view exported from the angles and draw mode given, through the class's own methods so
// that the angles turn as they do for any client. A draw mode other than the current one is
// only borrowed: setting the old one again places that mode's camera and zoom again.
HRESULT FileExportView(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    enum { kSession, kHAngle, kVAngle, kAdjustedZoom, kViewMode, kFile, kXRes, kYRes, kColour,
           kTransparent, kQuality, kAntiAliasing };
    auto* exportView = c.Export<decltype(SF1005)>("SF1005", &hr);
    if (!exportView) return hr;
    const LONG session = a.n[kSession];
    VARIANT answer;
    VariantInit(&answer);
    hr = c.Own("ViewGetMode", {MakeI4(session)}, &answer);
    if (FAILED(hr)) return hr;
    const LONG mode = answer.vt == VT_I4 ? answer.lVal : 0;
    VariantClear(&answer);
    const bool borrowed = mode != a.n[kViewMode];
    bool done = false; // what the last of the class's methods answered
    auto own = [&](const char* method, std::vector<VARIANT> args) {
        VARIANT answered;
        VariantInit(&answered);
        const HRESULT result = c.Own(method, std::move(args), &answered);
        done = answered.vt == VT_BOOL && answered.boolVal != VARIANT_FALSE;
        VariantClear(&answered);
        return result;
    };
    if (borrowed) hr = own("ViewSetMode", {MakeI4(session), MakeI4(a.n[kViewMode])});
    // A mode the scene refused was never taken: setting the current one again would only
    // throw its camera away.
    const bool changed = borrowed && SUCCEEDED(hr) && done;
    if (SUCCEEDED(hr))
        hr = own("ViewSetObserverHAngle", {MakeI4(session), MakeI4(a.n[kHAngle])});
    if (SUCCEEDED(hr))
        hr = own("ViewSetObserverVAngle", {MakeI4(session), MakeI4(a.n[kVAngle])});
    // Only True itself zooms: a 1 from a client that meant "yes" does not.
    if (SUCCEEDED(hr) && a.n[kAdjustedZoom] == -1) hr = own("ZoomAdjusted", {MakeI4(session)});
    int written = 0;
    if (SUCCEEDED(hr))
        written = exportView(session, a.T(kFile), a.I(kXRes), a.I(kYRes), a.T(kColour),
                             a.I(kTransparent), a.I(kQuality), a.I(kAntiAliasing));
    // The view goes back to its own mode even when a later step failed, whose error the
    // caller then gets.
    if (changed) {
        const HRESULT restored = own("ViewSetMode", {MakeI4(session), MakeI4(mode)});
        if (SUCCEEDED(hr)) hr = restored;
    }
    if (FAILED(hr)) return hr;
    a.GiveTextsBack(c);
    c.call.ReturnBool(written != 0);
    return S_OK;
}

constexpr NamedBody kBodies[] = {
    {"FileExportView", FileExportView},
    {"ViewSetObserverHAngle", ViewSetObserverHAngle},
    {"ViewGetObserverHAngle", ViewGetObserverHAngle},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
