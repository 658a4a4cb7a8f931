/*
 * Drives list boxes, edit fields, combo boxes, tab controls and buttons with Win32 messages and
 * with the platform::ui calls that stand for a user's actions, then checks return values, texts,
 * selections and notifications. Two fixtures each create an owner window whose procedure records
 * what the controls send it: Controls collects command and tab notifications, Painting collects
 * draw requests and colour queries. The records are globals because a window procedure is a plain
 * function without access to the fixture. SetUp therefore clears them before the owner window
 * exists, and a test that cares about one step clears them again just before it.
 */
#include "user_fixture.h"

#include "platform/user/clipboard.h"
#include "platform/user/controls.h"
#include "platform/user/system.h"

#include <cstring>

namespace {

// Notifications the controls send their owner, as (id, code) pairs.
std::vector<std::pair<int, int>> g_notes;
// Codes of the WM_NOTIFY messages that carried a readable header, in order of arrival.
std::vector<UINT> g_tabCodes;
// OwnerProc's answer to TCN_SELCHANGING; nonzero refuses the change of tab.
LRESULT g_refuseTabChange = 0;

// Stands in for the application's main window. A WM_COMMAND is recorded and still goes on to
// DefWindowProcA, while a WM_NOTIFY is answered here, since its return value can carry a decision.
LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) g_notes.emplace_back(LOWORD(w), HIWORD(w));
    if (m == WM_NOTIFY) {
        // A lParam that yields no header records nothing and is answered with 0.
        const NMHDR* hdr = platform::LParamPointer<const NMHDR>(l);
        if (hdr) {
            g_tabCodes.push_back(hdr->code);
            // The code is already recorded at this point, so a refused attempt still shows up in
            // g_tabCodes.
            if (hdr->code == TCN_SELCHANGING) return g_refuseTabChange;
        }
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Gives each test a fresh visible owner window and empty records. Controls are created through
// Make, and their ids tie the pieces together: the id given there comes back in g_notes and is
// what the platform::ui calls take to find the control.
class Controls : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        // The globals outlive a test, so what the previous one recorded has to go first.
        g_notes.clear();
        g_tabCodes.clear();
        g_refuseTabChange = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "Owner";
        // The class name is the same for each test and registration must succeed each time, so no
        // "Owner" class may be left over from the test before.
        ASSERT_NE(RegisterClassA(&wc), 0);
        owner_ = CreateWindowExA(0, "Owner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                 0, 0, 0, nullptr);
        ASSERT_NE(owner_, 0u);
    }
    // Creates a visible child of the owner at a fixed place and size. A failure is reported but
    // does not stop the test, so the caller then works with handle 0.
    HWND Make(const char* cls, DWORD style, int id, const char* text = "") {
        // For a child window the menu parameter carries the control id.
        HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 100,
                                 owner_, HMENU(id), 0, nullptr);
        EXPECT_NE(h, 0u);
        return h;
    }
    // Reads one entry's text from a list box, or from a combo box when combo is set. The result
    // code is dropped, so callers must pass a valid index, and a text must fit in 255 characters
    // plus the terminator.
    static std::string Entry(HWND list, int i, bool combo = false) {
        char buffer[256] = {};
        SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), buffer);
        return buffer;
    }
    HWND owner_ = 0;
};

