// The rebuilds the scene's own operations ask for, and the keeping of objects for undo, run
// through what the engine's start-up installs: it is there in every program that loads the
// engine, a stand-in sees every request, and without it a request fails and changes nothing, as
// one to the estimate's services does.
#include "scene_test_util.h"

#include "engine/model/edit/object_place.h"
#include "engine/model/edit/undo.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene_estimate.h"
#include "engine/model/scene/undo_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Installs services for one test and puts back the ones it found, whatever the test's outcome.
class InstalledRebuild {
  public:
    // The setter answers the services it replaces, so one call both installs the new ones and
    // saves the old. Null stands for nothing installed.
    explicit InstalledRebuild(ObjectRebuildServices* services)
        : previous_(SCENE_SetObjectRebuild(services)) {}
    // Runs also when a failed ASSERT leaves the test body early, so the next test starts from the
    // services found here.
    ~InstalledRebuild() { SCENE_SetObjectRebuild(previous_); }
    // A copy would put the saved services back a second time, perhaps over a later installation.
    InstalledRebuild(const InstalledRebuild&) = delete;
    InstalledRebuild& operator=(const InstalledRebuild&) = delete;

  private:
    ObjectRebuildServices* previous_;
};

// Hands every request on to the production services and notes it.
class RecordingRebuild final : public ObjectRebuildServices {
  public:
    // One request as it arrived. For a colour request, flags holds the withFinishes argument
    // instead of update flags, and colours tells the two apart.
    struct Call {
        SCENE* scene;
        int rank;
        uint32_t flags;
        bool colours;
    };
    // The request is noted before it is handed on, so a further request that the production
    // services make through the installed ones lands after it. The test that reads the first entry
    // relies on this order.
    int UpdateObject(SCENE* scene, int rank, uint32_t flags) override {
        calls.push_back({scene, rank, flags, false});
        return SCENE_ProductionObjectRebuild()->UpdateObject(scene, rank, flags);
    }
    int UpdateObjectColors(SCENE* scene, int rank, int withFinishes) override {
        calls.push_back({scene, rank, uint32_t(withFinishes), true});
        return SCENE_ProductionObjectRebuild()->UpdateObjectColors(scene, rank, withFinishes);
    }
    // Handed on without a note, like the two requests below: calls holds object and colour updates
    // alone.
    void UpdateCountedComponents(SCENE* scene) override {
        SCENE_ProductionObjectRebuild()->UpdateCountedComponents(scene);
    }
    int SetSelectionGenericHeight(SCENE* scene, int mask, int height) override {
        return SCENE_ProductionObjectRebuild()->SetSelectionGenericHeight(scene, mask, height);
    }
    int GetObjectPathPoints(SCENE* scene, int rank, int32_t z, LIST* points2D,
                            LIST* points3D) override {
        return SCENE_ProductionObjectRebuild()->GetObjectPathPoints(scene, rank, z, points2D,
                                                                    points3D);
    }
    std::vector<Call> calls;
};

// Each test starts with a wall from x 0 to x 3000. The tests write to the wall's record directly,
// which leaves its plan outline where it was until a rebuild runs, so the outline tells whether
// one did.
class ObjectRebuild : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        s->wallThickness = 200;
        s->wallHeight = 2500;
        const POINT3D a{0, 0, 0, 0}, b{3000, 0, 0, 0};
        // The answer is the new object's rank, and 0 is a valid one, so the check is for a
        // negative value.
        wall_ = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0);
        ASSERT_GE(wall_, 0);
    }
    // The least x of the wall's plan outline.
    int32_t PlanLeft() const {
        int32_t n = 0;
        const POINT2D* p = s->UseObjectPlanPoints(wall_, &n);
        // Not fatal, since ASSERT cannot be used in a function that returns a value. The loop
        // therefore tests p itself, and a wall without an outline answers INT32_MAX.
        EXPECT_GT(n, 0);
        int32_t left = INT32_MAX;
        for (int32_t i = 0; p && i < n; ++i)
            left = std::min(left, int32_t{p[i].x});
        return left;
    }
    int wall_ = -1;
};

