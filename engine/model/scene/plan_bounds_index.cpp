/*
 * Files each plan entry's rank in a hash grid of square cells, under the union of up to three
 * rectangles: its outline, its drawing and its object's footprint. Change notices only mark ranks
 * as waiting or invalidate the whole index; the reading waits for the next query, which calls
 * Refresh first. A query gathers candidates from the cells under its probe and from the wide list,
 * then tests their stored rectangles. Unfile finds an entry's cells by working out the same union
 * again, so stored rectangles and state bits must stay as File left them until Unfile has run.
 */
#include "engine/model/scene/plan_bounds_index.h"

#include "engine/geometry/geomath.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d_read.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>

namespace {

constexpr uint8_t kHasOutline = 1;
// Added to the other bits without clearing them: until the entry is read again they still tell
// where it is filed.
constexpr uint8_t kWaiting = 2;
constexpr uint8_t kDraws = 4;
constexpr uint8_t kFootprint = 8;
constexpr uint8_t kNowhere = 16;
// How much an object's footprint is grown when filed: its corners are rounded one way here
// and perhaps another way where a search turns them.
constexpr int32_t kFootprintSlack = 2;
// Scene units per cell side, and the most cells an entry is put in before it counts as wide.
constexpr int kCellShift = 11;
// An entry covering 8 by 8 cells (64) still goes into the grid; one covering 9 by 8 (72) goes to
// the wide list, which bounds the work of filing and unfiling.
constexpr int64_t kMostCells = 64;

// The shift rounds down, also below zero, so cells are equally wide on both sides of the origin:
// 2047 gives 0, 2048 gives 1 and -1 gives -1.
int64_t CellOf(int32_t v) {
    return int64_t(v) >> kCellShift;
}

// Cell numbers of 32-bit coordinates fit in 32 bits, so two different cells never share a key. The
// inner casts to unsigned keep a negative cy from spreading its sign into the half that holds cx.
uint64_t CellKey(int64_t cx, int64_t cy) {
    return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
}

// Counts both end cells, so a rectangle within one cell gives 1. It needs min <= max on both axes;
// the 64-bit product holds even the full coordinate range.
int64_t CellsCovered(const RECT2D& r) {
    return (CellOf(r.xmax) - CellOf(r.xmin) + 1) * (CellOf(r.ymax) - CellOf(r.ymin) + 1);
}

template <class Visit> void ForEachCell(const RECT2D& r, Visit visit) {
    for (int64_t cx = CellOf(r.xmin); cx <= CellOf(r.xmax); ++cx)
        for (int64_t cy = CellOf(r.ymin); cy <= CellOf(r.ymax); ++cy)
            visit(CellKey(cx, cy));
}

// Fills the gap with the last rank instead of shifting the rest, so these lists lose their order
// and the queries have to sort. A rank that is not in the list is ignored.
void Drop(std::vector<int32_t>* ranks, int32_t rank) {
    auto it = std::find(ranks->begin(), ranks->end(), rank);
    if (it != ranks->end()) {
        *it = ranks->back();
        ranks->pop_back();
    }
}

// The rectangle an entry's outline and drawing lie in: the union of those it has.
bool Drawn(const PlanBoundsIndex* x, int32_t rank, RECT2D* r) {
    const uint8_t state = x->state[size_t(rank)];
    if (state & kHasOutline) {
        *r = x->bounds[size_t(rank)];
        if (state & kDraws) r->Union(r, &x->drawn[size_t(rank)]);
        return true;
    }
    // With neither bit set, r is left untouched and the result is false.
    if (state & kDraws) *r = x->drawn[size_t(rank)];
    return (state & kDraws) != 0;
}

// The rectangle an entry is filed under: where it draws, with its object's footprint. An entry
// that neither draws, nor has an outline nor an object is filed nowhere.
bool Filed(const PlanBoundsIndex* x, int32_t rank, RECT2D* r) {
    const bool drawn = Drawn(x, rank, r);
    if (!(x->state[size_t(rank)] & kFootprint)) return drawn;
    if (drawn)
        r->Union(r, &x->footprint[size_t(rank)]);
    else
        *r = x->footprint[size_t(rank)];
    return true;
}

// A linear article whose entry gives no plan points. Only looked at: an open undo step keeps no
// record of what the index reads.
bool IsPointlessLinear(const SCENE* s, int32_t rank) {
    // Entries and objects share ranks, but the store may hold more entries than there are objects;
    // such a rank has no object and does not count.
    const OBJECT* o = rank < s->GetObjectNb() ? orvex::PeekObject(s, rank) : nullptr;
    if (!o || o->kind != OBJTYPE_PLANARTICLE) return false;
    int32_t count = 0;
    return !s->UseObjectPlanPoints(rank, &count) || count < 3;
}

// Must run before the entry's rectangles or state are overwritten. The choice between wide list
// and cells is made by the same test as in File, so the rank is looked for where it was put. An
// entry just appended by Refresh has only the waiting bit, so nothing is removed for it.
void Unfile(PlanBoundsIndex* x, int32_t rank) {
    if (!x->pointlessLinears.empty()) Drop(&x->pointlessLinears, rank);
    RECT2D r{};
    if (!Filed(x, rank, &r)) {
        if (x->state[size_t(rank)] & kNowhere) --x->nowhere;
        return;
    }
    if (CellsCovered(r) > kMostCells) {
        Drop(&x->wide, rank);
        return;
    }
    ForEachCell(r, [&](uint64_t key) {
        auto it = x->cells.find(key);
        if (it == x->cells.end()) return;
        Drop(&it->second, rank);
        // Empty cells are erased because the queries compare the number of filled cells with the
        // size of their probe to choose how to search.
        if (it->second.empty()) x->cells.erase(it);
    });
}

// Reads one entry from the store and files it. The entry must not be filed already, or its rank
// would stand twice in the lists.
void File(PlanBoundsIndex* x, const SCENE* s, int32_t rank) {
    RECT2D outline{}, drawn{};
    const bool has = SCENE2D_GetEntriesOutlineBounds(&s->store2D, rank, 1, 1, &outline) != 0;
    const bool draws = s->store2D.GetEntriesRect2D(rank, 1, &drawn, 0) != 0;
    x->bounds[size_t(rank)] = outline;
    x->drawn[size_t(rank)] = drawn;
    // Only looked at: an open undo step keeps no record of what the index reads.
    OBJECT* o = rank < s->GetObjectNb() ? orvex::PeekObject(s, rank) : nullptr;
    RECT2D foot{};
    if (o) {
        POINT2D f[4];
        o->GetFootprint2D(f);
        foot.SetFromPoints(f, 4);
        // Widened in 64 bits and clamped, so a footprint at the edge of the coordinate range
        // cannot wrap round. A side from 100 to 300 is filed as 98 to 302.
        foot = RECT2D{geom::Clamp32(int64_t(foot.xmin) - kFootprintSlack),
                      geom::Clamp32(int64_t(foot.ymin) - kFootprintSlack),
                      geom::Clamp32(int64_t(foot.xmax) + kFootprintSlack),
                      geom::Clamp32(int64_t(foot.ymax) + kFootprintSlack)};
    }
    x->footprint[size_t(rank)] = foot;
    // A plain assignment: it also clears the waiting and nowhere bits, the latter being set again
    // below if it still applies.
    x->state[size_t(rank)] =
        uint8_t((has ? kHasOutline : 0) | (draws ? kDraws : 0) | (o ? kFootprint : 0));
    if (IsPointlessLinear(s, rank)) x->pointlessLinears.push_back(rank);
    RECT2D r{};
    // The extent holds what the entries draw, as it did before footprints were filed.
    if (Drawn(x, rank, &r)) {
        if (x->hasExtent)
            x->extent.Union(&x->extent, &r);
        else
            x->extent = r;
        x->hasExtent = true;
    }
    if (!Filed(x, rank, &r)) {
        x->state[size_t(rank)] |= kNowhere;
        ++x->nowhere;
        return;
    }
    if (CellsCovered(r) > kMostCells) {
        x->wide.push_back(rank);
        return;
    }
    ForEachCell(r, [&](uint64_t key) { x->cells[key].push_back(rank); });
}

// Builds the index from nothing. This is also the only place where the extent starts afresh;
// otherwise it only grows.
void ReadAll(PlanBoundsIndex* x, const SCENE* s) {
    const int32_t n = std::max(s->store2D.GetEntryNb(), 0);
    x->cells.clear();
    x->wide.clear();
    x->pointlessLinears.clear();
    x->dirty.clear();
    x->nowhere = 0;
    x->hasExtent = false;
    x->bounds.assign(size_t(n), RECT2D{});
    x->drawn.assign(size_t(n), RECT2D{});
    x->footprint.assign(size_t(n), RECT2D{});
    x->state.assign(size_t(n), 0);
    for (int32_t rank = 0; rank < n; ++rank)
        File(x, s, rank);
    x->count = x->toldEnd = n;
    x->valid = true;
}

// Brings the index in step with the plan store: the entries told since are read again.
void Refresh(PlanBoundsIndex* x, const SCENE* s) {
    const int32_t n = std::max(s->store2D.GetEntryNb(), 0);
    // A store that shrank, or grew further than was told, can no longer be matched rank by rank.
    // With 10 entries indexed and 12 told, a store of 12 has two appended, while a store of 13 is
    // read in full.
    if (!x->valid || n < x->count || n > std::max(x->toldEnd, x->count)) {
        ReadAll(x, s);
        return;
    }
    for (int32_t rank = x->count; rank < n; ++rank) {
        x->bounds.push_back(RECT2D{});
        x->drawn.push_back(RECT2D{});
        x->footprint.push_back(RECT2D{});
        x->state.push_back(kWaiting);
        x->dirty.push_back(rank);
    }
    x->count = x->toldEnd = n;
    for (const int32_t rank : x->dirty) {
        // File clears the waiting bit, so a rank is read once even if it were listed twice.
        if (rank >= n || !(x->state[size_t(rank)] & kWaiting)) continue;
        Unfile(x, rank);
        File(x, s, rank);
    }
    x->dirty.clear();
}

// Both rectangles include their edges: one ending at x = 10 meets one starting at x = 10.
bool Meet(const RECT2D& a, const RECT2D& b) {
    return a.xmax >= b.xmin && a.xmin <= b.xmax && a.ymax >= b.ymin && a.ymin <= b.ymax;
}

} // namespace

