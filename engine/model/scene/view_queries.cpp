/*
 * Answers what the scene and its editing ask about drawing entries, either through the SCENE2D
 * store's own readers or straight from an entry's layer-0 primitives. The queries check the
 * arguments first, filter by drawn state or primitive kind where the caller needs it, and turn the
 * store's answers into the callers' item types. Callers reach them through ViewQueries, which
 * gives the table installed with SetViewQueries or else the single production object. Beside the
 * table, SCENE2D_MatchSyncPoints pairs two lists of sync points such as GetEntrySyncPoints fills,
 * and two SCENE methods use the view mode to give a view normal or to place a 2D point in space.
 */
#include "engine/model/scene/view_queries.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/vlist.h"
#include "engine/geometry/contour.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kNoSnapClass = 253; // an anchor that takes no part in snapping
constexpr int16_t kNoSnapCode = -3;
// Start value of both bests when the caller gives none. A turn is at most pi, so when ranking by
// turn the first fitting pair beats it; when ranking by distance a pair must be nearer than this.
constexpr double kBestStart = 2147483647.0;

bool IsSyncType(int type) {
    return type == kSyncAnchor || type == kSyncAnchorFirst || type == kSyncReceiverEnd1 ||
           type == kSyncReceiverEnd0;
}

bool IsAnchor(int type) {
    return type == kSyncAnchor || type == kSyncAnchorFirst;
}

bool IsOutlineType(uint8_t type) {
    return type == primkind::kPolygon || type == primkind::kPolyline;
}

// fmod keeps the sign of its argument, so a negative angle needs one full turn added: -pi/2
// becomes 3pi/2. A tiny negative such as -1e-20 rounds to exactly 2 pi in that addition, and the
// last test brings it to 0 so that the range stays half open.
double Normalized(double a) {
    a = std::fmod(a, geom::kTwoPi);
    if (a < 0) a += geom::kTwoPi;
    if (a >= geom::kTwoPi) a = 0;
    return a;
}

// One layer-0 primitive of an entry with its point slots.
struct PRIM {
    const DRAWPRIM* prim = nullptr;
    // Borrowed from the store's point list, not copied; null when the primitive has no points, and
    // count is then 0.
    const POINT2D* pts = nullptr;
    int count = 0;
    int index = 0; // in the layer's primitive list (and its point clusters)
};

// An entry for which the state list gives no item counts as not drawn.
bool Drawn(const SCENE2D& s, int entry) {
    const auto* st = static_cast<const ENTRYSTATE*>(s.states.UseItem(entry));
    return st && !(st->bits & kEntryNotDrawn);
}

// Collects the entry's run of consecutive primitives: first 5 and count 3 give the indexes 5, 6
// and 7. The drawn state is not looked at here, so callers that care ask Drawn themselves.
std::vector<PRIM> Primitives(const SCENE2D& s, int entry) {
    std::vector<PRIM> out;
    if (entry < 0 || entry >= s.layer0.clusters.count) return out;
    const auto* d = static_cast<const INDEX*>(s.layer0.clusters.UseItem(entry));
    if (!d || d->count <= 0 || d->first < 0) return out;
    for (int k = 0; k < d->count; ++k) {
        PRIM p;
        p.index = d->first + k;
        p.prim = static_cast<const DRAWPRIM*>(s.layer0.items.UseItem(p.index));
        // A missing primitive ends the run; those collected before it are still returned.
        if (!p.prim) break;
        // A primitive without a point cluster stays in the result with null points, so the count
        // must be checked before pts is read.
        if (p.index < s.points0.clusters.count) {
            int32_t n = 0;
            p.pts = static_cast<const POINT2D*>(s.points0.UseCluster(p.index, &n));
            p.count = p.pts ? n : 0;
        }
        out.push_back(p);
    }
    return out;
}

// The entry's first primitive when it is a polygon or polyline of more than `minimum`
// points, in a drawn entry.
bool FirstOutline(const SCENE2D& s, int entry, int minimum, PRIM* out) {
    // The minimum is exclusive: 2 asks for at least three points, 0 for at least one. Any minimum
    // from 0 up therefore also guarantees that pts is not null on success. On failure *out is left
    // as it was.
    if (!Drawn(s, entry)) return false;
    const std::vector<PRIM> prims = Primitives(s, entry);
    if (prims.empty() || !IsOutlineType(prims[0].prim->type) || prims[0].count <= minimum)
        return false;
    *out = prims[0];
    return true;
}

