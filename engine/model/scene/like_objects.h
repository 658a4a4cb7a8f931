// The objects a newly put object may take after, kept beside the scene: the earlier article
// whose plan entry a new one copies (same element, drawings, plan angle, handing and shown
// reference, catalogued and present), and the objects whose model a new one may take (every
// object with a model, by model). Placing an object then looks at the few objects that can
// answer instead of passing over every object of the scene.
//
// Each key is a bucket of ranks; a rank may sit in a bucket it no longer belongs to (the
// searches check every candidate's own fields), but a rank must never be missing from the
// bucket of its object's key. So the index reads an object again whenever it is handed out for
// a change (UseObject) or told changed (the tally's calls), at the next query and for a few
// queries after, as a caller may keep the object it was handed and change it later. Insertions
// and removals move the ranks; anything that replaces the object list (a load, a clear) drops
// the index, and the next query reads every object once. It also checks that the list it
// describes is still the one it read (same block, same count). It lives with the scene's
// bindings, never in its record or file; a scene without bindings has none, and its searches
// pass over every object as they always did.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

struct OBJECT;
struct SCENE;

struct LikeObjectsIndex {
    bool valid = false;
    uint32_t block = 0; // the object list's heap block when read
    int32_t count = 0;  // and its count
    // Per rank, the keys as last read: the plan-twin key (0 for an object no new object copies)
    // and the model (-1 for none).
    std::vector<uint64_t> twinKey;
    std::vector<int16_t> modelKey;
    // The ranks of each key, ascending.
    std::unordered_map<uint64_t, std::vector<int32_t>> twins;
    std::map<int16_t, std::vector<int32_t>> models;
    // The ranks to read again at the next queries, with the query count when last handed out.
    std::vector<int32_t> pending;
    std::vector<uint8_t> isPending;
    std::vector<uint32_t> told;
    uint32_t queries = 0;
    // The last ranks handed out, whether the index holds or not: a reading of every object
    // reads them again at the next queries too, as they may still be changed.
    int32_t recent[16] = {};
    uint32_t recentCount = 0;
};

namespace orvex {

// State bits of an object whose plan entry no new object copies (hidden, set aside, being
// replaced and the like).
constexpr uint32_t kPlanTwinExcludedState = 0x41A5008;
// Every state bit the index reads of an object: a change of other bits (a selection) leaves
// the object where the index holds it.
constexpr uint32_t kLikeObjectsStateRead =
    kPlanTwinExcludedState | 0x40 /* catalogued */ | 0x2 /* reversed */;

// Whether a new object copies the plan entry of an earlier one, moved: a catalogued, present
// article of the same element, drawings, plan angle, handing and article, its shown reference
// empty when the new one's is (a newly put object's still is).
bool IsPlanTwin(const OBJECT& earlier, const OBJECT& object);

// The scene's index, null for a scene without bindings. Made by the scene module.
LikeObjectsIndex* UseLikeObjects(const SCENE* scene);

// The object at the rank (or at that address in the object list) may have been changed.
void LikeObjectMayChange(const SCENE* scene, int rank);
void LikeObjectMayChangeAt(const SCENE* scene, const OBJECT* object);
// An object was inserted at the rank (the list is one longer), or the one at the rank removed.
void LikeObjectInserted(const SCENE* scene, int rank);
void LikeObjectRemoved(const SCENE* scene, int rank);
// The object list was replaced: read every object when next asked.
void LikeObjectsReplaced(const SCENE* scene);
// The objects from the rank the list now ends at to the end of the list as it was (`before`
// objects in the heap block `block`) were taken away at once (an undo of what was added last):
// the index forgets them and keeps the others; else it reads every object when next asked.
void LikeObjectsRemovedAtEnd(const SCENE* scene, int before, uint32_t block);

// The ranks, ascending, that may hold the object's plan-twin key: every object the twin test
// can accept is among them. Null when the scene has no index (or it is switched off): the
// caller then looks through every rank. The list holds until the next query, insertion or
// removal.
const std::vector<int32_t>* PlanTwinCandidates(const SCENE* scene, const OBJECT* object);

// Per model some object may hold, the ranks, ascending, of the objects that may hold it: every
// object with a model is in its model's list. Null and holding as above.
const std::map<int16_t, std::vector<int32_t>>* ModelHolders(const SCENE* scene);

// With false, both queries answer false and every search passes over every object, as it did
// (the tests' reference). The former setting.
bool SetLikeObjectsIndexed(bool on);

} // namespace orvex
