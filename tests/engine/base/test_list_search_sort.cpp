// LIST finders, sort index, binary search and the sorts.
#include "test_list_support.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

using listtest::ListTest;
using listtest::Text;
using listtest::Values;

namespace {

#pragma pack(push, 1)
// Packing puts name at 0, a at 8 and b at 10. The tests below pass these offsets as plain numbers,
// so a changed field means changing them too.
struct Row {
    char name[8];
    int16_t a;
    int32_t b;
};
#pragma pack(pop)
// Without packing, two filler bytes before b would make this 16, and the bounds checks at offsets
// 12 and 13 would no longer meet the item's end.
static_assert(sizeof(Row) == 14);

// Fill builds a list from rows, and Names joins the names in list order, so a sort can be checked
// with a single string. Names reads up to the NUL, so a name passed to it may have at most seven
// bytes.
class Rows : public ListTest {
  protected:
    LIST& Fill(std::initializer_list<Row> rows) {
        LIST& l = Make(4, sizeof(Row));
        for (const Row& r : rows)
            EXPECT_EQ(l.AddItem(&r), 1);
        return l;
    }
    static std::string Names(const LIST& l) {
        std::string s;
        for (int i = 0; i < l.count; ++i) {
            Row r{};
            l.GetItem(&r, i, 0);
            s += (i ? " " : "") + std::string(r.name);
        }
        return s;
    }
};

// The length also chooses the comparison: a positive one compares that many bytes, and 0, -1 and
// -2 select the modes noted in the table. Each key is tried from both ends, so the two results
// differ only where several items match.
TEST_F(Rows, FindItemComparesBytesTextsAndTails) {
    LIST& l = Fill({{"Pomme", 1, 10}, {"poire", 2, 20}, {"pomme", 3, 30}, {"Kiwi", 2, 20}});
    int16_t two = 2;
    struct Case {
        const void* key;
        int offset, length, first, last;
    };
    // Mode -2 at offset 8 compares the 14 - 8 = 6 bytes of a and b together, so both fields must
    // be set in the key.
    Row tail{"", 2, 20};
    const Case cases[] = {
        {"pomme", 0, 0, 2, 2},  // text, case kept
        {"POMME", 0, -1, 0, 2}, // text, case ignored
        {"pom", 0, 0, -1, -1},  // the whole text must match
        {&two, 8, 2, 1, 3},     // bytes
        {&tail.a, 8, -2, 1, 3}, // the rest of the item
        {"x", 0, -3, -1, -1},   // no such comparison
        {&two, 13, 2, -1, -1},  // field beyond the item
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.FindItem(c.key, c.offset, c.length), c.first) << c.offset << "/" << c.length;
        EXPECT_EQ(l.FindLastItem(c.key, c.offset, c.length), c.last) << c.offset << "/" << c.length;
    }
    // The arguments are the first rank, the number of items, then offset and length. Items 2-3
    // hold a match at 3; item 2 alone does not; 3 + 2 passes the four items and is refused.
    EXPECT_EQ(l.FindItemInRange(&two, 2, 2, 8, 2), 3);
    EXPECT_EQ(l.FindItemInRange(&two, 2, 1, 8, 2), -1);
    EXPECT_EQ(l.FindItemInRange(&two, 3, 2, 8, 2), -1);
}

TEST_F(Rows, TextFieldsWithoutTheirNulStopAtTheItemEnd) {
    Row full{};
    std::memcpy(full.name, "ABCDEFGH", 8);
    // b stays zero, so the text that starts at the name ends at offset 10 and reads "ABCDEFGHII".
    // That is why the eight letters alone are no match, while the search for the beginning of a
    // text, ignoring case, finds all ten.
    full.a = 0x4949; // "II" right after the name
    LIST& l = Fill({full});
    EXPECT_EQ(l.FindItem("ABCDEFGH", 0, 0), -1); // the name runs on into the next field
    EXPECT_EQ(l.FindItem("IIABCD", 8, 0), -1);
    EXPECT_EQ(l.SearchString("abcdefghii", 0, 0), 0);
}

