// The object wizard runner's way out of the scene: what an object's block asks to run
// ("@exe" a program, "@dll" a library's object wizard) goes to one launcher as a request whose
// program or library is already resolved from the engine INI's allow-list, with the program's
// arguments as a vector, never as a command line. The session layer installs its launcher;
// until then the default one starts the program itself or calls the library. Tests install a
// recording double.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct SCENE;

struct OBJECTWIZARDREQUEST {
    int kind = 0;                       // kTokExe or kTokDll (engine/catalog/catalog_script.h)
    std::string path;                   // absolute host path of the program or library
    std::vector<std::string> arguments; // "@exe": the directive's words, id, sizes, handing
    int32_t objectId = 0;
    HWND window = 0;
    SCENE* scene = nullptr; // the scene the call block lends to a "@dll" wizard
};

struct ObjectWizardLauncher {
    virtual ~ObjectWizardLauncher() = default;
    // "@exe": 1 when the program was started, 0 when it could not be. "@dll": whether the
    // wizard was called (what it answered is not looked at).
    virtual int Launch(const OBJECTWIZARDREQUEST& request) = 0;
};

// Installs the launcher (null: back to the default one); returns the one installed before
// (null when it was the default).
ORVEX_API ObjectWizardLauncher* SCENE_SetObjectWizardLauncher(ObjectWizardLauncher* launcher);
// The launcher in use: the installed one, else the default.
ORVEX_API ObjectWizardLauncher* SCENE_UseObjectWizardLauncher();
