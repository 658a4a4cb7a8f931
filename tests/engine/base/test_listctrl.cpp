// List and combo controls: the same calls on both kinds, item data, replacing and finding
// entries, the tabbed values, and the fillers from resource strings and lists.
#include "test_dialog_support.h"

#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/vlist.h"
#include "engine/base/resources/string_table.h"
#include "platform/user/message.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using dlgtest::DialogTest;

namespace {

// Boxes 10 and 20 are the unsorted pair on which most calls are compared. Box 20 is CBS_DROPDOWN
// and so has an edit field whose text can differ from its entries; 11 sorts, and 12 allows several
// selections.
const char* const kTemplates = R"(
Dlg_Lists DIALOG 0, 0, 300, 200
FONT 8, "Helv"
BEGIN
    LISTBOX 10, 5, 5, 80, 80, LBS_NOTIFY | WS_VSCROLL
    LISTBOX 11, 90, 5, 80, 80, LBS_NOTIFY | LBS_SORT
    LISTBOX 12, 175, 5, 80, 80, LBS_MULTIPLESEL
    CONTROL "", 20, "ComboBox", CBS_DROPDOWN | WS_TABSTOP, 5, 100, 80, 80
    COMBOBOX 21, 90, 100, 80, 80, CBS_DROPDOWNLIST | CBS_SORT
END
)";

constexpr HMODULE kModule = 91;
// Strings from 100 on put the number before the name, those from 200 on put it after. 101 and 201
// have no comma, so that the coded fillers have something to skip, and 300 serves as a first text.
const orvex::StringEntry kModuleStrings[] = {
    {100, "12,Nom"},  {101, "Sans code"}, {102, "3,Adresse"}, {103, "7,Code postal"},
    {200, "Rouge,4"}, {201, "Bleu"},      {202, "Vert,9"},    {300, "Titre module"},
};

struct Command {
    int id, code;
    LPARAM control;
};
// Filled by the dialog procedure, which has no access to the fixture, and shared by the tests. A
// test that counts notifications clears it just before the call it checks.
std::vector<Command> g_commands;

LRESULT RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the system set the focus; FALSE for the rest leaves the message
    // to the dialog's default handling.
    return message == WM_INITDIALOG;
}

class ListCtrl : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        AddTemplates(kTemplates);
        orvex::RegisterModuleStrings(kModule, kModuleStrings,
                                     int(sizeof kModuleStrings / sizeof kModuleStrings[0]));
        dialog_ = CreateDialogParamA(0, "Dlg_Lists", 0, RecordingProc, LPARAM(0));
        ASSERT_NE(dialog_, 0u);
        // Drops whatever the controls sent while the dialog was being created.
        g_commands.clear();
    }
    void TearDown() override {
        orvex::RegisterModuleStrings(kModule, nullptr, 0);
        DialogTest::TearDown();
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    // Reads the control back through LC26 for the count and LC30 for each text, so a fault in
    // either shows up in nearly every test here. Texts are cut at 299 characters.
    static std::vector<std::string> Entries(HWND control) {
        std::vector<std::string> out;
        char text[300];
        for (int i = 0; i < LC26(control); ++i) {
            LC30(control, i, text, sizeof text);
            out.push_back(text);
        }
        return out;
    }
    HWND dialog_ = 0;
};

using Strings = std::vector<std::string>;

