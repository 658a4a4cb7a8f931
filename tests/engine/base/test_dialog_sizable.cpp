// The resizable dialog: items laid out again around the grid, the window position and the
// search text kept in the registry.
#include "test_dialog_support.h"

#include "engine/base/dw_cdlg.h"
#include "engine/base/registry.h"
#include "platform/user/message.h"
#include "platform/user/system.h"

#include <cstring>
#include <string>
#include <vector>

using dlgtest::DialogTest;
using dlgtest::ItemText;
using dlgtest::WindowRect;

namespace {

// Checks how CSizableDialog lays its items out after WM_SIZE and keeps its place and search text
// in the registry. Starting a dialog sorts the items around grid 580 into rightItems and
// lowerItems and records the client size; a later WM_SIZE turns the difference into lastDx and
// lastDy, which shift those items and stretch the grid. Tests write registry values before the
// dialog starts and read them back after a button press, Destroy or the destructor. Template
// coordinates are dialog units, while the sizes sent are pixels.
const char* const kTemplates = R"(
Dlg_Sizable DIALOG 0, 0, 300, 200
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Liste"
FONT 8, "Helv"
BEGIN
    LISTBOX 580, 10, 10, 200, 150
    PUSHBUTTON "Ajouter", 10, 220, 10, 70, 14
    LTEXT "Recherche :", 11, 10, 160, 60, 8
    EDITTEXT 132, 10, 170, 100, 12
    PUSHBUTTON "Rec&hercher", 1850, 120, 170, 60, 14
    PUSHBUTTON "Annuler", IDCANCEL, 220, 150, 70, 14
    DEFPUSHBUTTON "OK", IDOK, 220, 180, 70, 14
END

Dlg_Sizable_Small DIALOG 0, 0, 400, 200
STYLE WS_POPUP | WS_CAPTION | WS_THICKFRAME
BEGIN
    LISTBOX 580, 10, 10, 40, 20
    PUSHBUTTON "Ajouter", 10, 300, 10, 70, 14
    DEFPUSHBUTTON "OK", IDOK, 300, 180, 70, 14
END

Dlg_NoGrid DIALOG 0, 0, 200, 100
BEGIN
    EDITTEXT 132, 10, 10, 100, 12
    DEFPUSHBUTTON "OK", IDOK, 10, 60, 70, 14
END
)";

const char* const kBase = "Software\\Orvex Tests";
const char* const kKey = "Software\\Orvex Tests\\Liste";

std::vector<int32_t> Ids(const LIST& list) {
    std::vector<int32_t> out(size_t(list.count));
    if (list.count) list.GetItems(out.data(), 0, list.count, 0);
    return out;
}

// A registry value's type and bytes; type REG_NONE when it is missing.
struct Value {
    DWORD type = REG_NONE;
    std::string bytes;
};
// A value above 512 bytes makes the query fail and reads as missing. A stored NUL stays in bytes,
// so comparisons must count it.
Value ReadValue(const char* key, const char* name) {
    Value v;
    HKEY h = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return v;
    char data[512];
    DWORD size = sizeof data, type = 0;
    if (RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
        ERROR_SUCCESS) {
        v.type = type;
        v.bytes.assign(data, size);
    }
    RegCloseKey(h);
    return v;
}

// The size is passed apart from the text so that a value can be stored without its NUL.
void WriteText(const char* name, const char* text, DWORD size) {
    ASSERT_EQ(REG_WriteEntry(HKEY_CURRENT_USER, kKey, name, REG_BINARY, text, size), ERROR_SUCCESS);
}
void WriteText(const char* name, const char* text) {
    WriteText(name, text, DWORD(std::strlen(text) + 1));
}

class Sizable : public DialogTest {
  protected:
    // The base set-up resets the window system, so the templates have to be added after it.
    void SetUp() override {
        DialogTest::SetUp();
        AddTemplates(kTemplates);
    }
    // A dialog with the registry keys set.
    struct Dlg : CSizableDialog {
        // Both keys together name kKey, which ReadValue and WriteText use directly. The dialog
        // holds the pointers themselves, so the texts must outlive it, as literals do.
        explicit Dlg(const char* name = "Dlg_Sizable") : CSizableDialog(0, name, 0) {
            keyBase = kBase;
            dialogKey = "Liste";
        }
    };
};

