// Bringing a folder tree up to date from another: times, catalogues and their folders,
// prefixes, the log of refused catalogues, and cancelling.
#include "test_file_support.h"

#include "engine/base/disk.h"
#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog_probe.h"
#include "platform/kernel/filetime.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the one-way update of folder dst from folder src, run through DIR_SynchronizeOnDir. A
// test creates sources with fixed write times, calls Run, then compares the number of files
// copied, the files in dst, the cancel flag and the log. Copies keep the source's time, so
// repeated runs in one test build on each other: what the first has copied, the next leaves alone
// unless a source has become newer. CatalogueBytes makes headers that are accepted or refused
// according to the lowest bit of its argument.
std::string CatalogueBytes(uint32_t extendedFlags) {
    std::vector<uint8_t> h(kCatalogHeaderSize + 10, 0);
    const uint16_t magic = 0xFEDC, format = 6, version = 43;
    std::memcpy(&h[0], &magic, 2);
    std::memcpy(&h[2], &format, 2);
    std::memcpy(&h[1272], &version, 2);
    std::memcpy(&h[1330], &extendedFlags, 4);
    return std::string(reinterpret_cast<const char*>(h.data()), h.size());
}

class Sync : public filetest::FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        // Run passes this list on each call, so it has to exist before the first one. Texts of
        // several runs in one test add up in it.
        log.Create(kLsCharStep, 1);
        MakeFolder("dst");
    }
    void TearDown() override {
        log.Destroy();
        // The hook is global and the progress test leaves it installed, so it is taken away here.
        orvex::SetProgressTextHook(nullptr);
        FileTest::TearDown();
    }
    // A source file with a given last-write time (seconds after 2001-09-09).
    void Source(const std::string& relative, const std::string& bytes = "x", int64_t at = 0) {
        Put("src/" + relative, bytes);
        SetTime("src/" + relative, at);
    }
    void SetTime(const std::string& relative, int64_t at) {
        FILETIME t = platform::FileTimeFromUnix(1000000000 + at);
        // A failed assertion leaves only this helper; the calling test goes on with the wrong
        // time.
        ASSERT_EQ(FILE_SetUpdatingDate(Eng(relative).c_str(), &t), 1) << relative;
    }
    int Run(const char* mask, int recurse, const char* prefix = nullptr, HWND window = 0) {
        // Neither 0 nor 1, so a test that checks the flag also sees that the call has set it.
        cancelled = 77;
        return DIR_SynchronizeOnDir(Eng("dst").c_str(), Eng("src").c_str(), mask, prefix, recurse,
                                    &cancelled, &log, window);
    }
    std::string Log() const {
        const char* text = static_cast<const char*>(log.UseItems());
        return text ? std::string(text) : std::string();
    }
    LIST log;
    int cancelled = 0;
};

TEST_F(Sync, CopiesMissingAndOlderFilesOnly) {
    Source("a.txt");
    Source("b.dat");
    Source("sub/c.txt");
    Source("dot.dir/d.txt");
    // Counts a.txt and sub/c.txt; b.dat does not match the mask.
    EXPECT_EQ(Run("*.txt", 1), 2);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(Exists("dst/a.txt"));
    EXPECT_TRUE(Exists("dst/sub/c.txt"));
    EXPECT_FALSE(Exists("dst/b.dat"));
    EXPECT_FALSE(Exists("dst/dot.dir")); // folders with a dot are not walked

    // The same last-write time: nothing to do.
    EXPECT_EQ(Run("*.txt", 1), 0);

    // A newer source is copied again; an older one is not.
    Source("a.txt", "newer", 60);
    Source("sub/c.txt", "older", -60);
    // The copies are at time 0. a.txt at 60 is newer and replaces its copy, while c.txt at -60 is
    // older and leaves "x" in place.
    EXPECT_EQ(Run("*.txt", 1), 1);
    EXPECT_EQ(Bytes("dst/a.txt"), "newer");
    EXPECT_EQ(Bytes("dst/sub/c.txt"), "x");
    EXPECT_TRUE(Log().empty());
}

TEST_F(Sync, WithoutRecursionOnlyTheFolderItself) {
    Source("a.txt");
    Source("sub/c.txt");
    EXPECT_EQ(Run("*.*", 0), 1);
    EXPECT_TRUE(Exists("dst/a.txt"));
    EXPECT_FALSE(Exists("dst/sub"));
}

