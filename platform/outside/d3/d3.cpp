// Placeholder entry points of the interactive 3D renderer stand-in.
#include "platform/outside/d3/d3.h"

#define D3_EXPORT extern "C" __attribute__((visibility("default")))

D3_EXPORT int d3_SetReader(const D3READER*) {
    return 1;
}
D3_EXPORT int d3_CreateDevice(HWND) {
    return 0;
}
D3_EXPORT void d3_ReleaseDevice() {}
D3_EXPORT void d3_DrawInWindow(const void*, int, HWND) {}
D3_EXPORT int d3_DrawInFile(const void*, int, int, int, const char*) {
    return 0;
}
D3_EXPORT int d3_DrawInDibSection(const void*, int, HBITMAP) {
    return 0;
}
D3_EXPORT uint32_t d3_CreateTextureFromFile(int) {
    return 0;
}
D3_EXPORT uint32_t d3_CreateTextureFromFileInMemory(const void*, int) {
    return 0;
}
D3_EXPORT void d3_ReleasePointer(uint32_t* texture, int) {
    if (texture) *texture = 0;
}
D3_EXPORT int di_GetState(void*) {
    return 0;
}