TEST_F(Sizable, ItemsRightOfAndBelowTheGridAreFound) {
    Dlg d;
    EXPECT_EQ(d.keyBase, kBase);
    CSizableDialog fresh(0, "Dlg_Sizable", 0);
    EXPECT_EQ(fresh.keyBase, nullptr);
    EXPECT_EQ(fresh.dialogKey, nullptr);
    EXPECT_EQ(fresh.searchFlag, 0);
    // In template units the grid ends at x 210 and y 160. Button 10 starts at x 220 and item 132
    // at y 170, so one is right and the other below; IDCANCEL at 220, 150 is right of the grid but
    // not below it.
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    // The static text whose top is on the grid's bottom edge is in neither list; OK is in both.
    EXPECT_EQ(Ids(d.rightItems), (std::vector<int32_t>{10, IDCANCEL, IDOK}));
    EXPECT_EQ(Ids(d.lowerItems), (std::vector<int32_t>{132, 1850, IDOK}));
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(d.lastWidth, client.right);
    EXPECT_EQ(d.lastHeight, client.bottom);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(d.clientOrigin.x, origin.x);
    EXPECT_EQ(d.clientOrigin.y, origin.y);
    EXPECT_EQ(SendDlgItemMessageA(h, 132, EM_GETLIMITTEXT, 0, 0), 80);
}

TEST_F(Sizable, ResizeBelowTheMinimumLaysOutAsFor320By240) {
    Dlg d;
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    int w0 = d.lastWidth, h0 = d.lastHeight;
    RECT grid0 = WindowRect(GetDlgItem(h, 580)), add0 = WindowRect(GetDlgItem(h, 10));
    RECT edit0 = WindowRect(GetDlgItem(h, 132)), ok0 = WindowRect(GetDlgItem(h, IDOK));
    RECT text0 = WindowRect(GetDlgItem(h, 11));
    // The message is sent without moving the window, so the handler alone does the layout. 200 by
    // 100 is raised to 320 by 240 first, and the deltas are taken from that.
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100));
    int dx = 320 - w0, dy = 240 - h0;
    EXPECT_EQ(d.lastWidth, 320);
    EXPECT_EQ(d.lastHeight, 240);
    EXPECT_EQ(d.lastDx, dx);
    EXPECT_EQ(d.lastDy, dy);
    RECT grid = WindowRect(GetDlgItem(h, 580)), add = WindowRect(GetDlgItem(h, 10));
    RECT edit = WindowRect(GetDlgItem(h, 132)), ok = WindowRect(GetDlgItem(h, IDOK));
    RECT text = WindowRect(GetDlgItem(h, 11));
    EXPECT_EQ(grid.left, grid0.left);
    // The grid keeps its left edge and takes up both deltas in its size.
    EXPECT_EQ(grid.right - grid.left, grid0.right - grid0.left + dx);
    EXPECT_EQ(grid.bottom - grid.top, grid0.bottom - grid0.top + dy);
    EXPECT_EQ(add.left, add0.left + dx);
    EXPECT_EQ(add.top, add0.top);
    // Item 132 is in lowerItems alone, so it shifts by dy and keeps its left edge; OK is in both
    // lists and shifts both ways.
    EXPECT_EQ(edit.left, edit0.left);
    EXPECT_EQ(edit.top, edit0.top + dy);
    EXPECT_EQ(ok.left, ok0.left + dx);
    EXPECT_EQ(ok.top, ok0.top + dy);
    EXPECT_EQ(ok.right - ok.left, ok0.right - ok0.left) << "moved, not resized";
    EXPECT_EQ(text.left, text0.left);
    EXPECT_EQ(text.top, text0.top);

    // The same size again changes nothing and leaves deltas of 0.
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    // Deltas count from the last accepted size, so repeating a size must not shift the items a
    // second time.
    EXPECT_EQ(d.lastDx, 0);
    EXPECT_EQ(d.lastDy, 0);
    EXPECT_EQ(WindowRect(GetDlgItem(h, 10)).left, add.left);
}

TEST_F(Sizable, ResizeThatWouldTurnTheGridInsideOutIsRefused) {
    Dlg d("Dlg_Sizable_Small");
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    int w0 = d.lastWidth, h0 = d.lastHeight;
    RECT add0 = WindowRect(GetDlgItem(h, 10)), grid0 = WindowRect(GetDlgItem(h, 580));
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10));
    // A refused size also leaves lastWidth and lastHeight alone; otherwise the next delta would
    // count from a layout that was not applied.
    EXPECT_EQ(d.lastDx, 0);
    EXPECT_EQ(d.lastDy, 0);
    EXPECT_EQ(d.lastWidth, w0);
    EXPECT_EQ(d.lastHeight, h0);
    EXPECT_EQ(WindowRect(GetDlgItem(h, 10)).left, add0.left);
    EXPECT_EQ(WindowRect(GetDlgItem(h, 580)).right, grid0.right);
}

