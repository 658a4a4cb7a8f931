// Loose edges in space made chainable for the automatic contour of a selection: splitting
// where level edges cross, snapping nearly meeting ends, finding touching and neighbouring
// edges, and testing whether a chain leads to an anchor edge. Also the triangle area by side
// lengths used by the path measures.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>
#include <vector>

struct LIST;

constexpr int16_t kContourAnchor = 1;
constexpr int16_t kContourExcluded = 2;
constexpr int16_t kContourVisited = 4;
constexpr int16_t kContourDropDangling = 8; // excluded when one of its ends is free
constexpr int16_t kContourMarked = 16;

// The deepest chain CONTOUREDGE_ChainReachesAnchor follows: a branch longer than this is
// taken as reaching no anchor, so that a damaged or huge edge list cannot run away.
constexpr int kContourChainMaxDepth = 32768;

#pragma pack(push, 1)

// One loose edge; edges chain only within one group tag.
struct CONTOUREDGE {
    POINT3D start;
    POINT3D end;
    int32_t tag;
    int16_t flags;
};

#pragma pack(pop)

static_assert(sizeof(CONTOUREDGE) == 34);

// The first edge (not skip, not excluded) whose start (end 0) or end (end 1) is within tol of
// p; 1 with its index and end, else 0 and index -1.
int CONTOUREDGE_FindTouchingEnd(const LIST* list, int skip, const POINT3D* p, int32_t tol,
                                int* index, int* end);
// Whether the edges connected to p, followed from edge to edge, reach an anchor edge (edge
// i and every edge reached are marked visited meanwhile; the marks are gone on return). The
// search keeps its depth in the module's state and follows no branch deeper than
// kContourChainMaxDepth; it is not reentrant.
int CONTOUREDGE_ChainReachesAnchor(LIST* list, int i, const POINT3D* p, int32_t tol);
// The depth of the search under way (0 between searches) and the deepest one reached by the
// last search.
int CONTOUREDGE_GetChainSearchDepth();
int CONTOUREDGE_GetChainSearchDeepest();
// Puts the search state back to its start (tests).
void CONTOUREDGE_ResetChainSearch();
// Splits level edges of about one height where they cross, and snaps ends that nearly meet.
void CONTOUREDGE_SplitAtCrossings(LIST* list, int32_t tol);
// Within edge i's group: the edge ending at i's start (prev) and the one starting at its end.
void CONTOUREDGE_FindNeighbours(const LIST* list, int i, int* prev, int* next);
// The edges of a list filed in a grid by their plan boxes, so that a pass over the edges looks,
// for each edge or point, only at the edges filed around it instead of at every edge of the
// list: an edge within some distance of a point, or crossing another edge, has its box within
// that distance of it. The grid holds indexes: an edge moved is filed again (Refile), and edges
// put in or taken out of the list need a new grid.
class CONTOUREDGEGRID {
  public:
    explicit CONTOUREDGEGRID(const LIST* list);
    // Edge i's points changed: files it by its new box.
    void Refile(int i);
    // Edges were appended to the list: files them.
    void FileAppended();
    // An edge was inserted into the list at index `at`: those after it move up by one and it
    // is filed, as a grid made anew would hold them.
    void FileInserted(int32_t at);
    // The indexes, ascending, of the edges whose plan box meets the rectangle (edges touching
    // count).
    void Meeting(int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax,
                 std::vector<int32_t>* indexes) const;
    // The same around a point, `reach` either way.
    void Near(const POINT3D& p, int64_t reach, std::vector<int32_t>* indexes) const {
        Meeting(int64_t(p.x) - reach, int64_t(p.y) - reach, int64_t(p.x) + reach,
                int64_t(p.y) + reach, indexes);
    }

  private:
    struct Box {
        int64_t xmin, ymin, xmax, ymax;
    };
    struct Cells {
        int64_t c0, r0, c1, r1;
    };
    Box BoxOf(int i) const;
    Cells CellsOf(const Box& b) const;
    bool IsWide(const Cells& c) const;
    template <class Take> void ForEachList(const Box& b, Take take);
    void File(int32_t i);
    void Unfile(int32_t i);

    const LIST* list_;
    int64_t x0_ = 0, y0_ = 0, cell_ = 1;
    int64_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<int32_t>> cells_; // ascending indexes
    std::vector<int32_t> wide_;               // ascending; met by every query
    std::vector<Box> boxes_;                  // each edge's box as filed
};

// CONTOUREDGE_FindTouchingEnd's answer, looking only at the edges the grid (of the same list,
// filed as it stands) holds around the point.
int CONTOUREDGE_FindTouchingEndIn(const CONTOUREDGEGRID& grid, const LIST* list, int skip,
                                  const POINT3D* p, int32_t tol, int* index, int* end);

// CONTOUREDGE_FindNeighbours' answer, looking only at the edges the grid holds around edge i's
// ends.
void CONTOUREDGE_FindNeighboursIn(const CONTOUREDGEGRID& grid, const LIST* list, int i, int* prev,
                                  int* next);

// Triangle area by Heron's formula; 0.001 for a degenerate triangle, never 0.
double TRIANGLE_GetArea(double ax, double ay, double bx, double by, double cx, double cy);
