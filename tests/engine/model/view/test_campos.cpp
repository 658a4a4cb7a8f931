// Camera position lists and their text files: the exact text written, the positions read
// back, damaged and odd files, and failures that must leave files and lists as they were.
#include "engine/model/view/campos.h"
#include "platform/kernel/heap.h"
#include "tests/support/damage.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::ReadHostFile;

// The nine arguments fill the p array in order, and the list's text gives a position's values in
// that same order, with the flag as tenth column.
CAMPOS Pos(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return CAMPOS{{a, b, c, d, e, f, g, h, i}};
}

// Each test gets its own folder and an empty list made for CAMPOS items, and must end with as many
// live heap blocks as it started with.
class CamPos : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counted before the list is created, so the comparison in TearDown covers everything the
        // list and the test allocate from this heap.
        blocks_ = platform::HeapLiveBlocks();
        dir_ = testsupport::MakeTestFolder("campos");
        list.Create(4, int(sizeof(CAMPOS)));
    }
    void TearDown() override {
        // Injected failures are switched off first, so that a test that ends early cannot hand
        // them on to the next one.
        platform::HeapClearFailures();
        // The list is destroyed before the blocks are compared; memory it still held would
        // otherwise be reported as a leak.
        list.Destroy();
        std::filesystem::remove_all(dir_);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
    }

    std::string Path(const char* name) const { return dir_ + "/" + name; }
    // Binary mode keeps line breaks and NUL bytes exactly as given. The stream is a temporary, so
    // the file is flushed and closed by the time the function returns.
    void Write(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Replaces the whole list rather than adding to it. A failed ASSERT here leaves only this
    // helper: the calling test goes on with a shorter list.
    void Fill(const std::vector<CAMPOS>& items) {
        list.Destroy();
        list.Create(4, int(sizeof(CAMPOS)));
        for (const CAMPOS& c : items)
            ASSERT_EQ(list.AddItem(&c), 1);
    }
    // Returns copies, so a test can still compare them after the list has been destroyed or loaded
    // again.
    std::vector<CAMPOS> Items() const {
        std::vector<CAMPOS> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(*static_cast<const CAMPOS*>(list.UseItem(i)));
        return out;
    }
    // Loads a text given as a file; the load's result.
    int LoadText(const std::string& text) {
        // Every call overwrites the same file and leaves the list as it is beforehand, so repeated
        // calls also show that a load replaces the earlier positions instead of adding to them.
        const std::string path = Path("in.txt");
        Write(path, text);
        return list.Load(path.c_str());
    }

    LSCAMPOS list;
    std::string dir_;

  private:
    size_t blocks_ = 0;
};

// The floats are compared as doubles, so a tolerance of 0 asks for exact equality. Tests use 0
// where the values and their sums have an exact binary form.
void ExpectSame(const CAMPOS& got, const CAMPOS& want, double tolerance, const std::string& what) {
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(got.p[k], want.p[k], tolerance) << what << " value " << k;
}

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(CamPos, OnePositionIsOneAbsoluteLineWithoutBreak) {
    Fill({Pos(1, 2, 3, 4, 5, 6, 7, 8, 9)});
    const std::string path = Path("one.txt");
    ASSERT_EQ(list.Save(path.c_str()), 1);
    // Each value has six decimals and a tab after it; the closing flag is a whole number, with
    // neither tab nor line break behind it.
    EXPECT_EQ(ReadHostFile(path), "1.000000\t2.000000\t3.000000\t4.000000\t5.000000\t6.000000\t"
                                  "7.000000\t8.000000\t9.000000\t1");
}

