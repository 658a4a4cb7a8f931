// Bodies of the Scene class's editing methods: those that hand angles and distances on to the
// engine as doubles (placing, moving and turning), and the two whose Boolean is more than
// "the engine answered non-zero" (undo, rectangle selection).
#include "engine/api/exports/scene_editing.h"
#include "wrapper/method_body.h"

#include <string>

namespace orvantis {

namespace {

// A failed rebuild before the undo answers its error code (2003, 2011): no undo was done.
HRESULT EditUndo(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* undo = c.Export<decltype(SE1000)>("SE1000", &hr);
    if (!undo) return hr;
    c.call.ReturnBool(undo(a.I(0)) == 1);
    return S_OK;
}

// The engine's -1 says the session has no scene: nothing was selected.
HRESULT EditSelectFromRectangle(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* select = c.Export<decltype(SE1017)>("SE1017", &hr);
    if (!select) return hr;
    c.call.ReturnBool(select(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7)) > 0);
    return S_OK;
}

HRESULT SelectionMove(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* move = c.Export<decltype(SSL005)>("SSL005", &hr);
    if (!move) return hr;
    c.call.ReturnBool(move(a.I(0), a.I(1), a.I(2), a.I(3), a.d[4], a.d[5], a.d[6], a.I(7), a.I(8),
                           a.I(9), a.d[10], a.d[11], a.d[12], a.d[13], a.I(14), a.I(15)) != 0);
    return S_OK;
}

HRESULT SelectionPixelMove(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* move = c.Export<decltype(SSL004)>("SSL004", &hr);
    if (!move) return hr;
    c.call.ReturnBool(move(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.d[5], a.I(6), a.I(7), a.d[8],
                           a.d[9], a.I(10), a.I(11)) != 0);
    return S_OK;
}

HRESULT SelectionRotate(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* rotate = c.Export<decltype(SSL006)>("SSL006", &hr);
    if (!rotate) return hr;
    c.call.ReturnBool(rotate(a.I(0), a.d[1], a.d[2], a.d[3]) != 0);
    return S_OK;
}

HRESULT EditPlaceObjectPixel(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* place = c.Export<decltype(SE1011)>("SE1011", &hr);
    if (!place) return hr;
    const int32_t id = place(a.I(0), a.T(1), a.T(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8),
                             a.I(9), a.I(10), a.I(11), a.I(12), a.d[13], a.I(14), a.I(15), a.I(16));
    a.GiveTextsBack(c);
    c.call.ReturnI4(LONG(id));
    return S_OK;
}

HRESULT EditPlaceObject(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* place = c.Export<decltype(SE1012)>("SE1012", &hr);
    if (!place) return hr;
    const int32_t id = place(a.I(0), a.T(1), a.T(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8),
                             a.I(9), a.I(10), a.d[11], a.I(12), a.I(13), a.I(14));
    a.GiveTextsBack(c);
    c.call.ReturnI4(LONG(id));
    return S_OK;
}

constexpr NamedBody kBodies[] = {
    {"EditUndo", EditUndo},
    {"EditSelectFromRectangle", EditSelectFromRectangle},
    {"SelectionMove", SelectionMove},
    {"SelectionPixelMove", SelectionPixelMove},
    {"SelectionRotate", SelectionRotate},
    {"EditPlaceObjectPixel", EditPlaceObjectPixel},
    {"EditPlaceObject", EditPlaceObject},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
