// Plan entries of the objects the system draws itself (walls, shapes, angle and radius
// dimensions, objects without a figure), the radius text, the label position read back for
// the object marks, and the production builders that bind them for the scene.
#include "tests/engine/geometry/geometry_test_util.h"

#include "tests/engine/model/view/plan_store_test.h"
#include "tests/engine/model/view/view_test_util.h"
#include "engine/base/measureunit.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/walls.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/plan_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Points = std::vector<POINT2D>;

// Reads the 16-bit mode out of the fifth and sixth bytes of a slot, the first two bytes of y. The
// memcpy avoids reading a POINT2D through an int16_t pointer. A test that checks a mode through
// this helper says nothing about the other two bytes of y.
int16_t SlotMode(const POINT2D& slot) {
    int16_t m;
    std::memcpy(&m, reinterpret_cast<const uint8_t*>(&slot) + 4, sizeof m);
    return m;
}

// The read helpers below look entries up through layer0 each time, so a test may call them again
// after a rebuild. Count and Slots hand out values, while Prim hands out a reference into the
// store.
class PlanSystem : public PlanStoreTest {
  protected:
    // Every list with grow step 1, so that each addition needs new memory.
    void MakeTight() {
        // Destroy comes first, while the store still knows the memory it holds. Zeroing before it
        // would lose those pointers. The lists are tightened last because Create sets the store up
        // afresh.
        s->Destroy();
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        s->Create(uint16_t(kStorePlan));
        TightenEntryLists(s);
    }

    int Count(int entry) const {
        // The index starts zeroed, so a lookup that fills nothing in counts as no primitives.
        INDEX d{};
        s->layer0.UseCluster(&d, entry);
        return d.count;
    }
    // The reference points into the item list itself, so it must not be kept across a call that
    // changes the store. The number k is not checked against the entry's count.
    const DRAWPRIM& Prim(int entry, int k) const {
        INDEX d{};
        s->layer0.UseCluster(&d, entry);
        return *static_cast<const DRAWPRIM*>(s->layer0.items.UseItem(d.first + k));
    }
    Points Slots(int entry, int k) const {
        INDEX d{};
        s->layer0.UseCluster(&d, entry);
        int32_t n = 0;
        // The point clusters run parallel to the item list: primitive number d.first + k owns
        // point cluster d.first + k. The points are copied out, so the result can still be
        // compared after the entry is rebuilt. A cluster without memory gives an empty list.
        const auto* p = static_cast<const POINT2D*>(s->points0.UseCluster(d.first + k, &n));
        return p ? Points(p, p + n) : Points{};
    }
    // Gives the primitive types in stored order, so comparing with a list checks the number, the
    // kinds and the order at once.
    std::vector<int> Types(int entry) const {
        std::vector<int> t;
        for (int k = 0; k < Count(entry); ++k)
            t.push_back(Prim(entry, k).type);
        return t;
    }
    // Entry 0 a marker polygon (one point at (tag, tag)).
    void AddMarkerEntry(int32_t tag) {
        // The entry is appended, so it is entry 0 on an empty store and entry 1 on a second call.
        // The tag in its single point lets a test tell later whether this entry was left alone.
        ASSERT_EQ(s->NewEntry(), 1);
        DRAWPRIM p;
        p.Init(primkind::kPolygon);
        const POINT2D point{tag, tag};
        ASSERT_EQ(s->AddLastEntryPrimitive(&p, &point, 1), 1);
    }
    std::vector<std::string> Snapshot() const { return StoreSnapshot(s); }
    // The origin comes last here but goes before the length in SetWallEntry, so that most tests
    // can leave it at (0, 0). Both cuts are passed by address and are therefore given even when
    // zero. The case of null cuts needs a direct call.
    int Wall(int n, int32_t L, int32_t t, double a = 0, double startCut = 0, double endCut = 0,
             const std::vector<WALLOPENING>& hosted = {}, int32_t x = 0, int32_t y = 0) {
        return orvex::SetWallEntry(s, n, x, y, L, t, a, &startCut, &endCut, hosted.data(),
                                   int(hosted.size()), 0);
    }
    // The start goes into distance and the length into width. The wall body later shows this pair
    // as one slot, {distance, width}.
    static WALLOPENING Opening(int32_t start, int32_t length, int32_t kind) {
        WALLOPENING o{};
        o.rank = 9;
        o.distance = start;
        o.width = length;
        o.kind = kind;
        return o;
    }
};

// ---------------------------------------------------------------------------------------
// Walls

TEST_F(PlanSystem, AWallWithoutCutsHasItsOutlineTwiceOverAndReceiversAtBothEnds) {
    ASSERT_EQ(Wall(0, 3000, 100), 1);
    ASSERT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kRightReceiver,
                                          primkind::kLeftReceiver, primkind::kRightReceiver,
                                          primkind::kLeftReceiver, primkind::kBackgroundMode,
                                          primkind::kWallBody, primkind::kBackgroundMode}));
    // Each corner is stored as a pair of points, because a cut moves one point of the pair and
    // leaves the other at the square end. Without cuts the two coincide.
    EXPECT_EQ(
        Slots(0, 0),
        (Points{
            {0, 0}, {0, 0}, {0, 100}, {0, 100}, {3000, 100}, {3000, 100}, {3000, 0}, {3000, 0}}));
    EXPECT_EQ(+Prim(0, 0).colourClass, 255);

    // The receivers follow the four corners in outline order. Those at the start carry the wall's
    // own angle, and those at the far end carry it plus pi.
    const struct {
        POINT2D at;
        double angle;
    } receivers[4] = {{{0, 0}, 0}, {{0, 100}, 0}, {{3000, 100}, M_PI}, {{3000, 0}, M_PI}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Points r = Slots(0, 1 + k);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], receivers[k].at);
        // A slot is as large as a double, so angles are stored bit for bit in place of a point and
        // have to be unpacked before comparing.
        EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(r[1]), receivers[k].angle);
        EXPECT_EQ(+Prim(0, 1 + k).value, -1);
        EXPECT_EQ(+Prim(0, 1 + k).colourClass, 255);
        EXPECT_EQ(+Prim(0, 1 + k).brush.style, 1) << "hollow";
    }
    // Opaque white text backgrounds around the body, transparent again after it.
    EXPECT_EQ(+Prim(0, 5).colourClass, 1);
    EXPECT_EQ(+Prim(0, 5).brush.style, 0);
    EXPECT_EQ(+Prim(0, 5).brush.color, 0xFFFFFFu);
    EXPECT_EQ(+Prim(0, 7).colourClass, 1);
    EXPECT_EQ(+Prim(0, 7).brush.style, 1);
    const DRAWPRIM& body = Prim(0, 6);
    EXPECT_EQ(+body.colourClass, 3);
    EXPECT_EQ(+body.brush.style, 0);
    EXPECT_EQ(+body.brush.color, 0xFFFFFFu);
    // The body has five fixed slots: origin, {length, thickness}, wall angle, start cut and end
    // cut. Slots for openings follow from index 5.
    const Points b = Slots(0, 6);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0], (POINT2D{0, 0}));
    EXPECT_EQ(b[1], (POINT2D{3000, 100}));
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(b[2]), 0.0);
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(b[3]), 0.0);
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(b[4]), 0.0);
}