TEST_F(CamPos, LaterPositionsAreDifferencesWithFlagZero) {
    // The second line holds second minus first: 2 - 1 = 1, 1 - 3 = -2, 4.5 - 4 = 0.5 and -1 - 9 =
    // -10. The third position repeats the second, so its line is all zeros yet must still be
    // written.
    Fill({Pos(1, 2, 3, 4, 5, 6, 7, 8, 9), Pos(2, 2, 1, 4.5f, 5, 6, 7, 8, -1),
          Pos(2, 2, 1, 4.5f, 5, 6, 7, 8, -1)});
    const std::string path = Path("three.txt");
    ASSERT_EQ(list.Save(path.c_str()), 1);
    // Line breaks are a carriage return and a line feed, placed between positions only, not after
    // the last.
    EXPECT_EQ(ReadHostFile(path),
              "1.000000\t2.000000\t3.000000\t4.000000\t5.000000\t6.000000\t7.000000\t8.000000\t"
              "9.000000\t1\r\n"
              "1.000000\t0.000000\t-2.000000\t0.500000\t0.000000\t0.000000\t0.000000\t0.000000\t"
              "-10.000000\t0\r\n"
              "0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
              "0.000000\t0");
    // Starting again from an empty list makes sure the positions compared below come from the
    // file.
    list.Destroy();
    list.Create(4, int(sizeof(CAMPOS)));
    ASSERT_EQ(list.Load(path.c_str()), 1);
    const std::vector<CAMPOS> got = Items();
    ASSERT_EQ(got.size(), 3u);
    ExpectSame(got[0], Pos(1, 2, 3, 4, 5, 6, 7, 8, 9), 0, "first");
    ExpectSame(got[1], Pos(2, 2, 1, 4.5f, 5, 6, 7, 8, -1), 0, "second");
    ExpectSame(got[2], Pos(2, 2, 1, 4.5f, 5, 6, 7, 8, -1), 0, "third");
}

TEST_F(CamPos, AnEmptyListWritesAnEmptyFile) {
    const std::string path = Path("empty.txt");
    // The earlier content shows that saving no positions still replaces the file, instead of
    // leaving it untouched.
    Write(path, "old content");
    ASSERT_EQ(list.Save(path.c_str()), 1);
    EXPECT_EQ(ReadHostFile(path), "");
    ASSERT_EQ(list.Load(path.c_str()), 1);
    EXPECT_EQ(list.count, 0);
}

TEST_F(CamPos, NumbersUseAPointWhateverTheLocale) {
    // A comma locale for the C library, when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because later setlocale calls may overwrite the text the returned
    // pointer refers to.
    const std::string keep = previous ? previous : "C";
    // The second locale is tried only if the first is missing. With neither installed the test
    // still runs, in the locale already set.
    const bool comma =
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Fill({Pos(1.5f, -0.25f, 3, 4, 5, 6, 7, 8, 9)});
    const std::string path = Path("locale.txt");
    // Both results are kept and checked only after the locale is restored: an ASSERT failing here
    // would leave the test with the comma locale still set for the whole process.
    const int saved = list.Save(path.c_str());
    Write(Path("in.txt"), "0.5\t1.25\t2\t3\t4\t5\t6\t7\t8\t1");
    const int loaded = list.Load(Path("in.txt").c_str());
    std::setlocale(LC_NUMERIC, keep.c_str());
    ASSERT_EQ(saved, 1);
    const std::string text = ReadHostFile(path);
    EXPECT_EQ(text.find(','), std::string::npos) << (comma ? "with a comma locale" : "");
    // Nineteen characters cover the first two columns with their tabs: nine for 1.500000 and ten
    // for -0.250000.
    EXPECT_EQ(text.substr(0, 19), "1.500000\t-0.250000\t");
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(list.count, 1);
    ExpectSame(Items()[0], Pos(0.5f, 1.25f, 2, 3, 4, 5, 6, 7, 8), 0, "read");
}

