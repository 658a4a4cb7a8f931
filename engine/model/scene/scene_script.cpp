// The scene written as a block script: one call per catalogued object, with its position,
// sizes, angles, handing and outline, so that the design can be rebuilt as a block of a
// catalogue. Positions are written from the room's corner, not from its centre.
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/string.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_script.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Second flag word bits that leave an object out: a constituent is absent, or the object is.
constexpr uint32_t kObj2NotPresent = 0x0400 | kObj2Absent | kObj2AbsentUnder;
// Characters of the script language that a reference must not hold: written as a call name,
// they would open a group, a run or an attribute list.
constexpr const char* kReferenceStoppers = "[]+/{}()";

// The name of an attribute as the block script's attribute table spells it.
std::string Attribute(const char* name) {
    const char* own = SCRIPT_AttributeName(SCRIPT_AttributeIndex(name));
    return own ? own : name;
}

// Restores the decimal separator that was in use, whatever way the writer leaves.
class DecimalPointScope {
  public:
    DecimalPointScope() : previous_(SYSTEM_UseDecSep()[0]) { SYSTEM_SetDecSep('.'); }
    ~DecimalPointScope() { SYSTEM_SetDecSep(previous_); }
    DecimalPointScope(const DecimalPointScope&) = delete;
    DecimalPointScope& operator=(const DecimalPointScope&) = delete;

  private:
    char previous_;
};

// Whether the text list holds any character before its NUL.
bool HasText(const LIST* text) {
    const auto* chars = static_cast<const char*>(text->UseItems());
    return chars && text->count > 0 && chars[0] != 0;
}

// The catalogue name of the scene's first generic, reduced to the file title that objects
// store; empty when the scene has no generic.
std::string FirstGenericCatalog(const SCENE* scene) {
    const char* name = scene->GetGenericCatalogName(0);
    if (!name) return {};
    // The generic's field is 76 bytes; a name that fills it has no NUL.
    const std::string whole(name, strnlen(name, 76));
    char field[kObjectCatalogNameSize];
    OBJECT_StoreCatalogName(field, whole.c_str());
    char title[kObjectCatalogNameSize + 1];
    OBJECT_ReadCatalogName(field, title);
    return title;
}

// A coordinate moved into the room's corner frame: turned by pi when asked, then shifted by the
// room's half-size. Worked out wide, so that no coordinate read from a file overflows.
int32_t Moved(int32_t value, int turnHalf, int32_t roomSize) {
    int64_t v = turnHalf ? -int64_t(value) : int64_t(value);
    v += roomSize / 2;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// An angle in whole degrees within 0-359, rounded half away from zero.
int Degrees(double radians) {
    const int64_t d = orvex::RoundToInt32(radians * 180.0 / M_PI);
    return int(((d % 360) + 360) % 360);
}

// The name of a drawing of the catalogue (2D drawings of geometry set 0, or 3D drawings);
// empty when it has none.
std::string DrawingName(const CATALOG* c, HFILE file, int list, int rank) {
    if (rank < 0) return {};
    char name[128];
    if (!c->GetItemName(name, list, rank, 0, file, int(sizeof name))) return {};
    return name;
}

// The block's own script, empty when it has none.
std::string BlockScript(const CATALOG* c, HFILE file, int block) {
    if (block < 0) return {};
    LSCHAR script;
    script.Create(64, 1);
    std::string text;
    if (c->GetItemText(&script, kCatListBlocks, block, kCellScript, file) && script.count > 0) {
        const auto* chars = static_cast<const char*>(script.UseItems());
        if (chars) text.assign(chars, strnlen(chars, size_t(script.count)));
    }
    script.Destroy();
    return text;
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsPathArticle(uint8_t kind) {
    return kind == OBJTYPE_PLAN || kind == OBJTYPE_PLANARTICLE || kind == OBJTYPE_LINEAR;
}

static_assert(offsetof(CATALOG, topic) == 71);
static_assert(offsetof(CATALOG, subtype) == 1329);

} // namespace

// ---------------------------------------------------------------------------------------
// One coordinate

void OBJECT::GetScriptCoordText(char* buffer, int size, int axis, int parametric,
                                const int32_t sizes[3], const int32_t position[3]) const {
    if (!buffer) return;
    buffer[0] = 0;
    if (axis < 0 || axis > 2) return;
    // Sizes are written in the object's own unit, positions in the scene's.
    const int unitRank = size ? unit : displayUnit;
    if (parametric) {
        if (size) {
            vSize.CoordToString(buffer, axis, unitRank);
            return;
        }
        VPOINT3D at = vPos;
        if (altitudeType == ALTITUDETYPE_UNDER) {
            // A hanging object's placement names its top; the script places its bottom. The
            // height's offset is in the object's unit, the placement's in the scene's.
            VPOINT3D height = vSize;
            height.SetOffset(2, ObjectToSceneUnit(height.GetOffset(2)));
            at.SubtractAxis(2, &height, 2);
        }
        at.CoordToString(buffer, axis, unitRank);
        return;
    }
    const int32_t* values = size ? sizes : position;
    if (!values) return;
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unitRank);
    if (!u) u = MEASUREUNIT_UseFromRank(0);
    u->ValueToText(values[axis], buffer);
}

