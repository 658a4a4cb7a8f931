// Dialog item helpers: the checked readers and their warnings, the writers, item state and
// commands, and the progress text.
#include "test_dialog_support.h"

#include "engine/base/disk.h"
#include "engine/base/dlghelp.h"
#include "engine/api/engine_startup.h"
#include "engine/base/module.h"
#include "engine/base/number.h"
#include "platform/kernel/paths.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/system.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

using dlgtest::DialogTest;
using dlgtest::ItemText;
using dlgtest::Text;

namespace {

using platform::ui::EventKind;

// The commands and texts that reach the test window's procedure.
struct Recorder {
    // The raw parameters in order of arrival. A sent command is here when the call returns, a
    // posted one only once the queue is pumped.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    int setTexts = 0;
};
// Global because a window procedure is a plain function and cannot reach the fixture. SetUp clears
// it for each test.
Recorder g_rec;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_rec.commands.push_back({wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The edit's own procedure while CountingEditProc replaces it. Messages are counted and then
// passed on to it, so the edit goes on working.
WNDPROC g_editProc = nullptr;
LRESULT CountingEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) ++g_rec.setTexts;
    return CallWindowProcA(g_editProc, hwnd, message, wParam, lParam);
}

// A window standing for a dialog, with edit items 100..105 unless a test adds others.
class DlgHelp : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_rec = {};
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "DlgHelpTest";
        RegisterClassA(&wc);
        // The position matters to the hit tests: with no frame, an item at (10, 10) in this window
        // lies at (110, 110) on the screen.
        dialog = CreateWindowExA(0, "DlgHelpTest", "Dialog", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                                 300, 0, 0, 0, nullptr);
        ASSERT_NE(dialog, 0u);
        for (int id = 100; id < 106; ++id)
            Add("Edit", id, 10, 10 + 30 * (id - 100), 80, 20);
        // Fixed here so that the expected texts do not depend on the system's setting; TearDown
        // makes the engine forget it.
        SYSTEM_SetDecSep('.');
    }
    void TearDown() override {
        DestroyWindow(dialog);
        orvex::ForgetDecSep();
        DialogTest::TearDown();
    }
    HWND Add(const char* cls, int id, int x, int y, int w, int h, DWORD style = 0,
             const char* text = "") {
        // For a child window the menu argument carries the item's id.
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                               HMENU(id), 0, nullptr);
    }
    void Set(int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
    // The text of the last warning box, "" when none came since the last call.
    std::string Warning() {
        const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
        std::string text = box ? box->text : std::string();
        // Clearing the events ties each warning to the call just made. It also drops the other
        // kinds of event, such as beeps.
        platform::ui::ClearEvents();
        return text;
    }
    HWND dialog = 0;
};

TEST_F(DlgHelp, IntegerReadingsSignedAndUnsigned) {
    int32_t v = 77;
    Set(100, "-1");
    // The arguments after the value are the signed flag, the minimum and the maximum.
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 0, 0, 10), 0);
    EXPECT_EQ(Warning(), "Valeur incorrecte !") << "negatives only when signed";
    EXPECT_EQ(v, 77) << "the value stays as it was";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 100)) << "the focus goes back to the item";

    Set(100, "11");
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 1, 0, 10), 0);
    EXPECT_EQ(Warning(), "Valeur hors limites !\n( 0 -> 10 )");

    // Blanks around the number are ignored.
    Set(100, " 7 ");
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 1, -10, 10), 1);
    EXPECT_EQ(v, 7);
    Set(100, "-7");
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 1, -10, 10), 1);
    EXPECT_EQ(v, -7);
    // With no place for the value the text is only checked. The cast picks the 32-bit overload, as
    // a bare nullptr would not say which one is meant.
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, static_cast<int32_t*>(nullptr), 1, -10, 10), 1);

    // Unsigned limits compare as unsigned: 0 .. 0xFFFFFFFF holds everything.
    Set(100, "2000000000");
    // As unsigned, -1 is 4294967295. A signed comparison would put the maximum below the minimum
    // and refuse every number.
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 0, 0, -1), 1);
    EXPECT_EQ(v, 2000000000);
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 0, 5, 10), 0);
    EXPECT_EQ(Warning(), "Valeur hors limites !\n( 5 -> 10 )");
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 0, 0, int32_t(3000000000u)), 1);
    Set(100, "12");
    // The limits must also be printed as unsigned: the same bits read as signed would show
    // -1294967296 and -1.
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, 0, int32_t(3000000000u), -1), 0);
    EXPECT_EQ(Warning(), "Valeur hors limites !\n( 3000000000 -> 4294967295 )");

    int16_t s = 5;
    Set(100, "-300");
    // The type of the pointer selects the 16-bit overload; the rules for range and warnings stay
    // the same.
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &s, 1, -1000, 1000), 1);
    EXPECT_EQ(s, -300);
    Set(100, "abc");
    EXPECT_EQ(DLG_GetItemInt(dialog, 100, &s, 1, -1000, 1000), 0);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(Warning(), "Valeur incorrecte !");
}

