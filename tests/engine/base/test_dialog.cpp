// The dialog class: modal and modeless runs from templates, the dialog procedure's dispatch
// to the handler slots, the item helpers, and the engine's template source.
#include "test_dialog_support.h"

#include "engine/base/dw_cdlg.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/objects.h"
#include "platform/user/message.h"
#include "platform/user/system.h"

#include <string>
#include <vector>

using dlgtest::DialogTest;
using dlgtest::ItemText;
using dlgtest::Text;
using dlgtest::WindowRect;

namespace {

// One recorded handler call: RecordingDialog appends it as a message reaches a handler, and the
// tests then compare it with what they sent. Arguments are widened to long long, so window
// handles, signed coordinates and notification codes fit in one vector and compare with a single
// equality.
struct SlotCall {
    // Numbers run from 0 for OnInitDialog to 20 for OnShowWindow, as written in each override
    // below. The tests use these bare numbers, so renumbering a handler means changing every Count
    // call and table row that names it.
    int slot;
    std::vector<long long> args;
};

// A dialog that records every handler call; a few handlers give set results.
class RecordingDialog : public CDIALOG {
  public:
    using CDIALOG::CDIALOG;
    std::vector<SlotCall> calls;
    std::string okText; // item 100 as the OK handler read it
    bool endOnOk = true;

    // The pointer goes straight into the vector, so it holds only until the next recorded call or
    // clear. It is null when nothing was recorded, which is why a test asserts on it before
    // reading through it.
    const SlotCall* Last() const { return calls.empty() ? nullptr : &calls.back(); }
    int Count(int slot) const {
        int n = 0;
        for (const SlotCall& c : calls)
            n += c.slot == slot;
        return n;
    }

    // The base handler still runs after the record is made, so the dialog is initialised as usual
    // and the base result is what the dialog procedure sees.
    LRESULT OnInitDialog(HWND focus) override {
        calls.push_back({0, {(long long)focus}});
        return CDIALOG::OnInitDialog(focus);
    }
    LRESULT OnCtlColor(HDC dc, HWND control, int type, UINT message) override {
        calls.push_back({1, {dc, control, type, message}});
        return CDIALOG::OnCtlColor(dc, control, type, message);
    }
    // Only the code is copied out of the header, because the record is lent for the length of the
    // call. A null header is logged as -1. The results 41, 42 and 43 of the three handlers that
    // return set values differ, so a test can tell whose result came back.
    LRESULT OnNotify(int id, NMHDR* header) override {
        calls.push_back({2, {id, header ? (long long)header->code : -1}});
        return 41;
    }
    // The base handler is not called, so a command leaves only its record. The modeless test can
    // therefore press OK and Cancel and still find the window alive.
    void OnCommand(int id, HWND control, int code) override {
        calls.push_back({3, {id, control, code}});
    }
    // Not passed on to the base, so WM_CLOSE can be the first row of the message table without
    // ending the dialog that the later rows need.
    void OnClose() override { calls.push_back({4, {}}); }
    // Logs 1 if the window field was still set when the handler ran, 0 if it had been cleared.
    void OnDestroy() override { calls.push_back({5, {window != 0}}); }
    void OnOk() override {
        calls.push_back({6, {}});
        // The text has to be read before the base OnOk ends the dialog, while item 100 still
        // exists.
        okText = ItemText(window, 100);
        if (endOnOk) CDIALOG::OnOk();
    }
    void OnCancel() override {
        calls.push_back({7, {}});
        CDIALOG::OnCancel();
    }
    void OnKillFocus(LPARAM l) override { calls.push_back({8, {l}}); }
    void OnActivate(int state, LPARAM l, int minimised) override {
        calls.push_back({9, {state, l, minimised}});
    }
    void OnNcLButtonDown(int hit, LPARAM l, int y) override { calls.push_back({10, {hit, l, y}}); }
    void OnNcLButtonUp(int hit, LPARAM l, int y) override { calls.push_back({11, {hit, l, y}}); }
    void OnLButtonUp(int keys, LPARAM l, int y) override { calls.push_back({12, {keys, l, y}}); }
    // A null record gives -1 for both sizes, which cannot be confused with a real width or height.
    void OnWindowPosChanged(WINDOWPOS* p) override {
        calls.push_back({13, {p ? p->cx : -1, p ? p->cy : -1}});
    }
    LRESULT OnDrawItem(int id, DRAWITEMSTRUCT* item) override {
        calls.push_back({14, {id, item ? (long long)item->CtlID : -1}});
        return 42;
    }
    LRESULT OnUserMessage(UINT m, WPARAM w, LPARAM l) override {
        calls.push_back({15, {m, w, l}});
        return 43;
    }
    void OnMove(int x, int y) override { calls.push_back({16, {x, y}}); }
    void OnSize(int type, int w, int h) override { calls.push_back({17, {type, w, h}}); }
    void OnVScroll(HWND bar, int request, int position) override {
        calls.push_back({18, {bar, request, position}});
    }
    void OnHScroll(HWND bar, int request, int position) override {
        calls.push_back({19, {bar, request, position}});
    }
    void OnShowWindow(int shown, int status) override { calls.push_back({20, {shown, status}}); }
};

// The details here are relied on below. Place 0, 0 is what the test without centring expects, item
// 252 lies inside the range 250 to 259 while 249 lies just outside it, and the order of the items
// is the order in which the child ids are listed.
const char* const kTestTemplates = R"(
Dlg_Test DIALOG 0, 0, 160, 80
CAPTION "Réglages"
FONT 8, "Helv"
BEGIN
    EDITTEXT 100, 10, 10, 80, 12
    LTEXT "Aide", 252, 10, 30, 40, 8
    LTEXT "Note", 249, 60, 30, 40, 8
    LISTBOX 10, 100, 10, 50, 40
    DEFPUSHBUTTON "OK", IDOK, 10, 60, 40, 14
    PUSHBUTTON "Annuler", IDCANCEL, 60, 60, 40, 14
END
)";

