// Markers of outside directives and the opening of item addresses: only web addresses reach
// the desktop's opener, with the values filled in percent-encoded.
#include "catalog_blocks_build.h"

#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_directives.h"
#include "engine/catalog/catalog_script.h"
#include "engine/catalog/catalog_wizards.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace cattest;

namespace {

// Tests how scripts and directives stored in catalogue blocks are read and acted on. Small
// catalogues are built in memory, scripts are stored as item texts, and the results are read back
// from names, descriptions, dictionary lines or a recording opener. The fixtures cover marker
// filling and address opening, names and descriptions composed from called blocks, and the removal
// and menu functions that search scripts. A separate test resolves programs and libraries against
// a temporary INI. The opener, the INI path and the module folder live outside the fixtures, so
// tests that set them must put them back.
class Directives : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        std::strncpy(c()->code, "CAT1", sizeof c()->code);
        cat_ = Category("C", "C");
        block_ = Block(cat_, "Base", 0x001C, -1, "B 60");
    }
    // The opener is set outside the fixture object, so it is cleared before its script is deleted;
    // otherwise a later test could call a program that no longer exists. dir_ stays empty unless
    // Recorder ran, and then there is no folder to remove.
    void TearDown() override {
        platform::SetShellOpener("");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        BlockCatalogue::TearDown();
    }
    void SetScript(const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        ASSERT_TRUE(text.AddString(script));
        ASSERT_EQ(c()->SetItemText(&text, kCatListBlocks, block_, kCellScript), 1);
        text.Destroy();
    }
    // An opener that appends its arguments, one a line, to a file.
    std::string Recorder() {
        const char* tmp = std::getenv("ORVEX_TEST_TMP");
        // The process number in the folder name keeps test processes running at the same time from
        // writing to each other's record.
        dir_ =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/directives-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir_);
        const std::string opener = dir_ + "/opener";
        // One argument a line shows whether an address arrived whole, and appending keeps earlier
        // openings visible. An unexpected opening therefore appears as an extra line instead of
        // being overwritten.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << dir_ << "/opened'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        platform::SetShellOpener(opener);
        return dir_ + "/opened";
    }
    static std::string WaitAndRead(const std::string& path) {
        // The opener runs as a separate process, so the record may appear after the call has
        // returned. The loop waits at most 500 times 10 ms, about 5 seconds. The shell creates the
        // file before printf writes to it, which is why a short pause follows before reading.
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int cat_ = 0;
    int block_ = 0;
    std::string dir_;
};

} // namespace

TEST_F(Directives, MarkersAreFilled) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"x?r=%code&l=%l", "x?r=B%2060&l=FRA"},
        {"%c/%CODE/%b", "CAT1/B%2060/B%2060"},
        {"%code%c", "B%2060CAT1"},
        {"%cx %", "CAT1x %"},
        {"plain", "plain"},
    };
    // The cases fix the matching order: "%code" has to be tried before "%c", or the first would
    // give "CAT1ode". Names match in either case, the space of "B 60" becomes "%20" and gives
    // "B%2060", and a lone "%" stays as it is.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        char text[256] = {};
        std::strncpy(text, k.text, sizeof text - 1);
        ASSERT_EQ(c()->ExpandDirectiveMarkers(text, 9, -1, block_), 1);
        EXPECT_STREQ(text, k.want);
    }
    // The result never runs past its 256 characters.
    char longText[256];
    std::memset(longText, 0, sizeof longText);
    // 120 markers take 240 characters and would grow to 480, as "%c" gives the four characters of
    // "CAT1". The result must stop at 255 plus the closing zero.
    for (int i = 0; i < 120; ++i)
        std::strcat(longText, "%c");
    ASSERT_EQ(c()->ExpandDirectiveMarkers(longText, 9, -1, block_), 1);
    EXPECT_EQ(std::strlen(longText), 255u);
    EXPECT_EQ(c()->ExpandDirectiveMarkers(nullptr, 9, -1, block_), 0);
}

