// Hidden-face order of the projected 3D store: which part lies in front of which, the
// painter's order drawn from it (cycles broken, overlay parts last), and what a cancel or a
// failed allocation leaves behind.
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/engine/model/view/swept_order.h"

#include "engine/base/dibsection.h"
#include "engine/base/vlist.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/view/hidden_order.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/draw_dib.h"
#include "engine/model/view/entry3d_hidden.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

std::vector<int32_t> OnePassOrder(const std::vector<std::vector<int32_t>>& fronts,
                                  const std::vector<bool>& sorted,
                                  const std::vector<int32_t>& nearest) {
    std::vector<int32_t> order;
    HIDDENGRAPH g;
    g.partCount = int(sorted.size());
    g.frontsOf = [&](int p, const int32_t** f) {
        if (p >= int(fronts.size()) || fronts[size_t(p)].empty()) return 0;
        *f = fronts[size_t(p)].data();
        return int(fronts[size_t(p)].size());
    };
    g.sorted = [&](int p) { return bool(sorted[size_t(p)]); };
    g.nearest = [&](int p) { return nearest[size_t(p)]; };
    g.emit = [&](int p) {
        order.push_back(p);
        return true;
    };
    EXPECT_EQ(HIDDEN_OrderParts(g), 1);
    return order;
}

constexpr COLORREF kNear = RGB(220, 30, 30);
constexpr COLORREF kFar = RGB(30, 30, 220);

// A planar quad of width 2 * half about the segment a-b (in x and z), with the depth y
// running linearly from ya at a to yb at b; wound so that its normal points away from an eye
// at smaller y.
Points3D Stick(double ax, double az, double bx, double bz, int32_t ya, int32_t yb,
               double half = 100, double extend = 150) {
    double dx = bx - ax, dz = bz - az;
    const double len = std::sqrt(dx * dx + dz * dz);
    dx /= len;
    dz /= len;
    const double wx = -dz * half, wz = dx * half;
    const double sx = ax - dx * extend, sz = az - dz * extend;
    const double ex = bx + dx * extend, ez = bz + dz * extend;
    const double k = (double(yb) - ya) / len;
    const int32_t ys = int32_t(std::lround(ya - k * extend));
    const int32_t ye = int32_t(std::lround(yb + k * extend));
    auto pt = [](double x, int32_t y, double z) {
        return P(int32_t(std::lround(x)), y, int32_t(std::lround(z)));
    };
    Points3D f{pt(sx + wx, ys, sz + wz), pt(ex + wx, ye, ez + wz), pt(ex - wx, ye, ez - wz),
               pt(sx - wx, ys, sz - wz)};
    if (e3d::FaceNormal(f, 0).y < 0) std::reverse(f.begin(), f.end());
    return f;
}

// The eye of the view-space sticks, looking along +y with a field of 60 degrees.
constexpr int32_t kEyeY = -4000, kEyeZ = 850;

// A stick laid out in the view: the quad of half-width `half` (view units) about the view
// segment a-b, stretched by `extend` at both ends, at depths (from the eye) da at a and db at
// b, taken back into space. Its corners lie in one plane (a trapezoid) and project where
// they were laid out.
Points3D ViewStick(double au, double av, double bu, double bv, double da, double db,
                   double half = 300, double extend = 450) {
    const double f = 16000 / std::tan(geom::kPi / 6);
    double du = bu - au, dv = bv - av;
    const double len = std::sqrt(du * du + dv * dv);
    du /= len;
    dv /= len;
    const double wu = -dv * half, wv = du * half;
    const double k = (db - da) / len;
    const double su = au - du * extend, sv = av - dv * extend, ds = da - k * extend;
    const double eu = bu + du * extend, ev = bv + dv * extend, de = db + k * extend;
    auto pt = [&](double u, double v, double d) {
        return P(int32_t(std::lround(u * d / f)), int32_t(std::lround(kEyeY + d)),
                 int32_t(std::lround(kEyeZ + v * d / f)));
    };
    Points3D q{pt(su + wu, sv + wv, ds), pt(eu + wu, ev + wv, de), pt(eu - wu, ev - wv, de),
               pt(su - wu, sv - wv, ds)};
    if (e3d::FaceNormal(q, 0).y < 0) std::reverse(q.begin(), q.end());
    return q;
}

