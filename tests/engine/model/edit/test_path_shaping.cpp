// Path shaping tools: arcs on segments and corners, corner cuts, sideways pushes, closing and
// joining paths, segment lengths and angles, path states and texts, and the rectangle and
// ellipse paths at the placement cursor.
#include "../scene/scene_test_util.h"
#include "engine/geometry/geomath.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/path_shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using geom::kPi;

// The properties go in through SetProps, so the tests do not depend on where POINT3D keeps them
// inside its last field, which starts at 0.
POINT3D P(int x, int y, int z = 0, uint8_t props = 0) {
    POINT3D p{x, y, z, 0};
    p.SetProps(props);
    return p;
}
constexpr uint8_t kSel = kPoint3DSelected;

// Fixture for the shaping tools. A test stores its paths with SetPaths, runs one tool on the
// scene, then reads the result back through Path and Count. Flags such as kSel on the stored
// points tell the tool which corner, segment or end to work on.
class PathShaping : public SceneTest {
  protected:
    // Replaces the whole store by the given paths.
    void SetPaths(const std::vector<std::vector<POINT3D>>& paths) {
        // Index -1 empties the whole store, so paths left by an earlier step of the same test
        // cannot shift the indices of the new ones.
        s->ClearPath(-1);
        for (const auto& p : paths)
            ASSERT_EQ(s->AddPath(nullptr, p.data(), int(p.size())), 1);
        // An emptied store keeps one empty path: the given paths take its place.
        if (!paths.empty() && Count() == int(paths.size()) + 1 && Path(0).empty())
            s->RemovePath(0);
        // Tests that pass -2 instead of a path index expect the tool to work on path 0, so path 0
        // must be the current one.
        s->currentPath = 0;
    }
    // Counts the stored clusters directly, so the empty path that an emptied store keeps is
    // included.
    int Count() const {
        return reinterpret_cast<const VLIST*>(s->UseMember(kMemberPathClusters))->clusters.count;
    }
    // Returns a copy, so a result taken before a tool runs can still be compared after the tool
    // has changed or replaced the stored path. A path without points and a null pointer from
    // UsePath both give an empty vector.
    std::vector<POINT3D> Path(int i) const {
        int32_t n = 0;
        const POINT3D* p = s->UsePath(i, &n);
        return p ? std::vector<POINT3D>(p, p + n) : std::vector<POINT3D>();
    }
    // Text form of the coordinates alone. Properties are left out, so a test that cares about
    // selection or arc flags must check GetProps separately.
    static std::string Xyz(const std::vector<POINT3D>& v) {
        std::string out;
        for (const POINT3D& p : v)
            out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                   std::to_string(p.z) + ")";
        return out;
    }
};

// Stricter than comparing Xyz texts, because the bytes include the properties. The sizes are
// compared first so that memcmp never reads past the shorter vector.
bool SameBytes(const std::vector<POINT3D>& a, const std::vector<POINT3D>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(POINT3D)) == 0;
}

