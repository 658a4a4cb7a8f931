// The built-in controls: buttons (push buttons, check boxes, radio buttons, group boxes),
// static texts and frames, edit fields, list boxes, combo boxes and tab controls. Each is a
// window class with its own procedure, registered before the first window is created:
// "Button", "Static", "Edit", "ListBox", "ComboBox", WC_TABCONTROLA (names match without
// regard to case); "ScrollBar" is in scrollbar.h.
//
// They keep their state (texts, entries, selections, item data, check states) and send the
// owner the notifications that the engine's handlers expect. Notifications that Windows
// gives only for user actions (BN_CLICKED, EN_CHANGE from typing, LBN_SELCHANGE,
// CBN_SELCHANGE, TCN_SELCHANGE) come from mouse and keyboard messages and from the driver's
// actions (ui_driver.h), never from the program's own messages, as on Windows; EN_CHANGE
// also follows WM_SETTEXT on single-line edits and EM_REPLACESEL, as on Windows.
//
// Sorted list and combo boxes order their entries with the engine's locale collation
// (platform::Collate, case ignored); LB_FINDSTRING / CB_FINDSTRING match a prefix and the
// ...EXACT forms a whole text, both without regard to case, searching after the start index
// and wrapping around. Painting happens only when the drawing layer provides device contexts
// (window.h): a control being painted asks its owner for colours (WM_CTLCOLORSTATIC, ...EDIT,
// ...LISTBOX, ...BTN) and owner-drawn ones send WM_DRAWITEM (list boxes one per visible
// entry) after WM_MEASUREITEM at creation; the pixels themselves are the drawing layer's.
// Default sizes follow the 8-point dialog font at 96 dpi (list items 13 pixels high).
#pragma once

#include "platform/user/user_types.h"

namespace platform::ui {

// Item height of list boxes and combo box lists (pixels) before any LB_SETITEMHEIGHT.
constexpr int kDefaultItemHeight = 13;
// Text limit of a new edit field (EM_GETLIMITTEXT), and the limit set by EM_LIMITTEXT(0).
constexpr int kDefaultEditLimit = 32767;
constexpr int kMaxEditLimit = 0x7FFFFFFE;
// Height of a tab control's row of tabs.
constexpr int kTabRowHeight = 20;

} // namespace platform::ui
