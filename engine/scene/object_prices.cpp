// Object prices. Least form until pricing is built: the call reports whether the object is
// priced and leaves its points and prices as they are.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::UpdateObjectPrice(OBJECT* object, int) {
    return object && (object->blockFlags & kObjBlockPriced) ? 1 : 0;
}
