// The printed page: its frame within the area and the margins, the title block in the frame's
// lower right corner with the cells an INI section lists, and the page's texts.
#include "tests/engine/model/scene/scene_build_util.h"
#include "tests/support/test_folder.h"

#include "engine/base/hooks.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_page.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws pages with DrawPage on a printer device context and reads the pixels back, so the
// expectations are computed geometry, not stored pictures. A test writes its INI section with
// Section, makes a fresh Sheet, calls Page, then checks lines with Row and Column, text with Ink,
// and whole pages with Count or Image. The section has to be written before Page is called, and a
// new Sheet is made for each drawing because ink from an earlier one would stay. Expected
// positions come from the device's own capabilities, in pixels from the top left, so a 320 pixel
// wide page ends at column 319.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A page of a device whose pixels are its own (a printer's page at 96 dots an inch).
struct Sheet {
    int width, height;
    HDC dc;
    Sheet(int w, int h) : width(w), height(h) {
        const platform::DeviceDesc page{DT_RASPRINTER, 96, 96, w, h, w, h, 0, 0};
        dc = platform::CreateDeviceDC(page);
    }
    ~Sheet() { DeleteDC(dc); }
    // The destructor deletes the DC, so a copy would delete the same handle twice.
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    // Pixel (x, y) with y counted from the top.
    COLORREF At(int x, int y) const {
        // GetPixel takes logical coordinates, so the mode is switched to MM_TEXT for the read and
        // then put back; a test may have set another mode. Keep x and y on the page: CLR_INVALID,
        // 0xFFFFFFFF, would mask to the same value as white.
        const int mode = SetMapMode(dc, MM_TEXT);
        const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
        SetMapMode(dc, mode);
        return c;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += At(x, y) == c;
        return n;
    }
    std::string Picture(COLORREF c) const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out += At(x, y) == c ? '#' : '.';
            out += '\n';
        }
        return out;
    }
};

class ScenePage : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here.
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("page");
        ini = folder_ + "/page.ini";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        orvex::ClearMessageBoxLog();
        DemoScene::TearDown();
    }
    // The section's keys, written afresh.
    void Section(const std::vector<std::pair<const char*, const char*>>& keys) {
        // A null key deletes the whole section, so keys of an earlier call in the same test don't
        // linger. An empty list therefore leaves no section.
        WritePrivateProfileStringA("Page", nullptr, nullptr, ini.c_str());
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(WritePrivateProfileStringA("Page", key, value, ini.c_str()));
    }
    // Pixels per millimetre of the canvas's device.
    static double PerMmX(const Sheet& c) {
        // HORZSIZE is in whole millimetres, so the ratio is only near 96 / 25.4. Expected
        // positions must use this ratio and not the nominal one.
        return double(GetDeviceCaps(c.dc, HORZRES)) / GetDeviceCaps(c.dc, HORZSIZE);
    }
    static double PerMmY(const Sheet& c) {
        return double(GetDeviceCaps(c.dc, VERTRES)) / GetDeviceCaps(c.dc, VERTSIZE);
    }
    // Rounds to the nearest pixel, halves upwards: 14 mm at 3.8 pixels per mm is 53.2, giving 53.
    static int Mm(double mm, double perMm) { return int(std::floor(mm * perMm + 0.5)); }
    // Returns DrawPage's result, 1 when drawn and 0 on failure. A nonzero cells asks for the title
    // block, a nonzero frame for the outline; t1 to t3 are the page texts, null for none.
    int Page(Sheet& c, int cells, int frame, const RECT* area = nullptr,
             const RECT* margins = nullptr, const char* t1 = nullptr, const char* t2 = nullptr,
             const char* t3 = nullptr) {
        return orvex::DrawPage(s, c.dc, area, margins, 0, ini.c_str(), "Page", "ignored", t1, t2,
                               t3, cells, frame);
    }
    // Both ends are included, and a range with x0 beyond x1 counts as true.
    static bool Row(const Sheet& c, int y, int x0, int x1, COLORREF colour) {
        for (int x = x0; x <= x1; ++x)
            if (c.At(x, y) != colour) return false;
        return true;
    }
    static bool Column(const Sheet& c, int x, int y0, int y1, COLORREF colour) {
        for (int y = y0; y <= y1; ++y)
            if (c.At(x, y) != colour) return false;
        return true;
    }
    static std::string Image(const Sheet& c) { return c.Picture(kBlack); }
    // The bounding box of the ink strictly inside a device rectangle.
    static RECT Ink(const Sheet& c, int x0, int y0, int x1, int y1) {
        // Starts inverted, so a region without ink comes back with left greater than right.
        // Callers test for that before using the box.
        RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = y0 + 1; y < y1; ++y)
            for (int x = x0 + 1; x < x1; ++x)
                if (c.At(x, y) != kWhite) {
                    // RECT's fields are LONG, which need not be int; naming the template argument
                    // lets both operands convert.
                    r.left = std::min<int>(r.left, x);
                    r.top = std::min<int>(r.top, y);
                    r.right = std::max<int>(r.right, x);
                    r.bottom = std::max<int>(r.bottom, y);
                }
        return r;
    }
    std::string folder_, ini;
};

