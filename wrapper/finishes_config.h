// A generic's finish configuration spelled out: the names of its finish types, then every
// finish of each type by code and name with the chosen one marked. The catalogue is reached
// through callbacks, so that the text's scanning is tried on any input without an engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvantis {

struct FinishCatalogue {
    // The name of a finish type; false when the catalogue has none for that id.
    std::function<bool(int type, std::string* name)> typeName;
    // The code and name of a type's finish at a rank from 0; false past the last one.
    std::function<bool(int type, int rank, std::string* code, std::string* name)> finish;
    // A name in the session's language (empty: names are used as the catalogue gives them).
    std::function<std::string(const std::string& name)> translate;
};

// The most finishes read for one type: ranks 0 to this one.
inline constexpr int kLastFinishRank = 1000;

// "T1|T2||a;A|&b;B|c;C||&d;D|e;E|" for the configuration "types;;chosen finishes" (two lists
// of comma-separated numbers, the form a generic's configuration is read in). A configuration
// without ";;", with lists of different lengths or with an item that is no number answers "".
std::string ExpandFinishesConfig(std::string_view config, const FinishCatalogue& catalogue);

} // namespace orvantis
