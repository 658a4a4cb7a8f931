// Relations between closed plane polygons and their clean-up: interference, overlap points,
// the gap along a direction, equal rings, turning sense, points inside, removal of repeated
// and collinear points, and picking a vertex or an edge. The operations are POINT2D members
// (point2d.h); this header is the one to include for them, and it declares the one test of a
// point against a ring that the model and its checks share (RingHolds).
#pragma once

#include "engine/geometry/point2d.h"

#include <vector>

namespace geom {

// Whether a plane ring holds the point (x, y), by the even-odd rule: a horizontal ray from the
// point toward +x crosses the ring's edges an odd number of times. The ring is the points in
// order, the last joined back to the first; a closing point that repeats the first adds an edge
// of no length, which crosses nothing, so a ring answers the same with or without it. Either
// turning sense answers the same, and a ring crossing itself holds what it encloses an odd
// number of times.
//
// The boundary: each edge counts its lower end as below the ray and its upper end as above it,
// and a crossing counts only where it lies strictly to the right of the point. A point on the
// outline therefore answers as the point moved an infinitely small step up and to the right
// (toward +y, then +x) would: on the left or lower edges of a box it is held, on its right or
// upper edges and at three of its corners it is not (the lower left corner is held). An
// edge's crossing is computed in doubles from the edge's later end in ring order; for points
// and rings of whole units (within 2^24 of the origin) it is exact, so a point exactly on a
// slanted edge answers by the same rule.
//
// A ring of fewer than three points encloses nothing: no point (or a null ring) and one point
// answer false; two points make an edge there and back, which the ray crosses twice or not at
// all (for whole units as above; in other doubles the two crossings, computed from either end,
// may round apart).
bool RingHolds(const POINT2D* ring, int count, double x, double y);
bool RingHolds(const std::vector<POINT2D>& ring, double x, double y);
bool RingHolds(const std::vector<POINT2D>& ring, const POINT2D& p);
bool RingHolds(const std::vector<POINT2DD>& ring, const POINT2DD& p);

} // namespace geom
