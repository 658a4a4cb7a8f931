// Elements and references: the element record with its packed code, finish-choice markers in
// references, links to another block's elements, the reference index and its searches, the
// flat element edits, the generation of handed and per-finish elements, and the choice of an
// element for wanted dimensions.
#include "engine/catalog/catalog_elements.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_pricerows.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_tables.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

// ---------------------------------------------------------------------------------------
// Records

void ELEMENT::Init() {
    // The record is cleared as raw bytes, so the unused tails of the text fields are zero too. The
    // three links to choices and blocks then need -1, because 0 is a valid rank.
    std::memset(this, 0, sizeof *this);
    choice = linkCategory = linkRank = -1;
    sortedRank = 65535;
}

// Leaves the unpacking to CATALOG_ElementCode, since the place of the code depends on the length
// of the reference (see SetCode). A null buffer gives 0.
int ELEMENT::GetCode(char* out) const {
    if (!out) return 0;
    return CATALOG_ElementCode(this, out);
}

// Packs the code into the bytes the reference leaves free. With a reference of at most 15
// characters the code sits at byte 16, cut to 15 characters. With a longer one it follows the
// reference's terminator, and what does not fit goes to codeSpill. A 20-character reference with a
// 15-character code puts 11 characters at bytes 21 to 31 and the last 4 in codeSpill. Null text
// clears the code.
void ELEMENT::SetCode(const char* text) {
    const std::string c = text ? std::string(text).substr(0, 15 + 16) : std::string();
    const size_t a = strnlen(reference, sizeof reference - 1);
    // Everything behind the reference's terminator is wiped first, so that a shorter code leaves
    // no characters of the previous one behind.
    std::memset(reference + a + 1, 0, sizeof reference - a - 1);
    std::memset(codeSpill, 0, sizeof codeSpill);
    if (a <= 15) {
        std::memset(reference + 16, 0, 16);
        std::memcpy(reference + 16, c.data(), std::min<size_t>(c.size(), 15));
    } else if (a + 1 + c.size() < 32) {
        // Reached while terminator and code end by byte 30 at the latest: reference 20 and code 10
        // fill bytes 21 to 30, and the last byte stays zero.
        std::memcpy(reference + a + 1, c.data(), c.size());
        reference[31] = 0;
    } else {
        // The code here is at least as long as the room left, so copying `head` characters stays
        // inside it. A 31-character reference leaves no room, and the code starts directly in
        // codeSpill.
        const size_t head = 31 - a;
        std::memcpy(reference + a + 1, c.data(), head);
        std::memcpy(codeSpill, c.data() + head, std::min<size_t>(c.size() - head, 5));
    }
}

// Changes the reference and keeps the code. The code must be unpacked before the bytes are cleared
// and packed again afterwards, because its place follows the length of the reference: going from
// 10 to 20 characters moves it from byte 16 to byte 21. The text must not point into this
// element's own reference, which is wiped before the copy. Null gives an empty reference, and
// longer texts are cut to 31 characters.
void ELEMENT::SetReference(const char* text) {
    char code[48] = {};
    GetCode(code);
    std::memset(reference, 0, sizeof reference);
    std::memset(codeSpill, 0, sizeof codeSpill);
    if (text) std::memcpy(reference, text, strnlen(text, 31));
    SetCode(code);
    SetRefLinkedToChoiceFlag();
}

// Brings ELEMF_CHOICE_MARKER in step with the reference text, so it has to run after each change
// of the reference, as SetReference does. The rank and code found are dropped; only whether a
// marker parses counts.
int ELEMENT::SetRefLinkedToChoiceFlag() {
    int rank = 0;
    char code[32];
    // A zeroed copy of at most 31 characters always ends with a terminator, which the search
    // functions of the parser rely on.
    char ref[32] = {};
    std::memcpy(ref, reference, strnlen(reference, 31));
    const int marked = REFERENCE_GetLinkedFinishCode(ref, &rank, code, sizeof code);
    flags = uint16_t(marked ? flags | ELEMF_CHOICE_MARKER : flags & ~ELEMF_CHOICE_MARKER);
    return marked;
}

// When both hand bits are set the left one wins, here and in GetHandingNumber.
const char* ELEMENT::GetHandingText() const {
    return (flags & ELEMF_LEFT) ? "G" : (flags & ELEMF_RIGHT) ? "D" : "";
}

// The same numbering as the handing argument of AddElementToBlock: 1 left, 2 right, 0 none.
int ELEMENT::GetHandingNumber() const {
    return (flags & ELEMF_LEFT) ? 1 : (flags & ELEMF_RIGHT) ? 2 : 0;
}

// Makes this element, read from the linked block, look as the linking one wants it. A size of -1
// in the linking element keeps the linked element's own size, and the references are joined with a
// dot: "AB" linking to "C10" gives "AB.C10", cut to 31 characters. The packed code stays that of
// the linked element, since SetReference carries it over.
void ELEMENT::MergeLink(const ELEMENT& linking) {
    flags |= ELEMF_LINK;
    if (linking.width != -1) width = linking.width;
    if (linking.depth != -1) depth = linking.depth;
    if (linking.height != -1) height = linking.height;
    std::string joined(linking.reference, strnlen(linking.reference, 31));
    joined += '.';
    joined.append(reference, strnlen(reference, 31));
    SetReference(joined.substr(0, 31).c_str());
}

// True for two elements that differ in hand alone: equal sizes, equal finish choice, and a handing
// on both sides. An element without handing has no other hand.
int ELEMENT::IsOtherHandOf(const ELEMENT& other) const {
    const uint16_t a = flags & (ELEMF_LEFT | ELEMF_RIGHT);
    const uint16_t b = other.flags & (ELEMF_LEFT | ELEMF_RIGHT);
    return width == other.width && depth == other.depth && height == other.height &&
                   choice == other.choice && a && b && a != b
               ? 1
               : 0;
}

// Reads a marker of the form "_#digits=code" placed at the first underscore of the reference.
// "DESK_#12=OAK_X" gives rank 12 and code "OAK". An underscore not followed by '#' means no
// marker, even if one comes later in the text. On failure 0 is returned, with rank and code left
// as they were.
int REFERENCE_GetLinkedFinishCode(const char* reference, int* rank, char* code, int size) {
    if (!reference) return 0;
    const char* us = std::strchr(reference, '_');
    if (!us || us[1] != '#') return 0;
    const char* digits = us + 2;
    const char* eq = std::strchr(digits, '=');
    if (!eq) return 0;
    const size_t n = size_t(eq - digits);
    // At most seven digits, so the conversion to int further down cannot overflow.
    if (n == 0 || n > 7) return 0;
    for (size_t i = 0; i < n; ++i)
        if (digits[i] < '0' || digits[i] > '9') return 0;
    const char* start = eq + 1;
    // The code runs to the next underscore or to the end of the reference, and it may be empty.
    const char* end = std::strchr(start, '_');
    const size_t length = end ? size_t(end - start) : std::strlen(start);
    // A code that does not fit with its terminator is refused rather than cut, as a cut code could
    // match that of another finish.
    if (!code || size <= 0 || length >= size_t(size)) return 0;
    std::memcpy(code, start, length);
    code[length] = 0;
    if (rank) *rank = std::atoi(std::string(digits, n).c_str());
    return 1;
}