TEST_F(Controls, SortedListBoxInsertsInCollationOrder) {
    // LBS_NOTIFY is set on purpose: without it the empty g_notes at the end would prove nothing.
    HWND list = Make("ListBox", LBS_SORT | LBS_NOTIFY, 10);
    // "Pomme" is added before "pomme", and the expected order keeps them that way round.
    const char* names[] = {"poire", "Pomme", "abricot", "Érable", "banane", "pomme", "éclair"};
    for (const char* n : names)
        EXPECT_GE(SendMessageA(list, LB_ADDSTRING, 0, n), 0);
    std::vector<std::string> got;
    for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
        got.push_back(Entry(list, i));
    // Accented letters sort with their base letter, case does not separate words.
    EXPECT_EQ(got, (std::vector<std::string>{"abricot", "banane", "éclair", "Érable", "poire",
                                             "Pomme", "pomme"}));
    // LB_INSERTSTRING does not sort; the program's own changes send no notification.
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, "zèbre"), 0);
    EXPECT_EQ(Entry(list, 0), "zèbre");
    // The list has eight entries by now, so 99 is out of range. It is refused, not treated as
    // "append".
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 99, "x"), LB_ERR);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(Controls, FindStringIsPrefixAndCaseBlindAndWraps) {
    // Without LBS_SORT the entries keep the order they are added in, so the expected indices are
    // simply positions: "Plan" 0, "plan 3D" 1, "Perspective" 2, "Élévation" 3, "plan" 4.
    HWND list = Make("ListBox", 0, 10);
    for (const char* n : {"Plan", "plan 3D", "Perspective", "Élévation", "plan"})
        SendMessageA(list, LB_ADDSTRING, 0, n);
    // One search: start is the index after which it begins, -1 meaning before the first entry. The
    // last row shows that a start beyond the end is no error, as 99 still finds entry 2.
    struct Case {
        UINT message;
        int start;
        const char* text;
        LRESULT expected;
    } cases[] = {
        {LB_FINDSTRING, -1, "PLAN", 0}, // prefix, case-blind, from the start
        {LB_FINDSTRING, 0, "plan", 1},  // searching starts after the start index
        {LB_FINDSTRING, 1, "plan", 4},
        {LB_FINDSTRING, 4, "plan", 0}, // and wraps around
        {LB_FINDSTRING, -1, "élé", 3}, // accented letters fold too
        {LB_FINDSTRING, -1, "", 0},    // an empty prefix matches the first entry
        {LB_FINDSTRING, -1, "Vue", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "PLAN", 0},
        {LB_FINDSTRINGEXACT, 0, "plan", 4}, // whole texts only
        {LB_FINDSTRINGEXACT, -1, "plan 3", LB_ERR},
        {LB_FINDSTRINGEXACT, 99, "perspective", 2},
    };
    // The cast turns -1 into the largest WPARAM, so the control has to read the start index back
    // as a signed number.
    for (const auto& c : cases)
        EXPECT_EQ(SendMessageA(list, c.message, WPARAM(c.start), c.text), c.expected)
            << c.text << " from " << c.start;
    // LB_SELECTSTRING selects what it finds.
    EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, WPARAM(-1), "pers"), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
}

// Follows one list through a chain of states, each step building on the one before: entries 1 and
// 3 selected, entry 0 deleted, all cleared, a range selected, and finally a user's choice on top.
TEST_F(Controls, MultipleSelectionListBox) {
    HWND list = Make("ListBox", LBS_MULTIPLESEL | LBS_NOTIFY, 11);
    for (const char* n : {"a", "b", "c", "d", "e"})
        SendMessageA(list, LB_ADDSTRING, 0, n);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), LB_ERR); // single-selection only
    // LB_SETSEL takes the flag first and the index second, whereas LB_GETSEL below takes the index
    // first.
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 1), 0);
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 3), 0);
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 9), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
    int items[8] = {};
    // The 8 is the room in items, counted in ints. The result is the number of indices written, in
    // ascending order.
    EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 8, items), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 3, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 2, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 7, 0), LB_ERR);
    // Deleting an entry moves the selections with their entries.
    SendMessageA(list, LB_DELETESTRING, 0, 0);
    // "b" and "d" were at 1 and 3. With "a" gone they sit at 0 and 2 and are still the selected
    // ones.
    EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 8, items), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 2);
    // Everything at once, and a range.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0);
    // Four entries remain, so 1 to 3 covers the last three and leaves entry 0 free for the user's
    // choice below.
    SendMessageA(list, LB_SELITEMRANGEEX, 1, 3);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 3);
    // A user's choice adds to the selection and notifies.
    ASSERT_TRUE(platform::ui::SelectIndex(owner_, 11, 0));
    // Entry 0 was the one unselected entry, so the count goes from 3 to 4. A list that replaced
    // its selection would report 1.
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 4);
    // One note in total also shows that the deletion, LB_SETSEL and LB_SELITEMRANGEEX above were
    // silent, although the list has LBS_NOTIFY.
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0], std::make_pair(11, int(LBN_SELCHANGE)));
}

