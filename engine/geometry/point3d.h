// Space points: the integer POINT3D (14 bytes with its flag word, stored as is in scene and
// catalogue files) and the double POINT3DD; distances, projections, conversions, rotations
// about the axes with their cosine and sine caches, placement transforms, and the turning of a
// plane polygon into the horizontal plane and back. Angles are radians, counterclockwise seen
// from +z (from +x for turns about X, from +y for turns about Y).
#pragma once

#include "engine/geometry/point2d.h"

#include <cstddef>
#include <cstdint>

// Incomplete types are enough for the pointer parameters below and keep their headers out of this
// one. Code that creates such an object or reads its fields has to include the defining header
// itself, as point3df_tri.cpp does for LIST and VLIST.
struct LIST;
struct VLIST;
// Defined further down, yet the name must be known here because methods of POINT3D already take
// pointers to it.
struct POINT3DD;
struct PLANENORMAL;
struct VPOINT2D;
struct VPOINT3D;
struct OBSERVER;
struct RECT2D;
struct POINT2DF;

// Property byte (high byte of the POINT3D flag word).
constexpr uint8_t kPoint3DSelected = 0x01;
// The properties are separate bits and can be held together: 0x02 | 0x08 gives 0x0A. They are
// values of the property byte, not of the word, so in flags this one shows up as 0x0200; test them
// against GetProps(), not against flags.
constexpr uint8_t kPoint3DArcControl = 0x02;
constexpr uint8_t kPoint3DFromArc = 0x04;
constexpr uint8_t kPoint3DTangent = 0x08;

#pragma pack(push, 1)

// Three 4-byte integers and a 2-byte word make 14 bytes only under the one-byte packing; natural
// alignment would round the size up to 16 and shift every later point of a stored table. In an
// array the second point starts at byte 14, so its coordinates are not aligned to 4: read them
// through the struct and do not keep int32_t pointers to them.
struct POINT3D {
    int32_t x;
    int32_t y;
    int32_t z;
    // Signed, so a property byte with its top bit set makes the whole word negative: 0x80 above a
    // zero low byte reads as -32768. The accessors below work on it as uint16_t, which keeps the
    // sign out of the shift.
    int16_t flags; // low byte carried unread; high byte the property byte

    // A word of 0x0A05 gives 0x0A, in which kPoint3DArcControl and kPoint3DTangent both test as
    // set.
    uint8_t GetProps() const { return uint8_t(uint16_t(flags) >> 8); }
    // Replaces the whole property byte and keeps the low one: with flags 0x0105, p = 0x08 leaves
    // 0x0805, so the selected bit is gone. To add a property pass GetProps() | bit, to drop one
    // pass GetProps() & ~bit.
    void SetProps(uint8_t p) { flags = int16_t(uint16_t((uint16_t(flags) & 0xFF) | (p << 8))); }

    // Single points
    double GetDistanceTo(const POINT3D* other) const;
    double GetDistanceXYTo(const POINT3D* other) const;
    int IsNear(const POINT3D* other, int32_t tol) const;
    double Projection(const POINT3D* a, const POINT3D* b) const;
    // Has no output but the point itself, unlike the const Projection above, so copy the point
    // first if its old place is still needed.
    void ProjectOnLine(const POINT3D* a, const POINT3D* b);
    void ProjectInVector(const POINT3D* a, const POINT3D* b);
    int IsOnLine(const POINT3D* a, const POINT3D* b, int32_t tol) const;
    void SetDistance(double d);
    void SetDistanceFrom(const POINT3D* c, double d);
    double GetAngleXYTo(const POINT3D* other) const;
    void ToText(char* buffer, int size) const;
    void FromText(const char* text);

    // Tables and conversions
    static void Tab_ToPoint2D(const POINT3D* src, int n, POINT2D* dst);
    // dst is a plain pointer and cannot be enlarged from inside, so the caller must supply the
    // room, here and for the other dst tables. Mind the argument order: the destination comes
    // first here, while Tab_Rotate3Move takes the source first.
    static void Tab_FromPoint2D(POINT3D* dst, int n, const POINT2D* src, int32_t z);
    static void Tab_FromPoint2DWithProps(POINT3D* dst, int n, const POINT2D* src,
                                         const int32_t* props, int32_t z);
    // Takes the turn as ready cosines and sines instead of angles, so one computation by the
    // caller serves the whole table. The two values of a pair must belong to the same angle,
    // otherwise the turn would also stretch the points.
    static int Tab_FromPoint2DOnPlane(POINT3D* dst, int n, const POINT2D* src, const POINT3D* p,
                                      const POINT3DD* normal, double cosZ, double sinZ, double cosX,
                                      double sinX);

