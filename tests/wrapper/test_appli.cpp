// The class Appli on the demo installation, through the engine.
#include "tests/wrapper/wrapper_test_util.h"

using namespace wrappertest;

namespace {

// Drives the Appli object by method name inside a session that SetUp starts on it, and checks its
// answers against fixed values or against engine exports called directly with the same session id.
// SetUp stops at a null object or a session id of 0, because the tests pass both on without
// looking again. A refusal by the engine mostly shows as an empty text, 0 or false with S_OK,
// while a missing export shows as an exception.
class Appli : public WrapperTest {
  protected:
    void SetUp() override {
        WrapperTest::SetUp();
        appli_ = Make(u"Orvantis.Appli");
        ASSERT_NE(appli_, nullptr);
        id_ = StartSession(appli_);
        ASSERT_NE(id_, 0);
    }
    // These three settings take no session id, so ending the session is not relied on to undo
    // them. They are put back while the object is still there, before the base class tears down.
    void TearDown() override {
        Call(appli_, u"SetSessionTimeout", {L(0)});
        Call(appli_, u"SetRootDirectory", {S("")});
        Call(appli_, u"ShowMessages", {B(true)});
        WrapperTest::TearDown();
    }
    IDispatch* appli_ = nullptr;
    LONG id_ = 0;
};

TEST_F(Appli, LanguageOfASessionAndTranslations) {
    Answer set = Call(appli_, u"SetLanguage", {L(id_), S("FRA")});
    ASSERT_EQ(set.hr, S_OK);
    EXPECT_EQ(set.Bool(), VARIANT_TRUE);
    EXPECT_EQ(Call(appli_, u"GetLanguage", {L(id_)}).Text(), "FRA");
    // The engine hands back a copy of an unknown text: the method answers none.
    Answer unknown =
        Call(appli_, u"GetTranslatedText", {L(id_), S("Texte que personne ne traduit")});
    ASSERT_EQ(unknown.hr, S_OK);
    EXPECT_EQ(unknown.Text(), "");
    // A language code of seven characters fits the method's buffer.
    ASSERT_EQ(Call(appli_, u"SetLanguage", {L(id_), S("ENGLISH")}).Bool(), VARIANT_TRUE);
    // All seven characters must come back, which shows that the answer is not cut to the three of
    // "FRA".
    EXPECT_EQ(Call(appli_, u"GetLanguage", {L(id_)}).Text(), "ENGLISH");
    EXPECT_EQ(Call(appli_, u"GetLanguage", {L(123456)}).Text(), "");
}

TEST_F(Appli, CallParametersOfASessionNotStartedOnABlock) {
    // The call itself succeeds and the refusal is in its value, so S_OK and VARIANT_FALSE are
    // checked separately.
    Answer a = Call(appli_, u"SetCallParamsInfo", {L(id_), S("x"), L(5)});
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Bool(), VARIANT_FALSE);
    EXPECT_EQ(Call(appli_, u"GetCallParamsWindow", {L(id_)}).Long(), 0);
    EXPECT_EQ(Call(appli_, u"StartSessionFromCallParams", {L(0x1234)}).Long(), 0);
}

TEST_F(Appli, SwitchesAnswerTrue) {
    for (auto [name, arg] :
         {std::pair{u"SetSessionTimeout", L(5)}, std::pair{u"ShowMessages", L(0)}}) {
        Answer a = Call(appli_, name, {arg});
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.Bool(), VARIANT_TRUE);
    }
    Answer root = Call(appli_, u"SetRootDirectory", {S(EngineFile("x"))});
    ASSERT_EQ(root.hr, S_OK);
    EXPECT_EQ(root.Bool(), VARIANT_TRUE);
}

TEST_F(Appli, CatalogueFilesByName) {
    const std::string demo = EngineFile("DEMO.CAT"), demo2 = EngineFile("DEMO2.CAT");
    const std::string name = Call(appli_, u"CatalogGetName", {S(demo)}).Text();
    const std::string name2 = Call(appli_, u"CatalogGetName", {S(demo2)}).Text();
    EXPECT_NE(name, "");
    EXPECT_NE(name2, "");
    // The pattern "@n;" gives each catalogue's name followed by a semicolon, the last one too:
    // names A and B make "A;B;". The test therefore needs exactly these two catalogues, in this
    // order.
    EXPECT_EQ(Call(appli_, u"GetCatalogsList", {L(id_), B(true), S("@n;")}).Text(),
              name + ";" + name2 + ";");
    // Bound by name: an engine without the export answers the binding error instead.
    auto aa1001 = Engine<int (*)(int32_t, const char*, int, int, int, const char*, const char*,
                                 const char*, char*, int)>("AA1001");
    if (aa1001) {
        EXPECT_EQ(Call(appli_, u"CatalogGetSectionsList",
                       {L(id_), S(EngineFile("NONE.CAT")), B(true), S("@n;")})
                      .Text(),
                  "");
        EXPECT_NE(
            Call(appli_, u"CatalogGetSectionsList", {L(id_), S("DEMO.CAT"), B(true), S("@n;")})
                .Text(),
            "");
        // Section 1 of the class is the engine's section 0.
        char blocks[32000] = {};
        ASSERT_EQ(aa1001(id_, "DEMO.CAT", 2, 0, -1, "", "", "@n;", blocks, sizeof blocks), 1);
        EXPECT_EQ(
            Call(appli_, u"CatalogGetBlocksList", {L(id_), S("DEMO.CAT"), L(1), B(true), S("@n;")})
                .Text(),
            blocks);
    } else {
        // 0x8007007F is Windows error 127, procedure not found, as an HRESULT. It comes before any
        // look at the file, so a catalogue that does not exist makes no difference.
        for (const char16_t* m : {u"CatalogGetSectionsList", u"CatalogGetModelsList"})
            EXPECT_EQ(Call(appli_, m, {L(id_), S(EngineFile("NONE.CAT")), B(true), S("@n;")})
                          .exception.scode,
                      SCODE(0x8007007F));
    }
}

