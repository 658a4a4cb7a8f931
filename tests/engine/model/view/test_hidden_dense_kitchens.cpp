// Dense kitchens in perspective: rows of base units with wall units over some of them, one
// behind the other at random spacing, seen from inside the rows and from outside them. The
// store's hidden-face order leaves out the faces wholly hidden behind nearer ones and finds
// its pairs through a grid; here it is checked against the straightforward ordering, kept as
// the reference: every pair of ordered faces compared, the pairs sorted and merged as the
// graph always did, and the order swept from that graph. The order of the faces drawn must be
// the reference's order of those faces, and the picture the reference's picture of every face,
// pixel for pixel.
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/engine/model/view/swept_order.h"

#include "engine/base/dibsection.h"
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/observer.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/draw_dib.h"
#include "engine/model/view/entry3d_hidden.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using e3d::P;

// ---- The straightforward ordering --------------------------------------------------------

struct Outline {
    const POINT3D* pts3 = nullptr;
    int32_t n3 = 0;
    const POINT2D* pts2 = nullptr;
    int32_t n2 = 0;
};

Outline OutlineOf(const SCENE2D& s, int part) {
    Outline o;
    if (part >= s.layer0.clusters.count) return o;
    const INDEX c = static_cast<const INDEX*>(s.layer0.clusters.UseItems())[part];
    if (c.count <= 0) return o;
    if (c.first < s.points3D0.clusters.count)
        o.pts3 = static_cast<const POINT3D*>(s.points3D0.UseCluster(c.first, &o.n3));
    if (c.first < s.points0.clusters.count)
        o.pts2 = static_cast<const POINT2D*>(s.points0.UseCluster(c.first, &o.n2));
    if (!o.pts3) o.n3 = 0;
    if (!o.pts2) o.n2 = 0;
    return o;
}

int32_t FloorShift(int32_t v, int sh) {
    if (sh <= 0) return v;
    if (sh >= 31) return v < 0 ? -1 : 0;
    const int64_t d = int64_t(1) << sh;
    int64_t q = int64_t(v) / d;
    if (int64_t(v) % d != 0 && v < 0) --q;
    return int32_t(q);
}

POINT3DD Normal(const ENTRY3DPART& p) {
    POINT3DD n = p.normal;
    if (p.flags & kPartBackOfTwoSided) n = POINT3DD{-n.x, -n.y, -n.z};
    return n;
}

int PlaneSide(const POINT3DD& n, const POINT3D& origin, const POINT3D* pts, int count) {
    bool pos = false, neg = false;
    for (int i = 0; i < count; ++i) {
        const double d = n.x * (double(pts[i].x) - origin.x) + n.y * (double(pts[i].y) - origin.y) +
                         n.z * (double(pts[i].z) - origin.z);
        if (d > 0) pos = true;
        else if (d < 0) neg = true;
    }
    if (pos && !neg) return 1;
    if (neg && !pos) return -1;
    return 0;
}

