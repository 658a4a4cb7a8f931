// The printed page of a view: its frame and its title block, whose cells come from an INI
// section and whose texts are expanded by the keyword engine.
#include "engine/draw/string_draw.h"
#include "engine/draw/dc.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_page.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

PageTextExpander g_expandPageText = nullptr;

// The work buffer of the INI values (a cell's value is read up to its size).
constexpr int kPageBufferSize = 1024;
// The title block's height in millimetres when the section gives none.
constexpr int kDefaultBlockHeight = 14;

// Millimetres to device pixels, rounded half up.
int32_t MmToPixels(double mm, double perMm) {
    const double v = std::floor(mm * perMm + 0.5);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// A rectangle's outline in the current pen, every corner pixel included.
void Outline(HDC dc, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
}

// Reads "x,y,w,h[,text]": 1 with the four numbers, the text after the fourth comma or null.
int ParseCell(char* value, int32_t numbers[4], const char** text) {
    *text = nullptr;
    char* at = value;
    for (int k = 0; k < 4; ++k) {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at) return 0;
        numbers[k] = int32_t(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
        while (*end == ' ' || *end == '\t') ++end;
        if (k < 3) {
            if (*end != ',') return 0;
            at = end + 1;
        } else {
            if (*end == ',') *text = end + 1;
        }
    }
    return 1;
}

// Integer percentage of a length from a block's edge, in 64 bits then brought back.
int32_t Percent(int32_t length, int64_t percent) {
    const int64_t v = int64_t(length) * percent * 10 / 1000;
    return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

} // namespace

namespace orvex {

int DrawPage(SCENE* scene, HDC dc, const RECT* area, const RECT* margins, int penWidth,
             const char* iniFile, const char* section, const char*, const char* text1,
             const char* text2, const char* text3, int drawCells, int drawFrame) {
    char* buffer = static_cast<char*>(MM0(nullptr, kPageBufferSize));
    if (!buffer) return 0;

    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    const int widthMm = GetDeviceCaps(dc, HORZSIZE), heightMm = GetDeviceCaps(dc, VERTSIZE);
    const double sx = widthMm > 0 ? double(width) / widthMm : 1.0;
    const double sy = heightMm > 0 ? double(height) / heightMm : 1.0;
    const int32_t Y = height - 1;

    // The page in device pixels, y upwards from the bottom edge.
    int32_t left = 0, bottom = 0, right = width - 1, top = Y;
    if (area) {
        POINT p[2] = {{area->left, area->top}, {area->right, area->bottom}};
        LPtoDP(dc, p, 2);
        const int32_t x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
        const int32_t y0 = std::min(p[0].y, p[1].y), y1 = std::max(p[0].y, p[1].y);
        left = x0 + 1;
        right = x1 - 1;
        top = Y - (y0 + 1);
        bottom = Y - (y1 - 1);
    }

    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportOrgEx(dc, 0, Y, nullptr);
    SetViewportExtEx(dc, 1, -1, nullptr);
    const int64_t penPixels = int64_t(penWidth) * DC1(dc) / 100;
    HPEN pen = CreatePen(PS_SOLID, int(penPixels < 0 ? 0 : penPixels > 10000 ? 10000 : penPixels),
                         RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));

    if (margins) {
        left += MmToPixels(margins->left, sx);
        top -= MmToPixels(margins->top, sy);
        right -= MmToPixels(margins->right, sx);
        bottom += MmToPixels(margins->bottom, sy);
    }
    if (drawFrame) Outline(dc, left, bottom, right, top);

    const int32_t frameWidth = right - left;
    int32_t blockLeft = left, blockTop = bottom;
    if (drawCells) {
        const int W = int(GetPrivateProfileIntA(section, "Width", 0, iniFile));
        const int H = int(GetPrivateProfileIntA(section, "Height", kDefaultBlockHeight, iniFile));
        const int32_t Hp = MmToPixels(H, sy);
        int32_t Wp = MmToPixels(W, sx);
        // A block as wide as the frame or wider (or none given) takes the frame's width.
        if (Wp < 1 || Wp >= frameWidth) Wp = frameWidth;
        blockLeft = right - Wp;
        blockTop = bottom + Hp;
        Outline(dc, blockLeft, bottom, right, blockTop);

        LSCHAR expanded;
        expanded.Create(256, 1);
        const int32_t twoMm = int32_t(2 * sx);
        for (int n = 1;; ++n) {
            char key[24];
            std::snprintf(key, sizeof key, "Cel%d", n);
            buffer[0] = 0;
            GetPrivateProfileStringA(section, key, "", buffer, kPageBufferSize, iniFile);
            if (!buffer[0]) break;
            int32_t v[4];
            const char* text = nullptr;
            if (!ParseCell(buffer, v, &text)) break;
            const int32_t x1 = blockLeft + Percent(Wp, v[0]);
            const int32_t y1 = bottom + Percent(Hp, v[1]);
            const int32_t x2 = blockLeft + Percent(Wp, int64_t(v[0]) + v[2]);
            const int32_t y2 = bottom + Percent(Hp, int64_t(v[1]) + v[3]);
            Outline(dc, x1, y1, x2, y2);
            if (!text) continue;
            expanded.Clear();
            if (!g_expandPageText || !g_expandPageText(scene, text, &expanded) ||
                expanded.count == 0)
                continue;
            const char* shown = static_cast<const char*>(expanded.UseItem(0));
            const int64_t textHeight = int64_t(y2 - y1) * 5 / 7;
            const int64_t byLength = int64_t(std::strlen(shown)) * textHeight / 2;
            const int64_t textWidth = std::min<int64_t>(int64_t(x2 - x1) - twoMm, byLength);
            ST6(dc, int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2),
                int(textWidth), int(textHeight), 0.0, shown);
        }
        expanded.Destroy();
    }

    // The page's texts on the base line: the title block's top, or the frame's bottom.
    const double e = drawCells ? blockTop : bottom;
    if (text1 && *text1) {
        const int n = int(std::strlen(text1));
        ST5(dc, int(blockLeft + 4 * sx), int(e + sy), int(2 * sx * n), int(4 * sy), 0.0, text1);
    }
    if (text2 && *text2) {
        const int n = int(std::strlen(text2));
        const int w = int(2 * sx * n);
        ST5(dc, int(right - 4 * sx) - w, int(e + sy), w, int(4 * sy), 0.0, text2);
    }
    if (text3 && *text3) {
        const int n = int(std::strlen(text3));
        ST5(dc, int(right - sx), int(e + 8 * sy), int(2 * sy * n), int(3 * sx), M_PI / 2, text3);
    }

    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (saved) RestoreDC(dc, saved);
    void* holder = buffer;
    MM1(&holder);
    return 1;
}

} // namespace orvex

void SetPageTextExpander(PageTextExpander expander) {
    g_expandPageText = expander;
}
