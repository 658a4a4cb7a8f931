/*
 * Runs dialogs built from registered templates, modal and modeless, and checks what their
 * procedures receive, what they return and what the event log keeps. A modal test queues a script
 * first, because DialogBoxParamA returns only when the dialog has ended; its loop plays the steps,
 * and the procedure notes what it sees in g_seen for the checks that follow. Modeless tests create
 * the dialog and act on it directly with calls such as Press, Key and TypeText. Further tests
 * cover scroll bars, posted messages, nesting, mnemonics, fonts and the event listener.
 */
#include "user_fixture.h"

#include "platform/user/message_box.h"

namespace {

// What the dialog procedures saw.
struct Seen {
    // Text of field 100 at the latest OK or Cancel; despite the name, Cancel fills it too.
    std::string textAtOk;
    // Ids of the button commands in order of arrival, without field notifications.
    std::vector<int> commands;
    int initCount = 0;
    // The object passed as creation parameter, as recovered in WM_INITDIALOG.
    void* initObject = nullptr;
    bool checkedAtOk = false;
    int beforeInit = 0;
};
// Global because dialog procedures are plain functions; the fixture resets it before each test.
Seen g_seen;

// A dialog procedure in the engine's manner: OK reads the edit and ends the dialog.
LRESULT EditDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_INITDIALOG:
        ++g_seen.initCount;
        g_seen.initObject = platform::LParamObject(l);
        // This is what the field holds at OK when nothing has been typed, which the test without a
        // script relies on.
        SetDlgItemTextA(h, 100, "initial");
        return TRUE;
    case WM_COMMAND: {
        // BN_CLICKED is 0, so a command posted with an empty high word counts as a click as well.
        if (HIWORD(w) != BN_CLICKED) return TRUE; // field notifications are not of interest here
        g_seen.commands.push_back(LOWORD(w));
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            char text[80];
            // The buffer limits the recorded text to 79 characters.
            GetDlgItemTextA(h, 100, text, sizeof text);
            g_seen.textAtOk = text;
            g_seen.checkedAtOk = IsDlgButtonChecked(h, 101) == BST_CHECKED;
            // Modeless dialogs are only told; modal ones end.
            if (platform::ui::IsModalDialog(h)) EndDialog(h, LOWORD(w));
        }
        return TRUE;
    }
    }
    return FALSE;
}

// A procedure that never ends its dialog by itself.
LRESULT StubbornProc(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) g_seen.commands.push_back(LOWORD(w));
    // TRUE just for WM_INITDIALOG: commands are recorded but reported as not handled.
    return m == WM_INITDIALOG;
}

// Starts each test with an empty g_seen and the template "Dlg_Edit" registered. Its items, in tab
// order, are edit field 100, check box 101, OK and Cancel.
class Dialogs : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        g_seen = Seen{};
        RegisterEditTemplate();
    }
};

TEST_F(Dialogs, ModalByNameInOtherCaseRunsScriptAndReturnsOk) {
    // The script has to be queued before the dialog runs, as the call below does not return until
    // the dialog has ended. Script, call and template each spell the name in a different case.
    platform::ui::QueueDialogScript(
        "dlg_edit", platform::ui::DialogScript().Type(100, "abc").Check(101).PressButton(IDOK));
    LRESULT r = DialogBoxParamA(0, "DLG_EDIT", 0, EditDialogProc, LPARAM(0));
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(g_seen.initCount, 1);
    EXPECT_EQ(g_seen.textAtOk, "abc");
    EXPECT_TRUE(g_seen.checkedAtOk);
    // The dialog window is gone, and the log says which dialog ran and how it ended.
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
    const auto* e = platform::ui::LastEvent(platform::ui::EventKind::ModalDialog);
    ASSERT_NE(e, nullptr);
    // The log keeps the template's own spelling, not the one the caller used.
    EXPECT_EQ(e->name, "Dlg_Edit");
    EXPECT_EQ(e->caption, "Saisie");
    EXPECT_EQ(e->result, IDOK);
    // The items as the dialog ended.
    EXPECT_EQ(e->text, "Edit 100 \"abc\"\nButton 101 \"Option\" checked\nButton 1 \"OK\"\n"
                       "Button 2 \"Annuler\"\n");
}

