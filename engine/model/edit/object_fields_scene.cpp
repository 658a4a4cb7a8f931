// Object information by number with the scene's effects: the fields that need the scene to be
// read (distances along the host, groups, descriptions and comments, supplier, generic and
// heading names, counts), and the writes that move, resize, reprice, select or rebuild the
// object rather than only store a value.
#include "engine/model/edit/object_fields_scene.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/set_in_articles.h"

#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/walls.h"
#include "engine/model/tables/suplist.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/wall_facing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The identifier of the supplier delivering the catalogue, from the session's supplier list.
int ListSupplierOfCatalog(SUPLIST* list, const char* catalog, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    const int n = list ? list->FindSupplierOfCatalog(catalog) : -1;
    if (n < 0 || !out || size <= 0) return 0;
    const char* id = list->GetSupplierIdentifier(n);
    const size_t len = std::min(strnlen(id, 32), size_t(size - 1));
    std::memcpy(out, id, len);
    out[len] = 0;
    return 1;
}
orvex::SupplierOfCatalogFinder g_supplierFinder = ListSupplierOfCatalog;

// Flag texts: "1" is on, any other text off.
bool IsOn(const char* text) {
    return std::strcmp(text, "1") == 0;
}

bool HasValue(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t') return true;
    return false;
}

// Comment slots of the description, customer, supplier, fitter and XML fields.
int CommentSlot(unsigned id, bool writing) {
    switch (id) {
    case OBJINFO_DESCRIPTION:
        return writing ? 4 : 0;
    case OBJINFO_COMMENT_CUSTOMER:
        return 2;
    case OBJINFO_COMMENT_SUPPLIER:
        return 3;
    case OBJINFO_COMMENT_FITTER:
        return 1;
    case OBJINFO_XML:
        return 10;
    default:
        return 0;
    }
}

// Discount type bits of a price adjustment's flag word.
constexpr uint16_t kDiscountTypeBits = kAdjustInPoints | kAdjustAmount;

// Ids whose success means the object's colours must be applied again.
bool IsTextureField(unsigned id) {
    return id >= unsigned(OBJINFO_TEXTURE) && id < unsigned(OBJINFO_TEXTURE + kObjectSlotCount);
}

} // namespace

// A length in the scene's unit; 0 when the text is no length.
static int SceneLengthFromText(const SCENE* scene, const char* text, int32_t* out) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(scene->unitRank);
    if (!u) u = MEASUREUNIT_UseFromRank(0);
    return u && HasValue(text) && u->ValueFromText(text, out, 0, 0, HWND(0)) ? 1 : 0;
}

