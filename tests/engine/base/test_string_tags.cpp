// Tag pairs kept in a text, and their editing inside a char-buffer LIST.
#include "engine/base/list.h"
#include "engine/base/string_tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// These tests edit tag pairs inside a growing byte list and compare the result byte for byte. Each
// fixture test gets a fresh list of one-byte items, created before it and destroyed after it.
// SetText replaces the whole content, and Bytes reads back the item count rather than stopping at
// a NUL, so a lost or doubled terminator shows up.
class TagTest : public ::testing::Test {
  protected:
    void SetUp() override { list_.Create(kLsCharStep, 1); }
    void TearDown() override { list_.Destroy(); }
    void SetText(const char* text) {
        list_.Clear();
        ASSERT_TRUE(list_.AddString(text));
    }
    // The list's bytes, its NULs included.
    std::string Bytes() const {
        const char* b = static_cast<const char*>(list_.UseItems());
        return b ? std::string(b, size_t(list_.count)) : std::string();
    }
    LIST list_{};
};

TEST(StringTags, MakeAndFind) {
    char open[16], close[16];
    STRING_MakeTagPair("Color", open, close);
    EXPECT_STREQ(open, "<Color>");
    EXPECT_STREQ(close, "</Color>");
    // The size counts the NUL: 8 leaves 7 characters, so each tag is cut and loses its closing
    // bracket.
    STRING_MakeTagPairSized("LongTagName", open, close, 8);
    EXPECT_STREQ(open, "<LongTa");
    EXPECT_STREQ(close, "</LongT");

    const char* text = "<A>one</A><B></B><C>open";
    int length = -1;
    EXPECT_EQ(STRING_FindTagValue(text, "A", &length), text + 3);
    EXPECT_EQ(length, 3);
    // "<A>one</A>" takes 10 characters and "<B>" 3 more, hence 13. An empty value is still found,
    // with length 0.
    EXPECT_EQ(STRING_FindTagValue(text, "B", &length), text + 13);
    EXPECT_EQ(length, 0);
    // An opening tag without its closing one counts as not found.
    EXPECT_EQ(STRING_FindTagValue(text, "C", &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(STRING_FindTagValue(text, "D", &length), nullptr);
}

TEST_F(TagTest, GetValueAppendsText) {
    EXPECT_EQ(STRING_GetTagValue("<A>one</A>", "A", &list_), 1);
    EXPECT_EQ(Bytes(), std::string("one\0", 4));
    // A missing tag still succeeds and appends an empty text: one NUL, so 4 bytes become 5.
    EXPECT_EQ(STRING_GetTagValue("<A>one</A>", "Z", &list_), 1);
    EXPECT_EQ(Bytes(), std::string("one\0\0", 5));
}

TEST_F(TagTest, SetValueAddsReplacesAndRemoves) {
    SetText("");
    EXPECT_TRUE(list_.SetTagValue("Name", "Dupont"));
    EXPECT_EQ(Bytes(), std::string("<Name>Dupont</Name>\r\n\0", 22));
    EXPECT_TRUE(list_.SetTagValue("City", "Lyon"));
    EXPECT_EQ(Bytes(), std::string("<Name>Dupont</Name>\r\n<City>Lyon</City>\r\n\0", 41));
    EXPECT_TRUE(list_.SetTagValue("Name", "Lefèvre-Martin"));
    EXPECT_STREQ(static_cast<const char*>(list_.UseItems()),
                 "<Name>Lefèvre-Martin</Name>\r\n<City>Lyon</City>\r\n");
    // An empty value removes the pair with its line end, leaving the 19 bytes of the City line and
    // the NUL.
    EXPECT_TRUE(list_.SetTagValue("Name", ""));
    EXPECT_EQ(Bytes(), std::string("<City>Lyon</City>\r\n\0", 20));
    EXPECT_TRUE(list_.SetTagValue("City", nullptr));
    EXPECT_EQ(Bytes(), std::string("\0", 1));
}

TEST_F(TagTest, SetValueKeepsSurroundingText) {
    SetText("head <T>old</T> tail");
    EXPECT_TRUE(list_.SetTagValue("T", "new value"));
    EXPECT_STREQ(static_cast<const char*>(list_.UseItems()), "head <T>new value</T> tail");
    EXPECT_TRUE(list_.SetTagValue("T", ""));
    // Both blanks around the pair stay, since only the pair itself goes.
    EXPECT_STREQ(static_cast<const char*>(list_.UseItems()), "head  tail");

    LIST wide{};
    wide.Create(4, 4);
    EXPECT_EQ(wide.SetTagValue("T", "x"), 0); // only char buffers
    wide.Destroy();
}

TEST_F(TagTest, PutCrLf) {
    SetText("a|b||c");
    EXPECT_TRUE(STRING_PutCRLF(&list_, '|'));
    // Each of the three separators grows to two bytes: 3 letters + 6 + the NUL = 10.
    EXPECT_EQ(Bytes(), std::string("a\r\nb\r\n\r\nc\0", 10));
    EXPECT_EQ(STRING_PutCRLF(nullptr, '|'), 0);
}

} // namespace
