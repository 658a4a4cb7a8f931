// Elements and references: packing of reference and code, finish-choice markers, the
// reference index and its searches, the flat element edits, the generation of handed and
// per-finish elements, links to another block, and the element searches by dimensions.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_pricerows.h"
#include "engine/catalog/catalog_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// The 48 zeroed bytes leave ample room: the longest code the packing test below expects back is 20
// characters, so a terminated string results even when GetCode fills the record's whole space.
std::string Code(const ELEMENT& e) {
    char code[48] = {};
    e.GetCode(code);
    return code;
}

TEST(ElementRecord, InitDefaults) {
    ELEMENT e;
    // Filling the record with 0x33 first means that Init has to write each default itself; memory
    // that happened to be zero would hide a field it forgot. The cast to void* tells the compiler
    // that the raw write over a class object is intended.
    std::memset(static_cast<void*>(&e), 0x33, sizeof e);
    e.Init();
    EXPECT_EQ(int(e.choice), -1);
    EXPECT_EQ(int(e.linkCategory), -1);
    EXPECT_EQ(int(e.linkRank), -1);
    // The default here is the all-ones 16-bit value read as unsigned, unlike the -1 of the choice
    // and link fields, so a test for "not set" must compare with 65535.
    EXPECT_EQ(int(e.sortedRank), 65535);
    EXPECT_EQ(int(e.flags), 0);
    EXPECT_EQ(e.reference[0], 0);
    EXPECT_EQ(e.codeSpill[5], 0);
}

// Reference and code share one character area: the code starts right behind the reference's
// terminating zero and runs on into codeSpill when the area ends. With 16 characters of reference
// the code begins at byte 17; with 31 it begins at the first byte of codeSpill.
TEST(ElementRecord, CodeIsPackedBehindTheReference) {
    ELEMENT e;
    e.Init();
    e.SetReference(std::string(16, 'R').c_str());
    e.SetCode("AB");
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    EXPECT_EQ(p[16], 0) << "the reference's own zero";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 17, 3), std::string("AB\0", 3));
    EXPECT_EQ(Code(e), "AB");

    e.Init();
    e.SetReference(std::string(31, 'R').c_str());
    e.SetCode("XYZ");
    EXPECT_EQ(std::string(e.codeSpill, 4), std::string("XYZ\0", 4));
    EXPECT_EQ(Code(e), "XYZ");

    // Every reference length with codes that fit, fill and overflow the record.
    for (int a = 0; a <= 31; ++a)
        for (const char* code : {"", "C", "CODE5", "CODE-OF-12CH", "FIFTEEN-CHARS-X"}) {
            SCOPED_TRACE(testing::Message() << a << " " << code);
            ELEMENT k;
            k.Init();
            const std::string ref(size_t(a), 'r');
            k.SetReference(ref.c_str());
            k.SetCode(code);
            EXPECT_EQ(std::string(k.reference), ref);
            // Up to 15 characters of reference, the code has a fixed 15. Beyond that it gets what
            // the reference leaves, plus five characters of codeSpill, whose sixth byte holds the
            // zero. For a = 20 that is 31 - 20 + 5 = 16; for a = 31 only 5, so "CODE5" just fits
            // and "CODE-OF-12CH" is cut to "CODE-".
            const size_t room = a <= 15 ? 15 : 31 - size_t(a) + 5;
            EXPECT_EQ(Code(k), std::string(code).substr(0, room));
            // A new reference keeps the code.
            const std::string code0 = Code(k);
            // The code has to move when the reference changes length, since its start depends on
            // that length. Going from a to 31 - a characters makes short references long and long
            // ones short, so both directions of the move are run.
            k.SetReference(std::string(size_t(31 - a), 's').c_str());
            // This is the same rule with 31 - a put in for a, and 31 - (31 - a) + 5 is a + 5. For
            // a = 5 the new reference has 26 characters and leaves 10, so "FIFTEEN-CHARS-X"
            // becomes "FIFTEEN-CH". The cut is made from code0, because characters lost in the
            // first packing cannot come back.
            const size_t room2 = 31 - a <= 15 ? 15 : size_t(a) + 5;
            EXPECT_EQ(Code(k), code0.substr(0, room2));
        }
}

// A marker is "_#", one to seven digits, "=" and a code, with a closing underscore dropped from
// the code. "ABC_#12=WHITE_" gives rank 12 and "WHITE". An empty code is accepted, but a missing
// underscore, number sign, digit or equals sign, or an eighth digit, makes the reference an
// ordinary one.
TEST(ElementRecord, FinishChoiceMarkers) {
    struct Case {
        const char* ref;
        int result, rank;
        const char* code;
    };
    for (Case k :
         {Case{"ABC_#12=WHITE_", 1, 12, "WHITE"}, Case{"ABC_#2=OAK", 1, 2, "OAK"},
          Case{"ABC_#=WHITE", 0, 0, ""}, Case{"ABC#1=W", 0, 0, ""}, Case{"ABC_#1W", 0, 0, ""},
          Case{"ABC_1=W", 0, 0, ""}, Case{"A_#1234567=W", 1, 1234567, "W"},
          Case{"A_#12345678=W", 0, 0, ""}, Case{"A_#1x=W", 0, 0, ""}, Case{"A_#3=", 1, 3, ""},
          Case{"A_#3=TOOLONGCODE_", 0, 0, ""}}) {
        SCOPED_TRACE(k.ref);
        int rank = -9;
        // Eight bytes hold seven characters and the zero, so the eleven characters of
        // "TOOLONGCODE" are refused outright instead of being cut to a code that might name
        // another choice.
        char code[8] = "?";
        EXPECT_EQ(REFERENCE_GetLinkedFinishCode(k.ref, &rank, code, sizeof code), k.result);
        if (k.result) {
            EXPECT_EQ(rank, k.rank);
            EXPECT_STREQ(code, k.code);
        }
        ELEMENT e;
        e.Init();
        e.SetReference(k.ref);
        char wide[32];
        // SetReference keeps the marker flag in step with the text. The expected value comes from
        // a second parse into 32 bytes and not from k.result, because "A_#3=TOOLONGCODE_" fails
        // only for want of room in the small buffer. The null rank shows that this output is
        // optional.
        EXPECT_EQ((int(e.flags) & ELEMF_CHOICE_MARKER) != 0,
                  REFERENCE_GetLinkedFinishCode(k.ref, nullptr, wide, sizeof wide) == 1);
    }
    EXPECT_EQ(REFERENCE_GetLinkedFinishCode(nullptr, nullptr, nullptr, 0), 0);
}

