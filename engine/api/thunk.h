// The hidden window thunk: an older client asks, through the copy-data message, for keyword
// information (kind 1) or for the objects of a heading (kind 2) of the keyword engine's current
// scene, and reads the answer from "doc1632.tmp" of the temporary folder.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"
#include "platform/user/user_types.h"

#include <cstddef>
#include <cstdint>

constexpr const char* kThunkClassName = "Veltura16_WndThunk";
constexpr size_t kThunkListRequestSize = 282; // the object-list request before its values

ORVEX_API int THUNK_RegisterClass(HINSTANCE instance);
ORVEX_API HWND THUNK_CreateWindow();
ORVEX_API void THUNK_CloseWindow(HWND window);
ORVEX_API LRESULT THUNK_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Serves one request of `size` bytes: 1 when the answer file was written, else 0. A request is
// checked against its size before a byte of it is read: kind 1 needs the 184 bytes of a keyword
// request, kind 2 its 282 bytes and the count of values at 280 that the bytes from 282 hold;
// any other kind answers 0.
ORVEX_API int THUNK_ServeRequest(uint32_t kind, const void* data, size_t size);
// Writes the bytes to "doc1632.tmp" of the temporary folder through a private temporary file
// renamed over it; 0 after the engine error 2008 with the file name.
int THUNK_WriteAnswer(const void* bytes, size_t size);
