// Best element of an object, re-finding its element, the block calls as they apply to one
// object and the placing of a constituent from its call.
#include "finish_fixture.h"

#include "engine/geometry/vpoint.h"

#include <cmath>

using namespace finishtest;

namespace {

// The reference is a fixed-size character array, so strnlen stops at its end when a text fills it
// and leaves no terminating zero.
std::string Ref(const OBJECT& o) {
    return std::string(o.reference, strnlen(o.reference, sizeof o.reference));
}

class BestElement : public DemoFinishes {};

// The gap is how far an element's width and depth lie from the size asked for. A later element
// replaces the one held only if neither of its gaps is larger, so equal gaps let the later one
// through.
TEST_F(BestElement, TheElementNoWorseOnEveryAxisWinsAndTheLaterOfEqualOnes) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 2>> sizes; // width, depth of each element in order
        int want;                              // index of the element taken
    };
    // Every case asks for 600 x 560. In the first, E0 has gaps 40 and 0. E1 has 0 and 40, better
    // in width but worse in depth, so it is passed over. E2 has 20 and 0, no worse than E0 on
    // either axis, and wins.
    const Case cases[] = {
        {"a smaller width gap but a larger depth gap does not replace",
         {{640, 560}, {600, 600}, {620, 560}},
         2},
        {"of two identical elements, the later", {{620, 560}, {620, 560}}, 1},
        {"an exact fit first is kept against worse ones", {{600, 560}, {640, 560}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new block for each case keeps the elements of the case before out of the search.
        const int b = Block(0x4000);
        for (size_t i = 0; i < k.sizes.size(); ++i)
            Element(b, ("E" + std::to_string(i)).c_str(), 0, k.sizes[i][0], k.sizes[i][1], 720);
        // The object starts on element 0. The size set next is the one asked for, and the call has
        // to move the object from there to the wanted element.
        OBJECT o = Object(b, 0);
        o.size.x = 600;
        o.size.y = 560;
        ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
        EXPECT_EQ(Ref(o), "E" + std::to_string(k.want));
        // The unary plus hands the macro a promoted copy of the member instead of a reference to
        // it.
        EXPECT_EQ(+o.askedElement, k.want);
        // Fixed axes take the element's size.
        EXPECT_EQ(+o.size.x, k.sizes[size_t(k.want)][0]);
        // Settled: nothing more to move.
        OBJECT again = o;
        // The result is again 1 although nothing moves: 1 means that an element was found, not
        // that the object changed.
        EXPECT_EQ(again.ResyncOnTheBestElement(), 1);
        EXPECT_EQ(std::memcmp(&again, &o, sizeof o), 0);
    }
}

// Both elements are narrower than the 900 asked for, and neither is taken as the nearest one.
TEST_F(BestElement, NoFitLeavesTheObjectAsItWas) {
    const int b = Block(0x4000);
    Element(b, "SMALL", 0, 400, 560, 720);
    Element(b, "SMALL2", 0, 500, 560, 720);
    OBJECT o = Object(b, 0);
    o.size.x = 900;
    // The copy is taken after the width is set, so the byte comparison shows only what the call
    // itself changes.
    const OBJECT before = o;
    EXPECT_EQ(o.ResyncOnTheBestElement(), 0);
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
}

// A width the object may vary is still matched against the elements. Without a maximum on the
// block, an element narrower than the object is refused, however close it is.
TEST_F(BestElement, AVariableWidthWithoutMaximumNeverTakesANarrowerElement) {
    // The element is bound to a block choice, so a new first choice asks for a move.
    const int red = BlockChoice("RED"), blue = BlockChoice("BLUE");
    const int type = BlockType({int16_t(red), int16_t(blue)});
    const int b = Block(0x0004, "", type, 0);
    UseBlock(b)->minWidth = 100; // a minimum does not stand for the maximum
    Element(b, "R1", ELEMF_FOR_CHOICE, 600, 560, 720, red);
    Element(b, "B5", ELEMF_FOR_CHOICE, 500, 560, 720, blue);
    Element(b, "B7", ELEMF_FOR_CHOICE, 700, 560, 720, blue);
    // The object starts on R1, which is bound to red. Choosing blue leaves B5 and B7: B5 is nearer
    // to 550 but narrower, so B7 is taken.
    OBJECT o = Object(b, 0);
    o.size.x = 550;
    o.blockChoices[0] = int16_t(blue);
    ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(o), "B7");
    EXPECT_EQ(+o.size.x, 550) << "a variable width stays the object's";
    // With a maximum the narrower element may be taken.
    UseBlock(b)->maxWidth = 900;
    // With the maximum set, B5 is 50 away from 550 and B7 is 150 away, so the same request now
    // ends on B5.
    OBJECT p = Object(b, 0);
    p.size.x = 550;
    p.blockChoices[0] = int16_t(blue);
    ASSERT_EQ(p.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(p), "B5");
}

