/*
 * Turns the flat slot list of a drawing primitive, 16 bytes a slot in 2D and 32 in 3D, into named
 * parameters and back. The kind's flag word says which parameters exist, and MakeLayout walks the
 * list once to find the slot of each; moving, resizing, unit conversion and reference gathering
 * work on the slots it finds. Build decodes a list into a record and ToList writes one out in the
 * same slot order, so these and MakeLayout have to change together. A kind change runs through
 * both. A record borrows its text and point list from the slots, which must stay in place while it
 * is used.
 */
#include "engine/geometry/primitive.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/pointtable3d.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Flag word of every kind with catalogue parameters; 0 for the kinds the engine makes itself.
constexpr uint32_t kKindFlags[52] = {
    0x00020, 0x00020,    0x00020,    0x10017,    0x11C00, 0x19C00, 0x8400F, 0x0002F, // 0-7
    0x00027, 0x00047,    0x00003,    0x00007,    0x00087, 0x00087, 0,       0x00120, // 8-15
    0x84207, 0x00020,    0,          0,          0,       0x02003, 0,       0,       // 16-23
    0,       0x00120,    0x00226,    0x00227,    0x00120, 0x00120, 0x00003, 0x00003, // 24-31
    0x00003, 0x80000001, 0x80000001, 0x80000001, 0xA4207, 0x10037, 0,       0x00120, // 32-39
    0x00120, 0x00020,    0x00028,    0x0002E,    0x0002F, 0x00020, 0x00020, 0x00020, // 40-47
    0x40000, 0x84C0C,    0x84E04,    0x100000,                                       // 48-51
};

namespace pk = primkind;
// The place in this array is the kind's 2D rank, so a new entry anywhere but at the end shifts the
// rank of those after it.
constexpr int k2DOrder[] = {pk::kPolygon,
                            pk::kHole,
                            pk::kPolyline,
                            pk::kCall2D,
                            pk::kCall2DBetween,
                            pk::kMouldingAlongPath,
                            pk::kMouldingAroundOutline,
                            pk::kLabelBox,
                            pk::kRightAnchor,
                            pk::kLeftAnchor,
                            pk::kRightReceiver,
                            pk::kLeftReceiver,
                            pk::kTiles,
                            pk::kTextBox,
                            pk::kArrow,
                            pk::kDimension,
                            pk::kHandle,
                            pk::kEllipse,
                            pk::kArc,
                            pk::kSector,
                            pk::kPicture,
                            pk::kFootprint,
                            pk::kByteTable};
// Ranks in 3D are separate from those in 2D: kPolygon has rank 0 in the table above and rank 7
// here, so a rank must go back through the table it came from.
constexpr int k3DOrder[] = {pk::kFace,
                            pk::kTwoSidedFace,
                            pk::kBillboardFace,
                            pk::kOverlayFace,
                            pk::kDecor,
                            pk::kDecorFrame,
                            pk::kTextureFrame,
                            pk::kPolygon,
                            pk::kPolyline,
                            pk::kHole,
                            pk::kDimensionSegment,
                            pk::kHorizontalDimensionPoints,
                            pk::kVerticalDimensionPoints,
                            pk::kCall3D,
                            pk::kCall3DBetween,
                            pk::kProfileAlongPath,
                            pk::kProfileAroundOutline,
                            pk::kSnapInnerFace,
                            pk::kSnapOuterFace,
                            pk::kPointLight,
                            pk::kSpotLight};

// Any one of these flags gives the kind a single value slot; flags set together share that slot
// and do not add more.
constexpr uint32_t kValue2D =
    kPrimAngle | kPrimPair | kPrimPair2 | kPrimLength | kPrimHandle | kPrimShort0 | kPrimShort1;
constexpr uint32_t kValue3D = kPrimAngle | kPrimPair | kPrim3DValue;
// The block has a fixed length of 16 pairs. At four bytes a pair it is 64 bytes, which makes four
// 2D slots or two 3D slots, the counts PRIMITIVE_GetExtraBlockIndex relies on.
constexpr int kPairsBytes = 16 * int(sizeof(VREFPAIR));
// The packed form of the ratio 1. In 16 signed bits this leaves room for ratios from -2 to just
// under 2.
constexpr int kPackOne = 16384;

uint32_t FlagsOf(int kind) {
    // A kind beyond the table has no flags and so no parameters, which lets callers pass any byte
    // as a kind.
    return kind >= 0 && kind < int(std::size(kKindFlags)) ? kKindFlags[kind] : 0;
}

// Where each parameter of a kind lies among its slots (-1: absent).
struct Layout {
    // These are slot indexes, not byte offsets. Slot 0 is a valid place, so absence has to be
    // tested as less than zero.
    int position = -1, second = -1, dimension = -1, value = -1, extra = -1;
    int light = -1, lightCount = 0;
    int pairs = -1;
    int text = -1, textSlots = 0;
    int points = -1, pointCount = 0;
};

