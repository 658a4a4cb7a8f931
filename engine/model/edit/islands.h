// Islands: units standing free in the room, in rows back to back, side by side or front to
// front. Every rule that treats them as one stands here: a row released a hand's rounding off
// its neighbour lined up with it, the backs of a free-standing row closed in the contour so
// that the plinth goes all round it, one worktop piece laid across a narrow island, and the
// worktops of rows dropped front to front meeting in the middle.
#pragma once

#include "engine/geometry/point3d.h"
#include "engine/model/edit/auto_contour.h"

#include <cstdint>
#include <vector>

struct LIST;
struct OBJECT;
struct SCENE;

namespace orvex {

class ObjectAtPointFinder;

// Released back to back with a neighbour, or side by side with it, or square to it against its
// front, a hand's rounding off its line (a drop lands on a pixel of the plan): the selection
// slides along the sides they share so that their ends (back to back, or a leg's back and the
// run's end) or their fronts and backs (side by side) are flush, as the designer laying an
// island means them. Only a slide of `reach` at most, and one that goes into no wall. Released
// short of the neighbour's side by no more than `margin` (the collision margin, within which a
// drop meets what it nearly touches), it is also brought against that side, so that two rows
// back to back meet. The selection is marked.
void LineUpWithNeighbour(SCENE* s, int mask, int rank, double reach, double margin);

// A unit's drawing traces its contour along its sides and front and leaves the back out, so that
// a run against a wall stops at the wall. A unit standing free with nothing behind it (an
// island's row, a unit alone in the room) shows its back as much as its front: its contour is
// closed across the back, with the kind and flags of the edge that reaches the back, so that
// the plinth (or the cornice, or the pelmet) goes all round it. The back counts as free when
// no object (a wall, a unit back to back with it, another stand) holds a point just behind it,
// near either end or in the middle, within its height (just over the chain with `takeBottoms`,
// the contour taken along the objects' bottoms). `list` holds the contour's edges, each
// object's together.
void CloseFreeBacks(SCENE* s, const ObjectAtPointFinder& objects, LIST* list, bool takeBottoms,
                    const contour::TOLERANCES& t);

// One worktop piece laid across a free-standing island of units back to back: its run (the
// points the piece's depth lies on the left of) and how far that run is shifted outward.
struct AcrossPiece {
    POINT3D from{}, to{};
    int32_t shift = 0;
};

// The two rows of an island stand back to back: the worktop's runs along their fronts (paths p
// and q, one straight segment each) face away from each other over the same stretch, with the
// units' tops between them and nothing at either end. Along the fronts each row would take a
// piece of its own and the top would have a joint down its middle; where the island is no wider
// than a slab is deep and a slab is as long as the island is deep with its overhangs, one piece
// laid across it covers the whole top: its run goes along the island's end from beyond one front
// to beyond the other, shifted out so that the slab's spare depth overhangs both ends equally.
bool IslandAcross(SCENE* s, const OBJECT& o, int32_t p, int32_t q, int32_t front, AcrossPiece* out);

// How far from a run's first point, in plan, the second point of a run that comes back along an
// island's end can lie for IslandAcross to lay a piece across them (it lies about as deep as
// the island from it, and a slab is at most that long with both overhangs); negative when no
// slab can be had at all.
double IslandReach(SCENE* s, const OBJECT& o, int32_t front);

// The runs of two points of the scene by the plan position of their second point, sorted by its
// y: the runs that may come back along a run are those whose second point lies within the
// reach of its first, found without looking at every run of the scene.
class RunEnds {
  public:
    explicit RunEnds(SCENE* s);
    // The runs after `after` and before `end` whose second point lies within `reach` of `at`
    // in both directions, in ascending order.
    void Near(const POINT3D& at, double reach, int after, int end, std::vector<int>* out) const;

  private:
    struct End {
        int32_t x, y;
        int q;
    };
    std::vector<End> ends_;
};

// A row of base units whose fronts touch the fronts of another row standing turned half round
// to it (two rows dropped front to front), or come nearer to them than the contour tells two
// fronts apart: the contour loses both fronts as a side shared by two units, and no run is left
// to lay a worktop along. The row's front, from one end to the other with the units on its left,
// at their top: the run its worktop is laid along, reaching out to meet the other row's.
struct FacedRow {
    POINT3D from{}, to{};
};

std::vector<FacedRow> RowsFacingFrontToFront(SCENE* s);

} // namespace orvex
