// LIST as a text buffer, the typed integer lists with their text forms, and the memory
// helpers.
#include "test_list_support.h"

#include "engine/base/string.h"

#include <cstring>

using listtest::Boxes;
using listtest::ListTest;
using listtest::Text;
using listtest::Values;
using namespace std::string_literals;

namespace {

using TextBuffer = ListTest;

// AddString overwrites the NUL of the text already stored and ends with a new one: 2 + 2 + 1 = 5
// items. AddStringChars neither looks for that NUL nor writes one, so ef lands behind it and the
// count becomes 7.
TEST_F(TextBuffer, AddStringKeepsOneFinalNul) {
    LIST& l = Make(256, 1);
    ASSERT_EQ(l.AddString("ab"), 1);
    ASSERT_EQ(l.AddString("cd"), 1);
    EXPECT_EQ(l.count, 5);
    EXPECT_EQ(Text(l), std::string("abcd\0", 5));
    ASSERT_EQ(l.AddStringChars("ef"), 1);
    EXPECT_EQ(Text(l), std::string("abcd\0ef", 7));
    LIST& wide = Make(4, 2);
    EXPECT_EQ(wide.AddString("ab"), 0);
}

TEST_F(TextBuffer, AddStringFromItsOwnBuffer) {
    LIST& l = Make(0, 1);
    ASSERT_EQ(l.AddString("abc"), 1);
    // The source lies in the block that must take the result. Growing can move that block, and the
    // first new letter goes over the NUL that ends the source, so its length and place must be
    // settled before anything is written.
    ASSERT_EQ(l.AddString(static_cast<const char*>(l.UseItems())), 1);
    EXPECT_EQ(Text(l), std::string("abcabc\0", 7));
}

TEST_F(TextBuffer, NewLinesGoBeforeTheFinalNul) {
    LIST& l = Make(8, 1);
    ASSERT_EQ(l.AddString("a"), 1);
    ASSERT_EQ(l.NewLines(2), 1);
    EXPECT_EQ(Text(l), std::string("a\r\n\r\n\0", 6));
    // Chars stores no NUL, so here the break goes to the very end and none is added.
    LIST& m = Chars("x");
    ASSERT_EQ(m.AddLine("yz"), 1);
    EXPECT_EQ(Text(m), "xyz\r\n");
    EXPECT_EQ(m.NewLines(0), 1);
    EXPECT_EQ(m.NewLines(-1), 0);
}

TEST_F(TextBuffer, WordBreak) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // A blank at the break is replaced by CR LF, while a longer word is cut at the width. An LF
    // already in the text counts as a column too: after "abc" and its break, width 5 leaves room
    // for "defg" only. The last case shows that breaking ends at the first NUL, as the 15 letters
    // behind it stay on one line.
    const Case cases[] = {
        {"abcd efghijkl", 10, "abcd\r\nefghijkl"},
        {"abcdefghijkl", 10, "abcdefghij\r\nkl"},
        // the LF of a break counts as the first column of the next line
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\r\nklmnopqrs\r\ntuvwxyz"},
        {"ab cd ef gh", 4, "ab\r\ncd\r\nef\r\ngh"},
        {"abc\r\ndefgh", 5, "abc\r\ndefg\r\nh"},
        {"short", 10, "short"},
        {"abcdefghijkl\0mnopqrstuvwxyz"s, 10, "abcdefghij\r\nkl\0mnopqrstuvwxyz"s},
    };
    for (const Case& c : cases) {
        LIST& l = Make(16, 1);
        ASSERT_EQ(l.AddItems(c.text.data(), int(c.text.size())), 1);
        ASSERT_EQ(l.WordBreak(c.width), 1) << c.text;
        EXPECT_EQ(Text(l), c.expected) << c.text;
    }
    LIST& l = Chars("abc");
    EXPECT_EQ(l.WordBreak(1), 0);
    EXPECT_EQ(Text(l), "abc");
}

TEST_F(TextBuffer, WordBreakStopsAtTheFirstFailedInsertion) {
    LIST& l = Make(0, 1);
    ASSERT_EQ(l.AddItems("abcdefghijkl", 12), 1);
    // A break inside a word needs two more bytes, so the block has to grow. When that fails the
    // text must stay whole, without half a break.
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(l.WordBreak(5), 0);
    EXPECT_EQ(Text(l), "abcdefghijkl");
}