TEST(ElementRecord, HandingLinksAndOtherHands) {
    ELEMENT g, d, n;
    for (ELEMENT* e : {&g, &d, &n}) {
        e->Init();
        e->width = 600;
        e->depth = 560;
        e->height = 720;
    }
    g.flags = ELEMF_LEFT;
    d.flags = ELEMF_RIGHT;
    EXPECT_STREQ(g.GetHandingText(), "G");
    EXPECT_STREQ(d.GetHandingText(), "D");
    EXPECT_STREQ(n.GetHandingText(), "");
    EXPECT_EQ(g.GetHandingNumber(), 1);
    EXPECT_EQ(d.GetHandingNumber(), 2);
    EXPECT_EQ(n.GetHandingNumber(), 0);
    // Two elements are each other's other hand only with opposite handing bits: an element is not
    // its own other hand, and one without handing has none. The relation has to hold from both
    // sides.
    EXPECT_EQ(g.IsOtherHandOf(d), 1);
    EXPECT_EQ(d.IsOtherHandOf(g), 1);
    EXPECT_EQ(g.IsOtherHandOf(g), 0);
    EXPECT_EQ(g.IsOtherHandOf(n), 0);
    // The finish choice must agree as well. Here d gets choice 3 while g keeps the -1 from Init,
    // so the pair no longer matches although the hands and dimensions still do.
    d.choice = 3;
    EXPECT_EQ(g.IsOtherHandOf(d), 0);

    ELEMENT linking, linked;
    linking.Init();
    linking.SetReference("KIT");
    linking.width = 900;
    // A dimension of -1 in the linking element means "take the linked article's own". After the
    // merge the width is 900 from the link, while depth 2 and height 3 stay.
    linking.depth = -1;
    linking.height = -1;
    linked.Init();
    linked.SetReference(std::string(30, 'x').c_str());
    linked.width = 1;
    linked.depth = 2;
    linked.height = 3;
    linked.MergeLink(linking);
    // The merged reference is the linking one, a point and the linked one, cut to the 31
    // characters the field can hold: "KIT." and 27 of the 30 x's.
    EXPECT_EQ(std::string(linked.reference), ("KIT." + std::string(30, 'x')).substr(0, 31));
    EXPECT_EQ(int(linked.flags) & ELEMF_LINK, ELEMF_LINK);
    EXPECT_EQ(int(linked.width), 900);
    EXPECT_EQ(int(linked.depth), 2);
    EXPECT_EQ(int(linked.height), 3);
}

// The fixture starts each test with category 0 holding two empty blocks, "A" at rank 0 and "B" at
// rank 1, neither with a finish type. Global element ranks therefore run through block A first and
// go on in block B. "BB" is the code by which AddElementToBlock finds the second block.
class Elements : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        Category("zero");
        Block(0, "A", 0x001C, -1, "BA");
        Block(0, "B", 0x001C, -1, "BB");
    }
};