// The selection belongs to the entry, not to the position: it moves when an insertion shifts the
// entry and disappears when the entry is deleted.
TEST_F(Controls, SingleSelectionFollowsInsertsAndDeletes) {
    HWND list = Make("ListBox", 0, 12);
    for (const char* n : {"a", "b", "c"})
        SendMessageA(list, LB_ADDSTRING, 0, n);
    // Adding entries selects nothing.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
    // "b" was selected at 1, and "z" in front of it pushes it to 2.
    SendMessageA(list, LB_INSERTSTRING, 0, "z");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    // This deletes "b" itself. The selection does not pass to a neighbour, and "z" and "a" remain
    // for the checks below.
    SendMessageA(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
    // Counting selections is for multiple-selection lists; here it is an error and not 0 or 1.
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    // Item data and texts.
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 1, 1234), TRUE);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 1234);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 9, 0), LB_ERR);
    // The length leaves out the terminator, so "a" gives 1.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 1, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    // Its contents are never read; the bad index has to show in the return code.
    char small[8];
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 9, small), LB_ERR);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    // Without a live text loan there is no text to add.
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(12345)), LB_ERR);
    // LBN_SELCHANGE only with LBS_NOTIFY.
    SendMessageA(list, LB_ADDSTRING, 0, "q");
    // Even a user's choice stays unreported here, as the list was made with style 0.
    platform::ui::SelectIndex(owner_, 12, 0);
    EXPECT_TRUE(g_notes.empty());
}

// Takes one field through selection, replacement and the text limit. The order matters, as the
// later steps count on the text and selection the earlier ones leave.
TEST_F(Controls, EditFieldTextSelectionAndLimit) {
    HWND edit = Make("Edit", ES_AUTOHSCROLL, 20);
    SetWindowTextA(edit, "Bonjour");
    // WM_SETTEXT on a single-line edit reports the change, as Windows does.
    EXPECT_EQ(g_notes.back(), std::make_pair(20, int(EN_CHANGE)));
    // The end is exclusive: 3 to 5 in "Bonjour" marks "jo". EM_GETSEL returns the start in the low
    // word and the end in the high word.
    SendMessageA(edit, EM_SETSEL, 3, 5);
    DWORD r = DWORD(SendMessageA(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(r), 3);
    EXPECT_EQ(HIWORD(r), 5);
    // Three letters replace the two selected ones, so the text grows from 7 to 8 characters.
    SendMessageA(edit, EM_REPLACESEL, TRUE, "SOI");
    EXPECT_EQ(WindowText(edit), "BonSOIur");
    EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
    // An end of -1 means the end of the text, which reads back as 8.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    r = DWORD(SendMessageA(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(HIWORD(r), 8);
    // The limit applies to typing and EM_REPLACESEL, not to WM_SETTEXT.
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
    // TypeText finds the field by its parent window and id, so a plain owner window serves as well
    // as a dialog.
    HWND dialog = owner_;
    g_notes.clear();
    // The call succeeds although the limit of 5 cuts the text after "abcde". Nothing of "BonSOIur"
    // is left.
    ASSERT_TRUE(platform::ui::TypeText(dialog, 20, "abcdefgh"));
    EXPECT_EQ(WindowText(edit), "abcde");
    // Searches for EN_CHANGE instead of testing the last note, so the number and order of other
    // notifications stay open.
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), std::make_pair(20, int(EN_CHANGE))),
              g_notes.end());
    SetWindowTextA(edit, "0123456789");
    EXPECT_EQ(WindowText(edit), "0123456789");
    // A limit of 0 asks for the largest one, and that is what reads back, not 0.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), platform::ui::kMaxEditLimit);
}