// Table test over four points: the selected pair must be neighbours to count as a segment, and a
// loop's coinciding first and last points are treated as one vertex.
TEST_F(PathShaping, SelectedSegmentFollowsTheSelection) {
    struct Case {
        std::vector<uint8_t> props;
        bool looped;
        // Expected return value, then the expected indices of the segment's two points; both are
        // -1 when there is no segment.
        int ok, a, b;
    } cases[] = {
        {{0, kSel, kSel, 0}, false, 1, 1, 2},
        {{0, 0, kSel, 0}, false, 0, -1, -1},    // one point is no segment
        {{0, kSel, 0, kSel}, false, 0, -1, -1}, // not consecutive
        {{0, 0, kSel, kSel}, false, 1, 2, 3},   // last point: the segment before it
        {{kSel, 0, 0, kSel}, true, 0, -1, -1},  // loop: both ends are one vertex
        {{kSel, 0, kSel, kSel}, true, 1, 2, 3}, // loop: the start counts as its last point
        {{kSel, kSel, 0, kSel}, true, 1, 3, 1}, // loop: last to point 1 across the start
        {{0, 0, 0, 0}, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // In a loop the last point repeats (0,0). For the case with result 3 and 1, the segment
        // therefore runs from point 3 at (0,0) to point 1 at (100,0), and point 0 is skipped.
        std::vector<POINT3D> v = {P(0, 0), P(100, 0), P(100, 100), c.looped ? P(0, 0) : P(0, 100)};
        for (size_t i = 0; i < v.size(); ++i)
            v[i].SetProps(c.props[i]);
        SetPaths({v});
        // 7 is no index of a four-point path, so finding -1 afterwards proves that the outputs are
        // written on failure too.
        int a = 7, b = 7;
        EXPECT_EQ(orvex::GetSelectedSegment(s, -2, &a, &b), c.ok);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    EXPECT_EQ(orvex::GetSelectedSegment(s, 5, nullptr, nullptr), 0) << "no such path";
}

TEST_F(PathShaping, SegmentToArcPutsTheControlPointOffTheChordMiddle) {
    // Points 1 and 2 are selected, so the chord runs from (1000,0) to (1000,600) and its middle is
    // (1000,300). The new point takes index 2 and the old point 2 moves to index 3.
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 600, 0, kSel), P(0, 600)}});
    ASSERT_EQ(orvex::PathSegmentToArc(s, -2, 0.0, nullptr), 1);
    auto v = Path(0);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(Xyz({v[2]}), "(1000,300,0)") << "h = 0: the chord's midpoint";
    // Compared for equality, not masked: the inserted control point must not be selected.
    EXPECT_EQ(v[2].GetProps(), kPoint3DArcControl);
    EXPECT_EQ(Xyz({v[3]}), "(1000,600,0)") << "inserted before the segment's second point";

    // A height bends sideways by exactly h; a negative one the other way.
    const double n[3] = {0, 0, 1};
    // Both ends lie at z 50 and the normal points along z, so the control point may move sideways
    // in y but must keep z 50.
    SetPaths({{P(0, 0, 50, kSel), P(1000, 0, 50, kSel)}});
    ASSERT_EQ(orvex::PathSegmentToArc(s, 0, 200.0, n), 1);
    const POINT3D up = Path(0)[1];
    SetPaths({{P(0, 0, 50, kSel), P(1000, 0, 50, kSel)}});
    ASSERT_EQ(orvex::PathSegmentToArc(s, 0, -200.0, n), 1);
    const POINT3D down = Path(0)[1];
    // The unary plus passes the coordinate's value to the macro instead of a reference to the
    // field.
    EXPECT_EQ(+up.x, 500);
    EXPECT_EQ(+down.x, 500);
    // Which side a positive height bends to is left open here. The test requires the exact
    // distance and, below, that the opposite sign mirrors it.
    EXPECT_EQ(std::abs(+up.y), 200);
    EXPECT_EQ(+up.y, -down.y);
    EXPECT_EQ(+up.z, 50);

    // Two points are selected, but point 1 lies between them, so they do not form a segment.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 600, 0, kSel)}});
    const auto before = Path(0);
    EXPECT_EQ(orvex::PathSegmentToArc(s, 0, 10.0, nullptr), 0) << "no selected segment";
    EXPECT_TRUE(SameBytes(Path(0), before));
}

TEST_F(PathShaping, ArcToSegmentsExpandsSelectedControlPoints) {
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0, 0, kSel)}});
    const double n[3] = {0, 0, 1};
    ASSERT_EQ(orvex::PathSegmentToArc(s, 0, 300.0, n), 1);
    auto v = Path(0);
    // PathSegmentToArc leaves its control point unselected, while the expansion works on selected
    // ones. Path returned a copy, so the changed points have to be stored again before the next
    // call.
    v[1].SetProps(kPoint3DArcControl | kSel);
    SetPaths({v});
    ASSERT_EQ(orvex::CircleArcToSegments(s, 0, 6), 1);
    v = Path(0);
    // Six segments need seven points: the two old ends and five inner points in place of the
    // single control point.
    ASSERT_EQ(v.size(), 7u) << Xyz(v);
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        // The expanded points are plain corners. A leftover arc flag would make them count as part
        // of an arc again.
        EXPECT_EQ(v[i].GetProps() & (kPoint3DArcControl | kPoint3DFromArc), 0);
        EXPECT_GT(std::abs(+v[i].y), 0) << "inner points lie on the arc, off the chord";
    }
    EXPECT_EQ(Xyz({v.front(), v.back()}), "(0,0,0)(1000,0,0)");
}

// Four segments put three inner points between the selected ones, so four points become seven and
// the new ones sit at indices 2 to 4.
TEST_F(PathShaping, ArcOnSelectedSegmentInsertsInnerPointsInPathOrder) {
    const double n[3] = {0, 0, 1};
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(2000, 0, 0, kSel), P(3000, 0)}});
    const auto before = Path(0);
    EXPECT_EQ(orvex::AddArcOnSelectedSegment(s, 0, 4, 0.0, n), 0) << "no height";
    EXPECT_TRUE(SameBytes(Path(0), before));
    // Both signs are tried because the inner points must keep the path's direction whichever side
    // the arc lies on.
    for (double h : {250.0, -250.0}) {
        SetPaths({before});
        ASSERT_EQ(orvex::AddArcOnSelectedSegment(s, 0, 4, h, n), 1);
        auto v = Path(0);
        ASSERT_EQ(v.size(), 7u);
        for (int i = 2; i <= 4; ++i)
            EXPECT_LT(+v[i - 1].x, +v[i].x) << "runs from the first point to the second, h " << h;
        // The middle inner point is the top of the arc: halfway along the chord from 1000 to 2000,
        // and off it by the full height, give or take rounding.
        EXPECT_NEAR(std::abs(+v[3].y), 250, 1);
        EXPECT_EQ(+v[3].x, 1500);
    }
}

