// Window helpers, keyboard polling, the text clipboard and the engine's message boxes shown
// through the window system.
#include "test_dialog_support.h"

#include "engine/base/clipboard.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/msg.h"
#include "engine/base/window.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/heap.h"
#include "platform/user/clipboard.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"

#include <cstring>
#include <string>

using dlgtest::DialogTest;
using dlgtest::Text;
using dlgtest::WindowRect;

namespace {

// The window is created hidden at (10, 20) with a size of 200 by 100; SizesAndPlaces computes its
// expected values from these numbers.
HWND Popup(const char* title, HINSTANCE instance = 0) {
    return CreateWindowExA(0, "Static", title, WS_POPUP, 10, 20, 200, 100, 0, 0, instance, nullptr);
}

using Window = DialogTest;

// WD41 appends to the text already in the window, while WD9 and WD6 replace it. The steps build on
// each other, so their order matters.
TEST_F(Window, TextsAreSetOnlyWhenChangedAndAppendedWithOneBlank) {
    HWND w = Popup("");
    ASSERT_NE(w, 0u);
    WD41(w, "Plan");
    EXPECT_EQ(Text(w), "Plan");
    WD41(w, "3D");
    EXPECT_EQ(Text(w), "Plan 3D");
    // This text already ends with a blank, so no second one is put before the added words.
    SetWindowTextA(w, "Vue ");
    WD41(w, "de face");
    EXPECT_EQ(Text(w), "Vue de face");
    // The 120 letters and the blank leave room for 6 of the 11 new characters: 120 + 1 + 6 = 127.
    SetWindowTextA(w, std::string(120, 'a').c_str());
    WD41(w, "bcdefghijkl");
    EXPECT_EQ(Text(w), std::string(120, 'a') + " bcdefg") << "127 characters in all";
    // The text is already at its limit of 127 characters, so appending message 215 leaves the
    // length unchanged.
    WD4(w, 0, 215);
    EXPECT_EQ(Text(w).size(), 127u);
    WD9(w, 215, 0);
    EXPECT_EQ(Text(w), "Attention");
    // With nothing in the window the message is set without a leading blank.
    SetWindowTextA(w, "");
    WD4(w, 0, 215);
    EXPECT_EQ(Text(w), "Attention");

    // WD6 sends nothing when the first 127 characters are the same.
    std::string long1 = std::string(127, 'z') + "1", long2 = std::string(127, 'z') + "2";
    // The two texts differ only in their 128th character. That long1 is still there afterwards
    // shows that the window was not written to.
    SetWindowTextA(w, long1.c_str());
    WD6(w, long2.c_str());
    EXPECT_EQ(Text(w), long1);
    WD6(w, "autre");
    EXPECT_EQ(Text(w), "autre");
    DestroyWindow(w);
}

TEST_F(Window, SizesAndPlaces) {
    HWND w = Popup("x");
    ASSERT_NE(w, 0u);
    // WD7 takes changes, not sizes: 200 + 30 gives 230 and 100 - 20 gives 80, while the corner
    // stays at (10, 20).
    WD7(w, 30, -20);
    RECT r = WindowRect(w);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 230);
    EXPECT_EQ(r.bottom - r.top, 80);
    // Both calls use the RECT as left, top, width and height, so right is 150 here and not 450.
    RECT place{300, 200, 150, 120};
    WINDOW_Move(w, &place, TRUE);
    RECT back{};
    WINDOW_GetRect(w, &back);
    EXPECT_EQ(back.left, 300);
    EXPECT_EQ(back.top, 200);
    EXPECT_EQ(back.right, 150) << "a width, not a right edge";
    EXPECT_EQ(back.bottom, 120);
    // A null rectangle is accepted by both calls; there is no result to check beyond their return.
    WINDOW_Move(w, nullptr, TRUE);
    WINDOW_GetRect(w, nullptr);

    HWND a = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, w, HMENU(11), 0, nullptr);
    HWND b = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, w, HMENU(22), 0, nullptr);
    WINDOW_SwapIdentifier(a, b);
    EXPECT_EQ(GetDlgCtrlID(a), 22);
    EXPECT_EQ(GetDlgCtrlID(b), 11);
    EXPECT_EQ(GetDlgItem(w, 11), b);
    // Without a second window there is nothing to swap with, and a keeps the 22 it has just
    // received.
    WINDOW_SwapIdentifier(a, 0);
    EXPECT_EQ(GetDlgCtrlID(a), 22);
    WD8(a);
    WD5(w, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(WD2(w, LOGPIXELSX), 96);
    DestroyWindow(w);
}

