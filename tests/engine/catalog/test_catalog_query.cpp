// Queries by catalogue name: articles by reference, references by prefix, position repair,
// worktops by size, linear articles, primitive colours and the header probes.
#include "catalog_blocks_build.h"

#include "engine/base/material.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/vpoint.h"
#include "engine/geometry/primitive.h"
#include "engine/base/resources/dialogs.h"

#include <cmath>
#include <cstdio>

using namespace cattest;

namespace {

// Asks the engine questions about a catalogue by its name and checks the answers against a small
// catalogue built for the test. The data is built through c(), then either registered as session
// catalogue "Q" by Serve or saved as Q.cat by OnFile, and the query gets just the name "Q".
// InBothForms runs one check both ways, so memory and file must answer alike. Other tests skip the
// name and call the catalogue's own methods. Session entry, query abort and spool are shared state
// that has to be cleared between tests.
class CatalogQuery : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
        // Tests reuse the name "Q", so the spool is emptied and then pointed at a folder of this
        // test's own; a catalogue read earlier under that name must not answer.
        ResetSpool();
        folder_ = testsupport::MakeTestFolder("query");
        UseCatalogueFolder(folder_);
    }
    void TearDown() override {
        SESSIONCATALOG::Clear();
        CATALOG_SetQueryAbort(nullptr);
        ResetSpool();
        BlockCatalogue::TearDown();
    }
    std::string Dir() const { return CTUP1(); }
    // Served from memory as the session's catalogue "Q".
    void Serve() { SESSIONCATALOG::Set(c(), "Q"); }
    // Written as "Q.cat" and read by the spool on demand from its file.
    void OnFile() { ASSERT_EQ(c()->Save((Dir() + "Q.cat").c_str()), 1); }
    // Runs `check` on the catalogue served from memory, then on it read from its file; a fatal
    // failure in either ends the test.
    template <class Check> void InBothForms(Check check) {
        for (int onFile = 0; onFile < 2 && !HasFatalFailure(); ++onFile) {
            SCOPED_TRACE(onFile ? "on file" : "in memory");
            if (onFile)
                OnFile();
            else
                Serve();
            // An ASSERT inside the check returns from the check alone; the loop condition is what
            // then keeps the second pass from running.
            check();
            SESSIONCATALOG::Clear();
        }
    }
    std::string folder_;
};

// Copies the texts out, so the result stays valid after the list is cleared or destroyed. The
// reference is read from the start of each item up to its terminator.
std::vector<std::string> Listed(const LIST& out) {
    std::vector<std::string> refs;
    for (int i = 0; i < out.count; ++i)
        refs.push_back(static_cast<const char*>(out.UseItem(i)));
    return refs;
}

// ---- Header probes --------------------------------------------------------------------------

TEST_F(CatalogQuery, FormatProbeReadsOnlyTheMagicAndFormat) {
    // The first two bytes must be DC FE in that order, and the next two are the format, low byte
    // first: 06 00 is 6 and 2B 00 is 43. Bytes after these don't matter, and three bytes are too
    // few. The lengths are given because a plain literal would end at its zero byte.
    struct Case {
        const char* name;
        std::string bytes;
        int want;
    } cases[] = {
        {"format6.cat", std::string("\xDC\xFE\x06\x00", 4), 6},
        {"format43.cat", std::string("\xDC\xFE\x2B\x00rest", 8), 43},
        {"text.cat", "Just some text here\r\n", -1},
        {"short.cat", std::string("\xDC\xFE\x06", 3), -1},
        {"empty.cat", "", -1},
        {"swapped.cat", std::string("\xFE\xDC\x06\x00", 4), -1},
    };
    for (const Case& k : cases) {
        const std::string path = Dir() + k.name;
        testsupport::WriteHostFile(folder_ + "/" + k.name, k.bytes);
        EXPECT_EQ(D2011(path.c_str()), k.want) << k.name;
    }
    EXPECT_EQ(D2011((Dir() + "missing.cat").c_str()), -1);
    EXPECT_EQ(D2011(nullptr), -1);
}

// The same catalogue is saved twice, first without a password and then with one. The open file
// yields access 1 at once but purchase 0, since purchase becomes 1 only after a matching entry in
// the dialog. Each script is queued before the call because the dialog runs inside CTVP1.
TEST_F(CatalogQuery, PasswordProbeGrantsOnlyAMatchedEntry) {
    c()->SetPriceType(2);
    c()->extendedFlags |= 0x04;
    const std::string open = Dir() + "open.cat";
    ASSERT_EQ(c()->Save(open.c_str()), 1);
    std::strcpy(c()->UsePassword(), "Secret");
    const std::string closed = Dir() + "closed.cat";
    ASSERT_EQ(c()->Save(closed.c_str()), 1);

    int access = -1, purchase = -1;
    EXPECT_EQ(CTVP1(open.c_str(), &access, &purchase), 1);
    EXPECT_EQ(access, 1);
    EXPECT_EQ(purchase, 0) << "no dialog was answered";

    platform::ui::QueueDialogScript("Dlg_Password", platform::ui::DialogScript().PressButton(IDOK));
    EXPECT_EQ(CTVP1(closed.c_str(), &access, &purchase), 1);
    EXPECT_EQ(access, 0) << "an empty entry ends with OK but grants nothing";
    EXPECT_EQ(purchase, 0);

    platform::ui::QueueDialogScript(
        "Dlg_Password", platform::ui::DialogScript().Type(100, "sECRET").PressButton(IDOK));
    EXPECT_EQ(CTVP1(closed.c_str(), &access, &purchase), 1);
    EXPECT_EQ(access, 1);
    EXPECT_EQ(purchase, 1);

    // The right password followed by Cancel grants nothing. The null purchase pointer is accepted.
    platform::ui::QueueDialogScript(
        "Dlg_Password", platform::ui::DialogScript().Type(100, "Secret").PressButton(IDCANCEL));
    EXPECT_EQ(CTVP1(closed.c_str(), &access, nullptr), 1);
    EXPECT_EQ(access, 0);

    testsupport::WriteHostFile(folder_ + "/junk.cat", "not a catalogue at all");
    EXPECT_EQ(CTVP1((Dir() + "junk.cat").c_str(), &access, &purchase), 0);
    EXPECT_EQ(access, 0);
}

