// Float space points: conversions, measures, turns into a face's plane and back, and the
// triangulation of faces given in space.
#include "geometry_test_util.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point3df_tri.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

class Point3DF : public GeometryTest {};

bool Same(const POINT3DF& a, const POINT3DF& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Near(const POINT3DF& a, const POINT3DF& b, float tol = 1e-3f) {
    return a.IsNear(&b, tol);
}

// A face VLIST of float rings; each test destroys it through the guard.
struct Face {
    VLIST v;
    Face() { v.Create(4, int(sizeof(POINT3DF)), 16); }
    ~Face() { v.Destroy(); }
    void Add(const std::vector<POINT3DF>& ring) {
        ASSERT_TRUE(v.AddCluster(ring.data(), int(ring.size())));
    }
};
struct Triangles {
    LIST l;
    Triangles() { l.Create(16, int(sizeof(TRIANGLE3DF))); }
    ~Triangles() { l.Destroy(); }
    const TRIANGLE3DF& operator[](int i) const {
        return *static_cast<const TRIANGLE3DF*>(l.UseItem(i));
    }
    double Area() const {
        double s = 0;
        for (int i = 0; i < l.count; ++i) {
            const TRIANGLE3DF& t = (*this)[i];
            const double ux = t.p[1].x - t.p[0].x, uy = t.p[1].y - t.p[0].y,
                         uz = t.p[1].z - t.p[0].z;
            const double vx = t.p[2].x - t.p[0].x, vy = t.p[2].y - t.p[0].y,
                         vz = t.p[2].z - t.p[0].z;
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            s += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        }
        return s;
    }
};

// ---------------------------------------------------------------------------------------
// Conversions and measures

TEST_F(Point3DF, ConversionsScaleAndRoundHalfAwayFromZero) {
    const POINT3D p{10, -20, 30, 0x1234};
    POINT3DF v;
    v.SetFromPoint3D(&p, 0.25f);
    EXPECT_TRUE(Same(v, POINT3DF{2.5f, -5.0f, 7.5f}));

    POINT3D back{0, 0, 0, 0x7777};
    v.ToPoint3D(&back);
    EXPECT_EQ(back, (POINT3D{3, -5, 8, 0})); // flag word cleared
    POINT3DF{-2.5f, 2.49f, -0.4f}.ToPoint3D(&back);
    EXPECT_EQ(back, (POINT3D{-3, 2, 0, 0}));

    const POINT3D src[2] = {{1, 2, 3, 0}, {-4, 5, -6, 0}};
    POINT3DF dst[2];
    POINT3DF::Tab_FromPoint3D(dst, 2, src, 2.0f);
    EXPECT_TRUE(Same(dst[0], POINT3DF{2, 4, 6}));
    EXPECT_TRUE(Same(dst[1], POINT3DF{-8, 10, -12}));
}

TEST_F(Point3DF, DistanceNormalizeAndPlanAngle) {
    POINT3DF v{3, 4, 12};
    const POINT3DF o{0, 0, 0};
    EXPECT_FLOAT_EQ(v.GetDistanceTo(nullptr), 13.0f);
    EXPECT_FLOAT_EQ(v.GetDistanceTo(&o), 13.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 13.0f);
    EXPECT_NEAR(v.GetDistanceTo(nullptr), 1.0f, 1e-6f);

    // Too short to normalise: left as it is, the length still answered.
    POINT3DF tiny{1e-7f, 0, 0};
    EXPECT_FLOAT_EQ(tiny.Normalize(), 1e-7f);
    EXPECT_FLOAT_EQ(tiny.x, 1e-7f);

    const POINT3DF a{1, 1, 5}, b{1, 0, -3};
    EXPECT_NEAR(a.GetAngleXYTo(&b), 3 * kPi / 2, 1e-12); // straight down in plan: [0, 2pi)
    EXPECT_NEAR(b.GetAngleXYTo(&a), kPi / 2, 1e-12);
}

TEST_F(Point3DF, NearContainsHorizontalAndBounds) {
    const POINT3DF a{1, 2, 3};
    const POINT3DF b{1.5f, 2, 2.5f};
    EXPECT_TRUE(a.IsNear(&b, 0.5f)); // inclusive
    EXPECT_FALSE(a.IsNear(&b, 0.49f));

    const POINT3DF pts[3] = {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}};
    EXPECT_TRUE(POINT3DF::Tab_Contains(&pts[2], pts, 3));
    const POINT3DF almost{5, 5, 1.0001f};
    EXPECT_FALSE(POINT3DF::Tab_Contains(&almost, pts, 3));
    EXPECT_TRUE(POINT3DF::Tab_IsHorizontal(pts, 3));
    EXPECT_TRUE(POINT3DF::Tab_IsHorizontal(pts, 0));
    const POINT3DF tilted[2] = {{0, 0, 1}, {0, 0, 2}};
    EXPECT_FALSE(POINT3DF::Tab_IsHorizontal(tilted, 2));

    POINT3DF box[2];
    POINT3DF::Tab_GetBounds(box, pts, 0);
    EXPECT_EQ(box[0].x, FLT_MAX);
    EXPECT_EQ(box[1].z, -FLT_MAX);
    const POINT3DF spread[3] = {{-1, 7, 2}, {4, -3, 9}, {0, 0, -5}};
    POINT3DF::Tab_GetBounds(box, spread, 3);
    EXPECT_TRUE(Same(box[0], POINT3DF{-1, -3, -5}));
    EXPECT_TRUE(Same(box[1], POINT3DF{4, 7, 9}));
}

