#include "engine/view/direct3d.h"

// No renderer device exists yet: the textures are not made.
int DIRECT3D_IsDeviceCreated() {
    return 0;
}

uint32_t DIRECT3D_CreateTextureFromMemory(const uint8_t*, int) {
    return 0;
}

void DIRECT3D_ReleasePointer(uint32_t* texture, int) {
    if (texture) *texture = 0;
}

int DIRECT3D_DrawSceneInFile(SCENE*, int, int, int, const char*) {
    // No renderer device exists: nothing is drawn.
    return 0;
}
