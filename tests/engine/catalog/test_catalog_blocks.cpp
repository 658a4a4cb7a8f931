// Categories and blocks: the records, the built-in blocks, block moves with their links and
// price rows, category moves, block replacement with its questions, families and the small
// block services.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_decors.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/base/listctrl.h"
#include "engine/geometry/primitive.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Drives the catalogue's block and category calls on small catalogues built for the purpose, then
// compares records, name order, links and price rows with worked values. The plain record tests
// need no catalogue; the others derive from BlockCatalogue, whose helpers add items and read them
// back through c(). Blocks are addressed either by category and rank within it, or by one flat
// rank across the categories, which also serves as cluster number for a block's elements,
// components and constraints. Build order matters, because price rows line up with the elements of
// priced blocks. Edits return 1 when done and 0 when refused.
std::string Bytes(const void* p, int at, int n) {
    return std::string(static_cast<const char*>(p) + at, size_t(n));
}

// Pins the record byte by byte, so a field that moves, changes size or gets another default shows
// up here even when code using the field names still compiles.
TEST(BlockRecord, InitGivesTheDocumentedBytes) {
    BLOCK b;
    // Filling with 0x5A first proves that Init writes the whole record: a byte it skipped would
    // keep 0x5A and fail the zero check at the end.
    std::memset(static_cast<void*>(&b), 0x5A, sizeof b);
    b.Init();
    const auto* p = reinterpret_cast<const uint8_t*>(&b);
    EXPECT_EQ(Bytes(p, 3, 2), std::string("\x1C\x00", 2));
    EXPECT_EQ(Bytes(p, 15, 6), std::string("\xFF\x7F\xFF\x7F\xFF\x7F", 6)) << "0x7FFF, never 0";
    EXPECT_EQ(Bytes(p, 23, 6), std::string("\x01\x00\x01\x00\x01\x00", 6));
    EXPECT_EQ(p[34], 0xFF);
    EXPECT_EQ(Bytes(p, 36, 6), std::string(6, '\xFF'));
    EXPECT_EQ(Bytes(p, 44, 2), std::string(2, '\xFF'));
    EXPECT_EQ(Bytes(p, 46, 42), std::string(42, '\xFF'))
        << "finish types, fixed choices, clearances";
    EXPECT_EQ(p[94], 0x02);
    EXPECT_EQ(p[122], 0xFF);
    // Everything else is zero.
    std::array<bool, 128> set{};
    // Pairs of offset and length for the non-zero ranges checked above. The pair {44, 44} joins
    // the two neighbouring checks, 2 bytes at 44 and 42 at 46, so it ends at byte 87. A new
    // non-zero default has to be added here as well.
    for (auto [at, n] :
         {std::pair{3, 2}, {15, 6}, {23, 6}, {34, 1}, {36, 6}, {44, 44}, {94, 1}, {122, 1}})
        for (int i = at; i < at + n; ++i)
            set[size_t(i)] = true;
    for (int i = 0; i < 128; ++i) {
        if (!set[size_t(i)]) {
            EXPECT_EQ(p[i], 0) << "byte " << i;
        }
    }
}

