// Numbering of textures, 3D drawings and geometry entries, kept in step with the base
// catalogue: the standard numbering level, unnumbering what a lower level gives up, numbering
// before a save, the first own entity of a list and whether a base file changed since it was
// taken over.
#include "engine/catalog/catalog_numbering.h"

#include "engine/base/file.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/path_parts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

constexpr int kNumberMax = 32767;
constexpr int kPrimitiveClassByte = 1;  // the colour class of a primitive
constexpr int kPrimitiveSavedClass = 7; // its copy, kept across a renumbering
constexpr int kMaxBaseChain = 64;

int CounterOffset(int counter) {
    if (counter == kCounterTextures) return kTextureCounterOffset;
    if (counter == kCounter3DDrawings) return k3DCounterOffset;
    const int k = counter - kCounterFirstSet;
    return k >= 0 && k < kNumberedSets ? kSetCounterOffset + 2 * k : -1;
}

// The offset of the entity number in the items of a numbered list, -1 when its items are too
// small to hold it (a damaged or foreign list).
int NumberOffset(const CATALOG* c, int list) {
    const CATFIELD* f = CATALOG::FindField(list, kCellEntityNumber);
    const LIST* l = c->UseList(list);
    if (!f || !l || f->offset < 0 || f->offset + 2 > l->itemSize) return -1;
    return f->offset;
}

// Calls f(rank, number) for every item of a counter's list, in order; stops when f is false.
template <class F> void ForEachNumber(const CATALOG* c, int counter, F f) {
    const int list = CATALOG_CounterList(counter);
    const LIST* l = list < 0 ? nullptr : c->UseList(list);
    const int at = l ? NumberOffset(c, list) : -1;
    if (at < 0) return;
    const HFILE file = CATALOG_ItemFile(c);
    for (int i = 0; i < l->count; ++i) {
        int16_t v = 0;
        if (!l->GetItemField(&v, i, at, 2, file)) return;
        if (!f(i, int(v))) return;
    }
}

std::string TitleOf(const char* path) {
    std::string p = path ? path : "";
    const size_t at = p.find_last_of("\\/");
    return at == std::string::npos ? p : p.substr(at + 1);
}

bool Seen(const std::vector<std::string>& seen, const std::string& title) {
    for (const std::string& s : seen)
        if (platform::Cp1252CompareNoCase(s, title) == 0) return true;
    return false;
}

// A header read into a record of its own; null when the file is missing or damaged.
struct Header {
    CATALOG* record = nullptr;
    explicit Header(const std::string& path) {
        record = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        if (record && !record->ReadHeaderFromFile(path.c_str(), 0)) {
            std::free(record);
            record = nullptr;
        }
    }
    ~Header() { std::free(record); }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;
};

} // namespace

int CATALOG_CounterList(int counter) {
    if (counter == kCounterTextures) return 4;
    if (counter == kCounter3DDrawings) return 34;
    const int k = counter - kCounterFirstSet;
    return k >= 0 && k < kNumberedSets ? kGeometryListBase + 5 * k : -1;
}

int CATALOG_GetNumberingCounter(const CATALOG* catalogue, int counter) {
    const int at = CounterOffset(counter);
    if (!catalogue || at < 0) return 0;
    return ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(catalogue), at);
}

int CATALOG_SetNumberingCounter(CATALOG* catalogue, int counter, int value) {
    const int at = CounterOffset(counter);
    if (!catalogue || at < 0 || value < -32768 || value > kNumberMax) return 0;
    ItemPut<int16_t>(reinterpret_cast<uint8_t*>(catalogue), at, int16_t(value));
    return 1;
}

int CATALOG_GetNumberingLevel(const CATALOG* catalogue) {
    const int v = CATALOG_GetNumberingCounter(catalogue, kCounterTextures);
    return v > 0 ? v / kNumberingStep : 0;
}

int CATALOG_GetEntityNumber(const CATALOG* catalogue, int counter, int rank) {
    const int list = CATALOG_CounterList(counter);
    if (!catalogue || list < 0) return 0;
    const LIST* l = catalogue->UseList(list);
    const int at = l ? NumberOffset(catalogue, list) : -1;
    int16_t v = 0;
    if (at < 0 || rank < 0 || rank >= l->count ||
        !l->GetItemField(&v, rank, at, 2, CATALOG_ItemFile(catalogue)))
        return 0;
    return v;
}

