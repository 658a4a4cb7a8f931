// Menu helpers: items and pop-ups found by command, the recent-names pop-up refilled from a
// list, enabling and deleting pop-ups.
#include "test_dialog_support.h"

#include "engine/base/list.h"
#include "engine/base/menu.h"
#include "platform/user/menu.h"

#include <cstring>
#include <string>

using dlgtest::DialogTest;

namespace {

// A menu bar: "Fichier" (Nouveau 100, Ouvrir 101, recent names from 110, Quitter 199) and
// "Affichage" (Plan 200, Vue 201, and a sub-menu holding 210 and 211).
class Menu : public DialogTest {
  protected:
    // The order of the calls fixes the positions tested below. In "Fichier" the recent names are
    // at 2, the separator at 3 and Quitter at 4; in "Affichage" the sub-menu is at 2.
    void SetUp() override {
        DialogTest::SetUp();
        bar_ = CreateMenu();
        file_ = CreatePopupMenu();
        AppendMenuA(file_, MF_STRING, 100, "&Nouveau");
        AppendMenuA(file_, MF_STRING, 101, "&Ouvrir...");
        recent_ = CreatePopupMenu();
        AppendMenuA(recent_, MF_STRING, 110, "ancien");
        AppendMenuA(file_, MF_POPUP, recent_, "&Récents");
        AppendMenuA(file_, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file_, MF_STRING, 199, "&Quitter");
        view_ = CreatePopupMenu();
        AppendMenuA(view_, MF_STRING, 200, "&Plan");
        AppendMenuA(view_, MF_STRING, 201, "&Vue");
        sub_ = CreatePopupMenu();
        AppendMenuA(sub_, MF_STRING, 210, "Gauche");
        AppendMenuA(sub_, MF_STRING, 211, "Droite");
        AppendMenuA(view_, MF_POPUP, sub_, "&Côtés");
        AppendMenuA(bar_, MF_POPUP, file_, "&Fichier");
        AppendMenuA(bar_, MF_POPUP, view_, "&Affichage");
    }
    void TearDown() override {
        // Destroying the bar also destroys the pop-ups still attached to it, so the other handles
        // must not be destroyed here.
        DestroyMenu(bar_);
        DialogTest::TearDown();
    }
    // Reads by position because pop-ups and separators have no command to look them up by. A
    // separator gives an empty string.
    static std::string ItemString(HMENU menu, int position) {
        char text[128] = "";
        GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    HMENU bar_ = 0, file_ = 0, recent_ = 0, view_ = 0, sub_ = 0;
};

// A fixed-size record as the list stores it. A name may fill all 32 bytes and then has no NUL.
struct Name {
    char text[32];
};

TEST_F(Menu, ItemsAndPopupsByCommand) {
    EXPECT_EQ(MENU_GetItemPos(file_, 101), 1);
    // Pop-ups and separators count as positions, which puts Quitter at 4.
    EXPECT_EQ(MENU_GetItemPos(file_, 199), 4);
    EXPECT_EQ(MENU_GetItemPos(file_, 110), -1) << "only this menu's own items";
    EXPECT_EQ(MENU_GetItemPos(bar_, 100), -1);
    EXPECT_EQ(MENU_GetItemPos(0, 100), -1);
    int position = -1;
    // Returns the pop-up that holds the command, and through the optional pointer its position in
    // the menu searched.
    EXPECT_EQ(MENU_FindPopup(bar_, 201, &position), view_);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(MENU_FindPopup(bar_, 100, nullptr), file_);
    EXPECT_EQ(MENU_FindPopup(bar_, 210, &position), 0u) << "direct pop-ups only";
    EXPECT_EQ(MENU_FindPopup(view_, 210, &position), sub_);
    EXPECT_EQ(position, 2);
    // Two pop-ups holding the command: the last one is found.
    HMENU again = CreatePopupMenu();
    AppendMenuA(again, MF_STRING, 200, "Plan bis");
    // Appended last, so it stands at position 2 of the bar, after "Affichage", which also holds
    // command 200.
    AppendMenuA(bar_, MF_POPUP, again, "&Encore");
    EXPECT_EQ(MENU_FindPopup(bar_, 200, &position), again);
    EXPECT_EQ(position, 2);
}

TEST_F(Menu, RecentNamesFillThePopup) {
    LIST names{};
    names.Create(10, sizeof(Name));
    Name n{};
    std::strcpy(n.text, "Plan");
    // The list keeps a copy of the record, so n can be refilled for the next name.
    names.AddItem(&n);
    std::strcpy(n.text, "Vue...");
    names.AddItem(&n);
    std::memset(n.text, 'x', sizeof n.text); // no NUL: the record's end stops the name
    names.AddItem(&n);
    // The pop-up is recognised by command 110, then emptied and refilled with consecutive commands
    // from 110 up. One item must always keep 110, or the next refill could not find it.
    EXPECT_EQ(MENU_PutPopupMenuItems(file_, 110, &names), 1);
    ASSERT_EQ(GetMenuItemCount(recent_), 3);
    // A name gets "&" in front and "..." behind. "Vue...", which already ends in dots, is taken
    // unchanged.
    EXPECT_EQ(ItemString(recent_, 0), "&Plan...");
    EXPECT_EQ(ItemString(recent_, 1), "Vue...");
    EXPECT_EQ(ItemString(recent_, 2), "&" + std::string(32, 'x') + "...");
    EXPECT_EQ(GetMenuItemID(recent_, 0), 110u);
    EXPECT_EQ(GetMenuItemID(recent_, 1), 111u);
    EXPECT_EQ(GetMenuItemID(recent_, 2), 112u);
    EXPECT_EQ(GetMenuState(recent_, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0u);

    // An empty list leaves one greyed "(Vide)" item that keeps the command, so the pop-up is
    // found again next time.
    names.Clear();
    EXPECT_EQ(MENU_PutPopupMenuItems(file_, 110, &names), 1);
    ASSERT_EQ(GetMenuItemCount(recent_), 1);
    EXPECT_EQ(ItemString(recent_, 0), "(Vide)");
    EXPECT_EQ(GetMenuItemID(recent_, 0), 110u);
    EXPECT_EQ(GetMenuState(recent_, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED),
              MF_GRAYED | MF_DISABLED);
    // A null list is treated like an empty one.
    EXPECT_EQ(MENU_PutPopupMenuItems(file_, 110, nullptr), 1);
    EXPECT_EQ(GetMenuItemCount(recent_), 1);
    std::strcpy(n.text, "Cuisine");
    names.AddItem(&n);
    // The greyed placeholder is replaced, not kept beside the new name.
    EXPECT_EQ(MENU_PutPopupMenuItems(file_, 110, &names), 1);
    ASSERT_EQ(GetMenuItemCount(recent_), 1);
    EXPECT_EQ(ItemString(recent_, 0), "&Cuisine...");
    EXPECT_EQ(MENU_PutPopupMenuItems(file_, 999, &names), 0) << "no pop-up holds the command";
    // The names' pop-up hangs under "Fichier", one level below the pop-ups of the bar itself.
    EXPECT_EQ(MENU_PutPopupMenuItems(bar_, 110, &names), 0) << "only direct pop-ups";
    names.Destroy();
}

TEST_F(Menu, EnableAndDeletePopups) {
    // The command only serves to find the pop-up. What is greyed is the bar's entry for it, not
    // item 201.
    MENU_EnablePopup(bar_, 201, FALSE);
    EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED),
              MF_GRAYED | MF_DISABLED);
    MENU_EnablePopup(bar_, 201, TRUE);
    EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0u);
    // A command no pop-up holds leaves the bar as it is.
    MENU_EnablePopup(bar_, 999, FALSE);
    EXPECT_EQ(GetMenuState(bar_, 0, MF_BYPOSITION) & MF_GRAYED, 0u);

