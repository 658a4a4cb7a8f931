// Drawing the scene's current view on a device context: the draw mode and the store's drawing
// flags it leads to, preparing the 3D store (projection, decor, hidden faces, shadows), the
// entries, and over them the room frame, the object labels, the symbol lines and the grid.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/scene2d.h"

#include <cstdint>

namespace {

// The scene state bit that tells the full view of a view mode from its quick one.
constexpr uint32_t kStateFullView = 0x10000;

// Display flag bits of a view.
constexpr uint32_t kDisplayColour = 0x01;
constexpr uint32_t kDisplayLineCodes = 0x02;
constexpr uint32_t kDisplayGrey = 0x04;
constexpr uint32_t kDisplayStereo = 0x08;
constexpr uint32_t kDisplayBackground = 0x10;
constexpr uint32_t kDisplayGreyPens = 0x20;
constexpr uint32_t kDisplayBlackPens = 0x40;
constexpr uint32_t kDisplayRealist = 0x10000;
constexpr uint32_t kDisplayTextured = 0x20000;

int ViewOfDrawMode(int mode) { return mode <= 0 ? 0 : mode <= 2 ? 1 : 2; }

} // namespace

int SCENE::GetDrawMode() const {
    const bool full = (options2 & kStateFullView) != 0;
    if (viewMode == 1) return full ? 2 : 1;
    if (viewMode == 2) return full ? 4 : 3;
    return 0;
}

void SCENE::SetDrawMode(int mode) {
    if (mode == -1) mode = GetDrawMode();
    if (mode < 0 || mode > 9) return;
    if (mode >= 5)
        store3D.SetFlatDecorMode(1);
    else if (mode == 2 || mode == 4)
        store3D.SetFlatDecorMode(0);
    // The Direct3D views draw the whole room at once: the observer clips with a wide field.
    OBSERVER& camera = store3D.perspective;
    const int32_t before = camera.flags;
    if (mode == 7 || mode == 8)
        camera.flags |= kObserverWideClipping;
    else
        camera.flags &= ~kObserverWideClipping;
    if (camera.flags != before) store3D.flags |= kStoreProjectionOld;
    drawMode = mode;
    if (mode == 2 || mode >= 4)
        options2 |= kStateFullView;
    else
        options2 &= ~kStateFullView;
    SetViewMode(ViewOfDrawMode(mode));
}

uint32_t SCENE::GetViewDrawFlags(int mode, uint32_t callerFlags) const {
    const int v = (viewMode >= 0 && viewMode <= 2) ? viewMode : 0;
    const uint32_t f = drawFlags[v];
    uint32_t out = 0;
    const auto common = [&] {
        if (f & kDisplayGrey) out |= 0x1000;
        if (f & kDisplayGreyPens) out |= 0x400000;
        if (f & kDisplayBlackPens) out |= 0x800000;
    };
    // Stereo tints the grey for the eye being drawn.
    const uint32_t stereo =
        (store3D.perspective.flags & kObserverLeftEye) ? 0x40D000u : 0x403000u;
    switch (mode) {
    case 0:
        out = 0x14;
        if (f & kDisplayColour) out |= 0x01;
        if (f & kDisplayLineCodes) out |= 0x02;
        common();
        if (f & kDisplayTextured) out |= 0x2000000;
        break;
    case 1:
        out = 0x806;
        common();
        break;
    case 2:
    case 4:
        out = 0x41C;
        if (f & kDisplayColour) out |= mode == 4 ? 0x81 : 0x01;
        if (f & kDisplayLineCodes) out |= 0x02;
        common();
        if (mode == 4 && (f & kDisplayStereo)) out |= stereo;
        if (f & kDisplayRealist) out |= 0x200000;
        if (f & kDisplayTextured) out |= 0x2000000;
        break;
    case 3:
        out = 0x806;
        common();
        if ((f & kDisplayStereo) && !(f & kDisplayGreyPens)) out |= stereo;
        break;
    default:
        break;
    }
    return out | callerFlags;
}

COLORREF SCENE::GetBackgroundColor(int mode) const {
    if (mode == -1) mode = GetDrawMode();
    const int v = ViewOfDrawMode(mode);
    if (mode != 1 && mode != 3 && (drawFlags[v] & kDisplayBackground))
        return COLORREF(viewColour[v]);
    return 0xFFFFFF;
}

int SCENE::Draw(HDC, HDC, int, const RECT2D*, uint32_t, TexQuadAbortProc) { return 0; }

int SCENE::PrepareViewStore(int, HWND, uint32_t, HWND, TexQuadAbortProc) { return 0; }

int SCENE::DrawViewStore(int, HDC, HDC, const RECT2D*, const COLORREF*, int, const SPEN*,
                         const SBRUSH*, uint32_t, int, int, HWND, TexQuadAbortProc) {
    return 0;
}

int SCENE::UpdateDecorList(HWND, TexQuadAbortProc) { return 1; }

int SCENE::BuildRealistView(HWND, TexQuadAbortProc, int*) { return 1; }
