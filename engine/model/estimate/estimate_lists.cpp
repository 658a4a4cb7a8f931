// Estimate lists by heading: the scene's heading list and its configuration lines, which heading
// suits an object, the ordered and merged estimate entries of a heading, and the operations on
// identical objects.
#include "engine/model/tables/suplist.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/scene/scene_hierarchy.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Second flag word bits read here.
constexpr uint32_t kObj2NoEstimate = 0x0002;
constexpr uint32_t kObj2NoPrice = 0x0004;
constexpr uint32_t kObj2MergeCounted = 0x0010;
constexpr uint32_t kObj2SomeAbsent = 0x0400;
constexpr uint32_t kObj2HeadingByHand = 0x0800;
constexpr uint32_t kObj2ParentFinishes = 0x4000;
constexpr uint32_t kObj2AlternateLine = 0x200000;
// Block flags read here.
constexpr uint16_t kBlockModelBits = 0x0002 | 0x0040 | 0x0200;
constexpr uint16_t kBlockHasModel = 0x0002 | 0x0200;
constexpr uint16_t kBlockHidden = 0x0020;
constexpr uint16_t kBlock4AmountsFromParts = 0x0008;
constexpr uint16_t kBlock4OwnTopicOnly = 0x0800;
// Component flags read here.
constexpr uint16_t kCompStandAlone = 0x0001;
constexpr uint16_t kCompWithParent = 0x0010;

constexpr int kMaxHeadings = INT16_MAX; // an object keeps its heading in 16 bits
constexpr int kNameMax = 31;            // names compared by the estimate sort
constexpr int kTextMax = 64;

bool Hangs(const OBJECT* o) {
    return (o->compFlags & kCompWithParent) || o->host >= 0;
}
bool Priced(const OBJECT* o) {
    return (o->blockFlags & kObjBlockPriced) != 0;
}
bool InEstimate(const OBJECT* o) {
    return Priced(o) && !(o->flags2 & kObj2NoEstimate);
}
// The states that leave an object without amounts.
bool Excluded(const OBJECT* o) {
    return (o->state & kObjExcludedMask) || (o->flags2 & (kObj2Absent | kObj2AbsentUnder)) ||
           (o->flags2 & kObj2SomeAbsent);
}
bool SoldByPack(const OBJECT* o) {
    return o->priceUnitKind == 38 || (o->priceUnitKind == 0 && o->packSize > 1);
}
bool SoldByBarOrPack(const OBJECT* o) {
    return (o->priceUnitKind >= 29 && o->priceUnitKind <= 31) || SoldByPack(o);
}

// A fixed-size text field as a terminated text.
template <size_t N> void Terminated(const char (&field)[N], char* out) {
    std::memcpy(out, field, N);
    out[N] = 0;
}

int Collate(const char* a, const char* b) {
    return lstrcmpA(a, b);
}

// One listed object's sort keys, read once per list: the sort then compares these small
// records instead of reading the objects' records (and their texts) again at every
// comparison, which a long list would no longer find in the cache.
struct SortKeys {
    union Value {
        long long number; // the keys that compare integers
        double real;      // the price
        int text;         // the text keys: places in ListState::texts
    };
    int line = -1;
    long long order = 0;
    Value value[4] = {};
};

// The working state of the list builder and its compare function: one list at a time.
struct ListState {
    SCENE* scene = nullptr;
    HEADING heading{};
    bool byLineRank = false;
    std::vector<int> top;      // by object rank: the object it is sorted with
    std::vector<int> quantity; // by object rank: its entry's quantity
    std::vector<SortKeys> keys; // by object rank, for the listed objects
    std::vector<std::string> texts;
};
ListState g_list;

HEADING* UseHeading(const SCENE* s, int h) {
    return static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h));
}

// Doubles in a total order: a value that is no number (a damaged record) comes first.
int CompareDoubles(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

void ShownRef(const OBJECT* o, char* out) {
    char shown[sizeof o->shownRef + 1];
    Terminated(o->shownRef, shown);
    if (!shown[0]) Terminated(o->baseRef, shown);
    std::snprintf(out, kTextMax, "%s", shown);
}

// Whether a sort key compares texts.
bool TextKey(int key) {
    return key == 4 || key == 5 || key == 6 || key == 7 || key == 10;
}

// The text one of the heading's text keys compares for an object.
std::string KeyText(SCENE* s, int key, int rank, const OBJECT* o) {
    char t[kTextMax];
    t[0] = 0;
    switch (key) {
    case 4:
        ShownRef(o, t);
        if (char* p = std::strchr(t, '_')) *p = 0;
        break;
    case 5:
        Terminated(o->userRef, t);
        if (!t[0]) ShownRef(o, t);
        break;
    case 6:
        s->GetObjectMarkText(rank, t, kTextMax);
        break;
    case 7:
        o->GetName(t, kNameMax + 1);
        break;
    case 10:
        o->GetCatalogName(t);
        break;
    default:
        break;
    }
    return t;
}

// Reads the keys of a listed object for the heading in g_list.
void ReadSortKeys(SCENE* s, int rank) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    SortKeys& k = g_list.keys[size_t(rank)];
    k = SortKeys{};
    k.line = o->line;
    k.order = o->order;
    for (int place = 0; place < 4; ++place) {
        const int key = g_list.heading.sortKeys[place];
        switch (key) {
        case 0:
            k.value[place].number = o->order;
            break;
        case 1:
            k.value[place].number = o->layer;
            break;
        case 2:
            k.value[place].real = o->price;
            break;
        case 3:
            k.value[place].number = (o->state & kObjNumbered) ? o->number : LLONG_MAX;
            break;
        case 8:
            k.value[place].number = g_list.quantity[size_t(rank)];
            break;
        case 9:
            k.value[place].number = o->element;
            break;
        default:
            if (TextKey(key)) {
                k.value[place].text = int(g_list.texts.size());
                g_list.texts.push_back(KeyText(s, key, rank, o));
            }
            break;
        }
    }
}

