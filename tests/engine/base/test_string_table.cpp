// The engine's string table, ST1 and STFR.
#include "test_dico_support.h"

#include "engine/base/resource_strings.h"
#include "engine/base/resources/string_table.h"

#include <set>

using dicotest::Build;
using dicotest::DicoTest;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class StringTable : public DicoTest {};

TEST_F(StringTable, TextsAreWindows1252Bytes) {
    // The accents are written as hex escapes, so the expected bytes do not depend on the encoding
    // of the source. One literal is split after \xE9 because the 'c' that follows would be read as
    // another hex digit.
    struct Case {
        int id;
        const char* bytes;
    } cases[] = {
        {101, "M\xE9moire insuffisante !"},
        {211, "Disque plein.\nFaites de la place !"},
        {243, "Maximun"}, // as the engine has always spelt it
        {378,
         "Akkor is megv\xE1ltoztatja az elemeket, ha a v\xE1laszt\xE9kuk k\xFCl\xF6nb\xF6z\xF5 ?"},
        {399, "Chargement impossible : \"%s\" a \xE9t\xE9 cr\xE9\xE9 avec une version plus r\xE9"
              "cente !"},
        {3063, "N\xB0"},
        {3097, "Liste d'entit\xE9s 2D"},
        {7710, "Polygone"},
        {7711, "  Trou"},
        {7732, "Tableau d'octets"},
        {7620, "Face"},
        {7640, "Lumi\xE8re \"spot\""},
        {24027, "(Vide)"},
    };
    for (const Case& c : cases) {
        const char* text = orvex::EngineString(c.id);
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_STREQ(text, c.bytes) << c.id;
    }
    EXPECT_EQ(orvex::EngineString(0), nullptr);
    EXPECT_EQ(orvex::EngineString(3050), nullptr); // a field type without a title
}

TEST_F(StringTable, ErrorCodesAndTheirStringsAreAllThere) {
    for (int id : {202, 203, 204, 205, 206, 207, 209, 210, 211, 215, 218, 240, 381, 382, 389, 399})
        EXPECT_NE(orvex::EngineString(id), nullptr) << id;
    for (int id = 701; id <= 712; ++id)
        EXPECT_NE(orvex::EngineString(id), nullptr) << id;
    for (int id = 530; id <= 545; ++id) {
        const char* t = orvex::EngineString(id);
        ASSERT_NE(t, nullptr);
        // Six characters stand before the '@', so the text proper starts at offset 7.
        EXPECT_EQ(t[6], '@') << id;
    }
}

TEST_F(StringTable, St1GivesTranslatedEngineStrings) {
    char out[64] = "old";
    EXPECT_EQ(ST1(out, 0, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // The result is the length of the text written, 0 for an id without a string.
    EXPECT_EQ(ST1(out, 386, sizeof out), 4);
    EXPECT_STREQ(out, "Page");
    DICO d;
    // The identifier column is empty, so the French text itself serves as the key. Column 2,
    // chosen below, is the English one.
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Page", "Sheet"}});
    ASSERT_EQ(d.Save(Engine("dico.lng").c_str()), 1);
    d.Destroy();
    DICO_ReloadEngineDictionary(nullptr); // the first call found no dictionary
    DICO_SetCurLang(2);
    EXPECT_EQ(ST1(out, 386, sizeof out), 5);
    EXPECT_STREQ(out, "Sheet");
    // The string is cut to the buffer before it is translated: the cut text is not a key.
    EXPECT_EQ(ST1(out, 386, 3), 2);
    EXPECT_STREQ(out, "Pa");
}

TEST_F(StringTable, StfrFindsATextInARunOfStrings) {
    // Searches 4 ids from 296 on, ignoring case, and returns the id found, or 0. The last argument
    // set to 1 compares with the translated strings; without a dictionary these are the originals.
    EXPECT_EQ(STFR("SOUS", 0, 296, 4, 0), 297);
    EXPECT_EQ(STFR("bas", 0, 296, 4, 1), 299);
    EXPECT_EQ(STFR("Bleu", 0, 530, 16, 0), 0); // the colour strings carry their codes
    EXPECT_EQ(STFR("rien", 0, 296, 4, 0), 0);
    // A run of 2 covers only 296 and 297, while "haut" is 298.
    EXPECT_EQ(STFR("haut", 0, 296, 2, 0), 0); // outside the run
    EXPECT_EQ(STFR(nullptr, 0, 296, 4, 0), 0);
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "haut", "top"}});
    ASSERT_EQ(d.Save(Engine("dico.lng").c_str()), 1);
    d.Destroy();
    DICO_ReloadEngineDictionary(nullptr); // the first call found no dictionary
    DICO_SetCurLang(2);
    EXPECT_EQ(STFR("TOP", 0, 296, 4, 1), 298);
    // The translation is found only when asked for; the original text stays findable with 0.
    EXPECT_EQ(STFR("TOP", 0, 296, 4, 0), 0);
    EXPECT_EQ(STFR("haut", 0, 296, 4, 0), 298);
    static const orvex::StringEntry own[] = {{10, "Un"}, {11, "Deux"}, {12, "Trois"}};
    orvex::RegisterModuleStrings(81, own, 3);
    EXPECT_EQ(STFR("trois", 81, 10, 3, 0), 12);
    // Registers an empty table, so that module 81 does not keep these strings for later tests.
    orvex::RegisterModuleStrings(81, nullptr, 0);
}

} // namespace
