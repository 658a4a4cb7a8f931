// Worktop pieces laid along a run: the run's path moved out by the front overhang, the free ends
// and returns placed, each segment's piece cut at its ends as its neighbours and the corners
// decide, fitted to a slab of its range or jointed along its length, and the runs left bare told
// to the designer once. The laying of every path article (place_along.cpp) calls on it for each
// worktop run; it stands apart for its size and its own rules of corners and slabs.
#include "engine/model/edit/worktop_pieces.h"

#include "engine/base/hooks.h"
#include "engine/base/number.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/path_segments.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/scene/object_array.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvex::laying;

namespace {

// The two pieces of a right-angle corner: the cut geometry lengthens the end of kind 3 by two
// depths (the walls cutting it back, it covers the corner) and the end of kind 4 by the
// block's joint reach only (it stops at the corner). Scenes saved by every build hold the
// kinds with that meaning, so the laying gives the corner to the longer segment by the kind it
// chooses, never by what a kind means.
constexpr int kCoversCorner = 3;
constexpr int kStopsAtCorner = 4;

// A worktop piece that no slab of its range holds, noted by the laying so that the designer is
// told which run was left bare: the piece's length and depth and the longest slab, in
// millimetres, the run's two ends, and the range it was to be cut from.
struct RefusedPiece {
    long length = 0, depth = 0, longest = 0;
    POINT3D from{}, to{};
    char catalog[kObjectCatalogNameSize + 1] = "";
    int32_t block = -1;

    bool SameRun(const RefusedPiece& o) const {
        return length == o.length && depth == o.depth && from.x == o.from.x && from.y == o.from.y &&
               to.x == o.to.x && to.y == o.to.y && block == o.block &&
               lstrcmpiA(catalog, o.catalog) == 0;
    }
};

// The pieces refused by the laying under way, in the order met.
std::vector<RefusedPiece>& RefusedPieces() {
    static std::vector<RefusedPiece> refused;
    return refused;
}

// The runs the designer was told of at the scene's last laying. The desktop lays every worktop
// again after each drop: a run still bare then was told already, and telling it at every drop
// would bury the drops under the same message.
struct ToldBareRuns {
    const SCENE* scene = nullptr;
    std::vector<RefusedPiece> runs;
};

ToldBareRuns& ToldRuns() {
    static ToldBareRuns told;
    return told;
}

// Tells the designer that a worktop run got no worktop, and why.
void TellRunLeftBare(const RefusedPiece& r) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Aucun plan de travail n'a pu être posé sur le linéaire de %ld mm "
                  "(de %d, %d à %d, %d) : la gamme n'a pas de pièce de %ld x %ld mm, "
                  "la plus longue mesure %ld mm.",
                  r.length, r.from.x, r.from.y, r.to.x, r.to.y, r.length, r.depth, r.longest);
    orvex::ShowMessageBox(text, "Plan de travail", orvex::kMbOk | orvex::kMbIconWarning);
}

// Tells each run the laying left bare that was not told at the scene's last laying, once; a
// laying of one path keeps what was told of the others.
void TellRunsLeftBare(const SCENE* scene, bool wholeScene) {
    ToldBareRuns& told = ToldRuns();
    if (told.scene != scene) told = ToldBareRuns{scene, {}};
    std::vector<RefusedPiece> now = wholeScene ? std::vector<RefusedPiece>{} : told.runs;
    for (const RefusedPiece& r : RefusedPieces()) {
        bool already = false, listed = false;
        for (const RefusedPiece& t : told.runs)
            already = already || t.SameRun(r);
        for (const RefusedPiece& t : now)
            listed = listed || t.SameRun(r);
        if (listed) continue;
        if (!already) TellRunLeftBare(r);
        now.push_back(r);
    }
    told.runs = std::move(now);
}

} // namespace

namespace orvex {

// The units standing in the scene (base and tall units, catalogued, in the collisions), read
// once for a laying and filed by the bounds of their footprint: the laying asks, for each
// segment of a run, how far in front of it another unit stands, without going through every
// object of the scene for each run. The laying puts in worktop pieces only, never a unit.
class FacingUnits {
  public:
    explicit FacingUnits(SCENE* s) : s_(s) {}

    // How far in front of the segment from a to b (on its right, away from the units it runs
    // along) the nearest unit standing at the height z lies, within `reach`; a unit beside the
    // segment's ends (the other leg of a corner) is not in front of it. -1 when none is.
    double Clearance(const POINT3D& a, const POINT3D& b, double reach) {
        const double length = PlanLength(a, b);
        const double margin = s_->MMToSceneUnit(20);
        if (length <= 2 * margin) return -1;
        return Nearest(a, b, margin, length - margin, reach, false);
    }

    // How far in front of the segment a unit stands just beyond its end (b's with `farEnd`,
    // else a's), within `reach` of that end along it and `reach` out: a unit standing off the
    // segment's front line there, whose own worktop covers its top up to the segment's front
    // line prolonged. A leg square to the run touching that line is none. -1 when none is.
    double BeyondEnd(const POINT3D& a, const POINT3D& b, double reach, bool farEnd) {
        const double length = PlanLength(a, b);
        if (length < 1) return -1;
        return farEnd ? Nearest(a, b, length, length + reach, reach, true)
                      : Nearest(a, b, -reach, 0, reach, true);
    }

  private:
    // The nearest distance out in front of the segment (on its right) of a unit standing at
    // the segment's height whose footprint meets the stretch from `from` to `to` along the
    // segment and up to `reach` out, clipped to it; units reaching behind the front line (those
    // the segment runs along) are left out, and with `standOff` so are those touching it.
    double Nearest(const POINT3D& a, const POINT3D& b, double from, double to, double reach,
                   bool standOff) {
        if (!grid_) Read();
        const double length = PlanLength(a, b);
        const double margin = from, end = to;
        if (length < 1 || reach <= 0 || end <= margin) return -1;
        const double ux = (double(b.x) - a.x) / length, uy = (double(b.y) - a.y) / length;
        const double rx = uy, ry = -ux; // the segment's right
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const double along : {margin, end})
            for (const double across : {-1.0, reach}) {
                const double x = a.x + ux * along + rx * across, y = a.y + uy * along + ry * across;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                y1 = std::max(y1, y);
            }
        const RECT2D probe{
            Clamp32(std::llround(std::floor(x0)) - 1), Clamp32(std::llround(std::floor(y0)) - 1),
            Clamp32(std::llround(std::ceil(x1)) + 1), Clamp32(std::llround(std::ceil(y1)) + 1)};
        grid_->Meeting(probe, &met_);
        double nearest = -1;
        const double tolerance = std::max<double>(s_->MMToSceneUnit(2), 1);
        for (const int32_t k : met_) {
            const Unit& u = units_[size_t(k)];
            if (u.bottom >= a.z || u.top < int64_t(a.z) - 1) continue;
            // The footprint in the segment's axes: along it, and out in front of it.
            std::vector<std::pair<double, double>> ring;
            double behind = 1e300;
            for (const POINT2D& q : u.footprint) {
                const double dx = double(q.x) - a.x, dy = double(q.y) - a.y;
                ring.emplace_back(dx * ux + dy * uy, dx * rx + dy * ry);
                behind = std::min(behind, ring.back().second);
            }
            // A unit reaching behind the segment's front is one of those it runs along.
            if (standOff ? behind <= tolerance : behind < -tolerance) continue;
            // Clipped to the stretch in front of the segment, clear of its ends.
            auto clip = [](std::vector<std::pair<double, double>> in, int axis, double bound,
                           bool keepAbove) {
                std::vector<std::pair<double, double>> out;
                auto value = [axis](const std::pair<double, double>& p) {
                    return axis == 0 ? p.first : p.second;
                };
                for (size_t i = 0; i < in.size(); ++i) {
                    const auto& p = in[i];
                    const auto& q = in[(i + 1) % in.size()];
                    const bool pin = keepAbove ? value(p) >= bound : value(p) <= bound;
                    const bool qin = keepAbove ? value(q) >= bound : value(q) <= bound;
                    if (pin) out.push_back(p);
                    if (pin != qin) {
                        const double t = (bound - value(p)) / (value(q) - value(p));
                        out.emplace_back(p.first + (q.first - p.first) * t,
                                         p.second + (q.second - p.second) * t);
                    }
                }
                return out;
            };
            ring = clip(ring, 0, margin, true);
            ring = clip(ring, 0, end, false);
            ring = clip(ring, 1, reach, false);
            if (ring.size() < 3) continue;
            double front = 1e300;
            for (const auto& q : ring)
                front = std::min(front, q.second);
            front = std::max(front, 0.0);
            if (nearest < 0 || front < nearest) nearest = front;
        }
        return nearest;
    }

