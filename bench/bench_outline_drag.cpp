// Dragging the selection's outline over a full-HD work space: 1,000 mouse moves, each taking the
// outline away and painting it again at the new place (two exclusive-or paintings of a picture
// already in memory), with no call to the engine; the engine's recording stand-in counts them.
#include "desktop/app/main_form.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/fake_orvantis.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMoves = 1000;

void BM_OutlineDrag(benchmark::State& bench) {
    QTemporaryDir folder;
    dovreliatest::FakeOrvantis fake;
    fake.CreateObjects(nullptr);
    // One selected object under every point.
    fake.AnswerWith(
        QStringLiteral("Scene.GetPointedObject"),
        [](const std::vector<dovrelia::Value>&) { return dovrelia::Value(int32_t(5)); });
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<dovrelia::Value>&) {
        return dovrelia::Value(QStringLiteral("1"));
    });
    dovrelia::DesktopState state;
    state.orvantis = &fake;
    state.lSessionId = 7;
    state.installFolder = folder.path();
    state.sessionImageFolder = folder.path();
    dovrelia::MainForm window(state);
    state.lStep = 2;
    state.lViewKind = 0;
    state.iWorkSpaceWidth = kWidth;
    state.iWorkSpaceHeight = kHeight;
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    view.fill(QColor(235, 235, 225));
    window.WorkSpace()->SetPicture(view);
    dovrelia::PlanMouse& mouse = window.Mouse();

    for (auto _ : bench) {
        mouse.MouseDown(Qt::LeftButton, {}, QPointF(900, 500));
        // The move starts: the outline is exported once.
        mouse.MouseMove(Qt::LeftButton, {}, QPointF(920, 500));
        fake.ClearLog();
        for (int i = 0; i < kMoves; ++i)
            mouse.MouseMove(Qt::LeftButton, {}, QPointF(100 + (i * 7) % 1700, 80 + (i * 3) % 900));
        if (!fake.Log().isEmpty()) bench.SkipWithError("the engine was called during the drag");
        bench.PauseTiming();
        mouse.KeyPress(Qt::Key_Escape);
        mouse.MouseUp(Qt::LeftButton, {}, QPointF(0, 0));
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * kMoves);
}
BENCHMARK(BM_OutlineDrag)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
