// Object paths: the edits of the path points an object keeps in its extra data (key 0, counted
// in 14-byte points), the outlines they come from and the points prepared for building (the
// plain reads are engine/model/scene/object_path_store.cpp).
#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/base/msg.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/vlist.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/polybool.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/object_outline.h"
#include "engine/model/view/scene_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Edits the path an object stores as points and derives plan and 3D points from it for building.
// SetObjectPathFromPoints is the centre: it gathers points in a scratch list, stores them, and may
// then refit and rebuild the object; clipping and applying a scene path go through it. Outlines
// work the other way, turning the object's own plan drawing or footprint into a stored path at its
// bottom altitude. Objects are addressed by rank, and record and path pointers are taken again
// after a store.
constexpr int kPathKey = 0;
// Flag word bit: the outline of a plan article is clipped by its cuts.
constexpr uint16_t kOutlineCutFlag = 0x0040;
// State bit: the path is taken from the plan footprint.
constexpr uint32_t kPathFromFootprint = 0x200;
constexpr int kAskHorizontal = 830;
constexpr int kCaptionQuestion = 215;
constexpr uint32_t kRebuildForPath = 0x80;

bool IsPlanArticle(int kind) {
    return kind == OBJTYPE_PLAN || kind == OBJTYPE_PLANARTICLE || kind == OBJTYPE_TILE;
}

// The altitudes are compared exactly with the first point's. An empty or one-point path counts as
// level, because the loop does not run.
bool IsLevel(const POINT3D* p, int n) {
    for (int i = 1; i < n; ++i)
        if (p[i].z != p[0].z) return false;
    return true;
}

bool Same(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}

// The caller must name the type the list was created with, since itemSize is not checked here. A
// list without an item pointer gives an empty vector.
template <class T> std::vector<T> ToVector(const LIST& list) {
    const T* p = static_cast<const T*>(list.UseItems());
    return p ? std::vector<T>(p, p + list.count) : std::vector<T>();
}

// The path's normal seen from its plan: asks whether a sloping path is to be laid level. The
// path is asked about whichever way it leans and whichever side its normal points to.
bool ShouldAskHorizontal(const POINT3D* p, int n) {
    // Fewer than three points define no plane, and a level path has nothing left to flatten.
    if (n < 3 || IsLevel(p, n)) return false;
    POINT3DD normal{};
    if (!POINT3D::Polygon_GetNormal(p, n, &normal)) return false;
    // Length of the normal's horizontal part. When it is almost zero the path is already flat in
    // effect, and the division below must not be reached.
    const double plan = std::hypot(normal.x, normal.y);
    if (plan <= 1e-6) return false;
    // The ratio is zero for an upright path, which is therefore not asked about. A normal of (0,
    // 0.6, 0.8) gives 1.33 and asks; (1, 0, 0.04) gives 0.04 and does not.
    return std::fabs(normal.z) / plan > 0.05;
}
} // namespace

namespace orvex {

// The stored points are changed in place. Nothing here rebuilds or invalidates the object.
void TransformObjectPath(SCENE* scene, int rank, const TRANSFORM3D* transform) {
    if (!transform) return;
    int32_t n = 0;
    if (POINT3D* points = scene->UseObjectPath(rank, &n))
        POINT3D::Tab_ApplyTransform(points, n, transform);
}

int GetObjectPathFromCuts(const SCENE* scene, int rank, int elevation, LIST* list) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || !list || list->itemSize != int(sizeof(POINT3D))) return 0;
    POINT3D points[8] = {};
    int n = 0;
    o->BuildPathFromCuts(points, &n, elevation, scene->store3D.elevation.h);
    if (n <= 0) return 0;
    // The count is capped at the size of the local array, so the copy cannot read beyond it.
    return list->AddItems(points, std::min(n, 8)) ? 1 : 0;
}