    struct Unit {
        int32_t top, bottom;
        POINT2D footprint[4];
    };

    void Read() {
        std::vector<orvex::RankGrid::Filed> filed;
        for (int r = 0; r < s_->GetObjectNb(); ++r) {
            OBJECT* o = orvex::PeekObject(s_, r);
            if (!o || o->kind != OBJTYPE_STANDARD || o->parent >= 0 ||
                (o->state & (kObjExcludedMask | kObjComponent)) || !o->IsCrashable())
                continue;
            Unit u{};
            s_->GetObjectTopBottom(r, &u.top, &u.bottom);
            o->GetFootprint2D(u.footprint);
            RECT2D bounds{u.footprint[0].x, u.footprint[0].y, u.footprint[0].x, u.footprint[0].y};
            for (const POINT2D& q : u.footprint) {
                bounds.xmin = std::min(bounds.xmin, q.x);
                bounds.ymin = std::min(bounds.ymin, q.y);
                bounds.xmax = std::max(bounds.xmax, q.x);
                bounds.ymax = std::max(bounds.ymax, q.y);
            }
            filed.push_back({int32_t(units_.size()), bounds});
            units_.push_back(u);
        }
        grid_.emplace(std::move(filed));
    }

    SCENE* s_;
    std::vector<Unit> units_;
    std::optional<orvex::RankGrid> grid_;
    std::vector<int32_t> met_;
};

} // namespace orvex

namespace {

using orvex::FacingUnits;

// The units read for the laying under way, which each of its runs asks; none between layings.
FacingUnits*& UnitsOfTheLaying() {
    static FacingUnits* units = nullptr;
    return units;
}

} // namespace

namespace orvex {

void ClearRefusedWorktopPieces() {
    RefusedPieces().clear();
}

size_t RefusedWorktopPieceCount() {
    return RefusedPieces().size();
}

void TellWorktopRunsLeftBare(const SCENE* scene, bool wholeScene) {
    TellRunsLeftBare(scene, wholeScene);
}

UnitsReadForLaying::UnitsReadForLaying(SCENE* scene)
    : units_(std::make_unique<FacingUnits>(scene)) {
    UnitsOfTheLaying() = units_.get();
}

UnitsReadForLaying::~UnitsReadForLaying() {
    UnitsOfTheLaying() = nullptr;
}

void ForgetToldBareRuns() {
    ToldRuns() = ToldBareRuns{};
}

void MarkFreePathEnds(SCENE* scene, const OBJECT* article, POINT3D* points, int count) {
    if (!article || !points || count < 2) return;
    int32_t sizes[4] = {0, 0, 0, 0};
    if (!article->GetEndComponentSizes(kSegFree, sizes)) return;
    const int32_t depth =
        Clamp32(int64_t(article->ObjectToSceneUnit(sizes[0])) + scene->MMToSceneUnit(300));
    int32_t top = 0, bottom = 0;
    article->GetTopBottom(&top, &bottom);
    for (int i = 0; i + 1 < count; ++i) {
        if (Kind(points[i]) != kSegPlain) continue;
        const POINT3D& p = points[i];
        const POINT3D& q = points[i + 1];
        POINT2D rect[4];
        POINT2D::Tab_SetRotatedRect(rect, p.x, p.y, orvex::RoundHalfUp(PlanLength(p, q)), depth, 0,
                                    0, Direction(p, q));
        if (!GetWallsMeetingOutline(scene, rect, 4, top, bottom, nullptr))
            SetKind(&points[i], kSegFree);
    }
}

} // namespace orvex

namespace {

// End cut kind of the near end (point i) of segment i.
int NearEndCut(const std::vector<POINT3D>& pts, int i, double alpha, double beta1) {
    const int k = Kind(pts[size_t(i)]);
    if (i == 0) return 0;
    const int prev = Kind(pts[size_t(i - 1)]);
    if (i == 1 && IsReturn(prev)) return 9;
    if (PlainOrFree(prev) && PlainOrFree(k)) {
        if (AG4(beta1, alpha, kHalfDegree)) return 1;
        if (AG4(beta1, alpha + kHalfTurn / 2, kHalfDegree)) {
            // The longer segment covers the corner, with equal lengths the earlier one; a free
            // segment stops against a plain one.
            if (prev == k)
                return PlanLength(pts[size_t(i - 1)], pts[size_t(i)]) >=
                               PlanLength(pts[size_t(i)], pts[size_t(i + 1)])
                           ? kStopsAtCorner
                           : kCoversCorner;
            return k == kSegFree ? kStopsAtCorner : kCoversCorner;
        }
        return 2;
    }
    if (PlainOrFree(prev) && k == kSegCorner45) return 5;
    if (prev == kSegCorner45 && PlainOrFree(k)) return 6;
    if (prev == kSegReturnSide && i >= 2 && PlainOrFree(Kind(pts[size_t(i - 2)])) &&
        PlainOrFree(k)) {
        const POINT2D before{pts[size_t(i - 1)].x, pts[size_t(i - 1)].y};
        const POINT2D p{pts[size_t(i)].x, pts[size_t(i)].y};
        const POINT2D q{pts[size_t(i + 1)].x, pts[size_t(i + 1)].y};
        return before.IsOnTheLeftOfVector(&p, &q) == 1 ? 7 : 8;
    }
    // Combinations the rules above leave open (two corner segments in a row...) get no cut,
    // never the value of another end.
    return 0;
}

// End cut kind of the far end (point i + 1) of segment i.
int FarEndCut(const std::vector<POINT3D>& pts, int i, double alpha, double beta0) {
    const int segs = int(pts.size()) - 1;
    const int k = Kind(pts[size_t(i)]);
    if (i == segs - 1) return 0;
    const int next = Kind(pts[size_t(i + 1)]);
    if (i + 1 == segs - 1 && IsReturn(next)) return 9;
    if (PlainOrFree(next) && PlainOrFree(k)) {
        if (AG4(alpha, beta0, kHalfDegree)) return 1;
        if (AG4(alpha, beta0 + kHalfTurn / 2, kHalfDegree)) {
            if (next == k)
                return PlanLength(pts[size_t(i + 1)], pts[size_t(i + 2)]) >
                               PlanLength(pts[size_t(i)], pts[size_t(i + 1)])
                           ? kStopsAtCorner
                           : kCoversCorner;
            return k == kSegFree ? kStopsAtCorner : kCoversCorner;
        }
        return 2;
    }
    if (PlainOrFree(next) && k == kSegCorner45) return 5;
    if (next == kSegCorner45 && PlainOrFree(k)) return 6;
    if (next == kSegReturnSide && i + 2 <= segs - 1 && PlainOrFree(Kind(pts[size_t(i + 2)])) &&
        PlainOrFree(k)) {
        const POINT2D beyond{pts[size_t(i + 2)].x, pts[size_t(i + 2)].y};
        const POINT2D p{pts[size_t(i)].x, pts[size_t(i)].y};
        const POINT2D q{pts[size_t(i + 1)].x, pts[size_t(i + 1)].y};
        return beyond.IsOnTheLeftOfVector(&p, &q) == 1 ? 7 : 8;
    }
    return 0;
}

// The articles set into the worktop (a sink, a hob: catalogued, kept out of the collisions)
// standing at the worktop's height z, by rank.
std::vector<int> SetInArticlesAt(SCENE* s, int32_t z) {
    std::vector<int> ranks;
    const int32_t reach = std::max<int32_t>(s->MMToSceneUnit(100), 1);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = orvex::PeekObject(s, r);
        if (!o || (o->state & (kObjExcludedMask | kObjComponent)) || o->parent >= 0 ||
            !orvex::IsSetIntoWorktop(o))
            continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        if (bottom > int64_t(z) + reach || top < int64_t(z)) continue;
        ranks.push_back(r);
    }
    return ranks;
}