TEST_F(PlanSystem, AWallIsTurnedAboutItsOriginAndMovedThere) {
    ASSERT_EQ(Wall(0, 3000, 100, M_PI / 2, 0, 0, {}, 1000, 500), 1);
    // A quarter turn takes a local (x, y) to (-y, x), and the origin is added afterwards. The
    // corner (3000, 100) becomes (-100, 3000) and then (900, 3500).
    EXPECT_EQ(Slots(0, 0), (Points{{1000, 500},
                                   {1000, 500},
                                   {900, 500},
                                   {900, 500},
                                   {900, 3500},
                                   {900, 3500},
                                   {1000, 3500},
                                   {1000, 3500}}));
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(Slots(0, 1)[1]), M_PI / 2);
    // The half turn for the far end is simply added: the sum 3 pi/2 is stored as it is, not
    // brought back to -pi/2.
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(Slots(0, 3)[1]), M_PI / 2 + M_PI);
    EXPECT_EQ(Slots(0, 6)[0], (POINT2D{1000, 500})) << "the body keeps the wall's own origin";
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(Slots(0, 6)[2]), M_PI / 2);
}

TEST_F(PlanSystem, DoorsAndWindowsGetAnOpeningSlotNichesAndPassagesNone) {
    ASSERT_EQ(Wall(0, 3000, 100, 0, 0, 0,
                   {Opening(500, 800, 1), Opening(1500, 300, 3), Opening(2000, 600, 2),
                    Opening(2700, 100, 0)}),
              1);
    // Kinds 1 and 2 add a slot each, kinds 3 and 0 add none, so the body has 5 + 2 = 7 slots. The
    // two slots keep the order in which the openings were given.
    const Points b = Slots(0, 6);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(b[5], (POINT2D{500, 800}));
    EXPECT_EQ(b[6], (POINT2D{2000, 600}));

    ASSERT_EQ(Wall(0, 3000, 100, 0, 0, 0, {Opening(500, 800, 3)}), 1);
    EXPECT_EQ(Slots(0, 6).size(), 5u) << "a niche alone adds nothing";
}

TEST_F(PlanSystem, CutsMoveTheCornersOfTheirEndByTheThicknessTimesTheTangent) {
    const double pi = M_PI;
    // Local outline of a 3000 x 100 wall: P0 = P1 = (0, 0), P2 = P3 = (0, 100),
    // P4 = P5 = (3000, 100), P6 = P7 = (3000, 0). A joined end's angle is the mitre seen from
    // the far side: the corners move as for the angle half a turn round.
    const struct {
        // Example with start pi/4: read half a turn round it is 5 pi/4, whose tangent is 1, so P0
        // and P3 move by 100 x 1 to x = 100 while P1 and P2 stay. With start 5 pi/4 the other two
        // points, P1 and P2, move to x = -100. At the far end pi/4 moves P5 and P6 out to 3100,
        // and 5 pi/4 moves P4 and P7 in to 2900.
        double start, end;
        Points outline;
        POINT2D r1, r2, r3, r4;
    } cases[] = {
        {pi / 4,
         0,
         {{100, 0}, {0, 0}, {0, 100}, {100, 100}, {3000, 100}, {3000, 100}, {3000, 0}, {3000, 0}},
         {0, 0},
         {100, 100},
         {3000, 100},
         {3000, 0}},
        {3 * pi / 4,
         0,
         {{100, 0}, {0, 0}, {0, 100}, {100, 100}, {3000, 100}, {3000, 100}, {3000, 0}, {3000, 0}},
         {0, 0},
         {100, 100},
         {3000, 100},
         {3000, 0}},
        {5 * pi / 4,
         0,
         {{0, 0}, {-100, 0}, {-100, 100}, {0, 100}, {3000, 100}, {3000, 100}, {3000, 0}, {3000, 0}},
         {0, 0},
         {-100, 100},
         {3000, 100},
         {3000, 0}},
        {7 * pi / 4,
         0,
         {{0, 0}, {-100, 0}, {-100, 100}, {0, 100}, {3000, 100}, {3000, 100}, {3000, 0}, {3000, 0}},
         {0, 0},
         {-100, 100},
         {3000, 100},
         {3000, 0}},
        {0,
         pi / 4,
         {{0, 0}, {0, 0}, {0, 100}, {0, 100}, {3000, 100}, {3100, 100}, {3100, 0}, {3000, 0}},
         {0, 0},
         {0, 100},
         {3100, 100},
         {3000, 0}},
        {0,
         5 * pi / 4,
         {{0, 0}, {0, 0}, {0, 100}, {0, 100}, {2900, 100}, {3000, 100}, {3000, 0}, {2900, 0}},
         {0, 0},
         {0, 100},
         {2900, 100},
         {3000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end);
        ASSERT_EQ(Wall(0, 3000, 100, 0, c.start, c.end), 1);
        EXPECT_EQ(Slots(0, 0), c.outline);
        // The receivers sit on the ends of the mitre line, not on fixed outline points. The first
        // and fourth stay at (0, 0) and (3000, 0), while the second and third follow the cut on
        // the thickness side.
        EXPECT_EQ(Slots(0, 1)[0], c.r1);
        EXPECT_EQ(Slots(0, 2)[0], c.r2);
        EXPECT_EQ(Slots(0, 3)[0], c.r3);
        EXPECT_EQ(Slots(0, 4)[0], c.r4);
        // The body keeps the cut angles as they were given. The half turn is applied for the
        // outline alone.
        EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(Slots(0, 6)[3]), c.start);
        EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(Slots(0, 6)[4]), c.end);
    }
}

