// Edits of a saved kitchen whose plinths and edge strips were damaged into paths of thousands
// of arc points (laid through the engine's calls, saved, then damaged as fuzzing found such a
// file): about a million smooth vertices in their 3D entries, every one of which the rebuild
// of the objects smooths again. The opening's first build, and a unit dropped against a wall
// with the worktops laid again after it, as the desktop edits: the smoothing finds each
// vertex's coincident ones among its neighbours on a grid (n log n), where a look at every
// other vertex made each drop take 46 s.
#include "bench/bench_demo.h"
#include "tests/support/damaged_scenes.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/model/scene/scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The default session on a scene of its own, the damaged kitchen made in a private folder.
class OpenedKitchen {
  public:
    OpenedKitchen() : session_(SDK_DefaultSession()) {
        if (!session_ || !BenchDemoCatalogue::Get().Ok()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        folder_ =
            (fs::temp_directory_path(ec) / ("bench-arcs-" + std::to_string(getpid()))).string();
        fs::create_directories(folder_, ec);
        path_ = folder_ + "/kitchen.scn";
        own_ = session_->scene;
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        if (!scene_ || scene_->New(INIFILE_Get(), nullptr) != 1) return;
        session_->scene = scene_;
        ok_ = !ec && testsupport::MakeDamagedScene(scene_,
                                                   testsupport::SceneDamage::PlinthsOfManyArcPoints,
                                                   BenchDemoCatalogue::Get().Folder(), path_)
                         .Ok();
    }
    ~OpenedKitchen() {
        if (session_ && scene_) {
            session_->scene->Destroy();
            session_->scene = own_;
        }
        std::free(scene_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    OpenedKitchen(const OpenedKitchen&) = delete;
    OpenedKitchen& operator=(const OpenedKitchen&) = delete;

    bool Ok() const { return ok_; }
    // Opened again as saved; false when the file is refused.
    bool Open() const { return SF1000(0, path_.c_str()) == 1; }

  private:
    IDATA* session_;
    SCENE* own_ = nullptr;
    SCENE* scene_ = nullptr;
    std::string folder_, path_;
    bool ok_ = false;
};

void BM_OpenAndBuild(benchmark::State& state) {
    OpenedKitchen kitchen;
    if (!kitchen.Ok()) {
        state.SkipWithError("no demo installation or session, or the kitchen was not made");
        return;
    }
    for (auto _ : state) {
        if (!kitchen.Open() || SS0000(0) != 1) state.SkipWithError("the kitchen was not built");
    }
}
BENCHMARK(BM_OpenAndBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DropAndLayWorktops(benchmark::State& state) {
    OpenedKitchen kitchen;
    if (!kitchen.Ok()) {
        state.SkipWithError("no demo installation or session, or the kitchen was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool built = kitchen.Open() && SS0000(0) == 1;
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the kitchen was not built");
            break;
        }
        // A base unit against the bottom wall, in the free run beside the door, pushed clear as
        // a drop is; then the worktops laid again over every unit.
        if (SE1012(0, "DEMO", "MB1P060", 0, -1, -1, -1, 0, -1500, 100, 0, 0.0, 0, 1, 0) < 0 ||
            SE1013(0, "DEMO", "PT120", "0", 1) != 1)
            state.SkipWithError("the drop or the laying was refused");
    }
}
BENCHMARK(BM_DropAndLayWorktops)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
