// Numbering of textures, 3D drawings and geometry entries: the counters of the record, levels
// raised and lowered, numbering before a save, the first own entity of a list, the level of
// a '#' base read beside the catalogue and whether a base file changed since it was taken over.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_numbering.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utime.h>
#include <vector>

using namespace cattest;

namespace {

class Numbering : public CatalogueTest {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        folder_ = testsupport::MakeTestFolder("num");
    }
    void TearDown() override {
        ResetSpool();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string Path(const std::string& name) const { return Slash(folder_) + name; }

    // Appends one item to a counter's list (with its companions) numbered `number`; its rank.
    int Add(int counter, int number, CATALOG* into = nullptr) {
        CATALOG* c = into ? into : this->c();
        const int list = CATALOG_CounterList(counter);
        std::vector<uint8_t> item(size_t(c->UseList(list)->itemSize), 0);
        EXPECT_EQ(c->AddItemInCluster(list, item.data()), 1);
        const int rank = c->UseList(list)->count - 1;
        EXPECT_EQ(CATALOG_SetEntityNumber(c, counter, rank, number), 1);
        return rank;
    }
    void Fill(int counter, const std::vector<int>& numbers, CATALOG* into = nullptr) {
        for (int n : numbers)
            Add(counter, n, into);
    }
    std::vector<int> Numbers(int counter, const CATALOG* from = nullptr) {
        const CATALOG* c = from ? from : this->c();
        std::vector<int> out;
        for (int i = 0; i < c->UseList(CATALOG_CounterList(counter))->count; ++i)
            out.push_back(CATALOG_GetEntityNumber(c, counter, i));
        return out;
    }
    void SetAll(int value) {
        for (int k = 0; k < kNumberingCounters; ++k)
            ASSERT_EQ(CATALOG_SetNumberingCounter(c(), k, value), 1);
    }
    int Counter(int k) { return CATALOG_GetNumberingCounter(c(), k); }
    // A saved catalogue with a base title and a texture counter, as a base file here.
    void WriteBase(const std::string& name, int textureCounter, const char* baseTitle = "",
                   int32_t takenOver = 0) {
        CatalogPtr b = NewCatalogue();
        std::strcpy(b->baseTitle, baseTitle);
        b->baseFileTime = takenOver;
        ASSERT_EQ(CATALOG_SetNumberingCounter(b.get(), kCounterTextures, textureCounter), 1);
        // Written through the file layer as it stands: a '#' name is numbered at its save,
        // which moves nothing here (no entities).
        ASSERT_EQ(b->Save(Path(name).c_str()), 1);
    }

    std::string folder_;
};

const char* CounterName(int k) {
    static const char* names[] = {"textures", "3D drawings", "set 0", "set 1",
                                  "set 2",    "set 3",       "set 4"};
    return k >= 0 && k < kNumberingCounters ? names[k] : "?";
}

} // namespace