TEST_F(DlgHelp, WarningBoxTakesTheItemTextAsCaption) {
    Set(101, "oops");
    DLG0(dialog, 101, "Message");
    const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "oops");
    // The mask keeps only the icon bits of the style, leaving the buttons out of the comparison.
    EXPECT_EQ(box->style & 0xF0u, MB_ICONWARNING);
    ASSERT_NE(platform::ui::LastEvent(EventKind::Beep), nullptr);
    LRESULT sel = SendMessageA(GetDlgItem(dialog, 101), EM_GETSEL, 0, LPARAM(0));
    // EM_GETSEL packs the start in the low word and the end in the high word; "oops" has 4
    // characters, hence 0 and 4.
    EXPECT_EQ(LOWORD(DWORD(sel)), 0u);
    EXPECT_EQ(HIWORD(DWORD(sel)), 4u) << "the whole text selected";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101));
}

TEST_F(DlgHelp, EmptyItemsAndSteps) {
    int32_t v = 9;
    // The edits are created without text, so item 100 is empty here.
    EXPECT_EQ(DLG27(dialog, 100, &v, 1, 1, 10), 0);
    EXPECT_EQ(Warning(), "Valeur incorrecte !") << "signed, and the range excludes 0";
    EXPECT_EQ(v, 9);
    EXPECT_EQ(DLG27(dialog, 100, &v, 1, 0, 10), 1);
    EXPECT_EQ(v, 0);
    v = 9;
    EXPECT_EQ(DLG27(dialog, 100, &v, 0, 1, 10), 1) << "unsigned: empty is 0 whatever the range";
    EXPECT_EQ(v, 0);
    int16_t s = 4;
    EXPECT_EQ(DLG30(dialog, 100, &s, 1, -5, -1), 0);
    EXPECT_EQ(Warning(), "Valeur incorrecte !");
    Set(100, "3");
    EXPECT_EQ(DLG30(dialog, 100, &s, 1, -5, 5), 1);
    EXPECT_EQ(s, 3);

    Set(100, "20");
    // Steps count from the minimum, not from 0: 20 - 5 = 15 is no multiple of 10, while 25 - 5 =
    // 20 is. That is why 25 passes below and 20 does not.
    EXPECT_EQ(DLG3(dialog, 100, &v, 1, 5, 100, 10), 0);
    EXPECT_EQ(Warning(),
              "Dimension incorrecte !\nMinimum = 5\nMaximun = 100\nPas de variation = 10");
    Set(100, "25");
    EXPECT_EQ(DLG3(dialog, 100, &v, 1, 5, 100, 10), 1);
    EXPECT_EQ(v, 25);
    Set(100, "26");
    EXPECT_EQ(DLG3(dialog, 100, &v, 1, 5, 100, 0), 1) << "a step of 0 counts as 1";
    Set(100, "-15");
    // A negative minimum works the same way: -15 - (-25) = 10, one step.
    EXPECT_EQ(DLG3(dialog, 100, &v, 1, -25, 100, 10), 1);
    EXPECT_EQ(v, -15);
    Set(100, "150");
    // 150 breaks both rules, as 145 is no multiple of 10 either, but only one warning is shown.
    EXPECT_EQ(DLG3(dialog, 100, &v, 1, 5, 100, 10), 0);
    EXPECT_EQ(Warning(), "Valeur hors limites !\n( 5 -> 100 )") << "the range comes first";
    // Unsigned: the distance is taken on 16 bits.
    Set(100, "65541");
    EXPECT_EQ(DLG6(dialog, 100, &v, 0, 5, 70000, 2), 1) << "65536 on 16 bits is 0";
    Set(100, "8");
    // 8 - 5 = 3 is not a multiple of 2; 9 - 5 = 4 is.
    EXPECT_EQ(DLG6(dialog, 100, &s, 0, 5, 20, 2), 0);
    EXPECT_EQ(Warning(), "Dimension incorrecte !\nMinimum = 5\nMaximun = 20\nPas de variation = 2");
    Set(100, "9");
    EXPECT_EQ(DLG6(dialog, 100, &s, 0, 5, 20, 2), 1);
    EXPECT_EQ(s, 9);
}