// Whether a plan segment from a to b runs across the footprint of one of those set-in articles:
// a joint there would cut through the article's cut-out.
bool CrossesAnyOf(SCENE* s, const std::vector<int>& ranks, double ax, double ay, double bx,
                  double by) {
    const double length = std::hypot(bx - ax, by - ay);
    if (length < 1) return false;
    for (const int r : ranks) {
        OBJECT* o = orvex::PeekObject(s, r);
        if (!o) continue;
        POINT2D f[4];
        o->GetFootprint2D(f);
        // The footprint's frame: along its first side and across it.
        const double ux = double(f[1].x) - f[0].x, uy = double(f[1].y) - f[0].y;
        const double vx = double(f[3].x) - f[0].x, vy = double(f[3].y) - f[0].y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu < 1 || lv < 1) continue;
        const int steps = int(length / 5.0) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double px = ax + (bx - ax) * t - f[0].x, py = ay + (by - ay) * t - f[0].y;
            const double u = (px * ux + py * uy) / lu, v = (px * vx + py * vy) / lv;
            // Strictly inside, a millimetre off its edges.
            if (u > 1 && u < lu - 1 && v > 1 && v < lv - 1) return true;
        }
    }
    return false;
}

// Whether a plan segment from a to b runs across the footprint of an article set into the
// worktop standing at the worktop's height z.
bool CrossesSetInArticle(SCENE* s, double ax, double ay, double bx, double by, int32_t z) {
    if (std::hypot(bx - ax, by - ay) < 1) return false;
    return CrossesAnyOf(s, SetInArticlesAt(s, z), ax, ay, bx, by);
}

// Whether a wall stands across the reach of a worktop piece that covers a right-angle corner
// at C: the band from C along (ux, uy), as long as the piece is deep and 300 mm more, on the
// piece's back side (the left of the path's direction (dx, dy)). The band is taken between a
// quarter and three quarters of the depth, so that the wall a run's back stands against,
// touching the piece's back edge, does not count.
bool WallCutsCornerReach(SCENE* s, const POINT3D& C, double ux, double uy, double dx, double dy,
                         double depth, const OBJECT& article) {
    const double reach = depth + s->MMToSceneUnit(300);
    const double lx = -dy, ly = dx;
    auto at = [&](double along, double back) {
        return POINT2D{orvex::RoundHalfUp(C.x + ux * along + lx * back),
                       orvex::RoundHalfUp(C.y + uy * along + ly * back)};
    };
    const POINT2D band[4] = {at(0, depth / 4), at(reach, depth / 4), at(reach, depth * 3 / 4),
                             at(0, depth * 3 / 4)};
    int32_t top = 0, bottom = 0;
    article.GetTopBottom(&top, &bottom);
    return orvex::GetWallsMeetingOutline(s, band, 4, top, bottom, nullptr) != 0;
}

// Whether a right-angle corner joins the segments that meet at point k (the kinds 3 and 4 of
// the laying), and then whether its joint crosses a set-in article when the piece before the
// corner covers it, and when the piece after it does. The joint runs from the corner along the
// front of the piece that covers it, prolonged across the other's depth.
struct CornerJoint {
    bool corner = false;
    bool crossesIfPreviousCovers = false, crossesIfNextCovers = false;
};

// Whether a right-angle corner joins the segments that meet at point k.
bool RightAngleCornerAt(const std::vector<POINT3D>& pts, int k) {
    const int n = int(pts.size());
    if (k < 1 || k + 1 >= n) return false;
    const POINT3D& A = pts[size_t(k - 1)];
    const POINT3D& C = pts[size_t(k)];
    const POINT3D& B = pts[size_t(k + 1)];
    if (!PlainOrFree(Kind(A)) || !PlainOrFree(Kind(C))) return false;
    if (PlanLength(A, C) < 1 || PlanLength(C, B) < 1) return false;
    const int far = FarEndCut(pts, k - 1, Direction(A, C), Direction(C, B));
    return far == 3 || far == 4;
}

CornerJoint CornerJointAt(SCENE* s, const std::vector<POINT3D>& pts, int k, double depth) {
    CornerJoint c;
    if (!RightAngleCornerAt(pts, k)) return c;
    const POINT3D& A = pts[size_t(k - 1)];
    const POINT3D& C = pts[size_t(k)];
    const POINT3D& B = pts[size_t(k + 1)];
    const double pa = PlanLength(A, C), pb = PlanLength(C, B);
    const double ax = (double(C.x) - A.x) / pa, ay = (double(C.y) - A.y) / pa;
    const double bx = (double(B.x) - C.x) / pb, by = (double(B.y) - C.y) / pb;
    c.corner = true;
    c.crossesIfPreviousCovers =
        CrossesSetInArticle(s, C.x, C.y, C.x + ax * depth, C.y + ay * depth, C.z);
    c.crossesIfNextCovers =
        CrossesSetInArticle(s, C.x, C.y, C.x - bx * depth, C.y - by * depth, C.z);
    return c;
}

// The longest slab of the block a worktop article cuts the pieces of a plain or a free segment
// from, in scene units; 0 when it has none.
double LongestSlab(const OBJECT& article, int kind) {
    OBJECT probe;
    std::memcpy(&probe, &article, sizeof probe);
    if (probe.SwitchToEndBlock(kind == kSegFree ? 1 : 0, -1, -1) != 0) return 0;
    POINT3D smallest{0, 0, 0, 0}, largest{0, 0, 0, 0};
    probe.GetDimMinMaxStep(&smallest, &largest, nullptr);
    return double(probe.ObjectToSceneUnit(largest.x));
}

