// Element price rows. Per-model rows live in every model and every model choice with prices
// per article, at the block's modelPriceBase plus the element's index; per-option rows in the
// finishes with prices per article of the block's first finish type, at its optionPriceBase
// plus the index.
#include "engine/catalog/catalog_pricerows.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/base/text_trim.h"
#include "platform/kernel/files.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// A price list of an item, read (from the file when given) into an aligned header.
bool ReadPriceList(const CATALOG* c, int list, int item, LIST* prices, HFILE file) {
    // The item is read whole into rec, so a record above 512 bytes is refused. The copied header
    // still points at the item's own entries. Entry sizes above 32 are refused because ReadRow
    // fills a 32-byte buffer.
    const LIST* l = c->UseList(list);
    uint8_t rec[512];
    if (!l || l->itemSize > int(sizeof rec) || l->itemSize < kPriceListOffset + int(sizeof(LIST)) ||
        !l->GetItem(rec, item, file))
        return false;
    std::memcpy(static_cast<void*>(prices), rec + kPriceListOffset, sizeof *prices);
    return prices->itemSize > 0 && prices->itemSize <= 32;
}

// Entry `row` of an item's price list into a 32-byte buffer.
bool ReadRow(const CATALOG* c, int list, int item, int row, uint8_t* entry, HFILE file) {
    LIST prices;
    // Cleared first, so that an entry of 4 or 8 bytes is followed by zeros and the fields of the
    // wider layout read as 0.
    std::memset(entry, 0, 32);
    return ReadPriceList(c, list, item, &prices, file) && row >= 0 && row < prices.count &&
           prices.GetItem(entry, row, file);
}

// Writes entry `row` of an item's price list (in memory), `size` bytes of it at most.
bool WriteRow(CATALOG* c, int list, int item, int row, const uint8_t* entry, int size) {
    LIST* l = c->UseList(list);
    auto* rec = static_cast<uint8_t*>(l ? l->UseItem(item) : nullptr);
    if (!rec || l->itemSize < kPriceListOffset + int(sizeof(LIST))) return false;
    LIST prices;
    // The copy of the header shares the item's entries, so writing through it changes the
    // catalogue itself.
    std::memcpy(static_cast<void*>(&prices), rec + kPriceListOffset, sizeof prices);
    auto* at = static_cast<uint8_t*>(prices.UseItem(row));
    if (!at) return false;
    // Cut to the list's own entry size, or a 32-byte buffer would run over the following rows of a
    // 4-byte list.
    std::memcpy(at, entry, size_t(std::min<int>(size, prices.itemSize)));
    return true;
}

// Gives 0 when the header cannot be read; WriteRow then copies no bytes.
int EntrySize(const CATALOG* c, int list, int item) {
    LIST prices;
    return ReadPriceList(c, list, item, &prices, 0) ? prices.itemSize : 0;
}

// The finishes of a block finish type.
std::vector<int16_t> ChoicesOf(const CATALOG* c, int type, HFILE file) {
    std::vector<int16_t> out;
    const VLIST* groups = c->UseVList(kCatListBlockFinishTypeChoices);
    if (!groups || type < 0 || type >= groups->clusters.count) return out;
    const int n = groups->GetClusterNb(type, file);
    for (int i = 0; i < n; ++i) {
        int16_t choice = -1;
        if (groups->GetItemInCluster(&choice, type, i, file)) out.push_back(choice);
    }
    return out;
}

// Tells whether an item keeps a price for each article. The flag sits in the word at 40: bit 0x80
// of its first byte for a block choice (list 21), bit 0x04 of its second byte for a model choice
// (list 32). For other lists it is enough that the field can be read.
bool ArticlePriced(const CATALOG* c, int list, int item, HFILE file) {
    uint8_t flags[2] = {};
    const LIST* l = c->UseList(list);
    if (!l || !l->GetItemField(flags, item, 40, 2, file)) return false;
    return list == 21 ? (flags[0] & 0x80) != 0 : list == 32 ? (flags[1] & 0x04) != 0 : true;
}