int Compare3(long long a, long long b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// One sort key over two objects, ascending; 0 when equal or for a key that compares nothing.
// Texts compare in reverse collation, integers and prices ascending.
int CompareKey(int key, int place, const SortKeys& a, const SortKeys& b) {
    switch (key) {
    case 0:
        return place == 3 ? Compare3(a.value[place].number, b.value[place].number) : 0;
    case 1:
    case 3:
    case 8:
    case 9:
        return Compare3(a.value[place].number, b.value[place].number);
    case 2:
        return CompareDoubles(a.value[place].real, b.value[place].real);
    default:
        if (!TextKey(key)) return 0;
        return -Collate(g_list.texts[size_t(a.value[place].text)].c_str(),
                        g_list.texts[size_t(b.value[place].text)].c_str());
    }
}

// Two top objects by line rank, the heading's keys and at last their order, so that the sort
// is the same on every run whatever the sorting algorithm.
int CompareTops(int a, int b) {
    if (a == b) return 0;
    const SortKeys& ka = g_list.keys[size_t(a)];
    const SortKeys& kb = g_list.keys[size_t(b)];
    if (g_list.byLineRank && ka.line >= 0 && kb.line >= 0 && ka.line != kb.line)
        return ka.line < kb.line ? -1 : 1;
    for (int k = 0; k < 4; ++k) {
        int c = CompareKey(g_list.heading.sortKeys[k], k, ka, kb);
        if (g_list.heading.flags & (kHeadingSortDescending1 << k)) c = -c;
        if (c) return c;
    }
    return Compare3(ka.order, kb.order);
}

// A fresh entry of one object.
RANKNB NewEntry(const OBJECT* o, int rank) {
    RANKNB e{};
    e.SetObjectRank(rank);
    e.quantity = o->quantity;
    e.flags = Hangs(o) ? kRankNbHangs : 0;
    e.nbFlagged = (o->flags2 & kObj2MergeCounted) ? 1 : 0;
    e.nbMerged = 1;
    return e;
}

bool g_listsIndexed = true;

// What two objects must share to be merged, whatever else is compared (the article, its
// sizes, flags and states, heading, amount and attribute text), folded into one number.
uint64_t MergeSignature(const OBJECT* o) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(bytes)[i];
            h *= 1099511628211ull;
        }
    };
    // The record is packed: every field is read as a copy.
    const uint16_t elt = o->eltFlags;
    const uint16_t block = uint16_t(o->blockFlags & ~kObjBlockQuantityByUser);
    const POINT3D size = o->size;
    const int32_t sizes[3] = {size.x, size.y, size.z};
    const uint16_t comp = uint16_t(o->compFlags & (kCompStandAlone | kCompWithParent));
    const uint32_t state = o->state & (kObjNumbered | kObjComponent | kObjRemovedByChoice);
    const uint8_t hosted = o->host >= 0 ? 1 : 0;
    const uint32_t flags2 = o->flags2 & (kObj2NoEstimate | kObj2NoPrice);
    const int16_t heading = o->heading;
    const int32_t amount = o->amount;
    mix(&elt, sizeof elt);
    mix(&block, sizeof block);
    mix(sizes, sizeof sizes);
    mix(o->reference, strnlen(o->reference, sizeof o->reference));
    mix(&comp, sizeof comp);
    mix(&state, sizeof state);
    mix(&hosted, sizeof hosted);
    mix(&flags2, sizeof flags2);
    mix(&heading, sizeof heading);
    mix(&amount, sizeof amount);
    mix(o->attrText, strnlen(o->attrText, sizeof o->attrText));
    return h;
}

// GetObjectOverTopInRankNbList(rank, -4, list) then the top's place in the list, with `listed`
// marking the ranks of the list's entries in place of a search of the list at each step: the
// entry the object is put under, or the object itself.
int TopEntryOf(SCENE* s, int rank, const std::vector<char>& listed) {
    auto inList = [&listed](int r) {
        return r >= 0 && size_t(r) < listed.size() && listed[size_t(r)];
    };
    // What the object hangs on, climbed until an object of the list: -1 when none.
    auto overInList = [&](int r) {
        for (int steps = s->GetObjectNb(); steps > 0; --steps) {
            r = s->GetObjectHostOrParentRank(r);
            if (r < 0) return -1;
            if (inList(r)) return r;
        }
        return -1;
    };
    int r = rank;
    bool first = true;
    for (int steps = s->GetObjectNb(); steps > 0; --steps) {
        const OBJECT* o = orvex::PeekObject(s, r);
        if (s->GetObjectHostOrParentRank(r) < 0) break;
        if (!first && !(o->compFlags & kCompWithParent) && o->host < 0) break;
        const int next = overInList(r);
        if (next < 0) break;
        r = next;
        first = false;
    }
    return inList(r) ? r : rank;
}

// A merge reads the fields of its signature, spread over the record, and the compare with
// the entry it merges into its sizes, prices and adjustments too (from their first byte to
// their last: a record is not aligned on cache lines).
orvex::ObjectReadAhead MergeReadAhead(const SCENE* s) {
    return orvex::ObjectReadAhead(
        s, {offsetof(OBJECT, reference), offsetof(OBJECT, state), offsetof(OBJECT, size),
            offsetof(OBJECT, blockFlags), offsetof(OBJECT, compFlags), offsetof(OBJECT, heading),
            offsetof(OBJECT, quantity), offsetof(OBJECT, adjust),
            offsetof(OBJECT, grossPrice) + sizeof(double) - 1, offsetof(OBJECT, attrText),
            offsetof(OBJECT, price), offsetof(OBJECT, amount)});
}

// The entries of a list being made, by merge signature: an object is compared only with the
// entries it may merge into, in list order, so that the first identical entry is still the
// one found.
using MergeIndex = std::unordered_map<uint64_t, std::vector<int>>;

// Adds an object to a list, merged into the first entry of an identical object when asked.
// 0 when the list cannot grow. `index`, when given, holds every entry of `out` made so far.
int AddEntry(SCENE* s, LIST* out, int rank, bool merge, int ignorePrices,
             MergeIndex* index = nullptr) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    // An entry counts its merged objects in 16 bits and their quantity in 32: an object that
    // would overflow either starts an entry of its own, so that no count wraps.
    auto mayMergeInto = [&](const RANKNB* e) {
        const int64_t quantity = int64_t(e->quantity) + int64_t(o->quantity);
        return e->nbMerged < RANKNB::kMergedMax && quantity <= INT32_MAX && quantity >= INT32_MIN;
    };
    auto mergeInto = [&](RANKNB* e) {
        e->quantity += o->quantity;
        ++e->nbMerged;
        if (o->flags2 & kObj2MergeCounted) ++e->nbFlagged;
    };
    std::vector<int>* same = nullptr;
    if (merge && index) {
        same = &(*index)[MergeSignature(o)];
        for (const int j : *same) {
            auto* e = static_cast<RANKNB*>(out->UseItem(j));
            if (!mayMergeInto(e)) continue;
            if (!s->ObjectIsFactorizableWith(e->ObjectRank(), rank, ignorePrices, 0)) continue;
            mergeInto(e);
            return 1;
        }
    } else if (merge) {
        for (int j = 0; j < out->count; ++j) {
            auto* e = static_cast<RANKNB*>(out->UseItem(j));
            if (!mayMergeInto(e)) continue;
            if (!s->ObjectIsFactorizableWith(e->ObjectRank(), rank, ignorePrices, 0)) continue;
            mergeInto(e);
            return 1;
        }
    }
    const RANKNB e = NewEntry(o, rank);
    if (!out->AddItem(&e)) return 0;
    if (same) same->push_back(out->count - 1);
    return 1;
}

// An out list ready for entries: a zeroed header is made a list of entries; a list of another
// item size is refused.
bool PrepareList(LIST* out) {
    if (!out) return false;
    if (out->itemSize == 0 && out->count == 0 && out->data == 0)
        out->Create(kLsRankNbStep, int(sizeof(RANKNB)));
    if (out->itemSize != int(sizeof(RANKNB))) return false;
    out->Clear();
    return true;
}

bool HasChoices(const SCENE* s, int g) {
    const LIST* clusters = s->UseMember(kMemberGenericChoiceClusters);
    const auto* c = static_cast<const int32_t*>(clusters->UseItem(g));
    return c && c[1] > 0;
}

// Whether the supplier delivers the catalogue, from the session's supplier list (which names
// it by its file while the object names it without extension: the list compares the two as
// one catalogue).
int ListSupplierHasCatalog(SUPLIST* list, const char* supplier, const char* catalog) {
    if (!list || !catalog) return 0;
    return list->IsCatalogInSupplier(supplier, catalog);
}
orvex::SupplierCatalogTest g_supplierTest = ListSupplierHasCatalog;

} // namespace

namespace orvex {
SupplierCatalogTest SetSupplierCatalogTest(SupplierCatalogTest test) {
    SupplierCatalogTest old = g_supplierTest;
    g_supplierTest = test ? test : ListSupplierHasCatalog;
    return old;
}
} // namespace orvex

int LSRANKNB::FindItemFromObjectRank(long rank) const {
    if (itemSize != int(sizeof(RANKNB))) return -1;
    for (int i = 0; i < count; ++i)
        if (static_cast<const RANKNB*>(UseItem(i))->ObjectRank() == rank) return i;
    return -1;
}

