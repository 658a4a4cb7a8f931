// Object removal, numbering and joins.
//
// An object leaves a scene in two steps: deleting only marks it (it stays in the list, hidden,
// with its id complemented, so that undo can bring it back unchanged); removing takes its
// record, extra data and view entries out and shifts every order and link above it. Numbers
// stay dense within each numbering class: the numbered objects form one class, the
// unnumbered objects of each kind another. Walls and planning areas join their neighbours at
// the corners where they meet, and plan articles at the crossing of their front lines.
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_marks.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_unlink.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kOutOfNumbering = kObjRemovedByChoice | kObjAbsentThroughParent;
// Excluded from renumbering and from the join searches: deleted, removed, absent, typed
// constituent, and not shown in the current view mode.
constexpr uint32_t kNotListed = 0x41a4000;
// Update flags of a rebuild.
constexpr uint32_t kUpdateNoRedraw = 0x1;
constexpr uint32_t kUpdateHostedCotes = 0x200;
constexpr uint32_t kUpdateByOrder = 0x400;
constexpr uint32_t kUpdateNoJoins = 0x1000;
// Walls closer to parallel than this (0.01 degree) never join.
constexpr double kParallelTolerance = 0.00017453292519943294;

// Same numbering class: all numbered objects together, or unnumbered objects of one kind.
bool SameNumberingClass(const OBJECT* a, const OBJECT* b) {
    const bool numbered = (a->state & kObjNumbered) != 0;
    if (numbered != ((b->state & kObjNumbered) != 0)) return false;
    return numbered || a->kind == b->kind;
}

// Objects rebuilt when their deleted state changes: what has a drawing of its own.
bool RebuiltWhenDeleted(const OBJECT* o) {
    return o->IsCataloguedAndWith2DOr3D() || o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_WMF ||
           o->kind == OBJTYPE_BMP || o->kind == OBJTYPE_DXF3D;
}

// A link by order that names `removed` becomes -1, one above it comes down by one. Links are
// packed fields of the record: they go by value.
int32_t ShiftedLink(int32_t link, int32_t removed) {
    return link == removed ? -1 : link > removed ? link - 1 : link;
}

// A parent link, also in the deleted-group form -order-2 (-2 and below).
int32_t ShiftedParentLink(int32_t parent, int32_t removed) {
    if (parent >= 0) return ShiftedLink(parent, removed);
    if (parent > -2) return parent;
    const int64_t group = -int64_t(parent) - 2;
    if (group == removed) return -1;
    return group > removed ? parent + 1 : parent; // the group's order comes down by one
}

// The four footprint corners as the join rule counts them: 0 and 1 at end 0 (front and
// back), then round the rectangle to 2 and 3 at end 1 (back and front).
void JoinCorners(OBJECT* o, POINT2D* corners) {
    POINT2D f[4];
    o->GetFootprint2D(f); // (0, 0), (w, 0), (w, d), (0, d) in the wall's frame
    corners[0] = f[0];
    corners[1] = f[3];
    corners[2] = f[2];
    corners[3] = f[1];
}

double PutAngle(OBJECT* o) {
    double a = 0;
    o->GetPutPos(0, nullptr, &a);
    return a;
}

// Whether walls a and b meet end to end as the join rule counts it: not parallel, and a corner
// of one end of a on the opposite-side corner of an end of b (the answer is the same either way
// round). The corners that meet, as JoinCorners numbers them, in *cornerA and *cornerB. It only
// reads the walls.
bool WallCornersMeet(OBJECT* a, OBJECT* b, int* cornerA, int* cornerB) {
    double gap = geom::NormalizeAngle(PutAngle(a) - PutAngle(b));
    if (gap > M_PI) gap -= M_PI; // opposite walls are parallel too
    if (gap < kParallelTolerance || M_PI - gap < kParallelTolerance) return false;
    POINT2D ca[4], cb[4];
    JoinCorners(a, ca);
    JoinCorners(b, cb);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (((i + j) & 1) && PT26(&ca[j], &cb[i], 1)) {
                *cornerA = j;
                *cornerB = i;
                return true;
            }
    return false;
}

// The dimensions of the live wall that hosts an opening follow the opening's change.
void RefreshOpeningHost(SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    if (IsOpening(o) && o->host >= 0) {
        const int host = s->GetObjectRankFromOrder(o->host);
        if (host >= 0 && !(s->UseObject(host)->state & kObjDeleted))
            SCENE_UseObjectRebuild().UpdateObject(s, host, kUpdateHostedCotes | kUpdateNoRedraw);
    }
}