// A segment whose piece no slab holds over the corners a sink or a hob asks it to cover: the
// legs beside it would run through those corners and put their joints across the sink or the
// hob. The segment is cut in two instead, the halves meeting straight on, at the point nearest
// its middle whose joint keeps clear of every set-in article and leaves each half within the
// longest slab even as it covers its corner: each half then takes its corner as the set-in
// articles rule. `longest` holds the longest slab of plain and of free segments. Whether a
// point was put in (after point i).
bool JointAlongClearOfSetInArticles(SCENE* s, std::vector<POINT3D>& pts, int i, double depth,
                                    const double longest[2], double shortest) {
    const POINT3D P = pts[size_t(i)];
    const POINT3D N = pts[size_t(i + 1)];
    const int kind = Kind(P);
    if (!PlainOrFree(kind)) return false;
    const double slab = longest[kind == kSegFree ? 1 : 0];
    const double length = PlanLength(P, N);
    const bool nearIsCorner = RightAngleCornerAt(pts, i),
               farIsCorner = RightAngleCornerAt(pts, i + 1);
    // Held by a slab over every corner it has, it needs no joint: looked at before the sinks
    // and hobs, which every object of the scene is gone through to find.
    if (slab <= 0 || length + depth * (int(nearIsCorner) + int(farIsCorner)) <= slab) return false;
    const CornerJoint nearCorner = CornerJointAt(s, pts, i, depth);
    const CornerJoint farCorner = CornerJointAt(s, pts, i + 1, depth);
    // A corner whose joint crosses a set-in article unless this segment's piece covers it.
    const bool wantsNear =
        nearCorner.corner && nearCorner.crossesIfPreviousCovers && !nearCorner.crossesIfNextCovers;
    const bool wantsFar =
        farCorner.corner && farCorner.crossesIfNextCovers && !farCorner.crossesIfPreviousCovers;
    if (!wantsNear && !wantsFar) return false;
    if (length + depth * (int(wantsNear) + int(wantsFar)) <= slab) return false;
    // Each half as long as it is along the front, and a depth more over a corner; a margin
    // for the joint reach of the piece stopping against the other and the walls' rounding.
    const double margin = shortest / 2;
    const double lo = std::max(shortest, length - (slab - margin - (farIsCorner ? depth : 0)));
    const double hi = std::min(length - shortest, slab - margin - (nearIsCorner ? depth : 0));
    if (lo > hi) return false;
    const double ux = (double(N.x) - P.x) / length, uy = (double(N.y) - P.y) / length;
    // The piece lies on the left of its segment, from its front to the wall behind it; the
    // joint keeps a clearance either side of it.
    const double bx = -uy * depth, by = ux * depth;
    const double clearance = shortest / 2;
    auto clear = [&](double at) {
        for (const double d : {-clearance, 0.0, clearance}) {
            const double x = P.x + ux * (at + d), y = P.y + uy * (at + d);
            if (CrossesSetInArticle(s, x, y, x + bx, y + by, P.z)) return false;
        }
        return true;
    };
    const double middle = std::clamp(length / 2, lo, hi);
    const double step = std::max(shortest / 20, 1.0);
    for (double off = 0; middle - off >= lo || middle + off <= hi; off += step)
        for (const double at : {middle - off, middle + off}) {
            if (at < lo || at > hi || !clear(at)) continue;
            POINT3D x = P;
            x.x = orvex::RoundHalfUp(P.x + ux * at);
            x.y = orvex::RoundHalfUp(P.y + uy * at);
            x.z = orvex::RoundHalfUp(P.z + (double(N.z) - P.z) * at / length);
            pts.insert(pts.begin() + i + 1, x);
            return true;
        }
    return false;
}

// A segment that no slab holds even as it stops against the corners beside it is cut into as
// few pieces as the longest slab allows, meeting straight on. Each joint goes to the point
// nearest its even share of the length whose joint keeps clear of every set-in article; a piece
// beside a right-angle corner keeps a depth more, so that it still holds covering that corner.
// The number of points put in (after point i): 0 when the segment needs no joint or none can be
// placed, its piece then refused and told.
int JointAlongALongSegment(SCENE* s, std::vector<POINT3D>& pts, int i, double depth,
                           const double longest[2], double shortest) {
    const POINT3D P = pts[size_t(i)];
    const POINT3D N = pts[size_t(i + 1)];
    const int kind = Kind(P);
    if (!PlainOrFree(kind)) return 0;
    const double slab = longest[kind == kSegFree ? 1 : 0];
    const double length = PlanLength(P, N);
    const bool nearIsCorner = RightAngleCornerAt(pts, i),
               farIsCorner = RightAngleCornerAt(pts, i + 1);
    // A margin for the joint reach of a piece stopping against a corner and the rounding.
    const double margin = shortest / 2;
    if (slab <= 0 || length + margin * (int(nearIsCorner) + int(farIsCorner)) <= slab) return 0;
    const double most = slab - margin;
    const double nearLoad = nearIsCorner ? depth : 0, farLoad = farIsCorner ? depth : 0;
    if (most - std::max(nearLoad, farLoad) < shortest) return 0;
    const double ux = (double(N.x) - P.x) / length, uy = (double(N.y) - P.y) / length;
    // The piece lies on the left of its segment, from its front to the wall behind it; the
    // joint keeps a clearance either side of it.
    const double bx = -uy * depth, by = ux * depth;
    const double clearance = shortest / 2;
    const std::vector<int> setIn = SetInArticlesAt(s, P.z);
    auto clear = [&](double at) {
        for (const double d : {-clearance, 0.0, clearance}) {
            const double x = P.x + ux * (at + d), y = P.y + uy * (at + d);
            if (CrossesAnyOf(s, setIn, x, y, x + bx, y + by)) return false;
        }
        return true;
    };
    const double total = length + nearLoad + farLoad;
    const double step = std::max(shortest / 20, 1.0);
    const int fewest = std::max(2, int(std::ceil(total / most)));
    for (int k = fewest; k <= fewest + 2; ++k) {
        std::vector<double> joints;
        double previous = 0;
        for (int j = 1; j < k; ++j) {
            // This piece within a slab and no shorter than a piece; the rest within the slabs
            // of the pieces left and none of them too short.
            const double lo = std::max(previous + shortest, length + farLoad - (k - j) * most);
            const double hi =
                std::min(previous + most - (j == 1 ? nearLoad : 0), length - (k - j) * shortest);
            if (lo > hi) break;
            const double target = std::clamp(total * j / k - nearLoad, lo, hi);
            std::optional<double> found;
            for (double off = 0; !found && (target - off >= lo || target + off <= hi); off += step)
                for (const double at : {target - off, target + off})
                    if (!found && at >= lo && at <= hi && clear(at)) found = at;
            if (!found) break;
            joints.push_back(*found);
            previous = *found;
        }
        if (int(joints.size()) != k - 1) continue;
        std::vector<POINT3D> added;
        for (const double at : joints) {
            POINT3D x = P;
            x.x = orvex::RoundHalfUp(P.x + ux * at);
            x.y = orvex::RoundHalfUp(P.y + uy * at);
            x.z = orvex::RoundHalfUp(P.z + (double(N.z) - P.z) * at / length);
            added.push_back(x);
        }
        pts.insert(pts.begin() + i + 1, added.begin(), added.end());
        return int(added.size());
    }
    return 0;
}

