// Scene paths: the working paths of a scene, points in a VLIST of member lists 30 (one
// cluster per path) and 31 (14-byte points). Drawing them and the selection that redraws
// its points as it goes are edits (engine/model/edit/path_drawing.cpp).
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/scene_paths_internal.h"

#include "engine/base/clipboard.h"
#include "engine/base/dico.h"
#include "engine/base/msg.h"
#include "engine/base/vlist.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace orvex::scene_paths;

namespace {
// The same points in the same cyclic order, from any start.
bool SameRing(const POINT3D* a, const POINT3D* b, int n) {
    // Tries each offset into b in turn and wraps with the modulo, so A B C matches B C A (start 2
    // gives A, B, C). Direction counts: A C B does not match A B C. With n at 0 the loop never
    // runs and the answer is false.
    for (int start = 0; start < n; ++start) {
        int k = 0;
        while (k < n && SamePoint(a[k], b[(start + k) % n]))
            ++k;
        if (k == n) return true;
    }
    return false;
}

// How far from a path's outline, in plan, a point can still be found inside it: the test turns
// both paths into the outer one's plane and rounds each coordinate twice (under two units in
// all), and a point it accepts lies within a unit of a sloping path's plane, or anywhere
// straight above or below a level one.
constexpr int64_t kInsideReach = 16;
// Beyond this the turned coordinates may be clamped, and nothing is left out on the bounds.
constexpr int64_t kBoundedCoordinate = int64_t(1) << 29;

PathsInOthers::Bounds BoundsOfPath(const SCENE* s, int32_t path) {
    int32_t n = 0;
    const POINT3D* p = s->UsePath(path, &n);
    return PathsInOthers::BoundsOf(p, n);
}
} // namespace

// The path number -2 stands for the current path; -1 and numbers past the end give null. The count
// is zeroed before any test, so callers may loop on it without looking at the pointer. The pointer
// leads into the store itself: writing through it edits the path, and it must be fetched again
// after points or paths are inserted or removed.
POINT3D* SCENE::UsePath(int path, int32_t* count) const {
    if (count) *count = 0;
    if (path == -2) path = currentPath;
    const VLIST* paths = Paths(this);
    if (path < 0 || path >= paths->clusters.count) return nullptr;
    int32_t n = 0;
    auto* p = static_cast<POINT3D*>(paths->UseCluster(path, &n));
    if (!p) return nullptr;
    if (count) *count = n;
    return p;
}

// Compares with each stored path except skip; pass -1 to leave none out. Counts must be equal
// before the rings are compared, and the lowest matching number is returned. An empty list is
// never found, so empty paths do not count as duplicates of each other.
int SCENE::FindSamePath(const POINT3D* points, int count, int skip) const {
    if (!points || count <= 0) return -1;
    const VLIST* paths = Paths(this);
    for (int i = 0; i < paths->clusters.count; ++i) {
        if (i == skip) continue;
        int32_t n = 0;
        const POINT3D* p = UsePath(i, &n);
        if (p && n == count && SameRing(points, p, count)) return i;
    }
    return -1;
}

namespace {
// One OUTLINE record per path, in the same order as the clusters of Paths. Whatever adds, inserts
// or removes a cluster must do the same here, or the records slide onto the wrong paths.
LIST* Records(SCENE* s) {
    return s->UseMember(kMemberPaths);
}

// The state of an emptied store: a single path that holds no points. The methods that make a new
// path hand out this one instead of adding a second.
bool Blank(const SCENE* s) {
    const VLIST* p = Paths(s);
    return p->clusters.count == 1 && p->items.count == 0;
}

bool InRange(const SCENE* s, int32_t path) {
    return path >= 0 && path < Paths(s)->clusters.count;
}

// Null means the plan view, which Project handles without an observer.
OBSERVER* ObserverOfView(SCENE* s, int view) {
    if (view == 1) return &s->store3D.perspective;
    if (view == 2) return &s->store3D.elevation;
    return nullptr;
}

// Without an observer the view is the plan, and projecting comes down to dropping z.
void Project(OBSERVER* o, const POINT3D* p, int n, POINT2D* out) {
    if (!o) {
        for (int i = 0; i < n; ++i)
            out[i] = POINT2D{p[i].x, p[i].y};
        return;
    }
    OBSERVER::ProjectPoints3D(o, n, p, nullptr, out);
}

void ClearProp(POINT3D* p, uint8_t bits) {
    p->SetProps(uint8_t(p->GetProps() & ~bits));
}
} // namespace

// ---- the store ----

int SCENE::NewPath() {
    // The empty path already there serves as the new one, so calling this twice on an emptied
    // store still leaves one path.
    if (Blank(this)) return 1;
    return AddPath(nullptr, nullptr, 0) ? 1 : 0;
}

int SCENE::NewPathWithFlags(int16_t flags, uint8_t code) {
    flags = int16_t(flags | 0x10);
    if (Blank(this)) {
        LIST* records = Records(this);
        // The flags have to be written into an existing record, so a store whose record is absent
        // answers 0.
        if (records->count < 1) return 0;
        auto* r = static_cast<OUTLINE*>(records->UseItem(0));
        r->flags = flags;
        return 1;
    }
    const OUTLINE record{flags, code};
    return AddPath(&record, nullptr, 0);
}

// Adds the record first and the points second, and takes the record back if the points cannot be
// stored, so that both lists keep the same length. A null header gives flags 0 and code 255; null
// points are accepted when count is 0 and give an empty path.
int SCENE::AddPath(const void* header, const POINT3D* points, int count) {
    if (count < 0 || (count > 0 && !points)) return 0;
    LIST* records = Records(this);
    const OUTLINE fallback{0, 255};
    if (!records->AddItem(header ? header : &fallback)) return 0;
    if (!Paths(this)->AddCluster(points, count)) {
        records->RemoveItem(records->count - 1);
        return 0;
    }
    return 1;
}

// Returns 0 both for a path already present and for a failed addition; callers cannot tell them
// apart. A count of 0 passes the duplicate test and adds an empty path.
int SCENE::AddPathUnique(const POINT3D* points, int count) {
    if (FindSamePath(points, count, -1) >= 0) return 0;
    return AddPath(nullptr, points, count);
}

