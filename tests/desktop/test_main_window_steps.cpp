// The main window's five steps on the recording fake: what each entry asks of the engine and in
// which order, which controls it shows, where it puts the catalogue tree and the lists, the step
// buttons' pictures, the View menu's choices between plan and elevation and between perspective
// and photo view, and the two flags that survive the other steps.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/support/main_window_fixture.h"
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

namespace {

// The catalogues and the worktop of every test's DOV.INI.
const char* const kIni = "[Constraints]\r\nCatalogFileName=PIECE.CAT\r\nCatalogPassword=\r\n"
                         "[Cabinets]\r\nCatalogFileName=MEUBLES.CAT\r\nCatalogPassword=\r\n"
                         "[Appliances]\r\nCatalogFileName=ELEC.CAT\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS.CAT\r\nReference=PT-38\r\n";

// The views of the steps, as the visibility table counts them.
// The views of the steps: the first six are the columns of the visibility table, the photo
// view shares the perspective's.
enum View { kRoom, kModels, kPlan, kElevation, kPers, kArticles, kPhoto };
const char* const kViewNames[] = {"room",        "models",       "plan",      "elevation",
                                  "perspective", "article list", "photo view"};
int Column(View view) {
    return view == kPhoto ? kPers : view;
}

constexpr int32_t kWall = 42;
constexpr int32_t kFinish = 3;

class MainWindowStepsTest : public dovreliatest::MainWindowFixture {
  protected:

    // The window loaded on the catalogues' settings with `worktops` lines added to [Worktops]
    // and `extraIni` after them, laid out so that its work space is (3, 47, 653, 407) pixels,
    // with the log cleared.
    MainForm& Open(const std::string& extraIni = std::string(),
                   const std::string& worktops = std::string()) {
        OpenWindow(kIni + worktops + extraIni);
        // The worktop article and finish as the worktops list gives them of a catalogue.
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = kFinish;
        fake_.ClearLog();
        return *window_;
    }

    // Enters a view the way the user does: the step's button, the elevation flag choosing the
    // placing step's view.
    void Enter(View view) {
        switch (view) {
        case kRoom:
            window_->PressStep(0);
            break;
        case kModels:
            window_->PressStep(1);
            break;
        case kPlan:
        case kElevation:
            state_.bElevation = view == kElevation ? kTrue : kFalse;
            state_.lElevationWall = kWall;
            window_->PressStep(2);
            break;
        case kPers:
        case kPhoto:
            state_.bPhotoView = view == kPhoto ? kTrue : kFalse;
            window_->PressStep(3);
            break;
        case kArticles:
            window_->PressStep(4);
            break;
        }
    }

    QString Layers(const char* set) const {
        return QStringLiteral("Scene.LayersSetLoad(7, \"%1/DOV.LAY\", \"%2\")")
            .arg(state_.installFolder, QLatin1String(set));
    }
    QString Export(const char* file, int antiAliasing) const {
        return QStringLiteral("Scene.FileExportImage(7, \"%1/%2\", 653, 407, \"\", False, 75, %3)")
            .arg(state_.sessionImageFolder, QLatin1String(file))
            .arg(antiAliasing);
    }
    static QString PlaceWorktops() {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS.CAT\", \"PT-38\", \"3\", 1)");
    }

    dovreliatest::PromptLog prompts_;  // a prompt never blocks a test
    dovrelia::ManualTimerClock clock_; // before the window, whose timers it makes
};

