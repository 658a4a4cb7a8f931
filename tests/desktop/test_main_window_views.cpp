// The main window's views on the recording fake: the refresh that exports and shows the view of
// the step with its selection overlay, the quick-then-full rendering of the perspective and of
// the wall elevation on a manual clock, the four turning commands, and the walls made hollow or
// solid by the side the observer stands on.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/printed_jobs.h"
#include "tests/desktop/support/prompt_log.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

const char* const kIni = "[Constraints]\r\nCatalogFileName=PIECE.CAT\r\nCatalogPassword=\r\n"
                         "[Cabinets]\r\nCatalogFileName=MEUBLES.CAT\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS.CAT\r\nReference=PT-38\r\n";

constexpr int32_t kWall = 42;

// A scene object as the fake engine describes it.
struct SceneObject {
    int32_t id;
    const char* type;
    const char* material; // information 164
    const char *direction, *length, *x, *y;
    const char* roomBehind = "0"; // the engine's side of the room (information 198)
};

class MainWindowViewsTest : public dovreliatest::MainWindowFixture {
  protected:

    // The window loaded and laid out so that its work space is (3, 47, 653, 407) pixels, in the
    // room step, with the log cleared.
    MainForm& Open(const std::string& extraIni = std::string()) {
        OpenWindow(kIni + extraIni);
        fake_.ClearLog();
        return *window_;
    }

    void EnterPers() { window_->PressStep(3); }
    void EnterElevation() {
        state_.bElevation = kTrue;
        state_.lElevationWall = kWall;
        window_->PressStep(2);
    }

    QString ImageFile(const char* file) const {
        return state_.sessionImageFolder + QLatin1Char('/') + QLatin1String(file);
    }
    QString Export(const char* file, int antiAliasing) const {
        return QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", False, 75, %2)")
            .arg(ImageFile(file))
            .arg(antiAliasing);
    }
    static QString Line(const char* text) { return QString::fromLatin1(text); }

    // The observer's angles kept by the fake as the engine keeps them for the program.
    void ScriptAngles(int horizontal, int vertical) {
        hAngle_ = horizontal;
        vAngle_ = vertical;
        fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverHAngle"),
                         [this](const std::vector<Value>&) { return Value(hAngle_); });
        fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverVAngle"),
                         [this](const std::vector<Value>&) { return Value(vAngle_); });
        fake_.AnswerWith(QStringLiteral("Scene.ViewSetObserverHAngle"),
                         [this](const std::vector<Value>& args) {
                             hAngle_ = std::get<int32_t>(args[1]);
                             return Value(true);
                         });
    }

    // The scene's objects, in rank order, the observer at (ox, oy) and a saved selection of
    // "12"; the objects against any wall are "4,9".
    void ScriptScene(std::vector<SceneObject> objects, int ox = 0, int oy = 0) {
        objects_ = std::move(objects);
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetObjectsNb"),
            [this](const std::vector<Value>&) { return Value(int32_t(objects_.size())); });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"),
                         [this](const std::vector<Value>& args) {
                             const int32_t rank = std::get<int32_t>(args[1]);
                             return Value(rank >= 1 && rank <= int32_t(objects_.size())
                                              ? objects_[size_t(rank - 1)].id
                                              : 0);
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                         [this](const std::vector<Value>& args) {
                             const int32_t id = std::get<int32_t>(args[1]);
                             const int32_t info = std::get<int32_t>(args[2]);
                             for (const SceneObject& o : objects_) {
                                 if (o.id != id) continue;
                                 const char* text = info == 32    ? o.type
                                                    : info == 164 ? o.material
                                                    : info == 24  ? o.direction
                                                    : info == 12  ? o.length
                                                    : info == 21  ? o.x
                                                    : info == 22  ? o.y
                                                    : info == 198 ? o.roomBehind
                                                                  : "";
                                 return Value(QString::fromLatin1(text));
                             }
                             return Value(QString());
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverX"),
                         [ox](const std::vector<Value>&) { return Value(int32_t(ox)); });
        fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverY"),
                         [oy](const std::vector<Value>&) { return Value(int32_t(oy)); });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectsAgainstWallGetList"),
                         [](const std::vector<Value>&) { return Value(QStringLiteral("4,9")); });
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetList"),
                         [](const std::vector<Value>&) { return Value(QStringLiteral("12")); });
    }

    // The log without the reading calls: what the program changed in the scene.
    QStringList Changes() const {
        QStringList out;
        for (const QString& line : fake_.Log())
            if (!line.startsWith(QLatin1String("Scene.ObjectGetInfo")) &&
                !line.startsWith(QLatin1String("Scene.SceneGetObject")) &&
                !line.startsWith(QLatin1String("Scene.ViewGetObserver")))
                out << line;
        return out;
    }

    // Writes made for a view's sake, between the engine's switch on and off: they take no undo
    // step of their own.
    static QStringList ViewOnly(const QStringList& writes) {
        return QStringList{QStringLiteral("Scene.SceneSetInfo(7, \"1\", 18)")} + writes +
               QStringList{QStringLiteral("Scene.SceneSetInfo(7, \"0\", 18)")};
    }
    static std::string Dump(const QStringList& lines) { return lines.join('\n').toStdString(); }

    dovreliatest::PromptLog prompts_;  // a prompt never blocks a test
    dovrelia::ManualTimerClock clock_; // before the window, whose timers it makes
    int32_t hAngle_ = 0, vAngle_ = 0;
    std::vector<SceneObject> objects_;
};

