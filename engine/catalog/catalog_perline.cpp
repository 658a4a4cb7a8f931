/*
 * Turns a catalogue into a form with one category, block and family for each element, and back
 * into grouped ones. Both directions first record the catalogue's own ranges, then read one
 * element after another into a Line, put new categories after the old ones and new families at the
 * end of their list, and remove the old ranges last. That order matters: the element ranks
 * collected at the start and the prices copied for each new element refer to the old items. A
 * failure inside the loop takes back what was added and returns 0.
 */
#include "engine/catalog/catalog_perline.h"

#include "engine/base/hooks.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_families.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/user_types.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFamilySize = 128;
// The name fills bytes 0 to 30 and the code starts at byte 31, so a name of full length has no
// zero of its own behind it and must be read with its size.
constexpr int kFamilyNameSize = 31;
constexpr int kFamilyCodeOffset = 31;
constexpr int kFamilyCodeSize = 9;

// One element with everything of its own that the table shows on its line.
struct Line {
    CATEGORY category{};
    BLOCK block{};
    char blockName[32] = {};
    std::string description, script;
    uint8_t family[kFamilySize] = {};
    std::vector<int16_t> familyTypes;
    ELEMENT element{};
    int sourceCategory = -1, sourceRank = -1, sourceIndex = -1;
    int familyRank = -1; // the block's family in the catalogue read
};

void SetName(char* p, size_t n, const std::string& text) {
    // Clears the whole field, then copies at most n - 1 bytes, so the text stays terminated: 32
    // bytes hold 31 characters. The size must be at least 1, or n - 1 wraps round.
    std::memset(p, 0, n);
    std::memcpy(p, text.data(), std::min(text.size(), n - 1));
}

// Reports an incoherent catalogue, once per conversion: the box informs, nothing is repaired.
struct CoherenceWatch {
    const CATALOG* c;
    bool told = false;
    void Check() {
        if (told || c->IsCoherent()) return;
        told = true;
        orvex::ShowMessageBox("Catalogue incohérent", "debug", MB_OK);
    }
};

// The elements of the catalogue's own categories, as global ranks in order.
std::vector<int> OwnElements(const CATALOG* c, int firstCategory, int categories) {
    std::vector<int> out;
    const VLIST* blocks = c->UseVList(kCatListBlocks);
    for (int cat = firstCategory; cat < firstCategory + categories; ++cat) {
        const int n = blocks ? blocks->GetClusterNb(cat, 0) : 0;
        for (int r = 0; r < n; ++r) {
            const int b = CATALOG_BlockRank(c, cat, r);
            const int count = CATALOG_BlockElementCount(c, b);
            const int first = CATALOG_ClusterStart(c->UseVList(kCatListElements), b);
            for (int k = 0; b >= 0 && first >= 0 && k < count; ++k)
                out.push_back(first + k);
        }
    }
    return out;
}

bool ReadLine(CATALOG* c, int element, Line* line) {
    const int block = c->GetClusterRankOfItem(kCatListElements, element);
    const int category = block >= 0 ? c->GetClusterRankOfItem(kCatListBlocks, block) : -1;
    if (category < 0) return false;
    line->sourceCategory = category;
    // Global ranks become ranks within the parent by subtracting the parent's start: block 12 in a
    // category that starts at 10 has rank 2.
    line->sourceRank = block - CATALOG_ClusterStart(c->UseVList(kCatListBlocks), category);
    line->sourceIndex = element - CATALOG_ClusterStart(c->UseVList(kCatListElements), block);
    if (!c->GetItemInCluster(15, &line->element, -1, element)) return false;
    if (!c->GetItemInCluster(5, &line->category, -1, category)) return false;
    LIST texts;
    texts.Create(64, 1);
    bool ok = D2043(c, line->blockName, &line->block, &texts, category, line->sourceRank) == 1;
    if (ok) {
        const char* bytes = static_cast<const char*>(texts.UseItems());
        // The two texts lie one after the other, each ended by a zero. With "ab", zero, "cd",
        // zero, n is 6 and a is 2, so the script starts at byte 3. Without a zero a equals n and
        // the script stays empty.
        const size_t n = bytes ? size_t(texts.count) : 0;
        size_t a = bytes ? strnlen(bytes, n) : 0;
        line->description.assign(bytes ? bytes : "", a);
        if (a < n) line->script.assign(bytes + a + 1, strnlen(bytes + a + 1, n - a - 1));
    }
    texts.Destroy();
    if (!ok) return false;
    line->familyRank = line->block.family;
    std::memset(line->family, 0, sizeof line->family);
    line->familyTypes.clear();
    const LIST* families = c->UseList(kCatListFamilies);
    if (line->familyRank >= 0 && line->familyRank < families->count) {
        LSSHORT types;
        types.Create(8, 2);
        ok = c->GetItemInCluster(44, line->family, nullptr, nullptr, &types, 0, line->familyRank);
        for (int k = 0; ok && k < types.count; ++k) {
            int16_t t;
            types.GetItem(&t, k, 0);
            line->familyTypes.push_back(t);
        }
        types.Destroy();
    } else {
        line->familyRank = -1;
    }
    return ok;
}

