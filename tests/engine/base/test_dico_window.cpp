// Windows, menus and the language combo translated with the engine dictionary; message boxes
// through the window system, focus and cursor kept.
#include "test_dico_support.h"

#include "engine/base/dico_window.h"
#include "engine/base/msg.h"
#include "platform/user/menu.h"
#include "platform/user/message_box.h"
#include "platform/user/message.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

using dicotest::Build;
using dicotest::DicoTest;

namespace {

// Checks that windows, menus and the language combo get their texts from the engine's dictionary,
// using the simulated window system. The fixture writes a small French and English dictionary to
// drive C:, has the engine reload it and makes English current, so a French source text should
// come out as its English column. Tests then build windows with French texts, make one translating
// call and read the texts back. The language, the window system and the message box hook are
// global state, so a test that changes the last one takes it away again.
class DicoWindows : public DicoTest {
  protected:
    void SetUp() override {
        // The base fixture goes first: it maps drive C:, which the Save below writes to.
        DicoTest::SetUp();
        platform::ui::Reset();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "TestFrame";
        ASSERT_NE(RegisterClassA(&wc), 0);
        DICO d;
        Build(d, {"Ident", "FRA", "ENG"},
              {{"", "Fenêtre", "Window"},
               {"", "Annuler", "Cancel"},
               {"", "&Fichier", "&File"},
               {"", "&Ouvrir...", "&Open..."},
               {"", "Récents", "Recent"},
               {"", "Quitter", "Quit"},
               {"", "Valeur", "Value"}});
        // The local DICO only produces the file. The engine's own dictionary gets these rows at
        // the reload, so the save has to come first.
        ASSERT_EQ(d.Save(Engine("dico.lng").c_str()), 1);
        d.Destroy();
        DICO_ReloadEngineDictionary(nullptr);
        DICO_SetCurLang(DICO_LANG_ENG);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the window system first, then the folder and the
        // dictionary.
        platform::ui::Reset();
        DicoTest::TearDown();
    }
    // Texts longer than 255 characters are cut. The buffer starts empty, so a failed read gives
    // "".
    static std::string Text(HWND h) {
        char buffer[256] = "";
        GetWindowTextA(h, buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(DicoWindows, AWindowItsChildrenAndItsMenuAreTranslated) {
    HWND frame = CreateWindowExA(0, "TestFrame", "Fenêtre", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                                 0, 0, nullptr);
    ASSERT_NE(frame, 0u);
    HWND button =
        CreateWindowExA(0, "Button", "Annuler", WS_CHILD, 0, 0, 50, 14, frame, 0, 0, nullptr);
    // An untranslatable empty text with a child of its own: "Valeur" is a grandchild of the frame
    // and is reached only if the walk goes on below this window.
    HWND group = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 20, 50, 14, frame, 0, 0, nullptr);
    HWND inner =
        CreateWindowExA(0, "Static", "Valeur", WS_CHILD, 0, 0, 50, 14, group, 0, 0, nullptr);
    // Holds the same text as the button, so a difference in outcome can only come from the window
    // class.
    HWND edit =
        CreateWindowExA(0, "Edit", "Annuler", WS_CHILD, 0, 40, 50, 14, frame, 0, 0, nullptr);
    HWND unknown = CreateWindowExA(0, "Static", "Pas dans le dico", WS_CHILD, 0, 60, 50, 14, frame,
                                   0, 0, nullptr);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    // Greyed on purpose: a translation that rewrote the item without its state would lose the flag
    // checked below.
    AppendMenuA(file, MF_STRING | MF_GRAYED, 100, "&Ouvrir...");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(recent, MF_STRING, 110, "Quitter");
    AppendMenuA(file, MF_POPUP, UINT(recent), "Récents");
    AppendMenuA(bar, MF_POPUP, UINT(file), "&Fichier");
    ASSERT_TRUE(SetMenu(frame, bar));

    DTW1(frame);
    EXPECT_EQ(Text(frame), "Window");
    EXPECT_EQ(Text(button), "Cancel");
    EXPECT_EQ(Text(inner), "Value");  // descendants at any depth
    EXPECT_EQ(Text(edit), "Annuler"); // the user's own text
    EXPECT_EQ(Text(unknown), "Pas dans le dico");
    char item[64];
    GetMenuStringA(bar, 0, item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "&File");
    // The popup keeps its handle: the caption changes without the submenu being replaced or
    // detached.
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    GetMenuStringA(file, 100, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "&Open...");
    EXPECT_TRUE(GetMenuState(file, 100, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    GetMenuStringA(recent, 110, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "Quit");
    // Position 2 comes after "&Open..." at 0 and the separator at 1.
    EXPECT_EQ(GetSubMenu(file, 2), recent);
}

TEST_F(DicoWindows, ControlsHoldingTheUsersTextAreLeftAlone) {
    // Grid and spreadsheet controls show data, not source texts; the class names are
    // compared without regard to case, the grids by their "SSw" prefix.
    for (const char* own : {"TBSpread", "SSwGrid", "sswList"}) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = own;
        ASSERT_NE(RegisterClassA(&wc), 0) << own;
    }
    struct Case {
        const char* className;
        const char* text;
    } cases[] = {
        {"Edit", "Annuler"},    {"EDIT", "Annuler"},    {"ComboBox", "Annuler"},
        {"TBSpread", "Annuler"}, {"SSwGrid", "Annuler"}, {"sswList", "Annuler"},
        {"Static", "Cancel"},   {"Button", "Cancel"},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindowExA(0, c.className, "Annuler", WS_POPUP, 0, 0, 50, 14, 0, 0, 0,
                                 nullptr);
        ASSERT_NE(h, 0u) << c.className;
        // The expected result follows from the expected text: 1 for the rows that end as "Cancel",
        // 0 for those that keep "Annuler". Result and text are thus checked against each other.
        EXPECT_EQ(DICO_TranslateWindowText(h), std::string(c.text) == "Cancel" ? 1 : 0)
            << c.className;
        EXPECT_EQ(Text(h), c.text) << c.className;
    }
    // An empty text and a text the dictionary lacks stay as they are.
    HWND empty = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 50, 14, 0, 0, 0, nullptr);
    EXPECT_EQ(DICO_TranslateWindowText(empty), 0);
    EXPECT_EQ(Text(empty), "");
    // A null window is accepted and reported as not translated.
    EXPECT_EQ(DICO_TranslateWindowText(0), 0);
}

// Same class and caption as the first test, but WS_POPUP in place of WS_OVERLAPPEDWINDOW. The
// caption is still translated, while "Quitter" stays although the dictionary has a row for it.
TEST_F(DicoWindows, AWindowWithoutFrameBitsKeepsItsMenu) {
    HWND frame =
        CreateWindowExA(0, "TestFrame", "Fenêtre", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 7, "Quitter");
    SetMenu(frame, bar);
    DTW1(frame);
    EXPECT_EQ(Text(frame), "Window");
    char item[64];
    GetMenuStringA(bar, 7, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "Quitter");
}

TEST_F(DicoWindows, TheLanguageComboListsTheCodesFromRank1) {
    HWND frame = CreateWindowExA(0, "TestFrame", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 100,
                                 frame, 0, 0, nullptr);
    // The list does not depend on the columns of the saved file: that one has two languages, yet
    // 28 codes are added.
    EXPECT_EQ(DSC1(combo), 28);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, LPARAM(0)), 28);
    // The index is the rank less one: "FRA" has rank 1 and index 0, so English, with rank 2, sits
    // at index 1.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, LPARAM(0)), 1);
    char code[16];
    SendMessageA(combo, CB_GETLBTEXT, 0, code);
    EXPECT_STREQ(code, "FRA");
}

// A sorted combo keeps the languages in rank order, each with its rank as item data, and
// the entry selected is the current language's own.
TEST_F(DicoWindows, TheLanguageComboOnASortedComboSelectsTheCurrentLanguage) {
    HWND frame = CreateWindowExA(0, "TestFrame", "", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0,
                                 80, 100, frame, 0, 0, nullptr);
    for (int rank : {DICO_LANG_ENG, 1, 5, 28}) {
        SCOPED_TRACE(rank);
        // The combo is reused for each rank, so it is emptied first to let the count check see the
        // entries of one call only.
        SendMessageA(combo, CB_RESETCONTENT, 0, LPARAM(0));
        DICO_SetCurLang(rank);
        EXPECT_EQ(DSC1(combo), 28);
        ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, LPARAM(0)), 28);
        for (int i = 0; i < 28; ++i) {
            char code[16] = "";
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), code);
            // Row i must hold the code of rank i + 1. With CBS_SORT, an ordinary add would order
            // the codes by their letters and break this.
            EXPECT_STREQ(code, DU1()->UseLangCode(i + 1)) << i;
            EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), LPARAM(0)), i + 1) << i;
        }
        int selected = int(SendMessageA(combo, CB_GETCURSEL, 0, LPARAM(0)));
        char code[16] = "";
        SendMessageA(combo, CB_GETLBTEXT, WPARAM(selected), code);
        EXPECT_STREQ(code, DUCLC1());
        // Checks the entry by its item data as well as by its code: for rank 5, the selected row
        // has to carry 5.
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, WPARAM(selected), LPARAM(0)), rank);
    }
    DICO_SetCurLang(DICO_LANG_ENG);
}

