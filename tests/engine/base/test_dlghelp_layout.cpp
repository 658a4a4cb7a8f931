// Dialog item helpers: moving, centring and aligning items, running dialogs, and keeping a
// window's position in an INI file.
#include "test_dialog_support.h"

#include "engine/base/dlghelp.h"
#include "platform/kernel/profile.h"
#include "platform/user/system.h"

#include <string>

using dlgtest::DialogTest;
using dlgtest::WindowRect;

namespace {

// A 400 x 300 client area (a frameless popup at (100, 100)) and items placed by the tests.
class Layout : public DialogTest {
  protected:
    // The popup has no frame, so its window rectangle and client area coincide; Item relies on
    // this when it turns screen into client coordinates.
    void SetUp() override {
        DialogTest::SetUp();
        dialog = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, 0, 0,
                                 0, nullptr);
        ASSERT_NE(dialog, 0u);
    }
    void TearDown() override {
        // Skips a window that was never created or that a test has already destroyed.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        DialogTest::TearDown();
    }
    // For a child window the menu parameter carries the control's id, which is how GetDlgItem
    // finds it later. A failed ASSERT_NE leaves only this helper, not the test that called it.
    void Add(int id, int x, int y, int w, int h) {
        ASSERT_NE(CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE, x, y, w, h, dialog,
                                  HMENU(id), 0, nullptr),
                  0u);
    }
    // The item's rectangle in client coordinates.
    RECT Item(int id) {
        RECT r = WindowRect(GetDlgItem(dialog, id));
        // The shift is the dialog's starting place, not its current one, so Item gives wrong
        // results once a test has moved the dialog.
        OffsetRect(&r, -100, -100);
        return r;
    }
    static RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
    HWND dialog = 0;
};

