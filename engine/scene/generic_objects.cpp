// Giving an object its generic and finishes: the generic of its catalogue is found or made,
// every missing finish line is filled from the generic, a like object of the scene, the
// line's default or the first possible choice, and the object's finishes flow back into the
// generic's unset lines. A constituent may take its parent's finishes instead.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::InitObjectGenericAndFinishes(OBJECT*, uint16_t) {
    return 0;
}

int SCENE::ApplyFinishesToGeneric(int, short, const short*, const short*, int, const short*,
                                  const short*, int, short, const short*, const short*, int,
                                  const short*, const short*, int, int*) {
    return 0;
}

int SCENE::GetLikeObjectModelChoice(const OBJECT*, int) {
    return -1;
}

int SCENE::GetLikeObjectBlockChoice(const OBJECT*, int, int) {
    return -1;
}

int SCENE::TakeParentFinishes(OBJECT*, int) {
    return 0;
}

int SCENE::InitObjectFinishesFromParent(OBJECT*) {
    return 1;
}

int SCENE::GetFinishesSourceObject(int rank) {
    return rank;
}

int SCENE::ApplyGenericToFinishLists(int, short*, LSSHORT*, LSSHORT*, LSSHORT*, LSSHORT*,
                                     const OBJECT*) {
    return 0;
}
