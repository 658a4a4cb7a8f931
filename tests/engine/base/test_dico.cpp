// The dictionary record: building, the .lng file both ways, look-ups and their fall-backs.
#include "test_dico_support.h"

#include "engine/base/dico_internal.h"
#include "platform/kernel/heap.h"
#include "tests/support/damage.h"

#include <functional>
#include <random>

using dicotest::Build;
using dicotest::DicoTest;
using dicotest::Int16At;
using dicotest::Int32At;
using dicotest::Lookup;
using dicotest::StringOf;

namespace {

// Puts the dictionary record DICO through its whole life. A DICO is a table of languages by lines:
// rank 0 holds identifiers, and the key language orders the lines and answers look-ups. Most tests
// fill a record with Build or the insert methods, save it to a .lng file, load it into a second
// record and compare through Lookup or StringOf. Loading is often tried with keepOpen 0, which
// reads the strings into memory, and 1, which leaves them in the open file. Records start with
// Init or Build and end with Destroy. The second fixture loads files whose bytes were damaged
// first.
class Dico : public DicoTest {};

TEST_F(Dico, ThreeLanguageDictionarySavesAs231BytesAndLoadsWith29Languages) {
    DICO d;
    d.Init();
    EXPECT_EQ(d.curLang, 1);
    EXPECT_EQ(d.keyLang, 1);
    EXPECT_EQ(d.dataOffset, 54);
    EXPECT_EQ(d.recordsAt, 1);
    EXPECT_EQ(d.flags, 0);
    ASSERT_TRUE(d.AddLanguage("Ident"));
    ASSERT_TRUE(d.AddLanguage("FRA"));
    ASSERT_TRUE(d.AddLanguage("ENG"));
    ASSERT_TRUE(d.InsertEmptyLine(0));
    ASSERT_TRUE(d.SetStringFromLineRank(1, 0, "Oui"));
    ASSERT_TRUE(d.SetStringFromLineRank(2, 0, "Yes"));
    // Three 48-byte language records, three 8-byte descriptors for the single line, then the
    // strings with their NULs: 1 for the empty identifier, 4 for "Oui", 4 for "Yes". That makes
    // 177, and the 54-byte header brings the file to 231.
    EXPECT_EQ(d.ComputeDataSize(), 3 * 48 + 3 * 8 + 1 + 4 + 4);
    ASSERT_EQ(d.Save(Engine("one.lng").c_str()), 1);
    d.Destroy();

    std::string bytes = Bytes("one.lng");
    ASSERT_EQ(bytes.size(), 231u);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int16At(bytes, 12), 48);
    EXPECT_EQ(Int32At(bytes, 16), 54);
    EXPECT_EQ(Int16At(bytes, 32), 54);
    EXPECT_EQ(Int16At(bytes, 34), 1);

    // A kept-open load shows the languages as they stand in the file, so 3. A full load completes
    // the set to the 29 known codes, and the added ones have an empty string on each line.
    for (int keepOpen : {0, 1}) {
        DICO e;
        e.Init();
        ASSERT_EQ(e.Load(Engine("one.lng").c_str(), keepOpen), 1) << keepOpen;
        EXPECT_EQ(e.langs.count, keepOpen ? 3 : 29);
        EXPECT_EQ(e.GetLinesNb(), 1);
        EXPECT_EQ(StringOf(e, 0, 0), "");
        EXPECT_EQ(StringOf(e, 1, 0), "Oui");
        EXPECT_EQ(StringOf(e, 2, 0), "Yes");
        EXPECT_TRUE(e.flags & DICO_LOADED);
        EXPECT_EQ(bool(e.flags & DICO_FILEOPEN), bool(keepOpen));
        if (!keepOpen) {
            EXPECT_STREQ(e.UseLangCode(28), "SRL");
            EXPECT_EQ(StringOf(e, 28, 0), "");
        }
        e.Destroy();
    }
}

