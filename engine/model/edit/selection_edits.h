// The selection edits (SCENE's methods, in scene.h), and moving one object with what hangs on
// it: the ranks come from the object and its dependants, not from a mark looked for over the
// whole scene.
#pragma once

struct SCENE;
struct POINT3D;

namespace orvex {

// Moves and turns the object of rank, with the objects it hosts and those it is made of, from
// the source frame (point and turns about Z, X and Y) to the target frame, as
// SCENE::TransformSelection does for a mask that this object alone carries. An opening that
// finds no wall where it would go stays. The number of objects moved, 0 when none was (no such
// object, a deleted one, or every one refused).
int TransformObjectAndDependants(SCENE* s, int rank, const POINT3D* source, double sourceZ,
                                 double sourceX, double sourceY, const POINT3D* target,
                                 double targetZ, double targetX, double targetY);

} // namespace orvex
