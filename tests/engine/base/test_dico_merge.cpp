// Merging translations between dictionaries, importing text files, and the text escapes.
#include "test_dico_support.h"

using dicotest::Build;
using dicotest::DicoTest;
using dicotest::Lookup;
using dicotest::StringOf;

namespace {

// Brings translations from another dictionary or a text file into one that already has its keys.
// Each test starts from the same mine_, calls one of the merge or import functions, and reads the
// result back by French key. The rule shared by these functions is that lines are matched and
// filled in but not added, and that an empty translation leaves the existing one alone. The last
// test covers the escapes used to write line breaks and tabs in text files.
class DicoMerge : public DicoTest {
  protected:
    void SetUp() override {
        DicoTest::SetUp();
        // "Caisson" is the one line with an English text, so it shows whether an existing
        // translation survives; the key with a carriage return tests matching on its first part.
        Build(mine_, {"Ident", "FRA", "ENG", "DEU"},
              {{"", "Porte", "", ""},
               {"", "Tiroir", "", ""},
               {"", "Caisson", "Cabinet", ""},
               {"", "Plan de travail\rdétail", "", ""},
               {"", "Niche", "", ""}});
    }
    void TearDown() override {
        mine_.Destroy();
        DicoTest::TearDown();
    }
    std::string Mine(const char* key, int language) {
        int line = mine_.FindLineInLang(key, nullptr, -1);
        // "<missing>" keeps an absent line apart from a line whose translation is empty.
        return line >= 0 ? StringOf(mine_, language, line) : "<missing>";
    }
    DICO mine_;
};

TEST_F(DicoMerge, MergeLangFromTakesNonEmptyTranslationsOfExistingLines) {
    DICO other;
    Build(other, {"Ident", "FRA", "ENG", "DEU"},
          {{"", "Porte", "Door", "Tür"},
           {"", "TIROIR", "Drawer", ""},
           {"", "Caisson", "", ""},
           {"", "Plan de travail", "Worktop", ""},
           {"", "Étagère", "Shelf", ""}});
    ASSERT_TRUE(mine_.MergeLangFrom(&other, DICO_LANG_ENG, 1));
    EXPECT_EQ(Mine("Porte", 2), "Door");
    EXPECT_EQ(Mine("Tiroir", 2), "");         // exact only: no case-blind match
    EXPECT_EQ(Mine("Caisson", 2), "Cabinet"); // an empty string there changes nothing
    EXPECT_EQ(Mine("Plan de travail\rdétail", 2), "Worktop");   // the part before the CR
    EXPECT_LT(mine_.FindLineInLang("Étagère", nullptr, -1), 0); // no line is added
    // With 0 as last argument, keys that differ in case also match, so "TIROIR" now reaches
    // "Tiroir".
    ASSERT_TRUE(mine_.MergeLangFrom(&other, DICO_LANG_ENG, 0));
    EXPECT_EQ(Mine("Tiroir", 2), "Drawer");
    EXPECT_EQ(other.curLang, DICO_LANG_ENG);
    // MergeFrom is not tied to one language: the German text, left out by the two English merges
    // above, arrives now.
    ASSERT_TRUE(mine_.MergeFrom(&other, 1));
    EXPECT_EQ(Mine("Porte", 3), "Tür");
    other.Destroy();
}

TEST_F(DicoMerge, IdentifiersThatLookLikeMarkersAreNotMerged) {
    DICO other;
    Build(other, {"Ident", "FRA", "ENG"},
          {{"$x", "Porte", "Door"}, {"ID_DRAWER", "Tiroir", "Drawer"}, {"C12", "Caisson", ""}});
    // Language 0 is the identifier column. "$x" and "ID_DRAWER" are refused, while an ordinary
    // identifier such as "C12" is taken.
    ASSERT_TRUE(mine_.MergeLangFrom(&other, 0, 1));
    EXPECT_EQ(Mine("Porte", 0), "");
    EXPECT_EQ(Mine("Tiroir", 0), "");
    EXPECT_EQ(Mine("Caisson", 0), "C12");
    other.Destroy();
}

TEST_F(DicoMerge, AnotherKeyLanguageIsUsedForTheMergeAndRestored) {
    DICO other;
    Build(other, {"Ident", "FRA", "ENG"}, {{"", "Porte", "Door"}, {"", "Niche", "Alcove"}});
    // The source is now keyed by English while mine_ is keyed by French, so the merge has to look
    // lines up by French and then put the source's key language back.
    other.SetKeyLang(DICO_LANG_ENG);
    ASSERT_TRUE(mine_.MergeLangFrom(&other, DICO_LANG_ENG, 1));
    EXPECT_EQ(Mine("Niche", 2), "Alcove");
    EXPECT_EQ(other.keyLang, DICO_LANG_ENG);
    // Finding "Alcove" proves that look-ups by English work again, not merely that the field was
    // reset.
    EXPECT_EQ(Lookup(other, "Alcove", 1), "Niche");
    other.Destroy();
}

TEST_F(DicoMerge, MergeLangFromFileReadsALngFile) {
    DICO other;
    Build(other, {"Ident", "FRA", "ENG", "DEU"}, {{"", "Porte", "Door", "Tür"}});
    ASSERT_EQ(other.Save(Engine("de.lng").c_str()), 1);
    other.Destroy();
    // The language code is accepted in lower case, and only that language is merged: the English
    // of "Porte" stays empty although the file has one.
    EXPECT_EQ(mine_.MergeLangFromFile(Engine("de.lng").c_str(), "deu"), 1);
    EXPECT_EQ(Mine("Porte", 3), "Tür");
    EXPECT_EQ(Mine("Porte", 2), "");
    EXPECT_EQ(mine_.MergeLangFromFile(Engine("de.lng").c_str(), "XX"), 0);
    EXPECT_EQ(mine_.MergeLangFromFile(Engine("none.lng").c_str(), "ENG"), 0);
    EXPECT_EQ(mine_.MergeLangFromFile(Engine("cuisine.CAT").c_str(), "ENG"), 0);
}

TEST_F(DicoMerge, ImportTabTextSetsTheLanguageOfExistingKeys) {
    // Each line is a key, a tab and a translation. Lines with an unknown key, no translation or no
    // tab are skipped without making the import fail.
    Put("en.txt", "Porte\tDoor\r\n"
                  "Tiroir\t\"\"Big\"\" drawer\\nwith two lines\n"
                  "Inconnu\tUnknown\n"
                  "Caisson\t\n"
                  "no tab here\n"
                  "Niche\t" +
                      std::string(3000, 'x') + "\n");
    EXPECT_EQ(mine_.ImportTabText(Engine("en.txt").c_str(), "ENG"), 1);
    EXPECT_EQ(Mine("Porte", 2), "Door");
    // Doubled quotes are reduced to one and the written \n becomes a line break.
    EXPECT_EQ(Mine("Tiroir", 2), "\"Big\" drawer\nwith two lines");
    EXPECT_EQ(Mine("Caisson", 2), "Cabinet"); // an empty translation changes nothing
    // A translation is cut to 2499 characters; the 3000 given here lose their last 501.
    EXPECT_EQ(Mine("Niche", 2), std::string(2499, 'x'));
    EXPECT_LT(mine_.FindLineInLang("Inconnu", nullptr, -1), 0);
    EXPECT_EQ(mine_.ImportTabText(Engine("en.txt").c_str(), "QQQ"), 0);
    EXPECT_EQ(mine_.ImportTabText(Engine("missing.txt").c_str(), "ENG"), 0);
}

TEST_F(DicoMerge, UpdateFromTxtTranslatesOnlyExistingLines) {
    // Columns follow the language ranks: identifier, French key, English, German. Either a tab or
    // a bar separates them, and trailing columns may be left out.
    Put("all.txt", "P1\tPorte\tDoor\tTür\n"
                   "T1|Tiroir|Drawer|Schublade\r\n"
                   "X|Nouveau|New|Neu\n"
                   "E||Empty key|\n"
                   "N1\tNiche (haute)\tAlcove\n"
                   "C1\tCaisson\t\\tTabbed\\n\t\n");
    EXPECT_EQ(mine_.UpdateFromTxt(Engine("all.txt").c_str(), 1), 1);
    EXPECT_EQ(Mine("Porte", 2), "Door");
    EXPECT_EQ(Mine("Porte", 3), "Tür");
    // The identifier column is updated along with the translations.
    EXPECT_EQ(Mine("Porte", 0), "P1");
    EXPECT_EQ(Mine("Tiroir", 3), "Schublade");
    // "Cabinet" is replaced here because the new text is not empty. Only line breaks are trimmed,
    // so the leading tab stays.
    EXPECT_EQ(Mine("Caisson", 2), "\tTabbed"); // line breaks trimmed at both ends
    EXPECT_LT(mine_.FindLineInLang("Nouveau", nullptr, -1), 0);
    // "Niche (haute)" does not count as "Niche", so its English text is not taken.
    EXPECT_EQ(Mine("Niche", 2), "");
    EXPECT_EQ(mine_.UpdateFromTxt(Engine("missing.txt").c_str(), 1), 0);
}

TEST_F(DicoMerge, Escapes) {
    struct Case {
        const char* text;
        const char* unescaped;
    } cases[] = {
        {"a\\tb", "a\tb"},     {"a\\r\\nb", "a\r\nb"},
        {"20\\260", "20\xB0"}, {"back\\slash", "back\\slash"},
        {"end\\", "end\\"},    {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        DICO_UnescapeText(c.text, out);
        EXPECT_STREQ(out, c.unescaped) << c.text;
    }
    char out[64];
    DICO_UnescapeQuotedText("say \"\"hi\"\"\\n", out);
    EXPECT_STREQ(out, "say \"hi\"\n");
    DICO_EscapeText("a\tb\r\nc", out);
    EXPECT_STREQ(out, "a\\tb\\r\\nc");
    char back[64];
    // Unescaping the escaped text must give back the original, so tabs and line breaks survive a
    // trip through a text file.
    DICO_UnescapeText(out, back);
    EXPECT_STREQ(back, "a\tb\r\nc");
}

} // namespace