TEST_F(Directives, WebAddresses) {
    struct Case {
        const char* url;
        int ok;
    } cases[] = {{"http://example.com/a", 1},
                 {"HTTPS://example.com", 1},
                 {"file:///etc/passwd", 0},
                 {"docs/a.pdf", 0},
                 {"/etc/passwd", 0},
                 {"http://", 0},
                 {"http:///x", 0},
                 {"https://ex ample.com", 0},
                 {"javascript:alert(1)", 0},
                 {"", 0}};
    for (const Case& k : cases)
        EXPECT_EQ(CATALOG_IsWebAddress(k.url), k.ok) << k.url;
}

TEST_F(Directives, OnlyWebAddressesAreOpened) {
    const std::string opened = Recorder();
    SetScript("@url(\"file:///etc/%code\")");
    // A result of 1 means that the script has a readable address directive, not that something was
    // opened. The file and relative addresses return 1 too, and the record read below shows that
    // neither reached the opener.
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    SetScript("@url(\"docs/%code.pdf\")");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    SetScript("@url(\"https://example.com/p?r=%code;x\")");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 1, 0), 1); // test only: nothing opens
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 1);
    // One line is expected after four calls that returned 1. Percent-encoding touches the
    // filled-in code alone: the ";" written in the script reaches the opener unchanged.
    EXPECT_EQ(WaitAndRead(opened), "https://example.com/p?r=B%2060;x\n");

    // Here the result is 0 because no address can be read: the first script has no directive and
    // the second never closes its string.
    SetScript("A B");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 0);
    SetScript("@url(\"http://unclosed");
    EXPECT_EQ(c()->OpenItemUrl(9, -1, block_, 0, 0, 0), 0);
}

namespace {

// Blocks "Meuble bas" (MB) and "Porte" (P) with descriptions, a catalogue dictionary with every
// language: English has both names, German only the first; Italian is empty.
class ScriptTexts : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
        base_ = Block(cat_, "Meuble bas", 0x001C, -1, "MB");
        door_ = Block(cat_, "Porte", 0x001C, -1, "P");
        scripted_ = Block(cat_, "", 0x001C, -1, "S");
        SetText(base_, 23, "Caisson 60\r\nsur pieds");
        SetText(door_, 23, " - porte pleine");
        DICO& d = c()->dico;
        // The languages must be there before Translate stores texts in them. Those that get no
        // text, such as 5, remain empty, which the tests use to check that empty languages are
        // skipped.
        ASSERT_TRUE(d.AddMissingLanguages());
        Translate("Meuble bas", {{2, "Base"}, {3, "Unterschrank"}});
        Translate("Porte", {{2, "Door"}});
        Translate("Caisson 60\r\nsur pieds", {{2, "Cabinet 60\r\non feet"}});
        Translate(" - porte pleine", {{2, " - solid door"}});
    }
    void SetText(int block, int type, const char* value) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        ASSERT_TRUE(text.AddString(value));
        ASSERT_EQ(c()->SetItemText(&text, kCatListBlocks, block, type), 1);
        text.Destroy();
    }
    std::string Text(int block, int type) { return ItemText(c(), 9, block, type); }
    std::string Name(int block) {
        return std::string(
                   static_cast<const char*>(c()->UseList(kCatListBlockNames)->UseItem(block)), 0,
                   30)
            .c_str();
    }
    // Clears 31 bytes before copying at most 30, so the name ends in a zero and keeps no tail of a
    // longer one. It writes to the stored record directly, so the dictionary line of the old name
    // is left as it was.
    void SetName(int block, const char* name) {
        char* stored = static_cast<char*>(c()->UseList(kCatListBlockNames)->UseItem(block));
        std::memset(stored, 0, 31);
        std::strncpy(stored, name, 30);
    }
    void Translate(const char* key, std::initializer_list<std::pair<int, const char*>> texts) {
        DICO& d = c()->dico;
        // The line is created under its key first, because the translations are then stored by
        // looking that key up.
        ASSERT_GE(d.InsertLine(nullptr, key, nullptr), 0);
        for (const auto& [language, text] : texts)
            ASSERT_TRUE(d.SetStringFromKey(language, key, text));
    }
    // The translation of a key in a language: "<none>" without a line for the key.
    std::string In(int language, const std::string& key) {
        const DICO& d = c()->dico;
        const int line = d.FindLineInLang(key.c_str(), nullptr, -1);
        if (line < 0) return "<none>";
        LIST out;
        out.Create(64, 1);
        d.GetStringFromLineRank(language, line, &out);
        std::string s = out.count > 0 ? static_cast<const char*>(out.UseItem(0)) : "";
        out.Destroy();
        // A loosely equal key may answer: only the exact one counts.
        LIST k;
        k.Create(64, 1);
        d.GetStringFromLineRank(d.keyLang, line, &k);
        const std::string found = k.count > 0 ? static_cast<const char*>(k.UseItem(0)) : "";
        k.Destroy();
        return found == key ? s : "<none>";
    }
    int cat_ = 0, base_ = 0, door_ = 0, scripted_ = 0;
};

} // namespace