// The number of parts of a 3D entry; 0 for a rank outside the 3D entries.
int PartCount(const SCENE2D& s, int rank) {
    int32_t first = 0, total = 0;
    if (rank < 0 || rank >= s.GetEntry3DNb() || !s.GetEntry3DSpan(rank, 1, &first, &total))
        return 0;
    return total;
}

// The plan answers come from the store's own readers; where a caller of the queries needs
// more than the store gives (drawn entries only, outline kinds only, normalised angles), the
// query adds that before or after asking the store.
class PRODUCTIONQUERIES final : public VIEWQUERIES {
  public:
    int GetEntrySyncPoints(SCENE2D* store, int rank, int type, int mode, const POINT2D* points,
                           int count, LIST* out) override {
        // The item size is checked because the list's bytes are read as SYNCPT items below.
        if (!store || !out || out->itemSize != int(sizeof(SYNCPT))) return 0;
        // The store reads any type asked for; the scene asks only for sync points.
        if (type != kSyncAllTypes && !IsSyncType(type)) return 1;
        // The list may already hold points from other entries; only those appended from here on
        // get their angles normalised.
        const int before = out->count;
        const int result = store->GetEntrySyncPoints(rank, type, mode, points, count, out);
        // The snapping compares the angles it is given as they are: in [0, 2 pi).
        auto* items = static_cast<SYNCPT*>(out->UseItems());
        for (int i = before; items && i < out->count; ++i) {
            double a;
            // The items are packed, so the double may lie at an unaligned address; it is copied
            // out and back as bytes rather than through a double pointer.
            std::memcpy(&a, reinterpret_cast<const uint8_t*>(&items[i]) + offsetof(SYNCPT, angle),
                        sizeof a);
            a = Normalized(a);
            std::memcpy(reinterpret_cast<uint8_t*>(&items[i]) + offsetof(SYNCPT, angle), &a,
                        sizeof a);
        }
        // A failed append is reported only now, so that points added before the failure have
        // normalised angles too.
        return result;
    }

    int GetEntrySyncPointPos(SCENE2D* store, int rank, int type, POINT3D* out,
                             double* angle) override {
        // Only anchors and receivers are sync points to the scene.
        if (!store || !IsSyncType(type)) return 0;
        POINT2D at{};
        if (!store->GetEntrySyncPointPos(rank, type, &at, angle)) return 0;
        if (out) *out = POINT3D{at.x, at.y, 0, 0};
        return 1;
    }

    // Looks at every primitive of the entry, not just the first, and does not ask whether the
    // entry is drawn.
    int EntryHasAnchor(SCENE2D* store, int rank) override {
        if (!store) return 0;
        // The scene also leaves out anchors whose code is -3, beside the store's class 253.
        for (const PRIM& p : Primitives(*store, rank))
            if (IsAnchor(p.prim->type) && p.prim->value != kNoSnapCode &&
                p.prim->colourClass != kNoSnapClass)
                return 1;
        return 0;
    }

    int GetEntriesOutlines(SCENE2D* store, int first, int n, int m, LIST* out) override {
        if (!store || !out || out->itemSize != int(sizeof(SEGMENT2D))) return -1;
        const int before = out->count;
        // The range is clipped, not shifted: first -2 with n 5 covers the entries 0, 1 and 2.
        // Entries are then asked one at a time so that each can be tested with Drawn.
        const int last = std::min(store->GetEntryNb(), first + std::max(n, 0));
        // Only drawn entries have outlines to snap to, not just those not hidden.
        for (int e = std::max(first, 0); e < last; ++e)
            if (Drawn(*store, e) && store->GetEntriesOutlines(e, 1, m, out) < 0) return -1;
        // Counts only this call's segments. When an entry fails, -1 is returned instead and the
        // segments of the entries before it are not taken back.
        return out->count - before;
    }