TEST_F(Dialogs, TextScriptDrivesTheDialogLikeTheBuilder) {
    // The text form separates steps with ";" or a line break, escapes a quote inside a text with a
    // backslash, and accepts OK as a button name.
    platform::ui::DialogScript script;
    std::string error;
    ASSERT_TRUE(platform::ui::DialogScript::Parse("type 100 \"d\\\"e f\"; check 101\npress OK",
                                                  &script, &error))
        << error;
    // An empty name lets the script serve the next dialog whatever it is called.
    platform::ui::QueueDialogScript("", std::move(script));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0)), IDOK);
    EXPECT_EQ(g_seen.textAtOk, "d\"e f");
    EXPECT_TRUE(g_seen.checkedAtOk);
}

// A row that fails must also leave an explanation in error; an empty script is valid.
TEST_F(Dialogs, ScriptParserRejectsBadSteps) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"press CANCEL", true},
        {"select 10 2; dblclick 10 3; tab 5 1; key ESCAPE; uncheck 4", true},
        {"selecttext 10 \"Rouge\"", true},
        {"", true},
        {"type 100 abc", false},   // text must be quoted
        {"type x \"abc\"", false}, // id must be a number
        {"press", false},
        {"jump 3", false},
        {"check 101 extra", false},
        {"type 100 \"unterminated", false},
    };
    for (const auto& c : cases) {
        std::string error;
        platform::ui::DialogScript s;
        EXPECT_EQ(platform::ui::DialogScript::Parse(c.text, &s, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// With nothing queued, the loop presses the default button itself, so the procedure sees one OK
// and the text it set up.
TEST_F(Dialogs, WithoutScriptTheDefaultPushButtonEndsIt) {
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0)), IDOK);
    EXPECT_EQ(g_seen.textAtOk, "initial");
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], IDOK);
}

TEST_F(Dialogs, AModalLoopNeverHangsEvenWhenNothingEndsIt) {
    // StubbornProc never calls EndDialog, so IDCANCEL is the result of the forced end and not an
    // answer from the procedure.
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, StubbornProc, LPARAM(0)), IDCANCEL);
    // Default button, then Cancel were tried before the dialog was ended by force.
    EXPECT_EQ(g_seen.commands, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Dialogs, MissingTemplateFailsWithoutShowingAnything) {
    // Cleared first, so that the error checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Nowhere", 0, EditDialogProc, LPARAM(0)), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The modeless call reports the same failure as handle 0, where the modal one returns -1.
    EXPECT_EQ(CreateDialogParamA(0, "Dlg_Nowhere", 0, EditDialogProc, LPARAM(0)), 0u);
    EXPECT_EQ(g_seen.initCount, 0);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::ModalDialog), nullptr);
}

// An item that cannot be created fails the whole dialog before WM_INITDIALOG and leaves no window
// alive. Unlike a missing template, this failure is logged, with -1 as its result.
TEST_F(Dialogs, AnItemOfAnUnknownClassFailsTheDialog) {
    platform::DialogTemplate t;
    t.name = "Broken";
    t.items = {{"Edit", "", 100, 0, 0, 0, 0, 10, 10},
               {"NoSuchControl", "", 101, 0, 0, 0, 0, 10, 10}};
    platform::RegisterDialogTemplate(0, t);
    EXPECT_EQ(DialogBoxParamA(0, "Broken", 0, EditDialogProc, LPARAM(0)), -1);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(g_seen.initCount, 0);
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::ModalDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::ModalDialog)->result, -1);
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
    // Unless the template says to carry on without it.
    platform::DialogTemplate lenient = t;
    lenient.name = "Lenient";
    // With this style the dialog is created all the same: item 100 exists and item 101 is simply
    // absent.
    lenient.style |= DS_NOFAILCREATE;
    platform::RegisterDialogTemplate(0, lenient);
    HWND d = CreateDialogParamA(0, "Lenient", 0, EditDialogProc, LPARAM(0));
    ASSERT_NE(d, 0u);
    EXPECT_NE(GetDlgItem(d, 100), 0u);
    EXPECT_EQ(GetDlgItem(d, 101), 0u);
}

