// The scene file: its operations are members of SCENE (scene.h); this header adds what the
// reader knows about the stored layouts.
#pragma once

#include "engine/model/scene/scene.h"

// The item size that saved list `list` (0 to 18) has in a file of that data version, before
// the widening migrations; 0 outside the saved lists.
int SceneExpectedItemSize(int list, int dataVersion);
