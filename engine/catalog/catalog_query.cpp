/*
 * Answers questions put to a catalogue: which element a reference names, which references begin
 * with a prefix, where a remembered element now stands, which worktop fits a size, and what a
 * drawing, finish type or file header holds. Functions given a catalogue name get the record and a
 * file handle from LCUCS1 and pass the handle down to their reads. A search by reference goes
 * through the price lists first and the element index second. Positions come either as a global
 * rank or as category, block and index, and much of the code converts between the two.
 */
#include "engine/catalog/catalog_query.h"

#include "engine/base/material.h"
#include "engine/base/smalldlg.h"
#include "engine/base/string.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_probe.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/files.h"
#include "platform/user/user_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Shared by the price list searches of all catalogues. It is called when set and when the search
// was started with abortAllowed; a nonzero answer stops the search.
QUERYABORTPROC g_abort = nullptr;

constexpr int kPriceBatch = 16; // items read at a time from a file (512 bytes)
constexpr int kVariantItemSize = 32;
// The reference fills bytes 4 to 19 of a price item, and the 16-bit global rank of its block
// follows at 20.
constexpr int kVariantRefOffset = 4;
constexpr int kVariantRefSize = 16;
constexpr int kVariantBlockOffset = 20;

// Leaves out the field's last byte and stops at the first NUL, so a field filled to the end still
// gives a bounded text.
std::string RefOf(const ELEMENT& e) {
    return std::string(e.reference, strnlen(e.reference, sizeof e.reference - 1));
}

// Lets callers pass null for results they do not want; the value is narrowed to 16 bits.
void Put16(int16_t* out, int v) {
    if (out) *out = int16_t(v);
}

// The answer of a search by reference.
struct ARTICLE {
    // -1 means not known. The place of the element is set by PlacePriceItem or SearchElementIndex,
    // while the model and choice fields tell which price list or choice the reference led to.
    int category = -1, block = -1, element = -1;
    int model = -1, modelLine = -1, modelChoice = -1, blockChoice = -1;
};

// The price LIST header inside a model or choice record.
bool PriceListOf(const CATALOG* c, int list, int rank, uint16_t needFlag, LIST* prices,
                 HFILE file) {
    const LIST* l = c->UseList(list);
    // The whole record is read into a 512-byte buffer, so it must fit there and be long enough to
    // contain the LIST header at kPriceListOffset.
    if (!l || rank < 0 || rank >= l->count || l->itemSize < kPriceListOffset + int(sizeof(LIST)) ||
        l->itemSize > 512)
        return false;
    uint8_t record[512];
    if (!l->GetItem(record, rank, file)) return false;
    // A needFlag of 0 skips this test, as for models; choices must carry the flag that says they
    // have prices per article.
    if (needFlag && !(ItemGet<uint16_t>(record, 40) & needFlag)) return false;
    // Copies the header alone, not the items. The caller reads through it and must not destroy it,
    // since the items still belong to the catalogue.
    std::memcpy(static_cast<void*>(prices), record + kPriceListOffset, sizeof(LIST));
    return prices->itemSize == kVariantItemSize && prices->count > 0;
}

// Ranks 0..n-1 with the hinted one first.
std::vector<int> HintedOrder(int n, int hint) {
    // For n = 4 and hint 2 the order is 2, 0, 1, 3; a hint outside 0 to 3, such as -1, gives 0, 1,
    // 2, 3.
    std::vector<int> order;
    order.reserve(size_t(std::max(n, 0)));
    if (hint >= 0 && hint < n) order.push_back(hint);
    for (int i = 0; i < n; ++i)
        if (i != hint) order.push_back(i);
    return order;
}

// Searches a price list of 32-byte items for the reference: 1 with the block (global rank) and
// the item index, 0 when absent, -1 when the caller aborted.
int SearchPriceList(const CATALOG* c, const LIST& prices, const char* reference, int abortAllowed,
                    int32_t* block, int32_t* index, HFILE file, int from = 0) {
    uint8_t batch[kPriceBatch * kVariantItemSize];
    for (int first = from; first < prices.count; first += kPriceBatch) {
        // The callback is asked once per batch, so at most 16 rows are compared between two calls.
        if (abortAllowed && g_abort && g_abort()) return -1;
        const int n = std::min(kPriceBatch, prices.count - first);
        // A failed read ends the search as if the reference were absent, not as an abort.
        if (!prices.GetItems(batch, first, n, file)) return 0;
        for (int i = 0; i < n; ++i) {
            const uint8_t* item = batch + i * kVariantItemSize;
            // One byte longer than the field, so that a reference of the full 16 characters is
            // still terminated.
            char ref[kVariantRefSize + 1] = {};
            std::memcpy(ref, item + kVariantRefOffset, kVariantRefSize);
            // Rows with an empty reference are skipped; the others are compared by the catalogue's
            // own rule rather than byte by byte.
            if (!ref[0] || c->CompareReferences(ref, reference) != 0) continue;
            *block = ItemGet<int16_t>(item, kVariantBlockOffset);
            *index = first + i;
            return 1;
        }
    }
    return 0;
}