TEST_F(PathShaping, ArcOverTheStartOfALoopKeepsItClosed) {
    const double n[3] = {0, 0, 1};
    // Last point and point 1 selected: the segment runs across the loop's start.
    SetPaths(
        {{P(0, 0, 0, kSel), P(1000, 0, 0, kSel), P(1000, 1000), P(0, 1000), P(0, 0, 0, kSel)}});
    ASSERT_EQ(orvex::AddArcOnSelectedSegment(s, 0, 4, 200.0, n), 1);
    const auto v = Path(0);
    // Three inner points join the five. The ring now starts and ends at the last inner point: v[1]
    // to v[4] are the old corners (1000,0), (1000,1000), (0,1000) and (0,0), and v[5] to v[7] are
    // the arc.
    ASSERT_EQ(v.size(), 8u) << Xyz(v);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()})) << Xyz(v);
    EXPECT_EQ(Xyz({v[1]}), "(1000,0,0)");
    EXPECT_EQ(Xyz({v[4]}), "(0,0,0)") << "the old start vertex stays on the ring";
    for (size_t i = 5; i < v.size(); ++i)
        EXPECT_NE(+v[i].y, 0) << "inner points are off the chord";
}

TEST_F(PathShaping, CornerToArcRoundsAFittingCorner) {
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 1000)}});
    ASSERT_EQ(orvex::PathCornerToArc(s, -2, 200.0), 1);
    auto v = Path(0);
    ASSERT_EQ(v.size(), 5u) << Xyz(v);
    // At a right angle the arc touches both edges at one radius from the corner: 1000 - 200 = 800
    // on the first edge, and 200 up the second.
    EXPECT_EQ(Xyz({v[1], v[3]}), "(800,0,0)(1000,200,0)");
    EXPECT_EQ(v[2].GetProps(), kPoint3DArcControl);
    // The arc's centre is (800,200), and its middle lies 200 from there at 45 degrees, so x is 800
    // + 141.4, about 941. The tolerance of 1 covers rounding to whole coordinates.
    EXPECT_NEAR(+v[2].x, 800 + 200 * std::sqrt(0.5), 1);

    // Too large for the edges, or the corner at an open end: nothing changes.
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 100)}});
    auto before = Path(0);
    EXPECT_EQ(orvex::PathCornerToArc(s, 0, 500.0), 0);
    EXPECT_TRUE(SameBytes(Path(0), before));
    // The selected point has no segment before it, so there is no corner to round.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000)}});
    EXPECT_EQ(orvex::PathCornerToArc(s, 0, 100.0), 0);

    // The start of a loop is rounded on both of its ends.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)}});
    ASSERT_EQ(orvex::PathCornerToArc(s, 0, 100.0), 1);
    v = Path(0);
    // The corner's two coinciding ends give way to the arc. The ring starts and ends at the arc's
    // middle point, between the touching points v[5] and v[1].
    ASSERT_EQ(v.size(), 7u) << Xyz(v);
    EXPECT_TRUE(v.front().x == v.back().x && v.front().y == v.back().y);
    EXPECT_EQ(Xyz({v[1], v[5]}), "(100,0,0)(0,100,0)");
}

TEST_F(PathShaping, EllipseInPathReplacesTheCorner) {
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 1000)}});
    ASSERT_EQ(orvex::EllipseInPath(s, 0, 3, 300.0, 1), 1);
    auto v = Path(0);
    // prev, 5 arc points (n raised to 4), next.
    ASSERT_EQ(v.size(), 7u) << Xyz(v);
    // Every odd point of the replacement is a control point.
    EXPECT_EQ(v[1].GetProps() & kPoint3DArcControl, kPoint3DArcControl);
    EXPECT_EQ(v[2].GetProps() & kPoint3DArcControl, 0);
    EXPECT_EQ(Xyz({v.front(), v.back()}), "(0,0,0)(1000,1000,0)");

    // An open end has no corner.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000)}});
    EXPECT_EQ(orvex::EllipseInPath(s, 0, 4, 100.0, 0), 0);

    // The start vertex of a loop is rounded and the loop stays closed.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)}});
    ASSERT_EQ(orvex::EllipseInPath(s, 0, 4, 200.0, 0), 1);
    v = Path(0);
    EXPECT_TRUE(v.front().x == v.back().x && v.front().y == v.back().y) << Xyz(v);
    for (const POINT3D& p : v)
        EXPECT_FALSE(p.x == 0 && p.y == 0) << "the square corner is gone: " << Xyz(v);
    // Five points, three of them (previous, corner, next) replaced by seven.
    EXPECT_EQ(v.size(), 9u) << Xyz(v);
}

