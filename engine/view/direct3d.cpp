/*
 * Answers for the 3D renderer while no device exists: creation fails with 0, drawing calls do
 * nothing, and texture calls return handle 0. Results passed back through pointers are still
 * cleared, so callers do not read stale values.
 */
#include "engine/view/direct3d.h"

#include "engine/scene/scene.h"
#include "engine/view/eltlineout.h"

// Placeholder bodies: no renderer library is loaded yet.
int DIRECT3D_CreateDevice(HWND) {
    return 0;
}
void DIRECT3D_ReleaseDevice() {}
int DIRECT3D_IsDeviceCreated() {
    return 0;
}
int DIRECT3D_DrawSceneInWindow(SCENE*, HWND, HWND, int) {
    return 0;
}
int DIRECT3D_DrawSceneInFile(SCENE*, int, int, int, const char*) {
    return 0;
}
HBITMAP DIRECT3D_GetSceneDibSection(SCENE*, int, int, int) {
    return 0;
}
int SCENE3D_BuildShadowVolumes(SCENE2D*, int, const POINT3DF*, float*, int* count) {
    if (count) *count = 0;
    return 0;
}
uint32_t DIRECT3D_CreateTextureFromFile(int) {
    return 0;
}
uint32_t DIRECT3D_CreateTextureFromMemory(const uint8_t*, int) {
    return 0;
}
void DIRECT3D_ReleasePointer(uint32_t* texture, int) {
    // The handle is cleared although no texture is freed, so the caller's variable ends up as
    // after a real release.
    if (texture) *texture = 0;
}
int DIRECT3D_GetInputState(uint8_t*) {
    return 0;
}
void DIRECT3D_Unload() {}
float DIRECT3D_MoveSpeed() {
    return 1.4f;
}
float DIRECT3D_TurnSpeed() {
    return 0.3926987648010254f;
}
void DIRECT3D_ResetNavigation() {}

void SCENE::PrepareDirect3D(HWND, HWND) {}
int SCENE::Direct3D_KeyPressed(uint16_t) {
    return 0;
}
void SCENE::Direct3D_MoveObserverOnInput(int, int* turned) {
    // Cleared for callers that read the turn flag after the call.
    if (turned) *turned = 0;
}
bool SCENE::Direct3D_ApplyInput() {
    return false;
}