// Every basic call behaves alike on a list box and a combo box.
TEST_F(ListCtrl, BasicCallsWorkOnListAndComboBoxAlike) {
    for (int id : {10, 20}) {
        SCOPED_TRACE(id);
        HWND c = Item(id);
        EXPECT_EQ(LC24(c), id == 20);
        EXPECT_EQ(LC1(c, "un", 0), 0);
        EXPECT_EQ(LC1(c, "deux", 1), 1);
        EXPECT_EQ(LC6(c), 1);
        // The list is un, deux with deux selected at 1. Inserting in front of it moves the
        // selected entry to index 2, and the index has to move along.
        EXPECT_EQ(LC2(c, "zéro", 0, 0), 0);
        EXPECT_EQ(LC6(c), 2) << "the selection follows its entry";
        EXPECT_EQ(LC34(c, "trois", 33, 0), 3);
        // The list is now zéro, un, deux, trois. The new entry takes index 2 with data 15 and is
        // selected, which pushes deux to 3 and trois, with its data 33, to 4.
        EXPECT_EQ(LC2D(c, "demi", 15, 2, 1), 2);
        EXPECT_EQ(LC6(c), 2);
        EXPECT_EQ(LC27G(c), 15);
        EXPECT_EQ(LC32(c, 4), 33);
        // Index -1 means the selection, here entry 2, whose data changes from 15 to 16.
        EXPECT_GE(LC31(c, -1, 16), 0);
        EXPECT_EQ(LC32(c, 2), 16);
        EXPECT_EQ(Entries(c), (Strings{"zéro", "un", "demi", "deux", "trois"}));
        EXPECT_EQ(LC35(c, 33), 4);
        EXPECT_EQ(LC6(c), 4);
        EXPECT_EQ(LC35(c, 99), -1);
        EXPECT_EQ(LC6(c), -1) << "an absent value leaves no selection";
        EXPECT_EQ(LC27G(c), -1);
        // Deleting returns the number of entries left, 5 - 1 = 4, and here also selects the entry
        // that moved up to index 1, demi.
        EXPECT_EQ(LC4(c, 1, 1), 4);
        EXPECT_EQ(LC6(c), 1);
        EXPECT_EQ(Entries(c), (Strings{"zéro", "demi", "deux", "trois"}));
        EXPECT_EQ(LC28(c, 325, 0, 1), 4);
        EXPECT_EQ(Entries(c).back(), "Aucune");
        EXPECT_EQ(LC27(c), id == 20 ? CB_OKAY : LB_OKAY);
        EXPECT_EQ(LC26(c), 0);
        EXPECT_EQ(LC32(c, -1), -1) << "no selection, no data";
    }
}

TEST_F(ListCtrl, AppendingIgnoresSortingButCodedListsAreSorted) {
    HWND sorted = Item(11);
    LC1(sorted, "b", 0);
    // The box has LBS_SORT, yet LC1 puts the entry at the end.
    LC1(sorted, "a", 0);
    EXPECT_EQ(Entries(sorted), (Strings{"b", "a"}));
    LC27(sorted);
    // Of four strings, 101 has no comma and is skipped. Sorting decides where an entry lands, so
    // its code must be set at the index it really got: Nom comes first in the table but ends at
    // index 2 with its 12.
    EXPECT_EQ(LISTCTRL_FillByRCodedList(sorted, kModule, 100, 4, -1), 3);
    EXPECT_EQ(Entries(sorted), (Strings{"Adresse", "Code postal", "Nom"}));
    EXPECT_EQ(LC32(sorted, 0), 3);
    EXPECT_EQ(LC32(sorted, 2), 12);
}

// "12,Nom" adds "Nom" with item data 12; a string without a comma adds nothing, and the
// control is not emptied first.
TEST_F(ListCtrl, CodedListAddsTheNameWithItsCodeAndSkipsStringsWithoutComma) {
    for (int id : {10, 20}) {
        SCOPED_TRACE(id);
        HWND c = Item(id);
        LC1(c, "déjà", 0);
        // The result counts what the control now holds, one old entry plus one new, and not what
        // was added. The selected index 1 counts the old entry too.
        EXPECT_EQ(LISTCTRL_FillByRCodedList(c, kModule, 100, 2, 1), 2);
        EXPECT_EQ(Entries(c), (Strings{"déjà", "Nom"}));
        EXPECT_EQ(LC32(c, 1), 12);
        EXPECT_EQ(LC6(c), 1);
        LC27(c);
        EXPECT_EQ(LISTCTRL_FillByRCodedList(c, kModule, 101, 1, -1), 0);
    }
}