namespace {

// How a written text is read: the one reading the write and the check before it share, so
// that a check never accepts what the write refuses.
enum class FieldReading {
    Refused,      // the text is no value of the field
    ObjectLength, // value.length, in the object's unit
    SceneLength,  // value.length, in the scene's unit
    Number,       // value.number, finite
    AnyText,      // comments, flags and discount kinds take any text
    ByRecord,     // the record's own setter decides (quantity, reference, finishes, the rest)
};
// Who may write a field.
enum class Writer { Anyone, Hosted, Priced };

struct FieldRule {
    unsigned id;
    FieldReading reading;
    Writer writer;
};
// Every field written by number, but the finishes' slots (read by the record, writable always).
constexpr FieldRule kFieldRules[] = {
    {OBJINFO_USERREF, FieldReading::ByRecord, Writer::Anyone},
    {OBJINFO_QUANTITY, FieldReading::ByRecord, Writer::Anyone},
    {OBJINFO_DIMX, FieldReading::ObjectLength, Writer::Anyone},
    {OBJINFO_DIMY, FieldReading::ObjectLength, Writer::Anyone},
    {OBJINFO_DIMZ, FieldReading::ObjectLength, Writer::Anyone},
    {OBJINFO_POSX, FieldReading::SceneLength, Writer::Anyone},
    {OBJINFO_POSY, FieldReading::SceneLength, Writer::Anyone},
    {OBJINFO_POSZ, FieldReading::SceneLength, Writer::Anyone},
    {OBJINFO_DISTLEFTWALL, FieldReading::SceneLength, Writer::Hosted},
    {OBJINFO_DISTRIGHTWALL, FieldReading::SceneLength, Writer::Hosted},
    {OBJINFO_ANGLEXY, FieldReading::Number, Writer::Anyone},
    {OBJINFO_ANGLEYZ, FieldReading::Number, Writer::Anyone},
    {OBJINFO_ANGLEZX, FieldReading::Number, Writer::Anyone},
    {OBJINFO_PRICE, FieldReading::Number, Writer::Priced},
    {OBJINFO_BASEPRICE, FieldReading::Number, Writer::Priced},
    {OBJINFO_GROSSSELLINGPRICE, FieldReading::Number, Writer::Priced},
    {OBJINFO_DISCOUNTVALUE, FieldReading::Number, Writer::Priced},
    {OBJINFO_POINTVALUE, FieldReading::Number, Writer::Priced},
    {OBJINFO_BOTTOMSALESCOEFF, FieldReading::Number, Writer::Priced},
    {OBJINFO_DEFAULTSALESCOEFF, FieldReading::Number, Writer::Priced},
    {OBJINFO_PURCHASECOEFF, FieldReading::Number, Writer::Priced},
    {OBJINFO_DESCRIPTION, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_COMMENT_CUSTOMER, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_COMMENT_SUPPLIER, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_COMMENT_FITTER, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_XML, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_ISPLACED, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_ISSELECTED, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_ISACTIVE, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_ISOPEN, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_TOBEORDERED, FieldReading::AnyText, Writer::Priced},
    {OBJINFO_DISCOUNTTYPE, FieldReading::AnyText, Writer::Anyone},
    {OBJINFO_DISCOUNTABSOLUTE, FieldReading::AnyText, Writer::Anyone},
};

const FieldRule* RuleOf(unsigned id) {
    for (const FieldRule& r : kFieldRules)
        if (r.id == id) return &r;
    return nullptr;
}

struct FieldValue {
    int32_t length = 0;
    double number = 0;
};

FieldReading ReadFieldText(const SCENE& scene, const OBJECT& o, unsigned id, const char* text,
                           FieldValue* value) {
    const FieldRule* rule = RuleOf(id);
    switch (rule ? rule->reading : FieldReading::ByRecord) {
    case FieldReading::ObjectLength:
        return o.DimValueFromText(&value->length, text) ? FieldReading::ObjectLength
                                                         : FieldReading::Refused;
    case FieldReading::SceneLength:
        return SceneLengthFromText(&scene, text, &value->length) ? FieldReading::SceneLength
                                                                 : FieldReading::Refused;
    case FieldReading::Number:
        return ST3(text, &value->number) && std::isfinite(value->number) ? FieldReading::Number
                                                                         : FieldReading::Refused;
    case FieldReading::AnyText:
        return FieldReading::AnyText;
    default:
        return FieldReading::ByRecord;
    }
}

} // namespace

