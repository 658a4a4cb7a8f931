// Selection: the selection is a set of state bits on the scene's objects, an operation acting
// on every object that has a bit of its mask. Counting and finding objects by mask, setting
// and clearing bits (by hand, by rectangle, by likeness, by id list), marking the objects
// that hang on another one (its constituents and the objects it hosts, recursively), and the
// selection's extents.
#include "engine/base/list.h"
#include "engine/base/dico.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/object_tally.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint32_t kPickExcluded = 0x41a6000;
constexpr uint32_t kPresentExcluded = 0x41a4000;
constexpr uint32_t kSelectableExcluded = 0x45a6000;
constexpr uint32_t kVisibleExcluded = 0x45a6008;
constexpr uint32_t kObj2PartlyAbsent = 0x400;
constexpr uint32_t kAbsent2 = kObj2Absent | kObj2AbsentUnder;
constexpr uint16_t kCompStandAlone = 0x1;
constexpr uint16_t kBlock2OpenDrawing = 0x0002;
// Option word 2: an elevation or the perspective is shown and the 3D store keeps its camera.
constexpr uint32_t kOptions2KeptCameras = 0x400 | 0x800;
constexpr int kNoAnswer = 7;
constexpr unsigned kAskSelectedOnlyText = 376;
constexpr int kTitleMax = 79;

void ApplyBits(const SCENE* s, OBJECT* o, uint32_t bits, int set) {
    const uint32_t state = set ? o->state | bits : o->state & ~bits;
    if (state != o->state) orvex::KeepObjectForUndo(s, o);
    if (set)
        o->state |= bits;
    else
        o->state &= ~bits;
    if (bits & kObjExcludedMask)
        orvex::TallyObjectChanged(s, o);
    else if (set)
        orvex::ObjectMayBeMarkedAt(s, o); // the object may come from a pass that only reads
    if (!(bits & kObjExcludedMask) && (bits & orvex::kLikeObjectsStateRead))
        orvex::LikeObjectMayChangeAt(s, o);
}

bool IsPresent(const OBJECT* o) {
    return !(o->state & kPresentExcluded) && !(o->flags2 & (kObj2PartlyAbsent | kAbsent2));
}

bool IsSelectable(const OBJECT* o) {
    return !(o->state & kSelectableExcluded) && !(o->flags2 & kAbsent2);
}

// A link from a file may name any order: every walk below keeps a visited mark per rank, so
// each object is reached at most once and host or parent cycles cannot loop.
struct WALK {
    std::vector<char> seen;
    explicit WALK(int n) : seen(size_t(n > 0 ? n : 0), 0) {}
    bool Visit(int r) {
        if (r < 0 || size_t(r) >= seen.size() || seen[size_t(r)]) return false;
        seen[size_t(r)] = 1;
        return true;
    }
};

bool IsDependantOf(const OBJECT* o, int32_t order) {
    return o->parent == order || o->host == order;
}

// Appends a rank once; false when the append fails.
bool AppendOnce(LIST* ranks, int32_t rank) {
    if (ranks->FindItem(&rank, 0, 4) >= 0) return true;
    return ranks->AddItem(&rank) != 0;
}

bool IsInt32List(const LIST* l) {
    return l && l->itemSize == 4;
}

// Marks the dependants of an order, level by level; the start is already visited.
int MarkDependantsWalk(SCENE* s, WALK& walk, int32_t order, uint32_t bits, int set,
                       int skipHidden) {
    int count = 0;
    std::vector<int32_t> pending{order};
    std::vector<int32_t> hanging;
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        const orvex::ObjectArray objects(s);
        // What hangs on it from the tally's index, in rank order as the scan finds it.
        hanging.clear();
        const bool indexed = orvex::TallyObjectsHangingOn(s, over, &hanging);
        if (indexed) std::sort(hanging.begin(), hanging.end());
        const int end = indexed ? int(hanging.size()) : s->GetObjectNb();
        for (int k = 0; k < end; ++k) {
            const int r = indexed ? hanging[size_t(k)] : k;
            OBJECT* o = objects[r];
            if (!IsDependantOf(o, over) || o->order == over) continue;
            if (skipHidden && o->IsNotDisplayed()) {
                // Skipped with everything that hangs on it.
                walk.Visit(r);
                continue;
            }
            if (!walk.Visit(r)) continue;
            ApplyBits(s, o, bits, set);
            ++count;
            pending.push_back(int32_t{o->order});
        }
    }
    return count;
}