// The RGB of every pixel, for comparing pictures whatever their alpha.
std::vector<QRgb> Pixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> out;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            out.push_back(rgb.pixel(x, y) & 0xFFFFFF);
    return out;
}

// ---- The refresh ----------------------------------------------------------------------------

// The models and article-list steps, and the time before the first step, have no view: nothing
// is exported or loaded and the modified flag stays as it was.
TEST_F(MainWindowViewsTest, RefreshWithoutAViewDoesNothing) {
    struct Case {
        const char* name;
        std::function<void()> enter;
    } cases[] = {
        {"before the first step", [this] { state_.lStep = -1; }},
        {"models", [this] { window_->PressStep(1); }},
        {"article list", [this] { window_->PressStep(4); }},
    };
    for (const Case& c : cases) {
        for (int32_t modified : {kFalse, kTrue}) {
            SCOPED_TRACE(std::string(c.name) + (modified ? " modified" : ""));
            Open();
            c.enter();
            std::filesystem::remove_all(state_.sessionImageFolder.toStdString());
            std::filesystem::create_directories(state_.sessionImageFolder.toStdString());
            const QImage shown = window_->WorkSpace()->Picture();
            state_.bModified = modified;
            fake_.ClearLog();
            window_->WorkSpaceRefresh();
            EXPECT_TRUE(fake_.Log().isEmpty()) << Dump(fake_.Log());
            EXPECT_EQ(state_.bModified, modified);
            EXPECT_TRUE(std::filesystem::is_empty(state_.sessionImageFolder.toStdString()));
            EXPECT_EQ(window_->WorkSpace()->Picture(), shown);
            window_.reset();
        }
    }
}

// The file and the anti-aliasing of each view; the work space shows the file exported and the
// scene counts as modified.
TEST_F(MainWindowViewsTest, RefreshExportsTheViewOfTheStep) {
    struct Case {
        int step;
        int32_t elevation, photo;
        const char* file;
        int antiAliasing;
    } cases[] = {
        {0, kFalse, kFalse, "PLAN.BMP", 1}, {0, kTrue, kTrue, "PLAN.BMP", 1},
        {2, kFalse, kTrue, "PLAN.BMP", 1},  {2, kTrue, kFalse, "PLAN.BMP", 2},
        {3, kFalse, kFalse, "PERS.JPG", 2}, {3, kTrue, kTrue, "PERS.JPG", 1},
    };
    MainForm& window = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << " elevation " << c.elevation << " photo " << c.photo);
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        state_.bPhotoView = c.photo;
        state_.bModified = kFalse;
        std::filesystem::remove(ImageFile(c.file).toStdString());
        fake_.ClearLog();
        window.WorkSpaceRefresh();
        EXPECT_EQ(fake_.Log(), (QStringList{Export(c.file, c.antiAliasing),
                                            Line("Scene.SelectionGetObjectsNb(7)")}));
        EXPECT_EQ(state_.bModified, kTrue);
        const QImage written(ImageFile(c.file));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(window.WorkSpace()->Picture().size(), QSize(653, 407));
        EXPECT_TRUE(Pixels(window.WorkSpace()->Picture()) == Pixels(written));
    }
}

