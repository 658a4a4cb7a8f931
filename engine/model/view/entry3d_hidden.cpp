// Hidden-face order of the projected 3D store: the graph of which part lies in front of
// which, and the painter's order drawn from it, farthest first.
#include "engine/base/dico.h"
#include "engine/base/infownd.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/hidden_order.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/entry3d_hidden.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kHiddenFacesProgressId = 311;
constexpr int kProgressEvery = 512;
constexpr int kCancelEvery = 65536;
constexpr int32_t kMinOverlap = 40;
constexpr double kDepthTolerance = 2.0;

struct PAIR {
    int32_t front;
    int32_t rear;
};

ENTRY3DPART* PartAt(const SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

// The outline face of a part: the first primitive of its store entry, its 3D points and its
// projected points (either may be missing).
struct OUTLINE3D {
    const POINT3D* pts3 = nullptr;
    int32_t n3 = 0;
    const POINT2D* pts2 = nullptr;
    int32_t n2 = 0;
};

OUTLINE3D OutlineOf(const SCENE2D& s, int part) {
    OUTLINE3D o;
    if (part >= s.layer0.clusters.count) return o;
    const INDEX c = static_cast<const INDEX*>(s.layer0.clusters.UseItems())[part];
    if (c.count <= 0) return o;
    const int g = c.first;
    if (g < s.points3D0.clusters.count)
        o.pts3 = static_cast<const POINT3D*>(s.points3D0.UseCluster(g, &o.n3));
    if (g < s.points0.clusters.count)
        o.pts2 = static_cast<const POINT2D*>(s.points0.UseCluster(g, &o.n2));
    if (!o.pts3) o.n3 = 0;
    if (!o.pts2) o.n2 = 0;
    return o;
}

// Division by a power of two rounded toward minus infinity, the arithmetic shift of a
// negative view coordinate written without relying on how the compiler shifts it.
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

// The sign of every point of `pts` against the plane through `origin` with normal n: 1 all
// positive, -1 all negative, 0 a mix or nothing but zeros.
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

struct GRAPHCTX {
    SCENE2D* s;
    OBSERVER* obs;
    bool elevation;
    int32_t dist;
    int32_t eyeX, eyeY, eyeZ, camX, camZ;
    LIST overlap;
};

// 1: r in front of s; -1: s in front of r; 0: no order.
int Compare(GRAPHCTX& c, int r, const ENTRY3DPART& pr, const OUTLINE3D& orr, int s,
            const ENTRY3DPART& ps, const OUTLINE3D& os, bool* failed) {
    (void)r;
    (void)s;
    // Depth ranges.
    if (pr.bounds[5] <= ps.bounds[2] && ps.bounds[2] != ps.bounds[5]) return 1;
    if (ps.bounds[5] <= pr.bounds[2] && pr.bounds[2] != pr.bounds[5]) return -1;
    // Planes of each face against the other's points. When each face lies wholly behind the
    // other's plane (or wholly before it), no line of sight meets both: their outlines touch
    // only by the rounding of their points, as a door's top edge does the carcass top just
    // behind it. Such a touch orders nothing; taken as an order, it tied the door into a cycle
    // with the sink bowl that pierces that top, and the bowl was drawn over the door.
    if (orr.n3 > 0 && os.n3 > 0) {
        const int sideR = PlaneSide(Normal(pr), orr.pts3[0], os.pts3, os.n3);
        const int sideS = PlaneSide(Normal(ps), os.pts3[0], orr.pts3, orr.n3);
        if (sideR != 0 && sideR == sideS) return 0;
        if (sideR > 0) return 1;
        if (sideR < 0) return -1;
        if (sideS > 0) return -1;
        if (sideS < 0) return 1;
    } else {
        return 0;
    }
    // Depths sampled where the outlines overlap.
    c.overlap.Clear();
    // Room for every point the search can give (corners of both and every crossing), so
    // that a short memory shows as a failure and not as fewer samples.
    const int64_t most = int64_t(orr.n2) * os.n2 + orr.n2 + os.n2;
    if (most > INT32_MAX / 16 || !c.overlap.ReserveItems(int(most))) {
        *failed = true;
        return 0;
    }
    POINT2D::Polygon_GetOverlapPoints(orr.pts2, orr.n2, os.pts2, os.n2, &c.overlap);
    const int m = c.overlap.count;
    if (m <= 0) return 0;
    const auto* pts = static_cast<const POINT2D*>(c.overlap.UseItems());
    RECT2D box;
    box.SetFromPoints(pts, m);
    if (!(int64_t(box.xmax) - box.xmin > kMinOverlap || int64_t(box.ymax) - box.ymin > kMinOverlap))
        return 0;
    double best = 0;
    if (!c.elevation) {
        const int sh = c.dist >> 14;
        const POINT3DD nr = pr.normal, ns = ps.normal;
        const POINT3D& fr = orr.pts3[0];
        const POINT3D& fs = os.pts3[0];
        const double numR = nr.x * (double(fr.x) - c.eyeX) + nr.y * (double(fr.y) - c.eyeY) +
                            nr.z * (double(fr.z) - c.eyeZ);
        const double numS = ns.x * (double(fs.x) - c.eyeX) + ns.y * (double(fs.y) - c.eyeY) +
                            ns.z * (double(fs.z) - c.eyeZ);
        for (int i = 0; i < m; ++i) {
            POINT3DD dir{double(FloorShift(pts[i].x, sh)), double(FloorShift(c.dist, sh)),
                         double(FloorShift(pts[i].y, sh))};
            c.obs->RotateVectorToScene(&dir);
            const double dr = nr.x * dir.x + nr.y * dir.y + nr.z * dir.z;
            const double ds = ns.x * dir.x + ns.y * dir.y + ns.z * dir.z;
            if (std::fabs(dr) <= 1e-6 || std::fabs(ds) <= 1e-6) continue;
            const double tr = double(c.dist) * numR / dr;
            const double ts = double(c.dist) * numS / ds;
            const double delta = ts - tr;
            if (std::fabs(delta) > std::fabs(best)) best = delta;
        }
    } else {
        std::vector<POINT3D> camR(size_t(orr.n3)), camS(size_t(os.n3));
        c.obs->RotatePoints3D(orr.n3, orr.pts3, camR.data(), nullptr, nullptr);
        c.obs->RotatePoints3D(os.n3, os.pts3, camS.data(), nullptr, nullptr);
        POINT3DD nr{0, 0, 0}, ns{0, 0, 0};
        POINT3D::Polygon_GetNormal(camR.data(), orr.n3, &nr);
        POINT3D::Polygon_GetNormal(camS.data(), os.n3, &ns);
        if (std::fabs(nr.y) < 1e-6 || std::fabs(ns.y) < 1e-6) return 0;
        auto depth = [](const POINT3D& f0, const POINT3DD& n, double X, double Z) {
            return f0.y - ((X - f0.x) * n.x + (Z - f0.z) * n.z) / n.y;
        };
        for (int i = 0; i < m; ++i) {
            const double X = double(pts[i].x) + c.camX, Z = double(pts[i].y) + c.camZ;
            const double delta = depth(camS[0], ns, X, Z) - depth(camR[0], nr, X, Z);
            if (std::fabs(delta) > std::fabs(best)) best = delta;
        }
    }
    if (best > kDepthTolerance) return 1;
    if (best < -kDepthTolerance) return -1;
    return 0;
}

// Whether an edge of one outline crosses an edge of the other at a point inside both: then
// the outlines overlap, as Polygon_Interference finds, which returns at the first such pair
// it meets. Nearly every pair a dense view compares crosses so; finding it here, without
// the ring senses and corner rules the general test works out first, halves the pairs' cost.
// False says nothing: the general test decides. Coordinates are kept within 2^30 so that
// the exact products fit in 64 bits.
bool OutlinesCross(const POINT2D* a, int na, const POINT2D* b, int nb) {
    constexpr int32_t kLimit = int32_t(1) << 30;
    const auto within = [&](const POINT2D* p, int n) {
        for (int i = 0; i < n; ++i)
            if (p[i].x <= -kLimit || p[i].x >= kLimit || p[i].y <= -kLimit || p[i].y >= kLimit)
                return false;
        return true;
    };
    if (!within(a, na) || !within(b, nb)) return false;
    // The sign of the turn from p to q seen from o.
    const auto turn = [](const POINT2D& o, const POINT2D& p, const POINT2D& q) {
        const int64_t v = (int64_t(p.x) - o.x) * (int64_t(q.y) - o.y) -
                          (int64_t(p.y) - o.y) * (int64_t(q.x) - o.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    for (int i = 0; i < na; ++i) {
        const POINT2D& a0 = a[i];
        const POINT2D& a1 = a[i + 1 < na ? i + 1 : 0];
        for (int j = 0; j < nb; ++j) {
            const POINT2D& b0 = b[j];
            const POINT2D& b1 = b[j + 1 < nb ? j + 1 : 0];
            const int s0 = turn(a0, a1, b0), s1 = turn(a0, a1, b1);
            if (s0 == 0 || s1 == 0 || s0 == s1) continue;
            const int t0 = turn(b0, b1, a0), t1 = turn(b0, b1, a1);
            if (t0 != 0 && t1 != 0 && t0 != t1) return true;
        }
    }
    return false;
}

// The pairs in ascending order of their rear part. The partition is the classic one (pivot
// the middle record's rear, both ends closing in); the smaller side is sorted by recursion
// and the larger one by the loop, so the depth stays logarithmic.
void SortPairsByRear(PAIR* a, int lo, int hi) {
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
        // Ranges [lo, i - 1] and [i, hi].
        if ((i - 1) - lo < hi - i) {
            SortPairsByRear(a, lo, i - 1);
            lo = i;
        } else {
            SortPairsByRear(a, i, hi);
            hi = i - 1;
        }
    }
}

// A pair added at the list's end, the room doubled when it is full: the graph's pairs run to
// millions in a dense view, and a list grown by its fixed step would copy them over and over.
bool AddPair(LIST& list, const PAIR& pair) {
    if (list.count >= list.capacity && list.count > 0 && !list.ReserveItems(list.count))
        return false;
    return list.AddItem(&pair) != 0;
}

void ShowProgress(HWND info, const char* format, long a, long b) {
    if (!info || !format || !*format) return;
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    INFOWND_WriteText(info, text, nullptr, 0);
}

// A part of an entry that is not drawn as a face (deleted, hidden by the user or by its
// layer, out of the view): it covers nothing, so it orders nothing. Left in the graph, its
// faces could tie drawn faces into cycles and have them drawn in the wrong order.
bool NotDrawn(const SCENE2D& s, int part) {
    if (part < 0 || part >= s.states.count) return false;
    const auto* state = static_cast<const ENTRYSTATE*>(s.states.UseItem(part));
    return state && (state->bits & (kEntryNotDrawn | kEntryHiddenByUser));
}

void ClearTemporaryFlags(SCENE2D& s, int32_t mask) {
    const int n = s.parts.items.count;
    for (int i = 0; i < n; ++i)
        PartAt(s, i)->flags &= ~mask;
}

} // namespace

namespace orvex {

int GetEntries3DViewBounds(const SCENE2D* store, LIST* bounds) {
    if (!bounds) return 0;
    bounds->Clear();
    const int n = store->GetEntry3DNb();
    if (n == 0) return 1;
    auto* out = static_cast<ENTRY3DVIEWBOUNDS*>(bounds->NewItems(n));
    if (!out) return 0;
    const auto* spans = static_cast<const INDEX*>(store->parts.clusters.UseItems());
    for (int e = 0; e < n; ++e) {
        ENTRY3DVIEWBOUNDS b{INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN};
        for (int p = spans[e].first; p < spans[e].first + spans[e].count; ++p) {
            const ENTRY3DPART* part = PartAt(*store, p);
            b.minX = std::min(b.minX, part->bounds[0]);
            b.minY = std::min(b.minY, part->bounds[1]);
            b.minDepth = std::min(b.minDepth, part->bounds[2]);
            b.maxX = std::max(b.maxX, part->bounds[3]);
            b.maxY = std::max(b.maxY, part->bounds[4]);
            b.maxDepth = std::max(b.maxDepth, part->bounds[5]);
        }
        std::memcpy(out + e, &b, sizeof b);
    }
    return 1;
}

} // namespace orvex

namespace {

// The entries' screen boxes in a grid of cells, so that the entries whose box may meet a
// face's box are found without visiting every entry. Each entry is filed in every cell its box
// touches; a look-up gives the entries of the cells the box touches, from a given entry on,
// in increasing order: the order in which the full visit would meet them.
class EntryGrid {
  public:
    EntryGrid(const ENTRY3DVIEWBOUNDS* boxes, int count) : stamp_(size_t(count), -1) {
        int live = 0;
        for (int k = 0; k < count; ++k) {
            const ENTRY3DVIEWBOUNDS& b = boxes[k];
            if (b.minX == INT_MAX) continue;
            ++live;
            x0_ = std::min<int64_t>(x0_, b.minX);
            y0_ = std::min<int64_t>(y0_, b.minY);
            x1_ = std::max<int64_t>(x1_, b.maxX);
            y1_ = std::max<int64_t>(y1_, b.maxY);
        }
        if (live == 0) return;
        // About one cell an entry, as square as the boxes' extent allows: a long room seen
        // from the light spans far more along its length than across, and square cells there
        // would each hold a whole slice of it.
        const double w = double(x1_ - x0_) + 1, h = double(y1_ - y0_) + 1;
        const double cells = std::min(double(live), 65536.0);
        sideX_ = std::clamp(int(std::sqrt(cells * w / h)), 1, 4096);
        sideY_ = std::clamp(int(cells / sideX_), 1, 4096);
        cellW_ = std::max<int64_t>(1, (x1_ - x0_) / sideX_ + 1);
        cellH_ = std::max<int64_t>(1, (y1_ - y0_) / sideY_ + 1);
        cells_.resize(size_t(sideX_) * size_t(sideY_));
        for (int k = 0; k < count; ++k) {
            const ENTRY3DVIEWBOUNDS& b = boxes[k];
            if (b.minX == INT_MAX) continue;
            ForCells(b.minX, b.minY, b.maxX, b.maxY, [&](std::vector<int>& cell) {
                cell.push_back(k); // cells fill in increasing entry order
            });
        }
    }
    // The entries from `from` on whose cells meet the box, in increasing order; `query`
    // tells look-ups apart.
    const std::vector<int>& Near(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY,
                                 int from, int query) {
        found_.clear();
        if (cells_.empty()) return found_;
        ForCells(minX, minY, maxX, maxY, [&](std::vector<int>& cell) {
            for (auto it = std::lower_bound(cell.begin(), cell.end(), from); it != cell.end();
                 ++it)
                if (stamp_[size_t(*it)] != query) {
                    stamp_[size_t(*it)] = query;
                    found_.push_back(*it);
                }
        });
        std::sort(found_.begin(), found_.end());
        return found_;
    }

  private:
    template <class F> void ForCells(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, F f) {
        const auto cell = [](int64_t v, int64_t origin, int64_t size, int side) {
            return int(std::clamp<int64_t>((v - origin) / size, 0, side - 1));
        };
        if (maxX < x0_ || maxY < y0_ || minX > x1_ || minY > y1_) return;
        const int cx0 = cell(minX, x0_, cellW_, sideX_), cx1 = cell(maxX, x0_, cellW_, sideX_);
        const int cy0 = cell(minY, y0_, cellH_, sideY_), cy1 = cell(maxY, y0_, cellH_, sideY_);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                f(cells_[size_t(cy) * size_t(sideX_) + size_t(cx)]);
    }

    int64_t x0_ = INT64_MAX, y0_ = INT64_MAX, x1_ = INT64_MIN, y1_ = INT64_MIN;
    int64_t cellW_ = 1, cellH_ = 1;
    int sideX_ = 0, sideY_ = 0;
    std::vector<std::vector<int>> cells_;
    std::vector<int> stamp_;
    std::vector<int> found_;
};

} // namespace

namespace {

// A perspective of fewer faces than this is ordered whole: below it the cover grid costs more
// than the pairs it saves.
constexpr int kCullMinParts = 1024;

// The view's field on a grid of square cells, in two layers: for each cell, the nearest
// opaque face (the one whose farthest depth is the smallest) that covers the whole cell, and
// the nearest that covers it with a margin all round, each with that face's farthest depth. A
// face is wholly hidden when every cell its screen box touches is covered with the margin, or
// every cell its box widened by the margin touches is covered, by faces lying entirely nearer
// that the graph puts in front of it. The covering faces need not be one and the same: a face
// far off is hidden by the units of the rows before it, side by side, not by any one of them.
//
// Why the picture stays the same. Every pixel a face paints (its fill, its outline pen, the
// pixel a point of its outline falls into) lies within the margin of a point of its outline.
// That point lies in a cell the box touches, and the pixel inside that cell's face covering
// it with the margin; or the pixel lies in a cell the widened box touches, inside that cell's
// covering face. Either way a covering face paints the pixel with its solid fill. Each pair of
// a hidden face and a covering face is put through the very tests the graph makes (boxes,
// outlines, comparison, in the graph's own order of the two), so the graph links the covering
// face in front of the hidden one; covering cells would not do alone, since a cell of the
// widened box may lie in a face the hidden face's outline never meets, with no link between
// them. The order emits a face only once its front faces are out, so the painter draws the
// covering face later, over that pixel. Every hidden face thus has a later painter on each of
// its pixels, so no pixel's last painter is a hidden face, and leaving them all out changes no
// pixel; a covering face that is itself hidden changes nothing in this (its own pixels have
// later painters in turn). The links among the faces left in are those the full graph has
// among them, so their order is the full order's restricted to them.
//
// The one exception is a cycle broken at the hidden face itself: a broken cycle emits a face
// before some of its front faces, and the order of every face may then draw the hidden face
// after a nearer opaque face that covers it, through that face. That is an artefact of the
// break, not of the view, and leaving the face out does not repeat it.
class CoverGrid {
  public:
    static constexpr int kSide = 512;
    static constexpr int64_t kCell = 64;
    // The field spans about +-16,000 view units across; parts beyond the grid are never
    // taken as hidden.
    static constexpr int64_t kOrigin = -(kSide / 2) * kCell;
    // What a face paints beyond its outline, in view units: its outline pen, and the pixel a
    // point of the outline falls into. At the usual 640-pixel picture of the field a pixel
    // is about 50 units; the margin keeps five of them.
    static constexpr int64_t kMargin = 256;

    CoverGrid()
        : whole_{std::vector<int32_t>(size_t(kSide) * kSide, INT32_MAX),
                 std::vector<int32_t>(size_t(kSide) * kSide, -1)},
          wide_{std::vector<int32_t>(size_t(kSide) * kSide, INT32_MAX),
                std::vector<int32_t>(size_t(kSide) * kSide, -1)} {}

    // The cells wholly inside the convex outline of face p take it, with its farthest depth,
    // unless a face as near or nearer already covers them; the cells inside it with the
    // margin all round take it in the same way in the second layer.
    void Cover(int p, const POINT2D* pts, int n, int32_t farthest) {
        CoverLayer(whole_, 0, p, pts, n, farthest);
        CoverLayer(wide_, kMargin, p, pts, n, farthest);
    }

    // Whether the face of this box, nearest at `nearest`, is wholly hidden: either every cell
    // its box widened by the margin touches lies inside a covering face, or every cell its
    // box touches lies inside a covering face with the margin all round; the covering faces
    // lying entirely nearer and taken by `inFront` as in front. Each covering face is put to
    // `inFront` once, and only when every cell is covered near enough.
    template <class InFront> bool Hidden(const int32_t* bounds, int32_t nearest, InFront inFront) {
        const int64_t i0 = FloorDiv(int64_t(bounds[0]) - kOrigin, kCell);
        const int64_t i1 = FloorDiv(int64_t(bounds[3]) - kOrigin, kCell);
        const int64_t j0 = FloorDiv(int64_t(bounds[1]) - kOrigin, kCell);
        const int64_t j1 = FloorDiv(int64_t(bounds[4]) - kOrigin, kCell);
        return CoveredBy(wide_, i0, j0, i1, j1, nearest, inFront) ||
               CoveredBy(whole_, FloorDiv(int64_t(bounds[0]) - kMargin - kOrigin, kCell),
                         FloorDiv(int64_t(bounds[1]) - kMargin - kOrigin, kCell),
                         FloorDiv(int64_t(bounds[3]) + kMargin - kOrigin, kCell),
                         FloorDiv(int64_t(bounds[4]) + kMargin - kOrigin, kCell), nearest,
                         inFront);
    }

  private:
    // Each cell's nearest covering face and that face's farthest depth.
    struct LAYER {
        std::vector<int32_t> depth, face;
    };

    // The cells that lie, widened by `margin` all round, inside the convex outline of face p
    // take it, unless a face as near or nearer already covers them.
    static void CoverLayer(LAYER& layer, int64_t margin, int p, const POINT2D* pts, int n,
                           int32_t farthest) {
        int64_t ymin = INT64_MAX, ymax = INT64_MIN;
        for (int i = 0; i < n; ++i) {
            ymin = std::min<int64_t>(ymin, pts[i].y);
            ymax = std::max<int64_t>(ymax, pts[i].y);
        }
        // Rows whose whole height, widened, lies inside the outline's, one unit kept off each
        // side.
        const int64_t j0 = std::max<int64_t>(0, CeilDiv(ymin + 1 + margin - kOrigin, kCell));
        const int64_t j1 =
            std::min<int64_t>(kSide - 1, FloorDiv(ymax - 1 - margin - kOrigin, kCell) - 1);
        for (int64_t j = j0; j <= j1; ++j) {
            const int64_t y0 = kOrigin + j * kCell - margin, y1 = kOrigin + (j + 1) * kCell + margin;
            double l0, r0, l1, r1;
            if (!Chord(pts, n, double(y0), &l0, &r0) || !Chord(pts, n, double(y1), &l1, &r1))
                continue;
            // A convex outline holds the segment between two of its points: the cells between
            // the two chords' common part, narrowed by the margin, are inside.
            const double lo = std::max(l0, l1) + 1, hi = std::min(r0, r1) - 1;
            if (!(hi - lo >= double(kCell + 2 * margin))) continue;
            const int64_t i0 = std::max<int64_t>(
                0, CeilDiv(int64_t(std::ceil(lo)) + margin - kOrigin, kCell));
            const int64_t i1 = std::min<int64_t>(
                kSide - 1, FloorDiv(int64_t(std::floor(hi)) - margin - kOrigin, kCell) - 1);
            int32_t* depth = layer.depth.data() + size_t(j) * kSide;
            int32_t* face = layer.face.data() + size_t(j) * kSide;
            for (int64_t i = i0; i <= i1; ++i)
                if (farthest < depth[i]) {
                    depth[i] = farthest;
                    face[i] = p;
                }
        }
    }

    // Whether every cell from (i0, j0) to (i1, j1) has a covering face in the layer whose
    // farthest depth is nearer than `nearest` and that `inFront` takes as in front.
    template <class InFront>
    bool CoveredBy(const LAYER& layer, int64_t i0, int64_t j0, int64_t i1, int64_t j1,
                   int32_t nearest, InFront inFront) {
        if (i0 < 0 || j0 < 0 || i1 >= kSide || j1 >= kSide || i1 < i0 || j1 < j0) return false;
        hiders_.clear();
        for (int64_t j = j0; j <= j1; ++j) {
            const size_t row = size_t(j) * kSide;
            for (int64_t i = i0; i <= i1; ++i) {
                const int32_t f = layer.face[row + size_t(i)];
                if (f < 0 || layer.depth[row + size_t(i)] >= nearest) return false;
                if (hiders_.empty() || hiders_.back() != f) hiders_.push_back(f);
            }
        }
        std::sort(hiders_.begin(), hiders_.end());
        hiders_.erase(std::unique(hiders_.begin(), hiders_.end()), hiders_.end());
        for (const int32_t f : hiders_)
            if (!inFront(f)) return false;
        return true;
    }

    static int64_t FloorDiv(int64_t a, int64_t b) {
        const int64_t q = a / b;
        return (a % b != 0 && a < 0) ? q - 1 : q;
    }
    static int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

    // Where the horizontal line at y crosses the outline: its leftmost and rightmost points.
    static bool Chord(const POINT2D* pts, int n, double y, double* left, double* right) {
        bool found = false;
        double lo = 0, hi = 0;
        for (int i = 0; i < n; ++i) {
            const POINT2D& a = pts[i];
            const POINT2D& b = pts[(i + 1) % n];
            const double ay = a.y, by = b.y;
            if (y < std::min(ay, by) || y > std::max(ay, by)) continue;
            double xa, xb;
            if (ay == by) {
                xa = a.x;
                xb = b.x;
            } else {
                xa = xb = double(a.x) + (y - ay) * (double(b.x) - a.x) / (by - ay);
            }
            if (!found) {
                lo = std::min(xa, xb);
                hi = std::max(xa, xb);
                found = true;
            } else {
                lo = std::min(lo, std::min(xa, xb));
                hi = std::max(hi, std::max(xa, xb));
            }
        }
        *left = lo;
        *right = hi;
        return found;
    }

    LAYER whole_, wide_;
    std::vector<int32_t> hiders_;
};

// Whether the outline is convex and simple: its turns all one way and its edges going up and
// down (and left and right) once each, so that a star that turns one way is refused.
bool ConvexOutline(const POINT2D* pts, int n) {
    if (n < 3) return false;
    int turn = 0, ySwitches = 0, xSwitches = 0, lastDy = 0, lastDx = 0, firstDy = 0, firstDx = 0;
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = pts[i];
        const POINT2D& b = pts[(i + 1) % n];
        const POINT2D& c = pts[(i + 2) % n];
        const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) -
                              (int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0) {
            if (turn != 0 && s != turn) return false;
            turn = s;
        }
        const int dy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
        const int dx = b.x > a.x ? 1 : b.x < a.x ? -1 : 0;
        if (dy != 0) {
            if (lastDy != 0 && dy != lastDy) ++ySwitches;
            if (firstDy == 0) firstDy = dy;
            lastDy = dy;
        }
        if (dx != 0) {
            if (lastDx != 0 && dx != lastDx) ++xSwitches;
            if (firstDx == 0) firstDx = dx;
            lastDx = dx;
        }
    }
    // The way round closes the count.
    if (lastDy != 0 && firstDy != 0 && lastDy != firstDy) ++ySwitches;
    if (lastDx != 0 && firstDx != 0 && lastDx != firstDx) ++xSwitches;
    return turn != 0 && ySwitches <= 2 && xSwitches <= 2;
}

