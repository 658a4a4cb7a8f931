// Selection edits: deleting, removing for good, hiding, opening, moving and turning, copying,
// mirroring, repeating, reversing, following a generic height and pasting attributes, each on
// the objects of a selection mask together with what they host and what they are made of.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/edit/undo.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/room_place.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_unlink.h"
#include "engine/model/view/entry_builders.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Objects whose rectangle is never asked for: hidden by their layer, out of the view mode,
// deleted, removed by a choice, absent through their parent, typed constituents.
constexpr uint32_t kInvalidateExcluded = 0x41a6000;
// An elevation or a perspective is current: the 3D entries are projected.
constexpr uint32_t kOptions2Projection = 0xC00;
// Automatic linear dimensions: kind 9 with this state bit.
constexpr uint32_t kObjAutoDimension = 0x200;
// A colour slot without finish.
constexpr uint16_t kUnsetBrush = 0xFFFF;
// Second block flags: the object has an open drawing of its own.
constexpr uint16_t kBlockOpenDrawing = 0x0002;
// Placement flags of an arrow's two heads.
constexpr uint16_t kArrowHeadStart = 0x10;
constexpr uint16_t kArrowHeadEnd = 0x08;
// Paste modes: placed by the cursors with the copies selected; by the cursors; heights kept.
constexpr int kPasteMoveCopies =
    orvex::kPasteByCursors | orvex::kPasteSelect | orvex::kPasteClearFlags2;          // 13
constexpr int kPasteMirrorCopies = orvex::kPasteByCursors | orvex::kPasteClearFlags2; // 9
constexpr int kPasteRepeatByCursors =
    orvex::kPasteByCursors | orvex::kPasteKeepHeights | orvex::kPasteClearFlags2;         // 11
constexpr int kPasteRepeatUnplaced = orvex::kPasteKeepHeights | orvex::kPasteClearFlags2; // 10

