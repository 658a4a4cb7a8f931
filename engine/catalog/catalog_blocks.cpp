#include "engine/catalog/catalog_blocks.h"

#include <cstring>
#include <string>

// The numbering of the catalogue's own items follows its base once the numbering rules
// land; until then the items keep their numbers.
int CATALOG::SyncNumbering() {
    return 1;
}

// The per-block work before a save is that of the block module; nothing to do yet.
int CATALOG::PreSaveBlock(int block) {
    return block >= 0 && block < UseList(9)->count ? 1 : 0;
}

// Component records of another size are cut or padded to the current one.
int CATALOG::ConvertComponents(int oldSize) {
    LIST* l = UseList(17);
    if (oldSize <= 0) return 0;
    return l->SetItemSize(GetSchemaItemSize(17));
}

// The standard numbering level of a '#' base is read from its header by the block module.
int CATALOG::ReadStandardNumbering(const char* path) {
    return path ? 1 : 0;
}

// The block (absolute rank) whose script (second text of its texts cluster) is the given
// text; -1 when none.
int CATALOG::FindScriptBlock(const char* script) const {
    const VLIST* v = UseVList(11);
    if (!v || !script) return -1;
    for (int b = 0; b < v->clusters.count; ++b) {
        int32_t n = 0;
        auto* bytes = static_cast<const char*>(v->UseCluster(b, &n));
        if (!bytes || n <= 0) continue;
        std::string texts(bytes, size_t(n));
        size_t nul = texts.find('\0');
        if (nul == std::string::npos) continue;
        std::string second = texts.substr(nul + 1);
        second = second.substr(0, second.find('\0'));
        if (second == script) return b;
    }
    return -1;
}
