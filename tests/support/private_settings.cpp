// CTest runs the tests of a build side by side in separate processes, all given one settings
// folder; two tests that write the same WIN.INI key or registry value would race each other.
// Every test process therefore moves to a private folder under the one it was given (child
// processes it starts inherit it) and removes it when it ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

struct PrivateSettingsFolder {
    std::string folder;

    PrivateSettingsFolder() {
        const char* given = std::getenv("ORVEX_SETTINGS_DIR");
        if (!given || !*given) return;
        folder = std::string(given) + "/process-" + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::remove_all(folder, ec); // a folder left by an earlier process of this id
        if (!std::filesystem::create_directories(folder, ec) || ec) {
            folder.clear();
            return;
        }
        setenv("ORVEX_SETTINGS_DIR", folder.c_str(), 1);
    }

    ~PrivateSettingsFolder() {
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

PrivateSettingsFolder g_privateSettings;

} // namespace
