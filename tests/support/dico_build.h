// Dictionaries built in memory for the dictionary tests and the dictionary fuzz targets' seeds.
#pragma once

#include "engine/base/dico.h"

#include <vector>

namespace testsupport {

// A dictionary of the given languages holding one line per row (strings by language).
inline void Build(DICO& d, const std::vector<const char*>& codes,
                  const std::vector<std::vector<const char*>>& rows) {
    d.Init();
    for (const char* c : codes)
        d.AddLanguage(c);
    for (const auto& row : rows) {
        int line = d.InsertLine(row[0], row[1], nullptr);
        for (size_t k = 2; k < row.size(); ++k)
            d.SetStringFromLineRank(int(k), line, row[k]);
    }
}

} // namespace testsupport