// Which of two overlapping perspective faces lies in front: 1 r, -1 s, 0 no order. The rules
// of the view: depth ranges, then each face's plane against the other's points (no order when
// each says it is in front), then the
// depths sampled where the outlines overlap (more than 40 view units), 2 units of tolerance.
int Compare(OBSERVER& obs, const int32_t eye[3], int32_t dist, const ENTRY3DPART& pr,
            const Outline& orr, const ENTRY3DPART& ps, const Outline& os) {
    if (pr.bounds[5] <= ps.bounds[2] && ps.bounds[2] != ps.bounds[5]) return 1;
    if (ps.bounds[5] <= pr.bounds[2] && pr.bounds[2] != pr.bounds[5]) return -1;
    if (orr.n3 <= 0 || os.n3 <= 0) return 0;
    const int sideR = PlaneSide(Normal(pr), orr.pts3[0], os.pts3, os.n3);
    const int sideS = PlaneSide(Normal(ps), os.pts3[0], orr.pts3, orr.n3);
    if (sideR != 0 && sideR == sideS) return 0; // each behind the other's plane: no overlap
    if (sideR > 0) return 1;
    if (sideR < 0) return -1;
    if (sideS > 0) return -1;
    if (sideS < 0) return 1;
    LIST overlap;
    overlap.Create(64, int(sizeof(POINT2D)));
    overlap.ReserveItems(orr.n2 * os.n2 + orr.n2 + os.n2);
    POINT2D::Polygon_GetOverlapPoints(orr.pts2, orr.n2, os.pts2, os.n2, &overlap);
    const int m = overlap.count;
    std::vector<POINT2D> pts(size_t(std::max(m, 0)));
    if (m > 0) std::memcpy(pts.data(), overlap.UseItems(), size_t(m) * sizeof(POINT2D));
    overlap.Destroy();
    if (m <= 0) return 0;
    RECT2D box;
    box.SetFromPoints(pts.data(), m);
    if (!(int64_t(box.xmax) - box.xmin > 40 || int64_t(box.ymax) - box.ymin > 40)) return 0;
    const int sh = dist >> 14;
    const POINT3DD nr = pr.normal, ns = ps.normal;
    const POINT3D& fr = orr.pts3[0];
    const POINT3D& fs = os.pts3[0];
    const double numR = nr.x * (double(fr.x) - eye[0]) + nr.y * (double(fr.y) - eye[1]) +
                        nr.z * (double(fr.z) - eye[2]);
    const double numS = ns.x * (double(fs.x) - eye[0]) + ns.y * (double(fs.y) - eye[1]) +
                        ns.z * (double(fs.z) - eye[2]);
    double best = 0;
    for (int i = 0; i < m; ++i) {
        POINT3DD dir{double(FloorShift(pts[size_t(i)].x, sh)), double(FloorShift(dist, sh)),
                     double(FloorShift(pts[size_t(i)].y, sh))};
        obs.RotateVectorToScene(&dir);
        const double dr = nr.x * dir.x + nr.y * dir.y + nr.z * dir.z;
        const double ds = ns.x * dir.x + ns.y * dir.y + ns.z * dir.z;
        if (std::fabs(dr) <= 1e-6 || std::fabs(ds) <= 1e-6) continue;
        const double delta = double(dist) * numS / ds - double(dist) * numR / dr;
        if (std::fabs(delta) > std::fabs(best)) best = delta;
    }
    if (best > 2.0) return 1;
    if (best < -2.0) return -1;
    return 0;
}

struct Pair {
    int32_t front, rear;
};

