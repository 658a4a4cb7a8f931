/*
 * Turns a finish configuration into readable text. ExpandFinishesConfig cuts the text at the first
 * ";;", has Numbers parse both halves, and then asks the catalogue's callbacks for names and
 * finishes. Entry i of the second list is the chosen rank for type i of the first, so the two must
 * be equally long.
 */
#include "wrapper/finishes_config.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvantis {

namespace {

// A list "n,n,n" as the engine writes it (blanks around an item and a last "," tolerated); none
// when an item is empty, no whole number or beyond what a finish id or rank can be.
std::optional<std::vector<int>> Numbers(std::string_view text) {
    std::vector<int> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(at, end - at);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (item.empty()) return std::nullopt; // a last "," ends the loop before it comes here
        bool negative = false;
        if (item.front() == '-' || item.front() == '+') {
            negative = item.front() == '-';
            item.remove_prefix(1);
        }
        if (item.empty()) return std::nullopt;
        long value = 0;
        for (char c : item) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            // Stops before the value can overflow. 32768 is let through here because -32768 is
            // valid; the check after the sign is applied then turns away +32768.
            if (value > INT16_MAX + 1L) return std::nullopt;
        }
        if (negative) value = -value;
        if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
        out.push_back(int(value));
        at = end + 1;
    }
    return out;
}

} // namespace

std::string ExpandFinishesConfig(std::string_view config, const FinishCatalogue& catalogue) {
    const size_t split = config.find(";;");
    if (split == std::string_view::npos) return {};
    const auto types = Numbers(config.substr(0, split));
    const auto chosen = Numbers(config.substr(split + 2));
    if (!types || !chosen || types->size() != chosen->size()) return {};
    auto translated = [&](const std::string& name) {
        if (!catalogue.translate) return name;
        std::string t = catalogue.translate(name);
        return t.empty() ? name : t;
    };
    std::string names, finishes;
    for (size_t i = 0; i < types->size(); ++i) {
        const int type = (*types)[i];
        std::string name;
        // A type without a name adds nothing here but still gets its "|" and its finishes below.
        if (catalogue.typeName && catalogue.typeName(type, &name)) names += translated(name) + "|";
        finishes += '|';
        for (int rank = 0; rank <= kLastFinishRank && catalogue.finish; ++rank) {
            std::string code, finish;
            if (!catalogue.finish(type, rank, &code, &finish)) break;
            // For types 1,2 and chosen 1,0 the mark goes before rank 1 of the first type and rank
            // 0 of the second. A chosen rank the loop does not reach leaves that type unmarked.
            if (rank == (*chosen)[i]) finishes += '&';
            finishes += code + ";" + translated(finish) + "|";
        }
    }
    return names + finishes;
}

} // namespace orvantis
