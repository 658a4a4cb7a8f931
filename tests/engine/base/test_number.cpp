// Numbers: rounding, fractions, angles, the decimal separator and number text.
#include "engine/base/module.h"
#include "engine/base/money.h"
#include "engine/base/number.h"
#include "test_number_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using numtest::IntlTest;

TEST(NumberRounding, HalfAwayFromZero) {
    struct {
        double x;
        int32_t expected;
    } cases[] = {{2.5, 3}, {-2.5, -3},        {2.49, 2},         {-0.5, -1},
                 {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(DB3(c.x), c.expected) << c.x;
    EXPECT_EQ(DB3(std::nan("")), INT32_MIN); // no undefined conversion
    EXPECT_DOUBLE_EQ(DB2(1.005001, 2), 1.01);
    EXPECT_DOUBLE_EQ(DB2(-1.235, 2), -1.24);
    EXPECT_DOUBLE_EQ(DB2(1234.5678, 0), 1235);
    EXPECT_DOUBLE_EQ(DB2(1234.5678, -2), 1200);
    EXPECT_DOUBLE_EQ(MATH_RoundFloatToDouble(0.1f), 0.1);
    EXPECT_DOUBLE_EQ(MATH_RoundFloatToDouble(1.234567f), 1.23457);
    EXPECT_EQ(MATH_DoublesEqual(1.0, 1.0 + 5e-7), 1);
    EXPECT_EQ(MATH_DoublesEqual(1.0, 1.0 + 2e-6), 0);
    EXPECT_EQ(MATH_Clamp(5, 0, 3), 3);
    EXPECT_EQ(MATH_Clamp(-5, 0, 3), 0);
    EXPECT_EQ(MATH_Clamp(2, 0, 3), 2);
    EXPECT_EQ(MATH_SameBits(0x10005, 0x5, 0xFFFF), 1);
    EXPECT_EQ(MATH_SameBits(0x5, 0x4, 0x1), 0);
    EXPECT_EQ(MATH_SameBits(0x5, 0x4, 0x4), 1);
}

// The shared rounding to 32 bits: std::round for normal values, saturation beyond the range,
// 0 for NaN; never an undefined conversion.
TEST(NumberRounding, RoundToInt32SaturatesAndMapsNanToZero) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double x;
        int32_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {2.4999, 2},
        {-2.5, -3},
        {1234567.5, 1234568},
        {2147483646.6, INT32_MAX},
        {2147483647.0, INT32_MAX},
        {2147483647.4, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.4, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {std::nan(""), 0},
        {-std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvex::RoundToInt32(c.x), c.expected) << c.x;
}

// The one rounding to the 16-bit fields of packed records (fractions' parts, panel sizes,
// texture covers): std::round within the range, held at its ends beyond it, infinities
// included, and 0 for NaN.
TEST(NumberRounding, RoundToInt16HoldsTheRangeAndMapsNanToZero) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double x;
        int16_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {0.49999999999999994, 0}, // the largest double below a half
        {-0.49999999999999994, 0},
        {32766.5, 32767},
        {32767.0, 32767},
        {32767.4, 32767},
        {32767.5, INT16_MAX},
        {32768.0, INT16_MAX},
        {-32767.5, -32768},
        {-32768.0, -32768},
        {-32768.4, -32768},
        {-32768.5, INT16_MIN},
        {-32769.0, INT16_MIN},
        {1e300, INT16_MAX},
        {-1e300, INT16_MIN},
        {inf, INT16_MAX},
        {-inf, INT16_MIN},
        {std::nan(""), 0},
        {-std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvex::RoundToInt16(c.x), c.expected) << c.x;
}

// The other shared roundings: halves upward for pixel and texel positions, a finite-only form
// for drawing, and halves away from zero kept as a double for prices. Each is held in range
// and answers NaN (and, for the finite form, infinities) with 0.
TEST(NumberRounding, HalfUpFiniteOnlyAndDoubleFormsAreHeldInRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct {
        double x;
        int32_t halfUp, finite;
        double away;
    } cases[] = {
        {0.0, 0, 0, 0.0},
        {0.5, 1, 1, 1.0},
        {-0.5, 0, -1, -1.0},
        {2.5, 3, 3, 3.0},
        {-2.5, -2, -3, -3.0},
        {-2.51, -3, -3, -3.0},
        {2.4999, 2, 2, 2.0},
        {1234567.5, 1234568, 1234568, 1234568.0},
        {2147483647.0, INT32_MAX, INT32_MAX, 2147483647.0},
        {3e9, INT32_MAX, INT32_MAX, 3e9},
        {-3e9, INT32_MIN, INT32_MIN, -3e9},
        {inf, INT32_MAX, 0, inf},
        {-inf, INT32_MIN, 0, -inf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvex::RoundHalfUp(c.x), c.halfUp) << c.x;
        EXPECT_EQ(orvex::RoundFiniteToInt32(c.x), c.finite) << c.x;
        EXPECT_EQ(orvex::RoundHalfAway(c.x), c.away) << c.x;
    }
    EXPECT_EQ(orvex::RoundHalfUp(nan), 0);
    EXPECT_EQ(orvex::RoundFiniteToInt32(nan), 0);
    EXPECT_TRUE(std::isnan(orvex::RoundHalfAway(nan)));
}

// Sums and differences of two 32-bit coordinates: exact when they fit, else held at the end
// of the range they passed and reported.
TEST(NumberRounding, CoordinateSumsAreExactOrHeldAndReported) {
    const struct {
        int32_t a, b;
        bool addFits;
        int32_t sum;
        bool subtractFits;
        int32_t difference;
    } cases[] = {
        {1000, -250, true, 750, true, 1250},
        {INT32_MAX, 0, true, INT32_MAX, true, INT32_MAX},
        {INT32_MAX, 1, false, INT32_MAX, true, INT32_MAX - 1},
        {INT32_MIN, -1, false, INT32_MIN, true, INT32_MIN + 1},
        {INT32_MIN, 1, true, INT32_MIN + 1, false, INT32_MIN},
        {0, INT32_MIN, true, INT32_MIN, false, INT32_MAX},
        {-2147483000, -2147483000, false, INT32_MIN, true, 0},
        {1 << 30, 1 << 30, false, INT32_MAX, true, 0},
        {INT32_MIN, INT32_MAX, true, -1, false, INT32_MIN},
    };
    for (const auto& c : cases) {
        int32_t out = 12345;
        EXPECT_EQ(orvex::AddCoordinates(c.a, c.b, &out), c.addFits) << c.a << " + " << c.b;
        EXPECT_EQ(out, c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(orvex::SubtractCoordinates(c.a, c.b, &out), c.subtractFits)
            << c.a << " - " << c.b;
        EXPECT_EQ(out, c.difference) << c.a << " - " << c.b;
    }
    EXPECT_TRUE(orvex::AddCoordinates(1, 2, nullptr)) << "the result may be left out";
}

// Inputs with no integer value keep every rounding helper defined: the value comes back
// unrounded, or the fraction is 0.
TEST(NumberRounding, NonFiniteInputsGiveDefinedResults) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(DB2(std::nan(""), 2)));
    EXPECT_EQ(DB2(inf, 2), inf);
    EXPECT_EQ(DB2(0.0, 400), 0.0); // the scale overflows: 0 * inf is NaN
    EXPECT_EQ(DB2(1.25, 400), 1.25);
    struct {
        double x;
        int16_t n, d;
    } fractions[] = {{std::nan(""), 0, 1}, {inf, 32767, 1}, {-inf, -32768, 1}};
    for (const auto& c : fractions) {
        int16_t n = 7, d = 7;
        MATH_DoubleToFraction(c.x, &n, &d);
        EXPECT_EQ(n, c.n) << c.x;
        EXPECT_EQ(d, c.d) << c.x;
    }
    // An infinite x gives the denominator 0 and, from 0 * inf, the numerator 0.
    int16_t n = 7, d = 7;
    MATH_FloatToFraction(inf, 1000, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0);
    MATH_FloatToFraction(std::nan(""), 1000, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);
}

