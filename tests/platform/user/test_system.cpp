/*
 * Checks the desktop services around windows: message boxes, the clipboard, menus, and the screen,
 * cursor and key state. A test queues its answer on the driver first, then makes the call that
 * would show a box or a pop-up; the call takes its result from the queue, and the event log tells
 * what was asked. A test may also install its own back end in place of the driver, and must remove
 * it before that local object goes out of scope. The answer queue, back end, key state and
 * clipboard are reached through global calls, so the order of calls within a test matters.
 */
#include "user_fixture.h"

#include "platform/kernel/heap.h"
#include "platform/user/clipboard.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"

#include <cstring>
#include <thread>

namespace {

using platform::ui::EventKind;

class MessageBoxes : public UserTest {};

TEST_F(MessageBoxes, QueuedAnswerIsReturnedAndTheBoxIsLogged) {
    // The answer has to be queued before the call, because MessageBoxA returns at once with what
    // it finds there.
    platform::ui::QueueMessageBoxAnswer(IDNO);
    int r = MessageBoxA(0, "Mémoire insuffisante !", "Attention", MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(r, IDNO);
    const auto* e = platform::ui::LastEvent(EventKind::MessageBox);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, "Attention");
    // The text is kept as the program's Windows-1252 bytes.
    EXPECT_EQ(e->text, std::string("M\xE9moire insuffisante !"));
    EXPECT_EQ(e->style, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(e->result, IDNO);
}

// Each row gives a style, an optional queued answer and the button expected. MB_DEFBUTTON2 picks
// the second button, so with Abort, Retry and Ignore the result is IDRETRY.
TEST_F(MessageBoxes, DefaultButtonsAndAnswersThatDoNotFit) {
    struct Case {
        UINT style;
        int queued; // 0: none
        int expected;
    } cases[] = {
        {MB_OK, 0, IDOK},
        {MB_OKCANCEL, 0, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, 0, IDYES}, // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, 0, IDRETRY},
        {MB_RETRYCANCEL, IDCANCEL, IDCANCEL},
        {MB_YESNO, IDOK, IDYES}, // not a button of this box: default
        {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
    };
    for (const auto& c : cases) {
        // An answer that does not fit is still used up. If the IDOK of the MB_YESNO row stayed
        // queued, the next box would meet it before IDIGNORE and fall back to its own default.
        if (c.queued) platform::ui::QueueMessageBoxAnswer(c.queued);
        EXPECT_EQ(MessageBoxA(0, "x", "y", c.style), c.expected) << std::hex << c.style;
    }
    SetLastError(0);
    // The low bits of the style select the set of buttons, and 7 names no set, so the call returns
    // 0 instead of a button.
    EXPECT_EQ(MessageBoxA(0, "x", "y", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
    // An owner that is not a window makes the call fail with 0, though the style is valid.
    EXPECT_EQ(MessageBoxA(0x1234, "x", "y", MB_OK), 0);
    // Null text and caption are accepted, and a null caption is shown as "Error".
    EXPECT_EQ(MessageBoxA(0, nullptr, nullptr, MB_OK), IDOK);
    ASSERT_NE(platform::ui::LastEvent(EventKind::MessageBox), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::MessageBox)->caption, "Error");
}

// A front end that answers every box with Cancel and records the requests.
class CancelAll : public platform::ui::Backend {
  public:
    int boxes = 0;
    // Returns Cancel even for a box without that button; the caller has to check the answer
    // against r.buttons. The list of the latest request replaces the previous one.
    int ShowMessageBox(const platform::ui::MessageBoxRequest& r) override {
        ++boxes;
        lastButtons = r.buttons;
        return IDCANCEL;
    }
    // Ends the dialog from inside the driving call, and 77 comes out as the result of
    // DialogBoxParamA.
    void DriveModalDialog(HWND d, std::string_view) override { EndDialog(d, 77); }
    // The remaining overrides do nothing or refuse with false or 0, and leave the answer objects
    // they receive untouched.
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
    std::vector<int> lastButtons;
};

TEST_F(MessageBoxes, AnotherBackEndTakesOver) {
    CancelAll front;
    platform::ui::SetBackend(&front);
    EXPECT_EQ(MessageBoxA(0, "x", "y", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(front.lastButtons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    // An answer the box does not have falls back to its default.
    EXPECT_EQ(MessageBoxA(0, "x", "y", MB_YESNO), IDYES);
    // The template must be registered under the name that DialogBoxParamA asks for below.
    RegisterEditTemplate();
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, nullptr, LPARAM(0)), 77);
    // The back end is held by pointer and front is a local, so it must be uninstalled before the
    // test returns. The next box is answered by the driver again, which is why front counts 2
    // boxes and not 3.
    platform::ui::SetBackend(nullptr);
    EXPECT_EQ(MessageBoxA(0, "x", "y", MB_OKCANCEL), IDOK);
    EXPECT_EQ(front.boxes, 2);
}

// A front end that counts what it is told.
class Watcher : public CancelAll {
  public:
    std::vector<HWND> changed, destroyed;
    void WindowChanged(HWND h) override {
        changed.push_back(h);
        // Reading the window back from here is allowed and tells nothing new.
        SendMessageA(h, LB_GETCOUNT, 0, 0);
        // This does change the list. If the nested change were reported too, WindowChanged would
        // call itself without end; the counts in the tests show that it is not.
        SendMessageA(h, LB_ADDSTRING, 0, "re-entry");
    }
    void WindowDestroyed(HWND h) override { destroyed.push_back(h); }
};

TEST_F(MessageBoxes, AFrontEndHearsOfChangesButNotOfReadings) {
    Watcher front;
    // The list is created before the watcher is installed, so its creation is not among the
    // recorded changes.
    HWND list = CreateWindowExA(0, "ListBox", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    platform::ui::SetBackend(&front);
    SendMessageA(list, LB_ADDSTRING, 0, "a");
    EXPECT_EQ(front.changed, (std::vector<HWND>{list}));
    // Reading the count or an item must leave the number of reports at 1.
    SendMessageA(list, LB_GETCOUNT, 0, 0);
    char text[8];
    SendMessageA(list, LB_GETTEXT, 0, text);
    EXPECT_EQ(front.changed.size(), 1u);
    ShowWindow(list, SW_SHOWNA);
    EnableWindow(list, FALSE);
    // One report each for the added string, ShowWindow and EnableWindow makes 3.
    EXPECT_EQ(front.changed.size(), 3u);
    // The window is destroyed while the watcher is still installed, since otherwise destroyed
    // would stay empty.
    DestroyWindow(list);
    EXPECT_EQ(front.destroyed, (std::vector<HWND>{list}));
    platform::ui::SetBackend(nullptr);
}

// Styles and ids changed through either width of the window-value calls are changes a front
// end must hear of; user data is not.
TEST_F(MessageBoxes, AFrontEndHearsOfStyleChangesThroughBothValueCalls) {
    Watcher front;
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    platform::ui::SetBackend(&front);
    // Created before the back end was set, the window has reported nothing yet, so this call
    // accounts for the first report.
    SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_DISABLED);
    EXPECT_EQ(front.changed.size(), 1u);
    SetWindowLongPtrA(w, GWL_STYLE, WS_POPUP);
    SetWindowLongPtrA(w, GWL_ID, 12);
    // One report from SetWindowLongA and two from SetWindowLongPtrA, for the style and the id,
    // make 3. The user data below must leave it there.
    EXPECT_EQ(front.changed.size(), 3u);
    SetWindowLongPtrA(w, GWLP_USERDATA, 5);
    EXPECT_EQ(front.changed.size(), 3u);
    platform::ui::SetBackend(nullptr);
    DestroyWindow(w);
}

class Clipboard : public UserTest {};

TEST_F(Clipboard, TextSetThenReadGivesTheSameBytes) {
    const char text[] = "Plan de cuisine – côté évier";
    // sizeof text counts bytes including the terminating NUL, which CF_TEXT data needs to mark its
    // end.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    // On success the clipboard takes ownership of the block, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(0));
    // The handle still belongs to the clipboard: it may be locked and read, but not freed.
    HGLOBAL got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, 0u);
    ASSERT_EQ(GlobalSize(got), sizeof text);
    const char* p = static_cast<const char*>(GlobalLock(got));
    EXPECT_EQ(std::memcmp(p, text, sizeof text), 0); // terminating NUL included
    GlobalUnlock(got);
    CloseClipboard();
}

TEST_F(Clipboard, NeedsToBeOpenAndOwnsItsBlocks) {
    // The live block count is taken first, so that the comparison near the end shows whether the
    // clipboard freed both blocks it was given.
    size_t before = platform::HeapLiveBlocks();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    SetLastError(0);
    // A refused call leaves the block with the caller, which is why the same block can be handed
    // over again below.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0xDEAD), 0u); // not a heap block
    SetClipboardData(CF_TEXT, block);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 4);
    SetClipboardData(CF_TEXT, second); // the first block is freed
    // The flags of a freed handle read as GMEM_INVALID_HANDLE, which shows that replacing the
    // CF_TEXT data released the old block. The format is still counted once.
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
    EXPECT_EQ(CountClipboardFormats(), 1);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(platform::HeapLiveBlocks(), before);
    EXPECT_EQ(CountClipboardFormats(), 0);
    // Another thread can't open it while it is open here.
    ASSERT_TRUE(OpenClipboard(0));
    // Starts as TRUE so that the check passes only if the thread ran and was refused. The join
    // comes before the read, so the two threads do not race on it.
    BOOL other = TRUE;
    std::thread([&] { other = OpenClipboard(0); }).join();
    EXPECT_FALSE(other);
    CloseClipboard();
}

class Menus : public UserTest {};

TEST_F(Menus, ItemsStatesAndPopups) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(file, MF_STRING, 100, "&Ouvrir..."));
    ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, 101, "Fermer"));
    // With MF_POPUP the id parameter carries the handle of the pop-up, and from then on the pop-up
    // belongs to the bar.
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, file, "&Fichier"));
    // Inserting at position 1 pushes the separator down, so the order becomes Ouvrir, Vue,
    // separator, Fermer.
    ASSERT_TRUE(InsertMenuA(file, 1, MF_BYPOSITION | MF_STRING | MF_CHECKED, 102, "Vue"));
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 1), 102u);
    // An item that opens a pop-up has no command id and reports -1.
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    // By command, searched through the pop-ups of the bar.
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), BOOL(MF_GRAYED));
    // Both calls return the previous state, not the new one. This one also greys the item again,
    // which the description below relies on.
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_GRAYED), BOOL(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(bar, 102, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), DWORD(-1));
    // For an item with a pop-up, the high byte of the state holds the number of items in that
    // pop-up, here 4.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 4u);
    char text[32];
    // The length counts the ampersand and the three dots: 1 + 6 + 3 = 10, without the NUL.
    EXPECT_EQ(GetMenuStringA(bar, 100, text, sizeof text, MF_BYCOMMAND), 10);
    EXPECT_STREQ(text, "&Ouvrir...");
    // The pop-up's items are indented by two spaces and a tab separates text from id. Vue shows no
    // mark because it was unchecked above.
    EXPECT_EQ(platform::ui::DescribeMenu(bar),
              "&Fichier >\n  &Ouvrir...\t100\n  Vue\t102\n  -\n  Fermer\t101 [grayed]\n");
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file)); // the pop-up went with its item
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

