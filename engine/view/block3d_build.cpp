// 3D entries from catalogue blocks: a catalogue 3D drawing evaluated for one object into the
// last 3D entry of a store, block calls built by recursion.
#include "engine/view/block3d.h"

#include "engine/view/scene2d.h"
#include "platform/kernel/process.h"

namespace {

// The call depth of the builders, -1 between builds, and whether the build running has
// already reported a call cut off.
int g_depth = -1;
bool g_loopLogged = false;

} // namespace

int SCENE2D_GetBlock3DDepth() {
    return g_depth;
}

void SCENE2D_ResetBlock3DDepth() {
    g_depth = -1;
    g_loopLogged = false;
}

bool SCENE2D_EnterBlock3D() {
    if (g_depth < 0) {
        g_loopLogged = false;
    } else if (g_loopLogged || g_depth + 1 > kMaxBlock3DNesting) {
        // After one cut-off the build makes no further nested call: a drawing that calls
        // itself several times would otherwise multiply its calls without end.
        if (!g_loopLogged) OutputDebugStringA("Loop in 3D call\r\n");
        g_loopLogged = true;
        return false;
    }
    ++g_depth;
    return true;
}

void SCENE2D_LeaveBlock3D() {
    if (g_depth >= 0) --g_depth;
}

uint32_t DRAWFLAGS_FromCallOptions(uint16_t) {
    return 0;
}

int SCENE2D::BuildEntry3D(const CATALOG*, HFILE, int, int, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, double, double, double, const POINT3D*, int,
                          const double*, uint8_t, int32_t, int8_t, const POINT3D*,
                          const CONSTVAL*, uint32_t, uint32_t*) {
    return 0;
}

int SCENE2D::BuildEntries3DFromCalls(const CATALOG*, HFILE, const uint8_t*, int, int, uint32_t) {
    return 0;
}

int SCENE2D::BuildBlockPreview3D(const CATALOG*, HFILE, const uint8_t*, int, int, int, uint16_t,
                                 POINT2D*) {
    return 0;
}

int SCENE2D::SetEntry3DFromBlock(int, const CATALOG*, HFILE, int, int, const POINT3D*,
                                 const POINT3D*, const double*, const double*, const double*,
                                 const double*, int, int32_t, const CONSTVAL*, uint32_t,
                                 uint32_t*, const POINT3D*, int) {
    return 0;
}
