/*
 * Rotates, moves, projects and locates float plane points, and cuts rings of them into triangles.
 * The tests rest on the sign of one cross product, compared with exact zero, and the ear cutting
 * expects a clockwise outline with y up. A shape with holes is first turned into a single ring:
 * each hole is joined to the outline by a bridge walked there and back, then the ring goes to the
 * ear cutter. The work is done on copies, so the input lists keep their points, and those copies
 * must be destroyed on every way out.
 */
#include "engine/geometry/triangulate.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"

#include <cmath>

namespace {

inline bool Same(const POINT2DF& a, const POINT2DF& b) {
    return a.x == b.x && a.y == b.y;
}

// Side of p against a -> b: products of float differences, formed in double.
int Side(const POINT2DF& p, const POINT2DF& a, const POINT2DF& b) {
    // Positive when p lies left of a -> b with y up: for a (0,0), b (10,0) and p (3,4) it is 10 *
    // 4 - 0 * 3 = 40, so 1. Points on the line give 0 with no tolerance.
    const double c =
        (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

} // namespace

int POINT2DF::Tab_Rotate(const POINT2DF* src, int n, POINT2DF* dst, double angle) {
    if (!src || !dst || n <= 0) return 0;
    geom::TrigSlot& slot = geom::Caches().rotate2DF;
    // The slot is shared state, so it must be brought to this angle before its cosine and sine are
    // read.
    slot.Update(angle);
    const double c = slot.cos, s = slot.sin;
    for (int i = 0; i < n; ++i) {
        // Both coordinates are read before either is written, so src and dst may be the same
        // table.
        const double x = src[i].x, y = src[i].y;
        dst[i].x = float(x * c - y * s);
        dst[i].y = float(x * s + y * c);
    }
    return n;
}

void POINT2DF::Tab_Move(const POINT2DF* src, int n, POINT2DF* dst, float dx, float dy) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i) {
        dst[i].x = src[i].x + dx;
        dst[i].y = src[i].y + dy;
    }
}

void POINT2DF::ToPoint2D(POINT2D* out) const {
    if (!out) return;
    out->x = geom::Round(x);
    out->y = geom::Round(y);
}

// A null other measures the distance from the origin.
double POINT2DF::GetDistanceTo(const POINT2DF* other) const {
    const double dx = other ? double(x) - other->x : double(x);
    const double dy = other ? double(y) - other->y : double(y);
    return std::sqrt(dx * dx + dy * dy);
}

int POINT2DF::IsOnTheLeftOfLine(float ax, float ay, float bx, float by) const {
    return Side(*this, POINT2DF{ax, ay}, POINT2DF{bx, by});
}

// The corners must run clockwise: the inside is then on the right of all three sides, and one
// positive side is enough to put p outside. With counterclockwise corners even an inner point
// gives -1.
int POINT2DF::LocateInTriangle(const POINT2DF* p, const POINT2DF* a, const POINT2DF* b,
                               const POINT2DF* c) {
    if (!p || !a || !b || !c) return -1;
    const int s1 = Side(*p, *a, *b), s2 = Side(*p, *b, *c), s3 = Side(*p, *c, *a);
    if (s1 > 0 || s2 > 0 || s3 > 0) return -1;
    if (s1 == 0 || s2 == 0 || s3 == 0) return 0;
    return 1;
}

// The signed distance from a, along a -> b, to the foot of this point; it is negative behind a,
// and 0 when a and b coincide.
double POINT2DF::Projection(const POINT2DF* a, const POINT2DF* b) const {
    if (!a || !b) return 0.0;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = std::sqrt(ex * ex + ey * ey);
    if (len == 0.0) return 0.0;
    return ((double(x) - a->x) * ex + (double(y) - a->y) * ey) / len;
}

int POINT2DF::ProjectOnVector(const POINT2DF* a, const POINT2DF* b, int segment) {
    if (!a || !b) return 0;
    const double ex = double(b->x) - a->x, ey = double(b->y) - a->y;
    const double len = std::sqrt(ex * ex + ey * ey);
    if (len == 0.0) return 0;
    // The distance becomes a fraction of the edge: point (3,4) on (0,0) -> (10,0) gives 3 / 10 =
    // 0.3 and moves to (3,0). With segment set, a foot beyond either end is refused and the point
    // stays as it was.
    const double t = Projection(a, b) / len;
    if (segment && (t < 0.0 || t > 1.0)) return 0;
    x = float(a->x + ex * t);
    y = float(a->y + ey * t);
    return 1;
}

int POINT2DF::Polygon_IsClockwise(const POINT2DF* pts, int n) {
    // The float rings take a reversal as any other turn.
    return geom::RingIsClockwise(pts, n, false);
}

void POINT2DF::Triangle_Set(POINT2DF* triangle, const POINT2DF* a, const POINT2DF* b,
                            const POINT2DF* c) {
    if (!triangle || !a || !b || !c) return;
    triangle[0] = *a;
    triangle[1] = *b;
    triangle[2] = *c;
}