TEST_F(DlgHelp, DecimalReadings) {
    double d = 1;
    // The comma is read as a decimal sign although the separator is set to '.', so both signs are
    // accepted on input.
    Set(100, "-123456,5");
    EXPECT_EQ(DLG4(dialog, 100, &d, 0, 0), 1) << "no limits: any number";
    EXPECT_DOUBLE_EQ(d, -123456.5);
    Set(100, "2.25");
    EXPECT_EQ(DLG4(dialog, 100, &d, 0, 1.5), 0);
    EXPECT_EQ(Warning(), "Valeur hors limites !\n( 0 -> 1.5 )");
    // A second decimal sign makes the text unreadable as a number.
    Set(100, "1,2,3");
    EXPECT_EQ(DLG4(dialog, 100, &d, 0, 0), 0);
    EXPECT_EQ(Warning(), "Valeur incorrecte !");

    float f = 0;
    Set(100, "0.5");
    EXPECT_EQ(DLG4F(dialog, 100, &f, 0, 1), 1);
    EXPECT_FLOAT_EQ(f, 0.5f);

    int32_t v = 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. In hundredths, 0.125 is 12.5 and
    // gives 13.
    struct Case {
        const char* text;
        int32_t rounded, hundredths;
    } cases[] = {{"2.5", 3, 250}, {"-2.5", -3, -250}, {"0.125", 0, 13}, {"12", 12, 1200}};
    for (const Case& c : cases) {
        Set(100, c.text);
        EXPECT_EQ(DLG_GetItemInt(dialog, 100, &v, -100, 100), 1) << c.text;
        EXPECT_EQ(v, c.rounded) << c.text;
        // The limits apply to the number typed, not to the hundredths: "12" is accepted within
        // -100..100 and stored as 1200.
        EXPECT_EQ(DLG8(dialog, 100, &v, -100, 100), 1) << c.text;
        EXPECT_EQ(v, c.hundredths) << c.text;
    }
    Set(100, "2.5");
    // The last argument is the unit; with -1 the text is a plain number, rounded as above.
    EXPECT_EQ(DLGL1EX(dialog, 100, &v, 0, 10, -1), 1);
    EXPECT_EQ(v, 3);
    Set(100, "1 1/4");
    // In unit 3 a length is typed as a fraction and stored in 32nds: 1 1/4 gives 1.25 * 32 = 40.
    EXPECT_EQ(DLGL1EX(dialog, 100, &v, 0, 100, 3), 1);
    EXPECT_EQ(v, 40);
}