TEST_F(PlanSystem, ACutNearARightAngleMovesItsCornersByTenThicknessesAtMost) {
    // tan(pi/2) in doubles is about 1.6e16: unbounded, the corner would leave the int range.
    for (double cut : {M_PI / 2, M_PI / 2 - 1e-12, 3 * M_PI / 2}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(Wall(0, 3000, 100, 0, cut, cut), 1);
        const Points p = Slots(0, 0);
        for (const POINT2D& q : p) {
            // The shift is capped at 10 x 100 = 1000, so x lies between -1000 and 4000 whichever
            // end is moved and whichever way.
            EXPECT_LE(std::abs(q.x), 3000 + 1000);
            EXPECT_LE(std::abs(q.y), 100);
        }
    }
    // Read half a turn round: just below 3 pi/2, and 3 pi/2 itself.
    ASSERT_EQ(Wall(0, 3000, 100, 0, M_PI / 2 - 1e-12, 0), 1);
    // The tangent here is huge and positive, so the cap gives +1000. From 3 pi/2 on, the tangent
    // is negated, which is right for 7 pi/4 where it is -1. At 3 pi/2 itself its value in doubles
    // is still positive, so the negated and capped shift comes out as -1000.
    EXPECT_EQ(Slots(0, 0)[0], (POINT2D{1000, 0}));
    ASSERT_EQ(Wall(0, 3000, 100, 0, M_PI / 2, 0), 1);
    EXPECT_EQ(Slots(0, 0)[0], (POINT2D{-1000, 0})) << "3 pi/2 is not below 3 pi/2";
}

TEST_F(PlanSystem, AWallEntryIsAppendedAtTheCountReplacedBelowItRefusedBeyondIt) {
    AddMarkerEntry(7);
    // Entry numbers have to stay without gaps. With one entry in the store, 1 is the next free
    // number and 2 is refused.
    EXPECT_EQ(Wall(2, 3000, 100), 0) << "entry 2 cannot follow entry 0";
    EXPECT_EQ(s->GetEntryNb(), 1);
    ASSERT_EQ(Wall(1, 3000, 100), 1);
    EXPECT_EQ(s->GetEntryNb(), 2);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon})) << "entry 0 untouched";
    ASSERT_EQ(Wall(0, 1000, 50), 1);
    // Point 4 is the corner (length, thickness) of an uncut wall, which is enough to tell the
    // walls apart. Entry 1 is read again because replacing entry 0 must leave its neighbour's
    // points in order.
    EXPECT_EQ(Slots(0, 0)[4], (POINT2D{1000, 50}));
    EXPECT_EQ(Slots(1, 0)[4], (POINT2D{3000, 100}));
    // A count of 2 with a null list must be refused before anything is replaced, which the next
    // check on entry 0 confirms.
    const WALLOPENING* none = nullptr;
    EXPECT_EQ(orvex::SetWallEntry(s, 0, 0, 0, 10, 10, 0, nullptr, nullptr, none, 2, 0), 0)
        << "openings announced but not given";
    EXPECT_EQ(Slots(0, 0)[4], (POINT2D{1000, 50})) << "the old entry stays";
    ASSERT_EQ(orvex::SetWallEntry(s, 0, 0, 0, 10, 10, 0, nullptr, nullptr, nullptr, 0, 0), 1)
        << "no cut given is no cut";
    EXPECT_EQ(Slots(0, 0)[4], (POINT2D{10, 10}));
}

// ---------------------------------------------------------------------------------------
// Shapes

TEST_F(PlanSystem, ShapeFormsMakeAFrameAndTheirFigure) {
    const struct {
        int form;
        int type;
    } forms[] = {{0, primkind::kTextBox},          {1, primkind::kArrow},
                 {2, primkind::kDimension},        {3, primkind::kAngleDimension},
                 {4, primkind::kElevationSymbol},  {5, primkind::kTurnedRect},
                 {6, primkind::kMetafile},         {10, primkind::kRadiusDimension},
                 {11, primkind::kEnhancedMetafile}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        ASSERT_EQ(s->NewEntry(), 1);
        // InitShapeEntry fills the last entry, so NewEntry has to come first. The entries pile up
        // through the loop, hence the index is taken from the count.
        ASSERT_EQ(orvex::InitShapeEntry(s, f.form), 1);
        const int e = s->GetEntryNb() - 1;
        EXPECT_EQ(Types(e), (std::vector<int>{primkind::kPolygon, f.type}));
        EXPECT_EQ(Slots(e, 0).size(), 4u);
        // Four fixed slots and one for the data: a freshly made figure has a data slot even though
        // nothing has been put in it.
        EXPECT_EQ(Slots(e, 1).size(), 5u);
        const DRAWPRIM& figure = Prim(e, 1);
        EXPECT_EQ(+figure.colourClass, 3);
        EXPECT_EQ(+figure.pen.style, 0);
        EXPECT_EQ(+figure.brush.style, 0);
        const DRAWPRIM& frame = Prim(e, 0);
        // Form 5 is the one form here whose frame is drawn, with a solid black pen and a hollow
        // brush. The other frames have colour class 255.
        if (f.form == 5) {
            EXPECT_EQ(+frame.colourClass, 1) << "a missing picture shows its black outline";
            EXPECT_EQ(+frame.pen.style, 0);
            EXPECT_EQ(+frame.pen.color, 0u);
            EXPECT_EQ(+frame.brush.style, 1);
        } else {
            EXPECT_EQ(+frame.colourClass, 255);
        }
    }
    const int before = s->GetEntryNb();
    // The numbers 7 to 9 are a gap between valid forms, and 12 and -1 lie just outside them. No
    // new entry is made here, so a primitive added by mistake would show in the last entry, which
    // still holds two.
    for (int bad : {7, 8, 9, 12, -1}) {
        EXPECT_EQ(orvex::InitShapeEntry(s, bad), 0) << bad;
        EXPECT_EQ(Count(before - 1), 2) << "nothing added for form " << bad;
    }
}