// Same reference: the user's reference, or the catalogue's when the user gave none.
const char* ShownReference(const OBJECT* o, char* buffer) {
    const char* ref = o->userRef[0] ? o->userRef : o->reference;
    const size_t size = o->userRef[0] ? sizeof o->userRef : sizeof o->reference;
    std::memcpy(buffer, ref, size);
    buffer[size] = 0;
    return buffer;
}

bool SameFinish(const OBJECT* a, const OBJECT* b, int slot) {
    return std::memcmp(&a->pens[slot], &b->pens[slot], sizeof a->pens[slot]) == 0 &&
           std::memcmp(&a->brushes[slot], &b->brushes[slot], sizeof a->brushes[slot]) == 0;
}

// Every criterion asked but the parent one (criterion 0x1000000 is walked by the caller).
bool IsLike(const SCENE* s, const OBJECT* o, const OBJECT* m, uint32_t criteria,
            uint32_t stateMask) {
    if ((criteria & 0x1000) && o->kind != m->kind) return false;
    if (criteria & 0x1) {
        char name[kObjectCatalogNameSize + 1];
        m->GetCatalogName(name);
        if (!o->IsInCatalog(name)) return false;
    }
    if ((criteria & 0x2) && !o->IsSameNameStem(m)) return false;
    if (criteria & 0x4) {
        char a[33], b[33];
        if (std::strcmp(ShownReference(o, a), ShownReference(m, b)) != 0) return false;
    }
    if (criteria & 0x800000) {
        const bool family = o->family != 0 && o->family != -1 && o->family == m->family;
        if (!o->IsSameNameStem(m) && !family) return false;
    }
    if ((criteria & 0x10) && o->category != m->category) return false;
    if (criteria & 0x20) {
        char a[32], b[32];
        o->GetName(a, 32);
        m->GetName(b, 32);
        a[31] = b[31] = 0;
        if (std::strcmp(a, b) != 0) return false;
    }
    if ((criteria & 0x40) && o->pos.x != m->pos.x) return false;
    if ((criteria & 0x80) && o->pos.y != m->pos.y) return false;
    if ((criteria & 0x100) && (o->pos.z != m->pos.z || o->altitudeType != m->altitudeType))
        return false;
    if ((criteria & 0x200) && o->size.x != m->size.x) return false;
    if ((criteria & 0x400) && o->size.y != m->size.y) return false;
    if ((criteria & 0x800) && o->size.z != m->size.z) return false;
    if ((criteria & 0x100000) && o->symbolSize != m->symbolSize) return false;
    if ((criteria & 0x2000000) &&
        std::lround(s->GetObjectScaledValue(o, -1)) != std::lround(s->GetObjectScaledValue(m, -1)))
        return false;
    if ((criteria & 0x2000) && o->quantity != m->quantity) return false;
    if ((criteria & 0x4000) && !SameFinish(o, m, 0)) return false;
    if ((criteria & 0x8000) && !SameFinish(o, m, 1)) return false;
    if ((criteria & 0x10000) && o->topic != m->topic) return false;
    if ((criteria & 0x20000) && o->layer != m->layer) return false;
    if ((criteria & 0x200000) && o->kind == OBJTYPE_LINEARDIMENSION &&
        (m->kind != OBJTYPE_LINEARDIMENSION || (o->putFlags & 0x131) != (m->putFlags & 0x131)))
        return false;
    if ((criteria & 0x80000) && (o->state & stateMask) != (m->state & stateMask)) return false;
    // The same host only: the objects of that host are not matched again from each of them
    // (that would meet the same objects without end).
    if ((criteria & 0x400000) && o->host != m->host) return false;
    return true;
}