TEST_F(ListCtrl, TextFirstListEmptiesAndKeepsCodes) {
    HWND c = Item(20);
    LC1(c, "ancien", 0);
    // Unlike LISTCTRL_FillByRCodedList, this call empties the control first and expects the number
    // behind the name.
    EXPECT_EQ(LC27D(c, kModule, 200, 3, 1), 2);
    EXPECT_EQ(Entries(c), (Strings{"Rouge", "Vert"}));
    EXPECT_EQ(LC32(c, 0), 4);
    EXPECT_EQ(LC32(c, 1), 9);
    EXPECT_EQ(LC6(c), 1);
}

TEST_F(ListCtrl, ReplacingAnEntryKeepsOrMovesTheSelection) {
    HWND c = Item(10);
    for (const char* t : {"a", "b", "c"})
        LC34(c, t, 5, 0);
    LC5(c, 2);
    EXPECT_EQ(LC3(c, "B", 1, 0), 1);
    EXPECT_EQ(Entries(c), (Strings{"a", "B", "c"}));
    EXPECT_EQ(LC6(c), 2) << "the previous selection stays";
    EXPECT_EQ(LC32(c, 1), 0) << "item data is not carried over";
    EXPECT_EQ(LC3(c, "C", -1, 0), 2) << "-1 names the selection";
    EXPECT_EQ(LC6(c), 2);
    EXPECT_EQ(LC3(c, "A", 0, 1), 0);
    EXPECT_EQ(LC6(c), 0);
    LC5(c, -1);
    EXPECT_EQ(LC3(c, "bb", 1, 0), 1);
    EXPECT_EQ(LC6(c), 1) << "without a previous selection the new entry is selected";
    LC5(c, -1);
    EXPECT_LT(LC3(c, "x", -1, 0), 0) << "no selection to replace";
    // A refused replacement must neither remove the old entry nor add the new one, hence the count
    // of 3 below.
    EXPECT_LT(LC3(c, "x", 7, 0), 0);
    EXPECT_EQ(LC26(c), 3);
}

