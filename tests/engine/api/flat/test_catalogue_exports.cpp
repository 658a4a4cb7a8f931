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

// Runs the exports against a session whose catalogue is a copy of the demo one. SetUp builds the
// folder, writes an INI that names it, starts the session and then opens the catalogue, so test
// bodies begin with id_ ready for use. Tests may change cells, add lines or add sections, because
// the copy is made again for the next test and removed in TearDown. Most checks pair a result code
// with a buffer filled beforehand, which shows whether the call wrote to it.
class CatalogueExports : public flattest::FlatTest {
  protected:
    void SetUp() override {
        fs::create_directories(Engine("cats"));
        fs::copy_file(std::string(ORVEX_DEMO_DATA) + "/DEMO.CAT", Engine("cats/DEMO.CAT"),
                      fs::copy_options::overwrite_existing);
        WriteFile(Engine("cat.ini"), "[Catalogs]\r\nDir=" + platform::EnginePath(Engine("cats")) + "\r\n");
        // The INI has to be on disk before this call, which starts the session from it. The two
        // assertions after it stop the test body from running on a missing session or an unopened
        // catalogue.
        id_ = Start("cat.ini");
        ASSERT_NE(id_, 0);
        ASSERT_EQ(CF0001(id_, "DEMO.CAT", ""), 1);
    }
    void TearDown() override {
        // The base class finishes first, while the catalogue copy and the INI are still on disk.
        FlatTest::TearDown();
        fs::remove_all(Engine("cats"));
        fs::remove(Engine("cat.ini"));
    }
    std::string Line(int table, int cluster, int line) {
        char out[4096] = "unchanged";
        // A failed call is recorded with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The preset "unchanged" then comes back and shows in the caller's
        // comparison too.
        EXPECT_EQ(CT0010(id_, table, cluster, line, out, sizeof out), 1);
        return out;
    }
    int32_t id_ = 0;
};

