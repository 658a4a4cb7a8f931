// The path store's small helpers, shared by the store (scene_paths.cpp) and the drawing of its
// paths (engine/model/edit/path_drawing.cpp). Not for other callers: they go through SCENE.
#pragma once

#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/scene.h"

#include <cstdint>

namespace orvex::scene_paths {

inline const VLIST* Paths(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberPathClusters));
}

inline VLIST* Paths(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters));
}

inline bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline int Resolve(const SCENE* s, int32_t path) {
    return path == -2 ? s->currentPath : path;
}

inline bool Looped(const POINT3D* p, int n) {
    return p && n >= 3 && SamePoint(p[0], p[n - 1]);
}

// The paths an operation takes: -1 all, -2 the current one, else the one named.
inline void Range(const SCENE* s, int32_t path, int* first, int* last) {
    const int count = Paths(s)->clusters.count;
    if (path == -1) {
        *first = 0;
        *last = count - 1;
        return;
    }
    path = Resolve(s, path);
    if (path < 0 || path >= count) {
        *first = 0;
        *last = -1;
        return;
    }
    *first = *last = path;
}

// The observer of the scene's view: elevation, perspective, none in plan.
inline OBSERVER* ViewObserver(SCENE* s) {
    if (s->viewMode == 1) return &s->store3D.elevation;
    if (s->viewMode == 2) return &s->store3D.perspective;
    return nullptr;
}

} // namespace orvex::scene_paths
