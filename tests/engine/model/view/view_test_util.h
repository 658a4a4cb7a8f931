// What the view tests share: typed item lists that free themselves, and a byte image of a
// store's member lists to show that a failed operation changed nothing.
#pragma once

#include "engine/base/list.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A list of items of one type, destroyed with the holder.
template <typename T> struct Items {
    LIST list{};
    explicit Items(int step) { list.Create(step, int(sizeof(T))); }
    explicit Items(const std::vector<T>& items = {}, int step = 8) {
        list.Create(step, int(sizeof(T)));
        for (const T& t : items)
            EXPECT_TRUE(list.AddItem(&t));
    }
    ~Items() { list.Destroy(); }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;
    int Count() const { return list.count; }
    T At(int i) const {
        T t;
        std::memcpy(static_cast<void*>(&t), list.UseItem(i), sizeof t);
        return t;
    }
    std::vector<T> All() const {
        std::vector<T> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(At(i));
        return out;
    }
};

// The bytes of every member list of a store.
inline std::vector<std::string> StoreSnapshot(const SCENE2D* s) {
    std::vector<std::string> out;
    for (int k = 0; k < kScene2DMemberCount; ++k) {
        const LIST* l = const_cast<SCENE2D*>(s)->GetMember(k);
        const char* p = static_cast<const char*>(l->UseItems());
        out.push_back(std::to_string(l->count) + ":" +
                      (p ? std::string(p, size_t(l->count) * l->itemSize) : ""));
    }
    return out;
}

// Gives the entry lists and the draw order of a store (destroyed or new) grow step 1, so that
// each addition needs new memory.
inline void TightenEntryLists(SCENE2D* s) {
    s->states.Create(1, sizeof(ENTRYSTATE));
    for (VLIST* v : {&s->layer0, &s->layer1, &s->layer2})
        v->Create(1, sizeof(DRAWPRIM), 1);
    for (VLIST* v : {&s->points0, &s->points1, &s->points2})
        v->Create(1, sizeof(POINT2D), 1);
    s->drawOrder.Create(1, 4);
}
