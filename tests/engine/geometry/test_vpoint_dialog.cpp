// Parametric points in dialog items: the engine's template, showing a point and reading it
// back with its checks.
#include "../base/test_dialog_support.h"

#include "engine/base/number.h"
#include "engine/geometry/vpoint.h"
#include "platform/user/message.h"

#include <string>

using dlgtest::DialogTest;
using dlgtest::ItemText;

namespace {

// Answers FALSE to each message, which leaves it to the dialog manager's default handling.
LRESULT QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class VPointDialog : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        SYSTEM_SetDecSep('.');
    }
    // A window with the four items of each axis (letter items only when asked).
    HWND MakeItems(bool letters) {
        HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
        // Item k of axis a has id 500 + 4 * a + k: numerator, denominator, offset, letter. The
        // step stays four without letters, so Y still starts at 504 and 503 is simply absent.
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < (letters ? 4 : 3); ++k)
                CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 40, 12, dialog,
                                HMENU(uintptr_t(500 + 4 * a + k)), 0, nullptr);
        return dialog;
    }
    static int LimitOf(HWND dialog, int id) {
        return int(SendDlgItemMessageA(dialog, id, EM_GETLIMITTEXT, 0, LPARAM(0)));
    }
};

TEST_F(VPointDialog, TemplateHasTheThreeAxes) {
    HWND dialog = CreateDialogParamA(0, "DLG_VPOINT3D", 0, QuietProc, 0);
    ASSERT_NE(dialog, 0u);
    for (int id : {1200, 1201, 1202, 1204, 1205, 1206, 1208, 1209, 1210, IDOK, IDCANCEL})
        EXPECT_NE(GetDlgItem(dialog, id), 0u) << id;
    EXPECT_EQ(GetDlgItem(dialog, 1203), 0u) << "no letter items";
    VPOINT3D p;
    // Three values an axis (numerator, denominator, offset): X is 1/2 + 18, Y is 0/1 - 5, Z is 1/1
    // + 0.
    p.Set(1, 2, 18, 0, 1, -5, 1, 1, 0);
    p.ref[2] = 4;
    p.SetDlg(dialog, 1200, 0, 0);
    EXPECT_EQ(ItemText(dialog, 1200), "1");
    EXPECT_EQ(ItemText(dialog, 1201), "2");
    EXPECT_EQ(ItemText(dialog, 1202), "18");
    EXPECT_EQ(ItemText(dialog, 1206), "-5");
    // The reference shares the offset's item, written before it with a colon; reading back must
    // split the two again.
    EXPECT_EQ(ItemText(dialog, 1210), "4:0");
    VPOINT3D q;
    q.Init();
    ASSERT_EQ(q.GetDlg(dialog, 1200, 0, 0), 1);
    EXPECT_EQ(VPT31(&p, &q), 1);
    EXPECT_EQ(q.ref[2], 4);
    DestroyWindow(dialog);
}

TEST_F(VPointDialog, LettersLimitsAndArcFlag) {
    HWND dialog = MakeItems(true);
    VPOINT3D p;
    p.Set(1, 2, 0, 1, 1, 0, 0, 1, 7);
    // Gives X an offset past 32767, the signed 16-bit limit, so that the widened form has to
    // survive the round trip: 40000 is shown as 4000 and read back as 40000.
    p.SetAxis(0, 1, 2, 40000);
    p.flags |= kVpArcControl;
    p.SetDlg(dialog, 500, 8, 0);
    EXPECT_EQ(ItemText(dialog, 503), "LC");
    EXPECT_EQ(ItemText(dialog, 507), "P");
    EXPECT_EQ(ItemText(dialog, 511), "H");
    EXPECT_EQ(ItemText(dialog, 502), "4000") << "widened offset in tenths of a millimetre";
    EXPECT_EQ(LimitOf(dialog, 500), 7);
    EXPECT_EQ(LimitOf(dialog, 501), 7);
    EXPECT_EQ(LimitOf(dialog, 502), 11);
    EXPECT_EQ(LimitOf(dialog, 503), 2);

    // The user turns Y to H and X to P, clearing the C.
    SetDlgItemTextA(dialog, 503, "p");
    SetDlgItemTextA(dialog, 507, "H");
    SetDlgItemTextA(dialog, 511, "?");
    VPOINT3D q;
    q.Init();
    // Letters count in either case: "p" gives X dimension 1, "H" gives Y dimension 2.
    ASSERT_EQ(q.GetDlg(dialog, 500, 8, 0), 1);
    EXPECT_EQ(q.GetAxisDim(0), 1);
    EXPECT_EQ(q.GetAxisDim(1), 2);
    EXPECT_EQ(q.GetAxisDim(2), 2) << "an unknown letter: the axis's own dimension";
    EXPECT_EQ(q.flags & kVpArcControl, 0);
    EXPECT_EQ(q.GetOffset(0), 40000);
    SetDlgItemTextA(dialog, 507, "c");
    SetDlgItemTextA(dialog, 503, "Lc");
    ASSERT_EQ(q.GetDlg(dialog, 500, 8, 1), 1);
    // The read before left this flag clear in q, so finding it set shows that this read took it
    // from the text.
    EXPECT_EQ(q.flags & kVpArcControl, kVpArcControl) << "a C on the X axis";
    DestroyWindow(dialog);
}

TEST_F(VPointDialog, RefusalsLeaveThePointUntouched) {
    HWND dialog = MakeItems(false);
    VPOINT3D p;
    // Nine different values, so that a field changed or swapped by a refused read shows in the
    // byte comparison with the copy.
    p.Set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    p.SetDlg(dialog, 500, 0, 0);
    VPOINT3D keep = p;

    // 505 is 500 + 4 * 1 + 1, the Y denominator.
    SetDlgItemTextA(dialog, 505, "0");
    EXPECT_EQ(p.GetDlg(dialog, 500, 0, 0), 0);
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Dénominateur nul");
    EXPECT_EQ(std::memcmp(&p, &keep, sizeof p), 0);

    // Restores a valid denominator, so that the Z numerator alone causes the next refusal.
    SetDlgItemTextA(dialog, 505, "5");
    SetDlgItemTextA(dialog, 508, "40000");
    EXPECT_EQ(p.GetDlg(dialog, 500, 0, 0), 0) << "out of the 16-bit range of the record";
    EXPECT_EQ(std::memcmp(&p, &keep, sizeof p), 0);

    SetDlgItemTextA(dialog, 508, "x");
    // The unreadable Z text does not matter here, but success replaces the whole point: Z's
    // numerator goes from 7 to 0 instead of keeping its old value.
    EXPECT_EQ(p.GetDlg(dialog, 500, 0, 1), 1) << "2D reads two axes only";
    EXPECT_EQ(p.axis[2].num, 0) << "a cleared copy is stored";
    DestroyWindow(dialog);
}

} // namespace