std::string Text(const CATALOG* c, int list, int item, int at, int width, HFILE file) {
    char buffer[40] = {};
    const LIST* l = c->UseList(list);
    if (!l || !l->GetItemField(buffer, item, at, width, file)) return std::string();
    // A text that fills its whole field has no closing zero, so the length is bounded by the
    // width.
    return std::string(buffer, strnlen(buffer, size_t(width)));
}

int16_t Field16(const CATALOG* c, int list, int item, int at, HFILE file) {
    int16_t v = -1;
    const LIST* l = c->UseList(list);
    if (l) l->GetItemField(&v, item, at, 2, file);
    return v;
}

} // namespace

// Gives kNoPrice for a model or row that cannot be read, so a caller cannot tell a bad row from an
// unpriced one.
int32_t CATALOG_ModelRowPrice(const CATALOG* c, int model, int row, HFILE file) {
    uint8_t entry[32];
    if (!c || !ReadRow(c, 24, model, row, entry, file)) return kNoPrice;
    return ItemGet<int32_t>(entry, 0);
}

// ---------------------------------------------------------------------------------------
// Rows that follow a copied element

int CTCEP1(CATALOG* c, int sourceCategory, int sourceRank, int sourceIndex, int destinationCategory,
           int destinationRank, int destinationIndex) {
    if (!c) return 0;
    // Both blocks lie in the same catalogue, so a destinationIndex of -1 stands for the last
    // element of the destination block.
    return CATALOG_CopyElementRows(c, CATALOG_BlockRank(c, destinationCategory, destinationRank),
                                   destinationIndex, c,
                                   CATALOG_BlockRank(c, sourceCategory, sourceRank), sourceIndex);
}

