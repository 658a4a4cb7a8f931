/*
 * Turns a SceneSettings into one line of text and back. Writing goes through SceneSettingsText,
 * which escapes the texts and joins them to their keys. Reading takes two steps:
 * ParseSceneSettingsText splits, decodes and filters the words into pairs, then
 * ApplySceneSettingPairs writes those pairs over settings the caller supplies, so the caller's
 * values serve as the defaults. The enum's order ties everything together, because a key's number
 * is its index in the name table and in the list of written values.
 */
#include "desktop/shell/scene_settings_text.h"

#include <limits>

namespace dovrelia {

namespace {

// Indexed by SceneSettingKey, so the order must be the enum's. A new key needs its place in the
// enum, here and in the values of SceneSettingsText, and the count raised; an entry out of place
// would store a value under another key's name.
constexpr std::array<const char*, kSceneSettingsCount> kKeyNames = {
    "CO",   "CL",    "PL",   "CONSCAT", "CONSPW", "APPLCAT", "APPLPW", "CABCAT", "CABPW", "WTCAT",
    "WTPW", "WTSEC", "WTFC", "WTFIN",   "WTREF",  "CBT",     "CBR",    "CBB",    "CBL",
};

// Decimal digits after an optional sign, within 32 bits.
std::optional<int32_t> WholeNumber(std::string_view text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // An empty text or a lone sign is no number.
    if (at == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        // The limit inside the loop is one above the largest int32_t, so that the digits of
        // "-2147483648" get through. The sign is applied afterwards, and the range test below then
        // refuses "2147483648" without a minus.
        value = value * 10 + (c - '0');
        // Past 32 bits already: no need to read on into an overflow.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

std::string Number(int32_t value) {
    return std::to_string(value);
}

} // namespace

const char* SceneSettingKeyName(SceneSettingKey key) {
    return kKeyNames[size_t(key)];
}

std::optional<SceneSettingKey> SceneSettingKeyOf(std::string_view word) {
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (word == kKeyNames[i]) return SceneSettingKey(i);
    return std::nullopt;
}

bool IsNumberSetting(SceneSettingKey key) {
    // The check boxes are numbers too, so a key added to IsCheckSetting is parsed as a number
    // without a change here.
    return IsCheckSetting(key) || key == SceneSettingKey::WorktopSection ||
           key == SceneSettingKey::WorktopFinish;
}

bool IsCheckSetting(SceneSettingKey key) {
    switch (key) {
    case SceneSettingKey::Cornice:
    case SceneSettingKey::Pelmet:
    case SceneSettingKey::Plinth:
    case SceneSettingKey::WallTop:
    case SceneSettingKey::WallRight:
    case SceneSettingKey::WallBottom:
    case SceneSettingKey::WallLeft:
        return true;
    default:
        return false;
    }
}

// The "%" must be escaped along with the blank, or a value that really holds "%20" would come back
// as a blank. For example "a %20" is written "a%20%2520" and decodes to "a %20" again.
std::string EscapeSettingValue(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        if (c == '%')
            text += "%25";
        else if (c == ' ')
            text += "%20";
        else
            text += c;
    }
    return text;
}

std::string UnescapeSettingValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        // Both digits must lie inside the text: a "%2" at its end is copied as it stands.
        if (text[at] == '%' && at + 2 < text.size() && text[at + 1] == '2' &&
            (text[at + 2] == '0' || text[at + 2] == '5')) {
            value += text[at + 2] == '0' ? ' ' : '%';
            // Steps over the two digits, so a decoded "%" is never read again as the start of
            // another code.
            at += 2;
        } else {
            value += text[at];
        }
    }
    return value;
}

