/*
 * Appends an item to cluster list 44 or removes one by rank, refusing a null catalogue or a rank
 * outside the list, and reports 1 or 0.
 */
#include "engine/catalog/seam_wizard30.h"

int CTF1(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes) {
    if (!catalogue || !record) return 0;
    return catalogue->InsertItemInCluster(44, record, nullptr, nullptr, finishTypes, 0, -1) ? 1 : 0;
}

int CTF5(CATALOG* catalogue, int rank) {
    if (!catalogue) return 0;
    const LIST* families = catalogue->UseList(44);
    if (!families || rank < 0 || rank >= families->count) return 0;
    return catalogue->RemoveItemsInCluster(44, 0, rank, 1) ? 1 : 0;
}