// The drawing entries of an object that was deleted (deleted 1) or brought back (0): rebuilt
// with `rebuildFlags` when it has a drawing of its own, else only marked.
void ShowDeletedState(SCENE* s, int rank, int deleted, uint32_t rebuildFlags) {
    if (RebuiltWhenDeleted(s->UseObject(rank))) {
        SCENE_UseObjectRebuild().UpdateObject(s, rank, rebuildFlags);
    } else {
        s->store2D.SetEntriesStateBits(rank, 1, kEntryDeleted, deleted);
        orvex::PlanBoundsChanged(s, rank);
        s->store3D.SetEntries3DStateBits(rank, 1, kEntryDeleted, deleted);
    }
}

// The objects whose parent is `from` take `to` as their parent (a deleted group's members keep
// it parked as -order - 2); the object at rank `skip` keeps its own.
void MoveGroupMembers(SCENE* s, int32_t from, int32_t to, int skip) {
    const int n = s->GetObjectNb();
    for (int i = 0; i < n; ++i) {
        OBJECT* m = s->UseObject(i);
        if (m->parent != from || i == skip) continue;
        m->parent = to;
        orvex::TallyObjectChangedAt(s, i);
    }
}

} // namespace

// ---- numbering ----

void SCENE::ShiftObjectNumbers(int rank, int inserted) {
    const OBJECT* o = UseObject(rank);
    if (!o) return;
    const int32_t number = o->number;
    const bool marks = (options2 & 0x1) && (viewMode == 0 || viewMode == 1);
    const int n = GetObjectNb();
    // Read through one view of the list: a delete of many objects shifts the numbers once for
    // each of them, and each pass looks at every object.
    const orvex::ObjectArray objects(this);
    for (int i = 0; i < n; ++i) {
        if (i == rank) continue;
        // Only the objects whose number changes are handed out for the change.
        OBJECT* p = objects[i];
        if ((p->state & kOutOfNumbering) || !SameNumberingClass(o, p)) continue;
        int32_t to = p->number;
        if (inserted && p->number >= number)
            to = p->number + 1;
        else if (!inserted && p->number > number)
            to = p->number - 1;
        if (to == p->number) continue;
        const bool numbered = (p->state & kObjNumbered) != 0;
        if (marks && numbered) InvalidateObjectMark(i);
        p = UseObject(i);
        p->number = to;
        if (marks && numbered) InvalidateObjectMark(i);
    }
}

void SCENE::SetObjectNumber(int rank, int number) {
    OBJECT* o = UseObject(rank);
    if (!o || o->number == number) return;
    const int32_t former = o->number;
    InvalidateObjectMark(rank);
    o->number = number;
    o->line = -1;
    InvalidateObjectMark(rank);
    // Only the object's own class moves, so that renumbering never breaks another class.
    const int n = GetObjectNb();
    for (int i = 0; i < n; ++i) {
        if (i == rank) continue;
        OBJECT* p = UseObject(i);
        if ((p->state & kNotListed) || !SameNumberingClass(o, p)) continue;
        int32_t to = p->number;
        if (number < former && p->number >= number && p->number < former)
            to = p->number + 1;
        else if (number > former && p->number > former && p->number <= number)
            to = p->number - 1;
        if (to == p->number) continue;
        p->line = -1;
        InvalidateObjectMark(i);
        p->number = to;
        InvalidateObjectMark(i);
    }
}

// ---- deleting and undeleting ----

