// The catalogue exports of information and tables on the demo catalogue, through liborvex.so.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/catalogue.h"
#include "platform/kernel/paths.h"

#include <cstring>
#include <random>

namespace {

namespace fs = std::filesystem;

class CatalogueExports : public flattest::FlatTest {
  protected:
    void SetUp() override {
        fs::create_directories(Engine("cats"));
        fs::copy_file(std::string(ORVEX_DEMO_DATA) + "/DEMO.CAT", Engine("cats/DEMO.CAT"),
                      fs::copy_options::overwrite_existing);
        WriteFile(Engine("cat.ini"), "[Catalogs]\r\nDir=" + platform::EnginePath(Engine("cats")) + "\r\n");
        id_ = Start("cat.ini");
        ASSERT_NE(id_, 0);
        ASSERT_EQ(CF0001(id_, "DEMO.CAT", ""), 1);
    }
    void TearDown() override {
        FlatTest::TearDown();
        fs::remove_all(Engine("cats"));
        fs::remove(Engine("cat.ini"));
    }
    std::string Line(int table, int cluster, int line) {
        char out[4096] = "unchanged";
        EXPECT_EQ(CT0010(id_, table, cluster, line, out, sizeof out), 1);
        return out;
    }
    int32_t id_ = 0;
};

TEST_F(CatalogueExports, ValidityDatesAndThePasswordAreReadAsTheirFlagsSay) {
    char out[32000] = "x";
    EXPECT_EQ(C10000(id_, out, 10), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(C10001(id_, "", 21), 1);
    std::strcpy(out, "x");
    EXPECT_EQ(C10000(id_, out, 21), 1);
    EXPECT_STREQ(out, "");
    C10001(id_, "01/02/2026", 22);
    EXPECT_EQ(C10001(id_, "", 22), 1);
    std::strcpy(out, "x");
    EXPECT_EQ(C10000(id_, out, 22), 1);
    EXPECT_STREQ(out, "");
    char name[32000] = {};
    EXPECT_NE(C10000(id_, name, 0), 0);
    EXPECT_STRNE(name, "");
}

TEST_F(CatalogueExports, ClusterRangesOfTheTables) {
    int clustered = -1;
    for (int t = 0; t < 26 && clustered < 0; ++t)
        if (CT0001(id_, t, 0) >= 0 && CT0004(id_, t, 0) > 0) clustered = t;
    ASSERT_GE(clustered, 0);
    EXPECT_EQ(CT0001(id_, clustered, -1), -1);
    EXPECT_EQ(CT0001(id_, clustered, 100000), -2);
    EXPECT_EQ(CT0004(id_, clustered, 100000), -1);
    EXPECT_EQ(CT0001(id_, 26, 0), -2);
    EXPECT_EQ(CT0004(id_, -1, 0), -1);
    EXPECT_EQ(CT0000(id_, 99, 0), -1);
}

TEST_F(CatalogueExports, ALineJoinsItsColumnsWithTabs) {
    // Empty columns after a filled one leave tabs in a row.
    EXPECT_EQ(Line(8, -1, 0), "ALBA\t0\tAlba\t\t\t3");
    EXPECT_EQ(Line(1, -1, 0), "BAS\tMeubles bas\t2");
    ASSERT_EQ(CT0009(id_, 1, -1, 0, 0, ""), 1);
    char cell[64] = "x";
    EXPECT_EQ(CT0008(id_, 1, -1, 0, 0, cell, sizeof cell), 1);
    EXPECT_STREQ(cell, "");
    // An empty first column gives no leading tab.
    EXPECT_EQ(Line(1, -1, 0), "Meubles bas\t2");
    char small[6] = {};
    EXPECT_EQ(CT0010(id_, 8, -1, 0, small, sizeof small), 1);
    EXPECT_STREQ(small, "ALBA\t");
}

TEST_F(CatalogueExports, LinesAreFoundByCodeAndName) {
    EXPECT_EQ(CT0011(id_, 1, -1, 0, "bas", 0), 0);
    EXPECT_EQ(CT0012(id_, 1, -1, 0, "MEUBLES BAS", 0), 0);
    EXPECT_EQ(CT0011(id_, 1, -1, 6, "bas", 1), 0); // backwards from the last line
    EXPECT_EQ(CT0011(id_, 1, -1, 1, "bas", 0), -1);
    EXPECT_EQ(CT0011(id_, 1, -1, 0, "absent", 0), -1);
    EXPECT_EQ(CT0011(id_, 99, -1, 0, "bas", 0), -1);
}

TEST_F(CatalogueExports, DeadAndRandomIdsAnswerTheFailureValue) {
    const int32_t ended = A10001("");
    A10003(ended);
    std::mt19937 random(108);
    std::vector<int32_t> ids{ended};
    for (int i = 0; i < 1000; ++i) ids.push_back(int32_t(random()));
    for (int32_t id : ids) {
        if (id == 0) continue;
        char out[64] = "keep";
        EXPECT_EQ(CF0001(id, "DEMO.CAT", ""), 0);
        EXPECT_EQ(CF0000(id, "DEMO.CAT", 0, 0), 0);
        EXPECT_EQ(C10000(id, out, 0), 0);
        EXPECT_EQ(C10001(id, "x", 0), 0);
        EXPECT_EQ(CT0000(id, 0, 0), -1);
        EXPECT_EQ(CT0001(id, 0, 0), -2);
        EXPECT_EQ(CT0002(id, 0), 0);
        EXPECT_EQ(CT0003(id, 0, 0, 0, 0, 0, out, 64), 0);
        EXPECT_EQ(CT0004(id, 0, 0), -1);
        EXPECT_EQ(CT0005(id, 0, 0, 1), -1);
        EXPECT_EQ(CT0006(id, 0, 0, 0, 1), -1);
        EXPECT_EQ(CT0007(id, 0, 0, 0, 1), -1);
        EXPECT_EQ(CT0008(id, 0, -1, 0, 0, out, 64), 0);
        EXPECT_EQ(CT0009(id, 0, -1, 0, 0, "x"), 0);
        EXPECT_EQ(CT0010(id, 0, -1, 0, out, 64), 0);
        EXPECT_EQ(CT0011(id, 0, -1, 0, "x", 0), -1);
        EXPECT_EQ(CT0012(id, 0, -1, 0, "x", 0), -1);
        EXPECT_EQ(CT0013(id, 0, -1, 0, 0, out, 64), 0);
        EXPECT_EQ(CT0014(id, 0, -1, 0, 0, "x"), 0);
        EXPECT_STREQ(out, "keep");
    }
}

} // namespace
