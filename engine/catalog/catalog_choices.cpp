#include "engine/catalog/catalog_choices.h"

// Removes a block finish type and its group of choices' ranks; the choices and the ranks
// that point past it belong to the finish module.
int CATALOG::RemoveBlockFinishType(int rank) {
    LIST* types = UseList(18);
    if (rank < 0 || rank >= types->count) return 0;
    if (VLIST* groups = UseVList(20); groups && rank < groups->clusters.count)
        groups->RemoveCluster(rank);
    return types->RemoveItem(rank);
}

// The first block finish type whose finishes (lists 19/20) hold the choice; -1.
int CATALOG::GetFirstBlockChoiceOption(int choice) const {
    const VLIST* v = UseVList(20);
    if (!v || choice < 0) return -1;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    for (int t = 0; t < v->clusters.count; ++t) {
        const int n = v->GetClusterNb(t, file);
        for (int i = 0; i < n; ++i) {
            int16_t value;
            if (v->GetItemInCluster(&value, t, i, file) && value == choice) return t;
        }
    }
    return -1;
}