TEST_F(PathShaping, AddCircleContinuesFromTheSelectedEnd) {
    const double n[3] = {0, 0, 1};
    const double r = 500;
    // Largest distance of the new arc points from the chord between the old end and the new.
    auto bulge = [&](double e) {
        // The path arrives from the left and its last point is selected, so the circle continues
        // from (0,0).
        SetPaths({{P(-1000, 0), P(0, 0, 0, kSel)}});
        EXPECT_EQ(orvex::AddCircleInPath(s, 0, 8, r, 0.0, e, n), 1);
        auto v = Path(0);
        EXPECT_EQ(v.size(), 10u) << Xyz(v);
        const POINT3D& a = v[1];
        const POINT3D& b = v.back();
        // A chord is 2r sin(e/2). Both angles used below give the same length, about 707 for r =
        // 500, so the chord alone cannot tell the short arc from the long one; the bulge does.
        EXPECT_NEAR(a.GetDistanceTo(&b), 2 * r * std::sin(std::fabs(e) / 2), 2);
        EXPECT_TRUE((b.GetProps() & kSel) != 0) << "the new end stays selected";
        EXPECT_EQ(a.GetProps() & kSel, 0) << "the old end is deselected";
        double most = 0;
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        for (size_t i = 2; i + 1 < v.size(); ++i)
            most = std::max(most, std::fabs((v[i].x - a.x) * dy - (v[i].y - a.y) * dx) / len);
        return most;
    };
    // A quarter circle rises r(1 - cos 45°), about 146, above its chord. Three quarters of a
    // circle rise about 854, which is more than r.
    EXPECT_LT(bulge(kPi / 2), r);
    EXPECT_GT(bulge(1.5 * kPi), r) << "more than half a circle: the larger height";

    SetPaths({{P(-1000, 0), P(0, 0, 0, kSel), P(1000, 0)}});
    const auto before = Path(0);
    EXPECT_EQ(orvex::AddCircleInPath(s, 0, 8, r, 0.0, 1.0, n), 0) << "not an end";
    EXPECT_TRUE(SameBytes(Path(0), before));
    // Both ends are selected, so it is not clear which one the circle should continue from.
    SetPaths({{P(-1000, 0, 0, kSel), P(0, 0), P(1000, 0, 0, kSel)}});
    EXPECT_EQ(orvex::AddCircleInPath(s, 0, 8, r, 0.0, 1.0, n), 0) << "two selected points";
}

TEST_F(PathShaping, MarkOddPointsNeedsMoreThanThreePoints) {
    SetPaths({{P(0, 0), P(1, 0), P(2, 0)}, {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0)}});
    EXPECT_EQ(orvex::MarkOddPointsAsArcs(s, 0), 0);
    EXPECT_EQ(Path(0)[1].GetProps(), 0);
    EXPECT_EQ(orvex::MarkOddPointsAsArcs(s, 1), 1);
    const auto v = Path(1);
    // The equality also checks that the even points, both ends among them, stay free of flags.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].GetProps(), i % 2 ? kPoint3DArcControl : 0) << i;
}

TEST_F(PathShaping, ShiftSegmentOrthoAddsTwoJogs) {
    const double n[3] = {0, 0, 1};
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(2000, 0, 0, kSel), P(3000, 0)}});
    ASSERT_EQ(orvex::ShiftPathSegmentOrtho(s, 0, 300.0, n), 1);
    auto v = Path(0);
    // The old points 1 and 2 stay where they were and two copies moved by 300 go between them.
    // With the normal along +z and the path running along +x, a positive distance pushes towards
    // +y.
    EXPECT_EQ(Xyz(v), "(0,0,0)(1000,0,0)(1000,300,0)(2000,300,0)(2000,0,0)(3000,0,0)");
    // The selection moves to the pushed segment.
    EXPECT_EQ(v[2].GetProps(), kSel);

    // A loop whose last segment is pushed stays closed.
    SetPaths(
        {{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000), P(0, 1000, 0, kSel), P(0, 0, 0, kSel)}});
    ASSERT_EQ(orvex::ShiftPathSegmentOrtho(s, 0, 100.0, n), 1);
    v = Path(0);
    EXPECT_EQ(v.size(), 7u);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()}));
    // This runs on the path that was just shifted, whose pushed segment is the selected one, so
    // the zero distance is what gets refused.
    EXPECT_EQ(orvex::ShiftPathSegmentOrtho(s, 0, 0.0, n), 0) << "no distance, no jogs";
}

