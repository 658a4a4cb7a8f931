// The families table.
#include "engine/catalog/catalog_families.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_spool.h"

#include <cstring>
#include <utility>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// A catalogue without the families list counts as having 0 families, so the rank tests of CTF3,
// CTF4 and CTF5 then refuse every rank.
int Count(const CATALOG* c) {
    const LIST* l = c->UseList(kCatListFamilies);
    return l ? l->count : 0;
}

// A null list means no finish types were given and passes; an empty one passes whatever its item
// size. Otherwise the items must be int16 ranks inside the block finish types: with 5 of those, 0
// to 4 pass, and -1 or 5 refuses the whole call.
bool ValidTypes(const CATALOG* c, const LSSHORT* types) {
    if (!types) return true;
    if (types->count && types->itemSize != 2) return false;
    for (int i = 0; i < types->count; ++i) {
        const int16_t t = ItemGet<int16_t>(static_cast<const uint8_t*>(types->UseItem(i)), 0);
        if (t < 0 || t >= c->UseList(kCatListBlockFinishTypes)->count) return false;
    }
    return true;
}

// An on-demand catalogue keeps its items in the file, so it is refused. The item size test makes
// sure that a caller's record of kFamilyRecordSize bytes fits the list.
bool Writable(const CATALOG* c) {
    return c && !c->IsOnDemand() && c->UseList(kCatListFamilies)->itemSize == kFamilyRecordSize;
}

// The ranks are copied out, so the result stays usable while CTF6 moves finish types and the
// clusters change under it. A family without a cluster gives an empty result.
std::vector<int16_t> TypesOf(const CATALOG* c, int family) {
    std::vector<int16_t> out;
    const VLIST* v = c->UseVList(kCatListFamilyFinishTypes);
    if (!v || family < 0 || family >= v->clusters.count) return out;
    int32_t n = 0;
    const auto* p = static_cast<const int16_t*>(v->UseCluster(family, &n));
    for (int i = 0; p && i < n; ++i)
        out.push_back(ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(p + i), 0));
    return out;
}

// Gives the blocks the ranks that the families have after a move. With from 1 and to 3, family 1
// becomes 3, 2 becomes 1 and 3 becomes 2, while 0 and 4 stay. Negative values mean no family and
// are left alone.
void RemapBlocks(CATALOG* c, int from, int to) {
    LIST* blocks = c->UseList(kCatListBlocks);
    for (int b = 0; blocks && blocks->itemSize >= kBlockFamilyOffset + 2 && b < blocks->count;
         ++b) {
        auto* rec = static_cast<uint8_t*>(blocks->UseItem(b));
        const int16_t v = ItemGet<int16_t>(rec, kBlockFamilyOffset);
        int w = v;
        if (v < 0) continue;
        if (v == from)
            w = to;
        else if (from < to && v > from && v <= to)
            w = v - 1;
        else if (to < from && v >= to && v < from)
            w = v + 1;
        ItemPut(rec, kBlockFamilyOffset, int16_t(w));
    }
}

// Moves the family's list item and its finish types cluster; both or neither.
int MoveFamily(CATALOG* c, int from, int before) {
    LIST* l = c->UseList(kCatListFamilies);
    VLIST* v = c->UseVList(kCatListFamilyFinishTypes);
    // `before` counts positions with the family still in place, so a move down lands one lower:
    // from 1 before 4 gives 3. Both before == from and before == from + 1 therefore move nothing.
    const int to = before > from ? before - 1 : before;
    if (to == from) return to;
    if (!l->OldMoveItem(from, before)) return -1;
    // If the cluster cannot follow, the list item goes back: after 3 before 1 it sits at 1, and 1
    // before 4 returns it to 3. Blocks are renumbered only once both moves hold, so they need no
    // undoing.
    if (v && v->clusters.count == l->count && !v->MoveCluster(from, before)) {
        l->OldMoveItem(to, from > to ? from + 1 : from);
        return -1;
    }
    RemapBlocks(c, from, to);
    return to;
}

} // namespace

int CTF1(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes) {
    return catalogue ? CTF2(catalogue, record, finishTypes, Count(catalogue)) : 0;
}

int CTF2(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes, int rank) {
    if (!Writable(catalogue) || !record || !ValidTypes(catalogue, finishTypes)) return 0;
    // A rank equal to the count is accepted and appends, which is how CTF1 uses this function.
    if (rank < 0 || rank > Count(catalogue)) return 0;
    return catalogue->InsertItemInCluster(kCatListFamilies, record, nullptr, nullptr, finishTypes,
                                          0, rank);
}

