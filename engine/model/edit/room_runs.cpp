// The kitchen's runs against the room's walls. A room made wider or deeper moves its walls; the
// units a designer put against a wall stay against it, with what stands on them, is set into
// them, hangs over them or runs along them, and a run in a corner stays in it.
#include "engine/model/edit/room_runs.h"

#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/edit/auto_linear.h"
#include "engine/model/edit/deleted_trims.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvex {

namespace {

using P = POINT2DD;
using Outline = std::vector<P>;

// How near an object must come to another for the two to make one run, and to a wall's face to
// stand against it, in millimetres.
constexpr double kTouchMm = 5;
constexpr double kAgainstMm = 10;

double SegmentDistance(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0)
                              : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance between two outlines: 0 when they overlap.
double Distance(const Outline& a, const Outline& b) {
    if (a.empty() || b.empty()) return 1e18;
    if (geom::RingHolds(a, b[0]) || geom::RingHolds(b, a[0])) return 0;
    double best = 1e18;
    for (const Outline* one : {&a, &b}) {
        const Outline& other = one == &a ? b : a;
        for (const P& p : *one)
            for (size_t i = 0; i < other.size(); ++i)
                best = std::min(best, SegmentDistance(p, other[i], other[(i + 1) % other.size()]));
    }
    // Two outlines that cross without a corner of either inside the other.
    for (size_t i = 0; i < a.size() && best > 0; ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const P p = a[i], q = a[(i + 1) % a.size()], r = b[j], s = b[(j + 1) % b.size()];
            const double d1 = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            const double d2 = (q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x);
            const double d3 = (s.x - r.x) * (p.y - r.y) - (s.y - r.y) * (p.x - r.x);
            const double d4 = (s.x - r.x) * (q.y - r.y) - (s.y - r.y) * (q.x - r.x);
            if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0;
        }
    return best;
}

Outline FootprintOf(OBJECT* o) {
    POINT2D f[4];
    o->GetFootprint2D(f);
    Outline out;
    for (const POINT2D& p : f)
        out.push_back({double(p.x), double(p.y)});
    return out;
}

// The box of some points as an outline.
Outline BoxOf(const std::vector<P>& points) {
    if (points.empty()) return {};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const P& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Where an object lies in plan: a worktop piece by its plan drawing, a linear article by its
// path, anything else by its footprint.
Outline PlanOutlineOf(SCENE* s, int rank) {
    OBJECT* o = s->UseObject(rank);
    std::vector<P> points;
    int32_t n = 0;
    if (o->kind == OBJTYPE_LINEAR) {
        const POINT3D* path = s->UseObjectPath(rank, &n);
        // A mitred piece's path holds the points before and after its side, which it only takes
        // its cut angles from.
        const int skip = path && o->subKind <= 1 && n >= 4 ? 1 : 0;
        for (int i = skip; path && i < n - skip; ++i)
            points.push_back({double(path[i].x), double(path[i].y)});
    } else if (o->kind == OBJTYPE_PLANARTICLE) {
        const POINT2D* plan = s->UseObjectPlanPoints(rank, &n);
        for (int i = 0; plan && i < n; ++i)
            points.push_back({double(plan[i].x), double(plan[i].y)});
    }
    Outline box = BoxOf(points);
    return box.empty() ? FootprintOf(s->UseObject(rank)) : box;
}

// What a run is made of: the objects a designer put, not the walls, the openings they hold,
// the room's own objects (the floor, sized by the room) or the dimensions.
bool TakesPartInRuns(const OBJECT* o, const int32_t box[3], RoomShift shift) {
    if (!o || o->parent >= 0 || (o->state & kObjExcludedMask) || !(o->state & kObjCatalogued))
        return false;
    if (o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_LINEARDIMENSION || IsOpening(o)) return false;
    return !FollowsRoomBox(o, box, shift);
}

// A unit: what a designer puts against a wall by its back, standing above the floor (a floor
// lies under the whole room).
bool IsUnit(OBJECT* o) {
    if (o->kind != OBJTYPE_STANDARD || !o->IsCrashable()) return false;
    int32_t top = 0, bottom = 0;
    o->GetTopBottom(&top, &bottom);
    return top > 0;
}

// Whether a unit's back (its footprint's first side) lies along a wall's face: both its ends
// and its middle within `within` of the wall, its front farther off.
bool BackAgainst(const Outline& footprint, const Outline& wall, double within) {
    const P b0 = footprint[0], b1 = footprint[1];
    const P mid{(b0.x + b1.x) / 2, (b0.y + b1.y) / 2};
    const P front{(footprint[2].x + footprint[3].x) / 2, (footprint[2].y + footprint[3].y) / 2};
    const Outline one0{b0}, one1{b1}, oneMid{mid}, oneFront{front};
    const double far = std::max({Distance(wall, one0), Distance(wall, one1), Distance(wall, oneMid)});
    return far <= within && Distance(wall, oneFront) > far;
}

} // namespace

std::vector<LaidLinearKind> LaidLinearKinds(SCENE* s) {
    std::vector<LaidLinearKind> kinds;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!o || (o->state & kObjExcludedMask) || !(o->state & kObjCatalogued)) continue;
        // A worktop the designer put by hand is no piece of the laid ones, as laying them again
        // knows: only the pieces laid along the outlines are.
        if (o->kind != OBJTYPE_LINEAR &&
            (o->kind != OBJTYPE_PLANARTICLE || !(o->state & kObjAlongPath)))
            continue;
        LaidLinearKind kind{std::string(o->catalog, strnlen(o->catalog, sizeof o->catalog)),
                            std::string(o->reference, strnlen(o->reference, sizeof o->reference))};
        if (kind.catalog.empty() || kind.reference.empty()) continue;
        bool known = false;
        for (const LaidLinearKind& k : kinds)
            known = known || (k.catalog == kind.catalog && k.reference == kind.reference);
        if (!known) kinds.push_back(kind);
    }
    return kinds;
}

