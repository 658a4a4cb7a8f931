// The main window's layout at every size, the place and size it opens at, and its hook: the
// wheel that zooms about the pointer and the size limits of DOV.INI.
#include "desktop/app/main_form.h"
#include "desktop/app/startup.h"
#include "desktop/app/view_timer.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWheelEvent>

#include <gtest/gtest.h>

using dovrelia::MainForm;

namespace {

class MainWindowLayout : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.ClearLog();
    }
    // The exports of the view image logged since the last ClearLog.
    QStringList Exports() const { return fake_.Calls(QStringLiteral("Scene.FileExportImage")); }
};

TEST_F(MainWindowLayout, DesignSizePlacesEveryRegion) {
    state_.lStep = 0;
    MainForm window(state_);
    window.LayOut(13650, 9510);
    auto rect = [&](const char* name) { return window.Twips(QString::fromLatin1(name)); };
    EXPECT_EQ(rect("WorkSpace"), QRect(45, 705, 9790, 6100));
    EXPECT_EQ(rect("Estimate").size(), QSize(9790, 7950));
    EXPECT_EQ(state_.lModelsListWidth, 9790);
    EXPECT_EQ(rect("ModelsList").width(), 0);
    EXPECT_EQ(rect("ModelsList").height(), 6100);
    EXPECT_EQ(rect("PersRight").x(), 9235);
    EXPECT_EQ(rect("PersLeft").y(), 405);
    EXPECT_EQ(rect("PersTop").x(), 9835);
    EXPECT_EQ(rect("PersBottom").y(), 6205);
    EXPECT_EQ(rect("PersBottomImage").topLeft(), rect("PersBottom").topLeft());
    EXPECT_EQ(rect("TransferButton").x(), 8305);
    EXPECT_EQ(rect("PrintButton").x(), 7465);
    EXPECT_EQ(rect("SaveButton").x(), 6625);
    EXPECT_EQ(rect("SaveImage").x(), 6625);
    EXPECT_EQ(rect("Catalogs").x(), 9890);
    EXPECT_EQ(rect("ElectroCat").x(), 11690);
    EXPECT_EQ(rect("CabinetsCatText").x(), 10115);
    EXPECT_EQ(rect("LeftTopBGImage"), QRect(0, 0, 6595, 705));
    EXPECT_EQ(rect("RightTopBGImage"), QRect(6595, 0, 7055, 705));
    EXPECT_EQ(rect("RightBottomBGImage"), QRect(9835, 6805, 3815, 2705));
    EXPECT_EQ(rect("LeftBottomBGImageExpanded"), QRect(0, 6805, 13650, 2705));
    EXPECT_EQ(rect("LeftBGImage"), QRect(0, 705, 45, 6100));
    EXPECT_EQ(rect("RightBGImageArticles"), QRect(9835, 705, 3815, 8805));
    EXPECT_EQ(rect("Attributs1Title").y(), 6880);
    EXPECT_EQ(rect("CBTop").y(), 7645);
    EXPECT_EQ(rect("ComboAttr2Fin5").y(), 8305);
    EXPECT_EQ(rect("CheckPlinth").y(), 6805 + 1440);
    // The preview's bottom on the work space's; the tree ends on the articles' caption.
    EXPECT_EQ(rect("Preview").y() + rect("Preview").height(), 6805);
    EXPECT_EQ(rect("Catalogs").y() + rect("Catalogs").height(), rect("LabArticles").y());
    EXPECT_EQ(rect("Comment").y(), 6865);
    // One section: the worktops list keeps its top; its bottom on the models list's.
    EXPECT_EQ(rect("WorktopsList").y(), 960);
    EXPECT_EQ(rect("WorktopsList").y() + rect("WorktopsList").height(), 6805);
    EXPECT_EQ(state_.iWorkSpaceLeft, 3);
    EXPECT_EQ(state_.iWorkSpaceTop, 47);
    EXPECT_EQ(state_.iWorkSpaceWidth, 653);
    EXPECT_EQ(state_.iWorkSpaceHeight, 407);
    // The controls stand where their twips say, in pixels of the client area.
    EXPECT_EQ(window.WorkSpace()->geometry(), QRect(3, 47, 653, 407));
}

TEST_F(MainWindowLayout, SeveralSectionsPutTheWorktopsListUnderTheirList) {
    state_.lNbSections = 2;
    MainForm window(state_);
    window.LayOut(13650, 9510);
    const QRect sections = window.Twips(QStringLiteral("WorktopsSections"));
    const QRect list = window.Twips(QStringLiteral("WorktopsList"));
    EXPECT_EQ(list.y(), sections.y() + sections.height() + 40);
    EXPECT_EQ(list.y() + list.height(), 6805);
    EXPECT_EQ(sections.x(), list.x());
}