TEST_F(Sizable, WithoutAGridOnlyTheSizeIsFollowed) {
    Dlg d("Dlg_NoGrid");
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    // Without item 580 both lists stay empty, so OK keeps its place although the new size is
    // recorded.
    EXPECT_EQ(d.rightItems.count, 0);
    EXPECT_EQ(d.lowerItems.count, 0);
    RECT ok0 = WindowRect(GetDlgItem(h, IDOK));
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
    EXPECT_EQ(d.lastWidth, 500);
    EXPECT_EQ(d.lastHeight, 400);
    EXPECT_EQ(WindowRect(GetDlgItem(h, IDOK)).top, ok0.top);
}

TEST_F(Sizable, StoredPositionIsRestored) {
    // The fields are left, top, width and height, so this window spans 100 to 500 across and 120
    // to 420 down.
    WriteText("Pos", "100,120,400,300");
    Dlg d;
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    RECT r = WindowRect(h);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
}

TEST_F(Sizable, StoredPositionsOffTheWorkAreaOrMalformedAreIgnored) {
    // Where the dialog goes without any stored position.
    RECT plain{};
    {
        Dlg d;
        ASSERT_NE(d.DoModless(), 0u);
        plain = WindowRect(d.window);
        d.keyBase = nullptr; // the destructor must not store this one
    }
    RECT work = platform::ui::WorkArea();
    // More than 10 pixels of the window must lie inside the work area. A left edge at work.right -
    // 11 leaves 11 and is used; one at work.right - 10 leaves 10 and is refused. On the other
    // side, a width of 400 starting at work.left + 11 - 400 again leaves 11. Width and height must
    // also exceed 10, and a missing or non-numeric field refuses the whole text.
    struct Case {
        std::string pos;
        bool used;
    } cases[] = {
        {"100,120,400,300", true},
        {std::to_string(work.right - 11) + ",100,400,300", true},
        {std::to_string(work.right - 10) + ",100,400,300", false},
        {"100," + std::to_string(work.bottom - 10) + ",400,300", false},
        {std::to_string(work.left + 11 - 400) + ",100,400,300", true},
        {std::to_string(work.left + 10 - 400) + ",100,400,300", false},
        {"100," + std::to_string(work.top + 10 - 300) + ",400,300", false},
        {"5000,5000,400,300", false},
        {"100,120,10,300", false},
        {"100,120,400,10", false},
        {"100,120,11,11", true},
        {"100,120,400", false},
        {"gauche,haut,400,300", false},
        {"", false},
    };
    for (const Case& c : cases) {
        WriteText("Pos", c.pos.c_str());
        Dlg d;
        HWND h = d.DoModless();
        ASSERT_NE(h, 0u);
        RECT r = WindowRect(h);
        if (c.used) {
            // stoi stops at the first comma and so yields the left field.
            EXPECT_EQ(r.left, std::stoi(c.pos)) << c.pos;
            EXPECT_NE(r.right, plain.right) << c.pos;
        } else {
            EXPECT_EQ(r.left, plain.left) << c.pos;
            EXPECT_EQ(r.top, plain.top) << c.pos;
            EXPECT_EQ(r.right, plain.right) << c.pos;
        }
        d.keyBase = nullptr;
    }
}

TEST_F(Sizable, OkAndCancelKeepTheWindowPlace) {
    for (int button : {IDOK, IDCANCEL}) {
        // The script is queued first because DoModal does not return until the dialog ends. It
        // moves the window before the press, so the moved place must be the stored one.
        platform::ui::QueueDialogScript(
            "Dlg_Sizable", platform::ui::DialogScript()
                               .Call([](HWND h) { MoveWindow(h, 40, 50, 500, 400, TRUE); })
                               .PressButton(button));
        Dlg d;
        EXPECT_EQ(d.DoModal(), button);
        Value v = ReadValue(kKey, "Pos");
        EXPECT_EQ(v.type, REG_BINARY);
        // The text has 13 characters, and the length 14 takes in the NUL.
        EXPECT_EQ(v.bytes, std::string("40,50,500,400", 14)) << "with its NUL";
        // Removed so that the second button has to write the value itself.
        REG_DeleteEntry(HKEY_CURRENT_USER, kKey, "Pos");
    }
}

