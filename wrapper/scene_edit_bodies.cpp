// Bodies of the Scene class's editing methods: those that hand angles and distances on to the
// engine as doubles (placing, moving and turning), and the two whose Boolean is more than
// "the engine answered non-zero" (undo, rectangle selection).
#include "engine/api/exports/scene_editing.h"
#include "wrapper/method_body.h"

#include <string>

namespace orvantis {

namespace {

// The row's parameters as the engine takes them: Longs and Booleans as integers (True -1, its
// automation value), Doubles as doubles, Strings as 8-bit texts. Read once, in order, so that
// a body names them by position.
struct Arguments {
    std::vector<LONG> numbers;
    std::vector<double> doubles;
    std::vector<std::string> texts;

    HRESULT Read(const BodyCall& c) {
        const size_t n = c.params.size();
        numbers.assign(n, 0);
        doubles.assign(n, 0.0);
        texts.assign(n, std::string());
        for (size_t i = 0; i < n; ++i) {
            HRESULT hr = S_OK;
            switch (c.params[i].type) {
            case 'S':
                hr = c.Text(UINT(i), &texts[i]);
                break;
            case 'D':
                hr = c.Double(UINT(i), &doubles[i]);
                break;
            case 'B': {
                bool b = false;
                hr = c.Bool(UINT(i), &b);
                numbers[i] = b ? -1 : 0;
                break;
            }
            default:
                hr = c.Long(UINT(i), &numbers[i]);
            }
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    int L(size_t i) const { return int(numbers[i]); }
    double D(size_t i) const { return doubles[i]; }
    const char* S(size_t i) const { return texts[i].c_str(); }

    // As the frame does: the texts the engine was given go back into the caller's variables.
    void CopyBack(const BodyCall& c) const {
        for (size_t i = 0; i < c.params.size(); ++i)
            if (c.params[i].type == 'S') c.call.SetRefString(UINT(i), texts[i]);
    }
};

// A failed rebuild before the undo answers its error code (2003, 2011): no undo was done.
HRESULT EditUndo(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* undo = c.Export<decltype(SE1000)>("SE1000", &hr);
    if (!undo) return hr;
    c.call.ReturnBool(undo(a.L(0)) == 1);
    return S_OK;
}

// The engine's -1 says the session has no scene: nothing was selected.
HRESULT EditSelectFromRectangle(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* select = c.Export<decltype(SE1017)>("SE1017", &hr);
    if (!select) return hr;
    c.call.ReturnBool(select(a.L(0), a.L(1), a.L(2), a.L(3), a.L(4), a.L(5), a.L(6), a.L(7)) > 0);
    return S_OK;
}

HRESULT SelectionMove(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* move = c.Export<decltype(SSL005)>("SSL005", &hr);
    if (!move) return hr;
    c.call.ReturnBool(move(a.L(0), a.L(1), a.L(2), a.L(3), a.D(4), a.D(5), a.D(6), a.L(7), a.L(8),
                           a.L(9), a.D(10), a.D(11), a.D(12), a.D(13), a.L(14), a.L(15)) != 0);
    return S_OK;
}

HRESULT SelectionPixelMove(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* move = c.Export<decltype(SSL004)>("SSL004", &hr);
    if (!move) return hr;
    c.call.ReturnBool(move(a.L(0), a.L(1), a.L(2), a.L(3), a.L(4), a.D(5), a.L(6), a.L(7), a.D(8),
                           a.D(9), a.L(10), a.L(11)) != 0);
    return S_OK;
}

HRESULT SelectionRotate(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* rotate = c.Export<decltype(SSL006)>("SSL006", &hr);
    if (!rotate) return hr;
    c.call.ReturnBool(rotate(a.L(0), a.D(1), a.D(2), a.D(3)) != 0);
    return S_OK;
}

HRESULT EditPlaceObjectPixel(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* place = c.Export<decltype(SE1011)>("SE1011", &hr);
    if (!place) return hr;
    const int32_t id = place(a.L(0), a.S(1), a.S(2), a.L(3), a.L(4), a.L(5), a.L(6), a.L(7), a.L(8),
                             a.L(9), a.L(10), a.L(11), a.L(12), a.D(13), a.L(14), a.L(15), a.L(16));
    a.CopyBack(c);
    c.call.ReturnI4(LONG(id));
    return S_OK;
}

HRESULT EditPlaceObject(const BodyCall& c) {
    Arguments a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* place = c.Export<decltype(SE1012)>("SE1012", &hr);
    if (!place) return hr;
    const int32_t id = place(a.L(0), a.S(1), a.S(2), a.L(3), a.L(4), a.L(5), a.L(6), a.L(7), a.L(8),
                             a.L(9), a.L(10), a.D(11), a.L(12), a.L(13), a.L(14));
    a.CopyBack(c);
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