// Reads nothing from the store, so it may be called before or after the entry is written. An
// invalid index needs no marks, since the next query reads everything.
void orvex::PlanBoundsChanged(const SCENE* scene, int rank, int n) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !x->valid || rank < 0 || n <= 0) return;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(rank) + n, INT32_MAX));
    // Ranks past the indexed ones have no slot to mark, so only the told end moves. With 10
    // indexed, rank 9 and n = 3 mark rank 9 and raise the told end to 12.
    if (end > x->count) x->toldEnd = std::max(x->toldEnd, end);
    for (int32_t r = rank; r < std::min(end, x->count); ++r) {
        if (x->state[size_t(r)] & kWaiting) continue;
        x->state[size_t(r)] |= kWaiting;
        x->dirty.push_back(r);
    }
}

void orvex::PlanBoundsReplaced(const SCENE* scene) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (x) x->valid = false;
}

void orvex::PlanBoundsRemoving(const SCENE* scene, const std::vector<int32_t>& ranks,
                               int32_t entries) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !x->valid || ranks.empty()) return;
    // The last entries of the store, one each: the others keep their ranks.
    const int32_t left = entries - int32_t(ranks.size());
    bool last = left >= 0;
    for (size_t i = 0; last && i < ranks.size(); ++i)
        last = ranks[i] == left + int32_t(i);
    // The ranks must be exactly left, left + 1 and so on: of 10 entries, 8 and 9 pass with left =
    // 8, while 7 and 9 do not.
    if (!last || x->count > entries) {
        x->valid = false;
        return;
    }
    // Has to come before the arrays are cut, because Unfile reads the rectangles of the ranks that
    // go. Waiting entries still hold their old ones, so they are found too.
    for (int32_t rank = left; rank < x->count; ++rank)
        Unfile(x, rank);
    if (x->count > left) {
        x->count = left;
        x->bounds.resize(size_t(left));
        x->drawn.resize(size_t(left));
        x->footprint.resize(size_t(left));
        x->state.resize(size_t(left));
    }
    x->toldEnd = std::min(x->toldEnd, left);
    x->toldEnd = std::max(x->toldEnd, x->count);
    // Ranks told and not read yet that are gone: read again only if they come back.
    x->dirty.erase(
        std::remove_if(x->dirty.begin(), x->dirty.end(), [left](int32_t r) { return r >= left; }),
        x->dirty.end());
}