TEST_F(Numbering, CountersLiveInTheRecordAndTheFile) {
    struct Case {
        int counter, offset, list;
    } cases[] = {{kCounterTextures, 1291, 4},        {kCounter3DDrawings, 1274, 34},
                 {kCounterFirstSet, 1276, 2000},     {kCounterFirstSet + 1, 1278, 2005},
                 {kCounterFirstSet + 2, 1280, 2010}, {kCounterFirstSet + 3, 1282, 2015},
                 {kCounterFirstSet + 4, 1284, 2020}};
    for (const Case& k : cases) {
        SCOPED_TRACE(CounterName(k.counter));
        EXPECT_EQ(CATALOG_CounterList(k.counter), k.list);
        ASSERT_EQ(CATALOG_SetNumberingCounter(c(), k.counter, 10000 + k.counter), 1);
        EXPECT_EQ(Get16(c(), k.offset), 10000 + k.counter);
    }
    EXPECT_EQ(+c()->numberingLevel, 10000);
    EXPECT_EQ(CATALOG_CounterList(kNumberingCounters), -1);
    EXPECT_EQ(CATALOG_SetNumberingCounter(c(), kNumberingCounters, 1), 0);
    EXPECT_EQ(CATALOG_SetNumberingCounter(c(), kCounterTextures, 40000), 0);
    EXPECT_EQ(CATALOG_GetNumberingCounter(nullptr, kCounterTextures), 0);
    // The handing letters that follow the counters are not touched.
    EXPECT_EQ(Get16(c(), 1286), 0);
    EXPECT_EQ(Get16(c(), 1288), 0);

    // A save keeps every counter: no entity, so nothing is renumbered.
    ASSERT_EQ(c()->Save(Path("counters.cat").c_str()), 1);
    CatalogPtr r = Blank();
    ASSERT_EQ(D2003(r.get(), Path("counters.cat").c_str()), 1);
    for (const Case& k : cases)
        EXPECT_EQ(CATALOG_GetNumberingCounter(r.get(), k.counter), 10000 + k.counter)
            << CounterName(k.counter);
}

TEST_F(Numbering, RaisingALevelSetsEveryCounter) {
    ASSERT_EQ(c()->SetStandardNumberingLevel(2), 1);
    for (int k = 0; k < kNumberingCounters; ++k)
        EXPECT_EQ(Counter(k), 20000) << CounterName(k);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 2);
    // The same level changes nothing; a level out of range is refused.
    ASSERT_EQ(CATALOG_SetNumberingCounter(c(), kCounter3DDrawings, 20007), 1);
    EXPECT_EQ(c()->SetStandardNumberingLevel(2), 1);
    EXPECT_EQ(Counter(kCounter3DDrawings), 20007);
    for (int bad : {-1, kLastNumberingLevel + 1, 9})
        EXPECT_EQ(c()->SetStandardNumberingLevel(bad), 0) << bad;
    EXPECT_EQ(Counter(kCounterTextures), 20000);
}

// Every counter is unnumbered the same way, with the base taken from the texture counter.
TEST_F(Numbering, UnnumberingEveryCounter) {
    struct Case {
        const char* what;
        int level; // of every counter before
        int down;
        std::vector<int> before, after;
        int counter;
    } cases[] = {
        {"level 2 down: its own go, the level below stays",
         2,
         1,
         {5, 10004, 20001, 10009, 0, 20002},
         {5, 10004, 0, 10009, 0, 0},
         10009},
        {"level 2 down, nothing kept at level 1", 2, 1, {5, 20001}, {5, 0}, 10000},
        {"level 1 kept: only what is at or above it goes",
         1,
         0,
         {7, 10001, 9999},
         {7, 0, 9999},
         10000},
        {"level 0 down: every number goes", 0, 1, {3, 4, 0}, {0, 0, 0}, 0},
        {"negative numbers are kept", 1, 1, {-5, 10002}, {-5, 0}, 0},
    };
    for (int k = 0; k < kNumberingCounters; ++k)
        for (const Case& x : cases) {
            SCOPED_TRACE(std::string(CounterName(k)) + ": " + x.what);
            cat_ = NewCatalogue();
            SetAll(x.level * 10000 + 50);
            Fill(k, x.before);
            ASSERT_EQ(c()->UnnumberEntities(x.down), 1);
            EXPECT_EQ(Numbers(k), x.after);
            EXPECT_EQ(Counter(k), x.counter);
        }
}

