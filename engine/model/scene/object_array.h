// The scene's object list read as one array, for the passes that look at every object: the
// block's address is taken once for the pass instead of once for every object through the
// heap's handle table. The view holds while the pass adds, removes and re-sizes no object;
// a pass that may is to take the view again after such a call.
#pragma once

#include "engine/base/list.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdint>

namespace orvex {

// The object of that rank read, not handed out for a change: the open undo step keeps no
// record of it. For the passes that only look (or set and clear the temporary mark, which no
// step restores), so that a step keeps what it changed, not everything a search looked at.
inline OBJECT* PeekObject(const SCENE* scene, int rank) {
    return static_cast<OBJECT*>(scene->UseMember(kMemberObjects)->UseItem(rank));
}

class ObjectArray {
  public:
    // How a rank the array cannot serve (a damaged list) is read: handed out as UseObject does,
    // or only looked at as PeekObject does.
    enum Outside { kUseOutside, kPeekOutside };
    explicit ObjectArray(const SCENE* scene, Outside outside = kUseOutside)
        : scene_(scene), peekOutside_(outside == kPeekOutside) {
        const LIST* objects = scene->UseMember(kMemberObjects);
        if (objects->itemSize > 0 && objects->count >= 0 && objects->count <= objects->capacity)
            base_ = static_cast<char*>(objects->UseItems());
        itemSize_ = objects->itemSize;
        count_ = base_ ? objects->count : 0;
    }
    // The object of that rank, as UseObject gives it (null outside the list).
    OBJECT* operator[](int rank) const {
        if (base_ && rank >= 0 && rank < count_)
            return reinterpret_cast<OBJECT*>(base_ + int64_t(rank) * itemSize_);
        return peekOutside_ ? PeekObject(scene_, rank) : scene_->UseObject(rank);
    }

  private:
    const SCENE* scene_;
    bool peekOutside_ = false;
    char* base_ = nullptr;
    int itemSize_ = 0;
    int count_ = 0;
};

// Asks for the whole record of an object ahead of a pass that reads most of its fields.
inline void PrefetchObject(const OBJECT* o) {
    if (!o) return;
    const char* p = reinterpret_cast<const char*>(o);
    for (size_t at = 0; at < sizeof(OBJECT); at += 64)
        __builtin_prefetch(p + at);
    __builtin_prefetch(p + sizeof(OBJECT) - 1);
}

} // namespace orvex