// Money is rounded to the cent as it reads: a half cent goes away from zero even when the
// double holds it a hair below, and sums of cent amounts lose their binary noise.
TEST(NumberRounding, MoneyToTheCent) {
    const struct {
        double amount, cents;
        int32_t whole;
    } cases[] = {
        {1.005, 1.01, 101},         {-1.005, -1.01, -101},      {0.285, 0.29, 29},
        {2.675, 2.68, 268},         {339.66 * 1.196, 406.23, 40623},
        {0.1 + 0.2, 0.3, 30},       {2715.94856, 2715.95, 271595}, {1.0049, 1.0, 100},
        {0, 0, 0},                  {-0.004, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(orvex::RoundToCent(c.amount), c.cents) << c.amount;
        EXPECT_EQ(orvex::CentsOf(c.amount), c.whole) << c.amount;
    }
    // Sums of printed lines stay on the cent they add up to.
    double sum = 0;
    for (double line : {406.23, 339.07, 226.04, 417.40, 741.64, 430.56, 86.11, 68.89})
        sum += line;
    EXPECT_DOUBLE_EQ(orvex::RoundToCent(sum), 2715.94);
    EXPECT_EQ(orvex::CentsOf(sum), 271594);
    EXPECT_TRUE(std::isnan(orvex::RoundToCent(std::nan(""))));
    EXPECT_EQ(orvex::RoundToCent(HUGE_VAL), HUGE_VAL);
    EXPECT_EQ(orvex::CentsOf(1e12), INT32_MAX);
}

TEST(NumberRounding, ResizeCoordinates) {
    struct {
        int32_t c, oldSize, newSize;
        int proportional;
        int32_t expected;
    } cases[] = {
        {-30, 100, 120, 0, -50},   {-30, 100, 120, 1, -36},
        {30, 100, 120, 0, 50},     {30, 100, 120, 1, 36},
        {5, 0, 10, 1, 5},          {0, 100, 50, 0, -50},
        {5, INT32_MIN, 70, 0, 70}, {-5, INT32_MIN, 70, 1, -70},
        {10, 3, 4, 1, 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MATH_ResizeCoord(c.c, c.oldSize, c.newSize, c.proportional), c.expected)
            << c.c << " " << c.oldSize << " " << c.newSize << " " << c.proportional;
}

TEST(NumberFractions, ReduceAndBuild) {
    struct {
        int16_t n, d, en, ed;
    } cases[] = {{12, 18, 2, 3},  {5, 5, 1, 1},       {0, 7, 0, 1},  {29, 58, 29, 58},
                 {-8, 12, -2, 3}, {1024, 2048, 1, 2}, {46, 92, 1, 2}};
    for (const auto& c : cases) {
        int16_t n = c.n, d = c.d;
        MATH_ReduceFraction(&n, &d);
        EXPECT_EQ(n, c.en) << c.n << "/" << c.d;
        EXPECT_EQ(d, c.ed) << c.n << "/" << c.d;
    }
    int32_t n = 360000, d = 480000;
    MATH_ReduceFraction32(&n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 4);

    int16_t fn, fd;
    MATH_DoubleToFraction(0.75, &fn, &fd);
    EXPECT_EQ(fn, 3);
    EXPECT_EQ(fd, 4);
    MATH_DoubleToFraction(-2.5, &fn, &fd);
    EXPECT_EQ(fn, -5);
    EXPECT_EQ(fd, 2);
    MATH_DoubleToFraction(3000, &fn, &fd);
    EXPECT_EQ(fn, 3000);
    EXPECT_EQ(fd, 1);

    MATH_FloatToFraction(0.5, 1000, &fn, &fd);
    EXPECT_EQ(fn, 500);
    EXPECT_EQ(fd, 1000);
    MATH_FloatToFraction(4.0, 1000, &fn, &fd);
    EXPECT_EQ(fn, 1000);
    EXPECT_EQ(fd, 250);
    MATH_FloatToFraction(-1e-7, 1000, &fn, &fd);
    EXPECT_EQ(fn, 0);
    EXPECT_EQ(fd, 1);
    MATH_FloatToFraction(3.0, 1000, &fn, &fd);
    EXPECT_EQ(fn, 1000);
    EXPECT_EQ(fd, 333);
    MATH_FloatToFraction(0.3, 10, &fn, &fd);
    EXPECT_EQ(fn, 3);
    EXPECT_EQ(fd, 10);
    MATH_FloatToFraction(-3.0, 900, &fn, &fd);
    EXPECT_EQ(fn, -900);
    EXPECT_EQ(fd, 300);
}

TEST(NumberAngles, NormaliseAndCompare) {
    double a = -M_PI / 2;
    AG2(&a);
    EXPECT_DOUBLE_EQ(a, 3 * M_PI / 2);
    a = kTwoPi;
    AG2(&a);
    EXPECT_DOUBLE_EQ(a, 0);
    a = 5 * kTwoPi + 1;
    AG2(&a);
    EXPECT_NEAR(a, 1, 1e-12);
    a = 1e300; // far away: still ends, in range
    AG2(&a);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, kTwoPi);

    EXPECT_EQ(AG4(0.0, kTwoPi - 1e-7, 1e-6), 1);
    EXPECT_EQ(AG4(0.0, 0.1, 1e-6), 0);
    EXPECT_EQ(AG3(-M_PI, M_PI), 1);
    EXPECT_EQ(AG3(1.0, 1.0 + 2e-6), 0);

    EXPECT_EQ(MTN1(1e-7, -1e-7), 0);
    EXPECT_DOUBLE_EQ(MTN1(1, 0), M_PI / 2);
    EXPECT_DOUBLE_EQ(MTN1(0, -1), M_PI);

    // AG1 with d = 0: the angle of the vector is e itself, so the result is a + pi/2.
    EXPECT_NEAR(AG1(0.3, 0, 0.0, 100), 0.3 + M_PI / 2, 1e-12);
    // A vector whose x part rounds to 0 gives b itself, normalised.
    EXPECT_NEAR(AG1(-1.0, 5, -1.0, 100), kTwoPi - 1.0, 1e-12);
    // General case: b + atan2(r sin e - d, r cos e).
    double e = 1.0 + M_PI / 2 - 0.5;
    double expected = 0.5 + std::atan2(50 * std::sin(e) - 20, 50 * std::cos(e));
    AG2(&expected);
    EXPECT_NEAR(AG1(1.0, 20, 0.5, 50), expected, 1e-12);
}

// ---------------------------------------------------------------------------------------

TEST_F(IntlTest, SeparatorFromProfileWithDefault) {
    // A fresh WIN.INI is the French one.
    EXPECT_STREQ(SYSTEM_UseDecSep(), ",");
    SetIntl("sDecimal", nullptr);
    EXPECT_STREQ(SYSTEM_UseDecSep(), ".");
    SetIntl("sDecimal", "");
    EXPECT_STREQ(SYSTEM_UseDecSep(), ".");
    SetIntl("sDecimal", ",");
    // Loaded once: a change of the profile is seen only after a reset.
    EXPECT_STREQ(SYSTEM_UseDecSep(), ",");
    ASSERT_TRUE(WriteProfileStringA("intl", "sDecimal", "'"));
    EXPECT_STREQ(SYSTEM_UseDecSep(), ",");
    SYSTEM_ResetDecSep();
    EXPECT_STREQ(SYSTEM_UseDecSep(), "'");
    SYSTEM_SetDecSep('.');
    EXPECT_STREQ(SYSTEM_UseDecSep(), ".");
}

TEST_F(IntlTest, NumberText) {
    SYSTEM_SetDecSep('.');
    struct {
        double value;
        int n;
        const char* expected;
    } cases[] = {
        {1234.5, 2, "1234.5"},
        {1234.5, -2, "1234.50"},
        {1234.5, 0, "1235"},
        {-0.004, 2, "0"},
        {0.05, 3, "0.05"},
        {0.0005, 3, "0.001"},
        {-1.5, 0, "-2"},
        {-1.25, 1, "-1.3"},
        {100, 2, "100"},
        {100, -1, "100.0"},
        {0, 5, "0"},
        {0, -3, "0.000"},
        {-0.0001, -2, "0.00"},
        {12.3456789, 5, "12.34568"},
        {1e15, 0, "1000000000000000"},
        {0.1, 8, "0.1"},
        {2.675, 20, "2.675"},
        {-7, 2, "-7"},
    };
    for (const auto& c : cases) {
        char text[64];
        EXPECT_STREQ(DB0(c.value, text, c.n), c.expected) << c.value << " n=" << c.n;
    }
    SYSTEM_SetDecSep(',');
    char text[64];
    EXPECT_STREQ(DB0(1234.5, text, 2), "1234,5");
    EXPECT_STREQ(DB0(-0.5, text, -2), "-0,50");
    char small[5];
    EXPECT_STREQ(DB0Sized(1234.5678, small, sizeof small, 2), "1234");
    EXPECT_STREQ(DB0(std::nan(""), text, 2), "0");
}

TEST(NumberModule, EntryPointAndFonts) {
    const HMODULE engine = orvex::EngineModule();
    EXPECT_EQ(DllMain(7, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(orvex::EngineModule(), engine);
    EXPECT_EQ(DllMain(42, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(orvex::EngineModule(), 42u);
    EXPECT_EQ(DllMain(42, DLL_PROCESS_DETACH, nullptr), TRUE);
    // Every later resource look-up goes through the recorded handle: put the engine's back.
    DllMain(engine, DLL_PROCESS_ATTACH, nullptr);
    ASSERT_EQ(orvex::EngineModule(), engine);
    for (int kind : {0, 1, 2, 3, 4, 99})
        EXPECT_EQ(FT0(kind), 0u);
    bp();
    char folder[MAX_PATH];
    ASSERT_TRUE(orvex::EngineModuleFolder(folder, sizeof folder));
    EXPECT_EQ(folder[std::strlen(folder) - 1], '\\');
    char tiny[4];
    EXPECT_FALSE(orvex::EngineModuleFolder(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

} // namespace
