// The trims of a kitchen as the designer leaves them, through the real automation library on
// the demo installation: a trim the designer deleted stays deleted through every step (each
// lays the trims again), a save and a reopening; and a save made straight after plan edits,
// which lay no trim, holds the trims and the estimate the desktop shows for that kitchen.
#include "desktop/app/main_form.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/panels/plan_mouse.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/test_folder.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using dovrelia::kInfoDimX;
using dovrelia::kInfoDirection;
using dovrelia::kInfoPosX;
using dovrelia::kInfoPosY;
using dovrelia::kInfoPosZ;
using dovrelia::kInfoReference;
using dovrelia::kInfoType;
using dovrelia::kTypeLinear;
using dovrelia::kTypePlanArticle;
using dovrelia::kTypeWall;

constexpr int kRoomStep = 0;
constexpr int kModelsStep = 1;
constexpr int kPlacingStep = 2;
constexpr int k3DStep = 3;
constexpr int kEstimateStep = 4;

class TrimsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("demo-trims");
        OpenActive();
        if (HasFatalFailure()) return;
        // A room closed by four walls, three base units along the top wall and a wall unit over
        // the first; the 3D step lays their worktop and trims.
        for (const char* wall : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
            Control<QCheckBox>(wall)->setChecked(true);
        window_->PressStep(kPlacingStep);
        for (int x : {200, 260, 320})
            units_.push_back(PlaceBlock(QStringLiteral("Meuble bas 1 porte"), QPoint(x, 150)));
        for (int32_t unit : units_)
            ASSERT_GT(unit, 0);
        window_->PressStep(k3DStep);
    }
    void TearDown() override {
        DemoWindowFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }
    int Type(int32_t id) { return Info(id, kInfoType).trimmed().toInt(); }

    // Where an object lies, as the designer sees it: its article, place, turn and length.
    QString Place(int32_t id) {
        return QStringList{Info(id, kInfoReference), Info(id, kInfoPosX),      Info(id, kInfoPosY),
                           Info(id, kInfoPosZ),      Info(id, kInfoDirection), Info(id, kInfoDimX)}
            .join(QLatin1Char(' '));
    }
    // The objects of a type, their places sorted.
    QStringList Placed(int type) {
        QStringList out;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Type(id) == type) out << Place(id);
        }
        out.sort();
        return out;
    }
    // The longest piece of a trim article laid: the run's front.
    int32_t LongestOf(const char* reference) {
        int32_t best = -1;
        double length = 0;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Type(id) != kTypeLinear ||
                !Info(id, kInfoReference).startsWith(QLatin1String(reference)))
                continue;
            const double dx = Info(id, kInfoDimX).trimmed().toDouble();
            if (dx > length) length = dx, best = id;
        }
        return best;
    }
    // The estimate as the article list's page shows it: its total, the last amount in bold.
    double ShownTotal() {
        window_->PressStep(kEstimateStep);
        static const QRegularExpression amount(
            QStringLiteral("<b>(-?[0-9 ]+,[0-9][0-9])( \u20AC)?</b>"));
        const QString page = window_->Estimate()->DocumentHTML();
        double last = -1;
        for (const auto& m : amount.globalMatch(page))
            last = m.captured(1)
                       .remove(QLatin1Char(' '))
                       .replace(QLatin1Char(','), QLatin1Char('.'))
                       .toDouble();
        return last;
    }
    // The scene's net total with VAT, as the engine prices what it holds now.
    double SceneTotal() {
        return Scene()
            .SceneGetKeywordInfo(Sid(), QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)"))
            .remove(QLatin1Char(' '))
            .replace(QLatin1Char(','), QLatin1Char('.'))
            .toDouble();
    }
    int32_t FirstWall() {
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Type(id) == kTypeWall) return id;
        }
        return -1;
    }
    QString SaveAs(const char* name) {
        const QString path = QString::fromStdString(folder_) + QLatin1Char('/') +
                             QString::fromLatin1(name) + QStringLiteral(".scn");
        prompts_.QueueFile(path);
        EXPECT_TRUE(window_->FileSaveAs());
        return path;
    }
    void Reopen(const QString& path) {
        state_.bModified = dovrelia::kFalse;
        window_->FileNew();
        prompts_.QueueFile(path);
        window_->FileOpen();
        ASSERT_EQ(state_.strScenePath, path);
    }

    std::string folder_;
    std::vector<int32_t> units_;
};