    int GetEntryVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                double* angle, int tolerance) override {
        PRIM p;
        // An angle is reported for an edge, so an outline of fewer than three points is turned
        // away before the store is asked.
        if (!store || !point || !best || !FirstOutline(*store, rank, 2, &p)) return 0;
        return store->GetEntryVertexNearPoint(rank, point, best, angle, tolerance);
    }

    int GetEntryNearestVertex(SCENE2D* store, int rank, const POINT2D* point,
                              POINT2D* out) override {
        PRIM p;
        if (!store || !point || !out || !FirstOutline(*store, rank, 0, &p)) return 0;
        return store->GetEntryNearestVertex(rank, point, out);
    }

    int GetEntryOutlinePointNear(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                 double* angle, int tolerance) override {
        // Only the drawn state is tested: the search covers all the outlines of the entry, so its
        // first primitive need not be one.
        if (!store || !point || !best || !Drawn(*store, rank)) return 0;
        return store->GetEntryOutlinePointNear(rank, point, best, angle, tolerance);
    }

    int AddEntryVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) override {
        PRIM p;
        if (!store || !points || !FirstOutline(*store, rank, 0, &p)) return 0;
        // Uses the points FirstOutline has just found instead of asking the store again.
        return vq::AddVerticesUnic(points, p.pts, p.count, dx, dy);
    }

    int GetEntryAxisExtent(SCENE2D* store, int rank, int segment, POINT3D* start,
                           POINT3D* end) override {
        PRIM p;
        // Two points are the least that make a segment to take a direction from.
        if (!store || !FirstOutline(*store, rank, 1, &p)) return 0;
        POINT2D a{}, b{};
        if (!store->GetEntryAxisExtent(rank, segment, &a, &b)) return 0;
        if (start) *start = POINT3D{a.x, a.y, 0, 0};
        if (end) *end = POINT3D{b.x, b.y, 0, 0};
        return 1;
    }

    int AddEntry3DOutlineEdges(SCENE2D* store, int rank, LIST* segments) override {
        return store ? store->AddEntry3DOutlineEdges(rank, segments) : 0;
    }

    int AddEntry3DEdges3D(SCENE2D* store, int rank, LIST* out) override {
        return store ? store->AddEntry3DEdges3D(rank, out) : 0;
    }

    int AddEntry3DVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) override {
        if (!store || !points) return 0;
        const int before = points->count;
        // The store's result only tells success from failure, so the number comes from the list's
        // growth. The -1 keeps a failure apart from 0, which means that every vertex was already
        // in the list.
        if (!store->AddEntry3DVerticesUnic(rank, points, dx, dy)) return -1;
        return points->count - before;
    }

    int GetEntry3DVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                  POINT3D* out3D, double* angle, int tolerance) override {
        return store ? store->GetEntry3DVertexNearPoint(rank, point, best, out3D, angle, tolerance)
                     : 0;
    }

    int GetEntry3DNearestPoint3D(SCENE2D* store, int rank, const POINT3D* point,
                                 POINT3D* out) override {
        if (!store || !point || !out) return 0;
        // The store keeps the best point a caller already holds; here the answer starts from
        // the entry's own first point, and an entry without points has no answer.
        const int parts = PartCount(*store, rank);
        for (int part = 0; part < parts; ++part) {
            int n = 0;
            const POINT3D* pts = store->UseEntry3DPartPoints3D(rank, part, &n);
            if (!pts || n <= 0) continue;
            *out = pts[0];
            // The loop only looks for a starting point. The search itself is asked for the whole
            // rank, so it runs once, from the first part that has points: with parts of 0 and 4
            // points it starts at the first point of the second.
            return store->GetEntry3DNearestPoint3D(rank, point, out);
        }
        return 0;
    }

    int GetEntry3DCotePoints(SCENE2D* store, int rank, int view, const POINT3D* axis,
                             LIST* segments, LIST* horizontal, LIST* vertical,
                             int* count) override {
        // Cleared before any return, so the caller never reads an old count.
        if (count) *count = 0;
        if (!store) return 0;
        // The store answers in its own items (segments of two points, single points); each
        // is turned into an item with its owner and added once across the entries asked.
        ScratchList storeSegments(int(2 * sizeof(POINT3D)));
        ScratchList storeHorizontal(int(sizeof(POINT3D)));
        ScratchList storeVertical(int(sizeof(POINT3D)));
        // A list the caller left out is passed as null here as well. The store's own count is not
        // asked for, because items already in the caller's lists must not be counted.
        const int done = store->GetEntry3DCotePoints(
            rank, view, axis, segments ? &storeSegments : nullptr,
            horizontal ? &storeHorizontal : nullptr, vertical ? &storeVertical : nullptr, nullptr);
        int added = 0;
        const struct {
            const LIST* from;
            LIST* to;
            bool pair;
        } lists[3] = {{&storeSegments, segments, true},
                      {&storeHorizontal, horizontal, false},
                      {&storeVertical, vertical, false}};
        for (const auto& l : lists) {
            if (!l.to) continue;
            const auto* pts = static_cast<const POINT3D*>(l.from->UseItems());
            for (int i = 0; pts && i < l.from->count; ++i) {
                COTEITEM item{};
                // A segment item spans two points in the store's list, so segment 3 is made of the
                // points 6 and 7; a single point is taken by its own index and leaves b zero.
                item.a = pts[l.pair ? 2 * i : i];
                if (l.pair) item.b = pts[2 * i + 1];
                item.owner = rank;
                const int r = vq::AddCoteItem(l.to, item, nullptr);
                // Stops at the first item that cannot be added. Earlier items stay in the caller's
                // lists, and *count tells how many there are.
                if (r < 0) {
                    if (count) *count = added;
                    return 0;
                }
                added += r;
            }
        }
        if (count) *count = added;
        return done;
    }

    int DoEntries3DOverlap(SCENE2D* store, int a, int b) override {
        return store ? store->DoEntries3DOverlap(a, b) : 0;
    }

    int GetEntryCodeSegments(SCENE2D* store, int rank, int code, int32_t height,
                             LIST* edges) override {
        return store ? store->GetEntryCodeSegments(rank, code, height, edges) : 0;
    }

    int GetWallEntrySegments(SCENE2D* store, int rank, LIST* edges) override {
        if (!store || !edges) return 0;
        // A wall's outline is a polygon; anything else in first place is no wall.
        const std::vector<PRIM> prims = Primitives(*store, rank);
        if (prims.empty() || !IsOutlineType(prims[0].prim->type)) return 0;
        return store->GetWallEntrySegments(rank, edges);
    }
};

