// Cuts of laid pieces: the outline that a piece's end profiles give, the outline of a worktop
// piece laid along a path (lengthened by its neighbours, cut at its end angles, clipped by the
// walls), the cuts applied again after a change with the joined pieces kept in step, and the
// cut alternatives offered at a corner between two worktop pieces.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polybool.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/object_outline.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = geom::kPi;
constexpr int kChoiceDrawing2D = 78;
constexpr int kChoiceCutKind = 109;
constexpr int kChoiceValue1 = 111;
constexpr int kChoiceValue2 = 115;
// Block flag: the element follows the size.
constexpr uint16_t kBlockBestElement = 0x4000;
// Second flag word bits of an object that is not valid.
constexpr uint32_t kObj2Invalid = 0x400 | kObj2Absent | kObj2AbsentUnder;
// Update flag: the price is computed again.
constexpr uint32_t kUpdateWithPrice = 0x80;
// Two front-line ends this close (on x and on y) are joined.
constexpr int32_t kJoinTolerance = 5;
// The piece left by the walls is the one whose outline passes this close to the front middle.
constexpr int32_t kFrontMiddleTolerance = 10;
// Polygon_Boolean: the second polygon minus the first, rings closed.
constexpr int kOutlineMinusPath = kPolyCloseRings | kPolySecondMinusFirst;

std::vector<POINT2D> Points(const LIST& list) {
    const auto* p = static_cast<const POINT2D*>(list.UseItems());
    return p && list.count > 0 ? std::vector<POINT2D>(p, p + list.count) : std::vector<POINT2D>();
}

std::vector<POINT2D> Cluster(const VLIST& rings, int i) {
    int32_t n = 0;
    const auto* p = static_cast<const POINT2D*>(rings.UseCluster(i, &n));
    return p && n > 0 ? std::vector<POINT2D>(p, p + n) : std::vector<POINT2D>();
}

int16_t Get16(const uint8_t* rec, int at) {
    int16_t v;
    std::memcpy(&v, rec + at, 2);
    return v;
}

// The cut data of a choice record as the outline reads it.
struct CutOfChoice {
    int kind = 0; // 0 none
    int value1 = 0;
    int value2 = 0; // value 1 when the record holds 0
    int drawing = -1;
};

CutOfChoice ReadCut(const BLOCKCHOICE* choice) {
    CutOfChoice c;
    if (!choice) return c;
    const auto* rec = reinterpret_cast<const uint8_t*>(choice);
    c.kind = rec[kChoiceCutKind] == 255 ? 0 : rec[kChoiceCutKind];
    c.value1 = Get16(rec, kChoiceValue1);
    c.value2 = Get16(rec, kChoiceValue2);
    if (c.value2 == 0) c.value2 = c.value1;
    c.drawing = Get16(rec, kChoiceDrawing2D);
    return c;
}