// The engine calls of each entry, in order, and those it must not make.
TEST_F(MainWindowStepsTest, EachEntrySetsItsViewModeAndLayerSet) {
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::function<QStringList()> calls; // in this order
        QStringList absent;                 // line prefixes
        int viewKind;
    } cases[] = {
        {"room from models",
         [this] {
             Enter(kModels);
             fake_.ClearLog();
             Enter(kRoom);
         },
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 0)"), Layers("Normal"),
                                Export("PLAN.BMP", 1)};
         },
         {QStringLiteral("Scene.EditPlaceLinearObject")},
         0},
        {"models",
         [this] { Enter(kModels); },
         [this] { return QStringList{}; },
         {QStringLiteral("Scene.ViewSetMode"), QStringLiteral("Scene.LayersSetLoad"),
          QStringLiteral("Scene.FileExportImage"), QStringLiteral("Scene.EditPlaceLinearObject")},
         -1},
        {"plan",
         [this] { Enter(kPlan); },
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 0)"), Layers("Furniture"),
                                Export("PLAN.BMP", 1)};
         },
         {QStringLiteral("Scene.EditPlaceLinearObject"), QStringLiteral("Scene.ObjectSelect")},
         0},
        // The wall alone selected first, so that the engine builds its elevation.
        {"elevation",
         [this] { Enter(kElevation); },
         [this] {
             return QStringList{QStringLiteral("Scene.ObjectSelect(7, 42, 0)"),
                                PlaceWorktops(),
                                QStringLiteral("Scene.ViewSetMode(7, 2)"),
                                Layers("Pers"),
                                QStringLiteral("Scene.ZoomInitial(7)"),
                                QStringLiteral("Scene.ZoomFromPoint(7, 653, 407, 326, 203, -20)"),
                                Export("PLAN.BMP", 2)};
         },
         {},
         0},
        {"perspective",
         [this] { Enter(kPers); },
         [this] {
             return QStringList{PlaceWorktops(), QStringLiteral("Scene.ViewSetMode(7, 4)"),
                                Layers("Pers"), Export("PERS.JPG", 2)};
         },
         {QStringLiteral("Scene.ZoomInitial")},
         4},
        {"photo view",
         [this] { Enter(kPhoto); },
         [this] {
             return QStringList{PlaceWorktops(), QStringLiteral("Scene.ViewSetMode(7, 5)"),
                                Layers("Pers"), Export("PERS.JPG", 1)};
         },
         {},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        c.enter();
        const QStringList calls = c.calls();
        ExpectInOrder(calls);
        for (const QString& line : calls)
            EXPECT_EQ(fake_.Log().count(line), 1) << line.toStdString();
        for (const QString& prefix : c.absent)
            EXPECT_TRUE(fake_.Calls(prefix).isEmpty()) << fake_.Log().join('\n').toStdString();
        EXPECT_EQ(state_.lViewKind, c.viewKind);
        window_.reset();
    }
}