// The selection overlay is painted with an exclusive-or: the pixels under its white marks are
// inverted, the others kept, and painting it again gives the view back exactly. Without a
// selection no overlay is exported and the last one is kept.
TEST_F(MainWindowViewsTest, SelectionOverlayInvertsTheViewUnderItsMarks) {
    MainForm& window = Open();
    fake_.Answer(QStringLiteral("Scene.SelectionGetObjectsNb"), 1);
    window.WorkSpaceRefresh();
    EXPECT_EQ(fake_.Log(),
              (QStringList{Export("PLAN.BMP", 1), Line("Scene.SelectionGetObjectsNb(7)"),
                           QStringLiteral("Scene.FileExportSelectionImage(7, \"%1\", 653, 407)")
                               .arg(ImageFile("SELIMAGE.BMP"))}));
    const std::vector<QRgb> view = Pixels(QImage(ImageFile("PLAN.BMP")));
    const std::vector<QRgb> marks = Pixels(QImage(ImageFile("SELIMAGE.BMP")));
    ASSERT_EQ(view.size(), size_t(653 * 407));
    ASSERT_EQ(marks.size(), view.size());
    const std::vector<QRgb> shown = Pixels(window.WorkSpace()->Picture());
    ASSERT_EQ(shown.size(), view.size());
    size_t inverted = 0, wrong = 0;
    for (size_t i = 0; i < view.size(); ++i) {
        const bool mark = marks[i] == 0xFFFFFF;
        if (mark) ++inverted;
        if (shown[i] != (mark ? ~view[i] & 0xFFFFFF : view[i])) ++wrong;
    }
    EXPECT_GT(inverted, 0u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(Pixels(window.SelectionPicture()) == marks);

    // Painting the same overlay again takes it away.
    window.WorkSpace()->PaintPicture(window.SelectionPicture(), 0, 0,
                                     dovrelia::RasterOp::SourceInvert);
    EXPECT_TRUE(Pixels(window.WorkSpace()->Picture()) == view);

    // No selection: the view alone, the overlay of before kept.
    const QImage overlay = window.SelectionPicture();
    std::filesystem::remove(ImageFile("SELIMAGE.BMP").toStdString());
    fake_.ClearLog();
    window.WorkSpaceRefresh();
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportSelectionImage")).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(ImageFile("SELIMAGE.BMP").toStdString()));
    EXPECT_EQ(window.SelectionPicture(), overlay);
    EXPECT_TRUE(Pixels(window.WorkSpace()->Picture()) == view);
}

// ---- The perspective: quick images while the user turns, the full one after a pause ---------

// Five clicks on ">>" 100 ms apart give five quick images and, 2,000 ms after the last, one full
// image; in the photo view the full image is the photo view, without anti-aliasing.
TEST_F(MainWindowViewsTest, BurstOfTurnsGivesQuickImagesThenOneFullImage) {
    for (int32_t photo : {kFalse, kTrue}) {
        SCOPED_TRACE(photo ? "photo view" : "perspective");
        Open();
        state_.bPhotoView = photo;
        EnterPers();
        ScriptAngles(30, 10);
        fake_.ClearLog();
        QStringList expected;
        for (int click = 0; click < 5; ++click) {
            if (click > 0) clock_.Advance(100);
            static_cast<QPushButton*>(window_->Widget(QStringLiteral("PersRight")))->click();
            const int a = 30 + 5 * click;
            // Each turn frames the kitchen again from the camera turned.
            expected << Line("Scene.ViewGetObserverHAngle(7)")
                     << QStringLiteral("Scene.ViewSetObserverHAngle(7, %1)").arg(a + 5)
                     << Line("Scene.ZoomAdjusted(7)") << Line("Scene.ViewSetMode(7, 3)")
                     << Export("PERS.JPG", 1);
            EXPECT_EQ(fake_.Log(), expected);
        }
        state_.bModified = kFalse;
        clock_.Advance(1999);
        EXPECT_EQ(fake_.Log(), expected) << "the full image waits for a 2,000 ms pause";
        clock_.Advance(1);
        expected << QStringLiteral("Scene.ViewSetMode(7, %1)").arg(photo ? 5 : 4)
                 << Export("PERS.JPG", photo ? 1 : 2) << Line("Scene.SelectionGetObjectsNb(7)");
        EXPECT_EQ(fake_.Log(), expected);
        EXPECT_EQ(state_.bModified, kTrue);
        EXPECT_FALSE(window_->TimerPers().IsActive());
        clock_.Advance(10000);
        EXPECT_EQ(fake_.Log(), expected) << "one full image a burst";
        window_.reset();
    }
}

// Each turning command, as a button or as its picture, moves one angle by five degrees and
// leaves the limits to the engine: "B" at 90 asks for 95.
TEST_F(MainWindowViewsTest, TurningCommandsChangeOneAngleByFiveDegrees) {
    struct Case {
        const char* control;
        int h, v;        // the angles the engine reports
        const char* get; // the angle read
        const char* set; // the angle written
    } cases[] = {
        {"PersLeft", 30, 10, "Scene.ViewGetObserverHAngle(7)",
         "Scene.ViewSetObserverHAngle(7, 25)"},
        {"PersRight", 270, 10, "Scene.ViewGetObserverHAngle(7)",
         "Scene.ViewSetObserverHAngle(7, 275)"},
        {"PersTop", 30, -90, "Scene.ViewGetObserverVAngle(7)",
         "Scene.ViewSetObserverVAngle(7, -95)"},
        {"PersBottom", 30, 90, "Scene.ViewGetObserverVAngle(7)",
         "Scene.ViewSetObserverVAngle(7, 95)"},
        {"PersLeftImage", 0, 0, "Scene.ViewGetObserverHAngle(7)",
         "Scene.ViewSetObserverHAngle(7, -5)"},
        {"PersRightImage", 0, 0, "Scene.ViewGetObserverHAngle(7)",
         "Scene.ViewSetObserverHAngle(7, 5)"},
        {"PersTopImage", 0, 0, "Scene.ViewGetObserverVAngle(7)",
         "Scene.ViewSetObserverVAngle(7, -5)"},
        {"PersBottomImage", 0, 0, "Scene.ViewGetObserverVAngle(7)",
         "Scene.ViewSetObserverVAngle(7, 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Open("[Application]\r\nButtons=0\r\n");
        EnterPers();
        ScriptAngles(c.h, c.v);
        fake_.ClearLog();
        QWidget* control = window_->Widget(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        if (auto* button = qobject_cast<QPushButton*>(control))
            button->click();
        else
            QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(fake_.Log(),
                  (QStringList{Line(c.get), Line(c.set), Line("Scene.ZoomAdjusted(7)"),
                               Line("Scene.ViewSetMode(7, 3)"), Export("PERS.JPG", 1)}));
        EXPECT_TRUE(window_->TimerPers().IsActive());
        window_.reset();
    }
}

// The full perspective replaces the quick one only where a view shows it: the plan, the room and
// the elevation stop the timer; the models and the article list let it set the view mode only.
TEST_F(MainWindowViewsTest, PendingFullPerspectiveAfterLeavingThe3DStep) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        QStringList after; // logged when the timer's time has come
    } cases[] = {
        {"models", [this] { window_->PressStep(1); }, {Line("Scene.ViewSetMode(7, 4)")}},
        {"article list", [this] { window_->PressStep(4); }, {Line("Scene.ViewSetMode(7, 4)")}},
        {"room", [this] { window_->PressStep(0); }, {}},
        {"plan", [this] { window_->PressStep(2); }, {}},
        {"elevation", [this] { EnterElevation(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        EnterPers();
        static_cast<QPushButton*>(window_->Widget(QStringLiteral("PersRight")))->click();
        clock_.Advance(500);
        c.leave();
        fake_.ClearLog();
        state_.bModified = kFalse;
        clock_.Advance(5000);
        EXPECT_EQ(fake_.Log(), c.after);
        EXPECT_EQ(state_.bModified, kFalse);
        window_.reset();
    }
}

// While the middle button pans the view the full render sets the mode but draws nothing: the
// pan's own end refreshes.
TEST_F(MainWindowViewsTest, PanFlagSkipsTheFullRendersRefresh) {
    Open();
    EnterPers();
    window_->PersZoom();
    state_.bPanning = kTrue;
    fake_.ClearLog();
    clock_.Advance(2000);
    EXPECT_EQ(fake_.Log(), QStringList{Line("Scene.ViewSetMode(7, 4)")});

    EnterElevation();
    window_->ElevationZoom();
    fake_.ClearLog();
    clock_.Advance(500);
    EXPECT_TRUE(fake_.Log().isEmpty()) << Dump(fake_.Log());
    state_.bPanning = kFalse;
}

// A wheel turn in the perspective zooms about the pointer and draws the quick image.
TEST_F(MainWindowViewsTest, WheelInThePerspectiveZoomsAboutThePointer) {
    MainForm& window = Open();
    EnterPers();
    fake_.ClearLog();
    const QPoint pointer = window.ClientArea()->mapToGlobal(QPoint(3 + 100, 47 + 50));
    EXPECT_TRUE(window.WheelZoom(120, pointer));
    EXPECT_EQ(fake_.Log(), (QStringList{Line("Scene.ZoomFromPoint(7, 653, 407, 100, 50, -20)"),
                                        Line("Scene.ViewSetMode(7, 3)"), Export("PERS.JPG", 1)}));
    EXPECT_TRUE(window.TimerPers().IsActive());
}

// ---- The elevation: quick and full images that keep the zoom --------------------------------

// The elevation's zoom draws at once without anti-aliasing and with anti-aliasing 500 ms after
// the last turn; neither sets a view mode, which would frame the wall again and undo the zoom.
TEST_F(MainWindowViewsTest, ElevationZoomRendersWithoutChangingTheViewMode) {
    MainForm& window = Open();
    EnterElevation();
    fake_.ClearLog();
    const QPoint pointer = window.ClientArea()->mapToGlobal(QPoint(3 + 200, 47 + 100));
    EXPECT_TRUE(window.WheelZoom(120, pointer));
    QStringList expected{Line("Scene.ZoomFromPoint(7, 653, 407, 200, 100, -20)"),
                         Export("PLAN.BMP", 1)};
    EXPECT_EQ(fake_.Log(), expected);
    clock_.Advance(300);
    window.ElevationZoom();
    expected << Export("PLAN.BMP", 1);
    EXPECT_EQ(fake_.Log(), expected);
    state_.bModified = kFalse;
    clock_.Advance(499);
    EXPECT_EQ(fake_.Log(), expected);
    clock_.Advance(1);
    expected << Export("PLAN.BMP", 2) << Line("Scene.SelectionGetObjectsNb(7)");
    EXPECT_EQ(fake_.Log(), expected);
    // The same elevation drawn finer: the project has nothing new to save.
    EXPECT_EQ(state_.bModified, kFalse);
    state_.bModified = kTrue;
    window.ElevationZoom();
    clock_.Advance(500);
    EXPECT_EQ(state_.bModified, kTrue);
    expected << Export("PLAN.BMP", 1) << Export("PLAN.BMP", 2)
             << Line("Scene.SelectionGetObjectsNb(7)");
    clock_.Advance(5000);
    EXPECT_EQ(fake_.Log(), expected);
}

// A wheel zoom in the elevation followed within 500 ms by anything that leaves the elevation:
// no full elevation is drawn over the new view afterwards.
TEST_F(MainWindowViewsTest, LeavingTheElevationDropsItsPendingFullImage) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"wall click back to the plan",
         [this] {
             state_.bElevation = kFalse;
             window_->ShowPlanStep();
         }},
        {"View menu plan", [this] { window_->Menu(QStringLiteral("mnuViewPLAN"))->trigger(); }},
        {"room", [this] { window_->PressStep(0); }},
        {"models", [this] { window_->PressStep(1); }},
        {"3D", [this] { window_->PressStep(3); }},
        {"article list", [this] { window_->PressStep(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        EnterElevation();
        window_->ElevationZoom();
        clock_.Advance(200);
        c.leave();
        EXPECT_FALSE(window_->TimerElevation().IsActive());
        fake_.ClearLog();
        clock_.Advance(1000);
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewSetMode(7, 2)")).isEmpty());
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportImage")).isEmpty())
            << Dump(fake_.Log());
        window_.reset();
    }
}

// The elevation timer's event draws only while the placing step shows an elevation.
TEST_F(MainWindowViewsTest, ElevationTimerEventDrawsOnlyTheElevation) {
    struct Case {
        const char* name;
        std::function<void()> enter;
        QStringList logged;
    } cases[] = {
        {"room", [this] {}, {}},
        {"plan", [this] { window_->PressStep(2); }, {}},
        {"room with the elevation flag set",
         [this] {
             EnterElevation();
             window_->PressStep(0);
         },
         {}},
        {"3D", [this] { window_->PressStep(3); }, {}},
        {"models", [this] { window_->PressStep(1); }, {}},
        {"elevation",
         [this] { EnterElevation(); },
         {Export("PLAN.BMP", 2), Line("Scene.SelectionGetObjectsNb(7)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        c.enter();
        fake_.ClearLog();
        window_->TimerElevationFired();
        EXPECT_EQ(fake_.Log(), c.logged);
        window_.reset();
    }
}

// ---- Walls -----------------------------------------------------------------------------------

// One wall at a time, the observer at (0, 0) unless told, in a window that hid nothing yet: the
// fill code by the side the observer stands on, written only when it changes; the wall and what
// stands against it hidden with it, between saving and restoring the selection, and shown again
// when a hollow wall is made solid. A hollow wall still facing has what stands against it hidden
// too (a project saved from the 3D view), its fill left as it is.
TEST_F(MainWindowViewsTest, HideFacingWallsWritesOnlyChangedWalls) {
    const QStringList hide{
        Line("Scene.SelectionGetList(7)"), Line("Scene.SelectionSetList(7, \"21,4,9\")"),
        Line("Scene.SelectionHide(7)"), Line("Scene.SelectionSetList(7, \"12\")")};
    QStringList show = hide;
    show[2] = Line("Scene.SelectionShow(7)");
    auto write = [](const char* text) {
        return QStringLiteral("Scene.ObjectSetInfo(7, 21, \"%1\", 164)").arg(QLatin1String(text));
    };
    struct Case {
        const char* name;
        SceneObject wall;
        int ox, oy;
        QStringList changes;
        bool geometryRead;
    } cases[] = {
        // End (-1000, 500): c = 1,000,000, the observer faces the wall from outside the room
        // (the room's middle, the plan's origin, lies on its other side).
        {"facing, solid",
         {21, "7", "255255255,@1;000000000,@1", "90", "1000", "-1000", "-500"},
         -2000,
         0,
         hide + QStringList{write("255255255,@2;000000000,@1")},
         true},
        {"facing, hollow already",
         {21, "7", "255255255,@2;000000000,@1", "90", "1000", "-1000", "-500"},
         -2000,
         0,
         hide,
         true},
        // End (1000, -500): c = -1,000,000, the observer is behind it.
        {"behind, solid",
         {21, "7", "255255255,@1;000000000,@1", "-90", "1000", "1000", "500"},
         0,
         0,
         {},
         true},
        {"behind, hollow",
         {21, "7", "128064032,@2;000000000,@2", "-90", "1000", "1000", "500"},
         0,
         0,
         show + QStringList{write("128064032,@1;000000000,@2")},
         true},
        // The observer moved past the wall sees it from behind.
        {"observer beyond",
         {21, "7", "255255255,@1;000000000,@1", "90", "1000", "-1000", "-500"},
         0,
         0,
         {},
         true},
        // On the wall's line (c = 0): facing.
        {"through the observer",
         {21, "7", "255255255,@1;000000000,@1", "0", "1000", "-500", "0"},
         0,
         0,
         hide + QStringList{write("255255255,@2;000000000,@1")},
         true},
        // A direction with a fraction: the end point is rounded before the test.
        // The end point (999.99..., 0.0017...) rounds to (1000, 0), on the observer's line.
        {"rounded end point",
         {21, "7", "255255255,@1;000000000,@1", "0.0001", "1000", "-500", "0"},
         0,
         0,
         hide + QStringList{write("255255255,@2;000000000,@1")},
         true},
        // Laid counter-clockwise, the room behind the wall as the engine tells: the sides swap.
        // The same wall and observer as "facing, solid" turned round: the observer outside the
        // room faces it; the observer inside the room, at its middle, sees it from the room.
        {"counter-clockwise, facing",
         {21, "7", "255255255,@1;000000000,@1", "-90", "1000", "-1000", "500", "1"},
         -2000,
         0,
         hide + QStringList{write("255255255,@2;000000000,@1")},
         true},
        {"counter-clockwise, from inside",
         {21, "7", "255255255,@2;000000000,@1", "-90", "1000", "-1000", "500", "1"},
         -500,
         0,
         show + QStringList{write("255255255,@1;000000000,@1")},
         true},
        // A room far from the plan's origin, either way round: the side is the engine's, not
        // the origin's. Clockwise at x = 19000 (the origin beyond the room's far wall), the
        // observer outside faces the wall; inside, sees it from the room.
        {"far from the origin, facing",
         {21, "7", "255255255,@1;000000000,@1", "90", "1000", "19000", "-500"},
         18000,
         0,
         hide + QStringList{write("255255255,@2;000000000,@1")},
         true},
        {"far from the origin, from inside",
         {21, "7", "255255255,@2;000000000,@1", "90", "1000", "19000", "-500"},
         20000,
         0,
         show + QStringList{write("255255255,@1;000000000,@1")},
         true},
        {"far from the origin counter-clockwise, from inside",
         {21, "7", "255255255,@2;000000000,@1", "-90", "1000", "-21000", "500", "1"},
         -20500,
         0,
         show + QStringList{write("255255255,@1;000000000,@1")},
         true},
        {"no material", {21, "7", "", "90", "1000", "1000", "-500"}, 0, 0, {}, false},
        {"one field",
         {21, "7", "255255255;000000000,@1", "90", "1000", "1000", "-500"},
         0,
         0,
         {},
         false},
        {"not a wall",
         {21, "3", "255255255,@1;000000000,@1", "90", "1000", "1000", "-500"},
         0,
         0,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of its own: what one case hid is not the next one's.
        MainForm& window = Open();
        ScriptScene({c.wall}, c.ox, c.oy);
        fake_.ClearLog();
        window.HideFacingWalls();
        // What stands against the wall is read when the wall is hidden or made solid again; a
        // wall written is written under the switch that takes no undo step.
        QStringList expected;
        if (!c.changes.isEmpty())
            expected = QStringList{Line("Scene.ObjectsAgainstWallGetList(7, 21, 50)")} +
                       ViewOnly(c.changes);
        EXPECT_EQ(Changes(), expected) << Dump(fake_.Log());
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetInfo(7, 21, 24)")).size(),
                  c.geometryRead ? 1 : 0);
        if (QLatin1String(c.wall.type) != QLatin1String("7")) {
            EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetInfo")),
                      QStringList{Line("Scene.ObjectGetInfo(7, 21, 32)")});
        }
        window_.reset();
    }
}

// Turned to and fro: what the view hid with a wall is shown again when the wall no longer
// stands between, and only that: an object hidden by other means (by a script, or in the project
// as opened) stays hidden, and a wall turned away from twice is shown once. The engine's list
// may change between the two (a unit moved meanwhile): what the view hid is what comes back.
TEST_F(MainWindowViewsTest, AWallNoLongerBetweenShowsAgainWhatTheViewHidWithIt) {
    MainForm& window = Open();
    const SceneObject wall{21, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"};
    ScriptScene({wall}, -2000, 0);
    std::string material = wall.material;
    fake_.AnswerWith(QStringLiteral("Scene.ObjectSetInfo"), [&](const std::vector<Value>& args) {
        material = std::get<QString>(args[2]).toStdString();
        objects_[0].material = material.c_str();
        return Value(true);
    });
    window.HideFacingWalls();
    EXPECT_EQ(window.ViewHiddenObjects(), (std::vector<int32_t>{21, 4, 9}));
    fake_.AnswerWith(QStringLiteral("Scene.ObjectsAgainstWallGetList"),
                     [](const std::vector<Value>&) { return Value(QStringLiteral("9,5")); });
    // Turned so that the wall no longer stands between: 21, 4 and 9 come back, not 5.
    ScriptScene(objects_, 0, 0);
    fake_.AnswerWith(QStringLiteral("Scene.ObjectsAgainstWallGetList"),
                     [](const std::vector<Value>&) { return Value(QStringLiteral("9,5")); });
    fake_.ClearLog();
    window.HideFacingWalls();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SelectionSetList")),
              (QStringList{Line("Scene.SelectionSetList(7, \"21,4,9\")"),
                           Line("Scene.SelectionSetList(7, \"12\")")}));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SelectionShow")).size(), 1);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SelectionHide")).isEmpty());
    EXPECT_TRUE(window.ViewHiddenObjects().empty());
    // Nothing left to show: the plan's walls write nothing and show nothing, everything else
    // left as it is.
    fake_.ClearLog();
    window.ShowAllWalls();
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SelectionShow")).isEmpty()) << Dump(fake_.Log());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditSelectAll")).isEmpty()) << Dump(fake_.Log());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetInfo")).isEmpty()) << Dump(fake_.Log());
}

