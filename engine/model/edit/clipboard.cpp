// Copy and paste between scenes. A second scene serves as the clipboard: copying fills it with
// the chosen objects and everything hanging on them, pasting adds all its objects to another
// scene, moved into that scene's frame and converted to its measure unit.
//
// Links between objects are orders. Every link a copy or a paste writes names an object of
// the set it belongs to, or is -1: a clipboard may come from a damaged or foreign scene, and
// a link that named some unrelated object of the target would tie objects together that the
// user never joined.
#include "engine/base/list.h"
#include "engine/draw/metafile.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_ids.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/estimate/estimate_headings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kObj2ClipboardCleared = 0x10000; // second flag word, cleared on copies
constexpr uint32_t kObj2Pasted08 = 0x0008;
constexpr uint32_t kObj2Pasted10 = 0x0010;
constexpr uint32_t kObj2HeadingByHand = 0x0800;
// Rebuild of a pasted object: host wall again, layers, price, hosted objects.
constexpr uint32_t kUpdatePasted =
    SCENE::kUpdateHostWallAgain | SCENE::kUpdateLayers | SCENE::kUpdatePrice | SCENE::kUpdateHosted;

VLIST* Keys(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
}

// A parent link in the deleted-group form names its group as -order-2.
bool IsDeletedGroupLink(int32_t parent) {
    return parent <= -2;
}
int32_t DeletedGroupOrder(int32_t parent) {
    return int32_t(-int64_t(parent) - 2);
}
int32_t DeletedGroupLink(int32_t order) {
    return int32_t(-int64_t(order) - 2);
}

// The object's picture copied into a handle of its own (kinds 18 and 26); the record then
// holds the copy (no handle when it fails, so nothing is left to release). false when the source
// holds a live picture that could not be copied; a handle that names no picture (a damaged record)
// leaves the copy without one.
bool CopyObjectMetafile(OBJECT* o) {
    if (o->element == 0) return true;
    const uint32_t source = uint32_t(o->element);
    if (o->kind == OBJTYPE_METAFILE) {
        const HMETAFILE copy = METAFILE_Copy(HMETAFILE(source));
        o->element = int32_t(copy);
        return copy != 0 || METAFILE_GetBitsSize(HMETAFILE(source)) <= 0;
    }
    if (o->kind == kObjectKindEnhancedMetafile) {
        const HENHMETAFILE copy = ENHMETAFILE_Copy(HENHMETAFILE(source));
        o->element = int32_t(copy);
        return copy != 0 || ENHMETAFILE_GetBitsSize(HENHMETAFILE(source)) <= 0;
    }
    return true;
}

// T's equivalent of the object's generic. false when the generic exists in the source and
// could not be carried over; an index the source does not hold leaves the copy without one.
bool CarryGeneric(const SCENE* source, SCENE* target, OBJECT* o) {
    if (o->generic < 0) return true;
    if (o->generic >= source->UseMember(kMemberGenerics)->count) {
        o->generic = -1;
        return true;
    }
    const int g = source->CopyGenericTo(o->generic, target);
    if (g < 0) return false;
    o->generic = int16_t(g);
    return true;
}

// Takes back the last object of the list that was appended without ever being built: its
// picture, its extra-data cluster and its record. Nothing else refers to it yet.
void DropLastAppended(SCENE* s) {
    const int rank = s->GetObjectNb() - 1;
    OBJECT* o = s->UseObject(rank);
    if (!o) return;
    orvex::ReleaseObjectMetafile(o);
    if (Keys(s)->clusters.count > rank) s->RemoveObjectExtraData(rank);
    s->UseMember(kMemberObjects)->RemoveItem(rank);
    orvex::TallyObjectRemoved(s, rank);
    orvex::ResetSceneLookupCaches();
}

