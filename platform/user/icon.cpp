/*
 * Keeps icons as arrays of pixels behind handles and turns them into GDI bitmaps when they are
 * drawn or handed out. Loading, creating and registering each build a picture, wrap it in a record
 * and add that to one handle table under a shared mutex. Drawing copies the picture's shared
 * pointer under the mutex and then works without it, so an icon may be destroyed while it is still
 * being drawn. On the target the mask is ANDed before the colours are XORed, and transparency
 * depends on that order.
 */
#include "platform/user/icon.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/user/system.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_internal.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Pictures are kept as pixels, not as GDI bitmaps, so that icons outlive the drawing layer's
// resets and never count among its live objects.
struct Picture {
    // Both vectors hold width * height entries, and pixel (x, y) is entry y * width + x.
    int width = 0;
    int height = 0;
    std::vector<COLORREF> color; // top-down rows; the XOR picture
    std::vector<uint8_t> mask;   // 1: the AND bit is set (the screen shows through)
};

// One entry of the handle table. A shared record is found again by module and key; a system icon
// is a shared record whose module is 0.
struct IconRecord {
    HINSTANCE module = 0;
    std::string key; // "#n" for numbers; empty for a private icon
    bool shared = false;
    bool icon = true;
    POINT hotspot{0, 0};
    // Must not be null in a stored record, because GetIconInfo dereferences it unchecked. It is
    // const since several readers may hold it at once.
    std::shared_ptr<const Picture> picture;
};

// The mutex is recursive, so a thread that already holds it can lock it again without deadlock.
struct IconState {
    std::recursive_mutex mutex;
    platform::HandleTable<IconRecord> icons;
};

// The state is built on the first call, so it does not depend on the order in which global objects
// are initialised.
IconState& I() {
    static IconState s;
    return s;
}

// Scans the whole table, and the caller must hold the mutex. Private icons are skipped, and
// numbers match through their "#n" text like names do.
HICON FindShared(HINSTANCE module, const std::string& key) {
    HICON found = 0;
    I().icons.ForEach([&](uint32_t id, IconRecord& r) {
        // The callback has no way to stop the walk, so !found makes the first match win.
        if (!found && r.shared && r.module == module && platform::Cp1252EqualNoCase(r.key, key))
            found = id;
    });
    return found;
}

// ---- Bitmaps of pixels --------------------------------------------------------------------

struct Dib {
    // The bits belong to the bitmap: they are valid until it is deleted. A zero bitmap means that
    // creation failed.
    HBITMAP bitmap = 0;
    uint32_t* bits = nullptr; // top-down, blue green red unused
};

// Returns either both the bitmap and its bits or neither, so callers need to test just the bitmap.
// With 32 bits per pixel the rows have no padding and share Picture's indexing.
Dib MakeDib(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows; a positive one would store the picture upside
    // down.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    Dib d;
    d.bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &p, 0, 0);
    d.bits = static_cast<uint32_t*>(p);
    if (!d.bitmap || !d.bits) {
        if (d.bitmap) DeleteObject(d.bitmap);
        return {};
    }
    return d;
}

// A COLORREF has red in its low byte, a DIB pixel has blue there. RGB(255, 128, 0) is 0x000080FF
// as a COLORREF and becomes 0x00FF8000.
uint32_t ToBits(COLORREF c) {
    return uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16;
}
// The unused top byte of the pixel is dropped, so the result can be compared directly with RGB
// values.
COLORREF FromBits(uint32_t v) {
    return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
}

// The pixels of any bitmap, top-down.
bool ReadBitmap(HBITMAP bitmap, int* width, int* height, std::vector<COLORREF>* out) {
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in, so a smaller result means that the
    // handle is no bitmap. The height may be twice the greatest width, which leaves room for a
    // mask stacked above its XOR picture.
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) < int(sizeof bm) || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0 || bm.bmWidth > 512 || bm.bmHeight > 1024)
        return false;
    // BITMAPINFO declares a single colour; the larger array gives GetDIBits room for a colour
    // table behind the header.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = bm.bmWidth;
    bi.h.biHeight = -bm.bmHeight;
    bi.h.biPlanes = 1;
    // Whatever the depth of the source, the answer has one uint32_t per pixel, which is what the
    // buffer below is sized for.
    bi.h.biBitCount = 32;
    std::vector<uint32_t> bits(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    HDC screen = GetDC(0);
    int rows = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), bits.data(),
                         reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    // The outputs are written after this test, so a failed read leaves them as they were.
    if (rows != bm.bmHeight) return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    out->resize(bits.size());
    for (size_t i = 0; i < bits.size(); ++i)
        (*out)[i] = FromBits(bits[i]);
    return true;
}

