// Scene paths: the working paths of a scene, points in a VLIST of member lists 30 (one
// cluster per path) and 31 (14-byte points).
#include "engine/edit/scene_paths.h"

#include "engine/base/vlist.h"
#include "engine/geometry/rect2d.h"
#include "engine/scene/scene.h"

#include <cstring>

namespace {
// UseMember hands back a LIST, and the cast is right only while this member is built as a VLIST;
// NewPath makes the same cast.
const VLIST* Paths(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberPathClusters));
}

// Compares coordinates only: two points that differ just in their flags count as the same.
bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The same points in the same cyclic order, from any start.
bool SameRing(const POINT3D* a, const POINT3D* b, int n) {
    // Tries each point of b as the start. For a = A B C and b = C A B, start 0 fails at once and
    // start 1 matches b[1], b[2], b[0], the modulo wrapping the last. The reversed ring A C B
    // never matches, and n = 0 gives false.
    for (int start = 0; start < n; ++start) {
        int k = 0;
        while (k < n && SamePoint(a[k], b[(start + k) % n]))
            ++k;
        if (k == n) return true;
    }
    return false;
}
} // namespace

POINT3D* SCENE::UsePath(int path, int32_t* count) const {
    // Cleared before any check, so each nullptr return comes with a count of 0.
    if (count) *count = 0;
    // -2 stands for the current path. It is resolved before the range check, so a currentPath that
    // is out of range gives nullptr too.
    if (path == -2) path = currentPath;
    const VLIST* paths = Paths(this);
    if (path < 0 || path >= paths->clusters.count) return nullptr;
    int32_t n = 0;
    auto* p = static_cast<POINT3D*>(paths->UseCluster(path, &n));
    if (!p) return nullptr;
    if (count) *count = n;
    return p;
}

// Returns the lowest index whose ring equals the given points, or -1. Passing a path's own index
// as skip looks for its duplicates without finding itself; -1 skips none.
int SCENE::FindSamePath(const POINT3D* points, int count, int skip) const {
    // An empty ring equals nothing, so AddPathUnique goes on to AddPath for it.
    if (!points || count <= 0) return -1;
    const VLIST* paths = Paths(this);
    for (int i = 0; i < paths->clusters.count; ++i) {
        if (i == skip) continue;
        int32_t n = 0;
        const POINT3D* p = UsePath(i, &n);
        // The counts must agree before SameRing runs, since it reads count points from both
        // arrays.
        if (p && n == count && SameRing(points, p, count)) return i;
    }
    return -1;
}

