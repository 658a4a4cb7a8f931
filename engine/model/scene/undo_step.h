// The scene's single undo step: what it keeps of the scene before an edit, so that one call
// puts it back and the next call redoes the edit. The step lives in the run-time tail of the
// scene record and in transient member lists 19 to 26; nothing of it reaches a file. Here the
// step's record and the action types; recording and undoing are engine/model/edit/undo.h.
#pragma once

#include "engine/geometry/point3d.h"

#include <cstdint>

// Action types recorded by the engine's own edits; callers of the exported interface may
// record the others.
constexpr int kActionNone = 0;
constexpr int kActionOpposite = 1; // records the present state under the opposite type
constexpr int kActionPut = 2;      // placing, adding copies, automatic dimensions
constexpr int kActionDelete = 4;   // deleting the selection or the active object, fewer copies
constexpr int kActionMove = 5;     // moving, turning, inverting the selection
constexpr int kActionResize = 6;   // sizes or information of an object
constexpr int kActionFinishes = 8;
constexpr int kActionHide = 9;
constexpr int kActionShow = 10;
constexpr int kActionOpen = 11;
constexpr int kActionClose = 12;
constexpr int kActionPath = 15; // also keeps the active object's path points
constexpr int kActionColours = 16;
constexpr int kActionColoursAndLayers = 17; // also keeps the three layer tables
constexpr int kActionReplace = 18;
constexpr int kActionCursors = 1000; // cursors recorded ahead of the action (GetActionPos)

#pragma pack(push, 1)

// The fixed part of the step, kept in the scene's run-time tail.
struct UNDOSTEP {
    int32_t type;        // 0 none, > 0 undo available, < 0 redo available, 1000 cursors only
    int32_t count;       // object count at the snapshot
    int32_t activeOrder; // order of the active object at the action, -1 none
    int32_t generic;     // current generic at the snapshot
    POINT3D cursorPos[2];
    double cursorAngleZ[2];
    double cursorAngleY[2];
    uint8_t cursor1Flags;
    // 1 while the step takes the record of each object the first time it is handed out for a
    // change (the step's records are then those of the objects touched since it was recorded).
    uint8_t journal;
    uint8_t failed; // the records could not be kept: cancelling restores no object
    // A change of the room's size: the size the step puts back with its records.
    uint8_t roomKept;
    POINT3D room;
};

#pragma pack(pop)
