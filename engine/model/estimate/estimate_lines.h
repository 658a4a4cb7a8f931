// Estimate lines and descriptions: ESTIMLINE, one printed estimate line as fixed, zero-terminated
// text cells, filled by orvex::GetObjectEstimLine (one estimate entry) and
// orvex::GetHeadingEstimLine (a heading or the whole scene), and the descriptions printed beside
// them. Every cell is written with bounded formatting and always ends with a NUL.
#pragma once

#include "engine/model/scene/object_comments.h"

#include <cstddef>

struct LSCHAR;
struct OBJECT;
struct SCENE;

constexpr int kEstimLineSize = 230;
constexpr int kEstimNumberSize = 8;
constexpr int kEstimRefSize = 32;
constexpr int kEstimHandingSize = 8;
constexpr int kEstimLabelSize = 32;
constexpr int kEstimCellSize = 15;
constexpr int kEstimCellCount = 10;

// Heading line kinds of orvex::GetHeadingEstimLine.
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

namespace orvex {

// Estimate lines (ESTIMLINE, estimate_lines.h). The object line: quantity in hundredths
// (used when useQuantity is set, else the object's own); 1 when the object is priced in
// points, else 0.
int GetObjectEstimLine(SCENE* scene, long rank, long quantity, struct ESTIMLINE* line, int decimals,
                       int useQuantity);
// A heading's (-1: the scene's) summary line of a kind 1 to 4; the number of priced objects.
int GetHeadingEstimLine(SCENE* scene, long heading, struct ESTIMLINE* line, int kind);
// The reference printed for an object (out: at least 32 bytes).
void GetObjectEstimRef(SCENE* scene, long rank, char* out);
// Descriptions appended to text (LSCHAR); 1 when built, 0 when an append failed.
int GetObjectEstimDescription(SCENE* scene, long rank, LSCHAR* text);
int GetObjectDescription(SCENE* scene, OBJECT* object, LSCHAR* text);
int GetObjectDescriptionOrName(SCENE* scene, OBJECT* object, LSCHAR* text);
int GetObjectDescriptionSection(SCENE* scene, OBJECT* object, const char* key, int occurrence,
                                LSCHAR* text);
int ExpandDescriptionTemplate(SCENE* scene, OBJECT* object, char* pattern, LSCHAR* text);
int GetHeadingDescription(SCENE* scene, long heading, LSCHAR* text);
void GetHeadingModelDescriptionLines(SCENE* scene, long heading, int firstLine, int lastLine,
                                     LSCHAR* text);
// Texts of the heading keywords 4205 to 4210 for a choice line of the heading's generic
// (out: at least 64 bytes; empty when there is nothing to say).
void GetHeadingGenericText(SCENE* scene, long heading, int line, int keyword, char* out);

} // namespace orvex