TEST_F(Appli, FinishCodeAndNameAndALongFinishConfiguration) {
    auto cg0007 = Engine<int (*)(int32_t, const char*, int16_t, int, char*, char*)>("CG0007");
    ASSERT_NE(cg0007, nullptr);
    int type = -1;
    char code[255] = {}, name[255] = {};
    // The first of these types that has a finish at rank 0 serves the whole test; if the engine
    // knows none, type stays -1 and the assertion below stops the test.
    for (int t : {10000, 10001, 10002, 20000, 20001, 20002})
        if (cg0007(id_, "DEMO.CAT", int16_t(t), 0, code, name)) {
            type = t;
            break;
        }
    ASSERT_GE(type, 0);
    EXPECT_EQ(
        Call(appli_, u"CatalogGetFinishCodeAndName", {L(id_), S("DEMO.CAT"), L(type), L(0)}).Text(),
        std::string(code) + ";;" + name);
    EXPECT_EQ(
        Call(appli_, u"CatalogGetFinishCodeAndName", {L(id_), S("DEMO.CAT"), L(type), L(5000)})
            .Text(),
        "");

    // Lists longer than 255 characters reach the engine whole and come back whole.
    auto cg0003 = Engine<int (*)(int32_t, const char*, char*, char*, int, int)>("CG0003");
    ASSERT_NE(cg0003, nullptr);
    std::string types, finishes;
    // Each type has five digits and a comma, so 50 entries make exactly 300 characters; the
    // finishes below, two characters each, need 150 entries.
    while (types.size() < 300)
        types += std::to_string(type) + ",";
    while (finishes.size() < 300)
        finishes += "0,";
    // The engine takes both lists through writable pointers and its results are read from the same
    // buffers. The zero fill ends the copied texts, and the method below gets the untouched
    // originals.
    std::vector<char> t(40000, 0), f(40000, 0);
    std::copy(types.begin(), types.end(), t.begin());
    std::copy(finishes.begin(), finishes.end(), f.begin());
    const int ok = cg0003(id_, "DEMO.CAT", t.data(), f.data(), -1, 0);
    Answer a = Call(appli_, u"CatalogModifyFinishesConfig",
                    {L(id_), S("DEMO.CAT"), S(types), S(finishes), L(0), L(0)});
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Text(), ok ? std::string(t.data()) + ";;" + f.data() : "");
    if (ok) {
        EXPECT_GT(a.Text().size(), 255u) << a.Text(); // not cut at the 255 of a fixed buffer
    }
}

TEST_F(Appli, AMissingExportRaisesItsErrorAndDoesNothing) {
    auto debug = Engine<int (*)(int)>("A10015");
    ASSERT_NE(debug, nullptr);
    // From here to debug(0) the checks are EXPECTs, which do not leave the function, so a failed
    // one cannot skip switching this off again.
    debug(1);
    const std::string before = ReadFile(EngineFile("zarsdk.txt"));
    Answer a = Call(appli_, u"InsertMenuItem",
                    {L(id_), S("Item"), L(2), L(65), S("icon.bmp"), L(1), L(1), S("lib.dll"),
                     S("Class"), S("Run")});
    EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(a.exception.scode, SCODE(0x8007007F));
    EXPECT_NE(a.Description().find("APP_InsertMenuItem"), std::string::npos) << a.Description();
    EXPECT_EQ(platform::com::AnsiFromBstr(a.exception.bstrSource), "Orvantis");
    EXPECT_EQ(ReadFile(EngineFile("zarsdk.txt")), before);
    // The argument list must fit the method, one text for the conversion and ten values for the
    // menu item, or the call could be refused for its count before the export is looked up.
    for (const char16_t* m : {u"InsertTessarkMenuItem", u"CatalogConvertToCCA"}) {
        Answer b = Call(appli_, m,
                        m[0] == u'C' ? std::vector<VARIANT>{S("DEMO.CAT")}
                                     : std::vector<VARIANT>{L(id_), S("Item"), L(2), L(65), S(""),
                                                            L(1), L(1), S(""), S(""), S("")});
        EXPECT_EQ(b.exception.scode, SCODE(0x8007007F));
    }
    debug(0);
}

TEST_F(Appli, ArgumentsThatDoNotConvertAreRefused) {
    // Both refusals are the call's own HRESULT, not an exception raised by the method.
    Answer a = Call(appli_, u"GetLanguage", {S("not a number")});
    EXPECT_EQ(a.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(appli_, u"GetLanguage", {}).hr, DISP_E_BADPARAMCOUNT);
}

} // namespace
