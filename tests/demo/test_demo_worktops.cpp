// The worktops of the demo installation, looked up as the desktop looks them up through the
// automation tables (ranks from 1 there, from 0 in the engine's exports): DOV.INI's worktop
// reference finds an article of the first worktop range, whose section and the one after it
// hold the two ranges; both ranges' blocks are of the worktops' family, whose first finish type
// offers the laminate and the quartz, each with a swatch of its own colour.
#include "tests/demo/demo_catalogue_session.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "engine/api/exports/catalogue.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testsupport::DemoCopy;

namespace {

class DemoWorktops : public demotest::DemoCatalogueSession {
  protected:
    void SetUp() override {
        DemoCatalogueSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(CF0001(0, "DEMO.cat", ""), 1);
    }

    std::string Ini(const char* key) const { return DemoCatalogueSession::Ini("Worktops", key); }

    // The automation tables' calls, ranks from 1 (0: none), on the default session.
    static int LineRankFromName(int table, const std::string& name) {
        return CT0012(0, table, -1, 0, name.c_str(), 0) + 1;
    }
    static int ClusterRankFromLineRank(int table, int line) {
        return CT0000(0, table, line - 1) + 1;
    }
    static int FirstLineRankFromClusterRank(int table, int cluster) {
        return CT0001(0, table, cluster - 1) + 1;
    }
    static int LinesNb(int table, int cluster) { return CT0004(0, table, cluster - 1); }
    static std::string LineInfo(int table, int cluster, int line, int column) {
        char out[512] = {};
        CT0008(0, table, cluster - 1, line - 1, column - 1, out, sizeof out);
        return out;
    }

};

// DOV.INI offers two ranges, laid by themselves, from the kitchen catalogue.
TEST_F(DemoWorktops, SettingsNameTheReferenceTwoSectionsAndAutomaticWorktops) {
    EXPECT_EQ(Ini("CatalogFileName"), "DEMO");
    EXPECT_EQ(Ini("NbSections"), "2");
    EXPECT_EQ(Ini("AutoWorktops"), "1");
    EXPECT_NE(Ini("Reference"), "<missing>");
    EXPECT_LE(Ini("Reference").size(), 31u) << "the size the key is read with";
}

// The reference finds an article whose block's section starts the two worktop ranges; each
// range's first article is a worktop of its own thickness, and both ranges are of the
// worktops' family, whose first finish type offers the laminate then the quartz.
TEST_F(DemoWorktops, TheReferenceLeadsToTwoRangesOfTheWorktopFamily) {
    const int line = LineRankFromName(3, Ini("Reference"));
    ASSERT_GT(line, 0) << Ini("Reference");
    const int block = ClusterRankFromLineRank(3, line);
    const int section = ClusterRankFromLineRank(2, block);
    ASSERT_GT(section, 0);
    EXPECT_EQ(LineInfo(1, 0, section, 2), "Plans de travail");
    EXPECT_EQ(LineInfo(1, 0, section + 1, 2), "Plans de travail épais");

    struct Range {
        const char* reference; // of the first article
    } ranges[] = {{"PT120"}, {"PE120"}};
    std::string familyCode;
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const int first = FirstLineRankFromClusterRank(2, section + s);
        ASSERT_GT(first, 0);
        if (s == 0) {
            EXPECT_EQ(first, block) << "the configured article is the range's";
        }
        const int article = FirstLineRankFromClusterRank(3, first);
        ASSERT_GT(article, 0);
        EXPECT_EQ(LineInfo(3, 0, article, 1), ranges[s].reference);
        const int family = std::atoi(LineInfo(2, 0, first, 8).c_str());
        ASSERT_GT(family, 0);
        const std::string code = LineInfo(11, 0, family, 1);
        EXPECT_EQ(code, "PLANS");
        if (s == 1) {
            EXPECT_EQ(code, familyCode) << "one family for both ranges";
        }
        familyCode = code;

        const int type = FirstLineRankFromClusterRank(18, family);
        ASSERT_GT(type, 0);
        ASSERT_EQ(LinesNb(12, type), 2);
        EXPECT_EQ(LineInfo(12, type, 1, 4), "Stratifié blanc");
        EXPECT_EQ(LineInfo(12, type, 2, 4), "Quartz noir");
    }
    // The units are of another family: no unit is taken for a worktop.
    const int units = FirstLineRankFromClusterRank(2, 1);
    EXPECT_NE(LineInfo(11, 0, std::atoi(LineInfo(2, 0, units, 8).c_str()), 1), familyCode);
}

// Each finish's swatch is exported as the desktop exports it, at the size asked: the finish's
// colour at the worktop's aspect on white, the laminate's light and the quartz's dark.
TEST_F(DemoWorktops, SwatchesAreExportedForBothFinishes) {
    const int line = LineRankFromName(3, Ini("Reference"));
    ASSERT_GT(line, 0);
    const int block = ClusterRankFromLineRank(3, line);
    const int family = std::atoi(LineInfo(2, 0, block, 8).c_str());
    const int type = FirstLineRankFromClusterRank(18, family);
    ASSERT_GT(type, 0);
    double brightness[2] = {};
    for (int finish = 1; finish <= 2; ++finish) {
        SCOPED_TRACE(finish);
        const std::string file = copy_.Path("swatch" + std::to_string(finish) + ".bmp");
        ASSERT_EQ(CF0005(0, type - 1, finish - 1, 0, 200, 100, file.c_str(), 60, 30, 2), 1);
        const std::string bytes = testsupport::ReadHostFile(file);
        ASSERT_GE(bytes.size(), 54u);
        ASSERT_EQ(bytes.compare(0, 2, "BM"), 0);
        uint32_t offset;
        int32_t width, height;
        uint16_t bits;
        std::memcpy(&offset, bytes.data() + 10, 4);
        std::memcpy(&width, bytes.data() + 18, 4);
        std::memcpy(&height, bytes.data() + 22, 4);
        std::memcpy(&bits, bytes.data() + 28, 2);
        ASSERT_EQ(width, 60);
        ASSERT_EQ(std::abs(height), 30);
        ASSERT_EQ(bits, 24);
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        ASSERT_GE(bytes.size(), offset + stride * 30);
        double sum = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    sum += static_cast<unsigned char>(
                        bytes[offset + size_t(y) * stride + size_t(x) * 3 + size_t(k)]);
        brightness[finish - 1] = sum / (width * 30 * 3);
        // The swatch is the finish's texture drawn at the worktop's aspect within the margins:
        // its middle is the texture's colour (blue, green, red in the file), the margins white.
        const uint8_t colour = finish == 1 ? 0xF4 : 0x20; // the laminate's white, the granite
        for (int k = 0; k < 3; ++k) {
            double middle = 0;
            for (int y = 12; y < 18; ++y)
                for (int x = 24; x < 36; ++x)
                    middle += static_cast<unsigned char>(
                        bytes[offset + size_t(y) * stride + size_t(x) * 3 + size_t(k)]);
            EXPECT_NEAR(middle / (6 * 12), colour, 2) << "channel " << k;
        }
        const auto corner = static_cast<unsigned char>(bytes[offset]);
        EXPECT_EQ(corner, 0xFF) << "a white margin";
    }
    EXPECT_GT(brightness[0], 180) << "the white laminate";
    EXPECT_LT(brightness[1], brightness[0]) << "the black quartz";
}

} // namespace
