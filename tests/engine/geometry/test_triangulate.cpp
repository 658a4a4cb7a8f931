// Float plane points and triangulation: fan, ear clipping, holes joined by bridges.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/triangulate.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

static bool operator==(const POINT2DF& a, const POINT2DF& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

using RingF = std::vector<POINT2DF>;

class Triangulate : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ring.Create(16, int(sizeof(POINT2DF)));
        tris.Create(16, kTriangleSize);
    }
    void TearDown() override {
        ring.Destroy();
        tris.Destroy();
        GeometryTest::TearDown();
    }
    void SetRing(const RingF& r) {
        ring.Clear();
        ring.AddItems(r.data(), int(r.size()));
    }
    RingF Ring() const {
        const auto* p = static_cast<const POINT2DF*>(ring.UseItems());
        return p ? RingF(p, p + ring.count) : RingF{};
    }
    // Sum of the triangles' areas (each triangle counted by its absolute area).
    double Area() const {
        double sum = 0;
        const auto* t = static_cast<const POINT2DF*>(tris.UseItems());
        for (int i = 0; i < tris.count; ++i) {
            const POINT2DF *a = &t[3 * i], *b = a + 1, *c = a + 2;
            sum += std::fabs((double(b->x) - a->x) * (double(c->y) - a->y) -
                             (double(c->x) - a->x) * (double(b->y) - a->y)) /
                   2;
        }
        return sum;
    }
    LIST ring, tris;
};

const RingF kCw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

TEST_F(Triangulate, SquareByEarsAndByFan) {
    SetRing(kCw);
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
    EXPECT_EQ(tris.count, 2);
    EXPECT_DOUBLE_EQ(Area(), 100.0);
    tris.Clear();
    const RingF ccw(kCw.rbegin(), kCw.rend());
    SetRing(ccw);
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
    EXPECT_EQ(tris.count, 0); // no vertex lies left of its chord
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 0), 1);
    EXPECT_EQ(tris.count, 2);
    EXPECT_EQ(ring.count, 4); // the input ring is not touched
}

TEST_F(Triangulate, ConcaveRing) {
    // A clockwise L: ear clipping must not cut across the notch.
    SetRing({{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}});
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
    EXPECT_EQ(tris.count, 4);
    EXPECT_DOUBLE_EQ(Area(), 300.0);
}