TEST_F(Menus, PopupMenuAnswersFromTheDriver) {
    RegisterRecordingClass();
    HWND w =
        CreateWindowExA(0, "Recorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 200, "Copier");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 201, "Coller");
    // Answers are taken in the order queued, one per call. The greyed 201 must be used up although
    // it gives 0, or it would come ahead of the 200 queued later.
    platform::ui::QueueMenuAnswer(200);
    platform::ui::QueueMenuAnswer(201);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, w, nullptr), 200);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, w, nullptr), 0); // greyed
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, w, nullptr), 0); // nothing queued
    // Without TPM_RETURNCMD the command is posted to the owner.
    platform::ui::QueueMenuAnswer(200);
    // Clearing the log makes its first entry the first message of this tracking call, which must
    // be WM_INITMENUPOPUP.
    Log().clear();
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 10, 10, 0, w, nullptr));
    MSG m;
    // The command is posted, not sent, so it has to be fetched from the queue.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_COMMAND);
    EXPECT_EQ(m.wParam, 200u);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].message, WM_INITMENUPOPUP);
    ASSERT_NE(platform::ui::LastEvent(EventKind::PopupMenu), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::PopupMenu)->result, 200);
    DestroyMenu(popup);
}

TEST_F(Menus, AWindowsMenuBarShrinksItsClientAreaAndGoesWithIt) {
    RegisterRecordingClass();
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "Aide");
    HWND w =
        CreateWindowExA(0, "Recorder", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, bar, 0, nullptr);
    RECT c;
    GetClientRect(w, &c);
    // The height loses the top and bottom frame of 4 each, the caption of 19 and the menu bar of
    // 19, leaving 154.
    EXPECT_EQ(c.bottom, 200 - 4 - 4 - 19 - 19);
    EXPECT_EQ(GetMenu(w), bar);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));
}