// Whether the part paints its whole outline with an opaque fill in every drawing of the view:
// a plain polygon with a solid brush (no texture, no see-through fill, no pattern, no holes),
// not clipped, not turned to the eye or mirrored, without decor, with a convex outline.
bool OpaqueCover(const SCENE2D& s, int p, const ENTRY3DPART& part, const OUTLINE3D& outline) {
    constexpr int32_t kNotCover = kPartClipped | kPartHoles | kPartFaceHoles | kPartTextured |
                                  kPartDecor | kPartDecorToBuild | kPartBillboard |
                                  kPartBackOfTwoSided | kPartMirrored;
    constexpr int16_t kPrimTextured = 0x80;
    constexpr uint8_t kPrimPolygon = 0, kPrimHole = 2;
    if ((part.flags & kNotCover) || outline.n2 < 3) return false;
    if (p >= s.layer0.clusters.count || p >= s.states.count) return false;
    const INDEX c = static_cast<const INDEX*>(s.layer0.clusters.UseItems())[p];
    if (c.count <= 0 || c.first < 0 || c.first + c.count > s.layer0.items.count) return false;
    const auto* prims = static_cast<const DRAWPRIM*>(s.layer0.items.UseItems()) + c.first;
    const DRAWPRIM& face = prims[0];
    if (face.type != kPrimPolygon || face.brush.style != BS_SOLID || face.brush.hatch != 0 ||
        (face.flags & kPrimTextured))
        return false;
    if (c.count > 1 && prims[1].type == kPrimHole) return false;
    const auto* state = static_cast<const ENTRYSTATE*>(s.states.UseItem(p));
    if (!state || (state->patterns & 0x0F) || (state->bits & (kEntryNotDrawn | kEntryHiddenByUser)))
        return false;
    return ConvexOutline(outline.pts2, outline.n2);
}

