#include "engine/base/dib.h"

#include "engine/base/bmp.h"
#include "engine/base/gdip.h"
#include "engine/base/imagefile.h"
#include "engine/base/tga.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace orvex {

const char* ImageExtension(const char* name) {
    if (!name) return "";
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : "";
}

static bool SameTextNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

ImageKind ImageKindOfName(const char* name) {
    const char* ext = ImageExtension(name);
    if (SameTextNoCase(ext, "jpg")) return ImageKind::Jpeg;
    if (SameTextNoCase(ext, "tga")) return ImageKind::Tga;
    return ImageKind::Bmp;
}

static DWORD DefaultColors(WORD bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

bool DibHeaderFits(BITMAPINFOHEADER* h, uint64_t blockBytes) {
    if (!h || blockBytes < sizeof(BITMAPINFOHEADER) || h->biSize != sizeof(BITMAPINFOHEADER))
        return false;
    if (h->biWidth <= 0 || h->biHeight <= 0 || h->biCompression != BI_RGB) return false;
    switch (h->biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    uint64_t colors = h->biClrUsed ? h->biClrUsed : DefaultColors(h->biBitCount);
    if (colors > 256) return false;
    uint64_t image = DibStride64(h->biWidth, h->biBitCount) * uint64_t(h->biHeight);
    if (image > 0xFFFFFFFFull) return false;
    if (h->biSizeImage != 0 && h->biSizeImage < image) return false;
    if (h->biSize + 4 * colors + image > blockBytes) return false;
    DIB_GetBitsOffset(h); // fills in the colour count and image size the same way
    return true;
}

DibLock::DibLock(HGLOBAL dib) {
    SIZE_T size = 0;
    if (!dib || !platform::HeapPeek(dib, &size)) return;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!h) return;
    dib_ = dib;
    if (!DibHeaderFits(h, size)) return;
    header_ = h;
    bits_ = reinterpret_cast<uint8_t*>(h) + DIB_GetBitsOffset(h);
    stride_ = DWORD(DibStride64(h->biWidth, h->biBitCount));
}

DibLock::~DibLock() {
    if (dib_) GlobalUnlock(dib_);
}

} // namespace orvex

using namespace orvex;

namespace {

// A 24-bit DIB, locked and checked; ok() false for anything else.
struct Dib24 : DibLock {
    explicit Dib24(HGLOBAL dib) : DibLock(dib) {}
    bool ok24() const { return ok() && bitCount() == 24; }
};

BITMAPINFO* Info(const DibLock& d) {
    return reinterpret_cast<BITMAPINFO*>(d.header());
}

} // namespace

DWORD DIB_GetBitsOffset(BITMAPINFOHEADER* h) {
    DWORD colors = h->biClrUsed ? h->biClrUsed : DefaultColors(h->biBitCount);
    if (h->biClrUsed == 0) h->biClrUsed = colors;
    if (h->biSizeImage == 0)
        h->biSizeImage = DibStride(h->biWidth, h->biBitCount) * DWORD(h->biHeight);
    return h->biSize + 4 * colors;
}

DWORD DIB_GetSize(BITMAPINFOHEADER* h) {
    DWORD offset = DIB_GetBitsOffset(h);
    return offset + DibStride(h->biWidth, h->biBitCount) * DWORD(h->biHeight);
}

HGLOBAL DIB_New24(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    uint64_t image = DibStride64(width, 24) * uint64_t(height);
    if (image > 0x7FFFFFFFull - 40) return 0;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(40 + image));
    if (!dib) return 0;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    std::memset(h, 0, sizeof(*h));
    h->biSize = 40;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 24;
    h->biCompression = BI_RGB;
    h->biSizeImage = DWORD(image);
    GlobalUnlock(dib);
    return dib;
}

