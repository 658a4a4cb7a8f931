// Estimate lists by heading: heading lines, which objects a heading takes, merging of identical
// objects, the estimate order, which heading suits an object and the heading list control.
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/test_folder.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/model/edit/object_copies.h"
#include "engine/model/scene/heading.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/profile.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "engine/model/estimate/cutting_list.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a heading with the fields a test does not care about at neutral values. The topics must
// not outnumber the record's slots, as the index that fills them is not checked.
HEADING MakeHeading(const char* name, std::initializer_list<int> topics, uint32_t flags = 0) {
    HEADING h{};
    std::snprintf(h.name, sizeof h.name, "%s", name);
    int i = 0;
    // Unused slots hold -1. Left at 0 they would read as a topic number, and the heading would no
    // longer count as one without topics.
    for (int8_t& t : h.topics)
        t = -1;
    for (int t : topics)
        h.topics[i++] = int8_t(t);
    h.flags = flags;
    // The same value that FromText gives when the field is missing.
    h.generic = -1;
    return h;
}

// ---- heading lines ----

TEST(HeadingText, WritesTheLineFormatAndReadsItBack) {
    // The record's size is fixed. A member added or widened shows here first.
    EXPECT_EQ(sizeof(HEADING), 148u);
    HEADING h = MakeHeading("Meubles", {3}, kHeadingMerge | kHeadingPriced);
    h.generic = 2;
    h.masks[0] = 0x4;
    // A mask with all its bits set shows that the field is written as unsigned hexadecimal,
    // "FFFFFFFF", even beside an unused topic.
    h.masks[1] = 0xFFFFFFFFu;
    h.sortKeys[0] = 3;
    h.sortKeys[3] = 7;
    h.vat[0] = 1.196;
    h.vat[1] = 1.055;
    h.vat[2] = 0;
    char line[kHeadingTextSize];
    h.ToText(line);
    // After the name and the generic come four pairs of topic and mask, the flags in hexadecimal
    // between spaces, the four sort keys and three VAT coefficients with six decimals.
    EXPECT_STREQ(line, "Meubles, 2, 3,4,-1,FFFFFFFF,-1,0,-1,0, 100004 ,3,0,0,7,1.196000,"
                       "1.055000,0.000000");
    // Declared without a value, so FromText has to set every byte that the comparison below reads.
    HEADING back;
    back.FromText(line);
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
}

TEST(HeadingText, MissingAndDamagedFieldsTakeTheirDefaults) {
    // Each row gives one line and the fields read from it. An unreadable field takes its default
    // without shifting the ones after it: "x,zz" leaves the first topic unset, and the 7 that
    // follows is still the second.
    struct Case {
        const char* line;
        int generic;
        // Topics are compared as unsigned bytes, so an unused slot, -1, appears as 255. A topic of
        // 300 keeps its low byte: 300 - 256 = 44.
        int topic0, topic1;
        // Too many hexadecimal digits keep the low 32 bits: 123456789 is read as 0x23456789 and
        // 1FFFFFFFF as 0xFFFFFFFF.
        uint32_t mask0, flags;
        int key0;
        // A missing, "nan" or "inf" coefficient becomes 1.196. The test on the second of the three
        // is left out of the table.
        double vat0, vat2;
    };
    const Case cases[] = {
        // A line of an older configuration without VAT coefficients.
        {"Meubles, 1, 3,4,-1,0,-1,0,-1,0, 100000 ,3,0,0,0", 1, 3, 255, 0x4, 0x100000, 3, 1.196,
         1.196},
        {"Divers", -1, 255, 255, 0, 0, 0, 1.196, 1.196},
        {"X, abc, x,zz,7,1, q ,b,0,0, 0 ,a,0,0,0,1.2", -1, 255, 7, 0, 0, 0, 1.2, 1.196},
        // Hexadecimal fields keep 32 bits; a topic keeps its byte.
        {"X, 0, 300,1FFFFFFFF,3,0,-1,0,-1,0, 123456789 ,2,0,0,0,1.1,nan,inf", 0, 44, 3, 0xFFFFFFFF,
         0x23456789, 2, 1.1, 1.196},
        {"", -1, 255, 255, 0, 0, 0, 1.196, 1.196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HEADING h;
        h.FromText(c.line);
        EXPECT_EQ(h.generic, c.generic);
        EXPECT_EQ(uint8_t(h.topics[0]), c.topic0);
        EXPECT_EQ(uint8_t(h.topics[1]), c.topic1);
        EXPECT_EQ(h.masks[0], c.mask0);
        EXPECT_EQ(h.flags, c.flags);
        EXPECT_EQ(h.sortKeys[0], c.key0);
        EXPECT_DOUBLE_EQ(h.vat[0], c.vat0);
        EXPECT_DOUBLE_EQ(h.vat[2], c.vat2);
        // The type is no part of the line, so reading gives 0. LoadHeadings works it out
        // afterwards from the topics.
        EXPECT_EQ(h.type, 0);
    }
    HEADING h;
    // A null line is taken like an empty one.
    h.FromText(nullptr);
    EXPECT_EQ(h.generic, -1);
}

TEST(HeadingText, DamagedLinesNeverOverrunTheRecordOrTheLine) {
    const std::string good =
        "Meubles hauts et bas, 2, 3,4,5,FF,-1,0,-1,0, 100004 ,3,1,2,4,1.196000,1.055,1.0";
    std::mt19937 random(39);
    for (int round = 0; round < 2000; ++round) {
        std::string line = good;
        // The rounds take turns: random bytes inside the line, a line cut short, possibly to
        // nothing, and a line with up to 399 more digits. A random byte may be a NUL, which ends
        // the line early for FromText.
        switch (round % 3) {
        case 0:
            for (int k = 0; k < 4; ++k)
                line[random() % line.size()] = char(random() % 256);
            break;
        case 1:
            line.resize(random() % line.size());
            break;
        default:
            line += std::string(random() % 400, char('0' + random() % 10));
            break;
        }
        HEADING h;
        h.FromText(line.c_str());
        EXPECT_LT(std::strlen(h.name), sizeof h.name);
        // The sixteen bytes beyond the allowed size are filled with a known value, so a text that
        // runs one byte too far is seen at the first of them.
        char out[kHeadingTextSize + 16];
        std::memset(out, 0x5A, sizeof out);
        h.ToText(out);
        EXPECT_LT(std::strlen(out), size_t(kHeadingTextSize));
        EXPECT_EQ(uint8_t(out[kHeadingTextSize]), 0x5A);
    }
    // A record whose name fills its 32 bytes and whose VAT is huge still writes a bounded line.
    HEADING h{};
    // With no NUL in the name, the writer must stop after 32 bytes by itself.
    std::memset(h.name, 'N', sizeof h.name);
    for (int i = 0; i < 3; ++i)
        h.vat[i] = 1e300;
    char out[kHeadingTextSize];
    // Each 1e300 needs 301 digits before its decimals, so the text is cut at exactly one less than
    // the buffer's size, which leaves room for the NUL.
    h.ToText(out);
    EXPECT_EQ(std::strlen(out), size_t(kHeadingTextSize - 1));
    EXPECT_EQ(std::string(out, 33), std::string(32, 'N') + ",");
}

// ---- estimate lists ----

class EstimateLists : public SceneTest {
  protected:
    // The list belongs to the fixture and not to the scene, so it is released here, before the
    // scene goes.
    void TearDown() override {
        list_.Destroy();
        SceneTest::TearDown();
    }
    // Returns the index of the new heading. Objects refer to their heading by that index, so the
    // order in which a test adds headings matters.
    int AddHeading(const HEADING& h) {
        LIST* l = s->UseMember(kMemberHeadings);
        l->AddItem(&h);
        return l->count - 1;
    }
    // A priced, catalogued cabinet of topic 3, sub-topic 2, quantity 1.00 at 10 points.
    int Cabinet(int heading = 0, const char* ref = "CAB60") {
        // The second argument rises with the number of objects, so cabinets added one after the
        // other differ in it even when all the rest is the same and they are meant to merge.
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "%s", ref);
        // The reference goes into both fields: articles are compared by reference, while the sort
        // by reference reads baseRef when shownRef is empty.
        std::snprintf(o->baseRef, sizeof o->baseRef, "%s", ref);
        o->blockFlags = kObjBlockPriced;
        o->quantity = 100;
        o->price = 10;
        o->grossPrice = 10;
        o->topic = 3;
        o->layer = 2;
        o->heading = int16_t(heading);
        // No line rank yet. A line rank that is set decides before the sort keys, so it must start
        // at -1 for the keys to count.
        o->line = -1;
        o->model = -1;
        return r;
    }
    std::vector<int> Ranks() const {
        std::vector<int> r;
        for (int i = 0; i < list_.count; ++i)
            r.push_back(static_cast<const RANKNB*>(list_.UseItem(i))->rank);
        return r;
    }
    const RANKNB& Entry(int i) const { return *static_cast<const RANKNB*>(list_.UseItem(i)); }
    // Fills list_ again from the start. A heading of -1 takes all headings, and a record, when
    // given, supplies the criteria and sort keys in place of the scene's own heading.
    int List(long heading, const HEADING* record = nullptr, unsigned short flags = 0) {
        return orvex::GetObjectList(s, nullptr, heading, record, nullptr, 0, &list_, flags);
    }
    LSRANKNB list_{};
};

