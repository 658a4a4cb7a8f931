// A second library of the process, as the wrapper, the desktop program or a plug-in would be:
// it links the platform library and works through it, so that a test can check that the
// engine and this library see one platform (windows, active window, key state, clipboard,
// global blocks, message-box answers and log, the settings folders).
#include "platform/kernel/heap.h"
#include "platform/kernel/settings.h"
#include "platform/user/clipboard.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <cstring>
#include <string>

#define PEER_EXPORT extern "C" __attribute__((visibility("default")))

PEER_EXPORT HWND PeerCreateWindow(const char* title) {
    HWND hwnd = CreateWindowExA(0, "Static", title, WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, 0, 0,
                                0, nullptr);
    if (hwnd) SetActiveWindow(hwnd);
    return hwnd;
}

PEER_EXPORT HWND PeerActiveWindow() {
    return GetActiveWindow();
}

PEER_EXPORT int PeerWindowText(HWND hwnd, char* out, int size) {
    return IsWindow(hwnd) ? GetWindowTextA(hwnd, out, size) : -1;
}

PEER_EXPORT BOOL PeerDestroyWindow(HWND hwnd) {
    return DestroyWindow(hwnd);
}

PEER_EXPORT void PeerSetKeyDown(int key, int down) {
    platform::ui::SetKeyDown(key, down != 0);
}

PEER_EXPORT BOOL PeerPutClipboardText(const char* text) {
    if (!OpenClipboard(0)) return FALSE;
    EmptyClipboard();
    size_t n = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    if (block) {
        std::memcpy(GlobalLock(block), text, n);
        GlobalUnlock(block);
    }
    BOOL ok = block && SetClipboardData(CF_TEXT, block) ? TRUE : FALSE;
    if (!ok && block) GlobalFree(block);
    CloseClipboard();
    return ok;
}

// The clipboard's text into out; -1 when there is none.
PEER_EXPORT int PeerClipboardText(char* out, int size) {
    if (!OpenClipboard(0)) return -1;
    int n = -1;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const char* text = static_cast<const char*>(GlobalLock(block));
        if (text && size > 0) {
            std::strncpy(out, text, size_t(size) - 1);
            out[size - 1] = 0;
            n = int(std::strlen(out));
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    return n;
}

PEER_EXPORT void PeerQueueMessageBoxAnswer(int button) {
    platform::ui::QueueMessageBoxAnswer(button);
}

PEER_EXPORT int PeerMessageBox(const char* text, const char* caption, UINT type) {
    return MessageBoxA(GetActiveWindow(), text, caption, type);
}

PEER_EXPORT int PeerSettingsFolder(char* out, int size) {
    std::string folder = platform::SettingsFolder();
    if (size <= 0 || folder.size() >= size_t(size)) return -1;
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return int(folder.size());
}
