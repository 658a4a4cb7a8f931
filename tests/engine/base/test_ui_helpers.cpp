// Window helpers: fonts of another weight, cursors and the scoped hourglass, the work area,
// appended window texts, icons of programs.
#include "test_dialog_support.h"

#include "engine/base/system.h"
#include "engine/base/ui_helpers.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/last_error.h"
#include "platform/user/system.h"

#include <cstring>
#include <string>

using dlgtest::DialogTest;
using dlgtest::ItemText;
using dlgtest::Text;

namespace {

using UiHelpers = DialogTest;

TEST_F(UiHelpers, FontOfAnotherWeight) {
    LOGFONTA description{};
    description.lfHeight = -13;
    description.lfWeight = 400;
    description.lfItalic = 1;
    std::strcpy(description.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&description);
    ASSERT_NE(font, 0u);
    // The description uses a height, italic flag and face name that differ from zero, so a copy
    // that dropped one of them would show in the checks on the new font. The caller owns both
    // fonts and deletes both at the end.
    HANDLE bold = FONT_SetWeight(font, 700);
    ASSERT_NE(bold, 0u);
    EXPECT_NE(bold, font) << "a new font";
    LOGFONTA got{};
    ASSERT_EQ(GetObjectA(bold, sizeof got, &got), int(sizeof got));
    EXPECT_EQ(got.lfWeight, 700);
    EXPECT_EQ(got.lfHeight, -13);
    EXPECT_EQ(got.lfItalic, 1);
    EXPECT_STREQ(got.lfFaceName, "Arial");
    ASSERT_EQ(GetObjectA(font, sizeof got, &got), int(sizeof got));
    EXPECT_EQ(got.lfWeight, 400) << "the given font is left alone";
    EXPECT_EQ(FONT_SetWeight(0xBAD0, 700), 0u) << "not a font";
    DeleteObject(bold);
    DeleteObject(font);
}

TEST_F(UiHelpers, CursorsAndTheScopedHourglass) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW), wait = LoadCursorA(0, IDC_WAIT);
    SetCursor(arrow);
    // The return value carries two meanings: the cursor that was current before the call, or 0
    // when the resource does not exist. In the second case the current cursor must stay as it is.
    EXPECT_EQ(CUS1(IDC_CROSS), arrow) << "the previous cursor";
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_CROSS));
    EXPECT_EQ(CUS1(MAKEINTRESOURCEA(1)), 0u) << "no such cursor";
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_CROSS)) << "left as it was";

    SetCursor(arrow);
    {
        // The constructor sets the hourglass and the closing brace gives the arrow back. Restore
        // sets the hourglass again after other code has changed the cursor in between.
        CWaitCursor hourglass;
        EXPECT_EQ(GetCursor(), wait);
        SetCursor(LoadCursorA(0, IDC_IBEAM));
        hourglass.Restore();
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor nested;
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait) << "the inner one gives back the hourglass it found";
    }
    EXPECT_EQ(GetCursor(), arrow);
    Wait(0);
    EXPECT_EQ(GetCursor(), arrow) << "the wait puts the cursor back";
}

TEST_F(UiHelpers, WorkArea) {
    RECT area{};
    SYSTEM_GetWorkArea(&area);
    // Read before the custom rectangle is set, so these are the values that hold without one.
    EXPECT_EQ(area.right, 1280);
    EXPECT_EQ(area.bottom, 984);
    RECT custom{0, 30, 1000, 700};
    platform::ui::SetWorkArea(&custom);
    SYSTEM_GetWorkArea(&area);
    EXPECT_EQ(area.top, 30);
    EXPECT_EQ(area.bottom, 700);
    platform::ui::SetWorkArea(nullptr);
    SYSTEM_GetWorkArea(nullptr); // nothing to fill: nothing happens
}

TEST_F(UiHelpers, AppendingTexts) {
    HWND window = CreateWindowExA(0, "Static", "Title", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
    CreateWindowExA(0, "Edit", "a", WS_CHILD, 0, 0, 80, 20, window, HMENU(100), 0, nullptr);
    // Control id 0 addresses the window itself, another id a child of it. The two pieces are
    // appended in order, and a null piece adds nothing.
    WINDOW_AppendText(window, 0, " - ", "plan");
    EXPECT_EQ(Text(window), "Title - plan");
    WINDOW_AppendText(window, 100, nullptr, "b");
    EXPECT_EQ(ItemText(window, 100), "ab");
    // The item holds "ab", so 2 + 300 + 300 = 602 characters are cut to 511: "ab", 300 times x and
    // 209 times y.
    WINDOW_AppendText(window, 100, std::string(300, 'x').c_str(), std::string(300, 'y').c_str());
    std::string text = ItemText(window, 100);
    EXPECT_EQ(text.size(), 511u) << "limited to 511 characters";
    EXPECT_EQ(text.back(), 'y');
    WINDOW_AppendText(window, 999, "x", "y"); // no such item: nothing
    DestroyWindow(window);
}

TEST_F(UiHelpers, ProgramsCarryNoIcons) {
    // An existing program and a null path give the same answer, 0.
    EXPECT_EQ(AGBFI1("/bin/sh"), 0u);
    EXPECT_EQ(AGBFI1(nullptr), 0u);
}

} // namespace