RoomRunsBefore CollectRoomRuns(SCENE* s) {
    RoomRunsBefore out;
    const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
    const RoomShift shift = FindRoomShift(s, box);
    // One millimetre in scene units.
    const double mm = s->mmPerUnit > 0 ? 1.0 / s->mmPerUnit : 1.0;
    std::vector<Outline> walls;
    struct Piece {
        int32_t order;
        Outline outline;
        bool unit;
        int backWall = -1; // index in walls
    };
    std::vector<Piece> pieces;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (o->kind == OBJTYPE_WALL && !(o->state & kObjExcludedMask)) {
            const Outline f = FootprintOf(o);
            double nx = f[3].x - f[0].x, ny = f[3].y - f[0].y;
            double len = std::hypot(nx, ny);
            if (len < 1e-9) {
                nx = -std::sin(o->angle), ny = std::cos(o->angle), len = 1;
            }
            out.walls.push_back({o->order, f[0].x, f[0].y, nx / len, ny / len});
            walls.push_back(f);
            continue;
        }
        if (!TakesPartInRuns(o, box, shift)) continue;
        pieces.push_back({o->order, PlanOutlineOf(s, r), IsUnit(o)});
    }
    out.linears = LaidLinearKinds(s);
    for (Piece& p : pieces)
        for (size_t w = 0; p.unit && p.backWall < 0 && w < walls.size(); ++w)
            if (BackAgainst(p.outline, walls[w], kAgainstMm * mm)) p.backWall = int(w);

    // The runs: units that touch one another with their backs against the same wall.
    const size_t n = pieces.size();
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto find = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<std::vector<char>> touch(n, std::vector<char>(n, 0));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (pieces[i].unit && pieces[j].unit &&
                Distance(pieces[i].outline, pieces[j].outline) <= kTouchMm * mm) {
                touch[i][j] = touch[j][i] = 1;
                if (pieces[i].backWall == pieces[j].backWall) parent[find(i)] = find(j);
            }
    std::vector<int> runOf(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (!pieces[i].unit) continue;
        const size_t root = find(i);
        if (runOf[root] < 0) {
            runOf[root] = int(out.runs.size());
            out.runs.emplace_back();
        }
        runOf[i] = runOf[root];
        RoomRun& run = out.runs[size_t(runOf[i])];
        run.objects.push_back(pieces[i].order);
        for (size_t w = 0; w < walls.size(); ++w)
            if (Distance(pieces[i].outline, walls[w]) <= kAgainstMm * mm &&
                std::find(run.walls.begin(), run.walls.end(), out.walls[w].order) == run.walls.end())
                run.walls.push_back(out.walls[w].order);
    }
    // The runs each run touches.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (touch[i][j] && runOf[i] != runOf[j]) {
                std::vector<int>& next = out.runs[size_t(runOf[i])].touching;
                if (std::find(next.begin(), next.end(), runOf[j]) == next.end())
                    next.push_back(runOf[j]);
            }
    // What is no unit (a worktop, what is set into it, a linear article) goes with the run of
    // the unit it lies on, else of what it touches that already goes with a run (an edge strip
    // with its worktop), the one nearest its middle.
    std::vector<P> middles(n, P{0, 0});
    for (size_t i = 0; i < n; ++i)
        for (const P& p : pieces[i].outline)
            middles[i].x += p.x / double(pieces[i].outline.size()),
                middles[i].y += p.y / double(pieces[i].outline.size());
    for (int pass = 0; pass < 4; ++pass) {
        bool assigned = false;
        for (size_t i = 0; i < n; ++i) {
            if (pieces[i].unit || runOf[i] >= 0) continue;
            double best = 1e18, bestMiddle = 1e18;
            int run = -1;
            for (size_t j = 0; j < n; ++j) {
                if (j == i || runOf[j] < 0 || (pass == 0 && !pieces[j].unit)) continue;
                const double d = Distance(pieces[j].outline, pieces[i].outline);
                if (d > kTouchMm * mm) continue;
                const double m = Distance(pieces[j].outline, Outline{middles[i]});
                // A unit carries what lies on it (its middle on the unit): an edge strip that
                // only touches another run's unit at its end goes with its worktop.
                if (pass == 0 && m > kTouchMm * mm) continue;
                if (d < best - 1e-9 || (d <= best + 1e-9 && m < bestMiddle))
                    best = d, bestMiddle = m, run = runOf[j];
            }
            if (run < 0) continue;
            runOf[i] = run;
            out.runs[size_t(run)].carried.push_back(pieces[i].order);
            assigned = true;
        }
        if (!assigned && pass > 0) break;
    }
    return out;
}