TEST_F(ScenePage, AFrameWithoutAreaAndMarginsLiesOnTheDeviceEdges) {
    Sheet c(320, 240);
    const RECT zero{0, 0, 0, 0};
    ASSERT_EQ(Page(c, 0, 1, nullptr, &zero), 1);
    EXPECT_TRUE(Row(c, 0, 0, 319, kBlack));
    EXPECT_TRUE(Row(c, 239, 0, 319, kBlack));
    EXPECT_TRUE(Column(c, 0, 0, 239, kBlack));
    EXPECT_TRUE(Column(c, 319, 0, 239, kBlack));
    // The two rows take all 320 pixels each and the columns add 238 each, as their end pixels
    // already belong to the rows: 1116 in all.
    EXPECT_EQ(c.Count(kBlack), 2 * 320 + 2 * 238) << "nothing inside the frame";
    // Without margins at all, the same.
    Sheet again(320, 240);
    ASSERT_EQ(Page(again, 0, 1), 1);
    EXPECT_EQ(Image(again), Image(c));
}

TEST_F(ScenePage, MarginsAndAreaMoveTheFrameInwards) {
    Sheet c(320, 240);
    // Margins are in millimetres, in RECT order: left 10, top 5, right 20, bottom 8. The right and
    // bottom ones count back from the last pixel, 319 and 239.
    const RECT margins{10, 5, 20, 8};
    ASSERT_EQ(Page(c, 0, 1, nullptr, &margins), 1);
    const int left = Mm(10, PerMmX(c)), right = 319 - Mm(20, PerMmX(c));
    const int top = Mm(5, PerMmY(c)), bottom = 239 - Mm(8, PerMmY(c));
    EXPECT_TRUE(Column(c, left, top, bottom, kBlack));
    EXPECT_TRUE(Column(c, right, top, bottom, kBlack));
    EXPECT_TRUE(Row(c, top, left, right, kBlack));
    EXPECT_TRUE(Row(c, bottom, left, right, kBlack));
    EXPECT_TRUE(Column(c, left - 1, 0, 239, kWhite));
    EXPECT_TRUE(Row(c, bottom + 1, 0, 319, kWhite));

    // An area in logical units (pixels here) shrunk by one pixel on each side.
    Sheet a(320, 240);
    const RECT area{50, 40, 250, 200};
    ASSERT_EQ(Page(a, 0, 1, &area), 1);
    EXPECT_TRUE(Column(a, 51, 41, 199, kBlack));
    EXPECT_TRUE(Column(a, 249, 41, 199, kBlack));
    EXPECT_TRUE(Row(a, 41, 51, 249, kBlack));
    EXPECT_TRUE(Row(a, 199, 51, 249, kBlack));
    // The outline runs from 51 to 249, 199 pixels, and from 41 to 199, 159 pixels less the two
    // corners: 2 * 199 + 2 * 157 = 712.
    EXPECT_EQ(a.Count(kBlack), 2 * 199 + 2 * 157);
}

TEST_F(ScenePage, TheTitleBlockSitsInTheLowerRightCornerAndNeverOutgrowsTheFrame) {
    const struct {
        const char* width;
        const char* height;
        bool wholeWidth;
    } cases[] = {{"100000", "20", true}, {nullptr, nullptr, true}, {"0", "14", true},
                 {"30", "10", false}};
    for (const auto& k : cases) {
        std::vector<std::pair<const char*, const char*>> keys;
        if (k.width) keys.push_back({"Width", k.width});
        if (k.height) keys.push_back({"Height", k.height});
        Section(keys);
        Sheet c(320, 240);
        ASSERT_EQ(Page(c, 1, 0), 1);
        // A missing Height counts as 14 mm. The test also keeps atoi away from a null pointer.
        const int hp = Mm(k.height ? std::atoi(k.height) : 14, PerMmY(c));
        const int left = k.wholeWidth ? 0 : 319 - Mm(std::atoi(k.width), PerMmX(c));
        const int top = 239 - hp;
        EXPECT_TRUE(Row(c, top, left, 319, kBlack)) << (k.width ? k.width : "none");
        EXPECT_TRUE(Column(c, left, top, 239, kBlack)) << (k.width ? k.width : "none");
        // The frame is not asked for, so the row just above the block must be blank across the
        // page.
        EXPECT_TRUE(Row(c, top - 1, 0, 319, kWhite));
        if (!k.wholeWidth) {
            EXPECT_TRUE(Column(c, left - 1, 0, 239, kWhite));
        }
    }
}

