/*
 * Runs list boxes and combo boxes through one set of calls, choosing the LB_ or CB_ form of a
 * message from the control's window class at each send. Nothing is remembered between calls:
 * texts, item data and selection live in the control. Fillers build on Filling, which suspends
 * redrawing, adds an optional first entry, and on Finish selects, redraws and returns the entry
 * count. Entries lead back to values through their item data, a number after a TAB, their index,
 * or hex digits in the text, so each reader relies on how the control was filled.
 */
#include "engine/base/listctrl.h"

#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two forms of each message the calls use.
struct Pair {
    UINT lb, cb;
};
constexpr Pair kAdd{LB_ADDSTRING, CB_ADDSTRING};
constexpr Pair kInsert{LB_INSERTSTRING, CB_INSERTSTRING};
constexpr Pair kDelete{LB_DELETESTRING, CB_DELETESTRING};
constexpr Pair kReset{LB_RESETCONTENT, CB_RESETCONTENT};
constexpr Pair kCount{LB_GETCOUNT, CB_GETCOUNT};
constexpr Pair kGetSel{LB_GETCURSEL, CB_GETCURSEL};
constexpr Pair kSetSel{LB_SETCURSEL, CB_SETCURSEL};
constexpr Pair kGetText{LB_GETTEXT, CB_GETLBTEXT};
constexpr Pair kTextLen{LB_GETTEXTLEN, CB_GETLBTEXTLEN};
constexpr Pair kFind{LB_FINDSTRING, CB_FINDSTRING};
constexpr Pair kFindExact{LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT};
constexpr Pair kSetData{LB_SETITEMDATA, CB_SETITEMDATA};
constexpr Pair kGetData{LB_GETITEMDATA, CB_GETITEMDATA};

// The class is looked up again on each call, so a handle needs no setup before use.
UINT Pick(HWND control, Pair p) {
    return LC24(control) ? p.cb : p.lb;
}
// LB_ERR and CB_ERR are both -1, so callers can test the sign of the result without knowing the
// kind of control.
LRESULT Send(HWND control, Pair p, WPARAM w, LPARAM l = 0) {
    return SendMessageA(control, Pick(control, p), w, l);
}
LRESULT SendText(HWND control, Pair p, WPARAM w, const char* text) {
    return SendMessageA(control, Pick(control, p), w, text ? text : "");
}