// The pairs by rear part, with the partition the graph has always used (its order among
// equal rears is part of the graph).
void SortByRear(Pair* a, int lo, int hi) {
    while (lo < hi) {
        const int32_t pivot = a[(lo + hi) / 2].rear;
        int i = lo, j = hi;
        while (i <= j) {
            while (a[i].rear < pivot)
                ++i;
            while (a[j].rear > pivot)
                --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        if ((i - 1) - lo < hi - i) {
            SortByRear(a, lo, i - 1);
            lo = i;
        } else {
            SortByRear(a, i, hi);
            hi = i - 1;
        }
    }
}

// The front lists of the perspective graph over the parts `included`, every pair compared.
std::vector<std::vector<int32_t>> StraightforwardGraph(SCENE2D& s,
                                                       const std::vector<bool>& included) {
    OBSERVER& obs = s.perspective;
    obs.UpdateTrigAndClipPlanes();
    const int32_t dist = geom::Trunc(16000.0 / std::tan(obs.field / 2) + 0.5);
    int32_t eye[3] = {}, camX = 0, camY = 0, camZ = 0;
    OBSERVER::GetProjectionParams(&obs, &eye[0], &eye[1], &eye[2], &camX, &camY, &camZ, nullptr,
                                  nullptr, nullptr);
    const int n = s.parts.items.count;
    const auto* parts = static_cast<const ENTRY3DPART*>(s.parts.items.UseItems());
    std::vector<Outline> outlines(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        if (included[size_t(p)]) outlines[size_t(p)] = OutlineOf(s, p);
    std::vector<Pair> first, second;
    for (int r = 0; r < n; ++r) {
        if (!included[size_t(r)] || outlines[size_t(r)].n2 <= 0) continue;
        const int32_t* rb = parts[r].bounds;
        for (int q = r + 1; q < n; ++q) {
            if (!included[size_t(q)] || outlines[size_t(q)].n2 <= 0) continue;
            const int32_t* qb = parts[q].bounds;
            if (!(rb[0] < qb[3] && qb[0] < rb[3] && rb[1] < qb[4] && qb[1] < rb[4])) continue;
            const Outline &a = outlines[size_t(r)], &b = outlines[size_t(q)];
            if (!POINT2D::Polygon_Interference(a.pts2, a.n2, b.pts2, b.n2, 0)) continue;
            const int order = Compare(obs, eye, dist, parts[r], a, parts[q], b);
            if (order > 0) first.push_back(Pair{r, q});
            if (order < 0) second.push_back(Pair{q, r});
        }
    }
    if (first.size() > 1) SortByRear(first.data(), 0, int(first.size()) - 1);
    std::vector<std::vector<int32_t>> fronts(static_cast<size_t>(n));
    size_t ia = 0, ib = 0;
    for (int p = 0; p < n; ++p) {
        for (; ia < first.size() && first[ia].rear <= p; ++ia)
            if (first[ia].rear == p) fronts[size_t(p)].push_back(first[ia].front);
        for (; ib < second.size() && second[ib].rear <= p; ++ib)
            if (second[ib].rear == p) fronts[size_t(p)].push_back(second[ib].front);
    }
    return fronts;
}

// ---- The kitchens ------------------------------------------------------------------------

class DenseKitchens : public e3d::Store3DTest {
  protected:
    // Rows of base units 600 x 580 x 720 along x, 20 to a row, a wall unit 600 x 350 x 700 at
    // 1,400 over some of them, rows from y = 0 on at random spacing; `objects` units in all.
    // With `gap`, each unit is narrower by up to that much (at random), so that the rows
    // behind show through slits about as wide as the margin of a hidden face, or narrower.
    // The y just beyond the last row.
    int32_t Kitchen(std::mt19937& random, int objects, int gap = 0) {
        int32_t y = 0;
        int added = 0;
        while (added < objects) {
            for (int k = 0; k < 20 && added < objects; ++k) {
                const int32_t x = -6000 + k * 600;
                const int32_t w = gap > 0 ? 600 - int32_t(random() % unsigned(gap + 1)) : 600;
                const COLORREF base = RGB(60 + random() % 150, 90, 40 + random() % 200);
                AddBox(P(x, y, 0), P(x + w, y + 580, 720), base);
                ++added;
                if (added < objects && random() % 3 != 0) {
                    AddBox(P(x, y + 230, 1400), P(x + w, y + 580, 2100),
                           RGB(200, 60 + random() % 150, 90));
                    ++added;
                }
            }
            y += 580 + 300 + int32_t(random() % 1700);
        }
        return y;
    }

    void LookFrom(const POINT3D& eye, double h, double v, int fieldDegrees) {
        Look(eye, h, v, fieldDegrees);
        ASSERT_EQ(s->Observe(0, nullptr), 1);
    }

    // The painter's order of the graph as the store gives it: the swept order drawn from the
    // farthest, then the overlay parts from the highest index.
    std::vector<int32_t> PainterOrder(const std::vector<std::vector<int32_t>>& graph,
                                      const std::vector<bool>& sorted) {
        const int n = s->parts.items.count;
        std::vector<int32_t> nearest(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p)
            nearest[size_t(p)] = Part(p).bounds[2];
        std::vector<int32_t> order = SweptOrder(graph, sorted, nearest);
        std::reverse(order.begin(), order.end());
        for (int p = n - 1; p >= 0; --p)
            if (PartFlags(p) & kPartOverlay) order.push_back(p);
        return order;
    }

    // The store drawn in the order given (colour, layer 0) on a 480 x 480 picture of the
    // field, as BGR bytes.
    std::vector<uint8_t> Picture(const std::vector<int32_t>& order) {
        s->drawOrder.Clear();
        for (int32_t p : order)
            EXPECT_TRUE(s->drawOrder.AddItem(&p));
        const RECT2D world{-16000, -16000, 16000, 16000};
        int drawn = 0;
        HBITMAP b =
            orvex::DrawEntriesInDIB(s, -1, &drawn, kDrawColour | kDrawLayer0 | kDrawByOrder, 0,
                                    MM_ANISOTROPIC, &world, 480, 480, RGB(255, 255, 255));
        EXPECT_NE(b, 0u);
        if (!b) return {};
        DIBSECTION ds{};
        EXPECT_TRUE(orvex::DibSectionInfo(b, &ds));
        const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        std::vector<uint8_t> out(bits, bits + size_t(ds.dsBm.bmHeight) * ds.dsBm.bmWidthBytes);
        DeleteObject(b);
        return out;
    }
};

// Seeded kitchens of 50 to 2,000 units, rows at random spacing, seen from inside the rows
// (the eye between two rows at eye height, looking across the rows ahead) and from outside
// (in front of the first row, or high above it looking down); some with slits between the
// units, through which the faces behind are partly seen while those beside them are hidden
// by several nearer faces side by side. The faces the store leaves out are the reference's
// wholly hidden faces: its picture is the reference picture of every face, and its order is
// the reference order of the faces it draws.
TEST_F(DenseKitchens, TheOrderAndThePictureAreThoseOfTheStraightforwardOrdering) {
    struct Case {
        unsigned seed;
        int objects;
        int camera; // 0 inside the rows, 1 in front of them, 2 above them
        int gap;    // the most a unit is narrowed by, in mm
    };
    const Case cases[] = {{1, 50, 1, 0},   {2, 180, 0, 0},  {3, 400, 2, 0},  {4, 700, 0, 0},
                          {5, 1200, 1, 0}, {6, 2000, 0, 0}, {7, 1100, 1, 12}, {8, 1300, 0, 40},
                          {9, 900, 1, 150}};
    int culledSomewhere = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed) + ", " + std::to_string(k.objects) +
                     " units, camera " + std::to_string(k.camera) + ", gap " +
                     std::to_string(k.gap));
        TearDown();
        SetUp();
        std::mt19937 random(k.seed);
        const int32_t depth = Kitchen(random, k.objects, k.gap);
        const int32_t x = int32_t(random() % 4000) - 2000;
        if (k.camera == 0)
            ASSERT_NO_FATAL_FAILURE(LookFrom(P(x, depth / 3 + 150, 1700),
                                             (double(random() % 40) - 20) / 100, -0.2, 70));
        else if (k.camera == 1)
            ASSERT_NO_FATAL_FAILURE(LookFrom(P(x, -2500, 1700), 0, -0.2, 70));
        else
            ASSERT_NO_FATAL_FAILURE(LookFrom(P(x, -4000, 6000), 0, -0.6, 60));

        ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
        const std::vector<int32_t> order = DrawOrder();
        const int n = s->parts.items.count;
        std::vector<bool> inOrder(static_cast<size_t>(n), false), ordered(inOrder), drawn(inOrder),
            sortable(inOrder), sortableDrawn(inOrder);
        for (int32_t p : order)
            inOrder[size_t(p)] = true;
        int culled = 0;
        for (int p = 0; p < n; ++p) {
            const auto* st = static_cast<const ENTRYSTATE*>(s->states.UseItem(p));
            const int32_t f = PartFlags(p);
            ordered[size_t(p)] =
                !(f & kPartNotSorted) && !(st->bits & (kEntryNotDrawn | kEntryHiddenByUser));
            sortable[size_t(p)] = !(f & kPartNotPending);
            // A face the store leaves out is one the reference would order.
            if (sortable[size_t(p)] && !inOrder[size_t(p)]) {
                ++culled;
                EXPECT_TRUE(ordered[size_t(p)]) << "part " << p;
            }
            drawn[size_t(p)] = ordered[size_t(p)] && inOrder[size_t(p)];
            sortableDrawn[size_t(p)] = sortable[size_t(p)] && inOrder[size_t(p)];
        }
        culledSomewhere += culled;

        // The order of the faces drawn.
        const auto drawnGraph = StraightforwardGraph(*s, drawn);
        EXPECT_EQ(order, PainterOrder(drawnGraph, sortableDrawn));

        // The picture of every face.
        const std::vector<uint8_t> reference =
            Picture(PainterOrder(StraightforwardGraph(*s, ordered), sortable));
        const std::vector<uint8_t> picture = Picture(order);
        ASSERT_EQ(picture.size(), reference.size());
        size_t differ = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            differ += picture[i] != reference[i];
        EXPECT_EQ(differ, 0u) << culled << " faces left out of " << n;
    }
    // The dense views leave faces out: the check is not vacuous.
    EXPECT_GT(culledSomewhere, 1000);
}

} // namespace
