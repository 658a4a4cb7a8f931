// Bodies of the Scene class's methods on the scene as a whole that do more than hand their
// arguments on: the supplier lists, which name a supplier by a number the engine reads as
// text.
#include "engine/api/exports/scene_headings.h"
#include "wrapper/method_body.h"

#include <string>

namespace orvantis {

namespace {

// The supplier is named by its identifier: the text the object information gives, or a number
// taken as its decimal text, never the number taken for an address.
HRESULT SupplierList(const BodyCall& c, bool idOfEntry) {
    LONG session = 0, heading = 0, rank = 0;
    std::string identifier;
    bool factorized = false;
    HRESULT hr = c.Long(0, &session);
    if (SUCCEEDED(hr)) hr = c.SupplierIdentifier(1, &identifier);
    if (SUCCEEDED(hr)) hr = c.Long(2, &heading);
    if (SUCCEEDED(hr)) hr = c.Bool(3, &factorized);
    if (SUCCEEDED(hr) && idOfEntry) hr = c.Long(4, &rank);
    if (FAILED(hr)) return hr;
    // Heading 0 of the class is all headings, the engine's -1; ranks count from 1.
    if (idOfEntry) {
        auto* id = c.Export<decltype(SSP001)>("SSP001", &hr);
        if (!id) return hr;
        c.call.ReturnI4(
            id(session, identifier.c_str(), int(heading - 1), factorized ? -1 : 0, int(rank - 1)));
    } else {
        auto* count = c.Export<decltype(SSP000)>("SSP000", &hr);
        if (!count) return hr;
        c.call.ReturnI4(count(session, identifier.c_str(), int(heading - 1), factorized ? -1 : 0));
    }
    return S_OK;
}

HRESULT SupplierGetObjectsNb(const BodyCall& c) {
    return SupplierList(c, false);
}
HRESULT SupplierGetObjectId(const BodyCall& c) {
    return SupplierList(c, true);
}

constexpr NamedBody kBodies[] = {
    {"SupplierGetObjectsNb", SupplierGetObjectsNb},
    {"SupplierGetObjectId", SupplierGetObjectId},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
