// A kitchen of about 2,000 and 20,000 objects laid as the desktop lays it, through the flat
// calls of a session, in two layouts: the benchmarks' own (argument "desktop" 0), the room's
// four walls and a wall behind each row, rows of base units 3.7 m long dropped with the
// collision push, the worktops laid once, then the hobs and sinks set into them and the wall
// units hung above; and the desktop's (1), rows standing free of any wall with tall units and
// a fridge among the base units, every run's worktop laid, hobs, sinks and wall units. On it,
// what a designer does to a kitchen that size: everything deleted (select all, delete, the
// worktops laid again, as the desktop's delete), that delete undone, the worktops and the
// other linear articles laid once, an article dropped with or without the collision push and
// with or without the worktops laid again after it (as the desktop's drop), a hob or sink set
// into the worktops, and a unit moved. Each edit is taken back outside the timing, so every
// run meets the same kitchen. The whole-kitchen edits (the delete, its undo, the laying)
// should cost at most about ten times as much per ten-fold step; one drop, one set-in and one
// move cost what they touch: at most 1.5 times as much in the larger kitchen.
#include "bench/bench_session.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include "bench/bench_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kCatalog = "DEMO";
constexpr const char* kWorktop = "PT120";
// The demo's other linear articles, laid after the worktops as the desktop's 3D step does.
constexpr const char* kLinears[] = {"CORN240", "CACHEL240", "PLI240", "CHANT240"};
constexpr int32_t kRoomWidth = 4100, kRowStep = 1000, kThickness = 100;
// Set into the worktop this far from the row's back, as the desktop's tests drop them.
constexpr int32_t kInset = 20;

double Minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// One unit of a row: the base unit, what is set into the worktop over it and what hangs over
// it (none when null).
struct RowUnit {
    const char* base;
    int32_t width;
    const char* setIn;
    const char* above;
};
constexpr RowUnit kRowUnits[] = {
    {"MB1P060", 600, "PLAQUE", "MH1P060"},
    {"MB2P080", 800, "EVIER", "MH2P080"},
    {"MB1P045", 450, nullptr, nullptr},
};
// The desktop's rows: an oven tall unit and a fridge break the runs of base units, so that
// each row has worktops of its own on either side of them.
constexpr RowUnit kDesktopRowUnits[] = {
    {"MB1P060", 600, "PLAQUE", "MH1P060"}, {"MB2P080", 800, "EVIER", "MH2P080"},
    {"COF060", 600, nullptr, nullptr},     {"MB1P045", 450, nullptr, nullptr},
    {"FRIGO", 600, nullptr, nullptr},
};
// Objects a group makes with the constituents of its articles and its share of the walls and
// worktop pieces (measured; it only sizes the kitchen).
constexpr int kObjectsPerGroup = 14;
constexpr int kObjectsPerDesktopGroup = 20;
// The set-in articles left for the set-in benchmark, the last ones of the kitchen.
constexpr size_t kReservedSetIns = 12;

struct Placed {
    const char* reference;
    int32_t x, y;
};

// The kitchen in a session of its own. Ok() is false when a wall or an article could not be
// put; `reserved` holds the last set-in articles, left for the set-in benchmark.
struct EditKitchen {
    BenchSession session;
    std::vector<Placed> reserved;
    int32_t dropX = 0, dropY = 0; // where the drop benchmark's unit lands on a unit's end
    int32_t lastBase = -1;        // the id of the last base unit dropped

