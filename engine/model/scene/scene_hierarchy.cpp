// Object hierarchy: constituents, group members and hosted objects (building constituents and
// making groups are edits: engine/model/edit/object_constituents.cpp, object_groups.cpp).
// Links are orders. The constituents of an object follow it as one contiguous run (each with
// state bit 0x80 and a parent order not below the object's order); group members stand
// anywhere. Links read from a file may loop or point nowhere, so every climb and walk here
// takes at most as many steps as there are objects and stops at a link that names no object.
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/constituent_run.h"
#include "engine/model/scene/scene_hierarchy.h"
#include "engine/model/scene/scene_estimate.h"

#include "engine/base/vlist.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_query.h"
#include "engine/draw/drawprim.h"
#include "engine/catalog/catalog_components.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/string_table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint16_t kCompStopsClimb = 0x0001;   // component flag: stops the climbs of code -6
constexpr uint16_t kCompWithParentLine = 0x10; // component flag: no estimate line of its own
constexpr uint16_t kCompAbsenceMarker = 0x40;  // component flag: the parent marks its absence
constexpr uint16_t kBlockTitle = 0x0020;       // block flag: title line or not displayed
constexpr uint32_t kObj2SomeAbsent = 0x0400;   // second flag word: a constituent is absent
constexpr uint32_t kObj2Resolving = 0x400000;  // second flag word: a linked finish is resolved
constexpr uint32_t kRectExcluded = 0x41A6000;  // left out of rectangles
constexpr uint32_t kSceneEcoPartActive = 0x1000; // option word 2: counted objects never absent

bool IsPresent(const OBJECT* o) {
    return (o->flags2 & 0xFF) < 64;
}

bool InList(const LSRANKNB* list, int rank) {
    for (int i = 0; i < list->count; ++i) {
        const auto* item = static_cast<const RANKNB*>(list->UseItem(i));
        if (item && item->ObjectRank() == rank) return true;
    }
    return false;
}

bool AppendRank(LSLONG* out, int rank) {
    const int32_t r = rank;
    return out->AddItem(&r) != 0;
}

// Left out of presence-only listings, with everything under it.
bool IsListExcluded(const OBJECT* o) {
    return (o->state & kObjExcludedMask) || (o->flags2 & kObj2SomeAbsent) || !IsPresent(o);
}

} // namespace

// ---- climbs ------------------------------------------------------------------------------

int SCENE::IsObjectConstituentOf(int a, int b) const {
    const OBJECT* top = UseObject(a);
    const OBJECT* o = UseObject(b);
    if (!top || !o || a == b) return 0;
    for (int steps = GetObjectNb(); o && steps > 0; --steps) {
        if (!(o->state & kObjComponent) || o->parent < 0) return 0;
        const int r = GetObjectRankFromOrder(o->parent);
        if (r < 0) return 0;
        if (r == a) return 1;
        o = UseObject(r);
    }
    return 0;
}

int SCENE::GetObjectsOverComp(int rank, LSLONG* out) const {
    if (!out) return 0;
    const OBJECT* o = UseObject(rank);
    for (int steps = GetObjectNb(); o && steps > 0; --steps) {
        if (!(o->state & kObjComponent) || o->parent < 0) break;
        const int r = GetObjectRankFromOrder(o->parent);
        if (r < 0) break;
        if (!AppendRank(out, r)) return 0;
        o = UseObject(r);
    }
    return 1;
}

int SCENE::GetObjectHigherGroup(int rank) const {
    if (!UseObject(rank)) return -1;
    int r = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        const OBJECT* o = UseObject(r);
        if (o->parent < 0) break;
        const int p = GetObjectRankFromOrder(o->parent);
        if (p < 0) break;
        r = p;
    }
    return r;
}

int SCENE::GetObjectRootConstituent(int rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    if (o->host < 0) return rank;
    return GetObjectHigherGroup(rank);
}

int SCENE::GetObjectOver(int rank, int code) const {
    return GetObjectOverEx(rank, code, 255, 0);
}

