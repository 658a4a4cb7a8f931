// The main of a test program whose library reads its folder from ORVEX_ENGINE_DIR when it is
// loaded: when the variable is not set yet, the program names a private folder, lets the caller
// fill it, starts itself again with the variable set and removes the folder when that run ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// `prefix` names the folder; `fill`, when given, puts the files in it (false: the run fails).
inline int RunWithPrivateEngineFolder(int argc, char** argv, const std::string& prefix,
                                      bool (*fill)(const std::string& folder) = nullptr) {
    if (!std::getenv("ORVEX_ENGINE_DIR")) {
        const char* tmp = std::getenv("ORVEX_TEST_TMP");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::filesystem::create_directories(base);
        std::string folder = base + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(folder.data())) return 2;
        std::error_code ec;
        if (fill && !fill(folder)) {
            std::filesystem::remove_all(folder, ec);
            return 2;
        }
        setenv("ORVEX_ENGINE_DIR", folder.c_str(), 1);
        const pid_t child = fork();
        if (child == 0) {
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::remove_all(folder, ec);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace testsupport
