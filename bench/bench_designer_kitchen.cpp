// A kitchen of 200, 2,000 and 20,000 demo articles grown as a designer grows it: a new scene of
// the demo SPACE.INI, the room's four walls drawn first, then every article put one at a time
// by the call the desktop's drop reaches (each placing its own undo step, built as it is put,
// selected and made active, given its automatic altitude and pushed out of what it meets). Then
// the kitchen saved and read back, the merged estimate (every line with its description, the
// summary line and the fourteen totals), its views, and 100 edits (one selected article moved
// by the selection move) each undone at once. Two layouts: dense, the rows of the scale
// benchmark's kitchen (articles side by side, wall units over them, rows 1 m apart), and
// sparse, the same articles standing 400 apart in rows 2 m apart, touching nothing. Times are
// the thread's processor time, the minimum of five runs (three for the 20,000 build); every
// ten-fold step should cost about ten times as much.
#include "bench/bench_kitchen_view.h"
#include "tests/support/kitchen_rows.h"

#include "engine/base/list.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "platform/gdi/gdi.h"

#include "bench/bench_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kEdits = 100;

double Minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Argument 0 the layout (0 dense, 1 sparse), argument 1 the articles; five runs each.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 1}, {200, 2000, 20000}})
        ->ArgNames({"sparse", "articles"})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", Minimum);
}

// A kitchen grown by the designer's calls. Ok() is false when the demo catalogue could not be
// read, or a wall or an article could not be put.
struct DesignerKitchen : BenchRoomScene {
    static constexpr int32_t kRoomWidth = 12000;

    int articles = 0;
    int moved = 0; // articles the placing put elsewhere than they were dropped

    // With worktops 1, the demo's worktops are put along the first row once its units are, and
    // the rest of the kitchen after them; with 2, worktops are put along every row once the
    // whole kitchen is.
    DesignerKitchen(int articleCount, bool sparse, int worktops = 0)
        : BenchRoomScene(BenchDemoCatalogue::Get().Ini().c_str()) {
        if (!BenchDemoCatalogue::Get().Ok()) return;
        // Where each article goes, worked out first: the room is drawn before anything in it.
        const auto rows = testsupport::LayOutInRows(kBenchArticles, kBenchArticleKinds,
                                                    articleCount, sparse, kRoomWidth, kThickness);
        const int32_t depth = rows.depth;
        const POINT3D corners[5] = {{0, 0, 0, 0},
                                    {kRoomWidth, 0, 0, 0},
                                    {kRoomWidth, depth, 0, 0},
                                    {0, depth, 0, 0},
                                    {0, 0, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            orvex::GetAction(s, kActionPut);
            if (orvex::PutSystemObject(s, OBJTYPE_WALL, &corners[k], &corners[k + 1], 0, kThickness,
                                       2500, 0) < 0)
                return;
            ++walls;
        }
        firstRow = rows.places.empty() ? 0 : rows.places.front().y;
        for (const auto& d : rows.places) {
            if (worktops == 1 && !worktopsLaid && d.y != firstRow) {
                // Worktops of 1,200 put by hand end to end along the first row's units.
                for (int32_t x = 200; x + 1200 <= kRoomWidth - 200; x += 1200)
                    if (!PutWorktop(x, firstRow)) return;
                worktopsLaid = true;
            }
            if (!Place(d.article->reference, d.x, d.y)) return;
        }
        if (worktops == 2) {
            // Worktops of 1,200 put by hand end to end along every row, once the kitchen is.
            std::vector<int32_t> rowsY;
            for (const auto& d : rows.places)
                if (std::find(rowsY.begin(), rowsY.end(), d.y) == rowsY.end()) rowsY.push_back(d.y);
            for (const int32_t y : rowsY)
                for (int32_t x = 200; x + 1200 <= kRoomWidth - 200; x += 1200)
                    if (!PutWorktop(x, y)) return;
            worktopsLaid = true;
        }
        depth_ = depth;
        ok_ = true;
    }
    bool Ok() const { return ok_; }
    int Objects() const { return int(s->GetObjectNb()); }

    int32_t firstRow = 0; // the y of the first row, along which the worktops lie
    bool worktopsLaid = false;

    // The room's inside depth.
    int32_t Depth() const { return depth_; }

    // As the drop of an article on the plan: the article made from its reference at the point,
    // put as the scene's next undo step, selected alone and active, its altitude and collisions
    // treated.
    bool Place(const char* reference, int32_t x, int32_t y) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!s->InitObjectFromReference(&o, "DEMO", reference, 0, -1, -1, -1, x, y, 0, -1, 0.0, 0))
            return false;
        orvex::GetAction(s, kActionPut);
        const int32_t id = s->nextObjectId;
        if (orvex::PutCatalogObject(s, &o, -1, -1, 0) <= 0) return false;
        const int rank = s->GetObjectRankFromId(id);
        if (rank < 0) return false;
        s->SelectAllObjects(kObjSelected, 0);
        s->SetObjectState(rank, kObjSelected, 1);
        orvex::SetActiveObject(s, rank);
        orvex::TreatSelAutomaticAltitude(s, kObjSelected);
        orvex::TreatSelCrash(s, 0);
        const OBJECT* put = s->UseObject(rank);
        if (put->pos.x != x || put->pos.y != y) ++moved;
        ++articles;
        return true;
    }

  private:
    // A worktop dropped by hand, as its own undo step: it lies on the units under it.
    bool PutWorktop(int32_t x, int32_t y) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!s->InitObjectFromReference(&o, "DEMO", "PT120", 0, -1, -1, -1, x, y, 0, -1, 0.0, 0))
            return false;
        orvex::GetAction(s, kActionPut);
        return orvex::PutCatalogObject(s, &o, -1, -1, 0) > 0;
    }
    bool ok_ = false;
    int32_t depth_ = 0;
};

