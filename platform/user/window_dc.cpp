/*
 * Makes device contexts for the client area of a window and gives the same functions to the window
 * layer as its paint provider. GetDC goes through GetWindowDc for a window and takes the unclipped
 * screen for 0. Both end in NewScreenDc, and ReleaseDC gives either back.
 */
#include "platform/user/window_dc.h"

#include "platform/gdi/dc.h"
#include "platform/kernel/last_error.h"
#include "platform/user/window.h"

#include <algorithm>

namespace platform::gdi {

HDC GetWindowDc(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return 0;
    // The client rectangle on the screen, cut to the screen; empty for a hidden window.
    RECT visible{0, 0, 0, 0};
    // Only the clip is cut, not the origin: a 100 by 50 client at (-20, 10) gives (0, 10, 80, 60).
    if (IsWindowVisible(window)) {
        visible.left = std::max<LONG>(origin.x, 0);
        visible.top = std::max<LONG>(origin.y, 0);
        visible.right = std::min<LONG>(origin.x + client.right, platform::ScreenWidth());
        visible.bottom = std::min<LONG>(origin.y + client.bottom, platform::ScreenHeight());
        // A client area wholly off the screen would come out inverted here.
        if (visible.right <= visible.left || visible.bottom <= visible.top) visible = {0, 0, 0, 0};
    }
    return NewScreenDc(window, origin, &visible);
}

} // namespace platform::gdi

HDC GetDC(HWND window) {
    if (window) return platform::gdi::GetWindowDc(window);
    return platform::gdi::NewScreenDc(0, {0, 0}, nullptr);
}

int ReleaseDC(HWND window, HDC hdc) {
    return platform::gdi::ReleaseScreenDc(window, hdc);
}

namespace platform {

namespace {
HDC ProviderGet(HWND window) {
    return platform::gdi::GetWindowDc(window);
}
void ProviderRelease(HWND window, HDC dc) {
    ReleaseDC(window, dc);
}
} // namespace

void InstallWindowDcProvider() {
    platform::ui::SetWindowDcProvider({ProviderGet, ProviderRelease});
}

} // namespace platform
