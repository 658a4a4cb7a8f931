// TGA files as the engine writes them: uncompressed true colour at 8, 24 or 32 bits, rows
// bottom row first, with an alpha channel from a second image or from the black pixels.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstdint>

// A TGA image of a 24-bit DIB in a new movable block, returned locked with its size in
// *size; pixels null: found after the header and colour table. Alpha (32 bits): the first
// byte of each pixel of a second 24-bit image of the same size, or 255 where the pixel is
// not black and 0 where it is. Null (size 0) when memory runs out or the arguments are bad.
uint8_t* DIB_ToTga(const BITMAPINFOHEADER* info, const uint8_t* pixels, const uint8_t* alpha,
                   int bits, int* size);
// Writes a block made by DIB_ToTga; 0, 2003 (null block), 2005 or 2008.
int DIB_WriteTgaBlock(const uint8_t* block, int size, const char* file);
// Builds, writes and frees; 2003 when the block cannot be built.
int DIB_SaveTga(const BITMAPINFOHEADER* info, const uint8_t* pixels, const uint8_t* alpha, int bits,
                const char* file);