// Consumes the slots in the fixed order; a slot that is missing leaves its parameter
// absent. The pairs block is taken only whole, and a text only with its terminating zero.
Layout MakeLayout(int kind, bool is3D, const void* slots, int count) {
    // As an example, a 2D kind with a position, pairs and points but no value slot, given 7 slots,
    // gets position 0, pairs 1 to 4 and points 5 and 6.
    Layout L;
    const uint32_t f = FlagsOf(kind);
    const int size = is3D ? 32 : 16;
    // Without slots the count is taken as zero, so every index stays at -1 and callers need no
    // null test of their own before using the layout.
    if (!slots || count < 0) count = 0;
    int i = 0;
    // The cursor moves only when a slot was there. Once the list runs out, all later parameters
    // stay absent too.
    auto take = [&](int& at) {
        if (i < count) at = i++;
    };
    // The two flags name the same first slot; a kind with either one, or both, uses up one slot.
    if (f & (kPrimPosition | kPrimStart)) take(L.position);
    if (f & kPrimSecond) take(L.second);
    if (f & kPrimDimension) take(L.dimension);
    // The value flags differ between 2D and 3D, so the same flag word can ask for a value slot in
    // one and not in the other.
    if (f & (is3D ? kValue3D : kValue2D)) take(L.value);
    if (is3D && (f & kPrimExtra)) take(L.extra);
    if (is3D && (f & kPrimLights)) {
        // A spot light owns two slots and other lit kinds one. A list cut short gives what is
        // left, and lightCount tells the reader which case it has.
        const int got = std::min(kind == pk::kSpotLight ? 2 : 1, count - i);
        if (got > 0) {
            L.light = i;
            L.lightCount = got;
            i += got;
        }
    }
    if (f & kPrimPairs) {
        const int need = kPairsBytes / size;
        // If the block does not fit, the cursor stays where it is, and the slots left over go to
        // the text or point list when the kind has one.
        if (count - i >= need) {
            L.pairs = i;
            i += need;
        }
    }
    if (!is3D && (f & kPrimText) && i < count) {
        const char* t = static_cast<const char*>(slots) + size_t(i) * size;
        // The search for the end is bounded by the slots that remain, so a text without its zero
        // is not read past the list.
        const size_t room = size_t(count - i) * size;
        const size_t len = strnlen(t, room);
        if (len < room) {
            L.text = i;
            // The terminating zero needs room as well: 15 characters fit in one slot, 16
            // characters take two.
            L.textSlots = int(len / 16) + 1;
        } else {
            // The slots are still used up, so that unfinished text is not taken for points below.
            L.textSlots = count - i; // no end: not a text
        }
        i += L.textSlots;
    }
    if ((f & kPrimPoints) && i < count) {
        // The point list has no stored length. It is whatever remains, which is why it must come
        // last.
        L.points = i;
        L.pointCount = count - i;
    }
    return L;
}

// Indexes of the point parameters: position, second, dimension (when asked), point list.
// The point list of a packed primitive holds packed ratios, not points: it is left out.
std::vector<int> PointParams(const PRIMITIVE* prim, bool is3D, const void* slots, int count,
                             bool withDimension) {
    // The indexes come out in slot order. Callers that move a primitive leave the dimension out,
    // since it is a size and not a place; those that convert, resize or gather references ask for
    // it.
    std::vector<int> out;
    if (!prim) return out;
    const Layout L = MakeLayout(prim->kind, is3D, slots, count);
    if (L.position >= 0) out.push_back(L.position);
    if (L.second >= 0) out.push_back(L.second);
    if (withDimension && L.dimension >= 0) out.push_back(L.dimension);
    if (L.points >= 0 && !prim->IsPacked())
        for (int k = 0; k < L.pointCount; ++k)
            out.push_back(L.points + k);
    return out;
}

void ReadPairs(const void* slot, VREFPAIR* pairs) {
    // The block is copied to real pairs and back, because the slots holding it are objects of
    // another type. Changes to the copy take effect only after WritePairs.
    std::memcpy(pairs, slot, kPairsBytes);
}
void WritePairs(void* slot, const VREFPAIR* pairs) {
    std::memcpy(slot, pairs, kPairsBytes);
}