TEST_F(Dialogs, ObjectPassedAsParameterReachesInitDialogAndIsNotKeptLent) {
    struct Object {
        int value = 42;
    } object;
    platform::ui::QueueDialogScript("Dlg_Edit", platform::ui::DialogScript().PressButton(IDCANCEL));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, &object), IDCANCEL);
    EXPECT_EQ(g_seen.initObject, &object);
    // The object is lent for the length of the call, so no loan may stay open after it.
    EXPECT_EQ(platform::OpenLoans(), 0u);
}

TEST_F(Dialogs, ModelessOkReachesTheProcedureAsCommandOne) {
    HWND d = CreateDialogParamA(0, "dlg_EDIT", 0, EditDialogProc, LPARAM(0));
    ASSERT_NE(d, 0u);
    EXPECT_FALSE(platform::ui::IsModalDialog(d));
    // Press acts like a click: the procedure gets WM_COMMAND with the button's id, and IDOK is 1.
    ASSERT_TRUE(platform::ui::Press(d, IDOK));
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], 1);
    // Enter in the edit field goes to the default button too, and the dialog stays.
    platform::ui::TypeText(d, 100, "xyz");
    platform::ui::Key(d, VK_RETURN);
    // Typing "xyz" adds no command, since the field's own notifications are filtered out by
    // EditDialogProc. The second entry comes from Enter.
    ASSERT_EQ(g_seen.commands.size(), 2u);
    EXPECT_EQ(g_seen.commands[1], IDOK);
    EXPECT_EQ(g_seen.textAtOk, "xyz");
    EXPECT_TRUE(IsWindow(d));
    ASSERT_NE(platform::ui::LastEvent(platform::ui::EventKind::ModelessDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::ModelessDialog)->name, "Dlg_Edit");
    // EditDialogProc ends modal dialogs only, so a modeless one has to be destroyed by whoever
    // created it.
    DestroyWindow(d);
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

// Escape and WM_CLOSE each arrive as one IDCANCEL command.
TEST_F(Dialogs, EscapeAndCloseBecomeCancel) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    platform::ui::Key(d, VK_ESCAPE);
    SendMessageA(d, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen.commands, (std::vector<int>{IDCANCEL, IDCANCEL}));
    EXPECT_TRUE(IsWindow(d)); // the procedure decides; the default does not destroy
}

TEST_F(Dialogs, TabMovesTheFocusAlongTheTabStops) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 100)); // TRUE from WM_INITDIALOG focuses the first stop
    platform::ui::Key(d, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
    // Four stops in all: from the check box these three steps go to OK, to Cancel and back to the
    // edit field.
    platform::ui::Key(d, VK_TAB);
    platform::ui::Key(d, VK_TAB);
    platform::ui::Key(d, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 100)); // wraps around
    // Enter on a focused push button presses that button, not the default one.
    SetFocus(GetDlgItem(d, IDCANCEL));
    platform::ui::Key(d, VK_RETURN);
    EXPECT_EQ(g_seen.commands.back(), IDCANCEL);
}

TEST_F(Dialogs, DefaultIdAndDialogSlots) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    // The low word is the id of the default button, and the high word the mark that there is one.
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageA(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(LOWORD(DWORD(SendMessageA(d, DM_GETDEFID, 0, 0))), IDCANCEL);
    // Moving the default to Cancel also turns OK into a plain push button, so the two never look
    // like defaults together.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
    // DWL_USER holds 32-bit values; DWLP_USER a native address, never read back truncated.
    SetWindowLongA(d, DWL_USER, 1234);
    EXPECT_EQ(GetWindowLongA(d, DWL_USER), 1234);
    int object = 0;
    SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongPtrA(d, DWLP_USER), reinterpret_cast<LONG_PTR>(&object));
    // Applies only where the address does not fit in 32 bits. The 32-bit read then returns 0 and
    // sets an error; as 0 is also a valid value, the last error is cleared beforehand to tell the
    // cases apart.
    if (reinterpret_cast<uintptr_t>(&object) > 0xFFFFFFFFu) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongA(d, DWL_USER), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
}