TEST_F(ListCtrl, ReplacingInAMultiSelectionListKeepsTheEntrysState) {
    HWND c = Item(12);
    for (const char* t : {"a", "b", "c"})
        LC1(c, t, 0);
    SendMessageA(c, LB_SETSEL, TRUE, 1);
    SendMessageA(c, LB_SETSEL, TRUE, 2);
    // Entry 1 is selected and stays so, although the last argument is 0. Entry 0 is not, and a 1
    // does not select it: in a box with several selections the old state decides.
    LC3(c, "B", 1, 0);
    LC3(c, "A", 0, 1);
    EXPECT_GT(SendMessageA(c, LB_GETSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageA(c, LB_GETSEL, 0, 0), 0);
    // LC16 returns the first selected entry at or after the given index. With 1 and 2 selected, a
    // start at 2 finds 2 itself and a start at 3 finds none.
    EXPECT_EQ(LC16(c, 0), 1);
    EXPECT_EQ(LC16(c, 2), 2);
    EXPECT_EQ(LC16(c, 3), -1);
}

TEST_F(ListCtrl, FindingSelectsAndNotifiesOnlyOnChange) {
    for (int id : {10, 20}) {
        SCOPED_TRACE(id);
        HWND c = Item(id);
        for (const char* t : {"Porte", "Poignée", "Plinthe"})
            LC1(c, t, 0);
        g_commands.clear();
        EXPECT_EQ(LC25(c, "poi", 1, 0), 1);
        EXPECT_EQ(LC6(c), 1);
        ASSERT_EQ(g_commands.size(), 1u);
        EXPECT_EQ(g_commands[0].id, id);
        // LBN_SELCHANGE and CBN_SELCHANGE are both 1, so one check serves both kinds.
        EXPECT_EQ(g_commands[0].code, 1);
        EXPECT_EQ(g_commands[0].control, LPARAM(c));
        EXPECT_EQ(LC25(c, "poignée", 1, 1), 1);
        EXPECT_EQ(g_commands.size(), 1u) << "already selected: no notification";
        // The selection is at 1, so the search tries Plinthe, wraps, and meets Porte at 0 before
        // it would come back to Poignée. A third argument of 0 only looks: the selection stays at
        // 1.
        EXPECT_EQ(LC25(c, "Po", 0, 0), 0) << "searching from the selection on, wrapping";
        EXPECT_EQ(LC6(c), 1);
        EXPECT_LT(LC25(c, "Pl", 0, 1), 0) << "exact search";
        EXPECT_LT(LC25(c, "Z", 1, 0), 0);
        // The value arrives as the control parameter with only its low 16 bits, so 0x12345 becomes
        // 0x2345.
        LC29(c, 0x12345);
        EXPECT_EQ(g_commands.back().control, 0x2345);
    }
}

TEST_F(ListCtrl, TextOfAnEntryIsCutToTheBuffer) {
    HWND list = Item(10), combo = Item(20);
    std::string longText(400, 'x');
    LC1(list, longText.c_str(), 1);
    char small[8];
    // The result is the number of characters copied, 7 plus a NUL in 8 bytes, and not the full
    // length of 400.
    EXPECT_EQ(LC30(list, 0, small, sizeof small), 7);
    EXPECT_STREQ(small, "xxxxxxx");
    char big[500];
    EXPECT_EQ(LC30(list, -1, big, sizeof big), 400);
    EXPECT_LT(LC30(list, 5, big, sizeof big), 0);
    EXPECT_LT(LC30(list, 0, big, 0), 0);
    LC1(combo, "entrée", 0);
    // Only the edit text changes; entry 0 keeps its six letters, as the last check shows.
    SetWindowTextA(combo, "tapé");
    EXPECT_EQ(LC30(combo, -1, big, sizeof big), 4);
    EXPECT_STREQ(big, "tapé") << "-1 of a combo box is its edit text";
    EXPECT_EQ(LC30(combo, 0, big, sizeof big), 6);
}

TEST_F(ListCtrl, TabbedValues) {
    for (int id : {10, 20}) {
        SCOPED_TRACE(id);
        HWND c = Item(id);
        LC1(c, "Largeur\t600", 0);
        LC1(c, "sans valeur", 0);
        LC1(c, "a\tb\t-45", 0);
        EXPECT_EQ(LC18(c), -1) << "no selection";
        LC5(c, 0);
        EXPECT_EQ(LC18(c), 600);
        LC5(c, 1);
        // A caller cannot tell this 1 from a stored value of 1, so the fallback suits only lists
        // whose values are known to be there or equal the index.
        EXPECT_EQ(LC18(c), 1) << "no TAB: the selection index";
        EXPECT_EQ(LC19(c, 2), -45) << "the number after the last TAB";
        EXPECT_EQ(LC19(c, -3), -1);
        EXPECT_EQ(LC22(c, -45), 2);
        EXPECT_EQ(LC6(c), 2);
        EXPECT_EQ(LC22(c, 7), -1);
    }
}

TEST_F(ListCtrl, CuttingExtensionsKeepsDataAndSelection) {
    HWND c = Item(20);
    LC34(c, "plan.scn", 4, 0);
    LC34(c, "sans", 5, 0);
    LC34(c, "a.b.cat", 6, 1);
    // Only the part from the last dot on goes, so a.b.cat becomes a.b, and a text without a dot
    // stays whole. Replacing an entry through LC3 resets its item data to 0, so the data checks
    // below matter here.
    LC8(c);
    EXPECT_EQ(Entries(c), (Strings{"plan", "sans", "a.b"}));
    EXPECT_EQ(LC32(c, 0), 4);
    EXPECT_EQ(LC32(c, 2), 6);
    EXPECT_EQ(LC6(c), 2);
}

TEST_F(ListCtrl, EntryUnderAPoint) {
    HWND c = Item(10);
    for (int i = 0; i < 3; ++i)
        LC1(c, "e", 0);
    // The height depends on the font, so the points are computed from it: 2 * h + 1 is just inside
    // the third entry, 3 * h + 1 just below it.
    int h = int(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0));
    POINT p{5, 1};
    EXPECT_EQ(LC27C(c, &p), 0);
    p.y = 2 * h + 1;
    EXPECT_EQ(LC27C(c, &p), 2);
    p.y = 3 * h + 1;
    EXPECT_EQ(LC27C(c, &p), -1) << "below the last entry";
    p = {-1, 1};
    EXPECT_EQ(LC27C(c, &p), -1) << "outside the client area";
    EXPECT_EQ(LC27C(c, nullptr), -1);
}

