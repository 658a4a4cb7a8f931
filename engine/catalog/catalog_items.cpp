// Items in clusters: insert, put, get and remove, keeping every int16 reference that other
// lists hold to the edited list's items in step. The bookkeeping is driven by one table.
#include "engine/catalog/catalog_items.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_geometry.h"
#include "engine/catalog/catalog_pricerows.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/catalog/catalog_variant.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const CATREFROW kRows[] = {
    {9, 38, 1, 34},   {9, 40, 1, 44},   {9, 44, 1, 4},    {9, 46, 8, 18}, {9, 62, 8, 21},
    {15, 44, 1, 21},  {15, 46, 1, 5},   {15, 48, 1, 9},   {17, 31, 1, 5}, {17, 33, 1, 9},
    {17, 35, 1, 15},  {46, 0, 1, 18},   {20, 0, 1, 21},   {21, 62, 8, 4}, {21, 80, 1, 34},
    {21, 91, 1, 21},  {21, 93, 6, 18},  {24, 62, 8, 4},   {26, 0, 1, 29}, {31, 0, 1, 32},
    {32, 62, 8, 4},   {32, 100, 1, 32}, {32, 102, 6, 29}, {39, 70, 1, 4}, {39, 72, 1, 4},
    {39, 126, 1, 69}, {36, 2, 1, 4},    {36, 0, 0, 34},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);

constexpr int kElementLinkFlagsOffset = 32;
constexpr int16_t kElementLinkBits = 0x0C00;
constexpr int kElementLinkCategory = 46;
constexpr int kElementLinkBlock = 48;
constexpr int kModelChoiceSetOffset = 84;
constexpr int kModelChoiceDrawingOffset = 86;

int16_t Get16(const void* p, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 2);
    return v;
}
void Put16(void* p, int at, int16_t v) {
    std::memcpy(static_cast<char*>(p) + at, &v, 2);
}

// The index list that groups a list in unflat form, -1 for the others.
int IndexListOfGroups(int list) {
    return list == 18 ? 46 : list == 21 ? 20 : list == 29 ? 26 : list == 32 ? 31 : -1;
}

// The catalogue whose item is being moved. A move is a copy at the target whose references
// are then taken over from the original, which goes: the copy keeps the original's place in
// the index lists of the unflat form through that redirection, so while it lasts an
// insertion joins no group, a model's second data is written and a removal takes no group
// of dependents along (they are the moved item's now).
const CATALOG* gMoving = nullptr;

struct MovingScope {
    const CATALOG* saved;
    explicit MovingScope(const CATALOG* c) : saved(gMoving) { gMoving = c; }
    ~MovingScope() { gMoving = saved; }
    MovingScope(const MovingScope&) = delete;
    MovingScope& operator=(const MovingScope&) = delete;
};

bool IsIndexList(int list) {
    return list == 20 || list == 26 || list == 31 || list == 46;
}

bool IsPriceHolder(int list) {
    return list == 21 || list == 24 || list == 32;
}

// The list that takes an item's second record alongside it (block names, texture materials).
int SecondListOf(int list) {
    return list == 9 ? 7 : list == 4 ? 39 : -1;
}

// Where an item's first and second data go (a cluster each, at the item's absolute rank).
int FirstDataListOf(int list) {
    // A primitive's parameter slots go with it.
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 2) return list + 2;
    switch (list) {
    case 36:
        return 38;
    case 4:
        return 41;
    case 9:
        return 11;
    case 18:
        return 20;
    case 24:
        return 28;
    case 29:
        return 31;
    case 49:
        return 51;
    case 53:
        return 55;
    case 57:
        return 59;
    case 62:
        return 64;
    case 69:
        return 71;
    default:
        return -1;
    }
}
int SecondDataListOf(int list) {
    return list == 4 ? 43 : list == 24 ? 26 : list == 44 ? 46 : -1;
}

// One change of a list's items: the item (rank in its cluster) with the rank of its parent in
// the parent's own cluster and the parent's cluster (-1 where the chain has no such level).
struct Change {
    int list;
    int item;
    int delta;
    int parent = -1;
    int grandparent = -1;
    int depth = 0;
};

// A holder item whose field lies in a removed range and that must itself go.
struct Doomed {
    int list;
    int rank;
};

} // namespace

const CATREFROW* CATALOG_ReferenceRows(int* n) {
    if (n) *n = kRowCount;
    return kRows;
}

int CATALOG::SetFromChooserPosition(int position) {
    if (position < 0) return -1;
    if (position == 0) return 0;
    if (position <= 2) return position + 1;
    return position + 2;
}

int CATALOG::ChooserPositionFromSet(int set) {
    if (set < 0 || set == 1 || set == 4) return -1;
    if (set == 0) return 0;
    if (set <= 3) return set - 1;
    return set - 2;
}

int CATALOG::IsParentList(int list) const {
    if (list < 0) return 0;
    for (int n = 0; n < kCatalogSchemaLists; ++n)
        if (IsClusteredList(n) && GetParentList(n) == list) return 1;
    if (list == 5) return 1;
    if (list >= kGeometryListBase) {
        int j = (list - kGeometryListBase) % 5;
        return j == 0 || j == 2;
    }
    return 0;
}

