// Bodies of the Scene class's methods on the scene as a whole that do more than hand their
// arguments on: the supplier lists, which name a supplier by a number the engine reads as
// text, and a generic's finish configuration spelled out with the catalogue's names.
#include "engine/api/exports/application.h"
#include "engine/api/exports/catalogue_dictionary.h"
#include "engine/api/exports/catalogue_files.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_headings.h"
#include "wrapper/finishes_config.h"
#include "wrapper/method_body.h"

#include <cstring>
#include <string>

namespace orvantis {

namespace {

// Room for what the engine writes without being told a size, one byte more than it may
// write, so that every text ends.
constexpr int kCatalogNameRoom = 260;
constexpr int kLanguageRoom = 128;
constexpr int kTypeNameRoom = 256;
constexpr int kFinishCodeRoom = 32;
constexpr int kFinishNameRoom = 128;

std::string Text(const char* buffer, size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

// The supplier is named by its identifier, which the class takes as a number: the engine is
// given that number's decimal text, never the number taken for an address.
HRESULT SupplierList(const BodyCall& c, bool idOfEntry) {
    LONG session = 0, supplier = 0, heading = 0, rank = 0;
    bool factorized = false;
    HRESULT hr = c.Long(0, &session);
    if (SUCCEEDED(hr)) hr = c.Long(1, &supplier);
    if (SUCCEEDED(hr)) hr = c.Long(2, &heading);
    if (SUCCEEDED(hr)) hr = c.Bool(3, &factorized);
    if (SUCCEEDED(hr) && idOfEntry) hr = c.Long(4, &rank);
    if (FAILED(hr)) return hr;
    const std::string identifier = std::to_string(supplier);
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

// A catalogue named without an extension is the ".cat" file of that name; a name that has one
// already is used as it stands.
std::string CatalogueFile(std::string name) {
    const size_t folder = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) name += ".cat";
    return name;
}

HRESULT GenericGetExpandedFinishesConfig(const BodyCall& c) {
    LONG session = 0, generic = 0;
    std::string config;
    HRESULT hr = c.Long(0, &session);
    if (SUCCEEDED(hr)) hr = c.Long(1, &generic);
    if (SUCCEEDED(hr)) hr = c.Text(2, &config);
    if (FAILED(hr)) return hr;
    auto* catalogName = c.Export<decltype(SG0000)>("SG0000", &hr);
    auto* language = catalogName ? c.Export<decltype(A10008)>("A10008", &hr) : nullptr;
    auto* typeName = language ? c.Export<decltype(CG0004)>("CG0004", &hr) : nullptr;
    auto* finish = typeName ? c.Export<decltype(CG0007)>("CG0007", &hr) : nullptr;
    auto* translate = finish ? c.Export<decltype(CD0005)>("CD0005", &hr) : nullptr;
    if (!translate) return hr;

    char name[kCatalogNameRoom + 1] = {};
    // A generic without a catalogue has no finishes to spell out.
    if (!catalogName(session, int(generic - 1), name) || !name[0]) {
        c.call.ReturnString("");
        return S_OK;
    }
    const std::string file = CatalogueFile(Text(name, sizeof name));
    char code[kLanguageRoom + 1] = {};
    if (!language(session, code)) code[0] = 0;
    const std::string lang = Text(code, sizeof code);

    FinishCatalogue catalogue;
    catalogue.typeName = [&](int type, std::string* out) {
        char text[kTypeNameRoom + 1] = {};
        if (!typeName(session, file.c_str(), int16_t(type), text)) return false;
        *out = Text(text, sizeof text);
        return true;
    };
    catalogue.finish = [&](int type, int rank, std::string* codeOut, std::string* nameOut) {
        char codeText[kFinishCodeRoom + 1] = {}, nameText[kFinishNameRoom + 1] = {};
        if (!finish(session, file.c_str(), int16_t(type), rank, codeText, nameText)) return false;
        *codeOut = Text(codeText, sizeof codeText);
        *nameOut = Text(nameText, sizeof nameText);
        return true;
    };
    if (!lang.empty())
        // Names are looked up in the default session's catalogue dictionary.
        catalogue.translate = [&](const std::string& key) {
            char text[kFinishNameRoom + 1] = {};
            if (!translate(0, key.c_str(), lang.c_str(), text, kFinishNameRoom))
                return std::string();
            return Text(text, sizeof text);
        };
    c.call.ReturnString(ExpandFinishesConfig(config, catalogue));
    return S_OK;
}

constexpr NamedBody kBodies[] = {
    {"SupplierGetObjectsNb", SupplierGetObjectsNb},
    {"SupplierGetObjectId", SupplierGetObjectId},
    {"GenericGetExpandedFinishesConfig", GenericGetExpandedFinishesConfig},
};
const BodyTable kTable(kBodies);

} // namespace

} // namespace orvantis
