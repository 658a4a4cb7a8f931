// The object wizard launcher until the session layer installs its own: "@exe" starts the
// program at its resolved path with the argument vector (no shell), "@dll" calls the library's
// object wizard with the handle of a call block registered for that call alone (the scene, the
// object id, the window), so a wizard that keeps the handle finds it dead afterwards.
#include "engine/model/scene/callparams.h"
#include "engine/base/dll.h"
#include "engine/catalog/catalog_script.h"
#include "engine/model/scene/object_wizard_launcher.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"

namespace {

struct DefaultLauncher final : ObjectWizardLauncher {
    int Launch(const OBJECTWIZARDREQUEST& request) override {
        if (request.path.empty()) return 0;
        if (request.kind == kTokExe)
            return platform::StartProgram(request.path, request.arguments) ? 1 : 0;
        if (request.kind != kTokDll) return 0;
        int called = 0;
        const std::string library = platform::EnginePath(request.path);
        SCENECALLBLOCK scope(request.scene, request.objectId, request.window);
        DLL_CallFunction(library.c_str(), "Wizard", "ObjectWizard", PLUGIN_ARG(scope.Handle()),
                         &called);
        return called ? 1 : 0;
    }
};

DefaultLauncher g_default;
ObjectWizardLauncher* g_launcher = nullptr;

} // namespace

ObjectWizardLauncher* SCENE_SetObjectWizardLauncher(ObjectWizardLauncher* launcher) {
    ObjectWizardLauncher* former = g_launcher;
    g_launcher = launcher;
    return former;
}

ObjectWizardLauncher* SCENE_UseObjectWizardLauncher() {
    return g_launcher ? g_launcher : &g_default;
}
