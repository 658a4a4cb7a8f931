// Single-precision vectors of rendering, lighting and triangulation, with a few helpers on
// doubles. Products are formed in double and stored as float.
#pragma once

#include <cstdint>

// Declared by name because this header uses them just through pointers; code that reads their
// members includes their own headers, as floatvec.cpp does with point3d.h.
struct POINT2D;
struct POINT3D;
struct POINT3DD;
struct VPOINT2D;

#pragma pack(push, 1)

struct POINT2DF {
    float x;
    float y;

    // Float plane points and triangles (triangulate.cpp)
    static int Tab_Rotate(const POINT2DF* src, int n, POINT2DF* dst, double angle);
    static void Tab_Move(const POINT2DF* src, int n, POINT2DF* dst, float dx, float dy);
    void ToPoint2D(POINT2D* out) const;
    double GetDistanceTo(const POINT2DF* other) const;
    int IsOnTheLeftOfLine(float ax, float ay, float bx, float by) const;
    static int LocateInTriangle(const POINT2DF* p, const POINT2DF* a, const POINT2DF* b,
                                const POINT2DF* c);
    double Projection(const POINT2DF* a, const POINT2DF* b) const;
    int ProjectOnVector(const POINT2DF* a, const POINT2DF* b, int segment);
    static int Polygon_IsClockwise(const POINT2DF* pts, int n);
    static void Triangle_Set(POINT2DF* triangle, const POINT2DF* a, const POINT2DF* b,
                             const POINT2DF* c);
    static void Triangle_Copy(const POINT2DF* src, POINT2DF* dst);
};

// Three packed floats without a flags field, so a POINT3D made by ToPoint3DScaled gets flags 0.
struct POINT3DF {
    float x;
    float y;
    float z;

    float GetSquaredLength() const;
    // The largest component by size with its sign dropped: (-5, 2, 3) gives 5.
    float GetMaxAbs() const;
    // Scales the vector to length 1 in place and returns its former length. A vector too short to
    // have a direction becomes (1, 0, 0) and the result is 1, so the return value can't tell that
    // case from a vector that already had length 1.
    float NormalizeSafe();
    void Set(float vx, float vy, float vz);
    void Copy(POINT3DF* dst) const;
    void Clear();
    // Changes neither vector when one of them is null.
    static void Swap(POINT3DF* a, POINT3DF* b);
    static void Add(const POINT3DF* a, const POINT3DF* b, POINT3DF* out);
    // Gives a minus b. out may be a or b, because all three differences are formed before anything
    // is stored; with a null argument out keeps its old value.
    static void Sub(const POINT3DF* a, const POINT3DF* b, POINT3DF* out);
    // Works in place and returns the same object, so calls can be chained.
    POINT3DF* Negate();
    void ToPoint3DScaled(float f, POINT3D* out) const;

    // Subtracts w from each of the n points in place; w may be one of them.
    static void Tab_Sub(POINT3DF* vs, int n, const POINT3DF* w);
    static void Tab_Scale(POINT3DF* vs, int n, float f);
    // Each axis has its own factor, and null factors count as 1. src and dst may be the same
    // table.
    static void Tab_ScaleAxes(const POINT3DF* src, int n, POINT3DF* dst, const POINT3DF* factors);
    // Grows an existing box, so min and max must hold valid start values, and several tables can
    // be gathered by repeated calls. From a box at 0, the point (-2, 5, 1) gives min (-2, 0, 0)
    // and max (0, 5, 1). Either corner may be null.
    static void Tab_UpdateBox(const POINT3DF* vs, int n, POINT3DF* min, POINT3DF* max);
    // Returns n, or 0 with dst untouched when a table is null or n is not positive. A null origin
    // means no shift.
    static int Tab_RotateZMove(const POINT3DF* src, int n, POINT3DF* dst, const POINT3DF* origin,
                               float angle);
    static int Tab_RotateZ(const POINT3DF* src, int n, POINT3DF* dst, float angle);
    // The turns run about Y, then X, then Z, unlike the parameter order, and a null angle counts
    // as 0. Order matters: with quarter turns about Y and Z, (0, 0, 1) goes to (1, 0, 0) and then
    // (0, 1, 0), while Z first would end at (1, 0, 0).
    static void Tab_Rotate3(const POINT3DF* src, int n, POINT3DF* dst, const float* az,
                            const float* ax, const float* ay);
    // Polygon normal on doubles (polygon3d.cpp).
    static int Polygon_GetNormal(const POINT3DF* pts, int n, POINT3DD* out);

    // Float space points and their plane changes (point3df_tri.cpp). Turns use the shared Z,
    // X and Y caches of the integer points; angles in radians.
    void SetFromPoint3D(const POINT3D* p, float factor);
    static void Tab_FromPoint3D(POINT3DF* dst, int n, const POINT3D* src, float factor);
    void ToPoint3D(POINT3D* out) const;
    float GetDistanceTo(const POINT3DF* other) const;
    float Normalize();
    double GetAngleXYTo(const POINT3DF* other) const;
    int IsNear(const POINT3DF* other, float tol) const;
    static int Tab_Contains(const POINT3DF* v, const POINT3DF* pts, int n);
    static int Tab_IsHorizontal(const POINT3DF* pts, int n);
    static void Tab_GetBounds(POINT3DF* box, const POINT3DF* pts, int n);
    static void Tab_Rotate(const POINT3DF* src, int n, POINT3DF* dst, double az, double ax,
                           double ay);
    static void Tab_RotateMove(const POINT3DF* src, int n, POINT3DF* dst, float dx, float dy,
                               float dz, double az, double ax, double ay);
    static int Polygon_GetHorizontalAngles(const POINT3DF* pts, int n, double* az, double* ax,
                                           const POINT3DD* normal);
    static void Polygon_SetHorizontal(const POINT3DF* src, int n, POINT3DF* dst, double* az,
                                      double* ax, const POINT3DD* normal);
    static int Tab_ToPlan2DF(const POINT3DF* src, int n, POINT2DF* dst, int skipRepeats);
    static void Tab_FromPlan2DF(POINT3DF* dst, int n, const POINT2DF* src, float z, double az,
                                double ax);
};

#pragma pack(pop)

// Together with the packing above, this fixes the layout at bare floats: a new field or a virtual
// method stops the build.
static_assert(sizeof(POINT2DF) == 8);
static_assert(sizeof(POINT3DF) == 12);

// Takes doubles so that float callers have their values widened before squaring.
double DOUBLE_SumOfSquares3(double a, double b, double c);
// Returns 0 when either pointer is null, which a caller can't tell from a real angle of 0.
double POINT2DF_GetAngleXY(const float* px, const float* py);
// A parametric point of f times the pair over the sizes in p; built with the parametric
// point records.
void POINT2DF_ToVPoint2D(const float* v, float f, const POINT2D* p, VPOINT2D* out);
