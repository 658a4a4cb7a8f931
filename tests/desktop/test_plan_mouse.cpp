// The work space's mouse on the recording fake: the pointed-object lookup, a click that goes
// down the objects stacked under the point, the band from a magnetic point with its meter and
// the rectangle selection, the move of the selection's outline with its turns, Shift and Ctrl,
// the middle-button pan, and the walls that open and close their elevation.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/cursors.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/patterned_view.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::PictureBox;
using dovrelia::Value;

namespace {

using dovreliatest::PatternedView;

// The work space's mouse on a stand-in of the window, over the stand-in's work space of
// 653 x 407 pixels.
struct MouseOnAHost {
    explicit MouseOnAHost(dovrelia::DesktopState& state)
        : host(state), mouse(host, host, host, host.WorkSpace(), host.ClientArea()) {}

    dovreliatest::RecordingPanelHost host;
    dovrelia::PlanMouse mouse;
};

class PlanMouseTest : public dovreliatest::MainWindowFixture {
  protected:
    void TearDown() override {
        onHost_.reset();
        MainWindowFixture::TearDown();
    }

    // The mouse with its work space of 653 x 407 pixels in the placing step's plan, elevations
    // allowed or not, the log cleared: on a stand-in of the window, or on the window itself
    // for what the window's own views do meanwhile.
    void Open(bool elevations = false) {
        onHost_.reset();
        onHost_.reset();
        state_.bModified = kFalse;
        state_.bElevations = elevations ? kTrue : kFalse;
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        onHost_ = std::make_unique<MouseOnAHost>(state_);
        Prepare(onHost_->mouse);
    }
    void OpenOnWindow() {
        onHost_.reset();
        OpenWindow(dovreliatest::kWindowIni);
        Prepare(window_->Mouse());
    }
    void Prepare(dovrelia::PlanMouse& mouse) {
        state_.lStep = 2;
        state_.lViewKind = 0;
        state_.bElevation = kFalse;
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.lWorktopFinish = 3;
        using dovrelia::ElevationCommand;
        using dovrelia::PlanMouse;
        using dovreliatest::FollowInstead;
        FollowInstead(mouse, &PlanMouse::attributesOutdated,
                      [this] { events_ << QStringLiteral("AttributsRefresh"); });
        FollowInstead(mouse, &PlanMouse::linearArticlesOutdated,
                      [this](const QString& catalog, const QString&) {
                          events_ << QStringLiteral("GenerateLinearArticles ") + catalog;
                      });
        FollowInstead(mouse, &PlanMouse::workSpaceOutdated, [this] {
            events_ << QStringLiteral("WorkSpaceRefresh");
            if (window_) window_->WorkSpaceRefresh();
        });
        FollowInstead(mouse, &PlanMouse::wallElevationToggled, [this](ElevationCommand view) {
            if (view == ElevationCommand::PressPlacingStep) events_ << QStringLiteral("PressStep 2");
            if (view == ElevationCommand::ShowPlan) events_ << QStringLiteral("ShowPlanStep");
            if (view == ElevationCommand::ShowElevation)
                events_ << QStringLiteral("ShowElevationStep");
        });
        WorkSpace()->SetPicture(PatternedView(653, 407));
        fake_.ClearLog();
    }
    dovrelia::PlanMouse& Mouse() const { return onHost_ ? onHost_->mouse : window_->Mouse(); }