TEST_F(PlanSystem, ATextOfTenCharactersTakesTwoSlotsAfterTheFourFixedOnes) {
    const POINT2D at{100, 200}, size{500, 80};
    const char text[] = "0123456789";
    // The size passed is sizeof, 11 bytes with the NUL. Eight bytes fit a slot, so the text takes
    // two, and with the four fixed ones the figure has six.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0.5, text, int(sizeof text), 120, 0x31, 0),
              1);
    const Points f = Slots(0, 1);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], at);
    EXPECT_EQ(f[1], size);
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(f[2]), 0.5);
    EXPECT_EQ(f[3].x, 120);
    EXPECT_EQ(SlotMode(f[3]), 0x31);
    // The slots of one figure lie next to each other, so the text can be read straight across the
    // slot boundary.
    EXPECT_STREQ(reinterpret_cast<const char*>(&f[4]), text);
    // The frame: the box turned about the position.
    Points frame(4);
    // The expected frame comes from the geometry helper, so this checks which box, pivot and angle
    // are passed on, not the rotation itself.
    POINT2D::Tab_SetRotatedRect(frame.data(), 100, 200, 500, 80, 0, 0, 0.5);
    EXPECT_EQ(Slots(0, 0), frame);

    // Texts of 7 and 8 characters: 8 and 9 bytes, one and two slots.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, "1234567", 8, 1, 0, 0), 1);
    EXPECT_EQ(Slots(0, 1).size(), 5u);
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, "12345678", 9, 1, 0, 0), 1);
    EXPECT_EQ(Slots(0, 1).size(), 6u);
    // A text whose size leaves out its NUL still ends in the slots.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, "abcdefgh", 8, 1, 0, 0), 1);
    const Points g = Slots(0, 1);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g[4])), "abcdefgh");
    // No text: an empty one.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, nullptr, 0, 1, 0, 0), 1);
    EXPECT_EQ(Slots(0, 1).size(), 5u);
    EXPECT_EQ(Slots(0, 1)[4], (POINT2D{0, 0}));
}

TEST_F(PlanSystem, ADimensionCarriesItsPartialLengthsAndASlantedFrame) {
    const POINT2D at{1000, 0}, size{2000, 300};
    const int32_t lengths[] = {300, 500, 700};
    const int mode = 0x1000;
    // The lengths are passed with their size in bytes, 12, not their number. The number 3 stored
    // in front of them follows from that size.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 2, &at, &size, M_PI / 6, lengths, int(sizeof lengths), 100,
                                   mode, 0),
              1);
    const Points f = Slots(0, 1);
    ASSERT_EQ(f.size(), 6u) << "{3} and three lengths: (12 + 3) / 8 + 1 slots";
    // The data slots hold plain int32_t values, the count first and then the lengths. They fill 16
    // bytes, exactly two slots, and are copied out to be read as one run.
    int32_t run[4];
    std::memcpy(run, &f[4], sizeof run);
    EXPECT_EQ(run[0], 3);
    EXPECT_EQ(run[1], 300);
    EXPECT_EQ(run[2], 500);
    EXPECT_EQ(run[3], 700);
    Points frame(4);
    POINT2D::Tab_SetSlantedBox(frame.data(), 1000, 0, 2000, 300, M_PI / 6, mode);
    EXPECT_EQ(Slots(0, 0), frame);

    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 2, &at, &size, 0, nullptr, 0, 100, 0, 0), 1);
    const Points g = Slots(0, 1);
    ASSERT_EQ(g.size(), 5u);
    // One data slot remains to hold the count of zero. Just x is checked, as y carries no length.
    EXPECT_EQ(g[4].x, 0) << "no partial lengths";
}

TEST_F(PlanSystem, AnArrowRunsAlongTheMiddleOfItsBoxAndMirrorFlagsNegateTheSize) {
    const POINT2D at{0, 0}, size{1000, 200};
    // The flags 0x30 are two bits. The last case shows that 0x10 alone negates x, so 0x20 is the
    // one that negates y.
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 1, &at, &size, 0, nullptr, 0, 50, 0, 0x30), 1);
    EXPECT_EQ(Slots(0, 1)[1], (POINT2D{-1000, -200}));
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 1, &at, &size, 0, nullptr, 0, 50, 0, 0), 1);
    // The position is the middle of the short side, so a height of 200 spreads from y = -100 to y
    // = 100. A text box or a dimension starts from a corner instead.
    EXPECT_EQ(Slots(0, 0), (Points{{0, -100}, {0, 100}, {1000, 100}, {1000, -100}}));
    ASSERT_EQ(orvex::SetShapeEntry(s, 0, 4, &at, &size, 0, nullptr, 0, 50, 0, 0x10), 1);
    EXPECT_EQ(Slots(0, 1)[1], (POINT2D{-1000, 200}));
}

TEST_F(PlanSystem, AMetafileFigureHoldsItsReferenceInOneSlot) {
    const POINT2D at{10, 20}, size{300, 400};
    const uint32_t handle = 0xABCD1234u;
    for (int form : {6, 11}) {
        // The four bytes handed over are the handle's own value, so the entry holds a reference
        // and not the picture data. Both metafile forms share this layout.
        ASSERT_EQ(orvex::SetShapeEntry(s, 0, form, &at, &size, 0, &handle, 4, 77, 0, 0), 1);
        const Points f = Slots(0, 1);
        ASSERT_EQ(f.size(), 5u);
        uint32_t got;
        std::memcpy(&got, &f[4], 4);
        EXPECT_EQ(got, handle) << form;
        EXPECT_EQ(f[3].x, 77);
    }
}

