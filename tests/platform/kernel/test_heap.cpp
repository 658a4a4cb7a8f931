#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(HandleTable, IdsAreNeverZeroPositiveAndStaleIdsAreRefused) {
    platform::HandleTable<std::string> table;
    std::set<uint32_t> ids;
    for (int i = 0; i < 200; ++i) {
        uint32_t id = table.Add("x" + std::to_string(i));
        ASSERT_NE(id, 0u);
        ASSERT_LT(int32_t(id), INT32_MAX);
        ASSERT_GT(int32_t(id), 0);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200u);
    uint32_t first = *ids.begin();
    ASSERT_NE(table.Get(first), nullptr);
    EXPECT_TRUE(table.Remove(first));
    EXPECT_EQ(table.Get(first), nullptr);
    EXPECT_FALSE(table.Remove(first));
    // Reusing every slot many times over never brings the old id back to life.
    for (int i = 0; i < 5000; ++i) {
        uint32_t id = table.Add("y");
        ASSERT_NE(id, first);
        table.Remove(id);
    }
    EXPECT_EQ(table.Get(first), nullptr);
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.Get(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(table.Size(), 199u);
}

// Reads of live ids take no lock: readers keep finding their own values, and never a stale
// one, while another thread adds and removes ids (the table grows new chunks meanwhile).
TEST(HandleTable, ReadersSeeLiveValuesWhileAnotherThreadAddsAndRemoves) {
    platform::HandleTable<uint64_t> table;
    std::vector<uint32_t> kept;
    for (uint64_t i = 0; i < 100; ++i) kept.push_back(table.Add(i * 7));
    const uint32_t stale = table.Add(1);
    ASSERT_TRUE(table.Remove(stale));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                for (size_t i = 0; i < kept.size(); ++i) {
                    const uint64_t* v = table.Get(kept[i]);
                    if (!v || *v != i * 7) ++wrong;
                }
                if (table.Get(stale)) ++wrong;
            }
        });
    std::vector<uint32_t> churn;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 3000; ++i) churn.push_back(table.Add(uint64_t(i)));
        for (uint32_t id : churn) ASSERT_TRUE(table.Remove(id));
        churn.clear();
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(table.Size(), kept.size());
}

// A block keeps room when it grows: growing again inside it does not move the data, and
// the size reported is the size asked for, never the room.
TEST(GlobalHeap, GrowthKeepsRoomWithoutChangingTheSizeReported) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1000);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(GlobalReAlloc(h, 1001, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 1001u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    std::memset(p, 0xAB, 1001);
    GlobalUnlock(h);
    // Shrinking a little and growing back with zeroing: the room is reused, the new bytes
    // are zeroes even though the block held other bytes there before.
    ASSERT_EQ(GlobalReAlloc(h, 900, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 900u);
    ASSERT_EQ(GlobalReAlloc(h, 1200, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto* q = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(q, p);
    EXPECT_EQ(q[899], 0xAB);
    EXPECT_EQ(q[900], 0);
    EXPECT_EQ(q[1199], 0);
    EXPECT_EQ(GlobalHandle(q), h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(h), 1200u);
    // A block shrunk far below its room gives the memory back and keeps its contents.
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    auto* r = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(r[9], 0xAB);
    EXPECT_EQ(GlobalHandle(r), h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST(GlobalHeap, AllocLockReallocKeepsContentsAndFreeInvalidates) {
    size_t before = platform::HeapLiveBlocks();
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    std::memcpy(p, "0123456789abcdef", 16);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(h), 16u);

    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    EXPECT_EQ(p[16], 0);
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalHandle(p + 1), 0u);
    GlobalUnlock(h);

    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(platform::HeapLiveBlocks(), before);
}

TEST(GlobalHeap, InjectedFailuresFailAllocationsAndGrowthButNotShrink) {
    HGLOBAL keep = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(keep, 0u);
    platform::HeapInjectFailures(1, 2);
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8); // skipped: succeeds
    EXPECT_NE(a, 0u);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalReAlloc(keep, 128, GMEM_MOVEABLE), 0u);
    EXPECT_EQ(GlobalSize(keep), 64u); // unchanged after a failed growth
    EXPECT_EQ(GlobalReAlloc(keep, 32, GMEM_MOVEABLE), keep);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8); // the failures are used up
    EXPECT_NE(b, 0u);
    platform::HeapClearFailures();
    GlobalFree(a);
    GlobalFree(b);
    GlobalFree(keep);
}

TEST(GlobalHeap, LockCountsAndFlags) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalLock(h);
    GlobalLock(h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GlobalFlags(12345678), GMEM_INVALID_HANDLE);
    GlobalFree(h);
}

} // namespace
