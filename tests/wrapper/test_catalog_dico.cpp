// The classes Catalog and Dico on the demo installation, through the engine.
#include "tests/wrapper/wrapper_test_util.h"

using namespace wrappertest;
using platform::com::AnsiFromBstr;

namespace {

// Calls the Catalog object on DEMO.CAT, which SetUp loads into the session because the table and
// dictionary methods name only the session and not a file. Expected values come mostly from the
// engine's exports called directly on that session, which shows where the class shifts a rank and
// where it passes one through.
class CatalogClass : public WrapperTest {
  protected:
    void SetUp() override {
        WrapperTest::SetUp();
        appli_ = Make(u"Orvantis.Appli");
        catalog_ = Make(u"Orvantis.Catalog");
        ASSERT_NE(catalog_, nullptr);
        id_ = StartSession(appli_);
        ASSERT_NE(id_, 0);
        ASSERT_EQ(Call(catalog_, u"FileLoad", {L(id_), S("DEMO.CAT"), S("")}).Bool(), VARIANT_TRUE);
    }
    IDispatch* appli_ = nullptr;
    IDispatch* catalog_ = nullptr;
    LONG id_ = 0;
};

TEST_F(CatalogClass, RanksCountFromOneAndFailuresKeepTheirValues) {
    EXPECT_EQ(Call(catalog_, u"TableGetLineRankFromCode",
                   {L(id_), L(1), L(0), L(1), S("absent"), B(false)})
                  .Long(),
              0);
    // The class's 0 and 1 are the engine's -1 and 0 here, and the answer is shifted too: a line at
    // engine rank 0 is answered as 1, which leaves 0 free to mean not found.
    auto ct0011 = Engine<int (*)(int32_t, int, int, int, const char*, int)>("CT0011");
    const int bas = ct0011(id_, 1, -1, 0, "BAS", 0);
    ASSERT_GE(bas, 0);
    EXPECT_EQ(
        Call(catalog_, u"TableGetLineRankFromCode", {L(id_), L(1), L(0), L(1), S("BAS"), B(false)})
            .Long(),
        bas + 1);
    // A count is not a rank, so the engine's failure value of -1 must come through without one
    // being added.
    EXPECT_EQ(Call(catalog_, u"TableGetLinesNb", {L(id_), L(99), L(0)}).Long(), -1);
    auto ct0004 = Engine<int (*)(int32_t, int, int)>("CT0004");
    for (int table : {1, 2, 3, 8})
        EXPECT_EQ(Call(catalog_, u"TableGetLinesNb", {L(id_), L(table), L(0)}).Long(),
                  ct0004(id_, table, -1))
            << table;
    EXPECT_EQ(Call(catalog_, u"AddArticle",
                   {L(id_), S("NOBLOCK"), S("REF1"), L(0), L(600), L(580), L(720), L(100)})
                  .Long(),
              0);
    Answer line = Call(catalog_, u"TableGetLine", {L(id_), L(8), L(0), L(1)});
    // Fields are separated by tabs and empty ones keep theirs, so this line has six fields, of
    // which the fourth and fifth are empty.
    EXPECT_EQ(line.Text(), "ALBA\t0\tAlba\t\t\t3");
}

TEST_F(CatalogClass, InformationAndTheDictionary) {
    EXPECT_EQ(Call(catalog_, u"GetInfo", {L(id_), L(10)}).Text(), "");
    EXPECT_NE(Call(catalog_, u"GetInfo", {L(id_), L(0)}).Text(), "");
    ASSERT_EQ(Call(catalog_, u"DicoUpdate", {L(id_)}).Bool(), VARIANT_TRUE);
    auto cd0003 = Engine<int (*)(int32_t, int, const char*, char*, int)>("CD0003");
    char first[32768] = {};
    ASSERT_EQ(cd0003(id_, 0, "ENG", first, sizeof first), 1);
    // Dictionary ranks are not shifted, unlike the table ranks: 0 means the first line to the
    // class and to the engine alike.
    EXPECT_EQ(Call(catalog_, u"DicoGetStringFromLineRank", {L(id_), L(0), S("ENG")}).Text(), first);
    EXPECT_EQ(Call(catalog_, u"DicoGetStringFromKey", {L(id_), S("Clé absente"), S("ENG")}).Text(),
              "Clé absente");
    EXPECT_GT(Call(catalog_, u"DicoGetLinesNb", {L(id_)}).Long(), 0);
}

TEST_F(CatalogClass, FileSaveRaisesTheMissingEntryPointAndKeepsTheFile) {
    const std::string before = ReadFile(EngineFile("DEMO.CAT"));
    // Without this check, two failed reads could compare equal below and prove nothing about the
    // file.
    ASSERT_FALSE(before.empty());
    Answer a = Call(catalog_, u"FileSave", {L(id_), S(EngineFile("DEMO.CAT"))});
    EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(a.exception.scode, SCODE(0x8007007F));
    EXPECT_NE(a.Description().find("CF0002"), std::string::npos);
    EXPECT_EQ(ReadFile(EngineFile("DEMO.CAT")), before);
    for (const char16_t* m : {u"IsLoaded", u"TableSelectionGetFirstLineRank",
                              u"TableSelectionGetLinesNb", u"GetActiveTable"})
        EXPECT_EQ(Call(catalog_, m, {L(id_)}).exception.scode, SCODE(0x8007007F));
    EXPECT_EQ(Call(catalog_, u"TableGetActiveLineRank", {L(id_), L(1)}).exception.scode,
              SCODE(0x8007007F));
}

// Works on a dictionary that SetUp creates empty in the session, with French as the language of
// its keys. The Appli object serves only to start the session, so no field keeps it.
class DicoClass : public WrapperTest {
  protected:
    void SetUp() override {
        WrapperTest::SetUp();
        dico_ = Make(u"Orvantis.Dico");
        id_ = StartSession(Make(u"Orvantis.Appli"));
        ASSERT_NE(id_, 0);
        // Keys in French; the English texts are the translations.
        ASSERT_EQ(Call(dico_, u"FileNew", {L(id_), S("FRA")}).Bool(), VARIANT_TRUE);
    }
    // SetStringFromKey with its three texts in the caller's by-reference variables.
    Answer SetStringFromKeyByRef(BSTR* key, BSTR* language, BSTR* text) {
        // The call may replace the strings in the three variables, so the caller must free what
        // they hold afterwards, not the pointers it first allocated.
        return Call(dico_, u"SetStringFromKey",
                    {L(id_), platform::com::MakeRef(VT_BSTR, key),
                     platform::com::MakeRef(VT_BSTR, language),
                     platform::com::MakeRef(VT_BSTR, text)});
    }
    IDispatch* dico_ = nullptr;
    LONG id_ = 0;
};

TEST_F(DicoClass, LinesAndTranslationsWithTheCallersVariables) {
    EXPECT_EQ(Call(dico_, u"InsertLine", {L(id_), S("ID1"), S("clé")}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(Call(dico_, u"GetStringFromKey", {L(id_), S("absente"), S("FRA")}).Text(), "absente");
    // By-reference strings: the engine's 8-bit copies come back into the variables.
    BSTR key = SysAllocString(u"clé"), language = SysAllocString(u"ENG"),
         text = SysAllocString(u"Ωmega");
    Answer set = SetStringFromKeyByRef(&key, &language, &text);
    ASSERT_EQ(set.hr, S_OK);
    EXPECT_EQ(set.Bool(), VARIANT_TRUE);
    // The engine's 8-bit code page has no Ω, which becomes a question mark, but it has é, so the
    // key comes back unchanged.
    EXPECT_EQ(std::u16string(text), u"?mega");
    EXPECT_EQ(std::u16string(key), u"clé");
    EXPECT_EQ(Call(dico_, u"GetStringFromKey", {L(id_), S("clé"), S("ENG")}).Text(), "?mega");
    for (BSTR b : {key, language, text})
        SysFreeString(b);
    // A file saved and loaded again.
    const std::string file = EngineFile("wrapper_dico.lng");
    ASSERT_EQ(Call(dico_, u"FileSave", {L(id_), S(file)}).Bool(), VARIANT_TRUE);
    // A new dictionary between saving and loading drops the lines in memory, so the translation
    // found afterwards can only have come from the file.
    ASSERT_EQ(Call(dico_, u"FileNew", {L(id_), S("FRA")}).Bool(), VARIANT_TRUE);
    ASSERT_EQ(Call(dico_, u"FileLoad", {L(id_), S(file)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(Call(dico_, u"GetStringFromKey", {L(id_), S("clé"), S("ENG")}).Text(), "?mega");
    std::filesystem::remove(file);
    EXPECT_EQ(Call(dico_, u"FileLoad", {L(id_), S(EngineFile("absent.lng"))}).Bool(),
              VARIANT_FALSE);
}

TEST_F(DicoClass, TheKeyLanguagesTextGoesThroughTheCodePageBothWays) {
    ASSERT_EQ(Call(dico_, u"InsertLine", {L(id_), S("ID1"), S("clé")}).Bool(), VARIANT_TRUE);
    BSTR key = SysAllocString(u"clé"), language = SysAllocString(u"FRA"),
         text = SysAllocString(u"Ωmega");
    // Here the text is set in the language of the keys themselves. The key variable must still
    // hold "clé" afterwards, even though the text stored under it has changed.
    Answer set = SetStringFromKeyByRef(&key, &language, &text);
    ASSERT_EQ(set.hr, S_OK);
    EXPECT_EQ(std::u16string(text), u"?mega"); // the engine's copy, converted back
    EXPECT_EQ(std::u16string(key), u"clé");
    EXPECT_EQ(std::u16string(language), u"FRA");
    for (BSTR b : {key, language, text})
        SysFreeString(b);
}

} // namespace