// ---- the heading list ----

int SCENE::IsEstimInHeadingMode() const {
    return estimateMode == 1001 || estimateMode == 1002 ? 1 : 0;
}

int SCENE::LoadHeadings() {
    LIST* list = UseMember(kMemberHeadings);
    std::vector<HEADING> old(size_t(list->count));
    for (int i = 0; i < list->count; ++i)
        old[size_t(i)] = *UseHeading(this, i);
    list->Clear();
    const char* ini = UseIniPath();
    for (int n = 1; ini && *ini && n <= kMaxHeadings; ++n) {
        char key[32], line[kHeadingTextSize];
        std::snprintf(key, sizeof key, "%s%d", "Heading", n);
        if (IGPPS("Headings", key, "", line, sizeof line, ini) <= 0) break;
        HEADING h;
        h.FromText(line);
        if (!list->AddItem(&h)) return 0;
    }
    UpdateHeadingTypes(ini);
    // Discounts belong to the design, not to the configuration: they survive a reload.
    if (list->count >= int(old.size()))
        for (size_t i = 0; i < old.size(); ++i) {
            HEADING* h = UseHeading(this, int(i));
            h->discountPercent = old[i].discountPercent;
            h->discountAmount = old[i].discountAmount;
        }
    return 1;
}

int SCENE::SaveHeadings() const {
    const char* ini = UseIniPath();
    if (!ini || !*ini) return 0;
    const LIST* list = UseMember(kMemberHeadings);
    for (int i = 0; i < list->count; ++i) {
        char key[32], line[kHeadingTextSize];
        std::snprintf(key, sizeof key, "%s%d", "Heading", i + 1);
        UseHeading(this, i)->ToText(line);
        if (!WritePrivateProfileStringA("Headings", key, line, ini)) return 0;
    }
    return 1;
}

void SCENE::UpdateHeadingTypes(const char* iniPath) {
    LSSTRITEM topics;
    topics.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    if (iniPath && *iniPath) SI1(iniPath, "Topics", "Topic", &topics);
    const LIST* list = UseMember(kMemberHeadings);
    for (int i = 0; i < list->count; ++i) {
        HEADING* h = UseHeading(this, i);
        if (h->topics[0] == -1) {
            h->type = h->generic != -1 ? 1 : 0;
            continue;
        }
        const int topic = uint8_t(h->topics[0]);
        const int at = topics.FindNumber(topic);
        const auto* item = static_cast<const STRITEM*>(topics.UseItem(at));
        h->type = item && item->number2 != 0 ? item->number2 : TopicTypeFromTopic(topic);
    }
    topics.Destroy();
}

CATALOG* SCENE::GetHeadingCatalog(long heading, int* handle) const {
    if (handle) *handle = 0;
    const GENERIC* g = UseHeadingGeneric(heading);
    if (!g) return nullptr;
    char name[sizeof g->catalogName + 1];
    Terminated(g->catalogName, name);
    return name[0] ? LCIUC1(name, handle) : nullptr;
}

GENERIC* SCENE::UseMainGeneric(const char* catalogCode, short* index) {
    if (index) *index = -1;
    GENERIC* last = nullptr;
    const int headings = UseMember(kMemberHeadings)->count;
    for (int h = 0; h < headings; ++h) {
        ESTIMLINE line;
        std::memset(&line, 0, sizeof line);
        if (GetHeadingEstimLine(h, &line, kEstimLinePurchaseMargin) <= 0) continue;
        const int g = GetGenericOfHeading(h);
        if (g < 0 || !IsGenericUsed(g)) continue;
        last = static_cast<GENERIC*>(UseMember(kMemberGenerics)->UseItem(g));
        if (catalogCode) {
            char own[sizeof last->catalogCode + 1];
            Terminated(last->catalogCode, own);
            if (!CATALOG_EqualNoCase(own, catalogCode)) continue;
        }
        if (index) *index = short(g);
        return last;
    }
    return last;
}

void SCENE::SetCurHeading(long heading) {
    currentHeading = int32_t(heading);
    const int g = GetGenericOfHeading(heading);
    if (g >= 0) currentGeneric = g;
}

int SCENE::GetHeadingDisplayName(long heading, char* text, int* keptOwnName) const {
    if (keptOwnName) *keptOwnName = 0;
    if (text) text[0] = 0;
    const HEADING* h = heading >= 0 ? UseHeading(this, int(heading)) : nullptr;
    if (!h || !text) return 0;
    char name[sizeof h->name + 1];
    Terminated(h->name, name);
    std::snprintf(text, kHeadingNameSize, "%s", name);
    const GENERIC* g = UseHeadingGeneric(heading);
    if (!g) return 1;
    const bool pricedHeading = (h->flags & kHeadingPriced) != 0;
    const bool pricedGeneric = (g->flags & kGenericCatalogFlag) != 0;
    if (pricedHeading != pricedGeneric) {
        // The generic's built name: its catalogue's name.
        char built[sizeof g->catalogName + 1];
        Terminated(g->catalogName, built);
        std::snprintf(text, kHeadingNameSize, "%.30s", built);
    } else if (keptOwnName) {
        *keptOwnName = 1;
    }
    return 1;
}

// ---- objects and headings ----

int SCENE::ObjectMatchesHeading(const OBJECT* o, const HEADING* h, const HEADINGCAT* cats,
                                int count) const {
    if (!o || !h) return 0;
    const uint32_t f = h->flags;
    if ((f & kHeadingSelectedOnly) && !(o->state & kObjSelected)) return 0;
    if (f & kHeadingComponentsOnly) {
        if (!(o->state & kObjComponent) || o->compType <= 1) return 0;
        const int parent = o->parent >= 0 ? GetObjectRankFromOrder(o->parent) : -1;
        if (parent >= 0 && IsObjectRecursivelyAbsent(parent)) return 0;
    }
    const int firstTopic = uint8_t(h->topics[0]);
    if ((o->blockFlags4 & kBlock4OwnTopicOnly) && o->topic != firstTopic) return 0;
    if (h->generic != -1) {
        const int g = h->generic;
        const bool valid = g >= 0 && g < UseMember(kMemberGenerics)->count && HasChoices(this, g);
        const int target = valid || firstTopic == o->topic ? g : -2;
        bool pass = (o->blockFlags & kBlockModelBits) && o->generic == target;
        if (f & kHeadingNotGeneric) pass = !pass;
        if (!pass) return 0;
    }
    if (h->topics[0] != -1 && o->topic != 255) {
        int at = -1;
        for (int i = 0; i < 4 && at < 0; ++i)
            if (uint8_t(h->topics[i]) == o->topic) at = i;
        bool in = at >= 0;
        if (f & kHeadingNotTopic) in = !in;
        if (!in) return 0;
        if (at >= 0 && h->masks[at] != 0) {
            bool sub = (h->masks[at] >> (o->layer % 32)) & 1;
            if (f & kHeadingNotSubTopic) sub = !sub;
            if (!sub) return 0;
        }
    }
    if (f & kHeadingNumbered) {
        bool ok = (o->state & kObjNumbered) != 0;
        if (f & kHeadingNotNumbered) ok = !ok;
        if (!ok) return 0;
    }
    if (f & kHeadingHasModel) {
        bool ok = (o->blockFlags & kBlockHasModel) && o->model != -1;
        if (f & kHeadingNotModel) ok = !ok;
        if (!ok) return 0;
    }
    if (f & kHeadingPriced) {
        bool ok = InEstimate(o);
        if (f & kHeadingNotPriced) ok = !ok;
        if (!ok) return 0;
    }
    if (count > 0 && cats) {
        bool in = false;
        for (int i = 0; i < count && !in; ++i) {
            char name[sizeof cats[i].catalog + 1];
            Terminated(cats[i].catalog, name);
            in =
                o->IsInCatalog(name) && o->category >= cats[i].first && o->category <= cats[i].last;
        }
        if (f & kHeadingNotCategories) in = !in;
        if (!in) return 0;
    }
    return 1;
}

