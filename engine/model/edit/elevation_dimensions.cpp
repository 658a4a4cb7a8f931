// The elevation's automatic dimensions: the chains on the four sides of the elevation of a wall,
// segment runs from the dimension marks of what stands against it (and the boxes of what has
// none) and point runs from its reference points, measured from inside the room.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/auto_dimensions_internal.h"
#include "engine/model/edit/elevation_dimensions.h"
#include "engine/model/edit/selection_dimensions.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/scene/wall_facing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace orvex::auto_dimensions;

namespace {

constexpr int kRunsPerSide = 5;

// Automatic dimension type by side (bottom, left, top, right): a run of segments, a run of
// reference points.
constexpr int kSegmentRunType[4] = {3, 2, 1, 4};
constexpr int kPointRunType[4] = {8, 7, 6, 9};

// The sides of an elevation's chains, as the point gathering numbers them.
constexpr int kBottomSide = 0, kTopSide = 2;

} // namespace

namespace orvex {

int ElevationPosToPoint3D(const SCENE* scene, POINT3D* out, int x, int height) {
    if (!out) return 0;
    const OBSERVER& camera = scene->store3D.elevation;
    const double h = camera.h;
    POINT2D p{int32_t(std::lround(double(x) * std::cos(h))),
              int32_t(std::lround(double(x) * std::sin(h)))};
    camera.ElevationProjectPoint2DOn(&p);
    *out = Point(p.x, p.y, height);
    return 1;
}

int AddDimensionPoint(SCENE* scene, VLIST* list, int cluster, int x, int height) {
    if (!list) return 0;
    POINT3D p;
    ElevationPosToPoint3D(scene, &p, x, height);
    return list->AddItemUnicInCluster(&p, cluster);
}

} // namespace orvex

namespace {

// The stretch of the elevation's width that a wall laid the other way round shows of the room:
// its frame stands on the wall's outer face, from corner to corner outside, but seen from the
// room the wall runs between the inside corners, and its chains start and end there. Left and
// right in the frame's measures; false when the elevation is of no such wall.
bool InsideFaceOfElevation(SCENE* scene, int32_t* left, int32_t* right) {
    const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
    if (!from || from->kind != OBJTYPE_WALL) return false;
    const int rank = scene->GetObjectRankFromId(scene->elevationFromId);
    if (!orvex::RoomBehindWall(scene, rank)) return false;
    double a = 0, b = 0;
    if (!orvex::WallOtherFaceSpan(scene, rank, &a, &b)) return false;
    POINT3D start;
    double angle = 0;
    scene->UseObject(rank)->GetPutPos(0, &start, &angle);
    // A plan point's abscissa along the frame's near edge, in the frame's measures.
    const OBSERVER& camera = scene->store3D.elevation;
    const double ex = double(camera.frame[1].x) - camera.frame[0].x,
                 ey = double(camera.frame[1].y) - camera.frame[0].y;
    const double length2 = ex * ex + ey * ey;
    if (length2 < 1) return false;
    auto abscissa = [&](double along) {
        const double px = start.x + std::cos(angle) * along - camera.frame[0].x;
        const double py = start.y + std::sin(angle) * along - camera.frame[0].y;
        const double t = (px * ex + py * ey) / length2;
        return double(camera.frameCam[0].x) +
               t * (double(camera.frameCam[1].x) - camera.frameCam[0].x);
    };
    const ElevationFrame frame(camera);
    const double x0 = abscissa(a), x1 = abscissa(b);
    const int32_t l = geom::Clamp32(std::llround(std::min(x0, x1)));
    const int32_t r = geom::Clamp32(std::llround(std::max(x0, x1)));
    // Within the frame, and a stretch of it: anything else is no inside face of this view.
    if (l < frame.L || r > frame.R || r <= l) return false;
    *left = l;
    *right = r;
    return true;
}

} // namespace

