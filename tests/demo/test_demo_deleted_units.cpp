// Units deleted from a laid kitchen as the desktop deletes them (selected, then the engine's
// delete): the cornices, pelmets, plinths, worktops and edge strips laid along the units follow
// at once, no piece left over where a unit stood and every remaining unit still edged, with the
// finishes the designer gave them; undone, the kitchen is back as it was. Straight runs, Ls and
// Us, their walls as stored and laid the other way, at the origin and moved off it, DEMO's and
// DEMO2's units, either worktop range.
#include "tests/demo/kitchen_runs.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/geometry/polyrel.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using demotest::Differences;

// How far a trim may stand from the units it goes with: a cornice's or a pelmet's depth in front
// of them, an edge strip on the front of the worktop that stands 70 mm proud of them; well short
// of the narrowest unit's width, so that a piece over where a unit stood is found.
constexpr double kTrimReach = 100;

// The size the room is typed to before the kitchens are laid in it.
constexpr int kRoomWidth = 4400, kRoomDepth = 3600;

using P = POINT2DD;

double SegmentDistance(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from a point to a footprint: 0 inside it.
double DistanceTo(const std::vector<P>& poly, P p) {
    if (geom::RingHolds(poly, p)) return 0;
    double best = 1e18;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        best = std::min(best, SegmentDistance(p, poly[i], poly[j]));
    return best;
}

// A trim piece is a linear article laid along the outlines, or a worktop piece laid along them.
bool IsTrim(const OBJECT* o) {
    if ((o->state & kObjExcludedMask) || !(o->state & kObjCatalogued)) return false;
    return o->kind == OBJTYPE_LINEAR ||
           (o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjAlongPath));
}

std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Whether a trim goes with the wall units (the cornice and the pelmet) rather than the base
// units (the plinth, the worktop and its edge strip).
bool GoesWithWallUnits(const OBJECT* o) {
    const std::string r = Text(o->reference, sizeof o->reference);
    return r.rfind("CORN", 0) == 0 || r.rfind("CACHEL", 0) == 0;
}

// The units standing, with their band: hung (a wall unit or a hood) or on the floor.
struct StandingUnit {
    int32_t id;
    bool hung;
    std::vector<P> footprint;
};

std::vector<StandingUnit> Units(SCENE* s) {
    std::vector<StandingUnit> units;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if ((o->state & kObjExcludedMask) || !(o->state & kObjCatalogued) ||
            o->kind != OBJTYPE_STANDARD || o->parent >= 0)
            continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(r, &top, &bottom);
        POINT2D f[4];
        o->GetFootprint2D(f);
        StandingUnit u{o->id, bottom >= 1000, {}};
        for (const POINT2D& p : f)
            u.footprint.push_back({double(p.x), double(p.y)});
        units.push_back(u);
    }
    return units;
}

// The points a trim piece runs through in plan, every 20 mm along its path; a mitred piece's
// path holds the points before and after its own side, which it only takes its cuts from. A
// worktop piece: its plan outline.
std::vector<P> TrimPoints(SCENE* s, int r) {
    const OBJECT* o = s->UseObject(r);
    std::vector<P> corners;
    int32_t n = 0;
    if (o->kind == OBJTYPE_PLANARTICLE) {
        const POINT2D* plan = s->UseObjectPlanPoints(r, &n);
        for (int i = 0; plan && i < n; ++i)
            corners.push_back({double(plan[i].x), double(plan[i].y)});
        if (!corners.empty()) corners.push_back(corners.front());
    } else {
        const POINT3D* path = s->UseObjectPath(r, &n);
        int first = 0, last = n - 1;
        if (o->subKind <= 1 && n >= 4) ++first, --last;
        for (int i = first; path && i <= last; ++i)
            corners.push_back({double(path[i].x), double(path[i].y)});
    }
    std::vector<P> points;
    for (size_t i = 1; i < corners.size(); ++i) {
        const P a = corners[i - 1], b = corners[i];
        const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 20));
        for (int k = 0; k <= steps; ++k)
            points.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    return points;
}

// The trims standing over no unit of their band, one line each: a piece left where a unit was.
std::vector<std::string> TrimsOverGaps(SCENE* s) {
    const std::vector<StandingUnit> units = Units(s);
    std::vector<std::string> faults;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!IsTrim(o)) continue;
        const bool hung = GoesWithWallUnits(o);
        int astray = 0;
        P first{0, 0};
        const std::vector<P> points = TrimPoints(s, r);
        for (const P& p : points) {
            double nearest = 1e18;
            for (const StandingUnit& u : units)
                if (u.hung == hung) nearest = std::min(nearest, DistanceTo(u.footprint, p));
            if (nearest > kTrimReach && astray++ == 0) first = p;
        }
        if (astray) {
            std::ostringstream line;
            line << Text(o->reference, sizeof o->reference) << " #" << o->id << ": " << astray
                 << " of its " << points.size() << " points over no unit, the first at ("
                 << std::lround(first.x) << ", " << std::lround(first.y) << ")";
            faults.push_back(line.str());
        }
    }
    return faults;
}

// Where the object of rank r lies: its reference, position, size and path.
std::string LaidAs(SCENE* s, int r) {
    const OBJECT* o = s->UseObject(r);
    const POINT3D pos = o->pos, size = o->size; // packed fields, read as copies
    std::ostringstream line;
    line << Text(o->reference, sizeof o->reference) << " at " << pos.x << "," << pos.y << ","
         << pos.z << " sized " << size.x << "x" << size.y << "x" << size.z;
    // A mitred trim piece's path holds, beyond its side, a point of each neighbour, which it
    // only takes its cuts' directions from: its side and its cuts are where it lies.
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(r, &n);
    const int skip = path && o->kind == OBJTYPE_LINEAR && o->subKind <= 1 && n >= 4 ? 1 : 0;
    for (int i = skip; path && i < n - skip; ++i)
        line << " (" << path[i].x << "," << path[i].y << "," << path[i].z << ")";
    if (IsTrim(o)) {
        const POINT2D cut0 = o->frontCut[0], cut1 = o->frontCut[1];
        line << " cut " << std::lround(double(o->cutAngle[0]) * 1e6) << ","
             << std::lround(double(o->cutAngle[1]) * 1e6) << " front " << cut0.x << "," << cut0.y
             << " " << cut1.x << "," << cut1.y;
    }
    return line.str();
}

