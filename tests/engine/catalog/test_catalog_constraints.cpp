// Constraint records and their flat edits, item lengths in another unit, the user-script
// element of the spool, file descriptions and the placed calls of an element.
#include "catalog_blocks_build.h"

#include "engine/base/file.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_constraints.h"
#include "engine/catalog/catalog_embedded.h"
#include "platform/kernel/clock.h"
#include "tests/engine/base/test_box_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Builds a record from up to seven signed entries. Slots that are not given stay 0, entries past
// the seventh are dropped, and each value is narrowed to 16 bits.
CONSTRAINT Record(std::vector<int> entries, uint16_t kind = 0) {
    CONSTRAINT r{};
    for (size_t k = 0; k < entries.size() && k < 7; ++k)
        r.entries[k] = int16_t(entries[k]);
    r.kind = kind;
    return r;
}

// Returns all seven slots, trailing zeros included, so an expected vector has to spell the zeros
// out: a record made from {3} compares equal to {3, 0, 0, 0, 0, 0, 0}.
std::vector<int> Entries(const CONSTRAINT& r) {
    std::vector<int> out;
    for (int k = 0; k < 7; ++k)
        out.push_back(r.entries[k]);
    return out;
}

// ---- Flat edits of the constraint records -----------------------------------------------

class Constraints : public BlockCatalogue {
  protected:
    // The base set-up runs first because the category and the blocks are added to the catalogue it
    // provides. A gets rank 0 and B rank 1, the ranks the tests below pass by number.
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
        Block(cat_, "A", 0x001C, -1, "A");
        Block(cat_, "B", 0x001C, -1, "B");
    }
    // A block's constraint records form one cluster, numbered by the block's rank in the whole
    // catalogue and not by its rank in the category, hence the translation through
    // CATALOG_BlockRank.
    int Count(int rank) {
        return c()->UseVList(kConstraintList)->GetClusterNb(CATALOG_BlockRank(c(), cat_, rank), 0);
    }
    // Reads the records back one at a time through CTRU4 and appends the kind as an eighth number.
    // Record({3}, kConstraintForce | 0x0020) therefore shows as {3, 0, 0, 0, 0, 0, 0, 0x22}.
    std::vector<std::vector<int>> All(int rank) {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < Count(rank); ++i) {
            CONSTRAINT r{};
            EXPECT_EQ(CTRU4(c(), &r, cat_, rank, i), 1);
            std::vector<int> e = Entries(r);
            e.push_back(r.kind);
            out.push_back(e);
        }
        return out;
    }
    int cat_ = 0;
};

TEST_F(Constraints, AppendInsertReplaceReadRemove) {
    const CONSTRAINT a = Record({1, -2}, kConstraintImpossible);
    const CONSTRAINT b = Record({3}, kConstraintForce | 0x0020);
    const CONSTRAINT x = Record({-1, 2, 3}, kConstraintLink);
    EXPECT_EQ(CTRU1(c(), &a, cat_, 1), 1);
    EXPECT_EQ(CTRU1(c(), &b, cat_, 1), 1);
    // Going in at index 0 pushes the two appended records down, giving x, a, b. The next insertion
    // uses index 3, equal to the count, which is still a valid place to insert.
    EXPECT_EQ(CTRU2(c(), &x, cat_, 1, 0), 1);
    EXPECT_EQ(CTRU2(c(), &x, cat_, 1, 3), 1) << "inserting at the end appends";
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(All(1), (V{{-1, 2, 3, 0, 0, 0, 0, 3},
                         {1, -2, 0, 0, 0, 0, 0, 1},
                         {3, 0, 0, 0, 0, 0, 0, 0x22},
                         {-1, 2, 3, 0, 0, 0, 0, 3}}));
    EXPECT_EQ(Count(0), 0) << "the other block's records are its own";

    // Replacing index 3 turns x, a, b, x into x, a, b, a. Removing two records from index 0 then
    // leaves b, a.
    EXPECT_EQ(CTRU3(c(), &a, cat_, 1, 3), 1);
    EXPECT_EQ(CTRU5(c(), cat_, 1, 0, 2), 1);
    EXPECT_EQ(All(1), (V{{3, 0, 0, 0, 0, 0, 0, 0x22}, {1, -2, 0, 0, 0, 0, 0, 1}}));

    // The records follow the block when a block before it goes.
    EXPECT_EQ(D2044(c(), cat_, 0), 1);
    // With A removed, B moves from rank 1 to rank 0, and its two records must be found there in
    // the same order.
    EXPECT_EQ(All(0), (V{{3, 0, 0, 0, 0, 0, 0, 0x22}, {1, -2, 0, 0, 0, 0, 0, 1}}));
}