// Adds the templates above on top of the base fixture. The template source tests at the end use
// DialogTest itself and do not need them.
class Dialog : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        AddTemplates(kTestTemplates);
    }
};

TEST_F(Dialog, ModalByNameInOtherCaseRunsTheScriptAndTheOkHandlerReadsTheText) {
    // The script has to be queued before DoModal, which does not return until the dialog has
    // ended.
    platform::ui::QueueDialogScript(
        "Dlg_Edit", platform::ui::DialogScript().Type(100, "Plan de travail").PressButton(IDOK));
    RecordingDialog d(0, "dLG_eDIT", 0);
    // The constructor leaves flags at 2. Setting the field to 0 is how a later test turns centring
    // off.
    EXPECT_EQ(d.flags, 2);
    EXPECT_EQ(d.window, 0u);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.okText, "Plan de travail");
    EXPECT_EQ(d.Count(0), 1);
    EXPECT_EQ(d.Count(6), 1);
    // Typing may notify the parent, so commands from item 100 are allowed here. A command with any
    // other id, IDOK included, would show that the button also reached OnCommand.
    for (const SlotCall& c : d.calls)
        if (c.slot == 3) {
            EXPECT_EQ(c.args[0], 100) << "OK of a modal dialog goes to OnOk only";
        }
    EXPECT_EQ(d.window, 0u) << "the window field is cleared at WM_DESTROY";
    EXPECT_EQ(d.Count(5), 1);
    const platform::ui::Event* e = platform::ui::LastEvent(platform::ui::EventKind::ModalDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->result, IDOK);
    // The event's text describes the items of the dialog, so finding the edit and the Cancel
    // caption in it shows the template was really built.
    EXPECT_NE(e->text.find("Edit 100"), std::string::npos) << e->text;
    EXPECT_NE(e->text.find("\"Annuler\""), std::string::npos) << e->text;
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Dialog, CancelEndsWithIdCancelAndInitialisationCentresInTheWorkArea) {
    RECT seen{};
    // The rectangle is taken inside the script, after initialisation and before Cancel closes the
    // window; once DoModal returns there is no window left to measure.
    platform::ui::QueueDialogScript("Dlg_Test", platform::ui::DialogScript()
                                                    .Call([&](HWND h) { seen = WindowRect(h); })
                                                    .PressButton(IDCANCEL));
    RecordingDialog d(0, "Dlg_Test", 0);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.Count(7), 1);
    RECT work = platform::ui::WorkArea();
    int w = seen.right - seen.left, h = seen.bottom - seen.top;
    // The horizontal place is rounded to the nearest multiple of 8: half the free width of 403
    // gives 407 / 8 = 50, so 400, while 404 gives 408 / 8 = 51, so 408. The vertical place is not
    // rounded.
    int x = ((work.right - work.left - w) / 2 + 4) / 8 * 8;
    EXPECT_EQ(seen.left, x);
    EXPECT_EQ(seen.top, (work.bottom - work.top - h) / 2);
}

