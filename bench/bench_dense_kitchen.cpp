// A dense kitchen of 200, 2,000 and 20,000 demo articles: the rows of the scale benchmark's
// kitchen (12 m long, 1 m apart, walls around) on a new scene of the demo SPACE.INI, seen in
// perspective by a camera standing by the front wall at 1.7 m and looking across the rows with
// a 70-degree field, at 640 x 480. Seen so, every row stands behind the one before it: the
// screen boxes of their faces overlap, and the hidden-face order meets far more pairs than from
// the best observer. Timed: building the kitchen, its save and load (the first run of each is
// kept apart: it pays for fresh memory), the rebuild after a load, the perspective with its
// hidden faces, their order alone, the realist view, its decor alone, and 100 edits and 100
// undos. Times are the thread's processor time; each size is run five times (the 20,000 build
// three times) and the minimum is reported beside the mean, the first build, save and load of
// each size apart. Every ten-fold step should cost about ten times as much.
#include "bench/bench_kitchen_view.h"

#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/entry3d_hidden.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr COLORREF kBackground = RGB(255, 255, 255);
// The 3D view's display bit that asks for the realist view (decor and shadows).
constexpr uint32_t kDisplayRealist = 0x10000;
constexpr int kEdits = 100;

double Minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Five runs of each kitchen.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(200)
        ->Arg(2000)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", Minimum);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string DemoIni() {
    return BenchDemoCatalogue::Get().Ini();
}

// The kitchen on a new scene of the demo installation.
struct DenseKitchen : BenchKitchen {
    explicit DenseKitchen(int articles) : BenchKitchen(articles, DemoIni().c_str()) {}

    // The perspective camera by the front wall looking across the rows, fitted to the
    // picture as the desktop program fits it; projected once. False when it cannot be set.
    bool PlaceCamera() {
        ColourPlanOutlines();
        if (!PlaceRenderedView(4, kBackground)) return false;
        if (s->store3D.flags & kStoreProjectionOld) s->store3D.Observe(HDC(0), nullptr);
        return orvex::SetZoom(s, s->viewMode, 0x04) != 0;
    }
};

// One kitchen of each size for the operations that do not change it, built once.
DenseKitchen* Kitchen(int articles) {
    // Kept to the program's end and never destroyed: the engine's own state is torn down
    // before the program's statics, and a scene cannot be released after it.
    static auto* built = new std::map<int, std::unique_ptr<DenseKitchen>>;
    auto& k = (*built)[articles];
    if (!k) k = std::make_unique<DenseKitchen>(articles);
    return k->Ok() ? k.get() : nullptr;
}

BenchFolder& Files() {
    static BenchFolder folder("bench-dense-kitchen");
    return folder;
}

// The kitchen's file, written once.
std::string SavedKitchen(int articles) {
    static auto* saved = new std::map<int, std::string>;
    std::string& file = (*saved)[articles];
    if (!file.empty()) return file;
    DenseKitchen* kitchen = Kitchen(articles);
    if (!kitchen) return {};
    const std::string path = Files().File("kitchen-" + std::to_string(articles) + ".scn");
    if (kitchen->s->WriteFile(path.c_str()) != 0) return {};
    file = path;
    return file;
}

void BM_DenseBuild(benchmark::State& state) {
    // The demo catalogue read and its articles' drawings met once, so that the smallest
    // kitchen does not pay for them.
    if (!DenseKitchen(20).Ok()) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    // The first build of each size in the process apart (counter "first_ms"): it pays for
    // memory the later builds find ready, as the first save and load do.
    static auto* firsts = new std::map<int64_t, double>;
    int objects = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        auto kitchen = std::make_unique<DenseKitchen>(int(state.range(0)));
        const double took = ThreadSeconds() - t0;
        firsts->emplace(state.range(0), took);
        state.PauseTiming();
        const bool ok = kitchen->Ok();
        objects = kitchen->Objects();
        kitchen.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the demo kitchen cannot be built");
            break;
        }
    }
    state.counters["objects"] = objects;
    state.counters["first_ms"] = (*firsts)[state.range(0)] * 1e3;
}
BENCHMARK(BM_DenseBuild)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum);
BENCHMARK(BM_DenseBuild)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum);

// The first run's time of a save or load apart (counter "first_ms"): it is the first of the
// process at that size and pays for memory the later runs find ready.
void BM_DenseSave(benchmark::State& state) {
    DenseKitchen* kitchen = Kitchen(int(state.range(0)));
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    const std::string file = Files().File("save-" + std::to_string(state.range(0)) + ".scn");
    double first = -1;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        if (kitchen->s->WriteFile(file.c_str()) != 0) {
            state.SkipWithError("the kitchen cannot be written");
            break;
        }
        if (first < 0) first = ThreadSeconds() - t0;
    }
    std::error_code ec;
    state.counters["first_ms"] = first * 1e3;
    state.counters["bytes"] = double(std::filesystem::file_size(file, ec));
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DenseSave)->Apply(Sizes);

