// The view queries: the sync point match, the production queries over the primitives the
// stores hold, and the view normal and the 3D point behind a view point.
#include "tests/engine/model/edit/pick_fixture.h"
#include "tests/support/elevation_frame.h"
#include "tests/support/real_entries.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/model/scene/view_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

using geom::kPi;

inline bool Same(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool Same3(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
std::string Text(const POINT2D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}
std::string Text3(const POINT3D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

SYNCPT Sync(int32_t x, int32_t y, double angle, int type, int32_t code = 0) {
    SYNCPT p;
    p.Init(x, y, angle, char(type), code, 0);
    return p;
}

using SyncList = Items<SYNCPT>;

// ---------------------------------------------------------------------------------------
// Matching sync points

struct MatchCase {
    const char* name;
    std::vector<SYNCPT> a, b;
    POINT2D centre;
    unsigned flags;
    double startDistance; // < 0: no best given
    double startTurn;
    int found, ia, ib;
    double distance, turn; // expected bests when found
};

class ViewQueriesMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ViewQueriesMatch, FindsTheBestAnchorAndReceiver) {
    const MatchCase& c = GetParam();
    SyncList a(c.a), b(c.b);
    // Without bests given the search starts at 2147483647, as with those values given.
    const bool given = c.startDistance >= 0;
    for (const bool pass : {false, true}) {
        if (given && !pass) continue;
        int ia = -7, ib = -7;
        double distance = given ? c.startDistance : 2147483647.0;
        double turn = given ? c.startTurn : 2147483647.0;
        const double keptDistance = distance, keptTurn = turn;
        const int found =
            SCENE2D_MatchSyncPoints(&a.list, &b.list, &c.centre, c.flags,
                                    pass ? &distance : nullptr, pass ? &turn : nullptr, &ia, &ib);
        EXPECT_EQ(found, c.found) << (pass ? "with bests" : "without bests");
        if (!c.found) {
            EXPECT_EQ(ia, -7) << "nothing is written without a pair";
            EXPECT_EQ(ib, -7);
            EXPECT_EQ(distance, keptDistance);
            EXPECT_EQ(turn, keptTurn);
            continue;
        }
        EXPECT_EQ(ia, c.ia);
        EXPECT_EQ(ib, c.ib);
        if (pass) {
            EXPECT_NEAR(distance, c.distance, 1e-6);
            EXPECT_NEAR(turn, c.turn, 1e-9);
        }
    }
}

const double kHalfPi = kPi / 2;

INSTANTIATE_TEST_SUITE_P(
    Table, ViewQueriesMatch,
    ::testing::Values(
        // Pairing by type: a first-end anchor only with an end-0 receiver, an anchor only with
        // an end-1 receiver; receivers of a and anchors of b take no part.
        MatchCase{"TypesPair",
                  {Sync(0, 0, 0, kSyncAnchorFirst), Sync(50, 0, 0, kSyncAnchor)},
                  {Sync(53, 4, 0, kSyncReceiverEnd1)},
                  {0, 0},
                  0x8,
                  -1,
                  0,
                  1,
                  1,
                  0,
                  5,
                  0},
        MatchCase{"NoPartner",
                  {Sync(0, 0, 0, kSyncAnchorFirst), Sync(0, 0, 0, kSyncReceiverEnd1)},
                  {Sync(0, 0, 0, kSyncReceiverEnd1), Sync(0, 0, 0, kSyncAnchorFirst)},
                  {0, 0},
                  0x8,
                  -1,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0},
        MatchCase{
            "EmptyLists", {}, {Sync(0, 0, 0, kSyncReceiverEnd0)}, {0, 0}, 0, -1, 0, 0, 0, 0, 0, 0},
        // Flag 0x1: the codes must be equal.
        MatchCase{"CodesMustMatch",
                  {Sync(0, 0, 0, kSyncAnchorFirst, 4)},
                  {Sync(1, 0, 0, kSyncReceiverEnd0, 5), Sync(90, 0, 0, kSyncReceiverEnd0, 4)},
                  {0, 0},
                  0x1 | 0x8,
                  -1,
                  0,
                  1,
                  0,
                  1,
                  90,
                  0},
        MatchCase{"CodesIgnoredWithoutTheFlag",
                  {Sync(0, 0, 0, kSyncAnchorFirst, 4)},
                  {Sync(1, 0, 0, kSyncReceiverEnd0, 5), Sync(90, 0, 0, kSyncReceiverEnd0, 4)},
                  {0, 0},
                  0x8,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  1,
                  0},
        // Flag 0x8: the plain distance, no turn, whatever the angles.
        MatchCase{"NoTurnPlainDistance",
                  {Sync(0, 0, 1.0, kSyncAnchor)},
                  {Sync(30, 40, 2.5, kSyncReceiverEnd1), Sync(6, 8, 0.2, kSyncReceiverEnd1)},
                  {500, 500},
                  0x8,
                  -1,
                  0,
                  1,
                  0,
                  1,
                  10,
                  0},
        // The turn: a's point turned about the centre by b's angle less a's.
        MatchCase{"TurnAboutTheCentre",
                  {Sync(100, 0, 0, kSyncAnchorFirst)},
                  {Sync(0, 100, kHalfPi, kSyncReceiverEnd0)},
                  {0, 0},
                  0x2,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  0,
                  kHalfPi},
        MatchCase{"TurnAboutAnotherCentre",
                  {Sync(200, 100, 0, kSyncAnchorFirst)},
                  {Sync(100, 200, kHalfPi, kSyncReceiverEnd0)},
                  {100, 100},
                  0x2,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  0,
                  kHalfPi},
        // Without 0x2 the smaller turn wins though farther; with it the nearer pair wins.
        MatchCase{"TurnFirst",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(10, 0, 1.0, kSyncReceiverEnd0), Sync(1000, 0, 0.5, kSyncReceiverEnd0)},
                  {0, 0},
                  0,
                  -1,
                  0,
                  1,
                  0,
                  1,
                  1000,
                  0.5},
        MatchCase{"DistanceFirst",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(10, 0, 1.0, kSyncReceiverEnd0), Sync(1000, 0, 0.5, kSyncReceiverEnd0)},
                  {0, 0},
                  0x2,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  10,
                  1.0},
        // Equal distances with 0x2: the smaller turn.
        MatchCase{"DistanceTieSmallerTurn",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(0, 0, 0.3, kSyncReceiverEnd0), Sync(0, 0, 0.2, kSyncReceiverEnd0)},
                  {0, 0},
                  0x2,
                  -1,
                  0,
                  1,
                  0,
                  1,
                  0,
                  0.2},
        // Turns within 1e-6 count as equal: the nearer pair wins.
        MatchCase{"TurnTieNearer",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(40, 0, 0.5, kSyncReceiverEnd0), Sync(20, 0, 0.5 + 5e-7, kSyncReceiverEnd0)},
                  {0, 0},
                  0,
                  -1,
                  0,
                  1,
                  0,
                  1,
                  20,
                  0.5 + 5e-7},
        MatchCase{"TurnNotATie",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(40, 0, 0.5, kSyncReceiverEnd0), Sync(20, 0, 0.5 + 1e-5, kSyncReceiverEnd0)},
                  {0, 0},
                  0,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  40,
                  0.5},
        // A turn above pi counts as 2 pi less it: 3 pi / 2 is a quarter turn, beating 0.6 pi.
        MatchCase{
            "TurnAbovePi",
            {Sync(0, 0, 0, kSyncAnchorFirst)},
            {Sync(0, 0, 0.6 * kPi, kSyncReceiverEnd0), Sync(0, 0, 1.5 * kPi, kSyncReceiverEnd0)},
            {0, 0},
            0,
            -1,
            0,
            1,
            0,
            1,
            0,
            kHalfPi},
        // b's angle below a's: the turn is brought into [0, 2 pi) first.
        MatchCase{"NegativeTurnNormalised",
                  {Sync(0, 0, 1.0, kSyncAnchorFirst)},
                  {Sync(0, 0, 0.5, kSyncReceiverEnd0)},
                  {0, 0},
                  0,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  0,
                  0.5},
        // Flag 0x4: the distance times (turn x 8 / pi + 1), with the turn before folding.
        MatchCase{"WeightedByTurn",
                  {Sync(10, 0, 0, kSyncAnchorFirst)},
                  {Sync(0, 10, kHalfPi, kSyncReceiverEnd0)},
                  {100, 0},
                  0x4 | 0x2,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  std::hypot(100 - 0.0, 10 + 90.0) * 5,
                  kHalfPi},
        MatchCase{"WeightedAbovePi",
                  {Sync(10, 0, 0, kSyncAnchorFirst)},
                  {Sync(10, 0, 1.5 * kPi, kSyncReceiverEnd0)},
                  {0, 0},
                  0x4 | 0x2,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  std::hypot(10.0, 10.0) * 13,
                  kHalfPi},
        // The bests given in are the ones to beat.
        MatchCase{"GivenBestNotBeaten",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(10, 0, 0, kSyncReceiverEnd0)},
                  {0, 0},
                  0x2 | 0x8,
                  5,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0},
        MatchCase{"GivenBestBeaten",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(3, 4, 0, kSyncReceiverEnd0)},
                  {0, 0},
                  0x2 | 0x8,
                  6,
                  0,
                  1,
                  0,
                  0,
                  5,
                  0},
        MatchCase{"GivenTurnNotBeaten",
                  {Sync(0, 0, 0, kSyncAnchorFirst)},
                  {Sync(0, 0, 0.5, kSyncReceiverEnd0)},
                  {0, 0},
                  0,
                  100,
                  0.25,
                  0,
                  0,
                  0,
                  0,
                  0},
        // Without bests given every pair beats 2147483647.
        MatchCase{"NoBestsGiven",
                  {Sync(0, 0, 0, kSyncAnchor)},
                  {Sync(1000000, 0, 3.0, kSyncReceiverEnd1)},
                  {0, 0},
                  0,
                  -1,
                  0,
                  1,
                  0,
                  0,
                  1000000,
                  3.0}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(ViewQueriesMatchArgs, RefusesListsOfOtherItems) {
    LIST wrong{};
    wrong.Create(4, 8);
    const POINT2D item{0, 0};
    ASSERT_TRUE(wrong.AddItem(&item));
    SyncList good({Sync(0, 0, 0, kSyncReceiverEnd0)});
    int ia = -1, ib = -1;
    EXPECT_EQ(SCENE2D_MatchSyncPoints(&wrong, &good.list, nullptr, 0, nullptr, nullptr, &ia, &ib),
              0);
    EXPECT_EQ(SCENE2D_MatchSyncPoints(&good.list, nullptr, nullptr, 0, nullptr, nullptr, &ia, &ib),
              0);
    wrong.Destroy();
}

