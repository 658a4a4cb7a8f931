// Reading ahead in a scan over a scene's object list. A large kitchen's object records (a
// kilobyte each, tens of megabytes in all) no longer stay in the processor's cache from one
// scan to the next, and a scan that reads each record only when it reaches it waits for the
// memory once per object. The scans that list, count and price objects ask for the record a
// few ranks ahead instead: only the cache lines of the fields that scan reads, so that a scan
// of one flag does not pull whole records through.
//
// Only a hint: the address is worked out in integers and never read through, so a list that
// moves or shrinks during the scan costs nothing but a useless hint.
#pragma once

#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace orvex {

class ObjectReadAhead {
  public:
    // `fields`: the offsets in the object record of the fields the scan reads.
    ObjectReadAhead(const SCENE* scene, std::initializer_list<size_t> fields) {
        const LIST* objects = scene->UseMember(kMemberObjects);
        base_ = reinterpret_cast<uintptr_t>(objects->UseItems());
        count_ = base_ ? objects->count : 0;
        // A field given twice is asked for once. Fields near each other are not merged here:
        // records are not aligned on cache lines, so two fields a few bytes apart may lie on
        // two lines in one record and on one in the next; each hint asks for its own line,
        // and a line asked for twice costs nothing more.
        for (size_t field : fields) {
            bool known = false;
            for (int i = 0; i < fieldCount_; ++i)
                known = known || field_[i] == field;
            if (!known && fieldCount_ < kMaxFields) field_[fieldCount_++] = field;
        }
    }

    // Hints the record `distance` ranks beyond `rank` (before it when negative).
    void Ahead(int rank, int distance = kDistance) const {
        const int64_t at = int64_t(rank) + distance;
        if (at < 0 || at >= count_) return;
        const uintptr_t record = base_ + uintptr_t(at) * sizeof(OBJECT);
        uintptr_t last = ~uintptr_t(0);
        for (int i = 0; i < fieldCount_; ++i) {
            const uintptr_t line = (record + field_[i]) / kLine;
            if (line == last) continue;
            last = line;
            __builtin_prefetch(reinterpret_cast<const void*>(record + field_[i]));
        }
    }

    static constexpr int kDistance = 6;

    // For the estimate's scans: the states and flags, kind and layer, block flags, order,
    // number and parent, heading and line, quantity, gross price and name, price and successor
    // catalogue.
    static ObjectReadAhead ForEstimate(const SCENE* scene) {
        return ObjectReadAhead(scene, {offsetof(OBJECT, state), offsetof(OBJECT, kind),
                                       offsetof(OBJECT, blockFlags), offsetof(OBJECT, order),
                                       offsetof(OBJECT, heading), offsetof(OBJECT, quantity),
                                       offsetof(OBJECT, name), offsetof(OBJECT, price)});
    }

  private:
    static constexpr size_t kLine = 64;
    static constexpr int kMaxFields = 16;
    uintptr_t base_ = 0;
    int64_t count_ = 0;
    size_t field_[kMaxFields] = {}; // offsets of the fields asked for, one per cache line
    int fieldCount_ = 0;
};

} // namespace orvex