TEST_F(EstimateLists, IdenticalObjectsMergeUnderAMergingHeading) {
    AddHeading(MakeHeading("Meubles", {}, kHeadingMerge));
    for (int i = 0; i < 3; ++i)
        Cabinet();
    // This flag does not keep an object from merging. It is only counted, in nbFlagged.
    s->UseObject(1)->flags2 |= 0x10;
    ASSERT_EQ(List(0), 1);
    ASSERT_EQ(list_.count, 1);
    // The unary plus hands the check a copy of the value and not a reference to the record's
    // field. The entry stands for all three objects under the rank of the first.
    EXPECT_EQ(+Entry(0).rank, 0);
    // Quantities add up in hundredths: 3 x 100 gives 300.
    EXPECT_EQ(+Entry(0).quantity, 300);
    EXPECT_EQ(+Entry(0).nbMerged, 3);
    EXPECT_EQ(+Entry(0).nbFlagged, 1);
    // Asked from rank 2, which is not the one listed, and the count is still the whole group.
    EXPECT_EQ(orvex::CountIdenticalObjects(s, 2), 3);

    // Another comment makes another entry.
    const int fourth = Cabinet();
    ASSERT_TRUE(s->SetObjectComment(fourth, 2, "Poignée inox"));
    ASSERT_EQ(List(0), 1);
    ASSERT_EQ(list_.count, 2);
    EXPECT_EQ(+Entry(0).quantity, 300);
    EXPECT_EQ(+Entry(1).rank, fourth);
    EXPECT_EQ(+Entry(1).nbMerged, 1);

    // Without the merge flag, the list flag merges.
    s->UseMember(kMemberHeadings)->Clear();
    AddHeading(MakeHeading("Meubles", {}));
    ASSERT_EQ(List(0), 1);
    EXPECT_EQ(list_.count, 4);
    ASSERT_EQ(List(0, nullptr, kListMerge), 1);
    // The same four cabinets give two entries again: the three alike and the one with a comment.
    EXPECT_EQ(list_.count, 2);
}

TEST_F(EstimateLists, DifferentPricesMergeOnlyWithoutComparingPrices) {
    AddHeading(MakeHeading("Meubles", {}, kHeadingMerge));
    Cabinet();
    Cabinet();
    // The price is left at 10 for both, so the gross price alone separates them.
    s->UseObject(1)->grossPrice = 12;
    ASSERT_EQ(List(0), 1);
    EXPECT_EQ(list_.count, 2);
    s->UseMember(kMemberHeadings)->Clear();
    AddHeading(MakeHeading("Meubles", {}, kHeadingMerge | kHeadingMergeAnyPrice));
    ASSERT_EQ(List(0), 1);
    ASSERT_EQ(list_.count, 1);
    EXPECT_EQ(+Entry(0).quantity, 200);

    // What never merges: another heading, another amount, another code text.
    EXPECT_EQ(orvex::ObjectIsFactorizableWith(s, 0, 1, 1, 0), 1);
    s->UseObject(1)->amount = 5;
    EXPECT_EQ(orvex::ObjectIsFactorizableWith(s, 0, 1, 1, 0), 0);
    // The amount goes back to 0 before the next field is changed. Otherwise the second refusal
    // would prove nothing about the code text.
    s->UseObject(1)->amount = 0;
    s->UseObject(1)->attrText[0] = 'A';
    EXPECT_EQ(orvex::ObjectIsFactorizableWith(s, 0, 1, 1, 0), 0);
}

TEST_F(EstimateLists, AllHeadingsWithoutRecordSortByNumberUnnumberedLast) {
    // Ranks 0 to 3 get these in turn. Sorted by number that is rank 2 (1), rank 3 (2), rank 0 (3),
    // and then rank 1, which has no number.
    const int numbers[] = {3, 0, 1, 2}; // 0: not numbered
    for (int n : numbers) {
        const int r = Cabinet(0);
        if (n) {
            s->UseObject(r)->state |= kObjNumbered;
            s->UseObject(r)->number = n;
        }
    }
    Cabinet(-1); // no heading: left out while the scene has headings
    AddHeading(MakeHeading("Meubles", {}));
    ASSERT_EQ(List(-1), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{2, 3, 0, 1}));

    // Without headings every priced object in the estimate is listed.
    s->UseMember(kMemberHeadings)->Clear();
    // Rank 4 has no heading, and with the headings gone that no longer keeps it out. This flag
    // does, so the list is the same as before.
    s->UseObject(4)->flags2 |= 0x2; // out of the estimate
    ASSERT_EQ(List(-1), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{2, 3, 0, 1}));
}