    // The objects stacked under every point, from the top down: id, selected, type.
    void Stack(std::vector<std::tuple<int32_t, const char*, const char*>> objects) {
        stack_ = std::move(objects);
        fake_.AnswerWith(QStringLiteral("Scene.GetPointedObject"),
                         [this](const std::vector<Value>& args) {
                             const int32_t previous = std::get<int32_t>(args[5]);
                             if (stack_.empty()) return Value(int32_t(-1));
                             size_t next = 0;
                             for (size_t i = 0; i < stack_.size(); ++i)
                                 if (std::get<0>(stack_[i]) == previous)
                                     next = (i + 1) % stack_.size();
                             return Value(std::get<0>(stack_[next]));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                         [this](const std::vector<Value>& args) {
                             const int32_t id = std::get<int32_t>(args[1]);
                             const int32_t info = std::get<int32_t>(args[2]);
                             for (const auto& o : stack_)
                                 if (std::get<0>(o) == id)
                                     return Value(QString::fromLatin1(info == 60 ? std::get<1>(o)
                                                                                 : std::get<2>(o)));
                             return Value(QString());
                         });
    }

    PictureBox* WorkSpace() const {
        return onHost_ ? onHost_->host.WorkSpace() : window_->WorkSpace();
    }
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPointF at,
              Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, WorkSpace()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(WorkSpace(), &event);
    }
    void Press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButtons held = {}) {
        Send(QEvent::MouseButtonPress, button, held | button, at, modifiers);
    }
    void Move(QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
        Send(QEvent::MouseMove, Qt::NoButton, held, at);
    }
    void Release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        Send(QEvent::MouseButtonRelease, button, Qt::NoButton, at, modifiers);
    }
    void Escape() {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(WorkSpace(), &event);
    }

    QString Image(const char* file) const {
        return state_.sessionImageFolder + QLatin1Char('/') + QLatin1String(file);
    }
    QString Worktops(int place) const {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS\", \"PT-38\", \"3\", %1)")
            .arg(place);
    }
    QString OutlineExport(int x, int y, int angle) const {
        return QStringLiteral(
                   "Scene.FileExportSelectionOutlineImage(7, %1, %2, %3, \"%4\", 653, 407)")
            .arg(x)
            .arg(y)
            .arg(angle)
            .arg(Image("SELOUTLINE.BMP"));
    }

    std::unique_ptr<MouseOnAHost> onHost_;
    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
    std::vector<std::tuple<int32_t, const char*, const char*>> stack_;
    QStringList events_;
};

// ---- The pointed-object lookup --------------------------------------------------------------

TEST_F(PlanMouseTest, FindPointedObjectGoesOnceRoundTheStack) {
    Open();
    const struct {
        const char* name;
        std::vector<std::tuple<int32_t, const char*, const char*>> stack;
        bool found;
        int lookups;
    } cases[] = {
        {"second selected", {{5, "0", "3"}, {8, "1", "3"}}, true, 2},
        {"none selected", {{5, "0", "3"}, {8, "0", "3"}}, false, 3},
        {"nothing there", {}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack(c.stack);
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::FindPointedObject(state_, 653, 407, 10, 20), c.found);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GetPointedObject")).size(), c.lookups);
    }
    // An engine that goes round without ever coming back to the first object still ends.
    fake_.AnswerWith(QStringLiteral("Scene.GetPointedObject"), [](const std::vector<Value>& args) {
        return Value(int32_t(std::get<int32_t>(args[5]) == -1 ? 5 : 8));
    });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                     [](const std::vector<Value>&) { return Value(QStringLiteral("0")); });
    EXPECT_FALSE(dovrelia::FindPointedObject(state_, 653, 407, 10, 20));
}

// ---- Clicks ---------------------------------------------------------------------------------

// A press on a selected object asks for no magnetic point; its release without a move selects
// the next object under the point.
TEST_F(PlanMouseTest, ClickOnASelectedObjectSelectsTheOneBelow) {
    Open();
    Stack({{5, "1", "3"}, {8, "0", "3"}});
    fake_.Answer(QStringLiteral("Scene.ObjectSelect"), int32_t(1));
    Press(Qt::LeftButton, QPointF(100, 60));
    EXPECT_EQ(state_.iMouseState, 2);
    Release(Qt::LeftButton, QPointF(100, 60));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditGetMagneticPoint")).isEmpty());
    ExpectInOrder({QStringLiteral("Scene.GetPointedObject(7, 653, 407, 100, 60, 0)"),
                   QStringLiteral("Scene.ObjectSelect(7, 5, 0)"),
                   QStringLiteral("Scene.FileExportSelectionImage(7, \"%1\", 653, 407)")
                       .arg(Image("SELIMAGE.BMP"))});
    EXPECT_EQ(Mouse().LastPointedObject(), 5);
    // Pressing again goes one further down.
    Stack({{5, "0", "3"}, {8, "1", "3"}});
    fake_.ClearLog();
    Press(Qt::LeftButton, QPointF(100, 60));
    Release(Qt::LeftButton, QPointF(100, 60));
    ExpectInOrder({QStringLiteral("Scene.GetPointedObject(7, 653, 407, 100, 60, 5)"),
                   QStringLiteral("Scene.ObjectSelect(7, 8, 0)")});
    EXPECT_EQ(events_.count(QStringLiteral("AttributsRefresh")), 2);
    EXPECT_EQ(state_.iMouseState, 0);
}