int SCENE::GetObjectOverEx(int rank, int code, int layerGroup, int ownLineOnly) const {
    if (!UseObject(rank)) return -1;
    // Codes -2 to -5 skip the tests at the starting object and climb as -6 to -9 from there.
    const bool skipFirst = code <= -2 && code >= -5;
    const int c = skipFirst ? code - 4 : code;
    int r = rank;
    for (int steps = GetObjectNb(); steps >= 0; --steps) {
        const OBJECT* o = UseObject(r);
        const bool first = r == rank && steps == GetObjectNb();
        const bool tests = !(first && skipFirst);
        const bool layerOk =
            (layerGroup == 255 || layerGroup == o->topic) &&
            (!ownLineOnly || (o->host < 0 && !(o->compFlags & kCompWithParentLine)));
        if (tests && layerOk) {
            if (c == -7 && (o->state & kObjNumbered)) return r;
            if (c == -9 && o->heading >= 0) return r;
        }
        const int over = GetObjectHostOrParentRank(r);
        if (over < 0) return (c == -9 && tests && o->heading < 0) ? -1 : r;
        if (tests && layerOk) {
            if (c == -6 && ((o->compFlags & kCompStopsClimb) || o->host >= 0)) return r;
            if (c == -8 && !(o->compFlags & kCompWithParentLine) && o->host < 0) return r;
        }
        r = over;
    }
    return r; // a loop of links: the climb ends where its steps run out
}

int SCENE::GetObjectOverLevel(int rank, int n) const {
    if (!UseObject(rank)) return -1;
    int r = rank;
    for (int i = 0; i < n; ++i) {
        r = GetObjectHostOrParentRank(r);
        if (r < 0) return -1;
    }
    return r;
}

int SCENE::GetObjectOverInRankNbList(int rank, const LSRANKNB* list) const {
    if (!list || !UseObject(rank)) return -1;
    int r = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        r = GetObjectHostOrParentRank(r);
        if (r < 0) return -1;
        if (InList(list, r)) return r;
    }
    return -1;
}

int SCENE::GetObjectOverLevelInRankNbList(int rank, int n, const LSRANKNB* list) const {
    if (!UseObject(rank)) return -1;
    int r = rank;
    for (int i = 0; i < n; ++i) {
        r = GetObjectOverInRankNbList(r, list);
        if (r < 0) return -1;
    }
    return r;
}

int SCENE::GetObjectOverTopInRankNbList(int rank, int code, const LSRANKNB* list) const {
    if (!list || !UseObject(rank)) return -1;
    int r = rank;
    int c = code;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        const OBJECT* o = UseObject(r);
        if (c == -7 && (o->state & kObjNumbered)) return r;
        if (GetObjectHostOrParentRank(r) < 0) return r;
        if (c == -6 && ((o->compFlags & kCompStopsClimb) || o->host >= 0)) return r;
        if (c == -8 && !(o->compFlags & kCompWithParentLine) && o->host < 0) return r;
        const int next = GetObjectOverInRankNbList(r, list);
        if (next < 0) return r;
        r = next;
        if (c >= -4 && c <= -2) c -= 4;
    }
    return r;
}

int SCENE::GetObjectConstituentDepth(int rank) const {
    int depth = 0;
    const OBJECT* o = UseObject(rank);
    for (int steps = GetObjectNb(); o && steps > 0; --steps) {
        if (o->parent < 0) break;
        const bool counted = o->kind == OBJTYPE_OPEN && o->amount > 0;
        if (!(o->state & kObjCatalogued) && !counted) break;
        ++depth;
        o = UseObjectFromOrder(o->parent);
    }
    return depth;
}

int SCENE::GetObjectOverDepth(int rank) const {
    if (!UseObject(rank)) return 0;
    int depth = 0;
    for (int r = GetObjectHostOrParentRank(rank); r >= 0 && depth < GetObjectNb();
         r = GetObjectHostOrParentRank(r))
        ++depth;
    return depth;
}

// ---- listings ----------------------------------------------------------------------------

using orvex::hierarchy::RunEnd;

