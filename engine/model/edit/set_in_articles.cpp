// Articles set into a worktop (a sink, a hob): kept out of the collisions, they rest on the
// worktop under them by their rim, whichever worktop range it is and whichever of the two was
// laid first.
#include "engine/model/edit/set_in_articles.h"

#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// A sink's or hob's rim stands on the worktop: its top this far above the worktop's top.
constexpr double kRimMM = 2.0;

bool Live(const OBJECT* o) {
    return o && !(o->state & (kObjExcludedMask | kObjComponent)) && o->parent < 0;
}

// Set into a worktop as its catalogue says: left out of the collisions and hanging from its
// top. Anything else the collisions leave alone keeps its own altitude.
bool CanBeSetIn(const OBJECT* o) {
    return Live(o) && orvex::IsSetIntoWorktop(o);
}

struct Piece {
    int rank;
    int32_t top, bottom;
};

// The worktop pieces (and every other catalogued linear article) whose plan could lie under a
// point: those the scene's index of plan bounds finds there, or, for a scene without one,
// every such article. Each piece is read once and kept for the next point.
class Pieces {
  public:
    explicit Pieces(SCENE* s) : s_(s) {}

    // The piece of the given rank, read when first met; null when it is none.
    const Piece* Of(int rank) {
        auto [it, fresh] = read_.try_emplace(rank);
        if (fresh) {
            const OBJECT* o = orvex::PeekObject(s_, rank);
            it->second.rank = -1;
            if (Live(o) && o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjCatalogued)) {
                Piece p{rank, 0, 0};
                s_->GetObjectTopBottom(rank, &p.top, &p.bottom);
                if (p.top > p.bottom) it->second = p;
            }
        }
        return it->second.rank >= 0 ? &it->second : nullptr;
    }

    // The ranks to look at for a point, ascending (the first of equally high pieces wins).
    const std::vector<int32_t>& Near(double x, double y) {
        const int n = s_->GetObjectNb();
        const auto at = [](double v) {
            return int32_t(std::clamp(std::floor(v), double(INT32_MIN) + 2, double(INT32_MAX) - 2));
        };
        // A unit of slack either way: the point is tested against the piece's own outline.
        const RECT2D probe{at(x) - 1, at(y) - 1, at(x) + 2, at(y) + 2};
        if (orvex::PlanBoundsMeeting(s_, probe, &near_, orvex::PlanBounds::Drawn)) {
            // A piece that draws nothing in plan is tested by its footprint, which the index
            // does not hold: it is looked at for every point.
            const std::vector<int32_t>& undrawn = Undrawn();
            if (!undrawn.empty()) {
                const size_t found = near_.size();
                near_.insert(near_.end(), undrawn.begin(), undrawn.end());
                std::inplace_merge(near_.begin(), near_.begin() + std::ptrdiff_t(found),
                                   near_.end());
                near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
            }
        } else {
            AllLinearArticles(&near_);
        }
        while (!near_.empty() && near_.back() >= n)
            near_.pop_back();
        return near_;
    }

  private:
    // Every linear article of the scene, ascending.
    void AllLinearArticles(std::vector<int32_t>* ranks) {
        if (!orvex::TallyRanksOfKind(s_, OBJTYPE_PLANARTICLE, ranks)) {
            ranks->clear();
            for (int r = 0; r < s_->GetObjectNb(); ++r)
                ranks->push_back(r);
        }
    }

    // The linear articles with no plan outline of their own, found once: those the scene's
    // index keeps aside, else every linear article looked at.
    const std::vector<int32_t>& Undrawn() {
        if (!undrawnRead_) {
            undrawnRead_ = true;
            std::vector<int32_t> all;
            if (!orvex::PlanBoundsLinearsWithoutPoints(s_, &all)) AllLinearArticles(&all);
            for (const int32_t r : all) {
                const OBJECT* o = r < s_->GetObjectNb() ? orvex::PeekObject(s_, r) : nullptr;
                if (!Live(o) || o->kind != OBJTYPE_PLANARTICLE || !(o->state & kObjCatalogued))
                    continue;
                int32_t count = 0;
                const POINT2D* plan = s_->UseObjectPlanPoints(r, &count);
                if (!plan || count < 3) undrawn_.push_back(r);
            }
        }
        return undrawn_;
    }

    SCENE* s_;
    std::unordered_map<int, Piece> read_;
    std::vector<int32_t> near_;
    std::vector<int32_t> undrawn_;
    bool undrawnRead_ = false;
};

struct Unit {
    POINT2D footprint[4];
    int32_t top;
};