// In plan a worktop covers its base units whole, and a plinth or a cornice runs along them: a
// first click on a unit takes the unit under such an article, and the next click on it reaches
// the article. What lies alone under the point, a wall under an article, the top of the stack in
// an elevation (where what is seen is what is taken) are taken as the engine gives them.
TEST_F(PlanMouseTest, AFirstClickTakesTheUnitUnderAnArticleLaidAlongIt) {
    struct Case {
        const char* name;
        std::vector<std::tuple<int32_t, const char*, const char*>> stack; // top down
        bool elevation;
        int32_t first, second; // the objects the first and the second click select
    } const cases[] = {
        {"worktop over a base unit", {{21, "0", "5"}, {22, "0", "0"}}, false, 22, 21},
        {"plinth over a base unit", {{31, "0", "6"}, {22, "0", "0"}}, false, 22, 31},
        {"cornice over a wall unit", {{41, "0", "6"}, {42, "0", "0"}}, false, 42, 41},
        {"wall unit over a base unit", {{42, "0", "0"}, {22, "0", "0"}}, false, 42, 22},
        {"a worktop alone", {{21, "0", "5"}}, false, 21, 21},
        {"a worktop over a wall", {{21, "0", "5"}, {9, "0", "7"}}, false, 21, 9},
        {"worktop over a base unit, in an elevation", {{21, "0", "5"}, {22, "0", "0"}}, true, 21,
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        state_.bElevation = c.elevation ? kTrue : kFalse;
        fake_.Answer(QStringLiteral("Scene.ObjectSelect"), int32_t(1));
        Stack(c.stack);
        Press(Qt::LeftButton, QPointF(100, 60));
        Release(Qt::LeftButton, QPointF(100, 60));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSelect")),
                  QStringList{QStringLiteral("Scene.ObjectSelect(7, %1, 0)").arg(c.first)});
        EXPECT_EQ(Mouse().LastPointedObject(), c.first);
        // The object the click took is selected now: the next click on it goes on down the
        // stack from it, round to the top after the lowest.
        auto stack = c.stack;
        for (auto& o : stack)
            std::get<1>(o) = std::get<0>(o) == c.first ? "1" : "0";
        Stack(stack);
        fake_.ClearLog();
        Press(Qt::LeftButton, QPointF(100, 60));
        Release(Qt::LeftButton, QPointF(100, 60));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSelect")),
                  QStringList{QStringLiteral("Scene.ObjectSelect(7, %1, 0)").arg(c.second)});
        EXPECT_EQ(Mouse().LastPointedObject(), c.second);
    }
}

// Two quick clicks on a selected object: the second press comes as a double-click, which goes
// on down the stack as a press on a selected object would; on an object not selected it does
// nothing.
TEST_F(PlanMouseTest, DoubleClickOnASelectedObjectGoesOnDown) {
    for (const char* selected : {"1", "0"}) {
        SCOPED_TRACE(selected);
        Open();
        Stack({{5, selected, "3"}, {8, "0", "3"}});
        Press(Qt::LeftButton, QPointF(100, 60));
        Release(Qt::LeftButton, QPointF(100, 60));
        fake_.ClearLog();
        Send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPointF(100, 60));
        const bool onSelected = QLatin1String(selected) == QLatin1String("1");
        EXPECT_EQ(state_.iMouseState, onSelected ? 2 : 0);
        Release(Qt::LeftButton, QPointF(100, 60));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSelect")).size(), onSelected ? 1 : 0);
        EXPECT_EQ(state_.iMouseState, 0);
        onHost_.reset();
    }
}

// ---- The band -------------------------------------------------------------------------------

