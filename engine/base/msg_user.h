// The engine's message boxes shown by the window system: the box hook that the engine installs
// at start-up, so that every box of the engine goes to MessageBoxA (and through it to the
// window system's back end: headless log and queued answers, or a desktop front end).
#pragma once

namespace orvex {

// Shows the box with MessageBoxA, owned by the active window; the cursor and the focus are
// given back afterwards (the item checks rely on the focus coming back to the wrong entry).
// An answer queued with orvex::QueueMessageBoxAnswer is passed on to the window system's
// queue first (after any answers already queued there), and the box is also kept in
// orvex::MessageBoxLog.
int UserMessageBox(const char* text, const char* caption, unsigned style);

// The start-up and end of the engine's window services: the box hook and the engine's dialog
// templates (hosts and tests that reset the window system call RegisterEngineDialogs again).
void UserInterfaceStartup();
void UserInterfaceShutdown();

} // namespace orvex