// The 32-bit price is split into two 16-bit halves stored apart, the low one at byte 13 and the
// high one at byte 21.
TEST(BlockRecord, EcoPartPriceLivesInTwoHalvesAndOldVersionsDropIt) {
    BLOCK b;
    b.Init();
    b.SetEcoPartPrice(70000);
    const auto* p = reinterpret_cast<const uint8_t*>(&b);
    // 70000 is 0x11170: the low half 0x1170 is stored low byte first as 70 11, and the high half
    // is 1.
    EXPECT_EQ(Bytes(p, 13, 2), std::string("\x70\x11", 2));
    EXPECT_EQ(Bytes(p, 21, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(b.GetEcoPartPrice(), 70000);
    // Values around the 16-bit border and negative ones show that the halves join without losing a
    // carry or the sign; -1, for instance, needs both halves at 0xFFFF.
    for (int32_t v : {0, 1, 65535, 65536, -1, -70000, INT32_MAX, INT32_MIN}) {
        b.SetEcoPartPrice(v);
        EXPECT_EQ(b.GetEcoPartPrice(), v);
    }
    b.SetEcoPartPrice(70000);
    b.flags3 = 0xFFFF;
    // Version 40 is the lowest tested that keeps the price. At 39 the price goes but flags3 stays
    // whole, and at 33 flags3 is cut to the bits 0x1007, so the two fields have separate version
    // limits.
    b.AdaptToVersion(40);
    EXPECT_EQ(b.GetEcoPartPrice(), 70000);
    EXPECT_EQ(int(b.flags3), 0xFFFF);
    b.AdaptToVersion(39);
    EXPECT_EQ(b.GetEcoPartPrice(), 0);
    EXPECT_EQ(int(b.flags3), 0xFFFF);
    b.AdaptToVersion(33);
    EXPECT_EQ(int(b.flags3), 0x1007);
}

TEST(BlockRecord, CodeFinishTypesAndFamilyFlags) {
    BLOCK b;
    b.Init();
    b.SetCode("ABCDEFGHIJ");
    // Eleven bytes: GetCode adds the terminator that a full ten-character code has no room for in
    // the record.
    char code[11];
    EXPECT_EQ(b.GetCode(code), 10) << "ten characters, not terminated in the record";
    EXPECT_STREQ(code, "ABCDEFGHIJ");
    // Writing a shorter code must clear the tail, otherwise the C to J of the previous code would
    // still follow XY.
    b.SetCode("XY");
    b.GetCode(code);
    EXPECT_STREQ(code, "XY");
    EXPECT_EQ(Bytes(b.code, 2, 8), std::string(8, '\0'));

    // Init left the slots at -1, so only slots 1 and 5 are in use. GetFinishTypes skips the empty
    // ones and keeps slot order, giving 4 then 2.
    b.finishTypes[1] = 4;
    b.finishTypes[5] = 2;
    LIST types;
    types.Create(8, 2);
    ASSERT_EQ(b.GetFinishTypes(&types), 1);
    ASSERT_EQ(types.count, 2);
    EXPECT_EQ(*static_cast<int16_t*>(types.UseItem(0)), 4);
    EXPECT_EQ(*static_cast<int16_t*>(types.UseItem(1)), 2);
    types.Destroy();

    struct Case {
        uint16_t flags, flags0, flags3;
        int family;
    };
    // The family bits are put together from three fields. Bit 0x01 follows flags bit 0x0200. The
    // others are stored inverted, 0x02 to 0x20 in flags0 and 0x40 as flags3 bit 0x4, and count
    // only while flags bit 0x0002 is set. With 0x0202, 0x3A and 0, bit 0x04 is clear in flags0 and
    // 0x4 is clear in flags3, so the result is 0x01 + 0x04 + 0x40 = 0x45.
    for (Case k : {Case{0x0000, 0x3E, 0x4, 0x00}, Case{0x0200, 0x3E, 0x4, 0x01},
                   Case{0x0002, 0x3E, 0x4, 0x00}, Case{0x0002, 0x00, 0x0, 0x7E},
                   Case{0x0202, 0x3A, 0x0, 0x45}, Case{0x0200, 0x00, 0x0, 0x01}}) {
        b.flags = k.flags;
        b.flags0 = k.flags0;
        b.flags3 = k.flags3;
        EXPECT_EQ(b.GetFamilyFlags(), int(k.family))
            << std::hex << int(k.flags) << " " << int(k.flags0);
    }
}

TEST(BlockRecord, CategoryCodesAreFourBlankPaddedCharacters) {
    CATEGORY cat;
    cat.Init();
    EXPECT_EQ(std::string(cat.code, 4), "    ");
    char code[5];
    struct Case {
        const char* in;
        const char* stored;
        const char* read;
    };
    // Storing cuts at four characters and pads with blanks; reading strips only trailing blanks,
    // so the inner blank of "A B" survives. The stored field has no terminator, hence the explicit
    // length 4 in the comparison.
    for (Case k : {Case{"ABCDE", "ABCD", "ABCD"}, Case{"AB", "AB  ", "AB"}, Case{"", "    ", ""},
                   Case{"A B", "A B ", "A B"}}) {
        cat.SetCode(k.in);
        EXPECT_EQ(std::string(cat.code, 4), k.stored);
        cat.GetCode(code);
        EXPECT_STREQ(code, k.read);
    }
    std::memcpy(cat.code, "X\xFF\xFF\xFF", 4);
    cat.GetCode(code);
    EXPECT_STREQ(code, "X") << "0xFF reads as a blank";
    // HasCode ignores case but compares the full code: U_S is no match for u_s_, since the fourth
    // character differs from a blank.
    cat.SetCode("u_s_");
    EXPECT_TRUE(cat.HasCode("U_S_"));
    EXPECT_FALSE(cat.HasCode("U_S"));
}

// Each flag copies one old coordinate to another axis: 0x40 and 0x100 give x the old y or z, 0x10
// and 0x200 give y the old x or z, 0x20 and 0x80 give z the old x or y. Reading from a partly
// changed point would break swaps: 0x40 | 0x10 must turn 1, 2, 3 into 2, 1, 3 and not 2, 2, 3.
TEST(BlockRecord, OrderRedirTakesEveryAxisFromTheOldValues) {
    struct Case {
        int flags;
        std::array<int32_t, 3> out;
    };
    // The last two cases set two sources for one axis. With 0x40 and 0x100, x takes the old y,
    // which is 2; with 0x200 and 0x10, y takes the old z, which is 3.
    for (Case k : {Case{0, {1, 2, 3}}, Case{0x40 | 0x200 | 0x20, {2, 3, 1}},
                   Case{0x100 | 0x10 | 0x80, {3, 1, 2}}, Case{0x40 | 0x10, {2, 1, 3}},
                   Case{0x40 | 0x100, {2, 2, 3}}, Case{0x200 | 0x10, {1, 3, 3}}}) {
        POINT3D p{1, 2, 3, 0};
        EXPECT_EQ(DIM_OrderRedir(&p, int(k.flags)), int(k.flags));
        EXPECT_EQ((std::array<int32_t, 3>{int(p.x), int(p.y), int(p.z)}), k.out)
            << std::hex << int(k.flags);
    }
    // Without a point there is nothing to reorder, and the flags still come back unchanged.
    EXPECT_EQ(DIM_OrderRedir(nullptr, 0x40), 0x40);
}

// Gives these tests their own suite name. Inside them the name Blocks means this class and hides
// the inherited helper Blocks(category), so a test that counts blocks belongs on another fixture.
class Blocks : public BlockCatalogue {};

// Built-in blocks use negative ranks from -2 down to -17, and name index i belongs to rank -2 - i:
// index 0 is -2 and index 15 is -17. Rank -1 stays free to mean no block.
TEST_F(Blocks, BuiltinBlocksAndTheirCodes) {
    struct Case {
        int rank;
        int kind, subKind, linear, linear2, installation;
    };
    for (Case k : {Case{-2, 0, 0, 255, 0, 0}, Case{-6, 5, 0, 1, 1, 0}, Case{-9, 5, 255, 255, 0, 0},
                   Case{-11, 6, 255, 0, 0, 0}, Case{-12, 6, 255, 2, 2, 1},
                   Case{-16, 22, 0, 255, 0, 0}, Case{-17, 24, 0, 255, 0, 0}}) {
        SCOPED_TRACE(k.rank);
        const auto* b = static_cast<const BLOCK*>(c()->UseBlock(k.rank));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(int(b->kind), int(k.kind));
        EXPECT_EQ(int(b->subKind), int(k.subKind));
        EXPECT_EQ(int(b->linearType), k.linear);
        EXPECT_EQ(int(b->linearType2), k.linear2);
        EXPECT_EQ(int(b->installation), int(k.installation));
        EXPECT_EQ(int(b->maxWidth), 0x7FFF);
        EXPECT_EQ(int(b->flags), 0x001C);
    }
    EXPECT_EQ(c()->UseBlock(-18), nullptr);
    EXPECT_EQ(c()->UseBlock(-1), nullptr);
    EXPECT_EQ(std::string(CATALOG_BuiltinBlockName(0)), "@ARTICLE");
    EXPECT_EQ(std::string(CATALOG_BuiltinBlockName(15)), "@CAR");
    // Lookup ignores case, as the lower-case spelling resolves to the built-in rank -6.
    EXPECT_EQ(c()->ResolveBlockCode(0, "@ptlin", 0), -6);
    EXPECT_EQ(c()->ResolveBlockCode(0, "@CAR", 0), -17);
    // A block of that code comes first.
    const int cat = Category("A");
    const int b = Block(cat, "line", 0x001C, -1, "@PTLIN");
    EXPECT_EQ(c()->ResolveBlockCode(-1, "@ptlin", 0), b);
}

// GetBlock hands out a copy fitted to the catalogue's version, so the same stored block reads
// differently once the version is lowered. A rank past the end, a negative rank and a null target
// are refused with 0.
TEST_F(Blocks, GetBlockAdaptsToTheCatalogueVersion) {
    const int cat = Category("A");
    const int n = Block(cat, "one");
    BLOCK b = BlockAt(n);
    b.SetEcoPartPrice(70000);
    SetBlock(n, b);
    BLOCK read;
    ASSERT_EQ(c()->GetBlock(&read, n, 0), 1);
    EXPECT_EQ(read.GetEcoPartPrice(), 70000);
    c()->version = 39;
    ASSERT_EQ(c()->GetBlock(&read, n, 0), 1);
    EXPECT_EQ(read.GetEcoPartPrice(), 0);
    EXPECT_EQ(c()->GetBlock(&read, n + 1, 0), 0);
    EXPECT_EQ(c()->GetBlock(&read, -1, 0), 0);
    EXPECT_EQ(c()->GetBlock(nullptr, n, 0), 0);
}

// Blocks A, B, C in category 0; block L in category 1 with an element linking to A and a
// component calling B.
class BlockMoves : public BlockCatalogue {
  protected:
    // The flat ranks become A 0, B 1, C 2 and L 3. L refers to A through an element and to B
    // through a component, so one move can be checked against both kinds of reference.
    void SetUp() override {
        BlockCatalogue::SetUp();
        Category("zero");
        Category("one");
        for (const char* name : {"A", "B", "C"})
            Block(0, name);
        Block(1, "L");
        ELEMENT link = MakeElement("LINK", ELEMF_LINK);
        link.linkCategory = 0;
        link.linkRank = 0;
        ASSERT_EQ(D2050(c(), &link, 1, 0), 1);
        uint8_t component[256] = {};
        // The component names its block by category and rank in category, here 0 and 1, which is
        // B.
        Put16(component, kComponentCategoryOffset, 0);
        Put16(component, kComponentBlockOffset, 1);
        ASSERT_EQ(c()->AddItemInCluster(17, component, CATALOG_BlockRank(c(), 1, 0)), 1);
    }
    // The link and the call of block L, wherever it is.
    std::pair<int, int> Link() {
        // L is looked up by name because its flat rank changes when blocks move before or after
        // it; the elements and components are clustered by that rank.
        const int l = c()->FindName(9, "L", 1, 0, 0, 0);
        ELEMENT e;
        c()->UseVList(kCatListElements)->GetItemInCluster(&e, l, 0, 0);
        return {e.linkCategory, e.linkRank};
    }
    std::pair<int, int> Call() {
        const void* p = c()->UseVList(kCatListComponents)
                            ->UseItemInCluster(c()->FindName(9, "L", 1, 0, 0, 0), 0);
        return {Get16(p, kComponentCategoryOffset), Get16(p, kComponentBlockOffset)};
    }
    // Joins the one-letter names in rank order, so a whole category compares as one string such as
    // BCA.
    std::string Names(int category) {
        std::string out;
        for (int i = 0; i < Blocks(category); ++i)
            out += BlockName(category, i);
        return out;
    }
};

// The target rank is counted before the source is taken out, so 3 means behind C. Once A has left
// rank 0 it lands at 2, and its link has to say 2; a link renumbered to the raw target 3 would
// point past the end.
TEST_F(BlockMoves, ToTheEndOfItsOwnCategoryLeavesLinksAtTheLastRank) {
    ASSERT_EQ(D2045(c(), 0, 0, 0, 3), 1);
    EXPECT_EQ(Names(0), "BCA");
    EXPECT_EQ(Link(), std::make_pair(0, 2)) << "count - 1";
    EXPECT_EQ(Call(), std::make_pair(0, 0));
}

// Each case gives source and target, then the expected names of both categories and where the link
// to A and the call of B must end up.
TEST_F(BlockMoves, LinksAndCallsFollowEveryMove) {
    struct Case {
        int fc, fr, tc, tr;
        const char* zero;
        const char* one;
        std::pair<int, int> link, call;
    };
    // In the first case A goes before rank 2, which is C, and ends at rank 1 because its own
    // removal closes a gap. The last two are moves of B to its own place, before itself and just
    // behind itself; both succeed and change nothing.
    for (Case k : {Case{0, 0, 0, 2, "BAC", "L", {0, 1}, {0, 0}},
                   Case{0, 2, 0, 0, "CAB", "L", {0, 1}, {0, 2}},
                   Case{0, 1, 1, 0, "AC", "BL", {0, 0}, {1, 0}},
                   Case{0, 0, 1, 1, "BC", "LA", {1, 1}, {0, 0}},
                   Case{1, 0, 0, 0, "LABC", "", {0, 1}, {0, 2}},
                   Case{0, 1, 0, 1, "ABC", "L", {0, 0}, {0, 1}},
                   Case{0, 1, 0, 2, "ABC", "L", {0, 0}, {0, 1}}}) {
        SCOPED_TRACE(testing::Message() << k.fc << "," << k.fr << " -> " << k.tc << "," << k.tr);
        // The fixture is rebuilt by hand, since all cases run within one test and each expectation
        // starts from ABC and L.
        TearDown();
        SetUp();
        ASSERT_EQ(D2045(c(), k.fc, k.fr, k.tc, k.tr), 1);
        EXPECT_EQ(Names(0), k.zero);
        // Moving L away leaves category one empty but still present, which the empty string in the
        // fifth case checks.
        EXPECT_EQ(Names(1), k.one);
        // The link's element may have moved with its block.
        const int lBlock = c()->FindName(9, "L", 1, 0, 0, 0);
        int32_t cat = -1, rank = -1;
        // Converts L's flat rank back to category and rank, because the element is read by that
        // pair and L changes category in one of the cases.
        ASSERT_TRUE(c()->ItemToClusterAndItem(kCatListBlocks, lBlock, &cat, &rank, 0));
        ELEMENT e = ElementAt(cat, rank, 0);
        EXPECT_EQ(std::make_pair(int(e.linkCategory), int(e.linkRank)), k.link);
        const void* p = c()->UseVList(kCatListComponents)->UseItemInCluster(lBlock, 0);
        EXPECT_EQ(std::make_pair(int(Get16(p, kComponentCategoryOffset)),
                                 int(Get16(p, kComponentBlockOffset))),
                  k.call);
        // A move touches several linked lists, so correct names and links are not enough; the
        // catalogue's own consistency check has to pass too.
        EXPECT_EQ(c()->IsCoherent(), 1);
    }
}

TEST_F(BlockMoves, RefusedArguments) {
    // The sources fail on a rank equal to the count, a negative rank and a missing category.
    // Target rank 2 fails because category one holds one block, so 1 is the last place to insert.
    // 0x8000 is the first value too large for a signed 16-bit field.
    for (auto [fc, fr, tc, tr] : {std::array{0, 3, 0, 0},
                                  {0, -1, 0, 0},
                                  {2, 0, 0, 0},
                                  {0, 0, 1, 2},
                                  {0, 0, 0x8000, 0},
                                  {0x8001, 0, 0, 0},
                                  {0, 0, -1, 0}})
        EXPECT_EQ(D2045(c(), fc, fr, tc, tr), 0) << fc << " " << fr << " " << tc << " " << tr;
    EXPECT_EQ(Names(0), "ABC");
}

// A model keeps one row per element of the blocks priced per model, in block order, and each such
// block records where its rows start. Moving a block therefore has to reorder the rows and
// recompute the bases of the blocks it passes.
TEST_F(BlockCatalogue, MovingABlockCarriesItsModelRowsAndShiftsTheBases) {
    Category("zero");
    const int m = Model("M", 0);
    // Elements first, then the rows the bookkeeping keeps: a has 2, b 1, c 3 elements.
    const int a = Block(0, "a", 0x0300), b = Block(0, "b", 0x001C), d = Block(0, "c", 0x0300);
    (void)b;
    for (const char* r : {"a1", "a2"})
        Element(0, 0, r);
    Element(0, 1, "b1");
    for (const char* r : {"c1", "c2", "c3"})
        Element(0, 2, r);
    // The bases are written by hand to fit the rows set below: a starts at 0 and c behind a's two
    // rows, at 2.
    BLOCK ba = BlockAt(a), bc = BlockAt(d);
    ba.modelPriceBase = 0;
    bc.modelPriceBase = 2;
    SetBlock(a, ba);
    SetBlock(d, bc);
    SetRows(24, m, 5, 100); // a: 100 101, c: 102 103 104
    // Brings c to the front. Its rows 102 to 104 move ahead of a's, and the block order becomes c,
    // a, b.
    ASSERT_EQ(D2045(c(), 0, 2, 0, 0), 1);
    EXPECT_EQ(int(BlockAt(0).modelPriceBase), 0);
    EXPECT_EQ(int(BlockAt(1).modelPriceBase), 3) << "a moved on by c's three rows";
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{102, 103, 104, 100, 101}));
    // Sends c from the front back to the end, the opposite direction, which must restore the
    // starting rows and bases. Block b between them adds nothing to c's base.
    ASSERT_EQ(D2045(c(), 0, 0, 0, 3), 1);
    EXPECT_EQ(int(BlockAt(0).modelPriceBase), 0);
    EXPECT_EQ(int(BlockAt(2).modelPriceBase), 2);
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 101, 102, 103, 104}));
    EXPECT_EQ(BlockName(0, 2), "c");
}

