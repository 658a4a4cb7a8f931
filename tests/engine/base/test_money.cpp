// Money rounded as a cashier rounds it: half away from zero on the decimal value an amount
// stands for, at any count of decimals, never on the binary value a hair beside it.
#include "engine/base/money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MoneyRounding, HalvesGoAwayFromZeroOnTheDecimalValue) {
    const struct {
        double amount;
        int decimals;
        double expected;
    } cases[] = {
        // halves that the arithmetic leaves a hair below
        {(149.625 / 1.055 + 12 / 1.055) * 1.055, 2, 161.63},
        {(165.375 / 1.1 + 12 / 1.1) * 1.1, 2, 177.38},
        {-(165.375 / 1.1 + 12 / 1.1) * 1.1, 2, -177.38},
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {1.0005, 3, 1.001},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {2.5, 0, 3},
        {12345678.125, 2, 12345678.13},
        // below a half in their decimal digits: down, however close
        {1.0049999999, 2, 1.0},
        {161.6249999, 2, 161.62},
        {-1.0049999999, 2, -1.0},
        // nothing to round
        {161.62, 2, 161.62},
        {0, 2, 0},
        {0.004, 2, 0},
        {7, 0, 7},
        // decimals below 0 count as 0
        {2.5, -2, 3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(orvex::RoundMoney(c.amount, c.decimals), c.expected)
            << c.amount << " at " << c.decimals;
    }
    EXPECT_DOUBLE_EQ(orvex::RoundToCent((149.625 / 1.055 + 12 / 1.055) * 1.055), 161.63);
    EXPECT_EQ(orvex::CentsOf((165.375 / 1.1 + 12 / 1.1) * 1.1), 17738);
    EXPECT_EQ(orvex::CentsOf(1.0049999999), 100);
    // Undefined, infinite and whole-unit-only amounts come back as they are.
    EXPECT_TRUE(std::isnan(orvex::RoundMoney(std::nan(""), 2)));
    EXPECT_EQ(orvex::RoundMoney(-HUGE_VAL, 2), -HUGE_VAL);
    EXPECT_EQ(orvex::RoundMoney(1e17 + 8, 2), 1e17 + 8);
    // No negative zero.
    EXPECT_FALSE(std::signbit(orvex::RoundMoney(-0.001, 2)));
}

} // namespace
