/*
 * Plan geometry on tables and single points with 32-bit coordinates, with a counterpart on doubles
 * in POINT2DD. Table turns take sine and cosine from shared cache slots, one slot per routine, and
 * the box builders lay out their corners near the origin before PT219 turns and moves them. Side
 * and nearness tests on integer points widen coordinates before subtracting and compare products,
 * which avoids roots and divisions, while crossings are solved in doubles and rounded at the end.
 * Segment lists store edges in a fixed end order, so that an edge met twice can be recognised.
 */
#include "engine/geometry/point2d.h"

#include "engine/base/list.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

using geom::Round;
using geom::Trunc;

namespace {

// Rotates and moves through the given cache slot; the sum is rounded before the move.
void RotateMove(const POINT2D* src, int n, POINT2D* dst, int32_t dx, int32_t dy, double angle,
                geom::TrigSlot& slot) {
    if (!src || !dst || n <= 0) return;
    slot.Update(angle);
    const double c = slot.cos, s = slot.sin;
    // Each point is read whole before it is written, so src and dst may be the same table.
    // Rounding before the move keeps the turned shape independent of dx and dy.
    for (int i = 0; i < n; ++i) {
        const double x = src[i].x, y = src[i].y;
        dst[i].x = geom::Add(Round(x * c - y * s), dx);
        dst[i].y = geom::Add(Round(x * s + y * c), dy);
    }
}

// Differences of 32-bit coordinates reach 4294967295, whose square no longer fits in 64 signed
// bits, hence the wide type.
geom::Wide SquaredDistance(const POINT2D& a, const POINT2D& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return geom::Dot(dx, dy, dx, dy);
}

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Table rotations and moves

void PT218(const POINT2D* src, int n, POINT2D* dst, double angle) {
    RotateMove(src, n, dst, 0, 0, angle, geom::Caches().rotate2D);
}

// The turn is about the origin and the move comes after it: (10,0) turned by pi/2 and moved by
// (3,4) ends at (3,14).
void PT219(const POINT2D* src, int n, POINT2D* dst, int32_t dx, int32_t dy, double angle) {
    RotateMove(src, n, dst, dx, dy, angle, geom::Caches().rotateMove2D);
}

void POINT2D::Tab_MirrorRotateMove(const POINT2D* src, int n, POINT2D* dst, int negX, int negY,
                                   double angle, int32_t dx, int32_t dy, int reverse) {
    if (!src || !dst || n <= 0) return;
    geom::TrigSlot& slot = geom::Caches().mirrorRotate2D;
    slot.Update(angle);
    const double c = slot.cos, s = slot.sin;
    for (int i = 0; i < n; ++i) {
        double x = src[i].x, y = src[i].y;
        if (negX) x = -x;
        if (negY) y = -y;
        dst[i].x = geom::Add(Round(x * c - y * s), dx);
        dst[i].y = geom::Add(Round(x * s + y * c), dy);
    }
    // Mirroring one axis reverses the sense in which an outline runs, and reversing the point
    // order restores it. Mirroring both is a half turn and keeps the sense.
    if (reverse) PTN17(dst, n, dst);
}

void PT211(const POINT2D* src, int n, POINT2D* dst, int32_t dx, int32_t dy) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i) {
        dst[i].x = geom::Add(src[i].x, dx);
        dst[i].y = geom::Add(src[i].y, dy);
    }
}

void POINT2D::Tab_Scale(POINT2D* pts, int n, const double* factor) {
    if (!pts || !factor) return;
    for (int i = 0; i < n; ++i) {
        pts[i].x = Round(pts[i].x * *factor);
        pts[i].y = Round(pts[i].y * *factor);
    }
}

int PTN17(const POINT2D* src, int n, POINT2D* dst) {
    if (!src || !dst || n <= 0) return 0;
    if (src != dst)
        for (int i = 0; i < n; ++i)
            dst[i] = src[i];
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(dst[i], dst[j]);
    return n / 2;
}