// With -1 the whole store is emptied. Otherwise the path loses its points but keeps its number and
// its record, unlike RemovePath, which shifts the numbers of the paths after it.
int SCENE::ClearPath(int32_t path) {
    if (path == -1) {
        // Emptying the store leaves the blank state: a scene always has one path.
        Records(this)->RemoveItems(0, Records(this)->count);
        // Records and clusters are both emptied before NewPath, which then adds one of each and
        // leaves them paired.
        Paths(this)->Clear();
        return NewPath();
    }
    path = Resolve(this, path);
    if (!InRange(this, path)) return 0;
    return Paths(this)->ClearCluster(path) ? 1 : 0;
}

// Takes count paths from first; -2 starts at the current path and -1 means all paths, whatever
// count says. The result is the number of paths left, not a success flag: removing everything
// returns 1, for the empty path put back at the end.
int SCENE::RemovePathes(int32_t first, int count) {
    VLIST* paths = Paths(this);
    LIST* records = Records(this);
    if (first == -2) first = currentPath;
    if (first == -1) {
        first = 0;
        count = paths->clusters.count;
    }
    if (first >= 0 && count > 0 && first < paths->clusters.count) {
        // Clips the run to the paths that exist: with 5 paths, first 3 and count 4, two are
        // removed.
        if (count > paths->clusters.count - first) count = paths->clusters.count - first;
        // The records have a clip of their own, so a record list shorter than the path list is not
        // read past its end.
        if (paths->RemoveClusters(first, count) && first < records->count)
            records->RemoveItems(first, std::min(records->count - first, count));
    }
    // Leftover records go before NewPath, so that the fresh path gets record 0.
    if (paths->clusters.count == 0) {
        records->RemoveItems(0, records->count);
        NewPath();
    }
    return paths->clusters.count;
}

int SCENE::RemovePath(int32_t path) {
    // Passing -1 here removes all paths, since RemovePathes replaces the count of 1 in that case.
    return RemovePathes(path, 1);
}

int SCENE::NbPath() const {
    return Paths(this)->clusters.count;
}

int SCENE::PathNbPoint(int32_t path) const {
    int32_t n = 0;
    UsePath(path, &n);
    return n;
}

// The path may be -2, but the point must be a real index: -1 is not taken as the last point here,
// unlike in RemovePointInPath.
POINT3D* SCENE::UsePathPoint(int32_t path, int32_t point) const {
    int32_t n = 0;
    POINT3D* p = UsePath(path, &n);
    if (!p || point < 0 || point >= n) return nullptr;
    return p + point;
}

// Adds to what out already holds, so a caller can gather several paths in one list. The list must
// have been created for POINT3D items.
int SCENE::GetPathPoints(int32_t path, LIST* out) const {
    if (!out) return 0;
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p) return 0;
    return out->AddItems(p, n) ? 1 : 0;
}

int SCENE::GetPathVertices(int32_t path, LIST* out) const {
    if (!out) return 0;
    const int start = out->count;
    if (!GetPathPoints(path, out)) return 0;
    // Goes backwards so that a removal does not shift the points still to be tested, and stops at
    // start so that items present before the call stay.
    for (int i = out->count - 1; i >= start; --i) {
        const auto* q = static_cast<const POINT3D*>(out->UseItem(i));
        if (q->GetProps() & kPathPointArc) out->RemoveItem(i);
    }
    return 1;
}

// Gathers the path and every path found inside it as rings, then has them joined into one outline
// appended to out. A path nested two deep counts as well, since each is tested against the outer
// path alone.
int SCENE::GetPathWithHoles(int32_t path, LIST* out) const {
    if (!out) return 0;
    // The -2 shorthand has to become a real number, or the loop below would not recognise the path
    // and would test it against itself.
    path = Resolve(this, path);
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p) return 0;
    VLIST rings;
    rings.Create(8, sizeof(POINT3D), 16);
    int ok = rings.AddCluster(p, n);
    if (ok && n > 2) {
        const PathsInOthers::Bounds outer = PathsInOthers::BoundsOf(p, n);
        for (int i = 0; ok && i < NbPath(); ++i) {
            // The comparison of bounds is cheap and comes first, so that the full polygon test
            // runs just for paths that could lie inside.
            if (i == path || !PathsInOthers::MayLieInside(BoundsOfPath(this, i), outer) ||
                !IsPathInPath(i, path))
                continue;
            int32_t m = 0;
            const POINT3D* q = UsePath(i, &m);
            ok = rings.AddCluster(q, m);
        }
    }
    if (ok) {
        // The joining runs twice: without a destination it reports how many points are needed,
        // then it writes them into the room reserved in out. A total of 0 is a success that adds
        // nothing; a negative total or no room is a failure.
        const int total = POINT3D_JoinRings(&rings, nullptr);
        auto* dst = total > 0 ? static_cast<POINT3D*>(out->NewItems(total)) : nullptr;
        ok = total == 0 || dst != nullptr;
        if (dst) POINT3D_JoinRings(&rings, dst);
    }
    rings.Destroy();
    return ok ? 1 : 0;
}

// Replaces all the points of the path and leaves its record as it is. A count of 0 is accepted and
// empties the path.
int SCENE::SetPathPoints(int32_t path, const POINT3D* points, int count) {
    path = Resolve(this, path);
    if (!InRange(this, path) || count < 0 || (count > 0 && !points)) return 0;
    return Paths(this)->PutCluster(points, count, path) ? 1 : 0;
}

int SCENE::SetPathPointsFromList(int32_t path, const LIST* points) {
    if (!points) return 0;
    return SetPathPoints(path, static_cast<const POINT3D*>(points->UseItem(0)), points->count);
}

// Cuts the path at point b, which ends the first part and starts the second. With 5 points and b
// at 2, the path keeps points 0 to 2 and a new path right after it gets points 2 to 4. Paths
// beyond it move up one number. An empty path skips the check on b and gets an empty neighbour.
int SCENE::SplitPath(int32_t path, int32_t b) {
    path = Resolve(this, path);
    if (!InRange(this, path)) return 0;
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (n > 0 && (b < 0 || b >= n)) return 0;
    std::vector<POINT3D> tail;
    // The tail is copied out before anything is inserted, because inserting a cluster can move the
    // storage p points into.
    if (n > 0) tail.assign(p + b, p + n);
    // The cut point would otherwise be selected in both parts.
    for (POINT3D& q : tail)
        ClearProp(&q, kPathPointSelected);
    LIST* records = Records(this);
    OUTLINE record{0, 255};
    // The new part takes over the record of the path it came from; the default serves when there
    // is none.
    if (path < records->count) std::memcpy(&record, records->UseItem(path), sizeof record);
    if (!records->InsertItem(&record, path + 1)) return 0;
    if (!Paths(this)->InsertCluster(tail.data(), int(tail.size()), path + 1)) {
        records->RemoveItem(path + 1);
        return 0;
    }
    // Shortening the first part comes last, so a failed insertion leaves the path whole. The
    // number of points after b is n - b - 1: with 5 points and b at 2, two go, from index 3.
    if (n > 0) Paths(this)->RemoveItemsInCluster(path, b + 1, n - b - 1);
    return 1;
}