TEST_F(EstimateLists, ReferenceKeyRunsFromZToAUnlessReversed) {
    AddHeading(MakeHeading("Meubles", {}));
    // The ranks follow this order: 0 is BAS40, 1 HAUT60_G, 2 COL60 and 3 ANG90. From Z to A that
    // gives 1, 2, 0, 3.
    for (const char* ref : {"BAS40", "HAUT60_G", "COL60", "ANG90"})
        Cabinet(0, ref);
    HEADING byRef = MakeHeading("Tri", {});
    byRef.sortKeys[0] = 4;
    ASSERT_EQ(List(-1, &byRef), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{1, 2, 0, 3}));
    byRef.flags |= kHeadingSortDescending1;
    ASSERT_EQ(List(-1, &byRef), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{3, 0, 2, 1}));
    // Equal keys fall back on the order, so that every run gives the same list.
    Cabinet(0, "BAS40");
    ASSERT_EQ(List(-1, &byRef), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{3, 0, 4, 2, 1}));
}

TEST_F(EstimateLists, TopicsAndSubTopicMasksSelectObjects) {
    const int a = Cabinet(0); // topic 3, sub-topic 2
    const int b = Cabinet(0);
    s->UseObject(b)->layer = 5; // topic 3, sub-topic 5
    const int c = Cabinet(0);
    s->UseObject(c)->topic = 4; // another topic
    AddHeading(MakeHeading("Tous", {}));
    // Passed as the record, this heading makes the choice. The one in the scene only has to exist,
    // since the objects carry its index.
    HEADING h = MakeHeading("Bas", {3});
    ASSERT_EQ(List(-1, &h), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{a, b}));
    // Bit n of the mask stands for sub-topic n: 0x4 is bit 2, so the object in sub-topic 2 stays
    // and the one in sub-topic 5 goes.
    h.masks[0] = 0x4;
    ASSERT_EQ(List(-1, &h), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{a}));
    // Only the sub-topic test is reversed. The object of topic 4 is still left out, because the
    // topic itself must match as before.
    h.flags = kHeadingNotSubTopic;
    ASSERT_EQ(List(-1, &h), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{b}));
    // An empty mask accepts any sub-topic, which leaves the reversed topic test to decide alone.
    h.masks[0] = 0;
    h.flags = kHeadingNotTopic;
    ASSERT_EQ(List(-1, &h), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{c}));
    // Criteria switched on and reversed.
    s->UseObject(a)->state |= kObjNumbered;
    HEADING numbered = MakeHeading("N", {}, kHeadingNumbered);
    EXPECT_EQ(orvex::ObjectMatchesHeading(s, s->UseObject(a), &numbered, nullptr, 0), 1);
    EXPECT_EQ(orvex::ObjectMatchesHeading(s, s->UseObject(b), &numbered, nullptr, 0), 0);
    // The reversing flag is added to the one that switches the criterion on. The two work
    // together: the first says what to look at, the second turns the answer round.
    numbered.flags |= kHeadingNotNumbered;
    EXPECT_EQ(orvex::ObjectMatchesHeading(s, s->UseObject(b), &numbered, nullptr, 0), 1);
    HEADINGCAT cat{};
    // Four bytes without a NUL are enough because the record was zeroed just above.
    std::memcpy(cat.catalog, "demo", 4);
    cat.first = 0;
    cat.last = 2;
    HEADING byCat = MakeHeading("C", {});
    EXPECT_EQ(orvex::ObjectMatchesHeading(s, s->UseObject(a), &byCat, &cat, 1), 1);
    // Category 3 lies outside the range of 0 to 2, so the catalogue still fits but the object does
    // not.
    s->UseObject(a)->category = 3;
    EXPECT_EQ(orvex::ObjectMatchesHeading(s, s->UseObject(a), &byCat, &cat, 1), 0);
}

TEST_F(EstimateLists, ExcludedObjectsAndBadHeadingsStayOut) {
    AddHeading(MakeHeading("Meubles", {}));
    Cabinet();
    const int deleted = Cabinet();
    s->UseObject(deleted)->state |= kObjDeleted;
    const int none = Cabinet();
    // A quantity of zero takes the object out of the list even though it is priced and has a
    // heading.
    s->UseObject(none)->quantity = 0;
    const int title = Cabinet();
    // A name that starts with "@" is enough to keep an object out, whatever its price.
    s->UseObject(title)->name[0] = '@';
    const int absent = Cabinet();
    s->UseObject(absent)->flags2 |= kObj2Absent;
    ASSERT_EQ(List(0), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{0}));
    // An index past the last heading leaves the list as it was.
    EXPECT_EQ(List(1), 0);
    EXPECT_EQ(Ranks(), (std::vector<int>{0}));
    // A list of another item size is refused.
    LIST other;
    // The item size is compared at run time, since the cast below hides the wrong type from the
    // compiler. Writing entries into 4-byte items would overrun them.
    other.Create(4, 4);
    EXPECT_EQ(
        orvex::GetObjectList(s, nullptr, 0, nullptr, nullptr, 0, static_cast<LSRANKNB*>(&other), 0),
        0);
    other.Destroy();
    // The search takes an object's rank and gives its position in the list, or -1 when the object
    // is not listed.
    EXPECT_EQ(list_.FindItemFromObjectRank(0), 0);
    EXPECT_EQ(list_.FindItemFromObjectRank(3), -1);
}

