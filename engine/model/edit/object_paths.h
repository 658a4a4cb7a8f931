// The scene's operations: object paths (engine/model/edit/object_paths.cpp).
#pragma once

#include <cstdint>

struct LIST;
struct POINT2D;
struct POINT3D;
struct SCENE;
struct TRANSFORM3D;

namespace orvex {

// The path prepared for building the object: plan points and 3D points. 1, or 0 when a list
// was refused or could not grow.
int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D, LIST* points3D);
int SetObjectPathFromPoints(SCENE* scene, int rank, LIST* points, int32_t path);
int SetObjectPathFromOutline(SCENE* scene, int rank);
// A placement change applied to the object's path points.
void TransformObjectPath(SCENE* scene, int rank, const struct TRANSFORM3D* transform);
// Appends the path that the object's size and end cuts give.
int GetObjectPathFromCuts(const SCENE* scene, int rank, int elevation, LIST* list);
// Stores the points when they differ from the stored path, fits the object to it and
// rebuilds the object when something changed or when forced.
int SetObjectPathIfChanged(SCENE* scene, int rank, const POINT3D* points, int count, int force);
// Replaces the object's path by its intersection with a plan polygon.
int ClipObjectPath(SCENE* scene, int rank, const POINT2D* polygon, int count);
// Rebuilds the object along scene path n; 1 or 0.
int ApplyPathToObject(SCENE* scene, int rank, int32_t path);
// The plan footprint or plan outline at the object's bottom altitude.
int GetObjectOutline3D(SCENE* scene, int rank, LIST* list, int footprint);

} // namespace orvex
