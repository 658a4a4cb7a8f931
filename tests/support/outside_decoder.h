// Runs an outside image decoder (netpbm's jpegtopnm, bmptopnm, tgatoppm ...) on a file a test
// wrote, with a fixed argument list and no shell, and gives what it wrote on its standard
// output.
#pragma once

#include "tests/support/test_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

// The decoder's output, kept in the file `output`; empty when the program is missing or failed.
inline std::string DecodeWith(const char* program, const std::string& input,
                              const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = program, in = input;
    char* argv[] = {name.data(), in.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return ReadHostFile(output);
}

} // namespace testsupport