int16_t PackRatio(const VCOORD& c) {
    // Only the ratio is kept; references and offsets are dropped. A zero denominator counts as 1.
    // One half gives 8192, and a ratio of 2 gives 32768, which is cut to 32767.
    const double den = c.den == 0 ? 1.0 : double(c.den);
    const int32_t v = geom::Round(double(kPackOne) / den * c.num);
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Inserts the reference at its sorted place unless listed; with a known one, ORs the axes.
int AddRef(LIST* refs, LIST* sizes, LIST* axes, int16_t r, int32_t size, int16_t axis) {
    // The three lists run in parallel: entry k of each belongs to the same reference, and the
    // references are kept in rising order without repeats.
    const auto* list = static_cast<const int16_t*>(refs->UseItems());
    int pos = 0;
    for (; pos < refs->count; ++pos) {
        // A known reference keeps the size it was first added with; only its axis bits grow.
        if (list[pos] == r) {
            auto* a = static_cast<int16_t*>(axes->UseItem(pos));
            if (a) *a = int16_t(*a | axis);
            return 1;
        }
        if (list[pos] > r) break;
    }
    if (!refs->InsertItem(&r, pos)) return 0;
    // If a later list cannot take its entry, the earlier ones give theirs back, so the three
    // counts stay equal.
    if (!sizes->InsertItem(&size, pos)) {
        refs->RemoveItem(pos);
        return 0;
    }
    if (!axes->InsertItem(&axis, pos)) {
        refs->RemoveItem(pos);
        sizes->RemoveItem(pos);
        return 0;
    }
    return 1;
}

// Packs the ratios of n points four to a slot of slotSize bytes, the last slot filled up with
// copies of the last point, and marks dst, a copy of src, as packed.
template <class PP, class VP, class Pack>
int PackPoints(const PRIMITIVE* src, const VP* points, int n, PRIMITIVE* dst, LIST* out,
               int slotSize, Pack pack) {
    // AddItems below counts in slots, so the item size of the list has to be the size of four
    // packed points. Whether the points are ratios only is not tested here; the caller asks the
    // matching CanBePacked function first.
    if (!src || !dst || !out || out->itemSize != slotSize || n < 0 || (n > 0 && !points)) return 0;
    // Five points need two slots. The second holds the fifth point four times, so the number of
    // points read back is a multiple of four.
    const int items = n / 4 + (n % 4 ? 1 : 0);
    std::vector<PP> packed;
    try {
        packed.resize(size_t(items) * 4);
    } catch (...) {
        return 0;
    }
    // Entry n - 1 is already packed when the filling starts, since the loop runs upward. With no
    // points there are no slots, and the loop does not run.
    for (int i = 0; i < items * 4; ++i)
        packed[i] = i < n ? pack(points[i]) : packed[n - 1];
    // The slots are added before the header is written, so dst stays as it was when the list
    // cannot grow.
    if (items > 0 && !out->AddItems(packed.data(), items)) return 0;
    *dst = *src;
    dst->flagsB |= kPrimPacked;
    return 1;
}

bool RefListsOk(const LIST* refs, const LIST* sizes, const LIST* axes) {
    // The item sizes must match the int16_t reference, int32_t size and int16_t axis mask that
    // AddRef inserts. Unequal counts would mean that the entries no longer belong together.
    return refs && sizes && axes && refs->itemSize == 2 && sizes->itemSize == 4 &&
           axes->itemSize == 2 && refs->count == sizes->count && refs->count == axes->count;
}

template <class VP, int Axes>
int CollectRefs(const PRIMITIVE* prim, const VP* slots, int count, LIST* refs, LIST* sizes,
                LIST* axes) {
    // The lists are added to and not cleared, so one set can gather the references of many
    // primitives. After a failed insert the references gathered so far remain.
    if (!prim || !RefListsOk(refs, sizes, axes)) return 0;
    constexpr bool is3D = Axes == 3;
    for (int i : PointParams(prim, is3D, slots, count, true)) {
        const VP& p = slots[i];
        for (int a = 0; a < Axes; ++a) {
            // The sign of a reference is dropped in the list but kept when asking for its size.
            // The axis mask is 1 for x, 2 for y and 4 for z, so a reference used on x and z ends
            // with 5.
            const int rb = p.ref[a];
            if (rb == 0) continue;
            if (!AddRef(refs, sizes, axes, int16_t(std::abs(rb)), p.GetOffsetOfRef(rb),
                        int16_t(1 << a)))
                return 0;
        }
    }
    const Layout L = MakeLayout(prim->kind, is3D, slots, count);
    if (L.pairs >= 0) {
        VREFPAIR pairs[16];
        ReadPairs(&slots[L.pairs], pairs);
        // Pairs come after the points so that a size found on a point wins. A reference known only
        // from a pair enters with the pair's value as its size and with no axis.
        for (const VREFPAIR& pr : pairs) {
            if (pr.ref == 0) continue;
            const auto* list = static_cast<const int16_t*>(refs->UseItems());
            bool known = false;
            for (int k = 0; k < refs->count && !known; ++k)
                known = list[k] == pr.ref;
            if (!known && !AddRef(refs, sizes, axes, pr.ref, int32_t(pr.value), 0)) return 0;
        }
    }
    return 1;
}

template <class VP>
int ListPointParams(const PRIMITIVE* prim, VP* slots, int count, int withDimension, LIST* out,
                    bool is3D) {
    // The list receives the addresses of the slots, not copies. They hold only as long as the slot
    // array is neither moved nor freed.
    if (!prim || !out || out->itemSize != int(sizeof(void*))) return 0;
    for (int i : PointParams(prim, is3D, slots, count, withDimension != 0)) {
        VP* p = &slots[i];
        if (!out->AddItem(&p)) return 0;
    }
    return 1;
}

template <class VP>
void ConvertOffsets(const PRIMITIVE* prim, VP* slots, int count, int fromRank, int toRank,
                    bool is3D) {
    if (!prim || !slots) return;
    // The dimension is converted along with the points, since its offsets are in the same unit.
    for (int i : PointParams(prim, is3D, slots, count, true))
        slots[i].ConvertOffsets(fromRank, toRank);
    const Layout L = MakeLayout(prim->kind, is3D, slots, count);
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(fromRank);
    if (L.pairs < 0 || !unit) return;
    VREFPAIR pairs[16];
    ReadPairs(&slots[L.pairs], pairs);
    for (VREFPAIR& p : pairs) {
        // The stored value is unsigned: 65535 reads as -1 and 65409 as -127, and both are left
        // alone. Values from 32768 to 65408 read below -127 and are converted as sizes.
        const int16_t v = int16_t(p.value);
        // Values -127 .. -1 name parameters of the calling block.
        if (v < -127 || v >= 0) unit->ConvertUShortTo(&p.value, toRank);
    }
    WritePairs(&slots[L.pairs], pairs);
}

bool HasSlots(const LIST* params, int size) {
    // The item size is tested because callers cast the items straight to points of that size.
    return params && params->itemSize == size && params->count >= 0;
}

template <class T> bool Append(std::vector<T>& v, const T& item) {
    // Running out of memory becomes a false result here, so the functions above report it by
    // returning 0 and do not throw.
    try {
        v.push_back(item);
    } catch (...) {
        return false;
    }
    return true;
}

// The parameters the 2D and 3D records hold alike: the placement points, the pairs block and
// the point list.
template <class Params, class VP>
void ReadSharedParams(Params& rec, const Layout& L, const VP* slots) {
    // An absent parameter leaves the field as Build set it, so the defaults must be in place
    // before this call.
    if (L.position >= 0) rec.position = slots[L.position];
    if (L.second >= 0) rec.second = slots[L.second];
    if (L.dimension >= 0) rec.dimension = slots[L.dimension];
    if (L.pairs >= 0) {
        ReadPairs(&slots[L.pairs], rec.pairs);
        rec.hasPairs = 1;
    }
    if (L.points >= 0) {
        // The points are borrowed and not copied: the record points into the parameter list and is
        // good only until that list changes.
        rec.points = &slots[L.points];
        rec.pointCount = L.pointCount;
    }
}

// The placement slots of a kind: position (or start), second point, dimension.
template <class Params, class VP>
bool AppendPlacement(std::vector<VP>& s, uint32_t f, const Params& rec) {
    // The order must be the one in which MakeLayout takes these slots. A slot the kind calls for
    // is written even if it was absent on reading, and then carries the default from Build.
    return (!(f & (kPrimPosition | kPrimStart)) || Append(s, rec.position)) &&
           (!(f & kPrimSecond) || Append(s, rec.second)) &&
           (!(f & kPrimDimension) || Append(s, rec.dimension));
}

// The pairs block, in as many whole slots as it fills.
template <class VP> bool AppendPairs(std::vector<VP>& s, const VREFPAIR* pairs) {
    VP block[kPairsBytes / sizeof(VP)];
    // The block fills whole slots exactly, so no part of a slot is left without a value.
    std::memcpy(static_cast<void*>(block), pairs, kPairsBytes);
    for (const VP& b : block)
        if (!Append(s, b)) return false;
    return true;
}

template <class VP> bool AppendPoints(std::vector<VP>& s, const VP* points, int count) {
    try {
        s.insert(s.end(), points, points + count);
    } catch (...) {
        return false;
    }
    return true;
}

template <class VP> int AddSlots(LIST* out, const std::vector<VP>& s) {
    // A kind without parameters is a success that adds nothing, and the list is not touched.
    if (s.empty()) return 1;
    if (s.size() > size_t(INT32_MAX)) return 0;
    return out->AddItems(s.data(), int(s.size())) ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Header and kind table

void PRIMITIVE::Init(uint8_t newKind) {
    // Clearing comes first, since it would wipe out the kind and the texture set after it.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    kind = newKind;
    texture = -1;
}

int32_t PRIMITIVE::GetDrawFlags(int32_t drawFlags) const {
    // Bits 0x10, 0x20 and 0x40 come from the primitive alone: whatever the caller passed there is
    // cleared, then each is set from the flagsA bit one place lower.
    int32_t f = drawFlags & ~0x70;
    if (flagsA & 0x08) f |= 0x10;
    if (flagsA & 0x10) f |= 0x20;
    if (flagsA & 0x20) f |= 0x40;
    // Without this flag the caller's bits 2 and 4 pass through. With it the primitive decides: one
    // side flag gives its own bit, none gives both.
    if (flagsB & 0x10) {
        f &= ~6;
        const bool first = (flagsB & 0x20) != 0, other = (flagsB & 0x40) != 0;
        if (first && other)
            f |= (drawFlags & 6) ^ 6;
        else if (first)
            f |= 2;
        else if (other)
            f |= 4;
        else
            f |= 6;
    }
    if (flagsA & 0x80) f |= 0x40000;
    // These bits are only added, so ones the caller already set stay set. Bit 0x8000 depends on
    // flagsB but is looked at for the two path kinds only.
    if (kind == pk::kProfileAlongPath || kind == pk::kMouldingAlongPath) {
        f |= 0x100;
        if (flagsB & 0x01) f |= 0x8000;
    }
    if (kind == pk::kProfileAroundOutline || kind == pk::kMouldingAroundOutline) f |= 0x200;
    return f;
}

uint32_t PRIMITIVE_GetParamFlags(uint8_t kind) {
    return FlagsOf(kind);
}

int PRIMITIVE_GetPosDimNb(uint8_t kind) {
    // This counts what the kind calls for, from 0 to 3, and not what a given list really holds.
    const uint32_t f = FlagsOf(kind);
    return ((f & (kPrimPosition | kPrimStart)) ? 1 : 0) + ((f & kPrimSecond) ? 1 : 0) +
           ((f & kPrimDimension) ? 1 : 0);
}

int CATALOG_2DKindToRank(int kind) {
    // A kind that is not in the table gives -1, and the reverse lookup gives -1 for that rank, so
    // an unknown kind stays unknown both ways.
    for (int i = 0; i < int(std::size(k2DOrder)); ++i)
        if (k2DOrder[i] == kind) return i;
    return -1;
}
int CATALOG_2DKindFromRank(int rank) {
    return rank >= 0 && rank < int(std::size(k2DOrder)) ? k2DOrder[rank] : -1;
}
int CATALOG_3DKindToRank(int kind) {
    for (int i = 0; i < int(std::size(k3DOrder)); ++i)
        if (k3DOrder[i] == kind) return i;
    return -1;
}
int CATALOG_3DKindFromRank(int rank) {
    return rank >= 0 && rank < int(std::size(k3DOrder)) ? k3DOrder[rank] : -1;
}

// ---------------------------------------------------------------------------------------
// Value pairs

int16_t* PRIMITIVE_Use2DShortPair(const PRIMITIVE* prim, VPOINT2D* slots, int count) {
    if (!prim || !slots) return nullptr;
    // The kind is checked because other kinds keep an angle, a length or single numbers in their
    // value slot. The pointer leads into the slots, so writing through it changes the primitive.
    switch (prim->kind) {
    case pk::kCall2D:
    case pk::kTiles:
    case pk::kMouldingAlongPath:
    case pk::kMouldingAroundOutline:
    case pk::kCall2DBetween:
        break;
    default:
        return nullptr;
    }
    const int v = MakeLayout(prim->kind, false, slots, count).value;
    return v < 0 ? nullptr : &slots[v].axis[0].den;
}

int16_t* PRIMITIVE_Use3DShortPair(const PRIMITIVE* prim, VPOINT3D* slots, int count) {
    if (!prim || !slots) return nullptr;
    switch (prim->kind) {
    case pk::kCall3D:
    case pk::kProfileAlongPath:
    case pk::kProfileAroundOutline:
    // This kind has a pair but no entry in k3DOrder, so it can be edited here although it has no
    // 3D rank.
    case pk::kCall3DWithPair:
    case pk::kCall3DBetween:
        break;
    default:
        return nullptr;
    }
    const int v = MakeLayout(prim->kind, true, slots, count).value;
    return v < 0 ? nullptr : &slots[v].axis[0].den;
}

int16_t* PRIMITIVE_UseType42ShortPair(const PRIMITIVE* prim, VPOINT3D* slots, int count) {
    // For this kind the pair is taken from slot 0 without asking the layout, so one slot is all
    // that is needed.
    if (!prim || !slots || prim->kind != pk::kDecorFrame || count < 1) return nullptr;
    return &slots[0].axis[0].den;
}

void PRIMITIVE_RemapColourClass(PRIMITIVE* prim, const PRIMCLASSMAP* table) {
    if (!prim || !table || prim->colourClass < 3 || prim->colourClass > 10) return;
    // The table must have eight rows, for classes 3 to 10: class 5 uses row 2. A 255 or a -1 in a
    // row leaves that part of the primitive unchanged.
    const PRIMCLASSMAP& row = table[prim->colourClass - 3];
    if (row.colourClass != 255) prim->colourClass = uint8_t(row.colourClass);
    if (row.texture != -1) prim->texture = int16_t(row.texture);
}

// ---------------------------------------------------------------------------------------
// Point parameters

int PRIMITIVE_List2DPointParams(const PRIMITIVE* prim, VPOINT2D* slots, int count,
                                int withDimension, LIST* out) {
    return ListPointParams(prim, slots, count, withDimension, out, false);
}

int PRIMITIVE_List3DPointParams(const PRIMITIVE* prim, VPOINT3D* slots, int count,
                                int withDimension, LIST* out) {
    return ListPointParams(prim, slots, count, withDimension, out, true);
}

int PRIMITIVE_GetExtraBlockIndex(const PRIMITIVE* prim, int listed, int count, int is2D,
                                 int* index) {
    if (!prim || !index || listed < 0) return 0;
    const uint32_t f = FlagsOf(prim->kind);
    if (!(f & kPrimPairs)) return 0;
    // listed is the number of slots before the value slot, so points of the point list must not be
    // counted in it. In 3D with 2 listed, a value and an extra slot, the block starts at 4 and
    // needs a count of at least 6.
    int at = listed;
    if (f & (is2D ? kValue2D : kValue3D)) ++at;
    if (!is2D && (f & kPrimExtra)) ++at;
    // The block must be there whole.
    if (int64_t(at) + (is2D ? 4 : 2) > count) return 0;
    *index = at;
    return 1;
}

void PRIMITIVE_Move2DPoints(const PRIMITIVE* prim, VPOINT2D* slots, int count,
                            const VPOINT2D* offset) {
    if (!slots || !offset) return;
    // The dimension is left out, so a move keeps the size. A packed point list is not moved
    // either.
    for (int i : PointParams(prim, false, slots, count, false))
        VPT24(&slots[i], 1, &slots[i], offset);
}

void PRIMITIVE_Move3DPoints(const PRIMITIVE* prim, VPOINT3D* slots, int count,
                            const VPOINT3D* offset) {
    if (!slots || !offset) return;
    for (int i : PointParams(prim, true, slots, count, false))
        VPT35(&slots[i], 1, &slots[i], offset);
}

void PRIMITIVE_Convert2DOffsets(const PRIMITIVE* prim, VPOINT2D* slots, int count, int fromRank,
                                int toRank) {
    ConvertOffsets(prim, slots, count, fromRank, toRank, false);
}

void PRIMITIVE_Convert3DOffsets(const PRIMITIVE* prim, VPOINT3D* slots, int count, int fromRank,
                                int toRank) {
    ConvertOffsets(prim, slots, count, fromRank, toRank, true);
}

int32_t PRIMITIVE_Resize2DOffsets(const PRIMITIVE* prim, VPOINT2D* slots, int count, int r,
                                  int32_t oldSize, int32_t newSize, int withPairs) {
    if (!prim || !slots) return oldSize;
    const std::vector<int> params = PointParams(prim, false, slots, count, true);
    // With kVpNoRef the old size is looked up: the first point that uses the reference, under
    // either sign, supplies it. It must be read before the loop below changes the offsets.
    if (oldSize == kVpNoRef) {
        for (int i : params) {
            int32_t v = slots[i].GetOffsetOfRef(r);
            if (v == kVpNoRef) v = slots[i].GetOffsetOfRef(-r);
            if (v != kVpNoRef) {
                oldSize = v;
                break;
            }
        }
    }
    for (int i : params)
        slots[i].ResizeOffsetOfRef(r, oldSize, newSize);
    const Layout L = MakeLayout(prim->kind, false, slots, count);
    // The pairs follow with the same old size as the points. Results are held to the unsigned
    // 16-bit field: 70000 becomes 65535 and -5 becomes 0.
    if (withPairs && L.pairs >= 0) {
        VREFPAIR pairs[16];
        ReadPairs(&slots[L.pairs], pairs);
        for (VREFPAIR& p : pairs)
            if (p.ref == r)
                p.value = uint16_t(
                    std::clamp<int32_t>(MATH_ResizeCoord(p.value, oldSize, newSize, 0), 0, 65535));
        WritePairs(&slots[L.pairs], pairs);
    }
    // The size really used goes back to the caller, which matters when it was looked up here.
    return oldSize;
}

int32_t PRIMITIVE_Resize3DOffsets(const PRIMITIVE* prim, VPOINT3D* slots, int count, int r,
                                  int32_t oldSize, int32_t newSize, int withPairs) {
    if (!prim || !slots) return oldSize;
    LIST points;
    points.Create(16, int(sizeof(VPOINT3D*)));
    // The list holds pointers into slots, so the resize below changes the primitive itself. If the
    // list cannot be built, nothing has been changed yet.
    if (!PRIMITIVE_List3DPointParams(prim, slots, count, 1, &points)) {
        points.Destroy();
        return oldSize;
    }
    const Layout L = MakeLayout(prim->kind, true, slots, count);
    VREFPAIR pairs[16];
    const bool usePairs = withPairs && L.pairs >= 0;
    // The pairs are resized in a local copy, so they have to be written back after the call.
    if (usePairs) ReadPairs(&slots[L.pairs], pairs);
    const int32_t used =
        VPOINT3D_ResizeRefOffsets(&points, r, oldSize, newSize, usePairs ? pairs : nullptr);
    if (usePairs) WritePairs(&slots[L.pairs], pairs);
    points.Destroy();
    return used;
}

int PRIMITIVE_Collect2DRefs(const PRIMITIVE* prim, const VPOINT2D* slots, int count, LIST* refs,
                            LIST* sizes, LIST* axes) {
    return CollectRefs<VPOINT2D, 2>(prim, slots, count, refs, sizes, axes);
}

int PRIMITIVE_Collect3DRefs(const PRIMITIVE* prim, const VPOINT3D* slots, int count, LIST* refs,
                            LIST* sizes, LIST* axes) {
    return CollectRefs<VPOINT3D, 3>(prim, slots, count, refs, sizes, axes);
}

// ---------------------------------------------------------------------------------------
// Packing

int PRIMITIVE_Can2DBePacked(const PRIMITIVE* prim, const VPOINT2D* points, int n) {
    // Packing keeps ratios only, so points with anything more are refused, and so are kinds whose
    // slots are not a plain point list. A primitive already packed holds no points to test.
    if (!prim || prim->IsPacked()) return 0;
    switch (prim->kind) {
    case pk::kPolygon:
    case pk::kPolyline:
    case pk::kHole:
    case pk::kFootprint:
        return VPOINT2D::Tab_IsRatioOnly(points, n) ? 1 : 0;
    default:
        return 0;
    }
}

int PRIMITIVE_Can3DBePacked(const PRIMITIVE* prim, const VPOINT3D* points, int n) {
    if (!prim || prim->IsPacked()) return 0;
    switch (prim->kind) {
    case pk::kPolygon:
    case pk::kPolyline:
    case pk::kHole:
    case pk::kFace:
    case pk::kTwoSidedFace:
    case pk::kBillboardFace:
    case pk::kOverlayFace:
    case pk::kSnapInnerFace:
    case pk::kSnapOuterFace:
    case pk::kDimensionSegment:
    case pk::kHorizontalDimensionPoints:
    case pk::kVerticalDimensionPoints:
        return VPOINT3D::Tab_IsRatioOnly(points, n) ? 1 : 0;
    default:
        return 0;
    }
}

int PRIMITIVE_Pack2DPoints(const PRIMITIVE* src, const VPOINT2D* points, int n, PRIMITIVE* dst,
                           LIST* out) {
    return PackPoints<PACKPOINT2D>(src, points, n, dst, out, 16, [](const VPOINT2D& p) {
        return PACKPOINT2D{PackRatio(p.axis[0]), PackRatio(p.axis[1])};
    });
}

int PRIMITIVE_Pack3DPoints(const PRIMITIVE* src, const VPOINT3D* points, int n, PRIMITIVE* dst,
                           LIST* out) {
    return PackPoints<PACKPOINT3D>(src, points, n, dst, out, 32, [](const VPOINT3D& p) {
        // The fourth number is filling: it brings a packed point to four shorts, so that four
        // points fill a 32-byte slot.
        return PACKPOINT3D{PackRatio(p.axis[0]), PackRatio(p.axis[1]), PackRatio(p.axis[2]), 0};
    });
}

void PRIMITIVE_ResolveExtraBlock(VREFPAIR* dst, const VREFPAIR* pairs,
                                 const PRIMPARAMVALUE* table) {
    if (!dst || !pairs) return;
    VREFPAIR out[16];
    // The work is done on a copy, so dst and pairs may be the same block.
    std::memcpy(out, pairs, sizeof out);
    for (VREFPAIR& p : out) {
        int16_t v = int16_t(p.value);
        // Only values from -127 to -1 stand for a parameter; -3, stored as 65533, looks for key 3.
        // Plain sizes keep both value and reference.
        if (v < -127 || v > -1) continue;
        if (table)
            for (int k = 0; k < 16; ++k)
                if (table[k].key == -v) p.value = uint16_t(table[k].value);
        v = int16_t(p.value);
        // A value that still names a parameter, because no row matched, the table is null or the
        // row gave another such number, loses its reference. Reference 0 marks a pair as unused,
        // as in CollectRefs.
        if (v >= -127 && v <= -1) p.ref = 0;
    }
    std::memcpy(dst, out, sizeof out);
}

// ---------------------------------------------------------------------------------------
// Decoded parameters

void PRIM2DPARAMS::Build(int newKind, const LIST* params) {
    // The defaults are set before the list is checked, so a wrong list or kind still leaves a
    // usable record: no pairs, text or points, and a dimension with 1 on both axes.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    kind = newKind;
    position.Init();
    second.Init();
    dimension.Init();
    dimension.axis[0].num = 1;
    dimension.axis[1].num = 1;
    pair[0] = pair[1] = -1;
    if (!HasSlots(params, 16) || newKind < 0 || newKind > 255) return;
    const auto* slots = static_cast<const VPOINT2D*>(params->UseItems());
    const int count = slots ? params->count : 0;
    const Layout L = MakeLayout(newKind, false, slots, count);
    const uint32_t f = FlagsOf(newKind);
    ReadSharedParams(*this, L, slots);
    if (L.value >= 0) {
        int16_t v[8];
        // The value slot is read as eight shorts, of which the first three are used. Several
        // fields share a short, and the kind's flags decide which of them receive it.
        std::memcpy(v, &slots[L.value], sizeof v);
        if (f & kPrimAngle) angle = v[2];
        if (f & kPrimLength) length = v[2];
        if (f & kPrimPair) pair[0] = v[0], pair[1] = v[1];
        if (f & kPrimPair2) pair2[0] = v[0], pair2[1] = v[1];
        if (f & kPrimShort0) single[0] = v[0];
        if (f & kPrimShort1) single[1] = v[1];
        if (f & kPrimHandle) single[2] = v[0];
    }
    // The text is borrowed from the slots. MakeLayout has made sure that its terminating zero lies
    // within them.
    if (L.text >= 0) text = reinterpret_cast<const char*>(&slots[L.text]);
}

int PRIM2DPARAMS::ToList(int newKind, LIST* out) const {
    if (!HasSlots(out, 16)) return 0;
    const uint32_t f = FlagsOf(newKind);
    // Everything is gathered first, so the record may point into the target list.
    std::vector<VPOINT2D> s;
    if (!AppendPlacement(s, f, *this)) return 0;
    if (f & kValue2D) {
        VPOINT2D slot;
        slot.Init();
        // The slot starts from its initial state, so shorts the kind does not use keep those
        // values. The positions written must match those PRIM2DPARAMS::Build reads.
        int16_t v[8];
        std::memcpy(v, &slot, sizeof v);
        if (f & kPrimAngle) v[2] = angle;
        if (f & kPrimLength) v[2] = length;
        if (f & kPrimPair) v[0] = pair[0], v[1] = pair[1];
        if (f & kPrimPair2) v[0] = pair2[0], v[1] = pair2[1];
        if (f & kPrimShort0) v[0] = single[0];
        if (f & kPrimShort1) v[1] = single[1];
        if (f & kPrimHandle) v[0] = single[2];
        std::memcpy(&slot, v, sizeof v);
        if (!Append(s, slot)) return 0;
    }
    if ((f & kPrimPairs) && hasPairs && !AppendPairs(s, pairs)) return 0;
    if ((f & kPrimText) && text) {
        const size_t len = std::strlen(text);
        // This is the same count as in MakeLayout: 3 characters take one slot, 16 take two.
        // Clearing the slots first supplies the terminating zero and the filling.
        const size_t n = len / 16 + 1;
        try {
            const size_t at = s.size();
            s.resize(at + n);
            std::memset(static_cast<void*>(&s[at]), 0, n * 16);
            std::memcpy(static_cast<void*>(&s[at]), text, len);
        } catch (...) {
            return 0;
        }
    }
    if ((f & kPrimPoints) && points && pointCount > 0 && !AppendPoints(s, points, pointCount))
        return 0;
    // The target grows in a single step at the very end, so an earlier failure leaves it
    // unchanged.
    return AddSlots(out, s);
}

void PRIM3DPARAMS::Build(int newKind, const LIST* params) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    kind = newKind;
    position.Init();
    second.Init();
    dimension.InitWithNums(1, 1, 1);
    extra.Init();
    light[0].Init();
    light[1].Init();
    value = -1;
    pair[0] = pair[1] = -1;
    if (!HasSlots(params, 32) || newKind < 0 || newKind > 255) return;
    const auto* slots = static_cast<const VPOINT3D*>(params->UseItems());
    const int count = slots ? params->count : 0;
    const Layout L = MakeLayout(newKind, true, slots, count);
    const uint32_t f = FlagsOf(newKind);
    ReadSharedParams(*this, L, slots);
    if (L.value >= 0) {
        int16_t v[16];
        std::memcpy(v, &slots[L.value], sizeof v);
        // The flags share the slot here too: the single value and the second number of the pair
        // are the same short.
        if (f & kPrimAngle) angles[0] = v[2], angles[1] = v[5], angles[2] = v[8];
        if (f & kPrim3DValue) value = v[1];
        if (f & kPrimPair) pair[0] = v[0], pair[1] = v[1];
    }
    if (L.extra >= 0) extra = slots[L.extra];
    // Two lights are stored second one first.
    if (L.lightCount == 1) light[newKind == pk::kSpotLight ? 1 : 0] = slots[L.light];
    // A spot light with a single slot has just filled light[1], as that is the one stored first;
    // light[0] then keeps its initial state.
    if (L.lightCount == 2) {
        light[1] = slots[L.light];
        light[0] = slots[L.light + 1];
    }
}

int PRIM3DPARAMS::ToList(int newKind, LIST* out) const {
    if (!HasSlots(out, 32)) return 0;
    const uint32_t f = FlagsOf(newKind);
    std::vector<VPOINT3D> s;
    if (!AppendPlacement(s, f, *this)) return 0;
    if (f & kValue3D) {
        VPOINT3D slot;
        slot.Init();
        int16_t v[16];
        std::memcpy(v, &slot, sizeof v);
        if (f & kPrimAngle) v[2] = angles[0], v[5] = angles[1], v[8] = angles[2];
        if (f & kPrim3DValue) v[1] = value;
        if (f & kPrimPair) v[0] = pair[0], v[1] = pair[1];
        std::memcpy(&slot, v, sizeof v);
        if (!Append(s, slot)) return 0;
    }
    if ((f & kPrimExtra) && !Append(s, extra)) return 0;
    if (f & kPrimLights) {
        // This mirrors the order Build reads. Both lights are written even if one was absent, so
        // the new list is complete.
        if (newKind == pk::kSpotLight) {
            if (!Append(s, light[1]) || !Append(s, light[0])) return 0;
        } else if (!Append(s, light[0])) {
            return 0;
        }
    }
    if ((f & kPrimPairs) && hasPairs && !AppendPairs(s, pairs)) return 0;
    if ((f & kPrimPoints) && points && pointCount > 0 && !AppendPoints(s, points, pointCount))
        return 0;
    return AddSlots(out, s);
}

// ---------------------------------------------------------------------------------------
// Kind changes

namespace {

template <class Params>
int ChangeKind(PRIMITIVE* prim, LIST* params, uint8_t newKind, int slotSize, uint32_t ignore) {
    if (!prim || !HasSlots(params, slotSize)) return 0;
    // The ignored flags have no bearing on the slot layout and must not force a rebuild.
    const uint32_t from = FlagsOf(prim->kind) & ~ignore, to = FlagsOf(newKind) & ~ignore;
    // With equal layouts the slots stay as they are and only the kind changes. This is the one way
    // a packed primitive can change kind.
    if (from == to) {
        prim->kind = newKind;
        return 1;
    }
    // Packed ratios cannot be laid out as points.
    if (prim->IsPacked()) return 0;
    Params rec;
    // Parameters the new kind lacks are dropped, and those it adds come out with the record's
    // defaults. The record points into params, so that list must stay untouched until ToList is
    // done.
    rec.Build(prim->kind, params);
    LIST laid;
    laid.Create(params->growStep > 0 ? params->growStep : 8, slotSize);
    if (!rec.ToList(newKind, &laid)) {
        laid.Destroy();
        return 0;
    }
    // The caller's list takes over the new slots, and laid, now holding the old ones, frees them.
    // Until here a failure leaves both the primitive and its list as they were.
    std::swap(*params, laid);
    laid.Destroy();
    prim->kind = newKind;
    return 1;
}

} // namespace

int PRIMITIVE_Change2DKind(PRIMITIVE* prim, LIST* params, uint8_t newKind) {
    return ChangeKind<PRIM2DPARAMS>(prim, params, newKind, 16, 0);
}

int PRIMITIVE_Change3DKind(PRIMITIVE* prim, LIST* params, uint8_t newKind) {
    // kPrimFace is ignored because MakeLayout does not look at it: kinds that differ in this flag
    // alone have the same slots.
    return ChangeKind<PRIM3DPARAMS>(prim, params, newKind, 32, kPrimFace);
}
