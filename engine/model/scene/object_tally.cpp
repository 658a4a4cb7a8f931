// The tally of a scene's objects: counts kept up to date by the calls that change objects.
#include "engine/model/scene/object_tally.h"

#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/price_bits.h"
#include "engine/model/scene/object_list_indexes.h"
#include "engine/model/scene/scene.h"

namespace {

constexpr uint16_t kTraitLive = 0x100;
constexpr uint16_t kTraitOwnCoefficients = 0x200;
constexpr uint16_t kTraitCountedWork = 0x400;
constexpr uint16_t kTraitDeleted = 0x800;
constexpr uint16_t kTraitTiedToBox = 0x1000;
constexpr uint32_t kStateConstituent = 0x80;

// Work for the update of counted components: an eco-part amount changed and not yet carried,
// or a catalogued object, neither deleted nor a constituent, that names a successor catalogue.
bool HasCountedWork(const OBJECT& o) {
    if (o.flags3 & kObj3EcoPartChanged) return true;
    return !(o.state & (kObjDeleted | kStateConstituent)) && (o.state & kObjCatalogued) &&
           o.successor[0] != 0;
}

// A size or position given by a formula of the room's box.
bool TiedToBox(const OBJECT& o) {
    for (int k = 0; k < 3; ++k)
        if (o.vSize.axis[k].num != 0 || o.vPos.axis[k].num != 0) return true;
    return false;
}

uint16_t TraitsOf(const OBJECT& o) {
    uint16_t t = o.kind;
    if (!(o.state & kObjExcludedMask)) t |= kTraitLive;
    if (!(o.state & kObjDeleted) && (o.flags2 & kObj2CoefsByUser)) t |= kTraitOwnCoefficients;
    if (HasCountedWork(o)) t |= kTraitCountedWork;
    if (o.state & kObjDeleted) t |= kTraitDeleted;
    if (TiedToBox(o)) t |= kTraitTiedToBox;
    return t;
}

void Add(ObjectTally* t, uint16_t traits, int sign) {
    if (traits & kTraitLive) t->ofKind[traits & 0xFF] += sign;
    if (traits & kTraitOwnCoefficients) t->coefficientOwners += sign;
    if (traits & kTraitCountedWork) t->countedWork += sign;
    if (traits & kTraitDeleted) t->deleted += sign;
    if (traits & kTraitTiedToBox) t->tiedToBox += sign;
}

std::array<int32_t, 2> LinksOf(const OBJECT& o) {
    return {o.host, o.parent};
}

void Hang(ObjectTally* t, const std::array<int32_t, 2>& links, int32_t rank) {
    for (int k = 0; k < 2; ++k) {
        if (links[size_t(k)] < 0 || (k == 1 && links[0] == links[1])) continue;
        t->hanging[links[size_t(k)]].push_back(rank);
    }
}

void Unhang(ObjectTally* t, const std::array<int32_t, 2>& links, int32_t rank) {
    for (int k = 0; k < 2; ++k) {
        if (links[size_t(k)] < 0 || (k == 1 && links[0] == links[1])) continue;
        auto it = t->hanging.find(links[size_t(k)]);
        if (it == t->hanging.end()) continue;
        std::vector<int32_t>& ranks = it->second;
        for (size_t i = 0; i < ranks.size(); ++i)
            if (ranks[i] == rank) {
                ranks[i] = ranks.back();
                ranks.pop_back();
                break;
            }
        if (ranks.empty()) t->hanging.erase(it);
    }
}

// Every rank at or after `from` moves by delta (an insertion or a removal before them).
void ShiftHanging(ObjectTally* t, int32_t from, int32_t delta) {
    for (auto& entry : t->hanging)
        for (int32_t& r : entry.second)
            if (r >= from) r += delta;
}

// The index of what hangs on what, made again from the n objects at base.
void IndexLinks(ObjectTally* t, const OBJECT* base, int n) {
    t->links.assign(size_t(n), {-1, -1});
    t->hanging.clear();
    for (int i = 0; i < n; ++i) {
        t->links[size_t(i)] = LinksOf(base[i]);
        Hang(t, t->links[size_t(i)], i);
    }
    t->linksValid = true;
}

const LIST* Objects(const SCENE* s) {
    return s->UseMember(kMemberObjects);
}

// The tally when it still describes the scene's object list, else null.
ObjectTally* Current(const SCENE* s) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (t && t->paused > 0) return nullptr;
    return orvex::IfStillDescribes(t, Objects(s));
}

