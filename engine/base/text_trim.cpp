/*
 * Trims by narrowing a view; only Trim copies characters, so a TrimView result must not outlive
 * its text.
 */
#include "engine/base/text_trim.h"

namespace orvex {

std::string_view TrimView(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    // Unlike a default view, this empty one still points into the text.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Trim(std::string_view text, std::string_view blanks) {
    return std::string(TrimView(text, blanks));
}

std::string Trim(const char* text, std::string_view blanks) {
    return text ? Trim(std::string_view(text), blanks) : std::string();
}

} // namespace orvex
