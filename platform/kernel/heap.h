// The global heap: memory blocks named by 32-bit handles, as the engine's records keep them
// (a LIST's data field is such a handle, so its header is the same in memory and in files).
//
// Blocks never move while the program holds an address obtained from GlobalLock, except
// through GlobalReAlloc, whose callers take the new address afterwards. Fixed blocks
// (GMEM_FIXED) behave the same; their address can be turned back into the handle with
// GlobalHandle, which is how the engine's pointer-based helpers free them.
#pragma once

#include "platform/kernel/types.h"

#include <functional>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// Allocates a block of bytes (0 bytes gives a valid, empty block). 0 on failure, with last
// error ERROR_NOT_ENOUGH_MEMORY.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block keeping its contents (new bytes are zero with GMEM_ZEROINIT). Returns the
// same handle, or 0 on failure with the block unchanged. With GMEM_MODIFY only the flags change.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// Address of the block's first byte, lock count raised; null for a bad handle.
void* GlobalLock(HGLOBAL block);
// Lowers the lock count. TRUE while the block is still locked, FALSE when it is now unlocked
// (last error 0) or the handle is bad (last error ERROR_INVALID_HANDLE).
BOOL GlobalUnlock(HGLOBAL block);
// Frees the block. 0 on success; the handle itself when it is unknown or stale.
HGLOBAL GlobalFree(HGLOBAL block);
// Size in bytes; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL block);
// Lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL block);
// Handle of the block whose first byte lies at address; 0 when no live block starts there.
HGLOBAL GlobalHandle(const void* address);

namespace platform {

// Address and size of a block in one look-up, without touching its lock count: the engine's
// containers check and reach their block on every access, so this path must stay short.
// Null (and size 0) for a bad handle.
void* HeapPeek(HGLOBAL block, SIZE_T* size);

// Test hooks. After `skip` further successful allocations (or growths), the next `count`
// allocations fail (count < 0: all of them) until cleared.
void HeapInjectFailures(int skip, int count);
// The next `count` growths of a block in a mapping of its own find the system's re-mapping
// refused, and copy the block instead. HeapClearFailures clears these too.
void HeapInjectRemapFailures(int count);
void HeapClearFailures();
// Number of live blocks (leak checks in tests).
size_t HeapLiveBlocks();
// Largest single block the heap hands out (default 2 GiB); larger requests fail, as a
// 32-bit process's would.
void HeapSetMaxBlock(SIZE_T bytes);

} // namespace platform
