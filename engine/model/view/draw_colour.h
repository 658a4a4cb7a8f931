// Colour helpers of the entry drawing and the transparent polygon fill.
#pragma once

#include "engine/geometry/point2d.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <cstdint>

// Colour helpers on a COLORREF in place (integer arithmetic, truncating divisions).
// Toward the channels' mean by grey %, then toward white by light %.
void COLOR_DesaturateLighten(COLORREF* colour, int grey, int light);
// Each channel v + v x s / 100 (s signed), capped at 255.
void COLOR_Brighten(COLORREF* colour, int percent);
// Each channel minus channel x p / 100.
void COLOR_Darken(COLORREF* colour, int percent);
// The channels' mean (0 with toBlack unless flag 0x1), a channel set to value by the flags
// 0x2000 (red), 0x4000 (green), 0x8000 (blue).
void COLOR_ToGreyTint(COLORREF* colour, int value, int toBlack, uint32_t flags);

// The polygon filled three times (current brush under XOR, the pattern under MASK, current
// brush under XOR again), then R2_COPYPEN: where the pattern is black the brush's colour
// replaces what lies below, where it is white what lies below stays.
void DC_FillPolygonTransparent(HDC dc, const POINT2D* points, int count, HBRUSH pattern);
