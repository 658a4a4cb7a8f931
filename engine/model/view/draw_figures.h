// The store's operations: figure renderers of the plan drawing
// (engine/model/view/draw_figures.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct POINT2D;
struct SCENE2D;

namespace orvex {

// Figure renderers: the local figure turned by the angle and moved to
// (x, y). 1 when something was drawn.
int DrawTextBox(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                double angle, int32_t value2, const char* text);
int DrawLine(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t length, double angle);
int DrawArrowHead(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t length, int32_t width,
                  double angle);
// Style: 0x8 start head, 0x10 end head, 0x2 open strokes, else 0x4 filled, else outlined.
int DrawArrow(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t length, int32_t width,
              double angle, int style);
int DrawElevationSymbol(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t width,
                        int32_t height, double angle, int32_t arrowSize);
// Mode 0 ellipse, 1 arc, 2 sector.
int DrawEllipse(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                double angle, double start, double end, int mode);
int DrawRotatedRect(const SCENE2D* store, HDC dc, int32_t x, int32_t y, int32_t width,
                    int32_t height, double angle);
// The wall-body slots (5 + openings) of a kind-20 primitive.
int DrawWallBody(const SCENE2D* store, HDC dc, const POINT2D* slots, int openingCount);

} // namespace orvex
