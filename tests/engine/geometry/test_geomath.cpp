// The one rounding rule of integer coordinates: every case the model's former private copies
// met (halves, negatives, the range's ends, values beyond it, NaN and infinities).
#include "engine/geometry/geomath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(GeomRounding, RoundHalvesAwayFromZeroAndTruncCutsTowardIt) {
    struct {
        double v;
        int32_t round, trunc;
    } cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {0.4, 0, 0},
        {0.5, 1, 0},
        {1.5, 2, 1},
        {2.5, 3, 2},
        {-0.4, 0, 0},
        {-0.5, -1, 0},
        {-1.5, -2, -1},
        {-2.5, -3, -2},
        {1.4999999, 1, 1},
        {-1.4999999, -1, -1},
        {1234.75, 1235, 1234},
        {-1234.75, -1235, -1234},
        {2147483646.6, INT32_MAX, 2147483646},
        {2147483647.0, INT32_MAX, INT32_MAX},
        {-2147483648.0, INT32_MIN, INT32_MIN},
        {-2147483647.6, INT32_MIN, -2147483647},
        // Beyond the range: held at its ends, never an undefined conversion.
        {2147483648.0, INT32_MAX, INT32_MAX},
        {-2147483649.0, INT32_MIN, INT32_MIN},
        {1e12, INT32_MAX, INT32_MAX},
        {-1e12, INT32_MIN, INT32_MIN},
        {kInf, INT32_MAX, INT32_MAX},
        {-kInf, INT32_MIN, INT32_MIN},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.v);
        EXPECT_EQ(geom::Round(c.v), c.round);
        EXPECT_EQ(geom::Trunc(c.v), c.trunc);
    }
}

} // namespace