// ---------------------------------------------------------------------------------------
// Turns and plane changes

TEST_F(Point3DF, RotateFollowsTheIntegerTurnsWithoutRounding) {
    const POINT3DF src[2] = {{1000, 0, 0}, {0.3f, 0.7f, -1.1f}};
    POINT3DF dst[2];
    POINT3DF::Tab_Rotate(src, 2, dst, kPi / 2, 0, 0);
    EXPECT_TRUE(Near(dst[0], POINT3DF{0, 1000, 0}));
    EXPECT_TRUE(Near(dst[1], POINT3DF{-0.7f, 0.3f, -1.1f}, 1e-6f)); // not rounded

    // Y first, then X, then Z: (1, 0, 0) about Y by pi/2 goes to (0, 0, -1), about X by pi/2
    // to (0, 1, 0), about Z by pi/2 to (-1, 0, 0).
    const POINT3DF unit{1, 0, 0};
    POINT3DF r;
    POINT3DF::Tab_Rotate(&unit, 1, &r, kPi / 2, kPi / 2, kPi / 2);
    EXPECT_TRUE(Near(r, POINT3DF{-1, 0, 0}, 1e-6f));

    POINT3DF::Tab_RotateMove(&unit, 1, &r, 10, 20, 30, 0, 0, 0);
    EXPECT_TRUE(Same(r, POINT3DF{11, 20, 30})); // a zero turn passes the point unchanged
}

TEST_F(Point3DF, SetHorizontalFlattensAWallAndTurnsBack) {
    // A square in the plane x = 0.
    const POINT3DF wall[4] = {{0, 0, 0}, {0, 100, 0}, {0, 100, 50}, {0, 0, 50}};
    POINT3DF flat[4];
    double az = 0, ax = 0;
    POINT3DF::Polygon_SetHorizontal(wall, 4, flat, &az, &ax, nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(flat[i].z, flat[0].z) << i;
    // The sides keep their lengths.
    EXPECT_NEAR(flat[0].GetDistanceTo(&flat[1]), 100.0f, 1e-3f);
    EXPECT_NEAR(flat[1].GetDistanceTo(&flat[2]), 50.0f, 1e-3f);

    POINT2DF plan[4];
    ASSERT_EQ(POINT3DF::Tab_ToPlan2DF(flat, 4, plan, 0), 4);
    POINT3DF back[4];
    POINT3DF::Tab_FromPlan2DF(back, 4, plan, flat[0].z, -az, -ax);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(back[i], wall[i], 1e-3f)) << i;

    // A level polygon needs no turn.
    const POINT3DF level[3] = {{0, 0, 7}, {9, 0, 7}, {0, 9, 7}};
    POINT3DF::Polygon_GetHorizontalAngles(level, 3, &az, &ax, nullptr);
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(ax, 0.0);
}

