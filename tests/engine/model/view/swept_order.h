// The painter's order of the hidden faces as repeated sweeps give it: the reference the
// store's one-pass order is checked against.
#pragma once

#include <cstdint>
#include <vector>

// The painter's order as the sweeps give it, kept as the reference of the one-pass order:
// sweeps from the last part down emit every pending part whose front parts are all emitted;
// a sweep that emits nothing starts at the nearest pending part (the last of equals), follows
// the first pending front part as many steps as parts are pending, and emits the nearest part
// of the cycle it stopped on.
inline std::vector<int32_t> SweptOrder(const std::vector<std::vector<int32_t>>& fronts,
                                const std::vector<bool>& sorted,
                                const std::vector<int32_t>& nearest) {
    const int n = int(sorted.size());
    std::vector<bool> emitted(size_t(n), false);
    std::vector<int32_t> order;
    auto pending = [&](int p) { return sorted[size_t(p)] && !emitted[size_t(p)]; };
    auto frontsOf = [&](int p) {
        return p < int(fronts.size()) ? fronts[size_t(p)] : std::vector<int32_t>();
    };
    // The first pending part in front of p, -1 when none.
    auto firstPending = [&](int p) {
        for (int32_t f : frontsOf(p))
            if (pending(f)) return int(f);
        return -1;
    };
    auto frontsDone = [&](int p) {
        for (int32_t f : frontsOf(p))
            if (!emitted[size_t(f)]) return false;
        return true;
    };
    for (;;) {
        int thisPass = 0;
        for (int p = n - 1; p >= 0; --p) {
            if (!pending(p) || !frontsDone(p)) continue;
            emitted[size_t(p)] = true;
            order.push_back(p);
            ++thisPass;
        }
        if (thisPass == 0) {
            int m = 0, current = -1;
            for (int p = n - 1; p >= 0; --p) {
                if (!pending(p)) continue;
                ++m;
                if (current < 0 || nearest[size_t(p)] < nearest[size_t(current)]) current = p;
            }
            if (current >= 0) {
                for (int step = 0; step < m; ++step) {
                    const int next = firstPending(current);
                    if (next < 0) break;
                    current = next;
                }
                // Round the cycle the walk ended on: its nearest part (the first of equals).
                int best = current, at = current;
                for (int step = 0; step < m; ++step) {
                    const int next = firstPending(at);
                    if (next < 0) break;
                    at = next;
                    if (at == current) {
                        current = best;
                        break;
                    }
                    if (nearest[size_t(at)] < nearest[size_t(best)]) best = at;
                }
                emitted[size_t(current)] = true;
                order.push_back(current);
                ++thisPass;
            }
        }
        if (thisPass == 0) break;
    }
    return order;
}

