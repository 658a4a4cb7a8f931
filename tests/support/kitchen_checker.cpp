// The kitchen checker: plan geometry by sampling. Footprints and worktop outlines are polygons
// in scene units; coverage is counted on a grid of points over each unit's top, which tells an
// area under two pieces or under none whatever the shapes' corners.
#include "tests/support/kitchen_checker.h"
#include "tests/support/section_pixels.h"

#include "engine/api/exports/scene_headings.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/base/dibsection.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_fields_scene.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace kitchencheck {

namespace {

using P = POINT2DD;
using Polygon = std::vector<P>;

// The grid step of the coverage samples, and how far inside an outline they start.
constexpr double kStep = 20;
constexpr double kInset = 3;
// Length and altitude tolerances: a millimetre, as a designer measures.
constexpr double kTolerance = 1.01;
// The most a set-in article's rim may stand above the worktop it is set into, in mm.
constexpr double kRim = 5;

double SegmentDistance(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from a point to a polygon's area: 0 inside.
double Distance(const Polygon& poly, P p) {
    if (geom::RingHolds(poly, p)) return 0;
    double best = 1e18;
    for (size_t i = 0; i < poly.size(); ++i)
        best = std::min(best, SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

// How far inside a polygon a point lies: its distance to the nearest edge.
double Depth(const Polygon& poly, P p) {
    double best = 1e18;
    for (size_t i = 0; i < poly.size(); ++i)
        best = std::min(best, SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

double Area(const Polygon& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Points of a grid over the polygon's box that lie inside it at least `inset` from its edges.
std::vector<P> Samples(const Polygon& poly, double inset, double step = kStep) {
    std::vector<P> out;
    if (poly.size() < 3) return out;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const P& p : poly) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    for (double x = x0 + inset; x <= x1 - inset + 1e-9; x += step)
        for (double y = y0 + inset; y <= y1 - inset + 1e-9; y += step) {
            const P p{x, y};
            if (!geom::RingHolds(poly, p)) continue;
            bool deep = true;
            for (size_t i = 0; i < poly.size() && deep; ++i)
                deep = SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]) >= inset - 1e-9;
            if (deep) out.push_back(p);
        }
    // A thin or small shape still gets its middle.
    if (out.empty()) {
        P c{0, 0};
        for (const P& p : poly)
            c.x += p.x / double(poly.size()), c.y += p.y / double(poly.size());
        if (geom::RingHolds(poly, c)) out.push_back(c);
    }
    return out;
}

Polygon Footprint(OBJECT* o) {
    POINT2D f[4];
    o->GetFootprint2D(f);
    Polygon poly;
    for (const POINT2D& p : f)
        poly.push_back({double(p.x), double(p.y)});
    return poly;
}

// A scene just opened has no entries until its first picture: the desktop's first view of it
// builds them (the exported pictures build a scene that is not built), and so do we before
// anything drawn is read, or a scene opened would show nothing of its units in any elevation
// and each worktop piece as the box of its slab instead of its plan outline, which a piece the
// walls cut shallower than its slab is not. Whether the scene is built.
bool BuiltAsFirstShown(SCENE* s) {
    return s->store2D.GetEntryNb() >= s->GetObjectNb() || orvex::BuildAllObjects(s, 0, 0, 0) == 0;
}

// A worktop piece's plan outline: its plan drawing's polygon, else its footprint.
Polygon PieceOutline(SCENE* s, int rank) {
    int32_t n = 0;
    const POINT2D* plan = s->UseObjectPlanPoints(rank, &n);
    Polygon poly;
    for (int i = 0; plan && i < n; ++i)
        if (poly.empty() || poly.back().x != plan[i].x || poly.back().y != plan[i].y)
            poly.push_back({double(plan[i].x), double(plan[i].y)});
    if (poly.size() > 1 && poly.front().x == poly.back().x && poly.front().y == poly.back().y)
        poly.pop_back();
    if (poly.size() < 3 || std::abs(Area(poly)) < 1) return Footprint(s->UseObject(rank));
    return poly;
}

std::string Name(const OBJECT* o) {
    std::string ref(o->reference, strnlen(o->reference, sizeof o->reference));
    return ref + "#" + std::to_string(o->id);
}

std::string Fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

struct Unit {
    int rank;
    OBJECT* o;
    Polygon footprint;
    int32_t top, bottom;
};

enum class Band { Base, Tall, Wall, Other };

Band BandOf(const Unit& u) {
    if (u.bottom < 400 && u.top >= 500 && u.top <= 1100) return Band::Base;
    if (u.bottom < 400 && u.top > 1100) return Band::Tall;
    if (u.bottom >= 1000) return Band::Wall;
    return Band::Other;
}

// Whether two convex footprints overlap by more than the tolerance (separating axes).
bool Overlap(const Polygon& a, const Polygon& b) { return PlanOverlap(a, b) > kTolerance; }

// How far a unit's back (its footprint's first side) stands off a wall it was dropped against:
// both ends and the middle of its back within the distance of the wall, its front farther off.
// -1 when its back is not along that wall.
double BackOff(const Polygon& footprint, const Polygon& wall, double within) {
    const P b0 = footprint[0], b1 = footprint[1];
    const P mid{(b0.x + b1.x) / 2, (b0.y + b1.y) / 2};
    const P front{(footprint[2].x + footprint[3].x) / 2, (footprint[2].y + footprint[3].y) / 2};
    const double far = std::max({Distance(wall, b0), Distance(wall, b1), Distance(wall, mid)});
    if (far > within || Distance(wall, front) < far) return -1;
    return far;
}

bool Live(const OBJECT* o) {
    return o && !(o->state & kObjExcludedMask) && !(o->flags2 & (kObj2Absent | kObj2AbsentUnder));
}

int OutlineTypeOf(const OBJECT* o) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    BLOCK block;
    std::memset(&block, 0, sizeof block);
    if (!c || !OBJECT_ReadBlock(c, o, &block, file)) return -1;
    return int8_t(block.linearType);
}

// The side a linear piece runs along: a mitred piece's path holds the points before and after
// its side, which it only takes its cut angles from.
std::vector<std::pair<P, P>> Sides(SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(rank, &n);
    if (path && o->subKind <= 1 && n >= 4) ++path, n -= 2;
    std::vector<std::pair<P, P>> sides;
    for (int i = 1; path && i < n; ++i)
        sides.push_back({{double(path[i - 1].x), double(path[i - 1].y)},
                         {double(path[i].x), double(path[i].y)}});
    return sides;
}

LinearRole RoleOf(const OBJECT* o, const Options& options) {
    const int type = OutlineTypeOf(o);
    return type >= 0 && type < 8 ? options.roles[type] : LinearRole::None;
}

// How the edges of the worktop pieces stand against the edge strips, in mm of edge: each edge
// that faces the room (nothing but the room within 20 mm outside it: no wall, no other piece,
// no unit as high as the worktop) carries one strip along it, every other edge none.
struct EdgeStrips {
    bool any = false;  // the scene has edge strips
    double free = 0;   // the length of the pieces' edges that face the room
    struct Piece {
        int rank;
        double bare = 0, twice = 0, against = 0;
    };
    std::vector<Piece> pieces;
};

EdgeStrips MeasureEdgeStrips(SCENE* s, const Options& options) {
    EdgeStrips out;
    std::vector<int> pieces;
    std::vector<Polygon> outlines, walls;
    std::vector<Unit> units;
    std::vector<std::pair<P, P>> strips;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!Live(o) || o->parent >= 0) continue;
        if (o->kind == OBJTYPE_WALL) walls.push_back(Footprint(o));
        if (!(o->state & kObjCatalogued)) continue;
        if (o->kind == OBJTYPE_PLANARTICLE) {
            pieces.push_back(r);
            outlines.push_back(PieceOutline(s, r));
        } else if (o->kind == OBJTYPE_LINEAR && RoleOf(o, options) == LinearRole::EdgeStrip) {
            out.any = true;
            for (const auto& side : Sides(s, r))
                strips.push_back(side);
        } else if (o->kind == OBJTYPE_STANDARD && o->IsCrashable()) {
            Unit u{r, o, Footprint(o), 0, 0};
            s->GetObjectTopBottom(r, &u.top, &u.bottom);
            units.push_back(u);
        }
    }
    // Along a strip: within a few millimetres of its side.
    constexpr double kAlong = 3, kOutside = 20, kStretch = 10, kStub = 100;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EdgeStrips::Piece piece{pieces[i]};
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(pieces[i], &top, &bottom);
        const Polygon& w = outlines[i];
        const double turn = Area(w) > 0 ? 1 : -1; // counter-clockwise: the outside on the right
        for (size_t e = 0; e < w.size(); ++e) {
            const P a = w[e], b = w[(e + 1) % w.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len < 1) continue;
            const P outward{turn * (b.y - a.y) / len, -turn * (b.x - a.x) / len};
            // Stretch by stretch, each judged at its middle.
            const int k = std::max(1, int(std::ceil(len / kStretch)));
            const double stretch = len / k;
            std::vector<char> open(size_t(k), 1);
            std::vector<int> along(size_t(k), 0);
            for (int j = 0; j < k; ++j) {
                const double t = (j + 0.5) / k;
                const P p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                const P q{p.x + outward.x * kOutside, p.y + outward.y * kOutside};
                for (const Polygon& wall : walls)
                    open[j] = open[j] && !geom::RingHolds(wall, q);
                for (size_t o = 0; o < outlines.size(); ++o)
                    open[j] = open[j] && (o == i || Distance(outlines[o], q) > kTolerance);
                for (const Unit& u : units)
                    open[j] = open[j] &&
                              !(u.bottom < top - 1 && u.top > top - 1 && geom::RingHolds(u.footprint, q));
                for (const auto& [sa, sb] : strips)
                    along[j] += SegmentDistance(p, sa, sb) <= kAlong;
            }
            // A short stretch of an edge that runs on past a tall unit's front (a piece's end
            // beside the unit, its front overhang passing the unit) is the end of that edge, not
            // an edge of its own: the contour judges the edge against the unit.
            for (int j = 0; j < k;) {
                int m = j;
                while (m < k && open[m] == open[j])
                    ++m;
                if (open[j] && (m - j) * stretch < kStub && (j > 0 || m < k))
                    std::fill(open.begin() + j, open.begin() + m, 0);
                j = m;
            }
            for (int j = 0; j < k; ++j) {
                out.free += open[j] ? stretch : 0;
                piece.bare += open[j] && along[j] == 0 ? stretch : 0;
                piece.twice += along[j] > 1 ? stretch : 0;
                piece.against += !open[j] && along[j] > 0 ? stretch : 0;
            }
        }
        out.pieces.push_back(piece);
    }
    return out;
}
// A worktop piece of a range sold by slabs is sold as the slab it is cut from: the article
// whose slab holds its length, the shortest of its range that does. Empty when it is (or when no slab of its range
// holds it, which the laying tells); else what it is sold as and what holds it.
std::string SlabFault(const OBJECT* piece) {
    // Only a range whose block asks for the element that best fits the size is sold by slabs;
    // another keeps the article laid, whatever its length.
    constexpr uint16_t kBestElement = 0x4000;
    if (!(piece->blockFlags & kBestElement)) return {};
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(piece, &file, 0);
    ELEMENT laid;
    std::memset(&laid, 0, sizeof laid);
    if (!c || !OBJECT_ReadElement(c, piece, &laid, file)) return "its slab cannot be read";
    const int32_t length = piece->size.x, block = piece->block; // packed fields, read as copies
    if (laid.width <= 0) return {}; // an article of any length
    const VLIST* elements = c->UseVList(kCatListElements);
    ELEMENT holding;
    std::memset(&holding, 0, sizeof holding);
    for (int i = 0; i < CATALOG_BlockElementCount(c, block, file); ++i) {
        ELEMENT e;
        if (!elements->GetItemInCluster(&e, block, i, file)) break;
        if (e.width >= length && (holding.width <= 0 || e.width < holding.width)) holding = e;
    }
    if (holding.width <= 0 || holding.width == laid.width) return {};
    const std::string ref(laid.reference, strnlen(laid.reference, sizeof laid.reference));
    return Fmt("%.0f mm long, sold as ", length) + ref + Fmt(", a slab of %.0f mm; ", laid.width) +
           std::string(holding.reference, strnlen(holding.reference, sizeof holding.reference)) +
           Fmt(" (%.0f mm) holds it", holding.width);
}

} // namespace

