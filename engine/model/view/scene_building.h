// What the view's exports and previews ask of the editing when they fill a scratch scene, or
// show an elevation that rebuilds the scene: put an object in with its constituents, copy a
// selection into a scratch scene and move it there, take the copies out again, build every
// object's entries again. The editing answers through services the engine's start-up
// installs (engine/model/edit/scene_building_services.cpp); without them nothing goes in and
// nothing is built.
#pragma once

#include <cstdint>

struct OBJECT;
struct POINT3D;
struct SCENE;

struct SceneBuildingServices {
    virtual ~SceneBuildingServices() = default;
    // orvex::InsertObjectWithConstituents: rank of the top object, or -1.
    virtual int InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                             int genericMode) = 0;
    // orvex::BuildAllObjects: 0, or the error code of the build.
    virtual int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow,
                                int allowEscape) = 0;
    // orvex::CopySelectionTo: 1, or 0.
    virtual int CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags) = 0;
    // orvex::TransformSelection: how many objects moved.
    virtual int TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source,
                                   double sourceZ, double sourceX, double sourceY,
                                   const POINT3D* target, double targetZ, double targetX,
                                   double targetY) = 0;
    // orvex::DeleteObjectsWithState: how many objects went.
    virtual int DeleteObjectsWithState(SCENE* scene, int mask) = 0;
};

// Installs the services (null removes them); returns the previous ones.
SceneBuildingServices* VIEW_SetSceneBuildingServices(SceneBuildingServices* services);

// Through the installed services: -1 without them.
int VIEW_InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                      int genericMode);
// Through the installed services: 0 and nothing built without them.
int VIEW_BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow, int allowEscape);
// Through the installed services: 0 and nothing copied without them.
int VIEW_CopySelectionTo(SCENE* scene, uint32_t mask, SCENE* target, int flags);
// Through the installed services: 0 and nothing moved without them.
int VIEW_TransformSelection(SCENE* scene, uint32_t mask, const POINT3D* source, double sourceZ,
                            double sourceX, double sourceY, const POINT3D* target,
                            double targetZ, double targetX, double targetY);
// Through the installed services: 0 and nothing removed without them.
int VIEW_DeleteObjectsWithState(SCENE* scene, int mask);