// Copies the part before the first underscore and returns its length: "DESK_#3=RED" gives "DESK"
// and 4. A stem too long for the buffer is cut to size - 1 characters. A null reference leaves an
// empty text and gives 0.
int CATALOG_ReferenceStem(const char* reference, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!reference) return 0;
    size_t n = 0;
    while (reference[n] && reference[n] != '_' && n + 1 < size_t(size))
        ++n;
    std::memcpy(out, reference, n);
    out[n] = 0;
    return int(n);
}

// ---------------------------------------------------------------------------------------
// Scene hooks

namespace {

// Holds the one hook table shared by the functions that need a scene. It returns a reference to
// the pointer so that CATALOG_SetSceneHooks can assign through it. The pointer is null until hooks
// are set, and the functions using it then return 0.
const CATALOGSCENEHOOKS*& SceneHooks() {
    static const CATALOGSCENEHOOKS* hooks = nullptr;
    return hooks;
}

// The file handle to read items with: the catalogue's own when it is on demand, 0 otherwise.
HFILE OwnFile(const CATALOG* c) {
    return c->IsOnDemand() ? c->fileHandle : 0;
}

// The length is bounded because the bytes behind the reference in the same field may hold the
// packed code.
std::string RefOf(const ELEMENT& e) {
    return std::string(e.reference, strnlen(e.reference, 31));
}

// Reads one element by its absolute rank. The item size is compared first because GetItem fills an
// ELEMENT, and a list with records of another size must not be copied into it.
bool ReadElement(const CATALOG* c, int rank, ELEMENT* e, HFILE file) {
    const LIST* l = c->UseList(kCatListElements);
    return l && l->itemSize == int(sizeof(ELEMENT)) && rank >= 0 && rank < l->count &&
           l->GetItem(e, rank, file);
}

// Whether sizes `dims` lie no farther from `want` (-1: any size) on every axis than the best
// found so far (`first`: none yet); their distances then become the best ones.
bool NoFarther(const int32_t (&want)[3], const int32_t (&dims)[3], bool first,
               int64_t (&bestGap)[3]) {
    // The differences are taken in 64 bits, so that no pair of 32-bit sizes can overflow.
    int64_t gap[3];
    for (int k = 0; k < 3; ++k)
        gap[k] = want[k] == -1 ? 0 : std::llabs(int64_t(dims[k]) - want[k]);
    // All three axes must be at least as near, so a gain on one axis does not make up for a loss
    // on another. With best distances 10, 0, 0 a candidate at 0, 5, 0 is refused. The order of the
    // candidates therefore matters, and among equal distances the later candidate wins.
    if (!first && !(gap[0] <= bestGap[0] && gap[1] <= bestGap[1] && gap[2] <= bestGap[2]))
        return false;
    std::copy(gap, gap + 3, bestGap);
    return true;
}

} // namespace

// Keeps the pointer itself, so the table must outlive its use here. The previous table is returned
// so that a caller can put it back.
const CATALOGSCENEHOOKS* CATALOG_SetSceneHooks(const CATALOGSCENEHOOKS* hooks) {
    const CATALOGSCENEHOOKS* previous = SceneHooks();
    SceneHooks() = hooks;
    return previous;
}

// ---------------------------------------------------------------------------------------
// Reference comparison and the reference index

int CATALOG::CompareReferences(const char* a, const char* b) const {
    // The one order for references: case does not count, and null compares as empty text. The
    // sort, the insertion into the index and the binary search all go through it and must keep
    // doing so, or the search would look in the wrong half.
    return lstrcmpiA(a ? a : "", b ? b : "");
}

