// The desktop program's part of the demo installation: its settings, its dictionary, the help
// pages and its welcome picture, and that a second run writes them again byte for byte.
#include "tests/demo/desktop_ini.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "engine/base/dico.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using testsupport::DemoDataFolder;
using testsupport::ReadHostFile;

namespace {

std::string Ini(const char* section, const char* key) {
    return demotest::DesktopIni(section, key);
}

TEST(DemoDesktop, SettingsNameTheLanguagesTitleAndPictures) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Application", "Language", "FRA"},
        {"Application", "KeyLanguage", "FRA"},
        {"Application", "DecimalChar", ","},
        {"Application", "Name", "Dovrelia"},
        {"Application", "BackColor", "&HE1EBF0"},
        {"Application", "WelcomeScreenImage", "splash.bmp"},
        {"Application", "Logo", "logo.jpg"},
        {"Link", "ComponentFileName", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ini(c.section, c.key), c.value) << c.key;
    // The about texts are French, in Windows-1252, within their 255 characters.
    for (const char* key : {"AboutDescription", "AboutDisclaimer"}) {
        const std::string text = Ini("Application", key);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_LE(text.size(), 255u) << key;
    }
    EXPECT_NE(Ini("Application", "AboutDescription").find("équipées"), std::string::npos);
}

TEST(DemoDesktop, DictionaryTranslatesTheFormsTextsIntoEnglish) {
    DICO dico;
    dico.Init();
    ASSERT_EQ(dico.Load((DemoDataFolder() + "/" + demo::kDesktopDicoFile).c_str(), 0), 1);
    const int english = dico.GetLangRankFromCode("ENG");
    ASSERT_GE(english, 0);
    struct Case {
        const char* french;
        const char* english;
    } cases[] = {{"Commencer", "Start"},   {"A propos de ", "About "},
                 {"Version ", "Version "}, {"OK", "OK"},
                 {"A&ide", "&Help"},       {"&A propos de ...", "&About ..."}};
    for (const Case& c : cases) {
        const char* found = dico.UseStringFromKey(c.french, english);
        ASSERT_NE(found, nullptr) << c.french;
        EXPECT_STREQ(found, c.english);
    }
    dico.Destroy();
}

TEST(DemoDesktop, HelpPagesEndAtTheirMarker) {
    for (const char* language : {"FRA", "ENG"}) {
        SCOPED_TRACE(language);
        const std::string page = ReadHostFile(DemoDataFolder() + "/DOC/" + language + "/HELP.HTM");
        const size_t marker = page.find("<END>");
        ASSERT_NE(marker, std::string::npos);
        EXPECT_LT(marker, 15000u);
        EXPECT_GT(page.size(), marker + 5) << "text after the marker";
        EXPECT_NE(page.find("</html>"), std::string::npos);
        EXPECT_LT(page.find("</html>"), marker);
    }
    // French accents as single Windows-1252 bytes.
    EXPECT_NE(ReadHostFile(DemoDataFolder() + "/DOC/FRA/HELP.HTM").find("\xe9tape"),
              std::string::npos);
}

// A 24-bit BMP file of the size asked, with a drawing on it (many colours); the logo, a JPEG
// file, has its own test with the estimate's files.
TEST(DemoDesktop, PicturesAreDrawnAtTheirSizes) {
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{demo::kSplashPicture, 600, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bmp = ReadHostFile(DemoDataFolder() + "/" + c.file);
        ASSERT_GT(bmp.size(), 54u);
        ASSERT_EQ(bmp.substr(0, 2), "BM");
        int32_t width, height;
        uint16_t bits;
        uint32_t offset;
        std::memcpy(&offset, bmp.data() + 10, 4);
        std::memcpy(&width, bmp.data() + 18, 4);
        std::memcpy(&height, bmp.data() + 22, 4);
        std::memcpy(&bits, bmp.data() + 28, 2);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ASSERT_EQ(bits, 24);
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        ASSERT_GE(bmp.size(), offset + stride * size_t(height));
        std::set<uint32_t> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(bmp.data() + offset +
                                                                       y * stride + x * 3);
                colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            }
        EXPECT_GT(colours.size(), 10u);
    }
}

// The files in DOC/ (help pages and estimate templates) come out alike on a second run too (the top
// folder's files are compared by the installation's own byte-for-byte test).
TEST(DemoDesktop, DocumentsAreWrittenAgainByteForByte) {
    const std::string folder = testsupport::MakeTestFolder("demo-desktop");
    ASSERT_EQ(demo::Generate(folder), "");
    std::vector<std::string> pages;
    for (const char* language : {"/DOC/FRA/", "/DOC/ENG/"}) {
        pages.push_back(std::string(language) + "HELP.HTM");
        for (const char* file : demo::kEstimateTemplates)
            pages.push_back(language + std::string(file));
    }
    for (const std::string& page : pages)
        EXPECT_EQ(ReadHostFile(folder + page), ReadHostFile(DemoDataFolder() + page)) << page;
    std::filesystem::remove_all(folder);
}

} // namespace
