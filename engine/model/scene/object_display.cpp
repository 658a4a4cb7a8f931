// Small questions about one object record: whether and how it is drawn, its own colour slots,
// the width a dimension shows, and the number, discount and price supplement shown in lists.
#include "engine/model/scene/object.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A brush style with this value marks a slot that has not been set.
constexpr uint16_t kUnsetBrush = 0xFFFF;
constexpr uint32_t kNotDisplayedState = kObjToBePut | kObjDeleted | kObjRemovedByChoice |
                                        kObjAbsentThroughParent | kObjTypedConstituent;
constexpr uint16_t kDimensionShowsCos = 0x1000;
constexpr uint16_t kDimensionShowsSin = 0x2000;
constexpr uint16_t kDimensionDisplayFlags = 0x0131;

// Slots match only if every byte of both the pen and the brush agrees.
bool SameSlot(const OBJECT* a, const OBJECT* b, int slot) {
    return std::memcmp(&a->pens[slot], &b->pens[slot], sizeof(SPEN)) == 0 &&
           std::memcmp(&a->brushes[slot], &b->brushes[slot], sizeof(SBRUSH)) == 0;
}

// Slot 1 belongs to catalogued objects and walls only.
int OwnSlotCount(const OBJECT* o) {
    return (o->state & kObjCatalogued) || o->kind == OBJTYPE_WALL ? 2 : 1;
}

// A drawing rank of -1 means there is none. Walls count as drawn without one.
bool Has2D(const OBJECT* o) {
    return o->drawing2D != -1 || o->kind == OBJTYPE_WALL;
}
bool Has3D(const OBJECT* o) {
    return o->drawing3D != -1 || o->kind == OBJTYPE_WALL;
}

} // namespace

int OBJECT::IsCataloguedAndWith2D() const {
    return (state & kObjCatalogued) && Has2D(this);
}

int OBJECT::IsCataloguedAndWith3D() const {
    return (state & kObjCatalogued) && Has3D(this);
}

int OBJECT::IsCataloguedAndWith2DOr3D() const {
    return IsCataloguedAndWith2D() || IsCataloguedAndWith3D();
}

// State and absence bits are tested first. After them, a catalogued object with neither a 2D nor a
// 3D drawing also counts as not displayed, while objects outside a catalogue are not tested for
// drawings.
int OBJECT::IsNotDisplayed() const {
    if (state & kNotDisplayedState) return 1;
    if (flags2 & (kObj2Absent | kObj2AbsentUnder)) return 1;
    return (state & kObjCatalogued) && !IsCataloguedAndWith2DOr3D() ? 1 : 0;
}

int OBJECT::IsDrawnIn3D() const {
    return Has3D(this) && !IsNotDisplayed() ? 1 : 0;
}

int OBJECT::HasSlotTextures() const {
    for (const SBRUSH& b : brushes)
        if (b.style != kUnsetBrush) return 1;
    return 0;
}

// Each array needs room for two slots, and either may be null. The return value is the number of
// slots the object has, whichever arrays are given.
int OBJECT::GetOwnPensAndBrushes(SPEN* outPens, SBRUSH* outBrushes) const {
    const int n = OwnSlotCount(this);
    for (int i = 0; i < n; ++i) {
        if (outPens) outPens[i] = pens[i];
        if (outBrushes) {
            outBrushes[i] = brushes[i];
            // The caller gets style 1 in place of the unset mark, and the object keeps its mark.
            // Storing the copy back with SetOwnPensAndBrushes therefore makes the slot a set one.
            if (outBrushes[i].style == kUnsetBrush) outBrushes[i].style = 1;
        }
    }
    return n;
}

int OBJECT::SetOwnPensAndBrushes(const SPEN* inPens, const SBRUSH* inBrushes) {
    const int n = OwnSlotCount(this);
    for (int i = 0; i < n; ++i) {
        if (inPens) pens[i] = inPens[i];
        if (inBrushes) brushes[i] = inBrushes[i];
    }
    return n;
}

