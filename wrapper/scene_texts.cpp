/*
 * Expands the "@...)" expressions of template texts and builds from them the article table, the
 * generic finishes table and the spelled-out finishes of a generic. It calls no engine function
 * and keeps nothing between calls: values come through functions the caller supplies, and results
 * are returned or appended to the caller's string. The table builders put numbers in place of the
 * placeholders before they hand a text on for expansion, so a placeholder may stand inside an
 * expression. A finishes configuration has to pass SplitFinishesConfig before ExpandFinishesConfig
 * can use it.
 */
#include "wrapper/scene_texts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace orvantis::texts {

// An expression runs from "@" through the next ")": "Ref @A(1) x" gives "Ref ", the value of
// "@A(1)", then " x". The first ")" ends it, so brackets cannot be nested. Values are not scanned
// again.
void ExpandKeywords(std::string_view text, const ExpressionValue& value, std::string* out) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find('@', start);
        if (at == std::string_view::npos) break;
        // Goes out before the value is asked for, because the value function appends to the same
        // string.
        out->append(text.substr(start, at - start));
        const size_t close = text.find(')', at);
        if (close == std::string_view::npos) {
            // No expression can start at this "@" nor at any later one: the rest is text.
            start = at;
            break;
        }
        value(text.substr(at, close - at + 1), out);
        start = close + 1;
    }
    if (start < text.size()) out->append(text.substr(start));
}

// Works from left to right and does not search the replacement: "xAxA" with "A" by "AA" gives
// "xAAxAA".
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view by) {
    std::string out;
    // An empty placeholder would be found at every start without moving it on, and the loop would
    // not end.
    if (placeholder.empty()) return std::string(text);
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at; (at = text.find(placeholder, start)) != std::string_view::npos;
         start = at + placeholder.size()) {
        out.append(text.substr(start, at - start));
        out.append(by);
    }
    out.append(text.substr(start));
    return out;
}

// Only the beginning is compared, with case, so whatever follows the prefix does not change the
// class.
ObjectExpression ClassifyObjectExpression(std::string_view expression) {
    if (expression.starts_with("@Object.3D") || expression.starts_with("@Objet.3D"))
        return ObjectExpression::Image;
    if (expression.starts_with("@System.Random")) return ObjectExpression::Random;
    return ObjectExpression::Keyword;
}

// Replaces one character by one, so the length stays: "A/B..C" becomes "A_B._C". Separators,
// spaces and accented bytes turn into "_".
std::string SafeFileName(std::string_view reference) {
    std::string name;
    name.reserve(reference.size());
    for (char ch : reference) {
        const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.';
        if (!kept) ch = '_';
        // Of two dots in a row the second is replaced, so ".." cannot remain in the name.
        if (ch == '.' && !name.empty() && name.back() == '.') ch = '_';
        name += ch;
    }
    return name;
}

// Accepts blanks around the number but nothing else: " 12 " is 12, while "", "12a" and "1.5" are
// refused. *value is left alone on false.
bool ReadWholeNumber(std::string_view text, long* value) {
    std::string s(text);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    // Read as long long so that a number beyond 32 bits is noticed before it is narrowed.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *value = long(v);
    return true;
}

namespace {

constexpr std::string_view kPriceKeyword = "@Object.SellingUnitPriceVATIncl(2)";
constexpr std::string_view kQuantityKeyword = "@Object.Quantity()";
constexpr int kInfoComponentType = 33;
constexpr int kInfoIsValid = 58;
constexpr int kInfoIsPlaced = 59;
constexpr long kComponentOption = 0;

// Decides which components get a line of their own: placed, valid options with a price and a
// quantity other than "0".
bool IsCountedOption(const ArticleTableSource& s, int32_t child) {
    long type = -1;
    // The type must be readable as well as 0: an empty information is refused, not taken for type
    // 0.
    if (!ReadWholeNumber(s.objectInfo(child, kInfoComponentType), &type) ||
        type != kComponentOption)
        return false;
    if (s.objectInfo(child, kInfoIsPlaced) != "1" || s.objectInfo(child, kInfoIsValid) != "1")
        return false;
    if (s.objectKeyword(child, kPriceKeyword).empty()) return false;
    return s.objectKeyword(child, kQuantityKeyword) != "0";
}

} // namespace

std::string ArticlesTable(long heading, long session, const TableTemplates& t,
                          const ArticleTableSource& s) {
    const int n = s.parentsNb();
    // Without articles the result is wholly empty, with neither header nor footer.
    if (n <= 0) return {};
    const std::string headingText = std::to_string(heading);
    const std::string sessionText = std::to_string(session);
    // The session is the same in all rows, so it is filled in once; what depends on the object is
    // left to objectText.
    const std::string rows[2] = {ReplaceAll(t.row, kSessionPlaceholder, sessionText),
                                 ReplaceAll(t.altRow, kSessionPlaceholder, sessionText)};
    std::string out;
    s.sceneText(ReplaceAll(t.header, kHeadingPlaceholder, headingText), &out);
    for (int r = 1; r <= n; ++r) {
        // The template alternates by article, not by printed line: article 1 and its options use
        // row, article 2 and its options use altRow.
        const std::string& row = rows[(r & 1) ? 0 : 1];
        const int32_t parent = s.parentId(r);
        // An article without a price prints no line, but its options are still looked at below.
        if (!s.objectKeyword(parent, kPriceKeyword).empty()) s.objectText(parent, row, &out);
        const int children = s.childrenNb(parent);
        for (int c = 1; c <= children; ++c) {
            const int32_t child = s.childId(parent, c);
            if (IsCountedOption(s, child)) s.objectText(child, row, &out);
        }
    }
    s.sceneText(ReplaceAll(t.footer, kHeadingPlaceholder, headingText), &out);
    return out;
}

