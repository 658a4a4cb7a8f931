/*
 * Stands in for the user: it logs what the program shows, feeds prepared answers to boxes and
 * dialogs, and works dialog items as a person would. Answers and scripts wait in the queues of
 * DriverState until the headless back end takes them; when a queue is empty it falls back to a
 * default or a cancel. A DialogScript is a list of stored actions, built by chained calls or
 * parsed from text, and its steps end in the same functions that can be called directly, such as
 * TypeText and Press. These send real window messages, so the program's own handlers run. Reset
 * clears all of it between runs.
 */
#include "platform/user/ui_driver.h"

#include "platform/kernel/text_encoding.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/scrollbar.h"
#include "platform/user/system.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace platform::ui {
namespace {

// Everything the driver remembers between calls. A null backend means the headless one, and a null
// listener means that nobody is told of events. Each queue is used from the front, so answers must
// be queued in the order in which the program will ask.
struct DriverState {
    std::recursive_mutex mutex;
    std::vector<Event> events;
    std::deque<int> boxAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<std::pair<bool, std::string>> folderAnswers;
    std::deque<PrintAnswer> printAnswers;
    std::deque<UINT> menuAnswers;
    std::deque<std::pair<std::string, DialogScript>> scripts;
    Backend* backend = nullptr;
    EventListener listener = nullptr;
};

DriverState& D() {
    static DriverState d;
    return d;
}

// Takes the oldest answer, or returns false and leaves *out as it was. TrackPopupMenu relies on
// that: its command stays 0 when nothing is queued.
template <class T> bool Pop(std::deque<T>& q, T* out) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    if (q.empty()) return false;
    *out = std::move(q.front());
    q.pop_front();
    return true;
}

// The headless back end: answers from the queues, or the defaults.
class Headless final : public Backend {
  public:
    int ShowMessageBox(const MessageBoxRequest& request) override {
        int answer;
        // The queued answer is used up even when the box has no such button. With IDYES queued and
        // a box that offers only OK, the box returns its default button and IDYES is gone for the
        // next one.
        if (Pop(D().boxAnswers, &answer)) {
            for (int b : request.buttons)
                if (b == answer) return answer;
        }
        return request.defaultButton;
    }

    // Each call plays one step and returns. Progress is kept per dialog handle in runs_, so a
    // dialog opened from inside another has a script and a position of its own.
    void DriveModalDialog(HWND dialog, std::string_view templateName) override {
        Run& run = runs_[dialog];
        // The script is taken from the queue once, on the first call. A script queued for this
        // template later goes to the next dialog of that name, not to one already running.
        if (!run.started) {
            run.started = true;
            run.hasScript = TakeDialogScript(templateName, &run.script);
        }
        if (run.hasScript && run.next < run.script.size()) {
            // The index moves on before the step runs, so a nested call for the same dialog, made
            // while the step is still busy, plays the following step and not the same one again.
            run.script.Play(run.next++, dialog);
            return;
        }
        // Played out: the default push button, then Cancel, then the end by force.
        switch (run.phase++) {
        case 0: {
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            // The high word tells whether the dialog has a default button and the low word holds
            // its id; without one, IDOK is used.
            int id = HIWORD(DWORD(def)) == DC_HASDEFID ? LOWORD(DWORD(def)) : IDOK;
            Press(dialog, id);
            break;
        }
        case 1:
            Press(dialog, IDCANCEL);
            break;
        // The dialog survived both buttons, so it is ended directly. Without this, a dialog that
        // refuses OK and Cancel would never close in a run with no user.
        default:
            EndDialog(dialog, IDCANCEL);
            break;
        }
    }

    // The entry must go when the dialog ends, or a later window with the same handle value would
    // carry on in the middle of the old script.
    void ModalDialogEnded(HWND dialog, int) override { runs_.erase(dialog); }
    void ModelessDialogCreated(HWND, std::string_view) override {}

    bool ChooseFile(const FileRequest&, FileAnswer* answer) override {
        // An empty queue and a queued answer that is not ok both count as the user cancelling; the
        // second is still used up.
        return Pop(D().fileAnswers, answer) && answer->ok;
    }

