/*
 * Collects the finishes that belong to one finish type, as ranks and, on request, as translated
 * records. Both entry points share one routine and differ only in the side they pass: 18 reads
 * clusters 20 and choices 21, 29 reads clusters 31 and choices 32. A null catalogue gives 0.
 */
#include "engine/catalog/seam_fam25.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kChoiceSize = 128;
constexpr int kModelChoiceLink = 100;
constexpr int kFirstVersionWithLinks = 25;

int Finishes(const CATALOG* c, int side, int finishType, LSSHORT* ranks, LIST* records,
             HFILE file) {
    if (!ranks) return 0;
    // A list that was never set up is created here; one already holding items of another size is
    // refused.
    if (ranks->itemSize == 0 && ranks->count == 0) ranks->Create(kLsShortStep, 2);
    if (ranks->itemSize != 2) return 0;
    // Cleared before the finish type is checked, so an invalid type leaves the caller with empty
    // results.
    ranks->Clear();
    if (records) {
        if (records->itemSize == 0 && records->count == 0) records->Create(8, kChoiceSize);
        if (records->itemSize != kChoiceSize) return 0;
        records->Clear();
    }
    const LIST* types = c->UseList(side);
    const VLIST* v = c->UseVList(side == 18 ? 20 : 31);
    const int choices = side == 18 ? 21 : 32;
    if (!types || !v || finishType < 0 || finishType >= types->count ||
        finishType >= v->clusters.count)
        return 0;
    std::vector<int16_t> found;
    const int n = v->GetClusterNb(finishType, file);
    for (int i = 0; i < n; ++i) {
        int16_t r = -1;
        if (v->GetItemInCluster(&r, finishType, i, file) && r >= 0 &&
            r < c->UseList(choices)->count)
            found.push_back(r);
    }
    uint8_t head[32] = {};
    if (side == 29 && c->version >= kFirstVersionWithLinks &&
        c->GetItemInList(29, head, -1, finishType, file) && head[30] == 5) {
        // A finish linked to the one right before it is shown through that one.
        uint8_t rec[kChoiceSize];
        // Runs from the back so that each finish is compared with its original neighbour. With 4,
        // 5, 6, where 5 links to 4 and 6 to 5, both go and 4 stays; from the front, 6 would be
        // compared with 4 and kept.
        for (size_t i = found.size(); i-- > 1;) {
            if (!c->GetItemInList(32, rec, -1, found[i], file)) continue;
            int16_t link;
            std::memcpy(&link, rec + kModelChoiceLink, 2);
            if (link == found[i - 1]) found.erase(found.begin() + long(i));
        }
    }
    // Ranks and records are added in step, so the same index in both lists means the same finish.
    for (int16_t r : found) {
        if (!ranks->AddItem(&r)) return 0;
        if (!records) continue;
        uint8_t rec[kChoiceSize];
        if (!c->GetItemWithTranslation(rec, choices, -1, r, file) || !records->AddItem(rec))
            return 0;
    }
    return 1;
}

} // namespace

int FAM25_GetModelFinishesOfType(const CATALOG* catalogue, int finishType, LSSHORT* ranks,
                                 LIST* records, HFILE file) {
    return catalogue ? Finishes(catalogue, 29, finishType, ranks, records, file) : 0;
}

int FAM25_GetBlockFinishesOfType(const CATALOG* catalogue, int finishType, LSSHORT* ranks,
                                 LIST* records, HFILE file) {
    return catalogue ? Finishes(catalogue, 18, finishType, ranks, records, file) : 0;
}