// The trims as they lie, without their ids, sorted: what laying them again must leave alike.
std::vector<std::string> TrimLayout(SCENE* s) {
    std::vector<std::string> lines;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (IsTrim(s->UseObject(r))) lines.push_back(LaidAs(s, r));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every object standing, by its id: where it is, its size and its path.
std::map<int32_t, std::string> Placement(SCENE* s) {
    std::map<int32_t, std::string> out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->state & kObjDeleted) continue;
        const int32_t id = o->id; // a copy: the record's fields are packed
        out[id] = LaidAs(s, r);
    }
    return out;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

// The article of a piece: its reference but for the length it is cut from.
std::string ArticleOf(const OBJECT* o) {
    std::string r = Text(o->reference, sizeof o->reference);
    while (!r.empty() && r.back() >= '0' && r.back() <= '9')
        r.pop_back();
    return r;
}

using demotest::RunUnit;

// A leg of a kitchen: its base units and the wall units over them, along a side of the room
// (0 top, 1 right, 2 bottom, 3 left), from `start` mm of the side's start corner or, with
// `fromEnd`, ending `start` mm before its far corner, dropped from that corner.
struct Leg {
    int side;
    double start;
    std::vector<RunUnit> base, hung;
    bool fromEnd = false;
    double hungStart = -1; // where the wall units start when not where the base units do
};

struct Kitchen {
    std::string name, room;
    std::vector<Leg> legs;
};

// Wall units of DEMO with DEMO2's hood among them.
std::vector<RunUnit> WallUnits() {
    return {{"DEMO", "MH1P060", 600},
            {"DEMO", "MH2P080", 800},
            {"DEMO2", "NHOTTE", 600},
            {"DEMO", "MH1P045", 450}};
}

std::vector<Kitchen> Kitchens();

class DeletedUnits : public demotest::KitchenRunsSession {
  protected:
    // Lays the kitchen: each leg's base units, the worktop laid at each drop as the desktop
    // does, then the wall units, then the trims. The ids of the units of each leg, base units
    // then wall units, in the order they were dropped: from the leg's corner out.
    std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> Lay(const Kitchen& k) {
        std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> ids;
        for (const Leg& leg : k.legs) {
            const double length = demotest::RunLength(leg.base);
            const double start =
                leg.fromEnd ? SideLength(leg.side) - leg.start - length : leg.start;
            std::vector<int32_t> base = DropRun(leg.side, start, leg.base, leg.fromEnd, worktop_);
            std::vector<int32_t> hung;
            if (!leg.hung.empty()) {
                const double hungLength = demotest::RunLength(leg.hung);
                const double from = leg.hungStart >= 0 ? leg.hungStart : leg.start;
                const double hungAt = leg.fromEnd ? SideLength(leg.side) - from - hungLength : from;
                hung = DropRun(leg.side, hungAt, leg.hung, leg.fromEnd);
            }
            ids.push_back({base, hung});
        }
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        return ids;
    }

