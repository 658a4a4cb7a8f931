// Bodies of the Scene class's view methods: the automation's horizontal angle is the direction
// the view looks along, the engine keeps the direction of the view's x axis, 90 degrees less.
#include "engine/api/exports/scene_view.h"
#include "wrapper/method_body.h"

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

constexpr NamedBody kBodies[] = {
    {"ViewSetObserverHAngle", ViewSetObserverHAngle},
    {"ViewGetObserverHAngle", ViewGetObserverHAngle},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