int SCENE::ReversePath(int32_t path) {
    int first = 0, last = -1;
    Range(this, path, &first, &last);
    for (int i = first; i <= last; ++i) {
        int32_t n = 0;
        POINT3D* p = UsePath(i, &n);
        if (!p || n < 2) continue;
        // Both ends of a looped path are one vertex. Exchanging their flags before the reversal
        // puts them back at the same positions afterwards, so the first point is still the
        // selected one.
        if (Looped(p, n) && (p[0].GetProps() & kPathPointSelected))
            std::swap(p[0].flags, p[n - 1].flags);
        std::reverse(p, p + n);
    }
    return 1;
}

int SCENE::ShiftPathStart(int32_t path, int k) {
    int32_t n = 0;
    POINT3D* p = UsePath(Resolve(this, path), &n);
    if (!p) return 0;
    POINT3D::Path_ShiftStart(p, n, k);
    return 1;
}

int SCENE::PathMoveUp(int32_t path, int32_t dz) {
    int first = 0, last = -1;
    Range(this, path, &first, &last);
    for (int i = first; i <= last; ++i) {
        int32_t n = 0;
        POINT3D* p = UsePath(i, &n);
        for (int k = 0; p && k < n; ++k)
            p[k].z += dz;
    }
    return 1;
}

// Looks for another path with an end at end i of path a; i must be 0 or the last index, any other
// point answers -1. The search runs from the last path down, so of several candidates the highest
// number wins.
int32_t SCENE::GetSolderablePath(int32_t a, int32_t i) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(a, &n);
    if (!p || n <= 0 || (i != 0 && i != n - 1)) return -1;
    // Needed for the test against c: with -2 left in place the path would find itself.
    a = Resolve(this, a);
    for (int c = NbPath() - 1; c >= 0; --c) {
        if (c == a) continue;
        int32_t m = 0;
        const POINT3D* q = UsePath(c, &m);
        if (q && m > 0 && (SamePoint(q[0], p[i]) || SamePoint(q[m - 1], p[i]))) return c;
    }
    return -1;
}

// Joins path c to the end b of path a, where 0 means its first point and anything else its last.
// The two must meet there, as GetSolderablePath finds them. The result is the number of the joined
// path after the other one is gone, which may differ from both a and c less one; earlier numbers
// must not be reused.
int32_t SCENE::SolderPathes(int32_t a, int32_t b, int32_t c) {
    a = Resolve(this, a);
    c = Resolve(this, c);
    if (!InRange(this, a) || !InRange(this, c) || a == c) return -1;
    int32_t na = 0, nc = 0;
    POINT3D* pa = UsePath(a, &na);
    POINT3D* pc = UsePath(c, &nc);
    if (!pa || !pc || na <= 0 || nc <= 0) return -1;
    if (b != 0) b = na - 1;
    // Two starts or two ends touching cannot be chained as they stand, so one path is turned
    // round. The one with fewer points is chosen, c when they are equal. If a is turned, its
    // meeting end changes side and b follows it.
    if (SamePoint(pa[0], pc[0]) || SamePoint(pa[na - 1], pc[nc - 1])) {
        if (na < nc) {
            std::reverse(pa, pa + na);
            b = b == 0 ? na - 1 : 0;
        } else {
            std::reverse(pc, pc + nc);
        }
    }
    int32_t first = a, second = c;
    // When the meeting point is the start of a, c has to come first for the points to run on.
    if (b == 0) std::swap(first, second);
    int32_t n1 = 0, n2 = 0;
    const POINT3D* p1 = UsePath(first, &n1);
    const POINT3D* p2 = UsePath(second, &n2);
    std::vector<POINT3D> joined(p1, p1 + n1);
    // Skips the first point of the second path, which repeats the last of the first. Paths of 4
    // and 3 points give 6, with the junction at index 3.
    joined.insert(joined.end(), p2 + 1, p2 + n2);
    const int32_t junction = n1 - 1;
    if (!SetPathPoints(first, joined.data(), int(joined.size()))) return -1;
    RemovePath(second);
    // Removing a lower-numbered path moves the joined one down by one.
    if (second < first) --first;
    POINT3D* j = UsePathPoint(first, junction);
    // The junction is left selected.
    if (j) j->SetProps(uint8_t(j->GetProps() | kPathPointSelected));
    return first;
}

int SCENE::SavePathes(TLIST<OUTLINE>* records, VLSPOINT3D* points) const {
    if (!records || !points) return 0;
    if (!records->Copy(UseMember(kMemberPaths), 0)) return 0;
    return points->Copy(Paths(this)) ? 1 : 0;
}

// Puts back what SavePathes stored. The counts of records and paths must agree, or nothing is
// touched. On failure the scene keeps the paths it had.
int SCENE::RestorePathes(const TLIST<OUTLINE>* records, const VLSPOINT3D* points) {
    if (!records || !points || records->count != points->clusters.count) return 0;
    // Paths left as they were saved (a run laid along them without changing one) are not
    // copied back: the laying of every run restores them after each, and a copy of every path
    // after each run cost the runs times the paths.
    auto same = [](const LIST& now, const LIST& saved) {
        // Item size and count are compared first, so the byte comparison covers blocks of equal
        // length; empty lists are equal without looking at their storage.
        return now.itemSize == saved.itemSize && now.count == saved.count &&
               (now.count <= 0 || std::memcmp(now.UseItems(), saved.UseItems(),
                                              size_t(now.count) * size_t(now.itemSize)) == 0);
    };
    // Records, cluster table and points must all match: the same points divided differently among
    // paths are not the same paths.
    if (NbPath() > 0 && same(*Records(this), *records) &&
        same(Paths(this)->clusters, points->clusters) && same(Paths(this)->items, points->items))
        return 1;
    // These copy the list headers, not the items, so they hold the old storage while Create gives
    // the members fresh lists. From here exactly one of the two sets must be destroyed.
    LIST keptRecords = *Records(this);
    VLIST keptPaths = *Paths(this);
    Records(this)->Create(keptRecords.growStep, sizeof(OUTLINE));
    Paths(this)->Create(keptPaths.clusters.growStep, sizeof(POINT3D), 16);
    if (!Records(this)->Copy(records, 0) || !Paths(this)->Copy(points)) {
        // Drops the partly filled lists before the old headers are put back over them.
        Records(this)->Destroy();
        Paths(this)->Destroy();
        *Records(this) = keptRecords;
        *Paths(this) = keptPaths;
        return 0;
    }
    // The old storage is freed once both copies have succeeded, since until then it is the way
    // back.
    keptRecords.Destroy();
    keptPaths.Destroy();
    // A saved state without paths still has to leave one in the scene.
    if (NbPath() == 0) NewPath();
    return 1;
}