// The plinth along the run's front, deleted by the designer in the 3D step, stays deleted
// whichever step is shown next (each lays the trims again), through a save, a new project and
// the project opened again; the plinth's other pieces and the other trims stay laid.
TEST_F(TrimsOnDemo, ATrimTheDesignerDeletedStaysDeletedThroughTheStepsAndTheFile) {
    const int32_t plinth = LongestOf("PLI");
    ASSERT_GT(plinth, 0) << "no plinth laid";
    const QString gone = Place(plinth);
    Scene().ObjectSelect(Sid(), plinth, 0);
    window_->Edit().Delete();
    ASSERT_FALSE(Placed(kTypeLinear).contains(gone));
    const QStringList trims = Placed(kTypeLinear);
    ASSERT_FALSE(trims.filter(QStringLiteral("PLI")).isEmpty()) << "the plinth's returns";
    const QStringList worktops = Placed(kTypePlanArticle);

    struct Visit {
        const char* name;
        std::function<void()> show;
    };
    const Visit visits[] = {
        {"the estimate", [this] { window_->PressStep(kEstimateStep); }},
        {"the 3D step", [this] { window_->PressStep(k3DStep); }},
        {"the models step", [this] { window_->PressStep(kModelsStep); }},
        {"the room step", [this] { window_->PressStep(kRoomStep); }},
        {"the plan",
         [this] {
             state_.bElevation = dovrelia::kFalse;
             window_->PressStep(kPlacingStep);
         }},
        {"a wall's elevation",
         [this] {
             window_->PressStep(kModelsStep);
             state_.bElevation = dovrelia::kTrue;
             state_.lElevationWall = FirstWall();
             window_->PressStep(kPlacingStep);
             window_->ChooseViewPlan();
         }},
        {"the 3D step again", [this] { window_->PressStep(k3DStep); }},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.name);
        v.show();
        EXPECT_EQ(Placed(kTypeLinear), trims);
        EXPECT_EQ(Placed(kTypePlanArticle), worktops);
    }
    const double total = ShownTotal();

    const QString path = SaveAs("sans plinthe");
    Reopen(path);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Placed(kTypeLinear), trims) << "opened again";
    for (const Visit& v : visits) {
        SCOPED_TRACE(std::string(v.name) + " of the project opened again");
        v.show();
        EXPECT_EQ(Placed(kTypeLinear), trims);
    }
    EXPECT_NEAR(ShownTotal(), total, 0.001);
    // The file dialogs of the save and the opening, and no message.
    EXPECT_TRUE(prompts_.Lines().filter(QStringLiteral("Message(")).isEmpty())
        << prompts_.Lines().join('\n').toStdString();
}

// Units moved in the plan (which lays the worktops but not the trims), then the project saved
// at once: the file holds the trims along the units where they now stand, so that its estimate
// is the one the article list shows the designer, before and after it is opened again.
TEST_F(TrimsOnDemo, ASaveAfterPlanEditsHoldsTheEstimateTheDesignerIsShown) {
    window_->PressStep(kPlacingStep);
    // The last unit dragged away from the others, the first one along its wall.
    state_.outlineAngle = 0;
    Scene().ObjectSelect(Sid(), units_[2], 0);
    dovrelia::MoveSelection(state_, QPointF(320, 150), QPointF(420, 150), 0, 0);
    Scene().ObjectSelect(Sid(), units_[0], 0);
    dovrelia::MoveSelection(state_, QPointF(200, 150), QPointF(180, 150), 0, 0);
    window_->WorkSpaceRefresh();
    const QString path = SaveAs("deplacee");

    // What the designer is shown of this kitchen: its trims and its estimate.
    const double shown = ShownTotal();
    ASSERT_GT(shown, 0);
    const QStringList trims = Placed(kTypeLinear);

    Reopen(path);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Placed(kTypeLinear), trims) << "the file's trims";
    EXPECT_NEAR(SceneTotal(), shown, 0.001) << "the file's estimate";
    EXPECT_NEAR(ShownTotal(), shown, 0.001) << "the file's estimate shown";
    // The file dialogs of the save and the opening, and no message.
    EXPECT_TRUE(prompts_.Lines().filter(QStringLiteral("Message(")).isEmpty())
        << prompts_.Lines().join('\n').toStdString();
}

} // namespace