TEST_F(TextBuffer, ReplaceNewLines) {
    LIST& l = Make(8, 1);
    ASSERT_EQ(l.AddString("a\r\nb\r\n\r\nc"), 1);
    ASSERT_EQ(l.ReplaceNewLines(" // "), 1);
    // Each CR LF is replaced by itself, so two in a row give two separators: 3 letters + 3 * 4 +
    // the NUL = 16.
    EXPECT_EQ(Text(l), std::string("a // b //  // c\0", 16));
    ASSERT_EQ(l.ReplaceNewLines(""), 1);
}

TEST_F(TextBuffer, AddTextLines) {
    const char* text = "one\r\ntwo\r\nthree\r\nfour";
    struct Case {
        int first, last;
        const char* newLine;
        std::string expected;
    };
    const Case cases[] = {
        {2, 2, nullptr, std::string("two\0", 4)},
        {1, 3, nullptr, std::string("one\r\ntwo\r\nthree\0", 16)},
        {3, 9, nullptr, std::string("three\r\nfour\0", 12)},
        {4, 4, nullptr, std::string("four\0", 5)},
        {2, 3, "|", std::string("two|three\0", 10)},
        {5, 6, nullptr, std::string()},
    };
    for (const Case& c : cases) {
        LIST& l = Make(8, 1);
        EXPECT_EQ(l.AddTextLines(text, c.first, c.last, c.newLine), 1);
        EXPECT_EQ(Text(l), c.expected) << c.first << "-" << c.last;
    }
    LIST& lf = Make(8, 1);
    ASSERT_EQ(lf.AddTextLines("a\nb\nc", 2, 2, nullptr), 1);
    EXPECT_EQ(Text(lf), std::string("b\0", 2)); // a bare LF keeps the line's last letter
    EXPECT_EQ(lf.AddTextLines(text, 0, 2, nullptr), 0);
    EXPECT_EQ(lf.AddTextLines(text, 3, 2, nullptr), 0);
}

// The later tests win: module 5 replaces the text of id 7, and id 300 gives 300 letters in any
// module. An unknown id gives an empty text. The result is the length after cutting to size - 1.
int FakeStrings(uint32_t module, int id, char* out, int size) {
    std::string s = id == 7 ? "Libellé" : id == 101 ? "Mémoire insuffisante !" : "";
    if (module == 5 && id == 7) s = "Module five";
    if (id == 300) s = std::string(300, 'x');
    std::snprintf(out, size_t(size), "%s", s.c_str());
    return int(std::strlen(out));
}

class Resources : public ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        orvex::SetResourceStringHook(FakeStrings);
    }
    void TearDown() override {
        // The hook is global and outlives the fixture object, so it has to be taken out or later
        // tests would read these strings.
        orvex::SetResourceStringHook(nullptr);
        ListTest::TearDown();
    }
};

// No NUL is stored, which is why the second string follows the first directly. Id 300 supplies 300
// letters, of which 255 arrive.
TEST_F(Resources, AddResourceStringAppendsAtMost255Characters) {
    LIST& l = Make(8, 1);
    ASSERT_EQ(l.AddResourceString(7, 0), 1);
    EXPECT_EQ(Text(l), "Libellé");
    ASSERT_EQ(l.AddResourceString(7, 5), 1);
    EXPECT_EQ(Text(l), "LibelléModule five");
    LIST& m = Make(8, 1);
    ASSERT_EQ(m.AddResourceString(300, 0), 1);
    EXPECT_EQ(m.count, 255);
}

