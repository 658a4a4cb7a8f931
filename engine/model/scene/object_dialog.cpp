// Sizes of an object in dialogs: the width, depth and height items (150, 151, 152) written
// and read in the object's display unit within its block's limits, the dialog title, the
// proportional items, and the list of its block's elements.
#include "engine/base/number.h"
#include "engine/model/scene/object.h"

#include "engine/base/dlghelp.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/resource_strings.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The depth and height items are reached by adding the axis number 0 to 2 to this id, so the three
// ids must stay consecutive.
constexpr int kWidthItem = 150;
// Bits of blockFlags indexed by axis. A set bit marks an axis whose size may vary, and a clear one
// an axis fixed by the block.
constexpr uint16_t kVariableAxis[3] = {0x0004, 0x0008, 0x0010};

int32_t& Axis(POINT3D& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
int32_t Axis(const POINT3D& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Returns 0 for an unknown rank or a unit without a positive step, so callers must test the result
// before dividing by it.
double MmPerStep(int rank) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(rank);
    return u && u->mmPerStep > 0 ? u->mmPerStep : 0;
}

// A length of one object's own unit in another object's own unit.
int32_t OwnToOwn(const OBJECT* from, const OBJECT* to, int32_t v) {
    // Equal units return the value untouched, with no rounding. Otherwise it passes through
    // millimetres: 600 steps of 1 mm become 6000 steps of 0.1 mm. If either unit is unusable, the
    // number is kept as it is.
    if (from->unit == to->unit) return v;
    const double a = MmPerStep(from->unit), b = MmPerStep(to->unit);
    if (a <= 0 || b <= 0) return v;
    return orvex::RoundToInt32(v * a / b);
}

std::string Resource(int id) {
    char text[256];
    ST1(text, uint16_t(id), sizeof text);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reading and writing items

int OBJECT::ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, HWND dialog, int item) const {
    return ValueFromDlgItem(out, min, max, 1, dialog, item);
}

// Returns 1 and stores the value in the object's own unit, or returns 0, leaves out untouched and
// puts the focus back on the item.
int OBJECT::ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, int32_t step, HWND dialog,
                             int item) const {
    if (!out) return 0;
    const int shown = GetDisplayUnit();
    int32_t v = 0;
    int ok;
    if (shown == unit) {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unit);
        ok = u && u->ValueFromDlgItemEx(&v, min, max, step, dialog, item);
    } else {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(shown);
        // GetDisplayUnit gives either the object's unit or the scene's, so on this branch the item
        // is in the scene's unit and the limits must be converted before the parser compares them.
        // A step of 1 is passed on as 1, not converted.
        const int32_t sceneStep = step == 1 ? 1 : ObjectToSceneUnit(step);
        ok = u && u->ValueFromDlgItemEx(&v, ObjectToSceneUnit(min), ObjectToSceneUnit(max),
                                        sceneStep, dialog, item);
        if (ok) v = SceneToObjectUnit(v);
    }
    if (!ok) {
        // The parser has warned; the user goes back to the item.
        if (HWND control = GetDlgItem(dialog, item)) SetFocus(control);
        return 0;
    }
    *out = v;
    return 1;
}

// Takes the value in the object's unit and converts it for display. It also limits how much can be
// typed: 13 characters when the unit has flag 0x1, otherwise 9, which is also the limit when the
// unit is unknown.
void OBJECT::SetDlgItemDimValue(HWND dialog, int item, int32_t value) const {
    const int shown = GetDisplayUnit();
    if (shown != unit) value = ObjectToSceneUnit(value);
    DLG_SetItemIntEx(dialog, item, value, shown);
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(shown);
    const int limit = u && (u->flags & 0x1) ? 13 : 9;
    if (HWND control = GetDlgItem(dialog, item)) SendMessageA(control, EM_LIMITTEXT, limit, 0);
}

// Fields 12, 13 and 14 stand for axes 0, 1 and 2, so field 13 fills item 151. Other fields are
// ignored. DLG16 gets 1 for a variable axis and 0 for a fixed one, but the size is written in both
// cases.
void OBJECT::SetDlgItemDim(HWND dialog, int field) const {
    if (field < 12 || field > 14) return;
    const int axis = field - 12;
    DLG16(dialog, kWidthItem + axis, (blockFlags & kVariableAxis[axis]) ? 1 : 0);
    SetDlgItemDimValue(dialog, kWidthItem + axis, Axis(size, axis));
}

// Shows another object's size without changing this one. The value is converted twice: from the
// other object's unit to this one's here, then to the display unit in SetDlgItemDimValue.
void OBJECT::SetDlgItemDimFromObject(HWND dialog, int field, const OBJECT* other) const {
    if (field < 12 || field > 14 || !other) return;
    const int axis = field - 12;
    SetDlgItemDimValue(dialog, kWidthItem + axis, OwnToOwn(other, this, Axis(other->size, axis)));
}