    // Deletes the unit as the desktop does (selected alone, then the engine's delete), checks
    // that the trims followed it, undoes and checks the kitchen is back as it was, redoes and
    // undoes again.
    void ExpectTrimsFollowDeleting(int32_t id, const std::string& what) {
        SCOPED_TRACE(what + " (#" + std::to_string(id) + ") deleted");
        SCENE* s = Scene();
        const auto before = Placement(s);
        ASSERT_EQ(before.count(id), 1u);
        ASSERT_EQ(SSL003(0, std::to_string(id).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        const auto deleted = Placement(s);
        ASSERT_EQ(deleted.count(id), 0u);

        // No piece left over where the unit stood, every unit left still edged: laying the
        // trims again by hand finds nothing to change.
        const std::vector<std::string> astray = TrimsOverGaps(s);
        EXPECT_TRUE(astray.empty()) << "after the delete:\n" << Lines(astray);
        const std::vector<std::string> followed = TrimLayout(s);
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        const std::vector<std::string> relaid = TrimLayout(s);
        EXPECT_TRUE(followed == relaid) << "after the delete:\n"
                                        << Lines(followed) << "laid again by hand:\n"
                                        << Lines(relaid);
        // The laying by hand takes no step of its own: the undo takes it back with the delete.
        ASSERT_EQ(SE1000(0), 1);
        const std::string back = Differences(before, Placement(s));
        EXPECT_TRUE(back.empty()) << "after the undo:\n" << back;
        const std::vector<std::string> undone = TrimsOverGaps(s);
        EXPECT_TRUE(undone.empty()) << "after the undo:\n" << Lines(undone);

        // Redone (the engine keeps one step and its reverse): the unit gone again, its trims
        // with it; undone once more for the next deletion.
        ASSERT_EQ(SE1000(0), 1);
        EXPECT_EQ(Placement(s).count(id), 0u);
        EXPECT_TRUE(TrimLayout(s) == followed) << "after the redo:\n" << Lines(TrimLayout(s));
        ASSERT_EQ(SE1000(0), 1);
        const std::string again = Differences(before, Placement(s));
        ASSERT_TRUE(again.empty()) << "after undoing the redo:\n" << again;
    }

    // Each leg's end unit away from any corner and a middle one, base and wall units, deleted
    // in turn from the kitchen as laid.
    void ExpectEveryDeletion(const Kitchen& k, bool counterClockwise, int dx, int dy) {
        SCOPED_TRACE(k.name + " in " + k.room + (counterClockwise ? ", walls the other way" : "") +
                     " moved by (" + std::to_string(dx) + ", " + std::to_string(dy) + "), " +
                     worktop_);
        OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, counterClockwise, dx, dy);
        if (HasFatalFailure()) return;
        const auto ids = Lay(k);
        if (HasFatalFailure()) return;
        const std::vector<std::string> laid = TrimsOverGaps(Scene());
        ASSERT_TRUE(laid.empty()) << "as laid:\n" << Lines(laid);
        for (size_t l = 0; l < ids.size(); ++l) {
            const std::string leg = "leg " + std::to_string(l) + ": ";
            for (int hung = 0; hung < 2; ++hung) {
                const std::vector<int32_t>& units = hung ? ids[l].second : ids[l].first;
                if (units.size() < 3) continue;
                const char* band = hung ? "wall unit" : "base unit";
                // The last dropped stands at the leg's free end (the straight run's far end, the
                // U's other corner).
                ExpectTrimsFollowDeleting(units.back(), leg + "the end " + band);
                if (HasFatalFailure()) return;
                ExpectTrimsFollowDeleting(units[units.size() / 2], leg + "a middle " + band);
                if (HasFatalFailure()) return;
            }
        }
    }

    // Each kitchen opened and laid at the origin with the PT120 range, and with its walls laid
    // the other way in a room moved off the origin with the PE120 range; `check` is given the
    // kitchen and its units' ids (as Lay gives them). Stops at the first fatal failure.
    template <class Check> void ForEachKitchenLaidAtTwoPlaces(Check check) {
        struct Place {
            bool counterClockwise;
            int dx, dy;
            const char* worktop;
        };
        const Place places[] = {{false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}};
        for (const Kitchen& k : Kitchens())
            for (const Place& p : places) {
                SCOPED_TRACE(k.name + (p.counterClockwise ? ", walls the other way, " : ", ") +
                             p.worktop);
                worktop_ = p.worktop;
                OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
                if (HasFatalFailure()) return;
                const auto ids = Lay(k);
                if (HasFatalFailure()) return;
                check(k, ids);
                if (HasFatalFailure()) return;
            }
    }

    const char* worktop_ = "PT120";
};

// The kitchens: a straight run, an L round the bottom-left corner and a U from wall to wall,
// each leg from its corner, with DEMO2's dishwasher among the base units and its hood among the
// wall units.
std::vector<Kitchen> Kitchens() {
    const double blind = 580, hungBlind = 330;
    return {
        {"a straight run", "0010.SCN", {{2, 300, demotest::BaseUnitsOf(3000, true), WallUnits()}}},
        {"an L",
         "0011.SCN",
         {{2, 0, demotest::BaseUnitsOf(3000, true), WallUnits()},
          {3, blind, demotest::BaseUnitsOf(2100), WallUnits(), true, hungBlind}}},
        {"a U",
         "0111.SCN",
         {{2, 0, demotest::BaseUnitsOf(kRoomWidth, true), WallUnits()},
          {3, blind, demotest::BaseUnitsOf(2100), {}, true},
          {1, blind, demotest::BaseUnitsOf(2100), WallUnits(), false, hungBlind}}},
    };
}

TEST_F(DeletedUnits, TrimsFollowADeletedUnitAtOnceAndComeBackWithTheUndo) {
    struct Place {
        bool counterClockwise;
        int dx, dy;
        const char* worktop;
    };
    const Place places[] = {{false, 0, 0, "PT120"},
                            {true, 20000, 15000, "PE120"},
                            {false, -3000, 0, "PE120"},
                            {true, 0, 0, "PT120"}};
    for (const Kitchen& k : Kitchens())
        for (const Place& p : places) {
            worktop_ = p.worktop;
            ExpectEveryDeletion(k, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
        }
}

// The worktops and trims laid again as each step of the desktop lays them, over a kitchen left
// as it was: every piece keeps its id and record, nothing piles up; one unit moved, only the
// pieces that lie otherwise are new, and the kitchen's pieces are those laying them all anew
// from nothing gives.
TEST_F(DeletedUnits, LayingAgainKeepsThePiecesThatLieAsTheyLay) {
    ForEachKitchenLaidAtTwoPlaces([&](const Kitchen& k, const auto& ids) {
        SCENE* s = Scene();
        const auto laid = Placement(s);
        const int records = s->GetObjectNb();
        for (int visit = 0; visit < 3; ++visit) {
            SE1013(0, "DEMO", worktop_, "0", 1);
            demotest::LayTrims();
        }
        const std::string churn = Differences(laid, Placement(s));
        EXPECT_TRUE(churn.empty()) << "laid again three times:\n" << churn;
        EXPECT_EQ(s->GetObjectNb(), records) << "records piled up";

        // The leg's free-end base unit moved on along its run, where nothing stands.
        const std::vector<int32_t>& base = ids[0].first;
        if (k.legs.size() > 2 || base.size() < 2) return;
        const OBJECT* first = Object(base.front());
        const OBJECT* last = Object(base.back());
        ASSERT_TRUE(first && last);
        const int32_t fx = first->pos.x, fy = first->pos.y, lx = last->pos.x, ly = last->pos.y;
        const int along = std::abs(lx - fx) >= std::abs(ly - fy) ? 0 : 1;
        const int way = (along ? ly - fy : lx - fx) > 0 ? 1 : -1;
        const int step = int(std::lround(s->MMToSceneUnit(150)));
        ASSERT_TRUE(MoveBy(base.back(), along ? 0 : way * step, along ? way * step : 0));
        std::map<std::string, int32_t> idOfLayout;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (IsTrim(s->UseObject(r))) idOfLayout[LaidAs(s, r)] = s->UseObject(r)->id;
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        int kept = 0, fresh = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (!IsTrim(o)) continue;
            const int32_t id = o->id;
            const auto was = idOfLayout.find(LaidAs(s, r));
            if (was == idOfLayout.end()) {
                ++fresh;
                continue;
            }
            ++kept;
            EXPECT_EQ(id, was->second) << "lies as it lay, yet new: " << LaidAs(s, r);
        }
        EXPECT_GT(fresh, 0) << "the move changed no piece";
        EXPECT_GT(kept, 0) << "every piece laid anew";
        const std::vector<std::string> relaid = TrimLayout(s);
        // From nothing: every kind removed, the worktops with them, then laid as at first.
        SE1013(0, "DEMO", "", "", 0);
        SE1013(0, "DEMO", worktop_, "0", 0);
        ASSERT_TRUE(TrimLayout(s).empty()) << Lines(TrimLayout(s));
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        EXPECT_TRUE(TrimLayout(s) == relaid) << "laid again:\n"
                                             << Lines(relaid) << "laid from nothing:\n"
                                             << Lines(TrimLayout(s));
        for (const std::string& f : kitchencheck::CheckEstimate(0, s))
            ADD_FAILURE() << f;
    });
}

// The pieces laid again after a delete take the finishes the designer gave the pieces they
// replace, not the catalogue's; the undo brings the old pieces back with theirs.
TEST_F(DeletedUnits, RelaidTrimsKeepTheDesignersFinishes) {
    for (const char* worktop : {"PT120", "PE120"}) {
        SCOPED_TRACE(worktop);
        worktop_ = worktop;
        OpenSized("0010.SCN", kRoomWidth, kRoomDepth, false, 20000, 15000);
        if (HasFatalFailure()) return;
        const Kitchen k = Kitchens().front();
        const auto ids = Lay(k);
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        std::map<std::string, std::string> given;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (!IsTrim(o)) continue;
            const int32_t id = o->id;
            const std::string article = ArticleOf(o);
            std::string finish;
            const bool first = !given.count(article);
            if (!demotest::GiveOtherFinish(id, &finish)) continue;
            if (first) given[article] = finish;
            ASSERT_EQ(finish, given[article]) << article;
        }
        ASSERT_TRUE(given.count("PT") || given.count("PE")) << "no finish to give the worktops";
        std::map<int32_t, std::string> finishes;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (IsTrim(s->UseObject(r))) {
                const int32_t id = s->UseObject(r)->id;
                finishes[id] = demotest::FinishesOf(id);
            }

        for (const std::vector<int32_t>* units : {&ids[0].first, &ids[0].second}) {
            ASSERT_EQ(SSL003(0, std::to_string(units->back()).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            int relaid = 0;
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                const OBJECT* o = s->UseObject(r);
                if (!IsTrim(o)) continue;
                const int32_t id = o->id;
                if (finishes.count(id)) continue;
                ++relaid;
                const std::string article = ArticleOf(o);
                if (given.count(article)) {
                    EXPECT_EQ(demotest::FinishesOf(id), given[article]) << article << " #" << id;
                }
            }
            // The base unit at the run's end takes its plinth's, worktop's and edge strip's
            // ends along; the wall unit at the end stands alone past the hood, and its trims
            // just go with it.
            if (units == &ids[0].first) {
                EXPECT_GT(relaid, 0) << "nothing laid again";
            }
            ASSERT_EQ(SE1000(0), 1);
            for (const auto& [id, finish] : finishes)
                EXPECT_EQ(demotest::FinishesOf(id), finish) << "#" << id << " after the undo";
        }
    }
}

} // namespace