void POINT2D::Tab_ToPoints(const POINT2D* src, int n, POINT* dst) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i)
        dst[i] = POINT{src[i].x, src[i].y};
}

void POINT2D::Tab_FromPoint(POINT2D* dst, int n, const POINT* src) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i)
        dst[i] = POINT2D{src[i].x, src[i].y};
}

int POINT2D::Tab_IsLooped(const POINT2D* pts, int n) {
    if (!pts || n <= 0) return 0;
    return pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y;
}

int PACKPOINT2D::Tab_CountUsed(const PACKPOINT2D* pts, int n) {
    if (!pts || n <= 0) return 0;
    // Drops the repeats at the end of a table but keeps one point: (0,0), (5,5), (5,5), (5,5)
    // counts as 2. Repeats further forward stay counted.
    while (n > 1 && pts[n - 1].x == pts[n - 2].x && pts[n - 1].y == pts[n - 2].y)
        --n;
    return n;
}

void POINT2D::Tab_SetGrid(POINT2D* out, int nx, int ny, int32_t sx, int32_t sy) {
    // nx and ny count cells, so out must hold (nx + 1) * (ny + 1) points, with y running fastest:
    // nx = 1 and ny = 2 write six. Products are formed in 64 bits and keep their low 32.
    if (!out || nx < 0 || ny < 0) return;
    int k = 0;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            out[k++] =
                POINT2D{int32_t(uint32_t(int64_t(sx) * i)), int32_t(uint32_t(int64_t(sy) * j))};
}

// ---------------------------------------------------------------------------------------
// Single points

double POINT2D::GetDistanceTo(const POINT2D* other) const {
    if (!other) return Length(x, y);
    return Length(double(x) - other->x, double(y) - other->y);
}

void POINT2D::SetDistance(double length) {
    POINT2DD d{double(x), double(y)};
    d.SetDistance(length);
    d.ToPoint2D(this);
}

void POINT2D::SetDistanceTo(const POINT2D* centre, double length) {
    if (!centre) {
        SetDistance(length);
        return;
    }
    // With the centre at the origin SetDistance can do the scaling. A point already on the centre
    // has no direction and stays there.
    x = geom::Add(x, -int64_t(centre->x));
    y = geom::Add(y, -int64_t(centre->y));
    SetDistance(length);
    x = geom::Add(x, centre->x);
    y = geom::Add(y, centre->y);
}

// Signed length from a to the foot of the perpendicular, not limited to the segment: for a = (0,0)
// and b = (10,0) the point (3,4) gives 3 and (-2,4) gives -2.
double POINT2D::Projection(const POINT2D* a, const POINT2D* b) const {
    if (!a || !b) return 0.0;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = Length(ex, ey);
    if (len == 0.0) return 0.0;
    return ((double(x) - a->x) * ex + (double(y) - a->y) * ey) / len;
}

int POINT2D::ProjectOnVector(const POINT2D* a, const POINT2D* b) {
    if (!a || !b) return 0;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = Length(ex, ey);
    if (len == 0.0) return 0; // no direction to project on
    // Projection returns a length; dividing by len once more makes it a fraction of ab.
    const double t = Projection(a, b) / len;
    x = Round(a->x + ex * t);
    y = Round(a->y + ey * t);
    return 1;
}

void POINT2D::SetOnVectorAtDistance(const POINT2D* a, const POINT2D* b, double d) {
    if (!a || !b) return;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = Length(ex, ey);
    if (len == 0.0) {
        *this = *a;
        return;
    }
    x = Round(a->x + ex / len * d);
    y = Round(a->y + ey / len * d);
}

// Moves b along its own direction to distance d from a: a = (0,0), b = (3,4) and d = 10 give
// (6,8). Without a direction b stays put, whereas SetOnVectorAtDistance falls back to a.
void PTSSL1(const POINT2D* a, POINT2D* b, double d) {
    if (!a || !b) return;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = Length(ex, ey);
    if (len == 0.0) return;
    b->x = geom::Add(a->x, Round(ex / len * d));
    b->y = geom::Add(a->y, Round(ey / len * d));
}