class HiddenFaces : public e3d::Store3DTest {
  protected:
    void TearDown() override {
        // The temporary marks never outlive a call.
        for (int i = 0; i < s->parts.items.count; ++i)
            EXPECT_EQ(PartFlags(i) & (kPartHasFront | kPartEmitted), 0) << "part " << i;
        e3d::Store3DTest::TearDown();
    }

    // The eye of the view-space sticks.
    void StickEye() { LookAlongY(0, kEyeY, kEyeZ); }

    // The perspective camera at the eye, turned by h and tilted by v, with a field of 60
    // degrees, projected and ordered again.
    void LookFrom(const POINT3D& eye, double h, double v) {
        Look(eye, h, v);
        ASSERT_EQ(s->Observe(0, nullptr), 1);
    }

    // The front lists of every part.
    std::vector<std::vector<int32_t>> Graph() {
        VLIST front;
        front.Create(70, 4, 8);
        int cancelled = -1;
        EXPECT_EQ(orvex::BuildOverlapGraph(s, &front, 0, "", nullptr, &cancelled), 1);
        EXPECT_EQ(cancelled, 0);
        std::vector<std::vector<int32_t>> out;
        for (int p = 0; p < front.clusters.count; ++p) {
            int32_t n = 0;
            const auto* f = static_cast<const int32_t*>(front.UseCluster(p, &n));
            out.emplace_back(f, f + n);
        }
        front.Destroy();
        return out;
    }

    int Position(const std::vector<int32_t>& order, int part) {
        const auto it = std::find(order.begin(), order.end(), part);
        return it == order.end() ? -1 : int(it - order.begin());
    }
};

// Two 1000 mm boxes, the far one shifted sideways so that both show.
class TwoBoxes : public HiddenFaces {
  protected:
    void SetUp() override {
        HiddenFaces::SetUp();
        nearBox = AddBox(P(-900, 0, 0), P(100, 1000, 1000), kNear);
        farBox = AddBox(P(-100, 2000, 0), P(900, 3000, 1000), kFar);
        LookAlongY(0, -4000, 1500);
    }
    int nearBox = 0, farBox = 0;
    static constexpr int kFront = 2; // the front face of a box, third of its six
};

TEST_F(TwoBoxes, FarFacesThatOverlapTheNearFrontAreDrawnBeforeIt) {
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    EXPECT_EQ(+s->flags & (kStoreOrderOld | kStoreProjectionOld), 0);
    const std::vector<int32_t> order = DrawOrder();
    const int nearFront = nearBox * 6 + kFront;
    // Seen from above and in front: the front and top faces show, the others face away.
    for (int p = 0; p < 12; ++p) {
        const int face = p % 6;
        const bool shown = face == 1 || face == kFront;
        EXPECT_EQ((PartFlags(p) & kPartBackFace) == 0, shown) << p;
        EXPECT_EQ(Position(order, p) >= 0, shown) << p;
    }
    EXPECT_EQ(order.size(), 4u);
    const std::set<int32_t> unique(order.begin(), order.end());
    EXPECT_EQ(unique.size(), order.size());
    // Every far face whose outline overlaps the near front face comes first.
    int overlapping = 0;
    for (int p = farBox * 6; p < farBox * 6 + 6; ++p) {
        if (PartFlags(p) & kPartBackFace) continue;
        const ENTRY3DPART a = Part(p), b = Part(nearFront);
        if (a.bounds[0] < b.bounds[3] && b.bounds[0] < a.bounds[3] && a.bounds[1] < b.bounds[4] &&
            b.bounds[1] < a.bounds[4]) {
            ++overlapping;
            EXPECT_LT(Position(order, p), Position(order, nearFront)) << p;
        }
    }
    EXPECT_GE(overlapping, 1);
}

