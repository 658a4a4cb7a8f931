// The wrapper's tests drive Orvantis as any client does: the server registered in the test's
// own settings folder, its classes made by ProgID, and liborvex.so, which the wrapper loads
// from its folder, pointed at a private copy of the demo installation through
// ORVEX_ENGINE_DIR. The program names that folder and starts itself again when the variable
// is not set yet, and removes the folder when it ends.
#include "tests/support/engine_folder_main.h"
#include "tests/support/test_folder.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The demo installation, its INI file's folders moved to the copy.
bool CopyDemo(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ORVEX_DEMO_DATA, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = fs::path(folder) / entry.path().filename();
        if (entry.path().filename() == "SPACE.INI") {
            std::string text = testsupport::ReadHostFile(entry.path().string());
            const std::string from = ORVEX_DEMO_DATA;
            for (size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + folder.size()))
                text.replace(at, from.size(), folder);
            testsupport::WriteHostFile(target.string(), text);
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) return false;
    }
    return fs::exists(fs::path(folder) / "SPACE.INI");
}

} // namespace

int main(int argc, char** argv) {
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "wrapper-engine", &CopyDemo);
}
