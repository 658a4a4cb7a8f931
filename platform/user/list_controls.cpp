// List boxes, combo boxes and tab controls (declared in controls.h).
#include "platform/user/controls.h"

#include "platform/kernel/text_encoding.h"
#include "platform/user/message.h"
#include "platform/user/system.h"
#include "platform/user/text_selection.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::user {
namespace {

// The entries of a list box or of a combo box's list.
struct ListModel {
    // In a list without strings the text stays empty and data is the entry itself. The selected
    // flag matters in multiple selection lists; the others use current.
    struct Item {
        std::string text;
        DWORD data = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    // An index into items, or -1 when nothing is selected.
    int current = -1; // single selection
    // The position that the keyboard moves from in a multiple selection list; 0 when the list is
    // empty.
    int caret = 0;
    int anchor = 0;
    // The entry drawn at the top edge. Rectangles and hit tests are counted from it.
    int top = 0;
    // One height for the whole list. The code that changes it accepts 1 to 255, because hit tests
    // divide by it.
    int itemHeight = platform::ui::kDefaultItemHeight;
    bool sorted = false;
    bool multi = false;
    bool extended = false;
    // False for owner-drawn lists without the "has strings" style; lParam then carries a value
    // instead of a pointer to text.
    bool hasStrings = true;