namespace {

// The clustered lists whose clusters follow the items of a list, one cluster per item.
std::vector<int> ChildListsOf(int list) {
    std::vector<int> out;
    if (list >= kGeometryListBase) {
        int j = (list - kGeometryListBase) % 5;
        if (j == 0 || j == 2) out.push_back(list + 2);
        return out;
    }
    for (int n = 0; n < kCatalogSchemaLists; ++n)
        if (CATALOG::IsClusteredList(n) && CATALOG::GetParentList(n) == list) out.push_back(n);
    // Block names are clustered by category alongside the blocks.
    if (list == 5) out.push_back(7);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reference bookkeeping

int CATALOG::ShiftReferences(int list, int cluster, int item, int delta, LIST* collect,
                             int* counted) {
    const int parentList = GetParentList(list);
    int parent = -1, grandparent = -1;
    if (parentList >= 0 && IsClusteredList(list)) {
        if (!IsClusteredList(parentList)) {
            parent = cluster;
        } else {
            int32_t c = -1, i = -1;
            if (!ItemToClusterAndItem(parentList, cluster, &c, &i, 0)) return 0;
            parent = i;
            grandparent = c;
        }
    }
    return ShiftReferencesInChain(list, parent, grandparent, item, delta, collect, counted);
}

int CATALOG::ShiftReferencesInChain(int list, int parent, int grandparent, int item, int delta,
                                    LIST* collect, int* counted) {
    Change ch{list, item, delta};
    const int parentList = GetParentList(list);
    if (parentList >= 0 && IsClusteredList(list)) {
        ch.parent = parent;
        ch.depth = 1;
        if (IsClusteredList(parentList)) {
            ch.grandparent = grandparent;
            ch.depth = 2;
        }
    }
    if (collect && collect->itemSize != int(sizeof(CATREFERENCE))) return 0;
    if (counted && (collect || delta != 0)) return 0;
    if (counted) *counted = 0;
    const bool removing = delta < 0;
    std::vector<Doomed> doomed;
    int ok = 1;

    // One field: collected, shifted, cleared, or its holder doomed.
    auto visit = [&](int holder, int rank, char* rec, int at, int row, int chain = -1) {
        int16_t* field = reinterpret_cast<int16_t*>(rec + at);
        const int v = Get16(rec, at);
        if (v < 0) return;
        if (list == 4 && v >= kBuiltinTextureBase) return;
        if (counted) {
            if (v == item) ++*counted;
            return;
        }
        if (collect) {
            if (v == item) {
                CATREFERENCE r{holder, rank, field, chain >= 0 ? chain : row >= 0 ? ch.depth : 0};
                if (!collect->AddItem(&r)) ok = 0;
            }
            return;
        }
        if (v < item) return;
        if (removing && v < item - delta) {
            if (holder == 15 && (row == 6 || row == 7)) {
                Put16(rec, kElementLinkFlagsOffset,
                      int16_t(Get16(rec, kElementLinkFlagsOffset) & ~kElementLinkBits));
                Put16(rec, kElementLinkCategory, -1);
                Put16(rec, kElementLinkBlock, -1);
            } else if (holder == 17 && row >= 8 && row <= 10) {
                const char* script = nullptr;
                if (row == 10)
                    script =
                        UseItemText(kCatListBlocks, GetClusterRankOfItem(kCatListComponents, rank),
                                    kCellScript);
                if (script && *script)
                    Put16(rec, at, 0);
                else
                    doomed.push_back({holder, rank});
            } else if (IsIndexList(holder) || holder == 13 || holder == 23) {
                doomed.push_back({holder, rank});
            } else {
                Put16(rec, at, -1);
            }
            return;
        }
        Put16(rec, at, int16_t(v + delta));
    };

    for (int r = 0; r < kRowCount; ++r) {
        const CATREFROW& row = kRows[r];
        if (row.referenced != list || row.count <= 0) continue;
        // The chain fields must be the rows just before, of the same holder.
        if (ch.depth >= 1 &&
            (r < 1 || kRows[r - 1].holder != row.holder || kRows[r - 1].referenced != parentList))
            continue;
        if (ch.depth == 2 && (r < 2 || kRows[r - 2].holder != row.holder ||
                              kRows[r - 2].referenced != GetParentList(parentList)))
            continue;
        LIST* h = UseList(row.holder);
        if (!h || h->itemSize < row.offset + 2 * row.count) continue;
        for (int i = 0; i < h->count; ++i) {
            auto* rec = static_cast<char*>(h->UseItem(i));
            if (!rec) continue;
            // An element names another block only while its link bit (byte 33, bit 2) is set.
            if (row.holder == 15 && (r == 6 || r == 7) &&
                !(Get16(rec, kElementLinkFlagsOffset) & ELEMF_LINK))
                continue;
            if (ch.depth >= 1 && Get16(rec, row.offset - 2) != ch.parent) continue;
            if (ch.depth == 2 && Get16(rec, row.offset - 4) != ch.grandparent) continue;
            int n = row.count;
            if (r == 22 && (uint8_t(rec[41]) & 0x80)) n = 3;
            for (int k = 0; k < n; ++k)
                visit(row.holder, i, rec, row.offset + 2 * k, r);
        }
    }

    // References by name of the list: geometry sets, 2D drawings, textures of 2D primitives.
    const LIST* sets = UseList(kCatListGeometrySets);
    const int setCount = sets ? sets->count : 0;
    auto visitPairs = [&](int holder, int setAt, int drawingAt, int setIndex) {
        LIST* h = UseList(holder);
        if (!h || h->itemSize < std::max(setAt, drawingAt) + 2) return;
        for (int i = 0; i < h->count; ++i) {
            auto* rec = static_cast<char*>(h->UseItem(i));
            if (list == 33)
                visit(holder, i, rec, setAt, -1);
            else if (Get16(rec, setAt) == setIndex)
                visit(holder, i, rec, drawingAt, -1, 1);
        }
    };
    // Each unpacked 3D primitive with its parameter slots.
    auto each3DPrimitive = [&](auto&& use) {
        const LIST* h = UseList(kCatListPrimitives3D);
        VLIST* pts = UseVList(kCatListPrimitiveData3D);
        const bool sized = h && pts && h->itemSize == 10 && pts->items.itemSize == 32;
        for (int i = 0; sized && i < h->count && i < pts->clusters.count; ++i) {
            const auto* p = static_cast<const PRIMITIVE*>(h->UseItem(i));
            int32_t n = 0;
            auto* slots = static_cast<VPOINT3D*>(pts->UseCluster(i, &n));
            if (!p || p->IsPacked() || !slots || n <= 0) continue;
            use(i, p, slots, n);
        }
    };
    // Calls of 2D drawings held in primitives' parameters: {set, drawing} pairs.
    auto visitCalls = [&](int setIndex) {
        for (int k = 0; k < setCount; ++k) {
            const int prims = kGeometryListBase + 5 * k + 2;
            const LIST* h = UseList(prims);
            VLIST* pts = UseVList(prims + 2);
            if (!h || !pts || h->itemSize != 10 || pts->items.itemSize != 16) continue;
            for (int i = 0; i < h->count && i < pts->clusters.count; ++i) {
                const auto* p = static_cast<const PRIMITIVE*>(h->UseItem(i));
                int32_t n = 0;
                auto* slots = static_cast<VPOINT2D*>(pts->UseCluster(i, &n));
                if (!p || p->IsPacked() || !slots || n <= 0) continue;
                auto* pair = reinterpret_cast<char*>(CATALOG_Use2DCallPair(p, slots, n));
                if (!pair) continue;
                if (setIndex < 0)
                    visit(prims, i, pair, 0, -1);
                else if (Get16(pair, 0) == setIndex)
                    visit(prims, i, pair, 2, -1, 1);
            }
        }
        each3DPrimitive([&](int i, const PRIMITIVE* p, VPOINT3D* slots, int32_t n) {
            int16_t* second = PRIMITIVE_UseType42ShortPair(p, slots, n);
            if (!second) return;
            auto* pair = reinterpret_cast<char*>(second - 1);
            if (setIndex < 0)
                visit(36, i, pair, 0, -1);
            else if (Get16(pair, 0) == setIndex)
                visit(36, i, pair, 2, -1, 1);
        });
    };
    if (list == 33) {
        visitCalls(-1);
        visitPairs(13, 2, 4, -1);
        visitPairs(23, 2, 4, -1);
        visitPairs(32, kModelChoiceSetOffset, kModelChoiceDrawingOffset, -1);
    } else if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 0) {
        const int k = (list - kGeometryListBase) / 5;
        if (k == 0) {
            for (int holder : {9, 21}) {
                LIST* h = UseList(holder);
                const int at = holder == 9 ? 36 : 78;
                for (int i = 0; h && i < h->count; ++i)
                    visit(holder, i, static_cast<char*>(h->UseItem(i)), at, -1);
            }
        }
        visitCalls(k);
        visitPairs(13, 2, 4, k);
        visitPairs(23, 2, 4, k);
        visitPairs(32, kModelChoiceSetOffset, kModelChoiceDrawingOffset, k);
    } else if (list == 34) {
        // Calls of 3D drawings held in primitives' parameters.
        each3DPrimitive([&](int i, const PRIMITIVE* p, VPOINT3D* slots, int32_t n) {
            int16_t* called = PRIMITIVE_Use3DShortPair(p, slots, n);
            if (called) visit(36, i, reinterpret_cast<char*>(called), 0, -1);
        });
    } else if (list == 4) {
        for (int k = 0; k < setCount; ++k) {
            const int prims = kGeometryListBase + 5 * k + 2;
            LIST* h = UseList(prims);
            for (int i = 0; h && i < h->count; ++i)
                visit(prims, i, static_cast<char*>(h->UseItem(i)), 2, -1);
        }
    }

    // Holders that lost what they referred to go last, from the highest rank down.
    std::sort(doomed.begin(), doomed.end(), [](const Doomed& a, const Doomed& b) {
        return a.list != b.list ? a.list < b.list : a.rank > b.rank;
    });
    doomed.erase(std::unique(doomed.begin(), doomed.end(),
                             [](const Doomed& a, const Doomed& b) {
                                 return a.list == b.list && a.rank == b.rank;
                             }),
                 doomed.end());
    for (const Doomed& d : doomed) {
        VLIST* v = IsClusteredList(d.list) ? UseVList(d.list) : nullptr;
        if (v ? !v->RemoveItem(d.rank) : !UseList(d.list)->RemoveItem(d.rank)) ok = 0;
    }
    return ok;
}

int CATALOG::CountReferences(int list, int cluster, int item) {
    int n = 0;
    return ShiftReferences(list, cluster, item, 0, nullptr, &n) ? n : 0;
}

int CATALOG::IsReferenced(int list, int cluster, int item) {
    return CountReferences(list, cluster, item) > 0 ? 1 : 0;
}

int CATALOG::GetUsingRankList(int list, int cluster, int item, int holder, LIST* ranks) {
    if (ranks && ranks->itemSize != 4 && ranks->itemSize != 2) return 0;
    LIST found;
    found.Create(16, sizeof(CATREFERENCE));
    int n = 0;
    if (ShiftReferences(list, cluster, item, 0, &found)) {
        int last = -1;
        for (int i = 0; i < found.count; ++i) {
            CATREFERENCE r;
            std::memcpy(&r, found.UseItem(i), sizeof r);
            if (r.holder != holder || r.rank == last) continue;
            last = r.rank;
            ++n;
            if (!ranks) continue;
            int32_t v32 = r.rank;
            int16_t v16 = int16_t(r.rank);
            if (!ranks->AddItem(ranks->itemSize == 4 ? static_cast<void*>(&v32) : &v16)) {
                n = 0;
                break;
            }
        }
    }
    found.Destroy();
    return n;
}

// ---------------------------------------------------------------------------------------
// Items

namespace {

// The absolute rank of position `item` of a cluster (the append position included).
int AbsoluteRank(const CATALOG* c, int list, int cluster, int item) {
    if (!CATALOG::IsClusteredList(list)) return item;
    const VLIST* v = c->UseVList(list);
    if (!v || cluster < 0 || cluster >= v->clusters.count) return -1;
    INDEX d{-1, 0};
    v->UseCluster(&d, cluster);
    return d.first < 0 ? -1 : d.first + item;
}

int SizeAt(const CATALOG* c, int list, int cluster) {
    if (!CATALOG::IsClusteredList(list)) {
        const LIST* l = c->UseList(list);
        return l ? l->count : -1;
    }
    const VLIST* v = c->UseVList(list);
    if (!v || cluster < 0 || cluster >= v->clusters.count) return -1;
    return v->GetClusterNb(cluster, 0);
}

int InsertRaw(CATALOG* c, int list, const void* item, int cluster, int position) {
    if (CATALOG::IsClusteredList(list)) {
        VLIST* v = c->UseVList(list);
        return v && v->InsertItemsInCluster(item, 1, cluster, position);
    }
    LIST* l = c->UseList(list);
    return l && l->InsertItem(item, position);
}

int RemoveRaw(CATALOG* c, int list, int cluster, int first, int count) {
    if (CATALOG::IsClusteredList(list)) {
        VLIST* v = c->UseVList(list);
        return v && v->RemoveItemsInCluster(cluster, first, count);
    }
    LIST* l = c->UseList(list);
    return l && l->RemoveItems(first, count);
}

int PutData(CATALOG* c, int dataList, int rank, const LIST* data) {
    VLIST* v = c->UseVList(dataList);
    if (!v || !data) return v ? 1 : 0;
    if (data->itemSize != v->items.itemSize) return 0;
    return v->PutCluster(data->count > 0 ? data->UseItems() : nullptr, data->count, rank);
}

} // namespace

namespace {

// The fix-ups every written item gets; the element base of a block only on insertion.
void FixUpItem(const CATALOG* c, int list, uint8_t* item, int rank, bool insertion) {
    if (list == 9) {
        bool finishes = false;
        for (int k = 0; k < 8; ++k)
            finishes |= Get16(item, 46 + 2 * k) != -1;
        item[3] = uint8_t(finishes ? item[3] | 0x40 : item[3] & ~0x40);
        if (insertion) {
            // Elements of priced blocks are numbered across the blocks, in block order.
            int base = 0;
            if (rank > 0) {
                const auto* prev =
                    static_cast<const uint8_t*>(c->UseList(kCatListBlocks)->UseItem(rank - 1));
                base = Get16(prev, 90);
                if (prev[4] & 0x02)
                    base += c->UseVList(kCatListElements)->GetClusterNb(rank - 1, 0);
            }
            Put16(item, 90, int16_t(base));
        }
    } else if (list == 17 && c->UseList(kCatListComponents)->itemSize >= 205) {
        int32_t price = 0;
        std::memcpy(&price, item + 188, 4);
        int16_t flags = Get16(item, 87);
        flags = int16_t(price == 0 && item[204] != 0 ? flags | 0x400 : flags & ~0x400);
        Put16(item, 87, flags);
    } else if (list == 32 && !(item[41] & 0x80) && !(item[40] & 0x04)) {
        Put16(item, 84, -1);
        Put16(item, 86, -1);
    }
}

// The geometry set a new model or model choice at this rank owns, -1 when none.
int NewOwnSet(const CATALOG* c, int list, const uint8_t* item, int rank) {
    if (list == 24) return kNewGeometrySets + rank;
    if (list != 32 || (item[41] & 0x80) || !(item[40] & 0x04)) return -1;
    const LIST* choices = c->UseList(kCatListModelChoices);
    int earlier = 0;
    for (int i = 0; i < rank && i < choices->count; ++i)
        if (static_cast<const uint8_t*>(choices->UseItem(i))[40] & 0x04) ++earlier;
    return kNewGeometrySets + c->UseList(kCatListModels)->count + earlier;
}

} // namespace

int CATALOG::PutItemInCluster(int list, const void* item, const void* second, const LIST* data,
                              const LIST* data2, int cluster, int position) {
    if (!item || IsOnDemand()) return 0;
    int32_t cl = cluster, pos = position;
    if (!NormaliseAddress(list, &cl, &pos)) return 0;
    if (pos < 0 || pos >= SizeAt(this, list, cl)) return 0;
    const int rank = AbsoluteRank(this, list, cl, pos);
    LIST* l = UseList(list);
    auto* stored = static_cast<char*>(l ? l->UseItem(rank) : nullptr);
    if (!stored) return 0;
    // The price list and the entity number belong to the stored item, not to the caller's copy.
    char price[sizeof(LIST)];
    const bool keepPrice = IsPriceHolder(list) && l->itemSize >= kPriceListOffset + 20;
    if (keepPrice) std::memcpy(price, stored + kPriceListOffset, sizeof price);
    const CATFIELD* entity = FindField(list, kCellEntityNumber);
    int16_t number = entity && entity->offset >= 0 ? Get16(stored, entity->offset) : 0;
    const std::vector<char> before(stored, stored + l->itemSize);
    std::memmove(stored, item, size_t(l->itemSize));
    FixUpItem(this, list, reinterpret_cast<uint8_t*>(stored), rank, false);
    if (list == 15) optionFlags &= uint16_t(~CATOPT_REFERENCES_INDEXED);
    if (keepPrice) std::memcpy(stored + kPriceListOffset, price, sizeof price);
    if (entity && entity->offset >= 0) Put16(stored, entity->offset, number);
    // A model choice priced by its model and a block choice whose byte 40 is not negative
    // carry no prices of their own: their entries go, the empty LIST stays. One with its own
    // prices and an empty list gets the rows of the blocks it prices.
    int ok = 1;
    if (keepPrice && (list == 32 || list == 21)) {
        const uint16_t flags = orvex::ItemGet<uint16_t>(reinterpret_cast<uint8_t*>(stored), 40);
        const bool own = list == 32 ? (flags & kModelChoicePerArticle) != 0
                                    : (flags & kBlockChoicePerArticle) != 0;
        // The LIST lies unaligned inside the item: it is handled through an aligned copy.
        LIST prices;
        std::memcpy(static_cast<void*>(&prices), stored + kPriceListOffset, sizeof prices);
        if (!own) {
            prices.Clear();
        } else if (prices.count == 0) {
            ok = list == 32 ? InitModelPriceList(&prices)
                            : InitOptionPriceList(GetOnlyFinishTypeOfChoice(rank), &prices);
        }
        std::memcpy(stored + kPriceListOffset, static_cast<const void*>(&prices), sizeof prices);
        if (!ok) {
            // A price list that cannot grow leaves the item as it was.
            std::memcpy(stored, before.data(), before.size());
            return 0;
        }
        if (list == 21) UpdateOptionOffsets(GetFirstBlockChoiceOption(rank));
    }

    const int secondList = SecondListOf(list);
    if (second && secondList >= 0) {
        void* s = IsClusteredList(secondList) ? UseVList(secondList)->UseItemInCluster(cl, pos)
                                              : UseList(secondList)->UseItem(pos);
        if (!s) return 0;
        std::memmove(s, second, size_t(UseList(secondList)->itemSize));
    }
    if (data && FirstDataListOf(list) >= 0) ok &= PutData(this, FirstDataListOf(list), rank, data);
    // In unflat form a model's finish types come from the index lists: its second data stays.
    if (data2 && SecondDataListOf(list) >= 0 &&
        !(list == 24 && IsUnflatForm() && gMoving != this))
        ok &= PutData(this, SecondDataListOf(list), rank, data2);
    // In unflat form a block finish type is shared by its family's blocks, which follow it.
    if (list == 18 && IsUnflatForm() && cluster >= 0) ok &= RefreshFamilyBlocks(cluster);
    // Blocks and models keep at least the terminating NUL of their first text.
    if (list == 9 || list == 24) {
        VLIST* t = UseVList(FirstDataListOf(list));
        if (t && rank < t->clusters.count && t->GetClusterNb(rank, 0) == 0) {
            const char nul = 0;
            ok &= t->PutCluster(&nul, 1, rank);
        }
    }
    return ok;
}

int CATALOG::PutItemInCluster(int list, const void* item, int cluster, int position) {
    return PutItemInCluster(list, item, nullptr, nullptr, nullptr, cluster, position);
}

int CATALOG::GetItemInCluster(int list, void* item, void* second, LIST* data, LIST* data2,
                              int cluster, int position) const {
    if (!item) return 0;
    int32_t cl = cluster, pos = position;
    if (!NormaliseAddress(list, &cl, &pos)) return 0;
    if (pos < 0 || pos >= SizeAt(this, list, cl)) return 0;
    const int rank = AbsoluteRank(this, list, cl, pos);
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    if (!UseList(list)->GetItem(item, rank, file)) return 0;
    const int secondList = SecondListOf(list);
    if (second && secondList >= 0) {
        int ok = IsClusteredList(secondList)
                     ? UseVList(secondList)->GetItemInCluster(second, cl, pos, file)
                     : UseList(secondList)->GetItem(second, pos, file);
        if (!ok) return 0;
    }
    if (data && FirstDataListOf(list) >= 0 &&
        !UseVList(FirstDataListOf(list))->GetCluster(data, rank, file))
        return 0;
    if (data2 && SecondDataListOf(list) >= 0 &&
        !UseVList(SecondDataListOf(list))->GetCluster(data2, rank, file))
        return 0;
    return 1;
}

int CATALOG::GetItemInCluster(int list, void* item, int cluster, int position) const {
    return GetItemInCluster(list, item, nullptr, nullptr, nullptr, cluster, position);
}

int CATALOG::InsertItemInCluster(int list, const void* item, const void* second, const LIST* data,
                                 const LIST* data2, int cluster, int position) {
    if (!item || IsOnDemand()) return 0;
    if (list == 15 && (extendedFlags & CATEXT_PER_LINE)) {
        // Each element is its own category, family and block, all at the element's line.
        const int r = (cluster == -1 ? 0 : cluster) + position;
        if (r < 0 || r > UseList(kCatListCategories)->count || r > UseList(kCatListFamilies)->count)
            return 0;
        if (!InsertDefaultItem(44, 0, r)) return 0;
        int ok = InsertDefaultItem(5, 0, r);
        if (ok && !InsertDefaultItem(9, r, 0)) {
            RemoveItemsInCluster(5, 0, r, 1);
            ok = 0;
        }
        if (!ok) {
            RemoveItemsInCluster(44, 0, r, 1);
            return 0;
        }
        const int block = ClusterAndItemToItem(kCatListBlocks, r, 0);
        auto* category = static_cast<char*>(UseList(kCatListCategories)->UseItem(r));
        auto* name = static_cast<char*>(UseVList(kCatListBlockNames)->UseItemInCluster(r, 0));
        auto* b = static_cast<char*>(UseList(kCatListBlocks)->UseItem(block));
        LSCHAR script;
        script.Create(16, 1);
        ok = category && name && b && script.AddString("=") &&
             SetItemText(&script, kCatListBlocks, block, kCellScript);
        script.Destroy();
        if (ok) {
            std::memcpy(category, "=", 2);
            std::memcpy(name, "=", 2);
            Put16(b, 3, int16_t(Get16(b, 3) | 0x100));
            Put16(b, kBlockFamilyOffset, int16_t(r));
            ok = InsertItemInClusterAt(list, item, second, data, data2, block, 0);
        }
        if (!ok) {
            RemoveItemsInCluster(5, 0, r, 1);
            RemoveItemsInCluster(44, 0, r, 1);
        }
        return ok;
    }
    return InsertItemInClusterAt(list, item, second, data, data2, cluster, position);
}

int CATALOG::InsertItemInClusterAt(int list, const void* item, const void* second, const LIST* data,
                                   const LIST* data2, int cluster, int position) {
    int32_t cl = cluster, pos = position;
    if (!NormaliseAddress(list, &cl, &pos)) return 0;
    const int size = SizeAt(this, list, cl);
    if (size < 0 || pos < 0 || pos > size) return 0;
    // In unflat form finish types and choices belong to groups through the index lists: the
    // new item joins the group its caller names, else the group of the item it goes before
    // (or, at the end, after).
    int group = -1, inGroup = -1;
    if (IsUnflatForm() && HasIndexLists(list) && gMoving != this &&
        !CATALOG_TakeInsertionGroup(this, list, pos, &group, &inGroup)) {
        int32_t g = -1, i = -1;
        if (pos < size && ItemToGroupAndItem(list, pos, &g, &i)) {
            group = g;
            inGroup = i;
        } else if (pos == size && size > 0 && ItemToGroupAndItem(list, size - 1, &g, &i)) {
            group = g;
            inGroup = i + 1;
        }
    }
    const int rank = AbsoluteRank(this, list, cl, pos);
    LIST* l = UseList(list);
    if (rank < 0 || !l) return 0;

    // The stored copy starts with its own empty price list.
    std::vector<char> copy(static_cast<const char*>(item),
                           static_cast<const char*>(item) + l->itemSize);
    if (IsPriceHolder(list) && l->itemSize >= kPriceListOffset + 20) {
        LIST prices;
        std::memset(&prices, 0, sizeof prices);
        prices.Create(10, list == 21 ? GetChoicePriceEntrySize() : GetModelPriceEntrySize());
        std::memcpy(copy.data() + kPriceListOffset, &prices, sizeof prices);
    }
    FixUpItem(this, list, reinterpret_cast<uint8_t*>(copy.data()), rank, true);

    // An element of a priced block gets its price rows: one in every model list when the block
    // is priced by model, one in the lists of its first finish type's per-article finishes.
    int modelRow = -1, optionType = -1, optionRow = -1;
    auto undoPrices = [&] {
        if (optionRow >= 0) RemoveOptionPriceItems(optionType, cl, optionRow, 1);
        if (modelRow >= 0) RemoveModelPriceItems(cl, modelRow, 1);
    };
    if (list == 15 && cl >= 0 && cl < UseList(kCatListBlocks)->count &&
        UseList(kCatListBlocks)->itemSize == 128) {
        BLOCK b;
        std::memcpy(&b, UseList(kCatListBlocks)->UseItem(cl), sizeof b);
        if (b.flags & BLOCKF_MODEL_PRICES) {
            if (!InsertModelPriceItems(cl, b.modelPriceBase + pos, 1)) return 0;
            modelRow = b.modelPriceBase + pos;
        }
        if (b.finishTypes[0] >= 0 && HasPerArticleFinishes(b.finishTypes[0])) {
            UpdateOptionOffsets(b.finishTypes[0]);
            std::memcpy(&b, UseList(kCatListBlocks)->UseItem(cl), sizeof b);
            if (!InsertOptionPriceItems(b.finishTypes[0], cl, b.optionPriceBase + pos, 1)) {
                undoPrices();
                return 0;
            }
            optionType = b.finishTypes[0];
            optionRow = b.optionPriceBase + pos;
        }
    }

    // An owned geometry set goes in first; the item then names it.
    const int ownSet = NewOwnSet(this, list, reinterpret_cast<uint8_t*>(copy.data()), rank);
    const bool withSet = ownSet >= 0 && ownSet <= UseList(kCatListGeometrySets)->count;
    if (withSet && !InsertDefaultItem(33, 0, ownSet)) {
        undoPrices();
        return 0;
    }
    if (ownSet >= 0 && list == 32) Put16(copy.data(), 84, int16_t(withSet ? ownSet : -1));

    // Every step that changes the catalogue is undone in reverse when a later one fails, so
    // that no reference is ever shifted for an item that is not there.
    if (!InsertRaw(this, list, copy.data(), cl, pos)) {
        if (withSet) RemoveItemsInCluster(33, 0, ownSet, 1);
        undoPrices();
        return 0;
    }
    std::vector<std::pair<int, int>> undo; // {kind, list}: 0 second item, 1 child cluster
    auto rollback = [&] {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->first == 0)
                RemoveRaw(this, it->second, cl, pos, 1);
            else
                UseVList(it->second)->RemoveCluster(rank);
        }
        RemoveRaw(this, list, cl, pos, 1);
        if (withSet) RemoveItemsInCluster(33, 0, ownSet, 1);
        undoPrices();
        return 0;
    };
    const int secondList = SecondListOf(list);
    if (secondList >= 0) {
        std::vector<char> blank(size_t(UseList(secondList)->itemSize), 0);
        if (!InsertRaw(this, secondList, second ? second : blank.data(), cl, pos))
            return rollback();
        undo.push_back({0, secondList});
    }
    for (int child : ChildListsOf(list)) {
        VLIST* v = UseVList(child);
        if (!v) continue;
        // A list whose clusters do not follow this list's items (not built yet) is left alone.
        if (v->clusters.count != l->count - 1) continue;
        if (!v->InsertCluster(nullptr, 0, rank)) return rollback();
        undo.push_back({1, child});
    }
    if (!PutItemInCluster(list, copy.data(), second, data, data2, cl, pos)) return rollback();
    // A new model starts with a row for every element its list prices; a model choice with its
    // own prices got them when it was written.
    if (list == 24 && l->itemSize >= kPriceListOffset + 20) {
        auto* stored = static_cast<char*>(l->UseItem(rank));
        LIST prices;
        std::memcpy(static_cast<void*>(&prices), stored + kPriceListOffset, sizeof prices);
        const int ok = InitModelPriceList(&prices);
        std::memcpy(stored + kPriceListOffset, static_cast<const void*>(&prices), sizeof prices);
        if (!ok) {
            prices.Destroy();
            return rollback();
        }
    }

    // The stored item is put back after the shift: references it holds are the caller's.
    std::vector<char> stored(static_cast<char*>(l->UseItem(rank)),
                             static_cast<char*>(l->UseItem(rank)) + l->itemSize);
    ShiftReferences(list, cl, pos, +1, nullptr);
    std::memcpy(l->UseItem(rank), stored.data(), stored.size());
    if (group >= 0) {
        VLIST* index = UseVList(IndexListOfGroups(list));
        const int16_t value = int16_t(rank);
        if (!index || !index->InsertItemsInCluster(&value, 1, group, inGroup)) {
            RemoveItemsInCluster(list, 0, rank, 1);
            return 0;
        }
    }
    if (list == 17) CATALOG_ComponentInserted(this, cl, pos);
    // The reference index no longer covers every element until it is rebuilt.
    if (list == 15) optionFlags &= uint16_t(~CATOPT_REFERENCES_INDEXED);
    return 1;
}