TEST_F(CatalogueExports, ValidityDatesAndThePasswordAreReadAsTheirFlagsSay) {
    char out[32000] = "x";
    // The buffer holds "x" before the call, so the empty text proves that the export wrote an
    // answer and did not just report success.
    EXPECT_EQ(C10000(id_, out, 10), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(C10001(id_, "", 21), 1);
    std::strcpy(out, "x");
    EXPECT_EQ(C10000(id_, out, 21), 1);
    EXPECT_STREQ(out, "");
    // A date is stored first so that the empty text set next has something to replace. Reading
    // flag 22 back must then give "", not the old date.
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
    // Takes the first of tables 0 to 25 that has lines in its cluster 0, so the test does not
    // depend on which demo table is divided into clusters.
    for (int t = 0; t < 26 && clustered < 0; ++t)
        if (CT0001(id_, t, 0) >= 0 && CT0004(id_, t, 0) > 0) clustered = t;
    ASSERT_GE(clustered, 0);
    // CT0001 has two negative answers: -1 for cluster -1 of a table that has clusters, and -2 for
    // a cluster or a table out of range. CT0004 answers -1 for its bad ranges here, so a caller
    // cannot treat the two exports' codes alike.
    EXPECT_EQ(CT0001(id_, clustered, -1), -1);
    EXPECT_EQ(CT0001(id_, clustered, 100000), -2);
    EXPECT_EQ(CT0004(id_, clustered, 100000), -1);
    // Table 26 is the first number past the range searched above.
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
    // Six bytes leave room for five characters and the terminator: "ALBA" and its tab fit and the
    // rest is cut. The call still answers 1, so a caller cannot learn of the cut from the result.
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

// The constants table (0) has no code column: its lines are found by their numbers, the texts
// of the first column (cell type 63).
TEST_F(CatalogueExports, ConstantsAreFoundByTheirFirstColumn) {
    // The table starts empty, so the three added lines are numbers 0 to 2 and the line numbers
    // expected below are exact.
    ASSERT_EQ(CT0004(id_, 0, -1), 0);
    ASSERT_EQ(CT0005(id_, 0, -1, 3), 0);
    ASSERT_EQ(CT0004(id_, 0, -1), 3);
    const char* firsts[] = {"11", "12", "11"};
    const char* names[] = {"Alpha", "11", "Gamma"};
    for (int line = 0; line < 3; ++line) {
        ASSERT_EQ(CT0009(id_, 0, -1, line, 0, firsts[line]), 1);
        ASSERT_EQ(CT0009(id_, 0, -1, line, 1, names[line]), 1);
    }
    char cell[64] = {};
    ASSERT_EQ(CT0008(id_, 0, -1, 1, 0, cell, sizeof cell), 1);
    ASSERT_STREQ(cell, "12");
    EXPECT_EQ(CT0011(id_, 0, -1, 0, "12", 0), 1);
    EXPECT_EQ(CT0011(id_, 0, -1, 1, "11", 0), 2) << "forwards from line 1";
    EXPECT_EQ(CT0011(id_, 0, -1, 1, "11", 1), 0) << "backwards from line 1";
    EXPECT_EQ(CT0011(id_, 0, -1, 0, "Alpha", 0), -1) << "the name column is not compared";
    EXPECT_EQ(CT0012(id_, 0, -1, 0, "alpha", 0), 0);
    EXPECT_EQ(CT0012(id_, 0, -1, 0, "11", 0), 1);
    EXPECT_EQ(CT0012(id_, 0, -1, 0, "12", 0), -1);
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
    // Eight bytes hold "English" and its terminator, so the text is cut after seven characters and
    // the call still succeeds.
    EXPECT_EQ(CD0003(id_, 0, "ENG", out, 8), 1);
    EXPECT_STREQ(out, "English");
    // Two letters take the first language whose code begins with them.
    char french[256] = "x", shortCode[256] = "y";
    ASSERT_EQ(CD0003(id_, 0, "FRA", french, sizeof french), 1);
    EXPECT_EQ(CD0003(id_, 0, "fr", shortCode, sizeof shortCode), 1);
    EXPECT_STREQ(shortCode, french);
    // Written by line number and read back by key: both ways must reach the same entry, and the
    // new text replaces the one stored by key above.
    EXPECT_EQ(CD0002(id_, 0, "ENG", "Other"), 1);
    EXPECT_EQ(CD0005(id_, key, "ENG", out, sizeof out), 1);
    EXPECT_STREQ(out, "Other");
    std::strcpy(out, "keep");
    // Lines count from 0, so the count itself is the first line that does not exist. This failure
    // and the ones after it, for an unknown language or key, must leave "keep" in the buffer.
    EXPECT_EQ(CD0003(id_, lines, "FRA", out, sizeof out), 0);
    EXPECT_EQ(CD0003(id_, 0, "QQQ", out, sizeof out), 0);
    EXPECT_EQ(CD0005(id_, "no such key at all", "FRA", out, sizeof out), 0);
    EXPECT_EQ(CD0004(id_, key, "QQQ", "x"), 0);
    EXPECT_STREQ(out, "keep");
}

TEST_F(CatalogueExports, AScriptBlockGoesIntoANewSectionAndTakesAnArticle) {
    // The count before the call is also the number that a section appended at the end will get,
    // which the search by code confirms below.
    const int sections = CT0004(id_, 1, -1);
    const int block = CA0000(id_, "NSEC", "NEWBLK", "CAISSON"); // section codes hold 4 characters
    EXPECT_GE(block, 0);
    EXPECT_EQ(CT0004(id_, 1, -1), sections + 1);
    EXPECT_EQ(CT0011(id_, 1, -1, 0, "NSEC", 0), sections);
    // A second block in the same section gets the next number and adds no section, so the section
    // count stays one above the start.
    EXPECT_EQ(CA0000(id_, "NSEC", "NEWBLK2", "CAISSON"), block + 1);
    EXPECT_EQ(CT0004(id_, 1, -1), sections + 1); // the section is there now
    // The article is attached through the block's code. An unknown block code is refused with -1
    // and no block is created for it by this call's answer.
    EXPECT_GE(CA0001(id_, "NEWBLK", "REF-NEW", 1, 600, 580, 720, 0), 0);
    EXPECT_EQ(CA0001(id_, "NOBLOCK", "REF-X", 1, 600, 580, 720, 0), -1);
}

TEST_F(CatalogueExports, FinishTypeSearchesAgreeForModelsAndHandles) {
    // Compares the two searches with each other, over valid models, model -1, an empty code and an
    // accented one. The test does not fix the values themselves, so a change that shifts both
    // searches alike would pass here.
    for (const char* code : {"", "FACADES", "Façades", "x"})
        for (int model = -1; model < 3; ++model)
            EXPECT_EQ(CR0000(id_, model, code), CR0001(id_, model, code)) << code << model;
    EXPECT_EQ(CR0000(id_, 100000, "x"), -1);
    EXPECT_EQ(CR0002(id_, 100000, "x"), -1);
}

TEST_F(CatalogueExports, EveryModelFindsTheFinishTypesItLists) {
    // The three demo models list the same three finish types of list 29, so each must find
    // them, whatever the place of its own cluster among the models' clusters.
    struct Case {
        const char* code;
        int rank; // within its sub-table: the handle type counts among the handles only
    };
    // "CAISSONS" and "caissons" give the same rank, so case is ignored, while "Caisson" gives -1
    // because the beginning of a code is not enough. "Poignées" is 0 although the model also lists
    // two other types, since its rank starts again among the handles.
    const Case cases[] = {
        {"Coloris façade", 0},
        {"CAISSONS", 1},
        {"caissons", 1},
        {"Poignées", 0},
        {"Caisson", -1},
        {"Plan de travail", -1}, // a block finish type, none of a model's
    };
    for (int model = 0; model < 3; ++model)
        for (const Case& c : cases)
            EXPECT_EQ(CR0000(id_, model, c.code), c.rank) << "model " << model << " " << c.code;
    // The demo models are 0 to 2, so 3 is the first model out of range.
    EXPECT_EQ(CR0000(id_, 3, "CAISSONS"), -1);
}

TEST_F(CatalogueExports, TheCatalogueListAsFormattedText) {
    std::string list = ReadFile(std::string(ORVEX_DEMO_DATA) + "/catalogs.lst");
    // The layout used below is a 20-byte header followed by records of 128 bytes, here two of
    // them, 276 bytes in all. The assertion guards the fixed offsets that follow.
    ASSERT_EQ(list.size(), 20u + 2 * 128);
    std::string record = list.substr(20, 128);
    // Bit 0 of byte 77 marks a record as active. It is set in one copy and cleared in the other,
    // leaving the other bits of the byte as they were.
    record[77] = char(record[77] | 0x01);
    std::string inactive = record;
    inactive[77] = char(inactive[77] & ~0x01);
    std::string three = list.substr(0, 20) + record + inactive + record;
    // The first header byte is the number of records, raised to match the three that now follow.
    three[0] = 3;
    WriteFile(Engine("cats/catalogs.lst"), three);
    char out[32000] = "x";
    // With 0 the inactive record is left out, but the others keep their places in the file: the
    // answer is "0|2|", not "0|1|". With 1 all three are listed.
    EXPECT_EQ(AA1000(id_, 0, "@i|", out), 1);
    EXPECT_STREQ(out, "0|2|");
    EXPECT_EQ(AA1000(id_, 1, "@i@", out), 1);
    EXPECT_STREQ(out, "0@1@2@"); // an "@" that starts no marker stands as it is
    // "@fn" gives the file name without its extension, and text around a marker is repeated for
    // each record listed.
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
    // This query answers -1 for a missing catalogue, where its neighbours answer 0.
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

// Starts and ends a session to get an id that was once valid, then adds random ones. The seed is
// fixed, so a failing id comes up again on the next run. Refusals differ by export: mostly 0, -1
// where 0 could be a line or a rank, and -2 from CT0001.
TEST_F(CatalogueExports, DeadAndRandomIdsAnswerTheFailureValue) {
    const int32_t ended = A10001("");
    A10003(ended);
    std::mt19937 random(108);
    std::vector<int32_t> ids{ended};
    for (int i = 0; i < 1000; ++i) ids.push_back(int32_t(random()));
    for (int32_t id : ids) {
        if (id == 0) continue;
        // One buffer serves the whole round, so the single comparison at the end shows whether any
        // of the calls given it wrote something.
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
        EXPECT_EQ(CF0004(id, "", "", "x.bmp", 10, 10, 1), 0);
        EXPECT_EQ(CF0005(id, 0, 0, 0, 10, 10, "x.bmp", 10, 10, 1), 0);
        EXPECT_EQ(CF0006(id, 0, 0, 0, 10, 10, "x.bmp", 10, 10, 1), 0);
        EXPECT_EQ(CG0006(id, "DEMO.CAT", 20000, out), 0);
        EXPECT_EQ(AA1001(id, "DEMO.CAT", 8, 0, 1, "", "", "@n", out, 64), 0);
        EXPECT_EQ(AA1002(id, "DEMO.CAT", "MB1P060", 0, 0, 3, "x.bmp", 10, 10, "", 0, 75, 1), 0);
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

namespace {

namespace fs = std::filesystem;

// Adds picture files to the catalogue session. Names passed through Image are remembered, and
// TearDown removes those files before the base class ends the rest.
class CatalogueImages : public CatalogueExports {
  protected:
    void TearDown() override {
        for (const std::string& name : images_)
            fs::remove(Engine(name));
        CatalogueExports::TearDown();
    }
    // Deletes an earlier file of that name before handing out its path, so a picture found
    // afterwards was written by the call under test. The path returned is in the engine's form,
    // while the deletion uses the host's. A repeated name is listed twice, which does no harm
    // because removing an absent file is not an error.
    std::string Image(const char* name) {
        const std::string path = platform::EnginePath(Engine(name));
        fs::remove(Engine(name));
        images_.push_back(name);
        return path;
    }
    std::vector<std::string> images_;
    // An empty file does not count as a picture.
    bool Written(const char* name) {
        return fs::exists(Engine(name)) && fs::file_size(Engine(name)) > 0;
    }
};

// The article images are drawn in a scene of their own from the session's catalogue, or from a
// catalogue file through the spool; the handing asked chooses among a reference's articles.
TEST_F(CatalogueImages, ArticlesAreDrawnIntoImageFiles) {
    EXPECT_EQ(CF0003(id_, 0, 0, 3, Image("rank.bmp").c_str(), 64, 48, "255,255,255", 0, 75, 1), 1);
    EXPECT_TRUE(Written("rank.bmp"));
    EXPECT_EQ(CF0003(id_, 100000, 0, 3, Image("none.bmp").c_str(), 64, 48, "", 0, 75, 1), 0);
    EXPECT_EQ(CF0003(id_, 0, 0, 3, "", 64, 48, "", 0, 75, 1), 0);
    EXPECT_FALSE(fs::exists(Engine("none.bmp")));

    // A left-handed article beside the demo's articles, which have no handing.
    ASSERT_GE(CA0000(id_, "HSEC", "HANDBLK", "CAISSON"), 0);
    ASSERT_GE(CA0001(id_, "HANDBLK", "HANDL060", 1, 600, 580, 720, 0), 0);
    // An article without handing is drawn for 0 and 3 but not for 1 or 2; the left-handed one is
    // drawn for 1 and 3 but not for 2. HANDL060 was added through the session, yet it is found
    // here under the catalogue's file name.
    struct Case {
        const char* reference;
        int handing;
        int result;
    } cases[] = {
        {"MB1P060", 1, 0},  {"MB1P060", 2, 0},  {"MB1P060", 3, 1},  {"MB1P060", 0, 1},
        {"HANDL060", 1, 1}, {"HANDL060", 2, 0}, {"HANDL060", 3, 1}, {"NOSUCHREF", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AA1002(id_, "DEMO.CAT", c.reference, c.handing, 0, 3, Image("ref.bmp").c_str(),
                         64, 48, "", 0, 75, 1),
                  c.result)
            << c.reference << " handing " << c.handing;
        EXPECT_EQ(Written("ref.bmp"), c.result == 1) << c.reference << " handing " << c.handing;
    }
    EXPECT_EQ(AA1002(id_, "MISSING.CAT", "MB1P060", 0, 0, 3, Image("ref.bmp").c_str(), 64, 48, "",
                     0, 75, 1),
              0);
}

TEST_F(CatalogueImages, ModelsAndFinishSwatches) {
    EXPECT_EQ(CF0004(id_, "", "", Image("model.bmp").c_str(), 64, 48, 1), 1);
    EXPECT_TRUE(Written("model.bmp"));
    {
        // Nothing to draw: an empty white picture, not the new section's black.
        const std::string bmp = ReadFile(Engine("model.bmp"));
        // 54 bytes are the two headers of a plain BMP. The four bytes at offset 10 give the place
        // where the pixels start.
        ASSERT_GT(bmp.size(), 54u);
        uint32_t pixels = 0;
        std::memcpy(&pixels, bmp.data() + 10, sizeof pixels);
        // A row of 64 pixels takes 192 bytes, already a multiple of four, so BMP adds no padding
        // and 48 rows take 9216 bytes. Another width could need padding in this sum.
        ASSERT_EQ(bmp.size(), pixels + 64u * 48 * 3);
        EXPECT_EQ(bmp.find_first_not_of('\xFF', pixels), std::string::npos);
    }
    EXPECT_EQ(CF0004(id_, "", "", "", 64, 48, 1), 0);
    // The demo's block finish choices: one cluster of two; its model finish choices: three
    // clusters (fronts, carcasses, handles). A carcass finish fills texture slot 1 only, so
    // its slot 0 has no texture to draw.
    struct Case {
        // The last two fields are the results expected from CF0005 and CF0006 for the same three
        // numbers. In {0, 2, 0, 0, 1} finish 2 is past the block cluster's two finishes but exists
        // in the first model cluster. Texture slots -1 and 8 are refused by both.
        int finishType, finish, texture, block, model;
    } cases[] = {
        {0, 0, 0, 1, 1},  {0, 1, 0, 1, 1}, {0, 2, 0, 0, 1},  {1, 0, 1, 0, 1}, {1, 0, 0, 0, 0},
        {99, 0, 0, 0, 0},
        {0, -1, 0, 0, 0}, {0, 0, 8, 0, 0}, {0, 0, -1, 0, 0}, {2, 2, 0, 0, 1}, {1, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CF0005(id_, c.finishType, c.finish, c.texture, 100, 60,
                         Image("block.bmp").c_str(), 32, 32, 1),
                  c.block)
            << c.finishType << "/" << c.finish << "/" << c.texture;
        EXPECT_EQ(Written("block.bmp"), c.block == 1);
        EXPECT_EQ(CF0006(id_, c.finishType, c.finish, c.texture, 100, 60,
                         Image("model.bmp").c_str(), 32, 32, 1),
                  c.model)
            << c.finishType << "/" << c.finish << "/" << c.texture;
        EXPECT_EQ(Written("model.bmp"), c.model == 1);
    }
}

TEST_F(CatalogueExports, ItemListsOfATableThroughTheSpool) {
    char out[32000] = "keep";
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 8, 0, 1, "", "", "@i:@n|", out, sizeof out), 1);
    EXPECT_STREQ(out, "0:Alba|1:Rivoli|2:Sienne|");
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 3, 0, 0, "", "", "@n,", out, sizeof out), 1);
    EXPECT_STREQ(out, "MB1P030,MB1P035,MB1P040,MB1P045,MB1P050,MB1P055,MB1P060,");
    // Nine bytes hold exactly the first item, "MB1P030,", and the terminator. The shortened list
    // is still answered with 1.
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 3, 0, 0, "", "", "@n,", out, 9), 1);
    EXPECT_STREQ(out, "MB1P030,");
    // A hidden ("@") model is listed only when every item is asked.
    ASSERT_EQ(CT0009(id_, 8, -1, 1, 2, "@Rivoli"), 1);
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 8, 0, 1, "", "", "@i:@n|", out, sizeof out), 1);
    EXPECT_STREQ(out, "0:Alba|1:@Rivoli|2:Sienne|");
    // Hiding Rivoli does not renumber the items: Sienne stays 2, so the number can still be used
    // as a line of the table.
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 8, 0, 0, "", "", "@i:@n|", out, sizeof out), 1);
    EXPECT_STREQ(out, "0:Alba|2:Sienne|");
    std::strcpy(out, "keep");
    EXPECT_EQ(AA1001(id_, "DEMO.CAT", 26, 0, 1, "", "", "@n", out, sizeof out), 0);
    EXPECT_EQ(AA1001(id_, "MISSING.CAT", 8, 0, 1, "", "", "@n", out, sizeof out), 0);
    EXPECT_STREQ(out, "keep");
}