double POINT2D::GetAngle() const {
    return geom::Direction(y, x);
}

double POINT2D::GetAngleTo(const POINT2D* other) const {
    if (!other) return geom::Direction(-double(y), -double(x)); // toward the origin
    return geom::Direction(double(other->y) - y, double(other->x) - x);
}

// Difference of the directions from b to c and from b to a, so exchanging a and c gives the angle
// on the other side of the corner.
double PTN2(const POINT2D* a, const POINT2D* b, const POINT2D* c) {
    if (!a || !b || !c) return 0.0;
    return geom::NormalizeAngle(b->GetAngleTo(c) - b->GetAngleTo(a));
}

int POINT2D::IsOnTheLeftOfVector(const POINT2D* a, const POINT2D* b) const {
    if (!a || !b) return 0;
    return IsOnTheLeftOfLine(a->x, a->y, b->x, b->y);
}

// Sign of a cross product: positive to the left with y upward, negative to the right, 0 on the
// line or when a and b coincide. A plain truth test would accept the right side too.
int POINT2D::IsOnTheLeftOfLine(int32_t ax, int32_t ay, int32_t bx, int32_t by) const {
    return geom::Sign(
        geom::Cross(int64_t(bx) - ax, int64_t(by) - ay, int64_t(x) - ax, int64_t(y) - ay));
}

int PT26(const POINT2D* a, const POINT2D* p, int32_t tol) {
    if (!a || !p) return 0;
    // The tolerance is a square box, edges included: an offset of (3,3) passes for tol = 3
    // although it is 4.2 long.
    return std::llabs(int64_t(a->x) - p->x) <= tol && std::llabs(int64_t(a->y) - p->y) <= tol;
}

int PT27(const POINT2D* p, const POINT2D* a, const POINT2D* b) {
    if (!p || !a || !b) return 0;
    return SquaredDistance(*p, *a) < SquaredDistance(*b, *a);
}

int PT29(const POINT2D* pts, int n, const POINT2D* p, int32_t tol) {
    if (!pts || !p || tol <= 0) return -1;
    // The squared tolerance is the first bound to beat, so a point exactly tol away is refused,
    // and of equally near points the lowest index wins.
    geom::Wide best = geom::Wide(tol) * tol;
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const geom::Wide d = SquaredDistance(pts[i], *p);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void PTN14(const POINT2D* a, int na, const POINT2D* b, int nb, POINT2D* out) {
    if (!a || !b || !out) return;
    double best = 2147483647.0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            const double d = a[i].GetDistanceTo(&b[j]);
            if (d < best) {
                best = d;
                // The move that brings the nearest point of b onto its partner in a: (10,0) and
                // (7,0) give (3,0). With an empty table out is left untouched.
                out->x = geom::Add(a[i].x, -int64_t(b[j].x));
                out->y = geom::Add(a[i].y, -int64_t(b[j].y));
            }
        }
}

int PTN13(const POINT2D* p, const POINT2D* step, POINT2D* out, int32_t tol) {
    if (!p || !step || !out || step->x == 0 || step->y == 0) return 0;
    auto snap = [](int32_t v, int32_t s) {
        const int64_t half = s / 2;
        // Half a step is added away from zero before the division cuts toward zero, which rounds
        // to the nearest node on both sides: with a step of 10, 14 becomes 19 / 10 * 10 = 10 and
        // -16 becomes -21 / 10 * 10 = -20.
        const int64_t shifted = v < 0 ? int64_t(v) - half : int64_t(v) + half;
        return int32_t(uint32_t(uint64_t(shifted / s * s)));
    };
    const POINT2D node{snap(p->x, step->x), snap(p->y, step->y)};
    if (!PT26(&node, p, tol)) return 0;
    *out = node;
    return 1;
}