// Swaps the headers, so the cost does not depend on the number of points and no copy can fail. The
// caller's lists then own what the scene had, and pointers obtained earlier from UsePath lead into
// them. The two lists must be passed as a matching pair.
int SCENE::ExchangePathes(TLIST<OUTLINE>* records, VLSPOINT3D* points) {
    if (!records || !points) return 0;
    std::swap(*static_cast<LIST*>(records), *Records(this));
    std::swap(*static_cast<VLIST*>(points), *Paths(this));
    return 1;
}

// ---- points ----

int SCENE::AddPointInPath(int32_t path, const POINT3D& point) {
    return InsertPointInPath(path, point, -1);
}

int SCENE::AddPlanPointInPath(int32_t path, const POINT3D& point) {
    POINT3D p = point;
    p.z = 0;
    return InsertPointInPath(path, p, -1);
}

// Builds a point from a position along the elevation and a height: the point goes through PTM7
// with the elevation's angle, then x and y are brought onto the elevation line.
int SCENE::AddElevationPointInPath(int32_t path, int32_t abscissa, int32_t height) {
    OBSERVER* o = &store3D.elevation;
    POINT3D p{abscissa, 0, height, 0};
    PTM7(&p, 1, &p, o->ElevationGetAngle());
    POINT2D q{p.x, p.y};
    o->ElevationProjectPoint2DOn(&q);
    p.x = q.x;
    p.y = q.y;
    int32_t n = 0;
    const POINT3D* pts = UsePath(path, &n);
    // A point already anywhere in the path counts as done and returns 1 without adding it. A point
    // equal to the first therefore does not close the path by this route, whereas AddPointInPath
    // accepts it.
    for (int i = 0; pts && i < n; ++i)
        if (SamePoint(pts[i], p)) return 1;
    return AddPointInPath(path, p);
}

// Position -1 appends. A point equal to either neighbour at its place is refused with 0, so no
// edge of zero length arises here. In a path A B, adding B at 1 or 2 is refused, while adding A at
// 2 is allowed and closes the path.
int SCENE::InsertPointInPath(int32_t path, const POINT3D& point, int32_t position) {
    path = Resolve(this, path);
    if (!InRange(this, path)) return 0;
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (position == -1) position = n;
    if (position < 0 || position > n) return 0;
    if (position < n && SamePoint(p[position], point)) return 0;
    if (position > 0 && SamePoint(p[position - 1], point)) return 0;
    return Paths(this)->InsertItemsInCluster(&point, 1, path, position) ? 1 : 0;
}

int SCENE::InsertPointsInPath(int32_t path, const POINT3D* points, int n, int32_t position) {
    if (!points || n <= 0) return 0;
    path = Resolve(this, path);
    // Resolved once for the whole run: left at -1, the second point would go to -1 + 1, the start
    // of the path.
    if (position == -1) position = PathNbPoint(path);
    // Stops at the first point refused; those inserted before it stay in the path.
    for (int i = 0; i < n; ++i)
        if (!InsertPointInPath(path, points[i], position + i)) return 0;
    return 1;
}

// Overwrites the whole point, property bits included, and does not compare it with its neighbours
// as InsertPointInPath does.
int SCENE::PutPointInPath(int32_t path, const POINT3D& point, int32_t index) {
    POINT3D* p = UsePathPoint(path, index);
    if (!p) return 0;
    *p = point;
    return 1;
}

int SCENE::GetPointInPath(int32_t path, POINT3D* out, int32_t index) const {
    const POINT3D* p = UsePathPoint(path, index);
    if (!p || !out) return 0;
    *out = *p;
    return 1;
}

// Index -1 removes the last point. A path that loses its only point is removed too, so the numbers
// of later paths can change.
int SCENE::RemovePointInPath(int32_t path, int32_t index) {
    path = Resolve(this, path);
    int32_t n = 0;
    if (!UsePath(path, &n) || n <= 0) return 0;
    if (index == -1) index = n - 1;
    if (index < 0 || index >= n) return 0;
    if (!Paths(this)->RemoveItemInCluster(path, index)) return 0;
    if (n == 1) RemovePath(path);
    return 1;
}

int SCENE::RemoveSelPointsInPath(int32_t path) {
    path = Resolve(this, path);
    int32_t n = 0;
    if (!UsePath(path, &n)) return 0;
    // Runs from the end, so that removing a point leaves the indexes still to be visited
    // unchanged.
    for (int i = n - 1; i >= 0; --i) {
        if (!IsPathPointSelected(path, i)) continue;
        // The path goes away with its last point: nothing is left to look at.
        const bool last = PathNbPoint(path) == 1;
        if (!RemovePointInPath(path, i)) return 0;
        if (last) break;
    }
    return 1;
}

// ---- selection and property bits ----

namespace {
// Clears bit 2 on a neighbour of a control point, and on its duplicate when it is an end of a
// looped path.
void ClearArcAt(POINT3D* p, int n, int i, bool looped) {
    // Callers pass -1 for a neighbour that does not exist, and it is ignored here.
    if (i < 0 || i >= n) return;
    ClearProp(&p[i], kPathPointArc);
    if (looped && i == 0) ClearProp(&p[n - 1], kPathPointArc);
    if (looped && i == n - 1) ClearProp(&p[0], kPathPointArc);
}

// Clearing touches the one point. Setting with named also enforces the rules between bits: an arc
// control point is not a tangent point, and two arc points do not follow each other. Without named
// the caller has to restore those rules itself.
void SetBitsOnPoint(POINT3D* p, int n, int i, int set, uint8_t bits, bool named) {
    if (!set) {
        ClearProp(&p[i], bits);
        return;
    }
    p[i].SetProps(uint8_t(p[i].GetProps() | bits));
    if (!named) return;
    if ((bits & kPathPointTangent) && (p[i].GetProps() & kPathPointArc))
        ClearProp(&p[i], kPathPointTangent);
    if (bits & kPathPointArc) {
        ClearProp(&p[i], kPathPointTangent);
        if (n > 2) {
            const bool looped = Looped(p, n);
            int prev = i - 1, next = i + 1;
            // In a looped path the first and last points are one vertex, so neighbours are counted
            // past the duplicate. With 5 points, both index 0 and index 4 have 3 before them and 1
            // after.
            if (looped && i == 0) prev = n - 2;
            if (looped && i == n - 1) next = 1;
            if (!looped && i == n - 1) next = -1;
            ClearArcAt(p, n, prev, looped);
            ClearArcAt(p, n, next, looped);
        }
    }
}
} // namespace

