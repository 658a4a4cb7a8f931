// The driver of the window system: what stands in for the user.
//
// Message boxes, modal dialogs, common dialogs and pop-up menus ask the current back end
// for their answer. The default back end is headless: it logs every request (Events) and
// answers from queues that tests and headless clients fill, or with the default:
//   * a message box returns the next queued answer when it is one of its buttons, else its
//     default button (MB_DEFBUTTONn);
//   * a modal dialog, once its WM_INITDIALOG has run, plays the first queued script whose
//     template name matches (without regard to case; "" matches any dialog) step by step,
//     handling the messages each step causes; when the script is played out (or there is
//     none) and the dialog is still open, it presses the default push button, then Cancel,
//     and if even that leaves the dialog open it ends it with IDCANCEL: a modal loop never
//     hangs;
//   * a file, folder or print set-up dialog returns the next queued answer of its kind,
//     else it is cancelled; a pop-up menu returns the next queued command, else nothing.
// The back end is an interface so that a desktop front end can show real boxes and dialogs
// instead (SetBackend).
#pragma once

#include "platform/user/user_types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// One logged request. Texts are the program's own bytes (Windows-1252).
enum class EventKind {
    MessageBox,
    ModalDialog,
    ModelessDialog,
    OpenFileDialog,
    SaveFileDialog,
    FolderDialog,
    PrintDialog,
    PopupMenu,
    Beep,
};
struct Event {
    EventKind kind;
    std::string name;    // dialog template name
    std::string caption; // box or dialog caption, file dialog title
    std::string text;    // box text; dialog items (DescribeDialog) as the modal dialog ended or
                         // the modeless one started; file dialog initial folder; menu items
    UINT style = 0;      // box style, dialog style, file dialog flags, beep sound
    int result = 0;      // answer given (button, end code, 1/0 for common dialogs, command)
    std::string answer;  // file or folder chosen
};
const std::vector<Event>& Events();
void ClearEvents();
void LogEvent(Event event);
// Called with each event as it is logged (a headless client prints them); null: none. A
// modal dialog is reported as it opens; its result and items are filled in as it ends.
using EventListener = void (*)(const Event& event);
void SetEventListener(EventListener listener);
// Sets the result of a logged event (a modal dialog's end code once it ends).
void SetEventResult(size_t index, int result);
void SetEventText(size_t index, std::string text);

// The items of a dialog, one a line: class, id, quoted text (password fields masked), then
// the state: " checked", " indeterminate", " disabled", " hidden", " sel=<n>/<count>" for
// list and combo boxes (" sel=<i,j,...>/<count>" with several selected), " tab=<n>/<count>".
std::string DescribeDialog(HWND dialog);
// Convenience for tests: the last event of a kind, null when none (valid until the next event).
const Event* LastEvent(EventKind kind);

// Queued answers, first in first out.
void QueueMessageBoxAnswer(int button);
struct FileAnswer {
    bool ok = true;      // false: the user cancels
    std::string path;    // full path of the chosen file (Windows form)
    int filterIndex = 1; // filter chosen, from 1
};
void QueueFileAnswer(FileAnswer answer);
void QueueFolderAnswer(bool ok, std::string path);
struct PrintAnswer {
    bool ok = true;
    std::string device;    // printer name; empty: the default printer
    short orientation = 0; // 1 portrait, 2 landscape, 0 unchanged
};
void QueuePrintAnswer(PrintAnswer answer);
void QueueMenuAnswer(UINT command); // 0: the menu is dismissed

// Acting on a live dialog as a user would (script steps, and for modeless dialogs directly).
// Each returns false when the item is missing, disabled or of the wrong kind.
//  TypeText: replaces the text of an edit (or a combo box's edit) and notifies EN_UPDATE and
//            EN_CHANGE (CBN_EDITUPDATE, CBN_EDITCHANGE).
//  SetCheck: clicks a check box or radio button until it shows the state.
//  SelectIndex / SelectText: chooses an entry of a list or combo box and notifies the
//            selection change (LBN_SELCHANGE with LBS_NOTIFY; CBN_SELCHANGE).
//  DoubleClick: LBN_DBLCLK of a list box entry (selecting it first).
//  SelectTab: TCN_SELCHANGING (refusal respected), the selection, TCN_SELCHANGE.
//  Press: clicks a button (BM_CLICK); an id without a control (IDOK, IDCANCEL of a dialog
//            with no such button) is sent as WM_COMMAND with BN_CLICKED.
//  Key: WM_KEYDOWN, WM_CHAR, WM_KEYUP to the focus window through the dialog manager (Tab,
//            Enter, Escape, arrows; a letter the focus does not take is a mnemonic).
//  Mnemonic: Alt with a letter: the item whose text has "&" before it is clicked or focused.
bool TypeText(HWND dialog, int id, std::string_view text);
bool SetCheck(HWND dialog, int id, bool checked);
bool SelectIndex(HWND dialog, int id, int index);
bool SelectText(HWND dialog, int id, std::string_view text);
bool DoubleClick(HWND dialog, int id, int index);
bool SelectTab(HWND dialog, int id, int index);
bool Press(HWND dialog, int id);
bool Key(HWND dialog, int virtualKey);
bool Mnemonic(HWND dialog, char letter);
// A key press that waits in the queue for the program's own loop (a user pressing Escape
// during a long operation): WM_KEYDOWN and WM_KEYUP posted to the window (0: the focus
// window), and the key marked as pressed for GetAsyncKeyState.
bool PostKey(HWND target, int virtualKey);

