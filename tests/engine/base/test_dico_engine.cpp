// The engine dictionary: dico.lng beside the engine, kept open; translated resource strings,
// messages and INI values; the user's language; the debug harvest.
#include "test_dico_support.h"

#include "engine/base/msg.h"
#include "engine/base/resources/string_table.h"
#include "platform/kernel/profile.h"

#include <sys/stat.h>

using dicotest::Build;
using dicotest::DicoTest;
using dicotest::Int32At;

namespace {

// Exercises the dictionary that turns French source texts into the user's language, through the
// free functions the engine calls. A test that needs data writes dico.lng first, because the file
// is read on first use; it then picks a language and reads texts through the string, message or
// INI functions. Ranks follow the column order: 0 is the identifier, 1 French, 2 English, 3
// German. The dictionary, its current language and the debug switch sit behind those functions as
// shared state, so the order of calls matters.
class EngineDico : public DicoTest {
  protected:
    // dico.lng in the engine folder: French keys with English and German strings.
    void WriteEngineDico() {
        DICO d;
        // The empty German cells matter: they let a test tell a real German text from the English
        // one used in its place.
        Build(d, {"Ident", "FRA", "ENG", "DEU"},
              {{"215", "Attention", "Warning", "Achtung"},
               {"211", "Disque plein.\nFaites de la place !", "Disk full.\nMake room!", ""},
               {"", "Chapitre", "Chapter", "Kapitel"},
               {"", "Façades", "Fronts", ""},
               {"", "%d objets dans %s", "%s holds %d objects", ""},
               {"", "Texte", "Text", "Text"}});
        ASSERT_EQ(d.Save(Engine("dico.lng").c_str()), 1);
        d.Destroy();
    }
};

TEST_F(EngineDico, LoadedOnFirstUseAndKeptOpen) {
    WriteEngineDico();
    DICO* d = DU1();
    // Comparing the masked value with the whole mask demands all three flags at once; a plain
    // non-zero test would pass with just one of them.
    EXPECT_EQ(d->flags & (DICO_FILEOPEN | DICO_OWNSFILE | DICO_LOADED),
              DICO_FILEOPEN | DICO_OWNSFILE | DICO_LOADED);
    // The count is 29 although only four columns were named above, so a rank can be valid without
    // having any text.
    EXPECT_EQ(d->langs.count, 29);
    EXPECT_EQ(DICO_GetCurLang(), 1);
    // Both setters return the rank that was current before the call, not the new one: 1 (French)
    // here, then 2 (English) when German is chosen below.
    EXPECT_EQ(DICO_SetCurLangFromCode("ENG"), 1);
    EXPECT_STREQ(DUCLC1(), "ENG");
    char out[64];
    DICO_TranslateString("Chapitre", out, sizeof out);
    EXPECT_STREQ(out, "Chapter");
    // A key with no line is copied out unchanged, so callers can show the result without checking
    // whether a translation was found.
    DICO_TranslateString("Inconnu", out, sizeof out);
    EXPECT_STREQ(out, "Inconnu");
    EXPECT_EQ(DICO_SetCurLang(3), 2);
    DICO_TranslateString("Façades", out, sizeof out); // no German: English
    EXPECT_STREQ(out, "Fronts");
}

TEST_F(EngineDico, WithoutAFileTextsStayAsGiven) {
    char out[64];
    DICO_TranslateString("Chapitre", out, sizeof out);
    EXPECT_STREQ(out, "Chapitre");
    EXPECT_EQ(DICO_GetCurLang(), -1);
    EXPECT_STREQ(DUCLC1(), "");
    // The flag is set even though no file was found: it records that loading was done, not that it
    // produced any lines.
    EXPECT_TRUE(DU1()->flags & DICO_LOADED);
}

TEST_F(EngineDico, ResourceStringsAndMessagesAreTranslated) {
    WriteEngineDico();
    char out[64];
    // The return value is the length without the terminator: 9 for "Attention", then 7 for
    // "Warning" once English is current.
    EXPECT_EQ(ILS(0, 215, out, sizeof out), 9);
    EXPECT_STREQ(out, "Attention");
    DICO_SetCurLang(2);
    EXPECT_EQ(ILS(0, 215, out, sizeof out), 7);
    EXPECT_STREQ(out, "Warning");
    // This variant ignores the current language, still English here, and gives the French resource
    // text.
    EXPECT_EQ(ILSWT(0, 215, out, sizeof out), 9);
    EXPECT_STREQ(out, "Attention");
    // Identifier 0 gives length 0 and also empties the buffer, which still held "Attention" from
    // the call before.
    EXPECT_EQ(ILS(0, 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // A size of 3 leaves room for two characters and the terminator, and the result counts what
    // was copied, not the full text.
    EXPECT_EQ(ILS(0, 3000 + 134, out, 3), 2); // cut to the buffer
    EXPECT_STREQ(out, "Te");
    // The low modules reach the same loader through the hooks.
    EXPECT_EQ(orvex::LoadResourceString(0, 215, out, sizeof out), 7);
    EXPECT_STREQ(out, "Warning");
    // Both parts of the box go through the dictionary: the text is the English of the "Disque
    // plein" line and the caption that of "Attention".
    MSG_InternalError(0, nullptr, 2004, nullptr);
    auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Disk full.\nMake room!");
    EXPECT_EQ(log[0].caption, "Warning");
}

TEST_F(EngineDico, ATranslationAskingForOtherArgumentsIsNotUsedToFormat) {
    WriteEngineDico();
    DICO_SetCurLang(2);
    // The English line for this key is "%s holds %d objects", with the arguments swapped.
    // Formatting it with 4 and "plan" would read the number as a string pointer, so the French
    // format has to be used although English is current.
    static const orvex::StringEntry own[] = {{5003, "%d objets dans %s"}};
    orvex::RegisterModuleStrings(80, own, 1);
    MSG_Dlg(0, orvex::kMbOk, "c", 80, 5003, 4, "plan");
    // The table is withdrawn before the assertions, since a failing ASSERT leaves the function at
    // once and would skip it.
    orvex::RegisterModuleStrings(80, nullptr, 0);
    auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "4 objets dans plan");
}

TEST_F(EngineDico, ReloadReplacesTheEngineDictionary) {
    WriteEngineDico();
    // Loads dico.lng first, so that the reload has a dictionary in place to replace.
    DU1();
    DICO other;
    Build(other, {"Ident", "FRA", "ENG"}, {{"", "Chapitre", "Section"}});
    ASSERT_EQ(other.Save(Engine("other.lng").c_str()), 1);
    other.Destroy();
    EXPECT_EQ(DICO_ReloadEngineDictionary(Engine("other.lng").c_str()), 1);
    // English is chosen after the reload, so the setting applies to the dictionary now in use.
    DICO_SetCurLang(2);
    char out[64];
    DICO_TranslateString("Chapitre", out, sizeof out);
    EXPECT_STREQ(out, "Section");
}

TEST_F(EngineDico, DebugSwitchHarvestsMissingKeysUntil200000Bytes) {
    WriteEngineDico();
    DICO_SetCurLang(2);
    orvex::SetDicoDebugSwitch(1);
    char out[64];
    DICO_TranslateString("Absent", out, sizeof out);
    DICO_TranslateString("Absent", out, sizeof out);
    DICO_TranslateString("Chapitre", out, sizeof out); // found: not harvested
    // Each miss appends the key and its terminator, repeats included: 2 x 7 = 14 bytes. The
    // explicit length is needed because the string would otherwise end at the first zero byte.
    EXPECT_EQ(Bytes("debug.lng"), std::string("Absent\0Absent\0", 14));
    // The limit is checked before writing, not after. At 199999 bytes the first "Encore" still
    // goes in and brings the file to 200006; the second finds it over 200000 and is dropped.
    Put("debug.lng", std::string(199999, 'x'));
    DICO_TranslateString("Encore", out, sizeof out); // still below the limit
    DICO_TranslateString("Encore", out, sizeof out);
    EXPECT_EQ(Bytes("debug.lng").size(), 199999u + 7u);
    orvex::SetDicoDebugSwitch(0);
    DICO_TranslateString("Rien", out, sizeof out);
    EXPECT_EQ(Bytes("debug.lng").size(), 199999u + 7u);
}

// Every look-up that misses is logged, whether or not its caller collects a translation;
// an empty key and a key that is found are not.
TEST_F(EngineDico, DebugSwitchLogsEveryMissedLookUp) {
    WriteEngineDico();
    DICO_SetCurLang(2);
    orvex::SetDicoDebugSwitch(1);
    DICO* d = DU1();
    EXPECT_LT(d->FindLine("SansListe", nullptr), 0);
    EXPECT_LT(d->FindLineInLang("AucuneLangue", nullptr, -1), 0);
    LIST out;
    out.Create(16, 1);
    EXPECT_LT(d->FindLineInLang("AvecListe", &out, -1), 0);
    EXPECT_LT(d->FindLine("", nullptr), 0);
    EXPECT_GE(d->FindLine("Chapitre", nullptr), 0);
    out.Destroy();
    orvex::SetDicoDebugSwitch(0);
    // 10 + 13 + 10 = 33 bytes, each key with its terminator, in the order of the look-ups.
    EXPECT_EQ(Bytes("debug.lng"), std::string("SansListe\0AucuneLangue\0AvecListe\0", 33));
}

TEST_F(EngineDico, SelectingTheLanguageStoresItAndKeepsTheFileTime) {
    WriteEngineDico();
    struct stat before {};
    ASSERT_EQ(stat(Host("dico.lng").c_str(), &before), 0);
    // st_mtime is compared in whole seconds, so without this pause a rewritten file could show the
    // same time and the check below would prove nothing.
    sleep(1);
    std::string ini = Engine("engine.ini");
    WritePrivateProfileStringA("Langue", "Langue", "DEU", ini.c_str());
    WritePrivateProfileStringA("Langue", "Debug", "1", ini.c_str());
    // Rank -1 leaves the choice to the INI file, where DEU gives 3. The same call also reads the
    // Debug value and sets the switch.
    EXPECT_EQ(DSAL1(-1, ini.c_str(), "Langue", "Langue"), 3);
    EXPECT_EQ(orvex::DicoDebugSwitch(), 1);
    // The chosen rank is written into dico.lng itself, as the integer at byte 28.
    EXPECT_EQ(Int32At(Bytes("dico.lng"), 28), 3);
    struct stat after {};
    ASSERT_EQ(stat(Host("dico.lng").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    char out[64];
    DICO_TranslateString("Chapitre", out, sizeof out);
    EXPECT_STREQ(out, "Kapitel");
    // An explicit rank wins over the INI file, which was given DEU above.
    EXPECT_EQ(DSAL1(2, ini.c_str(), "Langue", "Langue"), 2);
    EXPECT_EQ(Int32At(Bytes("dico.lng"), 28), 2);
}

TEST_F(EngineDico, LanguageFromWindowsWhenTheIniHasNone) {
    std::string ini = Engine("engine.ini");
    struct Case {
        const char* windows;
        int rank;
    } cases[] = {{"FRA", 1},  {"DEU", 3}, {"CSY", 9}, {"ZHH", 16}, {"ZHM", 16},
                 {"ESM", 25}, {"ESN", 6}, {"ESP", 6}, {"PTB", 13}, {"XXX", 2}};
    DICO d;
    d.Init();
    for (const Case& c : cases) {
        WriteProfileStringA("Intl", "sLanguage", c.windows);
        // No language has been written to the INI file yet, and the loop relies on SelectLanguage
        // not storing one there: otherwise the second case would read back FRA and return 1
        // instead of 3. An unknown Windows code such as XXX ends at 2, English.
        EXPECT_EQ(d.SelectLanguage(-1, ini.c_str(), "Langue", "Langue"), c.rank) << c.windows;
    }
    // Lower case is accepted: "nld" is found as rank 4 and takes precedence over the Windows
    // setting.
    WritePrivateProfileStringA("Langue", "Langue", "nld", ini.c_str());
    EXPECT_EQ(d.SelectLanguage(-1, ini.c_str(), "Langue", "Langue"), 4);
    WritePrivateProfileStringA("Langue", "Langue", "???", ini.c_str());
    EXPECT_EQ(d.SelectLanguage(-1, ini.c_str(), "Langue", "Langue"), 2); // XXX from Windows
    d.Destroy();
}

TEST_F(EngineDico, ChtBecomesChsOnceOnAChineseSimplifiedWindows) {
    std::string ini = Engine("engine.ini");
    WriteProfileStringA("Intl", "sLanguage", "CHS");
    WritePrivateProfileStringA("Langue", "Langue", "CHT", ini.c_str());
    DICO d;
    d.Init();
    // The INI file asks for CHT, rank 16, but Windows is CHS, so the result is 22. The call also
    // rewrites the INI value and sets CHS_OK, which keeps the switch from happening a second time.
    EXPECT_EQ(d.SelectLanguage(-1, ini.c_str(), "Langue", "Langue"), 22);
    char value[16];
    GetPrivateProfileStringA("Langue", "Langue", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "CHS");
    EXPECT_EQ(GetPrivateProfileIntA("Langue", "CHS_OK", 0, ini.c_str()), 1u);
    // Once marked, a CHT chosen again stays CHT.
    WritePrivateProfileStringA("Langue", "Langue", "CHT", ini.c_str());
    EXPECT_EQ(d.SelectLanguage(-1, ini.c_str(), "Langue", "Langue"), 16);
    d.Destroy();
}

TEST_F(EngineDico, IniValuesOfTranslatedKeysAreTranslatedBeforeTheirComma) {
    WriteEngineDico();
    DICO_SetCurLang(2);
    std::string ini = Engine("topics.ini");
    WritePrivateProfileStringA("Topics", "Topic1", "Chapitre,3", ini.c_str());
    WritePrivateProfileStringA("Topics", "Topic2", "Texte,4", ini.c_str());
    WritePrivateProfileStringA("Chapitre", "Level1", "Façades,12", ini.c_str());
    WritePrivateProfileStringA("Chapitre", "Other", "Façades,12", ini.c_str());
    char out[64];
    // Only the part before the comma is looked up; ",3" is put back after it, giving 9 characters.
    EXPECT_EQ(IGPPS("Topics", "Topic1", "", out, sizeof out, ini.c_str()), 9);
    EXPECT_STREQ(out, "Chapter,3");
    // A Level key named by the translated topic reads the topic's own section.
    IGPPS("Chapter", "Level1", "", out, sizeof out, ini.c_str());
    EXPECT_STREQ(out, "Fronts,12");
    // The dictionary does have "Façades", but "Other" is not a translated key, so the value comes
    // back as written.
    IGPPS("Chapitre", "Other", "", out, sizeof out, ini.c_str());
    EXPECT_STREQ(out, "Façades,12");
    IGPPWT("Topics", "Topic1", "", out, sizeof out, ini.c_str());
    EXPECT_STREQ(out, "Chapitre,3");
    // Key names match in either case, and a number may follow the name.
    EXPECT_TRUE(INIFILE_IsTranslatedKey("heading2"));
    EXPECT_TRUE(INIFILE_IsTranslatedKey("SUBTYPE"));
    EXPECT_FALSE(INIFILE_IsTranslatedKey("Name"));
    EXPECT_FALSE(INIFILE_IsTranslatedKey(nullptr));
}

TEST_F(EngineDico, TheEngineFileCanBeSavedOverWhileKeptOpen) {
    WriteEngineDico();
    DICO_SetCurLang(2);
    DICO copy;
    copy.Init();
    // The null path stands for the engine's own dico.lng, and 0 asks for a copy that is not kept
    // open, since a kept-open dictionary refuses edits.
    ASSERT_EQ(copy.Load(nullptr, 0), 1);
    copy.SetStringFromKey(2, "Chapitre", "Section");
    EXPECT_EQ(copy.Save(nullptr), 1);
    copy.Destroy();
    EXPECT_EQ(orvex::MessageBoxLog().size(), 0u);
    // The engine's dictionary was loaded before the save, so it is read again to pick up the new
    // text.
    DICO_ReloadEngineDictionary(nullptr);
    DICO_SetCurLang(2);
    char out[32];
    DICO_TranslateString("Chapitre", out, sizeof out);
    EXPECT_STREQ(out, "Section");
}

TEST_F(EngineDico, StartupInstallsTheEmptyDictionaryAndShutdownClosesIt) {
    WriteEngineDico();
    // Opens the file, so that the deletion below really depends on the shutdown having closed it.
    DU1();
    orvex::DicoShutdown();
    // The file is closed: it can be replaced at once.
    EXPECT_TRUE(DeleteFileA(Engine("dico.lng").c_str()));
    orvex::DicoStartup();
    EXPECT_EQ(DU1()->langs.count, 0);
}

} // namespace
