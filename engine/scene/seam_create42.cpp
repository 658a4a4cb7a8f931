// Least form of an operation of a later module that object edits call: the re-applying of
// object scripts. It does what the edits need of it until its module comes.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Scripts cannot be run again yet: a scripted object whose reference is gone stays gone.
int SCENE::ReapplyObjectScript(int) {
    return 0;
}