TEST_F(Numbering, LoweringALevelUnnumbersOnceForEachLevelGivenUp) {
    SetAll(30000);
    Fill(kCounterTextures, {30005, 20003, 10002, 4});
    Fill(kCounter3DDrawings, {20001, 10001});
    Fill(kCounterFirstSet + 4, {30001, 2});
    ASSERT_EQ(c()->SetStandardNumberingLevel(1), 1);
    EXPECT_EQ(Numbers(kCounterTextures), (std::vector<int>{0, 0, 10002, 4}));
    EXPECT_EQ(Numbers(kCounter3DDrawings), (std::vector<int>{0, 10001}));
    EXPECT_EQ(Numbers(kCounterFirstSet + 4), (std::vector<int>{0, 2}));
    EXPECT_EQ(Counter(kCounterTextures), 10002);
    EXPECT_EQ(Counter(kCounter3DDrawings), 10001);
    EXPECT_EQ(Counter(kCounterFirstSet + 4), 10000);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 1);
}

TEST_F(Numbering, RenumberingGivesTheNextNumbersInListOrder) {
    SetAll(10000);
    for (int k = 0; k < kNumberingCounters; ++k)
        Fill(k, {5, 0, 10003, 0});
    ASSERT_EQ(CATALOG_SetNumberingCounter(c(), kCounterTextures, 10003), 1);
    // Primitives of list 36 and of sets 0-3 keep a copy of their colour class.
    const int d = c()->UseList(kCatListDrawings3D)->count - 1;
    ASSERT_EQ(c()->Build3DPrimitive(d, primkind::kCall3D, -1, 3, -1, nullptr, nullptr, nullptr, 0),
              1);
    for (int s = 0; s < 5; ++s) {
        ASSERT_EQ(
            c()->Build2DPrimitive(s, 0, primkind::kCall2D, -1, 3, -1, nullptr, nullptr, nullptr, 0),
            1);
        const LIST* l = c()->UseList(2002 + 5 * s);
        ASSERT_EQ(static_cast<uint8_t*>(l->UseItem(l->count - 1))[1], 3) << s;
    }
    ASSERT_EQ(c()->RenumberEntities(), 1);
    EXPECT_EQ(Numbers(kCounterTextures), (std::vector<int>{5, 10004, 10003, 10005}));
    EXPECT_EQ(Counter(kCounterTextures), 10005);
    for (int k = kCounter3DDrawings; k < kCounterFirstSet + kRenumberedSets; ++k) {
        EXPECT_EQ(Numbers(k), (std::vector<int>{5, 10001, 10003, 10002})) << CounterName(k);
        EXPECT_EQ(Counter(k), 10002) << CounterName(k);
    }
    // Set 4 is not numbered before a save.
    EXPECT_EQ(Numbers(kCounterFirstSet + 4), (std::vector<int>{5, 0, 10003, 0}));
    EXPECT_EQ(Counter(kCounterFirstSet + 4), 10000);
    const int rank36 = c()->UseList(kCatListPrimitives3D)->count - 1;
    EXPECT_EQ(static_cast<uint8_t*>(c()->UseList(kCatListPrimitives3D)->UseItem(rank36))[7], 3);
    for (int s = 0; s < 5; ++s) {
        const LIST* l = c()->UseList(2002 + 5 * s);
        EXPECT_EQ(static_cast<uint8_t*>(l->UseItem(l->count - 1))[7], s < 4 ? 3 : 0) << s;
    }
}

TEST_F(Numbering, ACounterAtItsTopLeavesTheRestUnnumbered) {
    ASSERT_EQ(CATALOG_SetNumberingCounter(c(), kCounterTextures, 32766), 1);
    Fill(kCounterTextures, {0, 0, 0});
    EXPECT_EQ(c()->RenumberEntities(), 0);
    EXPECT_EQ(Numbers(kCounterTextures), (std::vector<int>{32767, 0, 0}));
    EXPECT_EQ(Counter(kCounterTextures), 32767);
}