int SCENE::GetObjectDisplayHeading(int rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    if (!(options1 & kSceneGroupHeadings)) return o->heading;
    if (o->blockFlags4 & kBlock4AmountsFromParts) return 0;
    if (o->flags2 & kObj2ParentFinishes) return -1;
    const HEADING* h = o->heading >= 0 ? UseHeading(this, o->heading) : nullptr;
    if (h && h->type == 1) return 0;
    return o->heading;
}

int SCENE::IsObjectInList(int rank, const char* supplier, int heading, const HEADING* record,
                          const HEADINGCAT* cats, int count, int listFlags) const {
    // Only read: a listing keeps nothing for the open undo step.
    const OBJECT* o = orvex::PeekObject(this, rank);
    if (!o) return 0;
    if (record && (record->flags & kHeadingComponentsOnly)) {
        if (!o->IsAValidLeafConstituant()) return 0;
    } else if (Excluded(o)) {
        return 0;
    }
    if (o->quantity == 0 || o->name[0] == '@' || (o->blockFlags & kBlockHidden)) return 0;
    if (supplier && *supplier) {
        if (o->kind == OBJTYPE_OPEN) {
            char code[sizeof o->modelChoices + 1] = {};
            std::memcpy(code, o->modelChoices, sizeof o->modelChoices);
            if (platform::Collate(code, supplier, true) != 0) return 0;
        } else {
            char cat[kObjectCatalogNameSize + 1];
            o->GetCatalogName(cat);
            if (!g_supplierTest(UseSuplist(), supplier, cat)) return 0;
        }
    }
    int judged = rank;
    if (listFlags & kListParentMode) {
        if (o->flags2 & kObj2NoPrice) return 0;
        if (Hangs(o) && o->heading != -1) {
            const int over = GetObjectOverEx(rank, -5, 255, 0);
            if (over >= 0) judged = over;
        }
    }
    const int d = (listFlags & kListDisplayHeadings) ? GetObjectDisplayHeading(judged)
                                                     : orvex::PeekObject(this, judged)->heading;
    if (heading != -1) return d == heading ? 1 : 0;
    if (record) {
        const OBJECT* m = o;
        if (Hangs(o)) {
            if (record->flags & kHeadingPriced) {
                bool ok = InEstimate(o);
                if (record->flags & kHeadingNotPriced) ok = !ok;
                if (!ok) return 0;
            }
            const int top = GetObjectOver(rank, -1);
            if (top >= 0) m = orvex::PeekObject(this, top);
        }
        return ObjectMatchesHeading(m, record, cats, count);
    }
    if (UseMember(kMemberHeadings)->count > 0) return d != -1 ? 1 : 0;
    return InEstimate(o) ? 1 : 0;
}

int SCENE::GetBestHeadingForObject(const OBJECT* o) const {
    if (!o) return -1;
    const int n = UseMember(kMemberHeadings)->count;
    int bySubTopic = -1, byTopic = -1, byGeneric = -1, noTopic = -1;
    char cat[kObjectCatalogNameSize + 1];
    o->GetCatalogName(cat);
    for (int i = 0; i < n; ++i) {
        const HEADING* h = UseHeading(this, i);
        if (ObjectMatchesHeading(o, h, nullptr, 0)) return i;
        if (h->topics[0] == -1) {
            if (noTopic < 0 || i == currentHeading) noTopic = i;
        } else if (o->topic != 255) {
            for (int t = 0; t < 4; ++t) {
                if (uint8_t(h->topics[t]) != o->topic) continue;
                if (byTopic < 0) byTopic = i;
                if (bySubTopic < 0 && (h->masks[t] == 0 || ((h->masks[t] >> (o->layer % 32)) & 1)))
                    bySubTopic = i;
            }
        }
        if (byGeneric < 0) {
            const GENERIC* g = UseHeadingGeneric(i);
            if (g) {
                char name[sizeof g->catalogName + 1];
                Terminated(g->catalogName, name);
                if (orvex::SameCatalogName(name, cat)) byGeneric = i;
            }
        }
    }
    if (!InEstimate(o)) return -1;
    if (bySubTopic >= 0) return bySubTopic;
    if (byTopic >= 0) return byTopic;
    if (byGeneric >= 0) return byGeneric;
    if (noTopic >= 0) return noTopic;
    if (currentHeading != -1) return currentHeading;
    return n > 0 ? 0 : -1;
}

int SCENE::FindObjectHeading(int rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    if (o->kind == OBJTYPE_OPEN) {
        const int before = GetObjectOverLevel(rank, 1);
        if (before >= 0) return UseObject(before)->heading;
    }
    if (Hangs(o) && InEstimate(o)) {
        const int over = GetObjectOverEx(rank, -5, o->topic, 0);
        const OBJECT* ov = over >= 0 && over != rank ? UseObject(over) : nullptr;
        if (ov && (ov->topic == o->topic || o->topic == 255) && ov->heading != -1)
            return ov->heading;
    }
    return GetBestHeadingForObject(o);
}

void SCENE::SetObjectHeading(int rank, int heading) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    if (o->heading != -1) {
        if (heading == FindObjectHeading(rank))
            o->flags2 &= ~kObj2HeadingByHand;
        else
            o->flags2 |= kObj2HeadingByHand;
    }
    o->SetHeading(int16_t(heading));
    if (!(o->state & kObjHasConstituents)) return;
    const int32_t order = o->order;
    for (int i = rank + 1; i < GetObjectNb(); ++i) {
        const OBJECT* c = UseObject(i);
        if (!(c->state & kObjComponent)) break;
        if (c->parent == order) UpdateObjectHeading(i);
    }
}

int SCENE::UpdateObjectHeading(int rank) {
    const OBJECT* o = UseObject(rank);
    if (!o || (o->flags2 & kObj2HeadingByHand)) return 0;
    const int h = FindObjectHeading(rank);
    SetObjectHeading(rank, h);
    return h != -1 ? 1 : 0;
}

int SCENE::GetHeadingNbObjectForDisplay(long heading) const {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (Excluded(o) || o->kind == OBJTYPE_OPEN || o->quantity == 0) continue;
        const int d = GetObjectDisplayHeading(i);
        if (d != -1 && (heading == -1 || d == heading)) ++n;
    }
    return n;
}

uint32_t SCENE::FillListCtrlByHeadings(HWND control, int selected, int grouped) {
    const uint32_t saved = options1;
    if (grouped)
        options1 |= kSceneGroupHeadings;
    else
        options1 &= ~kSceneGroupHeadings;
    LC27(control);
    bool groupShown = false;
    for (int i = 0; i < UseMember(kMemberHeadings)->count; ++i) {
        const HEADING* h = UseHeading(this, i);
        char text[kHeadingNameSize + 128];
        int index = -1;
        if (!grouped || h->type != 1) {
            const int n = GetHeadingNbObjectForDisplay(i);
            char name[kHeadingNameSize];
            int kept = 0;
            GetHeadingDisplayName(i, name, &kept);
            if (kept && n <= 0) continue;
            // Packed fields: read by value.
            const double own = h->vat[0], sceneVat = vatCoefficients[0];
            const double coeff = own != 0 ? own : sceneVat;
            char rate[kDb0TextMax];
            DB0((coeff - 1) * 100, rate, 2);
            std::snprintf(text, sizeof text, "%.63s (%d : %.24s%%)", name, n, rate);
            index = LC34(control, text, i, 0);
        } else if (!groupShown) {
            // Every grouped heading shows under heading 0.
            groupShown = true;
            char label[kTextMax] = {};
            ILS(0, 398, label, sizeof label);
            std::snprintf(text, sizeof text, "%s (%d)", label, GetHeadingNbObjectForDisplay(0));
            index = LC34(control, text, 0, 0);
            if (selected >= 0 && selected < UseMember(kMemberHeadings)->count &&
                UseHeading(this, selected)->type == 1)
                LC5(control, index);
            continue;
        }
        if (index >= 0 && i == selected) LC5(control, index);
    }
    if (LC6(control) < 0 && LC26(control) > 0) LC5(control, 0);
    options1 = saved;
    return options1;
}

