// BMP files: the reader behind DI2, the header probe of DI7, the writer DI6 and the stacking
// of two files (DFC1).
#pragma once

#include "engine/base/api.h"
#include "platform/gdi/gdi_types.h"

#include <cstdint>

namespace orvex {

// How the rows of a BMP file are laid out once its header says compression 0.
enum class BmpPixels {
    Plain,  // as the header says
    Rgb565, // 16-bit 5-6-5 bit fields, to be widened
    Unknown // bit fields we do not read
};

// Reads and checks the two headers of a BMP file from its current position: "BM", an info
// header of 40, 108 or 124 bytes (the first 40 bytes returned), 1/4/8/16/24/32 bits,
// compression 0 or bit fields with the standard masks (32-bit 00FF0000, 0000FF00, 000000FF
// with alpha FF000000 or none; 16-bit 5-5-5 or 5-6-5), in the larger headers or as three masks
// after a 40-byte one; colour count within the depth, width > 0, height not 0 (negative: rows
// top-down), image size at least stride x height (0: filled in), every size within the file.
// On success the returned header says compression 0, *pixels (when given) tells whether the
// rows are 5-6-5, and the file stands at the colour table; *colors is the colour count.
// 0 or the error code (2001 format, other masks included; 2002 data).
int BMP_ReadHeaders(HFILE file, BITMAPFILEHEADER* fileHeader, BITMAPINFOHEADER* info, DWORD* colors,
                    BmpPixels* pixels = nullptr);

} // namespace orvex

// A packed DIB (40-byte header, colour table, rows bottom-up) from the open BMP file; 0 when
// the file is not a BMP we read or holds less than its headers claim (*error, when given,
// tells 2001, 2002 or 2003). Rows stored top-down come back bottom-up; 5-6-5 rows come back
// as 24-bit rows (no colour lost), the other bit-field layouts as the plain rows they equal.
HGLOBAL BMP_Read(HFILE file, int* error = nullptr);

// Writes a BMP file of 1-, 16-, 24- or 32-bit rows (bottom-up, padded to 4 bytes); 1-bit
// images get a black and white colour table. 0, 2001 (bad size or depth), 2005 or 2008; 0
// with last error ERROR_WRITE_FAULT when written but the folder's flush failed after it.
ORVEX_EXPORT int DI6(const void* bits, int width, int height, int bitCount, const char* file);
// Puts the rows of BMP file 2 above those of file 1, in file 1; 1 or 0.
ORVEX_EXPORT int DFC1(const char* file1, const char* file2);