// ---------------------------------------------------------------------------------------
// Production queries over the plan primitives

struct PrimSpec {
    uint8_t type;
    std::vector<POINT2D> points; // for a sync point: its position (its angle goes in `angle`)
    double angle = 0;
    int16_t value = -1;
    uint8_t colourClass = 3;
    int16_t flags = 0;
};

class ViewQueriesProduction : public PickScene {
  protected:
    VIEWQUERIES& q = ProductionViewQueries();

    // A plan entry with these primitives for a new object; its rank.
    int Entry(const std::vector<PrimSpec>& prims, uint8_t stateBits = 0) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb());
        EXPECT_TRUE(s->store2D.NewEntry());
        std::vector<DRAWPRIM> records;
        std::vector<POINT2D> points;
        std::vector<int32_t> counts;
        for (const PrimSpec& p : prims) {
            DRAWPRIM d;
            d.Init(p.type);
            d.value = p.value;
            d.colourClass = p.colourClass;
            d.flags = p.flags;
            records.push_back(d);
            if (p.type == primkind::kRightAnchor || p.type == primkind::kLeftAnchor ||
                p.type == primkind::kRightReceiver || p.type == primkind::kLeftReceiver) {
                POINT2D slot{};
                std::memcpy(&slot, &p.angle, sizeof slot);
                points.push_back(p.points.at(0));
                points.push_back(slot);
                counts.push_back(2);
            } else {
                points.insert(points.end(), p.points.begin(), p.points.end());
                counts.push_back(int32_t(p.points.size()));
            }
        }
        EXPECT_TRUE(s->store2D.PutEntryPrimitives(r, records.data(), int(records.size()),
                                                  points.data(), counts.data()));
        if (stateBits) s->store2D.SetEntriesStateBits(r, 1, stateBits, 1);
        EXPECT_TRUE(s->store3D.NewEntry3D());
        return r;
    }
    // A box w x d x h at (x, y, z) whose 3D entry holds its six faces with their normals, put
    // in place as the builders put one; its rank.
    int Box3D(int32_t x, int32_t y, int32_t z, int32_t w, int32_t d, int32_t h) {
        const int r = Add(x, y, w, d, z, h);
        const std::vector<POINT2D> ring = {{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}};
        EXPECT_EQ(realentries::PutEntry3D(s->store3D, r, realentries::PrismFaces(ring, z, z + h)),
                  1);
        return r;
    }
    static PrimSpec Square(int32_t x, int32_t y, int32_t side, uint8_t type = primkind::kPolygon) {
        return PrimSpec{type, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}};
    }
    static PrimSpec Point(uint8_t type, int32_t x, int32_t y, double angle, int16_t code = -1,
                          uint8_t colourClass = 3) {
        return PrimSpec{type, {{x, y}}, angle, code, colourClass};
    }
};