    bool ChooseFolder(HWND, std::string_view, std::string_view, std::string* path) override {
        std::pair<bool, std::string> a;
        if (!Pop(D().folderAnswers, &a) || !a.first) return false;
        *path = a.second;
        return true;
    }

    bool ChoosePrinter(HWND, PrintAnswer* answer) override {
        return Pop(D().printAnswers, answer) && answer->ok;
    }

    UINT TrackPopupMenu(HMENU, int, int, HWND) override {
        UINT command = 0;
        Pop(D().menuAnswers, &command);
        return command;
    }

    bool WaitForInput() override { return false; }

    void Forget() { runs_.clear(); }

  private:
    // The progress of one modal dialog: `next` is the script step to play, and `phase` counts the
    // closing attempts once the steps have run out.
    struct Run {
        bool started = false;
        bool hasScript = false;
        DialogScript script;
        size_t next = 0;
        int phase = 0;
    };
    std::map<HWND, Run> runs_;
};

Headless& TheHeadless() {
    static Headless h;
    return h;
}

bool IsClassName(HWND h, const char* name) {
    return platform::user::IsClass(h, name);
}

// Finds an item that a user could operate. A disabled item is treated like a missing one, so a
// script step on it fails and does not reach what the program has locked.
HWND UsableItem(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item || !IsWindowEnabled(item)) return 0;
    return item;
}

} // namespace

// This is the live log and not a copy: events logged later show up in it, and ClearEvents empties
// it.
const std::vector<Event>& Events() {
    return D().events;
}

void ClearEvents() {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().events.clear();
}

void LogEvent(Event event) {
    EventListener listener;
    {
        std::lock_guard<std::recursive_mutex> lock(D().mutex);
        D().events.push_back(event);
        listener = D().listener;
    }
    // The listener is called after the lock is released, so other threads are not held up while it
    // runs. It gets this function's own copy, which stays valid even if the listener clears the
    // log.
    if (listener) listener(event);
}

void SetEventListener(EventListener listener) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().listener = listener;
}

// Plays the steps in order and returns how many succeeded. A failed step does not stop the rest,
// but the end of the dialog does.
size_t Play(HWND dialog, const DialogScript& script) {
    size_t done = 0;
    for (size_t i = 0; i < script.size() && IsWindow(dialog); ++i)
        done += script.Play(i, dialog);
    return done;
}

void SetEventResult(size_t index, int result) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    // An index outside the log is ignored, for instance when the log was cleared between the event
    // and its result.
    if (index < D().events.size()) D().events[index].result = result;
}

void SetEventText(size_t index, std::string text) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    if (index < D().events.size()) D().events[index].text = std::move(text);
}