TEST_F(ObjectRebuild, TheStartUpInstallsTheProductionServices) {
    // Compares addresses: the accessor must hand out the production object itself.
    EXPECT_EQ(&SCENE_UseObjectRebuild(), SCENE_ProductionObjectRebuild());
}

TEST_F(ObjectRebuild, TheSceneAsksTheInstalledServicesAndTheEntriesFollowTheRecord) {
    RecordingRebuild recording;
    InstalledRebuild installed(&recording);
    const int32_t before = PlanLeft();
    // Moves the record alone. The outline read afterwards is 500 further right only if the request
    // was handed on and carried out.
    s->UseObject(wall_)->pos.x += 500;
    // Operations of the scene itself: the record's absence refreshed, its finishes set.
    s->RefreshObjectAfterAbsence(wall_, 0);
    EXPECT_EQ(PlanLeft(), before + 500);
    EXPECT_EQ(s->SetObjectFinishes(wall_, ""), 1);
    // One request from the refresh and one from the finishes at least. Further ones in between are
    // allowed, which is why the checks look at the first and the last.
    ASSERT_GE(recording.calls.size(), 2u);
    EXPECT_EQ(recording.calls.front().scene, s);
    EXPECT_EQ(recording.calls.front().rank, wall_);
    EXPECT_EQ(recording.calls.front().flags,
              SCENE::kUpdateHostedCotes | SCENE::kUpdatePriceWithLinked);
    EXPECT_FALSE(recording.calls.front().colours);
    EXPECT_TRUE(recording.calls.back().colours);
    EXPECT_EQ(recording.calls.back().rank, wall_);
}

TEST_F(ObjectRebuild, WithoutServicesAnUpdateFailsAndLeavesTheEntriesAlone) {
    // The accessor still answers a reference with nothing installed, so a caller needs no null
    // test and learns of the failure from the result.
    InstalledRebuild none(nullptr);
    const int32_t before = PlanLeft();
    s->UseObject(wall_)->pos.x += 500;
    s->RefreshObjectAfterAbsence(wall_, 0);
    // The two updates fail with different values: -1 for an object, 0 for its colours.
    EXPECT_EQ(SCENE_UseObjectRebuild().UpdateObject(s, wall_, 0), -1);
    EXPECT_EQ(SCENE_UseObjectRebuild().UpdateObjectColors(s, wall_, 1), 0);
    // The record has moved by 500, yet the outline has not followed.
    EXPECT_EQ(PlanLeft(), before);
    // Refused ranks stay refused too.
    EXPECT_EQ(SCENE_UseObjectRebuild().UpdateObject(s, -1, 0), -1);
    // Ranks end at the count less one, so the count itself is the first rank past the end.
    EXPECT_EQ(SCENE_UseObjectRebuild().UpdateObject(s, s->GetObjectNb(), 0), -1);
}

TEST_F(ObjectRebuild, WithoutServicesTheOtherRebuildsChangeNothing) {
    s->UseObject(wall_)->generic = -1;
    InstalledRebuild none(nullptr);
    const int32_t before = PlanLeft();
    // The mask given below is this same bit, so the wall is selected and the 0 cannot come from an
    // empty selection.
    s->UseObject(wall_)->state |= kObjWorkMark;
    EXPECT_EQ(SCENE_UseObjectRebuild().SetSelectionGenericHeight(s, int(kObjWorkMark), 900), 0);
    s->UseObject(wall_)->state &= ~kObjWorkMark;
    SCENE_UseObjectRebuild().UpdateCountedComponents(s);
    TLIST<POINT2D> plan;
    TLIST<POINT3D> path;
    // Both lists are ready to take points, so a path written despite the missing services would
    // raise their count above 0.
    plan.Create(8);
    path.Create(8);
    EXPECT_EQ(SCENE_UseObjectRebuild().GetObjectPathPoints(s, wall_, 0, &plan, &path), 0);
    EXPECT_EQ(plan.count, 0);
    plan.Destroy();
    path.Destroy();
    EXPECT_EQ(PlanLeft(), before);
}