TEST_F(EstimateLists, HangingObjectsFollowTheirHostAndLineRanksAreGiven) {
    AddHeading(MakeHeading("Meubles", {}));
    const int cab = Cabinet(0, "B");
    const int other = Cabinet(0, "A");
    const int hanging = Cabinet(0, "Z");
    // The link holds the host's order and not its rank, so it does not depend on where the host
    // stands in the scene.
    s->UseObject(hanging)->host = s->UseObject(cab)->order;
    HEADING byRef = MakeHeading("Tri", {});
    byRef.sortKeys[0] = 4;
    byRef.flags = kHeadingSortDescending1; // A to Z
    ASSERT_EQ(List(0, &byRef, kListAlternateLines), 1);
    // By reference alone Z would come last anyway. The proof that it follows its host is further
    // down, where it stands between the two others.
    EXPECT_EQ(Ranks(), (std::vector<int>{other, cab, hanging}));
    EXPECT_TRUE(Entry(2).flags & kRankNbHangs);
    // Sorting by line rank: objects not hanging get their places.
    EXPECT_EQ(+s->UseObject(other)->line, 0);
    EXPECT_EQ(+s->UseObject(cab)->line, 1);
    EXPECT_EQ(+s->UseObject(hanging)->line, -1);
    // Line ranks now decide before the keys.
    s->UseObject(cab)->line = 0;
    s->UseObject(other)->line = 1;
    ASSERT_EQ(List(0, &byRef), 1);
    EXPECT_EQ(Ranks(), (std::vector<int>{cab, hanging, other}));
    // Alternate-line marks: an object and what hangs on it share the mark.
    ASSERT_EQ(List(0, &byRef, kListAlternateLines), 1);
    // The marks change from one line to the next, starting with a set one. The hanging object
    // takes its host's mark and does not use up a turn.
    EXPECT_TRUE(s->UseObject(cab)->flags2 & 0x200000);
    EXPECT_TRUE(s->UseObject(hanging)->flags2 & 0x200000);
    EXPECT_FALSE(s->UseObject(other)->flags2 & 0x200000);
}

TEST_F(EstimateLists, TheSortIsTheSameWhateverTheInsertionOrder) {
    // Many equal keys: without the order as last key a quick sort gives any order.
    AddHeading(MakeHeading("Meubles", {}));
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const int r = Cabinet(0, (random() % 2) ? "A" : "B");
        // Three prices and two references allow only six different keys for 200 objects, so nearly
        // every comparison of neighbours ends in a tie.
        s->UseObject(r)->price = double(random() % 3);
    }
    // A price that is no number (a damaged file) still sorts in one place: first.
    s->UseObject(150)->price = std::nan("");
    HEADING h = MakeHeading("Tri", {});
    h.sortKeys[0] = 2;
    h.sortKeys[1] = 4;
    ASSERT_EQ(List(-1, &h), 1);
    ASSERT_EQ(+Entry(0).rank, 150);
    // Given a real price again, since the comparisons of neighbours below would fail on a value
    // that is not a number.
    s->UseObject(150)->price = 0;
    ASSERT_EQ(List(-1, &h), 1);
    for (int i = 1; i < list_.count; ++i) {
        const OBJECT* a = s->UseObject(Entry(i - 1).rank);
        const OBJECT* b = s->UseObject(Entry(i).rank);
        // The rules follow the keys in turn: price ascending, then reference from Z to A where
        // prices are equal, then the order ascending where both are.
        ASSERT_LE(+a->price, +b->price);
        if (a->price == b->price) {
            ASSERT_GE(std::strcmp(a->baseRef, b->baseRef), 0);
            if (std::strcmp(a->baseRef, b->baseRef) == 0) {
                // Strictly less, because two objects never share an order. An equal pair would
                // mean that one object is listed twice.
                ASSERT_LT(+a->order, +b->order);
            }
        }
    }
}

// The list's order for every sort key, ascending and descending, is the one the plain
// comparison gives: two objects' records read at every comparison, texts made each time, then
// the order as last key. Random objects with many equal keys, texts with and without the
// reference's "_" suffix, numbered and unnumbered ones, a price that is no number.
TEST_F(EstimateLists, EveryKeyOrdersAsThePlainComparison) {
    std::mt19937 random(75);
    const char* refs[] = {"BAS40", "BAS40_G", "HAUT60", "COL60_D", "ANG90", "B"};
    // Every field is drawn from a few values, so each key meets many ties and the following keys
    // have to decide.
    for (int i = 0; i < 240; ++i) {
        const int r = Cabinet(0, refs[random() % 6]);
        OBJECT* o = s->UseObject(r);
        o->layer = uint8_t(random() % 4);
        o->price = double(random() % 5);
        o->element = int32_t(random() % 3);
        o->quantity = int32_t(100 * (1 + random() % 3));
        if (random() % 2) {
            o->state |= kObjNumbered;
            o->number = int32_t(random() % 20);
        }
        if (random() % 3 == 0) std::snprintf(o->userRef, sizeof o->userRef, "U%u", unsigned(random() % 4));
        if (random() % 4 == 0) std::snprintf(o->shownRef, sizeof o->shownRef, "S%u", unsigned(random() % 3));
    }
    s->UseObject(17)->price = std::nan("");

    // Makes the text of one sort key for one object, read straight from the record at each call.
    // It is slow but has no stored state that could go wrong.
    auto text = [&](int key, int rank) {
        const OBJECT* o = s->UseObject(rank);
        char t[256] = {};
        // The shown reference, or the base one when it is empty. The precision limits the reading
        // to the field's size, in case the field has no NUL.
        auto shown = [&] {
            if (o->shownRef[0])
                std::snprintf(t, sizeof t, "%.*s", int(sizeof o->shownRef), o->shownRef);
            else
                std::snprintf(t, sizeof t, "%.*s", int(sizeof o->baseRef), o->baseRef);
        };
        switch (key) {
        // Cut at the first "_", so BAS40 and BAS40_G are equal for this key and the next key
        // decides.
        case 4:
            shown();
            if (char* p = std::strchr(t, '_')) *p = 0;
            break;
        // The user's reference, and without one the shown reference with its suffix kept, unlike
        // the key above.
        case 5:
            std::snprintf(t, sizeof t, "%.*s", int(sizeof o->userRef), o->userRef);
            if (!t[0]) shown();
            break;
        case 6:
            s->GetObjectMarkText(rank, t, sizeof t);
            break;
        case 7:
            o->GetName(t, sizeof t);
            break;
        default:
            o->GetCatalogName(t);
            break;
        }
        return std::string(t);
    };
    auto three = [](long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; };
    auto plainKey = [&](int key, int place, int a, int b) -> int {
        const OBJECT* oa = s->UseObject(a);
        const OBJECT* ob = s->UseObject(b);
        switch (key) {
        // An empty key says nothing in the first three places. In the fourth it means the order,
        // which can then be reversed like any other key.
        case 0:
            return place == 3 ? three(oa->order, ob->order) : 0;
        case 1:
            return three(oa->layer, ob->layer);
        case 2: {
            // Two prices that are no numbers are equal, and one alone comes before all real
            // prices. std::sort needs such a consistent rule, or its behaviour is undefined.
            const bool na = std::isnan(oa->price), nb = std::isnan(ob->price);
            if (na || nb) return na == nb ? 0 : na ? -1 : 1;
            return oa->price < ob->price ? -1 : oa->price > ob->price ? 1 : 0;
        }
        case 3:
            // An object without a number counts as the largest possible one and so comes last, or
            // first when the key is reversed.
            return three((oa->state & kObjNumbered) ? oa->number : LLONG_MAX,
                         (ob->state & kObjNumbered) ? ob->number : LLONG_MAX);
        case 8:
            return three(oa->quantity, ob->quantity);
        case 9:
            return three(oa->element, ob->element);
        default:
            // The minus sign makes text keys run from Z to A. The platform's own string comparison
            // is used, whose order is not that of plain bytes.
            return -lstrcmpA(text(key, a).c_str(), text(key, b).c_str());
        }
    };
    const int keyTable[][4] = {{1, 2, 0, 0},  {2, 4, 0, 0}, {3, 0, 0, 0},  {4, 1, 0, 0},
                               {5, 3, 0, 0},  {6, 2, 0, 0}, {7, 4, 0, 0},  {8, 9, 1, 0},
                               {9, 8, 5, 0},  {10, 4, 0, 0}, {2, 1, 9, 0}, {4, 5, 8, 3}};
    // Each set of keys is run with no reversal, with the first key reversed and with the third, so
    // that a flag applied to the wrong place is noticed.
    for (const auto& keys : keyTable)
        for (uint32_t descending : {0u, kHeadingSortDescending1, kHeadingSortDescending1 << 2}) {
            HEADING h = MakeHeading("Tri", {});
            std::copy(std::begin(keys), std::end(keys), h.sortKeys);
            h.flags |= descending;
            ASSERT_EQ(List(-1, &h), 1);
            std::vector<int> expected(size_t(list_.count));
            // Starts from the ranks the list itself gave. This test therefore checks their order
            // only, not which objects were chosen.
            for (int i = 0; i < list_.count; ++i)
                expected[size_t(i)] = Entry(i).rank;
            std::sort(expected.begin(), expected.end(), [&](int a, int b) {
                // The first key that tells the two apart decides. Bit k above the first reversing
                // flag turns the k-th key round.
                for (int k = 0; k < 4; ++k) {
                    int c = plainKey(h.sortKeys[k], k, a, b);
                    if (h.flags & (kHeadingSortDescending1 << k)) c = -c;
                    if (c) return c < 0;
                }
                // The last resort is never reversed. It makes every pair distinct, so only one
                // result is right.
                return s->UseObject(a)->order < s->UseObject(b)->order;
            });
            EXPECT_EQ(Ranks(), expected) << "keys " << keys[0] << "," << keys[1] << ","
                                         << keys[2] << "," << keys[3] << " flags " << descending;
        }
}

