/*
 * Answers view queries from the boxes of objects, unless a test has recorded an answer for the
 * rank. Object finds the record, Footprint turns it into four plan corners or nothing, and
 * Outline, SyncPoints and Corners3D build on those; the query methods then hand the points to the
 * vq helpers or to the caller's list. Outline and SyncPoints look in the override maps first, so
 * an override reaches the queries built on them, while Corners3D reads the object alone. The query
 * methods count their call before any check, so refused calls are counted too.
 */
#include "view_queries_double.h"

#include "engine/base/list.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/observerpoints.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both flags are needed: a parallel store whose camera lacks the elevation flag is answered in
// plan coordinates.
bool InElevation(const SCENE2D* store) {
    return (store->flags & kStoreParallel) && (store->elevation.flags & kObserverElevation);
}

// Twice the signed area of o, a, b: positive for a left turn at a, zero on a straight line. With o
// (0,0), a (10,0), b (10,10) it is 10*10 - 0*10 = 100. Coordinates become double before the
// subtraction, so large ones cannot overflow an integer.
double Cross(const POINT2D& o, const POINT2D& a, const POINT2D& b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// The convex hull of the points, counter-clockwise.
std::vector<POINT2D> Hull(std::vector<POINT2D> p) {
    // The order by x, then y, serves two steps below: equal points become neighbours for unique,
    // and the two chains can sweep from left to right and back.
    std::sort(p.begin(), p.end(), [](const POINT2D& a, const POINT2D& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    p.erase(
        std::unique(p.begin(), p.end(),
                    [](const POINT2D& a, const POINT2D& b) { return a.x == b.x && a.y == b.y; }),
        p.end());
    // One or two distinct points have no area and are returned as they are, so a caller must check
    // the size before treating the result as a polygon.
    if (p.size() < 3) return p;
    std::vector<POINT2D> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Zero is dropped along with right turns, so points in the middle of a straight side do
        // not stay in the hull.
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back starts from the rightmost point, already in h. The limit t keeps this loop from
    // removing points of the lower chain. For the square (0,0), (0,10), (10,0), (10,10) the first
    // loop leaves (0,0), (10,0), (10,10), and this one adds (0,10) and (0,0).
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The second chain ends on the starting point again, so the last entry is cut: five entries
    // become four for a square. Points all on one line come out as their two ends.
    h.resize(k - 1);
    return h;
}

double Distance3D(const POINT3D& a, const POINT3D& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The scene is kept by pointer and read at each query, so it must outlive the double; null is
// allowed.
ViewQueriesDouble::ViewQueriesDouble(SCENE* scene) : scene_(scene) {}

// An empty vector is an override too: the rank then has no outline, and the box is not used
// instead. A second call for the rank replaces the first.
void ViewQueriesDouble::SetOutline(int rank, std::vector<POINT2D> points) {
    outlines_[rank] = std::move(points);
}

void ViewQueriesDouble::SetSyncPoints(int rank, std::vector<SYNCPT> points) {
    for (SYNCPT& p : points)
        p.entry = rank;
    syncPoints_[rank] = std::move(points);
}

void ViewQueriesDouble::SetCotePoints(int rank, std::vector<COTEITEM> segments,
                                      std::vector<COTEITEM> horizontal,
                                      std::vector<COTEITEM> vertical) {
    cotes_[rank] = Cotes{std::move(segments), std::move(horizontal), std::move(vertical)};
}

// The pair is stored with the smaller rank first, and DoEntries3DOverlap builds its key the same
// way. SetOverlap(7, 3, true) is stored under {3, 7} and answers for both orders.
void ViewQueriesDouble::SetOverlap(int a, int b, bool overlap) {
    overlaps_[{std::min(a, b), std::max(a, b)}] = overlap;
}

void ViewQueriesDouble::SetCodeSegments(int rank, std::vector<CONTOUREDGE> edges) {
    codeSegments_[rank] = std::move(edges);
}

void ViewQueriesDouble::Reset() {
    codeSegments_.clear();
    calls_.clear();
    outlines_.clear();
    syncPoints_.clear();
    cotes_.clear();
    overlaps_.clear();
}

// The name must be spelled as the query passes it to Count. A name not counted since the last
// Reset gives 0 and is not added to the map.
int ViewQueriesDouble::Calls(const std::string& name) const {
    const auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
}

const OBJECT* ViewQueriesDouble::Object(SCENE2D* store, int rank) const {
    if (!store || rank < 0) return nullptr;
    // The scene's own stores are recognised by their address and read the scene's objects, with
    // the rank checked against the object count. Other stores go on to their bound list.
    if (scene_ && (store == &scene_->store2D || store == &scene_->store3D))
        return rank < scene_->GetObjectNb() ? scene_->UseObject(rank) : nullptr;
    const LIST* objects = store->UseObjectList();
    // The cast below holds only for a list of whole OBJECT records, so a list with another item
    // size counts as having no object.
    if (!objects || objects->itemSize != int(sizeof(OBJECT))) return nullptr;
    return static_cast<const OBJECT*>(objects->UseItem(rank));
}

// The box's plan corners: put position, then along the angle by the width, then by the depth.
static std::vector<POINT2D> Footprint(const OBJECT* object) {
    // Null is accepted so that callers can pass the result of Object unchecked. A result that is
    // not empty therefore also proves that the object exists, and callers rely on this before they
    // dereference it.
    if (!object || object->size.x == 0 || object->size.y == 0) return {};
    // The footprint caches the drawing point in the record: a copy keeps the scene as it is.
    OBJECT copy;
    std::memcpy(static_cast<void*>(&copy), object, sizeof copy);
    std::vector<POINT2D> out(4);
    copy.GetFootprint2D(out.data());
    return out;
}

// Corner i and corner i + 4 stand one above the other, in the footprint's order. The edge and
// vertex queries below index by this, so the order must not change.
std::vector<POINT3D> ViewQueriesDouble::Corners3D(SCENE2D* store, int rank) const {
    const OBJECT* object = Object(store, rank);
    const std::vector<POINT2D> plan = Footprint(object);
    if (plan.empty()) return {};
    int32_t top = 0, bottom = 0;
    object->GetTopBottom(&top, &bottom);
    std::vector<POINT3D> out;
    for (const int32_t z : {bottom, top})
        for (const POINT2D& p : plan)
            out.push_back(POINT3D{p.x, p.y, z, 0});
    return out;
}

// The override is looked up before the store is tested, so it answers even for a null store and is
// returned unprojected in an elevation.
std::vector<POINT2D> ViewQueriesDouble::Outline(SCENE2D* store, int rank) {
    if (const auto it = outlines_.find(rank); it != outlines_.end()) return it->second;
    if (!store) return {};
    if (InElevation(store)) {
        const std::vector<POINT3D> corners = Corners3D(store, rank);
        if (corners.empty()) return {};
        std::vector<POINT2D> seen(corners.size());
        OBSERVER::ProjectPoints3D(&store->elevation, int(corners.size()), corners.data(), nullptr,
                                  seen.data());
        // Projected corners can coincide or fall inside the silhouette, so the hull makes the
        // outline. It may have fewer than three points when the box is seen as a line.
        return Hull(seen);
    }
    return Footprint(Object(store, rank));
}

std::vector<SYNCPT> ViewQueriesDouble::SyncPoints(SCENE2D* store, int rank) {
    if (const auto it = syncPoints_.find(rank); it != syncPoints_.end()) return it->second;
    const OBJECT* object = Object(store, rank);
    const std::vector<POINT2D> plan = Footprint(object);
    if (plan.empty()) return {};
    const bool wall = object->kind == OBJTYPE_WALL;
    const double angle = geom::NormalizeAngle(object->angle);
    // The plan corners stand as the answer unless the store is an elevation, where the projection
    // overwrites both.
    POINT2D at[2] = {plan[0], plan[1]};
    if (InElevation(store)) {
        int32_t bottom = 0;
        object->GetTopBottom(nullptr, &bottom);
        const POINT3D corners[2] = {{plan[0].x, plan[0].y, bottom, 0},
                                    {plan[1].x, plan[1].y, bottom, 0}};
        OBSERVER::ProjectPoints3D(&store->elevation, 2, corners, nullptr, at);
    }
    std::vector<SYNCPT> out(2);
    out[0].Init(at[0].x, at[0].y, angle, wall ? kSyncReceiverEnd0 : kSyncAnchorFirst, 0, rank);
    out[1].Init(at[1].x, at[1].y, angle, wall ? kSyncReceiverEnd1 : kSyncAnchor, 0, rank);
    return out;
}

// Points are appended to what the list already holds. The result 1 means that nothing failed, not
// that a point was found; 0 means an unusable list or a failed append, and points added before the
// failure stay.
int ViewQueriesDouble::GetEntrySyncPoints(SCENE2D* store, int rank, int type, int mode,
                                          const POINT2D* points, int count, LIST* out) {
    Count("GetEntrySyncPoints");
    if (!out || out->itemSize != int(sizeof(SYNCPT))) return 0;
    for (const SYNCPT& p : SyncPoints(store, rank)) {
        if (type != kSyncAllTypes && p.type != type) continue;
        if (!vq::PassesSyncFilter(p, points, count)) continue;
        if (!out->AddItem(&p)) return 0;
        // Mode 1 stops at the first point that passes both the type and the filter, not at the
        // first point of the entry.
        if (mode == 1) break;
    }
    return 1;
}

int ViewQueriesDouble::GetEntrySyncPointPos(SCENE2D* store, int rank, int type, POINT3D* out,
                                            double* angle) {
    Count("GetEntrySyncPointPos");
    for (const SYNCPT& p : SyncPoints(store, rank)) {
        // The type must match exactly: there is no test for kSyncAllTypes here, unlike in
        // GetEntrySyncPoints. When nothing matches, out and angle are left untouched.
        if (p.type != type) continue;
        if (out) *out = POINT3D{p.x, p.y, 0, 0};
        if (angle) *angle = p.angle;
        return 1;
    }
    return 0;
}

// A wall's own points are receiver ends, so a wall gives 0 unless SetSyncPoints gave it an anchor.
// Anchors with code -3 do not count.
int ViewQueriesDouble::EntryHasAnchor(SCENE2D* store, int rank) {
    Count("EntryHasAnchor");
    for (const SYNCPT& p : SyncPoints(store, rank))
        if ((p.type == kSyncAnchor || p.type == kSyncAnchorFirst) && p.code != -3) return 1;
    return 0;
}

int ViewQueriesDouble::GetEntriesOutlines(SCENE2D* store, int first, int n, int m, LIST* out) {
    Count("GetEntriesOutlines");
    if (!out || out->itemSize != int(sizeof(SEGMENT2D))) return -1;
    const int before = out->count;
    if (m <= 0) return 0;
    // A negative first is cut off rather than shifted: first -2 with n 5 visits ranks 0, 1 and 2.
    for (int r = std::max(first, 0); r < first + n; ++r) {
        const std::vector<POINT2D> outline = Outline(store, r);
        if (outline.size() < 2) continue;
        if (!POINT2D_AddEdgesToSegmentList(out, outline.data(), int(outline.size()), 1)) return -1;
    }
    // The result is the growth of the list, not its size: a list that goes from 5 to 13 segments
    // gives 8. After a failure the result is -1, and segments already added remain.
    return out->count - before;
}

int ViewQueriesDouble::GetEntryVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point,
                                               POINT2D* best, double* angle, int tolerance) {
    Count("GetEntryVertexNearPoint");
    const std::vector<POINT2D> outline = Outline(store, rank);
    // The helper gives an index, negative for none, so the comparison must include 0: the first
    // vertex is a valid hit.
    return vq::VertexNearPoint(outline.data(), int(outline.size()), point, best, angle,
                               tolerance) >= 0;
}

int ViewQueriesDouble::GetEntryNearestVertex(SCENE2D* store, int rank, const POINT2D* point,
                                             POINT2D* out) {
    Count("GetEntryNearestVertex");
    const std::vector<POINT2D> outline = Outline(store, rank);
    return vq::NearestVertex(outline.data(), int(outline.size()), point, out) >= 0;
}

int ViewQueriesDouble::GetEntryOutlinePointNear(SCENE2D* store, int rank, const POINT2D* point,
                                                POINT2D* best, double* angle, int tolerance) {
    Count("GetEntryOutlinePointNear");
    const std::vector<POINT2D> outline = Outline(store, rank);
    // The same search as in GetEntryVertexNearPoint, counted under its own name so that a test can
    // tell which query was asked.
    return vq::VertexNearPoint(outline.data(), int(outline.size()), point, best, angle,
                               tolerance) >= 0;
}

int ViewQueriesDouble::AddEntryVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx,
                                            int dy) {
    Count("AddEntryVerticesUnic");
    const std::vector<POINT2D> outline = Outline(store, rank);
    return vq::AddVerticesUnic(points, outline.data(), int(outline.size()), dx, dy);
}

int ViewQueriesDouble::GetEntryAxisExtent(SCENE2D* store, int rank, int segment, POINT3D* start,
                                          POINT3D* end) {
    Count("GetEntryAxisExtent");
    const std::vector<POINT2D> outline = Outline(store, rank);
    return vq::AxisExtent(outline.data(), int(outline.size()), segment, start, end);
}

int ViewQueriesDouble::AddEntry3DOutlineEdges(SCENE2D* store, int rank, LIST* segments) {
    Count("AddEntry3DOutlineEdges");
    const std::vector<POINT2D> outline = Outline(store, rank);
    if (outline.size() < 2 || !segments) return 0;
    return POINT2D_AddEdgesToSegmentList(segments, outline.data(), int(outline.size()), 1);
}

// Adds the bottom ring, the top ring, then the four uprights, in model coordinates whatever the
// view. An outline override has no effect here.
int ViewQueriesDouble::AddEntry3DEdges3D(SCENE2D* store, int rank, LIST* out) {
    Count("AddEntry3DEdges3D");
    const std::vector<POINT3D> c = Corners3D(store, rank);
    if (c.empty() || !out) return 0;
    if (!POINT3D_AddEdgesToSegmentList(out, c.data(), 4) ||
        !POINT3D_AddEdgesToSegmentList(out, c.data() + 4, 4))
        return 0;
    for (int i = 0; i < 4; ++i) {
        const POINT3D upright[2] = {c[i], c[i + 4]};
        SEGMENT3D s{upright[0], upright[1]};
        // Only a negative result is a failure. Edges added before one stay in the list.
        if (out->AddItemUnic(&s) < 0) return 0;
    }
    return 1;
}

int ViewQueriesDouble::AddEntry3DVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx,
                                              int dy) {
    Count("AddEntry3DVerticesUnic");
    const std::vector<POINT2D> outline = Outline(store, rank);
    return vq::AddVerticesUnic(points, outline.data(), int(outline.size()), dx, dy);
}

int ViewQueriesDouble::GetEntry3DVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point,
                                                 POINT2D* best, POINT3D* out3D, double* angle,
                                                 int tolerance) {
    Count("GetEntry3DVertexNearPoint");
    const std::vector<POINT3D> c = Corners3D(store, rank);
    if (c.empty() || !point || !best) return 0;
    std::vector<POINT2D> seen(c.size());
    if (InElevation(store))
        OBSERVER::ProjectPoints3D(&store->elevation, int(c.size()), c.data(), nullptr, seen.data());
    else
        for (size_t i = 0; i < c.size(); ++i)
            seen[i] = POINT2D{c[i].x, c[i].y};
    // Within the tolerance of the view outline, the corner nearest to the point.
    const std::vector<POINT2D> outline = Outline(store, rank);
    // This test uses Outline, so an override decides whether the point is near enough, while the
    // candidate corners still come from the box. An outline seen as a line gives 0.
    if (outline.size() < 3 || !PTN7(point, outline.data(), int(outline.size()), tolerance))
        return 0;
    int found = -1;
    for (size_t i = 0; i < c.size(); ++i) {
        // The current best is passed in as it stands: for the first candidate that is the caller's
        // value, later the corner last taken. The caller must therefore set it before the call.
        if (!PT26(&seen[i], point, tolerance) || !PT27(&seen[i], point, best)) continue;
        *best = seen[i];
        found = int(i);
    }
    if (found < 0) return 0;
    if (out3D) *out3D = c[size_t(found)];
    // The plan edge of the footprint that arrives at the corner.
    const int k = found % 4;
    // found - k is the start of the corner's own ring, and (k + 3) % 4 steps back one corner
    // within it. Corner 4 has k = 0 and pairs with 7; corner 6 has k = 2 and pairs with 5.
    if (angle)
        *angle = POINT3D_SegmentAngleXY(&c[size_t(found)], &c[size_t(found - k + (k + 3) % 4)]);
    return 1;
}

