// Plan geometry of objects for contacts and automatic altitude: plan outlines, ends and sync
// points, what lies over or under an object, what it touches, how far it must be pushed to stop
// overlapping its neighbours and to clear an acute wall corner.
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/geomath.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/scene/scene2d_read.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/scene/plan_bounds_index.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kContactExcluded = 0x41a6000; // also hidden by layer or view
constexpr uint32_t kOverlapExcluded = 0x41a4000;
constexpr uint32_t kObj2PartlyAbsent = 0x400;
constexpr uint16_t kBlock2IgnoredByPlacing = 0x4000;
constexpr uint16_t kBlock2CrashKeepsY = 0x0004;
constexpr uint16_t kBlock2CrashKeepsX = 0x0008;
constexpr uint16_t kCompStandAlone = 0x1;  // shown and picked on its own
constexpr uint16_t kCompPlacedAlone = 0x2; // placed on its own
constexpr double kNoDistance = 2147483647.0;

// A LIST of fixed items freed at the end of the scope.
template <class T> struct ScratchList : LIST {
    explicit ScratchList(int step = 16) { Create(step, int(sizeof(T))); }
    ~ScratchList() { Destroy(); }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    T* At(int i) const { return static_cast<T*>(UseItem(i)); }
};

bool g_boundsFirst = true;

// The bounds of a ring's points.
RECT2D RingBounds(const std::vector<POINT2D>& ring) {
    RECT2D r{};
    r.SetFromPoints(ring.data(), int(ring.size()));
    return r;
}

// Whether the object's plan outline may meet a probe of those bounds: false only when the
// points the plan store gives for that outline all lie apart from them (or there are none), so
// that a search passes over the object without building its outline. The production queries
// only: a test's stand-in gives outlines of its own.
bool OutlineMayMeet(SCENE* s, int rank, const RECT2D& probe) {
    if (!g_boundsFirst || &ViewQueries() != &ProductionViewQueries()) return true;
    RECT2D r{};
    if (!SCENE2D_GetEntriesOutlineBounds(&s->store2D, rank, 1, 1, &r)) return false;
    return r.xmax >= probe.xmin && r.xmin <= probe.xmax && r.ymax >= probe.ymin &&
           r.ymin <= probe.ymax;
}

std::vector<int32_t> EveryRank(const SCENE* s) {
    std::vector<int32_t> ranks(size_t(std::max(s->GetObjectNb(), 0)));
    for (size_t i = 0; i < ranks.size(); ++i)
        ranks[i] = int32_t(i);
    return ranks;
}

// The ranks a search with the probe looks at, ascending: with the production queries and the
// bounds read first, those the scene's index finds meeting the probe (no other can pass the
// search's test of those bounds); else every object.
std::vector<int32_t> SearchRanks(SCENE* s, const RECT2D& probe,
                                 orvex::PlanBounds which = orvex::PlanBounds::Outline) {
    std::vector<int32_t> ranks;
    const int n = s->GetObjectNb();
    if (g_boundsFirst && &ViewQueries() == &ProductionViewQueries() &&
        orvex::PlanBoundsMeeting(s, probe, &ranks, which)) {
        while (!ranks.empty() && ranks.back() >= n)
            ranks.pop_back();
        return ranks;
    }
    return EveryRank(s);
}

bool IsHostedOpening(const SCENE* s, const OBJECT* o) {
    return o->kind >= OBJTYPE_DOOR && o->kind <= OBJTYPE_RECESS && s->UseObjectHost(o);
}

// A worktop piece laid along the units: the worktops are laid again after every change, so a
// piece reaching past the run's end (its side overhang) must not push away the next unit put
// there, and a unit put under it must not be pushed off.
bool IsLaidWorktop(const OBJECT* o) {
    return o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjAlongPath);
}

bool IsCataloguedOrWall(const OBJECT* o) {
    return (o->state & kObjCatalogued) || o->kind == OBJTYPE_WALL;
}

// The objects that never take part in contacts and overlaps: excluded by state, absent,
// hosted openings, technical symbols, objects placing ignores and constituents that are not
// placed on their own.
bool IsCommonlyExcluded(const SCENE* s, const OBJECT* o, uint32_t stateMask) {
    if (o->state & stateMask) return true;
    if (o->flags2 & (kObj2Absent | kObj2AbsentUnder | kObj2PartlyAbsent)) return true;
    if (IsHostedOpening(s, o)) return true;
    if (o->kind == OBJTYPE_TECHNICALSYMBOL) return true;
    if (o->blockFlags2 & kBlock2IgnoredByPlacing) return true;
    if ((o->state & kObjComponent) && !(o->compFlags & kCompPlacedAlone)) return true;
    return false;
}