TEST_F(Numbering, RenumberingIsNeededOnlyForAGapBeforeANumber) {
    struct Case {
        const char* what;
        int counter; // value of the counter under test
        std::vector<int> numbers;
        int needed;
    } cases[] = {
        {"an unnumbered one before a numbered one", 10000, {10001, 0, 10002}, 1},
        {"unnumbered ones at the end only", 10000, {10001, 10002, 0, 0}, 0},
        {"every one numbered", 10000, {5, 10001}, 0},
        {"none numbered", 10000, {0, 0}, 0},
        {"a counter at 0 is not looked at", 0, {0, 3}, 0},
    };
    for (int k = 0; k < kNumberingCounters; ++k)
        for (const Case& x : cases) {
            SCOPED_TRACE(std::string(CounterName(k)) + ": " + x.what);
            cat_ = NewCatalogue();
            ASSERT_EQ(CATALOG_SetNumberingCounter(c(), k, x.counter), 1);
            Fill(k, x.numbers);
            // Set 4 is never renumbered, so it never needs it.
            EXPECT_EQ(c()->NeedsRenumbering(), k == kCounterFirstSet + 4 ? 0 : x.needed);
        }
}

TEST_F(Numbering, FirstOwnEntityOfEachList) {
    SetAll(10000);
    Fill(kCounterTextures, {3, 4, 10001, 0});
    Fill(kCounter3DDrawings, {2, 0, 10005});
    Fill(kCounterFirstSet + 1, {7, 10002});
    EXPECT_EQ(c()->GetFirstOwnEntity(4), 2);
    EXPECT_EQ(c()->GetFirstOwnEntity(34), 2);
    EXPECT_EQ(c()->GetFirstOwnEntity(2005), 1);
    EXPECT_EQ(c()->GetFirstOwnEntity(2000), -1) << "an empty set";
    EXPECT_EQ(c()->GetFirstOwnEntity(5), -1) << "categories are not numbered";
    EXPECT_EQ(c()->GetFirstOwnEntity(2002), -1) << "nor 2D primitives of an empty set";
    // A clustered list starts its own items with the first own drawing's cluster.
    for (int d : {0, 1, 2, 2})
        ASSERT_EQ(
            c()->Build3DPrimitive(d, primkind::kCall3D, -1, 0, -1, nullptr, nullptr, nullptr, 0),
            1);
    EXPECT_EQ(c()->GetFirstOwnEntity(36), 2);
    // Without a level every number is the catalogue's own.
    SetAll(0);
    EXPECT_EQ(c()->GetFirstOwnEntity(4), 0);
    EXPECT_EQ(c()->GetFirstOwnEntity(36), 0);
}

// Own textures numbered inside the leading numbered run start the user range there.
TEST_F(Numbering, UserRangeStartsAtTheFirstOwnNumberedEntity) {
    SetAll(10000);
    Fill(kCounterTextures, {3, 4, 10001, 10002, 0});
    int32_t first = -1, count = -1;
    EXPECT_EQ(c()->GetUserItemsRangeEx(4, -1, &first, &count), 3);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(c()->GetUserItemsNb(4, -1), 3);
    EXPECT_EQ(c()->GetFirstUserRankOfNumbering(4), 2);
    // Nothing of its own numbered: the standard run decides.
    CATALOG_SetEntityNumber(c(), kCounterTextures, 2, 0);
    CATALOG_SetEntityNumber(c(), kCounterTextures, 3, 5);
    EXPECT_EQ(c()->GetFirstUserRankOfNumbering(4), -1);
    EXPECT_EQ(c()->GetUserItemsRangeEx(4, -1, &first, &count), 3);
    EXPECT_EQ(first, 2);
    // Level 0: nothing is fixed by the numbering.
    SetAll(0);
    Fill(kCounterTextures, {10009});
    EXPECT_EQ(c()->GetFirstUserRankOfNumbering(4), -1);
    EXPECT_EQ(c()->GetFirstUserRankOfNumbering(5), -1);
}

// ---------------------------------------------------------------------------------------
// The base catalogue beside the file