    EditKitchen(int objects, bool desktop) {
        SCENE* s = session.Scene();
        if (!s || CF0001(session.id, "DEMO.cat", "") != 1) return;
        std::vector<Placed> bases, setIns, aboves;
        const int groups =
            std::max(1, objects / (desktop ? kObjectsPerDesktopGroup : kObjectsPerGroup));
        const RowUnit* units = desktop ? kDesktopRowUnits : kRowUnits;
        const size_t unitCount = desktop ? std::size(kDesktopRowUnits) : std::size(kRowUnits);
        int32_t x = 200, y = kThickness;
        for (int g = 0; g < groups; ++g)
            for (size_t k = 0; k < unitCount; ++k) {
                const RowUnit& u = units[k];
                if (x + u.width > kRoomWidth - 200) {
                    x = 200;
                    y += kRowStep;
                }
                bases.push_back({u.base, x, y});
                if (u.setIn) setIns.push_back({u.setIn, x, y + kInset});
                if (u.above) aboves.push_back({u.above, x, y});
                x += u.width;
            }
        const int32_t depth = y + kRowStep + 2000;
        const POINT3D corners[5] = {{0, 0, 0, 0},
                                    {kRoomWidth, 0, 0, 0},
                                    {kRoomWidth, depth, 0, 0},
                                    {0, depth, 0, 0},
                                    {0, 0, 0, 0}};
        for (int k = 0; k < 4; ++k)
            if (!PutWall(corners[k], corners[k + 1])) return;
        // Every row after the first stands against a wall of its own, as a run along a wall;
        // the desktop's rows stand free.
        for (int32_t wy = kRowStep; !desktop && wy <= y; wy += kRowStep)
            if (!PutWall({0, wy, 0, 0}, {kRoomWidth, wy, 0, 0})) return;
        for (const Placed& p : bases)
            if ((lastBase = Drop(p)) < 0) return;
        if (!SE1013(session.id, kCatalog, kWorktop, "0", 1)) return;
        // The last set-in articles are left out: the set-in benchmark puts them.
        const size_t kept = setIns.size() - std::min(setIns.size(), kReservedSetIns);
        reserved.assign(setIns.begin() + std::ptrdiff_t(kept), setIns.end());
        for (size_t i = 0; i < kept; ++i)
            if (Drop(setIns[i]) < 0) return;
        for (const Placed& p : aboves)
            if (Drop(p) < 0) return;
        dropX = x - 100;
        dropY = y;
        orvex::GetAction(s, kActionNone);
        // The worktops laid once more and that undone: the stores grow once to what an edit of
        // the kitchen needs, as in a kitchen the designer has been editing, so that the first
        // benchmark to run does not pay alone for that growth of stores of the whole kitchen
        // (a run of the larger kitchen is timed once, the smaller one's least of three).
        if (!LayWorktops() || SE1000(session.id) != 1) return;
        orvex::GetAction(s, kActionNone);
        // And one unit dropped and undone: the undo of the laying had every index of the
        // objects (selection, like objects, plan bounds) read again at the next edit, which the
        // larger kitchen's one timed run would otherwise pay for instead of its edit.
        if (Drop({"MB1P030", dropX, dropY}) < 0 || SE1000(session.id) != 1) return;
        orvex::GetAction(s, kActionNone);
        ok_ = true;
    }
    bool Ok() const { return ok_; }
    int Objects() const { return int(session.Scene()->GetObjectNb()); }

    // An article dropped as the desktop drops it: its catalogue sizes and altitude, with the
    // collision push unless told. Its id, -1 when refused.
    int32_t Drop(const Placed& p, bool push = true) const {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference(kCatalog, p.reference, 0, 0)) return -1;
        return SE1012(session.id, kCatalog, p.reference, 0, o.size.x, o.size.y, o.size.z, p.x, p.y,
                      o.pos.z, o.altitudeType, 0.0, 0, push ? 1 : 0, 0);
    }
    bool PutWall(const POINT3D& a, const POINT3D& b) const {
        SCENE* s = session.Scene();
        orvex::GetAction(s, kActionPut);
        return orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, kThickness, 2500, 0) >= 0;
    }
    // The worktops laid again, as the desktop does after an edit.
    bool LayWorktops() const { return SE1013(session.id, kCatalog, kWorktop, "0", 1) == 1; }

  private:
    bool ok_ = false;
};

