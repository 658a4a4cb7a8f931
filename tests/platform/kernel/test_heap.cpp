#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <random>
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

// Large blocks live in mappings of their own that go back to a kept set when freed: a block
// that reuses one must still read as zeroes where it was asked zeroed, keep its contents
// through growth and shrinking, and be found again from its address.
TEST(GlobalHeap, LargeBlocksReuseFreedMemoryYetReadZeroedWhereAsked) {
    const SIZE_T large = SIZE_T(3) << 20;
    HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 2 * large);
    ASSERT_NE(dirty, 0u);
    std::memset(GlobalLock(dirty), 0xCD, 2 * large);
    GlobalUnlock(dirty);
    ASSERT_EQ(GlobalFree(dirty), 0u);

    HGLOBAL h = GlobalAlloc(GHND, large);
    ASSERT_NE(h, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalHandle(p), h);
    size_t nonZero = 0;
    for (SIZE_T i = 0; i < large; ++i)
        nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    std::memset(p, 0x5A, large);
    GlobalUnlock(h);

    // Shrinking in place, then growing with zeroing past the old size.
    ASSERT_EQ(GlobalReAlloc(h, large - 100, GMEM_MOVEABLE), h);
    ASSERT_EQ(GlobalReAlloc(h, 4 * large, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[large - 101], 0x5A);
    nonZero = 0;
    for (SIZE_T i = large - 100; i < 4 * large; ++i)
        nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(h), 4 * large);

    // Far below its room: back to a small block, contents kept.
    ASSERT_EQ(GlobalReAlloc(h, 1000, GMEM_MOVEABLE), h);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(p[999], 0x5A);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0u);
}

// A large block shrunk far below its room gives its tail back; grown again, it grows where it
// stands into that memory (no copy, no fresh pages), keeps its contents and reads zero past
// them where asked, though that memory still held the old bytes.
TEST(GlobalHeap, LargeBlockGrowsInPlaceIntoTheMemoryItGaveBack) {
    const SIZE_T mb = SIZE_T(1) << 20;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 15 * mb);
    ASSERT_NE(h, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xEE, 15 * mb);
    std::memset(p, 0x11, 3 * mb);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 3 * mb, GMEM_MOVEABLE), h);
    for (SIZE_T size : {5 * mb, 7 * mb, 11 * mb}) {
        ASSERT_EQ(GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
        auto* q = static_cast<unsigned char*>(GlobalLock(h));
#if !defined(__SANITIZE_ADDRESS__) // there large blocks stay in malloc, which moves them
        EXPECT_EQ(q, p) << "moved at " << size;
#endif
        EXPECT_EQ(GlobalHandle(q), h);
        size_t wrong = 0;
        for (SIZE_T i = 0; i < 3 * mb; ++i)
            wrong += q[i] != 0x11;
        for (SIZE_T i = 3 * mb; i < size; ++i)
            wrong += q[i] != 0;
        EXPECT_EQ(wrong, 0u) << "at " << size;
        GlobalUnlock(h);
    }
    EXPECT_EQ(GlobalFree(h), 0u);
}

// A large block whose growth the system cannot re-map (a kept range over several mappings) is
// copied instead: contents kept, zeroes past them where asked, found again from its new
// address and no longer from the old one.
TEST(GlobalHeap, LargeBlockGrowsByCopyWhenTheSystemRefusesToRemap) {
    const SIZE_T large = SIZE_T(5) << 20;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, large);
    ASSERT_NE(h, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (SIZE_T i = 0; i < large; ++i)
        p[i] = static_cast<unsigned char>(i * 7);
    GlobalUnlock(h);

    platform::HeapInjectRemapFailures(1);
    ASSERT_EQ(GlobalReAlloc(h, 3 * large, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    platform::HeapClearFailures();
    auto* q = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(GlobalHandle(q), h);
    if (q != p) {
        EXPECT_EQ(GlobalHandle(p), 0u);
    }
    size_t wrong = 0;
    for (SIZE_T i = 0; i < large; ++i)
        wrong += q[i] != static_cast<unsigned char>(i * 7);
    for (SIZE_T i = large; i < 3 * large; ++i)
        wrong += q[i] != 0;
    EXPECT_EQ(wrong, 0u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(h), 3 * large);
    EXPECT_EQ(GlobalFree(h), 0u);
}

// Blocks of every size, from a few bytes to several huge pages, allocated, grown, shrunk and
// freed at random, read the same as plain byte arrays handled the straightforward way.
TEST(GlobalHeap, RandomGrowthAndShrinkMatchPlainArrays) {
    std::mt19937 random(20261214);
    struct Model {
        HGLOBAL h = 0;
        std::vector<unsigned char> bytes;
    };
    std::vector<Model> blocks(12);
    const size_t before = platform::HeapLiveBlocks();
    auto size = [&] {
        switch (random() % 4) {
        case 0:
            return SIZE_T(random() % 64);
        case 1:
            return SIZE_T(random() % 100000);
        default:
            return SIZE_T(random() % (SIZE_T(9) << 20));
        }
    };
    auto matches = [](const Model& m) {
        if (GlobalSize(m.h) != m.bytes.size()) return false;
        const auto* p = static_cast<const unsigned char*>(GlobalLock(m.h));
        const bool same =
            p && GlobalHandle(p) == m.h && std::memcmp(p, m.bytes.data(), m.bytes.size()) == 0;
        GlobalUnlock(m.h);
        return same;
    };
    for (int step = 0; step < 400; ++step) {
        Model& m = blocks[random() % blocks.size()];
        const SIZE_T n = size();
        const bool zero = random() % 2;
        if (!m.h) {
            m.h = GlobalAlloc(zero ? GHND : GMEM_MOVEABLE, n);
            ASSERT_NE(m.h, 0u);
            auto* p = static_cast<unsigned char*>(GlobalLock(m.h));
            if (!zero) std::memset(p, 0, n); // bytes of a block not zeroed are not defined
            GlobalUnlock(m.h);
            m.bytes.assign(n, 0);
        } else if (random() % 5 == 0) {
            ASSERT_TRUE(matches(m)) << "step " << step;
            ASSERT_EQ(GlobalFree(m.h), 0u);
            m.h = 0;
            continue;
        } else {
            ASSERT_EQ(GlobalReAlloc(m.h, n, zero ? GMEM_MOVEABLE | GMEM_ZEROINIT : GMEM_MOVEABLE),
                      m.h);
            const SIZE_T old = m.bytes.size();
            m.bytes.resize(n, 0);
            if (!zero && n > old) {
                auto* p = static_cast<unsigned char*>(GlobalLock(m.h));
                std::memset(p + old, 0, n - old);
                GlobalUnlock(m.h);
            }
        }
        // A stretch of the block written with a pattern of this step.
        if (!m.bytes.empty()) {
            const SIZE_T at = random() % m.bytes.size();
            const SIZE_T len = std::min<SIZE_T>(m.bytes.size() - at, 1 + random() % 70000);
            auto* p = static_cast<unsigned char*>(GlobalLock(m.h));
            for (SIZE_T i = at; i < at + len; ++i)
                p[i] = m.bytes[i] = static_cast<unsigned char>(step + i);
            GlobalUnlock(m.h);
        }
        ASSERT_TRUE(matches(m)) << "step " << step;
    }
    for (Model& m : blocks)
        if (m.h) {
            EXPECT_TRUE(matches(m));
            GlobalFree(m.h);
        }
    EXPECT_EQ(platform::HeapLiveBlocks(), before);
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
