// Point lists for the path and outline tests: LISTs of 3D or plan points freed with their
// scope and read back as vectors, a square path, and the exact comparison of two paths.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <cstdint>
#include <vector>

inline std::vector<POINT3D> Square(int32_t x, int32_t y, int32_t side, int32_t z = 0) {
    return {{x, y, z, 0}, {x + side, y, z, 0}, {x + side, y + side, z, 0}, {x, y + side, z, 0}};
}

struct PointList : LIST {
    PointList() { Create(16, int(sizeof(POINT3D))); }
    explicit PointList(const std::vector<POINT3D>& p) : PointList() {
        AddItems(p.data(), int(p.size()));
    }
    ~PointList() { Destroy(); }
    std::vector<POINT3D> Points() const {
        const auto* p = static_cast<const POINT3D*>(UseItems());
        return p ? std::vector<POINT3D>(p, p + count) : std::vector<POINT3D>();
    }
};

struct PlanList : LIST {
    PlanList() { Create(16, int(sizeof(POINT2D))); }
    ~PlanList() { Destroy(); }
    std::vector<POINT2D> Points() const {
        const auto* p = static_cast<const POINT2D*>(UseItems());
        return p ? std::vector<POINT2D>(p, p + count) : std::vector<POINT2D>();
    }
};

inline bool SamePoints(const std::vector<POINT3D>& a, const std::vector<POINT3D>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}
