// Reading a store's entries: primitives by type, sync points and their pairing, vertices near a
// point, bounds of entries and of shadows, outlines, overlaps, extents, contour edges and the
// box primitive; every reader with primitives whose point clusters are short or missing, as a
// damaged file gives them.
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Points = std::vector<POINT2D>;

// One primitive to be written into the store. The tests fill it by position, so the order of the
// fields matters: `{type, points, 3, -1, 0x40}` sets the flags. The defaults let a test name just
// the type and points when class, value and flags play no part.
struct P {
    uint8_t type;
    Points points;
    uint8_t cls = 3;
    int16_t value = -1;
    int16_t flags = 0;
};

// A sync point primitive: its position slot and its angle slot.
P Sync(uint8_t type, int32_t x, int32_t y, double angle, int16_t code = -1, uint8_t cls = 3) {
    // The angle slot is a double kept in the eight bytes of a POINT2D. Copying the bytes keeps its
    // exact bit pattern; converting it to the integer coordinates would lose the fraction.
    POINT2D slot;
    std::memcpy(&slot, &angle, sizeof slot);
    // The code travels in the primitive's value field, and the sync point readers hand it back as
    // `code`.
    return P{type, {{x, y}, slot}, cls, code};
}

// The four corners are given once, without repeating the first, so a reader that needs a closed
// outline has to add the edge from (x, y + side) back to (x, y) itself.
P Square(int32_t x, int32_t y, int32_t side, uint8_t type = primkind::kPolygon) {
    return P{type, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}};
}

// Slot 3 of a box: an int32, then the mode word at offset 4.
POINT2D ModeSlot(int32_t first, int16_t mode) {
    // The second coordinate starts at zero and the mode word then covers its first two bytes, so
    // the last two bytes of the slot stay zero.
    POINT2D slot{first, 0};
    std::memcpy(reinterpret_cast<uint8_t*>(&slot) + 4, &mode, sizeof mode);
    return slot;
}

// Gives each test its own empty store. Entries are appended and never removed, so ranks run from 0
// in the order of the Entry calls, and many expectations below depend on that order.
class StoreRead : public GeometryTest {
  protected:
    // The base fixture is set up first and torn down last, so whatever it prepares is in place for
    // as long as the store exists. The store starts as zeroed memory and Create then prepares it
    // with the plan kind.
    void SetUp() override {
        GeometryTest::SetUp();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStorePlan);
    }
    // The memory came from calloc, so it goes back through free, which runs no destructor. Destroy
    // therefore has to come first, while the store can still be reached.
    void TearDown() override {
        s->Destroy();
        std::free(s);
        GeometryTest::TearDown();
    }
    // Appends an entry with these layer-0 primitives; its rank.
    int Entry(const std::vector<P>& prims, uint8_t stateBits = 0) {
        // The checks in this helper are EXPECT and not ASSERT because it returns a value, and
        // ASSERT can be used only in functions that return void.
        EXPECT_EQ(s->NewEntry(), 1);
        const int e = s->GetEntryNb() - 1;
        for (const P& p : prims) {
            DRAWPRIM d;
            d.Init(p.type);
            // Both class fields get the same value, so a test that sets a class does not depend on
            // which of the two a reader looks at.
            d.colourClass = p.cls;
            d.baseClass = p.cls;
            d.value = p.value;
            d.flags = p.flags;
            // The point list may be empty. The primitive is then still added and the call still
            // has to return 1; several tests use this to get a primitive with a cluster of no
            // points.
            EXPECT_EQ(s->AddEntryPrimitive(e, d, p.points.data(), int(p.points.size())), 1);
        }
        // State bits are set once the primitives are in, for this one entry. Zero leaves the entry
        // in the state NewEntry gave it.
        if (stateBits) s->SetEntriesStateBits(e, 1, stateBits, 1);
        return e;
    }
    // Appends a primitive to the last entry without its point cluster (a store out of step).
    void AddBarePrimitive(uint8_t type) {
        // Only the layer's primitive list grows here, while the point list gets no cluster.
        // Primitives and clusters are matched by their order over the whole layer, so the bare
        // primitives must come last, or those added after them would read the wrong points.
        DRAWPRIM d;
        d.Init(type);
        ASSERT_EQ(s->layer0.AddItemInCluster(&d, s->GetEntryNb() - 1), 1);
    }

    SCENE2D* s = nullptr;
};

// ---------------------------------------------------------------------------------------
// Primitives by type

TEST_F(StoreRead, FindsTheFirstPrimitiveOfATypeAndItsPoints) {
    // The indices in this entry are 0 for the square, 1 for the anchor (type 30), 2 for the
    // polyline of three points and 3 for the polyline of one point.
    const int a =
        Entry({Square(0, 0, 10), Sync(primkind::kLeftAnchor, 5, 5, 0),
               P{primkind::kPolyline, {{1, 1}, {2, 2}, {3, 3}}}, P{primkind::kPolyline, {{9, 9}}}});
    const int b = Entry({P{primkind::kPolyline, {{7, 7}, {8, 8}}}});
    EXPECT_EQ(s->FindEntryPrimitive(a, 30), 1);
    EXPECT_EQ(s->FindEntryPrimitive(a, 1), 2) << "the first of the type";
    // The polyline of the second entry is the fifth primitive of the layer, at position 4 overall,
    // yet the answer is 0 because the index counts from the start of its entry.
    EXPECT_EQ(s->FindEntryPrimitive(b, 1), 0) << "an index within the entry";
    // A type that is absent, a rank just past the last entry and a negative rank all give -1, so a
    // caller can't tell a bad rank from a missing primitive.
    EXPECT_EQ(s->FindEntryPrimitive(a, 5), -1);
    EXPECT_EQ(s->FindEntryPrimitive(b + 1, 1), -1);
    EXPECT_EQ(s->FindEntryPrimitive(-1, 1), -1);

    int n = -1;
    const POINT2D* pts = s->FindEntryPrimitivePoints(a, 1, &n);
    ASSERT_NE(pts, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(pts[2], (POINT2D{3, 3}));
    // The points lookup has to turn the index within the entry back into a place in the whole
    // layer. Using index 0 directly would give the corners of the first entry's square instead of
    // (7, 7).
    pts = s->FindEntryPrimitivePoints(b, 1, &n);
    ASSERT_NE(pts, nullptr);
    EXPECT_EQ(pts[0], (POINT2D{7, 7}));
    EXPECT_EQ(s->FindEntryPrimitivePoints(a, 5, &n), nullptr);
    // A miss sets the count to 0 as well as returning null, so the 2 left from the previous call
    // does not survive.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s->FindEntryPrimitivePoints(9, 1, &n), nullptr);

    // Layer 1 (decor drawings) is read the same way, from its own lists.
    EXPECT_EQ(s->FindEntryLayer1PrimitivePoints(b, 1, &n), nullptr);
    DRAWPRIM decor;
    decor.Init(primkind::kPolyline);
    const POINT2D line[2] = {{40, 41}, {42, 43}};
    // The decor drawing goes to the last entry, which is `b`. The same lookup in `b` gave null
    // just above, so the primitive found next can come from this call alone.
    ASSERT_EQ(s->layer1.AddLastItemAndCluster(&decor, &s->points1, line, 2), 1);
    pts = s->FindEntryLayer1PrimitivePoints(b, 1, &n);
    ASSERT_NE(pts, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pts[1], (POINT2D{42, 43}));
}

TEST_F(StoreRead, APrimitiveWithoutItsPointClusterReadsAsEmpty) {
    // The complete receiver goes in before the two bare primitives, so its own cluster still lines
    // up with it.
    const int e = Entry({Sync(primkind::kRightReceiver, 1, 2, 0.5)});
    AddBarePrimitive(primkind::kLeftAnchor);
    AddBarePrimitive(primkind::kDimension);
    EXPECT_EQ(s->FindEntryPrimitive(e, 30), 1) << "the primitive is there";
    int n = -1;
    EXPECT_EQ(s->FindEntryPrimitivePoints(e, 30, &n), nullptr);
    EXPECT_EQ(n, 0);
    // The -1 values are markers: a failed call must leave the caller's position as it was, not
    // write zeros over it.
    POINT2D at{-1, -1};
    double angle = -1;
    EXPECT_EQ(s->GetEntryAnchorPos(e, &at, &angle), 0);
    EXPECT_EQ(at, (POINT2D{-1, -1}));
    POINT3D position{};
    EXPECT_EQ(s->GetEntryBoxPrimitive(e, &position, &position, nullptr, nullptr), 0);
    Items<SYNCPT> out;
    // Missing slots are no failure for the collecting reader. It returns 1, passes over the bare
    // anchor and goes on, unlike the single-point readers above, which return 0.
    EXPECT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 0, nullptr, 0, &out.list), 1);
    EXPECT_EQ(out.Count(), 1) << "only the receiver that has its slots";
}