// Several keys here compare as equal in the loose order, such as "Entrée" and "Entree", so a
// look-up that stopped at the first equal neighbour would return the wrong line. Each key has to
// lead back to its own line, in the built record and in both loaded forms.
TEST_F(Dico, ABuiltDictionaryFindsEveryKeyAgainAfterSavingAndLoading) {
    // Keys that the loose comparison brings close together: accents, "&" places, the
    // skipped letters a and e, blanks, case.
    std::vector<const char*> keys = {
        "Entrée",    "Entree",   "Entrer",    "&Fichier",    "F&ichier",    "Fichier", "fichier",
        "Ouvrir...", "Ouvrir",   "  Porte",   "Porte basse", "Porte haute", "Zone",    "a",
        "e",         "",         "Été",       "Ete",         "Cote",        "Côté",    "Annuler",
        "OK",        "Tiroir 5", "Tiroir 12", "Largeur",     "Hauteur",
    };
    DICO d;
    d.Init();
    for (size_t k = 0; k < keys.size(); ++k) {
        std::string ident = "ID" + std::to_string(k);
        // The line number is good only until the next insertion, since lines are kept in key order
        // and a new one can push the others down. The English string is therefore set at once,
        // before the loop goes on.
        int line = d.InsertLine(ident.c_str(), keys[k], nullptr);
        ASSERT_GE(line, 0) << keys[k];
        std::string english = std::string("en:") + keys[k];
        ASSERT_TRUE(d.SetStringFromLineRank(DICO_LANG_ENG, line, english.c_str()));
    }
    EXPECT_EQ(d.langs.count, 29);
    d.curLang = DICO_LANG_ENG;
    auto check = [&](const DICO& x, const char* how) {
        for (const char* key : keys) {
            int line = -1;
            // Lookup gives the translated text and, through the last argument, the line it came
            // from. Reading the French string of that line back proves that the exact key was hit
            // and not one that merely compares equal.
            std::string t = Lookup(x, key, DICO_LANG_ENG, &line);
            ASSERT_GE(line, 0) << how << " " << key;
            EXPECT_EQ(StringOf(x, DICO_LANG_FRA, line), key) << how;
            // The blanks of the key are put in front of a stored string that has them too: "
            // Porte" is stored as "en:  Porte" and comes back as "  en:  Porte". The empty key is
            // checked for its line only.
            if (*key) {
                // The translation takes the key's indentation.
                std::string expected = std::string(std::strspn(key, " "), ' ') + "en:" + key;
                EXPECT_EQ(t, expected) << how;
            }
        }
    };
    check(d, "built");
    ASSERT_EQ(d.Save(Engine("built.lng").c_str()), 1);
    for (int keepOpen : {0, 1}) {
        DICO e;
        e.Init();
        ASSERT_EQ(e.Load(Engine("built.lng").c_str(), keepOpen), 1);
        check(e, keepOpen ? "kept open" : "loaded");
        e.Destroy();
    }
    d.Destroy();
}

TEST_F(Dico, LooseComparisonTable) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Entrée", "Entree", 0},    // é and e are both skipped
        {"Fichier", "fichier", -1}, // case counts: 'F' < 'f'
        {"Oui", "Non", 1},
        {"Ou", "Oui", -1},            // a text that ends first is smaller
        {"&Fichier", "F&ichier", -1}, // same letters: ordered by the place of "&"
        {"F&ichier", "Fichier", 1},
        {"Fichier", "&Fichier", -1}, // no "&" (-1) before "&" at 0
        {"  Porte", "Porte", 0},     // leading blanks are skipped
        {"Porte?", "Porte", 0},
        {"a", "e", -1}, // nothing left: the whole texts decide
        {"", "", 0},
    };
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing; a result of -5 becomes 0 - 1 = -1. The swapped call must give the opposite sign,
    // because sorting and searching rely on an order that is the same from both sides.
    for (const Case& c : cases) {
        int r = DICO_CompareKeys(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        int back = DICO_CompareKeys(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST_F(Dico, AKeyWithAnotherAmpersandPlaceIsFoundOnlyWithEqualMarkers) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "&Fichier", "&File"}});
    d.flags |= DICO_LOADED;
    int line = -1;
    EXPECT_EQ(Lookup(d, "&Fichier", DICO_LANG_ENG, &line), "&File");
    EXPECT_EQ(line, 0);
    // Same letters, "&" elsewhere: another marker, so not found.
    EXPECT_EQ(Lookup(d, "Fi&chier", DICO_LANG_ENG, &line), "Fi&chier");
    EXPECT_LT(line, 0);
    EXPECT_EQ(Lookup(d, "Fichier", DICO_LANG_ENG, &line), "Fichier");
    EXPECT_EQ(line, ~0);
    // Skipped characters do not move the marker: "& Fichier" has "&" at 0 too.
    EXPECT_EQ(Lookup(d, "& Fichier", DICO_LANG_ENG, &line), "&File");
    EXPECT_EQ(line, 0);
    d.Destroy();
}