// The objects a search skips: those of the mask and their dependants carry the temporary mark
// while it runs, and each loses it as the search meets it, so that none is left marked. When
// the mask holds the temporary mark itself the marks are the caller's: they are only read.
class SkipMarks {
  public:
    SkipMarks(SCENE* s, uint32_t mask) : s_(s), mask_(mask) {
        own_ = mask != 0 && !(mask & kObjTempMark);
        if (own_) s_->MarkSelectionAndDependants(int(mask), int(kObjTempMark), 1);
    }
    ~SkipMarks() {
        if (!own_) return;
        const orvex::ObjectArray objects(s_);
        for (int i = 0; i < s_->GetObjectNb(); ++i)
            objects[i]->state &= ~kObjTempMark;
    }
    SkipMarks(const SkipMarks&) = delete;
    SkipMarks& operator=(const SkipMarks&) = delete;
    // Whether the object is skipped; clears its mark as it meets it.
    bool Skip(OBJECT* o) const {
        if (!own_) return (o->state & mask_) != 0;
        if (o->state & kObjTempMark) {
            o->state &= ~kObjTempMark;
            return true;
        }
        return false;
    }

  private:
    SCENE* s_;
    uint32_t mask_;
    bool own_ = false;
};

// The points of an outline given as its edges, in any order and either way round: the edges
// are chained end to end from the first one; the closing point of a closed ring is not
// repeated.
void RingFromSegments(const LIST& segments, std::vector<POINT2D>* ring) {
    ring->clear();
    const int n = segments.count;
    const auto* seg = static_cast<const SEGMENT2D*>(segments.UseItems());
    if (!seg || n <= 0) return;
    auto same = [](const POINT2D& a, const POINT2D& b) { return a.x == b.x && a.y == b.y; };
    // A doubled vertex (a wall's square end) gives an edge of no length: it links nothing,
    // and a chain started from it would look closed at once.
    std::vector<bool> used(size_t(n), false);
    int start = -1;
    for (int i = 0; i < n; ++i) {
        used[size_t(i)] = same(seg[i].start, seg[i].end);
        if (start < 0 && !used[size_t(i)]) start = i;
    }
    if (start < 0) return;
    std::vector<POINT2D> chain{seg[start].start, seg[start].end};
    used[size_t(start)] = true;
    // Extends the chain at its back while an unused edge continues it.
    auto extend = [&] {
        for (bool grown = true; grown && !same(chain.back(), chain.front());) {
            grown = false;
            for (int i = 0; i < n && !grown; ++i) {
                if (used[size_t(i)]) continue;
                if (same(seg[i].start, chain.back()))
                    chain.push_back(seg[i].end), grown = true;
                else if (same(seg[i].end, chain.back()))
                    chain.push_back(seg[i].start), grown = true;
                if (grown) used[size_t(i)] = true;
            }
        }
    };
    extend();
    if (!same(chain.back(), chain.front())) {
        // An open line: what lies before the first edge.
        std::reverse(chain.begin(), chain.end());
        extend();
    } else {
        chain.pop_back();
    }
    *ring = std::move(chain);
}

// The plan outline of an object: the first polygon or polyline of its plan entry.
void PlanOutline(SCENE* s, int rank, std::vector<POINT2D>* ring) {
    ring->clear();
    if (!orvex::PeekObject(s, rank)) return;
    ScratchList<SEGMENT2D> segments;
    if (ViewQueries().GetEntriesOutlines(&s->store2D, rank, 1, 1, &segments) <= 0) return;
    RingFromSegments(segments, ring);
}

// The outline of the object's 3D entry in the current view.
void ViewOutline3D(SCENE* s, int rank, std::vector<POINT2D>* ring) {
    ring->clear();
    ScratchList<SEGMENT2D> segments;
    if (!ViewQueries().AddEntry3DOutlineEdges(&s->store3D, rank, &segments)) return;
    RingFromSegments(segments, ring);
}

// The ring, closed by its first point when close is set, then offset by d when d is not 0
// (positive d outward: a margin of -4 probes the outline grown by 4).
std::vector<POINT2D> OffsetRing(const std::vector<POINT2D>& ring, int32_t d, int close) {
    std::vector<POINT2D> out = ring;
    if (close && out.size() > 1) {
        const POINT2D& f = out.front();
        const POINT2D& l = out.back();
        if (f.x != l.x || f.y != l.y) out.push_back(f);
    }
    if (d != 0 && out.size() > 1) {
        // The offset pushes a counter-clockwise ring outward for a positive d; a clockwise one
        // is reversed first, so that the sign means the same whatever way the outline turns.
        if (out.size() > 2 && POINT2D::Polygon_IsClockwise(out.data(), int(out.size())))
            std::reverse(out.begin(), out.end());
        std::vector<POINT2D> moved(out.size());
        if (POINT2D::Polygon_Offset(out.data(), int(out.size()), moved.data(), d)) out = moved;
    }
    return out;
}

double Normalised(double a) {
    AG2(&a);
    return a;
}