TEST_F(ViewQueriesProduction, SyncPointsByTypeModeAndFilter) {
    const int r = Entry({Square(0, 0, 100), Point(primkind::kLeftAnchor, 0, 0, 0.5, 7),
                         Point(primkind::kRightAnchor, 100, 0, 0.5, 8),
                         Point(primkind::kLeftReceiver, 5, 5, 1.0),
                         Point(primkind::kRightReceiver, 95, 5, 4.0)});
    {
        SyncList out;
        ASSERT_EQ(q.GetEntrySyncPoints(&s->store2D, r, kSyncAllTypes, 0, nullptr, 0, &out.list), 1);
        ASSERT_EQ(out.Count(), 4);
        const int types[4] = {kSyncAnchorFirst, kSyncAnchor, kSyncReceiverEnd0, kSyncReceiverEnd1};
        const int codes[4] = {7, 8, -1, -1};
        for (int i = 0; i < 4; ++i) {
            const SYNCPT p = out.At(i);
            EXPECT_EQ(int(p.type), types[i]);
            EXPECT_EQ(+p.code, codes[i]);
            EXPECT_EQ(+p.entry, r);
        }
        EXPECT_DOUBLE_EQ(+out.At(3).angle, 4.0);
        EXPECT_EQ(+out.At(1).x, 100);
    }
    struct {
        int type, mode;
        std::vector<POINT2D> filter;
        std::vector<int> xs; // x of the points given
    } cases[] = {
        {kSyncReceiverEnd0, 0, {}, {5}},
        {kSyncAllTypes, 1, {}, {0}},       // mode 1 stops at the first
        {kSyncAnchor, 1, {}, {100}},       // the first of the type asked
        {kSyncAllTypes, 0, {{6, 4}}, {5}}, // within 1 unit on both axes
        {kSyncAllTypes, 0, {{7, 5}}, {}},  // 2 away on x
        {kSyncAllTypes, 0, {{-1, -1}, {50, -1}, {50, 50}, {-1, 50}}, {0, 5}}, // inside
        {kSyncAllTypes, 0, {{0, 0}, {100, 0}, {100, 10}}, {0, 100, 95}},      // on counts too
    };
    for (const auto& c : cases) {
        SyncList out;
        EXPECT_EQ(q.GetEntrySyncPoints(&s->store2D, r, c.type, c.mode,
                                       c.filter.empty() ? nullptr : c.filter.data(),
                                       int(c.filter.size()), &out.list),
                  1);
        std::vector<int> xs;
        for (const SYNCPT& p : out.All())
            xs.push_back(+p.x);
        EXPECT_EQ(xs, c.xs) << "type " << c.type << " mode " << c.mode << " filter "
                            << c.filter.size();
    }
    // A list of other items is refused; an entry out of range has none.
    Items<POINT2D> wrong;
    EXPECT_EQ(q.GetEntrySyncPoints(&s->store2D, r, kSyncAllTypes, 0, nullptr, 0, &wrong.list), 0);
    SyncList none;
    EXPECT_EQ(q.GetEntrySyncPoints(&s->store2D, r + 5, kSyncAllTypes, 0, nullptr, 0, &none.list),
              1);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ViewQueriesProduction, SyncPointsOfEveryPolygonEdgeInModeTwo) {
    // A triangle with a repeated vertex: the zero-length edge gives nothing.
    const int r = Entry({PrimSpec{primkind::kPolyline, {{0, 0}, {9, 9}}},
                         PrimSpec{primkind::kPolygon, {{0, 0}, {100, 0}, {100, 0}, {0, 100}}}});
    SyncList all;
    ASSERT_EQ(q.GetEntrySyncPoints(&s->store2D, r, kSyncAllTypes, 2, nullptr, 0, &all.list), 1);
    ASSERT_EQ(all.Count(), 3 * 8);
    // The closing edge first: from (0, 100) to (0, 0), direction 3 pi / 2.
    const double t = 1.5 * kPi;
    const struct {
        int x, y, type;
        double angle;
    } first[8] = {{0, 100, 10, t},       {0, 100, 32, t},     {0, 100, 31, t - kPi},
                  {0, 100, 32, t - kPi}, {0, 0, 30, t - kPi}, {0, 0, 31, t - kPi},
                  {0, 0, 32, t},         {0, 0, 31, t}};
    for (int i = 0; i < 8; ++i) {
        const SYNCPT p = all.At(i);
        EXPECT_EQ(+p.x, first[i].x) << i;
        EXPECT_EQ(+p.y, first[i].y) << i;
        EXPECT_EQ(int(p.type), first[i].type) << i;
        EXPECT_NEAR(+p.angle, first[i].angle, 1e-12) << i;
        EXPECT_EQ(+p.code, -1);
    }
    // The next edge runs from (0, 0) to (100, 0).
    EXPECT_EQ(+all.At(8).x, 0);
    EXPECT_EQ(+all.At(12).x, 100);
    EXPECT_NEAR(+all.At(8).angle, 0.0, 1e-12);

    SyncList anchors;
    ASSERT_EQ(q.GetEntrySyncPoints(&s->store2D, r, kSyncAnchorFirst, 2, nullptr, 0, &anchors.list),
              1);
    EXPECT_EQ(anchors.Count(), 3) << "one type-30 point per edge";
    SyncList near;
    const POINT2D at{100, 1};
    ASSERT_EQ(q.GetEntrySyncPoints(&s->store2D, r, kSyncAllTypes, 2, &at, 1, &near.list), 1);
    EXPECT_EQ(near.Count(), 8) << "the end of one edge and the start of the next";
}