// Sources are tried in turn: the caller's points, the scene path with its holes, that path alone,
// then the object's cuts for the three kinds that allow it. With no points from any of them it
// returns 0 and stores nothing.
int SetObjectPathFromPoints(SCENE* scene, int rank, LIST* points, int32_t path) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    // Asked before the store, because afterwards the object would have a path in any case. An
    // object getting its first path, walls apart, is not rebuilt here; AddObjectAt, for one,
    // builds it after the insertion.
    const bool hadPath = scene->HasObjectExtraData(rank, kPathKey) != 0;
    const bool rebuild = o->kind == OBJTYPE_WALL || hadPath;
    if (hadPath) scene->InvalidateObject(rank);

    // The points are worked on aside: the scene's paths and extra data may move meanwhile.
    ScratchList work(int(sizeof(POINT3D)));
    if (points && points->count > 0) {
        // The items are read as POINT3D, so a list with another item size is refused.
        if (points->itemSize != int(sizeof(POINT3D)) ||
            !work.AddItems(points->UseItems(), points->count))
            return 0;
    } else {
        scene->GetPathWithHoles(path, &work);
        int32_t n = 0;
        const POINT3D* alone = work.count == 0 ? scene->UsePath(path, &n) : nullptr;
        if (alone && n > 0 && !work.AddItems(alone, n)) return 0;
        if (work.count == 0 &&
            (o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR || o->kind == OBJTYPE_TILE))
            GetObjectPathFromCuts(scene, rank, scene->viewMode == 1, &work);
    }
    if (work.count <= 0) return 0;
    POINT3D* p = static_cast<POINT3D*>(work.UseItems());
    const int n = work.count;

    // Only the plan view asks. On yes, altitudes such as 0, 100 and 200 all become 0, the first
    // point's.
    if (scene->viewMode == 0 && ShouldAskHorizontal(p, n) &&
        MSG_YesNo(0, kCaptionQuestion, nullptr, kAskHorizontal, nullptr) == orvex::kIdYes)
        for (int i = 1; i < n; ++i)
            p[i].z = p[0].z;

    if (!scene->SetObjectExtraData(rank, kPathKey, p, n)) return 0;

    o = scene->UseObject(rank);
    int32_t stored = 0;
    POINT3D* kept = scene->UseObjectPath(rank, &stored);
    // The orientation for the elevation is applied to the stored copy, not to the work list.
    if ((o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_TILE) && scene->viewMode == 1 && kept)
        scene->store3D.elevation.OrientPointsForElevation(stored, kept);
    if (o->kind == OBJTYPE_LINEARDIMENSION) scene->FitObjectToPathSegment(rank);
    // The wall that the elevation is seen from takes its height from the drawn points: with a
    // highest point at 2700 and a bottom at 200, size.z and wallHeight become 2500. A path taken
    // from the scene does not resize it.
    if (o->kind == OBJTYPE_WALL && scene->viewMode == 1 && o->id == scene->elevationFromId &&
        points && points->count > 0 && kept) {
        int32_t top = kept[0].z;
        for (int32_t i = 1; i < stored; ++i)
            top = std::max(top, int32_t{kept[i].z});
        int32_t bottom = 0;
        o->GetTopBottom(nullptr, &bottom);
        o->size.z = top - bottom;
        o->wallHeight = o->size.z;
        // The view was derived from this wall, so it is set again after the height changed.
        SetElevationViewFromObject(scene, rank, 0);
    }
    if (rebuild && orvex::UpdateObject(scene, rank, kRebuildForPath) < 0) return 0;
    return 1;
}

// A count of zero is accepted with null points and stands for an empty path.
int SetObjectPathIfChanged(SCENE* scene, int rank, const POINT3D* points, int count, int force) {
    if (!scene->UseObject(rank) || count < 0 || (count > 0 && !points)) return 0;
    int32_t n = 0;
    const POINT3D* old = scene->UseObjectPath(rank, &n);
    // The counts are compared first, so memcmp only reads the old points when there are as many as
    // new ones. The comparison is bytewise: a difference in any field of a point is a change.
    const bool changed =
        n != count || (count > 0 && std::memcmp(old, points, size_t(count) * sizeof(POINT3D)));
    if (changed && !scene->SetObjectExtraData(rank, kPathKey, points, count)) return 0;
    // Fitting is done even when the points are the same; only the rebuild depends on changed or
    // force.
    scene->FitObjectToPathSegment(rank);
    if ((changed || force) && orvex::UpdateObject(scene, rank, kRebuildForPath) < 0) return 0;
    return 1;
}

