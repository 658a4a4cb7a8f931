// Reading a cluster list (VLIST) file every way the engine does, for the damaged-file tests and
// the VLIST fuzz target: whole (ReadWithHeader, then checked or repaired as the engine does
// before trusting descriptors) and left in the open file, where every query goes through the
// handle. Nothing here asserts: the readers must refuse or survive whatever the file holds.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace testsupport {

// `n` clusters of up to four items in a list of 4-byte items, as the seeds and good files hold.
inline void FillClusters(VLIST& v, int n) {
    for (int c = 0; c < n; ++c) {
        int32_t items[5] = {c, c + 1, c + 2, c + 3, c + 4};
        v.AddCluster(items, c % 5);
    }
}

// Every query a reader of a cluster list makes, on memory (file 0) or through an open file.
inline void WalkClusters(const VLIST& v, HFILE file) {
    LIST cluster;
    cluster.Create(4, v.items.itemSize > 0 ? v.items.itemSize : 1);
    int32_t rank = 0, pos = 0;
    std::vector<char> item(size_t(std::max<int>(v.items.itemSize, 1)));
    char* buffer = item.data();
    const int n = v.clusters.count;
    for (int r : {0, 1, n / 2, std::max(n, 1) - 1, n, -1}) {
        v.GetCluster(&cluster, r, file);
        {
            VLIST some;
            some.Create(3, v.items.itemSize > 0 ? v.items.itemSize : 1, 2);
            v.GetClusters(&some, r, 2, file);
            some.Destroy();
        }
        v.GetClusterNb(r, file);
        v.GetClusterPtr(r, file);
        v.GetItemInCluster(buffer, r, 0, file);
        v.GetItemFieldInCluster(buffer, r, 0, 0, 1, file);
        v.GetItemsInCluster(buffer, r, 0, 1, file);
        v.ClusterAndItemToItem(r, 0, file);
    }
    for (int i : {0, 1, v.items.count / 2, std::max(v.items.count, 1) - 1, v.items.count, -1}) {
        v.GetClusterRank(i, file);
        v.ItemToClusterAndItem(i, &rank, &pos, file);
    }
    if (!file) {
        for (int r = 0; r < n && r < 8; ++r) {
            int32_t count = 0;
            v.UseCluster(r, &count);
            v.UseItemInCluster(r, 0);
        }
        LIST all;
        all.Create(4, 1);
        v.UseAllClusters(&all);
        all.Destroy();
        VLIST copy;
        copy.Create(3, v.items.itemSize > 0 ? v.items.itemSize : 1, 2);
        copy.Copy(&v);
        copy.Destroy();
    }
    cluster.Destroy();
}

// The open file `f` read whole, then its headers alone with the descriptors and items left
// in the file.
inline void ReadVlistEveryWay(HFILE f) {
    _llseek(f, 0, 0);
    {
        VLIST v;
        v.Create(3, 4, 2);
        if (v.ReadWithHeader(f)) {
            // Descriptors read from a file are checked before the list is trusted.
            if (v.CheckClusters()) WalkClusters(v, 0);
            v.RepairClusters();
            WalkClusters(v, 0);
        }
        v.Destroy();
    }
    VLIST lazy{};
    _llseek(f, 0, 0);
    if (_lread(f, &lazy.clusters, 20) == 20) {
        lazy.clusters.data = 20;
        const int64_t itemsHeader = 20 + int64_t(lazy.clusters.count) * 8;
        if (itemsHeader >= 0 && itemsHeader < INT32_MAX &&
            _llseek(f, LONG(itemsHeader), 0) == LONG(itemsHeader) &&
            _lread(f, &lazy.items, 20) == 20) {
            lazy.items.data = uint32_t(itemsHeader + 20);
            WalkClusters(lazy, f);
        }
    }
}

} // namespace testsupport