// Several walls: the objects are counted once and taken by rank; each wall is decided alone.
TEST_F(MainWindowViewsTest, HideFacingWallsGoesThroughEveryObjectOnce) {
    MainForm& window = Open();
    // Three walls laid clockwise round the plan's origin, the observer outside the room.
    ScriptScene({{31, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"},
                 {32, "3", "", "", "", "", ""},
                 {33, "7", "1,@1;2,@1", "180", "2000", "1000", "-1500"},
                 {34, "7", "1,@1;2,@1", "90", "1000", "-1500", "-1000"}},
                -2000, 0);
    window.HideFacingWalls();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SceneGetObjectsNb")).size(), 1);
    EXPECT_EQ(
        fake_.Calls(QStringLiteral("Scene.SceneGetObjectId")),
        (QStringList{Line("Scene.SceneGetObjectId(7, 1)"), Line("Scene.SceneGetObjectId(7, 2)"),
                     Line("Scene.SceneGetObjectId(7, 3)"), Line("Scene.SceneGetObjectId(7, 4)")}));
    // 31 runs from (-1000, -500) to (-1000, 500): c = 1,000,000, facing; 33 from (1000, -1500)
    // to (-1000, -1500): c = -3,000,000, seen from the room; 34 from (-1500, -1000) to
    // (-1500, 0): c = 500,000, facing.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")),
              (QStringList{Line("Scene.ObjectSetInfo(7, 31, \"1,@2;2,@1\", 164)"),
                           Line("Scene.ObjectSetInfo(7, 34, \"1,@2;2,@1\", 164)")}));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectsAgainstWallGetList")),
              (QStringList{Line("Scene.ObjectsAgainstWallGetList(7, 31, 50)"),
                           Line("Scene.ObjectsAgainstWallGetList(7, 34, 50)")}));
}