TEST_F(Dialogs, DialogUnitsMapWithTheEightPointBaseUnits) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    // Horizontal units are scaled by 6/4 and vertical ones by 13/8: 4 becomes 6, 120 becomes 180,
    // and 8 becomes 13.
    RECT r{4, 8, 120, 60};
    ASSERT_TRUE(MapDialogRect(d, &r));
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 98); // 60 * 13 / 8 = 97.5, rounded
    RECT client;
    GetClientRect(d, &client);
    // The template's size describes the client area and not the window with its frame, so these
    // match the figures MapDialogRect gave for 120 by 60 units.
    EXPECT_EQ(client.right, 180);
    EXPECT_EQ(client.bottom, 98);
    RECT item;
    GetWindowRect(GetDlgItem(d, 100), &item);
    // GetWindowRect gives screen coordinates, so they are converted before they can be compared
    // with dialog units. 10 by 10 units come to 15 by 16.25, rounded to 16.
    POINT p{item.left, item.top};
    ScreenToClient(d, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 16);
    // The system-wide base units are 8 by 16, independent of the 6 by 13 of this dialog's font.
    EXPECT_EQ(GetDialogBaseUnits(), LONG(MAKELONG(8, 16)));
}

// The owner can be observed only while the dialog runs, so the script calls back into the test
// before it presses OK.
TEST_F(Dialogs, ModalDialogDisablesItsOwnerWhileItRuns) {
    RegisterRecordingClass();
    HWND owner = CreateWindowExA(0, "Recorder", "Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                 300, 0, 0, 0, nullptr);
    // Starts as true, so the check for false also proves that the callback ran.
    bool ownerEnabledDuring = true;
    HWND parentDuring = 0;
    platform::ui::QueueDialogScript("Dlg_Edit", platform::ui::DialogScript()
                                                    .Call([&](HWND d) {
                                                        ownerEnabledDuring = IsWindowEnabled(owner);
                                                        parentDuring = GetParent(d);
                                                    })
                                                    .PressButton(IDOK));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", owner, EditDialogProc, LPARAM(0)), IDOK);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(parentDuring, owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The owner gets back its enabled state and its activation once the dialog is gone.
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Dialogs, MessageBoxInsideAModalDialogIsAnsweredToo) {
    // Queued ahead of the dialog; the message box opened by the script's step takes it and returns
    // without waiting for anyone.
    platform::ui::QueueMessageBoxAnswer(IDNO);
    int answer = 0;
    platform::ui::QueueDialogScript(
        "Dlg_Edit",
        platform::ui::DialogScript()
            .Call([&](HWND d) { answer = MessageBoxA(d, "Sûr ?", "Question", MB_YESNO); })
            .PressButton(IDCANCEL));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0)), IDCANCEL);
    EXPECT_EQ(answer, IDNO);
}

TEST_F(Dialogs, ItemIntegersReadAsWindowsDoes) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    // One reading of the field: its text, whether a sign is allowed, and the expected success flag
    // and value. The rows include the limits: 4294967295 is the largest unsigned value and one
    // more fails, while signed values run from -2147483648 to 2147483647. A failed reading gives
    // 0.
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        {"42", FALSE, TRUE, 42},
        {"  17", TRUE, TRUE, 17},
        {"-5", TRUE, TRUE, UINT(-5)},
        {"-5", FALSE, FALSE, 0},
        {"12a", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 0xFFFFFFFFu},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    for (const auto& c : cases) {
        SetDlgItemTextA(d, 100, c.text);
        // 7 is neither TRUE nor FALSE, so the comparison fails if the call does not write the
        // flag.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(d, 100, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(d, 100, UINT(-12), TRUE);
    EXPECT_EQ(WindowText(GetDlgItem(d, 100)), "-12");
    // The same 32 bits shown without a sign: 4294967296 - 12 = 4294967284.
    SetDlgItemInt(d, 100, UINT(-12), FALSE);
    EXPECT_EQ(WindowText(GetDlgItem(d, 100)), "4294967284");
}

TEST_F(Dialogs, RadioButtonsOfAGroup) {
    // WS_GROUP starts a group, so A, B and C belong together and D begins the next one.
    RegisterTemplate(
        "Radios", 100, 80,
        {{"Button", "A", 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 5, 5, 50, 10},
         {"Button", "B", 11, BS_AUTORADIOBUTTON, 0, 5, 15, 50, 10},
         {"Button", "C", 12, BS_AUTORADIOBUTTON, 0, 5, 25, 50, 10},
         {"Button", "D", 13, BS_AUTORADIOBUTTON | WS_GROUP, 0, 5, 35, 50, 10}});
    HWND d = CreateDialogParamA(0, "Radios", 0, StubbornProc, LPARAM(0));
    // Checks B and unchecks the rest of the range 10 to 12. It sends no command, which is why 11
    // is missing from the list at the end.
    CheckRadioButton(d, 10, 12, 11);
    EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_CHECKED);
    platform::ui::SetCheck(d, 13, true);
    ASSERT_TRUE(platform::ui::SetCheck(d, 12, true));
    // Clicking C unchecks B of its own group, not D of the next one.
    EXPECT_EQ(IsDlgButtonChecked(d, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 12), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 13), BST_CHECKED);
    EXPECT_EQ(g_seen.commands, (std::vector<int>{13, 12}));
}