int PT221(const POINT2D* p, const POINT2D* pts, int n, int dropLast) {
    if (!p || !pts || n < 3) return -1;
    if (dropLast) --n;
    return geom::LocateXY(pts, n, p->x, p->y);
}

int PTN7(const POINT2D* p, const POINT2D* pts, int n, int32_t tol) {
    if (!p || !pts || n < 3) return 0;
    // Corners are tested first because a point just outside a sharp corner may have its foot on
    // neither adjoining edge.
    if (PT29(pts, n, p, tol) >= 0) return 1;
    const double tol2 = double(tol) * tol;
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = pts[i];
        const POINT2D& b = pts[(i + 1) % n];
        const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
        const int64_t qx = int64_t(p->x) - a.x, qy = int64_t(p->y) - a.y;
        const geom::Wide dot = geom::Dot(qx, qy, ex, ey), len2 = geom::Dot(ex, ey, ex, ey);
        if (dot < 0 || dot > len2) continue;
        // Squared cross products of full-range coordinates pass 128 bits: compared in doubles.
        const double cross = double(geom::Cross(qx, qy, ex, ey));
        // The distance to the line is |cross| / sqrt(len2), squared here. For the edge
        // (0,0)-(10,0), p = (5,2) and tol = 3 it compares 9 * 100 with 400. An edge of zero length
        // compares 0 with 0 and is passed over.
        if (tol2 * double(len2) > cross * cross) return 1;
    }
    return 0;
}

int POINT2D::IsNearSegment(const POINT2D* a, const POINT2D* b, int32_t tol, int segment) const {
    if (!a || !b) return 0;
    const int64_t ex = int64_t(b->x) - a->x, ey = int64_t(b->y) - a->y;
    const int64_t qx = int64_t(x) - a->x, qy = int64_t(y) - a->y;
    const geom::Wide len2 = geom::Dot(ex, ey, ex, ey);
    const double cross = double(geom::Cross(ex, ey, qx, qy));
    if (!(double(len2) * double(tol) * double(tol) > cross * cross)) return 0;
    // Without segment the endless line through a and b counts. With it the foot must fall between
    // the ends, and points around the ends are not caught as they are in PTN7.
    if (segment) {
        const geom::Wide dot = geom::Dot(qx, qy, ex, ey);
        if (dot < 0 || dot > len2) return 0;
    }
    return 1;
}

int POINT2D::IntersectLines(const POINT2D* a1, const POINT2D* a2, const POINT2D* b1,
                            const POINT2D* b2) {
    if (!a1 || !a2 || !b1 || !b2) return 0;
    POINT2DD d[4] = {{double(a1->x), double(a1->y)},
                     {double(a2->x), double(a2->y)},
                     {double(b1->x), double(b1->y)},
                     {double(b2->x), double(b2->y)}};
    POINT2DD out;
    if (!out.IntersectLines(&d[0], &d[1], &d[2], &d[3])) return 0;
    out.ToPoint2D(this);
    return 1;
}

int POINT2D::IsWithinSegmentBox(const POINT2D* a, const POINT2D* b, int32_t tol) const {
    if (!a || !b) return 0;
    // A point segment has no box to test against.
    if (a->x == b->x && a->y == b->y) return 0;
    struct Range {
        int64_t lo, hi;
        bool narrowedAway; // the widened range is empty: the plain range stands in
    };
    auto range = [tol](int32_t e1, int32_t e2) {
        const int64_t lo = std::min(e1, e2), hi = std::max(e1, e2);
        // Only a negative tol can empty a range. With a = (0,0), b = (10,100) and tol = -6, x
        // would run from 6 to 4 and falls back to 0..10, while y narrows to 6..94.
        if (lo - tol > hi + tol) return Range{lo, hi, true};
        return Range{lo - tol, hi + tol, false};
    };
    const Range rx = range(a->x, b->x), ry = range(a->y, b->y);
    if (rx.narrowedAway && ry.narrowedAway) return 0;
    // An axis on which both ends agree is not tested, so for a vertical segment y alone decides.
    // That suits points already known to lie on the line, as in IntersectLineWithSegment.
    if (a->x != b->x && (x < rx.lo || x > rx.hi)) return 0;
    if (a->y != b->y && (y < ry.lo || y > ry.hi)) return 0;
    return 1;
}

