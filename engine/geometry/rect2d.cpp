/*
 * Computes with plan rectangles whose four bounds belong to the rectangle, so a width is xmax -
 * xmin + 1. Null arguments leave the rectangle or the output untouched, and the tests answer "not
 * inside" for a null rectangle or point. Differences and margins that could pass 32 bits are
 * widened to 64 bits first. SetFromPoints starts a rectangle from points, Extend and Union grow
 * it, and LocatePoint2D carries the test for whole point tables.
 */
#include "engine/geometry/rect2d.h"

#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The result is built apart before it is stored, so a or b may be this rectangle itself.
void RECT2D::Union(const RECT2D* a, const RECT2D* b) {
    if (!a || !b) return;
    const RECT2D r{std::min(a->xmin, b->xmin), std::min(a->ymin, b->ymin),
                   std::max(a->xmax, b->xmax), std::max(a->ymax, b->ymax)};
    *this = r;
}

// The strict comparison asks for a shared area: 0..10 and 10..20 give 10 < 10, so rectangles that
// only touch do not intersect.
int RECT2D::Intersects(const RECT2D* a, const RECT2D* b) {
    if (!a || !b) return 0;
    return std::max(a->xmin, b->xmin) < std::min(a->xmax, b->xmax) &&
           std::max(a->ymin, b->ymin) < std::min(a->ymax, b->ymax);
}

int RECT2D::IsInside(const RECT2D* other) const {
    if (!other) return 0;
    return xmin >= other->xmin && ymin >= other->ymin && xmax <= other->xmax && ymax <= other->ymax;
}

// Each bound is tested against both limits, so a rectangle with swapped bounds cannot pass by one
// side alone.
int RECT2D::IsInsideWithTolerance(const RECT2D* other, int32_t tol) const {
    if (!other) return 0;
    const int64_t lx = int64_t(other->xmin) - tol, hx = int64_t(other->xmax) + tol;
    const int64_t ly = int64_t(other->ymin) - tol, hy = int64_t(other->ymax) + tol;
    auto inX = [&](int32_t v) { return v >= lx && v <= hx; };
    auto inY = [&](int32_t v) { return v >= ly && v <= hy; };
    return inX(xmin) && inX(xmax) && inY(ymin) && inY(ymax);
}

// Without a point all four sides move out by the margins; with one, the rectangle grows just
// enough to hold the box of dx, dy around it.
void RECT2D::Extend(const POINT2D* p, int32_t dx, int32_t dy) {
    if (!p) {
        xmin = geom::Add(xmin, -int64_t(dx));
        ymin = geom::Add(ymin, -int64_t(dy));
        xmax = geom::Add(xmax, dx);
        ymax = geom::Add(ymax, dy);
        return;
    }
    xmin = geom::Min(int32_t(xmin), geom::Add(p->x, -int64_t(dx)));
    ymin = geom::Min(int32_t(ymin), geom::Add(p->y, -int64_t(dy)));
    xmax = geom::Max(int32_t(xmax), geom::Add(p->x, dx));
    ymax = geom::Max(int32_t(ymax), geom::Add(p->y, dy));
}

void RECT2D::GetSize(POINT2D* size) const {
    if (!size) return;
    size->x = geom::Add(geom::Add(xmax, -int64_t(xmin)), 1);
    size->y = geom::Add(geom::Add(ymax, -int64_t(ymin)), 1);
}

// Keeps the lower left corner and undoes GetSize: xmin 5 and a width of 10 give xmax 14.
void RECT2D::SetSize(const POINT2D* size) {
    if (!size) return;
    xmax = geom::Add(xmin, int64_t(size->x) - 1);
    ymax = geom::Add(ymin, int64_t(size->y) - 1);
}

void RECT2D::ToRect(RECT* rect) const {
    if (!rect) return;
    *rect = RECT{xmin, ymax, xmax, ymin};
}

void RECT2D::FromRect(const RECT* rect) {
    if (!rect) return;
    xmin = rect->left;
    ymax = rect->top;
    xmax = rect->right;
    ymin = rect->bottom;
}

// 1 strictly inside, 0 on the border, -1 outside.
int RECT2D::LocatePoint2D(const POINT2D* p) const {
    if (!p) return -1;
    if (p->x < xmin || p->x > xmax || p->y < ymin || p->y > ymax) return -1;
    if (p->x == xmin || p->x == xmax || p->y == ymin || p->y == ymax) return 0;
    return 1;
}

int RECT2D::ArePoint2DIn(const POINT2D* pts, int n) const {
    if (!pts) return n <= 0;
    for (int i = 0; i < n; ++i)
        if (LocatePoint2D(&pts[i]) < 0) return 0;
    return 1;
}

void RECT2D::ToPolygon(POINT2D* out) const {
    if (!out) return;
    out[0] = {xmin, ymin};
    out[1] = {xmin, ymax};
    out[2] = {xmax, ymax};
    out[3] = {xmax, ymin};
}

void RECT2D::GetNearestPoint2D(const POINT2D* p, POINT2D* out) const {
    if (!p || !out) return;
    const int64_t midX = (int64_t(xmin) + xmax) / 2, midY = (int64_t(ymin) + ymax) / 2;
    // A point exactly on the middle takes the lower bound: in 0..10, 5 gives 0 and 6 gives 10.
    out->x = midX < p->x ? xmax : xmin;
    out->y = midY < p->y ? ymax : ymin;
}

void RECT2D::SetFromPoints(const POINT2D* pts, int n) {
    // With no points the bounds stay inverted, and a Union with such a rectangle returns the other
    // one.
    xmin = ymin = INT32_MAX;
    xmax = ymax = INT32_MIN;
    if (!pts) return;
    for (int i = 0; i < n; ++i) {
        xmin = std::min(xmin, pts[i].x);
        ymin = std::min(ymin, pts[i].y);
        xmax = std::max(xmax, pts[i].x);
        ymax = std::max(ymax, pts[i].y);
    }
}

void RECT2D::SetZoomAroundPoint(int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t px,
                                int32_t py, int32_t z) {
    // Steps of z and -z are inverse: 25 scales by 0.8, -25 by 1.25. The centre moves towards (px,
    // py) by the same scale, so that point keeps its relative place: w 200, cx 100, px 0 and z 25
    // give 0..160.
    const double f = 1.0 + std::fabs(double(z)) * 0.01;
    const double s = z >= 1 ? 1.0 / f : f;
    const double mx = px + s * (double(cx) - px), my = py + s * (double(cy) - py);
    const double hw = s * w / 2, hh = s * h / 2;
    xmin = geom::Round(mx - hw);
    xmax = geom::Round(mx + hw);
    ymin = geom::Round(my - hh);
    ymax = geom::Round(my + hh);
}

// Minimums are only raised and maximums only lowered.
void RECT2D::Clamp(int32_t limit) {
    const int64_t lo = -int64_t(limit);
    if (xmin < lo) xmin = int32_t(lo);
    if (ymin < lo) ymin = int32_t(lo);
    if (xmax > limit) xmax = limit;
    if (ymax > limit) ymax = limit;
}

void POINT2DF_GetBounds(POINT2DF* out, const POINT2DF* pts, int n) {
    geom::PlanBounds(out, pts, n, FLT_MAX);
}