std::string Describe(SCENE* s) {
    std::ostringstream out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!Live(o) || o->parent >= 0 || !(o->state & kObjCatalogued)) continue;
        int32_t top = 0, bottom = 0;
        o->GetTopBottom(&top, &bottom);
        out << "  " << Name(o) << " kind " << int(o->kind) << " at (" << o->pos.x << ", "
            << o->pos.y << ") " << std::lround(o->angle * 180 / M_PI) << "deg size " << o->size.x
            << "x" << o->size.y << "x" << o->size.z << " z " << bottom << ".." << top << "\n";
    }
    return out.str();
}

namespace {

// The kitchen as the checks read it: its objects sorted by what they are, and the faults
// found so far, one line each.
struct KITCHEN {
    SCENE* s;
    const Options& options;
    std::vector<std::string> faults = {};

    std::vector<Unit> units = {};  // the units that collide: base, tall and wall units
    std::vector<Unit> setIn = {};  // what is set into a unit (a hob, a sink): kept out of them
    std::vector<Unit> floors = {}; // the floor, whose outline is the room's
    std::vector<Polygon> walls = {};
    std::vector<int> wallRanks = {}, pieces = {}, linears = {}; // by rank
    std::vector<Polygon> outlines = {}; // the worktop pieces' plan outlines, by piece
    std::vector<const Unit*> base = {}; // the base units, which the worktops cover

    void Fault(const OBJECT* o, const std::string& text) {
        faults.push_back((o ? Name(o) + ": " : std::string()) + text);
    }
};

// The standing objects sorted: the walls, the worktop pieces, the linear articles, and the
// catalogued units by how they stand (on the floor's level with no height: the floor; in the
// collisions: a unit; else set into one).
void SortObjects(KITCHEN& k) {
    SCENE* s = k.s;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!Live(o) || o->parent >= 0) continue;
        if (o->kind == OBJTYPE_WALL) {
            k.walls.push_back(Footprint(o));
            k.wallRanks.push_back(r);
            continue;
        }
        if (!(o->state & kObjCatalogued)) continue;
        if (o->kind == OBJTYPE_PLANARTICLE) {
            k.pieces.push_back(r);
            continue;
        }
        if (o->kind == OBJTYPE_LINEAR) {
            k.linears.push_back(r);
            continue;
        }
        if (o->kind != OBJTYPE_STANDARD) continue;
        Unit u{r, o, Footprint(o), 0, 0};
        s->GetObjectTopBottom(r, &u.top, &u.bottom);
        if (u.top <= 0)
            k.floors.push_back(u);
        else if (o->IsCrashable())
            k.units.push_back(u);
        else
            k.setIn.push_back(u);
    }
}