TEST_F(TwoBoxes, DrawnInTheirOrderTheNearBoxHidesTheFarOne) {
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const RECT2D world{-16000, -16000, 16000, 16000};
    int drawn = 0;
    HBITMAP b = orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0 | kDrawByOrder, 0,
                                        MM_ANISOTROPIC, &world, 200, 200, RGB(255, 255, 255));
    ASSERT_NE(b, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(b, &ds));
    auto at = [&](double u, double v) {
        // View (u, v), v up, to the pixel of the 200 x 200 section.
        const int x = int((u + 16000) / 160), y = int((16000 - v) / 160);
        const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        const uint8_t* p =
            bits + size_t(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    };
    const double dist = 16000 / std::tan(geom::kPi / 6);
    // The near front face's centre (-400, 0, 500), 4000 ahead and 1000 below the eye.
    const COLORREF nearPixel = at(-400 * dist / 4000, -1000 * dist / 4000);
    EXPECT_GT(GetRValue(nearPixel), GetBValue(nearPixel)) << std::hex << nearPixel;
    // A point of the far front face (800, 2000, 500) that only the far box covers.
    const COLORREF farPixel = at(800 * dist / 6000, -1000 * dist / 6000);
    EXPECT_GT(GetBValue(farPixel), GetRValue(farPixel)) << std::hex << farPixel;
    // Where the near front face covers the far front face, the near colour wins.
    const COLORREF covered = at(0, -1000 * dist / 5000);
    EXPECT_GT(GetRValue(covered), GetBValue(covered)) << std::hex << covered;
    DeleteObject(b);
}

// Seen from inside a kitchen: two boxes that pierce each other (a worktop through a unit),
// a wall unit in front of the back wall, and a deleted box between the eye and the wall unit.
// The wall unit is drawn over the wall whatever the piercing boxes make of the order, and the
// deleted box draws nothing, nor orders anything.
TEST_F(HiddenFaces, PiercingBoxesLeaveTheWallUnitInFrontOfTheWallAndADeletedBoxDrawsNothing) {
    constexpr COLORREF kWall = RGB(128, 128, 128), kUnit = RGB(30, 30, 220),
                       kPierced = RGB(220, 30, 30), kPiercing = RGB(30, 200, 30),
                       kDeleted = RGB(230, 230, 0);
    AddEntry();
    const int32_t wallY = 3000;
    AddFace(
        {P(-3000, wallY, -500), P(-3000, wallY, 2500), P(3000, wallY, 2500), P(3000, wallY, -500)},
        kWall);
    AddBox(P(-900, 0, 0), P(100, 1000, 1000), kPierced);
    AddBox(P(-1500, 500, 300), P(1500, 3200, 700), kPiercing); // through the wall too
    const int unit = AddBox(P(-600, 2400, 1400), P(600, 2900, 2100), kUnit);
    const int deleted = AddBox(P(-150, -2000, 1250), P(150, -1800, 1500), kDeleted);
    ASSERT_EQ(s->SetEntries3DStateBits(deleted, 1, kEntryDeleted, 1), 1);
    LookAlongY(0, -4000, 1200);
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);

    // The deleted box is in no link of the graph.
    int32_t first = 0, total = 0;
    ASSERT_EQ(s->GetEntry3DSpan(deleted, 1, &first, &total), 1);
    const auto graph = Graph();
    for (int p = 0; p < int(graph.size()); ++p)
        for (int32_t f : graph[size_t(p)]) {
            EXPECT_FALSE(p >= first && p < first + total) << "part " << p << " of the deleted box";
            EXPECT_FALSE(f >= first && f < first + total) << "part " << f << " of the deleted box";
        }

    const RECT2D world{-16000, -16000, 16000, 16000};
    int drawn = 0;
    HBITMAP b = orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0 | kDrawByOrder, 0,
                                        MM_ANISOTROPIC, &world, 400, 400, RGB(255, 255, 255));
    ASSERT_NE(b, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(b, &ds));
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    const double dist = 16000 / std::tan(geom::kPi / 6);
    auto at = [&](double x, double y, double z) {
        const double u = x * dist / (y + 4000), v = (z - 1200) * dist / (y + 4000);
        const int px = int((u + 16000) / 80), py = int((16000 - v) / 80);
        const uint8_t* q =
            bits + size_t(ds.dsBm.bmHeight - 1 - py) * ds.dsBm.bmWidthBytes + size_t(px) * 3;
        return RGB(q[2], q[1], q[0]);
    };
    // The wall unit's front, where the deleted box would stand in front of it, and away.
    for (double x : {0.0, -450.0, 450.0})
        for (double z : {1450.0, 1750.0, 2050.0}) {
            const COLORREF c = at(x, 2400, z);
            EXPECT_GT(GetBValue(c), GetRValue(c) + 60) << x << "," << z << ": " << std::hex << c;
        }
    // Nothing of the deleted box anywhere.
    const int stride = ds.dsBm.bmWidthBytes;
    int yellow = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const uint8_t* q = bits + size_t(y) * stride + size_t(x) * 3;
            if (q[2] > 150 && q[1] > 150 && q[0] < 80) ++yellow;
        }
    EXPECT_EQ(yellow, 0);
    (void)unit;
    DeleteObject(b);
}

