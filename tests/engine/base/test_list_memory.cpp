// LIST in memory: layout, growth and shrink rules, adding, inserting, moving and removing.
#include "test_list_support.h"

#include <cstddef>

using listtest::BlockSize;
using listtest::Boxes;
using listtest::ListTest;
using listtest::Text;
using listtest::Values;

namespace {

// These checks pin the header to 20 bytes, with the fields at the offsets listed. A reordered or
// widened member fails here before it can make stored headers unreadable.
TEST(ListLayout, RecordsHaveTheirFileSizesAndOffsets) {
    EXPECT_EQ(sizeof(LIST), 20u);
    EXPECT_EQ(sizeof(LSTKEY), 6u);
    EXPECT_EQ(offsetof(LIST, count), 0u);
    EXPECT_EQ(offsetof(LIST, growStep), 6u);
    EXPECT_EQ(offsetof(LIST, capacity), 8u);
    EXPECT_EQ(offsetof(LIST, itemSize), 12u);
    EXPECT_EQ(offsetof(LIST, data), 16u);
    // A typed list must add no member of its own, even for an 8-byte item type, so the same 20
    // bytes serve as either type.
    EXPECT_EQ(sizeof(TLIST<double>), 20u);
}

using Growth = ListTest;

// Make takes the growth step, then the item size. The first item gives a capacity of 0 + 1 + 132 =
// 133 items, and the block is 133 * 2 + 1 = 267 bytes.
TEST_F(Growth, FirstItemAllocatesItemPlusOneStepAndTheExtraByte) {
    LIST& l = Make(132, 2);
    // Making a list sets only its header; the block comes with the first item.
    EXPECT_EQ(l.data, 0u);
    int16_t v = 7;
    ASSERT_EQ(l.AddItem(&v), 1);
    EXPECT_EQ(l.capacity, 133);
    EXPECT_EQ(BlockSize(l), 267u);
    EXPECT_EQ(Values<int16_t>(l), std::vector<int16_t>{7});
}

// When the items do not fit, the request and the step are added to the old capacity, not to the
// count. With 8 items in room for 10, adding 4 gives 10 + 4 + 5 = 19, and the two free places are
// not deducted. Adding 2 fits exactly and changes nothing.
TEST_F(Growth, AddedRoomIsAlwaysTheRequestPlusOneStep) {
    struct Case {
        int capacity, step, count, add, expected;
    };
    for (Case c : {Case{10, 5, 10, 1, 16}, Case{10, 5, 10, 4, 19}, Case{10, 5, 8, 4, 19},
                   Case{10, 5, 8, 2, 10}, Case{10, 0, 10, 1, 11}}) {
        LIST& l = Make(c.step, 4);
        // Alloc reads the capacity already in the header, so setting it by hand first gives each
        // case its exact starting room.
        l.capacity = c.capacity;
        ASSERT_EQ(l.Alloc(), 1);
        ASSERT_EQ(l.AddItems(nullptr, c.count), 1);
        ASSERT_EQ(l.capacity, c.capacity);
        ASSERT_EQ(l.AddItems(nullptr, c.add), 1);
        EXPECT_EQ(l.capacity, c.expected) << c.count << "+" << c.add;
        EXPECT_EQ(BlockSize(l), size_t(c.expected) * 4 + 1);
        EXPECT_EQ(l.count, c.count + c.add);
    }
}

// Appending one item at a time keeps the capacity of the growth rule (what files record),
// while the heap keeps room beyond it: the items move a logarithmic number of times, so
// a long list is built in linear time.
TEST_F(Growth, AppendingOneAtATimeKeepsTheRuleCapacityAndRarelyMovesTheItems) {
    constexpr int kItems = 100000;
    // The division comes first: 1051 / 16 is 65, so an item is 1040 bytes. Large items make
    // needless copying costly, and the finished list holds about 104 MB.
    LIST& l = Make(25, 1051 / 16 * 16);
    std::vector<char> item(size_t(l.itemSize), 'x');
    int64_t expected = 0;
    int moves = 0;
    const void* last = nullptr;
    for (int i = 0; i < kItems; ++i) {
        // The low byte of the index marks each item, so the samples read at the end can show that
        // the moves kept the contents.
        item[0] = char(i);
        ASSERT_EQ(l.AddItem(item.data()), 1) << i;
        // The rule adds 26 places each time the room runs out: 26, 52, 78 and so on, up to 100022
        // for the last items.
        if (i + 1 > expected) expected = (i == 0 ? 0 : expected) + 1 + 25;
        ASSERT_EQ(l.capacity, expected) << i;
        // A changed address is the sign that the heap had to move the items. The first block
        // counts as a move too, since last starts out null.
        if (l.UseItems() != last) {
            ++moves;
            last = l.UseItems();
        }
    }
    // BlockSize must report the size the rule asks for, 100022 * 1040 + 1 bytes, and not the extra
    // room the heap holds behind it.
    EXPECT_EQ(BlockSize(l), size_t(expected) * size_t(l.itemSize) + 1);
    // The rule raises the capacity 3847 times in this loop, so staying under 64 moves is possible
    // only if nearly every growth happens in place.
    EXPECT_LT(moves, 64);
    for (int i : {0, 1, 4095, kItems - 1})
        EXPECT_EQ(static_cast<const char*>(l.UseItem(i))[0], char(i));
}

// ReserveItems takes the number of items to come beyond the count, and leaves the count alone.
// Reserving 3 gives 0 + 3 + 5 = 8 places; 8 more still fit because the count is 0; 9 do not, so
// the capacity becomes 22.
TEST_F(Growth, ReserveItemsGrowsOnlyWhenTheItemsDoNotFit) {
    LIST& l = Make(5, 4);
    ASSERT_EQ(l.ReserveItems(0), 1);
    EXPECT_EQ(l.data, 0u);
    ASSERT_EQ(l.ReserveItems(3), 1);
    EXPECT_EQ(l.capacity, 8);
    EXPECT_EQ(l.count, 0);
    ASSERT_EQ(l.ReserveItems(8), 1);
    EXPECT_EQ(l.capacity, 8);
    ASSERT_EQ(l.ReserveItems(9), 1);
    EXPECT_EQ(l.capacity, 8 + 9 + 5);
    EXPECT_EQ(l.ReserveItems(-1), 0);
}

TEST_F(Growth, OutOfMemoryShowsTheWarningAndLeavesTheListUnchanged) {
    // The first three characters give a capacity of 0 + 3 + 2 = 5, and the next two fill it, so
    // each call made under the failures needs a larger block.
    LIST& l = Make(2, 1);
    ASSERT_EQ(l.AddItems("abc", 3), 1);
    ASSERT_EQ(l.capacity, 5);
    ASSERT_EQ(l.AddItems("de", 2), 1);
    uint32_t block = l.data;
    // A second argument of -1 makes the allocations fail until HeapClearFailures; a positive one,
    // as in the next test, limits how many fail.
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(l.AddItem("f"), 0);
    EXPECT_EQ(l.InsertItems("xy", 2, 0), 0);
    EXPECT_EQ(l.NewItems(3), nullptr);
    EXPECT_EQ(l.ReserveItems(1), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(Text(l), "abcde");
    EXPECT_EQ(l.capacity, 5);
    EXPECT_EQ(l.data, block);
    // Each of the four refused calls shows its own box, so a caller that retries in a loop would
    // show one box per try.
    ASSERT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(Boxes()[0].text, "Mémoire insuffisante !");
    EXPECT_FALSE(Boxes()[0].hasCaption);
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);
}

// Only the first request fails, so the list can still get the block of an empty list, 0 * 4 + 1 =
// 1 byte. The add reports failure, but the header and its block agree with each other and no box
// is needed.
TEST_F(Growth, FirstBlockFailureFallsBackToTheOneByteBlockWithoutABox) {
    LIST& l = Make(10, 4);
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(l.AddItem(nullptr), 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.capacity, 0);
    EXPECT_EQ(BlockSize(l), 1u);
    EXPECT_TRUE(Boxes().empty());
    // The list is usable again once memory is back.
    ASSERT_EQ(l.AddItem(nullptr), 1);
    EXPECT_EQ(l.capacity, 11);
}

// Here the one-byte fallback fails as well. The capacity of 100 must drop to 0 along with the
// block, or the header would claim room that does not exist.
TEST_F(Growth, AllocWithNoMemoryAtAllShowsTheBoxAndLeavesNoBlock) {
    LIST& l = Make(10, 4);
    l.capacity = 100;
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(l.Alloc(), 0);
    EXPECT_EQ(l.data, 0u);
    EXPECT_EQ(l.capacity, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);
}

// AllocWithSizes takes the step, then the item size, and unlike Make it gives the list its
// one-byte block at once. Destroy clears the count, capacity and block but keeps step and item
// size, so the header can be filled again without being set up anew.
TEST_F(Growth, AllocWithSizesAndDestroyKeepStepAndSize) {
    LIST l{};
    ASSERT_EQ(l.AllocWithSizes(7, 3), 1);
    EXPECT_EQ(BlockSize(l), 1u);
    // The count is in items, not bytes: two items of three characters each, and a capacity of 0 +
    // 2 + 7 = 9.
    ASSERT_EQ(l.AddItems("abcdef", 2), 1);
    EXPECT_EQ(l.capacity, 9);
    l.Destroy();
    EXPECT_EQ(l.data, 0u);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.capacity, 0);
    EXPECT_EQ(l.growStep, 7);
    EXPECT_EQ(l.itemSize, 3);
}

