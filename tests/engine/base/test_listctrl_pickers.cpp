// The pen and brush pickers: a pen and a brush shown in a dialog's lists and read back.
#include "test_dialog_support.h"

#include "engine/base/listctrl.h"
#include "engine/base/penbrush.h"
#include "platform/user/message.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using dlgtest::DialogTest;

namespace {

// Two sets of pickers: combo boxes where the other set has list boxes, and the reverse.
const char* const kTemplates = R"(
Dlg_Pickers DIALOG 0, 0, 300, 200
FONT 8, "Helv"
BEGIN
    COMBOBOX 10, 5, 5, 80, 80, CBS_DROPDOWNLIST
    LISTBOX 11, 90, 5, 80, 80, LBS_NOTIFY
    COMBOBOX 12, 175, 5, 80, 80, CBS_DROPDOWNLIST
    LISTBOX 20, 5, 100, 80, 80, LBS_NOTIFY
    COMBOBOX 21, 90, 100, 80, 80, CBS_DROPDOWNLIST
    LISTBOX 22, 175, 100, 80, 80, LBS_NOTIFY
END
)";

// One set of picker controls. The tests hand the three ids in this order to DLGN36, which fills
// the lists and selects the entries for a pen and brush, and then to DLGN35, which builds a pen
// and brush back from the selections. An id of 0 in either call stands for a picker that the
// caller does without.
struct Ids {
    int line, pen, brush;
};
// These ids must match the control ids in kTemplates.
const Ids kSets[] = {{10, 11, 12}, {20, 21, 22}};

// A global because the dialog procedure is a plain function with no way to reach the fixture.
std::vector<int> g_notified;

LRESULT RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        // The low word of wParam is the control id. The notification code in the high word is
        // dropped, so a count per id covers notifications of whatever kind.
        g_notified.push_back(LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

class Pickers : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The template has to be registered before CreateDialogParamA looks it up by name.
        AddTemplates(kTemplates);
        dialog_ = CreateDialogParamA(0, "Dlg_Pickers", 0, RecordingProc, LPARAM(0));
        ASSERT_NE(dialog_, 0u);
        // Cleared after the dialog exists, so that a test counts just what its own calls cause.
        g_notified.clear();
    }
    std::string Selected(int id) const {
        HWND c = GetDlgItem(dialog_, id);
        char text[128] = "";
        // LC6 gives a negative index when nothing is selected. The marker keeps that case apart
        // from an entry whose text is empty.
        if (LC6(c) < 0) return "(none)";
        LC30(c, LC6(c), text, sizeof text);
        return text;
    }
    HWND dialog_ = 0;
};

// CLR0 can fill a pen and a brush in one call; the null brush pointer leaves that half out, and
// Brush below does the reverse.
SPEN Pen(uint16_t style, int16_t width, COLORREF color) {
    SPEN p;
    CLR0(&p, style, width, color, nullptr, 0, 0, 0);
    return p;
}
SBRUSH Brush(uint16_t style, COLORREF color) {
    SBRUSH b;
    CLR0(nullptr, 0, 0, 0, &b, style, color, 0);
    return b;
}

TEST_F(Pickers, PensAndBrushesShownThenReadBackAreTheSame) {
    struct Case {
        SPEN pen;
        SBRUSH brush;
        const char* lineText;
        const char* brushText;
    };
    // A width of 30 shows as "0,3 mm", so 100 units make a millimetre. Colour entries begin with
    // the COLORREF in hex, blue first: RGB(0, 0, 255) is 0xFF0000, hence "FF0000@Bleu".
    const Case cases[] = {
        {Pen(0, 0, RGB(255, 0, 0)), Brush(0, RGB(0, 0, 255)), "D'origine", "FF0000@Bleu"},
        {Pen(0, 30, RGB(0, 0, 255)), Brush(0, RGB(255, 255, 0)), "0,3 mm", "00FFFF@Jaune"},
        {Pen(0, 50, RGB(192, 192, 192)), Brush(0, RGB(128, 128, 128)), "0,5 mm",
         "808080@Gris foncé"},
        {Pen(1, 0, RGB(0, 128, 0)), Brush(1, RGB(255, 0, 0)), "- - - - - - -", "Aucune"},
        {Pen(2, 0, RGB(0, 0, 0)), Brush(0, RGB(128, 0, 128)), ". . . . . . .", "800080@Violet"},
        {Pen(5, 0, RGB(255, 255, 255)), Brush(1, 0), "Invisible", "Aucune"},
    };
    for (const Ids& ids : kSets) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.lineText) + " in set " + std::to_string(ids.line));
            DLGN36(dialog_, ids.line, ids.pen, ids.brush, &k.pen, &k.brush);
            EXPECT_EQ(Selected(ids.line), k.lineText);
            EXPECT_EQ(Selected(ids.brush), k.brushText);
            SPEN pen;
            SBRUSH brush;
            // Filling both records with junk first proves that DLGN35 writes the fields checked
            // below, the zero width2 and hatch included.
            std::memset(&pen, 0x5A, sizeof pen);
            std::memset(&brush, 0x5A, sizeof brush);
            DLGN35(dialog_, ids.line, ids.pen, ids.brush, &pen, &brush);
            EXPECT_EQ(pen.style, k.pen.style);
            EXPECT_EQ(pen.width, k.pen.width);
            EXPECT_EQ(pen.width2, 0) << "the second width is not carried";
            // The unary plus makes a temporary value, so the macro's reference parameter does not
            // bind to the record's field itself.
            EXPECT_EQ(+pen.color, +k.pen.color);
            EXPECT_EQ(brush.style, k.brush.style);
            // The "Aucune" entry carries no colour, so the colour of a hollow brush is not
            // expected to come back.
            if (k.brush.style == 0) {
                EXPECT_EQ(+brush.color, +k.brush.color);
            }
            EXPECT_EQ(brush.hatch, 0);
        }
    }
}