class SystemState : public UserTest {};

TEST_F(SystemState, ScreenWorkAreaAndMetricsHaveFixedDefaults) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1280);
    // The default work area leaves 40 pixels free at the bottom: 1024 - 40 = 984, and after the
    // resize below 600 - 40 = 560.
    EXPECT_EQ(work.bottom, 984);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    platform::ui::SetScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 560);
    // An area set explicitly replaces the one worked out from the screen size.
    RECT area{0, 30, 800, 600};
    platform::ui::SetWorkArea(&area);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.top, 30);
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, &work, 0));
}

TEST_F(SystemState, CursorsAndKeys) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
    HCURSOR wait = LoadCursorA(0, IDC_WAIT);
    ASSERT_NE(arrow, 0u);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursorA(0, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorA(0, "Main"), 0u);
    // Instance 7 has no cursor of this name until RegisterCursor adds one; after that the name is
    // found whatever its case.
    EXPECT_EQ(LoadCursorA(7, "Main"), 0u);
    HCURSOR custom = platform::ui::RegisterCursor(7, "MAIN");
    EXPECT_EQ(LoadCursorA(7, "main"), custom);
    // SetCursor returns the previous cursor, and there is none at the start.
    EXPECT_EQ(SetCursor(arrow), 0u);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // An unknown handle is refused and the current cursor stays in place.
    EXPECT_EQ(SetCursor(0xBAD), 0u);
    EXPECT_EQ(GetCursor(), wait);

    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    platform::ui::PressKey(VK_ESCAPE);
    // The low bit means pressed since the last query, and reading it clears it.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 1, 1);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0); // reported once
    platform::ui::SetKeyDown(VK_SHIFT, true);
    // A key held down sets the top bit of the 16-bit result, which makes it negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    platform::ui::SetKeyDown(VK_SHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    platform::ui::SetKeyToggled(VK_CAPITAL, true);
    // For GetKeyState the low bit is the toggle state, which is separate from whether the key is
    // held.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    MessageBeep(MB_ICONWARNING);
    ASSERT_NE(platform::ui::LastEvent(EventKind::Beep), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::Beep)->style, MB_ICONWARNING);
}

} // namespace