TEST_F(BestElement, CodedElementsEndTheSearchAtTheExactCode) {
    const int c10 = BlockChoice("10"), c20 = BlockChoice("20");
    const int type = BlockType({int16_t(c10), int16_t(c20)});
    // The code searched for is the block's "ABC" followed by the code of the first choice, so
    // choice "10" gives "ABC10". What follows the underscore tells elements of the same code
    // apart.
    const int b = Block(0, "ABC", type);
    UseBlock(b)->flags2 |= 0x2000;
    Element(b, "ABC20_1", ELEMF_LEFT, 600, 560, 720);
    Element(b, "ABC10G_1", ELEMF_LEFT, 620, 560, 720);
    Element(b, "ABC10_1", ELEMF_LEFT, 600, 560, 720);
    Element(b, "ABC10_2", ELEMF_LEFT, 600, 560, 720); // as good, but past the end
    Element(b, "ABC10_3", ELEMF_RIGHT, 600, 560, 720);
    OBJECT o = Object(b, 0);
    // The object has taken the left hand of its first element. That makes the G form of the code,
    // as in ABC10G_1, a candidate besides the plain one.
    ASSERT_EQ(o.eltFlags & kObjEltLeft, kObjEltLeft);
    // ABC10G_1 comes first with a gap of 20, then ABC10_1 with a gap of 0 replaces it and stops
    // the search. Had the search run on, ABC10_2 would have won as the later of two equals.
    o.size.x = 600;
    o.blockChoices[0] = int16_t(c10);
    ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(o), "ABC10_1") << "the first element of the exact code ends the search";
    // The handed code is considered too: it wins when it fits better.
    OBJECT q = Object(b, 0);
    // Now ABC10G_1 fits exactly and ABC10_1 is 20 off, so the plain code still ends the search but
    // does not replace the element held.
    q.size.x = 620;
    q.blockChoices[0] = int16_t(c10);
    ASSERT_EQ(q.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(q), "ABC10G_1");
    // Without a first choice the coded block is left alone.
    OBJECT p = Object(b, 0);
    // -1 stands for no choice. The call still answers 1, and the object stays on the element it
    // started from.
    p.blockChoices[0] = -1;
    EXPECT_EQ(p.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(p), "ABC20_1");
}

TEST_F(BestElement, AChoiceWithPerVariantPricesSkipsUnpricedElements) {
    const int b = Block(0x4000);
    // The elements need the rank of the choice before it exists. The next choice added gets the
    // present count as its rank, which the ASSERT on BlockChoice confirms further down.
    const int oak = c_->UseList(kCatListBlockChoices)->count; // the choice made below
    Element(b, "W0", ELEMF_FOR_CHOICE, 620, 560, 720, oak);
    Element(b, "W1", ELEMF_FOR_CHOICE, 640, 560, 720, oak);
    Element(b, "W2", ELEMF_FOR_CHOICE, 610, 560, 720, oak);
    // The block's rows in the per-variant price lists start at its first block price column.
    std::vector<int32_t> prices(size_t(std::max<int>(0, UseBlock(b)->optionPriceBase)), 90);
    // The three columns after the padding belong to W0, W1 and W2 in that order, so only W1 has a
    // price.
    prices.insert(prices.end(), {kNoPrice, 250, kNoPrice});
    ASSERT_EQ(BlockChoice("OAK", prices), oak);
    UseBlock(b)->finishTypes[0] = int16_t(BlockType({int16_t(oak)}));
    OBJECT o = Object(b, 0);
    o.blockChoices[0] = int16_t(oak);
    // W2 fits 610 exactly and W0 is 10 off, but neither has a price. W1 is taken although it is 30
    // off.
    o.size.x = 610;
    ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(o), "W1");
    // W1 is element 1 of the block, so both price variants are the block's base plus 1.
    EXPECT_EQ(+o.optionPriceVariant, UseBlock(b)->optionPriceBase + 1);
    EXPECT_EQ(+o.modelPriceVariant, UseBlock(b)->modelPriceBase + 1);
}