// The four corners of a rectangle at height 0, counter-clockwise from (xmin, ymin).
void RectCorners(const RECT2D& r, POINT3D* out) {
    out[0] = POINT3D{r.xmin, r.ymin, 0, 0};
    out[1] = POINT3D{r.xmax, r.ymin, 0, 0};
    out[2] = POINT3D{r.xmax, r.ymax, 0, 0};
    out[3] = POINT3D{r.xmin, r.ymax, 0, 0};
}

bool RectHolds(const RECT2D& r, int32_t x, int32_t y) {
    return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}

bool RectInside(const RECT2D& inner, const RECT2D& outer) {
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

bool RectsMeet(const RECT2D& a, const RECT2D& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

std::vector<POINT2D> RectRing(const RECT2D& r) {
    return {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
}

} // namespace

namespace orvex {

int GetObjectPlanOutline(SCENE* scene, int rank, int32_t offset, int close, LIST* points) {
    if (!points || points->itemSize != int(sizeof(POINT2D))) return 0;
    std::vector<POINT2D> ring;
    PlanOutline(scene, rank, &ring);
    if (ring.empty()) return 0;
    const std::vector<POINT2D> out = OffsetRing(ring, offset, close);
    return points->AddItems(out.data(), int(out.size())) ? 1 : 0;
}

int IsObjectInOutlineAndHeight(SCENE* scene, int rank, const POINT2D* polygon, int count,
                               int32_t top, int32_t bottom) {
    if (!polygon || count <= 0 || !orvex::PeekObject(scene, rank)) return 0;
    int32_t objectTop = 0, objectBottom = 0;
    scene->GetObjectTopBottom(rank, &objectTop, &objectBottom);
    // Spans that only touch do not meet.
    if (!(objectBottom < top && objectTop > bottom)) return 0;
    std::vector<POINT2D> ring;
    PlanOutline(scene, rank, &ring);
    if (ring.empty()) return 0;
    return POINT2D::Polygon_Interference(ring.data(), int(ring.size()), polygon, count, 1) ? 1 : 0;
}

int DoObjects3DOverlap(SCENE* scene, int a, int b) {
    if (!scene->UseObject(a) || !scene->UseObject(b)) return 0;
    return ViewQueries().DoEntries3DOverlap(&scene->store3D, a, b) ? 1 : 0;
}

int GetObjectEndPose(SCENE* scene, int rank, int end, POINT3D* out, double* angle) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    const bool alwaysEnds = o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_PLANNINGAREA ||
                            o->kind == OBJTYPE_DXF3D || o->kind == OBJTYPE_WMF ||
                            o->kind == OBJTYPE_DXF2D || o->kind == OBJTYPE_BMP;
    if (!alwaysEnds &&
        (!(o->state & kObjCatalogued) || o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR))
        return 0;
    POINT3D p{};
    double a = 0;
    // Ends drawn in the plan entry win.
    if (o->state & kObjCatalogued) {
        const int type = end == 0 ? kSyncReceiverEnd0 : kSyncReceiverEnd1;
        if (ViewQueries().GetEntrySyncPointPos(&scene->store2D, rank, type, &p, &a)) {
            p.z = o->pos.z;
            p.flags = 0;
            if (out) *out = p;
            if (angle) *angle = a;
            return 1;
        }
    }
    const int32_t width = o->ObjectToSceneUnit(o->size.x);
    if (o->kind == OBJTYPE_TILE) {
        int32_t n = 0;
        const POINT3D* path = scene->UseObjectPath(rank, &n);
        p = o->pos;
        p.flags = 0;
        if (path && n > 0) {
            POINT3D moved{};
            POINT3D::Polygon_OffsetPointInPlane(path, n, &p, width, 0, 0, o->angle, &moved);
            p = moved;
        }
        if (out) *out = p;
        if (angle) *angle = o->angle;
        return 1;
    }
    o->GetPutPos(end == 1, &p, &a);
    POINT2D offset{width, 0};
    double endAngle = M_PI;
    if ((o->state & kObjCatalogued) && o->drawing2D != -1) {
        char catalogName[kObjectCatalogNameSize + 1];
        int handle = 0;
        const CATALOG* c = OBJECT_ReadCatalogName(o->catalog, catalogName)
                               ? LCIUC1(catalogName, &handle)
                               : nullptr;
        const double ratio = o->GetObjectToSceneUnitRatio();
        POINT2D itemOffset{0, 0};
        double itemAngle = 0;
        if (c && c->GetDrawingPointAndAngle(o->drawing2D, &o->size, &ratio, &itemOffset, &itemAngle,
                                            HFILE(handle))) {
            offset = itemOffset;
            endAngle = itemAngle;
            if (offset.x == 0 && offset.y == 0 && std::lround(itemAngle * 180.0 / M_PI) == 90) {
                offset = POINT2D{end == 1 ? o->ObjectToSceneUnit(o->size.y) : width, 0};
                endAngle = M_PI;
            }
        }
    }
    if (end == 1) a -= endAngle;
    const POINT3D local{offset.x, offset.y, 0, 0};
    POINT3D turned{};
    PT312(&local, 1, &turned, a, o->angleX, o->angleY);
    if (end == 1) {
        p.x -= turned.x;
        p.y -= turned.y;
        p.z -= turned.z;
    } else {
        p.x += turned.x;
        p.y += turned.y;
        p.z += turned.z;
        a += endAngle;
    }
    p.flags = 0;
    if (out) *out = p;
    if (angle) *angle = Normalised(a + M_PI);
    return 1;
}

int GetObjectSyncPoints(SCENE* scene, int rank, int type, const POINT2D* point, int mode,
                        LIST* out) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !out || out->itemSize != int(sizeof(SYNCPT))) return 0;
    const int entryMode = o->kind == OBJTYPE_TILE ? 2 : 0;
    if (!ViewQueries().GetEntrySyncPoints(&scene->store2D, rank, type, entryMode, point, mode, out))
        return 0;
    if (!(o->state & kObjCatalogued)) return 1;
    POINT3D probe{};
    double probeAngle = 0;
    if (ViewQueries().GetEntrySyncPointPos(&scene->store2D, rank, kSyncReceiverEnd1, &probe,
                                           &probeAngle))
        return 1;
    // The ends of an object whose drawing has none come from its pose.
    for (int end = 0; end < 2; ++end) {
        const char endType = end == 0 ? kSyncReceiverEnd0 : kSyncReceiverEnd1;
        if (type != kSyncAllTypes && type != endType) continue;
        POINT3D p{};
        double a = 0;
        if (!GetObjectEndPose(scene, rank, end, &p, &a)) continue;
        if (point && mode == 1 &&
            (std::abs(int64_t(p.x) - point->x) > 1 || std::abs(int64_t(p.y) - point->y) > 1))
            continue;
        if (point && mode > 1) {
            const POINT2D q{p.x, p.y};
            if (!POINT2D::Polygon_ArePointsIn(point, mode, &q, 1)) continue;
        }
        SYNCPT sp;
        sp.Init(p.x, p.y, a, endType, -1, rank);
        if (!out->AddItem(&sp)) return 0;
    }
    return 1;
}