TEST_F(Resources, AddTabbedFields) {
#pragma pack(push, 1)
    // The fields start at offsets 0 and 6 of a 12-byte item; the cases below pass these offsets.
    struct Pair {
        char a[6];
        char b[6];
    };
#pragma pack(pop)
    LIST& src = Make(4, sizeof(Pair));
    for (Pair p : {Pair{"A1", "B1"}, Pair{"A2", ""}, Pair{"", ""}, Pair{"", "B4"}})
        ASSERT_EQ(src.AddItem(&p), 1);
    struct Case {
        int first, n, fieldA, fieldB;
        uint32_t module;
        int resourceId;
        std::string expected;
    };
    // With n = 0 the run goes to the end of the list; -1 leaves out a field or the heading. An
    // item without text gives one blank, so its column survives. A TAB follows an item while its
    // index in the run is below count - 1: with first = 2, B4 has index 1, which is below 3, and
    // gets a TAB.
    const Case cases[] = {
        {0, 0, 0, 6, 0, 7, "Libellé\tA1 B1\tA2\t \tB4\0"s},
        {0, 2, 0, 6, 5, 7, "Module five\tA1 B1\tA2\t\0"s},
        {0, 0, -1, 6, 0, -1, "B1\t \t \tB4\0"s},
        // counted from first, the last item is still below count - 1
        {2, 0, 0, 6, 0, -1, " \tB4\t\0"s},
        {4, 0, 0, 6, 0, 7, "Libellé\0"s},
    };
    for (const Case& c : cases) {
        LIST& l = Make(8, 1);
        EXPECT_EQ(l.AddTabbedFields(&src, c.first, c.n, c.fieldA, c.fieldB, c.module, c.resourceId),
                  1);
        EXPECT_EQ(Text(l), c.expected) << c.first << "," << c.n;
    }
    LIST& l = Make(8, 1);
    // Items 3 and 4 are asked for, but the list ends at 3. In the next call offset 12 is the item
    // size, so the field would start outside the item.
    EXPECT_EQ(l.AddTabbedFields(&src, 3, 2, 0, 6, 0, -1), 0);
    EXPECT_EQ(l.AddTabbedFields(&src, 0, 1, 0, 12, 0, -1), 0);
}

TEST(Tokens, ReadTokenLongReadsLeadingDigitsOfWholeFields) {
    const char* text = "12, (3,4) ,x5, -7 ,{a,b}8";
    struct Case {
        int n, exists;
        int32_t value;
    };
    // Commas inside () and {} do not split, so there are five fields, 0 to 4. A field that exists
    // but does not start with a number gives 0; a missing one returns 0 and leaves the 99
    // untouched.
    for (Case c : {Case{0, 1, 12}, Case{1, 1, 0}, Case{2, 1, 0}, Case{3, 1, -7}, Case{4, 1, 0},
                   Case{5, 0, 99}}) {
        int32_t v = 99;
        EXPECT_EQ(STRING_ReadTokenLong(text, &v, ',', c.n), c.exists) << c.n;
        EXPECT_EQ(v, c.value) << c.n;
    }
    EXPECT_EQ(STRING_GetTokenLong("1;2;3", ';', 2), 3);
    EXPECT_EQ(STRING_GetTokenLong("1;2;3", ';', 3), 0);
    int32_t v = 0;
    // This is 2^32 + 1, so merely dropping the high bits would give 1.
    EXPECT_EQ(STRING_ReadTokenLong("4294967297", &v, ',', 0), 1);
    EXPECT_EQ(v, INT32_MAX); // atol on a 32-bit long: beyond the range gives its bound
}

TEST(Tokens, FieldsKeepGroupsAndDropBlanks) {
    char out[16];
    EXPECT_EQ(ST4("a, (b,c) ,d", out, sizeof out, ',', 1), 1);
    EXPECT_STREQ(out, "(b,c)");
    EXPECT_EQ(ST4("a, (b,c) ,d", out, sizeof out, ',', 3), 0);
    EXPECT_STREQ(out, "");
    // ST4 does not treat quotes as a group and splits at the comma between them; STRING_GetTokenEx
    // with true keeps the quoted part whole.
    EXPECT_EQ(ST4("x,\"y,z\"", out, sizeof out, ',', 1), 1);
    EXPECT_STREQ(out, "\"y");
    EXPECT_EQ(STRING_GetTokenEx("x,\"y,z\"", out, sizeof out, ',', 1, true), 1);
    EXPECT_STREQ(out, "\"y,z\"");
    EXPECT_EQ(ST4("a,,b", out, sizeof out, ',', 1), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ST4("", out, sizeof out, ',', 0), 1);
    EXPECT_EQ(ST4("abcdefghijklmnopqrstuvwxyz", out, 5, ',', 0), 1);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(ST4("f((1,2),3", out, sizeof out, ',', 1), 0); // an open group runs to the end
}