namespace {

// The other delete, of the active object alone (the unit dropped last): its trims follow it as
// well, in the step its undo takes back.
TEST_F(DeletedUnits, RemovingTheActiveUnitTakesItsTrimsAlong) {
    for (const char* worktop : {"PT120", "PE120"}) {
        SCOPED_TRACE(worktop);
        worktop_ = worktop;
        OpenSized("0011.SCN", kRoomWidth, kRoomDepth, true, -3000, 0);
        if (HasFatalFailure()) return;
        const auto ids = Lay(Kitchens()[1]);
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        // The wall unit dropped last, at the free end of the L's second leg, is the active one.
        const int32_t last = ids.back().second.back();
        const int active = s->GetActiveObject();
        ASSERT_GE(active, 0);
        ASSERT_EQ(+s->UseObject(active)->id, last);
        const auto before = Placement(s);
        ASSERT_GE(SE1023(0), -1);
        ASSERT_EQ(Placement(s).count(last), 0u);
        const std::vector<std::string> astray = TrimsOverGaps(s);
        EXPECT_TRUE(astray.empty()) << "after the removal:\n" << Lines(astray);
        ASSERT_EQ(SE1000(0), 1);
        const std::string back = Differences(before, Placement(s));
        EXPECT_TRUE(back.empty()) << "after the undo:\n" << back;
    }
}

} // namespace

namespace {

// The middle of a trim piece's own side, in plan.
P TrimMiddle(SCENE* s, int rank) {
    const std::vector<P> points = TrimPoints(s, rank);
    return points.empty() ? P{0, 0} : points[points.size() / 2];
}

// The cornice pieces standing within 20 mm of a point, one line each.
std::vector<std::string> CornicesAt(SCENE* s, P at) {
    std::vector<std::string> found;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!IsTrim(o) || Text(o->reference, sizeof o->reference).rfind("CORN", 0) != 0) continue;
        for (const P& p : TrimPoints(s, r))
            if (std::hypot(p.x - at.x, p.y - at.y) <= 20) {
                found.push_back(LaidAs(s, r));
                break;
            }
    }
    return found;
}