namespace {

// Sums over positions 0 .. n - 1 with an addition to every position from one on.
class SuffixAdds {
  public:
    explicit SuffixAdds(size_t n) : tree_(n + 1, 0) {}
    void AddFrom(size_t at, int32_t v) {
        for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += v;
    }
    int32_t At(size_t at) const {
        int32_t sum = 0;
        for (size_t i = at + 1; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

  private:
    std::vector<int32_t> tree_;
};

// The numbers as ShiftObjectNumbers(rank, 0) leaves them after each of the deleted objects in
// turn, found without a pass over the scene for each: a shift takes one from every number above
// the deleted one's in its class, so the class sorted by number stays sorted, and each shift is
// one addition to a run of that order. With `eachShift` the numbers that move are written (and
// their marks redrawn, when shown) at each shift, in rank order, as those passes do it: a pass
// for each costs the objects whose number moves, not the whole scene.
void CloseNumberGaps(SCENE* s, const std::vector<int32_t>& deleted, bool eachShift = false) {
    if (deleted.empty()) return;
    const int n = s->GetObjectNb();
    const orvex::ObjectArray objects(s);
    // Each class by its first member's rank, its members sorted by number (rank on a tie, as
    // the objects lie).
    std::vector<int32_t> classOf(size_t(n), -1);
    std::vector<std::vector<int32_t>> classes;
    std::vector<int32_t> heads;
    for (int i = 0; i < n; ++i) {
        const OBJECT* p = objects[i];
        if (p->state & kOutOfNumbering) continue;
        size_t c = 0;
        while (c < heads.size() && !SameNumberingClass(objects[heads[c]], p))
            ++c;
        if (c == heads.size()) {
            heads.push_back(i);
            classes.emplace_back();
        }
        classOf[size_t(i)] = int32_t(c);
        classes[c].push_back(i);
    }
    std::vector<int32_t> placeOf(size_t(n), -1);
    std::vector<int32_t> numbers(size_t(n), 0);
    for (auto& members : classes) {
        for (const int32_t i : members)
            numbers[size_t(i)] = objects[i]->number;
        std::stable_sort(members.begin(), members.end(), [&](int32_t a, int32_t b) {
            return numbers[size_t(a)] < numbers[size_t(b)];
        });
        for (size_t k = 0; k < members.size(); ++k)
            placeOf[size_t(members[k])] = int32_t(k);
    }
    std::vector<SuffixAdds> shifts;
    shifts.reserve(classes.size());
    for (const auto& members : classes)
        shifts.emplace_back(members.size());
    auto current = [&](int32_t i) {
        return numbers[size_t(i)] +
               shifts[size_t(classOf[size_t(i)])].At(size_t(placeOf[size_t(i)]));
    };
    const bool marks = (s->options2 & 0x1) && (s->viewMode == 0 || s->viewMode == 1);
    for (const int32_t d : deleted) {
        if (d < 0 || d >= n || classOf[size_t(d)] < 0) continue;
        const auto& members = classes[size_t(classOf[size_t(d)])];
        const int32_t gap = current(d);
        // The first member above the gap: the numbers never go down along the order.
        size_t low = 0, high = members.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (current(members[mid]) > gap)
                high = mid;
            else
                low = mid + 1;
        }
        shifts[size_t(classOf[size_t(d)])].AddFrom(low, -1);
        if (!eachShift || low == members.size()) continue;
        std::vector<int32_t> moved(members.begin() + std::ptrdiff_t(low), members.end());
        std::sort(moved.begin(), moved.end());
        for (const int32_t i : moved) {
            const bool numbered = (objects[i]->state & kObjNumbered) != 0;
            if (marks && numbered) s->InvalidateObjectMark(i);
            s->UseObject(i)->number = current(i);
            if (marks && numbered) s->InvalidateObjectMark(i);
        }
    }
    if (eachShift) return;
    for (int i = 0; i < n; ++i) {
        if (classOf[size_t(i)] < 0) continue;
        const int32_t to = current(i);
        if (to == numbers[size_t(i)]) continue;
        const bool numbered = (objects[i]->state & kObjNumbered) != 0;
        if (marks && numbered) s->InvalidateObjectMark(i);
        s->UseObject(i)->number = to;
        if (marks && numbered) s->InvalidateObjectMark(i);
    }
}

// One object marked deleted, its number's gap left open: true when it leaves one to close.
// `redraw`, when given, holds the rectangles its invalidation added before its plan entry was
// emptied ahead of its turn: they are added in its place.
bool MarkDeletedLeavingGap(SCENE* s, int rank, const std::vector<RECT2D>* redraw = nullptr) {
    OBJECT* o = s->UseObject(rank);
    // A second mark would complement the id back while the object stays deleted.
    if (!o || (o->state & kObjDeleted)) return false;
    if (redraw) {
        for (const RECT2D& r : *redraw)
            orvex::AddRedrawRect(s, r);
    } else {
        s->InvalidateObject(rank);
    }
    o = s->UseObject(rank);
    o->id = ~o->id;
    if (o->state & kObjJoinable) {
        // Rebuilt without the bit so that its neighbours drop their joins with it.
        o->state &= ~kObjJoinable;
        SCENE_UseObjectRebuild().UpdateObject(s, rank, kUpdateNoRedraw);
        o = s->UseObject(rank);
        o->state |= kObjJoinable;
    }
    o->state = (o->state & ~(kObjSelected | kObjActive)) | kObjDeleted;
    orvex::TallyObjectChangedAt(s, rank);
    ShowDeletedState(s, rank, 1, kUpdateNoRedraw | kUpdateNoJoins);
    s->UpdateGroupedQuantities(rank);
    RefreshOpeningHost(s, rank);
    o = s->UseObject(rank);
    if (o->kind == OBJTYPE_GROUP) MoveGroupMembers(s, o->order, -o->order - 2, rank);
    return !(o->state & kOutOfNumbering) && o->kind != OBJTYPE_GROUP;
}

} // namespace

void SCENE::MarkObjectDeleted(int rank) {
    if (MarkDeletedLeavingGap(this, rank)) ShiftObjectNumbers(rank, 0);
}

namespace {

// Ascending ranks as ranges of consecutive ranks.
void RankRanges(const std::vector<int32_t>& ranks, std::vector<int32_t>* firsts,
                std::vector<int32_t>* counts) {
    for (const int32_t r : ranks) {
        if (!firsts->empty() && firsts->back() + counts->back() == r) {
            ++counts->back();
            continue;
        }
        firsts->push_back(r);
        counts->push_back(1);
    }
}

// Objects whose entries the delete of others rebuilds before their own turn: walls and
// planning areas drop their joins with a deleted neighbour, and a deleted opening rebuilds its
// wall with the dimensions it hosts. What they draw at their turn is only known then.
bool RebuiltByOthersDelete(const OBJECT* o, bool openings) {
    return o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_PLANNINGAREA ||
           (o->state & kObjJoinable) ||
           (openings && o->kind == OBJTYPE_LINEARDIMENSION && o->host >= 0);
}

using RedrawByRank = std::vector<std::pair<int32_t, std::vector<RECT2D>>>;

// The rectangles that invalidating each object at its turn adds to the scene's list, taken
// ahead without adding them, by rank; the objects met in the order the delete meets them (last
// given first). An object's rectangle takes in its members and constituents still there at its
// turn: each object is marked deleted once its rectangles are taken, as its turn would leave
// it, and every mark is taken back at the end. Objects in `live` are passed over (their turn
// invalidates them itself). Only the marks change while the view is taken: no step keeps a
// record with them, since each object is handed out by its own invalidation before it is
// marked.
RedrawByRank RedrawRectsAtTheirTurn(SCENE* s, const int32_t* ranks, int n,
                                    const std::vector<char>& live) {
    RedrawByRank taken;
    taken.reserve(size_t(n));
    // The tally is counted before any mark: a count taken under the marks would keep them.
    std::vector<int32_t> none;
    orvex::TallyObjectsHangingOn(s, -1, &none);
    LIST* rects = s->UseMember(kMemberRedrawRects);
    const LIST kept = *rects;
    rects->Create(kept.growStep, kept.itemSize);
    std::vector<int32_t> marked;
    marked.reserve(size_t(n));
    for (int i = n - 1; i >= 0; --i) {
        OBJECT* o = orvex::PeekObject(s, ranks[i]);
        if (!o || (o->state & kObjDeleted)) continue;
        if (!live[size_t(i)]) {
            const int from = rects->count;
            s->InvalidateObject(ranks[i]);
            taken.emplace_back(ranks[i], std::vector<RECT2D>{});
            for (int k = from; k < rects->count; ++k)
                if (const auto* q = static_cast<const RECT2D*>(rects->UseItem(k)))
                    taken.back().second.push_back(*q);
            o = orvex::PeekObject(s, ranks[i]);
        }
        o->state |= kObjDeleted;
        marked.push_back(ranks[i]);
    }
    for (const int32_t r : marked)
        orvex::PeekObject(s, r)->state &= ~kObjDeleted;
    rects->Destroy();
    *rects = kept;
    std::sort(taken.begin(), taken.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return taken;
}

// The entries that the delete of these objects empties one by one, emptied first in one pass
// over each shared store: emptying them one at a time moves every later entry's place once per
// object. Only in the plan, where marking an object deleted reads its plan entry alone; a wall
// that joins is rebuilt before it is emptied, and an object drawn deleted keeps its entries, so
// both are left to their own turn.
// A plan entry is read before its object's turn only by the rectangles of the groups and
// articles it belongs to: every object's rectangles are taken ahead, as at its turn, and added
// at its turn, so that the redraw list is the same bytes in the same order. Objects that the
// delete of others rebuilds first are left whole to their turn, and nothing is emptied ahead
// when one of them belongs to another object (its rebuild would change that object's
// rectangle).
RedrawByRank ClearDeletedEntries(SCENE* s, const int32_t* ranks, int n,
                                 std::vector<int32_t>* atEnd) {
    RedrawByRank redraw;
    if (s->viewMode != 0 || n < 2) return redraw;
    const int entries = s->store3D.GetEntry3DNb();
    const int planEntries = s->store2D.GetEntryNb();
    std::vector<int32_t> cleared, planCleared, walls;
    cleared.reserve(size_t(n));
    planCleared.reserve(size_t(n));
    bool openings = false;
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = orvex::PeekObject(s, ranks[i]);
        if (o && ranks[i] >= 0 && IsOpening(o)) openings = true;
    }
    std::vector<char> live(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = orvex::PeekObject(s, ranks[i]);
        if (!o || ranks[i] < 0) continue;
        live[size_t(i)] = RebuiltByOthersDelete(o, openings) ? 1 : 0;
        if (live[size_t(i)] && ranks[i] < entries && ranks[i] < planEntries &&
            !(o->state & kObjDeleted) && RebuiltWhenDeleted(o))
            walls.push_back(ranks[i]);
        if (ranks[i] >= entries || (o->state & (kObjDeleted | kObjJoinable)) ||
            !RebuiltWhenDeleted(o))
            continue;
        cleared.push_back(ranks[i]);
        if (ranks[i] < planEntries && !live[size_t(i)]) planCleared.push_back(ranks[i]);
    }
    for (auto* list : {&cleared, &planCleared, &walls}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    std::vector<int32_t> firsts, counts;
    RankRanges(cleared, &firsts, &counts);
    // Left as it is when the store cannot: each object's own turn empties its entry then.
    if (!firsts.empty())
        s->store3D.ClearEntry3DRanges(firsts.data(), counts.data(), int(firsts.size()));

    if (planCleared.size() < 2) return redraw;
    const int objects = s->GetObjectNb();
    const orvex::ObjectArray all(s);
    for (int r = 0; r < objects; ++r) {
        const OBJECT* o = all[r];
        if (o && o->parent != -1 && RebuiltByOthersDelete(o, openings)) return redraw;
    }
    // What the others' delete rebuilds is emptied after the last turn, where nothing reads it
    // any more: a deleted object is left out of every rectangle and every join.
    *atEnd = std::move(walls);
    redraw = RedrawRectsAtTheirTurn(s, ranks, n, live);
    firsts.clear();
    counts.clear();
    RankRanges(planCleared, &firsts, &counts);
    if (!s->store2D.ClearEntryRanges(firsts.data(), counts.data(), int(firsts.size()))) {
        redraw.clear();
        return redraw;
    }
    for (size_t k = 0; k < firsts.size(); ++k)
        orvex::PlanBoundsChanged(s, firsts[k], counts[k]);
    return redraw;
}

} // namespace

namespace {

// The objects of the delete running on this thread whose entries are emptied at its end
// (ascending ranks), with their scene.
thread_local const SCENE* tDeleting = nullptr;
thread_local const std::vector<int32_t>* tEmptiedAtEnd = nullptr;

// Empties at the end of a delete, in one pass over each store, the entries of `ranks` that
// its turns left as they were.
class EntriesEmptiedAtEnd {
  public:
    EntriesEmptiedAtEnd(const SCENE* s, const std::vector<int32_t>* ranks)
        : scene_(tDeleting), ranks_(tEmptiedAtEnd) {
        tDeleting = s;
        tEmptiedAtEnd = ranks;
    }
    ~EntriesEmptiedAtEnd() {
        tDeleting = scene_;
        tEmptiedAtEnd = ranks_;
    }
    EntriesEmptiedAtEnd(const EntriesEmptiedAtEnd&) = delete;
    EntriesEmptiedAtEnd& operator=(const EntriesEmptiedAtEnd&) = delete;

