// Flat and unflat forms of a catalogue. A catalogue is saved flat; for editing and option
// resolution it is unflat: finish types and choices are grouped through the index lists,
// default "@***" entries collect the trailing generic finish types, and generic block finish
// types that are chained get a copy of their own at the end of the list.
#include "engine/catalog/catalog_flat.h"

#include "engine/base/resource_strings.h"
#include "engine/catalog/catalog_embedded.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

constexpr int kOptionSize = 32;
constexpr uint8_t kGeneric = 0x80; // byte 31 of a finish type
constexpr uint8_t kMarked = 0x01;

uint8_t* OptionAt(CATALOG* c, int list, int rank) {
    return static_cast<uint8_t*>(c->UseItem(list, rank));
}

// The ranks of the run of generic finish types that ends the list.
std::vector<int16_t> TrailingGeneric(const CATALOG* c, int list) {
    const LIST* l = c->UseList(list);
    int first = l->count;
    while (first > 0 && (static_cast<const uint8_t*>(l->UseItem(first - 1))[31] & kGeneric))
        --first;
    std::vector<int16_t> out;
    for (int r = first; r < l->count; ++r)
        out.push_back(int16_t(r));
    return out;
}

// Every clustered index list has one cluster per item of its parent.
int PrepareIndexLists(CATALOG* c) {
    static const int kIndex[][2] = {{26, 24}, {31, 29}, {46, 44}, {20, 18}};
    for (const auto& pair : kIndex) {
        VLIST* v = c->UseVList(pair[0]);
        const int parents = c->UseList(pair[1])->count;
        if (!v) return 0;
        while (v->clusters.count < parents)
            if (!v->AddCluster(nullptr, 0)) return 0;
    }
    return 1;
}

// A default entry: a model or family record named by an engine string, coded "@***" and
// standard, owning the given finish types.
int AddDefaultEntry(CATALOG* c, int list, int nameId, const std::vector<int16_t>& types) {
    LIST* l = c->UseList(list);
    std::vector<uint8_t> item(size_t(l->itemSize), 0);
    char name[64] = {};
    ST1(name, uint16_t(nameId), sizeof name);
    std::memcpy(item.data(), name, std::min<size_t>(std::strlen(name), 30));
    std::memcpy(item.data() + 31, kDefaultEntryCode, 4);
    if (list == 24) {
        for (int at = 62; at < 78; at += 2)
            ItemPut<int16_t>(item.data(), at, -1);
        item[40] |= 0x01;
    } else {
        item[41] |= 0x01;
    }
    LIST ranks;
    ranks.Create(8, 2);
    int ok = types.empty() || ranks.AddItems(types.data(), int(types.size()));
    ok = ok && c->InsertItemInCluster(list, item.data(), nullptr, nullptr, &ranks, 0, l->count);
    ranks.Destroy();
    return ok;
}

bool IsDefaultEntry(const CATALOG* c, int list, int rank) {
    char code[16] = {};
    return rank >= 0 && c->GetItemCode(code, list, rank, 0, sizeof code) &&
           std::strcmp(code, kDefaultEntryCode) == 0;
}

// The family whose group holds a block finish type, -1.
int FamilyOf(const CATALOG* c, int type) {
    const VLIST* v = c->UseVList(kCatListFamilyFinishTypes);
    for (int f = 0; v && f < v->clusters.count; ++f)
        for (int i = 0; i < v->GetClusterNb(f, 0); ++i) {
            int16_t value;
            if (v->GetItemInCluster(&value, f, i, 0) && value == type) return f;
        }
    return -1;
}

struct InsertionGroup {
    const CATALOG* catalogue = nullptr;
    int list = -1, rank = -1, group = -1, position = -1;
};

InsertionGroup& NamedGroup() {
    static InsertionGroup named;
    return named;
}

} // namespace

void CATALOG_SetInsertionGroup(const CATALOG* catalogue, int list, int rank, int group,
                               int position) {
    NamedGroup() = InsertionGroup{catalogue, list, rank, group, position};
}

int CATALOG_TakeInsertionGroup(const CATALOG* catalogue, int list, int rank, int* group,
                               int* position) {
    const InsertionGroup named = NamedGroup();
    NamedGroup() = InsertionGroup{};
    if (named.catalogue != catalogue || named.list != list || named.rank != rank) return 0;
    *group = named.group;
    *position = named.position;
    return 1;
}

int CATALOG_HasFinishTypes(const CATALOG* catalogue) {
    return catalogue && catalogue->UseList(kCatListModelFinishTypes)->count > 0 &&
           catalogue->UseList(kCatListBlockFinishTypes)->count > 0;
}

int CATALOG_ExpandGenericFinishTypes(CATALOG* catalogue, int list) {
    if (!catalogue) return 0;
    if (list != 18) return 1;
    return catalogue->MergeGenericFinishTypes(1) && catalogue->MergeGenericFinishTypes(0);
}

