// An elevation observer whose frame is axis-aligned (horizontal angle 0): x across the view,
// y the depth, z up, so that camera axes and scene axes agree; tests of elevation views start
// from it.
#pragma once

#include "engine/draw/observer.h"

#include <cstdint>
#include <cstring>

inline void SetAxisElevation(OBSERVER& o, int32_t width, int32_t depth, int32_t height) {
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flags = kObserverElevation;
    o.frame[0] = POINT3D{0, 0, 0, 0};
    o.frame[1] = POINT3D{width, 0, 0, 0};
    o.frame[2] = POINT3D{0, depth, 0, 0};
    o.frame[3] = POINT3D{0, 0, height, 0};
    for (int i = 0; i < 4; ++i)
        o.frameCam[i] = o.frame[i];
}