TEST_F(PlanSystem, AShapeThatCannotBeBuiltKeepsTheOldEntry) {
    AddMarkerEntry(7);
    const POINT2D at{0, 0}, size{10, 10};
    // Three refusals in a row: an unknown form, no position, and a negative data size although
    // data is given. The marker is checked after them, so a failure in any would show.
    EXPECT_EQ(orvex::SetShapeEntry(s, 0, 9, &at, &size, 0, nullptr, 0, 0, 0, 0), 0) << "no form 9";
    EXPECT_EQ(orvex::SetShapeEntry(s, 0, 0, nullptr, &size, 0, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, "x", -1, 0, 0, 0), 0);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon}));
    EXPECT_EQ(Slots(0, 0), (Points{{7, 7}}));
    EXPECT_EQ(orvex::SetShapeEntry(s, 5, 0, &at, &size, 0, "x", 2, 0, 0, 0), 0)
        << "beyond the count";
    EXPECT_EQ(s->GetEntryNb(), 1);
}

// A build or a put that runs out of memory leaves the store exactly as it was and answers 0;
// with memory enough the entry is replaced.
TEST_F(PlanSystem, RunningOutOfMemoryKeepsTheOldEntryAndAnswersZero) {
    // Has to come before the markers, because it destroys the store and creates it again.
    MakeTight();
    AddMarkerEntry(7);
    AddMarkerEntry(8);
    const POINT2D at{0, 0}, size{1000, 100};
    const char text[] = "a label text";
    int failures = 0;
    // Each round lets one more allocation through before one fails, so the failure visits the
    // allocations of the build in turn. The loop ends when the build needs no more than skip
    // allocations. The limit of 200 ends the test if the build never succeeds.
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 200);
        const auto before = Snapshot();
        platform::HeapInjectFailures(skip, 1);
        const int result =
            orvex::SetShapeEntry(s, 0, 0, &at, &size, 0, text, int(sizeof text), 10, 0, 0);
        // Cleared straight after the call, as a failure that was not used up in the successful
        // round would otherwise hit a later allocation.
        platform::HeapClearFailures();
        if (result) break;
        ++failures;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kTextBox}));
    // The neighbour behind the replaced entry must survive the change in size from one primitive
    // to two.
    EXPECT_EQ(Slots(1, 0), (Points{{8, 8}}));
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 200);
        const auto before = Snapshot();
        platform::HeapInjectFailures(skip, 1);
        // The same walk for a wall, now replacing the last entry. The opening makes the body one
        // slot longer, and the failures go on being added to the count of the first loop.
        const int result = Wall(1, 3000, 100, 0, 0, 0, {Opening(500, 800, 1)});
        platform::HeapClearFailures();
        if (result) break;
        ++failures;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(Types(1), (std::vector<int>{primkind::kPolygon, primkind::kRightReceiver,
                                          primkind::kLeftReceiver, primkind::kRightReceiver,
                                          primkind::kLeftReceiver, primkind::kBackgroundMode,
                                          primkind::kWallBody, primkind::kBackgroundMode}));
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kTextBox}));
    // If the injected failures had no effect, both loops would end in their first round and the
    // snapshots would never be compared. A count above 10 rules that out.
    EXPECT_GT(failures, 10) << "both builds met failing allocations";
}

// ---------------------------------------------------------------------------------------
// Angle and radius dimensions

TEST_F(PlanSystem, ARightAngleDimensionHasAFrameOfTheCentreAndFiveArcPoints) {
    // The points are one end, the centre and the other end, and the sweep is measured from the
    // first to the third.
    const POINT2D points[3] = {{1000, 0}, {0, 0}, {0, 1000}};
    double sweep = 0;
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, points, 500, 100, 0x2, 0, &sweep), 1);
    EXPECT_DOUBLE_EQ(sweep, M_PI / 2);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kAngleDimension}));
    // The centre comes first, then the arc of radius 500 in steps of 22.5 degrees: 500 x cos 22.5
    // = 461.9 and 500 x sin 22.5 = 191.3 give (462, 191). Four steps need five points.
    EXPECT_EQ(Slots(0, 0),
              (Points{{0, 0}, {500, 0}, {462, 191}, {354, 354}, {191, 462}, {0, 500}}));
    // The arms are stored as given, at length 1000, not shortened to the radius. The last two
    // slots hold {text size, mode} and {radius, 0}.
    const Points f = Slots(0, 1);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], (POINT2D{1000, 0}));
    EXPECT_EQ(f[1], (POINT2D{0, 0}));
    EXPECT_EQ(f[2], (POINT2D{0, 1000}));
    EXPECT_EQ(f[3], (POINT2D{100, 2}));
    EXPECT_EQ(f[4], (POINT2D{500, 0}));
}

TEST_F(PlanSystem, TheSwapFlagExchangesStartAndEnd) {
    const POINT2D points[3] = {{1000, 0}, {0, 0}, {0, 1000}};
    double sweep = 0;
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, points, 500, 100, 0, 1, &sweep), 1);
    EXPECT_DOUBLE_EQ(sweep, 3 * M_PI / 2);
    const Points f = Slots(0, 1);
    EXPECT_EQ(f[0], (POINT2D{0, 1000}));
    EXPECT_EQ(f[2], (POINT2D{1000, 0}));
    // 3pi/2: k = 12, the frame holds the centre and 13 points from pi/2 round to 0.
    const Points frame = Slots(0, 0);
    ASSERT_EQ(frame.size(), 14u);
    EXPECT_EQ(frame[1], (POINT2D{0, 500}));
    // Point 7 is six steps of pi/8 past pi/2, that is 5 pi/4, where both coordinates are -500 x
    // 0.7071, rounded to -354.
    EXPECT_EQ(frame[7], (POINT2D{-354, -354}));
    EXPECT_EQ(frame[13], (POINT2D{500, 0}));
}

