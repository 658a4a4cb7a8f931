// The catalogue exports of information and tables on the demo catalogue, through liborvex.so.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/catalogue_dictionary.h"
#include "engine/api/exports/catalogue_files.h"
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

TEST_F(CatalogueExports, TheCataloguesDictionaryByLineAndByKey) {
    EXPECT_EQ(CD0000(id_), 1);
    const int lines = CD0001(id_);
    ASSERT_GT(lines, 0);
    char key[256] = {};
    ASSERT_EQ(CD0003(id_, 0, "FRA", key, sizeof key), 1);
    EXPECT_EQ(CD0004(id_, key, "ENG", "English text"), 1);
    char out[64] = "x";
    EXPECT_EQ(CD0005(id_, key, "EN", out, sizeof out), 1);
    EXPECT_STREQ(out, "English text");
    EXPECT_EQ(CD0003(id_, 0, "ENG", out, 8), 1);
    EXPECT_STREQ(out, "English");
    EXPECT_EQ(CD0002(id_, 0, "ENG", "Other"), 1);
    EXPECT_EQ(CD0005(id_, key, "ENG", out, sizeof out), 1);
    EXPECT_STREQ(out, "Other");
    std::strcpy(out, "keep");
    EXPECT_EQ(CD0003(id_, lines, "FRA", out, sizeof out), 0);
    EXPECT_EQ(CD0003(id_, 0, "QQQ", out, sizeof out), 0);
    EXPECT_EQ(CD0005(id_, "no such key at all", "FRA", out, sizeof out), 0);
    EXPECT_EQ(CD0004(id_, key, "QQQ", "x"), 0);
    EXPECT_STREQ(out, "keep");
}

TEST_F(CatalogueExports, AScriptBlockGoesIntoANewSectionAndTakesAnArticle) {
    const int sections = CT0004(id_, 1, -1);
    const int block = CA0000(id_, "NSEC", "NEWBLK", "CAISSON"); // section codes hold 4 characters
    EXPECT_GE(block, 0);
    EXPECT_EQ(CT0004(id_, 1, -1), sections + 1);
    EXPECT_EQ(CT0011(id_, 1, -1, 0, "NSEC", 0), sections);
    EXPECT_EQ(CA0000(id_, "NSEC", "NEWBLK2", "CAISSON"), block + 1);
    EXPECT_EQ(CT0004(id_, 1, -1), sections + 1); // the section is there now
    EXPECT_GE(CA0001(id_, "NEWBLK", "REF-NEW", 1, 600, 580, 720, 0), 0);
    EXPECT_EQ(CA0001(id_, "NOBLOCK", "REF-X", 1, 600, 580, 720, 0), -1);
}

TEST_F(CatalogueExports, FinishTypeSearchesAgreeForModelsAndHandles) {
    for (const char* code : {"", "FACADES", "Façades", "x"})
        for (int model = -1; model < 3; ++model)
            EXPECT_EQ(CR0000(id_, model, code), CR0001(id_, model, code)) << code << model;
    EXPECT_EQ(CR0000(id_, 100000, "x"), -1);
    EXPECT_EQ(CR0002(id_, 100000, "x"), -1);
}

TEST_F(CatalogueExports, TheCatalogueListAsFormattedText) {
    std::string list = ReadFile(std::string(ORVEX_DEMO_DATA) + "/catalogs.lst");
    ASSERT_EQ(list.size(), 20u + 2 * 128);
    std::string record = list.substr(20, 128);
    record[77] = char(record[77] | 0x01);
    std::string inactive = record;
    inactive[77] = char(inactive[77] & ~0x01);
    std::string three = list.substr(0, 20) + record + inactive + record;
    three[0] = 3;
    WriteFile(Engine("cats/catalogs.lst"), three);
    char out[32000] = "x";
    EXPECT_EQ(AA1000(id_, 0, "@i|", out), 1);
    EXPECT_STREQ(out, "0|2|");
    EXPECT_EQ(AA1000(id_, 1, "@i@", out), 1);
    EXPECT_STREQ(out, "0@1@2@"); // an "@" that starts no marker stands as it is
    EXPECT_EQ(AA1000(id_, 0, "[@fn]", out), 1);
    EXPECT_STREQ(out, "[DEMO][DEMO]");
}