TEST_F(Controls, EditStylesFilterTyping) {
    // ES_NUMBER drops the letter and carries on with the rest: "12a3" becomes "123".
    HWND number = Make("Edit", ES_NUMBER, 21);
    // ES_UPPERCASE also converts the text given at creation, accented letters included.
    HWND upper = Make("Edit", ES_UPPERCASE, 22, "éa");
    HWND password = Make("Edit", ES_PASSWORD, 23);
    HWND readOnly = Make("Edit", ES_READONLY, 24, "fixe");
    platform::ui::TypeText(owner_, 21, "12a3");
    EXPECT_EQ(WindowText(number), "123");
    EXPECT_EQ(WindowText(upper), "ÉA");
    // Typing replaces what the field held: the result is "ÇA", not "ÉAÇA".
    platform::ui::TypeText(owner_, 22, "ça");
    EXPECT_EQ(WindowText(upper), "ÇA");
    platform::ui::TypeText(owner_, 23, "secret");
    EXPECT_EQ(WindowText(password), "secret"); // the program reads the real text
    EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(SendMessageA(number, EM_GETPASSWORDCHAR, 0, 0), 0);
    platform::ui::TypeText(owner_, 24, "x");
    EXPECT_EQ(WindowText(readOnly), "fixe");
}

// The positions checked here refer to "un\r\ndeux\r\ntrois", where each line break takes two
// characters: "un" starts at 0, "deux" at 4 and "trois" at 10.
TEST_F(Controls, MultiLineEditLines) {
    HWND edit = Make("Edit", ES_MULTILINE | ES_WANTRETURN, 25);
    // A bare "\n" and a "\r\n" are both stored as "\r\n".
    ASSERT_TRUE(platform::ui::TypeText(owner_, 25, "un\ndeux\r\ntrois"));
    EXPECT_EQ(WindowText(edit), "un\r\ndeux\r\ntrois");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 4);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 5, 0), -1);
    // EM_LINELENGTH takes a character position and not a line number. Position 5 lies in "deux",
    // hence 4.
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 5, 0), 4);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 11, 0), 2);
    char line[16] = {};
    // EM_GETLINE reads the size of the buffer from its first two bytes before it overwrites them.
    WORD max = sizeof line;
    std::memcpy(line, &max, 2);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 2, line), 5);
    // EM_GETLINE adds no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(line, 5), "trois");
    // A multi-line edit wants Enter only with ES_WANTRETURN.
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // The pending message goes along in lParam, so the control can tell which key it is being
    // asked about.
    EXPECT_TRUE(SendMessageA(edit, WM_GETDLGCODE, VK_RETURN, &enter) & DLGC_WANTALLKEYS);
    HWND plain = Make("Edit", ES_MULTILINE, 26);
    enter.hwnd = plain;
    EXPECT_FALSE(SendMessageA(plain, WM_GETDLGCODE, VK_RETURN, &enter) & DLGC_WANTALLKEYS);
}