TEST_F(DlgHelp, PlainReadings) {
    Set(100, "-7");
    EXPECT_EQ(DLG29(dialog, 100), -7);
    Set(100, "7x");
    // 0 stands for a text that is no whole number and for a missing item alike, so a caller cannot
    // tell them from a typed 0.
    EXPECT_EQ(DLG29(dialog, 100), 0);
    EXPECT_EQ(DLG29(dialog, 999), 0);

    Set(100, "  hello  ");
    char buffer[16];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(DLG23A(dialog, 100, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(buffer[15], 0) << "the rest of the buffer is zeroed";
    // A size of 4 holds three characters and the final zero: "  h" is read, and trimming leaves
    // "h" with length 1.
    EXPECT_EQ(DLG23A(dialog, 100, buffer, 4), 1) << "read into the buffer, then trimmed";
    EXPECT_STREQ(buffer, "h");
    // Counts the text as it stands in the item, blanks included: 2 + 5 + 2 = 9.
    EXPECT_EQ(DLG26(dialog, 100), 9);
    EXPECT_EQ(DLG26(dialog, 999), 0);
}

TEST_F(DlgHelp, NumberWriters) {
    // The value is in hundredths and two decimals are always written: 1234 gives "12.34" and 1200
    // gives "12.00".
    DLG9(dialog, 100, 1234);
    EXPECT_EQ(ItemText(dialog, 100), "12.34");
    DLG9(dialog, 100, 1200);
    EXPECT_EQ(ItemText(dialog, 100), "12.00");
    // The whole part is 0 here, which has no sign of its own, so the minus must be written
    // separately.
    DLG9(dialog, 100, -5);
    EXPECT_EQ(ItemText(dialog, 100), "-0.05");
    SYSTEM_SetDecSep(',');
    DLG9(dialog, 100, 1234);
    EXPECT_EQ(ItemText(dialog, 100), "12,34");
    // Put back because the texts expected below use the point.
    SYSTEM_SetDecSep('.');

    DLG7(dialog, 101, 3.14159, 2);
    EXPECT_EQ(ItemText(dialog, 101), "3.14");
    // The last argument is the greatest number of decimals; zeros at the end are not written, so
    // 2.5 with 3 stays "2.5".
    DLG7(dialog, 101, 2.5, 3);
    EXPECT_EQ(ItemText(dialog, 101), "2.5");

    DLG_SetItemIntEx(dialog, 102, -42, -1);
    EXPECT_EQ(ItemText(dialog, 102), "-42");
    // The reverse of the reading in unit 3: 40 / 32 = 1 1/4.
    DLG_SetItemIntEx(dialog, 102, 40, 3);
    EXPECT_EQ(ItemText(dialog, 102), "1 1/4");

    Set(103, "Length: old");
    // Keeps the first 8 characters, "Length: ", and replaces what follows with the number and its
    // suffix.
    DLG_SetItemDoubleAfterText(dialog, 103, 8, 2.5, 2, " m");
    EXPECT_EQ(ItemText(dialog, 103), "Length: 2.5 m");
    // A position past the end of the 13-character text simply appends: "1" follows the "m", and a
    // null suffix adds nothing.
    DLG_SetItemDoubleAfterText(dialog, 103, 100, 1, 0, nullptr);
    EXPECT_EQ(ItemText(dialog, 103), "Length: 2.5 m1");

    double angle = -M_PI / 2;
    // The text and the variable differ on purpose: the item shows -90 for an angle that is stored
    // as 1.5 * pi.
    DLG10(dialog, 104, &angle, 1);
    EXPECT_EQ(ItemText(dialog, 104), "-90");
    EXPECT_DOUBLE_EQ(angle, 1.5 * M_PI) << "normalised in place";
    angle = M_PI / 3;
    DLG10(dialog, 104, &angle, 2);
    EXPECT_EQ(ItemText(dialog, 104), "60");
    angle = 0.01;
    // 0.01 radian is 0.57296 degrees, which three decimals round to 0.573.
    DLG10(dialog, 104, &angle, 3);
    EXPECT_EQ(ItemText(dialog, 104), "0.573");
    angle = M_PI;
    DLG10(dialog, 104, &angle, 0);
    EXPECT_EQ(ItemText(dialog, 104), "180") << "180 itself stays";
}

TEST_F(DlgHelp, FormatsNeverReachPrintf) {
    // The number takes the place of "%s" by text replacement, already formatted with at most two
    // decimals.
    DLG35(dialog, 100, 12.5, 2, "Total: %s mm");
    EXPECT_EQ(ItemText(dialog, 100), "Total: 12.5 mm");
    // "%%" stands for one percent sign, so 12.5 gives "12.5%".
    Set(100, "%s%%");
    DLG35(dialog, 100, 12.5, 2, nullptr);
    EXPECT_EQ(ItemText(dialog, 100), "12.5%") << "the item's text is the format";
    // A text typed by the user with other conversions is shown as it is.
    Set(100, "%n%d%x %s %s");
    // Only the first "%s" is replaced. In printf the second would read an argument that does not
    // exist, and "%n" would write to memory.
    DLG35(dialog, 100, 1, 0, nullptr);
    EXPECT_EQ(ItemText(dialog, 100), "%n%d%x 1 %s");
}

TEST_F(DlgHelp, WritersThatLeaveEqualTextsAlone) {
    HWND edit = GetDlgItem(dialog, 100);
    g_editProc = SetWindowProc(edit, CountingEditProc);
    Set(100, "12abc");
    // Set itself sends WM_SETTEXT, so the count starts again from here.
    g_rec.setTexts = 0;
    // The comparison is between numbers: "12abc" reads as 12, so the item keeps its text and no
    // change is triggered.
    DLG32(dialog, 100, 12);
    EXPECT_EQ(g_rec.setTexts, 0) << "the text already reads as 12";
    EXPECT_EQ(ItemText(dialog, 100), "12abc");
    DLG32(dialog, 100, -13);
    EXPECT_EQ(ItemText(dialog, 100), "-13");
    g_rec.setTexts = 0;
    // Here the texts themselves are compared, not the numbers they read as.
    DLG33(dialog, 100, "-13");
    EXPECT_EQ(g_rec.setTexts, 0);
    DLG33(dialog, 100, "new");
    EXPECT_EQ(g_rec.setTexts, 1);
    EXPECT_EQ(ItemText(dialog, 100), "new");
    // The edit gets its own procedure back before the items are used further.
    SetWindowProc(edit, g_editProc);

    Set(101, "");
    DLG34(dialog, 101, "a");
    EXPECT_EQ(ItemText(dialog, 101), "a");
    // Adds the text after one blank. No blank is put in an empty item, nor where the text already
    // ends with one, as in "a " below.
    DLG34(dialog, 101, "b");
    EXPECT_EQ(ItemText(dialog, 101), "a b");
    Set(101, "a ");
    DLG34(dialog, 101, "b");
    EXPECT_EQ(ItemText(dialog, 101), "a b");
    // The item holds "a b", so the blank and 200 letters would make 204 characters; the result is
    // cut at 127.
    DLG34(dialog, 101, std::string(200, 'x').c_str());
    EXPECT_EQ(ItemText(dialog, 101).size(), 127u);

    DLG23C(dialog, 102, 242, 0);
    EXPECT_EQ(ItemText(dialog, 102), "Minimum");
    DLG23C(dialog, 0, 243, 0);
    EXPECT_EQ(Text(dialog), "Maximun") << "id 0: the dialog's own caption";

    Set(103, "x");
    Set(104, "y");
    // The numbers are a, b, two factors and the maximum, and each item gets a * factor / b: 10 * 1
    // / 3 = 3.33 gives 3, and 10 * 2 / 3 gives 6.67.
    DLG_SetScaledItems(dialog, 103, 104, 10, 3, 1, 2, 100, -1);
    EXPECT_EQ(ItemText(dialog, 103), "3");
    EXPECT_EQ(ItemText(dialog, 104), "7") << "6.67 rounded";
    // 10 * 1 / 2 = 5 is written, but 10 * 3 / 2 = 15 exceeds the maximum of 10, so item 104 keeps
    // its earlier 7.
    DLG_SetScaledItems(dialog, 103, 104, 10, 2, 1, 3, 10, -1);
    EXPECT_EQ(ItemText(dialog, 103), "5");
    EXPECT_EQ(ItemText(dialog, 104), "7") << "15 is above max: not written";
    DLG_SetScaledItems(dialog, -1, 104, 10, 0, 1, 3, 10, -1);
    EXPECT_EQ(ItemText(dialog, 103), "5") << "id -1 is skipped";
    EXPECT_EQ(ItemText(dialog, 104), "") << "b = 0 empties";
    // 32 * 1 / 1 = 32, and 32 thirty-seconds are written as "1" in unit 3.
    DLG_SetScaledItems(dialog, 103, -1, 32, 1, 1, 1, 100, 3);
    EXPECT_EQ(ItemText(dialog, 103), "1") << "a length in the unit";
}

TEST_F(DlgHelp, ItemStates) {
    EXPECT_EQ(DLG16(dialog, 999, 0), 0);
    EXPECT_EQ(DLG16(dialog, 100, 0), 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 100)));
    // The count of 4 covers ids 104 to 107. Missing ones are skipped without stopping, and the
    // result is the number of items found.
    EXPECT_EQ(DLG_EnableItems(dialog, 104, 4, 0), 2) << "items 106 and 107 are missing";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 105)));
    DLG_EnableItems(dialog, 100, 6, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 100)));

    for (int id = 200; id < 203; ++id)
        Add("Button", id, 200, 10 + 20 * (id - 200), 80, 18, BS_AUTORADIOBUTTON);
    // A caller therefore cannot tell an empty group from one with its first button checked.
    EXPECT_EQ(DLG_GetCheckedRadioButton(dialog, 200, 202), 200) << "none: the first";
    // Checks 201 and 202 together, which a user could not do with automatic radio buttons. The
    // reader then reports the lower id.
    DLG_CheckButtons(dialog, 201, 2, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 202), BST_CHECKED);
    EXPECT_EQ(DLG_GetCheckedRadioButton(dialog, 200, 202), 201);

    DLG15(dialog, 101, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 101)));
    DLG17(dialog, 101);
    EXPECT_EQ(GetDlgItem(dialog, 101), 0u);
    // Takes a first id and a count: 102 and 103 go, 104 stays.
    DLG_DestroyItems(dialog, 102, 2);
    EXPECT_EQ(GetDlgItem(dialog, 103), 0u);
    EXPECT_NE(GetDlgItem(dialog, 104), 0u);

    // Ids 300 and 301 follow each other so that one range call can clear both kinds of list.
    HWND combo = Add("ComboBox", 300, 10, 200, 80, 100, CBS_DROPDOWNLIST);
    HWND list = Add("ListBox", 301, 100, 200, 80, 60);
    for (const char* s : {"a", "b", "c"}) {
        SendMessageA(combo, CB_ADDSTRING, 0, s);
        SendMessageA(list, LB_ADDSTRING, 0, s);
    }
    SendMessageA(combo, CB_SETCURSEL, 2, LPARAM(0));
    SendMessageA(list, LB_SETCURSEL, 1, LPARAM(0));
    Set(104, "text");
    // Clearing depends on the item: an edit becomes empty, while a combo or a list box goes back
    // to its first entry, index 0, and keeps its entries.
    DLG_ClearItems(dialog, 104, 1);
    DLG_ClearItems(dialog, 300, 2);
    EXPECT_EQ(ItemText(dialog, 104), "");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, LPARAM(0)), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, LPARAM(0)), 0);

    // Sets the limit of 12 on items 104 and 105; the second is read back to show that the range
    // was walked.
    DLG23B(dialog, 104, 12, 2);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 105, EM_GETLIMITTEXT, 0, LPARAM(0)), 12);
    EXPECT_EQ(DLG_SetItemFont(dialog, 104, 2, 0), 2);

    Set(104, "left");
    Set(105, "right");
    // Exchanges the two texts, so both have to be read before either is written.
    DLG38(dialog, 104, 105);
    EXPECT_EQ(ItemText(dialog, 104), "right");
    EXPECT_EQ(ItemText(dialog, 105), "left");

    Add("Button", IDCANCEL, 300, 250, 80, 20, BS_PUSHBUTTON, "Annuler");
    DLG37(dialog);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104)));
    EXPECT_FALSE(IsWindowEnabled(combo));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) << "Cancel stays usable";
}