void BM_DenseLoad(benchmark::State& state) {
    const std::string file = SavedKitchen(int(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("the demo kitchen cannot be built or written");
        return;
    }
    double first = -1;
    int objects = 0;
    for (auto _ : state) {
        auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        const double t0 = ThreadSeconds();
        const int read = s->Load(file.c_str());
        if (first < 0) first = ThreadSeconds() - t0;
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
    state.counters["first_ms"] = first * 1e3;
    state.counters["objects"] = objects;
}
BENCHMARK(BM_DenseLoad)->Apply(Sizes);

// Every object built again after the kitchen is read back, as opening it does (the read not
// timed).
void BM_DenseRebuildAfterLoad(benchmark::State& state) {
    const std::string file = SavedKitchen(int(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("the demo kitchen cannot be built or written");
        return;
    }
    BenchRebuildAfterLoad(state, file);
    state.counters["objects"] = Kitchen(int(state.range(0)))->Objects();
}
BENCHMARK(BM_DenseRebuildAfterLoad)->Apply(Sizes);

// Argument 1: 0 the perspective with hidden faces (projected and ordered again, as a move of
// the camera asks), 1 the hidden-face order alone (on the current projection), 2 the realist
// view (its decor, hidden faces and shadows built again), 3 the decor alone (every part's
// decor laid again on the current projection, as the realist view lays it).
void BM_DensePerspective(benchmark::State& state) {
    DenseKitchen* kitchen = Kitchen(int(state.range(0)));
    const int what = int(state.range(1));
    if (!kitchen || !kitchen->PlaceCamera()) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    BenchTarget target(kWidth, kHeight);
    if (!target.Ok()) {
        state.SkipWithError("no DIB section");
        return;
    }
    SCENE* s = kitchen->s;
    SCENE2D& store = s->store3D;
    const uint32_t formerFlags = s->drawFlags[2];
    if (what == 2) s->drawFlags[2] |= kDisplayRealist;
    const RECT image{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (what == 1) {
            store.flags |= kStoreOrderOld;
            if (!orvex::SortHiddenFaces(&store, 0, nullptr))
                state.SkipWithError("the order failed");
            continue;
        }
        if (what == 3) {
            store.InvalidateEntries3DDecor(0, store.GetEntry3DNb());
            if (orvex::UpdateDecorList(s, HWND(0), nullptr) != 1)
                state.SkipWithError("the decor failed");
            continue;
        }
        store.flags |= kStoreProjectionOld | kStoreOrderOld;
        if (what == 2) {
            store.flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
            store.InvalidateEntries3DDecor(0, store.GetEntry3DNb());
        }
        SaveDC(target.dc);
        orvex::SetupDC(s, target.dc, &image, 0, 0);
        if (orvex::Draw(s, target.dc, 0, 4, nullptr, 0, nullptr) != 0)
            state.SkipWithError("the drawing failed");
        RestoreDC(target.dc, -1);
    }
    s->drawFlags[2] = formerFlags;
    // The front links of the whole graph (every face, none left out), where it stays small
    // enough to build: what the order would compare without leaving hidden faces out.
    if (state.range(0) <= 2000) {
        VLIST front;
        front.Create(70, 4, 8);
        int cancelled = 0;
        if (orvex::BuildOverlapGraph(&store, &front, 0, "", nullptr, &cancelled) == 1)
            state.counters["links"] = front.items.count;
        front.Destroy();
    }
    state.counters["parts"] = store.parts.items.count;
    state.counters["drawn"] = store.drawOrder.count;
    state.counters["covered"] = BenchCoveredShare(target.section, kBackground);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DensePerspective)
    ->ArgsProduct({{200, 2000, 20000}, {0, 1, 2, 3}})
    ->ArgNames({"articles", "what"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum);

// Argument 1: 0 one hundred edits (each recorded for undo, then an article moved by 10 mm and
// rebuilt), 1 one hundred undos (each after such an edit, not timed). Run last: the edits move
// the kitchen's articles.
void BM_DenseEdits(benchmark::State& state) {
    DenseKitchen* kitchen = Kitchen(int(state.range(0)));
    const bool undo = state.range(1) == 1;
    if (!kitchen) {
        state.SkipWithError("the demo kitchen cannot be built");
        return;
    }
    SCENE* s = kitchen->s;
    s->viewMode = 0;
    const int articles = kitchen->articles;
    int step = 0;
    auto edit = [&](int k) {
        const int rank = (k * 7919) % articles;
        const OBJECT* o = s->UseObject(rank);
        POINT3D to = o->pos;
        to.x += (step++ % 2) ? -10 : 10; // back and forth over the runs
        return orvex::GetAction(s, kActionMove) == 1 &&
               orvex::MoveObject(s, rank, o->altitudeType, &to, o->angle, o->angleX, o->angleY,
                                 (o->state & kObjReversed) != 0, 0) == 1;
    };
    for (auto _ : state) {
        for (int k = 0; k < kEdits; ++k) {
            if (undo) state.PauseTiming();
            const bool ok = edit(k);
            if (undo) state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("an edit failed");
                break;
            }
            if (undo && orvex::CancelAction(s) != 1) {
                state.SkipWithError("an undo failed");
                break;
            }
        }
    }
    orvex::GetAction(s, kActionNone);
    state.counters["objects"] = kitchen->Objects();
}
BENCHMARK(BM_DenseEdits)
    ->ArgsProduct({{200, 2000, 20000}, {0, 1}})
    ->ArgNames({"articles", "undo"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum);

} // namespace