// Moves a category out and back. References must follow although only the category number changes:
// the link to A goes from (0, 0) to (1, 0) and returns.
TEST_F(BlockMoves, CategoryMovesTakeTheirBlocksAndRemoveTheRightSource) {
    // Downwards: category 0 goes after category 1.
    ASSERT_EQ(CTMCA1(c(), 0, 2), 1);
    ASSERT_EQ(c()->UseList(kCatListCategories)->count, 2);
    EXPECT_STREQ(static_cast<const CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(1))->name,
                 "zero");
    EXPECT_EQ(Names(0), "L");
    EXPECT_EQ(Names(1), "ABC");
    EXPECT_EQ(Link(), std::make_pair(1, 0));
    EXPECT_EQ(Call(), std::make_pair(1, 1));
    // Upwards: the shifted source is the one removed.
    ASSERT_EQ(CTMCA1(c(), 1, 0), 1);
    EXPECT_STREQ(static_cast<const CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(0))->name,
                 "zero");
    EXPECT_STREQ(static_cast<const CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(1))->name,
                 "one");
    EXPECT_EQ(Names(0), "ABC");
    EXPECT_EQ(Names(1), "L");
    EXPECT_EQ(Link(), std::make_pair(0, 0));
    EXPECT_EQ(c()->IsCoherent(), 1);
    // With two categories, 2 is no valid source and 3 lies beyond the last insertion place.
    EXPECT_EQ(CTMCA1(c(), 2, 0), 0);
    EXPECT_EQ(CTMCA1(c(), 0, 3), 0);
}