TEST_F(Window, FindFromTitleIsCaseBlindOrByInstance) {
    HWND plan = Popup("PLAN 3D");
    // Only this window belongs to instance 77, so a look-up by instance alone can find no other.
    HWND other = Popup("Devis", HINSTANCE(77));
    ASSERT_NE(plan, 0u);
    EXPECT_EQ(WINDOW_FindFromTitle("plan", 0), plan);
    // The text may stand anywhere in the title: "n 3" lies in the middle of "PLAN 3D".
    EXPECT_EQ(WINDOW_FindFromTitle("n 3", 0), plan);
    EXPECT_EQ(WINDOW_FindFromTitle("DEVIS", 0), other);
    EXPECT_EQ(WINDOW_FindFromTitle("", HINSTANCE(77)), other);
    EXPECT_EQ(WINDOW_FindFromTitle(nullptr, HINSTANCE(77)), other);
    EXPECT_EQ(WINDOW_FindFromTitle("élévation", 0), 0u);
    EXPECT_EQ(WINDOW_FindFromTitle("", 0), 0u) << "no text and no instance find nothing";
    SetWindowTextA(plan, "Élévation");
    EXPECT_EQ(WINDOW_FindFromTitle("éLÉv", 0), plan) << "accented letters too";
    DestroyWindow(plan);
    DestroyWindow(other);
}

TEST_F(Window, SelectionInAnEdit) {
    HWND edit = CreateWindowExA(0, "Edit", "abcdef", WS_POPUP, 0, 0, 50, 20, 0, 0, 0, nullptr);
    ASSERT_NE(edit, 0u);
    EDITWND_SetSel(edit, 1, 4);
    DWORD start = 0, end = 0;
    // The two addresses travel in the message as tokens of these loans, which stay in scope until
    // the values have been written.
    platform::PointerLoan a(&start, sizeof start, typeid(DWORD), true);
    platform::PointerLoan b(&end, sizeof end, typeid(DWORD), true);
    SendMessageA(edit, EM_GETSEL, WPARAM(a.token()), b.token());
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);
    DestroyWindow(edit);
}

// SEP1 removes keyboard messages from the queue until it meets a press of the given key. In the
// first round A, its character and Escape go, while the timer message between them and the later C
// stay.
TEST_F(Window, KeyPollingTakesKeysUpToTheOneLookedFor) {
    HWND w = Popup("x");
    ASSERT_NE(w, 0u);
    PostMessageA(w, WM_KEYDOWN, 'A', 0);
    PostMessageA(w, WM_CHAR, 'a', 0);
    PostMessageA(w, WM_TIMER, 5, 0);
    PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(w, WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(SEP1(VK_ESCAPE), 1);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER) << "other messages stay";
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, WPARAM('C')) << "later keys stay queued";
    // No press of Escape is queued this time, so the search runs through to the end: B and the key
    // release are both removed and the answer is 0.
    PostMessageA(w, WM_KEYDOWN, 'B', 0);
    PostMessageA(w, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(SEP1(VK_ESCAPE), 0) << "a key release is not a press";
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 0u) << "all keyboard messages removed";
    DestroyWindow(w);
}

TEST_F(Window, CursorOfAModuleBecomesTheClassCursor) {
    HWND w = Popup("x");
    ASSERT_NE(w, 0u);
    HCURSOR c = platform::ui::RegisterCursor(HINSTANCE(5), "Main");
    ASSERT_NE(c, 0u);
    // The cursor was registered as "Main", so the name is matched without regard to case.
    WND_SetCursor(w, HINSTANCE(5), "main");
    EXPECT_EQ(GetCursor(), c);
    EXPECT_EQ(HCURSOR(GetClassLongA(w, GCL_HCURSOR)), c);
    HCURSOR before = GetCursor();
    // An unknown name leaves the cursor as it was instead of clearing it.
    WND_SetCursor(w, HINSTANCE(5), "absent");
    EXPECT_EQ(GetCursor(), before);
    DestroyWindow(w);
}

// ---- Clipboard -------------------------------------------------------------------------

TEST_F(Window, ClipboardTextComesBackWithItsNul) {
    const char* text = "Mémoire\r\nTable à 4 pieds";
    CBST1(0, text);
    void* copy = nullptr;
    ASSERT_EQ(CBGT1(0, &copy), 1);
    ASSERT_NE(copy, nullptr);
    // The block is exactly as long as the text with its NUL, with no rounding up; the accents and
    // the line break come back byte for byte.
    size_t n = std::strlen(text) + 1;
    EXPECT_EQ(GlobalSize(GlobalHandle(copy)), SIZE_T(n));
    EXPECT_EQ(std::memcmp(copy, text, n), 0);
    EXPECT_EQ(MM1(&copy), 1);
    EXPECT_EQ(copy, nullptr);

    // The text set before is still on the clipboard, which is why the next read succeeds.
    CBST1(0, nullptr);
    ASSERT_EQ(CBGT1(0, &copy), 1) << "a null text leaves the clipboard alone";
    MM1(&copy);
    // Unlike a null pointer, an empty text is a text: it replaces the old one and reads back as a
    // lone NUL.
    CBST1(0, "");
    ASSERT_EQ(CBGT1(0, &copy), 1);
    EXPECT_EQ(static_cast<char*>(copy)[0], 0);
    MM1(&copy);
    EXPECT_EQ(CBGT1(0, nullptr), 0);
}

