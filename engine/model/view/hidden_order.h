// The painter's order of the hidden faces from their overlap graph: each part is given the
// parts in front of it, and a part is emitted once every part in front of it was. The order is
// the one repeated sweeps give (every sweep visits the pending parts from the last one down and
// emits each whose front parts are all emitted, those emitted earlier in the same sweep
// included; a sweep that emits nothing breaks a cycle at its nearest part), found in one
// topological pass: a part's sweep is the latest sweep of its front parts, one later for a front
// part that comes before it (the sweep meets it after the part), and each sweep emits from the last
// part down.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct HIDDENGRAPH {
    int partCount = 0;
    // The parts in front of part p (their count; *fronts points at them, or is null for none).
    std::function<int(int p, const int32_t** fronts)> frontsOf;
    // Whether a part takes part in the order (else it is never emitted, and a part with it in
    // front is emitted only when a cycle is broken).
    std::function<bool(int)> sorted;
    // The part's nearest depth: a cycle is broken from the nearest pending part.
    std::function<int32_t(int)> nearest;
    // Called after each part emitted; false stops the order (the parts so far stay).
    std::function<bool(int)> emit;
    // Called between sweeps; true cancels.
    std::function<bool()> cancel;
};

// 1 when every part that could be emitted was, 0 when emit refused one, -1 when cancelled.
int HIDDEN_OrderParts(const HIDDENGRAPH& graph);

// Where a cycle is broken: the walk from the nearest pending part ends at `at`, on a cycle of
// first pending front parts (`next`: -1 when a part has none). The part emitted is the nearest
// part of that cycle (the first of equals going round from `at`), drawn over the others of the
// cycle. Emitted wherever the walk ended, a wall whose face touched an edge strip laid 2 mm
// into it was drawn over every unit standing before it. `at` itself when the walk did not end
// on a cycle; at most `most` steps round.
template <class Next, class Nearest>
int NearestOfItsCycle(int at, int most, const Next& next, const Nearest& nearest) {
    int best = at, p = at;
    for (int step = 0; step < most; ++step) {
        p = next(p);
        if (p < 0) return at;
        if (p == at) return best;
        if (nearest(p) < nearest(best)) best = p;
    }
    return at;
}