TEST_F(MainWindowLayout, TooSmallASizeMovesNothing) {
    state_.lStep = 0;
    MainForm window(state_);
    window.LayOut(13650, 9510);
    const QRect work = window.Twips(QStringLiteral("WorkSpace"));
    const QRect catalogs = window.Twips(QStringLiteral("Catalogs"));
    fake_.ClearLog();
    for (QSize size : {QSize(3860, 9510), QSize(13650, 3410), QSize(0, 0)}) {
        window.LayOut(size.width(), size.height());
        EXPECT_EQ(window.Twips(QStringLiteral("WorkSpace")), work);
        EXPECT_EQ(window.Twips(QStringLiteral("Catalogs")), catalogs);
        EXPECT_EQ(state_.iWorkSpaceWidth, 653);
        EXPECT_EQ(state_.iWorkSpaceHeight, 407);
    }
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
    // One twip more is a size again.
    window.LayOut(3861, 9510);
    EXPECT_EQ(window.Twips(QStringLiteral("WorkSpace")).width(), 1);
}

// A resize exports the view once at the new size where a view shows, only re-lays the
// estimate in the article list, and never marks the scene modified.
TEST_F(MainWindowLayout, ResizeRedrawsTheViewOfTheStepAndKeepsTheModifiedFlag) {
    struct Case {
        int step;
        int viewKind;
        bool elevation;
        const char* file; // null: nothing exported
        int antiAliasing;
    } cases[] = {
        {0, 0, false, "PLAN.BMP", 1}, {2, 0, false, "PLAN.BMP", 1}, {2, 0, true, "PLAN.BMP", 2},
        {3, 4, false, "PERS.JPG", 2}, {4, -1, false, nullptr, 0},   {1, -1, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        for (int32_t modified : {dovrelia::kFalse, dovrelia::kTrue}) {
            SCOPED_TRACE(c.step * 10 + (modified ? 1 : 0));
            state_.lStep = c.step;
            state_.lViewKind = c.viewKind;
            state_.bElevation = c.elevation ? dovrelia::kTrue : dovrelia::kFalse;
            state_.bModified = modified;
            MainForm window(state_);
            fake_.ClearLog();
            window.LayOut(15000, 10500);
            EXPECT_EQ(state_.bModified, modified);
            const QStringList exports = Exports();
            if (!c.file) {
                EXPECT_TRUE(exports.isEmpty()) << exports.join('\n').toStdString();
                continue;
            }
            ASSERT_EQ(exports.size(), 1);
            EXPECT_EQ(exports[0], QStringLiteral("Scene.FileExportImage(7, \"%1/%2\", 743, 473, "
                                                 "\"\", False, 75, %3)")
                                      .arg(state_.sessionImageFolder, QLatin1String(c.file))
                                      .arg(c.antiAliasing));
        }
    }
}

TEST_F(MainWindowLayout, DefaultGeometryFollowsTheScreen) {
    struct Case {
        int screenWidthPixels, screenHeightPixels;
        QRect twips;
    } cases[] = {
        {1024, 768, QRect(1180, 760, 13000, 10000)},
        {800, 600, QRect(500, 500, 11000, 8000)},
        // (15015 - 13000) / 2 = 1007.5 and (15045 - 13000) / 2 = 1022.5: halves to even.
        {1001, 768, QRect(1008, 760, 13000, 10000)},
        {1003, 768, QRect(1022, 760, 13000, 10000)},
        // Small screens keep the window 1000 twips smaller than themselves.
        {700, 500, QRect(500, 500, 9500, 6500)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::DefaultMainGeometry(c.screenWidthPixels * 15,
                                                c.screenHeightPixels * 15),
                  c.twips)
            << c.screenWidthPixels;
}

TEST_F(MainWindowLayout, OpensAtTheStoredGeometryOrTheScreensDefaults) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect defaults = dovrelia::DefaultMainGeometry(screen->geometry().width() * 15,
                                                         screen->geometry().height() * 15);
    auto pixels = [](QRect twips) {
        return QRect(dovrelia::TwipsToPixels(twips.x()), dovrelia::TwipsToPixels(twips.y()),
                     dovrelia::TwipsToPixels(twips.width()),
                     dovrelia::TwipsToPixels(twips.height()));
    };
    {
        MainForm window(state_);
        window.Load();
        EXPECT_EQ(window.frameGeometry(), pixels(defaults));
        // Laid out at that size before anything was drawn.
        EXPECT_EQ(state_.iWorkSpaceWidth, dovrelia::TwipsToPixels(defaults.width() - 3860));
    }
    {
        auto store = dovrelia::OpenUserSettings(state_);
        store->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("abc"));
        store->setValue(QStringLiteral("Settings/MainTop"), QStringLiteral("1500"));
        store->setValue(QStringLiteral("Settings/MainWidth"), QStringLiteral("9000"));
        store->setValue(QStringLiteral("Settings/MainHeight"), QStringLiteral("7.5"));
    }
    MainForm window(state_);
    window.Load();
    EXPECT_EQ(window.frameGeometry(), pixels(QRect(defaults.x(), 1500, 9000, defaults.height())));
}