TEST_F(Dico, TranslationFallsBackToEnglishThenToTheKeyWithItsIndentation) {
    DICO d;
    // The three lines cover the three outcomes for German: a string of its own, an empty one with
    // English filled in, and both empty. An empty string counts as no translation.
    Build(d, {"Ident", "FRA", "ENG", "DEU"},
          {{"", "Porte", "Door", "Tür"}, {"", "Tiroir", "Drawer", ""}, {"", "Vide", "", ""}});
    EXPECT_EQ(Lookup(d, "Porte", 3), "Tür");
    EXPECT_EQ(Lookup(d, "Tiroir", 3), "Drawer");
    // The key is stored without blanks and still found, because the comparison skips leading ones.
    // With nothing to show in German or English, the caller's own text comes back, its three
    // blanks included.
    EXPECT_EQ(Lookup(d, "   Vide", 3), "   Vide");
    EXPECT_EQ(Lookup(d, "  Porte", 3), "  Tür");
    EXPECT_EQ(Lookup(d, "Porte", DICO_LANG_FRA), "Porte"); // the key language gives the key
    EXPECT_EQ(Lookup(d, "Inconnu", 3), "Inconnu");
    d.Destroy();
}

// The return value tells whether a translation was used: 1 for "Open", 0 when the text itself went
// into the list. The list is cleared between calls so that UseItems shows the outcome of one call
// alone.
TEST_F(Dico, TranslateToListFollowsTheCurrentLanguage) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Ouvrir", "Open"}});
    LIST l;
    l.Create(kLsCharStep, 1);
    // Current language = key language: the text itself, cut before its section sign.
    EXPECT_EQ(d.TranslateToList("Ouvrir\xA7 commentaire", &l), 0);
    EXPECT_STREQ(static_cast<const char*>(l.UseItems()), "Ouvrir");
    l.Clear();
    d.curLang = DICO_LANG_ENG;
    EXPECT_EQ(d.TranslateToList("Ouvrir", &l), 1);
    EXPECT_STREQ(static_cast<const char*>(l.UseItems()), "Open");
    l.Clear();
    EXPECT_EQ(d.TranslateToList("   ", &l), 0);
    EXPECT_STREQ(static_cast<const char*>(l.UseItems()), "   ");
    // Room for three characters and the NUL: "Open" is cut to "Ope". The call still returns 1, so
    // the result does not tell the caller about the cut.
    char out[4];
    EXPECT_EQ(d.TranslateText("Ouvrir", out, sizeof out), 1);
    EXPECT_STREQ(out, "Ope");
    l.Destroy();
    d.Destroy();
}

// With a single language there is nothing to translate into, and the current language 2 lies
// outside the table. The text is still cut before its section sign, and a search answers -1.
TEST_F(Dico, FewerThanTwoLanguagesGiveTheTextItself) {
    DICO d;
    d.Init();
    d.AddLanguage("FRA");
    d.curLang = 2;
    char out[32];
    EXPECT_EQ(d.TranslateText("Texte\xA7x", out, sizeof out), 0);
    EXPECT_STREQ(out, "Texte");
    EXPECT_EQ(d.FindLineInLang("Texte", nullptr, 2), -1);
    d.Destroy();
}

TEST_F(Dico, OldFileWithDataOffsetZeroReadsItsRecordsAt2084) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}, {"", "Non", "No"}});
    ASSERT_EQ(d.Save(Engine("new.lng").c_str()), 1);
    d.Destroy();
    std::string bytes = Bytes("new.lng");
    // Move the records to 2084 with every file offset after them shifted, and mark the
    // header as old: data offset 0, field 34 = 0.
    int32_t shift = 2084 - 54;
    std::string old = bytes.substr(0, 54) + std::string(size_t(shift), '\0') + bytes.substr(54);
    // Clears two 16-bit fields at once: the data offset at 32 and the field at 34. A zero data
    // offset is what marks the file as old.
    std::memset(old.data() + 32, 0, 4);
    int n = Int32At(bytes, 0);
    // Each language record holds two absolute file offsets, at 16 for its descriptors and at 36
    // for its strings. Both must grow by 2084 - 54 = 2030 to follow the moved data; an offset of
    // 1446 becomes 3476. Left alone, they would point into the zero filling.
    for (int k = 0; k < n; ++k) {
        for (size_t field : {16u, 36u}) {
            size_t at = 2084 + size_t(k) * 48 + field;
            int32_t v = Int32At(old, at) + shift;
            std::memcpy(old.data() + at, &v, 4);
        }
    }
    int32_t garbage = 999999;
    // The value lies far past the end of the file, so the load would fail if it took the place of
    // the records from here.
    std::memcpy(old.data() + 16, &garbage, 4); // not used by old files
    Put("old.lng", old);
    DICO e;
    e.Init();
    ASSERT_EQ(e.Load(Engine("old.lng").c_str(), 0), 1);
    // The old layout is not carried into memory: the loaded record has the current data offset,
    // and would be saved in the current form.
    EXPECT_EQ(e.dataOffset, 54);
    EXPECT_EQ(e.langs.count, 29);
    EXPECT_EQ(Lookup(e, "Non", DICO_LANG_ENG), "No");
    EXPECT_EQ(Lookup(e, "Oui", DICO_LANG_ENG), "Yes");
    e.Destroy();
}

