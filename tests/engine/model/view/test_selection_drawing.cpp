// A selection's marks in a view: the handles of the selected and the active objects and the
// frame of a dragged selection in plan, elevation and perspective, drawn on a memory DC.
#include "tests/engine/model/edit/snapping_fixture.h"

#include "engine/base/list.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/model/view/selection_drawing.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/real_entries.h"

#include <cmath>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Handles

// A plan canvas: one pixel per 10 units, logical (0, 0) at the bottom-left pixel.
class SnappingHandles : public SnappingScene {
  protected:
    static constexpr int kW = 100, kH = 80;
    void Plan(gditest::Canvas& c) {
        SetMapMode(c.dc, MM_ANISOTROPIC);
        SetWindowExtEx(c.dc, 10, 10, nullptr);
        SetViewportExtEx(c.dc, 1, -1, nullptr);
        SetViewportOrgEx(c.dc, 0, c.height - 1, nullptr);
    }
    std::vector<POINT2D> MarkPoints(int mask, HDC dc) {
        LIST points;
        points.Create(39, sizeof(POINT2D));
        orvex::GetSelectionMarkPoints(s, mask, &points, dc);
        const auto* p = static_cast<const POINT2D*>(points.UseItems());
        std::vector<POINT2D> out(p, p + points.count);
        points.Destroy();
        return out;
    }
    // The device pixel of a logical point of the plan canvas.
    static int Col(int32_t x) { return x / 10; }
    static int Row(int32_t y) { return kH - 1 - y / 10; }
};