TEST_F(ListCtrl, SelectingByListKey) {
    LIST list{};
    list.Create(4, 4);
    for (int32_t v : {10, 20, 30})
        list.AddItem(&v);
    HWND c = Item(20);
    for (int i = 0; i < 3; ++i)
        LC1(c, "e", 0);
    int32_t key = 20;
    // The key is compared with the 4 bytes at offset 0 of each item, and the item's index becomes
    // the selection. This works only while control and list are in the same order.
    EXPECT_EQ(LC27H(c, &key, &list, 0, 4, 0), 1);
    EXPECT_EQ(LC6(c), 1);
    // The last argument is taken off the index found, 1 - 1 = 0. A key that is not found must skip
    // this step, or -1 would become -2.
    EXPECT_EQ(LC27H(c, &key, &list, 0, 4, 1), 0);
    EXPECT_EQ(LC6(c), 0);
    key = 99;
    EXPECT_EQ(LC27H(c, &key, &list, 0, 4, 1), -1) << "not found: no minus one";
    EXPECT_EQ(LC6(c), -1);
    list.Destroy();
}

TEST_F(ListCtrl, RedrawSwitchReachesTheControl) {
    HWND c = Item(10);
    LC27B(c, 1);
    LC1(c, "a", 0);
    LC27B(c, 0);
    EXPECT_EQ(LC26(c), 1);
}

// ---- Fillers ----------------------------------------------------------------------------

struct Record {
    // The code starts at offset 0 and the name at 8 of a 20-byte record; the fillers below get
    // these offsets and the record size.
    char code[8];
    char name[12];
};

TEST_F(ListCtrl, FillersFromMemoryAndLists) {
    Record records[3] = {{"A1", "Porte"}, {"B2", "Tiroir"}, {"C3", "Niche"}};
    HWND c = Item(10);
    LC1(c, "ancien", 0);
    EXPECT_EQ(LC10(c, int(offsetof(Record, name)), 3, int(sizeof(Record)), records, nullptr, 1, 0),
              3);
    EXPECT_EQ(Entries(c), (Strings{"Porte", "Tiroir", "Niche"}));
    EXPECT_EQ(LC6(c), 1);
    // Two base addresses, stepped by the same record size, give two texts joined by two blanks.
    // The resource text comes first and is counted, so two records give 3.
    EXPECT_EQ(LC10(c, 0, 2, int(sizeof(Record)), &records[0].code, &records[0].name, 0, 325), 3);
    EXPECT_EQ(Entries(c), (Strings{"Aucune", "A1  Porte", "B2  Tiroir"}));
    EXPECT_EQ(LC9(c, records[2].name, 1, 0, -1, 0), 1);
    EXPECT_EQ(LC6(c), -1);

    LIST list{};
    list.Create(4, int(sizeof(Record)));
    for (const Record& r : records)
        list.AddItem(&r);
    EXPECT_EQ(LC11(c, &list, 0, 0), 3);
    EXPECT_EQ(Entries(c), (Strings{"A1", "B2", "C3"}));
    // The index to select counts the first text as well: 2 is Tiroir, the second item of the list.
    EXPECT_EQ(LC37(c, &list, int(offsetof(Record, name)), 2, 296), 4);
    EXPECT_EQ(Entries(c), (Strings{"sur", "Porte", "Tiroir", "Niche"}));
    EXPECT_EQ(LC6(c), 2);
    EXPECT_EQ(LC12(c, &list, 0, int(offsetof(Record, name)), -1, 0), 3);
    EXPECT_EQ(Entries(c)[2], "C3  Niche");
    EXPECT_EQ(LC37(c, &list, int(sizeof(Record)), -1, 0), 0) << "a field past the item";

    // The ranks give both choice and order of the items, and each entry keeps its rank as item
    // data. 7 is past the three items, so two entries remain, with data 2 and 0.
    const uint16_t ranks[] = {2, 7, 0};
    EXPECT_EQ(LC13(c, &list, ranks, 3, 0, 0), 2);
    EXPECT_EQ(Entries(c), (Strings{"C3", "A1"})) << "a rank past the list is skipped";
    EXPECT_EQ(LC32(c, 0), 2);
    EXPECT_EQ(LC32(c, 1), 0);
    EXPECT_EQ(LC14(c, &list, ranks, 3, int(offsetof(Record, name)), 0, -1, 0), 2);
    EXPECT_EQ(Entries(c), (Strings{"Niche  C3", "Porte  A1"}));
    list.Destroy();
}