// Writes one line for each direct child, in window order: class, id, quoted text, then the state
// that applies. A ticked check box with id 5 gives: Button 5 "Save" checked.
std::string DescribeDialog(HWND dialog) {
    std::string out;
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        char cls[64];
        GetClassNameA(item, cls, sizeof cls);
        int len = GetWindowTextLengthA(item);
        // One byte more than the length leaves room for the terminator that GetWindowTextA writes;
        // the resize below cuts the string back to the text really received.
        std::string text(size_t(len) + 1, '\0');
        GetWindowTextA(item, text.data(), len + 1);
        text.resize(std::strlen(text.c_str()));
        DWORD style = DWORD(GetWindowLongA(item, GWL_STYLE));
        // A password shows as stars, one for each byte, so its length can be checked without the
        // text getting into the output.
        if (IsClassName(item, "Edit") && (style & ES_PASSWORD)) text.assign(text.size(), '*');
        out += std::string(cls) + " " + std::to_string(GetDlgCtrlID(item)) + " \"" + text + "\"";
        if (IsClassName(item, "Button")) {
            LRESULT check = SendMessageA(item, BM_GETCHECK, 0, 0);
            if (check == BST_CHECKED) out += " checked";
            if (check == BST_INDETERMINATE) out += " indeterminate";
        }
        bool list = IsClassName(item, "ListBox"), combo = IsClassName(item, "ComboBox");
        if (list || combo) {
            LRESULT count = SendMessageA(item, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
            std::string sel;
            // A list with multiple selection has no single current index, so each item is asked in
            // turn. Items 0 and 2 chosen out of five give sel=0,2/5, and no choice gives -1.
            if (list && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
                for (LRESULT i = 0; i < count; ++i)
                    if (SendMessageA(item, LB_GETSEL, WPARAM(i), 0) > 0)
                        sel += (sel.empty() ? "" : ",") + std::to_string(i);
                if (sel.empty()) sel = "-1";
            } else {
                sel = std::to_string(SendMessageA(item, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
            }
            out += " sel=" + sel + "/" + std::to_string(count);
        }
        if (IsClassName(item, WC_TABCONTROLA))
            out += " tab=" + std::to_string(SendMessageA(item, TCM_GETCURSEL, 0, 0)) + "/" +
                   std::to_string(SendMessageA(item, TCM_GETITEMCOUNT, 0, 0));
        if (style & WS_DISABLED) out += " disabled";
        if (!(style & WS_VISIBLE)) out += " hidden";
        out += "\n";
    }
    return out;
}

// Searches from the newest event back and returns null if there is none of that kind. The pointer
// leads into the log's vector, so the next logged event or ClearEvents can make it invalid.
const Event* LastEvent(EventKind kind) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    for (auto it = D().events.rbegin(); it != D().events.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

void QueueMessageBoxAnswer(int button) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().boxAnswers.push_back(button);
}

void QueueFileAnswer(FileAnswer answer) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().fileAnswers.push_back(std::move(answer));
}

void QueueFolderAnswer(bool ok, std::string path) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().folderAnswers.emplace_back(ok, std::move(path));
}

void QueuePrintAnswer(PrintAnswer answer) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().printAnswers.push_back(std::move(answer));
}

void QueueMenuAnswer(UINT command) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().menuAnswers.push_back(command);
}

// Replaces the whole text of an edit field or a combo box's edit part by typing. False means that
// the item cannot be typed into or that it vanished on the way; it does not tell whether the field
// accepted every character.
bool TypeText(HWND dialog, int id, std::string_view text) {
    HWND item = UsableItem(dialog, id);
    if (!item) return false;
    bool combo = IsClassName(item, "ComboBox");
    // A drop-down list has no edit part to type into.
    if (combo && (GetWindowLongA(item, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) return false;
    if (!combo && !IsClassName(item, "Edit")) return false;
    if (GetFocus() != item) SetFocus(item);
    // The old text is selected in full, so the first character typed replaces it.
    if (combo)
        SendMessageA(item, CB_SETEDITSEL, 0, MAKELPARAM(0, WORD(-1)));
    else
        SendMessageA(item, EM_SETSEL, 0, -1);
    // Typed as characters, so that the field's limit, case and digit rules apply.
    if (text.empty()) SendMessageA(item, WM_CHAR, 8, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        // Enter arrives as a single '\r'. The text "a\r\nb" is sent as a, '\r', b, and a lone '\n'
        // is turned into '\r' too.
        if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
        if (c == '\n') c = '\r';
        SendMessageA(item, WM_CHAR, c, 1);
        // The owner's reaction to a character may close the dialog, so the item is checked after
        // each one.
        if (!IsWindow(item)) return false;
    }
    return true;
}

bool SetCheck(HWND dialog, int id, bool checked) {
    HWND item = UsableItem(dialog, id);
    if (!item || !IsClassName(item, "Button")) return false;
    DWORD type = DWORD(GetWindowLongA(item, GWL_STYLE)) & BS_TYPEMASK;
    // Push buttons and other types without a check mark are refused, because clicking them would
    // trigger an action.
    if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE &&
        type != BS_AUTO3STATE && type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
        return false;
    UINT want = checked ? BST_CHECKED : BST_UNCHECKED;
    // The state is reached by clicking and never set directly, so the owner gets its
    // notifications. A button that goes from checked through indeterminate to unchecked needs two
    // clicks to be cleared; the limit of three stops a button that never reaches the wanted state.
    for (int clicks = 0; clicks < 3 && IsWindow(item); ++clicks) {
        if (UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) == want) return true;
        SendMessageA(item, BM_CLICK, 0, 0);
        // A plain check box changes only when its owner says so; one click is all a user
        // would give before looking.
        if (type == BS_CHECKBOX || type == BS_RADIOBUTTON) break;
    }
    // Reads the state once more, since the last click may have changed it or destroyed the item.
    return IsWindow(item) && UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) == want;
}

