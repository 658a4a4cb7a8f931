// Components of a block: the flat edits, the record made from a call, the choice of a
// component's element, the upgrade of old records and the recursive placement list.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace cattest;

namespace {

// Fixture for tests that turn a call script into a COMPONENT, store it in a block of category
// cat0_ and then read back the edits, the element chosen or the placements. calls_ holds only the
// script parsed last, and result_ keeps the return value of the last Place.
class Components : public BlockCatalogue {
  protected:
    // The base fixture goes up first and comes down last, so calls_ lives entirely within the
    // catalogue's lifetime.
    void SetUp() override {
        BlockCatalogue::SetUp();
        calls_.Create();
        cat0_ = Category("C", "C");
    }
    void TearDown() override {
        calls_.Destroy();
        BlockCatalogue::TearDown();
    }
    // The first call of a script (mode 1).
    const BLOCKCALL& Call(const char* script) {
        // The reference returned points into calls_, which the next Call refills. Copy the
        // BLOCKCALL, as the anchor test does, if it must outlive another parse or be edited.
        EXPECT_EQ(calls_.Set(c(), 1, script), 1);
        return *calls_.Call(0);
    }
    // Parses the script and converts its first call at once. The call index is fixed at 7 and the
    // category at cat0_, so a test can recognise both in the record; rank is the block that the
    // component stands for.
    COMPONENT FromCall(const char* script, const BLOCK* parent = nullptr, int rank = 1) {
        COMPONENT k;
        EXPECT_EQ(c()->ComponentFromCall(&Call(script), &k, 7, cat0_, rank, parent), 1);
        return k;
    }
    // A component of block `child` (rank in category 0) placed by a call script.
    COMPONENT Part(int child, const char* script) {
        COMPONENT k = FromCall(script, nullptr, child);
        return k;
    }
    // D2080 appends, so the order of the Add calls is the order in which the components are
    // walked.
    void Add(int parent, const COMPONENT& k) { ASSERT_EQ(D2080(c(), &k, cat0_, parent), 1); }
    // Runs the recursive walk and copies its list into a vector before the LIST is destroyed. The
    // walk's return value goes to result_, because an empty list alone does not tell a refused
    // walk from a harmless one. Here az is in radians, unlike the degrees of a script.
    std::vector<PLACEMENT> Place(int block, int index, int handing, double az = 0,
                                 POINT3D origin = {0, 0, 0, 0}) {
        LIST out;
        out.Create(kPlacementGrowStep, int(sizeof(PLACEMENT)));
        const double angles[3] = {az, 0, 0};
        result_ = c()->AddPlacements(cat0_, block, index, handing, &origin, angles, &out);
        std::vector<PLACEMENT> v;
        for (int i = 0; i < out.count; ++i)
            v.push_back(*static_cast<PLACEMENT*>(out.UseItem(i)));
        out.Destroy();
        return v;
    }
    LSBLOCKCALL calls_;
    int cat0_ = 0;
    int result_ = 0;
};

} // namespace