// Takes block ranks over the whole catalogue, not category and rank. Two different catalogues go
// through CopyElementPrices, which matches models and finishes by their codes; within one
// catalogue the rows are copied in place, since both elements share the same price lists.
int CATALOG_CopyElementRows(CATALOG* c, int to, int destinationIndex, CATALOG* source, int from,
                            int sourceIndex) {
    if (!c || !source || from < 0 || to < 0) return 0;
    if (source != c) {
        int32_t sc = -1, sr = -1, dc = -1, dr = -1;
        if (!source->ItemToClusterAndItem(kCatListBlocks, from, &sc, &sr, 0) ||
            !c->ItemToClusterAndItem(kCatListBlocks, to, &dc, &dr, 0))
            return 0;
        return CATALOG::CopyElementPrices(0, source, sc, sr, sourceIndex, c, dc, dr,
                                          destinationIndex);
    }
    // -1 means the element just added at the end. In an empty block this gives -1 again and the
    // next line refuses it.
    if (destinationIndex == -1) destinationIndex = CATALOG_BlockElementCount(c, to) - 1;
    if (sourceIndex < 0 || destinationIndex < 0) return 0;
    BLOCK s, d;
    if (!c->GetBlock(&s, from, 0) || !c->GetBlock(&d, to, 0)) return 0;
    // When either block is without prices there are no rows to copy, and that is a success.
    if (!(s.flags & BLOCKF_PRICED) || !(d.flags & BLOCKF_PRICED)) return 1;
    // Here source and destination are row numbers and hide the catalogue of the same name. A row
    // is the block's base plus the element's index: base 40 and index 3 give row 43.
    auto copy = [&](int kind, int type, int source, int destination) {
        CATALOG_ForEachPriceList(c, kind, type, [&](LIST& rows) {
            // A list too short for either row is passed over, and the remaining lists are still
            // handled.
            if (source < rows.count && destination < rows.count)
                rows.CopyItemsWithin(source, 1, destination);
            return 1;
        });
    };
    if (s.finishTypes[0] >= 0)
        copy(1, s.finishTypes[0], s.optionPriceBase + sourceIndex,
             d.optionPriceBase + destinationIndex);
    if (s.flags & BLOCKF_MODEL_PRICES)
        copy(0, -1, s.modelPriceBase + sourceIndex, d.modelPriceBase + destinationIndex);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Copies between catalogues

int CATALOG::RelinkElement(HFILE file, const CATALOG* source, ELEMENT* element,
                           const CATALOG* destination) {
    if (!element || !(element->flags & ELEMF_LINK_RESTORED)) return 1;
    if (!source || !destination) return 0;
    // Cleared before the search, so that the flag is set again only when the linked block has been
    // found in the destination.
    element->flags &= uint16_t(~ELEMF_LINK_RESTORED);
    // Category and rank have no meaning in another catalogue, so the linked block is identified by
    // the reference of its first element and looked up by that.
    const int block = CATALOG_BlockRank(source, element->linkCategory, element->linkRank);
    ELEMENT first;
    if (block < 0 || CATALOG_BlockElementCount(source, block, file) <= 0 ||
        !source->UseVList(kCatListElements)->GetItemInCluster(&first, block, 0, file))
        return 0;
    char reference[32] = {};
    std::memcpy(reference, first.reference, strnlen(first.reference, 31));
    const int found =
        destination->BSearchUserRef(reference, 0, -1, -1, nullptr, nullptr,
                                    destination->IsOnDemand() ? destination->fileHandle : 0);
    int16_t category = -1, rank = -1;
    if (found >= 0 && destination->EltFromRank(found, &category, &rank, nullptr)) {
        element->linkCategory = category;
        element->linkRank = rank;
        element->flags |= ELEMF_LINK_RESTORED;
    } else {
        // A linked block that the destination lacks is no failure: the element is kept, without a
        // link.
        element->linkCategory = element->linkRank = -1;
    }
    return 1;
}

// Copies the prices of one element, from the model rows when both blocks have BLOCKF_MODEL_PRICES
// and otherwise from the finish rows of their first finish types. The file handle serves reads
// from the source; the destination is read with handle 0.
int CATALOG::CopyElementPrices(HFILE file, CATALOG* source, int sourceCategory, int sourceRank,
                               int index, CATALOG* destination, int destinationCategory,
                               int destinationRank, int destinationIndex) {
    if (!source || !destination) return 0;
    const int from = CATALOG_BlockRank(source, sourceCategory, sourceRank);
    const int to = CATALOG_BlockRank(destination, destinationCategory, destinationRank);
    BLOCK s, d;
    if (from < 0 || !source->GetBlock(&s, from, file)) return 0;
    if (to < 0 || !destination->GetBlock(&d, to, 0)) return 0;
    // Every destination row is worked out from the source before any is written, so that a
    // copy between rows of one catalogue reads what was there.
    struct Write {
        int list, item, row;
        std::vector<uint8_t> entry;
    };
    std::vector<Write> writes;
    // Queues one row. A null entry stands for a row without a price, made by InitPriceEntry, which
    // needs the full 32 bytes and is told by the list number whether the layout is that of models
    // or of choices.
    auto plan = [&](int list, int item, int row, const uint8_t* entry) {
        std::vector<uint8_t> e(32);
        if (entry)
            std::memcpy(e.data(), entry, 32);
        else
            destination->InitPriceEntry(e.data(), list != 21);
        writes.push_back({list, item, row, e});
    };
    uint8_t entry[32];
    if ((s.flags & BLOCKF_MODEL_PRICES) && (d.flags & BLOCKF_MODEL_PRICES)) {
        const int row = d.modelPriceBase + destinationIndex;
        const int sourceRow = s.modelPriceBase + index;
        const LIST* models = destination->UseList(kCatListModels);
        const LIST* sourceModels = source->UseList(kCatListModels);
        // Goes through the destination's models, so each of them gets a row. Between catalogues a
        // model corresponds when its code, compared without case, and its number at 78 are the
        // same; within one catalogue a model corresponds to itself.
        for (int m = 0; m < models->count; ++m) {
            const std::string code = Text(destination, 24, m, 31, 9, 0);
            const int16_t number = Field16(destination, 24, m, 78, 0);
            bool found = false;
            for (int k = 0; k < sourceModels->count && !found; ++k) {
                const bool match =
                    source == destination
                        ? k == m
                        : CATALOG_EqualNoCase(Text(source, 24, k, 31, 9, file).c_str(),
                                              code.c_str()) &&
                              Field16(source, 24, k, 78, file) == number;
                found = match && ReadRow(source, 24, k, sourceRow, entry, file);
            }
            // Without a counterpart the row is set to no price, so that nothing left from an
            // earlier element at this row stays behind.
            plan(24, m, row, found ? entry : nullptr);
        }
        const LIST* choices = destination->UseList(kCatListModelChoices);
        const LIST* sourceChoices = source->UseList(kCatListModelChoices);
        // Model choices are paired by their flag word at 40 and their code, here with case, and
        // the first readable match wins.
        for (int m = 0; m < choices->count; ++m) {
            if (!ArticlePriced(destination, 32, m, 0)) continue;
            const std::string code = Text(destination, 32, m, 31, 9, 0);
            const int16_t flags = Field16(destination, 32, m, 40, 0);
            bool found = false;
            for (int k = 0; k < sourceChoices->count && !found; ++k)
                found = ArticlePriced(source, 32, k, file) &&
                        Field16(source, 32, k, 40, file) == flags &&
                        Text(source, 32, k, 31, 9, file) == code &&
                        ReadRow(source, 32, k, sourceRow, entry, file);
            plan(32, m, row, found ? entry : nullptr);
        }
    } else {
        // Finish prices need a first finish type on both sides; without one nothing has been
        // queued and nothing is written.
        if (s.finishTypes[0] < 0 || d.finishTypes[0] < 0) return 1;
        const int row = d.optionPriceBase + destinationIndex;
        const std::vector<int16_t> targets = ChoicesOf(destination, d.finishTypes[0], 0);
        // All priced finishes of the destination are queued as unpriced first. Since the queue is
        // written in order, an entry matched below replaces its blank one, and a finish with no
        // match ends without a price.
        for (int16_t t : targets)
            if (ArticlePriced(destination, 21, t, 0)) plan(21, t, row, nullptr);
        for (int16_t k : ChoicesOf(source, s.finishTypes[0], file)) {
            if (!ArticlePriced(source, 21, k, file) ||
                !ReadRow(source, 21, k, s.optionPriceBase + index, entry, file))
                continue;
            const std::string code = Text(source, 21, k, 31, 9, file);
            const int16_t flags = Field16(source, 21, k, 40, file);
            for (int16_t t : targets)
                if (ArticlePriced(destination, 21, t, 0) &&
                    Field16(destination, 21, t, 40, 0) == flags &&
                    Text(destination, 21, t, 31, 9, 0) == code)
                    plan(21, t, row, entry);
        }
    }
    // The entry is cut to the destination list's size, so a 4-byte list receives the price alone.
    for (const Write& w : writes)
        WriteRow(destination, w.list, w.item, w.row, w.entry.data(),
                 EntrySize(destination, w.list, w.item));
    return 1;
}

// Appends copies of a source block's elements, with their prices, to a destination block. The
// elements are first read into a list of their own, so the loops keep their count even if the
// destination block grows while it is also the source.
int CATALOG::CopyBlockElements(HFILE file, CATALOG* source, int sourceCategory, int sourceRank,
                               CATALOG* destination, int destinationCategory, int destinationRank) {
    if (!source || !destination || !CTI1(destination)) return 0;
    const int from = CATALOG_BlockRank(source, sourceCategory, sourceRank);
    const int to = CATALOG_BlockRank(destination, destinationCategory, destinationRank);
    if (from < 0 || to < 0) return 0;
    TLIST<ELEMENT> elements;
    elements.Create(16);
    int ok = source->UseVList(kCatListElements)->GetCluster(&elements, from, file);
    // All links are worked out before the first element is added, so a failed link leaves the
    // destination block without new elements.
    for (int i = 0; ok && i < elements.count; ++i)
        ok = RelinkElement(file, source, elements.Use(i), destination);
    // Each element is added before its prices are copied, because its row is found from its index,
    // taken as the block's last element after the addition. A failure ends the loop, and elements
    // already added stay.
    for (int i = 0; ok && i < elements.count; ++i) {
        ok = D2050(destination, elements.Use(i), destinationCategory, destinationRank) &&
             CopyElementPrices(file, source, sourceCategory, sourceRank, i, destination,
                               destinationCategory, destinationRank,
                               CATALOG_BlockElementCount(destination, to) - 1);
    }
    elements.Destroy();
    return ok;
}

// ---------------------------------------------------------------------------------------
// Reference files

namespace {

// Reads a text file line by line in pieces, so that no line length is too long.
class LineReader {
  public:
    explicit LineReader(const char* path) : file_(path ? _lopen(path, OF_READ) : HFILE_ERROR) {}
    ~LineReader() {
        if (file_ != HFILE_ERROR) _lclose(file_);
    }
    bool Open() const { return file_ != HFILE_ERROR; }
    // The next line without its CR LF; false at the end.
    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            // The unread part of the piece is kept between calls, so a line may start in one piece
            // and end in another. A read error is treated like the end of the file.
            if (at_ == size_) {
                const UINT n = _lread(file_, piece_, sizeof piece_);
                if (n == UINT(HFILE_ERROR) || n == 0) break;
                size_ = n;
                at_ = 0;
            }
            any = true;
            const char ch = piece_[at_++];
            if (ch == '\n') break;
            if (line.size() < kLineCap) line += ch;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line still gives true, since its line feed was read, and so does a last line
        // without one; false means no byte was left.
        return any;
    }

  private:
    static constexpr size_t kLineCap = 1 << 20; // the rest of a longer line is left out
    HFILE file_;
    char piece_[256];
    UINT size_ = 0, at_ = 0;
};

// Empty fields are kept so that columns hold their places: two tabs in a row give an empty field
// between them, and an empty line gives one empty field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == '\t')
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

// A price text whose value is exactly 0.
bool ReadsAsZero(const std::string& text) {
    int32_t hundredths = 0;
    if (!CATALOG_ParsePrice(text.c_str(), &hundredths)) return false;
    // The parsed value is not enough, because 0.004 also rounds to 0. Any digit from 1 to 9 makes
    // the text non-zero, so 0,00 passes and 0.004 does not.
    for (char ch : text)
        if (ch >= '1' && ch <= '9') return false;
    return true;
}

std::string Cut(const std::string& s, size_t n) {
    return s.substr(0, std::min(s.size(), n));
}

} // namespace