// Makes one allocation fail per pass, one step later each time, until the move runs through. After
// each failure the source category must still be whole.
TEST_F(BlockCatalogue, AFailedCategoryMoveKeepsTheSourceWithItsBlocks) {
    // A plain, B and C priced per model; the model's rows fill their block exactly, so moving
    // B's rows (the second block move) is the first thing that needs memory.
    auto build = [&] {
        cat_ = NewCatalogue();
        Category("zero");
        Category("one");
        Block(0, "A");
        const int b = Block(0, "B", 0x0300), cc = Block(0, "C", 0x0300);
        Block(1, "L");
        Element(0, 1, "b1");
        Element(0, 1, "b2");
        Element(0, 2, "c1");
        // C's rows start behind the two of B, hence base 2; with C's single element the model
        // needs three rows.
        BLOCK rec = BlockAt(cc);
        rec.modelPriceBase = 2;
        SetBlock(cc, rec);
        (void)b;
        const int m = Model("M", 0);
        SetRows(24, m, 3, 100, true);
        return m;
    };
    for (int skip = 0;; ++skip) {
        SCOPED_TRACE(skip);
        const int m = build();
        platform::HeapInjectFailures(skip, 1);
        const int result = CTMCA1(c(), 0, 2);
        // The injection is lifted before any checks, so that they cannot be hit by a failure meant
        // for the move.
        platform::HeapClearFailures();
        if (result == 1) {
            // Success at skip 0 would mean the move never met the failure, and the loop would have
            // proved nothing about recovery.
            EXPECT_GT(skip, 0) << "the injected failure was reached";
            // The move put category zero behind one, so its blocks are now found in category 1.
            EXPECT_EQ(BlockName(1, 0), "A");
            EXPECT_EQ(BlockName(1, 1), "B");
            EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 101, 102}));
            break;
        }
        // Nothing lost: the source category keeps its blocks, rows and bases.
        ASSERT_EQ(c()->UseList(kCatListCategories)->count, 2);
        EXPECT_STREQ(
            static_cast<const CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(0))->name,
            "zero");
        ASSERT_EQ(Blocks(0), 3);
        EXPECT_EQ(BlockName(0, 0) + BlockName(0, 1) + BlockName(0, 2), "ABC");
        // The bases are compared along with the rows: rows moved without their bases, or the
        // reverse, would give elements the wrong prices.
        EXPECT_EQ(int(BlockAt(1).modelPriceBase), 0);
        EXPECT_EQ(int(BlockAt(2).modelPriceBase), 2);
        EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 101, 102}));
        EXPECT_EQ(c()->IsCoherent(), 1);
        // Ends the test if the move keeps failing, where the loop would otherwise run on without
        // limit.
        ASSERT_LT(skip, 50);
    }
}