// Whether the path is one straight segment, a front the contour kept for a unit left alone
// behind another's side, with an object standing just in front of it (on its right, away from
// the units it runs along) at its middle and 20 mm from either end, within the units' height.
bool FrontStoodAgainst(SCENE* s, int32_t path) {
    int32_t count = 0;
    const POINT3D* p = s->UsePath(path, &count);
    if (!p || count != 2) return false;
    // Only a front the contour kept for such a unit is probed: every run of one segment would
    // otherwise ask each object of the scene three times.
    if (!IsKeptFacedFront(s, p[0], p[1], s->MMToSceneUnit(8))) return false;
    const double length = PlanLength(p[0], p[1]);
    const double reach = s->MMToSceneUnit(20);
    if (length <= 2 * reach) return false;
    const double ux = (double(p[1].x) - p[0].x) / length, uy = (double(p[1].y) - p[0].y) / length;
    for (const double along : {reach, length / 2, length - reach}) {
        const POINT3D probe{orvex::RoundHalfUp(p[0].x + ux * along + uy * reach),
                            orvex::RoundHalfUp(p[0].y + uy * along - ux * reach), p[0].z - 1, 0};
        if (orvex::GetObjectAtPoint3D(s, &probe, -1, -1) < 0) return false;
    }
    return true;
}

// One laying of worktop pieces along a path: the path's points once the overhangs put them
// where the pieces' fronts and ends go, the piece the article's record is copied into and laid
// from segment to segment, and what the corners decided. Each step below works on this record.
struct WORKTOPLAYING {
    const OBJECT* article;
    const int32_t path;
    int32_t front;           // the front overhang, 0 where a unit stands against the run's front
    const int32_t side;      // the side overhang of a free end
    int32_t cutOffFront = 0; // the front overhang taken off, that the slab is still chosen with
    FacingUnits* facing = nullptr; // the units standing, to find what faces a run's front
    std::vector<POINT3D> pts{};
    std::vector<int> pathPoint{}; // the path's point each of pts was moved out from
    OBJECT o{};                   // the piece being laid, the article's record to begin with
    int32_t shortest = 0;         // the shortest segment that takes a piece
    double depth = 0;             // the pieces' depth, in scene units
    // At each point of a right-angle corner: whether the other piece covers the corner than
    // the lengths of its two segments say, and whether the joint crosses a set-in article when
    // the piece before the corner covers it, and when the piece after it does.
    std::vector<bool> turnedJoint{}, crossesIfPreviousCovers{}, crossesIfNextCovers{};
    int previousPiece = -1, previousSegment = -1; // the piece laid for the segment before

    int Segments() const { return int(pts.size()) - 1; }
};

// One segment's piece as it is laid: where it runs, its directions (its own, the one before
// it and the one after it) and the cuts of its ends.
struct SEGMENTPIECE {
    int i = 0;
    POINT3D P{}, N{};
    int kind = 0, endKind = 0;
    double alpha = 0, beta0 = 0, beta1 = 0;
    POINT2D previousReturn{0, 0}, nextReturn{0, 0};
    int nearCut = 0, farCut = 0;
};

// A run of one segment whose whole front another unit stands against (the unit left alone in
// a corner, behind the other leg's end) takes no front overhang: it would lie on that unit's
// top, under the other leg's piece. Its slab is the one that would have held it with its
// overhang, cut down along the front.
void DropFrontOverhangOnUnit(SCENE* scene, WORKTOPLAYING& w) {
    if (w.front > 0 && FrontStoodAgainst(scene, w.path)) {
        w.cutOffFront = w.front;
        w.front = 0;
    }
}

// The path moved out by the front overhang, a point repeated at once left out; false when the
// path cannot be moved or leaves less than a segment, and nothing is laid.
bool ReadShiftedPath(SCENE* scene, WORKTOPLAYING& w) {
    LIST list;
    list.Create(16, int(sizeof(POINT3D)));
    const int shifted = orvex::ShiftPath(scene, w.path, 0, w.front, 1, 0, &list);
    std::vector<POINT3D> raw = PointsOf(list);
    list.Destroy();
    if (!shifted) return false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i + 1 < raw.size() && raw[i].x == raw[i + 1].x && raw[i].y == raw[i + 1].y &&
            raw[i].z == raw[i + 1].z)
            continue;
        w.pts.push_back(raw[i]);
        w.pathPoint.push_back(int(i));
    }
    return w.pts.size() >= 2;
}

// A run whose front faces another unit nearer than two front overhangs (two rows dropped front
// to front, a unit standing against its front) reaches out by half the gap instead, so that
// the two rows' worktops meet in the middle rather than one lying on the other; a run whose open
// end stops short of the side of another run's unit standing off its front line (the blind leg
// of an L whose corner unit went) reaches out no further than that side, where the other run's
// worktop begins. Each segment so held is moved back toward its units. A point shared with a
// segment not square to it (a straight joint, a mitre) is left where it is, and so is the segment.
// The most taken off is kept for choosing the slab, which is cut down along the front.
void HoldFrontsOffFacingUnits(SCENE* scene, WORKTOPLAYING& w) {
    if (w.front <= 0 || !w.facing) return;
    int32_t count = 0;
    const POINT3D* drawn = scene->UsePath(w.path, &count);
    const int n = int(w.pts.size());
    if (!drawn || count < 2 || int(w.pathPoint.size()) != n) return;
    const bool open = IsOpenPathOf(w.pts);
    // How much each segment's overhang is cut by.
    std::vector<double> cut(size_t(n), 0.0);
    bool any = false;
    for (int i = 0; i + 1 < n; ++i) {
        const int k = w.pathPoint[size_t(i)];
        if (!PlainOrFree(Kind(w.pts[size_t(i)])) || k + 1 >= count) continue;
        // Half the gap to a unit facing it, whose own worktop reaches out to meet it.
        double reach = w.front;
        const double gap = w.facing->Clearance(drawn[k], drawn[k + 1], 2.0 * w.front);
        if (gap >= 0) reach = std::min(reach, std::floor(gap / 2));
        // Up to a unit standing off its front line just beyond an open end of the run (the end
        // of another run, whose worktop covers it to that line).
        for (const bool far : {false, true}) {
            const bool openEnd = open && (far ? i + 2 == n : i == 0);
            const double off =
                openEnd ? w.facing->BeyondEnd(drawn[k], drawn[k + 1], w.front, far) : -1;
            if (off >= 0) reach = std::min(reach, std::floor(off));
        }
        if (reach >= w.front) continue;
        cut[size_t(i)] = w.front - std::max(reach, 0.0);
        any = true;
    }
    if (!any) return;
    auto unit = [&](int i) {
        const double l = PlanLength(w.pts[size_t(i)], w.pts[size_t(i + 1)]);
        return std::pair{(double(w.pts[size_t(i + 1)].x) - w.pts[size_t(i)].x) / l,
                         (double(w.pts[size_t(i + 1)].y) - w.pts[size_t(i)].y) / l};
    };
    // The segments either side of point k (-1 where the path ends there).
    auto before = [&](int k) { return k > 0 ? k - 1 : open ? -1 : n - 2; };
    auto after = [&](int k) { return k + 1 < n ? k : open ? -1 : 0; };
    auto square = [&](int a, int b) {
        if (a < 0 || b < 0) return true;
        const auto [ax, ay] = unit(a);
        const auto [bx, by] = unit(b);
        return std::fabs(ax * bx + ay * by) < 0.01;
    };
    // A cut segment meeting another not square to it keeps its overhang.
    for (int i = 0; i + 1 < n; ++i)
        if (cut[size_t(i)] > 0 && (!square(before(i), i) || !square(i, after(i + 1))))
            cut[size_t(i)] = 0;
    std::vector<POINT3D> moved = w.pts;
    for (int k = 0; k < n; ++k) {
        double dx = 0, dy = 0;
        for (const int seg : {before(k), after(k)}) {
            if (seg < 0 || cut[size_t(seg)] <= 0) continue;
            const auto [ux, uy] = unit(seg);
            // Back toward the units: the segment's left.
            dx += -uy * cut[size_t(seg)];
            dy += ux * cut[size_t(seg)];
        }
        moved[size_t(k)].x = Clamp32(std::llround(w.pts[size_t(k)].x + dx));
        moved[size_t(k)].y = Clamp32(std::llround(w.pts[size_t(k)].y + dy));
    }
    w.pts = std::move(moved);
    w.cutOffFront =
        std::max(w.cutOffFront, Clamp32(std::llround(*std::max_element(cut.begin(), cut.end()))));
}