// The category, block within it and element index of a price item.
bool PlacePriceItem(const CATALOG* c, int32_t block, int32_t index, bool option, ARTICLE* a,
                    HFILE file) {
    // A block's rows lie together in a price list, one per element, starting at its price base.
    // With a base of 40, row 43 is element 3; if the block has just three elements, that row is
    // refused. Block choice lists use a base of their own, picked by `option`. The answer is
    // written once all checks have passed.
    BLOCK b;
    if (!c->GetBlock(&b, block, file)) return false;
    int32_t category = -1, rank = -1;
    if (!c->ItemToClusterAndItem(kCatListBlocks, block, &category, &rank, file)) return false;
    // A row outside the block's own rows prices no element of it.
    const int element = index - (option ? b.optionPriceBase : b.modelPriceBase);
    if (element < 0 || element >= CATALOG_BlockElementCount(c, block, file)) return false;
    a->category = category;
    a->block = rank;
    a->element = element;
    return true;
}

// The first row of a list holding the reference whose block places it: a row naming no block
// of the catalogue, or lying outside that block's rows, is passed over. 1 found, 0 not, -1 aborted.
int FindPlaced(const CATALOG* c, const LIST& prices, const char* reference, int abortAllowed,
               bool option, ARTICLE* a, HFILE file) {
    int32_t block = -1, index = -1;
    // After a refused row the search goes on from the next one, so a stray row does not hide a
    // good one further down.
    for (int from = 0; from < prices.count; from = index + 1) {
        const int r =
            SearchPriceList(c, prices, reference, abortAllowed, &block, &index, file, from);
        if (r <= 0) return r;
        if (PlacePriceItem(c, block, index, option, a, file)) return 1;
    }
    return 0;
}

// The price lists: 1 found, 0 not, -1 aborted.
int SearchPriceLists(const CATALOG* c, const char* reference, int hintModel, int hintModelChoice,
                     int hintBlockChoice, int abortAllowed, ARTICLE* a, HFILE file) {
    LIST prices;
    // Model and model choice lists are searched when the catalogue has model variants and at least
    // one model. The first list with a placed row wins, so for a reference found in several lists
    // of a kind the hint decides which one is reported.
    if ((c->optionFlags & CATOPT_MODEL_VARIANTS) && c->UseList(kCatListModels)->count > 0) {
        for (int m : HintedOrder(c->UseList(kCatListModels)->count, hintModel)) {
            if (!PriceListOf(c, 24, m, 0, &prices, file)) continue;
            const int r = FindPlaced(c, prices, reference, abortAllowed, false, a, file);
            if (r < 0) return -1;
            if (r) {
                a->model = m;
                return 1;
            }
        }
        for (int mc : HintedOrder(c->UseList(kCatListModelChoices)->count, hintModelChoice)) {
            if (!PriceListOf(c, 32, mc, kModelChoicePerArticle, &prices, file)) continue;
            const int r = FindPlaced(c, prices, reference, abortAllowed, false, a, file);
            if (r < 0) return -1;
            if (r) {
                a->modelChoice = mc;
                // A model choice does not name its model, so the model is reached through the
                // choice's first finish type; the position of that type within the model becomes
                // the model line.
                const int type = c->GetModelChoiceFirstType(mc);
                int position = -1;
                a->model = type >= 0 ? c->GetModelOfFinishType(type, &position) : -1;
                a->modelLine = a->model >= 0 ? position : -1;
                return 1;
            }
        }
    }
    // Reached when no model or model choice list placed the reference, so those take precedence
    // over block choices.
    if (c->optionFlags & CATOPT_CHOICE_VARIANTS) {
        for (int bc : HintedOrder(c->UseList(kCatListBlockChoices)->count, hintBlockChoice)) {
            if (!PriceListOf(c, 21, bc, kBlockChoicePerArticle, &prices, file)) continue;
            const int r = FindPlaced(c, prices, reference, abortAllowed, true, a, file);
            if (r < 0) return -1;
            if (r) {
                a->blockChoice = bc;
                return 1;
            }
        }
    }
    return 0;
}