// Path -1 addresses all paths and point -1 all points of each. The result is the number of paths
// in the scene, whether or not a point changed.
int SCENE::PathPointSetFlags(int32_t path, int32_t point, int set, uint8_t bits) {
    int first = 0, last = -1;
    Range(this, path, &first, &last);
    const bool named = path != -1;
    for (int k = first; k <= last; ++k) {
        int32_t n = 0;
        POINT3D* p = UsePath(k, &n);
        if (!p) continue;
        if (point == -1) {
            // The bits are set plainly here: with the neighbour rule active, each point would
            // clear the arc bit just given to the one before. The pass that follows thins them out
            // instead, so 5 points keep it at 0, 2 and 4.
            for (int i = 0; i < n; ++i)
                SetBitsOnPoint(p, n, i, set, bits, false);
            // All points at once: a control point never follows another one.
            if (set && (bits & kPathPointArc))
                for (int i = 1; i < n; ++i)
                    if (p[i - 1].GetProps() & kPathPointArc) ClearProp(&p[i], kPathPointArc);
            // Comes after the arc bits are thinned, so points that lost theirs keep the tangent
            // bit.
            if (set && (bits & kPathPointTangent))
                for (int i = 0; i < n; ++i)
                    if (p[i].GetProps() & kPathPointArc) ClearProp(&p[i], kPathPointTangent);
        } else if (point >= 0 && point < n) {
            SetBitsOnPoint(p, n, point, set, bits, named);
        }
    }
    return NbPath();
}

int SCENE::SelPointInPath(int32_t path, int32_t point, int set) {
    return PathPointSetFlags(path, point, set, kPathPointSelected);
}

// Applies the bits to the selected points with the neighbour rule active. When arc bits are set on
// a run of selected neighbours in an open path of more than two points, each clears the one
// before, and the last of the run keeps its bit.
int SCENE::PathSelectedPointsSetFlags(int32_t path, int set, uint8_t bits) {
    int first = 0, last = -1;
    Range(this, path, &first, &last);
    for (int k = first; k <= last; ++k) {
        int32_t n = 0;
        POINT3D* p = UsePath(k, &n);
        for (int i = 0; p && i < n; ++i)
            if (p[i].GetProps() & kPathPointSelected) SetBitsOnPoint(p, n, i, set, bits, true);
        if (!p || !set || !(bits & kPathPointTangent) || n <= 2) continue;
        // Two selected tangent points in a row get an arc control point between them.
        for (int i = n - 1; i >= 1; --i) {
            // The previous insertion may have moved the points. Going down from the end keeps i
            // valid, since an insertion at i shifts just the points from i onwards.
            p = UsePath(k, &n);
            const uint8_t want = kPathPointSelected | kPathPointTangent;
            if ((p[i].GetProps() & want) != want || (p[i - 1].GetProps() & want) != want) continue;
            // The property bits sit in the upper byte of flags, hence the shift. The new point is
            // not selected.
            POINT3D mid{0, 0, 0, int16_t(kPathPointArc << 8)};
            // The sum is made in 64 bits: two coordinates of 2000000000 would overflow 32 bits,
            // though their middle fits.
            mid.x = int32_t((int64_t(p[i - 1].x) + p[i].x) / 2);
            mid.y = int32_t((int64_t(p[i - 1].y) + p[i].y) / 2);
            mid.z = int32_t((int64_t(p[i - 1].z) + p[i].z) / 2);
            if (!Paths(this)->InsertItemsInCluster(&mid, 1, k, i)) break;
        }
        p = UsePath(k, &n);
        // Called after the last insertion, with the pointer and count fetched again, so that it
        // covers the new control points.
        if (p) POINT3D::Path_UpdateTangentArcs(p, n);
    }
    return NbPath();
}

// True when at least one of the given bits is set, not necessarily all of them.
int SCENE::PathIsPointWithFlags(int32_t path, int32_t point, uint8_t bits) const {
    const POINT3D* p = UsePathPoint(path, point);
    return p && (p->GetProps() & bits) ? 1 : 0;
}

int SCENE::IsPathPointSelected(int32_t path, int32_t point) const {
    return PathIsPointWithFlags(path, point, kPathPointSelected);
}

int32_t SCENE::GetPathFirstSelectedPoint(int32_t path) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    for (int i = 0; p && i < n; ++i)
        if (p[i].GetProps() & kPathPointSelected) return i;
    return -1;
}

// Counts stored points, so a looped path with both ends selected counts that vertex twice.
// IsPathLooped moves a selection found on the first point alone, but does not clear a double one.
int SCENE::PathNbSelPoint(int32_t path) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    int count = 0;
    for (int i = 0; p && i < n; ++i)
        if (p[i].GetProps() & kPathPointSelected) ++count;
    return count;
}

int SCENE::NbSelPath() const {
    int count = 0;
    for (int k = 0; k < NbPath(); ++k)
        if (PathNbSelPoint(k) > 0) ++count;
    return count;
}

int32_t SCENE::GetFirstSelPath() const {
    for (int k = 0; k < NbPath(); ++k)
        if (PathNbSelPoint(k) > 0) return k;
    return -1;
}


// Tests the points as the current view projects them. The count takes in every point inside the
// rectangle, including those already in the wanted state; with countOnly nothing is written.
int SCENE::SelPointPathInRect2D(int32_t path, const RECT2D* rect, int set, int countOnly) {
    path = Resolve(this, path);
    int32_t n = 0;
    POINT3D* p = UsePath(path, &n);
    if (!p || !rect || n <= 0) return 0;
    std::vector<POINT2D> q(static_cast<size_t>(n));
    Project(ViewObserver(this), p, n, q.data());
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (rect->LocatePoint2D(&q[i]) != 1) continue;
        ++count;
        if (countOnly) continue;
        if (set)
            p[i].SetProps(uint8_t(p[i].GetProps() | kPathPointSelected));
        else
            ClearProp(&p[i], kPathPointSelected);
    }
    return count;
}