COLORREF DIB_GetPixel(HGLOBAL dib, int x, int y, int fromTop) {
    Dib24 d(dib);
    if (!d.ok24() || x < 0 || y < 0 || x >= d.width() || y >= d.height()) return CLR_INVALID;
    const uint8_t* p = d.row(fromTop ? d.height() - 1 - y : y) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

HGLOBAL DIB_MakeTiled(HGLOBAL dib, int x, int y, int width, int height) {
    Dib24 s(dib);
    if (!s.ok24()) return 0;
    HGLOBAL out = DIB_New24(width, height);
    if (!out) return 0;
    Dib24 d(out);
    int sw = s.width(), sh = s.height();
    for (int i = 0; i < height; ++i) {
        int sy = int((int64_t(y) + i) % sh);
        if (sy < 0) sy += sh;
        uint8_t* dst = d.row(i);
        const uint8_t* src = s.row(sy);
        for (int j = 0; j < width; ++j) {
            int sx = int((int64_t(x) + j) % sw);
            if (sx < 0) sx += sw;
            std::memcpy(dst + size_t(j) * 3, src + size_t(sx) * 3, 3);
        }
    }
    return out;
}

static HGLOBAL MakeMask(HGLOBAL dib, bool checker) {
    Dib24 s(dib);
    if (!s.ok24()) return 0;
    HGLOBAL out = DIB_New24(s.width(), s.height());
    if (!out) return 0;
    Dib24 d(out);
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* src = s.row(y);
        uint8_t* dst = d.row(y);
        for (int x = 0; x < s.width(); ++x) {
            const uint8_t* p = src + size_t(x) * 3;
            // x + y counted with y from the top, as the image is seen.
            bool white = checker ? ((x + (s.height() - 1 - y)) % 2 == 0)
                                 : (p[0] == 0 && p[1] == 0 && p[2] == 0);
            std::memset(dst + size_t(x) * 3, white ? 255 : 0, 3);
        }
    }
    return out;
}

HGLOBAL DIB_MakeCheckerMask(HGLOBAL dib) {
    return MakeMask(dib, true);
}

HGLOBAL DIB_MakeBlackMask(HGLOBAL dib) {
    return MakeMask(dib, false);
}

int DIB_ConvertImageFile(const char* source, const char* destination) {
    return GDIP_ConvertBitmapFile(source, destination);
}

// ---- Files -------------------------------------------------------------------------------

void DI1(HGLOBAL dib) {
    if (dib) GlobalFree(dib);
}

HGLOBAL DI2(const char* file, int16_t* width, int16_t* height) {
    if (!file) return 0;
    HGLOBAL dib = 0;
    if (ImageKindOfName(file) == ImageKind::Jpeg) {
        dib = DIB_LoadJpeg(file);
    } else {
        HFILE f = _lopen(file, OF_READ | OF_SHARE_DENY_WRITE);
        if (f == HFILE_ERROR) return 0;
        dib = BMP_Read(f);
        _lclose(f);
    }
    if (!dib) return 0;
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    if (width) *width = int16_t(w);
    if (height) *height = int16_t(h);
    return dib;
}

int DI7(const char* file, int32_t* size) {
    if (!file || !size) return 0;
    if (ImageKindOfName(file) == ImageKind::Jpeg) {
        int w = 0, h = 0;
        if (!JPEG_GetSize(file, &w, &h)) return 0;
        size[0] = w;
        size[1] = h;
        return 1;
    }
    HFILE f = _lopen(file, OF_READ | OF_SHARE_DENY_WRITE);
    if (f == HFILE_ERROR) return 0;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    DWORD colors = 0;
    int error = BMP_ReadHeaders(f, &fh, &ih, &colors);
    _lclose(f);
    if (error) return 0;
    size[0] = ih.biWidth;
    size[1] = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
    return 1;
}

int DI3(HGLOBAL dib, const char* file) {
    if (!file) return kImageErrOpen;
    DibLock d(dib);
    if (!d.ok()) return kImageErrMemory;
    switch (ImageKindOfName(file)) {
    case ImageKind::Jpeg:
        return DIB_SaveJpeg(dib, file) ? 0 : kImageErrWrite;
    case ImageKind::Tga:
        if (d.bitCount() != 24) return kImageErrFormat;
        return DIB_SaveTga(d.header(), d.bits(), nullptr, 24, file);
    case ImageKind::Bmp:
    default:
        return DI6(d.bits(), d.width(), d.height(), d.bitCount(), file);
    }
}

void DIB_GetDim(HGLOBAL dib, int* width, int* height) {
    DibLock d(dib);
    if (width) *width = d.ok() ? d.width() : 0;
    if (height) *height = d.ok() ? d.height() : 0;
}