int32_t Held(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A list of int32 ranks that frees itself.
struct RankList {
    LIST list;
    RankList() {
        std::memset(static_cast<void*>(&list), 0, sizeof list);
        list.Create(64, int(sizeof(int32_t)));
    }
    ~RankList() { list.Destroy(); }
    RankList(const RankList&) = delete;
    RankList& operator=(const RankList&) = delete;
    int Add(int32_t rank) { return list.AddItem(&rank); }
};

// The ranks of a list, once each, ascending; deleted objects (kept for undo) left out unless
// asked for.
std::vector<int32_t> SortedRanks(const SCENE* s, const LIST& ranks, bool withDeleted) {
    std::vector<int32_t> out;
    const auto* items = static_cast<const int32_t*>(ranks.UseItems());
    for (int i = 0; items && i < ranks.count; ++i) {
        const OBJECT* o = s->UseObject(items[i]);
        if (!o || (!withDeleted && (o->state & kObjDeleted))) continue;
        out.push_back(items[i]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The ranks of the objects of mask and of all their dependants, once each, ascending. A
// deleted object kept for undo that still holds a bit of mask is left out unless the mask
// names deleted objects. Empty when the list could not be made.
std::vector<int32_t> CollectRanks(const SCENE* s, int mask, int withDependants) {
    if (mask == 0) return {};
    RankList ranks;
    if (!s->CollectMaskAndDependants(mask, withDependants, &ranks.list)) return {};
    return SortedRanks(s, ranks.list, (uint32_t(mask) & kObjDeleted) != 0);
}

// The rank of one object and those of all its dependants, as CollectRanks gives them for a mask
// that only that object carries, found without a pass over the scene for the object itself.
std::vector<int32_t> CollectObjectRanks(const SCENE* s, int rank) {
    const OBJECT* object = s->UseObject(rank);
    if (!object) return {};
    RankList ranks;
    if (!ranks.Add(rank) || !s->CollectDependants(object->order, 1, &ranks.list)) return {};
    return SortedRanks(s, ranks.list, false);
}

void SetTempMark(SCENE* s, const std::vector<int32_t>& ranks) {
    for (const int32_t r : ranks)
        s->UseObject(r)->state |= kObjTempMark;
}

// Asks for the redraw of the objects of ranks (ascending), as InvalidateMarkedObjects does for
// a mark that they alone carry.
void InvalidateRanks(SCENE* s, const std::vector<int32_t>& ranks) {
    for (const int32_t r : ranks) {
        const OBJECT* o = s->UseObject(r);
        if (o && !(o->state & kInvalidateExcluded)) s->InvalidateObject(r);
    }
}

void ClearTempMark(SCENE* s) {
    const orvex::ObjectArray objects(s);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = objects[r];
        if (!(o->state & kObjTempMark)) continue;
        orvex::KeepObjectForUndo(s, o);
        o->state &= ~kObjTempMark;
    }
}

// After a transform of the objects marked kObjTempMark: rebuilds those in rebuild (sorted here,
// as an edit of the selection rebuilds in rank order), redraws the marked ones and takes the
// mark off.
//
// `marked` are the ranks that took the mark and `count` the number of objects then. While the
// rebuilds leave the scene as many objects and every marked one still carries the mark, the
// redraw and the mark's removal go over those ranks alone; otherwise (an object added or taken
// away, a mark taken off by a rebuild) over the whole scene, as the marks then say.
void FinishMovedObjects(SCENE* s, std::vector<int32_t>* rebuild, const std::vector<int32_t>& marked,
                        int count) {
    std::sort(rebuild->begin(), rebuild->end());
    RankList list;
    for (const int32_t r : *rebuild)
        list.Add(r);
    orvex::UpdateMovedObjects(s, &list.list);
    bool stillMarked = s->GetObjectNb() == count;
    for (size_t i = 0; stillMarked && i < marked.size(); ++i) {
        const OBJECT* o = s->UseObject(marked[i]);
        stillMarked = o && (o->state & kObjTempMark);
    }
    if (!stillMarked) {
        orvex::InvalidateMarkedObjects(s, kObjTempMark);
        ClearTempMark(s);
        return;
    }
    InvalidateRanks(s, marked);
    for (const int32_t r : marked) {
        OBJECT* o = s->UseObject(r);
        orvex::KeepObjectForUndo(s, o);
        o->state &= ~kObjTempMark;
    }
}

// Whether an opening may take a placement change: its host wall moves with it, or a wall can
// host it where the change puts it (the copy then records that wall).
bool OpeningTakesChange(SCENE* s, OBJECT* moved) {
    if (moved->host >= 0) {
        const OBJECT* wall = s->UseObjectFromOrder(moved->host);
        if (wall && (wall->state & kObjTempMark)) return true;
    }
    return orvex::SetHostWall(s, moved) >= 0;
}

// A scratch scene in global memory, a header copy of its source (same unit, cursors and
// options, no objects), destroyed and freed on every path. `report`: a refused allocation
// shows the out-of-memory message.
class ScratchScene {
  public:
    ScratchScene(const SCENE* source, bool report) {
        void* block = nullptr;
        if (report) {
            block = MM0(nullptr, int(sizeof(SCENE)));
        } else if (HGLOBAL h = GlobalAlloc(GMEM_FIXED, sizeof(SCENE))) {
            block = GlobalLock(h);
            GlobalUnlock(h);
            if (!block) GlobalFree(h);
        }
        if (!block) return;
        std::memset(block, 0, sizeof(SCENE));
        scene_ = static_cast<SCENE*>(block);
        scene_->CreateFromHeader(source);
    }
    ~ScratchScene() {
        if (!scene_) return;
        scene_->Destroy();
        void* block = scene_;
        MM1(&block);
    }
    ScratchScene(const ScratchScene&) = delete;
    ScratchScene& operator=(const ScratchScene&) = delete;
    SCENE* get() const { return scene_; }

  private:
    SCENE* scene_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Deleting and removing

namespace orvex {

int DeleteSelection(SCENE* scene, uint32_t mask) {
    std::vector<int32_t> ranks = CollectRanks(scene, int(mask), 1);
    // An automatic dimension deleted by the user while they are shown is only flagged, so that
    // the automatic update does not bring it back.
    const bool autoShown = (scene->viewMode == 0 && (scene->options1 & kSceneAutoDim2D)) ||
                           (scene->viewMode == 1 && (scene->options1 & kSceneAutoDimEL));
    if (mask == kObjSelected && autoShown) {
        for (size_t i = ranks.size(); i-- > 0;) {
            OBJECT* o = scene->UseObject(ranks[i]);
            if (o->kind != OBJTYPE_LINEARDIMENSION || !(o->state & kObjAutoDimension)) continue;
            o->state |= kObjRemovedByChoice;
            orvex::TallyObjectChangedAt(scene, ranks[i]);
            orvex::UpdateObject(scene, ranks[i], 0);
            ranks.erase(ranks.begin() + std::ptrdiff_t(i));
        }
    }
    std::vector<int32_t> live;
    live.reserve(ranks.size());
    for (const int32_t r : ranks)
        if (!(orvex::PeekObject(scene, r)->state & kObjDeleted)) live.push_back(r);
    scene->MarkObjectsDeleted(live.data(), int(live.size()));
    return int(live.size());
}

int MarkObjectsDeletedFromList(SCENE* scene, LIST* ranks) {
    if (!ranks) return 0;
    const int n = ranks->count;
    for (int i = n - 1; i >= 0; --i) {
        int32_t rank = -1;
        if (ranks->GetItem(&rank, i, 0)) scene->MarkObjectDeleted(rank);
    }
    return n;
}

int DeleteObjectsWithState(SCENE* scene, int mask) {
    const std::vector<int32_t> ranks = CollectRanks(scene, mask, 1);
    if (ranks.empty()) return 0;
    RankList list;
    for (const int32_t r : ranks)
        if (!list.Add(r)) return 0;
    return RemoveObjectsByRanks(scene, &list.list);
}

int RemoveObjectsByRanks(SCENE* scene, LIST* ranks) {
    if (!ranks || ranks->count <= 0) return 0;
    // Only ranks of existing objects, once each, ascending: a bad list removes nothing else.
    std::vector<int32_t> list;
    for (int i = 0; i < ranks->count; ++i) {
        int32_t rank = -1;
        if (ranks->GetItem(&rank, i, 0) && rank >= 0 && rank < scene->GetObjectNb())
            list.push_back(rank);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.empty()) return 0;
    orvex::UndoObjectsShifted(scene);
    orvex::UnlinkObjectsBeforeRemove(scene, list.data(), int(list.size()));
    const std::vector<int32_t> ones(list.size(), 1);
    // Entries first: a store out of step is emptied rather than left drawing other objects.
    auto inStore = [&](int count) {
        std::vector<int32_t> held;
        for (const int32_t r : list)
            if (r < count) held.push_back(r);
        return held;
    };
    if (scene->store2D.GetEntryNb() > 0) {
        const std::vector<int32_t> held = inStore(scene->store2D.GetEntryNb());
        // Those added last (an undo of a drop) leave the index of the others as it is.
        orvex::PlanBoundsRemoving(scene, held, scene->store2D.GetEntryNb());
        if (!held.empty() &&
            !scene->store2D.RemoveEntryRanges(held.data(), ones.data(), int(held.size()))) {
            scene->store2D.Clear();
            orvex::PlanBoundsReplaced(scene);
        }
    }
    if (scene->store3D.GetEntry3DNb() > 0) {
        const std::vector<int32_t> held = inStore(scene->store3D.GetEntry3DNb());
        for (size_t i = held.size(); i-- > 0;)
            if (!scene->store3D.RemoveEntries3D(held[i], 1)) {
                scene->store3D.Clear();
                break;
            }
    }
    LIST* objects = scene->UseMember(kMemberObjects);
    const int before = objects->count;
    const uint32_t block = objects->data;
    objects->RemoveItemRanges(list.data(), ones.data(), int(list.size()));
    // The last objects (an undo of a drop) leave the tally of the others as it is.
    if (list.front() == before - int(list.size()) && list.back() == before - 1)
        orvex::TallyObjectsRemovedAtEnd(scene, before, block);
    else
        orvex::TallyObjectsReplaced(scene);
    orvex::ResetSceneLookupCaches();
    scene->RemoveUnusedGenerics(nullptr);
    return int(list.size());
}

// ---------------------------------------------------------------------------------------
// Hiding and opening

int HideSelection(SCENE* scene, uint32_t mask, int hide) {
    const std::vector<int32_t> ranks = CollectRanks(scene, int(mask), 1);
    SetTempMark(scene, ranks);
    int n = 0;
    for (const int32_t r : ranks) {
        scene->UseObject(r)->state &= ~kObjTempMark;
        scene->InvalidateObject(r);
        OBJECT* o = scene->UseObject(r);
        if (hide)
            o->state |= kObjHidden;
        else
            o->state &= ~kObjHidden;
        if (r < scene->store2D.GetEntryNb())
            scene->store2D.SetEntriesStateBits(r, 1, 0x1, hide ? 1 : 0);
        orvex::PlanBoundsChanged(scene, r);
        if (r < scene->store3D.GetEntry3DNb())
            scene->store3D.SetEntries3DStateBits(r, 1, 0x1, hide ? 1 : 0);
        ++n;
    }
    return n;
}

int OpenSelection(SCENE* scene, uint32_t mask, int open) {
    const std::vector<int32_t> ranks = CollectRanks(scene, int(mask), 1);
    SetTempMark(scene, ranks);
    int n = 0;
    for (const int32_t r : ranks) {
        OBJECT* o = scene->UseObject(r);
        o->state &= ~kObjTempMark;
        if (open)
            o->state |= kObjOpen;
        else
            o->state &= ~kObjOpen;
        if ((o->blockFlags2 & kBlockOpenDrawing) && orvex::UpdateObject(scene, r, 0) >= 0) ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------
// Redraw and entries

void InvalidateMarkedObjects(SCENE* scene, int mask) {
    // Redrawing an object adds rectangles, never objects: the view holds over the pass.
    const orvex::ObjectArray objects(scene);
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = objects[r];
        if ((o->state & uint32_t(mask)) && !(o->state & kInvalidateExcluded))
            scene->InvalidateObject(r);
    }
}

void MoveObjectsEntries(SCENE* scene, int32_t rank, int n, int32_t dx, int32_t dy, int32_t dz) {
    if (rank < 0 || n <= 0) return;
    if (rank < scene->store2D.GetEntryNb()) scene->store2D.MoveEntries(rank, n, dx, dy);
    orvex::PlanBoundsChanged(scene, rank, n);
    const int count3D = scene->store3D.GetEntry3DNb();
    if (rank >= count3D) return;
    n = std::min(n, count3D - rank);
    int32_t first = 0, total = 0;
    if (!scene->store3D.GetEntry3DSpan(rank, n, &first, &total)) return;
    const auto* entries = static_cast<const INDEX*>(scene->store3D.layer0.clusters.UseItems());
    const int entryCount = scene->store3D.layer0.clusters.count;
    for (int32_t e = first; entries && e < first + total && e < entryCount; ++e) {
        for (int32_t p = entries[e].first; p < entries[e].first + entries[e].count; ++p) {
            if (p < 0 || p >= scene->store3D.points3D0.clusters.count) break;
            int32_t k = 0;
            auto* points = static_cast<POINT3D*>(scene->store3D.points3D0.UseCluster(p, &k));
            for (int32_t i = 0; points && i < k; ++i) {
                points[i].x = Held(int64_t(points[i].x) + dx);
                points[i].y = Held(int64_t(points[i].y) + dy);
                points[i].z = Held(int64_t(points[i].z) + dz);
            }
        }
    }
    if (scene->options2 & kOptions2Projection)
        EntryBuilders().ProjectEntries3D(&scene->store3D, 7, rank, n);
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Moving and turning

namespace {

// Moves and turns the objects of ranks (ascending, each with all its dependants among them) from
// the source frame to the target frame; openings that find no wall stay. The number moved.
int TransformRanks(SCENE* s, const std::vector<int32_t>& ranks, const POINT3D* source,
                   double sourceZ, double sourceX, double sourceY, const POINT3D* target,
                   double targetZ, double targetX, double targetY) {
    TRANSFORM3D t{};
    t.sourceOrigin = *source;
    t.scaleNumerator = 1.0;
    t.sourceAngleZ = sourceZ;
    t.sourceAngleX = sourceX;
    t.sourceAngleY = sourceY;
    t.targetPosition = *target;
    t.scaleDenominator = 1.0;
    t.targetAngleZ = targetZ;
    t.targetAngleX = targetX;
    t.targetAngleY = targetY;
    if (ranks.empty()) return 0;
    const int count = s->GetObjectNb();
    SetTempMark(s, ranks);
    InvalidateRanks(s, ranks);

    // Exact comparison on purpose: any turn, however small, rebuilds.
    const bool noTurn = targetZ == sourceZ && targetX == sourceX && targetY == sourceY;
    const int32_t dx = Held(int64_t(target->x) - source->x);
    const int32_t dy = Held(int64_t(target->y) - source->y);
    const int32_t dz = Held(int64_t(target->z) - source->z);
    std::vector<int32_t> rebuild;
    int n = 0;
    for (size_t i = ranks.size(); i-- > 0;) {
        const int32_t r = ranks[i];
        OBJECT moved = *s->UseObject(r);
        const int32_t oldZ = moved.pos.z;
        moved.ApplyTransform(&t, moved.kind == OBJTYPE_TILE ? s->IsObjectPathFlat(r) : 1);
        const bool opening = IsOpening(&moved);
        if (opening && !OpeningTakesChange(s, &moved)) continue;
        *s->UseObject(r) = moved;
        orvex::TallyObjectChangedAt(s, r);
        orvex::TransformObjectPath(s, r, &t);
        ++n;
        if (r < s->store2D.GetEntryNb()) {
            if (noTurn && !(moved.state & kObjJoinable) && !(opening && moved.host >= 0)) {
                orvex::MoveObjectsEntries(s, r, 1, dx, dy, dz);
                if (moved.pos.z != oldZ) s->SortObjectInDrawOrder(r);
            } else {
                rebuild.push_back(r);
            }
        } else if (moved.state & kObjJoinable) {
            s->UpdateWallJoins(r);
        }
    }
    FinishMovedObjects(s, &rebuild, ranks, count);
    return n;
}

} // namespace

namespace orvex {

int TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source, double sourceZ,
                       double sourceX, double sourceY, const POINT3D* target, double targetZ,
                       double targetX, double targetY) {
    if (!source || !target) return 0;
    return TransformRanks(scene, CollectRanks(scene, int(mask), 1), source, sourceZ, sourceX,
                          sourceY, target, targetZ, targetX, targetY);
}

} // namespace orvex

namespace orvex {

int TransformObjectAndDependants(SCENE* s, int rank, const POINT3D* source, double sourceZ,
                                 double sourceX, double sourceY, const POINT3D* target,
                                 double targetZ, double targetX, double targetY) {
    if (!s || !source || !target) return 0;
    return TransformRanks(s, CollectObjectRanks(s, rank), source, sourceZ, sourceX, sourceY, target,
                          targetZ, targetX, targetY);
}

} // namespace orvex

namespace orvex {

void MoveSelectionInPlanOfView(SCENE* scene, int mask, const POINT2D* vector) {
    if (!vector) return;
    POINT3D shift{0, 0, 0, 0};
    scene->store3D.elevation.ElevationVector2DToVector3D(1, vector, &shift);
    const POINT3D origin{0, 0, 0, 0};
    TransformSelection(scene, uint32_t(mask), &origin, 0, 0, 0, &shift, 0, 0, 0);
}

int CopyAndTransformSelection(SCENE* scene, int mask, const POINT3D* source, double sourceZ,
                              double sourceX, double sourceY, const POINT3D* target, double targetZ,
                              double targetX, double targetY) {
    if (!source || !target) return 0;
    ScratchScene scratch(scene, false);
    if (!scratch.get()) return 0;
    const CURSOR saved = scene->cursor1;
    auto place = [scene](const POINT3D* p, double z, double x, double y) {
        scene->cursor1.pos.x = p->x;
        scene->cursor1.pos.y = p->y;
        scene->cursor1.pos.z = p->z;
        scene->cursor1.angleZ = z;
        scene->cursor1.angleX = x;
        scene->cursor1.angleY = y;
    };
    place(source, sourceZ, sourceX, sourceY);
    int result = 0;
    if (CopySelectionTo(scene, uint32_t(mask), scratch.get(), orvex::kCopyKeepCursor)) {
        place(target, targetZ, targetX, targetY);
        scene->SelectAllObjects(uint32_t(mask), 0);
        result = PasteTo(scratch.get(), scene, kPasteMoveCopies);
    }
    scene->cursor1 = saved;
    return result;
}

void SelectionMove3D(SCENE* scene, const POINT3D* source, double sourceZ, double sourceX,
                     double sourceY, const POINT3D* target, double targetZ, double targetX,
                     double targetY, int copy, int treatCrash, int crashOption) {
    GetAction(scene, copy ? 2 : 5);
    // Where the room stands matters only to a camera placed on it, which a move leaves placed.
    const bool camera = orvex::CameraGoesWithRoom(scene);
    const orvex::RoomShift roomBefore = camera ? orvex::FindRoomShift(scene) : orvex::RoomShift{};
    // A unit moved without the hob or sink set into the worktop over it takes them along, in
    // the same step: left behind they would stand on nothing once the worktops follow the
    // unit. They are selected for the move only.
    std::vector<int32_t> carried;
    if (!copy) carried = orvex::SetInArticlesOverUnits(scene, kObjSelected);
    auto selectCarried = [&](int on) {
        for (const int32_t id : carried)
            if (const int r = scene->GetObjectRankFromId(id); r >= 0)
                scene->SetObjectState(r, kObjSelected, on);
    };
    selectCarried(1);
    // Everything the designer can select is moved: the scene moves whole, the camera with it,
    // whether its walls are tied to the room's box or were drawn by hand.
    bool everything = !copy && source && target;
    for (int r = 0; r < scene->GetObjectNb() && everything; ++r) {
        const OBJECT* o = orvex::PeekObject(scene, r);
        if (!o || o->parent >= 0 || (o->state & (kObjExcludedMask | kObjNotSelectable))) continue;
        everything = (o->state & kObjSelected) != 0;
    }
    if (copy)
        CopyAndTransformSelection(scene, kObjSelected, source, sourceZ, sourceX, sourceY, target,
                                  targetZ, targetX, targetY);
    else
        TransformSelection(scene, kObjSelected, source, sourceZ, sourceX, sourceY, target, targetZ,
                           targetX, targetY);
    // A selection moved without a turn is not turned by the pushes either: only the user
    // turns what they move.
    const int keepAngle = sourceZ == targetZ && sourceX == targetX && sourceY == targetY;
    if (treatCrash) TreatSelCrash(scene, crashOption, keepAngle);
    // The whole room moved: the camera placed on it goes with it.
    if (everything && keepAngle)
        orvex::CarryCameraBy(scene, int64_t(target->x) - source->x, int64_t(target->y) - source->y);
    else if (camera)
        orvex::CarryCameraWithRoom(scene, roomBefore);
    selectCarried(0);
}

// ---------------------------------------------------------------------------------------
// Mirroring

int MirrorSelection(SCENE* scene, int mask, const POINT3D* centre, double angle, int onLine) {
    if (!centre) return 0;
    const std::vector<int32_t> ranks = CollectRanks(scene, mask, 1);
    if (ranks.empty()) return 0;
    const int count = scene->GetObjectNb();
    SetTempMark(scene, ranks);
    InvalidateRanks(scene, ranks);
    std::vector<int32_t> rebuild;
    int n = 0;
    for (size_t i = ranks.size(); i-- > 0;) {
        const int32_t r = ranks[i];
        OBJECT m = *scene->UseObject(r);
        POINT3D p = m.pos;
        PTM8(&p, 1, &p, centre, angle, onLine ? 1 : 0);
        m.pos = p;
        double a = onLine ? angle + (angle - m.angle) : angle + kPi - (m.angle - angle);
        AG2(&a);
        m.angle = a;
        const bool pathObject =
            m.kind == OBJTYPE_PLAN || m.kind == OBJTYPE_PLANARTICLE || m.kind == OBJTYPE_LINEAR;
        if (!pathObject) {
            m.state ^= kObjReversed;
            if (m.kind == OBJTYPE_ARROW) {
                const uint16_t heads = m.putFlags & (kArrowHeadStart | kArrowHeadEnd);
                uint16_t swapped = 0;
                if (heads & kArrowHeadStart) swapped |= kArrowHeadEnd;
                if (heads & kArrowHeadEnd) swapped |= kArrowHeadStart;
                m.putFlags = uint16_t((m.putFlags & ~(kArrowHeadStart | kArrowHeadEnd)) | swapped);
            }
        }
        if (m.state & kObjCatalogued) m.SwitchToOtherHandElement();
        if (IsOpening(&m) && !OpeningTakesChange(scene, &m)) continue;
        // Swapped by value: the record is packed.
        const int32_t startWall = m.neighbour[0];
        m.neighbour[0] = m.neighbour[1];
        m.neighbour[1] = startWall;
        const double startJoin = m.cutAngle[0];
        m.cutAngle[0] = m.cutAngle[1];
        m.cutAngle[1] = startJoin;
        const bool cutEnds =
            m.kind == OBJTYPE_PLANARTICLE || (m.kind == OBJTYPE_LINEAR && m.subKind == 1);
        if (cutEnds) {
            const uint8_t startCut = m.endCut[0];
            m.endCut[0] = m.endCut[1];
            m.endCut[1] = startCut;
        }
        *scene->UseObject(r) = m;
        orvex::TallyObjectChangedAt(scene, r);
        int32_t count = 0;
        if (POINT3D* path = scene->UseObjectPath(r, &count)) {
            PTM8(path, count, path, centre, angle, onLine ? 1 : 0);
            if (pathObject) PT35(path, count, path);
        }
        if (cutEnds) {
            BLOCKCHOICE cuts[2];
            if (scene->GetObjectStdCuts(r, cuts, 1) > 0) scene->UseObject(r)->MatchCutChoices(0);
        }
        ++n;
        if (r < scene->store2D.GetEntryNb()) rebuild.push_back(r);
    }
    FinishMovedObjects(scene, &rebuild, ranks, count);
    return n;
}

int SymSelection(SCENE* scene, uint32_t mask, const POINT3D* centre, double angle, int onLine,
                 int copy) {
    if (!copy) return MirrorSelection(scene, int(mask), centre, angle, onLine);
    if (!centre) return 0;
    ScratchScene scratch(scene, false);
    SCENE* work = scratch.get();
    if (!work) return 0;
    // A copy that failed leaves the selection as it was: nothing is mirrored or pasted.
    if (!CopySelectionTo(scene, mask, work, orvex::kCopyKeepCursor)) return 0;
    scene->SelectAllObjects(mask, 0);
    work->SelectAllObjects(kObjWorkMark, 1);
    const int n = MirrorSelection(work, kObjWorkMark, centre, angle, onLine);
    // The copies come back unselected.
    work->SelectAllObjects(kObjWorkMark | mask | kObjSelected | kObjActive, 0);
    PasteTo(work, scene, kPasteMirrorCopies);
    return n;
}

// ---------------------------------------------------------------------------------------
// Repeating and reversing

int RepeatSelection(SCENE* scene, int mask, int n) {
    ScratchScene scratch(scene, true);
    SCENE* work = scratch.get();
    if (!work) return 0;
    const bool byCursors = (scene->options1 & kSceneCursorMode) != 0;
    if (!CopySelectionTo(scene, uint32_t(mask), work, byCursors ? orvex::kCopyKeepCursor : 0))
        return 0;
    for (int r = work->GetObjectNb() - 1; r >= 0; --r) {
        OBJECT* o = work->UseObject(r);
        if (o->kind == OBJTYPE_LINEARDIMENSION && (o->state & kObjAutoDimension)) {
            work->RemoveObject(r);
            continue;
        }
        if (o->IsCataloguedAndWith2DOr3D()) o->state |= kObjToBePut;
    }
    work->SelectAllObjects(uint32_t(mask) | kObjSelected | kObjActive, 0);
    // A failed paste gives -1: the remaining copies are still tried, and the last result is
    // returned.
    int result = 1;
    for (int k = 1; k < n && result != 0; ++k)
        result = PasteTo(work, scene, byCursors ? kPasteRepeatByCursors : kPasteRepeatUnplaced);
    return result;
}

int ReverseSelection(SCENE* scene, uint32_t mask) {
    int n = 0;
    for (int r = scene->GetObjectNb() - 1; r >= 0; --r) {
        OBJECT* o = scene->UseObject(r);
        if (!(o->state & mask) || (o->state & kObjDeleted)) continue;
        if (o->kind == OBJTYPE_ANGULARDIMENSION) {
            o->state ^= kObjReversed;
            orvex::UpdateObject(scene, r, 0);
        } else {
            const POINT3D pos = o->pos;
            MoveObject(scene, r, o->altitudeType, &pos, o->angle, o->angleX, o->angleY,
                       (o->state & kObjReversed) ? 0 : 1, 0);
        }
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------
// Generic height and attributes

int SetSelectionGenericHeight(SCENE* scene, int mask, int height) {
    const std::vector<int32_t> ranks = CollectRanks(scene, mask, 1);
    SetTempMark(scene, ranks);
    int n = 0;
    for (size_t i = ranks.size(); i-- > 0;) {
        const int32_t r = ranks[i];
        OBJECT* o = scene->UseObject(r);
        if (!o->FollowsGenericHeight()) continue;
        const bool drawn = r < scene->store3D.GetEntry3DNb();
        if (drawn) scene->InvalidateObject(r);
        o = scene->UseObject(r);
        const int32_t dz = o->SetGenericHeight(height);
        if (dz == 0) continue;
        ++n;
        if (drawn) {
            MoveObjectsEntries(scene, r, 1, 0, 0, dz);
            scene->SortObjectInDrawOrder(r);
            scene->InvalidateObject(r);
        }
    }
    ClearTempMark(scene);
    return n;
}

int PasteAttributesToMask(SCENE* scene, int mask, const OBJECT* model, int attributes,
                          int stateMask) {
    if (!model) return 0;
    const uint32_t a = uint32_t(attributes);
    int n = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        if (!(scene->UseObject(r)->state & uint32_t(mask))) continue;
        scene->InvalidateObject(r);
        OBJECT* o = scene->UseObject(r);
        if (a & 0x40) o->pos.x = model->pos.x;
        if (a & 0x80) o->pos.y = model->pos.y;
        if (a & 0x100) {
            o->pos.z = model->pos.z;
            o->altitudeType = model->altitudeType;
        }
        if (a & 0x200) o->size.x = model->size.x;
        if (a & 0x400 && o->size.y != 0 && model->size.y != 0) o->size.y = model->size.y;
        if (a & 0x800 && o->size.z != 0 && model->size.z != 0) o->size.z = model->size.z;
        if (a & 0x100000) {
            o->symbolSize = model->symbolSize;
            if (o->kind == OBJTYPE_ARROW) {
                if (o->size.y != 0)
                    o->size.y = model->symbolSize;
                else
                    o->size.z = model->symbolSize;
            }
        }
        if (a & 0x2000000) scene->SetObjectScaledValue(o, scene->GetObjectScaledValue(model, -1));
        if (a & 0x2000) o->quantity = model->quantity;
        for (int slot = 0; slot < 2; ++slot) {
            if (!(a & (slot == 0 ? 0x4000u : 0x8000u))) continue;
            if (o->brushes[slot].style == kUnsetBrush || model->brushes[slot].style == kUnsetBrush)
                continue;
            o->pens[slot] = model->pens[slot];
            o->brushes[slot] = model->brushes[slot];
        }
        if (a & 0x10000) o->topic = model->topic;
        if (a & 0x20000) o->layer = model->layer;
        if (a & 0x200000) {
            uint16_t bits = 0;
            if (o->kind == OBJTYPE_LINEARDIMENSION) bits = 0x131;
            if (o->kind == OBJTYPE_TECHNICALSYMBOL) bits = 0x100;
            o->putFlags = uint16_t((o->putFlags & ~bits) | (model->putFlags & bits));
        }
        if (a & 0x80000)
            o->state = (o->state & ~uint32_t(stateMask)) | (model->state & uint32_t(stateMask));
        orvex::TallyObjectChangedAt(scene, r);
        if (a & 0x100) scene->SortObjectInDrawOrder(r);
        if (a & 0xC000) orvex::UpdateObjectColors(scene, r, 1);
        if (a & 0x2300fc0) orvex::UpdateObject(scene, r, 8);
        ++n;
    }
    return n;
}

} // namespace orvex