// ---- navigation ----

int32_t SCENE::PathNextPoint(int32_t path, int32_t i) const {
    // Turns down -2 as well, unlike PathGetNextPoint, which accepts it as the current path.
    if (path < 0) return -1;
    return PathGetNextPoint(path, i);
}

int32_t SCENE::PathGetNextPoint(int32_t path, int32_t i) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || i < 0 || i >= n) return -1;
    if (i < n - 1) return i + 1;
    // Past the end of a looped path comes point 1, because point 0 is the same vertex as the last.
    // In A B C A, index 3 is followed by 1, which is B.
    return Looped(p, n) ? 1 : -1;
}

int32_t SCENE::PathPrevPoint(int32_t path, int32_t i, int flag) const {
    if (path < 0) return -1;
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || i < 0 || i >= n) return -1;
    // On an open path the first point gives -1, which also means there is none before it.
    if (!Looped(p, n)) return i - 1;
    if (i == 0) return n - 2;
    // The vertex before point 1 is stored at both ends; flag chooses the last index rather than 0.
    if (i == 1) return flag ? n - 1 : 0;
    return i - 1;
}

int32_t SCENE::PathGetPrevPoint(int32_t path, int32_t i) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || i < 0 || i >= n) return -1;
    // Points 0 and 1 of a looped path both answer the last index. PathPrevPoint differs for point
    // 0, where it gives n - 2.
    if (Looped(p, n) && i <= 1) return n - 1;
    return i - 1;
}

// ---- queries ----

int SCENE::IsPathLooped(int32_t path) {
    int32_t n = 0;
    POINT3D* p = UsePath(path, &n);
    // Asking can change the path, which is why the method is not const: a selection on the first
    // point alone is moved to the last. Property bits read before the call may be out of date
    // after it.
    if (!Looped(p, n)) return 0;
    // Both ends stand for one vertex: its selection lives on the last point.
    if ((p[0].GetProps() & kPathPointSelected) && !(p[n - 1].GetProps() & kPathPointSelected)) {
        ClearProp(&p[0], kPathPointSelected);
        p[n - 1].SetProps(uint8_t(p[n - 1].GetProps() | kPathPointSelected));
    }
    return 1;
}

int SCENE::IsPathLevel(int32_t path) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    // A missing or empty path counts as level.
    if (!p || n <= 0) return 1;
    return PT319(p, n) ? 1 : 0;
}

int SCENE::IsPathInElevationPlan(int32_t path) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p) return 0;
    return store3D.elevation.ArePointsOnElevationLine(n, p, 10, -1) ? 1 : 0;
}

// Tells whether all of path a lies in path b. A missing or empty path on either side gives 0.
int SCENE::IsPathInPath(int32_t a, int32_t b) const {
    int32_t na = 0, nb = 0;
    const POINT3D* pa = UsePath(a, &na);
    const POINT3D* pb = UsePath(b, &nb);
    if (!pa || !pb || na <= 0 || nb <= 0) return 0;
    // The non-strict test is used just when both paths are level.
    const int strict = IsPathLevel(a) && IsPathLevel(b) ? 0 : 1;
    if (!POINT3D::Polygon_ArePointsIn(pb, nb, pa, na, strict)) return 0;
    // The outer area must exceed the inner by more than 1, which stops a path from lying inside
    // itself or an identical one: for two squares of 100 by 100, 10000 is not above 10001.
    // Absolute values are taken because the sign depends on the drawing direction.
    return std::fabs(POINT3D::Polygon_GetArea(pb, nb)) >
                   std::fabs(POINT3D::Polygon_GetArea(pa, na)) + 1
               ? 1
               : 0;
}


PathsInOthers::Bounds PathsInOthers::BoundsOf(const POINT3D* p, int n) {
    Bounds b;
    if (!p || n <= 0) return b;
    b.xmin = b.xmax = p[0].x;
    b.ymin = b.ymax = p[0].y;
    b.exact = true;
    for (int i = 0; i < n; ++i) {
        b.xmin = std::min<int64_t>(b.xmin, p[i].x);
        b.xmax = std::max<int64_t>(b.xmax, p[i].x);
        b.ymin = std::min<int64_t>(b.ymin, p[i].y);
        b.ymax = std::max<int64_t>(b.ymax, p[i].y);
        // z is checked too, although the bounds are in plan, since turning a sloping path brings
        // it into the other coordinates. Widening first keeps the smallest 32-bit value valid for
        // llabs.
        const auto far = [](int32_t v) { return std::llabs(int64_t(v)) > kBoundedCoordinate; };
        if (far(p[i].x) || far(p[i].y) || far(p[i].z)) b.exact = false;
    }
    return b;
}

// A filter for IsPathInPath: false rules the pair out, true means the full test is still needed.
// With an outer xmax of 1000, an inner xmax of 1016 passes and 1017 does not. Bounds that are not
// exact always pass.
bool PathsInOthers::MayLieInside(const Bounds& inner, const Bounds& outer) {
    if (!inner.exact || !outer.exact) return true;
    return inner.xmin >= outer.xmin - kInsideReach && inner.xmax <= outer.xmax + kInsideReach &&
           inner.ymin >= outer.ymin - kInsideReach && inner.ymax <= outer.ymax + kInsideReach;
}