// Every unit and what is set into one inside the room (the floor's outline, when there is one)
// and out of the walls. What is set into a unit is kept out of the collisions, so nothing but
// its own placing keeps it out of the walls.
void CheckInsideTheRoom(KITCHEN& k) {
    std::vector<const Unit*> placed;
    for (const std::vector<Unit>* group : {&k.units, &k.setIn})
        for (const Unit& u : *group)
            placed.push_back(&u);
    for (const Unit* each : placed) {
        const Unit& u = *each;
        for (const Unit& f : k.floors)
            for (const P& p : u.footprint)
                if (Distance(f.footprint, p) > kTolerance)
                    k.Fault(u.o, Fmt("corner (%.0f, %.0f) outside the room", p.x, p.y));
        int inWall = 0;
        for (const Polygon& w : k.walls)
            for (const P& p : Samples(u.footprint, kTolerance, 50))
                if (geom::RingHolds(w, p)) ++inWall;
        if (inWall) k.Fault(u.o, "stands in a wall");
    }
}

// An appliance in the unit made to house it (an oven in its column): its heights within the
// unit's, its plan within the unit's and its front on the unit's front, seen through the
// unit's opening. Its place, not an overlap nor hidden.
bool Housed(const Unit& a, const Unit& b) {
    if (a.bottom <= b.bottom || a.top >= b.top) return false;
    for (const P& p : a.footprint)
        if (Distance(b.footprint, p) > kTolerance) return false;
    for (const P& p : {a.footprint[2], a.footprint[3]})
        if (SegmentDistance(p, b.footprint[3], b.footprint[2]) > kTolerance) return false;
    return true;
}

// No two units in the same place (a wall unit over a base unit is not in its place).
void CheckNoTwoInOnePlace(KITCHEN& k) {
    const std::vector<Unit>& units = k.units;
    for (size_t i = 0; i < units.size(); ++i)
        for (size_t j = i + 1; j < units.size(); ++j) {
            const Unit& a = units[i];
            const Unit& b = units[j];
            if (a.top <= b.bottom + kTolerance || b.top <= a.bottom + kTolerance) continue;
            if (Housed(a, b) || Housed(b, a)) continue;
            if (Overlap(a.footprint, b.footprint)) k.Fault(a.o, "overlaps " + Name(b.o));
        }
}

// Nothing stands hidden inside another unit (an appliance inside a column or a wall unit,
// priced but unseen): its plan inside the other's, its heights within the other's.
void CheckNothingHiddenInside(KITCHEN& k) {
    for (const Unit& a : k.units)
        for (const Unit& b : k.units) {
            if (&a == &b || a.bottom < b.bottom - kTolerance || a.top > b.top + kTolerance ||
                Housed(a, b))
                continue;
            bool inside = true;
            for (const P& p : a.footprint)
                inside = inside && Distance(b.footprint, p) <= kTolerance;
            if (inside)
                k.Fault(a.o, "stands hidden inside " + Name(b.o) +
                                 Fmt(" (%.0f..%.0f within %.0f..%.0f)", a.bottom, a.top, b.bottom,
                                     b.top));
        }
}

// Against a wall: the back (the footprint's first side) on the wall's face, the front toward
// the room. What is housed in a unit stands by the unit's front, not by the wall.
void CheckAgainstTheirWalls(KITCHEN& k) {
    SCENE* s = k.s;
    for (const Unit& u : k.units) {
        if (std::any_of(k.units.begin(), k.units.end(),
                        [&](const Unit& b) { return &b != &u && Housed(u, b); }))
            continue;
        const P front{(u.footprint[2].x + u.footprint[3].x) / 2,
                      (u.footprint[2].y + u.footprint[3].y) / 2};
        for (const Polygon& w : k.walls) {
            const double far = BackOff(u.footprint, w, k.options.againstWall);
            if (far < 0) continue;
            // Its back along this wall (both ends near it), not a side touching it.
            if (far > kTolerance)
                k.Fault(u.o,
                        Fmt("its back stands %.0f mm off the wall it was dropped against", far));
            if (Distance(w, front) < 100) k.Fault(u.o, "its front does not face the room");
            // The wall's front zone, where its elevation, its chains and the desktop look for
            // what stands against it, lies on the room's side and holds the unit.
            const int wallRank = k.wallRanks[size_t(&w - k.walls.data())];
            const int32_t wallId = s->UseObject(wallRank)->id;
            if (!s->IsObjectAgainstWall(u.rank, wallRank, 100))
                k.Fault(u.o, "not in the front zone of wall #" + std::to_string(wallId) +
                                 ", which it stands against");
            else if (s->GetWallOfObject(u.rank, 100) < 0)
                k.Fault(u.o, "against no wall by its walls' front zones");
        }
        for (const Polygon& w : k.walls)
            if (geom::RingHolds(w, front)) k.Fault(u.o, "its front lies in a wall");
    }
}

// The worktop pieces' plan outlines, and the base units they cover.
void TakeWorktops(KITCHEN& k) {
    for (int r : k.pieces)
        k.outlines.push_back(PieceOutline(k.s, r));
    for (const Unit& u : k.units)
        if (BandOf(u) == Band::Base) k.base.push_back(&u);
}

// Every base unit's top under one piece: none anywhere when the worktops were laid and there
// is none; else no part under no piece, nor under two (pieces that meet overlap by no more
// than the tolerance).
void CheckBaseUnitsCovered(KITCHEN& k) {
    if (k.pieces.empty()) {
        if (k.options.worktopsLaid)
            for (const Unit* u : k.base)
                k.Fault(u->o, "no worktop laid over it, nor over any base unit");
        return;
    }
    for (const Unit* u : k.base) {
        int none = 0, twice = 0, n = 0;
        for (const P& p : Samples(u->footprint, kInset)) {
            int count = 0, deep = 0;
            for (const Polygon& w : k.outlines) {
                count += Distance(w, p) <= kTolerance ? 1 : 0;
                deep += geom::RingHolds(w, p) && Depth(w, p) > kTolerance ? 1 : 0;
            }
            ++n;
            none += count == 0;
            twice += deep > 1;
        }
        if (none) k.Fault(u->o, Fmt("%.0f%% of its top under no worktop", 100.0 * none / n));
        if (twice) k.Fault(u->o, Fmt("%.0f%% of its top under two worktops", 100.0 * twice / n));
    }
}

// No two worktop pieces share any of the plan: each piece is a slab the designer pays for, and
// one lying on or under another (over a unit, over the gap between two rows, or wholly hidden)
// is a slab paid for twice. Pieces that meet overlap by no more than the tolerance.
void CheckPiecesApart(KITCHEN& k) {
    struct Bounds {
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    };
    std::vector<Bounds> bounds(k.outlines.size());
    for (size_t i = 0; i < k.outlines.size(); ++i)
        for (const P& p : k.outlines[i]) {
            bounds[i].x0 = std::min(bounds[i].x0, p.x), bounds[i].x1 = std::max(bounds[i].x1, p.x);
            bounds[i].y0 = std::min(bounds[i].y0, p.y), bounds[i].y1 = std::max(bounds[i].y1, p.y);
        }
    for (size_t i = 0; i < k.outlines.size(); ++i)
        for (size_t j = i + 1; j < k.outlines.size(); ++j) {
            const Bounds &a = bounds[i], &b = bounds[j];
            if (a.x1 <= b.x0 + kTolerance || b.x1 <= a.x0 + kTolerance ||
                a.y1 <= b.y0 + kTolerance || b.y1 <= a.y0 + kTolerance)
                continue;
            int shared = 0, n = 0;
            for (const P& p : Samples(k.outlines[i], kInset, kStep / 2)) {
                ++n;
                shared += geom::RingHolds(k.outlines[j], p) && Depth(k.outlines[j], p) > kTolerance;
            }
            if (!shared) continue;
            const double area = shared * (kStep / 2) * (kStep / 2) / 1e6;
            k.Fault(k.s->UseObject(k.pieces[i]),
                    Fmt("%.3f m2 (%.0f%% of it) under or over worktop ", area, 100.0 * shared / n) +
                        Name(k.s->UseObject(k.pieces[j])));
        }
}

