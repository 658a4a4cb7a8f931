// The objects that carry a selection or work bit (selected, active, the work mark and the
// temporary mark), kept beside the scene so that clearing a selection, finding the active
// object or walking a selection visits the few objects that carry the bit instead of every
// object of the scene.
//
// It holds every rank that may carry one of these bits: a few more is harmless, one missing is
// not. A rank is added whenever its object is handed out for a change (UseObject), told
// changed (the tally's calls) or given a bit by the selection's own calls; each query reads
// the bits of the ranks it holds and lets go of those that carry none, but only once a few
// queries have passed since the object was last handed out: a caller may keep the object it
// was handed and give it a bit after a query of its own (a clear before a mark). Insertions and removals
// move the ranks; anything that replaces the object list (a load, a clear) drops it, and the
// next query reads every object once. It also checks that the list it describes is still the
// one it read (same block, same count) and reads it again when not. It lives with the scene's
// bindings, never in its record or file; a scene without bindings has none and its callers
// look through every object.
#pragma once

#include <cstdint>
#include <vector>

struct OBJECT;
struct SCENE;

struct MarkedObjects {
    bool valid = false;
    uint32_t block = 0;          // the object list's heap block when read
    int32_t count = 0;           // and its count
    std::vector<int32_t> ranks;  // every rank that may carry a bit, in no order
    std::vector<uint8_t> listed; // per rank: in ranks
    std::vector<uint32_t> told;  // per rank: the query count when last handed out or told
    uint32_t queries = 0;        // queries answered
    // The last ranks handed out, whether the index holds or not: a reading of every object
    // keeps them too, as they may still be given a bit.
    int32_t recent[16] = {};
    uint32_t recentCount = 0;
};

namespace orvex {

// The state bits followed: selected, work mark, active, temporary mark.
constexpr uint32_t kMarkedObjectBits = 0x1 | 0x4 | 0x10 | 0x10000;

// The scene's index, null for a scene without bindings. Made by the scene module.
MarkedObjects* UseMarkedObjects(const SCENE* scene);

// The object at the rank (or at that address in the object list) may have been given a bit.
void ObjectMayBeMarked(const SCENE* scene, int rank);
void ObjectMayBeMarkedAt(const SCENE* scene, const OBJECT* object);
// An object was inserted at the rank (the list is one longer), or the one at the rank removed.
void MarkedObjectInserted(const SCENE* scene, int rank);
void MarkedObjectRemoved(const SCENE* scene, int rank);
// The object list was replaced: read every object when next asked.
void MarkedObjectsReplaced(const SCENE* scene);
// The objects from the rank the list now ends at to the end of the list as it was (`before`
// objects in the heap block `block`) were taken away at once (an undo of what was added last):
// the index forgets them and keeps the others; else it reads every object when next asked.
void MarkedObjectsRemovedAtEnd(const SCENE* scene, int before, uint32_t block);

// The ranks, ascending, of the objects whose state has a bit of the mask. False when the mask
// has a bit not followed or the scene has no index: the caller then looks through every object.
bool MarkedRanks(const SCENE* scene, uint32_t mask, std::vector<int32_t>* ranks);

} // namespace orvex

namespace orvex {

// With false, MarkedRanks answers false and every caller looks through every object, as it
// did (the tests' reference); the former setting.
bool SetMarkedObjectsIndexed(bool on);

// The same ranks, looked for through every object when the index cannot answer.
std::vector<int32_t> RanksInMask(const SCENE* scene, uint32_t mask);

} // namespace orvex
