// Path offsets, combinations and derived paths: new paths made out of the scene's paths
// (offsets, bands, booleans, extrusions) or out of its objects.
#include "engine/base/list.h"
#include "engine/scene/scene.h"

int SCENE::ShiftPath(int, int, int32_t, int, int, LIST*) { return 0; }
int SCENE::ShiftPathSegmentsOfKind(int, int32_t, int) { return 0; }
int SCENE::BuildPolygonFromPath(int, int32_t) { return 0; }
int SCENE::GetPathPolygon2D(int, LIST*, double*, double*, int32_t*, const POINT3DD*) {
    return 0;
}
int SCENE::CombineSelPathes(int, const POINT3DD*) { return 0; }
int SCENE::GetPathDifference(const POINT3DD*, int) { return 0; }
int SCENE::ExtrudePath(int, int32_t, int32_t, int32_t, const POINT3DD*) { return 0; }
int SCENE::AddPathFromObject(int) { return 0; }
int SCENE::AddPathsFromObjectPath(int, int) { return 0; }
int SCENE::AddPathFromWallChain(int) { return 0; }
int SCENE::AddPathFromSelection(uint32_t) { return 0; }
int SCENE::CutPathByFaces(int, int32_t) { return 1; }
int SCENE::GetWallsMeetingOutline(const POINT2D*, int, int32_t, int32_t, LIST*) { return 0; }