// Objects like the model whose parent is `parentOrder`, each with its own sub-tree of
// constituents matched under it first.
int MarkLikeUnder(SCENE* s, WALK& walk, const OBJECT* model, int32_t parentOrder, uint32_t criteria,
                  uint32_t stateMask, uint32_t bits, int set) {
    int count = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->parent != parentOrder || !IsLike(s, o, model, criteria, stateMask)) continue;
        if (!walk.Visit(r)) continue;
        const int32_t order = o->order;
        count += MarkLikeUnder(s, walk, model, order, criteria, stateMask, bits, set);
        ApplyBits(s, s->UseObject(r), bits, set);
        ++count;
    }
    return count;
}

} // namespace

// ---- counting and finding ----

int SCENE::GetSelectionNb(uint32_t mask) const {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!(o->state & mask)) continue;
        if ((o->state & kObjDeleted) && !(mask & kObjDeleted)) continue;
        ++n;
    }
    return n;
}

int SCENE::GetBiSelectionNb(uint32_t mask1, uint32_t mask2) const {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!(o->state & kObjDeleted) && (o->state & mask1) && (o->state & mask2)) ++n;
    }
    return n;
}

int SCENE::GetSelOpenInfo(uint32_t mask, int* closed, int* open) const {
    int c = 0, op = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!(o->state & mask) || !(o->blockFlags2 & kBlock2OpenDrawing)) continue;
        if (o->state & kObjOpen)
            ++op;
        else
            ++c;
    }
    if (closed) *closed = c;
    if (open) *open = op;
    return c + op;
}

int SCENE::GetSelectedObject(uint32_t mask, int32_t n) const {
    if (n < 0) return -1;
    const orvex::ObjectArray objects(this);
    std::vector<int32_t> marked;
    if (mask != 0 && orvex::MarkedRanks(this, mask, &marked)) {
        for (const int32_t i : marked) {
            if ((objects[i]->state & mask) != mask) continue;
            if (n-- == 0) return i;
        }
        return -1;
    }
    for (int i = 0; i < GetObjectNb(); ++i) {
        if ((objects[i]->state & mask) != mask) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

int SCENE::GetSelectionCommonKind(int mask) const {
    int kind = -1;
    for (const int32_t i : orvex::RanksInMask(this, uint32_t(mask))) {
        const OBJECT* o = orvex::PeekObject(this, i);
        if (kind == -1)
            kind = o->kind;
        else if (kind != o->kind)
            return -1;
    }
    return kind;
}

int SCENE::GetObjectToPutFromSelRank(int32_t n) const {
    if (n < 0) return -1;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const uint32_t st = orvex::PeekObject(this, i)->state;
        if (!(st & kObjToBePut) || !(st & kObjCatalogued)) continue;
        if (st & (kObjComponent | kObjDeleted)) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

int SCENE::GetSelectionIdList(uint32_t mask, LIST* ids) const {
    if (!IsInt32List(ids)) return 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!(o->state & mask)) continue;
        if ((o->state & kObjDeleted) && !(mask & kObjDeleted)) continue;
        const int32_t id = o->id;
        if (!ids->AddItem(&id)) return 0;
    }
    if (ids->count > 1) ids->QuickSortOnField(0, 4, 3, 0);
    return 1;
}

// ---- setting and clearing ----

int SCENE::SelectSelection(uint32_t mask, uint32_t bits, int set) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        if (!(o->state & mask)) continue;
        ApplyBits(this, o, bits, set);
        ++n;
    }
    return n;
}

int SCENE::InvertSelection(uint32_t bits) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        // Constituents and group members follow their top object, never the toggle.
        if (o->parent != -1) continue;
        o->state ^= bits;
        if (bits & kObjExcludedMask) orvex::TallyObjectChanged(this, o);
        ++n;
    }
    return n;
}