int CATALOG::InsertItemInCluster(int list, const void* item, const LIST* data, int cluster,
                                 int position) {
    return InsertItemInCluster(list, item, nullptr, data, nullptr, cluster, position);
}

int CATALOG::InsertItemInCluster(int list, const void* item, int cluster, int position) {
    return InsertItemInCluster(list, item, nullptr, nullptr, nullptr, cluster, position);
}

int CATALOG::AddItemInCluster(int list, const void* item, const void* second, const LIST* data,
                              const LIST* data2, int cluster) {
    return InsertItemInCluster(list, item, second, data, data2, cluster, -1);
}
int CATALOG::AddItemInCluster(int list, const void* item, const LIST* data, int cluster) {
    return InsertItemInCluster(list, item, nullptr, data, nullptr, cluster, -1);
}
int CATALOG::AddItemInCluster(int list, const void* item, int cluster) {
    return InsertItemInCluster(list, item, nullptr, nullptr, nullptr, cluster, -1);
}
int CATALOG::AddItemInCluster(int list, const void* item) {
    return InsertItemInCluster(list, item, nullptr, nullptr, nullptr, -2, -1);
}

namespace {

// Whether a block choice is also offered by a block finish type outside the removed range
// [first, first + count): a shared choice stays with the finish type that keeps it.
bool IsOfferedElsewhere(const CATALOG* c, int child, int rank, int first, int count) {
    if (child != 21) return false;
    const VLIST* v = c->UseVList(kCatListBlockFinishTypeChoices);
    for (int t = 0; v && t < v->clusters.count; ++t) {
        if (t >= first && t < first + count) continue;
        for (int i = 0; i < v->GetClusterNb(t, 0); ++i) {
            int16_t value;
            if (v->GetItemInCluster(&value, t, i, 0) && value == rank) return true;
        }
    }
    return false;
}

bool IsScriptDrawingName(const char* name, int size) {
    std::string s(name, strnlen(name, size_t(size)));
    return s.find("Script") != std::string::npos;
}

} // namespace

