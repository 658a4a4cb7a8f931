// Icons: pictures with a transparency mask, as Windows keeps them (a colour picture and an
// AND mask: a pixel of the screen is ANDed with the mask, then XORed with the colour).
//
// An icon is a 32-bit HICON from the platform's handle table, checked at every use. The
// system icons (IDI_APPLICATION, IDI_WARNING ...) are 32 x 32 pictures drawn by the layer
// itself; a module's icons are registered by name (RegisterIcon), as its dialog templates
// are. Loaded icons are shared: the same icon always gives the same handle and DestroyIcon
// leaves them alone; icons made by CreateIconIndirect belong to their caller.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

#include <string>
#include <vector>

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_SHIELD MAKEINTRESOURCEA(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

struct ICONINFO {
    BOOL fIcon;     // TRUE: an icon (the hot spot is its centre), FALSE: a cursor
    DWORD xHotspot; // cursors only
    DWORD yHotspot;
    HBITMAP hbmMask;  // the AND mask; without a colour picture, the AND mask above the XOR
                      // picture, both of half its height
    HBITMAP hbmColor; // the colour picture, or 0
};

// Without a module, the system icons; with one, an icon that the module registered (its name
// matched without regard to case, or "#n" for a number), else 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// A private icon made from copies of the bitmaps; 0 with ERROR_INVALID_PARAMETER when the mask
// is missing or the sizes disagree.
HICON CreateIconIndirect(const ICONINFO* info);
// New bitmaps of the icon's mask and colour picture (the caller deletes both).
BOOL GetIconInfo(HICON icon, ICONINFO* out);
// A private icon goes; a shared (loaded) one stays valid. FALSE with ERROR_INVALID_CURSOR_HANDLE
// for a handle that is not an icon.
BOOL DestroyIcon(HICON icon);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// The icon at the system icon size (SM_CXICON x SM_CYICON, 32 x 32) with its top-left corner
// at (x, y), logical units.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The icon stretched to cx x cy (0: its own size, or the system icon size with
// DI_DEFAULTSIZE). DI_MASK ANDs the mask, DI_IMAGE XORs the picture (copies it when drawn
// alone). With a brush, the icon is first drawn on a cx x cy square of that brush, which is
// then copied in one piece. `step` (animated cursors) is not used.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerBrush,
                UINT flags);

namespace platform::ui {

// A picture of an icon: top-down rows of colours and, per pixel, whether it is transparent
// (empty: no transparent pixel).
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    std::vector<uint8_t> transparent;
};
// Registers (or replaces) a named icon of a module; false for a bad picture (sizes from 1 to
// 256, as many pixels as width x height) or no module.
bool RegisterIcon(HINSTANCE module, LPCSTR name, const IconImage& image);
// Forgets the icons a module registered (0: every module's); their handles go stale.
void UnregisterIcons(HINSTANCE module);
// The picture of an icon: its colours and its transparent pixels (tests and front ends).
bool GetIconImage(HICON icon, IconImage* out);
// Number of live icons (leak checks).
size_t LiveIconCount();

} // namespace platform::ui