int ViewQueriesDouble::GetEntry3DNearestPoint3D(SCENE2D* store, int rank, const POINT3D* point,
                                                POINT3D* out) {
    Count("GetEntry3DNearestPoint3D");
    const std::vector<POINT3D> c = Corners3D(store, rank);
    if (c.empty() || !point || !out) return 0;
    size_t best = 0;
    // The strict comparison keeps the earlier corner on a tie, so a point midway up an upright
    // edge gets the bottom corner.
    for (size_t i = 1; i < c.size(); ++i)
        if (Distance3D(c[i], *point) < Distance3D(c[best], *point)) best = i;
    *out = c[best];
    return 1;
}

int ViewQueriesDouble::GetEntry3DCotePoints(SCENE2D* store, int rank, int view, const POINT3D* axis,
                                            LIST* segments, LIST* horizontal, LIST* vertical,
                                            int* count) {
    Count("GetEntry3DCotePoints");
    // Set to 0 first, so that a failing return leaves no stale number even when some items were
    // already added.
    if (count) *count = 0;
    Cotes cotes;
    if (const auto it = cotes_.find(rank); it != cotes_.end()) {
        cotes = it->second;
    } else {
        const OBJECT* object = Object(store, rank);
        const std::vector<POINT2D> plan = Footprint(object);
        if (plan.empty()) return 0;
        COTEITEM front{};
        front.a = POINT3D{plan[0].x, plan[0].y, object->pos.z, 0};
        front.b = POINT3D{plan[1].x, plan[1].y, object->pos.z, 0};
        front.owner = rank;
        cotes.segments.push_back(front);
    }
    int added = 0;
    // The axis is used for view 1 alone, and below only for the segments; horizontal and vertical
    // points are added without it.
    const POINT3D* segmentAxis = view == 1 ? axis : nullptr;
    const std::pair<LIST*, const std::vector<COTEITEM>*> lists[3] = {
        {segments, &cotes.segments}, {horizontal, &cotes.horizontal}, {vertical, &cotes.vertical}};
    for (int l = 0; l < 3; ++l) {
        // A null list means that the caller does not want that kind; it is skipped and adds
        // nothing to the count.
        if (!lists[l].first) continue;
        for (const COTEITEM& item : *lists[l].second) {
            const int r = vq::AddCoteItem(lists[l].first, item, l == 0 ? segmentAxis : nullptr);
            if (r < 0) return 0;
            added += r;
        }
    }
    if (count) *count = added;
    return 1;
}

