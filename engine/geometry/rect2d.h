// RECT2D: the axis-aligned plan rectangle (y up, bounds inclusive), its conversion to the
// window RECT (y down), the box operations of views and selection, and the bounds of tables
// of float and double plane points.
#pragma once

#include "engine/geometry/floatvec.h"
#include "engine/geometry/point2d.h"
#include "platform/kernel/types.h"

#include <cstdint>

#pragma pack(push, 1)

struct RECT2D {
    int32_t xmin;
    int32_t ymin;
    int32_t xmax;
    int32_t ymax;

    void Union(const RECT2D* a, const RECT2D* b);
    static int Intersects(const RECT2D* a, const RECT2D* b);
    int IsInside(const RECT2D* other) const;
    int IsInsideWithTolerance(const RECT2D* other, int32_t tol) const;
    void Extend(const POINT2D* p, int32_t dx, int32_t dy);
    void GetSize(POINT2D* size) const;
    void SetSize(const POINT2D* size);
    void ToRect(RECT* rect) const;
    void FromRect(const RECT* rect);
    int LocatePoint2D(const POINT2D* p) const;
    int ArePoint2DIn(const POINT2D* pts, int n) const;
    void ToPolygon(POINT2D* out) const;
    void GetNearestPoint2D(const POINT2D* p, POINT2D* out) const;
    void SetFromPoints(const POINT2D* pts, int n);
    void SetZoomAroundPoint(int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t px, int32_t py,
                            int32_t z);
    void Clamp(int32_t limit);

    // A filled polygon of the corners turned and moved by PT219 (rect2d_draw.cpp).
    void Draw(int32_t x, int32_t y, double angle, HDC dc) const;
};

#pragma pack(pop)

static_assert(sizeof(RECT2D) == 16);

// Minimum and maximum of n float points; for n = 0 (FLT_MAX, FLT_MAX) and (-FLT_MAX, -FLT_MAX).
void POINT2DF_GetBounds(POINT2DF* out, const POINT2DF* pts, int n);