TEST_F(EstimateLists, BestHeadingForAnObject) {
    HEADING kitchen = MakeHeading("Cuisine", {4});
    // Bit 0 alone, for sub-topic 0. The object is given sub-topic 3, so this heading has its topic
    // but does not fully match.
    kitchen.masks[0] = 0x1;
    AddHeading(kitchen);                                     // 0: topic 4, sub-topic 0
    AddHeading(MakeHeading("Appareils", {5}));               // 1
    AddHeading(MakeHeading("Divers", {}, kHeadingNumbered)); // 2: no topic, numbered only
    AddHeading(MakeHeading("Autres", {}, kHeadingNumbered)); // 3
    const int r = Cabinet(-1);
    OBJECT* o = s->UseObject(r);
    o->topic = 4;
    o->layer = 3;
    // No heading matches; the priced object goes under its topic.
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, o), 0);
    // Out of the estimate it gets none.
    o->flags2 |= 0x2;
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, o), -1);
    o->flags2 &= ~0x2u;
    // Another topic: the first heading without topic, or the current one among those.
    o->topic = 9;
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, o), 2);
    // The current heading is preferred only among those that could serve: 3 has no topic, as the
    // first choice 2 has none.
    s->currentHeading = 3;
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, o), 3);
    // A heading that matches wins.
    o->state |= kObjNumbered;
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, o), 2);
    // Heading by hand: kept by the update; reset when set to the one that suits.
    EXPECT_EQ(orvex::UpdateObjectHeading(s, r), 1);
    EXPECT_EQ(+s->UseObject(r)->heading, 2);
    // Heading 1 is not the one that suits, so the object is marked with 0x800 as set by hand.
    // UpdateObjectHeading then leaves it alone and returns 0.
    orvex::SetObjectHeading(s, r, 1);
    EXPECT_TRUE(s->UseObject(r)->flags2 & 0x800);
    EXPECT_EQ(orvex::UpdateObjectHeading(s, r), 0);
    EXPECT_EQ(+s->UseObject(r)->heading, 1);
    // Choosing the heading that would be found anyway removes the mark, and later updates may move
    // the object again.
    orvex::SetObjectHeading(s, r, 2);
    EXPECT_FALSE(s->UseObject(r)->flags2 & 0x800);
}

TEST_F(EstimateLists, BestHeadingFallsBackToCurrentThenFirst) {
    AddHeading(MakeHeading("Appareils", {5}));
    AddHeading(MakeHeading("Plans", {6}));
    const int r = Cabinet(-1);
    // The object is of topic 3. Neither heading has that topic and neither is without one, so only
    // the last fallback is left.
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, s->UseObject(r)), 0);
    s->currentHeading = 1;
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, s->UseObject(r)), 1);
    s->UseMember(kMemberHeadings)->Clear();
    s->currentHeading = -1;
    // With no heading at all there is nothing to fall back on, and the result is -1, the same
    // value an object without heading holds.
    EXPECT_EQ(orvex::GetBestHeadingForObject(s, s->UseObject(r)), -1);
}

class HeadingControl : public EstimateLists {
  protected:
    void SetUp() override {
        EstimateLists::SetUp();
        // A popup window needs no parent, so the control can exist without a dialog around it.
        list_box_ = CreateWindowExA(0, "ListBox", "", WS_POPUP, 0, 0, 200, 100, 0, 0, 0, nullptr);
        ASSERT_NE(list_box_, 0u);
    }
    void TearDown() override {
        // The control goes before the scene whose headings it lists.
        DestroyWindow(list_box_);
        EstimateLists::TearDown();
    }
    // Reads the texts back from the control itself. The buffer must be longer than any item, as
    // LB_GETTEXT is not told its size.
    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        const int n = int(SendMessageA(list_box_, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            SendMessageA(list_box_, LB_GETTEXT, WPARAM(i), buffer);
            out.push_back(buffer);
        }
        return out;
    }
    HWND list_box_ = 0;
};

