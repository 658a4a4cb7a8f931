#include "platform/kernel/heap.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include <malloc.h>
#include <sys/mman.h>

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
//
// Large blocks get a mapping of their own, aligned and advised for huge pages: the 3D store
// of a large kitchen fills over a hundred megabytes, and fresh memory touched page by page
// cost as much as the building itself. A mapping grows without copying, a freed one is kept
// for the next large block, and the bytes of a new mapping past the highest size its block
// has had are still the zeroes the system gave, so zeroing skips them.
struct Block {
    BlockHeader* header = nullptr;
    SIZE_T size = 0;
    SIZE_T room = 0; // bytes allocated for the data, at least size
    UINT flags = 0;
    UINT locks = 0;
    bool mapped = false;
    SIZE_T zeroFrom = 0; // mapped: the data bytes from here to room are known to be zero
    char* data() const { return reinterpret_cast<char*>(header + 1); }
};

// Room from which a block gets its own mapping, and the size its mappings are counted in:
// one huge page. Address sanitizer builds keep every block in malloc, whose leaks it reports.
constexpr SIZE_T kHugePage = SIZE_T(2) << 20;
#if defined(__SANITIZE_ADDRESS__)
constexpr SIZE_T kMapFrom = ~SIZE_T(0);
#else
constexpr SIZE_T kMapFrom = kHugePage;
#endif

// Large blocks no longer pass through malloc, so its thresholds no longer rise as they did
// when it saw such blocks freed: they are set where they settled then, so that the memory a
// scene's smaller blocks free stays in the process for the next scene instead of going back
// to the system and being faulted in again.
const bool g_mallocSettled = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();

SIZE_T MappingBytes(SIZE_T room) {
    const SIZE_T bytes = sizeof(BlockHeader) + room;
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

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

// A new mapping of `length` bytes (a multiple of the huge page) starting on a huge page, so
// that the system can back all of it with them; its bytes are zero. Null when refused.
BlockHeader* MapNew(SIZE_T length) {
    void* p = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    // Only advice: without huge pages the mapping works the same, page by page.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<BlockHeader*>(aligned);
}

// Test hook: re-mappings still to be refused, as the system refuses one over a kept range
// that spans several of its mappings.
std::atomic<int> g_remapFailures{0};
bool RemapRefused() {
    int left = g_remapFailures.load();
    while (left > 0)
        if (g_remapFailures.compare_exchange_weak(left, left - 1)) return true;
    return false;
}

// Mappings that blocks gave back, kept for the next ones: memory the process already touched
// costs nothing to touch again, where fresh memory is paid page by page. Neighbours join, so
// that a block growing by steps finds room in what the smaller blocks before it left. Bounded,
// so that a program that once held a large scene does not keep all of it forever, and marked
// free to the system, which takes those pages back (as zeroes) only when memory runs short.
// A kept range may span several of the system's mappings: it is only ever copied into and
// unmapped.
constexpr SIZE_T kKeptMax = SIZE_T(512) << 20;
struct KeptRanges {
    std::map<uintptr_t, SIZE_T> byAddress;
    std::multimap<SIZE_T, uintptr_t> byLength;
    SIZE_T bytes = 0;
    void Add(uintptr_t p, SIZE_T length) {
        byAddress.emplace(p, length);
        byLength.emplace(length, p);
        bytes += length;
    }
    void Remove(uintptr_t p, SIZE_T length) {
        byAddress.erase(p);
        auto [first, last] = byLength.equal_range(length);
        for (auto it = first; it != last; ++it)
            if (it->second == p) {
                byLength.erase(it);
                break;
            }
        bytes -= length;
    }
};
std::mutex g_keptMutex;
KeptRanges& Kept() {
    static auto& kept = *new KeptRanges; // outlives unload, as Table()
    return kept;
}

// Gives a mapping (or the tail of one) back: kept, joined to its neighbours, while the bound
// allows, else unmapped.
void GiveBack(uintptr_t p, SIZE_T length) {
    if (length == 0) return;
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        KeptRanges& kept = Kept();
        if (kept.bytes + length <= kKeptMax) {
            auto next = kept.byAddress.lower_bound(p);
            if (next != kept.byAddress.end() && next->first == p + length) {
                const SIZE_T more = next->second;
                kept.Remove(p + length, more);
                length += more;
            }
            auto before = kept.byAddress.lower_bound(p);
            if (before != kept.byAddress.begin()) {
                --before;
                if (before->first + before->second == p) {
                    const uintptr_t at = before->first;
                    const SIZE_T less = before->second;
                    kept.Remove(at, less);
                    p = at;
                    length += less;
                }
            }
            madvise(reinterpret_cast<void*>(p), length, MADV_FREE);
            kept.Add(p, length);
            return;
        }
    }
    munmap(reinterpret_cast<void*>(p), length);
}