TEST_F(Controls, EditCutCopyPasteGoThroughTheClipboard) {
    HWND a = Make("Edit", 0, 27, "couper ici");
    HWND b = Make("Edit", 0, 28, "");
    // Positions 7 to 10 of "couper ici" are the last word; the space before it stays behind.
    SendMessageA(a, EM_SETSEL, 7, 10);
    SendMessageA(a, WM_CUT, 0, 0);
    EXPECT_EQ(WindowText(a), "couper ");
    SendMessageA(b, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(b), "ici");
    // Pasting does not use up the clipboard.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(Controls, ComboBoxesKeepListAndEditText) {
    // CBS_SORT gives the order used below: "Bleu" 0, "Rouge" 1, "Vert" 2.
    HWND drop = Make("ComboBox", CBS_DROPDOWN | CBS_SORT, 30);
    for (const char* n : {"Vert", "Bleu", "Rouge"})
        SendMessageA(drop, CB_ADDSTRING, 0, n);
    EXPECT_EQ(Entry(drop, 0, true), "Bleu");
    EXPECT_EQ(SendMessageA(drop, CB_GETLBTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessageA(drop, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(WindowText(drop), "Rouge");
    // An index out of range is an error and also clears the selection, as the next check shows.
    EXPECT_EQ(SendMessageA(drop, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(drop, CB_GETCURSEL, 0, 0), CB_ERR);
    // CB_FINDSTRING just reports the match; CB_SELECTSTRING also selects it and copies it into the
    // edit part.
    EXPECT_EQ(SendMessageA(drop, CB_FINDSTRING, WPARAM(-1), "ro"), 1);
    EXPECT_EQ(SendMessageA(drop, CB_SELECTSTRING, WPARAM(-1), "v"), 2);
    EXPECT_EQ(WindowText(drop), "Vert");
    // Typing into the edit part notifies CBN_EDITUPDATE and CBN_EDITCHANGE.
    g_notes.clear();
    ASSERT_TRUE(platform::ui::TypeText(owner_, 30, "Bleu"));
    EXPECT_EQ(WindowText(drop), "Bleu");
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), std::make_pair(30, int(CBN_EDITCHANGE))),
              g_notes.end());
    // The selection was on "Vert" at 2. Typing the full text of entry 0 moves it there.
    EXPECT_EQ(SendMessageA(drop, CB_GETCURSEL, 0, 0), 0);
    // A user's choice notifies CBN_SELCHANGE; CB_SHOWDROPDOWN opens and closes the list.
    g_notes.clear();
    ASSERT_TRUE(platform::ui::SelectIndex(owner_, 30, 1));
    // Comparing the whole record shows that the choice sends exactly one notification, with no
    // edit notifications beside it.
    EXPECT_EQ(g_notes, (std::vector<std::pair<int, int>>{{30, CBN_SELCHANGE}}));
    SendMessageA(drop, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessageA(drop, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // Emptying the list also empties the edit part.
    SendMessageA(drop, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(drop, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(WindowText(drop), "");
}

// This style has no edit part, so setting the text means choosing the entry that matches. "BAS"
// selects "bas" regardless of case, and the entry's own spelling is shown. Texts without an entry,
// typing and a text limit are all refused.
TEST_F(Controls, DropDownListTextFollowsTheSelection) {
    HWND list = Make("ComboBox", CBS_DROPDOWNLIST, 31);
    for (const char* n : {"haut", "bas"})
        SendMessageA(list, CB_ADDSTRING, 0, n);
    EXPECT_EQ(SendMessageA(list, WM_SETTEXT, 0, "BAS"), TRUE);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(list), "bas");
    EXPECT_EQ(SendMessageA(list, WM_SETTEXT, 0, "milieu"), CB_ERR);
    EXPECT_FALSE(platform::ui::TypeText(owner_, 31, "x"));
    EXPECT_EQ(SendMessageA(list, CB_LIMITTEXT, 5, 0), CB_ERR);
    SendMessageA(list, CB_SETITEMDATA, 0, 77);
    EXPECT_EQ(SendMessageA(list, CB_GETITEMDATA, 0, 0), 77);
}

TEST_F(Controls, TabControlSelectionAndNotifications) {
    HWND tab = Make(WC_TABCONTROLA, 0, 40);
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    // pszText is not const, hence a writable array instead of a literal.
    char general[] = "Général";
    item.pszText = general;
    item.lParam = 5;
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, &item), 0);
    char more[] = "Options";
    item.pszText = more;
    item.lParam = 6;
    // An index past the end appends, so 9 yields position 1.
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 9, &item), 1);
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    // The first tab inserted becomes the current one by itself.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    // Deliberately short: four bytes hold three letters and the terminator, so "Options" comes
    // back as "Opt".
    char text[4];
    TCITEMA out{};
    out.mask = TCIF_TEXT | TCIF_PARAM;
    out.pszText = text;
    out.cchTextMax = sizeof text;
    EXPECT_TRUE(SendMessageA(tab, TCM_GETITEMA, 1, &out));
    EXPECT_STREQ(text, "Opt");
    EXPECT_EQ(out.lParam, 6);
    // TCM_SETCURSEL is silent; a user's choice asks first and can be refused.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(g_tabCodes.empty());
    // With this set, the attempt below has to leave tab 1 current.
    g_refuseTabChange = TRUE;
    EXPECT_FALSE(platform::ui::SelectTab(owner_, 40, 0));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    g_refuseTabChange = FALSE;
    EXPECT_TRUE(platform::ui::SelectTab(owner_, 40, 0));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    // The refused attempt gives the first TCN_SELCHANGING, the accepted one the second, followed
    // by the single TCN_SELCHANGE.
    EXPECT_EQ(g_tabCodes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
    RECT r;
    EXPECT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 0, &r));
    EXPECT_EQ(r.bottom - r.top, platform::ui::kTabRowHeight);
}

