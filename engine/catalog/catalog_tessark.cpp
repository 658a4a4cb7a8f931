#include "engine/catalog/catalog_tessark.h"

#include "engine/base/hooks.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_families.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/user_types.h"
#include "platform/kernel/path_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHeadSize = 32; // finish type record: name char[30], kind at 30, flags at 31
constexpr int kFamilyFlagsOffset = 40;
constexpr int kTextureNumberOffset = 52;
constexpr const char* kImpossible = "Traitement impossible !";

struct FreeCatalogue {
    void operator()(CATALOG* c) const {
        if (c) {
            c->Destroy();
            std::free(c);
        }
    }
};
using Owned = std::unique_ptr<CATALOG, FreeCatalogue>;

Owned Blank() {
    return Owned(static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG))));
}

void Tell(const std::string& text, const char* caption) {
    orvex::ShowMessageBox(text.c_str(), caption, MB_OK);
}

std::string Format(const char* pattern, const std::string& argument) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, argument.c_str());
    return buffer;
}

std::string HeadName(const uint8_t* head) {
    return std::string(reinterpret_cast<const char*>(head),
                       strnlen(reinterpret_cast<const char*>(head), 30));
}

const uint8_t* Head(const CATALOG* c, int list, int rank) {
    return static_cast<const uint8_t*>(c->UseItem(list, rank));
}

std::vector<int16_t> Cluster(const CATALOG* c, int list, int cluster) {
    std::vector<int16_t> out;
    const VLIST* v = c->UseVList(list);
    const int n =
        v && cluster >= 0 && cluster < v->clusters.count ? v->GetClusterNb(cluster, 0) : 0;
    for (int i = 0; i < n; ++i) {
        int16_t r;
        if (v->GetItemInCluster(&r, cluster, i, 0)) out.push_back(r);
    }
    return out;
}

std::string BaseTitle(const CATALOG* c) {
    return std::string(c->baseTitle, strnlen(c->baseTitle, sizeof c->baseTitle));
}

// The base catalogue loaded from a folder (null: the catalogues folder); null on failure.
Owned LoadBaseCopy(const CATALOG* c, const char* folder) {
    Owned base = Blank();
    if (!base || !const_cast<CATALOG*>(c)->LoadBase(base.get(), folder)) return nullptr;
    return base;
}

// A fresh catalogue that takes the catalogue's flags and its textures, for finish types copied
// into it to keep their texture ranks.
Owned FreshLike(const CATALOG* c) {
    Owned n = Blank();
    if (!n || !n->Create()) return nullptr;
    n->optionFlags = c->optionFlags;
    n->catalogFlags = c->catalogFlags;
    n->extendedFlags = c->extendedFlags;
    for (int list : {4, 39, 40, 41, 42, 43}) {
        LIST* to = n->UseList(list);
        const LIST* from = c->UseList(list);
        if (!to || !from || !to->Copy(from, 0)) return nullptr;
    }
    n->SetPriceRefListsItemSize();
    return n;
}

// Lists of a side take the place of the catalogue's own; the old ones go with `from`.
void SwapLists(CATALOG* c, CATALOG* from, std::initializer_list<int> lists) {
    for (int list : lists) {
        LIST* a = c->UseList(list);
        LIST* b = from->UseList(list);
        if (!a || !b) continue;
        uint8_t keep[sizeof(LIST)];
        std::memcpy(keep, a, sizeof keep);
        std::memcpy(static_cast<void*>(a), b, sizeof keep);
        std::memcpy(static_cast<void*>(b), keep, sizeof keep);
    }
}

// The first finish type of an owner's list with a kind; -1 when none.
int FirstOfKind(const CATALOG* c, int index, int list, int owner, int kind) {
    for (int16_t t : Cluster(c, index, owner))
        if (const uint8_t* h = Head(c, list, t); h && h[30] == kind) return t;
    return -1;
}

// Copies choice j of each source finish type over choice j of the finish type made from it.
template <class CopyChoice>
int CopyChoicesOver(CATALOG* target, const CATALOG* source, int sourceIndex, int targetIndex,
                    const std::vector<std::pair<int16_t, int16_t>>& made, CopyChoice copy) {
    int ok = 1;
    for (auto [from, to] : made) {
        const std::vector<int16_t> a = Cluster(source, sourceIndex, from);
        const std::vector<int16_t> b = Cluster(target, targetIndex, to);
        for (size_t j = 0; j < a.size() && j < b.size(); ++j)
            ok &= copy(target, source, a[j], b[j]);
    }
    return ok;
}