// A cornice return the designer deleted stays deleted when units are deleted afterwards away
// from it, a base unit (the one standing under it too) or a wall unit (whose cornice is laid
// again), and through their undo; the trims along the units gone still follow them.
TEST_F(DeletedUnits, ATrimTheDesignerDeletedStaysDeleted) {
    for (const char* worktop : {"PT120", "PE120"}) {
        SCOPED_TRACE(worktop);
        worktop_ = worktop;
        OpenSized("0010.SCN", kRoomWidth, kRoomDepth, true, 20000, 15000);
        if (HasFatalFailure()) return;
        const auto ids = Lay(Kitchens().front());
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        // The cornice's return at the end of the first wall unit: the shortest cornice piece
        // nearest to it.
        const OBJECT* first = s->UseObject(s->GetObjectRankFromId(ids[0].second.front()));
        ASSERT_NE(first, nullptr);
        const P unit{double(first->pos.x), double(first->pos.y)};
        int32_t ret = -1;
        double best = 1e18;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (!IsTrim(o) || Text(o->reference, sizeof o->reference).rfind("CORN", 0) != 0 ||
                o->size.x > 400)
                continue;
            const P m = TrimMiddle(s, r);
            const double d = std::hypot(m.x - unit.x, m.y - unit.y);
            if (d < best) best = d, ret = o->id;
        }
        ASSERT_GE(ret, 0) << "no cornice return";
        const P at = TrimMiddle(s, s->GetObjectRankFromId(ret));
        ASSERT_EQ(SSL003(0, std::to_string(ret).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_TRUE(CornicesAt(s, at).empty());
        // The base unit under the return, far below it: its place in plan holds the return's.
        int32_t under = -1;
        for (const int32_t id : ids[0].first) {
            POINT2D f[4];
            s->UseObject(s->GetObjectRankFromId(id))->GetFootprint2D(f);
            const double x0 = std::min({f[0].x, f[1].x, f[2].x, f[3].x}) - 1.0;
            const double x1 = std::max({f[0].x, f[1].x, f[2].x, f[3].x}) + 1.0;
            const double y0 = std::min({f[0].y, f[1].y, f[2].y, f[3].y}) - 1.0;
            const double y1 = std::max({f[0].y, f[1].y, f[2].y, f[3].y}) + 1.0;
            if (at.x >= x0 && at.x <= x1 && at.y >= y0 && at.y <= y1) under = id;
        }
        ASSERT_GE(under, 0) << "no base unit under the return";
        const struct {
            const char* what;
            int32_t id;
        } deletions[] = {{"a middle base unit", ids[0].first[ids[0].first.size() / 2]},
                         {"the base unit under the return", under},
                         {"the end wall unit", ids[0].second.back()}};
        for (const auto& d : deletions) {
            SCOPED_TRACE(d.what);
            ASSERT_EQ(SSL003(0, std::to_string(d.id).c_str()), 1);
            ASSERT_EQ(SE1010(0), 1);
            EXPECT_TRUE(CornicesAt(s, at).empty()) << "the return is back:\n"
                                                   << Lines(CornicesAt(s, at));
            const std::vector<std::string> astray = TrimsOverGaps(s);
            EXPECT_TRUE(astray.empty()) << Lines(astray);
            ASSERT_EQ(SE1000(0), 1);
            EXPECT_TRUE(CornicesAt(s, at).empty()) << "the return is back after the undo:\n"
                                                   << Lines(CornicesAt(s, at));
        }
    }
}

} // namespace

namespace {

// An object's record as the scene holds it, byte for byte, with the path it keeps. An object
// names another by its order, which is its rank and moves whenever an object before it is
// removed for good (each step removes those the steps before kept deleted), and its number
// moves when an object numbered before it is deleted: the record names the objects by their
// ids instead, and leaves out its own order and number.
std::string RecordOf(SCENE* s, int r) {
    OBJECT o;
    std::memcpy(&o, s->UseObject(r), sizeof o);
    auto idOf = [s](int32_t order) {
        const int rank = order >= 0 ? s->GetObjectRankFromOrder(order) : -1;
        return rank >= 0 ? int32_t(s->UseObject(rank)->id) : order;
    };
    o.order = 0;
    o.number = 0;
    o.host = idOf(o.host);
    o.parent = idOf(o.parent);
    o.neighbour[0] = idOf(o.neighbour[0]);
    o.neighbour[1] = idOf(o.neighbour[1]);
    std::string bytes(reinterpret_cast<const char*>(&o), sizeof(OBJECT));
    // The path of a mitred trim piece holds, beyond its side, a point of each neighbour, which
    // it only takes its cuts' directions from: its side is where it lies.
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(r, &n);
    const int skip = path && o.kind == OBJTYPE_LINEAR && o.subKind <= 1 && n >= 4 ? 1 : 0;
    if (path)
        bytes.append(reinterpret_cast<const char*>(path + skip),
                     size_t(n - 2 * skip) * sizeof(POINT3D));
    return bytes;
}

// The id of the object an object belongs to (its parent), -1 for none.
int32_t ParentId(SCENE* s, int r) {
    const int32_t order = s->UseObject(r)->parent;
    const int rank = order >= 0 ? s->GetObjectRankFromOrder(order) : -1;
    return rank >= 0 ? int32_t(s->UseObject(rank)->id) : -1;
}

// Every object standing by its id: its record and where it lies.
struct Standing {
    std::map<int32_t, std::string> records, places;
};

Standing StandingObjects(SCENE* s) {
    Standing out;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->state & kObjDeleted) continue;
        const int32_t id = o->id;
        out.records[id] = RecordOf(s, r);
        out.places[id] = LaidAs(s, r);
    }
    return out;
}

// What a delete of one unit changed beyond what it had to, one line each: an object other than
// a trim or a part of the unit gone or its record changed, a trim standing on with its record
// changed, a trim gone though a new one lies just as it lay (laid again with a new id).
std::string ChangedBeyondTheUnit(const Standing& before, const Standing& after, int32_t unit,
                                 const std::map<int32_t, int32_t>& parents,
                                 const std::map<int32_t, bool>& trims) {
    std::string out;
    std::multiset<std::string> newPlaces;
    for (const auto& [id, place] : after.places)
        if (!before.places.count(id)) newPlaces.insert(place);
    for (const auto& [id, record] : before.records) {
        if (id == unit || (parents.count(id) && parents.at(id) == unit)) continue;
        const auto it = after.records.find(id);
        const bool trim = trims.count(id) && trims.at(id);
        if (it == after.records.end()) {
            if (!trim)
                out += "  #" + std::to_string(id) + " " + before.places.at(id) + " is gone\n";
            else if (newPlaces.count(before.places.at(id)))
                out += "  #" + std::to_string(id) + " " + before.places.at(id) +
                       " was laid again as it lay, with a new id\n";
        } else if (it->second != record) {
            // Where the bytes differ first, in the record or past it in its path.
            size_t at = 0;
            while (at < record.size() && at < it->second.size() && record[at] == it->second[at])
                ++at;
            out += "  #" + std::to_string(id) + " " + before.places.at(id) +
                   (after.places.at(id) == before.places.at(id)
                        ? " has its record changed at byte " + std::to_string(at) + "\n"
                        : " now lies " + after.places.at(id) + "\n");
        }
    }
    return out;
}