// The profile of one end in the frame of end 0: x along the piece from the end, y across it
// from 0 to the depth d (all in the object's own unit).
std::vector<POINT2D> EndProfile(OBJECT* o, const CutOfChoice& cut, int end) {
    const int32_t d = o->size.y;
    int k = cut.kind;
    // A profile drawn by its own 2D drawing cuts through that drawing instead.
    if (k == 8 && cut.drawing != -1) k = 0;
    const int32_t u1 = cut.value1, u2 = cut.value2;

    int32_t q = o->profileLength;
    if (k >= 5 && k <= 7)
        q = o->profileLength2;
    else if (k == 8)
        q = u1;

    int32_t r = q;
    if (k >= 5 && k <= 7) {
        const double theta = (u1 < 1 || u2 < 1) ? 3 * kPi / 4 : kPi - std::atan2(double(u2), u1);
        r = geom::Min(orvex::RoundHalfUp(std::tan(theta / 2) * q), d);
    } else if (k == 8) {
        r = u2 < 1 ? u1 : u2;
    }

    int32_t f = d;
    if (o->subKind == 2) {
        const int32_t front = end == 0 ? o->frontCut[0].x : o->frontCut[1].y;
        f = o->SceneToObjectUnit(front);
    } else if (k == 3 || k == 11) {
        f = o->GetFrontCutLength(end);
    }

    if (k == 5 && end == 0) k = 3;

    switch (k) {
    case 2: {
        double phi = u1 != -1 ? (u1 * 0.1 - 90.0) * kPi / 180.0
                              : (end == 1 ? double(o->cutAngle[1]) : -double(o->cutAngle[0]));
        phi = geom::NormalizeAngle(phi);
        const int32_t h = geom::Round(std::tan(phi) * d);
        POINT2D a{0, 0}, b{0, f};
        if (h > 0)
            b.x = h;
        else
            a.x = geom::Neg(h);
        if (o->state & kObjAlongPath) {
            const int32_t c = o->GetFrontCutLength(end);
            a.x = geom::Add(a.x, int64_t(c) - b.x);
            b.x = c;
        }
        return {a, b};
    }
    case 3:
        return {{0, 0}, {0, d - q}, {f - r, d - q}, {f, d}};
    case 4:
    case 7:
    case 8:
        if (d - r == 0) return {{0, 0}, {q, d}};
        return {{0, 0}, {0, d - r}, {q, d}};
    case 5:
        return {{q, 0}, {q, f - r}, {0, f}};
    case 6:
        return {{q, 0}, {q, f - u2 - r}, {0, f - u2}, {u1, f}};
    case 11:
        return {{f, 0}, {f - r, q}, {0, q}, {0, d - q}, {f - r, d - q}, {f, d}};
    default:
        if (o->subKind == 2 && end == 0) return {{0, 0}, {0, d}, {f, d}};
        return {{0, 0}, {0, f}};
    }
}

bool SameFrontEnds(const OBJECT* o) {
    return o->frontCut[0].x == o->frontCut[1].x && o->frontCut[0].y == o->frontCut[1].y;
}

// The front-line ends of a piece in scene coordinates.
void FrontInScene(OBJECT* o, POINT2D* out) {
    const POINT2D local[2] = {o->frontCut[0], o->frontCut[1]};
    o->LocalToScenePoints2D(local, 2, out);
}

// A neighbour's depth in scene units and in the piece's own unit.
int32_t DepthInScene(const OBJECT* o) {
    return o->ObjectToSceneUnit(o->size.y);
}

bool IsRightMitreAngle(double a, int end) {
    const double tol = kPi / 160;
    if (end == 0) return AG4(a, 3 * kPi / 4, tol) || AG4(a, 7 * kPi / 4, tol);
    return AG4(a, 5 * kPi / 4, tol) || AG4(a, kPi / 4, tol);
}

// Of the rings a cut left, the piece is the one whose outline passes near the middle of its
// front line: `outline` becomes it, and stays as it was when none does.
void TakeRingAtFront(const VLIST& rings, const POINT2D& middle, std::vector<POINT2D>* outline) {
    for (int r = 0; r < rings.clusters.count; ++r) {
        std::vector<POINT2D> ring = Cluster(rings, r);
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
        if (ring.size() >= 3 &&
            PTN7(&middle, ring.data(), int(ring.size()), kFrontMiddleTolerance)) {
            *outline = ring;
            return;
        }
    }
}

