// Constraint records of a block's components and their flat edits; the conversion of one
// item's lengths to another measure unit.
#include "engine/catalog/catalog_constraints.h"

#include "engine/base/measureunit.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_expand.h"

#include <cstring>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// The cluster of block (category, rank) in the constraint list, -1 when there is none or the
// list does not hold 16-byte records.
int ConstraintCluster(const CATALOG* c, int category, int rank) {
    const int block = CATALOG_BlockRank(c, category, rank);
    const VLIST* v = block >= 0 ? c->UseVList(kConstraintList) : nullptr;
    // The block rank serves as the cluster number, so it is also checked against the clusters this
    // list really has.
    if (!v || v->items.itemSize != int(sizeof(CONSTRAINT)) || block >= v->clusters.count) return -1;
    return block;
}

// What the record says of the components it does not name: 1 present, 0 absent, -1 nothing.
int OthersRule(const CONSTRAINT& r) {
    // Any other value in these four bits is read as no rule at all.
    const uint16_t rule = r.kind & 0x00F0;
    if (rule == kConstraintOthersPresent) return 1;
    if (rule == kConstraintOthersAbsent) return 0;
    return -1;
}

// The entry of a record that names a rank: +1 present, -1 absent, 0 not named.
int Naming(const CONSTRAINT& r, int rank) {
    // Unused entries are 0 and would match rank 0, and a negative rank would swap present and
    // absent.
    if (rank <= 0) return 0;
    // The first match decides: with 5 and then -5 in the entries, rank 5 is named as present.
    for (int k = 0; k < kConstraintEntryCount; ++k) {
        const int e = r.entries[k];
        if (e == rank) return 1;
        if (e == -rank) return -1;
    }
    return 0;
}

} // namespace

int CTRU1(CATALOG* c, const CONSTRAINT* record, int category, int rank) {
    if (!c || !record) return 0;
    const int cluster = ConstraintCluster(c, category, rank);
    return cluster >= 0 ? c->AddItemInCluster(kConstraintList, record, cluster) : 0;
}

int CTRU2(CATALOG* c, const CONSTRAINT* record, int category, int rank, int index) {
    if (!c || !record || index < 0) return 0;
    const int cluster = ConstraintCluster(c, category, rank);
    return cluster >= 0 ? c->InsertItemInCluster(kConstraintList, record, cluster, index) : 0;
}

int CTRU3(CATALOG* c, const CONSTRAINT* record, int category, int rank, int index) {
    if (!c || !record || index < 0) return 0;
    const int cluster = ConstraintCluster(c, category, rank);
    return cluster >= 0 ? c->PutItemInCluster(kConstraintList, record, cluster, index) : 0;
}

int CTRU4(CATALOG* c, CONSTRAINT* record, int category, int rank, int index) {
    if (!c || !record || index < 0) return 0;
    const int cluster = ConstraintCluster(c, category, rank);
    // The 16-byte test in ConstraintCluster matters here: a longer item would not fit the caller's
    // record.
    return cluster >= 0 ? c->GetItemInCluster(kConstraintList, record, cluster, index) : 0;
}

int CTRU5(CATALOG* c, int category, int rank, int index, int count) {
    if (!c || index < 0 || count <= 0) return 0;
    const int cluster = ConstraintCluster(c, category, rank);
    return cluster >= 0 ? c->RemoveItemsInCluster(kConstraintList, cluster, index, count) : 0;
}

// Tells whether a component being present, or absent, agrees with the record. An entry naming the
// rank decides before the rule for the others, and a record that says nothing allows both. With
// entries 3 and -5 and the others absent, rank 3 may be present, while ranks 5 and 7 may only be
// absent. The kind in bits 0-3 is not looked at, and a null record allows everything.
int CATALOG::ConstraintAllows(const CONSTRAINT* record, int rank, int present) {
    if (!record) return 1;
    CONSTRAINT r;
    std::memcpy(&r, record, sizeof r);
    switch (Naming(r, rank)) {
    case 1:
        return present ? 1 : 0;
    case -1:
        return present ? 0 : 1;
    default:
        break;
    }
    const int others = OthersRule(r);
    if (others == 1 && !present) return 0;
    if (others == 0 && present) return 0;
    return 1;
}

