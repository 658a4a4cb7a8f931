// One checked table of 32-bit ids, used for every kind of handle the platform hands out
// (heap blocks, files, modules, find searches, registry keys, later windows, DCs, sessions).
//
// An id packs a slot number (low 20 bits, stored plus one so that no id is ever 0) with the
// slot's generation (next 11 bits); bit 31 stays clear so that ids are positive when read as
// signed, as file handles must be. A freed slot's generation moves on, so an id kept after
// its object was released is recognised as stale instead of reaching the slot's next owner.
// Freed slots are reused oldest first, which keeps a stale id unmatched as long as possible.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <class T> class HandleTable {
  public:
    static constexpr uint32_t kSlotBits = 20;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kGenerationMask = 0x7FF;
    static constexpr uint32_t kMaxSlots = kSlotMask; // slot numbers 0 .. kMaxSlots-1

    // Stores a value and returns its id; 0 when the table is full.
    uint32_t Add(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t slot;
        if (!free_.empty() && (slots_.size() >= kMaxSlots || free_.size() > kReuseDelay)) {
            slot = free_.front();
            free_.pop_front();
        } else if (slots_.size() < kMaxSlots) {
            slot = uint32_t(slots_.size());
            slots_.emplace_back();
        } else {
            return 0;
        }
        Slot& s = slots_[slot];
        s.value.emplace(std::move(value));
        ++live_;
        return MakeId(slot, s.generation);
    }

    // The value of a live id; null for 0, an unknown or a stale id. The address stays valid
    // until the id is removed.
    T* Get(uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Find(id);
        return s ? &*s->value : nullptr;
    }

    bool Contains(uint32_t id) { return Get(id) != nullptr; }

    // Removes a live id and returns its value; nothing for an unknown or stale id.
    std::optional<T> Take(uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Find(id);
        if (!s) return std::nullopt;
        std::optional<T> out(std::move(s->value));
        Release(id);
        return out;
    }

    bool Remove(uint32_t id) { return Take(id).has_value(); }

    // Calls f(id, value&) for every live entry, in slot order.
    template <class F> void ForEach(F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) f(MakeId(i, slots_[i].generation), *slots_[i].value);
    }

    size_t Size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_;
    }

    // Forgets every entry (tests and shutdown).
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.clear();
        free_.clear();
        live_ = 0;
    }

  private:
    // A freed slot waits until this many others are free before it is used again.
    static constexpr size_t kReuseDelay = 64;

    struct Slot {
        uint32_t generation = 0;
        std::optional<T> value;
    };

    static uint32_t MakeId(uint32_t slot, uint32_t generation) {
        return ((generation & kGenerationMask) << kSlotBits) | (slot + 1);
    }

    Slot* Find(uint32_t id) {
        if (id == 0 || (id & 0x80000000u)) return nullptr;
        uint32_t slot = (id & kSlotMask);
        if (slot == 0) return nullptr;
        --slot;
        if (slot >= slots_.size()) return nullptr;
        Slot& s = slots_[slot];
        if (!s.value || ((id >> kSlotBits) & kGenerationMask) != s.generation) return nullptr;
        return &s;
    }

    void Release(uint32_t id) {
        uint32_t slot = (id & kSlotMask) - 1;
        Slot& s = slots_[slot];
        s.value.reset();
        s.generation = (s.generation + 1) & kGenerationMask;
        free_.push_back(slot);
        --live_;
    }

    std::mutex mutex_;
    std::deque<Slot> slots_;
    std::deque<uint32_t> free_;
    size_t live_ = 0;
};

} // namespace platform
