// The XML writers: the buffer and the file forms, escaping, the declaration's encoding and
// the save that keeps the old file when it fails.
#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "engine/base/xml.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "test_inifile_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hook is a plain function without a context argument, so the language it reports is kept at
// file scope. A test changes the language by assigning here.
int g_language = -1;
int Language() {
    return g_language;
}

class XmlTest : public initest::IniTest {
  protected:
    void SetUp() override {
        IniTest::SetUp();
        // The buffer holds single bytes; an item size other than 1 is refused by the writers, as
        // ElementsInATagAndTextLines checks.
        xml_.Create(kLsXmlStep, 1);
        g_language = -1;
        orvex::SetCurrentLanguageHook(Language);
    }
    void TearDown() override {
        xml_.Destroy();
        orvex::SetCurrentLanguageHook(nullptr);
        IniTest::TearDown();
    }
    std::string Text() const {
        // The length comes from count because the items need not end with a NUL. A buffer without
        // a block gives null and counts as empty text.
        const char* items = static_cast<const char*>(xml_.UseItems());
        return items ? std::string(items, size_t(xml_.count)) : std::string();
    }

    LSXML xml_;
};

// Attributes are written with this mark around their values. It comes out as a double quote,
// whereas a real double quote in a value is escaped to &quot;.
const std::string Q(1, kXmlQuote);

// The last two arguments of AddTagBegin and AddTagEnd are the level, at two blanks each, and
// whether a line end follows.
TEST_F(XmlTest, TagWithAnAttributeAtLevelOne) {
    std::string tag = "Item id=" + Q + "3" + Q;
    ASSERT_EQ(xml_.AddTagBegin(tag.c_str(), nullptr, 1, 1), 1);
    ASSERT_EQ(xml_.AddTagEnd("Item", 1, 1), 1);
    EXPECT_EQ(Text(), "  <Item id=\"3\">\r\n  </Item>\r\n");

    xml_.Clear();
    // The closing tag takes only the name before the first blank: "Item id=..." is closed by
    // </Item>.
    ASSERT_EQ(xml_.AddSimpleLineElement(1, tag.c_str(), "Meuble bas"), 1);
    EXPECT_EQ(Text(), "  <Item id=\"3\">Meuble bas</Item>\r\n");

    xml_.Clear();
    std::string attributes = "id=" + Q + "3" + Q + " name=" + Q + "a" + Q;
    ASSERT_EQ(xml_.AddTagBegin("Item", attributes.c_str(), 2, 0), 1);
    EXPECT_EQ(Text(), "    <Item id=\"3\" name=\"a\">");
}

TEST_F(XmlTest, EmptyValuesWriteNothing) {
    EXPECT_EQ(xml_.AddSimpleLineElement(1, "Name", ""), 1);
    EXPECT_EQ(xml_.AddSimpleLineElement(1, "Name", nullptr), 1);
    EXPECT_EQ(xml_.count, 0);
    // The handle is invalid, yet the call succeeds: an empty value returns before anything is
    // written.
    EXPECT_EQ(FILE_WriteXmlSimpleLineElement(-1, 1, "Name", ""), 1);

    XMLPAIR pairs[] = {{"", "A"}, {nullptr, "B"}};
    EXPECT_EQ(xml_.AddSimpleLineElementsInTag(0, pairs, 2, "Group", nullptr), 1);
    // A missing tag is accepted here because no value needs writing; with real values the same
    // call is refused.
    EXPECT_EQ(xml_.AddSimpleLineElementsInTag(0, pairs, 2, nullptr, nullptr), 1);
    EXPECT_EQ(xml_.count, 0);
    // A tag with attributes is written even without values.
    std::string attributes = "id=" + Q + "7" + Q;
    EXPECT_EQ(xml_.AddSimpleLineElementsInTag(0, pairs, 2, "Group", attributes.c_str()), 1);
    EXPECT_EQ(Text(), "<Group id=\"7\">\r\n</Group>\r\n");
}