// Each worktop piece: over base units but for its overhangs (a run's worktop goes over a gap
// of up to 300 mm to a wall, a tall unit or another base unit: a blind leg dropped short of the
// corner unit's front), sold as the slab that holds it, and at the units' top.
void CheckWorktopPieces(KITCHEN& k) {
    SCENE* s = k.s;
    for (size_t i = 0; i < k.pieces.size(); ++i) {
        OBJECT* w = s->UseObject(k.pieces[i]);
        const double overhang =
            std::max<double>({0.0, double(w->frontOverhang), double(w->sideOverhang)});
        int over = 0, n = 0;
        for (const P& p : Samples(k.outlines[i], kInset)) {
            double nearest = 1e18, next = 1e18, stop = 1e18;
            for (const Unit* u : k.base) {
                const double d = Distance(u->footprint, p);
                next = std::min(next, std::max(nearest, d));
                nearest = std::min(nearest, d);
            }
            stop = next;
            for (const Polygon& wall : k.walls)
                stop = std::min(stop, Distance(wall, p));
            for (const Unit& u : k.units)
                if (BandOf(u) == Band::Tall) stop = std::min(stop, Distance(u.footprint, p));
            ++n;
            over += nearest > overhang + 8 && nearest + stop > 300 + overhang + 8;
        }
        if (over)
            k.Fault(w, Fmt("%.1f%% of it over no base unit beyond its overhang", 100.0 * over / n));
        if (const std::string slab = SlabFault(w); !slab.empty()) k.Fault(w, slab);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(k.pieces[i], &top, &bottom);
        for (const Unit* u : k.base)
            if (Distance(u->footprint, Samples(k.outlines[i], kInset).front()) == 0 &&
                std::abs(bottom - u->top) > kTolerance)
                k.Fault(w, Fmt("lies at %.0f, the units' top is %.0f", bottom, u->top));
    }
}

// What is set into a worktop (at its height) lies inside one piece, and rests on its top by its
// rim: hidden under the top it would be seen nowhere, standing higher it would float.
void CheckSetInArticles(KITCHEN& k) {
    for (const Unit& a : k.setIn) {
        if (a.bottom < 400 || a.top > 1100) continue; // not set into a worktop
        bool held = false;
        for (size_t i = 0; i < k.outlines.size(); ++i) {
            bool all = true;
            for (const P& p : a.footprint)
                all = all && Distance(k.outlines[i], p) <= kTolerance;
            if (!all) continue;
            held = true;
            int32_t top = 0, bottom = 0;
            k.s->GetObjectTopBottom(k.pieces[i], &top, &bottom);
            if (a.top < top || a.top > top + kRim)
                k.Fault(a.o, Fmt("its top at %.0f, the worktop it is set into has its top at %.0f",
                                 a.top, top));
        }
        if (!held) k.Fault(a.o, "not inside one worktop piece");
    }
}

// Edge strips along the worktops' edges that face the room, each once, and along no other
// edge: not against a wall, a tall unit or the next piece.
void CheckEdgeStrips(KITCHEN& k) {
    const EdgeStrips strips = MeasureEdgeStrips(k.s, k.options);
    if (!strips.any) return;
    for (const EdgeStrips::Piece& p : strips.pieces) {
        const OBJECT* w = k.s->UseObject(p.rank);
        if (p.bare > kStep)
            k.Fault(w, Fmt("%.0f mm of its edges facing the room without an edge strip", p.bare));
        if (p.twice > kStep) k.Fault(w, Fmt("%.0f mm of its edges under two edge strips", p.twice));
        if (p.against > kStep)
            k.Fault(w, Fmt("an edge strip along %.0f mm of its edges against a wall, a unit or "
                           "another piece",
                           p.against));
    }
}

// A linear article as its checks read it: what it is for, the heights it stands at, its side's
// path (a mitred piece's path holds the points before and after its side, which it only takes
// its cut angles from) and what its mitres add to its length.
struct LINEAR {
    int rank;
    OBJECT* o;
    LinearRole role;
    int32_t top = 0, bottom = 0;
    const POINT3D* path = nullptr;
    int32_t n = 0;
    double mitres = 0;
};

// What it is for and the heights it stands at.
LINEAR ReadLinear(const KITCHEN& k, int r) {
    OBJECT* o = k.s->UseObject(r);
    LINEAR l{r, o, RoleOf(o, k.options)};
    k.s->GetObjectTopBottom(r, &l.top, &l.bottom);
    return l;
}

// Its side's path. The length a mitred piece reports is the band as deep as the piece on
// either side of its side: the side's length, and at each mitre the depth times the tangent of
// half the turn.
void TakeLinearPath(const KITCHEN& k, LINEAR* l) {
    const OBJECT* o = l->o;
    l->path = k.s->UseObjectPath(l->rank, &l->n);
    if (l->path && o->subKind <= 1 && l->n >= 4) {
        const double depth = o->size.y / o->GetObjectToSceneUnitRatio();
        auto turn = [](const POINT3D& a, const POINT3D& b, const POINT3D& c) {
            const double t = std::atan2(double(c.y - b.y), double(c.x - b.x)) -
                             std::atan2(double(b.y - a.y), double(b.x - a.x));
            return std::remainder(t, 2 * M_PI);
        };
        const POINT3D* path = l->path;
        const int32_t n = l->n;
        l->mitres = depth * (std::abs(std::tan(turn(path[0], path[1], path[2]) / 2)) +
                             std::abs(std::tan(turn(path[n - 3], path[n - 2], path[n - 1]) / 2)));
        ++l->path;
        l->n -= 2;
    }
}

// Drawn where it stands: a hanging piece's drawing ends at its altitude.
void CheckLinearDrawn(KITCHEN& k, const LINEAR& l) {
    BOX3D drawn{};
    if (k.s->store3D.GetEntries3DBox3D(l.rank, 1, &drawn) == 1 &&
        (std::abs(drawn.min.z - l.bottom) > kTolerance ||
         std::abs(drawn.max.z - l.top) > kTolerance))
        k.Fault(l.o, Fmt("drawn at %.0f..%.0f, stands at %.0f..%.0f", drawn.min.z, drawn.max.z,
                         l.bottom, l.top));
}

// The length it reports (in metres, its field 36) is its side's with its mitres.
void CheckLinearLength(KITCHEN& k, const LINEAR& l) {
    double length = 0;
    for (int i = 1; l.path && i < l.n; ++i)
        length +=
            std::hypot(double(l.path[i].x - l.path[i - 1].x), double(l.path[i].y - l.path[i - 1].y),
                       double(l.path[i].z - l.path[i - 1].z));
    char text[64] = {};
    orvex::GetObjectField(k.s, l.rank, 36, text, sizeof text);
    for (char* c = text; *c; ++c)
        if (*c == ',') *c = '.';
    const double reported = std::atof(text) * 1000; // metres
    if (std::abs(reported - length - l.mitres) > 2)
        k.Fault(l.o, Fmt("reports a length of %.0f mm, its path is %.0f mm and its mitres %.0f",
                         reported, length, l.mitres));
}

// The units a linear article follows: a plinth the base and tall units, a cornice the wall and
// tall units, a pelmet the wall units.
bool Follows(LinearRole role, Band band) {
    switch (role) {
    case LinearRole::Plinth:
        return band == Band::Base || band == Band::Tall;
    case LinearRole::Cornice:
        return band == Band::Wall || band == Band::Tall;
    case LinearRole::Pelmet:
        return band == Band::Wall;
    default:
        return false;
    }
}

// What a linear article goes with along its path: the heights of the units (or pieces) it runs
// along, and how many of its segments stray from them, run between two of them or slant to
// them.
struct LINEARCOURSE {
    std::vector<int32_t> tops = {}, bottoms = {};
    int sandwiched = 0, astray = 0, slanted = 0;
};