// ---- identical objects ----

int SCENE::ObjectIsFactorizableWith(long a, long b, int ignorePrices, int nested) const {
    const OBJECT* oa = orvex::PeekObject(this, int(a));
    const OBJECT* ob = orvex::PeekObject(this, int(b));
    if (!oa || !ob) return 0;
    if (a == b) return 1;
    if (!oa->IsSameArticleAs(ob)) return 0;
    if ((oa->compFlags & (kCompStandAlone | kCompWithParent)) !=
        (ob->compFlags & (kCompStandAlone | kCompWithParent)))
        return 0;
    if ((oa->state & (kObjNumbered | kObjComponent)) !=
        (ob->state & (kObjNumbered | kObjComponent)))
        return 0;
    if ((oa->host >= 0) != (ob->host >= 0)) return 0;
    if ((oa->flags2 & (kObj2NoEstimate | kObj2NoPrice)) !=
        (ob->flags2 & (kObj2NoEstimate | kObj2NoPrice)))
        return 0;
    if ((oa->state & kObjRemovedByChoice) != (ob->state & kObjRemovedByChoice)) return 0;
    if (oa->heading != ob->heading || oa->amount != ob->amount) return 0;
    if (std::strncmp(oa->attrText, ob->attrText, sizeof oa->attrText) != 0) return 0;
    if (!ignorePrices) {
        if (oa->price != ob->price || oa->grossPrice != ob->grossPrice) return 0;
        for (int i = 0; i < 3; ++i)
            if (oa->adjust[i] != ob->adjust[i] || oa->adjustFlags[i] != ob->adjustFlags[i])
                return 0;
        if (oa->IsQtyModifiableByUser() || ob->IsQtyModifiableByUser()) return 0;
        if (!SoldByBarOrPack(oa) && oa->quantity != ob->quantity) return 0;
    }
    const char* commentsA[4];
    const char* commentsB[4];
    UseObjectComments(int(a), commentsA);
    UseObjectComments(int(b), commentsB);
    for (int k = 0; k < 4; ++k)
        if (std::strcmp(commentsA[k], commentsB[k]) != 0) return 0;
    auto sameLists = [&](auto fill) {
        LSLONG la, lb;
        la.Create(kLsLongStep, 4);
        lb.Create(kLsLongStep, 4);
        bool same = fill(int(a), &la) && fill(int(b), &lb) && la.count == lb.count;
        for (int i = 0; same && i < la.count; ++i)
            same = ObjectIsFactorizableWith(*static_cast<int32_t*>(la.UseItem(i)),
                                            *static_cast<int32_t*>(lb.UseItem(i)), ignorePrices,
                                            1) != 0;
        la.Destroy();
        lb.Destroy();
        return same;
    };
    if ((oa->state | ob->state) & kObjHasConstituents) {
        // Read into plain arrays: a merge compares every object it meets, and a list of the
        // heap would cost a handle and a kept address per compare.
        std::vector<int> ca, cb;
        auto constituents = [this](int r, std::vector<int>* out) {
            return orvex::ForEachObjectComponent(this, r, false, true, false, [out](int c) {
                out->push_back(c);
                return true;
            });
        };
        bool same = constituents(int(a), &ca) && constituents(int(b), &cb) &&
                    ca.size() == cb.size();
        for (size_t i = 0; same && i < ca.size(); ++i)
            same = ObjectIsFactorizableWith(ca[i], cb[i], ignorePrices, 1) != 0;
        if (!same) return 0;
    }
    if ((oa->state | ob->state) & kObjHostsObjects) {
        auto* self = const_cast<SCENE*>(this);
        if (!sameLists([&](int r, LSLONG* l) { return self->GetObjectHostedList(r, l, 0, 1, 0); }))
            return 0;
    }
    if (nested) return 1;
    const bool constituentWithParent = (oa->state & kObjComponent) && oa->parent >= 0;
    if (!constituentWithParent && oa->host < 0) return 1;
    if (!Hangs(oa) && (oa->compFlags & kCompStandAlone)) return 1;
    const int depth = GetObjectOverDepth(int(a));
    if (depth != GetObjectOverDepth(int(b))) return 0;
    for (int level = 1; level <= depth; ++level) {
        const int ra = GetObjectOverLevel(int(a), level);
        const int rb = GetObjectOverLevel(int(b), level);
        if (ra >= 0 && rb >= 0 && !ObjectIsFactorizableWith(ra, rb, ignorePrices, 1)) return 0;
    }
    return 1;
}

int SCENE::GetIdenticalObjects(int rank, LSLONG* out) const {
    if (!out || !UseObject(rank)) return 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (Excluded(UseObject(i)) || !ObjectIsFactorizableWith(rank, i, 0, 0)) continue;
        const int32_t r = i;
        if (!out->AddItem(&r)) return 0;
    }
    return 1;
}

int SCENE::CountIdenticalObjects(int rank) const {
    int n = 0;
    for (int i = 0; UseObject(rank) && i < GetObjectNb(); ++i)
        if (!Excluded(UseObject(i)) && ObjectIsFactorizableWith(rank, i, 0, 0)) ++n;
    return n;
}

void SCENE::SetActiveFactorization(int on, int allKinds) {
    const int n = GetObjectNb();
    int active = -1;
    for (int i = 0; i < n; ++i) {
        OBJECT* o = UseObject(i);
        o->state &= ~kObjFactorisationMask;
        if ((o->state & kObjActive) && active < 0) active = i;
    }
    if (!on || active < 0) return;
    if (!SoldByPack(UseObject(active)) && !allKinds) return;
    for (int i = 0; i < n; ++i)
        if (i != active && !Excluded(UseObject(i)) && ObjectIsFactorizableWith(active, i, 0, 0))
            UseObject(i)->state |= kObjFactorisationMask;
}