bool SelectIndex(HWND dialog, int id, int index) {
    HWND item = UsableItem(dialog, id);
    return item && platform::user::ListUserSelect(item, index, false);
}

bool SelectText(HWND dialog, int id, std::string_view text) {
    HWND item = UsableItem(dialog, id);
    if (!item) return false;
    bool combo = IsClassName(item, "ComboBox");
    if (!combo && !IsClassName(item, "ListBox")) return false;
    // The string_view need not end in a zero byte, and the message needs a C string.
    std::string t(text);
    LRESULT found =
        SendMessageA(item, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1), t.c_str());
    // Whole-text matches go first, and only then items that begin with the text. Asking for
    // "Arial" in a list with "Arial Black" before "Arial" therefore picks the second one.
    if (found < 0)
        found = SendMessageA(item, combo ? CB_FINDSTRING : LB_FINDSTRING, WPARAM(-1), t.c_str());
    return found >= 0 && platform::user::ListUserSelect(item, int(found), false);
}

bool DoubleClick(HWND dialog, int id, int index) {
    HWND item = UsableItem(dialog, id);
    return item && platform::user::ListUserSelect(item, index, true);
}

bool SelectTab(HWND dialog, int id, int index) {
    HWND item = UsableItem(dialog, id);
    return item && platform::user::TabUserSelect(item, index);
}

// Clicks a button, or sends its WM_COMMAND straight to the dialog if the id belongs to no item or
// to something other than a button. DriveModalDialog needs the second way to send IDOK or IDCANCEL
// to dialogs without such buttons. A disabled item makes it fail. True means that the press was
// delivered, not that it had an effect.
bool Press(HWND dialog, int id) {
    if (!IsWindow(dialog)) return false;
    HWND item = GetDlgItem(dialog, id);
    if (item) {
        if (!IsWindowEnabled(item)) return false;
        if (IsClassName(item, "Button")) {
            SendMessageA(item, BM_CLICK, 0, 0);
            return true;
        }
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(item));
    return true;
}

// Plays one full keystroke at once: key down, the character it produces, key up. The dialog's own
// handling gets the key first, and if it uses the key, the control sees neither WM_KEYDOWN nor
// WM_CHAR.
bool Key(HWND dialog, int vk) {
    if (!IsWindow(dialog)) return false;
    HWND target = GetFocus();
    // Focus may be missing or lie in another window; the key then goes to the dialog itself.
    if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
    MSG down{target, WM_KEYDOWN, WPARAM(vk), 1, 0, {0, 0}};
    bool used = platform::user::DialogKeyDown(dialog, down);
    if (!used && IsWindow(target)) {
        SendMessageA(target, WM_KEYDOWN, WPARAM(vk), 1);
        int ch = -1;
        // Key codes for letters are the capitals, so without Shift 'A' becomes 'a'. GetKeyState is
        // negative while the key is down, because its high bit is set.
        if (vk >= 'A' && vk <= 'Z')
            ch = GetKeyState(VK_SHIFT) < 0 ? vk : vk - 'A' + 'a';
        else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
            ch = vk;
        else if (vk == VK_RETURN)
            ch = '\r';
        else if (vk == VK_BACK)
            ch = 8;
        // A printable character aimed at a control that does not ask for characters, such as a
        // button, is tried as a mnemonic, as if typed without Alt. Space, Enter and Backspace are
        // not above ' ' and so go on as WM_CHAR.
        if (ch > ' ' && target != dialog &&
            !(SendMessageA(target, WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))
            platform::user::DialogMnemonic(dialog, target, char(ch));
        else if (ch >= 0 && IsWindow(target))
            SendMessageA(target, WM_CHAR, WPARAM(ch), 1);
    }
    // The key may have closed the dialog, so the release is sent only to a window that still
    // exists.
    if (IsWindow(target)) SendMessageA(target, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001u));
    return true;
}

