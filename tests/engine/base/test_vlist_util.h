// Helpers of the VLIST tests: building lists of int32 items from cluster tables, reading
// them back, and checking that descriptors and items agree.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/vlist.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

inline bool operator==(const INDEX& a, const INDEX& b) {
    return a.first == b.first && a.count == b.count;
}
inline void PrintTo(const INDEX& d, std::ostream* os) {
    *os << "{" << d.first << "," << d.count << "}";
}

namespace vlist_test {

using Clusters = std::vector<std::vector<int32_t>>;

// Out-of-memory boxes are counted instead of written out.
inline int g_boxes = 0;
inline int CountBox(const char*, const char*, unsigned) {
    ++g_boxes;
    return 1;
}

inline void Fill(VLIST& v, const Clusters& clusters) {
    for (const auto& c : clusters)
        ASSERT_EQ(v.AddCluster(c.empty() ? nullptr : c.data(), int(c.size())), 1);
}

inline std::vector<INDEX> Descriptors(const VLIST& v) {
    std::vector<INDEX> out(size_t(v.clusters.count));
    for (int k = 0; k < v.clusters.count; ++k)
        EXPECT_EQ(v.clusters.GetItem(&out[k], k, 0), 1);
    return out;
}

inline std::vector<int32_t> Items(const VLIST& v) {
    std::vector<int32_t> out(size_t(v.items.count));
    if (!out.empty()) {
        EXPECT_EQ(v.items.GetItems(out.data(), 0, int(out.size()), 0), 1);
    }
    return out;
}

// The clusters as the descriptors cut the item list (descriptors must be consistent).
inline Clusters Contents(const VLIST& v) {
    Clusters out;
    std::vector<int32_t> all = Items(v);
    for (const INDEX& d : Descriptors(v))
        out.emplace_back(all.begin() + d.first, all.begin() + d.first + d.count);
    return out;
}

// Cluster 0 starts at 0, each next one where the previous ends, the last ends at the count.
inline ::testing::AssertionResult Consistent(const VLIST& v) {
    int64_t end = 0;
    std::vector<INDEX> d = Descriptors(v);
    for (size_t k = 0; k < d.size(); ++k) {
        if (d[k].first != end || d[k].count < 0)
            return ::testing::AssertionFailure() << "cluster " << k << " is {" << d[k].first << ","
                                                 << d[k].count << "}, expected first " << end;
        end += d[k].count;
    }
    if (!d.empty() && end != v.items.count)
        return ::testing::AssertionFailure()
               << "clusters end at " << end << ", items " << v.items.count;
    if (d.empty() && v.items.count != 0)
        return ::testing::AssertionFailure() << v.items.count << " items without cluster";
    return ::testing::AssertionSuccess();
}

// Writes descriptors straight into the cluster block (damaged lists).
inline void SetDescriptor(VLIST& v, int rank, INDEX d) {
    ASSERT_EQ(v.clusters.PutItem(&d, rank, 0), 1);
}

class VlistTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VLIST_ResetRememberedClusterRank();
        g_boxes = 0;
        orvex::SetMessageBoxHook(CountBox);
        platform::HeapClearFailures();
        std::memset(&v, 0, sizeof v);
        v.Create(4, int(sizeof(int32_t)), 3);
    }
    void TearDown() override {
        platform::HeapClearFailures();
        v.Destroy();
        orvex::SetMessageBoxHook(nullptr);
    }
    VLIST v;
};

// A fresh host folder per test case (test cases run in parallel processes).
class VlistFileTest : public VlistTest {
  protected:
    void SetUp() override {
        VlistTest::SetUp();
        folder = testsupport::MakeTestFolder("vlist");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        VlistTest::TearDown();
    }
    // Engine form of a host path inside the test folder.
    std::string Engine(const std::string& relative = "") const {
        std::string host = relative.empty() ? folder.string() : (folder / relative).string();
        return platform::EnginePath(host);
    }
    void Touch(const std::string& relative) {
        std::filesystem::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative) << "x";
    }
    std::filesystem::path folder;
};

} // namespace vlist_test