    int Count() const { return int(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    // An index out of range appends. The current index moves along with its entry: with current 2,
    // inserting at 1 makes it 3.
    int Insert(int index, std::string text, DWORD data) {
        if (index < 0 || index > Count()) index = Count();
        items.insert(items.begin() + index, Item{std::move(text), data, false});
        if (current >= index) ++current;
        // Count() already includes the new entry. The first entry of an empty list therefore
        // leaves the caret at 0; moving it to 1 would put it past the end.
        if (caret >= index && Count() > 1) ++caret;
        return index;
    }
    // Picks the position for a sorted list and leaves the insertion to Insert. The binary search
    // relies on the entries being in Collate order, and upper_bound puts a new entry behind equal
    // ones. Entries without strings have nothing to sort by and are appended.
    int Add(std::string text, DWORD data) {
        int index = Count();
        if (sorted && hasStrings) {
            auto it = std::upper_bound(items.begin(), items.end(), text,
                                       [](const std::string& t, const Item& item) {
                                           return platform::Collate(t, item.text, true) < 0;
                                       });
            index = int(it - items.begin());
        }
        return Insert(index, std::move(text), data);
    }
    // Returns the number of entries left, or -1 for a bad index. With current 3, deleting entry 1
    // makes it 2, and deleting entry 3 itself makes it -1.
    int Delete(int index) {
        if (!Valid(index)) return -1;
        items.erase(items.begin() + index);
        if (current == index)
            current = -1;
        else if (current > index)
            --current;
        // Caret and top are pulled back to the last entry, or to 0 when the list has become empty.
        if (caret >= Count()) caret = std::max(Count() - 1, 0);
        if (top >= Count()) top = std::max(Count() - 1, 0);
        return Count();
    }
    // Drops the entries and positions but keeps the modes and the item height, which were settled
    // when the control was created or by later messages.
    void Reset() {
        items.clear();
        current = -1;
        caret = anchor = top = 0;
    }
    // Searches after `start` (-1: from the first entry), wrapping around once.
    int Find(int start, std::string_view text, bool exact, bool byData, DWORD data) const {
        int n = Count();
        if (n == 0) return -1;
        // The entry at start is tried last. With five entries and start 3 the order is 4, 0, 1, 2,
        // 3. After the last entry, from equals n and the remainder below brings it back to 0.
        int from = (start < 0 || start >= n) ? 0 : start + 1;
        for (int k = 0; k < n; ++k) {
            int i = (from + k) % n;
            const Item& item = items[size_t(i)];
            // A search by data ignores both the text and the exact flag. Otherwise case is
            // ignored, and without exact a matching beginning is enough.
            if (byData ? item.data == data
                       : (exact ? CompareNoCase(item.text, text) == 0
                                : StartsWithNoCase(item.text, text)))
                return i;
        }
        return -1;
    }
    int SelectedCount() const {
        return int(
            std::count_if(items.begin(), items.end(), [](const Item& i) { return i.selected; }));
    }
    // In multiple selection mode the index is not checked, so the caller must pass a valid one.
    bool IsSelected(int i) const { return multi ? items[size_t(i)].selected : i == current; }

    // Answers shared by list boxes and combo boxes; -1 (LB_ERR, CB_ERR) for a bad index.
    LRESULT TextLength(int i) const {
        if (!Valid(i)) return -1;
        // Without strings the "text" is the item's DWORD, the same size that CopyEntry writes.
        return hasStrings ? LRESULT(items[size_t(i)].text.size()) : LRESULT(sizeof(DWORD));
    }
    LRESULT SetData(int i, DWORD data) {
        if (!Valid(i)) return -1;
        items[size_t(i)].data = data;
        return TRUE;
    }
    LRESULT Data(int i) const { return Valid(i) ? LRESULT(items[size_t(i)].data) : -1; }
};

// Copies an entry's text into a lent buffer (bounded when the sender gave its size).
LRESULT CopyEntry(const ListModel& list, int index, LPARAM lParam) {
    if (!list.Valid(index)) return -1;
    size_t cap = 0;
    char* out = platform::LParamBuffer(lParam, &cap);
    if (!out) return -1;
    const auto& item = list.items[size_t(index)];
    if (!list.hasStrings) {
        if (cap < sizeof(DWORD)) return -1;
        std::memcpy(out, &item.data, sizeof(DWORD));
        return sizeof(DWORD);
    }
    size_t n = item.text.size();
    // A short buffer gets a cut text that is still terminated: five characters into 4 bytes copy
    // three and return 3. With kUnknownSize the whole text is written, so the sender must have
    // made room for TextLength plus one.
    if (cap != platform::kUnknownSize && n + 1 > cap) {
        if (cap == 0) return -1;
        n = cap - 1;
    }
    std::memcpy(out, item.text.data(), n);
    out[n] = 0;
    return LRESULT(n);
}

// The text or item data a caller passes with ADDSTRING / FINDSTRING.
bool EntryArgument(const ListModel& list, LPARAM lParam, std::string* text) {
    // Without strings the text is left empty and the caller uses lParam itself as the value. False
    // means that text was needed but could not be read.
    if (!list.hasStrings) return true;
    const char* t = platform::LParamText(lParam);
    if (!t) return false;
    *text = t;
    return true;
}

// FINDSTRING / FINDSTRINGEXACT / SELECTSTRING: the entry found after `start`, -1 for none.
int FindEntry(const ListModel& list, int start, LPARAM lParam, bool exact) {
    std::string text;
    if (!EntryArgument(list, lParam, &text)) return -1;
    // The value from lParam counts only in a list without strings, where the search goes by data.
    return list.Find(start, text, exact, !list.hasStrings, DWORD(lParam));
}

// Asks the parent for the item height of an owner-drawn control. The present height goes out as
// the proposal, so a parent that does not answer leaves it as it is; a reply outside 1 to 255 is
// ignored.
void MeasureItems(HWND h, UINT ctlType, ListModel& list, DWORD style, DWORD ownerDrawMask) {
    if (!(style & ownerDrawMask)) return;
    auto w = Find(h);
    if (!w || !w->parent) return;
    MEASUREITEMSTRUCT mi{ctlType, w->id, 0, 0, UINT(list.itemHeight), 0};
    SendMessageA(w->parent, WM_MEASUREITEM, WPARAM(w->id), &mi);
    if (mi.itemHeight > 0 && mi.itemHeight <= 255) list.itemHeight = int(mi.itemHeight);
}

struct ListBoxState : WindowState {
    ListModel list;
    HFONT font = 0;
    int horizontalExtent = 0;
};

// A list box reports to its parent only when it has LBS_NOTIFY. Combo boxes have no such style and
// call NotifyParent directly.
void ListNotify(HWND h, WORD code) {
    if (GetWindowLongA(h, GWL_STYLE) & LBS_NOTIFY) NotifyParent(h, code);
}

// Serves both list boxes and combo boxes. Returns the new index, -1 for a bad argument, or -2 when
// memory runs out; in that last case the parent is notified as well, with the code that fits the
// owner's class.
LRESULT ListAdd(HWND owner, ListModel& list, int index, LPARAM lParam, bool insert) {
    std::string text;
    if (!EntryArgument(list, lParam, &text)) return -1;
    DWORD data = list.hasStrings ? 0 : DWORD(lParam);
    try {
        if (insert) {
            // -1 asks for the end of the list. Other bad indexes are refused here, because Insert
            // would append them without complaint.
            if (index < -1 || index > list.Count()) return -1;
            return list.Insert(index, std::move(text), data);
        }
        return list.Add(std::move(text), data);
    } catch (const std::bad_alloc&) {
        NotifyParent(owner, IsClass(owner, "ComboBox") ? CBN_ERRSPACE : LBN_ERRSPACE);
        return -2;
    }
}

} // namespace

std::unique_ptr<WindowState> NewListBoxState() {
    return std::make_unique<ListBoxState>();
}

// Answers messages from the ListModel in the window's state. Messages that set a selection change
// it silently; mouse and keyboard go through ListUserSelect, which also notifies the parent.
LRESULT ListBoxProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<ListBoxState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    ListModel& list = st->list;
    // The cast turns an index of -1, sent as a large unsigned wParam, back into -1.
    int index = int(wParam);
    // Font messages are settled before the switch; r is valid only when FontMessage returns true.
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case WM_CREATE:
        // The modes are read from the style once, so changing these style bits later does not
        // switch them.
        list.sorted = (w->style & LBS_SORT) != 0;
        // An extended list counts as a multiple one too, so code that cares about the difference
        // tests extended as well.
        list.multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        list.extended = (w->style & LBS_EXTENDEDSEL) != 0;
        list.hasStrings = !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
                          (w->style & LBS_HASSTRINGS);
        MeasureItems(h, ODT_LISTBOX, list, w->style, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        return 0;
    case LB_ADDSTRING:
        return ListAdd(h, list, -1, lParam, false);
    case LB_INSERTSTRING:
        return ListAdd(h, list, index, lParam, true);
    case LB_DELETESTRING:
        return list.Delete(index);
    case LB_RESETCONTENT:
        list.Reset();
        return 0;
    case LB_GETCOUNT:
        return list.Count();
    case LB_GETCURSEL:
        // A multiple selection list has no single current entry and answers with its caret.
        if (list.multi) return list.Count() ? list.caret : -1;
        return list.current;
    case LB_SETCURSEL:
        if (list.multi) return -1;
        // An index of -1 is the way to clear the selection, and that call returns -1 as well.
        if (!list.Valid(index)) {
            list.current = -1;
            return -1;
        }
        list.current = list.caret = index;
        // Scrolls just far enough to show an entry above the visible part; an entry below it does
        // not move the list.
        if (index < list.top) list.top = index;
        return index;
    case LB_GETSEL:
        if (!list.Valid(index)) return -1;
        return list.IsSelected(index) ? 1 : 0;
    case LB_SETSEL: {
        if (!list.multi) return -1;
        // The index comes in lParam and the new state in wParam. An index of -1 changes every
        // entry and leaves caret and anchor where they are.
        int i = int(lParam);
        if (i == -1) {
            for (auto& item : list.items)
                item.selected = wParam != 0;
            return 0;
        }
        if (!list.Valid(i)) return -1;
        list.items[size_t(i)].selected = wParam != 0;
        list.caret = list.anchor = i;
        return 0;
    }
    case LB_GETSELCOUNT:
        return list.multi ? list.SelectedCount() : -1;
    case LB_GETSELITEMS: {
        if (!list.multi) return -1;
        int* out = platform::LParamPointer<int>(lParam);
        if (!out) return -1;
        int n = 0;
        // wParam is the number of ints that the buffer holds. Indexes are written in ascending
        // order and stop when it is full.
        for (int i = 0; i < list.Count() && n < int(wParam); ++i)
            if (list.items[size_t(i)].selected) out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!list.multi) return -1;
        int first, last;
        bool select = true;
        // The plain message packs both ends into the words of lParam and takes the state from
        // wParam. The EX message uses a parameter for each end and expresses the state by their
        // order: 2, 5 selects entries 2 to 5, while 5, 2 deselects them.
        if (m == LB_SELITEMRANGE) {
            first = LOWORD(DWORD(lParam));
            last = HIWORD(DWORD(lParam));
            select = wParam != 0;
        } else {
            first = int(wParam);
            last = int(lParam);
            if (first > last) {
                std::swap(first, last);
                select = false;
            }
        }
        // The range is cut to the entries that exist, so one reaching past either end is not an
        // error.
        for (int i = std::max(first, 0); i <= last && i < list.Count(); ++i)
            list.items[size_t(i)].selected = select;
        return 0;
    }
    case LB_GETTEXT:
        return CopyEntry(list, index, lParam);
    case LB_GETTEXTLEN:
        return list.TextLength(index);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        int found = FindEntry(list, index, lParam, m == LB_FINDSTRINGEXACT);
        // LB_SELECTSTRING matches the beginning of the text, like LB_FINDSTRING, and changes the
        // selection only when something was found.
        if (m != LB_SELECTSTRING || found < 0) return found;
        if (list.multi) return -1;
        list.current = list.caret = found;
        return found;
    }
    case LB_SETITEMDATA:
        return list.SetData(index, DWORD(lParam));
    case LB_GETITEMDATA:
        return list.Data(index);
    case LB_SETTOPINDEX:
        // Index 0 is accepted even for an empty list.
        if (index < 0 || (index >= list.Count() && index != 0)) return -1;
        list.top = index;
        return 0;
    case LB_GETTOPINDEX:
        return list.top;
    case LB_SETCARETINDEX:
        if (!list.Valid(index)) return -1;
        list.caret = index;
        return 0;
    case LB_GETCARETINDEX:
        return list.multi ? list.caret : list.current;
    case LB_SETANCHORINDEX:
        if (!list.Valid(index)) return -1;
        list.anchor = index;
        return 0;
    case LB_GETANCHORINDEX:
        return list.anchor;
    case LB_SETITEMHEIGHT: {
        int height = LOWORD(DWORD(lParam));
        if (height <= 0 || height > 255) return -1;
        list.itemHeight = height;
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return list.itemHeight;
    case LB_GETITEMRECT: {
        auto* r = platform::LParamPointer<RECT>(lParam);
        // An empty list still answers for index 0, with the place where its first entry would go.
        if (!r || (!list.Valid(index) && !(index == 0 && list.Count() == 0))) return -1;
        RECT client;
        GetClientRect(h, &client);
        // Entries above the top get negative coordinates: with top 3 and height 16, entry 1 starts
        // at -32.
        int y = (index - list.top) * list.itemHeight;
        *r = RECT{0, y, client.right, y + list.itemHeight};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        RECT client;
        GetClientRect(h, &client);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A negative y is handled apart, because integer division rounds towards zero and -5 / 16
        // would give the top entry. With top 0 and height 16, y = 40 gives entry 2.
        int i = list.top + (p.y >= 0 ? p.y / list.itemHeight : -1);
        bool outside = !PtInRect(&client, p) || i < 0 || i >= list.Count();
        // The nearest entry is returned even for a point outside; the high word tells the two
        // cases apart.
        i = std::clamp(i, 0, std::max(list.Count() - 1, 0));
        return MAKELRESULT(WORD(i), WORD(outside ? 1 : 0));
    }
    case LB_SETTABSTOPS:
        return TRUE;
    case LB_SETHORIZONTALEXTENT:
        st->horizontalExtent = int(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return st->horizontalExtent;
    case LB_SETCOLUMNWIDTH:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Focus is taken first, so the parent hears of it before it hears of the selection.
        if (GetFocus() != h) SetFocus(h);
        long long at = (long long)list.top + GET_Y_LPARAM(lParam) / list.itemHeight;
        if (at < 0 || at >= list.Count()) return 0;
        int i = int(at);
        // A plain multiple selection list toggles the clicked entry and leaves the others alone.
        // Single and extended lists, and double clicks, go through ListUserSelect.
        if (m == WM_LBUTTONDOWN && list.multi && !list.extended) {
            list.items[size_t(i)].selected = !list.items[size_t(i)].selected;
            list.caret = list.anchor = i;
            ListNotify(h, LBN_SELCHANGE);
            return 0;
        }
        ListUserSelect(h, i, m == WM_LBUTTONDBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        // -1 in a single selection list without a selection; the clamp below then turns an arrow
        // key into a move to the first entry.
        int from = list.multi ? list.caret : list.current;
        int n = list.Count();
        if (n == 0) return 0;
        // Page keys move by a fixed number of entries, independent of the window's height.
        int page = 8;
        int to = from;
        switch (wParam) {
        case VK_UP:
            to = from - 1;
            break;
        case VK_DOWN:
            to = from + 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        case VK_PRIOR:
            to = from - page;
            break;
        case VK_NEXT:
            to = from + page;
            break;
        case VK_SPACE:
            if (list.multi && list.Valid(from)) {
                list.items[size_t(from)].selected = !list.items[size_t(from)].selected;
                ListNotify(h, LBN_SELCHANGE);
            }
            return 0;
        default:
            return 0;
        }
        to = std::clamp(to, 0, n - 1);
        // A key pressed at the end of the list leaves the position unchanged and sends no
        // notification.
        if (to != from || (!list.multi && list.current < 0)) ListUserSelect(h, to, false);
        return 0;
    }
    case WM_CHAR: {
        char c = char(wParam);
        // The cast to unsigned keeps characters above 127 from looking negative and being dropped
        // with the control characters.
        if ((unsigned char)c < 32 || !list.hasStrings) return 0;
        // The search begins after the present entry, so repeating a letter steps through its
        // matches: with "apple" and "avocado", pressing "a" alternates between them.
        int found = list.Find(list.multi ? list.caret : list.current, std::string_view(&c, 1),
                              false, false, 0);
        if (found >= 0) ListUserSelect(h, found, false);
        return 0;
    }
    case WM_SETFOCUS:
        ListNotify(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        ListNotify(h, LBN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ControlBeginPaint(h, &ps, WM_CTLCOLORLISTBOX);
        if (dc && (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
            RECT client;
            GetClientRect(h, &client);
            bool focused = GetFocus() == h;
            int focusItem = list.multi ? list.caret : list.current;
            // Count() is read again on each pass, as the parent may change the list while it
            // handles the drawing message.
            for (int i = std::max(list.top, 0); i < list.Count(); ++i) {
                int y = (i - list.top) * list.itemHeight;
                if (y >= client.bottom) break;
                RECT r{0, y, client.right, y + list.itemHeight};
                UINT state = (list.IsSelected(i) ? ODS_SELECTED : 0) |
                             (focused && i == focusItem ? ODS_FOCUS : 0);
                SendDrawItem(h, ODT_LISTBOX, UINT(i), state, dc, r, list.items[size_t(i)].data);
                // The parent's handler may have destroyed the window, and then there is no paint
                // left to end.
                if (!IsWindow(h)) return 0;
            }
        }
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

// ---- Combo boxes ----

namespace {

// The window's own text serves as the edit field, so just the selection within it is kept here.
struct ComboState : WindowState {
    ListModel list;
    // Changed by CB_SHOWDROPDOWN alone, which keeps the flag and the parent's notifications in
    // step.
    bool dropped = false;
    size_t limit = size_t(platform::ui::kMaxEditLimit);
    // Can lie beyond the end of the text once it has become shorter, so readers clamp both to its
    // size.
    size_t selStart = 0, selEnd = 0;
    HFONT font = 0;
    bool extendedUi = false;
    int droppedWidth = 0;
};

// The low two bits hold a number and are not separate flags, so the result must be compared with
// ==.
DWORD ComboKind(const std::shared_ptr<Window>& w) {
    return w->style & 3;
}

// Keeps the current entry, the window text and the edit selection in step: the new text is
// selected as a whole. A bad index clears both entry and text. The parent is not told; callers
// acting for the user do that.
void ComboSetCurrent(const std::shared_ptr<Window>& w, ComboState* st, int index) {
    st->list.current = st->list.Valid(index) ? index : -1;
    w->text = st->list.current >= 0 ? st->list.items[size_t(index)].text : std::string();
    st->selStart = 0;
    st->selEnd = w->text.size();
}

} // namespace

std::unique_ptr<WindowState> NewComboBoxState() {
    return std::make_unique<ComboState>();
}

// Works like ListBoxProc but must also keep the window text in step with the list. Keys, clicks
// and loss of focus call the function again with CB_SHOWDROPDOWN, so that opening and closing are
// handled in one place.
LRESULT ComboBoxProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<ComboState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    ListModel& list = st->list;
    int index = int(wParam);
    bool dropList = ComboKind(w) == CBS_DROPDOWNLIST;
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case WM_CREATE:
        list.sorted = (w->style & CBS_SORT) != 0;
        list.hasStrings = !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) ||
                          (w->style & CBS_HASSTRINGS);
        // The text of a drop-down list mirrors its chosen entry, and no entry is chosen yet.
        if (dropList) w->text.clear();
        MeasureItems(h, ODT_COMBOBOX, list, w->style, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
        return 0;
    case CB_ADDSTRING:
        return ListAdd(h, list, -1, lParam, false);
    case CB_INSERTSTRING:
        return ListAdd(h, list, index, lParam, true);
    case CB_DELETESTRING: {
        // Must be read before Delete, which sets current to -1. With index -1 and no selection
        // this is true as well, and the test of r below catches that.
        bool wasCurrent = index == list.current;
        int r = list.Delete(index);
        // An editable combo box keeps its text, since the user may have typed it.
        if (r >= 0 && wasCurrent && dropList) w->text.clear();
        return r;
    }
    case CB_RESETCONTENT:
        list.Reset();
        w->text.clear();
        st->selStart = st->selEnd = 0;
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.Count();
    case CB_GETCURSEL:
        return list.current;
    case CB_SETCURSEL:
        ComboSetCurrent(w, st, index);
        return list.Valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT:
        return CopyEntry(list, index, lParam);
    case CB_GETLBTEXTLEN:
        return list.TextLength(index);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        int found = FindEntry(list, index, lParam, m == CB_FINDSTRINGEXACT);
        if (m == CB_SELECTSTRING && found >= 0) ComboSetCurrent(w, st, found);
        return found;
    }
    case CB_SETITEMDATA:
        return list.SetData(index, DWORD(lParam));
    case CB_GETITEMDATA:
        return list.Data(index);
    case CB_SHOWDROPDOWN:
        // A simple combo box has no dropped state to switch. Asking for the present state changes
        // nothing and sends no notification.
        if (bool(wParam) != st->dropped && ComboKind(w) != CBS_SIMPLE) {
            st->dropped = wParam != 0;
            NotifyParent(h, st->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return st->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = platform::LParamPointer<RECT>(lParam);
        if (!r) return CB_ERR;
        GetWindowRect(h, r);
        // The list shows between one and eight rows. With 20 entries of height 16 the rectangle
        // grows by 8 * 16 + 2 = 130, and with no entries by 18.
        r->bottom += list.itemHeight * std::clamp(list.Count(), 1, 8) + 2;
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (dropList) return CB_ERR;
        // A limit of 0 asks for the greatest one, not for an empty field.
        st->limit = wParam ? size_t(wParam) : size_t(platform::ui::kMaxEditLimit);
        return TRUE;
    case CB_GETEDITSEL:
        if (dropList) return CB_ERR;
        return MAKELRESULT(WORD(std::min(st->selStart, w->text.size())),
                           WORD(std::min(st->selEnd, w->text.size())));
    case CB_SETEDITSEL:
        if (dropList) return CB_ERR;
        // The two words are read as signed, so a -1 survives the packing into lParam.
        SelectText(st->selStart, st->selEnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                   w->text.size());
        return TRUE;
    case CB_SETITEMHEIGHT: {
        int height = int(lParam);
        if (height <= 0 || height > 255) return CB_ERR;
        // One height serves every row. A negative index is accepted but leaves the rows unchanged.
        if (index >= 0) list.itemHeight = height;
        return 0;
    }
    case CB_GETITEMHEIGHT:
        return list.itemHeight;
    case CB_SETTOPINDEX:
        if (!list.Valid(index)) return CB_ERR;
        list.top = index;
        return 0;
    case CB_GETTOPINDEX:
        return list.top;
    case CB_SETEXTENDEDUI:
        st->extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return st->extendedUi;
    case CB_SETDROPPEDWIDTH:
        st->droppedWidth = index;
        return index;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        GetWindowRect(h, &r);
        // The list is at least as wide as the control, whatever width was set.
        return std::max<LRESULT>(st->droppedWidth, r.right - r.left);
    }
    case WM_SETTEXT: {
        const char* t = platform::LParamText(lParam);
        // A zero lParam means empty text; any other value that gives no text is an error.
        if (!t && lParam) return CB_ERR;
        std::string text = t ? t : "";
        if (dropList) {
            // A drop-down list can only take the text of one of its entries, compared without
            // regard to case. Without a match the old choice stays.
            int found = list.Find(-1, text, true, false, 0);
            if (found < 0) return CB_ERR;
            ComboSetCurrent(w, st, found);
            return TRUE;
        }
        w->text = text;
        st->selStart = st->selEnd = 0;
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropList ? 0 : DLGC_HASSETSEL);
    case EM_SETSEL:
        // The positions move from two parameters into the two words that CB_SETEDITSEL expects.
        return ComboBoxProc(h, CB_SETEDITSEL, 0, MAKELPARAM(WORD(int(wParam)), WORD(int(lParam))));
    case WM_CHAR: {
        unsigned char c = (unsigned char)wParam;
        if (dropList) {
            if (c < 32) return 0;
            char ch = char(c);
            int found = list.Find(list.current, std::string_view(&ch, 1), false, false, 0);
            // When the present entry is the only match, the search comes back to it, and the
            // parent is not notified again.
            if (found >= 0 && found != list.current) ListUserSelect(h, found, false);
            return 0;
        }
        std::string& text = w->text;
        // The part to replace runs from a up to but not including b, whichever way round the
        // selection was stored. Typing X over positions 1 to 3 of "hello" gives "hXlo" with the
        // caret at 2.
        size_t a = std::min({st->selStart, st->selEnd, text.size()});
        size_t b = std::min(std::max(st->selStart, st->selEnd), text.size());
        std::string insert;
        if (c == 8) {
            // Backspace without a selection widens the range to the character before the caret;
            // with a selection it removes just that.
            if (a == b && a > 0) --a;
        } else if (c >= 32) {
            insert.assign(1, char(c));
            if (w->style & CBS_UPPERCASE) insert[0] = char(platform::Cp1252Upper(c));
            if (w->style & CBS_LOWERCASE) insert[0] = char(platform::Cp1252Lower(c));
            // Tests the length after the replacement. With 10 characters and a limit of 10, typing
            // over two selected ones gives 9 and passes, while typing without a selection gives 11
            // and beeps.
            if (text.size() - (b - a) + 1 > st->limit) {
                MessageBeep(0);
                return 0;
            }
        } else {
            return 0;
        }
        // Backspace at the start of the text changes nothing, so the parent is not notified.
        if (a == b && insert.empty()) return 0;
        text.replace(a, b - a, insert);
        st->selStart = st->selEnd = a + insert.size();
        // The current entry follows the typed text: it is the entry with exactly this text,
        // ignoring case, or -1.
        list.current = list.Find(-1, text, true, false, 0);
        NotifyParent(h, CBN_EDITUPDATE);
        NotifyParent(h, CBN_EDITCHANGE);
        return 0;
    }
    case WM_KEYDOWN: {
        int n = list.Count();
        // Comes before the test for an empty list, so F4 can open that too.
        if (wParam == VK_F4) return ComboBoxProc(h, CB_SHOWDROPDOWN, !st->dropped, 0);
        if (n == 0) return 0;
        int to = list.current;
        switch (wParam) {
        case VK_UP:
            // Without a selection both arrow keys choose the first entry.
            to = to <= 0 ? 0 : to - 1;
            break;
        case VK_DOWN:
            to = to < 0 ? 0 : std::min(to + 1, n - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return 0;
        }
        if (to != list.current) ListUserSelect(h, to, false);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (GetFocus() != h) SetFocus(h);
        return ComboBoxProc(h, CB_SHOWDROPDOWN, !st->dropped, 0);
    case WM_SETFOCUS:
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Closing first means that CBN_CLOSEUP reaches the parent before CBN_KILLFOCUS.
        if (st->dropped) ComboBoxProc(h, CB_SHOWDROPDOWN, FALSE, 0);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ControlBeginPaint(h, &ps, WM_CTLCOLOREDIT);
        if (dc && (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
            RECT r;
            GetClientRect(h, &r);
            InflateRect(&r, -3, -3);
            bool focused = GetFocus() == h;
            // Without a selection the item number goes out as -1 converted to UINT, with data 0,
            // and the owner draws an empty field.
            DWORD data = list.Valid(list.current) ? list.items[size_t(list.current)].data : 0;
            SendDrawItem(h, ODT_COMBOBOX, UINT(list.current),
                         ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0), dc, r, data);
        }
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

// Carries out a selection made by the user, for list boxes and combo boxes alike. The state
// changes before the parent is notified, so its handler already reads the new selection. Returns
// false for a disabled control, a bad index or another kind of window.
bool ListUserSelect(HWND control, int index, bool doubleClick) {
    auto w = Find(control);
    if (!w || (w->style & WS_DISABLED)) return false;
    if (auto* lb = StateOf<ListBoxState>(w)) {
        ListModel& list = lb->list;
        if (!list.Valid(index)) return false;
        if (list.multi) {
            // An extended list replaces the selection; a plain multiple one adds to it.
            if (list.extended)
                for (auto& item : list.items)
                    item.selected = false;
            list.items[size_t(index)].selected = true;
            list.caret = list.anchor = index;
        } else {
            list.current = list.caret = index;
        }
        if (index < list.top) list.top = index;
        Changed(control);
        ListNotify(control, LBN_SELCHANGE);
        // A double click is reported as a selection change first and then as the double click.
        if (doubleClick) ListNotify(control, LBN_DBLCLK);
        return true;
    }
    if (auto* cb = StateOf<ComboState>(w)) {
        if (!cb->list.Valid(index)) return false;
        ComboSetCurrent(w, cb, index);
        Changed(control);
        NotifyParent(control, CBN_SELCHANGE);
        if (doubleClick) NotifyParent(control, CBN_DBLCLK);
        return true;
    }
    return false;
}

// ---- Tab controls ----

namespace {

struct TabState : WindowState {
    struct Tab {
        std::string text;
        LPARAM data = 0;
        int image = -1;
    };
    std::vector<Tab> tabs;
    // The selected tab, or -1 when there is none.
    int current = -1;
    // -1 until a focus has been set; TCM_GETCURFOCUS then answers with the current tab.
    int focus = -1;
    HFONT font = 0;
};

// Tabs stand side by side from x = 2, each 12 wide plus 6 per character. "One" takes 2 to 32, and
// "Three" after it takes 32 to 74. The index must be valid.
RECT TabRect(const TabState* st, int index) {
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += 12 + 6 * int(st->tabs[size_t(i)].text.size());
    int width = 12 + 6 * int(st->tabs[size_t(index)].text.size());
    return RECT{x, 2, x + width, 2 + platform::ui::kTabRowHeight};
}

// Copies only the fields named in the mask, so TCM_SETITEMA can change one and keep the rest. A
// null text pointer clears the text.
void FillTab(TabState::Tab& tab, const TCITEMA* item) {
    if (item->mask & TCIF_TEXT) tab.text = item->pszText ? item->pszText : "";
    if (item->mask & TCIF_PARAM) tab.data = item->lParam;
    if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
}

} // namespace

std::unique_ptr<WindowState> NewTabControlState() {
    return std::make_unique<TabState>();
}

// Answers messages from the tabs in the window's state. Clicks and arrow keys go through
// TabUserSelect, where the parent can refuse the change.
LRESULT TabControlProc(HWND h, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = Find(h);
    auto* st = StateOf<TabState>(w);
    if (!st) return DefWindowProcA(h, m, wParam, lParam);
    int index = int(wParam);
    // Counted before the message is handled, so it does not include a tab inserted below.
    int count = int(st->tabs.size());
    if (LRESULT r; FontMessage(st->font, m, wParam, &r)) return r;
    switch (m) {
    case TCM_INSERTITEMA: {
        const TCITEMA* item = platform::LParamPointer<const TCITEMA>(lParam);
        if (!item || index < 0) return -1;
        if (index > count) index = count;
        TabState::Tab tab;
        FillTab(tab, item);
        st->tabs.insert(st->tabs.begin() + index, tab);
        // The current index stays with its tab: with current 0, inserting at 0 makes it 1. If no
        // tab is current, the first one becomes so without a notification.
        if (st->current >= index) ++st->current;
        if (st->current < 0) st->current = 0;
        InvalidateRect(h, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEMA: {
        const TCITEMA* item = platform::LParamPointer<const TCITEMA>(lParam);
        if (!item || index < 0 || index >= count) return FALSE;
        FillTab(st->tabs[size_t(index)], item);
        return TRUE;
    }
    case TCM_GETITEMA: {
        TCITEMA* item = platform::LParamPointer<TCITEMA>(lParam);
        if (!item || index < 0 || index >= count) return FALSE;
        const auto& tab = st->tabs[size_t(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // cchTextMax includes the terminator: a buffer of 5 takes four characters of a longer
            // text.
            size_t n = std::min(tab.text.size(), size_t(item->cchTextMax - 1));
            std::memcpy(item->pszText, tab.text.data(), n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM) item->lParam = tab.data;
        if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count) return FALSE;
        st->tabs.erase(st->tabs.begin() + index);
        // Deleting the current tab leaves none selected; deleting one before it moves the index
        // down.
        if (st->current == index)
            st->current = -1;
        else if (st->current > index)
            --st->current;
        return TRUE;
    case TCM_DELETEALLITEMS:
        st->tabs.clear();
        st->current = st->focus = -1;
        return TRUE;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return st->current;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= count) return -1;
        int old = st->current;
        // Unlike a choice by the user, this sends no notification and the parent cannot refuse it.
        st->current = index;
        return old;
    }
    case TCM_GETCURFOCUS:
        return st->focus >= 0 ? st->focus : st->current;
    case TCM_SETCURFOCUS:
        if (index >= 0 && index < count) st->focus = index;
        return 0;
    case TCM_GETITEMRECT: {
        auto* r = platform::LParamPointer<RECT>(lParam);
        if (!r || index < 0 || index >= count) return FALSE;
        *r = TabRect(st, index);
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* r = platform::LParamPointer<RECT>(lParam);
        if (!r) return 0;
        // A zero wParam turns the control's rectangle into the area inside it, any other value
        // does the reverse. Edges at 0 and 200 become 4 and 196, and the opposite call restores
        // them.
        int sign = wParam ? -1 : 1;
        r->left += sign * 4;
        r->right -= sign * 4;
        r->bottom -= sign * 4;
        r->top += sign * (platform::ui::kTabRowHeight + 6);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int i = 0; i < count; ++i) {
            RECT r = TabRect(st, i);
            // PtInRect leaves out the right edge, so a point where two tabs meet belongs to the
            // right one.
            if (PtInRect(&r, p)) {
                TabUserSelect(h, i);
                break;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT && st->current > 0) TabUserSelect(h, st->current - 1);
        // With no current tab, -1 + 1 makes the right arrow choose the first one.
        if (wParam == VK_RIGHT && st->current + 1 < count) TabUserSelect(h, st->current + 1);
        return 0;
    }
    return DefWindowProcA(h, m, wParam, lParam);
}

// Carries out a tab change made by the user. Returns true when the tab is current afterwards, and
// false when the control is disabled, the index is bad or the parent refuses.
bool TabUserSelect(HWND control, int index) {
    auto w = Find(control);
    auto* st = StateOf<TabState>(w);
    if (!st || (w->style & WS_DISABLED) || index < 0 || index >= int(st->tabs.size())) return false;
    // Choosing the current tab again succeeds without telling the parent.
    if (index == st->current) return true;
    // Sent while the old tab is still current; an answer other than zero stops the change.
    if (NotifyParentHeader(control, TCN_SELCHANGING)) return false;
    // The parent's handler may have destroyed the control, so this is tested before its state is
    // changed.
    if (!IsWindow(control)) return false;
    st->current = st->focus = index;
    Changed(control);
    NotifyParentHeader(control, TCN_SELCHANGE);
    return true;
}

} // namespace platform::user