// Starts from this object's own size and replaces the variable axes alone, so a fixed axis keeps
// its size whatever the other object measures. With no other object the result is simply the own
// size.
void OBJECT::GetReplacementDimFromObject(POINT3D* out, const OBJECT* other) const {
    if (!out) return;
    *out = size;
    if (!other) return;
    for (int axis = 0; axis < 3; ++axis)
        if (blockFlags & kVariableAxis[axis])
            Axis(*out, axis) = OwnToOwn(other, this, Axis(other->size, axis));
}

// Writes a * c / b into the first item and a * d / b into the second. An item of -1 is skipped,
// and a zero b blanks the items instead of dividing.
void OBJECT::SetDlgItemsProportional(HWND dialog, int item1, int item2, int32_t a, int32_t b,
                                     int32_t c, int32_t d, int32_t max) {
    const int items[2] = {item1, item2};
    const int32_t factors[2] = {c, d};
    for (int k = 0; k < 2; ++k) {
        if (items[k] == -1) continue;
        if (b == 0) {
            SetDlgItemTextA(dialog, items[k], "");
            continue;
        }
        // The product is taken in 64 bits so that it can't overflow before the division, which
        // drops the remainder: 100 * 3 / 7 gives 42. A result above max leaves the item's text as
        // it stands.
        const int64_t v = int64_t(a) * factors[k] / b;
        if (v > max) continue;
        char text[24];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
        SetDlgItemTextA(dialog, items[k], text);
    }
}

// Reads all three items into a copy first and stores them together at the end, so a refusal on the
// height does not leave a new width behind. Returns 1 once the sizes are stored.
int OBJECT::SetDimFromDialogBox(HWND dialog, int checkLimits) {
    POINT3D lo{}, hi{}, st{};
    const bool limits = checkLimits && GetDimMinMaxStep(&lo, &hi, &st);
    POINT3D read = size;
    for (int axis = 0; axis < 3; ++axis) {
        int32_t v = 0;
        int ok;
        // The block's limits apply to variable axes, and then only when they were asked for and
        // could be had. A step that is not positive is replaced by 1.
        if ((blockFlags & kVariableAxis[axis]) && limits)
            ok = ValueFromDlgItem(&v, Axis(lo, axis), Axis(hi, axis),
                                  Axis(st, axis) > 0 ? Axis(st, axis) : 1, dialog,
                                  kWidthItem + axis);
        else
            ok = ValueFromDlgItem(&v, 0, 0, 1, dialog, kWidthItem + axis);
        // A refused value leaves the object as it was.
        if (!ok) return 0;
        Axis(read, axis) = v;
    }
    size.x = read.x;
    size.y = read.y;
    size.z = read.z;
    // A wall holds its height twice, and both copies must change together. SetField does the same
    // when it sets the height.
    if (kind == OBJTYPE_WALL) wallHeight = size.z;
    // The drawing point and angle are reset whenever sizes are stored, as in SetField.
    drawPoint[0] = drawPoint[1] = 0;
    drawAngle = 0;
    return 1;
}

void OBJECT::SetDlgTitle(HWND dialog, unsigned resource) const {
    char title[256] = "";
    // A resource of -1 builds on the title the window already has. Either way at most 100
    // characters are taken as the base.
    if (resource == unsigned(-1))
        GetWindowTextA(dialog, title, 101);
    else
        ST1(title, uint16_t(resource), 101);
    std::string text = title;
    // The separator is added only if the base has no colon: "Size" with the name "Door" becomes
    // "Size : Door", while "Size: " becomes "Size: Door".
    if (text.find(':') == std::string::npos) text += " : ";
    char name[41] = "";
    GetName(name, sizeof name);
    text += name;
    if (kind == OBJTYPE_WALL || kind == OBJTYPE_PLANNINGAREA) {
        char part[64];
        std::snprintf(part, sizeof part, " %s%d", Resource(284).c_str(), int(number));
        text += part;
    }
    SetWindowTextA(dialog, text.c_str());
}

// ---------------------------------------------------------------------------------------
// Element list