TEST_F(DlgHelp, CommandsAndFinding) {
    HWND item = GetDlgItem(dialog, 102);
    DLG_SendCommand(dialog, 102, 5);
    ASSERT_EQ(g_rec.commands.size(), 1u);
    // Built as a control would send it: id in the low word, notification code in the high word,
    // and the item's window as second parameter.
    EXPECT_EQ(g_rec.commands[0].first, MAKEWPARAM(102, 5));
    EXPECT_EQ(g_rec.commands[0].second, LPARAM(item));
    EXPECT_TRUE(DLG_PostCommand(dialog, 103, 1));
    EXPECT_EQ(g_rec.commands.size(), 1u) << "posted, not sent";
    dlgtest::Pump();
    ASSERT_EQ(g_rec.commands.size(), 2u);
    EXPECT_EQ(g_rec.commands[1].first, MAKEWPARAM(103, 1));

    EXPECT_EQ(DLG_FindChild(dialog, 104), GetDlgItem(dialog, 104));
    EXPECT_EQ(DLG_FindChild(dialog, 999), 0u);

    // Item 100 lies at (110, 110) .. (190, 130) on the screen.
    POINT inside{120, 115}, outside{300, 115};
    EXPECT_EQ(DLG18(dialog, 100, &inside), 1);
    EXPECT_EQ(DLG18(dialog, 100, &outside), 0);
    // With a null point the helper takes the cursor's position, so the cursor is placed at the
    // same spot as the inside point.
    SetCursorPos(120, 115);
    EXPECT_EQ(DLG18(dialog, 100, nullptr), 1) << "the cursor";
    EXPECT_EQ(DLG19(dialog, &inside), GetDlgItem(dialog, 100));
    EXPECT_EQ(DLG19(dialog, &outside), 0u) << "the window itself counts as none";
    // Needs no dialog: it finds the window from the screen point alone.
    EXPECT_EQ(DLG28(&inside), GetDlgItem(dialog, 100));
    ShowWindow(GetDlgItem(dialog, 100), SW_HIDE);
    EXPECT_EQ(DLG18(dialog, 100, &inside), 0) << "hidden";
    // These two give nothing to compare; the test only runs them on an existing item.
    DLG_UpdateParentWindows(GetDlgItem(dialog, 101));
    DLG31(dialog, 101);
}