TEST_F(ScenePage, CellsAreReadUntilTheFirstEmptyOrUnreadableValue) {
    Section({{"Width", "60"}, {"Height", "20"}});
    Sheet blockOnly(320, 240);
    // The block without cells is the reference picture for the cases below.
    ASSERT_EQ(Page(blockOnly, 1, 0), 1);
    const int wp = Mm(60, PerMmX(blockOnly)), hp = Mm(20, PerMmY(blockOnly));
    const int left = 319 - wp, top = 239 - hp;

    const struct {
        const char* cel1;
        const char* cel2;
        bool same;
    } ends[] = {
        {"10,10,50", "0,0,50,50", true},   // three numbers: no cell, and the list ends
        {"a,0,50,50", "0,0,50,50", true},  // a number that does not read
        {"", "0,0,50,50", true},           // an empty first value ends the list
        {"0,0,100,100", nullptr, true},    // the cell is the block itself
        {"0,0,50,100", nullptr, false},
    };
    for (const auto& e : ends) {
        std::vector<std::pair<const char*, const char*>> keys{{"Width", "60"}, {"Height", "20"}};
        // For the empty case the key is not written at all, so Cel1 is missing from the section.
        if (*e.cel1) keys.push_back({"Cel1", e.cel1});
        if (e.cel2) keys.push_back({"Cel2", e.cel2});
        Section(keys);
        Sheet c(320, 240);
        ASSERT_EQ(Page(c, 1, 0), 1);
        EXPECT_EQ(Image(c) == Image(blockOnly), e.same) << e.cel1;
    }
    // The half-width cell: its right edge halfway across the block.
    Section({{"Width", "60"}, {"Height", "20"}, {"Cel1", "0,0,50,100"}});
    Sheet half(320, 240);
    ASSERT_EQ(Page(half, 1, 0), 1);
    // Percent times 10 over 1000, multiplied first so that only the final division truncates: a
    // block 227 wide gives 227 * 500 / 1000 = 113.
    EXPECT_TRUE(Column(half, left + wp * 50 * 10 / 1000, top, 239, kBlack));
    // A cell given in percent of the block from its lower left corner.
    Section({{"Width", "60"}, {"Height", "20"}, {"Cel1", "25,50,25,50"}});
    Sheet quarter(320, 240);
    ASSERT_EQ(Page(quarter, 1, 0), 1);
    // The values are x, y, width and height, so the cell spans 25 to 25 + 25 = 50 percent across.
    // Upwards it spans 50 to 100 percent, from y1 to the block's top edge.
    const int x1 = left + wp * 25 * 10 / 1000, x2 = left + wp * 50 * 10 / 1000;
    const int y1 = 239 - hp * 50 * 10 / 1000;
    EXPECT_TRUE(Row(quarter, y1, x1, x2, kBlack));
    EXPECT_TRUE(Column(quarter, x1, top, y1, kBlack));
    EXPECT_TRUE(Column(quarter, x2, top, y1, kBlack));
}

TEST_F(ScenePage, ACellsTextIsCentredInTheCell) {
    Section({{"Width", "60"}, {"Height", "20"}, {"Cel1", "0,0,100,100,Kitchen"}});
    Sheet c(320, 240);
    ASSERT_EQ(Page(c, 1, 0), 1);
    const int wp = Mm(60, PerMmX(c)), hp = Mm(20, PerMmY(c));
    const int left = 319 - wp, top = 239 - hp;
    const RECT ink = Ink(c, left, top, 319, 239);
    // Stops on an empty box, whose INT_MAX and INT_MIN edges would make the comparisons below
    // meaningless.
    ASSERT_LE(ink.left, ink.right) << "the text is drawn in the block";
    // The text's box: five sevenths of the cell's height, half that per character but
    // 2 mm narrower than the cell at most, its centre on the cell's.
    const int boxHeight = hp * 5 / 7;
    // With hp 75 the box is 53 high, and the seven letters of "Kitchen" give 7 * 53 / 2 = 185,
    // below the cell's limit.
    const int boxWidth = std::min(wp - int(2 * PerMmX(c)), 7 * boxHeight / 2);
    const int boxLeft = (left + 319) / 2 - boxWidth / 2;
    EXPECT_GE(ink.left, boxLeft - 1);
    EXPECT_LE(ink.left, boxLeft + boxHeight / 8) << "the first letter's bearing at most";
    EXPECT_LE(ink.right, boxLeft + boxWidth + 2);
    // The letters have ascenders but no descenders, so the ink's middle need not be the box's; 4
    // pixels are allowed.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (top + 239) / 2.0, 4);
    EXPECT_LE(ink.bottom - ink.top, boxHeight + 1);

    // A cell without a fourth comma has no text.
    Section({{"Width", "60"}, {"Height", "20"}, {"Cel1", "0,0,100,100"}});
    Sheet bare(320, 240);
    ASSERT_EQ(Page(bare, 1, 0), 1);
    // The cell's outline lies on the block's, which Ink leaves out, so any ink found would be
    // text.
    const RECT none = Ink(bare, left, top, 319, 239);
    EXPECT_GT(none.left, none.right);
}