// ---------------------------------------------------------------------------------------
// The scene as a script

int SCENE::GenerateScript(LSCHAR* out, int markAll, int turnHalf) {
    if (!out || out->itemSize != 1) return 0;
    // Numbers are read back by the script reader, which wants a point whatever the user's
    // separator is; the user's own comes back at the end.
    DecimalPointScope decimalPoint;

    const std::string nameX = Attribute("X"), nameY = Attribute("Y"), nameZ = Attribute("Z");
    const std::string nameL = Attribute("L"), nameP = Attribute("P"), nameH = Attribute("H");
    const std::string nameOZ = Attribute("OZ"), nameOX = Attribute("OX"), nameOY = Attribute("OY");
    const std::string nameCAT = Attribute("CAT"), nameNL = Attribute("NL"),
                      nameGAB = Attribute("GAB"), nameZH = Attribute("ZH");
    const std::string nameIG = Attribute("IG"), nameID = Attribute("ID");
    const std::string name2D = Attribute("2D"), name3D = Attribute("3D");

    std::string mainCatalog = FirstGenericCatalog(this);
    const int32_t box[3] = {room.x, room.y, room.z};

    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if (!o || (o->state & kObjExcludedMask) || (o->flags2 & kObj2NotPresent)) continue;
        if (!(o->state & kObjCatalogued)) continue;
        char catalogName[kObjectCatalogNameSize + 1];
        o->GetCatalogName(catalogName);
        if (mainCatalog.empty()) mainCatalog = catalogName;
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        if (!c) continue;
        o = UseObject(r);
        if (o->kind >= OBJTYPE_DOOR && o->kind <= OBJTYPE_RECESS) continue;
        const std::string reference = orvex::FieldText(o->reference, sizeof o->reference);
        if (reference.find_first_of(kReferenceStoppers) != std::string::npos) continue;

        const bool otherCatalog = !o->IsInCatalog(mainCatalog.c_str());
        const bool marked = (markAll && HasText(out)) || o->HasOwnPlacement() || otherCatalog;
        const std::string mark = !marked ? "" : (o->state & kObjHidden) ? "!" : "&";
        const uint8_t kind = o->kind;
        const bool hanging = o->altitudeType == ALTITUDETYPE_UNDER;

        // Geometry: what the object is built from, its path as outline (a plan article's
        // outline is the ring it is built on).
        POINT3D size{}, position{};
        double az = 0, ax = 0, ay = 0;
        std::vector<POINT3D> outline;
        if (kind == OBJTYPE_PLANARTICLE) {
            ScratchList points2D(int(sizeof(POINT2D)));
            ScratchList points3D(int(sizeof(POINT3D)));
            GetObjectBuildGeometry(r, nullptr, &size, &position, &az, &ax, &ay, nullptr, nullptr,
                                   &points2D, &points3D);
            const auto* p = static_cast<const POINT3D*>(points3D.UseItems());
            if (p) outline.assign(p, p + points3D.count);
        } else {
            GetObjectBuildGeometry(r, nullptr, &size, &position, &az, &ax, &ay, nullptr, nullptr,
                                   nullptr, nullptr);
            int32_t n = 0;
            const POINT3D* p = UseObjectPath(r, &n);
            if (p && n > 0) outline.assign(p, p + n);
        }
        o = UseObject(r);
        if (otherCatalog) {
            // Another catalogue's block would not be built on this scene's outline.
            if (!outline.empty()) continue;
            size = o->size;
            position = o->pos;
            az = o->angle;
            ax = o->angleX;
            ay = o->angleY;
        } else {
            // The stored altitude: a hanging object stays at its top, "ZH" says so.
            position.z = o->pos.z;
        }

        position.x = Moved(position.x, turnHalf, room.x);
        position.y = Moved(position.y, turnHalf, room.y);
        for (POINT3D& p : outline) {
            p.x = Moved(p.x, turnHalf, room.x);
            p.y = Moved(p.y, turnHalf, room.y);
        }
        if (turnHalf) az += M_PI;

        // The call's name; plan, plan article and linear blocks say what they are drawn with,
        // or are called by their own script's name.
        std::string line;
        std::string callName = mark + reference;
        if (IsPathArticle(kind)) {
            BLOCK block{};
            const std::string script = BlockScript(c, file, o->block);
            if (!script.empty()) {
                callName = mark + Trimmed(script.substr(0, script.find('(')));
            } else if (OBJECT_ReadBlock(c, o, &block, file)) {
                const std::string drawing2D =
                    DrawingName(c, file, CATALOG_2DGroup(0).drawings, block.drawing2D);
                const std::string drawing3D =
                    DrawingName(c, file, CATALOG_3DGroup().drawings, block.drawing3D);
                if (!drawing2D.empty()) line += name2D + "(\"" + drawing2D + "\")";
                if (!drawing3D.empty()) line += name3D + "(\"" + drawing3D + "\")";
            }
            o = UseObject(r);
        }

        // Attributes in the order the script reader expects them.
        std::vector<std::string> attributes;
        char text[64];
        const bool parametric = o->IsAtParametricPlacement(box) != 0;
        const int32_t sizes[3] = {size.x, size.y, size.z};
        const int32_t at[3] = {position.x, position.y, position.z};
        if (otherCatalog) {
            // The header's topic and subtype bytes, read signed as the script reader reads them.
            attributes.push_back(nameCAT + "=" + catalogName + ":" +
                                 std::to_string(int(int8_t(c->topic))) + ":" +
                                 std::to_string(int(int8_t(c->subtype))));
        }
        if (!IsPathArticle(kind)) {
            const std::string* names[3] = {&nameX, &nameY, &nameZ};
            for (int axis = 0; axis < 3; ++axis) {
                o->GetScriptCoordText(text, 0, axis, parametric, sizes, at);
                std::string a = *names[axis] + "=" + text;
                if (axis == 2 && hanging && !otherCatalog) a += ", " + nameZH;
                attributes.push_back(a);
            }
        }
        if (kind != OBJTYPE_PLAN) {
            const double angles[3] = {az, ax, ay};
            const std::string* names[3] = {&nameOZ, &nameOX, &nameOY};
            for (int k = 0; k < 3; ++k)
                if (const int d = Degrees(angles[k]); d != 0)
                    attributes.push_back(*names[k] + "=" + std::to_string(d));
        }
        const std::string* sizeNames[3] = {&nameL, &nameP, &nameH};
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == 0 && IsPathArticle(kind)) continue;
            if (axis == 1 && (kind == OBJTYPE_PLAN || kind == OBJTYPE_PLANARTICLE)) {
                attributes.push_back(nameP + "=0");
                continue;
            }
            o->GetScriptCoordText(text, 1, axis, parametric, sizes, at);
            attributes.push_back(*sizeNames[axis] + "=" + text);
        }
        if (o->eltFlags & kObjEltLeft)
            attributes.push_back(nameIG);
        else if (o->eltFlags & kObjEltRight)
            attributes.push_back(nameID);
        if (marked) attributes.push_back(nameNL);
        if (!outline.empty()) {
            std::string points;
            for (const POINT3D& p : outline) {
                char one[64];
                if (p.GetProps() & kPoint3DArcControl)
                    std::snprintf(one, sizeof one, "0/1LC%+d,%d,%d", p.x, p.y, p.z);
                else
                    std::snprintf(one, sizeof one, "%d,%d,%d", p.x, p.y, p.z);
                if (!points.empty()) points += ";";
                points += one;
            }
            attributes.push_back(nameGAB + "=\"" + points + "\"");
        }

        line += callName + "(";
        for (size_t k = 0; k < attributes.size(); ++k)
            line += (k ? ", " : "") + attributes[k];
        line += ")";
        if (HasText(out) && !out->NewLines(1)) return 0;
        if (!out->AddString(line.c_str())) return 0;

        // Its constituents are built by its own block again.
        while (r + 1 < GetObjectNb()) {
            const OBJECT* next = UseObject(r + 1);
            if (!next || !(next->state & kObjComponent) || !IsObjectConstituentOf(r, r + 1)) break;
            ++r;
        }
    }
    return 1;
}