// The outline of a piece that covers a right-angle corner, its reach past the corner cut back
// by the walls, less the pocket of empty floor behind the corner: the corner unit gone, the
// floor between the walls, this leg's first unit and the other leg's end unit stays bare, as
// it is left bare where the two legs' pieces end apart. Nothing stands at the back of the
// reach, 20 mm in from the far end and the back; this leg's units stop short of the far end,
// and the other leg's end unit stands across the reach short of the back, each by a shortest
// piece's length (100 mm) or more: the pocket is what lies between them and the walls. The
// outline as it was when the corner holds anything else, or when it cannot be told.
std::vector<POINT2D> WithoutEmptyCorner(SCENE* s, OBJECT* o, std::vector<POINT2D> outline,
                                        const POINT2D& B, double toA, int32_t c) {
    if (o->subKind == 2 || outline.size() < 3) return outline;
    const double ux = std::cos(toA), uy = std::sin(toA);
    // The frame's depth axis as the outline was turned (PT219).
    POINT2D depthAxis{0, 10000}, turned{};
    PT219(&depthAxis, 1, &turned, 0, 0, toA);
    const double vx = turned.x / 10000.0, vy = turned.y / 10000.0;
    auto along = [&](const POINT2D& p) { return (double(p.x) - B.x) * ux + (double(p.y) - B.y) * uy; };
    auto across = [&](const POINT2D& p) { return (double(p.x) - B.x) * vx + (double(p.y) - B.y) * vy; };
    auto scene = [&](double x, double y) {
        return POINT2D{orvex::RoundHalfUp(B.x + ux * x + vx * y),
                       orvex::RoundHalfUp(B.y + uy * x + vy * y)};
    };
    int32_t top = 0, bottom = 0;
    o->GetTopBottom(&top, &bottom);
    const int32_t z = bottom - 1;
    const double probe = s->MMToSceneUnit(20), shortest = s->MMToSceneUnit(100);
    double back = 0;
    for (const POINT2D& p : outline)
        back = std::max(back, across(p));
    for (int end = 0; end < 2; ++end) {
        if (o->endCut[end] != 3) continue;
        // Past the corner: beyond the front line's end, x > c at end 0, x < 0 at end 1.
        const double sign = end == 0 ? 1 : -1, corner = end == 0 ? double(c) : 0.0;
        double far = corner;
        for (const POINT2D& p : outline)
            far = end == 0 ? std::max(far, along(p)) : std::min(far, along(p));
        if ((far - corner) * sign < shortest) continue;
        const double qx = far - sign * probe, qy = back - probe;
        const POINT2D q = scene(qx, qy);
        const POINT3D q3{q.x, q.y, z, 0};
        if (orvex::GetObjectAtPoint3D(s, &q3, -1, -1) >= 0) continue;
        // From the probe toward the corner along the piece, and toward the front across it.
        auto reach = [&](double dx, double dy, double limit, double* at) {
            const POINT2D behind = scene(qx - dx * probe, qy - dy * probe);
            const POINT3D from{behind.x, behind.y, z, 0};
            POINT3D x{};
            if (!orvex::GetNearestOutlineCrossing(s, &from, &q, &x, limit, -1)) return false;
            const POINT2D x2{x.x, x.y};
            *at = dx != 0 ? along(x2) : across(x2);
            return true;
        };
        double units = 0, otherLeg = 0;
        if (!reach(-sign, 0, (far - corner) * sign + probe, &units) ||
            !reach(0, -1, back, &otherLeg))
            continue;
        if ((far - units) * sign < shortest || back - otherLeg < shortest) continue;
        // The pocket, running on past the walls that cut the reach.
        const double beyond = s->MMToSceneUnit(1000);
        const POINT2D pocket[4] = {scene(units, otherLeg), scene(far + sign * beyond, otherLeg),
                                   scene(far + sign * beyond, back + beyond),
                                   scene(units, back + beyond)};
        ScratchRings left;
        if (!POINT2D::Polygon_Boolean(pocket, 4, outline.data(), int(outline.size()), &left,
                                      kOutlineMinusPath))
            continue;
        TakeRingAtFront(left, scene(double(c) / 2, 0), &outline);
    }
    return outline;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Outlines

namespace orvex {

int GetObjectCutOutline(SCENE* scene, OBJECT* object, const BLOCKCHOICE* cuts, LIST* out) {
    if (!object || !out || out->itemSize != int(sizeof(POINT2D))) return 0;
    std::vector<POINT2D> ring = EndProfile(object, ReadCut(cuts ? &cuts[0] : nullptr), 0);
    std::vector<POINT2D> end1 = EndProfile(object, ReadCut(cuts ? &cuts[1] : nullptr), 1);
    for (POINT2D& p : end1)
        p.x = geom::Neg(p.x);
    PT211(end1.data(), int(end1.size()), end1.data(), object->size.x, 0);
    PTN17(end1.data(), int(end1.size()), end1.data());
    ring.insert(ring.end(), end1.begin(), end1.end());
    for (POINT2D& p : ring) {
        p.x = object->ObjectToSceneUnit(p.x);
        p.y = object->ObjectToSceneUnit(p.y);
    }
    ring.push_back(ring.front());
    object->LocalToScenePoints2D(ring.data(), int(ring.size()), ring.data());
    return out->AddItems(ring.data(), int(ring.size())) ? 1 : 0;
}

int ApplyCutsToOutline(SCENE* scene, long rank, LIST* rings) {
    OBJECT* o = scene->UseObject(int(rank));
    if (!o || !rings || rings->itemSize != int(sizeof(POINT2D))) return 0;
    const std::vector<POINT2D> all = Points(*rings);
    if (all.empty()) return 1;
    ScratchRings split;
    if (!POINT2D_SplitRings(&split, all.data(), int(all.size()))) return 0;
    if (split.clusters.count <= 0) return 1;
    std::vector<POINT2D> outer = Cluster(split, 0);

    int result = 1;
    // One intersection of the outer ring with a cutting outline; false when it failed.
    auto cutBy = [&](const LIST& by) {
        ScratchList cut(int(sizeof(POINT2D)));
        const std::vector<POINT2D> b = Points(by);
        if (!POINT2D::Polygon_Intersection(outer.data(), int(outer.size()), b.data(), int(b.size()),
                                           &cut))
            return false;
        outer = Points(cut);
        return true;
    };

    BLOCKCHOICE cuts[2];
    if (scene->GetObjectStdCuts(int(rank), cuts, 0)) {
        ScratchList piece(int(sizeof(POINT2D)));
        if (!GetObjectCutOutline(scene, o, cuts, &piece) || !cutBy(piece)) result = 0;
    }
    // Choices that carry a plan drawing cut the outline by that drawing's outline.
    HFILE file = 0;
    const CATALOG* c = result ? OBJECT_UseCatalog(o, &file, 0) : nullptr;
    const LIST* choices = c ? c->UseList(kCatListBlockChoices) : nullptr;
    for (int i = 0; choices && result && i < kObjectChoiceCount; ++i) {
        const int choice = o->blockChoices[i];
        if (choice < 0 || choice >= choices->count) continue;
        BLOCKCHOICE rec;
        if (!choices->GetItem(&rec, choice, file)) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        const int16_t drawing = Get16(bytes, kChoiceDrawing2D);
        if (!(rec.flags & BCF_CUT) || drawing < 0) continue;
        ScratchList plan(int(sizeof(POINT2D)));
        o = scene->UseObject(int(rank));
        if (!GetObjectOutline2D(scene, o, drawing, &plan) || !cutBy(plan)) result = 0;
    }

    // The rings are joined again, the outer one first; an outer ring cut away leaves nothing.
    ScratchRings joined;
    if (!outer.empty()) {
        if (!joined.AddCluster(outer.data(), int(outer.size()))) return 0;
        for (int r = 1; r < split.clusters.count; ++r) {
            const std::vector<POINT2D> hole = Cluster(split, r);
            if (!hole.empty() && !joined.AddCluster(hole.data(), int(hole.size()))) return 0;
        }
    }
    std::vector<POINT2D> back(size_t(POINT2D_JoinRings(&joined, nullptr)));
    if (!back.empty()) POINT2D_JoinRings(&joined, back.data());
    rings->Clear();
    if (!back.empty() && !rings->AddItems(back.data(), int(back.size()))) return 0;
    return result;
}

int ComputeObjectCutGeometry(SCENE* theScene, OBJECT* object, LIST* out, POINT2D* origin,
                             int32_t* size, int16_t cap) {
    if (!object || !out || out->itemSize != int(sizeof(POINT2D))) return 0;
    out->Clear();
    OBJECT* o = object;

    // 1. The end-component sizes of the article's category.
    int32_t plain[4] = {0, 0, 0, 0}, corner[4] = {0, 0, 0, 0};
    o->GetEndComponentSizes(0, plain);
    o->GetEndComponentSizes(2, corner);
    int32_t depth = plain[0];
    if (cap != -1 && cap < depth) depth = cap;
    const int32_t D = o->ObjectToSceneUnit(depth);
    const int32_t jointReach = o->ObjectToSceneUnit(plain[2]);
    const int32_t profileReach = o->ObjectToSceneUnit(plain[3]);
    const int32_t cornerReach = o->ObjectToSceneUnit(corner[3]);

    // 2. The front line; the frame has its origin at B and its x axis toward A.
    POINT2D front[2];
    FrontInScene(o, front);
    const POINT2D A = front[0], B = front[1];
    const int32_t c = orvex::RoundHalfUp(A.GetDistanceTo(&B));
    const double toA = geom::Atan2(double(A.y) - B.y, double(A.x) - B.x);

    int32_t top = 0, bottom = 0;
    o->GetTopBottom(&top, &bottom);
    std::vector<POINT2D> outline;
    if (o->subKind == 2) {
        // 3. A 45-degree corner piece.
        const double h = std::sqrt(0.5);
        const int32_t half = c / 2;
        const POINT2D frame[3] = {
            {geom::Trunc(-D * h), geom::Trunc(D * h)},
            {half, geom::Trunc(D * std::sqrt(2.0) + half)},
            {geom::Trunc(D * h + c), geom::Trunc(D * h)},
        };
        POINT2D turned[3];
        PT219(frame, 3, turned, B.x, B.y, toA);
        outline = {A, B, turned[0], turned[1], turned[2]};
    } else {
        // 4. The front corners lengthened by the end kinds, the back corners at the depth.
        // At a right-angle corner the piece of kind 3 reaches on past the corner by two
        // depths, the walls cutting it back to the one behind the other leg, so it covers the
        // corner; the piece of kind 4 stops at the corner by the block's joint reach only,
        // against the other's front edge. Stored scenes hold these kinds with this meaning.
        // With no wall across its second depth (an L standing free in the room) nothing would
        // cut it back: it reaches one depth, to the other leg's back, and ends at what it
        // covers. The band is taken between a quarter and three quarters of the depth, so that
        // the wall the piece's own back stands against does not count.
        // Whether a wall stands across the band reaching from one depth to `far` past the end.
        auto wallWithin = [&](int end, int32_t far) {
            const int32_t from = end == 0 ? c + D : -D, to = end == 0 ? c + far : -far;
            const POINT2D band[4] = {
                {from, D / 4}, {to, D / 4}, {to, D * 3 / 4}, {from, D * 3 / 4}};
            POINT2D scene[4];
            PT219(band, 4, scene, B.x, B.y, toA);
            return GetWallsMeetingOutline(theScene, scene, 4, top, bottom, nullptr) != 0;
        };
        // Into the wall but not through it: a wall thinner than the second depth (a peninsula
        // off a run of one unit, whose piece covers the corner up to the wall behind that unit)
        // would leave the piece's far part standing beyond the wall, outside the room. The piece
        // reaches a little past the wall's near face, found by halving the second depth, and the
        // wall cuts it back to that face.
        auto coverReach = [&](int end) -> int32_t {
            if (!wallWithin(end, 2 * D)) return D;
            int32_t lo = D, hi = 2 * D;
            const int32_t precision = std::max<int32_t>(theScene->MMToSceneUnit(5), 1);
            while (hi - lo > precision) {
                const int32_t mid = lo + (hi - lo) / 2;
                if (wallWithin(end, mid))
                    hi = mid;
                else
                    lo = mid;
            }
            return std::min<int32_t>(2 * D, hi + std::max<int32_t>(theScene->MMToSceneUnit(20), 1));
        };
        auto reach = [&](int kind, int end) -> int32_t {
            switch (kind) {
            case 3:
                return coverReach(end);
            case 4:
                return jointReach;
            case 6:
                return cornerReach;
            case 8:
                return profileReach;
            default:
                return 0;
            }
        };
        auto lean = [&](int end) -> int32_t {
            return o->endCut[end] == 2 ? geom::Round(std::tan(double(o->cutAngle[end])) * D) : 0;
        };
        const POINT2D front0{c + reach(o->endCut[0], 0), 0};
        const POINT2D front1{-reach(o->endCut[1], 1), 0};
        const POINT2D back1{front1.x - lean(1), D};
        const POINT2D back0{front0.x - lean(0), D};
        std::vector<POINT2D> frame;
        if (back0.x < back1.x) {
            // The end lines cross before the back: the piece is bounded by its two cuts, so its
            // apex is where those two lines cross.
            POINT2D apex{};
            if (!apex.IntersectLines(&front1, &back1, &back0, &front0)) return 0;
            frame = {front0, front1, apex};
        } else {
            frame = {front0, front1, back1, back0};
        }
        // 5. Into the scene.
        outline.resize(frame.size());
        PT219(frame.data(), int(frame.size()), outline.data(), B.x, B.y, toA);
    }

    // 6. The walls clip the outline.
    int result = 1;
    ScratchList edges(int(sizeof(CONTOUREDGE)));
    if (GetWallsMeetingOutline(theScene, outline.data(), int(outline.size()), top, bottom,
                               &edges) &&
        edges.count > 0) {
        TLIST<OUTLINE> records;
        records.Create(8);
        VLSPOINT3D paths;
        paths.Create(8, int(sizeof(POINT3D)), 8);
        theScene->ExchangePathes(&records, &paths);
        BuildAutomaticContour(theScene, 0, -1, 0, INT32_MIN, INT32_MAX, &edges, 1);
        const POINT2D middle{geom::Round((double(A.x) + B.x) / 2),
                             geom::Round((double(A.y) + B.y) / 2)};
        for (int p = 0; p < theScene->NbPath() && result; ++p) {
            int32_t n = 0;
            const POINT3D* points = theScene->UsePath(p, &n);
            if (!points || n < 3) continue;
            std::vector<POINT2D> wall(static_cast<size_t>(n));
            POINT3D::Tab_ToPoint2D(points, n, wall.data());
            ScratchRings left;
            if (!POINT2D::Polygon_Boolean(wall.data(), n, outline.data(), int(outline.size()),
                                          &left, kOutlineMinusPath)) {
                result = 0;
                break;
            }
            TakeRingAtFront(left, middle, &outline);
        }
        theScene->ExchangePathes(&records, &paths);
        records.Destroy();
        paths.Destroy();
    }
    if (result) outline = WithoutEmptyCorner(theScene, o, std::move(outline), B, toA, c);
    if (!outline.empty() && !out->AddItems(outline.data(), int(outline.size()))) return 0;
    if (!result) return 0;

    // 7. The box along the piece's angle: the new position and size.
    std::vector<POINT2DD> exact(outline.size());
    POINT2DD::Tab_FromPoint2D(exact.data(), int(outline.size()), outline.data());
    POINT2DD boxSize{};
    POINT2D boxOrigin{};
    if (!POINT2DD::Path_GetRotatedBox(exact.data(), int(exact.size()), nullptr, o->angle, nullptr,
                                      &boxSize, &boxOrigin, nullptr))
        return 0;
    if (origin) *origin = boxOrigin;
    if (size) {
        const double ratio = o->GetSceneToObjectUnitRatio();
        size[0] = orvex::RoundHalfUp(boxSize.x * ratio);
        size[1] = orvex::RoundHalfUp(boxSize.y * ratio);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Applying the cuts

int ApplyObjectCuts(SCENE* scene, int rank, int matchChoices) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    if (!(o->state & kObjAlongPath)) {
        SetObjectPathFromOutline(scene, rank);
        return orvex::UpdateObject(scene, rank, kUpdateWithPrice) >= 0 ? 1 : 0;
    }

    OBJECT old;
    std::memcpy(static_cast<void*>(&old), o, sizeof old);
    ScratchList outline(int(sizeof(POINT2D)));
    POINT2D origin{o->pos.x, o->pos.y};
    int32_t size[2] = {o->size.x, o->size.y};
    ComputeObjectCutGeometry(scene, o, &outline, &origin, size,
                             int16_t(geom::Min<int32_t>(o->size.y, 32767)));

    const POINT3D to{origin.x, origin.y, o->pos.z, 0};
    MoveObjectToPos(scene, rank, &to);
    o = scene->UseObject(rank);
    if (!o) return 0;
    o->size.x = size[0];
    o->size.y = size[1];
    if ((o->blockFlags & kBlockBestElement) && !o->ResyncOnTheBestElement()) {
        // A piece whose outline came out a millimetre or two deeper than its range's slabs (the
        // contour's rounding) finds no slab for both its sizes: it is still cut from the slab
        // that holds its length, never left on the slab it was first switched to.
        const int32_t depth = o->size.y;
        o->size.y = -1; // any depth
        if (!o->ResyncOnTheBestElement() || o->size.y == -1) o->size.y = depth;
    }
    UpdateObjectPrice(scene, o, 1);

    // The front line stays where it was in the scene.
    POINT2D front[2] = {old.frontCut[0], old.frontCut[1]};
    old.LocalToScenePoints2D(front, 2, front);
    o = scene->UseObject(rank);
    o->SceneToLocalPoints2D(front, 2, front);
    o->frontCut[0] = front[0];
    o->frontCut[1] = front[1];

    if (matchChoices) o->MatchCutChoices(0);
    SetObjectPathFromOutline(scene, rank);
    const std::vector<POINT2D> ring = Points(outline);
    if (!ring.empty()) ClipObjectPath(scene, rank, ring.data(), int(ring.size()));
    return 1;
}

int FindJoinedWorktops(SCENE* scene, int32_t rank, int32_t* neighbours) {
    int32_t found[2] = {-1, -1};
    OBJECT* o = scene->UseObject(rank);
    if (o && o->kind == OBJTYPE_PLANARTICLE && !SameFrontEnds(o)) {
        POINT2D mine[2];
        FrontInScene(o, mine);
        for (int r = 0; r < scene->GetObjectNb(); ++r) {
            if (r == rank) continue;
            OBJECT* other = scene->UseObject(r);
            if (!other || other->kind != OBJTYPE_PLANARTICLE || (other->state & kObjExcludedMask) ||
                (other->flags2 & kObj2Invalid) || SameFrontEnds(other))
                continue;
            POINT2D theirs[2];
            FrontInScene(other, theirs);
            if (PT26(&theirs[1], &mine[0], kJoinTolerance)) found[0] = r;
            if (PT26(&theirs[0], &mine[1], kJoinTolerance)) found[1] = r;
        }
    }
    if (neighbours) {
        neighbours[0] = found[0];
        neighbours[1] = found[1];
    }
    return found[0] != -1 || found[1] != -1 ? 1 : 0;
}

int SyncNeighbourCuts(SCENE* scene, int rank) {
    if (!scene->UseObject(rank)) return 0;
    int32_t joined[2];
    FindJoinedWorktops(scene, rank, joined);
    int result = 1;
    for (int e = 0; e < 2; ++e) {
        if (joined[e] < 0) continue;
        const OBJECT* o = scene->UseObject(rank);
        OBJECT* n = scene->UseObject(joined[e]);
        if (!o || !n) continue;
        const int facing = 1 - e;
        int kind = n->endCut[facing];
        switch (o->endCut[e]) {
        case 2:
            kind = 2;
            break;
        case 3:
            kind = 4;
            break;
        case 4:
            kind = 3;
            break;
        default:
            break;
        }
        if (kind == n->endCut[facing]) continue;
        n->endCut[facing] = uint8_t(kind);
        if (!ApplyObjectCuts(scene, joined[e], 1)) result = 0;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Alternatives at a corner

int GetObjectPossibleCuts(SCENE* scene, int32_t rank) {
    scene->possibleCuts.mask = 0;
    if (rank == -1) return -1;
    OBJECT* o = scene->UseObject(rank);
    if (!o || o->kind != OBJTYPE_PLANARTICLE || o->subKind != 0) return rank;
    int32_t joined[2];
    if (!FindJoinedWorktops(scene, rank, joined)) return 0;

    uint16_t mask = 0;
    for (int e = 0; e < 2; ++e) {
        OBJECT* n = scene->UseObject(joined[e]);
        if (!n || !IsRightMitreAngle(o->cutAngle[e], e)) continue;
        // The piece of kind 3 covers the corner, the one of kind 4 stops against it: switching
        // a kind 4 to 3 makes this piece longer by the neighbour's depth, switching a kind 3 to
        // 4 hands the corner to the neighbour, which must be allowed that much longer.
        switch (o->endCut[e]) {
        case 4: {
            const int32_t wider = o->size.x + o->SceneToObjectUnit(DepthInScene(n));
            if (o->IsWidthAllowed(wider)) mask |= e == 0 ? 0x6 : 0x30;
            break;
        }
        case 2:
            mask |= e == 0 ? 0x5 : 0x28;
            break;
        case 3: {
            const int32_t wider = n->size.x + n->SceneToObjectUnit(DepthInScene(o));
            if (n->IsWidthAllowed(wider)) mask |= e == 0 ? 0x3 : 0x18;
            break;
        }
        default:
            break;
        }
    }
    o = scene->UseObject(rank);
    if (!o->MatchCutChoices(2)) mask &= uint16_t(~0x12);

    POSSIBLECUTS& pc = scene->possibleCuts;
    std::memset(pc.handles, 0, sizeof pc.handles);
    pc.ends[0] = o->frontCut[0];
    pc.ends[1] = o->frontCut[1];
    const int32_t depth = DepthInScene(o);
    for (int e = 0; e < 2; ++e) {
        const OBJECT* n = scene->UseObject(joined[e]);
        if (!n) continue;
        const int32_t reach = DepthInScene(n);
        const POINT2D& at = o->frontCut[e];
        const int32_t moved = e == 0 ? geom::Add(at.x, -int64_t(reach)) : geom::Add(at.x, reach);
        pc.handles[3 * e] = POINT2D{at.x, 0};
        pc.handles[3 * e + 1] = POINT2D{moved, 0};
        pc.handles[3 * e + 2] = POINT2D{moved, at.y};
        // A mitre joins two pieces of one depth only.
        if (reach != depth) mask &= uint16_t(~(e == 0 ? 0x2 : 0x10));
    }
    PT219(pc.ends, 2, pc.ends, o->pos.x, o->pos.y, o->angle);
    PT219(pc.handles, 6, pc.handles, o->pos.x, o->pos.y, o->angle);
    pc.mask = mask;
    return 1;
}

int SetObjectPossibleCuts(SCENE* scene, int32_t rank, unsigned alternative) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || alternative > 5) return 0;
    static const uint8_t kKinds[3] = {4, 2, 3};
    o->endCut[alternative / 3] = kKinds[alternative % 3];
    if (!ApplyObjectCuts(scene, rank, 1)) return 0;
    return SyncNeighbourCuts(scene, rank);
}

void UpdateObjectEndCuts(SCENE* scene, int rank, int withNeighbours) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return;
    const bool mitredLinear = o->kind == OBJTYPE_LINEAR && o->subKind == 1;
    if (!o->IsWithStdCuts()) {
        // A mitred linear piece comes here from its size edits only: without an update it
        // would keep the drawing of its former size.
        if (o->kind == OBJTYPE_PLANARTICLE || mitredLinear) orvex::UpdateObject(scene, rank, 0);
        return;
    }
    o->UpdateEndCutsFromChoices();
    if (o->kind == OBJTYPE_PLANARTICLE) {
        ApplyObjectCuts(scene, rank, 0);
        if (withNeighbours) SyncNeighbourCuts(scene, rank);
        return;
    }
    if (mitredLinear) {
        POINT3D rebuilt[5];
        int count = 0;
        o->BuildPathFromCuts(rebuilt, &count, 0, 0);
        int32_t n = 0;
        POINT3D* path = scene->UseObjectPath(rank, &n);
        if (path && count >= 4 && n >= 4)
            for (int i = 0; i < 4; ++i)
                path[i] = rebuilt[i];
        orvex::UpdateObject(scene, rank, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Cut by hand

int IsObjectWithManualCut(SCENE* scene, int32_t rank, int32_t tolerance) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || (o->kind != OBJTYPE_PLAN && o->kind != OBJTYPE_PLANARTICLE)) return 0;
    ScratchList outline(int(sizeof(POINT3D)));
    if (!GetObjectOutline3D(scene, rank, &outline, 0) || outline.count < 3) return 0;
    const double outer = std::fabs(
        POINT3D::Polygon_GetArea(static_cast<const POINT3D*>(outline.UseItems()), outline.count));
    int32_t n = 0;
    const POINT3D* path = scene->UseObjectPath(rank, &n);
    const double inner = path && n >= 3 ? std::fabs(POINT3D::Polygon_GetArea(path, n)) : 0.0;
    return outer - inner > double(tolerance) ? 1 : 0;
}

} // namespace orvex