TEST_F(CamPos, SavedAndLoadedWithinThePrintedDecimals) {
    // The fixed seed gives the same numbers on each run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> any(-5000.0f, 5000.0f);
    std::vector<CAMPOS> items;
    for (int i = 0; i < 40; ++i) {
        CAMPOS c;
        for (float& v : c.p)
            v = any(random);
        items.push_back(c);
    }
    Fill(items);
    const std::string path = Path("many.txt");
    ASSERT_EQ(list.Save(path.c_str()), 1);
    list.Destroy();
    list.Create(4, int(sizeof(CAMPOS)));
    ASSERT_EQ(list.Load(path.c_str()), 1);
    const std::vector<CAMPOS> got = Items();
    // The sizes must agree before the loop, which indexes items by the positions read. The bound
    // it applies runs from 0.002 for the first item to 0.08 for the fortieth.
    ASSERT_EQ(got.size(), items.size());
    // Each difference is printed to a millionth and summed in single precision: the error
    // grows with the line count and the size of the values.
    for (size_t i = 0; i < got.size(); ++i)
        ExpectSame(got[i], items[i], 2e-3 * double(i + 1), "item " + std::to_string(i));
}

TEST_F(CamPos, NothingIsWrittenWhenTheTextCannotBeBuilt) {
    // Sixty lines make a text long enough for its buffer to grow more than once, which the count
    // of failures at the end relies on.
    std::vector<CAMPOS> items;
    for (int i = 0; i < 60; ++i)
        items.push_back(Pos(float(i), 2, 3, 4, 5, 6, 7, 8, float(-i)));
    Fill(items);
    const std::string path = Path("kept.txt");
    Write(path, "previous positions");
    // The text buffer fails to grow at its first growth, then at each later one.
    int failed = 0;
    for (int skip = 0; skip < 100; ++skip) {
        // The first skip allocations succeed and all later ones fail: skip 0 refuses the very
        // first, skip 1 the second, and so on.
        platform::HeapInjectFailures(skip, -1);
        const int r = list.Save(path.c_str());
        // Cleared straight after the save, so that only the save runs short of memory and not the
        // checks that follow.
        platform::HeapClearFailures();
        // The first save that succeeds ends the loop and has replaced the file; the load after the
        // loop reads that new text.
        if (r == 1) break;
        ++failed;
        EXPECT_EQ(ReadHostFile(path), "previous positions") << skip;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
            << "no temporary file is left behind";
    }
    // Guards against a loop that proves nothing: had the first save succeeded, none of the checks
    // inside would have run.
    EXPECT_GE(failed, 2);
    ASSERT_EQ(list.Load(path.c_str()), 1);
    EXPECT_EQ(list.count, 60);
}

TEST_F(CamPos, WrongListsAndPathsFail) {
    Fill({Pos(1, 2, 3, 4, 5, 6, 7, 8, 9)});
    EXPECT_EQ(list.Save(nullptr), 0);
    // Saving does not create missing folders; the next check makes sure not even the first one of
    // the path appeared.
    EXPECT_EQ(list.Save(Path("no/such/folder/x.txt").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("no")));
    EXPECT_EQ(list.Load(nullptr), 0);
    EXPECT_EQ(list.Load(Path("missing.txt").c_str()), 0);
    EXPECT_EQ(list.Load(dir_.c_str()), 0) << "a folder";
    ASSERT_EQ(list.count, 1) << "a failed load leaves the list";
    ExpectSame(Items()[0], Pos(1, 2, 3, 4, 5, 6, 7, 8, 9), 0, "kept");

    // A list of other items is not a position list.
    LSCAMPOS other;
    // Items of 12 bytes, three floats each, differ in size from a CAMPOS. Both calls must refuse
    // such a list, creating no file and keeping its one item.
    other.Create(4, 12);
    const float three[3] = {1, 2, 3};
    ASSERT_EQ(other.AddItem(three), 1);
    Write(Path("in.txt"), "1\t2\t3\t4\t5\t6\t7\t8\t9\t1");
    EXPECT_EQ(other.Save(Path("other.txt").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("other.txt")));
    EXPECT_EQ(other.Load(Path("in.txt").c_str()), 0);
    EXPECT_EQ(other.count, 1);
    // TearDown destroys only the fixture's list, so this one has to release its own memory before
    // the blocks are compared.
    other.Destroy();
}