// One kitchen of each size, laid once and kept to the program's end: the engine's own state is
// torn down before the program's statics, and a session cannot be ended after it.
EditKitchen* Kitchen(int objects, bool desktop) {
    static auto* laid = new std::map<std::pair<int, bool>, std::unique_ptr<EditKitchen>>;
    auto& k = (*laid)[{objects, desktop}];
    if (!k) k = std::make_unique<EditKitchen>(objects, desktop);
    return k->Ok() ? k.get() : nullptr;
}

// The kitchen of the benchmark's size (argument 0) and layout (argument 1); null, the
// benchmark skipped, when it cannot be laid.
EditKitchen* KitchenOrSkip(benchmark::State& state) {
    EditKitchen* k = Kitchen(int(state.range(0)), state.range(1) != 0);
    if (!k || k->reserved.empty()) state.SkipWithError("the kitchen cannot be laid");
    return k && !k->reserved.empty() ? k : nullptr;
}

// The undo step closed, as the next edit closes it, outside the timing.
void CloseStep(benchmark::State& state, SCENE* s) {
    state.PauseTiming();
    orvex::GetAction(s, kActionNone);
    state.ResumeTiming();
}

// The edit just timed undone and its step closed, outside the timing. False when the undo
// failed.
bool UndoUntimed(benchmark::State& state, const EditKitchen& k) {
    state.PauseTiming();
    const bool undone = SE1000(k.session.id) == 1;
    orvex::GetAction(k.session.Scene(), kActionNone);
    state.ResumeTiming();
    return undone;
}

// Argument 2: 0 the desktop's delete of everything (select all, delete, the worktops laid
// again), its undo not timed; 1 the undo of that delete, the delete not timed.
void BM_KitchenDeleteAll(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    const bool undo = state.range(2) == 1;
    const int32_t id = k->session.id;
    const int objects = k->Objects();
    for (auto _ : state) {
        if (undo) state.PauseTiming();
        const bool deleted = SE1015(id) == 1 && SE1010(id) == 1;
        k->LayWorktops();
        if (undo) state.ResumeTiming();
        if (!undo) state.PauseTiming();
        const bool undone = SE1000(id) == 1;
        if (!undo) state.ResumeTiming();
        CloseStep(state, k->session.Scene());
        if (!deleted || !undone) {
            state.SkipWithError("the delete or its undo failed");
            break;
        }
    }
    state.counters["objects"] = objects;
}

// The worktops laid once over the whole kitchen (argument 2 = 0), or every linear article of
// the demo's runs after them (1), the pieces they replace kept deleted until the step closes.
void BM_KitchenLayLinears(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    const bool all = state.range(2) == 1;
    SCENE* s = k->session.Scene();
    for (auto _ : state) {
        bool ok = k->LayWorktops();
        if (all)
            for (const char* linear : kLinears)
                ok = SE1013(k->session.id, kCatalog, linear, "0", 1) == 1 && ok;
        // The extra runs taken away again, so that the kitchen stays the same.
        state.PauseTiming();
        if (all)
            for (const char* linear : kLinears)
                SE1013(k->session.id, kCatalog, linear, "0", 0);
        orvex::GetAction(s, kActionNone);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("a linear article could not be laid");
            break;
        }
    }
    state.counters["objects"] = k->Objects();
}

// The desktop's drop: a unit dropped half over the end of the last row with the collision
// push, then the worktops laid again (argument 2 = 1) or not (0); undone outside the timing.
// Argument 3 = 0 drops it without the push.
void BM_KitchenDrop(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    const bool relay = state.range(2) == 1, push = state.range(3) == 1;
    SCENE* s = k->session.Scene();
    int32_t pushed = 0;
    for (auto _ : state) {
        const int32_t id = k->Drop({"MB1P030", k->dropX, k->dropY}, push);
        if (relay) k->LayWorktops();
        const int rank = id >= 0 ? s->GetObjectRankFromId(id) : -1;
        if (rank >= 0) pushed = s->UseObject(rank)->pos.x - k->dropX;
        if (!UndoUntimed(state, *k) || id < 0) {
            state.SkipWithError("the drop or its undo failed");
            break;
        }
    }
    state.counters["objects"] = k->Objects();
    state.counters["pushed"] = pushed;
}

