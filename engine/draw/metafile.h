// Metafile pictures of scenes (WMF and EMF): their bits moved between handles and open files,
// copies, the placeable WMF file the plan exports, playback stretched into a rectangle, and the
// rectangles and anchor point read from their records.
//
// Placeable WMF file: a 22-byte header (key 0x9AC6CDD7, handle 0, bounds as four int16,
// units per inch, a 32-bit reserved value of the caller's, the XOR of the first ten words),
// then the metafile bits.
#pragma once

#include "engine/geometry/point2d.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/types.h"

#include <cstdint>

#pragma pack(push, 1)
// A metafile with its frame, as the plan export hands it to the writer (the RECT's values are
// written as 16-bit integers).
struct METAFILE_FRAME {
    HMETAFILE hmf;
    RECT frame;
};
// What the placeable reader gives back: the handle and, after the RECT (not read back), the
// units per inch.
struct METAFILE_PLACEABLE {
    HMETAFILE hmf;
    RECT frame;
    int32_t unitsPerInch;
};
struct METAFILE_PLACEABLEHEADER {
    uint32_t key;
    uint16_t hmf;
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    uint16_t inch;
    uint32_t reserved;
    uint16_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(METAFILE_FRAME) == 20);
static_assert(sizeof(METAFILE_PLACEABLE) == 24);
static_assert(sizeof(METAFILE_PLACEABLEHEADER) == 22);

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// Bits from the file's current position (exactly `size` bytes); 1, or 0 (no handle left).
int METAFILE_ReadBits(HMETAFILE* out, HFILE file, int32_t size);
int ENHMETAFILE_ReadBits(HENHMETAFILE* out, HFILE file, int32_t size);
// The first `size` bytes of the bits (0: all of them); 1 when all were written. A size beyond
// the bits is refused.
int METAFILE_WriteBits(HMETAFILE metafile, HFILE file, int32_t size);
int ENHMETAFILE_WriteBits(HENHMETAFILE metafile, HFILE file, int32_t size);
int32_t METAFILE_GetBitsSize(HMETAFILE metafile);
int32_t ENHMETAFILE_GetBitsSize(HENHMETAFILE metafile);
HMETAFILE METAFILE_Copy(HMETAFILE metafile);
HENHMETAFILE ENHMETAFILE_Copy(HENHMETAFILE metafile);
void METAFILE_Delete(HMETAFILE* metafile);
void ENHMETAFILE_Delete(HENHMETAFILE* metafile);

// 0, 2005 (file not created) or 2008 (short write); the previous file stays on failure.
int METAFILE_SavePlaceable(const char* fileName, const METAFILE_FRAME* metafile, int32_t reserved);
// 1 or 0; a wrong key or checksum, a short header or bits that are not a metafile are refused.
int METAFILE_LoadPlaceable(const char* fileName, METAFILE_PLACEABLE* out, int32_t* reserved);

// Plays the picture into the rectangle (position, size = width and height) of dc, clipped to
// it; the DC is left as it was.
void METAFILE_PlayInRect(HMETAFILE metafile, POINT2D position, const int32_t* size, HDC dc);
void ENHMETAFILE_PlayInRect(HENHMETAFILE metafile, POINT2D position, const int32_t* size, HDC dc);

int METAFILE_GetFrameRect(HMETAFILE metafile, RECT* out);
int METAFILE_GetWindowRect(HMETAFILE metafile, RECT* out);
int ENHMETAFILE_GetWindowRect(HENHMETAFILE metafile, RECT* out);
// The bounds of the drawing records' coordinates; 1 when any was taken (else the rectangle
// stays (INT_MAX, INT_MAX, INT_MIN, INT_MIN)).
int METAFILE_GetExtents(HMETAFILE metafile, RECT* out);
// The point of the first "Quessel:0" comment; 1 when found.
int ENHMETAFILE_GetMarkerPoint(HENHMETAFILE metafile, int32_t* point);