// Unlike Key, this only puts the messages in the queue, and they take effect when the program next
// fetches them. PressKey marks the key as well, so that a long operation which polls
// GetAsyncKeyState without reading messages also notices it.
bool PostKey(HWND target, int vk) {
    if (!target) target = GetFocus();
    if (!target || !IsWindow(target)) return false;
    PressKey(vk);
    return PostMessageA(target, WM_KEYDOWN, WPARAM(vk), 1) &&
           PostMessageA(target, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001u));
}

bool Mnemonic(HWND dialog, char letter) {
    if (!IsWindow(dialog)) return false;
    return platform::user::DialogMnemonic(dialog, GetFocus(), letter);
}

// This and the builders below only store an action and return the script, so that calls can be
// chained. The arguments are copied into the step, while the dialog is supplied at play time; the
// items need not exist when the script is written.
DialogScript& DialogScript::Type(int id, std::string text) {
    steps_.push_back([id, text](HWND d) { return TypeText(d, id, text); });
    return *this;
}
DialogScript& DialogScript::Check(int id, bool checked) {
    steps_.push_back([id, checked](HWND d) { return SetCheck(d, id, checked); });
    return *this;
}
DialogScript& DialogScript::Select(int id, int index) {
    steps_.push_back([id, index](HWND d) { return SelectIndex(d, id, index); });
    return *this;
}
DialogScript& DialogScript::SelectString(int id, std::string text) {
    steps_.push_back([id, text](HWND d) { return SelectText(d, id, text); });
    return *this;
}
DialogScript& DialogScript::DoubleClickItem(int id, int index) {
    steps_.push_back([id, index](HWND d) { return DoubleClick(d, id, index); });
    return *this;
}
DialogScript& DialogScript::Tab(int id, int index) {
    steps_.push_back([id, index](HWND d) { return SelectTab(d, id, index); });
    return *this;
}
DialogScript& DialogScript::PressButton(int id) {
    steps_.push_back([id](HWND d) { return Press(d, id); });
    return *this;
}
DialogScript& DialogScript::PressKey(int vk) {
    steps_.push_back([vk](HWND d) { return Key(d, vk); });
    return *this;
}
DialogScript& DialogScript::ScrollBar(int id, WORD request, int position) {
    steps_.push_back([id, request, position](HWND d) { return Scroll(d, id, request, position); });
    return *this;
}
DialogScript& DialogScript::Call(std::function<void(HWND)> action) {
    // The action reports no result, so this step always counts as done.
    steps_.push_back([action](HWND d) {
        action(d);
        return true;
    });
    return *this;
}

// Runs one step and passes on its result; an index past the end does nothing and gives false.
bool DialogScript::Play(size_t i, HWND dialog) const {
    if (i >= steps_.size()) return false;
    return steps_[i](dialog);
}

namespace {

// Splits the text of a single step into words and quoted strings. It holds a view, so the parsed
// text must outlive it. Each reader skips leading blanks and leaves `pos` just after what it took.
struct Lexer {
    std::string_view s;
    size_t pos = 0;
    void Blanks() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
            ++pos;
    }
    bool End() {
        Blanks();
        return pos >= s.size();
    }
    std::string Word() {
        Blanks();
        size_t start = pos;
        // A quote ends a word too, so 5"abc" reads as the number 5 followed by a string, even with
        // no space between them. At the end of the text the word is empty, which Number rejects.
        while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t' && s[pos] != '"')
            ++pos;
        return std::string(s.substr(start, pos - start));
    }
    bool Quoted(std::string* out) {
        Blanks();
        if (pos >= s.size() || s[pos] != '"') return false;
        ++pos;
        out->clear();
        while (pos < s.size() && s[pos] != '"') {
            if (s[pos] == '\\' && pos + 1 < s.size()) ++pos;
            out->push_back(s[pos++]);
        }
        // The text ran out before the closing quote.
        if (pos >= s.size()) return false;
        ++pos;
        return true;
    }
};