TEST_F(TwoBoxes, OverlayPartsComeLastFromTheHighestIndex) {
    AddEntry();
    const int low = AddFace(Stick(-400, 500, 400, 500, 500, 500), RGB(0, 200, 0), kPartOverlay);
    const int high = AddFace(Stick(-400, 700, 400, 700, 500, 500), RGB(0, 200, 0), kPartOverlay);
    s->flags |= kStoreProjectionOld;
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const std::vector<int32_t> order = DrawOrder();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[4], high);
    EXPECT_EQ(order[5], low);
}

TEST_F(HiddenFaces, ThreeFacesOverlappingInARingAreAllEmitted) {
    StickEye();
    // A triangle of sticks in the view: each stick is near at its start and far at its end,
    // where it passes under the start of the next.
    const double v0u = -3000, v0v = -1500, v1u = 3000, v1v = -1500, v2u = 0, v2v = 3700;
    AddEntry();
    const int a = AddFace(ViewStick(v0u, v0v, v1u, v1v, 8000, 10000));
    AddEntry();
    const int b = AddFace(ViewStick(v1u, v1v, v2u, v2v, 8000, 10000));
    AddEntry();
    const int c = AddFace(ViewStick(v2u, v2v, v0u, v0v, 8000, 10000));
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    const auto graph = Graph();
    ASSERT_EQ(graph.size(), 3u);
    // b lies in front of a, c in front of b and a in front of c.
    EXPECT_EQ(graph[a], std::vector<int32_t>{b});
    EXPECT_EQ(graph[b], std::vector<int32_t>{c});
    EXPECT_EQ(graph[c], std::vector<int32_t>{a});
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    std::vector<int32_t> order = DrawOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{a, b, c}));
}

