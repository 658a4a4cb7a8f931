// Typed fields of records built or read byte by byte from their documented offsets (older
// scene and object layouts): byte, 16-bit, 32-bit, float and double.
#pragma once

#include <cstdint>
#include <cstring>

namespace recordfields {

enum Type { B, W, D, F, Q };

inline void Put(uint8_t* r, int off, Type t, double v) {
    switch (t) {
    case B:
        r[off] = uint8_t(int(v));
        break;
    case W: {
        const int16_t x = int16_t(int(v)); // through int: wraps, never out of range
        std::memcpy(r + off, &x, 2);
        break;
    }
    case D: {
        const int32_t x = int32_t(int64_t(v));
        std::memcpy(r + off, &x, 4);
        break;
    }
    case F: {
        const float x = float(v);
        std::memcpy(r + off, &x, 4);
        break;
    }
    case Q:
        std::memcpy(r + off, &v, 8);
        break;
    }
}

inline double Get(const void* record, int off, Type t) {
    const auto* p = static_cast<const uint8_t*>(record) + off;
    switch (t) {
    case B:
        return *p;
    case W: {
        int16_t x;
        std::memcpy(&x, p, 2);
        return x;
    }
    case D: {
        int32_t x;
        std::memcpy(&x, p, 4);
        return x;
    }
    case F: {
        float x;
        std::memcpy(&x, p, 4);
        return x;
    }
    case Q: {
        double x;
        std::memcpy(&x, p, 8);
        return x;
    }
    }
    return 0;
}

} // namespace recordfields