TEST_F(DlgHelp, KeyboardNavigationInLists) {
    for (const char* cls : {"ListBox", "ComboBox"}) {
        HWND list =
            Add(cls, 300, 10, 200, 80, 100, std::string(cls) == "ComboBox" ? CBS_DROPDOWNLIST : 0);
        // Combos and list boxes use different messages for the same actions, so each step picks
        // its message by this flag.
        bool combo = std::string(cls) == "ComboBox";
        for (const char* s : {"a", "b", "c"})
            SendMessageA(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, s);
        SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, 2, LPARAM(0));
        // Empties the queue, so that the count of queued messages below covers only what the
        // helper posts.
        dlgtest::Pump();
        g_rec.commands.clear();
        // The pressed key is followed by the keys that mean first, previous, next and last. The
        // result is the selected index: down on the last of three entries stays at 2.
        EXPECT_EQ(DLG20(dialog, 300, VK_DOWN, VK_HOME, VK_UP, VK_DOWN, VK_END), 2) << cls;
        EXPECT_EQ(platform::ui::QueuedMessageCount(), 0u) << "nothing posted on the last entry";
        EXPECT_EQ(DLG20(dialog, 300, VK_UP, VK_HOME, VK_UP, VK_DOWN, VK_END), 1) << cls;
        EXPECT_EQ(SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, LPARAM(0)), 1);
        dlgtest::Pump();
        // One real move, from 2 to 1, posts two commands, with codes 1 and 2. Setting the
        // selection by message does not notify the dialog, so the helper does it.
        ASSERT_EQ(g_rec.commands.size(), 2u) << cls;
        EXPECT_EQ(g_rec.commands[0].first, MAKEWPARAM(300, 1));
        EXPECT_EQ(g_rec.commands[1].first, MAKEWPARAM(300, 2));
        EXPECT_EQ(g_rec.commands[1].second, 0);
        // Up on the first entry stays at 0, the counterpart of down on the last.
        EXPECT_EQ(DLG20(dialog, 300, VK_HOME, VK_HOME, VK_UP, VK_DOWN, VK_END), 0);
        EXPECT_EQ(DLG20(dialog, 300, VK_UP, VK_HOME, VK_UP, VK_DOWN, VK_END), 0);
        EXPECT_EQ(DLG20(dialog, 300, VK_END, VK_HOME, VK_UP, VK_DOWN, VK_END), 2);
        EXPECT_EQ(DLG20(dialog, 300, 'A', VK_HOME, VK_UP, VK_DOWN, VK_END), 2) << "other keys";
        // Both rounds use id 300, so the first list must be gone before the second is added.
        DestroyWindow(list);
    }
}