bool Number(const std::string& w, int* out) {
    if (w.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // The whole word must be a number, so "12x" fails. The limits take in both signed and unsigned
    // 16-bit values, as ids and positions fit in one message word.
    if (*end || v < -32768 || v > 65535) return false;
    *out = int(v);
    return true;
}

// Accepts a known name in any case, or else a plain number, so "ok" works as well as the id of a
// dialog's own button.
bool ButtonId(const std::string& w, int* out) {
    static const std::pair<const char*, int> names[] = {
        {"OK", IDOK},         {"CANCEL", IDCANCEL},   {"ABORT", IDABORT}, {"RETRY", IDRETRY},
        {"IGNORE", IDIGNORE}, {"YES", IDYES},         {"NO", IDNO},       {"CLOSE", IDCLOSE},
        {"IDOK", IDOK},       {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES},   {"IDNO", IDNO}};
    for (auto& [name, id] : names)
        if (platform::Cp1252EqualNoCase(w, name)) return *out = id, true;
    return Number(w, out);
}

// Letters and digits have no names here and must be given as key codes: 65 presses the A key,
// while "A" is an error, and 5 means key code 5 and not the digit.
bool KeyCode(const std::string& w, int* out) {
    static const std::pair<const char*, int> names[] = {
        {"ESCAPE", VK_ESCAPE}, {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"TAB", VK_TAB},
        {"SPACE", VK_SPACE},   {"UP", VK_UP},         {"DOWN", VK_DOWN},    {"LEFT", VK_LEFT},
        {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},     {"END", VK_END},      {"DELETE", VK_DELETE},
        {"BACK", VK_BACK}};
    for (auto& [name, vk] : names)
        if (platform::Cp1252EqualNoCase(w, name)) return *out = vk, true;
    return Number(w, out);
}

bool ScrollRequest(const std::string& w, int* out) {
    static const std::pair<const char*, int> names[] = {{"LINEUP", SB_LINEUP},
                                                        {"LINEDOWN", SB_LINEDOWN},
                                                        {"PAGEUP", SB_PAGEUP},
                                                        {"PAGEDOWN", SB_PAGEDOWN},
                                                        {"THUMBPOSITION", SB_THUMBPOSITION},
                                                        {"THUMBTRACK", SB_THUMBTRACK},
                                                        {"TOP", SB_TOP},
                                                        {"BOTTOM", SB_BOTTOM}};
    for (auto& [name, code] : names)
        if (platform::Cp1252EqualNoCase(w, name)) return *out = code, true;
    return Number(w, out);
}

} // namespace