bool IsOpenPath(const std::vector<POINT3D>& pts) {
    return IsOpenPathOf(pts);
}

// A free plain end of an open run takes the side overhang, unless an object stands beside
// the run within the overhang's reach (100 to 300 mm to the path's left, every 5 mm out).
void OverhangFreeEnd(SCENE* scene, WORKTOPLAYING& w, int atEnd) {
    const int n = int(w.pts.size());
    POINT3D& E = w.pts[size_t(atEnd ? n - 1 : 0)];
    const POINT3D& I = w.pts[size_t(atEnd ? n - 2 : 1)];
    const POINT2D e2{E.x, E.y}, i2{I.x, I.y};
    // The path's direction at this end, and its left.
    const double dir = atEnd ? Direction(I, E) : Direction(E, I);
    const double lx = -std::sin(dir), ly = std::cos(dir);
    bool found = false;
    for (int32_t d = 5; !found && d <= w.side; d += 5) {
        POINT2D beyond{};
        beyond.SetOnVectorAtDistance(&e2, &i2, -double(d));
        for (double mm : {100.0, 200.0, 300.0}) {
            const int32_t lateral = scene->MMToSceneUnit(mm);
            const POINT3D probe{orvex::RoundHalfUp(beyond.x + lx * lateral),
                                orvex::RoundHalfUp(beyond.y + ly * lateral), w.pts[0].z, 0};
            if (orvex::GetObjectAtPoint3D(scene, &probe, -1, -1) >= 0) {
                found = true;
                break;
            }
        }
    }
    if (!found && w.side != 0) {
        POINT2D moved{};
        moved.SetOnVectorAtDistance(&e2, &i2, -double(w.side));
        E.x = moved.x;
        E.y = moved.y;
    }
}

// A return at an end of an open run stands at its own overhang (the front's or the side's)
// from the run: its segment moves along the run's next segment.
void StandReturnOff(WORKTOPLAYING& w, int atEnd, int kind) {
    const int n = int(w.pts.size());
    POINT3D& E = w.pts[size_t(atEnd ? n - 1 : 0)];
    POINT3D& I = w.pts[size_t(atEnd ? n - 2 : 1)];
    const int32_t v = kind == kSegReturnFront ? w.front : w.side;
    const POINT3D& after = w.pts[size_t(atEnd ? n - 3 : 2)];
    const double a1 = Direction(I, after);
    const double a2 = Direction(E, I);
    const int64_t shift = int64_t(v) - std::llround(std::fabs(std::sin(a2 - a1)) * w.front);
    const POINT2D vec = Turned(shift, 0, a1);
    E.x = Clamp32(int64_t(E.x) - vec.x);
    E.y = Clamp32(int64_t(E.y) - vec.y);
    I.x = Clamp32(int64_t(I.x) - vec.x);
    I.y = Clamp32(int64_t(I.y) - vec.y);
}

// The two ends of an open run in turn, the start first, as their segments' kinds ask.
void PlaceOpenEnds(SCENE* scene, WORKTOPLAYING& w) {
    if (!IsOpenPath(w.pts)) return;
    const int n = int(w.pts.size());
    for (int atEnd = 0; atEnd < 2; ++atEnd) {
        const int k = Kind(w.pts[size_t(atEnd ? n - 2 : 0)]);
        if (k == kSegPlain)
            OverhangFreeEnd(scene, w, atEnd);
        else if (IsReturn(k) && n >= 3)
            StandReturnOff(w, atEnd, k);
    }
}

// The piece starts as the article, its free ends marked on the path's points.
void StartPiece(SCENE* scene, WORKTOPLAYING& w) {
    std::memcpy(&w.o, w.article, sizeof w.o);
    orvex::MarkFreePathEnds(scene, &w.o, w.pts.data(), int(w.pts.size()));
    w.shortest = scene->MMToSceneUnit(100);
    w.depth = double(w.o.ObjectToSceneUnit(w.o.size.y));
}

// A segment too long for a slab over the corners its sinks and hobs ask it to cover is
// jointed along its length, clear of them; one that no slab holds even without covering a
// corner (a run along a 4.2 m wall) is jointed into as few pieces as the slabs allow.
void JointSegmentsTooLongForASlab(SCENE* scene, WORKTOPLAYING& w) {
    const double longest[2] = {LongestSlab(w.o, kSegPlain), LongestSlab(w.o, kSegFree)};
    for (int i = 0; i + 1 < int(w.pts.size()); ++i)
        if (JointAlongClearOfSetInArticles(scene, w.pts, i, w.depth, longest, double(w.shortest)))
            ++i;
    for (int i = 0; i + 1 < int(w.pts.size()); ++i)
        i += JointAlongALongSegment(scene, w.pts, i, w.depth, longest, double(w.shortest));
}

// At a right-angle corner (point k) one piece covers the corner and the other stops against
// it, as the lengths of the two segments decide; where the joint this puts across the worktop
// would cut through a sink or a hob and the other way round would not, the other piece covers
// the corner instead.
void ChooseCornerCover(SCENE* scene, WORKTOPLAYING& w, int k) {
    const CornerJoint c = CornerJointAt(scene, w.pts, k, w.depth);
    if (!c.corner) return;
    const POINT3D& A = w.pts[size_t(k - 1)];
    const POINT3D& C = w.pts[size_t(k)];
    const POINT3D& B = w.pts[size_t(k + 1)];
    const bool previousRuns =
        FarEndCut(w.pts, k - 1, Direction(A, C), Direction(C, B)) == kCoversCorner;
    // The piece that covers the corner reaches on past it, the walls cutting it back: on the
    // side of a peninsula (a leg standing free in the room off a run along a wall) no wall
    // stands there, and the run's piece would run on past the peninsula's back into the room.
    // Where only one of the two pieces is cut back by a wall within its reach, that one covers
    // the corner, the other stopping against it.
    const double pa = PlanLength(A, C), pb = PlanLength(C, B);
    const double ax = (double(C.x) - A.x) / pa, ay = (double(C.y) - A.y) / pa;
    const double bx = (double(B.x) - C.x) / pb, by = (double(B.y) - C.y) / pb;
    const bool previousBacked = WallCutsCornerReach(scene, C, ax, ay, ax, ay, w.depth, w.o);
    const bool nextBacked = WallCutsCornerReach(scene, C, -bx, -by, bx, by, w.depth, w.o);
    if (previousBacked != nextBacked) {
        // Unless the joint this puts across the worktop would cut through a sink or a hob (one
        // set into the run's end unit, beside a peninsula) and the other way round would not:
        // the piece without a wall then covers the corner, ending at what it covers.
        const bool crosses = previousBacked ? c.crossesIfPreviousCovers : c.crossesIfNextCovers;
        const bool otherCrosses =
            previousBacked ? c.crossesIfNextCovers : c.crossesIfPreviousCovers;
        const bool previousCovers = crosses && !otherCrosses ? !previousBacked : previousBacked;
        w.turnedJoint[size_t(k)] = previousRuns != previousCovers;
        return;
    }
    w.crossesIfPreviousCovers[size_t(k)] = c.crossesIfPreviousCovers;
    w.crossesIfNextCovers[size_t(k)] = c.crossesIfNextCovers;
    const bool ruled = previousRuns ? c.crossesIfPreviousCovers : c.crossesIfNextCovers;
    if (!ruled) return;
    const bool other = previousRuns ? c.crossesIfNextCovers : c.crossesIfPreviousCovers;
    w.turnedJoint[size_t(k)] = !other;
}

