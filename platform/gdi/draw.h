// Lines, figures, pixels, rectangle fills, flood fill and paths, in logical units, through the
// DC's pen, brush, raster operation, background mode and clip.
//
// As on Windows: a line excludes its last point; a filled figure excludes its right and
// bottom edges (Rectangle(0, 0, 10, 10) covers pixels 0 to 9; with a null pen 0 to 8); a
// one-pixel pen draws dash styles with the DC's background colour in the gaps when the
// background mode is OPAQUE (PS_DASH 18 on 6 off, PS_DOT 3 on 3 off, PS_DASHDOT 9-6-3-6,
// PS_DASHDOTDOT 9-3-3-3-3-3 pixels), the pattern running on along connected lines; a wider
// pen is solid, with round joins and ends, PS_INSIDEFRAME keeping it inside the figure's box.
// Arcs run from the first radial to the second counterclockwise (AD_COUNTERCLOCKWISE) as seen
// on the device, whatever the mapping (Windows' compatible graphics mode).
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL ArcTo(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd);

// SetPixel goes through the DC's binary raster operation; it returns the colour the pixel
// now holds, or CLR_INVALID outside the surface or the clip.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

constexpr UINT FLOODFILLBORDER = 0;
constexpr UINT FLOODFILLSURFACE = 1;
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);

// Rectangles (logical units, right and bottom excluded); brushes may be system-colour values
// (COLOR_xxx + 1). These ignore the raster operation, as Windows does.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN rgn);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);

// Paths: between BeginPath and EndPath the line and figure calls record instead of drawing.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
BOOL StrokePath(HDC hdc);
BOOL FillPath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
HRGN PathToRegion(HDC hdc);
BOOL SelectClipPath(HDC hdc, int mode);