std::string SceneSettingsText(const SceneSettings& s) {
    // Same order as kKeyNames, which the loop below walks by the same index. Most entries are
    // plain strings, so two of them swapped would still compile.
    const std::array<std::string, kSceneSettingsCount> values = {
        Number(s.cornice),
        Number(s.pelmet),
        Number(s.plinth),
        EscapeSettingValue(s.constraintsCatalog),
        EscapeSettingValue(s.constraintsPassword),
        EscapeSettingValue(s.appliancesCatalog),
        EscapeSettingValue(s.appliancesPassword),
        EscapeSettingValue(s.cabinetsCatalog),
        EscapeSettingValue(s.cabinetsPassword),
        EscapeSettingValue(s.worktopsCatalog),
        EscapeSettingValue(s.worktopsPassword),
        Number(s.worktopSection),
        EscapeSettingValue(s.worktopFamilyCode),
        Number(s.worktopFinish),
        EscapeSettingValue(s.worktopReference),
        Number(s.wallTop),
        Number(s.wallRight),
        Number(s.wallBottom),
        Number(s.wallLeft),
    };
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += kKeyNames[i];
        text += ' ';
        text += values[i];
        text += ' ';
    }
    return text;
}

std::vector<SceneSettingPair> ParseSceneSettingsText(std::string_view text) {
    // Every single blank separates two words, so two blanks in a row enclose an empty one.
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            // The text after the last blank is a word as well, even when empty. "CO 1 " gives
            // "CO", "1" and "", and the pair loop leaves out that odd last word.
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }

    std::vector<SceneSettingPair> pairs;
    // The step is two words even for an unknown key, so its value is never taken for a key and the
    // later pairs stay aligned.
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        const std::optional<SceneSettingKey> key = SceneSettingKeyOf(words[i]);
        if (!key) continue;
        SceneSettingPair pair{*key, UnescapeSettingValue(words[i + 1]), std::nullopt};
        if (IsNumberSetting(*key)) {
            // Works on the decoded value. A sign is allowed, so "+1" is a usable check box value:
            // the pair keeps the text "+1" beside the number 1.
            pair.number = WholeNumber(pair.value);
            const bool usable = IsCheckSetting(*key)
                                    ? pair.number && (*pair.number == 0 || *pair.number == 1)
                                    : pair.number.has_value();
            if (!usable && *key != SceneSettingKey::WorktopFinish) continue;
            // Only the finish gets here unusable. Its number is already empty then, and
            // ApplySceneSettingPairs reads that as 0.
            if (!usable) pair.number.reset();
        }
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

void ApplySceneSettingPairs(SceneSettings& s, const std::vector<SceneSettingPair>& pairs) {
    for (const SceneSettingPair& pair : pairs) {
        // The 0 matters only for a finish without a number. Text keys carry no number either, but
        // their cases use the value instead.
        const int32_t number = pair.number.value_or(0);
        switch (pair.key) {
        case SceneSettingKey::Cornice:
            s.cornice = number;
            break;
        case SceneSettingKey::Pelmet:
            s.pelmet = number;
            break;
        case SceneSettingKey::Plinth:
            s.plinth = number;
            break;
        case SceneSettingKey::ConstraintsCatalog:
            s.constraintsCatalog = pair.value;
            break;
        case SceneSettingKey::ConstraintsPassword:
            s.constraintsPassword = pair.value;
            break;
        case SceneSettingKey::AppliancesCatalog:
            s.appliancesCatalog = pair.value;
            break;
        case SceneSettingKey::AppliancesPassword:
            s.appliancesPassword = pair.value;
            break;
        case SceneSettingKey::CabinetsCatalog:
            s.cabinetsCatalog = pair.value;
            break;
        case SceneSettingKey::CabinetsPassword:
            s.cabinetsPassword = pair.value;
            break;
        case SceneSettingKey::WorktopsCatalog:
            s.worktopsCatalog = pair.value;
            break;
        case SceneSettingKey::WorktopsPassword:
            s.worktopsPassword = pair.value;
            break;
        case SceneSettingKey::WorktopSection:
            s.worktopSection = number;
            break;
        case SceneSettingKey::WorktopFamilyCode:
            s.worktopFamilyCode = pair.value;
            break;
        case SceneSettingKey::WorktopFinish:
            s.worktopFinish = number;
            break;
        case SceneSettingKey::WorktopReference:
            s.worktopReference = pair.value;
            break;
        case SceneSettingKey::WallTop:
            s.wallTop = number;
            break;
        case SceneSettingKey::WallRight:
            s.wallRight = number;
            break;
        case SceneSettingKey::WallBottom:
            s.wallBottom = number;
            break;
        case SceneSettingKey::WallLeft:
            s.wallLeft = number;
            break;
        }
    }
}

} // namespace dovrelia