TEST_F(ScenePage, PageTextsStandOnTheTitleBlockOrTheFrame) {
    Section({{"Width", "60"}, {"Height", "20"}});
    Sheet c(400, 300);
    ASSERT_EQ(Page(c, 1, 0, nullptr, nullptr, "Plan", nullptr, nullptr), 1);
    const int wp = Mm(60, PerMmX(c)), hp = Mm(20, PerMmY(c));
    const int left = 399 - wp, top = 299 - hp;
    // Ink excludes its bounds, so the block's top line at y = top is not taken for text.
    const RECT ink = Ink(c, left, 0, 399, top);
    ASSERT_LE(ink.left, ink.right) << "text 1 is drawn above the block";
    // Text 1 starts 4 mm in from the block's left edge; the extra pixel allows for rounding.
    EXPECT_GE(ink.left, left + int(4 * PerMmX(c)) - 1);
    EXPECT_LT(ink.bottom, top) << "above the base line";
    EXPECT_GT(ink.top, top - int(6 * PerMmY(c)));

    // Without cells, on the frame's bottom from its left; text 2 ends before the right edge.
    Section({});
    Sheet f(400, 300);
    ASSERT_EQ(Page(f, 0, 0, nullptr, nullptr, nullptr, "Page 2", nullptr), 1);
    const RECT right = Ink(f, 0, 0, 399, 299);
    ASSERT_LE(right.left, right.right);
    EXPECT_LE(right.right, 399 - int(4 * PerMmX(f)) + 1);
    // 200 is the middle of the page, so the whole text lies in the right half.
    EXPECT_GT(right.left, 200) << "aligned on the right";
    EXPECT_GT(right.top, 299 - int(6 * PerMmY(f)));

    // Text 3 runs upwards along the right edge.
    Sheet t(400, 300);
    ASSERT_EQ(Page(t, 0, 0, nullptr, nullptr, nullptr, nullptr, "Draft"), 1);
    const RECT up = Ink(t, 0, 0, 399, 299);
    ASSERT_LE(up.left, up.right);
    EXPECT_GT(up.bottom - up.top, up.right - up.left) << "taller than wide";
    EXPECT_LE(up.right, 399 - int(PerMmX(t)) + 1);
    // The text starts about 8 mm above the page's bottom and, by the check before, stays about 1
    // mm off the right edge.
    EXPECT_LT(up.bottom, 299 - int(8 * PerMmY(t)) + 2);
}

TEST_F(ScenePage, NoWorkBufferDrawsNothingAndSaysSo) {
    Sheet c(120, 90);
    orvex::ClearMessageBoxLog();
    platform::HeapInjectFailures(0, 1);
    const int result = Page(c, 1, 1);
    // Cleared before any check, so the injected failure can't reach allocations made by the test
    // itself.
    platform::HeapClearFailures();
    EXPECT_EQ(result, 0);
    // All 10800 pixels are still white: the failure comes before anything is drawn, frame
    // included.
    EXPECT_EQ(c.Count(kWhite), 120 * 90);
    const auto boxes = orvex::MessageBoxLog();
    // The log was cleared before the call, so the one box is from this page; the assertion also
    // guards the index below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Mémoire insuffisante !");
}

TEST_F(ScenePage, TheDeviceContextIsGivenBackAsItWas) {
    Section({{"Cel1", "0,0,50,50,x"}});
    Sheet c(120, 90);
    // A mode other than the default MM_TEXT, so a page that failed to restore it would show.
    SetMapMode(c.dc, MM_LOENGLISH);
    HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(c.dc, OBJ_BRUSH);
    // Counted once the Sheet has its DC, so a difference afterwards comes from Page.
    const size_t objects = platform::GdiLiveObjects();
    // Frame, block, a cell with text and all three page texts are drawn in one call, so each must
    // leave the context as it was.
    ASSERT_EQ(Page(c, 1, 1, nullptr, nullptr, "a", "b", "c"), 1);
    EXPECT_EQ(platform::GdiLiveObjects(), objects) << "the pen made is deleted";
    EXPECT_EQ(GetMapMode(c.dc), MM_LOENGLISH);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
}

} // namespace
