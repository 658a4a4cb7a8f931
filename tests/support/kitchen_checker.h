// What a designer takes for granted in any kitchen, checked on the objects' own geometry: the
// units and what is set into them inside the room and out of its walls, the units flat against
// the wall they were dropped on and clear of each other; the worktop pieces over every base unit
// once, at their top, with what is set into them inside a piece; the linear articles where they
// belong, each as long as it says and square to the units it follows.
// Each fault found is one line of text; an empty list is a kitchen as designed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SCENE;

namespace kitchencheck {

// What the linear articles of an outline type are for, by the type's index in the engine INI.
enum class LinearRole { None, Plinth, Worktop, Cornice, Pelmet, EdgeStrip };

struct Options {
    // The role of each outline type index (0 to 7); the demo installation's by default.
    LinearRole roles[8] = {LinearRole::Plinth,  LinearRole::Worktop,   LinearRole::Cornice,
                           LinearRole::Pelmet,  LinearRole::EdgeStrip, LinearRole::None,
                           LinearRole::None,    LinearRole::None};
    // How near a unit's back must come to a wall's face for the unit to count as dropped
    // against it, in scene units.
    int againstWall = 40;
    // Whether the worktops were laid: every base unit then has one over it, so that a run left
    // without any piece is a fault rather than a kitchen without worktops.
    bool worktopsLaid = true;
};

// How far two convex plan outlines (of any point type with x and y) go into one another: the
// least of their overlaps along the normals of their edges (0 or less: apart).
template <typename Point>
double PlanOverlap(const std::vector<Point>& a, const std::vector<Point>& b) {
    double least = 1e18;
    for (const std::vector<Point>* poly : {&a, &b})
        for (size_t i = 0; i < poly->size(); ++i) {
            const Point& p = (*poly)[i];
            const Point& q = (*poly)[(i + 1) % poly->size()];
            const double nx = -(double(q.y) - double(p.y)), ny = double(q.x) - double(p.x);
            const double len = std::hypot(nx, ny);
            if (len == 0) continue;
            double amin = 1e18, amax = -1e18, bmin = 1e18, bmax = -1e18;
            for (const Point& v : a) {
                const double t = (v.x * nx + v.y * ny) / len;
                amin = std::min(amin, t), amax = std::max(amax, t);
            }
            for (const Point& v : b) {
                const double t = (v.x * nx + v.y * ny) / len;
                bmin = std::min(bmin, t), bmax = std::max(bmax, t);
            }
            least = std::min(least, std::min(amax, bmax) - std::max(amin, bmin));
        }
    return least;
}

// The faults of the scene's kitchen, one line each.
std::vector<std::string> Check(SCENE* scene, const Options& options = {});

// The worktop pieces that share any of the plan with another, one line each: a piece on or under
// another (over a unit, over the gap between two rows, or wholly hidden) is a slab the designer
// pays for twice. Pieces that meet overlap by no more than a millimetre.
std::vector<std::string> CheckWorktopsApart(SCENE* scene);

// The elevation of the wall at rank `wall`, `depth` deep, framed as the desktop frames it (all it
// shows, with a sixteenth of it for margin all round), the scene left in elevation mode; false
// when no elevation is made from the wall.
bool FrameElevation(SCENE* scene, int wall, int depth);

// The faults of the walls' elevations, one line each: each wall that units stand against has an
// elevation (its exported picture, framed on all it shows) in which each of those units shows,
// not blank, from its bottom to its top at the heights it stands at. The scene is left in the
// view mode it was in.
std::vector<std::string> CheckElevations(SCENE* scene, const Options& options = {});

// The faults of the estimate of the session's scene as the desktop prints it, one line each:
// each line's total is its unit price times its quantity, and the lines add up to the scene's
// total, to the scene's price decimals (the cent once the scene keeps two; with fewer, each
// line's rounding may part them by half a step); and each line's article is priced as its
// catalogue prices that article with the same finishes and size; the linear articles of one
// reference are priced by the length laid, one price per metre for all its pieces.
std::vector<std::string> CheckEstimate(int32_t session, SCENE* scene);

// Which wall each unit stands against (its back on the wall's face), by the unit's and the
// wall's ids, and which units of two legs meet at a corner (turned to one another and
// touching), by their ids, with where the one stands from the other: what a change of the room
// must keep.
struct WallContacts {
    struct Contact {
        int32_t unit, wall;
    };
    std::vector<Contact> contacts;
    struct Meeting {
        int32_t unit, other;
        double dx, dy; // the other's position from the unit's
    };
    std::vector<Meeting> meetings;
};
WallContacts TakeWallContacts(SCENE* scene, const Options& options = {});
// The faults of the units that stood against a wall and no longer do (gone from its face, or
// their back now off it or in it), and of the units that met at a corner and no longer meet
// there as they did (apart, or slid along one another), one line each.
std::vector<std::string> CheckWallContacts(SCENE* scene, const WallContacts& before,
                                           const Options& options = {});

// The scene's catalogued objects, one line each (kind, reference, position, size, altitudes),
// for a failure's report.
std::string Describe(SCENE* scene);

// The kitchen's faults with its elevations', a line each, then the kitchen described; empty
// when there are none. What the tests that drop units show when a kitchen is not as laid.
std::string Report(SCENE* scene, const Options& options = {});

} // namespace kitchencheck