void ExpectRect(const RECT& got, const RECT& want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

// The steps build on each other: each expected rectangle starts from the one before, so changing
// one call shifts the numbers after it.
TEST_F(Layout, MovingAndSizingItems) {
    Add(10, 20, 30, 100, 40);
    EXPECT_EQ(DLG_MoveDlgItem(dialog, 10, 5, -10), 1);
    ExpectRect(Item(10), R(25, 20, 125, 60), "moved");
    EXPECT_EQ(DLG_MoveDlgItem(dialog, 99, 5, 5), 0);
    DLG_OffsetCtrlV(dialog, 10, 15);
    ExpectRect(Item(10), R(25, 35, 125, 75), "down");
    // The two numbers are changes in size, not a new size: right 125 + 10 = 135, bottom 75 - 20 =
    // 55, with the top-left corner fixed.
    DLG_ResizeItem(dialog, 10, 10, -20);
    ExpectRect(Item(10), R(25, 35, 135, 55), "grown");
    // Mode 1 centres across, (400 - 110) / 2 = 145, and leaves the top alone; mode 2 below centres
    // down, (300 - 20) / 2 = 140.
    DLG_CenterCtrl(dialog, 10, 1);
    ExpectRect(Item(10), R(145, 35, 255, 55), "centred across");
    DLG_CenterCtrl(dialog, 10, 2);
    ExpectRect(Item(10), R(145, 140, 255, 160), "centred down");

    Add(11, 0, 0, 10, 10);
    DLG_InsetChild(dialog, 10, 11, 3);
    ExpectRect(Item(11), R(148, 143, 252, 157), "inset in the frame");
}

TEST_F(Layout, OkAndCancelAsACentredPair) {
    Add(IDOK, 10, 250, 80, 24);
    Add(IDCANCEL, 300, 260, 90, 24);
    // Both places come from OK's width of 80 alone, leaving a gap of 40. Cancel keeps its own
    // width of 90, so the pair spans 100 to 310 and is exactly centred only when both buttons are
    // equally wide.
    DLG39(dialog);
    ExpectRect(Item(IDOK), R(100, 250, 180, 274), "OK at 200 - 5 * 80 / 4");
    ExpectRect(Item(IDCANCEL), R(220, 250, 310, 274), "Cancel at 200 + 80 / 4, OK's top");
}

TEST_F(Layout, JoiningAndAligning) {
    Add(20, 10, 10, 50, 20);
    Add(21, 0, 0, 5, 5);
    Add(22, 0, 0, 5, 5);
    // The second item also takes the size of the first: 5 x 5 becomes 50 x 20.
    DLG_JoinControls(dialog, 20, 21, 1);
    ExpectRect(Item(21), R(10, 30, 60, 50), "below");
    DLG_JoinControls(dialog, 20, 21, 0);
    ExpectRect(Item(21), R(60, 10, 110, 30), "to the right");
    // The chain runs over consecutive ids, here 20 to 22, each item joined to the one before it;
    // the ids of the controls must therefore follow each other.
    DLG_JoinControlsN(dialog, 20, 3, 1);
    ExpectRect(Item(21), R(10, 30, 60, 50), "chain 1");
    ExpectRect(Item(22), R(10, 50, 60, 70), "chain 2");

    Add(30, 40, 100, 60, 20);
    Add(31, 5, 140, 100, 20);
    Add(32, 70, 180, 10, 20);
    DLG_AlignControlsV(dialog, 3, 1, 30, 31, 32);
    EXPECT_EQ(Item(31).left, 40);
    EXPECT_EQ(Item(31).right, 105) << "only the left edge";
    DLG_AlignControlsV(dialog, 3, 2, 30, 31, 32);
    EXPECT_EQ(Item(32).right, 100);

    // -1 keeps a value of the first item: its top of 100 and its width of 60, which the others
    // take over. Each step is 15 high plus a gap of 5, and the returned end includes the last gap:
    // 100 + 3 * (15 + 5) = 160.
    int end = DLG_AlignItems(dialog, 10, -1, -1, 15, 5, 1, 3, 30, 31, 32);
    EXPECT_EQ(end, 100 + 3 * 20);
    ExpectRect(Item(30), R(10, 100, 70, 115), "first");
    ExpectRect(Item(32), R(10, 140, 70, 155), "third");
    // Across this time: 2 * (30 + 2) = 64, again with the gap after the last item.
    end = DLG_AlignItems(dialog, 0, 0, 30, 10, 2, 0, 2, 31, 32);
    EXPECT_EQ(end, 64);
    ExpectRect(Item(32), R(32, 0, 62, 10), "in a row");
}

TEST_F(Layout, ColumnsAndRowsCentredInTheClientArea) {
    Add(40, 10, 10, 80, 20);
    Add(41, 200, 5, 30, 40);
    Add(42, 50, 70, 60, 30);
    // Each column item keeps its own height and left edge: the second starts at 95 + 20 + 10 = 125
    // and ends at 165, so the third starts at 175.
    DLG1A(dialog, 3, 10, 1, 40, 41, 42);
    // total = 20 + 40 + 30 + 2 * 10 = 110, start = (300 - 110) / 2 = 95.
    ExpectRect(Item(40), R(10, 95, 90, 115), "column 1");
    ExpectRect(Item(41), R(200, 125, 280, 165), "column 2 takes the first width");
    ExpectRect(Item(42), R(50, 175, 130, 205), "column 3");
    // Relies on the call above, which widened item 42 from 60 to 80; with its first width the
    // total would be 140 and the start 130.
    DLG1A(dialog, 2, 0, 0, 40, 42);
    // total = 80 + 80, start = (400 - 160) / 2 = 120.
    ExpectRect(Item(40), R(120, 95, 200, 115), "row 1");
    ExpectRect(Item(42), R(200, 175, 280, 195), "row 2 takes the first height");
}

TEST_F(Layout, CentringWindows) {
    platform::ui::SetWorkArea(nullptr);
    HWND owned = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 100, 50, dialog, 0, 0, nullptr);
    DLG_CenterWindowInParent(owned);
    RECT r = WindowRect(owned);
    EXPECT_EQ(r.left, 100 + 150);
    EXPECT_EQ(r.top, 100 + 125);
    DLG_CenterWindowInParent(dialog); // no parent: centred on the work area
    r = WindowRect(dialog);
    // The left edge is rounded to the nearest multiple of 8: (440 + 4) / 8 * 8 = 440. The top is
    // not rounded, as 342 shows.
    EXPECT_EQ(r.left, ((1280 - 400) / 2 + 4) / 8 * 8);
    EXPECT_EQ(r.top, (984 - 300) / 2);
    DestroyWindow(owned);
}