TEST_F(XmlTest, EscapingAndForbiddenCharacters) {
    // Tab, CR and LF are kept, the quote mark becomes a double quote and the other control
    // characters are dropped. The literal with \x1F is split before "end" because the e would
    // otherwise be read as another hex digit.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a < b \"x\"", "a &lt; b &quot;x&quot;"},
        {"R&D > 'q'", "R&amp;D &gt; &apos;q&apos;"},
        {"\x07quoted\x07", "\"quoted\""},
        {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
        {"bell\x01\x02\x08\x0B\x0C\x1B\x1F"
         "end",
         "bellend"},
        {"façade 12€", "façade 12€"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The string function and the buffer writer are run on the same input, so their rules
        // cannot drift apart.
        EXPECT_EQ(orvex::XmlEscape(c.in), c.out) << c.in;
        xml_.Clear();
        ASSERT_EQ(xml_.AddEscapedText(c.in), 1);
        EXPECT_EQ(Text(), c.out);
    }
    EXPECT_EQ(orvex::XmlEscape(nullptr), "");

    xml_.Clear();
    ASSERT_EQ(xml_.AddSimpleLineElement(2, "Note", "2 < 3 \"vrai\"\x01"), 1);
    EXPECT_EQ(Text(), "    <Note>2 &lt; 3 &quot;vrai&quot;</Note>\r\n");
    xml_.Clear();
    // A number is written even when it is 0; only an empty text leaves its element out.
    ASSERT_EQ(xml_.AddSimpleLineElement(0, "Count", -12), 1);
    ASSERT_EQ(xml_.AddSimpleLineElement(0, "Zero", 0), 1);
    EXPECT_EQ(Text(), "<Count>-12</Count>\r\n<Zero>0</Zero>\r\n");
}

TEST_F(XmlTest, LongAttributesAreNeverCut) {
    // Both lengths lie well above a usual fixed line buffer; the 300-character name has to come
    // out whole in the opening and in the closing tag.
    std::string value(1000, 'v');
    std::string attributes = "text=" + Q + value + Q;
    ASSERT_EQ(xml_.AddTagBegin("Item", attributes.c_str(), 0, 1), 1);
    EXPECT_EQ(Text(), "<Item text=\"" + value + "\">\r\n");
    xml_.Clear();
    std::string longTag = std::string(300, 't') + " a=" + Q + "1" + Q;
    ASSERT_EQ(xml_.AddSimpleLineElement(0, longTag.c_str(), "x"), 1);
    EXPECT_EQ(Text(),
              "<" + std::string(300, 't') + " a=\"1\">x</" + std::string(300, 't') + ">\r\n");
}

TEST_F(XmlTest, ElementsInATagAndTextLines) {
    // Each pair holds the value first and the tag second. The second pair has no value and leaves
    // no line, and the last shows that a tag may carry its own attributes.
    XMLPAIR pairs[] = {{"Bas", "Type"}, {"", "Skipped"}, {"60", "Width unit=\x07mm\x07"}};
    // The tag is at level 1, so its elements are indented one level further, by four blanks.
    ASSERT_EQ(xml_.AddSimpleLineElementsInTag(1, pairs, 3, "Item", nullptr), 1);
    EXPECT_EQ(Text(), "  <Item>\r\n"
                      "    <Type>Bas</Type>\r\n"
                      "    <Width unit=\"mm\">60</Width>\r\n"
                      "  </Item>\r\n");
    xml_.Clear();
    ASSERT_EQ(xml_.AddSimpleLineElements(0, pairs, 3), 1);
    EXPECT_EQ(Text(), "<Type>Bas</Type>\r\n<Width unit=\"mm\">60</Width>\r\n");
    xml_.Clear();
    // The texts before and after are written as they are and only the middle one is escaped; that
    // lets a CDATA mark through while a<b becomes a&lt;b.
    ASSERT_EQ(xml_.AddTextLine(1, "<![CDATA[", "a<b", "]]>"), 1);
    ASSERT_EQ(xml_.AddTextLine(0, nullptr, "x", nullptr), 1);
    ASSERT_EQ(xml_.AddIndent(3), 1);
    EXPECT_EQ(Text(), "  <![CDATA[a&lt;b]]>\r\nx\r\n      ");

    // Wrong arguments are refused with a clear error and write nothing.
    xml_.Clear();
    // Cleared first so that the error code read below can only come from the refused call.
    SetLastError(0);
    EXPECT_EQ(xml_.AddSimpleLineElementsInTag(0, pairs, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(xml_.AddSimpleLineElements(0, nullptr, 2), 0);
    // One level past the limit is refused outright, not cut down to the deepest level.
    EXPECT_EQ(xml_.AddTagBegin("Deep", nullptr, kXmlMaxLevel + 1, 1), 0);
    EXPECT_EQ(xml_.count, 0);
    LSXML wrong;
    wrong.Create(kLsXmlStep, 2);
    EXPECT_EQ(wrong.AddEscapedText("x"), 0);
    EXPECT_EQ(wrong.Save(Path("w.xml").c_str()), 0);
    wrong.Destroy();
}

TEST_F(XmlTest, OutOfMemoryWritesNothing) {
    // This line goes in while memory is available; it must be all that is left after the failed
    // addition.
    ASSERT_EQ(xml_.AddTextLine(0, nullptr, "kept", nullptr), 1);
    int boxes = 0;
    // The hook is a plain function pointer, so the lambda cannot capture boxes and reaches it
    // through a static pointer.
    static int* counter;
    counter = &boxes;
    orvex::SetMessageBoxHook([](const char*, const char*, unsigned) {
        ++*counter;
        return 1;
    });
    platform::HeapInjectFailures(0, -1);
    std::string big(5000, 'b');
    // The addition fails as a whole: neither part of the long text nor a lone line end may stay
    // behind.
    EXPECT_EQ(xml_.AddTextLine(0, nullptr, big.c_str(), nullptr), 0);
    platform::HeapClearFailures();
    orvex::SetMessageBoxHook(nullptr);
    EXPECT_EQ(Text(), "kept\r\n");
}

// The declaration is given as tag text, without angle brackets and with quote marks in place of
// double quotes. A language of -1 gives windows-1252.
TEST_F(XmlTest, DeclarationFollowsTheLanguage) {
    char out[128];
    struct {
        int rank;
        const char* encoding;
    } cases[] = {{-1, "windows-1252"}, {1, "windows-1252"},  {2, "windows-1252"},
                 {3, "windows-1252"},  {9, "windows-1250"},  {10, "windows-1250"},
                 {15, "windows-1253"}, {16, "Big5"},         {17, "windows-1254"},
                 {18, "windows-1257"}, {19, "windows-1251"}, {20, "windows-1255"},
                 {21, "windows-1250"}, {22, "GB2312"},       {23, "windows-1250"}};
    for (const auto& c : cases) {
        g_language = c.rank;
        ASSERT_GT(xml_.GetDeclaration(out, sizeof out), 0);
        EXPECT_EQ(std::string(out),
                  "?xml version=" + Q + "1.0" + Q + " encoding=" + Q + c.encoding + Q + "?")
            << c.rank;
    }
    // A buffer of 10 bytes is too small; the result is an empty string, not a declaration cut
    // short.
    EXPECT_EQ(xml_.GetDeclaration(out, 10), 0);
    EXPECT_STREQ(out, "");

    // The engine INI file's XmlEncoding wins when it is a well-formed name.
    g_language = 19;
    Write("engine.ini", "[Veltura]\r\nXmlEncoding=UTF-8\r\n");
    INIFILE_Set(Path("engine.ini").c_str());
    EXPECT_EQ(orvex::XmlEncoding(), "UTF-8");
    // A value with a quote and angle brackets would end the declaration early. It is no encoding
    // name, so the language decides, as it does for the empty value further down.
    Write("engine.ini", "[Veltura]\r\nXmlEncoding=x\"?><evil/>\r\n");
    EXPECT_EQ(orvex::XmlEncoding(), "windows-1251");
    Write("engine.ini", "[Veltura]\r\nXmlEncoding=\r\n");
    EXPECT_EQ(orvex::XmlEncoding(), "windows-1251");
}

TEST_F(XmlTest, SaveWritesTheDeclarationThenTheText) {
    ASSERT_EQ(xml_.AddTagBegin("Scene", nullptr, 0, 1), 1);
    ASSERT_EQ(xml_.AddSimpleLineElement(1, "Name", "Cuisine été"), 1);
    ASSERT_EQ(xml_.AddTagEnd("Scene", 0, 1), 1);
    ASSERT_EQ(xml_.Save(Path("scene.xml").c_str()), 1);
    EXPECT_EQ(Read("scene.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                                 "<Scene>\r\n  <Name>Cuisine été</Name>\r\n</Scene>\r\n");
    // Saving again replaces the file; an empty buffer gives the declaration alone.
    LSXML empty;
    // Nothing of the longer first file may remain after this save, which shows that the file is
    // replaced and not overwritten in place.
    empty.Create(kLsXmlStep, 1);
    ASSERT_EQ(empty.Save(Path("scene.xml").c_str()), 1);
    EXPECT_EQ(Read("scene.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n");
    empty.Destroy();
    // The listing also proves that saving leaves no helper file in the folder.
    EXPECT_EQ(Listing(), "scene.xml;");
}

TEST_F(XmlTest, FailedSaveKeepsTheOldFile) {
    Write("old.xml", "previous");
    ASSERT_EQ(xml_.AddTextLine(0, nullptr, "new", nullptr), 1);
    SetLastError(0);
    // The target's folder does not exist, so the save fails and has to leave an error code.
    EXPECT_EQ(xml_.Save(Path("missing\\old.xml").c_str()), 0);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    // A folder already bears the target's name, so the file cannot be put in its place. The
    // listing below checks that this failure leaves nothing extra behind.
    std::filesystem::create_directory(folder_ / "dir.xml");
    EXPECT_EQ(xml_.Save(Path("dir.xml").c_str()), 0);
    EXPECT_EQ(Read("old.xml"), "previous");
    EXPECT_EQ(Listing(), "dir.xml;old.xml;");
    EXPECT_EQ(xml_.Save(nullptr), 0);
}

TEST_F(XmlTest, FileWriterWritesTheSameText) {
    std::string path = Path("direct.xml");
    HFILE h = _lcreat(path.c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    std::string tag = "Item id=" + Q + "3" + Q;
    // After the level come two flags: the first chooses an opening or a closing tag, the second
    // asks for a line end. The closing call further down passes 0 and 1.
    EXPECT_EQ(FILE_WriteXmlTag(h, tag.c_str(), 1, 1, 1), 1);
    EXPECT_EQ(FILE_WriteXmlSimpleLineElement(h, 2, "Note", "a<b\x02"), 1);
    EXPECT_EQ(FILE_WriteXmlTextLine(h, 2, "<!-- ", "x & y", " -->"), 1);
    // The indent, the escaped apostrophe and the closing tag share one line, since neither of the
    // first two adds a line end.
    EXPECT_EQ(FILE_WriteXmlIndent(h, 1), 1);
    EXPECT_EQ(FILE_WriteXmlEscapedText(h, "'"), 1);
    EXPECT_EQ(FILE_WriteXmlTag(h, "Item", 0, 0, 1), 1);
    _lclose(h);
    EXPECT_EQ(Read("direct.xml"), "  <Item id=\"3\">\r\n"
                                  "    <Note>a&lt;b</Note>\r\n"
                                  "    <!-- x &amp; y -->\r\n"
                                  "  &apos;</Item>\r\n");
    // A closed or unknown handle is an error, never a crash, and each failed write says so
    // in the file layer's write-error box.
    orvex::ClearMessageBoxLog();
    // h was closed above, and 12345 was never opened. Each of the five calls returns 0 and shows
    // one box, which gives the count of 5 below.
    EXPECT_EQ(FILE_WriteXmlTag(h, "Item", 0, 1, 1), 0);
    EXPECT_EQ(FILE_WriteXmlEscapedText(12345, "x"), 0);
    EXPECT_EQ(FILE_WriteXmlSimpleLineElement(12345, 0, "Note", "x"), 0);
    EXPECT_EQ(FILE_WriteXmlTextLine(12345, 0, nullptr, "x", nullptr), 0);
    EXPECT_EQ(FILE_WriteXmlIndent(12345, 1), 0);
    auto boxes = orvex::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 5u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "xw.dll : file write error");
        EXPECT_TRUE(box.nullCaption);
    }
    // Nothing to write is no failure and shows nothing.
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(FILE_WriteXmlSimpleLineElement(12345, 0, "Note", ""), 1);
    // Level 0 means no blanks, so the unknown handle is not written to and no box appears.
    EXPECT_EQ(FILE_WriteXmlIndent(12345, 0), 1);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
}

} // namespace
