/*
 * Passes the scene's requests for estimate work on to the functions that do it. The scene calls
 * through the SceneEstimateServices interface, and EstimateForScene hands the arguments on in the
 * same order and returns the result unchanged. Nothing is checked or stored on the way, so rules
 * about null pointers, ranks and failures are those of the called functions. One shared instance
 * serves every caller.
 */
#include "engine/model/estimate/scene_pricing.h"

#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"

namespace {

// The orvex:: qualifiers are needed: inside this struct a plain UpdateObjectPrice would name the
// member itself and call it again without end.
struct EstimateForScene final : SceneEstimateServices {
    int UpdateObjectPrice(SCENE* scene, OBJECT* object, int updateCoefficients) override {
        return orvex::UpdateObjectPrice(scene, object, updateCoefficients);
    }
    int UpdateObjectsPrice(SCENE* scene, int refresh) override {
        return orvex::UpdateObjectsPrice(scene, refresh);
    }
    int CalcObjectCatalogPrices(SCENE* scene, OBJECT* object, int refreshTexts,
                                double* lastBasePrice, double* lastPrice) override {
        return orvex::CalcObjectCatalogPrices(scene, object, refreshTexts, lastBasePrice,
                                              lastPrice);
    }
    int CalcObjectRefAndBrutPrices(SCENE* scene, OBJECT* object, double* out) override {
        return orvex::CalcObjectRefAndBrutPrices(scene, object, out);
    }
    int GetBestHeadingForObject(const SCENE* scene, const OBJECT* object) override {
        return orvex::GetBestHeadingForObject(scene, object);
    }
    int UpdateObjectHeading(SCENE* scene, int rank) override {
        return orvex::UpdateObjectHeading(scene, rank);
    }
    int GetIdenticalObjects(const SCENE* scene, int rank, LSLONG* out) override {
        return orvex::GetIdenticalObjects(scene, rank, out);
    }
    void SetActiveFactorization(SCENE* scene, int on, int allKinds) override {
        orvex::SetActiveFactorization(scene, on, allKinds);
    }
    int GetObjectDescription(SCENE* scene, OBJECT* object, LSCHAR* text) override {
        return orvex::GetObjectDescription(scene, object, text);
    }
    void LoadHeadings(SCENE* scene, const char* iniPath) override {
        SCENE_LoadHeadings(scene, iniPath);
    }
    void UpdateBillbookTotal(SCENE* scene) override { SCENE_UpdateBillbookTotal(scene); }
    int TakeBackDiscountCopiesFromLines(SCENE* scene) override {
        return orvex::TakeBackDiscountCopiesFromLines(scene);
    }
};

// Has no data members of its own, so a single instance is enough for any number of scenes.
EstimateForScene g_estimateForScene;

} // namespace

// Gives the same pointer at every call. The object has static lifetime, so the caller must not
// delete it.
SceneEstimateServices* ESTIMATE_ProductionSceneServices() {
    return &g_estimateForScene;
}