TEST_F(PlanMouseTest, BandFollowsMagneticPointsWithTheMeter) {
    Open();
    const QImage before = WorkSpace()->Picture();
    fake_.AnswerWith(QStringLiteral("Scene.EditGetMagneticPoint"),
                     [](const std::vector<Value>& args) {
                         const bool start = std::get<int32_t>(args[3]) < 110;
                         return Value(QString::fromLatin1(start ? "1000;2000;101;52;0;0;0"
                                                                : "4000;6000;140;90;0;0;0"));
                     });
    Press(Qt::LeftButton, QPointF(103, 50));
    EXPECT_EQ(state_.iMouseState, 1);
    EXPECT_NE(WorkSpace()->Picture(), before); // the band starts as one point
    Move(QPointF(138, 93));
    QPushButton* meter = Mouse().Meter();
    EXPECT_EQ(meter->text(), QStringLiteral("5000"));
    EXPECT_FALSE(meter->isHidden());
    EXPECT_EQ(Mouse().MeterTwips().topLeft(), QPoint(138 * 15 + 45 + 300, 93 * 15 + 705 + 100));
    // Released 5 pixels from the snapped press point: a rectangle from it to the raw point.
    Release(Qt::LeftButton, QPointF(106, 57));
    EXPECT_TRUE(meter->isHidden());
    EXPECT_GE(fake_.IndexOf(QStringLiteral(
                  "Scene.EditSelectFromRectangle(7, 653, 407, 101, 52, 106, 57, False)")),
              0);
    EXPECT_EQ(WorkSpace()->Picture(), before);
}

// Within 4 pixels of the snapped press point on both axes a release is a click.
TEST_F(PlanMouseTest, ReleaseNearThePressIsAClick) {
    const struct {
        QPointF release;
        bool click;
    } cases[] = {{{105, 56}, true}, {{97, 48}, true}, {{106, 52}, false}, {{101, 47}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release.x() * 1000 + c.release.y());
        Open();
        const QImage before = WorkSpace()->Picture();
        fake_.AnswerWith(QStringLiteral("Scene.EditGetMagneticPoint"),
                         [](const std::vector<Value>&) {
                             return Value(QStringLiteral("1000;2000;101;52;0;0;0"));
                         });
        Press(Qt::LeftButton, QPointF(103, 50));
        Move(c.release);
        Release(Qt::LeftButton, c.release);
        const bool rectangle =
            fake_.IndexOf(
                QStringLiteral("Scene.EditSelectFromRectangle(7, 653, 407, 101, 52, %1, %2, False)")
                    .arg(c.release.x())
                    .arg(c.release.y())) >= 0;
        EXPECT_EQ(rectangle, !c.click);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSelect")).size(), c.click ? 1 : 0);
        EXPECT_EQ(WorkSpace()->Picture(), before);
        onHost_.reset();
    }
}

// No magnetic answer: the band starts at the raw point.
TEST_F(PlanMouseTest, EmptyMagneticAnswerTakesTheRawPoint) {
    Open();
    Press(Qt::LeftButton, QPointF(200, 100));
    Move(QPointF(260, 150));
    Release(Qt::LeftButton, QPointF(260, 150));
    EXPECT_GE(fake_.IndexOf(QStringLiteral(
                  "Scene.EditSelectFromRectangle(7, 653, 407, 200, 100, 260, 150, False)")),
              0);
    EXPECT_EQ(Mouse().Meter()->text(), QStringLiteral("0"));
}

// ---- Moving the selection -------------------------------------------------------------------

TEST_F(PlanMouseTest, MoveStartsBeyondFourPixelsAndPlacesOnRelease) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int duplicate, percussion;
    } cases[] = {{"shift", Qt::ShiftModifier, 1, 1}, {"ctrl", Qt::ControlModifier, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Stack({{5, "1", "3"}});
        const QImage before = WorkSpace()->Picture();
        Press(Qt::LeftButton, QPointF(100, 60));
        Move(QPointF(104, 56));
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportSelectionOutlineImage")).isEmpty());
        EXPECT_EQ(WorkSpace()->Picture(), before);
        Move(QPointF(105, 60));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportSelectionOutlineImage")),
                  QStringList{OutlineExport(100, 60, 0)});
        EXPECT_EQ(state_.iMouseState, 3);
        Move(QPointF(150, 90));
        Release(Qt::LeftButton, QPointF(150, 90), c.modifiers);
        ExpectInOrder({QStringLiteral("Scene.SelectionPixelMove(7, 653, 407, 100, 60, 0, 150, 90, "
                                      "0, 0, %1, %2)")
                           .arg(c.duplicate)
                           .arg(c.percussion),
                       Worktops(1)});
        EXPECT_FALSE(fake_.Log().contains(Worktops(0))) << "the worktops taken away on their own";
        EXPECT_EQ(events_, (QStringList{QStringLiteral("WorkSpaceRefresh"),
                                        QStringLiteral("AttributsRefresh")}));
        onHost_.reset();
        events_.clear();
    }
}

