// The scene's operations: copy and paste between scenes (engine/model/edit/clipboard.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// Flags of CopySelectionTo: the target's cursor 1 takes the source's.
inline constexpr int kCopyKeepCursor = 0x1;
// Flags of PasteTo: placed by the two scenes' cursors; heights kept (no vertical move);
// pasted objects without parent selected; bits 0x8 and 0x10 of their second flag word
// cleared.
inline constexpr int kPasteByCursors = 0x1;
inline constexpr int kPasteKeepHeights = 0x2;
inline constexpr int kPasteSelect = 0x4;
inline constexpr int kPasteClearFlags2 = 0x8;
// Copies the objects having any bit of mask, with everything hosted by or made of them,
// into target (a header copy of this scene, usually empty): links kept inside the copied
// set, orders 0, 1, 2 ..., headings and numbers given, target cursor 1 placed. 1, or 0
// when an object could not be added (the objects added before it stay).
int CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags);
// Adds every object of this scene (a clipboard) to target, moved from this scene's frame
// into the target's, converted to its measure unit, with new ids, orders and numbers and
// links shifted into the pasted set. This scene does not change. 1, or -1 when an object
// could not be added or rebuilt (the objects pasted before it stay).
int PasteTo(SCENE* scene, SCENE* target, int flags);

} // namespace orvex