// The caller owns the bitmap. The loop runs over the pixels, so there must not be more of them
// than width * height.
HBITMAP WriteBitmap(int width, int height, const std::vector<COLORREF>& pixels) {
    Dib d = MakeDib(width, height);
    if (!d.bitmap) return 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        d.bits[i] = ToBits(pixels[i]);
    return d.bitmap;
}

// ---- The system icons: drawn once, the colour picture on black, the mask on white -------

using Painter = void (*)(HDC dc, bool mask);

// In the mask pass every figure is black on the white ground, whatever its colour, so that its
// pixels count as opaque.
HBRUSH Brush(bool mask, COLORREF c) {
    return CreateSolidBrush(mask ? RGB(0, 0, 0) : c);
}
HPEN Pen(bool mask, int width, COLORREF c) {
    return CreatePen(PS_SOLID, width, mask ? RGB(0, 0, 0) : c);
}

// Draws a figure with a pen and brush made for it.
template <class F> void With(HDC dc, HPEN pen, HBRUSH brush, F f) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    f();
    // The old objects go back first, because GDI does not free a pen or brush that is still
    // selected. Both handles are used up here, so callers pass freshly made ones.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// The right and bottom edges are exclusive: 3, 5, 29, 10 fills columns 3 to 28 and rows 5 to 9.
void Bar(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void PaintApplication(HDC dc, bool mask) {
    With(dc, Pen(mask, 1, RGB(0, 0, 0)), Brush(mask, RGB(255, 255, 255)),
         [&] { Rectangle(dc, 2, 4, 30, 28); });
    // The title bar lies inside the rectangle's one-pixel border, where the mask is already black,
    // so the mask pass can skip it.
    if (!mask) Bar(dc, 3, 5, 29, 10, RGB(0, 0, 128));
}

void PaintError(HDC dc, bool mask) {
    With(dc, Pen(mask, 1, RGB(128, 0, 0)), Brush(mask, RGB(255, 0, 0)),
         [&] { Ellipse(dc, 1, 1, 31, 31); });
    if (mask) return;
    // The cross lies within the disc and adds nothing to the mask. LineTo uses no brush; one is
    // passed because With selects and deletes a pair.
    With(dc, CreatePen(PS_SOLID, 4, RGB(255, 255, 255)), CreateSolidBrush(0), [&] {
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 22, 22);
        MoveToEx(dc, 22, 10, nullptr);
        LineTo(dc, 10, 22);
    });
}

void PaintDisc(HDC dc, bool mask) {
    With(dc, Pen(mask, 1, RGB(0, 0, 128)), Brush(mask, RGB(0, 0, 255)),
         [&] { Ellipse(dc, 1, 1, 31, 31); });
}