// The article list lays the worktops again only when the scene has estimate lines.
TEST_F(MainWindowStepsTest, ArticleListLaysWorktopsOnlyWithEstimateLines) {
    for (int lines : {0, 1, 4}) {
        SCOPED_TRACE(lines);
        Open();
        fake_.Answer(QStringLiteral("Scene.HeadingGetParentsNb"), lines);
        Enter(kArticles);
        // The step asks once, then the estimate page asks again for its own entries.
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.HeadingGetParentsNb")),
                  QStringList(2, QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)")));
        if (lines == 0) {
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject")).isEmpty());
        } else {
            ExpectInOrder({QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)"), PlaceWorktops()});
        }
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportImage")).isEmpty());
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewSetMode")).isEmpty());
        EXPECT_EQ(state_.lViewKind, -1);
        EXPECT_EQ(state_.lStep, 4);
        window_.reset();
    }
}

// Visibility after each entry (V shown, H hidden, - as it was). Before each entry every control
// is set to the opposite of what the entry should leave, so that a control the entry forgets
// shows up; a "-" control is flipped and must keep that.
TEST_F(MainWindowStepsTest, VisibilityFollowsTheTableOfViews) {
    struct Row {
        QStringList controls;
        const char* views; // room, models, plan, elevation, perspective, article list
    };
    const Row rows[] = {
        {{"WorkSpace"}, "VHVVVH"},
        {{"ModelsList"}, "HVHHHH"},
        {{"Estimate"}, "HHHHHV"},
        {{"PersLeft", "PersRight", "PersTop", "PersBottom"}, "HHHHVH"},
        {{"PersLeftImage", "PersRightImage", "PersTopImage", "PersBottomImage"}, "HHHH-H"},
        {{"LabWT"}, "HVHHHH"},
        {{"WorktopsList"}, "HVHHHH"},
        {{"WorktopsSections"}, "H-HHHH"},
        {{"Catalogs"}, "VHVVHH"},
        {{"LabArticles", "Articles", "Preview"}, "VHVVHH"},
        {{"RightBGImage"}, "VVVVHH"},
        {{"RightBGImagePers"}, "HHHHVH"},
        {{"RightBGImageArticles"}, "HHHHHV"},
    };
    // "Buttons" absent, "NbSections" 1. Each view entered from a step other than its own, most
    // of them twice from different places.
    MainForm& window = Open();
    const View order[] = {kModels, kRoom,     kPlan,  kPers, kElevation, kArticles,
                          kPlan,   kModels,   kPhoto, kRoom, kElevation, kModels,
                          kPhoto,  kArticles, kPers,  kRoom};
    for (View view : order) {
        SCOPED_TRACE(kViewNames[view]);
        std::map<QString, bool> kept;
        for (const Row& row : rows) {
            for (const QString& name : row.controls) {
                QWidget* control = window.Widget(name);
                ASSERT_NE(control, nullptr) << name.toStdString();
                const char cell = row.views[Column(view)];
                const bool before = cell == '-' ? !window.Shown(name) : cell == 'H';
                control->setVisible(before);
                kept[name] = before;
            }
        }
        Enter(view);
        for (const Row& row : rows) {
            const char cell = row.views[Column(view)];
            for (const QString& name : row.controls)
                EXPECT_EQ(window.Shown(name), cell == '-' ? kept[name] : cell == 'V')
                    << name.toStdString() << " '" << cell << "'";
        }
    }
}

// The 3D step shows the set of turning controls that "Buttons" chooses and leaves the other set
// as it was; the models step shows the sections box only for more than one section.
TEST_F(MainWindowStepsTest, ButtonsAndSectionsSettingsChooseWhatShows) {
    struct Case {
        const char* ini;
        const char* worktops;
        View view;
        const char* control;
        bool before;
        bool after;
    } cases[] = {
        {"", "", kPers, "PersRight", false, true},
        {"", "", kPers, "PersRightImage", false, false},
        {"", "", kPers, "PersRightImage", true, true},
        {"[Application]\r\nButtons=1\r\n", "", kPers, "PersLeft", false, true},
        {"[Application]\r\nButtons=0\r\n", "", kPers, "PersLeft", false, false},
        {"[Application]\r\nButtons=0\r\n", "", kPers, "PersLeft", true, true},
        {"[Application]\r\nButtons=0\r\n", "", kPers, "PersBottomImage", false, true},
        {"[Application]\r\nButtons=0\r\n", "", kPers, "PersTopImage", false, true},
        {"[Application]\r\nButtons=0\r\n", "", kPlan, "PersTopImage", true, false},
        {"", "NbSections=1\r\n", kModels, "WorktopsSections", false, false},
        {"", "NbSections=1\r\n", kModels, "WorktopsSections", true, true},
        {"", "NbSections=0\r\n", kModels, "WorktopsSections", false, false},
        {"", "NbSections=2\r\n", kModels, "WorktopsSections", false, true},
        {"", "NbSections=2\r\n", kPlan, "WorktopsSections", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + c.worktops + " " + kViewNames[c.view] + " " + c.control);
        Open(c.ini, c.worktops);
        window_->Widget(QString::fromLatin1(c.control))->setVisible(c.before);
        Enter(c.view);
        EXPECT_EQ(window_->Shown(QString::fromLatin1(c.control)), c.after);
        window_.reset();
    }
}

// The room step stretches the tree over the catalogue tabs' place; the plan gives the place
// back once, and the other placing view leaves the tree where it is.
TEST_F(MainWindowStepsTest, CatalogueTreeMakesRoomForTheTabsOnce) {
    MainForm& window = Open();
    const QRect room = window.Twips(QStringLiteral("Catalogs"));
    EXPECT_EQ(room.y(), window.Twips(QStringLiteral("WorkSpace")).y());
    ASSERT_GT(room.height(), 300);
    const QRect tabbed(room.x(), room.y() + 300, room.width(), room.height() - 300);

    Enter(kPlan);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), tabbed);
    // The elevation of a wall clicked in the plan, and back by the View menu.
    state_.bElevation = kTrue;
    state_.lElevationWall = kWall;
    window.ShowElevationStep();
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), tabbed);
    window.Menu(QStringLiteral("mnuViewPLAN"))->trigger();
    EXPECT_EQ(state_.bElevation, kFalse);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), tabbed);
    // The room step takes the place again, whole; the 3D step leaves the tree alone, so the
    // elevation entered from it makes room once more.
    Enter(kRoom);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), room);
    Enter(kPers);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), room);
    Enter(kElevation);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), tabbed);
    Enter(kModels);
    Enter(kPlan);
    EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), tabbed);
}

