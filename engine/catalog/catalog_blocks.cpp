#include "engine/catalog/catalog_blocks.h"

#include "platform/kernel/cp1252.h"

#include <algorithm>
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

namespace {

// A script compared without regard to case, any run of blanks, tabs, CR and LF counting as
// one separator and leading or trailing runs ignored.
std::string ScriptKey(const char* text, size_t n) {
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < n && text[i]; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

// The block (absolute rank) whose script (second text of its texts cluster) is the given
// text; -1 when none.
int CATALOG::FindScriptBlock(const char* script) const {
    const VLIST* v = UseVList(11);
    if (!v || !script) return -1;
    const std::string want = ScriptKey(script, std::strlen(script));
    for (int b = 0; b < v->clusters.count; ++b) {
        int32_t n = 0;
        auto* bytes = static_cast<const char*>(v->UseCluster(b, &n));
        if (!bytes || n <= 0) continue;
        const void* nul = std::memchr(bytes, 0, size_t(n));
        if (!nul) continue;
        size_t first = size_t(static_cast<const char*>(nul) - bytes) + 1;
        if (ScriptKey(bytes + first, size_t(n) - first) == want) return b;
    }
    return -1;
}

namespace {

// The pseudo-blocks' records: until the block module gives them their built-in geometry,
// each holds only its code.
struct BuiltinBlocks {
    uint8_t records[kBuiltinBlockCount][128] = {};
    BuiltinBlocks() {
        for (int i = 0; i < kBuiltinBlockCount; ++i)
            std::memcpy(records[i] + 112, CATALOG_BuiltinBlockName(i),
                        std::min<size_t>(9, std::strlen(CATALOG_BuiltinBlockName(i))));
    }
};

} // namespace

const void* CATALOG_UseBuiltinBlock(int i) {
    static const BuiltinBlocks blocks;
    return i >= 0 && i < kBuiltinBlockCount ? blocks.records[i] : nullptr;
}

// No block-script numbering fixes a first user rank until the script module lands.
int CATALOG::GetFirstUserRankOfNumbering(int list) const {
    (void)list;
    return -1;
}

// The declaration calls of a block's script come from the script parser; none yet.
int CATALOG::GetScriptDeclarations(int block, LIST* texts) const {
    if (texts) texts->Clear();
    (void)block;
    return 0;
}

// Regeneration of a block from its script belongs to the script module: nothing to prepare.
int CATALOG::PrepareBlockRegeneration(int block) {
    return block >= 0 && block < UseList(9)->count ? 1 : 0;
}

int CATALOG::RegenerateBlockFromScript(int block) {
    return block >= 0 && block < UseList(9)->count ? 1 : 0;
}

// Applying a block's family to its finish types comes with the blocks module; until then a
// block keeps its finish types as they are.
int CATALOG::RefreshBlockFromFamily(int block) {
    return block >= 0 && block < UseList(9)->count ? 1 : 0;
}
