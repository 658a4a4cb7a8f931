// The scene settings text: the program's own choices that the engine does not keep (the four
// catalogues and their stored passwords, the linear-article boxes, the worktop section, family,
// finish and reference, the four wall boxes), kept in the scene's comment as one line of
// "KEY value " pairs. A blank inside a value is written "%20" and a "%" is written "%25", so a
// value never breaks the pairing of the words after it. Plain C++, so that a fuzz target reads
// it as the program does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovrelia {

// The pairs, in the order the text holds them.
enum class SceneSettingKey {
    Cornice,
    Pelmet,
    Plinth,
    ConstraintsCatalog,
    ConstraintsPassword,
    AppliancesCatalog,
    AppliancesPassword,
    CabinetsCatalog,
    CabinetsPassword,
    WorktopsCatalog,
    WorktopsPassword,
    WorktopSection,
    WorktopFamilyCode,
    WorktopFinish,
    WorktopReference,
    WallTop,
    WallRight,
    WallBottom,
    WallLeft,
};
constexpr int kSceneSettingsCount = 19;

// The key as the text writes it ("CO", "CONSCAT", "CBL").
const char* SceneSettingKeyName(SceneSettingKey key);
// The key of a word, compared exactly; nothing for a word that is no key.
std::optional<SceneSettingKey> SceneSettingKeyOf(std::string_view word);

// Whether the key's value is a whole number (the boxes, the section and the finish indexes).
bool IsNumberSetting(SceneSettingKey key);
// Whether the key's value is a check box's value (0 or 1).
bool IsCheckSetting(SceneSettingKey key);

// What Save writes: the check boxes' values (0 or 1), the list indexes (-1 for none) and the
// texts as the program holds them (UTF-8).
struct SceneSettings {
    int32_t cornice = 0, pelmet = 0, plinth = 0;
    std::string constraintsCatalog, constraintsPassword;
    std::string appliancesCatalog, appliancesPassword;
    std::string cabinetsCatalog, cabinetsPassword;
    std::string worktopsCatalog, worktopsPassword;
    int32_t worktopSection = -1;
    std::string worktopFamilyCode;
    int32_t worktopFinish = -1;
    std::string worktopReference;
    int32_t wallTop = 0, wallRight = 0, wallBottom = 0, wallLeft = 0;

    bool operator==(const SceneSettings&) const = default;
};

// A value as the text holds it: "%" as "%25", a blank as "%20".
std::string EscapeSettingValue(std::string_view value);
// The value back: "%20" and "%25" decoded from left to right, in one pass (so "%2520" gives
// "%20"); any other "%" stays as it is.
std::string UnescapeSettingValue(std::string_view text);

// The 19 pairs in order, each followed by one blank (so the text ends with a blank); numbers in
// decimal, an empty text as nothing between two blanks.
std::string SceneSettingsText(const SceneSettings& settings);

// One pair read back: its key, its decoded value, and the value as a whole number when it is
// one (decimal digits after an optional sign, within 32 bits).
struct SceneSettingPair {
    SceneSettingKey key;
    std::string value;
    std::optional<int32_t> number;
};

// The pairs of a text, in its order: the text split at every single blank, the words taken two
// by two from the first while a value word exists (an odd last word is ignored). A word that is
// no key is skipped with its value. A number key whose value is no whole number is skipped,
// and so is a check box's value other than 0 or 1, except the worktop finish: its pair stays,
// without a number, since a finish that is no number chooses the first one.
std::vector<SceneSettingPair> ParseSceneSettingsText(std::string_view text);

// Applies the pairs onto `settings` in order (a key met twice: its last value); a finish pair
// without a number gives 0. What no pair names keeps its value.
void ApplySceneSettingPairs(SceneSettings& settings, const std::vector<SceneSettingPair>& pairs);

} // namespace dovrelia