// An object without a path has nothing to clip and returns 1. Otherwise the returned value is that
// of the polygon operation, not of the store that follows.
int ClipObjectPath(SCENE* scene, int rank, const POINT2D* polygon, int count) {
    int32_t n = 0;
    const POINT3D* p = scene->UseObjectPath(rank, &n);
    if (!p) return 1;
    if (!polygon || count <= 0) return 0;
    std::vector<POINT2D> plan(static_cast<size_t>(n));
    POINT3D::Tab_ToPoint2D(p, n, plan.data());
    // The clipping is done in plan, so every point of the new path takes the altitude of the old
    // path's first point.
    const int32_t z = p[0].z;
    ScratchRings rings;
    const int result = POINT2D::Polygon_Boolean(plan.data(), n, polygon, count, &rings,
                                                kPolyIntersection | kPolyOneRing | kPolyCloseRings);
    int32_t m = 0;
    const POINT2D* ring =
        rings.clusters.count > 0 ? static_cast<const POINT2D*>(rings.UseCluster(0, &m)) : nullptr;
    // An empty intersection leaves the stored path as it was.
    if (ring && m > 0) {
        ScratchList points(int(sizeof(POINT3D)));
        std::vector<POINT3D> flat(static_cast<size_t>(m));
        POINT3D::Tab_FromPoint2D(flat.data(), m, ring, z);
        if (!points.AddItems(flat.data(), m)) return 0;
        // The list is not empty, so the path number is not consulted and -1 serves.
        SetObjectPathFromPoints(scene, rank, &points, -1);
    }
    return result;
}

int ApplyPathToObject(SCENE* scene, int rank, int32_t path) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    // In the elevation seen from this very object the caller's path is ignored in favour of the
    // largest one; elsewhere the outermost path for the given one is used.
    const int32_t chosen = scene->viewMode == 1 && o->id == scene->elevationFromId
                               ? scene->GetLargestPath()
                               : scene->GetOutermostPath(path);
    if (o->kind != OBJTYPE_TILE) return SetObjectPathFromPoints(scene, rank, nullptr, chosen);
    // A tiled surface is put again: without a path to put it along, nothing is removed.
    int32_t pathPoints = 0;
    if (chosen < 0 || !scene->UsePath(chosen, &pathPoints) || pathPoints < 3) return 0;
    // The record is copied out first, as o points into the object list that the new placement adds
    // to.
    OBJECT copy;
    std::memcpy(&copy, o, sizeof copy);
    LSLONG same;
    same.Create(kLsLongStep, int(sizeof(int32_t)));
    // Every object found with the same path data is marked deleted, since the surface is laid anew
    // as a whole.
    const int found = scene->FindObjectsWithSameExtraData(rank, kPathKey, 1, &same);
    if (found) MarkObjectsDeletedFromList(scene, &same);
    same.Destroy();
    if (!found) return 0;
    copy.state &= ~uint32_t(0x11);
    // Flag 1 lays the article along the chosen path. The call returns how many objects were added,
    // so zero means failure.
    return PutCatalogObject(scene, &copy, -1, chosen, 1) > 0 ? 1 : 0;
}