void POINT2DF::Triangle_Copy(const POINT2DF* src, POINT2DF* dst) {
    if (!src || !dst) return;
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i];
}

// Removes the middle one of three neighbours, taken round the ring, when two of them coincide or
// all lie on one line. This also takes away a closing point equal to the first, and spikes that
// run out and back.
void POINT2DF_ListRemoveDegenerate(LIST* list) {
    if (!list || list->itemSize != int(sizeof(POINT2DF))) return;
    // Each turn removes a point or stops, so the loop ends.
    bool removed = true;
    while (removed && list->count > 2) {
        removed = false;
        const auto* p = static_cast<const POINT2DF*>(list->UseItems());
        if (!p) return;
        const int n = list->count;
        for (int i = 0; i < n; ++i) {
            const POINT2DF& a = p[(i + n - 2) % n];
            const int mid = (i + n - 1) % n;
            const POINT2DF& b = p[mid];
            const POINT2DF& c = p[i];
            if (Same(a, b) || Same(b, c) || Same(a, c) || Side(b, a, c) == 0) {
                removed = list->RemoveItem(mid) != 0;
                // The removal changes the count and the neighbours, so the search starts again
                // with the items fetched anew.
                break;
            }
        }
    }
}

int POINT2DF_TriangulateRing(const LIST* list, LIST* triangles, int mode) {
    if (!list || !triangles || list->itemSize != int(sizeof(POINT2DF))) return 0;
    const auto* src = static_cast<const POINT2DF*>(list->UseItems());
    const int n0 = list->count;
    if (mode == 0) {
        // A fan from the first point, for rings that can be seen whole from it: five points give
        // (0,1,2), (0,2,3) and (0,3,4). Fewer than three points give no triangle and still
        // succeed.
        for (int k = 1; k + 1 < n0; ++k) {
            POINT2DF t[3];
            POINT2DF::Triangle_Set(t, &src[0], &src[k], &src[k + 1]);
            if (!triangles->AddItem(t)) return 0;
        }
        return 1;
    }
    LIST work;
    work.Create(16, int(sizeof(POINT2DF)));
    if (n0 > 0 && !work.Copy(list, 0)) {
        work.Destroy();
        return 0;
    }
    // Only a failed list call makes this 0; when no ear is found, the loop ends with the triangles
    // cut so far and the result stays 1.
    int result = 1;
    bool cut = true;
    // Each turn cuts one ear (one point fewer) or stops.
    while (cut && work.count > 2) {
        cut = false;
        // Cutting an ear can leave neighbours in line or coinciding, so the ring is cleaned on
        // each turn, before its count and items are fetched.
        POINT2DF_ListRemoveDegenerate(&work);
        const int n = work.count;
        if (n < 3) break;
        const auto* p = static_cast<const POINT2DF*>(work.UseItems());
        for (int step = 0; step < n && !cut; ++step) {
            const int v = (step + n - 1) % n; // the last point first
            const POINT2DF& a = p[(v + n - 1) % n];
            const POINT2DF& b = p[v];
            const POINT2DF& c = p[(v + 1) % n];
            // In a clockwise ring a corner bulges outwards when it lies left of the chord from its
            // predecessor to its successor; others cannot be ears. The triangle a, b, c is then
            // clockwise, as LocateInTriangle needs.
            if (b.IsOnTheLeftOfLine(a.x, a.y, c.x, c.y) != 1) continue;
            // A point inside the ear, or on one of its two sides along the ring, blocks it:
            // once an earlier chord runs through a corner of the ring, that corner lies on
            // the side of a later candidate, and cutting it would reach across the ring. A
            // point on the chord itself does not block: the ring only touches it there.
            bool blocked = false;
            for (int k = 0; k < n && !blocked; ++k) {
                const POINT2DF& q = p[k];
                // Bridges to holes put the same place into the ring twice, so points equal to a
                // corner of the ear must not block it.
                if (Same(q, a) || Same(q, b) || Same(q, c)) continue;
                const int at = POINT2DF::LocateInTriangle(&q, &a, &b, &c);
                blocked = at == 1 || (at == 0 && (Side(q, a, b) == 0 || Side(q, b, c) == 0));
            }
            if (blocked) continue;
            POINT2DF t[3];
            // The corners are copied out before RemoveItem, since a, b and c refer to items of the
            // list being changed.
            POINT2DF::Triangle_Set(t, &a, &b, &c);
            if (!triangles->AddItem(t) || !work.RemoveItem(v)) {
                result = 0;
                break;
            }
            cut = true;
        }
        if (!result) break;
    }
    work.Destroy();
    return result;
}