// A new object's heading, except for a counted object with no amount whose heading the
// target already holds. A heading index the target does not hold is not kept.
void GiveHeading(SCENE* s, int rank) {
    OBJECT* o = s->UseObject(rank);
    if (!o) return;
    const int headings = s->UseMember(kMemberHeadings)->count;
    const bool valid = o->heading >= 0 && o->heading < headings;
    if (o->kind == OBJTYPE_OPEN && o->amount == 0 && valid) return;
    if (!valid && o->heading != -1) {
        o->heading = -1;
        o->flags2 &= ~kObj2HeadingByHand;
    }
    orvex::UpdateObjectHeading(s, rank);
}

// Orders of the target after a copy: the objects it held keep their relative order and come
// first, the copies follow in the relative order they had in the source. Every link is
// resolved in the space it was written in (target orders for the objects it held, source
// orders for the copies); a link that names no object of that space becomes -1, and a
// parent link lost that way takes the constituent bit with it.
void RenumberAfterCopy(SCENE* t, int before) {
    const int n = t->GetObjectNb();
    std::vector<std::pair<int64_t, int>> keys; // (space * 2^32 + old order, rank)
    keys.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const int64_t space = r < before ? 0 : 1;
        keys.emplace_back((space << 32) + (int64_t(t->UseObject(r)->order) + 0x80000000LL), r);
    }
    std::stable_sort(keys.begin(), keys.end());
    // Old order -> new order in each space; the first object wins when a damaged scene holds
    // one order twice.
    std::map<int32_t, int32_t> held, copied;
    for (size_t i = 0; i < keys.size(); ++i) {
        const OBJECT* o = t->UseObject(keys[i].second);
        std::map<int32_t, int32_t>& m = keys[i].second < before ? held : copied;
        m.emplace(int32_t{o->order}, int32_t(i)); // packed field: by value
    }
    auto resolve = [](const std::map<int32_t, int32_t>& m, int32_t link) -> int32_t {
        if (link < 0) return -1;
        auto it = m.find(link);
        return it == m.end() ? -1 : it->second;
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        OBJECT* o = t->UseObject(keys[i].second);
        const std::map<int32_t, int32_t>& m = keys[i].second < before ? held : copied;
        o->host = resolve(m, o->host);
        if (IsDeletedGroupLink(o->parent)) {
            const int32_t group = resolve(m, DeletedGroupOrder(o->parent));
            o->parent = group < 0 ? -1 : DeletedGroupLink(group);
        } else {
            o->parent = resolve(m, o->parent);
        }
        if (o->parent == -1) o->state &= ~kObjComponent;
        for (int end = 0; end < 2; ++end) {
            const int32_t link = resolve(m, o->neighbour[end]);
            if (link < 0 && o->neighbour[end] != -1) o->cutAngle[end] = 0;
            o->neighbour[end] = link;
        }
    }
    for (size_t i = 0; i < keys.size(); ++i)
        t->UseObject(keys[i].second)->order = int32_t(i);
    orvex::ResetSceneLookupCaches();
    orvex::TallyObjectLinksRenumbered(t);
}

// Links of the pasted objects that name no object of the target after a paste that stopped
// early become -1.
void DropDanglingLinks(SCENE* t, int first) {
    orvex::TallyObjectLinksRenumbered(t);
    const int n = t->GetObjectNb();
    auto dangling = [n](int32_t link) { return link < -1 || link >= n; };
    for (int r = first; r < n; ++r) {
        OBJECT* o = t->UseObject(r);
        if (o->host != -1 && dangling(o->host)) o->host = -1;
        if (IsDeletedGroupLink(o->parent)) {
            if (DeletedGroupOrder(o->parent) >= n) o->parent = -1;
        } else if (o->parent != -1 && dangling(o->parent)) {
            o->parent = -1;
        }
        if (o->parent == -1) o->state &= ~kObjComponent;
    }
}

// The rectangle's centre, halves rounded toward zero.
int32_t Middle(int32_t a, int32_t b) {
    return int32_t((int64_t(a) + int64_t(b)) / 2);
}

