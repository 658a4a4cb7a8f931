// The desktop's tests on the real automation library: the program links neither the engine nor
// the wrapper; it registers libOrvantis.so in its settings folder, and the wrapper loads
// liborvex.so from its own folder, pointed at a private copy of the demo installation through
// ORVEX_ENGINE_DIR (the program names that folder, starts itself again with the variable set
// and removes the folder when it ends). Qt runs on its offscreen platform.
#include "tests/support/engine_folder_main.h"
#include "tests/support/test_folder.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The demo installation, the folders its engine INI names moved to the copy.
bool CopyDemo(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(ORVEX_DEMO_DATA, ec)) {
        const fs::path relative = fs::relative(entry.path(), ORVEX_DEMO_DATA, ec);
        const fs::path target = fs::path(folder) / relative;
        if (entry.is_directory()) {
            fs::create_directories(target, ec);
        } else if (entry.path().filename() == "SPACE.INI") {
            std::string text = testsupport::ReadHostFile(entry.path().string());
            const std::string from = ORVEX_DEMO_DATA;
            for (size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + folder.size()))
                text.replace(at, from.size(), folder);
            testsupport::WriteHostFile(target.string(), text);
        } else if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) return false;
    }
    return fs::exists(fs::path(folder) / "SPACE.INI");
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
