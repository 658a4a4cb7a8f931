// Block choices and block finish types: which finish types offer a choice, the checks and
// questions of their editing, moves with every reference renumbered, generic finish types and
// copies between catalogues.
#include "test_catalog_variant.h"

#include "engine/base/hooks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_price.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cattest;

namespace {

// These tests drive block choices and finish types through the engine's calls and read the lists
// back by rank. Message boxes go to a recorder that stores the text and returns the answer a test
// has chosen, so a refusal, a cancelled question and a confirmed one can be told apart without a
// user. The fixture installs the recorder for the length of one test and resets the stored boxes
// and the answer first, because both are globals shared by the tests. Calls that must leave the
// catalogue alone are checked by comparing a byte snapshot of its lists before and after.
struct Box {
    std::string text, caption;
    unsigned style;
};
std::vector<Box> g_boxes;
// Returned as the pressed button for the boxes that follow; a test sets it before the call whose
// question it wants to answer.
int g_answer = orvex::kIdOk;

// The strings are copied because a caller's buffer need not outlive the call, and null becomes
// empty because a std::string cannot be built from a null pointer.
int RecordBox(const char* text, const char* caption, unsigned style) {
    g_boxes.push_back({text ? text : "", caption ? caption : "", style});
    return g_answer;
}

class Choices : public PricedCatalogue {
  protected:
    void SetUp() override {
        PricedCatalogue::SetUp();
        g_boxes.clear();
        g_answer = orvex::kIdOk;
        // Installed last, so that boxes and answer are already in their starting state when the
        // first message can arrive.
        orvex::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override {
        // The hook is global and would outlast the fixture, so it is taken out before the base
        // class tears the catalogue down.
        orvex::SetMessageBoxHook(nullptr);
        PricedCatalogue::TearDown();
    }

    // Gives a copy of the record: a change to it reaches the catalogue when the test writes it
    // back, as with CTBC3. The return value is checked with EXPECT, which does not stop the test,
    // so the rank has to exist.
    BLOCKCHOICE Read(int rank) {
        BLOCKCHOICE b;
        EXPECT_EQ(CTBC4(c(), &b, rank), 1);
        return b;
    }
    // The cluster of a finish type holds 16-bit ranks into the choice list, in the order the
    // choices are offered. The loop also accepts a null pointer, so a finish type without choices
    // gives an empty vector.
    std::vector<int> FinishesOf(int type) {
        std::vector<int> out;
        int32_t n = 0;
        const auto* items = static_cast<const int16_t*>(
            c()->UseVList(kCatListBlockFinishTypeChoices)->UseCluster(type, &n));
        for (int i = 0; items && i < n; ++i) {
            int16_t v;
            // Copied out byte by byte, so the packed items need no particular alignment.
            std::memcpy(&v, items + i, 2);
            out.push_back(v);
        }
        return out;
    }
    // Turned into a vector so that EXPECT_EQ can compare whole lists and print both on a mismatch.
    std::vector<int> Shorts(const LSSHORT& l) {
        std::vector<int> out;
        for (int i = 0; i < l.count; ++i) {
            int16_t v;
            l.GetItem(&v, i, 0);
            out.push_back(v);
        }
        return out;
    }
    // Every item byte of the lists these operations touch.
    std::string Snapshot() {
        std::string out;
        // The count goes in front of the bytes, so a list that grew or shrank changes the text
        // even where the remaining bytes agree. An empty list contributes its count alone.
        for (int list : {9, 15, 18, 20, 21, 23, 46}) {
            const LIST* l = c()->UseList(list);
            out += std::to_string(l->count) + ":";
            if (l->count > 0)
                out.append(static_cast<const char*>(l->UseItems()),
                           size_t(l->count) * size_t(l->itemSize));
        }
        // These two lists are clustered, and their cluster tables are taken as well: a boundary
        // can move from one owner to the next while the item bytes stay the same.
        for (int list : {20, 23}) {
            const LIST& cl = c()->UseVList(list)->clusters;
            out += std::to_string(cl.count) + ";";
            if (cl.count > 0)
                out.append(static_cast<const char*>(cl.UseItems()), size_t(cl.count) * 8);
        }
        return out;
    }
};

TEST(BlockChoiceRecord, InitGivesTheDefaultsOfANewChoice) {
    BLOCKCHOICE b;
    // Filled with a pattern first, so a field that Init leaves alone shows up as 0x5A bytes
    // instead of passing by luck as zero.
    std::memset(static_cast<void*>(&b), 0x5A, sizeof b);
    b.Init();
    // Packed members are read by value.
    EXPECT_EQ(int(b.name[0]), 0);
    EXPECT_EQ(int(b.flags), BCF_ADDED);
    EXPECT_EQ(int(b.pricing), 255);
    EXPECT_EQ(int(b.chain), -1);
    EXPECT_EQ(int(b.slot113), 1);
    EXPECT_EQ(int(b.price), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(int(b.slots78[i]), -1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(int(b.subOptions[i]), -1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(int(b.textures[i]), -1);
    // The embedded price list must be empty too; left with the fill pattern it would report a
    // meaningless count.
    EXPECT_EQ(b.AsVariant()->GetList().count, 0);
}

// CTBC6 answers which finish types offer a choice: the rank when there is one, -2 when there are
// several and -1 when there is none. The list it fills names them.
TEST_F(Choices, GenericFinishTypesCountOnlyWhenNoOrdinaryOneOffersTheChoice) {
    const int x = Choice("X", 0), y = Choice("Y", 0), z = Choice("Z", 0), lone = Choice("L", 0);
    const int generic = FinishType({x, y}, OPTF_GENERIC, 3);
    const int first = FinishType({y, z}, 0, 3);
    const int second = FinishType({z}, 0, 3);
    struct Case {
        int choice, result;
        std::vector<int> listed;
    };
    // X is offered by the generic type alone, so that one is returned. Y is in the generic type
    // and in one ordinary type, and the generic one drops out. Z is in two ordinary types, which
    // gives -2 with both listed. L is in none, and rank -1 is answered like an unused choice.
    for (const Case& k : {Case{x, generic, {generic}}, Case{y, first, {first}},
                          Case{z, -2, {first, second}}, Case{lone, -1, {}}, Case{-1, -1, {}}}) {
        LSSHORT out;
        out.Create(8, 2);
        EXPECT_EQ(CTBC6(c(), k.choice, &out), k.result) << k.choice;
        EXPECT_EQ(Shorts(out), k.listed) << k.choice;
        // The list is optional: with null the result is the same.
        EXPECT_EQ(CTBC6(c(), k.choice, nullptr), k.result);
        out.Destroy();
    }
}

TEST_F(Choices, MovingAChoiceRenumbersEveryReferenceToTheList) {
    // The code of a choice spells its starting rank, so reading a code at a rank shows which
    // record ended up there.
    for (const char* code : {"C0", "C1", "C2", "C3", "C4", "C5"})
        Choice(code, 0);
    const int type = FinishType({2, 3, 4, 5});
    // The link at 91 of choice 0 names choice 2, of choice 1 choice 3, of choice 5 choice 4.
    auto link = [&](int choice, int to) {
        Put16(c()->UseList(kCatListBlockChoices)->UseItem(choice), 91, to);
    };
    link(0, 2);
    link(1, 3);
    link(5, 4);
    BLOCK b;
    std::memset(&b, 0, sizeof b);
    const int block = Block(0, type);
    std::memcpy(&b, c()->UseList(kCatListBlocks)->UseItem(block), sizeof b);
    b.fixedChoices[0] = 2;
    b.fixedChoices[1] = 4;
    b.fixedChoices[2] = 1;
    std::memcpy(c()->UseList(kCatListBlocks)->UseItem(block), &b, sizeof b);
    Element(block, "E");
    Put16(c()->UseList(kCatListElements)->UseItem(0), 44, 3);

    // With -1 for both finish types the ranks count in the choice list itself. The destination is
    // a "before" rank in the old numbering: taking out 2 moves 3 and 4 down to 2 and 3, and the
    // moved record lands at 4, just before the unmoved 5.
    ASSERT_EQ(CTBC7(c(), -1, 2, -1, 5, 0), 1);
    EXPECT_EQ(std::string(Read(4).code), "C2") << "moved forward: before 5 is rank 4";
    EXPECT_EQ(std::string(Read(2).code), "C3");
    // The order of the entries stays as offered and their values are renumbered: 2 becomes 4, 3
    // becomes 2, 4 becomes 3 and 5 stays.
    EXPECT_EQ(FinishesOf(type), (std::vector<int>{4, 2, 3, 5}));
    EXPECT_EQ(Get16(c()->UseList(kCatListBlockChoices)->UseItem(0), 91), 4);
    EXPECT_EQ(Get16(c()->UseList(kCatListBlockChoices)->UseItem(1), 91), 2);
    EXPECT_EQ(Get16(c()->UseList(kCatListBlockChoices)->UseItem(5), 91), 3);
    std::memcpy(&b, c()->UseList(kCatListBlocks)->UseItem(block), sizeof b);
    EXPECT_EQ(int(b.fixedChoices[0]), 4);
    EXPECT_EQ(int(b.fixedChoices[1]), 3);
    EXPECT_EQ(int(b.fixedChoices[2]), 1) << "below the move";
    // The element's reference at byte 44 named choice 3, which is now at rank 2.
    EXPECT_EQ(Get16(c()->UseList(kCatListElements)->UseItem(0), 44), 2);

    // And back: before rank 2 it lands at 2.
    ASSERT_EQ(CTBC7(c(), -1, 4, -1, 2, 0), 1);
    EXPECT_EQ(std::string(Read(2).code), "C2");
    EXPECT_EQ(FinishesOf(type), (std::vector<int>{2, 3, 4, 5}));
    // The six choices have ranks 0 to 5, so 6 is no source, and 7 lies beyond the end as a
    // destination. Both are refused with 0.
    EXPECT_EQ(CTBC7(c(), -1, 6, -1, 0, 0), 0);
    EXPECT_EQ(CTBC7(c(), -1, 0, -1, 7, 0), 0);
}

// With finish types given, the two positions count within those types and not in the choice list.
// Here the records start as A0, A1, B0 and end as A1, A0, B0.
TEST_F(Choices, AChoiceMovedBetweenFinishTypesTakesItsEntryAlong) {
    const int a0 = Choice("A0", 0), a1 = Choice("A1", 0), b0 = Choice("B0", 0);
    const int a = FinishType({a0, a1}), b = FinishType({b0});
    // Finish 0 of A goes before finish 0 of B: the record goes before B0, the entry into B.
    ASSERT_EQ(CTBC7(c(), a, 0, b, 0, 0), 1);
    EXPECT_EQ(std::string(Read(1).code), "A0");
    EXPECT_EQ(FinishesOf(a), (std::vector<int>{0}));
    EXPECT_EQ(FinishesOf(b), (std::vector<int>{1, 2}));
    // A has one finish left after the move, so position 3 names nothing; position 5 in B, which
    // now has two, is refused in the same way.
    EXPECT_EQ(CTBC7(c(), a, 3, b, 0, 0), 0) << "no finish there";
    EXPECT_EQ(CTBC7(c(), a, 0, b, 5, 0), 0);
}

TEST_F(Choices, MergingAChoiceRedirectsTheTargetsReferences) {
    for (const char* code : {"C0", "C1", "C2", "C3"})
        Choice(code, 0);
    const int type = FinishType({1, 3});
    const int block = Block(0, type);
    Element(block, "E");
    Put16(c()->UseList(kCatListElements)->UseItem(0), 44, 3);
    // The last argument asks for a merge: C1 takes the place of C3, whose record goes away. C0,
    // C1, C2, C3 becomes C0, C2, C1, so the survivor stands at rank 2.
    ASSERT_EQ(CTBC7(c(), -1, 1, -1, 3, 1), 1);
    ASSERT_EQ(Count(21), 3);
    EXPECT_EQ(std::string(Read(2).code), "C1");
    EXPECT_EQ(Get16(c()->UseList(kCatListElements)->UseItem(0), 44), 2) << "C3's user now names C1";
    // Both entries are redirected and neither is dropped, so a finish type that offered source and
    // target now names the survivor twice.
    EXPECT_EQ(FinishesOf(type), (std::vector<int>{2, 2}));
}

// A move changes several lists in turn, so running out of memory halfway must not leave some of
// them renumbered and others not. The loop lets the call fail at successive allocations and
// compares the lists after each failure, until the move succeeds.
TEST_F(Choices, AFailedMoveLeavesTheListsAsTheyWere) {
    for (int i = 0; i < 40; ++i)
        Choice(("C" + std::to_string(i)).c_str(), 0);
    const int type = FinishType({3, 30});
    (void)type;
    // Give choice 3 a decor cluster, so the child list has items to move.
    const uint8_t decor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->AddItemsInCluster(decor, 1, 3), 1);
    int failures = 0, done = 0;
    for (int skip = 0; skip < 8 && !done; ++skip) {
        const std::string before = Snapshot();
        // The number of allocations let through grows by one per turn, which puts the failure one
        // step deeper into the move each time.
        platform::HeapInjectFailures(skip, -1);
        done = CTBC7(c(), -1, 3, -1, 39, 0);
        // Cleared before anything is compared, so that the injected failures are confined to the
        // move itself.
        platform::HeapClearFailures();
        if (!done) {
            ++failures;
            ASSERT_EQ(Snapshot(), before) << skip;
        }
    }
    ASSERT_EQ(done, 1);
    EXPECT_EQ(std::string(Read(38).code), "C3");
    // Decor clusters are indexed by choice rank, so the cluster of choice 3 has to travel to 38
    // with its record.
    EXPECT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->GetClusterNb(38, 0), 1)
        << "the decors came along";
    // Choice 3 moved before 39 lands at 38, and 30 slides down to 29 because a record below it was
    // taken out.
    EXPECT_EQ(FinishesOf(type), (std::vector<int>{38, 29}));
}

TEST_F(Choices, AFailedMergeOrFinishTypeMoveLeavesTheListsAsTheyWere) {
    // Finish types of three choices each, in list order, as the unflat form keeps them.
    for (int t = 0; t < 12; ++t) {
        // Taken before the three are added, so it is the rank of the first of them.
        const int first = Count(21);
        for (int k = 0; k < 3; ++k)
            Choice(("C" + std::to_string(first + k)).c_str(), 0);
        FinishType({first, first + 1, first + 2});
    }
    const uint8_t decor[8] = {9};
    ASSERT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->AddItemsInCluster(decor, 1, 4), 1);
    // A block uses finish type 7, which the second move brings to 6: merging into it has
    // references to redirect.
    Block(0, 7);
    // Whether the call allocates at all (a plain move uses the room the lists have).
    struct Case {
        const char* what;
        int (*call)(CATALOG*);
        bool unflat, allocates;
    };
    // The cases run on one catalogue, and their order matters. Moving finish type 1 before 11 puts
    // it at 10 and shifts 2 to 10 down by one, so the block's 7 becomes 6, the target of the last
    // case.
    const Case cases[] = {
        {"merge", [](CATALOG* k) { return CTBC7(k, -1, 4, -1, 30, 1); }, false, true},
        {"finish type", [](CATALOG* k) { return D2125(k, 1, 11, 0); }, true, false},
        {"finish type merged", [](CATALOG* k) { return D2125(k, 0, 6, 1); }, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both flags are set for the finish type cases and cleared after every case, so the merge
        // of choices runs in the flat form.
        if (k.unflat) c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
        int failures = 0, done = 0;
        for (int skip = 0; skip < 16 && !done; ++skip) {
            const std::string before = Snapshot();
            platform::HeapInjectFailures(skip, -1);
            done = k.call(c());
            platform::HeapClearFailures();
            if (!done) {
                ++failures;
                ASSERT_EQ(Snapshot(), before) << skip;
            }
        }
        c()->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
        EXPECT_EQ(done, 1);
        // A call that allocates has to fail at least once, which shows that the injection reached
        // it. The plain move can succeed on the first turn, so nothing is asked of its failure
        // count.
        if (k.allocates) {
            EXPECT_GE(failures, 1);
        }
    }
}

TEST_F(Choices, PerArticlePricesOnASharedChoiceAreRefused) {
    const int shared = Choice("SHARED", 0), other = Choice("OTHER", 0);
    FinishType({shared});
    FinishType({shared, other});
    const std::string before = Snapshot();
    BLOCKCHOICE b = Read(shared);
    b.flags |= BCF_PER_ARTICLE;
    // The refusal does not depend on the answer: the recorder returns OK here and the edit is
    // still rejected, with one box that starts with the code of the choice.
    EXPECT_EQ(CTBC3(c(), &b, shared, 1), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text,
              "SHARED\nCe choix avec prix par article est utilisé par plusieurs options !");
    EXPECT_EQ(g_boxes[0].caption, "Attention");
    EXPECT_EQ(Snapshot(), before);
    // Offered once, it takes them.
    b = Read(other);
    b.flags |= BCF_PER_ARTICLE;
    EXPECT_EQ(CTBC3(c(), &b, other, 1), 1);
    // Still the one box from before: gaining per-article prices loses nothing, so there is no
    // question.
    EXPECT_EQ(g_boxes.size(), 1u);
}

// A per-article choice holds one price row for each element of the blocks it prices, here two.
// Clearing its flag drops those rows, so CTBC3 asks first when its last argument is set.
TEST_F(Choices, LosingPerArticlePricesIsAskedFirst) {
    const int choice = Choice("P", BCF_PER_ARTICLE);
    const int type = FinishType({choice});
    const int block = Block(BLOCKF_PRICED, type);
    Elements(block, 2, "E");
    ASSERT_EQ(PriceCount(21, choice), 2);
    BLOCKCHOICE b = Read(choice);
    b.flags &= uint16_t(~BCF_PER_ARTICLE);
    g_answer = orvex::kIdCancel;
    EXPECT_EQ(CTBC3(c(), &b, choice, 1), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "La liste de prix de ce choix va être perdue !");
    // Cancel leaves the rows in place, and the 0 above tells the caller that nothing was written.
    EXPECT_EQ(PriceCount(21, choice), 2);
    g_answer = orvex::kIdOk;
    EXPECT_EQ(CTBC3(c(), &b, choice, 1), 1);
    EXPECT_EQ(PriceCount(21, choice), 0);
    // Without confirmation nothing is asked.
    b.flags |= BCF_PER_ARTICLE;
    EXPECT_EQ(CTBC3(c(), &b, choice, 0), 1);
    // Setting the flag again builds the rows anew from the two elements of the priced block.
    EXPECT_EQ(PriceCount(21, choice), 2) << "rows for the blocks it prices";
    b.flags &= uint16_t(~BCF_PER_ARTICLE);
    EXPECT_EQ(CTBC3(c(), &b, choice, 0), 1);
    // One box for the cancelled attempt and one for the confirmed one; the two unconfirmed edits
    // added none.
    EXPECT_EQ(g_boxes.size(), 2u);
}

TEST_F(Choices, DecorsAreLostOnlyAfterTheQuestion) {
    const int choice = Choice("D", BCF_OWN_DECORS);
    const uint8_t decor[8] = {};
    ASSERT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->AddItemsInCluster(decor, 1, choice), 1);
    struct Case {
        uint16_t flags;
        int16_t drawing;
        int confirm, answer, result;
        bool asked, kept;
    };
    // Decors are lost either when the own-decors flag goes or when slots78[1] gets a drawing while
    // the flag stays. The first case changes neither and saves without a question. The last case
    // has to stay last: with confirmation off it removes the decors that the others rely on,
    // although the recorder would answer Cancel.
    for (Case k : {Case{BCF_OWN_DECORS, -1, 1, orvex::kIdOk, 1, false, true},
                   Case{0, -1, 1, orvex::kIdCancel, 0, true, true},
                   Case{BCF_OWN_DECORS, 7, 1, orvex::kIdCancel, 0, true, true},
                   Case{0, -1, 0, orvex::kIdCancel, 1, false, false}}) {
        g_boxes.clear();
        g_answer = k.answer;
        BLOCKCHOICE b = Read(choice);
        b.flags = k.flags;
        b.slots78[1] = k.drawing;
        EXPECT_EQ(CTBC3(c(), &b, choice, k.confirm), k.result) << k.flags << " " << k.drawing;
        EXPECT_EQ(!g_boxes.empty(), k.asked);
        if (k.asked) {
            EXPECT_EQ(g_boxes[0].text, "Les décors de ce choix de bloc vont être perdus !");
        }
        // The expected count follows the cluster in the catalogue and not the edited copy, so a
        // cancelled edit must still show the one decor.
        EXPECT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->GetClusterNb(choice, 0),
                  k.kept ? 1 : 0);
    }
}

TEST_F(Choices, RemovingAFinishTypeAsksOnlyWhenPricesWouldBeLost) {
    const int empty = Choice("E", BCF_PER_ARTICLE), filled = Choice("F", BCF_PER_ARTICLE);
    // No block uses this finish type, so neither of its per-article choices has price rows to
    // lose.
    const int emptyFirst = FinishType({empty, filled});
    const int filledFirst = FinishType({Choice("G", BCF_PER_ARTICLE)});
    const int block = Block(BLOCKF_PRICED, filledFirst);
    Elements(block, 2, "E");
    // G was created last. Removing a finish type leaves the choices in their list, so this rank
    // holds to the end of the test.
    const int g = Count(21) - 1;
    ASSERT_EQ(PriceCount(21, g), 2);
    // An empty per-article list first: nothing is asked.
    EXPECT_EQ(D2124(c(), emptyFirst, 1), 1);
    EXPECT_TRUE(g_boxes.empty());
    const int type = 0;
    BLOCK b = BlockAt(block);
    ASSERT_EQ(int(b.finishTypes[0]), type) << "the block's finish type moved down";
    g_answer = orvex::kIdCancel;
    const std::string before = Snapshot();
    EXPECT_EQ(D2124(c(), type, 1), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Les prix par article vont être perdus !");
    EXPECT_EQ(Snapshot(), before);
    g_answer = orvex::kIdOk;
    EXPECT_EQ(D2124(c(), type, 1), 1);
    EXPECT_EQ(Count(18), 0);
    EXPECT_EQ(PriceCount(21, g), 0);
    // The block is not left with a stale rank: its slot goes back to -1, which stands for no
    // finish type.
    EXPECT_EQ(int(BlockAt(block).finishTypes[0]), -1);
    // The list is empty by now, so even rank 0 is refused.
    EXPECT_EQ(D2124(c(), 0, 0), 0);
}

TEST_F(Choices, FinishTypesRefuseAPerArticleFinishOfferedElsewhere) {
    const int p = Choice("PA", BCF_PER_ARTICLE), q = Choice("Q", 0);
    const int first = FinishType({p});
    OPTION o{};
    std::strcpy(o.name, "Second");
    LSSHORT finishes;
    finishes.Create(8, 2);
    // The free choice comes first, so the refusal has to be found at the second entry.
    const int16_t both[] = {int16_t(q), int16_t(p)};
    finishes.AddItems(both, 2);
    EXPECT_EQ(D2120(c(), &o, &finishes), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text.substr(0, 3), "PA\n");
    // The refused call must not leave a half-made finish type behind.
    EXPECT_EQ(Count(18), 1);
    // A generic finish type may take it; replacing the one that offers it may keep it.
    o.flags = OPTF_GENERIC;
    EXPECT_EQ(D2120(c(), &o, &finishes), 1);
    OPTION head{};
    std::strcpy(head.name, "First");
    // The finish type being replaced does not count as another offerer of PA, and neither does the
    // generic one just added.
    EXPECT_EQ(D2122(c(), &head, &finishes, first), 1);
    EXPECT_EQ(FinishesOf(first), (std::vector<int>{q, p}));
    // A finish rank outside list 21 is refused.
    const int16_t bad = 9;
    finishes.AddItem(&bad);
    // Two choices exist, with ranks 0 and 1, so the added 9 points at nothing and the insertion
    // fails.
    EXPECT_EQ(D2121(c(), &head, &finishes, 0), 0);
    finishes.Destroy();
}

TEST_F(Choices, ReplacingAFinishTypeKeepsItsPriceListsInStep) {
    const int kept = Choice("K", BCF_PER_ARTICLE), dropped = Choice("D", BCF_PER_ARTICLE);
    const int type = FinishType({kept, dropped});
    const int first = Block(BLOCKF_PRICED, type), second = Block(BLOCKF_PRICED, type);
    Elements(first, 2, "F");
    Elements(second, 3, "S");
    const int added = Choice("N", BCF_PER_ARTICLE);
    // The rows run over the blocks that use the finish type: two elements in the first and three
    // in the second make five.
    ASSERT_EQ(PriceCount(21, dropped), 5);
    OPTION head{};
    LSSHORT finishes;
    finishes.Create(8, 2);
    const int16_t now[] = {int16_t(kept), int16_t(added)};
    finishes.AddItems(now, 2);
    ASSERT_EQ(D2122(c(), &head, &finishes, type), 1);
    EXPECT_EQ(PriceCount(21, dropped), 0) << "only this finish type offered it";
    EXPECT_EQ(PriceCount(21, kept), 5);
    EXPECT_EQ(PriceCount(21, added), 5) << "sized for the blocks it prices";
    // A block's base is where its rows start in the shared price list. The first block fills rows
    // 0 and 1, so the second starts at 2.
    EXPECT_EQ(int(BlockAt(second).optionPriceBase), 2);
    OPTION back{};
    LSSHORT read;
    read.Create(8, 2);
    ASSERT_EQ(D2123(c(), &back, &read, type), 1);
    EXPECT_EQ(Shorts(read), (std::vector<int>{kept, added}));
    read.Destroy();
    finishes.Destroy();
}

TEST_F(Choices, MovingAFinishTypeRenumbersBlocksFamiliesAndSubOptions) {
    const int t0 = FinishType({}, 0, 0, "T0");
    FinishType({}, 0, 0, "T1");
    FinishType({}, 0, 0, "T2");
    const int block = Block(0, t0);
    BLOCK b = BlockAt(block);
    // The block now names finish types 0 and 2, one that will move and one that will only be
    // shifted.
    b.finishTypes[1] = 2;
    std::memcpy(c()->UseList(kCatListBlocks)->UseItem(block), &b, sizeof b);
    const int choice = Choice("C", 0);
    // Byte 93 of a choice is its first sub-option slot, which names a finish type by rank and so
    // has to follow the move.
    Put16(c()->UseList(kCatListBlockChoices)->UseItem(choice), 93, 1);
    uint8_t family[256] = {};
    LIST types;
    types.Create(4, 2);
    const int16_t ft[] = {0, 1};
    types.AddItems(ft, 2);
    ASSERT_EQ(c()->InsertItemInCluster(44, family, nullptr, nullptr, &types, 0, 0), 1);
    types.Destroy();
    // There are three finish types, and destination 3 means behind the last. T0 lands at 2, T1
    // goes from 1 to 0 and T2 from 2 to 1; the references checked below follow that mapping.
    ASSERT_EQ(D2125(c(), 0, 3, 0), 1);
    EXPECT_EQ(
        std::string(static_cast<const char*>(c()->UseList(kCatListBlockFinishTypes)->UseItem(2))),
        "T0");
    b = BlockAt(block);
    EXPECT_EQ(int(b.finishTypes[0]), 2);
    EXPECT_EQ(int(b.finishTypes[1]), 1);
    EXPECT_EQ(Get16(c()->UseList(kCatListBlockChoices)->UseItem(choice), 93), 0);
    int position = -1;
    // The family held 0 and 1 and now holds 2 and 0, in the same positions. The finish type at
    // rank 1 is the former T2, which was in no family.
    EXPECT_EQ(c()->FindFamilyOfFinishType(2, &position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(c()->FindFamilyOfFinishType(0, &position), 0);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(c()->FindFamilyOfFinishType(1, &position), -1);
    // Destination 3, the end, was accepted above; 4 lies beyond it.
    EXPECT_EQ(D2125(c(), 0, 4, 0), 0);
}

TEST_F(Choices, CodesAreGivenToChoicesWithoutOne) {
    Choice("_0001", 0);
    const int a = Choice("", 0), b = Choice("", 0);
    // Numbering goes on after codes already in use: _0001 is taken, so the two empty ones get
    // _0002 and _0003 in list order.
    ASSERT_EQ(CTMBR1(c()), 1);
    EXPECT_STREQ(Read(a).code, "_0002");
    EXPECT_STREQ(Read(b).code, "_0003");
    EXPECT_EQ(c()->SameBlockChoiceCode(a, a), 1);
    EXPECT_EQ(c()->SameBlockChoiceCode(a, b), 0);
    EXPECT_EQ(c()->SameBlockChoiceCode(a, -1), 0);
    BLOCKCHOICE r = Read(b);
    std::strcpy(r.code, "_0002");
    ASSERT_EQ(CTBC3(c(), &r, b, 0), 1);
    // Codes decide and not ranks: two different records count as the same once their codes are
    // equal, and rank -1 matches nothing.
    EXPECT_EQ(c()->SameBlockChoiceCode(a, b), 1);
}

TEST_F(Choices, PerArticleFinishesBlocksAndPriceGroups) {
    const int p = Choice("P", BCF_PER_ARTICLE), q = Choice("Q", BCF_PER_ARTICLE),
              plain = Choice("N", 0);
    // Byte 89 puts Q in price group 2, while P stays in the group it was created with, so a price
    // can be set for one of them and not the other.
    Put16(c()->UseList(kCatListBlockChoices)->UseItem(q), 89, 2);
    const int type = FinishType({p, q, plain});
    const int none = FinishType({plain});
    const int b0 = Block(BLOCKF_PRICED, type), b1 = Block(BLOCKF_PRICED, none);
    Elements(b0, 3, "E");
    BLOCK b = BlockAt(b1);
    // The second block reaches the per-article choices through its last slot here, so a search
    // that looked at the first slot alone would miss it.
    b.finishTypes[3] = int16_t(type);
    std::memcpy(c()->UseList(kCatListBlocks)->UseItem(b1), &b, sizeof b);
    EXPECT_EQ(CTIOPE(c(), type), 1);
    EXPECT_EQ(CTIOPE(c(), none), 0);
    EXPECT_EQ(CTIOPE(c(), -1), 0);
    LSSHORT blocks;
    blocks.Create(8, 2);
    // CTGOB1 returns its result like CTBC6: the rank for a single block, -2 for several and -1 for
    // none.
    EXPECT_EQ(CTGOB1(c(), type, &blocks), -2);
    EXPECT_EQ(Shorts(blocks), (std::vector<int>{b0, b1}));
    EXPECT_EQ(CTGOB1(c(), none, nullptr), b1);
    EXPECT_EQ(CTGOB1(c(), 9, &blocks), -1);
    blocks.Destroy();
    // Arguments after the finish type are price group, row and price. Group 2 matches Q, so its
    // row 1 changes and the same row of P stays unpriced.
    EXPECT_EQ(CTSTEP1(c(), type, 2, 1, 4500), 1);
    EXPECT_EQ(Variant(21, q)->GetPrice(1), 4500);
    EXPECT_EQ(Variant(21, p)->GetPrice(1), kNoPrice);
    // Row -1 writes the price to the whole list, so row 2 of P has it too. Group 0 does not reach
    // Q, whose row 1 still reads 4500 further down.
    EXPECT_EQ(CTSTEP1(c(), type, 0, -1, 10), 1);
    EXPECT_EQ(Variant(21, p)->GetPrice(2), 10);
    // Three elements give rows 0 to 2, so row 3 is refused.
    EXPECT_EQ(CTSTEP1(c(), type, 0, 3, 10), 0) << "outside the lists";
    EXPECT_EQ(c()->BlockOffersChoice(plain, b1), 1);
    EXPECT_EQ(c()->BlockOffersChoice(p, b1), 1) << "through its fourth finish type";
    EXPECT_EQ(c()->BlockOffersChoice(p, 9), 0);
    LSSHORT finishes;
    finishes.Create(8, 2);
    EXPECT_EQ(c()->GetElementBlockFinishes(0, &finishes), 1);
    EXPECT_EQ(Shorts(finishes), (std::vector<int>{p, q, plain}));
    finishes.Destroy();
    uint8_t item[kPriceItemBuffer];
    EXPECT_EQ(c()->GetBlockChoicePriceItem(q, 1, item, 0), 1);
    EXPECT_EQ(Get16(item, 0), 4500);
    EXPECT_EQ(c()->GetBlockChoicePriceItem(plain, 1, item, 0), 1);
    // A choice without per-article prices still succeeds and reports the no-price value; a row
    // outside an existing list fails instead.
    EXPECT_EQ(Get16(item, 0), kNoPrice) << "no prices of its own";
    EXPECT_EQ(c()->GetBlockChoicePriceItem(q, 3, item, 0), 0);
}

TEST_F(Choices, GenericFinishTypesCollectTheOrdinaryOnesOfTheirKind) {
    const int b = Choice("B", 0), a = Choice("A", 0), a2 = Choice("A", 0), other = Choice("Z", 0);
    const int generic = FinishType({other}, OPTF_GENERIC, 5);
    FinishType({b, a}, 0, 5);
    FinishType({a2}, 0, 5);
    FinishType({other}, 0, 6);
    FinishType({Choice("S", 0)}, OPTF_STANDARD, 5);
    // The generic type is refilled from the ordinary types of kind 5. Its old entry Z goes, since
    // Z is offered under kind 6, and the type flagged as standard adds nothing although its kind
    // matches.
    ASSERT_EQ(CATALOG_ResetGenericOptions(c()), 1);
    // Sorting goes by code and not by rank: A has rank 1 and B rank 0. The second record with code
    // A is dropped because the first already stands for it.
    EXPECT_EQ(FinishesOf(generic), (std::vector<int>{a, b})) << "sorted, the second A left out";
    LIST generics;
    generics.Create(4, 32);
    ASSERT_EQ(c()->GetGenericBlockFinishTypes(&generics), 1);
    EXPECT_EQ(generics.count, 1);
    generics.Destroy();
    ASSERT_EQ(CATALOG_EmptyGenericOptions(c()), 1);
    EXPECT_TRUE(FinishesOf(generic).empty());
}

TEST_F(Choices, TheFinishTypeSetIsConsistentOnlyWhenChoicesFollowTheirFinishTypes) {
    const int a = Choice("A", 0), b = Choice("B", 0);
    FinishType({a}, 0, 4);
    FinishType({b}, 0, 4);
    const int generic = FinishType({a, b}, OPTF_GENERIC, 4);
    // The check must leave the catalogue as it found it, so the generic type is read again
    // afterwards.
    EXPECT_EQ(c()->IsBlockFinishTypeSetConsistent(), 1);
    EXPECT_EQ(FinishesOf(generic), (std::vector<int>{a, b})) << "restored";
    // A block that uses the generic finish type breaks it.
    const int block = Block(0, generic);
    EXPECT_EQ(c()->IsBlockFinishTypeSetConsistent(), 0);
    // The block is taken away again, so that the next failure can come from the repeated choice
    // alone.
    ASSERT_EQ(c()->RemoveItemsInCluster(9, 0, block, 1), 1);
    // So does a choice offered twice.
    FinishType({a}, 0, 4);
    EXPECT_EQ(c()->IsBlockFinishTypeSetConsistent(), 0);
}

TEST_F(Choices, GenericKindsAreMadeUnique) {
    FinishType({}, OPTF_GENERIC, 4);
    FinishType({}, OPTF_GENERIC, 4);
    FinishType({}, OPTF_GENERIC, 0);
    FinishType({}, OPTF_GENERIC, 9);
    FinishType({}, 0, 4);
    ASSERT_EQ(c()->MakeGenericKindsUnique(), 1);
    std::vector<int> kinds;
    for (int t = 0; t < Count(18); ++t)
        kinds.push_back(
            static_cast<const uint8_t*>(c()->UseList(kCatListBlockFinishTypes)->UseItem(t))[30]);
    // Of the two generic types of kind 4 the earlier one is renumbered, to 100, and the later
    // keeps 4. Kind 0 counts as missing and gets the next number, 101. Kind 9 is already unique,
    // and the ordinary type keeps its 4 because it is not generic.
    EXPECT_EQ(kinds, (std::vector<int>{100, 4, 101, 9, 4}));
}

TEST_F(Choices, ChainedFinishTypesAreNumberedInTheirKind) {
    FinishType({}, 0, 2, "Door");
    FinishType({}, OPTF_CHAINED, 2, "Door");
    FinishType({}, OPTF_CHAINED, 3, "Other");
    FinishType({}, OPTF_CHAINED, 2, "Door");
    FinishType({}, OPTF_CHAINED, 0, "Named");
    char name[64];
    struct Case {
        int rank;
        const char* shown;
    };
    // The number counts the chained types of the same kind up to this one. Rank 3 is the second
    // chained type of kind 2, as the one of kind 3 between them does not count; the unchained Door
    // shows its bare name.
    for (Case k : {Case{0, "Door"}, Case{1, "> Door (1)"}, Case{2, "> Other (1)"},
                   Case{3, "> Door (2)"}, Case{4, "> Named (1)"}}) {
        ASSERT_EQ(c()->GetBlockFinishTypeDisplayName(k.rank, name, sizeof name), 1);
        EXPECT_STREQ(name, k.shown);
    }
    EXPECT_EQ(c()->GetBlockFinishTypeDisplayName(9, name, sizeof name), 0);
}

TEST_F(Choices, SampleFinishTypesAndEqualRecords) {
    const int s0 = Choice("S0", 0), s1 = Choice("S1", 0), o = Choice("O", 0);
    const int sample = FinishType({s0, s1}, OPTF_SAMPLE, 7);
    const int ordinary = FinishType({o}, 0, 7);
    FinishType({s1}, OPTF_SAMPLE, 0);
    EXPECT_EQ(c()->IsASampleBlockOption(sample), 1);
    EXPECT_EQ(c()->IsASampleBlockOption(ordinary), 0);
    EXPECT_EQ(c()->IsASampleBlockOption(2), 0) << "a sample needs a kind";
    LIST pairs;
    pairs.Create(4, sizeof(FINISHPAIR));
    ASSERT_EQ(c()->GetSampleBlockChoices(7, &pairs), 1);
    ASSERT_EQ(pairs.count, 2);
    FINISHPAIR p;
    pairs.GetItem(&p, 1, 0);
    EXPECT_EQ(p.finishType, sample);
    EXPECT_EQ(p.choice, s1);
    // The list is refilled on each call and not appended to: O gives two pairs again, and S1,
    // offered by two finish types, gives none while the call still returns 1.
    ASSERT_EQ(c()->GetSampleBlockChoicesOfChoice(o, &pairs), 1);
    EXPECT_EQ(pairs.count, 2) << "its one finish type's kind";
    ASSERT_EQ(c()->GetSampleBlockChoicesOfChoice(s1, &pairs), 1);
    EXPECT_EQ(pairs.count, 0) << "offered twice";
    pairs.Destroy();
    EXPECT_EQ(c()->ReplaceWithSampleChoices(7, ordinary), 0) << "only in the unflat form";

    LIST records;
    records.Create(4, sizeof(BLOCKCHOICE));
    OPTION head;
    ASSERT_EQ(c()->GetBlockFinishTypeWithChoices(sample, &head, &records), 1);
    ASSERT_EQ(records.count, 2);
    int rank = -1;
    // The head and records were read from the sample type unchanged, so the search has to come
    // back to that type.
    EXPECT_EQ(c()->FindEqualBlockFinishType(&head, records.UseItems(), 2, &rank), 1);
    EXPECT_EQ(rank, sample);
    EXPECT_EQ(c()->FindEqualBlockChoiceOfKind(7, records.UseItem(1), &rank), 1);
    EXPECT_EQ(rank, s1);
    // This points into the copied records, so the edits below change what is searched for and
    // leave the catalogue alone.
    auto* changed = static_cast<BLOCKCHOICE*>(records.UseItem(1));
    changed->price = 5;
    EXPECT_EQ(c()->FindEqualBlockFinishType(&head, records.UseItems(), 2, &rank), 0);
    EXPECT_EQ(rank, -1);
    changed->flags |= BCF_PER_ARTICLE;
    EXPECT_EQ(c()->FindEqualBlockChoiceOfKind(7, changed, &rank), 0) << "flags differ";
    records.Destroy();
}

TEST_F(Choices, FinishTypesAreCopiedOrReusedBetweenCatalogues) {
    const int sub = FinishType({Choice("SUB", 0)}, 0, 8, "Sub");
    const int p = Choice("P", BCF_PER_ARTICLE);
    // The sub-option link is a rank in the source catalogue, so a copy has to bring the finish
    // type along and rewrite the link for the target.
    Put16(c()->UseList(kCatListBlockChoices)->UseItem(p), 93, sub);
    const int type = FinishType({p, Choice("Q", 0, 250)}, 0, 9, "Fronts");
    const int block = Block(BLOCKF_PRICED, type);
    Elements(block, 2, "E");
    Variant(21, p)->SetPrice(1, 1999);
    FinishType({}, 0, 0, "NoKind");

    CatalogPtr target = NewCatalogue();
    int created = 0;
    const int copied = CATALOG::CopyBlockFinishType(target.get(), c(), type, 1, &created);
    ASSERT_EQ(copied, 0) << "its sub-option finish type comes after it";
    EXPECT_EQ(created, 1);
    LIST records;
    records.Create(4, sizeof(BLOCKCHOICE));
    OPTION head;
    ASSERT_EQ(target->GetBlockFinishTypeWithChoices(copied, &head, &records), 1);
    ASSERT_EQ(records.count, 2);
    const auto* first = static_cast<const BLOCKCHOICE*>(records.UseItem(0));
    EXPECT_STREQ(first->code, "P");
    ASSERT_GE(int(first->subOptions[0]), 0) << "its sub-option finish type came along";
    EXPECT_STREQ(static_cast<const char*>(
                     target->UseList(kCatListBlockFinishTypes)->UseItem(first->subOptions[0])),
                 "Sub");
    // Kept before the records are destroyed, because first points into them.
    const int subCopyRank = first->subOptions[0];
    records.Destroy();
    // Its prices came along too.
    int pRank = -1;
    for (int i = 0; i < target->UseList(kCatListBlockChoices)->count; ++i)
        if (std::strcmp(
                static_cast<const char*>(target->UseList(kCatListBlockChoices)->UseItem(i)) + 31,
                "P") == 0)
            pRank = i;
    ASSERT_GE(pRank, 0);
    EXPECT_EQ(static_cast<VARIANTBASE*>(target->UseList(kCatListBlockChoices)->UseItem(pRank))
                  ->GetPrice(1),
              1999);

    // The sub-option finish type is there already: it is reused. (Choices compare their
    // sub-option slots as they stand, so a finish type whose choices name sub-options is
    // copied again.)
    const int types = target->UseList(kCatListBlockFinishTypes)->count;
    const int subCopy = subCopyRank;
    // With reuse on, an equal finish type in the target is returned instead of a copy, and created
    // tells the caller which of the two happened.
    EXPECT_EQ(CATALOG::CopyBlockFinishType(target.get(), c(), sub, 1, &created), subCopy);
    EXPECT_EQ(created, 0) << "reused";
    EXPECT_EQ(target->UseList(kCatListBlockFinishTypes)->count, types);
    // With reuse off the copy is appended, so its rank equals the old count.
    EXPECT_EQ(CATALOG::CopyBlockFinishType(target.get(), c(), sub, 0, &created), types);
    EXPECT_EQ(created, 1) << "without reuse";
    EXPECT_EQ(CATALOG::CopyBlockFinishType(target.get(), c(), 3, 1, &created), -1)
        << "no kind, not standard";

    // One choice copied over a target rank.
    const int over = static_cast<int>(target->UseList(kCatListBlockChoices)->count);
    BLOCKCHOICE blank;
    blank.Init();
    ASSERT_EQ(CTBC1(target.get(), &blank), 1);
    ASSERT_EQ(CATALOG::CopyBlockChoice(target.get(), over, c(), p), 1);
    BLOCKCHOICE copy;
    ASSERT_EQ(CTBC4(target.get(), &copy, over), 1);
    EXPECT_STREQ(copy.code, "P");
}

TEST_F(Choices, ChoicePricesAreExportedAsText) {
    const int p = Choice("P", BCF_PER_ARTICLE);
    const int type = FinishType({p});
    const int block = Block(BLOCKF_PRICED, type);
    Elements(block, 2, "E");
    Put16(c()->UseList(kCatListElements)->UseItem(1), 32, ELEMF_RIGHT);
    Variant(21, p)->SetPrice(0, 1050);
    const std::string path = testsupport::MakeTestFolder("choices") + "/p.txt";
    ASSERT_EQ(c()->ExportBlockChoicePrices(p, path.c_str()), 1);
    // The columns are code, side and price, split by tabs, with CR LF after each row. The
    // right-hand element shows D, the stored 1050 is written as 10.5, and the element without a
    // price is written as -1.
    EXPECT_EQ(testsupport::ReadHostFile(path), "E0\t\t10.5\r\nE1\tD\t-1\r\n");
    // A choice without per-article prices has no list to write, so the export returns 0.
    EXPECT_EQ(c()->ExportBlockChoicePrices(Choice("N", 0), path.c_str()), 0);
}

TEST_F(Choices, InTheUnflatFormAFinishTypeMovesWithItsChoices) {
    const int a0 = Choice("A0", 0), a1 = Choice("A1", 0), b0 = Choice("B0", 0);
    const int a = FinishType({a0, a1}, 0, 0, "A");
    FinishType({b0}, 0, 0, "B");
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // Destination 2 is the end of the list. The records are reordered with the finish types, to
    // B0, A0, A1, so the choices of a type stay next to each other.
    ASSERT_EQ(D2125(c(), a, 2, 0), 1);
    EXPECT_STREQ(Read(0).code, "B0");
    EXPECT_STREQ(Read(1).code, "A0");
    EXPECT_STREQ(Read(2).code, "A1");
    EXPECT_STREQ(static_cast<const char*>(c()->UseList(kCatListBlockFinishTypes)->UseItem(1)), "A");
    EXPECT_EQ(FinishesOf(0), (std::vector<int>{0}));
    EXPECT_EQ(FinishesOf(1), (std::vector<int>{1, 2}));
    EXPECT_EQ(c()->IsBlockFinishTypeSetConsistent(), 1);
    // And back to the front.
    ASSERT_EQ(D2125(c(), 1, 0, 0), 1);
    EXPECT_STREQ(Read(0).code, "A0");
    EXPECT_EQ(FinishesOf(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(FinishesOf(1), (std::vector<int>{2}));
    c()->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

TEST_F(Choices, InTheUnflatFormAFinishTypeTakesCopiesOfTheSampleChoices) {
    const int s0 = Choice("S0", 0), s1 = Choice("S1", BCF_PER_ARTICLE);
    FinishType({s0, s1}, OPTF_SAMPLE, 7, "Sample");
    const int o = Choice("O", 0);
    const int ordinary = FinishType({o}, 0, 7, "Ordinary");
    // The list is held in a local, so the row added to it has to be handed back with SetList
    // before the record sees it.
    LIST l = Variant(21, s1)->GetList();
    const std::vector<uint8_t> row(size_t(l.itemSize), 0x11);
    l.AddItem(row.data());
    Variant(21, s1)->SetList(l);
    c()->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // The sample's two choices are copied in place of O, so three records become four: the samples
    // at 0 and 1 and their copies at 2 and 3.
    ASSERT_EQ(c()->ReplaceWithSampleChoices(7, ordinary), 1);
    ASSERT_EQ(Count(21), 4);
    EXPECT_STREQ(Read(2).code, "S0");
    EXPECT_STREQ(Read(3).code, "S1");
    EXPECT_EQ(FinishesOf(ordinary), (std::vector<int>{2, 3}));
    EXPECT_EQ(PriceCount(21, 3), 1) << "the copy has the sample's prices";
    EXPECT_EQ(PriceCount(21, 1), 1) << "the sample keeps its own";
    c()->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

TEST_F(Choices, AddingAFinishTypeWithItsChoices) {
    TLIST<BLOCKCHOICE> list;
    list.Create(4);
    BLOCKCHOICE b;
    b.Init();
    std::strcpy(b.code, "N1");
    list.Add(b);
    std::strcpy(b.code, "N2");
    list.Add(b);
    OPTION o{};
    std::strcpy(o.name, "New");
    Choice("OLD", 0);
    // The new choices go behind those already there, so with OLD at rank 0 the finish type refers
    // to 1 and 2.
    ASSERT_EQ(c()->AddBlockOption(&o, &list), 1);
    EXPECT_EQ(FinishesOf(0), (std::vector<int>{1, 2}));
    EXPECT_STREQ(Read(2).code, "N2");
    list.Destroy();
    ASSERT_EQ(CTBC2(c(), &b, 0), 1);
    EXPECT_EQ(FinishesOf(0), (std::vector<int>{2, 3})) << "references follow the insertion";
    // Removing the inserted record undoes the shift, so the finish type names its own two choices
    // again.
    ASSERT_EQ(CTBC5(c(), 0), 1);
    EXPECT_EQ(FinishesOf(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(CTBC5(c(), 5), 0);
}

} // namespace