TEST_F(PlanMouseTest, RightPressTurnsTheOutlineAndEscapeCancels) {
    Open();
    Stack({{5, "1", "3"}});
    const QImage before = WorkSpace()->Picture();
    Press(Qt::LeftButton, QPointF(100, 60));
    Move(QPointF(120, 60));
    Press(Qt::RightButton, QPointF(120, 60), {}, Qt::LeftButton);
    Release(Qt::RightButton, QPointF(120, 60));
    Press(Qt::RightButton, QPointF(120, 60), Qt::ShiftModifier, Qt::LeftButton);
    Press(Qt::RightButton, QPointF(120, 60), Qt::ShiftModifier, Qt::LeftButton);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportSelectionOutlineImage")),
              (QStringList{OutlineExport(100, 60, 0), OutlineExport(100, 60, -45),
                           OutlineExport(100, 60, 0), OutlineExport(100, 60, 45)}));
    // A quick second right click turns again the way of the last turn.
    Send(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
         QPointF(120, 60));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportSelectionOutlineImage")).last(),
              OutlineExport(100, 60, 90));
    Move(QPointF(200, 100));
    Escape();
    EXPECT_EQ(state_.iMouseState, 0);
    EXPECT_EQ(WorkSpace()->Picture(), before);
    Release(Qt::LeftButton, QPointF(200, 100));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SelectionPixelMove")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject")).isEmpty());
}

