// The wrapper's tests drive Orvantis as any client does: the server registered in the test's
// own settings folder, its classes made by ProgID, and liborvex.so, which the wrapper loads
// from its folder, pointed at a private copy of the demo installation through
// ORVEX_ENGINE_DIR. The program names that folder and starts itself again when the variable
// is not set yet, and removes the folder when it ends.
#include "tests/support/engine_folder_main.h"
#include "tests/support/demo_folder_copy.h"

#include <string>

namespace {

bool CopyDemo(const std::string& folder) {
    return testsupport::CopyDemoInstallation(ORVEX_DEMO_DATA, folder);
}

} // namespace

int main(int argc, char** argv) {
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "wrapper-engine", &CopyDemo);
}