TEST_F(Elements, TheIndexPutsTheLeftHandFirstAndSearchesFindByHanding) {
    Element(0, 0, "R2");
    Element(0, 0, "R1", ELEMF_RIGHT);
    Element(0, 1, "R1", ELEMF_LEFT);
    Element(0, 1, "r0");
    ASSERT_EQ(CTI1(c()), 1);
    EXPECT_TRUE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
    std::vector<std::string> order;
    for (int p = 0; p < 4; ++p) {
        ELEMENT e;
        int32_t rank = -1;
        ASSERT_EQ(c()->GetSortedElement(p, &e, &rank, 0), 1);
        order.push_back(Ref(e) + e.GetHandingText() + std::to_string(rank));
    }
    // Each string is reference, hand and global rank, so "R1G2" is the left-hand R1 at rank 2. The
    // order ignores case, since r0 comes before R1, and puts the left hand before the right
    // although the right one was added earlier.
    EXPECT_EQ(order, (std::vector<std::string>{"r03", "R1G2", "R1D1", "R20"}));

    ELEMENT found;
    int32_t position = -1;
    // The return value is the element's global rank, while the last output but one gives its place
    // in the sorted index. The right-hand R1 has rank 1 but sits at position 2.
    EXPECT_EQ(c()->BSearchUserRef("R1", ELEMF_RIGHT, -1, -1, &found, &position, 0), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(c()->BSearchUserRef("r1", ELEMF_LEFT, -1, -1, &found, &position, 0), 2);
    // Without handing bits either hand will do, and the left one answers because the index has it
    // first. With a bit given, only that hand matches.
    EXPECT_EQ(c()->BSearchUserRef("R1", 0, -1, -1, nullptr, nullptr, 0), 2);
    EXPECT_EQ(c()->BSearchUserRef("R3", 0, -1, -1, nullptr, nullptr, 0), -1);
    EXPECT_EQ(c()->BSearchUserRef("R1", ELEMF_LINK, 0, 0, nullptr, nullptr, 0), -1);

    int32_t rank = -1;
    // This search reports success as 1 or 0 and gives the rank through the pointer, resetting it
    // to -1 on a miss. BSearchUserRef returns the rank itself, so a result of 0 is a hit there and
    // a miss here.
    EXPECT_EQ(CATALOG_BSearchFirstRef(c(), "R2", &rank, &position), 1);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(CATALOG_BSearchFirstRef(c(), "NONE", &rank, &position), 0);
    EXPECT_EQ(rank, -1);
}

TEST_F(Elements, ALinkIsFoundOnlyForItsOwnBlock) {
    ELEMENT link = MakeElement("KIT", ELEMF_LINK);
    link.linkCategory = 0;
    link.linkRank = 0;
    ASSERT_EQ(D2050(c(), &link, 0, 1), 1);
    // A link is identified by its reference together with the category and block it points to. The
    // same reference with block 1, or asked for without the link bit, is a miss, so links and
    // ordinary elements do not answer for each other.
    EXPECT_EQ(c()->BSearchUserRef("KIT", ELEMF_LINK, 0, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c()->BSearchUserRef("KIT", ELEMF_LINK, 0, 1, nullptr, nullptr, 0), -1);
    EXPECT_EQ(c()->BSearchUserRef("KIT", 0, -1, -1, nullptr, nullptr, 0), -1);
}

TEST_F(Elements, AMissOnAFileCatalogueIsAMissAsInMemory) {
    Element(0, 0, "B");
    Element(0, 0, "A");
    const std::string path = Slash(testsupport::MakeTestFolder("elements")) + "elements.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    CatalogPtr lazy = Blank();
    HFILE file = lazy->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(file, 0);
    // B was added first, so A has rank 1 and B rank 0. The index order A, B differs from the
    // storage order, and a search that mistook an index position for a rank would return the two
    // numbers swapped.
    EXPECT_EQ(lazy->BSearchUserRef("A", 0, -1, -1, nullptr, nullptr, file), 1);
    EXPECT_EQ(lazy->BSearchUserRef("B", 0, -1, -1, nullptr, nullptr, file), 0);
    // A reference that is not there is not looked for element by element.
    EXPECT_EQ(lazy->BSearchUserRef("AB", 0, -1, -1, nullptr, nullptr, file), -1);
    // "AB" falls between the two entries and "C" behind the last, so the search is seen to end
    // both inside the index and at its end.
    EXPECT_EQ(lazy->BSearchUserRef("C", 0, -1, -1, nullptr, nullptr, file), -1);
    lazy->CloseOnDemand(&file);

    // An index in the wrong order finds what the halving finds, in memory as on file.
    for (int j = 0; j < 2; ++j)
        Put16(c()->UseList(kCatListElements)->UseItem(j), 50, j);
    // The entries now read B, A, and halving for "A" goes the wrong way. The answer -1 although A
    // exists shows that no scan follows a miss while the index counts as valid, so whoever changes
    // references must rebuild the index or clear its flag.
    EXPECT_EQ(c()->BSearchUserRef("A", 0, -1, -1, nullptr, nullptr, 0), -1);
}

// Elements added one by one keep the index the whole sort would make, equal references of
// one handing or of the two hands included; other mixes fall back to the whole sort.
TEST_F(Elements, AddedElementsKeepTheIndexTheWholeSortMakes) {
    // "A10" and "a10", "C" and "c" are equal for the index, and the empty reference is a key like
    // the others. Ten keys for up to 300 elements make runs of equal references frequent, which is
    // where the place of an insertion matters.
    const char* pool[] = {"A10", "a10", "B2", "b20", "C", "c", "D7", "", "E", "Z9"};
    const uint16_t hands[] = {0, ELEMF_LEFT, ELEMF_RIGHT};
    auto index = [&] {
        std::vector<int32_t> v;
        const LIST* l = c()->UseList(kCatListElements);
        for (int j = 0; j < l->count; ++j) {
            int32_t entry = 0;
            // The index has no list of its own: the four bytes at offset 50 of the j-th element
            // record are the j-th entry of the sorted order and say nothing about element j
            // itself. memcpy reads them without asking for alignment.
            std::memcpy(&entry, static_cast<const char*>(l->UseItem(j)) + 50, sizeof entry);
            v.push_back(entry);
        }
        return v;
    };
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // The standard fixes the sequence of mt19937 for a given seed, and plain remainders are
        // used in place of the library's distributions, whose results may differ between
        // implementations. A seed and step from a failure message can thus be run again elsewhere.
        std::mt19937 random(seed);
        // Each seed starts from an empty list. The first call removes the first element of block
        // 0, and once that block is empty the second call does the same for block 1.
        while (c()->UseList(kCatListElements)->count > 0)
            ASSERT_EQ(D2054(c(), 0, 0, 0, 1) || D2054(c(), 0, 1, 0, 1), 1);
        for (int step = 0; step < 300; ++step) {
            // Seeds 1 and 2 keep each reference to one handing or to the two hands, which the
            // insertion places; seeds 3 and 4 mix no handing with one hand, which falls back
            // to the whole sort. (No handing beside both hands is no strict order: the sort
            // may order such equal references differently whenever anything is added.)
            const char* ref = pool[random() % std::size(pool)];
            // The low bit of the first character picks the side. Upper and lower case differ by
            // 32, so "A10" and "a10" (65 and 97) both get the left hand, and "B2" and "b20" the
            // right. Equal references therefore never carry both hands in seeds 3 and 4, only one
            // hand or none.
            const uint16_t side = (ref[0] & 1) ? ELEMF_LEFT : ELEMF_RIGHT;
            uint16_t hand = hands[random() % 3] ? side : 0;
            // For an odd first character the hand is left or right at random; for an even one, the
            // empty reference included, there is none. No handing and a hand thus never meet on
            // one reference.
            if (seed <= 2)
                hand = (ref[0] & 1) ? (random() % 2 ? ELEMF_LEFT : ELEMF_RIGHT) : 0;
            ELEMENT e = MakeElement(ref, hand);
            const int rank = int(random() % 2);
            // The count is taken before the insertion, so that the random index below runs from 0
            // to count, where count means behind the last element.
            const int count = CATALOG_BlockElementCount(c(), CATALOG_BlockRank(c(), 0, rank), 0);
            if (random() % 2)
                ASSERT_EQ(D2050(c(), &e, 0, rank), 1);
            else
                ASSERT_EQ(D2051(c(), &e, 0, rank, int(random() % unsigned(count + 1))), 1);
            ASSERT_TRUE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
            // The order kept by the insertion has to be copied out before CTI1 sorts, because the
            // sort writes its result into the same bytes.
            const std::vector<int32_t> kept = index();
            ASSERT_EQ(CTI1(c()), 1);
            ASSERT_EQ(kept, index()) << "seed " << seed << " step " << step;
        }
    }
}

TEST_F(Elements, FlatEditsAndRanks) {
    Element(0, 0, "A0");
    Element(0, 1, "B0");
    ELEMENT e = MakeElement("B1");
    EXPECT_EQ(D2051(c(), &e, 0, 1, 0), 1);
    EXPECT_EQ(Refs(0, 1), (std::vector<std::string>{"B1", "B0"}));
    e.SetReference("B2");
    EXPECT_EQ(D2052(c(), &e, 0, 1, 1), 1);
    EXPECT_EQ(Refs(0, 1), (std::vector<std::string>{"B1", "B2"}));
    // Replacing needs an existing element: the block holds indexes 0 and 1, so 2 is refused, where
    // an insertion could use it to append.
    EXPECT_EQ(D2052(c(), &e, 0, 1, 2), 0);
    EXPECT_EQ(D2053(c(), &e, 0, 2, 0), 0) << "no such block";
    EXPECT_EQ(D2053(c(), &e, 0x8000, 0, 0), 0);
    EXPECT_EQ(D2051(c(), &e, 0, 1, 5), 0);

    int16_t cat = -1, rank = -1, index = -1;
    // Global ranks count through the blocks in order: A0 is 0, B1 is 1 and B2 is 2, so rank 2
    // splits into category 0, block 1, index 1. GetElementRank below goes the other way and gives
    // -1 for a place that does not exist.
    EXPECT_EQ(c()->EltFromRank(2, &cat, &rank, &index), 1);
    EXPECT_EQ(cat, 0);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(CTEL11(c(), 0, nullptr, nullptr, &index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(c()->EltFromRank(3, &cat, &rank, &index), 0);
    EXPECT_EQ(c()->EltFromRank(-1, &cat, &rank, &index), 0);
    EXPECT_EQ(c()->GetElementRank(0, 1, 1, 0), 2);
    EXPECT_EQ(c()->GetElementRank(0, 1, 2, 0), -1);
    EXPECT_EQ(c()->GetElementRank(1, 0, 0, 0), -1);

    // Removing nothing succeeds. Asking for two elements from index 1 of a block of two is refused
    // as a whole, without taking the one that is there, which is why removing both from index 0
    // still works afterwards.
    EXPECT_EQ(D2054(c(), 0, 1, 0, 0), 1);
    EXPECT_EQ(D2054(c(), 0, 1, 1, 2), 0);
    EXPECT_EQ(D2054(c(), 0, 1, 0, 2), 1);
    EXPECT_TRUE(Refs(0, 1).empty());

    // The third argument is the handing number, with 2 for the right hand as in GetHandingNumber.
    // An unknown block code gives -1 and not 0.
    EXPECT_EQ(c()->AddElementToBlock("BB", "NEW", 2, 1, 2, 3, 450), 1);
    ELEMENT added = ElementAt(0, 1, 0);
    EXPECT_EQ(Ref(added), "NEW");
    EXPECT_EQ(int(added.flags) & (ELEMF_LEFT | ELEMF_RIGHT), ELEMF_RIGHT);
    EXPECT_EQ(int(added.price), 450);
    EXPECT_EQ(c()->AddElementToBlock("NOPE", "X", 0, 0, 0, 0, 0), -1);
}

TEST_F(Elements, MovingAnElementWithinAndBetweenBlocks) {
    for (const char* r : {"a", "b", "c", "d"})
        Element(0, 0, r);
    // The target index counts in the list after the element has been taken out. Moving "a" from 0
    // to 2 leaves b, c, d and puts it before d; counted in the old list, it would land before c.
    ASSERT_EQ(CATALOG_MoveElement(c(), 0, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"b", "c", "a", "d"}));
    ASSERT_EQ(CATALOG_MoveElement(c(), 0, 0, 3, 0, 0, 0), 1);
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"d", "b", "c", "a"}));
    ASSERT_EQ(CATALOG_MoveElement(c(), 0, 0, 1, 0, 1, 0), 1);
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"d", "c", "a"}));
    EXPECT_EQ(Refs(0, 1), (std::vector<std::string>{"b"}));
    EXPECT_EQ(CATALOG_MoveElement(c(), 0, 0, 5, 0, 1, 0), 0);
    // The target is past the end of block 1. The move must fail before the element leaves its
    // source, or it would be lost; the size of 3 below confirms that it stays.
    EXPECT_EQ(CATALOG_MoveElement(c(), 0, 0, 0, 0, 1, 5), 0);
    EXPECT_EQ(Refs(0, 0).size(), 3u);
}

