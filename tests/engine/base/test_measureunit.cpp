// Measure units beyond the dialog readings: texts of every kind, conversions, the display
// order, the drawing unit, the unit lists and labels.
#include "test_dialog_support.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "platform/user/message.h"

#include <cmath>
#include <cstdint>
#include <string>

using dlgtest::DialogTest;
using dlgtest::ItemText;

namespace {

// The tests call through the result without checking it, so pass only ranks 0 to 11; 12 is the
// first rank the module refuses.
const MEASUREUNIT* Unit(int rank) {
    return MEASUREUNIT_UseFromRank(rank);
}

// Runs with "." as the decimal separator and puts the module back as it starts.
class MeasureUnitTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Set after the base set-up, because the expected texts are written with a point. The unit
        // list test switches to a comma itself.
        SYSTEM_SetDecSep('.');
    }
    void TearDown() override {
        // Tests replace the display order and the drawing unit, which the whole module shares.
        // Without this restart the next test would begin with the last one's settings.
        orvex::MeasureUnitStartup();
        orvex::ForgetDecSep();
        DialogTest::TearDown();
    }
};

TEST_F(MeasureUnitTest, SixteenthsWriteAndReadFractions) {
    // Rank 3 counts 32nds of an inch: 40 steps are an inch and a quarter.
    char out[64];
    // 40 / 32 is one whole inch with 8/32 left over, and the fraction is reduced to 1/4.
    Unit(3)->ValueToText(40, out);
    EXPECT_STREQ(out, "1 1/4");
    // The sign is written once and covers the fraction too: -40 steps are -(1 + 1/4) inches.
    Unit(3)->ValueToText(-40, out);
    EXPECT_STREQ(out, "-1 1/4");
    int32_t v = 0;
    // The limits are minimum, maximum and step. A minimum and maximum of 0 set no range, which is
    // why 40 is accepted here.
    EXPECT_EQ(Unit(3)->ValueFromText("1.25", &v, 0, 0, 0), 1);
    EXPECT_EQ(v, 40);
    // The inch mark may stand between the whole part and the fraction, as ValueToText writes it
    // when asked for the name.
    EXPECT_EQ(Unit(3)->ValueFromText("1\" 1/4", &v, 0, 0, 0), 1);
    EXPECT_EQ(v, 40);
}

TEST_F(MeasureUnitTest, TextsOfEveryKind) {
    struct Case {
        int rank;
        double value;
        // Kind 0 is the unit itself, 1 the larger unit, 2 an area and 3 a volume. Values count
        // steps, so at rank 0 an area of 2500000 is divided by 1000 squared to give 2.5. At rank 3
        // and kind 1, 576 steps are 18 inches or 1.5 feet, and the 1/2 in the text is half a foot,
        // not half an inch.
        int kind, withName;
        const char* text;
    } cases[] = {
        {0, 123.4, 0, 1, "123 mm"},      // rounded to whole steps first
        {0, 123.5, 0, 0, "124"},         // half away from zero
        {1, 123, 0, 1, "12.3 cm"},       // cm in tenths
        {0, 1500, 1, 1, "1.5 m"},        // larger unit
        {0, 2500000, 2, 1, "2.5 m\xB2"}, // area
        {8, 1234567, 1, 0, "123.457"},   // at most 3 decimals
        {0, 3e9, 3, 1, "3 m3"},          // volume
        {3, 40, 0, 1, "1\" 1/4"},        // the name right after the whole part
        {3, 64, 0, 1, "2\""},            //
        {3, -40, 0, 0, "-1 1/4"},        //
        {3, 384, 1, 1, "1ft"},           // 12 inches
        {3, 576, 1, 1, "1ft 1/2"},       // 18 inches
        {0, 5, 7, 1, ""},                // no such kind
    };
    for (const Case& c : cases) {
        // The buffer starts as "x" so that the last case proves an unknown kind writes an empty
        // text instead of leaving the buffer as it was.
        char out[64] = "x";
        Unit(c.rank)->ValueToText(c.value, out, c.kind, c.withName);
        EXPECT_STREQ(out, c.text) << c.rank << " " << c.value << " kind " << c.kind;
    }
}

