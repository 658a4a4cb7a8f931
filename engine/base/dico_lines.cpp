// Lines put into a dictionary in one sorted pass.
#include "engine/base/dico_lines.h"

#include <algorithm>
#include <unordered_map>

int DICO_InsertLines(DICO* dico, const std::vector<DICOLINE>& lines) {
    if (!dico || (dico->flags & DICO_FILEOPEN)) return 0;
    if (!dico->AddMissingLanguages()) return 0;
    const int keyLang = dico->keyLang;
    // Keys in the identifier column would make each identifier a look-up key too.
    if (dico->GetLinesNb() > 0 || keyLang <= 0 || keyLang >= dico->langs.count) {
        for (const DICOLINE& l : lines)
            if (dico->InsertLine(l.ident.c_str(), l.key.c_str(), nullptr) < 0) return 0;
        return 1;
    }
    // One entry per distinct key, in the order keys first came, with the last identifier.
    std::vector<DICOLINE> distinct;
    std::unordered_map<std::string, size_t> rankOfKey;
    for (const DICOLINE& l : lines) {
        const auto [it, fresh] = rankOfKey.emplace(l.key, distinct.size());
        if (fresh)
            distinct.push_back(l);
        else if (!l.ident.empty())
            distinct[it->second].ident = l.ident;
    }
    // A key that is only loosely equal to lines already there goes before all of them: taken
    // in reverse order of coming, a stable sort leaves each run in that order.
    std::reverse(distinct.begin(), distinct.end());
    std::stable_sort(distinct.begin(), distinct.end(), [](const DICOLINE& a, const DICOLINE& b) {
        return DICO_CompareKeys(a.key.c_str(), b.key.c_str()) < 0;
    });
    for (int k = 0; k < dico->langs.count; ++k) {
        DICOLANG* r = dico->UseLang(k);
        if (!r) return 0;
        for (const DICOLINE& l : distinct) {
            const std::string& text = k == keyLang ? l.key : k == 0 ? l.ident : std::string();
            if (!r->strings.AddCluster(text.c_str(), int(text.size()) + 1)) return 0;
        }
    }
    return 1;
}
