// The tally of a scene's objects: counts kept up to date by the calls that change objects.
#include "engine/scene/object_tally.h"

#include "engine/scene/object.h"
#include "engine/scene/object_prices.h"
#include "engine/scene/scene.h"

namespace {

// The low byte of a traits word is the object's kind, so both flags sit above it: kind 5, live and
// owning its coefficients, is 0x305.
constexpr uint16_t kTraitLive = 0x100;
constexpr uint16_t kTraitOwnCoefficients = 0x200;

// The two counts use different tests: any bit of kObjExcludedMask takes an object out of its
// kind's count, but only kObjDeleted takes it out of the coefficient owners.
uint16_t TraitsOf(const OBJECT& o) {
    uint16_t t = o.kind;
    if (!(o.state & kObjExcludedMask)) t |= kTraitLive;
    if (!(o.state & kObjDeleted) && (o.flags2 & kObj2CoefsByUser)) t |= kTraitOwnCoefficients;
    return t;
}

// Taking away is exact only when given the same traits that were added, which is why they are
// stored per rank.
void Add(ObjectTally* t, uint16_t traits, int sign) {
    if (traits & kTraitLive) t->ofKind[traits & 0xFF] += sign;
    if (traits & kTraitOwnCoefficients) t->coefficientOwners += sign;
}

const LIST* Objects(const SCENE* s) {
    return s->UseMember(kMemberObjects);
}

// The tally when it still describes the scene's object list, else null.
ObjectTally* Current(const SCENE* s) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (!t || !t->valid || t->paused > 0) return nullptr;
    const LIST* objects = Objects(s);
    // Block address and count reveal a list that moved or changed length without a tally call. A
    // field edited in place changes neither, so such edits must be reported through
    // TallyObjectChanged or TallyObjectChangedAt.
    if (t->block != objects->data || t->count != objects->count) {
        t->valid = false;
        return nullptr;
    }
    return t;
}

ObjectTally* Counted(const SCENE* s) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (!t || t->paused > 0) return nullptr;
    // A tally that is still current is returned at once; otherwise everything is counted again
    // from the list.
    if (Current(s)) return t;
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    const int n = base ? objects->count : 0;
    t->traits.assign(size_t(n), 0);
    for (int32_t& c : t->ofKind)
        c = 0;
    t->coefficientOwners = 0;
    for (int i = 0; i < n; ++i) {
        t->traits[size_t(i)] = TraitsOf(base[i]);
        Add(t, t->traits[size_t(i)], 1);
    }
    t->block = objects->data;
    t->count = objects->count;
    t->valid = true;
    return t;
}

} // namespace

namespace orvex {

// Call this after the edit: the old traits come from the tally, the new ones from the record. When
// a live object goes from kind 3 to kind 7, ofKind[3] drops by one and ofKind[7] rises by one.
void TallyObjectChangedAt(const SCENE* s, int rank) {
    ObjectTally* t = Current(s);
    if (!t || rank < 0 || rank >= t->count) return;
    const OBJECT* o = s->UseObject(rank);
    if (!o) return;
    uint16_t& traits = t->traits[size_t(rank)];
    Add(t, traits, -1);
    traits = TraitsOf(*o);
    Add(t, traits, 1);
}

void TallyObjectChanged(const SCENE* s, const OBJECT* o) {
    if (!o || !orvex::UseObjectTally(s)) return;
    const LIST* objects = Objects(s);
    const auto* base = static_cast<const OBJECT*>(objects->UseItems());
    // A record outside the list's block, such as a local copy, is not counted and so is ignored.
    if (!base || o < base || o >= base + objects->count) return;
    TallyObjectChangedAt(s, int(o - base));
}

// The tally when it counted the list as it was before one object was added (delta 1) or taken
// away (delta -1); else it is dropped and null.
static ObjectTally* BeforeResize(const SCENE* s, int delta) {
    ObjectTally* t = orvex::UseObjectTally(s);
    if (!t || !t->valid || t->paused > 0) return nullptr;
    // The list has already changed here: with 10 objects counted, an insertion must show 11. The
    // block is not compared, since resizing may move it.
    if (Objects(s)->count != t->count + delta) {
        t->valid = false;
        return nullptr;
    }
    return t;
}

void TallyObjectInserted(const SCENE* s, int rank) {
    ObjectTally* t = BeforeResize(s, 1);
    if (!t) return;
    const OBJECT* o = s->UseObject(rank);
    // A rank equal to the old count is valid: the object was appended.
    if (!o || rank < 0 || rank > t->count) {
        t->valid = false;
        return;
    }
    const uint16_t traits = TraitsOf(*o);
    t->traits.insert(t->traits.begin() + rank, traits);
    Add(t, traits, 1);
    // Growing may have moved the list to a new block.
    t->block = Objects(s)->data;
    t->count = Objects(s)->count;
}

void TallyObjectRemoved(const SCENE* s, int rank) {
    ObjectTally* t = BeforeResize(s, -1);
    if (!t) return;
    if (rank < 0 || rank >= t->count) {
        t->valid = false;
        return;
    }
    // The record has already left the list, so its stored traits are what can be subtracted.
    Add(t, t->traits[size_t(rank)], -1);
    t->traits.erase(t->traits.begin() + rank);
    t->block = Objects(s)->data;
    t->count = Objects(s)->count;
}

void TallyObjectsReplaced(const SCENE* s) {
    if (ObjectTally* t = orvex::UseObjectTally(s)) t->valid = false;
}

int TallyCountOfKind(const SCENE* s, int kind) {
    ObjectTally* t = Counted(s);
    if (!t) return -1;
    // A kind outside 0 to 255 has no counter and gives 0, while -1 means that no count is
    // available.
    return kind >= 0 && kind < 256 ? t->ofKind[kind] : 0;
}

int TallyCoefficientOwners(const SCENE* s) {
    ObjectTally* t = Counted(s);
    return t ? t->coefficientOwners : -1;
}

// Pauses nest through a counter. Until the last one ends, change calls do nothing and count
// queries return -1.
TallyPause::TallyPause(const SCENE* scene) : scene_(scene) {
    if (ObjectTally* t = UseObjectTally(scene_)) ++t->paused;
}

TallyPause::~TallyPause() {
    if (ObjectTally* t = UseObjectTally(scene_)) {
        if (t->paused > 0) --t->paused;
        // Changes made during the pause were not followed, so the next query has to recount.
        t->valid = false;
    }
}

} // namespace orvex
