// Constraint records of a block's components (list 48, clustered by block) and their flat
// exports.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct CATALOG;

#pragma pack(push, 1)

// An entry +r names the visible component whose 1-based visible rank is r as present, -r as
// absent, 0 is unused. The kind word holds the kind in bits 0-3 and the "every other
// component" rule in bits 4-7.
struct CONSTRAINT {
    int16_t entries[7];
    uint16_t kind;
};

#pragma pack(pop)

static_assert(sizeof(CONSTRAINT) == 16);

constexpr int kConstraintList = 48;
constexpr int kConstraintEntryCount = 7;
// Kinds (bits 0-3 of the kind word).
constexpr int kConstraintPossible = 0;
constexpr int kConstraintImpossible = 1;
constexpr int kConstraintForce = 2;
constexpr int kConstraintLink = 3;

// Flat edits of the constraint records of block (category, rank). 1, or 0 for a bad catalogue,
// record, block, index or count.
ORVEX_EXPORT int CTRU1(CATALOG* catalogue, const CONSTRAINT* record, int category, int rank);
ORVEX_EXPORT int CTRU2(CATALOG* catalogue, const CONSTRAINT* record, int category, int rank,
                       int index);
ORVEX_EXPORT int CTRU3(CATALOG* catalogue, const CONSTRAINT* record, int category, int rank,
                       int index);
ORVEX_EXPORT int CTRU4(CATALOG* catalogue, CONSTRAINT* record, int category, int rank, int index);
ORVEX_EXPORT int CTRU5(CATALOG* catalogue, int category, int rank, int index, int count);