// One kitchen of each layout and size for the operations after the build, grown once.
DesignerKitchen* Kitchen(int sparse, int articles, int worktops = 0) {
    // Kept to the program's end and never destroyed: the engine's own state is torn down
    // before the program's statics, and a scene cannot be released after it.
    static auto* grown = new std::map<std::tuple<int, int, int>, std::unique_ptr<DesignerKitchen>>;
    auto& k = (*grown)[{sparse, articles, worktops}];
    if (!k) k = std::make_unique<DesignerKitchen>(articles, sparse != 0, worktops);
    return k->Ok() ? k.get() : nullptr;
}

BenchFolder& Files() {
    static BenchFolder folder("bench-designer-kitchen");
    return folder;
}

// The file of a kitchen of each layout and size.
std::string KitchenFile(int sparse, int articles) {
    return Files().File("kitchen-" + std::to_string(sparse) + "-" + std::to_string(articles) +
                        ".scn");
}

void BM_DesignerBuild(benchmark::State& state) {
    // The demo catalogue read and its articles' drawings met once, so that the smallest
    // kitchen does not pay for them.
    if (!DesignerKitchen(20, false).Ok()) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    int objects = 0, moved = 0;
    for (auto _ : state) {
        auto kitchen = std::make_unique<DesignerKitchen>(int(state.range(1)), state.range(0) != 0);
        state.PauseTiming();
        const bool ok = kitchen->Ok();
        objects = kitchen->Objects();
        moved = kitchen->moved;
        kitchen.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the demo kitchen cannot be grown");
            break;
        }
    }
    state.counters["objects"] = objects;
    state.counters["moved"] = moved;
}
BENCHMARK(BM_DesignerBuild)
    ->ArgsProduct({{0, 1}, {200, 2000}})
    ->ArgNames({"sparse", "articles"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum);
BENCHMARK(BM_DesignerBuild)
    ->ArgsProduct({{0, 1}, {20000}})
    ->ArgNames({"sparse", "articles"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

void BM_DesignerSave(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    const std::string file = KitchenFile(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        if (kitchen->s->WriteFile(file.c_str()) != 0) {
            state.SkipWithError("the kitchen cannot be written");
            break;
        }
    std::error_code ec;
    state.counters["bytes"] = double(std::filesystem::file_size(file, ec));
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerSave)->Apply(Sizes);

// The first save of a kitchen: every object that keeps its finishes as text is given them
// before the file is written (as the desktop saves), which later saves only write again. Each run
// takes them away first (not timed). At most about ten times as much per ten-fold step.
void BM_DesignerFirstSave(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    const std::string file = Files().File("first-" + std::to_string(state.range(0)) + "-" +
                                          std::to_string(state.range(1)) + ".scn");
    const int kept = TimeFirstSaves(state, s, file.c_str());
    state.counters["finishesKept"] = kept;
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerFirstSave)
    ->ArgsProduct({{0}, {2000, 20000}})
    ->ArgNames({"sparse", "articles"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

// Read back into a new record (run after the save, whose file it reads).
void BM_DesignerLoad(benchmark::State& state) {
    const std::string file = KitchenFile(int(state.range(0)), int(state.range(1)));
    int objects = 0;
    for (auto _ : state) {
        auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        const int read = s->Load(file.c_str());
        state.PauseTiming();
        objects = read == 0 ? int(s->GetObjectNb()) : 0;
        s->Destroy();
        std::free(s);
        state.ResumeTiming();
        if (read != 0) {
            state.SkipWithError(("the load failed: " + std::to_string(read)).c_str());
            break;
        }
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_DesignerLoad)->Apply(Sizes);

// The merged estimate as the estimate page reads it: the list of every heading's objects with
// identical ones merged, each line and its description, the scene's summary line and the
// fourteen totals.
void BM_DesignerEstimate(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    int entries = 0;
    double total = 0;
    for (auto _ : state) {
        LSRANKNB list{};
        if (!orvex::GetHeadingObjectList(s, -1, 1, &list))
            state.SkipWithError("the estimate list failed");
        entries = list.count;
        for (int i = 0; i < list.count; ++i) {
            const auto* e = static_cast<const RANKNB*>(list.UseItem(i));
            ESTIMLINE line{};
            orvex::GetObjectEstimLine(s, e->ObjectRank(), long(e->nbMerged) * 100, &line, 2, 1);
            LSCHAR text{};
            text.Create(kLsCharStep, 1);
            orvex::GetObjectEstimDescription(s, e->ObjectRank(), &text);
            text.Destroy();
        }
        ESTIMLINE summary{};
        orvex::GetHeadingEstimLine(s, -1, &summary, 3);
        double t[kTotalSlots] = {};
        orvex::ComputeTotalsBySlot(s, -1, t, 2, 0);
        total = t[kTotalSellingExcl];
        list.Destroy();
    }
    state.counters["entries"] = entries;
    state.counters["total"] = total;
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerEstimate)->Apply(Sizes);

// The scene's sales line as the estimate prints it under its lines: the amounts before and after
// the scene's discount of 5 % (set for the run, then taken back).
void BM_DesignerSalesLine(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    const double formerPercent = s->discountPercent;
    s->discountPercent = 5;
    int priced = 0;
    for (auto _ : state) {
        ESTIMLINE line{};
        priced = orvex::GetHeadingEstimLine(s, -1, &line, kEstimLineSales);
        benchmark::DoNotOptimize(line);
    }
    s->discountPercent = formerPercent;
    state.counters["priced"] = priced;
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerSalesLine)->Apply(Sizes);

// Argument 2: 0 the plan, 2 the elevation of the back wall, 4 the perspective with hidden faces
// (projected and ordered again each time), 5 the realist view (decor, hidden faces and
// shadows built again each time).
void BM_DesignerView(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    BenchDrawView(state, *kitchen, int(state.range(2)), kWidth, kHeight);
    orvex::SetDrawMode(kitchen->s, 0);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerView)
    ->ArgsProduct({{0, 1}, {200, 2000, 20000}, {0, 2, 4, 5}})
    ->ArgNames({"sparse", "articles", "view"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

// Argument 2: 0 one hundred edits (one article selected, as a click selects it, then moved 10
// by the selection move with its collision treatment), each undone at once (the undo not
// timed); 1 the hundred undos (the edits not timed). The kitchen is as it was afterwards.
void BM_DesignerEdits(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    const bool undo = state.range(2) == 1;
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    orvex::SetDrawMode(s, 0);
    const int objects = kitchen->Objects();
    for (auto _ : state) {
        for (int k = 0; k < kEdits; ++k) {
            state.PauseTiming();
            // Articles only, spread over the whole kitchen; the walls are the first four.
            const int rank = 4 + int((int64_t(k) * 7919) % (objects - 4));
            s->SelectAllObjects(kObjSelected, 0);
            s->SetObjectState(rank, kObjSelected, 1);
            const POINT3D from = s->UseObject(rank)->pos;
            const POINT3D to{from.x + 10, from.y, from.z, 0};
            if (!undo) state.ResumeTiming();
            orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 0, 1, 0);
            if (!undo) state.PauseTiming();
            if (undo) state.ResumeTiming();
            const int undone = orvex::CancelAction(s);
            if (!undo) state.ResumeTiming();
            if (undone != 1) {
                state.SkipWithError("an undo failed");
                break;
            }
        }
    }
    orvex::GetAction(s, kActionNone);
    state.counters["objects"] = objects;
}
BENCHMARK(BM_DesignerEdits)
    ->ArgsProduct({{0, 1}, {200, 2000, 20000}, {0, 1}})
    ->ArgNames({"sparse", "articles", "undo"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum);

// Placing into a grown kitchen of 2,000 or 20,000 articles, without worktops (argument 0 = 0),
// with the demo's worktop along its first row (1), or with worktops along every row (2), as
// many pieces as a kitchen with worktops over every run: 50 articles put one at a time as the
// designer drops them, a sink or a hob over the worktop's units in turn with a base unit in a row
// of its own in front of the kitchen; they are taken away again afterwards (not timed). Placing one
// costs the same whatever the kitchen holds: at most 1.5 times as much in the larger kitchen. The
// counter "setInTop" is the mean altitude of the sinks' and hobs' tops: with worktops, 2 mm over
// the worktops' top, where they rest by their rim.
void BM_DesignerPlaceInto(benchmark::State& state) {
    constexpr int kPut = 50;
    const int worktops = int(state.range(0));
    DesignerKitchen* kitchen = Kitchen(0, int(state.range(1)), worktops);
    if (!kitchen || (worktops && !kitchen->worktopsLaid)) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    orvex::SetDrawMode(s, 0);
    const int objects = kitchen->Objects();
    double tops = 0;
    int over = 0;
    for (auto _ : state) {
        tops = 0;
        over = 0;
        for (int k = 0; k < kPut; ++k) {
            const bool onTop = k % 2 == 0;
            const char* reference = onTop ? ((k / 2) % 2 ? "PLAQUE" : "EVIER") : "MB1P060";
            // Over the middle of the first row's units (the worktop reaches 600 deep from the
            // back wall), or in a row of its own past the kitchen's front.
            const int32_t x = 500 + (k / 2) * 400 % 10000;
            const int32_t y = onTop ? kitchen->firstRow + 50 : kitchen->Depth() - 1200;
            OBJECT o;
            std::memset(&o, 0, sizeof o);
            if (!s->InitObjectFromReference(&o, "DEMO", reference, 0, -1, -1, -1, x, y, 0, -1, 0.0,
                                            0)) {
                state.SkipWithError("an article cannot be made");
                break;
            }
            orvex::GetAction(s, kActionPut);
            const int32_t id = s->nextObjectId;
            if (orvex::PutCatalogObject(s, &o, -1, -1, 0) <= 0) {
                state.SkipWithError("an article cannot be put");
                break;
            }
            const int rank = s->GetObjectRankFromId(id);
            if (onTop && rank >= 0) {
                ++over;
                int32_t top = 0, bottom = 0;
                s->GetObjectTopBottom(rank, &top, &bottom);
                tops += top;
            }
        }
        state.PauseTiming();
        for (int r = s->GetObjectNb() - 1; r >= objects; --r)
            s->RemoveObject(r);
        orvex::GetAction(s, kActionNone);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["setInTop"] = over > 0 ? tops / over : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kPut);
}
BENCHMARK(BM_DesignerPlaceInto)
    ->ArgsProduct({{0, 1, 2}, {2000, 20000}})
    ->ArgNames({"worktops", "articles"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

// For its life, the demo catalogue is served from its file, as the desktop serves catalogues
// (never read whole into the spool); read whole into it again afterwards.
class ServedFromFile {
  public:
    ServedFromFile() { Restart(false); }
    ~ServedFromFile() { Restart(true); }
    ServedFromFile(const ServedFromFile&) = delete;
    ServedFromFile& operator=(const ServedFromFile&) = delete;

  private:
    static void Restart(bool whole) {
        const std::string ini = BenchDemoCatalogue::Get().Ini();
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        D2012(ini.c_str());
        if (whole) CATALOGSPOOL::AddCatalog("DEMO", 1);
    }
};

// The undo of the whole kitchen deleted at once (the delete not timed), with the demo catalogue
// read whole into the spool (argument 2 = 0) or served from its file as the desktop has it (1).
// Each object brought back reads its catalogue: from its file, the catalogue is read once for
// the undo, not item by item for every object.
void BM_DesignerUndoDeleteAll(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(0, int(state.range(1)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be grown");
        return;
    }
    SCENE* s = kitchen->s;
    orvex::SetDrawMode(s, 0);
    const int objects = kitchen->Objects();
    std::unique_ptr<ServedFromFile> fromFile;
    if (state.range(2) == 1) fromFile = std::make_unique<ServedFromFile>();
    for (auto _ : state) {
        state.PauseTiming();
        s->SelectAllObjects(kObjSelected, 1);
        orvex::GetAction(s, kActionDelete);
        const int deleted = orvex::DeleteSelection(s, kObjSelected);
        state.ResumeTiming();
        const int undone = orvex::CancelAction(s);
        state.PauseTiming();
        s->SelectAllObjects(kObjSelected, 0);
        orvex::GetAction(s, kActionNone);
        state.ResumeTiming();
        if (deleted <= 0 || undone != 1) {
            state.SkipWithError("the delete or its undo failed");
            break;
        }
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_DesignerUndoDeleteAll)
    ->ArgsProduct({{0}, {2000, 20000}, {0, 1}})
    ->ArgNames({"sparse", "articles", "fromFile"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

// Every object built again after the kitchen is written and read back from its file, as
// opening it does.
void BM_DesignerRebuildAfterLoad(benchmark::State& state) {
    DesignerKitchen* kitchen = Kitchen(int(state.range(0)), int(state.range(1)));
    const std::string file = KitchenFile(int(state.range(0)), int(state.range(1)));
    if (!kitchen || kitchen->s->WriteFile(file.c_str()) != 0) {
        state.SkipWithError("the demo kitchen cannot be grown or written");
        return;
    }
    BenchRebuildAfterLoad(state, file);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DesignerRebuildAfterLoad)->Apply(Sizes);

} // namespace