  private:
    const SCENE* scene_;
    const std::vector<int32_t>* ranks_;
};

// The entries left to the end emptied: those of objects the delete marked deleted. A store that
// cannot empty them all at once empties them one at a time.
void EmptyEntriesLeftToTheEnd(SCENE* s, const std::vector<int32_t>& left) {
    std::vector<int32_t> ranks;
    for (const int32_t r : left) {
        const OBJECT* o = orvex::PeekObject(s, r);
        if (o && (o->state & kObjDeleted) && o->IsNotDisplayed()) ranks.push_back(r);
    }
    if (ranks.empty()) return;
    std::vector<int32_t> firsts, counts;
    RankRanges(ranks, &firsts, &counts);
    const int m = int(firsts.size());
    if (!s->store2D.ClearEntryRanges(firsts.data(), counts.data(), m))
        for (const int32_t r : ranks)
            s->store2D.ResetEntry(r);
    for (int k = 0; k < m; ++k)
        orvex::PlanBoundsChanged(s, firsts[size_t(k)], counts[size_t(k)]);
    if (!s->store3D.ClearEntry3DRanges(firsts.data(), counts.data(), m))
        for (const int32_t r : ranks)
            s->store3D.ResetEntry3D(r);
}

} // namespace

bool orvex::EntriesEmptiedAtDeleteEnd(const SCENE* scene, int rank) {
    return tEmptiedAtEnd && tDeleting == scene &&
           std::binary_search(tEmptiedAtEnd->begin(), tEmptiedAtEnd->end(), int32_t(rank));
}

void SCENE::MarkObjectsDeleted(const int32_t* ranks, int n) {
    std::vector<int32_t> atEnd;
    const RedrawByRank redraw =
        ranks ? ClearDeletedEntries(this, ranks, n, &atEnd) : RedrawByRank{};
    const EntriesEmptiedAtEnd leftToTheEnd(this, &atEnd);
    std::vector<int32_t> gaps;
    for (int i = n - 1; ranks && i >= 0; --i) {
        const auto at = std::lower_bound(redraw.begin(), redraw.end(), ranks[i],
                                         [](const std::pair<int32_t, std::vector<RECT2D>>& e,
                                            int32_t r) { return e.first < r; });
        const bool ahead = at != redraw.end() && at->first == ranks[i];
        if (MarkDeletedLeavingGap(this, ranks[i], ahead ? &at->second : nullptr))
            gaps.push_back(ranks[i]);
    }
    EmptyEntriesLeftToTheEnd(this, atEnd);
    CloseNumberGaps(this, gaps);
}

void SCENE::UndeleteObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || !(o->state & kObjDeleted)) return;
    o->id = ~o->id;
    o->state &= ~kObjDeleted;
    orvex::TallyObjectChangedAt(this, rank);
    if (o->state & kObjJoinable) SCENE_UseObjectRebuild().UpdateObject(this, rank, 0);
    ShowDeletedState(this, rank, 0, kUpdateNoRedraw);
    UpdateGroupedQuantities(rank);
    InvalidateObject(rank);
    RefreshOpeningHost(this, rank);
    o = UseObject(rank);
    if (o->kind == OBJTYPE_GROUP) MoveGroupMembers(this, -o->order - 2, o->order, -1);
}