int SCENE::SetObjectsStateBits(int bits, const int* ranks, int n, int set) {
    if (!ranks) return 0;
    int done = 0;
    for (int k = 0; k < n; ++k) {
        OBJECT* o = UseObject(ranks[k]);
        if (!o) continue;
        ApplyBits(this, o, uint32_t(bits), set);
        ++done;
    }
    return done;
}

int SCENE::SelectIdList(int mask, const LIST* ids) {
    SelectAllObjects(uint32_t(mask), 0);
    if (!IsInt32List(ids)) return 0;
    int found = 0;
    for (int k = 0; k < ids->count; ++k) {
        int32_t id = 0;
        std::memcpy(&id, ids->UseItem(k), 4);
        OBJECT* o = UseObject(GetObjectRankFromId(id));
        if (!o) continue;
        o->state |= uint32_t(mask);
        if (uint32_t(mask) & kObjExcludedMask) orvex::TallyObjectChanged(this, o);
        ++found;
    }
    return found;
}

int SCENE::SelectObjectsInRect2D(uint32_t mask, const RECT2D* rect, int set, int use3D,
                                 int countOnly) {
    if (!rect) return 0;
    // A 3D store whose projection is old (its camera or its clipping changed, as on a change
    // of draw mode) answers that nothing of it lies in the rectangle: projected anew first, as
    // the pointing does, or a selection made just after the change took only the objects
    // taken whole, and kept that partial selection into the other views.
    if (use3D && (store3D.flags & kStoreProjectionOld)) store3D.Observe(0, nullptr);
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!IsSelectable(o)) continue;
        if (o->parent >= 0 && !(o->compFlags & kCompStandAlone)) continue;
        // A cabinet is taken by its own outline, whatever its handle or other constituents
        // stick out; a group, and a cabinet drawn only through its constituents, only whole:
        // every member and its mark.
        bool whole = o->kind == OBJTYPE_GROUP;
        if (!whole && (o->state & kObjHasConstituents)) {
            int32_t first = 0, parts = 0, points = 0;
            whole = use3D ? !store3D.GetEntry3DSpan(i, 1, &first, &parts) || parts <= 0
                          : !UseObjectPlanPoints(i, &points);
        }
        bool inside = false;
        if (whole) {
            RECT2D r;
            GetObjectRect2D(i, &r, 1, 1);
            inside = r.xmax >= r.xmin && r.ymax >= r.ymin && r.xmin >= rect->xmin &&
                     r.xmax <= rect->xmax && r.ymin >= rect->ymin && r.ymax <= rect->ymax;
        } else if (use3D) {
            inside = store3D.IsEntry3DInRect2D(i, rect) != 0;
        } else {
            inside = store2D.IsEntryInRect2D(i, rect) != 0;
        }
        if (!inside) continue;
        ++n;
        if (!countOnly) ApplyBits(this, UseObject(i), mask, set);
    }
    return n;
}

int SCENE::SelectObjectsInRect2D(const RECT2D* rect, int use3D, int add) {
    if (!add) SelectAllObjects(kObjSelected, 0);
    return SelectObjectsInRect2D(kObjSelected, rect, 1, use3D, 0);
}

int SCENE::SelectObjectsByAltitude(int mask, int bottom, int top, int set) {
    // A negative threshold t: at most -t; a positive one: at least t; 0: any value.
    const auto passes = [](int32_t value, int threshold) {
        if (threshold < 0) return int64_t(value) <= -int64_t(threshold);
        if (threshold > 0) return value >= threshold;
        return true;
    };
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        if (!IsPresent(o)) continue;
        int32_t t = 0, b = 0;
        GetObjectTopBottom(i, &t, &b);
        if (!passes(b, bottom) || !passes(t, top)) continue;
        ApplyBits(this, o, uint32_t(mask), set);
        ++n;
    }
    return n;
}

