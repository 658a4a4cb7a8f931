// The scene's operations: path shaping (engine/model/edit/path_shaping.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct SCENE;

namespace orvex {

// Path tools that work on the selected points of a path (-2: the current one). A normal of
// three doubles (null: the path's own) gives the plane the tool works in.
int GetSelectedSegment(const SCENE* scene, int path, int* first, int* second);
// The path's points turned horizontal into list (emptied first) and the angles to turn back.
int GetPathHorizontal(const SCENE* scene, int path, LIST* list, double* az, double* ax,
                      const double* normal);
int PlanPath(SCENE* scene, int path);
int PathSegmentToArc(SCENE* scene, int path, double h, const double* normal);
int PathCornerToArc(SCENE* scene, int path, double radius);
int EllipseInPath(SCENE* scene, int path, int n, double radius, int control);
int CircleArcToSegments(SCENE* scene, int path, int n);
int AddCircleInPath(SCENE* scene, int path, int n, double r, double d, double e,
                    const double* normal);
int AddArcOnSelectedSegment(SCENE* scene, int path, int n, double h, const double* normal);
int MarkOddPointsAsArcs(SCENE* scene, int path);
int ShiftPathSegmentOrtho(SCENE* scene, int path, double d, const double* normal);
int CutPathCorner(SCENE* scene, int path, double d1, double d2, int type, int flag,
                  const double* normal);
int LoopPathExtra(SCENE* scene, int path, const double* normal);
int CloseLoopFromLast(SCENE* scene, int path);
int IntersectPathSegment(SCENE* scene, int a, int b, const double* normal);
int ExtendPathSegment(SCENE* scene, int path, double length);
int RotatePathSegment(SCENE* scene, int path, int point, double angle, const double* normal);
int GetPathPointAngle(const SCENE* scene, int path, int point, double* angle, const double* normal);
int PathTriangulation(SCENE* scene, int path, double a, double b, double c, const double* normal);
int PathSegmentLength(const SCENE* scene, int path, int32_t* length);
int PathSegmentAngle(const SCENE* scene, int path, int point, double* angle);
// Looped; a selected segment exists; first selected point; the point after and before it;
// number of selected points; number of selected circle-arc control points (each may be null).
int GetPathStates(const SCENE* scene, int path, int* looped, int* segment, int* first, int* next,
                  int* prev, int* selected, int* arcs);
// Length, area and lowest altitude as texts of at least 64 characters (text3 may be null).
int GetPathInfos(const SCENE* scene, int path, char* text1, char* text2, char* text3);
int PathRectangle(SCENE* scene, int32_t width, int32_t height, int centred);
int PathEllipse(SCENE* scene, int32_t width, int32_t height, int n, int centred);

} // namespace orvex