// The argument picks the first slot with 1, the second with 2 and both with 3. Other values
// compare nothing and return 0.
int OBJECT::HasSamePenAndBrush(const OBJECT* other, int which) const {
    if (!other) return 0;
    switch (which) {
    case 1:
        return SameSlot(this, other, 0);
    case 2:
        return SameSlot(this, other, 1);
    case 3:
        return SameSlot(this, other, 0) && SameSlot(this, other, 1);
    default:
        return 0;
    }
}

// The first slot must match before the kind matters. Each listed kind then compares the fields
// named in its case, and kinds not listed never match.
int OBJECT::HasSameSystemLook(const OBJECT* other) const {
    if (!other || !SameSlot(this, other, 0)) return 0;
    switch (kind) {
    case OBJTYPE_TEXT:
    case OBJTYPE_ARROW:
    case OBJTYPE_PLANNINGAREA:
        return size.y == other->size.y && size.z == other->size.z;
    case OBJTYPE_LINEARDIMENSION:
        // Only the put flags inside the mask count, so two dimensions that differ in other bits
        // still look the same.
        return symbolSize == other->symbolSize &&
               (putFlags & kDimensionDisplayFlags) == (other->putFlags & kDimensionDisplayFlags);
    case OBJTYPE_ELEVATIONSYMBOL:
    case OBJTYPE_ANGULARDIMENSION:
    case OBJTYPE_RADIUSDIMENSION:
        return symbolSize == other->symbolSize;
    default:
        return 0;
    }
}

int32_t OBJECT::GetShownWidth() const {
    if (kind != OBJTYPE_LINEARDIMENSION || !(putFlags & (kDimensionShowsSin | kDimensionShowsCos)))
        return size.x;
    // A dimension with a height is projected with angleY, a level one with angle. A size of 1000
    // at 60 degrees shows 500 by the cosine and 866 by the sine, and the sine wins if both flags
    // are set.
    const double a = size.z != 0 ? angleY : angle;
    const double factor =
        (putFlags & kDimensionShowsSin) ? std::fabs(std::sin(a)) : std::fabs(std::cos(a));
    return int32_t(std::lround(double(size.x) * factor));
}

int OBJECT::GetNumberText(char* out) const {
    if (!out) return 0;
    if (!(state & kObjNumbered)) {
        out[0] = 0;
        return 0;
    }
    // The buffer needs 12 bytes, enough for the longest 32-bit number with its sign and
    // terminator.
    std::snprintf(out, 12, "%d", int(number));
    return 1;
}

// A discount is stored as a negative supplement, so -10 is handed out as 10. Amounts, replacing
// values and zero are not percentages: they give 0 both in out and as the result.
int OBJECT::GetDiscountPercent(double* out) const {
    const double v = adjust[2];
    const int percent = !(adjustFlags[2] & (kAdjustAmount | kAdjustReplaces)) && v != 0;
    if (out) *out = percent ? -v : 0;
    return percent;
}

// The value counts as points first, then as an amount, and otherwise as a percentage. With 200 in
// io, 10 percent works out as 20, giving 220 when added or 20 when the adjustment replaces the
// price.
void OBJECT::ApplyPriceSupplement(double* io, int index) const {
    if (!io || index < 0 || index > 2) return;
    const double v = adjust[index];
    const uint16_t f = adjustFlags[index];
    double a;
    if (f & kAdjustInPoints)
        a = v * pointValue;
    else if (f & kAdjustAmount)
        a = v;
    else
        a = v * *io * 0.01;
    *io = (f & kAdjustReplaces) ? a : *io + a;
}

// Topics outside 3 to 8 all fall into type 1.
int TopicTypeFromTopic(int topic) {
    switch (topic) {
    case 3:
    case 4:
    case 6:
        return 2;
    case 5:
    case 7:
    case 8:
        return 3;
    default:
        return 1;
    }
}