int CTF3(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes, int rank) {
    if (!Writable(catalogue) || !record || !ValidTypes(catalogue, finishTypes)) return 0;
    if (rank < 0 || rank >= Count(catalogue)) return 0;
    // Null finish types reach PutItemInCluster as an empty int16 list. The local list is destroyed
    // before the result is looked at, so neither outcome leaks it.
    LSSHORT none;
    none.Create(kLsShortStep, 2);
    const int ok = catalogue->PutItemInCluster(kCatListFamilies, record, nullptr, nullptr,
                                               finishTypes ? finishTypes : &none, 0, rank);
    none.Destroy();
    return ok && catalogue->RefreshFamilyBlocks(rank);
}

int CTF4(const CATALOG* catalogue, void* record, LSSHORT* finishTypes, int rank) {
    if (!catalogue || rank < 0 || rank >= Count(catalogue)) return 0;
    const HFILE file = catalogue->IsOnDemand() ? catalogue->fileHandle : 0;
    if (record && !catalogue->GetItemInList(kCatListFamilies, record, -1, rank, file)) return 0;
    if (finishTypes) {
        // A list that was never set up is created here, and its block then belongs to the caller.
        // A family whose cluster cannot be read gives an empty list and still returns 1.
        if (finishTypes->itemSize == 0 && finishTypes->count == 0)
            finishTypes->Create(kLsShortStep, 2);
        if (!catalogue->GetCluster(finishTypes, kCatListFamilyFinishTypes, rank, file))
            finishTypes->Clear();
    }
    return 1;
}

int CTF5(CATALOG* catalogue, int rank) {
    if (!Writable(catalogue) || rank < 0 || rank >= Count(catalogue)) return 0;
    return catalogue->RemoveItemsInCluster(kCatListFamilies, 0, rank, 1);
}

int CTF6(CATALOG* catalogue, int rank, int target, int merge) {
    if (!Writable(catalogue)) return 0;
    const int count = Count(catalogue);
    if (rank < 0 || rank >= count || target < 0 || target > count) return 0;
    // A plain move may target the end of the list, but a merge needs another family at the target
    // to replace.
    if (merge && (target >= count || target == rank)) return 0;
    // Finish-type moves done so far, {from, to}: a later failure takes them back in reverse,
    // so a failed move leaves the catalogue as it was.
    std::vector<std::pair<int, int>> moved;
    auto undo = [&] {
        // The pair holds final positions, so going back up needs one more: {5, 2} is undone by
        // moving 2 before 6, {2, 5} by moving 5 before 2.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            D2125(catalogue, it->second, it->first > it->second ? it->first + 1 : it->first, 0);
        return 0;
    };
    if (catalogue->IsUnflatForm()) {
        // The family's block finish types go before those of the family at the target.
        const std::vector<int16_t> own = TypesOf(catalogue, rank);
        int before = catalogue->UseList(kCatListBlockFinishTypes)->count;
        // The insertion point is the first finish type of the nearest family from the target on
        // that has one; without such a family the types go to the end.
        for (int f = target; f < count; ++f) {
            if (f == rank) continue;
            const std::vector<int16_t> other = TypesOf(catalogue, f);
            if (!other.empty()) {
                before = other.front();
                break;
            }
        }
        for (size_t i = 0; i < own.size(); ++i) {
            // Each move renumbers the family's finish types: their current ranks are read anew.
            const std::vector<int16_t> now = TypesOf(catalogue, rank);
            if (i >= now.size()) return undo();
            const int16_t at = now[i];
            // The type already stands at the insertion point or just before it; nothing moves and
            // the next one goes after it.
            if (at == before || at + 1 == before) {
                before = at + 1;
                continue;
            }
            if (!D2125(catalogue, at, before, 0)) return undo();
            // Moving 2 before 6 lands at 5 and the next type goes before 6; moving 6 before 2
            // lands at 2 and the next goes before 3.
            const int to = at < before ? before - 1 : before;
            moved.emplace_back(at, to);
            before = to + 1;
        }
    }
    const int to = MoveFamily(catalogue, rank, target);
    if (to < 0) return undo();
    if (!merge) return 1;
    // The move has shifted the replaced family: for rank 1 and target 4 the moved one is at 3 and
    // the old one still at 4; for rank 4 and target 1 they are at 1 and 2. References are
    // redirected before the removal, which would leave the old family's blocks without one.
    const int old = target > rank ? target : target + 1;
    if (!catalogue->RedirectReferences(kCatListFamilies, old, -1, -1, to, -1, -1)) {
        MoveFamily(catalogue, to, rank > to ? rank + 1 : rank);
        return undo();
    }
    return catalogue->RemoveItemsInCluster(kCatListFamilies, 0, old, 1);
}

int CATALOG_GetFamilies(const char* catalogueName, LIST* out) {
    if (!catalogueName || !out) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(catalogueName, &handle);
    if (!c) return 0;
    // A list that was never set up gets the family layout; one already laid out for another record
    // size is refused, not converted.
    if (out->itemSize == 0 && out->count == 0) out->Create(8, kFamilyRecordSize);
    if (out->itemSize != kFamilyRecordSize) return 0;
    return c->GetListWithTranslation(kCatListFamilies, out, HFILE(handle));
}