// A unit of the last row, selected alone as a click selects it, moved 10 along the row by the
// desktop's move with the collision push; undone outside the timing.
void BM_KitchenMove(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    SCENE* s = k->session.Scene();
    // The last base unit dropped, at the end of the last row.
    const int rank = k->lastBase >= 0 ? s->GetObjectRankFromId(k->lastBase) : -1;
    if (rank < 0) {
        state.SkipWithError("no unit in the last row");
        return;
    }
    int32_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s->SelectAllObjects(kObjSelected, 0);
        s->SetObjectState(rank, kObjSelected, 1);
        const POINT3D from = s->UseObject(rank)->pos;
        state.ResumeTiming();
        SSL005(k->session.id, from.x, from.y, from.z, 0, 0, 0, from.x + 10, from.y, from.z, 0, 0, 0,
               0, 0, 1);
        moved = s->UseObject(rank)->pos.x - from.x;
        if (!UndoUntimed(state, *k)) {
            state.SkipWithError("the move's undo failed");
            break;
        }
    }
    state.counters["objects"] = k->Objects();
    state.counters["moved"] = moved;
}

// What the plan step does from the release of a dragged unit to its picture: the unit of the
// last row, selected alone as a click selects it, moved 10 pixels along its row by the pixel
// move with the collision push, the worktops laid again, the plan exported as the work space's
// picture and the selection's overlay over it, with the automatic dimensions the room step
// switches on, and the moved unit's picture of the attributes' panel. Undone outside the timing. A
// kitchen of about 60 units (150 objects) and ten times that: the release costs what it touches, at
// most about 1.5 times as much in the larger.
void BM_KitchenPlanRelease(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    constexpr int kPlanWidth = 653, kPlanHeight = 407;
    const int32_t id = k->session.id;
    SCENE* s = k->session.Scene();
    const int rank = k->lastBase >= 0 ? s->GetObjectRankFromId(k->lastBase) : -1;
    if (rank < 0) {
        state.SkipWithError("no unit in the last row");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder =
        fs::temp_directory_path(ec) / ("bench-plan-release-" + std::to_string(getpid()));
    fs::create_directories(folder, ec);
    const std::string plan = (folder / "PLAN.BMP").string();
    const std::string overlay = (folder / "SELIMAGE.BMP").string();
    const std::string attributes = (folder / "ATTR2.JPG").string();
    // The plan framed on the kitchen with its automatic dimensions, as the desktop shows it.
    char on[] = "1";
    SS0004(id, 0, on);
    SCN_SetDrawModeAndView(s, 0);
    SZ1005(id);
    SF1005(id, plan.c_str(), kPlanWidth, kPlanHeight, "", 0, 75, 1);
    bool ok = true;
    int32_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s->SelectAllObjects(kObjSelected, 0);
        s->SetObjectState(rank, kObjSelected, 1);
        const POINT3D from = s->UseObject(rank)->pos;
        const int px = SCN_ConvertCoord(id, kPlanWidth, kPlanHeight, from.x, 1, 1);
        const int py = SCN_ConvertCoord(id, kPlanWidth, kPlanHeight, from.y, 0, 1);
        state.ResumeTiming();
        ok = SSL004(id, kPlanWidth, kPlanHeight, px, py, 0, px + 10, py, 0, 0, 0, 1) == 1;
        ok = k->LayWorktops() && ok;
        ok = SF1005(id, plan.c_str(), kPlanWidth, kPlanHeight, "", 0, 75, 1) == 1 && ok;
        ok = SF1006(id, overlay.c_str(), kPlanWidth, kPlanHeight, "", 0) == 1 && ok;
        ok = SO1023(id, k->lastBase, 0, 4, attributes.c_str(), 120, 90, "", 0, 75, 1) == 1 && ok;
        moved = s->UseObject(rank)->pos.x - from.x;
        if (!UndoUntimed(state, *k) || !ok) {
            state.SkipWithError("the release or its undo failed");
            break;
        }
    }
    fs::remove_all(folder, ec);
    state.counters["objects"] = k->Objects();
    state.counters["moved"] = moved;
}