int ViewQueriesDouble::DoEntries3DOverlap(SCENE2D* store, int a, int b) {
    Count("DoEntries3DOverlap");
    // A recorded answer needs no objects, so a test can set one for ranks that have none.
    if (const auto it = overlaps_.find({std::min(a, b), std::max(a, b)}); it != overlaps_.end())
        return it->second ? 1 : 0;
    const OBJECT* oa = Object(store, a);
    const OBJECT* ob = Object(store, b);
    const std::vector<POINT2D> pa = Footprint(oa), pb = Footprint(ob);
    if (pa.empty() || pb.empty()) return 0;
    int32_t ta = 0, ba = 0, tb = 0, bb = 0;
    oa->GetTopBottom(&ta, &ba);
    ob->GetTopBottom(&tb, &bb);
    // Boxes that only touch in height do not overlap: spans 0..250 and 250..300 give 250 <= 250
    // and return 0. Spans 0..250 and 100..300 give 250 > 100 and go on to the footprints.
    if (std::min(ta, tb) <= std::max(ba, bb)) return 0;
    return POINT2D::Polygon_Interference(pa.data(), 4, pb.data(), 4, 1) ? 1 : 0;
}

int ViewQueriesDouble::GetEntryCodeSegments(SCENE2D* store, int rank, int code, int32_t height,
                                            LIST* edges) {
    Count("GetEntryCodeSegments");
    (void)code;
    if (!edges || edges->itemSize != int(sizeof(CONTOUREDGE))) return 0;
    if (const auto it = codeSegments_.find(rank); it != codeSegments_.end()) {
        // Each edge is copied, so the recorded override keeps its own heights and tags for the
        // next call.
        for (CONTOUREDGE e : it->second) {
            e.start.z = e.end.z = height;
            e.tag = rank;
            if (!edges->AddItem(&e)) return 0;
        }
        return 1;
    }
    const OBJECT* object = Object(store, rank);
    // Having nothing to add is a success here: a missing object, a wall or a box without size
    // gives 1 with the list unchanged, while a list of the wrong item size gives 0.
    if (!object || object->kind == OBJTYPE_WALL) return 1;
    std::vector<POINT2D> ring = Footprint(object);
    if (ring.empty()) return 1;
    // Repeating the first corner closes the ring: five points for four edges.
    ring.push_back(ring.front());
    return vq::AddContourEdges(edges, ring.data(), int(ring.size()), height, 0, rank,
                               vq::ContourFlagsOfPenStyle(0));
}

