// Anchor placement of block calls: the anchors and receivers of a 2D drawing collected with
// their points resolved for a call's constants, and the placement of a call on the receivers
// ("slots") of the first block a script calls.
#pragma once

#include "engine/geometry/vpoint.h"

#include <cstdint>

struct BLOCKCALL;
struct LIST;

// What FillConstVal gives for a pair without a number or a constant that does not exist.
constexpr int32_t kConstUnset = int32_t(0x80000000u);

// Sides of CATALOG::CollectAnchorPrimitives.
constexpr int kAnchorSide = 0;   // anchors: primkind::kLeftAnchor and kRightAnchor
constexpr int kReceiverSide = 1; // receivers (slots): primkind::kLeftReceiver and kRightReceiver

#pragma pack(push, 1)
// One anchor or receiver of a drawing. Its number is the primitive's texture field, the code
// the plan's sync points carry (-1 none).
struct ANCHORITEM {
    uint8_t kind;
    int16_t number;
    VPOINT2D point;
    int16_t angle; // degrees
    int16_t index; // rank of the primitive in its drawing
};
#pragma pack(pop)
static_assert(sizeof(ANCHORITEM) == 23);

// Places a call on the slots: the first kind-30 anchor of `anchors` whose number a kind-32
// slot also has decides; the call takes the slot's point and angle, and is laid on a segment
// (one following kind-31 slot of that number) or a rectangle (two). The slots used move to
// the end of the list. 1 when placed, 0 when no anchor matched (the call is unchanged).
int CATALOG_PlaceCallOnSlots(BLOCKCALL* call, LIST* slots, const LIST* anchors);
