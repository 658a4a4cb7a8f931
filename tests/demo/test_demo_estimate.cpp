// The estimate's part of the demo installation: the six templates of each language, Windows-1252
// HTML holding their own placeholders (and no other template's) before the "<END>" marker and a
// note after it; the DOV.INI keys that name them and the logo; the logo drawn as a JPEG file.
#include "tests/demo/desktop_ini.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "engine/base/dib.h"
#include "engine/base/imagefile.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using testsupport::DemoDataFolder;
using testsupport::ReadHostFile;

namespace {

std::string Ini(const char* section, const char* key) {
    return demotest::DesktopIni(section, key);
}

// Every placeholder of the six templates, and the template each belongs to.
struct Placeholder {
    const char* text;
    const char* file;
};
constexpr Placeholder kPlaceholders[] = {
    {"@LOGO", "header.htm"}, {"@WLOGO", "header.htm"}, {"@HLOGO", "header.htm"},
    {"@CB", "header.htm"},   {"@DATE", "header.htm"},  {"@CF", "rowheader.htm"},
    {"@I", "rowheader.htm"}, {"@UP", "row.htm"},       {"@N", "row.htm"},
    {"@D", "row.htm"},       {"@C", "row.htm"},        {"@R", "row.htm"},
    {"@Q", "row.htm"},       {"@TP", "row.htm"},       {"@T", "footer.htm"},
    {"@X", "footer.htm"},    {"@V", "footer.htm"},     {"@RM", "footer.htm"}};

// The placeholders a text holds, as the page builder finds them: at each "@" the longest one
// that matches ("@CF" is not "@C" followed by "F"); an "@" that starts none is "@?".
std::multiset<std::string> PlaceholdersOf(const std::string& text) {
    std::multiset<std::string> found;
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        std::string longest;
        for (const Placeholder& p : kPlaceholders)
            if (text.compare(at, std::char_traits<char>::length(p.text), p.text) == 0 &&
                std::char_traits<char>::length(p.text) > longest.size())
                longest = p.text;
        found.insert(longest.empty() ? "@?" : longest);
    }
    return found;
}

// The placeholders a template may hold: its own ("rowheader_alt.htm" shares the row header's).
std::set<std::string> OwnPlaceholders(const std::string& file) {
    const std::string owner = file == "rowheader_alt.htm" ? "rowheader.htm" : file;
    std::set<std::string> own;
    for (const Placeholder& p : kPlaceholders)
        if (owner == p.file) own.insert(p.text);
    return own;
}