// ---- least bodies, replaced below as the store is built ----
int SCENE::NewPath() {
    // Headers and point clusters are two parallel members: the header at an index belongs to the
    // cluster at that index, so a path is added to both or to neither.
    LIST* headers = UseMember(kMemberPaths);
    VLIST* paths = reinterpret_cast<VLIST*>(UseMember(kMemberPathClusters));
    // A scene whose only path has no points yet reuses it: the call reports success and the number
    // of paths stays 1.
    if (headers->count == 1 && paths->clusters.count == 1 && paths->items.count == 0) return 1;
    const OUTLINE record{0, 255};
    if (!headers->AddItem(&record)) return 0;
    if (!paths->AddCluster(nullptr, 0)) {
        // Takes the header back when its cluster could not be added; otherwise the two members
        // would differ in length and later paths would pair with the wrong header.
        headers->RemoveItem(headers->count - 1);
        return 0;
    }
    return 1;
}
// Both arguments are dropped: the path gets the same header as one from NewPath.
int SCENE::NewPathWithFlags(int16_t, uint8_t) { return NewPath(); }
// A ring already present gives 0 and adds nothing, even if it starts at another point.
int SCENE::AddPathUnique(const POINT3D* p, int n) { return FindSamePath(p, n, -1) >= 0 ? 0 : AddPath(nullptr, p, n); }
int SCENE::ClearPath(int32_t) { return 0; }
int SCENE::RemovePath(int32_t path) { return RemovePathes(path, 1); }
int SCENE::NbPath() const { return Paths(this)->clusters.count; }
// Going through UsePath, this accepts -2 for the current path and counts 0 for an index out of
// range.
int SCENE::PathNbPoint(int32_t path) const { int32_t n = 0; UsePath(path, &n); return n; }
POINT3D* SCENE::UsePathPoint(int32_t, int32_t) const { return nullptr; }
int SCENE::GetPathPoints(int32_t, LIST*) const { return 0; }
int SCENE::GetPathVertices(int32_t, LIST*) const { return 0; }
int SCENE::GetPathWithHoles(int32_t, LIST*) const { return 0; }
int SCENE::SetPathPoints(int32_t, const POINT3D*, int) { return 0; }
int SCENE::SetPathPointsFromList(int32_t, const LIST*) { return 0; }
int SCENE::SplitPath(int32_t, int32_t) { return 0; }
int SCENE::ReversePath(int32_t) { return 0; }
int SCENE::ShiftPathStart(int32_t, int) { return 0; }
int SCENE::PathMoveUp(int32_t, int32_t) { return 0; }
int32_t SCENE::GetSolderablePath(int32_t, int32_t) const { return -1; }
int32_t SCENE::SolderPathes(int32_t, int32_t, int32_t) { return -1; }
int SCENE::SavePathes(TLIST<OUTLINE>*, VLSPOINT3D*) const { return 0; }
int SCENE::RestorePathes(const TLIST<OUTLINE>*, const VLSPOINT3D*) { return 0; }
int SCENE::ExchangePathes(TLIST<OUTLINE>*, VLSPOINT3D*) { return 0; }
int SCENE::AddPointInPath(int32_t, const POINT3D&) { return 0; }
int SCENE::AddPlanPointInPath(int32_t, const POINT3D&) { return 0; }
int SCENE::AddElevationPointInPath(int32_t, int32_t, int32_t) { return 0; }
int SCENE::InsertPointInPath(int32_t, const POINT3D&, int32_t) { return 0; }
int SCENE::InsertPointsInPath(int32_t, const POINT3D*, int, int32_t) { return 0; }
int SCENE::PutPointInPath(int32_t, const POINT3D&, int32_t) { return 0; }
int SCENE::GetPointInPath(int32_t, POINT3D*, int32_t) const { return 0; }
int SCENE::RemovePointInPath(int32_t, int32_t) { return 0; }
int SCENE::RemoveSelPointsInPath(int32_t) { return 0; }
int SCENE::PathPointSetFlags(int32_t, int32_t, int, uint8_t) { return 0; }
int SCENE::SelPointInPath(int32_t, int32_t, int) { return 0; }
int SCENE::PathSelectedPointsSetFlags(int32_t, int, uint8_t) { return 0; }
int SCENE::PathIsPointWithFlags(int32_t, int32_t, uint8_t) const { return 0; }
int SCENE::IsPathPointSelected(int32_t, int32_t) const { return 0; }
int32_t SCENE::GetPathFirstSelectedPoint(int32_t) const { return -1; }
int SCENE::PathNbSelPoint(int32_t) const { return 0; }
int SCENE::NbSelPath() const { return 0; }
int32_t SCENE::GetFirstSelPath() const { return -1; }
int SCENE::SelPathPoint(int32_t, int32_t, int, int, HDC) { return 0; }
int SCENE::SelPointPathInRect2D(int32_t, const RECT2D*, int, int) { return 0; }
int SCENE::SelPointPathInRect2D(int32_t, const RECT2D*, int, int, HDC) { return 0; }
int32_t SCENE::PathNextPoint(int32_t, int32_t) const { return -1; }
int32_t SCENE::PathGetNextPoint(int32_t, int32_t) const { return -1; }
int32_t SCENE::PathPrevPoint(int32_t, int32_t, int) const { return -1; }
int32_t SCENE::PathGetPrevPoint(int32_t, int32_t) const { return -1; }
int SCENE::IsPathLooped(int32_t) { return 0; }
// Returns 1 for any index, even one that names no path, so it does not show that the path exists.
int SCENE::IsPathLevel(int32_t) const { return 1; }
int SCENE::IsPathInElevationPlan(int32_t) const { return 0; }
int SCENE::IsPathInPath(int32_t, int32_t) const { return 0; }
int32_t SCENE::GetLargestPath() const { return -1; }
int SCENE::GetSynchroPathPoint3D(const POINT2D*, int32_t*, int32_t*, POINT2D*, POINT3D*, double*, int32_t, int) const { return 0; }
int SCENE::GetSyncPathSelPoint(int32_t, const POINT2D*, int32_t*, int32_t, int) const { return 0; }
int SCENE::DrawPath(int32_t, int, int32_t, HDC) { return 0; }
int SCENE::DrawPathSel(int32_t, int32_t, int, HDC) { return 0; }
int SCENE::CopyPathPointsInClipBoard(int32_t, HWND) { return 0; }
// The index is set after the memset, which would otherwise wipe the -1 back to 0. Clearing raw
// bytes holds only while the type has no member that needs a constructor.
int OUTLINETYPE::LoadFromIniFile(const char*, int) { std::memset(this, 0, sizeof *this); index = -1; return 0; }
int OUTLINETYPE::Tab_LoadFromIniFile(OUTLINETYPE*, int, const char*) { return 0; }