// Two sticks crossing at right angles, one tilting in depth along x, the other along z: no
// plane test decides them, only the depths sampled where they overlap.
TEST_F(HiddenFaces, OverlapsOfAtMostFortyViewUnitsGiveNoOrder) {
    struct Case {
        const char* name;
        int overlap; // view units of each stick under the other, in both directions
        bool ordered;
    };
    const Case cases[] = {
        {"overlap of 30", 30, false},
        {"overlap of 300", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        StickEye();
        AddEntry();
        // Along u from -3000 to the overlap, v -300 .. 300, depth 8000 .. 9000.
        const int a = AddFace(ViewStick(-3000, 0, c.overlap, 0, 8000, 9000, 300, 0));
        AddEntry();
        // Along v from just under a's top edge upwards, u 0 .. 600, depth 8200 .. 10000.
        const int b = AddFace(ViewStick(300, 300 - c.overlap, 300, 6000, 8200, 10000, 300, 0));
        ASSERT_EQ(s->Observe(0, nullptr), 1);
        const auto graph = Graph();
        ASSERT_EQ(graph.size(), 2u);
        EXPECT_EQ(graph[a].size() + graph[b].size(), c.ordered ? 1u : 0u);
        if (c.ordered) {
            // At the crossing a lies at about 8950, b at about 8250: b is in front.
            EXPECT_EQ(graph[a], std::vector<int32_t>{b});
        }
    }
}

// Two faces of one tilted plane, overlapping: no plane test and no sampled depth decides.
TEST_F(HiddenFaces, CoplanarOverlappingFacesGetNoOrder) {
    StickEye();
    auto onPlane = [](int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
        // The plane y = 5000 + x, wound to face the eye.
        Points3D q{P(x0, 5000 + x0, z0), P(x1, 5000 + x1, z0), P(x1, 5000 + x1, z1),
                   P(x0, 5000 + x0, z1)};
        if (e3d::FaceNormal(q, 0).y < 0) std::reverse(q.begin(), q.end());
        return q;
    };
    AddEntry();
    const int a = AddFace(onPlane(-1000, 500, 750, 950));
    AddEntry();
    const int b = AddFace(onPlane(-500, 1000, 700, 1000));
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    const auto graph = Graph();
    ASSERT_EQ(graph.size(), 2u);
    EXPECT_TRUE(graph[a].empty());
    EXPECT_TRUE(graph[b].empty());
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    EXPECT_EQ(DrawOrder().size(), 2u);
}

TEST_F(HiddenFaces, AnElevationOrdersByTheDepthsOfItsFrame) {
    s->flags |= kStoreParallel;
    OBSERVER& o = s->elevation;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flags = kObserverElevation;
    o.frame[0] = P(-3000, -1000, -1000);
    o.frame[1] = P(3000, -1000, -1000);
    o.frame[2] = P(-3000, 9000, -1000);
    o.frame[3] = P(-3000, -1000, 4000);
    o.Update();
    // The crossing sticks: planes undecided, sampled in camera axes.
    AddEntry();
    const int a = AddFace(Stick(-1000, 850, 200, 850, 4000, 5000, 100, 0));
    AddEntry();
    const int b = AddFace(Stick(100, 650, 100, 3000, 4200, 6000, 100, 0));
    // And two boxes one behind the other, decided by their depth ranges.
    const int nearBox = AddBox(P(-2500, 0, 0), P(-1500, 1000, 1000));
    const int farBox = AddBox(P(-2500, 2000, 0), P(-1500, 3000, 1000));
    s->flags |= kStoreProjectionOld;
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const std::vector<int32_t> order = DrawOrder();
    EXPECT_LT(Position(order, a), Position(order, b));
    // Only the front faces face the elevation's eye.
    const int nearFront = (nearBox - 2) * 6 + 2 + 2, farFront = (farBox - 2) * 6 + 2 + 2;
    ASSERT_GE(Position(order, nearFront), 0);
    ASSERT_GE(Position(order, farFront), 0);
    EXPECT_LT(Position(order, farFront), Position(order, nearFront));
}

// Rows of kitchen units seen from a corner: many faces share a rear part, so the pair lists
// are long and their sort matters. Every pair that the depth ranges alone decide must be
// linked, and the painter's order must keep every link of this cycle-free scene.
TEST_F(HiddenFaces, EveryPairDecidedByDepthIsLinkedAndTheOrderKeepsEveryLink) {
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i)
            AddBox(P(i * 600, row * 1800, 0), P(i * 600 + 600, row * 1800 + 580, 720),
                   RGB(40 * i, 60 * row, 100));
    ASSERT_NO_FATAL_FAILURE(LookFrom(P(-2500, -4000, 1650), -geom::kPi / 8, -0.15));
    const auto graph = Graph();
    const int n = s->parts.items.count;
    ASSERT_EQ(int(graph.size()), n);
    auto outline = [&](int p) {
        const int g = static_cast<const INDEX*>(s->layer0.clusters.UseItems())[p].first;
        int32_t count = 0;
        const auto* pts = static_cast<const POINT2D*>(s->points0.UseCluster(g, &count));
        return std::vector<POINT2D>(pts, pts + count);
    };
    int decided = 0;
    for (int r = 0; r < n; ++r) {
        const ENTRY3DPART a = Part(r);
        if (a.flags & kPartNotSorted) continue;
        for (int q = 0; q < n; ++q) {
            const ENTRY3DPART b = Part(q);
            if (q == r || (b.flags & kPartNotSorted)) continue;
            if (!(a.bounds[0] < b.bounds[3] && b.bounds[0] < a.bounds[3] &&
                  a.bounds[1] < b.bounds[4] && b.bounds[1] < a.bounds[4]))
                continue;
            if (!(a.bounds[5] <= b.bounds[2] && b.bounds[2] != b.bounds[5])) continue;
            const std::vector<POINT2D> oa = outline(r), ob = outline(q);
            if (!POINT2D::Polygon_Interference(oa.data(), int(oa.size()), ob.data(), int(ob.size()),
                                               0))
                continue;
            // Decided at the first test unless q comes first and its own test decided.
            const bool linked = std::count(graph[q].begin(), graph[q].end(), r) == 1;
            const bool reverse = std::count(graph[r].begin(), graph[r].end(), q) == 1;
            EXPECT_TRUE(linked || (q < r && reverse)) << r << " before " << q;
            decided += linked;
        }
    }
    EXPECT_GT(decided, 50);
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const std::vector<int32_t> order = DrawOrder();
    int links = 0;
    for (int p = 0; p < n; ++p)
        for (int32_t f : graph[p]) {
            ++links;
            EXPECT_LT(Position(order, p), Position(order, f)) << p << " behind " << f;
        }
    EXPECT_GT(links, decided - 1);
}