// ---------------------------------------------------------------------------------------
// Sync points

TEST_F(StoreRead, AnchorAndSyncPointPositions) {
    // Two left anchors are stored, so the (7, 8) expected below also shows that the first one
    // wins. The left receiver has a position but no angle slot, and the triangle is a second
    // polygon that must not be picked.
    const int e = Entry(
        {Square(0, 0, 10), Sync(primkind::kRightReceiver, 40, 50, 2.0),
         Sync(primkind::kLeftAnchor, 7, 8, 0.25), Sync(primkind::kLeftAnchor, 9, 9, 1.0),
         P{primkind::kLeftReceiver, {{60, 70}}}, P{primkind::kPolygon, {{1, 1}, {5, 1}, {5, 5}}}});
    POINT2D at{};
    double angle = -1;
    ASSERT_EQ(s->GetEntryAnchorPos(e, &at, &angle), 1);
    EXPECT_EQ(at, (POINT2D{7, 8}));
    EXPECT_DOUBLE_EQ(angle, 0.25);
    ASSERT_EQ(s->GetEntrySyncPointPos(e, kSyncReceiverEnd1, &at, &angle), 1);
    EXPECT_EQ(at, (POINT2D{40, 50}));
    EXPECT_DOUBLE_EQ(angle, 2.0);
    ASSERT_EQ(s->GetEntrySyncPointPos(e, kSyncReceiverEnd0, &at, &angle), 1);
    EXPECT_EQ(at, (POINT2D{60, 70}));
    // The angle still holds 2.0 from the call before, so this shows that 0 is written out when the
    // slot is missing; the output is not merely left alone.
    EXPECT_EQ(angle, 0.0) << "a point without its angle slot";
    // Any type is looked for: the first polygon gives its first point.
    ASSERT_EQ(s->GetEntrySyncPointPos(e, primkind::kPolygon, nullptr, nullptr), 1);
    // The call before this one passes null for both outputs and still succeeds, which makes it
    // usable as a plain test for presence. Here only the angle is left out.
    ASSERT_EQ(s->GetEntrySyncPointPos(e, primkind::kPolygon, &at, nullptr), 1);
    EXPECT_EQ(at, (POINT2D{0, 0}));
    // The entry has left anchors but no right one. The type has to match exactly; one kind of
    // anchor does not stand in for the other.
    EXPECT_EQ(s->GetEntrySyncPointPos(e, kSyncAnchor, &at, &angle), 0);
    const int none = Entry({Square(0, 0, 10)});
    EXPECT_EQ(s->GetEntryAnchorPos(none, &at, &angle), 0);
    EXPECT_EQ(s->GetEntryAnchorPos(none + 1, &at, &angle), 0);
}

TEST_F(StoreRead, AnAnchorOfClass253IsNoSnappingAnchor) {
    // Each row is the content of one entry and the answer expected for it. Class 253 rules out
    // just the anchor that carries it: the fifth row still gives 1, because its right anchor is of
    // class 7.
    const struct {
        std::vector<P> prims;
        int expected;
    } cases[] = {
        {{Square(0, 0, 10), Sync(primkind::kRightReceiver, 0, 0, 0)}, 0},
        {{Sync(primkind::kLeftAnchor, 0, 0, 0)}, 1},
        {{Sync(primkind::kRightAnchor, 0, 0, 0)}, 1},
        {{Sync(primkind::kLeftAnchor, 0, 0, 0, -1, 253),
          Sync(primkind::kRightAnchor, 0, 0, 0, -1, 253)},
         0},
        {{Sync(primkind::kLeftAnchor, 0, 0, 0, -1, 253),
          Sync(primkind::kRightAnchor, 0, 0, 0, 4, 7)},
         1},
        {{Sync(primkind::kLeftAnchor, 0, 0, 0, -3)}, 1}, // the code does not count here
        {{}, 0},
    };
    for (const auto& c : cases) {
        // Every row appends one entry to the same store, so the rank equals the row number. The
        // check at the end of the test relies on this.
        const int e = Entry(c.prims);
        EXPECT_EQ(s->EntryHasAnchor(e), c.expected) << "entry " << e;
    }
    EXPECT_EQ(s->EntryHasAnchor(99), 0);
    // The scene's query also leaves out the code -3.
    const int coded = Entry({Sync(primkind::kLeftAnchor, 0, 0, 0, -3)});
    // The store's own reader accepted an anchor coded -3 in the sixth row, so the two answers
    // differ on purpose and one can't replace the other.
    EXPECT_EQ(ProductionViewQueries().EntryHasAnchor(s, coded), 0);
    // Rank 1 is the second row of the table, a left anchor with the default code -1.
    EXPECT_EQ(ProductionViewQueries().EntryHasAnchor(s, 1), 1);
}