TEST_F(ListCtrl, TextsNeverRunPastTheirItem) {
    // Items of 4 bytes with no NUL: each entry is its own 4 bytes.
    LIST list{};
    list.Create(4, 4);
    list.AddItem("abcd");
    list.AddItem("efgh");
    HWND c = Item(10);
    // Reading on to a NUL would run from the first item into the second and show abcdefgh.
    EXPECT_EQ(LC11(c, &list, -1, 0), 2);
    EXPECT_EQ(Entries(c), (Strings{"abcd", "efgh"}));
    list.Destroy();
}

TEST_F(ListCtrl, FillerFromAVlistCluster) {
    VLIST v{};
    v.Create(4, 1, 16);
    // A cluster holds several texts, each ended by its NUL. The size passed includes the final
    // one, so this cluster is 8 bytes and gives two entries.
    const char first[] = "un\0deux";
    const char second[] = "trois";
    v.AddCluster(first, int(sizeof first));
    v.AddCluster(second, int(sizeof second));
    HWND c = Item(20);
    EXPECT_EQ(LC15(c, &v, 0, 1, 0), 2);
    EXPECT_EQ(Entries(c), (Strings{"un", "deux"}));
    EXPECT_EQ(LC6(c), 1);
    EXPECT_EQ(LC15(c, &v, 1, -1, 0), 1);
    EXPECT_EQ(Entries(c), (Strings{"trois"}));
    EXPECT_EQ(LC15(c, &v, 5, -1, 0), 0) << "no such cluster";
    v.Destroy();
}

TEST_F(ListCtrl, NameListSelectsTheLastMatchingNumber) {
    LSSTRITEM items{};
    items.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    STRITEM s{};
    s.Set("Standard", 1);
    items.AddItem(&s);
    s.Set("Luxe", 2);
    items.AddItem(&s);
    s.Set("Luxe bis", 2);
    items.AddItem(&s);
    HWND c = Item(10);
    EXPECT_EQ(LC33(c, &items, 2, 0), 3);
    EXPECT_EQ(LC6(c), 2);
    // Two items carry the number 2 and the later one wins. It is item 2 of the list, but the first
    // text pushes it to entry 3.
    EXPECT_EQ(LC33(c, &items, 2, 325), 4);
    EXPECT_EQ(LC6(c), 3) << "one further down after the first text entry";
    EXPECT_EQ(LC33(c, &items, 9, 325), 4);
    EXPECT_EQ(LC6(c), 0) << "no match: the first text entry";
    EXPECT_EQ(LC33(c, &items, 9, 0), 3);
    EXPECT_EQ(LC6(c), -1);
    items.Destroy();
}

