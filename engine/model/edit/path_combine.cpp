// Path offsets, combinations and derived paths: new paths made out of the scene's paths
// (offsets, bands, booleans, extrusions) or out of its objects.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/view_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A copy of a path's points (an empty vector for a path out of range).
std::vector<POINT3D> PathPoints(const SCENE* s, int path) {
    int32_t n = 0;
    const POINT3D* p = s->UsePath(path, &n);
    return p && n > 0 ? std::vector<POINT3D>(p, p + n) : std::vector<POINT3D>();
}

// Exact comparison of the coordinates. The flags are left out, so the two ends of a closed path
// match even when their kinds differ.
bool Same3(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The low byte of a point's flags is its kind. A kind belongs to the segment that starts at the
// point: p[i] describes the segment from i to i + 1, which is how ShiftPath and
// ShiftPathSegmentsOfKind read it.
int Kind(const POINT3D& p) {
    return p.flags & 0xFF;
}

// A closed path repeats its first point at its end, so a looped path of n points has n - 1
// distinct corners, and index n - 2 is the neighbour before point 0.
bool Looped(const std::vector<POINT3D>& p) {
    return p.size() >= 3 && Same3(p.front(), p.back());
}

// Removes the paths (indices into the store as it stands), the highest first so that the
// others keep their places. Results are added before their inputs are removed: the store
// only falls back to its one empty path when nothing at all is left.
void RemovePaths(SCENE* s, std::vector<int> paths) {
    std::sort(paths.begin(), paths.end());
    // A path listed twice must go once: after the first removal the same index would name the path
    // that followed it. {2, 5, 2} becomes {2, 5}, removed as 5 then 2.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        s->RemovePath(*it);
}

// A path added from points turned back out of a horizontal frame.
int AddRing(SCENE* s, const POINT2D* ring, int n, int32_t z, double az, double ax) {
    // An empty ring adds nothing and returns 0, which callers read as a failed addition. The
    // points get flags 0, so kinds of the input paths do not pass into the result.
    if (n <= 0) return 0;
    std::vector<POINT3D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        pts[size_t(i)] = POINT3D{ring[i].x, ring[i].y, z, 0};
    // Undoes the turns az and ax that made the plane horizontal. ring, z, az and ax must therefore
    // come from the same Flat.
    POINT3D::Polygon_RestoreFromHorizontal(pts.data(), n, az, ax);
    return s->AddPath(nullptr, pts.data(), n);
}

POINT2D Turned(const POINT2D& p, const POINT2D& centre, double a) {
    // Counterclockwise for a positive angle with x to the right and y up, rounded to whole units:
    // (100, 0) about (0, 0) by kPi / 4 gives (71, 71).
    const double c = std::cos(a), s = std::sin(a);
    const double dx = double(p.x) - centre.x, dy = double(p.y) - centre.y;
    return POINT2D{int32_t(std::lround(centre.x + dx * c - dy * s)),
                   int32_t(std::lround(centre.y + dx * s + dy * c))};
}

// The image of o across the line through c along direction u (c to q).
POINT2D Mirrored(const POINT2D& o, const POINT2D& c, const POINT2D& q) {
    const double ux = double(q.x) - c.x, uy = double(q.y) - c.y;
    const double len2 = ux * ux + uy * uy;
    // When q falls on c there is no line to mirror across, and the point comes back unchanged.
    if (len2 <= 0.0) return o;
    const double dx = double(o.x) - c.x, dy = double(o.y) - c.y;
    // t places the foot of the perpendicular from o along c to q; the image is as far beyond that
    // foot as o is before it. With c (0, 0), q (20, 0) and o (10, 5), t is 0.5, the foot is (10,
    // 0) and the image is (10, -5).
    const double t = (dx * ux + dy * uy) / len2;
    const double px = t * ux, py = t * uy;
    return POINT2D{int32_t(std::lround(c.x + 2 * px - dx)),
                   int32_t(std::lround(c.y + 2 * py - dy))};
}

// Angle at the corner, counterclockwise from the direction of a to the direction of b, brought
// into one positive turn and cut to whole degrees. A square corner thus reads about 90 or about
// 270 depending on the order of a and b.
int WholeDegrees(const POINT2D& a, const POINT2D& at, const POINT2D& b) {
    double d = std::atan2(double(b.y) - at.y, double(b.x) - at.x) -
               std::atan2(double(a.y) - at.y, double(a.x) - at.x);
    while (d < 0)
        d += 2 * kPi;
    return int(d * 180.0 / kPi);
}

bool RightAngle(int deg) {
    // Both turning senses count as square. The margin of a degree absorbs rounded coordinates and
    // the truncation in WholeDegrees, which can turn 89.99 into 89.
    return (deg >= 89 && deg <= 91) || (deg >= 269 && deg <= 271);
}

// The path's points as a 2D ring in the frame of normal (the path's own when null).
struct Flat {
    std::vector<POINT2D> ring;
    // The two turns that laid the path flat. InFrame repeats them on other paths and AddRing
    // undoes them.
    double az = 0.0, ax = 0.0;
    // The height of the flattened plane, taken from the first point; AddRing gives it to each
    // point of a result before turning it back.
    int32_t z = 0;
};

bool FlatOf(const std::vector<POINT3D>& p, const POINT3DD* normal, Flat* out) {
    // An empty path is the one case that fails. It also covers an index out of range, for which
    // PathPoints returns no points.
    if (p.empty()) return false;
    std::vector<POINT3D> h(p.size());
    POINT3D::Polygon_SetHorizontal(p.data(), int(p.size()), h.data(), &out->az, &out->ax, normal);
    // A single point defines no plane, so it is used as it stands rather than as the turned copy.
    if (p.size() == 1) h[0] = p[0];
    out->ring.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        out->ring[i] = POINT2D{h[i].x, h[i].y};
    out->z = h[0].z;
    return true;
}

// The normal of the plan view; other views use the path's own normal.
const POINT3DD* ViewNormal(const SCENE* s) {
    static const POINT3DD up{0.0, 0.0, 1.0};
    return s->viewMode == 0 ? &up : nullptr;
}

// Points of another path in the horizontal frame of f (the same two turns).
std::vector<POINT2D> InFrame(const std::vector<POINT3D>& p, const Flat& f) {
    std::vector<POINT3D> t(p);
    if (!t.empty()) {
        // The turn by az comes before the turn by ax. Turns about different axes do not commute,
        // so the other order would put the points in another frame than the reference ring.
        PTM7(t.data(), int(t.size()), t.data(), f.az);
        PT312(t.data(), int(t.size()), t.data(), 0.0, f.ax, 0.0);
    }
    std::vector<POINT2D> out(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        out[i] = POINT2D{t[i].x, t[i].y};
    return out;
}

// Path i as a ring in the frame of the reference path, turning as the reference turns; false
// when it has fewer than minPoints points or does not lie in the reference's plane.
bool CoplanarRing(const SCENE* s, int i, size_t minPoints, const std::vector<POINT3D>& ref,
                  const Flat& frame, int clockwise, std::vector<POINT2D>* out) {
    const std::vector<POINT3D> other = PathPoints(s, i);
    // Combining asks for at least 1 point and the difference for 4, the size of a closed triangle
    // with its first point repeated. When this test fails, out is left untouched.
    if (other.size() < minPoints ||
        !POINT3D::Polygon_IsCoplanarWith(ref.data(), int(ref.size()), other.data(),
                                         int(other.size())))
        return false;
    *out = InFrame(other, frame);
    // Both operands of a Boolean are given the same turning sense, so a path drawn the other way
    // round is reversed here.
    if (POINT2D::Polygon_IsClockwise(out->data(), int(out->size())) != clockwise)
        std::reverse(out->begin(), out->end());
    return true;
}

} // namespace

namespace orvex {

// Moves points of a path sideways by d. segment >= 0 takes the two ends of that segment, -1 the
// selected points, and all takes every point. Each point is offset within a small line of up to
// three points (previous, itself, next), and its shifted image is kept. With out given, the moved
// points are appended there and the path stays as it is. Returns 0 for fewer than two points or a
// failed step.
int ShiftPath(SCENE* scene, int path, int segment, int32_t d, int all, int plainEnds, LIST* out) {
    if (path == -2) path = scene->currentPath;
    const std::vector<POINT3D> p = PathPoints(scene, path);
    const int n = int(p.size());
    if (n < 2) return 0;
    // Fewer than two selected points span no segment to shift, so the whole path is taken instead.
    if (segment == -1 && scene->PathNbSelPoint(path) < 2) all = 1;
    // The selection as it stands before any point moves.
    std::vector<char> selected(p.size(), 0);
    for (int i = 0; i < n; ++i)
        selected[size_t(i)] = char(scene->IsPathPointSelected(path, i));
    auto concerned = [&](int i) {
        // A missing neighbour is passed in as a negative index and counts as not concerned, so
        // callers need no test of their own.
        if (i < 0 || i >= n) return false;
        return all || i == segment || i == segment + 1 || (segment == -1 && selected[size_t(i)]);
    };
    // Computed in the horizontal frame of the path; a level path is its own frame.
    std::vector<POINT3D> h = p;
    double az = 0.0, ax = 0.0;
    const bool level = scene->IsPathLevel(path) != 0;
    if (!level) POINT3D::Polygon_SetHorizontal(p.data(), n, h.data(), &az, &ax, ViewNormal(scene));
    // Each point keeps its own height across the plane of the computation: a path that does
    // not lie in that plane (a sloping path offset in plan) is not flattened onto its first
    // point's height.
    std::vector<POINT3D> across(p);
    if (!level) {
        // The same two turns as the horizontal frame, az then ax, so that the z kept here can be
        // turned back together with the shifted x and y.
        PTM7(across.data(), n, across.data(), az);
        PT312(across.data(), n, across.data(), 0.0, ax, 0.0);
    }
    std::vector<POINT2D> q(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        q[size_t(i)] = POINT2D{h[size_t(i)].x, h[size_t(i)].y};

    std::vector<POINT3D> moved(p);
    for (int i = 0; i < n; ++i) {
        if (!concerned(i)) continue;
        const int rawPrev = scene->PathPrevPoint(path, i, segment == -1);
        const int rawNext = scene->PathNextPoint(path, i);
        int prev = concerned(rawPrev) ? rawPrev : -1;
        int next = concerned(rawNext) ? rawNext : -1;
        // A segment of kind 2 gives no direction either: the one arriving at i is described by
        // point i - 1, the one leaving by point i.
        if (i > 0 && Kind(p[size_t(i - 1)]) == 2) prev = -1;
        if (Kind(p[size_t(i)]) == 2) next = -1;
        const POINT2D& c = q[size_t(i)];
        POINT2D line[3];
        int m = 0, own = 0;
        bool havePrev = prev >= 0, haveNext = next >= 0;
        POINT2D before{}, after{};
        if (havePrev) before = q[size_t(prev)];
        if (haveNext) after = q[size_t(next)];
        if (!havePrev && rawPrev >= 0) {
            if (i == n - 1 && i > 0 && Kind(p[size_t(i - 1)]) == 2) {
                before = Turned(q[size_t(i - 1)], c, -kPi / 4);
                havePrev = true;
            } else if (haveNext && !plainEnds) {
                before = Mirrored(after, c, q[size_t(rawPrev)]);
                havePrev = true;
            }
        }
        if (!haveNext && rawNext >= 0) {
            if (i == 0 && Kind(p[0]) == 2) {
                after = Turned(q[1], c, kPi / 4);
                haveNext = true;
            } else if (havePrev && prev >= 0 && !plainEnds) {
                after = Mirrored(before, c, q[size_t(rawNext)]);
                haveNext = true;
            }
        }
        if (havePrev && haveNext) {
            // A right-angle return keeps its width: the far neighbour is moved square.
            if (i > 1 && Kind(p[size_t(i)]) == 0 && Kind(p[size_t(i - 1)]) == 3 &&
                Kind(p[size_t(i - 2)]) == 0 &&
                RightAngle(WholeDegrees(q[size_t(i)], q[size_t(i - 1)], q[size_t(i - 2)]))) {
                // The return is the segment of kind 3 between two of kind 0, here arriving at this
                // point. before is moved square to it by its own length: from (0, 0) to (100, 0),
                // a before at (0, 0) becomes (0, -100) or (0, 100), depending on the side on which
                // the corner lies.
                const int32_t vx = c.x - q[size_t(i - 1)].x, vy = c.y - q[size_t(i - 1)].y;
                if (q[size_t(i - 1)].IsOnTheLeftOfVector(&c, &after) == 1)
                    before = POINT2D{before.x + vy, before.y - vx};
                else
                    before = POINT2D{before.x - vy, before.y + vx};
            }
            if (i > 0 && i < n - 2 && Kind(p[size_t(i - 1)]) == 0 && Kind(p[size_t(i + 1)]) == 0 &&
                Kind(p[size_t(i)]) == 3 &&
                RightAngle(WholeDegrees(q[size_t(i - 1)], c, q[size_t(i + 1)]))) {
                // The same return seen from its start: it leaves this point, so the next point is
                // the one moved. With c (0, 0) and the next point at (100, 0), after becomes (100,
                // -100) or (100, 100).
                const int32_t wx = q[size_t(i + 1)].x - c.x, wy = q[size_t(i + 1)].y - c.y;
                if (q[size_t(i + 1)].IsOnTheLeftOfVector(&q[size_t(i - 1)], &c) == 1)
                    after = POINT2D{after.x + wy, after.y - wx};
                else
                    after = POINT2D{after.x - wy, after.y + wx};
            }
        }
        if (havePrev) line[m++] = before;
        // The point's place in the short line, 0 without a previous point and 1 with one; the
        // result is read back from the same place.
        own = m;
        line[m++] = c;
        if (haveNext) line[m++] = after;
        if (m < 2) continue; // a lone point has no direction to move along
        POINT2D shifted[3];
        // A failed offset ends the call before anything is written to the path or to the list.
        if (!POINT2D::Polygon_Offset(line, m, shifted, d)) return 0;
        // x and y come from the offset, the height from the point itself. The original flags are
        // kept so that the segments keep their kinds.
        moved[size_t(i)] =
            POINT3D{shifted[own].x, shifted[own].y, across[size_t(i)].z, p[size_t(i)].flags};
    }
    if (!level) {
        // Points that are not concerned still hold their scene coordinates in moved; turning them
        // back would displace them.
        for (int i = 0; i < n; ++i)
            if (concerned(i)) POINT3D::Polygon_RestoreFromHorizontal(&moved[size_t(i)], 1, az, ax);
    }
    if (out) {
        for (int i = 0; i < n; ++i)
            if (concerned(i) && !out->AddItem(&moved[size_t(i)])) return 0;
        return 1;
    }
    int32_t count = 0;
    POINT3D* live = scene->UsePath(path, &count);
    if (!live || count != n) return 0;
    for (int i = 0; i < n; ++i)
        if (concerned(i)) live[i] = moved[size_t(i)];
    // The first and last points of a closed path are one corner stored twice. When one copy moved,
    // the other follows so that the path stays closed; if both moved, the first decides.
    if (Looped(p)) {
        if (concerned(0))
            live[n - 1] = moved[0];
        else if (concerned(n - 1))
            live[0] = moved[size_t(n - 1)];
    }
    return 1;
}

// Shifts one segment after another, each from the path as the previous shift left it, and returns
// how many shifts succeeded. A corner between two segments of the kind is moved by both passes.
int ShiftPathSegmentsOfKind(SCENE* scene, int path, int32_t d, int kind) {
    int done = 0;
    int32_t n = 0;
    scene->UsePath(path, &n);
    for (int i = 0; i < n - 1; ++i) {
        int32_t count = 0;
        // Fetched again in each pass, because ShiftPath has written to the path since.
        const POINT3D* p = scene->UsePath(path, &count);
        if (!p || i >= count - 1) break;
        if (Kind(p[i]) == kind) done += ShiftPath(scene, path, i, d, 0, 0, nullptr);
    }
    return done;
}

// Turns a path into a closed band between itself and its offset by d, in place. A path of n points
// becomes 2n + 1: the two points A, B with offsets A', B' give A, B, B', A', A.
int BuildPolygonFromPath(SCENE* scene, int path, int32_t d) {
    const std::vector<POINT3D> p = PathPoints(scene, path);
    if (p.size() < 2) return 0;
    LSPOINT3D offset;
    offset.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    // Giving the list keeps the path itself unshifted, since the band needs both sides. The path
    // is replaced only once the offset has succeeded.
    int ok = ShiftPath(scene, path, -1, d, 1, 1, &offset);
    if (ok) {
        // The path, its offset walked back, and the path's first point to close the band.
        std::vector<POINT3D> band(p);
        for (int i = offset.count - 1; i >= 0; --i)
            band.push_back(*static_cast<const POINT3D*>(offset.UseItem(i)));
        band.push_back(p[0]);
        ok = scene->SetPathPoints(path, band.data(), int(band.size()));
    }
    offset.Destroy();
    return ok ? 1 : 0;
}

// Gives a path as a flat ring, with the turns and height needed to bring results back into the
// scene. Each output may be null. For an empty path it returns 0, with the list cleared and the
// other outputs untouched.
int GetPathPolygon2D(SCENE* scene, int path, LIST* list, double* az, double* ax, int32_t* z,
                     const POINT3DD* normal) {
    if (list) list->Clear();
    Flat f;
    if (!FlatOf(PathPoints(scene, path), normal, &f)) return 0;
    if (az) *az = f.az;
    if (ax) *ax = f.ax;
    if (z) *z = f.z;
    if (list && !list->AddItems(f.ring.data(), int(f.ring.size()))) return 0;
    return 1;
}

// Unites or intersects the first selected path, S, with the other paths lying in its plane. The
// candidates are chosen by plane, not by selection. Returns 0 when there is no mode, no selected
// path, fewer than two paths, or an addition fails.
int CombineSelPathes(SCENE* scene, int flags, const POINT3DD* normal) {
    const int mode = flags & (kPolyUnion | kPolyIntersection);
    if (!mode || scene->NbPath() < 2) return 0;
    const int s = scene->GetFirstSelPath();
    if (s < 0) return 0;
    const std::vector<POINT3D> sPoints = PathPoints(scene, s);
    Flat sf;
    if (!FlatOf(sPoints, normal, &sf)) return 0;
    const int sClockwise = POINT2D::Polygon_IsClockwise(sf.ring.data(), int(sf.ring.size()));
    std::vector<POINT2D> sRing = sf.ring;

    // The store is left as it is until the results are known: the paths taken in are marked,
    // the results added, and only then are S and the marked paths removed.
    const int total = scene->NbPath();
    std::vector<char> taken(static_cast<size_t>(total), 0);
    taken[size_t(s)] = 1;
    std::vector<std::vector<POINT2D>> result;
    VLIST rings{};
    rings.Create(4, int(sizeof(POINT2D)), 32);
    bool changed = true;
    // A union can bring S into contact with a path already tried, so passes go on until one takes
    // nothing in. If S touches B and only B touches C, and C is tried first, C is left in the
    // first pass and joined in the second.
    while (changed) {
        changed = false;
        for (int i = total - 1; i >= 0; --i) {
            if (taken[size_t(i)]) continue;
            std::vector<POINT2D> o;
            if (!CoplanarRing(scene, i, 1, sPoints, sf, sClockwise, &o)) continue;
            rings.Clear();
            if (!POINT2D::Polygon_Boolean(o.data(), int(o.size()), sRing.data(), int(sRing.size()),
                                          &rings, mode | kPolyCloseRings))
                continue;
            if (mode == kPolyIntersection) {
                // Each path is intersected with the unchanged S, and its rings are results of
                // their own. The path is marked once the Boolean succeeds, however many rings it
                // gave.
                taken[size_t(i)] = 1;
                for (int r = 0; r < rings.clusters.count; ++r) {
                    int32_t m = 0;
                    auto* ring = static_cast<POINT2D*>(rings.UseCluster(r, &m));
                    if (ring && m > 0) result.emplace_back(ring, ring + m);
                }
                changed = true;
            } else if (rings.clusters.count == 1) {
                int32_t m = 0;
                auto* ring = static_cast<POINT2D*>(rings.UseCluster(0, &m));
                if (ring && m > 0) {
                    sRing.assign(ring, ring + m);
                    taken[size_t(i)] = 1;
                    changed = true;
                }
            }
            rings.Clear();
        }
        // S does not change in an intersection, so a second pass would repeat the same tests.
        if (mode == kPolyIntersection) break;
    }
    rings.Destroy();
    if (mode == kPolyUnion) result.push_back(sRing);
    // Leaving here on a failure comes before the removal, so the input paths are still in the
    // store.
    for (const std::vector<POINT2D>& r : result)
        if (!AddRing(scene, r.data(), int(r.size()), sf.z, sf.az, sf.ax)) return 0;
    std::vector<int> inputs;
    for (int i = 0; i < total; ++i)
        if (taken[size_t(i)]) inputs.push_back(i);
    RemovePaths(scene, inputs);
    return 1;
}

// Cuts the other paths in its plane out of the one selected path, S; path k is intersected with S
// instead, and a k of -1 names none. It needs exactly one selected path. Returns the result of the
// last addition, 0 when nothing is left of S.
int GetPathDifference(SCENE* scene, const POINT3DD* normal, int k) {
    const int s = scene->GetFirstSelPath();
    if (scene->NbPath() < 2 || s < 0 || scene->NbSelPath() != 1) return 0;
    const std::vector<POINT3D> sPoints = PathPoints(scene, s);
    Flat sf;
    if (!FlatOf(sPoints, normal, &sf)) return 0;
    const int sClockwise = POINT2D::Polygon_IsClockwise(sf.ring.data(), int(sf.ring.size()));
    std::vector<std::vector<POINT2D>> result{sf.ring};
    std::vector<int> used{s};
    VLIST rings{};
    rings.Create(4, int(sizeof(POINT2D)), 32);
    for (int i = 0; i < scene->NbPath(); ++i) {
        if (i == s) continue;
        std::vector<POINT2D> o;
        if (!CoplanarRing(scene, i, 4, sPoints, sf, sClockwise, &o)) continue;
        used.push_back(i);
        std::vector<std::vector<POINT2D>> next;
        // Each path is applied to every piece left by the earlier ones, since a cut may have split
        // S into several rings.
        for (const std::vector<POINT2D>& r : result) {
            if (POINT2D::Polygon_Interference(o.data(), int(o.size()), r.data(), int(r.size()),
                                              1) == 3) {
                // A hole wholly inside: both stay, side by side.
                next.push_back(r);
                // The inner ring joins the working rings, so the paths that follow are applied to
                // it as well.
                next.push_back(o);
                continue;
            }
            rings.Clear();
            const int mode = i == k ? kPolyIntersection : kPolySecondMinusFirst;
            // The order of the operands matters: the path is first and the piece second, so second
            // minus first leaves the piece without the path. A failure returns with the store
            // untouched, as the results are added only after the loop.
            if (!POINT2D::Polygon_Boolean(o.data(), int(o.size()), r.data(), int(r.size()), &rings,
                                          mode | kPolyCloseRings)) {
                rings.Destroy();
                return 0;
            }
            for (int c = 0; c < rings.clusters.count; ++c) {
                int32_t m = 0;
                auto* ring = static_cast<POINT2D*>(rings.UseCluster(c, &m));
                if (ring && m > 0) next.emplace_back(ring, ring + m);
            }
        }
        result.swap(next);
    }
    rings.Destroy();
    // The results go in first, then S and the paths used go: the store falls back to its one
    // empty path only when nothing is left.
    int last = 0;
    for (const std::vector<POINT2D>& r : result)
        last = AddRing(scene, r.data(), int(r.size()), sf.z, sf.az, sf.ax);
    RemovePaths(scene, used);
    return last;
}

// Raises a vertical rectangle from z1 to z2 on each segment of a level path, then removes the
// path. A path of 4 points gives 3 faces. The path's own height is not used, and t > 0 shortens
// the faces at some corners.
int ExtrudePath(SCENE* scene, int path, int32_t z1, int32_t z2, int32_t t, const POINT3DD* normal) {
    const std::vector<POINT3D> p = PathPoints(scene, path);
    const int n = int(p.size());
    if (n < 2 || !scene->IsPathLevel(path)) return 0;
    const bool looped = Looped(p);
    int added = 0;
    for (int i = 0; i + 1 < n; ++i) {
        POINT3D seg[2] = {p[size_t(i)], p[size_t(i + 1)]};
        if (t > 0) {
            // Shortened at concave inner corners so that walls of thickness t meet there.
            auto cut = [&](int at, int before, int after, int end) {
                // A negative neighbour means the free end of an open path, which is not cut. In
                // the calls below, end 1 goes with the segment's first point and end 0 with its
                // second.
                if (before < 0 || after < 0) return;
                double a = 0.0;
                POINT3D_GetCornerAngle(&p[size_t(before)], &p[size_t(at)], &p[size_t(after)],
                                       normal, &a);
                // Corners whose angle lies between 0 and 180 degrees, seen along the normal, keep
                // their full length.
                if (std::sin(a) > 0.0) return;
                const double tn = std::tan(a / 2.0);
                // An angle near 0 or 360 degrees would make the division below grow without bound.
                if (std::fabs(tn) < 1e-12) return;
                // The cut is t / tan(a / 2), without its sign and in whole units; the minus sign
                // shortens the segment. For a = 240 degrees and t = 200, the tangent of 120
                // degrees is about -1.732 and the cut is 115.
                POINT3D::Segment_Extend(seg, -std::trunc(std::fabs(double(t) / tn)), end);
            };
            // Across the closing point of a loop the neighbour is n - 2, because n - 1 repeats
            // point 0; for the last segment it is likewise point 1.
            const int beforeA = i > 0 ? i - 1 : (looped ? n - 2 : -1);
            const int afterB = i + 2 < n ? i + 2 : (looped ? 1 : -1);
            cut(i, beforeA, i + 1, 1);
            cut(i + 1, i, afterB, 0);
        }
        const POINT3D face[5] = {{seg[0].x, seg[0].y, z1, 0},
                                 {seg[1].x, seg[1].y, z1, 0},
                                 {seg[1].x, seg[1].y, z2, 0},
                                 {seg[0].x, seg[0].y, z2, 0},
                                 {seg[0].x, seg[0].y, z1, 0}};
        added += scene->AddPath(nullptr, face, 5);
    }
    // The path is given up only when each of its n - 1 segments has its face.
    if (added != n - 1) return 0;
    scene->RemovePath(path == -2 ? scene->currentPath : path);
    return 1;
}

// Adds the rings of a path stored with an object as separate scene paths. Returns 1 when at least
// one was added.
int AddPathsFromObjectPath(SCENE* scene, int rank, int key) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    int32_t length = 0;
    const auto* p = static_cast<const POINT3D*>(scene->UseObjectExtraData(rank, key, &length));
    // The path of key 0 is counted in points, other keys in bytes.
    const int n = key == 0 ? length : length / int(sizeof(POINT3D));
    if (!p || n <= 0) return 0;
    VLIST rings{};
    rings.Create(4, int(sizeof(POINT3D)), 32);
    if (!POINT3D_SplitRings(&rings, p, n)) {
        rings.Destroy();
        return 0;
    }
    int added = 0;
    const bool wall = o->kind == OBJTYPE_WALL && rings.clusters.count > 1;
    for (int r = 0; r < rings.clusters.count; ++r) {
        int32_t m = 0;
        auto* ring = static_cast<POINT3D*>(rings.UseCluster(r, &m));
        if (!ring || m <= 0) continue;
        // For a wall with several rings, the first goes in without its last point: a ring of 5
        // points is added as 4. The other rings keep all of theirs.
        if (wall && r == 0 && m > 1) --m;
        added |= scene->AddPathUnique(ring, m);
    }
    rings.Destroy();
    return added ? 1 : 0;
}

int AddPathFromWallChain(SCENE* scene, int rank) {
    const OBJECT* wall = scene->UseObject(rank);
    if (!wall || wall->kind != OBJTYPE_WALL) return 0;
    LIST points{};
    points.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    int32_t start = rank;
    int ok = GetWallChain(scene, &start, &points, nullptr);
    int added = 0;
    if (ok && points.count > 0) {
        auto* p = static_cast<POINT3D*>(points.UseItems());
        // The points take the height of the wall asked for, so the path is level whatever heights
        // the chain gave.
        for (int i = 0; i < points.count; ++i)
            p[i].z = wall->pos.z;
        added = scene->AddPathUnique(p, points.count);
    }
    points.Destroy();
    return added;
}

// Picks the outline by kind and view. A wall gives its own path in elevation (viewMode 1) and its
// chain elsewhere; another object gives its stored path if it has one, else its footprint in plan
// or its rectangle in elevation. Other views give 0.
int AddPathFromObject(SCENE* scene, int rank) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    if (o->kind == OBJTYPE_WALL)
        return scene->viewMode == 1 ? AddPathsFromObjectPath(scene, rank, 0)
                                    : AddPathFromWallChain(scene, rank);
    if (scene->HasObjectExtraData(rank, 0)) return AddPathsFromObjectPath(scene, rank, 0);
    POINT3D ring[5];
    if (scene->viewMode == 0) {
        // The plan outline of the object at z 0.
        POINT2D outline[4];
        const_cast<OBJECT*>(o)->GetFootprint2D(outline);
        for (int i = 0; i < 4; ++i)
            ring[i] = POINT3D{outline[i].x, outline[i].y, 0, 0};
    } else if (scene->viewMode == 1) {
        // The rectangle of its 3D entry in the elevation, brought back into the scene.
        RECT2D r;
        if (!scene->store3D.GetEntries3DRect2D(rank, 1, &r, 0, 0) || r.xmin > r.xmax ||
            r.ymin > r.ymax)
            return 0;
        const POINT2D corners[4] = {
            {r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}, {r.xmax, r.ymin}};
        scene->store2D.elevation.ElevationPoint2DToPoint3D(4, corners, ring);
        // The flags are cleared so that each segment has kind 0. The fifth point is filled just
        // below, with the first, to close the ring.
        for (POINT3D& q : ring)
            q.flags = 0;
    } else {
        return 0;
    }
    ring[4] = ring[0];
    return scene->AddPathUnique(ring, 5);
}

int AddPathFromSelection(SCENE* scene, uint32_t mask) {
    const int total = scene->GetObjectNb();
    // Marking comes before adding so that a chain with several matching walls is added once: if
    // walls 3, 4 and 5 share the chain start 3, only 3 is marked.
    std::vector<char> marked(static_cast<size_t>(total), 0);
    for (int r = 0; r < total; ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || !(o->state & mask)) continue;
        int target = r;
        if (o->kind == OBJTYPE_WALL) {
            const int32_t first = GetWallChainStart(scene, r);
            if (first >= 0 && first < total) target = first;
        }
        marked[size_t(target)] = 1;
    }
    for (int r = 0; r < total; ++r)
        if (marked[size_t(r)]) AddPathFromObject(scene, r);
    // The number of objects looked at, not of paths added.
    return total;
}

