// BMP files: the reader behind DI2, the header probe of DI7, the writer DI6 and the stacking
// of two files (DFC1).
#pragma once

#include "engine/base/api.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

namespace orvex {

// Reads and checks the two headers of a BMP file from its current position: "BM", an info
// header of 40, 108 or 124 bytes (the first 40 bytes returned), compression 0, 1/4/8/16/24/32
// bits, colour count within the depth, width > 0, height not 0 (negative: rows top-down),
// image size at least stride x height (0: filled in), every size within the file. On
// success the file stands at the colour table; *colors is the colour count. 0 or the error
// code (2001 format, 2002 data).
int BMP_ReadHeaders(HFILE file, BITMAPFILEHEADER* fileHeader, BITMAPINFOHEADER* info,
                    DWORD* colors);

} // namespace orvex

// A packed DIB (40-byte header, colour table, rows bottom-up) from the open BMP file; 0 when
// the file is not a BMP we read or holds less than its headers claim (*error, when given,
// tells 2001, 2002 or 2003). Rows stored top-down come back bottom-up.
HGLOBAL BMP_Read(HFILE file, int* error = nullptr);

// Writes a BMP file of 1-, 16-, 24- or 32-bit rows (bottom-up, padded to 4 bytes); 1-bit
// images get a black and white colour table. 0, 2001 (bad size or depth), 2005 or 2008.
ORVEX_EXPORT int DI6(const void* bits, int width, int height, int bitCount, const char* file);
// Puts the rows of BMP file 2 above those of file 1, in file 1; 1 or 0.
ORVEX_EXPORT int DFC1(const char* file1, const char* file2);