TEST_F(Dico, TwentyTwoLanguagesLoadAs29WithTheChineseStringsUnderChs) {
    DICO d;
    d.Init();
    for (int r = 0; r < 22; ++r)
        d.AddLanguage(DICO_KnownLangCode(r));
    d.InsertEmptyLine(0);
    d.SetStringFromLineRank(1, 0, "Porte");
    // The text goes in under CHT and is expected under CHS after loading. Only the strings change
    // place; both ranks keep their own code, and CHT is left empty.
    d.SetStringFromLineRank(DICO_LANG_CHT, 0, "\xE9\x96\x80");
    ASSERT_EQ(d.Save(Engine("22.lng").c_str()), 1);
    d.Destroy();
    DICO e;
    e.Init();
    ASSERT_EQ(e.Load(Engine("22.lng").c_str(), 0), 1);
    EXPECT_EQ(e.langs.count, 29);
    EXPECT_STREQ(e.UseLangCode(DICO_LANG_CHT), "CHT");
    EXPECT_STREQ(e.UseLangCode(DICO_LANG_CHS), "CHS");
    EXPECT_EQ(StringOf(e, DICO_LANG_CHS, 0), "\xE9\x96\x80");
    EXPECT_EQ(StringOf(e, DICO_LANG_CHT, 0), "");
    e.Destroy();
}

TEST_F(Dico, ScramblingTwiceScramblesOnceAndLoadingUnscrambles) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"id", "Oui", "Yes"}});
    ASSERT_TRUE(d.SetScrambled(1));
    // The scrambling is an XOR, so applying it a second time would bring the plain text back. A
    // call that asks for the state already reached must leave the bytes alone.
    ASSERT_TRUE(d.SetScrambled(1));
    EXPECT_TRUE(d.flags & DICO_SCRAMBLED);
    EXPECT_EQ(StringOf(d, 2, 0), "Yes"); // read unscrambled
    // UseString gives the stored bytes as they are, while StringOf undoes the scrambling.
    // Identifiers and the key language stay plain, as look-ups compare keys directly.
    EXPECT_STREQ(d.UseString(0, 0), "id");
    EXPECT_STREQ(d.UseString(1, 0), "Oui");
    const char* raw = d.UseString(2, 0);
    // Each byte is XORed with the letter of the language code at the same place: 'Y' (0x59) with
    // 'E' (0x45) gives 0x1C, 'e' with 'N' gives 0x2B, 's' with 'G' gives 0x34.
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(raw, 3),
              std::string({char('Y' ^ 'E'), char('e' ^ 'N'), char('s' ^ 'G')}));
    // A string that the scrambling turns into NUL bytes keeps its length.
    int line = d.InsertLine("", "Eng", nullptr);
    // "ENG" XORed with the code ENG is three zero bytes. The length must come from the stored
    // count, since a search for the first NUL would find an empty string.
    d.SetStringFromLineRank(2, line, "ENG");
    EXPECT_EQ(StringOf(d, 2, line), "ENG");
    ASSERT_EQ(d.Save(Engine("s.lng").c_str()), 1);
    std::string bytes = Bytes("s.lng");
    EXPECT_EQ(bytes.find("Yes"), std::string::npos);
    EXPECT_NE(bytes.find("Oui"), std::string::npos);
    for (int keepOpen : {0, 1}) {
        DICO e;
        e.Init();
        ASSERT_EQ(e.Load(Engine("s.lng").c_str(), keepOpen), 1);
        // A full load has the strings in memory and unscrambles them, which clears the flag. A
        // kept-open one leaves them scrambled in the file, so the flag must stay for later reads
        // to undo it.
        EXPECT_EQ(bool(e.flags & DICO_SCRAMBLED), bool(keepOpen));
        EXPECT_EQ(Lookup(e, "Oui", 2), "Yes");
        EXPECT_EQ(Lookup(e, "Eng", 2), "ENG");
        e.Destroy();
    }
    ASSERT_TRUE(d.SetScrambled(0));
    EXPECT_STREQ(d.UseStringFromKey("Oui", 2), "Yes");
    d.Destroy();
}