// The hobs and sinks of the last row set into its worktop one after the other, each dropped
// with the collision push and undone outside the timing: twelve set-ins, the same at both
// sizes.
void BM_KitchenSetIn(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    for (auto _ : state)
        for (const Placed& p : k->reserved) {
            const int32_t id = k->Drop(p);
            if (!UndoUntimed(state, *k) || id < 0) {
                state.SkipWithError("a set-in article could not be put or undone");
                break;
            }
        }
    state.counters["objects"] = k->Objects();
    state.counters["articles"] = double(k->reserved.size());
}

// The first save of the kitchen: every object that keeps its finishes as text is given them
// before the file is written, as the desktop saves. Each run takes them away first (not timed), as a kitchen laid
// and never saved holds none. At most about ten times as much per ten-fold step.
void BM_KitchenFirstSave(benchmark::State& state) {
    EditKitchen* k = KitchenOrSkip(state);
    if (!k) return;
    SCENE* s = k->session.Scene();
    std::error_code ec;
    const std::string file = (std::filesystem::temp_directory_path(ec) /
                              ("bench-first-save-" + std::to_string(getpid()) + ".scn"))
                                 .string();
    const int kept = TimeFirstSaves(state, s, file.c_str());
    std::filesystem::remove(file, ec);
    state.counters["objects"] = k->Objects();
    state.counters["finishesKept"] = kept;
}

// Each benchmark over both sizes and layouts, with its variants (argument 2, and 3 for
// `variant2`) when it has some: three runs of the smaller kitchen, one of the larger, whose
// edits take long on the old code.
void Register(const char* name, void (*run)(benchmark::State&), const char* variant = nullptr,
              const char* variant2 = nullptr) {
    for (const int objects : {2000, 20000}) {
        auto* b = benchmark::RegisterBenchmark(name, run);
        if (variant2)
            b->ArgsProduct({{objects}, {0, 1}, {0, 1}, {0, 1}})
                ->ArgNames({"objects", "desktop", variant, variant2});
        else if (variant)
            b->ArgsProduct({{objects}, {0, 1}, {0, 1}})->ArgNames({"objects", "desktop", variant});
        else
            b->ArgsProduct({{objects}, {0, 1}})->ArgNames({"objects", "desktop"});
        b->Unit(benchmark::kMillisecond)->Iterations(1);
        if (objects < 20000) b->Repetitions(3)->ComputeStatistics("min", Minimum);
    }
}

const bool kRegistered = [] {
    Register("BM_KitchenDeleteAll", BM_KitchenDeleteAll, "undo");
    Register("BM_KitchenLayLinears", BM_KitchenLayLinears, "all");
    Register("BM_KitchenDrop", BM_KitchenDrop, "relay", "push");
    Register("BM_KitchenSetIn", BM_KitchenSetIn);
    Register("BM_KitchenMove", BM_KitchenMove);
    Register("BM_KitchenFirstSave", BM_KitchenFirstSave);
    for (const int objects : {150, 1500})
        benchmark::RegisterBenchmark("BM_KitchenPlanRelease", BM_KitchenPlanRelease)
            ->Args({objects, 1})
            ->ArgNames({"objects", "desktop"})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Repetitions(3)
            ->ComputeStatistics("min", Minimum);
    return true;
}();

} // namespace