int MoveRoomRunsWithWalls(SCENE* s, const RoomRunsBefore& before, bool* apart) {
    if (apart) *apart = false;
    // The directions across the walls (parallel walls share one), and each wall's move across
    // it, along its direction.
    struct Direction {
        double nx, ny;
    };
    std::vector<Direction> directions;
    struct Moved {
        int32_t order;
        size_t direction;
        double across;
    };
    std::vector<Moved> moves;
    for (const RoomWallBefore& w : before.walls) {
        const OBJECT* o = s->UseObjectFromOrder(w.order);
        if (!o) continue;
        POINT2D f[4];
        const_cast<OBJECT*>(o)->GetFootprint2D(f);
        double across = (f[0].x - w.x) * w.nx + (f[0].y - w.y) * w.ny;
        size_t d = 0;
        for (; d < directions.size(); ++d) {
            const double dot = directions[d].nx * w.nx + directions[d].ny * w.ny;
            if (std::abs(std::abs(dot) - 1) > 1e-3) continue;
            if (dot < 0) across = -across;
            break;
        }
        if (d == directions.size()) directions.push_back({w.nx, w.ny});
        moves.push_back({w.order, d, across});
    }
    // Each run's move along each direction: the mean of the moves of the walls it touches in
    // that direction; where it touches none, the mean of the runs it touches that have one
    // (so that the leg of an L follows the other leg into its corner).
    const size_t nd = directions.size(), nr = before.runs.size();
    std::vector<std::vector<double>> move(nr, std::vector<double>(nd, 0));
    std::vector<std::vector<char>> known(nr, std::vector<char>(nd, 0));
    for (size_t r = 0; r < nr; ++r) {
        std::vector<double> sum(nd, 0);
        std::vector<int> count(nd, 0);
        for (int32_t order : before.runs[r].walls)
            for (const Moved& m : moves)
                if (m.order == order) sum[m.direction] += m.across, ++count[m.direction];
        for (size_t d = 0; d < nd; ++d)
            if (count[d]) move[r][d] = sum[d] / count[d], known[r][d] = 1;
    }
    for (size_t pass = 0; pass < nr; ++pass) {
        bool changed = false;
        std::vector<std::vector<char>> knownNow = known;
        std::vector<std::vector<double>> moveNow = move;
        for (size_t r = 0; r < nr; ++r)
            for (size_t d = 0; d < nd; ++d) {
                if (known[r][d]) continue;
                double sum = 0;
                int count = 0;
                for (int next : before.runs[r].touching)
                    if (known[size_t(next)][d]) sum += move[size_t(next)][d], ++count;
                if (!count) continue;
                moveNow[r][d] = sum / count;
                knownNow[r][d] = 1;
                changed = true;
            }
        known.swap(knownNow);
        move.swap(moveNow);
        if (!changed) break;
    }
    // A run that touches two walls of one direction which moved apart (the back run of a U from
    // wall to wall, the room made wider) cannot follow both as one: it parts, each of its
    // objects going with the nearer of those walls, so that both its ends stay against their
    // walls and its corners closed; the gap opens in its middle. Walls moved together leave it
    // no room to part: it takes the mean.
    auto partingWalls = [&](size_t r, size_t d) {
        std::vector<const RoomWallBefore*> walls;
        std::vector<double> across;
        for (int32_t order : before.runs[r].walls)
            for (size_t m = 0; m < moves.size(); ++m)
                if (moves[m].order == order && moves[m].direction == d) {
                    walls.push_back(&before.walls[m]);
                    across.push_back(moves[m].across);
                }
        if (walls.size() < 2) return std::vector<std::pair<const RoomWallBefore*, double>>{};
        // Where each wall stood along the direction, and whether the farthest two moved apart.
        const Direction dir = directions[d];
        size_t lo = 0, hi = 0;
        auto at = [&](size_t i) { return walls[i]->x * dir.nx + walls[i]->y * dir.ny; };
        for (size_t i = 1; i < walls.size(); ++i) {
            if (at(i) < at(lo)) lo = i;
            if (at(i) > at(hi)) hi = i;
        }
        if (!(across[hi] - across[lo] > 0.5)) return std::vector<std::pair<const RoomWallBefore*, double>>{};
        std::vector<std::pair<const RoomWallBefore*, double>> out;
        for (size_t i = 0; i < walls.size(); ++i)
            out.push_back({walls[i], across[i]});
        return out;
    };
    // Each object's move, then the objects moved by one move together.
    struct ObjectMove {
        int32_t order, x, y;
    };
    std::vector<ObjectMove> objectMoves;
    for (size_t r = 0; r < nr; ++r) {
        std::vector<std::vector<std::pair<const RoomWallBefore*, double>>> parting(nd);
        for (size_t d = 0; d < nd; ++d)
            parting[d] = partingWalls(r, d);
        for (const std::vector<int32_t>* list : {&before.runs[r].objects, &before.runs[r].carried})
            for (int32_t order : *list) {
                const int rank = s->GetObjectRankFromOrder(order);
                if (rank < 0) continue;
                P middle{0, 0};
                const Outline outline = PlanOutlineOf(s, rank);
                for (const P& p : outline)
                    middle.x += p.x / double(outline.size()), middle.y += p.y / double(outline.size());
                double dx = 0, dy = 0;
                for (size_t d = 0; d < nd; ++d) {
                    double by = move[r][d], nearest = 1e18;
                    for (const auto& [w, across] : parting[d]) {
                        const double off = std::abs((middle.x - w->x) * w->nx + (middle.y - w->y) * w->ny);
                        if (off < nearest) nearest = off, by = across;
                    }
                    dx += directions[d].nx * by, dy += directions[d].ny * by;
                }
                objectMoves.push_back({order, int32_t(std::lround(dx)), int32_t(std::lround(dy))});
            }
    }
    for (const ObjectMove& m : objectMoves)
        if (apart && (m.x != objectMoves.front().x || m.y != objectMoves.front().y)) *apart = true;
    int moved = 0;
    std::vector<char> done(objectMoves.size(), 0);
    for (size_t i = 0; i < objectMoves.size(); ++i) {
        if (done[i]) continue;
        const int32_t ix = objectMoves[i].x, iy = objectMoves[i].y;
        int marked = 0;
        for (size_t j = i; j < objectMoves.size(); ++j) {
            if (done[j] || objectMoves[j].x != ix || objectMoves[j].y != iy) continue;
            done[j] = 1;
            OBJECT* o = s->UseObjectFromOrder(objectMoves[j].order);
            if (!o || (ix == 0 && iy == 0)) continue;
            o->state |= kObjWorkMark;
            ++marked;
        }
        if (!marked) continue;
        const POINT3D source{0, 0, 0, 0};
        const POINT3D target{ix, iy, 0, 0};
        TransformSelection(s, kObjWorkMark, &source, 0, 0, 0, &target, 0, 0, 0);
        s->SelectAllObjects(kObjWorkMark, 0);
        ++moved;
    }
    return moved;
}