ObjectTally* Counted(const SCENE* s) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (!t || t->paused > 0) return nullptr;
    if (Current(s)) return t;
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    t->traits.assign(size_t(n), 0);
    for (int32_t& c : t->ofKind)
        c = 0;
    t->coefficientOwners = 0;
    t->countedWork = 0;
    t->deleted = 0;
    t->tiedToBox = 0;
    for (int i = 0; i < n; ++i) {
        t->traits[size_t(i)] = TraitsOf(base[i]);
        Add(t, t->traits[size_t(i)], 1);
    }
    IndexLinks(t, base, n);
    t->kindsValid = false;
    t->block = objects->data;
    t->count = objects->count;
    t->valid = true;
    return t;
}

} // namespace

namespace orvex {

void TallyObjectChangedAt(const SCENE* s, int rank) {
    ObjectMayBeMarked(s, rank);
    LikeObjectMayChange(s, rank);
    ObjectTally* t = Current(s);
    if (!t || rank < 0 || rank >= t->count) return;
    const OBJECT* o = s->UseObject(rank);
    if (!o) return;
    uint16_t& traits = t->traits[size_t(rank)];
    Add(t, traits, -1);
    if ((traits & 0xFF) != o->kind) t->kindsValid = false;
    traits = TraitsOf(*o);
    Add(t, traits, 1);
    if (!t->linksValid) return;
    std::array<int32_t, 2>& links = t->links[size_t(rank)];
    const std::array<int32_t, 2> now = LinksOf(*o);
    if (now == links) return;
    Unhang(t, links, rank);
    links = now;
    Hang(t, links, rank);
}

void TallyObjectChanged(const SCENE* s, const OBJECT* o) {
    if (!o || !orvex::UseObjectTally(s)) return;
    ObjectMayBeMarkedAt(s, o);
    LikeObjectMayChangeAt(s, o);
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    if (!base || o < base || o >= base + objects->count) return;
    TallyObjectChangedAt(s, int(o - base));
}

// The tally when it counted the list as it was before one object was added (delta 1) or taken
// away (delta -1); else it is dropped and null.
static ObjectTally* BeforeResize(const SCENE* s, int delta) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (t && t->paused > 0) return nullptr;
    return orvex::IfDescribedBefore(t, Objects(s), delta);
}

void TallyObjectInserted(const SCENE* s, int rank) {
    MarkedObjectInserted(s, rank);
    LikeObjectInserted(s, rank);
    ObjectTally* t = BeforeResize(s, 1);
    if (!t) return;
    const OBJECT* o = s->UseObject(rank);
    if (!o || rank < 0 || rank > t->count) {
        t->valid = false;
        return;
    }
    const uint16_t traits = TraitsOf(*o);
    t->traits.insert(t->traits.begin() + rank, traits);
    Add(t, traits, 1);
    if (rank < t->count)
        t->kindsValid = false;
    else if (t->kindsValid)
        t->ranksOfKind[traits & 0xFF].push_back(rank);
    if (t->linksValid) {
        // Added at the end, as a placing adds, no rank moves.
        if (rank < t->count) ShiftHanging(t, rank, 1);
        t->links.insert(t->links.begin() + rank, LinksOf(*o));
        Hang(t, t->links[size_t(rank)], rank);
    }
    // Growing may have moved the list to a new block.
    t->block = Objects(s)->data;
    t->count = Objects(s)->count;
}

void TallyObjectRemoved(const SCENE* s, int rank) {
    MarkedObjectRemoved(s, rank);
    LikeObjectRemoved(s, rank);
    ObjectTally* t = BeforeResize(s, -1);
    if (!t) return;
    if (rank < 0 || rank >= t->count) {
        t->valid = false;
        return;
    }
    Add(t, t->traits[size_t(rank)], -1);
    std::vector<int32_t>* ofKind = t->kindsValid ? &t->ranksOfKind[t->traits[size_t(rank)] & 0xFF] : nullptr;
    if (ofKind && !ofKind->empty() && ofKind->back() == rank && rank == t->count - 1)
        ofKind->pop_back(); // the last object: no other rank moves
    else
        t->kindsValid = false;
    t->traits.erase(t->traits.begin() + rank);
    if (t->linksValid) {
        Unhang(t, t->links[size_t(rank)], rank);
        t->links.erase(t->links.begin() + rank);
        ShiftHanging(t, rank + 1, -1);
    }
    t->block = Objects(s)->data;
    t->count = Objects(s)->count;
}