void ChooseCornerCovers(SCENE* scene, WORKTOPLAYING& w) {
    const int n = int(w.pts.size());
    w.turnedJoint.assign(size_t(n), false);
    w.crossesIfPreviousCovers.assign(size_t(n), false);
    w.crossesIfNextCovers.assign(size_t(n), false);
    for (int k = 1; k + 1 < n; ++k)
        ChooseCornerCover(scene, w, k);
}

// A cut of the end at a point whose corner was turned: covering and stopping trade places.
int AsTurned(const WORKTOPLAYING& w, int point, int cut) {
    if (!w.turnedJoint[size_t(point)]) return cut;
    return cut == 3 ? 4 : cut == 4 ? 3 : cut;
}

// A plain or free segment too short for a piece of its own.
bool TooShortForAPiece(const WORKTOPLAYING& w, int seg) {
    return seg >= 0 && seg < w.Segments() && PlainOrFree(Kind(w.pts[size_t(seg)])) &&
           PlanLength(w.pts[size_t(seg)], w.pts[size_t(seg + 1)]) < w.shortest;
}

// Whether segment i takes a piece: no return, no segment without length or too short, and a
// block of the article for its kind of end; the piece switched to that block.
bool TakesAPiece(WORKTOPLAYING& w, int i, SEGMENTPIECE* s) {
    s->i = i;
    s->P = w.pts[size_t(i)];
    s->N = w.pts[size_t(i + 1)];
    s->kind = Kind(s->P);
    if (IsReturn(s->kind)) return false;
    if (s->P.x == s->N.x && s->P.y == s->N.y) return false;
    if (PlainOrFree(s->kind) && PlanLength(s->P, s->N) < w.shortest) return false;
    s->endKind = s->kind == kSegFree ? 1 : s->kind == kSegCorner45 ? 2 : 0;
    return w.o.SwitchToEndBlock(s->endKind, -1, -1) == 0;
}

// The segment's direction, those of the plain or free segments either side of it, and the
// returns standing at its ends, in the segment's own axes.
void ReadDirections(const WORKTOPLAYING& w, SEGMENTPIECE& s) {
    const int i = s.i, segs = w.Segments();
    const std::vector<POINT3D>& pts = w.pts;
    s.alpha = Direction(s.P, s.N);
    s.beta1 = s.alpha;
    s.beta0 = s.alpha;
    if (i > 0 && PlainOrFree(Kind(pts[size_t(i - 1)])))
        s.beta1 = Direction(pts[size_t(i - 1)], s.P);
    if (i < segs - 1 && PlainOrFree(Kind(pts[size_t(i + 1)])))
        s.beta0 = Direction(s.N, pts[size_t(i + 2)]);
    if (s.kind == kSegCorner45) s.alpha += kHalfTurn / 4;
    s.beta0 = Normalised(s.beta0);
    s.beta1 = Normalised(s.beta1);
    if (i > 0 && IsReturn(Kind(pts[size_t(i - 1)])))
        s.previousReturn = Turned(int64_t(s.P.x) - pts[size_t(i - 1)].x,
                                  int64_t(s.P.y) - pts[size_t(i - 1)].y, -s.alpha);
    if (i + 1 < segs && IsReturn(Kind(pts[size_t(i + 1)])))
        s.nextReturn = Turned(int64_t(pts[size_t(i + 2)].x) - s.N.x,
                              int64_t(pts[size_t(i + 2)].y) - s.N.y, -s.alpha);
}

// The cuts of the piece's two ends, as its neighbours and the corners' choices say. A run that
// ends on a segment too short for a piece of its own (the few millimetres of a corner unit's
// front left free by the leg abutting it) has its last piece cover that corner, the walls
// cutting it back, so that it covers the corner unit: cut as if the short segment had a piece,
// it would leave the corner bare or be refused.
void ChooseEndCuts(const WORKTOPLAYING& w, SEGMENTPIECE& s) {
    const int i = s.i, segs = w.Segments();
    s.nearCut = AsTurned(w, i, NearEndCut(w.pts, i, s.alpha, s.beta1));
    s.farCut = AsTurned(w, i + 1, FarEndCut(w.pts, i, s.alpha, s.beta0));
    if (PlainOrFree(s.kind) && i == segs - 2 && TooShortForAPiece(w, segs - 1))
        s.farCut = kCoversCorner;
    if (PlainOrFree(s.kind) && i == 1 && TooShortForAPiece(w, 0)) s.nearCut = kCoversCorner;
}

// The piece turned along its segment, its front cut between the segment's ends and its ends
// mitred toward its neighbours, marked as laid along a path.
void LayAlongSegment(WORKTOPLAYING& w, const SEGMENTPIECE& s) {
    OBJECT& o = w.o;
    const double angle = s.alpha + kHalfTurn;
    o.angle = Normalised(angle);
    o.ends[0] = POINT3D{s.nextReturn.x, s.nextReturn.y, 0, 0};
    o.ends[1] = POINT3D{s.previousReturn.x, s.previousReturn.y, 0, 0};
    o.frontCut[0] = Turned(int64_t(s.N.x) - o.pos.x, int64_t(s.N.y) - o.pos.y, -angle);
    o.frontCut[1] = Turned(int64_t(s.P.x) - o.pos.x, int64_t(s.P.y) - o.pos.y, -angle);
    if (s.nextReturn.y > 0) o.frontCut[0].x = Clamp32(int64_t(o.frontCut[0].x) - s.nextReturn.x);
    if (s.previousReturn.y < 0)
        o.frontCut[1].x = Clamp32(int64_t(o.frontCut[1].x) + s.previousReturn.x);
    o.cutAngle[0] = Normalised((s.beta0 - s.alpha + kFullTurn) / 2.0);
    o.cutAngle[1] = Normalised((s.beta1 - s.alpha + kFullTurn) / 2.0);
    o.state &= ~kObjReversed;
    o.state |= kObjAlongPath;
}