using Typed = ListTest;

TEST_F(Typed, ShortAndLongListsToAndFromText) {
    LSSHORT s;
    s.Create(kLsShortStep, 2);
    ASSERT_EQ(s.FromString("  1,2,(3,4),abc,-5"), 1);
    EXPECT_EQ(Values<int16_t>(s), (std::vector<int16_t>{1, 2, 0, 0, -5}));
    // FromString appends to the five values already there. 70000 does not fit 16 bits and keeps
    // its low part, 70000 - 65536 = 4464.
    ASSERT_EQ(s.FromString("70000"), 1);
    EXPECT_EQ(Values<int16_t>(s).back(), int16_t(70000 - 65536));
    LIST& text = Make(kLsCharStep, 1);
    ASSERT_EQ(s.ToTextList(&text), 1);
    EXPECT_EQ(Text(text), std::string("1,2,0,0,-5,4464\0", 16));
    // Five characters and the NUL fill the buffer; the cut text still counts as success.
    char small[6];
    ASSERT_EQ(s.ToString(small, sizeof small), 1);
    EXPECT_STREQ(small, "1,2,0");

    LSLONG l;
    l.Create(kLsLongStep, 4);
    ASSERT_EQ(l.FromString("   "), 1);
    EXPECT_EQ(l.count, 0);
    LIST& empty = Make(kLsCharStep, 1);
    ASSERT_EQ(l.ToTextList(&empty), 1);
    EXPECT_EQ(Text(empty), std::string("\0", 1));
    ASSERT_EQ(l.FromString("-2147483648, 2147483647,,9"), 1);
    EXPECT_EQ(Values<int32_t>(l), (std::vector<int32_t>{INT32_MIN, INT32_MAX, 0, 9}));
    char buf[64];
    ASSERT_EQ(l.ToString(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "-2147483648,2147483647,0,9");
    EXPECT_EQ(l.ToString(buf, 0), 0);
    LSLONG wrong;
    wrong.Create(4, 2);
    EXPECT_EQ(wrong.FromString("1"), 0);
    // These lists were not built by Make, so TearDown does not know them and would report their
    // blocks as leaked.
    s.Destroy();
    l.Destroy();
}

using Memory = ListTest;

TEST_F(Memory, MM0AllocatesFixedBlocksThatMM1AndMM5FreeByAddress) {
    void* p = nullptr;
    void* q = MM0(&p, 16);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(p, q);
    EXPECT_NE(GlobalHandle(p), 0u);
    EXPECT_EQ(MM1(&p), 1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MM1(&p), 1);
    char local[4];
    // An address that is no heap block is refused, and the caller's pointer is left as it was
    // instead of being cleared.
    void* foreign = local;
    EXPECT_EQ(MM1(&foreign), 0);
    EXPECT_EQ(foreign, local);
    char* t = MM4(8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], 0);
    void* h = t;
    MM5(&h);
    EXPECT_EQ(h, nullptr);
    MM5(&h);
    MM5(nullptr);
    EXPECT_EQ(MM4(0), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Memory, MM0FailureShowsTheErrorBox) {
    // A start value other than null shows that a failed MM0 clears the pointer.
    void* p = reinterpret_cast<void*>(uintptr_t(8));
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(MM0(&p, 16), nullptr);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Mémoire insuffisante !");
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconError);
    EXPECT_FALSE(Boxes()[0].hasCaption);
}

TEST(MemoryHelpers, ZeroTestAndShift) {
    char z[4] = {0, 0, 0, 0};
    EXPECT_EQ(MM3(z, 4), 1);
    z[3] = 1;
    EXPECT_EQ(MM3(z, 4), 0);
    EXPECT_EQ(MM3(z, 3), 1);
    EXPECT_EQ(MM3(z, 0), 1);
    char s[] = "abcdef";
    // Source and target overlap. Copying upwards byte by byte would read the a just written at
    // index 2 and give "ababaf", so the direction of the copy matters; the second call shifts the
    // other way.
    MEMORY_ShiftBlock(s, 2, 3);
    EXPECT_STREQ(s, "ababcf");
    MEMORY_ShiftBlock(s + 2, -2, 4);
    EXPECT_STREQ(s, "abcfcf");
}

} // namespace