int POINT2D::IntersectLineWithSegment(const POINT2D* a1, const POINT2D* a2, const POINT2D* b1,
                                      const POINT2D* b2, int32_t tol) {
    // The crossing is stored before the box test, so the point changes even when the result is 0
    // because the crossing lies off the segment.
    if (!IntersectLines(a1, a2, b1, b2)) return 0;
    return IsWithinSegmentBox(b1, b2, tol);
}

void POINT2D::ToText(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    // Two 32-bit numbers take at most 11 characters each, 24 with comma and terminator. lstrcpynA
    // then cuts the text to size - 1 characters and terminates it.
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", x, y);
    lstrcpynA(buffer, text, size);
}

// ---------------------------------------------------------------------------------------
// Builders of small tables

void POINT2D::Tab_SetRotatedRect(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t ox, int32_t oy, double angle) {
    if (!pts) return;
    // ox and oy shift the rectangle in its own axes before the turn, so (x, y) is the pivot: ox =
    // -w / 2 and oy = -h / 2 centre it there.
    pts[0] = {ox, oy};
    pts[1] = {ox, geom::Add(oy, h)};
    pts[2] = {geom::Add(ox, w), geom::Add(oy, h)};
    pts[3] = {geom::Add(ox, w), oy};
    PT219(pts, 4, pts, x, y, angle);
}

void POINT2D::Tab_SetRotatedRectCutEnds(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t ox, int32_t oy, const double* angle, double a1,
                                        double a2) {
    if (!pts) return;
    pts[0] = {ox, oy};
    pts[1] = {ox, geom::Add(oy, h)};
    pts[2] = {geom::Add(ox, w), geom::Add(oy, h)};
    pts[3] = {geom::Add(ox, w), oy};
    // An end cut at a right angle to the bar (tan near infinite) has no corner to shift to.
    auto shift = [h](double a, int32_t* out) {
        const double v = std::tan(a) * h;
        if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return false;
        *out = Round(v);
        return true;
    };
    int32_t l;
    // A cut moves one corner of its end by tan(a) * h: a1 = pi/4 with h = 100 takes corner 1 to ox
    // - 100. The quadrant selects the corner, and the sign of the tangent decides whether it moves
    // out or in.
    if (a1 != 0.0 && shift(a1, &l)) {
        if (a1 <= geom::kPi / 2 || a1 >= 3 * geom::kPi / 2)
            pts[1].x = geom::Add(pts[1].x, -int64_t(l));
        else
            pts[0].x = geom::Add(pts[0].x, l);
    }
    if (a2 != 0.0 && shift(a2, &l)) {
        if (a2 <= geom::kPi / 2 || a2 >= 3 * geom::kPi / 2)
            pts[2].x = geom::Add(pts[2].x, -int64_t(l));
        else
            pts[3].x = geom::Add(pts[3].x, l);
    }
    PT219(pts, 4, pts, x, y, angle ? *angle : 0.0);
}

