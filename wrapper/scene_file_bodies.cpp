// Bodies of the Scene class's file and image methods that hand the engine a double (an angle
// in degrees) or a text made from a number, which the frame's generic call cannot.
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "wrapper/method_body.h"

#include <string>
#include <vector>

namespace orvantis {

namespace {

constexpr int kPointsRoom = 32768; // the ring texts of the outline methods
constexpr int kTrue = -1;          // an automation True, as the engine is given it

// The engine looks suppliers up by their identifier text: the supplier is given as that text
// (as the object information names it) or as a number standing for its decimal text. The
// number itself never reaches the engine, where it would be taken for the address of a text.
HRESULT FileExportOrderFile(const BodyCall& c) {
    LONG session = 0, year = 0, week = 0;
    std::string supplier, file;
    HRESULT hr = c.Long(0, &session);
    if (SUCCEEDED(hr)) hr = c.SupplierIdentifier(1, &supplier);
    if (SUCCEEDED(hr)) hr = c.Long(2, &year);
    if (SUCCEEDED(hr)) hr = c.Long(3, &week);
    if (SUCCEEDED(hr)) hr = c.Text(4, &file);
    if (FAILED(hr)) return hr;
    auto* exportOrder = c.Export<decltype(SCN_FileExportOrderFile)>("SCN_FileExportOrderFile", &hr);
    if (!exportOrder) return hr;
    const int written =
        exportOrder(int(session), supplier.c_str(), int(year), int(week), file.c_str());
    c.call.ReturnBool(written != 0);
    return S_OK;
}

HRESULT FileExportSelectionOutlineImage(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* exportOutline = c.Export<decltype(SF1008)>("SF1008", &hr);
    if (!exportOutline) return hr;
    // The pivot's pixels belong to an image of the size asked for.
    const int written = exportOutline(a.I(0), a.I(5), a.I(6), a.I(1), a.I(2), a.d[3], a.T(4),
                                      a.I(5), a.I(6), "", kTrue);
    a.GiveTextsBack(c);
    c.call.ReturnBool(written != 0);
    return S_OK;
}

HRESULT FileExportCatalogOutlineImage(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* exportOutline = c.Export<decltype(SF1010)>("SF1010", &hr);
    if (!exportOutline) return hr;
    const int written = exportOutline(a.I(0), a.T(1), a.T(2), a.I(3), a.I(4), a.I(5), a.I(6),
                                      a.I(8), a.T(9), a.I(10), a.I(11), a.d[7], "", kTrue);
    a.GiveTextsBack(c);
    c.call.ReturnBool(written != 0);
    return S_OK;
}

HRESULT FileExportImageFromScript(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* exportImage = c.Export<decltype(SF1014)>("SF1014", &hr);
    if (!exportImage) return hr;
    const int written =
        exportImage(a.I(0), a.T(1), a.T(2), a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8),
                    a.I(9), a.I(10), a.d[11], a.I(12), a.I(14), a.T(15), a.I(16), a.I(17),
                    a.T(18), a.I(19), a.I(20), a.I(21), a.I(13));
    a.GiveTextsBack(c);
    c.call.ReturnBool(written != 0);
    return S_OK;
}

// The ring texts: cut at their first NUL, "" when the engine answered 0.
void ReturnPoints(const BodyCall& c, int answered, const std::vector<char>& buffer) {
    c.call.ReturnString(answered ? std::string(buffer.data()) : std::string());
}

HRESULT FileGetSelectionOutlinePoints(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* points = c.Export<decltype(SF1009)>("SF1009", &hr);
    if (!points) return hr;
    std::vector<char> buffer(kPointsRoom + 1, '\0'); // one more than told: the text always ends
    const int answered =
        points(a.I(0), a.I(3), a.I(4), a.d[5], buffer.data(), kPointsRoom, a.I(1), a.I(2));
    ReturnPoints(c, answered, buffer);
    return S_OK;
}

HRESULT FileGetCatalogOutlinePoints(const BodyCall& c) {
    BodyArgs a;
    HRESULT hr = a.Read(c);
    if (FAILED(hr)) return hr;
    auto* points = c.Export<decltype(SF1011)>("SF1011", &hr);
    if (!points) return hr;
    std::vector<char> buffer(kPointsRoom + 1, '\0');
    const int answered = points(a.I(0), a.T(3), a.T(4), a.I(5), a.I(6), a.I(7), a.I(8), a.I(10),
                                buffer.data(), kPointsRoom, a.I(1), a.I(2), a.d[9]);
    a.GiveTextsBack(c);
    ReturnPoints(c, answered, buffer);
    return S_OK;
}

constexpr NamedBody kBodies[] = {
    {"FileExportOrderFile", FileExportOrderFile},
    {"FileExportSelectionOutlineImage", FileExportSelectionOutlineImage},
    {"FileExportCatalogOutlineImage", FileExportCatalogOutlineImage},
    {"FileExportImageFromScript", FileExportImageFromScript},
    {"FileGetSelectionOutlinePoints", FileGetSelectionOutlinePoints},
    {"FileGetCatalogOutlinePoints", FileGetCatalogOutlinePoints},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