// Puts the lists of `fresh` in place of the catalogue's own when the copy is whole, and says how
// it went; false (nothing changed) when it is not.
bool SwapInWhenWhole(CATALOG* c, CATALOG* fresh, bool whole, std::initializer_list<int> lists,
                     const char* failure, const char* success) {
    if (!whole) {
        Tell(failure, "Echec");
        return false;
    }
    SwapLists(c, fresh, lists);
    Tell(success, "Succès");
    return true;
}

// The sample finish types of a side of the base catalogue, by rank.
std::vector<int16_t> SampleRanks(const CATALOG* base, int side) {
    LSSHORT samples;
    samples.Create(8, 2);
    base->GetSampleFinishTypes(side, nullptr, &samples);
    std::vector<int16_t> ranks;
    for (int k = 0; k < samples.count; ++k) {
        int16_t r;
        samples.GetItem(&r, k, 0);
        ranks.push_back(r);
    }
    samples.Destroy();
    return ranks;
}

// Where one side's finish types live: the owners' list, the VLIST of each owner's finish types,
// the finish type heads, the VLIST of each finish type's choices, and how one of each is copied
// from a catalogue into another.
struct FinishSide {
    int owners;
    int ownerTypes;
    int types;
    int choices;
    int (*copyType)(CATALOG* target, const CATALOG* source, int rank, int reuse, int* created);
    int (*copyChoice)(CATALOG* target, const CATALOG* source, int from, int to);
};

// Fills `fresh` with each owner's first finish type of each kind, copied with its choices, then
// the base's samples, marked standard; 0 when any copy fails.
int CopyFirstOfEachKind(CATALOG* fresh, const CATALOG* c, CATALOG* base, const FinishSide& side,
                        const std::vector<int>& kinds, const std::vector<int16_t>& sampleRanks) {
    int ok = fresh != nullptr;
    std::vector<std::pair<int16_t, int16_t>> made;
    const int owners = c->UseList(side.owners)->count;
    for (int o = 0; ok && o < owners; ++o) {
        ok = fresh->UseVList(side.ownerTypes)->AddCluster(nullptr, 0);
        for (int kind : kinds) {
            if (!ok) break;
            const int own = FirstOfKind(c, side.ownerTypes, side.types, o, kind);
            if (own < 0) continue;
            const int copy = side.copyType(fresh, c, own, 0, nullptr);
            const int16_t r = int16_t(copy);
            ok = copy >= 0 && fresh->UseVList(side.ownerTypes)->AddItemInCluster(&r, o);
            if (ok) made.emplace_back(int16_t(own), r);
        }
    }
    if (ok) ok = CopyChoicesOver(fresh, c, side.choices, side.choices, made, side.copyChoice);
    for (int16_t s : sampleRanks) {
        if (!ok) break;
        if (auto* h = static_cast<uint8_t*>(base->UseItem(side.types, s))) h[31] |= FTF_STANDARD;
        ok = side.copyType(fresh, base, s, 0, nullptr) >= 0;
    }
    return ok;
}

} // namespace

void CATALOG::SetModelsReadyForTessarkFormat(const char* path) {
    if (IsOnDemand()) return;
    // 1. Every finish type in use names its kind.
    const LIST* types = UseList(kCatListModelFinishTypes);
    for (int t = 0; t < types->count; ++t) {
        const uint8_t* h = Head(this, 29, t);
        if (!h || Cluster(this, 31, t).empty() || (h[31] & FTF_STANDARD) || h[30]) continue;
        Tell(Format("Le type de l'option de modèle \"%s\" est à 0 !", HeadName(h)), kImpossible);
        return;
    }
    // 2. The base catalogue, from the path's folder.
    const std::string folder = platform::FolderOf(path, platform::kEngineSeparators);
    Owned base = LoadBaseCopy(this, folder.c_str());
    if (!base) {
        Tell(Format("Impossible de charger le catalogue de base \"%s\" !", BaseTitle(this)),
             kImpossible);
        return;
    }
    // 3. Its sample finish types, one per kind.
    const std::vector<int16_t> sampleRanks = SampleRanks(base.get(), 29);
    std::vector<int> kinds;
    for (int16_t s : sampleRanks)
        if (const uint8_t* h = Head(base.get(), 29, s)) kinds.push_back(h[30]);
    // 4.-7. Each model's first finish type of each kind, copied with its finishes; then the
    // base's samples, standard, in the new lists.
    Owned fresh = FreshLike(this);
    const FinishSide models{
        24, 26, 29, 31, CopyModelFinishType, [](CATALOG* t, const CATALOG* s, int from, int to) {
            return CopyModelChoice(t, s, from, to);
        }};
    const int ok = CopyFirstOfEachKind(fresh.get(), this, base.get(), models, kinds, sampleRanks);
    // 8.-9. Swapped in only when whole and consistent.
    SwapInWhenWhole(this, fresh.get(), ok && fresh->ModelFinishTypesAreConsistent(),
                    {25, 26, 29, 30, 31, 32},
                    "Les finitions de modèle n'ont pas pu être mises au format Tessark.\n\n"
                    "N'enregistrez pas ce catalogue !",
                    "Les finitions de modèle sont bien au format Tessark");
}