// The element index: a reference "A.B" is the element A linking to the block of B.
bool SearchElementIndex(const CATALOG* c, const char* reference, int handing, ARTICLE* a,
                        HFILE file) {
    // Just the two hand bits of the caller's value take part in the searches.
    const uint16_t hand = uint16_t(handing) & (ELEMF_LEFT | ELEMF_RIGHT);
    ELEMENT e;
    int32_t rank = -1;
    int linkedIndex = -1;
    // Splits at the last '.', so "A.B.C" is tried as "A.B" linking to "C".
    const char* dot = std::strrchr(reference, '.');
    if (dot && dot[1]) {
        ELEMENT linked;
        const int b = c->BSearchUserRef(dot + 1, hand, -1, -1, &linked, nullptr, file);
        int16_t lc = -1, lr = -1, li = -1;
        // The linked element is found first, because its category and block then narrow the search
        // for the linking element to one that points there.
        if (b >= 0 && c->EltFromRank(b, &lc, &lr, &li)) {
            const std::string head(reference, size_t(dot - reference));
            rank = c->BSearchUserRef(head.c_str(), uint16_t(ELEMF_LINK | hand), lc, lr, &e, nullptr,
                                     file);
            if (rank >= 0) linkedIndex = li;
        }
    }
    // A reference whose '.' is its own text is found as it stands.
    if (rank < 0) rank = c->BSearchUserRef(reference, hand, -1, -1, &e, nullptr, file);
    if (rank < 0) return false;
    int16_t category = -1, block = -1, index = -1;
    if (!c->EltFromRank(rank, &category, &block, &index)) return false;
    a->category = category;
    a->block = block;
    // For a linked reference the category and block are those of the linking element, but the
    // index is that of the linked element within its own block.
    a->element = linkedIndex >= 0 ? linkedIndex : index;
    // An element made for a choice names it directly. Otherwise a block flagged for it has the
    // choice read out of the reference, with the help of the block's code and first finish type.
    // Failing to find a choice does not fail the search.
    if (e.flags & ELEMF_FOR_CHOICE) {
        a->blockChoice = e.choice;
    } else {
        BLOCK b;
        const int global = CATALOG_BlockRank(c, category, block);
        if (global >= 0 && c->GetBlock(&b, global, file) &&
            (b.flags2 & BLOCKF2_CHOICE_REFERENCES)) {
            char code[11];
            b.GetCode(code);
            a->blockChoice = c->FindBlockChoiceInReference(b.finishTypes[0], code, reference);
        }
    }
    return true;
}

} // namespace

// Returns the previous callback so that a caller can put it back when done.
QUERYABORTPROC CATALOG_SetQueryAbort(QUERYABORTPROC proc) {
    QUERYABORTPROC previous = g_abort;
    g_abort = proc;
    return previous;
}

// ---------------------------------------------------------------------------------------
// Articles by reference

int D2016(const char* name, const char* reference, int handing, int16_t* category, int16_t* block,
          int16_t* element, int16_t* model, int16_t* modelLine, int16_t* modelChoice,
          int16_t* blockChoice, int abortAllowed) {
    // The model, model choice and block choice arguments work both ways: their values on entry are
    // the ranks to try first, so the caller must set them, to -1 when it has no hint. Outputs are
    // written on success alone.
    if (!name || !reference || !reference[0]) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(name, &handle);
    if (!c) return 0;
    const HFILE file = handle;
    ARTICLE a;
    const int hintModel = model ? *model : -1;
    const int hintModelChoice = modelChoice ? *modelChoice : -1;
    const int hintBlockChoice = blockChoice ? *blockChoice : -1;
    const int r = SearchPriceLists(c, reference, hintModel, hintModelChoice, hintBlockChoice,
                                   abortAllowed, &a, file);
    // An abort ends here as not found, without going on to the element index.
    if (r < 0) return 0;
    if (r == 0) {
        // Starts the second search from an answer with all fields at -1, so nothing from the price
        // lists can mix with its result.
        a = ARTICLE{};
        if (!SearchElementIndex(c, reference, handing, &a, file)) return 0;
    }
    Put16(category, a.category);
    Put16(block, a.block);
    Put16(element, a.element);
    Put16(model, a.model);
    Put16(modelLine, a.modelLine);
    Put16(modelChoice, a.modelChoice);
    Put16(blockChoice, a.blockChoice);
    return 1;
}

int CATALOG_FindArticleByRefOrCode(const char* name, const char* reference, const char* blockCode,
                                   int handing, int16_t* category, int16_t* block, int16_t* element,
                                   ELEMENT* record) {
    // The reference is tried first, with aborting switched off; the block code serves when there
    // is no reference or it is not found.
    if (reference && reference[0] &&
        D2016(name, reference, handing, category, block, element, nullptr, nullptr, nullptr,
              nullptr, 0))
        return 1;
    if (!name || !blockCode || !blockCode[0]) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(name, &handle);
    if (!c) return 0;
    const int global = c->GetBlockRankFromCode(blockCode, handle);
    int32_t cat = -1, rank = -1;
    if (global < 0 || !c->ItemToClusterAndItem(kCatListBlocks, global, &cat, &rank, handle))
        return 0;
    Put16(category, cat);
    Put16(block, rank);
    // The block alone counts as success. If no element has the wanted hand, the index stays 0 and
    // `record` is left unwritten.
    Put16(element, 0);
    const uint16_t want = uint16_t(handing) & (ELEMF_LEFT | ELEMF_RIGHT);
    const int n = CATALOG_BlockElementCount(c, global, handle);
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!c->GetElementByRanks(&e, cat, rank, i, handle)) break;
        // The hand must match exactly: a request with neither bit takes the first element that has
        // neither, not the first of any hand.
        if ((e.flags & (ELEMF_LEFT | ELEMF_RIGHT)) != want) continue;
        Put16(element, i);
        if (record) *record = e;
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// References by prefix