// With a bit of 0x3000 set, the box is not turned by the angle itself: its length is the extent of
// w along x, or along y for 0x2000, the slant goes into the fourth corner, and only quarter or
// half turns follow. With both bits set 0x2000 wins.
void POINT2D::Tab_SetSlantedBox(POINT2D* pts, int32_t x, int32_t y, int32_t w, int32_t h,
                                double angle, int mode) {
    if (!pts) return;
    if (!(mode & 0x3000)) {
        pts[0] = {0, 0};
        pts[1] = {0, h};
        pts[2] = {w, h};
        pts[3] = {w, 0};
        PT219(pts, 4, pts, x, y, angle);
        return;
    }
    const double pi = geom::kPi;
    const double g = geom::NormalizeAngle(angle);
    int64_t height = h;
    int32_t length;
    double slope, turn;
    if (mode & 0x2000) {
        if ((g > pi / 2 && g < pi) || (g > 3 * pi / 2 && g < 2 * pi))
            height += Trunc(w * std::fabs(std::cos(g)));
        length = Round(w * std::fabs(std::sin(g)));
        slope = g - pi / 2;
        turn = g >= pi ? -pi / 2 : pi / 2;
    } else {
        // Where the slant rises, here as in the other branch, the height grows by the rise so that
        // the shorter side stays near h. For w = 100, h = 20 and g = 0.5 the height is 20 + 47 =
        // 67, the length 88 and the rise 48, leaving 19 at the far side.
        if ((g > 0 && g < pi / 2) || (g > pi && g < 3 * pi / 2))
            height += Trunc(w * std::fabs(std::sin(g)));
        length = Round(w * std::fabs(std::cos(g)));
        slope = g;
        turn = (g < pi / 2 || g > 3 * pi / 2) ? 0.0 : pi;
    }
    const int32_t hh = int32_t(uint32_t(uint64_t(height)));
    pts[0] = {0, 0};
    pts[1] = {0, hh};
    pts[2] = {length, hh};
    // A slope of a right angle meets a zero length here; the cut keeps the product finite.
    const double rise = length == 0 ? 0.0 : std::tan(slope) * length;
    pts[3] = {length, Trunc(rise)};
    PT219(pts, 4, pts, x, y, turn);
}

// ---------------------------------------------------------------------------------------
// POINT2DD

void POINT2DD::Tab_TransRot(const POINT2DD* src, int n, POINT2DD* dst, double dx, double dy,
                            double angle) {
    if (!src || !dst || n <= 0) return;
    geom::TrigSlot& slot = geom::Caches().transRot2DD;
    slot.Update(angle);
    const double c = slot.cos, s = slot.sin;
    for (int i = 0; i < n; ++i) {
        const double x = src[i].x, y = src[i].y;
        dst[i].x = x * c - y * s + dx;
        dst[i].y = x * s + y * c + dy;
    }
}

void POINT2DD::Tab_FromPoint2D(POINT2DD* dst, int n, const POINT2D* src) {
    if (!dst || !src) return;
    for (int i = 0; i < n; ++i)
        dst[i] = POINT2DD{double(src[i].x), double(src[i].y)};
}

void POINT2DD::Tab_GetBounds(POINT2DD* out, const POINT2DD* pts, int n) {
    geom::PlanBounds(out, pts, n, double(FLT_MAX));
}

double POINT2DD::GetDistanceTo(const POINT2DD* other) const {
    if (!other) return Length(x, y);
    return Length(x - other->x, y - other->y);
}

// Returns the length found before scaling: (3,4) gives 5 and becomes (0.6,0.8). Vectors up to 1e-6
// long are left as they are, so a zero vector stays zero.
double POINT2DD::Normalize() {
    const double len = Length(x, y);
    if (len > 1e-6) {
        x /= len;
        y /= len;
    }
    return len;
}

void POINT2DD::SetDistance(double length) {
    Normalize();
    x *= length;
    y *= length;
}

void POINT2DD::SetDistanceTo(const POINT2DD* centre, double length) {
    if (!centre) {
        SetDistance(length);
        return;
    }
    POINT2DD d{x - centre->x, y - centre->y};
    d.Normalize();
    x = centre->x + d.x * length;
    y = centre->y + d.y * length;
}

void POINT2DD::ToPoint2D(POINT2D* out) const {
    if (!out) return;
    out->x = Round(x);
    out->y = Round(y);
}

double POINT2DD::GetAngle() const {
    return geom::Direction(y, x);
}