TEST_F(BestElement, ALinkedFinishFollowsTheModelChoiceOfItsKind) {
    const int white = ModelChoice("WHITE"), ash = ModelChoice("ASH");
    // The last argument, 4, is the kind of this finish type. It is the number after the # in the
    // references below, and the text after the equals sign is the code of a choice.
    const int fronts = ModelType("Fronts", {int16_t(white), int16_t(ash)}, 4);
    const int model = Model("M1", 1, {int16_t(fronts)});
    const int b = Block(0);
    Element(b, "F_#4=WHITE", 0, 600, 560, 720);
    Element(b, "F_#4=ASH", 0, 600, 560, 720);
    OBJECT o = Object(b, 0);
    ASSERT_TRUE(o.eltFlags & kObjEltLinkedFinish);
    o.blockFlags |= 0x0002;
    o.model = int16_t(model);
    o.modelChoices[0] = int16_t(ash);
    ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(o), "F_#4=ASH");
    // Bit 0x400000 is the mark of a linked finish still to be settled: a successful call clears
    // it, a refused one leaves it set.
    EXPECT_EQ(+o.flags2 & 0x400000u, 0u);
    // A kind on neither option list: refused, the mark stays.
    OBJECT p = Object(b, 0);
    EXPECT_EQ(p.ResyncOnTheBestElement(), 0);
    EXPECT_EQ(+p.flags2 & 0x400000u, 0x400000u);
    EXPECT_EQ(Ref(p), "F_#4=WHITE");
}

TEST_F(BestElement, AStoredSizeOfZeroOnAFixedAxisLeavesTheObjectsSize) {
    const int b = Block(0x4000);
    Element(b, "ANYDEPTH", 0, 600, 0, 720);
    Element(b, "OTHER", 0, 900, 560, 720);
    // The object starts on OTHER and has to move to ANYDEPTH for its width. The stored depth of 0
    // neither rules that element out nor overwrites the 430.
    OBJECT o = Object(b, 1);
    o.size.x = 600;
    o.size.y = 430;
    ASSERT_EQ(o.ResyncOnTheBestElement(), 1);
    EXPECT_EQ(Ref(o), "ANYDEPTH");
    EXPECT_EQ(+o.size.y, 430);
}

// The catalogue and reference texts identify the element, and its rank is worked out again from
// them. The result is 0 when it is found, 2 for an unknown reference and 1 for an unknown
// catalogue.
TEST_F(BestElement, ResyncElementRanksFindsTheElementAgain) {
    const int b = Block(0);
    Element(b, "KEEP", 0, 600, 560, 720);
    Element(b, "MOVED", 0, 600, 560, 720);
    OBJECT o = Object(b, 1);
    const int32_t rank = o.element;
    o.element = rank - 1; // a stale rank
    EXPECT_EQ(o.ResyncElementRanks(), 0);
    EXPECT_EQ(+o.element, rank);
    std::strcpy(o.reference, "NOSUCHREF");
    EXPECT_EQ(o.ResyncElementRanks(), 2);
    // Both texts are wrong by now, and the answer is the catalogue's 1: without a catalogue there
    // is nowhere to look up the reference.
    std::strcpy(o.catalog, "NOSUCHCAT");
    EXPECT_EQ(o.ResyncElementRanks(), 1);
}

class ComponentCalls : public DemoFinishes {
  protected:
    COMPONENT Call(int category, int block, int element, uint16_t state, uint16_t callFlags) {
        COMPONENT k;
        // Clearing the whole record also sets the bytes no line below fills, so that records can
        // be compared with memcmp.
        std::memset(&k, 0, sizeof k);
        k.category = int16_t(category);
        k.rank = int16_t(block);
        k.element = int16_t(element);
        // Each axis takes three numbers: numerator and denominator of a share of the parent's
        // size, then an offset. Here x is 0/1 of the width plus 100, y is 50 and z is 0.
        k.position.Set(0, 1, 100, 0, 1, 50, 0, 1, 0);
        k.point1.Set(0, 1, 10, 0, 1, 0, 0, 1, 0);
        k.point2.Set(1, 1, 0, 0, 1, 0, 0, 1, 0);
        k.angles[0] = 1000;
        k.flags = state;
        k.flags2 = callFlags;
        k.quantity = 100;
        k.handingWord = 0x2000;
        return k;
    }
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on.
    void AddCalls(int block, const std::vector<COMPONENT>& calls) {
        for (const COMPONENT& k : calls)
            ASSERT_EQ(c_->UseVList(kCatListComponents)->AddItemInCluster(&k, BlockRank(block)), 1);
    }
    std::vector<COMPONENT> Calls(const OBJECT& o, int expectResult = 1) {
        LIST l;
        l.Create(8, int(sizeof(COMPONENT)));
        EXPECT_EQ(o.GetComponentCalls(&l), expectResult);
        // The calls are copied out before the list is destroyed, so the caller has nothing to
        // release.
        std::vector<COMPONENT> out(size_t(l.count));
        for (int i = 0; i < l.count; ++i)
            l.GetItem(&out[size_t(i)], i, 0);
        l.Destroy();
        return out;
    }
};