namespace {

// The numbers every object keeps after a removal, `after` giving an order's or a link's new
// value and `parentAfter` a parent link's. Read in place, an object is handed out (kept by an
// open undo step, read again by the indexes) only when its numbers change: the undo of a drop
// changes none. A few links changed (the pieces of an article taken away with it) are told to
// the tally one by one; many have the index of what hangs on what made again.
template <class After, class ParentAfter>
void RenumberAfterRemoval(SCENE* s, After after, ParentAfter parentAfter) {
    const int n = s->GetObjectNb();
    std::vector<int32_t> relinked;
    const auto* base = static_cast<const OBJECT*>(s->UseMember(kMemberObjects)->UseItems());
    for (int i = 0; base && i < n; ++i) {
        const OBJECT* q = base + i;
        const int32_t order = after(q->order, false);
        const int32_t host = after(q->host, true);
        const int32_t parent = parentAfter(q->parent);
        const int32_t first = after(q->neighbour[0], true);
        const int32_t second = after(q->neighbour[1], true);
        if (order == q->order && host == q->host && parent == q->parent &&
            first == q->neighbour[0] && second == q->neighbour[1])
            continue;
        const bool linked = host != q->host || parent != q->parent;
        OBJECT* p = s->UseObject(i);
        p->order = order;
        p->host = host;
        p->parent = parent;
        p->neighbour[0] = first;
        p->neighbour[1] = second;
        if (linked) relinked.push_back(int32_t(i));
    }
    constexpr size_t kToldOneByOne = 64;
    if (relinked.size() > kToldOneByOne)
        orvex::TallyObjectLinksRenumbered(s);
    else
        for (const int32_t r : relinked)
            orvex::TallyObjectChangedAt(s, r);
}

} // namespace

