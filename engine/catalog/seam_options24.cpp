/*
 * Looks up which block finish types offer a choice and replaces a type together with its choices.
 * Both work on the records of list 18 and the clusters of list 20, where one rank means the same
 * type.
 */
#include "engine/catalog/seam_options24.h"

#include <vector>

int CTBC6(CATALOG* catalogue, int rank, LSSHORT* out) {
    if (!catalogue || rank < 0) return -1;
    const VLIST* v = catalogue->UseVList(20);
    const LIST* types = catalogue->UseList(18);
    if (!v || !types) return -1;
    const HFILE file = catalogue->IsOnDemand() ? catalogue->fileHandle : 0;
    std::vector<int16_t> plain, generic;
    for (int t = 0; t < v->clusters.count && t < types->count; ++t) {
        const int n = v->GetClusterNb(t, file);
        for (int i = 0; i < n; ++i) {
            int16_t r = -1;
            if (!v->GetItemInCluster(&r, t, i, file) || r != rank) continue;
            uint8_t head[32] = {};
            types->GetItem(head, t, file);
            ((head[31] & 0x01) ? generic : plain).push_back(int16_t(t));
            // One hit is enough, so a type that lists the choice twice counts once.
            break;
        }
    }
    const std::vector<int16_t>& found = plain.empty() ? generic : plain;
    if (out) {
        out->Clear();
        for (int16_t t : found)
            out->AddItem(&t);
    }
    if (found.empty()) return -1;
    // Results stay distinct: -1 means none, and several types start at -2.
    return found.size() == 1 ? found[0] : -int(found.size());
}

int D2122(CATALOG* catalogue, const void* record, const LSSHORT* finishes, int rank) {
    if (!catalogue || !record || !finishes || catalogue->IsOnDemand()) return 0;
    LIST* types = catalogue->UseList(18);
    VLIST* v = catalogue->UseVList(20);
    if (!types || !v || rank < 0 || rank >= types->count || rank >= v->clusters.count) return 0;
    // The choices are written before the record, so a refused cluster leaves the record unchanged.
    if (!v->PutCluster(finishes->count ? finishes->UseItems() : nullptr, finishes->count, rank))
        return 0;
    return types->PutItem(record, rank, 0);
}
