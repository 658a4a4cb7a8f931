// The automatic dimensions' shared constants and small helpers, for the upkeep of the
// dimensions (auto_dimensions.cpp), the chains they read from walls and objects
// (dimension_chains.cpp) and the elevation's chains (elevation_dimensions.cpp). Not for other
// callers: they go through the functions of those files' headers.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/draw/observer.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/point_list_queries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvex::auto_dimensions {

inline constexpr uint32_t kFeatureExcluded = 0x41A4000;
inline constexpr uint32_t kFeatureExcluded2 = 0x400;
inline constexpr int32_t kShortestPlanSegment = 40;

// Two chains are one chain drawn twice only when they mark the very same places: half a
// scene unit absorbs the rounding of a point projected onto the chain's direction.
inline constexpr double kSamePlace = 0.5;
// How far a segment may start before the end a chain has reached and still follow it there:
// the marks of a unit stand up to 9 mm proud of its outline, past the edge of a window or an
// appliance lined up with it.
inline constexpr int32_t kLinedUp = 10;

inline bool Excluded(const OBJECT* o) {
    return (o->state & kFeatureExcluded) || (o->flags2 & (kFeatureExcluded2 | kObj2Absent));
}

inline bool HasPlanAnd3D(const OBJECT* o) {
    return o->drawing2D >= 0 && o->drawing3D >= 0;
}

inline int64_t PlanDistance2(const POINT3D& a, const POINT3D& b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    return dx * dx + dy * dy;
}

inline POINT3D Point(int32_t x, int32_t y, int32_t z) {
    POINT3D p{};
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// A list of COTEITEM, made and destroyed with the scope.
struct CoteList {
    LIST list;
    CoteList() { list.Create(16, int(sizeof(COTEITEM))); }
    ~CoteList() { list.Destroy(); }
    CoteList(const CoteList&) = delete;
    CoteList& operator=(const CoteList&) = delete;
    std::vector<COTEITEM> Items() const {
        std::vector<COTEITEM> out(size_t(list.count));
        for (int i = 0; i < list.count; ++i)
            std::memcpy(&out[size_t(i)], list.UseItem(i), sizeof(COTEITEM));
        return out;
    }
};

// The dimension point lists: clusters of POINT3D, grown by 8 clusters and 25 items.
void CreatePointLists(VLIST* lists, int n);

// The points of a cluster; none for a cluster the list does not hold.
std::vector<POINT3D> ClusterPoints(const VLIST* list, int cluster);

// Whether a chain measures what another does: the places its points mark along its own
// direction (from its first point toward its last) are those of the other, each within `near`.
// Two points at one place (a unit's front and another's side against the same line) mark it
// once, since the span between them shows no figure.
bool RepeatsChain(const std::vector<POINT3D>& chain, const std::vector<POINT3D>& other,
                  double near);

// The frame of the elevation view in the camera's axes: left, right, bottom, top and its centre
// (halves rounded toward zero). Copied out of the packed camera record.
struct ElevationFrame {
    int32_t L, R, B, T, cx, cy;
    explicit ElevationFrame(const OBSERVER& camera) {
        const int32_t x0 = camera.frameCam[0].x, x1 = camera.frameCam[1].x;
        L = std::min(x0, x1);
        R = std::max(x0, x1);
        B = camera.frameCam[0].z;
        T = camera.frameCam[3].z;
        cx = int32_t((int64_t(L) + R) / 2);
        cy = int32_t((int64_t(B) + T) / 2);
    }
};

} // namespace orvex::auto_dimensions