// The models step gives both lists the widths noted at load and resize; every other step
// narrows them to nothing.
TEST_F(MainWindowStepsTest, ListsHaveTheirWidthsOnlyInTheModelsStep) {
    MainForm& window = Open();
    EXPECT_EQ(state_.lModelsListWidth, 13650 - 3860);
    ASSERT_GT(state_.lWorktopsListWidth, 0);
    const View order[] = {kModels, kRoom, kModels, kPlan, kPers, kModels, kArticles, kElevation};
    for (View view : order) {
        SCOPED_TRACE(kViewNames[view]);
        Enter(view);
        const bool models = view == kModels;
        EXPECT_EQ(window.Twips(QStringLiteral("WorktopsList")).width(),
                  models ? state_.lWorktopsListWidth : 0);
        EXPECT_EQ(window.Twips(QStringLiteral("ModelsList")).width(),
                  models ? state_.lModelsListWidth : 0);
    }
}

// The View menu's entries for the placing and 3D steps: the flag changes after the entry's
// refresh, so that the export still uses the previous view's anti-aliasing.
TEST_F(MainWindowStepsTest, ViewMenuChoosesBetweenTheTwoViewsOfAStep) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* menu;
        std::function<QStringList()> calls; // empty: nothing logged
        int32_t elevation, photo;           // flags afterwards
        int step;
    } cases[] = {
        {"plan shown", [this] { Enter(kPlan); }, "mnuViewPLAN", [this] { return QStringList{}; },
         kFalse, kFalse, 2},
        {"elevation shown", [this] { Enter(kElevation); }, "mnuViewPLAN",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 0)"), Layers("Furniture"),
                                Export("PLAN.BMP", 1)};
         },
         kFalse, kFalse, 2},
        {"plan from the 3D step with the flag set",
         [this] {
             Enter(kPers);
             state_.bElevation = kTrue;
         },
         "mnuViewPLAN",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 0)"), Layers("Furniture"),
                                Export("PLAN.BMP", 1)};
         },
         kFalse, kFalse, 2},
        {"perspective shown", [this] { Enter(kPers); }, "mnuViewPERS",
         [this] { return QStringList{}; }, kFalse, kFalse, 3},
        {"photo in the perspective", [this] { Enter(kPers); }, "mnuViewPHOTO",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 5)"), Export("PERS.JPG", 2)};
         },
         kFalse, kTrue, 3},
        {"photo shown",
         [this] {
             Enter(kPers);
             window_->Menu(QStringLiteral("mnuViewPHOTO"))->trigger();
         },
         "mnuViewPHOTO", [this] { return QStringList{}; }, kFalse, kTrue, 3},
        {"perspective in the photo view",
         [this] {
             Enter(kPers);
             window_->Menu(QStringLiteral("mnuViewPHOTO"))->trigger();
         },
         "mnuViewPERS",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 4)"), Export("PERS.JPG", 1)};
         },
         kFalse, kFalse, 3},
        {"photo from the plan", [this] { Enter(kPlan); }, "mnuViewPHOTO",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 5)"), Export("PERS.JPG", 1)};
         },
         kFalse, kTrue, 3},
        {"perspective from the models with the photo flag set",
         [this] {
             Enter(kModels);
             state_.bPhotoView = kTrue;
         },
         "mnuViewPERS",
         [this] {
             return QStringList{QStringLiteral("Scene.ViewSetMode(7, 4)"), Export("PERS.JPG", 2)};
         },
         kFalse, kFalse, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        c.prepare();
        fake_.ClearLog();
        window_->Menu(QString::fromLatin1(c.menu))->trigger();
        const QStringList calls = c.calls();
        if (calls.isEmpty()) {
            EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        }
        ExpectInOrder(calls);
        EXPECT_EQ(state_.bElevation, c.elevation);
        EXPECT_EQ(state_.bPhotoView, c.photo);
        EXPECT_EQ(state_.lStep, c.step);
        EXPECT_TRUE(window_->StepButton(c.step)->isChecked());
        // The next refresh exports as the view now shown does.
        fake_.ClearLog();
        window_->WorkSpaceRefresh();
        EXPECT_EQ(
            fake_.Calls(QStringLiteral("Scene.FileExportImage")),
            QStringList{c.step == 2 ? Export("PLAN.BMP", 1) : Export("PERS.JPG", c.photo ? 1 : 2)});
        window_.reset();
    }
}