TEST_F(Dialog, WithoutTheCentringFlagTheTemplatePlaceIsKept) {
    RECT seen{};
    platform::ui::QueueDialogScript(
        "Dlg_Test", platform::ui::DialogScript().Call([&](HWND h) { seen = WindowRect(h); }));
    RecordingDialog d(0, "Dlg_Test", 0);
    // Has to be set between construction and DoModal, because the window is placed while it is
    // being opened.
    d.flags = 0;
    d.DoModal();
    EXPECT_EQ(seen.left, 0);
    EXPECT_EQ(seen.top, 0);
}

TEST_F(Dialog, MissingTemplateShowsNothing) {
    RecordingDialog modal(0, "Dlg_Nowhere", 0);
    EXPECT_EQ(modal.DoModal(), -1);
    RecordingDialog modeless(0, "Dlg_Nowhere", 0);
    EXPECT_EQ(modeless.DoModless(), 0u);
    // A null template name fails the same way as an unknown one. Note the two failure values: -1
    // from DoModal and 0 from DoModless.
    RecordingDialog unnamed(0, nullptr, 0);
    EXPECT_EQ(unnamed.DoModal(), -1);
    EXPECT_TRUE(modal.calls.empty());
    EXPECT_TRUE(modeless.calls.empty());
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Dialog, ModelessOkAndCancelReachOnCommand) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(d.window, h);
    EXPECT_TRUE(d.IsModeless());
    ASSERT_TRUE(platform::ui::Press(h, IDOK));
    ASSERT_NE(d.Last(), nullptr);
    EXPECT_EQ(d.Last()->slot, 3);
    EXPECT_EQ(d.Last()->args[0], IDOK);
    EXPECT_EQ(d.Last()->args[1], (long long)GetDlgItem(h, IDOK));
    EXPECT_EQ(d.Last()->args[2], BN_CLICKED);
    ASSERT_TRUE(platform::ui::Press(h, IDCANCEL));
    EXPECT_EQ(d.Last()->args[0], IDCANCEL);
    // Both counts are zero if their sum is, so neither OnOk nor OnCancel ran for the two presses.
    EXPECT_EQ(d.Count(6) + d.Count(7), 0);
    EXPECT_TRUE(IsWindow(h)) << "a modeless dialog ends only by Destroy";
    d.Destroy();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(d.window, 0u);
    EXPECT_EQ(d.Count(5), 1);
}

TEST_F(Dialog, DestroyLeavesModalDialogsAloneAndTheDestructorDestroysALiveWindow) {
    // Taken before the dialog exists, so that the comparison after the inner block shows whether
    // the destructor removed the window.
    size_t before = platform::ui::LiveWindowCount();
    {
        RecordingDialog d(0, "Dlg_Test", 0);
        HWND h = d.DoModless();
        ASSERT_NE(h, 0u);
        // Makes a live modeless dialog look modal. Destroy goes by this flag and not by how the
        // window was opened, whereas the destructor destroys the window even with the flag
        // cleared.
        d.flags &= ~int32_t(CDIALOG::kModeless);
        d.Destroy();
        EXPECT_TRUE(IsWindow(h)) << "Destroy does nothing for a modal dialog";
    }
    EXPECT_EQ(platform::ui::LiveWindowCount(), before) << "the destructor destroyed it";
}

TEST_F(Dialog, AfterWmDestroyTheDestructorDestroysNothing) {
    // Allocated with new so that the delete can come at a chosen moment, after another window has
    // been created.
    auto* d = new RecordingDialog(0, "Dlg_Test", 0);
    HWND h = d->DoModless();
    ASSERT_NE(h, 0u);
    // Destroys the window behind the object's back. WM_DESTROY clears the window field, which is
    // what leaves the destructor with nothing to destroy.
    DestroyWindow(h);
    EXPECT_EQ(d->window, 0u);
    HWND other = CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(other, 0u);
    delete d;
    EXPECT_TRUE(IsWindow(other));
    DestroyWindow(other);
}