// NewItems raises the count and returns the address of the new places for the caller to fill. For
// zero items it returns the address 1, so that a null test still means failure; that address must
// never be read or written.
TEST_F(Growth, NewItemsAppendsAndZeroGivesTheNonNullMarker) {
    LIST& l = Make(4, 2);
    EXPECT_EQ(l.NewItems(0), reinterpret_cast<void*>(uintptr_t(1)));
    EXPECT_EQ(l.data, 0u);
    auto* p = static_cast<int16_t*>(l.NewItems(3));
    ASSERT_NE(p, nullptr);
    p[0] = 1, p[1] = 2, p[2] = 3;
    EXPECT_EQ(Values<int16_t>(l), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(l.NewItems(-1), nullptr);
}

using Shrink = ListTest;

// After a removal the new capacity is the count plus half the step, if two conditions hold. For
// 100 items: the slack of 200 exceeds 132, and 100 + 66 = 166 reaches 132, so it shrinks. For 50
// items the result would be 116, below the step, so 300 stays. For 299 items the slack is only 1.
TEST_F(Shrink, RemovalShrinksOnlyWhenTheSlackExceedsTheStepAndTheResultReachesIt) {
    struct Case {
        int before, after, capacity;
    };
    for (Case c : {Case{101, 100, 166}, Case{51, 50, 300}, Case{300, 299, 300}}) {
        LIST& l = Make(132, 2);
        l.capacity = 300;
        ASSERT_EQ(l.Alloc(), 1);
        ASSERT_EQ(l.AddItems(nullptr, c.before), 1);
        ASSERT_EQ(l.RemoveItem(0), 1);
        EXPECT_EQ(l.count, c.after);
        EXPECT_EQ(l.capacity, c.capacity) << c.after;
        EXPECT_EQ(BlockSize(l), size_t(c.capacity) * 2 + 1);
    }
}

// The two sizes sit on either side of the limit, 2 * 132 = 264. From 265 items the capacity falls
// from 397 to 132; from 264 it stays at 396, ready to be refilled without a new block.
TEST_F(Shrink, ClearReducesToOneStepOnlyAboveTwiceTheStep) {
    for (auto [n, capacity] : {std::pair{265, 132}, std::pair{264, 264 + 132}}) {
        LIST& l = Make(132, 2);
        ASSERT_EQ(l.AddItems(nullptr, n), 1);
        l.Clear();
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(l.capacity, capacity) << n;
    }
}

TEST_F(Shrink, AFailedShrinkKeepsTheBlock) {
    LIST& l = Make(2, 1);
    ASSERT_EQ(l.AddItems("abcdefghij", 10), 1);
    // After the removal the rule wants 2 + 1 = 3 places, a block of 4 bytes, so a limit of 3 makes
    // just that request fail. The removal itself must still succeed, with the old room of 12 kept.
    platform::HeapSetMaxBlock(3);
    EXPECT_EQ(l.RemoveItems(0, 8), 1);
    // The cast comes first because 2 * 1024 * 1024 * 1024 is one more than the largest int.
    platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
    EXPECT_EQ(Text(l), "ij");
    EXPECT_EQ(l.capacity, 12);
}

using Editing = ListTest;

// A null source means zeroed items in the add and insert calls alike. Adding no items is a
// success, while a negative count is refused.
TEST_F(Editing, NullItemsAddZeroBytes) {
    LIST& l = Make(4, 4);
    ASSERT_EQ(l.AddItem(nullptr), 1);
    ASSERT_EQ(l.AddItems(nullptr, 2), 1);
    ASSERT_EQ(l.InsertItem(nullptr, 1), 1);
    EXPECT_EQ(Values<int32_t>(l), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(l.AddItems(nullptr, 0), 1);
    EXPECT_EQ(l.AddItems(nullptr, -1), 0);
}

// A position may equal the count, which appends: "fg" goes in at 4 when the list holds "abce".
// InsertFilledItems repeats one item, here three times at the front. With ten items, 10 would be
// the last valid position, so 11 is refused.
TEST_F(Editing, InsertPositionsAndLimits) {
    LIST& l = listtest::ListTest::Chars("ace");
    ASSERT_EQ(l.InsertItem("b", 1), 1);
    ASSERT_EQ(l.InsertItems("fg", 2, 4), 1);
    ASSERT_EQ(l.InsertItem("d", 3), 1);
    ASSERT_EQ(l.InsertFilledItems("z", 0, 3), 1);
    EXPECT_EQ(Text(l), "zzzabcdefg");
    EXPECT_EQ(l.InsertItem("x", 11), 0);
    EXPECT_EQ(l.InsertItem("x", -1), 0);
    EXPECT_EQ(Text(l), "zzzabcdefg");
}

TEST_F(Editing, ItemsTakenFromTheListItselfSurviveAGrowth) {
    // A step of 0 leaves no spare places, so adding the list to itself must grow the very block
    // that the source pointer refers to.
    LIST& l = Make(0, 4);
    int32_t v[] = {1, 2, 3};
    ASSERT_EQ(l.AddItems(v, 3), 1);
    ASSERT_EQ(l.capacity, 3);
    ASSERT_EQ(l.AddItems(l.UseItems(), 3), 1);
    // Item 5 is both the source and one of the items the insertion shifts. The value to arrive at
    // the front is the 3 it held before the call.
    ASSERT_EQ(l.InsertItem(l.UseItem(5), 0), 1);
    EXPECT_EQ(Values<int32_t>(l), (std::vector<int32_t>{3, 1, 2, 3, 1, 2, 3}));
    // DuplicateItems takes a first rank and a number, and appends the copies at the end. With nine
    // items, 8 + 2 runs past the end and is refused.
    ASSERT_EQ(l.DuplicateItems(1, 2), 1);
    EXPECT_EQ(Values<int32_t>(l), (std::vector<int32_t>{3, 1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(l.DuplicateItems(8, 2), 0);
}

// The result is a rank, so 0 is a success here and -1 is the failure, unlike the calls that return
// 1 or 0.
TEST_F(Editing, AddItemUnicReturnsTheExistingRank) {
    LIST& l = Make(4, 4);
    int32_t a = 5, b = 9;
    EXPECT_EQ(l.AddItemUnic(&a), 0);
    EXPECT_EQ(l.AddItemUnic(&b), 1);
    EXPECT_EQ(l.AddItemUnic(&a), 0);
    EXPECT_EQ(l.count, 2);
    LIST& full = Make(0, 4);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(full.AddItemUnic(&a), -1);
}

// The range must lie within the list: 4 + 3 passes the six items and is refused, while an empty
// range at the very end is accepted. Removing "bc" leaves "adef", so item 3 is then "f".
TEST_F(Editing, RemoveItemsChecksItsRange) {
    LIST& l = Chars("abcdef");
    EXPECT_EQ(l.RemoveItems(-1, 1), 0);
    EXPECT_EQ(l.RemoveItems(4, 3), 0);
    EXPECT_EQ(l.RemoveItems(6, 0), 1);
    EXPECT_EQ(l.RemoveItems(1, 2), 1);
    EXPECT_EQ(l.RemoveItem(3), 1);
    EXPECT_EQ(Text(l), "ade");
}

// The ranks refer to the list as it was before the call, not as it shrinks. Ranges 1-2 and 3 touch
// and take "bcd", and 7-8 takes "hi".
TEST_F(Editing, RemoveItemRangesMergesTouchingRangesAndRefusesBadOnes) {
    LIST& l = Chars("abcdefghij");
    int32_t firsts[] = {1, 3, 7};
    int32_t counts[] = {2, 1, 2};
    ASSERT_EQ(l.RemoveItemRanges(firsts, counts, 3), 1);
    EXPECT_EQ(Text(l), "aefgj");
    struct Bad {
        std::vector<int32_t> firsts, counts;
    };
    // In turn: past the end, descending, overlapping, empty and negative. The check must come
    // before the first removal, because in the second case the first range alone is valid and
    // would already have changed the list.
    for (const Bad& b :
         {Bad{{3}, {3}}, Bad{{2, 1}, {1, 1}}, Bad{{0, 1}, {2, 1}}, Bad{{0}, {0}}, Bad{{-1}, {1}}}) {
        EXPECT_EQ(l.RemoveItemRanges(b.firsts.data(), b.counts.data(), int(b.firsts.size())), 0);
        EXPECT_EQ(Text(l), "aefgj");
    }
}

// MoveItem takes the rank the item ends at, while OldMoveItem takes the item to insert before,
// counted before the move. So (0,2) gives "BCA" with the first and "BAC" with the second, and only
// OldMoveItem accepts 3, the end. A positive CircularPermut brings items from the end to the
// front, by at most one full turn. Reversing a single item succeeds even at a rank outside the
// list.
TEST_F(Editing, MovesAndRotations) {
    struct Case {
        const char* name;
        int (*op)(LIST&);
        const char* expected;
        int result;
    };
    const Case cases[] = {
        {"MoveItem(0,2)", [](LIST& l) { return l.MoveItem(0, 2); }, "BCA", 1},
        {"MoveItem(2,0)", [](LIST& l) { return l.MoveItem(2, 0); }, "CAB", 1},
        {"MoveItem(1,1)", [](LIST& l) { return l.MoveItem(1, 1); }, "ABC", 1},
        {"MoveItem(0,3)", [](LIST& l) { return l.MoveItem(0, 3); }, "ABC", 0},
        {"OldMoveItem(0,2)", [](LIST& l) { return l.OldMoveItem(0, 2); }, "BAC", 1},
        {"OldMoveItem(0,3)", [](LIST& l) { return l.OldMoveItem(0, 3); }, "BCA", 1},
        {"OldMoveItem(2,0)", [](LIST& l) { return l.OldMoveItem(2, 0); }, "CAB", 1},
        {"OldMoveItem(3,0)", [](LIST& l) { return l.OldMoveItem(3, 0); }, "ABC", 0},
        {"OldMoveItem(0,4)", [](LIST& l) { return l.OldMoveItem(0, 4); }, "ABC", 0},
        {"CircularPermut(1)", [](LIST& l) { return l.CircularPermut(1); }, "CAB", 1},
        {"CircularPermut(-1)", [](LIST& l) { return l.CircularPermut(-1); }, "BCA", 1},
        {"CircularPermut(2)", [](LIST& l) { return l.CircularPermut(2); }, "BCA", 1},
        {"CircularPermut(3)", [](LIST& l) { return l.CircularPermut(3); }, "ABC", 1},
        {"CircularPermut(4)", [](LIST& l) { return l.CircularPermut(4); }, "ABC", 0},
        {"CircularPermut(-4)", [](LIST& l) { return l.CircularPermut(-4); }, "ABC", 0},
        {"ReverseItems(0,3)", [](LIST& l) { return l.ReverseItems(0, 3); }, "CBA", 1},
        {"ReverseItems(1,2)", [](LIST& l) { return l.ReverseItems(1, 2); }, "ACB", 1},
        {"ReverseItems(2,2)", [](LIST& l) { return l.ReverseItems(2, 2); }, "ABC", 0},
        {"ReverseItems(5,1)", [](LIST& l) { return l.ReverseItems(5, 1); }, "ABC", 1},
        {"SwapItems(0,2)", [](LIST& l) { return l.SwapItems(0, 2); }, "CBA", 1},
        {"SwapItems(0,3)", [](LIST& l) { return l.SwapItems(0, 3); }, "ABC", 0},
    };
    for (const Case& c : cases) {
        // The same moves on one-byte items and on odd-sized items.
        for (int size : {1, 4, 3}) {
            // With a step of 2 the first item makes room for three, so the list is full when the
            // operation runs.
            LIST& l = Make(2, size);
            for (char ch : std::string("ABC")) {
                std::vector<char> item(size_t(size), ch);
                ASSERT_EQ(l.AddItem(item.data()), 1);
            }
            EXPECT_EQ(c.op(l), c.result) << c.name << " size " << size;
            std::string got;
            // The last byte of each item is compared, so a move that carried only the start of a
            // larger item would show.
            for (int i = 0; i < l.count; ++i)
                got += static_cast<char*>(l.UseItem(i))[size - 1];
            EXPECT_EQ(got, c.expected) << c.name << " size " << size;
            EXPECT_EQ(l.count, 3);
        }
    }
}

// Moving to the end of a full list needs a fourth place for a moment, so the capacity goes to 3 +
// 1 + 5 = 9 and stays there, although three items remain.
TEST_F(Editing, OldMoveItemOnAFullListGrowsByTheRule) {
    LIST& l = Make(5, 1);
    l.capacity = 3;
    ASSERT_EQ(l.Alloc(), 1);
    ASSERT_EQ(l.AddItems("ABC", 3), 1);
    ASSERT_EQ(l.OldMoveItem(0, 3), 1);
    EXPECT_EQ(Text(l), "BCA");
    EXPECT_EQ(l.capacity, 9);
}

// The target is the item to insert before, counted before the move. A target at either edge of the
// block, 1 or 3 for items 1-2, changes nothing and succeeds; 2 lies inside the block and is
// refused.
TEST_F(Editing, MoveItemsMovesBlocksBothWays) {
    struct Case {
        int from, before, n, result;
        const char* expected;
    };
    for (Case c :
         {Case{0, 5, 2, 1, "cdeabf"}, Case{3, 1, 2, 1, "adebcf"}, Case{1, 1, 2, 1, "abcdef"},
          Case{1, 3, 2, 1, "abcdef"}, Case{1, 2, 2, 0, "abcdef"}, Case{5, 0, 2, 0, "abcdef"},
          Case{0, 7, 1, 0, "abcdef"}, Case{4, 0, 2, 1, "efabcd"}}) {
        LIST& l = Chars("abcdef");
        EXPECT_EQ(l.MoveItems(c.from, c.before, c.n), c.result) << c.from << "," << c.before;
        EXPECT_EQ(Text(l), c.expected) << c.from << "," << c.before;
    }
}

// The n items at pos give way to a number of new ones that may differ. Replacing none at the end
// appends, and replacing all six with nothing empties the list. Items 2-3 of a three-item list are
// refused whole, without replacing the one that exists.
TEST_F(Editing, ReplaceItemsAtOverwritesThenInsertsOrRemoves) {
    struct Case {
        int pos, n;
        const char* items;
        const char* expected;
    };
    for (Case c : {Case{1, 2, "XY", "aXYdef"}, Case{1, 1, "XYZ", "aXYZcdef"},
                   Case{1, 3, "X", "aXef"}, Case{6, 0, "XY", "abcdefXY"}, Case{0, 6, "", ""}}) {
        LIST& l = Chars("abcdef");
        EXPECT_EQ(l.ReplaceItemsAt(c.pos, c.n, c.items, int(std::strlen(c.items))), 1);
        EXPECT_EQ(Text(l), c.expected);
    }
    LIST& l = Chars("abc");
    EXPECT_EQ(l.ReplaceItemsAt(2, 2, "X", 1), 0);
    EXPECT_EQ(Text(l), "abc");
}

// The search goes on after the inserted items, not inside them; otherwise replacing "X" with "XX"
// would never end. A null replacement of length 0 deletes the matches, and finding no match is
// still a success.
TEST_F(Editing, ReplaceItemsResumesAfterEachReplacement) {
    LIST& l = Chars("aXbXXc");
    ASSERT_EQ(l.ReplaceItems("X", 1, "XX", 2), 1);
    EXPECT_EQ(Text(l), "aXXbXXXXc");
    ASSERT_EQ(l.ReplaceItems("XX", 2, "-", 1), 1);
    EXPECT_EQ(Text(l), "a-b--c");
    EXPECT_EQ(l.ReplaceItems("-", 1, nullptr, 0), 1);
    EXPECT_EQ(Text(l), "abc");
    EXPECT_EQ(l.ReplaceItems("q", 1, "r", 1), 1);
    EXPECT_EQ(Text(l), "abc");
}

// These calls never lengthen the list. PutItems takes a number, then a first rank: two items fit
// at 4 but not at 5, since 5 + 2 passes six. The zeroed item at rank 5 is overwritten by the next
// PutItems.
TEST_F(Editing, OverwritingOperationsStayInsideTheList) {
    LIST& l = Chars("abcdef");
    EXPECT_EQ(l.PutItem("X", 0, 0), 1);
    EXPECT_EQ(l.PutItem("X", 6, 0), 0);
    EXPECT_EQ(l.PutItem("X", -1, 0), 0);
    EXPECT_EQ(l.PutItem(nullptr, 5, 0), 1);
    EXPECT_EQ(l.PutItems("YZ", 2, 4), 1);
    EXPECT_EQ(l.PutItems("YZ", 2, 5), 0);
    EXPECT_EQ(l.FillItems("-", 1, 2), 1);
    EXPECT_EQ(l.FillItems("-", 5, 2), 0);
    EXPECT_EQ(Text(l), "X--dYZ");
    EXPECT_EQ(l.CopyItemsWithin(4, 2, 0), 1);
    EXPECT_EQ(l.CopyItemsWithin(4, 2, 5), 0);
    EXPECT_EQ(Text(l), "YZ-dYZ");
}

// ItemsMemMove takes the target offset, the source offset and a length. Copying bytes 0-2 onto 1-3
// overlaps, so "abcd" must become "aabc" and not "aaaa". Both calls refuse a field that passes the
// item's four bytes, be it source or target.
TEST_F(Editing, FieldOperationsInEveryItem) {
    LIST& l = Make(4, 4);
    ASSERT_EQ(l.AddItems("abcdefgh", 2), 1);
    EXPECT_EQ(l.ItemsMemMove(1, 0, 3), 2);
    EXPECT_EQ(std::string(static_cast<char*>(l.UseItems()), 8), "aabceefg");
    EXPECT_EQ(l.ItemsMemSet(2, '*', 2), 1);
    EXPECT_EQ(std::string(static_cast<char*>(l.UseItems()), 8), "aa**ee**");
    EXPECT_EQ(l.ItemsMemSet(3, '*', 2), 0);
    EXPECT_EQ(l.ItemsMemMove(0, 2, 3), 0);
}

TEST_F(Editing, SetNbCutsOrPadsWithCopies) {
    LIST& l = Chars("abcdef");
    ASSERT_EQ(l.SetNb(2, nullptr), 1);
    EXPECT_EQ(Text(l), "ab");
    ASSERT_EQ(l.SetNb(4, "z"), 1);
    EXPECT_EQ(Text(l), "abzz");
    ASSERT_EQ(l.SetNb(5, nullptr), 1);
    // The length is given because the added item is a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(Text(l), std::string("abzz\0", 5));
    EXPECT_EQ(l.SetNb(-1, nullptr), 0);
}

// Narrowing keeps the first bytes of each item, which on a little-endian machine is the low half:
// 0x04030201 becomes 0x0201. Widening adds zero bytes behind, so the value stays the same.
TEST_F(Editing, SetItemSizeCompactsOrPadsEveryItem) {
    LIST& l = Make(3, 4);
    int32_t v[] = {0x04030201, 0x08070605, 0x0C0B0A09};
    ASSERT_EQ(l.AddItems(v, 3), 1);
    ASSERT_EQ(l.SetItemSize(2), 1);
    EXPECT_EQ(Values<int16_t>(l), (std::vector<int16_t>{0x0201, 0x0605, 0x0A09}));
    EXPECT_EQ(BlockSize(l), size_t(l.capacity) * 2 + 1);
    ASSERT_EQ(l.SetItemSize(8), 1);
    EXPECT_EQ(Values<int64_t>(l), (std::vector<int64_t>{0x0201, 0x0605, 0x0A09}));
    EXPECT_EQ(BlockSize(l), size_t(l.capacity) * 8 + 1);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(l.SetItemSize(16), 0);
    // The size must change only once the new block exists, or the old items would be read at the
    // wrong stride.
    EXPECT_EQ(l.itemSize, 8);
    LIST& empty = Make(3, 4);
    // The heap is still failing here, so changing the size of a list without a block must not need
    // memory.
    EXPECT_EQ(empty.SetItemSize(6), 1);
    EXPECT_EQ(empty.itemSize, 6);
    EXPECT_EQ(empty.SetItemSize(0), 0);
}

TEST_F(Editing, CopyConcatAndSetItems) {
    LIST& a = Chars("abc");
    LIST& b = Make(2, 4);
    ASSERT_EQ(b.AddItems("0123456789ab", 3), 1);
    // The list is its own source, so the length to copy must be taken before the count grows.
    ASSERT_EQ(a.Concat(&a, 0), 1);
    EXPECT_EQ(Text(a), "abcabc");
    EXPECT_EQ(a.Concat(&b, 0), 0); // different item sizes
    // Copy takes over the item size of its source, where Concat just refused the difference.
    ASSERT_EQ(a.Copy(&b, 0), 1);
    EXPECT_EQ(a.itemSize, 4);
    EXPECT_TRUE(a == b);
    ASSERT_EQ(a.Concat(&b, 0), 1);
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(BlockSize(a) >= size_t(a.capacity) * 4 + 1, true);
    LIST& empty = Make(2, 4);
    EXPECT_EQ(a.Concat(&empty, 0), 1);
    ASSERT_EQ(a.SetItems("wxyz", 1), 1);
    EXPECT_EQ(a.count, 1);
    EXPECT_FALSE(a == b);
    LIST zero{};
    // A zeroed header has no item size yet, so Concat takes that of its source instead of refusing
    // it as a mismatch.
    ASSERT_EQ(zero.Concat(&b, 0), 1);
    EXPECT_TRUE(zero == b);
    zero.Destroy();
}

using Reading = ListTest;

TEST_F(Reading, GettersCheckIndexesAndFields) {
    LIST& l = Make(2, 4);
    ASSERT_EQ(l.AddItems("abcdefgh", 2), 1);
    char buf[9] = {};
    EXPECT_EQ(l.GetItem(buf, 1, 0), 1);
    EXPECT_EQ(std::string(buf, 4), "efgh");
    // With no buffer the call only tells whether the index is valid.
    EXPECT_EQ(l.GetItem(nullptr, 1, 0), 1);
    EXPECT_EQ(l.GetItem(nullptr, 2, 0), 0);
    EXPECT_EQ(l.GetItem(buf, -1, 0), 0);
    EXPECT_EQ(l.GetItemField(buf, 1, 2, 2, 0), 1);
    EXPECT_EQ(std::string(buf, 2), "gh");
    // The field would cover bytes 3 and 4 of a four-byte item.
    EXPECT_EQ(l.GetItemField(buf, 1, 3, 2, 0), 0);
    EXPECT_EQ(l.GetItems(buf, 0, 2, 0), 1);
    EXPECT_EQ(std::string(buf, 8), "abcdefgh");
    EXPECT_EQ(l.GetItems(buf, 1, 2, 0), 0);
    EXPECT_EQ(l.GetItems(buf, 2, 0, 0), 1);
}

// An index of 0xFFFF stands for no item and gives a zeroed one. The target takes the source's item
// size, here 1 in place of 2. An index equal to the count is refused, and so is using the source
// as its own target.
TEST_F(Reading, GetItemsByIndexZeroesTheMissingMark) {
    LIST& l = Chars("abcd");
    LIST& t = Make(3, 2);
    uint16_t idx[] = {3, 0xFFFF, 1};
    ASSERT_EQ(l.GetItemsByIndex(&t, idx, 3, 0), 1);
    EXPECT_EQ(t.itemSize, 1);
    EXPECT_EQ(Text(t), std::string("d\0b", 3));
    uint16_t bad[] = {0, 4};
    EXPECT_EQ(l.GetItemsByIndex(&t, bad, 2, 0), 0);
    EXPECT_EQ(l.GetItemsByIndex(&l, idx, 3, 0), 0);
}

TEST_F(Reading, RankFromItemPtrAndEquality) {
    LIST& l = Make(2, 4);
    ASSERT_EQ(l.AddItems("abcdefgh", 2), 1);
    char* p = static_cast<char*>(l.UseItems());
    EXPECT_EQ(l.RankFromItemPtr(p), 0);
    // A pointer anywhere inside an item gives that item's rank, 7 / 4 = 1; the first byte after
    // the last item already gives -1.
    EXPECT_EQ(l.RankFromItemPtr(p + 7), 1);
    EXPECT_EQ(l.RankFromItemPtr(p + 8), -1);
    EXPECT_EQ(l.RankFromItemPtr(p - 1), -1);
    // Only the step differs from the first list, and with it the capacity; equality must look at
    // the items alone.
    LIST& m = Make(9, 4);
    ASSERT_EQ(m.AddItems("abcdefgh", 2), 1);
    EXPECT_TRUE(l == m);
    static_cast<char*>(m.UseItems())[7] = 'X';
    EXPECT_FALSE(l == m);
    EXPECT_EQ(l.UseItem(2), nullptr);
}

// A header whose figures do not match its block (damaged, or copied by hand) never lets an
// operation reach outside the block.
TEST_F(Reading, DamagedHeadersAreRefused) {
    LIST& l = Chars("abcd", 0);
    // This copies the header only, so both share one block. The copy must never be destroyed,
    // since the block belongs to l.
    LIST bad = l;
    bad.count = 10; // more items than room
    char buf[16];
    EXPECT_EQ(bad.GetItems(buf, 0, 10, 0), 0);
    EXPECT_EQ(bad.AddItem("x"), 0);
    EXPECT_EQ(bad.RemoveItem(0), 0);
    EXPECT_EQ(bad.FindItem("a", 0, 1), -1);
    bad = l;
    bad.capacity = 1000; // a block smaller than the capacity claims
    bad.count = 1000;
    // The range fits the claimed count of 1000, so only a comparison with the real block size can
    // refuse it.
    EXPECT_EQ(bad.GetItems(buf, 990, 10, 0), 0);
    EXPECT_EQ(bad.UseItem(999), nullptr);
    EXPECT_EQ(bad.SortItems(nullptr, 0, 0, 1000), 0);
    bad = l;
    bad.itemSize = 0;
    EXPECT_EQ(bad.AddItem("x"), 0);
    EXPECT_EQ(Text(l), "abcd");
}

TEST(TypedList, KeepsTheHeaderAndTypesTheItems) {
    struct P {
        int32_t x, y;
    };
    TLIST<P> l;
    // Create takes just the step; the item size comes from the type, 8 bytes for two 32-bit
    // fields.
    l.Create(39);
    EXPECT_EQ(l.itemSize, 8);
    ASSERT_EQ(l.Add(P{1, 2}), 1);
    ASSERT_EQ(l.Add(P{3, 4}), 1);
    EXPECT_EQ(l.Use(1)->y, 4);
    P p{};
    EXPECT_EQ(l.Get(p, 0), 1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(l.UseAll()[1].x, 3);
    l.Destroy();
}

} // namespace