// Compares a key with a reference, case included, up to the first '_' of each, so AB matches AB_7
// and AB_1 matches AB_2. Both parts must have the same length. An empty key matches nothing.
int CATALOG_ReferenceKeyMatches(const char* key, const char* reference, int wildcards) {
    if (!key || !reference || !*key) return 0;
    // Dots act as wildcards only when the key has two in a row; then every dot stands for one
    // character. AB..9 matches AB129, while A.B needs a real dot.
    const bool wild = wildcards && std::strstr(key, "..") != nullptr;
    auto same = [&](char k, char r) { return k == r || (wild && k == '.' && r != 0); };
    // The first two bytes first: a one-character key never matches a longer reference.
    if (!same(key[0], reference[0])) return 0;
    // This test sees '_' as a plain character, so the key A does not match A_1, although the loop
    // below would end both at the same place.
    if (!(key[1] == reference[1] || (key[1] && same(key[1], reference[1])))) return 0;
    size_t i = 0;
    for (;; ++i) {
        const char k = key[i] == '_' ? 0 : key[i];
        const char r = reference[i] == '_' ? 0 : reference[i];
        if (!k || !r) return !k && !r ? 1 : 0;
        if (!same(k, r)) return 0;
    }
}

// Renames element references from lines of old and new text separated by a tab. It needs a
// catalogue in memory because the records are changed in place. Lines act one after another on the
// current references: A1 to B1 followed by B1 to C1 turns A1 into C1.
int CTIR1(CATALOG* c, const char* path) {
    if (!c || c->IsOnDemand()) return 0;
    LineReader in(path);
    if (!in.Open()) return 0;
    LIST* elements = c->UseList(kCatListElements);
    VLIST* v = c->UseVList(kCatListElements);
    std::string line;
    while (in.Next(line)) {
        const std::vector<std::string> f = Split(line);
        if (f.size() < 2) continue;
        // The fields are cut at tabs: only spaces pad them.
        const std::string from = Cut(orvex::Trim(f[0], " "), 39);
        const std::string to = Cut(orvex::Trim(f[1], " "), 39);
        if (from.empty()) continue;
        for (int r = 0; r < elements->count; ++r) {
            ELEMENT e;
            std::memcpy(static_cast<void*>(&e), elements->UseItem(r), sizeof e);
            const std::string ref(e.reference, strnlen(e.reference, 31));
            if (!CATALOG_ReferenceKeyMatches(from.c_str(), ref.c_str(), 0)) continue;
            // What follows the matched key is kept: with AB renamed to XY, AB_7 becomes XY_7. The
            // result is cut to the 31 characters a reference can have.
            e.SetReference(Cut(to + ref.substr(std::min(ref.size(), from.size())), 31).c_str());
            std::memcpy(elements->UseItem(r), &e, sizeof e);
            // Only the 32-byte choice entries carry a code, so without choice variants there is
            // nothing more to rename.
            if (!(c->optionFlags & CATOPT_CHOICE_VARIANTS)) continue;
            // The references the finishes keep for this element follow it.
            int32_t block = -1, index = -1;
            if (!v->ItemToClusterAndItem(r, &block, &index, 0)) continue;
            BLOCK b;
            if (!c->GetBlock(&b, block, 0) || b.finishTypes[0] < 0) continue;
            for (int16_t choice : ChoicesOf(c, b.finishTypes[0], 0)) {
                uint8_t entry[32];
                const int row = b.optionPriceBase + index;
                if (!ArticlePriced(c, 21, choice, 0) || EntrySize(c, 21, choice) != 32 ||
                    !ReadRow(c, 21, choice, row, entry, 0))
                    continue;
                const std::string kept(reinterpret_cast<char*>(entry + 4),
                                       strnlen(reinterpret_cast<char*>(entry + 4), 15));
                // The kept code needs only to begin with the old text, and case is ignored here,
                // unlike in the match of the element itself.
                if (kept.size() < from.size() ||
                    !CATALOG_EqualNoCase(kept.substr(0, from.size()).c_str(), from.c_str()))
                    continue;
                // Cut to 15 characters so that the 16-byte field keeps a closing zero; the whole
                // field is then cleared so that no tail of a longer old code remains.
                const std::string renamed = Cut(to + kept.substr(from.size()), 15);
                std::memset(entry + 4, 0, 16);
                std::memcpy(entry + 4, renamed.data(), renamed.size());
                WriteRow(c, 21, choice, row, entry, 32);
            }
        }
    }
    return 1;
}