// Pins the text form that the event log also uses for a dialog's items. A list shows its selected
// indices over its count, so entries 0 and 2 of three read "sel=0,2/3"; a tab control shows its
// current page the same way.
TEST_F(Dialogs, DescriptionShowsListsTabsAndMaskedPasswords) {
    RegisterTemplate("Mixed", 200, 100,
                     {{"Edit", "", 100, ES_PASSWORD, 0, 5, 5, 50, 12},
                      {"ListBox", "", 10, LBS_MULTIPLESEL, 0, 5, 20, 50, 40},
                      {"ComboBox", "", 11, CBS_DROPDOWNLIST, 0, 60, 20, 50, 40},
                      {"SysTabControl32", "", 12, 0, 0, 120, 5, 70, 50},
                      {"Button", "Caché", 13, BS_PUSHBUTTON, 0, 5, 70, 40, 14, true}});
    HWND d = CreateDialogParamA(0, "Mixed", 0, StubbornProc, LPARAM(0));
    // The description masks this with one asterisk per character.
    SetDlgItemTextA(d, 100, "secret");
    for (const char* n : {"a", "b", "c"}) {
        SendDlgItemMessageA(d, 10, LB_ADDSTRING, 0, n);
        SendDlgItemMessageA(d, 11, CB_ADDSTRING, 0, n);
    }
    SendDlgItemMessageA(d, 10, LB_SETSEL, TRUE, 0);
    SendDlgItemMessageA(d, 10, LB_SETSEL, TRUE, 2);
    SendDlgItemMessageA(d, 11, CB_SETCURSEL, 1, 0);
    // Just the text is filled in, as the mask says.
    TCITEMA tab{TCIF_TEXT, 0, 0, nullptr, 0, 0, 0};
    char page[] = "Page";
    tab.pszText = page;
    SendDlgItemMessageA(d, 12, TCM_INSERTITEMA, 0, &tab);
    // Disabled after its selection is set; the description shows both facts.
    EnableWindow(GetDlgItem(d, 11), FALSE);
    EXPECT_EQ(platform::ui::DescribeDialog(d), "Edit 100 \"******\"\n"
                                               "ListBox 10 \"\" sel=0,2/3\n"
                                               "ComboBox 11 \"b\" sel=1/3 disabled\n"
                                               "SysTabControl32 12 \"\" tab=0/1\n"
                                               "Button 13 \"Caché\" hidden\n");
}

TEST_F(Dialogs, DisabledItemsRefuseTheDriver) {
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    EnableWindow(GetDlgItem(d, IDOK), FALSE);
    // Each refusal has its own reason: here the button is disabled, in the next line no control
    // has the id.
    EXPECT_FALSE(platform::ui::Press(d, IDOK));
    EXPECT_FALSE(platform::ui::TypeText(d, 999, "x"));
    EXPECT_FALSE(platform::ui::SetCheck(d, 100, true)); // an edit is no check box
    EXPECT_TRUE(g_seen.commands.empty());
    // Enter with a disabled default button beeps instead of pressing it.
    platform::ui::Key(d, VK_RETURN);
    EXPECT_TRUE(g_seen.commands.empty());
    EXPECT_NE(platform::ui::LastEvent(platform::ui::EventKind::Beep), nullptr);
}

} // namespace

#include "platform/user/scrollbar.h"

