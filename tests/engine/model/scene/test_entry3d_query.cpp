// What picking, snapping, dimensions and outlines read from the parts of a 3D entry: view
// outlines and vertices, 3D points and edges, snap points in elevation, rectangles and boxes,
// and the dimension points of automatic dimensions.
//
// The projection is not run here: where a case needs view points, each primitive is given the
// view points of a parallel view along +y (x across, z up) and the store is marked projected.
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/support/elevation_frame.h"

#include "engine/geometry/primitive.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "platform/kernel/heap.h"

#include <climits>
#include <cmath>

namespace {

using namespace e3d;

template <typename T> struct Scratch {
    LIST list{};
    explicit Scratch(int step = 8) { list.Create(step, int(sizeof(T))); }
    ~Scratch() { list.Destroy(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    int Count() const { return list.count; }
    T At(int i) const {
        T t;
        std::memcpy(static_cast<void*>(&t), list.UseItem(i), sizeof t);
        return t;
    }
};

struct Seg3 {
    POINT3D a, b;
};
static_assert(sizeof(Seg3) == 28);

struct FacePoint {
    int32_t x, y, value;
};
static_assert(sizeof(FacePoint) == 12);

bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

std::string Text(const POINT3D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

class Entry3DQuery : public Store3DTest {
  protected:
    // Appends a primitive with its 3D points to the last part.
    void AddPrimitive(uint8_t type, const Points3D& pts, int16_t value = -1) {
        DRAWPRIM d;
        d.Init(type);
        d.value = value;
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
    }
    // Appends a part without primitives to the last 3D entry; its store entry.
    int AddEmptyPart(int32_t flags = 0) {
        ENTRY3DPART part = NewPart(flags);
        EXPECT_EQ(s->AddEntry3DPart(&part, 0), 1);
        return s->GetEntryNb() - 1;
    }
    void SetPartFlags(int part, int32_t flags) {
        auto* p = static_cast<ENTRY3DPART*>(s->parts.items.UseItem(part));
        ASSERT_NE(p, nullptr);
        p->flags = flags;
    }
    // Every layer-0 primitive gets the view points of a parallel view along +y; the store is
    // then up to date.
    void SeeAlongY() {
        while (s->points0.clusters.count < s->layer0.items.count)
            ASSERT_TRUE(s->points0.AddCluster(nullptr, 0));
        for (int i = 0; i < s->layer0.items.count; ++i) {
            int32_t n = 0;
            const auto* p3 = static_cast<const POINT3D*>(s->points3D0.UseCluster(i, &n));
            std::vector<POINT2D> seen;
            for (int k = 0; k < n; ++k)
                seen.push_back(POINT2D{p3[k].x, p3[k].z});
            SetViewPoints(i, seen);
        }
        s->flags &= ~kStoreProjectionOld;
    }
    void SetViewPoints(int primitive, const std::vector<POINT2D>& pts) {
        while (s->points0.clusters.count <= primitive)
            ASSERT_TRUE(s->points0.AddCluster(nullptr, 0));
        auto* out = static_cast<POINT2D*>(s->points0.SetClusterNb(primitive, int(pts.size())));
        if (!pts.empty()) {
            ASSERT_NE(out, nullptr);
        }
        for (size_t k = 0; k < pts.size(); ++k)
            out[k] = pts[k];
    }
    // The elevation store: parallel projection, elevation camera along +y over a frame 4000
    // wide and 3000 high, whose middle is the view's origin.
    static constexpr int32_t kMidX = 2000, kMidZ = 1500;
    void MakeElevation() {
        s->flags |= kStoreParallel;
        SetAxisElevation(s->elevation, 4000, 1000, 3000);
    }
};

// ---------------------------------------------------------------------------------------
// View outlines, vertices and 3D points

TEST_F(Entry3DQuery, OutlineIsTheSinglePartsPolygonElseTheRectangleOfTheParts) {
    AddEntry();
    AddFace({P(0, 0, 0), P(300, 0, 0), P(300, 0, 200), P(0, 0, 200)});
    const int box = AddBox(P(1000, 0, 0), P(1600, 500, 700));
    AddEntry();
    const int empty = s->GetEntry3DNb() - 1;
    SeeAlongY();

    Scratch<SEGMENT2D> one;
    ASSERT_EQ(s->AddEntry3DOutlineEdges(0, &one.list), 1);
    ASSERT_EQ(one.Count(), 4);
    EXPECT_EQ(one.At(0).start.x, 0);
    EXPECT_EQ(one.At(1).start.x, 300);
    EXPECT_EQ(one.At(2).start.y, 200);

    // Six faces: the rectangle seen along y, (1000, 0) to (1600, 700), from the lower left
    // going up first (the list holds each edge with its ends ordered).
    Scratch<SEGMENT2D> rect;
    ASSERT_EQ(s->AddEntry3DOutlineEdges(box, &rect.list), 1);
    ASSERT_EQ(rect.Count(), 4);
    const SEGMENT2D edges[4] = {{{1000, 0}, {1000, 700}},
                                {{1000, 700}, {1600, 700}},
                                {{1600, 0}, {1600, 700}},
                                {{1000, 0}, {1600, 0}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.At(i).start.x, edges[i].start.x) << i;
        EXPECT_EQ(rect.At(i).start.y, edges[i].start.y) << i;
        EXPECT_EQ(rect.At(i).end.x, edges[i].end.x) << i;
        EXPECT_EQ(rect.At(i).end.y, edges[i].end.y) << i;
    }
    for (int rank : {empty, -1, s->GetEntry3DNb()})
        EXPECT_EQ(s->AddEntry3DOutlineEdges(rank, &rect.list), 0) << rank;
    EXPECT_EQ(rect.Count(), 4);
}

TEST_F(Entry3DQuery, VertexNearPointKeepsTheBestAcrossPartsWithIts3DPointAndPlanAngle) {
    const int box = AddBox(P(0, 0, 0), P(600, 400, 800));
    SeeAlongY();
    // The front face (y = 0) and the back face (y = 400) show the same view corners; the
    // first part found within the tolerance keeps the point, a later one only when nearer.
    POINT2D best{100000, 100000};
    POINT3D at{};
    double angle = -1;
    const POINT2D pointer{596, 797};
    ASSERT_EQ(s->GetEntry3DVertexNearPoint(box, &pointer, &best, &at, &angle, 10), 1);
    EXPECT_EQ(+best.x, 600);
    EXPECT_EQ(+best.y, 800);
    EXPECT_EQ(+at.x, 600);
    EXPECT_EQ(+at.z, 800);
    EXPECT_TRUE(std::isfinite(angle));

    // A best already nearer than every vertex stays.
    POINT2D kept{597, 798};
    EXPECT_EQ(s->GetEntry3DVertexNearPoint(box, &pointer, &kept, &at, &angle, 10), 0);
    EXPECT_EQ(+kept.x, 597);
    // Out of the tolerance: nothing.
    best = POINT2D{100000, 100000};
    const POINT2D far{300, 400};
    EXPECT_EQ(s->GetEntry3DVertexNearPoint(box, &far, &best, &at, &angle, 10), 0);
}

TEST_F(Entry3DQuery, VertexNearPointAnglesAndPartsOutsideTheView) {
    // One face in the plane y = 0: (0,0,0) (0,0,100) (200,0,100) (200,0,0), seen as it is.
    AddEntry();
    const int face = AddFace({P(0, 0, 0), P(0, 0, 100), P(200, 0, 100), P(200, 0, 0)});
    // A flat face lying in plan, seen from above as a square of its x and z = its y.
    AddEntry();
    AddFace({P(1000, 0, 0), P(1100, 0, 0), P(1100, 100, 0), P(1000, 100, 0)});
    SeeAlongY();
    SetViewPoints(1, {{1000, 0}, {1100, 0}, {1100, 100}, {1000, 100}});

    struct {
        int rank;
        POINT2D pointer;
        POINT3D at;
        double angle;
        const char* why;
    } cases[] = {
        {1, {1098, 98}, P(1100, 100, 0), geom::kPi / 2, "from (1100, 0) up to (1100, 100)"},
        {1, {1002, 2}, P(1000, 0, 0), 3 * geom::kPi / 2, "the first vertex: from the last"},
        {0, {198, 2}, P(200, 0, 0), 0.0, "from (200, 0, 100) above it: from (0, 0, 100)"},
        {0, {2, 98}, P(0, 0, 100), geom::kPi, "from (0, 0, 0) below: from (200, 0, 0)"},
    };
    for (const auto& c : cases) {
        POINT2D best{100000, 100000};
        POINT3D at{};
        double angle = -1;
        ASSERT_EQ(s->GetEntry3DVertexNearPoint(c.rank, &c.pointer, &best, &at, &angle, 5), 1)
            << c.why;
        EXPECT_TRUE(Same(at, c.at)) << c.why << ": " << Text(at);
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.why;
    }

    // A part outside the view takes no part.
    SetPartFlags(face, kPartOutside);
    POINT2D best{100000, 100000};
    const POINT2D pointer{198, 2};
    EXPECT_EQ(s->GetEntry3DVertexNearPoint(0, &pointer, &best, nullptr, nullptr, 5), 0);

    // A face cut by the clipping has view points of its own: the view point stands for it.
    SetPartFlags(face, 0);
    SetViewPoints(0, {{0, 0}, {0, 100}, {100, 100}, {150, 50}, {100, 0}});
    POINT3D at{};
    const POINT2D cut{148, 52};
    ASSERT_EQ(s->GetEntry3DVertexNearPoint(0, &cut, &best, &at, nullptr, 5), 1);
    EXPECT_TRUE(Same(at, P(150, 50, 0))) << Text(at);
}

TEST_F(Entry3DQuery, NearestPoint3DReplacesTheBestOnlyWhenStrictlyNearer) {
    const int box = AddBox(P(0, 0, 0), P(600, 400, 800));
    AddEntry();
    const int none = s->GetEntry3DNb() - 1;
    const POINT3D probe = P(590, 390, 900);
    POINT3D best = P(100000, 100000, 100000);
    ASSERT_EQ(s->GetEntry3DNearestPoint3D(box, &probe, &best), 1);
    EXPECT_TRUE(Same(best, P(600, 400, 800))) << Text(best);

    // A best at the same distance is kept; one nearer is kept.
    POINT3D tie = P(580, 380, 800); // as far from the probe as (600, 400, 800)
    ASSERT_EQ(s->GetEntry3DNearestPoint3D(box, &probe, &tie), 1);
    EXPECT_TRUE(Same(tie, P(580, 380, 800)));
    POINT3D nearer = P(590, 390, 890);
    s->GetEntry3DNearestPoint3D(box, &probe, &nearer);
    EXPECT_TRUE(Same(nearer, P(590, 390, 890)));

    EXPECT_EQ(s->GetEntry3DNearestPoint3D(none, &probe, &best), 0) << "no parts";
    EXPECT_EQ(s->GetEntry3DNearestPoint3D(7, &probe, &best), 0);
}

TEST_F(Entry3DQuery, PartPointsByRankAndPartWithTheLastOfEach) {
    AddEntry();
    AddFace({P(1, 0, 0), P(2, 0, 0), P(2, 0, 1)});
    AddFace({P(5, 0, 0), P(6, 0, 0), P(6, 0, 1), P(5, 0, 1)});
    AddEntry();
    AddFace({P(9, 0, 0), P(9, 1, 0)});
    const int withoutPrimitive = AddEmptyPart();

    struct {
        int rank, part, count;
        int32_t firstX;
    } cases[] = {
        {0, 0, 3, 1}, {0, 1, 4, 5},  {0, -1, 4, 5}, {-1, 0, 2, 9},  {1, 0, 2, 9}, {0, 2, 0, 0},
        {2, 0, 0, 0}, {-2, 0, 0, 0}, {0, -2, 0, 0}, {-1, -1, 0, 0}, // the last part of the last
                                                                    // entry has no primitive
    };
    for (const auto& c : cases) {
        int n = -1;
        const POINT3D* pts = s->UseEntry3DPartPoints3D(c.rank, c.part, &n);
        EXPECT_EQ(n, c.count) << c.rank << ", " << c.part;
        EXPECT_EQ(pts != nullptr, c.count > 0) << c.rank << ", " << c.part;
        if (pts) {
            EXPECT_EQ(+pts[0].x, c.firstX);
        }
    }
    int n = -1;
    EXPECT_EQ(s->UseEntryPoints3D(withoutPrimitive, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s->UseEntryPoints3D(99, &n), nullptr);
    ASSERT_NE(s->UseEntryPoints3D(1, &n), nullptr);
    EXPECT_EQ(n, 4);

    // A last entry without any part gives nothing for -1, -1.
    AddEntry();
    EXPECT_EQ(s->UseEntry3DPartPoints3D(-1, -1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(Entry3DQuery, OutlinePointsComeFromTheFirstOverlayPartWithoutColourClass) {
    AddEntry();
    AddFace({P(0, 0, 0), P(10, 0, 0), P(10, 0, 10)}, RGB(1, 2, 3), kPartOverlay); // class 3
    const int noClassTwoPoints = AddEmptyPart(kPartOverlay);
    DRAWPRIM d;
    d.Init(primkind::kPolyline);
    d.colourClass = 255;
    const POINT3D two[2] = {P(0, 0, 0), P(1, 0, 0)};
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, two, 2), 1);
    AddEmptyPart(0); // not an overlay
    const POINT3D three[3] = {P(0, 0, 0), P(1, 0, 0), P(1, 0, 1)};
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, three, 3), 1);
    AddEmptyPart(kPartOverlay);
    const POINT3D four[4] = {P(20, 0, 0), P(30, 0, 0), P(30, 0, 10), P(20, 0, 10)};
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, four, 4), 1);
    SeeAlongY();
    (void)noClassTwoPoints;

    int n = -1;
    const POINT2D* pts = s->UseEntry3DOutlinePoints(0, &n);
    ASSERT_NE(pts, nullptr);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(+pts[0].x, 20);
    EXPECT_EQ(+pts[2].y, 10);
    EXPECT_EQ(s->UseEntry3DOutlinePoints(1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(Entry3DQuery, EdgesIn3DOncePerEdge) {
    const int box = AddBox(P(0, 0, 0), P(600, 400, 800));
    AddEntry();
    AddFace({P(0, 0, 0)}); // a single point has no edge
    Scratch<SEGMENT3D> edges;
    EXPECT_EQ(s->AddEntry3DEdges3D(box, &edges.list), 1);
    EXPECT_EQ(edges.Count(), 12);
    EXPECT_EQ(s->AddEntry3DEdges3D(box, &edges.list), 1);
    EXPECT_EQ(edges.Count(), 12) << "edges already held are not added again";
    EXPECT_EQ(s->AddEntry3DEdges3D(1, &edges.list), 1);
    EXPECT_EQ(edges.Count(), 12);
    EXPECT_EQ(s->AddEntry3DEdges3D(2, &edges.list), 0);
}

// ---------------------------------------------------------------------------------------
// Snap points in elevation

TEST_F(Entry3DQuery, FacePointsOfSnapPartsSeenThroughTheElevationCamera) {
    MakeElevation();
    AddEntry();
    const int inner =
        AddFace({P(0, 0, 0), P(100, 0, 0), P(100, 0, 50)}, RGB(1, 1, 1), kPartSnapInner);
    AddPrimitive(primkind::kHole, {P(10, 0, 10)}, 7);     // a hole: taken
    AddPrimitive(primkind::kPolyline, {P(20, 0, 20)}, 8); // a polyline: not a face
    AddFace({P(500, 0, 0), P(600, 0, 0), P(600, 0, 90)}, RGB(1, 1, 1), kPartSnapOuter);
    const int outside =
        AddFace({P(900, 0, 0), P(950, 0, 0)}, RGB(1, 1, 1), kPartSnapOuter | kPartOutside);
    AddFace({P(2000, 0, 0), P(2100, 0, 0)}); // no snap flag

    // The elevation camera sees (x, y, z) at (x - 2000, z - 1500): its frame's middle.
    POINT2D check{};
    const POINT3D probe = P(100, 0, 50);
    OBSERVER::ProjectPoints3D(&s->elevation, 1, &probe, nullptr, &check);
    ASSERT_EQ(+check.x, 100 - kMidX);
    ASSERT_EQ(+check.y, 50 - kMidZ);
    auto at = [](int32_t x, int32_t z, int32_t value) {
        return FacePoint{x - kMidX, z - kMidZ, value};
    };

    struct {
        int inner, skipOutside;
        std::vector<FacePoint> points;
    } cases[] = {
        {1, 0, {at(0, 0, -1), at(100, 0, -1), at(100, 50, -1), at(10, 10, 7)}},
        {0, 0, {at(500, 0, -1), at(600, 0, -1), at(600, 90, -1), at(900, 0, -1), at(950, 0, -1)}},
        {0, 1, {at(500, 0, -1), at(600, 0, -1), at(600, 90, -1)}},
    };
    for (const auto& c : cases) {
        Scratch<FacePoint> points;
        ASSERT_EQ(s->GetEntry3DFacePoints2D(0, &points.list, c.inner, c.skipOutside), 1);
        ASSERT_EQ(points.Count(), int(c.points.size())) << c.inner << c.skipOutside;
        for (int i = 0; i < points.Count(); ++i) {
            EXPECT_EQ(points.At(i).x, c.points[size_t(i)].x) << i;
            EXPECT_EQ(points.At(i).y, c.points[size_t(i)].y) << i;
            EXPECT_EQ(points.At(i).value, c.points[size_t(i)].value) << i;
        }
        EXPECT_EQ(s->GetEntry3DFacePoints2D(0, nullptr, c.inner, c.skipOutside), 1)
            << "whether any exists, without a list";
    }

    // Without snap parts, for a bad rank or a list of another item size: nothing.
    SetPartFlags(inner, 0);
    Scratch<FacePoint> none;
    EXPECT_EQ(s->GetEntry3DFacePoints2D(0, &none.list, 1, 0), 0);
    EXPECT_EQ(s->GetEntry3DFacePoints2D(3, &none.list, 0, 0), 0);
    Scratch<POINT2D> wrong;
    EXPECT_EQ(s->GetEntry3DFacePoints2D(0, &wrong.list, 0, 0), 0);
    EXPECT_EQ(wrong.Count(), 0);
    (void)outside;
}

TEST_F(Entry3DQuery, FacePointsStopWhenTheListCannotGrow) {
    MakeElevation();
    AddEntry();
    AddFace({P(0, 0, 0), P(100, 0, 0), P(100, 0, 50)}, RGB(1, 1, 1), kPartSnapOuter);
    // A list growing by one: its first block holds two items, the next growth fails.
    Scratch<FacePoint> points(1);
    platform::HeapInjectFailures(1, -1);
    const int r = s->GetEntry3DFacePoints2D(0, &points.list, 0, 0);
    platform::HeapClearFailures();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(points.Count(), 2);
}

// ---------------------------------------------------------------------------------------
// Rectangles and boxes

TEST_F(Entry3DQuery, InvisibleWhenItsPartsShowNothing) {
    const int box = AddBox(P(0, 0, 0), P(600, 400, 800));
    AddEntry();
    AddEmptyPart();
    AddEntry();
    SeeAlongY();
    EXPECT_EQ(s->IsEntry3DInvisible(box), 0);
    EXPECT_EQ(s->IsEntry3DInvisible(1), 1) << "a part without points";
    EXPECT_EQ(s->IsEntry3DInvisible(2), 1) << "no part";
    ASSERT_EQ(s->SetEntries3DStateBits(box, 1, kEntryDeleted, 1), 1);
    EXPECT_EQ(s->IsEntry3DInvisible(box), 1) << "every part deleted";
}

TEST_F(Entry3DQuery, RectangleOfEntriesOverTheirPartsAndOutOfRangeRequests) {
    AddBox(P(0, 0, 0), P(600, 400, 800));
    AddBox(P(1000, 0, 100), P(1200, 400, 300));
    AddEntry();
    SeeAlongY();
    struct {
        int rank, n, result;
        RECT2D rect;
    } cases[] = {
        {0, 1, 1, {0, 0, 600, 800}},
        {1, 1, 1, {1000, 100, 1200, 300}},
        {0, 2, 1, {0, 0, 1200, 800}},
        {0, 3, 1, {0, 0, 1200, 800}},
        {2, 1, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {0, 0, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {2, 2, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {-1, 1, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {1, -1, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {INT_MAX, 2, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
    };
    for (const auto& c : cases) {
        RECT2D r{1, 2, 3, 4};
        EXPECT_EQ(s->GetEntries3DRect2D(c.rank, c.n, &r, 0, 0), c.result) << c.rank << " " << c.n;
        EXPECT_EQ(r.xmin, c.rect.xmin) << c.rank << " " << c.n;
        EXPECT_EQ(r.ymin, c.rect.ymin);
        EXPECT_EQ(r.xmax, c.rect.xmax);
        EXPECT_EQ(r.ymax, c.rect.ymax);
    }
}

TEST_F(Entry3DQuery, ClippedPartsAddTheir3DExtentInElevationOnly) {
    AddEntry();
    AddFace({P(0, 0, 0), P(100, 0, 0), P(100, 0, 100), P(0, 0, 100)});
    const int cut = AddFace({P(0, 0, 0), P(3000, 0, 0), P(3000, 0, 100)});
    const int gone = AddFace({P(-500, 0, 0), P(-400, 0, 0), P(-400, 0, 2000)});
    SeeAlongY();
    // The clipped part shows only up to x 200; the part outside shows nothing.
    SetViewPoints(1, {{0, 0}, {200, 0}, {200, 7}});
    SetViewPoints(2, {});
    SetPartFlags(cut, kPartClipped);
    SetPartFlags(gone, kPartOutside);

    RECT2D r{};
    ASSERT_EQ(s->GetEntries3DRect2D(0, 1, &r, 0, 1), 1);
    EXPECT_EQ(r.xmax, 200) << "not an elevation store: the view points alone";
    EXPECT_EQ(r.xmin, 0);

    // In elevation the 3D points are seen at (x - 2000, z - 1500); the views points of the
    // fixture stand as they are.
    MakeElevation();
    ASSERT_EQ(s->GetEntries3DRect2D(0, 1, &r, 0, 1), 1);
    EXPECT_EQ(r.xmin, -500 - kMidX);
    EXPECT_EQ(r.xmax, 3000 - kMidX);
    EXPECT_EQ(r.ymin, 0 - kMidZ);
    EXPECT_EQ(r.ymax, 2000 - kMidZ);
    ASSERT_EQ(s->GetEntries3DRect2D(0, 1, &r, 0, 0), 1);
    EXPECT_EQ(r.xmax, 200) << "without the clipped-parts flag";

    // Only clipped parts with nothing seen: the rectangle comes from them and the result is 1.
    SetViewPoints(0, {});
    SetViewPoints(1, {});
    ASSERT_EQ(s->GetEntries3DRect2D(0, 1, &r, 0, 1), 1);
    EXPECT_EQ(r.xmin, -500 - kMidX);
    EXPECT_EQ(r.ymin, 0 - kMidZ);
    EXPECT_EQ(r.ymax, 2000 - kMidZ);
    // The outline of the entry follows the same rectangle.
    Scratch<SEGMENT2D> edges;
    ASSERT_EQ(s->AddEntry3DOutlineEdges(0, &edges.list), 1);
    EXPECT_EQ(edges.At(0).start.x, -500 - kMidX);
}

TEST_F(Entry3DQuery, MarkRectangleOverTheShadowsOfTheParts) {
    AddBox(P(0, 0, 0), P(10, 10, 10));    // parts 0 .. 5
    AddBox(P(100, 0, 0), P(110, 10, 10)); // parts 6 .. 11
    // Shadows keep the part (store entry) that casts them in their pen colour.
    const struct {
        uint32_t caster;
        POINT2D a, b;
    } shadows[] = {{2, {5, 5}, {50, 60}}, {7, {300, 10}, {310, 400}}, {11, {-20, 0}, {0, 0}}};
    // The shadow layer has a cluster per store entry; the shadows lie in the first three.
    for (const auto& sh : shadows) {
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.pen.color = sh.caster;
        ASSERT_TRUE(s->layer2.AddCluster(&d, 1));
        const POINT2D pts[2] = {sh.a, sh.b};
        ASSERT_TRUE(s->points2.AddCluster(pts, 2));
    }
    while (s->layer2.clusters.count < s->GetEntryNb())
        ASSERT_TRUE(s->layer2.AddCluster(nullptr, 0));
    struct {
        int rank, n, result;
        RECT2D rect;
    } cases[] = {
        {0, 1, 1, {5, 5, 50, 60}},
        {1, 1, 1, {-20, 0, 310, 400}},
        {0, 2, 1, {-20, 0, 310, 400}},
        {2, 1, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {1, 2, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {0, 0, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
        {-1, 1, 0, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
    };
    for (const auto& c : cases) {
        RECT2D r{1, 2, 3, 4};
        EXPECT_EQ(s->GetEntries3DMarkRect2D(c.rank, c.n, &r), c.result) << c.rank << " " << c.n;
        EXPECT_EQ(r.xmin, c.rect.xmin) << c.rank << " " << c.n;
        EXPECT_EQ(r.ymin, c.rect.ymin);
        EXPECT_EQ(r.xmax, c.rect.xmax);
        EXPECT_EQ(r.ymax, c.rect.ymax);
    }
}

TEST_F(Entry3DQuery, BoxOfEntriesOverTheirFacesLinesHolesAndFrames) {
    AddEntry();
    AddFace({P(0, 0, 0), P(100, 0, 0), P(100, 50, 0)});
    AddPrimitive(primkind::kPolyline, {P(-10, 0, 0), P(0, 0, 0)});
    AddPrimitive(primkind::kHole, {P(50, 5, -20)});
    AddPrimitive(primkind::kDecor, {P(0, 0, 0), P(0, 0, 300)});
    AddPrimitive(primkind::kDimensionSegment,
                 {P(0, 0, 0), P(5000, 0, 0)}); // a dimension: no extent
    AddEntry();
    AddFace({P(1000, 1000, 1000), P(1001, 1000, 1000), P(1001, 1001, 1000)});
    AddEntry();
    AddEmptyPart();
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(5000, 0, 0)});

    struct {
        int rank, n, result;
        POINT3D min, max;
    } cases[] = {
        {0, 1, 1, P(-10, 0, -20), P(100, 50, 300)},
        {0, 2, 1, P(-10, 0, -20), P(1001, 1001, 1000)},
        {1, 2, 1, P(1000, 1000, 1000), P(1001, 1001, 1000)},
        {2, 1, 0, P(INT_MAX, INT_MAX, INT_MAX), P(INT_MIN, INT_MIN, INT_MIN)},
        {2, 2, 0, P(INT_MAX, INT_MAX, INT_MAX), P(INT_MIN, INT_MIN, INT_MIN)},
        {3, 1, 0, P(INT_MAX, INT_MAX, INT_MAX), P(INT_MIN, INT_MIN, INT_MIN)},
        {-1, 1, 0, P(INT_MAX, INT_MAX, INT_MAX), P(INT_MIN, INT_MIN, INT_MIN)},
    };
    for (const auto& c : cases) {
        BOX3D box{P(1, 1, 1), P(2, 2, 2)};
        EXPECT_EQ(s->GetEntries3DBox3D(c.rank, c.n, &box), c.result) << c.rank << " " << c.n;
        EXPECT_TRUE(Same(box.min, c.min)) << c.rank << " " << c.n << ": " << Text(box.min);
        EXPECT_TRUE(Same(box.max, c.max)) << c.rank << " " << c.n << ": " << Text(box.max);
    }
}

// ---------------------------------------------------------------------------------------
// Dimension points

class CotePoints : public Entry3DQuery {
  protected:
    Scratch<Seg3> segments;
    Scratch<POINT3D> horizontal, vertical;
    int count = -1;

    // The lists go before the store's heap check.
    void TearDown() override {
        segments.list.Destroy();
        horizontal.list.Destroy();
        vertical.list.Destroy();
        Entry3DQuery::TearDown();
    }
    int Get(int rank, int mode, const POINT3D* reference = nullptr) {
        return s->GetEntry3DCotePoints(rank, mode, reference, &segments.list, &horizontal.list,
                                       &vertical.list, &count);
    }
};

TEST_F(CotePoints, In3DSegmentsJoinConsecutivePointsAndPointsAreHeldOnce) {
    AddEntry();
    AddFace({P(0, 0, 0), P(10, 0, 0), P(10, 0, 10)});
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(600, 0, 0), P(600, 300, 0)});
    AddPrimitive(primkind::kDimensionSegment,
                 {P(5, 5, 0), P(5, 5, 900)}); // straight up: no plan length
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(600, 0, 0)}); // held already
    AddPrimitive(primkind::kHorizontalDimensionPoints,
                 {P(10, 20, 30), P(10, 20, 99), P(10, 21, 30)});
    AddPrimitive(primkind::kVerticalDimensionPoints, {P(40, 50, 60)});
    AddFace({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    AddPrimitive(primkind::kVerticalDimensionPoints, {P(40, 50, 61), P(41, 50, 60)});

    ASSERT_EQ(Get(0, 0), 1);
    EXPECT_EQ(count, 3 + 3 + 3) << "kept segments and every point count, held or not";
    ASSERT_EQ(segments.Count(), 2);
    EXPECT_TRUE(Same(segments.At(0).a, P(0, 0, 0)));
    EXPECT_TRUE(Same(segments.At(0).b, P(600, 0, 0)));
    EXPECT_TRUE(Same(segments.At(1).a, P(600, 0, 0)));
    EXPECT_TRUE(Same(segments.At(1).b, P(600, 300, 0)));
    ASSERT_EQ(horizontal.Count(), 2) << "same x and y: one point";
    EXPECT_TRUE(Same(horizontal.At(1), P(10, 21, 30)));
    ASSERT_EQ(vertical.Count(), 2);
    EXPECT_TRUE(Same(vertical.At(1), P(41, 50, 60)));

    // Asked again: everything counts, nothing is added.
    ASSERT_EQ(Get(0, 0), 1);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(segments.Count(), 2);
    EXPECT_EQ(horizontal.Count() + vertical.Count(), 4);

    // Lists left out are not filled; a bad rank or a list of another item size gives 0.
    Scratch<Seg3> only;
    int n = -1;
    ASSERT_EQ(s->GetEntry3DCotePoints(0, 0, nullptr, &only.list, nullptr, nullptr, &n), 1);
    EXPECT_EQ(only.Count(), 2);
    EXPECT_EQ(s->GetEntry3DCotePoints(1, 0, nullptr, &only.list, nullptr, nullptr, &n), 0);
    EXPECT_EQ(n, 0);
    Scratch<POINT2D> wrong;
    EXPECT_EQ(s->GetEntry3DCotePoints(0, 0, nullptr, &wrong.list, nullptr, nullptr, &n), 0);
    EXPECT_EQ(wrong.Count(), 0);
}

TEST_F(CotePoints, AReferenceKeepsSegmentsAtMostOneDegreeCounterclockwiseOfIt) {
    const double half = 0.5 * geom::kPi / 180;
    const int32_t L = 100000;
    const int32_t up = int32_t(std::lround(L * std::tan(half)));
    struct {
        Points3D segment;
        bool kept;
        POINT3D first;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(L, 0, 0)}, true, P(0, 0, 0), "along the reference"},
        {{P(L, 0, 0), P(0, 0, 0)}, true, P(0, 0, 0), "turned to start nearer A"},
        {{P(0, 0, 0), P(L, up, 0)}, true, P(0, 0, 0), "0.5 degree counterclockwise"},
        {{P(0, 0, 0), P(L, -up, 0)}, false, P(0, 0, 0), "0.5 degree clockwise: 359.5"},
        {{P(0, 0, 0), P(L, 3 * up, 0)}, false, P(0, 0, 0), "1.5 degrees counterclockwise"},
        {{P(0, 0, 0), P(0, L, 0)}, false, P(0, 0, 0), "across"},
        {{P(-L, 0, 5), P(-2 * L, 0, 5)}, false, P(-L, 0, 5), "behind A, pointing away"},
    };
    const POINT3D reference[2] = {P(0, 0, 0), P(1000, 0, 0)};
    for (const auto& c : cases) {
        AddEntry();
        AddEmptyPart();
        AddPrimitive(primkind::kDimensionSegment, c.segment);
        const int rank = s->GetEntry3DNb() - 1;
        Scratch<Seg3> list;
        int n = -1;
        ASSERT_EQ(s->GetEntry3DCotePoints(rank, 0, reference, &list.list, nullptr, nullptr, &n), 1)
            << c.why;
        EXPECT_EQ(n, c.kept ? 1 : 0) << c.why;
        ASSERT_EQ(list.Count(), c.kept ? 1 : 0) << c.why;
        if (c.kept) {
            EXPECT_TRUE(Same(list.At(0).a, c.first)) << c.why << ": " << Text(list.At(0).a);
        }
    }
}

TEST_F(CotePoints, ProjectedSegmentsOnlyWhenSeenAtTheirLengthOrderedPerAxis) {
    AddEntry();
    AddEmptyPart();
    AddPrimitive(primkind::kDimensionSegment,
                 {P(600, 0, 0), P(0, 0, 0)}); // seen at its length, backwards
    AddPrimitive(primkind::kDimensionSegment,
                 {P(0, 0, 0), P(0, 600, 0)}); // runs in depth: seen as a point
    AddPrimitive(primkind::kDimensionSegment,
                 {P(0, 0, 800), P(300, 0, 0)}); // parallel to the view, slanted
    AddPrimitive(primkind::kDimensionSegment,
                 {P(0, 0, 0), P(600, 0, 0)}); // the first one again, once ordered
    AddPrimitive(primkind::kHorizontalDimensionPoints, {P(100, 0, 5), P(100, 50, 9), P(200, 0, 5)});
    AddPrimitive(primkind::kVerticalDimensionPoints, {P(100, 0, 5), P(300, 0, 5), P(300, 0, 6)});
    const int outside = AddEmptyPart(kPartOutside);
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(50, 0, 0)});
    SeeAlongY();
    // A slanted view of the first segment: its view length is off by more than 1.
    AddEmptyPart();
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(1000, 0, 0)});
    SetViewPoints(s->layer0.items.count - 1, {{0, 0}, {990, 100}});
    // A primitive whose view points lag behind its 3D points.
    AddPrimitive(primkind::kDimensionSegment, {P(0, 0, 0), P(70, 0, 0), P(70, 0, 70)});
    SetViewPoints(s->layer0.items.count - 1, {{0, 0}, {70, 0}});

    ASSERT_EQ(Get(0, 1), 1);
    ASSERT_EQ(segments.Count(), 2);
    EXPECT_TRUE(Same(segments.At(0).a, P(0, 0, 0))) << Text(segments.At(0).a);
    EXPECT_TRUE(Same(segments.At(0).b, P(600, 0, 0)));
    // (0, 800) to (300, 0): x ascending and y ascending, each on its own.
    EXPECT_TRUE(Same(segments.At(1).a, P(0, 0, 0))) << Text(segments.At(1).a);
    EXPECT_TRUE(Same(segments.At(1).b, P(300, 800, 0))) << Text(segments.At(1).b);
    // Horizontal points differ by x, vertical points by y.
    ASSERT_EQ(horizontal.Count(), 2);
    EXPECT_EQ(horizontal.At(1).x, 200);
    ASSERT_EQ(vertical.Count(), 2);
    EXPECT_EQ(vertical.At(1).y, 6);
    EXPECT_EQ(count, 3 + 3 + 3) << "three kept segments, six points";

    // Without projecting first (any other mode) parts outside the view count, and a
    // primitive whose view points lag behind gives what both hold. The six points count
    // although no point list was given.
    Scratch<Seg3> asTheyStand;
    int n = -1;
    ASSERT_EQ(s->GetEntry3DCotePoints(0, 2, nullptr, &asTheyStand.list, nullptr, nullptr, &n), 1);
    EXPECT_EQ(n, 3 + 1 + 1 + 6);
    ASSERT_EQ(asTheyStand.Count(), 4);
    EXPECT_TRUE(Same(asTheyStand.At(2).b, P(50, 0, 0)));
    EXPECT_TRUE(Same(asTheyStand.At(3).b, P(70, 0, 0)));
    (void)outside;
}

TEST_F(CotePoints, AFailedAppendStopsWithWhatWasAdded) {
    AddEntry();
    AddEmptyPart();
    AddPrimitive(primkind::kDimensionSegment,
                 {P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0)});
    AddPrimitive(primkind::kHorizontalDimensionPoints, {P(1, 2, 3)});
    // A list growing by one: its first block holds two items, the next growth fails.
    Scratch<Seg3> list(1);
    Scratch<POINT3D> points(1);
    int n = -1;
    platform::HeapInjectFailures(1, -1);
    const int r = s->GetEntry3DCotePoints(0, 0, nullptr, &list.list, &points.list, nullptr, &n);
    platform::HeapClearFailures();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(points.Count(), 0) << "the work stopped before the points";
    EXPECT_EQ(n, 3) << "the segment that could not be added still counted";
}

} // namespace