TEST_F(Dialog, MessagesBeforeInitialisationAndForeignSlotsAreNotProcessed) {
    // A plain window has no dialog object attached, so the relay has to answer 0 for each of these
    // messages without looking for a handler.
    HWND plain = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(plain, 0u);
    for (UINT m : {UINT(WM_USER + 1), UINT(WM_COMMAND), UINT(WM_SIZE), UINT(WM_CTLCOLORSTATIC)})
        EXPECT_EQ(CDIALOG_ProcRelay(plain, m, IDOK, 0), 0) << m;
    // A dialog made with the relay but without its object: WM_INITDIALOG has nothing to store.
    HWND orphan = CreateDialogParamA(0, "Dlg_Test", 0, CDIALOG_ProcRelay, LPARAM(0));
    ASSERT_NE(orphan, 0u);
    EXPECT_EQ(SendMessageA(orphan, WM_USER + 3, 0, 0), 0);
    // A value that is not a live dialog object in the slot is never used as one.
    SetWindowLongPtrA(orphan, DWLP_USER, LONG_PTR(0x12345678));
    EXPECT_EQ(CDIALOG_ProcRelay(orphan, WM_USER + 3, 0, 0), 0);
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    // Another live dialog's object put in this window's slot does not take its messages.
    SetWindowLongPtrA(orphan, DWLP_USER, LONG_PTR(static_cast<CDIALOG*>(&d)));
    // The object in the slot is live this time, but its window is h and not orphan. Being a live
    // dialog is therefore not enough: the object must also belong to the window that gets the
    // message. An unchanged call count shows no handler ran.
    size_t calls = d.calls.size();
    EXPECT_EQ(CDIALOG_ProcRelay(orphan, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(d.calls.size(), calls);
    DestroyWindow(plain);
    DestroyWindow(orphan);
}

TEST_F(Dialog, EachMessageReachesItsSlotWithItsArguments) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    HWND edit = GetDlgItem(h, 100);
    // One row gives a message, its two parameters, the handler number expected, the arguments it
    // should receive and the value the relay should return.
    struct Case {
        UINT message;
        WPARAM w;
        LPARAM l;
        int slot;
        // The rows fix how each high word is read. Mouse y and sizes are unsigned, so 0xFFFF
        // arrives as 65535 and 50000 stays 50000. Move coordinates and scroll positions are
        // signed, so WORD(-20) arrives as -20 and 0xFFFF as -1. The button handlers also get the
        // whole LPARAM beside the extracted y.
        std::vector<long long> args;
        LRESULT result;
    } cases[] = {
        {WM_CLOSE, 0, 0, 4, {}, 0},
        {WM_KILLFOCUS, 0, 77, 8, {77}, 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 5, 9, {WA_CLICKACTIVE, 5, 1}, 0},
        {WM_NCLBUTTONDOWN, 2, MAKELPARAM(10, 0xFFFF), 10, {2, MAKELPARAM(10, 0xFFFF), 65535}, 0},
        {WM_NCLBUTTONUP, 3, MAKELPARAM(1, 2), 11, {3, MAKELPARAM(1, 2), 2}, 0},
        {WM_LBUTTONUP, 1, MAKELPARAM(4, 40000), 12, {1, MAKELPARAM(4, 40000), 40000}, 0},
        {WM_USER, 1, 2, 15, {WM_USER, 1, 2}, 43},
        {0x7FFF, 3, 4, 15, {0x7FFF, 3, 4}, 43},
        {WM_MOVE, 0, MAKELPARAM(WORD(-20), 30), 16, {-20, 30}, 0},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(50000, 60), 17, {SIZE_MAXIMIZED, 50000, 60}, 0},
        {WM_VSCROLL,
         MAKEWPARAM(SB_THUMBTRACK, 0xFFFF),
         LPARAM(edit),
         18,
         {edit, SB_THUMBTRACK, -1},
         0},
        {WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 300), 0, 19, {0, SB_LINEDOWN, 300}, 0},
        {WM_SHOWWINDOW, 1, 3, 20, {1, 3}, 0},
        {WM_COMMAND, MAKEWPARAM(100, EN_CHANGE), LPARAM(edit), 3, {100, edit, EN_CHANGE}, 0},
    };
    for (const Case& c : cases) {
        d.calls.clear();
        // Calling the relay directly gives the dialog procedure's own result, with no window
        // procedure in between to alter it.
        EXPECT_EQ(CDIALOG_ProcRelay(h, c.message, c.w, c.l), c.result) << c.message;
        // The exact count rules out a message reaching two handlers, and the assert stops the test
        // before calls[0] is read from an empty vector.
        ASSERT_EQ(d.calls.size(), 1u) << c.message;
        EXPECT_EQ(d.calls[0].slot, c.slot) << c.message;
        EXPECT_EQ(d.calls[0].args, c.args) << c.message;
    }
    // Messages outside the table are not processed and call nothing.
    d.calls.clear();
    // WM_APP is 0x8000, one past the last user message accepted in the table, 0x7FFF.
    // WM_CTLCOLOREDIT is left out of the dispatch although the static and list box colour messages
    // are handled.
    for (UINT m : {UINT(WM_TIMER), UINT(WM_APP), UINT(WM_CTLCOLOREDIT), UINT(WM_PAINT)})
        EXPECT_EQ(CDIALOG_ProcRelay(h, m, 0, 0), 0) << m;
    EXPECT_TRUE(d.calls.empty());
}

