// Object geometry helpers for dimensions, moves and paths: the scale and offset through which a
// dimension-like object shows a length, the width it takes from its host, fitting a path
// object to its path, an object's own point list, the gap a sliding constituent may move
// through, an object's place in an elevation and the supplier it belongs to.
#include "engine/model/scene/object_helpers.h"

#include "engine/model/tables/suplist.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Extra data key of an object's own point list.
constexpr int kPointListKey = 6;
// State bit of an object whose own scale factor overrides its host's.
constexpr uint32_t kObjOwnScale = 0x200;
// Component flag of a constituent that slides between its two extra placement points.
constexpr uint16_t kCompSlides = 0x20;
// Run direction of a piece laid along a path (placement flags).
constexpr uint16_t kRunAlong = 0x200;
constexpr uint16_t kRunAgainst = 0x400;
// Option bit 0x80000000 of the scene: automatic plan dimensions. With a creation data version
// above 16 it also means standard hosts show their dimension values from 0.
constexpr uint32_t kAutoPlanDimensions = 0x80000000u;

// Half away from zero, held in 32 bits.
int32_t RoundHeld(double v) {
    if (!(v == v)) return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

int32_t Held(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The scale factor an object carries itself (its measured length or area field).
double OwnScale(const OBJECT* o) {
    const double v = o->value;
    return v != 0 ? v : 1.0;
}

// An object and the constituents that follow it, left out when excluded or without a plan
// outline.
std::vector<int> OutlinedWithConstituents(const SCENE* s, int rank) {
    std::vector<int> out;
    const OBJECT* a = s->UseObject(rank);
    if (!a) return out;
    const int32_t order = a->order;
    for (int i = rank; i < s->GetObjectNb(); ++i) {
        const OBJECT* o = s->UseObject(i);
        if (i > rank && (!(o->state & kObjComponent) || o->parent < order)) break;
        if (o->state & kObjExcludedMask) continue;
        int32_t n = 0;
        if (!s->UseObjectPlanPoints(i, &n)) continue;
        out.push_back(i);
    }
    return out;
}

int ListSupplierOfCatalog(SUPLIST* list, const char* catalog) {
    return list ? list->FindSupplierOfCatalog(catalog) : -1;
}
int ListSupplierById(SUPLIST* list, const char* identifier) {
    return list ? list->FindSupplierFromId(identifier) : -1;
}
const orvex::SUPPLIERLOOKUP kListSupplierLookup{ListSupplierOfCatalog, ListSupplierById};
const orvex::SUPPLIERLOOKUP* g_supplierLookup = &kListSupplierLookup;

} // namespace

namespace orvex {
const SUPPLIERLOOKUP* UseSupplierLookup() {
    return g_supplierLookup;
}
const SUPPLIERLOOKUP* SetSupplierLookup(const SUPPLIERLOOKUP* lookup) {
    const SUPPLIERLOOKUP* old = g_supplierLookup;
    g_supplierLookup = lookup ? lookup : &kListSupplierLookup;
    return old;
}
} // namespace orvex

// ---------------------------------------------------------------------------------------
// Scale and offset of the values dimensions show

void SCENE::GetHostScaleAndOffset(const OBJECT* host, double* scale, double* offset) const {
    double s = 1.0, d = 0.0;
    if (host) {
        switch (host->kind) {
        case OBJTYPE_STANDARD:
            // High standard objects (above half the upper altitude limit) count in two levels.
            if (wallHeight / 2 < host->pos.z) s = 2.0;
            if (!(creationDataVersion > 16 && (options1 & kAutoPlanDimensions))) d = wallThickness;
            break;
        case OBJTYPE_DOOR:
        case OBJTYPE_PLAN:
            break;
        case OBJTYPE_WINDOW:
        case OBJTYPE_RECESS:
            s = 2.0;
            break;
        case OBJTYPE_WALL:
            s = 3.0;
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        default:
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        }
    }
    if (scale) *scale = s;
    if (offset) *offset = d;
}

void SCENE::GetObjectScaleAndOffset(const OBJECT* object, double* scale, double* offset) const {
    double s = 1.0, d = 0.0;
    if (object) {
        s = OwnScale(object);
        const OBJECT* host = object->host >= 0 ? UseObjectFromOrder(object->host) : nullptr;
        if (host == object) host = nullptr;
        if (object->size.z == 0 && host)
            GetHostScaleAndOffset(host, &s, &d);
        else if (object->kind == OBJTYPE_LINEARDIMENSION && !host && object->value > 0)
            d = wallThickness;
        if (object->state & kObjOwnScale) s = OwnScale(object);
    }
    if (scale) *scale = s;
    if (offset) *offset = d;
}

double SCENE::GetObjectScaledValue(const OBJECT* object, double length) const {
    if (!object) return 0;
    if (length == -1) length = object->size.y != 0 ? object->size.y : object->size.z;
    double scale = 1.0, offset = 0.0;
    GetObjectScaleAndOffset(object, &scale, &offset);
    return (length - offset) / scale;
}

void SCENE::SetObjectScaledValue(OBJECT* object, double value) const {
    if (!object) return;
    double scale = 1.0, offset = 0.0;
    GetObjectScaleAndOffset(object, &scale, &offset);
    const int32_t length = RoundHeld(scale * value + offset);
    if (object->size.z != 0)
        object->size.z = length;
    else
        object->size.y = length;
}

// ---------------------------------------------------------------------------------------
// Width from the host, fitting to the path

int SCENE::SetObjectWidthFromHost(OBJECT* object) {
    if (!object || object->host < 0) return 0;
    const OBJECT* host = UseObjectFromOrder(object->host);
    if (!host || host == object) return 0;
    switch (host->kind) {
    case OBJTYPE_PLAN:
    case OBJTYPE_PLANARTICLE:
    case OBJTYPE_LINEAR:
    case OBJTYPE_TILE:
        return 0;
    default:
        break;
    }
    bool across = false;
    if (object->size.z != 0) {
        double az = 0, ax = 0, ay = 0;
        object->GetBuildGeometry(nullptr, nullptr, nullptr, &az, &ax, &ay, nullptr, nullptr);
        // Whole degrees, truncated; a hair below a whole degree (pi * 180 / pi) still counts as it.
        const double degrees = ay * 180.0 / M_PI;
        const double nudged = degrees + (degrees < 0 ? -1e-7 : 1e-7);
        const int whole = int(std::fmod(std::trunc(nudged), 360.0));
        across = whole != 0 && whole != 180 && whole != -180;
    }
    const int32_t length = across ? host->size.z : host->size.x;
    const double hostMm = host->mmPerUnit > 0 ? host->mmPerUnit : 1.0;
    const double sceneMm = mmPerUnit > 0 ? mmPerUnit : 1.0;
    object->size.x = RoundHeld(double(length) * hostMm / sceneMm);
    return 1;
}

int SCENE::FitObjectToPath(int rank, LIST* gaps, int apply) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    int32_t n = 0;
    const POINT3D* points = UseObjectPath(rank, &n);
    if (!points || n <= 0) return 0;
    // The spacings are three int32 a point; a list of single int32 gets the first of each.
    constexpr int kSpacingSize = 3 * int(sizeof(int32_t));
    if (gaps && gaps->itemSize != kSpacingSize && gaps->itemSize != int(sizeof(int32_t))) return 0;
    double direction = o->size.z != 0 ? o->angleY : o->angle;
    // A reversed dimension drawn in plan (one with a depth) is drawn back from the far end of its
    // width to its position (its drawing point is its width, turned half round): its position
    // is the start of its points along its own angle, so that it is drawn over them. Taken from
    // the other end it would be drawn a whole width off, beside what it measures.
    const bool drawnBack =
        o->kind == OBJTYPE_LINEARDIMENSION && o->size.z == 0 && o->size.y != 0;
    if ((o->state & kObjReversed) && !drawnBack) direction += M_PI;
    // The plane of the path: the three doubles of the first price adjustment area hold its
    // normal for path objects; none there means the plan.
    double v[3];
    std::memcpy(v, reinterpret_cast<const uint8_t*>(o) + offsetof(OBJECT, adjust), sizeof v);
    const POINT3DD normal{v[0], v[1], v[2]};
    const POINT3DD* plane = (v[0] != 0 || v[1] != 0 || v[2] != 0) ? &normal : nullptr;

    LIST scratch;
    std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
    const bool direct = gaps && gaps->itemSize == kSpacingSize;
    if (!direct) scratch.Create(8, kSpacingSize);
    POINT3D start{};
    int32_t total = 0;
    const int found = POINT3D::Tab_GetSpacingsAlong(points, n, direction, plane,
                                                    direct ? gaps : &scratch, &start, &total);
    if (found && gaps && !direct) {
        const auto* items = static_cast<const int32_t*>(scratch.UseItems());
        for (int i = 0; i < scratch.count; ++i)
            if (!gaps->AddItem(&items[3 * i])) {
                scratch.Destroy();
                return 0;
            }
    }
    if (!direct) scratch.Destroy();
    if (found && apply) {
        // The path points live in the extra data, which the writes below leave alone.
        o = UseObject(rank);
        o->pos = start;
        o->size.x = total;
        if (o->putFlags & (kRunAlong | kRunAgainst)) {
            points = UseObjectPath(rank, &n);
            const double overall = POINT3D::Tab_GetOverallAngle(points, n, plane);
            o->putFlags = uint16_t(o->putFlags & ~(kRunAlong | kRunAgainst));
            o->putFlags |= AG4(direction, overall, M_PI / 2) ? kRunAlong : kRunAgainst;
        }
    }
    return found;
}