namespace {

// The cells are enough to find every match, since the outline and the drawing both lie inside the
// rectangle an entry is filed under. An inverted probe gives an empty list and still returns true.
// keep may be called several times for an entry that spans several cells.
bool Meeting(SCENE* scene, const RECT2D& probe, orvex::PlanBounds which,
             const std::function<bool(const RECT2D&)>* keep, std::vector<int32_t>* ranks) {
    PlanBoundsIndex* x = scene ? orvex::UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !ranks) return false;
    Refresh(x, scene);
    ranks->clear();
    if (probe.xmin > probe.xmax || probe.ymin > probe.ymax) return true;
    const bool outline = which == orvex::PlanBounds::Outline;
    const uint8_t has = outline ? kHasOutline : kDraws;
    const std::vector<RECT2D>& rects = outline ? x->bounds : x->drawn;
    auto take = [&](int32_t rank) {
        if ((x->state[size_t(rank)] & has) && Meet(rects[size_t(rank)], probe) &&
            (!keep || (*keep)(rects[size_t(rank)])))
            ranks->push_back(rank);
    };
    if (CellsCovered(probe) > int64_t(x->cells.size())) {
        // A probe wider than the filled cells: every entry is looked at once.
        for (int32_t rank = 0; rank < x->count; ++rank)
            take(rank);
        return true;
    }
    for (const int32_t rank : x->wide)
        take(rank);
    ForEachCell(probe, [&](uint64_t key) {
        auto it = x->cells.find(key);
        if (it == x->cells.end()) return;
        for (const int32_t rank : it->second)
            take(rank);
    });
    // An entry turns up once for each cell it shares with the probe; sorting brings the repeats
    // together for unique and gives the ascending order.
    std::sort(ranks->begin(), ranks->end());
    ranks->erase(std::unique(ranks->begin(), ranks->end()), ranks->end());
    return true;
}

} // namespace

