// The desktop program's steps on a kitchen of 60 units, as a designer walks through them: the
// real main window over the automation library and the engine, on a private copy of the demo
// installation, under Qt's offscreen platform. A room of four walls is typed to its size in the
// room step, then runs of base units, tall units, wall units, a sink and a hob are dropped from
// the placing step's catalogue tree onto the plan, as the mouse drops them. Then each step is
// entered from the plan as its button or the click on a wall enters it: the 3D view, a wall's
// elevation, the estimate, and the plan again from the estimate. The window's painting is
// timed with each (the events handled until none is left). Each should take well under 100 ms,
// and a round of them cost the same after many rounds. The estimate's first visit is timed too,
// in a window opened anew over the kitchen's project, where every entry's picture is written.
#include "desktop/app/main_form.h"
#include "desktop/app/startup.h"
#include "desktop/client/automation_client.h"
#include "desktop/panels/article_placing.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/splash_form.h"
#include "platform/com/classes.h"
#include "platform/kernel/settings.h"
#include "tests/desktop/support/window_mouse.h"
#include "tests/support/demo_folder_copy.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSettings>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPlacingStep = 2, k3DStep = 3, kEstimateStep = 4;

// Every prompt answered as its default button would be: nothing waits for a user.
class QuietPrompts : public dovrelia::Prompts {
  public:
    dovrelia::Answer Message(const QString& text, const QString&, dovrelia::Buttons buttons,
                             dovrelia::Icon) override {
        if (!text.startsWith(QStringLiteral("Attention : les prix indiqués"))) unexpected << text;
        return buttons == dovrelia::Buttons::YesNo || buttons == dovrelia::Buttons::YesNoCancel
                   ? dovrelia::Answer::Yes
                   : dovrelia::Answer::Ok;
    }
    std::optional<QString> OpenFile(const dovrelia::FileDialogRequest&) override {
        if (openPath.isEmpty()) return {};
        return openPath;
    }
    std::optional<QString> SaveFile(const dovrelia::FileDialogRequest&) override { return {}; }
    std::optional<QColor> ChooseColour(const QColor&) override { return {}; }
    bool SetUpPrinter() override { return false; }
    void OpenFolder(const QString&) override {}
    QStringList unexpected;
    QString openPath; // what the open dialog answers; none when empty
};

