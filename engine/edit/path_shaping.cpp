// Path shaping: arcs, corners and segments of the working paths, worked out in each path's
// own plane.
#include "engine/scene/scene.h"

// Answers the path-shaping calls with fixed values: the methods read no argument and change no
// scene state. Output pointers and lists are left as they came, so a caller must set its variables
// before the call and look at the result before using them.
int SCENE::GetSelectedSegment(int, int*, int*) const { return 0; }
int SCENE::GetPathHorizontal(int, LIST*, double*, double*, const double*) const { return 0; }
int SCENE::PlanPath(int) { return 0; }
int SCENE::PathSegmentToArc(int, double, const double*) { return 0; }
int SCENE::PathCornerToArc(int, double) { return 0; }
int SCENE::EllipseInPath(int, int, double, int) { return 0; }
// The one method here that returns 1; the path's points are the same after the call as before it.
int SCENE::CircleArcToSegments(int, int) { return 1; }
int SCENE::AddCircleInPath(int, int, double, double, double, const double*) { return 0; }
int SCENE::AddArcOnSelectedSegment(int, int, double, const double*) { return 0; }
int SCENE::MarkOddPointsAsArcs(int) { return 0; }
int SCENE::ShiftPathSegmentOrtho(int, double, const double*) { return 0; }
int SCENE::CutPathCorner(int, double, double, int, int, const double*) { return 0; }
int SCENE::LoopPathExtra(int, const double*) { return 0; }
int SCENE::CloseLoopFromLast(int) { return 0; }
int SCENE::IntersectPathSegment(int, int, const double*) { return 0; }
int SCENE::ExtendPathSegment(int, double) { return 0; }
int SCENE::RotatePathSegment(int, int, double, const double*) { return 0; }
int SCENE::GetPathPointAngle(int, int, double*, const double*) const { return 0; }
int SCENE::PathTriangulation(int, double, double, double, const double*) { return 0; }
int SCENE::PathSegmentLength(int, int32_t*) const { return 0; }
int SCENE::PathSegmentAngle(int, int, double*) const { return 0; }
int SCENE::GetPathStates(int, int*, int*, int*, int*, int*, int*, int*) const { return 0; }
// Not even a terminator is written to the three buffers, so they must already hold valid strings
// if the caller reads them whatever the result.
int SCENE::GetPathInfos(int, char*, char*, char*) const { return 0; }
int SCENE::PathRectangle(int32_t, int32_t, int) { return 0; }
int SCENE::PathEllipse(int32_t, int32_t, int, int) { return 0; }
