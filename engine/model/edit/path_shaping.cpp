// Path shaping: the drawing tools of the path editor. Each tool works on the selected points
// of a working path, turns a copy of the path into its own plane, computes there in 2D and
// turns only the new points back, so points the tool does not move keep their exact values.
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/vpoint.h"
#include "engine/geometry/pathtools.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/path_shaping.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kLabelLength = 270;
constexpr int kLabelArea = 271;
constexpr int kLabelAltitude = 406;

using Points = std::vector<POINT3D>;

// A LIST of POINT3D that frees itself.
struct PointList {
    LIST list{};
    PointList() { list.Create(16, int(sizeof(POINT3D))); }
    ~PointList() { list.Destroy(); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
    int Count() const { return list.count; }
    POINT3D* Data() const { return static_cast<POINT3D*>(list.UseItems()); }
};

bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Selected(const POINT3D& p) {
    return (p.GetProps() & kPoint3DSelected) != 0;
}
bool Control(const POINT3D& p) {
    return (p.GetProps() & kPoint3DArcControl) != 0;
}

// A loop keeps its closing vertex twice, at the front and at the back, so n entries stand for n -
// 1 vertices. Two equal points are still an open path.
bool Looped(const Points& v) {
    return v.size() >= 3 && Same(v.front(), v.back());
}

int FirstSelected(const Points& v) {
    for (size_t i = 0; i < v.size(); ++i)
        if (Selected(v[i])) return int(i);
    return -1;
}

// The point after i: the last point of a looped path is followed by point 1.
int NextPoint(const Points& v, int i) {
    const int n = int(v.size());
    if (i < 0 || i >= n) return -1;
    if (i < n - 1) return i + 1;
    // In a loop of 5 entries, 4 is followed by 1: point 0 lies where 4 does and would give a
    // segment of no length.
    return Looped(v) ? 1 : -1;
}

// The point before i: on a looped path points 0 and 1 are preceded by the last point.
int PrevPoint(const Points& v, int i) {
    const int n = int(v.size());
    if (i < 0 || i >= n) return -1;
    if (Looped(v) && i <= 1) return n - 1;
    return i - 1;
}

// The corner's neighbours as a vertex of the ring: the duplicate never stands in for itself.
int CornerPrev(const Points& v, int c) {
    const int n = int(v.size());
    // In a loop of 5 entries the corner at 0 or 4 has 3 before it and 1 after it. On an open path
    // the first point gets -1 here and the last gets -1 from CornerNext, which callers take as no
    // corner.
    if (Looped(v)) return (c == 0 || c == n - 1) ? n - 2 : c - 1;
    return c - 1;
}
int CornerNext(const Points& v, int c) {
    const int n = int(v.size());
    if (Looped(v)) return (c == 0 || c == n - 1) ? 1 : c + 1;
    return c + 1 < n ? c + 1 : -1;
}

using geom::Round;
using geom::Trunc;

const POINT3DD* AsNormal(const double* normal) {
    return reinterpret_cast<const POINT3DD*>(normal);
}

// The path turned into its plane, and the angles that turn points back.
Points Horizontal(const Points& v, const double* normal, double* az, double* ax) {
    Points flat(v.size());
    *az = *ax = 0.0;
    if (!v.empty())
        POINT3D::Polygon_SetHorizontal(v.data(), int(v.size()), flat.data(), az, ax,
                                       AsNormal(normal));
    return flat;
}

POINT3D TurnBack(POINT3D p, double az, double ax) {
    POINT3D::Polygon_RestoreFromHorizontal(&p, 1, az, ax);
    return p;
}

POINT3D MakePoint(double x, double y, int32_t z, uint8_t props, bool rounded) {
    POINT3D p{rounded ? Round(x) : Trunc(x), rounded ? Round(y) : Trunc(y), z, 0};
    p.SetProps(props);
    return p;
}

// The meeting point of lines a1-a2 and b1-b2 in the plane; false when they are parallel.
bool Meet(const POINT3D& a1, const POINT3D& a2, const POINT3D& b1, const POINT3D& b2,
          POINT2D* out) {
    const POINT2D p[4] = {{a1.x, a1.y}, {a2.x, a2.y}, {b1.x, b1.y}, {b2.x, b2.y}};
    return out->IntersectLines(&p[0], &p[1], &p[2], &p[3]) != 0;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Access to the path store

namespace {
VLIST* Store(const SCENE* s) {
    return reinterpret_cast<VLIST*>(const_cast<LIST*>(s->UseMember(kMemberPathClusters)));
}

// -2 stands for the current path. A number outside the store, the current path's included, becomes
// -1, which the readers and writers take as failure.
int Resolve(const SCENE* s, int path) {
    if (path == -2) path = s->currentPath;
    if (path < 0 || path >= Store(s)->clusters.count) return -1;
    return path;
}

// Hands out a copy: a tool changes it freely, and a return before WritePath leaves the stored path
// as it was. An existing path without points gives true and an empty vector, so callers must check
// the size before indexing.
bool ReadPath(const SCENE* s, int path, Points* out) {
    out->clear();
    const int p = Resolve(s, path);
    if (p < 0) return false;
    int32_t n = 0;
    const POINT3D* pts = s->UsePath(p, &n);
    if (pts && n > 0) out->assign(pts, pts + n);
    return true;
}

bool WritePath(SCENE* s, int path, const Points& v) {
    const int p = Resolve(s, path);
    if (p < 0) return false;
    return Store(s)->PutCluster(v.empty() ? nullptr : v.data(), int(v.size()), p) != 0;
}

// A looped path rotated by k places over its distinct vertices, its first point re-made as a
// copy of the new last one; an open path rotated as is.
void ShiftStart(Points* v, int k) {
    // With k = -1 the loop D A B C D becomes A B C D A. This brings a corner at the closing vertex
    // to the place before the last, where both neighbours stand beside it.
    if (!v->empty()) POINT3D::Path_ShiftStart(v->data(), int(v->size()), k);
}

// The selected segment of a point table (see orvex::GetSelectedSegment).
bool SelectedSegment(const Points& v, int* a, int* b) {
    int s = FirstSelected(v);
    if (s < 0) return false;
    // Starting from the closing vertex's copy at the end lets both the pair (last, 1) and the pair
    // (last - 1, last) be recognised. With 5 entries and 0, 1 and 4 selected the answer is 4 and
    // 1, so b can be smaller than a.
    if (Looped(v) && Selected(v.back())) s = int(v.size()) - 1;
    const int t = NextPoint(v, s);
    if (t < 0) return false;
    if (Selected(v[size_t(t)])) {
        *a = s;
        *b = t;
        return true;
    }
    const int p = PrevPoint(v, s);
    if (p < 0 || !Selected(v[size_t(p)])) return false;
    *a = p;
    *b = s;
    return true;
}

// Copies the last point over the first and takes the selection off the copy; an arc control flag
// goes along. The old first point is lost, so in a loop this belongs after edits that changed the
// last point.
void CloseFromLast(Points* v) {
    if (v->empty()) return;
    POINT3D first = v->back();
    first.SetProps(uint8_t(first.GetProps() & ~kPoint3DSelected));
    v->front() = first;
}

// The chosen normal as three doubles, or null for the path's own.
bool NegatedPathNormal(const Points& v, double out[3]) {
    POINT3DD nrm{};
    if (v.size() < 3 || !POINT3D::Polygon_GetNormal(v.data(), int(v.size()), &nrm)) return false;
    // The reversed normal turns the path over, which changes the side a positive distance points
    // to. PathSegmentToArc uses it when its caller gives no normal.
    out[0] = -nrm.x;
    out[1] = -nrm.y;
    out[2] = -nrm.z;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Selection and plane

namespace orvex {

int GetSelectedSegment(const SCENE* scene, int path, int* first, int* second) {
    Points v;
    int a = -1, b = -1;
    const bool ok = ReadPath(scene, path, &v) && SelectedSegment(v, &a, &b);
    if (first) *first = ok ? a : -1;
    if (second) *second = ok ? b : -1;
    return ok ? 1 : 0;
}

int GetPathHorizontal(const SCENE* scene, int path, LIST* list, double* az, double* ax,
                      const double* normal) {
    double a = 0.0, b = 0.0;
    if (list) list->Clear();
    Points v;
    if (!ReadPath(scene, path, &v)) {
        if (az) *az = 0.0;
        if (ax) *ax = 0.0;
        return 0;
    }
    const Points flat = Horizontal(v, normal, &a, &b);
    if (az) *az = a;
    if (ax) *ax = b;
    if (list && !flat.empty() && !list->AddItems(flat.data(), int(flat.size()))) return 0;
    return 1;
}

int PlanPath(SCENE* scene, int path) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int n = int(v.size());
    if (n == 0) return 1;
    POINT3D::Path_UpdateTangentArcs(v.data(), n);
    POINT3DD nrm{};
    // The first three points fix the plane and the later ones are moved onto it; three or fewer
    // are flat already. Without a normal from those three, the path is stored with just its
    // tangent arcs updated.
    if (n > 3 && POINT3D::Polygon_GetNormal(v.data(), 3, &nrm)) {
        const double x = std::fabs(nrm.x), y = std::fabs(nrm.y), z = std::fabs(nrm.z);
        // Points move along the axis where the normal is largest, the one furthest from running
        // parallel to the plane. A normal of (0.1, 0.2, 0.97) gives axis 2, so z is what changes.
        const int axis = (z > x && z > y) ? 2 : (x >= y ? 0 : 1);
        POINT3D::Tab_ProjectOnPlaneAlongAxis(v.data() + 3, n - 3, v.data(), axis);
    }
    return WritePath(scene, path, v) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Arcs

int PathSegmentToArc(SCENE* scene, int path, double h, const double* normal) {
    Points v;
    int a = 0, b = 0;
    if (!ReadPath(scene, path, &v) || !SelectedSegment(v, &a, &b)) return 0;
    double own[3];
    if (!normal && NegatedPathNormal(v, own)) normal = own;
    double az, ax;
    const Points flat = Horizontal(v, normal, &az, &ax);
    const POINT3D& A = flat[size_t(a)];
    const POINT3D& B = flat[size_t(b)];
    // (lx, ly) is the chord turned a quarter left in the turned plane. For A (0, 0), B (100, 0)
    // and h 20 it becomes (0, 1) and the control point falls on (50, 20); a negative h puts it on
    // the other side.
    double lx = -(double(B.y) - A.y), ly = double(B.x) - A.x;
    const double len = std::hypot(lx, ly);
    if (len <= 0.0) return 0;
    lx /= len;
    ly /= len;
    const POINT3D mid = MakePoint((double(A.x) + B.x) / 2 + h * lx,
                                  (double(A.y) + B.y) / 2 + h * ly, A.z, kPoint3DArcControl, true);
    // Inserting at b also serves the wrapped segment: there b is 1, and the point goes between the
    // closing vertex's copy at 0 and point 1, so the loop's ends stay equal.
    v.insert(v.begin() + b, TurnBack(mid, az, ax));
    return WritePath(scene, path, v) ? 1 : 0;
}

int PathCornerToArc(SCENE* scene, int path, double radius) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int n = int(v.size());
    const int c = FirstSelected(v);
    if (c < 0 || n < 3) return 0;
    const int ip = CornerPrev(v, c), in = CornerNext(v, c);
    if (ip < 0 || in < 0) return 0;
    POINT3D P = v[size_t(ip)], C = v[size_t(c)], N = v[size_t(in)];
    // The edge lengths are taken first, because POINT3D_CornerToArc overwrites P and N with the
    // tangent points. The later test against them allows half a unit for rounding.
    const double l1 = C.GetDistanceTo(&P), l2 = C.GetDistanceTo(&N);
    const POINT3D corner = C;
    if (!POINT3D_CornerToArc(&C, &P, &N, radius)) return 0;
    // The tangent points must stay on the edges: otherwise the arc does not fit the corner.
    if (corner.GetDistanceTo(&P) > l1 + 0.5 || corner.GetDistanceTo(&N) > l2 + 0.5) return 0;
    P.SetProps(0);
    N.SetProps(0);
    C.SetProps(kPoint3DArcControl);
    const bool looped = Looped(v);
    v[size_t(c)] = C;
    if (looped && (c == 0 || c == n - 1)) v[c == 0 ? size_t(n - 1) : 0] = C;
    // Insert at the higher position first so the lower one stays valid.
    const int atNext = in, atPrev = ip + 1;
    // For corner 2 on an open path N goes in at 3, then P at 2. For the closing vertex of a
    // 5-entry loop the order turns round: P at 4, then N at 1.
    if (atNext >= atPrev) {
        v.insert(v.begin() + atNext, N);
        v.insert(v.begin() + atPrev, P);
    } else {
        v.insert(v.begin() + atPrev, P);
        v.insert(v.begin() + atNext, N);
    }
    // Moves the start by one place, so that the loop begins and ends on the tangent point N
    // instead of the control point.
    if (looped && c == n - 1) ShiftStart(&v, -1);
    return WritePath(scene, path, v) ? 1 : 0;
}

int EllipseInPath(SCENE* scene, int path, int n, double radius, int control) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int count = int(v.size());
    int c = FirstSelected(v);
    if (c < 0 || count < 3) return 0;
    // Every second point becomes a control below, so an odd n goes up by one, 5 to 6, to let ends
    // and controls alternate.
    if (control && (n & 1)) ++n;
    // The corner needs a neighbour on both sides in the table. In a 5-entry loop a corner at 4
    // moves to 3, between 2 and 4; the end of an open path has no corner and is refused.
    if (Looped(v)) {
        if (c == 0 || c == count - 1) {
            ShiftStart(&v, -1);
            c = count - 2;
        }
    } else if (c == 0 || c == count - 1) {
        return 0;
    }
    POINT3D corner = v[size_t(c)];
    PointList arc;
    if (!POINT3D_CornerToArcPoints(&v[size_t(c - 1)], &corner, &v[size_t(c + 1)], &arc.list, n,
                                   radius) ||
        arc.Count() == 0)
        return 0;
    Points pts(arc.Data(), arc.Data() + arc.Count());
    if (control)
        for (size_t i = 1; i < pts.size(); i += 2)
            pts[i].SetProps(uint8_t(pts[i].GetProps() | kPoint3DArcControl));
    // The arc's points replace the corner and both its neighbours. Whether the path is a loop is
    // asked before the erasing, which may take away one of the two closing entries.
    const bool wasLooped = Looped(v);
    v.erase(v.begin() + (c - 1), v.begin() + (c + 2));
    v.insert(v.begin() + (c - 1), pts.begin(), pts.end());
    // The corner replaced the loop's closing vertex: keep the ring closed on the new last point.
    if (wasLooped && c + 1 == count - 1) CloseFromLast(&v);
    return WritePath(scene, path, v) ? 1 : 0;
}

int CircleArcToSegments(SCENE* scene, int path, int n) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    // A control point at the loop's start stands in the table twice. The shift leaves it once,
    // just before the last entry, so it is expanded once.
    if (Looped(v) && Selected(v.front()) && Control(v.front())) ShiftStart(&v, -1);
    for (int i = 0; i < int(v.size()); ++i) {
        if (!Selected(v[size_t(i)]) || !Control(v[size_t(i)])) continue;
        const int ip = CornerPrev(v, i), in = CornerNext(v, i);
        if (ip < 0 || in < 0) continue;
        const POINT3D three[3] = {v[size_t(ip)], v[size_t(i)], v[size_t(in)]};
        PointList out;
        // The expansion includes both ends, which are in the path already; with two points or
        // fewer there is nothing to put between them.
        if (!POINT3D::Path_ExpandArcs(three, 3, &out.list, 0, n) || out.Count() <= 2) continue;
        Points inner(out.Data() + 1, out.Data() + out.Count() - 1);
        for (POINT3D& p : inner)
            p.SetProps(uint8_t(p.GetProps() & ~kPoint3DFromArc));
        v.erase(v.begin() + i);
        v.insert(v.begin() + i, inner.begin(), inner.end());
        // Steps to the last inserted point: with 4 points put in at 2, i becomes 5 and the loop
        // goes on at 6, the old point 3.
        i += int(inner.size()) - 1;
    }
    return WritePath(scene, path, v) ? 1 : 0;
}

int AddArcOnSelectedSegment(SCENE* scene, int path, int n, double h, const double* normal) {
    if (h == 0.0 || n < 1) return 0;
    Points v;
    int a = 0, b = 0;
    if (!ReadPath(scene, path, &v) || !SelectedSegment(v, &a, &b)) return 0;
    double az, ax;
    const Points flat = Horizontal(v, normal, &az, &ax);
    const POINT3D* A = &flat[size_t(a)];
    const POINT3D* B = &flat[size_t(b)];
    // h is the height of the arc over its chord and its sign picks the side. A negative h is
    // handled by building the arc from B to A with the positive height, then reversing the points
    // so that they run from A to B again.
    const bool swapped = h < 0.0;
    if (swapped) std::swap(A, B);
    PointList arc;
    if (!POINT3D_ArcPointsFromSagitta(A, B, n, std::fabs(h), &arc.list)) return 0;
    Points inner(arc.Data(), arc.Data() + arc.Count());
    if (swapped) std::reverse(inner.begin(), inner.end());
    for (POINT3D& p : inner)
        p = TurnBack(p, az, ax);
    const bool looped = Looped(v);
    v.insert(v.begin() + a + 1, inner.begin(), inner.end());
    // An arc over the loop's start (last point to point 1) ends the table: the first point
    // becomes its last inner point again.
    if (looped) CloseFromLast(&v);
    return WritePath(scene, path, v) ? 1 : 0;
}

int AddCircleInPath(SCENE* scene, int path, int n, double r, double d, double e,
                    const double* normal) {
    // Continues an open path from its one selected end by an arc of radius |r| and sweep e, with d
    // turning the start away from the end segment's direction. A straight chord is stored first,
    // then AddArcOnSelectedSegment bends it.
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int count = int(v.size());
    if (count < 2 || Looped(v)) return 0;
    int selected = 0;
    for (const POINT3D& p : v)
        selected += Selected(p) ? 1 : 0;
    const int E = FirstSelected(v);
    if (selected != 1 || (E != 0 && E != count - 1)) return 0;
    const bool atLast = E == count - 1;
    const int F = atLast ? count - 2 : 1;
    double az, ax;
    const Points flat = Horizontal(v, normal, &az, &ax);
    if ((r > 0 && !atLast) || (r < 0 && atLast)) e = -e;
    // A chord leaves the tangent by half its arc's sweep, hence e / 2. For a last end reached
    // along +x at (0, 0), with r 100, e a quarter turn and d 0, g is an eighth of a turn and the
    // new point is about (100, 100).
    double g = e / 2 + d, s;
    if (r >= 0) {
        s = g > 0 ? -1.0 : 1.0;
        if (!atLast) g = -g;
    } else {
        r = -r;
        s = g > 0 ? 1.0 : -1.0;
        if (atLast) g = -g;
    }
    const POINT3D& PE = flat[size_t(E)];
    const POINT3D& PF = flat[size_t(F)];
    const double dx = double(PE.x) - PF.x, dy = double(PE.y) - PF.y;
    double vx = dx * std::cos(g) - dy * std::sin(g), vy = dx * std::sin(g) + dy * std::cos(g);
    const double len = std::hypot(vx, vy);
    if (len <= 0.0) return 0;
    vx /= len;
    vy /= len;
    const double chord = 2 * r * std::sin(e / 2);
    // N is selected next to the selected end, and this pair is how AddArcOnSelectedSegment finds
    // its segment.
    POINT3D N = MakePoint(PE.x + chord * vx, PE.y + chord * vy, PE.z, kPoint3DSelected, false);
    if (N.x == PE.x && N.y == PE.y) return 0; // no chord: nothing to draw
    N = TurnBack(N, az, ax);
    // rest is the distance from the circle's centre to the chord. With r 100 a quarter turn has
    // chord 141.4 and rest 70.7, so the height is 29.3; three quarters of a turn have the same
    // chord but the height 170.7. The max keeps a rounding error from reaching the root as a
    // negative number.
    const double rest = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    const double h = std::fabs(e) > kPi ? s * (r + rest) : s * (r - rest);
    if (atLast)
        v.push_back(N);
    else
        v.insert(v.begin(), N);
    // The arc tool reads the path from the store, so the chord has to be written before the call
    // and the result read again after it.
    if (!WritePath(scene, path, v)) return 0;
    if (!AddArcOnSelectedSegment(scene, path, n, h, normal)) {
        // The straight segment still continues the path: keep it rather than lose the end.
    }
    Points after;
    ReadPath(scene, path, &after);
    const int first = FirstSelected(after);
    if (first >= 0)
        after[size_t(first)].SetProps(uint8_t(after[size_t(first)].GetProps() & ~kPoint3DSelected));
    return WritePath(scene, path, after) ? 1 : 0;
}

int MarkOddPointsAsArcs(SCENE* scene, int path) {
    Points v;
    if (!ReadPath(scene, path, &v) || v.size() <= 3) return 0;
    for (size_t i = 1; i < v.size(); i += 2)
        v[i].SetProps(uint8_t(v[i].GetProps() | kPoint3DArcControl));
    return WritePath(scene, path, v) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Segments and corners

int ShiftPathSegmentOrtho(SCENE* scene, int path, double d, const double* normal) {
    Points v;
    int a = 0, b = 0;
    if (!ReadPath(scene, path, &v) || !SelectedSegment(v, &a, &b)) return 0;
    double az, ax;
    const Points flat = Horizontal(v, normal, &az, &ax);
    const POINT3D& A = flat[size_t(a)];
    const POINT3D& B = flat[size_t(b)];
    const double bx = double(B.x) - A.x, by = double(B.y) - A.y, len = std::hypot(bx, by);
    if (len <= 0.0) return 0;
    const double ux = -by / len, uy = bx / len;
    // For A (0, 0), B (100, 0) and d 30 the path runs A, (0, 30), (100, 30), B: the old ends stay
    // and two steps join them to the shifted segment. P2 is counted from the rounded P1, so that
    // segment keeps the exact vector of the old one in this plane.
    const POINT3D P1 = MakePoint(A.x + d * ux, A.y + d * uy, A.z, kPoint3DSelected, true);
    const POINT3D P2 = MakePoint(P1.x + bx, P1.y + by, A.z, kPoint3DSelected, true);
    if (P1.x == A.x && P1.y == A.y) return 0; // no push: the path would only gain duplicates
    const POINT3D ins[2] = {TurnBack(P1, az, ax), TurnBack(P2, az, ax)};
    const bool looped = Looped(v);
    v.insert(v.begin() + b, ins, ins + 2);
    if (looped) CloseFromLast(&v);
    return WritePath(scene, path, v) ? 1 : 0;
}

int CutPathCorner(SCENE* scene, int path, double d1, double d2, int type, int flag,
                  const double* normal) {
    // Type 0 cuts the corner straight, 1 cuts a notch into it, and 2 keeps the corner and adds a
    // point on either side. The comparisons are negated so that a NaN distance is refused too.
    if (!(d1 > 0.0) || !(d2 > 0.0) || type < 0 || type > 2) return 0;
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    int c = FirstSelected(v);
    if (c < 0 || v.size() < 2) return 0;
    const bool looped = Looped(v);
    if (looped && c == 0) c = int(v.size()) - 1;
    const bool wasLast = c == int(v.size()) - 1;
    Points w = v;
    int ip, in;
    if (looped) {
        // The ring is handled with its closing vertex once, so neighbours follow by modulo: a
        // closing corner at 4 of 5 entries becomes 3 of 4, with 2 before it and 0 after.
        w.erase(w.begin());
        --c;
        const int m = int(w.size());
        ip = (c - 1 + m) % m;
        in = (c + 1) % m;
    } else {
        ip = c - 1;
        in = c + 1 < int(w.size()) ? c + 1 : -1;
    }
    if (ip < 0 || in < 0) return 0;
    double az, ax;
    const Points flat = Horizontal(w, normal, &az, &ax);
    const POINT3D& P = flat[size_t(ip)];
    const POINT3D& C = flat[size_t(c)];
    const POINT3D& N = flat[size_t(in)];
    double ux = double(C.x) - P.x, uy = double(C.y) - P.y;
    double wx = double(N.x) - C.x, wy = double(N.y) - C.y;
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (lu <= 0.0 || lw <= 0.0) return 0;
    ux /= lu;
    uy /= lu;
    wx /= lw;
    wy /= lw;
    // For P (0, 0), C (100, 0), N (100, 100), d1 30 and d2 20, A is (70, 0), D is (100, 20), and
    // B, the inner corner of the notch, is (70, 20).
    const double Ax = C.x - d1 * ux, Ay = C.y - d1 * uy;
    const POINT3D A = TurnBack(MakePoint(Ax, Ay, C.z, 0, false), az, ax);
    const POINT3D B =
        TurnBack(MakePoint(Ax + d2 * wx, Ay + d2 * wy, C.z, kPoint3DSelected, false), az, ax);
    const POINT3D D = TurnBack(MakePoint(C.x + d2 * wx, C.y + d2 * wy, C.z, 0, false), az, ax);
    Points ins;
    if (type == 1) ins.push_back(B);
    if (type == 2) ins.push_back(w[size_t(c)]);
    ins.push_back(D);
    w[size_t(c)] = A;
    // For the closing corner in is 0, so the points go to the front while A stays last; the copy
    // of A put before them then closes the ring.
    w.insert(w.begin() + in, ins.begin(), ins.end());
    if (looped) {
        POINT3D dup = w.back();
        dup.SetProps(uint8_t(dup.GetProps() & ~kPoint3DSelected));
        w.insert(w.begin(), dup);
        // Brings the new points together at the end of the table. With type 0, A D 1 2 3 A becomes
        // D 1 2 3 A D; type 1 has B as well and needs two places.
        if (flag && wasLast && type != 2) ShiftStart(&w, type == 0 ? -1 : -2);
    }
    return WritePath(scene, path, w) ? 1 : 0;
}

int CloseLoopFromLast(SCENE* scene, int path) {
    Points v;
    if (!ReadPath(scene, path, &v) || v.empty()) return 0;
    CloseFromLast(&v);
    return WritePath(scene, path, v) ? 1 : 0;
}

// Lengthens or shortens the first and last segments to where their lines meet and puts both ends
// there. A path that is a loop already counts as done; parallel lines give 0.
int LoopPathExtra(SCENE* scene, int path, const double* normal) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    if (Looped(v)) return 1;
    const int n = int(v.size());
    if (n < 3) return 0;
    if (n == 3) {
        // Three points close into their triangle: the first point comes back at the end.
        POINT3D last = v.front();
        last.SetProps(uint8_t(last.GetProps() & ~kPoint3DSelected));
        v.push_back(last);
        return WritePath(scene, path, v) ? 1 : 0;
    }
    double az, ax;
    const Points flat = Horizontal(v, normal, &az, &ax);
    POINT2D m{};
    if (!Meet(flat[0], flat[1], flat[size_t(n - 1)], flat[size_t(n - 2)], &m)) return 0;
    POINT3D meet{m.x, m.y, flat[0].z, 0};
    meet.SetProps(kPoint3DSelected);
    meet = TurnBack(meet, az, ax);
    v.front() = meet;
    v.back() = meet;
    return WritePath(scene, path, v) ? 1 : 0;
}

// Result 0 means that the paths do not qualify: missing, the same one, a loop, under two points or
// no selected end. -1 means that the planes differ, the lines are parallel or a path could not be
// stored.
int IntersectPathSegment(SCENE* scene, int a, int b, const double* normal) {
    Points va, vb;
    if (!ReadPath(scene, a, &va) || !ReadPath(scene, b, &vb)) return 0;
    // Both numbers are resolved before they are compared, so that -2 and the current path's own
    // number count as one path.
    a = Resolve(scene, a);
    b = Resolve(scene, b);
    if (a == b || va.size() < 2 || vb.size() < 2 || Looped(va) || Looped(vb)) return 0;
    const int ea = FirstSelected(va), eb = FirstSelected(vb);
    const int la = int(va.size()) - 1, lb = int(vb.size()) - 1;
    if ((ea != 0 && ea != la) || (eb != 0 && eb != lb)) return 0;
    double aza, axa, azb, axb;
    const Points fa = Horizontal(va, normal, &aza, &axa);
    const Points fb = Horizontal(vb, normal, &azb, &axb);
    if (std::fabs(aza - azb) >= 0.01 || std::fabs(axa - axb) >= 0.01) return -1;
    const int na = ea == 0 ? 1 : ea - 1, nb = eb == 0 ? 1 : eb - 1;
    // The line of b's end segment, in a's frame (both frames are the same plane).
    POINT2D m{};
    if (!Meet(fa[size_t(ea)], fa[size_t(na)], fb[size_t(eb)], fb[size_t(nb)], &m)) return -1;
    POINT3D meet{m.x, m.y, fa[size_t(ea)].z, 0};
    meet.SetProps(kPoint3DSelected);
    meet = TurnBack(meet, aza, axa);
    va[size_t(ea)] = meet;
    vb[size_t(eb)] = meet;
    if (!WritePath(scene, a, va) || !WritePath(scene, b, vb)) return -1;
    return scene->SolderPathes(a, ea, b);
}

// Gives the segment that ends at the first selected point the wanted length and carries the later
// points along by the same step. A segment from (0, 0, 0) to (100, 0, 0) with length 150 moves
// them by 50 in x.
int ExtendPathSegment(SCENE* scene, int path, double length) {
    Points v;
    if (!ReadPath(scene, path, &v) || v.size() < 2) return 0;
    int s = FirstSelected(v);
    if (s < 0) return 0;
    const bool looped = Looped(v);
    const int n = int(v.size());
    bool reversed = false;
    if (s == 0) {
        if (looped) {
            s = n - 1;
        } else {
            // The first point of an open path has no segment before it. Reversed, it becomes the
            // last point, so just this one moves; the order is put back before writing.
            std::reverse(v.begin(), v.end());
            s = n - 1;
            reversed = true;
        }
    }
    const POINT3D& p = v[size_t(s - 1)];
    const POINT3D& q = v[size_t(s)];
    double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    // Kept because VC_Normalize3D turns u into a unit vector in place; the step is the wanted
    // vector less this one.
    const double seg[3] = {u[0], u[1], u[2]};
    if (VC_Normalize3D(u) <= 0.0) return 0;
    const int32_t dx = Round(length * u[0] - seg[0]), dy = Round(length * u[1] - seg[1]),
                  dz = Round(length * u[2] - seg[2]);
    // On a loop the closing duplicate follows its vertex, not the moved run.
    const int end = looped && s < n - 1 ? n - 1 : n;
    for (int i = s; i < end; ++i) {
        v[size_t(i)].x += dx;
        v[size_t(i)].y += dy;
        v[size_t(i)].z += dz;
    }
    if (looped && s == n - 1) {
        v.front().x = v.back().x;
        v.front().y = v.back().y;
        v.front().z = v.back().z;
    }
    if (reversed) std::reverse(v.begin(), v.end());
    return WritePath(scene, path, v) ? 1 : 0;
}

int RotatePathSegment(SCENE* scene, int path, int point, double angle, const double* normal) {
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    if (point == -1) point = FirstSelected(v);
    if (NextPoint(v, point) < 0) return 0;
    if (!POINT3D::Path_SetAngleAtPoint(v.data(), int(v.size()), point, angle, AsNormal(normal)))
        return 0;
    return WritePath(scene, path, v) ? 1 : 0;
}

int GetPathPointAngle(const SCENE* scene, int path, int point, double* angle,
                      const double* normal) {
    Points v;
    if (angle) *angle = 0.0;
    if (!ReadPath(scene, path, &v)) return 0;
    if (point == -1) point = FirstSelected(v);
    if (point < 0 || point >= int(v.size())) return 0;
    double a = 0.0;
    if (!POINT3D::Path_GetAngleAtPoint(v.data(), int(v.size()), point, &a, AsNormal(normal)))
        return 0;
    if (angle) *angle = a;
    return 1;
}

int PathTriangulation(SCENE* scene, int path, double a, double b, double c, const double* normal) {
    if (a == 0.0 || b == 0.0 || c == 0.0) return 0;
    if (!(std::fabs(a - b) < c && c < a + b)) return 0;
    const double ab = a * b;
    // The cosine rule gives the angle between a and b, opposite c: for 3, 4, 5 it is acos(0), a
    // right angle. The clamp keeps rounding from leaving the range of acos.
    double angle = std::acos(std::clamp((a * a + b * b - c * c) / (2.0 * ab), -1.0, 1.0));
    double current = 0.0;
    // A present angle over half a turn means that the next segment lies on the other side, and the
    // negative sign keeps it there.
    if (GetPathPointAngle(scene, path, -1, &current, normal) && current > kPi) angle = -angle;
    return RotatePathSegment(scene, path, -1, angle, normal);
}

// ---------------------------------------------------------------------------------------
// Measures and states

int PathSegmentLength(const SCENE* scene, int path, int32_t* length) {
    if (length) *length = 0;
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int s = FirstSelected(v);
    if (s < 0) return 0;
    int o = PrevPoint(v, s);
    if (o < 0) o = NextPoint(v, s);
    if (o < 0) return 0;
    if (length) *length = Trunc(v[size_t(s)].GetDistanceTo(&v[size_t(o)]));
    return 1;
}

int PathSegmentAngle(const SCENE* scene, int path, int point, double* angle) {
    if (angle) *angle = 0.0;
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const int next = NextPoint(v, point);
    if (next < 0) return 0;
    const POINT3D two[2] = {v[size_t(point)], v[size_t(next)]};
    POINT2D seen[2];
    if (scene->viewMode == 1) {
        OBSERVER observer = scene->store3D.elevation;
        OBSERVER::ProjectPoints3D(&observer, 2, two, nullptr, seen);
    } else {
        seen[0] = POINT2D{two[0].x, two[0].y};
        seen[1] = POINT2D{two[1].x, two[1].y};
    }
    double a = seen[0].GetAngleTo(&seen[1]);
    AG2(&a);
    if (angle) *angle = a;
    return 1;
}

int GetPathStates(const SCENE* scene, int path, int* looped, int* segment, int* first, int* next,
                  int* prev, int* selected, int* arcs) {
    Points v;
    const bool ok = ReadPath(scene, path, &v);
    const int s = FirstSelected(v);
    int a = 0, b = 0, nSel = 0, nArc = 0;
    // A looped path counts its closing vertex once.
    for (size_t i = Looped(v) ? 1 : 0; i < v.size(); ++i) {
        if (!Selected(v[i])) continue;
        ++nSel;
        if (Control(v[i])) ++nArc;
    }
    if (looped) *looped = Looped(v) ? 1 : 0;
    if (segment) *segment = SelectedSegment(v, &a, &b) ? 1 : 0;
    if (first) *first = s;
    if (next) *next = s < 0 ? -1 : NextPoint(v, s);
    if (prev) *prev = s < 0 ? -1 : PrevPoint(v, s);
    if (selected) *selected = nSel;
    if (arcs) *arcs = nArc;
    return ok ? 1 : 0;
}

// A buffer that is given must hold 64 characters, the size write assumes. A text whose measure
// does not apply, such as the area of an open path, stays empty.
int GetPathInfos(const SCENE* scene, int path, char* text1, char* text2, char* text3) {
    if (text1) text1[0] = 0;
    if (text2) text2[0] = 0;
    if (text3) text3[0] = 0;
    Points v;
    if (!ReadPath(scene, path, &v)) return 0;
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(scene->unitRank);
    if (!unit) return 0;
    char names[4][8] = {};
    unit->GetUnits(nullptr, names[0], nullptr, names[1], nullptr, names[2], nullptr, nullptr);
    const auto write = [&](char* out, int label, double value, int kind, const char* name) {
        char text[20] = {}, number[64] = {};
        orvex::LoadResourceString(0, label, text, int(sizeof text));
        unit->ValueToText(value, number, kind, 0);
        // The precisions bound the text to 19 + 3 + 32 + 1 + 6 = 61 characters plus the
        // terminator, within the 64.
        std::snprintf(out, 64, "%.19s : %.32s %.6s", text, number, name);
    };
    const int n = int(v.size());
    if (text1 && n >= 2)
        write(text1, kLabelLength, POINT3D::Path_GetLength(v.data(), n), 1, names[1]);
    // The closing duplicate is left out by n - 1, and the sign, which depends on the direction of
    // drawing, is dropped.
    if (text2 && n > 3 && Looped(v))
        write(text2, kLabelArea, std::fabs(POINT3D::Polygon_GetArea(v.data(), n - 1)), 2, names[2]);
    if (text3 && n >= 1) {
        int32_t low = v[0].z;
        for (const POINT3D& p : v)
            low = std::min(low, int32_t(p.z));
        write(text3, kLabelAltitude, double(low), 0, names[0]);
    }
    return 1;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Shapes at the placement cursor

namespace {
// Turns shape points with the placement cursor and moves them to its position.
void PlaceAtCursor(const SCENE* s, Points* v) {
    // The points are turned about the origin before they are moved; the other way round they would
    // swing about the scene's origin instead of the cursor. The mirrored flag reverses angleY in
    // elevation, while in plan ShapePoint mirrors y.
    const CURSOR& k = s->cursor1;
    if (s->viewMode == 1) {
        const double ay = (k.flags & kCursorMirrored) ? -k.angleY : k.angleY;
        PT312(v->data(), int(v->size()), v->data(), k.angleZ, 0.0, ay);
    } else {
        PT312(v->data(), int(v->size()), v->data(), k.angleZ, k.angleX, 0.0);
    }
    for (POINT3D& p : *v) {
        p.x += k.pos.x;
        p.y += k.pos.y;
        p.z += k.pos.z;
    }
}

// A shape point (x, y) of the plane: into x and z in elevation, y mirrored in plan when the
// cursor is.
POINT3D ShapePoint(const SCENE* s, double x, double y) {
    if (s->viewMode == 1) return POINT3D{Trunc(x), 0, Trunc(y), 0};
    if (s->cursor1.flags & kCursorMirrored) y = -y;
    return POINT3D{Trunc(x), Trunc(y), 0, 0};
}
} // namespace

namespace orvex {

int PathRectangle(SCENE* scene, int32_t width, int32_t height, int centred) {
    // The signs of the sizes are dropped. The shape starts at the cursor, or lies half to either
    // side of it when centred: 200 by 100 then has its corners at plus and minus 100 and 50.
    const double w = std::fabs(double(width)), h = std::fabs(double(height));
    if (w < 1 || h < 1) return 0;
    static const int table[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const double c = centred ? 0.5 : 0.0;
    Points v;
    for (const auto& t : table)
        v.push_back(ShapePoint(scene, (t[0] - c) * w, (t[1] - c) * h));
    PlaceAtCursor(scene, &v);
    return scene->AddPath(nullptr, v.data(), int(v.size())) ? 1 : 0;
}

int PathEllipse(SCENE* scene, int32_t width, int32_t height, int n, int centred) {
    const int32_t aw = width < 0 ? -width : width, ah = height < 0 ? -height : height;
    if (aw < 2 || ah < 2 || n < 3) return 0;
    const int32_t rx = aw / 2, ry = ah / 2;
    Points v;
    if (n >= 8 && n % 4 == 0) {
        // The table walks the box of the ellipse in half axes, corners and side middles in turn.
        // Quarter q runs from the middle at 1 + 2q over the next corner to the next middle, and
        // the last entry repeats entry 1 to close the ring.
        static const int table[10][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2},
                                         {2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}};
        const int k = centred ? 1 : 0;
        POINT3D t[10];
        for (int i = 0; i < 10; ++i)
            t[i] = ShapePoint(scene, double(table[i][0] - k) * rx, double(table[i][1] - k) * ry);
        for (int q = 0; q < 4; ++q) {
            const int i = 1 + 2 * q;
            POINT3D corner = t[i + 1];
            PointList arc;
            if (!POINT3D_CornerToArcPoints(&t[i], &corner, &t[i + 2], &arc.list, n / 4, -1.0) ||
                arc.Count() == 0)
                return 0;
            // Each quarter starts where the one before ended.
            v.insert(v.end(), arc.Data() + (v.empty() ? 0 : 1), arc.Data() + arc.Count());
        }
    } else {
        PointList ring;
        if (!POINT3D_ListSetEllipse(rx, ry, n, &ring.list)) return 0;
        for (int i = 0; i < ring.Count(); ++i) {
            POINT3D p = ring.Data()[i];
            if (!centred) {
                p.x += rx;
                p.y += ry;
            }
            if (scene->viewMode == 1) {
                p.z = p.y;
                p.y = 0;
            } else if (scene->cursor1.flags & kCursorMirrored) {
                p.y = -p.y;
            }
            v.push_back(p);
        }
    }
    // Flags left by the arc functions are dropped, so that the marking at the end decides alone
    // which points are controls.
    for (POINT3D& p : v)
        p.SetProps(0);
    PlaceAtCursor(scene, &v);
    if (!scene->AddPath(nullptr, v.data(), int(v.size()))) return 0;
    // The marking works on the stored path, taken to be the last cluster. Its result does not
    // count, as the path exists by then.
    MarkOddPointsAsArcs(scene, Store(scene)->clusters.count - 1);
    return 1;
}

} // namespace orvex