int GetObjectPathSyncPoints(SCENE* scene, int rank, LIST* out) {
    if (!scene->UseObject(rank) || !out || out->itemSize != int(sizeof(SYNCPT))) return 0;
    if (rank >= scene->store3D.GetEntry3DNb()) return 0;
    // The object's entries in the 3D store are the parts of its 3D entry, one store entry
    // each; the 3D entry's rank names no store entry of its own.
    int32_t first = 0, total = 0;
    if (!scene->store3D.GetEntry3DSpan(rank, 1, &first, &total) || total <= 0) return 0;
    for (int32_t e = first; e < first + total; ++e)
        if (!ViewQueries().GetEntrySyncPoints(&scene->store3D, e, kSyncAllTypes, 2, nullptr, 0,
                                              out))
            return 0;
    return 1;
}

int GetObjectsOverlapping(SCENE* scene, int rank, int32_t shrink, int32_t top, int32_t bottom,
                          uint32_t skipMask, LSLONG* out) {
    if (!scene->UseObject(rank) || !out || out->itemSize != int(sizeof(int32_t))) return 0;
    std::vector<POINT2D> ring;
    PlanOutline(scene, rank, &ring);
    if (ring.empty()) return 0;
    const std::vector<POINT2D> probe = OffsetRing(ring, -shrink, 1);
    const RECT2D probeBounds = RingBounds(probe);
    SkipMarks skip(scene, skipMask);
    int found = 0;
    for (const int i : SearchRanks(scene, probeBounds)) {
        OBJECT* c = orvex::PeekObject(scene, i);
        if (skip.Skip(c) || i == rank) continue;
        if (!IsCataloguedOrWall(c) || IsCommonlyExcluded(scene, c, kOverlapExcluded) ||
            (c->state & kObjHiddenByLayer))
            continue;
        if (!OutlineMayMeet(scene, i, probeBounds)) continue;
        if (!IsObjectInOutlineAndHeight(scene, i, probe.data(), int(probe.size()), top, bottom))
            continue;
        const int32_t r = i;
        if (!out->AddItem(&r)) return found;
        ++found;
    }
    return found;
}