// Every wall solid again, written only when it was not, then what stands against the walls found
// hollow shown with them (the view hid it), the selection kept; nothing else is shown.
TEST_F(MainWindowViewsTest, ShowAllWallsMakesEveryWallSolidAndShowsWhatTheViewHid) {
    MainForm& window = Open();
    ScriptScene({{21, "7", "255255255,@2;000000000,@1", "90", "1000", "1000", "-500"},
                 {22, "7", "255255255,@1;000000000,@2", "90", "1000", "0", "0"},
                 {23, "7", "", "90", "1000", "0", "0"},
                 {24, "3", "255255255,@2;000000000,@1", "", "", "", ""},
                 {25, "7", "128064032,@2", "0", "10", "0", "0"},
                 {26, "7", "128064032", "0", "10", "0", "0"}});
    window.ShowAllWalls();
    EXPECT_EQ(
        Changes(),
        QStringList({Line("Scene.ObjectsAgainstWallGetList(7, 21, 50)"),
                     Line("Scene.ObjectsAgainstWallGetList(7, 25, 50)")}) +
            ViewOnly({Line("Scene.ObjectSetInfo(7, 21, \"255255255,@1;000000000,@1\", 164)"),
                      Line("Scene.ObjectSetInfo(7, 25, \"128064032,@1\", 164)"),
                      Line("Scene.SelectionGetList(7)"),
                      Line("Scene.SelectionSetList(7, \"21,4,9,25\")"),
                      Line("Scene.SelectionShow(7)"), Line("Scene.SelectionSetList(7, \"12\")")}));
    // A wall is known by its type alone; the others are not read further.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetInfo(7, 24")),
              QStringList{Line("Scene.ObjectGetInfo(7, 24, 32)")});
    EXPECT_TRUE(window.ViewHiddenObjects().empty());
}

