// Calls that belong to the catalogue and to the scene but are not offered by them yet: the
// catalogue's choice of an element for an object made like another one from a selection record,
// and the scene's test of an object against plan zones.
#pragma once

#include "engine/geometry/point2d.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct POINT3D;
struct SCENE;

#pragma pack(push, 1)
// A plan zone: a value of its maker (the wall's rank for a wall's front zone) and four corners.
struct FRONTZONE {
    int32_t value;
    POINT2D corners[4];
};
#pragma pack(pop)
static_assert(sizeof(FRONTZONE) == 36);

// Whether the object of a rank lies in one of the zones (inside or on the border): objects
// without a plan or a 3D drawing and plan objects (kind 4) never do; a linear article (kind 6)
// when the first and the last point of its own path (at least two) lie in one zone; any other
// object when the middle of its normal and reversed put positions does.
int SCENE_IsObjectInZones(const SCENE* scene, int rank, const FRONTZONE* zones, int count);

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