// The first `length` bytes of the kept range that starts at `start`, when there is one that
// long (the rest stays kept): a block ending there grows into them where it stands.
bool TakeKeptAt(uintptr_t start, SIZE_T length) {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    KeptRanges& kept = Kept();
    auto it = kept.byAddress.find(start);
    if (it == kept.byAddress.end() || it->second < length) return false;
    const SIZE_T held = it->second;
    kept.Remove(start, held);
    if (held > length) kept.Add(start + length, held - length);
    return true;
}

// A kept range of `length` bytes, cut from the smallest one that holds them (the rest stays
// kept); its bytes are whatever its last block left there. Null when none is large enough.
BlockHeader* TakeKept(SIZE_T length) {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    KeptRanges& kept = Kept();
    auto it = kept.byLength.lower_bound(length);
    if (it == kept.byLength.end()) return nullptr;
    const SIZE_T held = it->first;
    const uintptr_t p = it->second;
    kept.Remove(p, held);
    if (held > length) kept.Add(p + length, held - length);
    return reinterpret_cast<BlockHeader*>(p);
}

// A mapping for a block of `room` data bytes: a kept one, else a new one. Sets the block's
// header, room and known zeroes.
bool NewMapping(Block& b, SIZE_T room) {
    const SIZE_T length = MappingBytes(room);
    BlockHeader* h = TakeKept(length);
    const bool fresh = !h;
    if (fresh) h = MapNew(length);
    if (!h) return false;
    b.header = h;
    b.room = length - sizeof(BlockHeader);
    b.mapped = true;
    b.zeroFrom = fresh ? 0 : b.room;
    return true;
}

// New storage for a block of `room` data bytes: a mapping of its own from kMapFrom on (zero
// only where zeroFrom says so), else malloc's (all zero with `zero`). The caller puts the
// handle in.
bool NewStorage(Block& b, SIZE_T room, bool zero) {
    if (room >= kMapFrom) return NewMapping(b, room);
    const SIZE_T total = sizeof(BlockHeader) + (room ? room : 1);
    void* p = zero ? std::calloc(1, total) : std::malloc(total);
    if (!p) return false;
    b.header = static_cast<BlockHeader*>(p);
    b.room = room;
    b.mapped = false;
    return true;
}

void FreeStorage(const Block& b) {
    if (b.mapped)
        GiveBack(reinterpret_cast<uintptr_t>(b.header), sizeof(BlockHeader) + b.room);
    else
        std::free(b.header);
}

