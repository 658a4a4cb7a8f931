// The journal's plain bookkeeping that the scene's own operations do (a removal shifts ranks),
// and the way from an object handed out for a change to the undo that keeps its record
// (engine/model/edit/undo.cpp), installed by the engine's start-up.
#include "engine/model/scene/undo_journal.h"

namespace {

orvex::UndoObjectKeeper g_keeper = nullptr;

} // namespace

orvex::UndoObjectKeeper orvex::SetUndoObjectKeeper(UndoObjectKeeper keeper) {
    const UndoObjectKeeper previous = g_keeper;
    g_keeper = keeper;
    return previous;
}

void orvex::KeepObjectForUndo(const SCENE* scene, const OBJECT* object) {
    if (g_keeper) g_keeper(scene, object);
}

void orvex::UndoObjectsShifted(const SCENE* scene) {
    if (UndoJournal* journal = UseUndoJournal(scene)) journal->lookAtEveryObject = true;
}
