// What the open undo step knows of the objects beside its records: which objects it has
// already kept, and where objects deleted while it was open may be. It lives beside the
// scene, never in its record or its file.
//
// A step keeps no object when it is recorded: an object's record is taken the first time the
// object is handed out for a change while the step is open (UseObject, or a pass that changes
// mark bits and says so), so that recording and undoing a step cost what the edit touched, not
// the size of the scene.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

struct OBJECT;
struct SCENE;

struct UndoJournal {
    std::unordered_set<int32_t> kept; // orders of the objects the open step holds records of
    // Beside it, by rank: the order of the object found kept there and the step's stamp, so
    // that the passes handing out every object again and again during one step are answered
    // without a look-up in the set. Made new with the set (a new stamp).
    uint32_t stamp = 1;
    bool byRank = true; // off (tests' reference): every hand-out is looked up in the set
    std::vector<uint32_t> keptStampAtRank;
    std::vector<int32_t> keptOrderAtRank;
    // Orders of the objects kept by the steps since the last look for kept deletions, and the
    // lowest object count of those steps: the objects an edit may have deleted are among
    // these, or were added after one of the steps was recorded.
    std::vector<int32_t> touched;
    int32_t lowestCount = INT32_MAX;
    // Set while objects may have changed with no step open (or ranks moved): the next look for
    // kept deletions reads every object.
    bool lookAtEveryObject = true;
};

namespace orvex {

// The scene's journal, null for a scene without bindings. Made by the scene module.
UndoJournal* UseUndoJournal(const SCENE* scene);
// The same, the bindings made first when the scene has none.
UndoJournal* MakeUndoJournal(SCENE* scene);

// The object (by its address in the object list) is about to be changed: while a step is open
// its record is kept, once. An address outside the object list changes nothing. The keeping is
// the undo's (engine/model/edit/undo.cpp), installed by the engine's start-up; without it no
// record is kept.
void KeepObjectForUndo(const SCENE* scene, const OBJECT* object);
using UndoObjectKeeper = void (*)(const SCENE* scene, const OBJECT* object);
// Installs the keeper (null: none); returns the one it replaces.
UndoObjectKeeper SetUndoObjectKeeper(UndoObjectKeeper keeper);
// Ranks and orders of the objects moved (a removal for good, an insertion before the end): the
// journal's orders no longer name the same objects.
void UndoObjectsShifted(const SCENE* scene);

} // namespace orvex