namespace orvex {
SupplierOfCatalogFinder SetSupplierOfCatalogFinder(SupplierOfCatalogFinder finder) {
    SupplierOfCatalogFinder old = g_supplierFinder;
    g_supplierFinder = finder ? finder : ListSupplierOfCatalog;
    return old;
}

bool ObjectFieldIsWritable(const OBJECT& o, unsigned id) {
    const FieldRule* rule = RuleOf(id);
    if (!rule) return IsTextureField(id);
    switch (rule->writer) {
    case Writer::Hosted:
        return o.host >= 0;
    case Writer::Priced:
        return (o.blockFlags & kObjBlockPriced) != 0;
    default:
        return true;
    }
}

bool ObjectFieldAccepts(const SCENE& scene, const OBJECT& o, unsigned id, const char* text) {
    if (!text || !ObjectFieldIsWritable(o, id)) return false;
    FieldValue value;
    switch (ReadFieldText(scene, o, id, text, &value)) {
    case FieldReading::Refused:
        return false;
    case FieldReading::ByRecord: {
        // The fields the record stores itself are tried on a copy: what its own setter refuses.
        OBJECT trial;
        std::memcpy(static_cast<void*>(&trial), &o, sizeof trial);
        return trial.SetField(id, text) != 0;
    }
    default:
        return true;
    }
}

int GetObjectField(SCENE* scene, long rank, unsigned id, char* text, int capacity) {
    if (!text || capacity <= 0) return 0;
    text[0] = 0;
    const OBJECT* o = scene->UseObject(int(rank));
    if (!o) return 0;
    std::string value;
    switch (id) {
    case OBJINFO_DISTLEFTWALL:
    case OBJINFO_DISTRIGHTWALL: {
        int32_t start = 0, end = 0;
        if (!GetHostedObjectDistances(scene, int32_t(rank), &start, &end)) return 0;
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(scene->unitRank);
        if (!u) u = MEASUREUNIT_UseFromRank(0);
        char buffer[64] = "";
        if (u) u->ValueToText(id == OBJINFO_DISTLEFTWALL ? start : end, buffer);
        value = buffer;
        break;
    }
    case OBJINFO_GROUPNAME:
    case OBJINFO_GROUPNUMBER: {
        if (o->parent < 0) return 0;
        scene->GetObjectGroupPath(int(rank), text, capacity, id == OBJINFO_GROUPNUMBER);
        return text[0] ? 1 : 0;
    }
    case OBJINFO_DESCRIPTION: {
        LSCHAR built;
        built.Create(kLsCharStep, 1);
        if (scene->GetObjectBuiltDescription(rank, &built,
                                             kDescUserCatalogOrName | kDescFinishes) &&
            built.count > 0)
            value.assign(static_cast<const char*>(built.UseItems()), size_t(built.count));
        built.Destroy();
        value = value.c_str(); // up to the first NUL
        break;
    }
    case OBJINFO_COMMENT_CUSTOMER:
    case OBJINFO_COMMENT_SUPPLIER:
    case OBJINFO_COMMENT_FITTER:
    case OBJINFO_XML: {
        const char* comment = scene->UseObjectComment(int(rank), CommentSlot(id, false));
        value = comment ? comment : "";
        break;
    }
    case OBJINFO_SUPPLIERID: {
        char catalog[kObjectCatalogNameSize + 1];
        o->GetCatalogName(catalog);
        char supplier[kObjectFieldTextSize] = "";
        if (!catalog[0] ||
            !g_supplierFinder(scene->UseSuplist(), catalog, supplier, int(sizeof supplier)))
            return 0;
        supplier[sizeof supplier - 1] = 0;
        value = supplier;
        break;
    }
    case OBJINFO_COMPONENTLEVEL:
        value = std::to_string(scene->GetObjectConstituentDepth(int(rank)));
        break;
    case OBJINFO_OCCURRENCESNB:
        value = std::to_string(CountIdenticalObjects(scene, int(rank)));
        break;
    case OBJINFO_GENERICNAME: {
        char name[64] = "";
        if (!scene->GetGenericName(o->generic, name)) return 0;
        value = name;
        break;
    }
    case OBJINFO_HEADINGNAME: {
        const auto* h = static_cast<const HEADING*>(scene->UseObjectHeading(int(rank)));
        if (!h) return 0;
        value.assign(h->name, strnlen(h->name, sizeof h->name));
        break;
    }
    case OBJINFO_ISQUOTED:
        value = IsObjectInList(scene, int(rank), nullptr, -1, nullptr, nullptr, 0, 0) ? "1" : "0";
        break;
    case kObjectFieldRoomBehindWall:
        if (o->kind != OBJTYPE_WALL) return 0;
        value = orvex::RoomBehindWall(scene, int(rank)) ? "1" : "0";
        break;
    default: {
        char buffer[kObjectFieldTextSize];
        o->GetField(int(id), buffer, int(sizeof buffer));
        value = buffer;
        break;
    }
    }
    std::snprintf(text, size_t(capacity), "%s", value.c_str());
    return text[0] ? 1 : 0;
}

int SetObjectField(SCENE* scene, long rank, unsigned id, const char* text) {
    OBJECT* o = scene->UseObject(int(rank));
    if (!o || !text) return 0;
    const int r = int(rank);
    FieldValue value;
    if (ReadFieldText(*scene, *o, id, text, &value) == FieldReading::Refused) return 0;
    double number = value.number;
    switch (id) {
    case OBJINFO_DIMX:
    case OBJINFO_DIMY:
    case OBJINFO_DIMZ: {
        const int32_t v = value.length;
        POINT3D size = o->size;
        (id == OBJINFO_DIMX ? size.x : id == OBJINFO_DIMY ? size.y : size.z) = v;
        if (o->kind == OBJTYPE_WALL && id == OBJINFO_DIMX && v != o->size.x) {
            // The walls after it follow its new end.
            const int32_t change = o->ObjectToSceneUnit(v) - o->ObjectToSceneUnit(o->size.x);
            StretchWallChain(scene, r, change);
        }
        // A length read is written: a size the object cannot take leaves it as it was, and a
        // client reads back what it kept.
        SetObjectDim(scene, r, &size);
        return 1;
    }
    case OBJINFO_POSX:
    case OBJINFO_POSY:
    case OBJINFO_POSZ: {
        const int32_t v = value.length;
        POINT3D at = o->pos;
        (id == OBJINFO_POSX ? at.x : id == OBJINFO_POSY ? at.y : at.z) = v;
        // A unit typed elsewhere takes the hob or sink set into the worktop over it, as it does
        // when it is dragged.
        const orvex::SetInArticlesOnUnit carried = orvex::SetInArticlesOverUnit(scene, r);
        MoveObjectToPos(scene, r, &at);
        orvex::CarrySetInArticles(scene, carried);
        return 1;
    }
    case OBJINFO_ANGLEXY:
    case OBJINFO_ANGLEYZ:
    case OBJINFO_ANGLEZX: {
        const double radians = number * M_PI / 180.0;
        const POINT3D at = o->pos;
        // The record is packed: its angles are read by value.
        const double az = id == OBJINFO_ANGLEXY ? radians : double(o->angle);
        const double ax = id == OBJINFO_ANGLEYZ ? radians : double(o->angleX);
        const double ay = id == OBJINFO_ANGLEZX ? radians : double(o->angleY);
        const orvex::SetInArticlesOnUnit carried = orvex::SetInArticlesOverUnit(scene, r);
        MoveObject(scene, r, o->altitudeType, &at, az, ax, ay, (o->state & kObjReversed) ? 1 : 0,
                   1);
        orvex::CarrySetInArticles(scene, carried);
        return 1;
    }
    case OBJINFO_DISTLEFTWALL:
    case OBJINFO_DISTRIGHTWALL:
        return SetHostedObjectDistance(scene, r, value.length, id == OBJINFO_DISTLEFTWALL);
    case OBJINFO_PRICE:
    case OBJINFO_BASEPRICE:
    case OBJINFO_GROSSSELLINGPRICE:
    case OBJINFO_DISCOUNTVALUE:
    case OBJINFO_POINTVALUE:
    case OBJINFO_BOTTOMSALESCOEFF:
    case OBJINFO_DEFAULTSALESCOEFF:
    case OBJINFO_PURCHASECOEFF: {
        const bool written = (o->blockFlags & kObjBlockPriced) != 0;
        if (written) {
            // A coefficient of 0 would wipe the prices it multiplies: it means "none", 1.
            if (id >= OBJINFO_POINTVALUE && number < 0.000001) number = 1.0;
            switch (id) {
            case OBJINFO_PRICE:
                o->price = number;
                break;
            case OBJINFO_BASEPRICE:
                o->basePrice = number;
                break;
            case OBJINFO_GROSSSELLINGPRICE:
                o->grossPrice = number;
                break;
            case OBJINFO_DISCOUNTVALUE:
                o->adjust[2] = number;
                break;
            case OBJINFO_POINTVALUE:
                o->pointValue = number;
                break;
            case OBJINFO_BOTTOMSALESCOEFF:
                o->bottomCoef = number;
                break;
            case OBJINFO_DEFAULTSALESCOEFF:
                o->defaultCoef = number;
                break;
            default:
                o->purchaseCoef = number;
                break;
            }
        }
        if (id != OBJINFO_GROSSSELLINGPRICE && id != OBJINFO_DISCOUNTVALUE)
            CalcObjectRefAndBrutPrices(scene, o, nullptr);
        return written ? 1 : 0;
    }
    case OBJINFO_DESCRIPTION:
    case OBJINFO_COMMENT_CUSTOMER:
    case OBJINFO_COMMENT_SUPPLIER:
    case OBJINFO_COMMENT_FITTER:
    case OBJINFO_XML:
        return scene->SetObjectComment(r, CommentSlot(id, true), text) ? 1 : 0;
    case OBJINFO_ISPLACED:
        scene->SetObjectPresent(r, IsOn(text) ? 1 : 0);
        return 1;
    case OBJINFO_ISSELECTED:
        if (IsOn(text))
            o->state |= kObjSelected;
        else
            o->state &= ~kObjSelected;
        return 1;
    case OBJINFO_ISACTIVE:
        SetActiveObject(scene, IsOn(text) ? r : -1);
        return 1;
    case OBJINFO_ISOPEN:
        if (IsOn(text))
            o->state |= kObjOpen;
        else
            o->state &= ~kObjOpen;
        // An object with a drawing of its own for the open state shows it.
        if (o->blockFlags2 & 0x2) orvex::UpdateObject(scene, r, 0);
        return 1;
    case OBJINFO_TOBEORDERED:
        if (!(o->blockFlags & kObjBlockPriced)) return 0;
        SetObjectOutOfPrice(scene, r, IsOn(text) ? 0 : 1);
        return 1;
    case OBJINFO_DISCOUNTTYPE: {
        const long type = std::strtol(text, nullptr, 10);
        const uint16_t bits = type == 2 ? kAdjustInPoints : type == 1 ? kAdjustAmount : 0;
        o->adjustFlags[2] = uint16_t((o->adjustFlags[2] & ~kDiscountTypeBits) | bits);
        return 1;
    }
    case OBJINFO_DISCOUNTABSOLUTE:
        if (IsOn(text))
            o->adjustFlags[2] |= kAdjustReplaces;
        else
            o->adjustFlags[2] &= uint16_t(~kAdjustReplaces);
        return 1;
    default:
        break;
    }
    const int result = o->SetField(id, text);
    if (result && IsTextureField(id)) orvex::UpdateObjectColors(scene, r, 0);
    return result;
}

} // namespace orvex
