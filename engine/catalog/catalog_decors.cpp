// Decor lists: one cluster of 8-byte items per block (list 13) and per block choice (list 23).
// Category and rank come as unsigned 16-bit values, so a negative one is out of range.
#include "engine/catalog/catalog_decors.h"

#include "engine/catalog/catalog_blocks.h"

namespace {

// Edits and reads the decor items of blocks in list 13 and of block choices in list 23. The
// exported functions for blocks turn category and rank into a block rank, which is the cluster;
// those for choices use the choice number as the cluster directly. Both sets share the helpers
// Insert, Put, Get and Remove. Changes pass through Decors, which refuses a catalogue read on
// demand, while Get makes its own checks and still works there.
int BlockCluster(const CATALOG* c, int category, int rank) {
    if (!c) return -1;
    return CATALOG_BlockRank(c, int(uint16_t(category)), int(uint16_t(rank)));
}

// The 8-byte test keeps the copying of a DECORITEM in step with the items, and the cluster test
// covers the -1 of an unknown block.
VLIST* Decors(CATALOG* c, int list, int cluster) {
    VLIST* v = c ? c->UseVList(list) : nullptr;
    if (!v || v->items.itemSize != int(sizeof(DECORITEM)) || cluster < 0 ||
        cluster >= v->clusters.count || c->IsOnDemand())
        return nullptr;
    return v;
}

// Position -1 stands for the end, and the end itself is a valid position: four items accept 0 to
// 4. The exports that take a position refuse negative ones first, so their callers cannot append
// by passing -1.
int Insert(CATALOG* c, int list, int cluster, const DECORITEM* item, int position) {
    VLIST* v = Decors(c, list, cluster);
    if (!v || !item) return 0;
    const int n = v->GetClusterNb(cluster, 0);
    if (position == -1) position = n;
    if (position < 0 || position > n) return 0;
    return v->InsertItemsInCluster(item, 1, cluster, position);
}

int Put(CATALOG* c, int list, int cluster, const DECORITEM* item, int position) {
    VLIST* v = Decors(c, list, cluster);
    return v && item ? v->PutItemInCluster(item, cluster, position) : 0;
}

// Passes the file handle when the catalogue is on demand, so the item can come from the file.
int Get(CATALOG* c, int list, int cluster, DECORITEM* item, int position) {
    const VLIST* v = c ? c->UseVList(list) : nullptr;
    if (!v || !item || cluster < 0 || cluster >= v->clusters.count) return 0;
    return v->GetItemInCluster(item, cluster, position, c->IsOnDemand() ? c->fileHandle : 0);
}

int Remove(CATALOG* c, int list, int cluster, int position, int count) {
    VLIST* v = Decors(c, list, cluster);
    return v ? v->RemoveItemsInCluster(cluster, position, count) : 0;
}

} // namespace

int D2060(CATALOG* c, const DECORITEM* item, int category, int rank) {
    return Insert(c, 13, BlockCluster(c, category, rank), item, -1);
}
int D2061(CATALOG* c, const DECORITEM* item, int category, int rank, int position) {
    return position < 0 ? 0 : Insert(c, 13, BlockCluster(c, category, rank), item, position);
}
int D2062(CATALOG* c, const DECORITEM* item, int category, int rank, int position) {
    return Put(c, 13, BlockCluster(c, category, rank), item, position);
}
int D2063(CATALOG* c, DECORITEM* item, int category, int rank, int position) {
    return Get(c, 13, BlockCluster(c, category, rank), item, position);
}
int D2064(CATALOG* c, int category, int rank, int position, int count) {
    return Remove(c, 13, BlockCluster(c, category, rank), position, count);
}
int D2070(CATALOG* c, const DECORITEM* item, int choice) {
    return Insert(c, 23, choice, item, -1);
}
int D2071(CATALOG* c, const DECORITEM* item, int choice, int position) {
    return position < 0 ? 0 : Insert(c, 23, choice, item, position);
}
int D2072(CATALOG* c, const DECORITEM* item, int choice, int position) {
    return Put(c, 23, choice, item, position);
}
int D2073(CATALOG* c, DECORITEM* item, int choice, int position) {
    return Get(c, 23, choice, item, position);
}
int D2074(CATALOG* c, int choice, int position, int count) {
    return Remove(c, 23, choice, position, count);
}