TEST_F(Components, RecordFromACall) {
    COMPONENT k = FromCall("A(OZ=90)");
    const auto* bytes = reinterpret_cast<const uint8_t*>(&k);
    // Angles are stored in hundredths of a degree, low byte first: OZ=90 gives 9000 = 0x2328,
    // hence 0x28, 0x23, followed by two zero angles.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 69, bytes + 75),
              (std::vector<uint8_t>{0x28, 0x23, 0, 0, 0, 0}));
    EXPECT_EQ(Int32At(std::string(reinterpret_cast<const char*>(bytes), 256), 77), 100);
    // The unary plus makes a copy of the field. The record is packed (its angles begin at odd byte
    // 69), and EXPECT_EQ would otherwise bind a reference to a misaligned member.
    EXPECT_EQ(+k.flags, COMPF_2D | COMPF_3D | COMPF_NOT_MARKED);
    EXPECT_EQ(+k.flags2, COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE | COMPF2_NOT_NL);
    EXPECT_EQ(+k.category, cat0_);
    EXPECT_EQ(+k.rank, 1);
    EXPECT_EQ(+k.element, 0);
    EXPECT_EQ(+k.callIndex, 7);
    EXPECT_EQ(+k.constructionKind, 0);
    EXPECT_EQ(+k.extras, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 244, bytes + 256), std::vector<uint8_t>(12, 0));

    struct Case {
        const char* script;
        uint16_t flags;
        uint16_t flags2;
    };
    // COMPF_NOT_MARKED is on for a plain call and MARQ takes it off. The first row, with NL, loses
    // it too, while NMARQ in the second row keeps it in spite of NL. NL also drops COMPF2_NOT_NL,
    // and NONSEL drops COMPF2_SELECTABLE.
    const Case cases[] = {
        {"A(N2D, N3D, NL)", 0, COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE},
        {"A(NL, NMARQ)", COMPF_2D | COMPF_3D | COMPF_NOT_MARKED,
         COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE},
        {"A(MARQ, NF)", COMPF_2D | COMPF_3D | COMPF_NOT_INVOICED,
         COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE | COMPF2_NOT_NL},
        {"!A(G, NONSEL, SREF, FINNH, REQ, FILL, FILP)",
         COMPF_2D | COMPF_3D | COMPF_NOT_MARKED | COMPF_STANDALONE | COMPF_ONLY_G,
         COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_NOT_NL | COMPF2_SREF | COMPF2_FINNH | COMPF2_REQ |
             COMPF2_FILL | COMPF2_FILP},
        {"&A(DI)", COMPF_2D | COMPF_3D | COMPF_NOT_MARKED | COMPF_ONLY_D | COMPF_HANDING,
         COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE | COMPF2_NOT_NL},
        {"A(XD=10, XF=20)", COMPF_2D | COMPF_3D | COMPF_NOT_MARKED,
         COMPF2_FROM_CALL | COMPF2_SIZE | COMPF2_SELECTABLE | COMPF2_NOT_NL | COMPF2_POINTS},
    };
    for (const Case& c : cases) {
        const COMPONENT r = FromCall(c.script);
        EXPECT_EQ(+r.flags, c.flags) << c.script;
        EXPECT_EQ(+r.flags2, c.flags2) << c.script;
    }
    k = FromCall("A(DI)");
    EXPECT_EQ(+k.handingWord, 0x7004);
    k = FromCall("A(XD=10, XF=20)");
    // XD fills the x of point1 and XF the x of point2; the row above shows that giving them also
    // raises COMPF2_POINTS.
    EXPECT_EQ(VPOINT3D(k.point1).GetOffset(0), 10);
    EXPECT_EQ(VPOINT3D(k.point2).GetOffset(0), 20);

    // Angles beyond a half turn fold into the 16-bit field.
    k = FromCall("A(OZ=270, OX=-720, OY=400)");
    // 270 becomes 270 - 360 = -90, stored as -9000; -720 is two whole turns, so 0; 400 becomes 40,
    // stored as 4000. The array order is OZ, OX, OY.
    EXPECT_EQ(+k.angles[0], -9000);
    EXPECT_EQ(+k.angles[1], 0);
    EXPECT_EQ(+k.angles[2], 4000);

    // A category link names the block by code; the texts that carry extras set byte 238.
    k = FromCall(
        "!A(CAT=\"a very long link name:5:6\", TC=\"0123456789012345678901234567890123\")");
    // With a link the three indices are all -1, and the block is found through linkName, linkCode
    // and the two numbers instead. Long texts are cut to fit: the link name keeps 15 characters
    // and the TC text 30 of its 34.
    EXPECT_EQ(+k.category, -1);
    EXPECT_EQ(+k.rank, -1);
    EXPECT_EQ(+k.element, -1);
    EXPECT_EQ(+k.linkNumber1, 5);
    EXPECT_EQ(+k.linkNumber2, 6);
    EXPECT_STREQ(k.linkName, "a very long lin");
    EXPECT_STREQ(k.linkCode, "A");
    EXPECT_EQ(std::string(k.name), "012345678901234567890123456789");
    // Each option is tried alone, so each must set the flag by itself. Being present is what
    // counts, not the value: ZONEPGN=0 still sets it, whereas TC and an empty COLOR below do not.
    for (const char* extra : {"A(LSURDIM=1)", "A(CLASSE=x)", "A(COLORINT=red)", "A(FIN=oak)",
                              "A(TL=t)", "A(Cc3=5)", "A(ZONEPGN=0)", "A(PGNT)", "A(NPLAC=2)"})
        EXPECT_EQ(FromCall(extra).extras, 1) << extra;
    EXPECT_EQ(FromCall("A(TC=t, COLOR=)").extras, 0);

    // The second anchor point replaces the position; an installed parent lowers z.
    BLOCKCALL anchored = Call("A(X=10, L=300, H=100)");
    // The anchor is set by hand on a copy of the call. The call's X=10 then moves to point1,
    // anchor2's 90 goes to point2, and the position's own x is left at 0.
    anchored.callFlags |= CALLF_ANCHOR2;
    anchored.anchor2.SetOffset(0, 90);
    BLOCK parent;
    parent.Init();
    parent.installation = 1;
    ASSERT_EQ(c()->ComponentFromCall(&anchored, &k, 0, cat0_, 0, &parent), 1);
    EXPECT_EQ(+k.flags2 & COMPF2_ANCHORED, COMPF2_ANCHORED);
    EXPECT_EQ(VPOINT3D(k.point1).GetOffset(0), 10);
    EXPECT_EQ(VPOINT3D(k.point2).GetOffset(0), 90);
    EXPECT_EQ(VPOINT3D(k.position).GetOffset(0), 0);
    // The installed parent lowers the component by its own height, H=100, so z goes from 0 to
    // -100.
    EXPECT_EQ(VPOINT3D(k.position).GetOffset(2), -100);
    EXPECT_EQ(c()->ComponentFromCall(nullptr, &k, 0, cat0_, 0, nullptr), 0);
}