int SCENE::CopyObjectFactor(int model, int target) {
    const OBJECT* s = UseObject(model);
    OBJECT* r = UseObject(target);
    if (!s || !r || model == target) return 0;
    uint32_t updateFlags = 0;
    bool needsUpdate = false;
    std::memcpy(r->shownRef, s->shownRef, sizeof r->shownRef);
    std::memcpy(r->userRef, s->userRef, sizeof r->userRef);
    for (int k = 1; k <= 4; ++k) {
        int32_t length = 0;
        const void* data = UseObjectExtraData(model, k, &length);
        // A copy of the blob: setting the target's data may move the store it lies in.
        std::vector<char> copy;
        if (data && length > 0)
            copy.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
        SetObjectExtraData(target, k, copy.empty() ? nullptr : copy.data(), int(copy.size()));
    }
    r = UseObject(target);
    if (std::memcmp(&r->size, &s->size, sizeof r->size) != 0) {
        r->size = s->size;
        updateFlags |= kUpdateHostedCotes;
        needsUpdate = true;
    }
    const bool wasNumbered = (r->state & kObjNumbered) != 0;
    if ((s->state & kObjNumbered) && !wasNumbered) {
        r->number = CountCommonNumberingObjects() + 1;
        r->state |= kObjNumbered;
    } else if (!(s->state & kObjNumbered) && wasNumbered) {
        ShiftObjectNumbers(target, 0);
        r = UseObject(target);
        r->state &= ~kObjNumbered;
    }
    r->model = s->model;
    std::memcpy(r->modelChoices, s->modelChoices, sizeof r->modelChoices);
    std::memcpy(r->blockChoices, s->blockChoices, sizeof r->blockChoices);
    if (r->amount != s->amount) {
        r->amount = s->amount;
        r->flags3 |= 0x1000000u; // the eco-part amount changed
        orvex::TallyObjectChangedAt(this, target);
    }
    const uint32_t absence = kObj2Absent;
    if ((r->flags2 & absence) != (s->flags2 & absence)) needsUpdate = true;
    r->flags2 =
        (r->flags2 & ~(kObj2SomeAbsent | absence)) | (s->flags2 & (kObj2SomeAbsent | absence));
    r->price = s->price;
    r->basePrice = s->basePrice;
    r->grossPrice = s->grossPrice;
    for (int i = 0; i < 3; ++i) {
        r->adjust[i] = s->adjust[i];
        r->adjustFlags[i] = s->adjustFlags[i];
    }
    const uint32_t removal = kObjRemovedByChoice | kObjAbsentThroughParent;
    if (((s->state & removal) != 0) != ((r->state & removal) != 0)) {
        r->state = (r->state & ~removal) | (s->state & removal);
        orvex::TallyObjectChangedAt(this, target);
        needsUpdate = true;
    }
    UpdateObjectHeading(target);
    if (needsUpdate) SCENE_UseObjectRebuild().UpdateObject(this, target, updateFlags);
    return 1;
}

int SCENE::SetObjectFactorOnSel(long model, uint32_t mask) {
    if (!UseObject(int(model))) return 0;
    int copied = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (i == model || Excluded(o) || !(o->state & mask)) continue;
        if (!CopyObjectFactor(int(model), i)) return 0;
        ++copied;
        if (!(UseObject(i)->state & kObjHasConstituents)) continue;
        for (int d = 1; i + d < GetObjectNb() && model + d < GetObjectNb(); ++d) {
            if (!(UseObject(i + d)->state & kObjComponent)) break;
            if (!(UseObject(int(model) + d)->state & kObjComponent)) break;
            if (!CopyObjectFactor(int(model) + d, i + d)) return 0;
        }
    }
    UpdateGroupedQuantitiesFor(int(model));
    return copied;
}

// ---- estimate lists ----

int SCENE::CompareEstimEntries(const void* pa, const void* pb) {
    const int a = static_cast<const RANKNB*>(pa)->ObjectRank();
    const int b = static_cast<const RANKNB*>(pb)->ObjectRank();
    if (a == b) return 0;
    // Only the list builder sets up the state the compare needs.
    const int n = int(g_list.top.size());
    if (!g_list.scene || a < 0 || b < 0 || a >= n || b >= n) return a < b ? -1 : 1;
    const int ta = g_list.top[size_t(a)], tb = g_list.top[size_t(b)];
    if (ta != tb) return CompareTops(ta, tb);
    // The same top object: it comes first, then what hangs on it in list order.
    if (a == ta) return -1;
    if (b == tb) return 1;
    return a < b ? -1 : 1;
}

namespace {

// The list of GetObjectList once the counted components are up to date. `candidates`, when
// given, are the ranks (rising) the caller knows to be all the objects of the list: only they
// are looked at, the rest as the whole scan would do it. `added`, when given, is told the rank
// of each object as it is added to the list, while its record was just read.
int ListObjects(SCENE* s, const char* supplier, long heading, const HEADING* record,
                const HEADINGCAT* cats, int count, LSRANKNB* out, unsigned short listFlags,
                const std::vector<int>* candidates,
                const std::function<void(int)>* added = nullptr) {
    const LIST* headings = s->UseMember(kMemberHeadings);
    if (heading >= headings->count) return 0;
    if (!PrepareList(out)) return 0;
    HEADING work{};
    if (heading >= 0) {
        work = *UseHeading(s, int(heading));
        if (record) {
            work.flags = record->flags;
            std::memcpy(work.sortKeys, record->sortKeys, sizeof work.sortKeys);
        }
    } else if (record) {
        work = *record;
    } else {
        work.sortKeys[0] = 3; // numbers
    }
    if (listFlags & kListMerge) work.flags |= kHeadingMerge;
    const bool merge = (work.flags & kHeadingMerge) != 0;
    const int ignorePrices = (work.flags & kHeadingMergeAnyPrice) ? 1 : 0;
    int result = 1;
    const orvex::ObjectReadAhead ahead = orvex::ObjectReadAhead::ForEstimate(s);
    MergeIndex mergeIndex;
    MergeIndex* index = merge && g_listsIndexed ? &mergeIndex : nullptr;
    const orvex::ObjectReadAhead mergeAhead = MergeReadAhead(s);
    // Working state for the compare function.
    g_list.scene = s;
    g_list.heading = work;
    g_list.byLineRank = heading >= 0 && !merge;
    // By rank, but only the entries' ranks are ever read, each written before it is read: the
    // blocks are sized once, not filled again for every list of a heading.
    const size_t ranks = size_t(s->GetObjectNb());
    if (g_list.top.size() != ranks) g_list.top.assign(ranks, -1);
    if (g_list.quantity.size() != ranks) g_list.quantity.assign(ranks, 0);
    if (g_list.keys.size() != ranks) g_list.keys.assign(ranks, SortKeys{});
    g_list.texts.clear();
    // What the sort compares is read from the record of an entry's first object as the entry
    // is made, while that record was just read: a large kitchen's records are read once per
    // list. Only the quantity of a merged entry is known at the end.
    auto add = [&](int i) {
        const int before = out->count;
        if (!AddEntry(s, out, i, merge, ignorePrices, index)) return false;
        if (out->count > before) {
            g_list.quantity[size_t(i)] = orvex::PeekObject(s, i)->quantity;
            ReadSortKeys(s, i);
        }
        if (added) (*added)(i);
        return true;
    };
    if (candidates) {
        const int n = int(candidates->size());
        for (int c = 0; c < n; ++c) {
            const int i = (*candidates)[size_t(c)];
            if (c + orvex::ObjectReadAhead::kDistance < n) {
                const int next = (*candidates)[size_t(c + orvex::ObjectReadAhead::kDistance)];
                ahead.Ahead(next, 0);
                if (merge) mergeAhead.Ahead(next, 0);
            }
            if (!add(i)) {
                result = 0;
                break;
            }
        }
    } else {
        for (int i = 0; i < s->GetObjectNb(); ++i) {
            ahead.Ahead(i);
            if (merge) mergeAhead.Ahead(i);
            if (!s->IsObjectInList(i, supplier, int(heading), record, cats, count, listFlags))
                continue;
            if (!add(i)) {
                result = 0;
                break;
            }
        }
    }
    // The heading's places that sort by the entry's quantity.
    bool byQuantity[4] = {};
    for (int place = 0; place < 4; ++place)
        byQuantity[place] = work.sortKeys[place] == 8;
    // One walk over the entries: the merged quantities, and what each entry is sorted with.
    const auto* entries = static_cast<const RANKNB*>(out->UseItems());
    // The entries' ranks, marked when the first entry that hangs on another needs them.
    std::vector<char> listed;
    auto markListed = [&] {
        if (!listed.empty()) return;
        listed.assign(ranks, 0);
        for (int j = 0; entries && j < out->count; ++j)
            listed[size_t(entries[j].ObjectRank())] = 1;
    };
    for (int j = 0; j < out->count; ++j) {
        const auto* e = static_cast<const RANKNB*>(out->UseItem(j));
        const int rank = e->ObjectRank();
        g_list.quantity[size_t(rank)] = e->quantity;
        for (int place = 0; place < 4; ++place)
            if (byQuantity[place]) g_list.keys[size_t(rank)].value[place].number = e->quantity;
        int top = rank;
        // Whether the object hangs on another was noted in its entry as it was made.
        const bool hangs = (e->flags & kRankNbHangs) != 0;
        if (hangs && g_listsIndexed) {
            markListed();
            top = TopEntryOf(s, rank, listed);
        } else if (hangs) {
            top = s->GetObjectOverTopInRankNbList(rank, -4, out);
            if (top < 0 || out->FindItemFromObjectRank(top) < 0) top = rank;
        }
        g_list.top[size_t(rank)] = top;
    }
    // A list listed before comes back in the order its lines were given: it is sorted
    // already, and a look at each neighbour tells so for a tenth of a sort's cost.
    bool inOrder = true;
    const auto* sorted = static_cast<const RANKNB*>(out->UseItems());
    for (int j = 1; sorted && j < out->count && inOrder; ++j)
        inOrder = SCENE::CompareEstimEntries(&sorted[j - 1], &sorted[j]) < 0;
    if (!inOrder) out->QuickSort(SCENE::CompareEstimEntries);
    if (g_list.byLineRank)
        for (int j = 0; j < out->count; ++j) {
            const auto* e = static_cast<const RANKNB*>(out->UseItem(j));
            // An object keeps its line in 16 bits: past them it has none, and is sorted by
            // the heading's keys. A line that stays is not written: writing keeps the record
            // for the undo.
            const int16_t line = int16_t(j <= INT16_MAX ? j : -1);
            if (!(e->flags & kRankNbHangs) && orvex::PeekObject(s, e->ObjectRank())->line != line)
                s->UseObject(e->ObjectRank())->line = line;
        }
    if (listFlags & kListAlternateLines) {
        bool on = false;
        for (int j = 0; j < out->count; ++j) {
            const auto* e = static_cast<const RANKNB*>(out->UseItem(j));
            const int rank = e->ObjectRank();
            if (s->GetObjectOverTopInRankNbList(rank, -1, out) == rank) on = !on;
            OBJECT* o = s->UseObject(rank);
            if (on)
                o->flags2 |= kObj2AlternateLine;
            else
                o->flags2 &= ~kObj2AlternateLine;
        }
    }
    g_list.scene = nullptr;
    g_list.texts.clear();
    return result;
}

} // namespace