// Replaces the same block several times, with queued message box answers standing for the user: 1
// is OK and 2 is Cancel. A cancelled replacement returns 0 and leaves the stored block and its
// dependent rows alone.
TEST_F(BlockCatalogue, ReplacingABlockAsksBeforeLosingDecorsAndPrices) {
    Category("zero");
    const int n = Block(0, "B", 0x0300);
    Element(0, 0, "E1");
    Element(0, 0, "E2");
    const int m = Model("M", 0);
    SetRows(24, m, 2, 100);
    BLOCK b = BlockAt(n);
    b.drawing3D = 0;
    SetBlock(n, b);
    // The block gets its 3D drawing before the decor is added, so there is something to lose once
    // the drawing is replaced.
    const DECORITEM decor{0, 2, 0, 0};
    ASSERT_EQ(D2060(c(), &decor, 0, 0), 1);
    char name[32] = "B";

    // A new 3D drawing loses the decors: the question comes whatever `ask` says.
    BLOCK fresh = BlockAt(n);
    // -1 stands for no drawing, which differs from the stored 0 and so counts as a change of
    // drawing.
    fresh.drawing3D = -1;
    orvex::QueueMessageBoxAnswer(2);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(int(BlockAt(n).drawing3D), 0);
    auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Les décors du bloc B vont être perdus !");
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->GetClusterNb(n, 0), 1);
    orvex::QueueMessageBoxAnswer(1);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->GetClusterNb(n, 0), 0);

    // Dropping prices per model asks 711 when asked to, then removes the rows.
    orvex::ClearMessageBoxLog();
    // Read again after the successful replacement, so that the only difference left to act on is
    // the one made here: 0x0100 without 0x0200 gives up the prices per model.
    fresh = BlockAt(n);
    fresh.flags = 0x0100;
    fresh.modelPriceBase = 77; // kept by the catalogue, never the caller's
    orvex::QueueMessageBoxAnswer(2);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(Rows(24, m).size(), 2u);
    orvex::QueueMessageBoxAnswer(1);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 1), 1);
    log = orvex::MessageBoxLog();
    // Both calls asked, the cancelled one and the accepted one, so the text is checked on the
    // second entry.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text, "Les prix par modèle des articles de ce bloc vont être perdus !");
    EXPECT_EQ(Rows(24, m).size(), 0u);
    EXPECT_EQ(int(BlockAt(n).modelPriceBase), 0);
    // Without `ask` nothing is asked.
    orvex::ClearMessageBoxLog();
    // Turning pricing per model back on creates one row for each of the two elements, without a
    // price. The prices dropped earlier do not come back.
    fresh.flags = 0x0300;
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{kNoPrice, kNoPrice}));
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    // The block exists only at category 0, rank 0; a rank past the end and a category outside 16
    // bits are both refused.
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 1, 0), 0);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0x8000, 0, 0), 0);
}

// Prices per option hang on the choices of the block's first finish type. Changing that type
// removes rows from the old choices, adds rows to the new ones, and cuts elements loose from a
// choice they were made for.
TEST_F(BlockCatalogue, ChangingTheFirstFinishTypeMovesOptionRowsAndDropsChoiceLinks) {
    Category("zero");
    const int red = Choice("RED"), blue = Choice("BLUE");
    const int priced = FinishType({int16_t(red), int16_t(blue)});
    // A type without choices carries no option prices, so leaving it loses nothing.
    const int plain = FinishType({});
    const int n = Block(0, "B", 0x0100, plain);
    ELEMENT e = MakeElement("E1", ELEMF_FOR_CHOICE);
    e.choice = int16_t(red);
    ASSERT_EQ(D2050(c(), &e, 0, 0), 1);
    // Both choices start with no rows, so the rows found later can only come from the replacement.
    SetRows(21, red, 0, 0);
    SetRows(21, blue, 0, 0);
    BLOCK fresh = BlockAt(n);
    fresh.finishTypes[0] = int16_t(priced);
    char name[32] = "B";
    ASSERT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 1), 1) << "nothing to lose, nothing asked";
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    // One row per choice, because the block has one element; a new row starts without a price.
    EXPECT_EQ(Rows(21, red), std::vector<int32_t>{kNoPrice});
    EXPECT_EQ(Rows(21, blue), std::vector<int32_t>{kNoPrice});
    ELEMENT after = ElementAt(0, 0, 0);
    // Both the choice number and the flag must go: an element still flagged for a choice would be
    // tied to one outside the new finish type.
    EXPECT_EQ(int(after.choice), -1);
    EXPECT_EQ(int(after.flags) & ELEMF_FOR_CHOICE, 0);
    // Back: the old type carried prices, so 712 is asked; Cancel changes nothing.
    fresh = BlockAt(n);
    fresh.finishTypes[0] = int16_t(plain);
    orvex::QueueMessageBoxAnswer(2);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(orvex::MessageBoxLog().back().text,
              "Les prix par option des articles de ce bloc vont être perdus !");
    EXPECT_EQ(Rows(21, red).size(), 1u);
    orvex::QueueMessageBoxAnswer(1);
    EXPECT_EQ(D2042(c(), name, &fresh, nullptr, 0, 0, 1), 1);
    EXPECT_EQ(Rows(21, red).size(), 0u);
}

// The base is the start of the previous block that shares the first finish type, plus that block's
// element count.
TEST_F(BlockCatalogue, OptionPriceBaseComesFromTheNearestEarlierBlockOfTheType) {
    Category("zero");
    Category("one");
    const int red = Choice("RED");
    const int priced = FinishType({int16_t(red)});
    const int other = FinishType({int16_t(Choice("X", 0))});
    const int a = Block(0, "a", 0x0100, priced);
    // Block b stands in between with another finish type and has to be passed over in the search.
    Block(0, "b", 0x0100, other);
    for (const char* r : {"a1", "a2", "a3"})
        Element(0, 0, r);
    BLOCK ba = BlockAt(a);
    // A base of 4 rather than 0 shows that the earlier block's own start is added: 4 + 3 elements
    // = 7, while the call itself returns 3.
    ba.optionPriceBase = 4;
    SetBlock(a, ba);
    BLOCK fresh;
    fresh.Init();
    fresh.finishTypes[0] = int16_t(priced);
    EXPECT_EQ(c()->ComputeOptionPriceBase(&fresh, 1, 0), 3);
    EXPECT_EQ(int(fresh.optionPriceBase), 7);
    EXPECT_EQ(c()->ComputeOptionPriceBase(&fresh, 0, 0), -1) << "no earlier block of the type";
    EXPECT_EQ(int(fresh.optionPriceBase), 0);
    fresh.finishTypes[0] = int16_t(other);
    // A leftover 9 shows that the base is reset to 0 when the type has no option prices, instead
    // of keeping what the caller passed in.
    fresh.optionPriceBase = 9;
    EXPECT_EQ(c()->ComputeOptionPriceBase(&fresh, 1, 0), 0) << "no prices per option";
    EXPECT_EQ(int(fresh.optionPriceBase), 0);
}

