// Collision treatment: pushes the user's selection out of walls and other objects.
#include "engine/scene/scene.h"

void SCENE::TreatSelCrash(int) {}
