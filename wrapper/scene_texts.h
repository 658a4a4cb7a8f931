// The text work of the Scene class's keyword texts and heading tables, apart from the engine:
// keyword expressions found in a text, the placeholders of the table templates, the two
// tables built row by row, the split of a finish configuration and its expansion into names
// and codes. Every value comes through a callback, so that the scanning can be tested and
// fuzzed on its own; the bodies give callbacks that call the engine.
//
// Texts are 8-bit Windows-1252, as the frame hands them over after the UTF-16 conversion: the
// placeholders are compared as those bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::texts {

inline constexpr std::string_view kHeadingPlaceholder = "##";
inline constexpr std::string_view kSessionPlaceholder = "\xA7\xA7"; // two section signs
inline constexpr std::string_view kFinishTypePlaceholder = "**";

// Appends the value of one keyword expression (an "@" up to its first ")" inclusive).
using ExpressionValue = std::function<void(std::string_view expression, std::string* out)>;

// Appends `text` to `out` with every expression replaced by its value; the text between
// expressions, and an "@" that no ")" follows, are copied as they stand. Linear in the text
// and the values: each part is appended once.
void ExpandKeywords(std::string_view text, const ExpressionValue& value, std::string* out);

// Every occurrence of `placeholder` (exact bytes) replaced by `by`.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view by);

// What an expression of an object's keyword text asks for, by its first characters (exact
// case): the object's image, a random number, or an Object keyword.
enum class ObjectExpression { Image, Random, Keyword };
ObjectExpression ClassifyObjectExpression(std::string_view expression);

// A catalogue reference made into a file name that stays in its folder: ASCII letters and
// digits, "-", "_" and "." kept, every other byte "_", and no ".." (the second dot of a pair
// becomes "_").
std::string SafeFileName(std::string_view reference);

// A whole number as an automation client's text-to-Long conversion reads an information
// text (blanks around, an optional sign); false for anything else.
bool ReadWholeNumber(std::string_view text, long* value);

// The four templates of a table.
struct TableTemplates {
    std::string_view header, row, altRow, footer;
};

// What the article table reads of the scene. Ranks count from 1.
struct ArticleTableSource {
    std::function<int()> parentsNb;
    std::function<int32_t(int rank)> parentId;
    std::function<std::string(int32_t object, std::string_view keyword)> objectKeyword;
    std::function<std::string(int32_t object, int info)> objectInfo;
    std::function<int(int32_t object)> childrenNb; // direct children
    std::function<int32_t(int32_t object, int rank)> childId;
    // Appends the object's keyword text of a row, or the scene's of the header and footer.
    std::function<void(int32_t object, std::string_view text, std::string* out)> objectText;
    std::function<void(std::string_view text, std::string* out)> sceneText;
};

// The article table of a heading: "" when it has no parent; otherwise the header, a row for
// every priced parent and for each of its placed, valid, priced and counted options (rows of
// odd parents from `row`, of even ones from `altRow`), and the footer.
std::string ArticlesTable(long heading, long session, const TableTemplates& templates,
                          const ArticleTableSource& source);

// The generic-finishes table of a heading with `parentsNb` parents: "" when it has none;
// otherwise the header, one row for every finish type 1 to 16 whose generic choice has a name
// (`choiceName` of its keyword), and the footer.
std::string GenericFinishesTable(
    long heading, long session, int parentsNb, const TableTemplates& templates,
    const std::function<std::string(std::string_view keyword)>& choiceName,
    const std::function<void(std::string_view text, std::string* out)>& sceneText);

// The keyword naming the generic choice of a heading for a finish type.
std::string GenericChoiceNameKeyword(long heading, int finishType);

// A finish configuration as the generic finish methods answer it: finish types and chosen
// finish ranks, two comma-separated lists of whole numbers joined by ";;".
struct FinishesConfig {
    std::vector<long> types;
    std::vector<long> finishes; // the chosen finish rank of the type at the same position
};

// False when there is no ";;", an item is not a whole number of 16 bits or the two lists
// differ in length; a trailing "," is allowed.
bool SplitFinishesConfig(std::string_view config, FinishesConfig* out);

// The catalogue's names and finishes, and the translation of a name ("" or a failure keeps
// the name; null when names are not translated).
struct FinishCatalogue {
    std::function<bool(long type, std::string* name)> typeName;
    std::function<bool(long type, int rank, std::string* code, std::string* name)> finish;
    std::function<std::string(const std::string& name)> translate;
};

// The names of the types, each followed by "|", then for each type "|" and each of its
// finishes as code ";" name "|", the chosen one marked with a leading "&". A type whose name
// cannot be read has an empty name before its "|".
std::string ExpandFinishesConfig(const FinishesConfig& config, const FinishCatalogue& catalogue);

// A generic's catalogue name made into a file name: ".cat" added when it has no extension.
std::string CatalogueFileName(std::string_view name);

} // namespace orvantis::texts
