// ESTIMLINE: one printed estimate line as fixed, zero-terminated text cells, filled by
// SCENE::GetObjectEstimLine (one estimate entry) and SCENE::GetHeadingEstimLine (a heading or
// the whole scene). Every cell is written with bounded formatting and always ends with a NUL.
#pragma once

#include <cstddef>
#include <string>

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

// Parts of SCENE::GetObjectBuiltDescription.
constexpr unsigned short kDescClear = 0x1;
constexpr unsigned short kDescUserOrCatalog = 0x2;
constexpr unsigned short kDescUserCatalogOrName = 0x4;
constexpr unsigned short kDescName = 0x8;
constexpr unsigned short kDescFinishes = 0x10;
constexpr unsigned short kDescCustomerComment = 0x20;

// Comment slots of an object's extra data.
constexpr unsigned char kCommentFitter = 1;
constexpr unsigned char kCommentCustomer = 2;
constexpr unsigned char kCommentSupplier = 3;
constexpr unsigned char kCommentDescription = 4;
constexpr unsigned char kCommentXml = 10;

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

struct LIST;

// The text of a char list up to its first NUL ("" for no list or an empty one).
std::string CharListText(const LIST* list);
// Drops the trailing NUL of a char list, so that characters can follow.
void DropTrailingNul(LIST* list);