TEST_F(ViewQueriesProduction, SyncPointPositionAndAnchors) {
    const int plain = Entry({Square(0, 0, 10), Point(primkind::kRightReceiver, 40, 50, 2.0),
                             Point(primkind::kRightReceiver, 1, 1, 3.0)});
    const int anchored = Entry({Point(primkind::kRightAnchor, 7, 8, 0.25, 2)});
    const int noSnapCode = Entry(
        {Point(primkind::kLeftAnchor, 0, 0, 0, -3), Point(primkind::kRightAnchor, 0, 0, 0, -3)});
    const int noSnapClass = Entry({Point(primkind::kLeftAnchor, 0, 0, 0, 1, 253)});
    const int both = Entry(
        {Point(primkind::kLeftAnchor, 0, 0, 0, -3), Point(primkind::kLeftAnchor, 0, 0, 0, 4)});

    POINT3D at{1, 1, 1, 1};
    double angle = -1;
    ASSERT_EQ(q.GetEntrySyncPointPos(&s->store2D, plain, kSyncReceiverEnd1, &at, &angle), 1);
    EXPECT_TRUE(Same3(at, POINT3D{40, 50, 0, 0})) << Text3(at) << " the first of the type";
    EXPECT_DOUBLE_EQ(angle, 2.0);
    EXPECT_EQ(q.GetEntrySyncPointPos(&s->store2D, plain, kSyncAnchorFirst, &at, &angle), 0);
    EXPECT_EQ(q.GetEntrySyncPointPos(&s->store2D, plain, primkind::kPolygon, &at, &angle), 0)
        << "a polygon is no sync point";

    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, plain), 0);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, anchored), 1);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, noSnapCode), 0);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, noSnapClass), 0);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, both), 1);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, 99), 0);
}

TEST_F(ViewQueriesProduction, OutlinesAsSegments) {
    const int a = Entry(
        {Square(0, 0, 10), PrimSpec{primkind::kPolyline, {{0, 20}, {5, 20}, {5, 30}}},
         PrimSpec{primkind::kPolyline, {{50, 50}, {60, 60}}, 0, -1, 36},      // annotation
         PrimSpec{primkind::kPolyline, {{70, 70}, {80, 80}}, 0, -1, 3, 0x40}, // not an outline
         PrimSpec{primkind::kPolygon, {{100, 100}, {110, 100}, {110, 110}}}});
    const int hidden = Entry({Square(500, 500, 10)}, kEntryHidden);
    const int b = Entry({Square(200, 0, 10)});
    struct {
        int first, n, m, segments;
    } cases[] = {
        {a, 1, 1, 4}, {a, 1, 2, 6},      {a, 1, 3, 9}, {a, 1, 9, 9},
        {a, 3, 1, 8}, {hidden, 1, 5, 0}, {b, 5, 1, 4}, {a, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Items<SEGMENT2D> out;
        EXPECT_EQ(q.GetEntriesOutlines(&s->store2D, c.first, c.n, c.m, &out.list), c.segments)
            << c.first << " " << c.n << " " << c.m;
        EXPECT_EQ(out.Count(), c.segments);
    }
    // The polygon is closed, the polyline is not; an edge already in the list is not added.
    Items<SEGMENT2D> out;
    ASSERT_EQ(q.GetEntriesOutlines(&s->store2D, a, 1, 2, &out.list), 6);
    std::set<std::tuple<int, int, int, int>> edges;
    for (int i = 0; i < out.Count(); ++i) {
        const SEGMENT2D e = out.At(i);
        edges.insert({+e.start.x, +e.start.y, +e.end.x, +e.end.y});
    }
    EXPECT_TRUE(edges.count({0, 0, 0, 10})) << "closing edge";
    EXPECT_FALSE(edges.count({0, 20, 5, 30}));
    EXPECT_EQ(q.GetEntriesOutlines(&s->store2D, a, 1, 2, &out.list), 0);
    Items<POINT2D> wrong;
    EXPECT_EQ(q.GetEntriesOutlines(&s->store2D, a, 1, 1, &wrong.list), -1);
}

TEST_F(ViewQueriesProduction, VerticesNearAPoint) {
    // A square with a doubled corner at (100, 0): the edge arriving at (100, 100) comes from it.
    const int r =
        Entry({PrimSpec{primkind::kPolygon, {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}}},
               PrimSpec{primkind::kPolyline, {{300, 300}, {340, 300}}}});
    struct {
        POINT2D point, best;
        int tolerance;
        int found;
        POINT2D vertex;
        double angle;
    } cases[] = {
        {{97, 96}, {1000, 1000}, 10, 1, {100, 100}, kPi / 2},
        {{3, 2}, {1000, 1000}, 10, 1, {0, 0}, 1.5 * kPi},
        {{3, 2}, {1, 1}, 10, 0, {1, 1}, -1},               // the best given is nearer
        {{50, 50}, {1000, 1000}, 10, 0, {1000, 1000}, -1}, // far from the outline
        {{88, 88}, {1000, 1000}, 10, 0, {1000, 1000}, -1}, // the corner is 12 away on x
    };
    for (const auto& c : cases) {
        POINT2D best = c.best;
        double angle = -1;
        EXPECT_EQ(q.GetEntryVertexNearPoint(&s->store2D, r, &c.point, &best, &angle, c.tolerance),
                  c.found)
            << Text(c.point);
        EXPECT_TRUE(Same(best, c.vertex)) << Text(best);
        EXPECT_NEAR(angle, c.angle, 1e-12) << Text(c.point);
    }
    POINT2D out{};
    const POINT2D p{90, 30};
    ASSERT_EQ(q.GetEntryNearestVertex(&s->store2D, r, &p, &out), 1);
    EXPECT_TRUE(Same(out, POINT2D{100, 0})) << Text(out);
    EXPECT_EQ(q.GetEntryNearestVertex(&s->store2D, r + 1, &p, &out), 0);

    // Over every outline: a vertex of the polyline; nothing for a point on the first outline.
    POINT2D best{100000, 100000};
    double angle = -1;
    const POINT2D near{338, 302};
    ASSERT_EQ(q.GetEntryOutlinePointNear(&s->store2D, r, &near, &best, &angle, 5), 1);
    EXPECT_TRUE(Same(best, POINT2D{340, 300})) << Text(best);
    EXPECT_NEAR(angle, 0.0, 1e-12);
    const POINT2D onEdge{50, 0};
    best = POINT2D{100000, 100000};
    EXPECT_EQ(q.GetEntryOutlinePointNear(&s->store2D, r, &onEdge, &best, &angle, 60), 0);
}