// The key language is stored plain and the others scrambled, so changing it has to turn the old
// key strings scrambled and the new ones plain, besides sorting the lines again. SetKeyLang
// returns the previous key language.
TEST_F(Dico, ChangingTheKeyLanguageOfAScrambledDictionaryKeepsItsStrings) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}, {"", "Non", "No"}});
    d.SetScrambled(1);
    EXPECT_EQ(d.SetKeyLang(DICO_LANG_ENG), DICO_LANG_FRA);
    EXPECT_TRUE(d.flags & DICO_SCRAMBLED);
    EXPECT_STREQ(d.UseString(2, 0), "No"); // the key language is kept plain
    EXPECT_EQ(Lookup(d, "Yes", 1), "Oui");
    d.SetKeyLang(DICO_LANG_FRA);
    EXPECT_EQ(Lookup(d, "Non", 2), "No");
    d.SetScrambled(0);
    EXPECT_STREQ(d.UseStringFromKey("Oui", 2), "Yes");
    // A string whose first byte scrambles to NUL still counts.
    DICO e;
    // 'E' XORed with 'E' is zero, so the stored form of "Eh" begins with NUL. Testing the first
    // byte for emptiness would wrongly report the language as empty.
    Build(e, {"Ident", "FRA", "ENG"}, {{"", "Eh", "Eh"}});
    e.SetScrambled(1);
    EXPECT_FALSE(e.IsLangEmpty(2));
    e.Destroy();
    d.Destroy();
}

TEST_F(Dico, MarkerFileScramblesTheSavedFileAndReportsIt) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}});
    d.flags |= DICO_LOADED;
    // The marker needs no content; its presence is enough to make Save scramble what it writes.
    // The record in memory must come out plain, because the program goes on using it.
    Put("p.dsw", "");
    ASSERT_EQ(d.Save(Engine("m.lng").c_str()), 1);
    EXPECT_EQ(Bytes("m.lng").find("Yes"), std::string::npos);
    EXPECT_FALSE(d.flags & DICO_SCRAMBLED); // unscrambled again in memory
    EXPECT_STREQ(d.UseString(2, 0), "Yes");
    auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Le cryptage du dico a été réalisé !");
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_EQ(log[0].style, orvex::kMbSystemModal | orvex::kMbIconInformation);
    d.Destroy();
}

TEST_F(Dico, SavingKeepsTheOldFileAsBackupAndAFailedSaveShowsTheWriteError) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}});
    ASSERT_EQ(d.Save(Engine("b.lng").c_str()), 1);
    std::string first = Bytes("b.lng");
    d.SetStringFromKey(2, "Oui", "Yeah");
    ASSERT_EQ(d.Save(Engine("b.lng").c_str()), 1);
    // The backup holds the bytes of the first save exactly, so the old file is set aside before
    // the new one takes its name.
    EXPECT_EQ(Bytes("b.bak"), first);
    EXPECT_NE(Bytes("b.lng"), first);
    EXPECT_EQ(d.Save(Engine("missing\\x.lng").c_str()), 0);
    auto log = orvex::MessageBoxLog();
    // One box for three saves: the two good ones were silent, and only the save into a missing
    // folder reported, with the full path as caption.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "xw.dll : dico write error");
    EXPECT_EQ(log[0].caption, "C:\\missing\\x.lng");
    d.Destroy();
}

TEST_F(Dico, LanguagesCodesAndKeyLanguage) {
    EXPECT_EQ(DICO_FindLangCode("eng"), 2);
    EXPECT_EQ(DICO_FindLangCode("ident"), 0);
    EXPECT_EQ(DICO_FindLangCode("SRL"), 28);
    EXPECT_EQ(DICO_FindLangCode("XYZ"), -1);
    EXPECT_EQ(DICO_FindLangCode(nullptr), -1);
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}, {"", "Non", "No"}});
    // The start of a code is enough and case does not count. The empty text would be the start of
    // every code, so it is refused with -1.
    EXPECT_EQ(d.GetLangRankFromCode("en"), 2);
    EXPECT_EQ(d.GetLangRankFromCode(""), -1);
    EXPECT_EQ(d.SetKeyLangFromCode("Ident"), 1); // rank 0 never becomes the key language
    EXPECT_EQ(d.keyLang, 1);
    // The key language setter returns the rank it replaces, here 1 while keyLang becomes 2. The
    // current language setter further down returns the new rank instead, or -1 for an unknown
    // code, leaving curLang as it was.
    EXPECT_EQ(d.SetKeyLangFromCode("ENG"), 1);
    EXPECT_EQ(d.keyLang, 2);
    EXPECT_EQ(Lookup(d, "No", 1), "Non");
    EXPECT_EQ(StringOf(d, 2, 0), "No"); // sorted on English now
    EXPECT_EQ(d.SetCurLangFromCode("deu"), 3);
    char code[8];
    EXPECT_STREQ(d.GetCurLangCode(code), "DEU");
    EXPECT_EQ(d.SetCurLangFromCode("??"), -1);
    EXPECT_EQ(d.curLang, 3);
    EXPECT_TRUE(d.IsLangEmpty(3));
    EXPECT_FALSE(d.IsLangEmpty(2));
    d.Destroy();
}

