// Blanks taken off both ends of a text, with the set of blanks the text's format knows.
#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Spaces and tabs: the blanks around the fields of setting lines, catalogue cells and unit
// lists.
inline constexpr std::string_view kSpacesAndTabs = " \t";

// The text without the characters of `blanks` at either end, as a view into it. A text of
// blanks only gives the empty view at its end, so that a caller finding positions from the
// view's start finds the text's end.
std::string_view TrimView(std::string_view text, std::string_view blanks = kSpacesAndTabs);
// The same as a string; a null C text gives an empty one.
std::string Trim(std::string_view text, std::string_view blanks = kSpacesAndTabs);
std::string Trim(const char* text, std::string_view blanks = kSpacesAndTabs);

} // namespace orvex