TEST_F(Sizable, ModalDialogKeepsTheStoredSizeButIsCentredAgain) {
    WriteText("Pos", "100,120,400,300");
    RECT seen{};
    // The rectangle is taken while the dialog runs, as the window is gone after DoModal.
    platform::ui::QueueDialogScript(
        "Dlg_Sizable", platform::ui::DialogScript().Call([&](HWND h) { seen = WindowRect(h); }));
    Dlg d;
    d.DoModal();
    RECT work = platform::ui::WorkArea();
    EXPECT_EQ(seen.right - seen.left, 400);
    EXPECT_EQ(seen.bottom - seen.top, 300);
    // The left edge is rounded to a multiple of 8: in a work area 1366 wide, (1366 - 400) / 2 =
    // 483, and (483 + 4) / 8 * 8 = 480. The top is not rounded.
    EXPECT_EQ(seen.left, ((work.right - work.left - 400) / 2 + 4) / 8 * 8);
    EXPECT_EQ(seen.top, (work.bottom - work.top - 300) / 2);
}

TEST_F(Sizable, WithoutBothKeysNothingIsReadOrWritten) {
    WriteText("Pos", "100,120,400,300");
    WriteText("SearchText", "évier");
    // Pass 0 clears dialogKey and pass 1 clears keyBase, so either one missing is enough to switch
    // the registry off.
    for (int which = 0; which < 2; ++which) {
        Dlg d;
        (which ? d.keyBase : d.dialogKey) = nullptr;
        HWND h = d.DoModless();
        ASSERT_NE(h, 0u);
        EXPECT_NE(WindowRect(h).left, 100);
        EXPECT_EQ(ItemText(h, 132), "");
        MoveWindow(h, 1, 2, 300, 300, TRUE);
        d.Destroy();
        EXPECT_EQ(ReadValue(kKey, "Pos").bytes, std::string("100,120,400,300", 16));
    }
}

TEST_F(Sizable, DestroyAndTheDestructorKeepThePlaceOfALiveModelessDialog) {
    {
        Dlg d;
        HWND h = d.DoModless();
        ASSERT_NE(h, 0u);
        MoveWindow(h, 10, 20, 400, 350, TRUE);
        // The place can be read just as long as the window exists, so Destroy has to store it
        // before the window goes.
        d.Destroy();
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(ReadValue(kKey, "Pos").bytes, std::string("10,20,400,350", 14));
    }
    {
        Dlg d;
        HWND h = d.DoModless();
        ASSERT_NE(h, 0u);
        // Left 10 also shows that the first dialog's destructor, run after Destroy, did not
        // overwrite the stored place.
        EXPECT_EQ(WindowRect(h).left, 10) << "restored";
        MoveWindow(h, 30, 40, 410, 360, TRUE);
    } // destructor
    EXPECT_EQ(ReadValue(kKey, "Pos").bytes, std::string("30,40,410,360", 14));
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Sizable, SearchTextIsRestoredAndSavedByTheSearchButton) {
    WriteText("SearchText", "évier");
    Dlg d;
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ItemText(h, 132), "évier");
    d.searchFlag = 1;
    ASSERT_TRUE(platform::ui::TypeText(h, 132, "plan de travail"));
    EXPECT_EQ(d.searchFlag, 0) << "a changed search text clears the flag";
    EXPECT_EQ(ReadValue(kKey, "SearchText").bytes, std::string("évier", 6)) << "not saved yet";
    ASSERT_TRUE(platform::ui::Press(h, 1850));
    Value v = ReadValue(kKey, "SearchText");
    EXPECT_EQ(v.type, REG_BINARY);
    EXPECT_EQ(v.bytes, std::string("plan de travail", 16));
    EXPECT_TRUE(IsWindow(h)) << "other commands are ignored";
    EXPECT_EQ(d.SaveSearchText(), 1);
}

TEST_F(Sizable, AnOverlongStoredSearchTextIsNotRead) {
    // With its NUL this is 101 bytes, more than the dialog accepts; the edit then stays empty
    // rather than showing a cut text.
    std::string longText(100, 'x');
    WriteText("SearchText", longText.c_str());
    Dlg d;
    HWND h = d.DoModless();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ItemText(h, 132), "");
    std::string unterminated = "abc";
    // Three bytes are stored without a NUL, so the reader has to end the text from the value's
    // size.
    WriteText("SearchText", unterminated.data(), 3);
    Dlg e;
    HWND g = e.DoModless();
    ASSERT_NE(g, 0u);
    EXPECT_EQ(ItemText(g, 132), "abc") << "read up to its end, never past it";
}

} // namespace
