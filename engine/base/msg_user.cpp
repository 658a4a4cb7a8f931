/*
 * Routes the engine's boxes to MessageBoxA. UserInterfaceStartup installs UserMessageBox as the
 * hook, and UserInterfaceShutdown takes it out again.
 */
#include "engine/base/msg_user.h"

#include "engine/base/hooks.h"
#include "engine/resources/dialogs.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

namespace orvex {

int UserMessageBox(const char* text, const char* caption, unsigned style) {
    int queued = 0;
    // Must come before MessageBoxA, so that the answer is already waiting when the box asks for
    // one.
    if (TakeQueuedMessageBoxAnswer(&queued)) platform::ui::QueueMessageBoxAnswer(queued);
    HWND focus = GetFocus();
    HCURSOR cursor = GetCursor();
    int answer = MessageBoxA(GetActiveWindow(), text, caption, style);
    SetCursor(cursor);
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
    // MessageBoxA returns 0 when it fails, so a box that was not shown is not logged.
    if (answer != 0) LogMessageBox(text, caption, style, answer);
    return answer;
}

void UserInterfaceStartup() {
    SetMessageBoxHook(UserMessageBox);
    RegisterEngineDialogs();
}

void UserInterfaceShutdown() {
    // The window system's own state may be gone at unload: only the hook is put back.
    SetMessageBoxHook(nullptr);
}

} // namespace orvex
