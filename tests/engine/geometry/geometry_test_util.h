// Helpers of the geometry tests: fresh cosine and sine caches per test, point printers.
#pragma once

#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <ostream>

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

constexpr double kPi = geom::kPi;