int OBJECT::ElementsInListCtrl(HWND control, char* header, int withSizes) const {
    // The header is emptied before anything can fail, so a missing control still leaves a valid
    // text.
    if (header) header[0] = 0;
    if (!control) return 0;
    const int id = GetDlgCtrlID(control);
    // The id alone decides the kind of control: 10 to 19 get list box messages, other ids combo
    // box messages. A new list box must have an id in that range.
    const bool listBox = id >= 10 && id <= 19;
    const UINT reset = listBox ? LB_RESETCONTENT : CB_RESETCONTENT;
    const UINT add = listBox ? LB_ADDSTRING : CB_ADDSTRING;
    const UINT select = listBox ? LB_SETCURSEL : CB_SETCURSEL;
    // Redrawing stays off while the rows are added and is turned on again at the end, so no early
    // return may be put in between.
    SendMessageA(control, WM_SETREDRAW, FALSE, 0);
    SendMessageA(control, reset, 0, 0);

    std::vector<ELEMENT> elements;
    HFILE file = 0;
    const CATALOG* c = (state & kObjCatalogued) ? OBJECT_UseCatalog(this, &file, 0) : nullptr;
    int32_t category = -1, index = -1;
    if (c && block >= 0 &&
        c->ItemToClusterAndItem(kCatListBlocks, block, &category, &index, file)) {
        LIST list;
        list.Create(8, sizeof(ELEMENT));
        int32_t first = 0;
        if (c->GetElementsForObject(&list, category, index, &first, file))
            for (int i = 0; i < list.count; ++i) {
                ELEMENT e;
                list.GetItem(&e, i, 0);
                // Elements without a reference are left out, so the returned count and the row
                // numbers refer to the kept elements, not to ranks in the block.
                if (e.reference[0]) elements.push_back(e);
            }
        list.Destroy();
    }
    const int n = int(elements.size());

    // The catalogue sizes are signed 16-bit fields holding unsigned values: a stored -25536 means
    // 40000.
    auto sizeOf = [](const ELEMENT& e, int axis) {
        return int32_t(uint16_t(axis == 0 ? e.width : axis == 1 ? e.depth : e.height));
    };
    bool differs[3] = {n == 1, n == 1, n == 1};
    // Comparing neighbours is enough to find out whether an axis varies anywhere in the list. Axes
    // that are the same throughout get no column, and a single element shows all three.
    for (int i = 1; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            if (sizeOf(elements[size_t(i)], axis) != sizeOf(elements[size_t(i - 1)], axis))
                differs[axis] = true;
    auto stem = [](const ELEMENT& e) {
        std::string r(e.reference, strnlen(e.reference, sizeof e.reference));
        const size_t u = r.find('_');
        return u == std::string::npos ? r : r.substr(0, u);
    };

    int lastCount = 0;
    for (int i = 0; i < n; ++i) {
        const ELEMENT& e = elements[size_t(i)];
        const bool left = e.flags & ELEMF_LEFT, right = e.flags & ELEMF_RIGHT;
        std::string line;
        if (withSizes) {
            int count = differs[0] + differs[1] + differs[2];
            // With no varying size and no hand the row would be empty, so all three sizes are
            // turned on. The array is shared, so later rows and the header follow.
            if (count == 0 && !left && !right) {
                differs[0] = differs[1] = differs[2] = true;
                count = 3;
            }
            for (int axis = 0; axis < 3; ++axis) {
                if (!differs[axis]) continue;
                char value[64] = "";
                DimValueToDisplayText(sizeOf(e, axis), value);
                // The text is cut at its first blank, so "600 mm" gives the cell "600", padded to
                // four characters.
                if (char* blank = std::strchr(value, ' ')) *blank = 0;
                char cell[80];
                std::snprintf(cell, sizeof cell, "%4s ", value);
                line += cell;
            }
            lastCount = count;
            if (left) line += Resource(268) + " ";
            if (right) line += " " + Resource(269);
            if ((e.flags & ELEMF_FOR_CHOICE) && e.choice >= 0 && c) {
                char code[16] = "";
                if (c->GetItemCode(code, kCatListBlockChoices, e.choice, file, sizeof code))
                    line += std::string(" ") + code;
            }
        } else {
            const std::string s = stem(e);
            line = s;
            // Without sizes the hand is added only if the row above or below has the same stem,
            // since otherwise the stem already tells the rows apart.
            const bool twin = (i > 0 && stem(elements[size_t(i - 1)]) == s) ||
                              (i + 1 < n && stem(elements[size_t(i + 1)]) == s);
            if (twin && left) line += " " + Resource(268);
            if (twin && right) line += "  " + Resource(269);
        }
        // List box rows carry their row number after a tab.
        if (listBox) line += "\t" + std::to_string(i);
        SendMessageA(control, add, 0, line.c_str());
    }

    if (header) {
        std::string h;
        // With several sizes the header joins their short names, with a blank between two and
        // nothing between three. With none it names the two hands, and with exactly one it uses
        // that size's full word.
        if (withSizes && lastCount != 1) {
            const int letters[3] = {265, 266, 267};
            std::vector<std::string> shown;
            for (int axis = 0; axis < 3; ++axis)
                if (differs[axis]) shown.push_back(Resource(letters[axis]));
            if (shown.empty())
                h = Resource(268) + "/" + Resource(269);
            else if (shown.size() == 2)
                h = shown[0] + " " + shown[1];
            else
                for (const std::string& s : shown)
                    h += s;
        } else if (withSizes) {
            const int words[3] = {261, 262, 263};
            for (int axis = 0; axis < 3 && h.empty(); ++axis)
                if (differs[axis]) h = Resource(words[axis]);
        } else {
            h = Resource(264);
        }
        // The header buffer holds a short column title (at least 32 bytes).
        std::snprintf(header, 32, "%s", h.c_str());
    }
    SendMessageA(control, select, 0, 0);
    SendMessageA(control, WM_SETREDRAW, TRUE, 0);
    return n;
}
