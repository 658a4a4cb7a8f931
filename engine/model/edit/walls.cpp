// Walls and wall-hosted objects: host walls, openings put on their walls, hosted objects and
// dimensions that follow a wall, opening lists and spans, chains of joined walls.
//
// A wall's first plan polygon has at least eight points: 0 and 1 at its start, 6 and 7 at its
// end; the line from point 1 (point 0 when the plan builder cuts the start as a mitre) to point 7
// is the reference line along which hosted objects are measured.
#include "engine/model/scene/walls.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/polybool.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/wall_cut.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using geom::kPi;
using geom::kTwoPi;
using geom::Round;

constexpr uint32_t kWallCandidateExcluded = 0x41A4000;
constexpr uint32_t kPendingConstituents = 0x2000;
constexpr uint32_t kUpdateHostedCotesFlag = 0x200;
constexpr uint32_t kDimensionInitialised = 0x200;
constexpr int kWallPlanPoints = 8;
// Intersection of two rings, the first ring only, rings closed.
constexpr int kIntersectFirstRing = kPolyIntersection | kPolyOneRing | kPolyCloseRings;

bool IsReversed(const OBJECT* o) {
    return (o->state & kObjReversed) != 0;
}

// An angle brought into [0, 2 pi).
double Normalised(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    if (a >= kTwoPi) a = 0;
    return a;
}

// A mitred end: its cut angle lies strictly between 0 and pi.
bool IsMitred(double angle) {
    return angle > 0 && angle < kPi;
}

double Distance(const POINT2D& a, const POINT2D& b) {
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The object's own length converted to another record's unit by their millimetres per unit.
int32_t ConvertLength(int32_t value, double fromMm, double toMm) {
    if (!(fromMm > 0) || !(toMm > 0)) return value;
    return Round(value * fromMm / toMm);
}

int RankInList(const SCENE* scene, const OBJECT* object) {
    const LIST* objects = scene->UseMember(kMemberObjects);
    return objects ? objects->RankFromItemPtr(object) : -1;
}

// The plan polygon of a wall with its eight reference points, or null.
const POINT2D* WallPolygon(const SCENE* scene, int rank, int32_t* count) {
    int32_t n = 0;
    const POINT2D* p = scene->UseObjectPlanPoints(rank, &n);
    if (!p || n < kWallPlanPoints) return nullptr;
    *count = n;
    return p;
}

// Whether the walk may step from wall `rank` to `next`: an existing other object whose own
// links name the wall back (links read from a file may not).
bool LeadsBack(const SCENE* scene, int rank, int next) {
    if (next < 0 || next == rank) return false;
    const OBJECT* a = scene->UseObject(rank);
    const OBJECT* b = scene->UseObject(next);
    if (!a || !b) return false;
    return b->neighbour[0] == a->order || b->neighbour[1] == a->order;
}

// The rank of the neighbour at an end when the link holds both ways, else -1.
int LinkedNeighbour(const SCENE* scene, int rank, int end) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || o->neighbour[end] < 0) return -1;
    const int next = scene->GetObjectRankFromOrder(o->neighbour[end]);
    return LeadsBack(scene, rank, next) ? next : -1;
}

// The wall's span touched by a footprint; `skip` (a rank, -1 none) is left out of the search.
void FreeSpan(const SCENE* scene, int wallRank, const POINT2D* footprint, int count, int skip,
              int32_t* start, int32_t* end) {
    const OBJECT* wall = scene->UseObject(wallRank);
    if (start) *start = 0;
    if (end) *end = wall ? wall->ObjectToSceneUnit(wall->size.x) : 0;
    if (!wall || !footprint || count <= 0) return;
    LIST openings;
    openings.Create(8, sizeof(WALLOPENING));
    orvex::GetWallOpenings(scene, wallRank, -1, &openings);
    for (int i = 0; i < openings.count; ++i) {
        const auto* op = static_cast<const WALLOPENING*>(openings.UseItem(i));
        if (op->rank == skip) continue;
        int32_t n = 0;
        const POINT2D* outline = scene->UseObjectPlanPoints(op->rank, &n);
        if (!outline || n <= 0) continue;
        if (POINT2D::Polygon_Interference(outline, n, footprint, count, 1)) {
            if (start) *start = op->distance + op->width;
            if (end) *end = op->distance;
            break;
        }
    }
    openings.Destroy();
}

