// The catalogue's choice of an element for an object made like another one from a selection
// record. Kept here until the catalogue offers it.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct POINT3D;

// The catalogue selection record: 256 bytes, category, block index and element index as int16.
constexpr int kSelectionRecordSize = 256;
constexpr int kSelectionCategory = 31;
constexpr int kSelectionBlock = 33;
constexpr int kSelectionElement = 35;

// Picks the element of the selection's block for an object: the element asked for when the
// block has it (else the one nearest the wanted size), then its form with the wanted handing
// when there is one. Writes the element index into the selection (-1 when the block has none).
// Returns 1 when an element was written, else 0.
int CATALOG_SelectElementForObject(const CATALOG* catalogue, uint8_t* selection, int elementIndex,
                                   const POINT3D* size, int handing, int blockFlags, HFILE file);
