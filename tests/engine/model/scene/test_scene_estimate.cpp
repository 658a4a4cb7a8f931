// The scene's operations ask the estimate, through the services it installs, to price the
// objects they change and to find their headings: which request each operation makes, for which
// object, and that the scene goes on without them.
#include "engine/model/scene/scene_estimate.h"

#include "engine/model/estimate/scene_pricing.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes down each request, with the rank of the object it names; answers as without services.
struct RecordingEstimate final : SceneEstimateServices {
    // RankOf reads this without a null check, so it has to be set before a request names an
    // object; the fixture's SetUp does it after adding its objects.
    SCENE* scene = nullptr;
    std::vector<std::string> calls;

    // Compares addresses, not contents, by walking the scene's list. A pointer that is not in the
    // list, null included, gives "?", so a request for the wrong object shows up as a wrong text
    // in the recorded calls.
    std::string RankOf(const OBJECT* o) const {
        for (int i = 0; i < scene->GetObjectNb(); ++i)
            if (scene->UseObject(i) == o) return std::to_string(i);
        return "?";
    }
    int UpdateObjectPrice(SCENE*, OBJECT* o, int coefficients) override {
        calls.push_back("price " + RankOf(o) + " " + std::to_string(coefficients));
        return 1;
    }
    int UpdateObjectsPrice(SCENE*, int refresh) override {
        calls.push_back("price all " + std::to_string(refresh));
        return 1;
    }
    int CalcObjectCatalogPrices(SCENE*, OBJECT*, int, double*, double*) override {
        calls.push_back("catalogue prices");
        return 1;
    }
    int CalcObjectRefAndBrutPrices(SCENE*, OBJECT* o, double*) override {
        calls.push_back("unit prices " + RankOf(o));
        return 1;
    }
    int GetBestHeadingForObject(const SCENE*, const OBJECT* o) override {
        calls.push_back("best heading " + RankOf(o));
        return -1;
    }
    int UpdateObjectHeading(SCENE*, int rank) override {
        calls.push_back("heading " + std::to_string(rank));
        return 0;
    }
    int GetIdenticalObjects(const SCENE*, int rank, LSLONG*) override {
        calls.push_back("identical " + std::to_string(rank));
        return 0;
    }
    void SetActiveFactorization(SCENE*, int on, int allKinds) override {
        calls.push_back("factorisation " + std::to_string(on) + " " + std::to_string(allKinds));
    }
    int GetObjectDescription(SCENE*, OBJECT* o, LSCHAR*) override {
        calls.push_back("description " + RankOf(o));
        return 0;
    }
    void LoadHeadings(SCENE*, const char*) override { calls.push_back("headings"); }
    void UpdateBillbookTotal(SCENE*) override { calls.push_back("billbook"); }
    int TakeBackDiscountCopiesFromLines(SCENE*) override {
        calls.push_back("discount copies");
        return 0;
    }
};

class SceneEstimate : public ::testing::Test {
  protected:
    // The objects take ranks 0, 1 and 2. They are added before a test installs its services, so
    // the recorder sees nothing of their creation.
    void SetUp() override {
        s = NewTestScene();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(AddTestObject(s, 100 + i), i);
        recording.scene = s;
    }
    // The services are shared beyond this scene, so the earlier ones go back before the scene is
    // freed. A test on this fixture must call Install exactly once: without it previous is still
    // null and null would be installed here, and a second call would overwrite the saved pointer
    // with the test's own services.
    void TearDown() override {
        SCENE_SetEstimateServices(previous);
        FreeTestScene(s);
    }
    void Install(SceneEstimateServices* services) { previous = SCENE_SetEstimateServices(services); }

    SCENE* s = nullptr;
    RecordingEstimate recording;
    SceneEstimateServices* previous = nullptr;
};

// Compares addresses: the services in use must be the very object the estimate hands out. It uses
// no fixture, so it relies on the other tests having put the services back.
TEST(SceneEstimateStart, TheEngineStartInstallsTheEstimatesOwnServices) {
    EXPECT_EQ(&SCENE_UseEstimateServices(), ESTIMATE_ProductionSceneServices());
}

// The whole list is compared, so a missing, extra or reordered request fails the case. The third
// argument of SelectSingleObject comes back as the first recorded number: 1 gives "factorisation 1
// 0", 0 gives "factorisation 0 0", twice in both cases.
TEST_F(SceneEstimate, EachOperationAsksForItsObjectInOrder) {
    const struct {
        const char* what;
        std::function<void()> operation;
        std::vector<std::string> calls;
    } cases[] = {
        {"a single selection with factorisation",
         [&] { s->SelectSingleObject(1, 0, 1, 0); },
         {"factorisation 1 0", "factorisation 1 0"}},
        {"a single selection without", [&] { s->SelectSingleObject(2, 0, 0, 0); },
         {"factorisation 0 0", "factorisation 0 0"}},
        {"a generic set with its heading", [&] { s->SetObjectGeneric(2, -1, 1); }, {"heading 2"}},
        {"a generic set alone", [&] { s->SetObjectGeneric(2, -1, 0); }, {}},
        {"finishes set", [&] { s->SetObjectFinishes(1, ""); }, {"price 1 0"}},
    };
    Install(&recording);
    // The cases share one scene and run in table order, so an operation starts from the state the
    // previous one left; the recorded calls alone are cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recording.calls.clear();
        c.operation();
        EXPECT_EQ(recording.calls, c.calls);
    }
}

TEST_F(SceneEstimate, WithoutServicesTheSceneGoesOnAndPricesNothing) {
    Install(nullptr);
    EXPECT_EQ(s->SelectSingleObject(1, 0, 1, 0), 1);
    // The unary plus turns the field into a plain value, so the macro, which takes its arguments
    // by reference, does not bind to the field itself.
    EXPECT_NE(+s->UseObject(1)->state & kObjActive, 0u);
    // Factorisation was asked for by the third argument, yet no bit of the mask is set: the
    // selection succeeds and that part is left out.
    EXPECT_EQ(+s->UseObject(0)->state & kObjFactorisationMask, 0u);
    EXPECT_EQ(s->SetObjectGeneric(0, -1, 1), 1);
    EXPECT_EQ(+s->UseObject(0)->heading, -1);
}

} // namespace