// An object without a path returns 1 and leaves both lists untouched. Otherwise arcs are expanded,
// d holds the plan points and e the 3D points, and the kind decides how each is closed, turned and
// flattened before both are appended.
int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D, LIST* points3D) {
    const OBJECT* o = scene->UseObject(rank);
    int32_t stored = 0;
    const POINT3D* path = scene->UseObjectPath(rank, &stored);
    if (!o || !path) return 1;
    if (!points2D || !points3D || points2D->itemSize != int(sizeof(POINT2D)) ||
        points3D->itemSize != int(sizeof(POINT3D)))
        return 0;

    ScratchList expanded(int(sizeof(POINT3D)));
    if (!POINT3D::Path_ExpandArcs(path, stored, &expanded, 0, -1)) return 0;
    std::vector<POINT3D> e = ToVector<POINT3D>(expanded);
    std::vector<POINT2D> d(e.size());
    POINT3D::Tab_ToPoint2D(e.data(), int(e.size()), d.data());
    const bool level = IsLevel(e.data(), int(e.size()));

    if (IsPlanArticle(o->kind)) {
        // A plan article's ring must end on its first point: four distinct corners become five
        // points.
        if (d.size() > 3 && !Same(d.front(), d.back())) {
            d.push_back(d.front());
            e.push_back(e.front());
        }
        if (d.size() > 2 && !POINT2D::Polygon_IsClockwise(d.data(), int(d.size()))) {
            // A sloping path keeps its 3D order while its plan order is turned, so d and e cannot
            // be paired by index after this.
            std::reverse(d.begin(), d.end());
            if (level) std::reverse(e.begin(), e.end());
        }
    }

    if (o->kind == OBJTYPE_PLANARTICLE) {
        ScratchRings rings;
        if (!POINT2D_SplitRings(&rings, d.data(), int(d.size()))) return 0;
        int32_t m = 0;
        const POINT2D* first = rings.clusters.count > 0
                                   ? static_cast<const POINT2D*>(rings.UseCluster(0, &m))
                                   : nullptr;
        std::vector<POINT2D> ring(first, first + (first ? m : 0));
        // The closing point is dropped so that the cuts and the rotation below work on distinct
        // points. It is added back once the starting edge is known.
        if (ring.size() > 1 && Same(ring.front(), ring.back())) ring.pop_back();
        if ((o->blockFlags & kOutlineCutFlag) && !ring.empty()) {
            ScratchList cut(int(sizeof(POINT2D)));
            if (!cut.AddItems(ring.data(), int(ring.size()))) return 0;
            ApplyCutsToOutline(scene, rank, &cut);
            ScratchRings cutRings;
            if (!POINT2D_SplitRings(&cutRings, static_cast<POINT2D*>(cut.UseItems()), cut.count))
                return 0;
            int32_t k = 0;
            const POINT2D* c = cutRings.clusters.count > 0
                                   ? static_cast<const POINT2D*>(cutRings.UseCluster(0, &k))
                                   : nullptr;
            ring.assign(c, c + (c ? k : 0));
            if (ring.size() > 1 && Same(ring.front(), ring.back())) ring.pop_back();
        }
        if (!ring.empty()) {
            const double angle = o->angle - (o->subKind == 2 ? M_PI / 4 : 0.0);
            const int start =
                POINT2D::Polygon_GetEdgeNearestAngle(ring.data(), int(ring.size()), angle);
            // The edge nearest the object's angle comes first. Ring A B C D with start 2 becomes C
            // D A B, then is closed as C D A B C.
            if (start > 0) std::rotate(ring.begin(), ring.begin() + start, ring.end());
            ring.push_back(ring.front());
        }
        // The first ring goes back in front of the others.
        ScratchRings joined;
        if (!ring.empty() && !joined.AddCluster(ring.data(), int(ring.size()))) return 0;
        for (int r = 1; r < rings.clusters.count; ++r) {
            int32_t k = 0;
            const void* other = rings.UseCluster(r, &k);
            if (other && k > 0 && !joined.AddCluster(other, k)) return 0;
        }
        // The first call, without a buffer, only returns the number of points; the second fills
        // the array sized from it.
        d.assign(size_t(POINT2D_JoinRings(&joined, nullptr)), POINT2D{});
        if (!d.empty()) POINT2D_JoinRings(&joined, d.data());
        // The 3D points are rebuilt from the joined rings, so here both lists match by index and
        // lie at z.
        e.assign(d.size(), POINT3D{});
        POINT3D::Tab_FromPoint2D(e.data(), int(d.size()), d.data(), z);
    } else if (e.size() < 3 || level) {
        for (POINT3D& p : e)
            p.z = z;
    }

    double facing = 0;
    if (o->kind == OBJTYPE_PLAN && POINT3D::Polygon_IsVertical(e.data(), int(e.size()), &facing)) {
        POINT3DD normal{};
        POINT3D::Polygon_GetNormal(e.data(), int(e.size()), &normal);
        int32_t xmin = d[0].x, xmax = d[0].x, ymin = d[0].y, ymax = d[0].y;
        for (const POINT2D& q : d) {
            xmin = std::min(xmin, int32_t{q.x});
            xmax = std::max(xmax, int32_t{q.x});
            ymin = std::min(ymin, int32_t{q.y});
            ymax = std::max(ymax, int32_t{q.y});
        }
        // The plan of an upright path is a line, so the diagonal of its extents is its length: 300
        // by 400 gives 500.
        const int32_t w =
            int32_t(std::lround(std::hypot(double(xmax) - xmin, double(ymax) - ymin)));
        const int32_t x = normal.y > 0 ? xmax : xmin;
        const int32_t y = normal.x > 0 ? ymin : ymax;
        // Only the plan points become this rectangle, as wide as the path and as deep as the
        // object is high. The 3D points stay upright.
        d.assign(4, POINT2D{});
        POINT2D::Tab_SetRotatedRect(d.data(), x, y, w, o->ObjectToSceneUnit(o->size.z), 0, 0,
                                    facing);
    }

    if (!d.empty() && !points2D->AddItems(d.data(), int(d.size()))) return 0;
    if (!e.empty() && !points3D->AddItems(e.data(), int(e.size()))) return 0;
    return 1;
}