TEST_F(StoreRead, SyncPointsOfThePrimitivesByTypeModeAndFilter) {
    // Four sync primitives have both slots and a fifth, a right receiver, has no points at all.
    // Asking for all types must therefore give four, with the polygon left out too.
    const int e = Entry(
        {Square(0, 0, 100), Sync(primkind::kLeftAnchor, 0, 0, 0.5, 7),
         Sync(primkind::kRightAnchor, 100, 0, 7.0, 8), Sync(primkind::kLeftReceiver, 5, 5, 1.0),
         Sync(primkind::kRightReceiver, 95, 5, 4.0), P{primkind::kRightReceiver, {}}});
    Items<SYNCPT> all;
    ASSERT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 0, nullptr, 0, &all.list), 1);
    ASSERT_EQ(all.Count(), 4);
    // The points come out in the order in which the primitives are stored, so the second is the
    // right anchor.
    const SYNCPT anchor = all.At(1);
    EXPECT_EQ(int(anchor.type), primkind::kRightAnchor);
    EXPECT_EQ(+anchor.code, 8);
    EXPECT_EQ(+anchor.entry, e);
    EXPECT_EQ(+anchor.x, 100);
    // The value 7.0 is more than a full turn, about 6.28, and is given back unreduced. Callers
    // that compare angles have to bring them into one range first.
    EXPECT_DOUBLE_EQ(+anchor.angle, 7.0) << "as stored";

    // No filter point keeps everything. One point keeps what lies close to it: (6, 4) keeps (5,
    // 5), one unit off on each axis, while (7, 5), two units off, does not. Three or more points
    // form an area. In the triangle the slanted side is at height 9.5 for x = 95, so (95, 5) is
    // inside, but at 0.5 for x = 5, so (5, 5) is out.
    const struct {
        int type, mode;
        Points filter;
        std::vector<int> xs;
    } cases[] = {
        {32, 0, {}, {5}},
        {kSyncAllTypes, 1, {}, {0}},
        {10, 1, {}, {100}},
        {0, 0, {}, {0}}, // a requested type is taken as it is
        {kSyncAllTypes, 0, {{6, 4}}, {5}},
        {kSyncAllTypes, 0, {{7, 5}}, {}},
        {kSyncAllTypes, 1, {{96, 6}}, {95}}, // mode 1 stops at the first one kept
        {kSyncAllTypes, 0, {{-1, -1}, {50, -1}, {50, 50}, {-1, 50}}, {0, 5}},
        {kSyncAllTypes, 0, {{0, 0}, {100, 0}, {100, 10}}, {0, 100, 95}},
    };
    for (const auto& c : cases) {
        Items<SYNCPT> out;
        EXPECT_EQ(s->GetEntrySyncPoints(e, c.type, c.mode,
                                        c.filter.empty() ? nullptr : c.filter.data(),
                                        int(c.filter.size()), &out.list),
                  1);
        // Only the x coordinates are compared. They are enough, since 0, 100, 5 and 95 are all
        // different, and comparing them as a sequence also checks the order.
        std::vector<int> xs;
        for (int i = 0; i < out.Count(); ++i)
            xs.push_back(+out.At(i).x);
        EXPECT_EQ(xs, c.xs) << "type " << c.type << " mode " << c.mode << " filter "
                            << c.filter.size();
    }
    // The list must hold items of the sync point type. A list of another item type, or no list,
    // gives 0 and nothing is written.
    Items<POINT2D> wrong;
    EXPECT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 0, nullptr, 0, &wrong.list), 0);
    EXPECT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 0, nullptr, 0, nullptr), 0);
    // A list that cannot grow.
    Items<SYNCPT> tight(1);
    // With allocation failing, both the stored points (mode 0) and the computed ones (mode 2) have
    // to report 0. The failures are cleared before the fixture destroys the store, so that they
    // can't reach its work or that of later tests.
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 0, nullptr, 0, &tight.list), 0);
    EXPECT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 2, nullptr, 0, &tight.list), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(tight.Count(), 0);
}

TEST_F(StoreRead, ModeTwoGivesEightPointsPerEdgeOfTheFirstPolygon) {
    // The polyline in front is passed over and the second square is not used: four edges with
    // eight points each make 32, while both squares together would make 64.
    const int e = Entry(
        {P{primkind::kPolyline, {{500, 500}, {600, 600}}}, Square(0, 0, 100), Square(0, 0, 50)});
    Items<SYNCPT> all;
    ASSERT_EQ(s->GetEntrySyncPoints(e, kSyncAllTypes, 2, nullptr, 0, &all.list), 1);
    EXPECT_EQ(all.Count(), 32);
    // At the start of each edge an anchor and three receivers, at its end a first-end anchor
    // and three receivers.
    const int types[8] = {kSyncAnchor,       kSyncReceiverEnd0, kSyncReceiverEnd1,
                          kSyncReceiverEnd0, kSyncAnchorFirst,  kSyncReceiverEnd1,
                          kSyncReceiverEnd0, kSyncReceiverEnd1};
    // The kinds repeat every eight points, so `i % 8` gives the place within an edge. The code is
    // -1 throughout because these points are computed from the outline and not read from
    // primitives.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(int(all.At(i).type), types[i % 8]) << i;
        EXPECT_EQ(+all.At(i).code, -1);
        EXPECT_EQ(+all.At(i).entry, e);
    }
    // The closing edge first: (0, 100) to (0, 0).
    EXPECT_EQ((POINT2D{all.At(0).x, all.At(0).y}), (POINT2D{0, 100}));
    // The first four points of an edge sit at its start and the next four at its end, so index 4
    // is where the closing edge arrives.
    EXPECT_EQ((POINT2D{all.At(4).x, all.At(4).y}), (POINT2D{0, 0}));

    Items<SYNCPT> anchors;
    // The type filter also works in mode 2. Each edge has one first-end anchor, at place 4 of its
    // eight, so the square gives four.
    ASSERT_EQ(s->GetEntrySyncPoints(e, kSyncAnchorFirst, 2, nullptr, 0, &anchors.list), 1);
    ASSERT_EQ(anchors.Count(), 4);
    // One at each edge's end, turned back along the edge: t + pi.
    const struct {
        POINT2D end;
        double t;
    } edges[4] = {{{0, 0}, 1.5 * kPi}, {{100, 0}, 0}, {{100, 100}, 0.5 * kPi}, {{0, 100}, kPi}};
    for (int i = 0; i < 4; ++i) {
        const SYNCPT p = anchors.At(i);
        EXPECT_EQ((POINT2D{p.x, p.y}), edges[i].end) << i;
        EXPECT_NEAR(+p.angle, edges[i].t + kPi, 1e-12) << i;
    }
    // The scene's query gives the same points with their angles in [0, 2 pi).
    Items<SYNCPT> seen;
    ASSERT_EQ(ProductionViewQueries().GetEntrySyncPoints(s, e, kSyncAnchorFirst, 2, nullptr, 0,
                                                         &seen.list),
              1);
    ASSERT_EQ(seen.Count(), 4);
    // The same anchor had 2.5 pi above, and taking off a full turn leaves 0.5 pi. The third one,
    // 0.5 pi + pi, was in range already and does not change.
    EXPECT_NEAR(+seen.At(0).angle, 0.5 * kPi, 1e-12);
    EXPECT_NEAR(+seen.At(2).angle, 1.5 * kPi, 1e-12);
}

TEST_F(StoreRead, ModeTwoSkipsEdgesOfZeroLengthAndNeedsAPolygon) {
    // This outline has five edges. The closing one, (0, 0) to (0, 0), and the one between the
    // doubled corners have no length and hence no direction, so three are left and give 24 points.
    const int doubled =
        Entry({P{primkind::kPolygon, {{0, 0}, {100, 0}, {100, 0}, {0, 100}, {0, 0}}}});
    const int noPolygon = Entry({P{primkind::kPolyline, {{0, 0}, {100, 0}, {100, 100}}},
                                 Sync(primkind::kLeftAnchor, 0, 0, 0)});
    const int onePoint = Entry({P{primkind::kPolygon, {{5, 5}}}});
    const struct {
        int entry, count;
    } cases[] = {{doubled, 3 * 8}, {noPolygon, 0}, {onePoint, 0}, {onePoint + 1, 0}};
    for (const auto& c : cases) {
        Items<SYNCPT> out;
        // Finding nothing is still a success. Even the rank just past the last entry returns 1
        // with an empty list, so callers have to look at the count and not at the return value.
        EXPECT_EQ(s->GetEntrySyncPoints(c.entry, kSyncAllTypes, 2, nullptr, 0, &out.list), 1);
        EXPECT_EQ(out.Count(), c.count) << c.entry;
    }
}