TEST_F(Elements, HandingGenerationAndItsUndo) {
    for (const char* r : {"E1", "E2", "E3"})
        Element(0, 0, r, 0, 600);
    ASSERT_EQ(CTGBFH1(c(), 0, 0), 1);
    // Each element without handing turns into a left one with its right-hand copy directly behind
    // it, so a pair stays together. CTRBFH1 relies on the handing to fold the pairs back into one
    // element without a hand.
    EXPECT_EQ(Refs(0, 0),
              (std::vector<std::string>{"E1/G", "E1/D", "E2/G", "E2/D", "E3/G", "E3/D"}));
    EXPECT_EQ(CTGBFH1(c(), 0, 0), 1) << "handed elements are left alone";
    EXPECT_EQ(Refs(0, 0).size(), 6u);
    CTRBFH1(c(), 0, 0);
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"E1", "E2", "E3"}));
    EXPECT_EQ(CTGBFH1(c(), 0x8000, 0), 0);
    EXPECT_EQ(CTGBFH1(c(), 1, 0), 0);
    EXPECT_EQ(CTGBFH1(c(), 0, 7), 0);
}

TEST_F(BlockCatalogue, HandedCopiesTakeTheirLeftHandsPriceRows) {
    Category("zero");
    const int n = Block(0, "P", 0x0300);
    const int m = Model("M", 0);
    Element(0, 0, "E1");
    // The insertion of an element gives it a row in every model's price list.
    ASSERT_EQ(Rows(24, m).size(), 1u);
    Element(0, 0, "E2");
    Element(0, 0, "E3");
    // Rows are matched to elements by global rank, and SetRows numbers them upwards from 100. Each
    // generated copy must insert a row as well: if only the elements were doubled, E1's right hand
    // would read 101, the price of E2.
    SetRows(24, m, 3, 100);
    ASSERT_EQ(CTGBFH1(c(), 0, 0), 1);
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 100, 101, 101, 102, 102}));
    (void)n;
}