namespace {

// A piece laid along the outlines, where it lies and the finishes it has. The pieces of one
// article (its catalogue and block) are of one kind, whichever of its elements (lengths) each is.
struct LaidPiece {
    std::string catalog;
    int32_t block;
    int32_t id;
    Outline outline;
    P middle;
    std::string finishes; // its finish configuration, positions as text
    int32_t top = 0, bottom = 0;
    double angle = 0;
};

std::vector<LaidPiece> LaidPieces(SCENE* s) {
    std::vector<LaidPiece> pieces;
    std::vector<char> types(OBJECT::kConfigTextSize, 0), choices(OBJECT::kConfigTextSize, 0);
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!o || (o->state & kObjExcludedMask) || !(o->state & kObjCatalogued)) continue;
        if (o->kind != OBJTYPE_LINEAR &&
            (o->kind != OBJTYPE_PLANARTICLE || !(o->state & kObjAlongPath)))
            continue;
        types[0] = choices[0] = 0;
        o->GetFinishesConfigText(types.data(), choices.data(), OBJECT::kConfigTextSize);
        LaidPiece piece{std::string(o->catalog, strnlen(o->catalog, sizeof o->catalog)),
                        o->block,
                        o->id,
                        PlanOutlineOf(s, r),
                        {0, 0},
                        std::string(choices.data(), strnlen(choices.data(), choices.size()))};
        s->GetObjectTopBottom(r, &piece.top, &piece.bottom);
        piece.angle = o->angle;
        for (const P& p : piece.outline)
            piece.middle.x += p.x / double(piece.outline.size()),
                piece.middle.y += p.y / double(piece.outline.size());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace

int RelayLinearKinds(SCENE* s, const std::vector<LaidLinearKind>& kinds) {
    // The pieces laid now, with the finishes the designer gave them: laid again, the new pieces
    // take the finishes of the pieces they replace (the nearest of their kind), not the
    // catalogue's.
    const std::vector<LaidPiece> old = LaidPieces(s);
    int laid = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const LaidLinearKind& k : kinds)
            if (PlaceLinearObject(s, k.catalog.c_str(), k.reference.c_str(), nullptr, 0, 0) > 0 &&
                pass == 1)
                ++laid;
    for (const LaidPiece& piece : LaidPieces(s)) {
        // A piece that stands as it stood was not laid again.
        if (std::any_of(old.begin(), old.end(), [&](const LaidPiece& was) { return was.id == piece.id; }))
            continue;
        // Of the old pieces it meets, the one along the same line first (a run parted in its
        // middle: its new piece meets the leg's piece over the corner too), then the nearest.
        const LaidPiece* replaced = nullptr;
        double best = 1e18, bestMiddle = 1e18;
        bool bestAlong = false;
        for (const LaidPiece& was : old) {
            if (was.catalog != piece.catalog || was.block != piece.block) continue;
            const double d = Distance(was.outline, piece.outline);
            const double m = std::hypot(was.middle.x - piece.middle.x, was.middle.y - piece.middle.y);
            const bool along = std::abs(std::sin(was.angle - piece.angle)) < 1e-3;
            if (d < best - 1e-9 ||
                (d <= best + 1e-9 && (along > bestAlong || (along == bestAlong && m < bestMiddle))))
                best = d, bestMiddle = m, bestAlong = along, replaced = &was;
        }
        if (!replaced || replaced->finishes == piece.finishes || replaced->finishes.empty())
            continue;
        const int rank = s->GetObjectRankFromId(piece.id);
        if (rank >= 0) s->SetObjectFinishes(rank, replaced->finishes.c_str());
    }
    return laid;
}

} // namespace orvex