TEST_F(Components, FlatEditsAndVisibleRanks) {
    const int p = Block(cat0_, "p", 0x1C, -1, "P");
    COMPONENT a = FromCall("A"), b = FromCall("B(G)"), d = FromCall("D");
    // The G in the script already set COMPF_ONLY_G; with COMPF_ONLY_D as well, the component fits
    // neither hand and gets no visible rank.
    b.flags |= COMPF_ONLY_D; // hidden
    a.callIndex = 1;
    b.callIndex = 2;
    d.callIndex = 3;
    EXPECT_EQ(D2080(c(), &a, cat0_, p), 1);
    EXPECT_EQ(D2080(c(), &d, cat0_, p), 1);
    // Inserting at index 1 pushes D back, so the call indices read 1, 2, 3 although B was added
    // last.
    EXPECT_EQ(D2081(c(), &b, cat0_, p, 1), 1);
    COMPONENT got;
    std::vector<int> order;
    // The loop ends because D2083 returns 0 for the first index past the end.
    for (int i = 0; D2083(c(), &got, cat0_, p, i); ++i)
        order.push_back(got.callIndex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Visible ranks count only the components that show: the hidden one at index 1 gives -1, and
    // the one at index 2 moves up to rank 1. An index past the end also gives -1.
    EXPECT_EQ(c()->GetComponentVisibleRank(p, 0), 0);
    EXPECT_EQ(c()->GetComponentVisibleRank(p, 1), -1);
    EXPECT_EQ(c()->GetComponentVisibleRank(p, 2), 1);
    EXPECT_EQ(c()->GetComponentVisibleRank(p, 3), -1);
    d.callIndex = 9;
    EXPECT_EQ(D2082(c(), &d, cat0_, p, 0), 1);
    ASSERT_EQ(D2083(c(), &got, cat0_, p, 0), 1);
    EXPECT_EQ(+got.callIndex, 9);
    // Removes two components starting at index 0, leaving only the one with call index 3, which
    // then becomes index 0.
    EXPECT_EQ(D2084(c(), cat0_, p, 0, 2), 1);
    ASSERT_EQ(D2083(c(), &got, cat0_, p, 0), 1);
    EXPECT_EQ(+got.callIndex, 3);
    EXPECT_EQ(D2083(c(), &got, cat0_, p, 1), 0);

    // Wrong arguments.
    EXPECT_EQ(D2080(c(), &a, cat0_, p + 5), 0);
    EXPECT_EQ(D2080(c(), nullptr, cat0_, p), 0);
    EXPECT_EQ(D2081(c(), &a, cat0_, p, -1), 0);
    EXPECT_EQ(D2082(c(), &a, cat0_, p, 7), 0);
    EXPECT_EQ(D2083(c(), &got, -1, p, 0), 0);
    // Removing zero components is refused like a bad index, not accepted as an edit that does
    // nothing.
    EXPECT_EQ(D2084(c(), cat0_, p, 0, 0), 0);
    EXPECT_EQ(D2080(nullptr, &a, cat0_, p), 0);
}

TEST_F(Components, ElementChoice) {
    const int b = Block(cat0_, "b", 0x4000, -1, "B");
    Element(cat0_, b, "W6G", ELEMF_LEFT, 600, 500, 700);
    Element(cat0_, b, "W6D", ELEMF_RIGHT, 600, 500, 700);
    Element(cat0_, b, "W8", 0, 800, 500, 700);
    Element(cat0_, b, "W10", 0, 1000, 500, 700);
    COMPONENT k = FromCall("A", nullptr, b);

    struct Case {
        uint16_t flags;
        int base, modulus, divisor;
        int rank;
        int element;
        int result;
    };
    // The last two columns are the element stored in the record and the value returned. They can
    // differ: the rows with a zero divisor or modulus return one more than the stored element, so
    // both are checked.
    const Case cases[] = {
        {COMPF_BY_INDEX, 0, 0, 0, 2, 2, 2},
        {COMPF_BY_STEPS, 1, 3, 2, 7, 1, 1}, // (7 / 2) mod 3 + 1
        {COMPF_BY_STEPS, 0, 3, 0, 7, 1, 2}, // divisor 0 counts as 1
        {COMPF_BY_STEPS, 2, 0, 2, 7, 2, 3}, // modulus 0 counts as 1
        {COMPF_NEAREST_W, 0, 0, 0, 0, 2, 2},
    };
    // For the nearest-width row, 790 is 10 away from W8 at rank 2, but 190 from the two 600
    // elements and 210 from W10.
    const POINT3D wanted{790, 0, 0, 0};
    for (const Case& c : cases) {
        COMPONENT r = k;
        // Assigning, not or-ing, drops the flags set by the call, so each row tests a single
        // selection rule.
        r.flags = c.flags;
        r.stepBase = int16_t(c.base);
        r.stepModulus = int16_t(c.modulus);
        r.stepDivisor = int16_t(c.divisor);
        // The loop variable c hides the fixture's accessor c(), hence the explicit this->.
        EXPECT_EQ(this->c()->SelectComponentElement(&r, c.rank, &wanted, 0, 0, 0), c.result)
            << c.flags << " " << c.divisor;
        EXPECT_EQ(+r.element, c.element) << c.flags << " " << c.divisor;
    }

    // Handing: with a handing code the word's second letter decides; without, a block of
    // fixed dimensions follows the parent's hand (inverted by option 0x80).
    struct Hand {
        const char* script;
        int parent;
        int options;
        int element;
    };
    // Element 0 is the left-hand W6G and element 1 the right-hand W6D. GI takes the opposite of
    // the parent, so a left parent gives 1; GG and GD name a hand outright; GT follows the parent.
    // Without a code or a parent hand the component stays on element 0.
    const Hand hands[] = {
        {"A(GI)", ELEMF_LEFT, 0, 1}, {"A(GI)", ELEMF_RIGHT, 0, 0}, {"A(GG)", ELEMF_RIGHT, 0, 0},
        {"A(GD)", 0, 0, 1},          {"A(GT)", ELEMF_RIGHT, 0, 1}, {"A(GA)", ELEMF_RIGHT, 0, 0},
        {"A", ELEMF_RIGHT, 0, 1},    {"A", ELEMF_RIGHT, 0x80, 0},  {"A", 0, 0, 0},
    };
    for (const Hand& h : hands) {
        COMPONENT r = FromCall(h.script, nullptr, b);
        EXPECT_EQ(c()->SelectComponentElement(&r, 0, nullptr, h.parent, h.options, 0), h.element)
            << h.script << " " << h.parent;
        EXPECT_EQ(+r.element, h.element) << h.script;
    }
    EXPECT_EQ(c()->SelectComponentElement(nullptr, 0, nullptr, 0, 0, 0), -1);
}

TEST_F(Components, UpgradeGivesOldRecordsZeroSegmentPoints) {
    const int p = Block(cat0_, "p", 0x1C, -1, "P");
    COMPONENT k = FromCall("A(XD=10, XF=20)");
    Add(p, k);
    Add(p, k);
    LIST* l = c()->UseList(kCatListComponents);
    // Cutting the stored records to 121 bytes loses their tail, so the upgrade has to supply the
    // missing fields again. The call index of 7 and the points 10 and 20 make any leftover value
    // show up.
    ASSERT_EQ(l->SetItemSize(121), 1); // an older, shorter record
    EXPECT_EQ(c()->UpgradeComponents(), 1);
    ASSERT_EQ(l->itemSize, 256);
    // The points are compared with an initialised VPOINT3D, the value the upgrade must write, so
    // the check does not depend on how an empty point is laid out in bytes.
    VPOINT3D zero;
    zero.Init();
    for (int i = 0; i < 2; ++i) {
        COMPONENT r;
        ASSERT_EQ(D2083(c(), &r, cat0_, p, i), 1);
        EXPECT_EQ(std::memcmp(&r.point1, &zero, sizeof zero), 0);
        EXPECT_EQ(std::memcmp(&r.point2, &zero, sizeof zero), 0);
        EXPECT_EQ(+r.callIndex, 0);
    }
    EXPECT_EQ(c()->UpgradeComponents(), 1) << "records of the full size stay as they are";
    // The loader's conversion goes through the same upgrade.
    ASSERT_EQ(l->SetItemSize(150), 1);
    EXPECT_EQ(c()->ConvertComponents(150), 1);
    EXPECT_EQ(l->itemSize, 256);
    // Conversion works in both directions: records longer than 256 bytes are cut back to that
    // size.
    ASSERT_EQ(l->SetItemSize(300), 1);
    EXPECT_EQ(c()->ConvertComponents(300), 1);
    EXPECT_EQ(l->itemSize, 256);
}

TEST_F(Components, PlacementsFollowComponentsRecursively) {
    const int parent = Block(cat0_, "parent", 0x1C, -1, "P");
    const int child = Block(cat0_, "child", 0x1C, -1, "K");
    const int leaf = Block(cat0_, "leaf", 0x1C, -1, "F");
    Element(cat0_, parent, "P1", 0, 1000, 600, 720);
    Element(cat0_, parent, "PG", ELEMF_LEFT, 1000, 600, 720);
    Element(cat0_, child, "K1", 0, 200, 100, 50);
    Element(cat0_, leaf, "F1", 0, 10, 10, 10);
    Add(parent, Part(child, "K(X=1/2L, OZ=90, L=1/4L)"));
    Add(parent, Part(child, "K(D, Z=H, N2D)"));
    Add(child, Part(leaf, "F(X=L)"));

    // The walk goes depth first. The first child's x is 100 + 1000/2 = 600 and its width 1000/4 =
    // 250.
    std::vector<PLACEMENT> p = Place(parent, 0, 0, 0.0, POINT3D{100, 200, 300, 0});
    EXPECT_EQ(result_, 1);
    ASSERT_EQ(p.size(), 5u); // parent, child, its leaf, second child, its leaf
    EXPECT_EQ(+p[0].block, parent);
    EXPECT_EQ(+p[0].dims[0], 1000);
    EXPECT_EQ(+p[0].position[0], 100);
    EXPECT_EQ(+p[1].block, child);
    EXPECT_EQ(+p[1].position[0], 600);
    EXPECT_EQ(+p[1].position[1], 200);
    EXPECT_EQ(+p[1].dims[0], 250) << "the component's size replaces the width";
    // The call gives no depth, and the child gets the parent's 600 rather than the 100 of its own
    // element K1.
    EXPECT_EQ(+p[1].dims[1], 600);
    EXPECT_NEAR(+p[1].angles[0], std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(+p[2].block, leaf);
    EXPECT_EQ(+p[2].position[0], 600) << "the leaf turned with its parent: x stays";
    // The leaf's offset is X=L, the child's replaced width of 250. The child's quarter turn sends
    // it along y, giving 200 + 250 = 450.
    EXPECT_EQ(+p[2].position[1], 450);
    // Z=H uses the parent's height: 300 + 720 = 1020. N2D is what leaves this placement without a
    // 2D drawing.
    EXPECT_EQ(+p[3].position[2], 1020);
    EXPECT_EQ(+p[3].drawing2D, -1);

    // A parent turned a quarter about z turns its components' offsets.
    p = Place(parent, 0, 0, std::numbers::pi / 2);
    ASSERT_GE(p.size(), 2u);
    // The offset of 500 along x turns into 500 along y, with the origin now at zero.
    EXPECT_EQ(+p[1].position[0], 0);
    EXPECT_EQ(+p[1].position[1], 500);

    // A "G" element skips its D-only components.
    p = Place(parent, 1, ELEMF_LEFT);
    // Skipping the D component skips its leaf as well, so the parent, the first child and that
    // child's leaf remain.
    EXPECT_EQ(+p.size(), 3u);

    EXPECT_TRUE(Place(-1, 0, 0).empty());
    EXPECT_EQ(result_, 1) << "a category or rank below 0 ends with 1";
    EXPECT_TRUE(Place(parent, 9, 0).empty());
    // A missing element is a failure, unlike the negative rank above, though both leave the list
    // empty.
    EXPECT_EQ(result_, 0);
}

TEST_F(Components, GCallsOnlyAndComponentCycles) {
    const int g = Block(cat0_, "g", 0x1C, -1, "G");
    const int d = Block(cat0_, "d", 0x1C, -1, "D");
    Element(cat0_, g, "G1", ELEMF_LEFT, 100, 100, 100);
    Element(cat0_, d, "D1", 0, 100, 100, 100);
    Add(g, Part(d, "D(D)"));
    Add(g, Part(d, "D(DT)"));
    // A left-hand parent drops both the D and the DT component and is placed alone; with no hand
    // given, both are placed after it.
    EXPECT_EQ(Place(g, 0, ELEMF_LEFT).size(), 1u);
    EXPECT_EQ(Place(g, 0, 0).size(), 3u);

    // A holds B holds A: the walk ends.
    const int a = Block(cat0_, "a", 0x1C, -1, "A");
    const int b = Block(cat0_, "b", 0x1C, -1, "B");
    Element(cat0_, a, "A1", 0, 100, 100, 100);
    Element(cat0_, b, "B1", 0, 100, 100, 100);
    // Components refer to blocks by category and rank, so both blocks must exist before the loop
    // can be closed.
    Add(a, Part(b, "B"));
    Add(b, Part(a, "A"));
    const std::vector<PLACEMENT> p = Place(a, 0, 0);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(+p.size(), 3u); // a, b, and a again where the cycle closes
}

TEST_F(Components, PlacementOfOneElement) {
    const int b = Block(cat0_, "b", 0x1C, -1, "B");
    Element(cat0_, b, "B1", 0, 300, 200, 100);
    BLOCK rec = BlockAt(b);
    rec.installation = 1;
    rec.drawingAltitude = 40;
    rec.texture1 = 3;
    // BlockAt gave a copy, so the changes reach the catalogue only through SetBlock.
    SetBlock(b, rec);
    PLACEMENT p;
    const POINT3D origin{1, 2, 500, 0x0100};
    const double angles[3] = {0.5, 0.25, 0.125};
    ASSERT_EQ(c()->GetPlacement(cat0_, b, 0, &origin, angles, &p), 1);
    EXPECT_EQ(+p.zero, 0);
    // The drop is the element's height: 500 - 100 = 400. The origin's fourth member passes through
    // unchanged as positionFlags.
    EXPECT_EQ(+p.position[2], 400) << "an installed block hangs below its origin";
    EXPECT_EQ(+p.positionFlags, 0x0100);
    EXPECT_EQ(+p.dims[2], 100);
    EXPECT_EQ(+p.angles[2], 0.125);
    EXPECT_EQ(+p.drawingAltitude, 40);
    EXPECT_EQ(+p.texture1, 3);
    EXPECT_EQ(+p.block, b);
    // An index with bit 0x8000 set is refused for the category and for the element, as are an
    // element past the end and a null output.
    EXPECT_EQ(c()->GetPlacement(cat0_ | 0x8000, b, 0, &origin, angles, &p), 0);
    EXPECT_EQ(c()->GetPlacement(cat0_, b, 0x8000, &origin, angles, &p), 0);
    EXPECT_EQ(c()->GetPlacement(cat0_, b, 1, &origin, angles, &p), 0);
    EXPECT_EQ(c()->GetPlacement(cat0_, b, 0, &origin, angles, nullptr), 0);
}

TEST_F(Components, DamagedComponentRecordsPlaceWithoutFault) {
    const int a = Block(cat0_, "a", 0x1C, -1, "A");
    const int b = Block(cat0_, "b", 0x1C, -1, "B");
    Element(cat0_, a, "A1", 0, 100, 100, 100);
    Element(cat0_, b, "B1", 0, 100, 100, 100);
    const COMPONENT base = Part(b, "B(X=1/2L, L=L, OZ=45)");
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 rng(145);
    for (int round = 0; round < 300; ++round) {
        COMPONENT k = base;
        auto* bytes = reinterpret_cast<uint8_t*>(&k);
        for (int f = 0; f < 6; ++f)
            bytes[rng() % sizeof k] ^= uint8_t(1u << (rng() % 8));
        // In the first round there is nothing to replace, so D2082 returns 0 and D2080 appends;
        // later rounds overwrite that record, keeping the block at one component.
        ASSERT_EQ(D2082(c(), &k, cat0_, a, 0) || D2080(c(), &k, cat0_, a), 1);
        Place(a, 0, 0);
        COMPONENT r = k;
        // Ranks run from -500 to 499, so negative ones are tried too. Results are ignored here and
        // in Place: the rounds only have to finish.
        c()->SelectComponentElement(&r, int(rng() % 1000) - 500, nullptr, ELEMF_LEFT, 0x80, 0);
    }
    // Extreme counts: a block holding itself many times over ends at once.
    ASSERT_EQ(D2084(c(), cat0_, a, 0, 1), 1);
    for (int i = 0; i < 50; ++i)
        Add(a, Part(a, "A"));
    // The block itself plus its 50 components, each placed once and not entered again. Without the
    // stop at a cycle, every level would multiply the count by 50.
    EXPECT_EQ(Place(a, 0, 0).size(), 51u);
}