// Moves a block to storage of `room` data bytes (room >= bytes, the size it is to have),
// keeping the contents that fit. A mapping shrinks by giving its tail back and grows into a
// kept mapping if there is one, else by the system's re-mapping, which copies nothing;
// malloc's storage moves by realloc; a block that changes kind is copied. The block is
// unchanged when memory runs out.
bool Relocate(Block& b, SIZE_T bytes, SIZE_T room) {
    if (b.mapped && room >= kMapFrom) {
        const SIZE_T length = MappingBytes(room), old = sizeof(BlockHeader) + b.room;
        const uintptr_t at = reinterpret_cast<uintptr_t>(b.header);
        if (length <= old) {
            GiveBack(at + length, old - length);
        } else if (TakeKeptAt(at + old, length - old)) {
            // Grown where it stands into memory a block before it used: no copy and no fresh
            // pages, but nothing known to be zero any more.
            b.zeroFrom = length - sizeof(BlockHeader);
        } else {
            Block moved = b;
            if (BlockHeader* h = TakeKept(length)) {
                std::memcpy(h, b.header, sizeof(BlockHeader) + (b.size < bytes ? b.size : bytes));
                moved.header = h;
                moved.zeroFrom = length - sizeof(BlockHeader);
                FreeStorage(b);
                b = moved;
                b.room = length - sizeof(BlockHeader);
                return true;
            }
            void* p = RemapRefused() ? MAP_FAILED : mremap(b.header, old, length, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) {
                // A block in a kept range that spans several mappings: copied to a new one.
                BlockHeader* h = MapNew(length);
                if (!h) return false;
                const SIZE_T kept = b.size < bytes ? b.size : bytes;
                std::memcpy(h, b.header, sizeof(BlockHeader) + kept);
                FreeStorage(b);
                p = h;
                b.zeroFrom = kept;
            }
            b.header = static_cast<BlockHeader*>(p);
        }
        b.room = length - sizeof(BlockHeader);
        // The bytes a grown mapping gains are zero; those a shrunk one gave back are gone.
        if (b.zeroFrom > b.room) b.zeroFrom = b.room;
        return true;
    }
    if (!b.mapped && room < kMapFrom) {
        SIZE_T total = sizeof(BlockHeader) + (room ? room : 1);
        auto* h = static_cast<BlockHeader*>(std::realloc(b.header, total));
        if (!h) return false;
        b.header = h;
        b.room = room;
        return true;
    }
    Block moved = b;
    if (!NewStorage(moved, room, false)) return false;
    const SIZE_T kept = b.size < bytes ? b.size : bytes;
    std::memcpy(moved.header, b.header, sizeof(BlockHeader) + kept);
    if (moved.mapped && moved.zeroFrom < kept) moved.zeroFrom = kept;
    FreeStorage(b);
    b = moved;
    return true;
}

bool Refused(SIZE_T bytes) {
    return bytes > g_maxBlock || InjectedFailure();
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Block b;
    if (Refused(bytes) || !NewStorage(b, bytes, flags & GMEM_ZEROINIT)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // A kept mapping holds its last block's bytes.
    if ((flags & GMEM_ZEROINIT) && b.mapped && b.zeroFrom > 0)
        std::memset(b.data(), 0, b.zeroFrom < bytes ? b.zeroFrom : bytes);
    if (b.mapped && b.zeroFrom < bytes) b.zeroFrom = bytes;
    b.size = bytes;
    b.flags = flags & ~GMEM_ZEROINIT;
    if (bytes < b.room) ORVEX_POISON(b.data() + bytes, b.room - bytes);
    uint32_t id = Table().Add(b);
    if (!id) {
        ORVEX_UNPOISON(b.data(), b.room);
        FreeStorage(b);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    b.header->handle = id;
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
        const uintptr_t old = reinterpret_cast<uintptr_t>(b->data());
        ORVEX_UNPOISON(b->data(), b->room);
        bool moved = Relocate(*b, bytes, room);
        if (!moved && room > bytes) moved = Relocate(*b, bytes, bytes); // the size asked alone
        if (!moved) {
            if (b->size < b->room) ORVEX_POISON(b->data() + b->size, b->room - b->size);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        if (bytes < b->room) ORVEX_POISON(b->data() + bytes, b->room - bytes);
        const uintptr_t now = reinterpret_cast<uintptr_t>(b->data());
        if (now != old) {
            ForgetAddress(old);
            NoteAddress(now, handle);
        }
    }
    if ((flags & GMEM_ZEROINIT) && bytes > b->size) {
        const SIZE_T dirty = b->mapped && b->zeroFrom < bytes ? b->zeroFrom : bytes;
        if (dirty > b->size) std::memset(b->data() + b->size, 0, dirty - b->size);
    }
    if (b->mapped && b->zeroFrom < bytes) b->zeroFrom = bytes;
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
    FreeStorage(*b);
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

void HeapClearFailures() {
    HeapInjectFailures(0, 0);
    g_remapFailures = 0;
}

void HeapInjectRemapFailures(int count) { g_remapFailures = count > 0 ? count : 0; }

size_t HeapLiveBlocks() { return Table().Size(); }

void HeapSetMaxBlock(SIZE_T bytes) { g_maxBlock = bytes; }

} // namespace platform