// Puts back the estimate's services a test found, whatever the test's outcome.
class InstalledEstimate {
  public:
    // Works like InstalledRebuild on a separate setting, so one test can hold both.
    explicit InstalledEstimate(SceneEstimateServices* services)
        : previous_(SCENE_SetEstimateServices(services)) {}
    ~InstalledEstimate() { SCENE_SetEstimateServices(previous_); }
    InstalledEstimate(const InstalledEstimate&) = delete;
    InstalledEstimate& operator=(const InstalledEstimate&) = delete;

  private:
    SceneEstimateServices* previous_;
};

// The scene as bytes: its record, the items of each of its lists and each object's plan points.
std::string SceneState(const SCENE* s) {
    // Raw bytes, including whatever addresses the record holds, so a snapshot compares only with
    // another of the same scene in the same run.
    std::string state(reinterpret_cast<const char*>(s), sizeof(SCENE));
    for (int m = 0; m < kSceneMemberCount; ++m) {
        const LIST* list = s->UseMember(m);
        // A member without a list, or a list without storage, adds nothing.
        if (!list || !list->UseItems()) continue;
        // Takes the items in use and not the spare room: 3 items of 20 bytes add 60.
        state.append(static_cast<const char*>(list->UseItems()),
                     size_t(list->count) * size_t(list->itemSize));
    }
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        int32_t n = 0;
        const POINT2D* p = s->UseObjectPlanPoints(r, &n);
        if (p) state.append(reinterpret_cast<const char*>(p), size_t(n) * sizeof(POINT2D));
    }
    return state;
}

