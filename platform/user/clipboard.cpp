/*
 * Holds one clipboard for the process as a list of format and heap block pairs, with a record of
 * which thread has it open and which window owns it. A caller opens it, usually empties it, sets
 * or reads data, then closes it; the data outlive the closing. Emptying is also what passes
 * ownership to the window named at opening. Every entry point takes the same mutex, while the open
 * state keeps other threads out between calls.
 */
#include "platform/user/clipboard.h"

#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Clipboard {
    std::recursive_mutex mutex;
    bool open = false;
    // Has a meaning only while open is true.
    std::thread::id openThread;
    HWND openWindow = 0;
    HWND owner = 0;
    std::vector<std::pair<UINT, HGLOBAL>> data; // in the order they were set
};

Clipboard& C() {
    static Clipboard c;
    return c;
}

// The caller must hold the mutex. The last error is set here, so callers only return their own
// failure value.
bool OpenedHere() {
    Clipboard& c = C();
    if (c.open && c.openThread == std::this_thread::get_id()) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void FreeAll() {
    for (auto& [format, block] : C().data)
        GlobalFree(block);
    C().data.clear();
}

} // namespace

namespace platform::user {
// openThread can keep its old value, since it is compared only when open is true.
void ResetClipboard() {
    std::lock_guard<std::recursive_mutex> lock(C().mutex);
    FreeAll();
    C().open = false;
    C().openWindow = C().owner = 0;
}
} // namespace platform::user

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The thread that has it open may open it again, which just replaces openWindow. Openings are
    // not counted, so a single CloseClipboard ends them all.
    if (c.open && c.openThread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.openThread = std::this_thread::get_id();
    c.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!OpenedHere()) return FALSE;
    c.open = false;
    c.openWindow = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!OpenedHere()) return FALSE;
    FreeAll();
    // Opening with window 0 and then emptying leaves the clipboard without an owner.
    c.owner = c.openWindow;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!OpenedHere()) return 0;
    // Rendering on request is not offered: the data must be given now, as a heap block.
    if (format == 0 || !data || (GlobalFlags(data) & GMEM_INVALID_HANDLE)) {
        SetLastError(data ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto it =
        std::find_if(c.data.begin(), c.data.end(), [&](auto& e) { return e.first == format; });
    if (it != c.data.end()) {
        // Setting the block that is already stored must not free it, or the entry would refer to
        // freed memory.
        if (it->second != data) GlobalFree(it->second);
        it->second = data;
    } else {
        c.data.emplace_back(format, data);
    }
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!OpenedHere()) return 0;
    for (auto& [f, block] : c.data)
        if (f == format) return block;
    // A cleared error tells a caller that the format is absent, as opposed to the clipboard not
    // being open.
    SetLastError(0);
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    for (auto& [f, block] : c.data)
        if (f == format) return TRUE;
    return FALSE;
}

int CountClipboardFormats() {
    std::lock_guard<std::recursive_mutex> lock(C().mutex);
    return int(C().data.size());
}

// With formats 1 and 13 set in that order, 0 gives 1, 1 gives 13 and 13 gives 0. The last error is
// 0 at the end of the list, which sets it apart from a failure.
UINT EnumClipboardFormats(UINT format) {
    Clipboard& c = C();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!OpenedHere()) return 0;
    SetLastError(0);
    if (format == 0) return c.data.empty() ? 0 : c.data.front().first;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list.
    for (size_t i = 0; i + 1 < c.data.size(); ++i)
        if (c.data[i].first == format) return c.data[i + 1].first;
    return 0;
}

HWND GetClipboardOwner() {
    std::lock_guard<std::recursive_mutex> lock(C().mutex);
    // The owner may have been destroyed since it emptied the clipboard, so the handle is checked
    // at each call.
    return IsWindow(C().owner) ? C().owner : 0;
}

HWND GetOpenClipboardWindow() {
    std::lock_guard<std::recursive_mutex> lock(C().mutex);
    return C().open ? C().openWindow : 0;
}
