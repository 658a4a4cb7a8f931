// Lengths in measure units as the dialogs read and write them: the unit table, the text of a
// length and the checked reading with its item warning.
#include "test_dialog_support.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "platform/user/message.h"

#include <string>

using dlgtest::DialogTest;

namespace {

// Checks how a MEASUREUNIT turns a count of steps into text and text back into steps. Units come
// from a table by rank; ValueFromText takes limits, a step and an optional edit control. With
// checking on and a control given, a wrong value also raises a message box; without a control the
// result code and a stored 0 are the whole answer. The decimal separator is shared state, so the
// test that sets it drops it again.
std::string ToText(int rank, int32_t steps) {
    char out[64];
    MEASUREUNIT_UseFromRank(rank)->ValueToText(steps, out);
    return out;
}

TEST(MeasureUnit, TableOfTwelveUnits) {
    // Ranks run from 0 to 11; one past either end gives null.
    EXPECT_EQ(MEASUREUNIT_UseFromRank(-1), nullptr);
    EXPECT_EQ(MEASUREUNIT_UseFromRank(12), nullptr);
    struct Row {
        int rank;
        const char* name;
        bool imperial;
        int divisor;
        // steps * mmPerStep is the length of one named unit in millimetres: 32 * 0.79375 = 25.4
        // for the inch at rank 3, 0.5 * 2 = 1 for rank 6.
        double steps, mmPerStep;
        const char* label;
    } rows[] = {
        {0, "mm", false, 1, 1, 1, "mm (1 mm)"},
        {1, "cm", false, 10, 10, 1, "cm (1.0 cm)"},
        {2, "\"", false, 10, 10, 2.54, "1/10\""},
        {3, "\"", true, 32, 32, 0.79375, "Imperial 1/32\""},
        {4, "\"", true, 16, 16, 1.5875, "Imperial 1/16\""},
        {5, "\"", true, 8, 8, 3.175, "Imperial 1/8\""},
        {6, "mm", false, 1, 0.5, 2, "mm (2 mm)"},
        {7, "cm", false, 1, 1, 10, "cm (10 mm)"},
        {8, "mm", false, 10, 10, 0.1, "mm (1.0 mm)"},
        {9, "mm", false, 100, 100, 0.01, "mm (1.00 mm)"},
        {10, "\"", false, 100, 100, 0.254, "1/100\""},
        {11, "\"", false, 1000, 1000, 0.0254, "1/1000\""},
    };
    for (const Row& r : rows) {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(r.rank);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->names[0], r.name) << r.rank;
        EXPECT_EQ((u->flags & 1) != 0, r.imperial) << r.rank;
        EXPECT_EQ(u->divisor, r.divisor) << r.rank;
        EXPECT_DOUBLE_EQ(u->steps, r.steps) << r.rank;
        EXPECT_DOUBLE_EQ(u->mmPerStep, r.mmPerStep) << r.rank;
        EXPECT_STREQ(u->label, r.label) << r.rank;
    }
    const MEASUREUNIT* mm = MEASUREUNIT_UseFromRank(0);
    EXPECT_STREQ(mm->names[2], "m\xB2");
    EXPECT_STREQ(mm->names[3], "m3");
    // For an inch unit this factor is the foot in millimetres: 12 * 25.4 = 304.8.
    EXPECT_DOUBLE_EQ(MEASUREUNIT_UseFromRank(3)->factors[1], 304.8);
}

TEST(MeasureUnit, DefinitionsWithMissingOrZeroFields) {
    MEASUREUNIT u;
    // A blank or 0 number counts as 1, so such a definition leaves no zero factor, divisor or step
    // count here.
    u.Define("pt, 0 ,,,,,,,0,0,0,");
    EXPECT_STREQ(u.names[0], "pt");
    EXPECT_STREQ(u.label, "pt") << "the label defaults to the unit name";
    EXPECT_DOUBLE_EQ(u.factors[0], 1.0);
    EXPECT_EQ(u.divisor, 1);
    EXPECT_DOUBLE_EQ(u.steps, 1.0);
    // Null defines the millimetre unit, whose last factor is the cubic metre: 1000 * 1000 * 1000 =
    // 1e9.
    u.Define(nullptr);
    EXPECT_STREQ(u.names[0], "mm");
    EXPECT_DOUBLE_EQ(u.factors[3], 1e9);
    u.Define("verylongname,2");
    EXPECT_STREQ(u.names[0], "veryl") << "five characters at most";
}