bool orvex::ForEachObjectComponent(const SCENE* s, int rank, bool recursive, bool withHidden,
                                   bool presentOnly, const std::function<bool(int)>& take) {
    // Only read, through one view of the objects: a listing hands no object out for a change
    // (the estimate's merge lists the constituents of every object it compares).
    const orvex::ObjectArray objects(s);
    const OBJECT* o = objects[rank];
    if (!o) return true;
    // As RunEnd: the end of the run of constituents that follows an object.
    auto runEnd = [&objects](int r) {
        const int32_t order = objects[r]->order;
        int j = r + 1;
        for (const OBJECT* c; (c = objects[j]) != nullptr; ++j)
            if (!(c->state & kObjComponent) || c->parent < order) break;
        return j;
    };
    const int end = runEnd(rank);
    int i = rank + 1;
    while (i < end) {
        const OBJECT* c = objects[i];
        if (presentOnly && IsListExcluded(c)) {
            i = runEnd(i); // with everything under it
            continue;
        }
        const bool direct = c->parent == o->order;
        if ((recursive || direct) && (withHidden || !(c->blockFlags & kBlockTitle)))
            if (!take(i)) return false;
        i = recursive ? i + 1 : runEnd(i);
    }
    return true;
}

int SCENE::GetObjectComponentList(int rank, LSLONG* out, int recursive, int withHidden,
                                  int presentOnly) const {
    if (!out) return 0;
    return orvex::ForEachObjectComponent(this, rank, recursive != 0, withHidden != 0,
                                         presentOnly != 0,
                                         [out](int r) { return AppendRank(out, r); })
               ? 1
               : 0;
}

int SCENE::CountObjectComponents(int rank, int recursive, int withHidden) const {
    LSLONG list;
    list.Create(kLsLongStep, int(sizeof(int32_t)));
    int n = 0;
    if (GetObjectComponentList(rank, &list, recursive, withHidden, 1)) n = list.count;
    list.Destroy();
    return n;
}

int SCENE::GetObjectHostedList(int rank, LSLONG* out, int recursive, int all, int presentOnly) {
    if (!UseObject(rank) || !out) return out ? 1 : 0;
    // Hosts stand before what they host: the objects after the rank, by host order, in list
    // order. The walk keeps its own stack, so a long chain read from a file costs no depth.
    std::unordered_map<int32_t, std::vector<int>> hosted;
    for (int j = rank + 1; j < GetObjectNb(); ++j) {
        const int32_t host = UseObject(j)->host; // a copy: the record's field is unaligned
        if (host >= 0) hosted[host].push_back(j);
    }
    struct Frame {
        int node;
        size_t next;
        bool seen;
    };
    std::vector<Frame> stack{{rank, 0, false}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const int32_t order = UseObject(f.node)->order;
        const auto it = hosted.find(order);
        const std::vector<int>* kids = it == hosted.end() ? nullptr : &it->second;
        while (kids && f.next < kids->size() && (*kids)[f.next] <= f.node)
            ++f.next;
        if (!f.seen) {
            f.seen = true;
            if (!kids || f.next >= kids->size()) UseObject(f.node)->state &= ~kObjHostsObjects;
        }
        if (!kids || f.next >= kids->size()) {
            stack.pop_back();
            continue;
        }
        const int j = (*kids)[f.next++];
        const OBJECT* h = UseObject(j);
        if (presentOnly && IsListExcluded(h)) continue;
        if ((all || (h->state & kObjCatalogued)) && !AppendRank(out, j)) return 0;
        if (recursive) stack.push_back({j, 0, false});
    }
    return 1;
}

int SCENE::GetConstituentCall(int rank, COMPONENT* out) const {
    const OBJECT* o = UseObject(rank);
    if (!o || !out || !(o->state & kObjComponent)) return 0;
    const OBJECT* parent = UseObjectParent(o);
    if (!parent || o->callIndex < 0) return 0;
    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    int ok = 0;
    if (parent->GetComponentCalls(&calls) && o->callIndex < calls.count)
        ok = calls.GetItem(out, o->callIndex, 0) ? 1 : 0;
    calls.Destroy();
    return ok;
}

// ---- rectangles and group paths ----------------------------------------------------------