TEST_F(StoreRead, PairingNeverJoinsAnAnchorOfType10WithAReceiverOfType32) {
    // The two squares share the side at x = 100, so anchors and receivers meet exactly at its
    // corners. A pairing that fails here fails because of the types and not because of distance.
    const int a = Entry({Square(0, 0, 100)});
    const int b = Entry({Square(100, 0, 100)});
    Items<SYNCPT> tens, thirtyTwos, thirtyOnes;
    ASSERT_EQ(s->GetEntrySyncPoints(a, kSyncAnchor, 2, nullptr, 0, &tens.list), 1);
    ASSERT_EQ(s->GetEntrySyncPoints(b, kSyncReceiverEnd0, 2, nullptr, 0, &thirtyTwos.list), 1);
    ASSERT_EQ(tens.Count(), 4);
    ASSERT_EQ(thirtyTwos.Count(), 12) << "three per edge";
    const POINT2D centre{50, 50};
    // The rule must hold whatever the flags are, so several single bits and one combination are
    // tried. When there is no pair, the index outputs keep the -1 they came with.
    for (unsigned flags : {0u, 2u, 4u, 8u, 6u}) {
        int ia = -1, ib = -1;
        EXPECT_EQ(SCENE2D_MatchSyncPoints(&tens.list, &thirtyTwos.list, &centre, flags, nullptr,
                                          nullptr, &ia, &ib),
                  0)
            << flags;
        EXPECT_EQ(ia, -1);
    }
    // Its own receivers pair: the shared corner at (100, 0) with no distance and no turn.
    ASSERT_EQ(s->GetEntrySyncPoints(b, kSyncReceiverEnd1, 2, nullptr, 0, &thirtyOnes.list), 1);
    int ia = -1, ib = -1;
    double distance = -1, turn = -1;
    // The limits may be null, as here. The same anchor list that found no partner above finds one
    // as soon as the receivers are of the other kind.
    ASSERT_EQ(SCENE2D_MatchSyncPoints(&tens.list, &thirtyOnes.list, &centre, 8, nullptr, nullptr,
                                      &ia, &ib),
              1);
    EXPECT_EQ(int(tens.At(ia).type), primkind::kRightAnchor);
    EXPECT_EQ(int(thirtyOnes.At(ib).type), primkind::kRightReceiver);
    // The two values go in as very large starting figures, so that they rule out no pair, and the
    // distance comes back as that of the pair chosen.
    distance = 2147483647.0;
    turn = 2147483647.0;
    ASSERT_EQ(SCENE2D_MatchSyncPoints(&tens.list, &thirtyOnes.list, &centre, 2 | 8, &distance,
                                      &turn, &ia, &ib),
              1);
    EXPECT_EQ(distance, 0.0);
    // The squares have two corners in common, (100, 0) and (100, 100). The check accepts either
    // and asks only that both points of the pair lie at the same place.
    EXPECT_EQ((POINT2D{tens.At(ia).x, tens.At(ia).y}),
              (POINT2D{thirtyOnes.At(ib).x, thirtyOnes.At(ib).y}));
}

// ---------------------------------------------------------------------------------------
// Vertices near a point

TEST_F(StoreRead, VertexOfTheFirstPrimitiveNearAPoint) {
    // A footprint polygon (type 41) in first place: the store reads any kind of first primitive.
    const int e =
        Entry({P{primkind::kFootprint, {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}}},
               P{primkind::kPolyline, {{300, 300}, {340, 300}}}});
    // A first primitive of two points encloses nothing and gives no vertex, even though (1, 1) is
    // well within the tolerance of (0, 0).
    const int twoPoints = Entry({P{primkind::kPolygon, {{0, 0}, {100, 0}}}});
    // Here `best` is what the caller brings along and `vertex` what it must hold afterwards; the
    // two are equal where nothing is found. In the third row the corner (0, 0) is about 3.6 away
    // from (3, 2), but the given (1, 1) is only about 2.2 away, so it stays.
    const struct {
        int entry;
        POINT2D point, best;
        int tolerance, found;
        POINT2D vertex;
        double angle;
    } cases[] = {
        {e, {97, 96}, {1000, 1000}, 10, 1, {100, 100}, kPi / 2}, // from the doubled vertex
        {e, {3, 2}, {1000, 1000}, 10, 1, {0, 0}, 1.5 * kPi},     // the first from the last
        {e, {3, 2}, {1, 1}, 10, 0, {1, 1}, -1},                  // the best given is nearer
        {e, {50, 50}, {1000, 1000}, 10, 0, {1000, 1000}, -1},
        {e, {338, 302}, {1000, 1000}, 10, 0, {1000, 1000}, -1}, // only the first primitive
        {twoPoints, {1, 1}, {1000, 1000}, 10, 0, {1000, 1000}, -1},
        {twoPoints + 1, {1, 1}, {1000, 1000}, 10, 0, {1000, 1000}, -1},
    };
    for (const auto& c : cases) {
        POINT2D best = c.best;
        // The start value -1 is no result of any row with a hit, so the rows that expect -1 prove
        // that a miss leaves the angle untouched.
        double angle = -1;
        EXPECT_EQ(s->GetEntryVertexNearPoint(c.entry, &c.point, &best, &angle, c.tolerance),
                  c.found)
            << c.point;
        EXPECT_EQ(best, c.vertex) << c.point;
        EXPECT_NEAR(angle, c.angle, 1e-12) << c.point;
    }
    // The vertex just after a doubled one: the edge from the vertex before the pair.
    POINT2D best{1000, 1000};
    double angle = -1;
    // This point is about 2.2 from (100, 0), within the tolerance of 5. The edge between the
    // doubled corners has no direction, so the angle has to come from (0, 0) to (100, 0), which is
    // 0.
    const POINT2D nearSecond{99, 2};
    ASSERT_EQ(s->GetEntryVertexNearPoint(e, &nearSecond, &best, &angle, 5), 1);
    EXPECT_EQ(best, (POINT2D{100, 0}));
    EXPECT_NEAR(angle, 0.0, 1e-12);
    // The scene's query asks for an outline kind in first place.
    best = POINT2D{1000, 1000};
    // The entry and the point are the ones that just succeeded on the store. The footprint in
    // first place is what makes the scene's query return 0, so the two are not interchangeable.
    EXPECT_EQ(ProductionViewQueries().GetEntryVertexNearPoint(s, e, &nearSecond, &best, &angle, 5),
              0);
}

TEST_F(StoreRead, OutlinePointNearOverEveryOutline) {
    const int e =
        Entry({Square(0, 0, 100), P{primkind::kPolyline, {{300, 300}, {340, 300}, {345, 302}}},
               P{primkind::kTextBox, {{339, 301}}},
               P{primkind::kPolygon, {{336, 300}, {500, 500}, {500, 300}}}});
    POINT2D best{100000, 100000};
    double angle = -1;
    // The text box point is the closest at distance 1 but does not count. Of the true vertices,
    // (340, 300) is about 2.2 away and (336, 300) about 3.6, so the polyline wins over the polygon
    // stored after it.
    const POINT2D near{339, 302};
    ASSERT_EQ(s->GetEntryOutlinePointNear(e, &near, &best, &angle, 5), 1);
    EXPECT_EQ(best, (POINT2D{340, 300})) << "the text box point is no vertex";
    EXPECT_NEAR(angle, 0.0, 1e-12);
    // A vertex as near as the best takes its place.
    best = POINT2D{336, 304};
    const POINT2D middle{336, 302};
    ASSERT_EQ(s->GetEntryOutlinePointNear(e, &middle, &best, &angle, 5), 1);
    EXPECT_EQ(best, (POINT2D{336, 300}));
    // A point on the first outline gives nothing at once.
    const POINT2D onEdge{50, 0};
    best = POINT2D{100000, 100000};
    EXPECT_EQ(s->GetEntryOutlinePointNear(e, &onEdge, &best, &angle, 60), 0);
    EXPECT_EQ(best, (POINT2D{100000, 100000}));
    const POINT2D far{2000, 2000};
    EXPECT_EQ(s->GetEntryOutlinePointNear(e, &far, &best, &angle, 5), 0);
    EXPECT_EQ(s->GetEntryOutlinePointNear(e + 1, &near, &best, &angle, 5), 0);
}