// Every non-empty language of the dictionary gets the scripted texts, built from the
// translations of the called blocks' texts; an untranslated part gives nothing.
TEST_F(ScriptTexts, EveryLanguageOfTheDictionary) {
    // The two 1s ask for the name and the description, and -1 asks for the dictionary's languages
    // as well as the stored texts. Descriptions are joined on their first line: " - porte pleine"
    // follows "Caisson 60", and "sur pieds" stays below as the second line.
    ASSERT_EQ(c()->SetScriptTexts("MB P", scripted_, 1, 1, -1), 1);
    EXPECT_EQ(Name(scripted_), "Meuble basPorte");
    EXPECT_EQ(Text(scripted_, 23), "Caisson 60 - porte pleine\r\nsur pieds");
    EXPECT_EQ(In(2, "Meuble basPorte"), "BaseDoor");
    EXPECT_EQ(In(3, "Meuble basPorte"), "Unterschrank");
    EXPECT_EQ(In(2, "Caisson 60 - porte pleine\r\nsur pieds"),
              "Cabinet 60 - solid door\r\non feet");
    EXPECT_TRUE(c()->dico.IsLangEmpty(5)); // Italian was empty and stays so

    // Only the language asked: the stored texts stay, the German line changes.
    SetName(base_, "Meuble");
    Translate("Meuble", {{3, "Schrank"}});
    // A full rebuild would now name the block "MeublePorte". With language 3 alone the stored name
    // stays, so the German text is still filed under "Meuble basPorte". "Porte" has no German
    // text, which leaves just "Schrank".
    ASSERT_EQ(c()->SetScriptTexts("MB P", scripted_, 1, 1, 3), 1);
    EXPECT_EQ(Name(scripted_), "Meuble basPorte");
    EXPECT_EQ(In(3, "Meuble basPorte"), "Schrank");
    EXPECT_EQ(In(2, "Meuble basPorte"), "BaseDoor");
}

// NTRAD on the first call keeps the script to the catalogue's language; NTC and NTL keep a
// call out of the name or the description.
TEST_F(ScriptTexts, CallFlags) {
    ASSERT_EQ(c()->SetScriptTexts("MB(NTRAD) P", scripted_, 1, 1, -1), 1);
    EXPECT_EQ(Name(scripted_), "Meuble basPorte");
    // The empty string shows that the new name did get a dictionary line, but without an English
    // text. Asking for English by number, as the next call does, does not override the flag
    // either.
    EXPECT_EQ(In(2, "Meuble basPorte"), "");
    ASSERT_EQ(c()->SetScriptTexts("MB(NTRAD) P", scripted_, 1, 1, 2), 1);
    EXPECT_EQ(In(2, "Meuble basPorte"), "");
    ASSERT_EQ(c()->SetScriptTexts("@var(\"LG\"=5) MB(NTRAD) P", scripted_, 1, 1, -1), 1);
    EXPECT_EQ(In(2, "Meuble basPorte"), ""); // directives do not count as the first call

    // A block called later gives just the first line of its description. In "P MB" the line "sur
    // pieds" is therefore lost, while in "MB P" it is kept because MB starts the description.
    struct Case {
        const char* script;
        const char* name;
        const char* description;
    } cases[] = {
        {"MB(NTC) P", "Porte", "Caisson 60 - porte pleine\r\nsur pieds"},
        {"MB P(NTL)", "Meuble basPorte", "Caisson 60\r\nsur pieds"},
        {"MB(NTL) P", "Meuble basPorte", "porte pleine"}, // a leading " - " goes
        {"P MB", "PorteMeuble bas", "porte pleineCaisson 60"},
        {"&MB P", "Porte", "porte pleine"}, // prefixed calls do not count
        {"XX P", "Porte", "porte pleine"},  // nor calls of unknown blocks
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(c()->SetScriptTexts(k.script, scripted_, 1, 1, 1), 1);
        EXPECT_EQ(Name(scripted_), k.name);
        EXPECT_EQ(Text(scripted_, 23), k.description);
    }
}