namespace {

void Grow(RECT2D* r, const RECT2D& other) {
    if (other.xmax < other.xmin || other.ymax < other.ymin) return;
    // Packed fields are compared by value, never bound to references.
    if (other.xmin < r->xmin) r->xmin = other.xmin;
    if (other.ymin < r->ymin) r->ymin = other.ymin;
    if (other.xmax > r->xmax) r->xmax = other.xmax;
    if (other.ymax > r->ymax) r->ymax = other.ymax;
}

// A group's label name: its own name, else the name of its kind.
void ObjectGroupName(const OBJECT* g, char* out, int size) {
    const size_t n = strnlen(g->name, sizeof g->name);
    if (n) {
        std::snprintf(out, size_t(size), "%.*s", int(n), g->name);
        return;
    }
    if (orvex::LoadStringA(0, 822, out, size) <= 0) out[0] = 0;
}

} // namespace

int SCENE::GetObjectRect2D(int rank, RECT2D* out, int withEntries, int withMark) const {
    if (!out) return 0;
    *out = RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (!UseObject(rank)) return 0;
    auto* self = const_cast<SCENE*>(this); // the stores' readers are not const
    // The object itself, then everything whose parent is a group or carrier over it; a
    // visited mark keeps a loop of parent links from a file from going round. The marks are
    // those of the few objects met, not a mark per object of the scene.
    std::unordered_set<int> seen{rank};
    std::vector<int> todo{rank};
    while (!todo.empty()) {
        const int r = todo.back();
        todo.pop_back();
        const OBJECT* o = orvex::PeekObject(this, r);
        const bool own = r == rank;
        RECT2D e;
        if (withEntries || !own) {
            if (viewMode == 0) {
                if (store2D.GetEntriesRect2D(r, 1, &e, 0)) Grow(out, e);
            } else {
                // Projecting an out-of-date 3D store only refreshes derived view points.
                SCENE2D& space = const_cast<SCENE2D&>(store3D);
                if (space.GetEntries3DRect2D(r, 1, &e, 0, 0)) Grow(out, e);
                if (viewMode == 1 && space.GetEntries3DRect2D(r, 1, &e, 1, 0)) Grow(out, e);
            }
        }
        POINT2D corner, size;
        double a = 0;
        if (withMark && self->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &a, viewMode)) {
            // The mark is a rectangle turned about its corner.
            const double c = std::cos(a), sn = std::sin(a);
            const POINT2D local[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
            for (const POINT2D& p : local) {
                const int32_t x = corner.x + int32_t(std::lround(p.x * c - p.y * sn));
                const int32_t y = corner.y + int32_t(std::lround(p.x * sn + p.y * c));
                Grow(out, RECT2D{x, y, x, y});
            }
        }
        if (o->kind != OBJTYPE_GROUP && !(o->state & kObjHasConstituents)) continue;
        // What hangs on it from the tally's index (the rectangle is a union: any order will do).
        std::vector<int32_t> hanging;
        const bool indexed = orvex::TallyObjectsHangingOn(this, o->order, &hanging);
        const int end = indexed ? int(hanging.size()) : GetObjectNb();
        for (int k = 0; k < end; ++k) {
            const int j = indexed ? hanging[size_t(k)] : k;
            const OBJECT* c = orvex::PeekObject(this, j);
            if (seen.count(j) || c->parent != o->order) continue;
            if ((c->state & kRectExcluded) || !IsPresent(c)) continue;
            seen.insert(j);
            todo.push_back(j);
        }
    }
    return out->xmin <= out->xmax && out->ymin <= out->ymax ? 1 : 0;
}

int SCENE::GetObjectGroupPath(int rank, char* text, int capacity, int numbers) const {
    if (!text || capacity <= 0) return 0;
    text[0] = 0;
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // The groups over the object, nearest first.
    std::vector<const OBJECT*> groups;
    std::vector<int> ranks;
    for (int steps = GetObjectNb(); o && o->parent >= 0 && steps > 0; --steps) {
        const int p = GetObjectRankFromOrder(o->parent);
        if (p < 0) break;
        o = UseObject(p);
        if (o->kind == OBJTYPE_GROUP) {
            groups.push_back(o);
            ranks.push_back(p);
        }
    }
    int length = 0;
    for (size_t k = groups.size(); k-- > 0;) {
        const OBJECT* g = groups[k];
        std::string label;
        if (numbers) {
            label = std::to_string(g->number);
        } else {
            const char* comment = UseObjectComment(ranks[k], 1);
            if (comment && *comment) {
                size_t n = 0;
                while (comment[n] && comment[n] != '\r' && comment[n] != '\n' && n < 40)
                    ++n;
                label.assign(comment, n);
            }
            if (label.empty()) {
                char name[64] = "";
                ObjectGroupName(g, name, int(sizeof name));
                char buffer[96];
                std::snprintf(buffer, sizeof buffer, "%s %d", name, int(g->number));
                label = buffer;
            }
        }
        const int add = int(label.size()) + (length ? 1 : 0);
        if (length + int(label.size()) + 2 > capacity) continue;
        if (length) text[length] = '\\';
        std::memcpy(text + length + (length ? 1 : 0), label.data(), label.size());
        length += add;
        text[length] = 0;
    }
    return length;
}