// Where the walls are dealt with: the 3D entry and the turning commands hide the facing ones
// when the option is on, before drawing; the placing and room entries make them solid again.
TEST_F(MainWindowViewsTest, StepsAndTurnsDealWithTheWalls) {
    const SceneObject facing{21, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"};
    const QString hollow = Line("Scene.ObjectSetInfo(7, 21, \"1,@2;2,@1\", 164)");
    const QString solid = Line("Scene.ObjectSetInfo(7, 21, \"1,@1;2,@1\", 164)");
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "hiding the facing walls" : "walls left");
        Open(option ? "[Application]\r\nHideBackwardWalls=1\r\n" : "");
        ScriptScene({facing}, -2000, 0);
        window_->PressStep(3);
        if (option) {
            ExpectInOrder({QStringLiteral("Scene.LayersSetLoad(7, \"%1/DOV.LAY\", \"Pers\")")
                               .arg(state_.installFolder),
                           hollow, Export("PERS.JPG", 2)});
        } else {
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty());
        }
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditSelectAll")).isEmpty());

        // Turned past the wall, hollow now: it is made solid again before the quick image.
        objects_[0].material = "1,@2;2,@1";
        ScriptScene(objects_, 0, 0);
        fake_.ClearLog();
        static_cast<QPushButton*>(window_->Widget(QStringLiteral("PersLeft")))->click();
        if (option) {
            ExpectInOrder({Line("Scene.ViewSetObserverHAngle(7, -5)"),
                           Line("Scene.SelectionShow(7)"), solid, Line("Scene.ViewSetMode(7, 3)"),
                           Export("PERS.JPG", 1)});
        } else {
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewGetObserverX")).isEmpty());
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty());
        }

        // The plan makes every wall solid and shows what stands against it before it draws.
        fake_.ClearLog();
        window_->PressStep(2);
        ExpectInOrder({solid, Line("Scene.SelectionShow(7)"), Export("PLAN.BMP", 1)});
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditSelectAll")).isEmpty());
        window_.reset();
    }
}