// A name that grows past 30 characters keeps a cut part while more than four characters are
// left; a catalogue in language 20 puts the parts in front; the blocks of a category whose
// name begins with '@' keep the leading " - ".
TEST_F(ScriptTexts, LengthOrderAndCategory) {
    SetName(base_, "Caisson bas de cuisine"); // 22 characters
    SetName(door_, "Porte de face");          // 13: cut to the 8 left
    // The first name leaves 30 - 22 = 8 characters. That is more than four, so "Porte de face" is
    // cut to "Porte de" rather than dropped, and the name is then exactly full.
    ASSERT_EQ(c()->SetScriptTexts("MB P", scripted_, 1, 1, 1), 1);
    EXPECT_EQ(Name(scripted_), "Caisson bas de cuisinePorte de");
    ASSERT_EQ(c()->SetScriptTexts("MB P P", scripted_, 1, 1, 1), 1);
    EXPECT_EQ(Name(scripted_), "Caisson bas de cuisinePorte de"); // nothing left for the third

    SetName(base_, "Meuble bas");
    SetName(door_, "Porte");
    c()->language = 20;
    // The parts go in front while the script is still read from left to right. MB remains the
    // first call and keeps its second line, even though P's text ends up before it. The joined
    // line starts as " - porte pleineCaisson 60" and then loses its leading " - ".
    ASSERT_EQ(c()->SetScriptTexts("MB P", scripted_, 1, 1, 20), 1);
    EXPECT_EQ(Name(scripted_), "PorteMeuble bas");
    EXPECT_EQ(Text(scripted_, 23), "porte pleineCaisson 60\r\nsur pieds");
    // The order of the parts follows the catalogue's language, so it is put back before the next
    // checks.
    c()->language = 1;

    const int at = Category("@Eléments", "E");
    const int inAt = Block(at, "", 0x001C, -1, "S2");
    ASSERT_EQ(c()->SetScriptTexts("P", inAt, 1, 1, 1), 1);
    EXPECT_EQ(Text(inAt, 23), " - porte pleine");
}

// The dictionary line of the old name moves to the new one, so that its translations stay.
TEST_F(ScriptTexts, OldDictionaryLinesMoveToTheNewTexts) {
    SetName(scripted_, "Ancien nom");
    Translate("Ancien nom", {{2, "Old name"}, {4, "Oude naam"}});
    // Asks for the name alone, in language 1. The other languages are not rebuilt, so the Dutch
    // text found under the new name can only have come from the old line, since neither called
    // block has one.
    ASSERT_EQ(c()->SetScriptTexts("MB P", scripted_, 1, 0, 1), 1);
    EXPECT_EQ(Name(scripted_), "Meuble basPorte");
    EXPECT_EQ(In(2, "Ancien nom"), "<none>");
    EXPECT_EQ(In(4, "Meuble basPorte"), "Oude naam");
    EXPECT_EQ(Text(scripted_, 23), ""); // the description was not asked

    // Damaged or missing input changes nothing.
    EXPECT_EQ(c()->SetScriptTexts(nullptr, scripted_, 1, 1, -1), 0);
    EXPECT_EQ(c()->SetScriptTexts("MB", -1, 1, 1, -1), 0);
    EXPECT_EQ(c()->SetScriptTexts("MB", c()->UseList(kCatListBlocks)->count, 1, 1, -1), 0);
    // A string left open in the arguments is not a reason to refuse: the call still returns 1,
    // unlike the null script and the ranks outside the list above.
    EXPECT_EQ(c()->SetScriptTexts("MB(TC=\"x", scripted_, 1, 1, 1), 1);
    EXPECT_EQ(Name(scripted_).size() <= 30, true);
}

