// Points, outlines and extents of the 3D entries: what picking, snapping, dimensions and the
// scene's outlines read from the parts of an object's 3D entry.
#include "engine/base/vlist.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/view/scene2d.h"

#include <climits>

int SCENE2D::AddEntry3DOutlineEdges(int, LIST*) {
    return 0;
}

int SCENE2D::GetEntry3DVertexNearPoint(int, const POINT2D*, POINT2D*, POINT3D*, double*, int) {
    return 0;
}

int SCENE2D::GetEntry3DNearestPoint3D(int, const POINT3D*, POINT3D*) const {
    return 0;
}

POINT3D* SCENE2D::UseEntryPoints3D(int, int* count) const {
    if (count) *count = 0;
    return nullptr;
}

// Returns the points of the first primitive of one part of an entry. The pointer leads into the
// store's own point table, so the caller must not free it or keep it across changes to the store.
// On every failure the count is 0 and the result null.
POINT3D* SCENE2D::UseEntry3DPartPoints3D(int rank, int part, int* count) const {
    if (count) *count = 0;
    if (rank < 0 || rank >= GetEntry3DNb()) return nullptr;
    int32_t first = 0, total = 0;
    if (!GetEntry3DSpan(rank, 1, &first, &total) || total <= 0) return nullptr;
    // A negative part means the last one: with 4 parts, -1 selects part 3.
    if (part < 0) part = total - 1;
    if (part >= total) return nullptr;
    // Part numbers are relative to the entry: first = 10 and part = 2 give store index 12.
    const int32_t entry = first + part;
    if (entry >= layer0.clusters.count) return nullptr;
    const auto* entries = static_cast<const INDEX*>(layer0.clusters.UseItems());
    if (!entries || entries[entry].count <= 0) return nullptr;
    const int32_t prim = entries[entry].first;
    if (prim < 0 || prim >= points3D0.clusters.count) return nullptr;
    int32_t n = 0;
    auto* pts = static_cast<POINT3D*>(points3D0.UseCluster(prim, &n));
    if (!pts || n <= 0) return nullptr;
    if (count) *count = n;
    return pts;
}

POINT2D* SCENE2D::UseEntry3DOutlinePoints(int, int* count) const {
    if (count) *count = 0;
    return nullptr;
}

int SCENE2D::AddEntry3DEdges3D(int, LIST*) const {
    return 0;
}

int SCENE2D::GetEntry3DFacePoints2D(int, LIST*, int, int) {
    return 0;
}

// Every entry counts as invisible, whatever its rank.
int SCENE2D::IsEntry3DInvisible(int) const {
    return 1;
}

// The rectangle starts inverted, minimum above maximum, so that the first point added sets all
// sides. When the range is refused or has no parts, it stays inverted and the answer is 0.
int SCENE2D::GetEntries3DRect2D(int rank, int n, RECT2D* out, int layer, int) {
    if (!out) return 0;
    *out = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (rank < 0 || n <= 0 || parts.clusters.count < rank + n) return 0;
    // Parts are numbered through all entries, so those before rank give the start. With entries of
    // 3, 2 and 4 parts, rank 1 and n = 2 give first 3 and count 6.
    const int first = parts.GetItemNbInClusters(0, rank);
    const int count = parts.GetItemNbInClusters(rank, n);
    if (count <= 0) return 0;
    return GetEntriesRect2D(first, count, out, layer);
}

int SCENE2D::GetEntries3DMarkRect2D(int, int, RECT2D* out) const {
    if (out) *out = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    return 0;
}

int SCENE2D::GetEntries3DBox3D(int, int, BOX3D* out) const {
    // Inverted like the 2D rectangle; the fourth member of each corner is simply 0.
    if (out) *out = BOX3D{{INT_MAX, INT_MAX, INT_MAX, 0}, {INT_MIN, INT_MIN, INT_MIN, 0}};
    return 0;
}

int SCENE2D::GetEntry3DCotePoints(int, int, const POINT3D*, LIST*, LIST*, LIST*, int* count) {
    // Only the count is reset; the three lists keep their contents.
    if (count) *count = 0;
    return 0;
}
