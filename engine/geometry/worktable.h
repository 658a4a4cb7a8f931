// Small helpers shared by the polygon modules: exact plane products on POINT2D differences
// and a scratch table held in a LIST, so that running out of memory shows the engine's box
// and is reported to the caller as 0, like every other LIST growth.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"

#include <cstdint>

namespace geom {

inline bool Same(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}
// Difference of two points, exact in 64 bits.
struct Vec {
    int64_t x, y;
};
inline Vec Sub(const POINT2D& a, const POINT2D& b) {
    return Vec{int64_t(a.x) - b.x, int64_t(a.y) - b.y};
}
inline Wide Cross(const Vec& a, const Vec& b) {
    return Cross(a.x, a.y, b.x, b.y);
}
inline Wide Dot(const Vec& a, const Vec& b) {
    return Dot(a.x, a.y, b.x, b.y);
}
// v lies between 0 and end, both included, on end's side of 0.
inline bool Between(int64_t v, int64_t end) {
    return end >= 0 ? (v >= 0 && v <= end) : (v <= 0 && v >= end);
}

// The turning sense of a ring from its exact signed area: 1 clockwise with the y axis up,
// -1 counter-clockwise, 0 when it encloses no area. The outline's own turning sense decides
// which side of its edges is its inside, so that rings given either way read alike.
inline int RingSense(const POINT2D* pts, int n) {
    Wide sum = 0;
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = pts[i == 0 ? n - 1 : i - 1];
        sum += Cross(a.x, a.y, pts[i].x, pts[i].y);
    }
    return sum < 0 ? 1 : (sum > 0 ? -1 : 0);
}

// Scratch table of n items of T in a LIST block; freed with the object.
template <class T> class WorkTable {
  public:
    WorkTable() { list_.Create(0, int(sizeof(T))); }
    ~WorkTable() { list_.Destroy(); }
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;

    // Makes the table n items long (contents kept up to n); null when memory runs out.
    T* Resize(int n) {
        if (n < 0) return nullptr;
        if (n > list_.count) {
            if (!list_.NewItems(n - list_.count)) return nullptr;
        } else {
            list_.count = n;
        }
        return Data();
    }
    T* Data() const { return static_cast<T*>(list_.UseItems()); }
    int Count() const { return list_.count; }
    LIST& List() { return list_; }

  private:
    LIST list_;
};

} // namespace geom
