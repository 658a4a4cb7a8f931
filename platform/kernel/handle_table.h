// One checked table of 32-bit ids, used for every kind of handle the platform hands out
// (heap blocks, files, modules, find searches, registry keys, later windows, DCs, sessions).
//
// An id packs a slot number (low 20 bits, stored plus one so that no id is ever 0) with the
// slot's generation (next 11 bits); bit 31 stays clear so that ids are positive when read as
// signed, as file handles must be. A freed slot's generation moves on, so an id kept after
// its object was released is recognised as stale instead of reaching the slot's next owner.
// Freed slots are reused oldest first, which keeps a stale id unmatched as long as possible.
//
// Reading a live id takes no lock: the engine reads a heap block's address for every list
// item it touches, from any thread. Slots live in chunks that never move (each twice the
// size of the one before), and a slot's tag (its generation and whether it holds a value)
// is published after the value is stored and cleared before the value is destroyed. Adding
// and removing ids stay serialised by the mutex.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace platform {

template <class T> class HandleTable {
  public:
    static constexpr uint32_t kSlotBits = 20;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kGenerationMask = 0x7FF;
    static constexpr uint32_t kMaxSlots = kSlotMask; // slot numbers 0 .. kMaxSlots-1

    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() { FreeChunks(); }

    // Stores a value and returns its id; 0 when the table is full.
    uint32_t Add(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t slot;
        const uint32_t used = used_.load(std::memory_order_relaxed);
        if (!free_.empty() && (used >= kMaxSlots || free_.size() > kReuseDelay)) {
            slot = free_.front();
            free_.pop_front();
        } else if (used < kMaxSlots) {
            slot = used;
            if (!NewSlot(slot)) return 0;
        } else {
            return 0;
        }
        Slot& s = At(slot);
        s.value.emplace(std::move(value));
        s.tag.store(Tag(s.generation, true), std::memory_order_release);
        if (slot == used) used_.store(used + 1, std::memory_order_release);
        ++live_;
        return MakeId(slot, s.generation);
    }

    // The value of a live id; null for 0, an unknown or a stale id. The address stays valid
    // until the id is removed.
    T* Get(uint32_t id) {
        Slot* s = Find(id);
        return s ? &*s->value : nullptr;
    }

    bool Contains(uint32_t id) { return Get(id) != nullptr; }

    // Removes a live id and returns its value; nothing for an unknown or stale id.
    std::optional<T> Take(uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Find(id);
        if (!s) return std::nullopt;
        // The id stops reading before its value leaves the slot.
        Release(id);
        std::optional<T> out(std::move(s->value));
        s->value.reset();
        return out;
    }

    bool Remove(uint32_t id) { return Take(id).has_value(); }

    // Calls f(id, value&) for every live entry, in slot order.
    template <class F> void ForEach(F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint32_t used = used_.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < used; ++i) {
            Slot& s = At(i);
            if (s.value) f(MakeId(i, s.generation), *s.value);
        }
    }

    size_t Size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_;
    }

    // Forgets every entry (tests and shutdown).
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        used_.store(0, std::memory_order_release);
        FreeChunks();
        free_.clear();
        live_ = 0;
    }

  private:
    // A freed slot waits until this many others are free before it is used again.
    static constexpr size_t kReuseDelay = 64;
    // The first chunk's slots; chunk k holds kFirstChunk << k of them.
    static constexpr uint32_t kFirstChunkBits = 6;
    static constexpr uint32_t kFirstChunk = 1u << kFirstChunkBits;
    static constexpr int kChunks = 32 - kFirstChunkBits;

    struct Slot {
        std::atomic<uint32_t> tag{0}; // generation << 1 | 1 while the slot holds a value
        uint32_t generation = 0;
        std::optional<T> value;
    };

    static uint32_t MakeId(uint32_t slot, uint32_t generation) {
        return ((generation & kGenerationMask) << kSlotBits) | (slot + 1);
    }
    static uint32_t Tag(uint32_t generation, bool live) {
        return ((generation & kGenerationMask) << 1) | (live ? 1u : 0u);
    }
    // The chunk of a slot and the slot's place in it.
    static int ChunkOf(uint32_t slot, uint32_t* offset) {
        const uint32_t t = slot + kFirstChunk;
        const int k = int(std::bit_width(t)) - 1 - int(kFirstChunkBits);
        *offset = t - (kFirstChunk << k);
        return k;
    }
    Slot& At(uint32_t slot) {
        uint32_t offset = 0;
        const int k = ChunkOf(slot, &offset);
        return chunks_[k].load(std::memory_order_acquire)[offset];
    }
    bool NewSlot(uint32_t slot) {
        uint32_t offset = 0;
        const int k = ChunkOf(slot, &offset);
        if (!chunks_[k].load(std::memory_order_relaxed)) {
            Slot* chunk = new (std::nothrow) Slot[size_t(kFirstChunk) << k];
            if (!chunk) return false;
            chunks_[k].store(chunk, std::memory_order_release);
        }
        return true;
    }
    void FreeChunks() {
        for (auto& c : chunks_) delete[] c.exchange(nullptr, std::memory_order_acq_rel);
    }

    Slot* Find(uint32_t id) {
        if (id == 0 || (id & 0x80000000u)) return nullptr;
        uint32_t slot = (id & kSlotMask);
        if (slot == 0) return nullptr;
        --slot;
        if (slot >= used_.load(std::memory_order_acquire)) return nullptr;
        Slot& s = At(slot);
        if (s.tag.load(std::memory_order_acquire) != Tag(id >> kSlotBits, true)) return nullptr;
        return &s;
    }

    void Release(uint32_t id) {
        uint32_t slot = (id & kSlotMask) - 1;
        Slot& s = At(slot);
        s.generation = (s.generation + 1) & kGenerationMask;
        s.tag.store(Tag(s.generation, false), std::memory_order_release);
        free_.push_back(slot);
        --live_;
    }

    std::mutex mutex_;
    std::atomic<Slot*> chunks_[kChunks] = {};
    std::atomic<uint32_t> used_{0}; // slots handed out so far, all in allocated chunks
    std::deque<uint32_t> free_;
    size_t live_ = 0;
};

} // namespace platform