TEST_F(HeadingControl, GroupedHeadingsShowAsOneItem) {
    s->vatCoefficients[0] = 1.196;
    HEADING base = MakeHeading("Meubles bas", {});
    // Two headings share type 1 and the third keeps 0. That is what brings the first two together
    // under one item.
    base.type = 1;
    HEADING high = MakeHeading("Meubles hauts", {});
    high.type = 1;
    HEADING other = MakeHeading("Electroménager", {5});
    other.vat[0] = 1.055;
    AddHeading(base);
    AddHeading(high);
    AddHeading(other);
    Cabinet(0);
    Cabinet(1);
    Cabinet(1);
    Cabinet(2);
    const uint32_t options = s->options1;
    // The third argument is the heading to select and the last asks for grouping. The returned
    // options equal the scene's, which the grouping must leave unchanged.
    EXPECT_EQ(orvex::FillListCtrlByHeadings(s, list_box_, 2, 1), options);
    EXPECT_EQ(s->options1, options);
    // Rates are written with the user's decimal separator.
    char low[kDb0TextMax], normal[kDb0TextMax];
    // Rates are the coefficients as percentages: 1.055 gives 5.5 and 1.196 gives 19.6. The first
    // two headings have a coefficient of 0 and so show the scene's.
    const std::string lowRate = DB0(5.5, low, 2), rate = DB0(19.6, normal, 2);
    // The group adds up its objects, 1 + 2 = 3, and shows no rate.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Meubles regroupés (3)",
                                                 "Electroménager (1 : " + lowRate + "%)"}));
    EXPECT_EQ(SendMessageA(list_box_, LB_GETCURSEL, 0, 0), 1);
    // After grouping, a position no longer equals a heading's index: item 1 is heading 2. The item
    // data holds the index, so a selection must be read from there.
    EXPECT_EQ(SendMessageA(list_box_, LB_GETITEMDATA, 1, 0), 2);

    // Heading 7 does not exist, so the first item is selected. Without grouping the three headings
    // keep an item each.
    orvex::FillListCtrlByHeadings(s, list_box_, 7, 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Meubles bas (1 : " + rate + "%)",
                                                 "Meubles hauts (2 : " + rate + "%)",
                                                 "Electroménager (1 : " + lowRate + "%)"}));
    EXPECT_EQ(SendMessageA(list_box_, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(EstimateLists, HeadingsGoToTheConfigurationAndBack) {
    const std::string dir = std::getenv("ORVEX_TEST_TMP") ? std::getenv("ORVEX_TEST_TMP") : "/tmp";
    const std::string ini = dir + "/lists39_headings.ini";
    // A file left by an interrupted run would add its entries to the ones written here.
    std::remove(ini.c_str());
    // The entry links topic 3 to type 1. The first heading takes its type from here, while topic 4
    // is not listed and the type follows from its number.
    ASSERT_TRUE(WritePrivateProfileStringA("Topics", "Topic1", "Cuisine,3,1", ini.c_str()));
    s->SetConfig(ini.c_str(), nullptr, nullptr);
    HEADING a = MakeHeading("Meubles", {3}, kHeadingMerge);
    a.masks[0] = 0x4;
    a.vat[0] = 1.196;
    // The discount has no field in the heading's line, so after a reload it can only come from the
    // scene.
    a.discountPercent = 5;
    HEADING b = MakeHeading("Appareils", {4});
    b.vat[0] = 1.055;
    AddHeading(a);
    AddHeading(b);
    ASSERT_EQ(orvex::SaveHeadings(s), 1);
    // The discounts are the design's own: they survive a reload.
    ASSERT_EQ(orvex::LoadHeadings(s), 1);
    ASSERT_EQ(s->UseMember(kMemberHeadings)->count, 2);
    const auto* h0 = static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    const auto* h1 = static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(1));
    EXPECT_STREQ(h0->name, "Meubles");
    EXPECT_EQ(h0->masks[0], 0x4u);
    EXPECT_EQ(h0->flags, kHeadingMerge);
    EXPECT_DOUBLE_EQ(h0->discountPercent, 5);
    EXPECT_DOUBLE_EQ(h1->vat[0], 1.055);
    // Types: from the topic list, else from the topic number.
    EXPECT_EQ(h0->type, 1);
    EXPECT_EQ(h1->type, TopicTypeFromTopic(4));
    // A full price refresh takes the headings again from the configuration; a plain one not.
    auto* held = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    // Changed in the scene only and not saved, so the name tells afterwards whether the headings
    // were read again.
    std::snprintf(held->name, sizeof held->name, "Renamed");
    held->discountPercent = 7;
    ASSERT_EQ(orvex::UpdateObjectsPrice(s, 0), 1);
    EXPECT_STREQ(static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0))->name,
                 "Renamed");
    ASSERT_EQ(orvex::UpdateObjectsPrice(s, 1), 1);
    // Fetched again from the member, because the reload may have replaced the items that the
    // earlier pointer refers to.
    const auto* reloaded = static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    // The name comes back from the configuration, while the discount of 7 set in the scene is
    // kept.
    EXPECT_STREQ(reloaded->name, "Meubles");
    EXPECT_DOUBLE_EQ(reloaded->discountPercent, 7);
    std::remove(ini.c_str());
}

TEST_F(EstimateLists, CopyingAConfigurationOntoIdenticalObjects) {
    AddHeading(MakeHeading("Meubles", {}));
    // All three cabinets start alike. Each one's fate then depends only on the selection mark and
    // on what is copied to it.
    const int model = Cabinet();
    const int target = Cabinet();
    const int notSelected = Cabinet();
    OBJECT* m = s->UseObject(model);
    // Price, adjustment, user reference and comment are all changed, since each of them can keep
    // two objects from counting as identical.
    m->grossPrice = 15;
    m->adjust[2] = -10;
    m->adjustFlags[2] = 0x2;
    std::snprintf(m->userRef, sizeof m->userRef, "REF-CLIENT");
    ASSERT_TRUE(s->SetObjectComment(model, 1, "Avec pieds"));
    s->UseObject(target)->state |= kObjSelected;
    EXPECT_EQ(orvex::SetObjectFactorOnSel(s, model, kObjSelected), 1);
    // The objects' own comparison serves as the check: after the copy it finds no difference left
    // between model and target.
    EXPECT_EQ(orvex::ObjectIsFactorizableWith(s, model, target, 0, 0), 1);
    EXPECT_STREQ(s->UseObjectComment(target, 1), "Avec pieds");
    EXPECT_EQ(orvex::ObjectIsFactorizableWith(s, model, notSelected, 0, 0), 0);

    // Removing copies marks identical objects deleted, copies still to be put first.
    Cabinet();
    // Rank 3, the cabinet just added, is made identical as well. There are now two copies, so the
    // removal has a choice to make.
    orvex::CopyObjectFactor(s, model, 3);
    s->UseObject(target)->state |= kObjToBePut;
    // One copy is to go. The target is taken because it is still to be put, and rank 3 stays
    // although it is just as identical.
    orvex::RemoveObjectCopies(s, model, 1);
    EXPECT_TRUE(s->UseObject(target)->state & kObjDeleted);
    EXPECT_FALSE(s->UseObject(3)->state & kObjDeleted);
    // The mark is used while copies are searched and must be off on every object afterwards, or a
    // later search would start from wrong marks.
    for (int i = 0; i < s->GetObjectNb(); ++i)
        EXPECT_FALSE(s->UseObject(i)->state & kObjWorkMark);
}