// Combo boxes must be ruled out first: the low style bits mean different things for each window
// class, so the LBS_ masks would misread them.
bool IsMultiSelection(HWND control) {
    if (LC24(control)) return false;
    return (DWORD(GetWindowLongA(control, GWL_STYLE)) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// The index a call acts on: the current selection for -1.
int Target(HWND control, int index) {
    // With nothing selected this still gives -1, so callers check the sign again afterwards.
    return index == -1 ? LC6(control) : index;
}

// The whole text of an entry; false when it has none.
bool EntryText(HWND control, int index, std::string* out) {
    if (!IsWindow(control)) return false;
    LRESULT len = Send(control, kTextLen, WPARAM(index));
    if (len < 0) return false;
    // One byte more than the reported length, zero filled, so that strlen below finds an end even
    // when fewer characters arrive.
    std::vector<char> buffer(size_t(len) + 1, '\0');
    LRESULT n = platform::WithBuffer(buffer.data(), buffer.size(), [&](LPARAM token) {
        return SendMessageA(control, Pick(control, kGetText), WPARAM(index), token);
    });
    if (n < 0) return false;
    out->assign(buffer.data(), std::strlen(buffer.data()));
    return true;
}

// A translated resource string of a module (79 characters at most).
std::string ResourceText(HMODULE module, int id) {
    char text[80] = "";
    if (id > 0) ILS(module, UINT(id), text, sizeof text);
    return text;
}

// A text from memory that never runs past limit bytes.
std::string BoundedText(const char* p, size_t limit) {
    if (!p) return {};
    size_t n = 0;
    // The limit is tested before the byte is read, so a field filled to its last byte with no NUL
    // is still read within bounds.
    while (n < limit && p[n])
        ++n;
    return std::string(p, n);
}

// Value of a decimal number in text; the C library's leniency (leading blanks, sign).
int32_t Number(const char* text) {
    // Reading stops at the first character that is not a digit: "12ab" gives 12, and a text
    // without a number gives 0.
    return int32_t(std::strtol(text, nullptr, 10));
}

// The frame every filler shares: empties, redrawing off, the first text entry; Finish
// selects and switches redrawing back on.
class Filling {
  public:
    // Pair each Filling with one Finish call: there is no destructor to switch redrawing back on.
    // With redraw false the redraw state stays the caller's business, and with empty false the new
    // entries follow those already present.
    Filling(HWND control, int firstTextId, bool empty = true, bool redraw = true,
            HMODULE module = 0)
        : control_(control), redraw_(redraw) {
        if (redraw_) LC27B(control_, 1);
        if (empty) LC27(control_);
        if (firstTextId != 0) {
            std::string first = ResourceText(module, firstTextId);
            // A module lacking the string falls back to module 0. If that fails too, an empty
            // entry is still added, so the indexes of later entries do not depend on the
            // translation.
            if (first.empty() && module) first = ResourceText(0, firstTextId);
            LC1(control_, first.c_str(), 0);
            hasFirst_ = true;
        }
    }
    bool hasFirst() const { return hasFirst_; }
    // A negative select leaves the selection alone. The index counts the first text entry and any
    // entries kept from before, so with a first text, item 0 is entry 1.
    int Finish(int select) {
        if (select >= 0) LC5(control_, select);
        if (redraw_) LC27B(control_, 0);
        return LC26(control_);
    }

  private:
    HWND control_;
    bool redraw_;
    bool hasFirst_ = false;
};

// Text of a list item from a field offset, bounded by the item.
bool ItemText(const LIST* list, int rank, int fieldOffset, std::string* out) {
    // A field offset must fall inside the item: with items of 40 bytes, offset 32 reads at most 8
    // bytes and offset 40 is refused. Fillers skip a refused item, which moves later entries up by
    // one.
    if (!list || rank < 0 || rank >= list->count || fieldOffset < 0 ||
        fieldOffset >= list->itemSize)
        return false;
    const char* item = static_cast<const char*>(list->UseItem(rank));
    if (!item) return false;
    *out = BoundedText(item + fieldOffset, size_t(list->itemSize - fieldOffset));
    return true;
}

std::string TwoColumns(const std::string& a, const std::string& b) {
    return a + "  " + b;
}

// The tabbed value of a text; false when it has no TAB.
bool TabbedValue(const std::string& text, int32_t* value) {
    // The last TAB counts, so the shown text may contain others: "Oak\tred\t42" gives 42.
    size_t tab = text.rfind('\t');
    if (tab == std::string::npos) return false;
    *value = Number(text.c_str() + tab + 1);
    return true;
}

// Takes the strings from module 0 in array order, so position k in ids becomes entry k when the
// control is emptied first.
int FillFixed(HWND control, const int* ids, int n, int select, bool empty, bool redraw) {
    Filling fill(control, 0, empty, redraw);
    for (int k = 0; k < n; ++k)
        LC1(control, ResourceText(0, ids[k]).c_str(), 0);
    return fill.Finish(select);
}

// Selects the first entry for which matches(index) holds: its index, or -1 with the selection
// left as it was.
template <class Match> int SelectFirstMatch(HWND control, Match matches) {
    // The count is taken once, so matches must not add or remove entries.
    const int n = LC26(control);
    for (int i = 0; i < n; ++i) {
        if (matches(i)) {
            LC5(control, i);
            return i;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Basic operations

int LC24(HWND control) {
    // The name starts empty, so a failed lookup, like any class name other than exactly
    // "ComboBox", makes the control count as a list box.
    char name[80] = "";
    GetClassNameA(control, name, sizeof name);
    return std::strcmp(name, "ComboBox") == 0;
}

int LC26(HWND control) {
    return int(Send(control, kCount, 0));
}

int LC6(HWND control) {
    return int(Send(control, kGetSel, 0));
}

// Index -1 clears the selection; the control then answers -1 although nothing failed. The parent
// receives no notification, so a caller that wants one follows with LC7.
int LC5(HWND control, int index) {
    return int(Send(control, kSetSel, WPARAM(index)));
}

int LC27(HWND control) {
    return int(Send(control, kReset, 0));
}

// The flag is the reverse of the message's own: nonzero stops redrawing, 0 resumes it.
void LC27B(HWND control, int off) {
    SendMessageA(control, WM_SETREDRAW, off ? FALSE : TRUE, 0);
}

// Index -1 appends. The insert messages ignore a control's sort style, so entries stay in the
// order they are given, on which callers that treat an index as a rank depend. A negative result
// means nothing was added.
int LC2(HWND control, const char* text, int index, int select) {
    int at = int(SendText(control, kInsert, WPARAM(index), text));
    if (at >= 0 && select) LC5(control, at);
    return at;
}

int LC1(HWND control, const char* text, int select) {
    return LC2(control, text, -1, select);
}

int LC28(HWND control, int stringId, HMODULE module, int select) {
    return LC1(control, ResourceText(module, stringId).c_str(), select);
}

// Inserts without selecting, because the data must go to the index the control returned; the
// selection comes last.
int LC2D(HWND control, const char* text, int32_t data, int index, int select) {
    int at = LC2(control, text, index, 0);
    if (at < 0) return at;
    Send(control, kSetData, WPARAM(at), LPARAM(data));
    if (select) LC5(control, at);
    return at;
}

int LC34(HWND control, const char* text, int32_t data, int select) {
    return LC2D(control, text, data, -1, select);
}

// Replaces an entry by deleting it and inserting the new text at the same index. Returns that
// index, or a negative value on failure.
int LC3(HWND control, const char* text, int index, int selectNew) {
    int previous = LC6(control);
    index = Target(control, index);
    // Checked before redrawing is switched off, so this early return leaves the control drawing
    // normally.
    if (index < 0 || index >= LC26(control)) return -1;
    bool multi = IsMultiSelection(control);
    // Selection state must be read before the delete, which discards it.
    bool wasSelected = multi && SendMessageA(control, LB_GETSEL, WPARAM(index), 0) > 0;
    LC27B(control, 1);
    Send(control, kDelete, WPARAM(index));
    // Deleting the last of 5 entries leaves 4, and inserting at index 4 then appends, so the same
    // index works for the last entry too.
    int at = int(SendText(control, kInsert, WPARAM(index), text));
    if (at >= 0) {
        // Multiple-selection boxes keep a state per entry, so only this entry's state is put back
        // and selectNew has no effect. Otherwise the former index is still right, since the count
        // and the order are unchanged.
        if (multi)
            SendMessageA(control, LB_SETSEL, wasSelected, LPARAM(at));
        else if (selectNew || previous < 0)
            LC5(control, at);
        else
            LC5(control, previous);
    }
    LC27B(control, 0);
    return at;
}

// Returns the number of entries left. With select, the entry that moved up into index is selected.
// Here -1 does not stand for the current selection, unlike in LC3.
int LC4(HWND control, int index, int select) {
    int left = int(Send(control, kDelete, WPARAM(index)));
    if (left >= 0 && select) LC5(control, index);
    return left;
}

int LC31(HWND control, int index, int32_t data) {
    index = Target(control, index);
    if (index < 0) return -1;
    return int(Send(control, kSetData, WPARAM(index), LPARAM(data)));
}

// Data of -1 cannot be told from a failure, so avoid storing that value where the difference
// matters.
int32_t LC32(HWND control, int index) {
    index = Target(control, index);
    if (index < 0) return -1;
    return int32_t(Send(control, kGetData, WPARAM(index)));
}

int32_t LC27G(HWND control) {
    int sel = LC6(control);
    return sel < 0 ? -1 : LC32(control, sel);
}

// Without a match the selection is cleared, whereas LC22 leaves it as it was. If several entries
// carry the same data, the first is taken.
int LC35(HWND control, int32_t data) {
    const int found = SelectFirstMatch(
        control, [&](int i) { return int32_t(Send(control, kGetData, WPARAM(i))) == data; });
    if (found < 0) LC5(control, -1);
    return found;
}

int LC25(HWND control, const char* text, int select, int exact) {
    if (!text) return -1;
    int current = LC6(control);
    // The search starts after the current entry and wraps round: with 5 entries and entry 2
    // current, the order is 3, 4, 0, 1, 2. With no selection it starts at the top. The inexact
    // form matches the beginning of an entry.
    int found = int(SendText(control, exact ? kFindExact : kFind, WPARAM(current), text));
    // The parent is notified only when the selection really moves, which spares it a repeated
    // update for the same entry.
    if (found >= 0 && select && found != current) {
        LC5(control, found);
        LC7(control);
    }
    return found;
}

// Returns the number of characters copied, cut to size - 1. The buffer is emptied first, so after
// a failure the caller finds an empty text.
int LC30(HWND control, int index, char* buffer, int size) {
    if (!buffer || size <= 0) return -1;
    buffer[0] = 0;
    if (!IsWindow(control)) return -1;
    // For a combo box, -1 means the control's own window text, which may be typed text that
    // matches no entry.
    if (index == -1 && LC24(control)) return GetWindowTextA(control, buffer, size);
    index = Target(control, index);
    if (index < 0) return -1;
    // Read whole into a block of its own so that a long entry never overruns the caller.
    std::string text;
    if (!EntryText(control, index, &text)) return -1;
    size_t n = std::min(text.size(), size_t(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

// Tells the parent about a selection made by code, since the set-selection messages do not. The
// control id goes in the low word and the notification code in the high word.
void LC7(HWND control) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), 1), LPARAM(control));
}

// Like LC7, but the last parameter carries the low 16 bits of value in place of the control
// handle: 70000 arrives as 4464, and -1 as 65535.
void LC29(HWND control, int value) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), 1),
                 LPARAM(WORD(value)));
}