int GetObjectContacts(SCENE* scene, int rank, int skipRank, uint32_t skipMask, int32_t margin,
                      int* wallOut, LIST* points, int skipWalls) {
    if (wallOut) *wallOut = -1;
    if (points) {
        if (points->itemSize != int(sizeof(SYNCPT))) return 0;
        points->Clear();
    }
    OBJECT* o = scene->UseObject(rank);
    if (!o || !IsCataloguedOrWall(o) || IsHostedOpening(scene, o) || o->kind == OBJTYPE_PLAN ||
        o->kind == OBJTYPE_LINEAR)
        return 0;
    int32_t top = 0, bottom = 0;
    scene->GetObjectTopBottom(rank, &top, &bottom);
    if ((wallOut || points) && o->kind != OBJTYPE_PLANARTICLE) {
        // Clearances above and below (block values of the CH and CA attributes, -1 unset).
        const int32_t above = o->blockValues[2], below = o->blockValues[3];
        top += o->ObjectToSceneUnit(above > 0 ? above : 0);
        bottom -= o->ObjectToSceneUnit(below > 0 ? below : 0);
    }
    std::vector<POINT2D> ring;
    PlanOutline(scene, rank, &ring);
    const std::vector<POINT2D> probe = OffsetRing(ring, -margin, 1);
    if (probe.size() <= 2) return 0;
    const RECT2D probeBounds = RingBounds(probe);

    // The best wall distances of this search; a new search starts them afresh.
    struct {
        double distance = kNoDistance;
        double turn = kNoDistance;
    } best;
    ScratchList<SYNCPT> anchors, wallPoints;
    bool anchorsRead = false;
    POINT2D centre{};
    int32_t wall = -1;
    int result = 0;
    SkipMarks skip(scene, skipMask);
    for (const int i : SearchRanks(scene, probeBounds)) {
        OBJECT* c = orvex::PeekObject(scene, i);
        if (skip.Skip(c) || i == rank || i == skipRank) continue;
        if (skipWalls && c->kind == OBJTYPE_WALL) continue;
        if (!IsCataloguedOrWall(c) || IsCommonlyExcluded(scene, c, kContactExcluded) ||
            c->kind == OBJTYPE_PLAN || c->kind == OBJTYPE_LINEAR || IsLaidWorktop(c))
            continue;
        if (!OutlineMayMeet(scene, i, probeBounds)) continue;
        if (!IsObjectInOutlineAndHeight(scene, i, probe.data(), int(probe.size()), top, bottom))
            continue;
        result = 1;
        if (c->kind == OBJTYPE_WALL && wallOut) {
            if (!anchorsRead) {
                anchorsRead = true;
                best.distance = best.turn = kNoDistance;
                ScratchList<SYNCPT> all;
                GetObjectSyncPoints(scene, rank, kSyncAllTypes, nullptr, 0, &all);
                for (int k = 0; k < all.count; ++k)
                    if (all.At(k)->type == kSyncAnchor || all.At(k)->type == kSyncAnchorFirst)
                        anchors.AddItem(all.At(k));
                POINT3D c3{};
                scene->GetObjectCenterPoint(rank, &c3);
                centre = POINT2D{c3.x, c3.y};
            }
            wallPoints.Clear();
            GetObjectSyncPoints(scene, i, kSyncAllTypes, nullptr, 0, &wallPoints);
            int ia = -1, ib = -1;
            const int better = SCENE2D_MatchSyncPoints(&anchors, &wallPoints, &centre, 0,
                                                       &best.distance, &best.turn, &ia, &ib);
            if (wall != -1 && !better) continue;
            wall = i;
            if (!points) continue;
            points->Clear();
            if (o->kind == OBJTYPE_WALL) {
                // The other wall's points near the middle of either end side of this one.
                POINT2D f[4];
                o->GetFootprint2D(f);
                const double mx[2] = {(double(f[0].x) + f[3].x) / 2, (double(f[1].x) + f[2].x) / 2};
                const double my[2] = {(double(f[0].y) + f[3].y) / 2, (double(f[1].y) + f[2].y) / 2};
                const double reach =
                    std::max(o->ObjectToSceneUnit(o->size.y), c->ObjectToSceneUnit(c->size.y));
                for (int k = 0; k < wallPoints.count; ++k) {
                    const SYNCPT* sp = wallPoints.At(k);
                    for (int e = 0; e < 2; ++e)
                        if (std::hypot(sp->x - mx[e], sp->y - my[e]) < reach) {
                            points->AddItem(sp);
                            break;
                        }
                }
            } else {
                GetObjectSyncPoints(scene, i, kSyncAllTypes, probe.data(), int(probe.size()),
                                    points);
            }
        } else if (c->kind != OBJTYPE_WALL && points && (!wallOut || wall == -1)) {
            GetObjectSyncPoints(scene, i, kSyncAllTypes, nullptr, 0, points);
        }
    }
    if (wallOut) *wallOut = wall;
    return result;
}