// Ends the dialog while it is being initialised, so the modal calls return without any input. The
// result 17 + lParam shows that the parameter arrived, and the cross cursor gives the caller a
// changed shape to undo.
LRESULT EndingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetCursor(LoadCursorA(0, IDC_CROSS));
        EndDialog(dialog, LRESULT(17 + lParam));
        return TRUE;
    }
    return FALSE;
}

TEST_F(Layout, RunningDialogsKeepsTheCursor) {
    AddTemplates(R"(
DLGHELP_TEST DIALOG 0, 0, 100, 50
CAPTION "Test"
BEGIN
    DEFPUSHBUTTON "OK", 1, 10, 10, 40, 14
END
)");
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_EQ(DLG25(0, "DLGHELP_TEST", EndingProc, dialog, 0), 17);
    EXPECT_EQ(GetCursor(), arrow) << "the cursor shape comes back";
    EXPECT_EQ(DLG24(0, "DLGHELP_TEST", EndingProc, dialog, 3, 1), 20) << "the parameter";
    EXPECT_EQ(DLG25(0, "NO_SUCH_TEMPLATE", EndingProc, dialog, 0), -1);
    HWND modeless = DLG_ModlessBox(0, "DLGHELP_TEST", EndingProc, dialog, 0);
    EXPECT_NE(modeless, 0u);
    EXPECT_EQ(platform::ui::DialogTemplateName(modeless), "DLGHELP_TEST");
    // EndingProc has called EndDialog on this window as well, yet it still exists, so the test has
    // to destroy it itself.
    DestroyWindow(modeless);
}

TEST_F(Layout, ScreenPositionsInAnIniFile) {
    const std::string ini = dir_ + "/positions.ini";
    EXPECT_EQ(DLG_RestoreScreenPosition(dialog, ini.c_str(), "Windows", "Main"), 0)
        << "nothing stored";
    DLG_SaveScreenPosition(dialog, ini.c_str(), "Windows", "Main");
    char text[32] = "";
    GetPrivateProfileStringA("Windows", "Main", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "100,100");

    // Moves the window away first, so that coming back to (100, 100) can only be the work of the
    // restore.
    MoveWindow(dialog, 0, 0, 400, 300, FALSE);
    EXPECT_EQ(DLG_RestoreScreenPosition(dialog, ini.c_str(), "Windows", "Main"), 1);
    RECT r = WindowRect(dialog);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 400) << "size kept";

    struct Case {
        const char* stored;
        // Stored places are pulled back until the whole window fits on a 1280 x 1024 screen: 5000
        // becomes 1280 - 400 = 880 and 2000 becomes 1024 - 300 = 724, while negatives become 0. A
        // missing second number counts as 0.
        int x, y;
    } cases[] = {{"5000,-20", 1280 - 400, 0}, {"-5,2000", 0, 1024 - 300}, {"30", 30, 0}};
    for (const Case& c : cases) {
        WritePrivateProfileStringA("Windows", "Main", c.stored, ini.c_str());
        EXPECT_EQ(DLG_RestoreScreenPosition(dialog, ini.c_str(), "Windows", "Main"), 1);
        r = WindowRect(dialog);
        EXPECT_EQ(r.left, c.x) << c.stored;
        EXPECT_EQ(r.top, c.y) << c.stored;
    }
    WritePrivateProfileStringA("Windows", "Main", "", ini.c_str());
    EXPECT_EQ(DLG_RestoreScreenPosition(dialog, ini.c_str(), "Windows", "Main"), 0)
        << "an empty value";
}

} // namespace