// Rebuilds the whole reference index without moving an element. The record at position j receives
// the rank of the element that comes j-th by reference, so its entry has nothing to do with the
// element it lies in. References C, A, B at ranks 0, 1, 2 give the entries 1, 2, 0. On-demand
// catalogues are refused, as the entries are written into the list in memory.
int CTI1(CATALOG* c) {
    if (!c || c->IsOnDemand()) return 0;
    LIST* l = c->UseList(kCatListElements);
    if (!l || l->itemSize != int(sizeof(ELEMENT))) return 0;
    const int n = l->count;
    std::vector<ELEMENT> items(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        std::memcpy(static_cast<void*>(&items[size_t(i)]), l->UseItem(i), sizeof(ELEMENT));
    // Each reference cut and ended once, so that comparing two builds nothing.
    struct Key {
        char text[32];
    };
    std::vector<Key> keys(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const ELEMENT& e = items[size_t(i)];
        const size_t len = strnlen(e.reference, 31);
        std::memcpy(keys[size_t(i)].text, e.reference, len);
        keys[size_t(i)].text[len] = 0;
    }
    std::vector<int32_t> order(size_t(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable: elements with equal references and the same handing stay in the order of
    // their ranks. IndexInsertedElement depends on this when it places a new element by rank.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        const ELEMENT& a = items[size_t(x)];
        const ELEMENT& b = items[size_t(y)];
        const int cmp = c->CompareReferences(keys[size_t(x)].text, keys[size_t(y)].text);
        if (cmp != 0) return cmp < 0;
        const uint16_t ha = a.flags & (ELEMF_LEFT | ELEMF_RIGHT);
        const uint16_t hb = b.flags & (ELEMF_LEFT | ELEMF_RIGHT);
        // Equal references of the two hands: the left ("G") one first.
        return ha != hb && (ha & ELEMF_LEFT) && (hb & ELEMF_RIGHT);
    });
    // Byte 50 is where GetSortedElement finds the entry as sortedRank.
    for (int j = 0; j < n; ++j)
        ItemPut<int32_t>(static_cast<uint8_t*>(l->UseItem(j)), 50, order[size_t(j)]);
    // From here on BSearchUserRef uses the binary search instead of reading every element, so the
    // mark may be set only once all entries are written.
    c->optionFlags |= CATOPT_REFERENCES_INDEXED;
    return 1;
}

int CATALOG::SortReferenceIndex() {
    return CTI1(this);
}

// The index after one element was inserted at rank `at` (the elements from there on moved up
// one rank, their index entries with them), made by one insertion in place: the new element
// goes after every element of a lower reference, and among equal references where the sort
// puts it: by rank when they all have the same handing, the left-handed ones first when they
// are all left- or right-handed. Other mixes of handing among equal references, an index not
// made yet (the caller knows) or not a permutation: 0, and the caller sorts the whole index.
// (Equal references with no handing beside both hands have no strict order: the whole sort
// may order them differently after any addition, where this keeps the order they had.)
namespace {

int IndexInsertedElement(CATALOG* c, int at) {
    if (!c || c->IsOnDemand()) return 0;
    LIST* l = c->UseList(kCatListElements);
    if (!l || l->itemSize != int(sizeof(ELEMENT))) return 0;
    const int n = l->count; // the new element included
    auto* base = static_cast<uint8_t*>(l->UseItems());
    if (!base || at < 0 || at >= n) return 0;
    // The records are addressed as one contiguous array and copied in and out, so that no typed
    // access is made on the raw bytes.
    auto record = [&](int rank) { return base + size_t(rank) * sizeof(ELEMENT); };
    auto element = [&](int rank) {
        ELEMENT e;
        std::memcpy(static_cast<void*>(&e), record(rank), sizeof e);
        return e;
    };
    auto key = [&](const ELEMENT& e, char (&out)[32]) {
        const size_t len = strnlen(e.reference, 31);
        std::memcpy(out, e.reference, len);
        out[len] = 0;
    };
    auto hand = [](const ELEMENT& e) { return uint16_t(e.flags & (ELEMF_LEFT | ELEMF_RIGHT)); };

    // The index before the insertion, its ranks as they are now. An element appended last
    // moved nothing: the entries are read where they are, and only those after its place
    // move. Otherwise every entry moves or changes, and the whole index is checked on the way.
    const int before = n - 1;
    const bool appended = at == before;
    std::vector<int32_t> old;
    if (!appended) {
        old.resize(size_t(before));
        // Checks that the old entries are a permutation: each rank from 0 to before - 1 exactly
        // once. Anything else means that the index cannot be extended.
        std::vector<uint8_t> seen(size_t(before), 0);
        for (int q = 0; q < before; ++q) {
            // The entries lie inside the element records, so those from `at` on moved one record
            // farther with their elements. The record at `at` is skipped, as its entry came with
            // the new element.
            const int32_t v = ItemGet<int32_t>(record(q < at ? q : q + 1), 50);
            if (v < 0 || v >= before || seen[size_t(v)]) return 0;
            seen[size_t(v)] = 1;
            // Ranks from `at` on now name elements one place higher. With old entries 2, 0, 1 and
            // an insertion at rank 1, the adjusted entries are 3, 0, 2.
            old[size_t(q)] = v >= at ? v + 1 : v;
        }
    }
    bool damaged = false;
    // Gives the q-th entry of the index before the insertion. For an appended element the entries
    // are checked for range only as they are read: a bad one sets `damaged` and yields rank 0, so
    // the record access stays inside the list until the check before the writes.
    auto entry = [&](int q) -> int32_t {
        if (!appended) return old[size_t(q)];
        const int32_t v = ItemGet<int32_t>(record(q), 50);
        if (v >= 0 && v < before) return v;
        damaged = true;
        return 0;
    };

    const ELEMENT added = element(at);
    char wanted[32];
    key(added, wanted);
    auto compareAt = [&](int q) {
        char k[32];
        key(element(entry(q)), k);
        return c->CompareReferences(k, wanted);
    };
    int lo = 0, hi = before;
    while (lo < hi) { // first entry not below the reference
        const int mid = lo + (hi - lo) / 2;
        if (compareAt(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // From lo up to end lie the entries with the same reference as the new element; the run is
    // empty for a new reference.
    int end = lo;
    while (end < before && compareAt(end) == 0) ++end;

    // Equal references: one handing for all, or only left- and right-handed ones.
    const uint16_t own = hand(added);
    // `same` means that the whole run has the new element's handing, `sided` that every element in
    // it, the new one included, is either left or right. A run that meets neither cannot be placed
    // by the rules below.
    bool same = true, sided = own == ELEMF_LEFT || own == ELEMF_RIGHT;
    for (int q = lo; q < end; ++q) {
        const uint16_t h = hand(element(entry(q)));
        same = same && h == own;
        sided = sided && (h == ELEMF_LEFT || h == ELEMF_RIGHT);
    }
    // Nothing has been written yet, so the caller can still sort the whole index.
    if (!same && !sided) return 0;
    // Repeats the order of the sort inside the run: of two different hands the left one comes
    // first, and within one hand the lower rank. Adding a left element at rank 4 to a run of left
    // 2, right 3 puts it between the two.
    auto after = [&](const ELEMENT& e, int32_t rank) { // does the new element go after e?
        if (!same && hand(e) != own) return hand(e) == ELEMF_LEFT;
        return rank < at;
    };
    int p = lo;
    while (p < end && after(element(entry(p)), entry(p))) ++p;
    // Has to come after the last read through entry() and before the first write.
    if (damaged) return 0;

    // Shifts the entries after p by one record, from the end backwards so that none is overwritten
    // before it is copied. The last record, that of the new element, receives the first of them.
    if (appended) {
        for (int q = before; q > p; --q)
            ItemPut<int32_t>(record(q), 50, ItemGet<int32_t>(record(q - 1), 50));
        ItemPut<int32_t>(record(p), 50, at);
        c->optionFlags |= CATOPT_REFERENCES_INDEXED;
        return 1;
    }
    // Entries before p keep their place, p takes the new rank, later ones move up one. They come
    // from `old`, so writing over the records loses nothing.
    for (int q = 0; q < n; ++q) {
        const int32_t v = q < p ? old[size_t(q)] : q == p ? at : old[size_t(q - 1)];
        ItemPut<int32_t>(record(q), 50, v);
    }
    c->optionFlags |= CATOPT_REFERENCES_INDEXED;
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lookups

int CATALOG::GetElementRank(int category, int rank, int index, HFILE file) const {
    const int block = CATALOG_BlockRank(this, category, rank);
    if (block < 0 || index < 0 || index >= CATALOG_BlockElementCount(this, block, file)) return -1;
    return UseVList(kCatListElements)->ClusterAndItemToItem(block, index, file);
}

int CATALOG::GetElementByRanks(ELEMENT* element, int category, int rank, int index,
                               HFILE file) const {
    const int e = GetElementRank(category, rank, index, file);
    return element && e >= 0 && ReadElement(this, e, element, file) ? 1 : 0;
}

// The reverse of GetElementRank, in two steps: the element list gives block and index, then the
// block list gives the category and the rank in it. Outputs may be null and are written only when
// both steps succeed.
int CATALOG::EltFromRank(int32_t n, int16_t* category, int16_t* rank, int16_t* index) const {
    const VLIST* elements = UseVList(kCatListElements);
    const VLIST* blocks = UseVList(kCatListBlocks);
    const HFILE file = OwnFile(this);
    if (!elements || !blocks || n < 0 || n >= elements->items.count) return 0;
    int32_t block = -1, i = -1, c = -1, r = -1;
    if (!elements->ItemToClusterAndItem(n, &block, &i, file) ||
        !blocks->ItemToClusterAndItem(block, &c, &r, file))
        return 0;
    if (category) *category = int16_t(c);
    if (rank) *rank = int16_t(r);
    if (index) *index = int16_t(i);
    return 1;
}

int CTEL11(CATALOG* c, int32_t n, int16_t* category, int16_t* rank, int16_t* index) {
    return c ? c->EltFromRank(n, category, rank, index) : 0;
}

// Reads the element at a position of the sorted order. This takes two reads: the record at that
// position for its index entry, then the element of the rank found there. An entry outside the
// list fails in ReadElement and gives 0. The positions follow the references only once the index
// is made.
int CATALOG::GetSortedElement(int position, ELEMENT* element, int32_t* rank, HFILE file) const {
    ELEMENT at;
    if (!ReadElement(this, position, &at, file)) return 0;
    ELEMENT found;
    if (!ReadElement(this, at.sortedRank, &found, file)) return 0;
    if (element) *element = found;
    if (rank) *rank = at.sortedRank;
    return 1;
}

// Reads an element for display or use, following a link. The index is clamped to the block: index
// 9 in a block of 5 gives element 4, and the index really used is returned. For a linking block
// the element comes from the linked block and 0 is returned, the index of the linking element
// itself. -1 means no usable element.
int CATALOG::GetBlockElement(ELEMENT* element, int category, int rank, int index) const {
    const HFILE file = OwnFile(this);
    const int block = CATALOG_BlockRank(this, category, rank);
    const int n = CATALOG_BlockElementCount(this, block, file);
    if (!element || block < 0 || n <= 0) return -1;
    ELEMENT first;
    if (!GetElementByRanks(&first, category, rank, 0, file)) return -1;
    if (first.flags & ELEMF_LINK) {
        const int linked = CATALOG_BlockRank(this, first.linkCategory, first.linkRank);
        const int m = CATALOG_BlockElementCount(this, linked, file);
        if (m <= 0) return -1;
        if (!GetElementByRanks(element, first.linkCategory, first.linkRank,
                               std::clamp(index, 0, m - 1), file))
            return -1;
        // Tested before the merge, because the joined reference is never empty afterwards.
        if (!element->reference[0]) return -1;
        element->MergeLink(first);
        return 0;
    }
    const int i = std::clamp(index, 0, n - 1);
    if (!GetElementByRanks(element, category, rank, i, file) || !element->reference[0]) return -1;
    return i;
}

// Fills the list with the elements of a block. When the first is a link, the elements of the
// linked block are appended behind it, merged with it. The link itself stays at the front, and
// firstRank belongs to the block asked for, so adding a list position to it does not give the rank
// of an appended element.
int CATALOG::GetElementsForObject(LIST* elements, int32_t category, int32_t rank,
                                  int32_t* firstRank, HFILE file) const {
    if (!elements || elements->itemSize != int(sizeof(ELEMENT))) return 0;
    const int block = CATALOG_BlockRank(this, category, rank);
    if (block < 0) return 0;
    if (!GetCluster(elements, kCatListElements, block, file)) return 0;
    if (firstRank) *firstRank = CATALOG_ClusterStart(UseVList(kCatListElements), block, file);
    if (elements->count <= 0) return 1;
    ELEMENT first;
    elements->GetItem(&first, 0, 0);
    if (!(first.flags & ELEMF_LINK)) return 1;
    const int linked = CATALOG_BlockRank(this, first.linkCategory, first.linkRank);
    const int m = CATALOG_BlockElementCount(this, linked, file);
    for (int i = 0; i < m; ++i) {
        ELEMENT e;
        if (!GetElementByRanks(&e, first.linkCategory, first.linkRank, i, file)) return 0;
        // An element without reference is still added, unmerged, so that the appended ones keep
        // the order and spacing of the linked block.
        if (e.reference[0]) e.MergeLink(first);
        if (!elements->AddItem(&e)) return 0;
    }
    return 1;
}

// Gives the index in the block, not the absolute rank, of the nearest element by the rule of
// NoFarther; a wanted size of -1 leaves that axis free. Links are not followed. One unreadable
// element ends the search with -1.
int CATALOG::GetElementNearestDims(int category, int rank, const POINT3D* wanted) const {
    const HFILE file = OwnFile(this);
    const int block = CATALOG_BlockRank(this, category, rank);
    const int n = CATALOG_BlockElementCount(this, block, file);
    if (!wanted || n <= 0) return -1;
    const int32_t want[3] = {wanted->x, wanted->y, wanted->z};
    int best = -1;
    int64_t bestGap[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!GetElementByRanks(&e, category, rank, i, file)) return -1;
        // The sizes are stored in 16 bits and read as unsigned: 40000 is stored as -25536 and
        // compares as 40000 again.
        const int32_t dims[3] = {uint16_t(e.width), uint16_t(e.depth), uint16_t(e.height)};
        if (NoFarther(want, dims, best < 0, bestGap)) best = i;
    }
    return best;
}

// Looks in the same block for the element with equal sizes and finish choice but the wanted
// handing, and returns its index. An element that already has this handing answers with its own
// index. Handing 0 looks for the element without handing.
int CATALOG::FindElementWithHanding(int category, int rank, int index, int handing) const {
    const HFILE file = OwnFile(this);
    const uint16_t want = uint16_t(handing) & (ELEMF_LEFT | ELEMF_RIGHT);
    ELEMENT self;
    if (!GetElementByRanks(&self, category, rank, index, file)) return -1;
    if ((self.flags & (ELEMF_LEFT | ELEMF_RIGHT)) == want) return index;
    const int block = CATALOG_BlockRank(this, category, rank);
    const int n = CATALOG_BlockElementCount(this, block, file);
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (GetElementByRanks(&e, category, rank, i, file) && e.width == self.width &&
            e.depth == self.depth && e.height == self.height && e.choice == self.choice &&
            (e.flags & (ELEMF_LEFT | ELEMF_RIGHT)) == want)
            return i;
    }
    return -1;
}

// Finds the other hand of the element a scene object was made from and lets the scene copy the
// object with it. What an object is stays with the hooks: they give its element and block ranks
// and make the copy. The first match in the block is taken, and the result of the copy is
// returned.
int CATALOG::FindOtherHandElement(const void* object, void* copy, HFILE file) const {
    const CATALOGSCENEHOOKS* hooks = SceneHooks();
    if (!object || !copy || !hooks || !hooks->objectElement || !hooks->copyObjectWithElement)
        return 0;
    int32_t element = -1, block = -1;
    if (!hooks->objectElement(object, &element, &block)) return 0;
    ELEMENT own;
    const VLIST* v = UseVList(kCatListElements);
    if (!ReadElement(this, element, &own, file) || !v || block < 0 || block >= v->clusters.count)
        return 0;
    const int first = CATALOG_ClusterStart(v, block, file);
    const int n = v->GetClusterNb(block, file);
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!ReadElement(this, first + i, &e, file) || !e.IsOtherHandOf(own)) continue;
        return hooks->copyObjectWithElement(object, copy, first + i, e.flags, RefOf(e).c_str());
    }
    return 0;
}

// Only a block with both price flags is checked against the model's price rows; a block without
// them, or one that cannot be read, answers 1. The row is the block's base plus the index: base
// 100 and index 3 read row 103.
int CATALOG::ElementHasModelPrice(int block, int index, int model, HFILE file) const {
    BLOCK b;
    if (!GetBlock(&b, block, file)) return 1;
    if ((b.flags & (BLOCKF_PRICED | BLOCKF_MODEL_PRICES)) != (BLOCKF_PRICED | BLOCKF_MODEL_PRICES))
        return 1;
    if (index < 0 || index >= CATALOG_BlockElementCount(this, block, file)) return 0;
    return CATALOG_ModelRowPrice(this, model, b.modelPriceBase + index, file) != kNoPrice ? 1 : 0;
}

// Appends an element to the block with this code and returns its absolute rank, or -1. On-demand
// catalogues are refused.
int CATALOG::AddElementToBlock(const char* blockCode, const char* reference, int handing, int width,
                               int depth, int height, int32_t price) {
    const int block = GetBlockRankFromCode(blockCode, 0);
    if (block < 0 || IsOnDemand()) return -1;
    ELEMENT e;
    e.Init();
    e.SetReference(reference);
    // Added to the flags rather than assigned, since SetReference may already have set the choice
    // marker.
    e.flags |= handing == 1 ? ELEMF_LEFT : handing == 2 ? ELEMF_RIGHT : 0;
    e.width = int16_t(width);
    e.depth = int16_t(depth);
    e.height = int16_t(height);
    e.price = price;
    if (!AddItemInCluster(15, &e, block)) return -1;
    CTI1(this);
    const VLIST* v = UseVList(kCatListElements);
    // The new element is the last of its block: a start of 40 and 6 elements after the addition
    // give rank 45.
    return CATALOG_ClusterStart(v, block) + v->GetClusterNb(block, 0) - 1;
}

// Loads the catalogue into a temporary scene, draws one element into an image file and releases
// the scene. The load, export and destroy hooks are required, while the measure unit hook is
// optional.
int CATALOG::ExportElementImage(const char* catalogueName, int32_t element, int objectFlag,
                                int viewMode, const char* fileName, int width, int height,
                                const char* background, int setting1, int setting2, int setting3) {
    const CATALOGSCENEHOOKS* hooks = SceneHooks();
    if (!hooks || !hooks->loadCatalogScene || !hooks->exportBlockImage || !hooks->destroyScene)
        return 0;
    // GHND gives movable memory filled with zeros, so it must be locked for use and unlocked
    // before it is freed.
    HGLOBAL memory = GlobalAlloc(GHND, kSceneRecordSize);
    if (!memory) return 0;
    void* scene = GlobalLock(memory);
    int result = 0;
    if (scene && hooks->loadCatalogScene(scene, this, catalogueName)) {
        if (hooks->setMeasureUnit) hooks->setMeasureUnit(scene, unitRank);
        result = hooks->exportBlockImage(scene, this, catalogueName, element,
                                         objectFlag ? 0x0100 : 0, viewMode, fileName, width, height,
                                         background, setting1, setting2, setting3);
        // The scene is destroyed only after a successful load; the memory is released in both
        // cases.
        hooks->destroyScene(scene);
    }
    if (scene) GlobalUnlock(memory);
    GlobalFree(memory);
    return result;
}

// Finds the article by reference and hands it to ExportElementImage. Since no link bit is passed
// on, linking elements are left out of the search. An unknown catalogue or reference gives 0.
int CATALOG_ExportArticleImage(const char* catalogueName, const char* reference, int lookup,
                               int objectFlag, int viewMode, const char* fileName, int width,
                               int height, const char* background, int setting1, int setting2,
                               int setting3) {
    if (!catalogueName || !reference) return 0;
    int handle = 0;
    CATALOG* c = LCUCS1(catalogueName, &handle);
    if (!c) return 0;
    // Only the handing bits choose among the articles of one reference.
    const uint16_t handing = uint16_t(lookup) & (ELEMF_LEFT | ELEMF_RIGHT);
    const int element = c->BSearchUserRef(reference, handing, -1, -1, nullptr, nullptr, OwnFile(c));
    if (element < 0) return 0;
    return c->ExportElementImage(catalogueName, element, objectFlag, viewMode, fileName, width,
                                 height, background, setting1, setting2, setting3);
}

// ---------------------------------------------------------------------------------------
// Searches by reference

namespace {

// Decides whether an element with the right reference is the one meant. Hand bits restrict the
// choice only when given. With the link bit only an element linking to this category and rank
// passes; without it linking elements are passed over and category and rank are ignored.
bool Fits(const ELEMENT& e, uint16_t handing, int16_t category, int16_t rank) {
    if ((handing & (ELEMF_LEFT | ELEMF_RIGHT)) &&
        (e.flags & (ELEMF_LEFT | ELEMF_RIGHT)) != (handing & (ELEMF_LEFT | ELEMF_RIGHT)))
        return false;
    if (handing & ELEMF_LINK)
        return (e.flags & ELEMF_LINK) && e.linkCategory == category && e.linkRank == rank;
    return !(e.flags & ELEMF_LINK);
}

} // namespace

// Binary search over the sorted positions. `compare` returns a negative number when the wanted
// text comes before the element, and must follow the order of the index. The result is the first
// position among equal ones, or -1; a failed read ends the search.
int CATALOG_FirstSortedElement(const CATALOG* c, int count,
                               const std::function<int(const ELEMENT&)>& compare, HFILE file) {
    int lo = 0, hi = count - 1, hit = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        ELEMENT e;
        if (!c->GetSortedElement(mid, &e, nullptr, file)) break;
        const int cmp = compare(e);
        if (cmp == 0) {
            hit = mid;
            break;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (hit < 0) return -1;
    ELEMENT e;
    // The search may land anywhere in a run of equal references, so it steps back to the start: a
    // hit at 5 in a run from 4 to 6 gives 4.
    while (hit > 0 && c->GetSortedElement(hit - 1, &e, nullptr, file) && compare(e) == 0)
        --hit;
    return hit;
}

// Finds an element by reference and returns its absolute rank, or -1. `position` receives its
// place in the sorted order, or the rank itself when there is no index. Several elements may share
// one reference, so the whole run of equal ones is tried until Fits accepts one.
int CATALOG::BSearchUserRef(const char* reference, uint16_t handing, int16_t category, int16_t rank,
                            ELEMENT* element, int32_t* position, HFILE file) const {
    const LIST* l = UseList(kCatListElements);
    if (!reference || !l || l->itemSize != int(sizeof(ELEMENT))) return -1;
    const int n = l->count;
    auto answer = [&](const ELEMENT& e, int32_t r, int32_t p) {
        if (element) *element = e;
        if (position) *position = p;
        return r;
    };
    if (optionFlags & CATOPT_REFERENCES_INDEXED) {
        const int hit = CATALOG_FirstSortedElement(
            this, n,
            [&](const ELEMENT& e) { return CompareReferences(reference, RefOf(e).c_str()); },
            file);
        if (hit >= 0) {
            ELEMENT e;
            int32_t r = -1;
            for (int p = hit; p < n; ++p) {
                if (!GetSortedElement(p, &e, &r, file) ||
                    CompareReferences(reference, RefOf(e).c_str()) != 0)
                    break;
                if (Fits(e, handing, category, rank)) return answer(e, r, p);
            }
        }
        // A miss is a miss, in memory or on file: reading every element of a catalogue on
        // file to be sure would cost a whole read of its elements for each unknown reference.
        return -1;
    }
    // Without an index every element is read in rank order, and the first that fits is taken.
    for (int r = 0; r < n; ++r) {
        ELEMENT e;
        if (ReadElement(this, r, &e, file) && CompareReferences(reference, RefOf(e).c_str()) == 0 &&
            Fits(e, handing, category, rank))
            return answer(e, r, r);
    }
    return -1;
}

// Finds a reference, then walks back through the sorted order to the first entry with this text as
// its stem. The hit itself must be a non-linking element, but the entries walked over are taken
// whatever their flags. On failure rank is -1 and position is left unchanged.
int CATALOG_BSearchFirstRef(CATALOG* c, const char* reference, int32_t* rank, int32_t* position) {
    if (rank) *rank = -1;
    if (!c || !reference) return 0;
    const HFILE file = OwnFile(c);
    int32_t p = -1;
    const int found = c->BSearchUserRef(reference, 0, -1, -1, nullptr, &p, file);
    if (found < 0) return 0;
    int32_t r = found;
    if ((c->optionFlags & CATOPT_REFERENCES_INDEXED) && p > 0) {
        for (int q = p - 1; q >= 0; --q) {
            ELEMENT e;
            int32_t er = -1;
            char stem[32];
            if (!c->GetSortedElement(q, &e, &er, file)) break;
            CATALOG_ReferenceStem(RefOf(e).c_str(), stem, sizeof stem);
            // Compared exactly, case included, unlike the search before it; the first differing
            // stem ends the walk.
            if (std::strcmp(stem, reference) != 0) break;
            p = q;
            r = er;
        }
    }
    if (rank) *rank = r;
    if (position) *position = p;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Flat element edits

namespace {

int ElementBlock(const CATALOG* c, int category, int rank) {
    return c ? CATALOG_BlockRank(c, category, rank) : -1;
}

} // namespace

// Where an element inserted at index of a block (past its end: appended) lands in the
// element list, -1 when the block is unknown.
int InsertedRank(const CATALOG* c, int block, int index) {
    const VLIST* v = c->UseVList(kCatListElements);
    if (!v || block < 0 || block >= v->clusters.count) return -1;
    const int size = v->GetClusterNb(block, 0);
    // With a block starting at 40 and holding 6 elements, index 2 gives 42, and -1 or 9 give 46.
    // The size must be that before the insertion, so callers ask first and insert afterwards.
    return CATALOG_ClusterStart(v, block) + (index < 0 || index > size ? size : index);
}

// Appends an element to a block and keeps the reference index valid. The fast update is tried only
// when the index was whole before; if it declines, the full sort runs.
int D2050(CATALOG* c, const ELEMENT* element, int category, int rank) {
    const int block = ElementBlock(c, category, rank);
    if (block < 0 || !element) return 0;
    const int at = InsertedRank(c, block, -1);
    // The insertion drops the index's mark; an index that was whole before is kept in step.
    const bool indexed = (c->optionFlags & CATOPT_REFERENCES_INDEXED) != 0;
    if (!c->AddItemInCluster(15, element, block)) return 0;
    if (!indexed || !IndexInsertedElement(c, at)) CTI1(c);
    return 1;
}

// Inserts an element at an index of a block. The landing rank and the index mark are taken before
// the insertion, which changes both.
int D2051(CATALOG* c, const ELEMENT* element, int category, int rank, int index) {
    const int block = ElementBlock(c, category, rank);
    if (block < 0 || !element) return 0;
    const int at = InsertedRank(c, block, index);
    const bool indexed = (c->optionFlags & CATOPT_REFERENCES_INDEXED) != 0;
    if (!c->InsertItemInCluster(15, element, block, index)) return 0;
    if (!indexed || !IndexInsertedElement(c, at)) CTI1(c);
    return 1;
}

// Replaces an element in place. The record also carries the index entry of its position, which the
// new bytes overwrite, so the whole index is rebuilt even when the reference stays the same.
int D2052(CATALOG* c, const ELEMENT* element, int category, int rank, int index) {
    const int block = ElementBlock(c, category, rank);
    if (block < 0 || !element || !c->PutItemInCluster(15, element, block, index)) return 0;
    CTI1(c);
    return 1;
}

int D2053(CATALOG* c, ELEMENT* element, int category, int rank, int index) {
    const int block = ElementBlock(c, category, rank);
    if (block < 0 || !element) return 0;
    return c->GetItemInCluster(15, element, block, index);
}

// Removes `count` elements from a block. This lowers the ranks behind them and takes away the
// index entries lying in their records, so the index is rebuilt.
int D2054(CATALOG* c, int category, int rank, int index, int count) {
    const int block = ElementBlock(c, category, rank);
    if (block < 0 || !c->RemoveItemsInCluster(15, block, index, count)) return 0;
    CTI1(c);
    return 1;
}

// Moves an element by inserting a copy and then removing the source, so that a failed insertion
// loses nothing. toIndex is the index it has after the move. CTCEP1 runs while both are present.
int CATALOG_MoveElement(CATALOG* c, int fromCategory, int fromRank, int fromIndex, int toCategory,
                        int toRank, int toIndex) {
    ELEMENT e;
    if (!c || !D2053(c, &e, fromCategory, fromRank, fromIndex)) return 0;
    const bool same = fromCategory == toCategory && fromRank == toRank;
    // Moving forward in the same block, the later removal pulls the copy back by one: from 1 to 3
    // it is inserted at 4 and ends at 3.
    const int at = same && toIndex > fromIndex ? toIndex + 1 : toIndex;
    if (!D2051(c, &e, toCategory, toRank, at)) return 0;
    // A copy inserted at or before the source pushes the source one place on: from 3 to 1 the
    // element to remove is at 4.
    const int source = same && at <= fromIndex ? fromIndex + 1 : fromIndex;
    CTCEP1(c, fromCategory, fromRank, source, toCategory, toRank, at);
    if (!D2054(c, fromCategory, fromRank, source, 1)) {
        // The source stays: the copy goes, so that the element is not there twice.
        D2054(c, toCategory, toRank, at, 1);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Generation by handing and finish

namespace {

// The bit 0x8000 refuses negative categories such as -1 before they are compared with the count.
bool BlockArguments(const CATALOG* c, int category, int rank) {
    return c && !(category & 0x8000) && category < c->UseList(kCatListCategories)->count &&
           CATALOG_BlockRank(c, category, rank) >= 0;
}

} // namespace

// Turns each element without handing into a left and a right one side by side: A, B become A left,
// A right, B left, B right. The reference stays the same for both, and elements already handed are
// kept. A failure stops the work with the pairs made so far in place.
int CTGBFH1(CATALOG* c, int category, int rank) {
    if (!BlockArguments(c, category, rank)) return 0;
    const int block = CATALOG_BlockRank(c, category, rank);
    for (int i = 0; i < CATALOG_BlockElementCount(c, block); ++i) {
        ELEMENT e;
        if (!D2053(c, &e, category, rank, i)) return 0;
        if (e.flags & (ELEMF_LEFT | ELEMF_RIGHT)) continue;
        e.flags |= ELEMF_LEFT;
        if (!D2052(c, &e, category, rank, i)) return 0;
        e.flags = uint16_t((e.flags & ~ELEMF_LEFT) | ELEMF_RIGHT);
        if (!D2051(c, &e, category, rank, i + 1)) return 0;
        CTCEP1(c, category, rank, i, category, rank, i + 1);
        // Steps over the right-handed copy just inserted.
        ++i;
    }
    return 1;
}

// Undoes CTGBFH1: a left-handed element directly followed by a right-handed one becomes a single
// element without handing. Pairs are recognised by their place and hand bits; references and sizes
// are not compared.
void CTRBFH1(CATALOG* c, int category, int rank) {
    if (!BlockArguments(c, category, rank)) return;
    const int block = CATALOG_BlockRank(c, category, rank);
    for (int i = 0; i + 1 < CATALOG_BlockElementCount(c, block); ++i) {
        ELEMENT g, d;
        if (!D2053(c, &g, category, rank, i) || !D2053(c, &d, category, rank, i + 1)) return;
        if (!(g.flags & ELEMF_LEFT) || !(d.flags & ELEMF_RIGHT)) continue;
        g.flags &= uint16_t(~ELEMF_LEFT);
        // With the right-handed one gone, the next pair starts at i + 1, where the loop goes on.
        if (!D2052(c, &g, category, rank, i) || !D2054(c, category, rank, i + 1, 1)) return;
    }
}

namespace {

// The reference a finish choice keeps for an element in its variant list, empty when none.
std::string ChoiceReference(const CATALOG* c, int choice, int row) {
    const LIST* choices = c->UseList(kCatListBlockChoices);
    const auto* rec = static_cast<const uint8_t*>(choices->UseItem(choice));
    // Without this bit the choice has no rows of its own, and the caller builds the reference
    // itself.
    if (!rec || !(rec[40] & 0x80)) return std::string();
    LIST rows;
    std::memcpy(static_cast<void*>(&rows), rec + kPriceListOffset, sizeof rows);
    if (rows.itemSize != 32 || row < 0 || row >= rows.count) return std::string();
    const auto* entry = static_cast<const char*>(rows.UseItem(row));
    // In a 32-byte row the reference follows the four bytes that FindBestElement reads as the
    // price.
    return std::string(entry + 4, strnlen(entry + 4, 15));
}

} // namespace

// Replaces each element by one per choice of the block's first finish type, in the order of the
// choices: A, B with three choices become A1, A2, A3, B1, B2, B3. A block without a finish type
// gives 0; a type without choices gives 1 and changes nothing.
int CTGBFF1(CATALOG* c, int category, int rank) {
    if (!BlockArguments(c, category, rank)) return 0;
    const int block = CATALOG_BlockRank(c, category, rank);
    BLOCK b;
    if (!c->GetBlock(&b, block, 0) || b.finishTypes[0] < 0) return 0;
    const int type = b.finishTypes[0];
    const VLIST* groups = c->UseVList(kCatListBlockFinishTypeChoices);
    const LIST* types = c->UseList(kCatListBlockFinishTypes);
    if (!groups || type >= groups->clusters.count) return 0;
    std::vector<int16_t> choices(size_t(groups->GetClusterNb(type, 0)));
    for (size_t k = 0; k < choices.size(); ++k)
        groups->GetItemInCluster(&choices[k], type, int(k), 0);
    if (choices.empty()) return 1;
    const auto* typeRecord = static_cast<const uint8_t*>(types->UseItem(type));
    // With this bit set on the type, the choice code follows the reference directly: "DESKOAK"
    // instead of "DESK_OAK".
    const bool joined = !(typeRecord && (typeRecord[31] & 0x04));
    // Runs from the last element to the first, so that copies inserted behind element i do not
    // shift the ones still to do. This also keeps i equal to the original index, which the row of
    // the choice's list is counted from.
    for (int i = CATALOG_BlockElementCount(c, block) - 1; i >= 0; --i) {
        ELEMENT e;
        if (!D2053(c, &e, category, rank, i)) return 0;
        // An element already made for a choice is not multiplied again.
        if ((e.flags & ELEMF_FOR_CHOICE) && e.choice != -1) continue;
        // Every copy is worked out before the block changes.
        std::vector<ELEMENT> copies;
        for (int16_t choice : choices) {
            ELEMENT copy = e;
            copy.flags |= ELEMF_FOR_CHOICE;
            copy.choice = choice;
            std::string ref = ChoiceReference(c, choice, b.optionPriceBase + i);
            if (ref.empty()) {
                char code[16] = {};
                c->GetItemCode(code, kCatListBlockChoices, choice, 0, sizeof code);
                ref = RefOf(e) + (joined ? "_" : "") + code;
            }
            copy.SetReference(ref.substr(0, 31).c_str());
            copies.push_back(copy);
        }
        // The first copy takes the place of the element itself; the others are inserted right
        // behind it.
        if (!D2052(c, &copies[0], category, rank, i)) return 0;
        for (size_t k = 1; k < copies.size(); ++k) {
            if (!D2051(c, &copies[k], category, rank, i + int(k))) return 0;
            CTCEP1(c, category, rank, i, category, rank, i + int(k));
        }
    }
    // Handed pairs: the first half all "G", the second all "D" gives G, D, G, D ...
    const int n = CATALOG_BlockElementCount(c, block);
    if (n % 2 != 0 || n == 0) return 1;
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!D2053(c, &e, category, rank, i)) return 0;
        const uint16_t want = i < n / 2 ? ELEMF_LEFT : ELEMF_RIGHT;
        if ((e.flags & (ELEMF_LEFT | ELEMF_RIGHT)) != want) return 1;
    }
    // Each move puts the next right-handed element behind its left one. With G1 G2 G3 D1 D2 D3 the
    // moves 3 to 1 and 4 to 3 give G1 D1 G2 D2 G3 D3. The last pair falls into place by itself,
    // hence the bound n / 2 - 2.
    for (int i = 0; i <= n / 2 - 2; ++i)
        if (!CATALOG_MoveElement(c, category, rank, n / 2 + i, category, rank, 2 * i + 1)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// The best element for wanted dimensions

namespace {

// Whether an element made for one choice also serves another. Equal ranks always agree, -1 with -1
// included; otherwise both choices must exist.
bool ChoiceValidFor(const CATALOG* c, int made, int wanted) {
    if (made == wanted) return true;
    if (made < 0 || wanted < 0) return false;
    const LIST* choices = c->UseList(kCatListBlockChoices);
    const auto* a = static_cast<const uint8_t*>(choices->UseItem(made));
    const auto* b = static_cast<const uint8_t*>(choices->UseItem(wanted));
    if (!a || !b) return false;
    // Two choices are the same finish when code and price group agree.
    return ItemGet<int16_t>(a, 89) == ItemGet<int16_t>(b, 89) &&
           std::strncmp(reinterpret_cast<const char*>(a + 31),
                        reinterpret_cast<const char*>(b + 31), 9) == 0;
}

// The code of an item, or empty text for a negative rank or a failed read, so that the comparisons
// below need no separate test.
std::string CodeOf(const CATALOG* c, int list, int rank) {
    char code[64] = {};
    if (rank < 0 || !c->GetItemCode(code, list, rank, 0, sizeof code)) return std::string();
    return code;
}

} // namespace

// Finds the element of a block that suits the wanted sizes, finish, model and handing, and returns
// its absolute rank or -1. Elements that contradict a wish are dropped first, then the nearest in
// size is kept by the rule of NoFarther. For a linking block the candidates come from the linked
// block, while flags, code, size limits and price base are still those of the block asked for.
int CATALOG::FindBestElement(int block, const POINT3D* wanted, int choice, int modelChoice,
                             int otherChoice, int handing, ELEMENT* element, int16_t* rank,
                             int16_t* indexInCategory, int16_t* index, HFILE file) const {
    BLOCK b;
    if (!wanted || !GetBlock(&b, block, file)) return -1;
    const VLIST* v = UseVList(kCatListElements);
    int source = block;
    ELEMENT linking;
    bool linked = false;
    if (GetFirstElementOfBlock(block, &linking) && (linking.flags & ELEMF_LINK)) {
        source = CATALOG_BlockRank(this, linking.linkCategory, linking.linkRank);
        linked = source >= 0;
        if (!linked) return -1;
    }
    const int n = CATALOG_BlockElementCount(this, source, file);
    const uint16_t hand = uint16_t(handing) & (ELEMF_LEFT | ELEMF_RIGHT);
    char ownCode[11] = {};
    b.GetCode(ownCode);
    const std::string choiceStem = std::string(ownCode) + CodeOf(this, 21, choice);
    const std::string modelCode = CodeOf(this, 32, modelChoice);
    const std::string otherCode = CodeOf(this, 21, otherChoice);
    const auto* choiceRecord =
        choice >= 0 ? static_cast<const uint8_t*>(UseList(kCatListBlockChoices)->UseItem(choice))
                    : nullptr;
    const int32_t want[3] = {wanted->x, wanted->y, wanted->z};
    int best = -1;
    int64_t bestGap[3] = {0, 0, 0};
    ELEMENT bestElement;
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!v->GetItemInCluster(&e, source, i, file)) return -1;
        // When a hand is wanted, elements without handing are refused as well; without a wish all
        // hands pass.
        if (!e.reference[0] || (hand && (e.flags & hand) != hand)) continue;
        if ((e.flags & ELEMF_FOR_CHOICE) && !ChoiceValidFor(this, e.choice, choice)) continue;
        char stem[32];
        CATALOG_ReferenceStem(RefOf(e).c_str(), stem, sizeof stem);
        // Here the finish is part of the reference itself: the stem must be block code plus choice
        // code, with or without the hand letter. Block "DESK", choice "OAK" and a left hand accept
        // "DESKOAK" and "DESKOAKG".
        if (b.flags2 & BLOCKF2_CHOICE_REFERENCES) {
            const std::string handed = choiceStem + (hand == ELEMF_LEFT ? "G" : "D");
            if (choiceStem != stem && !(hand && handed == stem)) continue;
        } else {
            int marker = 0;
            char code[32];
            // A marked reference must agree with each choice given, while a reference without a
            // marker suits any.
            if (REFERENCE_GetLinkedFinishCode(RefOf(e).c_str(), &marker, code, sizeof code) &&
                ((modelChoice >= 0 && modelCode != code) ||
                 (otherChoice >= 0 && otherCode != code)))
                continue;
        }
        int32_t dims[3] = {uint16_t(e.width), uint16_t(e.depth), uint16_t(e.height)};
        // A size of 0 in the element means no size of its own on that axis, so it counts as
        // exactly the wanted one.
        for (int k = 0; k < 3; ++k)
            if (dims[k] == 0) dims[k] = want[k];
        const bool fixedAll = b.flags & BLOCKF_FIXED_DIMENSIONS;
        // A variable axis without a maximum: the element's size is the largest allowed.
        const bool fixed[3] = {fixedAll || ((b.flags & BLOCKF_WIDTH_VARIABLE) && b.maxWidth == 0),
                               fixedAll || ((b.flags & BLOCKF_DEPTH_VARIABLE) && b.maxDepth == 0),
                               fixedAll ||
                                   ((b.flags & BLOCKF_HEIGHT_VARIABLE) && b.maxHeight == 0)};
        bool small = false;
        // On a fixed axis the element may be larger than wanted but not smaller: for 1200, an
        // element of 1000 is dropped and one of 1400 stays. An axis wanted as -1 is not tested.
        for (int k = 0; k < 3; ++k)
            small |= fixed[k] && want[k] != -1 && dims[k] < want[k];
        if (small) continue;
        // A choice with its own price rows offers only the elements that have a price there; a
        // missing row counts as no price.
        if (choiceRecord && (choiceRecord[40] & 0x80)) {
            LIST rows;
            std::memcpy(static_cast<void*>(&rows), choiceRecord + kPriceListOffset, sizeof rows);
            const int row = b.optionPriceBase + i;
            int32_t price = kNoPrice;
            if (row < 0 || row >= rows.count || !rows.GetItemField(&price, row, 0, 4, file) ||
                price == kNoPrice)
                continue;
        }
        if (NoFarther(want, dims, best < 0, bestGap)) {
            best = i;
            bestElement = e;
        }
        // A stem equal to block and choice code without a hand letter ends the search; one matched
        // through its hand letter lets it go on.
        if ((b.flags2 & BLOCKF2_CHOICE_REFERENCES) && choiceStem == stem) break;
    }
    if (best < 0) return -1;
    // An on-demand catalogue keeps its cluster index in its file: read through the same handle
    // as the elements, or the rank handed back is off.
    const int global = CATALOG_ClusterStart(v, source, file) + best;
    if (element) {
        *element = bestElement;
        // Only the element handed back is merged with the link; the ranks returned are those of
        // the linked block.
        if (linked) element->MergeLink(linking);
    }
    if (index) *index = int16_t(best);
    if (rank || indexInCategory) {
        int16_t cat = -1, r = -1, i = -1;
        EltFromRank(global, &cat, &r, &i);
        if (rank) *rank = r;
        if (indexInCategory) {
            // The first block of the category leads to the category's first element. With that at
            // 200 and the found one at 215, the index in the category is 15.
            const int firstOfCategory =
                CATALOG_ClusterStart(v, CATALOG_ClusterStart(UseVList(kCatListBlocks), cat, file), file);
            *indexInCategory = int16_t(global - firstOfCategory);
        }
    }
    return global;
}

// ---------------------------------------------------------------------------------------
// The nearest element in size (used by the user-script blocks)

// The element of the block (absolute rank) nearest in size to the given element (absolute
// rank in list 15): the least sum of the differences of the three dimensions, the first one
// winning ties. -1 when the block has no element.
int CATALOG::FindNearestElement(int block, int element, HFILE file) const {
    const VLIST* v = UseVList(kCatListElements);
    if (!v || block < 0 || block >= v->clusters.count) return -1;
    uint8_t item[64];
    // If the given element cannot be read, the wanted sizes stay 0 and the smallest element by sum
    // of sizes wins.
    int16_t want[3] = {0, 0, 0};
    if (element >= 0 && v->items.GetItem(item, element, file))
        std::memcpy(want, item + kElementWidthOffset, sizeof want);
    INDEX d;
    if (!v->clusters.GetItem(&d, block, file) || d.count <= 0) return -1;
    int best = -1;
    // Starts above any possible sum, so the first element is always taken.
    int64_t bestGap = INT64_MAX;
    for (int i = 0; i < d.count; ++i) {
        if (!v->items.GetItem(item, d.first + i, file)) return -1;
        int16_t dims[3];
        std::memcpy(dims, item + kElementWidthOffset, sizeof dims);
        int64_t gap = 0;
        // The differences are added up, so a gain on one axis can make up for a loss on another,
        // unlike in NoFarther. For 800, 400, 700 the sizes 900, 400, 700 are 100 away and 800,
        // 450, 740 only 90, so the second wins.
        for (int k = 0; k < 3; ++k)
            gap += std::llabs(int64_t(dims[k]) - want[k]);
        if (gap < bestGap) {
            bestGap = gap;
            best = d.first + i;
        }
    }
    return best;
}