// Null means the production queries. The table is not owned: it is never deleted here and must
// outlive its use.
VIEWQUERIES* g_queries = nullptr;

} // namespace

// This query and the next have a body in the base, while the others are pure virtual, so a table
// without contours can leave both out; the edge list is then left untouched.
int VIEWQUERIES::GetEntryCodeSegments(SCENE2D*, int, int, int32_t, LIST*) {
    return 0;
}

int VIEWQUERIES::GetWallEntrySegments(SCENE2D*, int, LIST*) {
    return 0;
}

VIEWQUERIES& ProductionViewQueries() {
    // Made at the first call and kept until the program ends, so references and pointers to it
    // stay valid.
    static PRODUCTIONQUERIES production;
    return production;
}

VIEWQUERIES& ViewQueries() {
    return g_queries ? *g_queries : ProductionViewQueries();
}

VIEWQUERIES* SetViewQueries(VIEWQUERIES* queries) {
    // Read before the change and never null: with nothing installed it is the production object.
    // Passing the returned pointer back later restores the earlier behaviour.
    VIEWQUERIES* before = &ViewQueries();
    g_queries = queries;
    return before;
}

int SCENE2D_MatchSyncPoints(const LIST* a, const LIST* b, const POINT2D* centre, unsigned flags,
                            double* bestDistance, double* bestTurn, int* ia, int* ib) {
    if (!a || !b || a->itemSize != int(sizeof(SYNCPT)) || b->itemSize != int(sizeof(SYNCPT)))
        return 0;
    const auto* as = static_cast<const SYNCPT*>(a->UseItems());
    const auto* bs = static_cast<const SYNCPT*>(b->UseItems());
    if (!as || !bs) return 0;
    // Given bests act as a limit to beat, so a caller can carry them through several calls; a
    // result of 0 then means that no pair here improved on them.
    double bestD = bestDistance ? *bestDistance : kBestStart;
    double bestT = bestTurn ? *bestTurn : kBestStart;
    // Without a centre the points turn about the origin.
    const double cx = centre ? centre->x : 0.0, cy = centre ? centre->y : 0.0;
    int foundA = -1, foundB = -1;
    for (int i = 0; i < a->count; ++i) {
        // Copies: the items are packed.
        SYNCPT p;
        std::memcpy(&p, &as[i], sizeof p);
        if (p.type != kSyncAnchor && p.type != kSyncAnchorFirst) continue;
        // Each kind of anchor fits one kind of receiver only; other pairs are passed over before
        // anything is measured.
        const char partner = p.type == kSyncAnchorFirst ? kSyncReceiverEnd0 : kSyncReceiverEnd1;
        for (int j = 0; j < b->count; ++j) {
            SYNCPT q;
            std::memcpy(&q, &bs[j], sizeof q);
            if (q.type != partner) continue;
            if ((flags & kMatchEqualCodes) && p.code != q.code) continue;
            double turn = 0, distance = 0;
            if (flags & kMatchNoTurn) {
                // The differences are taken in double, so coordinates far apart cannot overflow.
                // The turn stays 0, which leaves the distance to decide in either ranking.
                distance = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
            } else {
                // The turn that brings the anchor's angle onto the receiver's. With the centre at
                // the origin, an anchor at (100, 0) with angle 0 and a receiver at (0, 120) with
                // angle pi/2, the turn is pi/2, the anchor lands on (0, 100) and the distance is
                // 20.
                turn = Normalized(q.angle - p.angle);
                const double c = std::cos(turn), s = std::sin(turn);
                const double x = cx + (p.x - cx) * c - (p.y - cy) * s;
                const double y = cy + (p.x - cx) * s + (p.y - cy) * c;
                distance = std::hypot(q.x - x, q.y - y);
                // The factor runs from 1 at no turn to just under 17 near a full one; a quarter
                // turn makes a distance of 20 count as 100. It uses the turn before folding, so
                // 3pi/2 weighs 13 and not 5.
                if (flags & kMatchWeightByTurn) distance *= turn * 8 / geom::kPi + 1;
                // Folds the turn to its size in [0, pi], so that 3pi/2 ranks as pi/2. This is also
                // the value handed back, so it does not tell the direction.
                if (turn > geom::kPi) turn = geom::kTwoPi - turn;
            }
            // Comparisons are strict, so of equal pairs the first one stays. When the turn ranks
            // first, a turn less than 1e-6 above the best counts as equal and wins if it is
            // nearer: after 0.5 at distance 10, 0.5000005 at distance 4 is taken.
            bool better;
            if (flags & kMatchNearestFirst)
                better = distance < bestD || (distance == bestD && turn < bestT);
            else
                better = turn < bestT || (turn < bestT + 1e-6 && distance < bestD);
            if (!better) continue;
            bestD = distance;
            bestT = turn;
            foundA = i;
            foundB = j;
        }
    }
    // The caller's values are written only after this test, so a call without a match leaves them
    // all unchanged.
    if (foundA < 0) return 0;
    if (ia) *ia = foundA;
    if (ib) *ib = foundB;
    if (bestDistance) *bestDistance = bestD;
    if (bestTurn) *bestTurn = bestT;
    return 1;
}

