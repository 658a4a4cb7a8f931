// Projection of the 3D store: faces classified for the eye (back faces, two-sided faces seen
// from behind, edge-on faces, billboards), clipped by the camera's planes, and the 2D
// clusters every class of primitive receives.
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/base/vlist.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_system.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

// A square face 1000 wide in the plane y = y0, wound so that its normal is +y (seen from the
// front by an eye at smaller y), or -y when flipped.
Points3D SquareAtY(int32_t y0, bool flipped = false, int32_t x0 = -500, int32_t z0 = 0) {
    Points3D f{P(x0, y0, z0), P(x0, y0, z0 + 1000), P(x0 + 1000, y0, z0 + 1000),
               P(x0 + 1000, y0, z0)};
    if (flipped) std::reverse(f.begin(), f.end());
    return f;
}

class Projection : public e3d::Store3DTest {
  protected:
    // The projected points of a primitive of the store (its global layer-0 index).
    std::vector<POINT2D> Points2D(int primitive) const {
        std::vector<POINT2D> out;
        if (primitive >= s->points0.clusters.count) return out;
        int32_t n = 0;
        const auto* p = static_cast<const POINT2D*>(s->points0.UseCluster(primitive, &n));
        for (int i = 0; p && i < n; ++i)
            out.push_back(p[i]);
        return out;
    }
    // The global layer-0 index of the first primitive of a store entry.
    int FirstPrimitive(int entry) const {
        return static_cast<const INDEX*>(s->layer0.clusters.UseItems())[entry].first;
    }
    // The 3D points of the first primitive of a store entry.
    const POINT3D* Points3DOf(int entry, int* n) const {
        int32_t count = 0;
        const auto* p =
            static_cast<const POINT3D*>(s->points3D0.UseCluster(FirstPrimitive(entry), &count));
        *n = count;
        return p;
    }
    uint8_t StateBits(int entry) const {
        return static_cast<const ENTRYSTATE*>(s->states.UseItem(entry))->bits;
    }
};

TEST_F(Projection, AStoreWithoutEntriesObservesToAnEmptyOrder) {
    LookAlongY(0, -4000, 500);
    EXPECT_EQ(s->Observe(0, nullptr), 1);
    EXPECT_TRUE(DrawOrder().empty());
    EXPECT_EQ(+s->points0.clusters.count, 0);
}

// How a single face is classified for an eye at (0, -4000, 500) looking along +y.
TEST_F(Projection, FacesAreClassifiedByTheSideTheEyeSeesThemFrom) {
    struct Case {
        const char* name;
        Points3D pts;
        int32_t flags;
        int32_t set;   // flags the projection must set
        int32_t clear; // flags it must not set
    };
    const Points3D edgeOn{P(0, 1000, 0), P(0, 1000, 1000), P(0, 2000, 1000), P(0, 2000, 0)};
    const std::vector<Case> cases = {
        {"two points", {P(0, 1000, 0), P(100, 1000, 0)}, 0, kPartBackFace, kPartBackOfTwoSided},
        {"two points, two-sided",
         {P(0, 1000, 0), P(100, 1000, 0)},
         kPartTwoSided,
         kPartBackFace,
         kPartBackOfTwoSided},
        {"seen from its front", SquareAtY(1000), 0, 0, kPartBackFace | kPartBackOfTwoSided},
        {"one-sided from behind", SquareAtY(1000, true), 0, kPartBackFace, kPartBackOfTwoSided},
        {"two-sided from behind", SquareAtY(1000, true), kPartTwoSided, kPartBackOfTwoSided,
         kPartBackFace},
        {"two-sided from its front", SquareAtY(1000), kPartTwoSided, 0,
         kPartBackFace | kPartBackOfTwoSided},
        {"one-sided edge-on", edgeOn, 0, kPartBackFace, kPartBackOfTwoSided},
        {"two-sided edge-on", edgeOn, kPartTwoSided, kPartBackFace, kPartBackOfTwoSided},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        AddEntry();
        // Stale classification flags are replaced, not kept.
        const int part = AddFace(c.pts, RGB(200, 40, 40), c.flags | kPartBackOfTwoSided);
        LookAlongY(0, -4000, 500);
        ASSERT_EQ(s->Observe(0, nullptr), 1);
        EXPECT_EQ(PartFlags(part) & c.set, c.set);
        EXPECT_EQ(PartFlags(part) & c.clear, 0);
        EXPECT_EQ(Points2D(FirstPrimitive(part)).size(), c.pts.size());
    }
}

