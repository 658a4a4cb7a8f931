// Offsets, band lengths, grid cells and multi-ring tables.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/offset.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Ring = std::vector<POINT2D>;

// These tests check point-table geometry on small hand-made rings: offsetting, edge angles, band
// lengths, grid cells, and splitting, joining, reversing and printing tables that hold several
// rings. Coordinates are integers, so most results are compared exactly, point by point and in
// order. The fixture owns one cluster list, rings, made anew for each test: the split test fills
// it through the code under test, the join and text tests fill it by hand, and Clusters() copies
// it out for comparison. The last test repeats several calls while heap failures are injected.
class Offset : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        rings.Create(4, int(sizeof(POINT2D)), 16);
    }
    // Undoes SetUp in reverse, so the list is released while the base fixture is still up.
    void TearDown() override {
        rings.Destroy();
        GeometryTest::TearDown();
    }
    // Copies each cluster into a vector of its own, so the result can be compared with == and
    // stays valid when rings changes later.
    std::vector<Ring> Clusters() const {
        std::vector<Ring> out;
        for (int c = 0; c < rings.clusters.count; ++c) {
            int32_t n = 0;
            const auto* p = static_cast<const POINT2D*>(rings.UseCluster(c, &n));
            out.emplace_back(p, p + n);
        }
        return out;
    }
    VLIST rings;
};

TEST_F(Offset, OpenSegmentMovesToItsRight) {
    // The path runs along +x, so its right is -y: distance 10 gives y = -10, and distance -10
    // gives the left side, y = 10.
    const Ring path = {{0, 0}, {100, 0}};
    Ring out(2);
    EXPECT_EQ(POINT2D::Polygon_Offset(path.data(), 2, out.data(), 10), 1);
    EXPECT_EQ(out, (Ring{{0, -10}, {100, -10}}));
    EXPECT_EQ(POINT2D::Polygon_Offset(path.data(), 2, out.data(), -10), 1);
    EXPECT_EQ(out, (Ring{{0, 10}, {100, 10}}));
}

TEST_F(Offset, ClosedSquareCornersMoveAlongTheirBisector) {
    // Counterclockwise and closed on its first point: a positive distance moves every edge to
    // its right, here outward.
    Ring sq = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    // Source and output are the same table, so each corner has to come from the original
    // neighbours, not from points already moved. The repeated first point must move like the first
    // one, or the ring would open.
    EXPECT_EQ(POINT2D::Polygon_Offset(sq.data(), 5, sq.data(), 10), 1); // in place
    EXPECT_EQ(sq, (Ring{{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}}));
    // The 50 threshold finds the corner a moved point came from: 110 belongs to 100 and -10 to 0.
    // Each corner moves 10 along both axes, a distance of 14.14.
    for (const POINT2D& p : sq)
        EXPECT_NEAR(std::hypot(p.x - (p.x < 50 ? 0 : 100), p.y - (p.y < 50 ? 0 : 100)),
                    10 * std::sqrt(2.0), 0.01);
}

TEST_F(Offset, SmallTablesAndReversedEdges) {
    Ring one = {{5, 5}};
    // A single point has no edge to offset, so it comes through unchanged and the call still
    // succeeds.
    EXPECT_EQ(POINT2D::Polygon_Offset(one.data(), 1, one.data(), 10), 1);
    EXPECT_EQ(one, (Ring{{5, 5}}));
    // A notch narrower than twice the offset: its inner edge turns over and collapses.
    const Ring notch = {{0, 0}, {40, 0}, {40, -4}, {44, -4}, {44, 0}, {100, 0}};
    Ring out(notch.size());
    // Distance -10 moves edges to their left. The notch's sides at x = 40 (going down) and x = 44
    // (going up) move to 50 and 34, so its bottom edge would run backwards; both its ends must
    // become one point.
    EXPECT_EQ(POINT2D::Polygon_Offset(notch.data(), 6, out.data(), -10), 1);
    EXPECT_EQ(out[2], out[3]);
}