TEST_F(Point3DF, SetHorizontalEdgeCases) {
    double az = 9, ax = 9;
    POINT3DF one{1, 2, 3};
    POINT3DF untouched{-1, -1, -1};
    POINT3DF::Polygon_SetHorizontal(&one, 1, &untouched, &az, &ax, nullptr);
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(ax, 0.0);
    EXPECT_TRUE(Same(untouched, POINT3DF{-1, -1, -1}));

    // Two points without a normal are laid along +y, level.
    const POINT3DF seg[2] = {{0, 0, 0}, {30, 0, 40}};
    POINT3DF out[2];
    POINT3DF::Polygon_SetHorizontal(seg, 2, out, &az, &ax, nullptr);
    EXPECT_NEAR(out[1].x - out[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(out[1].y - out[0].y, 50.0f, 1e-3f);
    EXPECT_NEAR(out[1].z - out[0].z, 0.0f, 1e-3f);
}

TEST_F(Point3DF, ToPlan2DFSkipsRepeatsOnlyWhenAsked) {
    const POINT3DF pts[3] = {{1, 2, 0}, {1, 2, 5}, {3, 4, 0}};
    POINT2DF out[3];
    EXPECT_EQ(POINT3DF::Tab_ToPlan2DF(pts, 3, out, 1), 2);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[1].x, 3.0f);
    EXPECT_EQ(out[1].y, 4.0f);
    EXPECT_EQ(POINT3DF::Tab_ToPlan2DF(pts, 3, out, 0), 3);
}

TEST_F(Point3DF, TriangleOperations) {
    const POINT3D a{0, 0, 0, 5}, b{10, 0, 0, 0}, c{0, 0, 10, 0};
    TRIANGLE3DF t;
    t.SetFromPoint3D(&a, &b, &c);
    EXPECT_TRUE(Same(t.p[2], POINT3DF{0, 0, 10}));
    TRIANGLE3DF copy;
    copy.Copy(&t);
    EXPECT_TRUE(Same(copy.p[1], POINT3DF{10, 0, 0}));

    // A triangle standing in the x-z plane becomes level; its sides keep their lengths.
    double az = 0, ax = 0;
    t.SetHorizontal(&az, &ax);
    EXPECT_EQ(t.p[1].z, t.p[0].z);
    EXPECT_EQ(t.p[2].z, t.p[0].z);
    EXPECT_NEAR(t.p[0].GetDistanceTo(&t.p[1]), 10.0f, 1e-4f);
    EXPECT_NEAR(t.p[0].GetDistanceTo(&t.p[2]), 10.0f, 1e-4f);

    const POINT2DF p0{t.p[0].x, t.p[0].y}, p1{t.p[1].x, t.p[1].y}, p2{t.p[2].x, t.p[2].y};
    TRIANGLE3DF up;
    up.FromPlan2DF(&p0, &p1, &p2, t.p[0].z, -az, -ax);
    EXPECT_TRUE(Near(up.p[0], copy.p[0]));
    EXPECT_TRUE(Near(up.p[1], copy.p[1]));
    EXPECT_TRUE(Near(up.p[2], copy.p[2]));
}

// ---------------------------------------------------------------------------------------
// Face triangulation

TEST_F(Point3DF, FanOfAClosedSquare) {
    Face f;
    const POINT3DF P[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    f.Add({P[0], P[1], P[2], P[3], P[4]});
    Triangles t;
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 0), 1);
    ASSERT_EQ(t.l.count, 2);
    EXPECT_TRUE(Same(t[0].p[0], P[0]) && Same(t[0].p[1], P[1]) && Same(t[0].p[2], P[2]));
    EXPECT_TRUE(Same(t[1].p[0], P[0]) && Same(t[1].p[1], P[2]) && Same(t[1].p[2], P[3]));
}

TEST_F(Point3DF, FanKeepsAFlatTriangleWithDistinctCorners) {
    Face f;
    f.Add({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    Triangles t;
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 0), 1);
    EXPECT_EQ(t.l.count, 1);
}

TEST_F(Point3DF, TooFewPointsAndWrongListsAnswerZero) {
    Triangles t;
    {
        Face f;
        f.Add({{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}); // closed: two points
        EXPECT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 0), 0);
        EXPECT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 0);
    }
    {
        Face empty;
        EXPECT_EQ(POINT3DF_TriangulatePolygon(&empty.v, &t.l, 0), 0);
    }
    Face f;
    f.Add({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}});
    LIST wrong;
    wrong.Create(4, 24);
    EXPECT_EQ(POINT3DF_TriangulatePolygon(&f.v, &wrong, 0), 0);
    wrong.Destroy();
    EXPECT_EQ(POINT3DF_TriangulatePolygon(nullptr, &t.l, 0), 0);
    EXPECT_EQ(t.l.count, 0);
}

TEST_F(Point3DF, FanDropsTrianglesWithRepeatedCorners) {
    Face f;
    f.Add({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    Triangles t;
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 0), 1);
    ASSERT_EQ(t.l.count, 1); // (P0, P1, P2) had two equal corners
    EXPECT_TRUE(Same(t[0].p[1], POINT3DF{10, 0, 0}));
    EXPECT_TRUE(Same(t[0].p[2], POINT3DF{10, 10, 0}));
}