namespace {

// The observer dialog's manner: two vertical scroll bars moved by their owner.
int g_altitude = 0;

// Owner of the scroll bar with id 30. The control only asks to be moved; this procedure changes
// g_altitude and then sets the position itself. Position and altitude run in opposite directions
// at a scale of one to ten, so altitude 250 is position -25.
LRESULT ScrollProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        // The range must allow negative positions, as altitudes above 0 lie there.
        SetScrollRange(GetDlgItem(h, 30), SB_CTL, -3000, 3000, FALSE);
        SetScrollPos(GetDlgItem(h, 30), SB_CTL, 0, FALSE);
        return TRUE;
    }
    // lParam holds the handle of the bar that sent the message, which tells several bars apart.
    if (m == WM_VSCROLL && HWND(l) == GetDlgItem(h, 30)) {
        switch (LOWORD(w)) {
        case SB_LINEUP:
            g_altitude += 10;
            break;
        case SB_PAGEDOWN:
            g_altitude -= 100;
            break;
        case SB_THUMBPOSITION:
            // The position travels as 16 unsigned bits. The cast to SHORT brings the sign back:
            // -25 gives -10 * -25 = 250.
            g_altitude = -10 * SHORT(HIWORD(w));
            break;
        // Other scroll codes change neither the altitude nor the position.
        default:
            return TRUE;
        }
        // Without this call the bar would stay where it was.
        SetScrollPos(HWND(l), SB_CTL, -g_altitude / 10, TRUE);
        return TRUE;
    }
    if (m == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(h, IDOK);
    return FALSE;
}

// The first three steps bring the altitude to 10 + 10 - 100 = -80. THUMBPOSITION then sets it
// outright, so 250 does not depend on them.
TEST_F(Dialogs, ScrollBarsAskTheirOwnerToMove) {
    RegisterTemplate("Dlg_Observer", 100, 100,
                     {{"ScrollBar", "", 30, SBS_VERT, 0, 80, 5, 10, 80},
                      {"Button", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 5, 80, 30, 14}});
    platform::ui::DialogScript script;
    std::string error;
    ASSERT_TRUE(platform::ui::DialogScript::Parse(
        "scroll 30 LINEUP; scroll 30 LINEUP; scroll 30 PAGEDOWN; scroll 30 THUMBPOSITION -25",
        &script, &error))
        << error;
    int positions[2] = {};
    // Steps can be added after parsing. The position has to be read before OK, while the bar still
    // exists.
    script.Call([&](HWND d) { positions[0] = GetScrollPos(GetDlgItem(d, 30), SB_CTL); });
    script.PressButton(IDOK);
    // The fixture does not reset this one.
    g_altitude = 0;
    platform::ui::QueueDialogScript("dlg_observer", std::move(script));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Observer", 0, ScrollProc, LPARAM(0)), IDOK);
    EXPECT_EQ(g_altitude, 250);
    EXPECT_EQ(positions[0], -25);
}

TEST_F(Dialogs, ScrollRangesClampPositions) {
    RegisterTemplate("Bars", 100, 100, {{"ScrollBar", "", 31, SBS_HORZ, 0, 5, 5, 80, 10}});
    HWND d = CreateDialogParamA(0, "Bars", 0, StubbornProc, LPARAM(0));
    HWND bar = GetDlgItem(d, 31);
    ASSERT_TRUE(SetScrollRange(bar, SB_CTL, -90, 90, FALSE));
    // The call returns the previous position, 0, while the new one is cut to the maximum of 90.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 200, FALSE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
    // The mask names page and position only, so the zeros given for the range are ignored and -90
    // to 90 stays in force.
    SCROLLINFO si{sizeof si, SIF_PAGE | SIF_POS, 0, 0, 11, 90, 0};
    // The last reachable position is 90 - (11 - 1) = 80, so 90 is cut to 80.
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, FALSE), 80); // the page takes room at the end
    int lo = 0, hi = 0;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, -90);
    EXPECT_EQ(hi, 90);
    EXPECT_EQ(GetScrollPos(d, SB_CTL), 0); // the dialog is no scroll bar
    // A window's own frame bars.
    ShowScrollBar(d, SB_VERT, TRUE);
    // A window's frame bar keeps its own range and position, addressed with SB_VERT instead of
    // SB_CTL.
    SetScrollRange(d, SB_VERT, 0, 10, FALSE);
    SetScrollPos(d, SB_VERT, 4, FALSE);
    EXPECT_EQ(GetScrollPos(d, SB_VERT), 4);
    // No control has the id 99, so there is nothing to scroll.
    EXPECT_FALSE(platform::ui::Scroll(d, 99, SB_LINEUP));
}

} // namespace

