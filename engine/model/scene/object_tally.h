// The tally of a scene's objects: how many live objects of each kind there are (the count that
// numbers a new object), how many objects carry coefficients set by hand (the only ones a
// price update must look through when the supplier list has none) and which objects hang on
// which (host and parent links: what a move or a copy takes along). It lives beside the scene,
// never in its record or its file, and is kept up to date by the calls that add, remove and
// change objects, so that placing, pricing and moving an object cost no scan of the object
// list.
//
// A call that changes an object in place (its kind, state, coefficients, host or parent) tells
// the tally which object; one that renumbers the links of many tells it so; one that adds or
// removes an object tells it the rank (an undo tells it each record it puts back); one that
// replaces the list wholesale (a load, a compaction) drops it, and the next query counts again
// once. The tally also checks that the
// list it describes is still the one it counted (same block, same count) and counts again
// when not. A scene without bindings (a byte copy) has no tally: its queries scan.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct OBJECT;
struct SCENE;

struct ObjectTally {
    bool valid = false;
    uint32_t block = 0;           // the object list's heap block when counted
    int32_t count = 0;            // and its count
    std::vector<uint16_t> traits; // per rank: the kind and the two bits that are counted
    int32_t ofKind[256] = {};     // live objects (no excluded state bit) of each kind
    int32_t coefficientOwners = 0;
    // Objects that the update of counted components has work for: an eco-part amount changed
    // and not yet carried to its line, or a catalogue successor to move to.
    int32_t countedWork = 0;
    // Objects marked deleted and kept (for an undo) until the step closes: with none, closing
    // or opening a step has nothing to look for.
    int32_t deleted = 0;
    // Objects whose size or position follows the room's box by a formula: with none, where the
    // room stands is told by its walls alone, or by nothing.
    int32_t tiedToBox = 0;
    int32_t paused = 0; // while above 0 the queries scan and the calls changing objects are not told
    // What hangs on what: per rank the object's host and parent links as counted, and for each
    // order that some object names as its host or parent, the ranks of those objects. Kept with
    // the counts, but made again (one pass) after links were renumbered.
    bool linksValid = false;
    std::vector<std::array<int32_t, 2>> links;
    std::unordered_map<int32_t, std::vector<int32_t>> hanging;
    // Per kind the ranks of its objects, ascending: kept as objects are added at the end, made
    // again (one pass over the counts) after anything else moved them or changed a kind.
    bool kindsValid = false;
    std::vector<std::vector<int32_t>> ranksOfKind;
};

namespace orvex {

// The scene's tally, null for a scene without bindings. Made by the scene module.
ObjectTally* UseObjectTally(const SCENE* scene);

// The object (given by its address in the object list, or by rank) may have changed its kind,
// its state or its coefficients: its share of the counts is taken again. An address outside
// the object list (a record being prepared) changes nothing.
void TallyObjectChanged(const SCENE* scene, const OBJECT* object);
void TallyObjectChangedAt(const SCENE* scene, int rank);
// An object was inserted at the rank (the list is one longer), or the one at the rank removed.
void TallyObjectInserted(const SCENE* scene, int rank);
void TallyObjectRemoved(const SCENE* scene, int rank);
// The object list was replaced or changed in ways not told one by one: count again when asked.
void TallyObjectsReplaced(const SCENE* scene);
// The objects from the rank the list now ends at to the end of the list as it was (`before`
// objects in the heap block `block`) were taken away at once (an undo of what was added last):
// the tally forgets them and keeps the others' counts; else it counts again when asked.
void TallyObjectsRemovedAtEnd(const SCENE* scene, int before, uint32_t block);

// The links of many objects were renumbered (a removal for good, a paste's new orders): the
// index of what hangs on what is made again when next asked.
void TallyObjectLinksRenumbered(const SCENE* scene);

// The ranks of the objects whose host or parent is the order (the object of that order itself
// left out), in no particular order, appended to out. False for a scene without a tally or
// while it is paused: the caller then looks through the objects itself.
bool TallyObjectsHangingOn(const SCENE* scene, int32_t order, std::vector<int32_t>* out);

// The ranks, ascending, of every object of the kind (deleted ones too). False for a scene
// without a tally or while it is paused: the caller then looks through the objects itself.
bool TallyRanksOfKind(const SCENE* scene, int kind, std::vector<int32_t>* out);

// Live objects of the kind, and objects with coefficients of their own (not deleted); both
// count again first when the tally is out of date. -1 for a scene without a tally.
int TallyCountOfKind(const SCENE* scene, int kind);
// Objects the update of counted components has work for (see ObjectTally::countedWork),
// counted again first when the tally is out of date; -1 for a scene without a tally. An
// estimate asks several times over: with nothing to do, no asking passes over the objects.
int TallyCountedComponentWork(const SCENE* scene);
int TallyCoefficientOwners(const SCENE* scene);
// Objects marked deleted (kept for an undo), and objects whose size or position follows the
// room's box (excluded ones too); both count again first when the tally is out of date. -1 for
// a scene without a tally or while it is paused.
int TallyCountDeleted(const SCENE* scene);
int TallyCountTiedToBox(const SCENE* scene);

// Over a call that changes many objects in many ways (a save that puts the objects back, a
// catalogue update), the queries scan as they did and the tally counts again afterwards: nothing inside
// has to tell it what changed.
class TallyPause {
  public:
    explicit TallyPause(const SCENE* scene);
    ~TallyPause();
    TallyPause(const TallyPause&) = delete;
    TallyPause& operator=(const TallyPause&) = delete;

  private:
    const SCENE* scene_;
};

} // namespace orvex
