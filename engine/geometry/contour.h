// Loose edges in space made chainable for the automatic contour of a selection: splitting
// where level edges cross, snapping nearly meeting ends, finding touching and neighbouring
// edges, and testing whether a chain leads to an anchor edge. Also the triangle area by side
// lengths used by the path measures.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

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
// Triangle area by Heron's formula; 0.001 for a degenerate triangle, never 0.
double TRIANGLE_GetArea(double ax, double ay, double bx, double by, double cx, double cy);
