// Harvesting keys from resource scripts and names files.
#include "test_dico_support.h"

using dicotest::DicoTest;
using dicotest::StringOf;

namespace {

// Collects translatable texts from resource scripts and names files into a dictionary, each text
// becoming a key and its origin the identifier. The tests write small source files, harvest them
// into the shared d_, and check both the number of texts taken and the identifier stored with
// each. Later tests carry a harvested dictionary through translation, saving and reloading, and
// check who closes the file when a dictionary is kept open.
class DicoHarvest : public DicoTest {
  protected:
    void SetUp() override {
        DicoTest::SetUp();
        // The dictionary starts initialised but empty, without loading a file, so every line found
        // later comes from the harvest.
        d_.Init();
    }
    void TearDown() override {
        d_.Destroy();
        DicoTest::TearDown();
    }
    std::string Ident(const char* key) {
        int line = d_.FindLineInLang(key, nullptr, -1);
        // The stored key is compared again because a look-up can return a line whose key is only
        // loosely equal; without this a skipped text could seem to be present.
        return line >= 0 && StringOf(d_, 1, line) == key ? StringOf(d_, 0, line) : "<missing>";
    }
    DICO d_;
};

TEST_F(DicoHarvest, StringTablesDialogsAndMenus) {
    // Five entries are live but only two are harvested: "mm", "ENG" and the text with a web
    // address are passed over, as is the commented line. The comma after the number is optional.
    Put("xw.str", "STRINGTABLE\r\nBEGIN\r\n"
                  "    101 \"M\xE9moire insuffisante !\"\r\n"
                  "    211, \"Disque plein.\\nFaites de la place !\"\r\n"
                  "// 999 \"Commentaire\"\r\n"
                  "    300 \"mm\"\r\n"
                  "    301 \"ENG\"\r\n"
                  "    302 \"Voir http://exemple\"\r\n"
                  "END\r\n");
    EXPECT_EQ(d_.HarvestScript(Engine("xw.str").c_str()), 2);
    EXPECT_EQ(Ident("Mémoire insuffisante !"), "101");
    // The backslash and n of the script became a real line break in the key, which is the form the
    // program's own strings have.
    EXPECT_EQ(Ident("Disque plein.\nFaites de la place !"), "211");
    EXPECT_EQ(Ident("Commentaire"), "<missing>");
    EXPECT_EQ(Ident("mm"), "<missing>");
    EXPECT_EQ(Ident("ENG"), "<missing>");

    // Each text takes the name of the dialog it stands in, so the identifier changes at DLG_SCALE.
    // Doubled quotes become single ones, and a line starting with a semicolon is a comment.
    Put("xw.dlg", "DLG_EDIT DIALOG 0, 0, 87, 70\n"
                  "CAPTION \"Edition\"\n"
                  "BEGIN\n"
                  "  PUSHBUTTON \"Annuler\", IDCANCEL, 10, 10, 40, 14\n"
                  "  LTEXT \"Le \"\"nom\"\"\", 100, 1, 1, 1, 1\n"
                  "END\n"
                  "; LTEXT \"Rien\"\n"
                  "DLG_SCALE DIALOGEX 0, 0, 10, 10\n"
                  "CAPTION \"Format d'impression\"\n");
    EXPECT_EQ(d_.HarvestScript(Engine("xw.dlg").c_str()), 4);
    EXPECT_EQ(Ident("Edition"), "DLG_EDIT");
    EXPECT_EQ(Ident("Annuler"), "DLG_EDIT");
    EXPECT_EQ(Ident("Le \"nom\""), "DLG_EDIT");
    EXPECT_EQ(Ident("Format d'impression"), "DLG_SCALE");
    EXPECT_EQ(Ident("Rien"), "<missing>");

    Put("xw.mnu", "MENU_MAIN MENU\nBEGIN\n  POPUP \"&Fichier\"\n  BEGIN\n"
                  "    MENUITEM \"&Ouvrir...\", IDM_OPEN\n  END\nEND\n");
    EXPECT_EQ(d_.HarvestScript(Engine("xw.mnu").c_str()), 2);
    EXPECT_EQ(Ident("&Fichier"), "xw.mnu003 ");
    EXPECT_EQ(Ident("&Ouvrir..."), "xw.mnu005 IDM_OPEN");
    // A file that cannot be opened gives -1, which stays distinct from 0 texts found.
    EXPECT_EQ(d_.HarvestScript(Engine("none.str").c_str()), -1);
}

TEST_F(DicoHarvest, ScriptsOfTheFixedListAndNames) {
    Put("xw.str", "1 \"Un\"\n");
    Put("view.dlg", "DLG_VIEW DIALOG 0,0,1,1\nCAPTION \"Vue\"\n");
    // The result is the total over the files: one text from each of the two scripts.
    EXPECT_EQ(d_.HarvestScripts("C:\\"), 2);
    EXPECT_EQ(Ident("Vue"), "DLG_VIEW");
    Put("names.ini", "[Topics]\nTopic1=Cuisine,1\nName=Pas traduit\nHeading2 = Titre , 4\n"
                     "Level1=5\n");
    // Topic1 and Heading2 are taken, cut at the comma and trimmed of spaces. Name is not a
    // translated key, and the value of Level1 is just a number.
    EXPECT_EQ(d_.HarvestNames(Engine("names.ini").c_str()), 2);
    EXPECT_EQ(Ident("Cuisine"), "Topic1");
    EXPECT_EQ(Ident("Titre"), "Heading2");
    EXPECT_EQ(Ident("Pas traduit"), "<missing>");
    EXPECT_EQ(Ident("5"), "<missing>");
}

TEST_F(DicoHarvest, AHarvestedDictionaryTranslatesAfterSaving) {
    Put("xw.str", "215 \"Attention\"\n");
    ASSERT_EQ(d_.HarvestScript(Engine("xw.str").c_str()), 1);
    d_.SetStringFromKey(DICO_LANG_ENG, "Attention", "Warning");
    ASSERT_EQ(d_.Save(Engine("dico.lng").c_str()), 1);
    // The null path makes the engine read the dico.lng saved just above.
    DICO_ReloadEngineDictionary(nullptr);
    DICO_SetCurLang(DICO_LANG_ENG);
    char out[32];
    EXPECT_EQ(ILS(0, 215, out, sizeof out), 7);
    EXPECT_STREQ(out, "Warning");
    // The INI layer and the XML writers reach the dictionary through the hooks.
    EXPECT_EQ(orvex::CurrentLanguage(), DICO_LANG_ENG);
    std::string ini = Engine("t.ini");
    Put("t.ini", "[S]\nTopic1=Attention,2\n");
    EXPECT_EQ(orvex::ReadTranslatedProfileString("S", "Topic1", "", out, sizeof out, ini.c_str()),
              9);
    EXPECT_STREQ(out, "Warning,2");
}

TEST_F(DicoHarvest, DestroyingAKeptOpenDictionaryClosesOnlyItsOwnFile) {
    Put("xw.str", "215 \"Attention\"\n");
    d_.HarvestScript(Engine("xw.str").c_str());
    ASSERT_EQ(d_.Save(Engine("k.lng").c_str()), 1);
    DICO e;
    e.Init();
    ASSERT_EQ(e.Load(Engine("k.lng").c_str(), 1), 1);
    // The handle is copied before Destroy so that it can be tested afterwards.
    HFILE own = e.file;
    e.Destroy();
    EXPECT_EQ(_lclose(own), HFILE_ERROR); // already closed
    HFILE h = _lopen(Engine("k.lng").c_str(), OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    DICO f;
    f.Init();
    // Here the dictionary borrows a handle opened by the caller. Success is 0, unlike Load, and
    // DICO_OWNSFILE stays clear, so Destroy leaves the handle open.
    ASSERT_EQ(f.ReadHeader(h, 1), 0);
    EXPECT_EQ(f.flags & DICO_OWNSFILE, 0);
    EXPECT_EQ(f.FindLineInLang("Attention", nullptr, -1), 0);
    f.Destroy();
    EXPECT_EQ(_lclose(h), 0); // the caller's handle stays the caller's
    // Editing calls refuse a kept-open dictionary.
    DICO g;
    g.Init();
    ASSERT_EQ(g.Load(Engine("k.lng").c_str(), 1), 1);
    EXPECT_FALSE(g.AddLanguage("DEU"));
    EXPECT_FALSE(g.SetStringFromLineRank(2, 0, "x"));
    EXPECT_FALSE(g.InsertEmptyLine(0));
    // Refusal is -1 here because 0 is a valid line number.
    EXPECT_EQ(g.InsertLine("", "Nouveau", nullptr), -1);
    // Saving is refused even to a different path.
    EXPECT_EQ(g.Save(Engine("k2.lng").c_str()), 0);
    g.Destroy();
}

} // namespace