TEST_F(PlanSystem, ArcPointCountsAreEvenAndNeverZero) {
    // With k steps the frame has k + 2 points: the centre, and k + 1 on the arc. At 60 degrees
    // there are 2.67 steps of 22.5, which become k = 4 and 6 points. At 5 degrees and even at 0, k
    // stays at 2, which gives 4.
    const struct {
        double degrees;
        size_t framePoints;
    } cases[] = {{5, 4}, {30, 4}, {45, 4}, {60, 6}, {67.5, 4 + 2}, {180, 10}, {0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * M_PI / 180;
        // Arms of length 10000 keep the rounding to whole coordinates from shifting the angle
        // noticeably.
        const POINT2D points[3] = {
            {10000, 0},
            {0, 0},
            {int32_t(std::lround(10000 * std::cos(a))), int32_t(std::lround(10000 * std::sin(a)))}};
        ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, points, 100, 10, 0, 0, nullptr), 1);
        EXPECT_EQ(Slots(0, 0).size(), c.framePoints);
    }
}

TEST_F(PlanSystem, ADimensionRebuiltInPlaceKeepsItsPrimitivesAndTheirColours) {
    const POINT2D points[3] = {{1000, 0}, {0, 0}, {0, 1000}};
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, points, 500, 100, 0, 0, nullptr), 1);
    INDEX d{};
    s->layer0.UseCluster(&d, 0);
    auto* figure = static_cast<DRAWPRIM*>(s->layer0.items.UseItem(d.first + 1));
    // A changed pen colour marks this very primitive. A primitive made anew would have pen colour
    // 0, as the check after the change of figure shows.
    figure->pen.color = 0x0000FF;
    figure->SavePenBaseColour();
    const POINT2D moved[3] = {{2000, 0}, {1000, 0}, {1000, 1000}};
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, moved, 500, 100, 0, 0, nullptr), 1);
    EXPECT_EQ(+Prim(0, 1).pen.color, 0x0000FFu);
    EXPECT_EQ(Slots(0, 1)[1], (POINT2D{1000, 0}));
    // An entry of another figure is made anew.
    ASSERT_EQ(orvex::SetCoteLineEntry(s, 0, moved, 400, 100, 0, 0), 1);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kRadiusDimension}));
    EXPECT_EQ(+Prim(0, 1).pen.color, 0u);
    // An emptied entry gets both primitives again.
    ASSERT_EQ(s->ResetEntry(0), 1);
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, points, 500, 100, 0, 0, nullptr), 1);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kAngleDimension}));
    EXPECT_EQ(orvex::SetCoteArcEntry(s, 0, nullptr, 500, 100, 0, 0, nullptr), 0);
    EXPECT_EQ(orvex::SetCoteLineEntry(s, 0, nullptr, 500, 100, 0, 0), 0);
}

TEST_F(PlanSystem, ARadiusDimensionFramesItsArrowAndALabelAsLongAsItsText) {
    char text[64];
    // The label width below depends on the number of characters, so the text is pinned down first.
    // The 4 returned leaves out the NUL.
    ASSERT_EQ(orvex::FormatRadiusText(s, 500, text, int(sizeof text)), 4);
    ASSERT_STREQ(text, "R500");
    // w = 4 x 100 / 3 x 2 = 266; q = 125, negated as P1 lies left of P2.
    const POINT2D points[3] = {{0, 0}, {1000, 0}, {2000, 0}};
    // The third point gives just the direction of the label. The figure stores the computed end
    // 1000 + 266 = 1266 in its place, not the given 2000.
    ASSERT_EQ(orvex::SetCoteLineEntry(s, 0, points, 500, 100, 0x10, 0), 1);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kRadiusDimension}));
    EXPECT_EQ(Slots(0, 0), (Points{{0, 0}, {1000, 0}, {1266, 0}, {1266, 125}, {1000, 125}}));
    EXPECT_EQ(Slots(0, 1), (Points{{0, 0}, {1000, 0}, {1266, 0}, {100, 0x10}, {500, 0}}));

    // The label leaving to the left: q keeps its sign, the frame lies on the other side.
    const POINT2D left[3] = {{3000, 0}, {2000, 0}, {1000, 0}};
    ASSERT_EQ(orvex::SetCoteLineEntry(s, 0, left, 500, 100, 0, 0), 1);
    // The label runs back from 2000 to 2000 - 266 = 1734, and the box reaches y = 125 as it did to
    // the right.
    EXPECT_EQ(Slots(0, 0), (Points{{3000, 0}, {2000, 0}, {1734, 0}, {1734, 125}, {2000, 125}}));
}

TEST_F(PlanSystem, DegenerateDimensionsStillGiveTheirEntry) {
    // All three points in one place: no direction to measure, nothing to divide by.
    const POINT2D same[3] = {{50, 50}, {50, 50}, {50, 50}};
    // Starts at -1 so that the 0.0 below proves the sweep was written and not just left alone.
    double sweep = -1;
    ASSERT_EQ(orvex::SetCoteArcEntry(s, 0, same, 100, 10, 0, 0, &sweep), 1);
    EXPECT_EQ(sweep, 0.0);
    EXPECT_EQ(Slots(0, 0).size(), 4u);
    ASSERT_EQ(orvex::SetCoteLineEntry(s, 1, same, 10, 10, 0, 0), 1);
    EXPECT_EQ(Slots(1, 0).size(), 5u);
    // Text sizes at the ends of the range keep the frame offset within it.
    const POINT2D line[3] = {{0, 0}, {0, 0}, {1000, 0}};
    for (int32_t size : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(orvex::SetCoteLineEntry(s, 1, line, 10, size, 0, 0), 1);
        EXPECT_EQ(Slots(1, 1)[3].x, size);
    }
}