TEST_F(DlgHelp, PopupMenuOfStrings) {
    Add("Button", 400, 200, 50, 80, 20);
    // The menu waits for a choice while it is open, so the answer is queued before it is shown.
    platform::ui::QueueMenuAnswer(5002);
    // One value per entry: the first is shown checked, the second is left out, and the third has
    // nothing special.
    int flags[3] = {int(MF_CHECKED), -1, 0};
    // Three texts in a row starting at string 242, with command ids from 5000. The menu outlives
    // its display and its handle belongs to the caller, who destroys it below.
    HMENU menu = DLG21(dialog, 400, 0, 242, 3, 5000, flags);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(GetMenuItemCount(menu), 2) << "an entry with flag -1 is left out";
    const platform::ui::Event* event = platform::ui::LastEvent(EventKind::PopupMenu);
    ASSERT_NE(event, nullptr);
    EXPECT_NE(event->text.find("Minimum"), std::string::npos);
    EXPECT_EQ(event->text.find("Maximun"), std::string::npos);
    EXPECT_NE(event->text.find("Pas de variation"), std::string::npos);
    EXPECT_EQ(GetMenuState(menu, 5000, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    DestroyMenu(menu);
}

TEST_F(DlgHelp, ProgressTextAndCancelling) {
    HWND cancel = Add("Button", IDCANCEL, 300, 250, 80, 20, BS_PUSHBUTTON, "Annuler");
    EXPECT_EQ(DLG_ShowProgressText(dialog, 100, "file 1"), 0);
    EXPECT_EQ(ItemText(dialog, 100), "file 1");

    // Waiting messages are handled; an Escape press among them cancels and is swallowed.
    auto posted = [](WORD id) {
        int n = 0;
        for (const auto& c : g_rec.commands)
            n += LOWORD(DWORD(c.first)) == id;
        return n;
    };
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(7, 0), 0);
    EXPECT_EQ(DLG_ShowProgressText(dialog, 100, "file 2"), 0);
    EXPECT_EQ(posted(7), 1);
    platform::ui::PostKey(dialog, VK_ESCAPE);
    // Posted after the Escape: finding it handled shows that the pumping goes on to the end of the
    // queue after a cancel.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(8, 0), 0);
    EXPECT_EQ(DLG_ShowProgressText(dialog, 100, "file 3"), 1);
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 0u) << "every waiting message pumped";
    EXPECT_EQ(posted(8), 1);

    // The Cancel handler empties its button's text to stop.
    SetWindowTextA(cancel, "");
    EXPECT_EQ(DLG_ShowProgressText(dialog, 100, "file 4"), 1);
    // The text is shown even when the call reports a cancel.
    EXPECT_EQ(ItemText(dialog, 100), "file 4");
    // Without a Cancel item nothing asks to stop.
    DestroyWindow(cancel);
    EXPECT_EQ(DLG_ShowProgressText(dialog, 100, "file 5"), 0);
}