TEST_F(Dico, EditingLines) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG", "DEU"},
          {{"", "Porte", "Door", "Tür"}, {"", "Tiroir", "", ""}, {"", "Caisson", "", ""}});
    EXPECT_TRUE(d.IsTranslated("Porte"));
    EXPECT_FALSE(d.IsTranslated("Tiroir"));
    // The third argument names a key whose translations the new line takes over, which is how
    // "Portes" gets "Tür" from "Porte". For a key that exists already, InsertLine adds nothing and
    // returns the existing line.
    int line = d.InsertLine("X1", "Portes", "Porte");
    ASSERT_GE(line, 0);
    EXPECT_EQ(StringOf(d, 0, line), "X1");
    EXPECT_EQ(StringOf(d, 3, line), "Tür");
    EXPECT_EQ(d.InsertLine("", "Portes", nullptr), line); // already there
    EXPECT_EQ(d.FindLineNoCase("TIROIR"), d.FindLineInLang("Tiroir", nullptr, -1));
    EXPECT_TRUE(d.RemoveKey("Tiroir"));
    EXPECT_LT(d.FindLineInLang("Tiroir", nullptr, -1), 0);
    EXPECT_EQ(d.GetLinesNb(), 3);
    // Duplicates and empty keys go.
    d.InsertEmptyLine(0);
    // The place is looked up after the empty line went in at 0, as that moved "Caisson" from 0 to
    // 1. The second "Caisson" is then put right in front of the first, so that equal keys stand
    // side by side and the order holds. Of the 5 lines, the empty one and one duplicate go.
    int at = d.FindLineInLang("Caisson", nullptr, -1);
    d.InsertEmptyLine(at);
    d.SetStringFromLineRank(1, at, "Caisson");
    EXPECT_EQ(d.GetLinesNb(), 5);
    EXPECT_TRUE(d.RemoveDuplicateLines());
    EXPECT_EQ(d.GetLinesNb(), 3);
    d.Destroy();
}

TEST_F(Dico, StringsByKeyAndCopiedTranslations) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG", "DEU"},
          {{"P1", "Porte", "Door", ""}, {"", "Tiroir", "", "Schublade"}});
    LIST l;
    l.Create(kLsCharStep, 1);
    // Takes the text by count and not up to the first NUL, so that the terminator shows: "Door" is
    // 5 bytes. This also tells an empty string, which adds one NUL, from an unknown key, which
    // adds nothing and returns 0.
    auto text = [&] { return std::string(static_cast<const char*>(l.UseItems()), size_t(l.count)); };
    EXPECT_NE(d.GetStringFromKey(DICO_LANG_ENG, "Porte", &l), 0);
    EXPECT_EQ(text(), std::string("Door", 5));
    l.Clear();
    EXPECT_NE(d.GetStringFromKey(3, "Porte", &l), 0); // an empty string is one NUL
    EXPECT_EQ(text(), std::string(1, '\0'));
    l.Clear();
    EXPECT_EQ(d.GetStringFromKey(DICO_LANG_ENG, "Inconnu", &l), 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_STREQ(d.UseStringFromKey("Tiroir", 3), "Schublade");
    EXPECT_EQ(d.UseStringFromKey("Inconnu", 3), nullptr);

    // Only the non-empty translations go over; the identifier and the key stay.
    int line = d.FindLineInLang("Tiroir", nullptr, -1);
    ASSERT_GE(line, 0);
    // "Porte" has an identifier, an English string and no German one. Only "Door" is copied; "P1"
    // is not, and the empty German string does not wipe out "Schublade".
    EXPECT_EQ(d.CopyTranslations("Porte", line), 1);
    EXPECT_EQ(StringOf(d, 0, line), "");
    EXPECT_EQ(StringOf(d, DICO_LANG_FRA, line), "Tiroir");
    EXPECT_EQ(StringOf(d, DICO_LANG_ENG, line), "Door");
    EXPECT_EQ(StringOf(d, 3, line), "Schublade");
    EXPECT_EQ(d.CopyTranslations("Inconnu", line), 0);
    EXPECT_EQ(d.CopyTranslations("Porte", 99), 0);
    l.Destroy();
    d.Destroy();
}