TEST_F(ViewQueriesProduction, VerticesWithoutRepeatsAndAxisExtent) {
    const int r = Entry({PrimSpec{primkind::kPolygon, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}}});
    const int hidden = Entry({Square(0, 0, 10)}, kEntryDeleted);
    Items<POINT2D> points;
    const POINT2D held{102, 49};
    ASSERT_TRUE(points.list.AddItem(&held));
    EXPECT_EQ(q.AddEntryVerticesUnic(&s->store2D, r, &points.list, 2, 1), 3);
    EXPECT_EQ(points.Count(), 4);
    EXPECT_EQ(q.AddEntryVerticesUnic(&s->store2D, r, &points.list, 2, 1), 0) << "all held now";
    EXPECT_EQ(q.AddEntryVerticesUnic(&s->store2D, hidden, &points.list, 0, 0), 0);

    // A turned outline: the extent along its first edge is that edge's front line.
    const double a = 0.3;
    auto at = [a](double x, double y) {
        return POINT2D{int32_t(std::lround(x * std::cos(a) - y * std::sin(a))),
                       int32_t(std::lround(x * std::sin(a) + y * std::cos(a)))};
    };
    // A six-point outline whose far side is wider than its front: the extent along the first
    // edge reaches over the front edge to the mirror pair at the end (x -50).
    const int turned = Entry({PrimSpec{
        0, {at(0, 0), at(400, 0), at(400, 100), at(450, 300), at(-50, 300), at(0, 100)}}});
    POINT3D start{}, end{};
    ASSERT_EQ(q.GetEntryAxisExtent(&s->store2D, turned, 0, &start, &end), 1);
    EXPECT_LE(std::abs(start.x - at(-50, 0).x) + std::abs(start.y - at(-50, 0).y), 3)
        << Text3(start);
    EXPECT_LE(std::abs(end.x - at(400, 0).x) + std::abs(end.y - at(400, 0).y), 3) << Text3(end);
    // Segment 1 pairs points 1, 2 with points 3, 4: along (400, 0)-(400, 100), on the side of
    // the widest of them (x 450).
    ASSERT_EQ(q.GetEntryAxisExtent(&s->store2D, turned, 1, &start, &end), 1);
    const POINT2D s1 = at(450, 0), e1 = at(450, 300);
    EXPECT_LE(std::abs(start.x - s1.x) + std::abs(start.y - s1.y), 4) << Text3(start);
    EXPECT_LE(std::abs(end.x - e1.x) + std::abs(end.y - e1.y), 4) << Text3(end);
    EXPECT_EQ(q.GetEntryAxisExtent(&s->store2D, turned, 5, &start, &end), 0);
}

TEST_F(ViewQueriesProduction, ThreeDPartsOverlapOutlineAndPoints) {
    const POINT3D boxA[4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 50, 0}, {0, 0, 50, 0}};
    const POINT3D boxB[4] = {{60, 0, 0, 0}, {160, 0, 0, 0}, {160, 0, 50, 0}, {60, 0, 50, 0}};
    const int a = Add(0, 0, 100, 100, 0, 50);
    AddTestPart(s, a, 0, 0, 100, 50, boxA, 4);
    const int b = Add(0, 0, 100, 100, 0, 50);
    AddTestPart(s, b, 60, 0, 100, 50, boxB, 4);
    const int touching = Add(0, 0, 100, 100, 0, 50);
    AddTestPart(s, touching, 160, 0, 40, 50, nullptr, 0);
    const int twoParts = Add(0, 0, 100, 100, 0, 50);
    AddTestPart(s, twoParts, 500, 500, 10, 10, nullptr, 0);
    AddTestPart(s, twoParts, 600, 520, 10, 10, nullptr, 0);
    const int none = Add(0, 0, 100, 100, 0, 50);

    SCENE2D* st = &s->store3D;
    EXPECT_EQ(q.DoEntries3DOverlap(st, a, b), 1);
    EXPECT_EQ(q.DoEntries3DOverlap(st, b, a), 1);
    EXPECT_EQ(q.DoEntries3DOverlap(st, b, touching), 0) << "outlines that only touch";
    EXPECT_EQ(q.DoEntries3DOverlap(st, a, none), 0);

    Items<SEGMENT2D> edges;
    EXPECT_EQ(q.AddEntry3DOutlineEdges(st, a, &edges.list), 1);
    EXPECT_EQ(edges.Count(), 4);
    Items<SEGMENT2D> rect;
    EXPECT_EQ(q.AddEntry3DOutlineEdges(st, twoParts, &rect.list), 1);
    ASSERT_EQ(rect.Count(), 4) << "two parts: the bounding rectangle";
    std::set<std::pair<int, int>> ends;
    for (int i = 0; i < rect.Count(); ++i)
        ends.insert({+rect.At(i).start.x, +rect.At(i).start.y});
    EXPECT_TRUE(ends.count({500, 500}));
    EXPECT_EQ(q.AddEntry3DOutlineEdges(st, none, &rect.list), 0);

    Items<SEGMENT3D> edges3D;
    EXPECT_EQ(q.AddEntry3DEdges3D(st, a, &edges3D.list), 1);
    EXPECT_EQ(q.AddEntry3DEdges3D(st, a, &edges3D.list), 1);
    EXPECT_EQ(edges3D.Count(), 4) << "once each";

    // The projected vertices are the store's answer as it stands.
    Items<POINT2D> vertices, direct;
    const int added = q.AddEntry3DVerticesUnic(st, twoParts, &vertices.list, 0, 0);
    ASSERT_EQ(st->AddEntry3DVerticesUnic(twoParts, &direct.list, 0, 0), 1);
    EXPECT_EQ(added, direct.Count()) << "the seam counts what it appended";
    ASSERT_EQ(vertices.Count(), direct.Count());
    for (int i = 0; i < vertices.Count(); ++i)
        EXPECT_TRUE(Same(vertices.At(i), direct.At(i)));

    // The projected vertex gives the 3D point at the same index and the plan angle of the
    // edge arriving there in space.
    POINT2D best{100000, 100000};
    POINT3D at3D{};
    double angle = -1;
    const POINT2D pointer{98, 48};
    ASSERT_EQ(q.GetEntry3DVertexNearPoint(st, a, &pointer, &best, &at3D, &angle, 5), 1);
    EXPECT_TRUE(Same(best, POINT2D{100, 50})) << Text(best);
    EXPECT_TRUE(Same3(at3D, boxA[2])) << Text3(at3D);
    EXPECT_NEAR(angle, 0.0, 1e-9) << "(100, 0, 0) lies straight under: the one before counts";
    best = POINT2D{100000, 100000};
    const POINT2D nearFirst{1, 1};
    ASSERT_EQ(q.GetEntry3DVertexNearPoint(st, a, &nearFirst, &best, &at3D, &angle, 5), 1);
    EXPECT_TRUE(Same3(at3D, boxA[0]));
    EXPECT_NEAR(angle, kPi, 1e-9) << "arriving from (100, 0, 50) over (0, 0, 50)";
    best = POINT2D{100000, 100000};
    EXPECT_EQ(q.GetEntry3DVertexNearPoint(st, none, &nearFirst, &best, &at3D, &angle, 5), 0);

    POINT3D nearest{};
    const POINT3D probe{90, 10, 60, 0};
    ASSERT_EQ(q.GetEntry3DNearestPoint3D(st, a, &probe, &nearest), 1);
    EXPECT_TRUE(Same3(nearest, boxA[2])) << Text3(nearest);
    EXPECT_EQ(q.GetEntry3DNearestPoint3D(st, touching, &probe, &nearest), 0) << "no 3D points";
}

