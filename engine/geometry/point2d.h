// Plane points in scene units (y up): the integer POINT2D, the double POINT2DD, the packed
// PACKPOINT2D of catalogue primitives, and the operations on single points and point tables.
// Angles are radians, counterclockwise. Routines writing into another table accept the source
// table as target.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct VLIST;
struct POINT2DD;

#pragma pack(push, 1)

struct POINT2D {
    int32_t x;
    int32_t y;

    // Tables
    static void Tab_MirrorRotateMove(const POINT2D* src, int n, POINT2D* dst, int negX, int negY,
                                     double angle, int32_t dx, int32_t dy, int reverse);
    static void Tab_Scale(POINT2D* pts, int n, const double* factor);
    static void Tab_ToPoints(const POINT2D* src, int n, POINT* dst);
    static void Tab_FromPoint(POINT2D* dst, int n, const POINT* src);
    static int Tab_IsLooped(const POINT2D* pts, int n);
    static void Tab_SetGrid(POINT2D* out, int nx, int ny, int32_t sx, int32_t sy);
    static void Tab_SetRotatedRect(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t ox, int32_t oy, double angle);
    static void Tab_SetRotatedRectCutEnds(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                          int32_t ox, int32_t oy, const double* angle, double a1,
                                          double a2);
    static void Tab_SetSlantedBox(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                  double angle, int mode);
    // Turns n points about (cx, cy) (engine/draw/dc.cpp; the angle's cosine and sine cached).
    static void Tab_RotateAround(const POINT2D* src, int n, POINT2D* dst, int cx, int cy,
                                 double angle);

    // Single points
    double GetDistanceTo(const POINT2D* other) const;
    void SetDistance(double length);
    void SetDistanceTo(const POINT2D* centre, double length);
    double Projection(const POINT2D* a, const POINT2D* b) const;
    int ProjectOnVector(const POINT2D* a, const POINT2D* b);
    void SetOnVectorAtDistance(const POINT2D* a, const POINT2D* b, double d);
    double GetAngle() const;
    double GetAngleTo(const POINT2D* other) const;
    int IsOnTheLeftOfVector(const POINT2D* a, const POINT2D* b) const;
    int IsOnTheLeftOfLine(int32_t ax, int32_t ay, int32_t bx, int32_t by) const;
    int IsNearSegment(const POINT2D* a, const POINT2D* b, int32_t tol, int segment) const;
    int IntersectLines(const POINT2D* a1, const POINT2D* a2, const POINT2D* b1, const POINT2D* b2);
    int IsWithinSegmentBox(const POINT2D* a, const POINT2D* b, int32_t tol) const;
    int IntersectLineWithSegment(const POINT2D* a1, const POINT2D* a2, const POINT2D* b1,
                                 const POINT2D* b2, int32_t tol);
    void ToText(char* buffer, int size) const;

    // Polygon boolean operations and clipping (polybool.cpp). Rings may run either way; a
    // result runs as the polygon it is cut from (the first, or the second for flag 4).
    static int Polygon_CopyWithoutRepeats(const POINT2D* pts, int n, LIST* list);
    static int Polygon_CollectPieces(const POINT2D* P, int nP, const POINT2D* Q, int nQ,
                                     int closedQ, VLIST* out, int mode);
    static int Path_ClipByPolygon(const POINT2D* P, int nP, const POINT2D* Q, int nQ, int closedQ,
                                  VLIST* out, int mode);
    static int Polygon_Boolean(const POINT2D* A, int nA, const POINT2D* B, int nB, VLIST* out,
                               int flags);
    static int Polygon_Intersection(const POINT2D* A, int nA, const POINT2D* B, int nB, LIST* list);

    // Polygon relations and clean-up (polyrel.cpp)
    static int Polygon_Interference(const POINT2D* A, int nA, const POINT2D* B, int nB,
                                    int boxTest);
    static int Polygon_GetOverlapPoints(const POINT2D* A, int nA, const POINT2D* B, int nB,
                                        LIST* list);
    static int Polygon_GetGapAlongDirection(const POINT2D* A, int nA, const POINT2D* B, int nB,
                                            double angle, POINT2D* pointOnA, POINT2D* pointOnB,
                                            int* sense);
    int SetOnLineAtY(const POINT2D* p1, const POINT2D* p2, const POINT2D* p);
    static int Tab_IsSameRing(const POINT2D* A, int nA, const POINT2D* B, int nB);
    static int Polygon_IsClockwise(const POINT2D* pts, int n);
    static int Polygon_ArePointsIn(const POINT2D* pts, int n, const POINT2D* points, int m);
    static int Polygon_Simplify(const POINT2D* pts, int n, LIST* list);
    static int Polygon_GetVertexNearPoint(const POINT2D* pts, int n, const POINT2D* point,
                                          POINT2D* best, int32_t tol);
    static int Polygon_GetEdgeNearestAngle(const POINT2D* pts, int n, double angle);

