// The scene's operations: worktop pieces laid along a run (engine/model/edit/worktop_pieces.cpp),
// which the laying of every path article (place_along.h) calls on for each worktop run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct OBJECT;
struct POINT3D;
struct SCENE;

namespace orvex {

class FacingUnits;

// One worktop piece per segment of the path offset by the front overhang, each knowing how
// it meets its neighbours; free ends take the side overhang; a front facing another unit nearer
// than two overhangs reaches out by half the gap; a segment no slab holds is jointed
// along its length. 1, or 0 when a piece could not be made or inserted: a piece no slab holds
// leaves its segment bare, the others laid, and is told once the whole laying is done.
int PutWorktopsOnPath(SCENE* scene, const OBJECT* article, int32_t path, int32_t front,
                      int32_t side);
// Marks as free (kind 1) each plain segment with no wall behind it within an end block's
// depth plus 300 mm; nothing when the category has no end block for free ends.
void MarkFreePathEnds(SCENE* scene, const OBJECT* article, POINT3D* points, int count);
// Forgets which worktop runs left bare the designer was told of at the last laying, so that
// the next laying tells them all again.
void ForgetToldBareRuns();

// The pieces no slab held, gathered over a laying of several runs: forgotten as a laying starts,
// counted to tell a run left bare from one that failed, and told once the laying is done (each
// run not told at the scene's last laying, once; a laying of one path keeps what was told of
// the others).
void ClearRefusedWorktopPieces();
size_t RefusedWorktopPieceCount();
void TellWorktopRunsLeftBare(const SCENE* scene, bool wholeScene);

// The units standing in the scene, read once for a laying over many runs (a laying puts in no
// unit): while this stands, each run's pieces ask them what faces its front.
class UnitsReadForLaying {
  public:
    explicit UnitsReadForLaying(SCENE* scene);
    ~UnitsReadForLaying();
    UnitsReadForLaying(const UnitsReadForLaying&) = delete;
    UnitsReadForLaying& operator=(const UnitsReadForLaying&) = delete;

  private:
    std::unique_ptr<FacingUnits> units_;
};

} // namespace orvex