// ContainsItems ignores the order of the probes, and no probes at all count as contained. A list
// is looped when its last item repeats its first: Loop appends that copy and Unloop removes it,
// and a second call of either changes nothing. A single item is not looped, though it is both
// first and last.
TEST_F(Rows, ContainsItemsAndLoops) {
    LIST& l = Fill({{"a", 1, 1}, {"b", 2, 2}});
    Row probe[] = {{"b", 2, 2}, {"a", 1, 1}};
    EXPECT_EQ(l.ContainsItems(probe, 2), 1);
    probe[1].b = 5;
    EXPECT_EQ(l.ContainsItems(probe, 2), 0);
    EXPECT_EQ(l.ContainsItems(probe, 0), 1);
    EXPECT_EQ(l.IsLooped(), 0);
    ASSERT_EQ(l.Loop(), 1);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.IsLooped(), 1);
    ASSERT_EQ(l.Loop(), 1);
    EXPECT_EQ(l.count, 3);
    ASSERT_EQ(l.Unloop(), 1);
    EXPECT_EQ(Names(l), "a b");
    ASSERT_EQ(l.Unloop(), 1);
    EXPECT_EQ(l.count, 2);
    LIST& empty = Make(4, 14);
    EXPECT_EQ(empty.Loop(), 0);
    LIST& one = Fill({{"a", 1, 1}});
    EXPECT_EQ(one.IsLooped(), 0);
}

// The search matches the beginning of a text, ignoring case, and goes round once from start. "ce"
// from 2 passes the end and finds 0. A start outside the list counts as 0: "c" from 5 gives 0, not
// 2. An empty text matches the start item itself.
TEST_F(Rows, SearchStringWrapsAroundFromStart) {
    LIST& l = Fill({{"Cerise", 0, 0}, {"abricot", 0, 0}, {"citron", 0, 0}});
    struct Case {
        const char* text;
        int start, found;
    };
    for (Case c :
         {Case{"c", 0, 0}, Case{"c", 1, 2}, Case{"C", 2, 2}, Case{"ce", 2, 0}, Case{"AB", 5, 1},
          Case{"c", 5, 0}, Case{"c", -1, 0}, Case{"z", 1, -1}, Case{"", 1, 1}}) {
        EXPECT_EQ(l.SearchString(c.text, 0, c.start), c.found) << c.text << " from " << c.start;
    }
    int16_t zero = 0;
    // All three rows hold zero here, so the result shows that the start item is tried first.
    EXPECT_EQ(l.SearchFixedField(&zero, 8, 2, 2), 2);
    EXPECT_EQ(l.SearchFixedField("ci", 0, 2, 0), 2);
    EXPECT_EQ(l.SearchFixedField("zz", 0, 2, 0), -1);
    LIST& empty = Make(4, 14);
    EXPECT_EQ(empty.SearchString("a", 0, 0), -1);
}

