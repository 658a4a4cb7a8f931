// The wrapper's tests drive Orvantis as any client does: the server registered in the test's
// own settings folder, its classes made by ProgID, and liborvex.so, which the wrapper loads
// from its folder, pointed at a private copy of the demo installation through
// ORVEX_ENGINE_DIR. The program names that folder and starts itself again when the variable
// is not set yet, and removes the folder when it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The demo installation, its INI file's folders moved to the copy.
bool CopyDemo(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ORVEX_DEMO_DATA, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = fs::path(folder) / entry.path().filename();
        if (entry.path().filename() == "SPACE.INI") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            const std::string from = ORVEX_DEMO_DATA;
            for (size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + folder.size()))
                text.replace(at, from.size(), folder);
            std::ofstream(target, std::ios::binary) << text;
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) return false;
    }
    return fs::exists(fs::path(folder) / "SPACE.INI");
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("ORVEX_ENGINE_DIR")) {
        const char* tmp = std::getenv("ORVEX_TEST_TMP");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::filesystem::create_directories(base);
        std::string folder = base + "/wrapper-engine-XXXXXX";
        if (!mkdtemp(folder.data())) return 2;
        if (!CopyDemo(folder)) return 2;
        setenv("ORVEX_ENGINE_DIR", folder.c_str(), 1);
        const pid_t child = fork();
        if (child == 0) {
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