// The ordered parts wholly hidden behind nearer opaque faces, in increasing order.
std::vector<int> WhollyHiddenParts(GRAPHCTX& c, const SCENE2D& s, const ENTRY3DPART* parts,
                                   int partCount, const std::vector<uint8_t>& ordered,
                                   const std::vector<OUTLINE3D>& outlines) {
    std::vector<int> hidden;
    CoverGrid grid;
    bool anyCover = false;
    for (int p = 0; p < partCount; ++p)
        if (ordered[size_t(p)] && OpaqueCover(s, p, parts[p], outlines[size_t(p)])) {
            grid.Cover(p, outlines[size_t(p)].pts2, outlines[size_t(p)].n2, parts[p].bounds[5]);
            anyCover = true;
        }
    if (!anyCover) return hidden;
    // The graph meets a pair from the part of the earlier entry (the earlier part within one
    // entry), and compares them in that order.
    std::vector<int32_t> entryOf(size_t(partCount), -1);
    const auto* spans = static_cast<const INDEX*>(s.parts.clusters.UseItems());
    for (int e = 0; e < s.GetEntry3DNb(); ++e)
        for (int p = std::max(spans[e].first, 0);
             p < std::min(spans[e].first + spans[e].count, partCount); ++p)
            entryOf[size_t(p)] = e;
    for (int p = 0; p < partCount; ++p) {
        const OUTLINE3D& op = outlines[size_t(p)];
        if (!ordered[size_t(p)] || op.n2 <= 0 || entryOf[size_t(p)] < 0) continue;
        // Whether the graph links f in front of p: the tests it makes on the pair, in its order.
        const auto inFront = [&](int f) {
            if (f == p || entryOf[size_t(f)] < 0) return false;
            const bool fFirst = entryOf[size_t(f)] != entryOf[size_t(p)]
                                    ? entryOf[size_t(f)] < entryOf[size_t(p)]
                                    : f < p;
            const int r = fFirst ? f : p, q = fFirst ? p : f;
            const int32_t* rb = parts[r].bounds;
            const int32_t* qb = parts[q].bounds;
            if (!(rb[0] < qb[3] && qb[0] < rb[3] && rb[1] < qb[4] && qb[1] < rb[4])) return false;
            const OUTLINE3D& orr = outlines[size_t(r)];
            const OUTLINE3D& oq = outlines[size_t(q)];
            if (orr.n2 <= 0 || oq.n2 <= 0 ||
                !POINT2D::Polygon_Interference(orr.pts2, orr.n2, oq.pts2, oq.n2, 0))
                return false;
            bool failed = false;
            const int order = Compare(c, r, parts[r], orr, q, parts[q], oq, &failed);
            return !failed && (fFirst ? order > 0 : order < 0);
        };
        if (grid.Hidden(parts[p].bounds, parts[p].bounds[2], inFront)) hidden.push_back(p);
    }
    return hidden;
}

