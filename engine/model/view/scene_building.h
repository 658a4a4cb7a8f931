// What the view's exports and previews ask of the editing when they fill a scratch scene, or
// show an elevation that rebuilds the scene: put an object in with its constituents, build
// every object's entries again. The editing answers through services the engine's start-up
// installs (engine/model/edit/scene_building_services.cpp); without them nothing goes in and
// nothing is built.
#pragma once

#include <cstdint>

struct OBJECT;
struct SCENE;

struct SceneBuildingServices {
    virtual ~SceneBuildingServices() = default;
    // SCENE::InsertObjectWithConstituents: rank of the top object, or -1.
    virtual int InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                             int genericMode) = 0;
    // SCENE::BuildAllObjects: 0, or the error code of the build.
    virtual int BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow,
                                int allowEscape) = 0;
};

// Installs the services (null removes them); returns the previous ones.
SceneBuildingServices* VIEW_SetSceneBuildingServices(SceneBuildingServices* services);

// Through the installed services: -1 without them.
int VIEW_InsertObjectWithConstituents(SCENE* scene, OBJECT* object, int32_t path,
                                      int genericMode);
// Through the installed services: 0 and nothing built without them.
int VIEW_BuildAllObjects(SCENE* scene, int rebuild3D, uint32_t infoWindow, int allowEscape);