// ---------------------------------------------------------------------------------------
// Reading

TEST_F(CamPos, LinesAreReadAsTheyCome) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<CAMPOS> want;
    };
    const CAMPOS one = Pos(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Ends without a line break, so that each case decides what follows the first position.
    const std::string first = "1\t2\t3\t4\t5\t6\t7\t8\t9\t1";
    // In the restart case the third line sets -1 and 5 outright, and the fourth adds 1 to the
    // first value, giving 0 and 5. A skipped line changes no running value: after the line of
    // eight numbers, the next differences still add to 1 to 9 and give 2 to 10.
    const Case cases[] = {
        {"an empty file", "", {}},
        {"a trailing line break", first + "\r\n", {one}},
        {"a line feed alone ends a line",
         first + "\n1\t1\t1\t1\t1\t1\t1\t1\t1\t0",
         {one, Pos(2, 3, 4, 5, 6, 7, 8, 9, 10)}},
        {"flag 1 in the middle restarts the absolute values",
         first + "\r\n1\t1\t1\t1\t1\t1\t1\t1\t1\t0\r\n-1\t0\t0\t0\t0\t0\t0\t0\t5\t1\r\n"
                 "1\t0\t0\t0\t0\t0\t0\t0\t0\t0",
         {one, Pos(2, 3, 4, 5, 6, 7, 8, 9, 10), Pos(-1, 0, 0, 0, 0, 0, 0, 0, 5),
          Pos(0, 0, 0, 0, 0, 0, 0, 0, 5)}},
        {"any non-zero flag is absolute",
         first + "\r\n7\t7\t7\t7\t7\t7\t7\t7\t7\t-3",
         {one, Pos(7, 7, 7, 7, 7, 7, 7, 7, 7)}},
        {"the first position is absolute even with flag 0", "1\t2\t3\t4\t5\t6\t7\t8\t9\t0", {one}},
        {"blanks and signs as the C library reads them",
         "  +1 2\t\t3.0 4e0\t5.\t6\t7\t8\t9 \t+1  trailing words\r\n",
         {one}},
        {"a line of eight numbers is skipped",
         first + "\r\n1\t1\t1\t1\t1\t1\t1\t1\t0\r\n1\t1\t1\t1\t1\t1\t1\t1\t1\t0",
         {one, Pos(2, 3, 4, 5, 6, 7, 8, 9, 10)}},
        {"a short line does not borrow from the next",
         "1\t2\t3\t4\t5\n6\t7\t8\t9\t1\t2\t3\t4\t5\t1",
         {Pos(6, 7, 8, 9, 1, 2, 3, 4, 5)}},
        {"a line without its flag is skipped", first + "\r\n1\t1\t1\t1\t1\t1\t1\t1\t1", {one}},
        {"a letter among the numbers", first + "\r\n1\t1\t1\tx\t1\t1\t1\t1\t1\t0", {one}},
        {"a damaged first line leaves the next one absolute",
         "1\t2\t3\t?\r\n1\t1\t1\t1\t1\t1\t1\t1\t1\t0",
         {Pos(1, 1, 1, 1, 1, 1, 1, 1, 1)}},
        {"numbers beyond single precision are not numbers",
         first + "\r\n1e60\t1\t1\t1\t1\t1\t1\t1\t1\t0",
         {one}},
        {"a flag beyond 32 bits is not a flag",
         first + "\r\n1\t1\t1\t1\t1\t1\t1\t1\t1\t99999999999",
         {one}},
        {"blank lines between positions", "\r\n\r\n" + first + "\r\n\r\n", {one}},
    };
    for (const Case& c : cases) {
        // Damaged lines do not make the load fail: it returns 1 and leaves them out, so the count
        // and values below are what tell the cases apart.
        ASSERT_EQ(LoadText(c.text), 1) << c.what;
        const std::vector<CAMPOS> got = Items();
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            ExpectSame(got[i], c.want[i], 0, std::string(c.what) + ", item " + std::to_string(i));
    }
}

