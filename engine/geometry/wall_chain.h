// Walls joined end to end: the chain through one wall, as the engine tells which side of a wall
// the room lies on and as the desktop bounds the room's inside, so that both follow the same
// walls. Pure geometry of the walls' reference lines, written whole in this header and using
// nothing but the standard library: the desktop, which stands on the platform alone, compiles it
// in rather than linking the engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace geom {

// A wall's reference line from its start to its end, and its thickness, in one unit.
struct WallSpan {
    double ax = 0, ay = 0, bx = 0, by = 0;
    double thickness = 0;
};

// One wall of a chain: its index among the spans, whether the chain runs through it from its
// start, and whether it is the wall that brought the chain back to the wall it went through
// (the room is closed there: its far end is the first wall's end, no corner of its own).
struct WallLink {
    size_t wall = 0;
    bool forward = true;
    bool closes = false;
};

// The walls joined end to end with the wall `first`, in the order of the line they make: from
// the far end of the chain before it, through it from its start to its end, to the far end of
// the chain after it. Two walls are joined where an end of one lies within their thicknesses
// (and 2 units) of an end of the other, whichever way either runs; where several could go on,
// the nearest does, the first of them in the spans' order at equal distances. A wall marked in
// `used` is never taken; every wall of the chain is marked (so that chains taken one after the
// other never share a wall). The chain stops, closed, when a wall comes back within reach of
// the wall it went through. `used` holds one flag per span.
inline std::vector<WallLink> ChainWallsThrough(const std::vector<WallSpan>& walls, size_t first,
                                               std::vector<bool>& used) {
    used[first] = true;
    // From an end of the chain, the walls it goes on through that way.
    auto walk = [&](double x, double y, double thickness, double stopX, double stopY) {
        std::vector<WallLink> next;
        for (;;) {
            int found = -1;
            bool fromStart = true;
            double best = 0;
            for (size_t k = 0; k < walls.size(); ++k) {
                if (used[k]) continue;
                const double reach = thickness + walls[k].thickness + 2.0;
                const double ds = std::hypot(walls[k].ax - x, walls[k].ay - y);
                const double de = std::hypot(walls[k].bx - x, walls[k].by - y);
                const double d = std::min(ds, de);
                if (d > reach || (found >= 0 && d >= best)) continue;
                found = int(k);
                fromStart = ds <= de;
                best = d;
            }
            if (found < 0) return next;
            const WallSpan& w = walls[size_t(found)];
            used[size_t(found)] = true;
            x = fromStart ? w.bx : w.ax;
            y = fromStart ? w.by : w.ay;
            thickness = w.thickness;
            const bool closes =
                std::hypot(stopX - x, stopY - y) <= thickness + walls[first].thickness + 2.0;
            next.push_back({size_t(found), fromStart, closes});
            if (closes) return next;
        }
    };
    const WallSpan& w = walls[first];
    const std::vector<WallLink> after = walk(w.bx, w.by, w.thickness, w.ax, w.ay);
    const std::vector<WallLink> before = walk(w.ax, w.ay, w.thickness, w.bx, w.by);
    std::vector<WallLink> chain;
    // The walls found going back from the start run the other way along the line.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        chain.push_back({it->wall, !it->forward, it->closes});
    chain.push_back({first, true, false});
    chain.insert(chain.end(), after.begin(), after.end());
    return chain;
}

} // namespace geom
