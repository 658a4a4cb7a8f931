// The scene settings text on its own: the 19 pairs as Save writes them, the blank and "%"
// escapes, and how a text read back from a scene is taken apart, damaged ones included.
#include "desktop/shell/scene_settings_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using dovrelia::ApplySceneSettingPairs;
using dovrelia::ParseSceneSettingsText;
using dovrelia::SceneSettingKey;
using dovrelia::SceneSettingPair;
using dovrelia::SceneSettings;
using dovrelia::SceneSettingsText;

// Save's example: the three linear boxes ticked, walls top and left, no section nor finish.
SceneSettings Example() {
    SceneSettings s;
    s.cornice = s.pelmet = s.plinth = 1;
    s.constraintsCatalog = "C";
    s.constraintsPassword = "1.2";
    s.appliancesCatalog = "A";
    s.appliancesPassword = "3";
    s.cabinetsCatalog = "K";
    s.cabinetsPassword = "4";
    s.worktopsCatalog = "W";
    s.worktopsPassword = "5";
    s.worktopSection = -1;
    s.worktopFamilyCode = "";
    s.worktopFinish = -1;
    s.worktopReference = "R";
    s.wallTop = 1;
    s.wallLeft = 1;
    return s;
}

const char* const kExampleText = "CO 1 CL 1 PL 1 CONSCAT C CONSPW 1.2 APPLCAT A APPLPW 3 CABCAT K "
                                 "CABPW 4 WTCAT W WTPW 5 WTSEC -1 WTFC  WTFIN -1 WTREF R CBT 1 "
                                 "CBR 0 CBB 0 CBL 1 ";

SceneSettings Read(const std::string& text, SceneSettings base = {}) {
    ApplySceneSettingPairs(base, ParseSceneSettingsText(text));
    return base;
}

std::vector<std::string> Keys(const std::vector<SceneSettingPair>& pairs) {
    std::vector<std::string> keys;
    for (const SceneSettingPair& p : pairs)
        keys.push_back(dovrelia::SceneSettingKeyName(p.key));
    return keys;
}

TEST(SceneSettingsText, WritesTheNineteenPairsInOrderEndingWithABlank) {
    EXPECT_EQ(SceneSettingsText(Example()), kExampleText);
    // Every key once, in the table's order.
    const std::vector<SceneSettingPair> pairs = ParseSceneSettingsText(kExampleText);
    EXPECT_EQ(Keys(pairs),
              (std::vector<std::string>{"CO", "CL", "PL", "CONSCAT", "CONSPW", "APPLCAT", "APPLPW",
                                        "CABCAT", "CABPW", "WTCAT", "WTPW", "WTSEC", "WTFC",
                                        "WTFIN", "WTREF", "CBT", "CBR", "CBB", "CBL"}));
    EXPECT_EQ(Read(kExampleText), Example());
}

TEST(SceneSettingsText, BlanksAndPercentsSurviveTheRoundTrip) {
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"Plan 60%", "Plan%2060%25"},     {"%20", "%2520"}, {"  ", "%20%20"}, {"100%", "100%25"},
        {"chêne clair", "chêne%20clair"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dovrelia::EscapeSettingValue(c.value), c.written) << c.value;
        EXPECT_EQ(dovrelia::UnescapeSettingValue(c.written), c.value) << c.value;
        SceneSettings s = Example();
        s.worktopReference = c.value;
        s.worktopFamilyCode = c.value;
        s.cabinetsPassword = c.value;
        const std::string text = SceneSettingsText(s);
        EXPECT_EQ(text.find(std::string(" WTREF ") + c.written + " CBT "), text.find(" WTREF "))
            << text;
        // Every pair after the value is still read: the walls come back too.
        EXPECT_EQ(Read(text), s) << text;
    }
    // A "%" that starts no escape stays as it is.
    const std::pair<const char*, const char*> read[] = {{"%", "%"},     {"%2", "%2"},
                                                        {"%21", "%21"}, {"50%x", "50%x"},
                                                        {"%%25", "%%"}, {"%2%20", "%2 "}};
    for (const auto& [text, value] : read)
        EXPECT_EQ(dovrelia::UnescapeSettingValue(text), value) << text;
}

TEST(SceneSettingsText, UnknownKeysOddWordsAndMissingPairs) {
    const SceneSettings base = Example();
    // A pair of no known key between two known ones is skipped with its value.
    SceneSettings read = Read("CABCAT K2 XX 9 WTREF R2 ", base);
    SceneSettings expected = base;
    expected.cabinetsCatalog = "K2";
    expected.worktopReference = "R2";
    EXPECT_EQ(read, expected);
    // An odd last word is ignored; the pairs before it apply.
    EXPECT_EQ(Keys(ParseSceneSettingsText("CO 0 CL")), std::vector<std::string>{"CO"});
    EXPECT_EQ(Read("CO 0 CL", base).pelmet, 1);
    // Empty, blank and one-word texts change nothing.
    for (const char* nothing : {"", " ", "CO", "   ", "co 0 cl 0 "}) {
        EXPECT_TRUE(ParseSceneSettingsText(nothing).empty()) << '"' << nothing << '"';
        EXPECT_EQ(Read(nothing, base), base) << '"' << nothing << '"';
    }
    // Two blanks in a row enclose an empty word, which shifts the pairing: "CO" takes "" as
    // its value (no number: skipped), then "1" is read as a key.
    EXPECT_EQ(Keys(ParseSceneSettingsText("CO  1 CL 0 ")), std::vector<std::string>{});
    // A key met twice: its last value.
    EXPECT_EQ(Read("WTFC A WTFC B ", base).worktopFamilyCode, "B");
}