// The whole file printed from the room step and from the 3D view: the perspective's page hides
// the walls between the camera and the room when the 3D views hide them (a project reopened
// and printed at once had them all solid, and its page showed a blank wall), and the picture is
// framed on what is left before it is exported; outside the 3D view the walls are made solid
// again after. With the option off the walls are left, the picture still framed.
TEST_F(MainWindowViewsTest, ThePrintedPerspectiveHidesTheFacingWallsAndIsFramed) {
    const SceneObject facing{21, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"};
    const QString hollow = Line("Scene.ObjectSetInfo(7, 21, \"1,@2;2,@1\", 164)");
    const QString everything = Line("Scene.EditSelectAll(7)");
    const QString shown = Line("Scene.SelectionShow(7)");
    const QString zoom = Line("Scene.ZoomAdjusted(7)");
    const QString perspective = Line("Scene.ViewSetMode(7, 4)");
    dovreliatest::PrinterPromptLog prompts;
    dovreliatest::PrintedJobsFolder jobs(QString::fromStdString(folder_ + "/printed"));
    for (const bool option : {true, false})
        for (const bool fromPers : {false, true}) {
            SCOPED_TRACE(testing::Message() << (option ? "hiding the facing walls" : "walls left")
                                            << (fromPers ? ", from the 3D view" : ", from the room"));
            Open(option ? "[Application]\r\nHideBackwardWalls=1\r\n" : "");
            ScriptScene({facing}, -2000, 0);
            if (fromPers) {
                window_->PressStep(3);
                // Made hollow by the 3D view already.
                if (option) objects_[0].material = "1,@2;2,@1";
                ScriptScene(objects_, -2000, 0);
            }
            fake_.ClearLog();
            prompts.QueueAnswer(dovrelia::Answer::Yes);
            window_->Print().PrintFile(653, 407);
            const QString exported = Export("PERS.JPG", 2);
            if (option && !fromPers) {
                // Every wall solid again and what the perspective hid shown, as the other steps
                // show them.
                ExpectInOrder({perspective, hollow, zoom, exported, shown});
            } else if (option) {
                // The plan's page first, every wall solid and what stands against it shown.
                ExpectInOrder({Line("Scene.ObjectSetInfo(7, 21, \"1,@1;2,@1\", 164)"), shown,
                               Export("PLAN.BMP", 1), perspective, zoom, exported});
            } else {
                ExpectInOrder({perspective, zoom, exported});
                EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty())
                    << Dump(fake_.Log());
                EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditSelectAll")).isEmpty())
                    << Dump(fake_.Log());
            }
            // Nothing shows what the view did not hide.
            EXPECT_TRUE(fake_.Calls(everything).isEmpty()) << Dump(fake_.Log());
            for (const QString& f : jobs.Files())
                QFile::remove(jobs.Path() + '/' + f);
            window_.reset();
        }
}

