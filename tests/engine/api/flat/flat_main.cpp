// The flat-interface tests run against liborvex.so itself, which reads its folder from
// ORVEX_ENGINE_DIR when it is loaded: the program names a private folder and starts itself
// again when the variable is not set yet, and removes the folder when it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!std::getenv("ORVEX_ENGINE_DIR")) {
        const char* tmp = std::getenv("ORVEX_TEST_TMP");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::filesystem::create_directories(base);
        std::string folder = base + "/flat-engine-XXXXXX";
        if (!mkdtemp(folder.data())) return 2;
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