namespace {

// What stands against the wall an elevation shows and carries no dimension marks of its own (an
// appliance, a window, a worktop), measured by the box it is drawn in: its width on the chain
// along the floor or overhead, its bottom and top on the side chains (a worktop: its top).
// The items are in the view's axes about the frame's centre, as the marks are.
void UnmarkedFeatures(SCENE* scene, const std::vector<int>& ranks, LIST* segments,
                      LIST* vertical) {
    const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
    if (!from || from->kind != OBJTYPE_WALL || ranks.empty()) return;
    const int wall = scene->GetObjectRankFromId(scene->elevationFromId);
    OBJECTZONE zone;
    if (!orvex::WallFrontZone(scene, wall, &zone, scene->coteTextSize + 2 * scene->coteSymbolSize)) return;
    const int32_t wallOrder = from->order;
    const double wallAngle = from->angle;
    // The segments the marked objects give, by half of the view (below and above its middle).
    const std::vector<COTEITEM> marked = [&] {
        std::vector<COTEITEM> out(size_t(segments->count));
        for (int i = 0; i < segments->count; ++i)
            std::memcpy(&out[size_t(i)], segments->UseItem(i), sizeof(COTEITEM));
        return out;
    }();
    auto overlapsMarked = [&](int32_t x0, int32_t x1, bool low) {
        for (const COTEITEM& c : marked) {
            if (c.a.y != c.b.y || (c.a.y <= 0) != low) continue;
            // Copies: std::min takes the packed points' fields by reference.
            const int32_t ax = c.a.x, bx = c.b.x;
            const int32_t lo = std::min(ax, bx), hi = std::max(ax, bx);
            if (std::min(hi, x1) - std::max(lo, x0) > 1) return true;
        }
        return false;
    };
    auto add = [](LIST* list, const COTEITEM& item) { list->AddItem(&item); };
    for (const int r : ranks) {
        const OBJECT* o = scene->UseObject(r);
        const int kind = o->kind;
        // Of the openings, the windows: a door's span on the floor is the plan's to give.
        const bool opening = kind == OBJTYPE_WINDOW && o->host == wallOrder;
        const bool standing = kind == OBJTYPE_STANDARD || kind == OBJTYPE_PLANARTICLE;
        if (!opening && !(standing && scene->IsObjectInZones(r, &zone, 1))) continue;
        // Seen from the front: turned along the wall (either way), not across it.
        if (!opening && std::fabs(std::sin(double(o->angle) - wallAngle)) > 0.02) continue;
        RECT2D box;
        if (!scene->store3D.GetEntries3DRect2D(r, 1, &box, 0, 0)) continue;
        if (box.xmax - box.xmin < 2 || box.ymax - box.ymin < 2) continue;
        COTEITEM item{};
        item.owner = r;
        if (kind == OBJTYPE_PLANARTICLE) {
            // A worktop: the height of its top at either end.
            item.a = Point(box.xmin, box.ymax, 0);
            add(vertical, item);
            item.a = Point(box.xmax, box.ymax, 0);
            add(vertical, item);
            continue;
        }
        // Its width on the chain of the half it mostly stands in, unless something marked
        // there already measures that stretch (a sink set into its unit, an oven in its
        // column, a hood under a wall unit); its bottom and top on the side chains.
        const bool low = int64_t(box.ymin) + box.ymax <= 0;
        if (overlapsMarked(box.xmin, box.xmax, low)) continue;
        const int32_t y = low ? box.ymin : box.ymax;
        item.a = Point(box.xmin, y, 0);
        item.b = Point(box.xmax, y, 0);
        add(segments, item);
        for (const int32_t height : {box.ymin, box.ymax}) {
            item.a = Point(box.xmin, height, 0);
            item.b = POINT3D{};
            add(vertical, item);
            item.a = Point(box.xmax, height, 0);
            add(vertical, item);
        }
    }
}

} // namespace