// ---- References by prefix ---------------------------------------------------------------

class CatalogPrefix : public CatalogQuery {
  protected:
    // P000 to P199 share the prefix P. Q1 does not have it, and OP1 has the P in second place, so
    // a search that looked inside the reference would list it wrongly.
    void Fill() {
        const int cat = Category("Cabinets", "CAB");
        Block(cat, "Base");
        // Inserted out of order; the index gives reference order.
        for (int i = 199; i >= 0; --i) {
            char ref[16];
            std::snprintf(ref, sizeof ref, "P%03d", i);
            Element(cat, 0, ref);
        }
        Element(cat, 0, "P000", ELEMF_LEFT); // the same reference twice is listed once
        Element(cat, 0, "Q1");
        Element(cat, 0, "OP1");
    }
};

TEST_F(CatalogPrefix, ListsTheFirstDistinctReferencesInOrder) {
    Fill();
    InBothForms([&] {
        LIST out{};
        // A lower-case prefix matches too. The limit counts distinct references: P000 is stored
        // twice, so 50 entries run to P049, where counting the copy would stop at P048.
        ASSERT_EQ(D2018("Q", "p", &out, 50), 1);
        const std::vector<std::string> refs = Listed(out);
        ASSERT_EQ(refs.size(), 50u);
        for (int i = 0; i < 50; ++i) {
            char want[16];
            std::snprintf(want, sizeof want, "P%03d", i);
            EXPECT_EQ(refs[size_t(i)], want);
        }
        out.Clear();
        ASSERT_EQ(D2018("Q", "P19", &out, 50), 1);
        EXPECT_EQ(Listed(out).size(), 10u);
        EXPECT_EQ(Listed(out).front(), "P190");
        out.Clear();
        EXPECT_EQ(D2018("Q", "Z", &out, 50), 0);
        EXPECT_EQ(out.count, 0);
        EXPECT_EQ(D2018("Q", "P", &out, 0), 0);
        out.Destroy();
    });
}

TEST_F(CatalogPrefix, RefusesLongPrefixesAndWrongLists) {
    Fill();
    Serve();
    LIST out{};
    // A list item has 32 bytes, so 31 characters and the terminator just fit and 32 do not. Both
    // calls return 0, the second only because nothing matches; afterwards the list has been set up
    // with 32-byte items.
    const std::string p31(31, 'P'), p32(32, 'P');
    EXPECT_EQ(D2018("Q", p32.c_str(), &out, 50), 0);
    EXPECT_EQ(D2018("Q", p31.c_str(), &out, 50), 0) << "no such reference, but accepted";
    EXPECT_EQ(out.itemSize, 32);
    // A list already set up for another item size is refused and left empty; one that was not yet
    // created is set up by the query.
    LIST wrong{};
    wrong.Create(4, 16);
    EXPECT_EQ(D2018("Q", "P", &wrong, 5), 0);
    EXPECT_EQ(wrong.count, 0);
    EXPECT_EQ(D2018("absent", "P", &out, 5), 0);
    EXPECT_EQ(D2018("Q", nullptr, &out, 5), 0);
    wrong.Destroy();
    out.Destroy();
}

// ---- Articles by reference --------------------------------------------------------------

class CatalogArticle : public CatalogQuery {
  protected:
    // Category "Cabinets" with block "Base" (A1, A2/G, A2/D) and block "Hinges" (H1, H2);
    // category "Links" with block "Linker" whose element L links to "Hinges".
    void Fill() {
        cab_ = Category("Cabinets", "CAB");
        base_ = Block(cab_, "Base", 0x001C, -1, "BASE");
        Element(cab_, 0, "A1", 0, 600, 560, 720);
        Element(cab_, 0, "A2", ELEMF_LEFT, 300);
        Element(cab_, 0, "A2", ELEMF_RIGHT, 300);
        Block(cab_, "Hinges", 0x001C, -1, "HING");
        Element(cab_, 1, "H1");
        Element(cab_, 1, "H2");
        links_ = Category("Links", "LNK");
        Block(links_, "Linker");
        // The link names block 1 of the first category, so "L.H2" means element H2 of "Hinges"
        // reached through L.
        ELEMENT l = MakeElement("L", ELEMF_LINK);
        l.linkCategory = int16_t(cab_);
        l.linkRank = 1;
        ASSERT_EQ(D2050(c(), &l, links_, 0), 1);
    }
    // Category, block, element and line start at 9, which no expected answer uses, so a field the
    // query failed to write shows up.
    struct Answer {
        int16_t category = 9, block = 9, element = 9, model = -1, line = 9, modelChoice = -1,
                blockChoice = -1;
    };
    int Find(const char* ref, int handing, Answer* a, int abort = 0) {
        return D2016("Q", ref, handing, &a->category, &a->block, &a->element, &a->model, &a->line,
                     &a->modelChoice, &a->blockChoice, abort);
    }
    int cab_ = -1, links_ = -1, base_ = -1;
};