int D2018(const char* name, const char* prefix, LIST* out, int maximum) {
    if (!name || !prefix || !out) return 0;
    const size_t n = std::strlen(prefix);
    if (n >= size_t(kReferencePrefixMax) || maximum <= 0) return 0;
    // A list not yet set up is created here with 32-byte items; one already in use must have that
    // item size. New references are added after those it holds.
    if (out->itemSize == 0 && out->count == 0) out->Create(16, 32);
    if (out->itemSize != 32) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(name, &handle);
    if (!c) return 0;
    const HFILE file = handle;
    const LIST* elements = c->UseList(kCatListElements);
    if (!elements || elements->itemSize != int(sizeof(ELEMENT))) return 0;
    const int total = elements->count;
    int listed = 0;
    std::string last;
    bool haveLast = false;
    // Adds one reference and tells whether to go on. A reference equal to the last one added is
    // skipped and does not count, so equal references must arrive next to each other. With a
    // maximum of 3, the third addition returns false and ends the walk, and so does a failed one.
    auto emit = [&](const ELEMENT& e) -> bool {
        const std::string ref = RefOf(e);
        if (haveLast && c->CompareReferences(ref.c_str(), last.c_str()) == 0) return true;
        char item[32] = {};
        // At most 31 bytes are copied into the zeroed item, which keeps its last byte as the NUL.
        std::memcpy(item, ref.data(), std::min(ref.size(), size_t(31)));
        if (!out->AddItem(item)) return false;
        last = ref;
        haveLast = true;
        ++listed;
        return listed < maximum;
    };
    auto matches = [&](const ELEMENT& e) {
        // Cuts the reference to the prefix's length and compares with the catalogue's rule, so the
        // prefix matches under the same rule as a whole reference.
        return c->CompareReferences(prefix, orvex::FieldText(e.reference, n).c_str()) == 0;
    };

    if (c->optionFlags & CATOPT_REFERENCES_INDEXED) {
        const int hit = CATALOG_FirstSortedElement(
            c, total,
            [&](const ELEMENT& e) {
                return c->CompareReferences(prefix, orvex::FieldText(e.reference, n).c_str());
            },
            file);
        if (hit >= 0) {
            ELEMENT e;
            // In a sorted index the matches stand together, so the walk starts at the first one
            // and ends at the first reference that does not match.
            for (int p = hit; p < total; ++p) {
                if (!c->GetSortedElement(p, &e, nullptr, file) || !matches(e)) break;
                if (!emit(e)) break;
            }
            return listed > 0 ? 1 : 0;
        }
        // A catalogue read from its file may hold an index sorted by another comparison.
        if (!file) return 0;
        // Here the order cannot be relied on, so all positions are visited and a mismatch does not
        // end the loop.
        for (int p = 0; p < total; ++p) {
            ELEMENT e;
            if (!c->GetSortedElement(p, &e, nullptr, file)) break;
            if (matches(e) && !emit(e)) break;
        }
        return listed > 0 ? 1 : 0;
    }
    // Without an index: the matching references gathered and put in reference order.
    std::vector<std::string> found;
    for (int r = 0; r < total; ++r) {
        ELEMENT e;
        if (elements->GetItem(&e, r, file) && matches(e)) found.push_back(RefOf(e));
    }
    // Sorting with the catalogue's comparison brings equal references together, which emit needs
    // to drop the repeats.
    std::stable_sort(found.begin(), found.end(), [&](const std::string& x, const std::string& y) {
        return c->CompareReferences(x.c_str(), y.c_str()) < 0;
    });
    for (const std::string& ref : found) {
        // A bare element carrying just the reference, so that emit serves both the indexed and the
        // unindexed way.
        ELEMENT e;
        e.Init();
        e.SetReference(ref.c_str());
        if (!emit(e)) break;
    }
    return listed > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Repairing a remembered element position

int CATALOG::ResyncElementRanks(const char* reference, uint16_t flags, int32_t* category,
                                int32_t* block, int32_t* element, int32_t* index, BLOCK* blockOut,
                                ELEMENT* elementOut) const {
    // Checks a remembered element against its reference and flags, and searches for it anew if it
    // no longer agrees. Block and category are then derived from the element's rank, so stale
    // values in them are corrected too. `index`, `blockOut` and `elementOut` are optional.
    if (!reference || !category || !block || !element) return 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    const LIST* elements = UseList(kCatListElements);
    if (!elements || elements->itemSize != int(sizeof(ELEMENT))) return 0;
    ELEMENT e;
    // A remembered rank that is out of range or unreadable is no error; it just means that there
    // is nothing to keep or start from.
    bool read =
        *element >= 0 && *element < elements->count && elements->GetItem(&e, *element, file);
    std::string own = reference;
    int16_t linkCategory = -1, linkBlock = -1;
    int32_t linkedIndex = -1;
    // A linking element has the reference "A.B": `own` becomes A, and B names the element linked
    // to. Both parts must be resolved, since A is identified by where it links as well as by its
    // text.
    if (flags & ELEMF_LINK) {
        const char* dot = std::strrchr(reference, '.');
        if (!dot || !dot[1]) return 0;
        own.assign(reference, size_t(dot - reference));
        // The linked element first, from where the remembered element points.
        int32_t lc = read ? e.linkCategory : -1;
        int32_t lb = -1, le = -1;
        if (read) {
            lb = CATALOG_BlockRank(this, e.linkCategory, e.linkRank);
            const int start = index && *index >= 0 ? *index : 0;
            le = GetElementRank(e.linkCategory, e.linkRank, start, file);
        }
        ELEMENT linked;
        // The link bit is removed from the flags handed on, so the call below cannot recurse a
        // second time.
        const uint16_t linkedFlags =
            le >= 0 && elements->GetItem(&linked, le, file) ? linked.flags : uint16_t(0);
        int32_t li = -1;
        if (!ResyncElementRanks(dot + 1, uint16_t(linkedFlags & ~ELEMF_LINK), &lc, &lb, &le, &li,
                                nullptr, nullptr))
            return 0;
        int32_t lcat = -1, lrank = -1;
        // The inner call leaves the global rank of the linked block in lb, while an element stores
        // its link as category and rank within it; this converts it for the comparison and the
        // search.
        if (!ItemToClusterAndItem(kCatListBlocks, lb, &lcat, &lrank, file)) return 0;
        linkCategory = int16_t(lcat);
        linkBlock = int16_t(lrank);
        linkedIndex = li;
    }
    // The remembered rank is kept when reference, flags and, for a link, the target all agree.
    // This avoids a search and keeps the very element remembered where several share a reference.
    const bool keep =
        read && CompareReferences(RefOf(e).c_str(), own.c_str()) == 0 && e.flags == flags &&
        (!(flags & ELEMF_LINK) || (e.linkCategory == linkCategory && e.linkRank == linkBlock));
    if (!keep) {
        const int r =
            BSearchUserRef(own.c_str(), flags, linkCategory, linkBlock, &e, nullptr, file);
        if (r < 0) return 0;
        *element = r;
    }
    int32_t inBlock = -1, withinBlock = -1;
    // From here on the element's rank is the one thing relied on: it gives the block and the index
    // within it, and the block gives the category.
    if (!ItemToClusterAndItem(kCatListElements, *element, &inBlock, &withinBlock, file)) return 0;
    if (inBlock != *block) *block = inBlock;
    int32_t inCategory = -1, rank = -1;
    if (!ItemToClusterAndItem(kCatListBlocks, *block, &inCategory, &rank, file)) return 0;
    if (inCategory != *category) *category = inCategory;
    if (blockOut) {
        if (!GetBlock(blockOut, *block, file)) return 0;
        // Moves the copy's price bases from the block's first row to the element's own: a base of
        // 40 and index 2 give 42. Callers must not add the index again.
        blockOut->modelPriceBase = int16_t(blockOut->modelPriceBase + withinBlock);
        blockOut->optionPriceBase = int16_t(blockOut->optionPriceBase + withinBlock);
    }
    if (elementOut) *elementOut = e;
    // For a link the index is that of the linked element in its block, as in the answer of
    // SearchElementIndex.
    if (index) *index = (flags & ELEMF_LINK) ? linkedIndex : withinBlock;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Worktops by size

namespace {

constexpr int kWorktopKind = 5;
constexpr int kTrimKind = 6;
// Slack allowed on each side when sizes are compared: 604 still falls within 300 to 600, and 605
// does not.
constexpr int kNear = 4;

bool Within(int value, int low, int high, int margin) {
    return value >= low - margin && value <= high + margin;
}

bool Near(int a, int b) {
    return std::abs(a - b) <= kNear;
}

// Whether an element made for a choice belongs to another choice than the given one.
bool OtherChoice(const CATALOG* c, const ELEMENT& e, int choice) {
    // Elements not made for a choice suit any choice, and two choices sharing a code count as the
    // same one.
    return (e.flags & ELEMF_FOR_CHOICE) && e.choice != choice &&
           !c->SameBlockChoiceCode(e.choice, choice);
}

} // namespace

// Returns 0 with the block's rank in the category and the element index, 1 when the category has
// no worktop block of this sub-kind with elements, and 2 when it has some but none fits.
int CATALOG::FindBlockForDims(int category, int subKind, int choice, int width, int depth,
                              int32_t* blockOut, int32_t* elementOut, HFILE file) const {
    // The best hit of each sort, by index: 1 an element near both sizes, 2 an element near the
    // width in a block of variable depth, 3 an element near the depth in a block of variable
    // width, 4 a block variable in both. Entry 0 is unused, and the first hit of a sort is kept.
    struct HIT {
        int block = -1, element = -1;
        bool found() const { return block >= 0; }
    } cases[5];
    // The block whose variable range has accepted the size, waiting for one of its elements to
    // match the other measure.
    int cand2 = -1, cand3 = -1;
    bool any = false;
    const int n = GetClusterSize(kCatListBlocks, category, file);
    for (int r = 0; r < n; ++r) {
        const int global = CATALOG_BlockRank(this, category, r);
        BLOCK b;
        if (global < 0 || !GetBlock(&b, global, file)) continue;
        const int count = CATALOG_BlockElementCount(this, global, file);
        if (b.kind != kWorktopKind || b.subKind != subKind || count <= 0) continue;
        any = true;
        // With both sizes at -1 the caller wants just a block of the sub-kind, and the first one
        // with elements serves.
        if (width == -1 && depth == -1) {
            cases[1] = {r, 0};
            break;
        }
        const bool wVar = b.flags & BLOCKF_WIDTH_VARIABLE;
        const bool dVar = b.flags & BLOCKF_DEPTH_VARIABLE;
        for (int i = 0; i < count; ++i) {
            ELEMENT e;
            if (!GetElementByRanks(&e, category, r, i, file) || OtherChoice(this, e, choice))
                continue;
            // A maximum of 0 means none is given, so the element's own size becomes the upper
            // limit. For a minimum of 300, no maximum and a width of 900, widths from 296 to 904
            // are accepted.
            const int wHigh = b.maxWidth ? b.maxWidth : e.width;
            const int dHigh = b.maxDepth ? b.maxDepth : e.depth;
            const bool inW = Within(width, b.minWidth, wHigh, kNear);
            const bool inD = Within(depth, b.minDepth, dHigh, kNear);
            if (!cases[4].found() && wVar && dVar) {
                if (!(inW && inD)) continue;
                // Both measures are free in such a block, so its first element stands for it. The
                // element goes on through the tests below and may also score a closer hit.
                cases[4] = {r, 0};
            }
            if (!cases[3].found() && wVar) {
                if (!inW) continue;
                cand3 = r;
            }
            if (!cases[2].found() && dVar) {
                if (!inD) continue;
                cand2 = r;
            }
            if (!cases[2].found() && cand2 == r) {
                if (!Near(e.width, width)) continue;
                cases[2] = {r, i};
            }
            if (!cases[3].found() && cand3 == r) {
                if (!Near(e.depth, depth)) continue;
                cases[3] = {r, i};
            }
            if (!cases[1].found() && Near(e.width, width) && Near(e.depth, depth))
                cases[1] = {r, i};
        }
    }
    if (!any) return 1;
    // Goes from the closest hit to the loosest, so an element of the right size is preferred to a
    // block that can be cut to it, whichever came first in the category.
    for (int k = 1; k <= 4; ++k) {
        if (!cases[k].found()) continue;
        if (blockOut) *blockOut = cases[k].block;
        if (elementOut) *elementOut = cases[k].element;
        return 0;
    }
    return 2;
}

// Fills range with the greatest depth, the greatest width and the first nonzero value of each of
// the two dimension codes. Block and element selection follow FindBlockForDims. When no element
// counts, the four values are 0 and so is the result.
int CATALOG::GetBlocksDimsRange(int category, int subKind, int choice, int32_t* range,
                                HFILE file) const {
    if (!range) return 0;
    std::fill(range, range + 4, 0);
    int counted = 0;
    const int n = GetClusterSize(kCatListBlocks, category, file);
    for (int r = 0; r < n; ++r) {
        const int global = CATALOG_BlockRank(this, category, r);
        BLOCK b;
        if (global < 0 || !GetBlock(&b, global, file)) continue;
        if (b.kind != kWorktopKind || b.subKind != subKind) continue;
        const int count = CATALOG_BlockElementCount(this, global, file);
        for (int i = 0; i < count; ++i) {
            ELEMENT e;
            if (!GetElementByRanks(&e, category, r, i, file) || OtherChoice(this, e, choice))
                continue;
            ++counted;
            // A block's maximum counts only if that measure is variable, and the element's own
            // size counts in either case: an element 600 deep in a block variable up to 900 gives
            // 900.
            if (b.flags & BLOCKF_DEPTH_VARIABLE) range[0] = std::max<int32_t>(range[0], b.maxDepth);
            range[0] = std::max<int32_t>(range[0], e.depth);
            if (b.flags & BLOCKF_WIDTH_VARIABLE) range[1] = std::max<int32_t>(range[1], b.maxWidth);
            range[1] = std::max<int32_t>(range[1], e.width);
            if (!range[2] && b.dimensionCodes[0]) range[2] = b.dimensionCodes[0];
            if (!range[3] && b.dimensionCodes[1]) range[3] = b.dimensionCodes[1];
        }
    }
    return counted ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Drawings, finishes and linear articles

int CATALOG::GetDrawingPointAndAngle(int drawing, const POINT3D* size, const double* scale,
                                     POINT2D* point, double* angle, HFILE) const {
    // Takes the first right anchor among the drawing's primitives. Without one, the point is the
    // far end of the width on the axis and the angle is half a turn: a width of 600 at scale 0.5
    // gives (300, 0) and pi.
    const DRAWINGGROUP g = CATALOG_2DGroup(0);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0 || !size) return 0;
    const double k = scale ? *scale : 1.0;
    for (int i = 0; i < n; ++i) {
        PRIMITIVE p;
        LIST params;
        // The parameter list is made anew for each primitive, so each way out of the loop body
        // must destroy it.
        params.Create(8, k2DSlotSize);
        const int ok = CATALOG_GetGroupPrimitive(this, g, drawing, i, &p, &params);
        if (!ok || p.kind != primkind::kRightAnchor) {
            params.Destroy();
            if (!ok) return 0;
            continue;
        }
        PRIM2DPARAMS decoded;
        decoded.Build(p.kind, &params);
        POINT2D at{0, 0};
        // The anchor's position is parametric; this works it out for the given size and scale, and
        // has to come before the parameters are destroyed.
        VPT21(&decoded.position, 1, &at, size->x, size->y, scale);
        params.Destroy();
        if (point) *point = at;
        // The drawing stores degrees, while callers receive radians.
        if (angle) *angle = decoded.angle * M_PI / 180.0;
        return 1;
    }
    if (point) {
        point->x = int32_t(std::lround(size->x * k));
        point->y = 0;
    }
    if (angle) *angle = M_PI;
    return 1;
}

namespace {

// Fills `ranks` with the choices of a finish type and the records with their data, so that entry i
// of one describes entry i of the other. With dropLinked, a choice that links to the one just
// before it is left out of both.
int FinishesOfType(const CATALOG* c, int typeList, int clusterList, int choiceList, int finishType,
                   LSSHORT* ranks, LIST* records, bool dropLinked, HFILE file) {
    const LIST* types = c->UseList(typeList);
    if (!ranks || finishType < 0 || !types || finishType >= types->count) return 0;
    if (ranks->itemSize != 2) ranks->Create(kLsShortStep, 2);
    ranks->count = 0;
    if (!c->GetCluster(ranks, clusterList, finishType, file)) return 0;
    // Stands in when the caller wants no records, since dropping linked choices has to read them;
    // it is destroyed before returning.
    LIST own;
    own.Create(8, c->UseList(choiceList)->itemSize);
    LIST* recs = records ? records : &own;
    if (recs->itemSize != c->UseList(choiceList)->itemSize)
        recs->Create(8, c->UseList(choiceList)->itemSize);
    recs->count = 0;
    int ok = c->GetItemsSelWithTranslation(
        recs, choiceList, static_cast<const int16_t*>(ranks->UseItems()), ranks->count, file);
    // Pairing by index holds only if each rank produced a record, so nothing is dropped when the
    // counts differ.
    if (ok && dropLinked && recs->count == ranks->count) {
        // Runs from the end, so each choice is compared with its original predecessor before that
        // one can be removed. For ranks 5, 6, 7 where 7 links to 6 and 6 to 5, first 7 goes, then
        // 6, and 5 remains.
        for (int i = ranks->count - 1; i >= 1; --i) {
            const auto* rec = static_cast<const uint8_t*>(recs->UseItem(i));
            const int16_t before = *static_cast<const int16_t*>(ranks->UseItem(i - 1));
            if (ItemGet<int16_t>(rec, int(offsetof(MODELCHOICE, link))) != before) continue;
            ranks->RemoveItem(i);
            recs->RemoveItem(i);
        }
    }
    own.Destroy();
    return ok ? 1 : 0;
}

} // namespace

int CATALOG::GetModelFinishesOfType(int finishType, LSSHORT* ranks, LIST* records,
                                    HFILE file) const {
    // Linked choices are dropped for finish types of kind 5 alone, and not in catalogues below
    // version 25.
    const bool drop = version >= 25 && GetFinishTypeKind(29, finishType) == 5;
    return FinishesOfType(this, 29, 31, 32, finishType, ranks, records, drop, file);
}

int CATALOG::GetBlockFinishesOfType(int finishType, LSSHORT* ranks, LIST* records,
                                    HFILE file) const {
    // Block choices are returned in full; the link read when dropping is a field of MODELCHOICE,
    // which these records are not.
    return FinishesOfType(this, 18, 20, 21, finishType, ranks, records, false, file);
}

int CATALOG::GetLinearArticles(LIST* out, HFILE file) const {
    if (!out) return 0;
    if (out->itemSize != int(sizeof(LINEARARTICLE))) out->Create(8, sizeof(LINEARARTICLE));
    out->count = 0;
    const int categories = UseList(kCatListCategories)->count;
    for (int cat = 0; cat < categories; ++cat) {
        CATEGORY head;
        if (!GetItemInList(kCatListCategories, &head, -1, cat, file)) return 0;
        // Categories whose name begins with '@' are left out of the list.
        if (head.name[0] == '@') continue;
        const int n = GetClusterSize(kCatListBlocks, cat, file);
        for (int r = 0; r < n; ++r) {
            const int global = CATALOG_BlockRank(this, cat, r);
            BLOCK b;
            if (global < 0 || !GetBlock(&b, global, file)) continue;
            // 255 in either linear type keeps a worktop or trim block out of the list.
            if ((b.kind != kWorktopKind && b.kind != kTrimKind) || b.linearType == 255 ||
                b.linearType2 == 255)
                continue;
            LINEARARTICLE a{};
            char text[128];
            // A worktop article stands for its whole category and takes that name, while a trim
            // takes the name of its own block.
            if (b.kind == kWorktopKind)
                GetItemName(text, kCatListCategories, cat, 1, file, sizeof text);
            else
                GetItemName(text, kCatListBlocks, global, 1, file, sizeof text);
            // The article was zeroed, and the copy stops one byte short of the field, so the name
            // is terminated even when cut.
            std::memcpy(a.name, text, std::min(strnlen(text, sizeof text), sizeof a.name - 1));
            a.kind = b.kind;
            a.block = global;
            // A trim gets 255, as it does not stand for a category.
            a.category = b.kind == kWorktopKind ? uint8_t(cat) : 255;
            a.linearType = b.linearType;
            a.linearType2 = b.linearType2;
            if (!out->AddItem(&a)) return 0;
            // A worktop category is listed once.
            if (b.kind == kWorktopKind) break;
        }
    }
    return 1;
}

// Fills the drawing record with the colour class, pen and brush a primitive is to be drawn with.
// The result is 1 even when there is no texture, so the caller has to look at colourClass.
int CATALOG::GetPrimitiveMaterial(int colour, int texture, int level, const PRIMITIVE* p,
                                  DRAWPRIM* d, int flags, HFILE file) const {
    if (!p || !d) return 0;
    d->type = p->kind;
    d->flags = int16_t(PRIMITIVE_FlagWord(p));
    d->intensity = int8_t(p->layer + level);
    int value;
    // Class 1 means the colour is supplied from outside: the caller's colour is used, and its
    // texture too unless that is -1, which keeps the primitive's own.
    if (p->colourClass == 1) {
        d->colourClass = uint8_t(colour);
        value = texture == -1 ? p->texture : texture;
    } else {
        d->colourClass = p->colourClass;
        value = p->texture;
    }
    // Saved before the class may become 255 below, so the intended class can still be read from
    // baseClass.
    d->baseClass = d->colourClass;
    d->value = int16_t(value);
    const uint16_t t = uint16_t(value);
    MATERIAL m;
    // Texture ranks run from 0 to 0x3FFF. A value of -1 becomes 0xFFFF and fails the test before
    // any list is read.
    if ((t & 0x8000) || t > 0x3FFF || !GetItemInList(kCatListTextures, &m, -1, value, file)) {
        // No texture of its own: nothing drawn of the outline or the fill.
        d->colourClass = 255;
        d->pen = SPEN{5, 0, 0, 0};
        d->brush = SBRUSH{1, 0, 0};
    } else {
        d->pen = m.pen;
        d->brush = m.brush;
    }
    // The base colours are taken from the pen and brush just set, so these calls must follow both
    // branches.
    d->SavePenBaseColour();
    d->SaveBrushBaseColour();
    if (flags & 0x40000) d->flags = int16_t(d->flags | 0x80);
    return 1;
}

void CATALOG::ClearConstantRecord(void* record) {
    if (record) std::memset(record, 0, kConstantRecordSize);
}

// ---------------------------------------------------------------------------------------
// Header probes

int D2011(const char* path) {
    // Returns the format word that follows the magic, or -1 if the file cannot be opened, is
    // shorter than four bytes or lacks the magic. Unlike CATALOG_CheckFileHeader it sets no lower
    // limit on the format. Sharing is left open, so other programs may keep the file in use.
    if (!path) return -1;
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return -1;
    uint8_t head[4];
    const UINT got = _lread(h, head, sizeof head);
    _lclose(h);
    if (got != sizeof head) return -1;
    if (ItemGet<uint16_t>(head, 0) != kCatalogMagic) return -1;
    return ItemGet<uint16_t>(head, 2);
}

// The result says whether the header could be read, not whether access was granted; that is in
// `access`. A catalogue without a password gives access at once and leaves purchasePrices at 0,
// while a wrong or cancelled entry still returns 1.
int CTVP1(const char* path, int* access, int* purchasePrices) {
    if (access) *access = 0;
    if (purchasePrices) *purchasePrices = 0;
    if (!path) return 0;
    auto* header = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!header) return 0;
    if (!header->ReadHeaderFromFile(path, 0)) {
        std::free(header);
        return 0;
    }
    // One byte longer than the 16-byte field, so a password of full length is terminated.
    char password[17] = {};
    std::memcpy(password, header->UsePassword(), 16);
    if (!password[0]) {
        if (access) *access = 1;
    } else {
        int granted = 0;
        const int end = PASSWORD_Dlg(password, nullptr, &granted);
        // Only a non-empty entry that matched opens the catalogue or its purchase prices.
        if (access) *access = granted ? 1 : 0;
        if (purchasePrices)
            *purchasePrices = end == IDOK && granted && header->GetPriceType() != 0 &&
                                      (header->extendedFlags & 0x04)
                                  ? 1
                                  : 0;
    }
    std::free(header);
    return 1;
}

// Looks for user models first and, failing those, for block finish types that can be configured;
// one of either is enough.
int CATALOG_HasFinishesConfig(const char* name) {
    if (!name) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(name, &handle);
    if (!c) return 0;
    LSSHORT ranks;
    ranks.Create(kLsShortStep, 2);
    int found = c->GetUserModels(nullptr, &ranks) && ranks.count > 0;
    if (!found) {
        // Empties what the first attempt may have left, so the count tested next comes from the
        // second list alone.
        ranks.count = 0;
        found = c->GetConfigurableBlockFinishTypes(&ranks, handle) && ranks.count > 0;
    }
    ranks.Destroy();
    return found ? 1 : 0;
}