    // Offsets, bands, grids and multi-ring tables (offset.cpp)
    static void Polygon_GetEdgeAngles(const POINT2D* pts, int n, double* angles);
    static int Polygon_Offset(const POINT2D* pts, int n, POINT2D* out, int32_t d);
    static double Path_GetBandLength(const POINT2D* pts, int n, int32_t a, int32_t b, int skipEnds,
                                     LIST* list);
    // 1, also when there is nothing to lay (under 3 points, steps under 2); 0 on a failure:
    // a grid beyond the cell limit (nothing appended) or memory running out.
    static int Polygon_GetGridCells(const POINT2D* pts, int n, const POINT2D* origin, int32_t sx,
                                    int32_t sy, double angle, LIST* cells, LIST* flags);
    static int Tab_HasSeveralRings(const POINT2D* pts, int n);
    static void Tab_ReverseRings(const POINT2D* pts, int n, POINT2D* out);

    // Drawing on a device context (point2d_draw.cpp). Mode 0 a filled polygon (a polyline
    // under three points), mode 1 a polyline, any other mode nothing; under two points nothing.
    static void Tab_LPtoDP(POINT2D* pts, int n, HDC dc);
    static void Tab_Draw(const POINT2D* pts, int n, int mode, HDC dc);
    static void Tab_DrawMoved(const POINT2D* pts, int n, int32_t x, int32_t y, int32_t cx,
                              int32_t cy, const double* angle, int mode, HDC dc);
    static void Tab_DrawRings(const POINT2D* pts, int n, int mode, HDC dc);

    // Plane paths with arcs (path2d.cpp); props: one word per point, bit 2 arc control
    // point, 4 made by arc expansion, 8 tangent point.
    static int Path_IsArcPoint(const POINT2D* pts, int n, const uint32_t* props, int i);
    static int Path_GetArcCircle(const POINT2D* pts, int n, const uint32_t* props, int i,
                                 POINT2DD* centre, POINT2DD* three);
    static double Arc_GetAngles(const POINT2D* start, const POINT2D* centre, const POINT2D* end,
                                double* a1, double* a2);
    static double Polygon_GetArea(const POINT2D* pts, int n, const uint32_t* props);
    static int Polygon_IsFlat(const POINT2D* pts, int n);
    static int Polygon_GetFirstEdgeBox(const POINT2D* pts, int n, const uint32_t* props,
                                       POINT2DD* corners, POINT2DD* size);
    static void Tab_SetEllipseArc(POINT2D* pts, int n, int32_t x, int32_t y, int32_t rx, int32_t ry,
                                  double turn, double start, double end, int ccw);
    static int Path_ExpandArcs(const POINT2D* pts, const uint32_t* props, int n, LIST* out,
                               LIST* outProps, int count, int keep);
};

struct POINT2DD {
    double x;
    double y;

    static void Tab_TransRot(const POINT2DD* src, int n, POINT2DD* dst, double dx, double dy,
                             double angle);
    static void Tab_FromPoint2D(POINT2DD* dst, int n, const POINT2D* src);
    static void Tab_GetBounds(POINT2DD* out, const POINT2DD* pts, int n);

    double GetDistanceTo(const POINT2DD* other) const;
    double Normalize();
    void SetDistance(double length);
    void SetDistanceTo(const POINT2DD* centre, double length);
    void ToPoint2D(POINT2D* out) const;
    double GetAngle() const;
    double GetAngleTo(const POINT2DD* other) const;
    int IsOnTheLeftOfVector(double ax, double ay, double bx, double by) const;
    int IntersectLines(const POINT2DD* a1, const POINT2DD* a2, const POINT2DD* b1,
                       const POINT2DD* b2);
    int CircleCenterFrom3Point2D(const POINT2DD* a, const POINT2DD* b, const POINT2DD* c);