TEST_F(PathShaping, CutCornerTypes) {
    const double n[3] = {0, 0, 1};
    const std::vector<POINT3D> open = {P(0, 0), P(1000, 0, 0, kSel), P(1000, 1000)};
    // The corner is (1000,0). The first length, 200, goes back along the incoming edge to (800,0),
    // and the second, 300, goes along the outgoing edge to (1000,300). The types differ in what
    // lies between: nothing, the notch point (800,300), or the corner itself.
    const char* want[3] = {
        "(0,0,0)(800,0,0)(1000,300,0)(1000,1000,0)",
        "(0,0,0)(800,0,0)(800,300,0)(1000,300,0)(1000,1000,0)",
        "(0,0,0)(800,0,0)(1000,0,0)(1000,300,0)(1000,1000,0)",
    };
    for (int type = 0; type < 3; ++type) {
        SetPaths({open});
        ASSERT_EQ(orvex::CutPathCorner(s, 0, 200.0, 300.0, type, 0, n), 1) << type;
        const auto v = Path(0);
        EXPECT_EQ(Xyz(v), want[type]);
        if (type == 1) {
            EXPECT_EQ(v[2].GetProps(), kSel) << "the notch's inner point is selected";
        } else if (type == 2) {
            EXPECT_EQ(v[2].GetProps(), kSel) << "the kept corner keeps its properties";
        }
        EXPECT_EQ(v[1].GetProps(), 0);
    }
    SetPaths({open});
    EXPECT_EQ(orvex::CutPathCorner(s, 0, 0.0, 300.0, 0, 0, n), 0);
    EXPECT_EQ(orvex::CutPathCorner(s, 0, 200.0, -1.0, 0, 0, n), 0);
    EXPECT_EQ(orvex::CutPathCorner(s, 0, 200.0, 300.0, 3, 0, n), 0);
    // The path is not stored again between the three refused calls, so this one comparison covers
    // all of them.
    EXPECT_TRUE(SameBytes(Path(0), open));

    // The start of a loop is chamfered and the loop closed again.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 0)}});
    ASSERT_EQ(orvex::CutPathCorner(s, 0, 100.0, 100.0, 0, 0, n), 1);
    const auto v = Path(0);
    // The corner was stored twice. It becomes two cut points which, with the three other corners
    // and the closing copy, make six.
    ASSERT_EQ(v.size(), 6u) << Xyz(v);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()}));
    std::string all = Xyz(v);
    EXPECT_NE(all.find("(0,100,0)"), std::string::npos) << all;
    EXPECT_NE(all.find("(100,0,0)"), std::string::npos) << all;
    // The search does not depend on which point the ring starts at. The opening bracket in the
    // pattern keeps "(100,0,0)" from matching.
    EXPECT_EQ(all.find("(0,0,0)"), std::string::npos) << all;
}

TEST_F(PathShaping, LoopPathExtraClosesAtTheMeetingPoint) {
    const double n[3] = {0, 0, 1};
    // Parallel end segments: nothing changes.
    const std::vector<POINT3D> u = {P(0, 0), P(0, 1000), P(1000, 1000), P(1000, 0)};
    SetPaths({u});
    EXPECT_EQ(orvex::LoopPathExtra(s, 0, n), 0);
    EXPECT_TRUE(SameBytes(Path(0), u));

    // The first segment lies on y = 0 and the last on x = 0, so their lines meet at (0,0). Both
    // ends move there and the path stays at five points.
    SetPaths({{P(100, 0), P(1000, 0), P(1000, 1000), P(0, 1000), P(0, 100)}});
    ASSERT_EQ(orvex::LoopPathExtra(s, 0, n), 1);
    auto v = Path(0);
    EXPECT_EQ(Xyz({v.front(), v.back()}), "(0,0,0)(0,0,0)");
    EXPECT_EQ(v.front().GetProps(), kSel);
    EXPECT_EQ(orvex::LoopPathExtra(s, 0, n), 1) << "already looped";
    EXPECT_EQ(Path(0).size(), 5u);

    SetPaths({{P(0, 0), P(1000, 0)}});
    EXPECT_EQ(orvex::LoopPathExtra(s, 0, n), 0);
    // Three points close into their triangle, keeping all three.
    SetPaths({{P(0, 0), P(1000, 0), P(0, 1000)}});
    // The end segments already meet at the middle point (1000,0). Moving both ends there would
    // flatten the triangle, so a copy of the start is added at the end instead.
    ASSERT_EQ(orvex::LoopPathExtra(s, 0, n), 1);
    EXPECT_EQ(Xyz(Path(0)), "(0,0,0)(1000,0,0)(0,1000,0)(0,0,0)");
}

TEST_F(PathShaping, CloseLoopFromLastCopiesTheLastPointUnselected) {
    SetPaths({{P(0, 0), P(10, 0), P(10, 10, 5, kSel | kPoint3DArcControl)}});
    ASSERT_EQ(orvex::CloseLoopFromLast(s, 0), 1);
    const auto v = Path(0);
    EXPECT_EQ(Xyz({v.front()}), "(10,10,5)");
    // The copied point keeps its arc flag and loses just the selection.
    EXPECT_EQ(v.front().GetProps(), kPoint3DArcControl);
}