// The program started on its copy of the demo installation, its main window open in the
// placing step's plan over the kitchen of 60 units.
class DesktopKitchen {
  public:
    DesktopKitchen() { Start(); }
    void Start() {
        namespace fs = std::filesystem;
        folder_ = (fs::temp_directory_path() / ("bench-desktop-steps-" + std::to_string(getpid())))
                      .string();
        fs::create_directories(folder_ + "/user");
        fs::create_directories(folder_ + "/engine");
        if (!testsupport::CopyDemoInstallation(ORVEX_DEMO_DATA, folder_ + "/engine"))
            return Fail("the demo installation could not be copied");
        // Read when the wrapper loads the engine.
        setenv("ORVEX_ENGINE_DIR", (folder_ + "/engine").c_str(), 1);
        platform::SetSettingsFolder(folder_ + "/settings");
        dovrelia::SetPrompts(&prompts_);
        if (platform::com::RegisterServerLibrary(ORVEX_ORVANTIS) != S_OK)
            return Fail("the automation library could not be registered");
        state_.installFolder = QString::fromStdString(folder_ + "/engine");
        state_.userFolder = QString::fromStdString(folder_ + "/user");
        state_.orvantis = &client_;
        QString error;
        if (!dovrelia::StartUp(state_, &error)) return Fail(error.toStdString());
        dovrelia::OpenUserSettings(state_)->setValue(
            QStringLiteral("Settings/ProjectsFolder"),
            QString::fromStdString(folder_ + "/user/projects"));
        dovrelia::SplashForm splash(state_);
        if (!splash.Load(&error)) return Fail(error.toStdString());
        window_ = std::make_unique<dovrelia::MainForm>(state_);
        window_->Load();
        splash.SetMainWindow(window_.get());
        splash.show();
        if (!splash.PressStartControl()) return Fail("the welcome screen did not start");
        QApplication::processEvents();
        LayKitchen();
    }
    ~DesktopKitchen() {
        window_.reset();
        dovrelia::ReleaseSessionFolderLock(state_);
        if (!state_.sessionEnded && client_.HasObjects())
            client_.Appli().EndSession(state_.lSessionId);
        client_.ReleaseObjects();
        platform::com::UnregisterServerLibrary(ORVEX_ORVANTIS);
        CoFreeUnusedLibraries();
        dovrelia::SetPrompts(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::string& Error() const { return error_; }
    dovrelia::MainForm& Window() { return *window_; }
    dovrelia::DesktopState& State() { return state_; }
    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }
    int32_t Units() const { return units_; }
    int32_t ElevationWall() const { return elevationWall_; }
    int32_t Objects() const { return objects_; }

    // The plan of the placing step, the selection dropped, every event handled.
    void BackToPlan() {
        if (state_.lStep != kPlacingStep)
            window_->PressStep(kPlacingStep);
        else
            window_->ChooseViewPlan();
        Settle();
    }
    // The kitchen kept in a project file, opened again by a fresh window below.
    bool SaveProject() {
        project_ = QString::fromStdString(folder_ + "/user/kitchen.scn");
        if (!window_->SaveScene(project_)) return false;
        saved_ = Scene().SceneGetObjectsNb(Sid());
        return true;
    }
    // A window made anew over the program's session, as when the program starts again, the
    // kitchen opened from its project in the plan and the session's entry pictures gone: what
    // the designer finds before the first visit of the estimate.
    bool FreshWindowOverProject() {
        window_.reset();
        Settle();
        window_ = std::make_unique<dovrelia::MainForm>(state_);
        window_->Load();
        window_->show();
        Settle();
        // The new project of the window is left unsaved, as the designer's "No" leaves it.
        state_.bModified = dovrelia::kFalse;
        prompts_.openPath = project_;
        window_->FileOpen();
        prompts_.openPath.clear();
        BackToPlan();
        const QDir images(state_.sessionImageFolder);
        for (const QString& name : images.entryList({QStringLiteral("*.JPG")}, QDir::Files)) {
            bool number = false;
            QStringView(name).chopped(4).toInt(&number);
            if (number && !QFile::remove(images.filePath(name))) return false;
        }
        Settle();
        if (!window_->isVisible() || Scene().SceneGetObjectsNb(Sid()) != saved_) {
            std::fprintf(stderr, "fresh window: visible %d, %d objects of %d saved\n",
                         int(window_->isVisible()), Scene().SceneGetObjectsNb(Sid()), saved_);
            return false;
        }
        return prompts_.unexpected.isEmpty();
    }
    static void Settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

  private:
    void Fail(const std::string& error) { error_ = error; }

    QString Info(int32_t id, int32_t info) { return Scene().ObjectGetInfo(Sid(), id, info); }

    QTreeWidgetItem* TreeBlock(const QString& caption) {
        return windowmouse::TreeBlock(*window_, caption);
    }
    void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
              QPointF at) {
        windowmouse::Send(widget, type, button, held, at);
    }
    QPointF Over(double x, double y) { return windowmouse::PreviewOver(*window_, x, y); }
    // The block of that caption dragged from the preview and dropped on that work-space pixel,
    // as the mouse does it; the object placed, or -1.
    int32_t Drop(const QString& block, int line, QPoint pixel) {
        QTreeWidgetItem* item = TreeBlock(block);
        if (!item) return -1;
        window_->Browser().NodeClick(item);
        window_->Placing().ArticleClick(line);
        QWidget* preview = window_->Widget(QStringLiteral("Preview"));
        Send(preview, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(20, 20));
        Send(preview, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Over(pixel.x(), pixel.y()));
        Send(preview, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
             Over(pixel.x(), pixel.y()));
        if (Scene().SelectionGetObjectsNb(Sid()) != 1) return -1;
        return Scene().SelectionGetObjectId(Sid(), 1);
    }

    void LayKitchen();

    std::string folder_, error_;
    QString project_;
    QuietPrompts prompts_;
    dovrelia::AutomationClient client_;
    dovrelia::DesktopState state_;
    std::unique_ptr<dovrelia::MainForm> window_;
    int32_t units_ = 0;
    int32_t elevationWall_ = -1;
    int32_t objects_ = 0;
    int32_t saved_ = 0; // the objects of the kitchen saved in its project
};