TEST_F(Controls, ButtonsClickAndCheck) {
    HWND push = Make("Button", BS_PUSHBUTTON, 50, "OK");
    HWND box = Make("Button", BS_AUTOCHECKBOX, 51, "Option");
    HWND tri = Make("Button", BS_AUTO3STATE, 52, "Trois");
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_EQ(g_notes.back(), std::make_pair(50, int(BN_CLICKED)));
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED); // two states only
    // Each click moves a three-state box one step, from unchecked through checked to
    // indeterminate, so two clicks are needed.
    SendMessageA(tri, BM_CLICK, 0, 0);
    SendMessageA(tri, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(tri, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), 0);
    // A disabled button ignores BM_CLICK. The notes are cleared first because the earlier clicks
    // left theirs.
    EnableWindow(push, FALSE);
    g_notes.clear();
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_TRUE(g_notes.empty());
}

} // namespace

namespace {

// Copies of the structures, so they can be examined after WM_DRAWITEM has returned.
std::vector<DRAWITEMSTRUCT> g_drawn;
// Colour queries as message and asking control, in order of arrival.
std::vector<std::pair<UINT, HWND>> g_colors;

// The owner for painting tests. It gives entries a height of 20, records what it is asked to draw,
// and answers colour queries with 0, so it supplies no brush.
LRESULT PaintOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
        if (auto* mi = platform::LParamPointer<MEASUREITEMSTRUCT>(l)) mi->itemHeight = 20;
        return TRUE;
    }
    if (m == WM_DRAWITEM) {
        if (auto* dis = platform::LParamPointer<const DRAWITEMSTRUCT>(l)) g_drawn.push_back(*dis);
        return TRUE;
    }
    // The WM_CTLCOLOR messages have consecutive numbers, so one range covers them. Their lParam is
    // the handle of the control that asks.
    if (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) {
        g_colors.emplace_back(m, HWND(l));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// An arbitrary handle that can be recognised later in DRAWITEMSTRUCT::hDC; the owner procedure
// never draws with it.
HDC FakeDc(HWND) {
    return 42;
}
void NoRelease(HWND, HDC) {}

// Creates the recording owner and puts a fake device context provider in place, so painting runs
// without a display. Nothing is painted until PumpAll delivers the pending messages.
class Painting : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        g_drawn.clear();
        g_colors.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintOwnerProc;
        wc.lpszClassName = "PaintOwner";
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "PaintOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0,
                                 0, nullptr);
        platform::ui::SetWindowDcProvider({FakeDc, NoRelease});
    }
    void TearDown() override {
        // The provider is not part of the window, so it has to be taken out before the next test.
        platform::ui::SetWindowDcProvider({});
        UserTest::TearDown();
    }
    // Delivers the waiting messages, painting among them. The bound of 100 ends the loop even if a
    // window keeps asking to be painted.
    void PumpAll() {
        MSG m;
        for (int guard = 0; guard < 100 && PeekMessageA(&m, 0, 0, 0, PM_REMOVE); ++guard)
            DispatchMessageA(&m);
    }
    HWND owner_ = 0;
};