// To walk through a multiple selection, call again with the last result plus 1 until -1 comes
// back. Sends list box messages only.
int LC16(HWND list, int start) {
    int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = start < 0 ? 0 : start; i < n; ++i)
        if (SendMessageA(list, LB_GETSEL, WPARAM(i), 0) > 0) return i;
    return -1;
}

int LC27C(HWND list, const POINT* client) {
    if (!client) return -1;
    RECT area{};
    if (!GetClientRect(list, &area) || !PtInRect(&area, *client)) return -1;
    // The height of entry 0 serves for all rows, so the result holds for rows of equal height.
    // With top index 5, height 16 and y = 40, the index is 5 + 40 / 16 = 7. A point below the last
    // entry gives -1.
    int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    if (height <= 0) return -1;
    int top = int(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    int index = top + (client->y - area.top) / height;
    return index < int(SendMessageA(list, LB_GETCOUNT, 0, 0)) ? index : -1;
}

// Uses the rank in the list as the entry index, so the control must hold one entry per item in
// list order. Set minusOne when item 0 is not shown: rank 3 then selects entry 2, and rank 0
// becomes -1, which clears the selection.
int LC27H(HWND control, const void* key, const LIST* list, int keyOffset, int keySize,
          int minusOne) {
    if (!list || !key) return -1;
    int rank = list->FindItem(key, keyOffset, keySize);
    if (rank >= 0 && minusOne) --rank;
    LC5(control, rank);
    return rank;
}

// An entry without a TAB stands for its own index: "Oak\t42" gives 42, plain "Oak" at index 3
// gives 3. A result of -1 also reports an unreadable entry.
int32_t LC19(HWND control, int index) {
    if (index < 0) return -1;
    std::string text;
    if (!EntryText(control, index, &text)) return -1;
    int32_t value = 0;
    return TabbedValue(text, &value) ? value : index;
}

int32_t LC18(HWND control) {
    int sel = LC6(control);
    return sel < 0 ? -1 : LC19(control, sel);
}

// Entries without a TAB are matched by their index, following LC19, so mixing both kinds in one
// control can make an earlier entry match first.
int LC22(HWND control, int32_t value) {
    return SelectFirstMatch(control, [&](int i) { return LC19(control, i) == value; });
}

// Cuts each entry at its last dot, so "plan.v2.txt" becomes "plan.v2"; entries without a dot stay
// untouched. Each changed entry is deleted and inserted again at its index, which keeps the count
// and order the loop relies on.
void LC8(HWND control) {
    int n = LC26(control);
    int sel = LC6(control);
    bool multi = IsMultiSelection(control);
    LC27B(control, 1);
    for (int i = 0; i < n; ++i) {
        std::string text;
        if (!EntryText(control, i, &text)) continue;
        size_t dot = text.rfind('.');
        if (dot == std::string::npos) continue;
        text.resize(dot);
        // Data and selection state are read before the delete, because both go with the old entry.
        LRESULT data = Send(control, kGetData, WPARAM(i));
        bool wasSelected = multi && SendMessageA(control, LB_GETSEL, WPARAM(i), 0) > 0;
        Send(control, kDelete, WPARAM(i));
        SendText(control, kInsert, WPARAM(i), text.c_str());
        Send(control, kSetData, WPARAM(i), data);
        if (wasSelected) SendMessageA(control, LB_SETSEL, TRUE, LPARAM(i));
    }
    // Deleting the selected entry drops a single selection, so it is set again once all texts are
    // in place.
    if (!multi && sel >= 0) LC5(control, sel);
    LC27B(control, 0);
}

// ---------------------------------------------------------------------------------------
// Fillers

int LC10(HWND control, int offset, int n, int stride, const void* base, const void* secondBase,
         int select, int firstTextId) {
    Filling fill(control, firstTextId);
    const char* first = static_cast<const char*>(base);
    const char* second = static_cast<const char*>(secondBase);
    // A null base skips the loop, leaving just the optional first entry.
    for (int i = 0; first && i < n; ++i) {
        // Widened before multiplying, so a large table does not overflow int. With offset 4 and
        // stride 40, record 2 is read at byte 84. The second base uses the same offset and stride.
        ptrdiff_t at = ptrdiff_t(offset) + ptrdiff_t(i) * stride;
        std::string text = BoundedText(first + at, 119);
        if (second) text = TwoColumns(text, BoundedText(second + at, 119));
        LC1(control, text.c_str(), 0);
    }
    return fill.Finish(select);
}

int LC9(HWND control, const void* start, int n, int stride, int select, int firstTextId) {
    return LC10(control, 0, n, stride, start, nullptr, select, firstTextId);
}

// A negative secondOffset means one column. If the second field cannot be read, the entry shows
// the first field alone.
int LC12(HWND control, const LIST* list, int fieldOffset, int secondOffset, int select,
         int firstTextId) {
    Filling fill(control, firstTextId);
    for (int i = 0; list && i < list->count; ++i) {
        std::string text, second;
        if (!ItemText(list, i, fieldOffset, &text)) continue;
        if (secondOffset >= 0 && ItemText(list, i, secondOffset, &second))
            text = TwoColumns(text, second);
        LC1(control, text.c_str(), 0);
    }
    return fill.Finish(select);
}

int LC37(HWND control, const LIST* list, int fieldOffset, int select, int firstTextId) {
    return LC12(control, list, fieldOffset, -1, select, firstTextId);
}

int LC11(HWND control, const LIST* list, int select, int firstTextId) {
    return LC12(control, list, 0, -1, select, firstTextId);
}

int LC14(HWND control, const LIST* list, const uint16_t* ranks, int n, int fieldOffset,
         int secondOffset, int select, int firstTextId) {
    Filling fill(control, firstTextId);
    for (int i = 0; list && ranks && i < n; ++i) {
        std::string text, second;
        if (!ItemText(list, ranks[i], fieldOffset, &text)) continue;
        if (secondOffset >= 0 && ItemText(list, ranks[i], secondOffset, &second))
            text = TwoColumns(text, second);
        // The list rank is kept as item data, so LC27G returns it for the selected entry even when
        // a first text or skipped ranks have shifted the indexes.
        LC34(control, text.c_str(), int32_t(ranks[i]), 0);
    }
    return fill.Finish(select);
}

int LC13(HWND control, const LIST* list, const uint16_t* ranks, int n, int select,
         int firstTextId) {
    return LC14(control, list, ranks, n, 0, -1, select, firstTextId);
}

int LC15(HWND control, const VLIST* list, int cluster, int16_t select, int firstTextId) {
    Filling fill(control, firstTextId);
    int32_t count = 0;
    const char* items = nullptr;
    if (list && cluster >= 0 && cluster < list->clusters.count)
        items = static_cast<const char*>(list->UseCluster(cluster, &count));
    // Stays 0 without a list, so the test below also covers that case.
    int size = list ? list->items.itemSize : 0;
    if (items && count > 0 && size > 0) {
        if (size == 1) {
            // A cluster of bytes holds its texts one after another, each ended by a NUL.
            size_t at = 0, end = size_t(count);
            // For the 5 bytes "ab", NUL, "c", NUL, the texts start at 0 and 3, and the loop ends
            // at 5. A last text without its NUL is bounded by end.
            while (at < end) {
                std::string text = BoundedText(items + at, end - at);
                LC1(control, text.c_str(), 0);
                // The extra 1 steps over the NUL and also keeps the loop moving on an empty text.
                at += text.size() + 1;
            }
        } else {
            for (int32_t i = 0; i < count; ++i)
                LC1(control, BoundedText(items + size_t(i) * size_t(size), size_t(size)).c_str(),
                    0);
        }
    }
    return fill.Finish(select);
}

int LC33(HWND control, const LSSTRITEM* list, int number, int firstTextId) {
    Filling fill(control, firstTextId);
    int selected = -1;
    for (int i = 0; list && i < list->count; ++i) {
        const auto* item = static_cast<const STRITEM*>(list->UseItem(i));
        if (!item) continue;
        LC1(control, BoundedText(item->name, sizeof item->name).c_str(), 0);
        // No break here: when several items share the number, the last one is selected.
        if (item->number == number) selected = i;
    }
    // The rank is turned into an entry index: rank 2 becomes entry 3 after a first text. Without a
    // match the first text is selected, or nothing if there is none.
    if (selected >= 0)
        selected += fill.hasFirst() ? 1 : 0;
    else if (fill.hasFirst())
        selected = 0;
    return fill.Finish(selected);
}

// select is unsigned, so there is no value here for leaving the selection alone.
int LC21(HWND control, HMODULE module, int firstId, uint16_t n, uint16_t select, int firstTextId) {
    Filling fill(control, firstTextId, true, true, module);
    for (int k = 0; k < int(n); ++k)
        LC1(control, ResourceText(module, firstId + k).c_str(), 0);
    return fill.Finish(int(select));
}

// Reads strings of the form "code,text": "12,Oak" shows Oak with data 12. Existing entries are
// kept, and strings without a comma are skipped.
int LISTCTRL_FillByRCodedList(HWND control, HMODULE module, int firstId, int n, int select) {
    Filling fill(control, 0, false);
    for (int k = 0; k < n; ++k) {
        std::string text = ResourceText(module, firstId + k);
        size_t comma = text.find(',');
        if (comma == std::string::npos) continue;
        int32_t code = Number(text.substr(0, comma).c_str());
        // The add message respects the control's sort style, so the entry may land anywhere; the
        // data must go to the returned index, not to k.
        int at = int(SendText(control, kAdd, 0, text.c_str() + comma + 1));
        if (at >= 0) Send(control, kSetData, WPARAM(at), LPARAM(code));
    }
    return fill.Finish(select);
}

// Reads the opposite order, "text,code", split at the first comma: "Oak,12" shows Oak with data
// 12. The shown text is cut to 63 characters and the code to 15.
int LC27D(HWND control, HMODULE module, int firstId, int n, int select) {
    Filling fill(control, 0);
    for (int k = 0; k < n; ++k) {
        std::string text = ResourceText(module, firstId + k);
        size_t comma = text.find(',');
        if (comma == std::string::npos) continue;
        std::string shown = text.substr(0, std::min<size_t>(comma, 63));
        std::string code = text.substr(comma + 1, 15);
        LC34(control, shown.c_str(), Number(code.c_str()), 0);
    }
    return fill.Finish(select);
}

// Leaves the redraw state to the caller, as does LC17, which also keeps existing entries, so its
// select index counts those too.
int LC20(HWND control, int select) {
    static const int ids[] = {296, 297};
    return FillFixed(control, ids, 2, select, true, false);
}

int LC17(HWND control, int select) {
    static const int ids[] = {298, 299};
    return FillFixed(control, ids, 2, select, false, false);
}

int LC38(HWND control) {
    static const int ids[] = {6470, 6471, 6472, 6473};
    return FillFixed(control, ids, 4, 0, true, true);
}

int LC39(HWND control) {
    static const int ids[] = {520, 521, 522};
    return FillFixed(control, ids, 3, 0, true, true);
}

int LC40(HWND control) {
    static const int ids[] = {523, 524, 525, 526, 527};
    return FillFixed(control, ids, 5, 2, true, true);
}

// ---------------------------------------------------------------------------------------
// Line kinds and colours

int LISTCTRL_LineCodeFromPen(uint16_t style, int16_t width) {
    // Only style 0 uses the width, in steps of 10 rounded down: 9 gives 0, 25 gives 2, 80 gives 5.
    // An unknown style gives 0.
    switch (style) {
    case 0:
        // Widths past the thickest kind show as the thickest, never as another kind.
        return width <= 0 ? 0 : std::min(width / 10, 5);
    case 1:
        return 7;
    case 2:
        return 8;
    case 5:
        return 6;
    default:
        return 0;
    }
}

// Reverses LISTCTRL_LineCodeFromPen for codes 0 to 8, but widths come back in whole steps: 25
// became code 2, which returns 20. Other codes give style 0 and width 0. Either output may be
// null.
void LISTCTRL_PenFromLineCode(int code, uint16_t* style, int16_t* width) {
    uint16_t s = 0;
    int16_t w = 0;
    if (code >= 1 && code <= 5)
        w = int16_t(code * 10);
    else if (code == 6)
        s = 5;
    else if (code == 7)
        s = 1;
    else if (code == 8)
        s = 2;
    if (style) *style = s;
    if (width) *width = w;
}

// The line code is used directly as the entry index, so the order of these nine ids must follow
// codes 0 to 8.
int LISTCTRL_FillLineKinds(HWND control, int lineCode) {
    static const int ids[] = {510, 511, 512, 513, 514, 515, 516, 517, 518};
    return FillFixed(control, ids, 9, lineCode, true, true);
}

// Adds 16 entries and selects none; LISTCTRL_SelectColor can make the choice afterwards. With
// withNone, the colours start at entry 1.
int LISTCTRL_FillColors(HWND control, int withNone) {
    Filling fill(control, withNone ? 325 : 0);
    for (int id = 530; id <= 545; ++id)
        LC1(control, ResourceText(0, id).c_str(), 0);
    return fill.Finish(-1);
}

int LISTCTRL_SelectColor(HWND control, COLORREF color) {
    // Snaps each component to one of four levels: 0 to 63 give 0, up to 159 give 128, up to 215
    // give 192, the rest 255. For example, 70, 200, 230 becomes 128, 192, 255.
    auto level = [](int c) { return c < 64 ? 0 : c < 160 ? 128 : c > 215 ? 255 : 192; };
    COLORREF mapped = RGB(BYTE(level(GetRValue(color))), BYTE(level(GetGValue(color))),
                          BYTE(level(GetBValue(color))));
    char text[16];
    // COLORREF holds red in its lowest byte, so the digits run blue, green, red: 128, 192, 255
    // prints as FFC080. Entries must begin with these six uppercase digits to match.
    std::snprintf(text, sizeof text, "%6.6X", unsigned(mapped));
    const int found = SelectFirstMatch(control, [&](int i) {
        std::string entry;
        return EntryText(control, i, &entry) && entry.compare(0, 6, text) == 0;
    });
    if (found >= 0) LC7(control);
    return found;
}

// isColor separates black, which is also 0, from an entry without a colour. With no selection,
// entry 0 is read. The hex number is taken from the text before the last '@'.
COLORREF LISTCTRL_GetSelectedColor(HWND control, int* isColor) {
    if (isColor) *isColor = 0;
    int sel = LC6(control);
    std::string entry;
    if (!EntryText(control, sel < 0 ? 0 : sel, &entry)) return 0;
    size_t at = entry.rfind('@');
    if (at == std::string::npos) return 0;
    if (isColor) *isColor = 1;
    return COLORREF(std::strtoul(entry.substr(0, at).c_str(), nullptr, 16));
}
