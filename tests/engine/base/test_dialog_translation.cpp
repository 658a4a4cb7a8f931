// Dialogs shown in the user's language: the texts of a dialog, its items and a window's menu
// go through the engine dictionary when the dialog starts.
#include "test_dico_support.h"

#include "engine/base/dico_window.h"
#include "engine/base/dw_cdlg.h"
#include "engine/base/resources/dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <string>

using dicotest::Build;
using dicotest::DicoTest;

namespace {

// Checks that texts with a line in the dictionary are replaced, both when a CDIALOG starts and
// when DTW1 is called on a window. SetUp saves a French to English table and selects ENG. Dialog
// texts are read while the dialog runs, from a queued script or an override, since the windows are
// gone once DoModal returns. Edit fields and combo boxes must keep their content even when the
// dictionary knows it.
std::string Text(HWND w) {
    char buffer[256] = "";
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
}

class Translation : public DicoTest {
  protected:
    void SetUp() override {
        DicoTest::SetUp();
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 6);
        // The French column holds the texts as the dialogs and menus write them. OK has no line,
        // and secret has one so that a translated edit field would show up as hidden.
        DICO d;
        Build(d, {"Ident", "FRA", "ENG"},
              {{"", "Accès protégé", "Protected access"},
               {"", "Mot de passe :", "Password:"},
               {"", "Annuler", "Cancel"},
               {"", "secret", "hidden"},
               {"", "&Fichier", "&File"},
               {"", "&Ouvrir...", "&Open..."},
               {"", "Récents", "Recent"}});
        // The local table is destroyed before a dialog runs, so the translations come from the
        // saved file.
        ASSERT_EQ(d.Save(Engine("dico.lng").c_str()), 1);
        d.Destroy();
        ASSERT_EQ(DICO_SetCurLangFromCode("ENG"), 1);
    }
    void TearDown() override {
        platform::ui::Reset();
        DicoTest::TearDown();
    }
};

struct Seen {
    std::string caption, label, cancel, ok, edit;
};

TEST_F(Translation, DialogTextsAreTranslatedAtInitialisationButNotEditFields) {
    Seen seen;
    platform::ui::QueueDialogScript(
        "Dlg_Password", platform::ui::DialogScript()
                            .Call([&](HWND h) {
                                seen.caption = Text(h);
                                HWND label = 0;
                                // The label has no id of its own, so it is found by -1, which may
                                // also come back as 0xFFFF. Children with an empty text are passed
                                // over, and the last match wins.
                                for (HWND c = GetWindow(h, GW_CHILD); c;
                                     c = GetWindow(c, GW_HWNDNEXT))
                                    if (GetDlgCtrlID(c) == -1 || GetDlgCtrlID(c) == 0xFFFF)
                                        if (Text(c) != "") label = c;
                                seen.label = Text(label);
                                seen.cancel = Text(GetDlgItem(h, IDCANCEL));
                                seen.ok = Text(GetDlgItem(h, IDOK));
                            })
                            .PressButton(IDCANCEL));
    // The edit already holds a text that the dictionary knows when the translation runs.
    struct Password : CDIALOG {
        using CDIALOG::CDIALOG;
        // The text is set before the base call because that call runs the translation; set
        // afterwards, it would prove nothing.
        LRESULT OnInitDialog(HWND focus) override {
            SetDlgItemTextA(window, 100, "secret");
            return CDIALOG::OnInitDialog(focus);
        }
        // Read before the base call, which ends the dialog.
        void OnCancel() override {
            edit = Text(GetDlgItem(window, 100));
            CDIALOG::OnCancel();
        }
        std::string edit;
    } d(0, "Dlg_Password", 0);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.caption, "Protected access");
    EXPECT_EQ(seen.label, "Password:");
    EXPECT_EQ(seen.cancel, "Cancel");
    EXPECT_EQ(seen.ok, "OK") << "a text without a line stays";
    EXPECT_EQ(d.edit, "secret");
}

TEST_F(Translation, WithoutTheFlagNothingIsTranslated) {
    std::string caption;
    platform::ui::QueueDialogScript(
        "Dlg_Password", platform::ui::DialogScript().Call([&](HWND h) { caption = Text(h); }));
    CDIALOG d(0, "Dlg_Password", 0);
    // Cleared before DoModal, as the translation runs when the dialog starts; the caption then
    // stays French although its line exists.
    d.flags = 0;
    d.DoModal();
    EXPECT_EQ(caption, "Accès protégé");
}

TEST_F(Translation, MenusOfOverlappedWindowsAreTranslated) {
    // The menus nest as bar, file, recent, so item 300 is reached through two pop-ups.
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING | MF_GRAYED, 300, "Récents");
    AppendMenuA(file, MF_STRING, 101, "&Ouvrir...");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_POPUP, recent, "Récents");
    AppendMenuA(bar, MF_POPUP, file, "&Fichier");
    HWND w = CreateWindowExA(0, "Static", "Annuler", WS_POPUP | WS_CAPTION, 0, 0, 300, 200, 0, bar,
                             0, nullptr);
    ASSERT_NE(w, 0u);
    // For a child window the menu argument is the control's id, here 5.
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 80, 80, w,
                                 HMENU(5), 0, nullptr);
    SetWindowTextA(combo, "Annuler");
    DTW1(w);
    EXPECT_EQ(Text(w), "Cancel");
    EXPECT_EQ(Text(combo), "Annuler");
    char text[64] = "";
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    GetMenuStringA(file, 101, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open...");
    // Position 2 comes after the item and the separator; the same handle shows that the text
    // changed without replacing the pop-up.
    EXPECT_EQ(GetSubMenu(file, 2), recent) << "the pop-up is kept";
    GetMenuStringA(recent, 300, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Recent");
    EXPECT_TRUE(GetMenuState(recent, 300, MF_BYCOMMAND) & MF_GRAYED) << "state kept";
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);

    // A plain child window's menu (its id) is never read as a menu.
    HWND plain = CreateWindowExA(0, "Static", "Annuler", WS_POPUP, 0, 0, 30, 20, 0, 0, 0, nullptr);
    DTW1(plain);
    EXPECT_EQ(Text(plain), "Cancel");
    // Destroying w also destroys the combo and the attached menus.
    DestroyWindow(w);
    DestroyWindow(plain);
}

} // namespace