// Both ways from the scene to the themes above it answer alike with nothing installed: each
// request answers failure (nothing priced, found, rebuilt or listed) and the scene is as before.
TEST_F(ObjectRebuild, WithNothingInstalledEachRequestOfBothServicesFailsAndChangesNothing) {
    s->UseObject(wall_)->pos.x += 500; // a rebuild would move the plan
    s->UseObject(wall_)->state |= kObjWorkMark;
    // Removed only now, after the set-up has built the wall with the production services in place.
    InstalledRebuild noRebuild(nullptr);
    InstalledEstimate noEstimate(nullptr);
    OBJECT* wall = s->UseObject(wall_);
    // No request answers -7, so an output that is written, even with 0, shows up in the checks
    // after the loop.
    double prices[2] = {-7, -7};
    LSLONG same;
    same.Create(8, 4);
    LSCHAR text;
    text.Create(64, 1);
    TLIST<POINT2D> plan;
    TLIST<POINT3D> path;
    plan.Create(8);
    path.Create(8);
    // Both references are fetched after the removal. Fetched earlier, they would name the services
    // that were installed then.
    ObjectRebuildServices& rebuild = SCENE_UseObjectRebuild();
    SceneEstimateServices& estimate = SCENE_UseEstimateServices();
    // Requests without a result are wrapped with a trailing 0 to fit the common signature. For
    // those rows the unchanged scene is the real check.
    const struct {
        const char* request;
        std::function<int()> ask;
        int failure;
    } cases[] = {
        {"update", [&] { return rebuild.UpdateObject(s, wall_, SCENE::kUpdatePrice); }, -1},
        {"colours", [&] { return rebuild.UpdateObjectColors(s, wall_, 1); }, 0},
        {"counted components", [&] { return rebuild.UpdateCountedComponents(s), 0; }, 0},
        {"generic height",
         [&] { return rebuild.SetSelectionGenericHeight(s, int(kObjWorkMark), 900); }, 0},
        {"path points", [&] { return rebuild.GetObjectPathPoints(s, wall_, 0, &plan, &path); }, 0},
        {"price", [&] { return estimate.UpdateObjectPrice(s, wall, 1); }, 0},
        {"every price", [&] { return estimate.UpdateObjectsPrice(s, 1); }, 0},
        {"catalogue prices",
         [&] { return estimate.CalcObjectCatalogPrices(s, wall, 1, &prices[0], &prices[1]); }, 0},
        {"unit prices", [&] { return estimate.CalcObjectRefAndBrutPrices(s, wall, prices); }, 0},
        {"best heading", [&] { return estimate.GetBestHeadingForObject(s, wall); }, -1},
        {"heading", [&] { return estimate.UpdateObjectHeading(s, wall_); }, 0},
        {"identical objects", [&] { return estimate.GetIdenticalObjects(s, wall_, &same); }, 0},
        {"factorisation", [&] { return estimate.SetActiveFactorization(s, 1, 1), 0; }, 0},
        {"description", [&] { return estimate.GetObjectDescription(s, wall, &text); }, 0},
        {"headings", [&] { return estimate.LoadHeadings(s, "missing.ini"), 0; }, 0},
        {"billbook total", [&] { return estimate.UpdateBillbookTotal(s), 0; }, 0},
        {"discount copies", [&] { return estimate.TakeBackDiscountCopiesFromLines(s); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Taken anew for each request, so a change is charged to the request that made it.
        const std::string before = SceneState(s);
        EXPECT_EQ(c.ask(), c.failure);
        // Compared inside EXPECT_TRUE, so a failure prints the short message and not two long byte
        // strings.
        EXPECT_TRUE(SceneState(s) == before) << "the scene changed";
    }
    EXPECT_EQ(prices[0], -7);
    EXPECT_EQ(prices[1], -7);
    EXPECT_EQ(same.count, 0);
    EXPECT_EQ(text.count, 0);
    EXPECT_EQ(plan.count, 0);
    EXPECT_EQ(path.count, 0);
    same.Destroy();
    text.Destroy();
    plan.Destroy();
    path.Destroy();
}

// Puts back the undo keeper a test found, whatever the test's outcome.
class InstalledKeeper {
  public:
    explicit InstalledKeeper(orvex::UndoObjectKeeper keeper)
        : previous_(orvex::SetUndoObjectKeeper(keeper)) {}
    ~InstalledKeeper() { orvex::SetUndoObjectKeeper(previous_); }
    InstalledKeeper(const InstalledKeeper&) = delete;
    InstalledKeeper& operator=(const InstalledKeeper&) = delete;
    // Shows what was installed before, which the constructor learned by replacing it.
    orvex::UndoObjectKeeper previous() const { return previous_; }

  private:
    orvex::UndoObjectKeeper previous_;
};

TEST_F(ObjectRebuild, TheUndoKeepsWhatIsHandedOutOnlyWithItsKeeperInstalled) {
    {
        // The installed keeper is read by swapping it out. The inner block puts it back before the
        // loop starts.
        InstalledKeeper probe(nullptr);
        EXPECT_EQ(probe.previous(), &orvex::KeepObjectRecordForUndo) << "the start-up's keeper";
    }
    const int32_t x = s->UseObject(wall_)->pos.x;
    for (const bool keeper : {true, false}) {
        InstalledKeeper installed(keeper ? &orvex::KeepObjectRecordForUndo : nullptr);
        // The action has to be open before UseObject hands the record out, because the handing out
        // is what has the record kept for undo.
        orvex::GetAction(s, kActionMove);
        s->UseObject(wall_)->pos.x = x + 700;
        orvex::CancelAction(s);
        // Cancelling puts x back if the record was kept. Without a keeper the cancel finds nothing
        // to restore and the 700 stays.
        EXPECT_EQ(int32_t{s->UseObject(wall_)->pos.x}, keeper ? x : x + 700)
            << (keeper ? "kept, so put back" : "nothing kept, nothing put back");
        // Set by hand after the action has ended, so the next turn starts from the same place.
        s->UseObject(wall_)->pos.x = x;
    }
}

} // namespace
