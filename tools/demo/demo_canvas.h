// A 24-bit picture drawn with the platform's drawing calls and written as a BMP or JPEG file by
// the engine's picture writers: what the desktop program's pictures are made on.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

#include <string>

namespace demo {

// The installation's own colours, shared by its pictures: the green of the fronts and of the
// name, its lighter and darker sage, and the ink of lines and texts.
inline const COLORREF kSage = RGB(143, 169, 150);
inline const COLORREF kSageDark = RGB(104, 128, 110);
inline const COLORREF kGreen = RGB(70, 98, 80);
inline const COLORREF kInk = RGB(60, 64, 62);

class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return bits_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // A filled shape with an outline; `outline` equal to `fill` draws no visible edge.
    void Box(int l, int t, int r, int b, COLORREF fill, COLORREF outline);
    void Round(int l, int t, int r, int b, int radius, COLORREF fill, COLORREF outline);
    void Oval(int l, int t, int r, int b, COLORREF fill, COLORREF outline, int penWidth = 1);
    void Shape(const POINT* points, int count, COLORREF fill, COLORREF outline);
    void Line(int x1, int y1, int x2, int y2, COLORREF colour, int width = 1);
    // One pixel, for pictures drawn pixel by pixel.
    void Pixel(int x, int y, COLORREF colour);
    // Text centred on x, its cell's top at y; `height` the character height in pixels.
    void Text(int x, int y, const char* text, int height, bool bold, bool italic, COLORREF colour);
    // Rows from `top` to `bottom` shading from one colour into the other.
    void VerticalGradient(int l, int t, int r, int b, COLORREF from, COLORREF to);
    void HorizontalGradient(int l, int t, int r, int b, COLORREF from, COLORREF to);

    // Drawing kept inside a rectangle, and free again.
    void Clip(int l, int t, int r, int b);
    void Unclip();

    // Puts the drawing pen and brush away.
    void Release();

    // Writes the picture; empty on success, else what went wrong with `name`.
    std::string Save(const std::string& path, const char* name);
    // The same through the engine's JPEG writer.
    std::string SaveJpeg(const std::string& path, const char* name);

  private:
    void Select(COLORREF fill, COLORREF outline, int penWidth);

    int width_;
    int height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
    void* bits_ = nullptr;
    HPEN pen_ = 0;
    HBRUSH brush_ = 0;
};

// The colour scaled by a percentage, each part kept within 0 to 255.
COLORREF Shade(int r, int g, int b, int percent);
// The colour `percent` of the way from one colour to the other.
COLORREF Blend(COLORREF from, COLORREF to, int percent);

} // namespace demo
