/*
 * Paints one entry of a list or combo box from a DRAWITEMSTRUCT. A focus-only call ends in
 * DrawnFocusOnly; otherwise EntryColours fills the entry and sets the DC's colours, the contents
 * are drawn over it, and the focus rectangle goes on last. LC36 and the callback painter read the
 * entry's text from the control and may cut it into columns, while LC23 looks its rows up by rank
 * in a list of records. Fonts, pens and brushes made for an entry are deselected and deleted
 * before the painter returns.
 */
#include "engine/base/listctrl_draw.h"

#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/material.h"
#include "engine/base/module.h"
#include "engine/base/string.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX shows an "&" as it is instead of
// underlining the next letter.
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr int kSwatch = 21;
constexpr int kCodeColumn = 49;

bool Selected(const DRAWITEMSTRUCT* item) {
    return (item->itemState & ODS_SELECTED) != 0;
}

// The entry's text (size bytes at most), empty when the entry does not exist.
std::string EntryText(const DRAWITEMSTRUCT* item, int size) {
    std::string text(size_t(size), '\0');
    // size counts the closing NUL, so 128 gives at most 127 characters; n only tells whether there
    // is a text, the NUL where it ends.
    int n = LC30(item->hwndItem, int(item->itemID), text.data(), size);
    text.resize(n > 0 ? std::strlen(text.c_str()) : 0);
    return text;
}

// A font like the DC's current one with another weight and italic flag; 0 on failure.
HFONT FontLike(HDC dc, LONG weight, BYTE italic) {
    // Height and face carry over from the current font; if it cannot be read, the zeroed record
    // gives Arial in the default height. The caller owns the font.
    LOGFONTA lf{};
    if (!GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf))
        std::strcpy(lf.lfFaceName, "Arial");
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    return CreateFontIndirectA(&lf);
}

void DrawLine(HDC dc, const std::string& text, int left, int top, int right, int bottom,
              UINT format = kLine) {
    RECT r{left, top, right, bottom};
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
}

void DrawBold(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
    HFONT bold = FontLike(dc, FW_BOLD, 0);
    // Without a bold font the text is still drawn in the current one. The old font goes back
    // before DeleteObject, since a selected font must not be deleted.
    HGDIOBJ old = bold ? SelectObject(dc, bold) : 0;
    DrawLine(dc, text, left, top, right, bottom);
    if (bold) {
        SelectObject(dc, old);
        DeleteObject(bold);
    }
}