// The linear articles are laid again after a move in the elevation and in the 3D step only.
TEST_F(PlanMouseTest, LinearArticlesAfterAMoveByView) {
    const struct {
        const char* name;
        int step;
        int32_t elevation;
        int32_t viewKind;
        bool generated;
    } cases[] = {{"plan", 2, kFalse, 0, false},
                 {"elevation", 2, kTrue, 0, true},
                 {"3D", 3, kFalse, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        state_.lViewKind = c.viewKind;
        Stack({{5, "1", "3"}});
        Press(Qt::LeftButton, QPointF(100, 60));
        Move(QPointF(130, 60));
        Release(Qt::LeftButton, QPointF(130, 60));
        EXPECT_EQ(events_.contains(QStringLiteral("GenerateLinearArticles DEMO")), c.generated);
        onHost_.reset();
        events_.clear();
    }
}

// ---- Panning --------------------------------------------------------------------------------

TEST_F(PlanMouseTest, MiddleDragShowsTheViewShiftedAndMovesTheZoomOnRelease) {
    OpenOnWindow();
    const QImage held = WorkSpace()->Picture();
    Press(Qt::MiddleButton, QPointF(100, 100));
    Move(QPointF(120, 90), Qt::MiddleButton);
    EXPECT_EQ(state_.bPanning, kTrue);
    // The held picture stays; the box shows it shifted by the mouse's way, what it uncovers
    // in white (the box's own tests look at those pixels).
    EXPECT_EQ(WorkSpace()->Picture(), held);
    EXPECT_EQ(WorkSpace()->PanOffset(), QPoint(20, -10));
    // The views' timers leave the work space alone meanwhile.
    window_->TimerPersFired();
    window_->TimerElevationFired();
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportImage")).isEmpty());
    Release(Qt::MiddleButton, QPointF(120, 90));
    EXPECT_GE(fake_.IndexOf(QStringLiteral("Scene.ZoomMove(7, 653, 407, 100, 100, 120, 90)")), 0);
    EXPECT_EQ(events_, QStringList{QStringLiteral("WorkSpaceRefresh")});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportImage")).size(), 1);
    EXPECT_EQ(state_.bPanning, kFalse);
    EXPECT_EQ(WorkSpace()->PanOffset(), QPoint(0, 0));
}

// ---- Walls ----------------------------------------------------------------------------------

TEST_F(PlanMouseTest, PointerOverAWallSaysWhatAClickDoes) {
    for (int id : {103, 104}) {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(id - 100, 0, qRgb(0, 0, 0)); // each its own picture
        ASSERT_TRUE(picture.save(state_.installFolder + QStringLiteral("/cursor%1.bmp").arg(id)));
    }
    Open(true);
    Stack({{42, "0", "7"}});
    auto shownAs = [this](dovrelia::PanelCursor id) {
        return WorkSpace()->cursor().pixmap().toImage() ==
               dovrelia::MakePanelCursor(state_, id).pixmap().toImage();
    };
    Move(QPointF(50, 50), Qt::NoButton);
    EXPECT_TRUE(shownAs(dovrelia::PanelCursor::WallElevation));
    state_.bElevation = kTrue;
    Move(QPointF(50, 50), Qt::NoButton);
    EXPECT_TRUE(shownAs(dovrelia::PanelCursor::WallPlan));
    Stack({{9, "0", "3"}});
    Move(QPointF(50, 50), Qt::NoButton);
    EXPECT_EQ(WorkSpace()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PlanMouseTest, WallClickOpensOrClosesItsElevation) {
    const struct {
        const char* name;
        int step;
        int32_t elevation;
        QString entered;
        int32_t elevationAfter;
    } cases[] = {{"plan", 2, kFalse, QStringLiteral("ShowElevationStep"), kTrue},
                 {"elevation", 2, kTrue, QStringLiteral("ShowPlanStep"), kFalse},
                 {"3D", 3, kFalse, QStringLiteral("PressStep 2"), kTrue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(true);
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        state_.lElevationWall = 0;
        Stack({{42, "0", "7"}});
        state_.bModified = kFalse;
        Press(Qt::LeftButton, QPointF(50, 50));
        Release(Qt::LeftButton, QPointF(50, 50));
        ExpectInOrder({QStringLiteral("Scene.ObjectSelect(7, 42, 0)"),
                       QStringLiteral("Scene.ObjectSelect(7, -1, 0)")});
        EXPECT_EQ(events_, (QStringList{c.entered, QStringLiteral("WorkSpaceRefresh"),
                                        QStringLiteral("AttributsRefresh")}));
        // Only looked at: nothing to save on leaving.
        EXPECT_EQ(state_.bModified, kFalse);
        EXPECT_EQ(state_.bElevation, c.elevationAfter);
        if (c.elevationAfter) {
            EXPECT_EQ(state_.lElevationWall, 42);
        }
        onHost_.reset();
        events_.clear();
    }
}

TEST_F(PlanMouseTest, WallsAreLeftAloneWithoutTheElevationsSwitch) {
    Open(false);
    Stack({{42, "0", "7"}});
    Move(QPointF(50, 50), Qt::NoButton);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.GetPointedObject")).isEmpty());
    Press(Qt::LeftButton, QPointF(50, 50));
    Release(Qt::LeftButton, QPointF(50, 50));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSelect")).isEmpty());
    EXPECT_EQ(events_, QStringList{QStringLiteral("AttributsRefresh")});
    // In the room step a wall is selected like any object.
    state_.lStep = 0;
    Press(Qt::LeftButton, QPointF(50, 50));
    Release(Qt::LeftButton, QPointF(50, 50));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectSelect")),
              QStringList{QStringLiteral("Scene.ObjectSelect(7, 42, 0)")});
}

// ---- The mouse's decisions with no window -------------------------------------------------------

// The placing step's plan on a work space of 653 x 407, the worktop to lay set, no window.
class PlanMousePresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        state_.lStep = 2;
        state_.lViewKind = 0;
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        fake_.ClearLog();
    }
    static QString Worktops(int place) {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS\", \"PT-38\", \"3\", %1)")
            .arg(place);
    }
};