TEST_F(PlanSystem, TheRadiusTextWritesTheValueInTheStoresUnit) {
    char text[64], number[64];
    // The expected number comes from the unit of rank 0, so the test also relies on a fresh store
    // being bound to that unit.
    MEASUREUNIT_UseFromRank(0)->ValueToText(1234, number);
    ASSERT_EQ(orvex::FormatRadiusText(s, 1234, text, int(sizeof text)),
              int(1 + std::strlen(number)));
    EXPECT_EQ(std::string(text), std::string("R") + number);

    // A store of a scene in tenths of an inch.
    const MEASUREUNIT* inch = MEASUREUNIT_UseFromRank(2);
    // The store knows its unit by the factor alone, and the text builder has to find the matching
    // unit from it.
    s->unitFactor = inch->mmPerStep;
    inch->ValueToText(1234, number);
    orvex::FormatRadiusText(s, 1234, text, int(sizeof text));
    EXPECT_EQ(std::string(text), std::string("R") + number);
    // Makes sure the inch text differs from the bare value, otherwise the comparison above would
    // also pass with no conversion at all.
    EXPECT_NE(std::string(number), "1234");

    // A store bound to no unit writes in the unit of drawn dimensions.
    s->unitFactor = 0;
    ASSERT_NE(MEASUREUNIT_SetDrawingUnit(2), nullptr);
    orvex::FormatRadiusText(s, 1234, text, int(sizeof text));
    // The variable number still holds the inch text from above, which is right here because the
    // drawing unit was set to the same rank 2.
    EXPECT_EQ(std::string(text), std::string("R") + number);

    // A short buffer gets what fits.
    char small[3];
    // Three bytes hold "R1" and the NUL. The answer is the number of characters written, not the
    // length the full text would need.
    EXPECT_EQ(orvex::FormatRadiusText(s, 1234, small, int(sizeof small)), 2);
    EXPECT_STREQ(small, "R1");
    EXPECT_EQ(orvex::FormatRadiusText(s, 1234, nullptr, 10), 0);
}

// ---------------------------------------------------------------------------------------
// Objects without a figure, labels

TEST_F(PlanSystem, NoEntryLeavesTheEntryAsItIsButGivesANewObjectOne) {
    AddMarkerEntry(7);
    EXPECT_EQ(orvex::BuildNoEntry(s, 0), 1);
    EXPECT_EQ(Slots(0, 0), (Points{{7, 7}}));
    EXPECT_EQ(orvex::BuildNoEntry(s, 1), 1);
    EXPECT_EQ(s->GetEntryNb(), 2) << "entry 1 stays object 1";
    EXPECT_EQ(Count(1), 0);
    // With two entries, 3 would leave a gap and is refused like a negative number. Neither may
    // change the count.
    EXPECT_EQ(orvex::BuildNoEntry(s, 3), 0);
    EXPECT_EQ(orvex::BuildNoEntry(s, -1), 0);
    EXPECT_EQ(s->GetEntryNb(), 2);
}

TEST_F(PlanSystem, AnEmptyEntryHoldsNothing) {
    AddMarkerEntry(7);
    // Unlike BuildNoEntry, which left the marker in place, this removes the primitives of an
    // existing entry. At the count it appends an empty entry in the same way.
    EXPECT_EQ(orvex::SetEmptyEntry(s, 0), 1);
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(orvex::SetEmptyEntry(s, 1), 1);
    EXPECT_EQ(s->GetEntryNb(), 2);
    EXPECT_EQ(orvex::SetEmptyEntry(s, 5), 0);
}