// Texts still as the script gives them are refreshed; those the user changed are left alone.
TEST_F(ScriptTexts, StateAndRefresh) {
    // Cell 24 holds the block's script. The state and refresh calls take no script argument, so
    // they depend on this cell being filled first.
    SetText(scripted_, 24, "MB P");
    int name = -1, description = -1;
    ASSERT_EQ(c()->GetScriptTextsState(scripted_, &name, &description), 1);
    EXPECT_EQ(name, 1);
    EXPECT_EQ(description, 1);

    SetName(scripted_, "Mon meuble");
    ASSERT_EQ(c()->GetScriptTextsState(scripted_, &name, &description), 1);
    EXPECT_EQ(name, 0);
    EXPECT_EQ(description, 1);
    SetName(scripted_, "");
    SetText(scripted_, 23, "");
    ASSERT_EQ(c()->GetScriptTextsState(scripted_, &name, &description), 1);
    EXPECT_EQ(name, 1); // empty texts count as scripted
    EXPECT_EQ(description, 1);

    SetName(scripted_, "Mon meuble");
    ASSERT_EQ(c()->RefreshScriptTexts(scripted_, -1), 1);
    EXPECT_EQ(Name(scripted_), "Mon meuble");
    EXPECT_EQ(Text(scripted_, 23), "Caisson 60 - porte pleine\r\nsur pieds");
    EXPECT_EQ(In(2, "Mon meuble"), "<none>");
    EXPECT_EQ(In(2, "Caisson 60 - porte pleine\r\nsur pieds"),
              "Cabinet 60 - solid door\r\non feet");

    EXPECT_EQ(c()->GetScriptTextsState(-1, &name, &description), 0);
    // The previous call left 1 here, so the 0 proves that a refused rank also resets the output
    // instead of leaving an old state behind.
    EXPECT_EQ(name, 0);
    EXPECT_EQ(c()->RefreshScriptTexts(c()->UseList(kCatListBlocks)->count, -1), 0);
}

// "%l" gives the three-letter code of the dictionary's current language.
TEST_F(ScriptTexts, LanguageMarker) {
    struct Case {
        int language;
        const char* want;
    } cases[] = {{1, "FRA"}, {2, "ENG"}, {3, "DEU"}, {99, "FRA"}};
    for (const Case& k : cases) {
        // The marker follows the dictionary's current language, not the language field of the
        // catalogue. A number without a known code, here 99, falls back to "FRA".
        c()->dico.curLang = k.language;
        char text[256] = "l=%l";
        ASSERT_EQ(c()->ExpandDirectiveMarkers(text, 9, -1, base_), 1);
        EXPECT_EQ(std::string(text), std::string("l=") + k.want) << k.language;
    }
    c()->dico.curLang = 1;
}

namespace {

class ScriptBlocks : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        own_ = Category("C", "C");
    }
    // Returns the result instead of asserting, so that callers can check it themselves, and frees
    // the text whether or not it could be stored.
    int SetScript(int block, const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int ok =
            text.AddString(script) && c()->SetItemText(&text, kCatListBlocks, block, kCellScript);
        text.Destroy();
        return ok;
    }
    // Gives the codes in list order, so one comparison shows both which blocks survived a removal
    // and that their order did not change.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        for (int b = 0; b < c()->UseList(kCatListBlocks)->count; ++b) {
            char code[80] = {};
            c()->GetItemCode(code, kCatListBlocks, b, 0, sizeof code);
            out.push_back(code);
        }
        return out;
    }
    int own_ = 0;
};

} // namespace

// Standard blocks stay while an item uses them or a script of the catalogue's own blocks
// calls them; scripts of standard blocks do not keep what they call.
TEST_F(ScriptBlocks, UnusedStandardBlocksAreRemoved) {
    const int ownBlock = Block(own_, "Own", 0x001C, -1, "O");
    const int standard = Category("Standard", "@S");
    for (const char* code : {"SA", "SB", "SE", "SF", "SD"})
        Block(standard, code, 0x001C, -1, code);
    // SD is created last on purpose, which makes it the final block of the list. SE and SF must
    // exist before its script names them.
    const int sd = c()->UseList(kCatListBlocks)->count - 1;
    ASSERT_EQ(SetScript(sd, "!SE SF"), 1); // SE becomes a component of SD
    ASSERT_EQ(SetScript(ownBlock, "SB !SD"), 1);
    ASSERT_EQ(c()->IsItemStandard(kCatListBlocks, sd), 1);
    ASSERT_EQ(c()->IsItemStandard(kCatListBlocks, ownBlock), 0);

    // The own script calls SB and SD, which keeps both, and SE stays as a component of SD. SF is
    // named only in the script of SD, a standard block, and SA is named nowhere, so these two go.
    EXPECT_EQ(c()->RemoveUnusedStandardBlocks(), 2);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"O", "SB", "SE", "SD"}));
    EXPECT_EQ(c()->RemoveUnusedStandardBlocks(), 0); // nothing more to remove

    // Own blocks are never removed, used or not.
    Block(own_, "Spare", 0x001C, -1, "SP");
    EXPECT_EQ(c()->RemoveUnusedStandardBlocks(), 0);
    EXPECT_EQ(Codes().size(), 5u);
}

