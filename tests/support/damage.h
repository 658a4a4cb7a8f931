// Damaging valid file images for the robustness tests: byte flips, figures replaced by
// extreme values, truncation, extension and shifted bytes, all drawn from a seeded generator
// so that a failing round can be replayed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace testsupport {

// One damaged copy of `good`. Half of the byte changes aim at the first `headerBytes`, where
// the counts, sizes and offsets that drive a reader live.
inline std::string Damage(const std::string& good, std::mt19937& rng, size_t headerBytes = 64) {
    std::string b = good;
    auto anywhere = [&](size_t size) { return size ? size_t(rng() % size) : 0; };
    auto target = [&]() {
        size_t head = std::min(headerBytes, b.size());
        return rng() % 2 && head ? anywhere(head) : anywhere(b.size());
    };
    static const int32_t kExtremes[] = {0,      -1,         1,         INT32_MAX, INT32_MIN,
                                        0x7FFF, 0x8000,     0xFFFF,    0x10000,   1 << 20,
                                        -0x8000, 0x7FFFFFF0, 0x40000000};
    const int changes = 1 + int(rng() % 4);
    for (int k = 0; k < changes && !b.empty(); ++k) {
        switch (rng() % 6) {
        case 0:
        case 1: // one byte
            b[target()] = char(rng());
            break;
        case 2: { // a 16- or 32-bit figure set to an extreme value
            size_t at = target();
            int32_t v = kExtremes[rng() % (sizeof kExtremes / sizeof kExtremes[0])];
            size_t width = rng() % 2 ? 4 : 2;
            at -= at % width;
            if (at + width <= b.size()) std::memcpy(b.data() + at, &v, width);
            break;
        }
        case 3: // truncated
            b.resize(anywhere(b.size()));
            break;
        case 4: { // extended with random bytes
            size_t more = 1 + rng() % 64;
            for (size_t i = 0; i < more; ++i)
                b.push_back(char(rng()));
            break;
        }
        default: { // a few bytes removed or inserted, shifting what follows
            size_t at = anywhere(b.size());
            size_t n = 1 + rng() % 8;
            if (rng() % 2)
                b.erase(at, n);
            else
                b.insert(at, std::string(n, char(rng())));
            break;
        }
        }
    }
    return b;
}

} // namespace testsupport