// Returns the rank of the new family, taken as the last in the list, or -1 on failure. Both
// conversions count on families being appended, since Undo removes from familiesBefore to the end.
int AddFamily(CATALOG* c, const uint8_t* record, const std::vector<int16_t>& types) {
    LSSHORT list;
    list.Create(8, 2);
    int ok = types.empty() || list.AddItems(types.data(), int(types.size()));
    if (ok) ok = CTF1(c, record, &list);
    list.Destroy();
    return ok ? c->UseList(kCatListFamilies)->count - 1 : -1;
}

// The block of a line appended to a category with its name and texts; 1 or 0.
int AddBlock(CATALOG* c, const Line& line, int category) {
    LIST texts;
    texts.Create(64, 1);
    int ok = 1;
    // Both texts are written or neither: an empty one still takes its zero byte when the other has
    // content, which lets ReadLine split them again.
    if (!line.description.empty() || !line.script.empty()) {
        ok = texts.AddItems(line.description.c_str(), int(line.description.size()) + 1) &&
             texts.AddItems(line.script.c_str(), int(line.script.size()) + 1);
    }
    if (ok)
        ok = D2041(c, line.blockName, &line.block, &texts, category,
                   c->GetClusterSize(kCatListBlocks, category, 0));
    texts.Destroy();
    return ok ? 1 : 0;
}

// The element of a line appended to the last block of a category, its prices with it.
int AddElement(CATALOG* c, const Line& line, int category, int sourceShift) {
    // Works on the category's last block, so a new block must be added before its elements. The
    // new element's index is read back as the count less one. The prices come from the source
    // element, which must still be in the catalogue; both conversions pass a shift of 0 because
    // their new categories go after the source ones.
    const int rank = c->GetClusterSize(kCatListBlocks, category, 0) - 1;
    if (rank < 0 || D2050(c, &line.element, category, rank) != 1) return 0;
    const int block = CATALOG_BlockRank(c, category, rank);
    const int index = CATALOG_BlockElementCount(c, block) - 1;
    return CATALOG::CopyElementPrices(0, c, line.sourceCategory + sourceShift, line.sourceRank,
                                      line.sourceIndex, c, category, rank, index);
}

// Takes back what a failed conversion added: categories from a rank on (as many as given),
// families from a rank to the end.
void Undo(CATALOG* c, int firstCategory, int categories, int firstFamily) {
    // Each removal moves the next category down to the same rank, so the rank does not advance.
    // Families go from the end, where no rank still to be removed shifts.
    for (int k = 0; k < categories; ++k)
        D2024(c, firstCategory);
    for (int r = c->UseList(kCatListFamilies)->count - 1; r >= firstFamily; --r)
        CTF5(c, r);
}

// The catalogue's own categories and families before a conversion, with the elements of those
// categories in order, and where the conversion's new ones begin.
struct OwnRanges {
    int32_t firstCategory = 0, categories = 0, firstFamily = 0, families = 0;
    std::vector<int> elements;
    int familiesBefore = 0; // the count of families before the conversion adds its own
    int firstNew = 0;       // the rank of the first category the conversion adds
};