int SCENE::GetObjectList(const char* supplier, long heading, const HEADING* record,
                         const HEADINGCAT* cats, int count, LSRANKNB* out,
                         unsigned short listFlags) {
    SCENE_UseObjectRebuild().UpdateCountedComponents(this);
    return ListObjects(this, supplier, heading, record, cats, count, out, listFlags, nullptr);
}

int orvex::GetObjectListTelling(SCENE* s, long heading, const HEADING* record, LSRANKNB* out,
                                const std::function<void(int)>& listed) {
    SCENE_UseObjectRebuild().UpdateCountedComponents(s);
    return ListObjects(s, nullptr, heading, record, nullptr, 0, out, 0, nullptr, &listed);
}

int SCENE::GetHeadingObjectList(int heading, int merge, LSRANKNB* out) {
    if (heading >= -1)
        return GetObjectList(nullptr, heading, nullptr, nullptr, 0, out, merge ? kListMerge : 0);
    if (!PrepareList(out)) return 0;
    MergeIndex mergeIndex;
    MergeIndex* index = g_listsIndexed ? &mergeIndex : nullptr;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = orvex::PeekObject(this, i);
        if (o->state & kObjDeleted) continue;
        if (heading == -2 && !(o->state & kObjCatalogued)) continue;
        if (!AddEntry(this, out, i, merge != 0, 0, index)) return 0;
    }
    return 1;
}

int SCENE::GetHeadingParentList(int heading, int merge, LSRANKNB* out) {
    LSRANKNB all{};
    int result = GetObjectList(nullptr, heading, nullptr, nullptr, 0, &all, 0);
    if (result && PrepareList(out)) {
        // Tops are marked by rank, so that a long list stays one walk.
        std::vector<int> tops;
        std::vector<char> listed(size_t(GetObjectNb()), 0);
        for (int j = 0; j < all.count; ++j) {
            const int rank = static_cast<const RANKNB*>(all.UseItem(j))->ObjectRank();
            int top = GetObjectOver(rank, -1);
            if (top < 0 || top >= GetObjectNb()) top = rank;
            if (listed[size_t(top)]) continue;
            listed[size_t(top)] = 1;
            tops.push_back(top);
        }
        MergeIndex mergeIndex;
        MergeIndex* index = g_listsIndexed ? &mergeIndex : nullptr;
        for (int top : tops)
            if (!AddEntry(this, out, top, merge != 0, 0, index)) {
                result = 0;
                break;
            }
    } else {
        result = 0;
    }
    all.Destroy();
    return result;
}

int SCENE::CountObjectsInList(const char* supplier, long heading, const HEADING* record,
                              const HEADINGCAT* cats, int count, unsigned short listFlags) {
    LSRANKNB list{};
    GetObjectList(supplier, heading, record, cats, count, &list, listFlags);
    const int n = list.count;
    list.Destroy();
    return n;
}

namespace {
bool g_headingCountsInOneScan = true;
} // namespace

bool orvex::SetEstimateListsIndexed(bool on) {
    const bool old = g_listsIndexed;
    g_listsIndexed = on;
    return old;
}

bool orvex::SetHeadingCountsInOneScan(bool on) {
    const bool old = g_headingCountsInOneScan;
    g_headingCountsInOneScan = on;
    return old;
}

std::vector<int> orvex::CountObjectsOfEachHeading(SCENE* s, int headings) {
    std::vector<int> counts(size_t(headings > 0 ? headings : 0), 0);
    if (!g_headingCountsInOneScan) {
        for (int h = 0; h < headings; ++h)
            counts[size_t(h)] = s->CountObjectsInList(nullptr, h, nullptr, nullptr, 0, 0);
        return counts;
    }
    if (headings <= 0) return counts;
    // What the first of the per-heading lists would bring up to date; the later ones would
    // find nothing left to do, listing changes none of what it looks at.
    SCENE_UseObjectRebuild().UpdateCountedComponents(s);
    std::vector<std::vector<int>> members(static_cast<size_t>(headings));
    const orvex::ObjectReadAhead ahead = orvex::ObjectReadAhead::ForEstimate(s);
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        ahead.Ahead(i);
        const int h = orvex::PeekObject(s, i)->heading;
        if (h < 0 || h >= headings) continue;
        if (s->IsObjectInList(i, nullptr, h, nullptr, nullptr, 0, 0))
            members[size_t(h)].push_back(i);
    }
    for (int h = 0; h < headings; ++h) {
        LSRANKNB list{};
        ListObjects(s, nullptr, h, nullptr, nullptr, 0, &list, 0, &members[size_t(h)]);
        counts[size_t(h)] = list.count;
        list.Destroy();
    }
    return counts;
}

int SCENE::CountSupplierObjects(const char* supplier) {
    return CountObjectsInList(supplier, -1, nullptr, nullptr, 0, kListParentMode | kListMerge);
}

