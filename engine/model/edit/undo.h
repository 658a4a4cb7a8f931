// The scene's single undo step: recording it before an edit, undoing and redoing it
// (engine/model/edit/undo.cpp). The step's record and the action types are
// engine/model/scene/undo_step.h.
#pragma once

#include "engine/model/scene/undo_step.h"

struct OBJECT;
struct SCENE;

namespace orvex {

// The bytes of one kept object in the records of a step of that type (the object's order, then
// its record); 0 for a type that keeps no object.
int UndoEntrySize(int type);
// Keeps the object's record for the open step, once (what orvex::KeepObjectForUndo does once
// the engine's start-up has installed it).
void KeepObjectRecordForUndo(const SCENE* scene, const OBJECT* object);
// The step just recorded is a change of the room's size as well: cancelling it puts that size
// back (and redoing it the size it replaced).
void KeepRoomSizeForUndo(SCENE* scene, const POINT3D& room);

// Records the step before an edit.
int GetAction(SCENE* scene, int type);
// Records both cursors ahead of an action and sets the type to 1000; the next GetAction
// keeps them.
void GetActionPos(SCENE* scene);
// Undoes the recorded step, or redoes it when its type is negative. 1.
int CancelAction(SCENE* scene);
// The recorded type: 0 none, above 0 an undo, below 0 a redo, 1000 cursors only.
int GetActionType(const SCENE* scene);

} // namespace orvex
