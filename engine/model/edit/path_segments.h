// The points of a scene path as the layings of path articles read them: the kind of each segment
// in the low byte of its first point's flag word, plan directions and lengths, the points copied
// out of the path store. Shared by the laying of every path article (place_along.cpp), the
// worktop pieces (worktop_pieces.cpp) and the islands' runs (islands.cpp); inline, being asked
// for every segment of every run.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace orvex::laying {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kHalfTurn;

// Two directions are taken as equal within half a degree.
constexpr double kHalfDegree = kHalfTurn / 360.0;

// Segment kinds: the low byte of the flag word of the point that starts the segment.
constexpr int kSegPlain = 0;
constexpr int kSegFree = 1;
constexpr int kSegCorner45 = 2;
constexpr int kSegReturnSide = 3;
constexpr int kSegShifted = 4;
constexpr int kSegReturnFront = 7;

inline int Kind(const POINT3D& p) {
    return uint16_t(p.flags) & 0xFF;
}

inline void SetKind(POINT3D* p, int kind) {
    p->flags = int16_t((uint16_t(p->flags) & 0xFF00) | uint16_t(kind & 0xFF));
}

inline bool PlainOrFree(int kind) {
    return kind == kSegPlain || kind == kSegFree;
}

inline bool IsReturn(int kind) {
    return kind == kSegReturnSide || kind == kSegReturnFront;
}

inline double Normalised(double a) {
    a = std::fmod(a, kFullTurn);
    if (a < 0.0) a += kFullTurn;
    if (a >= kFullTurn) a -= kFullTurn;
    return a;
}

// Plan direction from a to b, in 0 to 2 pi.
inline double Direction(const POINT3D& a, const POINT3D& b) {
    return Normalised(std::atan2(double(b.y) - a.y, double(b.x) - a.x));
}

inline double PlanLength(const POINT3D& a, const POINT3D& b) {
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// Whether a path's first and last points differ.
inline bool IsOpenPathOf(const std::vector<POINT3D>& pts) {
    const POINT3D& first = pts.front();
    const POINT3D& last = pts.back();
    return first.x != last.x || first.y != last.y || first.z != last.z;
}

using geom::Clamp32;

inline std::vector<POINT3D> PointsOf(const LIST& list) {
    std::vector<POINT3D> out(size_t(list.count > 0 ? list.count : 0));
    for (int i = 0; i < list.count; ++i)
        list.GetItem(&out[size_t(i)], i, 0);
    return out;
}

inline POINT2D Turned(int64_t x, int64_t y, double angle) {
    const POINT2D v{Clamp32(x), Clamp32(y)};
    POINT2D out{};
    PT218(&v, 1, &out, angle);
    return out;
}

} // namespace orvex::laying
