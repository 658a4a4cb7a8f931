// VLIST::FillWithFilesNameOfDir(Ex): one cluster per path of a folder listing.
#include "test_vlist_util.h"

#include <algorithm>
#include <string>

using namespace vlist_test;

namespace {

// ---------------------------------------------------------------------------------------
// Folder listings

class VlistFolders : public VlistFileTest {
  protected:
    // The base class has to run first: it makes the folder that Touch writes into. The items of
    // paths are one byte wide, so a cluster holds the characters of one path.
    void SetUp() override {
        VlistFileTest::SetUp();
        paths.Create(8, 1, 32);
        // The dot in dot.dir is what the recursive cases turn on, and sub goes three levels deep
        // so that each depth limit cuts at a different file.
        for (const char* f : {"a.txt", "b.dat", "sub/c.txt", "sub/deep/d.txt",
                              "sub/deep/deeper/f.txt", "dot.dir/e.txt", "dot.dir/inner/g.txt"})
            Touch(f);
    }
    void TearDown() override {
        paths.Destroy();
        VlistFileTest::TearDown();
    }
    // The listed paths relative to the test folder, sorted, with '/' between folders.
    std::vector<std::string> Listed() const {
        // Works on a copy of each path, so the list stays as it was filled.
        std::vector<std::string> out;
        std::string base = Engine() + "\\";
        for (int k = 0; k < paths.clusters.count; ++k) {
            std::string p = static_cast<const char*>(paths.UseItemInCluster(k, 0));
            // A cluster counts the closing NUL too: a path of 20 characters takes 21 items.
            EXPECT_EQ(paths.GetClusterNb(k, 0), int(p.size()) + 1);
            EXPECT_EQ(p.compare(0, base.size(), base), 0) << p;
            p = p.substr(base.size());
            std::replace(p.begin(), p.end(), '\\', '/');
            out.push_back(p);
        }
        // Sorting keeps the comparison free of the order in which the folder was walked.
        std::sort(out.begin(), out.end());
        return out;
    }
    VLIST paths;
};

TEST_F(VlistFolders, FilesOfOneFolder) {
    ASSERT_EQ(paths.FillWithFilesNameOfDir(Engine().c_str(), "*.txt"), 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.txt"}));
    paths.Clear();
    // The folder may end with a backslash.
    ASSERT_EQ(paths.FillWithFilesNameOfDir((Engine() + "\\").c_str(), "*.*"), 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.txt", "b.dat"}));
}

TEST_F(VlistFolders, DepthLimitsTheWalk) {
    struct Case {
        int folders, depth;
        const char* pattern;
        std::vector<std::string> listed;
    } cases[] = {
        {0, 1, "*.txt", {"a.txt", "sub/c.txt"}},
        {0, 2, "*.txt", {"a.txt", "sub/c.txt", "sub/deep/d.txt"}},
        // No limit, but only sub-folders without a dot in their names.
        {0, -1, "*.txt", {"a.txt", "sub/c.txt", "sub/deep/d.txt", "sub/deep/deeper/f.txt"}},
        {1, 0, "*", {"dot.dir", "sub"}},
        {1, -1, "*", {"dot.dir", "sub", "sub/deep", "sub/deep/deeper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folders << " " << c.depth << " " << c.pattern);
        paths.Clear();
        ASSERT_EQ(paths.FillWithFilesNameOfDirEx(Engine().c_str(), c.pattern, c.folders, c.depth),
                  0);
        EXPECT_EQ(Listed(), c.listed);
    }
}

// A folder that does not exist counts as an empty listing, not as an error.
TEST_F(VlistFolders, MissingFolderListsNothing) {
    EXPECT_EQ(paths.FillWithFilesNameOfDirEx(Engine("none").c_str(), "*.*", 0, -1), 0);
    EXPECT_EQ(paths.clusters.count, 0);
}

TEST_F(VlistFolders, OutOfMemoryGives2003) {
    // Every heap request fails from here until the failures are cleared, so not even the first
    // path can be stored.
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(paths.FillWithFilesNameOfDirEx(Engine().c_str(), "*.txt", 0, -1), 2003);
    platform::HeapClearFailures();
    EXPECT_EQ(paths.clusters.count, 0);
    EXPECT_TRUE(Consistent(paths));
}

// v holds four-byte items, which cannot take a path byte by byte; the call gives 2002 and adds no
// cluster.
TEST_F(VlistFolders, ListsOfOtherItemSizesAreRefused) {
    EXPECT_EQ(v.FillWithFilesNameOfDir(Engine().c_str(), "*.txt"), 2002);
    EXPECT_EQ(v.clusters.count, 0);
}

} // namespace