// Adds as paths the object faces lying in the plane of the given path, then cuts them out of it
// through GetPathDifference. The face of the wall with wallOrder is intersected instead. Paths
// already in the store and in that plane take part too.
int CutPathByFaces(SCENE* scene, int path, int32_t wallOrder) {
    const std::vector<POINT3D> a = PathPoints(scene, path);
    int face = -1;
    for (int r = 0; r < scene->GetObjectNb() && !a.empty(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || !(o->kind == 1 || o->kind == 2 || o->kind == 3 || o->kind == OBJTYPE_WALL))
            continue;
        if ((o->state & 0x41A0000u) || (o->flags2 & (0x400u | 0xC0u))) continue;
        int32_t first = 0, total = 0;
        if (!scene->store3D.GetEntry3DSpan(r, 1, &first, &total) || total <= 1) continue;
        const int parts = o->kind == 3 ? 1 : 2;
        for (int part = 0; part < parts; ++part) {
            int n = 0;
            const POINT3D* q = scene->store3D.UseEntry3DPartPoints3D(r, part, &n);
            if (!q || n <= 0 ||
                !POINT3D::Polygon_ArePointsInPlane(a.data(), int(a.size()), q, n, 1.0))
                continue;
            std::vector<POINT3D> ring(q, q + n);
            // GetPathDifference passes over rings of fewer than 4 points, so a face stored open is
            // closed here; a triangle then has its 4.
            if (ring.size() < 3 || !Same3(ring.front(), ring.back())) ring.push_back(ring.front());
            if (!scene->AddPath(nullptr, ring.data(), int(ring.size()))) return 0;
            if (o->kind == OBJTYPE_WALL && o->order == wallOrder) {
                face = scene->NbPath() - 1;
                const int before = scene->NbPath();
                // Adding the wall's own path brings in its rings. The first path added, just after
                // the face, is removed again, so the further rings stay to be cut out. Its index
                // is above face, which therefore remains valid.
                if (AddPathsFromObjectPath(scene, r, 0) && scene->NbPath() > before)
                    scene->RemovePath(face + 1);
            }
        }
    }
    // Only point 0 of the reference path stays selected.
    scene->SelPointInPath(-1, -1, 0);
    // GetPathDifference finds its subject through the selection and refuses more than one selected
    // path.
    scene->SelPointInPath(path, 0, 1);
    POINT3DD normal{};
    if (!a.empty() && POINT3D::Polygon_GetNormal(a.data(), int(a.size()), &normal)) {
        const POINT3DD against{-normal.x, -normal.y, -normal.z};
        // When no wall matched, face is still -1 and every path is subtracted. The outcome of the
        // difference is not passed on: the call returns 1 either way.
        GetPathDifference(scene, &against, face);
    }
    return 1;
}