// Reads prices from lines made of a reference key, a count and that many prices, separated by
// tabs. Where a price is stored depends on the block of each matching element: in the model rows,
// in the finish rows, or in the element itself.
int CTIR3(CATALOG* c, const char* path) {
    if (!c || c->IsOnDemand()) return 0;
    LineReader in(path);
    if (!in.Open()) return 0;
    LIST* elements = c->UseList(kCatListElements);
    VLIST* v = c->UseVList(kCatListElements);
    const LIST* choices = c->UseList(kCatListBlockChoices);
    std::string line;
    while (in.Next(line)) {
        const std::vector<std::string> f = Split(line);
        if (f.size() < 2) continue;
        const std::string key = Cut(f[0], 31);
        if (key.empty()) continue;
        // No more prices than the line holds, whatever count it states.
        long stated = std::atol(f[1].c_str());
        // A line with two prices that states 5 has four fields, so the count becomes 2; a negative
        // or unreadable count becomes 0.
        const size_t count = size_t(std::clamp<long>(stated, 0, long(f.size() - 2)));
        std::vector<std::optional<int32_t>> prices;
        for (size_t i = 0; i < count; ++i) {
            int32_t hundredths = 0;
            if (CATALOG_ParsePrice(f[2 + i].c_str(), &hundredths)) {
                // A price of 0 is stored as no price, so a 0 in front of a used price clears that
                // column.
                prices.push_back(hundredths == 0 ? kNoPrice : hundredths);
            } else {
                MessageBeep(MB_OK);
                // An unreadable price keeps its column, so the following ones do not shift, and
                // the price already stored there is left alone.
                prices.push_back(std::nullopt);
            }
        }
        // Trailing prices that read as 0 are not used (0.004 is not 0: it is stored as none).
        size_t used = prices.size();
        // For 10, 0, 5, 0 the last is dropped and three remain: 1000, no price and 500. The
        // dropped column keeps its stored price, unlike the 0 in the middle.
        while (used > 0 && ReadsAsZero(f[2 + used - 1]))
            --used;
        prices.resize(used);
        const bool wild = key.find("..") != std::string::npos;
        bool beeped = false;
        for (int r = 0; r < elements->count; ++r) {
            auto* e = static_cast<uint8_t*>(elements->UseItem(r));
            const std::string ref(reinterpret_cast<char*>(e),
                                  strnlen(reinterpret_cast<char*>(e), 31));
            if (!CATALOG_ReferenceKeyMatches(key.c_str(), ref.c_str())) continue;
            int32_t block = -1, index = -1;
            BLOCK b;
            // Elements of blocks without BLOCKF_PRICED are passed over even when their reference
            // matches.
            if (!v->ItemToClusterAndItem(r, &block, &index, 0) || !c->GetBlock(&b, block, 0) ||
                !(b.flags & BLOCKF_PRICED))
                continue;
            const int type = b.finishTypes[0];
            if (b.flags & BLOCKF_MODEL_PRICES) {
                // The column number goes along with each price, and the row is the same for all
                // columns: the block's model base plus the element's index.
                for (size_t i = 0; i < prices.size(); ++i)
                    if (prices[i])
                        c->SetModelsEltPrice(int(i), b.modelPriceBase + index, *prices[i]);
            } else if (type >= 0 && CATALOG_TypeHasArticlePrices(c, type)) {
                for (size_t i = 0; i < prices.size(); ++i)
                    if (prices[i]) CTSTEP1(c, type, int(i), b.optionPriceBase + index, *prices[i]);
            } else if (prices.size() < 2) {
                // With a single price the element record takes it directly, at 40. A line with no
                // usable price changes nothing.
                if (!prices.empty() && prices[0]) ItemPut<int32_t>(e, 40, *prices[0]);
            } else {
                // Several prices meet an element that can hold one. The beep tells of this once
                // per line, and not for a wildcard key, which may match elements of different
                // kinds.
                if (!wild && !beeped) {
                    MessageBeep(MB_OK);
                    beeped = true;
                }
                // The element picks its own column: its choice at 44 leads to a block choice
                // record whose number at 89 is the column. A column of 2 takes the third price.
                // Elements not tied to a choice keep their price.
                const uint16_t flags = ItemGet<uint16_t>(e, 32);
                const int16_t choice = ItemGet<int16_t>(e, 44);
                const auto* rec = static_cast<const uint8_t*>(choices->UseItem(choice));
                if (!(flags & ELEMF_FOR_CHOICE) || !rec) continue;
                const int column = ItemGet<int16_t>(rec, 89);
                // A column outside the line, or one whose text could not be read, leaves the
                // stored price as it was.
                if (column >= 0 && size_t(column) < prices.size() && prices[size_t(column)])
                    ItemPut<int32_t>(e, 40, *prices[size_t(column)]);
            }
        }
    }
    return 1;
}