int SCENE::MarkLinearsOfOutlineType(int outlineType, int mask, int bits, int set) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        // Read in place: only the objects given the bits are handed out, not every object.
        const OBJECT* o = orvex::PeekObject(this, i);
        if (o->kind != OBJTYPE_PLANARTICLE && o->kind != OBJTYPE_LINEAR) continue;
        if (!IsPresent(o) || (mask != 0 && !(o->state & uint32_t(mask)))) continue;
        if (!(o->state & kObjCatalogued)) continue;
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        BLOCK b;
        if (!c || !OBJECT_ReadBlock(c, o, &b, file)) continue;
        if (int8_t(b.linearType) != outlineType) continue;
        ApplyBits(this, UseObject(i), uint32_t(bits), set);
        ++n;
    }
    return n;
}

int SCENE::CombineSelectionMasks(int mask1, int mask2, int bits) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        const bool both = (o->state & uint32_t(mask1)) && (o->state & uint32_t(mask2));
        o->state &= ~(uint32_t(mask1) | uint32_t(mask2));
        if (!both) {
            if ((uint32_t(mask1) | uint32_t(mask2)) & kObjExcludedMask)
                orvex::TallyObjectChanged(this, o);
            continue;
        }
        o->state |= uint32_t(bits);
        if ((uint32_t(mask1) | uint32_t(mask2) | uint32_t(bits)) & kObjExcludedMask)
            orvex::TallyObjectChanged(this, o);
        ++n;
    }
    return n;
}

int SCENE::MarkObjectsLike(int bits, const OBJECT* model, int criteria, int stateMask, int set) {
    if (!model) return 0;
    // The model may be an object of this list that the marking changes: compare with a copy.
    const OBJECT m = *model;
    const uint32_t c = uint32_t(criteria);
    WALK walk(GetObjectNb());
    if (c & 0x1000000)
        return MarkLikeUnder(this, walk, &m, m.order, c, uint32_t(stateMask), uint32_t(bits), set);
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        if (!IsLike(this, o, &m, c, uint32_t(stateMask))) continue;
        ApplyBits(this, o, uint32_t(bits), set);
        ++n;
    }
    return n;
}

// ---- dependants ----

int SCENE::MarkConstituents(int order, int bits, int set, int recursive) {
    WALK walk(GetObjectNb());
    walk.Visit(GetObjectRankFromOrder(order));
    int n = 0;
    std::vector<int32_t> pending{order};
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        for (int r = 0; r < GetObjectNb(); ++r) {
            OBJECT* o = orvex::PeekObject(this, r);
            if (o->parent != over || !walk.Visit(r)) continue;
            ApplyBits(this, o, uint32_t(bits), set);
            ++n;
            if (recursive && o->order != over) pending.push_back(int32_t{o->order});
        }
    }
    return n;
}

int SCENE::MarkDependants(int order, int bits, int set, int skipHidden) {
    WALK walk(GetObjectNb());
    walk.Visit(GetObjectRankFromOrder(order));
    return MarkDependantsWalk(this, walk, order, uint32_t(bits), set, skipHidden);
}

namespace {

// Marks the objects of the mask, then what markFrom(order) marks from each of them; returns
// how many were marked. The objects of the mask are taken before any is marked: the bits may
// be in the mask.
template <class MarkFrom>
int MarkMaskAnd(SCENE* s, int mask, int bits, int set, MarkFrom markFrom) {
    const std::vector<int32_t> ranks = orvex::RanksInMask(s, uint32_t(mask));
    int n = 0;
    for (const int r : ranks) {
        ApplyBits(s, s->UseObject(r), uint32_t(bits), set);
        ++n;
    }
    for (const int r : ranks)
        n += markFrom(s->UseObject(r)->order);
    return n;
}

} // namespace

int SCENE::MarkMaskAndDependants(int mask, int bits, int set, int skipHidden) {
    return MarkMaskAnd(this, mask, bits, set,
                       [&](int order) { return MarkDependants(order, bits, set, skipHidden); });
}

int SCENE::MarkSelectionAndDependants(int mask, int bits, int set) {
    return MarkMaskAndDependants(mask, bits, set, 0);
}