namespace orvex {

UnitPlaces PlacesOfUnits(SCENE* s, uint32_t mask) {
    UnitPlaces places;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!o || !(o->state & mask) || (o->state & kObjExcludedMask) || !IsUnit(o)) continue;
        std::array<POINT2D, 4> f{};
        o->GetFootprint2D(f.data());
        places.footprints.push_back(f);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        places.heights.emplace_back(bottom, top);
    }
    return places;
}

namespace {

// How two pieces lie: not alike, alike, or alike but for the points their paths hold before and
// after their side, which a mitred piece only takes its cuts' directions from (its neighbour
// made shorter or longer along the same line leaves the cuts as they were).
enum class Alike { No, Yes, ButItsNeighbours };

Alike LaidAlike(SCENE* s, int a, int b) {
    const OBJECT* x = s->UseObject(a);
    const OBJECT* y = s->UseObject(b);
    if (std::memcmp(x->catalog, y->catalog, sizeof x->catalog) ||
        std::memcmp(x->reference, y->reference, sizeof x->reference) || x->block != y->block ||
        x->element != y->element || x->kind != y->kind || x->subKind != y->subKind)
        return Alike::No;
    const POINT3D xp = x->pos, yp = y->pos, xs = x->size, ys = y->size;
    if (xp.x != yp.x || xp.y != yp.y || xp.z != yp.z || xs.x != ys.x || xs.y != ys.y ||
        xs.z != ys.z)
        return Alike::No;
    if (double(x->angle) != double(y->angle) || double(x->angleX) != double(y->angleX) ||
        double(x->angleY) != double(y->angleY) ||
        double(x->cutAngle[0]) != double(y->cutAngle[0]) ||
        double(x->cutAngle[1]) != double(y->cutAngle[1]) ||
        std::memcmp(x->ends, y->ends, sizeof x->ends) ||
        std::memcmp(x->frontCut, y->frontCut, sizeof x->frontCut))
        return Alike::No;
    int32_t nx = 0, ny = 0;
    const POINT3D* px = s->UseObjectPath(a, &nx);
    const POINT3D* py = s->UseObjectPath(b, &ny);
    if (nx != ny) return Alike::No;
    const int skip = x->kind == OBJTYPE_LINEAR && x->subKind <= 1 && nx >= 4 ? 1 : 0;
    auto same = [](const POINT3D& p, const POINT3D& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    for (int i = skip; i < nx - skip; ++i)
        if (!same(px[i], py[i])) return Alike::No;
    if (!skip) return Alike::Yes;
    // The outer points on the same lines from the side's ends, the same way.
    Alike alike = Alike::Yes;
    for (const auto& [outer, end] : {std::pair{0, 1}, std::pair{nx - 1, nx - 2}}) {
        if (same(px[outer], py[outer])) continue;
        const int64_t ax = int64_t(px[outer].x) - px[end].x, ay = int64_t(px[outer].y) - px[end].y;
        const int64_t bx = int64_t(py[outer].x) - py[end].x, by = int64_t(py[outer].y) - py[end].y;
        if (ax * by - ay * bx != 0 || ax * bx + ay * by <= 0 || px[outer].z != py[outer].z)
            return Alike::No;
        alike = Alike::ButItsNeighbours;
    }
    return alike;
}

// Takes out for good the objects of those ids (laid in this step: no step keeps them).
void RemoveForGood(SCENE* s, const std::vector<int32_t>& ids) {
    LIST ranks;
    ranks.Create(16, int(sizeof(int32_t)));
    for (int32_t id : ids) {
        const int32_t rank = s->GetObjectRankFromId(id);
        if (rank >= 0) ranks.AddItem(&rank);
    }
    if (ranks.count > 0) RemoveObjectsByRanks(s, &ranks);
    ranks.Destroy();
}

// The new pieces were numbered while the standing ones were set aside, so they share the
// standing ones' numbers: each class's new pieces follow its standing members instead, those
// kept first. Those about to go all take the one number after them: removing each closes its
// gap over no other piece about to go (distinct numbers would have every piece above the one
// removed handed out and renumbered, each removal, however many go), and what stands above
// them all (a deleted object still numbered) comes down by as many as before.
void NumberAfterTheStanding(SCENE* s, int firstNew, const std::vector<int32_t>& dropped) {
    auto classOf = [](const OBJECT* o) { return (o->state & kObjNumbered) ? -1 : int(o->kind); };
    std::map<int, int32_t> last;
    {
        // Only read: the standing objects are not handed out to the open step.
        const ObjectArray objects(s);
        for (int r = 0; r < firstNew && r < s->GetObjectNb(); ++r) {
            const OBJECT* o = objects[r];
            if (!o || (o->state & kObjExcludedMask)) continue;
            int32_t& top = last[classOf(o)];
            top = std::max(top, int32_t{o->number});
        }
    }
    const std::unordered_set<int32_t> going(dropped.begin(), dropped.end());
    for (const bool keptOnes : {true, false})
        for (int r = firstNew; r < s->GetObjectNb(); ++r) {
            OBJECT* o = s->UseObject(r);
            if (!o || (o->state & kObjExcludedMask)) continue;
            const int32_t id = o->id;
            const bool goes = going.count(id) != 0;
            if (goes == keptOnes) continue;
            int32_t& top = last[classOf(o)];
            o->number = goes ? top + 1 : ++top;
        }
}

} // namespace

namespace {

// What LaidAlike compares first (article, element, kind, place and size), hashed: two pieces
// that lie alike share it, so that a new piece is only compared with the old ones it may lie
// as, and matching all the pieces of a large scene costs what the pieces touch.
uint64_t LaidPlaceKey(const OBJECT* o) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001B3ull;
    };
    add(o->catalog, sizeof o->catalog);
    add(o->reference, sizeof o->reference);
    for (const int32_t v : {o->block, o->element, int32_t(o->kind), int32_t(o->subKind), o->pos.x,
                            o->pos.y, o->pos.z, o->size.x, o->size.y, o->size.z})
        add(&v, sizeof v);
    return h;
}

} // namespace

