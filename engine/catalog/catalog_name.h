// The one rule for naming a catalogue. Objects record a catalogue without extension ("DEMO"),
// the supplier list by its file ("DEMO.CAT"), users and hosts in any letter case: wherever two
// names are compared they stand for the same catalogue when they differ only by a final ".cat"
// or by letter case (Windows-1252).
#pragma once

#include <string_view>

namespace orvex {
// The name without a final ".cat" (any letter case); the name itself otherwise.
std::string_view CatalogStem(std::string_view name);
// Whether two names name the same catalogue; a null or empty name names none.
bool SameCatalogName(std::string_view a, std::string_view b);
bool SameCatalogName(const char* a, const char* b);
} // namespace orvex