// The magnetic point's four fields, scene then pixels; an empty or short answer gives none.
TEST_F(PlanMousePresenterTest, TheMagneticPointNeedsFourFields) {
    struct Case {
        const char* answer;
        std::optional<std::pair<QPointF, QPointF>> point;
    } const cases[] = {
        {"1200;350;200;150", std::make_pair(QPointF(1200, 350), QPointF(200, 150))},
        {" 12.5 ; -3 ; 7 ; 8 ;x", std::make_pair(QPointF(12.5, -3), QPointF(7, 8))},
        {"1;2;3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fake_.ClearLog();
        fake_.Answer(QStringLiteral("Scene.EditGetMagneticPoint"), QString::fromLatin1(c.answer));
        const auto point = dovrelia::ReadMagneticPoint(state_, QPointF(200.4, 149.6));
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (point) {
            EXPECT_EQ(point->scene, c.point->first);
            EXPECT_EQ(point->pixel, c.point->second);
        }
        EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral(
                                   "Scene.EditGetMagneticPoint(7, 653, 407, 200, 150, 4)")});
    }
}

TEST_F(PlanMousePresenterTest, ATypeThatIsNoNumberIsNone) {
    struct Case {
        const char* info;
        int32_t type;
    } const cases[] = {{"7", 7}, {" 1 ", 1}, {"0", 0}, {"", -1}, {"mur", -1}, {"7.5", -1}};
    for (const Case& c : cases) {
        fake_.Answer(QStringLiteral("Scene.ObjectGetInfo"), QString::fromLatin1(c.info));
        EXPECT_EQ(dovrelia::PointedObjectType(state_, 12), c.type) << c.info;
    }
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetInfo")).first(),
              QStringLiteral("Scene.ObjectGetInfo(7, 12, 32)"));
    fake_.Answer(QStringLiteral("Scene.GetPointedObject"), int32_t(12));
    EXPECT_EQ(dovrelia::PointedObject(state_, QPointF(10.6, 20.2), 4), 12);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GetPointedObject")),
              QStringList{QStringLiteral("Scene.GetPointedObject(7, 653, 407, 11, 20, 4)")});
}

// A press becomes a drag beyond 4 pixels across or down; the band's length shows beyond 8.
TEST_F(PlanMousePresenterTest, TheGapsOfADragAndOfTheMeter) {
    struct Case {
        QPointF at;
        bool drag, meter;
    } const cases[] = {
        {{100, 100}, false, false}, {{104, 96}, false, false}, {{104.5, 100}, true, false},
        {{100, 95}, true, false},   {{108, 108}, true, false}, {{100, 108.1}, true, true},
        {{91, 100}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dovrelia::BeyondDragGap(QPointF(100, 100), c.at), c.drag) << c.at.x() << c.at.y();
        EXPECT_EQ(dovrelia::BeyondMeterGap(QPointF(100, 100), c.at), c.meter)
            << c.at.x() << c.at.y();
    }
}