// Reports what the record asks for instead of testing a state. A return of 0 means it says nothing
// of this rank, and then *present is left as it was; present may be null when only that answer
// matters.
int CATALOG::ConstraintState(const CONSTRAINT* record, int rank, int* present) {
    if (!record) return 0;
    CONSTRAINT r;
    std::memcpy(&r, record, sizeof r);
    int state = Naming(r, rank);
    if (state != 0) {
        // The two helpers use -1 differently: absent for Naming, nothing said for OthersRule. They
        // are therefore turned into 1 or 0 separately.
        state = state > 0 ? 1 : 0;
    } else {
        state = OthersRule(r);
        if (state < 0) return 0;
    }
    if (present) *present = state;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Lengths of one item in another unit

namespace {

// Item offsets of the lengths of the lists that have them, by how they are stored.
constexpr int kBlockAltitudes[] = {32, 42, 103, 105, 107, 109};
// These fields may hold the two no-limit values below, so they are filtered before conversion.
constexpr int kBlockDimensions[] = {7, 9, 11, 15, 17, 19, 23, 25, 27};
constexpr int kElementSizes[] = {34, 36, 38};
// The offsets of position, point1 and point2 in COMPONENT, which must follow any change of that
// layout.
constexpr int kComponentPoints[] = {37, 121, 153};
constexpr int kBlockChoiceSizes[] = {111, 115, 117};
constexpr int kModelChoiceSizes[] = {92, 98};
constexpr int kMaterialSizes[] = {111, 113};
constexpr int kConstantValues[] = {104, 106};

// A dimension field at 1 or 0x7FFF says "no limit": it is not a length.
constexpr int16_t kNoLimitLow = 1;
constexpr int16_t kNoLimitHigh = 0x7FFF;

} // namespace

// Converts the lengths of one raw item in place, from the catalogue's unit to the given one. The
// list number chooses the offsets and how they are read; a list without lengths gives 1 and an
// unchanged item. unitRank is not changed here, so a second call on the same item would convert it
// twice.
int CATALOG::ConvertItemLengths(int list, void* item, int unit) const {
    const MEASUREUNIT* from = MEASUREUNIT_UseFromRank(unitRank);
    if (!item || !from || !MEASUREUNIT_UseFromRank(unit)) return 0;
    const LIST* l = UseList(list);
    const int size = l ? l->itemSize : 0;
    auto* p = static_cast<uint8_t*>(item);
    // Keeps every access inside the item: a field beyond the list's item size is skipped, and with
    // no list the size is 0 and nothing fits.
    auto fits = [&](int at, int width) { return at >= 0 && at + width <= size; };
    auto signedAt = [&](int at) {
        if (!fits(at, 2)) return;
        int16_t v = ItemGet<int16_t>(p, at);
        from->ConvertShortTo(&v, unit);
        ItemPut<int16_t>(p, at, v);
    };
    auto unsignedAt = [&](int at) {
        if (!fits(at, 2)) return;
        uint16_t v = ItemGet<uint16_t>(p, at);
        from->ConvertUShortTo(&v, unit);
        ItemPut<uint16_t>(p, at, v);
    };
    switch (list) {
    case 9:
        for (int at : kBlockAltitudes)
            signedAt(at);
        for (int at : kBlockDimensions) {
            // Needed ahead of the check in signedAt, because the no-limit test already reads the
            // field.
            if (!fits(at, 2)) continue;
            const int16_t v = ItemGet<int16_t>(p, at);
            // Converting either value would turn no limit into a real one.
            if (v != kNoLimitLow && v != kNoLimitHigh) signedAt(at);
        }
        break;
    case 15:
        // Element sizes run up to 65535 steps.
        for (int at : kElementSizes)
            unsignedAt(at);
        break;
    case 17:
        for (int at : kComponentPoints) {
            // A VPOINT3D takes 32 bytes, so the last point needs a record of 185 bytes; in a
            // shorter one only the points that fit are converted.
            if (!fits(at, int(sizeof(VPOINT3D)))) continue;
            VPOINT3D point;
            std::memcpy(&point, p + at, sizeof point);
            // Only the offsets are lengths; the fractions of the parent's size have no unit.
            point.ConvertOffsets(unitRank, unit);
            std::memcpy(p + at, &point, sizeof point);
        }
        break;
    case 21:
        for (int at : kBlockChoiceSizes)
            signedAt(at);
        break;
    case 32:
        for (int at : kModelChoiceSizes)
            signedAt(at);
        break;
    case 39:
        for (int at : kMaterialSizes)
            unsignedAt(at);
        break;
    case 67:
        for (int at : kConstantValues)
            signedAt(at);
        break;
    default:
        break;
    }
    return 1;
}