TEST_F(ViewQueriesProduction, DimensionPointsOfThreeDParts) {
    // A part whose primitives are an outline and dimension primitives with their 3D points.
    const int r = Add(0, 0, 100, 100, 0, 50);
    SCENE2D& st = s->store3D;
    ENTRY3DPART part{};
    part.drawing = -1;
    part.link = -1;
    ASSERT_TRUE(st.parts.AddItemInCluster(&part, r));
    ASSERT_TRUE(st.NewEntry());
    const int e = st.GetEntryNb() - 1;
    DRAWPRIM prims[7];
    const uint8_t types[7] = {primkind::kPolygon,
                              primkind::kDimensionSegment,
                              primkind::kDimensionSegment,
                              primkind::kDimensionSegment,
                              primkind::kHorizontalDimensionPoints,
                              primkind::kVerticalDimensionPoints,
                              primkind::kDimensionSegment};
    for (int i = 0; i < 7; ++i)
        prims[i].Init(types[i]);
    const POINT2D pts2D[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const int32_t counts[7] = {4, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(st.PutEntryPrimitives(e, prims, 7, pts2D, counts));
    const int firstPrim = st.layer0.items.count - 7;
    while (st.points3D0.clusters.count < firstPrim)
        ASSERT_TRUE(st.points3D0.AddCluster(nullptr, 0));
    const POINT3D outline[1] = {{0, 0, 0, 0}};
    const POINT3D seg[2] = {{0, 0, 0, 0}, {600, 0, 0, 0}};
    const POINT3D zero[2] = {{5, 5, 5, 0}, {5, 5, 5, 0}};
    const POINT3D slanted[2] = {{0, 0, 0, 0}, {600, 0, 600, 0}};
    const POINT3D h[1] = {{10, 20, 30, 0}};
    const POINT3D v[1] = {{40, 50, 60, 0}};
    const POINT3D depth[2] = {{0, 0, 0, 0}, {0, 600, 0, 0}};
    ASSERT_TRUE(st.points3D0.AddCluster(outline, 1));
    ASSERT_TRUE(st.points3D0.AddCluster(seg, 2));
    ASSERT_TRUE(st.points3D0.AddCluster(zero, 2));
    ASSERT_TRUE(st.points3D0.AddCluster(slanted, 2));
    ASSERT_TRUE(st.points3D0.AddCluster(h, 1));
    ASSERT_TRUE(st.points3D0.AddCluster(v, 1));
    ASSERT_TRUE(st.points3D0.AddCluster(depth, 2));

    Items<COTEITEM> segments, horizontal, vertical;
    int count = -1;
    ASSERT_EQ(q.GetEntry3DCotePoints(&st, r, 0, nullptr, &segments.list, &horizontal.list,
                                     &vertical.list, &count),
              1);
    EXPECT_EQ(count, 5) << "three segments (not the one without plan length), one point of each";
    ASSERT_EQ(segments.Count(), 3);
    EXPECT_TRUE(Same3(segments.At(0).b, seg[1]));
    EXPECT_EQ(+segments.At(0).owner, r);
    ASSERT_EQ(horizontal.Count(), 1);
    EXPECT_TRUE(Same3(horizontal.At(0).a, h[0]));
    EXPECT_TRUE(Same3(horizontal.At(0).b, POINT3D{0, 0, 0, 0}));
    ASSERT_EQ(vertical.Count(), 1);
    EXPECT_TRUE(Same3(vertical.At(0).a, v[0]));
    ASSERT_EQ(q.GetEntry3DCotePoints(&st, r, 0, nullptr, &segments.list, &horizontal.list,
                                     &vertical.list, &count),
              1);
    EXPECT_EQ(count, 0) << "items already held are not added again";

    // Projected (view 1): the view points of a parallel view along +y, (x, z). A segment that
    // runs in depth is not seen at its length.
    for (int i = firstPrim; i < firstPrim + 7; ++i) {
        int32_t n = 0;
        const auto* p3 = static_cast<const POINT3D*>(st.points3D0.UseCluster(i, &n));
        auto* p2 = static_cast<POINT2D*>(st.points0.SetClusterNb(i, n));
        for (int k = 0; k < n; ++k)
            p2[k] = POINT2D{p3[k].x, p3[k].z};
    }
    st.flags &= ~kStoreProjectionOld;
    Items<COTEITEM> seen;
    ASSERT_EQ(q.GetEntry3DCotePoints(&st, r, 1, nullptr, &seen.list, nullptr, nullptr, &count), 1);
    EXPECT_EQ(count, 3) << "along x, the point seen as a point, the slanted one";
    for (int i = 0; i < seen.Count(); ++i) {
        EXPECT_EQ(seen.At(i).a.z, 0) << "view points";
        EXPECT_FALSE(seen.At(i).b.x == 0 && seen.At(i).b.y == 0) << "the depth segment";
    }

    // In 3D with an axis from the far end: segments start at the end nearer the axis start
    // and only those running in the axis direction in plan are kept (the slanted one too,
    // its rise is not a turn in plan; the depth one is a quarter turn off).
    Items<COTEITEM> along;
    const POINT3D axis[2] = {{1000, 0, 0, 0}, {0, 0, 0, 0}};
    ASSERT_EQ(q.GetEntry3DCotePoints(&st, r, 0, axis, &along.list, nullptr, nullptr, &count), 1);
    ASSERT_EQ(along.Count(), 2);
    EXPECT_TRUE(Same3(along.At(0).a, seg[1])) << Text3(along.At(0).a);
    EXPECT_TRUE(Same3(along.At(0).b, seg[0]));
    EXPECT_TRUE(Same3(along.At(1).a, slanted[1])) << Text3(along.At(1).a);
}

TEST_F(ViewQueriesProduction, AnEntryWithoutPrimitivesHasNothing) {
    // An object whose entries exist in both stores but hold nothing (a box without width or
    // depth draws nothing): every query answers that there is nothing, none fails.
    const int box = Entry({Square(0, 0, 100), Point(primkind::kLeftAnchor, 0, 0, 0.5),
                           Point(primkind::kRightAnchor, 100, 0, 0.5)});
    const int empty = Add(0, 0, 0, 0, 0, 50);
    SyncList points;
    EXPECT_EQ(q.GetEntrySyncPoints(&s->store2D, empty, kSyncAllTypes, 0, nullptr, 0, &points.list),
              1);
    EXPECT_EQ(q.GetEntrySyncPoints(&s->store2D, empty, kSyncAllTypes, 2, nullptr, 0, &points.list),
              1);
    EXPECT_EQ(points.Count(), 0);
    POINT3D at{};
    double angle = 0;
    EXPECT_EQ(q.GetEntrySyncPointPos(&s->store2D, empty, kSyncAnchorFirst, &at, &angle), 0);
    EXPECT_EQ(q.EntryHasAnchor(&s->store2D, empty), 0);
    Items<SEGMENT2D> edges;
    EXPECT_EQ(q.GetEntriesOutlines(&s->store2D, empty, 1, 1, &edges.list), 0);
    EXPECT_EQ(q.GetEntriesOutlines(&s->store2D, box, 2, 1, &edges.list), 4) << "the box's alone";
    const POINT2D p{1, 1};
    POINT2D out{7, 7};
    EXPECT_EQ(q.GetEntryNearestVertex(&s->store2D, empty, &p, &out), 0);
    POINT2D best{100000, 100000};
    EXPECT_EQ(q.GetEntryVertexNearPoint(&s->store2D, empty, &p, &best, &angle, 10), 0);
    EXPECT_TRUE(Same(best, POINT2D{100000, 100000}));
    Items<POINT2D> vertices;
    EXPECT_EQ(q.AddEntryVerticesUnic(&s->store2D, empty, &vertices.list, 0, 0), 0);
    POINT3D start{}, end{};
    EXPECT_EQ(q.GetEntryAxisExtent(&s->store2D, empty, 0, &start, &end), 0);
    EXPECT_EQ(q.AddEntry3DOutlineEdges(&s->store3D, empty, &edges.list), 0);
    EXPECT_EQ(q.DoEntries3DOverlap(&s->store3D, empty, box), 0);
    Items<COTEITEM> segments;
    int count = -1;
    q.GetEntry3DCotePoints(&s->store3D, empty, 0, nullptr, &segments.list, nullptr, nullptr,
                           &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(segments.Count(), 0);
}

TEST_F(ViewQueriesProduction, TheFacesOfABoxGiveItsTwelveEdgesAndItsCornersInSpace) {
    const int box = Box3D(100, 200, 50, 600, 300, 700);
    SCENE2D* st = &s->store3D;

    Items<SEGMENT3D> edges;
    EXPECT_EQ(q.AddEntry3DEdges3D(st, box, &edges.list), 1);
    EXPECT_EQ(q.AddEntry3DEdges3D(st, box, &edges.list), 1);
    EXPECT_EQ(edges.Count(), 12) << "each edge once, though two faces share it";

    // The nearest point in space over all the parts: a corner of the top.
    POINT3D nearest{};
    const POINT3D high{690, 210, 900, 0};
    ASSERT_EQ(q.GetEntry3DNearestPoint3D(st, box, &high, &nearest), 1);
    EXPECT_TRUE(Same3(nearest, POINT3D{700, 200, 750, 0})) << Text3(nearest);
    const POINT3D low{110, 490, -100, 0};
    ASSERT_EQ(q.GetEntry3DNearestPoint3D(st, box, &low, &nearest), 1);
    EXPECT_TRUE(Same3(nearest, POINT3D{100, 500, 50, 0})) << Text3(nearest);
}

TEST_F(ViewQueriesProduction, ABoxSeenInElevationShowsItsWidthAndHeight) {
    const int box = Box3D(100, 200, 50, 600, 300, 700);
    // An elevation 1000 wide, 600 deep and 800 high looking along +y, the store to be
    // projected through it.
    SCENE2D* st = &s->store3D;
    SetAxisElevation(st->elevation, 1000, 600, 800);
    st->flags |= kStoreParallel | kStoreProjectionOld;
    const POINT3D front[4] = {
        {100, 200, 50, 0}, {700, 200, 50, 0}, {700, 200, 750, 0}, {100, 200, 750, 0}};
    POINT2D seen[4];
    OBSERVER::ProjectPoints3D(&st->elevation, 4, front, nullptr, seen);
    EXPECT_EQ(seen[1].x - seen[0].x, 600) << "seen at scale 1";
    EXPECT_EQ(seen[3].y - seen[0].y, 700);

    // The vertices are projected first; the back corners fall on the front ones.
    Items<POINT2D> vertices;
    EXPECT_EQ(q.AddEntry3DVerticesUnic(st, box, &vertices.list, 0, 0), 4);
    EXPECT_EQ(+st->flags & kStoreProjectionOld, 0);
    for (const POINT2D& p : seen) {
        bool found = false;
        for (int i = 0; i < vertices.Count(); ++i)
            found = found || Same(vertices.At(i), p);
        EXPECT_TRUE(found) << Text(p);
    }
    // Its outline in the view is the rectangle of those corners.
    Items<SEGMENT2D> edges;
    ASSERT_EQ(q.AddEntry3DOutlineEdges(st, box, &edges.list), 1);
    ASSERT_EQ(edges.Count(), 4);
    std::set<std::pair<int, int>> ends;
    for (int i = 0; i < edges.Count(); ++i) {
        ends.insert({+edges.At(i).start.x, +edges.At(i).start.y});
        ends.insert({+edges.At(i).end.x, +edges.At(i).end.y});
    }
    EXPECT_EQ(ends.size(), 4u);
    for (const POINT2D& p : seen)
        EXPECT_TRUE(ends.count({p.x, p.y})) << Text(p);
    // A corner of the view is found near itself, with the 3D point of the front face's.
    POINT2D best{100000, 100000};
    POINT3D at3D{};
    double angle = -1;
    const POINT2D pointer{seen[2].x - 3, seen[2].y - 2};
    ASSERT_EQ(q.GetEntry3DVertexNearPoint(st, box, &pointer, &best, &at3D, &angle, 10), 1);
    EXPECT_TRUE(Same(best, seen[2])) << Text(best);
    EXPECT_EQ(+at3D.x, 700);
    EXPECT_EQ(+at3D.z, 750);
}

TEST_F(ViewQueriesProduction, BoxesOverlapAsTheirFacesAreSeen) {
    // Seen in an elevation looking along +y, boxes overlap where their faces do across the
    // view and up it: one standing on another only touches it, whatever their depths.
    const int base = Box3D(0, 200, 0, 600, 600, 800);
    const int above = Box3D(0, 200, 800, 600, 600, 700);
    const int inside = Box3D(100, 300, 699, 100, 100, 100); // 699 to 799
    const int across = Box3D(300, 500, 100, 600, 600, 100);
    const int behind = Box3D(0, 1200, 100, 600, 300, 100); // apart in depth only
    SCENE2D* st = &s->store3D;
    SetAxisElevation(st->elevation, 2000, 2000, 2500);
    st->flags |= kStoreParallel | kStoreProjectionOld;
    ASSERT_EQ(st->Observe(HDC(0), nullptr), 1);
    const struct {
        int a, b, overlap;
    } cases[] = {{base, above, 0},  {base, inside, 1}, {above, inside, 0},
                 {base, across, 1}, {base, behind, 1}, {above, behind, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(q.DoEntries3DOverlap(st, c.a, c.b), c.overlap) << c.a << " " << c.b;
        EXPECT_EQ(q.DoEntries3DOverlap(st, c.b, c.a), c.overlap) << c.b << " " << c.a;
    }
}

TEST(ViewQueriesSeam, WithNothingInstalledTheProductionQueriesAnswer) {
    VIEWQUERIES& production = ProductionViewQueries();
    EXPECT_EQ(&ViewQueries(), &production);
    // Installing nothing keeps them, and tells which were in use.
    EXPECT_EQ(SetViewQueries(nullptr), &production);
    EXPECT_EQ(&ViewQueries(), &production);
    EXPECT_EQ(SetViewQueries(&production), &production);
    EXPECT_EQ(SetViewQueries(nullptr), &production);
    EXPECT_EQ(&ViewQueries(), &production);
}

// ---------------------------------------------------------------------------------------
// The normal of the view and the 3D point behind a view point

class ViewQueriesScene : public SceneTest {
  protected:
    void Elevation(const POINT3D& near0, const POINT3D& near1, const POINT3D& far) {
        OBSERVER& o = s->store3D.elevation;
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.flags = kObserverElevation;
        o.frame[0] = near0;
        o.frame[1] = near1;
        o.frame[2] = far;
        o.frame[3] = POINT3D{near0.x, near0.y, 800, 0};
        for (int i = 0; i < 4; ++i)
            o.frameCam[i] = o.frame[i];
        o.h = std::atan2(double(near1.y) - near0.y, double(near1.x) - near0.x);
        s->viewMode = 1;
    }
};

TEST_F(ViewQueriesScene, NormalOfTheView) {
    s->viewMode = 0;
    const double* n = s->GetNormalOfViewMode();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_EQ(n[2], 1.0);

    // Near corner minus far corner, as long as the frame is deep: not a unit vector.
    struct {
        POINT3D a, b, far;
        double x, y;
    } cases[] = {
        {{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 600, 0, 0}, 0, -600},    // looking along +y
        {{0, 0, 0, 0}, {0, 1000, 0, 0}, {-600, 0, 0, 0}, 600, 0},    // looking along -x
        {{0, 0, 0, 0}, {1000, 1000, 0, 0}, {-500, 500, 0, 0}, 500, -500},
        {{0, 0, 0, 0}, {1000, 0, 0, 0}, {300, 600, 0, 0}, -300, -600}, // a skewed far corner
    };
    for (const auto& c : cases) {
        Elevation(c.a, c.b, c.far);
        n = s->GetNormalOfViewMode();
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(n[0], c.x, 1e-12);
        EXPECT_NEAR(n[1], c.y, 1e-12);
        EXPECT_EQ(n[2], 0.0);
    }
    // The one vector is overwritten by the next call.
    s->viewMode = 0;
    EXPECT_EQ(s->GetNormalOfViewMode(), n);
    EXPECT_EQ(n[2], 1.0);
    s->viewMode = 2;
    EXPECT_EQ(s->GetNormalOfViewMode(), nullptr);
}

TEST_F(ViewQueriesScene, ThreeDPointOfAViewPoint) {
    const POINT2D view{120, -40};
    POINT3D out{9, 9, 9, 9};
    s->viewMode = 0;
    ASSERT_EQ(s->Point3DFromPoint2D(&out, &view, 250), 1);
    EXPECT_TRUE(Same3(out, POINT3D{120, -40, 250, 0}));
    EXPECT_EQ(+out.flags, 0);
    EXPECT_EQ(s->Point3DFromPoint2D(nullptr, &view, 0), 0);

    // In elevation the point lies on the elevation plane, whatever the height asked.
    Elevation(POINT3D{0, 0, 0, 0}, POINT3D{1000, 0, 0, 0}, POINT3D{0, 600, 0, 0});
    ASSERT_EQ(s->Point3DFromPoint2D(&out, &view, 250), 1);
    EXPECT_TRUE(Same3(out, POINT3D{620, 600, 360, 0})) << Text3(out);
    POINT2D back{};
    OBSERVER::ProjectPoints3D(&s->store3D.elevation, 1, &out, nullptr, &back);
    EXPECT_TRUE(Same(back, view)) << Text(back);

    // In perspective the view ray meets the level plane at the height.
    s->viewMode = 2;
    OBSERVER& cam = s->store3D.perspective;
    cam.Set(1000, 1000, 1000, 180, -30, 60);
    for (const long height : {0L, 300L}) {
        ASSERT_EQ(s->Point3DFromPoint2D(&out, &view, height), 1) << height;
        EXPECT_EQ(+out.z, height);
        OBSERVER::ProjectPoints3D(&cam, 1, &out, nullptr, &back);
        // The 3D point is rounded to whole units, which the projection magnifies a little.
        EXPECT_LE(std::abs(back.x - view.x) + std::abs(back.y - view.y), 4) << Text(back);
    }
    EXPECT_EQ(s->Point3DFromPoint2D(&out, nullptr, 0), 0);
}

} // namespace