TEST(HiddenFaceProgress, TheProgressTextIsInTheEnginesStringTable) {
    const char* text = orvex::EngineString(311);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Faces cachées : face %ld / %ld");
}

int g_polls = 0;
int CancelAlways() {
    ++g_polls;
    return 1;
}

TEST_F(TwoBoxes, ACancelledSortStaysOutOfDateAndTheNextOneStartsAgain) {
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const std::vector<int32_t> complete = DrawOrder();
    g_polls = 0;
    EXPECT_EQ(orvex::SortHiddenFaces(s, 0, CancelAlways), 0);
    EXPECT_GT(g_polls, 0);
    EXPECT_NE(+s->flags & kStoreOrderOld, 0);
    EXPECT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    EXPECT_EQ(+s->flags & kStoreOrderOld, 0);
    EXPECT_EQ(DrawOrder(), complete);
}

// A camera of field 0, as a damaged file can give, puts the image plane at infinity: the sort
// still ends, every part drawn at most once.
TEST_F(TwoBoxes, ACameraWithoutFieldStillSorts) {
    s->perspective.field = 0;
    s->flags |= kStoreProjectionOld;
    EXPECT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    std::vector<int32_t> order = DrawOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
}

// Failures at every allocation of the sort in turn: each gives 0 with the order marked out
// of date, and a later call completes.
TEST_F(TwoBoxes, AFailedAllocationLeavesTheOrderOutOfDate) {
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const std::vector<int32_t> complete = DrawOrder();
    int failures = 0;
    for (int skip = 0; skip < 60; ++skip) {
        platform::HeapInjectFailures(skip, -1);
        const int r = orvex::SortHiddenFaces(s, 0, nullptr);
        platform::HeapClearFailures();
        if (r == 0) {
            ++failures;
            EXPECT_NE(+s->flags & kStoreOrderOld, 0) << skip;
        } else {
            EXPECT_EQ(+s->flags & kStoreOrderOld, 0) << skip;
            EXPECT_EQ(DrawOrder(), complete) << skip;
        }
        for (int i = 0; i < s->parts.items.count; ++i)
            ASSERT_EQ(PartFlags(i) & (kPartHasFront | kPartEmitted), 0) << skip << " " << i;
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    EXPECT_EQ(DrawOrder(), complete);
}

TEST_F(TwoBoxes, EntryViewBoundsSpanTheirPartsAndEmptyEntriesStayEmpty) {
    AddEntry();
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    LIST bounds;
    bounds.Create(4, int(sizeof(ENTRY3DVIEWBOUNDS)));
    ASSERT_EQ(orvex::GetEntries3DViewBounds(s, &bounds), 1);
    ASSERT_EQ(+bounds.count, 3);
    ENTRY3DVIEWBOUNDS b[3];
    std::memcpy(b, bounds.UseItems(), sizeof b);
    for (int e = 0; e < 2; ++e) {
        ENTRY3DVIEWBOUNDS want{INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN};
        for (int p = e * 6; p < e * 6 + 6; ++p) {
            const ENTRY3DPART part = Part(p);
            want.minX = std::min(want.minX, part.bounds[0]);
            want.maxDepth = std::max(want.maxDepth, part.bounds[5]);
        }
        EXPECT_EQ(+b[e].minX, want.minX) << e;
        EXPECT_EQ(+b[e].maxDepth, want.maxDepth) << e;
    }
    // Depths are camera-axes y: here the scene's y.
    EXPECT_EQ(+b[0].minDepth, 0);
    EXPECT_EQ(+b[1].maxDepth, 3000);
    EXPECT_EQ(+b[2].minX, INT_MAX);
    EXPECT_EQ(+b[2].maxDepth, INT_MIN);
    bounds.Destroy();
}

} // namespace