void CATALOG::SetFamiliesReadyForTessarkFormat(const char* path) {
    if (IsOnDemand()) return;
    // 1. Every kind is checked before any is renumbered: a stop leaves them all as they were.
    const LIST* types = UseList(kCatListBlockFinishTypes);
    std::vector<std::pair<int, uint8_t>> renumber;
    for (int t = 0; t < types->count; ++t) {
        const uint8_t* h = Head(this, 18, t);
        if (!h || Cluster(this, 20, t).empty() || (h[31] & FTF_STANDARD)) continue;
        const int kind = h[30];
        if (kind == 1) {
            renumber.emplace_back(t, 15);
        } else if (kind == 2 || kind == 3) {
            renumber.emplace_back(t, 16);
        } else if (kind == 0) {
            if (HeadName(h).find("Coloris secondaire") == std::string::npos) {
                Tell(Format("Le type de l'option de famille \"%s\" est à 0 !", HeadName(h)),
                     kImpossible);
                return;
            }
            renumber.emplace_back(t, 16);
        }
    }
    // 2. The base catalogue loads before anything changes.
    const std::string folder = platform::FolderOf(path, platform::kEngineSeparators);
    Owned base = LoadBaseCopy(this, folder.c_str());
    if (!base) {
        Tell(Format("Impossible de charger le catalogue de base \"%s\" !", BaseTitle(this)),
             kImpossible);
        return;
    }
    for (auto [t, kind] : renumber)
        if (auto* h = static_cast<uint8_t*>(UseItem(kCatListBlockFinishTypes, t))) h[30] = kind;
    // 3. The base's sample kinds; kind 4 always among them.
    const std::vector<int16_t> sampleRanks = SampleRanks(base.get(), 18);
    std::vector<int> kinds;
    for (int16_t s : sampleRanks)
        if (const uint8_t* h = Head(base.get(), 18, s)) kinds.push_back(h[30]);
    if (std::find(kinds.begin(), kinds.end(), 4) == kinds.end()) kinds.push_back(4);
    // 4. Every block of the catalogue's own categories gets a family.
    const VLIST* blocks = UseVList(kCatListBlocks);
    for (int cat = 0; cat < UseList(kCatListCategories)->count; ++cat) {
        const auto* category = static_cast<const CATEGORY*>(UseItem(kCatListCategories, cat));
        if (!category || category->code[0] == '@') continue;
        const int n = blocks->GetClusterNb(cat, 0);
        for (int r = 0; r < n; ++r) {
            const int rank = blocks->ClusterAndItemToItem(cat, r, 0);
            BLOCK b;
            char name[40] = {};
            if (rank < 0 || !GetBlock(&b, rank, 0)) continue;
            GetItemName(name, kCatListBlocks, rank, 0, 0, 32);
            if (!name[0]) continue;
            const int wanted = b.GetFamilyFlags();
            const int mask = (b.flags & BLOCKF_PRICED) ? 0xFF : 0xFE;
            std::vector<int16_t> own;
            for (int16_t t : b.finishTypes)
                if (t != -1) own.push_back(t);
            int family = -1;
            for (int f = 0; f < UseList(kCatListFamilies)->count && family < 0; ++f) {
                auto* rec = static_cast<const uint8_t*>(UseItem(kCatListFamilies, f));
                if (rec && (rec[kFamilyFlagsOffset] & mask) == (wanted & mask) &&
                    Cluster(this, 46, f) == own)
                    family = f;
            }
            if (family < 0) {
                uint8_t rec[128] = {};
                std::memcpy(rec, name, 31);
                rec[kFamilyFlagsOffset] = uint8_t(wanted);
                for (int16_t t : own) {
                    const uint8_t* h = Head(this, 18, t);
                    const std::string typeName = h ? HeadName(h) : std::string();
                    const size_t at = typeName.find('@');
                    if (at == std::string::npos || at + 1 >= typeName.size()) continue;
                    std::strncpy(reinterpret_cast<char*>(rec) + 31, typeName.c_str() + at + 1, 8);
                    break;
                }
                LSSHORT list;
                list.Create(8, 2);
                if (!own.empty()) list.AddItems(own.data(), int(own.size()));
                if (CTF1(this, rec, &list)) family = UseList(kCatListFamilies)->count - 1;
                list.Destroy();
            }
            if (auto* stored = static_cast<uint8_t*>(UseItem(kCatListBlocks, rank));
                stored && family >= 0)
                orvex::ItemPut<int16_t>(stored, 40, int16_t(family));
        }
    }
    // 5. Generic finish types: the catalogue's own go, the standard ones are emptied.
    for (int t = UseList(kCatListBlockFinishTypes)->count - 1; t >= 0; --t) {
        const uint8_t* h = Head(this, 18, t);
        if (h && (h[31] & FTF_GENERIC) && !(h[31] & FTF_STANDARD)) D2124(this, t, 0);
    }
    for (int t = 0; t < UseList(kCatListBlockFinishTypes)->count; ++t) {
        const uint8_t* h = Head(this, 18, t);
        if (h && (h[31] & FTF_GENERIC)) UseVList(kCatListBlockFinishTypeChoices)->ClearCluster(t);
    }
    // 6.-8. Each family's first finish type of each kind, copied with its choices; then the
    // base's samples, standard.
    Owned fresh = FreshLike(this);
    const FinishSide families{
        44, 46, 18, 20, CopyBlockFinishType, [](CATALOG* t, const CATALOG* s, int from, int to) {
            return CopyBlockChoice(t, to, s, from);
        }};
    const int ok = CopyFirstOfEachKind(fresh.get(), this, base.get(), families, kinds, sampleRanks);
    // 9.-10.
    if (!SwapInWhenWhole(this, fresh.get(), ok && fresh->IsBlockFinishTypeSetConsistent(),
                         {45, 46, 18, 19, 20, 21, 22, 23},
                         "Les finitions de famille n'ont pas pu être mises au format Tessark.\n\n"
                         "N'enregistrez pas ce catalogue !",
                         "Les finitions de famille sont bien au format Tessark"))
        return;
    for (int b = 0; b < UseList(kCatListBlocks)->count; ++b) {
        BLOCK block;
        if (!GetBlock(&block, b, 0)) continue;
        ApplyFamily(&block);
        std::memcpy(UseItem(kCatListBlocks, b), &block, sizeof block);
    }
}