TEST_F(Pickers, HollowBrushesAndEmptySelectionsReadAsAucune) {
    SPEN pen = Pen(0, 10, RGB(255, 0, 0));
    SBRUSH brush = Brush(1, RGB(0, 255, 0));
    DLGN36(dialog_, 10, 11, 12, &pen, &brush);
    EXPECT_EQ(Selected(12), "Aucune");
    SBRUSH back{};
    DLGN35(dialog_, 10, 11, 12, nullptr, &back);
    EXPECT_EQ(back.style, 1);
    // No selection in the brush list is a hollow brush too, whatever entry 0 holds.
    SBRUSH solid = Brush(0, RGB(0, 255, 0));
    DLGN36(dialog_, 10, 11, 12, nullptr, &solid);
    EXPECT_EQ(Selected(12), "00FF00@Vert");
    LC5(GetDlgItem(dialog_, 12), -1);
    // Reset to style 0, so that the 1 expected below must come from this read and not from the
    // earlier one.
    back = SBRUSH{};
    DLGN35(dialog_, 10, 11, 12, nullptr, &back);
    EXPECT_EQ(back.style, 1);
}

TEST_F(Pickers, WithoutABrushListTheBrushIsSolidInThePenColour) {
    SPEN pen = Pen(0, 20, RGB(0, 128, 128));
    DLGN36(dialog_, 10, 11, 0, &pen, nullptr);
    SPEN readPen{};
    // Starts hollow with hatch 7, the opposite of what is expected, so that style and hatch must
    // both be overwritten.
    SBRUSH readBrush = Brush(1, 0);
    readBrush.hatch = 7;
    DLGN35(dialog_, 10, 11, 0, &readPen, &readBrush);
    EXPECT_EQ(+readPen.color, RGB(0, 128, 128));
    EXPECT_EQ(readBrush.style, 0);
    EXPECT_EQ(+readBrush.color, RGB(0, 128, 128));
    EXPECT_EQ(readBrush.hatch, 0);
    // Without a pen read there is no colour to take: hollow.
    DLGN35(dialog_, 10, 11, 0, nullptr, &readBrush);
    EXPECT_EQ(readBrush.style, 1);
}

TEST_F(Pickers, ColoursAreShownByTheirNearestEntryAndOthersLeaveTheSelection) {
    // 230, 10, 20 maps to red, which the list holds: it reads back as the pure colour.
    SPEN pen = Pen(0, 0, RGB(230, 10, 20));
    DLGN36(dialog_, 10, 11, 12, &pen, nullptr);
    EXPECT_EQ(Selected(11), "0000FF@Rouge");
    // One DLGN36 call must produce exactly one WM_COMMAND from the colour list.
    EXPECT_EQ(std::count(g_notified.begin(), g_notified.end(), 11), 1) << "the dialog hears of it";
    SPEN back{};
    DLGN35(dialog_, 10, 11, 12, &back, nullptr);
    EXPECT_EQ(+back.color, RGB(255, 0, 0));
    // 250, 100, 30 maps to 0080FF, which no entry begins with: nothing is selected, and
    // reading back takes entry 0, black.
    pen = Pen(0, 30, RGB(250, 100, 30));
    DLGN36(dialog_, 10, 11, 12, &pen, nullptr);
    EXPECT_EQ(Selected(11), "(none)");
    DLGN35(dialog_, 10, 11, 12, &back, nullptr);
    EXPECT_EQ(+back.color, RGB(0, 0, 0));
    // The line list is read separately, so the width survives although the colour was lost.
    EXPECT_EQ(back.width, 30);
}

TEST_F(Pickers, WithoutALineListThePenIsSolidAndThinAndOtherListsStayEmpty) {
    SPEN pen = Pen(1, 0, RGB(0, 0, 255));
    DLGN36(dialog_, 0, 11, 0, &pen, nullptr);
    // LC26 counts entries. The lists are empty until DLGN36 is given their ids, so 0 shows that
    // lists it was not told about were left alone.
    EXPECT_EQ(LC26(GetDlgItem(dialog_, 10)), 0);
    EXPECT_EQ(LC26(GetDlgItem(dialog_, 12)), 0);
    // Begins dashed and wide, so the zeros below are values that DLGN35 wrote for the absent line
    // list.
    SPEN back = Pen(2, 40, 0);
    DLGN35(dialog_, 0, 11, 0, &back, nullptr);
    EXPECT_EQ(back.style, 0);
    EXPECT_EQ(back.width, 0);
    EXPECT_EQ(+back.color, RGB(0, 0, 255));
    // Ids of items the dialog doesn't have, and null records, change nothing and never fail.
    DLGN36(dialog_, 90, 91, 92, &pen, nullptr);
    DLGN36(dialog_, 10, 11, 12, nullptr, nullptr);
    DLGN35(dialog_, 10, 11, 12, nullptr, nullptr);
    SBRUSH brush{};
    // The handle is no dialog at all. The pen colour left from the read above turns to black and
    // the brush to hollow, so the outputs are still written.
    DLGN35(HWND(0x7777), 90, 91, 92, &back, &brush);
    EXPECT_EQ(+back.color, 0u);
    EXPECT_EQ(brush.style, 1);
}

} // namespace