TEST_F(CatalogArticle, FindsElementsByReferenceAndHanding) {
    Fill();
    InBothForms([&] {
        // A2 is stored twice and the handing picks element 1 or 2. For "L.H2" category and block
        // are those of the link, 1 and 0, while element 1 counts within the linked block "Hinges".
        // Case does not matter, and an empty reference finds nothing.
        struct Case {
            const char* ref;
            int handing;
            int found, category, block, element;
        } cases[] = {
            {"A1", 0, 1, 0, 0, 0},           {"a1", 0, 1, 0, 0, 0},
            {"A2", ELEMF_RIGHT, 1, 0, 0, 2}, {"A2", ELEMF_LEFT, 1, 0, 0, 1},
            {"H2", 0, 1, 0, 1, 1},           {"L.H2", 0, 1, 1, 0, 1},
            {"L.H1", 0, 1, 1, 0, 0},         {"L.ZZ", 0, 0, 0, 0, 0},
            {"nothing", 0, 0, 0, 0, 0},      {"", 0, 0, 0, 0, 0},
        };
        for (const Case& k : cases) {
            Answer a;
            EXPECT_EQ(Find(k.ref, k.handing, &a), k.found) << k.ref;
            if (!k.found) continue;
            EXPECT_EQ(a.category, k.category) << k.ref;
            EXPECT_EQ(a.block, k.block) << k.ref;
            EXPECT_EQ(a.element, k.element) << k.ref;
            EXPECT_EQ(a.model, -1);
            EXPECT_EQ(a.line, -1);
            EXPECT_EQ(a.modelChoice, -1);
            EXPECT_EQ(a.blockChoice, -1);
        }
        EXPECT_EQ(D2016("absent", "A1", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, 0),
                  0);
        EXPECT_EQ(
            D2016("Q", "A1", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
            1)
            << "every output may be null";
    });
}

TEST_F(CatalogArticle, ModelPriceListWinsOverTheElementIndex) {
    Fill();
    c()->optionFlags |= CATOPT_MODEL_VARIANTS;
    // With model variants on, the price rows are 32 bytes wide: the reference starts at byte 4 and
    // the block number is at byte 20. The size is set before the rows are filled, as the writes
    // below rely on it.
    ASSERT_EQ(c()->SetPriceRefListsItemSize(), 1);
    Model("M0", 0);
    const int m1 = Model("M1", 0);
    // Model 1's list prices the three elements of "Base"; its second row is "A1" again.
    BLOCK b = BlockAt(base_);
    b.flags |= BLOCKF_PRICED | BLOCKF_MODEL_PRICES;
    // The block's first element is priced by row 4, so row 5 stands for element 1. The element
    // index would give A1 as element 0; the answer 1 therefore shows that the price list was
    // searched first.
    b.modelPriceBase = 4;
    SetBlock(base_, b);
    SetRows(24, m1, 8, 100);
    LIST prices = Prices(24, m1);
    ASSERT_EQ(prices.itemSize, 32);
    auto* row = static_cast<uint8_t*>(prices.UseItem(5));
    std::memcpy(row + 4, "A1", 3);
    Put16(row, 20, base_);
    // An earlier row with the reference but no block of the catalogue is passed over.
    auto* stray = static_cast<uint8_t*>(prices.UseItem(3));
    std::memcpy(stray + 4, "A1", 3);
    Put16(stray, 20, 999);
    InBothForms([&] {
        Answer a;
        a.modelChoice = 3;
        a.blockChoice = 3;
        ASSERT_EQ(Find("A1", 0, &a), 1);
        EXPECT_EQ(a.model, m1);
        EXPECT_EQ(a.category, cab_);
        EXPECT_EQ(a.block, 0);
        EXPECT_EQ(a.element, 1) << "row 5 less the block's first row 4";
        EXPECT_EQ(a.line, -1);
        EXPECT_EQ(a.modelChoice, -1);
        EXPECT_EQ(a.blockChoice, -1);
        // An abort between reads stops the search.
        CATALOG_SetQueryAbort([] { return 1; });
        // Stopping the search needs both the callback's 1 and the argument 1; an aborted search
        // answers 0, the same as not found.
        EXPECT_EQ(Find("A1", 0, &a, 1), 0);
        EXPECT_EQ(Find("A1", 0, &a, 0), 1) << "not asked to abort: the callback is not called";
        CATALOG_SetQueryAbort(nullptr);
    });
}

TEST_F(CatalogArticle, ByBlockCodeWhenTheReferenceIsUnknown) {
    Fill();
    Serve();
    int16_t cat = -1, block = -1, element = -1;
    ELEMENT rec;
    rec.Init();
    EXPECT_EQ(CATALOG_FindArticleByRefOrCode("Q", "H2", "BASE", 0, &cat, &block, &element, &rec),
              1);
    EXPECT_EQ(block, 1) << "the reference wins";
    // With the code alone the handing still chooses the element: the right-hand A2 is element 2 of
    // "Base", and its record is filled in.
    EXPECT_EQ(CATALOG_FindArticleByRefOrCode("Q", "nope", "BASE", ELEMF_RIGHT, &cat, &block,
                                             &element, &rec),
              1);
    EXPECT_EQ(cat, cab_);
    EXPECT_EQ(block, 0);
    EXPECT_EQ(element, 2);
    EXPECT_STREQ(rec.reference, "A2");
    ELEMENT untouched;
    untouched.Init();
    untouched.SetReference("keep");
    // "Hinges" has no left-hand element. The block is found, so the call returns 1 with element 0,
    // but the record is left as the caller had it; a caller must not take it as read.
    EXPECT_EQ(CATALOG_FindArticleByRefOrCode("Q", "nope", "HING", ELEMF_LEFT, &cat, &block,
                                             &element, &untouched),
              1);
    EXPECT_EQ(element, 0) << "no element of that handing";
    EXPECT_STREQ(untouched.reference, "keep");
    EXPECT_EQ(
        CATALOG_FindArticleByRefOrCode("Q", "nope", "NONE", 0, &cat, &block, &element, nullptr), 0);
}

TEST_F(CatalogArticle, RepairsARememberedPosition) {
    Fill();
    // These are in-out values: the ranks remembered by the caller go in, and the current ones come
    // back. Block and element count through the whole catalogue, index within the block.
    int32_t category = cab_, block = base_, element = 0, index = -1;
    BLOCK b;
    ELEMENT e;
    ASSERT_EQ(c()->ResyncElementRanks("A1", 0, &category, &block, &element, &index, &b, &e), 1);
    EXPECT_EQ(element, 0);
    EXPECT_EQ(index, 0);
    // An element inserted in front moves A1 on by one.
    ELEMENT front = MakeElement("A0");
    ASSERT_EQ(D2051(c(), &front, cab_, 0, 0), 1);
    ASSERT_EQ(c()->ResyncElementRanks("A1", 0, &category, &block, &element, &index, &b, &e), 1);
    EXPECT_EQ(element, 1);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(e.reference, "A1");
    // The block handed back has its first model price row moved on by the element's index, here 1,
    // so it stands for the element itself. The stored block keeps its own value.
    EXPECT_EQ(+(b.modelPriceBase), BlockAt(base_).modelPriceBase + 1);
    // Remembered in the wrong block and category: both follow the element.
    category = links_;
    block = 2;
    element = 5;
    ASSERT_EQ(
        c()->ResyncElementRanks("H1", 0, &category, &block, &element, &index, nullptr, nullptr), 1);
    EXPECT_EQ(category, cab_);
    EXPECT_EQ(block, 1);
    EXPECT_EQ(index, 0);
    // A link: the linked element's index comes back.
    category = links_;
    block = 2;
    element = c()->UseList(kCatListElements)->count - 1;
    index = 0;
    ASSERT_EQ(c()->ResyncElementRanks("L.H2", ELEMF_LINK, &category, &block, &element, &index,
                                      nullptr, nullptr),
              1);
    EXPECT_EQ(category, links_);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(
        c()->ResyncElementRanks("gone", 0, &category, &block, &element, &index, nullptr, nullptr),
        0);
    EXPECT_EQ(c()->ResyncElementRanks("L.", ELEMF_LINK, &category, &block, &element, &index,
                                      nullptr, nullptr),
              0);
}

// ---- Worktops by size -------------------------------------------------------------------

class CatalogWorktop : public CatalogQuery {
  protected:
    // Adds a block of kind 5 with its size limits and one element per given size. The result is
    // the block's rank in its category, which FindBlockForDims answers with, not the
    // catalogue-wide number that Block returns.
    int Worktop(int cat, uint16_t flags, int subKind, std::vector<std::pair<int, int>> sizes,
                int minW = 0, int maxW = 0, int minD = 0, int maxD = 0) {
        const int global = Block(cat, "Top", flags);
        BLOCK b = BlockAt(global);
        b.kind = 5;
        b.subKind = uint8_t(subKind);
        b.minWidth = int16_t(minW);
        b.maxWidth = int16_t(maxW);
        b.minDepth = int16_t(minD);
        b.maxDepth = int16_t(maxD);
        b.dimensionCodes[0] = 7;
        b.dimensionCodes[1] = 9;
        SetBlock(global, b);
        const int rank = Blocks(cat) - 1;
        for (auto [w, d] : sizes)
            Element(cat, rank, "T", 0, w, d, 40);
        return rank;
    }
};

TEST_F(CatalogWorktop, FixedSizesMatchWithinFour) {
    const int cat = Category("Tops");
    Worktop(cat, 0, 1, {{1200, 600}, {1800, 600}});
    // Answer 0 is a match, 2 means that blocks of the kind exist but no size fits. 1804 is 4 off
    // 1800 and passes, 1805 is 5 off and fails, as does 595 against 600. A size of -1 is not
    // tested, so the first element is taken.
    struct Case {
        int width, depth, answer, block, element;
    } cases[] = {
        {1200, 600, 0, 0, 0}, {1804, 600, 0, 0, 1}, {1796, 604, 0, 0, 1},
        {1805, 600, 2, 0, 0}, {1200, 595, 2, 0, 0}, {-1, -1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        int32_t block = -7, element = -7;
        EXPECT_EQ(c()->FindBlockForDims(cat, 1, -1, k.width, k.depth, &block, &element, 0),
                  k.answer)
            << k.width << "x" << k.depth;
        if (k.answer == 0) {
            EXPECT_EQ(block, k.block);
            EXPECT_EQ(element, k.element);
        }
    }
    int32_t block = -1, element = -1;
    // Answer 1 is for no block of the sub-kind, whether the category holds another sub-kind or is
    // empty.
    EXPECT_EQ(c()->FindBlockForDims(cat, 2, -1, 1200, 600, &block, &element, 0), 1);
    EXPECT_EQ(c()->FindBlockForDims(Category("Empty"), 1, -1, 1200, 600, &block, &element, 0), 1);
}

TEST_F(CatalogWorktop, CasesRankExactThenVariable) {
    const int cat = Category("Tops");
    // Both sizes variable, then a fixed block with an exact element.
    Worktop(cat, BLOCKF_WIDTH_VARIABLE | BLOCKF_DEPTH_VARIABLE, 1, {{1000, 600}}, 300, 3000, 300,
            900);
    // 2000 by 650 also lies within the variable block's limits, 300 to 3000 by 300 to 900, and
    // that block comes first in the category; the fixed one still wins because it has an element
    // of that size.
    Worktop(cat, 0, 1, {{2000, 650}});
    int32_t block = -1, element = -1;
    EXPECT_EQ(c()->FindBlockForDims(cat, 1, -1, 2000, 650, &block, &element, 0), 0);
    EXPECT_EQ(block, 1) << "case 1 (an element of the right size) comes first";
    EXPECT_EQ(c()->FindBlockForDims(cat, 1, -1, 2500, 700, &block, &element, 0), 0);
    EXPECT_EQ(block, 0) << "only the variable block takes it";
    EXPECT_EQ(element, 0);
    EXPECT_EQ(c()->FindBlockForDims(cat, 1, -1, 3005, 700, &block, &element, 0), 2);
    // The range starts at 1 everywhere so that written values show. The largest depth, 900, comes
    // first and the largest width, 3000, second, then the two dimension codes. Without a matching
    // block the call returns 0 and zeroes the width.
    int32_t range[4] = {1, 1, 1, 1};
    EXPECT_EQ(c()->GetBlocksDimsRange(cat, 1, -1, range, 0), 1);
    EXPECT_EQ(range[0], 900);
    EXPECT_EQ(range[1], 3000);
    EXPECT_EQ(range[2], 7);
    EXPECT_EQ(range[3], 9);
    EXPECT_EQ(c()->GetBlocksDimsRange(cat, 3, -1, range, 0), 0);
    EXPECT_EQ(range[1], 0);
}

// ---- Linear articles, finishes, drawings and colours ---------------------------------------

TEST_F(CatalogQuery, LinearArticlesListCategoriesOnceAndTrimsPerBlock) {
    BlockCatalogue* self = this;
    (void)self;
    const int tops = Category("Plans");
    const int trims = Category("Trims");
    const int hidden = Category("@hidden");
    auto linear = [&](int cat, int kind, uint8_t a, uint8_t b, const char* name) {
        const int global = Block(cat, name);
        BLOCK r = BlockAt(global);
        r.kind = uint8_t(kind);
        r.linearType = a;
        r.linearType2 = b;
        SetBlock(global, r);
        return global;
    };
    linear(tops, 5, 1, 2, "first");
    linear(tops, 5, 3, 4, "second");
    const int plinth = linear(trims, 6, 5, 6, "Plinth");
    linear(trims, 6, 255, 6, "NotLinear");
    const int cornice = linear(trims, 6, 7, 8, "Cornice");
    linear(hidden, 5, 1, 1, "skipped");
    LIST out{};
    ASSERT_EQ(c()->GetLinearArticles(&out, 0), 1);
    // Six blocks give three articles. Kind 5 is listed once per category, with the category's name
    // and the types of its first block; kind 6 once per block, with the block's name and 255 as
    // category. "NotLinear" has first type 255 and is left out, as is the "@" category.
    ASSERT_EQ(out.count, 3);
    auto at = [&](int i) { return *static_cast<const LINEARARTICLE*>(out.UseItem(i)); };
    EXPECT_STREQ(at(0).name, "Plans");
    // The unary plus turns a field into an int value, so gtest takes no reference to it and prints
    // a byte as a number.
    EXPECT_EQ(+(at(0).kind), 5);
    EXPECT_EQ(+(at(0).category), tops);
    EXPECT_EQ(+(at(0).linearType), 1);
    EXPECT_STREQ(at(1).name, "Plinth");
    EXPECT_EQ(+(at(1).block), plinth);
    EXPECT_EQ(+(at(1).category), 255);
    EXPECT_EQ(+(at(2).block), cornice);
    EXPECT_EQ(+(at(2).linearType2), 8);
    out.Destroy();
}

TEST_F(CatalogQuery, PrimitiveColoursFollowClassAndTexture) {
    MATERIAL m;
    m.Init();
    m.pen = SPEN{0, 2, 2, 0x00112233};
    m.brush = SBRUSH{0, 0x00445566, 0};
    ASSERT_EQ(c()->AddItemInCluster(4, &m), 1);
    const int texture = c()->UseList(kCatListTextures)->count - 1;
    PRIMITIVE p;
    p.Init(primkind::kTextBox);
    p.colourClass = 1;
    p.texture = int16_t(texture);
    p.layer = 2;
    // Class 1 takes the caller's colour, class 4 keeps its own. A given value of -1 leaves the
    // primitive's texture in place. For class 1, 0x4000 replaces it and the class becomes 255, and
    // 0x8000 with flag 0x40000 also sets 0x80; for class 4 the given 0x4000 is ignored.
    struct Case {
        int primClass, colour, given, flags;
        int wantClass, wantValue, wantFlag80;
        bool textured;
    } cases[] = {
        {1, 12, -1, 0, 12, texture, 0, true},
        {1, 12, 0x8000, 0x40000, 255, -32768, 0x80, false},
        {4, 12, 0x4000, 0, 4, texture, 0, true},
        {1, 12, 0x4000, 0, 255, 0x4000, 0, false},
    };
    for (const Case& k : cases) {
        p.colourClass = uint8_t(k.primClass);
        DRAWPRIM d{};
        EXPECT_EQ(c()->GetPrimitiveMaterial(k.colour, k.given, 3, &p, &d, k.flags, 0), 1);
        EXPECT_EQ(+(d.colourClass), k.wantClass);
        EXPECT_EQ(+(d.baseClass), k.primClass == 1 ? k.colour : k.primClass)
            << "the class before the texture test";
        EXPECT_EQ(+(d.value), int16_t(k.wantValue));
        EXPECT_EQ(+(d.intensity), 5);
        EXPECT_EQ(+(d.flags & 0x80), k.wantFlag80);
        if (k.textured) {
            EXPECT_EQ(+(d.pen.color), 0x00112233u);
            EXPECT_EQ(+(d.penBase[0]), 0x11);
            EXPECT_EQ(+(d.penBase[2]), 0x33);
            EXPECT_EQ(+(d.brushBase[1]), 0x55);
        } else {
            EXPECT_EQ(+(d.pen.style), 5);
            EXPECT_EQ(+(d.pen.width), 0);
            EXPECT_EQ(+(d.brush.style), 1);
        }
    }
    uint8_t constant[kConstantRecordSize];
    std::memset(constant, 0xAB, sizeof constant);
    CATALOG::ClearConstantRecord(constant);
    EXPECT_EQ(std::count(constant, constant + sizeof constant, 0), kConstantRecordSize);
}

TEST_F(CatalogQuery, DrawingPointWithoutAMarkerIsTheFarCorner) {
    ASSERT_EQ(c()->Add2DDrawing("plain"), 1);
    const int drawing = c()->Get2DDrawingNb(0, 0) - 1;
    POINT3D size{};
    // Without a marker the width is scaled by the optional ratio: 1201 times 0.5 is 600.5, rounded
    // to 601. The depth comes out as 0 and the angle as half a turn.
    size.x = 1201;
    size.y = 600;
    POINT2D at{-1, -1};
    double angle = 0;
    const double half = 0.5;
    EXPECT_EQ(c()->GetDrawingPointAndAngle(drawing, &size, &half, &at, &angle, 0), 1);
    EXPECT_EQ(at.x, 601) << "half away from zero";
    EXPECT_EQ(at.y, 0);
    EXPECT_DOUBLE_EQ(angle, M_PI);
    EXPECT_EQ(c()->GetDrawingPointAndAngle(drawing + 50, &size, nullptr, &at, &angle, 0), 0);
}

TEST_F(CatalogQuery, FinishesConfigNeedsAUserModelOrAConfigurableType) {
    Serve();
    EXPECT_EQ(CATALOG_HasFinishesConfig("Q"), 0);
    // The catalogue is taken out of the session before it is changed and served anew, so the
    // second question is asked about the new contents.
    SESSIONCATALOG::Clear();
    std::vector<uint8_t> rec(size_t(c()->UseList(kCatListModels)->itemSize), 0);
    std::strcpy(reinterpret_cast<char*>(rec.data()), "Oak");
    ASSERT_EQ(c()->AddItemInCluster(24, rec.data(), 0), 1);
    Serve();
    EXPECT_EQ(CATALOG_HasFinishesConfig("Q"), 1);
    EXPECT_EQ(CATALOG_HasFinishesConfig("absent"), 0);
}

TEST_F(CatalogQuery, BlockFinishesOfAType) {
    const int a = Choice("RED");
    const int b = Choice("BLUE");
    // The type lists BLUE before RED, the reverse of the order they were added in. Ranks and
    // records follow the type's order and match item by item, so record 1 is RED.
    const int type = FinishType({int16_t(b), int16_t(a)});
    LSSHORT ranks{};
    LIST records{};
    ASSERT_EQ(c()->GetBlockFinishesOfType(type, &ranks, &records, 0), 1);
    ASSERT_EQ(ranks.count, 2);
    EXPECT_EQ(*static_cast<int16_t*>(ranks.UseItem(0)), b);
    EXPECT_EQ(records.count, 2);
    EXPECT_STREQ(static_cast<const char*>(records.UseItem(1)), "RED");
    EXPECT_EQ(c()->GetBlockFinishesOfType(-1, &ranks, nullptr, 0), 0);
    EXPECT_EQ(c()->GetBlockFinishesOfType(type + 1, &ranks, nullptr, 0), 0);
    ranks.Destroy();
    records.Destroy();
}

} // namespace

namespace {

// A model finish type of a kind offering three finishes, the second linked to the first.
class CatalogModelFinishes : public CatalogQuery {
  protected:
    // EXPECT is used here because an ASSERT returns without a value, which this method cannot do.
    // Three choices are added at the end of the catalogue, then a type whose list names them by
    // rank; its own rank is the result.
    int Type(int kind) {
        for (int i = 0; i < 3; ++i) {
            MODELCHOICE m;
            m.Init(0);
            std::snprintf(m.name, sizeof m.name, "F%d", i);
            m.link = int16_t(i == 1 ? 0 : -1);
            EXPECT_EQ(CTMC1(c(), &m), 1);
        }
        const int first = c()->UseList(kCatListModelChoices)->count - 3;
        std::vector<uint8_t> head(size_t(c()->UseList(kCatListModelFinishTypes)->itemSize), 0);
        std::strcpy(reinterpret_cast<char*>(head.data()), "type");
        head[30] = uint8_t(kind);
        LSSHORT finishes{};
        finishes.Create(8, 2);
        for (int i = 0; i < 3; ++i) {
            const int16_t r = int16_t(first + i);
            finishes.AddItem(&r);
        }
        EXPECT_EQ(D2110(c(), head.data(), &finishes), 1);
        finishes.Destroy();
        if (first == 0) {
            // A link names the choice right before it only with these ranks.
            EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(1), 100), 0);
        }
        return c()->UseList(kCatListModelFinishTypes)->count - 1;
    }
    std::vector<int> Ranks(int type) {
        LSSHORT ranks{};
        LIST records{};
        EXPECT_EQ(c()->GetModelFinishesOfType(type, &ranks, &records, 0), 1);
        std::vector<int> out;
        for (int i = 0; i < ranks.count; ++i)
            out.push_back(*static_cast<int16_t*>(ranks.UseItem(i)));
        EXPECT_EQ(records.count, ranks.count);
        ranks.Destroy();
        records.Destroy();
        return out;
    }
};

