// A space point read from and written to three dialog items.
#include "tests/engine/base/test_dialog_support.h"

#include "engine/geometry/pointtable3d.h"
#include "platform/user/message.h"

#include <cstdint>
#include <string>

namespace {

using dlgtest::ItemText;

// Holds the edit controls' own window procedure while the counting one is installed. One pointer
// serves all three controls, as they share the same window class.
WNDPROC g_editProc = nullptr;
int g_setTexts = 0;
// Counts text writes and then forwards every message, so the controls go on working and their text
// really changes.
LRESULT CountingEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) ++g_setTexts;
    return CallWindowProcA(g_editProc, hwnd, message, wParam, lParam);
}

class PointDialog : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
        // Items 100, 101 and 102 stand for x, y and z. The calls under test get only the first id
        // and rely on the three being consecutive.
        for (int id = 100; id < 103; ++id)
            CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 30 * (id - 100), 80, 20, dialog, HMENU(id),
                            0, nullptr);
    }
    void TearDown() override {
        // Destroying the parent window also destroys its child controls.
        DestroyWindow(dialog);
        DialogTest::TearDown();
    }
    void Type(const char* x, const char* y, const char* z) {
        SetDlgItemTextA(dialog, 100, x);
        SetDlgItemTextA(dialog, 101, y);
        SetDlgItemTextA(dialog, 102, z);
    }
    HWND dialog = 0;
};

TEST_F(PointDialog, ReadsThreeSignedIntegers) {
    POINT3D p{1, 2, 3, 0};
    Type("-2147483648", "0", "2147483647");
    EXPECT_EQ(PT310(&p, dialog, 100), 1);
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, INT32_MAX);

    p = {1, 2, 3, 0};
    Type("10", "20", "3.5");
    // x and y are readable here, yet neither reaches the point: all three items must be valid
    // before anything is stored.
    EXPECT_EQ(PT310(&p, dialog, 100), 0);
    EXPECT_EQ(p.x, 1) << "the point is left unchanged";
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 3);
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Valeur incorrecte !");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 102)) << "the faulty item";
    Type("2147483648", "0", "0");
    EXPECT_EQ(PT310(&p, dialog, 100), 0) << "outside 32 bits";
}

TEST_F(PointDialog, WritesOnlyWhatChanged) {
    POINT3D p{5, -7, 0, 0};
    PT311(&p, dialog, 100);
    EXPECT_EQ(ItemText(dialog, 100), "5");
    EXPECT_EQ(ItemText(dialog, 101), "-7");
    EXPECT_EQ(ItemText(dialog, 102), "0");

    HWND x = GetDlgItem(dialog, 100), z = GetDlgItem(dialog, 102);
    // The saved procedure has to be in place before the next message arrives, because the counting
    // procedure forwards through it.
    g_editProc = SetWindowProc(x, CountingEditProc);
    SetWindowProc(GetDlgItem(dialog, 101), CountingEditProc);
    SetWindowProc(z, CountingEditProc);
    g_setTexts = 0;
    PT311(&p, dialog, 100);
    // x already shows 5: left alone; -7 does not read as unsigned: written; 0 always written.
    EXPECT_EQ(g_setTexts, 2);
    p.x = 6;
    g_setTexts = 0;
    // x now differs from the shown 5, so it is written along with the other two.
    PT311(&p, dialog, 100);
    EXPECT_EQ(g_setTexts, 3);
    EXPECT_EQ(ItemText(dialog, 100), "6");
    // Puts the saved procedure back before TearDown destroys the controls.
    for (int id = 100; id < 103; ++id)
        SetWindowProc(GetDlgItem(dialog, id), g_editProc);
}

} // namespace