// The picture buttons and the View menu's step entries press their step's button, which enters
// the step once.
TEST_F(MainWindowStepsTest, PictureButtonsAndMenuEntriesPressTheirStep) {
    struct Case {
        const char* control; // a picture button, or a menu entry
        int step;
        const char* viewMode; // the entry's view mode; null: none
    } cases[] = {
        {"ModelsImage", 1, nullptr},
        {"CabinetsImage", 2, "Scene.ViewSetMode(7, 0)"},
        {"PersImage", 3, "Scene.ViewSetMode(7, 4)"},
        {"ArticlesImage", 4, nullptr},
        {"mnuViewModels", 1, nullptr},
        {"mnuViewDEVIS", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        MainForm& window = Open();
        const QString name = QString::fromLatin1(c.control);
        if (QAction* menu = window.Menu(name))
            menu->trigger();
        else
            QTest::mouseClick(window.Widget(name), Qt::LeftButton);
        EXPECT_EQ(state_.lStep, c.step);
        EXPECT_TRUE(window.StepButton(c.step)->isChecked());
        EXPECT_FALSE(window.StepButton(0)->isChecked());
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ViewSetMode")),
                  c.viewMode ? QStringList{QString::fromLatin1(c.viewMode)} : QStringList{});
        // Back to the room by its picture button and by its menu entry.
        fake_.ClearLog();
        if (c.step % 2)
            QTest::mouseClick(window.Widget(QStringLiteral("RoomImage")), Qt::LeftButton);
        else
            window.Menu(QStringLiteral("mnuViewROOM"))->trigger();
        EXPECT_EQ(state_.lStep, 0);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ViewSetMode")),
                  QStringList{QStringLiteral("Scene.ViewSetMode(7, 0)")});
        window_.reset();
    }
}