// Takes the bounds of all paths once, at construction. The object describes the scene at that
// moment, so make a new one after paths or points change.
PathsInOthers::PathsInOthers(const SCENE* scene) : scene_(scene) {
    const int count = scene ? scene->NbPath() : 0;
    bounds_.reserve(size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        bounds_.push_back(BoundsOfPath(scene, k));
    answers_.assign(bounds_.size(), -1);
}

int PathsInOthers::IsInAnother(int32_t path) {
    if (!scene_) return 0;
    path = Resolve(scene_, path);
    if (path < 0 || size_t(path) >= bounds_.size()) return 0;
    int8_t& answer = answers_[size_t(path)];
    // -1 means not worked out yet; 0 and 1 are kept answers, so asking again about the same path
    // costs nothing.
    if (answer >= 0) return answer;
    answer = 0;
    // Stops at the first path that contains this one.
    for (int k = 0; k < int(bounds_.size()) && !answer; ++k)
        if (k != path && MayLieInside(bounds_[size_t(path)], bounds_[size_t(k)]) &&
            scene_->IsPathInPath(path, k))
            answer = 1;
    return answer;
}

int SCENE::IsPathInAnother(int32_t path) const {
    path = Resolve(this, path);
    if (!InRange(this, path)) return 0;
    // Builds the bounds of all paths for a single question. A caller asking about many paths
    // should keep one PathsInOthers, which also remembers its answers.
    return PathsInOthers(this).IsInAnother(path);
}

// Climbs from the path to whichever path contains it, then goes on from there. One pass is enough
// for nested paths: a path that does not contain the present answer cannot contain a larger one
// around it. A path inside no other is its own answer, and -1 is returned unchanged.
int32_t SCENE::GetOutermostPath(int32_t path) const {
    if (path == -1) return -1;
    path = Resolve(this, path);
    int32_t answer = path;
    PathsInOthers::Bounds inner = BoundsOfPath(this, answer);
    for (int k = 0; k < NbPath(); ++k)
        if (k != answer && k != path && PathsInOthers::MayLieInside(inner, BoundsOfPath(this, k)) &&
            IsPathInPath(answer, k)) {
            answer = k;
            // The filter must follow the new answer, or a later path would be compared with the
            // bounds of the smaller one.
            inner = BoundsOfPath(this, answer);
        }
    return answer;
}

int32_t SCENE::GetLargestPath() const {
    int32_t best = -1;
    double area = 0;
    for (int k = 0; k < NbPath(); ++k) {
        int32_t n = 0;
        const POINT3D* p = UsePath(k, &n);
        if (!p || n < 3) continue;
        const double a = std::fabs(POINT3D::Polygon_GetArea(p, n));
        // The comparison is strict, so the first of equal paths wins and paths without area are
        // never chosen; if there is nothing else the answer is -1.
        if (a > area) {
            area = a;
            best = k;
        }
    }
    return best;
}

namespace {
bool WantsBestElement(const OBJECT* o) {
    return (o->eltFlags & (kObjEltBlockChoice | kObjEltLinkedFinish)) || (o->blockFlags2 & 0x2000);
}

// Shows the message and returns 0, so that a caller can refuse and leave in one statement.
int Refuse(int message, const char* detail) {
    MSG_Warning(0, 0, nullptr, UINT(message), detail ? detail : "");
    return 0;
}
} // namespace

// More than a query: for OBJTYPE_PLAN an accepted path also sets the object's size and may resync
// it on the best element. Each refusal shows a message. Kinds without a rule here pass with any
// existing path, even an empty one.
int SCENE::IsPathOkForObject(int32_t path, OBJECT* object) {
    path = Resolve(this, path);
    if (!object || path < 0 || path >= NbPath()) return Refuse(801, nullptr);
    int32_t n = 0;
    POINT3D* p = UsePath(path, &n);
    const uint8_t kind = object->kind;
    if (kind == OBJTYPE_LINEAR && n < 2) return Refuse(801, nullptr);
    const bool plan = kind == OBJTYPE_PLAN || kind == OBJTYPE_PLANARTICLE || kind == OBJTYPE_TILE;
    // The closing point counts, so a triangle stored as A B C A just reaches the minimum of 4.
    if (plan && n < 4) return Refuse(802, nullptr);
    if (kind == OBJTYPE_PLAN) {
        int32_t size[2] = {object->size.x, object->size.y};
        int message = -1;
        char text[256] = {};
        // Message 831 stands in when IsPathOk refuses without giving a number of its own.
        if (!object->IsPathOk(p, n, size, &message, text))
            return Refuse(message > 0 ? message : 831, text);
        // The size worked on is a copy, so a refused path leaves the object's size as it was.
        object->size.x = size[0];
        object->size.y = size[1];
        if (WantsBestElement(object)) object->ResyncOnTheBestElement();
    }
    if (kind == OBJTYPE_WALL && viewMode == 1 && !IsPathInElevationPlan(path))
        return Refuse(836, nullptr);
    return 1;
}

// Finds the path point under a given view position, within the tolerance. All outputs are
// optional, and none is written when nothing is found.
int SCENE::GetSynchroPathPoint3D(const POINT2D* point, int32_t* pathOut, int32_t* pointOut,
                                 POINT2D* projected, POINT3D* point3D, double* angle,
                                 int32_t tolerance, int view) const {
    if (!point) return 0;
    OBSERVER* o = ObserverOfView(const_cast<SCENE*>(this), view);
    // Later paths are looked at first, so where points coincide the highest path number wins.
    for (int k = NbPath() - 1; k >= 0; --k) {
        int32_t n = 0;
        const POINT3D* p = UsePath(k, &n);
        if (!p || n <= 0) continue;
        std::vector<POINT2D> q(static_cast<size_t>(n));
        Project(o, p, n, q.data());
        int i = PT29(q.data(), n, point, tolerance);
        if (i < 0 || i >= n) continue;
        // A looped path reports its shared vertex as the last point, the one IsPathLooped keeps
        // the selection on.
        if (i == 0 && Looped(p, n)) i = n - 1;
        if (pathOut) *pathOut = k;
        if (pointOut) *pointOut = i;
        if (projected) *projected = q[size_t(i)];
        if (point3D) *point3D = p[i];
        if (angle && n > 1) {
            int prev = i - 1;
            // Index 0 remains just for a path that is not looped. The direction is then taken from
            // the last point, or from the one before it when the last lies at the same plan
            // position at another height, as that would give no direction.
            if (i == 0) {
                prev = n - 1;
                if (p[n - 1].x == p[0].x && p[n - 1].y == p[0].y) prev = n - 2;
            }
            *angle = std::atan2(double(p[i].y) - p[prev].y, double(p[i].x) - p[prev].x);
        }
        return 1;
    }
    return 0;
}

int SCENE::GetSyncPathSelPoint(int32_t path, const POINT2D* point, int32_t* pointOut,
                               int32_t tolerance, int view) const {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || n <= 0 || !point) return 0;
    OBSERVER* o = ObserverOfView(const_cast<SCENE*>(this), view);
    std::vector<POINT2D> q(static_cast<size_t>(n));
    Project(o, p, n, q.data());
    int i = PT29(q.data(), n, point, tolerance);
    if (i < 0 || i >= n) return 0;
    if (i == 0 && Looped(p, n)) i = n - 1;
    // A point found but not selected answers 0 and leaves pointOut alone. For a looped path the
    // bit is read on the last point, so a selection held by the first alone is not seen.
    if (!(p[i].GetProps() & kPathPointSelected)) return 0;
    if (pointOut) *pointOut = i;
    return 1;
}

// ---- drawing and the clipboard ----