TEST_F(ListCtrl, ResourceRunsWithFirstTextFromModuleOrEngine) {
    HWND c = Item(20);
    // These strings are taken whole, so the number behind the comma stays in the entry. The result
    // includes the first text.
    EXPECT_EQ(LC21(c, kModule, 200, 2, 1, 300), 3);
    EXPECT_EQ(Entries(c), (Strings{"Titre module", "Rouge,4", "Bleu"}));
    EXPECT_EQ(LC6(c), 1);
    EXPECT_EQ(LC21(c, kModule, 200, 1, 0, 325), 2);
    EXPECT_EQ(Entries(c)[0], "Aucune") << "missing in the module: the engine's";
}

TEST_F(ListCtrl, FixedRuns) {
    struct Case {
        int (*fill)(HWND);
        Strings texts;
        int selected;
    };
    const Case cases[] = {
        {LC38, {"Aucun", "Sélection", "Identiques", "Tous"}, 0},
        {LC39, {"Aucun", "Gauche", "Droit"}, 0},
        {LC40, {"Super luxe", "Luxe", "Normale", "Réduite", "Super réduite"}, 2},
    };
    for (const Case& k : cases) {
        LC1(Item(10), "ancien", 0);
        k.fill(Item(10));
        EXPECT_EQ(Entries(Item(10)), k.texts);
        EXPECT_EQ(LC6(Item(10)), k.selected);
    }
    HWND l = Item(10);
    EXPECT_EQ(LC20(l, 1), 2);
    EXPECT_EQ(Entries(l), (Strings{"sur", "sous"}));
    EXPECT_EQ(LC6(l), 1);
    // The index to select counts the entries already there: 2 is haut, the first of the two new
    // ones.
    EXPECT_EQ(LC17(l, 2), 4) << "appends without emptying";
    EXPECT_EQ(Entries(l), (Strings{"sur", "sous", "haut", "bas"}));
    EXPECT_EQ(LC6(l), 2);
}

// ---- Line kinds and colours ---------------------------------------------------------------

TEST_F(ListCtrl, PenLineCodesBothWays) {
    struct Case {
        uint16_t style;
        int16_t width;
        int code;
    };
    // A solid pen gives a tenth of its width, at most 5, so 90 ends at 5 like 50. For the other
    // styles the width does not matter, and an unknown style gives 0.
    const Case toCode[] = {{0, 0, 0},  {0, 10, 1}, {0, 30, 3}, {0, 50, 5}, {0, 90, 5},
                           {1, 20, 7}, {2, 0, 8},  {5, 0, 6},  {3, 10, 0}};
    for (const Case& k : toCode)
        EXPECT_EQ(LISTCTRL_LineCodeFromPen(k.style, k.width), k.code) << k.style << "/" << k.width;
    // Codes 6 to 8 return width 0, so the way back does not restore a width such as the 20 above.
    // An unknown code, here 9, gives the solid pen of width 0.
    const Case fromCode[] = {{0, 0, 0}, {0, 30, 3}, {0, 50, 5}, {5, 0, 6},
                             {1, 0, 7}, {2, 0, 8},  {0, 0, 9}};
    for (const Case& k : fromCode) {
        uint16_t style = 99;
        int16_t width = 99;
        LISTCTRL_PenFromLineCode(k.code, &style, &width);
        EXPECT_EQ(style, k.style) << k.code;
        EXPECT_EQ(width, k.width) << k.code;
    }
}

TEST_F(ListCtrl, SolidPenOfWidth30ShowsItsLineKind) {
    HWND c = Item(20);
    // An entry's index is its line code, which is why LC6 can go straight into
    // LISTCTRL_PenFromLineCode below. Width 30 gives code 3, and code 3 gives 30 again.
    EXPECT_EQ(LISTCTRL_FillLineKinds(c, LISTCTRL_LineCodeFromPen(0, 30)), 9);
    char text[32];
    LC30(c, LC6(c), text, sizeof text);
    EXPECT_STREQ(text, "0,3 mm");
    uint16_t style = 9;
    int16_t width = 0;
    LISTCTRL_PenFromLineCode(LC6(c), &style, &width);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 30);
}