TEST_F(StoreRead, NearestVertexOfTheFirstPrimitive) {
    const int e = Entry({P{primkind::kFootprint, {{0, 0}, {100, 0}, {100, 100}}},
                         P{primkind::kPolyline, {{90, 31}}}});
    // The first primitive has no points and a proper square follows it. The search does not move
    // on to the square, so it reports 0.
    const int noPoints = Entry({P{primkind::kPolygon, {}}, Square(0, 0, 10)});
    const int empty = Entry({});
    POINT2D out{-1, -1};
    // From here (100, 0) is about 31.6 away and the other two corners more than 70. The polyline
    // point (90, 31) is just 1 away, but it belongs to the second primitive and is not looked at.
    const POINT2D p{90, 30};
    ASSERT_EQ(s->GetEntryNearestVertex(e, &p, &out), 1);
    EXPECT_EQ(out, (POINT2D{100, 0}));
    // Both (0, 0) and (100, 0) are 50 away. There is no tolerance in this call: some vertex is
    // returned however far it is.
    const POINT2D between{50, 0};
    ASSERT_EQ(s->GetEntryNearestVertex(e, &between, &out), 1);
    EXPECT_EQ(out, (POINT2D{0, 0})) << "the first of equals";
    out = POINT2D{-1, -1};
    EXPECT_EQ(s->GetEntryNearestVertex(noPoints, &p, &out), 0);
    EXPECT_EQ(s->GetEntryNearestVertex(empty, &p, &out), 0);
    EXPECT_EQ(s->GetEntryNearestVertex(empty + 1, &p, &out), 0);
    EXPECT_EQ(out, (POINT2D{-1, -1}));
}

// ---------------------------------------------------------------------------------------
// Bounds

TEST_F(StoreRead, BoundsByPrimitiveKind) {
    // A quarter turn. The text box of 40 by 10 at (100, 100), turned by it, runs 40 upwards and 10
    // to the left, which gives x from 90 to 100 and y from 100 to 140.
    const double q = kPi / 2;
    // The ellipse takes its radius from the width for both axes: 41 / 2 is 20, hence 80 to 120
    // each way, whatever the height of -21. A box grows by its slot value on y and twice that on
    // x: 3 gives -3 to 23 and -6 to 106. Bit 0x10 in the fifth slot adds room above; 0x4F lacks
    // that bit and adds none.
    const struct {
        const char* name;
        P prim;
        int found;
        RECT2D rect;
    } cases[] = {
        {"polygon", P{primkind::kPolygon, {{10, 20}, {-5, 40}, {30, 0}}}, 1, {-5, 0, 30, 40}},
        {"polyline", P{primkind::kPolyline, {{10, 20}, {15, 25}}}, 1, {10, 20, 15, 25}},
        {"a single point", P{primkind::kPolyline, {{10, 20}}}, 0, {}},
        {"annotation class", P{primkind::kPolygon, {{0, 0}, {9, 9}}, 40}, 0, {}},
        {"class 43 too", P{primkind::kPolygon, {{0, 0}, {9, 9}}, 43}, 0, {}},
        {"class 44 counts", P{primkind::kPolygon, {{0, 0}, {9, 9}}, 44}, 1, {0, 0, 9, 9}},
        {"text box",
         P{primkind::kTextBox, {{100, 100}, {40, 10}, DRAWPRIM_DoubleSlot(q)}},
         1,
         {90, 100, 100, 140}},
        {"picture",
         P{primkind::kPicture, {{100, 100}, {40, 10}, DRAWPRIM_DoubleSlot(0)}},
         1,
         {100, 100, 140, 110}},
        {"text box short of its angle", P{primkind::kTextBox, {{100, 100}, {40, 10}}}, 0, {}},
        {"elevation symbol",
         P{primkind::kElevationSymbol, {{0, 0}, {40, 10}, DRAWPRIM_DoubleSlot(0), {5, 0}}},
         1,
         {0, 0, 40, 25}},
        {"ellipse", P{primkind::kEllipse, {{100, 100}, {41, -21}}}, 1, {80, 80, 120, 120}},
        {"box",
         P{primkind::kDimension, {{0, 0}, {100, 20}, DRAWPRIM_DoubleSlot(0), ModeSlot(3, 0)}},
         1,
         {-6, -3, 106, 23}},
        {"box with its text beside",
         P{primkind::kDimension,
           {{0, 0}, {100, 20}, DRAWPRIM_DoubleSlot(0), ModeSlot(3, 0), POINT2D{0, 0x10}}},
         1,
         {-6, -3, 106, 35}},
        {"box with other bits",
         P{primkind::kDimension,
           {{0, 0}, {100, 20}, DRAWPRIM_DoubleSlot(0), ModeSlot(3, 0), POINT2D{0, 0x4F}}},
         1,
         {-6, -3, 106, 23}},
        // Arcs: the centre, both ends and the axis extremes the arc passes counterclockwise.
        {"half circle through 0",
         P{12,
           {{100, 100},
            {40, 40},
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(3 * q),
            DRAWPRIM_DoubleSlot(q)}},
         1,
         {100, 80, 120, 120}},
        {"half circle through pi",
         P{12,
           {{100, 100},
            {40, 40},
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(q),
            DRAWPRIM_DoubleSlot(3 * q)}},
         1,
         {80, 80, 100, 120}},
        {"turned by the angle slot",
         P{12,
           {{100, 100},
            {40, 40},
            DRAWPRIM_DoubleSlot(q),
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(q)}},
         1,
         {80, 100, 100, 120}},
        {"negative width adds pi",
         P{12,
           {{100, 100},
            {-40, 40},
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(q)}},
         1,
         {80, 80, 100, 100}},
        {"sector",
         P{13,
           {{0, 0},
            {20, 20},
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(kPi / 4),
            DRAWPRIM_DoubleSlot(3 * kPi / 4)}},
         1,
         {-7, 0, 7, 10}},
        {"arc short of its end angle",
         P{primkind::kArc, {{100, 100}, {40, 40}, DRAWPRIM_DoubleSlot(0), DRAWPRIM_DoubleSlot(0)}},
         0,
         {}},
        {"an anchor adds nothing", Sync(primkind::kLeftAnchor, 5, 5, 0), 0, {}},
        // Slots of a damaged drawing far out: the bounds are held to the 32-bit range.
        {"arc far out",
         P{12,
           {{-2147481759, 0},
            {-1645067914, 4},
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(0),
            DRAWPRIM_DoubleSlot(kPi)}},
         1,
         {INT_MIN, -822533957, -1324947802, 0}},
        {"ellipse far out",
         P{primkind::kEllipse, {{INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}}},
         1,
         {INT_MAX - INT_MAX / 2, INT_MIN, INT_MAX, INT_MIN + INT_MAX / 2}},
        {"elevation symbol far out",
         P{primkind::kElevationSymbol,
           {{0, 0}, {10, INT_MAX}, DRAWPRIM_DoubleSlot(0), {INT_MAX, 0}}},
         1,
         {0, 0, 10, INT_MAX}},
        {"box far out",
         P{primkind::kDimension, {{0, 0}, {100, 20}, DRAWPRIM_DoubleSlot(0), ModeSlot(INT_MAX, 0)}},
         1,
         {INT_MIN, -INT_MAX, INT_MAX, INT_MAX}},
    };
    // In the arc rows the radius is half the width. The sector from 45 to 135 degrees with radius
    // 10 has its ends at x = -7 and 7, passes the top at y = 10 and includes its centre at y = 0.
    // Far out, an edge beyond the 32-bit range stops at INT_MIN or INT_MAX; it must not wrap round
    // to the other side.
    for (const auto& c : cases) {
        // Each row gets an entry of its own and is asked for alone, so no row can widen the
        // rectangle of another.
        const int e = Entry({c.prim});
        RECT2D r{};
        EXPECT_EQ(s->GetEntriesRect2D(e, 1, &r, 0), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ((std::vector<int>{r.xmin, r.ymin, r.xmax, r.ymax}),
                      (std::vector<int>{c.rect.xmin, c.rect.ymin, c.rect.xmax, c.rect.ymax}))
                << c.name;
        } else {
            // The rectangle went in as zeros, so a call that finds nothing still resets it to the
            // empty form, with xmin above xmax. Callers must check the return value before they
            // use the coordinates.
            EXPECT_EQ(+r.xmin, INT_MAX) << c.name << ": the rectangle stays empty";
            EXPECT_EQ(+r.xmax, INT_MIN) << c.name;
        }
    }
}