TEST_F(MeasureUnitTest, UnitsStepsAndMillimetres) {
    double f[4] = {0, 0, 0, 0};
    // Six bytes hold the longest names checked here, "sq.ft" and "cb.ft", with their NUL.
    char n[4][6] = {"?", "?", "?", "?"};
    // The first factor is per step, 25.4 / 32 = 0.79375, but the other three are per larger unit:
    // 304.8 mm in a foot, then its square and its cube.
    Unit(3)->GetUnits(&f[0], n[0], &f[1], n[1], &f[2], n[2], &f[3], n[3]);
    EXPECT_DOUBLE_EQ(f[0], 0.79375) << "the length gives millimetres per step";
    EXPECT_DOUBLE_EQ(f[1], 304.8);
    EXPECT_DOUBLE_EQ(f[2], 92903.04);
    EXPECT_DOUBLE_EQ(f[3], 28316846.592);
    EXPECT_STREQ(n[0], "\"");
    EXPECT_STREQ(n[1], "ft");
    EXPECT_STREQ(n[2], "sq.ft");
    EXPECT_STREQ(n[3], "cb.ft");
    // Each output may be null and is then skipped. Here only the larger unit's name and the volume
    // factor are asked for.
    Unit(0)->GetUnits(nullptr, nullptr, nullptr, n[1], nullptr, nullptr, &f[3], nullptr);
    EXPECT_STREQ(n[1], "m");
    EXPECT_DOUBLE_EQ(f[3], 1e9);

    EXPECT_EQ(Unit(6)->ValueFromMM(3), 2) << "1.5 steps of 2 mm, half away from zero";
    EXPECT_EQ(Unit(6)->ValueFromMM(-3), -2);
    // 12.34 mm are 123.4 steps of 0.1 mm, rounded to 123.
    EXPECT_EQ(Unit(8)->ValueFromMM(12.34), 123);
    EXPECT_EQ(Unit(11)->ValueFromMM(1e12), INT32_MAX) << "held in 32 bits";
    EXPECT_EQ(Unit(11)->ValueFromMM(-1e12), INT32_MIN);
    EXPECT_EQ(Unit(8)->ValueFromMM(std::nan("")), 0) << "no value read: no length";
    // The argument is in the unit the user reads, not in millimetres or steps: at rank 3, -2
    // inches give -2 * 32 = -64 steps.
    EXPECT_EQ(Unit(6)->StepsFromUnits(3), 2);
    EXPECT_EQ(Unit(3)->StepsFromUnits(-2), -64);
}

TEST_F(MeasureUnitTest, ListsOfLengthsAsMillimetres) {
    char out[80] = "";
    // The second argument says how many int32 values follow, and it is also the result. Lengths
    // are written in millimetres with six decimals, so 123 steps of 0.1 mm become 12.300000.
    EXPECT_EQ(Unit(8)->ValuesToText(out, 3, 123, -5, 0), 3);
    EXPECT_STREQ(out, "12.300000,-0.500000,0.000000");
    // Rank 7 steps are 10 mm, so the product needs more than 32 bits: -2147483648 * 10.
    EXPECT_EQ(Unit(7)->ValuesToText(out, 1, INT32_MIN), 1);
    EXPECT_STREQ(out, "-21474836480.000000") << "the widest length";

    int32_t a = 9, c = 9, d = 9;
    // A null pointer skips its field but still uses up the position: "abc" is passed over and 4 mm
    // goes to c as 40 steps.
    EXPECT_EQ(Unit(8)->ValuesFromText("12.3, abc ,4,", 3, &a, nullptr, &c), 3);
    EXPECT_EQ(a, 123);
    EXPECT_EQ(c, 40);
    // The result is the count asked for, not the number of fields found, so a caller can't use it
    // to detect a short list.
    EXPECT_EQ(Unit(8)->ValuesFromText("1", 2, &a, &d), 2);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(d, 0) << "a missing field reads as 0";
}

TEST_F(MeasureUnitTest, ConversionsRoundAndClamp) {
    double v = 5;
    // The last argument differs from the kinds of ValueToText: 0 is a length, 1 an area, 2 a
    // volume. From 1 mm to 0.1 mm steps the factor is 10, 100 or 1000.
    Unit(0)->ConvertValueTo(&v, 8, 0);
    EXPECT_DOUBLE_EQ(v, 50);
    v = 5;
    Unit(0)->ConvertValueTo(&v, 8, 1);
    EXPECT_DOUBLE_EQ(v, 500) << "areas";
    v = 5;
    Unit(0)->ConvertValueTo(&v, 8, 2);
    EXPECT_DOUBLE_EQ(v, 5000) << "volumes";
    v = 5;
    Unit(0)->ConvertValueTo(&v, 12, 0);
    EXPECT_DOUBLE_EQ(v, 5) << "a bad rank changes nothing";

    int16_t s = 30000;
    // 30000 mm would be 300000 steps of 0.1 mm, so the result stops at the end of the 16-bit range
    // instead of wrapping.
    Unit(0)->ConvertShortTo(&s, 8);
    EXPECT_EQ(s, 32767);
    s = -30000;
    Unit(0)->ConvertShortTo(&s, 8);
    EXPECT_EQ(s, -32768);
    s = 15;
    Unit(8)->ConvertShortTo(&s, 0);
    EXPECT_EQ(s, 2) << "1.5 mm rounds away from zero";
    s = -15;
    Unit(8)->ConvertShortTo(&s, 0);
    EXPECT_EQ(s, -2);

    uint16_t u = 40000;
    Unit(0)->ConvertUShortTo(&u, 8);
    EXPECT_EQ(u, 65535);
    u = 254;
    Unit(10)->ConvertUShortTo(&u, 0);
    EXPECT_EQ(u, 65) << "2.54 inches = 64.516 mm";

    int32_t l = 300000000;
    Unit(7)->ConvertLongTo(&l, 11);
    EXPECT_EQ(l, INT32_MAX);
    l = -300000000;
    Unit(7)->ConvertLongTo(&l, 11);
    EXPECT_EQ(l, INT32_MIN);
    l = 100;
    // Rank 2 steps are 2.54 mm, so 100 of them are 254 mm or ten inches, and 10 * 32 = 320.
    Unit(2)->ConvertLongTo(&l, 3);
    EXPECT_EQ(l, 320) << "ten inches in 32nds";
}