TEST_F(Projection, ATwoSidedFaceSeenFromBehindHasItsOutlineReversed) {
    AddEntry();
    const int oneSided = AddFace(SquareAtY(1000, true));
    AddEntry();
    const int twoSided = AddFace(SquareAtY(1000, true), RGB(200, 40, 40), kPartTwoSided);
    LookAlongY(0, -4000, 500);
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    std::vector<POINT2D> a = Points2D(FirstPrimitive(oneSided));
    const std::vector<POINT2D> b = Points2D(FirstPrimitive(twoSided));
    ASSERT_EQ(a.size(), 4u);
    std::reverse(a.begin(), a.end());
    EXPECT_EQ(a, b);
    // The perspective of the square at depth 5000: 16000 / tan(30 degrees) / 5000 per unit.
    const double scale = 16000.0 / std::tan(geom::kPi / 6) / 5000.0;
    // Its first point (500, 1000, 0) comes last once reversed.
    EXPECT_NEAR(+b[0].x, -500 * scale, 1.0);
    EXPECT_NEAR(+b[3].x, 500 * scale, 1.0);
    // The part's view bounds and depth range.
    const ENTRY3DPART part = Part(twoSided);
    EXPECT_NEAR(+part.bounds[0], -500 * scale, 1.0);
    EXPECT_NEAR(+part.bounds[4], 500 * scale, 1.0);
    // Depth is the camera-axes y, here the scene's y.
    EXPECT_EQ(+part.bounds[2], 1000);
    EXPECT_EQ(+part.bounds[5], 1000);
    EXPECT_EQ(+s->flags & (kStoreOrderOld | kStoreShadowProjectionOld),
              kStoreOrderOld | kStoreShadowProjectionOld);
}

TEST_F(Projection, FacesCutOrOutsideTheClippingPlanesAreMarked) {
    struct Case {
        const char* name;
        Points3D pts;
        int32_t partFlags;
        int32_t expected; // of 0x200 and 0x400
        bool hidden;      // entry state 0x10
    };
    const std::vector<Case> cases = {
        {"inside", SquareAtY(1000), 0, 0, false},
        // Reaches from far left of the field into it.
        {"cut by the left plane", SquareAtY(1000, false, -3500), 0, kPartClipped, false},
        {"wholly left of the field", SquareAtY(1000, false, -60000), 0, kPartOutside, true},
        {"behind the eye", SquareAtY(-9000), 0, kPartOutside, true},
        {"elevation-only in a perspective", SquareAtY(1000), kPartElevationOnly, kPartOutside,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        AddEntry();
        const int part = AddFace(c.pts, RGB(200, 40, 40), c.partFlags | kPartClipped);
        LookAlongY(0, -4000, 500);
        ASSERT_EQ(s->Observe(0, nullptr), 1);
        EXPECT_EQ(PartFlags(part) & (kPartClipped | kPartOutside), c.expected);
        EXPECT_EQ((StateBits(part) & kEntryHidden) != 0, c.hidden);
        const std::vector<POINT2D> pts = Points2D(FirstPrimitive(part));
        if (c.expected == kPartClipped) {
            // The cut outline reaches the left edge of the view, 16000 units from the centre.
            int32_t minX = INT_MAX;
            for (const POINT2D& p : pts)
                minX = std::min(minX, p.x);
            EXPECT_NEAR(minX, -16000, 2);
        }
    }
}

TEST_F(Projection, AnElevationProjectsAlongItsFrameWithoutPerspective) {
    s->flags |= kStoreParallel;
    OBSERVER& o = s->elevation;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flags = kObserverElevation;
    // The frame spans x -1000 .. 1000, depth 0 .. 5000, height 0 .. 2500, looking along +y.
    o.frame[0] = P(-1000, 0, 0);
    o.frame[1] = P(1000, 0, 0);
    o.frame[2] = P(-1000, 5000, 0);
    o.frame[3] = P(-1000, 0, 2500);
    o.Update();
    AddEntry();
    const int front = AddFace(SquareAtY(1000));
    const int back = AddFace(SquareAtY(3000, true));
    // Only in an elevation: never clipped, never outside.
    const int only = AddFace(SquareAtY(2000), RGB(1, 2, 3), kPartElevationOnly | kPartOutside);
    s->flags |= kStoreProjectionOld;
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    EXPECT_EQ(PartFlags(front) & kPartBackFace, 0);
    EXPECT_NE(PartFlags(back) & kPartBackFace, 0);
    EXPECT_EQ(PartFlags(only) & (kPartOutside | kPartClipped), 0);
    // Parallel: the same square at two depths has the same outline, the frame's middle at 0.
    const std::vector<POINT2D> a = Points2D(FirstPrimitive(front));
    const std::vector<POINT2D> b = Points2D(FirstPrimitive(only));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], (POINT2D{-500, 0 - 1250}));
    EXPECT_EQ(a[2], (POINT2D{500, 1000 - 1250}));
}