TEST_F(StoreRead, BoundsSkipDeletedAndHiddenEntriesAndNeedTheWholeRange) {
    const int shown = Entry({Square(0, 0, 10)});
    const int byUser = Entry({Square(100, 100, 10)}, kEntryHiddenByUser);
    const int deleted = Entry({Square(1000, 0, 10)}, kEntryDeleted);
    const int hidden = Entry({Square(0, 1000, 10)}, kEntryHidden);
    RECT2D r{};
    // The range covers all four entries. The union of the first two squares is 0 to 110 both ways;
    // the deleted entry would stretch it to x = 1010 and the hidden one to y = 1010.
    ASSERT_EQ(s->GetEntriesRect2D(shown, 4, &r, 0), 1);
    EXPECT_EQ((std::vector<int>{r.xmin, r.ymin, r.xmax, r.ymax}),
              (std::vector<int>{0, 0, 110, 110}))
        << "entries hidden by the user are drawn hollow and count";
    EXPECT_EQ(s->GetEntriesRect2D(deleted, 2, &r, 0), 0);
    EXPECT_EQ(s->GetEntriesRect2D(byUser, 1, &r, 0), 1);
    EXPECT_EQ(s->GetEntriesRect2D(hidden, 2, &r, 0), 0) << "beyond the entries";
    // This range would include the shown entry at rank 0 and still gives 0: a range that leaves
    // the store is refused as a whole and not cut to the part that exists.
    EXPECT_EQ(s->GetEntriesRect2D(-1, 2, &r, 0), 0);
    // Layer 1 with the flag: the decor drawing of the entry.
    EXPECT_EQ(s->GetEntriesRect2D(hidden, 1, &r, 1), 0);
    DRAWPRIM decor;
    decor.Init(primkind::kPolyline);
    const POINT2D line[2] = {{-40, -41}, {-42, -43}};
    ASSERT_EQ(s->layer1.AddLastItemAndCluster(&decor, &s->points1, line, 2), 1);
    // The hidden bit keeps an entry out whichever layer is read, so it is cleared before the decor
    // drawing can count. The square of the entry, at y = 1000, stays out because the flag selects
    // layer 1 alone.
    s->SetEntriesStateBits(hidden, 1, kEntryHidden, 0);
    ASSERT_EQ(s->GetEntriesRect2D(hidden, 1, &r, 1), 1);
    EXPECT_EQ((std::vector<int>{r.xmin, r.ymin, r.xmax, r.ymax}),
              (std::vector<int>{-42, -43, -40, -41}));
}

TEST_F(StoreRead, ShadowBoundsByTheEntriesThatCastThem) {
    for (int e = 0; e < 4; ++e)
        Entry({Square(e * 100, 0, 10)});
    RECT2D r{};
    // The entries exist but layer 2 has no clusters yet. That counts as nothing found and not as
    // an error of its own.
    EXPECT_EQ(s->GetEntriesMarkRect2D(0, 1, &r), 0) << "no shadows computed yet";
    // Shadows fall on entries 0 and 3; each keeps its caster's rank in its pen colour.
    const struct {
        int on, caster;
        Points points;
    } shadows[] = {
        {0, 2, {{5, 5}, {20, 30}}},       {0, 1, {{-50, 7}, {-40, 8}}},
        {3, 2, {{300, 300}, {310, 290}}}, {3, 2, {}},
        {3, 3, {{900, 900}, {901, 901}}},
    };
    // Each entry needs its own cluster in layer 2, even an empty one, before shadows can be added
    // to it by rank.
    for (int e = 0; e < 4; ++e)
        ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
    for (const auto& sh : shadows) {
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        // The pen colour is used as a number here: it holds the rank of the casting entry, and the
        // reader picks the shadows by it.
        d.pen.color = uint32_t(sh.caster);
        ASSERT_EQ(s->layer2.AddItemInCluster(&d, sh.on), 1);
    }
    // Point clusters in the order of the layer's primitives.
    const int order[5] = {0, 1, 2, 3, 4};
    for (int i : order)
        ASSERT_EQ(s->points2.AddCluster(shadows[i].points.data(), int(shadows[i].points.size())),
                  1);
    // Entry 2 casts one shadow on entry 0, from (5, 5) to (20, 30), and one on entry 3, from (300,
    // 290) to (310, 300). Its third one has no points and adds nothing.
    ASSERT_EQ(s->GetEntriesMarkRect2D(2, 1, &r), 1);
    EXPECT_EQ((std::vector<int>{r.xmin, r.ymin, r.xmax, r.ymax}),
              (std::vector<int>{5, 5, 310, 300}))
        << "wherever they fall";
    // Taking in caster 1 adds the shadow from (-50, 7) to (-40, 8), which moves only the left
    // side.
    ASSERT_EQ(s->GetEntriesMarkRect2D(1, 2, &r), 1);
    EXPECT_EQ((std::vector<int>{r.xmin, r.ymin, r.xmax, r.ymax}),
              (std::vector<int>{-50, 5, 310, 300}));
    EXPECT_EQ(s->GetEntriesMarkRect2D(0, 1, &r), 0) << "entry 0 casts none";
    // Entry 3 does cast a shadow on itself, but a range of two from rank 3 goes past the last
    // entry, so the whole request gives 0.
    EXPECT_EQ(s->GetEntriesMarkRect2D(3, 2, &r), 0) << "layer 2 does not reach the range";
    EXPECT_EQ(s->GetEntriesMarkRect2D(-1, 2, &r), 0);
}

// ---------------------------------------------------------------------------------------
// Outlines and overlaps