TEST_F(Dialog, LentRecordsReachTheirSlots) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    NMHDR header{GetDlgItem(h, 10), 10, 1234};
    d.calls.clear();
    // The LPARAM carries a token for a lent record and not its address. WithRecord supplies the
    // token to the callback, so the relay has to be called inside it.
    auto relay = [&](UINT m, WPARAM w, LPARAM token) { return CDIALOG_ProcRelay(h, m, w, token); };
    EXPECT_EQ(platform::WithRecord(&header, [&](LPARAM t) { return relay(WM_NOTIFY, 10, t); }), 41);
    ASSERT_EQ(d.Count(2), 1);
    EXPECT_EQ(d.calls[0].args, (std::vector<long long>{10, 1234}));
    DRAWITEMSTRUCT item{};
    item.CtlID = 10;
    d.calls.clear();
    EXPECT_EQ(platform::WithRecord(&item, [&](LPARAM t) { return relay(WM_DRAWITEM, 10, t); }), 42);
    EXPECT_EQ(d.calls[0].args, (std::vector<long long>{10, 10}));
    // A stale token gives the handler no record, never a dangling one.
    d.calls.clear();
    // The handler is still called and its 41 still returned; only the header is null, which the
    // recorder logs as -1.
    EXPECT_EQ(CDIALOG_ProcRelay(h, WM_NOTIFY, 10, 12345), 41);
    EXPECT_EQ(d.calls[0].args, (std::vector<long long>{10, -1}));
    d.calls.clear();
    // This goes through the real window, so other handlers such as OnSize may be recorded as well.
    // That is why the check filters on slot 13 and accepts more than one call.
    SetWindowPos(h, 0, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_GE(d.Count(13), 1);
    for (const SlotCall& c : d.calls)
        if (c.slot == 13) {
            EXPECT_EQ(c.args, (std::vector<long long>{300, 200}));
        }
}

TEST_F(Dialog, ControlColoursPostTheCommandOfItems250To259) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    HWND help = GetDlgItem(h, 252), note = GetDlgItem(h, 249), list = GetDlgItem(h, 10);
    d.calls.clear();
    // An item from 250 to 259 gets the white brush as the result, and its command is posted for
    // later.
    EXPECT_EQ(CDIALOG_ProcRelay(h, WM_CTLCOLORSTATIC, 9, LPARAM(help)),
              LRESULT(GetStockObject(WHITE_BRUSH)));
    // Exactly one call so far shows that the command was not sent at once.
    ASSERT_EQ(d.calls.size(), 1u);
    // The third argument is the control type, 6 for a static and 2 for a list box, the same values
    // as CTLCOLOR_STATIC and CTLCOLOR_LISTBOX.
    EXPECT_EQ(d.calls[0].args, (std::vector<long long>{9, help, 6, WM_CTLCOLORSTATIC}));
    EXPECT_EQ(CDIALOG_ProcRelay(h, WM_CTLCOLORSTATIC, 9, LPARAM(note)), 0);
    EXPECT_EQ(CDIALOG_ProcRelay(h, WM_CTLCOLORLISTBOX, 9, LPARAM(list)), 0);
    EXPECT_EQ(d.calls.back().args[2], 2);
    // Dropping the three colour calls first means that what is recorded from here on comes from
    // the message queue.
    d.calls.clear();
    dlgtest::Pump();
    ASSERT_EQ(d.Count(3), 1) << "one posted command, for item 252 only";
    EXPECT_EQ(d.calls[0].args[0], 252);
}