TEST_F(CamPos, DifferencesAreSummedInSinglePrecision) {
    // 16777216 + 1 is not a float: the sum stays where single precision puts it.
    ASSERT_EQ(LoadText("16777216\t0\t0\t0\t0\t0\t0\t0\t0\t1\r\n1\t0\t0\t0\t0\t0\t0\t0\t0\t0"), 1);
    // From 2 to the 24th upwards, neighbouring floats are 2 apart. 16777217 lies halfway between
    // two of them and rounds to the even one, 16777216.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(Items()[1].p[0], 16777216.0f);
}

TEST_F(CamPos, ALoadThatRunsOutOfMemoryLeavesTheList) {
    Fill({Pos(1, 2, 3, 4, 5, 6, 7, 8, 9)});
    // All fifty lines carry flag 0. The first is still taken as absolute, and the break after the
    // last line adds no position, hence the count of 50 at the end.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "1\t1\t1\t1\t1\t1\t1\t1\t1\t0\r\n";
    Write(Path("in.txt"), text);
    // Allocations fail from the first on, then from each later one on, until the load has
    // no allocation left to fail: every failed load leaves the list as it was.
    int failed = 0;
    for (int skip = 0; skip < 100; ++skip) {
        platform::HeapInjectFailures(skip, -1);
        const int r = list.Load(Path("in.txt").c_str());
        platform::HeapClearFailures();
        if (r == 1) break;
        ++failed;
        // An ASSERT, because the next line takes the first element and an empty list would have
        // none.
        ASSERT_EQ(list.count, 1) << skip;
        ExpectSame(Items()[0], Pos(1, 2, 3, 4, 5, 6, 7, 8, 9), 0, "kept");
    }
    EXPECT_GE(failed, 3) << "the text, its end mark and the positions each need memory";
    EXPECT_EQ(list.count, 50);
}

// ---------------------------------------------------------------------------------------
// Damaged files: whatever the bytes, a load reads what it can and never reads past them.

class CamPosDamaged : public CamPos {
  protected:
    void SetUp() override {
        // The base set-up comes first, since it makes the folder and the list used below. The base
        // TearDown is inherited and still checks for leaks.
        CamPos::SetUp();
        std::vector<CAMPOS> items;
        for (int i = 0; i < 12; ++i)
            items.push_back(Pos(float(i), -2.5f * float(i), 1000.125f, 0.5f, float(i * i), -7, 3,
                                0.001f, 1e6f));
        Fill(items);
        // The undamaged text comes from Save itself, so the damage starts from exactly what a
        // saved file looks like, with negative, fractional and large values.
        ASSERT_EQ(list.Save(Path("good.txt").c_str()), 1);
        good_ = ReadHostFile(Path("good.txt"));
        // The byte flips take a random index modulo this length, so an empty text would mean a
        // division by zero.
        ASSERT_FALSE(good_.empty());
    }
    // Loads the bytes; the file always reads, and never gives more positions than lines.
    void ExpectReads(const std::string& bytes, const std::string& what) {
        // Starts at 1 because the last line may have no line break: two positions have a single
        // line feed between them.
        int lines = 1;
        for (char c : bytes)
            lines += c == '\n';
        ASSERT_EQ(LoadText(bytes), 1) << what;
        EXPECT_LE(list.count, lines) << what;
    }
    std::string good_;
};

