/*
 * Draws small pictures with GDI into a 24-bit bitmap held in memory and writes them out as BMP or
 * JPEG. The filled shapes go through Select, which makes a fresh pen and brush and leaves them in
 * the device context until the next shape or the destructor releases them. Lines and text instead
 * bring their own pen or font and put the previous one back. Gradients are built from one-pixel
 * boxes whose colours come from Blend. Saving returns an empty string on success and otherwise a
 * message beginning with the picture's name.
 */
#include "tools/demo/demo_canvas.h"

#include "engine/base/bmp.h"
#include "engine/base/imagefile.h"
#include "platform/gdi/text.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>

namespace demo {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(0);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up rows, as the BMP file keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, 0, 0) : 0;
    if (bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
    SetBkMode(dc_, TRANSPARENT);
}

// The order matters: GDI objects must be out of the context before they are deleted, and the
// context goes last because the earlier steps still select into it.
Canvas::~Canvas() {
    Release();
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

// Rectangle leaves out the right and bottom edges, so a box from 0 to 10 covers pixels 0 to 9 and
// adjoining boxes can share a coordinate.
void Canvas::Box(int l, int t, int r, int b, COLORREF fill, COLORREF outline) {
    Select(fill, outline, 1);
    Rectangle(dc_, l, t, r, b);
}

void Canvas::Round(int l, int t, int r, int b, int radius, COLORREF fill, COLORREF outline) {
    Select(fill, outline, 1);
    RoundRect(dc_, l, t, r, b, radius, radius);
}

void Canvas::Oval(int l, int t, int r, int b, COLORREF fill, COLORREF outline, int penWidth) {
    Select(fill, outline, penWidth);
    Ellipse(dc_, l, t, r, b);
}

void Canvas::Shape(const POINT* points, int count, COLORREF fill, COLORREF outline) {
    Select(fill, outline, 1);
    Polygon(dc_, points, count);
}

void Canvas::Line(int x1, int y1, int x2, int y2, COLORREF colour, int width) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, x1, y1, nullptr);
    LineTo(dc_, x2, y2);
    // Puts back the pen Select may have left, so pen_ stays the selected one and this pen can be
    // deleted.
    SelectObject(dc_, old);
    DeleteObject(pen);
}

void Canvas::Pixel(int x, int y, COLORREF colour) {
    SetPixelV(dc_, x, y, colour);
}

void Canvas::Text(int x, int y, const char* text, int height, bool bold, bool italic,
                  COLORREF colour) {
    // A negative height asks for the character height rather than the cell height; with TA_CENTER
    // below, x is the middle of the text.
    HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : 400, italic, 0, 0, 0, 0, 0,
                             ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextColor(dc_, colour);
    SetTextAlign(dc_, TA_CENTER);
    TextOutA(dc_, x, y, text, int(std::strlen(text)));
    SelectObject(dc_, old);
    DeleteObject(font);
}

void Canvas::VerticalGradient(int l, int t, int r, int b, COLORREF from, COLORREF to) {
    // The last row lands exactly on `to`: five rows give span 4 and 0, 25, 50, 75, 100 percent. A
    // single row gets span 1, avoiding a division by zero, and takes `from`.
    const int span = std::max(1, b - t - 1);
    for (int y = t; y < b; ++y) {
        const COLORREF c = Blend(from, to, (y - t) * 100 / span);
        Box(l, y, r, y + 1, c, c);
    }
}

void Canvas::HorizontalGradient(int l, int t, int r, int b, COLORREF from, COLORREF to) {
    const int span = std::max(1, r - l - 1);
    for (int x = l; x < r; ++x) {
        const COLORREF c = Blend(from, to, (x - l) * 100 / span);
        Box(x, t, x + 1, b, c, c);
    }
}

// Successive clips intersect, so a second call can only narrow the area; Unclip drops them all at
// once.
void Canvas::Clip(int l, int t, int r, int b) {
    IntersectClipRect(dc_, l, t, r, b);
}

void Canvas::Unclip() {
    SelectClipRgn(dc_, 0);
}

void Canvas::Release() {
    if (pen_) {
        // A stock pen takes the place first, since a pen still selected must not be deleted.
        SelectObject(dc_, GetStockObject(NULL_PEN));
        DeleteObject(pen_);
        pen_ = 0;
    }
    if (brush_) {
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        DeleteObject(brush_);
        brush_ = 0;
    }
}

std::string Canvas::Save(const std::string& path, const char* name) {
    if (!Ok()) return std::string(name) + ": the picture could not be drawn";
    DeleteFileA(path.c_str());
    // Success is 0 here, but 1 for the JPEG writer below.
    if (DI6(bits_, width_, height_, 24, path.c_str()) != 0)
        return std::string(name) + ": the picture could not be written";
    return {};
}

std::string Canvas::SaveJpeg(const std::string& path, const char* name) {
    if (!Ok()) return std::string(name) + ": the picture could not be drawn";
    DeleteFileA(path.c_str());
    if (DIBSECTION_SaveJpeg(path.c_str(), bitmap_) != 1)
        return std::string(name) + ": the picture could not be written";
    return {};
}

void Canvas::Select(COLORREF fill, COLORREF outline, int penWidth) {
    Release();
    pen_ = CreatePen(PS_SOLID, penWidth, outline);
    brush_ = CreateSolidBrush(fill);
    SelectObject(dc_, pen_);
    SelectObject(dc_, brush_);
}

COLORREF Shade(int r, int g, int b, int percent) {
    // Above 100 percent brightens up to the clamp: at 120, 200 becomes 240 and 230 stops at 255.
    auto c = [percent](int v) { return BYTE(std::clamp(v * percent / 100, 0, 255)); };
    return RGB(c(r), c(g), c(b));
}

COLORREF Blend(COLORREF from, COLORREF to, int percent) {
    percent = std::clamp(percent, 0, 100);
    // Works downwards too: from 200 to 100 at 25 percent gives 175.
    auto mix = [percent](int a, int b) { return BYTE(a + (b - a) * percent / 100); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

} // namespace demo