TEST_F(Numbering, LevelOfASystemBaseBesideThePath) {
    WriteBase("#std.cat", 15000);
    std::strcpy(c()->baseTitle, "#std");
    // The folder of the path is where the base is looked for, not the catalogue folder.
    EXPECT_EQ(c()->SyncNumberingWithBase(Path("kitchen.cat").c_str()), 1);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 2);
    for (int k = 0; k < kNumberingCounters; ++k)
        EXPECT_EQ(Counter(k), 20000) << CounterName(k);
    // Backslashes in the given path separate folders as well.
    const std::string sub = Path("sub");
    std::filesystem::create_directories(sub);
    std::filesystem::copy_file(Path("#std.cat"), Slash(sub) + "#std.cat");
    cat_ = NewCatalogue();
    std::strcpy(c()->baseTitle, "#std");
    EXPECT_EQ(c()->SyncNumberingWithBase((folder_ + "/sub\\k.cat").c_str()), 1);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 2);
}

TEST_F(Numbering, BaseTitlesThatAreNotFollowed) {
    WriteBase("#std.cat", 15000);
    WriteBase("plain.cat", 15000);
    WriteBase("#loopa.cat", 5000, "#loopb");
    WriteBase("#loopb.cat", 5000, "#loopa");
    WriteBase("#selfish.cat", 5000, "#selfish");
    WriteBase("#top.cat", 5000, "#loopa");
    struct Case {
        const char* base;
        const char* path; // file name of the catalogue in the folder
    } cases[] = {
        {"", "k.cat"},         // no base
        {"plain", "k.cat"},    // not a system base
        {"#absent", "k.cat"},  // no file
        {"#..\\std", "k.cat"}, // a folder in the title
        {"#sub/std", "k.cat"}, // the other separator
        {"#c:std", "k.cat"},   // a drive
        {"#std", "#std.cat"},  // the base is the catalogue itself
        {"#STD", "#std.cat"},  // whatever the case
        {"#loopa", "k.cat"},   // a cycle further on
        {"#top", "k.cat"},     // a cycle that does not pass here
        {"#selfish", "k.cat"}, // a base that is its own base
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(std::string(x.base) + " from " + x.path);
        cat_ = NewCatalogue();
        std::strcpy(c()->baseTitle, x.base);
        EXPECT_EQ(c()->SyncNumberingWithBase(Path(x.path).c_str()), 0);
        for (int k = 0; k < kNumberingCounters; ++k)
            EXPECT_EQ(Counter(k), 0);
    }
    // A chain that ends is followed: #chain -> #std (no base of its own).
    WriteBase("#chain.cat", 25000, "#std");
    std::strcpy(c()->baseTitle, "#chain");
    EXPECT_EQ(c()->SyncNumberingWithBase(Path("k.cat").c_str()), 1);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 3);
    // A base at the last level gives a level that numbers cannot hold.
    WriteBase("#full.cat", 30000);
    std::strcpy(c()->baseTitle, "#full");
    EXPECT_EQ(c()->SyncNumberingWithBase(Path("k.cat").c_str()), 0);
    EXPECT_EQ(CATALOG_GetNumberingLevel(c()), 3);
}