TEST_F(BlockCatalogue, CopyingPriceRowsToTheLastElement) {
    Category("zero");
    const int n = Block(0, "P", 0x0300);
    Element(0, 0, "E1");
    Element(0, 0, "E2");
    Element(0, 0, "E3");
    const int m = Model("M", 0);
    SetRows(24, m, 3, 100);
    // The first three numbers after the catalogue name the source element, the last three the
    // target, where index -1 stands for the last element. Row 2 therefore changes from 102 to 100.
    ASSERT_EQ(CTCEP1(c(), 0, 0, 0, 0, 0, -1), 1);
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 101, 100}));
    // Only between priced blocks.
    BLOCK b = BlockAt(n);
    // With these flags the block is no longer priced per model. The next call still reports
    // success but must not copy, or row 0 would turn into 101. Only a block that does not exist
    // makes the call fail.
    b.flags = 0x001C;
    SetBlock(n, b);
    ASSERT_EQ(CTCEP1(c(), 0, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(Rows(24, m), (std::vector<int32_t>{100, 101, 100}));
    EXPECT_EQ(CTCEP1(c(), 0, 1, 0, 0, 0, 0), 0);
}

TEST_F(BlockCatalogue, FinishGenerationMakesOneElementPerChoiceAndInterleavesHands) {
    Category("zero");
    const int oak = Choice("OAK", 0), ash = Choice("ASH", 0);
    const int joined = FinishType({int16_t(oak), int16_t(ash)});
    const int glued = FinishType({int16_t(oak)}, 0x04);
    Block(0, "H", 0x001C, joined);
    Block(0, "O", 0x001C, joined);
    Block(0, "N", 0x001C, glued);
    Block(0, "none");
    Element(0, 0, "H1", ELEMF_LEFT);
    Element(0, 0, "H1", ELEMF_RIGHT);
    ASSERT_EQ(CTGBFF1(c(), 0, 0), 1);
    // Copying element by element gives OAK/G, ASH/G, OAK/D, ASH/D. The elements are then
    // rearranged so that the two hands of each finish stand side by side, as the other handing
    // functions expect to find them.
    EXPECT_EQ(Refs(0, 0),
              (std::vector<std::string>{"H1_OAK/G", "H1_OAK/D", "H1_ASH/G", "H1_ASH/D"}));
    ELEMENT e = ElementAt(0, 0, 2);
    EXPECT_EQ(int(e.choice), ash);
    EXPECT_TRUE(int(e.flags) & ELEMF_FOR_CHOICE);
    // Already made for a choice: nothing more.
    ASSERT_EQ(CTGBFF1(c(), 0, 0), 1);
    EXPECT_EQ(Refs(0, 0).size(), 4u);

    // An odd count makes the copies and moves nothing.
    Element(0, 1, "O1", ELEMF_LEFT);
    Element(0, 1, "O2", ELEMF_LEFT);
    Element(0, 1, "O3", ELEMF_RIGHT);
    ASSERT_EQ(CTGBFF1(c(), 0, 1), 1);
    // Three elements cannot all be left and right pairs, so the copies stay in the order they were
    // made, both finishes of O1 first.
    EXPECT_EQ(Refs(0, 1), (std::vector<std::string>{"O1_OAK/G", "O1_ASH/G", "O2_OAK/G", "O2_ASH/G",
                                                    "O3_OAK/D", "O3_ASH/D"}));
    // A finish type whose code is glued to the reference.
    Element(0, 2, "N1");
    ASSERT_EQ(CTGBFF1(c(), 0, 2), 1);
    // The 0x04 type joins the code without an underscore. It has a single choice, so the one
    // element is replaced by its finish version and the count stays the same.
    EXPECT_EQ(Refs(0, 2), (std::vector<std::string>{"N1OAK"}));
    EXPECT_EQ(CTGBFF1(c(), 0, 3), 0) << "no finish type";
}

TEST_F(BlockCatalogue, FinishGenerationTakesAChoicesOwnReference) {
    c()->optionFlags |= CATOPT_CHOICE_VARIANTS;
    Category("zero");
    const int oak = Choice("OAK", 0x80);
    const int type = FinishType({int16_t(oak)});
    Block(0, "B", 0x0100, type);
    Element(0, 0, "E1");
    Element(0, 0, "E2");
    SetRows(21, oak, 2, 0);
    LIST prices = Prices(21, oak);
    // The text written below starts at byte 4 of a row, behind the price. This check makes sure
    // the rows are the 32-byte kind with room for it; with four-byte rows the copy would run over
    // the following memory.
    ASSERT_EQ(prices.itemSize, 32);
    std::strcpy(static_cast<char*>(prices.UseItem(1)) + 4, "OWN-E2");
    ASSERT_EQ(CTGBFF1(c(), 0, 0), 1);
    // Row 1 belongs to the element of rank 1, so E2 takes the choice's own text. E1, whose row was
    // given none, falls back to its reference joined with the choice's code.
    EXPECT_EQ(Refs(0, 0), (std::vector<std::string>{"E1_OAK", "OWN-E2"}));
}

TEST_F(Elements, LinkedBlocksPresentTheLinkedArticles) {
    Element(0, 0, "A1", 0, 100, 200, 300);
    Element(0, 0, "", 0);
    Element(0, 0, "A3", 0, 1, 2, 3);
    ELEMENT link = MakeElement("KIT", ELEMF_LINK, 900, -1, -1);
    link.linkCategory = 0;
    link.linkRank = 0;
    ASSERT_EQ(D2050(c(), &link, 0, 1), 1);

    TLIST<ELEMENT> list;
    list.Create(8);
    int32_t first = -1;
    ASSERT_EQ(c()->GetElementsForObject(&list, 0, 1, &first, 0), 1);
    // The first element of block 1 has global rank 3, behind the three of block 0. The list holds
    // four entries, with the linked articles from index 1 on.
    EXPECT_EQ(first, 3);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(Ref(*list.Use(1)), "KIT.A1");
    // The link sets only the width, so each article that has a reference is shown 900 wide, while
    // A1 keeps its own depth of 200.
    EXPECT_EQ(int(list.Use(1)->width), 900);
    EXPECT_EQ(int(list.Use(1)->depth), 200);
    EXPECT_EQ(Ref(*list.Use(2)), "") << "an empty article stays as it is";
    EXPECT_EQ(Ref(*list.Use(3)), "KIT.A3");
    list.Destroy();

    ELEMENT e;
    // Through a link, the index counts the linked articles, so 2 reaches A3. The return value is
    // the index of the stored element, here the link itself at 0; in the plain block below it is
    // the article's own index, also after clamping 7 to 2.
    EXPECT_EQ(c()->GetBlockElement(&e, 0, 1, 2), 0);
    EXPECT_EQ(Ref(e), "KIT.A3");
    EXPECT_EQ(c()->GetBlockElement(&e, 0, 1, 9), 0) << "clamped to the last";
    EXPECT_EQ(c()->GetBlockElement(&e, 0, 1, 1), -1) << "an empty reference";
    EXPECT_EQ(c()->GetBlockElement(&e, 0, 0, 2), 2);
    EXPECT_EQ(c()->GetBlockElement(&e, 0, 0, 7), 2);
}

TEST_F(Elements, NearestDimensionsAndHandedTwins) {
    Element(0, 0, "S", ELEMF_LEFT, 300, 560, 720);
    Element(0, 0, "M", ELEMF_LEFT, 600, 560, 720);
    Element(0, 0, "M", ELEMF_RIGHT, 600, 560, 720);
    Element(0, 0, "L", 0, 900, 580, 720);
    struct Case {
        POINT3D want;
        int index;
    };
    // A wanted -1 leaves that axis open, and of equal candidates the later one wins, so {600, -1,
    // -1} gives index 2 and not 1. For 900 by 560 the answer is M at 600 by 560, although L is
    // only 20 too deep, so the smallest sum of differences is not what decides.
    for (Case k : {Case{{-1, -1, -1, 0}, 3}, Case{{600, -1, -1, 0}, 2}, Case{{350, 560, 720, 0}, 0},
                   Case{{900, 560, -1, 0}, 2}, Case{{2000, 580, 720, 0}, 3}}) {
        EXPECT_EQ(c()->GetElementNearestDims(0, 0, &k.want), k.index)
            << k.want.x << " " << k.want.y << " " << k.want.z;
    }
    EXPECT_EQ(c()->GetElementNearestDims(0, 1, nullptr), -1);
    POINT3D any{-1, -1, -1, 0};
    EXPECT_EQ(c()->GetElementNearestDims(0, 1, &any), -1);

    // The search starts from an element and returns the index of the one with the same reference
    // and the wanted hand, which may be the start itself. "S" exists only as a left hand, so
    // asking for its right one gives -1.
    EXPECT_EQ(c()->FindElementWithHanding(0, 0, 1, ELEMF_LEFT), 1);
    EXPECT_EQ(c()->FindElementWithHanding(0, 0, 1, ELEMF_RIGHT), 2);
    EXPECT_EQ(c()->FindElementWithHanding(0, 0, 0, ELEMF_RIGHT), -1);
    EXPECT_EQ(c()->FindElementWithHanding(0, 0, 3, 0), 3);
    EXPECT_EQ(c()->FindElementWithHanding(0, 0, 9, 0), -1);
}

TEST_F(Elements, BestElementForWantedDimensions) {
    const int oak = Choice("OAK", 0);
    BLOCK b = BlockAt(0);
    b.flags = BLOCKF_FIXED_DIMENSIONS;
    SetBlock(0, b);
    Element(0, 0, "", 0, 900, 560, 720);
    Element(0, 0, "W4", 0, 400, 560, 720);
    Element(0, 0, "W6", ELEMF_LEFT, 600, 560, 720);
    Element(0, 0, "W6", ELEMF_RIGHT, 600, 560, 720);
    Element(0, 0, "W8_#1=ASH", 0, 800, 560, 720);
    ELEMENT e;
    int16_t rank = -1, inCategory = -1, index = -1;
    // The smallest element that is at least as large as wanted is chosen. For 500 the 400 is too
    // small, and the two W6 at 600 beat W8 at 800; asking for the left hand settles their tie.
    POINT3D want{500, 560, 720, 0};
    EXPECT_EQ(c()->FindBestElement(0, &want, -1, -1, -1, 0, &e, &rank, &inCategory, &index, 0), 3)
        << "the later of two equal fits; the empty and the too small are skipped";
    EXPECT_EQ(Ref(e), "W6");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(
        c()->FindBestElement(0, &want, -1, -1, -1, ELEMF_LEFT, &e, nullptr, nullptr, &index, 0), 2);
    // At 700 only W8 is left, since the 900 wide element has an empty reference. Its marker names
    // ASH, so it is refused when the finish oak is given and accepted when none is.
    want.x = 700;
    EXPECT_EQ(c()->FindBestElement(0, &want, -1, -1, oak, 0, &e, nullptr, nullptr, nullptr, 0), -1)
        << "the only one large enough names another finish";
    EXPECT_EQ(c()->FindBestElement(0, &want, -1, -1, -1, 0, &e, nullptr, nullptr, nullptr, 0), 4);
    want.x = 1000;
    EXPECT_EQ(c()->FindBestElement(0, &want, -1, -1, -1, 0, &e, nullptr, nullptr, nullptr, 0), -1);
    // Blocks whose references are their code and a choice's code.
    b = BlockAt(1);
    b.flags2 = BLOCKF2_CHOICE_REFERENCES;
    b.flags = 0; // no dimension fixed
    SetBlock(1, b);
    // These four take the global ranks 5 to 8. A reference is matched as block code, choice code
    // and a "G" for the left hand before the underscore, so "BBOAKG_1" answers only the left-hand
    // search.
    Element(0, 1, "BBASH_1", 0, 600, 1, 1);
    Element(0, 1, "BBOAK_1", 0, 500, 1, 1);
    Element(0, 1, "BBOAKG_1", ELEMF_LEFT, 600, 1, 1);
    Element(0, 1, "BBOAK_2", 0, 600, 1, 1);
    want = POINT3D{600, -1, -1, 0};
    // The result is the 500 wide element at rank 6, although rank 8 has the wanted 600. With no
    // dimension fixed the size plays no part, and the first match is final.
    EXPECT_EQ(c()->FindBestElement(1, &want, oak, -1, -1, 0, &e, nullptr, nullptr, &index, 0), 6)
        << "the first of the choice ends the search";
    EXPECT_EQ(
        c()->FindBestElement(1, &want, oak, -1, -1, ELEMF_LEFT, &e, nullptr, nullptr, &index, 0),
        7);
}

// A scene stand-in for the element services that reach the scene.
struct FakeObject {
    int32_t element, block;
    uint16_t flags;
    char reference[32];
};
// The hooks are plain function pointers, and a lambda can become one only without captures, so the
// calls are counted in globals. They outlive a test, and a test that reads them sets them to zero
// first.
int g_exports = 0;
int g_destroyed = 0;
// The entries are matched to the members of the structure by position alone: read an object, write
// a changed copy, set up the scene, a further step that just succeeds, export, release. Reordering
// the structure means reordering these too.
const CATALOGSCENEHOOKS kHooks = {
    [](const void* object, int32_t* element, int32_t* block) {
        auto* o = static_cast<const FakeObject*>(object);
        *element = o->element;
        *block = o->block;
        return 1;
    },
    [](const void* object, void* copy, int32_t element, uint16_t flags, const char* reference) {
        auto* out = static_cast<FakeObject*>(copy);
        *out = *static_cast<const FakeObject*>(object);
        out->element = element;
        out->flags = flags;
        // At most 31 characters are written, so the last byte stays as copied from the source
        // object. That is zero in the objects built here, whose short initialisers clear the rest
        // of the array.
        std::strncpy(out->reference, reference, 31);
        return 1;
    },
    [](void* scene, CATALOG*, const char*) {
        // The scene record is zeroed memory of the documented size.
        for (int i = 0; i < kSceneRecordSize; ++i)
            if (static_cast<uint8_t*>(scene)[i] != 0) return 0;
        return 1;
    },
    [](void*, int) { return 1; },
    [](void*, CATALOG*, const char*, int32_t element, int flags, int, const char* file, int, int,
       const char*, int, int, int) {
        ++g_exports;
        // Success depends on the arguments, so a result of 1 proves that element 1, the object
        // flag 0x0100 and the file name came through. The call is counted before that, which tells
        // a refused export from one that never got here.
        return element == 1 && flags == 0x0100 && std::strcmp(file, "out.png") == 0 ? 1 : 0;
    },
    [](void*) { ++g_destroyed; },
};

// Opened on demand, a catalogue reads its cluster index from its file: the ranks its element
// searches give for the second block (its best element for a size, its first element, an
// element's other hand) are the same as in memory.
TEST_F(Elements, ElementRanksOfAFileCatalogueAreThoseInMemory) {
    for (int blk : {0, 1}) {
        BLOCK b = BlockAt(blk);
        b.flags = BLOCKF_FIXED_DIMENSIONS;
        SetBlock(blk, b);
    }
    Element(0, 0, "A4", 0, 400, 560, 720);
    Element(0, 0, "A6", 0, 600, 560, 720);
    Element(0, 1, "B12", 0, 1200, 650, 38);
    Element(0, 1, "B18", 0, 1800, 650, 38);
    Element(0, 1, "B24", 0, 2400, 650, 38);
    Element(0, 1, "H6", ELEMF_LEFT, 600, 650, 38);
    Element(0, 1, "H6", ELEMF_RIGHT, 600, 650, 38);
    // The hooks are shared by the whole process. The former ones are put back below, because the
    // scene services test begins by checking what happens when none are installed.
    const CATALOGSCENEHOOKS* formerHooks = CATALOG_SetSceneHooks(&kHooks);
    struct Found {
        int global = -1;
        // Everything starts at -1, so an output that a search fails to write differs from the
        // expected ranks and cannot pass as a valid 0.
        int16_t rank = -1, inCategory = -1, index = -1;
        std::string reference;
        int32_t firstOfBlock = -1, otherHand = -1;
    };
    auto find = [this](CATALOG* c, HFILE file) {
        Found f;
        ELEMENT e;
        const POINT3D want{1850, 650, 38, 0};
        f.global = c->FindBestElement(1, &want, -1, -1, -1, 0, &e, &f.rank, &f.inCategory,
                                      &f.index, file);
        if (f.global >= 0) f.reference = Ref(e);
        LIST elements;
        elements.Create(4, int(sizeof(ELEMENT)));
        c->GetElementsForObject(&elements, 0, 1, &f.firstOfBlock, file);
        elements.Destroy();
        // The left H6 is the fourth element of block 1, hence first rank plus 3: 2 + 3 = 5. Its
        // right hand follows at 6. If the first rank came out wrong, this start would be wrong
        // too.
        FakeObject left{f.firstOfBlock + 3, 1, ELEMF_LEFT, "H6"}, copy{};
        if (c->FindOtherHandElement(&left, &copy, file) == 1) f.otherHand = copy.element;
        return f;
    };
    const Found inMemory = find(c(), 0);
    // The wanted width of 1850 rules out B12 and B18, so B24 is found. It has index 2 in its
    // block, and the two elements of block 0 before it make 4. In the first block both numbers
    // would agree and a forgotten offset would not show.
    EXPECT_EQ(inMemory.global, 4);
    EXPECT_EQ(inMemory.reference, "B24");
    EXPECT_EQ(inMemory.index, 2);
    EXPECT_EQ(inMemory.inCategory, 4);
    EXPECT_EQ(inMemory.firstOfBlock, 2);
    EXPECT_EQ(inMemory.otherHand, 6);

    const std::string path = Slash(testsupport::MakeTestFolder("ranks")) + "ranks.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    CatalogPtr lazy = Blank();
    HFILE file = lazy->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(file, 0);
    const Found onFile = find(lazy.get(), file);
    lazy->CloseOnDemand(&file);
    CATALOG_SetSceneHooks(formerHooks);
    EXPECT_EQ(onFile.global, inMemory.global);
    EXPECT_EQ(onFile.reference, inMemory.reference);
    EXPECT_EQ(onFile.rank, inMemory.rank);
    EXPECT_EQ(onFile.inCategory, inMemory.inCategory);
    EXPECT_EQ(onFile.firstOfBlock, inMemory.firstOfBlock);
    EXPECT_EQ(onFile.otherHand, inMemory.otherHand);
}

TEST_F(Elements, SceneServicesGoThroughTheInstalledHooks) {
    Element(0, 0, "W6", ELEMF_LEFT, 600, 560, 720);
    Element(0, 0, "W6", ELEMF_RIGHT, 600, 560, 720);
    FakeObject object{0, 0, ELEMF_LEFT, "W6"}, copy{};
    EXPECT_EQ(c()->FindOtherHandElement(&object, &copy, 0), 0) << "no hooks: no scene";
    EXPECT_EQ(c()->ExportElementImage("cat", 1, 1, 0, "out.png", 10, 10, "0,0,0", 0, 0, 0), 0);
    CATALOG_SetSceneHooks(&kHooks);
    ASSERT_EQ(c()->FindOtherHandElement(&object, &copy, 0), 1);
    EXPECT_EQ(int(copy.element), 1);
    EXPECT_EQ(int(copy.flags), ELEMF_RIGHT);
    EXPECT_STREQ(copy.reference, "W6");
    object.element = 1;
    ASSERT_EQ(c()->FindOtherHandElement(&object, &copy, 0), 1);
    EXPECT_EQ(int(copy.element), 0);
    // Block 1 has no elements, so there is nothing to pair with and the search fails without an
    // object to copy.
    object.block = 1;
    EXPECT_EQ(c()->FindOtherHandElement(&object, &copy, 0), 0);
    g_exports = g_destroyed = 0;
    EXPECT_EQ(c()->ExportElementImage("cat", 1, 1, 0, "out.png", 10, 10, "0,0,0", 0, 0, 0), 1);
    // Only the third argument differs from the call before: without it the object flag does not
    // reach the hook, which then returns 0. The scene must be released on this failing path too,
    // hence two releases for two exports.
    EXPECT_EQ(c()->ExportElementImage("cat", 1, 0, 0, "out.png", 10, 10, "0,0,0", 0, 0, 0), 0);
    EXPECT_EQ(g_exports, 2);
    EXPECT_EQ(g_destroyed, 2) << "every scene is released";
}

TEST_F(Elements, ElementModelPrices) {
    BLOCK b = BlockAt(0);
    b.flags = 0x0300;
    SetBlock(0, b);
    Element(0, 0, "A");
    Element(0, 0, "B");
    const int m = Model("M", 0);
    SetRows(24, m, 2, kNoPrice);
    LIST prices = Prices(24, m);
    const int32_t priced = 500;
    // The LIST from Prices is a local value, but its items are the catalogue's own rows, so
    // writing through UseItem changes the price that the next calls read.
    std::memcpy(prices.UseItem(1), &priced, 4);
    EXPECT_EQ(c()->ElementHasModelPrice(0, 0, m, 0), 0);
    EXPECT_EQ(c()->ElementHasModelPrice(0, 1, m, 0), 1);
    // Index 2 lies behind the last element and counts as having no price. Block 1 is empty, yet
    // answers 1, because a block that is not priced per model is decided before its elements are
    // looked at.
    EXPECT_EQ(c()->ElementHasModelPrice(0, 2, m, 0), 0);
    EXPECT_EQ(c()->ElementHasModelPrice(1, 0, m, 0), 1) << "not priced per model";
}

// Copies and references in the tables layer.
TEST_F(Elements, LinkFieldsCountOnlyWithTheLinkBit) {
    ELEMENT plain = MakeElement("P");
    plain.linkCategory = 0;
    plain.linkRank = 0; // stale values without the link bit
    ASSERT_EQ(D2050(c(), &plain, 0, 1), 1);
    ELEMENT link = MakeElement("L", ELEMF_LINK);
    link.linkCategory = 0;
    link.linkRank = 0;
    ASSERT_EQ(D2050(c(), &link, 0, 1), 1);
    // The new category goes in at position 0 and pushes the old one to 1. The link has to follow
    // its target from category 0 to 1, or it would point into the new category.
    Category("first", "", 0);
    EXPECT_EQ(int(ElementAt(1, 1, 0).linkCategory), 0) << "not a link: left alone";
    EXPECT_EQ(int(ElementAt(1, 1, 1).linkCategory), 1);
    // This deletes the block the link points to, and block B moves up to rank 0. The link must not
    // slide on to whatever now has that rank, so its rank becomes -1 and its link bit is cleared,
    // while the plain element keeps its 0.
    ASSERT_EQ(D2044(c(), 1, 0), 1);
    EXPECT_EQ(int(ElementAt(1, 0, 0).linkRank), 0);
    EXPECT_EQ(int(ElementAt(1, 0, 1).linkRank), -1);
    EXPECT_EQ(int(ElementAt(1, 0, 1).flags) & ELEMF_LINK, 0);
}

TEST_F(Elements, GeneratedReferencesInTheUserScriptCategoryKeepTheirStem) {
    Element(0, 0, "AB_12");
    Element(0, 0, "_X_1");
    const int scripts = Category("@User scripts", "U_S_");
    Block(scripts, "copy");
    const int target = CATALOG_BlockRank(c(), scripts, 0);
    const int source = CATALOG_BlockRank(c(), 0, 0);
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, target, 0, c(), source, 0, 2, 1), 1);
    // In this category the part from the last underscore on is replaced by the new number: "AB_12"
    // becomes "AB_0". In "_X_1" the leading underscore belongs to the stem and stays.
    EXPECT_EQ(Refs(scripts, 0), (std::vector<std::string>{"AB_0", "_X_0"}));
    // Position -1 appends, so the copy is the last element of the block.
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, source, -1, c(), source, 0, 1, 1), 1);
    EXPECT_EQ(Refs(0, 0).back(), "AB_12_0") << "elsewhere the whole reference stays";
}

} // namespace