int SCENE::MarkSelectionKeepingDependants(int mask, int bits, int keepMask) {
    int n = MarkMaskAndDependants(mask, bits, 1, 1);
    if (keepMask == 0) return n;
    for (const int32_t i : orvex::RanksInMask(this, uint32_t(bits))) {
        const OBJECT* seen = orvex::PeekObject(this, i);
        if (seen->state & (uint32_t(mask) | uint32_t(keepMask))) continue;
        // Handed out for the change only.
        OBJECT* o = UseObject(i);
        o->state &= ~uint32_t(bits);
        if (uint32_t(bits) & kObjExcludedMask) orvex::TallyObjectChanged(this, o);
        --n;
    }
    return n;
}

int SCENE::MarkSelectionAndShownDependants(int mask, int bits) {
    return MarkSelectionKeepingDependants(mask, bits, 0);
}

int SCENE::MarkSelectionAndConstituents(int mask, int bits, int set) {
    return MarkMaskAnd(this, mask, bits, set,
                       [&](int order) { return MarkConstituents(order, bits, set, 1); });
}

int SCENE::CollectDependants(int order, int recursive, LIST* ranks) const {
    if (!IsInt32List(ranks)) return 0;
    // From the tally's index of what hangs on what, level by level in the order of the scan
    // below: the objects of one change are found without a pass over the scene.
    std::vector<int32_t> found;
    if (orvex::TallyObjectsHangingOn(this, order, &found)) {
        const orvex::ObjectArray objects(this);
        std::unordered_set<int32_t> seen{GetObjectRankFromOrder(order)};
        std::vector<int32_t> pending;
        for (;;) {
            std::sort(found.begin(), found.end());
            for (const int32_t r : found) {
                if (!seen.insert(r).second) continue;
                if (!AppendOnce(ranks, r)) return 0;
                if (recursive) pending.push_back(int32_t{objects[r]->order});
            }
            if (pending.empty()) return 1;
            const int32_t over = pending.back();
            pending.pop_back();
            found.clear();
            orvex::TallyObjectsHangingOn(this, over, &found);
        }
    }
    WALK walk(GetObjectNb());
    walk.Visit(GetObjectRankFromOrder(order));
    std::vector<int32_t> pending{order};
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        const orvex::ObjectArray objects(this);
        for (int r = 0; r < GetObjectNb(); ++r) {
            const OBJECT* o = objects[r];
            if (!IsDependantOf(o, over) || o->order == over || !walk.Visit(r)) continue;
            if (!AppendOnce(ranks, r)) return 0;
            if (recursive) pending.push_back(int32_t{o->order});
        }
    }
    return 1;
}

int SCENE::CollectMaskAndDependants(int mask, int withDependants, LIST* ranks) const {
    if (!IsInt32List(ranks)) return 0;
    const orvex::ObjectArray objects(this);
    // Which ranks the list holds, so that a selection of every object is not searched once
    // for each of them; the dependants of each object are gathered apart, then added.
    const int n = GetObjectNb();
    std::vector<char> held(size_t(std::max(n, 0)), 0);
    const auto* items = static_cast<const int32_t*>(ranks->UseItems());
    for (int k = 0; items && k < ranks->count; ++k)
        if (items[k] >= 0 && items[k] < n) held[size_t(items[k])] = 1;
    auto add = [&](int32_t r) {
        if (r >= 0 && r < n && held[size_t(r)]) return true;
        if (!ranks->AddItem(&r)) return false;
        if (r >= 0 && r < n) held[size_t(r)] = 1;
        return true;
    };
    LIST dependants;
    std::memset(static_cast<void*>(&dependants), 0, sizeof dependants);
    dependants.Create(16, int(sizeof(int32_t)));
    int ok = 1;
    for (const int32_t i : orvex::RanksInMask(this, uint32_t(mask))) {
        const OBJECT* o = objects[i];
        if (!add(i)) {
            ok = 0;
            break;
        }
        if (!withDependants) continue;
        dependants.Clear();
        if (!CollectDependants(o->order, 1, &dependants)) {
            ok = 0;
            break;
        }
        const auto* found = static_cast<const int32_t*>(dependants.UseItems());
        for (int k = 0; ok && found && k < dependants.count; ++k)
            if (!add(found[k])) ok = 0;
        if (!ok) break;
    }
    dependants.Destroy();
    if (!ok) return 0;
    if (ranks->count > 1) ranks->QuickSortOnField(0, 4, 3, 0);
    return 1;
}

