// Helpers of the geometry tests: fresh cosine and sine caches per test, point printers.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline bool operator==(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& os, const POINT2D& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}
// Equality in x, y, z and the flag word.
inline bool operator==(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.flags == b.flags;
}
inline std::ostream& operator<<(std::ostream& os, const POINT3D& p) {
    return os << "(" << p.x << ", " << p.y << ", " << p.z << " | " << std::hex << p.flags
              << std::dec << ")";
}

// Starts every test from the initial caches and checks that no heap block is left behind.
class GeometryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        geom::ResetTrigCaches();
        blocks_ = platform::HeapLiveBlocks();
    }
    void TearDown() override {
        platform::HeapClearFailures();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
    }

  private:
    size_t blocks_ = 0;
};

// A geometry test with a POINT3D list, out, for the routines that append points.
class Point3DListTest : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        out.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    }
    void TearDown() override {
        out.Destroy();
        GeometryTest::TearDown();
    }
    std::vector<POINT3D> Out() const {
        const auto* p = static_cast<const POINT3D*>(out.UseItems());
        return p ? std::vector<POINT3D>(p, p + out.count) : std::vector<POINT3D>{};
    }
    LIST out;
};

constexpr double kPi = geom::kPi;