// The button, the picture button or the menu entry of the step already shown enters nothing.
TEST_F(MainWindowStepsTest, CurrentStepIsNotEnteredAgain) {
    struct Case {
        View view;
        std::function<void(MainForm&)> press;
    } cases[] = {
        {kPers, [](MainForm& w) { w.StepButton(3)->click(); }},
        {kPers, [](MainForm& w) { w.PressStep(3); }},
        {kPhoto,
         [](MainForm& w) {
             QTest::mouseClick(w.Widget(QStringLiteral("PersImage")), Qt::LeftButton);
         }},
        {kRoom, [](MainForm& w) { w.StepButton(0)->click(); }},
        {kRoom, [](MainForm& w) { w.Menu(QStringLiteral("mnuViewROOM"))->trigger(); }},
        {kModels, [](MainForm& w) { w.Menu(QStringLiteral("mnuViewModels"))->trigger(); }},
        {kElevation, [](MainForm& w) { w.StepButton(2)->click(); }},
        {kArticles, [](MainForm& w) { w.Menu(QStringLiteral("mnuViewDEVIS"))->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kViewNames[c.view]);
        Open();
        Enter(c.view);
        const int step = state_.lStep;
        fake_.ClearLog();
        c.press(*window_);
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        EXPECT_EQ(state_.lStep, step);
        EXPECT_TRUE(window_->StepButton(step)->isChecked());
        window_.reset();
    }
}

// Leaving the placing step in elevation, or the 3D step in the photo view, and coming back by
// the step's button shows that view again.
TEST_F(MainWindowStepsTest, ElevationAndPhotoFlagsSurviveOtherSteps) {
    Open();
    Enter(kElevation);
    window_->PressStep(4);
    window_->PressStep(1);
    window_->PressStep(3);
    window_->Menu(QStringLiteral("mnuViewPHOTO"))->trigger();
    window_->PressStep(0);
    EXPECT_EQ(state_.bElevation, kTrue);
    EXPECT_EQ(state_.bPhotoView, kTrue);
    EXPECT_EQ(state_.lElevationWall, kWall);

    fake_.ClearLog();
    window_->PressStep(2);
    ExpectInOrder({QStringLiteral("Scene.ObjectSelect(7, 42, 0)"),
                   QStringLiteral("Scene.ViewSetMode(7, 2)"), Export("PLAN.BMP", 2)});
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewSetMode(7, 0)")).isEmpty());

    fake_.ClearLog();
    window_->PressStep(3);
    ExpectInOrder({QStringLiteral("Scene.ViewSetMode(7, 5)"), Export("PERS.JPG", 1)});
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewSetMode(7, 4)")).isEmpty());
    EXPECT_EQ(state_.bElevation, kTrue);
    EXPECT_EQ(state_.bPhotoView, kTrue);
}

// The step buttons' pictures: each picture button shows its up picture, the current step's its
// down picture; the lower-right background follows the room, placing and 3D steps and keeps
// its picture in the others. A key left empty leaves its picture as it was.
TEST_F(MainWindowStepsTest, StepPicturesFollowTheCurrentStep) {
    // Each picture told apart by its size.
    auto write = [&](const std::string& name, int size) {
        std::filesystem::create_directories(folder_ + "/install/pics");
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "/install/pics/" + name), "BMP"));
    };
    const char* const controls[] = {"RoomImage", "ModelsImage", "CabinetsImage", "PersImage",
                                    "ArticlesImage"};
    const int up[] = {10, 11, 12, 13, 14};
    const int down[] = {20, 0, 22, 23, 24}; // the models step has no down picture
    const int lowerRight[] = {30, 0, 32, 33, 0};
    std::string ini = "[Application]\r\n";
    for (int i = 0; i < 5; ++i) {
        const std::string key = controls[i];
        write(key + "_up.bmp", up[i]);
        ini += key + "=pics\\" + key + "_up.bmp\r\n";
        if (down[i]) {
            write(key + "_down.bmp", down[i]);
            ini += key + "Down=PICS\\" + key + "_down.bmp\r\n";
        }
    }
    const char* const lowerRightKeys[] = {"RightBottomImage", nullptr, "RightBottomImageCabinets",
                                          "RightBottomImagePers", nullptr};
    for (int i = 0; i < 5; ++i) {
        if (!lowerRightKeys[i]) continue;
        write(std::string(lowerRightKeys[i]) + ".bmp", lowerRight[i]);
        ini += std::string(lowerRightKeys[i]) + "=pics/" + lowerRightKeys[i] + ".bmp\r\n";
    }
    MainForm& window = Open(ini);

    auto size = [&](const char* control) {
        return qobject_cast<dovrelia::ImageControl*>(window.Widget(QString::fromLatin1(control)))
            ->Picture()
            .width();
    };
    int background = lowerRight[0]; // the room step of the new project
    int previous = 0;
    for (int step : {0, 1, 2, 4, 3, 1, 0, 3, 2}) {
        SCOPED_TRACE(step);
        if (step != previous) window.PressStep(step);
        previous = step;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(size(controls[i]), i == step && down[i] ? down[i] : up[i]) << controls[i];
        if (lowerRight[step]) background = lowerRight[step];
        EXPECT_EQ(size("RightBottomBGImage"), background);
    }
}

} // namespace
