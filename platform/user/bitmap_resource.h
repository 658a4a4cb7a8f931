// Named bitmaps of modules. A module registers its bitmap resources when it starts, as its
// dialog templates; LoadBitmapA then makes a new GDI bitmap of one, which the caller deletes.
#pragma once

#include "platform/kernel/types.h"
#include "platform/user/user_types.h"
#include <cstdint>
#include <vector>

// A new bitmap of the module's resource of that name (or number, MAKEINTRESOURCE); names are
// matched without regard to case. 0 with ERROR_RESOURCE_NAME_NOT_FOUND when the module has no
// such bitmap.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

namespace platform::ui {

// A monochrome picture: top-down rows, one byte a pixel, 0 black (the DC's text colour when
// used as a pattern) and 1 white (its background colour).
struct MonoImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Registers (or replaces) a named bitmap of a module; false for a bad picture (sizes from 1
// to 256, width x height pixels) or a missing name.
bool RegisterBitmap(HINSTANCE module, LPCSTR name, const MonoImage& image);
// Forgets the bitmaps a module registered.
void UnregisterBitmaps(HINSTANCE module);

} // namespace platform::ui