// Applying a family copies its flags and finish types into a block record in memory; nothing is
// stored in the catalogue by this call.
TEST_F(BlockCatalogue, ApplyingAFamily) {
    const int ch = Choice("C1", 0);
    const int fixedChoice = Choice("C2", 0);
    // Bit 0x10 in byte 41 of the choice record is what makes ApplyFamily pick this choice as the
    // fixed one for its finish type.
    static_cast<uint8_t*>(c()->UseList(kCatListBlockChoices)->UseItem(fixedChoice))[41] = 0x10;
    const int t0 = FinishType({int16_t(ch)});
    const int chained = FinishType({int16_t(ch)}, 0x10);
    const int t2 = FinishType({int16_t(fixedChoice), int16_t(ch)});
    std::vector<uint8_t> family(size_t(c()->UseList(kCatListFamilies)->itemSize), 0);
    family[40] = 0x01 | 0x02 | 0x08;
    LIST types;
    types.Create(8, 2);
    // The middle type is the chained one, so the result shows that leaving it out closes the gap
    // rather than leaving an empty slot.
    for (int16_t t : {int16_t(t0), int16_t(chained), int16_t(t2)})
        types.AddItem(&t);
    ASSERT_EQ(c()->InsertItemInCluster(44, family.data(), nullptr, nullptr, &types, 0, -1), 1);
    types.Destroy();

    BLOCK b;
    b.Init();
    b.flags = 0x0100;
    b.family = 0;
    ASSERT_EQ(c()->ApplyFamily(&b), 1);
    // Family bit 0x01 adds 0x0200, allowed here because the block has 0x0100, and 0x0002 marks the
    // family options as active.
    EXPECT_EQ(int(b.flags), 0x0100 | 0x0200 | 0x0002);
    // Stored inverted: the family has 0x02 and 0x08, so the remaining bits 0x04, 0x10 and 0x20 are
    // set. Family bit 0x40 is missing too, hence the 0x0004 in flags3.
    EXPECT_EQ(int(b.flags0), 0x04 | 0x10 | 0x20);
    EXPECT_EQ(int(b.flags3) & 0x0004, 0x0004);
    EXPECT_EQ(int(b.finishTypes[0]), t0);
    EXPECT_EQ(int(b.finishTypes[1]), t2) << "the chained type is skipped";
    EXPECT_EQ(int(b.finishTypes[2]), -1);
    // Fixed choices share the slot number of their finish type. The first type has no fixed
    // choice, so slot 0 stays at -1 and the second type's choice sits in slot 1.
    EXPECT_EQ(int(b.fixedChoices[0]), -1);
    EXPECT_EQ(int(b.fixedChoices[1]), fixedChoice);
    EXPECT_EQ(b.GetFamilyFlags(), 0x01 | 0x02 | 0x08);

    // Without prices of their own the per-model bit is left alone.
    b.flags = 0x001C;
    c()->ApplyFamily(&b);
    EXPECT_EQ(int(b.flags) & 0x0200, 0);
    // Family -1 means none, and applying it still succeeds by undoing what a family sets: 0x0302
    // falls back to 0x0100 and the later finish types and fixed choices are emptied.
    b.family = -1;
    b.flags = 0x0302;
    ASSERT_EQ(c()->ApplyFamily(&b), 1);
    EXPECT_EQ(int(b.flags), 0x0100);
    EXPECT_EQ(int(b.flags0) & 0x3E, 0);
    EXPECT_EQ(int(b.finishTypes[1]), -1);
    EXPECT_EQ(int(b.fixedChoices[1]), -1);
}

TEST_F(BlockCatalogue, BlockServices) {
    Category("zero");
    const int a = Block(0, "a", 0x0300);
    const int b = Block(0, "b");
    Element(0, 0, "a1");
    Element(0, 0, "a2", ELEMF_RIGHT);
    const int m = Model("M", 0);
    // Zero is a real price here and counts as one; only rows holding kNoPrice count as unpriced.
    SetRows(24, m, 2, 0);
    EXPECT_EQ(c()->BlockHasHandedElements(a), 1);
    EXPECT_EQ(c()->BlockHasHandedElements(b), 0);
    // A rank beyond the last block gives 0 rather than an error.
    EXPECT_EQ(c()->BlockHasHandedElements(99), 0);
    ELEMENT first;
    ASSERT_EQ(c()->GetFirstElementOfBlock(a, &first), 1);
    EXPECT_EQ(Ref(first), "a1");
    EXPECT_EQ(c()->GetFirstElementOfBlock(b, &first), 0);
    EXPECT_EQ(c()->BlockHasModelPrice(a, m, 0), 1);
    SetRows(24, m, 2, kNoPrice);
    const std::vector<int32_t> none{kNoPrice, kNoPrice};
    char* stored = static_cast<char*>(c()->UseList(kCatListModels)->UseItem(m));
    LIST prices = Prices(24, m);
    for (int i = 0; i < 2; ++i)
        std::memcpy(prices.UseItem(i), &none[size_t(i)], 4);
    (void)stored;
    EXPECT_EQ(c()->BlockHasModelPrice(a, m, 0), 0);
    EXPECT_EQ(c()->BlockHasModelPrice(b, m, 0), 1) << "not priced per model";
    ASSERT_EQ(c()->SetAllBlocksFlag(1), 1);
    EXPECT_TRUE(int(BlockAt(a).flags) & BLOCKF_CATALOG_WIDE);
    EXPECT_TRUE(int(BlockAt(b).flags) & BLOCKF_CATALOG_WIDE);
    c()->SetAllBlocksFlag(0);
    EXPECT_FALSE(int(BlockAt(b).flags) & BLOCKF_CATALOG_WIDE);
    LIST types;
    types.Create(8, 2);
    // A built-in block is valid but has no finish types, so the call succeeds with an empty list.
    // Rank -1 is no block, and the call fails.
    EXPECT_EQ(c()->GetBlockFinishTypes(-2, &types), 1);
    EXPECT_EQ(types.count, 0);
    EXPECT_EQ(c()->GetBlockFinishTypes(-1, &types), 0);
    types.Destroy();
}