    // Rotations and transforms
    static int Tab_Rotate3Move(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy,
                               int32_t dz, double az, double ax, double ay);
    // The struct keyword in the parameter introduces TRANSFORM3D ahead of its definition below;
    // the name lands in the enclosing namespace, not inside POINT3D, so both are one type. The
    // points are changed in place and t is only read.
    static void Tab_ApplyTransform(POINT3D* pts, int n, const struct TRANSFORM3D* t);
    static void Tab_ShearEndsRotateMove(POINT3D* pts, int n, int32_t dx, int32_t dy, int32_t dz,
                                        const double* a, const double* left, const double* right,
                                        double splitX);

    // Planes and normals
    static int Polygon_GetNormal(const POINT3D* pts, int n, POINT3DD* out);
    static int Polygon_GetHorizontalAngles(const POINT3D* pts, int n, double* az, double* ax,
                                           const POINT3DD* normal);
    // Hands the two angles out through az and ax. Keep them with dst:
    // Polygon_RestoreFromHorizontal wants them back by value, and a point has no field that could
    // record them.
    static void Polygon_SetHorizontal(const POINT3D* src, int n, POINT3D* dst, double* az,
                                      double* ax, const POINT3DD* normal);
    static void Polygon_RestoreFromHorizontal(POINT3D* pts, int n, double az, double ax);
    // A plane table has no place for the height, the turn or the flag words, so these leave
    // through their own outputs: height, az, ax and props. A caller who wants to return to space
    // has to keep them next to dst.
    static int Polygon_ToPlane2DD(const POINT3D* src, int n, POINT2DD* dst, int32_t* height,
                                  double* az, double* ax, LIST* props, const POINT3DD* normal);
    static int Polygon_RotateInPlane(const POINT3D* src, int n, POINT3D* dst, double a);

    // Point tables (bookkeeping)
    static int Tab_IsLooped(const POINT3D* pts, int n);
    static int Tab_GetPointProps(const POINT3D* pts, int n, LIST* props);
    static void Tab_AddZ(POINT3D* pts, int n, int32_t dz);
    static void Tab_Scale(POINT3D* pts, int n, double factor);
    // PACKPOINT3D is introduced right here and stays incomplete in this header: a pointer to it
    // can be passed on, but building the source table needs its definition.
    static int Tab_FromPackPoints(POINT3D* dst, int n, const struct PACKPOINT3D* src);
    static int Tab_GetNearestPairXY(const POINT3D* a, int na, const POINT3D* b, int nb,
                                    POINT2D* offset, int32_t* ia, int32_t* ib);
    static void Tab_ProjectOnPlaneAlongAxis(POINT3D* pts, int n, const POINT3D* plane, int axis);

    // Space paths and path tools (path3d.cpp, pathtools.cpp)
    static int Tab_NextIndex(const POINT3D* pts, int n, int i);
    static int Tab_PrevIndex(const POINT3D* pts, int n, int i);
    static int Polygon_IsACircleArcCtrlPoint(const POINT3D* pts, int n, int i);
    static int Tab_HasArcPoints(const POINT3D* pts, int n);
    // The result goes to a LIST, which carries its own count, so the caller need not know
    // beforehand how many points come out. The path itself is const.
    static int Path_ExpandArcs(const POINT3D* pts, int n, LIST* out, int keepCtrl, int steps);
    static double Path_GetLength(const POINT3D* pts, int n);
    static double Polygon_GetArea(const POINT3D* pts, int n);
    static int Path_UpdateTangentArcs(POINT3D* pts, int n);
    static int Path_GetAngleAtPoint(const POINT3D* pts, int n, int i, double* angle,
                                    const POINT3DD* normal);
    // Addresses the point as Path_GetAngleAtPoint does, by table, count, index and normal, but pts
    // is not const here: the change goes into the caller's own path.
    static int Path_SetAngleAtPoint(POINT3D* pts, int n, int i, double angle,
                                    const POINT3DD* normal);
    static void Path_ShiftStart(POINT3D* pts, int n, int k);
    static int Path_Reverse(POINT3D* pts, int n);
    static int Tab_GetSecondRingStart(const POINT3D* pts, int n);
    static int Polygon_IsVertical(const POINT3D* pts, int n, double* facing);
    static int Polygon_IsConcave(const POINT3D* pts, int n);
    static int Polygon_IsCoplanarWith(const POINT3D* p, int np, const POINT3D* q, int nq);
    // The distance is a float, unlike the double distances elsewhere in this struct. A float holds
    // whole numbers exactly only up to 16777216, so a distance of 16777217 arrives as 16777216.
    static void Polygon_MoveAlongNormal(POINT3D* pts, int n, float d);
    static int Polygon_LocatePoint(const POINT3D* pts, int n, const POINT3D* p);
    static double Path_GetBandLength(const POINT3D* pts, int n, double scale, int32_t a, int32_t b,
                                     int skipEnds, LIST* out);
    static void Segment_Extend(POINT3D* seg, double d, int atStart);