// A dimension chain keeps every span through the projection, in an elevation and in a
// perspective: the view record holds the count and each of the lengths, the last included,
// and the elevation drawn writes each span's length.
TEST_F(Projection, ADimensionChainKeepsEverySpanInTheView) {
    const std::vector<int32_t> spans = {600, 600, 800, 600, 300, 600};
    const POINT3D position = P(-1750, 1000, 900);
    const POINT3D size = P(3500, 0, 200);
    const double a = 0.0, b = 0.0;
    for (const bool elevation : {true, false}) {
        SCOPED_TRACE(elevation ? "elevation" : "perspective");
        ASSERT_EQ(orvex::SetShapeEntry3D(s, 0,
                                         {.shapeType = 2,
                                          .position = &position,
                                          .size = &size,
                                          .angle = &a,
                                          .secondAngle = &b,
                                          .text = spans.data(),
                                          .count = int(spans.size())}),
                  1);
        if (elevation) {
            s->flags |= kStoreParallel;
            OBSERVER& o = s->elevation;
            std::memset(static_cast<void*>(&o), 0, sizeof o);
            o.flags = kObserverElevation;
            o.frame[0] = P(-2000, 0, 0);
            o.frame[1] = P(2000, 0, 0);
            o.frame[2] = P(-2000, 5000, 0);
            o.frame[3] = P(-2000, 0, 2500);
            o.Update();
            s->flags |= kStoreProjectionOld;
        } else {
            LookAlongY(0, -4000, 500);
        }
        ASSERT_EQ(s->Observe(0, nullptr), 1);
        int32_t first = 0, total = 0;
        ASSERT_EQ(s->GetEntry3DSpan(0, 1, &first, &total), 1);
        const std::vector<POINT2D> view = Points2D(FirstPrimitive(first) + 1);
        ASSERT_GE(view.size() * sizeof(POINT2D), 4 * sizeof(POINT2D) + 4 + 4 * spans.size());
        int32_t values[7] = {};
        std::memcpy(values, &view[4], sizeof values);
        EXPECT_EQ(values[0], int32_t(spans.size()));
        EXPECT_EQ(std::vector<int32_t>(values + 1, values + 7), spans);

        if (!elevation) continue;
        // Drawn, the chain writes one text per span, the last one included.
        ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
        const auto records = drawtest::RecordDrawing([&](HDC dc) {
            orvex::DrawEntries(s, dc, 0, nullptr, nullptr, 0, nullptr, nullptr,
                               kDrawColour | kDrawLayer0 | kDrawByOrder, 0, 0, nullptr, -1,
                               nullptr);
        });
        std::vector<std::string> texts;
        for (const auto& r : drawtest::OfFunction(records, META_TEXTOUT)) {
            std::string t;
            for (int i = 0; i < r.params[0]; ++i)
                t += char(uint16_t(r.params[size_t(1 + i / 2)]) >> (8 * (i % 2)));
            texts.push_back(t);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"600", "600", "800", "600", "300", "600"}));
    }
}

// The shadow pass's elevation (observer flag 0x80) is not clipped: faces outside its frame
// keep their points and stay shown.
TEST_F(Projection, AnElevationWithoutClippingKeepsFacesOutsideItsFrame) {
    for (const bool noClipping : {false, true}) {
        SCOPED_TRACE(noClipping ? "no clipping" : "clipping");
        s->Clear();
        s->flags |= kStoreParallel;
        OBSERVER& o = s->elevation;
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.flags = kObserverElevation | (noClipping ? kObserverNoClipping : 0);
        o.frame[0] = P(-1000, 0, 0);
        o.frame[1] = P(1000, 0, 0);
        o.frame[2] = P(-1000, 5000, 0);
        o.frame[3] = P(-1000, 0, 2500);
        o.Update();
        AddEntry();
        const int outside = AddFace(SquareAtY(1000, false, 5000));
        s->flags |= kStoreProjectionOld;
        ASSERT_EQ(s->Observe(0, nullptr), 1);
        EXPECT_EQ((PartFlags(outside) & kPartOutside) != 0, !noClipping);
        EXPECT_EQ((StateBits(outside) & kEntryHidden) != 0, !noClipping);
        EXPECT_EQ(Points2D(FirstPrimitive(outside)).size(), 4u);
    }
}