// The overlap graph of the store's parts. With `culled`, a perspective of many faces first
// leaves out those wholly hidden behind nearer opaque faces (marked there): they are never
// drawn, and the pairs compared follow what the view shows rather than every face behind it.
int BuildGraph(SCENE2D& self, VLIST* front, HWND info, const char* format, TexQuadAbortProc cancel,
               int* cancelled, std::vector<uint8_t>* culled) {
    int stop = 0;
    if (cancelled) *cancelled = 0;
    if (!front) return 0;
    const bool elevationStore = (self.flags & kStoreParallel) != 0;
    OBSERVER& obs = elevationStore ? self.elevation : self.perspective;
    obs.UpdateTrigAndClipPlanes();
    GRAPHCTX c{};
    c.s = &self;
    c.obs = &obs;
    c.elevation = elevationStore;
    // A field of 0 (a camera read from a damaged file) puts the image plane at infinity: the
    // distance saturates instead of overflowing.
    c.dist = elevationStore ? 32000 : geom::Trunc(16000.0 / std::tan(obs.field / 2) + 0.5);
    int32_t camY = 0, eyeCamX = 0, eyeCamZ = 0;
    OBSERVER::GetProjectionParams(&obs, &c.eyeX, &c.eyeY, &c.eyeZ, &eyeCamX, &camY, &eyeCamZ,
                                  nullptr, nullptr, nullptr);
    c.camX = eyeCamX;
    c.camZ = eyeCamZ;
    c.overlap.Create(64, int(sizeof(POINT2D)));

    LIST first, second;
    first.Create(1000, int(sizeof(PAIR)));
    second.Create(1000, int(sizeof(PAIR)));
    bool failed = false;
    const int partCount = self.parts.items.count;
    const int entries = self.GetEntry3DNb();
    const auto* spans = static_cast<const INDEX*>(self.parts.clusters.UseItems());

    // Each part is met once for every neighbour whose box meets its own: its record, whether
    // it is ordered and its outline are read here once. Nothing below adds parts or points,
    // so the records stay where they are while the graph is built.
    auto* const partBase = static_cast<ENTRY3DPART*>(self.parts.items.UseItems());
    std::vector<OUTLINE3D> outlines;
    std::vector<uint8_t> ordered;
    if (partCount > 0) {
        outlines.resize(size_t(partCount));
        ordered.resize(size_t(partCount));
        for (int p = 0; p < partCount; ++p) {
            ordered[size_t(p)] = !(partBase[p].flags & kPartNotSorted) && !NotDrawn(self, p);
            if (ordered[size_t(p)]) outlines[size_t(p)] = OutlineOf(self, p);
        }
    }
    if (culled) culled->assign(size_t(std::max(partCount, 0)), 0);
    if (culled && !elevationStore) {
        int candidates = 0;
        for (int p = 0; p < partCount; ++p)
            candidates += ordered[size_t(p)];
        if (candidates >= kCullMinParts)
            for (int p : WhollyHiddenParts(c, self, partBase, partCount, ordered, outlines)) {
                ordered[size_t(p)] = 0;
                (*culled)[size_t(p)] = 1;
            }
    }

    // The ordered parts of each entry in increasing order, and each entry's box over them,
    // their records, outlines and screen boxes copied side by side (an empty box for a part
    // without outline, which pairs with nothing), their outlines' view points too. A dense
    // view orders a few faces of each of thousands of entries, each met by thousands of
    // others: the pairs are looked for among these alone, in memory read straight through,
    // rather than among every part of every entry nearby, hidden faces and back faces
    // included, each a record and an outline somewhere in the store.
    struct BOX {
        int32_t minX, minY, maxX, maxY;
    };
    std::vector<int32_t> entryFirst(size_t(std::max(entries, 0)) + 1, 0), live;
    std::vector<BOX> liveBox;
    std::vector<ENTRY3DPART> livePart;
    std::vector<OUTLINE3D> liveOutline;
    std::vector<POINT2D> livePoints;
    std::vector<ENTRY3DVIEWBOUNDS> entryBox(size_t(std::max(entries, 0)));
    for (int e = 0; e < entries; ++e) {
        ENTRY3DVIEWBOUNDS b{INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN};
        for (int p = spans[e].first; p < spans[e].first + spans[e].count; ++p) {
            if (!ordered[size_t(p)]) continue;
            const int32_t* pb = partBase[p].bounds;
            const OUTLINE3D& o = outlines[size_t(p)];
            live.push_back(p);
            livePart.push_back(partBase[p]);
            liveOutline.push_back(o);
            livePoints.insert(livePoints.end(), o.pts2, o.pts2 + o.n2);
            if (o.n2 <= 0) {
                liveBox.push_back(BOX{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
                continue;
            }
            liveBox.push_back(BOX{pb[0], pb[1], pb[3], pb[4]});
            b.minX = std::min(b.minX, pb[0]);
            b.minY = std::min(b.minY, pb[1]);
            b.maxX = std::max(b.maxX, pb[3]);
            b.maxY = std::max(b.maxY, pb[4]);
        }
        entryBox[size_t(e)] = b;
        entryFirst[size_t(e) + 1] = int32_t(live.size());
    }
    for (size_t k = 0, at = 0; k < liveOutline.size(); at += size_t(liveOutline[k].n2), ++k)
        liveOutline[k].pts2 = livePoints.data() + at;
    EntryGrid grid(entryBox.data(), entries);
    for (int i = 0; i < entries && !failed && !stop; ++i) {
        for (int ri = entryFirst[size_t(i)]; ri < entryFirst[size_t(i) + 1] && !failed && !stop;
             ++ri) {
            const int r = live[size_t(ri)];
            if (r % kProgressEvery == 0)
                ShowProgress(info, format, long(r / 2 + 1), long(partCount));
            const OUTLINE3D& orr = liveOutline[size_t(ri)];
            if (orr.n2 > 0) {
                const ENTRY3DPART& pr = livePart[size_t(ri)];
                const BOX rb = liveBox[size_t(ri)];
                for (int k : grid.Near(rb.minX, rb.minY, rb.maxX, rb.maxY, i, r)) {
                    if (failed) break;
                    const ENTRY3DVIEWBOUNDS& kb = entryBox[size_t(k)];
                    if (!(rb.minX < kb.maxX && kb.minX < rb.maxX && rb.minY < kb.maxY &&
                          kb.minY < rb.maxY))
                        continue;
                    const int from = k == i ? ri + 1 : entryFirst[size_t(k)];
                    for (int si = from; si < entryFirst[size_t(k) + 1]; ++si) {
                        const BOX& sb = liveBox[size_t(si)];
                        if (!(rb.minX < sb.maxX && sb.minX < rb.maxX && rb.minY < sb.maxY &&
                              sb.minY < rb.maxY))
                            continue;
                        const OUTLINE3D& os = liveOutline[size_t(si)];
                        if (!OutlinesCross(orr.pts2, orr.n2, os.pts2, os.n2) &&
                            !POINT2D::Polygon_Interference(orr.pts2, orr.n2, os.pts2, os.n2, 0))
                            continue;
                        const int sIdx = live[size_t(si)];
                        const int order =
                            Compare(c, r, pr, orr, sIdx, livePart[size_t(si)], os, &failed);
                        if (order > 0) {
                            const PAIR pair{r, sIdx};
                            if (!AddPair(first, pair)) failed = true;
                        } else if (order < 0) {
                            const PAIR pair{sIdx, r};
                            if (!AddPair(second, pair)) failed = true;
                        }
                        if (failed) break;
                    }
                }
            }
            if (r % kCancelEvery == 0 && cancel && cancel()) stop = 1;
        }
    }

    if (!failed && first.count > 1)
        SortPairsByRear(static_cast<PAIR*>(first.UseItems()), 0, first.count - 1);

    if (!failed) front->Clear();
    if (!failed && !stop) {
        // Room for the whole graph at once: grown by its fixed step, the lists would be
        // copied over again and again as a dense view's millions of links come in.
        front->clusters.ReserveItems(partCount);
        front->items.ReserveItems(int(std::min<int64_t>(int64_t(first.count) + second.count,
                                                        INT32_MAX / 8)));
        const auto* a = static_cast<const PAIR*>(first.UseItems());
        const auto* b = static_cast<const PAIR*>(second.UseItems());
        int ia = 0, ib = 0;
        std::vector<int32_t> fronts;
        for (int p = 0; p < partCount && !failed && !stop; ++p) {
            fronts.clear();
            while (ia < first.count && a[ia].rear < p)
                ++ia;
            while (ib < second.count && b[ib].rear < p)
                ++ib;
            for (; ia < first.count && a[ia].rear == p; ++ia)
                fronts.push_back(a[ia].front);
            for (; ib < second.count && b[ib].rear == p; ++ib)
                fronts.push_back(b[ib].front);
            if (!front->AddCluster(fronts.empty() ? nullptr : fronts.data(), int(fronts.size())))
                failed = true;
            if (p % kCancelEvery == 0 && cancel && cancel()) stop = 1;
        }
    }
    // The graph leaves no part marked as having front parts, as it always has (the pairs
    // themselves now tell which parts have them).
    ClearTemporaryFlags(self, kPartHasFront);
    first.Destroy();
    second.Destroy();
    c.overlap.Destroy();
    if (stop && cancelled) *cancelled = 1;
    return failed ? 0 : 1;
}

} // namespace

namespace orvex {

int BuildOverlapGraph(SCENE2D* store, VLIST* front, HWND info, const char* format,
                      TexQuadAbortProc cancel, int* cancelled) {
    return BuildGraph(*store, front, info, format, cancel, cancelled, nullptr);
}

int SortHiddenFaces(SCENE2D* store, HWND info, TexQuadAbortProc cancel) {
    if (store->flags & kStoreProjectionOld) {
        if (!store->Observe(0, nullptr)) {
            store->flags |= kStoreOrderOld;
            return 0;
        }
    }
    char format[80] = {0};
    ILS(0, kHiddenFacesProgressId, format, sizeof format);

    VLIST front;
    front.Create(70, 4, 8);
    int cancelled = 0;
    std::vector<uint8_t> culled;
    const bool graph = BuildGraph(*store, &front, info, format, cancel, &cancelled, &culled) != 0;
    store->drawOrder.Clear();
    bool failed = !graph;
    const int partCount = store->parts.items.count;
    long emitted = 0;
    HIDDENGRAPH g;
    g.partCount = partCount;
    g.frontsOf = [&](int p, const int32_t** f) {
        int32_t n = 0;
        *f = p < front.clusters.count ? static_cast<const int32_t*>(front.UseCluster(p, &n))
                                      : nullptr;
        return int(n);
    };
    // A face wholly hidden is left out like a back face: it is never drawn.
    g.sorted = [&](int p) {
        return !(PartAt(*store, p)->flags & kPartNotPending) &&
               !(size_t(p) < culled.size() && culled[size_t(p)]);
    };
    g.nearest = [&](int p) { return PartAt(*store, p)->bounds[2]; };
    g.emit = [&](int p) {
        if (!store->drawOrder.AddItem(&p)) return false;
        if (++emitted % kProgressEvery == 0)
            ShowProgress(info, format, long((partCount + emitted) / 2), long(partCount));
        return true;
    };
    g.cancel = [&] { return cancel && cancel(); };
    if (graph && !cancelled) {
        const int result = HIDDEN_OrderParts(g);
        if (result == 0) failed = true;
        if (result < 0) cancelled = 1;
    }

    const int emittedCount = store->drawOrder.count;
    if (emittedCount > 1) store->drawOrder.ReverseItems(0, emittedCount);
    for (int p = partCount - 1; p >= 0; --p) {
        ENTRY3DPART* part = PartAt(*store, p);
        part->flags &= ~(kPartHasFront | kPartEmitted);
        if ((part->flags & kPartOverlay) && !store->drawOrder.AddItem(&p)) failed = true;
    }
    front.Destroy();
    if (info) INFOWND_WriteText(info, nullptr, nullptr, 0);
    // Anything short of a complete order leaves it marked out of date, so that the next
    // drawing sorts again.
    if (cancelled || failed)
        store->flags |= kStoreOrderOld;
    else
        store->flags &= ~kStoreOrderOld;
    return (cancelled || failed) ? 0 : 1;
}

} // namespace orvex
