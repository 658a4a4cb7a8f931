// The trims a designer deleted. Laying the trims again along the outlines (after a unit is
// deleted, a room resized, a step of the desktop entered) would lay a deleted one again with a
// new id: the units it ran along keep the stretch it covered, in their own frame, and a piece
// laid again within such a stretch is taken out at once.
#include "engine/model/edit/deleted_trims.h"

#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace orvex {

namespace {

// One stretch a unit keeps: the article's catalogue and block, and the ends of the side the
// piece covered, in the unit's frame (along its width, across it, up from its placing point).
#pragma pack(push, 1)
struct DeletedTrim {
    char catalog[16];
    int32_t block;
    double from[3];
    double to[3];
};
#pragma pack(pop)
static_assert(sizeof(DeletedTrim) == 68);

struct P3 {
    double x, y, z;
};

// How far a trim may stand from a unit it runs along (a cornice's depth before it, an edge
// strip on a worktop standing proud of it), and how near a piece laid again must follow a
// stretch, in millimetres.
constexpr double kReachMm = 100;
constexpr double kOnStretchMm = 5;

bool Standing(const OBJECT* o) {
    return o && !(o->state & kObjExcludedMask) && (o->state & kObjCatalogued);
}

bool IsTrim(const OBJECT* o) {
    return Standing(o) && o->kind == OBJTYPE_LINEAR;
}

bool IsUnit(const OBJECT* o) {
    if (!Standing(o) || o->parent >= 0 || o->kind != OBJTYPE_STANDARD || !o->IsCrashable())
        return false;
    int32_t top = 0, bottom = 0;
    o->GetTopBottom(&top, &bottom);
    return top > 0;
}

// The side a trim covers: its path, but for the points before and after its side that a
// mitred piece holds for its cut angles.
std::vector<P3> SideOf(const SCENE* s, int rank) {
    std::vector<P3> side;
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(rank, &n);
    if (!path) return side;
    const int skip = s->UseObject(rank)->subKind <= 1 && n >= 4 ? 1 : 0;
    for (int i = skip; i < n - skip; ++i)
        side.push_back({double(path[i].x), double(path[i].y), double(path[i].z)});
    return side;
}

std::string CatalogOf(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// A unit's frame: its placing point and plan angle.
struct Frame {
    double x, y, z, c, s;
};

Frame FrameOf(const OBJECT* o) {
    const POINT3D pos = o->pos;
    const double angle = o->angle;
    return {double(pos.x), double(pos.y), double(pos.z), std::cos(angle), std::sin(angle)};
}

P3 ToUnit(const Frame& f, const P3& p) {
    const double dx = p.x - f.x, dy = p.y - f.y;
    return {dx * f.c + dy * f.s, -dx * f.s + dy * f.c, p.z - f.z};
}

P3 FromUnit(const Frame& f, const P3& p) {
    return {f.x + p.x * f.c - p.y * f.s, f.y + p.x * f.s + p.y * f.c, f.z + p.z};
}

double PlanDistance(const P3& p, const P3& a, const P3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double Distance3D(const P3& p, const P3& a, const P3& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    const double t =
        len2 > 0
            ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2, 0.0, 1.0)
            : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy), p.z - (a.z + t * dz));
}

// The plan distance from a point to a unit's footprint: 0 inside it.
double FootprintDistance(OBJECT* unit, const P3& p) {
    POINT2D f[4];
    unit->GetFootprint2D(f);
    bool inside = true;
    double sign = 0, best = 1e18;
    for (int i = 0; i < 4; ++i) {
        const P3 a{double(f[i].x), double(f[i].y), 0},
            b{double(f[(i + 1) % 4].x), double(f[(i + 1) % 4].y), 0};
        best = std::min(best, PlanDistance(p, a, b));
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross != 0) {
            if (sign == 0) sign = cross;
            if ((cross > 0) != (sign > 0)) inside = false;
        }
    }
    return inside ? 0 : best;
}

// The stretches a unit keeps; a blob whose length is no whole number of stretches (a damaged
// file) keeps none.
std::vector<DeletedTrim> Stretches(const SCENE* s, int rank) {
    int32_t length = 0;
    const void* data = s->UseObjectExtraData(rank, kDeletedTrimsKey, &length);
    std::vector<DeletedTrim> out;
    if (!data || length <= 0 || length % int32_t(sizeof(DeletedTrim))) return out;
    out.resize(size_t(length) / sizeof(DeletedTrim));
    std::memcpy(out.data(), data, size_t(length));
    for (const DeletedTrim& d : out)
        for (double v : {d.from[0], d.from[1], d.from[2], d.to[0], d.to[1], d.to[2]})
            if (!std::isfinite(v)) return {};
    return out;
}

bool Keep(SCENE* s, int rank, const std::vector<DeletedTrim>& stretches) {
    return s->SetObjectExtraData(rank, kDeletedTrimsKey,
                                 stretches.empty() ? nullptr : stretches.data(),
                                 int(stretches.size() * sizeof(DeletedTrim))) != 0;
}

bool SameArticle(const DeletedTrim& d, const OBJECT* trim) {
    return d.block == trim->block &&
           CatalogOf(d.catalog, sizeof d.catalog) == CatalogOf(trim->catalog, sizeof trim->catalog);
}

