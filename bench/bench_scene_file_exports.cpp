// The flat export of the current view (SF1005) of a demo kitchen's plan of 250 to 2,000
// articles, as an outside host calls it: the session entered, the scene found built, the plan
// drawn with its room frame and grid into a 1920 x 1080 JPEG. The drawing grows with the
// primitives in view; the entry into the session and the encoding stay fixed.
#include "bench/bench_kitchen_view.h"

#include "engine/api/exports/scene_images.h"
#include "engine/api/session.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The default session shows the kitchen's scene while it lives.
class LentScene {
  public:
    explicit LentScene(SCENE* scene) : session_(SDK_DefaultSession()) {
        if (!session_) return;
        own_ = session_->scene;
        session_->scene = scene;
    }
    ~LentScene() {
        if (session_) session_->scene = own_;
    }
    LentScene(const LentScene&) = delete;
    LentScene& operator=(const LentScene&) = delete;
    bool Ok() const { return session_ != nullptr; }

  private:
    IDATA* session_;
    SCENE* own_ = nullptr;
};

void BM_ExportPlanView(benchmark::State& state) {
    BenchKitchen kitchen(int(state.range(0)));
    if (!kitchen.Ok() || !BenchPlaceView(kitchen, 0)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    LentScene lent(kitchen.s);
    if (!lent.Ok()) {
        state.SkipWithError("no default session");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder =
        fs::temp_directory_path(ec) / ("bench-sf1005-" + std::to_string(getpid()));
    fs::create_directories(folder, ec);
    const std::string file = (folder / "plan.jpg").string();
    for (auto _ : state) {
        if (SF1005(0, file.c_str(), kWidth, kHeight, "255,255,255", 0, 85, 1) != 1)
            state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = double(fs::file_size(file, ec));
    state.counters["objects"] = kitchen.Objects();
    fs::remove_all(folder, ec);
    state.SetItemsProcessed(int64_t(state.iterations()) * kitchen.Objects());
}
BENCHMARK(BM_ExportPlanView)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgNames({"articles"})
    ->Unit(benchmark::kMillisecond);

} // namespace