// Tells whether a wall meets the outline in plan and overlaps the heights from bottom to top. With
// a list given, the segments of each such wall are added to it, so the search goes on after the
// first hit.
int GetWallsMeetingOutline(SCENE* scene, const POINT2D* outline, int n, int32_t top, int32_t bottom,
                           LIST* list) {
    if (!outline || n <= 0) return 0;
    int met = 0;
    auto meet = [&](int r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || o->kind != OBJTYPE_WALL) return;
        int32_t wallTop = 0, wallBottom = 0;
        scene->GetObjectTopBottom(r, &wallTop, &wallBottom);
        // Strict on both sides, so touching is not overlapping: a wall from 0 to 2500 does not
        // meet a piece from 2500 to 3000.
        if (!(wallBottom < top && wallTop > bottom)) return;
        // The first outline of the wall's plan entry, its boxes compared first.
        int32_t count = 0;
        const POINT2D* wall = scene->UseObjectPlanPoints(r, &count);
        if (!wall || count < 2) return;
        if (!POINT2D::Polygon_Interference(wall, count, outline, n, 1)) return;
        met = 1;
        if (list) ViewQueries().GetWallEntrySegments(&scene->store2D, r, list);
    };
    // A laying asks for each of its pieces: the walls filed for it are those whose bounds the
    // outline's bounds meet, the only ones whose boxes the test lets through.
    if (const orvex::WallFiling* filed = orvex::FiledWallsOf(scene)) {
        RECT2D bounds{};
        bounds.SetFromPoints(outline, n);
        std::vector<int32_t> ranks;
        filed->Meeting(bounds, &ranks);
        for (const int32_t r : ranks)
            if (r < scene->GetObjectNb()) meet(r);
        return met;
    }
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        meet(r);
    return met;
}

} // namespace orvex