int CATALOG::RemoveItemsInCluster(int list, int cluster, int first, int count) {
    if (IsOnDemand() || count < 0) return 0;
    int32_t cl = cluster, pos = first;
    if (!NormaliseAddress(list, &cl, &pos)) return 0;
    if (count == 0) return 1;
    const int size = SizeAt(this, list, cl);
    if (pos < 0 || size < 0 || pos + count > size) return 0;
    const int rank = AbsoluteRank(this, list, cl, pos);
    LIST* l = UseList(list);
    int ok = 1;

    // In unflat form the groups of the removed items go first: models take their finish
    // types, finish types their choices, families their block finish types.
    if (IsUnflatForm() && gMoving != this &&
        (list == 24 || list == 29 || list == 44 || list == 18)) {
        const int child = list == 24 ? 29 : list == 29 ? 32 : list == 44 ? 18 : 21;
        std::vector<int> ranks;
        for (int i = 0; i < count; ++i) {
            const int n = GetGroupSize(child, rank + i, 0);
            for (int k = 0; k < n; ++k) {
                const int r = GroupAndItemToItem(child, rank + i, k);
                if (r >= 0 && !IsOfferedElsewhere(this, child, r, rank, count)) ranks.push_back(r);
            }
        }
        std::sort(ranks.rbegin(), ranks.rend());
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        for (int r : ranks)
            if (!RemoveItemsInCluster(child, 0, r, 1)) ok = 0;
    }

    // Geometry sets the removed models and model choices own, highest first.
    std::vector<int> ownSets;
    if (list == 24 || list == 32)
        for (int i = count - 1; i >= 0; --i) {
            const int set = GetOwnGeometrySet(list, rank + i);
            if (set >= 0 && set < UseList(kCatListGeometrySets)->count) ownSets.push_back(set);
        }
    std::sort(ownSets.rbegin(), ownSets.rend());
    // Script drawings of removed blocks: candidates now, removed once unused.
    std::vector<int> drawings3D, drawings2D;
    if (list == 9) {
        for (int i = 0; i < count; ++i) {
            const char* b = static_cast<const char*>(l->UseItem(rank + i));
            if (IsItemStandard(kCatListBlocks, rank + i)) continue;
            const int d3 = Get16(b, 38), d2 = Get16(b, 36);
            const LIST* l3 = UseList(kCatListDrawings3D);
            if (d3 >= 0 && d3 < l3->count &&
                IsScriptDrawingName(static_cast<const char*>(l3->UseItem(d3)), 25))
                drawings3D.push_back(d3);
            const LIST* l2 = UseList(kGeometryListBase);
            if (l2 && d2 >= 0 && d2 < l2->count &&
                IsScriptDrawingName(static_cast<const char*>(l2->UseItem(d2)), 25))
                drawings2D.push_back(d2);
        }
    }

    // The constraint records forget the components that go, the last one first.
    for (int i = count - 1; list == 17 && i >= 0; --i)
        if (!CATALOG_ComponentRemoving(this, cl, pos + i)) ok = 0;

    // Dependents: the items of the removed items' clusters, then the clusters themselves.
    for (int child : ChildListsOf(list)) {
        VLIST* v = UseVList(child);
        if (!v || v->clusters.count != l->count) continue;
        // Block names go with their blocks.
        const bool carried = child == 7 && list == 5;
        for (int i = count - 1; i >= 0 && !carried; --i) {
            const int n = v->GetClusterNb(rank + i, 0);
            if (n > 0 && !RemoveItemsInCluster(child, rank + i, 0, n)) ok = 0;
        }
        if (!v->RemoveClusters(rank, count)) ok = 0;
    }

    for (int i = 0; i < count; ++i) {
        auto* rec = static_cast<char*>(l->UseItem(rank + i));
        if (IsPriceHolder(list) && l->itemSize >= kPriceListOffset + 20)
            reinterpret_cast<LIST*>(rec + kPriceListOffset)->Destroy();
        if (list == 33)
            for (int j = 0; j < 5; ++j) {
                if (j == 1 || j == 3) continue; // freed with the VLIST that holds them
                if (j == 0)
                    reinterpret_cast<LIST*>(rec)->Destroy();
                else
                    reinterpret_cast<VLIST*>(rec + 20 * (j - 1))->Destroy();
            }
    }
    // Price rows of removed elements, taken out once the elements are gone.
    BLOCK owner{};
    const bool pricedElements = list == 15 && cl >= 0 && cl < UseList(kCatListBlocks)->count &&
                                UseList(kCatListBlocks)->itemSize == int(sizeof owner);
    if (pricedElements) {
        std::memcpy(&owner, UseList(kCatListBlocks)->UseItem(cl), sizeof owner);
        if (owner.finishTypes[0] >= 0 && UpdateOptionOffsets(owner.finishTypes[0]))
            std::memcpy(&owner, UseList(kCatListBlocks)->UseItem(cl), sizeof owner);
    }
    if (!RemoveRaw(this, list, cl, pos, count)) return 0;
    if (pricedElements) {
        if (owner.flags & BLOCKF_MODEL_PRICES)
            ok &= RemoveModelPriceItems(cl, owner.modelPriceBase + pos, count);
        if (owner.finishTypes[0] >= 0 && HasPerArticleFinishes(owner.finishTypes[0]))
            ok &= RemoveOptionPriceItems(owner.finishTypes[0], cl, owner.optionPriceBase + pos,
                                         count);
    }
    if (list == 15) optionFlags &= uint16_t(~CATOPT_REFERENCES_INDEXED);
    const int secondList = SecondListOf(list);
    if (secondList >= 0 && !RemoveRaw(this, secondList, cl, pos, count)) ok = 0;
    if (!ShiftReferences(list, cl, pos, -count, nullptr)) ok = 0;
    if (list == 15 && (extendedFlags & CATEXT_PER_LINE)) {
        // The elements' own categories and families go with them.
        if (!RemoveItemsInCluster(5, 0, cl, count)) ok = 0;
        if (!RemoveItemsInCluster(44, 0, cl, count)) ok = 0;
    }

    for (int set : ownSets)
        if (!RemoveItemsInCluster(33, 0, set, 1)) ok = 0;
    std::sort(drawings3D.rbegin(), drawings3D.rend());
    drawings3D.erase(std::unique(drawings3D.begin(), drawings3D.end()), drawings3D.end());
    for (int d : drawings3D)
        if (!IsReferenced(34, 0, d) && !RemoveItemsInCluster(34, 0, d, 1)) ok = 0;
    std::sort(drawings2D.rbegin(), drawings2D.rend());
    drawings2D.erase(std::unique(drawings2D.begin(), drawings2D.end()), drawings2D.end());
    for (int d : drawings2D)
        if (!IsReferenced(kGeometryListBase, 0, d) &&
            !RemoveItemsInCluster(kGeometryListBase, 0, d, 1))
            ok = 0;
    return ok;
}