// A Windows-1252 text: no byte that starts a UTF-8 sequence followed by one that continues it,
// and none of the five codes the code page leaves undefined.
bool IsCp1252(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
        if (b >= 0xC2 && b <= 0xF4 && i + 1 < bytes.size() &&
            (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
            return false;
    }
    return true;
}

class DemoEstimateTemplates : public ::testing::TestWithParam<const char*> {
  protected:
    std::string Read(const std::string& file) const {
        return ReadHostFile(DemoDataFolder() + "/DOC/" + GetParam() + "/" + file);
    }
};

// Each template: HTML up to the marker, within the 15,000 bytes the program reads, a note
// after it; every placeholder its own, each of them used.
TEST_P(DemoEstimateTemplates, HoldTheirOwnPlaceholdersBeforeTheMarker) {
    for (const char* file : demo::kEstimateTemplates) {
        SCOPED_TRACE(file);
        const std::string bytes = Read(file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(IsCp1252(bytes));
        const size_t marker = bytes.find("<END>");
        ASSERT_NE(marker, std::string::npos);
        EXPECT_LT(marker, 15000u);
        const std::string page = bytes.substr(0, marker);
        const std::string note = bytes.substr(marker + 5);
        EXPECT_NE(note.find_first_not_of("\r\n "), std::string::npos) << "a note follows";

        const std::multiset<std::string> found = PlaceholdersOf(page);
        const std::set<std::string> own = OwnPlaceholders(file);
        for (const std::string& p : found)
            EXPECT_EQ(own.count(p), 1u) << p << " is not its own";
        if (std::string(file) != "rowfooter.htm") { // the closing is used unchanged
            for (const std::string& p : own)
                EXPECT_GT(found.count(p), 0u) << p << " is missing";
        }
    }
}

// The placeholders where they belong: the logo at its size, the colours as HTML colours, the
// entry's picture at 80 x 80, one table cell for each value of a row.
TEST_P(DemoEstimateTemplates, PutThePlaceholdersWhereTheyBelong) {
    const std::string header = Read("header.htm");
    EXPECT_NE(header.find("<img src=\"@LOGO\" width=\"@WLOGO\" height=\"@HLOGO\">"),
              std::string::npos);
    EXPECT_NE(header.find("#@CB"), std::string::npos);
    EXPECT_NE(header.find("<b>@DATE</b>"), std::string::npos);
    for (const char* file : {"rowheader.htm", "rowheader_alt.htm"}) {
        SCOPED_TRACE(file);
        const std::string opening = Read(file);
        EXPECT_NE(opening.find("bgcolor=\"#@CF\""), std::string::npos);
        EXPECT_NE(opening.find("<img src=\"@I\" width=80 height=80>"), std::string::npos);
    }
    // The two openings differ, so that the entries alternate.
    EXPECT_NE(Read("rowheader.htm"), Read("rowheader_alt.htm"));
    const std::string row = Read("row.htm").substr(0, Read("row.htm").find("<END>"));
    for (const char* cell :
         {">@N</td>", ">@R</td>", ">@C<b>@D</b></td>", ">@Q</td>", ">@UP</td>", "><b>@TP</b></td>"})
        EXPECT_NE(row.find(cell), std::string::npos) << cell;
    const std::string footer = Read("footer.htm");
    for (const char* amount : {"<b>@T \x80</b>", ">@X \x80</td>", ">@RM \x80</td>"}) // in euros
        EXPECT_NE(footer.find(amount), std::string::npos) << amount;
    EXPECT_NE(footer.find("</body></html>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoEstimateTemplates, ::testing::Values("FRA", "ENG"));

// The French texts as single Windows-1252 bytes, the English ones in their place.
TEST(DemoEstimate, TitlesReadInTheirLanguage) {
    auto read = [](const char* language, const char* file) {
        return ReadHostFile(DemoDataFolder() + "/DOC/" + language + "/" + file);
    };
    for (const char* text :
         {"R\xe9"
          "f\xe9rence",
          "D\xe9signation", "Quantit\xe9", "Prix unitaire TTC", "Total TTC", "\xc9tabli le"})
        EXPECT_NE(read("FRA", "header.htm").find(text), std::string::npos) << text;
    for (const char* text : {"Remise", "Total TTC", "dont TVA", "Prix valables jusqu'au @V"})
        EXPECT_NE(read("FRA", "footer.htm").find(text), std::string::npos) << text;
    for (const char* text :
         {"Reference", "Description", "Quantity", "Unit price incl. VAT", "Total incl. VAT"})
        EXPECT_NE(read("ENG", "header.htm").find(text), std::string::npos) << text;
    for (const char* text : {"Discount", "Total incl. VAT", "of which VAT", "Prices valid until @V"})
        EXPECT_NE(read("ENG", "footer.htm").find(text), std::string::npos) << text;
}

// DOV.INI names the templates, the colours, the logo at its size and the price coefficient;
// each template named lies in both languages' folders.
TEST(DemoEstimate, SettingsNameTheTemplatesTheLogoAndTheCoefficient) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {{"Estimate", "Header", "header.htm"},
                 {"Estimate", "RowHeader", "rowheader.htm"},
                 {"Estimate", "RowHeader_Alt", "rowheader_alt.htm"},
                 {"Estimate", "Row", "row.htm"},
                 {"Estimate", "RowFooter", "rowfooter.htm"},
                 {"Estimate", "Footer", "footer.htm"},
                 {"Estimate", "BorderColor", "6ABA57"},
                 {"Estimate", "BackGroundColor", "C8E4C0"},
                 {"Application", "Logo", "logo.jpg"},
                 {"Application", "LogoWidth", "130"},
                 {"Application", "LogoHeight", "100"},
                 {"Cabinets", "Coefficient", "100"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Ini(c.section, c.key), c.value) << c.key;
        if (std::string(c.section) != "Estimate" || !std::string(c.value).ends_with(".htm"))
            continue;
        for (const char* language : {"FRA", "ENG"})
            EXPECT_FALSE(
                ReadHostFile(DemoDataFolder() + "/DOC/" + language + "/" + c.value).empty())
                << language << "/" << c.value;
    }
}

// The logo: a JPEG file of the size DOV.INI gives, with a drawing on it.
TEST(DemoEstimate, LogoIsADrawnJpegOfItsSize) {
    const std::string path = DemoDataFolder() + "/" + demo::kLogoPicture;
    int width = 0, height = 0;
    ASSERT_EQ(JPEG_GetSize(path.c_str(), &width, &height), 1);
    EXPECT_EQ(width, 130);
    EXPECT_EQ(height, 100);
    HGLOBAL dib = DIB_LoadJpeg(path.c_str());
    ASSERT_NE(dib, 0u);
    std::set<COLORREF> colours;
    int dark = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = DIB_GetPixel(dib, x, y, 1);
            colours.insert(c);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
        }
    DI1(dib);
    EXPECT_GT(colours.size(), 10u);
    EXPECT_GT(dark, 200) << "the drawing and the name";
    // White around it, as the page it stands on.
    EXPECT_GT(colours.count(RGB(255, 255, 255)) + colours.count(RGB(254, 254, 254)), 0u);
}

} // namespace