TEST_F(Constraints, BadArgumentsChangeNothing) {
    const CONSTRAINT a = Record({1}, 0);
    ASSERT_EQ(CTRU1(c(), &a, cat_, 0), 1);
    // The total covers the records of all blocks, so a refused call that wrote into some other
    // block's cluster would show up as well.
    const int total = c()->UseVList(kConstraintList)->items.count;
    // Recognisable values that a failed CTRU4 must leave alone. They are checked once, after every
    // refused read has run.
    CONSTRAINT out = Record({9, 9, 9}, 0x7777);
    struct Case {
        const char* what;
        CATALOG* catalogue;
        int category, rank, index, count;
        // Selects a null pointer for both the record written and the record read; the other
        // arguments of that case are valid.
        bool noRecord;
    } cases[] = {
        {"no catalogue", nullptr, cat_, 0, 0, 1, false},
        {"no record", c(), cat_, 0, 0, 1, true},
        {"negative category", c(), -1, 0, 0, 1, false},
        {"category 0x8000", c(), cat_ | 0x8000, 0, 0, 1, false},
        {"no such category", c(), 7, 0, 0, 1, false},
        {"negative rank", c(), cat_, -1, 0, 1, false},
        {"no such rank", c(), cat_, 2, 0, 1, false},
        {"negative index", c(), cat_, 0, -1, 1, false},
        {"index past the records", c(), cat_, 0, 2, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The label decides what runs: CTRU1 takes no index, so with a bad index alone its call
        // would succeed and add a record. A new case about an index needs the word "index" in its
        // label, and other cases must avoid it.
        const bool indexOnly = std::string(k.what).find("index") != std::string::npos;
        const CONSTRAINT* in = k.noRecord ? nullptr : &a;
        CONSTRAINT* o = k.noRecord ? nullptr : &out;
        if (!indexOnly) {
            EXPECT_EQ(CTRU1(k.catalogue, in, k.category, k.rank), 0);
        }
        // The block holds one record, so index 1 would be accepted here as an insertion at the
        // end. The case past the records uses 2, which insert, replace, read and remove must all
        // refuse.
        EXPECT_EQ(CTRU2(k.catalogue, in, k.category, k.rank, k.index), 0);
        EXPECT_EQ(CTRU3(k.catalogue, in, k.category, k.rank, k.index), 0);
        EXPECT_EQ(CTRU4(k.catalogue, o, k.category, k.rank, k.index), 0);
        // CTRU5 takes no record. In the case without one its other arguments are valid, so the
        // call would really remove the record the later cases depend on.
        if (!k.noRecord) {
            EXPECT_EQ(CTRU5(k.catalogue, k.category, k.rank, k.index, k.count), 0);
        }
        EXPECT_EQ(c()->UseVList(kConstraintList)->items.count, total);
    }
    // Counts that remove nothing or more than there is.
    for (int count : {0, -1, 2})
        EXPECT_EQ(CTRU5(c(), cat_, 0, 0, count), 0) << count;
    EXPECT_EQ(Entries(out), (std::vector<int>{9, 9, 9, 0, 0, 0, 0}))
        << "a failed read writes nothing";
    // The one record of the block is still there with its entry and kind unchanged, which the item
    // total alone would not prove.
    EXPECT_EQ(All(0), (std::vector<std::vector<int>>{{1, 0, 0, 0, 0, 0, 0, 0}}));
}

// Records written through the exports follow the block's components as they come and go.
TEST_F(Constraints, RecordsFollowTheComponents) {
    // One component description, calling block A, serves for each component added to block B. Only
    // the number of components and their order matter to this test.
    COMPONENT k{};
    k.category = int16_t(cat_);
    k.rank = 0;
    k.flags = COMPF_2D | COMPF_3D;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(D2080(c(), &k, cat_, 1), 1);
    // Entries name components counted from 1, with the sign telling present from absent: the first
    // and third are named positively, the second negatively.
    const CONSTRAINT r = Record({1, -2, 3}, kConstraintPossible);
    ASSERT_EQ(CTRU1(c(), &r, cat_, 1), 1);
    // The new component goes in at index 1, counted from 0, so the old second and third become
    // third and fourth. The entries are renumbered with their signs kept: {1, -2, 3} becomes {1,
    // -3, 4}.
    ASSERT_EQ(D2081(c(), &k, cat_, 1, 1), 1);
    CONSTRAINT got{};
    ASSERT_EQ(CTRU4(c(), &got, cat_, 1, 0), 1);
    EXPECT_EQ(Entries(got), (std::vector<int>{1, -3, 4, 0, 0, 0, 0}));
    // Removes the component just inserted. No entry names it, so nothing is dropped and the higher
    // entries only step back by one.
    ASSERT_EQ(D2084(c(), cat_, 1, 1, 1), 1);
    ASSERT_EQ(CTRU4(c(), &got, cat_, 1, 0), 1);
    EXPECT_EQ(Entries(got), (std::vector<int>{1, -2, 3, 0, 0, 0, 0}));
    // This time the removed component is the one named by -2. Its entry disappears, 3 becomes 2,
    // and the remaining entries close up so that no zero is left between them: {1, 2}.
    ASSERT_EQ(D2084(c(), cat_, 1, 1, 1), 1);
    ASSERT_EQ(CTRU4(c(), &got, cat_, 1, 0), 1);
    EXPECT_EQ(Entries(got), (std::vector<int>{1, 2, 0, 0, 0, 0, 0}));
}

// ---- What a record says of one component -----------------------------------------------

TEST(ConstraintTruth, AllowsAndState) {
    // Bits of the kind that speak for the components a record does not name: 0x0010 makes them
    // present, 0x0020 absent. With both set, 0x0030, neither rule applies and an unnamed component
    // stays undecided.
    const uint16_t present = 0x0010, absent = 0x0020;
    struct Case {
        const char* what;
        CONSTRAINT record;
        // Counted from 1 like the entries. An entry of 0 is an empty slot, so rank 0 never matches
        // one; in the rank 0 case the answer comes from the rule for unnamed components.
        int rank;
        int allowsPresent, allowsAbsent;
        // The value -1 stands for an out parameter left untouched, which is expected exactly where
        // decided is 0.
        int decided, mustBePresent;
    } cases[] = {
        {"named positively", Record({1, 2}), 2, 1, 0, 1, 1},
        {"named negatively", Record({1, -2}), 2, 0, 1, 1, 0},
        {"unnamed, every other present", Record({1}, present), 2, 1, 0, 1, 1},
        {"unnamed, every other absent", Record({1}, absent), 2, 0, 1, 1, 0},
        {"unnamed, nothing said", Record({1, -3}), 2, 1, 1, 0, -1},
        {"named beats every other present", Record({-2}, present), 2, 0, 1, 1, 0},
        {"named beats every other absent", Record({2}, absent), 2, 1, 0, 1, 1},
        {"the kind does not matter", Record({2}, kConstraintForce | 0x1000), 2, 1, 0, 1, 1},
        {"last entry counts", Record({1, 3, 4, 5, 6, 7, -2}), 2, 0, 1, 1, 0},
        {"neither rule bit pattern", Record({1}, 0x0030), 2, 1, 1, 0, -1},
        {"rank 0 is never named", Record({0}, absent), 0, 0, 1, 1, 0},
        {"empty record", Record({}), 1, 1, 1, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The last argument is the state asked about, 1 for present and 0 for absent. A decided
        // component allows only one of the two, an undecided one allows both.
        EXPECT_EQ(CATALOG::ConstraintAllows(&k.record, k.rank, 1), k.allowsPresent);
        EXPECT_EQ(CATALOG::ConstraintAllows(&k.record, k.rank, 0), k.allowsAbsent);
        // Reset for every case, so that a value left by the case before cannot pass for an answer.
        int must = -1;
        EXPECT_EQ(CATALOG::ConstraintState(&k.record, k.rank, &must), k.decided);
        EXPECT_EQ(must, k.mustBePresent);
    }
    int must = -1;
    // Without a record nothing is restricted: even absence is allowed, and the state is undecided.
    EXPECT_EQ(CATALOG::ConstraintAllows(nullptr, 1, 0), 1);
    EXPECT_EQ(CATALOG::ConstraintState(nullptr, 1, &must), 0);
    const CONSTRAINT named = Record({-1});
    EXPECT_EQ(CATALOG::ConstraintState(&named, 1, nullptr), 1) << "no out pointer needed";
}

// ---- Item lengths in another unit --------------------------------------------------------

class ItemLengths : public CatalogueTest {
  protected:
    void SetUp() override { cat_ = NewCatalogue(); }
    // A zeroed item with the size the list itself declares, so that the byte offsets used by the
    // tests fall inside a full record.
    std::vector<uint8_t> Item(int list) {
        return std::vector<uint8_t>(size_t(c()->UseList(list)->itemSize), 0);
    }
};

constexpr int kMm = 0;
constexpr int kTenthInch = 2; // 2.54 mm a step

// The numbers in lengths and kept are byte offsets into an item of the list. Each offset gets the
// same value, and only those in lengths may change. Converting there and back must restore the
// start, which works out exactly because 508 is a whole multiple of 2.54.
TEST_F(ItemLengths, EachListsLengthsConvertAndComeBack) {
    struct Case {
        int list;
        std::vector<int> lengths; // converted
        std::vector<int> kept;    // not lengths: unchanged
        bool wide;                // stored unsigned: values past 32767 survive
    } cases[] = {
        {9,
         {32, 42, 103, 105, 107, 109, 7, 9, 11, 15, 17, 19, 23, 25, 27},
         {36, 38, 40, 90},
         false},
        {15, {34, 36, 38}, {40, 44}, true},
        {21, {111, 115, 117}, {40, 89}, false},
        {32, {92, 98}, {40}, false},
        {39, {111, 113}, {115, 126}, true},
        {67, {104, 106}, {100}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        // The catalogue's own unit is the one converted from, and the argument of
        // ConvertItemLengths the one converted to. Each case ends with the catalogue in tenths of
        // an inch, so millimetres are set again here.
        ASSERT_EQ(c()->SetMeasureUnit(kMm), 1);
        std::vector<uint8_t> item = Item(k.list);
        for (int at : k.lengths)
            Put16(item.data(), at, 508);
        for (int at : k.kept)
            Put16(item.data(), at, 508);
        // Replaces the 508 already written at the first offset. As a signed 16-bit number 50800
        // reads as -14736, so the expected 50800 / 2.54 = 20000 comes out only if the field is
        // taken as unsigned.
        if (k.wide) Put16(item.data(), k.lengths[0], int16_t(50800));
        ASSERT_EQ(c()->ConvertItemLengths(k.list, item.data(), kTenthInch), 1);
        // 508 mm at 2.54 mm a step gives 200.
        for (int at : k.lengths)
            EXPECT_EQ(Get16(item.data(), at), at == k.lengths[0] && k.wide ? 20000 : 200) << at;
        for (int at : k.kept)
            EXPECT_EQ(Get16(item.data(), at), 508) << at;
        // From inches back to millimetres.
        ASSERT_EQ(c()->SetMeasureUnit(kTenthInch), 1);
        ASSERT_EQ(c()->ConvertItemLengths(k.list, item.data(), kMm), 1);
        for (int at : k.lengths)
            EXPECT_EQ(uint16_t(Get16(item.data(), at)), at == k.lengths[0] && k.wide ? 50800 : 508)
                << at;
    }
}

// Block dimensions of 1 and 0x7FFF are special values and not measures, so they must pass through
// unchanged in both directions. The nine dimensions cycle through 1, 0x7FFF and 254, and only the
// last kind converts, to 100.
TEST_F(ItemLengths, BlockDimensionsAtOneOrUnsetStay) {
    std::vector<uint8_t> block = Item(9);
    const int dims[] = {7, 9, 11, 15, 17, 19, 23, 25, 27};
    for (int i = 0; i < 9; ++i)
        Put16(block.data(), dims[i], i % 3 == 0 ? 1 : i % 3 == 1 ? 0x7FFF : 254);
    Put16(block.data(), 32, 1); // the altitude has no such rule
    ASSERT_EQ(c()->ConvertItemLengths(9, block.data(), kTenthInch), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Get16(block.data(), dims[i]), i % 3 == 0   ? 1
                                                : i % 3 == 1 ? 0x7FFF
                                                             : 100)
            << dims[i];
    // An ordinary length of 1 mm is about 0.39 of a step and rounds to 0. The dimensions holding 1
    // would be lost in the same way without their rule.
    EXPECT_EQ(Get16(block.data(), 32), 0);
    c()->SetMeasureUnit(kTenthInch);
    ASSERT_EQ(c()->ConvertItemLengths(9, block.data(), kMm), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Get16(block.data(), dims[i]), i % 3 == 0 ? 1 : i % 3 == 1 ? 0x7FFF : 254);
}

TEST_F(ItemLengths, ComponentPointOffsetsNotTheirRatios) {
    // The points lie unaligned in the record: they are built and read through aligned copies.
    const size_t points[] = {offsetof(COMPONENT, position), offsetof(COMPONENT, point1),
                             offsetof(COMPONENT, point2)};
    std::vector<uint8_t> k(sizeof(COMPONENT), 0);
    VPOINT3D p;
    // Each axis gets the ratio 1/2 and its own offset of 254, 508 or 762. After conversion the
    // offsets must be 100, 200 and 300 while the ratio, which has no unit, stays 0.5.
    for (size_t at : points) {
        p.Init();
        for (int a = 0; a < 3; ++a)
            p.SetAxis(a, 1, 2, 254 * (a + 1));
        std::memcpy(k.data() + at, &p, sizeof p);
    }
    // The size has the same type as the three points and gets an offset of 254 too, so a
    // conversion going by type instead of by field would turn it into 100.
    p.Init();
    p.SetAxis(0, 0, 1, 254);
    std::memcpy(k.data() + offsetof(COMPONENT, size), &p, sizeof p);
    ASSERT_EQ(c()->ConvertItemLengths(17, k.data(), kTenthInch), 1);
    for (size_t at : points) {
        std::memcpy(&p, k.data() + at, sizeof p);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(p.GetOffset(a), 100 * (a + 1)) << at;
            EXPECT_DOUBLE_EQ(p.GetRatio(a), 0.5) << at;
        }
    }
    std::memcpy(&p, k.data() + offsetof(COMPONENT, size), sizeof p);
    EXPECT_EQ(p.GetOffset(0), 254) << "only the three points are lengths of a component";
}

TEST_F(ItemLengths, RefusesNoItemOrUnknownUnit) {
    std::vector<uint8_t> e = Item(15);
    Put16(e.data(), 34, 600);
    // An unknown unit must be refused before the item is touched; the 600 written above is checked
    // after these calls and the null one.
    for (int unit : {-1, 12, 255})
        EXPECT_EQ(c()->ConvertItemLengths(15, e.data(), unit), 0) << unit;
    EXPECT_EQ(c()->ConvertItemLengths(15, nullptr, kTenthInch), 0);
    EXPECT_EQ(Get16(e.data(), 34), 600);
    // Lists without lengths, and the same unit, leave the item as it is.
    std::vector<uint8_t> category = Item(5);
    // Fills every byte with a non-zero value, so that a change anywhere in the category item shows
    // in the comparison below.
    std::memset(category.data(), 0x41, category.size());
    EXPECT_EQ(c()->ConvertItemLengths(5, category.data(), kTenthInch), 1);
    EXPECT_EQ(category, std::vector<uint8_t>(category.size(), 0x41));
    EXPECT_EQ(c()->ConvertItemLengths(15, e.data(), kMm), 1);
    EXPECT_EQ(Get16(e.data(), 34), 600);
}

// ---- The user-script element of the spool ------------------------------------------------

class SpoolScripts : public BlockCatalogue {
  protected:
    // The catalogue folder has to be chosen before the save, because the path is built from
    // CTUP1(). Base has three elements that differ only in width, 400, 600 and 800, so a search by
    // nearest size has one clear answer for each.
    void SetUp() override {
        BlockCatalogue::SetUp();
        boxtest::StartRecordingBoxes();
        ResetSpool();
        folder_ = testsupport::MakeTestFolder("spoolscripts");
        UseCatalogueFolder(folder_);
        const int cat = Category("C", "C");
        Block(cat, "Base", 0x001C, -1, "BASE");
        Element(cat, 0, "B40", 0, 400, 580, 720);
        Element(cat, 0, "B60", 0, 600, 580, 720);
        Element(cat, 0, "B80", 0, 800, 580, 720);
        Block(cat, "Door", 0x001C, -1, "DOOR");
        Element(cat, 1, "D1", 0, 600, 20, 700);
        ASSERT_EQ(c()->Save((std::string(CTUP1()) + "U.cat").c_str()), 1);
    }
    // The spool is emptied before the base class tears down, and the message box hook is cleared
    // so that it does not outlast the test.
    void TearDown() override {
        ResetSpool();
        orvex::SetMessageBoxHook(nullptr);
        BlockCatalogue::TearDown();
    }
    // The path where the spool keeps its own copy of U.cat. The subfolder is read from the spool
    // at each call.
    std::string LocalCopy() const {
        return Slash(folder_) + CATALOGSPOOL_Use()->subfolder + "/U.cat";
    }
    std::string folder_;
};

TEST_F(SpoolScripts, AddsThenFindsTheSameScript) {
    EXPECT_FALSE(std::filesystem::exists(LocalCopy()));
    // Element 1 is B60. The result is an element number in the user catalogue, and the later
    // requests are measured against it.
    const int added = CATALOGSPOOL_FindOrAddScriptElement("U", 1, "BASE  DOOR");
    ASSERT_GE(added, 0);
    EXPECT_EQ(USERCATALOG_Use()->modified, 1);
    ASSERT_TRUE(std::filesystem::exists(LocalCopy())) << "the added block is kept in the copy";
    CATALOG* user = CATALOGSPOOL_GetUserCatalogue("U");
    ASSERT_NE(user, nullptr);
    const int category = user->GetUserScriptCategory();
    ASSERT_GE(category, 0);
    // Counted after the first addition, so that the repeated requests can be shown to add neither
    // a block nor an element.
    const int blocks = user->UseList(kCatListBlocks)->count;
    const int elements = user->UseList(kCatListElements)->count;

    // Blanks and case make no other script; the element nearest in size is the answer.
    struct Case {
        int given;
        const char* script;
        // The elements of the script block follow the widths of Base in order: asking with B40
        // gives the element just before the one for B60, asking with B80 the one just after.
        int offset; // from the element added for B60
    } cases[] = {{1, "base door", 0}, {0, "\tBASE\r\n door  ", -1}, {2, " Base Door", 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", k.given, k.script), added + k.offset);
        // The flag was 1 after the addition above; a request that only finds an existing script
        // must leave it at 0.
        EXPECT_EQ(USERCATALOG_Use()->modified, 0);
        EXPECT_EQ(user->UseList(kCatListBlocks)->count, blocks);
        EXPECT_EQ(user->UseList(kCatListElements)->count, elements);
    }

    // Read again from the local copy, the block is still there.
    USERCATALOG::Unload();
    // Unloading drops the catalogue from memory, so the same number can come back only if the
    // block was written to the local copy. The old user pointer must not be used after this, hence
    // the new one fetched below.
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", 1, "base DOOR"), added);
    user = CATALOGSPOOL_GetUserCatalogue("U");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->UseList(kCatListBlocks)->count, blocks);
    EXPECT_EQ(user->GetUserScriptCategory(), category);

    // Another script adds another block.
    EXPECT_GE(CATALOGSPOOL_FindOrAddScriptElement("U", 1, "DOOR"), 0);
    EXPECT_EQ(USERCATALOG_Use()->modified, 1);
    EXPECT_EQ(CATALOGSPOOL_GetUserCatalogue("U")->UseList(kCatListBlocks)->count, blocks + 1);
}

// A catalogue kept in the spool's list serves the block that a scripted object was moved to:
// the entry is read again when a script block is added to the local copy, whether it was read
// whole or is opened on its file.
TEST_F(SpoolScripts, ListEntriesFollowTheScriptBlocksAdded) {
    for (int whole : {1, 0}) {
        SCOPED_TRACE(whole);
        ResetSpool();
        UseCatalogueFolder(folder_);
        // The first round leaves a script block in the local copy. Without this removal the second
        // round would find that block instead of adding one, and the count would not grow.
        std::filesystem::remove(LocalCopy());
        ASSERT_EQ(CATALOGSPOOL::AddCatalog("U", whole), 1);
        int h = 0;
        CATALOG* u = LCIUC1("U", &h);
        ASSERT_NE(u, nullptr);
        const int blocks = u->UseList(kCatListBlocks)->count;
        const int added = CATALOGSPOOL_FindOrAddScriptElement("U", 1, "BASE  DOOR");
        ASSERT_GE(added, 0);
        CATALOG* again = LCIUC1("U", &h);
        // The same pointer has to show one block more: the entry is refreshed in place, so a
        // caller holding it sees the new block.
        ASSERT_EQ(again, u) << "still the list's entry";
        EXPECT_EQ(CATALOG_IsAlive(again), 1);
        EXPECT_EQ(again->UseList(kCatListBlocks)->count, blocks + 1);
        if (whole) {
            EXPECT_GE(again->GetUserScriptCategory(), 0);
        }
        // The same script again adds nothing.
        EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", 1, "base door"), added);
        EXPECT_EQ(LCIUC1("U", &h)->UseList(kCatListBlocks)->count, blocks + 1);
    }
}

TEST_F(SpoolScripts, FailuresKeepOrRefuseTheElement) {
    // Two kinds of failure: when the catalogue cannot be had, the element passed in comes back
    // unchanged, here 7. When the catalogue opens but the element or the script is no good, the
    // answer is -1.
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("missing", 7, "BASE"), 7);
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("..\\U", 7, "BASE"), 7);
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", 99, "BASE"), -1) << "no such element";
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", 1, nullptr), -1);
    CATALOG* user = CATALOGSPOOL_GetUserCatalogue("U");
    ASSERT_NE(user, nullptr);
    // No script category may appear as a side effect of refused requests.
    EXPECT_EQ(user->GetUserScriptCategory(), -1);
    // The first request writes the local copy as it was read: nothing was added to it.
    USERCATALOG::Unload();
    ASSERT_TRUE(std::filesystem::exists(LocalCopy()));
    user = CATALOGSPOOL_GetUserCatalogue("U");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetUserScriptCategory(), -1);
    EXPECT_EQ(user->UseList(kCatListBlocks)->count, 2);
}