TEST_F(Dialog, ItemHelpers) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    // The result tells whether the item was disabled before the call: 0 here because it was
    // enabled. An id that does not exist also gives 0, so 0 alone does not prove the item is
    // there.
    EXPECT_EQ(d.EnableItem(100, FALSE), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 100)));
    EXPECT_NE(d.EnableItem(100, TRUE), 0) << "it was disabled";
    EXPECT_EQ(d.EnableItem(999, TRUE), 0);

    RECT before = WindowRect(GetDlgItem(h, 100));
    // The two numbers are changes and not new sizes: 15 wider and 3 lower, with the left edge
    // staying where it was.
    d.ResizeDlgItem(100, 15, -3);
    RECT after = WindowRect(GetDlgItem(h, 100));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 15);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top - 3);

    d.SetTitleComplement("Cuisine");
    EXPECT_EQ(Text(h), "Réglages : Cuisine");
    // A second complement replaces the first one after the " : " instead of being added to it.
    d.SetTitleComplement("Salle de bains");
    EXPECT_EQ(Text(h), "Réglages : Salle de bains");
    // The title is changed from outside to show that the next complement is built on the window's
    // current text and not on a title remembered earlier.
    SetWindowTextA(h, "Titre sans complément");
    d.SetTitleComplement("x");
    EXPECT_EQ(Text(h), "Titre sans complément : x");
}

TEST_F(Dialog, ValuesThroughItems) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    int32_t value = -7;
    // The comma counts as a decimal sign, so "12,6" is 12.6 and rounds to 13. The limits 0 and 100
    // follow the target, and rank -1 means a plain number without a measure unit.
    SetDlgItemTextA(h, 100, "12,6");
    EXPECT_EQ(d.ValueFromDlgItem(100, &value, 0, 100, -1), 1);
    EXPECT_EQ(value, 13) << "a decimal text is rounded";
    SetDlgItemTextA(h, 100, "-2.5");
    EXPECT_EQ(d.ValueFromDlgItem(100, &value, -10, 10, -1), 1);
    EXPECT_EQ(value, -3) << "half away from zero";

    // Forgets earlier events, so the message box and beep found below must come from the refused
    // value.
    platform::ui::ClearEvents();
    // A value that the call could not have stored by accepting the text, which makes an unwanted
    // write visible.
    value = 99;
    SetDlgItemTextA(h, 100, "11");
    EXPECT_EQ(d.ValueFromDlgItem(100, &value, 0, 10, -1), 0);
    EXPECT_EQ(value, 99) << "left unchanged";
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Valeur hors limites !\n( 0 -> 10 )");
    EXPECT_EQ(box->caption, "11") << "the item's own text is the caption";
    EXPECT_EQ(box->style, unsigned(MB_ICONWARNING));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 100)) << "the focus goes back to the item";
    const platform::ui::Event* beep = platform::ui::LastEvent(platform::ui::EventKind::Beep);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->style, unsigned(MB_OK));
    DWORD start = 0, end = 0;
    SendMessageA(GetDlgItem(h, 100), EM_GETSEL, WPARAM(0), LPARAM(0));
    {
        // The loans let the edit control write to the two locals through tokens passed in the
        // message. The inner block ends the loans before start and end are read.
        platform::PointerLoan a(&start, sizeof start, typeid(DWORD), true);
        platform::PointerLoan b(&end, sizeof end, typeid(DWORD), true);
        SendMessageA(GetDlgItem(h, 100), EM_GETSEL, WPARAM(a.token()), b.token());
    }
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u) << "the whole text is selected";

    // Text that is not a number gets a different message from a number outside the limits, so the
    // earlier box cannot satisfy this check.
    SetDlgItemTextA(h, 100, "douze");
    EXPECT_EQ(d.ValueFromDlgItem(100, &value, 0, 10, -1), 0);
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox)->text,
              "Valeur incorrecte !");

    // Lengths in a measure unit: rank 3 is inches in 32nds.
    SetDlgItemTextA(h, 100, "1 1/4");
    EXPECT_EQ(d.ValueFromDlgItem(100, &value, 0, 1000, 3), 1);
    // One whole inch is 32 and a quarter is 8, so the value is 40.
    EXPECT_EQ(value, 40);
    // The way back: 40 is one whole inch and 8/32, the fraction is reduced to 1/4, and a single
    // sign stands in front of the whole.
    d.SetDlgItemIntEx(100, -40, 3);
    EXPECT_EQ(ItemText(h, 100), "-1 1/4");
    d.SetDlgItemIntEx(100, -5, -1);
    EXPECT_EQ(ItemText(h, 100), "-5");

    // The short form reads through the long one and keeps the low 16 bits.
    int16_t small = 0;
    SetDlgItemTextA(h, 100, "70000");
    EXPECT_EQ(d.ValueFromDlgItem(100, &small, int16_t(0), int16_t(-1), -1), 0)
        << "limits 0..-1 as shorts are 0..-1 as longs: out of range";
    SetDlgItemTextA(h, 100, "-2");
    // The int16_t target and limits choose the short form; a negative value comes through with its
    // sign.
    EXPECT_EQ(d.ValueFromDlgItem(100, &small, int16_t(-5), int16_t(5), -1), 1);
    EXPECT_EQ(small, -2);
}