// Builds the steps in a local script and hands it over only once the whole text has been read, so
// on an error *out keeps its old value. The error names the step, counted from 1. Both pointers
// may be null, for example to check a text without keeping the result.
bool DialogScript::Parse(std::string_view text, DialogScript* out, std::string* error) {
    DialogScript script;
    auto fail = [&](size_t n, const std::string& what) {
        if (error) *error = "step " + std::to_string(n) + ": " + what;
        return false;
    };
    size_t stepNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        // A step ends at ';' or a new line outside quotes.
        size_t end = pos;
        bool quoted = false;
        // Separators inside quotes belong to the text, so type 5 "a;b" is one step. The escape
        // rule must match Lexer::Quoted, or an escaped quote would end the step in the wrong
        // place.
        while (end < text.size() && (quoted || (text[end] != ';' && text[end] != '\n'))) {
            if (text[end] == '\\' && quoted && end + 1 < text.size())
                ++end;
            else if (text[end] == '"')
                quoted = !quoted;
            ++end;
        }
        Lexer lx{text.substr(pos, end - pos)};
        pos = end + 1;
        // Blank steps are skipped and not counted, so a trailing ';' or an empty line is harmless
        // and does not shift the numbers in error messages.
        if (lx.End()) {
            if (end >= text.size()) break;
            continue;
        }
        ++stepNo;
        std::string verb = lx.Word();
        int id = 0, n = 0;
        std::string arg;
        auto eq = [&](const char* v) { return platform::Cp1252EqualNoCase(verb, v); };
        if (eq("type") || eq("selecttext")) {
            if (!Number(lx.Word(), &id)) return fail(stepNo, "item id expected");
            if (!lx.Quoted(&arg)) return fail(stepNo, "quoted text expected");
            if (eq("type"))
                script.Type(id, arg);
            else
                script.SelectString(id, arg);
        } else if (eq("check") || eq("uncheck")) {
            if (!Number(lx.Word(), &id)) return fail(stepNo, "item id expected");
            script.Check(id, eq("check"));
        } else if (eq("select") || eq("dblclick") || eq("tab")) {
            if (!Number(lx.Word(), &id) || !Number(lx.Word(), &n))
                return fail(stepNo, "item id and index expected");
            if (eq("select"))
                script.Select(id, n);
            else if (eq("dblclick"))
                script.DoubleClickItem(id, n);
            else
                script.Tab(id, n);
        } else if (eq("press")) {
            if (!ButtonId(lx.Word(), &id)) return fail(stepNo, "button expected");
            script.PressButton(id);
        } else if (eq("scroll")) {
            if (!Number(lx.Word(), &id) || !ScrollRequest(lx.Word(), &n))
                return fail(stepNo, "item id and scroll request expected");
            int position = 0;
            // The position is optional and stays 0 if left out; something that is present but not
            // a number is an error.
            if (!lx.End() && !Number(lx.Word(), &position))
                return fail(stepNo, "position expected");
            script.ScrollBar(id, WORD(n), position);
        } else if (eq("key")) {
            if (!KeyCode(lx.Word(), &n)) return fail(stepNo, "key expected");
            script.PressKey(n);
        } else {
            return fail(stepNo, "unknown step \"" + verb + "\"");
        }
        // Leftover words are refused and not ignored, so "check 5 6" fails with a message.
        if (!lx.End()) return fail(stepNo, "unexpected text after the step");
        if (end >= text.size()) break;
    }
    if (out) *out = std::move(script);
    return true;
}

// An empty template name lets the script serve whichever dialog asks first.
void QueueDialogScript(std::string templateName, DialogScript script) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().scripts.emplace_back(std::move(templateName), std::move(script));
}

bool TakeDialogScript(std::string_view templateName, DialogScript* out) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    auto& q = D().scripts;
    // The first fitting entry in queue order wins and is removed; those passed over keep their
    // places. A script without a name that was queued early is therefore taken before a later one
    // that names the dialog exactly.
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->first.empty() || platform::Cp1252EqualNoCase(it->first, templateName)) {
            *out = std::move(it->second);
            q.erase(it);
            return true;
        }
    return false;
}

Backend& CurrentBackend() {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    return D().backend ? *D().backend : TheHeadless();
}

// Only the pointer is kept, so the back end must live until it is replaced or Reset runs. Null
// brings the headless one back.
void SetBackend(Backend* backend) {
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().backend = backend;
}

Backend& HeadlessBackend() {
    return TheHeadless();
}

void Reset() {
    platform::user::ResetWindows();
    // The runs are keyed by window handles, which mean nothing once the windows have been reset.
    TheHeadless().Forget();
    platform::user::ResetMessages();
    SetIdleWait(0);
    platform::user::ResetMenus();
    platform::user::ResetClipboard();
    platform::user::ResetDialogs();
    platform::user::ResetCommonDialogs();
    platform::user::ResetSystem();
    UnregisterIcons(0); // the modules' icons; the system icons stay
    // The driver's own state goes last, so events logged by the resets above are cleared too. The
    // lock is taken only now and is not held while the other parts are torn down.
    std::lock_guard<std::recursive_mutex> lock(D().mutex);
    D().events.clear();
    D().boxAnswers.clear();
    D().fileAnswers.clear();
    D().folderAnswers.clear();
    D().printAnswers.clear();
    D().menuAnswers.clear();
    D().scripts.clear();
    D().backend = nullptr;
    D().listener = nullptr;
}

} // namespace platform::ui
