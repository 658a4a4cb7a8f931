// Changing a generic and carrying the change to the objects that follow it, and on to their
// constituents.
#include "engine/scene/generic_changes.h"

#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::ModifyGenericFinishLine(int, char*, char*, int, int, int) {
    return 1;
}

int SCENE::SetGenericFinishesFromList(int, const char*) {
    return 0;
}

int SCENE::ModifyGenericFinishes(int, int, const LSSHORT*, const LSSHORT*, const LSSHORT*,
                                 const LSSHORT*) {
    return 1;
}

void SCENE::SpreadGenericChanges(int, SCENE*) {}

int SCENE::ApplyGenericChangeToObjects(const char*, int, const GENERICFINISHES*, const char*, int,
                                       const GENERICFINISHES*, int*, int) {
    return 0;
}

int SCENE::SpreadFinishesToComponents(int) {
    return 0;
}