double POINT2DD::GetAngleTo(const POINT2DD* other) const {
    if (!other) return geom::Direction(-double(y), -double(x)); // toward the origin
    return geom::Direction(other->y - y, other->x - x);
}

int POINT2DD::IsOnTheLeftOfVector(double ax, double ay, double bx, double by) const {
    const double c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

int POINT2DD::IntersectLines(const POINT2DD* a1, const POINT2DD* a2, const POINT2DD* b1,
                             const POINT2DD* b2) {
    if (!a1 || !a2 || !b1 || !b2) return 0;
    const double ax = a2->x - a1->x, ay = a2->y - a1->y;
    const double bx = b2->x - b1->x, by = b2->y - b1->y;
    const double f = ay * bx - ax * by;
    if (std::fabs(f) <= 1e-6) return 0; // parallel lines
    // u is the fraction along b: for (0,0)-(10,0) crossed by (4,-2)-(4,2), f = -40 and u = -20 /
    // -40 = 0.5, which gives (4,0).
    const double u = (ax * (b1->y - a1->y) - ay * (b1->x - a1->x)) / f;
    x = b1->x + u * bx;
    y = b1->y + u * by;
    return 1;
}

int POINT2DD::CircleCenterFrom3Point2D(const POINT2DD* a, const POINT2DD* b, const POINT2DD* c) {
    if (!a || !b || !c) return 0;
    // Crosses the perpendicular bisectors of ab and bc, each given by a midpoint and the edge
    // turned by a quarter turn: (0,0), (4,0), (4,2) give (2,1). Points on one line make the
    // bisectors parallel, and the result is 0.
    const POINT2DD m1{(a->x + b->x) / 2, (a->y + b->y) / 2};
    const POINT2DD e1{m1.x - (b->y - a->y), m1.y + (b->x - a->x)};
    const POINT2DD m2{(b->x + c->x) / 2, (b->y + c->y) / 2};
    const POINT2DD e2{m2.x - (c->y - b->y), m2.y + (c->x - b->x)};
    return IntersectLines(&m1, &e1, &m2, &e2);
}

// ---------------------------------------------------------------------------------------
// Segment lists

namespace {
// Two points without padding, so that a list of segments can also be walked as a table of twice as
// many points.
struct Segment2D {
    POINT2D start;
    POINT2D end;
};
static_assert(sizeof(Segment2D) == 16);
} // namespace

int POINT2D_AddEdgesToSegmentList(LIST* list, const POINT2D* pts, int n, int closed) {
    if (!list || !pts || list->itemSize != int(sizeof(Segment2D))) return 0;
    const int edges = closed ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        Segment2D s{pts[i], pts[(i + 1) % n]};
        // Putting the lower x, then the lower y, first gives an edge the same bytes in either
        // direction, so a side shared by two outlines can be matched. The direction of travel is
        // lost.
        if (s.end.x < s.start.x || (s.end.x == s.start.x && s.end.y < s.start.y))
            std::swap(s.start, s.end);
        if (list->AddItemUnic(&s) < 0) return 0;
    }
    return 1;
}

void POINT2D_MoveSegmentList(LIST* list, int32_t dx, int32_t dy, int32_t cx, int32_t cy,
                             double angle) {
    if (!list || list->itemSize != int(sizeof(Segment2D)) || list->count <= 0) return;
    auto* pts = static_cast<POINT2D*>(list->UseItems());
    if (!pts) return;
    const int n = list->count * 2;
    if (angle == 0.0) {
        PT211(pts, n, pts, dx, dy);
        return;
    }
    // Turns about (cx, cy), which goes to the origin and is added back with the move: (12,0) about
    // (10,0) by pi/2 with dx = 5 becomes (2,0), (0,2), then (15,2). A turn does not renew the end
    // order set by POINT2D_AddEdgesToSegmentList.
    PT211(pts, n, pts, geom::Neg(cx), geom::Neg(cy));
    PT219(pts, n, pts, geom::Add(dx, cx), geom::Add(dy, cy), angle);
}
