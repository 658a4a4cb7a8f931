// The wizard through the real engine: the program links neither the engine nor the wrapper; it
// registers libOrvantis.so, whose engine runs on a private copy of the demo installation (the
// program names that folder, starts itself again with ORVEX_ENGINE_DIR set and removes the
// folder when it ends). Built with PENDIX_WITHOUT_QT_APPLICATION, the program makes no Qt
// application at all, as a client without a user interface would.
#include "tests/support/demo_folder_copy.h"
#include "tests/support/engine_folder_main.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

bool CopyDemo(const std::string& folder) {
    return testsupport::CopyDemoInstallation(ORVEX_DEMO_DATA, folder);
}

} // namespace

int main(int argc, char** argv) {
#ifndef PENDIX_WITHOUT_QT_APPLICATION
    if (std::getenv("ORVEX_ENGINE_DIR")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        return testsupport::RunWithPrivateEngineFolder(argc, argv, "pendix-engine", &CopyDemo);
    }
#endif
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "pendix-engine", &CopyDemo);
}
