// Block transfers between DCs and from packed DIB memory, with every ternary raster
// operation worked out from its truth-table byte over pattern (the destination DC's brush),
// source and destination.
//
// Coordinates are logical; both rectangles go to device units through their DC's mapping,
// and a rectangle whose device width or height has the other sign than its partner's is
// mirrored. Stretching takes the nearest source pixel (COLORONCOLOR); when shrinking,
// BLACKONWHITE keeps the AND of the dropped pixels, WHITEONBLACK their OR and HALFTONE their
// average. A monochrome DDB source paints its 0 bits in the destination's text colour and its
// 1 bits in its background colour; a colour source drawn into a monochrome bitmap gives white
// where it has the source DC's background colour, black elsewhere.
//
// DIB rows count from the bottom for a bottom-up DIB: the source rectangle of StretchDIBits
// and SetDIBitsToDevice starts (xSrc, ySrc) from the image's lower-left corner.
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int widthSrc, int heightSrc, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Scan lines drawn, or 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// `bits` holds `lines` rows of the image starting with row `startScan` (from the bottom);
// the rectangle width x height at (xSrc, ySrc) is copied unscaled to device pixels at the
// logical point (xDest, yDest). Returns the number of lines given, 0 on failure.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// Rows of a bitmap as a DIB of the header's format (1, 24 or 32 bits; negative height for
// top-down rows). With null bits, completes the header (size, and with a bit count of 0 the
// bitmap's own format) and returns non-zero. Otherwise returns the rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
// Writes DIB rows (1, 4, 8, 16, 24 or 32 bits) into a bitmap; returns the rows written.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