namespace orvex {

int GetElevationDimensionPoints(SCENE* scene, int mask, VLIST* points, LIST* flags) {
    if (!points || !flags) return 0;
    const ElevationFrame frame(scene->store3D.elevation);
    int32_t L = frame.L, R = frame.R;
    const int32_t B = frame.B, T = frame.T;
    const int32_t cx = frame.cx, cy = frame.cy;
    // Measured from inside the room, whichever way round the walls were laid.
    InsideFaceOfElevation(scene, &L, &R);

    // The features of the elevation come as points of the view about the frame's centre
    // (x along the view, y up); moved by the centre they are in the frame's measures.
    CoteList segmentList, horizontalList, verticalList;
    VIEWQUERIES& views = ViewQueries();
    std::vector<int> unmarked;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (Excluded(o)) continue;
        int count = 0;
        views.GetEntry3DCotePoints(&scene->store3D, r, 1, nullptr, &segmentList.list,
                                   &horizontalList.list, &verticalList.list, &count);
        if (count == 0) unmarked.push_back(r);
    }
    UnmarkedFeatures(scene, unmarked, &segmentList.list, &verticalList.list);
    auto moved = [&](const CoteList& l) {
        std::vector<COTEITEM> items = l.Items();
        for (COTEITEM& c : items) {
            c.a.x += cx;
            c.a.y += cy;
            c.b.x += cx;
            c.b.y += cy;
        }
        return items;
    };
    const std::vector<COTEITEM> segments = moved(segmentList);
    const std::vector<COTEITEM> horizontal = moved(horizontalList);
    const std::vector<COTEITEM> vertical = moved(verticalList);
    if (segments.empty() && horizontal.empty() && vertical.empty()) return 0;

    // A mask that no object carries filters nothing.
    bool filter = false;
    for (int r = 0; mask && r < scene->GetObjectNb() && !filter; ++r)
        filter = (scene->UseObject(r)->state & uint32_t(mask)) != 0;
    auto inMask = [&](int owner) {
        const OBJECT* o = owner >= 0 ? scene->UseObject(owner) : nullptr;
        return o && (o->state & uint32_t(mask));
    };
    auto isReversed = [&](int owner) {
        const OBJECT* o = owner >= 0 ? scene->UseObject(owner) : nullptr;
        return o && (o->state & kObjReversed);
    };
    const POINT2D startCorner[4] = {{L, B}, {L, B}, {L, T}, {R, B}};
    const POINT2D endCorner[4] = {{R, B}, {L, T}, {R, T}, {R, T}};
    const POINT2D pointStart[4] = {{L, B}, {L, B}, {L, B}, {R, B}};
    const POINT2D pointEnd[4] = {{R, B}, {L, T}, {R, B}, {R, T}};

    int runs = 0;
    for (int side = 0; side < 4; ++side) {
        const bool horizontalSide = side == 0 || side == 2;
        auto along = [&](const POINT3D& p) { return horizontalSide ? p.x : p.y; };

        // Segment runs.
        std::vector<COTEITEM> left;
        for (COTEITEM c : segments) {
            const bool runsAlong = horizontalSide ? c.a.y == c.b.y : c.a.x == c.b.x;
            if (!runsAlong) continue;
            bool inHalf = false;
            switch (side) {
            case 0:
                inHalf = c.a.y <= cy;
                break;
            case 1:
                inHalf = c.a.x <= cx;
                break;
            case 2:
                inHalf = c.a.y > cy;
                break;
            default:
                inHalf = c.a.x > cx;
                break;
            }
            if (!inHalf) continue;
            if (along(c.b) < along(c.a)) std::swap(c.a, c.b);
            left.push_back(c);
        }
        std::stable_sort(left.begin(), left.end(), [&](const COTEITEM& a, const COTEITEM& b) {
            return along(a.a) < along(b.a);
        });
        while (!left.empty()) {
            if (!points[side].NewCluster(0)) return runs;
            const int cluster = points[side].clusters.count - 1;
            const int32_t one = 1;
            flags[side].AddItem(&one);
            ++runs;
            if (filter)
                left.erase(std::remove_if(left.begin(), left.end(),
                                          [&](const COTEITEM& c) { return !inMask(c.owner); }),
                           left.end());
            if (left.empty()) break; // the run stays empty and is the side's last
            AddDimensionPoint(scene, &points[side], cluster, startCorner[side].x,
                              startCorner[side].y);
            // The segments that overlap one taken stay for the next run, further out.
            int32_t end = 0;
            bool first = true;
            for (size_t i = 0; i < left.size();) {
                // Lined up with the end reached, within a unit's marks' few millimetres.
                if (first || along(left[i].a) >= end - kLinedUp) {
                    AddDimensionPoint(scene, &points[side], cluster, left[i].a.x, left[i].a.y);
                    AddDimensionPoint(scene, &points[side], cluster, left[i].b.x, left[i].b.y);
                    end = along(left[i].b);
                    first = false;
                    left.erase(left.begin() + long(i));
                } else {
                    ++i;
                }
            }
            AddDimensionPoint(scene, &points[side], cluster, endCorner[side].x, endCorner[side].y);
        }

        // Point run.
        const std::vector<COTEITEM>& source = horizontalSide ? horizontal : vertical;
        std::vector<COTEITEM> chosen;
        for (const COTEITEM& c : source) {
            const OBJECT* owner = c.owner >= 0 ? scene->UseObject(c.owner) : nullptr;
            bool take = false;
            if (side == 0)
                take = isReversed(c.owner);
            else if (side == 2)
                take = !isReversed(c.owner);
            else if (owner && owner->kind == OBJTYPE_TECHNICALSYMBOL && !(owner->putFlags & 0x100))
                take = side == 1 ? isReversed(c.owner) : !isReversed(c.owner);
            else
                take = side == 1 ? c.a.x <= cx : c.a.x > cx;
            if (take) chosen.push_back(c);
        }
        if (chosen.empty()) continue;
        std::stable_sort(chosen.begin(), chosen.end(), [&](const COTEITEM& a, const COTEITEM& b) {
            return along(a.a) < along(b.a);
        });
        // The top side's reference points are read from below: their run goes on the bottom.
        const int list = side == 2 ? 0 : side;
        if (!points[list].NewCluster(0)) return runs;
        const int cluster = points[list].clusters.count - 1;
        const int32_t zero = 0;
        flags[list].AddItem(&zero);
        ++runs;
        if (filter)
            chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                        [&](const COTEITEM& c) { return !inMask(c.owner); }),
                         chosen.end());
        if (chosen.empty()) continue;
        AddDimensionPoint(scene, &points[list], cluster, pointStart[side].x, pointStart[side].y);
        for (const COTEITEM& c : chosen)
            AddDimensionPoint(scene, &points[list], cluster, c.a.x, c.a.y);
        AddDimensionPoint(scene, &points[list], cluster, pointEnd[side].x, pointEnd[side].y);
        if (side == 2) points[list].ReverseCluster(cluster);
    }
    return runs;
}

