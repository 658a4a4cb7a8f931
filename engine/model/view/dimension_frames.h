// The outline points of angle and radius dimensions, shared by their plan entries and their
// 3D entries (which compute them in the dimension's plane laid flat).
#pragma once

#include "engine/geometry/point2d.h"

#include <cstdint>
#include <vector>

struct SCENE2D;

namespace dimension_frames {

// The frame of an angle dimension over its start, centre and end (start and end swapped with
// swap bit 1): the centre followed by the arc points at the radius. The arc's angle goes to
// *sweep when given.
std::vector<POINT2D> AngleFrame(const POINT2D* points, int32_t radius, int swap, double* sweep);

// The five points of a radius dimension over P0, P1, P2: the leader and the label line offset
// by the size of the value's text (as the store writes it) at the text size.
std::vector<POINT2D> RadiusFrame(const SCENE2D& store, const POINT2D* points, int32_t value,
                                 int32_t textSize);

} // namespace dimension_frames