TEST_F(Triangulate, DegeneratePointsAreCleanedFirst) {
    SetRing({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 10}, {10, 0}});
    POINT2DF_ListRemoveDegenerate(&ring);
    EXPECT_EQ(Ring(), (RingF{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    SetRing({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
    EXPECT_EQ(tris.count, 2);
    SetRing({{0, 0}, {0, 10}, {5, 20}, {0, 10}, {10, 10}, {10, 0}}); // a spike
    POINT2DF_ListRemoveDegenerate(&ring);
    EXPECT_EQ(Ring(), kCw);
    SetRing({{1, 1}, {1, 1}, {1, 1}});
    POINT2DF_ListRemoveDegenerate(&ring); // ends
    EXPECT_LE(ring.count, 2);
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
}

TEST_F(Triangulate, LocateInTriangle) {
    const POINT2DF a{0, 0}, b{0, 10}, c{10, 0}; // clockwise
    struct Case {
        POINT2DF p;
        int expected;
    } cases[] = {{{2, 2}, 1}, {{0, 5}, 0}, {{5, 5}, 0}, {{0, 0}, 0}, {{20, 20}, -1}, {{-1, 5}, -1}};
    for (const Case& k : cases)
        EXPECT_EQ(POINT2DF::LocateInTriangle(&k.p, &a, &b, &c), k.expected)
            << k.p.x << "," << k.p.y;
}

TEST_F(Triangulate, VertexOnAChordDoesNotBlockAnEar) {
    // The notch's tip (5,5) lies on the chord (0,0)-(10,10) of the ear at (0,10).
    SetRing({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {6, 0}, {5, 5}, {4, 0}});
    EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
    EXPECT_EQ(tris.count, 5);
    EXPECT_NEAR(Area(), 95.0, 1e-9);
}

TEST_F(Triangulate, VertexOnASideOfTheEarBlocksIt) {
    // What is left of an L once an ear was cut along its diagonal: the notch's corner
    // (600,600) lies on the closing side (1200,0)-(0,1200), so the ring is two triangles
    // meeting there. The ear at (1200,0) would have that corner on its side and reach across
    // the notch.
    const RingF rest = {{0, 1200}, {600, 1200}, {600, 600}, {1200, 600}, {1200, 0}};
    for (size_t start = 0; start < rest.size(); ++start) {
        RingF r;
        for (size_t k = 0; k < rest.size(); ++k)
            r.push_back(rest[(start + k) % rest.size()]);
        SetRing(r);
        tris.Clear();
        EXPECT_EQ(POINT2DF_TriangulateRing(&ring, &tris, 1), 1);
        EXPECT_NEAR(Area(), 360000.0, 1e-6) << start;
        const POINT2DF notch{800, 800};
        const auto* t = static_cast<const POINT2DF*>(tris.UseItems());
        for (int i = 0; i < tris.count; ++i)
            EXPECT_EQ(POINT2DF::LocateInTriangle(&notch, &t[3 * i], &t[3 * i + 1], &t[3 * i + 2]),
                      -1)
                << start << " " << i;
    }
}

TEST_F(Triangulate, SquareWithHole) {
    VLIST v;
    v.Create(4, int(sizeof(POINT2DF)), 16);
    const RingF outline = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const RingF hole = {{3, 3}, {3, 6}, {6, 6}, {6, 3}}; // clockwise, nearest the left side
    v.AddCluster(outline.data(), int(outline.size()));
    v.AddCluster(hole.data(), int(hole.size()));
    EXPECT_EQ(POINT2DF_TriangulateWithHoles(&v, &tris, 1), 1);
    // Ring: 4 outline points, X = (3,0) on the bottom side, the hole from (3,3) round to
    // (3,3) again, X: 11 points; the second (3,3) lies between (3,6) and X and goes as
    // collinear, so 10 points give 8 triangles.
    EXPECT_EQ(tris.count, 8);
    EXPECT_NEAR(Area(), 100.0 - 9.0, 1e-4);
    v.Destroy();
}

TEST_F(Triangulate, RingsEdgeCases) {
    VLIST v;
    v.Create(4, int(sizeof(POINT2DF)), 16);
    EXPECT_EQ(POINT2DF_TriangulateWithHoles(&v, &tris, 1), 1); // no ring
    EXPECT_EQ(tris.count, 0);
    v.AddCluster(kCw.data(), 4);
    EXPECT_EQ(POINT2DF_TriangulateWithHoles(&v, &tris, 1), 1);
    EXPECT_EQ(tris.count, 2);
    tris.Clear();
    const RingF tiny = {{5, 5}, {6, 6}};
    v.AddCluster(tiny.data(), 2); // a hole of two points is dropped
    EXPECT_EQ(POINT2DF_TriangulateWithHoles(&v, &tris, 1), 1);
    EXPECT_EQ(tris.count, 2);
    v.Destroy();
}

TEST_F(Triangulate, FloatPointHelpers) {
    const RingF src = {{1, 0}, {0, 2}};
    RingF dst(2);
    EXPECT_EQ(POINT2DF::Tab_Rotate(src.data(), 2, dst.data(), kPi / 2), 2);
    EXPECT_NEAR(dst[0].x, 0, 1e-6);
    EXPECT_NEAR(dst[0].y, 1, 1e-6);
    EXPECT_NEAR(dst[1].x, -2, 1e-6);
    POINT2DF::Tab_Move(src.data(), 2, dst.data(), 1.5f, -1);
    EXPECT_EQ(dst[1], (POINT2DF{1.5f, 1}));
    POINT2D p;
    (POINT2DF{-0.5f, 2.5f}).ToPoint2D(&p);
    EXPECT_EQ(p, (POINT2D{-1, 3}));
    const POINT2DF a{0, 0}, b{10, 0};
    POINT2DF q{5, 7};
    EXPECT_DOUBLE_EQ(q.Projection(&a, &b), 5.0);
    EXPECT_EQ(q.ProjectOnVector(&a, &b, 1), 1);
    EXPECT_EQ(q, (POINT2DF{5, 0}));
    POINT2DF beyond{15, 7};
    EXPECT_EQ(beyond.ProjectOnVector(&a, &b, 1), 0);
    EXPECT_EQ(beyond.ProjectOnVector(&a, &a, 0), 0);
    EXPECT_DOUBLE_EQ((POINT2DF{3, 4}).GetDistanceTo(nullptr), 5.0);
    EXPECT_EQ((POINT2DF{0, 1}).IsOnTheLeftOfLine(0, 0, 1, 0), 1);
    EXPECT_EQ(POINT2DF::Polygon_IsClockwise(kCw.data(), 4), 1);
    const RingF ccw(kCw.rbegin(), kCw.rend());
    EXPECT_EQ(POINT2DF::Polygon_IsClockwise(ccw.data(), 4), 0);
    POINT2DF t[3], u[3];
    POINT2DF::Triangle_Set(t, &a, &b, &q);
    POINT2DF::Triangle_Copy(t, u);
    EXPECT_EQ(u[2], q);
}

} // namespace