// A script for a modal dialog.
class DialogScript {
  public:
    DialogScript& Type(int id, std::string text);
    DialogScript& Check(int id, bool checked = true);
    DialogScript& Select(int id, int index);
    DialogScript& SelectString(int id, std::string text);
    DialogScript& DoubleClickItem(int id, int index);
    DialogScript& Tab(int id, int index);
    DialogScript& PressButton(int id);
    DialogScript& PressKey(int virtualKey);
    // A scroll request (SB_LINEUP ...) on a scroll bar item (scrollbar.h).
    DialogScript& ScrollBar(int id, WORD request, int position = 0);
    // Any other action on the live dialog (reading what the handlers wrote ...).
    DialogScript& Call(std::function<void(HWND dialog)> action);

    // Parses the text form: steps separated by ';' or new lines, each one of
    //   type <id> "<text>"      check <id>      uncheck <id>      select <id> <index>
    //   selecttext <id> "<text>"    dblclick <id> <index>    tab <id> <index>
    //   press <id | OK | CANCEL | YES | NO | ABORT | RETRY | IGNORE>    key <ESCAPE | RETURN | TAB
    //   | number>
    // Inside quotes, \" and \\ stand for themselves. False, with a message, on a bad step.
    static bool Parse(std::string_view text, DialogScript* out, std::string* error);

    size_t size() const { return steps_.size(); }
    // Plays step i on the dialog; false when it could not be done (the step is logged).
    bool Play(size_t i, HWND dialog) const;

  private:
    std::vector<std::function<bool(HWND)>> steps_;
};
void QueueDialogScript(std::string templateName, DialogScript script);
// Plays a whole script on a live dialog at once (modeless dialogs); the number of steps
// that could be done.
size_t Play(HWND dialog, const DialogScript& script);
// The first queued script for this template ("" entries match any), removed from the queue.
bool TakeDialogScript(std::string_view templateName, DialogScript* out);

// The back end.
struct MessageBoxRequest {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
    std::vector<int> buttons; // in order, e.g. {IDYES, IDNO}
    int defaultButton;        // one of buttons
};
struct FileRequest {
    bool save;
    HWND owner;
    std::string title;
    std::string initialFolder;
    std::string initialName;
    std::string filter; // "|"-separated pairs as given
    int filterIndex;
    DWORD flags;
};
class Backend {
  public:
    virtual ~Backend() = default;
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    // Called whenever a modal dialog's queue is empty (and after every 64 messages in a
    // row); the back end does something that leads towards EndDialog (a step of its script,
    // or waiting for the user). It must end the dialog sooner or later: the headless one
    // always does, and the loop ends it with IDCANCEL after 10000 headless turns anyway.
    virtual void DriveModalDialog(HWND dialog, std::string_view templateName) = 0;
    virtual void ModalDialogEnded(HWND dialog, int result) = 0;
    virtual void ModelessDialogCreated(HWND dialog, std::string_view templateName) = 0;
    virtual bool ChooseFile(const FileRequest& request, FileAnswer* answer) = 0;
    virtual bool ChooseFolder(HWND owner, std::string_view title, std::string_view initial,
                              std::string* path) = 0;
    virtual bool ChoosePrinter(HWND owner, PrintAnswer* answer) = 0;
    virtual UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) = 0;
    // GetMessageA found nothing to do: true when the back end waited for something that
    // has now arrived (a front end's event loop), false when nothing can come.
    virtual bool WaitForInput() = 0;
    // A window's text, state, entries, style or place may have changed (by the program or a
    // user action), or the window is being destroyed: a front end that shows it refreshes
    // its view. Calls may come more often than strictly needed; reading the window from
    // inside is fine (no call is made for the messages sent meanwhile). Headless: ignored.
    virtual void WindowChanged(HWND) {}
    virtual void WindowDestroyed(HWND) {}
};
Backend& CurrentBackend();
void SetBackend(Backend* backend); // null: the headless back end
Backend& HeadlessBackend();

// Back to a fresh state: every window, class, menu, timer, queued message and answer,
// script and logged event goes, the key state and settings return to their defaults, the
// headless back end is current again. Providers installed by the drawing layer (window
// device contexts, printers) stay.
void Reset();

} // namespace platform::ui