TEST_F(StoreRead, OutlinesAsSegmentsWithoutDuplicates) {
    // For the counts below: the square has 4 edges, the open polyline 2 and the triangle 3. The
    // polyline of class 36 and the polyline flagged 0x40 add none.
    const int a = Entry({Square(0, 0, 10), P{primkind::kPolyline, {{0, 20}, {5, 20}, {5, 30}}},
                         P{primkind::kPolyline, {{50, 50}, {60, 60}}, 36},
                         P{primkind::kPolyline, {{70, 70}, {80, 80}}, 3, -1, 0x40},
                         P{primkind::kPolygon, {{100, 100}, {110, 100}, {110, 110}}, 3, -1, 0x40}});
    const int hidden = Entry({Square(500, 500, 10)}, kEntryHidden);
    const int dimmed = Entry({Square(10, 0, 10)}, kEntryLayerHidden);
    // The third number limits how many primitives are taken from each entry, and those skipped do
    // not use it up: with 3 the triangle, fifth in the entry, is still reached and makes 9. Ranges
    // are cut to the entries that exist: -3 with a count of 4 covers rank 0 alone and gives 4.
    struct {
        int first, n, m, segments;
    } cases[] = {
        {a, 1, 1, 4},      {a, 1, 2, 6},      {a, 1, 3, 9}, // a filled polygon flagged 0x40 counts
        {hidden, 1, 5, 0}, {dimmed, 1, 1, 4}, {a, 1, 0, 0}, {a, 3, 1, 7}, // the shared edge once
        {dimmed, 9, 1, 4}, {-3, 4, 1, 4},
    };
    for (const auto& c : cases) {
        Items<SEGMENT2D> out;
        EXPECT_EQ(s->GetEntriesOutlines(c.first, c.n, c.m, &out.list), c.segments)
            << c.first << " " << c.n << " " << c.m;
        EXPECT_EQ(out.Count(), c.segments);
    }
    Items<SEGMENT2D> out;
    ASSERT_EQ(s->GetEntriesOutlines(a, 1, 2, &out.list), 6);
    // The ends of a segment are put in a fixed order. The closing edge of the square runs from (0,
    // 10) to (0, 0) but is found as (0, 0) to (0, 10). This is how an edge that two neighbours
    // walk in opposite directions counts as one.
    std::set<std::tuple<int, int, int, int>> edges;
    for (int i = 0; i < out.Count(); ++i) {
        const SEGMENT2D e = out.At(i);
        edges.insert({+e.start.x, +e.start.y, +e.end.x, +e.end.y});
    }
    EXPECT_TRUE(edges.count({0, 0, 0, 10})) << "the polygon is closed";
    EXPECT_FALSE(edges.count({0, 20, 5, 30})) << "the polyline is not";
    // The list still holds the six segments, so nothing is new. The return value counts what this
    // call added and not the length of the list.
    EXPECT_EQ(s->GetEntriesOutlines(a, 1, 2, &out.list), 0);
    Items<POINT2D> wrong;
    // An unsuitable list gives -1, since 0 is an ordinary answer for a range without new segments.
    EXPECT_EQ(s->GetEntriesOutlines(a, 1, 1, &wrong.list), -1);
    // The scene's query leaves out every entry that is not drawn.
    Items<SEGMENT2D> drawn;
    // The store's own reader gave four segments for this entry; its layer-hidden bit matters only
    // to the scene's query.
    EXPECT_EQ(ProductionViewQueries().GetEntriesOutlines(s, dimmed, 1, 1, &drawn.list), 0);
}

TEST_F(StoreRead, EntriesOverlapByTheirFirstPolygons) {
    const int a = Entry({Square(0, 0, 100)});
    const int b = Entry({Square(50, 50, 100)});
    // This square shares the side x = 100 with the first one. Touching along an edge is not an
    // overlap.
    const int touching = Entry({Square(100, 0, 100)});
    const int hidden = Entry({Square(10, 10, 10)}, kEntryHidden);
    // The polyline comes first and a full square follows it. What stands in first place decides,
    // so the entry overlaps nothing.
    const int polyline = Entry({Square(10, 10, 10, primkind::kPolyline), Square(0, 0, 100)});
    // Two points make a line across the first square but enclose no area, so there is nothing to
    // overlap.
    const int two = Entry({P{primkind::kPolygon, {{10, 10}, {90, 90}}}});
    const int far = Entry({Square(5000, 0, 10)});
    // Each row gives two ranges, and one overlapping pair between them is enough: `touching`
    // misses `a` but meets `b`, which spans 50 to 150, so the range of two gives 1. An empty range
    // gives 0, as do ranges that run past either end of the store here.
    const struct {
        int rank, n, other, otherN, overlap;
    } cases[] = {
        {a, 1, b, 1, 1},        {b, 1, a, 1, 1},     {a, 1, touching, 1, 0}, {a, 1, hidden, 1, 0},
        {a, 1, polyline, 1, 0}, {a, 1, two, 1, 0},   {a, 1, far, 1, 0},      {far, 1, a, 3, 0},
        {touching, 1, a, 2, 1}, {a, 1, far, 100, 0}, {-5, 6, far, 1, 0},     {a, 0, b, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->DoEntriesOverlap(c.rank, c.n, c.other, c.otherN), c.overlap)
            << c.rank << "+" << c.n << " " << c.other << "+" << c.otherN;
}

TEST_F(StoreRead, ThreeDEntriesOverlapByTheirParts) {
    // Three 3D entries: two parts, one part, no part; each part is one store entry.
    const std::vector<std::vector<P>> parts[3] = {
        {{Square(0, 0, 10)}, {Square(500, 500, 100)}}, {{Square(550, 550, 100)}}, {}};
    for (const auto& entry : parts) {
        // The parts are linked to store entries by order alone, so each part must be added
        // together with its store entry. Store ranks 0 and 1 belong to the first 3D entry and rank
        // 2 to the second; the third has none.
        ASSERT_EQ(s->NewEntry3D(), 1);
        const int rank = s->GetEntry3DNb() - 1;
        for (const auto& prims : entry) {
            // The part itself stays zeroed, because this test needs just the number of parts in
            // each cluster.
            ENTRY3DPART part{};
            ASSERT_EQ(s->parts.AddItemInCluster(&part, rank), 1);
            Entry(prims);
        }
    }
    // The first parts do not meet. The second part of entry 0 spans 500 to 600 and the only part
    // of entry 1 spans 550 to 650, so they share the square from 550 to 600.
    EXPECT_EQ(s->DoEntries3DOverlap(0, 1), 1) << "by its second part";
    EXPECT_EQ(s->DoEntries3DOverlap(1, 0), 1);
    EXPECT_EQ(s->DoEntries3DOverlap(1, 2), 0);
    EXPECT_EQ(s->DoEntries3DOverlap(0, 3), 0);
    EXPECT_EQ(s->DoEntries3DOverlap(-1, 0), 0);
    // Store rank 1 is the second part of the first 3D entry, the one that caused the overlap. Its
    // first part remains visible but is far from the other entry.
    s->SetEntriesStateBits(1, 1, kEntryHidden, 1);
    EXPECT_EQ(s->DoEntries3DOverlap(0, 1), 0) << "a hidden part meets nothing";
    EXPECT_EQ(ProductionViewQueries().DoEntries3DOverlap(s, 0, 1), 0);
}

// ---------------------------------------------------------------------------------------
// Extents, contour edges and the box primitive

TEST_F(StoreRead, AxisExtentAlongAnEdgeOfTheFirstPrimitive) {
    const int e = Entry({P{primkind::kFootprint, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}}});
    const int wide = Entry(
        {P{primkind::kPolygon, {{0, 0}, {400, 0}, {400, 100}, {450, 300}, {-50, 300}, {0, 100}}}});
    POINT2D a{}, b{};
    // The edge runs from (0, 0) to (100, 0), and the far side of the rectangle projects onto the
    // same stretch, so the extent is the edge itself.
    ASSERT_EQ(s->GetEntryAxisExtent(e, 0, &a, &b), 1);
    EXPECT_EQ(a, (POINT2D{0, 0}));
    EXPECT_EQ(b, (POINT2D{100, 0}));
    ASSERT_EQ(s->GetEntryAxisExtent(wide, 0, &a, &b), 1);
    // The vertex (-50, 300) projects to (-50, 0) and moves the first end out, while the second end
    // stays at 400 although another vertex lies at x = 450. The two ends are therefore not simply
    // the lowest and highest projection.
    EXPECT_EQ(a, (POINT2D{-50, 0})) << "the mirror pair at the end reaches further";
    EXPECT_EQ(b, (POINT2D{400, 0}));
    // The outline has four points, but the index of the last one is refused, just as a negative
    // index is.
    EXPECT_EQ(s->GetEntryAxisExtent(e, 3, &a, &b), 0);
    EXPECT_EQ(s->GetEntryAxisExtent(e, -1, &a, &b), 0);
    EXPECT_EQ(s->GetEntryAxisExtent(wide + 1, 0, &a, &b), 0);
}

