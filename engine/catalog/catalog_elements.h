// Elements and references.
#pragma once

#include "engine/catalog/catalog.h"

// Element record fields used here.
constexpr int kElementWidthOffset = 34;     // int16 L
constexpr int kElementDepthOffset = 36;     // int16 P
constexpr int kElementHeightOffset = 38;    // int16 H
constexpr int kElementCodeSpillOffset = 58; // char[6]: the tail of a long code