// ---------------------------------------------------------------------------------------
// Copies

namespace {

// Writes an element's reference, keeping its packed code.
void SetElementReference(uint8_t* e, const std::string& reference) {
    ELEMENT element;
    std::memcpy(static_cast<void*>(&element), e, sizeof element);
    element.SetReference(reference.c_str());
    std::memcpy(e, &element, sizeof element);
}

// Whether a block's category is the one generated references are made in (user scripts).
bool InGeneratedCategory(const CATALOG* c, int block) {
    int32_t category = -1, rank = -1;
    if (!c->ItemToClusterAndItem(kCatListBlocks, block, &category, &rank, 0)) return false;
    const auto* rec =
        static_cast<const CATEGORY*>(c->UseList(kCatListCategories)->UseItem(category));
    if (!rec) return false;
    CATEGORY copy;
    std::memcpy(static_cast<void*>(&copy), rec, sizeof copy);
    return copy.HasCode(kUserScriptCategoryCode) != 0;
}

bool IsCarriedDataList(int list) {
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 4) return true;
    switch (list) {
    case 38:
    case 11:
    case 20:
    case 26:
    case 28:
    case 31:
    case 41:
    case 43:
    case 46:
    case 7:
        return true;
    default:
        return false;
    }
}

} // namespace

int CATALOG::IsElementReferenceUsed(const char* reference) const {
    const LIST* l = UseList(kCatListElements);
    if (!l || !reference) return 0;
    for (int i = 0; i < l->count; ++i) {
        const char* e = static_cast<const char*>(l->UseItem(i));
        std::string r(e, strnlen(e, 32));
        if (CATALOG_EqualNoCase(r.c_str(), reference)) return 1;
    }
    return 0;
}