// ---- Drawing -----------------------------------------------------------------------------

void orvex::DrawDibBits(HDC hdc, const RECT* target, const BITMAPINFOHEADER* header,
                        const void* bits, const RECT* source) {
    const int height = header->biHeight;
    RECT src = source ? *source : RECT{0, 0, header->biWidth, height};
    RECT dst = target ? *target : src;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    int tw = dst.right - dst.left, th = dst.bottom - dst.top;
    int ySrc = height - src.bottom; // DIB rows count from the bottom
    auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    if (GetMapMode(hdc) == MM_TEXT && sw == tw && sh == th) {
        SetDIBitsToDevice(hdc, dst.left, dst.top, DWORD(std::max(sw, 0)), DWORD(std::max(sh, 0)),
                          src.left, ySrc, 0, UINT(height), bits, info, DIB_RGB_COLORS);
    } else {
        SetStretchBltMode(hdc, COLORONCOLOR);
        StretchDIBits(hdc, dst.left, dst.top, tw, th, src.left, ySrc, sw, sh, bits, info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
}

void DI4(HDC hdc, const RECT* target, HGLOBAL dib, const RECT* source) {
    DibLock d(dib);
    if (d.ok()) DrawDibBits(hdc, target, d.header(), d.bits(), source);
}

void DMP1(HDC hdc, const RECT* target, HGLOBAL dib, int checker) {
    if (!target) return;
    Dib24 d(dib);
    if (!d.ok24()) return;
    HGLOBAL mask = checker ? DIB_MakeCheckerMask(dib) : DIB_MakeBlackMask(dib);
    if (!mask) return;
    int old = SetStretchBltMode(hdc, COLORONCOLOR);
    int tw = target->right - target->left, th = target->bottom - target->top;
    {
        Dib24 m(mask);
        StretchDIBits(hdc, target->left, target->top, tw, th, 0, 0, m.width(), m.height(), m.bits(),
                      Info(m), DIB_RGB_COLORS, SRCAND);
    }
    GlobalFree(mask);
    StretchDIBits(hdc, target->left, target->top, tw, th, 0, 0, d.width(), d.height(), d.bits(),
                  Info(d), DIB_RGB_COLORS, SRCPAINT);
    if (old) SetStretchBltMode(hdc, old);
}

HGLOBAL DI5(HBITMAP bitmap) {
    BITMAP bm{};
    if (!GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 0;
    HGLOBAL dib = GlobalAlloc(GHND, 40);
    if (!dib) return 0;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    HDC screen = GetDC(0);
    int ok = GetDIBits(screen, bitmap, 0, UINT(h.biHeight), nullptr,
                       reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS);
    uint64_t image = uint64_t(DibStride(h.biWidth, 24)) * uint64_t(h.biHeight);
    if (h.biSizeImage == 0) h.biSizeImage = DWORD(image);
    // The pixels go after a 40-byte header with no colour table: only 24 bits fit that.
    if (!ok || h.biBitCount != 24 || h.biSizeImage < image ||
        !GlobalReAlloc(dib, SIZE_T(40) + h.biSizeImage, GMEM_MOVEABLE)) {
        ReleaseDC(0, screen);
        GlobalFree(dib);
        return 0;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(dib));
    std::memcpy(p, &h, 40);
    int lines = GetDIBits(screen, bitmap, 0, UINT(h.biHeight), p + 40,
                          reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    GlobalUnlock(dib);
    ReleaseDC(0, screen);
    if (lines <= 0) {
        GlobalFree(dib);
        return 0;
    }
    return dib;
}

HGLOBAL DI52(HGLOBAL dib, int factor) {
    int n = int16_t(factor);
    if (n < 1) return 0;
    Dib24 s(dib);
    if (!s.ok24()) return 0;
    int ow = s.width() / n, oh = s.height() / n;
    const size_t count = size_t(ow) * 3;
    std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[count + 1]);
    HGLOBAL out = sums ? DIB_New24(ow, oh) : 0;
    if (!out) return 0;
    Dib24 d(out);
    const uint32_t area = uint32_t(n) * uint32_t(n);
    for (int i = 0; i < oh; ++i) {
        std::fill(sums.get(), sums.get() + count, 0u);
        for (int r = 0; r < n; ++r) {
            const uint8_t* src = s.row(i * n + r);
            for (int j = 0; j < ow; ++j) {
                const uint8_t* p = src + size_t(j) * n * 3;
                uint32_t* sum = &sums[size_t(j) * 3];
                for (int c = 0; c < n; ++c, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
        }
        uint8_t* dst = d.row(i);
        for (size_t k = 0; k < count; ++k)
            dst[k] = uint8_t(sums[k] / area);
    }
    return out;
}

int DD1(HDC hdc, int width, int height, HDC* outDc, HBITMAP* outBitmap, HGDIOBJ* outOld,
        COLORREF color) {
    HDC ref = hdc ? hdc : GetDC(0);
    HDC mem = CreateCompatibleDC(ref);
    HBITMAP bitmap = mem ? CreateCompatibleBitmap(ref, width, height) : 0;
    if (!hdc) ReleaseDC(0, ref);
    HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : 0;
    HBRUSH brush = old ? CreateSolidBrush(color) : 0;
    if (!brush) {
        if (old) SelectObject(mem, old);
        if (bitmap) DeleteObject(bitmap);
        if (mem) DeleteDC(mem);
        return 0;
    }
    SaveDC(mem);
    RECT all{0, 0, width, height};
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    if (outDc) *outDc = mem;
    if (outBitmap) *outBitmap = bitmap;
    if (outOld) *outOld = old;
    return 1;
}

void DD2(HDC memDc, HGDIOBJ old) {
    RestoreDC(memDc, -1);
    SelectObject(memDc, old);
    DeleteDC(memDc);
}

void DD3(HDC hdc, const RECT* target, HBITMAP bitmap, int factor) {
    HGLOBAL full = DI5(bitmap);
    DeleteObject(bitmap);
    if (!full) return;
    HGLOBAL small = DI52(full, factor);
    GlobalFree(full);
    if (!small) return;
    DI4(hdc, target, small, nullptr);
    GlobalFree(small);
}

HBITMAP DD4(HDC hdc, int x, int y, int width, int height) {
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, width, height);
    if (!bitmap) return 0;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) {
        DeleteObject(bitmap);
        return 0;
    }
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, width, height, hdc, x, y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return bitmap;
}

HBITMAP DD41(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return 0;
    HDC screen = GetDC(0);
    if (!screen) return 0;
    HBITMAP bitmap = DD4(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(0, screen);
    return bitmap;
}

void DD5(HDC hdc, HBITMAP bitmap, int x, int y, int width, int height) {
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (old) {
        BitBlt(hdc, x, y, width, height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    DeleteDC(mem);
}

// ---- Filters -----------------------------------------------------------------------------

HGLOBAL DS1(HGLOBAL dib, int value, int flags) {
    Dib24 d(dib);
    if (!d.ok24()) return dib;
    for (int y = 0; y < d.height(); ++y) {
        uint8_t* p = d.row(y);
        for (int x = 0; x < d.width(); ++x, p += 3) {
            if (!p[0] && !p[1] && !p[2]) continue;
            int m = (p[0] + p[1] + p[2]) / 3;
            p[0] = uint8_t((flags & 0x8000) ? value : (m ? m : 1));
            p[1] = uint8_t((flags & 0x4000) ? value : m);
            p[2] = uint8_t((flags & 0x2000) ? value : m);
        }
    }
    return dib;
}

HGLOBAL DS2(HGLOBAL dib, int desaturate, int lighten) {
    Dib24 d(dib);
    if (!d.ok24()) return dib;
    int ds = desaturate & 0xFF, li = lighten & 0xFF;
    for (int y = 0; y < d.height(); ++y) {
        uint8_t* p = d.row(y);
        for (int x = 0; x < d.width(); ++x, p += 3) {
            if (!p[0] && !p[1] && !p[2]) continue;
            int c[3] = {p[0], p[1], p[2]};
            if (ds) {
                int m = (c[0] + c[1] + c[2]) / 3;
                for (int& v : c)
                    v = v + ds * (m - v) / 100;
            }
            if (li)
                for (int& v : c)
                    v = v + li * (255 - v) / 100;
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::clamp(c[k], 0, 255));
            if (p[0] == 0) p[0] = 1;
        }
    }
    return dib;
}

HGLOBAL DS21(HGLOBAL dib, int brightness, float contrast, float offset, const COLORREF* tint) {
    Dib24 d(dib);
    if (!d.ok24()) return dib;
    const double f = (int8_t(brightness) + 100) * 0.01;
    const double base = double(offset) * 255.0;
    auto v = [&](int c) { return std::trunc(base + double(contrast) * c); };
    // A NaN contrast or offset (a damaged material) must not reach the byte conversion.
    auto clamp = [](double x) { return x > 0.0 ? uint8_t(std::min(x, 255.0)) : uint8_t(0); };
    for (int y = 0; y < d.height(); ++y) {
        uint8_t* p = d.row(y);
        for (int x = 0; x < d.width(); ++x, p += 3) {
            if (tint) {
                double level = (v(p[0]) + v(p[1]) + v(p[2])) * (1.0 / 765.0);
                p[0] = clamp(std::trunc(GetBValue(*tint) * level + 0.5));
                p[1] = clamp(std::trunc(GetGValue(*tint) * level + 0.5));
                p[2] = clamp(std::trunc(GetRValue(*tint) * level + 0.5));
            } else {
                for (int k = 0; k < 3; ++k)
                    p[k] = clamp(std::trunc(f * v(p[k]) + 0.5));
            }
        }
    }
    return dib;
}

int DS3(HGLOBAL dib) {
    Dib24 d(dib);
    if (!d.ok24()) return 0;
    int cols = (d.width() + 1) / 2, rows = (d.height() + 1) / 2;
    uint64_t sum = 0;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* p = d.row(y);
        for (int k = 0; k < cols * 3; ++k)
            sum += p[k];
    }
    uint64_t count = uint64_t(cols) * rows * 3;
    return int(std::trunc(double(sum) / double(count) + 0.5));
}

double DBFAI1(const char* file, float contrast, int tint) {
    HGLOBAL dib = DI2(file, nullptr, nullptr);
    if (!dib) return -1.0;
    int m = DS3(dib) & 0xFF;
    GlobalFree(dib);
    return (tint ? 1.0 : 0.5) - double(contrast) * m / 255.0;
}

HGLOBAL DSD1(HGLOBAL dib, int width, int height, int stretch) {
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    if (w == width && h == height) return dib;
    HDC mem = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    if (!DD1(0, width, height, &mem, &bitmap, &old, RGB(0, 0, 0))) return dib;
    if (stretch) {
        RECT all{0, 0, width, height};
        DI4(mem, &all, dib, nullptr);
    } else {
        DI4(mem, nullptr, dib, nullptr);
    }
    HGLOBAL out = DI5(bitmap);
    DD2(mem, old);
    DeleteObject(bitmap);
    // The source goes only once its replacement exists, so a failure loses nothing.
    if (!out) return dib;
    GlobalFree(dib);
    return out;
}

HGLOBAL DST1(HGLOBAL dib, int mode) {
    if (mode < 1 || mode > 3) return dib;
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    if (w <= 0 || h <= 0) return dib;
    int W = mode == 3 ? w : 2 * w, H = mode == 2 ? h : 2 * h;
    dib = DSD1(dib, W, H, 0);
    Dib24 d(dib);
    if (!d.ok24() || d.width() != W || d.height() != H) return dib;
    const int half = W / 2;
    const size_t rowBytes = size_t(W) * 3;
    if (mode == 1) {
        for (int i = 0; i < H / 2; ++i) { // i counts from the top
            uint8_t* row = d.row(H - 1 - i);
            for (int x = 0; x < half; ++x)
                std::memcpy(row + size_t(W - 1 - x) * 3, row + size_t(x) * 3, 3);
            std::memcpy(d.row(i), row, rowBytes);
        }
    } else if (mode == 2) {
        for (int i = 0; i < H; ++i)
            std::memcpy(d.row((i + H / 2) % H) + size_t(W - half) * 3, d.row(i), size_t(half) * 3);
    } else {
        for (int j = H / 2; j < H; ++j) {
            uint8_t* row = d.row(j);
            std::memcpy(d.row(j - H / 2), row, rowBytes);
            std::swap_ranges(row, row + size_t(half) * 3, row + size_t(half) * 3);
        }
    }
    return dib;
}
