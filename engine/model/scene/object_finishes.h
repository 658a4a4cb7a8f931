// What the modules working on an object's finishes share: which finish lines an object takes,
// whether it is set aside, and an owned list of option ids or choices.
#pragma once

#include "engine/base/list.h"

#include <cstdint>
#include <cstring>
#include <string>

struct OBJECT;

// Whether the article takes a model and its model finish types.
bool HasModelFinishes(const OBJECT* o);
// Whether the article takes block finish types.
bool HasBlockFinishes(const OBJECT* o);
// Objects set aside: removed, absent, constituents of a typed component.
bool IsSetAside(const OBJECT* o);
// The name of the object's catalogue ("" when it names none).
std::string CatalogNameOf(const OBJECT* o);

// An LSSHORT made empty and freed on every path.
struct OwnedShorts {
    LSSHORT l;
    OwnedShorts() {
        std::memset(&l, 0, sizeof l);
        l.Create(kLsShortStep, 2);
    }
    ~OwnedShorts() { l.Destroy(); }
    OwnedShorts(const OwnedShorts&) = delete;
    OwnedShorts& operator=(const OwnedShorts&) = delete;
    // The item at i, -1 outside the list.
    int16_t At(int i) const {
        int16_t v = -1;
        if (i >= 0 && i < l.count) l.GetItem(&v, i, 0);
        return v;
    }
    const int16_t* Data() const { return static_cast<const int16_t*>(l.UseItems()); }
};