TEST_F(Dico, CopyTakesEveryLanguage) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}});
    d.curLang = 2;
    DICO e;
    e.Init();
    ASSERT_TRUE(e.Copy(&d));
    // The source is destroyed before the copy is read, which would fail if the two shared their
    // strings.
    d.Destroy();
    EXPECT_EQ(e.curLang, 2);
    EXPECT_EQ(e.langs.count, 29);
    EXPECT_EQ(Lookup(e, "Oui", 2), "Yes");
    e.Destroy();
}

TEST_F(Dico, CopyOfAKeptOpenScrambledDictionaryReadsTheSameStrings) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"}, {{"", "Oui", "Yes"}, {"", "Non", "No"}});
    d.SetScrambled(1);
    ASSERT_EQ(d.Save(Engine("c.lng").c_str()), 1);
    d.Destroy();
    DICO open;
    open.Init();
    ASSERT_EQ(open.Load(Engine("c.lng").c_str(), 1), 1);
    DICO copy;
    copy.Init();
    ASSERT_TRUE(copy.Copy(&open));
    // The strings of the source are still in its file, which closes here. The copy must have read
    // them all by now, and must not carry the two file flags, or it would go on to use or close a
    // handle that is not its own.
    open.Destroy();
    EXPECT_EQ(copy.flags & (DICO_FILEOPEN | DICO_OWNSFILE), 0);
    EXPECT_EQ(Lookup(copy, "Non", 2), "No");
    EXPECT_TRUE(copy.SetScrambled(0));
    EXPECT_STREQ(copy.UseStringFromKey("Oui", 2), "Yes");
    copy.Destroy();
}

// ---- Damaged files ----------------------------------------------------------------------

class DicoFiles : public DicoTest {
  protected:
    std::string Valid() {
        DICO d;
        Build(d, {"Ident", "FRA", "ENG"},
              {{"", "Oui", "Yes"}, {"", "Non", "No"}, {"", "Peut-être", "Maybe"}});
        EXPECT_EQ(d.Save(Engine("valid.lng").c_str()), 1);
        d.Destroy();
        return Bytes("valid.lng");
    }
    // Returns the code of ReadHeader, 0 for success. A failed read must leave no languages behind.
    // The handle stays with the caller after a failure or a full read; after a successful
    // kept-open read it belongs to the record, and closing it here as well would close it twice.
    int ReadCode(const std::string& bytes, int keepOpen) {
        Put("bad.lng", bytes);
        HFILE h = _lopen(Engine("bad.lng").c_str(), OF_READ);
        EXPECT_NE(h, HFILE_ERROR);
        DICO d;
        d.Init();
        int code = d.ReadHeader(h, keepOpen);
        if (code) {
            EXPECT_EQ(d.langs.count, 0);
        }
        if (code || !keepOpen) _lclose(h);
        d.Destroy();
        return code;
    }
    // Copies bytes because the fields are not aligned: the record of language 1 starts at 102 and
    // its descriptor offset is at 118. The whole field must lie within the string.
    static void Set32(std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
    static void Set16(std::string& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }
};

TEST_F(DicoFiles, DamagedHeadersAndRecordsFailWithFormatOrDataError) {
    std::string good = Valid();
    int n = Int32At(good, 0);
    ASSERT_EQ(n, 29);
    size_t rec1 = 54 + 48; // record of language 1
    // Faults in the size, count or item size of the header give 2001; figures that lead to wrong
    // records, descriptors or strings give 2002. An offset equal to the file size is the first one
    // outside. 0x7FFFFFF0 is chosen for overflow: adding 16 already leaves the signed 32-bit
    // range, so a plain sum of offset and length could pass as small.
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        int code;
    } cases[] = {
        {"short header", [](std::string& b) { b.resize(40); }, 2001},
        {"30 languages", [](std::string& b) { Set32(b, 0, 30); }, 2001},
        {"negative count", [](std::string& b) { Set32(b, 0, -1); }, 2001},
        {"item size", [](std::string& b) { Set16(b, 12, 40); }, 2001},
        {"records past the end", [](std::string& b) { Set32(b, 16, int32_t(b.size())); }, 2002},
        {"records inside header", [](std::string& b) { Set32(b, 16, 10); }, 2002},
        {"key language", [](std::string& b) { Set16(b, 36, 40); }, 2002},
        {"cluster count", [&](std::string& b) { Set32(b, rec1, 1000000); }, 2002},
        {"cluster offset", [&](std::string& b) { Set32(b, rec1 + 16, 0x7FFFFFF0); }, 2002},
        {"string offset", [&](std::string& b) { Set32(b, rec1 + 36, int32_t(b.size())); }, 2002},
        {"string count", [&](std::string& b) { Set32(b, rec1 + 20, 100000); }, 2002},
        {"descriptor item size", [&](std::string& b) { Set16(b, rec1 + 12, 4); }, 2002},
        {"truncated strings", [](std::string& b) { b.resize(b.size() - 3); }, 2002},
    };
    for (const Case& c : cases) {
        // Starts from the good bytes each time, so that a code can only come from the one fault of
        // that case.
        std::string bad = good;
        c.spoil(bad);
        EXPECT_EQ(ReadCode(bad, 0), c.code) << c.what;
        // The kept-open form checks the records as well (strings are read later).
        if (std::string(c.what) != "truncated strings") {
            EXPECT_EQ(ReadCode(bad, 1), c.code) << c.what << " (kept open)";
        }
    }
}