// An edge strip runs along a piece's edge: the piece on one side of each segment, not both,
// within 20 mm. Plinths, cornices and pelmets follow the outside of their units (within 40 mm),
// square to the nearest of them to the millimetre: a slanted piece took a corner from
// elsewhere; a unit beside the piece's side hides it only when it reaches its height.
LINEARCOURSE FollowLinear(const KITCHEN& k, const LINEAR& l) {
    LINEARCOURSE c;
    const POINT3D* path = l.path;
    for (int i = 1; i < l.n; ++i) {
        const P a{double(path[i - 1].x), double(path[i - 1].y)};
        const P b{double(path[i].x), double(path[i].y)};
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1) continue;
        const P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const P side{-(b.y - a.y) / len * 12, (b.x - a.x) / len * 12};
        const P left{m.x + side.x, m.y + side.y}, right{m.x - side.x, m.y - side.y};
        if (l.role == LinearRole::EdgeStrip) {
            // A piece on one side, none on the other, somewhere along it: at its middle, or a
            // quarter from either end where two pieces meet end to end at its middle (the
            // seam of two rows' tops meeting across the gap between them).
            bool along = false;
            for (const double t : {0.5, 0.25, 0.75}) {
                const P q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                const P ql{q.x + side.x, q.y + side.y}, qr{q.x - side.x, q.y - side.y};
                int inL = 0, inR = 0;
                for (const Polygon& w : k.outlines)
                    inL += geom::RingHolds(w, ql), inR += geom::RingHolds(w, qr);
                along = along || (inL > 0) != (inR > 0);
            }
            if (!along) ++c.astray;
            for (size_t p = 0; p < k.outlines.size(); ++p)
                if (Distance(k.outlines[p], m) <= 20) {
                    int32_t t = 0, bt = 0;
                    k.s->GetObjectTopBottom(k.pieces[p], &t, &bt);
                    c.tops.push_back(t), c.bottoms.push_back(bt);
                }
            continue;
        }
        bool inL = false, inR = false, near = false;
        double nearest = 1e18, across = 0;
        for (const Unit& u : k.units) {
            const Band band = BandOf(u);
            if (!Follows(l.role, band)) continue;
            if (u.bottom <= l.top + kTolerance && u.top >= l.bottom - kTolerance) {
                inL = inL || geom::RingHolds(u.footprint, left);
                inR = inR || geom::RingHolds(u.footprint, right);
            }
            if (const double d = Distance(u.footprint, m); d <= 40) {
                near = true;
                c.tops.push_back(u.top), c.bottoms.push_back(u.bottom);
                if (d < nearest) {
                    // How far the segment strays from the unit's axes over its length.
                    const double cs = std::cos(u.o->angle), sn = std::sin(u.o->angle);
                    const double along = (b.x - a.x) * cs + (b.y - a.y) * sn;
                    const double aside = -(b.x - a.x) * sn + (b.y - a.y) * cs;
                    nearest = d;
                    across = std::min(std::abs(along), std::abs(aside));
                }
            }
        }
        if (!near) ++c.astray;
        if (near && across > 1.5) ++c.slanted;
        if (inL && inR) ++c.sandwiched;
    }
    return c;
}

// Its course: no segment astray of what it goes with, none between two units, none slanted.
void CheckLinearCourse(KITCHEN& k, const LINEAR& l, const LINEARCOURSE& c) {
    if (c.astray)
        k.Fault(l.o,
                Fmt("%.0f of its %.0f segments astray of what it goes with", c.astray, l.n - 1));
    if (c.sandwiched) k.Fault(l.o, Fmt("%.0f of its segments run between two units", c.sandwiched));
    if (c.slanted)
        k.Fault(l.o, Fmt("%.0f of its segments run slanted to the units they follow", c.slanted));
}

// Its heights by what it is for, against what it goes with: a plinth from the floor to the
// carcasses, a pelmet under the wall units, a cornice on the units' top, an edge strip along
// the worktop's edge.
void CheckLinearHeight(KITCHEN& k, const LINEAR& l, const LINEARCOURSE& c) {
    if (c.tops.empty()) return;
    const int32_t lowestBottom = *std::min_element(c.bottoms.begin(), c.bottoms.end());
    const int32_t highestTop = *std::max_element(c.tops.begin(), c.tops.end());
    const int32_t top = l.top, bottom = l.bottom;
    switch (l.role) {
    case LinearRole::Plinth:
        if (bottom != 0 || std::abs(top - lowestBottom) > kTolerance)
            k.Fault(l.o, Fmt("plinth at %.0f..%.0f, not from the floor to the carcasses' %.0f",
                             bottom, top, lowestBottom));
        break;
    case LinearRole::Pelmet:
        if (std::abs(top - lowestBottom) > kTolerance)
            k.Fault(l.o, Fmt("pelmet at %.0f..%.0f, not under the wall units' %.0f", bottom, top,
                             lowestBottom));
        break;
    case LinearRole::Cornice:
        if (std::abs(bottom - highestTop) > kTolerance)
            k.Fault(l.o, Fmt("cornice at %.0f..%.0f, not on the units' top %.0f", bottom, top,
                             highestTop));
        break;
    case LinearRole::EdgeStrip:
        if (std::abs(top - highestTop) > kTolerance || std::abs(bottom - lowestBottom) > kTolerance)
            k.Fault(l.o, Fmt("edge strip at %.0f..%.0f, not along the worktop's edge %.0f..%.0f",
                             bottom, top, lowestBottom, highestTop));
        break;
    default:
        break;
    }
}

// Each linear article: drawn where it stands, as long as it reports, along what it goes with
// and at its height.
void CheckLinear(KITCHEN& k, int r) {
    LINEAR l = ReadLinear(k, r);
    CheckLinearDrawn(k, l);
    TakeLinearPath(k, &l);
    if (l.n < 2) {
        k.Fault(l.o, "a linear piece without its path");
        return;
    }
    CheckLinearLength(k, l);
    const LINEARCOURSE course = FollowLinear(k, l);
    CheckLinearCourse(k, l, course);
    CheckLinearHeight(k, l, course);
}

} // namespace

std::vector<std::string> CheckWorktopsApart(SCENE* s) {
    const Options options;
    KITCHEN k{.s = s, .options = options};
    if (!BuiltAsFirstShown(s)) k.faults.push_back("the scene's objects: not built");
    SortObjects(k);
    TakeWorktops(k);
    CheckPiecesApart(k);
    return k.faults;
}

std::vector<std::string> Check(SCENE* s, const Options& options) {
    KITCHEN k{.s = s, .options = options};
    if (!BuiltAsFirstShown(s)) k.faults.push_back("the scene's objects: not built");
    SortObjects(k);
    // The units and what is set into them.
    CheckInsideTheRoom(k);
    CheckNoTwoInOnePlace(k);
    CheckNothingHiddenInside(k);
    CheckAgainstTheirWalls(k);
    // The worktops over the base units, and what is set into them.
    TakeWorktops(k);
    CheckBaseUnitsCovered(k);
    if (!k.pieces.empty()) {
        CheckWorktopPieces(k);
        CheckSetInArticles(k);
    }
    CheckEdgeStrips(k);
    // The linear articles.
    for (int r : k.linears)
        CheckLinear(k, r);
    return k.faults;
}