TEST_F(ComponentCalls, AMirroredObjectMirrorsOnlyCallsBetweenPointsWhenACallFixesAHanding) {
    // Ensure list 17 has a cluster for every block.
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    const int part = Block(0);
    Element(part, "PG", ELEMF_LEFT, 100, 100, 100);
    Element(part, "PD", ELEMF_RIGHT, 100, 100, 100);
    // Repeated after each new block, because calls are stored in the cluster that has the rank of
    // their block.
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    const int parent = Block(0x0080);
    Element(parent, "UNITG", ELEMF_LEFT, 600, 560, 720);
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    // The three calls differ in one bit each: 0x0100 in the state fixes a handing, and 0x0800 in
    // the call flags lays the part between its two points.
    const COMPONENT plain = Call(cat_, part, 0, 0, 0);
    const COMPONENT fixing = Call(cat_, part, 0, 0x0100, 0);
    const COMPONENT between = Call(cat_, part, 0, 0, 0x0800);
    AddCalls(parent, {plain, between});

    OBJECT o = Object(parent, 0);
    // Drawn for the left hand: a left element is not mirrored.
    auto calls = Calls(o);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(std::memcmp(&calls[0], &plain, sizeof plain), 0);

    // Drawn for the right hand: every call is mirrored.
    o.blockFlags3 |= 0x0080;
    calls = Calls(o);
    ASSERT_EQ(calls.size(), 2u);
    for (const COMPONENT& k : calls) {
        EXPECT_EQ(+k.extras & 0x0002, 0x0002);
        // The angle is in hundredths of a degree: 10 degrees mirrored becomes 180 - 10 = 170.
        EXPECT_EQ(+k.angles[0], 18000 - 1000);
        EXPECT_EQ(+k.flags & 0x0400, 0x0400);
        EXPECT_EQ(+k.handingWord, 0x4000);
        EXPECT_EQ(+k.position.axis[0].num, 1);
        // A place 100 from the left edge becomes the full width less 100, so on the 600 wide
        // parent x goes from 100 to 500.
        EXPECT_EQ(+k.position.axis[0].offset, -100);
        EXPECT_EQ(+k.element, 1) << "the called element's other hand";
    }

    // A call that fixes a handing: only the call laid between two points is mirrored.
    c_->UseVList(kCatListComponents)->RemoveItemsInCluster(BlockRank(parent), 0, 2);
    AddCalls(parent, {fixing, between});
    calls = Calls(o);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(std::memcmp(&calls[0], &fixing, sizeof fixing), 0);
    EXPECT_EQ(+calls[1].extras & 0x0002, 0x0002);
}

TEST_F(ComponentCalls, ListItemsLinkedBlocksEcoPartAndNoCatalogue) {
    const int b = Block(0);
    Element(b, "A", 0, 600, 560, 720);
    Element(b, "B", 0, 600, 560, 720);
    OBJECT o = Object(b, 0);
    // Drawn as a list item, the object answers with one call for each element of its block, though
    // no calls were stored for it.
    o.flags2 |= kObj2ListItemDrawn;
    auto calls = Calls(o);
    ASSERT_EQ(calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(+calls[size_t(i)].category, cat_);
        EXPECT_EQ(+calls[size_t(i)].rank, b);
        EXPECT_EQ(+calls[size_t(i)].element, i);
        EXPECT_EQ(+calls[size_t(i)].quantity, 100);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&calls[size_t(i)])[186], 255);
    }
    o.amount = 1250;
    LIST l;
    l.Create(8, int(sizeof(COMPONENT)));
    ASSERT_EQ(o.GetComponentCallsWithEcoPart(&l), 1);
    // The eco-participation call goes in front of the two element calls and carries the object's
    // amount.
    ASSERT_EQ(l.count, 3);
    COMPONENT eco;
    l.GetItem(&eco, 0, 0);
    EXPECT_EQ(+eco.flags2, 0x0010);
    int32_t amount = 0;
    // Offset 242 is not a multiple of 4, so the amount is copied out bytewise rather than read
    // through an int32_t pointer.
    std::memcpy(&amount, reinterpret_cast<const uint8_t*>(&eco) + 242, 4);
    EXPECT_EQ(amount, 1250);
    EXPECT_STREQ(eco.name, "Eco-participation");
    l.Destroy();

    std::strcpy(o.catalog, "NOSUCHCAT");
    LIST none;
    none.Create(8, int(sizeof(COMPONENT)));
    EXPECT_EQ(o.GetComponentCalls(&none), 0);
    EXPECT_EQ(none.count, 0);
    none.Destroy();
}