TEST_F(DicoWindows, BoxesGoThroughTheWindowSystemAndKeepFocusAndCursor) {
    HWND frame = CreateWindowExA(0, "TestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                 200, 0, 0, 0, nullptr);
    HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, frame, 0,
                                  0, nullptr);
    SetFocus(button);
    HCURSOR cursor = LoadCursorA(0, IDC_ARROW);
    SetCursor(cursor);
    // Queued beforehand, because the call below returns only when its box has been answered.
    platform::ui::QueueMessageBoxAnswer(IDNO);
    // A box that moves the focus and the cursor while it is up.
    orvex::SetMessageBoxHook([](const char* text, const char* caption, unsigned style) {
        SetFocus(0);
        SetCursor(0);
        // Still ends in the window system's own box, which takes the queued answer and leaves the
        // event inspected below.
        return MessageBoxA(GetActiveWindow(), text, caption, style);
    });
    EXPECT_EQ(MSG_YesNo(0, 215, nullptr, 378, nullptr), IDNO);
    // Removed before the checks, so that an assertion that ends the test early cannot leave the
    // hook to the next one.
    orvex::SetMessageBoxHook(nullptr);
    // The hook set both to 0, so these values can only be back if the call saved them before the
    // box and restored them after.
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(GetCursor(), cursor);
    const platform::ui::Event* e = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, "Attention");
    EXPECT_EQ(e->result, IDNO);
}

} // namespace