OwnRanges OwnRangesOf(CATALOG* c) {
    OwnRanges r;
    c->GetUserItemsRange(5, 0, &r.firstCategory, &r.categories);
    c->GetUserItemsRange(44, 0, &r.firstFamily, &r.families);
    r.elements = OwnElements(c, r.firstCategory, r.categories);
    r.familiesBefore = c->UseList(kCatListFamilies)->count;
    r.firstNew = r.firstCategory + r.categories;
    return r;
}

// Removes the families and categories a conversion has made again; 0 when any removal fails.
int DropOwnRanges(CATALOG* c, const OwnRanges& r) {
    int ok = 1;
    for (int k = 0; k < r.families; ++k)
        ok &= CTF5(c, r.firstFamily);
    for (int k = 0; k < r.categories; ++k)
        ok &= D2024(c, r.firstCategory);
    return ok;
}

} // namespace

int CATALOG::ConvertToPerLineForm() {
    if (IsOnDemand()) return 0;
    // Lines made again from lines would take their "=" for names: already there, done.
    if (extendedFlags & CATEXT_PER_LINE) return 1;
    CoherenceWatch watch{this};
    watch.Check();
    const OwnRanges own = OwnRangesOf(this);
    const std::vector<int>& elements = own.elements;
    Line previous;
    int added = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        Line line;
        if (!ReadLine(this, elements[i], &line)) {
            Undo(this, own.firstNew, added, own.familiesBefore);
            return 0;
        }
        // The copy called shown takes the "=" marks and is stored, while line stays as read.
        // Repeats are found by source ranks, not by text, so two different blocks of the same name
        // are both written in full. Category Base with block A of two elements and block B of one
        // gives Base/A, =/= and =/B.
        Line shown = line;
        std::memset(shown.family + kFamilyCodeOffset, 0, kFamilyCodeSize);
        if (i > 0) {
            if (previous.sourceCategory == line.sourceCategory && shown.category.name[0])
                SetName(shown.category.name, sizeof shown.category.name, kPerLineSame);
            if (previous.sourceCategory == line.sourceCategory &&
                previous.sourceRank == line.sourceRank) {
                if (shown.blockName[0]) SetName(shown.blockName, 32, kPerLineSame);
                if (!shown.description.empty()) shown.description = kPerLineSame;
                if (!shown.script.empty()) shown.script = kPerLineSame;
            }
            // The family is compared by its rank alone, so it can be marked as repeated even where
            // the block or category changes.
            if (line.familyRank != -1 && previous.familyRank == line.familyRank)
                SetName(reinterpret_cast<char*>(shown.family), kFamilyNameSize + 1, kPerLineSame);
        }
        // One category per element: with firstNew 5, element 0 goes to category 5 and element 3 to
        // category 8.
        const int category = own.firstNew + int(i);
        const int family = AddFamily(this, shown.family, line.familyTypes);
        int ok = family >= 0;
        if (ok) ok = InsertItemInCluster(5, &shown.category, 0, category);
        if (ok) {
            // Counted as soon as the category exists, so Undo also removes one whose block or
            // element failed.
            ++added;
            shown.block.family = int16_t(family);
            ok = AddBlock(this, shown, category) && AddElement(this, line, category, 0);
        }
        watch.Check();
        if (!ok) {
            Undo(this, own.firstNew, added, own.familiesBefore);
            return 0;
        }
        previous = line;
    }
    int ok = DropOwnRanges(this, own);
    extendedFlags |= CATEXT_PER_LINE;
    watch.Check();
    return ok;
}

