// Estimate lists by heading: the ordered and merged estimate entries of a heading's objects,
// and their counts. The headings are in estimate_headings.cpp, the operations on identical
// objects in identical_objects.cpp, the cutting list in cutting_list.cpp.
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
#include "engine/model/estimate/cutting_list.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/estimate/identical_objects.h"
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

using namespace orvex::estimate_records;

namespace {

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
    std::vector<int> top;       // by object rank: the object it is sorted with
    std::vector<int> quantity;  // by object rank: its entry's quantity
    std::vector<SortKeys> keys; // by object rank, for the listed objects
    std::vector<std::string> texts;
};
ListState g_list;

// Doubles in a total order: a value that is no number (a damaged record) comes first.
int CompareDoubles(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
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

// Reads the keys of a listed object (its record `o`) for the heading in g_list.
void ReadSortKeys(SCENE* s, int rank, const OBJECT* o) {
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
// `records`, when given, reads the objects' records for the pass.
int AddEntry(SCENE* s, LIST* out, int rank, bool merge, int ignorePrices,
             MergeIndex* index = nullptr, const PeekedObjects* records = nullptr) {
    auto record = [&](int r) { return records ? (*records)[r] : orvex::PeekObject(s, r); };
    const OBJECT* o = record(rank);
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
            const int into = e->ObjectRank();
            if (!orvex::ObjectIsFactorizableWith(s, into, record(into), rank, o, ignorePrices, 0))
                continue;
            mergeInto(e);
            return 1;
        }
    } else if (merge) {
        for (int j = 0; j < out->count; ++j) {
            auto* e = static_cast<RANKNB*>(out->UseItem(j));
            if (!mayMergeInto(e)) continue;
            if (!orvex::ObjectIsFactorizableWith(s, e->ObjectRank(), rank, ignorePrices, 0))
                continue;
            mergeInto(e);
            return 1;
        }
    }
    const RANKNB e = NewEntry(o, rank);
    // A long list grows by half its length at a time, not by its small step: a list of every
    // object of a large kitchen would otherwise be moved to a larger block hundreds of times.
    // A list that cannot grow so (the designer told) fails as one that cannot take the entry.
    if (out->count >= out->capacity && out->count >= 8 * kLsRankNbStep &&
        !out->ReserveItems(out->count / 2))
        return 0;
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

} // namespace

int LSRANKNB::FindItemFromObjectRank(long rank) const {
    if (itemSize != int(sizeof(RANKNB))) return -1;
    for (int i = 0; i < count; ++i)
        if (static_cast<const RANKNB*>(UseItem(i))->ObjectRank() == rank) return i;
    return -1;
}

// ---- estimate lists ----

namespace orvex {

int CompareEstimEntries(const void* pa, const void* pb) {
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

} // namespace orvex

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
    // The records read through the list's block: listing adds and removes no object.
    const PeekedObjects records(s);
    auto add = [&](int i) {
        const int before = out->count;
        if (!AddEntry(s, out, i, merge, ignorePrices, index, &records)) return false;
        if (out->count > before) {
            const OBJECT* o = records[i];
            g_list.quantity[size_t(i)] = o->quantity;
            ReadSortKeys(s, i, o);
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
            if (!orvex::IsObjectInList(s, i, records[i], supplier, int(heading), record, cats,
                                       count, listFlags))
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
    for (int j = 0; entries && j < out->count; ++j) {
        const RANKNB* e = &entries[j];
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
        inOrder = orvex::CompareEstimEntries(&sorted[j - 1], &sorted[j]) < 0;
    if (!inOrder) out->QuickSort(orvex::CompareEstimEntries);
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

namespace orvex {

int GetObjectList(SCENE* scene, const char* supplier, long heading, const HEADING* record,
                  const HEADINGCAT* cats, int count, LSRANKNB* out, unsigned short listFlags) {
    SCENE_UseObjectRebuild().UpdateCountedComponents(scene);
    return ListObjects(scene, supplier, heading, record, cats, count, out, listFlags, nullptr);
}

} // namespace orvex

int orvex::GetObjectListTelling(SCENE* s, long heading, const HEADING* record, LSRANKNB* out,
                                const std::function<void(int)>& listed) {
    SCENE_UseObjectRebuild().UpdateCountedComponents(s);
    return ListObjects(s, nullptr, heading, record, nullptr, 0, out, 0, nullptr, &listed);
}

namespace orvex {

int GetHeadingObjectList(SCENE* scene, int heading, int merge, LSRANKNB* out) {
    if (heading >= -1)
        return GetObjectList(scene, nullptr, heading, nullptr, nullptr, 0, out,
                             merge ? kListMerge : 0);
    if (!PrepareList(out)) return 0;
    MergeIndex mergeIndex;
    MergeIndex* index = g_listsIndexed ? &mergeIndex : nullptr;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* o = orvex::PeekObject(scene, i);
        if (o->state & kObjDeleted) continue;
        if (heading == -2 && !(o->state & kObjCatalogued)) continue;
        if (!AddEntry(scene, out, i, merge != 0, 0, index)) return 0;
    }
    return 1;
}

int GetHeadingParentList(SCENE* scene, int heading, int merge, LSRANKNB* out) {
    LSRANKNB all{};
    int result = GetObjectList(scene, nullptr, heading, nullptr, nullptr, 0, &all, 0);
    if (result && PrepareList(out)) {
        // Tops are marked by rank, so that a long list stays one walk.
        std::vector<int> tops;
        std::vector<char> listed(size_t(scene->GetObjectNb()), 0);
        for (int j = 0; j < all.count; ++j) {
            const int rank = static_cast<const RANKNB*>(all.UseItem(j))->ObjectRank();
            int top = scene->GetObjectOver(rank, -1);
            if (top < 0 || top >= scene->GetObjectNb()) top = rank;
            if (listed[size_t(top)]) continue;
            listed[size_t(top)] = 1;
            tops.push_back(top);
        }
        MergeIndex mergeIndex;
        MergeIndex* index = g_listsIndexed ? &mergeIndex : nullptr;
        for (int top : tops)
            if (!AddEntry(scene, out, top, merge != 0, 0, index)) {
                result = 0;
                break;
            }
    } else {
        result = 0;
    }
    all.Destroy();
    return result;
}

int CountObjectsInList(SCENE* scene, const char* supplier, long heading, const HEADING* record,
                       const HEADINGCAT* cats, int count, unsigned short listFlags) {
    LSRANKNB list{};
    GetObjectList(scene, supplier, heading, record, cats, count, &list, listFlags);
    const int n = list.count;
    list.Destroy();
    return n;
}

} // namespace orvex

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
            counts[size_t(h)] = CountObjectsInList(s, nullptr, h, nullptr, nullptr, 0, 0);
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
        if (IsObjectInList(s, i, nullptr, h, nullptr, nullptr, 0, 0))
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

namespace orvex {

int CountSupplierObjects(SCENE* scene, const char* supplier) {
    return CountObjectsInList(scene, supplier, -1, nullptr, nullptr, 0,
                              kListParentMode | kListMerge);
}

} // namespace orvex

void SCENE_LoadHeadings(SCENE* scene, const char*) {
    // The scene is bound to that file already.
    if (scene) orvex::LoadHeadings(scene);
}