namespace {

// A worktop piece against the wall, in that wall's elevation (its entries' rectangle `seen`,
// the picture `rgb`): whole, as long as it runs along the wall, drawn all along at its
// mid-height, and the edge strip along its front drawn with it, on its body's heights and
// within its length.
void CheckPieceInElevation(SCENE* s, const Unit& piece, const RECT2D& seen,
                           const std::vector<uint32_t>& rgb, int width, int height,
                           const std::vector<int>& strips, const std::string& wall,
                           std::vector<std::string>* faults) {
    const std::string name = Name(piece.o);
    // Along the wall: the direction of the piece's back.
    const P b0 = piece.footprint[0], b1 = piece.footprint[1];
    const double len = std::hypot(b1.x - b0.x, b1.y - b0.y);
    if (len < 1) return;
    const P u{(b1.x - b0.x) / len, (b1.y - b0.y) / len};
    const Polygon outline = PieceOutline(s, piece.rank);
    double lo = 1e18, hi = -1e18;
    for (const P& p : outline) {
        const double t = p.x * u.x + p.y * u.y;
        lo = std::min(lo, t), hi = std::max(hi, t);
    }
    if (std::abs((seen.xmax - seen.xmin) - (hi - lo)) > 3)
        faults->push_back(name + Fmt(": shows %.0f mm of its %.0f mm along the wall in ",
                                     seen.xmax - seen.xmin, hi - lo) + wall);
    // Drawn all along its length at its mid-height.
    // The elevation's y runs with the altitude, from the altitude its origin stands at.
    const POINT2D origin{0, 0};
    POINT3D base{};
    s->store3D.elevation.ElevationPoint2DToPoint3D(1, &origin, &base);
    const POINT2D midRow[1] = {{0, (piece.top + piece.bottom) / 2 - base.z}};
    int drawn = 0, n = 0;
    for (int32_t x = seen.xmin + 2; x <= seen.xmax - 2; x += 5) {
        const POINT2D at{x, midRow[0].y};
        POINT2D px{};
        orvex::Point2DToPixel(s, width, height, 0, 0, &at, &px);
        if (px.x < 0 || px.y < 0 || px.x >= width || px.y >= height) continue;
        ++n;
        drawn += rgb[size_t(px.y) * size_t(width) + size_t(px.x)] != 0xFFFFFF;
    }
    if (n > 0 && drawn < n * 9 / 10)
        faults->push_back(name + Fmt(": drawn along %.0f%% of its length in ", 100.0 * drawn / n) +
                          wall);
    // Its front strip: the strip sides along the piece's edges that run with the wall, on
    // the room's side of the piece.
    const P mid{(b0.x + b1.x) / 2, (b0.y + b1.y) / 2};
    for (int r : strips)
        for (const auto& [a, b] : Sides(s, r)) {
            const double sl = std::hypot(b.x - a.x, b.y - a.y);
            if (sl < 1 || std::abs((b.x - a.x) * u.y - (b.y - a.y) * u.x) > 0.01 * sl) continue;
            if (Distance(outline, a) > 3 || Distance(outline, b) > 3) continue;
            const P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (std::abs((m.x - mid.x) * u.y - (m.y - mid.y) * u.x) < 100) continue; // its back
            const std::string strip = Name(s->UseObject(r)) + " along " + name;
            RECT2D rs{};
            if (s->store3D.GetEntries3DRect2D(r, 1, &rs, 0, 1) != 1 || rs.xmax <= rs.xmin) {
                faults->push_back(strip + ": not in " + wall);
                continue;
            }
            const POINT2D corners[2] = {{rs.xmin, rs.ymin}, {rs.xmax, rs.ymax}};
            POINT3D z[2]{};
            s->store3D.elevation.ElevationPoint2DToPoint3D(2, corners, z);
            const int32_t low = std::min(+z[0].z, +z[1].z), high = std::max(+z[0].z, +z[1].z);
            if (std::abs(low - piece.bottom) > 2 || std::abs(high - piece.top) > 2)
                faults->push_back(strip + Fmt(": shows at %.0f..%.0f, its worktop at %.0f..%.0f in ",
                                              low, high, piece.bottom, piece.top) +
                                  wall);
            if (rs.xmin < seen.xmin - 3 || rs.xmax > seen.xmax + 3)
                faults->push_back(strip + ": drawn beyond its worktop's body in " + wall);
        }
}

} // namespace

bool FrameElevation(SCENE* s, int wall, int depth) {
    s->elevationWidth = depth;
    if (wall < 0 || orvex::SetElevationViewFromObject(s, wall, 0) != 1) return false;
    // In elevation mode first: the elevation's objects are measured in the mode that projects
    // them (in plan the 3D store answers for another projection, and the first wall came out
    // framed on a far larger rectangle than the next ones).
    orvex::SetViewMode(s, 1);
    RECT2D all{};
    orvex::GetZoomRect2D(s, &all, 1, 0x04);
    const int32_t mx = (all.xmax - all.xmin) / 16, my = (all.ymax - all.ymin) / 16;
    const RECT2D framed{all.xmin - mx, all.ymin - my, all.xmax + mx, all.ymax + my};
    orvex::SetZoomRect2D(s, &framed, 1);
    return true;
}

std::vector<std::string> CheckElevations(SCENE* s, const Options& options) {
    std::vector<std::string> faults;
    struct Wall {
        int rank;
        Polygon outline;
    };
    std::vector<Wall> walls;
    std::vector<Unit> units;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!Live(o) || o->parent >= 0) continue;
        if (o->kind == OBJTYPE_WALL) walls.push_back({r, Footprint(o)});
        // The units, and the worktop pieces laid along the wall with them.
        const bool piece = o->kind == OBJTYPE_PLANARTICLE;
        if (!(o->state & kObjCatalogued) ||
            !(piece || (o->kind == OBJTYPE_STANDARD && o->IsCrashable())))
            continue;
        Unit u{r, o, Footprint(o), 0, 0};
        s->GetObjectTopBottom(r, &u.top, &u.bottom);
        if (u.top > 0) units.push_back(u);
    }
    std::vector<int> strips;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (Live(o) && o->parent < 0 && (o->state & kObjCatalogued) && o->kind == OBJTYPE_LINEAR &&
            RoleOf(o, options) == LinearRole::EdgeStrip)
            strips.push_back(r);
    }
    if (!BuiltAsFirstShown(s)) faults.push_back("the scene's objects: not built");
    const int viewMode = s->viewMode;
    constexpr int kWidth = 480, kHeight = 360;
    constexpr uint32_t kWhite = 0xFFFFFF;
    for (const Wall& w : walls) {
        std::vector<const Unit*> against;
        for (const Unit& u : units)
            if (BackOff(u.footprint, w.outline, options.againstWall) >= 0) against.push_back(&u);
        if (against.empty()) continue;
        const std::string wall = "the elevation of wall #" + std::to_string(s->UseObject(w.rank)->id);
        // Framed as a designer zooms on it: everything in the view with a margin all round.
        if (!FrameElevation(s, w.rank, 1000)) {
            faults.push_back(wall + ": none made");
            continue;
        }
        const HBITMAP image =
            orvex::CreateViewDibSection(s, 2, kWidth, kHeight, kWhite, 0, 0, 0, 0, 0.0, nullptr);
        const std::vector<uint32_t> rgb = drawtest::OfSection(image).rgb;
        if (image) DIBSECTION_Destroy(image);
        if (rgb.empty()) {
            faults.push_back(wall + ": not drawn");
            continue;
        }
        // Its pixels map to the scene in elevation mode.
        for (const Unit* u : against) {
            const std::string missing = Name(u->o) + ": not in " + wall;
            RECT2D r{};
            if (s->store3D.GetEntries3DRect2D(u->rank, 1, &r, 0, 1) != 1 || r.xmax <= r.xmin) {
                faults.push_back(missing);
                continue;
            }
            const POINT2D corners[2] = {{r.xmin, r.ymin}, {r.xmax, r.ymax}};
            POINT3D seen[2]{};
            s->store3D.elevation.ElevationPoint2DToPoint3D(2, corners, seen);
            const int32_t low = std::min(+seen[0].z, +seen[1].z);
            const int32_t high = std::max(+seen[0].z, +seen[1].z);
            // Its drawing may reach below its bottom (a base unit draws its own plinth part).
            BOX3D box{};
            const int32_t drawnBottom = s->store3D.GetEntries3DBox3D(u->rank, 1, &box) == 1
                                            ? std::min(+box.min.z, u->bottom)
                                            : u->bottom;
            if (std::abs(high - u->top) > 2 || std::abs(low - drawnBottom) > 2)
                faults.push_back(Name(u->o) + Fmt(": shows at %.0f..%.0f in its wall's elevation, "
                                                  "stands at %.0f..%.0f",
                                                  low, high, drawnBottom, u->top) + " (" + wall + ")");
            const POINT2D middle{(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2};
            POINT2D px{};
            orvex::Point2DToPixel(s, kWidth, kHeight, 0, 0, &middle, &px);
            if (px.x < 0 || px.y < 0 || px.x >= kWidth || px.y >= kHeight)
                faults.push_back(missing);
            else if (rgb[size_t(px.y) * kWidth + size_t(px.x)] == kWhite)
                faults.push_back(Name(u->o) + ": blank in " + wall);
            if (u->o->kind == OBJTYPE_PLANARTICLE)
                CheckPieceInElevation(s, *u, r, rgb, kWidth, kHeight, strips, wall, &faults);
        }
    }
    orvex::SetViewMode(s, viewMode);
    return faults;
}

