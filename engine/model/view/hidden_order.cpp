// The painter's order of the hidden faces from their overlap graph, in one topological pass.
#include "engine/model/view/hidden_order.h"

#include <algorithm>

int HIDDEN_OrderParts(const HIDDENGRAPH& g) {
    const int n = g.partCount;
    auto frontsOf = [&](int p, const int32_t** f) {
        *f = nullptr;
        const int k = g.frontsOf(p, f);
        return *f ? k : 0;
    };
    // How many of each part's front parts are not emitted yet, and who waits on each part.
    std::vector<int32_t> waiting(size_t(n), 0), waitersFirst(size_t(n) + 1, 0);
    for (int p = 0; p < n; ++p) {
        const int32_t* f = nullptr;
        const int k = frontsOf(p, &f);
        waiting[size_t(p)] = k;
        for (int i = 0; i < k; ++i)
            if (f[i] >= 0 && f[i] < n) ++waitersFirst[size_t(f[i]) + 1];
    }
    for (int p = 0; p < n; ++p)
        waitersFirst[size_t(p) + 1] += waitersFirst[size_t(p)];
    std::vector<int32_t> waiters(static_cast<size_t>(waitersFirst[size_t(n)]));
    {
        std::vector<int32_t> at(waitersFirst.begin(), waitersFirst.end() - 1);
        for (int p = 0; p < n; ++p) {
            const int32_t* f = nullptr;
            const int k = frontsOf(p, &f);
            for (int i = 0; i < k; ++i)
                if (f[i] >= 0 && f[i] < n) waiters[size_t(at[size_t(f[i])]++)] = p;
        }
    }
    std::vector<char> emitted(size_t(n), 0), pendingPart(size_t(n), 0);
    for (int p = 0; p < n; ++p)
        pendingPart[size_t(p)] = g.sorted(p) ? 1 : 0;
    auto pending = [&](int p) { return pendingPart[size_t(p)] && !emitted[size_t(p)]; };
    // The first pending part in front of p, -1 when none.
    auto firstPending = [&](int p) {
        const int32_t* f = nullptr;
        const int k = frontsOf(p, &f);
        for (int i = 0; i < k; ++i)
            if (f[i] >= 0 && f[i] < n && pending(f[i])) return int(f[i]);
        return -1;
    };

    // The sweep of each part within the current run of sweeps (a run ends at a broken cycle).
    std::vector<int32_t> sweep(size_t(n), 0), sweepRun(size_t(n), -1);
    std::vector<int32_t> ready, run;
    int runId = 0;
    auto release = [&](int p, bool counted) {
        for (int32_t w = waitersFirst[size_t(p)]; w < waitersFirst[size_t(p) + 1]; ++w) {
            const int q = waiters[size_t(w)];
            if (sweepRun[size_t(q)] != runId) {
                sweepRun[size_t(q)] = runId;
                sweep[size_t(q)] = 1;
            }
            // A front part emitted before this run sets no sweep.
            if (counted) sweep[size_t(q)] = std::max(sweep[size_t(q)], sweep[size_t(p)] + (p < q));
            if (--waiting[size_t(q)] == 0 && pending(q)) ready.push_back(q);
        }
    };
    for (int p = 0; p < n; ++p)
        if (pending(p) && waiting[size_t(p)] == 0) {
            sweepRun[size_t(p)] = runId;
            sweep[size_t(p)] = 1;
            ready.push_back(p);
        }
    for (;;) {
        // Every part this run can emit, with its sweep.
        run.clear();
        for (size_t i = 0; i < ready.size(); ++i) {
            const int p = ready[i];
            run.push_back(p);
            release(p, true);
        }
        ready.clear();
        std::sort(run.begin(), run.end(), [&](int a, int b) {
            return sweep[size_t(a)] != sweep[size_t(b)] ? sweep[size_t(a)] < sweep[size_t(b)]
                                                        : a > b;
        });
        for (const int p : run) {
            emitted[size_t(p)] = 1;
            if (!g.emit(p)) return 0;
        }
        if (g.cancel && g.cancel()) return -1;
        // A cycle: start at the nearest pending part (the last of equals) and follow the first
        // pending front part as many steps as parts are pending; the nearest part of the cycle
        // reached is emitted.
        int m = 0, current = -1;
        for (int p = n - 1; p >= 0; --p) {
            if (!pending(p)) continue;
            ++m;
            if (current < 0 || g.nearest(p) < g.nearest(current)) current = p;
        }
        if (current < 0) return 1;
        for (int step = 0; step < m; ++step) {
            const int next = firstPending(current);
            if (next < 0) break;
            current = next;
        }
        current = NearestOfItsCycle(current, m, firstPending, g.nearest);
        emitted[size_t(current)] = 1;
        if (!g.emit(current)) return 0;
        if (g.cancel && g.cancel()) return -1;
        ++runId;
        release(current, false);
    }
}