// Cluster 0 is the outline and the others are holes. Each turn merges the hole nearest to the
// outline into it, until one ring is left for POINT2DF_TriangulateRing.
int POINT2DF_TriangulateWithHoles(const VLIST* vlist, LIST* triangles, int mode) {
    if (!vlist || !triangles) return 0;
    if (vlist->clusters.count <= 0) return 1;
    LIST ring;
    ring.Create(16, int(sizeof(POINT2DF)));
    // Returns after this point go through finish, or through done once work exists, so the lists
    // are freed; the triangulation passed as an argument runs before that.
    auto finish = [&](int r) {
        ring.Destroy();
        return r;
    };
    if (vlist->clusters.count == 1) {
        if (!vlist->GetCluster(&ring, 0, 0)) return finish(0);
        return finish(POINT2DF_TriangulateRing(&ring, triangles, mode));
    }
    VLIST work;
    work.Create(4, int(sizeof(POINT2DF)), 16);
    auto done = [&](int r) {
        work.Destroy();
        return finish(r);
    };
    if (!work.Copy(vlist)) return done(0);
    // Each turn removes one ring, so the loop ends.
    while (work.clusters.count > 1) {
        // The outline without its closing point; holes of fewer than 3 points go.
        int32_t n = 0;
        auto* outline = static_cast<POINT2DF*>(work.UseCluster(0, &n));
        if (n > 1 && Same(outline[n - 1], outline[0])) work.RemoveItemInCluster(0, n - 1);
        // Goes from the last hole down, so that removing one does not shift the holes still to be
        // looked at.
        for (int h = work.clusters.count - 1; h >= 1; --h) {
            int32_t m = 0;
            auto* hole = static_cast<POINT2DF*>(work.UseCluster(h, &m));
            if (m > 1 && Same(hole[m - 1], hole[0])) {
                work.RemoveItemInCluster(h, m - 1);
                // Keeps the count true for the next test: a closed hole A, B, A drops to 2 points
                // and is removed.
                --m;
            }
            if (m <= 2) work.RemoveCluster(h);
        }
        if (work.clusters.count <= 1) break;
        // Fetched again because dropping the closing point changed the outline and its count.
        outline = static_cast<POINT2DF*>(work.UseCluster(0, &n));

        // The hole point nearest to an outline edge, through its foot on the edge.
        double best = 2147483647.0;
        POINT2DF bridge{0, 0};
        int bestHole = -1, bestPoint = -1, bestEdge = -1;
        for (int h = 1; h < work.clusters.count; ++h) {
            int32_t m = 0;
            const auto* hole = static_cast<const POINT2DF*>(work.UseCluster(h, &m));
            for (int j = 0; j < m; ++j)
                for (int k = 0; k < n; ++k) {
                    // The edge runs from s to k, and k = 0 stands for the closing edge from the
                    // last point to the first.
                    const int s = k == 0 ? n - 1 : k - 1;
                    POINT2DF x = hole[j];
                    if (!x.ProjectOnVector(&outline[s], &outline[k], 1)) continue;
                    const double d = x.GetDistanceTo(&hole[j]);
                    if (d < best) {
                        best = d;
                        bridge = x;
                        bestHole = h;
                        bestPoint = j;
                        bestEdge = s;
                    }
                }
        }
        // No hole point has its foot within an outline edge, so the last hole is dropped without
        // being cut out, and the loop still moves on.
        if (bestHole < 0) {
            if (!work.RemoveLastCluster()) return done(0);
            continue;
        }
        // The run X, hole from the chosen point round to it again, X.
        LIST run;
        run.Create(16, int(sizeof(POINT2DF)));
        // Turns the hole so that the chosen point comes first. For four points and bestPoint 2 the
        // finished run is X, 2, 3, 0, 1, 2, X.
        int ok = work.GetCluster(&run, bestHole, 0) && run.CircularPermut(-bestPoint);
        if (ok) {
            const POINT2DF first = *static_cast<const POINT2DF*>(run.UseItem(0));
            ok = run.AddItem(&first) && run.InsertItem(&bridge, 0) && run.AddItem(&bridge);
        }
        if (ok) {
            int32_t m = 0;
            const auto* hole = static_cast<const POINT2DF*>(work.UseCluster(bestHole, &m));
            // The hole must run against the clockwise outline, so that the filled area stays on
            // the same side along the merged ring. X stands at both ends, so the reversed run
            // still starts and ends on the outline.
            if (POINT2DF::Polygon_IsClockwise(hole, m)) ok = run.ReverseItems(0, run.count);
        }
        // The run goes between the two ends of the chosen edge; for the closing edge of four
        // points that is position 4, the end of the ring. Removing the hole first leaves the
        // outline at cluster 0, as holes come after it.
        ok = ok && work.RemoveCluster(bestHole) &&
             work.InsertItemsInCluster(run.UseItems(), run.count, 0, bestEdge + 1);
        run.Destroy();
        if (!ok) return done(0);
    }
    if (!work.GetCluster(&ring, 0, 0)) return done(0);
    return done(POINT2DF_TriangulateRing(&ring, triangles, mode));
}
