/*
 * Puts text on the clipboard and takes it off as a block the caller owns, closing the clipboard on
 * each path that opened it.
 */
#include "engine/base/clipboard.h"

#include "engine/base/list.h"
#include "platform/kernel/heap.h"
#include "platform/user/clipboard.h"

#include <cstring>

void CBST1(HWND owner, const char* text) {
    if (!text || !OpenClipboard(owner)) return;
    EmptyClipboard();
    size_t n = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(n));
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text, n);
            GlobalUnlock(block);
            // The clipboard owns the block once this succeeds; only after a failure is it still
            // ours to free.
            if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

int CBGT1(HWND owner, void** out) {
    if (out) *out = nullptr;
    if (!out || !OpenClipboard(owner)) return 0;
    int taken = 0;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        // Measures the whole block, which may be longer than its text.
        SIZE_T size = GlobalSize(data);
        const void* p = GlobalLock(data);
        if (p && size > 0 && size <= SIZE_T(0x7FFFFFFF)) {
            if (void* copy = MM0(out, int(size))) {
                std::memcpy(copy, p, size);
                taken = 1;
            }
        }
        if (p) GlobalUnlock(data);
    }
    CloseClipboard();
    return taken;
}