// ---- removal ----

void SCENE::UnlinkObjectBeforeRemove(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    RemoveObjectExtraData(rank);
    o = UseObject(rank);
    orvex::ReleaseObjectMetafile(o);
    // An object that already left its numbering (deleted, removed by choice or absent
    // through its parent) must not close its gap a second time.
    if (!(o->state & (kObjDeleted | kOutOfNumbering))) ShiftObjectNumbers(rank, 0);
    const int32_t removed = UseObject(rank)->order;
    RenumberAfterRemoval(
        this,
        [removed](int32_t v, bool link) {
            return link ? ShiftedLink(v, removed) : v > removed ? v - 1 : v;
        },
        [removed](int32_t parent) { return ShiftedParentLink(parent, removed); });
}

namespace {

// What a removal's shifts leave of an order or a link, the removed orders given ascending,
// each taken out from the highest down: an order above n of them comes down by n.
int32_t OrderAfterRemovals(int32_t value, const std::vector<int32_t>& removed) {
    return value -
           int32_t(std::lower_bound(removed.begin(), removed.end(), value) - removed.begin());
}

// A link: one that names a removed object becomes -1.
int32_t LinkAfterRemovals(int32_t link, const std::vector<int32_t>& removed) {
    if (std::binary_search(removed.begin(), removed.end(), link)) return -1;
    return OrderAfterRemovals(link, removed);
}

// A parent link, also in the deleted-group form -order-2.
int32_t ParentAfterRemovals(int32_t parent, const std::vector<int32_t>& removed) {
    if (parent >= 0) return LinkAfterRemovals(parent, removed);
    if (parent > -2) return parent;
    const int32_t after = LinkAfterRemovals(int32_t(-int64_t(parent) - 2), removed);
    return after < 0 ? -1 : -after - 2;
}

} // namespace