TEST_F(PlanSystem, ALabelIsReadSoThatItNeverReadsUpsideDown) {
    ASSERT_EQ(s->NewEntry(), 1);
    // The label goes into the last entry, which is entry 0 throughout this test. Its slots are
    // position, box size and angle, and the reader is expected to use the first and the third.
    auto addLabel = [this](POINT2D at, double angle) {
        DRAWPRIM p;
        p.Init(primkind::kLabelBox);
        const POINT2D slots[3] = {at, {40, 10}, DRAWPRIM_DoubleSlot(angle)};
        ASSERT_EQ(s->AddLastEntryPrimitive(&p, slots, 3), 1);
    };
    POINT2D at{};
    double angle = 99;
    EXPECT_EQ(s->GetEntryLabelPos(0, &at, &angle), 0) << "no label box";
    const double pi = M_PI;
    // The angle read is the stored one moved by whole multiples of pi into the range above -pi/2 +
    // 0.01 up to pi/2 + 0.01. So -pi/2 + 0.005 lies just below the range and becomes pi/2 + 0.005,
    // while -pi/2 + 0.02 stays. The margin keeps a nearly vertical label from flipping over a tiny
    // difference in angle.
    const struct {
        double stored, read;
    } cases[] = {{3 * pi / 4, -pi / 4},
                 {0, 0},
                 {pi / 2, pi / 2},
                 {pi, 0},
                 {-pi / 2, pi / 2},
                 {-pi / 2 + 0.005, pi / 2 + 0.005},
                 {-pi / 2 + 0.02, -pi / 2 + 0.02},
                 {-3 * pi / 4, pi / 4},
                 {3 * pi / 4 + 200 * pi, -pi / 4},
                 {-3 * pi / 4 - 5000 * pi, pi / 4},
                 {1e6, std::remainder(1e6, pi)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(s->ClearEntries(0, 1), 1);
        addLabel({5, 6}, c.stored);
        ASSERT_EQ(s->GetEntryLabelPos(0, &at, &angle), 1);
        EXPECT_EQ(at, (POINT2D{5, 6}));
        // Taking thousands of half turns off an angle loses some digits, so the comparison allows
        // 1e-6.
        EXPECT_NEAR(angle, c.read, 1e-6);
        EXPECT_GT(angle, -pi / 2 + 0.01);
        EXPECT_LE(angle, pi / 2 + 0.01);
    }
    // The last label box wins.
    addLabel({8, 9}, 0.25);
    ASSERT_EQ(s->GetEntryLabelPos(0, &at, &angle), 1);
    EXPECT_EQ(at, (POINT2D{8, 9}));
    EXPECT_DOUBLE_EQ(angle, 0.25);
    EXPECT_EQ(s->GetEntryLabelPos(1, &at, &angle), 0);
    EXPECT_EQ(s->GetEntryLabelPos(-1, &at, &angle), 0);
}

// ---------------------------------------------------------------------------------------
// The production builders

TEST_F(PlanSystem, TheProductionBuildersMapTheBuildGeometry) {
    ENTRYBUILDERS& b = ProductionEntryBuilders();
    ENTRYGEOMETRY g;
    // The third size, 2500, has no place in a plan. The results below come from the first two
    // values of position and size.
    g.position = {1000, 500, 0, 0};
    g.size = {3000, 100, 2500, 0};
    g.angleZ = 0;
    double start = M_PI / 4, end = 0;
    const WALLOPENING door = Opening(500, 800, 1);
    ASSERT_EQ(b.SetWallEntry(s, 0, g, &start, &end, &door, 1), 1);
    // The joined start read half a turn round: its reference corner moves in.
    EXPECT_EQ(Slots(0, 0)[0], (POINT2D{1100, 500}));
    EXPECT_EQ(Slots(0, 0)[4], (POINT2D{4000, 600}));
    // Five fixed body slots and one for the door.
    EXPECT_EQ(Slots(0, 6).size(), 6u);

    g.size = {400, 60, 0, 0};
    g.angleZ = 0.25;
    g.partFlags = 0x10;
    ASSERT_EQ(b.SetShapeEntry(s, 1, kShapeText, g, "hi", 3, 50, 0x10, 0), 1);
    const Points f = Slots(1, 1);
    EXPECT_EQ(Types(1), (std::vector<int>{primkind::kPolygon, primkind::kTextBox}));
    EXPECT_EQ(f[0], (POINT2D{1000, 500}));
    // Only bit 0x10 is set in the part flags, so the width is negated and the height of 60 keeps
    // its sign.
    EXPECT_EQ(f[1], (POINT2D{-400, 60})) << "mirrored in x by the part flags";
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(f[2]), 0.25);
    EXPECT_EQ(f[3].x, 50);

    const POINT2D arc[3] = {{1000, 0}, {0, 0}, {0, 1000}};
    ASSERT_EQ(b.SetCoteArcEntry(s, 2, arc, 3, 500, 100, 0, 0, 0, 0), 1);
    EXPECT_EQ(Types(2), (std::vector<int>{primkind::kPolygon, primkind::kAngleDimension}));
    EXPECT_EQ(Slots(2, 1)[0], arc[0]);
    EXPECT_EQ(Slots(2, 1)[2], arc[2]);
    // A reversed dimension (part flag 0x1) measures the other side: start and end swap.
    ASSERT_EQ(b.SetCoteArcEntry(s, 2, arc, 3, 500, 100, 0, 0x1, 0, 0), 1);
    EXPECT_EQ(Slots(2, 1)[0], arc[2]);
    EXPECT_EQ(Slots(2, 1)[2], arc[0]);
    ASSERT_EQ(b.SetCoteLineEntry(s, 3, arc, 3, 500, 100, 0), 1);
    EXPECT_EQ(Types(3), (std::vector<int>{primkind::kPolygon, primkind::kRadiusDimension}));
    // Without their three points the dimensions have nothing to draw.
    EXPECT_EQ(b.SetCoteArcEntry(s, 2, arc, 2, 500, 100, 0, 0, 0, 0), 1);
    EXPECT_EQ(Count(2), 0);
    EXPECT_EQ(b.SetCoteLineEntry(s, 3, nullptr, 0, 500, 100, 0), 1);
    EXPECT_EQ(Count(3), 0);
    // Gives entry 3 its content back, so that the empty entry below has something to remove.
    ASSERT_EQ(b.SetCoteLineEntry(s, 3, arc, 3, 500, 100, 0), 1);
    ASSERT_EQ(b.SetEmptyEntry(s, 3, g, "picture.bmp"), 1);
    EXPECT_EQ(Count(3), 0);
    ASSERT_EQ(b.SetShapeEntry(s, 4, kShapePictureFrame, g, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(Types(4), (std::vector<int>{primkind::kPolygon, primkind::kTurnedRect}));
    EXPECT_EQ(+Prim(4, 0).colourClass, 1);
    // Numbers 0 to 4 were each appended once, and the other calls replaced entries in place.
    EXPECT_EQ(s->GetEntryNb(), 5);
    EXPECT_EQ(b.SetShapeEntry(nullptr, 0, kShapeText, g, "hi", 3, 50, 0, 0), 0);
}

TEST_F(PlanSystem, AnImportedDrawingFoundOnDiskKeepsThePlanEntryItHad) {
    ENTRYBUILDERS& b = ProductionEntryBuilders();
    ENTRYGEOMETRY g;
    g.size = {1000, 500, 0, 0};
    AddMarkerEntry(7);
    // An existing entry is left untouched and the answer is still 1, the same behaviour as
    // BuildNoEntry.
    ASSERT_EQ(b.BuildPicture2D(s, 0, "plan.dxf", nullptr, 0, g, 0xFFFFFF), 1);
    EXPECT_EQ(Slots(0, 0), (Points{{7, 7}}));
    ASSERT_EQ(b.BuildPicture2D(s, 1, "plan.dxf", nullptr, 0, g, 0xFFFFFF), 1);
    EXPECT_EQ(s->GetEntryNb(), 2) << "a new object gets its entry, empty";
    EXPECT_EQ(Count(1), 0);
    // Missing, the object update asks for the black-outlined rectangle instead.
    ASSERT_EQ(b.SetShapeEntry(s, 0, kShapePictureFrame, g, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(Types(0), (std::vector<int>{primkind::kPolygon, primkind::kTurnedRect}));
    // The position was never set in this test, so the frame starts at (0, 0) and spans the 1000 x
    // 500 of the size. The marker point is gone, since this call does replace the entry.
    EXPECT_EQ(Slots(0, 0), (Points{{0, 0}, {0, 500}, {1000, 500}, {1000, 0}}));
}

} // namespace