void DesktopKitchen::LayKitchen() {
    for (const char* wall : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
        qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(wall)))->setChecked(true);
    for (auto [box, text] : {std::pair{"TextAttr1Length", "6000"}, {"TextAttr1Width", "4000"}}) {
        QLineEdit* edit = qobject_cast<QLineEdit*>(window_->Widget(QString::fromLatin1(box)));
        edit->setText(QString::fromLatin1(text));
        emit edit->returnPressed();
        emit edit->editingFinished();
    }
    window_->PressStep(kPlacingStep);
    Settle();
    const bool show = std::getenv("BENCH_DESKTOP_STEPS_SHOW") != nullptr;
    if (show) {
        std::fprintf(stderr, "work space %d x %d\n", state_.iWorkSpaceWidth,
                     state_.iWorkSpaceHeight);
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            std::fprintf(stderr, "obj %d type %s ref %s at %s,%s dir %s len %s\n", id,
                         qPrintable(Info(id, dovrelia::kInfoType)),
                         qPrintable(Info(id, dovrelia::kInfoReference)),
                         qPrintable(Info(id, dovrelia::kInfoPosX)),
                         qPrintable(Info(id, dovrelia::kInfoPosY)),
                         qPrintable(Info(id, dovrelia::kInfoDirection)),
                         qPrintable(Info(id, dovrelia::kInfoLength)));
        }
    }
    // The kitchen, each article dropped where the plan shows it (17.23 mm a pixel about the
    // room's middle): the wall behind a run takes its unit's back, and the collision push
    // takes each unit to the side of the one before.
    struct Article {
        const char* block;
        int line;    // of the articles list: 6 is the 600 mm wide unit
        double x, y; // millimetres
    };
    std::vector<Article> kitchen;
    for (int i = 0; i < 8; ++i) { // along the bottom wall, the tall units at its end
        kitchen.push_back({"Meuble bas 1 porte", 6, -2700.0 + 600 * i, -1700});
        kitchen.push_back({"Meuble haut 1 porte", 6, -2700.0 + 600 * i, -1700});
    }
    kitchen.push_back({"Colonne four", 0, 2100, -1700});
    kitchen.push_back({"Colonne réfrigérateur", 0, 2700, -1700});
    for (int i = 0; i < 8; ++i) { // along the top wall, from the door
        kitchen.push_back({"Meuble bas 1 porte", 6, -1500.0 + 600 * i, 1700});
        kitchen.push_back({"Meuble haut 1 porte", 6, -1500.0 + 600 * i, 1700});
    }
    for (int i = 0; i < 5; ++i) { // along the left wall
        kitchen.push_back({"Meuble bas 1 porte", 6, -2700, -1100.0 + 600 * i});
        kitchen.push_back({"Meuble haut 1 porte", 6, -2700, -1100.0 + 600 * i});
    }
    for (int i = 0; i < 7; ++i) { // two rows standing free in the middle
        kitchen.push_back({"Meuble bas 1 porte", 6, -1800.0 + 600 * i, -450});
        kitchen.push_back({"Meuble bas 1 porte", 6, -1800.0 + 600 * i, 500});
    }
    kitchen.push_back({"Évier", 0, 300, 1700});
    kitchen.push_back({"Plaque de cuisson", 0, -300, -1700});
    for (const Article& a : kitchen) {
        const QPoint pixel(int(std::lround(273.5 + a.x / 17.23)),
                           int(std::lround(220 - a.y / 17.23)));
        const int32_t id = Drop(QString::fromUtf8(a.block), a.line, pixel);
        if (show)
            std::fprintf(stderr, "dropped %s at %d,%d: %d %s at %s,%s,%s dir %s\n", a.block,
                         pixel.x(), pixel.y(), id, qPrintable(Info(id, dovrelia::kInfoReference)),
                         qPrintable(Info(id, dovrelia::kInfoPosX)),
                         qPrintable(Info(id, dovrelia::kInfoPosY)),
                         qPrintable(Info(id, dovrelia::kInfoPosZ)),
                         qPrintable(Info(id, dovrelia::kInfoDirection)));
        if (id < 0) return Fail(std::string("the article could not be dropped: ") + a.block);
        ++units_;
    }
    // The wall behind the longest run, whose elevation the designer looks at.
    const int32_t count = Scene().SceneGetObjectsNb(Sid());
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
        if (Info(id, dovrelia::kInfoType).trimmed().toInt() == dovrelia::kTypeWall &&
            Info(id, dovrelia::kInfoPosX).trimmed() == QLatin1String("3000") &&
            Info(id, dovrelia::kInfoPosY).trimmed() == QLatin1String("-2000"))
            elevationWall_ = id;
    }
    if (elevationWall_ < 0) return Fail("the bottom wall was not found");
    objects_ = count;
    Scene().ObjectSelect(Sid(), -1, 0);
    BackToPlan();
}