namespace {

TEST_F(BlockCatalogue, CopiedElementsCarryTheirPriceRowsWithFlagBitOne) {
    Category("zero");
    const int n = Block(0, "P", 0x0300);
    Element(0, 0, "E1");
    Element(0, 0, "E2");
    const int m = Model("M", 0);
    // Rows for the two elements and for the copies to come (insertions may add their own).
    SetRows(24, m, 4, 100);
    // The last argument is a set of bits, and the value 2 in it makes the price rows travel with
    // the elements. Element 0 is copied to index 2, whose row changes from 102 to the source's
    // 100.
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, n, 2, c(), n, 0, 1, 1 | 2), 1);
    EXPECT_EQ(Rows(24, m)[2], 100) << "the copy's row is its source's";
    ASSERT_EQ(CATALOG::CopyItemsInCluster(c(), 15, n, 3, c(), n, 1, 1, 1), 1);
    EXPECT_NE(Rows(24, m)[3], 101) << "without bit 1 the rows stay as they were";
    EXPECT_EQ(Refs(0, 0).size(), 4u);
}

TEST_F(Elements, ArticleImagesThroughTheSpool) {
    Element(0, 0, "W6", 0, 600, 560, 720);
    Element(0, 0, "W9", 0, 900, 560, 720);
    const std::string folder = testsupport::MakeTestFolder("articles");
    // The spool is shared state outside the fixture, so it is emptied before the test and again at
    // the end; a catalogue left loaded could otherwise answer for the name "kit" in place of the
    // file saved here.
    ResetSpool();
    UseCatalogueFolder(folder);
    ASSERT_EQ(c()->Save((Slash(folder) + "kit.cat").c_str()), 1);
    CATALOG_SetSceneHooks(&kHooks);
    g_exports = 0;
    // W9 is the element of rank 1, the one the export hook accepts. The 0 therefore comes from the
    // hook missing the object flag, and the count of 1 shows that the article was found.
    EXPECT_EQ(CATALOG_ExportArticleImage("kit", "W9", 0, 0, 0, "out.png", 10, 10, "0,0,0", 0, 0, 0), 0)
        << "found, exported as an element without the object flag";
    EXPECT_EQ(g_exports, 1);
    EXPECT_EQ(CATALOG_ExportArticleImage("kit", "W9", 0, 1, 0, "out.png", 10, 10, "0,0,0", 0, 0, 0), 1)
        << "the object flag reaches the object";
    EXPECT_EQ(g_exports, 2);
    // The handing bits choose the article: W9 has none, so a left or right one is not there.
    EXPECT_EQ(CATALOG_ExportArticleImage("kit", "W9", ELEMF_LEFT, 1, 0, "out.png", 10, 10, "", 0, 0, 0), 0);
    EXPECT_EQ(CATALOG_ExportArticleImage("kit", "W9", ELEMF_RIGHT, 1, 0, "out.png", 10, 10, "", 0, 0, 0), 0);
    EXPECT_EQ(CATALOG_ExportArticleImage("kit", "NONE", 0, 1, 0, "out.png", 10, 10, "", 0, 0, 0), 0);
    EXPECT_EQ(CATALOG_ExportArticleImage("nokit", "W9", 0, 1, 0, "out.png", 10, 10, "", 0, 0, 0), 0);
    // The count has not moved: a wrong hand, an unknown reference and an unknown catalogue are all
    // turned down before any export is tried.
    EXPECT_EQ(g_exports, 2);
    ResetSpool();
}

} // namespace