// The piece's outline clipped by the walls gives its length and depth (size); a plain piece
// deeper than its plain end's element and 300 mm is a free one, measured again with the free
// end's element. False when the outline cannot be had.
bool MeasurePiece(SCENE* scene, WORKTOPLAYING& w, int32_t size[2]) {
    OBJECT& o = w.o;
    POINT2D origin{};
    LIST outline;
    outline.Create(16, int(sizeof(POINT2D)));
    auto geometry = [&](int32_t cap) {
        return orvex::ComputeObjectCutGeometry(scene, &o, &outline, &origin, size,
                                               int16_t(std::min<int32_t>(cap, INT16_MAX)));
    };
    int made = geometry(o.MMToObjectUnit(1500));
    int32_t plain[4] = {0, 0, 0, 0}, freeEnd[4] = {0, 0, 0, 0};
    const bool hasFree = o.GetEndComponentSizes(kSegFree, freeEnd) != 0;
    const bool hasPlain = o.GetEndComponentSizes(kSegPlain, plain) != 0;
    if (o.subKind == 0 || o.subKind == 1) {
        if (hasFree && hasPlain && int64_t(size[1]) > int64_t(plain[0]) + o.MMToObjectUnit(300))
            o.subKind = 1;
        if (made && hasFree && o.subKind == 1) made = geometry(freeEnd[0]);
    }
    outline.Destroy();
    return made != 0;
}

// Whether a slab of the piece's range holds it as measured, or with the front overhang taken
// off; the piece switched to that slab.
bool SlabHolds(WORKTOPLAYING& w, const int32_t size[2]) {
    OBJECT& o = w.o;
    if (o.SwitchToEndBlock(o.subKind, size[0], size[1]) == 0) return true;
    return w.cutOffFront > 0 &&
           o.SwitchToEndBlock(o.subKind, size[0], size[1] + o.SceneToObjectUnit(w.cutOffFront)) ==
               0;
}

// No slab holds the piece as it covers a corner: the neighbour covers that corner instead,
// this piece stopping against it, where the neighbour is still to be laid or was laid just
// before (a U's middle leg over both corners would be as long as the room). A piece too small
// for any element as it stops at a corner (the short step of a run's front between two
// corners) takes that corner over instead. Whether a corner changed hands, to be tried again.
bool HandCornerOver(SCENE* scene, WORKTOPLAYING& w, SEGMENTPIECE& s, bool tooLong) {
    const int i = s.i;
    const int handOver = tooLong ? kCoversCorner : kStopsAtCorner;
    const int takeOver = tooLong ? kStopsAtCorner : kCoversCorner;
    const bool previousJustLaid = w.previousPiece >= 0 && w.previousSegment == i - 1;
    // A piece too long over both its corners hands over one of them: the near one where
    // handing over the far one would put its joint through a sink or a hob and handing over
    // the near one would not.
    const bool nearCanHandOver =
        s.nearCut == handOver && previousJustLaid && !w.crossesIfPreviousCovers[size_t(i)];
    const bool keepFar =
        tooLong && i + 1 < w.Segments() && w.crossesIfNextCovers[size_t(i + 1)] && nearCanHandOver;
    if (s.farCut == handOver && i + 1 < w.Segments() && !TooShortForAPiece(w, i + 1) && !keepFar) {
        w.turnedJoint[size_t(i + 1)] = !w.turnedJoint[size_t(i + 1)];
        s.farCut = takeOver;
        return true;
    }
    if (s.nearCut != handOver || !previousJustLaid) return false;
    OBJECT* previous = scene->UseObject(w.previousPiece);
    if (!previous || previous->endCut[0] != takeOver) return false;
    previous->endCut[0] = uint8_t(handOver);
    if (orvex::ApplyObjectCuts(scene, w.previousPiece, 1)) {
        w.turnedJoint[size_t(i)] = !w.turnedJoint[size_t(i)];
        s.nearCut = takeOver;
        return true;
    }
    if ((previous = scene->UseObject(w.previousPiece)) != nullptr)
        previous->endCut[0] = uint8_t(takeOver);
    orvex::ApplyObjectCuts(scene, w.previousPiece, 1);
    return false;
}

// The piece no slab holds, noted for the designer: its length and depth, the longest slab, in
// millimetres, its segment's ends and its range.
void NoteRefusedPiece(const WORKTOPLAYING& w, const SEGMENTPIECE& s, const int32_t size[2],
                      int32_t longest) {
    RefusedPiece r;
    r.length = std::lround(size[0] * w.o.mmPerUnit);
    r.depth = std::lround(size[1] * w.o.mmPerUnit);
    r.longest = std::lround(longest * w.o.mmPerUnit);
    r.from = s.P;
    r.to = s.N;
    w.article->GetCatalogName(r.catalog);
    r.block = w.article->block;
    RefusedPieces().push_back(r);
}

// The piece cut at its ends and switched to the slab that holds it, a corner handed over to a
// neighbour (twice at most) where no slab does. False when none holds it or it cannot be
// measured: the laying stops there.
bool FitToSlab(SCENE* scene, WORKTOPLAYING& w, SEGMENTPIECE& s) {
    for (int attempt = 0;; ++attempt) {
        w.o.subKind = uint8_t(s.endKind);
        w.o.endCut[0] = uint8_t(s.farCut);
        w.o.endCut[1] = uint8_t(s.nearCut);
        int32_t size[2] = {0, 0};
        if (!MeasurePiece(scene, w, size)) return false;
        if (SlabHolds(w, size)) return true;
        POINT3D lo{0, 0, 0, 0}, hi{0, 0, 0, 0};
        w.o.GetDimMinMaxStep(&lo, &hi, nullptr);
        if (attempt < 2 && HandCornerOver(scene, w, s, size[0] > hi.x)) continue;
        NoteRefusedPiece(w, s, size, hi.x);
        return false;
    }
}

// The piece put into the scene with its constituents and cut; one whose cuts fail is taken out
// again, and the next piece has no piece before it to hand a corner to. False when the scene
// refuses it.
bool InsertPiece(SCENE* scene, WORKTOPLAYING& w, int i) {
    const int rank = orvex::InsertObjectWithConstituents(scene, &w.o, -1, 0);
    if (rank < 0) return false;
    w.previousPiece = -1;
    if (!orvex::ApplyObjectCuts(scene, rank, 1)) {
        scene->RemoveObject(rank);
    } else {
        w.previousPiece = rank;
        w.previousSegment = i;
    }
    return true;
}

} // namespace

namespace orvex {

int PutWorktopsOnPath(SCENE* scene, const OBJECT* article, int32_t path, int32_t front,
                      int32_t side) {
    if (!article) return 0;
    WORKTOPLAYING w{.article = article, .path = path, .front = front, .side = side};
    // The units are read once for a whole laying; a run laid alone reads them itself.
    std::optional<FacingUnits> own;
    w.facing = UnitsOfTheLaying();
    if (!w.facing) w.facing = &own.emplace(scene);
    DropFrontOverhangOnUnit(scene, w);
    if (!ReadShiftedPath(scene, w)) return 1;
    HoldFrontsOffFacingUnits(scene, w);
    PlaceOpenEnds(scene, w);
    StartPiece(scene, w);
    JointSegmentsTooLongForASlab(scene, w);
    ChooseCornerCovers(scene, w);
    bool refused = false;
    for (int i = 0; i < w.Segments(); ++i) {
        SEGMENTPIECE s;
        if (!TakesAPiece(w, i, &s)) continue;
        ReadDirections(w, s);
        ChooseEndCuts(w, s);
        LayAlongSegment(w, s);
        const size_t noted = RefusedPieces().size();
        if (!FitToSlab(scene, w, s)) {
            // A piece no slab holds leaves that segment bare, noted for the designer; the others
            // get their pieces. One that cannot be measured ends the laying.
            if (RefusedPieces().size() == noted) return 0;
            refused = true;
            w.previousPiece = -1;
            continue;
        }
        if (!InsertPiece(scene, w, i)) return 0;
    }
    return refused ? 0 : 1;
}

} // namespace orvex