int UpdateElevationDimensions(SCENE* scene, int mask, int keepRemoved) {
    VLIST points[4];
    LIST flags[4];
    CreatePointLists(points, 4);
    for (LIST& f : flags)
        f.Create(4, int(sizeof(int32_t)));
    const int runs = GetElevationDimensionPoints(scene, mask, points, flags);
    // Wall units over base units of exactly the same widths give a top chain that says what
    // the bottom one does: it is not drawn a second time (made none, or the one made before
    // hidden).
    auto repeatsBottomRun = [&](const std::vector<POINT3D>& top) {
        for (int run = 0; run < flags[kBottomSide].count; ++run) {
            int32_t flag = 0;
            std::memcpy(&flag, flags[kBottomSide].UseItem(run), sizeof flag);
            if (flag && RepeatsChain(top, ClusterPoints(&points[kBottomSide], run), kSamePlace))
                return true;
        }
        return false;
    };
    int calls = 0;
    if (runs > 0) {
        const OBJECT* from = scene->UseObjectFromId(scene->elevationFromId);
        const int owner = from ? scene->GetObjectRankFromId(scene->elevationFromId) : -1;
        for (int side = 0; owner >= 0 && side < 4; ++side) {
            for (int run = 0; run < kRunsPerSide; ++run) {
                int type = -1;
                std::vector<POINT3D> pts;
                if (run < flags[side].count) {
                    int32_t flag = 0;
                    std::memcpy(&flag, flags[side].UseItem(run), sizeof flag);
                    type = flag ? kSegmentRunType[side] : kPointRunType[side];
                    pts = ClusterPoints(&points[side], run);
                    if (flag && side == kTopSide && repeatsBottomRun(pts)) pts.clear();
                }
                SetAutomaticDimension(scene, type, side, owner, run + 1, pts.data(),
                                      int(pts.size()), keepRemoved);
                ++calls;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        points[i].Destroy();
        flags[i].Destroy();
    }
    if (runs <= 0) return CotePlanSelection(scene, mask);
    return calls;
}

} // namespace orvex
