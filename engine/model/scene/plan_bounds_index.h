// An index of the bounds of the objects' plan outlines, kept beside a scene so that a contact,
// overlap or collision search visits only the objects whose outline can meet its probe instead
// of reading every object's outline from the plan store.
//
// It lives with the scene's bindings, never in its record or file. The calls that change a plan
// entry tell it the rank (a build, a move, a state change) and it reads that entry again when
// next asked; an entry added at the end is told the same way; anything that renumbers or
// replaces entries wholesale (a removal, an insertion before the end, an undo, a load, a clear)
// drops it, and the next query reads every entry once. It also checks that the plan store still
// holds as many entries as it indexed and reads them all again when not.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <unordered_map>

#include "engine/geometry/rect2d.h"

struct SCENE;

struct PlanBoundsIndex {
    bool valid = false;
    int32_t count = 0;             // entries indexed
    int32_t toldEnd = 0;           // entries told as added at the end since
    std::vector<RECT2D> bounds;    // of the outline
    std::vector<RECT2D> drawn;     // of everything the entry draws
    std::vector<RECT2D> footprint; // of the object's footprint, a little grown
    // Per rank: bit 1 has an outline, bit 2 waits to be read again, bit 4 draws something,
    // bit 8 has an object whose footprint was read, bit 16 is filed nowhere.
    int32_t nowhere = 0; // entries filed nowhere
    std::vector<uint8_t> state;
    std::vector<int32_t> dirty;
    // Ranks per grid cell, and those too wide to be put in cells (looked at by every query).
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    std::vector<int32_t> wide;
    // The linear articles whose entry gives no plan points to test a point against.
    std::vector<int32_t> pointlessLinears;
    // Holds every rectangle filed since the entries were last all read; it never shrinks.
    RECT2D extent{};
    bool hasExtent = false;
};

namespace orvex {

// The scene's index, null for a scene without bindings. Made by the scene module.
PlanBoundsIndex* UsePlanBoundsIndex(const SCENE* scene);

// The plan entry of the object at the rank was (or is about to be) written again.
void PlanBoundsChanged(const SCENE* scene, int rank, int n = 1);
// The plan entries were renumbered or replaced: read them all again when next asked.
void PlanBoundsReplaced(const SCENE* scene);
// The plan entries at `ranks` (ascending) are about to be removed from a store that holds
// `entries`: when they are its last ones (an undo of what was added at the end), the index
// forgets them and keeps the others; otherwise the entries are read again when next asked.
void PlanBoundsRemoving(const SCENE* scene, const std::vector<int32_t>& ranks, int32_t entries);

// What a query compares with its probe.
enum class PlanBounds {
    Outline, // SCENE2D_GetEntriesOutlineBounds of the entry and its first outline
    Drawn,   // SCENE2D::GetEntriesRect2D of the entry in the first layer
};

// The ranks, ascending, of the entries whose bounds meet the probe (edges touching count).
// False for a scene without bindings: the caller then looks through every object itself.
bool PlanBoundsMeeting(SCENE* scene, const RECT2D& probe, std::vector<int32_t>* ranks,
                       PlanBounds which = PlanBounds::Outline);
// As PlanBoundsMeeting by the outlines' bounds, keeping only the entries whose bounds `keep`
// accepts (a finer test than the probe's rectangle, on the same bounds).
bool PlanBoundsMeetingWhere(SCENE* scene, const RECT2D& probe,
                            const std::function<bool(const RECT2D&)>& keep,
                            std::vector<int32_t>* ranks);

// The ranks, ascending, of the entries whose outline, drawing or object's footprint may meet
// the probe: those filed under bounds that meet it (an entry that neither draws nor has an
// outline by its object's footprint), with every entry that has neither and no object
// (nothing tells where it lies). Objects past the plan store's entries are not among them.
// False for a scene without bindings.
bool PlanBoundsMayMeet(SCENE* scene, const RECT2D& probe, std::vector<int32_t>* ranks);

// The ranks, ascending, of the linear articles (worktop pieces and the like) whose plan entry
// gives no plan points (SCENE::UseObjectPlanPoints under three), those of objects past the plan
// store's entries included: a search tests them by their footprint. False for a scene without
// bindings.
bool PlanBoundsLinearsWithoutPoints(SCENE* scene, std::vector<int32_t>* ranks);

// A rectangle that holds the bounds of every entry (outline and drawing): the union of those
// filed since all were read, so perhaps wider than they now are. False for a scene without
// bindings or when no entry has any.
bool PlanBoundsExtent(SCENE* scene, RECT2D* extent);

} // namespace orvex