TEST_F(MeasureUnitTest, DisplayOrderIsTheEnginesOwnCopy) {
    // The starting order has ten entries, 0 to 9, so 10 is the first position past its end.
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(10), -1);
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(1), 8);
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(-1), -1);
    EXPECT_EQ(MEASUREUNIT_DisplayRankFromRank(9), 2);
    EXPECT_EQ(MEASUREUNIT_DisplayRankFromRank(6), -1) << "ranks 6 and 7 are not offered";
    // 77 is neither a rank nor the failure value, so the checks below show that the call wrote the
    // variable both when it succeeds and when it fails.
    int rank = 77;
    EXPECT_EQ(MEASUREUNIT_UseFromDisplayRank(3, &rank), Unit(1));
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(MEASUREUNIT_UseFromDisplayRank(10, &rank), nullptr);
    EXPECT_EQ(rank, -1);
    // The rank output is optional.
    EXPECT_EQ(MEASUREUNIT_UseFromDisplayRank(0, nullptr), Unit(0));

    int ranks[3] = {7, 6, 3};
    // The new order replaces the old one completely: ranks 6 and 7 are now offered, and position
    // 3, filled before, is past the end.
    MEASUREUNIT_SetDisplayOrder(ranks, 3);
    ranks[0] = 11; // the caller's array changes afterwards ...
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(0), 7) << "... the engine kept its own copy";
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(3), -1);
    EXPECT_EQ(MEASUREUNIT_DisplayRankFromRank(3), 2);

    int bad[2] = {4, 40};
    // The order is accepted with rank 40 in it. The lookup is what fails, giving null and rank -1.
    MEASUREUNIT_SetDisplayOrder(bad, 2);
    EXPECT_EQ(MEASUREUNIT_UseFromDisplayRank(1, &rank), nullptr) << "a rank outside the table";
    EXPECT_EQ(rank, -1);
    // A null array gives an empty order whatever the count says.
    MEASUREUNIT_SetDisplayOrder(nullptr, 5);
    EXPECT_EQ(MEASUREUNIT_RankFromDisplayRank(0), -1);
}

TEST_F(MeasureUnitTest, RankFromStepSizeAndDrawingUnit) {
    // These sizes are the ones the other tests calculate with: rank 2 is a tenth of an inch, rank
    // 8 a tenth of a millimetre and rank 7 a centimetre.
    EXPECT_EQ(MEASUREUNIT_RankFromStepSize(2.54), 2);
    EXPECT_EQ(MEASUREUNIT_RankFromStepSize(0.1), 8);
    EXPECT_EQ(MEASUREUNIT_RankFromStepSize(10), 7);
    EXPECT_EQ(MEASUREUNIT_RankFromStepSize(0.3), 0) << "none: the default unit";

    EXPECT_EQ(MEASUREUNIT_UseDrawingUnit(), Unit(0));
    // The result is the unit now in force, or null when the rank is refused.
    EXPECT_EQ(MEASUREUNIT_SetDrawingUnit(3), Unit(3));
    EXPECT_EQ(MEASUREUNIT_UseDrawingUnit(), Unit(3));
    EXPECT_EQ(MEASUREUNIT_SetDrawingUnit(12), nullptr);
    EXPECT_EQ(MEASUREUNIT_UseDrawingUnit(), Unit(3)) << "a bad rank changes nothing";
}