TEST_F(Dialog, ChildIdsAndTabBackground) {
    RecordingDialog d(0, "Dlg_Test", 0);
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 5, 5, 200, 150, h,
                               HMENU(300), 0, nullptr);
    ASSERT_NE(tab, 0u);
    // A second child with an id already seen, one with id 0 and one with 65535 are not added.
    CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, h, HMENU(100), 0, nullptr);
    CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, h, HMENU(0), 0, nullptr);
    CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 1, 1, h, HMENU(65535), 0, nullptr);
    LIST ids{};
    ids.Create(70, 4);
    // Seven is the six template items plus the tab control. The list keeps child order, so 300
    // comes last.
    EXPECT_EQ(DLG_EnumChildIds(h, &ids), 7);
    std::vector<int32_t> got(size_t(ids.count));
    ids.GetItems(got.data(), 0, ids.count, 0);
    EXPECT_EQ(got, (std::vector<int32_t>{100, 252, 249, 10, IDOK, IDCANCEL, 300}));
    ids.Destroy();
    // Without a window there is nothing to list and the count is 0.
    EXPECT_EQ(DLG_EnumChildIds(0, &ids), 0);

    TCITEMA page{};
    page.mask = TCIF_TEXT;
    char pageText[] = "Plan";
    page.pszText = pageText;
    // The tab control needs at least one page before TCM_GETITEMRECT has a header to measure. The
    // first page gets index 0, which is also the message's result.
    ASSERT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, &page), 0);
    RECT header{};
    ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 0, &header));
    int headerHeight = header.bottom - header.top;
    ASSERT_GT(headerHeight, 0);
    CWnd w(h);
    HWND back = w.SetupTabCtrlBackGround(300);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(GetParent(back), tab);
    EXPECT_TRUE(DWORD(GetWindowLongA(back, GWL_STYLE)) & WS_VISIBLE);
    RECT client{}, r{};
    GetClientRect(tab, &client);
    GetWindowRect(back, &r);
    // GetWindowRect answers in screen coordinates, so the corner is converted to the tab control's
    // client area before it is compared.
    POINT corner{r.left, r.top};
    ScreenToClient(tab, &corner);
    EXPECT_EQ(corner.x, 4);
    EXPECT_EQ(corner.y, headerHeight + 4);
    // The background starts 4 pixels in from the left and 4 below the header, and is 10 smaller
    // than the remaining space each way. With a client area of 200 by 150 and a header of 20, it
    // lies at 4, 24 and measures 190 by 120.
    EXPECT_EQ(r.right - r.left, client.right - 10);
    EXPECT_EQ(r.bottom - r.top, client.bottom - headerHeight - 10);
    // No item has id 301, so no background is made.
    EXPECT_EQ(w.SetupTabCtrlBackGround(301), 0u);
}

// ---- The engine's template source ------------------------------------------------------