TEST_F(Painting, OwnerDrawnListAsksItsOwnerToMeasureAndDrawEachVisibleEntry) {
    HWND list = CreateWindowExA(0, "ListBox", "",
                                WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0,
                                100, 50, owner_, HMENU(60), 0, nullptr);
    // The 20 comes from PaintOwnerProc's answer to WM_MEASUREITEM, so the owner was asked before
    // any entry existed.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 20);
    for (const char* n : {"0000FF@Rouge", "00FF00@Vert", "FF0000@Bleu", "000000@Noir"})
        SendMessageA(list, LB_ADDSTRING, 0, n);
    SendMessageA(list, LB_SETITEMDATA, 1, 7);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    InvalidateRect(list, nullptr, TRUE);
    PumpAll();
    // 50 pixels at 20 per entry: three entries are (partly) visible.
    ASSERT_EQ(g_drawn.size(), 3u);
    EXPECT_EQ(g_drawn[1].CtlType, ODT_LISTBOX);
    EXPECT_EQ(g_drawn[1].CtlID, 60u);
    EXPECT_EQ(g_drawn[1].itemID, 1u);
    EXPECT_EQ(g_drawn[1].itemData, 7u);
    EXPECT_EQ(g_drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(g_drawn[0].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(g_drawn[1].hDC, 42u);
    // The third entry starts at 2 * 20 = 40 and so has 10 of its 20 pixels in view.
    EXPECT_EQ(g_drawn[2].rcItem.top, 40);
    EXPECT_EQ(g_colors, (std::vector<std::pair<UINT, HWND>>{{WM_CTLCOLORLISTBOX, list}}));
    // Painted once: nothing more to paint until the next invalidation.
    g_drawn.clear();
    PumpAll();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(Painting, ControlsAskTheirOwnerForColours) {
    HWND label = CreateWindowExA(0, "Static", "Prix", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, owner_,
                                 HMENU(250), 0, nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 20, 50, 10, owner_,
                                HMENU(251), 0, nullptr);
    // Without WS_VISIBLE it is not painted, so it must be missing from the recorded queries.
    HWND hidden =
        CreateWindowExA(0, "Static", "", WS_CHILD, 0, 40, 50, 10, owner_, HMENU(252), 0, nullptr);
    PumpAll();
    std::vector<std::pair<UINT, HWND>> expected = {{WM_CTLCOLORSTATIC, label},
                                                   {WM_CTLCOLOREDIT, edit}};
    EXPECT_EQ(g_colors, expected);
    (void)hidden;
}

TEST_F(Painting, OwnerDrawnButtonShowsItsState) {
    HWND button = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 40,
                                  20, owner_, HMENU(70), 0, nullptr);
    // Both changes are made before pumping, so a single WM_DRAWITEM reports them together.
    SendMessageA(button, BM_SETSTATE, TRUE, 0);
    EnableWindow(button, FALSE);
    PumpAll();
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].CtlType, ODT_BUTTON);
    // Tested for equality, so no further state flag, such as focus, may be set.
    EXPECT_EQ(g_drawn[0].itemState, ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(g_drawn[0].rcItem.right, 40);
}

} // namespace
