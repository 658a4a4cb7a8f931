// What the keyword readers share: reading the comma-separated arguments of an expression,
// numbers with their defaults, and putting a value into a reader's answer.
#pragma once

#include "engine/api/keyword_engine.h"

#include <string>

struct VLIST;
struct LSCHAR;
struct SCENE;

namespace kwreader {

// Answer codes of the readers: the engine's own, under the readers' shorter names.
constexpr int kAnswered = kKeywordAnswered;
constexpr int kNotAnswered = kKeywordUnknown;
constexpr int kBadArgument = kKeywordBadArgument;
constexpr int kNoMemory = kKeywordNoMemory;
constexpr int kOutOfRange = kKeywordOutOfRange;

// The arguments of one expression, fields counted from 1.
class ARGS {
  public:
    explicit ARGS(const char* text) : text_(text ? text : "") {}
    // Whether field n is in the list (there are enough commas), even when it is empty.
    bool Has(int n) const;
    // Field n, blanks trimmed and cut to max characters; empty when absent.
    std::string Text(int n, int max) const;
    // Field n read as a strict whole number; the default when absent, empty or not a number.
    int Number(int n, int fallback) const;
    // Whether field n holds a strict whole number (negative allowed).
    bool IsNumber(int n) const;

  private:
    std::string text_;
};

// The value text with its NUL as cluster 0 of the answer: kAnswered, or kNoMemory.
int Answer(VLIST* answer, const std::string& text);
// A text with every line break (CR LF, or a lone LF) replaced by a separator.
std::string ReplaceLineBreaks(const std::string& text, const std::string& separator);
// Lines from..to of a text; with a separator the breaks between them become it, else they stay.
std::string TextLines(const std::string& text, int from, int to, bool hasSeparator,
                      const std::string& separator);
// The scene's price decimals as a count of exact decimals (negative).
int SceneDecimals(const SCENE* scene);
// A number as text by the rule of the decimals argument (n >= 0 up to n, -n exactly n).
std::string Number(double value, int decimals);

} // namespace kwreader