// The engine's zoom on all objects may step the camera back, past a wall it then stands behind
// (the camera was turned beside a run, or over it): with the facing walls hidden, that wall is
// made hollow with what stands against it and the view framed again before it is drawn, on
// entering the 3D step as after a turn. A camera the zoom leaves where it was is framed once.
TEST_F(MainWindowViewsTest, ACameraSteppedBackPastAWallHidesItAndFramesAgain) {
    const SceneObject wall{21, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"};
    const QString zoom = Line("Scene.ZoomAdjusted(7)");
    const QString hollow = Line("Scene.ObjectSetInfo(7, 21, \"1,@2;2,@1\", 164)");
    const QString draw = Line("Scene.ViewSetMode(7, 3)");
    // The eye's x as the fake engine keeps it, moved by the zoom when it steps back.
    int32_t eyeX = 0;
    bool stepping = false;
    for (const bool steppedBack : {false, true})
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message() << (steppedBack ? "stepped back" : "left in place")
                                            << (turned ? ", after a turn" : ", entering the 3D step"));
            Open("[Application]\r\nHideBackwardWalls=1\r\n");
            ScriptAngles(30, 10);
            // Inside the room, in front of the wall; the zoom steps back behind it when asked.
            ScriptScene({wall}, 0, 0);
            eyeX = 0;
            stepping = false;
            fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverX"),
                             [&eyeX](const std::vector<Value>&) { return Value(eyeX); });
            fake_.AnswerWith(QStringLiteral("Scene.ZoomAdjusted"),
                             [&eyeX, &stepping](const std::vector<Value>&) {
                                 if (stepping) eyeX = -2000;
                                 return Value(true);
                             });
            if (turned) {
                EnterPers();
                fake_.ClearLog();
            }
            stepping = steppedBack;
            if (turned)
                static_cast<QPushButton*>(window_->Widget(QStringLiteral("PersRight")))->click();
            else
                EnterPers();
            QStringList done;
            for (const QString& line : fake_.Log())
                if (line == zoom || line.startsWith(QLatin1String("Scene.ObjectSetInfo")) ||
                    line == draw || line.startsWith(QLatin1String("Scene.FileExportImage")))
                    done << line;
            const QString picture = turned ? Export("PERS.JPG", 1) : Export("PERS.JPG", 2);
            QStringList expected = steppedBack ? QStringList{zoom, hollow, zoom} : QStringList{zoom};
            if (turned) expected << draw;
            expected << picture;
            EXPECT_EQ(done, expected) << Dump(fake_.Log());
            window_.reset();
        }
    // The fake outlives this test's variables.
    fake_.AnswerWith(QStringLiteral("Scene.ViewGetObserverX"),
                     [](const std::vector<Value>&) { return Value(int32_t(0)); });
    fake_.AnswerWith(QStringLiteral("Scene.ZoomAdjusted"),
                     [](const std::vector<Value>&) { return Value(true); });
}

// The whole file printed from the 3D view that hides the wall between the camera and the room:
// the plan's page is exported with every wall solid and every object shown (the hidden run
// printed as bare outlines), the perspective's page with the wall hidden again, and the 3D view
// goes on with the wall hidden. The scene keeps what the program writes to the wall.
TEST_F(MainWindowViewsTest, ThePlanPrintedFromTheThreeDViewShowsTheHiddenRun) {
    Open("[Application]\r\nHideBackwardWalls=1\r\n");
    ScriptScene({{21, "7", "1,@1;2,@1", "90", "1000", "-1000", "-500"}}, -2000, 0);
    std::string material = objects_[0].material;
    bool shown = true;
    fake_.AnswerWith(QStringLiteral("Scene.ObjectSetInfo"), [&](const std::vector<Value>& args) {
        if (std::get<int32_t>(args[1]) == 21 && std::get<int32_t>(args[3]) == 164) {
            material = std::get<QString>(args[2]).toStdString();
            objects_[0].material = material.c_str();
        }
        return Value(true);
    });
    fake_.AnswerWith(QStringLiteral("Scene.SelectionHide"), [&](const std::vector<Value>&) {
        shown = false;
        return Value(true);
    });
    fake_.AnswerWith(QStringLiteral("Scene.SelectionShow"), [&](const std::vector<Value>&) {
        shown = true;
        return Value(true);
    });
    // What the scene holds when each view is exported.
    std::vector<std::pair<std::string, bool>> atPlan, atPerspective;
    fake_.AnswerWith(QStringLiteral("Scene.FileExportImage"), [&](const std::vector<Value>& args) {
        const QString file = std::get<QString>(args[1]);
        (file.endsWith(QStringLiteral("PLAN.BMP")) ? atPlan : atPerspective)
            .push_back({material, shown});
        return Value(true);
    });
    window_->PressStep(3);
    ASSERT_EQ(material, "1,@2;2,@1");
    ASSERT_FALSE(shown);
    atPerspective.clear();
    dovreliatest::PrinterPromptLog prompts;
    dovreliatest::PrintedJobsFolder jobs(QString::fromStdString(folder_ + "/printed-plan"));
    prompts.QueueAnswer(dovrelia::Answer::Yes);
    window_->Print().PrintFile(653, 407);
    ASSERT_EQ(atPlan.size(), 1u);
    EXPECT_EQ(atPlan[0], std::make_pair(std::string("1,@1;2,@1"), true)) << "the plan's page";
    ASSERT_EQ(atPerspective.size(), 1u);
    EXPECT_EQ(atPerspective[0].first, "1,@2;2,@1") << "the perspective's page";
    EXPECT_FALSE(atPerspective[0].second);
    EXPECT_EQ(material, "1,@2;2,@1") << "the 3D view goes on with the wall hidden";
    EXPECT_FALSE(shown);
    for (const QString& f : jobs.Files())
        QFile::remove(jobs.Path() + '/' + f);
}

} // namespace
