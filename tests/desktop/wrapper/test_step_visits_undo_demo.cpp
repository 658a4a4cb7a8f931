// Undo and Redo after the designer has looked round the project: a kitchen edited in the
// placing step (a unit moved, a unit deleted, the room's length typed), then the 3D step, the
// estimate and the plan visited, must still take back exactly that edit and give it again.
// Showing a step writes what the view wants of the walls (the facing ones hollow and hidden in
// 3D, every one whole in the plan) and lays the worktops again; none of it may take the
// designer's step to undo. Through the real automation library on the demo installation.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using dovrelia::kInfoDimX;
using dovrelia::kInfoDirection;
using dovrelia::kInfoPosX;
using dovrelia::kInfoPosY;
using dovrelia::kInfoPosZ;
using dovrelia::kInfoReference;
using dovrelia::kInfoTexture2;
using dovrelia::kInfoType;
using dovrelia::kTypeWall;

constexpr int kTypeDimensionLine = 9;
constexpr int kModelsStep = 1;
constexpr int kPlacingStep = 2;
constexpr int k3DStep = 3;
constexpr int kEstimateStep = 4;

class StepVisitsUndoOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        OpenActive();
        // The 3D step hides the walls between the camera and the room.
        state_.bHideBackwardWalls = dovrelia::kTrue;
        // A room closed by four walls (the camera stands behind some), three base units, their
        // worktops and trims laid.
        for (const char* wall : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
            Control<QCheckBox>(wall)->setChecked(true);
        window_->PressStep(kPlacingStep);
        for (int x : {200, 260, 320})
            units_.push_back(PlaceBlock(QStringLiteral("Meuble bas 1 porte"), QPoint(x, 150)));
        for (int32_t unit : units_) ASSERT_GT(unit, 0);
        window_->PressStep(k3DStep);
        window_->PressStep(kPlacingStep);
    }

    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }

    // What the designer sees of the kitchen: every object by its article, place, turn and
    // length, in a stable order; the walls by their place (their fill is the view's). The
    // automatic dimension lines are left out: the plan lays them again each time it is shown.
    QStringList Kitchen() {
        QStringList kitchen;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            const int type = Info(id, kInfoType).trimmed().toInt();
            if (type == kTypeDimensionLine) continue;
            if (type == kTypeWall) {
                kitchen << QStringLiteral("wall at %1,%2").arg(Info(id, kInfoPosX), Info(id, kInfoPosY));
                continue;
            }
            kitchen << QStringList{Info(id, kInfoReference), Info(id, kInfoPosX), Info(id, kInfoPosY),
                                   Info(id, kInfoPosZ), Info(id, kInfoDirection), Info(id, kInfoDimX)}
                           .join(QLatin1Char(' '));
        }
        kitchen.sort();
        return kitchen;
    }
    // The walls drawn hollow (hidden from the camera).
    int HollowWalls() {
        int hollow = 0;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Info(id, kInfoType).trimmed().toInt() != kTypeWall) continue;
            if (Info(id, kInfoTexture2).section(QLatin1Char(';'), 0, 0).contains(QLatin1String("@2")))
                ++hollow;
        }
        return hollow;
    }
    int32_t FirstWall() {
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Info(id, kInfoType).trimmed().toInt() == kTypeWall) return id;
        }
        return -1;
    }
    // The models step, a wall's elevation in the placing step, then its plan.
    void VisitModelsAndAnElevation() {
        window_->PressStep(kModelsStep);
        state_.bElevation = dovrelia::kTrue;
        state_.lElevationWall = FirstWall();
        window_->PressStep(kPlacingStep);
        window_->ChooseViewPlan();
    }
    bool CanUndo() { return Scene().EditIsUndoPossible(Sid()); }
    bool CanRedo() { return Scene().EditIsRedoPossible(Sid()); }

    std::vector<int32_t> units_;
};

static std::string Text(const QStringList& list) { return list.join('\n').toStdString(); }

// Each edit, then the 3D step, the estimate, the models step, an elevation and the plan; Undo gives back the kitchen before
// the edit, Redo the kitchen after it, whichever step they are made in, and the walls are as
// the step shown wants them after each.
TEST_F(StepVisitsUndoOnDemo, UndoAndRedoTakeTheDesignersEditAfterTheStepsWereVisited) {
    struct Edit {
        const char* name;
        std::function<void()> make;
    };
    const Edit edits[] = {
        {"a unit moved along its wall",
         [this] {
             Scene().ObjectSelect(Sid(), units_[2], 0);
             // The outline is not turned: the mouse's move starts so.
             state_.outlineAngle = 0;
             dovrelia::MoveSelection(state_, QPointF(300, 150), QPointF(340, 150), 0, 0);
             window_->WorkSpaceRefresh();
         }},
        {"the middle unit deleted",
         [this] {
             Scene().ObjectSelect(Sid(), units_[1], 0);
             window_->Edit().Delete();
         }},
        {"the room's length typed",
         [this] {
             window_->PressStep(0);
             QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
             length->setFocus();
             length->selectAll();
             QTest::keyClicks(length, QStringLiteral("4200"));
             QTest::keyClick(length, Qt::Key_Return);
             window_->PressStep(kPlacingStep);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QStringList before = Kitchen();
        edit.make();
        ASSERT_NE(Kitchen(), before);
        EXPECT_EQ(HollowWalls(), 0);

        // The 3D step lays the trims again along the edited runs: the kitchen after the edit
        // is the one the designer then sees.
        window_->PressStep(k3DStep);
        EXPECT_GT(HollowWalls(), 0);
        const QStringList after = Kitchen();
        window_->PressStep(kEstimateStep);
        VisitModelsAndAnElevation();
        EXPECT_EQ(HollowWalls(), 0);
        EXPECT_EQ(Text(Kitchen()), Text(after));

        ASSERT_TRUE(CanUndo());
        window_->Edit().Undo();
        EXPECT_EQ(Text(Kitchen()), Text(before)) << "undone in the plan";
        EXPECT_EQ(HollowWalls(), 0);

        // Looking at the 3D step and the estimate between the undo and the redo.
        window_->PressStep(k3DStep);
        EXPECT_GT(HollowWalls(), 0);
        window_->PressStep(kEstimateStep);
        window_->PressStep(k3DStep);
        EXPECT_TRUE(CanRedo());
        window_->Edit().Redo();
        EXPECT_EQ(Text(Kitchen()), Text(after)) << "redone in the 3D step";
        EXPECT_GT(HollowWalls(), 0) << "the 3D step's walls after the redo";

        VisitModelsAndAnElevation();
        window_->Edit().Undo();
        EXPECT_EQ(Text(Kitchen()), Text(before)) << "undone again in the plan";
        EXPECT_EQ(HollowWalls(), 0);
        window_->PressStep(k3DStep);
        window_->Edit().Redo();
        EXPECT_EQ(Text(Kitchen()), Text(after)) << "redone again in the 3D step";
        EXPECT_GT(HollowWalls(), 0);
        window_->PressStep(kPlacingStep);
        EXPECT_EQ(Text(Kitchen()), Text(after));
        EXPECT_EQ(HollowWalls(), 0);
    }
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