namespace {

// Random graphs: sparse and dense, acyclic and full of cycles (rings, self links, repeated
// links), parts left out of the order, nearest depths with many ties.
TEST(HiddenFaceOrder, OnePassGivesTheSweptOrderOnRandomGraphs) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const int n = 1 + int(random() % (seed % 10 == 0 ? 400 : 40));
        const int density = 1 + int(random() % 4);
        const bool acyclic = random() % 2 == 0;
        std::vector<std::vector<int32_t>> fronts(size_t(n) - random() % 2 * (n / 3));
        std::vector<bool> sorted(static_cast<size_t>(n));
        std::vector<int32_t> nearest(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) {
            sorted[size_t(p)] = random() % 10 != 0;
            nearest[size_t(p)] = int32_t(random() % 8);
        }
        for (int p = 0; p < int(fronts.size()); ++p) {
            const int links = int(random() % unsigned(density * 2 + 1));
            for (int k = 0; k < links; ++k) {
                int32_t f = int32_t(random() % unsigned(n));
                if (acyclic && f <= p && random() % 16 != 0) continue;
                if (!sorted[size_t(f)] && random() % 2) continue;
                fronts[size_t(p)].push_back(f);
            }
        }
        ASSERT_EQ(OnePassOrder(fronts, sorted, nearest), SweptOrder(fronts, sorted, nearest))
            << "seed " << seed << ", " << n << " parts";
    }
}

// A cycle is broken at its nearest part, wherever the walk into it stops: that part is drawn
// over the others of the cycle (emitted first). Part 3, nearest of all and behind part 0,
// starts the walk, which goes round the cycle 0 -> 1 -> 2 and stops on 0; the part emitted
// is 1, the nearest of the three, in every order of their depths.
TEST(HiddenFaceOrder, ACycleIsBrokenAtItsNearestPart) {
    const std::vector<std::vector<int32_t>> fronts = {{1}, {2}, {0}, {0}};
    const std::vector<bool> sorted(4, true);
    struct Case {
        std::vector<int32_t> nearest;
        int32_t first;
    };
    const Case cases[] = {
        {{30, 10, 20, 0}, 1}, {{10, 30, 20, 0}, 0}, {{30, 20, 10, 0}, 2}, {{20, 20, 20, 0}, 0}};
    for (const Case& c : cases) {
        const std::vector<int32_t> order = OnePassOrder(fronts, sorted, c.nearest);
        ASSERT_EQ(order.size(), 4u);
        EXPECT_EQ(order[0], c.first) << c.nearest[0] << " " << c.nearest[1] << " " << c.nearest[2];
        EXPECT_EQ(order, SweptOrder(fronts, sorted, c.nearest));
    }
}

// Boxes of a kitchen laid at random (many of them piercing others, so that the graph has
// cycles) seen from random eyes: the store's order is the swept order of its own graph.
TEST_F(HiddenFaces, TheStoreOrderIsTheSweptOrderOfItsGraph) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        std::mt19937 random(seed);
        const int boxes = 20 + int(random() % 60);
        for (int b = 0; b < boxes; ++b) {
            const int32_t x = int32_t(random() % 6000) - 3000, y = int32_t(random() % 6000);
            const int32_t z = int32_t(random() % 2000);
            const int32_t w = 100 + int32_t(random() % 1500), d = 100 + int32_t(random() % 900);
            const int32_t h = 50 + int32_t(random() % 900);
            AddBox(P(x, y, z), P(x + w, y + d, z + h), RGB(random() % 256, 90, 90));
        }
        const double h = (double(random() % 100) / 100 - 0.5) * geom::kPi / 2;
        ASSERT_NO_FATAL_FAILURE(LookFrom(P(int32_t(random() % 2000) - 1000, -5000, 1500), h, -0.2));
        const auto graph = Graph();
        const int n = s->parts.items.count;
        std::vector<bool> sorted(static_cast<size_t>(n));
        std::vector<int32_t> nearest(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) {
            sorted[size_t(p)] = !(PartFlags(p) & kPartNotPending);
            nearest[size_t(p)] = Part(p).bounds[2];
        }
        std::vector<int32_t> expected = SweptOrder(graph, sorted, nearest);
        std::reverse(expected.begin(), expected.end());
        for (int p = n - 1; p >= 0; --p)
            if (PartFlags(p) & kPartOverlay) expected.push_back(p);
        ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
        EXPECT_EQ(DrawOrder(), expected);
    }
}

} // namespace