void SCENE_LoadHeadings(SCENE* scene, const char*) {
    // The scene is bound to that file already.
    if (scene) scene->LoadHeadings();
}

// ---- the detailed cutting list ----

namespace {

// Copies a text into a fixed field, cut to fit and terminated.
template <size_t N> void Put(char (&field)[N], const char* text) {
    const size_t n = text ? strnlen(text, N - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

// The fields of a line that decide whether two lines merge: everything after the part's parent
// data but the quantity.
bool SameCut(const DETAILEDLISTLINE& a, const DETAILEDLISTLINE& b) {
    const char* pa = reinterpret_cast<const char*>(&a);
    const char* pb = reinterpret_cast<const char*>(&b);
    constexpr size_t kType = offsetof(DETAILEDLISTLINE, partType);
    constexpr size_t kParent = offsetof(DETAILEDLISTLINE, parentName);
    constexpr size_t kSizes = offsetof(DETAILEDLISTLINE, length);
    return std::memcmp(pa + kType, pb + kType, kParent - kType) == 0 &&
           std::memcmp(pa + kSizes, pb + kSizes, sizeof a - kSizes) == 0;
}

} // namespace

int SCENE::GetDetailedListLines(TLIST<DETAILEDLISTLINE>* out, int panelsOnly, int mergeLines,
                                const char* iniFile, const char* section) {
    if (!out) return 0;
    if (out->itemSize == 0 && out->count == 0 && out->data == 0) out->Create(16);
    if (out->itemSize != int(sizeof(DETAILEDLISTLINE))) return 0;
    out->Clear();
    char value[kHeadingTextSize * 3] = {};
    auto read = [&](const char* key) {
        value[0] = 0;
        if (iniFile && section) IGPPS(section, key, "", value, sizeof value, iniFile);
        return value;
    };
    char typeTexts[6][41] = {}, grainTexts[3][41] = {};
    read("PartTypeText");
    for (int i = 0; i < 6; ++i)
        ST4(value, typeTexts[i], sizeof typeTexts[i], ',', i);
    read("CuttingListGrainText");
    for (int i = 0; i < 3; ++i)
        ST4(value, grainTexts[i], sizeof grainTexts[i], ',', i);
    char turnField[8] = {};
    ST4(value, turnField, sizeof turnField, ',', 3);
    const bool turn = std::strcmp(turnField, "1") == 0;
    const bool grainOnLength = std::strcmp(read("CuttingListGrainLength"), "1") == 0;
    char contremarque[256] = {};
    GetContremarque(contremarque, sizeof contremarque);

    std::vector<DETAILEDLISTLINE> lines;
    std::vector<double> quantities;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* p = UseObject(i);
        if (!p->IsAValidLeafConstituant() || p->quantity == 0 || p->name[0] == '@') continue;
        if (panelsOnly && p->compType != COMPTYPE_CARCASEPANEL &&
            p->compType != COMPTYPE_FRONTPANEL)
            continue;
        const int parentRank = p->parent >= 0 ? GetObjectRankFromOrder(p->parent) : -1;
        const OBJECT* parent = UseObject(parentRank);
        // The article: from the topmost parent down, the object just above the first one that
        // is itself a typed constituent.
        LSLONG over;
        over.Create(kLsLongStep, 4);
        GetObjectsOverComp(i, &over);
        int article = parentRank >= 0 ? parentRank : i;
        if (over.count > 0) {
            article = *static_cast<int32_t*>(over.UseItem(over.count - 1));
            for (int k = over.count - 2; k >= 0; --k) {
                const int r = *static_cast<int32_t*>(over.UseItem(k));
                if (UseObject(r)->state & kObjComponent) break;
                article = r;
            }
        }
        over.Destroy();
        const OBJECT* a = UseObject(article);
        DETAILEDLISTLINE l{};
        char text[kTextMax * 2];
        l.parentRank = parentRank;
        Put(l.contremarque, contremarque);
        a->GetNumberText(text);
        Put(l.articleNumber, text);
        ShownRef(a, text);
        Put(l.articleRef, text);
        a->GetName(text, sizeof l.articleName);
        Put(l.articleName, text);
        a->GetField(157, text, sizeof l.articleField);
        Put(l.articleField, text);
        const int type = p->compType;
        if (type >= 2 && type <= 7 && typeTexts[type - 2][0]) {
            Put(l.partType, typeTexts[type - 2]);
        } else {
            ILS(0, UINT(8360 + type), text, sizeof l.partType);
            Put(l.partType, text);
        }
        if (parent)
            parent->GetName(text, sizeof l.parentName);
        else
            text[0] = 0;
        Put(l.parentName, text);
        quantities.push_back(p->quantity / 100.0);
        char number[kDb0TextMax];
        Put(l.quantity, DB0(quantities.back(), number, 6));
        POINT3D size{};
        p->GetConstituantDimForDisplay(&size);
        int grain = 0;
        if (parent && (parent->compFlags & 0x1000))
            grain = 1;
        else if (parent && (parent->compFlags & 0x2000))
            grain = 2;
        if (turn && grain == 2) {
            std::swap(size.x, size.y);
            grain = 1;
        }
        char dims[3][kTextMax];
        p->ValueToText(size.x, dims[0]);
        p->ValueToText(size.y, dims[1]);
        p->ValueToText(size.z, dims[2]);
        char grainText[kTextMax] = {};
        if (grain && grainTexts[grain][0])
            std::snprintf(grainText, sizeof grainText, "%s", grainTexts[grain]);
        else if (!grain && grainTexts[0][0])
            std::snprintf(grainText, sizeof grainText, "%s", grainTexts[0]);
        else
            ILS(0, UINT(8370 + grain), grainText, sizeof grainText);
        Put(l.grain, grainText);
        if (grainOnLength && grain) {
            std::snprintf(text, sizeof text, "%.40s %.40s", dims[0], grainText);
            Put(l.length, text);
        } else {
            Put(l.length, dims[0]);
        }
        Put(l.width, dims[1]);
        Put(l.thickness, dims[2]);
        char block[kTextMax] = {}, material[kTextMax] = {};
        p->GetName(block, kNameMax + 1);
        int isMaterial = 0;
        p->GetMaterialName(material, &isMaterial);
        if (material[0])
            std::snprintf(text, sizeof text, "%.60s %.60s", block, material);
        else
            std::snprintf(text, sizeof text, "%.60s", block);
        Put(l.material, text);
        ShownRef(p, text);
        Put(l.partRef, text);
        if (mergeLines) {
            bool merged = false;
            for (size_t k = 0; k < lines.size() && !merged; ++k) {
                if (!SameCut(lines[k], l)) continue;
                quantities[k] += quantities.back();
                Put(lines[k].quantity, DB0(quantities[k], number, 6));
                merged = true;
            }
            if (merged) {
                quantities.pop_back();
                continue;
            }
        }
        lines.push_back(l);
    }
    if (mergeLines) {
        std::stable_sort(lines.begin(), lines.end(),
                         [](const DETAILEDLISTLINE& x, const DETAILEDLISTLINE& y) {
                             const int c = lstrcmpA(x.partType, y.partType);
                             return c != 0 ? c < 0 : lstrcmpA(x.material, y.material) < 0;
                         });
    }
    int run = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        lines[k].line = int32_t(k + 1);
        if (!mergeLines) {
            run = k > 0 && lines[k - 1].parentRank == lines[k].parentRank ? run + 1 : 1;
            lines[k].numberInParent = run;
        }
        if (!out->Add(lines[k])) return 0;
    }
    return 1;
}