void orvex::UnlinkObjectsBeforeRemove(SCENE* s, const int32_t* ranks, int count) {
    if (!s || !ranks || count <= 0) return;
    const int n = s->GetObjectNb();
    // The one pass below answers as the removals one by one only where each object's order is
    // its rank (as a scene keeps them): the removed orders are then the ranks, taken from the
    // highest down, and no shift makes two orders meet before the removed ones are done.
    bool inOneGo = true;
    for (int k = 0; k < count && inOneGo; ++k)
        inOneGo = ranks[k] >= 0 && ranks[k] < n && (k == 0 || ranks[k - 1] < ranks[k]);
    if (inOneGo) {
        const orvex::ObjectArray objects(s);
        for (int i = 0; i < n && inOneGo; ++i)
            inOneGo = objects[i]->order == i;
    }
    if (!inOneGo) {
        for (int k = count; k-- > 0;)
            s->UnlinkObjectBeforeRemove(ranks[k]);
        return;
    }
    std::vector<int32_t> gaps;
    for (int k = count; k-- > 0;) {
        s->RemoveObjectExtraData(ranks[k]);
        OBJECT* o = s->UseObject(ranks[k]);
        orvex::ReleaseObjectMetafile(o);
        if (!(o->state & (kObjDeleted | kOutOfNumbering))) gaps.push_back(ranks[k]);
    }
    // Each removal's shift of the numbers as it comes: shown marks are redrawn at each.
    CloseNumberGaps(s, gaps, true);
    // The shifts only lower a number, so one that changes at some removal has changed at the
    // end: the same objects are handed out as by the removals one by one.
    const std::vector<int32_t> removed(ranks, ranks + count);
    RenumberAfterRemoval(
        s,
        [&removed](int32_t v, bool link) {
            return link ? LinkAfterRemovals(v, removed) : OrderAfterRemovals(v, removed);
        },
        [&removed](int32_t parent) { return ParentAfterRemovals(parent, removed); });
}

int SCENE::RemoveObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    int32_t host = IsOpening(o) ? o->host : -1;
    const int32_t removedOrder = o->order;
    int storesOk = 1;
    // A store that holds no entry at this rank (an object never built) has nothing to give
    // back. One that cannot remove the entry it holds is out of step with itself: it is
    // emptied, so that no entry is left drawing another object, and the failure is reported.
    const int32_t entries = store2D.GetEntryNb();
    // The last entry (an undo of a drop) leaves the index of the others as it is.
    if (rank < entries) orvex::PlanBoundsRemoving(this, {int32_t(rank)}, entries);
    if (rank < entries && !store2D.RemoveEntries(rank, 1)) {
        store2D.Clear();
        orvex::PlanBoundsReplaced(this);
        storesOk = 0;
    }
    if (rank < store3D.parts.clusters.count && !store3D.RemoveEntries3D(rank, 1)) {
        store3D.Clear();
        storesOk = 0;
    }
    UnlinkObjectBeforeRemove(rank);
    UseMember(kMemberObjects)->RemoveItem(rank);
    orvex::TallyObjectRemoved(this, rank);
    orvex::UndoObjectsShifted(this);
    orvex::ResetSceneLookupCaches();
    if (host >= 0 && host != removedOrder) {
        if (host > removedOrder) --host;
        SCENE_UseObjectRebuild().UpdateObject(
            this, host, kUpdateByOrder | kUpdateHostedCotes | kUpdateNoRedraw);
    }
    return storesOk;
}

// ---- wall joins ----

void SCENE::UpdateWallJoins(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    const bool joinable = (o->state & kObjJoinable) != 0;
    for (int end = 0; end < 2; ++end) {
        o = UseObject(rank);
        const int32_t order = o->neighbour[end];
        if (order == -1) continue;
        const int other = GetObjectRankFromOrder(order);
        int changed = 0;
        if (other >= 0 && other != rank && joinable && JoinWalls(rank, other, &changed)) {
            if (changed)
                SCENE_UseObjectRebuild().UpdateObject(this, other,
                                                      kUpdateNoRedraw | kUpdateNoJoins);
            continue;
        }
        o = UseObject(rank);
        o->neighbour[end] = -1;
        o->cutAngle[end] = 0;
        if (other < 0 || other == rank) continue;
        // Only a neighbour that names this wall back lets go of it: a link read from a file
        // that leads elsewhere belongs to another join.
        OBJECT* p = UseObject(other);
        const int back = p->neighbour[0] == o->order ? 0 : p->neighbour[1] == o->order ? 1 : -1;
        if (back < 0) continue;
        p->neighbour[back] = -1;
        p->cutAngle[back] = 0;
        SCENE_UseObjectRebuild().UpdateObject(this, other, kUpdateNoRedraw | kUpdateNoJoins);
    }
    o = UseObject(rank);
    if (!joinable) return;
    const int n = GetObjectNb();
    // The candidates are only read until one joins: the open undo step keeps the walls a join
    // changes, not every object looked at.
    // Only objects of its kind join it: the tally names them where it can.
    std::vector<int32_t> candidates;
    if (!orvex::TallyRanksOfKind(this, o->kind, &candidates)) {
        candidates.resize(size_t(std::max(n, 0)));
        for (size_t i = 0; i < candidates.size(); ++i)
            candidates[i] = int32_t(i);
    }
    orvex::ObjectArray objects(this);
    for (const int32_t i : candidates) {
        if (i < 0 || i >= n) continue;
        o = objects[rank];
        if (o->neighbour[0] != -1 && o->neighbour[1] != -1) break;
        if (i == rank) continue;
        OBJECT* p = objects[i];
        if (!(p->state & kObjJoinable) || p->kind != o->kind || (p->state & kNotListed) ||
            (p->neighbour[0] != -1 && p->neighbour[1] != -1))
            continue;
        // Walls that do not meet are only read: JoinWalls would leave them as they are, and
        // handing each one out for a change would cost every wall of the scene, each time.
        int cornerA = 0, cornerB = 0;
        if (!WallCornersMeet(o, p, &cornerA, &cornerB)) continue;
        int changed = 0;
        if (JoinWalls(rank, i, &changed) && changed)
            SCENE_UseObjectRebuild().UpdateObject(this, i, kUpdateNoRedraw | kUpdateNoJoins);
        objects = orvex::ObjectArray(this);
    }
}

