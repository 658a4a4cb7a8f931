// The panel library's entry points.
#include "platform/outside/alk/alk.h"

#define ALK_EXPORT extern "C" __attribute__((visibility("default")))

ALK_EXPORT int32_t ALK_GetData(const char* path, void* data) {
    return ALK_ReadPanelFile(path, static_cast<ALKDATA*>(data));
}

// The stand-in's files carry no dimension table: every query answers 0.
ALK_EXPORT int32_t ALK_GetDim(int32_t a, int32_t b) {
    (void)a;
    (void)b;
    return 0;
}