TEST_F(PathShaping, IntersectPathSegmentJoinsTwoEnds) {
    const double n[3] = {0, 0, 1};
    // The selected ends lie on the lines y = 0 and x = 1000, which meet at (1000,0). Both ends
    // move there and merge into one point, so four points become three.
    SetPaths({{P(0, 0), P(800, 0, 0, kSel)}, {P(1000, 200, 0, kSel), P(1000, 1000)}});
    const int joined = orvex::IntersectPathSegment(s, 0, 1, n);
    ASSERT_EQ(joined, 0);
    // The returned 0 is the index of the joined path; the count shows that the second path is
    // gone.
    ASSERT_EQ(Count(), 1);
    const auto v = Path(0);
    EXPECT_EQ(Xyz(v), "(0,0,0)(1000,0,0)(1000,1000,0)");
    EXPECT_EQ(v[1].GetProps() & kSel, kSel);

    SetPaths({{P(0, 0), P(800, 0, 0, kSel)}, {P(0, 100), P(800, 100, 0, kSel)}});
    EXPECT_EQ(orvex::IntersectPathSegment(s, 0, 1, n), -1) << "parallel";
    EXPECT_EQ(Count(), 2);
    SetPaths({{P(0, 0), P(800, 0, 0, kSel), P(900, 0)}, {P(1000, 200, 0, kSel), P(1000, 1000)}});
    EXPECT_EQ(orvex::IntersectPathSegment(s, 0, 1, n), 0) << "not an end";
    // Paths in different planes are not joined.
    SetPaths({{P(0, 500), P(0, 0), P(800, 0, 0, kSel)},
              {P(1000, 0, 0, kSel), P(1000, 0, 500), P(2000, 0, 500)}});
    EXPECT_EQ(orvex::IntersectPathSegment(s, 0, 1, nullptr), -1);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Xyz(Path(0)), "(0,500,0)(0,0,0)(800,0,0)") << "unchanged";
}

TEST_F(PathShaping, ExtendSegmentMovesTheSelectedPointAndWhatFollows) {
    // The segment is 1000 long and its first point is selected. Stretching it to 1500 moves that
    // point back by 500 and leaves point 1 in place.
    SetPaths({{P(0, 0, 0, kSel), P(1000, 0), P(1000, 1000)}});
    ASSERT_EQ(orvex::ExtendPathSegment(s, 0, 1500.0), 1);
    EXPECT_EQ(Xyz(Path(0)), "(-500,0,0)(1000,0,0)(1000,1000,0)") << "only the first point moves";

    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 1000), P(0, 1000)}});
    // Shortening from 1000 to 400 moves point 1 by -600 in x, and the points after it get the same
    // shift, for example (0,1000) to (-600,1000).
    ASSERT_EQ(orvex::ExtendPathSegment(s, 0, 400.0), 1);
    EXPECT_EQ(Xyz(Path(0)), "(0,0,0)(400,0,0)(400,1000,0)(-600,1000,0)")
        << "the rest of the path follows unchanged in shape";

    // A sloping segment keeps its direction in space.
    SetPaths({{P(0, 0, 0), P(300, 0, 400, kSel)}});
    // The length is measured in space: 300 across and 400 up make 500, so a length of 1000 doubles
    // both offsets.
    ASSERT_EQ(orvex::ExtendPathSegment(s, 0, 1000.0), 1);
    EXPECT_EQ(Xyz(Path(0)), "(0,0,0)(600,0,800)");

    // A loop stays closed.
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(1000, 1000), P(0, 0)}});
    // Shifting the points after the selected one would carry the last point away from the start,
    // so both ends need the same position again.
    ASSERT_EQ(orvex::ExtendPathSegment(s, 0, 500.0), 1);
    auto v = Path(0);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()}));

    SetPaths({{P(0, 0, 0, kSel)}});
    EXPECT_EQ(orvex::ExtendPathSegment(s, 0, 100.0), 0);
    SetPaths({{P(0, 0), P(100, 0)}});
    EXPECT_EQ(orvex::ExtendPathSegment(s, 0, 100.0), 0) << "nothing selected";
}