// Made by the first benchmark that needs it, ended before the application.
std::unique_ptr<DesktopKitchen> g_kitchen;

DesktopKitchen& Kitchen() {
    if (!g_kitchen) g_kitchen = std::make_unique<DesktopKitchen>();
    return *g_kitchen;
}

bool Ready(benchmark::State& state) {
    DesktopKitchen& k = Kitchen();
    if (!k.Error().empty()) {
        state.SkipWithError(k.Error().c_str());
        return false;
    }
    return true;
}

void Count(benchmark::State& state) {
    state.counters["units"] = Kitchen().Units();
    state.counters["objects"] = Kitchen().Objects();
}

// The 3D step's button pressed in the plan of the placing step.
void BM_Enter3DView(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    k.BackToPlan();
    for (auto _ : state) {
        k.Window().PressStep(k3DStep);
        DesktopKitchen::Settle();
        state.PauseTiming();
        k.BackToPlan();
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_Enter3DView)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on the wall behind the longest run in the plan: its elevation.
void BM_EnterElevation(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    k.BackToPlan();
    for (auto _ : state) {
        // What the mouse's click on the wall does: the wall pointed and selected, then the
        // elevation of it shown.
        dovrelia::DesktopState& s = k.State();
        k.Scene().ObjectSelect(k.Sid(), k.ElevationWall(), 0);
        s.bElevation = dovrelia::kTrue;
        s.lElevationWall = k.ElevationWall();
        k.Window().ShowElevationStep();
        DesktopKitchen::Settle();
        state.PauseTiming();
        k.Scene().ObjectSelect(k.Sid(), -1, 0);
        k.BackToPlan();
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_EnterElevation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The article list's button pressed in the plan: the estimate.
void BM_EnterEstimate(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    k.BackToPlan();
    for (auto _ : state) {
        k.Window().PressStep(kEstimateStep);
        DesktopKitchen::Settle();
        state.PauseTiming();
        k.BackToPlan();
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_EnterEstimate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The placing step's button pressed in the estimate: the plan again.
void BM_EnterPlanFromEstimate(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    for (auto _ : state) {
        state.PauseTiming();
        k.Window().PressStep(kEstimateStep);
        DesktopKitchen::Settle();
        state.ResumeTiming();
        k.Window().PressStep(kPlacingStep);
        DesktopKitchen::Settle();
    }
    Count(state);
}
BENCHMARK(BM_EnterPlanFromEstimate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The article list's button pressed once in a window just opened over the kitchen's project:
// the first visit, which draws and writes every entry's picture and lays the page out anew.
void BM_FirstEstimateVisit(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    k.BackToPlan();
    if (!k.SaveProject()) return state.SkipWithError("the kitchen could not be saved");
    for (auto _ : state) {
        state.PauseTiming();
        if (!k.FreshWindowOverProject()) {
            state.ResumeTiming();
            state.SkipWithError("the kitchen could not be opened in a fresh window");
            break;
        }
        state.ResumeTiming();
        k.Window().PressStep(kEstimateStep);
        DesktopKitchen::Settle();
    }
    k.BackToPlan();
    Count(state);
}
BENCHMARK(BM_FirstEstimateVisit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A round of the steps (the 3D view, the plan, the estimate, the plan) after that many rounds
// made first, past the first one (which writes the estimate's pictures): a visit lays the worktops
// and the linear runs again, and a kitchen left as it was must cost the same round after round (no
// pieces piling up under new ids).
void BM_RoundAfterRounds(benchmark::State& state) {
    if (!Ready(state)) return;
    DesktopKitchen& k = Kitchen();
    auto round = [&k] {
        k.Window().PressStep(k3DStep);
        DesktopKitchen::Settle();
        k.BackToPlan();
        k.Window().PressStep(kEstimateStep);
        DesktopKitchen::Settle();
        k.BackToPlan();
    };
    k.BackToPlan();
    for (int64_t made = 0; made <= state.range(0); ++made)
        round();
    for (auto _ : state)
        round();
    Count(state);
    state.counters["records"] = k.Scene().SceneGetObjectsNb(k.Sid());
}
BENCHMARK(BM_RoundAfterRounds)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_kitchen.reset();
    benchmark::Shutdown();
    return 0;
}
