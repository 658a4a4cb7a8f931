// What the estimate's lists, headings, merges and cutting list read alike of the scene's records:
// the flag bits of an object that say whether it is priced, listed or hangs on another, the
// states that leave it without amounts, its shown reference, a heading by index. Shared by the
// sources of the estimate theme only.
#pragma once

#include "engine/base/list.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/scene.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace orvex::estimate_records {

// Second flag word bits read here.
inline constexpr uint32_t kObj2NoEstimate = 0x0002;
inline constexpr uint32_t kObj2NoPrice = 0x0004;
inline constexpr uint32_t kObj2MergeCounted = 0x0010;
inline constexpr uint32_t kObj2SomeAbsent = 0x0400;
inline constexpr uint32_t kObj2HeadingByHand = 0x0800;
inline constexpr uint32_t kObj2ParentFinishes = 0x4000;
inline constexpr uint32_t kObj2AlternateLine = 0x200000;
// Block flags read here.
inline constexpr uint16_t kBlockModelBits = 0x0002 | 0x0040 | 0x0200;
inline constexpr uint16_t kBlockHasModel = 0x0002 | 0x0200;
inline constexpr uint16_t kBlockHidden = 0x0020;
inline constexpr uint16_t kBlock4AmountsFromParts = 0x0008;
inline constexpr uint16_t kBlock4OwnTopicOnly = 0x0800;
// Component flags read here.
inline constexpr uint16_t kCompStandAlone = 0x0001;
inline constexpr uint16_t kCompWithParent = 0x0010;

inline constexpr int kMaxHeadings = INT16_MAX; // an object keeps its heading in 16 bits
inline constexpr int kNameMax = 31;            // names compared by the estimate sort
inline constexpr int kTextMax = 64;

inline bool Hangs(const OBJECT* o) {
    return (o->compFlags & kCompWithParent) || o->host >= 0;
}
inline bool Priced(const OBJECT* o) {
    return (o->blockFlags & kObjBlockPriced) != 0;
}
inline bool InEstimate(const OBJECT* o) {
    return Priced(o) && !(o->flags2 & kObj2NoEstimate);
}
// The states that leave an object without amounts.
inline bool Excluded(const OBJECT* o) {
    return (o->state & kObjExcludedMask) || (o->flags2 & (kObj2Absent | kObj2AbsentUnder)) ||
           (o->flags2 & kObj2SomeAbsent);
}
inline bool SoldByPack(const OBJECT* o) {
    return o->priceUnitKind == 38 || (o->priceUnitKind == 0 && o->packSize > 1);
}
inline bool SoldByBarOrPack(const OBJECT* o) {
    return (o->priceUnitKind >= 29 && o->priceUnitKind <= 31) || SoldByPack(o);
}

// A fixed-size text field as a terminated text.
template <size_t N> inline void Terminated(const char (&field)[N], char* out) {
    std::memcpy(out, field, N);
    out[N] = 0;
}

inline HEADING* UseHeading(const SCENE* s, int h) {
    return static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h));
}

inline void ShownRef(const OBJECT* o, char* out) {
    char shown[sizeof o->shownRef + 1];
    Terminated(o->shownRef, shown);
    if (!shown[0]) Terminated(o->baseRef, shown);
    std::snprintf(out, kTextMax, "%s", shown);
}

inline bool HasChoices(const SCENE* s, int g) {
    const LIST* clusters = s->UseMember(kMemberGenericChoiceClusters);
    const auto* c = static_cast<const int32_t*>(clusters->UseItem(g));
    return c && c[1] > 0;
}

// The scene's objects read as orvex::PeekObject reads them (never handed out for a change), the
// list's block address taken once for a pass over many objects instead of once per object
// through the heap's handle table. Holds while the pass adds, removes and re-sizes no object.
struct PeekedObjects : orvex::ObjectArray {
    explicit PeekedObjects(const SCENE* s) : ObjectArray(s, kPeekOutside) {}
};

} // namespace orvex::estimate_records
