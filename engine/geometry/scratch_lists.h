// Scratch lists that free themselves at the end of a scope: a LIST of fixed items and a VLIST of
// point rings, for the geometry steps that hand lists to the polygon calls.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"

struct ScratchList : LIST {
    explicit ScratchList(int itemSize) { Create(16, itemSize); }
    ~ScratchList() { Destroy(); }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
};

struct ScratchRings : VLIST {
    ScratchRings() { Create(4, int(sizeof(POINT2D)), 16); }
    ~ScratchRings() { Destroy(); }
    ScratchRings(const ScratchRings&) = delete;
    ScratchRings& operator=(const ScratchRings&) = delete;
};