// A unit deleted at each place of each leg (its first, a middle one, its last; base and wall
// units) lays again only what changed along its run: every other object keeps its id and its
// record byte for byte, the trims of the other runs and those of its own run that lie as they
// lay included. The undo brings back the kitchen as it was.
TEST_F(DeletedUnits, ADeleteLaysAgainOnlyWhatItsRunChanged) {
    struct Place {
        bool counterClockwise;
        int dx, dy;
        const char* worktop;
    };
    const Place places[] = {{false, 0, 0, "PT120"}, {true, 20000, 15000, "PE120"}};
    for (const Kitchen& k : Kitchens())
        for (const Place& p : places) {
            worktop_ = p.worktop;
            SCOPED_TRACE(k.name + " in " + k.room +
                         (p.counterClockwise ? ", walls the other way" : "") + ", " + worktop_);
            OpenSized(k.room.c_str(), kRoomWidth, kRoomDepth, p.counterClockwise, p.dx, p.dy);
            if (HasFatalFailure()) return;
            const auto ids = Lay(k);
            if (HasFatalFailure()) return;
            SCENE* s = Scene();
            std::map<int32_t, bool> trims;
            std::map<int32_t, int32_t> parents;
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                trims[int32_t{s->UseObject(r)->id}] = IsTrim(s->UseObject(r));
                parents[int32_t{s->UseObject(r)->id}] = ParentId(s, r);
            }
            for (size_t l = 0; l < ids.size(); ++l)
                for (int hung = 0; hung < 2; ++hung) {
                    const std::vector<int32_t>& units = hung ? ids[l].second : ids[l].first;
                    if (units.empty()) continue;
                    const std::pair<const char*, int32_t> deletions[] = {
                        {"its first", units.front()},
                        {"a middle", units[units.size() / 2]},
                        {"its last", units.back()}};
                    for (const auto& [where, id] : deletions) {
                        SCOPED_TRACE("leg " + std::to_string(l) + ": " + where +
                                     (hung ? " wall unit" : " base unit") + " #" +
                                     std::to_string(id));
                        ASSERT_EQ(SSL003(0, std::to_string(id).c_str()), 1);
                        const Standing before = StandingObjects(s);
                        ASSERT_EQ(SE1010(0), 1);
                        const Standing after = StandingObjects(s);
                        ASSERT_EQ(after.records.count(id), 0u);
                        const std::string changed =
                            ChangedBeyondTheUnit(before, after, id, parents, trims);
                        EXPECT_TRUE(changed.empty()) << changed;
                        const std::vector<std::string> astray = TrimsOverGaps(s);
                        EXPECT_TRUE(astray.empty()) << Lines(astray);
                        ASSERT_EQ(SE1000(0), 1);
                        const std::string back =
                            Differences(before.places, StandingObjects(s).places);
                        ASSERT_TRUE(back.empty()) << "after the undo:\n" << back;
                        ASSERT_EQ(SSL003(0, ""), 1);
                    }
                }
        }
}

} // namespace

namespace {

// The plinth pieces standing, where each lies, sorted.
std::vector<std::string> Plinths(SCENE* s) {
    std::vector<std::string> out;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        if (IsTrim(s->UseObject(r)) &&
            Text(s->UseObject(r)->reference, sizeof s->UseObject(r)->reference).rfind("PLI", 0) ==
                0)
            out.push_back(LaidAs(s, r));
    std::sort(out.begin(), out.end());
    return out;
}

// The id of the longest plinth piece: the run's front.
int32_t FrontPlinth(SCENE* s) {
    int32_t best = -1, length = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!IsTrim(o) || Text(o->reference, sizeof o->reference).rfind("PLI", 0) != 0) continue;
        if (o->size.x > length) length = o->size.x, best = o->id;
    }
    return best;
}

