/*
 * Opens host files without waiting, reads them whole and takes their locks within a time limit.
 * ReadRegularHostFile chains the open and the read, while ReadWholeFd and LockExclusiveUntil work
 * on a descriptor that stays the caller's to close. Failures are told through errno, so cleanup
 * has to preserve it.
 */
#include "platform/kernel/regular_file.h"

#include "platform/kernel/safe_save.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

int OpenRegularHostFile(const std::string& host, int flags, mode_t mode) {
    // Without O_NONBLOCK a pipe's open waits for its other end; O_NOCTTY keeps a terminal
    // planted at the name from becoming ours.
    int fd = open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // A pipe opened for writing with no reader, or a socket.
        if (errno == ENXIO || errno == ENODEV) errno = EACCES;
        return -1;
    }
    // The type comes from the open descriptor, not the name, so a file swapped in at the name
    // afterwards cannot change the answer.
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int e = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        // close may overwrite errno, hence the copy taken before it.
        close(fd);
        errno = e;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

bool ReadWholeFd(int fd, std::string& out, size_t maxBytes) {
    out.clear();
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (st.st_size > 0 && uint64_t(st.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    if (st.st_size > 0) out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        // out never exceeds maxBytes, so the subtraction cannot wrap. With a limit of 100000, a
        // first read of 65536 leaves 34464; a next read of 40000 fails, and out keeps the first
        // 65536 bytes.
        if (size_t(n) > maxBytes - out.size()) {
            errno = EFBIG;
            return false;
        }
        out.append(buf, size_t(n));
    }
}

bool ReadRegularHostFile(const std::string& host, std::string& out, size_t maxBytes) {
    out.clear();
    const int fd = OpenRegularHostFile(host, O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ReadWholeFd(fd, out, maxBytes);
    const int e = errno;
    close(fd);
    errno = e;
    return ok;
}

bool LockExclusiveUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return true;
        if (errno != EWOULDBLOCK) return false;
        // Checked after the attempt, so even a deadline already past gets one try.
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pause);
        // Pauses run 1, 2, 4, 8, then 16 ms, so the last one may overrun the deadline slightly.
        if (pause < std::chrono::milliseconds(16)) pause *= 2;
    }
}

std::chrono::steady_clock::time_point LockDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(SaveLockWait());
}

} // namespace platform