TEST_F(Offset, EdgeAngles) {
    const Ring r = {{0, 0}, {10, 0}, {10, 0}, {10, 10}};
    double a[4];
    POINT2D::Polygon_GetEdgeAngles(r.data(), 4, a);
    EXPECT_DOUBLE_EQ(a[0], 0.0);
    EXPECT_DOUBLE_EQ(a[1], kPi / 2); // the zero edge takes the next edge's angle
    EXPECT_DOUBLE_EQ(a[2], kPi / 2);
    // The last entry is the closing edge, from (10,10) back to the first point.
    EXPECT_DOUBLE_EQ(a[3], std::atan2(-10.0, -10.0));
    const Ring flat = {{3, 3}, {3, 3}, {3, 3}};
    POINT2D::Polygon_GetEdgeAngles(flat.data(), 3, a); // every edge zero: ends, all 0
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[2], 0.0);
    Ring out(3);
    EXPECT_EQ(POINT2D::Polygon_Offset(flat.data(), 3, out.data(), 5), 1);
}

TEST_F(Offset, BandLength) {
    const Ring path = {{0, 0}, {100, 0}, {100, 100}};
    LIST spans;
    spans.Create(10, 4);
    // Band from 10 right of the path to 10 left: the outer side of the corner is the longer.
    const double sum = POINT2D::Path_GetBandLength(path.data(), 3, 10, 10, 0, &spans);
    ASSERT_EQ(spans.count, 2);
    const auto* v = static_cast<const int32_t*>(spans.UseItems());
    // The path turns left, so its right side is the outer one: offset by 10 it runs (0,-10),
    // (110,-10), (110,100), or 110 per edge. The inner side would give only 90.
    EXPECT_EQ(v[0], 110);
    EXPECT_EQ(v[1], 110);
    EXPECT_NEAR(sum, 220.0, 1e-6);
    EXPECT_EQ(POINT2D::Path_GetBandLength(path.data(), 1, 10, 10, 0, nullptr), 0.0);
    spans.Destroy();
}

TEST_F(Offset, SeveralRings) {
    // The first point comes back at index 2 as well as at the end, yet this must still count as
    // one ring.
    const Ring eightClosed = {{0, 0}, {1, 0}, {0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {0, 0}};
    EXPECT_EQ(POINT2D::Tab_HasSeveralRings(eightClosed.data(), 8), 0);
    // Layout of a multi-ring table: the closed outer ring, the closed hole, then the first point
    // once more, 5 + 5 + 1 = 11 points.
    const Ring multi = {{0, 0},   {0, 100}, {100, 100}, {100, 0}, {0, 0}, {10, 10},
                        {50, 10}, {50, 50}, {10, 50},   {10, 10}, {0, 0}};
    EXPECT_EQ(POINT2D::Tab_HasSeveralRings(multi.data(), int(multi.size())), 1);
    EXPECT_EQ(POINT2D::Tab_HasSeveralRings(multi.data(), 10), 0); // does not end on P0

    // Splitting drops the final return to the first point and stores the hole reversed, still
    // starting at (10,10).
    EXPECT_EQ(POINT2D_SplitRings(&rings, multi.data(), int(multi.size())), 1);
    const auto got = Clusters();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Ring{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}));
    EXPECT_EQ(got[1], (Ring{{10, 10}, {10, 50}, {50, 50}, {50, 10}, {10, 10}})); // own order

    // And back: the same table.
    const int count = POINT2D_JoinRings(&rings, nullptr);
    ASSERT_EQ(count, int(multi.size()));
    Ring joined(count);
    // The call with a null output only counts, which sizes the buffer. This one writes, reversing
    // the hole again and adding the return to the first point.
    EXPECT_EQ(POINT2D_JoinRings(&rings, joined.data()), count);
    EXPECT_EQ(joined, multi);
}