TEST_F(PlanMousePresenterTest, TheBandsLengthIsTheDiagonalOfItsRoundedSides) {
    struct Case {
        QPointF from, to;
        int length;
    } const cases[] = {{{0, 0}, {300, 400}, 500},
                       {{1000, 500}, {700, 100}, 500},
                       {{0, 0}, {0, 0}, 0},
                       {{0, 0}, {1.4, 1.4}, 1},
                       {{0, 0}, {2.6, 0}, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::BandLength(c.from, c.to), c.length) << c.to.x() << ", " << c.to.y();
}

TEST_F(PlanMousePresenterTest, TheMeterShowsBesideTheCursor) {
    const QRect workSpace(150, 600, 9795, 6105);
    const QRect meter = dovrelia::MeterPlace(QPointF(200, 100), workSpace);
    EXPECT_EQ(meter.left(), qRound(200 * dovrelia::ScreenTwipsPerPixelX()) + 150 + 300);
    EXPECT_EQ(meter.top(), qRound(100 * dovrelia::ScreenTwipsPerPixelY()) + 600 + 100);
    EXPECT_EQ(meter.size(), QSize(735, 255));
}

// What each step allows: the band's magnetism, the pan of the picture and the wall pointers.
TEST_F(PlanMousePresenterTest, EachStepAllowsItsOwnGestures) {
    struct Case {
        int32_t step, mouseState;
        bool elevations, magnetic, pans, walls;
    } const cases[] = {
        {0, 0, true, true, true, false},  {1, 0, true, true, false, false},
        {2, 0, true, true, true, true},   {2, 0, false, true, true, false},
        {2, 1, true, true, true, false},  {3, 0, true, false, true, true},
        {3, 3, true, false, true, false}, {4, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " state " << c.mouseState
                                        << " elevations " << c.elevations);
        state_.lStep = c.step;
        state_.iMouseState = c.mouseState;
        state_.bElevations = c.elevations ? kTrue : kFalse;
        EXPECT_EQ(dovrelia::BandIsMagnetic(state_), c.magnetic);
        EXPECT_EQ(dovrelia::PansView(state_), c.pans);
        EXPECT_EQ(dovrelia::PointsAtWalls(state_), c.walls);
    }
    state_.bElevation = kTrue;
    EXPECT_EQ(dovrelia::WallCursor(state_), dovrelia::PanelCursor::WallPlan);
    state_.bElevation = kFalse;
    EXPECT_EQ(dovrelia::WallCursor(state_), dovrelia::PanelCursor::WallElevation);
}

// A move: the selection moved at the outline's angle with the worktops in place, then the
// worktops laid again (so that the move and the laying are one step to undo, nothing taken
// away in a call of its own before it); the linear articles follow in the placing step's elevation and in the
// perspective step.
TEST_F(PlanMousePresenterTest, AMoveIsMadeBetweenTheWorktops) {
    struct Case {
        int32_t step;
        bool elevation;
        int32_t multiple, percussion;
        bool linear;
    } const cases[] = {{2, false, 0, 1, false},
                       {2, true, 1, 1, true},
                       {3, false, 0, 0, true},
                       {0, true, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << c.elevation);
        state_.lStep = c.step;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        state_.outlineAngle = -45;
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::MoveSelection(state_, QPointF(100.4, 50.6), QPointF(300.7, 80.2),
                                          c.multiple, c.percussion),
                  c.linear);
        // A plain move in the plan looks at the moved units against the walls (none here).
        QStringList expected{QStringLiteral("Scene.SelectionPixelMove(7, 653, 407, "
                                            "100, 51, 0, 301, 80, -45, 0, %1, %2)")
                                 .arg(c.multiple)
                                 .arg(c.percussion)};
        if (c.percussion == 1 && !c.elevation)
            expected << QStringLiteral("Scene.SelectionGetObjectsNb(7)");
        expected << Worktops(1);
        EXPECT_EQ(fake_.Log(), expected) << fake_.Log().join('\n').toStdString();
    }
}

TEST_F(PlanMousePresenterTest, APanMovesTheViewBetweenTheRoundedPixels) {
    dovrelia::PanView(state_, QPointF(10.4, 20.6), QPointF(-5.2, 300));
    EXPECT_EQ(fake_.Log(),
              QStringList{QStringLiteral("Scene.ZoomMove(7, 653, 407, 10, 21, -5, 300)")});
}

// A wall's click: from the perspective the elevation opens through the placing step, in the
// placing step an elevation closes and the plan opens the wall's; the wall is selected first
// and its selection taken away after.
TEST_F(PlanMousePresenterTest, AWallsClickOpensOrClosesItsElevation) {
    using dovrelia::ElevationCommand;
    struct Case {
        int32_t step;
        bool elevationBefore;
        ElevationCommand command;
        bool elevationAfter;
        int32_t wallAfter;
    } const cases[] = {
        {3, false, ElevationCommand::PressPlacingStep, true, 42},
        {3, true, ElevationCommand::PressPlacingStep, true, 42},
        {2, true, ElevationCommand::ShowPlan, false, 5},
        {2, false, ElevationCommand::ShowElevation, true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << c.elevationBefore);
        state_.lStep = c.step;
        state_.bElevation = c.elevationBefore ? kTrue : kFalse;
        state_.lElevationWall = 5;
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::ToggleWallElevation(state_, 42, 1), c.command);
        EXPECT_EQ(state_.bElevation != kFalse, c.elevationAfter);
        EXPECT_EQ(state_.lElevationWall, c.wallAfter);
        dovrelia::ReleaseWall(state_);
        EXPECT_EQ(fake_.Log(), QStringList({QStringLiteral("Scene.ObjectSelect(7, 42, 1)"),
                                            QStringLiteral("Scene.ObjectSelect(7, -1, 0)")}));
    }
}

} // namespace