TEST_F(SnappingHandles, SelectedObjectsGetFilledHandlesAtTheirCorners) {
    Add(200, 200, 300, 200, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    Add(600, 300, 100, 100, 0, 800); // not selected
    gditest::Canvas c(kW, kH);
    Plan(c);
    EXPECT_EQ(orvex::DrawSelection(s, kObjSelected, c.dc), 4);
    // A filled 7-pixel square on each corner, nothing else.
    EXPECT_EQ(c.Count(gditest::kBlack), 4 * 49);
    for (const POINT2D corner :
         {POINT2D{200, 200}, POINT2D{500, 200}, POINT2D{500, 400}, POINT2D{200, 400}}) {
        EXPECT_EQ(c.At(Col(corner.x), Row(corner.y)), gditest::kBlack) << Text(corner);
        EXPECT_EQ(c.At(Col(corner.x) + 3, Row(corner.y) + 3), gditest::kBlack) << Text(corner);
    }
    EXPECT_EQ(c.At(Col(600), Row(300)), gditest::kWhite);
    // Drawing again inverts them back.
    orvex::DrawSelection(s, kObjSelected, c.dc);
    EXPECT_EQ(c.Count(gditest::kWhite), kW * kH);
    // A mask that holds nothing draws nothing.
    EXPECT_EQ(orvex::DrawSelection(s, kObjWorkMark, c.dc), 0);
    EXPECT_EQ(c.Count(gditest::kWhite), kW * kH);
}

TEST_F(SnappingHandles, ActiveObjectGetsHollowHandles) {
    Add(200, 200, 300, 200, 0, 800, OBJTYPE_STANDARD, kObjActive);
    gditest::Canvas c(kW, kH);
    Plan(c);
    EXPECT_EQ(orvex::DrawSelection(s, kObjActive, c.dc), 4);
    // A 9-pixel square inverted over a 7-pixel one: a one-pixel ring, its middle untouched.
    EXPECT_EQ(c.Count(gditest::kBlack), 4 * (81 - 49));
    EXPECT_EQ(c.At(Col(200), Row(200)), gditest::kWhite);
    EXPECT_EQ(c.At(Col(200) + 4, Row(200)), gditest::kBlack);
    orvex::DrawSelection(s, kObjActive, c.dc);
    EXPECT_EQ(c.Count(gditest::kWhite), kW * kH);
}

TEST_F(SnappingHandles, HandleSizeComesFromTheDC) {
    // Two selected boxes whose corners lie 50 units (5 pixels) apart: with 1-pixel handles
    // every corner counts; with the active object's 10-pixel handles (100 units), the
    // second box's corners that lie within them of the first box's are left out.
    Add(200, 200, 300, 200, 0, 800, OBJTYPE_STANDARD, kObjSelected | kObjActive);
    Add(550, 200, 300, 200, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    gditest::Canvas c(kW, kH);
    Plan(c);
    EXPECT_EQ(MarkPoints(kObjSelected, c.dc).size(), 8u);
    EXPECT_EQ(MarkPoints(kObjSelected | kObjActive, c.dc).size(), 6u);
    // Snap points appended with a size given directly.
    LIST points;
    points.Create(39, sizeof(POINT2D));
    EXPECT_EQ(orvex::AppendSelectionSnapPoints(s, kObjSelected, &points, 0, 0), 8);
    EXPECT_EQ(orvex::AppendSelectionSnapPoints(s, kObjSelected, &points, 0, 0), 0); // all there
    points.Destroy();
    // A device context that does not exist gives no size: nothing is collected or drawn.
    EXPECT_TRUE(MarkPoints(kObjSelected, HDC(0x7777)).empty());
    EXPECT_EQ(orvex::DrawSelection(s, kObjSelected, HDC(0x7777)), 0);
    EXPECT_EQ(orvex::DrawSelectionFrame(s, kObjSelected, 0, 0, 0, 0, 0, 0.0, HDC(0x7777)), 8);
    // A list of other items is refused.
    LIST wrong;
    wrong.Create(4, 4);
    EXPECT_EQ(orvex::AppendSelectionSnapPoints(s, kObjSelected, &wrong, 0, 0), 0);
    EXPECT_EQ(wrong.count, 0);
    wrong.Destroy();
}

// ---------------------------------------------------------------------------------------
// Frames of a dragged selection

std::vector<SEGMENT2D> Segments2D(const LIST& l) {
    const auto* p = static_cast<const SEGMENT2D*>(l.UseItems());
    return p ? std::vector<SEGMENT2D>(p, p + l.count) : std::vector<SEGMENT2D>();
}

bool HasSegment(const std::vector<SEGMENT2D>& segments, POINT2D a, POINT2D b) {
    for (const SEGMENT2D& s : segments)
        if ((SamePoint(s.start, a) && SamePoint(s.end, b)) ||
            (SamePoint(s.start, b) && SamePoint(s.end, a)))
            return true;
    return false;
}

class SnappingFrames : public SnappingHandles {
  protected:
    std::vector<SEGMENT2D> Frame(uint32_t mask, int32_t dx, int32_t dy, int32_t dz = 0,
                                 int32_t cx = 0, int32_t cy = 0, double angle = 0) {
        LIST l;
        l.Create(32, sizeof(SEGMENT2D));
        const int n = orvex::GetSelectionFrameSegments2D(s, mask, dx, dy, dz, cx, cy, angle, &l);
        std::vector<SEGMENT2D> out = Segments2D(l);
        EXPECT_EQ(n, int(out.size()));
        l.Destroy();
        EXPECT_TRUE(With(kObjTempMark).empty());
        return out;
    }
};

TEST_F(SnappingFrames, PlanFrameIsTheOutlineMovedAndTurned) {
    Add(200, 200, 300, 200, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    Add(700, 600, 100, 100, 0, 800);
    std::vector<SEGMENT2D> f = Frame(kObjSelected, 100, -50);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(HasSegment(f, {300, 150}, {600, 150}));
    EXPECT_TRUE(HasSegment(f, {600, 150}, {600, 350}));
    EXPECT_TRUE(HasSegment(f, {600, 350}, {300, 350}));
    EXPECT_TRUE(HasSegment(f, {300, 350}, {300, 150}));
    // A quarter turn about (200, 200), then the move.
    f = Frame(kObjSelected, 100, 0, 0, 200, 200, M_PI / 2);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(HasSegment(f, {300, 200}, {300, 500}));
    EXPECT_TRUE(HasSegment(f, {300, 500}, {100, 500}));

    // Drawn: the moved outline's edges are on the canvas, the place it left is not.
    gditest::Canvas c(kW, kH);
    Plan(c);
    EXPECT_EQ(orvex::DrawSelectionFrame(s, kObjSelected, 100, -50, 0, 0, 0, 0.0, c.dc), 4);
    EXPECT_EQ(c.At(Col(450), Row(150)), gditest::kBlack);
    EXPECT_EQ(c.At(Col(600), Row(250)), gditest::kBlack);
    EXPECT_EQ(c.At(Col(350), Row(200)), gditest::kWhite);
    EXPECT_EQ(c.At(Col(700), Row(650)), gditest::kWhite);
}

TEST_F(SnappingFrames, DependantsUpToAHundredSelectedObjects) {
    // Each selected box has a shown constituent beside it (segments alike in place are
    // listed once: every box has its own place).
    int placed = 0;
    auto build = [&](int n) {
        for (int i = 0; i < n; ++i, ++placed) {
            const int parent =
                Add(placed * 1000, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
            Link(Add(placed * 1000, 500, 400, 100, 0, 800), parent);
        }
    };
    build(100);
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 200u * 4);
    build(1);
    // 101 selected: the selected objects alone.
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 101u * 4);
}

TEST_F(SnappingFrames, WhatAFrameLeavesOut) {
    const int box = Add(0, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    // A linear dimension hanging on it counts only when it is selected itself.
    const int dim = Add(0, -300, 400, 50, 0, 0, OBJTYPE_LINEARDIMENSION);
    Link(dim, box);
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 4u);
    s->UseObject(dim)->state |= kObjSelected;
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 8u);
    s->UseObject(dim)->state &= ~kObjSelected;
    // A catalogued object without a plan drawing, hidden or deleted objects: nothing.
    const int noPlan = Add(1000, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    s->UseObject(noPlan)->state |= kObjCatalogued;
    s->UseObject(noPlan)->drawing2D = -1;
    const int hidden =
        Add(2000, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected | kObjHiddenByLayer);
    const int absent = Add(3000, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    s->UseObject(absent)->flags2 |= kObj2Absent;
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 4u);
    (void)hidden;
    // A catalogued object with its plan drawing counts.
    s->UseObject(noPlan)->drawing2D = 3;
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 8u);
}

TEST_F(SnappingFrames, OneObjectShowsAllItsOutlinesUpToFiftyPrimitives) {
    // A box and a triangle in one entry.
    const int a = Add(0, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    const POINT2D inner[3] = {{100, 100}, {200, 100}, {150, 200}};
    DRAWPRIM p;
    p.Init(primkind::kPolygon);
    ASSERT_TRUE(s->store2D.AddEntryPrimitive(a, p, inner, 3));
    // One object of 2 primitives: all its outlines.
    std::vector<SEGMENT2D> f = Frame(kObjSelected, 0, 0);
    EXPECT_EQ(f.size(), 4u + 3u);
    EXPECT_TRUE(HasSegment(f, {150, 200}, {100, 100}));
    // Two objects: the first outline of each.
    const int b = Add(1000, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 4u + 4u);
    // One object of 50 primitives: all; of 51, only the first.
    s->UseObject(b)->state &= ~kObjSelected;
    // (Edges alike are listed once: each triangle has its own place.)
    auto triangle = [&](int i) {
        const POINT2D t[3] = {{100 + i, 100}, {200 + i, 100}, {150 + i, 200}};
        return s->store2D.AddEntryPrimitive(a, p, t, 3);
    };
    for (int i = 1; i <= 48; ++i)
        ASSERT_TRUE(triangle(i));
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 4u + 49u * 3u);
    ASSERT_TRUE(triangle(49));
    EXPECT_EQ(Frame(kObjSelected, 0, 0).size(), 4u);
}

TEST_F(SnappingFrames, ElevationFrames) {
    s->viewMode = 1;
    s->store3D.elevation.flags |= kObserverElevation;
    const int r = Add(0, 0, 400, 400, 0, 800, OBJTYPE_STANDARD, kObjSelected);
    // Its 3D entry as the elevation shows it: a rectangle and a triangle above it.
    ASSERT_EQ(realentries::AddSeenPart(s->store3D, r, primkind::kPolygon,
                                       {{0, 0}, {400, 0}, {400, 800}, {0, 800}}, {}),
              1);
    ASSERT_EQ(realentries::AddSeenPart(s->store3D, r, primkind::kPolygon,
                                       {{100, 900}, {300, 900}, {200, 1100}}, {}),
              1);
    s->store3D.flags &= ~kStoreProjectionOld; // projected as it stands
    // A plain move: the object's outline in the view, the rectangle round its parts.
    std::vector<SEGMENT2D> f = Frame(kObjSelected, 10, 0);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(HasSegment(f, {10, 0}, {410, 0}));
    EXPECT_TRUE(HasSegment(f, {410, 0}, {410, 1100}));
    EXPECT_TRUE(HasSegment(f, {410, 1100}, {10, 1100}));
    EXPECT_TRUE(HasSegment(f, {10, 1100}, {10, 0}));
    // A turn: the outlines of its 3D entry's entries, turned about (0, 0), then moved.
    f = Frame(kObjSelected, 10, 0, 0, 0, 0, M_PI / 2);
    ASSERT_EQ(f.size(), 4u + 3u);
    EXPECT_TRUE(HasSegment(f, {-890, 100}, {-890, 300}));
    EXPECT_TRUE(HasSegment(f, {10, 0}, {10, 400}));
    // A tile, even moved plainly: the outlines of its parts.
    s->UseObject(r)->kind = OBJTYPE_TILE;
    f = Frame(kObjSelected, 10, 0);
    ASSERT_EQ(f.size(), 4u + 3u);
    EXPECT_TRUE(HasSegment(f, {110, 900}, {310, 900}));
    EXPECT_TRUE(HasSegment(f, {310, 900}, {210, 1100}));
}

TEST_F(SnappingFrames, PerspectiveFramesAreBoxesOrTheEdgesOfTheParts) {
    s->viewMode = 2;
    OBSERVER& camera = s->store3D.perspective;
    camera.Set(6000, 6000, 3000, 30, 20, 60);
    const int box = Add(100, 200, 600, 500, 300, 700, OBJTYPE_STANDARD, kObjSelected);
    // The expected frame: the box's edges with diagonals and footprint, moved and turned,
    // projected. Hanging objects go down from their altitude, reversed ones back.
    auto expected = [&](POINT3D size, int32_t dx, int32_t dy, int32_t dz, double turn) {
        LIST l3, l2;
        l3.Create(32, sizeof(SEGMENT3D));
        l2.Create(32, sizeof(SEGMENT2D));
        POINT3D_AddBoxEdgesToSegmentList(&l3, &size, 100, 200, 300, 0.25, 0, 0, 3, &camera);
        POINT3D_ProjectSegmentList(&l3, &l2, dx, dy, dz, 50, 60, turn, &camera);
        std::vector<SEGMENT2D> out = Segments2D(l2);
        l3.Destroy();
        l2.Destroy();
        return out;
    };
    auto same = [](const std::vector<SEGMENT2D>& a, const std::vector<SEGMENT2D>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SamePoint(a[i].start, b[i].start) || !SamePoint(a[i].end, b[i].end)) return false;
        return true;
    };
    s->UseObject(box)->angle = 0.25;
    std::vector<SEGMENT2D> f = Frame(kObjSelected, 40, -30, 20, 50, 60, 0.1);
    EXPECT_GE(f.size(), 12u);
    EXPECT_TRUE(same(f, expected(POINT3D{600, 500, 700, 0}, 40, -30, 20, 0.1)));
    s->UseObject(box)->altitudeType = ALTITUDETYPE_UNDER;
    EXPECT_TRUE(same(Frame(kObjSelected, 0, 0, 0, 50, 60, 0),
                     expected(POINT3D{600, 500, -700, 0}, 0, 0, 0, 0)));
    s->UseObject(box)->altitudeType = ALTITUDETYPE_ON;
    s->UseObject(box)->state |= kObjReversed;
    EXPECT_TRUE(same(Frame(kObjSelected, 0, 0, 0, 50, 60, 0),
                     expected(POINT3D{600, -500, 700, 0}, 0, 0, 0, 0)));
    // Plans, plan articles, linears and tiles give the edges of their 3D parts: here one
    // upright face, whatever the box would be.
    const std::vector<POINT3D> face = {
        {100, 200, 300, 0}, {700, 200, 300, 0}, {700, 200, 1000, 0}, {100, 200, 1000, 0}};
    ASSERT_EQ(realentries::PutEntry3D(s->store3D, box, {face}), 1);
    LIST l3, l2;
    l3.Create(8, sizeof(SEGMENT3D));
    l2.Create(8, sizeof(SEGMENT2D));
    POINT3D_AddEdgesToSegmentList(&l3, face.data(), 4);
    POINT3D_ProjectSegmentList(&l3, &l2, 0, 0, 0, 50, 60, 0, &camera);
    const std::vector<SEGMENT2D> faceEdges = Segments2D(l2);
    l3.Destroy();
    l2.Destroy();
    ASSERT_EQ(faceEdges.size(), 4u);
    for (const uint8_t kind : {OBJTYPE_PLAN, OBJTYPE_PLANARTICLE, OBJTYPE_LINEAR, OBJTYPE_TILE}) {
        s->UseObject(box)->kind = kind;
        EXPECT_TRUE(same(Frame(kObjSelected, 0, 0, 0, 50, 60, 0), faceEdges)) << int(kind);
    }
    // A plain box keeps its box frame though its 3D entry changed.
    s->UseObject(box)->kind = OBJTYPE_STANDARD;
    EXPECT_TRUE(same(Frame(kObjSelected, 0, 0, 0, 50, 60, 0),
                     expected(POINT3D{600, -500, 700, 0}, 0, 0, 0, 0)));
}

} // namespace