// Whether both ends of the side lie on the stretch the unit keeps, within the tolerance.
bool OnStretch(const Frame& unit, const DeletedTrim& d, const std::vector<P3>& side,
               double within) {
    if (side.size() < 2) return false;
    const P3 a = FromUnit(unit, {d.from[0], d.from[1], d.from[2]});
    const P3 b = FromUnit(unit, {d.to[0], d.to[1], d.to[2]});
    return Distance3D(side.front(), a, b) <= within && Distance3D(side.back(), a, b) <= within;
}

double Tolerance(const SCENE* s) {
    return std::max<double>(s->MMToSceneUnit(kOnStretchMm), 1.0);
}

} // namespace

int RememberDeletedTrims(SCENE* s, uint32_t mask) {
    const double reach = s->MMToSceneUnit(kReachMm);
    int kept = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* trim = s->UseObject(r);
        if (!(trim->state & mask) || !IsTrim(trim)) continue;
        const std::vector<P3> side = SideOf(s, r);
        if (side.size() < 2) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        // The points of the side every few centimetres, to find each unit it runs along.
        std::vector<P3> points;
        for (size_t i = 1; i < side.size(); ++i) {
            const P3 a = side[i - 1], b = side[i];
            const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / (reach / 2)));
            for (int k = 0; k <= steps; ++k)
                points.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps, 0});
        }
        DeletedTrim d{};
        std::memcpy(d.catalog, trim->catalog, sizeof d.catalog);
        d.block = trim->block;
        for (int u = 0; u < s->GetObjectNb(); ++u) {
            OBJECT* unit = s->UseObject(u);
            if ((unit->state & mask) || !IsUnit(unit)) continue;
            int32_t unitTop = 0, unitBottom = 0;
            s->GetObjectTopBottom(u, &unitTop, &unitBottom);
            if (double(bottom) > unitTop + reach || double(top) < unitBottom - reach) continue;
            if (std::none_of(points.begin(), points.end(),
                             [&](const P3& p) { return FootprintDistance(unit, p) <= reach; }))
                continue;
            const Frame f = FrameOf(unit);
            const P3 a = ToUnit(f, side.front()), b = ToUnit(f, side.back());
            d.from[0] = a.x, d.from[1] = a.y, d.from[2] = a.z;
            d.to[0] = b.x, d.to[1] = b.y, d.to[2] = b.z;
            std::vector<DeletedTrim> stretches = Stretches(s, u);
            stretches.push_back(d);
            if (Keep(s, u, stretches)) ++kept;
        }
    }
    return kept;
}

int ForgetStandingTrims(SCENE* s) {
    const double within = Tolerance(s);
    std::vector<int> trims;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (IsTrim(s->UseObject(r))) trims.push_back(r);
    int forgotten = 0;
    for (int u = 0; u < s->GetObjectNb(); ++u) {
        if (!s->HasObjectExtraData(u, kDeletedTrimsKey)) continue;
        std::vector<DeletedTrim> stretches = Stretches(s, u);
        const Frame f = FrameOf(s->UseObject(u));
        const size_t before = stretches.size();
        std::erase_if(stretches, [&](const DeletedTrim& d) {
            return std::any_of(trims.begin(), trims.end(), [&](int r) {
                return SameArticle(d, s->UseObject(r)) && OnStretch(f, d, SideOf(s, r), within);
            });
        });
        if (stretches.size() == before) continue;
        if (Keep(s, u, stretches)) forgotten += int(before - stretches.size());
    }
    return forgotten;
}

namespace {

// The units that keep stretches, with their frames.
struct Keeper {
    Frame frame;
    std::vector<DeletedTrim> stretches;
};

std::vector<Keeper> Keepers(const SCENE* s) {
    std::vector<Keeper> keepers;
    for (int u = 0; u < s->GetObjectNb(); ++u) {
        if (!s->HasObjectExtraData(u, kDeletedTrimsKey) || !IsUnit(s->UseObject(u))) continue;
        std::vector<DeletedTrim> stretches = Stretches(s, u);
        if (!stretches.empty()) keepers.push_back({FrameOf(s->UseObject(u)), std::move(stretches)});
    }
    return keepers;
}

bool LiesAlong(const SCENE* s, int rank, const std::vector<Keeper>& keepers) {
    const OBJECT* trim = s->UseObject(rank);
    if (keepers.empty() || !IsTrim(trim)) return false;
    const std::vector<P3> side = SideOf(s, rank);
    const double within = Tolerance(s);
    for (const Keeper& k : keepers)
        for (const DeletedTrim& d : k.stretches)
            if (SameArticle(d, trim) && OnStretch(k.frame, d, side, within)) return true;
    return false;
}

} // namespace

bool LiesAlongDeletedTrim(const SCENE* s, int rank) {
    return LiesAlong(s, rank, Keepers(s));
}

int RemoveRelaidDeletedTrims(SCENE* s, int firstRank) {
    const std::vector<Keeper> keepers = Keepers(s);
    if (keepers.empty()) return 0;
    LIST ranks;
    ranks.Create(16, int(sizeof(int32_t)));
    for (int32_t r = std::max(firstRank, 0); r < s->GetObjectNb(); ++r)
        if (LiesAlong(s, r, keepers)) ranks.AddItem(&r);
    const int removed = ranks.count > 0 ? RemoveObjectsByRanks(s, &ranks) : 0;
    ranks.Destroy();
    return removed;
}

} // namespace orvex