// The menu of scripts continuing a choice of blocks: the models named next (once each, by
// name), then the blocks whose next word names no model.
TEST_F(ScriptBlocks, ScriptMenu) {
    const int a = Block(own_, "A", 0x001C, -1, "A");
    const int b = Block(own_, "B", 0x001C, -1, "B");
    const int zeta = Model("MZ", 0);
    const int alpha = Model("MA", 0);
    // MZ is created before MA but is named "Zeta", so creation order and name order differ. The
    // expected list can then only come from sorting by name.
    std::strcpy(static_cast<char*>(c()->UseList(kCatListModels)->UseItem(zeta)), "Zeta");
    std::strcpy(static_cast<char*>(c()->UseList(kCatListModels)->UseItem(alpha)), "Alpha");
    struct Script {
        const char* text;
        int block = -1;
    } scripts[] = {{"// /A /MZ"},   {"// /A /MA"}, {"// /a /mz extra"},
                   {"// /A /Q"},    {"// /B /MA"}, {"//  /A /MA"},
                   {"x // /A /MA"}, {"// /A"},     {"// /A /B /MA"}};
    for (Script& s : scripts) {
        s.block = Block(own_, "menu", 0x001C, -1, "");
        ASSERT_EQ(SetScript(s.block, s.text), 1);
    }
    LIST out;
    out.Create(8, 4);
    const int one[] = {a};
    // The result counts the models alone, although the list receives five items: two models, then
    // three blocks. The caller needs it to tell where the models end, since both kinds are stored
    // as plain ranks. "/mz" matches "MZ" in spite of its case and adds no second entry. Script 3
    // names no model, script 7 ends after "/A", and in script 8 the next word is the block "/B".
    ASSERT_EQ(c()->ListScriptMenu(&out, 1, one), 2);
    std::vector<int32_t> got(static_cast<const int32_t*>(out.UseItems()),
                             static_cast<const int32_t*>(out.UseItems()) + out.count);
    EXPECT_EQ(got, (std::vector<int32_t>{alpha, zeta, scripts[3].block, scripts[7].block,
                                         scripts[8].block}));

    const int two[] = {a, b};
    // The same list is used again and must hold one item afterwards, so earlier contents are
    // replaced, not extended. With A and B chosen, only script 8 continues the pair, and it names
    // MA.
    ASSERT_EQ(c()->ListScriptMenu(&out, 2, two), 1);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(*static_cast<const int32_t*>(out.UseItem(0)), alpha);

    LIST shorts;
    // The list's item size decides how ranks are written: 4 bytes above, 2 bytes here. A size of 3
    // is refused below.
    shorts.Create(8, 2);
    const int onlyB[] = {b};
    ASSERT_EQ(c()->ListScriptMenu(&shorts, 1, onlyB), 1);
    ASSERT_EQ(shorts.count, 1);
    EXPECT_EQ(*static_cast<const int16_t*>(shorts.UseItem(0)), alpha);

    // Bad arguments.
    LIST wrong;
    wrong.Create(8, 3);
    EXPECT_EQ(c()->ListScriptMenu(&wrong, 1, one), -1);
    EXPECT_EQ(c()->ListScriptMenu(nullptr, 1, one), -1);
    // The array holds a single rank, so a count of 9 has to be refused before the array is read.
    EXPECT_EQ(c()->ListScriptMenu(&out, 9, one), -1);
    EXPECT_EQ(c()->ListScriptMenu(&out, 1, nullptr), -1);
    const int missing[] = {c()->UseList(kCatListBlocks)->count};
    EXPECT_EQ(c()->ListScriptMenu(&out, 1, missing), -1);
    wrong.Destroy();
    shorts.Destroy();

    out.Destroy();
}