int SCENE::CopyPathPointsInClipBoard(int32_t path, HWND window) {
    int32_t n = 0;
    const POINT3D* p = UsePath(path, &n);
    if (!p || n <= 0) return 0;
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    int64_t hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    // The limits cover all paths, not just the one copied, so paths copied one after another share
    // an origin and a scale.
    for (int k = 0; k < NbPath(); ++k) {
        int32_t m = 0;
        const POINT3D* q = UsePath(k, &m);
        for (int i = 0; q && i < m; ++i) {
            const int64_t c[3] = {q[i].x, q[i].y, q[i].z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
    }
    int64_t extent[3];
    // A scene without extent along an axis gets 1, so the written extent is never 0.
    for (int a = 0; a < 3; ++a)
        extent[a] = hi[a] - lo[a] == 0 ? 1 : hi[a] - lo[a];
    TLIST<POINT3D> expanded;
    expanded.Create(64);
    // Arcs become runs of ordinary points, since the text has no means of describing a curve.
    if (!POINT3D::Path_ExpandArcs(p, n, &expanded, 0, 0)) {
        expanded.Destroy();
        return 0;
    }
    std::string text;
    char line[160];
    for (int i = 0; i < expanded.count; ++i) {
        const auto* q = static_cast<const POINT3D*>(expanded.UseItem(i));
        // Each axis is written as the distance from the lowest value, then the extent. With x
        // running from 100 to 600, a point at 350 gives 250 and 500.
        std::snprintf(line, sizeof line,
                      "X=\t%lld\t%lld\t0\tY=\t%lld\t%lld\t0\tZ=\t%lld\t%lld\t0\r\n",
                      (long long)(q->x - lo[0]), (long long)extent[0], (long long)(q->y - lo[1]),
                      (long long)extent[1], (long long)(q->z - lo[2]), (long long)extent[2]);
        text += line;
    }
    expanded.Destroy();
    CBST1(window, text.c_str());
    return 1;
}

// ---- outline types ----

int OUTLINETYPE::LoadFromIniFile(const char* iniFile, int n) {
    // The entry is reset first, and index stays -1 on every failed return, which marks it as not
    // loaded.
    std::memset(this, 0, sizeof *this);
    index = -1;
    if (!iniFile || n < 1) return 0;
    char key[24];
    std::snprintf(key, sizeof key, "Outline%d", n);
    char line[512] = {};
    GetPrivateProfileStringA("Veltura", key, "", line, sizeof line, iniFile);
    if (!line[0]) return 0;
    // Six comma-separated fields: name, index (from 1), flag text, minimum, maximum, count.
    std::string fields[6];
    int count = 0;
    const char* c = line;
    // Stops after six fields; text after a sixth comma is ignored. Fewer fields are allowed, and
    // count tells later tests which ones exist.
    while (count < 6) {
        const char* end = std::strchr(c, ',');
        const size_t len = end ? size_t(end - c) : std::strlen(c);
        fields[count++].assign(c, len);
        if (!end) break;
        c = end + 1;
    }
    // Accepts a whole number with an optional sign and spaces around it, and nothing else: " -12 "
    // gives -12, while "12a" and an empty text fail. On failure the output is untouched, so
    // defaults survive.
    auto number = [](const std::string& text, int32_t* out) {
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        int64_t v = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            v = v * 10 + (text[i] - '0');
            // Checked at each digit so that v cannot overflow on a long text. One more than the
            // largest 32-bit value is let through because it is valid with a minus sign; the range
            // test after the sign settles it.
            if (v > int64_t(INT32_MAX) + 1) return false;
        }
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i != text.size()) return false;
        v = negative ? -v : v;
        if (v < INT32_MIN || v > INT32_MAX) return false;
        *out = int32_t(v);
        return true;
    };
    // The defaults leave the range open on both sides. The index is required, while the last three
    // fields may be absent or empty; one that is filled in but unreadable rejects the entry.
    int32_t idx = 0, lo = int32_t(0x80000000u), hi = 0x7FFFFFFF, cnt = 0;
    if (count < 2 || !number(fields[1], &idx)) return 0;
    if (count > 3 && !fields[3].empty() && !number(fields[3], &lo)) return 0;
    if (count > 4 && !fields[4].empty() && !number(fields[4], &hi)) return 0;
    if (count > 5 && !fields[5].empty() && !number(fields[5], &cnt)) return 0;
    char translated[sizeof name] = {};
    DICO_TranslateString(fields[0].c_str(), translated, sizeof translated);
    // A name without a translation is shown as written in the file.
    if (!translated[0]) std::snprintf(translated, sizeof translated, "%s", fields[0].c_str());
    std::memcpy(name, translated, sizeof name - 1);
    name[sizeof name - 1] = 0;
    index = idx - 1;
    // The choice yields a temporary string, which the const reference keeps alive until the end of
    // the function.
    const std::string& f = count > 2 ? fields[2] : std::string();
    // Each place of the text is a mark of its own: a plinth both takes the units' bottoms and
    // hangs from them ("-0"). The third place chooses how the contour sorts its edges: "P"
    // keeps the right-hand one of near-parallel edges, anything else drops the edges another
    // object covers, so that an edge strip hung from the worktops' top ("-") leaves out
    // their backs against the wall and the joints between pieces.
    flags = 0;
    if (!f.empty() && f[0] == '-') flags |= 1;
    if (f.size() > 1 && f[1] == '0') flags |= 2;
    // Exactly one of 4 and 8 is set. "-0" gives 1 + 2 + 4 = 7, "-" gives 5 and "-0P" gives 11.
    flags |= f.size() > 2 && (f[2] == 'P' || f[2] == 'p') ? 8 : 4;
    minimum = lo;
    maximum = hi;
    this->count = cnt;
    return 1;
}

// Entry i is read from key i + 1. An entry that fails keeps its place with index -1, so the result
// counts the loaded entries and does not say where they end; test index when walking the table.
int OUTLINETYPE::Tab_LoadFromIniFile(OUTLINETYPE* table, int count, const char* iniFile) {
    if (!table || count <= 0) return 0;
    int found = 0;
    int32_t slot = 0;
    for (int i = 0; i < count; ++i) {
        if (!table[i].LoadFromIniFile(iniFile, i + 1)) continue;
        // Slots are numbered consecutively over the loaded entries: with counts 3 and 2 on either
        // side of a failed one, the first starts at 0 and the other at 3.
        table[i].firstSlot = slot;
        slot += table[i].count;
        ++found;
    }
    return found;
}
