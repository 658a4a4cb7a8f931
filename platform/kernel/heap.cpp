#include "platform/kernel/heap.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORVEX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ORVEX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ORVEX_POISON(p, n) ((void)(p), (void)(n))
#define ORVEX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Room in front of every block keeps the data 16-byte aligned, as malloc's would be.
struct alignas(16) BlockHeader {
    uint32_t handle;
};

// A block that grows keeps room beyond its size (half as much again as it had), so that a
// list appended one item at a time is copied a logarithmic number of times; the room is
// never part of the block's size, and address sanitizer builds fence it off.
struct Block {
    BlockHeader* header = nullptr;
    SIZE_T size = 0;
    SIZE_T room = 0; // bytes allocated for the data, at least size
    UINT flags = 0;
    UINT locks = 0;
    char* data() const { return reinterpret_cast<char*>(header + 1); }
};

platform::HandleTable<Block>& Table() {
    // Never destroyed: the engine's own shutdown runs at unload, after function statics
    // may already be gone, and still frees its blocks, files and libraries through here.
    static auto& table = *new platform::HandleTable<Block>;
    return table;
}

// The block of a handle; null with ERROR_INVALID_HANDLE when there is none.
Block* GetBlock(HGLOBAL handle) {
    Block* b = Table().Get(handle);
    if (!b) SetLastError(ERROR_INVALID_HANDLE);
    return b;
}

// Address of each live block's data -> its handle, for GlobalHandle. Only addresses we
// handed out are ever looked up, so no foreign memory is read.
std::mutex g_addrMutex;
std::unordered_map<uintptr_t, uint32_t>& Addresses() {
    static auto& map = *new std::unordered_map<uintptr_t, uint32_t>; // outlives unload, as Table()
    return map;
}
// Addresses are kept as integers: a block's old address is only a key once it moved.
void NoteAddress(uintptr_t p, uint32_t id) {
    std::lock_guard<std::mutex> lock(g_addrMutex);
    Addresses()[p] = id;
}
void ForgetAddress(uintptr_t p) {
    std::lock_guard<std::mutex> lock(g_addrMutex);
    Addresses().erase(p);
}

std::mutex g_failMutex;
int g_failSkip = 0;
int g_failCount = 0;
SIZE_T g_maxBlock = SIZE_T(2) * 1024 * 1024 * 1024;

// Decides whether this allocation is one that a test asked to fail.
bool InjectedFailure() {
    std::lock_guard<std::mutex> lock(g_failMutex);
    if (g_failCount == 0) return false;
    if (g_failSkip > 0) {
        --g_failSkip;
        return false;
    }
    if (g_failCount > 0) --g_failCount;
    return true;
}

BlockHeader* RawAlloc(SIZE_T bytes, bool zero) {
    if (bytes > g_maxBlock || InjectedFailure()) return nullptr;
    SIZE_T total = sizeof(BlockHeader) + (bytes ? bytes : 1);
    void* p = zero ? std::calloc(1, total) : std::malloc(total);
    return static_cast<BlockHeader*>(p);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    BlockHeader* h = RawAlloc(bytes, flags & GMEM_ZEROINIT);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Block b;
    b.header = h;
    b.size = bytes;
    b.room = bytes;
    b.flags = flags & ~GMEM_ZEROINIT;
    uint32_t id = Table().Add(b);
    if (!id) {
        std::free(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    h->handle = id;
    NoteAddress(reinterpret_cast<uintptr_t>(b.data()), id);
    return id;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
    Block* b = GetBlock(handle);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        b->flags = (flags & GMEM_MOVEABLE) ? (b->flags | GMEM_MOVEABLE) : b->flags;
        return handle;
    }
    if (bytes > g_maxBlock || (bytes > b->size && InjectedFailure())) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Within the room kept: the block stays where it is. A block shrunk to under a quarter of
    // its room gives the rest back.
    if (bytes <= b->room && bytes >= b->room / 4) {
        ORVEX_UNPOISON(b->data(), bytes);
        if (bytes < b->room) ORVEX_POISON(b->data() + bytes, b->room - bytes);
    } else {
        SIZE_T room = bytes;
        if (bytes > b->size) {
            const SIZE_T grown = b->room + b->room / 2;
            if (grown > room) room = grown < g_maxBlock ? grown : g_maxBlock;
        }
        SIZE_T total = sizeof(BlockHeader) + (room ? room : 1);
        const uintptr_t old = reinterpret_cast<uintptr_t>(b->data());
        ORVEX_UNPOISON(b->data(), b->room);
        auto* h = static_cast<BlockHeader*>(std::realloc(b->header, total));
        if (!h && room > bytes) {
            room = bytes; // no memory for the room: the size asked alone
            total = sizeof(BlockHeader) + (room ? room : 1);
            h = static_cast<BlockHeader*>(std::realloc(b->header, total));
        }
        if (!h) {
            if (b->size < b->room) ORVEX_POISON(b->data() + b->size, b->room - b->size);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        b->header = h;
        b->room = room;
        if (bytes < room) ORVEX_POISON(b->data() + bytes, room - bytes);
        const uintptr_t now = reinterpret_cast<uintptr_t>(b->data());
        if (now != old) {
            ForgetAddress(old);
            NoteAddress(now, handle);
        }
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size)
        std::memset(b->data() + b->size, 0, bytes - b->size);
    b->size = bytes;
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    Block* b = GetBlock(handle);
    if (!b) return nullptr;
    if (b->locks < 0xFF) ++b->locks;
    return b->data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* b = GetBlock(handle);
    if (!b) return FALSE;
    if (b->locks > 0) --b->locks;
    if (b->locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    auto b = Table().Take(handle);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    ForgetAddress(reinterpret_cast<uintptr_t>(b->data()));
    ORVEX_UNPOISON(b->data(), b->room);
    std::free(b->header);
    return 0;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    Block* b = GetBlock(handle);
    if (!b) return 0;
    return b->size;
}

UINT GlobalFlags(HGLOBAL handle) {
    Block* b = Table().Get(handle);
    if (!b) return GMEM_INVALID_HANDLE;
    return b->locks & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(const void* address) {
    if (!address) return 0;
    std::lock_guard<std::mutex> lock(g_addrMutex);
    auto it = Addresses().find(reinterpret_cast<uintptr_t>(address));
    return it == Addresses().end() ? 0 : it->second;
}

namespace platform {

void* HeapPeek(HGLOBAL handle, SIZE_T* size) {
    Block* b = GetBlock(handle);
    if (size) *size = b ? b->size : 0;
    return b ? b->data() : nullptr;
}

void HeapInjectFailures(int skip, int count) {
    std::lock_guard<std::mutex> lock(g_failMutex);
    g_failSkip = skip < 0 ? 0 : skip;
    g_failCount = count;
}

void HeapClearFailures() { HeapInjectFailures(0, 0); }

size_t HeapLiveBlocks() { return Table().Size(); }

void HeapSetMaxBlock(SIZE_T bytes) { g_maxBlock = bytes; }

} // namespace platform