TEST(PlaceFromComponentCall, PositionAnglesEndsAndSize) {
    OBJECT part;
    part.Init();
    part.SetMeasureUnit(0);
    COMPONENT k;
    std::memset(&k, 0, sizeof k);
    k.position.Set(1, 2, 0, 0, 1, 100, 0, 1, 0); // half the parent's width, 100 deep
    k.angles[0] = 9000;
    k.point1.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
    k.point2.Set(1, 1, 0, 0, 1, 0, 0, 1, 0);
    const POINT3D parentSize{600, 560, 720, 0};
    const POINT3D parentPos{1000, 2000, 0, 0};
    // Preset to a value the call does not give, so that the 1 checked below must have been written
    // by it. The later calls pass null instead.
    int resync = -1;
    EXPECT_EQ(part.PlaceFromComponentCall(&k, &parentSize, 0, &parentPos, 0.5, 0, 0, 1.0, &resync),
              1);
    EXPECT_EQ(resync, 1);
    EXPECT_NEAR(+part.angle, 0.5 + M_PI / 2, 1e-12) << "9000 hundredths add 90 degrees";
    const double c = std::cos(0.5), s = std::sin(0.5);
    // The point (300, 100) in the parent's axes is turned by the parent's 0.5 radians and added to
    // its position, giving about (1215, 2232). The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(+part.pos.x, 1000 + 300 * c - 100 * s, 1.0);
    EXPECT_NEAR(+part.pos.y, 2000 + 300 * s + 100 * c, 1.0);
    EXPECT_EQ(+part.ends[1].x, 600);
    // Placed again the same way: nothing changes.
    EXPECT_EQ(part.PlaceFromComponentCall(&k, &parentSize, 0, &parentPos, 0.5, 0, 0, 1.0, nullptr),
              0);

    // Laid between two points: width and direction from the points.
    OBJECT rail;
    rail.Init();
    rail.SetMeasureUnit(0);
    COMPONENT between;
    std::memset(&between, 0, sizeof between);
    between.flags2 = 0x0800;
    between.point1.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
    // The points are 300 apart in x and 400 in y, so the width is the square root of 90000 +
    // 160000, which is 500, and the direction is about 53 degrees.
    between.point2.Set(0, 1, 300, 0, 1, 400, 0, 1, 0);
    ASSERT_EQ(
        rail.PlaceFromComponentCall(&between, &parentSize, 0, &parentPos, 0, 0, 0, 1.0, nullptr),
        1);
    EXPECT_EQ(+rail.size.x, 500);
    EXPECT_NEAR(+rail.angle, std::atan2(400.0, 300.0), 1e-3);

    // Size from the call, in the parent's unit converted to the part's (centimetres to
    // millimetres).
    OBJECT panel;
    panel.Init();
    panel.SetMeasureUnit(0);
    COMPONENT sized;
    std::memset(&sized, 0, sizeof sized);
    sized.flags2 = 0x0004;
    sized.size.Set(1, 1, 0, 0, 1, 19, 1, 2, 0);
    const POINT3D parentCm{60, 56, 72, 0};
    ASSERT_EQ(panel.PlaceFromComponentCall(&sized, &parentCm, 7, &parentPos, 0, 0, 0, 1.0, nullptr),
              1);
    EXPECT_EQ(+panel.size.x, 600);
    // Shares of the parent are converted but the offset is not: the full 60 cm gives 600 mm and
    // half of 72 cm gives 360 mm, while the 19 stays 19.
    EXPECT_EQ(+panel.size.y, 19);
    EXPECT_EQ(+panel.size.z, 360);
}

} // namespace
