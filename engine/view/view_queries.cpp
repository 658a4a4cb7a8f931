/*
 * Gives access to one replaceable set of answers about the entries of a 2D store, and adds two
 * small scene conversions. Callers go through ViewQueries, which hands out the installed set or,
 * when none is installed, the built-in one that reports nothing found for most questions.
 * SetViewQueries swaps the set for the whole process.
 */
#include "engine/view/view_queries.h"

#include "engine/base/list.h"
#include "engine/scene/scene.h"
#include "engine/view/scene2d.h"

namespace {

class PRODUCTIONQUERIES final : public VIEWQUERIES {
  public:
    int GetEntrySyncPoints(SCENE2D*, int, int, int, const POINT2D*, int, LIST*) override {
        return 1;
    }
    int GetEntrySyncPointPos(SCENE2D*, int, int, POINT3D*, double*) override { return 0; }
    int EntryHasAnchor(SCENE2D*, int) override { return 0; }
    int GetEntriesOutlines(SCENE2D*, int, int, int, LIST*) override { return 0; }
    int GetEntryVertexNearPoint(SCENE2D*, int, const POINT2D*, POINT2D*, double*, int) override {
        return 0;
    }
    int GetEntryNearestVertex(SCENE2D*, int, const POINT2D*, POINT2D*) override { return 0; }
    int GetEntryOutlinePointNear(SCENE2D*, int, const POINT2D*, POINT2D*) override { return 0; }
    int AddEntryVerticesUnic(SCENE2D*, int, LIST*, int, int) override { return 0; }
    int GetEntryAxisExtent(SCENE2D*, int, int, POINT3D*, POINT3D*) override { return 0; }
    int AddEntry3DOutlineEdges(SCENE2D*, int, LIST*) override { return 0; }
    int AddEntry3DEdges3D(SCENE2D*, int, LIST*) override { return 0; }
    int AddEntry3DVerticesUnic(SCENE2D*, int, LIST*, int, int) override { return 0; }
    int GetEntry3DVertexNearPoint(SCENE2D*, int, const POINT2D*, POINT2D*, POINT3D*, double*,
                                  int) override {
        return 0;
    }
    int GetEntry3DNearestPoint3D(SCENE2D*, int, const POINT3D*, POINT3D*) override { return 0; }
    int GetEntry3DCotePoints(SCENE2D*, int, int, const POINT3D*, LIST*, LIST*, LIST*,
                             int* count) override {
        if (count) *count = 0;
        return 0;
    }
    int DoEntries3DOverlap(SCENE2D*, int, int) override { return 0; }
};

// Null stands for the built-in set. The pointer is not owned: an installed object must outlive its
// use here.
VIEWQUERIES* g_queries = nullptr;

} // namespace

VIEWQUERIES& ProductionViewQueries() {
    static PRODUCTIONQUERIES production;
    return production;
}

VIEWQUERIES& ViewQueries() {
    return g_queries ? *g_queries : ProductionViewQueries();
}

// Returns the set that was in force, which is never null, so a caller can pass it back later to
// restore it. Passing null goes back to the built-in set.
VIEWQUERIES* SetViewQueries(VIEWQUERIES* queries) {
    VIEWQUERIES* before = &ViewQueries();
    g_queries = queries;
    return before;
}

int SCENE2D_MatchSyncPoints(const LIST*, const LIST*, const POINT2D*, unsigned, double*, double*,
                            int*, int*) {
    return 0;
}

// The result points to a buffer of the calling thread that the next call on that thread fills
// again, so it must not be freed. Mode 2 has no single normal and gives null, which callers must
// test for.
const double* SCENE::GetNormalOfViewMode() const {
    thread_local double normal[3];
    if (viewMode == 2) return nullptr;
    normal[0] = 0;
    normal[1] = 0;
    normal[2] = 1;
    return normal;
}

// The plan coordinates pass unchanged and the height becomes z; a height beyond 32 bits does not
// survive the cast.
int SCENE::Point3DFromPoint2D(POINT3D* out, const POINT2D* in, long height) const {
    if (!out || !in) return 0;
    *out = POINT3D{in->x, in->y, int32_t(height), 0};
    return 1;
}