// The script block's category is found by code and created when missing. With own at 0 and the
// standard one at 1, the new category takes 1 and pushes the standard one to 2.
TEST_F(BlockCatalogue, AScriptBlockGoesToItsCategoryMadeBeforeTheStandardOnes) {
    Category("own", "OWN");
    Category("@std", "@STD");
    static_cast<CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(1))->name[0] = '@';
    const int n = c()->AddScriptBlock("U_S_", "SCR", "A B");
    ASSERT_GE(n, 0);
    int32_t cat = -1, rank = -1;
    ASSERT_TRUE(c()->ItemToClusterAndItem(kCatListBlocks, n, &cat, &rank, 0));
    EXPECT_EQ(cat, 1) << "just before the standard category";
    CATEGORY made;
    std::memcpy(static_cast<void*>(&made), c()->UseList(kCatListCategories)->UseItem(cat),
                sizeof made);
    EXPECT_TRUE(made.HasCode("U_S_"));
    char code[11];
    BlockAt(n).GetCode(code);
    EXPECT_STREQ(code, "SCR");
    // The script is kept as text, with a question mark put before each code that resolves to no
    // block; neither A nor B exists here.
    EXPECT_STREQ(c()->UseItemText(kCatListBlocks, n, kCellScript), "?A ?B")
        << "codes of no block are marked";
    // A second one joins the same category.
    const int second = c()->AddScriptBlock("u_s_", "SCR2", "C");
    ASSERT_TRUE(c()->ItemToClusterAndItem(kCatListBlocks, second, &cat, &rank, 0));
    EXPECT_TRUE(
        static_cast<CATEGORY*>(c()->UseList(kCatListCategories)->UseItem(cat))->HasCode("U_S_"));
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(c()->AddScriptBlock(nullptr, "X", "Y"), -1);
}

TEST_F(BlockCatalogue, RefreshingFromTheFamilyWritesTheFinishTypes) {
    Category("zero");
    const int t = FinishType({int16_t(Choice("C", 0))});
    std::vector<uint8_t> family(size_t(c()->UseList(kCatListFamilies)->itemSize), 0);
    family[40] = 0x02;
    LIST types;
    types.Create(8, 2);
    const int16_t t16 = int16_t(t);
    types.AddItem(&t16);
    ASSERT_EQ(c()->InsertItemInCluster(44, family.data(), nullptr, nullptr, &types, 0, -1), 1);
    types.Destroy();
    const int n = Block(0, "B");
    BLOCK b = BlockAt(n);
    b.family = 0;
    SetBlock(n, b);
    // Storing family 0 alone left the finish types as they were; this call applies the family to
    // the stored block and writes it back.
    ASSERT_EQ(c()->RefreshBlockFromFamily(n), 1);
    EXPECT_EQ(int(BlockAt(n).finishTypes[0]), t);
    EXPECT_EQ(BlockName(0, 0), "B") << "name and texts are written back as read";
    EXPECT_EQ(c()->RefreshBlockFromFamily(n + 1), 0);
}

// A constraint names components by visible rank plus one, with the sign carrying extra meaning and
// 0 marking unused places. Inserting or removing a component must renumber these entries, or they
// would point at a neighbour.
TEST_F(BlockCatalogue, ConstraintRecordsFollowInsertedAndRemovedComponents) {
    Category("zero");
    const int n = Block(0, "B");
    uint8_t comp[256] = {};
    Put16(comp, kComponentCategoryOffset, -1);
    Put16(comp, kComponentBlockOffset, -1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(c()->AddItemInCluster(17, comp, n), 1);
    // Records: {+1, -3, +2}, a force record led by -2, {+3}.
    auto record = [](std::vector<int16_t> e, uint16_t kind) {
        std::array<uint8_t, 16> r{};
        for (size_t k = 0; k < e.size(); ++k)
            Put16(r.data(), int(2 * k), e[k]);
        std::memcpy(r.data() + 14, &kind, 2);
        return r;
    };
    for (auto r : {record({1, -3, 2}, 0), record({-2, 1}, 2), record({3}, 1)})
        ASSERT_EQ(c()->UseVList(kCatListConstraints)->AddItemInCluster(r.data(), n), 1);
    auto entries = [&](int r) {
        std::vector<int> out;
        const void* p = c()->UseVList(kCatListConstraints)->UseItemInCluster(n, r);
        for (int k = 0; k < 7; ++k)
            out.push_back(Get16(p, 2 * k));
        return out;
    };
    // Inserting a visible component at 1 (visible rank 1): entries >= 2 and <= -2 move out.
    ASSERT_EQ(c()->InsertItemInCluster(17, comp, n, 1), 1);
    // The new component is entry 2, so old 2 becomes 3 and -3 becomes -4, keeping its sign, while
    // 1 lies before it and stays.
    EXPECT_EQ(entries(0), (std::vector<int>{1, -4, 3, 0, 0, 0, 0}));
    EXPECT_EQ(entries(1), (std::vector<int>{-3, 1, 0, 0, 0, 0, 0}));
    // An invisible one changes nothing.
    uint8_t hidden[256] = {};
    // Bit 0x0100 in the word at offset 75 hides the component. It takes an index in the list but
    // no visible rank.
    Put16(hidden, 75, 0x0100);
    Put16(hidden, kComponentCategoryOffset, -1);
    ASSERT_EQ(c()->InsertItemInCluster(17, hidden, n, 0), 1);
    EXPECT_EQ(entries(0), (std::vector<int>{1, -4, 3, 0, 0, 0, 0}));
    // Removing the component of visible rank 2 (index 3 now): the force record led by -3 goes,
    // +3 is deleted, entries beyond shift back.
    ASSERT_EQ(c()->RemoveItemsInCluster(17, n, 3, 1), 1);
    ASSERT_EQ(c()->UseVList(kCatListConstraints)->GetClusterNb(n, 0), 2);
    EXPECT_EQ(entries(0), (std::vector<int>{1, -3, 0, 0, 0, 0, 0}));
    // This was the third record, {3}: the insertion made it 4 and the removal brought it back to
    // 3, now in second place as the force record is gone.
    EXPECT_EQ(entries(1), (std::vector<int>{3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CATALOG_ComponentVisibleRank(c(), n, 0), -1);
    EXPECT_EQ(CATALOG_ComponentVisibleRank(c(), n, 1), 0);
    // Only four components remain, so index 9 does not exist and gives -1, the same answer as for
    // a hidden one.
    EXPECT_EQ(CATALOG_ComponentVisibleRank(c(), n, 9), -1);
}

// The basic read, insert and delete calls, mainly at their limits: a rank past the end or a
// category outside 16 bits is refused.
TEST_F(BlockCatalogue, FlatEditsOfBlocksAndCategories) {
    Category("zero");
    Category("one");
    Block(0, "a");
    Block(1, "b");
    char name[32] = {};
    BLOCK b;
    LIST texts;
    texts.Create(16, 1);
    ASSERT_EQ(D2043(c(), name, &b, &texts, 1, 0), 1);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(D2043(c(), name, &b, &texts, 1, 1), 0);
    EXPECT_EQ(D2043(c(), name, &b, &texts, 0x8001, 0), 0);
    texts.Destroy();
    EXPECT_EQ(D2041(c(), name, &b, nullptr, 0x8000, 0), 0);
    EXPECT_EQ(D2044(c(), 0, 1), 0);
    ASSERT_EQ(D2044(c(), 0, 0), 1);
    EXPECT_EQ(Blocks(0), 0);
    // Removing the category takes its block b along, which leaves no blocks at all; the first
    // category stays, although empty.
    ASSERT_EQ(D2024(c(), 1), 1);
    EXPECT_EQ(c()->UseList(kCatListCategories)->count, 1);
    EXPECT_EQ(c()->UseList(kCatListBlocks)->count, 0);
    EXPECT_EQ(D2024(c(), 1), 0);
    EXPECT_EQ(c()->IsCoherent(), 1);
}

} // namespace

namespace {

// 3D drawing d holds one primitive of kind 16 calling drawing calls[d].
void CallingDrawings(CATALOG* c, const std::vector<int>& calls) {
    // The drawings are all made first, so that a call to a higher-numbered drawing has its target.
    for (size_t d = 0; d < calls.size(); ++d)
        ASSERT_EQ(c->InsertDefaultItem(34, 0, -1), 1);
    for (size_t d = 0; d < calls.size(); ++d) {
        ASSERT_EQ(c->InsertDefaultItem(36, int(d), -1), 1);
        // Drawings are filled in ascending order, so the primitive just added is the last one in
        // the flat list.
        const int rank = c->UseList(kCatListPrimitives3D)->count - 1;
        auto* p = static_cast<PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
        p->kind = primkind::kCall3D;
        VPOINT3D slots[4];
        std::memset(slots, 0, sizeof slots);
        int16_t* number = PRIMITIVE_Use3DShortPair(p, slots, 4);
        ASSERT_NE(number, nullptr);
        *number = int16_t(calls[d]);
        // The called drawing's number lives in the primitive's point data, so the slots are stored
        // only after the number has been written.
        ASSERT_EQ(c->UseVList(kCatListPrimitiveData3D)->PutCluster(slots, 4, rank), 1);
    }
}

// The flag says whether a drawing reachable from the block contains a primitive drawn with a
// decor. The search follows calls and has to stop when it meets a drawing again.
TEST_F(BlockCatalogue, DrawingFlagFollowsCalledDrawingsAndEndsOnCycles) {
    Category("zero");
    const int n = Block(0, "B");
    CallingDrawings(c(), {1, 2, 1}); // 0 -> 1 -> 2 -> 1 ...
    BLOCK b = BlockAt(n);
    b.drawing3D = 0;
    // The flag starts out set, so the first update must clear it and not merely leave it alone.
    b.flags2 = BLOCKF2_DECOR_PRIMITIVES;
    SetBlock(n, b);
    ASSERT_EQ(c()->UpdateBlockDrawingFlag(n), 1);
    EXPECT_EQ(int(BlockAt(n).flags2) & BLOCKF2_DECOR_PRIMITIVES, 0) << "the cycle ends, no decor";
    for (uint8_t bit : {uint8_t(0x04), uint8_t(0x08)}) {
        // Primitive 2 belongs to drawing 2, reached from the block only through two calls. Either
        // bit 0x04 or 0x08 counts there, while 0x10 alone does not.
        auto* deep = static_cast<PRIMITIVE*>(c()->UseList(kCatListPrimitives3D)->UseItem(2));
        deep->flagsB = bit;
        ASSERT_EQ(c()->UpdateBlockDrawingFlag(n), 1);
        EXPECT_TRUE(int(BlockAt(n).flags2) & BLOCKF2_DECOR_PRIMITIVES) << int(bit);
        deep->flagsB = 0x10;
        ASSERT_EQ(c()->UpdateBlockDrawingFlag(n), 1);
        EXPECT_FALSE(int(BlockAt(n).flags2) & BLOCKF2_DECOR_PRIMITIVES);
    }
    // The block's own 2D drawing counts too.
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase, 0, -1), 1);
    ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase + 2, 0, -1), 1);
    static_cast<PRIMITIVE*>(c()->UseList(kGeometryListBase + 2)->UseItem(0))->flagsB = 0x08;
    b = BlockAt(n);
    // The 3D drawing is detached so that the flag can come only from the 2D primitive.
    b.drawing3D = -1;
    b.drawing2D = 0;
    SetBlock(n, b);
    ASSERT_EQ(c()->UpdateBlockDrawingFlag(n), 1);
    EXPECT_TRUE(int(BlockAt(n).flags2) & BLOCKF2_DECOR_PRIMITIVES);
    EXPECT_EQ(c()->UpdateBlockDrawingFlag(n + 1), 0);
}