int CATALOG::ConvertFromPerLineForm() {
    if (IsOnDemand()) return 0;
    const uint32_t keepFlags = extendedFlags;
    extendedFlags &= ~CATEXT_PER_LINE;
    CoherenceWatch watch{this};
    watch.Check();
    const OwnRanges own = OwnRangesOf(this);
    const std::vector<int>& elements = own.elements;
    int added = 0;
    Line previous; // resolved
    std::string previousFamily;
    for (size_t i = 0; i < elements.size(); ++i) {
        Line line;
        if (!ReadLine(this, elements[i], &line)) {
            Undo(this, own.firstNew, added, own.familiesBefore);
            extendedFlags = keepFlags;
            return 0;
        }
        // The "=" of a line take the (already resolved) values of the line above.
        std::string family =
            orvex::FieldText(reinterpret_cast<char*>(line.family), kFamilyNameSize);
        if (i > 0) {
            // The first line has nothing above it and keeps a literal "=". Since previous holds
            // resolved values, a run of Base, =, = gives Base three times.
            auto same = [](const char* text) { return std::strcmp(text, kPerLineSame) == 0; };
            if (same(line.category.name))
                std::memcpy(line.category.name, previous.category.name, sizeof line.category.name);
            if (same(line.blockName)) std::memcpy(line.blockName, previous.blockName, 32);
            if (line.description == kPerLineSame) line.description = previous.description;
            if (line.script == kPerLineSame) line.script = previous.script;
            if (family == kPerLineSame) family = previousFamily;
        }
        int ok = 1;
        // Family: one per name among those made here.
        int familyRank = -1;
        if (!family.empty()) {
            // The search starts after the old families, which are removed at the end; a match
            // among them would tie the block to a family about to go.
            for (int r = own.familiesBefore; r < UseList(kCatListFamilies)->count && familyRank < 0;
                 ++r)
                if (auto* f = static_cast<const char*>(UseItem(kCatListFamilies, r));
                    f && platform::Cp1252EqualNoCase(orvex::FieldText(f, kFamilyNameSize), family))
                    familyRank = r;
            if (familyRank < 0) {
                uint8_t rec[kFamilySize];
                std::memcpy(rec, line.family, sizeof rec);
                // SetName clears 32 bytes and with them the first code byte, at 31, so the code
                // must be written after it. The code is the first 8 bytes of the name, "Oak
                // natural" giving "Oak natu", and its ninth byte stays zero. Later lines with the
                // same name reuse this record, along with the types of the line that made it.
                SetName(reinterpret_cast<char*>(rec), kFamilyNameSize + 1, family);
                std::memset(rec + kFamilyCodeOffset, 0, kFamilyCodeSize);
                std::memcpy(rec + kFamilyCodeOffset, family.data(),
                            std::min<size_t>(8, family.size()));
                familyRank = AddFamily(this, rec, line.familyTypes);
                ok = familyRank >= 0;
            }
        }
        const std::string categoryName =
            orvex::FieldText(line.category.name, sizeof line.category.name);
        // Only the line directly above is compared: Base, Wall, Base makes three categories, not
        // two.
        const bool newCategory =
            i == 0 || !platform::Cp1252EqualNoCase(
                          categoryName,
                          orvex::FieldText(previous.category.name, sizeof previous.category.name));
        if (ok && newCategory) {
            ok = InsertItemInCluster(5, &line.category, 0, own.firstNew + added);
            if (ok) ++added;
        }
        // A block goes on only while all these values match the line above. Names and families are
        // compared without regard to case, descriptions and scripts byte by byte.
        const bool newBlock =
            newCategory || !platform::Cp1252EqualNoCase(family, previousFamily) ||
            line.block.pricing != previous.block.pricing ||
            line.block.trade != previous.block.trade || line.block.layer != previous.block.layer ||
            line.block.texture1 != previous.block.texture1 ||
            !platform::Cp1252EqualNoCase(orvex::FieldText(line.blockName, 32),
                                         orvex::FieldText(previous.blockName, 32)) ||
            line.description != previous.description || line.script != previous.script;
        // The category made last. The first line always asks for one, so added is at least 1 here
        // while ok is set.
        const int category = own.firstNew + added - 1;
        if (ok && newBlock) {
            Line placed = line;
            placed.block.family = int16_t(familyRank);
            ok = AddBlock(this, placed, category);
        }
        if (ok) ok = AddElement(this, line, category, 0);
        watch.Check();
        if (!ok) {
            Undo(this, own.firstNew, added, own.familiesBefore);
            extendedFlags = keepFlags;
            return 0;
        }
        previous = line;
        previousFamily = family;
    }
    int ok = DropOwnRanges(this, own);
    ok &= SetPriceRefListsItemSize();
    watch.Check();
    return ok ? 1 : 0;
}