TEST_F(DlgHelp, FolderCopiesShowTheirProgressThroughTheEngine) {
    // The engine's start-up installs the progress text for the folder copies.
    orvex::EngineStartup();
    namespace fs = std::filesystem;
    fs::create_directories(dir_ + "/src");
    fs::create_directories(dir_ + "/dst");
    for (const char* name : {"a.txt", "b.txt"}) {
        FILE* f = std::fopen((dir_ + "/src/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }
    // 200 is the item in which the folder copy shows the current file.
    Add("Static", 200, 10, 250, 300, 20);
    // Created with an empty text, which counts as a request to stop from the very first file.
    HWND cancel = Add("Button", IDCANCEL, 300, 250, 80, 20, BS_PUSHBUTTON, "");
    platform::SetDriveRoot('T', dir_);
    int cancelled = 0;
    DIR_SynchronizeOnDir("T:\\dst", "T:\\src", "*.txt", nullptr, 0, &cancelled, nullptr, dialog);
    EXPECT_EQ(cancelled, 1) << "an empty Cancel text stops at the first file";
    // The name is in the item although the file was not copied: showing comes first, then the stop
    // is noticed.
    EXPECT_NE(ItemText(dialog, 200).find("a.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ + "/dst/a.txt"));
    // A text on the button withdraws the request, so the same call now copies the files and sets
    // the flag back to 0.
    SetWindowTextA(cancel, "Annuler");
    DIR_SynchronizeOnDir("T:\\dst", "T:\\src", "*.txt", nullptr, 0, &cancelled, nullptr, dialog);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(fs::exists(dir_ + "/dst/b.txt"));
    platform::ResetDriveRoots();
}

} // namespace
