/*
 * Measures, projects, turns and flattens points in space, in whole units (POINT3D) and in doubles
 * (POINT3DD). Whole-unit routines compute in doubles or wider integers and go back to whole units
 * at the end, so chained calls add up rounding. Table turns read sines and cosines from slots
 * shared through geom::Caches(), and a routine must load its angles there before its loop. Work on
 * a sloping polygon follows one path: a normal gives two angles, the table is turned level by
 * them, the plane problem is solved in x and y, and the result is turned back with both angles
 * negated.
 */
#include "engine/geometry/point3d.h"

#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using geom::AnglesFromNormal;
using geom::CornerNormal;
using geom::Round;
using geom::SameXYZ;
using geom::TrigSlot;
using geom::Trunc;
using geom::Turn3;
using geom::TurnX;
using geom::TurnY;
using geom::TurnZ;
using geom::UpdateTurn3;
using geom::V3;

namespace {

V3 ToV3(const POINT3D& p) {
    return V3{double(p.x), double(p.y), double(p.z)};
}
V3 ToV3(const POINT3DD& p) {
    return V3{p.x, p.y, p.z};
}

double Length3(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Single points

double POINT3D::GetDistanceTo(const POINT3D* other) const {
    // Without another point the distance is taken from the origin; the other distance and angle
    // methods with an optional point do the same.
    if (!other) return Length3(x, y, z);
    // The first operand is widened before subtracting, because the difference of two int32
    // coordinates can need 33 bits.
    return Length3(double(x) - other->x, double(y) - other->y, double(z) - other->z);
}

double POINT3D::GetDistanceXYTo(const POINT3D* other) const {
    if (!other) return std::sqrt(double(x) * x + double(y) * y);
    const double dx = double(x) - other->x, dy = double(y) - other->y;
    return std::sqrt(dx * dx + dy * dy);
}

// Tests each axis by itself, so the tolerance is a cube and not a sphere: with tol 5 an offset of
// (5, 5, 5) is near although it is about 8.7 long. The limit itself counts as near, and a negative
// tol matches nothing.
int POINT3D::IsNear(const POINT3D* other, int32_t tol) const {
    if (!other) return 0;
    return std::llabs(int64_t(x) - other->x) <= tol && std::llabs(int64_t(y) - other->y) <= tol &&
           std::llabs(int64_t(z) - other->z) <= tol;
}

// Returns 1 when p is strictly closer to a than b is. With a at the origin, b (3, 4, 0) and p (5,
// 0, 0) both squares are 25, and the result is 0.
int PTM4(const POINT3D* p, const POINT3D* a, const POINT3D* b) {
    if (!p || !a || !b) return 0;
    auto sq = [](const POINT3D& u, const POINT3D& v) {
        const int64_t dx = int64_t(u.x) - v.x, dy = int64_t(u.y) - v.y, dz = int64_t(u.z) - v.z;
        // Squares are compared in whole numbers, so no rounding can upset a near tie. A difference
        // can come close to 2^32 and its square close to 2^64, too large for int64_t, hence the
        // wider type.
        return geom::Wide(dx) * dx + geom::Wide(dy) * dy + geom::Wide(dz) * dz;
    };
    return sq(*p, *a) < sq(*b, *a);
}

// Finds the index of the point nearest to p, or -1 for a null argument or an empty table. With
// withZ zero the heights are ignored and the nearest point in plan wins.
int PTM5(const POINT3D* pts, int n, const POINT3D* p, int withZ) {
    if (!pts || !p) return -1;
    double best = DBL_MAX;
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const double dx = double(pts[i].x) - p->x, dy = double(pts[i].y) - p->y;
        double d = dx * dx + dy * dy;
        if (withZ) {
            const double dz = double(pts[i].z) - p->z;
            d += dz * dz;
        }
        // Squared distances order the points as the distances would, without a root. The strict
        // comparison keeps the lowest index among equally near points.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// Signed distance from a, along the direction to b, of the foot of this point on the line. For a
// (0, 0, 0), b (10, 0, 0) and this point (-3, 4, 0) it is -3. Coincident a and b give 0, which
// callers cannot tell from a foot at a.
double POINT3D::Projection(const POINT3D* a, const POINT3D* b) const {
    if (!a || !b) return 0.0;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y, ez = double(b->z) - a->z;
    const double len = Length3(ex, ey, ez);
    if (len == 0.0) return 0.0;
    return ((double(x) - a->x) * ex + (double(y) - a->y) * ey + (double(z) - a->z) * ez) / len;
}

void POINT3D::ProjectOnLine(const POINT3D* a, const POINT3D* b) {
    if (!a || !b) return;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y, ez = double(b->z) - a->z;
    const double len = Length3(ex, ey, ez);
    if (len == 0.0) return; // no line to project on
    // The foot as a fraction of the way from a to b, not limited to 0..1, so it may lie beyond
    // either end. It must be worked out before x is overwritten, since Projection reads this
    // point.
    const double t = Projection(a, b) / len;
    x = Trunc(a->x + t * ex);
    y = Trunc(a->y + t * ey);
    z = Trunc(a->z + t * ez);
}

// Like ProjectOnLine, but the foot stays between a and b: a fraction of -0.3 becomes 0 and gives
// a, 1.4 becomes 1 and gives b. When a and b coincide the segment is a single point, and this
// point moves onto it.
void POINT3D::ProjectInVector(const POINT3D* a, const POINT3D* b) {
    if (!a || !b) return;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y, ez = double(b->z) - a->z;
    const double len = Length3(ex, ey, ez);
    if (len == 0.0) {
        x = a->x;
        y = a->y;
        z = a->z;
        return;
    }
    const double t = std::clamp(Projection(a, b) / len, 0.0, 1.0);
    x = Trunc(a->x + t * ex);
    y = Trunc(a->y + t * ey);
    z = Trunc(a->z + t * ez);
}

// Tests against the endless line through a and b, not the stretch between them, with the cube
// tolerance of IsNear.
int POINT3D::IsOnLine(const POINT3D* a, const POINT3D* b, int32_t tol) const {
    if (!a || !b) return 0;
    // ProjectOnLine leaves a point alone when a and b coincide, so without this test the copy
    // would equal the point and pass with any tol from 0 up.
    if (SameXYZ(*a, *b)) return 0;
    POINT3D copy = *this;
    copy.ProjectOnLine(a, b);
    return copy.IsNear(this, tol);
}

// Slides b along its line from a until it is d away: a (0, 0, 0), b (3, 4, 0) and d 10 give b (6,
// 8, 0). A negative d puts b on the other side of a, and a b lying on a stays there, having no
// direction.
void PT3SL1(const POINT3D* a, POINT3D* b, double d) {
    if (!a || !b) return;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y, ez = double(b->z) - a->z;
    const double len = Length3(ex, ey, ez);
    if (len == 0.0) return;
    b->x = geom::Add(a->x, Round(d * ex / len));
    b->y = geom::Add(a->y, Round(d * ey / len));
    b->z = geom::Add(a->z, Round(d * ez / len));
}

// Treats the point as a vector from the origin and rescales it to length d. The origin has no
// direction and stays where it is.
void POINT3D::SetDistance(double d) {
    POINT3DD v{double(x), double(y), double(z)};
    v.SetLength(d);
    x = Round(v.x);
    y = Round(v.y);
    z = Round(v.z);
}

void POINT3D::SetDistanceFrom(const POINT3D* c, double d) {
    if (!c) {
        SetDistance(d);
        return;
    }
    // Only the offset from c is scaled and rounded, then added to c in whole units. A point lying
    // on c gives a zero offset and stays on c.
    POINT3DD v{double(x) - c->x, double(y) - c->y, double(z) - c->z};
    v.SetLength(d);
    x = geom::Add(c->x, Round(v.x));
    y = geom::Add(c->y, Round(v.y));
    z = geom::Add(c->z, Round(v.z));
}

double POINT3D::GetAngleXYTo(const POINT3D* other) const {
    // The negated coordinates point from this point to the origin, the same result as passing a
    // point at (0, 0).
    if (!other) return geom::Direction(-double(y), -double(x));
    return geom::Direction(double(other->y) - y, double(other->x) - x);
}

// Angle in plan of the vector that runs from q to p, so its sense is opposite to
// p->GetAngleXYTo(q). A null q stands for the origin.
double POINT3D_SegmentAngleXY(const POINT3D* p, const POINT3D* q) {
    if (!p) return 0.0;
    double dx = p->x, dy = p->y;
    if (q) {
        dx -= q->x;
        dy -= q->y;
    }
    double a = geom::Atan2(dy, dx);
    // Lifts the negative half of the arctangent's range: p (0, -5) with no q gives -pi/2, returned
    // as 3*pi/2.
    if (a < 0.0) a += geom::kTwoPi;
    return a;
}

void POINT3D::ToText(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    char text[64];
    // Four ints of at most 11 characters each and three commas make 47, so the local buffer holds
    // the longest text. The copy below then cuts it to the caller's size, terminator included.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", x, y, z, int(GetProps()));
    lstrcpynA(buffer, text, size);
}

// Reads back the comma-separated form that ToText writes: x, y, z and the property number.
void POINT3D::FromText(const char* text) {
    // Empties the low byte and keeps the high byte of flags, which the text does not carry.
    flags = int16_t(uint16_t(flags) & 0xFF00);
    x = STRING_GetTokenLong(text, ',', 0);
    y = STRING_GetTokenLong(text, ',', 1);
    z = STRING_GetTokenLong(text, ',', 2);
    // The cast keeps the low eight bits, so 257 is stored as 1.
    SetProps(uint8_t(STRING_GetTokenLong(text, ',', 3)));
}

// ---------------------------------------------------------------------------------------
// Tables and conversions

void POINT3D::Tab_ToPoint2D(const POINT3D* src, int n, POINT2D* dst) {
    if (!src || !dst) return;
    // Going forwards is what permits a target over the source: the 2D items are smaller, so a
    // write does not reach a 3D item still to be read.
    for (int i = 0; i < n; ++i) {
        const POINT3D p = src[i];
        dst[i] = POINT2D{p.x, p.y};
    }
}

void POINT3D::Tab_FromPoint2D(POINT3D* dst, int n, const POINT2D* src, int32_t z) {
    if (!src || !dst) return;
    // From the end, so that a 3D table over its own 2D points converts in place.
    for (int i = n - 1; i >= 0; --i) {
        const POINT2D p = src[i];
        dst[i] = POINT3D{p.x, p.y, z, 0};
    }
}

void POINT3D::Tab_FromPoint2DWithProps(POINT3D* dst, int n, const POINT2D* src,
                                       const int32_t* props, int32_t z) {
    if (!src || !dst) return;
    // Runs from the end for the same in-place reason as Tab_FromPoint2D. Flags start at 0, and
    // without props they stay 0.
    for (int i = n - 1; i >= 0; --i) {
        const POINT2D p = src[i];
        dst[i] = POINT3D{p.x, p.y, z, 0};
        if (props) dst[i].SetProps(uint8_t(props[i]));
    }
}

int POINT3D::Tab_FromPoint2DOnPlane(POINT3D* dst, int n, const POINT2D* src, const POINT3D* p,
                                    const POINT3DD* normal, double cosZ, double sinZ, double cosX,
                                    double sinX) {
    // A plane containing the y direction gives no y for a point: nothing to solve.
    if (!dst || !src || !p || !normal || normal->y == 0.0) return 0;
    // Each 2D point supplies x and z, and y is solved from the plane through p. With p at the
    // origin and normal (0, 1, 1), the point (5, 2) gives y = -2, hence (5, -2, 2) before the
    // turns. Only ratios of the normal's parts are used, so it need not have unit length.
    for (int i = n - 1; i >= 0; --i) {
        const double u = src[i].x, v = src[i].y;
        V3 w{u, p->y - (normal->x * (u - p->x) + normal->z * (v - p->z)) / normal->y, v};
        // Turns about x first, then about z. The new y waits in a local because the z line still
        // needs the old one; x is held back below for the same reason.
        const double y = w.y * cosX - w.z * sinX;
        w.z = w.y * sinX + w.z * cosX;
        w.y = y;
        const double x = w.x * cosZ - w.y * sinZ;
        w.y = w.x * sinZ + w.y * cosZ;
        w.x = x;
        dst[i] = POINT3D{Round(w.x), Round(w.y), Round(w.z), 0};
    }
    return 1;
}

void POINT3DD::Tab_FromPoint3D(POINT3DD* dst, int n, const POINT3D* src) {
    if (!src || !dst) return;
    // Writes larger items in forward order, so the target must not overlap the source.
    for (int i = 0; i < n; ++i)
        dst[i] = POINT3DD{double(src[i].x), double(src[i].y), double(src[i].z)};
}

void POINT3DD::Tab_ToPoint3D(const POINT3DD* src, int n, POINT3D* dst, int clearFlags) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i)
        src[i].ToPoint3D(&dst[i], clearFlags);
}

// Flags survive unless clearFlags is set, so a table can take new coordinates and keep its
// properties.
void POINT3DD::ToPoint3D(POINT3D* dst, int clearFlags) const {
    if (!dst) return;
    dst->x = Round(x);
    dst->y = Round(y);
    dst->z = Round(z);
    if (clearFlags) dst->flags = 0;
}

// ---------------------------------------------------------------------------------------
// Rotations and transforms

int PT321(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy, int32_t dz, double a) {
    if (!src || !dst || n <= 0) return 0;
    // This slot is shared with the other turns about z, so it holds whichever angle was loaded
    // last and must be updated before the loop.
    TrigSlot& s = geom::Caches().z;
    s.Update(a);
    for (int i = 0; i < n; ++i) {
        const POINT3D p = src[i];
        V3 v = ToV3(p);
        TurnZ(v, s);
        // The turned coordinates are rounded before the move is added, so a shape gets the same
        // rounding wherever it is moved. z takes no part in the turn and is only shifted.
        dst[i] = POINT3D{geom::Add(Round(v.x), dx), geom::Add(Round(v.y), dy), geom::Add(p.z, dz),
                         p.flags};
    }
    return n;
}

int PTM7(const POINT3D* src, int n, POINT3D* dst, double a) {
    return PT321(src, n, dst, 0, 0, 0, a);
}

int PT312(const POINT3D* src, int n, POINT3D* dst, double az, double ax, double ay) {
    return POINT3D::Tab_Rotate3Move(src, n, dst, 0, 0, 0, az, ax, ay);
}

int POINT3D::Tab_Rotate3Move(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy,
                             int32_t dz, double az, double ax, double ay) {
    if (!src || !dst || n <= 0) return 0;
    // Turn3 takes no angles itself and works with what was loaded here. Another routine that loads
    // turns must not come between this call and the loop.
    UpdateTurn3(az, ax, ay);
    for (int i = 0; i < n; ++i) {
        const POINT3D p = src[i];
        const V3 v = Turn3(ToV3(p));
        dst[i] = POINT3D{geom::Add(Round(v.x), dx), geom::Add(Round(v.y), dy),
                         geom::Add(Round(v.z), dz), p.flags};
    }
    return n;
}

void POINT3D::Tab_ApplyTransform(POINT3D* pts, int n, const TRANSFORM3D* t) {
    if (!pts || !t || n < 1) return;
    // The target angles have slots of their own, so both sets of turns stay loaded throughout the
    // loop.
    geom::TrigCaches& c = geom::Caches();
    c.z.Update(-t->sourceAngleZ);
    c.x.Update(-t->sourceAngleX);
    c.y.Update(-t->sourceAngleY);
    c.targetY.Update(t->targetAngleY);
    c.targetX.Update(t->targetAngleX);
    c.targetZ.Update(t->targetAngleZ);
    // A zero denominator has no scale to give: the size is kept.
    const double scale = t->scaleDenominator != 0.0 ? t->scaleNumerator / t->scaleDenominator : 1.0;
    const POINT3D& o = t->sourceOrigin;
    const POINT3D& to = t->targetPosition;
    for (int i = 0; i < n; ++i) {
        // Takes the point relative to the source origin, undoes the source turns in the order z,
        // x, y, scales, then applies the target turns in the reverse order y, x, z. With equal
        // angles and scale 1 the turns cancel and only the move remains. With no turns, scale 2,
        // origin x 10 and target x 100, an x of 15 becomes 110.
        V3 v{double(pts[i].x) - o.x, double(pts[i].y) - o.y, double(pts[i].z) - o.z};
        TurnZ(v, c.z);
        TurnX(v, c.x);
        TurnY(v, c.y);
        v.x *= scale;
        v.y *= scale;
        v.z *= scale;
        TurnY(v, c.targetY);
        TurnX(v, c.targetX);
        TurnZ(v, c.targetZ);
        pts[i].x = geom::Add(Round(v.x), to.x);
        pts[i].y = geom::Add(Round(v.y), to.y);
        pts[i].z = geom::Add(Round(v.z), to.z);
    }
}

int POINT3D_RoundAbout(const POINT3D* src, int n, POINT3D* dst, int32_t c1, int32_t c2, double a,
                       int type) {
    if (!src || !dst || n <= 0) return 0;
    TrigSlot& s = geom::Caches().roundAbout;
    s.Update(a);
    for (int i = 0; i < n; ++i) {
        const POINT3D p = src[i];
        // The turned pair (u, v) and the copied coordinate w, by axis.
        int32_t u = p.x, v = p.y, w = p.z;
        // The pairs follow the cycle x, y, z, so a positive angle has the same sense about each
        // axis. The centre follows the pair: c1, c2 are y, z for type 1, z, x for type 2, and x, y
        // otherwise.
        if (type == 1) {
            u = p.y;
            v = p.z;
            w = p.x;
        } else if (type == 2) {
            u = p.z;
            v = p.x;
            w = p.y;
        }
        int32_t ru = u, rv = v;
        if (!s.IsIdentity()) {
            const double du = double(u) - c1, dv = double(v) - c2;
            // For a quarter turn about (10, 0) with type 0, the point (15, 0) has du 5 and dv 0
            // and lands on (10, 5).
            ru = Round(c1 + du * s.cos - dv * s.sin);
            rv = Round(c2 + du * s.sin + dv * s.cos);
        }
        if (type == 1) {
            // Only coordinates are written: the target's flags stay as they were and are not taken
            // from the source.
            dst[i].x = w;
            dst[i].y = ru;
            dst[i].z = rv;
        } else if (type == 2) {
            dst[i].x = rv;
            dst[i].y = w;
            dst[i].z = ru;
        } else {
            dst[i].x = ru;
            dst[i].y = rv;
            dst[i].z = w;
        }
    }
    return n;
}

// Mirrors points in plan about a line through p. With flag set the line runs at angle a, otherwise
// at right angles to it. Since p is read again after dst has been written, it must not point into
// dst.
int PTM8(const POINT3D* src, int n, POINT3D* dst, const POINT3D* p, double a, int flag) {
    if (!src || !dst || !p || n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        const POINT3D q = src[i];
        dst[i] =
            POINT3D{geom::Add(q.x, -int64_t(p->x)), geom::Add(q.y, -int64_t(p->y)), q.z, q.flags};
    }
    // Turning by -a lays the mirror line on an axis, where mirroring is one change of sign. With p
    // at the origin, a pi/2 and flag set, (3, 4) turns to (4, -3), flips to (4, 3) and turns back
    // to (-3, 4).
    PTM7(dst, n, dst, -a);
    for (int i = 0; i < n; ++i) {
        if (flag)
            dst[i].y = geom::Neg(dst[i].y);
        else
            dst[i].x = geom::Neg(dst[i].x);
    }
    PTM7(dst, n, dst, a);
    for (int i = 0; i < n; ++i) {
        dst[i].x = geom::Add(dst[i].x, p->x);
        dst[i].y = geom::Add(dst[i].y, p->y);
    }
    return n;
}

void POINT3D::Tab_ShearEndsRotateMove(POINT3D* pts, int n, int32_t dx, int32_t dy, int32_t dz,
                                      const double* a, const double* left, const double* right,
                                      double splitX) {
    if (!pts || n <= 0) return;
    // tan of a right angle is huge but finite; the rounding saturates instead of overflowing.
    const double tl = left ? std::tan(*left) : 0.0, tr = right ? std::tan(*right) : 0.0;
    TrigSlot& s = geom::Caches().z;
    // A missing angle still has to be loaded as 0, or the turn would use the angle left by an
    // earlier call.
    s.Update(a ? *a : 0.0);
    for (int i = 0; i < n; ++i) {
        V3 v = ToV3(pts[i]);
        // The shear must come before the turn, while y is still the height across the unturned
        // shape. Points at or right of splitX take the right angle, the rest the left. With splitX
        // 50 and a right angle of pi/4, (100, 20) moves to x 80, while points at y 0 keep their x.
        v.x -= v.y * (v.x >= splitX ? tr : tl);
        TurnZ(v, s);
        pts[i].x = geom::Add(Round(v.x), dx);
        pts[i].y = geom::Add(Round(v.y), dy);
        pts[i].z = geom::Add(pts[i].z, dz);
    }
}

// ---------------------------------------------------------------------------------------
// Planes and normals

int POINT3D::Polygon_GetNormal(const POINT3D* pts, int n, POINT3DD* out) {
    return geom::PolygonNormal(pts, n, out, 1.0);
}

int POINT3DD::Polygon_GetNormal(const POINT3DD* pts, int n, POINT3DD* out) {
    return geom::PolygonNormal(pts, n, out, 0.0001);
}

int POINT3D::Polygon_GetHorizontalAngles(const POINT3D* pts, int n, double* az, double* ax,
                                         const POINT3DD* normal) {
    // Straight up is the starting value, so a call with neither points nor normal still has a
    // direction to work with. This version returns 1 in that case too, where the POINT3DD one
    // returns 0 for null points.
    POINT3DD nrm{0.0, 0.0, 1.0};
    if (normal)
        nrm = *normal;
    else if (pts)
        CornerNormal(pts, n, &nrm);
    AnglesFromNormal(nrm, az, ax);
    return 1;
}

int POINT3DD::Polygon_GetHorizontalAngles(const POINT3DD* pts, int n, double* az, double* ax,
                                          const POINT3DD* normal) {
    if (az) *az = 0.0;
    if (ax) *ax = 0.0;
    if (!pts) return 0;
    // A level table needs no turn and keeps both angles at 0. A normal given by the caller takes
    // precedence over this shortcut.
    if (!normal && Tab_IsHorizontal(pts, n)) return 1;
    POINT3DD nrm{0.0, 0.0, 1.0};
    if (normal) {
        nrm = *normal;
    } else if (!CornerNormal(pts, n, &nrm)) {
        // A line: the first point apart from the first gives the direction.
        for (int k = 1; k < n; ++k) {
            const POINT3DD d{pts[k].x - pts[0].x, pts[k].y - pts[0].y, pts[k].z - pts[0].z};
            if (d.x != 0.0 || d.y != 0.0 || d.z != 0.0) {
                nrm = POINT3DD{d.z, d.x, d.y};
                break;
            }
        }
    }
    AnglesFromNormal(nrm, az, ax);
    return 1;
}

void POINT3D::Polygon_SetHorizontal(const POINT3D* src, int n, POINT3D* dst, double* az, double* ax,
                                    const POINT3DD* normal) {
    // Shares its steps with the POINT3DD version and differs in the two turns handed over, about z
    // and about x. These round to whole units each time, so the POINT3DD version suits work that
    // needs exact plane coordinates.
    geom::SetHorizontal(
        src, n, dst, az, ax, normal,
        [](const POINT3D* s, int m, POINT3D* d, double a) { PTM7(s, m, d, a); },
        [](const POINT3D* s, int m, POINT3D* d, double b) { PT312(s, m, d, 0.0, b, 0.0); });
}

void POINT3DD::Polygon_SetHorizontal(const POINT3DD* src, int n, POINT3DD* dst, double* az,
                                     double* ax, const POINT3DD* normal) {
    geom::SetHorizontal(
        src, n, dst, az, ax, normal,
        [](const POINT3DD* s, int m, POINT3DD* d, double a) { Tab_Rotate(s, m, d, a, 0.0, 0.0); },
        [](const POINT3DD* s, int m, POINT3DD* d, double b) { Tab_Rotate(s, m, d, 0.0, b, 0.0); });
}

// Expects the angles just as Polygon_SetHorizontal returned them; the negation happens here.
// Because of the rounding on both ways, a round trip need not give back the exact coordinates.
void POINT3D::Polygon_RestoreFromHorizontal(POINT3D* pts, int n, double az, double ax) {
    PT312(pts, n, pts, -az, -ax, 0.0);
}

void POINT3D_ListRestoreFromHorizontal(LIST* list, double az, double ax) {
    // The item size is checked because the items are about to be used as POINT3D and changed in
    // place.
    if (!list || list->itemSize != int(sizeof(POINT3D)) || list->count <= 0) return;
    if (auto* pts = static_cast<POINT3D*>(list->UseItems()))
        POINT3D::Polygon_RestoreFromHorizontal(pts, list->count, az, ax);
}

// Gives the polygon's coordinates in its own plane, with the height and angles needed to return to
// space. The work runs on a double copy, so src keeps its coordinates and the turns add no
// whole-unit rounding.
int POINT3D::Polygon_ToPlane2DD(const POINT3D* src, int n, POINT2DD* dst, int32_t* height,
                                double* az, double* ax, LIST* props, const POINT3DD* normal) {
    if (!src || !dst || n <= 0) return 0;
    LIST tmp;
    tmp.Create(kLsPoint3DStep, int(sizeof(POINT3DD)));
    auto* d = static_cast<POINT3DD*>(tmp.NewItems(n));
    if (!d) {
        tmp.Destroy();
        return 0;
    }
    POINT3DD::Tab_FromPoint3D(d, n, src);
    double a = 0.0, b = 0.0;
    POINT3DD::Polygon_SetHorizontal(d, n, d, &a, &b, normal);
    for (int i = 0; i < n; ++i)
        dst[i] = POINT2DD{d[i].x, d[i].y};
    // Once level, the points of a flat polygon share one z, so the first stands for all. It has to
    // be read before the temporary list is destroyed.
    if (height) *height = Round(d[0].z);
    tmp.Destroy();
    if (az) *az = a;
    if (ax) *ax = b;
    // By now the points, height and angles have been written, so a 0 from here means that only the
    // properties failed.
    if (props && !Tab_GetPointProps(src, n, props)) return 0;
    return 1;
}

// Levels the polygon, turns it by a about z and tilts it back. The turns are about the origin, so
// the polygon swings round an axis through the origin and not round its own centre.
int POINT3D::Polygon_RotateInPlane(const POINT3D* src, int n, POINT3D* dst, double a) {
    if (!src || !dst || n <= 0) return 0;
    LIST tmp;
    tmp.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    auto* t = static_cast<POINT3D*>(tmp.NewItems(n));
    if (!t) {
        tmp.Destroy();
        return 0;
    }
    for (int i = 0; i < n; ++i)
        t[i] = src[i];
    double az = 0.0, ax = 0.0;
    Polygon_SetHorizontal(t, n, t, &az, &ax, nullptr);
    PTM7(t, n, t, a);
    // dst is first written here, so a failed allocation leaves it untouched and it may be the same
    // table as src.
    PT312(t, n, dst, -az, -ax, 0.0);
    tmp.Destroy();
    return 1;
}

// ---------------------------------------------------------------------------------------
// POINT3DD

double POINT3DD::GetLength() const {
    return Length3(x, y, z);
}

double POINT3DD::GetDistanceTo(const POINT3DD* other) const {
    if (!other) return GetLength();
    return Length3(x - other->x, y - other->y, z - other->z);
}

double POINT3DD::GetAngleXYTo(const POINT3DD* other) const {
    if (!other) return geom::Direction(-y, -x);
    return geom::Direction(other->y - y, other->x - x);
}

// Returns the length from before the division, which lets a caller detect a vector too short to
// give a direction.
double POINT3DD::Normalize() {
    const double len = GetLength();
    // Vectors of length 1e-6 or less are left as they are, which avoids dividing by zero.
    if (len > 1e-6) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

// The length becomes d only if Normalize could act. A zero vector stays zero, and a shorter one
// than its limit is merely multiplied: (1e-7, 0, 0) with d 10 gives (1e-6, 0, 0).
void POINT3DD::SetLength(double d) {
    Normalize();
    x *= d;
    y *= d;
    z *= d;
}

void POINT3DD::SetDistanceFrom(const POINT3DD* c, double d) {
    if (!c) {
        SetLength(d);
        return;
    }
    POINT3DD v{x - c->x, y - c->y, z - c->z};
    v.SetLength(d);
    x = c->x + v.x;
    y = c->y + v.y;
    z = c->z + v.z;
}

void POINT3DD::RotateZ(double a) {
    Tab_RotateZ(this, 1, a);
}

void POINT3DD::Tab_RotateZ(POINT3DD* pts, int n, double a) {
    if (!pts || n <= 0) return;
    // Loads the same z slot as the whole-unit turns, but the results are stored unrounded.
    TrigSlot& s = geom::Caches().z;
    s.Update(a);
    for (int i = 0; i < n; ++i) {
        V3 v = ToV3(pts[i]);
        TurnZ(v, s);
        pts[i].x = v.x;
        pts[i].y = v.y;
    }
}

// Heights are compared exactly, without tolerance. A null table or one with fewer than two points
// counts as horizontal.
int POINT3DD::Tab_IsHorizontal(const POINT3DD* pts, int n) {
    if (!pts || n < 2) return 1;
    for (int i = 1; i < n; ++i)
        if (pts[i].z != pts[0].z) return 0;
    return 1;
}

void POINT3DD::Tab_GetBounds(POINT3DD* box, const POINT3DD* pts, int n) {
    if (!box) return;
    // Starts with the box inside out, so the first point sets both corners. With no points it
    // stays that way, and box[0].x > box[1].x marks an empty result.
    box[0] = POINT3DD{DBL_MAX, DBL_MAX, DBL_MAX};
    box[1] = POINT3DD{-DBL_MAX, -DBL_MAX, -DBL_MAX};
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        box[0].x = std::min(box[0].x, pts[i].x);
        box[0].y = std::min(box[0].y, pts[i].y);
        box[0].z = std::min(box[0].z, pts[i].z);
        box[1].x = std::max(box[1].x, pts[i].x);
        box[1].y = std::max(box[1].y, pts[i].y);
        box[1].z = std::max(box[1].z, pts[i].z);
    }
}

void POINT3DD::Tab_Rotate(const POINT3DD* src, int n, POINT3DD* dst, double az, double ax,
                          double ay) {
    Tab_RotateMove(src, n, dst, 0.0, 0.0, 0.0, az, ax, ay);
}

void POINT3DD::Tab_RotateMove(const POINT3DD* src, int n, POINT3DD* dst, double dx, double dy,
                              double dz, double az, double ax, double ay) {
    if (!src || !dst || n <= 0) return;
    UpdateTurn3(az, ax, ay);
    for (int i = 0; i < n; ++i) {
        // The turned point is complete before dst[i] is written, so dst may be src. The move is
        // added after the turn and is therefore not turned itself.
        const V3 v = Turn3(ToV3(src[i]));
        dst[i] = POINT3DD{v.x + dx, v.y + dy, v.z + dz};
    }
}

int POINT3DD_CircleCenterFrom3Points(POINT3DD* out, const POINT3DD* a, const POINT3DD* b,
                                     const POINT3DD* c) {
    if (!out || !a || !b || !c) return 0;
    POINT3DD t[3] = {*a, *b, *c};
    double az = 0.0, ax = 0.0;
    // Levelling the copied points reduces the task to a circle in the plane. The centre then takes
    // the common height from t[0].z and is turned back with the negated angles. If the plane
    // solution fails, out keeps its old value.
    POINT3DD::Polygon_SetHorizontal(t, 3, t, &az, &ax, nullptr);
    const POINT2DD p[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
    POINT2DD centre;
    if (!centre.CircleCenterFrom3Point2D(&p[0], &p[1], &p[2])) return 0;
    POINT3DD r{centre.x, centre.y, t[0].z};
    POINT3DD::Tab_Rotate(&r, 1, &r, -az, -ax, 0.0);
    *out = r;
    return 1;
}

// Gives the unsigned angle, from 0 to pi, so swapping u and v changes nothing: (1, 0, 0) and (0,
// 0, 2) give pi/2. A zero vector has no direction and yields 0, the same as parallel vectors.
double POINT3DD_GetAngleBetween(const POINT3DD* u, const POINT3DD* v) {
    if (!u || !v) return 0.0;
    const double lu = u->GetLength(), lv = v->GetLength();
    if (lu == 0.0 || lv == 0.0) return 0.0;
    // Rounding can carry the cosine of parallel vectors just past 1.
    const double c = (u->x * v->x + u->y * v->y + u->z * v->z) / (lu * lv);
    return std::acos(std::clamp(c, -1.0, 1.0));
}