// Own-unit steps of an object into millimetres; the scene's when the record names none.
double OwnMmPerUnit(const OBJECT* o, double sceneMm) {
    const double mm = o->mmPerUnit;
    return std::isfinite(mm) && mm > 0 ? mm : sceneMm;
}

double ValidMm(double mm) {
    return std::isfinite(mm) && mm > 0 ? mm : 1.0;
}

int16_t ScaledShort(int16_t v, double r) {
    const int32_t s = geom::Round(double(v) * r);
    return int16_t(std::clamp<int32_t>(s, INT16_MIN, INT16_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Copying

namespace orvex {

int CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags) {
    if (!target || target == scene) return 0;

    // A target whose extra data are out of step with its objects takes nothing.
    const int before = target->GetObjectNb();
    VLIST* keys = Keys(target);
    if (keys->clusters.count != before) return 0;

    LIST* targetHeadings = target->UseMember(kMemberHeadings);
    const LIST* headings = scene->UseMember(kMemberHeadings);
    if (targetHeadings->count == 0 && headings->count > 0 &&
        !targetHeadings->AddItems(headings->UseItems(), headings->count))
        return 0;

    scene->MarkSelectionAndDependants(int(mask), int(kObjTempMark), 1);

    LIST* objects = target->UseMember(kMemberObjects);
    int ok = 1;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        OBJECT* o = scene->UseObject(rank);
        if (!(o->state & kObjTempMark)) continue;
        // The mark never stays on the source, also when the copy stops.
        o->state &= ~kObjTempMark;
        if (!ok) continue;
        OBJECT copy = *o;
        copy.state &= ~(kObjHidden | kObjActive);
        if (copy.kind == OBJTYPE_PLANARTICLE) copy.state &= ~kObjAlongPath;
        copy.flags2 &= ~kObj2ClipboardCleared;
        copy.line = -1;
        // Until its picture is copied the record still names the source's.
        if (!CarryGeneric(scene, target, &copy) || !CopyObjectMetafile(&copy)) {
            ok = 0;
            continue;
        }
        if (!objects->AddItem(&copy)) {
            orvex::ReleaseObjectMetafile(&copy);
            ok = 0;
            continue;
        }
        orvex::TallyObjectInserted(target, objects->count - 1);
        if (!keys->AddCluster(nullptr, 0) || !scene->CopyObjectExtraDataTo(rank, target)) {
            DropLastAppended(target);
            ok = 0;
        }
    }
    orvex::ResetSceneLookupCaches();

    // What was copied is put in order, also when the copy stopped: the target stays whole.
    RenumberAfterCopy(target, before);
    for (int r = before; r < target->GetObjectNb(); ++r)
        GiveHeading(target, r);
    RenumberObjects(target);

    CURSOR& cursor = target->cursor1;
    if (flags & orvex::kCopyKeepCursor) {
        cursor.pos = scene->cursor1.pos;
        cursor.angleZ = scene->cursor1.angleZ;
        cursor.angleX = scene->cursor1.angleX;
        cursor.angleY = scene->cursor1.angleY;
    } else {
        RECT2D r;
        scene->GetSelectionRect2D(mask, &r, 0);
        cursor.pos.x = Middle(r.xmin, r.xmax);
        cursor.pos.y = Middle(r.ymin, r.ymax);
        cursor.pos.z = 0;
        cursor.angleZ = cursor.angleX = cursor.angleY = 0;
    }
    target->mmPerUnit = scene->mmPerUnit;
    return ok;
}

// ---------------------------------------------------------------------------------------
// Pasting

int PasteTo(SCENE* scene, SCENE* target, int flags) {
    if (!target || target == scene) return -1;
    const int count = scene->GetObjectNb();

    TRANSFORM3D t{};
    t.scaleNumerator = 1.0;
    t.scaleDenominator = 1.0;
    const bool elevation =
        target->viewMode == 1 && (target->store3D.elevation.flags & kObserverElevation);
    if (flags & orvex::kPasteByCursors) {
        t.sourceOrigin = scene->cursor1.pos;
        t.sourceAngleZ = scene->cursor1.angleZ;
        t.sourceAngleX = scene->cursor1.angleX;
        t.sourceAngleY = scene->cursor1.angleY;
        t.targetPosition = target->cursor1.pos;
        t.targetAngleZ = target->cursor1.angleZ;
        t.targetAngleX = target->cursor1.angleX;
        t.targetAngleY = target->cursor1.angleY;
    } else if (elevation) {
        const OBJECT* first = scene->UseObject(0);
        if (!first) return 1;
        t.sourceOrigin = first->pos;
        t.sourceAngleZ = first->angle;
        t.sourceAngleX = first->angleX;
        t.sourceAngleY = first->angleY;
        GetViewCenter3D(target, &t.targetPosition);
        t.targetAngleZ = target->store3D.elevation.ElevationGetAngle();
        if (!first->IsFlat() && !(first->state & kObjReversed)) t.targetAngleZ += M_PI;
        t.targetAngleX = first->angleX;
        t.targetAngleY = first->angleY;
    } else {
        t.sourceOrigin = scene->cursor1.pos;
        t.sourceAngleZ = scene->cursor1.angleZ;
        t.sourceAngleX = scene->cursor1.angleX;
        t.sourceAngleY = scene->cursor1.angleY;
        GetViewCenter3D(target, &t.targetPosition);
    }
    if (flags & orvex::kPasteKeepHeights) {
        t.sourceOrigin.z = 0;
        t.targetPosition.z = 0;
    }
    const double targetMm = ValidMm(target->mmPerUnit);
    t.scaleNumerator = ValidMm(scene->mmPerUnit);
    t.scaleDenominator = targetMm;
    const double ratio = t.scaleNumerator / t.scaleDenominator;
    if (count == 0) return 1;

    // The clipboard's objects in order; each order's place in the target is known before
    // anything is added, so links to objects pasted later resolve too. A clipboard with gaps
    // or repeated orders (a damaged file) pastes each order once.
    const int before = target->GetObjectNb();
    std::map<int32_t, int> rankOfOrder;
    for (int rank = 0; rank < count; ++rank)
        rankOfOrder.emplace(int32_t{scene->UseObject(rank)->order}, rank);
    std::map<int32_t, int32_t> newOrder;
    for (const auto& [order, rank] : rankOfOrder)
        newOrder.emplace(order, int32_t(before + int(newOrder.size())));
    auto mapLink = [&newOrder](int32_t link) -> int32_t {
        if (link < 0) return -1;
        auto it = newOrder.find(link);
        return it == newOrder.end() ? -1 : it->second;
    };

    int result = 1;
    LIST* objects = target->UseMember(kMemberObjects);
    VLIST* keys = Keys(target);
    if (keys->clusters.count != before) return -1;
    for (const auto& [order, rank] : rankOfOrder) {
        OBJECT c = *scene->UseObject(rank);
        if ((flags & orvex::kPasteSelect) && c.parent == -1) c.state |= kObjSelected;
        if (flags & orvex::kPasteClearFlags2) c.flags2 &= ~(kObj2Pasted08 | kObj2Pasted10);
        c.ApplyTransform(&t, c.kind == OBJTYPE_TILE ? scene->IsObjectPathFlat(rank) : 0);
        c.neighbour[0] = c.neighbour[1] = -1;
        c.cutAngle[0] = c.cutAngle[1] = 0;
        if (IsOpeningKind(c.kind) || c.kind == OBJTYPE_WMF)
            c.hostDistance = geom::Round(double(c.hostDistance) * ratio);
        c.displayUnit = target->unitRank;
        if (!(c.state & kObjCatalogued)) {
            // Sizes are in the object's own unit, which becomes the target's.
            const double r = OwnMmPerUnit(&c, ValidMm(scene->mmPerUnit)) / targetMm;
            c.SetMeasureUnit(target->unitRank);
            POINT3D::Tab_Scale(&c.size, 1, r);
            switch (c.kind) {
            case OBJTYPE_LINEARDIMENSION:
            case OBJTYPE_ARROW:
            case OBJTYPE_ELEVATIONSYMBOL:
            case OBJTYPE_ANGULARDIMENSION:
            case OBJTYPE_RADIUSDIMENSION:
                c.symbolSize = ScaledShort(c.symbolSize, r);
                break;
            case OBJTYPE_WALL:
                c.wallHeight = geom::Round(double(c.wallHeight) * r);
                break;
            default:
                break;
            }
        }
        c.number = ((c.state & kObjNumbered) ? target->CountCommonNumberingObjects()
                                             : target->CountObjectsOfKind(c.kind)) +
                   1;
        c.host = mapLink(c.host);
        if (IsDeletedGroupLink(c.parent)) {
            const int32_t group = mapLink(DeletedGroupOrder(c.parent));
            c.parent = group < 0 ? -1 : DeletedGroupLink(group);
        } else {
            c.parent = mapLink(c.parent);
        }
        if (c.parent == -1) c.state &= ~kObjComponent;

        const int o = target->GetObjectNb();
        c.id = orvex::NextObjectId(target);
        orvex::ObjectIdGiven(target);
        c.order = o;
        // Until its picture is copied the record still names the clipboard's.
        if (!CarryGeneric(scene, target, &c) || !CopyObjectMetafile(&c)) {
            result = -1;
            break;
        }
        if (!keys->AddCluster(nullptr, 0)) {
            orvex::ReleaseObjectMetafile(&c);
            result = -1;
            break;
        }
        if (!scene->CopyObjectExtraDataTo(rank, target) || !objects->AddItem(&c)) {
            orvex::ReleaseObjectMetafile(&c);
            target->RemoveObjectExtraData(o);
            result = -1;
            break;
        }
        orvex::TallyObjectInserted(target, objects->count - 1);
        orvex::ResetSceneLookupCaches();
        TransformObjectPath(target, o, &t);
        GiveHeading(target, o);
    }
    DropDanglingLinks(target, before);

    // Building, in rank order (a store takes an entry only after those before it). An
    // opening goes on its wall once the wall is built: here when the wall comes first, in a
    // second round otherwise; one without a host looks for a wall in that round, when every
    // pasted wall stands.
    std::vector<int32_t> later; // ids
    for (int rank = before; rank < target->GetObjectNb(); ++rank) {
        OBJECT* o = target->UseObject(rank);
        if (IsOpeningKind(o->kind)) {
            const int wall = o->host >= 0 ? target->GetObjectRankFromOrder(o->host) : -1;
            if (wall >= 0 && wall < rank)
                PlaceObjectOnHostWall(target, o, 0);
            else
                later.push_back(+o->id); // packed field: by value
        }
        if (orvex::UpdateObject(target, rank, kUpdatePasted) < 0) {
            // This object and those not built yet go; those built before stay.
            for (int r = target->GetObjectNb() - 1; r >= rank; --r)
                target->RemoveObject(r);
            result = -1;
            break;
        }
    }
    for (int32_t id : later) {
        const int rank = target->GetObjectRankFromId(id);
        if (rank < 0) continue;
        OBJECT* o = target->UseObject(rank);
        if (o->host < 0 && SetHostWall(target, o) < 0) continue;
        o = target->UseObject(rank);
        if (!PlaceObjectOnHostWall(target, o, 0)) continue;
        if (orvex::UpdateObject(target, rank, kUpdatePasted) < 0) {
            target->RemoveObject(rank);
            result = -1;
        }
    }
    return result;
}

} // namespace orvex