TEST_F(PathShaping, AnglesAndTriangulation) {
    const double n[3] = {0, 0, 1};
    SetPaths({{P(0, 0), P(1000, 0, 0, kSel), P(2000, 0)}});
    double a = 0;
    // Point -1 stands for the selected point, here point 1. A straight path has an angle of pi
    // there.
    ASSERT_EQ(orvex::GetPathPointAngle(s, 0, -1, &a, n), 1);
    EXPECT_NEAR(a, kPi, 1e-9);
    ASSERT_EQ(orvex::RotatePathSegment(s, 0, -1, kPi / 2, n), 1);
    ASSERT_EQ(orvex::GetPathPointAngle(s, 0, 1, &a, n), 1);
    // Wider tolerance than above, because the turned point is rounded to whole coordinates.
    EXPECT_NEAR(std::fabs(a), kPi / 2, 1e-3);
    auto v = Path(0);
    EXPECT_EQ(+v[2].x, 1000);
    EXPECT_EQ(std::abs(+v[2].y), 1000);
    EXPECT_EQ(orvex::RotatePathSegment(s, 0, 2, 1.0, n), 0) << "the last point has no successor";

    // Sides 3, 4 and 5: a right angle between the first two.
    SetPaths({{P(0, 0), P(3000, 0, 0, kSel), P(6000, 0)}});
    // 3 + 4 is less than 8, so such sides cannot close into a triangle.
    EXPECT_EQ(orvex::PathTriangulation(s, 0, 3, 4, 8, n), 0) << "no triangle";
    EXPECT_EQ(orvex::PathTriangulation(s, 0, 0, 4, 5, n), 0);
    ASSERT_EQ(orvex::PathTriangulation(s, 0, 3, 4, 5, n), 1);
    ASSERT_EQ(orvex::GetPathPointAngle(s, 0, 1, &a, n), 1);
    EXPECT_NEAR(std::fabs(a), kPi / 2, 1e-3);

    double dir = -1;
    // The direction is measured anticlockwise from the x axis: the first segment goes up, the
    // second to the left.
    SetPaths({{P(0, 0), P(0, 1000), P(-1000, 1000)}});
    ASSERT_EQ(orvex::PathSegmentAngle(s, 0, 0, &dir), 1);
    EXPECT_NEAR(dir, kPi / 2, 1e-9);
    ASSERT_EQ(orvex::PathSegmentAngle(s, 0, 1, &dir), 1);
    EXPECT_NEAR(dir, kPi, 1e-9);
    EXPECT_EQ(orvex::PathSegmentAngle(s, 0, 2, &dir), 0);
}

TEST_F(PathShaping, SegmentLengthAndStates) {
    SetPaths({{P(0, 0, 0, kSel), P(300, 400, 0), P(300, 400, 1200)}});
    // The lengths come from 3-4-5 proportions and a vertical edge: 300 and 400 give 500, and the
    // last segment rises by 1200, so z must count.
    int32_t len = 0;
    ASSERT_EQ(orvex::PathSegmentLength(s, 0, &len), 1);
    EXPECT_EQ(len, 500) << "the first point measures its following segment";
    auto v = Path(0);
    v[0].SetProps(0);
    v[2].SetProps(kSel);
    SetPaths({v});
    ASSERT_EQ(orvex::PathSegmentLength(s, 0, &len), 1);
    EXPECT_EQ(len, 1200);

    SetPaths(
        {{P(0, 0), P(1000, 0, 0, kSel | kPoint3DArcControl), P(1000, 1000, 0, kSel), P(0, 0)}});
    // Left unset on purpose of the call: GetPathStates fills them, and after the failing call
    // below the first index is -1 instead of the old 1.
    int looped, seg, first, next, prev, sel, arcs;
    ASSERT_EQ(orvex::GetPathStates(s, -2, &looped, &seg, &first, &next, &prev, &sel, &arcs), 1);
    EXPECT_EQ(looped, 1);
    EXPECT_EQ(seg, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(prev, 3) << "point 1 of a loop comes after its last point";
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(orvex::GetPathStates(s, 9, &looped, &seg, &first, &next, &prev, &sel, &arcs), 0);
    EXPECT_EQ(first, -1);
}

TEST_F(PathShaping, PathInfosTexts) {
    char t1[64], t2[64], t3[64];
    SetPaths({{P(0, 0, 100), P(1000, 0, 50), P(1000, 1000, 100), P(0, 0, 100)}});
    ASSERT_EQ(orvex::GetPathInfos(s, 0, t1, t2, t3), 1);
    // rfind with position 0 matches at the start of the text only. The figures after the label are
    // not checked.
    EXPECT_EQ(std::string(t1).rfind("Longueur : ", 0), 0u) << t1;
    EXPECT_EQ(std::string(t2).rfind("Surface : ", 0), 0u) << t2;
    EXPECT_EQ(std::string(t3).rfind("Alt. : ", 0), 0u) << t3;
    // Open, or too short: the texts that do not apply stay empty.
    SetPaths({{P(0, 0, 7)}});
    ASSERT_EQ(orvex::GetPathInfos(s, 0, t1, t2, nullptr), 1);
    // The buffers still hold the texts of the first path, so an empty string shows that they were
    // cleared.
    EXPECT_STREQ(t1, "");
    EXPECT_STREQ(t2, "");
    SetPaths({{P(0, 0), P(1000, 0), P(1000, 1000), P(0, 1000)}});
    ASSERT_EQ(orvex::GetPathInfos(s, 0, t1, t2, t3), 1);
    EXPECT_STRNE(t1, "");
    EXPECT_STREQ(t2, "") << "open path has no area";
}

TEST_F(PathShaping, PlanPathFlattensFromTheFourthPoint) {
    // The first three points fix the plane z = 0. The fourth and fifth lie at 70 and -30 and are
    // dropped onto it, which leaves x and y as they were.
    SetPaths({{P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0), P(0, 1000, 70), P(0, 500, -30)}});
    ASSERT_EQ(orvex::PlanPath(s, 0), 1);
    const auto v = Path(0);
    for (const POINT3D& p : v)
        EXPECT_EQ(+p.z, 0) << Xyz(v);
    EXPECT_EQ(Xyz({v[3]}), "(0,1000,0)");
}

