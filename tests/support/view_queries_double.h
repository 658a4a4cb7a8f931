// A stand-in for the view queries that answers as if every object were a box: it reads the
// object at the rank from the object list of the store asked (or of the scene it was made
// with) and gives it the outline and points of its plan footprint, whatever the stores hold.
//
// - outline: the footprint (put position, then along the object's angle about Z by its width,
//   then by its depth, counter-clockwise); a wall the same with its length and thickness. In
//   the 3D store of an elevation the footprint's box is projected through the store's
//   elevation camera.
// - sync points: type 30 at the first corner and 10 at the second (a wall: 32 at its start,
//   31 at its end), at the object's angle with code 0; mode 2 gives the same points. In the
//   3D store of an elevation their positions are those corners at the bottom, projected.
// - 3D overlap: the footprints overlap with positive area and the height spans with positive
//   length.
// - dimension segments: the front edge (first to second corner) at the object's altitude,
//   owned by its rank; with an axis in elevation (view 1) kept and ordered by the axis as the
//   real query does.
// - vertex queries: the footprint corners (3D: at the bottom and the top).
// - contour edges: for every outline code, the footprint as one closed polyline of solid pen
//   and hollow brush (four anchor edges of kind 0, counter-clockwise from the put position,
//   the front edge first); a wall gives none, and its wall segments are those of the eight
//   points of a square-ended wall outline made from its footprint (0 and 1 at the first
//   corner, 2 to 5 along the far side, 6 and 7 at the end).
// An object of width or depth 0 has nothing. Tests may give a rank its own outline, sync
// points, dimension segments or overlap answer, and read how often each query was called.
//
// ScopedViewQueries installs a fresh double for a scope and puts back the queries that were
// in use when it ends.
#pragma once

#include "engine/geometry/contour.h"
#include "engine/view/scene2d.h"
#include "engine/view/view_queries.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct OBJECT;
struct SCENE;

class ViewQueriesDouble final : public VIEWQUERIES {
  public:
    // With a scene, the stores of that scene read its objects; any other store (and every
    // store without a scene) reads the object list it is bound to.
    explicit ViewQueriesDouble(SCENE* scene = nullptr);

    // Overrides by rank, for the store of either kind.
    // The plan outline (a closed polygon, first point not repeated) in place of the box's.
    void SetOutline(int rank, std::vector<POINT2D> points);
    // The sync points of the rank in place of the box's (their entry is set to the rank).
    void SetSyncPoints(int rank, std::vector<SYNCPT> points);
    // The dimension items of the rank: segments, horizontal and vertical points.
    void SetCotePoints(int rank, std::vector<COTEITEM> segments,
                       std::vector<COTEITEM> horizontal = {}, std::vector<COTEITEM> vertical = {});
    // The overlap answer of a pair (either order).
    void SetOverlap(int a, int b, bool overlap);
    // The contour edges of the rank for every code in place of the box's: their heights
    // become the height asked and their tags the rank.
    void SetCodeSegments(int rank, std::vector<CONTOUREDGE> edges);
    // Forgets the overrides and the call counts.
    void Reset();

    // How often the query of that name was called.
    int Calls(const std::string& name) const;

    // The box answers, for tests that check what the double gives.
    // The outline of the rank in the store; empty when the object has none.
    std::vector<POINT2D> Outline(SCENE2D* store, int rank);
    // The sync points of the rank (entry set to the rank).
    std::vector<SYNCPT> SyncPoints(SCENE2D* store, int rank);

    int GetEntrySyncPoints(SCENE2D* store, int rank, int type, int mode, const POINT2D* points,
                           int count, LIST* out) override;
    int GetEntrySyncPointPos(SCENE2D* store, int rank, int type, POINT3D* out,
                             double* angle) override;
    int EntryHasAnchor(SCENE2D* store, int rank) override;
    int GetEntriesOutlines(SCENE2D* store, int first, int n, int m, LIST* out) override;
    int GetEntryVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                double* angle, int tolerance) override;
    int GetEntryNearestVertex(SCENE2D* store, int rank, const POINT2D* point,
                              POINT2D* out) override;
    int GetEntryOutlinePointNear(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                 double* angle, int tolerance) override;
    int AddEntryVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) override;
    int GetEntryAxisExtent(SCENE2D* store, int rank, int segment, POINT3D* start,
                           POINT3D* end) override;
    int AddEntry3DOutlineEdges(SCENE2D* store, int rank, LIST* segments) override;
    int AddEntry3DEdges3D(SCENE2D* store, int rank, LIST* out) override;
    int AddEntry3DVerticesUnic(SCENE2D* store, int rank, LIST* points, int dx, int dy) override;
    int GetEntry3DVertexNearPoint(SCENE2D* store, int rank, const POINT2D* point, POINT2D* best,
                                  POINT3D* out3D, double* angle, int tolerance) override;
    int GetEntry3DNearestPoint3D(SCENE2D* store, int rank, const POINT3D* point,
                                 POINT3D* out) override;
    int GetEntry3DCotePoints(SCENE2D* store, int rank, int view, const POINT3D* axis,
                             LIST* segments, LIST* horizontal, LIST* vertical, int* count) override;
    int DoEntries3DOverlap(SCENE2D* store, int a, int b) override;
    int GetEntryCodeSegments(SCENE2D* store, int rank, int code, int32_t height,
                             LIST* edges) override;
    int GetWallEntrySegments(SCENE2D* store, int rank, LIST* edges) override;

  private:
    struct Cotes {
        std::vector<COTEITEM> segments, horizontal, vertical;
    };
    void Count(const char* name) { ++calls_[name]; }
    const OBJECT* Object(SCENE2D* store, int rank) const;
    // The box's corners: four at the bottom, then four at the top; empty when it has none.
    std::vector<POINT3D> Corners3D(SCENE2D* store, int rank) const;

    SCENE* scene_ = nullptr;
    std::map<std::string, int> calls_;
    std::map<int, std::vector<POINT2D>> outlines_;
    std::map<int, std::vector<SYNCPT>> syncPoints_;
    std::map<int, Cotes> cotes_;
    std::map<std::pair<int, int>, bool> overlaps_;
    std::map<int, std::vector<CONTOUREDGE>> codeSegments_;
};

class ScopedViewQueries {
  public:
    explicit ScopedViewQueries(SCENE* scene = nullptr);
    ~ScopedViewQueries();
    ScopedViewQueries(const ScopedViewQueries&) = delete;
    ScopedViewQueries& operator=(const ScopedViewQueries&) = delete;

    ViewQueriesDouble& Double() { return double_; }

  private:
    ViewQueriesDouble double_;
    VIEWQUERIES* previous_ = nullptr;
};