void TallyObjectsReplaced(const SCENE* s) {
    MarkedObjectsReplaced(s);
    LikeObjectsReplaced(s);
    if (ObjectTally* t = orvex::UseObjectTally(s)) t->valid = false;
}

void TallyObjectsRemovedAtEnd(const SCENE* s, int before, uint32_t block) {
    MarkedObjectsRemovedAtEnd(s, before, block);
    LikeObjectsRemovedAtEnd(s, before, block);
    ObjectTally* t = orvex::UseObjectTally(s);
    if (!t) return;
    const int first = Objects(s)->count;
    if (t->paused > 0 || !t->valid || t->count != before || t->block != block || first < 0 ||
        first > before) {
        t->valid = false;
        return;
    }
    for (int32_t rank = before - 1; rank >= first; --rank) {
        const uint16_t traits = t->traits[size_t(rank)];
        Add(t, traits, -1);
        // The last of its kind: no other rank moves.
        std::vector<int32_t>* ofKind = t->kindsValid ? &t->ranksOfKind[traits & 0xFF] : nullptr;
        if (ofKind && !ofKind->empty() && ofKind->back() == rank)
            ofKind->pop_back();
        else
            t->kindsValid = false;
        if (t->linksValid) Unhang(t, t->links[size_t(rank)], rank);
    }
    t->traits.resize(size_t(first));
    if (t->linksValid) t->links.resize(size_t(first));
    t->block = Objects(s)->data;
    t->count = first;
}

void TallyObjectLinksRenumbered(const SCENE* s) {
    if (ObjectTally* t = orvex::UseObjectTally(s)) t->linksValid = false;
}

bool TallyObjectsHangingOn(const SCENE* s, int32_t order, std::vector<int32_t>* out) {
    ObjectTally* t = Counted(s);
    if (!t || !out) return false;
    // Read in place: handing the objects out would have an open undo step keep them.
    const auto* base = static_cast<const OBJECT*>(Objects(s)->UseItems());
    if (!base) return true; // no objects: nothing hangs on anything
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only the links out of date: the counts stay, the index is made again.
        if (!t->linksValid) IndexLinks(t, base, t->count);
        if (order < 0) return true;
        auto it = t->hanging.find(order);
        if (it == t->hanging.end()) return true;
        const size_t before = out->size();
        bool stale = false;
        for (const int32_t r : it->second) {
            if (r < 0 || r >= t->count || LinksOf(base[r]) != t->links[size_t(r)]) {
                stale = true;
                break;
            }
            if (base[r].order != order) out->push_back(r);
        }
        if (!stale) return true;
        // A link changed behind the tally's back: the index is made again from the objects.
        out->resize(before);
        t->linksValid = false;
    }
    return false;
}

bool TallyRanksOfKind(const SCENE* s, int kind, std::vector<int32_t>* out) {
    ObjectTally* t = Counted(s);
    if (!t || !out) return false;
    if (!t->kindsValid) {
        t->ranksOfKind.assign(256, {});
        for (size_t r = 0; r < t->traits.size(); ++r)
            t->ranksOfKind[t->traits[r] & 0xFF].push_back(int32_t(r));
        t->kindsValid = true;
    }
    out->clear();
    if (kind >= 0 && kind < 256) *out = t->ranksOfKind[size_t(kind)];
    return true;
}

int TallyCountedComponentWork(const SCENE* s) {
    ObjectTally* t = Counted(s);
    return t ? t->countedWork : -1;
}

int TallyCountOfKind(const SCENE* s, int kind) {
    ObjectTally* t = Counted(s);
    if (!t) return -1;
    return kind >= 0 && kind < 256 ? t->ofKind[kind] : 0;
}

int TallyCoefficientOwners(const SCENE* s) {
    ObjectTally* t = Counted(s);
    return t ? t->coefficientOwners : -1;
}

int TallyCountDeleted(const SCENE* s) {
    ObjectTally* t = Counted(s);
    return t ? t->deleted : -1;
}

int TallyCountTiedToBox(const SCENE* s) {
    ObjectTally* t = Counted(s);
    return t ? t->tiedToBox : -1;
}

TallyPause::TallyPause(const SCENE* scene) : scene_(scene) {
    if (ObjectTally* t = UseObjectTally(scene_)) ++t->paused;
}

TallyPause::~TallyPause() {
    if (ObjectTally* t = UseObjectTally(scene_)) {
        if (t->paused > 0) --t->paused;
        t->valid = false;
    }
}

} // namespace orvex
