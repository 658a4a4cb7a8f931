#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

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