TEST_F(Sync, CataloguesTakeTheirFoldersAndRefusedOnesAreLogged) {
    Source("bad.cat", "not a catalogue");
    Source("closed.cat", CatalogueBytes(0x01));
    Source("closed/y.jpg");
    Source("good.CAT", CatalogueBytes(0x40));
    Source("good/tex.jpg");
    Source("good/inner/x.jpg");
    Source("good/inner/skip.dir/z.jpg");
    // The three are good.CAT, tex.jpg and inner/x.jpg. The folder named after a catalogue is
    // walked to its depth even with recursion off, and "*.cat" matches "CAT" as well.
    EXPECT_EQ(Run("*.cat", 0), 3);
    EXPECT_TRUE(Exists("dst/good.CAT"));
    EXPECT_TRUE(Exists("dst/good/tex.jpg"));
    EXPECT_TRUE(Exists("dst/good/inner/x.jpg"));
    EXPECT_FALSE(Exists("dst/good/inner/skip.dir"));
    EXPECT_FALSE(Exists("dst/bad.cat"));
    EXPECT_FALSE(Exists("dst/closed.cat"));
    EXPECT_FALSE(Exists("dst/closed"));
    // The break stands between entries, with none after the last. y.jpg has no entry of its own: a
    // refused catalogue's folder is skipped silently.
    EXPECT_EQ(Log(), Eng("src\\bad.cat") + "\r\n" + Eng("src\\closed.cat"));

    // An up-to-date catalogue still brings its folder up to date.
    Source("good/new.jpg");
    EXPECT_EQ(Run("*.cat", 0), 1);
    EXPECT_TRUE(Exists("dst/good/new.jpg"));
}

TEST_F(Sync, APrefixedCopyWithTheSameTimeIsLeftAlone) {
    Source("a.txt", "one");
    EXPECT_EQ(Run("*.txt", 0, "new_"), 1);
    EXPECT_EQ(Bytes("dst/new_a.txt"), "one");
    EXPECT_FALSE(Exists("dst/a.txt"));
    // The plain target is still missing, but the prefixed copy is as new as the source.
    EXPECT_EQ(Run("*.txt", 0, "new_"), 0);
    Source("a.txt", "two", 60);
    // At 60 the source is newer than the prefixed copy, which is the one compared and replaced.
    EXPECT_EQ(Run("*.txt", 0, "new_"), 1);
    EXPECT_EQ(Bytes("dst/new_a.txt"), "two");
}

struct Progress {
    std::vector<std::string> shown;
    // -1 matches no count, so nothing is cancelled; with 2, the second text shown asks to stop.
    int cancelAt = -1;
};
Progress g_progress;

// Stands in for the real progress display. The window 42 is just a number handed through, and 200
// is the item that the copy addresses.
int RecordProgress(HWND dialog, int item, const char* text) {
    EXPECT_EQ(dialog, 42u);
    EXPECT_EQ(item, 200);
    g_progress.shown.push_back(text);
    return int(g_progress.shown.size()) == g_progress.cancelAt ? 1 : 0;
}

TEST_F(Sync, TheWindowShowsEachFileAndMayCancel) {
    Source("a.txt");
    Source("b.txt");
    Source("c.txt");
    g_progress = {};
    g_progress.cancelAt = 2;
    orvex::SetProgressTextHook(RecordProgress);
    // The text comes before the copy: a.txt is shown and copied, b.txt is shown and then
    // cancelled, and c.txt is not reached.
    EXPECT_EQ(Run("*.txt", 0, nullptr, 42), 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(g_progress.shown, (std::vector<std::string>{Eng("src\\a.txt"), Eng("src\\b.txt")}));
    EXPECT_TRUE(Exists("dst/a.txt"));
    EXPECT_FALSE(Exists("dst/b.txt"));
    EXPECT_FALSE(Exists("dst/c.txt"));

    // Without a window nothing is shown and nothing cancels.
    g_progress = {};
    // Copies b.txt and c.txt, since a.txt is up to date from the cancelled run. The hook is still
    // installed, so the empty list shows that it was not called.
    EXPECT_EQ(Run("*.txt", 0), 2);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(g_progress.shown.empty());
}

TEST_F(Sync, MissingSourceCopiesNothing) {
    // The cancel flag and the log may both be null.
    EXPECT_EQ(DIR_SynchronizeOnDir(Eng("dst").c_str(), Eng("none").c_str(), "*.*", nullptr, 1,
                                   nullptr, nullptr, 0),
              0);
    int flag = 77;
    EXPECT_EQ(
        DIR_SynchronizeOnDir(nullptr, Eng("src").c_str(), "*.*", nullptr, 1, &flag, nullptr, 0), 0);
    // A null target also copies nothing, yet the flag is still set to 0.
    EXPECT_EQ(flag, 0);
}

} // namespace