TEST_F(EstimateLists, ParentListsHoldTopObjectsOnce) {
    AddHeading(MakeHeading("Meubles", {}));
    const int cab = Cabinet(0);
    const int door = Cabinet(0, "PORTE");
    OBJECT* d = s->UseObject(door);
    d->state |= kObjComponent;
    // The parent is named by its order, as with a host, and not by its rank.
    d->parent = s->UseObject(cab)->order;
    s->UseObject(cab)->state |= kObjHasConstituents;
    const int shelf = Cabinet(0, "TABLETTE");
    s->UseObject(shelf)->state |= kObjComponent;
    s->UseObject(shelf)->parent = s->UseObject(cab)->order;
    const int single = Cabinet(0, "COLONNE");
    // The constituents give way to their parent, listed once.
    ASSERT_EQ(orvex::GetHeadingParentList(s, 0, 0, &list_), 1);
    // The door and the shelf both lead to the same cabinet, which is also in the heading itself,
    // and it still appears once.
    EXPECT_EQ(Ranks(), (std::vector<int>{cab, single}));
    // This list keeps the constituents as objects of their own, so all four are there.
    EXPECT_EQ(orvex::GetHeadingObjectList(s, -3, 0, &list_), 1);
    EXPECT_EQ(list_.count, 4);
}

// The merge's quick comparison of two records says "the same article" exactly when the
// objects' own comparison does: texts that differ only in letter case (or past their end) are
// the same, any other field of the article is not; and the merged list follows.
TEST_F(EstimateLists, TheMergeTellsTheSameArticlesAsTheObjectsDo) {
    AddHeading(MakeHeading("Meubles", {}, kHeadingMerge));
    struct Case {
        const char* what;
        // A plain function pointer is enough, because none of the changes below captures anything.
        void (*change)(OBJECT* o);
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](OBJECT*) {}, true},
        {"the shown reference in other letters",
         [](OBJECT* o) { std::snprintf(o->shownRef, sizeof o->shownRef, "%s", "cab60-a"); }, true},
        {"a byte past the shown reference's end", [](OBJECT* o) { o->shownRef[20] = 'x'; }, true},
        {"the catalogue in other letters", [](OBJECT* o) { std::memcpy(o->catalog, "demo", 4); },
         true},
        {"another catalogue", [](OBJECT* o) { std::memcpy(o->catalog, "DEMP", 4); }, false},
        {"another shown reference",
         [](OBJECT* o) { std::snprintf(o->shownRef, sizeof o->shownRef, "%s", "CAB61-A"); }, false},
        {"the quantity set by hand",
         [](OBJECT* o) { o->blockFlags = uint16_t(o->blockFlags | kObjBlockQuantityByUser); },
         true},
        {"another block flag", [](OBJECT* o) { o->blockFlags = uint16_t(o->blockFlags ^ 0x0001); },
         false},
        {"another width", [](OBJECT* o) { o->size.x = o->size.x + 1; }, false},
        {"another element flag", [](OBJECT* o) { o->eltFlags = uint16_t(o->eltFlags ^ 1); }, false},
        {"another model", [](OBJECT* o) { o->model = 3; }, false},
        {"another model choice", [](OBJECT* o) { o->modelChoices[15] = 7; }, false},
        {"another block choice", [](OBJECT* o) { o->blockChoices[15] = 7; }, false},
        {"another reference", [](OBJECT* o) { o->reference[5] = 'X'; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects are taken away from the end, so the ranks of those left do not shift. The
        // heading stays for the next case.
        while (s->GetObjectNb() > 0)
            RemoveTestObject(s, s->GetObjectNb() - 1);
        // The two cabinets are alike and get the same catalogue and shown reference below, so the
        // one change made to b is all that can separate them.
        const int a = Cabinet(), b = Cabinet();
        for (const int r : {a, b}) {
            OBJECT* o = s->UseObject(r);
            std::memcpy(o->catalog, "DEMO", 4);
            std::snprintf(o->shownRef, sizeof o->shownRef, "%s", "CAB60-A");
        }
        c.change(s->UseObject(b));
        const OBJECT* oa = s->UseObject(a);
        const OBJECT* ob = s->UseObject(b);
        EXPECT_EQ(oa->IsSameArticleAs(ob) != 0, c.same);
        EXPECT_EQ(orvex::IsSameArticleRecord(oa, ob), c.same);
        // Asked the other way round too: a merge must not depend on which of the two objects comes
        // first.
        EXPECT_EQ(orvex::IsSameArticleRecord(ob, oa), c.same);
        // A quantity the designer may change keeps its line of its own, the same article or
        // not.
        const bool merges = c.same && !ob->IsQtyModifiableByUser();
        ASSERT_EQ(List(0), 1);
        EXPECT_EQ(list_.count, merges ? 1 : 2);
    }
}

// A long list is whole and in order however many times it grows: every object of a large
// heading is listed once, by number, merged or not.
TEST_F(EstimateLists, LongListsHoldEveryObjectOnceInOrder) {
    HEADING byNumber = MakeHeading("Meubles", {});
    byNumber.sortKeys[0] = 3;
    AddHeading(byNumber);
    constexpr int kObjects = 1500;
    for (int i = 0; i < kObjects; ++i) {
        char ref[16];
        // 1500 objects share 700 references: the first 100 references occur three times and the
        // other 600 twice, which makes 300 + 1200.
        std::snprintf(ref, sizeof ref, "CAB%04d", i % 700);
        const int r = Cabinet(0, ref);
        OBJECT* o = s->UseObject(r);
        o->state |= kObjNumbered;
        // Object i gets number 1500 - i, so the last one put has number 1 and comes first. Entry i
        // must then be rank 1499 - i.
        o->number = kObjects - i; // listed from the last put to the first
    }
    ASSERT_EQ(List(0), 1);
    ASSERT_EQ(list_.count, kObjects);
    for (int i = 0; i < kObjects; ++i)
        ASSERT_EQ(+Entry(i).rank, kObjects - 1 - i) << "entry " << i;
    // Merged: the objects of the same reference make one entry, at the place of the first
    // listed.
    ASSERT_EQ(List(0, nullptr, kListMerge), 1);
    ASSERT_EQ(list_.count, 700);
    int merged = 0;
    for (int i = 0; i < list_.count; ++i)
        merged += Entry(i).nbMerged;
    // The number of entries alone would not show a lost object. The merged counts must add up to
    // all 1500.
    EXPECT_EQ(merged, kObjects);
}