    // Polygons in space (polygon3d.cpp)
    static int Tab_IsSameRing(const POINT3D* a, int na, const POINT3D* b, int nb);
    static void Polygon_GetCornerNormal(const POINT3D* pts, int n, int negate, POINT3DD* out);
    static int Polygon_GetFirstEdgeBoxD(const POINT3D* pts, int n, POINT3DD* corners,
                                        POINT2DD* size);
    // Its signature differs from Polygon_GetFirstEdgeBoxD only in the corners, which are integer
    // points here and cannot hold fractions of a unit; size stays double.
    static int Polygon_GetFirstEdgeBox(const POINT3D* pts, int n, POINT3D* corners, POINT2DD* size);
    static int Polygon_GetBoxPlacement(const POINT3D* pts, int n, POINT2D* size, POINT3D* first,
                                       double* angle, double* slope, int* level);
    static int Polygon_LocatePointXY(const POINT3D* pts, int n, const POINT3D* p, int dropLast);
    static int Polygon_ArePointsInPlane(const POINT3D* pts, int n, const POINT3D* points, int m,
                                        double tol);
    static int Polygon_ArePointsIn(const POINT3D* pts, int n, const POINT3D* points, int m,
                                   int strict);
    static int Tab_AreNearSegmentXY(const POINT3D* pts, int n, const POINT3D* a, const POINT3D* b,
                                    int32_t tol, int segment);
    static int Polygon_ClipByPlanes(const POINT3D* pts, int n, int closed,
                                    const POINT3D* planePoints, const PLANENORMAL* normals, int k,
                                    LIST* out);
    static int Polygon_MergeCoplanar(const POINT3D* a, int na, const POINT3D* b, int nb, LIST* out,
                                     int triangles);
    static int Polygon_CopyWithoutRepeats(const POINT3D* pts, int n, LIST* list);
    static int Polygon_CollectPieces(const POINT3D* P, int nP, const POINT3D* Q, int nQ,
                                     int closedQ, VLIST* out, int mode, int heightMode);
    // out is a VLIST, a table of items divided into clusters, so one call can hand back several
    // separate rings.
    static int Polygon_Intersection(const POINT3D* a, int na, const POINT3D* b, int nb, VLIST* out);
    static int Tab_GetSpacingsAlong(const POINT3D* pts, int n, double angle, const POINT3DD* normal,
                                    LIST* list, POINT3D* start, int32_t* sum);
    static double Tab_GetOverallAngle(const POINT3D* pts, int n, const POINT3DD* normal);
    static void Polygon_OffsetPointInPlane(const POINT3D* pts, int n, const POINT3D* base,
                                           int32_t x, int32_t y, int32_t z, double angle,
                                           POINT3D* out);
    static int Polygon_GetGridCells(const POINT3D* pts, int n, const POINT3D* base, int32_t sx,
                                    int32_t sy, double angle, LIST* out);

    // Points seen through an observer, and projections without one (observerpoints.cpp)
    static int Tab_GetViewRect2D(const POINT3D* pts, int n, OBSERVER* observer, RECT2D* out);
    static void Tab_ToObserverAxes(const POINT3D* pts, int n, OBSERVER* observer, POINT3D* out);
    static int Polygon_ClipToObserver(const POINT3D* pts, int n, int polygon, OBSERVER* observer,
                                      LIST* out);
    static void Tab_ProjectToView2D(const POINT3D* pts, int n, POINT2D* out, int type, int32_t ox,
                                    int32_t oy, int32_t oz, int32_t distance, int32_t field);
    static void Tab_FromTriangleUV(POINT3D* out, int n, const POINT2DF* uv, const POINT3D* triangle,
                                   const POINT2DF* triangleUV);
};

// Three doubles without a flag word, so properties have to be carried separately while points are
// in this form. Keep it an aggregate: the face code builds normals with braces, as in
// POINT3DD{-n.x, -n.y, -n.z}, and a constructor of another shape would break that.
struct POINT3DD {
    double x;
    double y;
    double z;

    double GetLength() const;
    double GetDistanceTo(const POINT3DD* other) const;
    double GetAngleXYTo(const POINT3DD* other) const;
    double Normalize();
    void SetLength(double d);
    void SetDistanceFrom(const POINT3DD* c, double d);
    // There is no flag word here to hand over, so clearFlags has to settle what becomes of the one
    // already in dst.
    void ToPoint3D(POINT3D* dst, int clearFlags) const;
    void RotateZ(double a);