int CATALOG::CopyItemsInCluster(CATALOG* destination, int list, int destinationCluster,
                                int destinationPosition, const CATALOG* source, int sourceCluster,
                                int sourcePosition, int count, int flags) {
    if (!destination || !source || count < 0) return 0;
    int32_t dCl = destinationCluster, dPos = destinationPosition;
    int32_t sCl = sourceCluster, sPos = sourcePosition;
    if (!destination->NormaliseAddress(list, &dCl, &dPos)) return 0;
    if (!source->NormaliseAddress(list, &sCl, &sPos)) return 0;
    if (count == 0) return 1;
    if (sPos < 0 || sPos + count > SizeAt(source, list, sCl)) return 0;
    const LIST* sl = source->UseList(list);
    const int secondList = SecondListOf(list);
    const int dataList = FirstDataListOf(list), data2List = SecondDataListOf(list);
    std::vector<uint8_t> item(size_t(sl->itemSize));
    std::vector<uint8_t> second(secondList >= 0 ? size_t(source->UseList(secondList)->itemSize)
                                                : 0);
    LIST data, data2;
    data.Create(64, dataList >= 0 ? source->UseVList(dataList)->items.itemSize : 1);
    data2.Create(64, data2List >= 0 ? source->UseVList(data2List)->items.itemSize : 1);
    const bool sameCluster = destination == source && dCl == sCl;
    int done = 0, ok = 1;
    for (int j = 0; j < count && ok; ++j) {
        ok = source->GetItemInCluster(list, item.data(), second.empty() ? nullptr : second.data(),
                                      dataList >= 0 ? &data : nullptr,
                                      data2List >= 0 ? &data2 : nullptr, sCl, sPos);
        if (!ok) break;
        if (list == 17 && destination != source)
            for (int at : {kComponentCategoryOffset, kComponentBlockOffset, 35})
                Put16(item.data(), at, -1);
        if (list == 15 && (flags & 1)) {
            std::string base(reinterpret_cast<const char*>(item.data()),
                             strnlen(reinterpret_cast<const char*>(item.data()), 31));
            if (InGeneratedCategory(destination, dCl)) {
                const size_t cut = base.find('_', 1);
                if (cut != std::string::npos) base.resize(cut);
            }
            std::string fresh;
            for (unsigned long n = 0;; ++n) {
                char suffix[24];
                std::snprintf(suffix, sizeof suffix, "_%lX", n);
                fresh = base.substr(0, std::min(base.size(), 31 - std::strlen(suffix))) + suffix;
                if (!destination->IsElementReferenceUsed(fresh.c_str())) break;
            }
            SetElementReference(item.data(), fresh);
        }
        ok = destination->InsertItemInCluster(
            list, item.data(), second.empty() ? nullptr : second.data(),
            dataList >= 0 ? &data : nullptr, data2List >= 0 ? &data2 : nullptr, dCl, dPos + j);
        if (!ok) break;
        ++done;
        if (sameCluster && sPos >= dPos + j) ++sPos;
        // The copied element's prices per model and per finish follow it.
        if (list == 15 && (flags & 2))
            CATALOG_CopyElementRows(destination, dCl, dPos + j, const_cast<CATALOG*>(source), sCl,
                                    sPos);
        // The children of the copied item follow it, cluster for cluster.
        const int from = AbsoluteRank(source, list, sCl, sPos);
        const int to = AbsoluteRank(destination, list, dCl, dPos + j);
        for (int child : ChildListsOf(list)) {
            if (IsCarriedDataList(child)) continue;
            const VLIST* sv = source->UseVList(child);
            VLIST* dv = destination->UseVList(child);
            if (!sv || !dv || from >= sv->clusters.count || to >= dv->clusters.count) continue;
            const int n = sv->GetClusterNb(from, 0);
            if (n > 0 &&
                !CopyItemsInCluster(destination, child, to, 0, source, from, 0, n, flags)) {
                ok = 0;
                break;
            }
        }
        ++sPos;
    }
    data.Destroy();
    data2.Destroy();
    // A copy that stopped takes back what it inserted.
    if (!ok && done > 0) destination->RemoveItemsInCluster(list, dCl, dPos, done);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Redirection, moves and the scripting form of removal

int CATALOG::RedirectReferences(int list, int item, int parent, int grandparent, int value,
                                int newParent, int newGrandparent) {
    LIST found;
    found.Create(16, sizeof(CATREFERENCE));
    int ok = ShiftReferencesInChain(list, parent, grandparent, item, 0, &found);
    for (int i = 0; ok && i < found.count; ++i) {
        CATREFERENCE r;
        std::memcpy(&r, found.UseItem(i), sizeof r);
        auto* field = reinterpret_cast<char*>(r.field);
        Put16(field, 0, int16_t(value));
        if (newParent != -1 && r.chain >= 1) Put16(field, -2, int16_t(newParent));
        if (newGrandparent != -1 && r.chain >= 2) Put16(field, -4, int16_t(newGrandparent));
    }
    found.Destroy();
    return ok;
}

int CATALOG::MoveItem(int list, int cluster, int rank, int target) {
    switch (list) {
    case 4:
    case 5:
    case 9:
    case 21:
    case 24:
    case 32:
    case 44:
        break;
    default:
        return 1;
    }
    int32_t cl = cluster, pos = rank;
    if (!NormaliseAddress(list, &cl, &pos)) return 0;
    const int size = SizeAt(this, list, cl);
    if (pos < 0 || pos >= size || target < 0 || target >= size) return 0;
    if (pos == target) return 1;
    const MovingScope moving(this);
    // A copy at the target's place takes over every reference, then the original goes.
    const int at = target > pos ? target + 1 : target;
    if (!CopyItemsInCluster(this, list, cl, at, this, cl, pos, 1, 0)) return 0;
    const int from = pos >= at ? pos + 1 : pos;
    LIST* l = UseList(list);
    const int fromRank = AbsoluteRank(this, list, cl, from);
    const int toRank = AbsoluteRank(this, list, cl, at);
    // The price list moves with the item instead of being copied.
    auto swapPrices = [&] {
        if (!IsPriceHolder(list) || l->itemSize < kPriceListOffset + 20) return;
        auto* a = static_cast<char*>(l->UseItem(fromRank)) + kPriceListOffset;
        auto* b = static_cast<char*>(l->UseItem(toRank)) + kPriceListOffset;
        char swap[sizeof(LIST)];
        std::memcpy(swap, a, sizeof swap);
        std::memcpy(a, b, sizeof swap);
        std::memcpy(b, swap, sizeof swap);
    };
    swapPrices();
    // The references to the original's children follow their parent's new rank. Redirecting
    // changes nothing when it fails; the copy is then taken back (a removal cannot fail
    // part-way), so a failed move leaves the catalogue as it was.
    int parent = -1, grandparent = -1;
    const int parentList = GetParentList(list);
    if (parentList >= 0 && IsClusteredList(list)) parent = cl;
    if (!RedirectReferences(list, from, parent, grandparent, at, -1, -1)) {
        swapPrices();
        RemoveItemsInCluster(list, cl, at, 1);
        return 0;
    }
    return RemoveItemsInCluster(list, cl, from, 1);
}

int CATALOG::RemoveItemsInClusterTessark(int list, int group, int first, int count) {
    if (count < 0) return 0;
    if (count == 0) return 1;
    std::vector<int> ranks;
    const bool indexed = IsUnflatForm() && HasIndexLists(list);
    for (int i = 0; i < count; ++i) {
        int r = indexed ? GroupAndItemToItem(list, group, first + i) : -1;
        if (indexed && r < 0) return 0;
        ranks.push_back(r);
    }
    if (list == 4) {
        // The whole range is checked before any embedded file is released, so a refused
        // removal releases nothing.
        const LIST* textures = UseList(kCatListTextures);
        for (int i = 0; i < count; ++i) {
            const int r = indexed ? ranks[size_t(i)] : first + i;
            if (!textures || r < 0 || r >= textures->count) return 0;
            ranks[size_t(i)] = r;
        }
        for (int i = 0; i < count; ++i)
            if (!SetTextureFileIncorporationState(ranks[size_t(i)], 0, nullptr)) return 0;
    }
    if (!indexed) return RemoveItemsInCluster(list, group, first, count);
    std::sort(ranks.rbegin(), ranks.rend());
    // A generic finish type with a kind that goes takes its spread copies along: the later
    // generic, marked finish types of its kind.
    bool spread = false;
    const size_t asked = ranks.size();
    for (size_t i = 0; i < asked; ++i) {
        const auto* option = static_cast<const uint8_t*>(UseItem(list, ranks[i]));
        if (!(list == 18 || list == 29) || !option || option[30] == 0 || !(option[31] & 0x80))
            continue;
        spread = true;
        for (int q = ranks[i] + 1; list == 18 && q < UseList(kCatListBlockFinishTypes)->count;
             ++q) {
            const auto* later = static_cast<const uint8_t*>(UseItem(kCatListBlockFinishTypes, q));
            if ((later[31] & 0x81) == 0x81 && later[30] == option[30]) ranks.push_back(q);
        }
    }
    std::sort(ranks.rbegin(), ranks.rend());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    int ok = 1;
    for (int r : ranks)
        ok &= RemoveItemsInCluster(list, -1, r, 1);
    if (spread) ok &= CATALOG_ExpandGenericFinishTypes(this, list);
    return ok;
}

int CATALOG::RefreshFamilyBlocks(int family) {
    const LIST* blocks = UseList(kCatListBlocks);
    int ok = 1;
    for (int b = 0; b < blocks->count; ++b)
        if (Get16(blocks->UseItem(b), kBlockFamilyOffset) == family)
            ok &= RefreshBlockFromFamily(b);
    return ok;
}
