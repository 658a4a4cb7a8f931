// DIB sections: 24-bit bottom-up bitmaps with direct pixel access, the renderers' off-screen
// targets, with their conversions to and from packed DIBs and files.
#pragma once

#include "engine/base/api.h"
#include "platform/gdi/gdi_types.h"

ORVEX_EXPORT HBITMAP DIBSECTION_Create(int width, int height);
ORVEX_EXPORT void DIBSECTION_Destroy(HBITMAP section);
// A section with the image of a 24-bit file; 0 when unreadable or of another depth.
ORVEX_EXPORT HBITMAP DIBSECTION_Load(const char* file);
ORVEX_EXPORT HGLOBAL DIBSECTION_ToDib(HBITMAP section);
ORVEX_EXPORT HBITMAP DIBSECTION_UnderSample(HBITMAP section, int factor);
ORVEX_EXPORT void DIBSECTION_Paint(HBITMAP section, HDC hdc, const RECT* target,
                                   const RECT* source);
// By the file's extension: "tga" our TGA writer; else the outside library when present;
// else "jpg" our JPEG writer, anything else BMP. 0 or an engine error code.
ORVEX_EXPORT int DIBSECTION_Save(HBITMAP section, int transparent, COLORREF transparentColor,
                                 int quality, const char* file);
ORVEX_EXPORT int DIBSECTION_SaveInBmpFile(HBITMAP section, int transparent,
                                          COLORREF transparentColor, int quality, const char* file,
                                          int factor);

// A 1-bit section of the same size, bit set where the pixel is not black (with invert:
// where it is); 0 on failure.
HBITMAP DIBSECTION_CreateMask(HBITMAP section, int invert);
// A 24-bit section from a 32-bit one (every fourth byte dropped); 0 on failure.
HBITMAP DIBSECTION_To24(HBITMAP section);

namespace orvex {
// The section's header and pixels (24-bit, bottom-up); false for a bad handle or another kind
// of bitmap.
bool DibSectionInfo(HBITMAP section, DIBSECTION* out);
} // namespace orvex
