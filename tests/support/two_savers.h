// Two processes saving one file at the same time, as two programs sharing a project do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Two child processes each save their own version (save(0), save(1)) `rounds` times in a tight
// loop and read the file back (read()) after every save. Each child's exit status is checked:
// bit 1 a save failed, bit 2 a read gave neither version whole.
inline void ExpectTwoSaversNeverMix(const std::function<bool(int)>& save,
                                    const std::function<std::string()>& read,
                                    const std::string versions[2], int rounds = 100) {
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        if (children[k] == 0) {
            int bad = 0;
            for (int round = 0; round < rounds; ++round) {
                if (!save(k)) bad |= 1;
                const std::string back = read();
                if (back != versions[0] && back != versions[1]) bad |= 2;
            }
            ::_exit(bad);
        }
    }
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a save failed, 2: the file read back mixed";
    }
}

} // namespace testsupport