    EXPECT_EQ(MENU_DeletePopup(bar_, 999), 0);
    // Any command inside the pop-up identifies it: 200 removes the whole of "Affichage", with its
    // sub-menu.
    EXPECT_EQ(MENU_DeletePopup(bar_, 200), 1);
    EXPECT_EQ(GetMenuItemCount(bar_), 1);
    EXPECT_FALSE(IsMenu(view_)) << "a deleted pop-up is destroyed";
}

TEST_F(Menu, DeleteItemFromAnOffsetSearchesThePopups) {
    // From the bar, the command is found in "Fichier": the item after Ouvrir is the pop-up.
    EXPECT_EQ(MENU_DeleteItemFrom(bar_, 101, 1), 1);
    EXPECT_EQ(GetMenuItemCount(file_), 4);
    EXPECT_EQ(ItemString(file_, 2), "") << "the separator moved up";
    // 211 is at position 1 of the sub-menu, so -1 removes its neighbour 210 and leaves 211 at
    // position 0.
    EXPECT_EQ(MENU_DeleteItemFrom(bar_, 211, -1), 1) << "two levels down";
    EXPECT_EQ(GetMenuItemCount(sub_), 1);
    EXPECT_EQ(GetMenuItemID(sub_, 0), 211u);
    EXPECT_EQ(MENU_DeleteItemFrom(bar_, 211, 5), 0) << "past the end";
    // 0 - 5 is before the first item. An offset outside the menu on either side removes nothing.
    EXPECT_EQ(MENU_DeleteItemFrom(bar_, 211, -5), 0);
    EXPECT_EQ(MENU_DeleteItemFrom(bar_, 555, 0), 0);
    // Offset 0 removes the item that carries the command.
    EXPECT_EQ(MENU_DeleteItemFrom(file_, 199, 0), 1);
    EXPECT_EQ(MENU_GetItemPos(file_, 199), -1);
}

} // namespace