TEST_F(CamPosDamaged, CutAnywhere) {
    // Runs up to and including the full length, so both the empty file and the whole one are
    // loaded, along with every cut between them.
    for (size_t n = 0; n <= good_.size(); ++n)
        ExpectReads(good_.substr(0, n), "cut at " + std::to_string(n));
    // Cut inside the last number: the line still holds ten numbers, one of them shorter.
    ExpectReads(good_.substr(0, good_.size() - 1) + "", "last flag gone");
}

TEST_F(CamPosDamaged, Lengthened) {
    ExpectReads(good_ + "\r\n", "a line break more");
    ExpectReads(good_ + std::string(5000, '\t'), "blanks after the last flag");
    // The length is passed explicitly; built from the literal alone, the string would stop at the
    // first NUL and add nothing.
    ExpectReads(good_ + std::string("\0\0\0\0", 4) + "1\t2", "NUL bytes and a half line");
    std::string twice = good_ + "\r\n" + good_;
    ExpectReads(twice, "the file twice");
    // The second copy begins with a flag 1 line, so it restarts from absolute values, and its 12
    // positions follow the first 12.
    EXPECT_EQ(list.count, 24);
}

TEST_F(CamPosDamaged, SeededByteFlips) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good_;
        // One to eight flips a round. The same bit can be drawn twice and flip back, so a round
        // may load fewer changes than it made.
        const int flips = 1 + int(random() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] ^= char(1u << (random() % 8));
        ExpectReads(bytes, "round " + std::to_string(round));
    }
    // The shared damage: extreme figures, cuts, extensions and shifted bytes as well.
    for (int round = 0; round < 300; ++round)
        ExpectReads(testsupport::Damage(good_, random), "damage " + std::to_string(round));
}

TEST_F(CamPosDamaged, GarbageAndHugeLines) {
    std::mt19937 random(7);
    std::string garbage(20000, '\0');
    for (char& c : garbage)
        c = char(random() % 256);
    ExpectReads(garbage, "random bytes");

    // One number of a million digits: out of single precision, the line is skipped.
    const std::string huge = "1" + std::string(1000000, '0') + "\t1\t1\t1\t1\t1\t1\t1\t1\t1";
    ExpectReads(huge, "a number of a million digits");
    // The nine other columns are valid, so an empty list shows that the entire line is dropped
    // rather than the huge value being clamped to the largest float.
    EXPECT_EQ(list.count, 0);
    // Too small for single precision is no number either; a million decimals of an
    // ordinary number still read as that number.
    ExpectReads("0." + std::string(1000000, '0') + "1\t1\t1\t1\t1\t1\t1\t1\t1\t1",
                "a number below single precision");
    EXPECT_EQ(list.count, 0);
    ExpectReads("1." + std::string(1000000, '0') + "\t1\t1\t1\t1\t1\t1\t1\t1\t1",
                "a number with a million decimals");
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(Items()[0].p[0], 1.0f);
    ExpectReads(std::string(2000000, '\t'), "a line of blanks only");
    EXPECT_EQ(list.count, 0);
}

TEST_F(CamPosDamaged, ManyLines) {
    std::string text = "0\t0\t0\t0\t0\t0\t0\t0\t0\t1";
    for (int i = 0; i < 100000; ++i)
        text += "\r\n1\t0\t0\t0\t0\t0\t0\t0\t-1\t0";
    ExpectReads(text, "a hundred thousand lines");
    // The absolute first line and 100000 lines of differences.
    ASSERT_EQ(list.count, 100001);
    // Each step adds exactly 1 or -1, and whole numbers of this size are exact in single
    // precision, so the sums gather no rounding error and can be compared for equality.
    EXPECT_EQ(Items().back().p[0], 100000.0f);
    EXPECT_EQ(Items().back().p[8], -100000.0f);
    // Blank lines give no position, and the load still succeeds, replacing the 100001 positions
    // with none.
    ExpectReads(std::string(300000, '\n'), "line breaks only");
    EXPECT_EQ(list.count, 0);
}

} // namespace