TEST_F(DicoFiles, DescriptorsThatDoNotChainFailWithDataError) {
    std::string bad = Valid();
    size_t rec1 = 54 + 48;
    int32_t descriptors = Int32At(bad, rec1 + 16);
    Set32(bad, size_t(descriptors) + 8 + 4, 50); // line 1 runs far past line 2's start
    EXPECT_EQ(ReadCode(bad, 0), 2002);
}

TEST_F(DicoFiles, ABadFileLoadsAsAnEmptyLoadedDictionary) {
    std::string bad = Valid();
    Set32(bad, 0, 31);
    Put("bad.lng", bad);
    DICO d;
    d.Init();
    EXPECT_EQ(d.Load(Engine("bad.lng").c_str(), 0), 0);
    EXPECT_EQ(d.langs.count, 0);
    // The flag is set although the load failed, and the record stays usable: with no languages,
    // TranslateText hands back the text it was given. A missing file ends the same way.
    EXPECT_TRUE(d.flags & DICO_LOADED);
    char out[16];
    d.curLang = 2;
    d.TranslateText("Oui", out, sizeof out);
    EXPECT_STREQ(out, "Oui");
    EXPECT_EQ(d.Load(Engine("nothere.lng").c_str(), 1), 0);
    EXPECT_TRUE(d.flags & DICO_LOADED);
    d.Destroy();
}

TEST_F(DicoFiles, RandomDamageNeverReadsOutsideTheFile) {
    std::string good = Valid();
    // A fixed seed makes the same damage in each run, so that a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k)
            bad[random() % bad.size()] = char(random());
        // About one file in five is also cut, to any length from 0 to one byte less than it had.
        // The results are not compared, since some damage leaves a readable file; the test is that
        // loading and reading get through.
        if (random() % 5 == 0) bad.resize(random() % bad.size());
        Put("fuzz.lng", bad);
        for (int keepOpen : {0, 1}) {
            DICO d;
            d.Init();
            d.Load(Engine("fuzz.lng").c_str(), keepOpen);
            d.curLang = 2;
            char out[64];
            for (const char* key : {"Oui", "Non", "Peut-être", "x"})
                d.TranslateText(key, out, sizeof out);
            for (int line = 0; line < d.GetLinesNb() && line < 10; ++line)
                StringOf(d, 2, line);
            d.Destroy();
        }
    }
}

// Figures set to extreme values, shifted records and odd lengths, read whole and kept open.
TEST_F(DicoFiles, ExtremeFiguresAndShiftedBytesNeverReadOutsideTheFile) {
    std::string good = Valid();
    std::mt19937 random(38);
    // Counted once the good file is made and its record destroyed. The same count at the end means
    // that no load, failed or not, left a block behind after Destroy.
    const size_t blocks = platform::HeapLiveBlocks();
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // 198 bytes are the header and the first three language records, where the counts and
        // offsets stand.
        Put("fuzz.lng", testsupport::Damage(good, random, 54 + 3 * 48));
        for (int keepOpen : {0, 1}) {
            DICO d;
            d.Init();
            d.Load(Engine("fuzz.lng").c_str(), keepOpen);
            // Taken from the loaded record, so the lines tried below lie at and beyond its edges.
            // With no lines at all they are 0, 1, 0, -1 and 0, which makes StringOf cope with a
            // negative line as well as with one past the end.
            const int lines = d.GetLinesNb();
            for (int language = 0; language < d.langs.count && language < 4; ++language)
                for (int line : {0, 1, lines / 2, lines - 1, lines})
                    StringOf(d, language, line);
            d.curLang = 2;
            char out[64];
            d.TranslateText("Non", out, sizeof out);
            d.UseStringFromKey("Oui", 2);
            d.Destroy();
        }
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

} // namespace
