// Calls that could wait for ever (an open of a planted pipe, a lock another process keeps),
// run where a hang fails the test instead of hanging the test program: in a child process
// killed at a deadline. And a lock holder that stops itself, as a stopped program would.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

namespace testsupport {

constexpr int kHung = -1;  // the child was killed at the deadline
constexpr int kDied = -2;  // the child ended by another signal
constexpr uid_t kSameUser = uid_t(-1);

// Runs `call` in a child process and gives its answer (0..255), kHung when it had not ended
// after `seconds`. asUser: the child first becomes that user (and group), to read as another
// user would; the superuser reads everything.
inline int RunInChild(const std::function<int()>& call, unsigned seconds = 20,
                      uid_t asUser = kSameUser, gid_t asGroup = gid_t(-1)) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        if (asUser != kSameUser) {
            if (::setgroups(0, nullptr) != 0) ::_exit(249);
            if (asGroup != gid_t(-1) && ::setresgid(asGroup, asGroup, asGroup) != 0) ::_exit(250);
            if (::setresuid(asUser, asUser, asUser) != 0) ::_exit(251);
        }
        const int answer = call();
        std::fflush(nullptr);
        ::_exit(answer & 255);
    }
    if (child < 0) return kDied;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return kDied;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? kHung : kDied;
}

// A process that takes the exclusive flock of a file and stops itself, holding it: the lock of
// a program stopped in a debugger or by ^Z. Killed at the end.
class StoppedLockHolder {
  public:
    explicit StoppedLockHolder(const std::string& path) {
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            ::raise(SIGSTOP);
            ::pause();
            ::_exit(0);
        }
        int status = 0;
        stopped_ = pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;
    // Whether the holder has the lock and is stopped.
    bool Holding() const { return stopped_; }

  private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

// For a program that cannot fork (a Qt program): should the test still run after `seconds`, a
// thread opens the other end of each named pipe given, so that a read waiting on one ends, and
// Fired() tells the test it waited.
class PipeWatchdog {
  public:
    PipeWatchdog(std::vector<std::string> pipes, unsigned seconds = 10)
        : pipes_(std::move(pipes)), thread_([this, seconds] { Watch(seconds); }) {}
    ~PipeWatchdog() { Stop(); }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;
    void Stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool Fired() const { return fired_; }

  private:
    void Watch(unsigned seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < deadline) continue;
            fired_ = true;
            for (const std::string& p : pipes_) {
                const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        }
    }

    std::vector<std::string> pipes_;
    std::atomic<bool> done_{false}, fired_{false};
    std::thread thread_;
};

} // namespace testsupport