// Outside directives run only what the engine INI names, resolved in the configured folders.
TEST(OutsideDirectives, AllowListResolvesOrRefuses) {
    const std::string folder = testsupport::MakeTestFolder("allow");
    const std::string bin = Slash(folder) + "bin";
    const std::string engine = Slash(folder) + "engine";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(engine);
    const auto exe = [&](const std::string& name, bool executable) {
        testsupport::WriteHostFile(bin + "/" + name, "#!/bin/sh\n");
        std::filesystem::permissions(bin + "/" + name, executable
                                                           ? std::filesystem::perms::owner_all
                                                           : std::filesystem::perms::owner_read);
    };
    exe("kitplan", true);
    exe("tool", true);
    exe("plain", false);
    exe("other", true);
    testsupport::WriteHostFile(Slash(folder) + "outside", "#!/bin/sh\n");
    std::filesystem::permissions(Slash(folder) + "outside", std::filesystem::perms::owner_all);
    // The link has a listed name and sits inside the program folder, but its target lies outside.
    // It tests that the resolved location counts, not just the name.
    std::filesystem::create_symlink(Slash(folder) + "outside", bin + "/linked");
    testsupport::WriteHostFile(engine + "/libkitwiz.so", "x");

    const std::string ini = Slash(folder) + "engine.ini";
    // The list mixes ";" and "," as separators and has an entry with ".exe", which must still
    // match the plain file "tool". "missing" is listed without a file, while "other" has a file
    // but is not listed, so the two kinds of refusal can be told apart.
    testsupport::WriteHostFile(ini, "[Wizards]\nPrograms=kitplan; tool.exe, missing;linked;plain\n"
                                    "ProgramDir=" +
                                        bin + "\nAllowed=kitwiz.Wizard;gone.Wizard\n");
    // The INI path and the module folder apply beyond this test. The old path is kept here and
    // both are reset at the end, before the temporary folder is deleted.
    const std::string keep = INIFILE_Get();
    INIFILE_Set(ini.c_str());
    orvex::SetEngineModuleFolder(engine.c_str());

    // The errors show the order of the checks. The form of the name comes first, so a path is
    // invalid even when it leads to a listed program. Then comes the list, and last the file. In
    // "kitplan;rm -rf x" the first word is "kitplan;rm", which is not listed. For libraries, the
    // part of "kitwiz.Wizard" before the dot is what counts, and "kitwiz.dll" is looked up as
    // "libkitwiz.so" in the module folder.
    struct Case {
        int kind;
        const char* text;
        uint32_t error;
        const char* file; // expected file name of the resolved path
        std::vector<std::string> arguments;
    } cases[] = {
        {kTokExe, "kitplan 12 \"a b\" x", 0, "kitplan", {"12", "a b", "x"}},
        {kTokExe, "KITPLAN.EXE", 0, "kitplan", {}},
        {kTokExe, "\"tool\"", 0, "tool", {}},
        {kTokExe, "bin\\kitplan", ERROR_INVALID_NAME, "", {}},
        {kTokExe, "../bin/kitplan", ERROR_INVALID_NAME, "", {}},
        {kTokExe, "..kitplan", ERROR_INVALID_NAME, "", {}},
        {kTokExe, "C:kitplan", ERROR_INVALID_NAME, "", {}},
        {kTokExe, "   ", ERROR_INVALID_NAME, "", {}},
        {kTokExe, "other", ERROR_ACCESS_DENIED, "", {}},
        {kTokExe, "kitplan;rm -rf x", ERROR_ACCESS_DENIED, "", {}},
        {kTokExe, "missing", ERROR_FILE_NOT_FOUND, "", {}},
        {kTokExe, "linked", ERROR_FILE_NOT_FOUND, "", {}}, // a link out of the folder
        {kTokExe, "plain", ERROR_FILE_NOT_FOUND, "", {}},  // not a program
        {kTokDll, "kitwiz.dll", 0, "libkitwiz.so", {}},
        {kTokWizard, "\"KitWiz\"", 0, "libkitwiz.so", {}},
        {kTokDll, "other.dll", ERROR_ACCESS_DENIED, "", {}},
        {kTokDll, "sub\\kitwiz.dll", ERROR_INVALID_NAME, "", {}},
        {kTokDll, "gone.dll", ERROR_FILE_NOT_FOUND, "", {}},
        {kTokUrl, "kitplan", ERROR_INVALID_PARAMETER, "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        WIZARDTARGET t;
        EXPECT_EQ(WIZARD_ResolveDirective(k.kind, k.text, &t), k.error == 0 ? 1 : 0);
        EXPECT_EQ(t.error, k.error);
        // A refusal must leave the path empty, so that a caller who ignores the result has nothing
        // to run, and must give a message to show.
        if (k.error) {
            EXPECT_TRUE(t.path.empty());
            EXPECT_FALSE(t.message.empty());
            continue;
        }
        EXPECT_TRUE(std::filesystem::path(t.path).is_absolute());
        EXPECT_EQ(std::filesystem::path(t.path).filename().string(), k.file);
        EXPECT_EQ(t.arguments, k.arguments);
    }
    EXPECT_EQ(WIZARD_ResolveDirective(kTokExe, nullptr, nullptr), 0);

    // Without the key nothing runs.
    testsupport::WriteHostFile(ini, "[Wizards]\nProgramDir=" + bin + "\n");
    WIZARDTARGET t;
    // The INI was rewritten under the same path without being set again, so the resolver has to
    // see the new contents. "kitplan" resolved a moment ago and is now denied, because a missing
    // list allows nothing.
    EXPECT_EQ(WIZARD_ResolveDirective(kTokExe, "kitplan", &t), 0);
    EXPECT_EQ(t.error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(WIZARD_ResolveDirective(kTokDll, "kitwiz.dll", &t), 0);

    orvex::SetEngineModuleFolder(nullptr);
    INIFILE_Set(keep.c_str());
    std::filesystem::remove_all(folder);
}

// Damaged script texts give texts within their sizes, or a refusal, never a crash.
TEST_F(ScriptTexts, DamagedScripts) {
    const std::string base =
        "@var(\"LG\"=5) MB(TC=\"Bas %L mm\", L=LG, NTRAD) [P P](TL=\"x\") // c";
    // The fixed seed gives the same damaged scripts on a repeated run, and the trace in the loop
    // prints the script that failed.
    std::mt19937 rng(148);
    for (int round = 0; round < 200; ++round) {
        std::string s = base;
        // The rounds take turns: four bytes overwritten, a cut at a random length that may be 0,
        // and oversized input. The overwritten bytes are 1 to 255, never zero, so the text is not
        // shortened by accident. The last kind has 400 to 799 letters in one argument, far beyond
        // the 30 characters of a name, and up to 99 open brackets.
        switch (round % 3) {
        case 0:
            for (int k = 0; k < 4; ++k)
                s[rng() % s.size()] = char(1 + rng() % 255);
            break;
        case 1:
            s.resize(rng() % s.size());
            break;
        default:
            s = "MB(TC=\"" + std::string(400 + rng() % 400, char('A' + rng() % 26)) + "%L/" +
                std::string(rng() % 50, '9') + "\") " + std::string(rng() % 100, '(');
        }
        SCOPED_TRACE(s);
        // The result is ignored because both success and refusal are allowed for a damaged script.
        // What matters is the state of the block afterwards.
        c()->SetScriptTexts(s.c_str(), scripted_, 1, 1, -1);
        EXPECT_LE(Name(scripted_).size(), 30u);
        // Storing the damaged script in the block makes the state, refresh and menu calls below
        // read it too, not just the direct call above.
        SetText(scripted_, 24, s.c_str());
        int name = -1, description = -1;
        c()->GetScriptTextsState(scripted_, &name, &description);
        // Both values start at -1, so 0 or 1 shows that the call set the name state even for a
        // script it could not read.
        EXPECT_TRUE(name == 0 || name == 1);
        c()->RefreshScriptTexts(scripted_, -1);
        LIST out;
        out.Create(8, 4);
        const int one[] = {base_};
        // One unreadable script among the catalogue's blocks must not make the whole menu fail:
        // the arguments are valid, so -1 would be wrong here.
        EXPECT_GE(c()->ListScriptMenu(&out, 1, one), 0);
        out.Destroy();
    }
}