// Wheel events over the work space reach the window's hook: a zoom about the pointer, shown as
// the view of the step needs it.
class MainWindowWheel : public MainWindowLayout {
  protected:
    void SetUp() override {
        MainWindowLayout::SetUp();
        window_ = std::make_unique<MainForm>(state_);
        window_->Load();
        window_->LayOut(13650, 9510);
        origin_ = window_->ClientArea()->mapToGlobal(QPoint(0, 0)) + QPoint(3, 47);
        fake_.ClearLog();
    }
    void TearDown() override {
        window_.reset();
        MainWindowLayout::TearDown();
    }
    // Turns the wheel over the work space with the pointer at (x, y) of the work space.
    void Wheel(int delta, int x, int y) {
        const QPoint global = origin_ + QPoint(x, y);
        QWheelEvent event(QPointF(x, y), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A wheel event the program makes itself does not pass from the work space (which leaves
        // it) to the window as one from the window system does: it goes to the window directly.
        QApplication::sendEvent(window_.get(), &event);
    }
    QStringList Zooms() const { return fake_.Calls(QStringLiteral("Scene.ZoomFromPoint")); }

    dovrelia::ManualTimerClock clock_;
    std::unique_ptr<MainForm> window_;
    QPoint origin_;
};

TEST_F(MainWindowWheel, ZoomsAboutThePointerByTwentyPercentANotch) {
    const std::pair<int, int> cases[] = {{240, -40}, {-120, 20}, {60, -10}, {15, -2}, {45, -8}};
    for (auto [delta, percent] : cases) {
        EXPECT_EQ(dovrelia::WheelZoomPercent(delta), percent) << delta;
        fake_.ClearLog();
        Wheel(delta, 100, 50);
        ASSERT_EQ(Zooms(),
                  QStringList{QStringLiteral("Scene.ZoomFromPoint(7, 653, 407, 100, 50, %1)")
                                  .arg(percent)});
        // Shown by the refresh of the room step.
        EXPECT_EQ(Exports().size(), 1);
        EXPECT_GT(fake_.IndexOf(Exports()[0]), fake_.IndexOf(Zooms()[0]));
        EXPECT_EQ(state_.bModified, dovrelia::kTrue);
    }
}

TEST_F(MainWindowWheel, OnlyThePointerOnTheWorkSpaceZooms) {
    const struct {
        int x, y;
        bool zooms;
    } cases[] = {
        {0, 0, true},     {653, 407, true},  {653, 0, true},   {0, 407, true},
        {654, 100, false}, {100, 408, false}, {-1, 100, false}, {100, -1, false},
    };
    for (const auto& c : cases) {
        fake_.ClearLog();
        Wheel(120, c.x, c.y);
        EXPECT_EQ(Zooms().size(), c.zooms ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(MainWindowWheel, TheStepChoosesHowTheZoomShows) {
    // No view in the models and article-list steps.
    for (int step : {1, 4}) {
        window_->PressStep(step);
        fake_.ClearLog();
        Wheel(120, 10, 10);
        EXPECT_TRUE(Zooms().isEmpty()) << step;
    }
    // The placing step's elevation: the quick image, its full one after the pause.
    state_.bElevation = dovrelia::kTrue;
    state_.lElevationWall = 12;
    window_->PressStep(2);
    state_.bModified = dovrelia::kFalse;
    fake_.ClearLog();
    Wheel(120, 10, 10);
    EXPECT_EQ(Zooms().size(), 1);
    EXPECT_TRUE(window_->TimerElevation().IsActive());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ViewSetMode")).isEmpty());
    EXPECT_EQ(state_.bModified, dovrelia::kFalse);
    // The room step with the elevation flag set refreshes as usual.
    window_->PressStep(0);
    ASSERT_EQ(state_.bElevation, dovrelia::kTrue);
    state_.bModified = dovrelia::kFalse;
    fake_.ClearLog();
    Wheel(120, 10, 10);
    EXPECT_EQ(Zooms().size(), 1);
    EXPECT_FALSE(window_->TimerElevation().IsActive());
    EXPECT_EQ(state_.bModified, dovrelia::kTrue);
    // The 3D step: the quick perspective.
    window_->PressStep(3);
    fake_.ClearLog();
    Wheel(-120, 10, 10);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ViewSetMode")),
              QStringList{QStringLiteral("Scene.ViewSetMode(7, 3)")});
    EXPECT_TRUE(window_->TimerPers().IsActive());
}

TEST_F(MainWindowLayout, SizeLimitsAreOnlyThoseTheSettingsGive) {
    WriteInstallFile("DOV.INI", "[Application]\r\nMinWidth=800\r\nMinHeight=600\r\n"
                                "MaxWidth=1600\r\nMaxHeight=1200\r\n");
    {
        MainForm window(state_);
        window.Load();
        EXPECT_EQ(window.minimumSize(), QSize(800, 600));
        EXPECT_EQ(window.maximumSize(), QSize(1600, 1200));
    }
    // A new run: nothing read before.
    state_.lMinWidth = state_.lMinHeight = state_.lMaxWidth = state_.lMaxHeight = 0;
    WriteInstallFile("DOV.INI", "[Application]\r\nMinWidth=800\r\nMinHeight=600\r\n");
    MainForm window(state_);
    window.Load();
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The window can be made larger than any screen then.
    window.resize(3000, 2000);
    EXPECT_EQ(window.size(), QSize(3000, 2000));
}

} // namespace