TEST_F(CatalogModelFinishes, KindFiveDropsAFinishLinkedToThePreviousOne) {
    const int type = Type(5);
    // F1 links to F0, its direct predecessor, and is left out: 0 and 2 remain. The rule is applied
    // at each call, so changing the version afterwards brings 1 back for the same type.
    EXPECT_EQ(Ranks(type), (std::vector<int>{0, 2}));
    c()->version = 24;
    EXPECT_EQ(Ranks(type), (std::vector<int>{0, 1, 2})) << "older catalogues keep them";
    c()->version = kCatalogVersion;
    const int other = Type(1);
    EXPECT_EQ(Ranks(other), (std::vector<int>{3, 4, 5}));
    LSSHORT ranks{};
    EXPECT_EQ(c()->GetModelFinishesOfType(-1, &ranks, nullptr, 0), 0);
    EXPECT_EQ(c()->GetModelFinishesOfType(other + 1, &ranks, nullptr, 0), 0);
    ranks.Destroy();
}

TEST_F(CatalogArticle, BlockChoiceOfAnElementMadeForIt) {
    Fill();
    const int choice = Choice("OAK");
    ELEMENT e = MakeElement("A9", ELEMF_FOR_CHOICE);
    // The element itself carries the choice, so the answer needs no price list. A1 and the two A2
    // come before it in the block, which makes it element 3.
    e.choice = int16_t(choice);
    ASSERT_EQ(D2050(c(), &e, cab_, 0), 1);
    Serve();
    Answer a;
    ASSERT_EQ(Find("A9", 0, &a), 1);
    EXPECT_EQ(a.blockChoice, choice);
    EXPECT_EQ(a.element, 3);
}

} // namespace

