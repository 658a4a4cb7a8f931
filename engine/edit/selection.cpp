// Selection edits: repeating and deleting the objects of a selection mask.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Least form until selection copies come: a single pass needs no copy; more cannot be made yet.
int SCENE::RepeatSelection(int, int n) {
    return n <= 1 ? 1 : 0;
}

// Least form: the objects of the mask are marked deleted and stay in the list for undo.
int SCENE::DeleteSelection(uint32_t mask) {
    int n = 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if ((o->state & kObjDeleted) || !(o->state & mask)) continue;
        MarkObjectDeleted(i);
        ++n;
    }
    return n;
}