// The front plinth the designer deleted stays deleted whenever the trims are laid again by the
// exported laying call (the desktop's steps), with the kitchen moved as a whole, after a save
// and a reopening; undone, the deletion is forgotten and the plinth stays through the next
// laying.
TEST_F(DeletedUnits, ATrimTheDesignerDeletedStaysDeletedWhenTheTrimsAreLaidAgain) {
    for (const bool counterClockwise : {false, true}) {
        SCOPED_TRACE(counterClockwise ? "walls the other way, moved" : "as stored");
        OpenSized("0010.SCN", kRoomWidth, kRoomDepth, counterClockwise,
                  counterClockwise ? 20000 : 0, counterClockwise ? 15000 : 0);
        if (HasFatalFailure()) return;
        Lay(Kitchens().front());
        if (HasFatalFailure()) return;
        SCENE* s = Scene();
        const std::vector<std::string> whole = Plinths(s);
        const int32_t front = FrontPlinth(s);
        ASSERT_GE(front, 0);
        ASSERT_EQ(SSL003(0, std::to_string(front).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        const std::vector<std::string> without = Plinths(s);
        ASSERT_EQ(without.size() + 1, whole.size());
        demotest::LayTrims();
        EXPECT_EQ(Plinths(s), without) << "laid again";
        // The undo brings it back, and the laying keeps it.
        ASSERT_EQ(SE1000(0), 1);
        ASSERT_EQ(Plinths(s), whole);
        demotest::LayTrims();
        EXPECT_EQ(Plinths(s), whole) << "laid again after the undo";
        ASSERT_EQ(SSL003(0, std::to_string(FrontPlinth(s)).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_EQ(Plinths(s), without);

        // The whole kitchen moved: the deletion goes with its units.
        ASSERT_EQ(SE1015(0), 1);
        ASSERT_EQ(SSL005(0, 0, 0, 0, 0, 0, 0, 150, -100, 0, 0, 0, 0, 0, 0, 0), 1);
        ASSERT_EQ(SSL003(0, ""), 1);
        const std::vector<std::string> moved = Plinths(s);
        ASSERT_NE(moved, without);
        demotest::LayTrims();
        EXPECT_EQ(Plinths(s), moved) << "laid again after the move";

        const std::string saved = copy_.Path("sans-plinthe.SCN");
        ASSERT_EQ(SF1001(0, saved.c_str()), 1);
        ASSERT_EQ(SF1000(0, saved.c_str()), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        EXPECT_EQ(Plinths(Scene()), moved) << "opened again";
        demotest::LayTrims();
        EXPECT_EQ(Plinths(Scene()), moved) << "opened again and laid again";
    }
}

// What a unit keeps of the trims deleted along it, damaged in the file (a length that is no
// whole number of its records, values that are no numbers), is read as nothing: the trims are
// laid along it, and the scene saves and opens again.
TEST_F(DeletedUnits, DamagedKeptDeletionsLayEveryTrim) {
    OpenSized("0010.SCN", kRoomWidth, kRoomDepth, false, 0, 0);
    if (HasFatalFailure()) return;
    const auto ids = Lay(Kitchens().front());
    if (HasFatalFailure()) return;
    SCENE* s = Scene();
    const std::vector<std::string> whole = Plinths(s);
    const int32_t front = FrontPlinth(s);
    ASSERT_EQ(SSL003(0, std::to_string(front).c_str()), 1);
    ASSERT_EQ(SE1010(0), 1);
    ASSERT_LT(Plinths(s).size(), whole.size());
    const int unit = s->GetObjectRankFromId(ids[0].first[0]);
    int32_t length = 0;
    const char* kept = static_cast<const char*>(s->UseObjectExtraData(unit, 11, &length));
    ASSERT_NE(kept, nullptr) << "the base unit keeps nothing of the plinth deleted along it";
    ASSERT_GT(length, 0);
    std::string record(kept, size_t(length));
    const double nan = std::nan("");
    struct Damage {
        const char* what;
        std::string bytes;
    } const damages[] = {
        {"cut short", record.substr(0, record.size() - 3)},
        {"a byte too many", record + "x"},
        {"no number", record.substr(0, 20) + std::string(reinterpret_cast<const char*>(&nan), 8) +
                          record.substr(28)},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Every unit of the run keeps the damaged bytes.
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            if (s->HasObjectExtraData(r, 11)) {
                ASSERT_EQ(s->SetObjectExtraData(r, 11, d.bytes.data(), int(d.bytes.size())), 1);
            }
        }
        const std::string saved = copy_.Path("abimee.SCN");
        ASSERT_EQ(SF1001(0, saved.c_str()), 1);
        ASSERT_EQ(SF1000(0, saved.c_str()), 1);
        ASSERT_EQ(CF0001(0, "DEMO2.cat", ""), 1);
        s = Scene();
        demotest::LayTrims();
        EXPECT_EQ(Plinths(s), whole);
        // Deleted again for the next damage.
        ASSERT_EQ(SSL003(0, std::to_string(FrontPlinth(s)).c_str()), 1);
        ASSERT_EQ(SE1010(0), 1);
        ASSERT_LT(Plinths(s).size(), whole.size());
    }
}

} // namespace

namespace {

bool Meets(const RECT2D& a, const RECT2D& b) {
    return a.xmax >= b.xmin && a.xmin <= b.xmax && a.ymax >= b.ymin && a.ymin <= b.ymax;
}

// The plan entries whose outline bounds, or drawing's rectangle, meet the probe: read one by one.
std::vector<int32_t> ScannedMeeting(SCENE* s, const RECT2D& probe, orvex::PlanBounds which) {
    std::vector<int32_t> ranks;
    for (int r = 0; r < s->store2D.GetEntryNb(); ++r) {
        RECT2D b{};
        const int has = which == orvex::PlanBounds::Outline
                            ? SCENE2D_GetEntriesOutlineBounds(&s->store2D, r, 1, 1, &b)
                            : s->store2D.GetEntriesRect2D(r, 1, &b, 0);
        if (has && Meets(b, probe)) ranks.push_back(r);
    }
    return ranks;
}

// Whether the plan index answers, around every trim piece standing and over the room, what
// reading every entry answers, each piece found where it lies; one line per disagreement.
std::vector<std::string> IndexAgainstScan(SCENE* s, double x0, double y0, double x1, double y1) {
    std::vector<std::string> faults;
    std::vector<std::pair<RECT2D, int>> probes;
    const int32_t step = int32_t(std::lround(s->MMToSceneUnit(700)));
    for (int32_t x = int32_t(x0) - step; x < int32_t(x1) + step; x += step)
        for (int32_t y = int32_t(y0) - step; y < int32_t(y1) + step; y += step)
            probes.push_back({RECT2D{x, y, x + step, y + step}, -1});
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = orvex::PeekObject(s, r);
        if (!IsTrim(o)) continue;
        RECT2D b{}, drawn{};
        if (!s->store2D.GetEntriesRect2D(r, 1, &drawn, 0))
            faults.push_back("nothing drawn on the plan for " + LaidAs(s, r));
        if (!SCENE2D_GetEntriesOutlineBounds(&s->store2D, r, 1, 1, &b)) continue;
        probes.push_back({RECT2D{b.xmin - 4, b.ymin - 4, b.xmax + 4, b.ymax + 4}, r});
        // Its middle alone: a search by a point of the piece finds it.
        const int32_t cx = int32_t((int64_t(b.xmin) + b.xmax) / 2);
        const int32_t cy = int32_t((int64_t(b.ymin) + b.ymax) / 2);
        probes.push_back({RECT2D{cx, cy, cx, cy}, r});
    }
    for (const auto& [p, piece] : probes)
        for (const orvex::PlanBounds which :
             {orvex::PlanBounds::Outline, orvex::PlanBounds::Drawn}) {
            std::vector<int32_t> found;
            if (!orvex::PlanBoundsMeeting(s, p, &found, which)) {
                faults.push_back("the scene has no plan index");
                return faults;
            }
            const std::vector<int32_t> scanned = ScannedMeeting(s, p, which);
            if (found == scanned) continue;
            std::ostringstream line;
            line << (which == orvex::PlanBounds::Drawn ? "drawings" : "outlines") << " about ("
                 << p.xmin << ", " << p.ymin << ")-(" << p.xmax << ", " << p.ymax << ")";
            if (piece >= 0) line << " around " << LaidAs(s, piece);
            line << ": the index misses";
            for (const int32_t r : scanned)
                if (!std::binary_search(found.begin(), found.end(), r))
                    line << " "
                         << Text(orvex::PeekObject(s, r)->reference, sizeof(OBJECT::reference))
                         << "@" << r;
            line << ", finds besides";
            for (const int32_t r : found)
                if (!std::binary_search(scanned.begin(), scanned.end(), r)) line << " @" << r;
            faults.push_back(line.str());
        }
    // A search by footprint finds every piece about its own.
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = orvex::PeekObject(s, r);
        if (!IsTrim(o)) continue;
        POINT2D f[4];
        o->GetFootprint2D(f);
        RECT2D b{};
        b.SetFromPoints(f, 4);
        std::vector<int32_t> found;
        if (orvex::PlanBoundsMayMeet(s, b, &found) &&
            !std::binary_search(found.begin(), found.end(), int32_t(r)))
            faults.push_back("by its footprint, the index misses " + LaidAs(s, r));
    }
    return faults;
}

// Pieces of one article laid twice over the same place: the same article along the same path.
std::vector<std::string> PiecesTwice(SCENE* s) {
    std::vector<std::string> layout = TrimLayout(s), twice;
    for (size_t i = 1; i < layout.size(); ++i)
        if (layout[i] == layout[i - 1]) twice.push_back(layout[i]);
    return twice;
}

} // namespace

// Units selected together and deleted, the delete undone, redone and undone again, as the
// desktop does: after each step the plan index finds every worktop piece and trim where it lies,
// as reading every plan entry finds them, and the worktops and trims laid again over the whole
// kitchen, after the redo and after the last undo, are those of the kitchen as it then stands
// (the delete's, the kitchen never edited), none laid twice.
TEST_F(DeletedUnits, PiecesBroughtBackByUndoAndRedoAreFoundWhereTheyLie) {
    ForEachKitchenLaidAtTwoPlaces([&](const Kitchen&, const auto& ids) {
        SCENE* s = Scene();
        auto expectIndexAgrees = [&](const char* after) {
            const std::vector<std::string> faults = IndexAgainstScan(s, x0_, y0_, x1_, y1_);
            EXPECT_TRUE(faults.empty()) << "after " << after << ":\n" << Lines(faults);
        };
        expectIndexAgrees("the laying");
        // The kitchen never edited, laid again over the whole: what the edited one must give.
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        const std::vector<std::string> reference = TrimLayout(s);
        const auto standing = Placement(s);

        // A middle base unit and the end one of each leg, with a wall unit, selected together.
        std::string selection;
        for (const auto& [base, hung] : ids) {
            std::vector<int32_t> chosen;
            if (base.size() >= 3) chosen = {base[base.size() / 2], base.back()};
            if (!hung.empty()) chosen.push_back(hung.front());
            for (const int32_t id : chosen)
                selection += (selection.empty() ? "" : ",") + std::to_string(id);
        }
        ASSERT_EQ(SSL003(0, selection.c_str()), 1) << selection;
        ASSERT_EQ(SE1010(0), 1);
        expectIndexAgrees("the delete");
        const std::vector<std::string> deleted = TrimLayout(s);
        ASSERT_EQ(SE1000(0), 1);
        expectIndexAgrees("the undo");
        EXPECT_EQ(Differences(standing, Placement(s)), "") << "after the undo";
        ASSERT_EQ(SE1000(0), 1);
        expectIndexAgrees("the redo");
        EXPECT_TRUE(TrimLayout(s) == deleted) << "after the redo:\n" << Lines(TrimLayout(s));
        // Laid again over the whole kitchen with the units gone: nothing to change, nothing
        // laid twice; the undo takes the laying back with the delete.
        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        expectIndexAgrees("the laying again after the redo");
        EXPECT_TRUE(PiecesTwice(s).empty()) << "laid twice after the redo:\n"
                                            << Lines(PiecesTwice(s));
        EXPECT_TRUE(TrimLayout(s) == deleted) << "laid again after the redo:\n"
                                              << Lines(TrimLayout(s)) << "after the delete:\n"
                                              << Lines(deleted);
        ASSERT_EQ(SE1000(0), 1);
        expectIndexAgrees("the undo of the redo");
        EXPECT_EQ(Differences(standing, Placement(s)), "") << "after the undo of the redo";
        SSL003(0, "");

        SE1013(0, "DEMO", worktop_, "0", 1);
        demotest::LayTrims();
        expectIndexAgrees("the laying again");
        const std::vector<std::string> twice = PiecesTwice(s);
        EXPECT_TRUE(twice.empty()) << "laid twice:\n" << Lines(twice);
        EXPECT_TRUE(TrimLayout(s) == reference)
            << "laid again after the undo:\n"
            << Lines(TrimLayout(s)) << "laid over the kitchen never edited:\n"
            << Lines(reference);
        EXPECT_EQ(Differences(standing, Placement(s)), "") << "laid again after the undo";
    });
}
