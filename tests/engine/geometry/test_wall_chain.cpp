// The chain of walls joined end to end through one wall, which the engine's room side of a wall
// and the desktop's room inside both follow: which walls it takes, in what order, which way it
// runs through each and which wall closes it, for the rooms designers lay.
#include "engine/geometry/wall_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kThickness = 200;

// The walls of an outline from corner k to corner k + 1 (`closed`: the last back to the first),
// each laid as given or from its end to its start, moved by (dx, dy).
std::vector<geom::WallSpan> Outline(const std::vector<std::pair<double, double>>& corners,
                                    bool closed, bool reversed, double dx = 0, double dy = 0) {
    std::vector<geom::WallSpan> spans;
    const size_t n = closed ? corners.size() : corners.size() - 1;
    for (size_t k = 0; k < n; ++k) {
        auto a = corners[k], b = corners[(k + 1) % corners.size()];
        if (reversed) std::swap(a, b);
        spans.push_back({a.first + dx, a.second + dy, b.first + dx, b.second + dy, kThickness});
    }
    return spans;
}

// A chain written as text, one wall a word: its index, '+' when the chain runs from its start,
// '-' from its end, and '*' after the wall that closes it.
std::string Text(const std::vector<geom::WallLink>& chain) {
    std::string out;
    for (const geom::WallLink& l : chain) {
        if (!out.empty()) out += ' ';
        out += std::to_string(l.wall) + (l.forward ? "+" : "-") + (l.closes ? "*" : "");
    }
    return out;
}

std::string ChainOf(const std::vector<geom::WallSpan>& spans, size_t first) {
    std::vector<bool> used(spans.size(), false);
    return Text(geom::ChainWallsThrough(spans, first, used));
}

const std::vector<std::pair<double, double>> kBox = {{0, 3000}, {4000, 3000}, {4000, 0}, {0, 0}};
const std::vector<std::pair<double, double>> kU = {{4000, 3000}, {4000, 0}, {0, 0}, {0, 3000}};
const std::vector<std::pair<double, double>> kL = {{4000, 0}, {0, 0}, {0, 3000}};
const std::vector<std::pair<double, double>> kRun = {{0, 0}, {2000, 0}, {4500, 0}};

} // namespace

TEST(WallChain, FollowsTheWallsOfEachRoomFamilyWhereverAndHoweverTheyAreLaid) {
    struct Case {
        const char* what;
        std::vector<geom::WallSpan> spans;
        size_t first;
        const char* chain;
    };
    const Case cases[] = {
        {"a straight run from its first wall", Outline(kRun, false, false), 0, "0+ 1+"},
        {"a straight run from its last wall", Outline(kRun, false, false), 1, "0+ 1+"},
        {"an L", Outline(kL, false, false), 0, "0+ 1+"},
        {"an L from its second wall", Outline(kL, false, false), 1, "0+ 1+"},
        // Laid the other way, the chain still runs through the wall asked for from its start:
        // the others run against it.
        {"an L laid the other way", Outline(kL, false, true), 0, "1+ 0+"},
        {"an L laid the other way, from its second wall", Outline(kL, false, true), 1, "1+ 0+"},
        {"a U from its middle wall", Outline(kU, false, false), 1, "0+ 1+ 2+"},
        {"a U laid the other way", Outline(kU, false, true), 1, "2+ 1+ 0+"},
        {"a U off the origin", Outline(kU, false, false, -22000, -16500), 2, "0+ 1+ 2+"},
        {"a closed room", Outline(kBox, true, false), 0, "0+ 1+ 2+ 3+*"},
        {"a closed room from its third wall", Outline(kBox, true, false), 2, "2+ 3+ 0+ 1+*"},
        {"a closed room laid the other way", Outline(kBox, true, true), 0, "0+ 3+ 2+ 1+*"},
        {"a closed room laid the other way off the origin", Outline(kBox, true, true, 18000, 13500),
         1, "1+ 0+ 3+ 2+*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChainOf(c.spans, c.first), c.chain);
    }
}

TEST(WallChain, JoinsEndsWithinTheirThicknessesWhicheverWayAWallRuns) {
    // The second wall starts 300 from the first's end, within 200 + 200 + 2: joined; the third
    // starts 403 from the second's end: not.
    std::vector<geom::WallSpan> spans = {
        {0, 0, 1000, 0, 200}, {1300, 0, 1300, 2000, 200}, {1300, 2403, 1300, 4000, 200}};
    EXPECT_EQ(ChainOf(spans, 0), "0+ 1+");
    // Reversed, the second wall is joined at its end and run through from it.
    std::swap(spans[1].ax, spans[1].bx);
    std::swap(spans[1].ay, spans[1].by);
    EXPECT_EQ(ChainOf(spans, 0), "0+ 1-");
    // Thicker walls reach further: the third wall joins too.
    for (geom::WallSpan& w : spans)
        w.thickness = 300;
    EXPECT_EQ(ChainOf(spans, 0), "0+ 1- 2+");
}

TEST(WallChain, TakesTheNearestWallWhereSeveralCouldGoOnAndNoneTwice) {
    // Two walls leave the first's end, the second 50 off it: the nearer goes on, the other stays
    // out of the chain.
    const std::vector<geom::WallSpan> spans = {
        {0, 0, 1000, 0, 100}, {1050, 0, 1050, 2000, 100}, {1000, 0, 1000, -2000, 100}};
    EXPECT_EQ(ChainOf(spans, 0), "0+ 2+");
    // Chains taken one after the other share no wall: the one left over makes its own.
    std::vector<bool> used(spans.size(), false);
    EXPECT_EQ(Text(geom::ChainWallsThrough(spans, 0, used)), "0+ 2+");
    EXPECT_EQ(used, std::vector<bool>({true, false, true}));
    EXPECT_EQ(Text(geom::ChainWallsThrough(spans, 1, used)), "1+");
    // A wall alone is its own chain.
    EXPECT_EQ(ChainOf({{5, 5, 6000, 5, 100}}, 0), "0+");
}
