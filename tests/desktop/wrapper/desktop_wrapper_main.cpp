// The desktop's tests on the real automation library: the program links neither the engine nor
// the wrapper; it registers libOrvantis.so in its settings folder, and the wrapper loads
// liborvex.so from its own folder, pointed at a private copy of the demo installation through
// ORVEX_ENGINE_DIR (the program names that folder, starts itself again with the variable set
// and removes the folder when it ends). Qt runs on its offscreen platform.
#include "tests/support/engine_folder_main.h"
#include "tests/support/demo_folder_copy.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

bool CopyDemo(const std::string& folder) {
    return testsupport::CopyDemoInstallation(ORVEX_DEMO_DATA, folder);
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("ORVEX_ENGINE_DIR")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        return testsupport::RunWithPrivateEngineFolder(argc, argv, "desktop-engine", &CopyDemo);
    }
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "desktop-engine", &CopyDemo);
}