int GetObjectCrashShift(SCENE* scene, int rank, uint32_t mask, int aligned, POINT2D* shiftOut,
                        POINT2D* totalOut, int* cornerIndex) {
    if (shiftOut) *shiftOut = POINT2D{0, 0};
    if (totalOut) *totalOut = POINT2D{0, 0};
    OBJECT* o = scene->UseObject(rank);
    if (!o || !(o->state & kObjCatalogued) || IsHostedOpening(scene, o) ||
        o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_LINEAR)
        return 0;
    double best = aligned ? kNoDistance : 0;
    RECT2D rect{};
    if (!scene->GetObjectRect2DInView(rank, &rect, scene->viewMode)) return 0;
    POINT3D corners[4];
    RectCorners(rect, corners);
    std::vector<POINT2D> plan, view3D;
    PlanOutline(scene, rank, &plan);
    ViewOutline3D(scene, rank, &view3D);
    if (view3D.empty()) view3D = RectRing(rect);
    // The centre of the object's rectangle, halves toward zero.
    const int32_t cx = int32_t((int64_t(rect.xmin) + rect.xmax) / 2);
    const int32_t cy = int32_t((int64_t(rect.ymin) + rect.ymax) / 2);

    struct Push {
        RECT2D r;
        int axis; // 0 x, 1 y
        int32_t value;
    };
    std::vector<Push> pushes;
    POINT2D shift{0, 0};
    int32_t corner = -1;
    int found = 0;
    {
        SkipMarks skip(scene, mask);
        // In the plan only the objects whose drawing's rectangle meets this one's can count.
        const std::vector<int32_t> ranks = scene->viewMode == 0
                                               ? SearchRanks(scene, rect, orvex::PlanBounds::Drawn)
                                               : EveryRank(scene);
        for (const int i : ranks) {
            OBJECT* c = orvex::PeekObject(scene, i);
            if (skip.Skip(c) || i == rank) continue;
            if (!(c->state & kObjCatalogued) || IsCommonlyExcluded(scene, c, kContactExcluded))
                continue;
            if (c->kind == OBJTYPE_PLAN || c->kind == OBJTYPE_LINEAR || c->kind == OBJTYPE_TILE)
                continue;
            if (aligned && !c->IsCataloguedAndWith3D()) continue;
            RECT2D cr{};
            if (!scene->GetObjectRect2DInView(i, &cr, scene->viewMode) || !RectsMeet(rect, cr))
                continue;
            std::vector<POINT2D> cplan, c3D;
            PlanOutline(scene, i, &cplan);
            if (!plan.empty() && !cplan.empty() &&
                !POINT2D::Polygon_Interference(plan.data(), int(plan.size()), cplan.data(),
                                               int(cplan.size()), 1))
                continue;
            ViewOutline3D(scene, i, &c3D);
            if (c3D.empty()) c3D = RectRing(cr);
            if (!POINT2D::Polygon_Interference(view3D.data(), int(view3D.size()), c3D.data(),
                                               int(c3D.size()), 1))
                continue;
            const bool holdsCentre = RectHolds(cr, cx, cy);
            if (aligned) {
                if (!holdsCentre) continue;
                POINT3D cc[4];
                RectCorners(cr, cc);
                POINT2D offset{};
                int32_t ia = -1, ib = -1;
                if (!POINT3D::Tab_GetNearestPairXY(cc, 4, corners, 4, &offset, &ia, &ib)) continue;
                const double length = std::hypot(double(offset.x), double(offset.y));
                if (length < best) {
                    best = length;
                    shift = offset;
                    corner = ib;
                    found = 1;
                }
                continue;
            }
            if (holdsCentre) {
                // Only whether the candidate has face points counts, not the points.
                if (scene->store3D.GetEntry3DFacePoints2D(i, nullptr, 0, 0)) continue;
            }
            // The smallest push per axis over the candidate's corners inside the object's
            // rectangle.
            bool hasX = false, hasY = false;
            int32_t px = 0, py = 0;
            POINT3D cc[4];
            RectCorners(cr, cc);
            for (const POINT3D& k : cc) {
                if (!RectHolds(rect, k.x, k.y)) continue;
                const int32_t x = k.x == cr.xmin ? cr.xmin - rect.xmax : cr.xmax - rect.xmin;
                const int32_t y = k.y == cr.ymin ? cr.ymin - rect.ymax : cr.ymax - rect.ymin;
                if (!hasX || std::abs(int64_t(x)) < std::abs(int64_t(px))) px = x, hasX = true;
                if (!hasY || std::abs(int64_t(y)) < std::abs(int64_t(py))) py = y, hasY = true;
            }
            if (!hasX && !hasY) {
                // No corner inside: out along one axis toward the candidate's nearer side.
                if (cy > cr.ymin && cy < cr.ymax) {
                    px = int64_t(cx) - cr.xmin < int64_t(cr.xmax) - cx ? cr.xmin - rect.xmax
                                                                       : cr.xmax - rect.xmin;
                    hasX = true;
                } else {
                    py = int64_t(cy) - cr.ymin < int64_t(cr.ymax) - cy ? cr.ymin - rect.ymax
                                                                       : cr.ymax - rect.ymin;
                    hasY = true;
                }
            }
            if (hasX && (!hasY || std::abs(int64_t(py)) >= std::abs(int64_t(px))))
                pushes.push_back(Push{cr, 0, px});
            else
                pushes.push_back(Push{cr, 1, py});
        }
    }
    if (!aligned && !pushes.empty()) {
        // The total: per axis the largest push among the obstacles not nested in another.
        POINT2D total{0, 0};
        for (size_t k = 0; k < pushes.size(); ++k) {
            bool nested = false;
            for (size_t m = 0; m < pushes.size() && !nested; ++m)
                nested = m != k && RectInside(pushes[k].r, pushes[m].r) &&
                         !(RectInside(pushes[m].r, pushes[k].r) && m > k);
            if (nested) continue;
            const int32_t value = pushes[k].value;
            if (pushes[k].axis == 0) {
                if (std::abs(int64_t(value)) > std::abs(int64_t(total.x))) total.x = value;
            } else if (std::abs(int64_t(value)) > std::abs(int64_t(total.y))) {
                total.y = value;
            }
        }
        if (totalOut) *totalOut = total;
        POINT3D moved[4];
        for (int k = 0; k < 4; ++k)
            moved[k] = POINT3D{corners[k].x + total.x, corners[k].y + total.y, 0, 0};
        std::vector<POINT3D> targets;
        for (const Push& p : pushes) {
            const int32_t t = p.axis == 0 ? total.x : total.y;
            if (t == 0 || p.value != t) continue;
            POINT3D cc[4];
            RectCorners(p.r, cc);
            targets.insert(targets.end(), cc, cc + 4);
        }
        POINT2D offset{};
        int32_t ia = -1, ib = -1;
        if (!targets.empty() && POINT3D::Tab_GetNearestPairXY(targets.data(), int(targets.size()),
                                                              moved, 4, &offset, &ia, &ib)) {
            shift = offset;
            corner = ib;
            found = 1;
        }
    }
    if (!found) return 0;
    if (o->blockFlags2 & kBlock2CrashKeepsY)
        shift.y = 0;
    else if (o->blockFlags2 & kBlock2CrashKeepsX)
        shift.x = 0;
    if (shiftOut) *shiftOut = shift;
    if (cornerIndex) *cornerIndex = corner;
    return 1;
}

