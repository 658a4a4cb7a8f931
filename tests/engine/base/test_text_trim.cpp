// Blanks off both ends of a text: each set of blanks the engine's formats use, texts of
// blanks only, blanks inside kept, and the view's place in the text.
#include "engine/base/text_trim.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(TextTrim, EndsLoseTheFormatsBlanksAndTheMiddleKeepsThem) {
    struct {
        std::string_view text;
        std::string_view blanks;
        std::string expected;
    } cases[] = {
        {"", orvex::kSpacesAndTabs, ""},
        {"abc", orvex::kSpacesAndTabs, "abc"},
        {"  abc  ", orvex::kSpacesAndTabs, "abc"},
        {"\t a b \t", orvex::kSpacesAndTabs, "a b"},
        {" \t \t", orvex::kSpacesAndTabs, ""},
        {" abc\r\n", orvex::kSpacesAndTabs, "abc\r\n"}, // line ends are not blanks here
        {" 1,5 ", orvex::kSpacesAndTabs, "1,5"},
        {"\t 12 \t", " ", "\t 12 \t"}, // spaces only: a tab is kept
        {"  12  ", " ", "12"},
        {" key : value\r\n", " \t\r\n", "key : value"}, // wizard texts: line ends too
        {"\r\n\t ", " \t\r\n", ""},
        {std::string_view("a\0 ", 3), orvex::kSpacesAndTabs, std::string("a\0", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.text << "] blanks [" << c.blanks << "]");
        EXPECT_EQ(orvex::Trim(c.text, c.blanks), c.expected);
        EXPECT_EQ(std::string(orvex::TrimView(c.text, c.blanks)), c.expected);
    }
}

TEST(TextTrim, ViewLiesInTheTextAndNullTextIsEmpty) {
    const std::string text = "ab  value \t";
    const std::string_view inner = std::string_view(text).substr(2);
    const std::string_view v = orvex::TrimView(inner);
    EXPECT_EQ(v, "value");
    EXPECT_EQ(v.data() - text.data(), 4);

    // Blanks only: the empty view at the text's end, where a caller's cut ends too.
    const std::string_view blank = orvex::TrimView(std::string_view(text).substr(9));
    EXPECT_TRUE(blank.empty());
    EXPECT_EQ(blank.data() - text.data(), std::ptrdiff_t(text.size()));

    EXPECT_EQ(orvex::Trim(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(orvex::Trim(" x "), "x");
}

} // namespace