TEST_F(Offset, JoinRings) {
    const Ring closed = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    rings.AddCluster(closed.data(), 4);
    Ring out(8);
    // A lone ring gets no extra return point: 4 points in, 4 out.
    EXPECT_EQ(POINT2D_JoinRings(&rings, out.data()), 4);
    EXPECT_EQ(Ring(out.begin(), out.begin() + 4), closed);
    // This hole is left open. Joining keeps its first point, reverses the rest and closes it, so
    // the table has 4 + 4 + 1 = 9 points.
    const Ring hole = {{2, 1}, {8, 1}, {8, 7}};
    rings.AddCluster(hole.data(), 3);
    Ring all(POINT2D_JoinRings(&rings, nullptr));
    POINT2D_JoinRings(&rings, all.data());
    EXPECT_EQ(all,
              (Ring{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {2, 1}, {8, 7}, {8, 1}, {2, 1}, {0, 0}}));
}

TEST_F(Offset, RingsToText) {
    const Ring a = {{0, 0}, {1, 0}}, b = {{5, 5}};
    rings.AddCluster(a.data(), 2);
    rings.AddCluster(b.data(), 1);
    char text[64];
    POINT2D_RingsToText(&rings, text, sizeof text);
    // A comma parts coordinates, a semicolon points and a colon rings.
    EXPECT_STREQ(text, "0,0;1,0:5,5");
    char small[6];
    // Six bytes hold five characters and the terminator, so the text is cut in the middle of a
    // point.
    POINT2D_RingsToText(&rings, small, sizeof small);
    EXPECT_STREQ(small, "0,0;1");
}

TEST_F(Offset, ReverseRings) {
    const Ring multi = {{0, 0},   {0, 100}, {100, 100}, {100, 0}, {0, 0}, {10, 10},
                        {50, 10}, {50, 50}, {10, 50},   {10, 10}, {0, 0}};
    Ring out(multi.size());
    // Each ring is reversed in its own place: the outer ring stays first, and both keep their
    // start points.
    POINT2D::Tab_ReverseRings(multi.data(), int(multi.size()), out.data());
    EXPECT_EQ(out, (Ring{{0, 0},
                         {100, 0},
                         {100, 100},
                         {0, 100},
                         {0, 0},
                         {10, 10},
                         {10, 50},
                         {50, 50},
                         {50, 10},
                         {10, 10},
                         {0, 0}}));
    const Ring single = {{0, 0}, {1, 0}, {1, 1}};
    Ring rs(3);
    // A table with one open ring is simply written back to front, so it starts at the old last
    // point.
    POINT2D::Tab_ReverseRings(single.data(), 3, rs.data());
    EXPECT_EQ(rs, (Ring{{1, 1}, {1, 0}, {0, 0}}));
}

TEST_F(Offset, GridCells) {
    // A 30 x 20 outline with a 10 x 10 hole at (10, 0)..(20, 10), steps of 10.
    const Ring multi = {{0, 0},  {0, 20},  {30, 20}, {30, 0}, {0, 0}, {10, 0},
                        {20, 0}, {20, 10}, {10, 10}, {10, 0}, {0, 0}};
    LIST cells, flags;
    cells.Create(10, int(sizeof(POINT2D)));
    flags.Create(10, 4);
    const POINT2D origin{0, 0};
    ASSERT_EQ(POINT2D::Polygon_GetGridCells(multi.data(), int(multi.size()), &origin, 10, 10, 0.0,
                                            &cells, &flags),
              1);
    const auto* c = static_cast<const POINT2D*>(cells.UseItems());
    const auto* f = static_cast<const int32_t*>(flags.UseItems());
    std::vector<std::pair<POINT2D, int>> got;
    for (int i = 0; i < cells.count; ++i)
        got.push_back({c[i], f[i]});
    // Five whole cells: the hole's cell is dropped.
    ASSERT_EQ(cells.count, 5);
    for (auto& [p, fl] : got) {
        EXPECT_FALSE(p.x == 10 && p.y == 0);
        EXPECT_EQ(fl, 0);
    }
    // A grid shifted by 5: cells on the outline are cut.
    cells.Clear();
    flags.Clear();
    const POINT2D shifted{5, 5};
    // Grid lines now fall on 5, 15 and 25, so border cells lie partly outside. A whole cell has
    // flag 0, so a sum above 0 proves that some are marked as cut.
    POINT2D::Polygon_GetGridCells(multi.data(), int(multi.size()), &shifted, 10, 10, 0.0, &cells,
                                  &flags);
    int cut = 0;
    for (int i = 0; i < flags.count; ++i)
        cut += static_cast<const int32_t*>(flags.UseItems())[i];
    EXPECT_GT(cut, 0);
    EXPECT_EQ(cells.count, flags.count);
    // Steps too small: nothing, and no failure.
    cells.Clear();
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(multi.data(), int(multi.size()), &origin, 1, 10, 0.0,
                                            &cells, nullptr),
              1);
    EXPECT_EQ(cells.count, 0);
    // INT32_MIN has no positive counterpart in 32 bits, so this step is refused with 0, unlike the
    // too small step above, which succeeds with no cells.
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(multi.data(), int(multi.size()), &origin, 10, INT32_MIN,
                                            0.0, &cells, nullptr),
              0);
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(multi.data(), int(multi.size()), &origin, 10, 10, 0.0,
                                            nullptr, nullptr),
              0);
    cells.Destroy();
    flags.Destroy();
}