namespace {

// Posts a command to itself from WM_INITDIALOG, as the engine's colour handler does while
// painting; the modal loop delivers it before the script's first step.
LRESULT PostingProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        // The empty high word equals BN_CLICKED, so this passes the test below and is recorded as
        // command 250.
        PostMessageA(h, WM_COMMAND, 250, 0);
        return TRUE;
    }
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        g_seen.commands.push_back(LOWORD(w));
        // 250 is recorded without ending the dialog, so the script still gets its turn.
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, ModalLoopDeliversPostedMessagesBeforeTheScript) {
    platform::ui::QueueDialogScript("", platform::ui::DialogScript().PressButton(IDOK));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, PostingProc, LPARAM(0)), IDOK);
    EXPECT_EQ(g_seen.commands, (std::vector<int>{250, IDOK}));
}

// A handler that posts a new message for every one it gets.
LRESULT RestlessProc(HWND h, UINT m, WPARAM w, LPARAM) {
    // Each delivery posts the next message, so the queue never runs dry while the dialog lives.
    if (m == WM_INITDIALOG || (m == WM_USER)) {
        PostMessageA(h, WM_USER, 0, 0);
        return TRUE;
    }
    if (m == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(h, IDOK);
    return m == WM_COMMAND;
}

// A loop that waited for an empty queue before each script step would never reach OK here.
TEST_F(Dialogs, AStreamOfPostedMessagesDoesNotStopTheScript) {
    platform::ui::QueueDialogScript("", platform::ui::DialogScript().PressButton(IDOK));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, RestlessProc, LPARAM(0)), IDOK);
    MSG m;
    // Removes what is left over, so the next test starts with an empty queue. The messages are not
    // dispatched, so RestlessProc is not called and posts no more.
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(Dialogs, NestedModalDialogsEachRunTheirOwnScript) {
    platform::DialogTemplate inner;
    inner.name = "Dlg_Inner";
    inner.cx = 50;
    inner.cy = 30;
    inner.items = {{"Button", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 5, 5, 30, 14}};
    platform::RegisterDialogTemplate(0, inner);
    LRESULT innerResult = 0;
    // The outer script opens the inner dialog from within a step, so the outer loop waits inside
    // that step until the inner one returns. Both scripts are queued beforehand and are told apart
    // by dialog name.
    platform::ui::QueueDialogScript(
        "Dlg_Edit", platform::ui::DialogScript()
                        .Call([&](HWND d) {
                            innerResult =
                                DialogBoxParamA(0, "Dlg_Inner", d, EditDialogProc, LPARAM(0));
                        })
                        .PressButton(IDCANCEL));
    // The different buttons show that each result goes to its own dialog: OK to the inner one,
    // Cancel to the outer one.
    platform::ui::QueueDialogScript("Dlg_Inner", platform::ui::DialogScript().PressButton(IDOK));
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0)), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Dialogs, QuitDuringAModalLoopEndsItAndIsPostedAgain) {
    platform::ui::QueueDialogScript(
        "", platform::ui::DialogScript().Call([](HWND) { PostQuitMessage(3); }));
    // No button was pressed; the quit message alone ends the dialog with IDCANCEL.
    EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0)), IDCANCEL);
    MSG m;
    // GetMessageA returns FALSE for WM_QUIT, so the modal loop has put it back for the outer loop,
    // exit code included.
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Dialogs, CentredDialogsSitInTheMiddleOfTheWorkArea) {
    // No items are needed, as only DS_CENTER and the size matter here.
    RegisterTemplate("Centre", 100, 50, {}, DS_CENTER);
    HWND d = CreateDialogParamA(0, "Centre", 0, StubbornProc, LPARAM(0));
    RECT r;
    GetWindowRect(d, &r);
    // Compares midpoints, so the size of the frame does not matter. A work area of 1280 by 984
    // from the origin has its middle at 640, 492.
    EXPECT_EQ((r.left + r.right) / 2, 640);
    EXPECT_EQ((r.top + r.bottom) / 2, 492);
}

} // namespace