// The index lists item ranks in sorted order and leaves the items where they are. BSearchItem
// searches through it and stores the item's rank in the list: "été" gives 1, although its place in
// the index is 2.
TEST_F(Rows, SortIndexAndBinarySearch) {
    LIST& l = Fill(
        {{"fraise", 3, 0}, {"été", 1, 0}, {"zeste", 2, 0}, {"ecorce", 1, 0}, {"abricot", 5, 0}});
    uint16_t index[5] = {};
    ASSERT_EQ(l.BuildSortIndex(0, 0, 0, 0, index), 1);
    EXPECT_EQ(std::vector<uint16_t>(index, index + 5), (std::vector<uint16_t>{4, 3, 1, 0, 2}));
    int32_t found = -1;
    EXPECT_EQ(l.BSearchItem("été", 0, 0, index, &found), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(l.BSearchItem("poire", 0, 0, index, &found), 0);
    ASSERT_EQ(l.BuildSortIndex(1, 8, 2, 1, index), 1); // bytes, descending, from item 1
    // The entries are ranks in the whole list even though the index starts at item 1, so only four
    // are filled. Items 1 and 3 both hold 1 and keep their list order, in the descending direction
    // too.
    EXPECT_EQ(std::vector<uint16_t>(index, index + 4), (std::vector<uint16_t>{4, 2, 1, 3}));
    EXPECT_EQ(l.BuildSortIndex(5, 0, 0, 0, index), 0);
    // Bytes 12 to 15 would run past the 14-byte item.
    EXPECT_EQ(l.BuildSortIndex(0, 12, 4, 0, index), 0);
}

// Catalogue codes sorted on Windows hold punctuation and accented letters in Windows' word
// order: a list sorted on a text key and its binary search must agree with it item for item.
TEST_F(ListTest, TextKeySortAndBinarySearchFindCodesWithPunctuationAndAccents) {
#pragma pack(push, 1)
    // rank keeps each code's place in the table, so that the original order can be restored after
    // sorting. Packed, it sits at offset 16.
    struct Code {
        char code[16];
        int16_t rank;
    };
#pragma pack(pop)
    // These are single-byte texts. Where a digit or a letter from a to f follows a hexadecimal
    // escape, the literal is split, because the escape would otherwise take in those characters as
    // well.
    const char* codes[] = {
        "A-10",
        "A_10",
        "A.10",
        "A#10",
        "A 10",
        "A'10",
        "A10",
        "\xC9"
        "10",
        "e10",
        "a+10",
        "B{2}",
        "B\\2",
        "B:2",
        "\xD8-1",
        "\x9C"
        "il",
        "\xFF",
        "Z~",
        "z!",
        "co-op",
        "coop",
        "co_op",
        "1/2",
        "\xBD",
        "\xA1Hola!",
        "\"Q\"",
        "!bang",
        "~tilde",
        "+1",
        "\x80"
        "5",
        "\xE7"
        "a",
        "ca",
        "C\xE0",
    };
    const int n = int(sizeof codes / sizeof codes[0]);
    LIST& l = Make(8, sizeof(Code));
    for (int i = 0; i < n; ++i) {
        Code c{};
        // One byte less than the field is copied into a zeroed struct, so the text always ends
        // with a NUL.
        std::strncpy(c.code, codes[i], sizeof c.code - 1);
        c.rank = int16_t(i);
        ASSERT_EQ(l.AddItem(&c), 1);
    }
    // A key holds the offset first, then after an unused zero here the type and the order. Type 6
    // compares text, and order 0 sorts upwards.
    LSTKEY byCode[] = {{0, 0, 6, 0}};
    ASSERT_EQ(l.SortItems(byCode, 1, 0, l.count), 1);
    auto at = [&](int i) { return static_cast<const Code*>(l.UseItem(i)); };
    // The comparison is strict: no two codes may tie. Without that, an equal code at another rank
    // could be a correct find and the checks below would be wrong to demand one exact place.
    for (int i = 1; i < n; ++i)
        EXPECT_LT(lstrcmpA(at(i - 1)->code, at(i)->code), 0)
            << at(i - 1)->code << " / " << at(i)->code;
    // Windows' order, not the codes' byte order.
    auto position = [&](const char* code) {
        // Codes are compared byte for byte here, so that "A10" and "A-10" are told apart whatever
        // the text order makes of them.
        for (int i = 0; i < n; ++i)
            if (std::strcmp(at(i)->code, code) == 0) return i;
        return -1;
    };
    EXPECT_LT(position("A#10"), position("A.10"));
    EXPECT_LT(position("A.10"), position("A_10"));
    EXPECT_LT(position("A10"), position("A-10")); // the hyphen only breaks the tie
    EXPECT_LT(position("A'10"), position("A-10"));
    EXPECT_LT(position("co_op"), position("coop"));
    EXPECT_LT(position("\xC9"
                       "10"),
              position("e10") + 2); // É next to e
    EXPECT_LT(position("~tilde"), position("+1"));

    // The sort index over the sorted list is the list's own order, and the binary search
    // finds every code, each at its own place.
    std::vector<uint16_t> index(size_t(n), 0);
    ASSERT_EQ(l.BuildSortIndex(0, 0, 0, 0, index.data()), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(index[size_t(i)], i);
    for (int i = 0; i < n; ++i) {
        int32_t found = -1;
        SCOPED_TRACE(at(i)->code);
        EXPECT_EQ(l.BSearchItem(at(i)->code, 0, 0, index.data(), &found), 1);
        EXPECT_EQ(found, i);
    }
    int32_t found = -1;
    // These codes differ from listed ones by punctuation only, so a search that skipped
    // punctuation would wrongly find them.
    EXPECT_EQ(l.BSearchItem("A*10", 0, 0, index.data(), &found), 0);
    EXPECT_EQ(l.BSearchItem("B;2", 0, 0, index.data(), &found), 0);

    // Unsorted items searched through their sort index: the same finds.
    ASSERT_EQ(l.Sort(16, 1, 0), 1); // back to the order they were added in
    // The items are unsorted again, so the index is no longer 0, 1, 2 and the rest. The result
    // must still be the rank in the list, which is the place in the codes table.
    ASSERT_EQ(l.BuildSortIndex(0, 0, 0, 0, index.data()), 1);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(l.BSearchItem(codes[i], 0, 0, index.data(), &found), 1);
        EXPECT_EQ(found, i);
    }
}

// 32767 is the largest number of items an index may cover. The list is cut from 40000 to exactly
// that number to show that the limit itself is accepted.
TEST_F(ListTest, BuildSortIndexRefusesMoreThan32767Items) {
    LIST& l = Make(100, 1);
    ASSERT_EQ(l.AddItems(nullptr, 40000), 1);
    std::vector<uint16_t> index(40000);
    EXPECT_EQ(l.BuildSortIndex(0, 0, 1, 0, index.data()), 0);
    ASSERT_EQ(l.RemoveItems(32767, 40000 - 32767), 1);
    EXPECT_EQ(l.BuildSortIndex(0, 0, 1, 0, index.data()), 1);
}

// Later keys count only where the earlier ones tie. Rows a and b share a = 1, and b = 2 comes
// before 1 because the second key sorts down. Rows c and d tie on both keys, so c stays ahead as
// it was added.
TEST_F(Rows, SortItemsIsAStableSortOnItsKeys) {
    LIST& l = Fill({{"c", 2, 1}, {"a", 1, 2}, {"d", 2, 1}, {"b", 1, 1}, {"e", 2, 0}});
    LSTKEY keys[] = {{8, 0, 1, 0}, {10, 0, 3, 1}};
    ASSERT_EQ(l.SortItems(keys, 2, 0, l.count), 1);
    EXPECT_EQ(Names(l), "a b c d e"); // a tie on the first key: the second decides, down
    LSTKEY byA[] = {{8, 0, 1, 1}};
    ASSERT_EQ(l.SortItems(byA, 1, 0, l.count), 1);
    EXPECT_EQ(Names(l), "c d e a b"); // equal items keep their order
    ASSERT_EQ(l.SortItems(byA, 1, 1, 9), 0);
    // Fewer than two items leave nothing to sort, so this succeeds even though rank 9 is outside
    // the list; the range of nine items just above is refused.
    ASSERT_EQ(l.SortItems(byA, 1, 9, 1), 1);
    LSTKEY noOrder[] = {{8, 0, 1, 7}, {0, 0, 6, 0}};
    ASSERT_EQ(l.SortItems(noOrder, 2, 0, l.count), 1);
    EXPECT_EQ(Names(l), "c d e a b"); // an unknown order stops the comparison
    LSTKEY byName[] = {{0, 0, 6, 0}};
    // Only ranks 1 to 3 are sorted: "d e a" becomes "a d e", with c and b left in place.
    ASSERT_EQ(l.SortItems(byName, 1, 1, 3), 1);
    EXPECT_EQ(Names(l), "c a d e b");
    LSTKEY bad[] = {{12, 0, 3, 0}};
    EXPECT_EQ(l.SortItems(bad, 1, 0, l.count), 0);
}

// Each value has its top bit set somewhere in the three, so reading a key with the wrong sign
// changes the order: 0xFFFF comes first or second as -1 but last as 65535.
TEST_F(ListTest, SortItemsComparesEachKeyTypeWithItsSign) {
    struct Case {
        int type;
        std::vector<uint8_t> bytes; // one 8-byte item per value
        std::vector<int> order;
    };
    // The low byte comes first in memory on a little-endian machine, so a key of one, two or four
    // bytes at offset 0 reads the low part of the value.
    auto le = [](uint64_t v) {
        std::vector<uint8_t> b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    auto dbl = [](double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        return v;
    };
    const uint64_t values[][3] = {
        {0xFF, 0x01, 0x80},                // u8: 1 128 255
        {0xFFFF, 0x0001, 0x8000},          // s16: -32768 -1 1
        {0xFFFF, 0x0001, 0x8000},          // u16: 1 32768 65535
        {0xFFFFFFFF, 1, 0x80000000},       // s32
        {0xFFFFFFFF, 1, 0x80000000},       // u32
        {dbl(2.5), dbl(-1e300), dbl(0.0)}, // double
    };
    const std::vector<int> expected[] = {{1, 2, 0}, {2, 0, 1}, {1, 2, 0},
                                         {2, 0, 1}, {1, 2, 0}, {1, 2, 0}};
    for (int type = 0; type < 6; ++type) {
        LIST& l = Make(4, 9);
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> item = le(values[type][i]);
            // A ninth byte records which value this was; the sort must carry it along, and it
            // spells out the order reached.
            item.push_back(uint8_t(i));
            ASSERT_EQ(l.AddItem(item.data()), 1);
        }
        ASSERT_EQ(l.Sort(0, type, 0), 1);
        std::vector<int> got;
        for (int i = 0; i < 3; ++i)
            got.push_back(static_cast<uint8_t*>(l.UseItem(i))[8]);
        EXPECT_EQ(got, expected[type]) << "type " << type;
        ASSERT_EQ(l.Sort(0, type, 1), 1);
        got.clear();
        for (int i = 0; i < 3; ++i)
            got.push_back(static_cast<uint8_t*>(l.UseItem(i))[8]);
        // No two values tie, so the descending order must be the exact reverse.
        std::reverse(got.begin(), got.end());
        EXPECT_EQ(got, expected[type]) << "type " << type << " descending";
    }
}

// The order the key sort must reach, by its own rule: repeated passes from the end that
// exchange adjacent items out of order on the first key where they differ, until a pass
// changes nothing.
void ExchangeSort(char* base, int n, int size, const std::vector<LSTKEY>& keys) {
    auto compare = [&](const char* x, const char* y, const LSTKEY& k) {
        const char* a = x + k.offset;
        const char* b = y + k.offset;
        auto order = [](auto u, auto v) { return u < v ? -1 : (v < u ? 1 : 0); };
        auto load = [](auto zero, const char* p) {
            std::memcpy(&zero, p, sizeof zero);
            return zero;
        };
        switch (k.type) {
        case 0:
            return order(load(uint8_t(), a), load(uint8_t(), b));
        case 1:
            return order(load(int16_t(), a), load(int16_t(), b));
        case 2:
            return order(load(uint16_t(), a), load(uint16_t(), b));
        case 3:
            return order(load(int32_t(), a), load(int32_t(), b));
        case 4:
            return order(load(uint32_t(), a), load(uint32_t(), b));
        case 5: {
            double u = load(0.0, a), v = load(0.0, b);
            // When either side is not a number, none of the three comparisons holds and the result
            // is 2.
            return u == v ? 0 : u < v ? -1 : u > v ? 1 : 2;
        }
        default: {
            int c =
                platform::Collate(std::string_view(a, strnlen(a, size_t(size - k.offset))),
                                  std::string_view(b, strnlen(b, size_t(size - k.offset))), false);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        }
    };
    auto outOfOrder = [&](const char* x, const char* y) {
        for (const LSTKEY& k : keys) {
            int c = compare(x, y, k);
            // Only a tie passes to the next key. A result of 2 matches neither direction below, so
            // it ends the comparison without an exchange, just as an unknown order does.
            if (c == 0) continue;
            if (k.order == 0) return c == 1;
            if (k.order == 1) return c == -1;
            return false;
        }
        return false;
    };
    std::vector<char> t(size_t(size), 0);
    for (int j = 0; j < n - 1; ++j) {
        bool swapped = false;
        // Going from the end towards j carries one item forward per pass, so places before j are
        // not visited again. Only neighbours that are strictly out of order change places, which
        // keeps equal items in their order.
        for (int k = n - 2; k >= j; --k) {
            char* x = base + k * size;
            char* y = x + size;
            if (outOfOrder(x, y)) {
                std::memcpy(t.data(), x, size_t(size));
                std::memcpy(x, y, size_t(size));
                std::memcpy(y, t.data(), size_t(size));
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

// Random items with many ties on every kind of key, random key lists (up, down, and now and
// then an order that never exchanges, or a floating field that is not a number), random
// ranges: the sort gives exactly the order of the exchanges, byte for byte.
TEST_F(ListTest, SortItemsReachesExactlyTheOrderOfTheExchanges) {
    // u8 at 0, s16 at 1, u16 at 3, s32 at 5, u32 at 9, double at 13, text at 21, a serial
    // number at 25 that tells equal items apart.
    constexpr int kSize = 27;
    const int offsets[] = {0, 1, 3, 5, 9, 13, 21};
    const char* const texts[] = {"a", "B", "b", "\xE9", "e", "E", "", "ab"};
    // A fixed seed gives the same rounds on each run, so a failing round number can be reproduced.
    std::mt19937 gen(17);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int n = int(gen() % 200);
        std::vector<char> items(size_t(n) * kSize, 0);
        const bool nan = gen() % 8 == 0;
        for (int i = 0; i < n; ++i) {
            char* p = items.data() + size_t(i) * kSize;
            // Each field has few values, which makes ties frequent, and they reach past the signed
            // range: 0, 120 and 240 here, 0, 30000 and 60000 for u16.
            const uint8_t u8 = uint8_t(gen() % 3 * 120);
            const int16_t s16 = int16_t(int(gen() % 3) - 1);
            const uint16_t u16 = uint16_t(gen() % 3 * 30000);
            const int32_t s32 = int32_t(gen() % 3) * 1000000000 - 1000000000;
            const uint32_t u32 = uint32_t(gen() % 3) * 0x7FFFFFFFu;
            // -0.0 and 0.0 compare equal but differ in their bytes, so the final comparison also
            // shows whether the sort exchanged them.
            const double choices[] = {-0.0, 0.0, 1.5, -1e300, nan ? std::nan("") : 2.0};
            const double d = choices[gen() % 5];
            std::memcpy(p + 0, &u8, 1);
            std::memcpy(p + 1, &s16, 2);
            std::memcpy(p + 3, &u16, 2);
            std::memcpy(p + 5, &s32, 4);
            std::memcpy(p + 9, &u32, 4);
            std::memcpy(p + 13, &d, 8);
            std::strcpy(p + 21, texts[gen() % 8]);
            const uint16_t serial = uint16_t(i);
            std::memcpy(p + 25, &serial, 2);
        }
        std::vector<LSTKEY> keys(1 + gen() % 3);
        for (LSTKEY& k : keys) {
            const int type = int(gen() % 7);
            // Six of the eight picks are the two real directions; 2 and 7 are orders that never
            // exchange.
            const uint8_t orders[] = {0, 1, 0, 1, 0, 1, 2, 7};
            k = LSTKEY{int16_t(offsets[type]), 0, uint8_t(type), orders[gen() % 8]};
        }
        // An empty list would mean a remainder by zero, so it takes 0. The count may be anything
        // from none to the whole rest of the list.
        const int first = n ? int(gen() % uint32_t(n)) : 0;
        const int count = n - first ? int(gen() % uint32_t(n - first + 1)) : 0;
        std::vector<char> expected = items;
        ExchangeSort(expected.data() + size_t(first) * kSize, count, kSize, keys);
        LIST& l = Make(4, kSize);
        ASSERT_EQ(l.SetItems(n ? items.data() : nullptr, n), 1);
        ASSERT_EQ(l.SortItems(keys.data(), int(keys.size()), first, count), 1);
        // Without items there is nothing to compare, and the vector's pointer may be null.
        if (n > 0) {
            ASSERT_EQ(std::memcmp(l.UseItems(), expected.data(), expected.size()), 0)
                << "keys " << keys.size() << ", first " << first << ", count " << count;
        }
    }
}

// SortItems needs working memory besides the list's own block. If it cannot get it, the sort must
// fail before moving anything, and the box carries the error icon, unlike the warning shown when a
// list cannot grow.
TEST_F(ListTest, SortItemsNeedsItsWorkBlock) {
    LIST& l = Chars("cba");
    LSTKEY key{0, 0, 0, 0};
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(l.SortItems(&key, 1, 0, 3), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(Text(l), "cba");
    ASSERT_EQ(listtest::Boxes().size(), 1u);
    EXPECT_EQ(listtest::Boxes()[0].style, orvex::kMbIconError);
}

// QuickSortOnField takes offset, length, type and direction, with the same type numbers as the
// sort keys. Each call sorts the order left by the one before, so the expected names depend on the
// sequence.
TEST_F(Rows, QuickSorts) {
    LIST& l = Fill({{"fraise", 3, -5}, {"été", 1, 7}, {"zeste", 2, 0}, {"Ecorce", 1, 9}});
    ASSERT_EQ(l.QuickSortOnField(0, 0, 6, 0), 1);
    EXPECT_EQ(Names(l), "Ecorce été fraise zeste");
    ASSERT_EQ(l.QuickSortOnField(10, 4, 3, 0), 1);
    EXPECT_EQ(Names(l), "fraise zeste été Ecorce");
    ASSERT_EQ(l.QuickSortOnField(0, 1, 0, 1), 1); // unsigned bytes, descending
    EXPECT_EQ(Names(l), "été zeste fraise Ecorce");
    ASSERT_EQ(l.QuickSortOnField(8, 2, 2, 1), 1);
    // Only the first row is checked, because two rows share a = 1 and their order after this sort
    // is not promised.
    EXPECT_EQ(l.UseItem(0) ? static_cast<Row*>(l.UseItem(0))->a : 0, 3);
    EXPECT_EQ(l.QuickSortOnField(12, 4, 9, 0), 0);
    // The operands are reversed, so the largest b comes first: 9, 7, 0, -5. The subtraction suits
    // these small values; over the full 32-bit range it could overflow.
    ASSERT_EQ(l.QuickSort([](const void* a, const void* b) {
        return static_cast<const Row*>(b)->b - static_cast<const Row*>(a)->b;
    }),
              1);
    EXPECT_EQ(Names(l), "Ecorce été zeste fraise");
    // With no comparison function the bytes are compared as unsigned, so the accented first letter
    // sorts after "z". Item 0 lies outside the range and stays first.
    ASSERT_EQ(l.QuickSortRange(1, 3, nullptr), 1); // whole items, byte by byte
    EXPECT_EQ(Names(l), "Ecorce fraise zeste été");
    EXPECT_EQ(l.QuickSortRange(2, 3, nullptr), 0);
}

} // namespace
