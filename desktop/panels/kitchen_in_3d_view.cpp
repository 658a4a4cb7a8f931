/*
 * Zooms the 3D view on all objects and, when that moved the camera and the caller can hide walls,
 * has the facing walls hidden and zooms once more.
 */
#include "desktop/panels/kitchen_in_3d_view.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"

#include <cstdint>
#include <vector>

namespace dovrelia {

namespace {

// The engine's zoom on all objects, reached by its name in the contract.
void ZoomAdjusted(DesktopState& state) {
    // A contract without this method leaves the view as it is.
    if (const MethodSpec* zoom =
            FindContractMethod(ObjectKind::Scene, QStringLiteral("ZoomAdjusted"))) {
        std::vector<Value> args{Value(state.lSessionId)};
        state.orvantis->Invoke(*zoom, args);
    }
}

} // namespace

void FramePerspectiveOnKitchen(DesktopState& state, const std::function<void()>& hideFacingWalls) {
    if (!hideFacingWalls) {
        ZoomAdjusted(state);
        return;
    }
    auto& scene = state.orvantis->Scene();
    const int32_t x = scene.ViewGetObserverX(state.lSessionId);
    const int32_t y = scene.ViewGetObserverY(state.lSessionId);
    ZoomAdjusted(state);
    // Only x and y are compared, so a change of height alone keeps the first framing.
    if (scene.ViewGetObserverX(state.lSessionId) == x && scene.ViewGetObserverY(state.lSessionId) == y)
        return;
    hideFacingWalls();
    ZoomAdjusted(state);
}

} // namespace dovrelia