class CuttingList : public EstimateLists {
  protected:
    void SetUp() override {
        EstimateLists::SetUp();
        // Each test process has its own folder: tests run in parallel.
        folder_ = testsupport::MakeTestFolder("cutting");
        ini_ = folder_ + "/cutting.ini";
        // The first text is left empty on purpose: carcase panels then take the built-in "Panneau
        // caisson", and front panels take "Face avant" from here.
        WritePrivateProfileStringA("Liste", "PartTypeText", ",Face avant", ini_.c_str());
        WritePrivateProfileStringA("Liste", "CuttingListGrainText", "Sans,Fil,Travers",
                                   ini_.c_str());
        cab_ = Cabinet();
        std::snprintf(s->UseObject(cab_)->name, 32, "Caisson 60");
        s->UseObject(cab_)->state |= kObjHasConstituents;
        s->UseObject(cab_)->compFlags = 0x1000; // grain along the length of its parts
        // The two sides are identical in type, name and size, so they are two lines in the plain
        // list and one line in the merged list.
        Part(COMPTYPE_CARCASEPANEL, "Côté", 700, 560);
        Part(COMPTYPE_CARCASEPANEL, "Côté", 700, 560);
        Part(COMPTYPE_FRONTPANEL, "Façade", 700, 400);
        Part(COMPTYPE_PART, "Tablette", 564, 500);
        // A deleted panel that would otherwise be listed. It is of the same type as the sides, so
        // a missing check on the state would change the counts.
        const int gone = Part(COMPTYPE_CARCASEPANEL, "Fond", 700, 600);
        s->UseObject(gone)->state |= kObjDeleted;
    }
    void TearDown() override {
        lines_.Destroy();
        std::filesystem::remove_all(folder_);
        EstimateLists::TearDown();
    }
    // Adds one part to the cabinet, which must exist already because its order is read here.
    // Length, width and the thickness of 19 go into the three axes in that order.
    int Part(int type, const char* name, int32_t length, int32_t width) {
        const int r = AddTestObject(s, 500 + s->GetObjectNb(), kObjComponent, "");
        OBJECT* o = s->UseObject(r);
        o->compType = uint8_t(type);
        o->parent = s->UseObject(cab_)->order;
        o->quantity = 100;
        o->size = POINT3D{length, width, 19, 0};
        std::snprintf(o->name, sizeof o->name, "%s", name);
        return r;
    }
    // Expected sizes are written by an object's own conversion, so the checks hold whatever unit
    // the objects use. Object 1 is the first part added after the cabinet.
    std::string Text(int32_t value) const {
        char t[64];
        s->UseObject(1)->ValueToText(value, t);
        return t;
    }
    const DETAILEDLISTLINE& Line(int i) const { return *lines_.Use(i); }
    std::string folder_;
    std::string ini_;
    int cab_ = -1;
    TLIST<DETAILEDLISTLINE> lines_{};
};

TEST_F(CuttingList, OneLinePerPartWithTextsFromTheConfiguration) {
    ASSERT_EQ(orvex::GetDetailedListLines(s, &lines_, 0, 0, ini_.c_str(), "Liste"), 1);
    // Five parts were added and one is deleted, which leaves four. The cabinet itself gets no
    // line.
    ASSERT_EQ(lines_.count, 4);
    const char* types[] = {"Panneau caisson", "Panneau caisson", "Face avant", "Pièce"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Line(i).line, i + 1);
        // There is only one parent, so the number within it runs along with the line number.
        EXPECT_EQ(Line(i).numberInParent, i + 1);
        EXPECT_EQ(Line(i).parentRank, cab_);
        EXPECT_STREQ(Line(i).partType, types[i]);
        EXPECT_STREQ(Line(i).parentName, "Caisson 60");
        EXPECT_STREQ(Line(i).articleName, "Caisson 60");
        EXPECT_STREQ(Line(i).quantity, "1");
        EXPECT_STREQ(Line(i).grain, "Fil");
    }
    EXPECT_EQ(Line(0).length, Text(700));
    EXPECT_EQ(Line(0).width, Text(560));
    EXPECT_EQ(Line(0).thickness, Text(19));
    // The part's own name appears as its material, while the name columns show the cabinet's.
    EXPECT_STREQ(Line(2).material, "Façade");

    // Panels only.
    ASSERT_EQ(orvex::GetDetailedListLines(s, &lines_, 1, 0, ini_.c_str(), "Liste"), 1);
    // The shelf is a plain part and not a panel, so it drops out and three lines remain.
    EXPECT_EQ(lines_.count, 3);
}

TEST_F(CuttingList, MergedLinesAddQuantitiesAndSortByType) {
    ASSERT_EQ(orvex::GetDetailedListLines(s, &lines_, 0, 1, ini_.c_str(), "Liste"), 1);
    ASSERT_EQ(lines_.count, 3);
    // Lines are sorted by the type's text as shown, so a text changed in the configuration can
    // also move its line: "Face avant" comes before "Panneau caisson" and "Pièce".
    EXPECT_STREQ(Line(0).partType, "Face avant");
    EXPECT_STREQ(Line(1).partType, "Panneau caisson");
    EXPECT_STREQ(Line(1).quantity, "2");
    EXPECT_STREQ(Line(2).partType, "Pièce");
    // Numbers are given after merging and sorting, so they have no gaps.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Line(i).line, i + 1);
}

TEST_F(CuttingList, GrainAcrossTurnsWhenAskedAndTextsFallBackToResources) {
    s->UseObject(cab_)->compFlags = 0x2000;
    // Without a file or section every text is the built-in one, so the front panel is "Panneau
    // façade" here and not "Face avant".
    ASSERT_EQ(orvex::GetDetailedListLines(s, &lines_, 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(lines_.count, 3);
    EXPECT_STREQ(Line(0).grain, "P (Largeur)");
    EXPECT_STREQ(Line(2).partType, "Panneau façade");
    EXPECT_EQ(Line(0).length, Text(700));
    WritePrivateProfileStringA("Liste", "CuttingListGrainText", ",,,1", ini_.c_str());
    WritePrivateProfileStringA("Liste", "CuttingListGrainLength", "1", ini_.c_str());
    ASSERT_EQ(orvex::GetDetailedListLines(s, &lines_, 1, 0, ini_.c_str(), "Liste"), 1);
    EXPECT_STREQ(Line(0).grain, "L (Longueur)");
    // With the two entries above, the length runs along the grain: 700 by 560 becomes 560 by 700,
    // the grain text changes from width to length, and the length column repeats it after the
    // value.
    EXPECT_EQ(Line(0).length, Text(560) + " L (Longueur)");
    EXPECT_EQ(Line(0).width, Text(700));
}

} // namespace