int KeepPiecesLaidAlike(SCENE* s, const std::vector<int32_t>& oldRanks, int firstNew) {
    std::vector<char> types(OBJECT::kConfigTextSize, 0), choices(OBJECT::kConfigTextSize, 0);
    auto finishes = [&](int rank) {
        types[0] = choices[0] = 0;
        s->UseObject(rank)->GetFinishesConfigText(types.data(), choices.data(),
                                                  OBJECT::kConfigTextSize);
        return std::string(types.data(), strnlen(types.data(), types.size())) + '|' +
               std::string(choices.data(), strnlen(choices.data(), choices.size()));
    };
    // A worktop's outline in plan holds its cut-outs and corners, which its place alone does
    // not tell.
    auto samePlanAndHeights = [&](int a, int b) {
        int32_t ta = 0, ba = 0, tb = 0, bb = 0;
        s->GetObjectTopBottom(a, &ta, &ba);
        s->GetObjectTopBottom(b, &tb, &bb);
        if (ta != tb || ba != bb) return false;
        int32_t na = 0, nb = 0;
        const POINT2D* pa = s->UseObjectPlanPoints(a, &na);
        std::vector<POINT2D> first(pa, pa ? pa + na : pa);
        const POINT2D* pb = s->UseObjectPlanPoints(b, &nb);
        if (na != nb || (na > 0 && !pb)) return false;
        for (int32_t i = 0; i < nb; ++i)
            if (first[size_t(i)].x != pb[i].x || first[size_t(i)].y != pb[i].y) return false;
        return true;
    };
    std::unordered_map<uint64_t, std::vector<size_t>> oldByPlace;
    for (size_t o = 0; o < oldRanks.size(); ++o)
        oldByPlace[LaidPlaceKey(s->UseObject(oldRanks[o]))].push_back(o);
    std::vector<char> oldKept(oldRanks.size(), 0);
    std::vector<int32_t> dropped;
    for (int r = firstNew; r < s->GetObjectNb(); ++r) {
        const OBJECT* fresh = s->UseObject(r);
        if (fresh->state & kObjDeleted) continue;
        const auto same = oldByPlace.find(LaidPlaceKey(fresh));
        if (same == oldByPlace.end()) continue;
        for (const size_t o : same->second) {
            if (oldKept[o] || LaidAlike(s, oldRanks[o], r) == Alike::No ||
                !samePlanAndHeights(oldRanks[o], r) || finishes(oldRanks[o]) != finishes(r))
                continue;
            oldKept[o] = 1;
            dropped.push_back(int32_t(fresh->id)); // a copy: the record is packed
            break;
        }
    }
    NumberAfterTheStanding(s, firstNew, dropped);
    // The old pieces no new one lies as go, kept for undo as a deletion keeps them.
    std::vector<int32_t> goes;
    for (size_t o = 0; o < oldRanks.size(); ++o)
        if (!oldKept[o]) goes.push_back(oldRanks[o]);
    std::sort(goes.begin(), goes.end());
    if (!goes.empty()) s->MarkObjectsDeleted(goes.data(), int(goes.size()));
    // The new pieces lying as old ones do were laid in this call: no step keeps them.
    RemoveForGood(s, dropped);
    return int(dropped.size());
}