TEST_F(PathShaping, RectangleAtTheCursor) {
    SetPaths({});
    // An emptied store keeps its one empty path; new shapes come after it.
    const int base = Count();
    s->viewMode = 0;
    s->cursor1.pos = P(5000, 6000, 10);
    s->cursor1.angleZ = s->cursor1.angleX = s->cursor1.angleY = 0;
    s->cursor1.flags = 0;
    EXPECT_EQ(orvex::PathRectangle(s, 0, 100, 0), 0);
    ASSERT_EQ(orvex::PathRectangle(s, 400, 200, 0), 1);
    ASSERT_EQ(orvex::PathRectangle(s, -400, 200, 0), 1);
    // The refused zero width added no path, so there are two new ones.
    ASSERT_EQ(Count(), base + 2);
    EXPECT_EQ(Xyz(Path(base + 0)),
              "(5000,6000,10)(5000,6200,10)(5400,6200,10)(5400,6000,10)(5000,6000,10)");
    EXPECT_EQ(Xyz(Path(base + 1)), Xyz(Path(base + 0))) << "a negative width gives the same rectangle";
    ASSERT_EQ(orvex::PathRectangle(s, 400, 200, 1), 1);
    // The corner starts half the size away from the cursor: 5000 - 200 and 6000 - 100.
    EXPECT_EQ(Xyz({Path(base + 2)[0]}), "(4800,5900,10)") << "centred";
    s->cursor1.flags = kCursorMirrored;
    ASSERT_EQ(orvex::PathRectangle(s, 400, 200, 0), 1);
    // The second corner was at y 6200; mirroring puts it 200 below the cursor instead of above.
    EXPECT_EQ(Xyz({Path(base + 3)[1]}), "(5000,5800,10)") << "mirrored in plan";
    s->cursor1.flags = 0;
    s->viewMode = 1;
    ASSERT_EQ(orvex::PathRectangle(s, 400, 200, 0), 1);
    // The same corner in plan is (5400,6200,10). In elevation the height of 200 is added to z, and
    // y stays at the cursor's 6000.
    EXPECT_EQ(Xyz({Path(base + 4)[2]}), "(5400,6000,210)") << "elevation: upright in x and z";
}

TEST_F(PathShaping, EllipseAtTheCursor) {
    SetPaths({});
    // An emptied store keeps its one empty path; new shapes come after it.
    const int base = Count();
    s->viewMode = 0;
    s->cursor1.pos = P(0, 0, 0);
    s->cursor1.angleZ = s->cursor1.angleX = s->cursor1.angleY = 0;
    s->cursor1.flags = 0;
    // A width of 1 and, on the next line, a count of 2 are both too small to make an ellipse.
    EXPECT_EQ(orvex::PathEllipse(s, 1, 100, 12, 1), 0);
    EXPECT_EQ(orvex::PathEllipse(s, 100, 100, 2, 1), 0);
    ASSERT_EQ(orvex::PathEllipse(s, 2000, 1000, 12, 1), 1);
    auto v = Path(base + 0);
    ASSERT_EQ(v.size(), 13u) << "four quarter arcs of 3 segments: " << Xyz(v);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()}));
    // The quarter ends are the axis points of the ellipse.
    EXPECT_EQ(Xyz({v[0], v[3], v[6], v[9]}), "(-1000,0,0)(0,500,0)(1000,0,0)(0,-500,0)");
    // The radii are half the sizes, 1000 and 500, so the ellipse equation must give about 1 at
    // each point; the 0.01 allows for rounding to whole coordinates.
    for (size_t i = 0; i < v.size(); ++i) {
        const double e =
            (v[i].x / 1000.0) * (v[i].x / 1000.0) + (v[i].y / 500.0) * (v[i].y / 500.0);
        EXPECT_NEAR(e, 1.0, 0.01) << i;
        EXPECT_EQ(v[i].GetProps(), i % 2 ? kPoint3DArcControl : 0) << i;
    }
    // Ten segments do not split into four equal quarters. Without centring, the cursor is at the
    // corner of the ellipse's box, so the centre is (1000,500).
    ASSERT_EQ(orvex::PathEllipse(s, 2000, 1000, 10, 0), 1);
    v = Path(base + 1);
    ASSERT_EQ(v.size(), 11u) << "the direct ellipse: " << Xyz(v);
    EXPECT_EQ(Xyz({v.front()}), Xyz({v.back()}));
    for (const POINT3D& p : v) {
        const double e = ((p.x - 1000) / 1000.0) * ((p.x - 1000) / 1000.0) +
                         ((p.y - 500) / 500.0) * ((p.y - 500) / 500.0);
        EXPECT_NEAR(e, 1.0, 0.01) << "moved by the radii when not centred";
    }
}

} // namespace
