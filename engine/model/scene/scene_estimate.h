// Pricing objects, sorting them into the estimate's headings and the estimate's steps of the
// scene file are the estimate theme's work (engine/model/estimate), which stands above the
// scene; yet the scene's own operations must have an object priced, or its heading found, when
// they change it, and the scene file reloads the headings and the billbook's total. They ask
// through these services, the estimate's own, which the engine's start-up installs before any
// scene is made. Each one does what the SCENE member (or function) of the same name does.
#pragma once

struct LSCHAR;
struct LSLONG;
struct OBJECT;
struct SCENE;

struct SceneEstimateServices {
    virtual ~SceneEstimateServices() = default;
    virtual int UpdateObjectPrice(SCENE* scene, OBJECT* object, int updateCoefficients) = 0;
    virtual int UpdateObjectsPrice(SCENE* scene, int refresh) = 0;
    virtual int CalcObjectCatalogPrices(SCENE* scene, OBJECT* object, int refreshTexts,
                                        double* lastBasePrice, double* lastPrice) = 0;
    virtual int CalcObjectRefAndBrutPrices(SCENE* scene, OBJECT* object, double* out) = 0;
    virtual int GetBestHeadingForObject(const SCENE* scene, const OBJECT* object) = 0;
    virtual int UpdateObjectHeading(SCENE* scene, int rank) = 0;
    virtual int GetIdenticalObjects(const SCENE* scene, int rank, LSLONG* out) = 0;
    virtual void SetActiveFactorization(SCENE* scene, int on, int allKinds) = 0;
    virtual int GetObjectDescription(SCENE* scene, OBJECT* object, LSCHAR* text) = 0;
    // SCENE_LoadHeadings (estimate_lists.h): the headings of the configuration file reloaded.
    virtual void LoadHeadings(SCENE* scene, const char* iniPath) = 0;
    // SCENE_UpdateBillbookTotal (estimate_totals.h): the grand total handed to the billbook.
    virtual void UpdateBillbookTotal(SCENE* scene) = 0;
    // orvex::TakeBackDiscountCopiesFromLines (estimate_totals.h), for a scene just read.
    virtual int TakeBackDiscountCopiesFromLines(SCENE* scene) = 0;
};

// Installs the services (null removes them); returns the previous ones. The production ones are
// the estimate's (ESTIMATE_ProductionSceneServices, engine/model/estimate/scene_pricing.h).
SceneEstimateServices* SCENE_SetEstimateServices(SceneEstimateServices* services);
// The services installed; without any, services that price nothing (0), find no heading (-1)
// and no identical object (0), describe nothing (0) and leave the headings, the billbook and
// the lines as they are.
SceneEstimateServices& SCENE_UseEstimateServices();
