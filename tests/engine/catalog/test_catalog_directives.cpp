// Markers of outside directives and the opening of item addresses: only web addresses reach
// the desktop's opener, with the values filled in percent-encoded.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_directives.h"
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace cattest;

namespace {

class Directives : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        std::strncpy(c()->code, "CAT1", sizeof c()->code);
        cat_ = Category("C", "C");
        block_ = Block(cat_, "Base", 0x001C, -1, "B 60");
    }
    void TearDown() override {
        platform::SetShellOpener("");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        BlockCatalogue::TearDown();
    }
    void SetScript(const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        ASSERT_TRUE(text.AddString(script));
        ASSERT_EQ(c()->SetItemText(&text, 9, block_, 24), 1);
        text.Destroy();
    }
    // An opener that appends its arguments, one a line, to a file.
    std::string Recorder() {
        const char* tmp = std::getenv("ORVEX_TEST_TMP");
        dir_ =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/directives-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir_);
        const std::string opener = dir_ + "/opener";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << dir_ << "/opened'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        platform::SetShellOpener(opener);
        return dir_ + "/opened";
    }
    static std::string WaitAndRead(const std::string& path) {
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int cat_ = 0;
    int block_ = 0;
    std::string dir_;
};

} // namespace

TEST_F(Directives, MarkersAreFilled) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"x?r=%code&l=%l", "x?r=B%2060&l=FRA"},
        {"%c/%CODE/%b", "CAT1/B%2060/B%2060"},
        {"%code%c", "B%2060CAT1"},
        {"%cx %", "CAT1x %"},
        {"plain", "plain"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        char text[256] = {};
        std::strncpy(text, k.text, sizeof text - 1);
        ASSERT_EQ(c()->ExpandDirectiveMarkers(text, 9, -1, block_), 1);
        EXPECT_STREQ(text, k.want);
    }
    // The result never runs past its 256 characters.
    char longText[256];
    std::memset(longText, 0, sizeof longText);
    for (int i = 0; i < 120; ++i)
        std::strcat(longText, "%c");
    ASSERT_EQ(c()->ExpandDirectiveMarkers(longText, 9, -1, block_), 1);
    EXPECT_EQ(std::strlen(longText), 255u);
    EXPECT_EQ(c()->ExpandDirectiveMarkers(nullptr, 9, -1, block_), 0);
}

TEST_F(Directives, WebAddresses) {
    struct Case {
        const char* url;
        int ok;
    } cases[] = {{"http://example.com/a", 1},
                 {"HTTPS://example.com", 1},
                 {"file:///etc/passwd", 0},
                 {"docs/a.pdf", 0},
                 {"/etc/passwd", 0},
                 {"http://", 0},
                 {"http:///x", 0},
                 {"https://ex ample.com", 0},
                 {"javascript:alert(1)", 0},
                 {"", 0}};
    for (const Case& k : cases)
        EXPECT_EQ(CATALOG_IsWebAddress(k.url), k.ok) << k.url;
}

TEST_F(Directives, OnlyWebAddressesAreOpened) {
    const std::string opened = Recorder();
    SetScript("@url(\"file:///etc/%code\")");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    SetScript("@url(\"docs/%code.pdf\")");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    SetScript("@url(\"https://example.com/p?r=%code;x\")");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 1, 0), 1); // test only: nothing opens
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    EXPECT_EQ(WaitAndRead(opened), "https://example.com/p?r=B%2060;x\n");

    SetScript("A B");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 0);
    SetScript("@url(\"http://unclosed");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 0);
}