// ---- absence ---------------------------------------------------------------------------

int SCENE::UpdateObjectAbsence(int rank) {
    if (!UseObject(rank)) return 0;
    int result = -1;
    // A changed absence marker carries the update to the parent: a loop, not a recursion, so
    // a long chain read from a file costs no depth; a marker that does not change stops it.
    for (int steps = GetObjectNb(); rank >= 0 && steps >= 0; --steps) {
        OBJECT* o = UseObject(rank);
        const bool counted = o->kind == OBJTYPE_OPEN && o->amount > 0;
        const bool absent = ((o->blockFlags & kObjBlockPriced) && o->pointValue == -1) ||
                            ((o->state & kObjCatalogued) && o->IsOutOfLimits()) ||
                            (counted && !(options2 & kSceneEcoPartActive)) ||
                            (o->flags2 & (kObj2SomeAbsent | kObj2Resolving));
        const bool wasPresent = IsPresent(o);
        const uint32_t before = o->flags2 & kObj2Absent;
        if (absent)
            o->flags2 |= kObj2Absent;
        else
            o->flags2 &= ~kObj2Absent;
        const bool nowPresent = IsPresent(o);
        if (wasPresent != nowPresent) {
            if (nowPresent) InitObjectGenericAndFinishes(o, 3);
            SCENE_UseObjectRebuild().UpdateObject(this, rank, 0);
        }
        if (result < 0) result = wasPresent != nowPresent ? 1 : 0;
        o = UseObject(rank);
        if ((o->flags2 & kObj2Absent) != before) {
            // Everything in its run is absent through it, or no longer.
            const int end = RunEnd(this, rank);
            for (int j = rank + 1; j < end; ++j) {
                OBJECT* c = UseObject(j);
                const bool was = IsPresent(c);
                if (absent)
                    c->flags2 |= kObj2AbsentUnder;
                else
                    c->flags2 &= ~kObj2AbsentUnder;
                if (was != IsPresent(c)) SCENE_UseObjectRebuild().UpdateObject(this, j, 0);
            }
        }
        // A typed constituent prices its constituent parent.
        o = UseObject(rank);
        if ((o->state & kObjComponent) && o->compType != COMPTYPE_OPTION) {
            OBJECT* parent = UseObject(GetConstituantParent(rank, nullptr));
            if (parent && (parent->blockFlags & kObjBlockPriced)) {
                parent->state |= kObjPricedFromConstituents;
                SCENE_UseEstimateServices().UpdateObjectPrice(this, parent, 0);
            }
        }
        int next = -1;
        o = UseObject(rank);
        if ((o->compFlags & kCompAbsenceMarker) && (o->state & kObjComponent) && o->parent >= 0) {
            const int p = GetObjectRankFromOrder(o->parent);
            if (p >= 0 && p != rank) {
                bool some = false;
                const int32_t porder = UseObject(p)->order;
                const int end = RunEnd(this, p);
                for (int j = p + 1; j < end && !some; ++j) {
                    const OBJECT* c = UseObject(j);
                    // Its own absence only: one absent through the parent would hold it.
                    some = c->parent == porder && (c->flags2 & kObj2Absent);
                }
                OBJECT* parent = UseObject(p);
                const uint32_t marker = parent->flags2 & kObj2SomeAbsent;
                if (some)
                    parent->flags2 |= kObj2SomeAbsent;
                else
                    parent->flags2 &= ~kObj2SomeAbsent;
                if ((parent->flags2 & kObj2SomeAbsent) != marker) next = p;
            }
        }
        rank = next;
    }
    return result;
}