    // Plane paths with arcs (path2d.cpp)
    static int Path_IsArcPoint(const POINT2DD* pts, int n, const uint32_t* props, int i);
    static int Path_GetArcCircle(const POINT2DD* pts, int n, const uint32_t* props, int i,
                                 POINT2DD* centre, POINT2DD* three);
    static double Arc_GetAngles(const POINT2DD* start, const POINT2DD* centre, const POINT2DD* end,
                                double* a1, double* a2);
    static double Arc_GetLength(const POINT2DD* centre, const POINT2DD* a, const POINT2DD* b);
    static double Arc_GetSegmentArea(const POINT2DD* centre, const POINT2DD* a, const POINT2DD* b);
    static double Path_GetLength(const POINT2DD* pts, int n, const uint32_t* props);
    static double Polygon_GetArea(const POINT2DD* pts, int n, const uint32_t* props);
    static int Path_GetRotatedBox(const POINT2DD* pts, int n, const uint32_t* props, double angle,
                                  POINT2DD* origin, POINT2DD* size, POINT2D* origin2D,
                                  POINT2D* size2D);
    static int Arc_SetMiddleFromTangent(POINT2DD* m, const POINT2DD* a, const POINT2DD* b,
                                        double theta);
    static int Path_UpdateTangentArcs(POINT2DD* pts, int n, const uint32_t* props);
};

// Ratios of 16384 to a drawing's sizes; four to a 16-byte list item, the last item padded by
// repeating the last point.
struct PACKPOINT2D {
    int16_t x;
    int16_t y;

    static int Tab_CountUsed(const PACKPOINT2D* pts, int n);
};

#pragma pack(pop)

static_assert(sizeof(POINT2D) == 8);
static_assert(sizeof(POINT2D) == sizeof(POINT));
static_assert(sizeof(POINT2DD) == 16);
static_assert(sizeof(PACKPOINT2D) == 4);

// Table rotations and moves (the cosine and sine of each routine are cached)
void PT218(const POINT2D* src, int n, POINT2D* dst, double angle);
void PT219(const POINT2D* src, int n, POINT2D* dst, int32_t dx, int32_t dy, double angle);
void PT211(const POINT2D* src, int n, POINT2D* dst, int32_t dx, int32_t dy);
int PTN17(const POINT2D* src, int n, POINT2D* dst);

// Nearness, angles, snapping
void PTSSL1(const POINT2D* a, POINT2D* b, double d);
double PTN2(const POINT2D* a, const POINT2D* b, const POINT2D* c);
int PT26(const POINT2D* a, const POINT2D* p, int32_t tol);
int PT27(const POINT2D* p, const POINT2D* a, const POINT2D* b);
int PT29(const POINT2D* pts, int n, const POINT2D* p, int32_t tol);
void PTN14(const POINT2D* a, int na, const POINT2D* b, int nb, POINT2D* out);
int PTN13(const POINT2D* p, const POINT2D* step, POINT2D* out, int32_t tol);

// Point in polygon: 1 inside, -1 outside, 0 on the outline.
int PT221(const POINT2D* p, const POINT2D* pts, int n, int dropLast);
// 1 when p is within tol of the closed outline.
int PTN7(const POINT2D* p, const POINT2D* pts, int n, int32_t tol);

// Segment lists: LIST of 16-byte items {start, end}.
int POINT2D_AddEdgesToSegmentList(LIST* list, const POINT2D* pts, int n, int closed);
void POINT2D_MoveSegmentList(LIST* list, int32_t dx, int32_t dy, int32_t cx, int32_t cy,
                             double angle);

// Drawing on a device context (point2d_draw.cpp). PT25 and POINT2D_DrawMark draw in device
// pixels, inverting (not-XOR) what lies under them, and leave the DC as they found it.
// Mark flags: low byte 1, 2, 4 red, green, blue; 8 handles; 0x10 doubled handles. High byte
// 1 segments, 2 arrow barbs, 4 an 11-pixel first handle even on a looped path, 8 the whole
// path as a polyline.
void PT217(const POINT2D* pts, int n, int32_t x, int32_t y, double angle, int mode, HDC dc);
void POINT2D_DrawDiamond(HDC dc, const POINT2D* p, int r);
void PT25(const POINT2D* pts, int n, HDC dc);
void POINT2D_DrawMark(const POINT2D* pts, int n, const uint32_t* props, HDC dc, int flags);
void POINT2D_DrawSegmentList(const LIST* list, HDC dc);