TEST_F(CatalogueExports, FinishTypeNumbersAsText) {
    char out[256] = "keep";
    EXPECT_EQ(CG0006(id_, "MISSING.CAT", 20000, out), 0);
    EXPECT_EQ(CG0006(id_, "DEMO.CAT", 20001, out), 0) << "a block finish type the demo lacks";
    EXPECT_STREQ(out, "keep");
    // Both type numbers are found in the demo and give their answer as the text "0", not as the
    // return value, which tells only success.
    for (int16_t type : {int16_t(10000), int16_t(20000)}) {
        EXPECT_EQ(CG0006(id_, "DEMO.CAT", type, out), 1) << type;
        EXPECT_STREQ(out, "0") << type;
    }
}

// The child's exit code carries two conditions: the first call loaded at least one catalogue, and
// the second answered the same count. The child leaves through _Exit, so it runs no exit handlers
// or static destructors.
TEST_F(CatalogueExports, TheCatalogueListIsPreloadedIntoTheSpoolOnce) {
    fs::copy_file(std::string(ORVEX_DEMO_DATA) + "/catalogs.lst", Engine("cats/catalogs.lst"),
                  fs::copy_options::overwrite_existing);
    // In a child process: the preloaded catalogues stay in the process's spool for good, and
    // they come from a folder this test removes, where a later test would find them.
    EXPECT_EXIT(
        {
            const int loaded = AA1003();
            const bool once = AA1003() == loaded; // a spool that holds catalogues is left as it is
            std::_Exit(loaded >= 1 && once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
