// Object hierarchy: constituents built from a block's calls, group members and hosted objects.
// Links are orders. The constituents of an object follow it as one contiguous run (each with
// state bit 0x80 and a parent order not below the object's order); group members stand
// anywhere. Links read from a file may loop or point nowhere, so every climb and walk here
// takes at most as many steps as there are objects and stops at a link that names no object.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include "engine/base/vlist.h"
#include "engine/catalog/catalog_components.h"
#include "engine/geometry/rect2d.h"
#include "engine/resources/string_table.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kCompStopsClimb = 0x0001;   // component flag: stops the climbs of code -6
constexpr uint16_t kCompWithParentLine = 0x10; // component flag: no estimate line of its own
constexpr uint16_t kCompAbsenceMarker = 0x40;  // component flag: the parent marks its absence
constexpr uint16_t kBlockTitle = 0x0020;       // block flag: title line or not displayed
constexpr uint32_t kObj2SomeAbsent = 0x0400;   // second flag word: a constituent is absent
constexpr uint32_t kObj2Resolving = 0x400000;  // second flag word: a linked finish is resolved
constexpr uint32_t kRectExcluded = 0x41A6000;  // left out of rectangles

bool IsPresent(const OBJECT* o) {
    return (o->flags2 & 0xFF) < 64;
}

bool InList(const LSRANKNB* list, int rank) {
    for (int i = 0; i < list->count; ++i) {
        const auto* item = static_cast<const int16_t*>(list->UseItem(i));
        if (item && *item == rank) return true;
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

namespace {

// The rank after the run of constituents that follows an object.
int RunEnd(const SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    const int n = s->GetObjectNb();
    int j = rank + 1;
    if (!o) return j;
    for (; j < n; ++j) {
        const OBJECT* c = s->UseObject(j);
        if (!(c->state & kObjComponent) || c->parent < o->order) break;
    }
    return j;
}

} // namespace

int SCENE::GetObjectComponentList(int rank, LSLONG* out, int recursive, int withHidden,
                                  int presentOnly) const {
    const OBJECT* o = UseObject(rank);
    if (!o || !out) return out ? 1 : 0;
    const int end = RunEnd(this, rank);
    int i = rank + 1;
    while (i < end) {
        const OBJECT* c = UseObject(i);
        if (presentOnly && IsListExcluded(c)) {
            i = RunEnd(this, i); // with everything under it
            continue;
        }
        const bool direct = c->parent == o->order;
        if ((recursive || direct) && (withHidden || !(c->blockFlags & kBlockTitle)))
            if (!AppendRank(out, i)) return 0;
        i = recursive ? i + 1 : RunEnd(this, i);
    }
    return 1;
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
    OBJECT* o = UseObject(rank);
    if (!o || !out) return out ? 1 : 0;
    bool any = false;
    for (int j = rank + 1; j < GetObjectNb(); ++j) {
        const OBJECT* h = UseObject(j);
        if (h->host != o->order) continue;
        any = true;
        if (presentOnly && IsListExcluded(h)) continue;
        if ((all || (h->state & kObjCatalogued)) && !AppendRank(out, j)) return 0;
        // Hosts always stand before what they host, so the recursion only goes forward.
        if (recursive && !GetObjectHostedList(j, out, 1, all, presentOnly)) return 0;
    }
    if (!any) o->state &= ~kObjHostsObjects;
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

void AddPoints(RECT2D* r, const POINT2D* p, int n) {
    for (int i = 0; i < n; ++i) {
        if (p[i].x < r->xmin) r->xmin = p[i].x;
        if (p[i].y < r->ymin) r->ymin = p[i].y;
        if (p[i].x > r->xmax) r->xmax = p[i].x;
        if (p[i].y > r->ymax) r->ymax = p[i].y;
    }
}

// The points of store entry `entry` in a layer into the rectangle; hidden entries add nothing.
void AddEntryLayer(SCENE2D* store, int entry, int layer, RECT2D* r) {
    if (entry < 0 || entry >= store->states.count) return;
    const auto* state = static_cast<const ENTRYSTATE*>(store->states.UseItem(entry));
    if (!state || (state->bits & (kEntryDeleted | kEntryHidden))) return;
    VLIST* primitives = nullptr;
    VLIST* points = nullptr;
    store->GetLayerLists(layer, &primitives, &points);
    const auto* d = static_cast<const INDEX*>(primitives->clusters.UseItem(entry));
    if (!d || d->count <= 0) return;
    int32_t n = 0;
    const auto* p = static_cast<const POINT2D*>(points->UseClusters(d->first, d->count, &n));
    if (p) AddPoints(r, p, n);
}

// The store entries of the parts of one 3D entry.
void AddEntry3DLayer(SCENE2D* store, int rank, int layer, RECT2D* r) {
    const auto* d = static_cast<const INDEX*>(store->parts.clusters.UseItem(rank));
    if (!d) return;
    for (int k = 0; k < d->count; ++k)
        AddEntryLayer(store, d->first + k, layer, r);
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
    // visited mark keeps a loop of parent links from a file from going round.
    std::vector<char> seen(size_t(GetObjectNb()), 0);
    std::vector<int> todo{rank};
    seen[size_t(rank)] = 1;
    while (!todo.empty()) {
        const int r = todo.back();
        todo.pop_back();
        const OBJECT* o = UseObject(r);
        const bool own = r == rank;
        if (withEntries || !own) {
            if (viewMode == 0) {
                AddEntryLayer(&self->store2D, r, 0, out);
            } else {
                AddEntry3DLayer(&self->store3D, r, 0, out);
                if (viewMode == 1) AddEntry3DLayer(&self->store3D, r, 1, out);
            }
        }
        if (withMark) {
            if (viewMode == 0)
                AddEntryLayer(&self->store2D, r, 2, out);
            else
                AddEntry3DLayer(&self->store3D, r, 2, out);
        }
        if (o->kind != OBJTYPE_GROUP && !(o->state & kObjHasConstituents)) continue;
        for (int j = 0; j < GetObjectNb(); ++j) {
            const OBJECT* c = UseObject(j);
            if (seen[size_t(j)] || c->parent != o->order) continue;
            if ((c->state & kRectExcluded) || !IsPresent(c)) continue;
            seen[size_t(j)] = 1;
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

// ---- building (least forms, filled in next) -----------------------------------------------
int SCENE::BuildObjectConstituents(int, LIST*, VLIST*) { return 0; }
int SCENE::InitConstituentFromCall(OBJECT*, const COMPONENT*, int, int) { return 0; }
int SCENE::FindSceneCatalogForCall(char*, const COMPONENT*) const { return 0; }
void SCENE::GetConstituentBasePos(int, int, POINT3D*, double*) const {}
int SCENE::UpdateObjectConstituents(int) { return 1; }
int SCENE::UpdateObjectAbsence(int) { return 0; }
int SCENE::GroupSelection(uint32_t) { return -1; }
int SCENE::UngroupSelection(uint32_t) { return 0; }
