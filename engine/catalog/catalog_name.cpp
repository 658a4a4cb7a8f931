/*
 * Strips a final ".cat" from catalogue names and compares what is left without regard to letter
 * case; both comparisons go through the same stem.
 */
#include "engine/catalog/catalog_name.h"

#include "platform/kernel/text_encoding.h"

namespace orvex {

std::string_view CatalogStem(std::string_view name) {
    constexpr std::string_view kExtension = ".cat";
    // The strict size test keeps a name that is just ".cat" whole instead of cutting it to
    // nothing.
    if (name.size() > kExtension.size() &&
        platform::Cp1252EqualNoCase(name.substr(name.size() - kExtension.size()), kExtension))
        name.remove_suffix(kExtension.size());
    return name;
}

bool SameCatalogName(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return false;
    return platform::Cp1252EqualNoCase(CatalogStem(a), CatalogStem(b));
}

bool SameCatalogName(const char* a, const char* b) {
    if (!a || !b) return false;
    return SameCatalogName(std::string_view(a), std::string_view(b));
}

} // namespace orvex