int ViewQueriesDouble::GetWallEntrySegments(SCENE2D* store, int rank, LIST* edges) {
    Count("GetWallEntrySegments");
    const OBJECT* object = Object(store, rank);
    // Unlike GetEntryCodeSegments, this gives 0 when the entry is not a wall or has no size.
    if (!object || object->kind != OBJTYPE_WALL) return 0;
    const std::vector<POINT2D> c = Footprint(object);
    if (c.empty()) return 0;
    // The far side split in thirds, as a square-ended wall outline is.
    auto along = [&](int k) {
        // The product is taken in 64 bits, since a long wall times 2 could overflow 32. Division
        // drops the fraction: from 0 to 100 the points lie at 33 and 66.
        return POINT2D{int32_t(c[3].x + (int64_t(c[2].x) - c[3].x) * k / 3),
                       int32_t(c[3].y + (int64_t(c[2].y) - c[3].y) * k / 3)};
    };
    // The first and third corners appear twice, so that four corners and two division points fill
    // the eight places.
    const POINT2D outline[8] = {c[0], c[0], c[3], along(1), along(2), c[2], c[2], c[1]};
    return vq::AddWallContourEdges(edges, outline, 8, rank);
}

// The double is a member and already built when it is installed; the queries used before are kept
// for the destructor.
ScopedViewQueries::ScopedViewQueries(SCENE* scene) : double_(scene) {
    previous_ = SetViewQueries(&double_);
}

// Runs before the member double is destroyed, so the installed pointer does not outlive it. Nested
// scopes must end in reverse order for the right queries to come back.
ScopedViewQueries::~ScopedViewQueries() {
    SetViewQueries(previous_);
}