TEST_F(Offset, GridCellsUpwardAndTurned) {
    // A closed 20 x 20 square: four whole cells of 10, listed column by column.
    const Ring sq = {{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}};
    const POINT2D origin{0, 0};
    // In the quarter-turn case grid x runs along world +y and grid y along world -x. The square
    // then spans -20..0 in grid y, so the first cell's lower corner (0,-20) turns back to (20,0).
    struct Case {
        int32_t sy;
        double angle;
        Ring expected;
    } cases[] = {
        {10, 0.0, {{0, 0}, {0, 10}, {10, 0}, {10, 10}}},
        // A negative step reports each cell by its upper corner.
        {-10, 0.0, {{0, 10}, {0, 20}, {10, 10}, {10, 20}}},
        // A quarter turn: the grid is laid in the turned frame and its corners turned back.
        {10, kPi / 2, {{20, 0}, {10, 0}, {20, 10}, {10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sy << " " << c.angle);
        LIST cells, flags;
        cells.Create(10, int(sizeof(POINT2D)));
        flags.Create(10, 4);
        EXPECT_EQ(POINT2D::Polygon_GetGridCells(sq.data(), int(sq.size()), &origin, 10, c.sy,
                                                c.angle, &cells, &flags),
                  1);
        const auto* p = static_cast<const POINT2D*>(cells.UseItems());
        // The comparison includes the order of the cells, and an empty list gives an empty ring.
        EXPECT_EQ(p ? Ring(p, p + cells.count) : Ring{}, c.expected);
        ASSERT_EQ(flags.count, cells.count);
        for (int i = 0; i < flags.count; ++i)
            EXPECT_EQ(static_cast<const int32_t*>(flags.UseItems())[i], 0) << i;
        cells.Destroy();
        flags.Destroy();
    }
}

} // namespace

namespace {

TEST_F(Offset, OutOfMemoryIsReported) {
    const Ring sq = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    Ring out(sq.size());
    // The input and output tables are built before failures start, so the failures fall on the
    // calls below.
    platform::HeapInjectFailures(0, 1000);
    EXPECT_EQ(POINT2D::Polygon_Offset(sq.data(), 5, out.data(), 10), 0);
    // Failure is -1 here, not 0, because 0 is a valid length, as for a single point.
    EXPECT_EQ(POINT2D::Path_GetBandLength(sq.data(), 5, 10, 10, 0, nullptr), -1.0);
    EXPECT_EQ(POINT2D_SplitRings(&rings, sq.data(), 5), 0);
    LIST cells;
    cells.Create(4, int(sizeof(POINT2D)));
    const POINT2D origin{0, 0};
    EXPECT_EQ(POINT2D::Polygon_GetGridCells(sq.data(), 5, &origin, 10, 10, 0.0, &cells, nullptr),
              0);
    cells.Destroy();
    // Ends the injection before TearDown and the tests that follow.
    platform::HeapClearFailures();
}

} // namespace