TEST_F(DialogTest, EngineTemplatesReadAndMatchTheirDescriptions) {
    std::vector<platform::DialogTemplate> templates;
    std::string error;
    // Parsing the source here brings any error text into the test output; the lookups below search
    // the registered templates instead. They also ignore case, as "DLG_SCALE" and "dlg_password"
    // show.
    ASSERT_TRUE(orvex::ParseDialogTemplates(orvex::EngineDialogSource(), &templates, &error))
        << error;
    ASSERT_GE(templates.size(), 6u); // other modules append theirs
    const platform::DialogTemplate* scale = platform::FindDialogTemplate(0, "DLG_SCALE");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->caption, "Format d'impression");
    EXPECT_EQ(scale->cx, 153);
    EXPECT_EQ(scale->cy, 126);
    EXPECT_EQ(scale->fontName, "Helv");
    EXPECT_EQ(scale->pointSize, 8);
    const platform::DialogTemplate* password = platform::FindDialogTemplate(0, "dlg_password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->caption, "Acc\xE8s prot\xE9g\xE9") << "Windows-1252 bytes";
    bool masked = false;
    for (const auto& item : password->items)
        if (item.id == 100) masked = (item.style & ES_PASSWORD) != 0;
    EXPECT_TRUE(masked);
    const platform::DialogTemplate* integer = platform::FindDialogTemplate(0, "Dlg_Int");
    ASSERT_NE(integer, nullptr);
    ASSERT_FALSE(integer->items.empty());
    // Without this flag a template lacking an OK button would pass, since the checks inside the
    // loop would never run.
    bool ok = false;
    for (const auto& item : integer->items)
        if (item.id == IDOK) {
            ok = true;
            EXPECT_EQ(item.className, "Button");
            // The button kind is a number in the low bits of the style, not a single flag, so it
            // is masked out before comparing.
            EXPECT_EQ(item.style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
            EXPECT_EQ(item.x, 8);
            EXPECT_EQ(item.y, 43);
            EXPECT_EQ(item.cx, 36);
            EXPECT_EQ(item.cy, 14);
        }
    EXPECT_TRUE(ok);
}

TEST_F(DialogTest, TemplateTextForms) {
    std::vector<platform::DialogTemplate> t;
    std::string error;
    ASSERT_TRUE(orvex::ParseDialogTemplates(R"(
// comment
"Dlg A" DIALOGEX 1, 2, 30, 40
STYLE WS_POPUP | WS_CAPTION
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Dire ""oui"""
BEGIN
    CONTROL "x", 7, "Button", BS_AUTOCHECKBOX | NOT WS_VISIBLE | WS_TABSTOP, 1, 2, 3, 4, WS_EX_CLIENTEDGE
    EDITTEXT 0x10, 5, 6, 7, 8, NOT WS_BORDER
END
)",
                                            &t, &error))
        << error;
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, "Dlg A");
    // A doubled quote inside a string stands for one quote character.
    EXPECT_EQ(t[0].caption, "Dire \"oui\"");
    // An exact comparison: the parser keeps the STYLE line as given and adds no defaults of its
    // own.
    EXPECT_EQ(t[0].style, WS_POPUP | WS_CAPTION);
    EXPECT_EQ(t[0].exStyle, DWORD(WS_EX_TOOLWINDOW));
    EXPECT_EQ(t[0].x, 1);
    EXPECT_EQ(t[0].cy, 40);
    ASSERT_EQ(t[0].items.size(), 2u);
    // NOT WS_VISIBLE is kept as the hidden mark and leaves no bit in the style, as the exact
    // comparison on the next line shows.
    EXPECT_TRUE(t[0].items[0].hidden);
    EXPECT_EQ(t[0].items[0].style, BS_AUTOCHECKBOX | WS_TABSTOP);
    EXPECT_EQ(t[0].items[0].exStyle, DWORD(WS_EX_CLIENTEDGE));
    EXPECT_EQ(t[0].items[1].id, 16);
    EXPECT_EQ(t[0].items[1].className, "Edit");
    // EDITTEXT brings default styles with it. NOT WS_BORDER takes the border away and leaves left
    // alignment and the tab stop.
    EXPECT_EQ(t[0].items[1].style, ES_LEFT | WS_TABSTOP);

    struct Bad {
        const char* text;
        // A piece of the expected error message: the 1-based line of the mistake, or the words "no
        // END" when the text runs out before the block is closed.
        const char* line;
    } bad[] = {
        {"X DIALOG 0, 0, 10\nBEGIN\nEND", "line 1:"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", 1, 2, 3\nEND", "line 3:"},
        {"X DIALOG 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND", "line 2:"},
        {"X DIALOG 0, 0, 10, 10\nCAPTION \"open\nBEGIN\nEND", "line 2:"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n  WIDGET 1, 2, 3, 4, 5\nEND", "line 3:"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 1, 2, 3, 4, 5", "no END"},
        {"X DIALOG 0, 0, 99999, 10\nBEGIN\nEND", "line 1:"},
        {"X DIALOG 0, 0, 10, 10\nFONT 0, \"Helv\"\nBEGIN\nEND", "line 2:"},
    };
    for (const Bad& b : bad) {
        // Fresh outputs for each case keep an earlier error message from satisfying a later check.
        std::vector<platform::DialogTemplate> out;
        std::string why;
        EXPECT_FALSE(orvex::ParseDialogTemplates(b.text, &out, &why)) << b.text;
        EXPECT_NE(why.find(b.line), std::string::npos) << b.text << " -> " << why;
    }
}

} // namespace