void CATALOG::PrepareForTessarkModels(const char* path) {
    if (IsOnDemand() || !platform::Cp1252EqualNoCase(BaseTitle(this), kTessarkPreparedBase)) return;
    // The base is loaded first: a missing one leaves the catalogue as it was.
    Owned base = LoadBaseCopy(this, nullptr);
    if (!base) {
        const std::string where = std::string(CTUP1()) + BaseTitle(this) + ".cat";
        MSG_InternalError(0, nullptr, ERR_OPEN, where.c_str());
        return;
    }
    LIST* textures = UseList(kCatListTextures);
    bool from = false;
    for (int t = 0; t < textures->count; ++t) {
        auto* rec = static_cast<uint8_t*>(textures->UseItem(t));
        if (!rec) continue;
        if (orvex::ItemGet<int16_t>(rec, kTextureNumberOffset) == 153) from = true;
        if (from) orvex::ItemPut<int16_t>(rec, kTextureNumberOffset, 0);
    }
    for (int t = 0; t < UseList(kCatListModelFinishTypes)->count; ++t)
        if (auto* h = static_cast<uint8_t*>(UseItem(kCatListModelFinishTypes, t))) {
            if (h[30] == 10)
                h[30] = 35;
            else if (h[30] == 31)
                h[30] = 53;
        }
    for (int r = UseList(kCatListBlockChoices)->count - 1; r >= 0; --r)
        RemoveItemsInCluster(21, 0, r, 1);
    for (int t = UseList(kCatListBlockFinishTypes)->count - 1; t >= 0; --t)
        D2124(this, t, 0);
    for (int f = UseList(kCatListFamilies)->count - 1; f >= 2; --f)
        CTF5(this, f);
    base->MarkBaseItemsStandard(1);
    LSSHORT samples;
    samples.Create(8, 2);
    for (int side : {29, 18}) {
        base->GetSampleFinishTypes(side, nullptr, &samples);
        for (int k = 0; k < samples.count; ++k) {
            int16_t r;
            samples.GetItem(&r, k, 0);
            if (side == 29)
                CopyModelFinishType(this, base.get(), r, 0, nullptr);
            else
                CopyBlockFinishType(this, base.get(), r, 0, nullptr);
        }
    }
    samples.Destroy();
    base.reset();
    SetModelsReadyForTessarkFormat(path);
}