namespace {

std::string ObjectKeyword(int32_t session, int32_t id, const char* keyword) {
    char text[256] = {};
    SO1000(session, id, keyword, text, sizeof text);
    return text;
}

std::string ObjectInfo(int32_t session, int32_t id, int info) {
    char text[256] = {};
    SO1002(session, id, info, text, sizeof text);
    return text;
}

// A number of the estimate's texts; NaN for a text that is none.
double Amount(const std::string& text) {
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return t.empty() || *end ? std::nan("") : v;
}

// The gross selling price, VAT included, to the cent, of an object of the scene.
double GrossPrice(SCENE* s, OBJECT* o) {
    double incl = std::nan("");
    if (!orvex::GetObjectPrice(s, o, 1.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &incl, 2, 0, 0))
        return std::nan("");
    return incl;
}

// What the catalogue asks for an object's article: a fresh article of its reference made from
// its catalogue, given its finishes, size and quantity, priced by the scene as a line of its
// own. NaN when the catalogue gives no such article.
double CataloguePrice(SCENE* s, const OBJECT* o) {
    char catalog[kObjectCatalogNameSize + 1] = {};
    o->GetCatalogName(catalog);
    const std::string reference(o->reference, strnlen(o->reference, sizeof o->reference));
    OBJECT fresh;
    std::memset(&fresh, 0, sizeof fresh);
    if (!fresh.InitFromReference(catalog, reference.c_str(),
                                 o->eltFlags & (ELEMF_LEFT | ELEMF_RIGHT), s->unitRank))
        return std::nan("");
    fresh.size = o->size;
    fresh.value = o->value; // the length laid, for an article priced by it
    fresh.model = o->model;
    fresh.generic = o->generic;
    fresh.quantity = o->quantity;
    std::memcpy(fresh.modelChoices, o->modelChoices, sizeof fresh.modelChoices);
    std::memcpy(fresh.blockChoices, o->blockChoices, sizeof fresh.blockChoices);
    if (!orvex::UpdateObjectPrice(s, &fresh, 1)) return std::nan("");
    return GrossPrice(s, &fresh);
}

} // namespace

std::vector<std::string> CheckEstimate(int32_t session, SCENE* scene) {
    std::vector<std::string> faults;
    // The scene's own price decimals: its amounts are kept to that many.
    const int decimals = std::clamp<int>(scene->priceDecimals, 0, 2);
    const double step = std::pow(10.0, -decimals);
    auto units = [&](double v) { return std::llround(v / step); };
    long long lines = 0;
    int count = 0;
    auto line = [&](int32_t id, int k, const std::string& what) {
        ++count;
        const double unit = Amount(ObjectKeyword(session, id, "@Object.SellingUnitPriceVATIncl(2)"));
        const double quantity = Amount(ObjectKeyword(session, id, "@Object.Quantity()"));
        const double total = Amount(ObjectKeyword(session, id, "@Object.SellingTotalPriceVATIncl(2)"));
        if (std::isnan(unit) || std::isnan(quantity) || std::isnan(total)) {
            faults.push_back(what + ": an estimate line without its unit price, quantity or total");
            return;
        }
        if (std::llabs(units(unit * quantity) - units(total)) > 0)
            faults.push_back(what + Fmt(": %.2f x %.2f is not the line's total %.2f", unit,
                                        quantity, total));
        // Its price is the catalogue's for its article (an article priced from its
        // constituents is priced by their lines).
        const int rank = scene->GetObjectRankFromId(id);
        OBJECT* o = rank >= 0 ? scene->UseObject(rank) : nullptr;
        if (o && (o->state & kObjCatalogued) && !(o->state & kObjPricedFromConstituents)) {
            const double own = GrossPrice(scene, o), listed = CataloguePrice(scene, o);
            if (std::isnan(listed))
                faults.push_back(what + " (" + Name(o) + "): its catalogue gives no price");
            else if (std::llround(own * 100) != std::llround(listed * 100))
                faults.push_back(what + " (" + Name(o) + Fmt("): priced %.2f, its catalogue's "
                                                             "price is %.2f",
                                                             own, listed));
        }
        lines += units(double(k) * total);
    };
    const int entries = SH1000(session, -1, 1);
    for (int u = 0; u < entries; ++u) {
        const int32_t id = SH1001(session, -1, 1, u);
        const int k = SH1002(session, -1, 1, u);
        const std::string what = "estimate entry " + std::to_string(id);
        if (ObjectKeyword(session, id, "@Object.SellingUnitPriceVATIncl(2)").empty()) continue;
        line(id, k, what);
        // Its options priced on lines of their own (component type 0, placed, valid).
        const int children = SO1014(session, id, 0);
        for (int c = 0; c < children; ++c) {
            const int32_t child = SO1015(session, id, c, 0);
            if (ObjectInfo(session, child, 33) != "0" || ObjectInfo(session, child, 59) != "1" ||
                ObjectInfo(session, child, 58) != "1" ||
                ObjectKeyword(session, child, "@Object.SellingUnitPriceVATIncl(2)").empty() ||
                ObjectKeyword(session, child, "@Object.Quantity()") == "0")
                continue;
            line(child, k, what + " option " + std::to_string(child));
        }
    }
    // The edge strips it lists are as long as the worktops' edges that face the room: a
    // strip's length is its side's and, at each mitre, the strip's own depth at most.
    if (const EdgeStrips strips = MeasureEdgeStrips(scene, Options{}); strips.any) {
        double listed = 0;
        int pieces = 0;
        for (int u = 0; u < entries; ++u) {
            const int32_t id = SH1001(session, -1, 1, u);
            const int rank = scene->GetObjectRankFromId(id);
            const OBJECT* o = rank >= 0 ? scene->UseObject(rank) : nullptr;
            if (!o || o->kind != OBJTYPE_LINEAR || RoleOf(o, Options{}) != LinearRole::EdgeStrip)
                continue;
            const int k = SH1002(session, -1, 1, u);
            listed += k * Amount(ObjectInfo(session, id, 36)) * 1000; // metres
            pieces += k;
        }
        if (!(std::abs(listed - strips.free) <= kStep + 4.0 * pieces))
            faults.push_back(Fmt("the estimate lists %.0f mm of edge strip over %.0f pieces, the "
                                 "worktops' edges facing the room are %.0f mm",
                                 listed, pieces, strips.free));
    }
    // A linear article is sold by the length laid: each of its pieces at one price per metre,
    // a short piece for its length rather than a whole bar.
    struct PerMetre {
        std::string reference;
        double price, length;
    };
    std::vector<PerMetre> linears;
    for (int u = 0; u < entries; ++u) {
        const int32_t id = SH1001(session, -1, 1, u);
        const int rank = scene->GetObjectRankFromId(id);
        OBJECT* o = rank >= 0 ? scene->UseObject(rank) : nullptr;
        if (!o || o->kind != OBJTYPE_LINEAR) continue;
        const double length = Amount(ObjectInfo(session, id, 36)) * 1000; // metres
        const double unit = Amount(ObjectKeyword(session, id, "@Object.SellingUnitPriceVATIncl(2)"));
        if (std::isnan(length) || std::isnan(unit) || length < 50) continue;
        const std::string reference = Name(o).substr(0, Name(o).find('#'));
        const auto first = std::find_if(linears.begin(), linears.end(), [&](const PerMetre& m) {
            return m.reference == reference;
        });
        // Each price is to the cent and each length shown to the millimetre.
        const double perMetre = unit / length * 1000;
        const double shorter =
            first == linears.end() ? length : std::min(length, first->length);
        if (first != linears.end() &&
            std::abs(perMetre - first->price / first->length * 1000) >
                (0.02 + perMetre * 0.002) * 1000 / shorter + 0.01)
            faults.push_back(reference + Fmt(": %.0f mm priced %.2f, %.0f mm priced %.2f: not "
                                             "by the length laid",
                                             length, unit, first->length, first->price));
        linears.push_back({reference, unit, length});
    }
    char text[256] = {};
    SS0001(session, "@Scene.TotalSellingPriceVATIncl(2)", text, sizeof text);
    const double total = Amount(text);
    if (std::isnan(total))
        faults.push_back(std::string("the scene's total is \"") + text + "\", no amount");
    // Kept to fewer decimals than the cent, each line's total is rounded to them while the
    // scene's keeps its cents: the two may part by half a step a line.
    else if (std::abs(double(lines) * step - total) >
             (decimals < 2 ? count * step / 2 : 0.0) + 1e-9)
        faults.push_back(Fmt("the lines add up to %.2f, the scene's total is %.2f",
                             double(lines) * step, total));
    return faults;
}