int CATALOG_SetEntityNumber(CATALOG* catalogue, int counter, int rank, int number) {
    const int list = CATALOG_CounterList(counter);
    if (!catalogue || list < 0 || catalogue->IsOnDemand()) return 0;
    const LIST* l = catalogue->UseList(list);
    const int at = l ? NumberOffset(catalogue, list) : -1;
    auto* item = at < 0 ? nullptr : static_cast<uint8_t*>(l->UseItem(rank));
    if (!item || number < -32768 || number > kNumberMax) return 0;
    ItemPut<int16_t>(item, at, int16_t(number));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Levels

int CATALOG::SetStandardNumberingLevel(int level) {
    if (level < 0 || level > kLastNumberingLevel || IsOnDemand()) return 0;
    const int current = CATALOG_GetNumberingLevel(this);
    if (current < level) {
        for (int k = 0; k < kNumberingCounters; ++k)
            CATALOG_SetNumberingCounter(this, k, level * kNumberingStep);
        return 1;
    }
    for (int i = level; i < current; ++i)
        UnnumberEntities(1);
    return 1;
}

int CATALOG::UnnumberEntities(int down) {
    if (IsOnDemand()) return 0;
    const int b = CATALOG_GetNumberingLevel(this) * kNumberingStep;
    const int a = down && b > 0 ? b - kNumberingStep : b;
    for (int k = 0; k < kNumberingCounters; ++k) {
        int highest = a;
        std::vector<int> given;
        ForEachNumber(this, k, [&](int rank, int number) {
            if (number >= b)
                given.push_back(rank);
            else
                highest = std::max(highest, number);
            return true;
        });
        for (int rank : given)
            CATALOG_SetEntityNumber(this, k, rank, 0);
        CATALOG_SetNumberingCounter(this, k, highest);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Numbering before a save

int CATALOG::RenumberEntities() {
    if (IsOnDemand()) return 0;
    int ok = 1;
    for (int k = 0; k < kCounterFirstSet + kRenumberedSets; ++k) {
        int next = CATALOG_GetNumberingCounter(this, k);
        std::vector<int> unnumbered;
        ForEachNumber(this, k, [&](int rank, int number) {
            if (number == 0) unnumbered.push_back(rank);
            return true;
        });
        for (int rank : unnumbered) {
            // A counter at the top of its 16 bits numbers nothing more: those entities stay
            // unnumbered rather than take a number that another one has.
            if (next >= kNumberMax) {
                ok = 0;
                break;
            }
            CATALOG_SetEntityNumber(this, k, rank, ++next);
        }
        CATALOG_SetNumberingCounter(this, k, next);
    }
    // Primitives keep a copy of their colour class.
    std::vector<int> primitiveLists = {36};
    for (int s = 0; s < kRenumberedSets; ++s)
        primitiveLists.push_back(kGeometryListBase + 5 * s + 2);
    for (int list : primitiveLists) {
        const LIST* l = UseList(list);
        if (!l || l->itemSize <= kPrimitiveSavedClass) continue;
        for (int i = 0; i < l->count; ++i)
            if (auto* p = static_cast<uint8_t*>(l->UseItem(i)))
                p[kPrimitiveSavedClass] = p[kPrimitiveClassByte];
    }
    return ok;
}

int CATALOG::NeedsRenumbering() const {
    static const int kOrder[] = {kCounterFirstSet,     kCounterFirstSet + 1, kCounterFirstSet + 2,
                                 kCounterFirstSet + 3, kCounter3DDrawings,   kCounterTextures};
    for (int k : kOrder) {
        if (CATALOG_GetNumberingCounter(this, k) <= 0) continue;
        bool gap = false, needed = false;
        ForEachNumber(this, k, [&](int, int number) {
            if (number == 0)
                gap = true;
            else if (gap)
                needed = true;
            return !needed;
        });
        if (needed) return 1;
    }
    return 0;
}

int CATALOG::GetFirstOwnEntity(int list) const {
    const int own = CATALOG_GetNumberingLevel(this) * kNumberingStep;
    int counter = -1;
    if (list == 4) counter = kCounterTextures;
    if (list == 34) counter = kCounter3DDrawings;
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 0) {
        // Every geometry set numbers its drawings the same way, counter or not.
        const LIST* l = UseList(list);
        const int at = l ? NumberOffset(this, list) : -1;
        const HFILE file = CATALOG_ItemFile(this);
        for (int i = 0; at >= 0 && i < l->count; ++i) {
            int16_t v = 0;
            if (!l->GetItemField(&v, i, at, 2, file)) return -1;
            if (v >= own) return i;
        }
        return -1;
    }
    if (counter >= 0) {
        int first = -1;
        ForEachNumber(this, counter, [&](int rank, int number) {
            if (number >= own) first = rank;
            return first < 0;
        });
        return first;
    }
    // A clustered list starts its own items with the cluster of its parent's first own one.
    if (!IsClusteredList(list)) return -1;
    const int parent = GetParentList(list);
    if (parent < 0 || parent == list) return -1;
    const int first = GetFirstOwnEntity(parent);
    return first < 0 ? -1 : CATALOG_ClusterStart(UseVList(list), first, CATALOG_ItemFile(this));
}

// Own entities numbered inside the leading run of numbered (standard) ones start the user
// range there. Without a level every number is the catalogue's own and nothing is fixed.
int CATALOG::GetFirstUserRankOfNumbering(int list) const {
    if (CATALOG_GetNumberingLevel(this) == 0) return -1;
    const int own = GetFirstOwnEntity(list);
    if (own < 0) return -1;
    int32_t first = 0, count = 0;
    GetStandardRange(list, -1, &first, &count);
    return own >= first && own < first + count ? own : -1;
}

// ---------------------------------------------------------------------------------------
// The base catalogue

int CATALOG::SyncNumberingWithBase(const char* path) {
    if (!path || baseTitle[0] != '#' || IsOnDemand()) return 0;
    const std::string folder = platform::FolderOf(path, platform::kEngineSeparators);
    std::string own = TitleOf(path);
    if (own.size() > 4 && platform::Cp1252CompareNoCase(own.substr(own.size() - 4), ".cat") == 0)
        own.resize(own.size() - 4);
    std::vector<std::string> seen{own};
    // The numbering chain is followed to its end only to find a cycle: a base that leads back
    // to this catalogue, or to one already passed, would raise the levels at every save.
    std::string title = orvex::FieldText(baseTitle, sizeof baseTitle);
    int counter = -1;
    for (int depth = 0; depth < kMaxBaseChain; ++depth) {
        if (!CATALOG_IsPlainFileName(title.c_str(), int(sizeof baseTitle))) return 0;
        if (Seen(seen, title)) return 0;
        seen.push_back(title);
        Header header(folder + title + ".cat");
        if (!header.record) {
            if (depth == 0) return 0;
            break;
        }
        if (depth == 0) counter = CATALOG_GetNumberingCounter(header.record, kCounterTextures);
        const CATALOG* h = header.record;
        if (h->baseTitle[0] != '#') break;
        title = orvex::FieldText(h->baseTitle, sizeof h->baseTitle);
        if (depth + 1 == kMaxBaseChain) return 0;
    }
    if (counter < 0) return 0;
    return SetStandardNumberingLevel(counter / kNumberingStep + 1);
}

int CATALOG::PrepareNumberingForSave(const char* path) {
    if (!path || IsOnDemand()) return 0;
    SyncNumberingWithBase(path);
    if (TitleOf(path).rfind('#', 0) != 0 && !NeedsRenumbering()) return 0;
    return RenumberEntities();
}

int CATALOG::IsBaseCatalogueNewer(const CATALOG* header) {
    if (!header || !header->baseTitle[0]) return 0;
    std::vector<std::string> seen;
    uint32_t stored = uint32_t(header->baseFileTime);
    std::string title = orvex::FieldText(header->baseTitle, sizeof header->baseTitle);
    for (int depth = 0; depth < kMaxBaseChain; ++depth) {
        if (!CATALOG_IsPlainFileName(title.c_str(), int(sizeof header->baseTitle))) return 0;
        if (Seen(seen, title)) return 0;
        seen.push_back(title);
        const std::string path = std::string(CTUP1()) + title + ".cat";
        const uint32_t written = uint32_t(FILENAME_GetLTime(path.c_str(), 1));
        if (written == 0) return 0;
        if (written > stored) return 1;
        Header base(path);
        if (!base.record || !base.record->baseTitle[0]) return 0;
        stored = uint32_t(base.record->baseFileTime);
        title = orvex::FieldText(base.record->baseTitle, sizeof base.record->baseTitle);
    }
    return 0;
}
