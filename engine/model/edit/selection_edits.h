// The selection edits (SCENE's methods, in scene.h), and moving one object with what hangs on
// it: the ranks come from the object and its dependants, not from a mark looked for over the
// whole scene.
#pragma once

#include <cstdint>

struct SCENE;
struct POINT3D;
struct LIST;
struct OBJECT;
struct POINT2D;

namespace orvex {

// Moves and turns the object of rank, with the objects it hosts and those it is made of, from
// the source frame (point and turns about Z, X and Y) to the target frame, as
// orvex::TransformSelection does for a mask that this object alone carries. An opening that
// finds no wall where it would go stays. The number of objects moved, 0 when none was (no such
// object, a deleted one, or every one refused).
int TransformObjectAndDependants(SCENE* s, int rank, const POINT3D* source, double sourceZ,
                                 double sourceX, double sourceY, const POINT3D* target,
                                 double targetZ, double targetX, double targetY);

// Every edit works on the objects of mask with their dependants (hosted objects and
// constituents); the temporary mark 0x10000 is clear again when an edit returns.
// Removes for good the objects of mask with their dependants; how many went.
int DeleteObjectsWithState(SCENE* scene, int mask);
// The removal itself on an ascending list of int32 ranks; how many went.
int RemoveObjectsByRanks(SCENE* scene, LIST* ranks);
// Marks deleted each rank of the list, last first; the number of items.
int MarkObjectsDeletedFromList(SCENE* scene, LIST* ranks);
int DeleteSelection(SCENE* scene, uint32_t mask);
// Hides (hide non-zero) or shows; how many objects were set.
int HideSelection(SCENE* scene, uint32_t mask, int hide);
// Opens or closes; how many objects with an open drawing were rebuilt.
int OpenSelection(SCENE* scene, uint32_t mask, int open);
// Moves by a 2D vector of the elevation view.
void MoveSelectionInPlanOfView(SCENE* scene, int mask, const POINT2D* vector);
// Moves the objects carrying any bit of the mask (with what they host) by the change
// from the source frame to the target frame; how many objects took it.
int TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source, double sourceZ,
                       double sourceX, double sourceY, const POINT3D* target, double targetZ,
                       double targetX, double targetY);
// Copies the objects of mask and places the copies by the change; the paste's result
// (1, or -1 when a pasted object failed), 0 when nothing could be copied.
int CopyAndTransformSelection(SCENE* scene, int mask, const POINT3D* source, double sourceZ,
                              double sourceX, double sourceY, const POINT3D* target, double targetZ,
                              double targetX, double targetY);
int RepeatSelection(SCENE* scene, int mask, int n);
// The move command on the user's selection, with its undo step and crash treatment.
void SelectionMove3D(SCENE* scene, const POINT3D* source, double sourceZ, double sourceX,
                     double sourceY, const POINT3D* target, double targetZ, double targetX,
                     double targetY, int copy, int treatCrash, int crashOption);
// Mirrors about the line through centre at angle (onLine) or its perpendicular; with copy
// the mirrored copies are added and the originals stay. The number of objects mirrored.
int SymSelection(SCENE* scene, uint32_t mask, const POINT3D* centre, double angle, int onLine,
                 int copy);
int MirrorSelection(SCENE* scene, int mask, const POINT3D* centre, double angle, int onLine);
// Toggles the reversed side of each object of mask; how many.
int ReverseSelection(SCENE* scene, uint32_t mask);
// Copies the asked attributes of model to each object of mask; how many.
int PasteAttributesToMask(SCENE* scene, int mask, const OBJECT* model, int attributes,
                          int stateMask);
// Adds the screen rectangle of every object of mask (not excluded) to the redraw list.
void InvalidateMarkedObjects(SCENE* scene, int mask);
// Shifts the built plan and 3D entries of n objects from rank without rebuilding them.
void MoveObjectsEntries(SCENE* scene, int32_t rank, int n, int32_t dx, int32_t dy, int32_t dz);
// Moves the objects that follow their generic's height to the new height; how many moved.
int SetSelectionGenericHeight(SCENE* scene, int mask, int height);

} // namespace orvex