// The unit an article can be set into over it, when the object is one.
bool UnitOf(SCENE* s, int rank, OBJECT* o, Unit* u) {
    if (o->kind != OBJTYPE_STANDARD || !(o->state & kObjCatalogued) || !o->IsCrashable())
        return false;
    int32_t bottom = 0;
    s->GetObjectTopBottom(rank, &u->top, &bottom);
    o->GetFootprint2D(u->footprint);
    return true;
}

// The ranks, ascending, of the objects that may stand over one of the units: those the index of
// plan bounds finds over each unit's footprint, with the objects past the plan store's entries.
// An article's footprint holds its middle, so one whose middle lies over a unit is among them.
// False for a scene without the index.
bool RanksOverUnits(SCENE* s, const std::vector<Unit>& units, std::vector<int32_t>* out) {
    out->clear();
    std::vector<int32_t> found;
    for (const Unit& u : units) {
        RECT2D probe{};
        probe.SetFromPoints(u.footprint, 4);
        if (!orvex::PlanBoundsMayMeet(s, probe, &found)) return false;
        out->insert(out->end(), found.begin(), found.end());
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
    for (int r = std::max(s->store2D.GetEntryNb(), 0); r < s->GetObjectNb(); ++r)
        if (out->empty() || r > out->back()) out->push_back(r);
    return true;
}

// The ids of the articles set into the worktop over the units `moved` picks (their middle over
// the unit, their top above the unit's) that are not picked themselves. `picks`, when given,
// holds (ascending) every rank `moved` may pick: the units are looked for among them and the
// articles near them, instead of through every object.
template <class Moved>
std::vector<int32_t> ArticlesOverUnits(SCENE* s, const std::vector<int32_t>* picks, Moved moved) {
    std::vector<int32_t> out;
    if (!s) return out;
    std::vector<Unit> units;
    std::vector<int> articles;
    std::vector<int32_t> near;
    const int n = s->GetObjectNb();
    // Many picked (the whole kitchen moved): one pass over every object costs less than a
    // search about each.
    constexpr size_t kSearchedAbout = 256;
    if (picks && picks->size() > kSearchedAbout) picks = nullptr;
    if (picks) {
        for (const int32_t r : *picks) {
            OBJECT* o = r >= 0 && r < n ? orvex::PeekObject(s, r) : nullptr;
            Unit u{};
            if (Live(o) && !CanBeSetIn(o) && moved(r, o) && UnitOf(s, r, o, &u)) units.push_back(u);
        }
        if (units.empty()) return out;
        if (!RanksOverUnits(s, units, &near)) picks = nullptr;
        for (const int32_t r : near) {
            const OBJECT* o = picks && r < n ? orvex::PeekObject(s, r) : nullptr;
            if (CanBeSetIn(o) && !moved(r, o)) articles.push_back(r);
        }
    }
    if (!picks) {
        units.clear();
        for (int r = 0; r < n; ++r) {
            OBJECT* o = orvex::PeekObject(s, r);
            if (!Live(o)) continue;
            const bool picked = moved(r, o);
            Unit u{};
            if (CanBeSetIn(o)) {
                if (!picked) articles.push_back(r);
            } else if (picked && UnitOf(s, r, o, &u)) {
                units.push_back(u);
            }
        }
    }
    if (units.empty()) return out;
    for (const int r : articles) {
        OBJECT* o = orvex::PeekObject(s, r);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        POINT2D f[4];
        o->GetFootprint2D(f);
        const double cx = (double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4.0;
        const double cy = (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4.0;
        // Over the unit and above its top: set into the worktop laid on it, not a hood or a
        // wall unit's article hung higher up, nor something on the floor beside it.
        for (const Unit& u : units)
            if (top >= u.top && geom::RingHolds(u.footprint, 4, cx, cy)) {
                out.push_back(int32_t(o->id));
                break;
            }
    }
    return out;
}

} // namespace

namespace orvex {

bool IsSetIntoWorktop(const OBJECT* o) {
    return o && (o->state & kObjCatalogued) && o->kind == OBJTYPE_STANDARD && !o->IsCrashable() &&
           o->altitudeType == 1;
}

std::vector<int32_t> SetInArticlesOverUnits(SCENE* s, uint32_t mask) {
    std::vector<int32_t> marked;
    const bool found = s && orvex::MarkedRanks(s, mask, &marked);
    return ArticlesOverUnits(s, found ? &marked : nullptr,
                             [mask](int, const OBJECT* o) { return (o->state & mask) != 0; });
}

SetInArticlesOnUnit SetInArticlesOverUnit(SCENE* s, int rank) {
    SetInArticlesOnUnit found;
    const OBJECT* unit = s && rank >= 0 && rank < s->GetObjectNb() ? PeekObject(s, rank) : nullptr;
    if (!unit) return found;
    // Copied out of the packed record.
    found.unit = unit->id;
    found.pos = unit->pos;
    found.angle = unit->angle;
    found.angleX = unit->angleX;
    found.angleY = unit->angleY;
    const std::vector<int32_t> picks{int32_t(rank)};
    found.ids = ArticlesOverUnits(s, &picks, [rank](int r, const OBJECT*) { return r == rank; });
    return found;
}

int CarrySetInArticles(SCENE* s, const SetInArticlesOnUnit& found) {
    if (!s || found.ids.empty()) return 0;
    const int rank = s->GetObjectRankFromId(found.unit);
    if (rank < 0) return 0;
    const OBJECT* unit = PeekObject(s, rank);
    const POINT3D pos = unit->pos;
    const double angle = unit->angle, angleX = unit->angleX, angleY = unit->angleY;
    if (pos.x == found.pos.x && pos.y == found.pos.y && pos.z == found.pos.z &&
        angle == found.angle && angleX == found.angleX && angleY == found.angleY)
        return 0;
    int moved = 0;
    for (const int32_t id : found.ids)
        if (const int r = s->GetObjectRankFromId(id); r >= 0)
            moved += TransformObjectAndDependants(s, r, &found.pos, found.angle, found.angleX,
                                                  found.angleY, &pos, angle, angleX, angleY) > 0;
    return moved;
}

} // namespace orvex

namespace orvex {

int SetInArticlesOnWorktops(SCENE* scene, int from) {
    const int n = scene->GetObjectNb();
    from = std::max(from, 0);
    // Nothing to set in, or nothing to set it into: the placing of an ordinary article or a
    // scene without linear articles costs nothing here.
    if (from >= n || orvex::TallyCountOfKind(scene, OBJTYPE_PLANARTICLE) == 0) return 0;
    std::vector<int> articles;
    std::vector<int32_t> kinds;
    if (from > 0) {
        for (int r = from; r < n; ++r)
            if (CanBeSetIn(orvex::PeekObject(scene, r))) articles.push_back(r);
    } else if (orvex::TallyRanksOfKind(scene, OBJTYPE_STANDARD, &kinds)) {
        for (const int32_t r : kinds)
            if (r < n && CanBeSetIn(orvex::PeekObject(scene, r))) articles.push_back(r);
    } else {
        for (int r = 0; r < n; ++r)
            if (CanBeSetIn(orvex::PeekObject(scene, r))) articles.push_back(r);
    }
    if (articles.empty()) return 0;

    Pieces pieces(scene);
    const int32_t rim = scene->MMToSceneUnit(kRimMM);
    int moved = 0;
    for (const int r : articles) {
        OBJECT* o = orvex::PeekObject(scene, r);
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(r, &top, &bottom);
        POINT2D f[4];
        o->GetFootprint2D(f);
        const double cx = (double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4.0;
        const double cy = (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4.0;
        // The piece it goes through: its middle over the piece, its height across the piece's
        // top or its slab, standing no more than its rim above it (a hood hung over the hob
        // is not set into anything).
        const Piece* host = nullptr;
        for (const int32_t k : pieces.Near(cx, cy)) {
            const Piece* p = pieces.Of(k);
            if (!p) continue;
            if (!(bottom < p->top && top > p->bottom &&
                  top <= int64_t(p->top) + 2 * int64_t(rim) + (p->top - p->bottom)))
                continue;
            int32_t count = 0;
            const POINT2D* plan = scene->UseObjectPlanPoints(p->rank, &count);
            bool over = false;
            if (plan && count >= 3) {
                over = geom::RingHolds(plan, count, cx, cy);
            } else {
                POINT2D g[4];
                orvex::PeekObject(scene, p->rank)->GetFootprint2D(g);
                over = geom::RingHolds(g, 4, cx, cy);
            }
            if (over && (!host || p->top > host->top)) host = p;
        }
        if (!host) continue;
        const int64_t shift = int64_t(host->top) + rim - top;
        if (shift == 0) continue;
        POINT3D to = o->pos;
        to.z = geom::Clamp32(int64_t(to.z) + shift);
        if (MoveObjectToPos(scene, r, &to)) ++moved;
    }
    return moved;
}

} // namespace orvex