    // Every int32_t value fits a double exactly, so the coordinates lose nothing on the way in;
    // only the flag word has no place to go.
    static void Tab_FromPoint3D(POINT3DD* dst, int n, const POINT3D* src);
    static void Tab_ToPoint3D(const POINT3DD* src, int n, POINT3D* dst, int clearFlags);
    static int Tab_IsHorizontal(const POINT3DD* pts, int n);
    static void Tab_GetBounds(POINT3DD* box, const POINT3DD* pts, int n);
    // The angles come in the order Z, X, Y, not X, Y, Z. All three are doubles, so a swapped pair
    // compiles without a word; a turn about X alone by b is written 0.0, b, 0.0.
    static void Tab_Rotate(const POINT3DD* src, int n, POINT3DD* dst, double az, double ax,
                           double ay);
    static void Tab_RotateMove(const POINT3DD* src, int n, POINT3DD* dst, double dx, double dy,
                               double dz, double az, double ax, double ay);
    static void Tab_RotateZ(POINT3DD* pts, int n, double a);
    // Normals are POINT3DD whatever the precision of the points: the integer polygons above and
    // the float polygons in point3df_tri.cpp use the same type.
    static int Polygon_GetNormal(const POINT3DD* pts, int n, POINT3DD* out);
    static int Polygon_GetHorizontalAngles(const POINT3DD* pts, int n, double* az, double* ax,
                                           const POINT3DD* normal);
    static void Polygon_SetHorizontal(const POINT3DD* src, int n, POINT3DD* dst, double* az,
                                      double* ax, const POINT3DD* normal);
};

// Placement change read by POINT3D::Tab_ApplyTransform.
struct TRANSFORM3D {
    // Fills bytes 0 to 13, so the doubles after it start at byte 14 and are not aligned to 8. Read
    // them through the struct, not through a kept double pointer.
    POINT3D sourceOrigin;
    double scaleNumerator;
    // The angles are stored in the order Z, X, Y, the same order in which the turning functions
    // take them.
    double sourceAngleZ;
    double sourceAngleX;
    double sourceAngleY;
    POINT3D targetPosition;
    double scaleDenominator;
    double targetAngleZ;
    double targetAngleX;
    double targetAngleY;
};

#pragma pack(pop)

// 3 * 4 + 2 = 14. Stops the build if a field is added or the packing is lost, either of which
// would make stored points unreadable.
static_assert(sizeof(POINT3D) == 14);
static_assert(sizeof(POINT3DD) == 24);
// Two points and eight doubles: 2 * 14 + 8 * 8 = 92.
static_assert(sizeof(TRANSFORM3D) == 92);
// One point and four doubles come before it: 14 + 4 * 8 = 46. The size alone would not notice a
// changed order: with scaleDenominator moved ahead of targetPosition the total stays 92, but this
// offset becomes 54.
static_assert(offsetof(TRANSFORM3D, targetPosition) == 46);
// 46 + 14 + 3 * 8 = 84, which leaves exactly the last 8 bytes of the 92. Two angles swapped with
// each other would still pass, so their order has to be kept by hand.
static_assert(offsetof(TRANSFORM3D, targetAngleY) == 84);

// Single points
int PTM4(const POINT3D* p, const POINT3D* a, const POINT3D* b);
int PTM5(const POINT3D* pts, int n, const POINT3D* p, int withZ);
void PT3SL1(const POINT3D* a, POINT3D* b, double d);
double POINT3D_SegmentAngleXY(const POINT3D* p, const POINT3D* q);

// Table rotations (cached cosine and sine; the flag words travel with the points)
int PT321(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy, int32_t dz, double a);
int PTM7(const POINT3D* src, int n, POINT3D* dst, double a);
// Takes its angles in the order Z, X, Y as well.
int PT312(const POINT3D* src, int n, POINT3D* dst, double az, double ax, double ay);
int POINT3D_RoundAbout(const POINT3D* src, int n, POINT3D* dst, int32_t c1, int32_t c2, double a,
                       int type);
int PTM8(const POINT3D* src, int n, POINT3D* dst, const POINT3D* p, double a, int flag);

// Plane changes over a LIST of POINT3D
void POINT3D_ListRestoreFromHorizontal(LIST* list, double az, double ax);

// Parametric points from plain ones (fractions of the given dimensions, or plain offsets
// without them); built with the parametric point records.
int POINT3D_ToVPoint3D(const POINT3D* src, int n, VPOINT3D* dst, const POINT3D* dims);
int POINT2D_ToVPoint2D(const POINT2D* src, int n, VPOINT2D* dst, const POINT2D* dims);

// Double helpers
int POINT3DD_CircleCenterFrom3Points(POINT3DD* out, const POINT3DD* a, const POINT3DD* b,
                                     const POINT3DD* c);
double POINT3DD_GetAngleBetween(const POINT3DD* u, const POINT3DD* v);