TEST_F(BlockCatalogue, CategoryListShowsTheVisibleCategoriesWithTheirRanks) {
    Category("Kitchen");
    Category("@hidden");
    Category(">Chained");
    HWND w = CreateWindowExA(0, "ListBox", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(w, HWND(0));
    EXPECT_EQ(c()->FillListCtrlCategories(w), 2);
    ASSERT_EQ(LC26(w), 2);
    char text[80];
    LC30(w, 0, text, sizeof text);
    EXPECT_STREQ(text, "Kitchen");
    LC30(w, 1, text, sizeof text);
    EXPECT_STREQ(text, ">Chained\n700");
    EXPECT_EQ(LC32(w, 1), 2) << "the category's rank as item data";
    EXPECT_EQ(LC6(w), 0) << "the first line is selected";
    // Without a window nothing is filled and the count is 0.
    EXPECT_EQ(c()->FillListCtrlCategories(0), 0);
    DestroyWindow(w);
}

} // namespace

namespace {

// Moving B ahead of A also moves B's elements ahead of A's, so the link sits at another flat
// position afterwards. Renumbering by the old positions would miss it or change the wrong element.
TEST_F(BlockCatalogue, LinksAreRenumberedWhereverTheMoveLeftTheirElements) {
    Category("zero");
    Block(0, "A");
    Block(0, "B");
    Element(0, 0, "a1");
    Element(0, 0, "a2");
    ELEMENT link = MakeElement("LINK", ELEMF_LINK);
    link.linkCategory = 0;
    link.linkRank = 0;
    ASSERT_EQ(D2050(c(), &link, 0, 1), 1);
    ELEMENT stale = MakeElement("STALE"); // link fields without the link bit
    stale.linkCategory = 0;
    stale.linkRank = 0;
    ASSERT_EQ(D2050(c(), &stale, 0, 1), 1);
    // B's elements now come before A's.
    ASSERT_EQ(D2045(c(), 0, 1, 0, 0), 1);
    EXPECT_EQ(BlockName(0, 0), "B");
    ELEMENT moved = ElementAt(0, 0, 0);
    EXPECT_EQ(Ref(moved), "LINK");
    EXPECT_EQ(int(moved.linkRank), 1) << "A is now second";
    // STALE holds the same numbers as the link but lacks ELEMF_LINK, so they are not a reference
    // and must keep their value 0.
    EXPECT_EQ(int(ElementAt(0, 0, 1).linkRank), 0) << "not a link: left alone";
    EXPECT_EQ(Refs(0, 1), (std::vector<std::string>{"a1", "a2"}));
}

} // namespace
