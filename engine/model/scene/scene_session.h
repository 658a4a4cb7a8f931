// The few services of the session layer that a scene asks for: the seller's name from the
// parameter tables and the photo-rendering settings of the configuration. The production
// services answer from the real tables and settings; tests install a double.
#pragma once

struct SCENE;
struct TMEM;

struct SceneSessionServices {
    virtual ~SceneSessionServices() = default;
    // The name of the user whose code is given; 0 when the tables hold no such user.
    virtual int FindUserName(const TMEM* tmem, const char* code, char* out, int size) = 0;
    // The name of the current user; 0 when there is none.
    virtual int GetCurrentUserName(const TMEM* tmem, char* out, int size) = 0;
    // Reads the photo-rendering settings of the INI file into the scene.
    virtual void ReadPhotoSettings(SCENE* scene, const char* iniPath) = 0;
};

// The production services (engine/api/scene_session_services.cpp), which the engine's start-up
// installs; none before it.
SceneSessionServices* SCENE_ProductionSessionServices();
// Installs the services (null removes them); returns the previous ones.
SceneSessionServices* SCENE_SetSessionServices(SceneSessionServices* services);
SceneSessionServices* SCENE_UseSessionServices();