// A wall face (plane y = 0) with a square window: the triangles stay on the wall and cover
// the wall less the window.
TEST_F(Point3DF, FaceWithAHoleInAWallPlane) {
    Face f;
    f.Add({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 0, 0}});
    f.Add({{30, 0, 30}, {30, 0, 60}, {60, 0, 60}, {60, 0, 30}});
    Triangles t;
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 1);
    ASSERT_GE(t.l.count, 8);
    for (int i = 0; i < t.l.count; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t[i].p[k].y, 0.0f, 1e-3f) << i;
            EXPECT_GE(t[i].p[k].x, -1e-3f);
            EXPECT_LE(t[i].p[k].z, 100.001f);
        }
    EXPECT_NEAR(t.Area(), 100.0 * 100 - 30 * 30, 1.0);
}

TEST_F(Point3DF, EarClippingOfATiltedConcaveFace) {
    // An L shape in the plane z = x (tilted 45 degrees about the y axis).
    Face f;
    f.Add({{0, 0, 0}, {20, 0, 20}, {20, 10, 20}, {10, 10, 10}, {10, 20, 10}, {0, 20, 0}});
    Triangles t;
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 1);
    EXPECT_EQ(t.l.count, 4);
    for (int i = 0; i < t.l.count; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(t[i].p[k].z, t[i].p[k].x, 1e-3f);
    EXPECT_NEAR(t.Area(), 300.0 * std::sqrt(2.0), 0.05);
}

TEST_F(Point3DF, TriangulationAppendsAfterExistingTriangles) {
    Triangles t;
    TRIANGLE3DF first;
    const POINT3DF a{1, 1, 1}, b{2, 1, 1}, c{1, 2, 1};
    first.Set(&a, &b, &c);
    ASSERT_TRUE(t.l.AddItem(&first));
    Face f;
    f.Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 0), 1);
    ASSERT_EQ(t.l.count, 3);
    EXPECT_TRUE(Same(t[0].p[0], a));
}

TEST_F(Point3DF, TriangulationReportsMemoryFailure) {
    Face f;
    f.Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Triangles t;
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 0);
    platform::HeapClearFailures();
}

} // namespace

namespace {

// Both turning senses of one level square give its two triangles back in place.
TEST_F(Point3DF, EarClippingOfLevelSquaresOfBothSenses) {
    const std::vector<std::vector<POINT3DF>> rings = {
        {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}, {0, 0, 5}},
        {{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}, {0, 0, 5}},
    };
    for (const auto& ring : rings) {
        Face f;
        f.Add(ring);
        Triangles t;
        ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 1);
        ASSERT_EQ(t.l.count, 2);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(t[i].p[k].z, 5.0f, 1e-4f);
                bool corner = false;
                for (const POINT3DF& q : ring)
                    corner = corner || Near(t[i].p[k], q, 1e-3f);
                EXPECT_TRUE(corner) << i << " " << k;
            }
        EXPECT_NEAR(t.Area(), 100.0, 1e-3);
    }
}

} // namespace

namespace {

// An L-shaped worktop, arms 1200 long and 600 deep, from every start point and both ways
// round: ear clipping covers the L exactly once and never cuts across its notch, whose
// corner comes to lie on the side of a later candidate ear.
TEST_F(Point3DF, EarClippingOfAnLWorktopFromEveryStartAndBothWays) {
    const std::vector<POINT3DF> l = {{0, 0, 900},     {1200, 0, 900},   {1200, 600, 900},
                                     {600, 600, 900}, {600, 1200, 900}, {0, 1200, 900}};
    const int n = int(l.size());
    for (int way = 0; way < 2; ++way)
        for (int start = 0; start < n; ++start) {
            SCOPED_TRACE(::testing::Message() << "way " << way << " start " << start);
            std::vector<POINT3DF> ring;
            for (int k = 0; k < n; ++k)
                ring.push_back(l[(start + (way ? n - k : k)) % n]);
            Face f;
            f.Add(ring);
            Triangles t;
            ASSERT_EQ(POINT3DF_TriangulatePolygon(&f.v, &t.l, 1), 1);
            // Three or four triangles: a chord through the notch's corner leaves a straight
            // side, whose middle point goes before the last ear.
            EXPECT_GE(t.l.count, 3);
            EXPECT_LE(t.l.count, n - 2);
            EXPECT_NEAR(t.Area(), 1080000.0, 1.0);
            // No triangle reaches into the notch (x and y both beyond 600).
            for (int i = 0; i < t.l.count; ++i) {
                double cx = 0, cy = 0;
                for (int k = 0; k < 3; ++k) {
                    cx += t[i].p[k].x / 3.0;
                    cy += t[i].p[k].y / 3.0;
                }
                EXPECT_FALSE(cx > 600.5 && cy > 600.5) << i << ": " << cx << "," << cy;
            }
        }
}

} // namespace
