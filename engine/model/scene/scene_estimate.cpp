// The way from the scene's operations to the estimate's pricing and headings: through the
// services the engine's start-up installs.
#include "engine/model/scene/scene_estimate.h"

namespace {

// What a scene gets before the estimate's services are installed: nothing priced or found.
struct NoEstimate final : SceneEstimateServices {
    int UpdateObjectPrice(SCENE*, OBJECT*, int) override { return 0; }
    int UpdateObjectsPrice(SCENE*, int) override { return 0; }
    int CalcObjectCatalogPrices(SCENE*, OBJECT*, int, double*, double*) override { return 0; }
    int CalcObjectRefAndBrutPrices(SCENE*, OBJECT*, double*) override { return 0; }
    int GetBestHeadingForObject(const SCENE*, const OBJECT*) override { return -1; }
    int UpdateObjectHeading(SCENE*, int) override { return 0; }
    int GetIdenticalObjects(const SCENE*, int, LSLONG*) override { return 0; }
    void SetActiveFactorization(SCENE*, int, int) override {}
    int GetObjectDescription(SCENE*, OBJECT*, LSCHAR*) override { return 0; }
    void LoadHeadings(SCENE*, const char*) override {}
    void UpdateBillbookTotal(SCENE*) override {}
    int TakeBackDiscountCopiesFromLines(SCENE*) override { return 0; }
};

NoEstimate g_noEstimate;
SceneEstimateServices* g_estimate = nullptr;

} // namespace

SceneEstimateServices* SCENE_SetEstimateServices(SceneEstimateServices* services) {
    SceneEstimateServices* previous = g_estimate;
    g_estimate = services;
    return previous;
}

SceneEstimateServices& SCENE_UseEstimateServices() {
    return g_estimate ? *g_estimate : g_noEstimate;
}