namespace {

// The units whose back may stand against a wall, and the walls, by order.
void UnitsAndWalls(SCENE* s, std::vector<Unit>* units, std::vector<std::pair<int32_t, Polygon>>* walls) {
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!Live(o) || o->parent >= 0) continue;
        if (o->kind == OBJTYPE_WALL) {
            const int32_t id = o->id;  // a packed field, read as a copy
            walls->push_back({id, Footprint(o)});
            continue;
        }
        if (!(o->state & kObjCatalogued) || o->kind != OBJTYPE_STANDARD || !o->IsCrashable())
            continue;
        Unit u{r, o, Footprint(o), 0, 0};
        s->GetObjectTopBottom(r, &u.top, &u.bottom);
        if (u.top > 0) units->push_back(u);
    }
}

// How far apart two footprints stand: 0 when they touch or overlap.
double Gap(const Polygon& a, const Polygon& b) {
    double best = 1e18;
    for (const P& p : a)
        best = std::min(best, Distance(b, p));
    for (const P& p : b)
        best = std::min(best, Distance(a, p));
    return best;
}

// Whether two units are of two legs (turned to one another) and touch: a corner of the kitchen.
bool MeetAtCorner(const Unit& a, const Unit& b) {
    return std::abs(std::sin(a.o->angle - b.o->angle)) > 0.1 &&
           Gap(a.footprint, b.footprint) <= kTolerance;
}

} // namespace

WallContacts TakeWallContacts(SCENE* s, const Options& options) {
    WallContacts out;
    std::vector<Unit> units;
    std::vector<std::pair<int32_t, Polygon>> walls;
    UnitsAndWalls(s, &units, &walls);
    for (const Unit& u : units)
        for (const auto& [order, w] : walls)
            if (BackOff(u.footprint, w, options.againstWall) >= 0)
                out.contacts.push_back({int32_t(u.o->id), order});
    for (size_t i = 0; i < units.size(); ++i)
        for (size_t j = i + 1; j < units.size(); ++j)
            if (MeetAtCorner(units[i], units[j]))
                out.meetings.push_back({int32_t(units[i].o->id), int32_t(units[j].o->id),
                                        double(units[j].o->pos.x) - units[i].o->pos.x,
                                        double(units[j].o->pos.y) - units[i].o->pos.y});
    return out;
}

std::vector<std::string> CheckWallContacts(SCENE* s, const WallContacts& before,
                                           const Options&) {
    std::vector<std::string> faults;
    std::vector<Unit> units;
    std::vector<std::pair<int32_t, Polygon>> walls;
    UnitsAndWalls(s, &units, &walls);
    for (const WallContacts::Contact& c : before.contacts) {
        const auto u = std::find_if(units.begin(), units.end(),
                                    [&](const Unit& x) { return x.o->id == c.unit; });
        const auto w = std::find_if(walls.begin(), walls.end(),
                                    [&](const auto& x) { return x.first == c.wall; });
        const std::string wall = "wall #" + std::to_string(c.wall);
        if (u == units.end() || w == walls.end()) {
            faults.push_back("unit #" + std::to_string(c.unit) + " or " + wall + " is gone");
            continue;
        }
        // Off the face: how far its back stands from it; in the wall: how deep its back lies.
        const P b0 = u->footprint[0], b1 = u->footprint[1];
        const P mid{(b0.x + b1.x) / 2, (b0.y + b1.y) / 2};
        const double off = std::max({Distance(w->second, b0), Distance(w->second, b1),
                                     Distance(w->second, mid)});
        const double in = std::max({geom::RingHolds(w->second, b0) ? Depth(w->second, b0) : 0.0,
                                    geom::RingHolds(w->second, b1) ? Depth(w->second, b1) : 0.0});
        if (off > kTolerance)
            faults.push_back(Name(u->o) + Fmt(": its back now stands %.0f mm off ", off) + wall +
                             ", which it stood against");
        if (in > kTolerance)
            faults.push_back(Name(u->o) + Fmt(": its back now lies %.0f mm in ", in) + wall);
    }
    auto unit = [&](int32_t id) {
        return std::find_if(units.begin(), units.end(), [&](const Unit& x) { return x.o->id == id; });
    };
    for (const WallContacts::Meeting& m : before.meetings) {
        const auto a = unit(m.unit), b = unit(m.other);
        if (a == units.end() || b == units.end()) {
            faults.push_back("unit #" + std::to_string(m.unit) + " or unit #" +
                             std::to_string(m.other) + ", which met at a corner, is gone");
            continue;
        }
        const double moved = std::hypot(double(b->o->pos.x) - a->o->pos.x - m.dx,
                                        double(b->o->pos.y) - a->o->pos.y - m.dy);
        if (!MeetAtCorner(*a, *b) || moved > kTolerance)
            faults.push_back(Name(a->o) + " and " + Name(b->o) +
                             Fmt(", which met at a corner, now stand %.0f mm apart, %.0f mm "
                                 "from where they met",
                                 Gap(a->footprint, b->footprint), moved));
    }
    return faults;
}

std::string Report(SCENE* scene, const Options& options) {
    std::vector<std::string> faults = Check(scene, options);
    for (const std::string& f : CheckElevations(scene, options))
        faults.push_back(f);
    std::string text;
    for (const std::string& f : faults)
        text += "  " + f + "\n";
    return text.empty() ? text : text + "the kitchen:\n" + Describe(scene);
}

} // namespace kitchencheck