TEST_F(Window, ClipboardWithoutTextOrClosedGivesNothing) {
    // Starts as a non-null value so that the check below proves that a failed read sets the
    // pointer to null.
    void* copy = reinterpret_cast<void*>(1);
    EXPECT_EQ(CBGT1(0, &copy), 0) << "empty clipboard";
    EXPECT_EQ(copy, nullptr);
    CBST1(0, "abc");
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(CBGT1(0, &copy), 0);
    CBST1(0, "abc");
    // The handle stays in use after the window is destroyed. Neither reading nor writing works
    // with it, so "abc" survives the attempt to store "other".
    HWND gone = Popup("x");
    DestroyWindow(gone);
    EXPECT_EQ(CBGT1(gone, &copy), 0) << "the clipboard does not open for a dead owner";
    CBST1(gone, "other");
    ASSERT_EQ(CBGT1(0, &copy), 1);
    EXPECT_STREQ(static_cast<char*>(copy), "abc");
    MM1(&copy);
}

// ---- Message boxes ---------------------------------------------------------------------

TEST_F(Window, EngineWarningsGoThroughTheWindowSystem) {
    EXPECT_EQ(MSG_Warning(0, 0, nullptr, 202, nullptr), IDOK);
    const platform::ui::Event* e = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, "Attention");
    // The expected text is spelled with the single byte E9, the é of Windows-1252, so it does not
    // depend on how this source is encoded.
    EXPECT_EQ(e->text, "M\xE9moire insuffisante !");
    EXPECT_EQ(e->style & MB_ICONMASK, UINT(MB_ICONWARNING));
    EXPECT_EQ(e->result, IDOK);
    auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u) << "the engine's own log still sees it";
    EXPECT_EQ(log[0].text, e->text);
}

TEST_F(Window, QueuedAnswersFromEitherSideAreUsed) {
    // Answers can be queued in the platform layer or in the engine's hook, and each is used for
    // one box.
    platform::ui::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MSG_YesNo(0, 0, nullptr, 202, nullptr), IDNO);
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox)->result, IDNO);
    orvex::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MSG_YesNo(0, 0, nullptr, 202, nullptr), IDNO);
    // A warning has only an OK button, so the queued IDNO cannot be given and IDOK comes back. It
    // is consumed all the same: the next question gets its default, IDYES.
    orvex::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MSG_Warning(0, 0, nullptr, 202, nullptr), IDOK) << "not a button of the box";
    EXPECT_EQ(MSG_YesNo(0, 0, nullptr, 202, nullptr), IDYES) << "the answer was used up";
    // The low four bits of the style choose the set of buttons, and 0x0F is none of the known
    // sets.
    EXPECT_EQ(orvex::ShowMessageBox("x", "y", 0x0F), 0) << "unknown button set";
}

TEST_F(Window, TheActiveWindowOwnsTheBoxAndGetsItsFocusBack) {
    HWND owner = Popup("Plan");
    HWND edit = CreateWindowExA(0, "Edit", "12", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, owner,
                                HMENU(100), 0, nullptr);
    ShowWindow(owner, SW_SHOW);
    SetActiveWindow(owner);
    SetFocus(edit);
    HCURSOR wait = LoadCursorA(0, MAKEINTRESOURCEA(32514));
    SetCursor(wait);
    // Takes focus and cursor away while the box is up, as a real box would, so that the checks
    // below show them being restored. It also records which owner it was given.
    class Front : public platform::ui::Backend {
      public:
        int ShowMessageBox(const platform::ui::MessageBoxRequest& r) override {
            owner = r.owner;
            SetFocus(0);
            SetCursor(0);
            return r.defaultButton;
        }
        // Ends the dialog at once, so a dialog opened by mistake could not hang the test.
        void DriveModalDialog(HWND d, std::string_view) override { EndDialog(d, IDCANCEL); }
        void ModalDialogEnded(HWND, int) override {}
        void ModelessDialogCreated(HWND, std::string_view) override {}
        bool ChooseFile(const platform::ui::FileRequest&, platform::ui::FileAnswer*) override {
            return false;
        }
        bool ChooseFolder(HWND, std::string_view, std::string_view, std::string*) override {
            return false;
        }
        bool ChoosePrinter(HWND, platform::ui::PrintAnswer*) override { return false; }
        UINT TrackPopupMenu(HMENU, int, int, HWND) override { return 0; }
        bool WaitForInput() override { return false; }
        HWND owner = 0;
    } front;
    // front lives on the stack, so the backend has to be reset before the test returns.
    platform::ui::SetBackend(&front);
    // No owner is passed, yet the box gets one: the active window steps in.
    MSG_Information(0, 0, nullptr, 202, nullptr);
    platform::ui::SetBackend(nullptr);
    EXPECT_EQ(front.owner, owner);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetCursor(), wait);
    DestroyWindow(owner);
}

} // namespace