int GetObjectPathContacts(SCENE* scene, int rank, uint32_t mask, LIST* out) {
    if (!scene->UseObject(rank) || !out || out->itemSize != int(sizeof(SYNCPT))) return 0;
    int any = 0;
    SkipMarks skip(scene, mask);
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* c = orvex::PeekObject(scene, i);
        if (skip.Skip(c) || i == rank || c->kind != OBJTYPE_TILE) continue;
        if ((c->state & kContactExcluded) ||
            (c->flags2 & (kObj2Absent | kObj2AbsentUnder | kObj2PartlyAbsent)))
            continue;
        if (!DoObjects3DOverlap(scene, rank, i)) continue;
        any = 1;
        GetObjectPathSyncPoints(scene, i, out);
    }
    return any;
}

int PushObjectOutOfWallCorner(SCENE* scene, int rank, uint32_t mask, int wide) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 1;
    for (int form = 0; form < 2; ++form) {
        o = scene->UseObject(rank);
        if (!o) break;
        POINT3D put{};
        double putAngle = 0;
        o->GetPutPos(form, &put, &putAngle);
        const POINT2D at{put.x, put.y};
        ScratchList<SYNCPT> ends;
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            const OBJECT* w = orvex::PeekObject(scene, i);
            if (w->kind != OBJTYPE_WALL || (w->state & kContactExcluded)) continue;
            ScratchList<SYNCPT> near;
            GetObjectSyncPoints(scene, i, kSyncAllTypes, &at, 1, &near);
            for (int k = 0; k < near.count; ++k) {
                const SYNCPT* sp = near.At(k);
                if ((sp->type == kSyncReceiverEnd0 || sp->type == kSyncReceiverEnd1) &&
                    std::abs(int64_t(sp->x) - at.x) <= 1 && std::abs(int64_t(sp->y) - at.y) <= 1)
                    ends.AddItem(sp);
            }
        }
        if (ends.count != 2) continue;
        const SYNCPT* p0 = ends.At(0);
        const SYNCPT* p1 = ends.At(1);
        const double a = Normalised(p0->type == kSyncReceiverEnd1 ? p0->angle - p1->angle
                                                                  : p1->angle - p0->angle);
        if (!(a < M_PI / 2 || (wide && a < M_PI))) continue;
        const int32_t depth = o->ObjectToSceneUnit(o->size.y);
        const int16_t d16 = int16_t(std::clamp<int32_t>(depth, INT16_MIN, INT16_MAX));
        double b = Normalised(AG1(0, d16, a, d16));
        if (!wide) b *= 2;
        const int32_t along = geom::Round(std::fabs(depth * std::tan(b + M_PI / 2))) + 1;
        const POINT2D local{along, 0};
        POINT2D v{};
        PT219(&local, 1, &v, 0, 0, putAngle);
        const POINT3D target{put.x + v.x, put.y + v.y, put.z, 0};
        TransformSelection(scene, mask, &put, 0, 0, 0, &target, 0, 0, 0);
    }
    return 1;
}

} // namespace orvex