TEST_F(CatalogueExports, CatalogueFileQueries) {
    EXPECT_GT(CG0000(id_, "DEMO.CAT", 5), 0);
    char out[256] = "keep";
    EXPECT_EQ(CG0000(id_, "MISSING.CAT", 5), 0);
    EXPECT_EQ(CG0001(id_, 5, "MISSING.CAT", 0, out), 0);
    EXPECT_EQ(CG0002(id_, 5, "MISSING.CAT", 0, out), 0);
    char types[32768] = "", finishes[32768] = "";
    EXPECT_EQ(CG0003(id_, "MISSING.CAT", types, finishes, 0, 0), 0);
    EXPECT_EQ(CG0004(id_, "MISSING.CAT", 10000, out), 0);
    EXPECT_EQ(CG0005(id_, "MISSING.CAT", 10000), -1);
    char code[32] = "keep", name[128] = "keep";
    EXPECT_EQ(CG0007(id_, "MISSING.CAT", 10000, 0, code, name), 0);
    EXPECT_EQ(CG0008(id_, "MISSING.CAT", 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "keep");
    EXPECT_STREQ(code, "keep");
    // A linear type no article has.
    EXPECT_EQ(CG0008(id_, "DEMO.CAT", 77, out, sizeof out), 1);
    EXPECT_STREQ(out, ";;");
    char item[256] = {};
    EXPECT_EQ(CG0002(id_, 5, "DEMO.CAT", 0, item), 1);
    EXPECT_STREQ(item, "BAS");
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
        EXPECT_EQ(CD0000(id), 0);
        EXPECT_EQ(CF0003(id, 0, 0, 0, "x.jpg", 10, 10, "", 0, -1, 0), 0);
        EXPECT_EQ(CF0007(id, 0, "x.bin"), 0);
        EXPECT_EQ(CG0000(id, "DEMO.CAT", 5), 0);
        EXPECT_EQ(CG0001(id, 5, "DEMO.CAT", 0, out), 0);
        EXPECT_EQ(CG0002(id, 5, "DEMO.CAT", 0, out), 0);
        EXPECT_EQ(CG0005(id, "DEMO.CAT", 10000), -1);
        EXPECT_EQ(CG0008(id, "DEMO.CAT", 0, out, 64), 0);
        EXPECT_EQ(AA1000(id, 1, "@i", out), 0);
        EXPECT_EQ(CD0001(id), 0);
        EXPECT_EQ(CD0002(id, 0, "FRA", "x"), 0);
        EXPECT_EQ(CD0003(id, 0, "FRA", out, 64), 0);
        EXPECT_EQ(CD0004(id, "k", "FRA", "x"), 0);
        EXPECT_EQ(CD0005(id, "k", "FRA", out, 64), 0);
        EXPECT_EQ(CA0000(id, "S", "B", "x"), -1);
        EXPECT_EQ(CA0001(id, "B", "R", 1, 1, 1, 1, 0), -1);
        EXPECT_EQ(CR0000(id, 0, "x"), -1);
        EXPECT_EQ(CR0001(id, 0, "x"), -1);
        EXPECT_EQ(CR0002(id, 0, "x"), -1);
        EXPECT_EQ(CW0000(id, 0, "a", out, 64), 0);
        EXPECT_EQ(CW0001(id, 0, "a", "v"), 0);
        EXPECT_EQ(CW0002(id, 0, 0, 0, "a", out, 64), 0);
        EXPECT_EQ(CW0003(id, 0, 0, 0, "a", "v"), 0);
        EXPECT_EQ(CW0004(id, 0, 0, "a", out, 64), 0);
        EXPECT_EQ(CW0005(id, 0, 0, "a", "v"), 0);
        EXPECT_EQ(CW0006(id, 0, 0, "a", out, 64), 0);
        EXPECT_EQ(CW0007(id, 0, 0, "a", "v"), 0);
        EXPECT_EQ(CW0008(id, 0, 0, "a", out, 64), 0);
        EXPECT_EQ(CW0009(id, 0, 0, "a", "v"), 0);
        EXPECT_STREQ(out, "keep");
    }
}

} // namespace