int RelayLinearKindsLeft(SCENE* s, const UnitPlaces& gone) {
    if (gone.footprints.empty()) return 0;
    // Only the kinds still laid: a kind whose every piece the designer deleted stays away.
    const std::vector<LaidLinearKind> kinds = LaidLinearKinds(s);
    if (kinds.empty()) return 0;
    std::vector<Outline> units;
    for (const auto& f : gone.footprints) {
        Outline outline;
        for (const POINT2D& p : f)
            outline.push_back({double(p.x), double(p.y)});
        units.push_back(outline);
    }
    const double reach = s->MMToSceneUnit(100);
    const double touch = std::max<double>(s->MMToSceneUnit(kTouchMm), 1.0);
    ForgetStandingTrims(s);

    // The pieces standing are set aside while the kinds are laid again along the outlines as
    // they stand now, so that the new pieces neither follow nor join them; they are told
    // apart afterwards, piece by piece.
    const std::vector<LaidPiece> old = LaidPieces(s);
    std::vector<int> oldRanks;
    for (const LaidPiece& p : old)
        oldRanks.push_back(s->GetObjectRankFromId(p.id));
    auto setAside = [&](bool aside) {
        for (int rank : oldRanks) {
            if (rank < 0) continue;
            OBJECT* o = s->UseObject(rank);
            // Aside as a deleted object stands, holding its id's complement, so that no id
            // given to a new piece meanwhile is one of theirs.
            if (bool(o->state & kObjDeleted) == aside) continue;
            o->id = ~o->id;
            o->state = aside ? (o->state | kObjDeleted) : (o->state & ~kObjDeleted);
        }
    };
    setAside(true);
    // The new pieces are told by their ranks, after every standing object: once the id counter
    // is at the top, a new piece takes the lowest free id, below those standing.
    const int firstNew = s->GetObjectNb();
    // Each kind once more after all of them, so that a kind laid along another (an edge strip
    // along its worktop) follows it whatever order they were first laid in.
    std::vector<std::vector<int32_t>> laidIds(kinds.size());
    int laid = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (pass == 1) RemoveForGood(s, laidIds[k]);
            const int before = s->GetObjectNb();
            const int n =
                LayLinearObjectBesideOld(s, kinds[k].catalog.c_str(), kinds[k].reference.c_str());
            if (pass == 1 && n > 0) ++laid;
            laidIds[k].clear();
            for (int r = before; r < s->GetObjectNb(); ++r)
                laidIds[k].push_back(int32_t{s->UseObject(r)->id});
        }
    setAside(false);

    // A new piece that lies as an old one did is no change: the old one stays as it is, with
    // its id, and the new one goes.
    std::vector<LaidPiece> fresh;
    for (LaidPiece& p : LaidPieces(s))
        if (s->GetObjectRankFromId(p.id) >= firstNew) fresh.push_back(std::move(p));
    std::vector<char> oldAlike(old.size(), 0), freshAlike(fresh.size(), 0);
    for (size_t n = 0; n < fresh.size(); ++n) {
        const int nr = s->GetObjectRankFromId(fresh[n].id);
        for (size_t o = 0; o < old.size() && !freshAlike[n]; ++o) {
            if (oldAlike[o] || oldRanks[o] < 0) continue;
            if (LaidAlike(s, oldRanks[o], nr) == Alike::No) continue;
            // A piece alike but for its neighbours' points beyond its side keeps them: its
            // cuts are the same, and an undo of the step would not give them back.
            oldAlike[o] = freshAlike[n] = 1;
        }
    }
    // Of the pieces that changed, only those of the runs the units stood in: a piece within a
    // trim's reach of a unit gone, in plan and in height (a cornice over a wall unit stands in
    // the plan of the base unit under it, and that base unit gone carried no cornice), and the
    // changed pieces at its height that meet it. The pieces of other runs stay as they are,
    // whatever a laying of them would change.
    auto nearUnitGone = [&](const LaidPiece& piece) {
        for (size_t k = 0; k < units.size(); ++k) {
            if (k < gone.heights.size()) {
                const auto [bottom, top] = gone.heights[k];
                if (double(piece.bottom) > top + reach || double(piece.top) < bottom - reach)
                    continue;
            }
            if (Distance(units[k], piece.outline) <= reach) return true;
        }
        return false;
    };
    std::vector<const LaidPiece*> changed;
    for (size_t o = 0; o < old.size(); ++o)
        if (!oldAlike[o]) changed.push_back(&old[o]);
    for (size_t n = 0; n < fresh.size(); ++n)
        if (!freshAlike[n]) changed.push_back(&fresh[n]);
    std::vector<char> inRun(changed.size(), 0);
    for (size_t c = 0; c < changed.size(); ++c)
        inRun[c] = nearUnitGone(*changed[c]);
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t c = 0; c < changed.size(); ++c) {
            if (inRun[c]) continue;
            for (size_t d = 0; d < changed.size() && !inRun[c]; ++d)
                if (inRun[d] && changed[d]->bottom <= changed[c]->top + reach &&
                    changed[d]->top >= changed[c]->bottom - reach &&
                    Distance(changed[d]->outline, changed[c]->outline) <= touch)
                    inRun[c] = 1, grown = true;
        }
    }
    auto inRunOf = [&](const LaidPiece* p) {
        for (size_t c = 0; c < changed.size(); ++c)
            if (changed[c] == p) return inRun[c] != 0;
        return false;
    };

    // The new pieces kept take the finishes the designer gave the pieces they replace (the
    // nearest of their article, along the same line first), not the catalogue's.
    std::vector<int32_t> dropped;
    for (size_t n = 0; n < fresh.size(); ++n) {
        const LaidPiece& piece = fresh[n];
        if (freshAlike[n] || !inRunOf(&piece)) {
            dropped.push_back(piece.id);
            continue;
        }
        const LaidPiece* replaced = nullptr;
        double best = 1e18, bestMiddle = 1e18;
        bool bestAlong = false;
        for (const LaidPiece& was : old) {
            if (was.catalog != piece.catalog || was.block != piece.block) continue;
            const double d = Distance(was.outline, piece.outline);
            const double m =
                std::hypot(was.middle.x - piece.middle.x, was.middle.y - piece.middle.y);
            const bool along = std::abs(std::sin(was.angle - piece.angle)) < 1e-3;
            if (d < best - 1e-9 ||
                (d <= best + 1e-9 && (along > bestAlong || (along == bestAlong && m < bestMiddle))))
                best = d, bestMiddle = m, bestAlong = along, replaced = &was;
        }
        if (!replaced || replaced->finishes == piece.finishes || replaced->finishes.empty())
            continue;
        const int rank = s->GetObjectRankFromId(piece.id);
        if (rank >= 0) s->SetObjectFinishes(rank, replaced->finishes.c_str());
    }
    NumberAfterTheStanding(s, firstNew, dropped);
    // The old pieces of the runs that changed go, kept for undo as a deletion keeps them.
    std::vector<int32_t> goes;
    for (size_t o = 0; o < old.size(); ++o)
        if (!oldAlike[o] && oldRanks[o] >= 0 && inRunOf(&old[o])) goes.push_back(oldRanks[o]);
    std::sort(goes.begin(), goes.end());
    if (!goes.empty()) s->MarkObjectsDeleted(goes.data(), int(goes.size()));
    // The new pieces were laid and joined beside pieces lying as the old ones do: those they
    // joined and that go lie as the old ones they stand for, and the joints stay alike.
    RemoveForGood(s, dropped);
    return laid;
}

} // namespace orvex