namespace {

// A mnemonic clicks a button but, on a label, moves the focus to the field behind it. Key respects
// the focus, so a letter pressed in an edit field is typed; Mnemonic looks for the marked letter
// wherever the focus is.
TEST_F(Dialogs, MnemonicsClickButtonsAndFocusLabelledFields) {
    RegisterTemplate(
        "Mnemonics", 150, 80,
        {{"Static", "&Nom :", -1, SS_LEFT, 0, 5, 5, 30, 8},
         {"Edit", "", 100, WS_TABSTOP | WS_BORDER, 0, 40, 5, 60, 12},
         {"Button", "&Option", 101, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 20, 60, 10},
         {"Button", "Pierre && &Fils", 102, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 32, 60, 10},
         {"Button", "&Valider", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 50, 40, 14}});
    HWND d = CreateDialogParamA(0, "Mnemonics", 0, EditDialogProc, LPARAM(0));
    // The focus starts in the edit field, where the letter would be typed, so it is moved away
    // first.
    SetFocus(GetDlgItem(d, IDOK));
    platform::ui::Key(d, 'O');
    EXPECT_EQ(IsDlgButtonChecked(d, 101), BST_CHECKED);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
    // "&&" is a plain ampersand, the letter after the single one counts.
    EXPECT_TRUE(platform::ui::Mnemonic(d, 'f'));
    EXPECT_EQ(IsDlgButtonChecked(d, 102), BST_CHECKED);
    // "&Nom :" belongs to a label, which takes no focus itself, so field 100 gets it.
    EXPECT_TRUE(platform::ui::Mnemonic(d, 'n'));
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 100));
    // In the field the letters are text, not mnemonics.
    platform::ui::Key(d, 'V');
    // The field held "initial" and now holds just "v", so reaching it by its mnemonic had selected
    // the text, and the typed letter replaced it.
    EXPECT_EQ(WindowText(GetDlgItem(d, 100)), "v");
    EXPECT_EQ(g_seen.commands, (std::vector<int>{101, 102}));
    EXPECT_TRUE(platform::ui::Mnemonic(d, 'V'));
    EXPECT_EQ(g_seen.commands, (std::vector<int>{101, 102, IDOK}));
    EXPECT_FALSE(platform::ui::Mnemonic(d, 'z'));
}

} // namespace

namespace {

// Events the listener heard, as "caption|name".
std::vector<std::string> g_heard;
HFONT g_madeFont = 0;

TEST_F(Dialogs, TemplateFontReachesTheDialogAndItsItems) {
    // Answers with 321 for one face and size only, so finding 321 later proves that the template's
    // font data arrived here intact.
    platform::ui::SetDialogFontProvider([](const std::string& face, WORD points) -> HFONT {
        return face == "MS Sans Serif" && points == 8 ? (g_madeFont = 321) : 0;
    });
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    // Taken out before the checks. The dialog and its items received the font when they were
    // created and no longer need the provider.
    platform::ui::SetDialogFontProvider(nullptr);
    EXPECT_EQ(SendMessageA(d, WM_GETFONT, 0, 0), 321);
    EXPECT_EQ(SendDlgItemMessageA(d, 100, WM_GETFONT, 0, 0), 321);
    EXPECT_EQ(SendDlgItemMessageA(d, IDOK, WM_GETFONT, 0, 0), 321);
}

TEST_F(Dialogs, ListenerHearsEventsAndScriptsPlayOnModelessDialogs) {
    g_heard.clear();
    platform::ui::SetEventListener(
        [](const platform::ui::Event& e) { g_heard.push_back(e.caption + "|" + e.name); });
    HWND d = CreateDialogParamA(0, "Dlg_Edit", 0, EditDialogProc, LPARAM(0));
    // Message boxes are events too, but have no template name, which leaves "Boîte|" with nothing
    // after the bar.
    MessageBoxA(d, "Texte", "Boîte", MB_OK);
    platform::ui::DialogScript script;
    // The error text is optional; nullptr is accepted in its place.
    ASSERT_TRUE(platform::ui::DialogScript::Parse("type 100 \"zz\"; check 101; press 999; press OK",
                                                  &script, nullptr));
    EXPECT_EQ(platform::ui::Play(d, script), 4u); // 999 has no control: sent as a command
    EXPECT_EQ(g_seen.textAtOk, "zz");
    EXPECT_TRUE(g_seen.checkedAtOk);
    // The two events appear in the order they happened; playing the script on the open dialog adds
    // none.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"Saisie|Dlg_Edit", "Boîte|"}));
}

} // namespace