int SCENE::FitObjectToPathSegment(long rank) {
    LIST gaps;
    std::memset(static_cast<void*>(&gaps), 0, sizeof gaps);
    gaps.Create(8, 3 * int(sizeof(int32_t)));
    const int r = FitObjectToPath(int(rank), &gaps, 1);
    gaps.Destroy();
    return r;
}

// ---------------------------------------------------------------------------------------
// An object's own point list

int SCENE::SetObjectPointList(int32_t rank, LIST* list) {
    if (!UseObject(rank) || !list || list->itemSize <= 0 || list->count < 0) return 0;
    const int64_t bytes = int64_t(list->count) * list->itemSize;
    if (bytes > INT32_MAX) return 0;
    const void* items = bytes > 0 ? list->UseItems() : nullptr;
    if (bytes > 0 && !items) return 0;
    return SetObjectExtraData(rank, kPointListKey, items, int(bytes));
}

int SCENE::GetObjectPointList(int32_t rank, LIST* list) {
    if (!UseObject(rank) || !list || list->itemSize <= 0) return 0;
    int32_t bytes = 0;
    const void* data = UseObjectExtraData(rank, kPointListKey, &bytes);
    if (!data || bytes <= 0) return 0;
    // A blob that is no whole number of items was not written by this list: take nothing.
    if (bytes % list->itemSize != 0) return 0;
    return list->AddItems(data, bytes / list->itemSize) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Sliding constituents

int SCENE::FindSlidingGap(int32_t rank, int32_t otherRank, double angle, POINT2D* onObject,
                          POINT2D* onOther, int* edge) {
    const std::vector<int> mine = OutlinedWithConstituents(this, rank);
    if (mine.empty()) return 0;
    const std::vector<int> theirs = OutlinedWithConstituents(this, otherRank);
    double best = 0;
    int found = 0;
    POINT2D bestA{}, bestB{};
    int bestEdge = 0;
    for (int a : mine) {
        int32_t na = 0;
        const POINT2D* pa = UseObjectPlanPoints(a, &na);
        for (int b : theirs) {
            int32_t nb = 0;
            const POINT2D* pb = UseObjectPlanPoints(b, &nb);
            POINT2D qa{}, qb{};
            int e = 0;
            if (!POINT2D::Polygon_GetGapAlongDirection(pa, na, pb, nb, angle, &qa, &qb, &e))
                continue;
            const double d = qa.GetDistanceTo(&qb);
            if (!found || d < best) {
                found = 1;
                best = d;
                bestA = qa;
                bestB = qb;
                bestEdge = e;
            }
        }
    }
    if (!found) return 0;
    if (onObject) *onObject = bestA;
    if (onOther) *onOther = bestB;
    if (edge) *edge = bestEdge;
    return 1;
}

int SCENE::GetSlideEndPoints(int32_t rank, POINT3D* ends) {
    OBJECT* o = UseObject(rank);
    if (!o || !ends || !(o->compFlags & kCompSlides)) return 0;
    OBJECT* parent = UseObjectParent(rank);
    if (!parent || parent == o) return 0;
    POINT3D local[2];
    std::memcpy(static_cast<void*>(local),
                reinterpret_cast<const uint8_t*>(o) + offsetof(OBJECT, ends), sizeof local);
    POINT3D scene[2];
    parent->LocalToScenePoints3D(local, 2, scene);
    POINT3D put{};
    o->GetPutPos(0, &put, nullptr);
    for (int i = 0; i < 2; ++i) {
        ends[i].x = Held(int64_t(scene[i].x) - put.x);
        ends[i].y = Held(int64_t(scene[i].y) - put.y);
        ends[i].z = Held(int64_t(scene[i].z) - put.z);
        ends[i].flags = scene[i].flags;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Place in an elevation

int SCENE::GetObjectElevationPos(int32_t rank, int end) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    POINT3D put{};
    o->GetPutPos(end, &put, nullptr);
    const POINT2D p{put.x, put.y};
    return store3D.elevation.ElevationGetPosFromPoint2D(&p, 1);
}

void SCENE::GetObjectElevationStrip(int32_t rank, POINT2D* p1, POINT2D* p2, POINT2D* p3,
                                    POINT2D* p4) {
    POINT2D pts[4] = {};
    if (const OBJECT* o = UseObject(rank)) {
        const bool reversed = (o->state & kObjReversed) != 0;
        const int n = reversed ? 0 : 1;
        const int32_t z = o->pos.z;
        const int32_t c = GetObjectElevationPos(rank, 1 - n);
        // Half the frame's width along the view and half its height, in camera axes.
        const OBSERVER& ob = store3D.elevation;
        const int32_t d = Held((int64_t(ob.frameCam[1].x) - ob.frameCam[0].x) / 2);
        const int32_t e = Held((int64_t(ob.frameCam[3].z) - ob.frameCam[0].z) / 2);
        const int32_t g = reversed ? -d : d;
        const int32_t h = reversed ? Held(int64_t(c) - d) : Held(int64_t(d) - c);
        const int32_t level = Held(int64_t(z) - e);
        pts[0] = POINT2D{g, level};
        pts[1] = POINT2D{h, level};
        pts[2] = POINT2D{h, Held(-int64_t(e))};
        pts[3] = POINT2D{h, level};
    }
    if (p1) *p1 = pts[0];
    if (p2) *p2 = pts[1];
    if (p3) *p3 = pts[2];
    if (p4) *p4 = pts[3];
}

// ---------------------------------------------------------------------------------------
// Supplier

int SCENE::GetObjectSupplierIndex(int32_t rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    const orvex::SUPPLIERLOOKUP* lookup = orvex::UseSupplierLookup();
    if (o->kind == OBJTYPE_OPEN) {
        // An open object names its supplier in its option text.
        char code[sizeof o->modelChoices + 1] = {};
        std::memcpy(code, reinterpret_cast<const uint8_t*>(o) + offsetof(OBJECT, modelChoices),
                    sizeof o->modelChoices);
        if (!code[0]) return -1;
        return std::max(-1, lookup->findSupplierById(UseSuplist(), code));
    }
    char catalog[kObjectCatalogNameSize + 1];
    o->GetCatalogName(catalog);
    if (!catalog[0]) return -1;
    return std::max(-1, lookup->findSupplierOfCatalog(UseSuplist(), catalog));
}
