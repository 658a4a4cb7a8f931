// The clipboard, one per process (the engine shares text only with itself here; a desktop
// front end may mirror it). Data are global-heap blocks (platform/kernel/heap.h): the block
// given to SetClipboardData belongs to the clipboard from then on and is freed by the next
// EmptyClipboard or replacement; GetClipboardData hands out the clipboard's own block, which
// the caller reads between GlobalLock and GlobalUnlock and never frees.
//
// OpenClipboard fails while another thread has it open; the calls that change or read the
// data need it open (ERROR_CLIPBOARD_NOT_OPEN otherwise).
#pragma once

#include "platform/user/user_types.h"

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data); // the block, or 0 on failure
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format); // next format after `format` (0: the first)
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