int SCENE::JoinWalls(int rankA, int rankB, int* changed) {
    if (changed) *changed = 0;
    if (rankA == rankB) return 0;
    if (rankA > rankB) std::swap(rankA, rankB);
    OBJECT* a = UseObject(rankA);
    OBJECT* b = UseObject(rankB);
    if (!a || !b) return 0;
    int j = 0, i = 0;
    if (!WallCornersMeet(a, b, &j, &i)) return 0;
    const int endA = j / 2, endB = i / 2;
    // Each end must be free or already name the other: taking over an end joined elsewhere
    // would leave the third wall naming a wall that no longer names it back.
    const bool aFree = a->neighbour[endA] == -1, bFree = b->neighbour[endB] == -1;
    const bool aHere = a->neighbour[endA] == b->order, bHere = b->neighbour[endB] == a->order;
    if (!(aFree || aHere) || !(bFree || bHere)) return 1;
    int any = 0;
    if (!aHere || !bHere) {
        a->neighbour[endA] = b->order;
        b->neighbour[endB] = a->order;
        any = 1;
    }
    const bool swapRoles = (j & 1) && !(i & 1);
    if (swapRoles ? OBJECT::ComputeJointCutAngles(b, a, endB, endA)
                  : OBJECT::ComputeJointCutAngles(a, b, endA, endB))
        any = 1;
    if (changed) *changed = any;
    return 1;
}

// ---- plan article ends ----

void SCENE::JoinLinearPieceEnds(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o || o->kind != OBJTYPE_PLANARTICLE || o->subKind > 1) return;
    auto frontLine = [](OBJECT* p, POINT2D* line) {
        const int32_t w = p->ObjectToSceneUnit(p->size.x), d = p->ObjectToSceneUnit(p->size.y);
        const POINT2D local[2] = {{0, d}, {w, d}};
        p->LocalToScenePoints2D(local, 2, line);
    };
    POINT2D mine[2];
    frontLine(o, mine);
    const double myAngle = PutAngle(o);
    const int n = GetObjectNb();
    for (int i = 0; i < n; ++i) {
        if (i == rank) continue;
        OBJECT* p = UseObject(i);
        if (p->kind != OBJTYPE_PLANARTICLE || p->subKind > 1 || (p->state & kNotListed) ||
            (p->flags2 & (kObj2Absent | kObj2AbsentUnder)))
            continue;
        POINT2D theirs[2];
        frontLine(p, theirs);
        POINT2D x;
        if (!x.IntersectLines(&mine[0], &mine[1], &theirs[0], &theirs[1])) continue;
        auto within = [&x](const POINT2D* s) {
            return x.x >= std::min(s[0].x, s[1].x) && x.x <= std::max(s[0].x, s[1].x) &&
                   x.y >= std::min(s[0].y, s[1].y) && x.y <= std::max(s[0].y, s[1].y);
        };
        if (!within(mine) || !within(theirs)) continue;
        POINT2D inMine, inTheirs;
        o->SceneToLocalPoints2D(&x, 1, &inMine);
        p->SceneToLocalPoints2D(&x, 1, &inTheirs);
        if (geom::NormalizeAngle(PutAngle(p) - myAngle) >= M_PI) {
            o->frontCut[0] = inMine;
            p->frontCut[1] = inTheirs;
            OBJECT::ComputeJointCutAngles(o, p, 0, 1);
        } else {
            o->frontCut[1] = inMine;
            p->frontCut[0] = inTheirs;
            OBJECT::ComputeJointCutAngles(o, p, 1, 0);
        }
    }
}
