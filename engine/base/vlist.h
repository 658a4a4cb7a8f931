// VLIST: a list of variable-length clusters of fixed-size items. All items lie back to back
// in one item LIST; a second LIST holds one INDEX descriptor per cluster (where its items
// start, how many there are). Cluster 0 starts at item 0, each next cluster starts where the
// previous one ends and the last one ends at the item count; a cluster may be empty.
//
// The 40-byte record is the two 20-byte LIST headers, cluster list first, so it reads and
// writes byte for byte. A VLIST whose headers were read from a file without their blocks is
// used through the operations taking a file handle (> 0): the two data fields then hold the
// file offsets of the first descriptor and the first item.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "platform/kernel/types.h"

#include <cstdint>

#pragma pack(push, 1)

// Cluster descriptor: index of the cluster's first item in the item list, and its item count.
struct INDEX {
    int32_t first;
    int32_t count;
};

struct ORVEX_API VLIST {
    LIST clusters; // INDEX descriptors, item size 8, grow step = cluster step
    LIST items;    // the items, grow step = cluster step x items per cluster

    // Life and files
    void Create(int clusterStep, int itemSize, int itemsPerCluster);
    int Alloc();
    int AllocWithSizes(int clusterStep, int itemSize, int itemsPerCluster);
    void Destroy();
    int Clear();
    int Copy(const VLIST* other);
    int Concat(const VLIST* other, HFILE fileHandle);
    int Write(HFILE fileHandle) const;
    int AllocAndRead(HFILE fileHandle);
    int Read(HFILE fileHandle);
    int WriteWithHeader(HFILE fileHandle) const;
    int WriteWithHeaderAndClear(HFILE fileHandle);
    int ReadWithHeader(HFILE fileHandle);
    int CheckClusters();
    int RepairClusters();

    // Clusters (ranks from 0)
    int AddCluster(const void* items, int n);
    void* NewCluster(int n);
    int InsertCluster(const void* items, int n, int rank);
    int PutCluster(const void* items, int n, int rank);
    void* SetClusterNb(int rank, int n);
    int ReplaceClusters(int rank, int n, const INDEX* descriptors, int m, const void* items);
    int ClearCluster(int rank);
    int ClearClusters(int rank, int n);
    int RemoveCluster(int rank);
    int RemoveClusters(int rank, int n);
    int RemoveLastCluster();
    int RemoveClusterRanges(const int32_t* ranks, const int32_t* counts, int n);
    int DuplicateClusters(int rank, int n);
    int MoveCluster(int from, int before);
    int ReorderClusters(const int32_t* ranks);
    int ReverseCluster(int rank);
    int SortCluster(const LSTKEY* keys, int keyCount, int rank);

    // Reading clusters
    int GetCluster(LIST* target, int rank, HFILE fileHandle) const;
    int GetClusters(VLIST* target, int rank, int n, HFILE fileHandle) const;
    int GetClusterNb(int rank, HFILE fileHandle) const;
    int GetClusterPtr(int rank, HFILE fileHandle) const;
    int GetItemNbInClusters(int rank, int n) const;
    void* UseCluster(int rank, int32_t* count) const;
    void* UseCluster(INDEX* descriptor, int rank) const;
    void* UseClusters(int rank, int n, int32_t* count) const;
    int UseAllClusters(LIST* target) const;
    int FindCluster(const void* items, int n, int ignoreCase) const;

    // Items of a cluster (positions inside the cluster from 0)
    int AddItemInCluster(const void* item, int rank);
    int AddItemsInCluster(const void* items, int n, int rank);
    int InsertItemsInCluster(const void* items, int n, int rank, int pos);
    int AddItemUnicInCluster(const void* item, int rank);
    int ReplaceItemsInCluster(int rank, int pos, int n, const void* items, int m);
    int MoveItemToCluster(int fromRank, int fromPos, int toRank, int toPos);
    int RemoveItemInCluster(int rank, int pos);
    int RemoveItemsInCluster(int rank, int pos, int n);
    int PutItemInCluster(const void* item, int rank, int pos);
    int GetItemInCluster(void* buffer, int rank, int pos, HFILE fileHandle) const;
    int GetItemFieldInCluster(void* buffer, int rank, int pos, int fieldOffset, int n,
                              HFILE fileHandle) const;
    int GetItemsInCluster(void* buffer, int rank, int pos, int n, HFILE fileHandle) const;
    void* UseItemInCluster(int rank, int pos) const;
    int FindItemInCluster(const void* key, int rank, int fieldOffset, int length) const;

    // Whole-list items
    int AddLastItem(const void* item);
    int AddLastItems(const void* items, int n);
    int RemoveLastItem();
    int RemoveItem(int index);
    int AddLastItemAndCluster(const void* item, VLIST* other, const void* items, int n);

    // Index mapping
    int GetClusterRank(int index, HFILE fileHandle) const;
    int ItemToClusterAndItem(int index, int32_t* rank, int32_t* pos, HFILE fileHandle) const;
    int ClusterAndItemToItem(int rank, int pos, HFILE fileHandle) const;

    // Building from outside data (item size 1: one NUL-terminated text per cluster)
    int FillWithFilesNameOfDir(const char* folder, const char* pattern);
    int FillWithFilesNameOfDirEx(const char* folder, const char* pattern, int folders, int depth);
    int AddTokenClusters(const char* text, char separator);

  private:
    int ReadIndex(INDEX* out, int rank, HFILE fileHandle) const;
    int ReadValidIndex(INDEX* out, int rank, HFILE fileHandle) const;
    INDEX* Descriptors() const;
    void ShiftFirsts(int fromRank, int delta);
    void ChainFirsts(int fromRank, int toRank);
    int ItemStart(int rank) const;
    int FillDir(const char* folder, const char* pattern, int folders, int depth);
};

#pragma pack(pop)

static_assert(sizeof(INDEX) == 8);
static_assert(sizeof(VLIST) == 40);

// The rank remembered by the last successful search of VLIST::GetClusterRank (-1: none); it
// is shared by every VLIST and never changes an answer. The reset is for tests.
int VLIST_RememberedClusterRank();
void VLIST_ResetRememberedClusterRank();

// A VLIST created here and destroyed on every way out.
struct ScopedVList {
    VLIST v;
    ScopedVList(int step, int size, int perCluster) { v.Create(step, size, perCluster); }
    ~ScopedVList() { v.Destroy(); }
    ScopedVList(const ScopedVList&) = delete;
    ScopedVList& operator=(const ScopedVList&) = delete;
};