// The base header is read through the header check: damaged files give no level, and never
// more than the header's own bytes are looked at.
TEST_F(Numbering, DamagedBaseHeaders) {
    WriteBase("#good.cat", 12000);
    const std::string good = testsupport::ReadHostFile(Path("#good.cat"));
    ASSERT_GT(good.size(), size_t(kCatalogRecordSize));
    struct Case {
        const char* what;
        std::string bytes;
        int level; // -1: refused
    } cases[] = {
        {"empty", std::string(), -1},
        {"cut in the header", good.substr(0, 1000), -1},
        {"cut after the counters", good.substr(0, 1700), 2},
        {"header only", good.substr(0, kCatalogRecordSize), 2},
        {"lengthened", good + std::string(5000, '\xFF'), 2},
        {"another magic", std::string("\x12\x34") + good.substr(2), -1},
        {"a newer format", good.substr(0, 2) + std::string("\x09\x00", 2) + good.substr(4), -1},
        {"a negative counter",
         good.substr(0, 1291) + std::string("\x00\x80", 2) + good.substr(1293), -1},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.what);
        testsupport::WriteHostFile(Path("#bad.cat"), x.bytes);
        cat_ = NewCatalogue();
        std::strcpy(c()->baseTitle, "#bad");
        EXPECT_EQ(c()->SyncNumberingWithBase(Path("k.cat").c_str()), x.level < 0 ? 0 : 1);
        EXPECT_EQ(CATALOG_GetNumberingLevel(c()), x.level < 0 ? 0 : x.level);
    }
    // Seeded byte flips anywhere in the header: never a crash, a level within range.
    uint32_t seed = 28;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good.substr(0, kCatalogRecordSize);
        for (int flips = 0; flips < 8; ++flips) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] ^= char(1 + (seed >> 20) % 255);
        }
        testsupport::WriteHostFile(Path("#bad.cat"), bytes);
        cat_ = NewCatalogue();
        std::strcpy(c()->baseTitle, "#bad");
        c()->SyncNumberingWithBase(Path("k.cat").c_str());
        const int level = CATALOG_GetNumberingLevel(c());
        EXPECT_GE(level, 0);
        EXPECT_LE(level, kLastNumberingLevel);
    }
}

// Reading a file whose base title names a system base takes the level from that base's
// header beside the file, when the file's own level is below 1.
TEST_F(Numbering, ReadingTakesTheLevelOfASystemBase) {
    WriteBase("#std.cat", 10003);
    struct Case {
        const char* base;
        int counter;  // every counter stored in the file
        int version;  // of the file
        int expected; // after the read
    } cases[] = {
        {"#std", 0, 43, 20000},     {"@std", 0, 43, 20000}, // '@' is the old spelling of '#'
        {"#std", 9999, 43, 20000},  {"#std", 30000, 43, 30000},
        {"#std", 30000, 32, 20000}, // older files always take it, lowering here
        {"std", 0, 43, 0},          {"#absent", 0, 43, 0},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(std::string(x.base) + " " + std::to_string(x.counter) + " v" +
                     std::to_string(x.version));
        cat_ = NewCatalogue();
        std::strcpy(c()->baseTitle, x.base);
        ASSERT_EQ(c()->Save(Path("derived.cat").c_str()), 1);
        // The counters as an older writer left them (the save above already took the level).
        std::string bytes = testsupport::ReadHostFile(Path("derived.cat"));
        for (int at : {1274, 1276, 1278, 1280, 1282, 1284, 1291})
            Put16(bytes.data(), at, x.counter);
        Put16(bytes.data(), 1272, x.version);
        testsupport::WriteHostFile(Path("derived.cat"), bytes);
        CatalogPtr r = Blank();
        ASSERT_EQ(D2003(r.get(), Path("derived.cat").c_str()), 1);
        EXPECT_EQ(CATALOG_GetNumberingCounter(r.get(), kCounterTextures), x.expected);
        EXPECT_EQ(CATALOG_GetNumberingCounter(r.get(), kCounterFirstSet + 4), x.expected);
    }
}

// ---------------------------------------------------------------------------------------
// Saving