TEST(SceneSettingsText, NumberPairsThatAreNoNumberAreSkipped) {
    const SceneSettings base = Example();
    const struct {
        const char* text;
        std::optional<int32_t> number; // nothing: the pair is skipped
    } cases[] = {
        {"WTSEC abc ", {}},
        {"WTSEC 2 ", 2},
        {"WTSEC -1 ", -1},
        {"WTSEC +2 ", 2},
        {"WTSEC 007 ", 7},
        {"WTSEC 2.5 ", {}},
        {"WTSEC  ", {}},
        {"WTSEC 99999999999 ", {}},
        {"WTSEC 2147483647 ", 2147483647},
        {"WTSEC -2147483648 ", INT32_MIN},
        {"WTSEC 2147483648 ", {}},
        {"WTSEC - ", {}},
        {"WTSEC 0x1 ", {}},
        {"CO 0 ", 0},
        {"CO 1 ", 1},
        // A check box takes 0 or 1 only.
        {"CO 2 ", {}},
        {"CO -1 ", {}},
        {"CL x ", {}},
        {"PL 1e0 ", {}},
        {"CBT 0 ", 0},
        {"CBR 1 ", 1},
        {"CBB 3 ", {}},
        {"CBL yes ", {}},
    };
    for (const auto& c : cases) {
        const std::vector<SceneSettingPair> pairs = ParseSceneSettingsText(c.text);
        ASSERT_EQ(pairs.size(), c.number ? 1u : 0u) << c.text;
        if (c.number) {
            EXPECT_EQ(pairs[0].number, c.number) << c.text;
        }
    }
    // The pairs around a skipped one apply.
    const SceneSettings read = Read("CO 0 WTSEC abc CBB 1 ", base);
    EXPECT_EQ(read.cornice, 0);
    EXPECT_EQ(read.worktopSection, base.worktopSection);
    EXPECT_EQ(read.wallBottom, 1);
}

TEST(SceneSettingsText, AFinishThatIsNoNumberChoosesTheFirst) {
    SceneSettings base = Example();
    base.worktopFinish = 4;
    const struct {
        const char* text;
        int finish;
    } cases[] = {{"WTFIN 3 ", 3},   {"WTFIN x ", 0},   {"WTFIN  ", 0},
                 {"WTFIN -1 ", -1}, {"WTFIN 1.5 ", 0}, {"CO 1 ", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text, base).worktopFinish, c.finish) << c.text;
    // The pair stays, without a number, so that the window knows a finish was named.
    const std::vector<SceneSettingPair> pairs = ParseSceneSettingsText("WTFIN x ");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].key, SceneSettingKey::WorktopFinish);
    EXPECT_FALSE(pairs[0].number);
}

// Damaged comments as a scene file may hold them: nothing but whole pairs of known keys comes
// out, and nothing reads past the text.
TEST(SceneSettingsText, DamagedTextsGiveOnlyWellFormedPairs) {
    const std::string embeddedNul("WTREF a\0b CO 0 ", 15);
    const std::string damaged[] = {
        embeddedNul,
        std::string(100000, ' '),
        std::string(5000, '%'),
        "WTREF %2",
        "WTREF %",
        "CBT 1 CBT",
        "\xff\xfe CO 1 \x80 ",
        std::string("CONSCAT ") + std::string(70000, 'x') + " ",
        "CO\t1 CL\n0 ",
    };
    for (const std::string& text : damaged) {
        const std::vector<SceneSettingPair> pairs = ParseSceneSettingsText(text);
        for (const SceneSettingPair& p : pairs) {
            if (dovrelia::IsCheckSetting(p.key)) {
                ASSERT_TRUE(p.number);
                EXPECT_TRUE(*p.number == 0 || *p.number == 1);
            }
        }
        SceneSettings s;
        ApplySceneSettingPairs(s, pairs);
    }
    // A NUL inside a value is part of that value, not its end.
    const std::vector<SceneSettingPair> nul = ParseSceneSettingsText(embeddedNul);
    ASSERT_EQ(nul.size(), 2u);
    EXPECT_EQ(nul[0].value, std::string("a\0b", 3));
    EXPECT_EQ(nul[1].key, SceneSettingKey::Cornice);
    EXPECT_EQ(ParseSceneSettingsText("WTREF %2")[0].value, "%2");
    EXPECT_EQ(ParseSceneSettingsText(std::string("CONSCAT ") + std::string(70000, 'x') + " ")[0]
                  .value.size(),
              70000u);
}

} // namespace