int CATALOG::AddDefaultEntries() {
    if (IsOnDemand()) return 0;
    if (!AddDefaultEntry(this, 24, 324, TrailingGeneric(this, 29))) return 0;
    if (!AddDefaultEntry(this, 44, 325, TrailingGeneric(this, 18))) {
        RemoveItemsInCluster(24, 0, UseList(kCatListModels)->count - 1, 1);
        return 0;
    }
    catalogFlags |= CATFLAG_DEFAULT_ENTRIES;
    return 1;
}

int CATALOG::RemoveDefaultEntries() {
    if (IsOnDemand()) return 0;
    int ok = 1;
    // Only the entries this form added go: a last model or family of another code stays.
    const int model = UseList(kCatListModels)->count - 1;
    if (IsDefaultEntry(this, 24, model)) ok &= RemoveItemsInCluster(24, 0, model, 1);
    const int family = UseList(kCatListFamilies)->count - 1;
    if (IsDefaultEntry(this, 44, family)) ok &= RemoveItemsInCluster(44, 0, family, 1);
    ok &= MergeGenericFinishTypes(1);
    catalogFlags &= ~CATFLAG_DEFAULT_ENTRIES;
    return ok;
}

int CATALOG::MergeGenericFinishTypes(int merge) {
    if (IsOnDemand()) return 0;
    LIST* types = UseList(kCatListBlockFinishTypes);
    int ok = 1;
    if (merge) {
        for (int r = types->count - 1; r > 0; --r) {
            const uint8_t* later = OptionAt(this, 18, r);
            if (!later || !(later[31] & kGeneric) || !(later[31] & kMarked) || later[30] == 0)
                continue;
            // The nearest run of generic finish types just before it.
            int match = -1;
            for (int q = r - 1; q >= 0; --q) {
                const uint8_t* before = OptionAt(this, 18, q);
                if (!(before[31] & kGeneric)) break;
                if (before[30] == later[30]) match = q;
            }
            if (match < 0) continue;
            OptionAt(this, 18, match)[31] |= kMarked;
            if (!RemoveItemsInCluster(18, 0, r, 1)) ok = 0;
        }
        return ok;
    }
    const int n = types->count;
    for (int r = 0; r < n; ++r) {
        uint8_t* rec = OptionAt(this, 18, r);
        if (!rec || !(rec[31] & kMarked) || !(rec[31] & kGeneric)) continue;
        uint8_t copy[kOptionSize];
        LIST choices;
        choices.Create(8, 2);
        if (!GetItemInCluster(18, copy, nullptr, &choices, nullptr, 0, r)) {
            choices.Destroy();
            ok = 0;
            continue;
        }
        rec[31] &= uint8_t(~kMarked);
        // The copy joins the default family when there is one, else the list's end.
        const int family = (catalogFlags & CATFLAG_DEFAULT_ENTRIES)
                               ? UseList(kCatListFamilies)->count - 1
                               : FamilyOf(this, r);
        const int at = types->count;
        if (IsUnflatForm() && family >= 0)
            CATALOG_SetInsertionGroup(this, 18, at, family,
                                      GetGroupSize(kCatListBlockFinishTypes, family, 0));
        const int done = InsertItemInCluster(18, copy, nullptr, &choices, nullptr, -1, at);
        CATALOG_SetInsertionGroup(nullptr, -1, -1, -1, -1);
        choices.Destroy();
        if (!done) {
            rec = OptionAt(this, 18, r);
            if (rec) rec[31] |= kMarked;
            ok = 0;
        }
    }
    return ok;
}

int CATALOG::SetUnflat(int unflat) {
    if (unflat) {
        int ok = 1;
        if (optionFlags & CATOPT_PER_LINE) ok &= ConvertToPerLineForm();
        catalogFlags |= CATFLAG_UNFLAT;
        catalogFlags &= ~CATFLAG_UNFLAT_DONE;
        if (!CATALOG_HasFinishTypes(this)) return ok;
        if (!PrepareIndexLists(this)) return 0;
        if (!(catalogFlags & CATFLAG_DEFAULT_ENTRIES)) ok &= AddDefaultEntries();
        catalogFlags |= CATFLAG_UNFLAT_DONE;
        ok &= MergeGenericFinishTypes(0);
        return ok;
    }
    int ok = 1;
    if ((catalogFlags & CATFLAG_UNFLAT_DONE) && (catalogFlags & CATFLAG_UNFLAT)) {
        catalogFlags &= ~CATFLAG_UNFLAT_DONE;
        if (catalogFlags & CATFLAG_DEFAULT_ENTRIES) ok &= RemoveDefaultEntries();
    }
    catalogFlags &= ~CATFLAG_UNFLAT;
    if (optionFlags & CATOPT_PER_LINE) ok &= ConvertFromPerLineForm();
    return ok;
}