// Heading 2 and finish type 5 end the keyword in "(2,5)". The hexadecimal escapes stop where they
// should because "n" and "r" are not hexadecimal digits.
std::string GenericChoiceNameKeyword(long heading, int finishType) {
    // The heading class's French name, as the keyword table spells it in Windows-1252.
    return "@Rubrique.G\xE9n\xE9riqueChoixNom(" + std::to_string(heading) + "," +
           std::to_string(finishType) + ")";
}

std::string GenericFinishesTable(
    long heading, long session, int parentsNb, const TableTemplates& t,
    const std::function<std::string(std::string_view keyword)>& choiceName,
    const std::function<void(std::string_view text, std::string* out)>& sceneText) {
    if (parentsNb <= 0) return {};
    const std::string headingText = std::to_string(heading);
    const std::string sessionText = std::to_string(session);
    std::string out;
    sceneText(ReplaceAll(t.header, kHeadingPlaceholder, headingText), &out);
    // The parity is that of the type number: if only types 1 and 3 have a choice, both use row.
    for (int i = 1; i <= 16; ++i) {
        if (choiceName(GenericChoiceNameKeyword(heading, i)).empty()) continue;
        std::string row = ReplaceAll((i & 1) ? t.row : t.altRow, kHeadingPlaceholder, headingText);
        row = ReplaceAll(row, kFinishTypePlaceholder, std::to_string(i));
        row = ReplaceAll(row, kSessionPlaceholder, sessionText);
        sceneText(row, &out);
    }
    sceneText(ReplaceAll(t.footer, kHeadingPlaceholder, headingText), &out);
    return out;
}

namespace {

// "3,5" gives 3 and 5, an empty list gives none, and one comma at the end is accepted. An empty
// item before a comma is refused.
bool SplitNumbers(std::string_view list, std::vector<long>* out) {
    out->clear();
    while (!list.empty()) {
        const size_t comma = list.find(',');
        long v = 0;
        // Finish types and ranks are 16-bit numbers in a generic's configuration.
        if (!ReadWholeNumber(list.substr(0, comma), &v) || v < INT16_MIN || v > INT16_MAX)
            return false;
        out->push_back(v);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

} // namespace

bool SplitFinishesConfig(std::string_view config, FinishesConfig* out) {
    const size_t split = config.find(";;");
    if (split == std::string_view::npos) return false;
    // A generic gives one choice for each of its types.
    return SplitNumbers(config.substr(0, split), &out->types) &&
           SplitNumbers(config.substr(split + 2), &out->finishes) &&
           out->types.size() == out->finishes.size();
}

// Returns all type names, then the finishes. One type "Wood" with finishes A "Oak" and B "Ash",
// rank 1 chosen, gives "Wood||A;Oak|&B;Ash|".
std::string ExpandFinishesConfig(const FinishesConfig& config, const FinishCatalogue& catalogue) {
    constexpr int kLastFinishRank = 1000;
    auto translated = [&](const std::string& name) {
        // Falls back on the catalogue's own name when there is no translator or no translation.
        if (!catalogue.translate) return name;
        std::string t = catalogue.translate(name);
        return t.empty() ? name : t;
    };
    std::string names, finishes, name, code;
    for (size_t i = 0; i < config.types.size(); ++i) {
        const long type = config.types[i];
        // -1 equals no rank, so a type without a choice has no finish marked.
        const long chosen = i < config.finishes.size() ? config.finishes[i] : -1;
        name.clear();
        // A type whose name cannot be read still has its place, and its finishes.
        if (catalogue.typeName(type, &name)) names += translated(name);
        names += '|';
        finishes += '|';
        // Normally ended by the first rank the catalogue does not know; the limit stops a
        // catalogue that answers for every rank.
        for (int k = 0; k <= kLastFinishRank; ++k) {
            code.clear();
            name.clear();
            if (!catalogue.finish(type, k, &code, &name)) break;
            if (k == chosen) finishes += '&';
            finishes += code;
            finishes += ';';
            finishes += translated(name);
            finishes += '|';
        }
    }
    return names + finishes;
}

std::string CatalogueFileName(std::string_view name) {
    const size_t folder = name.find_last_of("/\\");
    // A dot counts only after the last separator: "a.b\chairs" becomes "a.b\chairs.cat", while
    // "chairs.v2" is kept.
    const size_t dot = name.rfind('.');
    const bool hasExtension =
        dot != std::string_view::npos && (folder == std::string_view::npos || dot > folder);
    std::string file(name);
    if (!hasExtension && !file.empty()) file += ".cat";
    return file;
}

} // namespace orvantis::texts