void PaintQuestion(HDC dc, bool mask) {
    PaintDisc(dc, mask);
    if (mask) return;
    // A negative height asks for the height of the characters without internal leading, and 700 is
    // the bold weight.
    HFONT font = CreateFontA(-22, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT rc{0, 0, 32, 32};
    DrawTextA(dc, "?", 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
}

void PaintInformation(HDC dc, bool mask) {
    PaintDisc(dc, mask);
    if (mask) return;
    Bar(dc, 14, 7, 18, 11, RGB(255, 255, 255));
    Bar(dc, 14, 13, 18, 25, RGB(255, 255, 255));
}

void PaintWarning(HDC dc, bool mask) {
    // Polygon joins the last point to the first, so the triangle needs no fourth point.
    const POINT triangle[] = {{16, 1}, {31, 29}, {1, 29}};
    With(dc, Pen(mask, 1, RGB(0, 0, 0)), Brush(mask, RGB(255, 255, 0)),
         [&] { Polygon(dc, triangle, 3); });
    if (mask) return;
    Bar(dc, 14, 9, 18, 21, RGB(0, 0, 0));
    Bar(dc, 14, 23, 18, 27, RGB(0, 0, 0));
}

void PaintShield(HDC dc, bool mask) {
    const POINT shield[] = {{4, 2}, {28, 2}, {28, 16}, {16, 30}, {4, 16}};
    With(dc, Pen(mask, 1, RGB(0, 0, 128)), Brush(mask, RGB(0, 0, 255)),
         [&] { Polygon(dc, shield, 5); });
    // Fills the upper right quarter. The exclusive right edge at 28 leaves the outline in column
    // 28 visible.
    if (!mask) Bar(dc, 16, 3, 28, 16, RGB(255, 255, 0));
}

// The numbers are those of the IDI_ macros. Names such as IDI_WARNING are aliases with the same
// number and need no case of their own. With nullptr, LoadIconA reports that the resource was not
// found.
Painter SystemPainter(uintptr_t id) {
    switch (id) {
    case 32512:
    case 32517:
        return PaintApplication;
    case 32513:
        return PaintError;
    case 32514:
        return PaintQuestion;
    case 32515:
        return PaintWarning;
    case 32516:
        return PaintInformation;
    case 32518:
        return PaintShield;
    default:
        return nullptr;
    }
}

// Runs the painter twice, on white for the mask and on black for the colours. Returns null when
// GDI cannot supply the DC or a bitmap.
std::shared_ptr<const Picture> DrawSystemPicture(Painter paint) {
    constexpr int kSize = 32;
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = kSize;
    picture->color.resize(kSize * kSize);
    picture->mask.resize(kSize * kSize);
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return nullptr;
    bool ok = true;
    // The mask pass must come first, because the colour pass reads the finished mask.
    for (bool mask : {true, false}) {
        Dib d = MakeDib(kSize, kSize);
        if (!d.bitmap) {
            ok = false;
            break;
        }
        HGDIOBJ old = SelectObject(dc, d.bitmap);
        Bar(dc, 0, 0, kSize, kSize, mask ? RGB(255, 255, 255) : RGB(0, 0, 0));
        paint(dc, mask);
        SelectObject(dc, old);
        // A pixel still white after the mask pass was not painted. The corner (0, 0) of a disc,
        // for example, gets mask 1 and therefore colour 0.
        for (int i = 0; i < kSize * kSize; ++i) {
            if (mask)
                picture->mask[size_t(i)] = FromBits(d.bits[i]) == RGB(255, 255, 255) ? 1 : 0;
            else // the XOR picture is black where the screen shows through
                picture->color[size_t(i)] = picture->mask[size_t(i)] ? 0 : FromBits(d.bits[i]);
        }
        DeleteObject(d.bitmap);
    }
    DeleteDC(dc);
    return ok ? picture : nullptr;
}

// ---- Drawing ------------------------------------------------------------------------------

std::shared_ptr<const Picture> PictureOf(HICON icon) {
    // The copied pointer keeps the pixels alive after the lock is released, even if another thread
    // removes the icon. A stale handle gives null.
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    IconRecord* r = I().icons.Get(icon);
    if (!r) return nullptr;
    return r->picture;
}

// One plane of the picture in a memory DC: the mask in black (0) and white (1), or the colours.
struct Plane {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    Plane(const Picture& p, bool mask) {
        // The DC is created after the bitmap, so ok() covers the failure of either. If just the DC
        // fails, the destructor still frees the bitmap.
        Dib d = MakeDib(p.width, p.height);
        if (!d.bitmap) return;
        for (size_t i = 0; i < p.color.size(); ++i)
            d.bits[i] = mask ? (p.mask[i] ? 0xFFFFFFu : 0u) : ToBits(p.color[i]);
        dc = CreateCompatibleDC(0);
        bitmap = d.bitmap;
        if (dc) old = SelectObject(dc, bitmap);
    }
    ~Plane() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap) DeleteObject(bitmap);
    }
    bool ok() const { return dc != 0; }
};