// ---- geometry of a selection ----

int SCENE::GetMaskRect2D(int mask, RECT2D* out, int store) const {
    if (!out) return 0;
    *out = RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    int used = 0;
    for (const int32_t i : orvex::RanksInMask(this, uint32_t(mask))) {
        const OBJECT* o = orvex::PeekObject(this, i);
        if (o->kind == OBJTYPE_GROUP) continue;
        if (mask != 1 && (o->state & kVisibleExcluded)) continue;
        RECT2D r;
        // Projecting an out-of-date 3D store only refreshes derived view points.
        const int got = store == 0
                            ? store2D.GetEntriesRect2D(i, 1, &r, 0)
                            : const_cast<SCENE2D&>(store3D).GetEntries3DRect2D(i, 1, &r, 0, 0);
        if (!got) continue;
        out->Union(out, &r);
        ++used;
    }
    if (store == 2) out->Clamp(16000);
    return used;
}

int SCENE::GetSelectionRect2D(uint32_t mask, RECT2D* out, int32_t store) const {
    if (!out) return 0;
    // The 3D store answers only while it keeps the camera of a shown elevation or perspective.
    if (store != 0 && !(options2 & kOptions2KeptCameras)) return 0;
    auto* self = const_cast<SCENE*>(this); // the work mark is cleared before returning
    self->SelectAllObjects(kObjTempMark, 0);
    if (mask == 0)
        self->SelectAllObjects(kObjTempMark, 1);
    else
        self->MarkSelectionKeepingDependants(int(mask), int(kObjTempMark), int(kObjCatalogued));
    const int n = GetMaskRect2D(int(kObjTempMark), out, store);
    self->SelectAllObjects(kObjTempMark, 0);
    return n;
}

int SCENE::GetSelectionCentre(int mask, POINT3D* out, int store) const {
    RECT2D r;
    if (!out || GetSelectionRect2D(uint32_t(mask), &r, store) == 0) return 0;
    *out = POINT3D{int32_t((int64_t(r.xmin) + r.xmax) / 2), int32_t((int64_t(r.ymin) + r.ymax) / 2),
                   0, 0};
    // A chain of walls turns about the one end where it holds to the rest of the room.
    int hinges = 0;
    POINT3D hinge{};
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* w = UseObject(i);
        if (w->kind != OBJTYPE_WALL || !(w->state & uint32_t(mask))) continue;
        int outsideEnds = 0, end = -1;
        for (int e = 0; e < 2; ++e) {
            const OBJECT* j = w->neighbour[e] >= 0 ? UseObjectFromOrder(w->neighbour[e]) : nullptr;
            if (!j || (j->state & uint32_t(mask))) continue;
            ++outsideEnds;
            end = e;
        }
        if (outsideEnds != 1) continue;
        double angle = 0;
        w->GetPutPos(end, &hinge, &angle);
        ++hinges;
    }
    if (hinges == 1) *out = hinge;
    return 1;
}

int SCENE::GetTilesAlongSegment(const POINT2D* a, const POINT2D* b, int low, int high,
                                LIST* ranks) const {
    if (!a || !b || !IsInt32List(ranks)) return 0;
    const POINT3D a3{a->x, a->y, 0, 0}, b3{b->x, b->y, 0, 0};
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (o->kind != OBJTYPE_TILE || (o->state & kObjDeleted)) continue;
        int n = 0;
        const POINT3D* pts = store3D.UseEntry3DPartPoints3D(i, 0, &n);
        if (!pts || n <= 0) continue;
        if (!POINT3D::Tab_AreNearSegmentXY(pts, n, &a3, &b3, 10, 1)) continue;
        if (low != high) {
            bool within = true;
            for (int k = 0; k < n && within; ++k)
                within = pts[k].z >= low && pts[k].z <= high;
            if (!within) continue;
        }
        const int32_t rank = i;
        if (!ranks->AddItem(&rank)) return 0;
    }
    return 1;
}