namespace {

TEST_F(Elements, TheIndexIsDroppedByEditsOutsideTheFlatExportsAndKeptByThem) {
    Element(0, 0, "B");
    Element(0, 0, "C");
    ASSERT_TRUE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
    // An insertion through the tables layer leaves the index behind: searches scan instead.
    ELEMENT a = MakeElement("A");
    // Inserting at the front shifts B from rank 0 to 1 and C from 1 to 2, so the stored entries
    // would name the wrong elements. Clearing the flag makes the searches below scan, and they
    // find A at 0 and C at 2.
    ASSERT_EQ(c()->InsertItemInCluster(15, &a, CATALOG_BlockRank(c(), 0, 0), 0), 1);
    EXPECT_FALSE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
    EXPECT_EQ(c()->BSearchUserRef("A", 0, -1, -1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c()->BSearchUserRef("C", 0, -1, -1, nullptr, nullptr, 0), 2);
    // The flat edits rebuild it.
    ELEMENT d = MakeElement("D");
    // D takes the place of A, so the rebuilt index must hold the new reference and have lost the
    // old one. The removal afterwards shifts C from rank 2 to 1, which the last searches check.
    ASSERT_EQ(D2052(c(), &d, 0, 0, 0), 1);
    EXPECT_TRUE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
    EXPECT_EQ(c()->BSearchUserRef("D", 0, -1, -1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c()->BSearchUserRef("A", 0, -1, -1, nullptr, nullptr, 0), -1);
    ASSERT_EQ(D2054(c(), 0, 0, 0, 1), 1);
    EXPECT_TRUE(c()->optionFlags & CATOPT_REFERENCES_INDEXED);
    EXPECT_EQ(c()->BSearchUserRef("C", 0, -1, -1, nullptr, nullptr, 0), 1);
    EXPECT_EQ(c()->BSearchUserRef("D", 0, -1, -1, nullptr, nullptr, 0), -1);
}

} // namespace