// Guards the updates of hosted dimensions against links that lead round in a circle: a
// dimension hosting a dimension that hosts the first would otherwise update without end.
int g_hostedCotesDepth = 0;

struct DepthGuard {
    explicit DepthGuard(int& depth) : value(depth) { ++value; }
    ~DepthGuard() { --value; }
    int& value;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Host walls

namespace orvex {

int FindHostWall(SCENE* scene, OBJECT* object) {
    if (!object) return -1;
    const int self = RankInList(scene, object);
    const int32_t width = object->ObjectToSceneUnit(object->size.x);
    int32_t top = 0, bottom = 0;
    object->GetTopBottom(&top, &bottom);

    POINT2D footprint[4];
    object->GetFootprint2D(footprint);
    const double per = scene->mmPerUnit > 0 ? scene->mmPerUnit : 1.0;
    const double margin = IsOpening(object) ? 4.0 : 20.0 / per + 1.0;
    const int32_t half = geom::Trunc(margin) / 2;
    int32_t xmin = footprint[0].x, xmax = xmin, ymin = footprint[0].y, ymax = ymin;
    for (const POINT2D& p : footprint) {
        xmin = geom::Min(xmin, p.x);
        xmax = geom::Max(xmax, p.x);
        ymin = geom::Min(ymin, p.y);
        ymax = geom::Max(ymax, p.y);
    }
    for (POINT2D& p : footprint) {
        if (p.x == xmin)
            p.x -= half;
        else if (p.x == xmax)
            p.x += half;
        if (p.y == ymin)
            p.y -= half;
        else if (p.y == ymax)
            p.y += half;
    }

    int best = -1;
    double bestArea = 0;
    const int n = scene->GetObjectNb();
    for (int r = 0; r < n; ++r) {
        if (r == self) continue;
        const OBJECT* wall = scene->UseObject(r);
        if (!wall || wall->kind != OBJTYPE_WALL || (wall->state & kWallCandidateExcluded)) continue;
        int32_t wallTop = 0, wallBottom = 0;
        scene->GetObjectTopBottom(r, &wallTop, &wallBottom);
        if (wall->size.z < wall->wallHeight)
            wallTop +=
                wall->ObjectToSceneUnit(wall->wallHeight) - wall->ObjectToSceneUnit(wall->size.z);
        if (bottom < wallBottom || top > wallTop) continue;
        int32_t count = 0;
        const POINT2D* polygon = WallPolygon(scene, r, &count);
        if (!polygon) continue;
        if (Distance(polygon[0], polygon[7]) < width) continue;
        if (!POINT2D::Polygon_Interference(polygon, count, footprint, 4, 1)) continue;
        // The outline repeats points where an end is plain; the intersection takes it
        // without them.
        std::vector<POINT2D> ring;
        for (int i = 0; i < count; ++i)
            if (ring.empty() || polygon[i].x != ring.back().x || polygon[i].y != ring.back().y)
                ring.push_back(polygon[i]);
        while (ring.size() > 1 && ring.front().x == ring.back().x &&
               ring.front().y == ring.back().y)
            ring.pop_back();
        VLIST rings;
        rings.Create(4, sizeof(POINT2D), 16);
        POINT2D::Polygon_Boolean(ring.data(), int(ring.size()), footprint, 4, &rings,
                                 kIntersectFirstRing);
        int32_t ringCount = 0;
        const auto* first = static_cast<const POINT2D*>(rings.UseCluster(0, &ringCount));
        if (first && ringCount > 0) {
            const double area = POINT2D::Polygon_GetArea(first, ringCount, nullptr);
            if (area > 0 && area > bestArea) {
                bestArea = area;
                best = r;
            }
        }
        rings.Destroy();
    }
    return best;
}

int SetHostWall(SCENE* scene, OBJECT* object) {
    const int rank = FindHostWall(scene, object);
    if (rank >= 0) {
        object->host = scene->UseObject(rank)->order;
        orvex::TallyObjectChanged(scene, object);
    }
    return rank;
}

// ---------------------------------------------------------------------------------------
// Putting an object on its host wall

int PlaceObjectOnHostWall(SCENE* scene, OBJECT* object, int turn) {
    if (!object || object->host < 0) return 0;
    const int wallRank = scene->GetObjectRankFromOrder(object->host);
    const int self = RankInList(scene, object);
    if (wallRank < 0 || wallRank == self) return 0;
    int32_t count = 0;
    const POINT2D* P = WallPolygon(scene, wallRank, &count);
    if (!P) return 0;
    const OBJECT* wall = scene->UseObject(wallRank);
    const int32_t h = object->ObjectToSceneUnit(object->size.x) / 2;
    const bool mitred0 = IsMitred(wall->cutAngle[0]);
    const bool mitred1 = IsMitred(wall->cutAngle[1]);

    // Centre distance along the reference line, from its start: of points 0 and 1, the one the
    // plan builder left at the wall's start. The builder moves its corners by the cut as it
    // reads it (half a turn round the stored one), so that is point 0 where the builder's cut
    // is a mitre; read from the stored angle, a start joined to another wall began the line a
    // thickness off, and the plan's gap and the dimensions, which measure from the wall's
    // start, stood that far from the opening.
    const bool builderMitred0 = IsMitred(scene2d_detail::WallBuilderCut(wall->cutAngle[0]));
    const POINT2D S = builderMitred0 ? P[0] : P[1];
    int32_t centre[2];
    object->GetCenter2D(centre);
    const POINT2D c2{centre[0], centre[1]};
    int32_t c = Round(c2.Projection(&S, &P[7]));

    // Wanted distances left by the collision handling; the object's own outline is not an
    // obstacle to itself.
    if (object->setDistanceStart != -1 || object->setDistanceEnd != -1) {
        POINT2D footprint[4];
        object->GetFootprint2D(footprint);
        int32_t spanStart = 0, spanEnd = 0;
        FreeSpan(scene, wallRank, footprint, 4, self, &spanStart, &spanEnd);
        if (object->setDistanceStart != -1)
            c = spanStart + object->setDistanceStart + h;
        else
            c = spanEnd - object->setDistanceEnd - h;
    }

    // Held within the wall.
    const int32_t length = wall->ObjectToSceneUnit(wall->size.x);
    const int32_t m0 = mitred0 ? 0 : Round(Distance(P[0], P[1]));
    const int32_t m1 = mitred1 ? Round(Distance(P[7], P[6])) : 0;
    if (c - h < m0)
        c = h + m0;
    else if (c + h > length - m1)
        c = length - h - m1;

    // Facing.
    const double wallAngle = wall->angle;
    const double diff = Normalised(object->angle - wallAngle);
    int facing;
    if (diff <= kPi / 2 || diff > 3 * kPi / 2) {
        object->angle = wallAngle;
        facing = 1;
    } else {
        object->angle = Normalised(wallAngle + kPi);
        facing = 0;
    }
    const bool sameReversal = IsReversed(object) == IsReversed(wall);
    if (turn && ((sameReversal && facing == 0) || (!sameReversal && facing == 1))) {
        object->angle = Normalised(object->angle + kPi);
        facing = !facing;
    }

    // Put position.
    const int wallReversed = IsReversed(wall) ? 1 : 0;
    const int32_t thickness = wall->ObjectToSceneUnit(wall->size.y);
    const POINT2D local{facing == wallReversed ? c + h : c - h,
                        facing == (sameReversal ? 1 : 0) ? 0 : thickness};
    POINT2D put;
    PT219(&local, 1, &put, S.x, S.y, wallAngle + (wallReversed ? kPi : 0.0));
    object->pos.x = put.x;
    object->pos.y = put.y;

    if (IsOpening(object) && object->kind != OBJTYPE_RECESS)
        object->size.y = ConvertLength(wall->size.y, wall->mmPerUnit, object->mmPerUnit);

    object->flags3 |= kPendingConstituents;
    object->setDistanceStart = -1;
    object->setDistanceEnd = -1;
    object->hostDistance = c - h;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Following a changed host

int UpdateWallHostedObjects(SCENE* scene, int32_t rank) {
    const OBJECT* host = scene->UseObject(rank);
    if (!host) return 0;
    const int32_t hostOrder = host->order;
    const bool isWall = host->kind == OBJTYPE_WALL;
    scene->MarkHostedObjects(hostOrder, kObjTempMark, 1);

    int updated = 0;
    bool openingMoved = false;
    // Updates may add or remove constituents and so shift ranks: the mark travels with each
    // object, so the next one is looked for afresh each time.
    const int limit = scene->GetObjectNb() + 1;
    for (int step = 0; step < limit; ++step) {
        int r = 0;
        const int n = scene->GetObjectNb();
        while (r < n && !(scene->UseObject(r)->state & kObjTempMark))
            ++r;
        if (r == n) break;
        OBJECT* o = scene->UseObject(r);
        o->state &= ~kObjTempMark;
        if (IsOpening(o) && o->host >= 0) {
            const POINT3D before = o->pos;
            PlaceObjectOnHostWall(scene, o, 0);
            if (o->pos.x != before.x || o->pos.y != before.y) openingMoved = true;
            orvex::UpdateObject(scene, r, 0);
            ++updated;
        } else if (o->kind == OBJTYPE_LINEARDIMENSION) {
            orvex::UpdateObject(scene, r, 0);
            ++updated;
        }
    }
    // Whatever a failed update left marked is cleared.
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        scene->UseObject(r)->state &= ~kObjTempMark;

    const int hostRank = scene->GetObjectRankFromOrder(hostOrder);
    if (hostRank < 0) return updated;
    if (openingMoved) orvex::UpdateObject(scene, hostRank, 0);
    if (isWall) UpdateHostedCotes(scene, hostOrder, 0);
    return updated;
}

int UpdateHostedCotes(SCENE* scene, int32_t hostOrder, int32_t depthChange) {
    if (scene->GetObjectRankFromOrder(hostOrder) < 0) return 0;
    if (g_hostedCotesDepth > scene->GetObjectNb()) return 0;
    DepthGuard guard(g_hostedCotesDepth);

    // The dimensions are listed first by id, in rank order: updates may shift ranks. The
    // tally's index of what hangs on what names the candidates; without it every object is
    // looked at.
    std::vector<int32_t> ids;
    const orvex::ObjectArray objects(scene);
    auto take = [&](int r) {
        const OBJECT* o = objects[r];
        if (o->kind == OBJTYPE_LINEARDIMENSION && o->host == hostOrder && o->order != hostOrder)
            ids.push_back(int32_t{o->id});
    };
    std::vector<int32_t> hanging;
    if (orvex::TallyObjectsHangingOn(scene, hostOrder, &hanging)) {
        std::sort(hanging.begin(), hanging.end());
        for (const int32_t r : hanging)
            take(r);
    } else {
        for (int r = 0; r < scene->GetObjectNb(); ++r)
            take(r);
    }
    for (const int32_t id : ids) {
        int r = scene->GetObjectRankFromId(id);
        if (r < 0) continue;
        OBJECT* dim = scene->UseObject(r);
        if (dim->size.z != 0) {
            orvex::UpdateObject(scene, r, kUpdateHostedCotesFlag);
            continue;
        }
        if (depthChange != 0) {
            dim->size.y += depthChange;
            orvex::UpdateObject(scene, r, 0);
            r = scene->GetObjectRankFromId(id);
            if (r < 0) continue;
            dim = scene->UseObject(r);
        }
        dim->state |= kDimensionInitialised;
        const int hostRank = scene->GetObjectRankFromOrder(hostOrder);
        OBJECT* host = scene->UseObject(hostRank);
        if (!host) break;
        if (dim->value == 0) {
            dim->adjust[0] = 0;
            dim->adjust[1] = 0;
            dim->adjust[2] = 1;
            if (host->kind == OBJTYPE_WALL) {
                dim->value = 3;
                dim->userRef[1] = char(255);
            } else {
                double scale = 1, offset = 0;
                scene->GetHostScaleAndOffset(host, &scale, &offset);
                dim->value = scale;
                dim->userRef[1] = 0;
            }
        }
        UpdateObjectAutomaticDimensions(scene, hostRank, int(dim->value), 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Openings and spans

int GetWallOpenings(const SCENE* scene, int32_t wallRank, char kind, LIST* out) {
    const OBJECT* wall = scene->UseObject(wallRank);
    if (!out || out->itemSize != int(sizeof(WALLOPENING))) return 0;
    if (!wall) return 1;
    const int first = out->count;
    const double per = scene->mmPerUnit > 0 ? scene->mmPerUnit : 1.0;
    // Only read: handing each object out for a change would have the open undo step keep all
    // of them. The openings hang on the wall: the tally names the few objects that do, where it
    // can, so that rebuilding a wall does not cost a look at every object of the scene.
    const orvex::ObjectArray objects(scene);
    std::vector<int32_t> ranks;
    if (orvex::TallyObjectsHangingOn(scene, wall->order, &ranks)) {
        std::sort(ranks.begin(), ranks.end());
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    } else {
        ranks.resize(size_t(std::max(scene->GetObjectNb(), 0)));
        for (size_t r = 0; r < ranks.size(); ++r)
            ranks[r] = int32_t(r);
    }
    for (const int32_t r : ranks) {
        const OBJECT* o = objects[r];
        if (!o) continue;
        if (o->host != wall->order || r == wallRank || (o->state & kObjDeleted) || !IsOpening(o))
            continue;
        if (kind != -1 && o->kind != kind) continue;
        WALLOPENING op{};
        op.rank = r;
        op.distance = o->hostDistance;
        op.width = o->mmPerUnit > 0 ? Round(o->size.x * o->mmPerUnit / per)
                                    : o->ObjectToSceneUnit(o->size.x);
        op.kind = o->kind;
        const bool sameAngle = AG4(o->angle, wall->angle, kPi / 180) != 0;
        const bool sameReversal = IsReversed(o) == IsReversed(wall);
        op.side = sameAngle != sameReversal ? 1 : 0;
        for (auto& run : op.runs)
            run = {-1, 0, 0};
        if (!out->AddItem(&op)) return 0;
    }
    auto* items = static_cast<WALLOPENING*>(out->UseItems());
    if (items && out->count - first > 1)
        std::stable_sort(
            items + first, items + out->count,
            [](const WALLOPENING& a, const WALLOPENING& b) { return a.distance < b.distance; });
    return 1;
}

int GetWallOpeningSpans(const SCENE* scene, int32_t wallRank, LIST* out) {
    const OBJECT* wall = scene->UseObject(wallRank);
    if (!out || out->itemSize != int(sizeof(int32_t))) return 0;
    if (!wall) return 1;
    LIST openings;
    openings.Create(8, sizeof(WALLOPENING));
    if (!GetWallOpenings(scene, wallRank, -1, &openings)) {
        openings.Destroy();
        return 0;
    }
    const int first = out->count;
    int ok = 1;
    for (int i = 0; ok && i < openings.count; ++i) {
        const auto* op = static_cast<const WALLOPENING*>(openings.UseItem(i));
        if (op->distance < 0) continue;
        const int32_t edges[2] = {op->distance, op->distance + op->width};
        ok = out->AddItems(edges, 2);
    }
    openings.Destroy();
    if (!ok) return 0;
    const int32_t length = wall->ObjectToSceneUnit(wall->size.x);
    if (!out->AddItem(&length)) return 0;
    auto* v = static_cast<int32_t*>(out->UseItems()) + first;
    const int n = out->count - first;
    std::sort(v, v + n);
    for (int i = n - 1; i >= 1; --i)
        v[i] -= v[i - 1];
    return 1;
}

void GetWallFreeSpan(const SCENE* scene, int32_t wallRank, const POINT2D* footprint, int count,
                     int32_t* start, int32_t* end) {
    FreeSpan(scene, wallRank, footprint, count, -1, start, end);
}

// ---------------------------------------------------------------------------------------
// Chains of joined walls

OBJECT* UseJoinedWall(const SCENE* scene, int32_t rank, int end) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || end < 0 || end > 1 || o->neighbour[end] < 0) return nullptr;
    return scene->UseObjectFromOrder(o->neighbour[end]);
}

int GetNextJoinedWall(const SCENE* scene, int32_t rank, int32_t cameFrom, int32_t* out) {
    if (out) *out = -1;
    for (int end = 0; end < 2; ++end) {
        const int next = LinkedNeighbour(scene, rank, end);
        if (next >= 0 && next != cameFrom) {
            if (out) *out = next;
            return 1;
        }
    }
    return 0;
}

int32_t GetWallChainStart(const SCENE* scene, int32_t rank) {
    if (!scene->UseObject(rank)) return rank;
    int32_t previous = LinkedNeighbour(scene, rank, 1);
    int32_t current = rank;
    const int limit = scene->GetObjectNb();
    for (int step = 0; step < limit; ++step) {
        int32_t next = -1;
        if (!GetNextJoinedWall(scene, current, previous, &next) || next == rank) break;
        previous = current;
        current = next;
    }
    return current;
}

int GetWallChain(const SCENE* scene, int32_t* rank, LIST* points, LIST* ranks) {
    if (!rank || !scene->UseObject(*rank)) return 0;
    if (points && points->itemSize != int(sizeof(POINT3D))) return 0;
    if (ranks && ranks->itemSize != int(sizeof(int32_t))) return 0;
    const int32_t altitude = scene->UseObject(*rank)->pos.z;
    const int32_t start = GetWallChainStart(scene, *rank);
    *rank = start;

    auto add = [&](int32_t wallRank, int form) {
        POINT3D p{};
        scene->UseObject(wallRank)->GetPutPos(form, &p, nullptr);
        p.z = altitude;
        p.flags = 0;
        if (points && !points->AddItem(&p)) return false;
        if (form == 0 && ranks && !ranks->AddItem(&wallRank)) return false;
        return true;
    };

    if (!add(start, 0)) return 0;
    int32_t previous = LinkedNeighbour(scene, start, 0);
    int32_t current = start;
    const int limit = scene->GetObjectNb();
    for (int step = 0; step < limit; ++step) {
        int32_t next = -1;
        if (!GetNextJoinedWall(scene, current, previous, &next) || next == start) break;
        if (!add(next, 0)) return 0;
        previous = current;
        current = next;
    }
    return add(current, 1) ? 1 : 0;
}

int StretchWallChain(SCENE* scene, int32_t rank, int32_t change) {
    if (change == 0) return 1;
    const OBJECT* wall = scene->UseObject(rank);
    if (!wall) return 0;
    LIST points, ranks;
    points.Create(8, sizeof(POINT3D));
    ranks.Create(8, sizeof(int32_t));
    int32_t start = rank;
    int result = 0;
    if (GetWallChain(scene, &start, &points, &ranks) && points.count > 0) {
        const auto* p = static_cast<const POINT3D*>(points.UseItems());
        const auto* r = static_cast<const int32_t*>(ranks.UseItems());
        const POINT3D& a = p[0];
        const POINT3D& b = p[points.count - 1];
        int place = -1;
        for (int i = 0; i < ranks.count; ++i)
            if (r[i] == rank) place = i;
        if (a.x == b.x && a.y == b.y && a.z == b.z) {
            result = 1; // a closed loop cannot be stretched
        } else if (place < 0) {
            result = 0;
        } else if (place > 0 && place == ranks.count - 1) {
            result = 1; // the last wall of an open chain: nothing follows it
        } else {
            int32_t d = change;
            if (place > 0) {
                for (int i = place + 1; i < ranks.count; ++i)
                    scene->UseObject(r[i])->state |= kObjWorkMark;
            } else {
                scene->UseObject(rank)->state |= kObjWorkMark;
                d = -d;
            }
            const POINT2D along{d, 0};
            POINT2D shift;
            PT218(&along, 1, &shift, wall->angle);
            POINT3D source{0, 0, 0, 0};
            POINT3D target{shift.x, shift.y, 0, 0};
            result = TransformSelection(scene, kObjWorkMark, &source, 0, 0, 0, &target, 0, 0, 0);
            scene->SelectAllObjects(kObjWorkMark, 0);
        }
    }
    points.Destroy();
    ranks.Destroy();
    return result;
}

// ---------------------------------------------------------------------------------------
// Distances along the host

int GetHostedObjectDistances(const SCENE* scene, int32_t rank, int32_t* fromStart,
                             int32_t* fromEnd) {
    const OBJECT* o = scene->UseObject(rank);
    const OBJECT* host = scene->UseObjectHost(o);
    if (!host) return 0;
    const int32_t length = host->ObjectToSceneUnit(host->size.x);
    if (fromStart) *fromStart = o->hostDistance;
    if (fromEnd) *fromEnd = length - o->hostDistance - o->ObjectToSceneUnit(o->size.x);
    return 1;
}

int SetHostedObjectDistance(SCENE* scene, int32_t rank, int32_t distance, int fromStart) {
    int32_t start = 0, end = 0;
    if (!GetHostedObjectDistances(scene, rank, &start, &end)) return 0;
    const double angle = scene->UseObjectHost(rank)->angle;
    const int32_t shift = fromStart ? distance - start : end - distance;
    return MoveObjectByDistance(scene, rank, angle, shift);
}

} // namespace orvex