const double* SCENE::GetNormalOfViewMode() const {
    // The result points into storage of the calling thread that the next call overwrites; copy it
    // to keep it.
    thread_local double normal[3];
    // A perspective has no single normal, so callers must be ready for null.
    if (viewMode == 2) return nullptr;
    normal[0] = 0;
    normal[1] = 0;
    normal[2] = 1;
    if (viewMode == 1) {
        // From the elevation plane toward the observer, level, as long as the frame is deep:
        // callers that need a direction scale it themselves.
        const OBSERVER& o = store3D.elevation;
        normal[0] = double(o.frame[0].x) - o.frame[2].x;
        normal[1] = double(o.frame[0].y) - o.frame[2].y;
        normal[2] = 0;
    }
    return normal;
}

int SCENE::Point3DFromPoint2D(POINT3D* out, const POINT2D* in, long height) const {
    if (!out || !in) return 0;
    // Where long has 64 bits, a height beyond the 32-bit range is held at its limit instead of
    // wrapping: 3000000000 becomes 2147483647.
    const int32_t z = int32_t(std::clamp<long>(height, INT32_MIN, INT32_MAX));
    if (viewMode == 1) {
        // In the elevation the point comes from the elevation's own plane; the height has no part
        // in it.
        store3D.elevation.ElevationPoint2DToPoint3D(1, in, out);
        out->flags = 0;
        return 1;
    }
    if (viewMode == 2) {
        // The view ray meets the scene's reference plane; a scene that never set one puts its
        // points on the level plane at the given height.
        auto* camera = const_cast<OBSERVER*>(&store3D.perspective);
        const POINT3D n = referenceNormal;
        POINT3D planePoint = referencePoint;
        POINT3DD normal{double(n.x), double(n.y), double(n.z)};
        // An all-zero normal marks a reference plane that was never set. Only then does the height
        // count in this view; otherwise the stored point and normal decide.
        if (n.x == 0 && n.y == 0 && n.z == 0) {
            planePoint = POINT3D{0, 0, z, 0};
            normal = POINT3DD{0, 0, 1};
        }
        // Worked out in a local, so that *out keeps its value when no point on the plane is found.
        POINT3D p{};
        if (!POINT3D_FromViewPointOnPlane(&p, in, camera, &planePoint, &normal)) return 0;
        *out = p;
        out->flags = 0;
        return 1;
    }
    *out = POINT3D{in->x, in->y, z, 0};
    return 1;
}
