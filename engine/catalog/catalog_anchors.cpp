// Anchor placement of block calls.
#include "engine/catalog/catalog_anchors.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kConstantNumberAt = 100;
constexpr int kConstantValueAt = 104;

// The bits of a point's flag word that describe one axis (dimension, unsigned, negated).
constexpr uint16_t kAxisFlags[2] = {0x0003 | 0x0040 | 0x0200, 0x000C | 0x0080 | 0x0400};

ANCHORITEM ItemAt(const LIST* l, int i) {
    ANCHORITEM a;
    std::memcpy(&a, l->UseItem(i), sizeof a);
    return a;
}

// Takes axis `a` of a 2D point (fraction, offset, reference and flags) into a 3D one.
void TakeAxis(VPOINT3D* to, int a, const VPOINT3D& from) {
    to->axis[a] = from.axis[a];
    to->ref[a] = from.ref[a];
    to->flags = uint16_t((to->flags & ~kAxisFlags[a]) | (from.flags & kAxisFlags[a]));
}

// Item j of pair i: the pairs may lie in a packed record, so they are read byte for byte.
int16_t PairItem(const int16_t (*pairs)[2], int i, int j) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pairs) + (2 * i + j) * sizeof(int16_t);
    int16_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

VPOINT3D From2D(const VPOINT2D& p) {
    VPOINT3D q;
    q.FromVPoint2D(&p);
    return q;
}

} // namespace

int CATALOG::FillConstVal(int32_t* table, const int16_t (*pairs)[2]) const {
    if (!table) return 0;
    // The constants are held in memory also by a catalogue read on demand.
    const LIST* constants = UseList(kCatListConstants);
    const HFILE file = 0;
    for (int i = 0; i < 16; ++i) {
        table[i] = kConstUnset;
        const int number = pairs ? PairItem(pairs, i, 0) : 0;
        if (number == 0 || !constants || constants->itemSize < kConstantValueAt + 2) continue;
        std::vector<uint8_t> rec(size_t(constants->itemSize));
        for (int k = 0; k < constants->count; ++k) {
            if (!constants->GetItem(rec.data(), k, file)) break;
            if (orvex::ItemGet<int16_t>(rec.data(), kConstantNumberAt) == number) {
                table[i] = orvex::ItemGet<int16_t>(rec.data(), kConstantValueAt);
                break;
            }
        }
    }
    return 1;
}

int CATALOG::CollectAnchorPrimitives(int drawing, const int16_t (*pairs)[2], int side, LIST* out,
                                     int decor) const {
    // Drawings of a catalogue read on demand are not in memory.
    if (!out || out->itemSize != int(sizeof(ANCHORITEM)) || IsOnDemand()) return 0;
    const int n = CATALOG_GetGroupPrimitiveNb(this, CATALOG_2DGroup(0), drawing);
    if (n <= 0) return 1;
    int32_t values[16];
    FillConstVal(values, pairs);
    const uint8_t kinds[2] = {
        uint8_t(side == kReceiverSide ? primkind::kLeftReceiver : primkind::kLeftAnchor),
        uint8_t(side == kReceiverSide ? primkind::kRightReceiver : primkind::kRightAnchor)};
    LIST slots;
    slots.Create(4, int(sizeof(VPOINT2D)));
    int ok = 1;
    for (int i = 0; i < n && ok; ++i) {
        VPOINT2D* data = nullptr;
        int32_t count = 0;
        const PRIMITIVE* p = Use2DPrimitiveDataAt(0, drawing, i, &data, &count);
        if (!p || (p->kind != kinds[0] && p->kind != kinds[1])) continue;
        if (((p->flagsA & 0x40) != 0) != (decor != 0)) continue;
        slots.Clear();
        for (int k = 0; k < count; ++k)
            slots.AddItem(&data[k]);
        PRIM2DPARAMS params;
        params.Build(p->kind, &slots);
        ANCHORITEM a;
        a.kind = p->kind;
        a.number = p->texture;
        // Offsets tied to a constant the call overrides follow the call's value (worked on
        // in an aligned copy: the item is packed).
        VPOINT2D point = params.position;
        for (int k = 0; pairs && k < 16; ++k)
            if (PairItem(pairs, k, 0) != 0 && values[k] != kConstUnset)
                point.ResizeOffsetOfRef(PairItem(pairs, k, 0), values[k], PairItem(pairs, k, 1));
        a.point = point;
        a.angle = params.angle;
        a.index = int16_t(i);
        ok = out->AddItem(&a);
    }
    slots.Destroy();
    return ok;
}

int CATALOG_PlaceCallOnSlots(BLOCKCALL* call, LIST* slots, const LIST* anchors) {
    if (!call || !slots || !anchors || slots->itemSize != int(sizeof(ANCHORITEM)) ||
        anchors->itemSize != int(sizeof(ANCHORITEM)))
        return 0;
    for (int i = 0; i < anchors->count; ++i) {
        const ANCHORITEM anchor = ItemAt(anchors, i);
        if (anchor.kind != primkind::kLeftAnchor) continue;
        int j = 0;
        while (j < slots->count && (ItemAt(slots, j).kind != primkind::kLeftReceiver ||
                                    ItemAt(slots, j).number != anchor.number))
            ++j;
        if (j == slots->count) continue;
        auto follows = [&](int k) {
            if (k >= slots->count) return false;
            const ANCHORITEM s = ItemAt(slots, k);
            return s.kind == primkind::kRightReceiver && s.number == anchor.number;
        };
        const int used = follows(j + 1) ? (follows(j + 2) ? 3 : 2) : 1;
        const ANCHORITEM slot = ItemAt(slots, j);
        const VPOINT3D at = From2D(slot.point);
        for (int a = 0; a < 2; ++a) {
            const bool given = (call->callFlags & (CALLF_X << a)) != 0;
            const int32_t offset = given ? call->position.GetOffset(a) : 0;
            TakeAxis(&call->position, a, at);
            call->position.SetOffset(a, at.GetOffset(a) + offset);
        }
        call->angles[0] = slot.angle;
        if (used == 2) {
            call->anchor2 = From2D(ItemAt(slots, j + 1).point);
            call->callFlags |= CALLF_ANCHOR2;
        } else if (used == 3) {
            VPOINT3D width = From2D(ItemAt(slots, j + 1).point);
            width.SubtractAxis(0, &at, 0);
            VPOINT3D depth = From2D(ItemAt(slots, j + 2).point);
            depth.SubtractAxis(1, &at, 1);
            TakeAxis(&call->size, 0, width);
            TakeAxis(&call->size, 1, depth);
        }
        // The slots used go to the end, so that the next call of that number takes the next.
        std::vector<ANCHORITEM> all(size_t(slots->count));
        for (int k = 0; k < slots->count; ++k)
            all[size_t(k)] = ItemAt(slots, k);
        std::rotate(all.begin() + j, all.begin() + j + used, all.end());
        for (int k = 0; k < slots->count; ++k)
            std::memcpy(slots->UseItem(k), &all[size_t(k)], sizeof(ANCHORITEM));
        return 1;
    }
    return 0;
}