namespace {

TEST_F(CatalogQuery, DrawingPointOfTheFirstMarker) {
    ASSERT_EQ(c()->Add2DDrawing("marked"), 1);
    const int drawing = c()->Get2DDrawingNb(0, 0) - 1;
    VPOINT2D first, second;
    first.Init();
    first.Set(1, 2, 0, 0, 1, 100); // half the width; 100 deep
    second.Init();
    second.Set(1, 1, 0, 1, 1, 0);
    // A text box at the far corner comes first and a second anchor last; neither may give the
    // point.
    ASSERT_EQ(c()->Build2DPrimitive(0, drawing, primkind::kTextBox, 0, 0, -1, &second, nullptr,
                                    nullptr, 0),
              1);
    ASSERT_EQ(c()->Build2DPrimitive(0, drawing, primkind::kRightAnchor, 0, 0, -1, &first, nullptr,
                                    nullptr, 0),
              1);
    ASSERT_EQ(c()->Build2DPrimitive(0, drawing, primkind::kRightAnchor, 0, 0, -1, &second, nullptr,
                                    nullptr, 0),
              1);
    POINT3D size{};
    size.x = 1200;
    size.y = 600;
    POINT2D at{-1, -1};
    double angle = -1;
    const double half = 0.5;
    // The first anchor lies at 1200 / 2 = 600 and 100 deep. With the ratio 0.5 both coordinates
    // are halved to 300 and 50, and with a null ratio they are returned whole.
    ASSERT_EQ(c()->GetDrawingPointAndAngle(drawing, &size, &half, &at, &angle, 0), 1);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 50);
    EXPECT_DOUBLE_EQ(angle, 0.0);
    ASSERT_EQ(c()->GetDrawingPointAndAngle(drawing, &size, nullptr, &at, &angle, 0), 1);
    EXPECT_EQ(at.x, 600);
    EXPECT_EQ(at.y, 100);
}

} // namespace