TEST_F(MeasureUnitTest, ShortReadingsKeepTheLow16Bits) {
    int16_t s = 5;
    // 40000 - 65536 = -25536. ConvertShortTo clamps instead, so the two must not be swapped for
    // one another.
    EXPECT_EQ(Unit(0)->ValueFromText("40000", &s, 0, 0, 0), 1);
    EXPECT_EQ(s, int16_t(-25536));
    // 50 is above the maximum of 40. A refused reading still writes the output, replacing the
    // earlier value with 0.
    EXPECT_EQ(Unit(0)->ValueFromText("50", &s, 0, 40, 0), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(Unit(0)->ValueFromText("20", &s, 0, 40, 10, 0), 1);
    EXPECT_EQ(s, 20);
}

TEST_F(MeasureUnitTest, ItemReadersAndWriters) {
    HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    for (int id = 100; id < 104; ++id)
        CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 80, 20, dialog, HMENU(id), 0, nullptr);
    // Rank 1 counts tenths of a centimetre, and the text is written without the unit name.
    Unit(1)->ValueToDlgItem(dialog, 100, 125);
    EXPECT_EQ(ItemText(dialog, 100), "12.5");
    // This one takes the control's own handle instead of dialog and id. 36 / 32 is 1 4/32, reduced
    // to 1 1/8.
    Unit(3)->ValueToWindow(GetDlgItem(dialog, 101), 36);
    EXPECT_EQ(ItemText(dialog, 101), "1 1/8");

    int32_t v = 0;
    SetDlgItemTextA(dialog, 102, "15");
    EXPECT_EQ(Unit(0)->ValueFromDlgItemEx(&v, 0, 100, 5, dialog, 102), 1);
    EXPECT_EQ(v, 15);
    SetDlgItemTextA(dialog, 102, "16");
    // 16 lies between 0 and 100 but is not a multiple of 5. The refusal also shows a message box
    // listing the limits, which is read back below.
    EXPECT_EQ(Unit(0)->ValueFromDlgItemEx(&v, 0, 100, 5, dialog, 102), 0);
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text,
              "Dimension incorrecte !\nMinimum = 0\nMaximun = 100\nPas de variation = 5");
    int16_t s = 3;
    SetDlgItemTextA(dialog, 102, "99");
    // This reader takes no step, so 99 passes where a step of 5 would refuse it.
    EXPECT_EQ(Unit(0)->ValueFromDlgItem(&s, 0, 100, dialog, 102), 1);
    EXPECT_EQ(s, 99);

    // Three controls from id 101 on get the name of rank 4. Item 100 lies before them and keeps
    // its text.
    DLG_SetItemMeasureUnitLabel(dialog, 101, 3, 4);
    EXPECT_EQ(ItemText(dialog, 100), "12.5");
    EXPECT_EQ(ItemText(dialog, 101), "\"");
    EXPECT_EQ(ItemText(dialog, 103), "\"");
    DLG_SetItemMeasureUnitLabel(dialog, 100, 1, 12);
    EXPECT_EQ(ItemText(dialog, 100), "12.5") << "a bad rank writes nothing";
    DestroyWindow(dialog);
}

TEST_F(MeasureUnitTest, UnitListsInDisplayOrder) {
    HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 200,
                                 dialog, HMENU(100), 0, nullptr);
    HWND list =
        CreateWindowExA(0, "ListBox", "", WS_CHILD, 0, 0, 80, 200, dialog, HMENU(101), 0, nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, "old entry");
    SYSTEM_SetDecSep(',');
    // The result is the selected entry plus one, 4 for entry 3, which leaves 0 free to mean that
    // the unit is not offered.
    EXPECT_EQ(LISTCTRL_FillMeasureUnits(combo, 1, 0), 4);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, LPARAM(0)), 10) << "emptied first";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, LPARAM(0)), 3);
    char text[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, 3, text);
    EXPECT_STREQ(text, "cm (1,0 cm)") << "the user's decimal separator";
    SendMessageA(combo, CB_GETLBTEXT, 1, text);
    EXPECT_STREQ(text, "mm (1,0 mm)");

    // The same call fills a list box. String 212 is put before the units, so there are 11 entries
    // and rank 3 moves from display position 7 to entry 8.
    EXPECT_EQ(LISTCTRL_FillMeasureUnits(list, 3, 212), 9);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, LPARAM(0)), 11);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, LPARAM(0)), 8);
    SendMessageA(list, LB_GETTEXT, 0, text);
    EXPECT_STREQ(text, "Valeur incorrecte !") << "the first text entry";
    SendMessageA(list, LB_GETTEXT, 8, text);
    EXPECT_STREQ(text, "Imperial 1/32\"");

    // A unit that is not offered: entry 0 is selected.
    EXPECT_EQ(LISTCTRL_FillMeasureUnits(combo, 6, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, LPARAM(0)), 0);
    DestroyWindow(dialog);
}

} // namespace