int SCENE::IsPointInSelection(uint32_t mask, const POINT2D* point, unsigned short use3D) const {
    if (!point) return 0;
    auto* self = const_cast<SCENE*>(this); // the work mark is cleared before returning
    self->SelectAllObjects(kObjTempMark, 0);
    self->MarkSelectionAndShownDependants(int(mask), int(kObjTempMark));
    int in = 0;
    for (int i = 0; i < GetObjectNb() && !in; ++i) {
        const OBJECT* o = UseObject(i);
        if (!(o->state & kObjTempMark) || !IsPresent(o) || (o->state & kObjHiddenByLayer)) continue;
        in =
            use3D ? store3D.IsPoint2DInEntry3D(i, point, 1) : store2D.IsPoint2DInEntry(i, point, 1);
    }
    self->SelectAllObjects(kObjTempMark, 0);
    return in ? 1 : 0;
}

int32_t SCENE::GetSelectionTop(uint32_t mask) const {
    int32_t best = INT32_MIN;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (!(UseObject(i)->state & mask)) continue;
        int32_t top = 0;
        GetObjectTopBottom(i, &top, nullptr);
        if (top > best) best = top;
    }
    return best;
}

int32_t SCENE::GetSelectionBottom(uint32_t mask) const {
    int32_t best = INT32_MAX;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (!(UseObject(i)->state & mask)) continue;
        int32_t bottom = 0;
        GetObjectTopBottom(i, nullptr, &bottom);
        if (bottom < best) best = bottom;
    }
    return best;
}

// ---- asking the user ----

int SCENE::ActionOnSelOnly(uint32_t mask, HINSTANCE module, unsigned short titleId) const {
    if (GetSelectionNb(mask) == 0) return kNoAnswer;
    char title[kTitleMax + 1] = {};
    if (module == 0 || ILS(module, titleId, title, sizeof title) <= 0)
        ILS(0, titleId, title, sizeof title);
    return MSG_YesNoCancel(0, 0, title, kAskSelectedOnlyText, nullptr);
}

int SCENE::MarkHostedObjects(int32_t order, uint32_t bits, int set) {
    if (order < 0) return 0;
    // Orders still to visit; each object is reached once, so links that lead round in a
    // circle end the walk.
    const int n = GetObjectNb();
    std::vector<char> reached(size_t(n), 0);
    std::vector<int32_t> pending{order};
    int count = 0;
    while (!pending.empty()) {
        const int32_t over = pending.back();
        pending.pop_back();
        for (int r = 0; r < n; ++r) {
            OBJECT* o = UseObject(r);
            if (reached[size_t(r)] || o->order == order) continue;
            const bool hosted = o->host == over;
            // The host's own constituents are not what it hosts; those of a hosted object are.
            const bool constituent =
                over != order && (o->state & kObjComponent) && o->parent == over;
            if (!hosted && !constituent) continue;
            reached[size_t(r)] = 1;
            ApplyBits(this, o, bits, set);
            ++count;
            pending.push_back(int32_t{o->order});
        }
    }
    return count;
}

int SCENE::SelectAllObjects(uint32_t bits, int set) {
    int changed = 0;
    const orvex::ObjectArray objects(this);
    std::vector<int32_t> marked;
    if (!set && orvex::MarkedRanks(this, bits, &marked)) {
        // Cleared: only the objects that carry a bit change.
        for (const int32_t r : marked) {
            ApplyBits(this, objects[r], bits, 0);
            ++changed;
        }
        return changed;
    }
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = objects[r];
        const uint32_t before = o->state;
        ApplyBits(this, o, bits, set);
        if (o->state != before) ++changed;
    }
    return changed;
}

// The active object is the selected object that carries the active bit.
int SCENE::GetActiveObject() const {
    return GetSelectedObject(kObjActive, 0);
}

int32_t SCENE::GetActiveObjectOrder() const {
    const OBJECT* o = UseObject(GetActiveObject());
    return o ? o->order : -1;
}