// A rectangle inset by 2 pixels in the kSwatch-wide column at x, in the pen and brush.
void Swatch(HDC dc, int x, const RECT& rc, HPEN pen, HBRUSH brush) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Rectangle leaves out its right and bottom edges, so with x = 0 the box covers pixel columns
    // 2 to 18.
    Rectangle(dc, x + 2, rc.top + 2, x + kSwatch - 2, rc.bottom - 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void ColourSwatch(HDC dc, int x, const RECT& rc, COLORREF penColor, COLORREF brushColor) {
    HPEN pen = CreatePen(PS_SOLID, 1, penColor);
    HBRUSH brush = CreateSolidBrush(brushColor);
    Swatch(dc, x, rc, pen, brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Splits at a separator into at most n fields (missing ones empty).
std::vector<std::string> Fields(const std::string& text, char separator, size_t n) {
    std::vector<std::string> out;
    size_t start = 0;
    // Stops one field early so that the last keeps any further separators: "a$b$c" with n = 2
    // gives "a" and "b$c". Callers may index up to n - 1 unchecked, as the final resize adds the
    // missing fields.
    while (out.size() + 1 < n) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(text.substr(start));
    out.resize(n);
    return out;
}

// The frame every painter shares: background and text colours by state, restored after.
struct EntryColours {
    HDC dc;
    COLORREF oldText, oldBk;
    int oldMode;
    EntryColours(const DRAWITEMSTRUCT* item, COLORREF background) : dc(item->hDC) {
        // This paints over the whole entry, so the object must exist before any contents are
        // drawn. The background colour is set despite the transparent mode because the opaque
        // output in LC36 uses it.
        HBRUSH b = CreateSolidBrush(background);
        FillRect(dc, &item->rcItem, b);
        DeleteObject(b);
        COLORREF text = (item->itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                        : Selected(item)                 ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                         : GetSysColor(COLOR_BTNTEXT);
        oldText = SetTextColor(dc, text);
        oldBk = SetBkColor(dc, background);
        oldMode = SetBkMode(dc, TRANSPARENT);
    }
    ~EntryColours() {
        SetBkMode(dc, oldMode);
        SetBkColor(dc, oldBk);
        SetTextColor(dc, oldText);
    }
};

COLORREF Background(const DRAWITEMSTRUCT* item) {
    return GetSysColor(Selected(item) ? COLOR_HIGHLIGHT : COLOR_WINDOW);
}

// A call for the focus alone only toggles the focus rectangle; true when that was all there
// was to draw.
bool DrawnFocusOnly(const DRAWITEMSTRUCT* item) {
    // DrawFocusRect inverts pixels, so a second call at the same place removes the rectangle; one
    // call serves both gaining and losing the focus.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) return false;
    if (item->itemAction & ODA_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
    return true;
}

// The check box of kind 3: the engine's 13 x 13 bitmap "CB", or "CBSEL" for a selected
// entry, copied as it is (black and white whatever the DC's colours).
void CheckMark(HDC dc, int x, int y, bool selected) {
    HBITMAP box = HBITMAP(BML1(selected ? "CBSEL" : "CB"));
    if (!box) return;
    HDC mem = CreateCompatibleDC(dc);
    if (mem) {
        HGDIOBJ old = SelectObject(mem, box);
        // A monochrome bitmap copied to a colour DC takes the text colour for its 0 bits and the
        // background colour for its 1 bits, so both are forced for the copy.
        const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
        BitBlt(dc, x, y, 13, 13, mem, 0, 0, SRCCOPY);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    DeleteObject(box);
}

} // namespace

void LISTCTRL_Draw(const DRAWITEMSTRUCT* item, LISTCTRL_DrawProc callback) {
    if (!item || DrawnFocusOnly(item)) return;
    RECT rc = item->rcItem;
    {
        EntryColours colours(item, Background(item));
        // An itemID of -1 marks an empty control; it and an index past the count get background
        // and focus only. LC30 would take -1 as the selection.
        if (int(item->itemID) >= 0 && int(item->itemID) < LC26(item->hwndItem)) {
            std::string text = EntryText(item, 260);
            int32_t data = LC32(item->hwndItem, int(item->itemID));
            if (callback) callback(text.c_str(), data, item->hDC, &rc);
        }
    }
    if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

void LISTCTRL_DrawCodeStr(const char* text, int32_t, HDC dc, RECT* rect) {
    if (!text || !rect) return;
    std::string t = text;
    size_t dollar = t.find('$');
    // Only the first "$" splits: "A1$x$y" gives the bold code "A1" and the text "x$y".
    if (dollar != std::string::npos) {
        DrawBold(dc, t.substr(0, dollar), rect->left + 4, rect->top, rect->left + 44, rect->bottom);
        t = t.substr(dollar + 1);
    }
    DrawLine(dc, t, rect->left + 50, rect->top, rect->right - 4, rect->bottom);
}

void LC36(const DRAWITEMSTRUCT* item, int kind) {
    if (!item || DrawnFocusOnly(item)) return;
    HDC dc = item->hDC;
    const RECT rc = item->rcItem;
    std::string text = EntryText(item, 128);
    // What follows the last TAB is the value LC18 and LC19 read, not text to show: "Nom\t12" is
    // drawn as "Nom".
    size_t tab = text.rfind('\t');
    if (tab != std::string::npos) text.resize(tab);
    const COLORREF bg = kind == 3 ? RGB(192, 192, 192) : Background(item);
    EntryColours colours(item, bg);
    // ETO_OPAQUE fills the whole entry again in the background colour, so this must come before
    // anything else drawn in the row; ETO_CLIPPED cuts long texts at the edge.
    auto plain = [&](const std::string& s) {
        RECT r = rc;
        SetBkMode(dc, OPAQUE);
        ExtTextOutA(dc, rc.left + 2, rc.top + 1, ETO_CLIPPED | ETO_OPAQUE, &r, s.c_str(),
                    UINT(s.size()), nullptr);
        SetBkMode(dc, TRANSPARENT);
    };
    switch (kind) {
    case 0:
        plain(text);
        break;
    case 1: {
        // The fields are text, weight and italic flag: "Nom\n700\n1" is drawn bold italic, while
        // "Nom" alone or a weight of 0 keeps the current font.
        auto f = Fields(text, '\n', 3);
        int weight = std::atoi(f[1].c_str());
        if (!f[1].empty() && weight > 0) {
            HFONT font = FontLike(dc, weight, BYTE(std::atoi(f[2].c_str()) != 0));
            HGDIOBJ old = font ? SelectObject(dc, font) : 0;
            plain(f[0]);
            if (font) {
                SelectObject(dc, old);
                DeleteObject(font);
            }
        } else {
            plain(f[0]);
        }
        break;
    }
    case 2: {
        HFONT bold = FontLike(dc, FW_BOLD, 0);
        HGDIOBJ old = bold ? SelectObject(dc, bold) : 0;
        plain(text);
        if (bold) {
            SelectObject(dc, old);
            DeleteObject(bold);
        }
        break;
    }
    case 3: {
        DrawLine(dc, text, rc.left + 2, rc.top, rc.right, rc.bottom);
        if (LC32(item->hwndItem, int(item->itemID)) != 0) {
            // With height 17 and width 200, s is 13 and the mark starts at right - 19; with width
            // 20 it is centred, at left + 3. The bitmap stays 13 x 13 whatever s is.
            const int width = rc.right - rc.left, s = rc.bottom - rc.top - 4;
            const int x = 2 * s < width ? rc.right - s - s / 2 : rc.left + (width - s) / 2;
            CheckMark(dc, x, rc.top + 2, Selected(item));
        }
        break;
    }
    case 4:
    case 5: {
        // The fields are label, text, code, pen colour and brush colour, the colours in decimal.
        // With a label and a rectangle from 0 to 300, the swatch column starts at 92, the code of
        // kind 4 at 113 and its text at 162; kind 5 ignores the code and puts the text at 113.
        auto f = Fields(text, '$', 5);
        int x = rc.left;
        if (!f[0].empty()) {
            const int mid = (rc.left + rc.right) / 2 - 58;
            DrawLine(dc, f[0], rc.left + 2, rc.top, mid, rc.bottom);
            DrawLine(dc, ":", rc.left, rc.top, mid, rc.bottom, kLine | DT_RIGHT);
            x = mid;
        }
        if (!f[3].empty() && !f[4].empty())
            ColourSwatch(dc, x, rc, COLORREF(std::strtoul(f[3].c_str(), nullptr, 10)),
                         COLORREF(std::strtoul(f[4].c_str(), nullptr, 10)));
        x += kSwatch;
        if (kind == 4) {
            DrawBold(dc, f[2], x, rc.top, x + kCodeColumn, rc.bottom);
            x += kCodeColumn;
        }
        DrawLine(dc, f[1], x, rc.top, rc.right, rc.bottom);
        break;
    }
    case 6: {
        size_t at = text.find('@');
        if (at == std::string::npos) {
            DrawLine(dc, text, rc.left + 2, rc.top, rc.right, rc.bottom);
            break;
        }
        // A COLORREF holds red in its low byte, so "0000FF@Nom" gives a red block followed by
        // "Nom".
        COLORREF c = COLORREF(std::strtoul(text.substr(0, at).c_str(), nullptr, 16));
        ColourSwatch(dc, rc.left, rc, c, c);
        DrawLine(dc, text.substr(at + 1), rc.left + kSwatch, rc.top, rc.right, rc.bottom);
        break;
    }
    case 7: {
        size_t dollar = text.find('$');
        if (dollar == std::string::npos) {
            plain(text);
            break;
        }
        DrawBold(dc, text.substr(0, dollar), rc.left + 2, rc.top, rc.left + 2 + kCodeColumn,
                 rc.bottom);
        DrawLine(dc, text.substr(dollar + 1), rc.left + 2 + kCodeColumn, rc.top, rc.right,
                 rc.bottom);
        break;
    }
    default:
        plain(text);
        break;
    }
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
}

void LC23(const DRAWITEMSTRUCT* item, const LIST* materials, int noneFirst) {
    if (!item || DrawnFocusOnly(item)) return;
    HDC dc = item->hDC;
    const RECT rc = item->rcItem;
    EntryColours colours(item, Background(item));
    const int id = int(item->itemID);
    if (noneFirst && id == 0) {
        char none[64];
        orvex::LoadResourceString(0, 325, none, sizeof none);
        DrawLine(dc, none, rc.left + 2, rc.top, rc.right, rc.bottom);
    } else {
        // With noneFirst, row 1 is material 0. For three materials row 4 asks for rank 3, which
        // the list does not hold, and the row shows its own text.
        const int rank = id - (noneFirst ? 1 : 0);
        MATERIAL m;
        // Only a list of material records is read as one.
        if (materials && materials->itemSize == int16_t(sizeof m) && rank >= 0 &&
            materials->GetItem(&m, rank, 0)) {
            HPEN pen = m.pen.CreatePen();
            HBRUSH brush = m.brush.CreateBrush();
            if (pen && brush) Swatch(dc, rc.left, rc, pen, brush);
            DeleteObject(pen);
            DeleteObject(brush);
            int x = rc.left + kSwatch;
            // code and name may fill their arrays without a closing NUL, so each is copied into a
            // buffer one byte longer.
            char code[sizeof m.code + 1];
            std::memcpy(code, m.code, sizeof m.code);
            code[sizeof m.code] = 0;
            if (code[0]) {
                DrawBold(dc, code, x, rc.top, x + kCodeColumn, rc.bottom);
                x += kCodeColumn;
            }
            char name[sizeof m.name + 1];
            std::memcpy(name, m.name, sizeof m.name);
            name[sizeof m.name] = 0;
            DrawLine(dc, name, x, rc.top, rc.right, rc.bottom);
        } else if (id >= 0) {
            // Needs id >= 0, since EntryText would read -1 as the selection.
            DrawLine(dc, EntryText(item, 128), rc.left + 2, rc.top, rc.right, rc.bottom);
        }
    }
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
}