int GetObjectOutline3D(SCENE* scene, int rank, LIST* list, int footprint) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !list || list->itemSize != int(sizeof(POINT3D))) return 0;
    ScratchList plan(int(sizeof(POINT2D)));
    const int built = footprint ? o->AddFootprintToList(&plan)
                                : GetObjectOutline2D(scene, o, o->drawing2D, &plan);
    if (!built || plan.count <= 0) return 0;
    int32_t bottom = 0;
    o->GetTopBottom(nullptr, &bottom);
    std::vector<POINT3D> points(static_cast<size_t>(plan.count));
    POINT3D::Tab_FromPoint2D(points.data(), plan.count, static_cast<POINT2D*>(plan.UseItems()),
                             bottom);
    return list->AddItems(points.data(), plan.count) ? 1 : 0;
}

int SetObjectPathFromOutline(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    const bool footprint = (o->state & kPathFromFootprint) != 0;
    ScratchList outline(int(sizeof(POINT3D)));
    // A drawing that gives no outline leaves the object its plain rectangle.
    if (!GetObjectOutline3D(scene, rank, &outline, footprint) || outline.count <= 0) {
        ScratchList plan(int(sizeof(POINT2D)));
        if (!GetObjectOutline2D(scene, o, -1, &plan) || plan.count <= 0) return 0;
        int32_t bottom = 0;
        o->GetTopBottom(nullptr, &bottom);
        std::vector<POINT3D> points(static_cast<size_t>(plan.count));
        POINT3D::Tab_FromPoint2D(points.data(), plan.count, static_cast<POINT2D*>(plan.UseItems()),
                                 bottom);
        if (!outline.AddItems(points.data(), plan.count)) return 0;
    }
    const int n = outline.count;
    if (!scene->SetObjectExtraData(rank, kPathKey, outline.UseItems(), n)) return 0;
    o = scene->UseObject(rank);
    if (o->kind == OBJTYPE_PLANARTICLE && o->subKind == 2 && !footprint && n > 2) {
        // The middle point of the outline, such as index 3 of 7, gives the two front cuts in local
        // coordinates. They mirror each other about the diagonal: local (600, 900) gives (600,
        // 900) and (900, 600).
        const POINT3D* p = static_cast<const POINT3D*>(outline.UseItem((n - 1) / 2));
        const POINT2D middle{p->x, p->y};
        POINT2D local{};
        o->SceneToLocalPoints2D(&middle, 1, &local);
        o->frontCut[0] = POINT2D{local.x, local.y};
        o->frontCut[1] = POINT2D{local.y, local.x};
    }
    return 1;
}

} // namespace orvex