bool orvex::SetContactBoundsFirst(bool on) {
    const bool former = g_boundsFirst;
    g_boundsFirst = on;
    return former;
}

std::vector<int32_t> orvex::ContactSearchRanks(SCENE* scene, const RECT2D& probe) {
    return SearchRanks(scene, probe);
}

std::vector<int32_t> orvex::ContactSearchRanksInStrip(SCENE* scene, double ux, double uy,
                                                      double along0, double along1, double across0,
                                                      double across1) {
    RECT2D extent{};
    if (!g_boundsFirst || &ViewQueries() != &ProductionViewQueries() || !std::isfinite(ux) ||
        !std::isfinite(uy) || !std::isfinite(across0) || !std::isfinite(across1) ||
        std::isnan(along0) || std::isnan(along1) || !orvex::PlanBoundsExtent(scene, &extent))
        return EveryRank(scene);
    std::vector<int32_t> ranks;
    if (across0 > across1 || along0 > along1) return ranks;
    // A unit or two of slack on every side for the rounding of points and projections.
    constexpr double kSlack = 2;
    const double nx = -uy, ny = ux;
    const double a0 = along0 - kSlack, a1 = along1 + kSlack;
    const double c0 = across0 - kSlack, c1 = across1 + kSlack;
    // An outline within bounds whose spans along and across the strip both miss it cannot
    // cross it.
    auto spans = [&](const RECT2D& r, double vx, double vy, double lo, double hi) {
        const double x0 = r.xmin * vx, x1 = r.xmax * vx, y0 = r.ymin * vy, y1 = r.ymax * vy;
        return std::min(x0, x1) + std::min(y0, y1) <= hi &&
               std::max(x0, x1) + std::max(y0, y1) >= lo;
    };
    const std::function<bool(const RECT2D&)> keep = [&](const RECT2D& r) {
        return spans(r, ux, uy, a0, a1) && spans(r, nx, ny, c0, c1);
    };
    // The band across the strip over the whole stretch the plan holds: an outline crossing the
    // strip crosses the band within its own bounds, though perhaps far along from the strip.
    double t0 = HUGE_VAL, t1 = -HUGE_VAL;
    for (const double x : {double(extent.xmin), double(extent.xmax)})
        for (const double y : {double(extent.ymin), double(extent.ymax)}) {
            t0 = std::min(t0, x * ux + y * uy);
            t1 = std::max(t1, x * ux + y * uy);
        }
    // The rectangle around a stretch of the band of length L is wider than the band by L times
    // the lesser of u's parts: a band that is not square to the axes is cut into stretches short
    // enough that each rectangle stays close to it (an index cell, or the band's width).
    const double lean = std::min(std::fabs(ux), std::fabs(uy));
    const double width = std::max(c1 - c0, 2048.0);
    const int pieces = int(std::clamp(std::ceil(lean * (t1 - t0) / width), 1.0, 4096.0));
    auto rounded = [](double v, double grow) {
        return geom::Clamp32(int64_t(std::clamp(std::floor(v) + grow, -4e9, 4e9)));
    };
    std::vector<int32_t> found;
    for (int k = 0; k < pieces; ++k) {
        const double a = t0 + (t1 - t0) * k / pieces;
        const double b = k + 1 == pieces ? t1 : t0 + (t1 - t0) * (k + 1) / pieces;
        double xmin = HUGE_VAL, ymin = HUGE_VAL, xmax = -HUGE_VAL, ymax = -HUGE_VAL;
        for (const double t : {a, b})
            for (const double c : {c0, c1}) {
                const double x = t * ux + c * nx, y = t * uy + c * ny;
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
                ymin = std::min(ymin, y);
                ymax = std::max(ymax, y);
            }
        // Within the extent, which holds every entry's bounds.
        const RECT2D probe{
            std::max(extent.xmin, rounded(xmin, -1)), std::max(extent.ymin, rounded(ymin, -1)),
            std::min(extent.xmax, rounded(xmax, 2)), std::min(extent.ymax, rounded(ymax, 2))};
        if (probe.xmin > probe.xmax || probe.ymin > probe.ymax) continue;
        if (!orvex::PlanBoundsMeetingWhere(scene, probe, keep, &found)) return EveryRank(scene);
        ranks.insert(ranks.end(), found.begin(), found.end());
    }
    if (pieces > 1) {
        std::sort(ranks.begin(), ranks.end());
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    }
    const int n = scene->GetObjectNb();
    while (!ranks.empty() && ranks.back() >= n)
        ranks.pop_back();
    return ranks;
}
