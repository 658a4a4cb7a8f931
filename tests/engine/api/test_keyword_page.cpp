// Page layouts expand the keywords of their title block's cells: a cell naming the customer
// is drawn as the cell holding the customer's name, an expression that is not answered as
// written.
#include "tests/engine/api/keyword_fixture.h"

#include "engine/model/view/scene_page.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class KeywordPage : public KeywordScene {
  protected:
    void SetUp() override {
        KeywordScene::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("keywordpage");
        ini_ = folder_ + "/page.ini";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        KeywordScene::TearDown();
    }
    // The page drawn with one cell of that text, as the rows of its pixels.
    std::string Draw(const char* text) {
        WritePrivateProfileStringA("Page", nullptr, nullptr, ini_.c_str());
        WritePrivateProfileStringA("Page", "Width", "60", ini_.c_str());
        WritePrivateProfileStringA("Page", "Height", "20", ini_.c_str());
        const std::string cell = std::string("0,0,100,100,") + text;
        WritePrivateProfileStringA("Page", "Cel1", cell.c_str(), ini_.c_str());
        const platform::DeviceDesc page{DT_RASPRINTER, 96, 96, 320, 240, 320, 240, 0, 0};
        HDC dc = platform::CreateDeviceDC(page);
        EXPECT_EQ(orvex::DrawPage(s, dc, nullptr, nullptr, 0, ini_.c_str(), "Page", "", nullptr,
                                  nullptr, nullptr, 1, 1),
                  1);
        SetMapMode(dc, MM_TEXT);
        std::string pixels;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                pixels += (GetPixel(dc, x, y) & 0xFFFFFF) == RGB(255, 255, 255) ? '.' : '#';
        DeleteDC(dc);
        return pixels;
    }

    std::string folder_, ini_;
};

TEST_F(KeywordPage, CellTextsAreExpanded) {
    const std::string expanded = Draw("@Base.CustomerName()");
    EXPECT_EQ(expanded, Draw("Martin"));
    EXPECT_NE(expanded, Draw("@Base.Unknown()"));
    EXPECT_NE(expanded, Draw("Durand")) << "the drawing shows the text";
}

} // namespace