bool orvex::PlanBoundsMeeting(SCENE* scene, const RECT2D& probe, std::vector<int32_t>* ranks,
                              PlanBounds which) {
    return Meeting(scene, probe, which, nullptr, ranks);
}

bool orvex::PlanBoundsMeetingWhere(SCENE* scene, const RECT2D& probe,
                                   const std::function<bool(const RECT2D&)>& keep,
                                   std::vector<int32_t>* ranks) {
    return Meeting(scene, probe, PlanBounds::Outline, &keep, ranks);
}

// Tests the whole filed rectangle rather than one of its parts. Entries filed nowhere are returned
// whatever the probe, even an inverted one.
bool orvex::PlanBoundsMayMeet(SCENE* scene, const RECT2D& probe, std::vector<int32_t>* ranks) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !ranks) return false;
    Refresh(x, scene);
    ranks->clear();
    // Filed nowhere (an entry past the objects, without outline or drawing): a byte each to
    // look at, when there are any.
    for (int32_t rank = 0; x->nowhere > 0 && rank < x->count; ++rank)
        if (x->state[size_t(rank)] & kNowhere) ranks->push_back(rank);
    if (probe.xmin > probe.xmax || probe.ymin > probe.ymax) return true;
    const size_t unfiled = ranks->size();
    auto take = [&](int32_t rank) {
        RECT2D r{};
        if (Filed(x, rank, &r) && Meet(r, probe)) ranks->push_back(rank);
    };
    if (CellsCovered(probe) > int64_t(x->cells.size())) {
        for (int32_t rank = 0; rank < x->count; ++rank)
            take(rank);
    } else {
        for (const int32_t rank : x->wide)
            take(rank);
        ForEachCell(probe, [&](uint64_t key) {
            auto it = x->cells.find(key);
            if (it == x->cells.end()) return;
            for (const int32_t rank : it->second)
                take(rank);
        });
    }
    // The ranks filed nowhere were gathered in ascending order, so only the part after them needs
    // sorting before the two are merged.
    std::sort(ranks->begin() + std::ptrdiff_t(unfiled), ranks->end());
    std::inplace_merge(ranks->begin(), ranks->begin() + std::ptrdiff_t(unfiled), ranks->end());
    ranks->erase(std::unique(ranks->begin(), ranks->end()), ranks->end());
    return true;
}

bool orvex::PlanBoundsLinearsWithoutPoints(SCENE* scene, std::vector<int32_t>* ranks) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !ranks) return false;
    Refresh(x, scene);
    *ranks = x->pointlessLinears;
    // Objects past the indexed entries have no plan points to read, so their kind alone decides.
    for (int32_t rank = x->count; rank < scene->GetObjectNb(); ++rank)
        if (PeekObject(scene, rank)->kind == OBJTYPE_PLANARTICLE) ranks->push_back(rank);
    std::sort(ranks->begin(), ranks->end());
    return true;
}

// The rectangle is written even when no entry has bounds, so it may be used only when the result
// is true.
bool orvex::PlanBoundsExtent(SCENE* scene, RECT2D* extent) {
    PlanBoundsIndex* x = scene ? UsePlanBoundsIndex(scene) : nullptr;
    if (!x || !extent) return false;
    Refresh(x, scene);
    *extent = x->extent;
    return x->hasExtent;
}