TEST(MeasureUnit, LengthTexts) {
    // 40 steps of 1/32 are 1 8/32, reduced to 1 1/4; 2 steps still write the whole part and give 0
    // 1/16. Decimals lose trailing zeros, so 120 at rank 1 is 12, and rank 6 counts 2 mm a step,
    // so 3 gives 6.
    struct Case {
        int rank;
        int32_t steps;
        const char* text;
    } cases[] = {
        {3, 40, "1 1/4"}, {3, 32, "1"},     {3, -40, "-1 1/4"}, {3, 2, "0 1/16"},
        {3, 0, "0"},      {5, 12, "1 1/2"}, {0, 123, "123"},    {1, 123, "12.3"},
        {8, 123, "12.3"}, {1, 120, "12"},   {9, 5, "0.05"},     {6, 3, "6"},
    };
    SYSTEM_SetDecSep('.');
    for (const Case& c : cases)
        EXPECT_EQ(ToText(c.rank, c.steps), c.text) << c.rank << " " << c.steps;
    SYSTEM_SetDecSep(',');
    EXPECT_EQ(ToText(1, 123), "12,3") << "the user's decimal separator";
    orvex::ForgetDecSep();
}

TEST(MeasureUnit, ReadingWithoutAControlIsSilent) {
    const MEASUREUNIT* inch32 = MEASUREUNIT_UseFromRank(3);
    // 1 1/4 is 32 + 8 = 40 steps, and -0 1/2 keeps its sign and gives -16. 1 1/3 and 1 1/64 fall
    // between steps (the latter is 32.5) and are refused instead of rounded.
    struct Case {
        const char* text;
        int ok;
        int32_t value;
    } cases[] = {
        {"1 1/4", 1, 40},   {"1\" 1/4", 1, 40}, {"1.25", 1, 40},  {"  2", 1, 64},
        {"-0 1/2", 1, -16}, {"1 1/3", 0, 0},    {"1 a/4", 0, 0},  {"x", 0, 0},
        {"1\"", 1, 32},     {"", 1, 0},         {"1 1/64", 0, 0},
    };
    for (const Case& c : cases) {
        // 777 would survive if a failure left the output alone.
        int32_t v = 777;
        // Limits 0 and 0 switch the checking off, which is why -16 and an empty text pass.
        EXPECT_EQ(inch32->ValueFromText(c.text, &v, 0, 0, 1, 0), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    const MEASUREUNIT* mm = MEASUREUNIT_UseFromRank(0);
    int32_t v = 5;
    EXPECT_EQ(mm->ValueFromText("abc", &v, 0, 0, 1, 0), 0);
    EXPECT_EQ(v, 0) << "a failure stores 0";
    // 12 lies within 0 to 100 but is not a multiple of 5; 15 is.
    EXPECT_EQ(mm->ValueFromText("12", &v, 0, 100, 5, 0), 0);
    EXPECT_EQ(mm->ValueFromText("15", &v, 0, 100, 5, 0), 1);
    EXPECT_EQ(v, 15);
    EXPECT_EQ(mm->ValueFromText("", &v, 1, 100, 1, 0), 0) << "checking on: empty is wrong";
}

using Units = DialogTest;

TEST_F(Units, ItemWarningsListTheLimitsAndTheStep) {
    HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND edit =
        CreateWindowExA(0, "Edit", "12", WS_CHILD, 0, 0, 80, 20, dialog, HMENU(100), 0, nullptr);
    ASSERT_NE(edit, 0u);
    const MEASUREUNIT* mm = MEASUREUNIT_UseFromRank(0);
    int32_t v = 9;
    EXPECT_EQ(mm->ValueFromText("12", &v, 0, 100, 5, edit), 0);
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text,
              "Dimension incorrecte !\nMinimum = 0\nMaximun = 100\nPas de variation = 5");
    EXPECT_EQ(box->caption, "12");
    EXPECT_EQ(GetFocus(), edit);

    SetWindowTextA(edit, "200");
    EXPECT_EQ(mm->ValueFromDlgItem(&v, 0, 100, dialog, 100), 0);
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox)->text,
              "Valeur hors limites !\nMinimum = 0\nMaximun = 100");
    // Emptied so that a null LastEvent means no new box was shown.
    platform::ui::ClearEvents();
    EXPECT_EQ(mm->ValueFromText("abc", &v, 0, 0, 1, edit), 0);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr)
        << "checking off: silent";
    const MEASUREUNIT* inch32 = MEASUREUNIT_UseFromRank(3);
    // 3 inches are 96 steps, above the limit of 64, which the box writes as 64 / 32 = 2.
    EXPECT_EQ(inch32->ValueFromText("3", &v, 0, 64, 1, edit), 0);
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox)->text,
              "Valeur hors limites !\nMinimum = 0\nMaximun = 2")
        << "limits written as lengths";
    DestroyWindow(dialog);
}

} // namespace