TEST_F(StoreRead, ContourEdgesOfTheCodePolylines) {
    // Code 2 picks the polylines of class 37. The third polyline drops out by its class and the
    // polygon by its type, so two edges from the first and one from the second make the three
    // expected.
    P solid{1, {{0, 0}, {10, 0}, {10, 10}}, 37};
    P dashed{1, {{50, 50}, {60, 50}}, 37};
    P otherCode{1, {{0, 0}, {1, 1}}, 38};
    P polygon{0, {{0, 0}, {5, 0}, {5, 5}}, 37};
    const int e = Entry({solid, dashed, otherCode, polygon});
    // Pen styles: solid and dashed.
    auto* prims = static_cast<DRAWPRIM*>(s->layer0.items.UseItems());
    prims[0].pen.style = 0;
    prims[0].brush.style = 1; // hollow
    prims[1].pen.style = 1;
    prims[1].brush.style = 2; // hatched
    prims[1].brush.hatch = 0;
    Items<CONTOUREDGE> edges;
    // The third argument becomes the z of both ends of each edge, since the drawing itself has no
    // height.
    ASSERT_EQ(s->GetEntryCodeSegments(e, 2, 750, &edges.list), 1);
    ASSERT_EQ(edges.Count(), 3);
    const CONTOUREDGE first = edges.At(0), last = edges.At(2);
    // Only the start point carries the kind code of the brush in its flags; the end point has 0
    // there. The edge's own flags come from the pen: style 0 gives 1 and style 1 gives 8.
    EXPECT_EQ(first.start, (POINT3D{0, 0, 750, int16_t(prims[0].brush.GetKindCode())}));
    EXPECT_EQ(first.end, (POINT3D{10, 0, 750, 0}));
    EXPECT_EQ(+first.tag, e);
    EXPECT_EQ(+first.flags, 1);
    EXPECT_EQ(+last.flags, 8);
    EXPECT_EQ(+last.start.flags, int16_t(prims[1].brush.GetKindCode()));
    prims[0].pen.style = 3;
    prims[1].pen.style = 2;
    Items<CONTOUREDGE> more;
    // The edges are made anew from the stored primitives in each call, so the changed pens show at
    // once: style 3 gives 16 and style 2 gives 0.
    ASSERT_EQ(s->GetEntryCodeSegments(e, 2, 0, &more.list), 1);
    EXPECT_EQ(+more.At(0).flags, 16);
    EXPECT_EQ(+more.At(2).flags, 0);
    Items<CONTOUREDGE> none;
    // A code that no polyline has is still a success with an empty list; the return value 0 is
    // kept for a list of the wrong item type.
    EXPECT_EQ(s->GetEntryCodeSegments(e, 5, 0, &none.list), 1);
    EXPECT_EQ(none.Count(), 0);
    Items<SEGMENT2D> wrong;
    EXPECT_EQ(s->GetEntryCodeSegments(e, 2, 0, &wrong.list), 0);
}

TEST_F(StoreRead, WallOutlineEdges) {
    // A square-ended wall 1000 x 100 as the plan draws it: the front corner doubled, the back
    // split in thirds, the far back corner doubled, the front end last.
    const Points straight{{0, 0},     {0, 0},      {0, 100},    {333, 100},
                          {666, 100}, {1000, 100}, {1000, 100}, {1000, 0}};
    const int wall = Entry({P{primkind::kPolygon, straight}});
    Items<CONTOUREDGE> edges;
    ASSERT_EQ(s->GetWallEntrySegments(wall, &edges.list), 1);
    // Edge k runs from point k - 1 to point k, and edge 0 from the last point to the first. Edges
    // 1 and 6 join doubled corners and have no length, so six of the eight are left.
    ASSERT_EQ(edges.Count(), 6) << "edges of zero length left out";
    EXPECT_EQ(edges.At(0).start, (POINT3D{1000, 0, 0, 0})) << "from the last point to the first";
    EXPECT_EQ(edges.At(0).end, (POINT3D{0, 0, 0, 0}));
    EXPECT_EQ(edges.At(3).start, (POINT3D{333, 100, 0, 0})) << "edge 4";
    // The flags follow the edge number in the outline and not the place in the list, so dropping
    // the empty edges must not shift them. Edge 4, the middle third of the back, is at place 3 and
    // still has 1.
    const int16_t flags[6] = {1, 8, 8, 1, 8, 8}; // edges 0, 2, 3, 4, 5, 7
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(+edges.At(k).flags, flags[k]) << k;
        EXPECT_EQ(+edges.At(k).tag, wall);
        EXPECT_EQ(+edges.At(k).start.z, 0);
    }
    // Sides that do not run parallel: every edge is dropped when it dangles.
    Points skew = straight;
    // Moving the second of the doubled far corners turns edge 6 into a real edge, so seven are
    // left instead of six. Edge 1 still has no length.
    skew[6] = POINT2D{0, 2000};
    const int crossed = Entry({P{primkind::kPolygon, skew}});
    Items<CONTOUREDGE> other;
    ASSERT_EQ(s->GetWallEntrySegments(crossed, &other.list), 1);
    ASSERT_EQ(other.Count(), 7);
    for (int k = 0; k < other.Count(); ++k)
        EXPECT_EQ(+other.At(k).flags, 8) << k;
    // An outline short of eight points is not read past its end.
    const int square = Entry({Square(0, 0, 10)});
    Items<CONTOUREDGE> none;
    EXPECT_EQ(s->GetWallEntrySegments(square, &none.list), 0);
    EXPECT_EQ(s->GetWallEntrySegments(square + 1, &none.list), 0);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(StoreRead, TheBoxPrimitiveSlots) {
    // The fifth slot holds an int32 and then the text. Copying four bytes takes the closing zero
    // along, which the string comparison below needs.
    POINT2D extra{77, 0};
    std::memcpy(reinterpret_cast<uint8_t*>(&extra) + 4, "xyz", 4);
    // The box is the second primitive, so it has to be found by its type. The 9 in front of the
    // mode word is not among the values read back.
    const int full =
        Entry({Square(0, 0, 10), P{primkind::kDimension,
                                   {{10, 20}, {300, 40}, {5, -6}, ModeSlot(9, 0x2010), extra}}});
    const int four = Entry({P{primkind::kDimension, {{1, 2}, {3, 4}, {5, 6}, ModeSlot(0, 7)}}});
    const int three = Entry({P{primkind::kDimension, {{1, 2}, {3, 4}, {5, 6}}}});
    POINT3D position{}, size{};
    int32_t low = 0, high = 0, x = -1;
    int16_t mode = 0;
    const uint8_t* run = nullptr;
    ASSERT_EQ(s->GetEntryBoxPrimitive(full, &position, &size, &low, &high, &run, &x, &mode), 1);
    EXPECT_EQ(position, (POINT3D{10, 20, 0, 0}));
    EXPECT_EQ(size, (POINT3D{300, 40, 0, 0}));
    // These are the two integer halves of the third slot, the same eight bytes that the bounds
    // test fills with an angle as a double.
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, -6);
    EXPECT_EQ(mode, 0x2010);
    EXPECT_EQ(x, 77);
    ASSERT_NE(run, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(run), "xyz");
    // The fifth slot is optional. The outputs still hold 77 and the text from the call before, so
    // the checks show that they are reset to 0 and null.
    ASSERT_EQ(s->GetEntryBoxPrimitive(four, &position, &size, &low, &high, &run, &x, &mode), 1);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(run, nullptr);
    // Outputs that are not wanted may be null, and the last three may be left out of the call.
    ASSERT_EQ(s->GetEntryBoxPrimitive(four, &position, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(position, (POINT3D{1, 2, 0, 0}));
    // Four slots are the least a box can have. With three the call gives 0, although position and
    // size could be read.
    EXPECT_EQ(s->GetEntryBoxPrimitive(three, &position, &size, &low, &high), 0)
        << "short of its mode slot";
    EXPECT_EQ(s->GetEntryBoxPrimitive(three + 1, &position, &size, &low, &high), 0);
}

} // namespace