namespace {

// A price row of a 32-byte list: the reference and the block it prices.
void PriceRow(LIST prices, int row, const char* reference, int block) {
    auto* item = static_cast<uint8_t*>(prices.UseItem(row));
    ASSERT_NE(item, nullptr);
    // Sixteen bytes are cleared first, so old text is gone and a reference shorter than that is
    // terminated. The list is passed by value, but its items are shared with the catalogue, so the
    // writes reach the stored rows.
    std::memset(item + 4, 0, 16);
    std::memcpy(item + 4, reference, std::strlen(reference));
    Put16(item, 20, block);
}

TEST_F(CatalogArticle, ChoicePriceListsGiveTheChoice) {
    Fill();
    c()->optionFlags |= CATOPT_MODEL_VARIANTS | CATOPT_CHOICE_VARIANTS;
    ASSERT_EQ(c()->SetPriceRefListsItemSize(), 1);
    // A model whose finish type offers one finish with prices per article.
    const int model = Model("M0", 0);
    MODELCHOICE finish;
    finish.Init(0);
    std::strcpy(finish.name, "Walnut");
    finish.flags = MCF_PER_ARTICLE;
    ASSERT_EQ(CTMC1(c(), &finish), 1);
    const int modelChoice = c()->UseList(kCatListModelChoices)->count - 1;
    std::vector<uint8_t> head(size_t(c()->UseList(kCatListModelFinishTypes)->itemSize), 0);
    std::strcpy(reinterpret_cast<char*>(head.data()), "Wood");
    LSSHORT finishes{};
    finishes.Create(4, 2);
    const int16_t r = int16_t(modelChoice);
    finishes.AddItem(&r);
    Put16(head.data(), 0, 'W');
    ASSERT_EQ(D2110(c(), head.data(), &finishes), 1);
    finishes.Destroy();
    ASSERT_EQ(D2107(c(), model, -1), 1);
    SetRows(32, modelChoice, 6, 10);
    PriceRow(Prices(32, modelChoice), 2, "MC-REF", base_);
    ASSERT_EQ(Prices(32, modelChoice).itemSize, 32);
    // The answer's model and line are reached through this type, so its link to the choice is
    // checked before the queries.
    ASSERT_EQ(c()->GetModelChoiceFirstType(modelChoice),
              c()->UseList(kCatListModelFinishTypes)->count - 1);
    // A block choice with prices per article, rows from the block's optionPriceBase 1. The
    // block is priced per model from row 0 and takes its options from the choice's type, as
    // a saved file recomputes the rows' blocks from these.
    const int blockChoice = Choice("OAK");
    const int type = FinishType({int16_t(blockChoice)});
    SetRows(21, blockChoice, 6, 10);
    PriceRow(Prices(21, blockChoice), 3, "BC-REF", base_);
    BLOCK b = BlockAt(base_);
    b.flags |= BLOCKF_PRICED | BLOCKF_MODEL_PRICES;
    // Row 2 less 0 makes "MC-REF" element 2, and row 3 less 1 makes "BC-REF" element 2 as well.
    // With the two bases swapped the answers would be 1 and 3.
    b.modelPriceBase = 0;
    b.optionPriceBase = 1;
    b.finishTypes[0] = int16_t(type);
    SetBlock(base_, b);

    InBothForms([&] {
        Answer a;
        ASSERT_EQ(Find("MC-REF", 0, &a), 1);
        EXPECT_EQ(a.modelChoice, modelChoice);
        EXPECT_EQ(a.model, model) << "the finish type's owner";
        EXPECT_EQ(a.line, 0) << "its first finish type";
        EXPECT_EQ(a.blockChoice, -1);
        EXPECT_EQ(a.element, 2);

        Answer o;
        ASSERT_EQ(Find("BC-REF", 0, &o), 1);
        EXPECT_EQ(o.blockChoice, blockChoice);
        EXPECT_EQ(o.model, -1);
        EXPECT_EQ(o.line, -1);
        EXPECT_EQ(o.modelChoice, -1);
        EXPECT_EQ(o.category, cab_);
        EXPECT_EQ(o.block, 0);
        EXPECT_EQ(o.element, 2) << "row 3 less the block's first option row 1";
    });
}

} // namespace