TEST_F(ListCtrl, ColoursAreSelectedByTheirNearestBuiltInEntry) {
    HWND c = Item(20);
    EXPECT_EQ(LISTCTRL_FillColors(c, 0), 16);
    EXPECT_EQ(LC6(c), -1);
    struct Case {
        COLORREF color;
        int index;
    };
    // Each channel is moved to a nearby level before the entries are searched, so 230, 10, 20
    // becomes pure red and selects entry 5 like 255, 0, 0.
    const Case cases[] = {
        {RGB(255, 0, 0), 5},      {RGB(230, 10, 20), 5}, {RGB(100, 100, 100), 15},
        {RGB(200, 200, 200), 14}, {RGB(0, 0, 140), 8},   {RGB(255, 255, 255), 7},
    };
    for (const Case& k : cases) {
        g_commands.clear();
        EXPECT_EQ(LISTCTRL_SelectColor(c, k.color), k.index) << std::hex << k.color;
        EXPECT_EQ(LC6(c), k.index);
        // The second case selects entry 5 again and still has to notify, unlike LC25, which keeps
        // quiet when the selection does not change.
        EXPECT_EQ(g_commands.size(), 1u) << "the parent hears of the change";
    }
    // 250, 100, 30 becomes 0080FF, which no built-in entry begins with.
    LC5(c, 3);
    // Cleared after LC5, so that only what LISTCTRL_SelectColor sends would be seen.
    g_commands.clear();
    EXPECT_EQ(LISTCTRL_SelectColor(c, RGB(250, 100, 30)), -1);
    EXPECT_EQ(LC6(c), 3) << "the selection stays unchanged";
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(ListCtrl, ReadingTheColourBack) {
    HWND c = Item(10);
    EXPECT_EQ(LISTCTRL_FillColors(c, 1), 17);
    int isColor = 7;
    // Black is also 0, so the colour alone cannot tell Aucune from Noir; only isColor does. It
    // starts at 7 to show that the call writes it.
    EXPECT_EQ(LISTCTRL_GetSelectedColor(c, &isColor), 0u);
    EXPECT_EQ(isColor, 0) << "no selection reads entry 0, Aucune";
    // Aucune in front moves each colour down by one, so red is at 6 here and not at 5. The six
    // digits run blue, green, red.
    LC5(c, 6);
    EXPECT_EQ(LISTCTRL_GetSelectedColor(c, &isColor), RGB(255, 0, 0)) << "0000FF@Rouge is red";
    EXPECT_EQ(isColor, 1);
    LISTCTRL_FillColors(c, 0);
    EXPECT_EQ(LISTCTRL_GetSelectedColor(c, &isColor), RGB(0, 0, 0));
    EXPECT_EQ(isColor, 1) << "entry 0 Noir when nothing is selected";
    LC27(c);
    EXPECT_EQ(LISTCTRL_GetSelectedColor(c, &isColor), 0u);
    EXPECT_EQ(isColor, 0);
}

TEST_F(ListCtrl, BadControlGivesErrorsNotCrashes) {
    HWND none = 0x7777;
    EXPECT_EQ(LC24(none), 0);
    EXPECT_LE(LC26(none), 0);
    EXPECT_LE(LC1(none, "a", 1), 0);
    char buffer[8];
    EXPECT_LT(LC30(none, 0, buffer, sizeof buffer), 0);
    EXPECT_EQ(LC18(none), -1);
    EXPECT_EQ(LC11(Item(10), nullptr, 0, 0), 0);
    // The result is the index of the new entry, and it is 0 only because the control is still
    // empty after the refused LC11.
    EXPECT_EQ(LC1(Item(10), nullptr, 0), 0) << "a null text is an empty entry";
}

} // namespace