// ---- File descriptions ---------------------------------------------------------------------

class FileDescriptions : public CatalogueTest {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        folder_ = testsupport::MakeTestFolder("filedesc");
    }
    std::string Path(const char* name) const { return Slash(folder_) + name; }
    std::string folder_;
};

TEST_F(FileDescriptions, ReadsTheWholeFileNameAndTime) {
    // 5000 bytes running through all 256 values, the first of them zero, so a reader that stopped
    // at a zero byte would come back with nothing.
    std::string content(5000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    testsupport::WriteHostFile(Path("Oak.jpg"), content);
    FILETIME written{};
    // The expected time is read from the file itself, which keeps the comparison independent of
    // the clock and of the file system's time resolution.
    ASSERT_EQ(FILE_GetUpdatingDate(Path("Oak.jpg").c_str(), &written), 1);
    FILEDESC d{};
    std::memset(d.details, 0x5A, sizeof d.details);
    TLIST<unsigned char> bytes;
    bytes.Create(16);
    bytes.Add(1); // what was there goes
    ASSERT_EQ(c()->InitFileDescFromFile(&d, &bytes, Path("Oak.jpg").c_str()), 1);
    ASSERT_EQ(bytes.count, 5000);
    EXPECT_EQ(std::memcmp(bytes.UseAll(), content.data(), content.size()), 0);
    EXPECT_STREQ(d.name, "Oak.jpg");
    EXPECT_EQ(CompareFileTime(&d.written, &written), 0);
    // Windows paths name the file after the last separator; an empty file is read empty.
    testsupport::WriteHostFile(Path("empty.txt"), "");
    const std::string windows = folder_ + "\\empty.txt";
    ASSERT_EQ(c()->InitFileDescFromFile(&d, &bytes, windows.c_str()), 1);
    EXPECT_EQ(bytes.count, 0);
    EXPECT_STREQ(d.name, "empty.txt");
    bytes.Destroy();
}

TEST_F(FileDescriptions, MissingOrNonRegularPathsChangeNothing) {
    testsupport::WriteHostFile(Path("real.bin"), "abc");
    ASSERT_EQ(symlink(Path("real.bin").c_str(), Path("link.bin").c_str()), 0);
    std::filesystem::create_directory(Path("folder"));
    // Opening a pipe for reading normally blocks until something writes to it, so the reader has
    // to recognise it by its type; otherwise this test would hang instead of failing.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    const std::string longName = Path((std::string(100, 'n') + ".bin").c_str());
    testsupport::WriteHostFile(longName, "x");

    // A known name and a single byte 42 stand in the outputs, so any partial write before a
    // refusal is noticed.
    FILEDESC d{};
    std::strcpy(d.name, "before");
    TLIST<unsigned char> bytes;
    bytes.Create(16);
    bytes.Add(42);
    for (const std::string& bad :
         {Path("missing.bin"), Path("link.bin"), Path("folder"), Path("pipe"), std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(c()->InitFileDescFromFile(&d, &bytes, bad.c_str()), 0);
        EXPECT_STREQ(d.name, "before");
        ASSERT_EQ(bytes.count, 1);
        EXPECT_EQ(*bytes.Use(0), 42);
    }
    EXPECT_EQ(c()->InitFileDescFromFile(&d, &bytes, nullptr), 0);
    EXPECT_EQ(c()->InitFileDescFromFile(nullptr, &bytes, Path("real.bin").c_str()), 0);
    EXPECT_EQ(c()->InitFileDescFromFile(&d, nullptr, Path("real.bin").c_str()), 0);
    // Items of two bytes. The cast gets past the compiler, so the refusal has to come from the
    // item size the list carries at run time.
    LIST wide;
    wide.Create(4, 2);
    EXPECT_EQ(c()->InitFileDescFromFile(&d, static_cast<TLIST<unsigned char>*>(&wide),
                                        Path("real.bin").c_str()),
              0)
        << "only a list of bytes takes a file";
    wide.Destroy();
    // A name longer than the field is cut, still terminated.
    ASSERT_EQ(c()->InitFileDescFromFile(&d, &bytes, longName.c_str()), 1);
    // The file name has 104 characters; the field keeps as many as fit with the last byte left for
    // the terminator. This call succeeds and overwrites the outputs, so it comes after the checks
    // that they are unchanged.
    EXPECT_EQ(std::strlen(d.name), sizeof d.name - 1);
    bytes.Destroy();
}

// A damaged file is read as it stands: the description holds the bytes, whatever they are,
// cut or lengthened.
TEST_F(FileDescriptions, DamagedFilesAreTakenByteForByte) {
    // A fixed seed makes the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(28);
    std::string base(777, '\0');
    for (char& ch : base)
        ch = char(random());
    TLIST<unsigned char> bytes;
    bytes.Create(64);
    // Eight rounds of each damage: flipped bits, a cut, an extension. Each starts again from the
    // same base, while the byte list is reused, so longer and shorter contents must fully replace
    // the previous ones.
    for (int round = 0; round < 24; ++round) {
        std::string content = base;
        switch (round % 3) {
        case 0:
            for (int f = 0; f < 8; ++f)
                content[random() % content.size()] ^= char(1 << (random() % 8));
            break;
        case 1:
            // The new length lies between 0 and 776, so an empty file is possible; the comparison
            // below is skipped for it.
            content.resize(random() % content.size());
            break;
        default:
            content += std::string(random() % 3000, char(0xFF));
            break;
        }
        testsupport::WriteHostFile(Path("damaged.bin"), content);
        FILEDESC d{};
        ASSERT_EQ(c()->InitFileDescFromFile(&d, &bytes, Path("damaged.bin").c_str()), 1);
        ASSERT_EQ(bytes.count, int(content.size()));
        if (!content.empty()) {
            EXPECT_EQ(std::memcmp(bytes.UseAll(), content.data(), content.size()), 0);
        }
    }
    bytes.Destroy();
}

// The cell editor of list 69 stores a file's description through the reader.
TEST_F(FileDescriptions, EmbeddingAFileThroughItsTable) {
    testsupport::WriteHostFile(Path("Walnut.png"), "pngdata");
    FILEDESC d{};
    TLIST<unsigned char> bytes;
    bytes.Create(16);
    ASSERT_EQ(c()->InitFileDescFromFile(&d, &bytes, Path("Walnut.png").c_str()), 1);
    ASSERT_EQ(c()->AddItemInCluster(69, &d, &bytes, 0), 1);
    // The list is destroyed before anything is read back, so the checks below pass only if the
    // catalogue holds its own copy of the bytes.
    bytes.Destroy();
    FILEDESC stored{};
    ASSERT_EQ(c()->UseList(kCatListEmbeddedFiles)->GetItem(&stored, 0, 0), 1);
    EXPECT_STREQ(stored.name, "Walnut.png");
    int32_t n = 0;
    // The description is item 0 of its list and the bytes are cluster 0 of another, so the two
    // stay matched by number.
    const void* data = c()->UseVList(kCatListEmbeddedBytes)->UseCluster(0, &n);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(std::memcmp(data, "pngdata", 7), 0);
}

// ---- Placed calls of an element --------------------------------------------------------------

class PlacedCalls : public BlockCatalogue {
  protected:
    // The two cabinet elements have the same size and differ in hand: element 0 has no flag,
    // element 1 is left-handed. The drawing and texture numbers are all different, so a field
    // copied into the wrong place is noticed.
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
        Block(cat_, "Cabinet", 0x001C, -1, "CAB");
        Element(cat_, 0, "CAB60", 0, 600, 560, 720);
        Element(cat_, 0, "CAB60G", ELEMF_LEFT, 600, 560, 720);
        Block(cat_, "Door", 0x001C, -1, "DOOR");
        Element(cat_, 1, "D1", 0, 596, 19, 716);
        BLOCK cabinet = BlockAt(0);
        cabinet.drawing3D = 4;
        cabinet.drawing2D = 2;
        cabinet.textureKind = 11;
        cabinet.texture1 = 6;
        cabinet.drawingAltitude = 100;
        SetBlock(0, cabinet);
        BLOCK door = BlockAt(1);
        door.drawing3D = 5;
        SetBlock(1, door);
    }
    // A component of the cabinet calling the door at x = 1/2 L + 10, y = -19.
    void Door(uint16_t flags) {
        COMPONENT k{};
        k.category = int16_t(cat_);
        k.rank = 1;
        k.element = 0;
        k.flags = flags;
        // Built in an aligned local and copied in bytewise, as the point lies unaligned inside the
        // component.
        VPOINT3D at;
        at.Init();
        at.SetAxis(0, 1, 2, 10);
        at.SetAxis(1, 0, 1, -19);
        at.SetAxis(2, 0, 1, 0);
        std::memcpy(&k.position, &at, sizeof at);
        // Angles are stored in hundredths of a degree: 9000 is 90 degrees and comes out of the
        // expansion as pi / 2 radians.
        k.angles[0] = 9000;
        ASSERT_EQ(D2080(c(), &k, cat_, 0), 1);
    }
    // Expands one element of the cabinet and copies the calls into a vector before the list is
    // destroyed, so the result stays valid. The return code is checked here against expect.
    std::vector<PLACEDCALL> Expand(int index, int expect = 1) {
        LIST calls;
        calls.Create(8, kPlacedCallSize);
        EXPECT_EQ(CATALOG_ExpandElementCalls(c(), cat_, 0, index, &calls, 0), expect);
        std::vector<PLACEDCALL> out(size_t(calls.count));
        if (calls.count) std::memcpy(out.data(), calls.UseItems(), out.size() * sizeof(PLACEDCALL));
        calls.Destroy();
        return out;
    }
    int cat_ = 0;
};

TEST_F(PlacedCalls, TheElementThenItsComponents) {
    Door(COMPF_2D | COMPF_3D);
    Door(COMPF_3D | COMPF_ONLY_D); // a right-hand-only door
    const std::vector<PLACEDCALL> right = Expand(0);
    // One call for the cabinet itself, always first, then one for each of the two doors in the
    // order they were added.
    ASSERT_EQ(right.size(), 3u);
    const PLACEDCALL& own = right[0];
    // The unary plus passes a promoted value to the macro, which would otherwise bind a reference
    // to the field inside the record.
    EXPECT_EQ(+own.set, 0);
    EXPECT_EQ(+own.drawing2D, 2);
    EXPECT_EQ(+own.drawing3D, 4);
    EXPECT_EQ(+own.position.x, 0);
    EXPECT_EQ(+own.size.x, 600);
    EXPECT_EQ(+own.size.y, 560);
    EXPECT_EQ(+own.size.z, 720);
    EXPECT_EQ(+own.angles[0], 0.0);
    EXPECT_EQ(+own.colourClass, 11);
    EXPECT_EQ(+own.texture, 6);
    EXPECT_EQ(+own.drawingAltitude, 100);
    EXPECT_EQ(+own.decor, -1);
    const PLACEDCALL& door = right[1];
    EXPECT_EQ(+door.drawing3D, 5);
    // Half the cabinet's length plus the offset: 600 / 2 + 10 = 310. The door's size below is that
    // of its own element, not of the cabinet.
    EXPECT_EQ(+door.position.x, 310);
    EXPECT_EQ(+door.position.y, -19);
    EXPECT_EQ(+door.size.x, 596);
    EXPECT_EQ(+door.size.z, 716);
    EXPECT_NEAR(+door.angles[0], 3.14159265358979 / 2, 1e-9);
    EXPECT_EQ(+right[2].drawing2D, -1) << "a component without its 2D flag draws no plan";

    // The left-handed element leaves the right-hand-only door out.
    const std::vector<PLACEDCALL> left = Expand(1);
    // The cabinet and the first door; the second has COMPF_ONLY_D and is skipped for a left-handed
    // element.
    EXPECT_EQ(left.size(), 2u);
}

TEST_F(PlacedCalls, BadElementsGiveNothing) {
    struct Case {
        const char* what;
        int category, rank, index;
    } cases[] = {
        {"category 0x8000", 0x8000, 0, 0}, {"rank 0x8000", cat_, 0x8000, 0},
        {"index 0x8000", cat_, 0, 0x8000}, {"no such element", cat_, 0, 9},
        {"negative index", cat_, 0, -1},   {"no such block", cat_, 7, 0},
    };
    LIST calls;
    calls.Create(8, kPlacedCallSize);
    for (const Case& k : cases)
        EXPECT_EQ(CATALOG_ExpandElementCalls(c(), k.category, k.rank, k.index, &calls, 0), 0)
            << k.what;
    EXPECT_EQ(CATALOG_ExpandElementCalls(nullptr, cat_, 0, 0, &calls, 0), 0);
    EXPECT_EQ(CATALOG_ExpandElementCalls(c(), cat_, 0, 0, nullptr, 0), 0);
    // A list of another item size becomes a list of placed calls.
    LIST other;
    other.Create(4, 3);
    EXPECT_EQ(CATALOG_ExpandElementCalls(c(), cat_, 0, 0, &other, 0), 1);
    EXPECT_EQ(other.itemSize, kPlacedCallSize);
    // No component was added in this test, so the cabinet's own call is the only one.
    EXPECT_EQ(other.count, 1);
    other.Destroy();
    calls.Destroy();
}

} // namespace