TEST_F(Projection, ABillboardTurnsToFaceTheEye) {
    AddEntry();
    // A panel in the plane x = 1000 facing +x: edge-on to an eye looking along +y.
    const Points3D panel{P(1000, 1500, 0), P(1000, 2500, 0), P(1000, 2500, 1000),
                         P(1000, 1500, 1000)};
    const int part = AddFace(panel, RGB(200, 40, 40), kPartBillboard);
    ASSERT_GT(+Part(part).normal.x, 0.99);
    LookAlongY(0, -4000, 500);
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    const ENTRY3DPART turned = Part(part);
    EXPECT_NEAR(std::fabs(turned.normal.y), 1.0, 1e-9);
    EXPECT_EQ(+turned.flags & kPartBackFace, 0) << "seen from its front";
    int n = 0;
    const POINT3D* pts = Points3DOf(part, &n);
    ASSERT_EQ(n, 4);
    // Turned about its centre (1000, 2000): all its points in the plane y = 2000.
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(+pts[i].y, 2000, 1) << i;
        EXPECT_NEAR(std::abs(pts[i].x - 1000), 500, 1) << i;
    }
    // A second projection keeps it facing the eye.
    s->flags |= kStoreProjectionOld;
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    EXPECT_NEAR(std::fabs(Part(part).normal.y), 1.0, 1e-9);
    EXPECT_NEAR(Points3DOf(part, &n)[0].y, 2000, 1);
}

// Every class of primitive gets its own 2D cluster.
TEST_F(Projection, EveryClassOfPrimitiveGetsItsTwoDimensionalCluster) {
    AddEntry();
    const int part = AddFace(SquareAtY(1000));
    // A text at (100, 1000, 200) with its sizes, and its characters from slot 5.
    Points3D text(8, P(0, 0, 0));
    text[0] = P(100, 1000, 200);
    text[1] = P(11, 12, 13);
    text[2] = P(21, 22, 23);
    text[3] = P(31, 32, 33);
    text[4] = P(41, 42, 43);
    const char kText[] = "Evier inox";
    std::memcpy(&text[5], kText, sizeof kText);
    DRAWPRIM d = e3d::FacePrimitive(RGB(0, 0, 0), primkind::kTextBox);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, text.data(), int(text.size())), 1);
    // A point list of three points.
    const Points3D list{P(1, 2, 3), P(4, 5, 6), P(7, 8, 9)};
    d = e3d::FacePrimitive(RGB(0, 0, 0), primkind::kHandle);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, list.data(), 3), 1);
    // A dimension.
    d = e3d::FacePrimitive(RGB(0, 0, 0), primkind::kAngleDimension);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, list.data(), 3), 1);
    // A decor face of type 42 whose fourth slot carries data.
    const Points3D decor{P(-500, 1000, 0), P(-500, 1000, 1000), P(500, 1000, 1000), P(77, 88, 99),
                         P(0, 0, 0)};
    d = e3d::FacePrimitive(RGB(0, 0, 0), primkind::kDecorFrame);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, decor.data(), 5), 1);

    LookAlongY(0, -4000, 500);
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    const int g = FirstPrimitive(part);
    EXPECT_EQ(Points2D(g).size(), 4u);
    // Text: its position relative to the eye in camera axes, its slots, then its characters.
    const std::vector<POINT2D> t = Points2D(g + 1);
    ASSERT_EQ(t.size(), size_t(std::strlen(kText) / 8 + 5));
    EXPECT_EQ(t[0], (POINT2D{100, 200 - 500}));
    EXPECT_EQ(t[1], (POINT2D{11, 13}));
    EXPECT_EQ(t[2], (POINT2D{31, 32}));
    EXPECT_EQ(t[3], (POINT2D{41, 42}));
    EXPECT_STREQ(reinterpret_cast<const char*>(&t[4]), kText);
    // Point list: a copy of its 14-byte points in 8-byte slots.
    const std::vector<POINT2D> l = Points2D(g + 2);
    ASSERT_EQ(l.size(), size_t((3 * 14 - 1) / 8 + 1));
    EXPECT_EQ(std::memcmp(l.data(), list.data(), 3 * 14), 0);
    // Dimension: nothing to draw in this view.
    EXPECT_TRUE(Points2D(g + 3).empty());
    // Decor face: projected, and the part marked for its decor.
    EXPECT_EQ(Points2D(g + 4).size(), 5u);
    EXPECT_NE(PartFlags(part) & kPartDecorToBuild, 0);
    // The 3D points of the store are left as they were.
    int n = 0;
    const POINT3D* pts = Points3DOf(part, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[0], P(-500, 1000, 0));
}

