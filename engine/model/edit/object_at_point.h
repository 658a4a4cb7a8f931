// Which object holds a 3D point, as orvex::GetObjectAtPoint3D answers, and the nearest crossing
// of an outline, as orvex::GetNearestOutlineCrossing answers, for the many probes a search asks
// of a scene that does not change meanwhile (the automatic contour's probes): the objects that
// can answer are filed once in a grid by the bounds of the outline a probe is tested against,
// and each probe looks only at those whose bounds it can reach, lowest rank first, instead of
// at every object of the scene.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdint>
#include <vector>

namespace orvex {

// Whether the object at the rank holds the point, as GetObjectAtPoint3D tests each object.
bool ObjectHoldsPoint3D(const SCENE* s, int rank, const OBJECT* o, const POINT3D* point,
                        int excludedRank, int blockBit);
// The crossing of the line from a through b with the object's plan outline nearest b, as
// GetNearestOutlineCrossing looks at each object: taken when nearer b than *best (and than a).
void CrossObjectOutline(const SCENE* s, int rank, const OBJECT* o, const POINT3D* a,
                        const POINT2D* b, int excludedRank, double* best, int* found,
                        POINT3D* out);

// Ranks filed by a rectangle each in a grid over all of them.
class RankGrid {
  public:
    struct Filed {
        int32_t rank;
        RECT2D bounds;
    };
    // `filed` by ascending rank.
    explicit RankGrid(std::vector<Filed> filed);
    // The ranks whose rectangle meets the probe, ascending.
    void Meeting(const RECT2D& probe, std::vector<int32_t>* ranks) const;

  private:
    std::vector<Filed> filed_;
    RECT2D extent_{};
    int64_t cellWidth_ = 1, cellHeight_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<int32_t>> cells_; // indexes into filed_
    std::vector<int32_t> wide_;               // too wide for the cells: met by every probe
};

class ObjectAtPointFinder {
  public:
    // The scene's objects and plan entries must not change while the finder is used.
    explicit ObjectAtPointFinder(const SCENE* scene);
    // The lowest rank whose object holds the point, -1 when none: GetObjectAtPoint3D's answer.
    int Find(const POINT3D* point, int excludedRank, int blockBit) const;
    // GetNearestOutlineCrossing's answer.
    int NearestOutlineCrossing(const POINT3D* a, const POINT2D* b, POINT3D* out,
                               double maxDistance, int excludedRank) const;

  private:
    const SCENE* scene_;
    RankGrid holding_;  // by the bounds of the outline a point is tested against
    RankGrid crossing_; // by the bounds of the plan outline a line is crossed with
};

// The scene's walls filed by the bounds of their plan outline, for the many outlines a laying
// tests against the walls one piece at a time (GetWallsMeetingOutline): each outline looks only
// at the walls whose bounds it reaches, instead of at every object of the scene. Objects added
// at the end after the filing are looked at once each, as the plain search looks at them, and
// the walls among them kept (a laying appends its pieces: each piece looking at all those before
// it cost the square of the pieces); the walls filed must not move or change meanwhile (laying
// pieces along paths changes no wall).
class WallFiling {
  public:
    explicit WallFiling(const SCENE* scene);
    const SCENE* Scene() const { return scene_; }
    // False once an object was put or taken away before the end of the objects filed (their
    // ranks are no longer those filed): the filing must be made again.
    bool StillFiled() const;
    // The ranks, ascending, that may hold a wall whose plan outline meets a polygon of these
    // bounds: the filed walls whose bounds meet them, then every wall added since the filing.
    void Meeting(const RECT2D& bounds, std::vector<int32_t>* ranks) const;

  private:
    const SCENE* scene_;
    int32_t filedCount_;
    int32_t lastFiledId_ = 0; // the id of the last object filed
    RankGrid walls_;
    // The objects added since the filing looked at so far: up to this rank, the id of the last
    // one (when any) and the walls among them. Looked at again from the filing's end when an
    // object among them was taken away or put before the last.
    mutable int32_t lookedTo_;
    mutable int32_t lastLookedId_ = 0;
    mutable std::vector<int32_t> lateWalls_;
};

// While it lives, GetWallsMeetingOutline on its scene asks a filing of the scene's walls, made
// when the first outline asks. One at a time: an inner one leaves the outer one's in place.
class WallsFiledWhileLaying {
  public:
    explicit WallsFiledWhileLaying(const SCENE* scene);
    ~WallsFiledWhileLaying();
    WallsFiledWhileLaying(const WallsFiledWhileLaying&) = delete;
    WallsFiledWhileLaying& operator=(const WallsFiledWhileLaying&) = delete;

  private:
    bool owns_ = false;
};

// The filing open for the scene (made now when it is not yet), null when none is open.
const WallFiling* FiledWallsOf(const SCENE* scene);

} // namespace orvex