// The result is (screen AND mask) XOR colour. An opaque pixel is cleared to 0 and then takes the
// colour; a transparent one is kept and XORed with 0. A transparent pixel with a colour other than
// 0 inverts the screen's bits instead.
BOOL DrawPicture(HDC target, int x, int y, int cx, int cy, const Picture& p, UINT flags) {
    // COLORONCOLOR drops rows and columns when shrinking. Blending them would give mask values
    // between black and white, and the AND would then leave bits of the screen behind.
    int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    BOOL ok = TRUE;
    if (flags & DI_MASK) {
        Plane mask(p, true);
        ok =
            mask.ok() && StretchBlt(target, x, y, cx, cy, mask.dc, 0, 0, p.width, p.height, SRCAND);
    }
    if (ok && (flags & DI_IMAGE)) {
        Plane image(p, false);
        DWORD rop = (flags & DI_MASK) ? SRCINVERT : SRCCOPY;
        ok = image.ok() && StretchBlt(target, x, y, cx, cy, image.dc, 0, 0, p.width, p.height, rop);
    }
    // Zero means that the mode could not be set, so there is nothing to put back.
    if (oldMode) SetStretchBltMode(target, oldMode);
    return ok;
}

} // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // A numeric name is not an address, so it must be recognised before the first character is
    // read.
    if (!name || (!IS_INTRESOURCE(name) && !*name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held from the search to the Add, so that two threads loading the same system icon cannot
    // both add it.
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    std::string key = platform::user::ResourceKey(name);
    if (HICON found = FindShared(instance, key)) return found;
    // Only numbers without a module can be drawn here. A module's icon has to be registered before
    // it is loaded.
    Painter paint = !instance && IS_INTRESOURCE(name) ? SystemPainter(uintptr_t(name)) : nullptr;
    if (!paint) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    auto picture = DrawSystemPicture(paint);
    if (!picture) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The module stays 0, which is how UnregisterIcons tells system icons apart and spares them.
    IconRecord r;
    r.key = key;
    r.shared = true;
    r.hotspot = {16, 16};
    r.picture = std::move(picture);
    HICON h = I().icons.Add(std::move(r));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int mw = 0, mh = 0;
    std::vector<COLORREF> mask;
    if (!ReadBitmap(info->hbmMask, &mw, &mh, &mask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto picture = std::make_shared<Picture>();
    if (info->hbmColor) {
        int cw = 0, ch = 0;
        if (!ReadBitmap(info->hbmColor, &cw, &ch, &picture->color) || cw != mw || ch != mh) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        picture->width = mw;
        picture->height = mh;
    } else {
        // A monochrome icon: the AND mask above the XOR picture.
        if (mh < 2 || mh % 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        picture->width = mw;
        picture->height = mh / 2;
        // For a 32 x 64 mask, entries 1024 to 2047 become the colours and the first 1024 stay as
        // the mask. The copy must precede the resize, which throws the lower half away.
        picture->color.assign(mask.begin() + std::ptrdiff_t(mw) * (mh / 2), mask.end());
        mask.resize(size_t(mw) * size_t(mh / 2));
    }
    picture->mask.resize(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        picture->mask[i] = mask[i] == RGB(255, 255, 255) ? 1 : 0; // white bits are set
    IconRecord r;
    r.icon = info->fIcon != FALSE;
    r.hotspot = r.icon ? POINT{picture->width / 2, picture->height / 2}
                       : POINT{LONG(info->xHotspot), LONG(info->yHotspot)};
    r.picture = std::move(picture);
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    HICON h = I().icons.Add(std::move(r));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

BOOL GetIconInfo(HICON icon, ICONINFO* out) {
    IconRecord copy;
    {
        std::lock_guard<std::recursive_mutex> lock(I().mutex);
        IconRecord* r = I().icons.Get(icon);
        if (!r) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
        // With its own copy of the record, the function can create the bitmaps outside the lock.
        copy = *r;
    }
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Picture& p = *copy.picture;
    std::vector<COLORREF> mask(p.mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = p.mask[i] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    HBITMAP m = WriteBitmap(p.width, p.height, mask);
    // A single test of c covers both failures, since c is tried only when m exists. An icon made
    // from one 32 x 64 mask comes back as two 32 x 32 bitmaps.
    HBITMAP c = m ? WriteBitmap(p.width, p.height, p.color) : 0;
    if (!c) {
        if (m) DeleteObject(m);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *out = ICONINFO{copy.icon ? TRUE : FALSE, DWORD(copy.hotspot.x), DWORD(copy.hotspot.y), m, c};
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    IconRecord* r = I().icons.Get(icon);
    if (!r) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // Loaded icons are shared by every caller: they stay.
    if (!r->shared) I().icons.Remove(icon);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerBrush,
                UINT flags) {
    (void)step;
    auto picture = PictureOf(icon);
    if (!picture) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    // Either of the two DI_NORMAL bits is enough; without both there would be nothing to draw.
    if (!(flags & DI_NORMAL) || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Width and height are settled separately. A 48 x 48 icon with cx 0 is drawn 48 wide, or at
    // the system width with DI_DEFAULTSIZE.
    if (!cx) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : picture->width;
    if (!cy) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : picture->height;
    if (!flickerBrush) return DrawPicture(hdc, x, y, cx, cy, *picture, flags);

    // Drawn on a square of the brush first, then copied in one piece.
    Dib d = MakeDib(cx, cy);
    if (!d.bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, d.bitmap);
    RECT all{0, 0, cx, cy};
    // The target is touched by the last step alone, so a failure before it leaves the target
    // unchanged. The clean-up below runs either way.
    BOOL ok = FillRect(mem, &all, flickerBrush) &&
              DrawPicture(mem, 0, 0, cx, cy, *picture, flags) &&
              BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(d.bitmap);
    return ok;
}

namespace platform::ui {

bool RegisterIcon(HINSTANCE module, LPCSTR name, const IconImage& image) {
    // This product means something only for valid sizes, so the condition tests the sizes before
    // it compares with n.
    size_t n = size_t(image.width) * size_t(image.height > 0 ? image.height : 0);
    if (!module || !name || (!IS_INTRESOURCE(name) && !*name) || image.width < 1 ||
        image.height < 1 || image.width > 256 || image.height > 256 || image.pixels.size() != n ||
        (!image.transparent.empty() && image.transparent.size() != n)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = image.width;
    picture->height = image.height;
    picture->color = image.pixels;
    picture->mask.assign(n, 0);
    for (size_t i = 0; i < image.transparent.size(); ++i)
        if (image.transparent[i]) {
            picture->mask[i] = 1;
            // A transparent pixel must be 0, or the XOR would invert the screen under it.
            picture->color[i] = 0;
        }
    // The top byte of a COLORREF can carry palette flags, which are not part of the colour.
    for (COLORREF& c : picture->color)
        c &= 0xFFFFFF;
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    std::string key = platform::user::ResourceKey(name);
    // Keeps one shared record per module and key; with two, FindShared could go on returning the
    // old picture.
    if (HICON old = FindShared(module, key)) I().icons.Remove(old);
    IconRecord r;
    r.module = module;
    r.key = key;
    r.shared = true;
    r.hotspot = {image.width / 2, image.height / 2};
    r.picture = std::move(picture);
    if (!I().icons.Add(std::move(r))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void UnregisterIcons(HINSTANCE module) {
    std::lock_guard<std::recursive_mutex> lock(I().mutex);
    // The ids are collected first, since removing entries during the walk would change the table
    // underneath it.
    std::vector<uint32_t> gone;
    I().icons.ForEach([&](uint32_t id, IconRecord& r) {
        if (r.shared && r.module && (!module || r.module == module)) gone.push_back(id);
    });
    for (uint32_t id : gone)
        I().icons.Remove(id);
}

bool GetIconImage(HICON icon, IconImage* out) {
    auto picture = PictureOf(icon);
    if (!picture || !out) return false;
    out->width = picture->width;
    out->height = picture->height;
    // Both vectors are copies, so the caller may change them. The transparent one has full size
    // even when no pixel is transparent.
    out->pixels = picture->color;
    out->transparent = picture->mask;
    return true;
}

// System icons count once they are loaded and are not removed again, so the number need not return
// to zero.
size_t LiveIconCount() {
    return I().icons.Size();
}

} // namespace platform::ui