TEST_F(Projection, ASignHidesItsEntryInThisView) {
    AddEntry();
    const int part = AddFace(SquareAtY(1000));
    const Points3D sign{P(0, 1000, 0), P(100, 1000, 0)};
    const DRAWPRIM d = e3d::FacePrimitive(RGB(0, 0, 0), primkind::kPointLight);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, sign.data(), 2), 1);
    LookAlongY(0, -4000, 500);
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    EXPECT_NE(StateBits(part) & kEntryHidden, 0);
    EXPECT_TRUE(Points2D(FirstPrimitive(part) + 1).empty());
}

TEST_F(Projection, OutlinesAreDrawnOnTheDcOfShownEntriesOnly) {
    AddEntry();
    const int shown = AddFace(SquareAtY(1000));
    AddEntry();
    const int hidden = AddFace(SquareAtY(2000, false, -200));
    ASSERT_EQ(s->SetEntriesStateBits(hidden, 1, kEntryNotShown, 1), 1);
    LookAlongY(0, -4000, 500);
    int result = 0;
    const auto records = drawtest::RecordDrawing([&](HDC dc) { result = s->Observe(dc, nullptr); });
    EXPECT_EQ(result, 1);
    std::vector<drawtest::Points> outlines = drawtest::AllPoints(records, META_POLYLINE);
    for (const auto& p : drawtest::AllPoints(records, META_POLYGON))
        outlines.push_back(p);
    ASSERT_EQ(outlines.size(), 1u);
    const std::vector<POINT2D> pts = Points2D(FirstPrimitive(shown));
    ASSERT_FALSE(outlines[0].empty());
    EXPECT_EQ(outlines[0][0].x, pts[0].x);
    EXPECT_EQ(outlines[0][0].y, pts[0].y);
}

int g_polls = 0;
int CancelAtSecondPoll() {
    return ++g_polls >= 2 ? 1 : 0;
}

TEST_F(Projection, ACancelledProjectionStaysOutOfDate) {
    AddBox(P(-500, 1000, 0), P(500, 2000, 1000));
    LookAlongY(0, -4000, 500);
    g_polls = 0;
    EXPECT_EQ(s->Observe(0, CancelAtSecondPoll), 0);
    EXPECT_NE(+s->flags & kStoreProjectionOld, 0);
    // Any range then projects the whole store.
    g_polls = 0;
    EXPECT_EQ(s->ProjectEntries3D(0, 0, 7, 0, nullptr), 1);
    EXPECT_EQ(+s->flags & kStoreProjectionOld, 0);
    EXPECT_EQ(+s->points0.clusters.count, 6);
    EXPECT_EQ(s->ProjectEntries3D(0, 0, 7, 0, nullptr), 1) << "nothing to do";
}

TEST_F(Projection, AFailedAllocationReturnsZeroAndLeavesNothingBehind) {
    AddBox(P(-500, 1000, 0), P(500, 2000, 1000));
    LookAlongY(0, -4000, 500);
    bool sawFailure = false;
    for (int skip = 0; skip < 40; ++skip) {
        s->flags |= kStoreProjectionOld;
        platform::HeapInjectFailures(skip, -1);
        const int r = s->Observe(0, nullptr);
        platform::HeapClearFailures();
        if (r == 0) {
            sawFailure = true;
            EXPECT_NE(+s->flags & kStoreProjectionOld, 0) << skip;
        }
    }
    EXPECT_TRUE(sawFailure);
    s->flags |= kStoreProjectionOld;
    EXPECT_EQ(s->Observe(0, nullptr), 1);
}

} // namespace
