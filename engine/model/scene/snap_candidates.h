// Which objects the pointer snap and a dragged selection's frame take: the same objects, and
// the same temporary mark that picks out a selection's dependants for both.
#pragma once

#include "engine/model/scene/object.h"

#include <cstdint>

// Objects left out of snapping: deleted, removed, absent, hidden by layer or by view mode.
constexpr uint32_t kSnapExcluded = 0x41a6000;
constexpr uint32_t kSnapAbsent2 = kObj2Absent | kObj2AbsentUnder;

inline bool IsSnapCandidate(const OBJECT* o) {
    return !(o->state & kSnapExcluded) && !(o->flags2 & kSnapAbsent2);
}

// Takes the temporary mark off an object; whether it had it.
inline bool TakeMark(OBJECT* o) {
    if (!(o->state & kObjTempMark)) return false;
    o->state &= ~kObjTempMark;
    return true;
}
