// ESTIMLINE: one printed estimate line as fixed, zero-terminated text cells, filled by
// SCENE::GetObjectEstimLine (one estimate entry) and SCENE::GetHeadingEstimLine (a heading or
// the whole scene). Every cell is written with bounded formatting and always ends with a NUL.
#pragma once

#include "engine/model/scene/object_comments.h"

#include <cstddef>

constexpr int kEstimLineSize = 230;
constexpr int kEstimNumberSize = 8;
constexpr int kEstimRefSize = 32;
constexpr int kEstimHandingSize = 8;
constexpr int kEstimLabelSize = 32;
constexpr int kEstimCellSize = 15;
constexpr int kEstimCellCount = 10;

// Heading line kinds of SCENE::GetHeadingEstimLine.
constexpr int kEstimLineSales = 1;
constexpr int kEstimLineMargin = 2;
constexpr int kEstimLinePurchaseMargin = 3;
constexpr int kEstimLineSalesOwnTotals = 4;

#pragma pack(push, 1)
struct ESTIMLINE {
    char number[kEstimNumberSize];
    char reference[kEstimRefSize];
    char handing[kEstimHandingSize];
    char label[kEstimLabelSize];
    char cells[kEstimCellCount][kEstimCellSize];
};
#pragma pack(pop)

static_assert(sizeof(ESTIMLINE) == kEstimLineSize);
static_assert(offsetof(ESTIMLINE, reference) == 8);
static_assert(offsetof(ESTIMLINE, handing) == 40);
static_assert(offsetof(ESTIMLINE, label) == 48);
static_assert(offsetof(ESTIMLINE, cells) == 80);