TEST_F(Numbering, SavingRenumbersAnUnnumberedEntityBeforeANumberedOne) {
    SetAll(10000);
    ASSERT_EQ(CATALOG_SetNumberingCounter(c(), kCounterTextures, 10002), 1);
    ASSERT_EQ(CATALOG_SetNumberingCounter(c(), kCounter3DDrawings, 10001), 1);
    Fill(kCounterTextures, {10001, 0, 10002, 0});
    Fill(kCounter3DDrawings, {10001, 0}); // no gap before a number
    ASSERT_EQ(c()->Save(Path("kitchen.cat").c_str()), 1);
    EXPECT_EQ(Numbers(kCounterTextures), (std::vector<int>{10001, 10003, 10002, 10004}));
    EXPECT_EQ(Numbers(kCounter3DDrawings), (std::vector<int>{10001, 10002}))
        << "once numbering is needed every list is numbered";
    CatalogPtr r = Blank();
    ASSERT_EQ(D2003(r.get(), Path("kitchen.cat").c_str()), 1);
    EXPECT_EQ(Numbers(kCounterTextures, r.get()), Numbers(kCounterTextures));
    EXPECT_EQ(CATALOG_GetNumberingCounter(r.get(), kCounterTextures), 10004);
    EXPECT_EQ(CATALOG_GetNumberingCounter(r.get(), kCounter3DDrawings), 10002);
    EXPECT_TRUE(r->IsCoherent());
}

TEST_F(Numbering, WhatASaveNumbers) {
    struct Case {
        const char* file;
        const char* base;
        int baseCounter; // of "#std" beside the file; -1 none written
        std::vector<int> before, after;
        int counter;
    } cases[] = {
        {"plain.cat", "", -1, {10001, 0, 0}, {10001, 0, 0}, 10000},
        {"#system.cat", "", -1, {0, 0}, {10001, 10002}, 10002},
        {"derived.cat", "#std", 10000, {0, 10005}, {20001, 10005}, 20001},
        {"derived.cat", "#std", 10000, {0, 0}, {0, 0}, 20000},
        {"#top.cat", "#std", 20000, {0}, {30001}, 30001},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(std::string(x.file) + " on " + x.base);
        if (x.baseCounter >= 0) WriteBase("#std.cat", x.baseCounter);
        cat_ = NewCatalogue();
        std::strcpy(c()->baseTitle, x.base);
        SetAll(10000);
        Fill(kCounterTextures, x.before);
        ASSERT_EQ(c()->Save(Path(x.file).c_str()), 1);
        EXPECT_EQ(Numbers(kCounterTextures), x.after);
        EXPECT_EQ(Counter(kCounterTextures), x.counter);
    }
}

// ---------------------------------------------------------------------------------------
// Newer base files

TEST_F(Numbering, BaseCatalogueNewerThanTheTimeTakenOver) {
    UseCatalogueFolder(folder_);
    auto touch = [&](const std::string& name, time_t when) {
        utimbuf t{when, when};
        ASSERT_EQ(utime(Path(name).c_str(), &t), 0);
    };
    // b took c over at 2000; c's file is older than that.
    WriteBase("b.cat", 0, "c", 2000);
    WriteBase("c.cat", 0);
    // Two bases of each other, each taken over long after its file was written.
    WriteBase("loop1.cat", 0, "loop2", 2000000000);
    WriteBase("loop2.cat", 0, "loop1", 2000000000);
    touch("b.cat", 1000);
    touch("c.cat", 1500);
    CatalogPtr h = NewCatalogue();
    struct Case {
        const char* base;
        int32_t stored;
        int newer;
    } cases[] = {
        {"", 0, 0},      {"absent", 0, 0},         {"b", 999, 1}, {"b", 1000, 0}, {"b", 5000, 0},
        {"..\\b", 0, 0}, {"loop1", 2000000000, 0},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.base);
        std::strcpy(h->baseTitle, x.base);
        h->baseFileTime = x.stored;
        EXPECT_EQ(CATALOG::IsBaseCatalogueNewer(h.get()), x.newer);
    }
    // The base's own base changed after b took it over.
    touch("c.cat", 2500);
    std::strcpy(h->baseTitle, "b");
    h->baseFileTime = 5000;
    EXPECT_EQ(CATALOG::IsBaseCatalogueNewer(h.get()), 1);
    EXPECT_EQ(CATALOG::IsBaseCatalogueNewer(nullptr), 0);
}
