#include "platform/kernel/safe_save.h"

#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/path_parts.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <mutex>
#include <thread>
#include <vector>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<unsigned> g_lockWaitMs{5000};
std::atomic<bool> g_flush{true};
std::atomic<void (*)(const std::string&)> g_scratchCreated{nullptr};
std::atomic<int (*)(FlushStage, const std::string&)> g_flushFault{nullptr};

// How many ScratchSaves live on this thread.
thread_local int t_scratchSaves = 0;

// A flush of a save: fsync of `fd`, unless the tests' seam makes it fail with its error.
// 0, or the errno of the failure.
int Flush(FlushStage stage, const std::string& path, int fd) {
    if (auto* fault = g_flushFault.load())
        if (int e = fault(stage, path)) return e;
    if (!g_flush) return 0;
    return fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// Scratch names: ".<target name>.<16 hex digits>~", hidden and never matched by the
// engine's own patterns ("*.scn", "*.cat"). A long target name is shortened in the scratch
// name only, so that it stays within a file system's 255 bytes.
constexpr size_t kScratchBaseMax = 200;
constexpr size_t kScratchRandom = 16;

DWORD ErrorOfErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ScratchPrefix(const std::string& targetName) {
    return "." + targetName.substr(0, kScratchBaseMax) + ".";
}


bool RandomHex(char* out, size_t digits) {
    unsigned char bytes[kScratchRandom / 2];
    size_t need = digits / 2;
    size_t got = 0;
    while (got < need) {
        ssize_t n = getrandom(bytes + got, need - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += size_t(n);
    }
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < need; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    out[digits] = 0;
    return true;
}

bool IsScratchName(const std::string& prefix, const std::string& name) {
    if (name.size() != prefix.size() + kScratchRandom + 1 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.back() != '~')
        return false;
    for (size_t i = prefix.size(); i + 1 < name.size(); ++i)
        if (!std::strchr("0123456789abcdef", name[i]) || !name[i]) return false;
    return true;
}

// Whether the name still leads to the open file: not unlinked, nor replaced by another.
bool NameLeadsTo(int fd, const std::string& path) {
    struct stat held, now;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
           now.st_ino == held.st_ino;
}

// Scratch files that a killed save left: their creator held a lock on them while it lived,
// so one that can be locked now has nobody behind it. Only the target's own scratch names
// are looked at.
void RemoveDeadScratches(const std::string& folder, const std::string& targetName) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = ScratchPrefix(targetName);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (!IsScratchName(prefix, name)) continue;
        std::string path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NameLeadsTo(fd, path))
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

bool FlushFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = Flush(FlushStage::Folder, folder, fd) == 0;
    close(fd);
    return ok;
}

constexpr const char* kAttributesName = "user.orvex.attributes";

struct HeldLock {
    dev_t dev;
    ino_t ino;
    std::thread::id thread;
};
std::mutex g_heldMutex;
std::vector<HeldLock> g_held;

bool HeldByThisThread(const struct stat& st) {
    std::lock_guard<std::mutex> lock(g_heldMutex);
    for (const HeldLock& h : g_held)
        if (h.dev == st.st_dev && h.ino == st.st_ino && h.thread == std::this_thread::get_id())
            return true;
    return false;
}

} // namespace

void NoteUpdateLock(int fd, bool held) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> lock(g_heldMutex);
    if (held) {
        g_held.push_back({st.st_dev, st.st_ino, std::this_thread::get_id()});
        return;
    }
    for (auto it = g_held.begin(); it != g_held.end(); ++it) {
        if (it->dev == st.st_dev && it->ino == st.st_ino &&
            it->thread == std::this_thread::get_id()) {
            g_held.erase(it);
            return;
        }
    }
}
ScratchSaves::ScratchSaves() {
    ++t_scratchSaves;
}

ScratchSaves::~ScratchSaves() {
    --t_scratchSaves;
}

bool ScratchSaves::Active() {
    return t_scratchSaves > 0;
}


void SetSaveFlush(bool on) {
    g_flush = on;
}

void SetSaveLockWait(unsigned milliseconds) {
    g_lockWaitMs = milliseconds;
}

unsigned SaveLockWait() {
    return g_lockWaitMs;
}

void SetScratchCreatedHook(void (*hook)(const std::string& scratch)) {
    g_scratchCreated = hook;
}

void SetFlushFaultHook(int (*hook)(FlushStage stage, const std::string& path)) {
    g_flushFault = hook;
}

bool IsScratchOf(const std::string& target, const std::string& name) {
    return IsScratchName(ScratchPrefix(NameOf(target)), name);
}

SafeSave::~SafeSave() {
    Abandon();
}

bool SafeSave::Begin(const char* name, SaveAccess access) {
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    if (!*name) return Fail(ERROR_PATH_NOT_FOUND);
    // The engine's names live in MAX_PATH buffers: a longer one would be cut somewhere and
    // name another file.
    if (std::strlen(name) >= size_t(MAX_PATH)) return Fail(ERROR_FILENAME_EXCED_RANGE);
    if (std::strpbrk(name, "*?")) return Fail(ERROR_INVALID_NAME);
    std::string host = HostPath(name);
    if (host.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    return BeginHost(host, access);
}

bool SafeSave::BeginHost(const std::string& host, SaveAccess access, bool followLink,
                         bool lockTarget) {
    Abandon();
    expect_ = false;
    if (host.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    if (host.size() >= PATH_MAX) return Fail(ERROR_FILENAME_EXCED_RANGE);
    std::string target = host;
    struct stat st;
    if (followLink && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved)) target = resolved;
    }
    const std::string name = NameOf(target);
    if (name.empty() || name == "." || name == "..") return Fail(ERROR_ACCESS_DENIED);
    if (name.size() > NAME_MAX) return Fail(ERROR_FILENAME_EXCED_RANGE);
    const std::string folder = FolderToOpen(target);
    struct stat fst;
    if (stat(folder.c_str(), &fst) != 0) return Fail(ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(fst.st_mode)) return Fail(ERROR_PATH_NOT_FOUND);

    // The target's lock, taken on the file the name holds once we have it: another program
    // may have renamed its own save over the name while we waited.
    const auto deadline = LockDeadline();
    for (;;) {
        hasOld_ = false;
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) return Fail(ErrorOfErrno(errno));
            break; // a new file: nothing to lock, and nobody's bytes to lose
        }
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        if (S_ISLNK(st.st_mode)) break; // the link itself is replaced
        if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // The read-only attribute is kept, although the folder would let the rename through.
        if (!(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
        hasOld_ = true;
        oldUid_ = st.st_uid;
        oldGid_ = st.st_gid;
        mode_ = st.st_mode & 07777;
        if (!lockTarget) break;
        int fd = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if ((errno == ENOENT || errno == ELOOP) && std::chrono::steady_clock::now() < deadline)
                continue; // replaced meanwhile
            return Fail(ErrorOfErrno(errno));
        }
        struct stat opened;
        if (fstat(fd, &opened) == 0 && HeldByThisThread(opened)) {
            close(fd); // this thread is inside its own update of the file
            break;
        }
        if (!LockExclusiveUntil(fd, deadline)) {
            close(fd);
            return Fail(ERROR_SHARING_VIOLATION);
        }
        struct stat now;
        if (NameLeadsTo(fd, target) && fstat(fd, &now) == 0) {
            lockFd_ = fd;
            mode_ = now.st_mode & 07777;
            break;
        }
        close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return Fail(ERROR_SHARING_VIOLATION);
    }
    if (access == SaveAccess::OwnerOnly)
        mode_ = 0600;
    else if (!hasOld_)
        mode_ = 0666 & ~ProcessUmask();
    target_ = target;

    RemoveDeadScratches(folder, name);

    char random[kScratchRandom + 1];
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        if (!RandomHex(random, kScratchRandom)) {
            Unlock();
            return Fail(ERROR_ACCESS_DENIED);
        }
        std::string scratch = folder + "/" + ScratchPrefix(name) + random + "~";
        // Created new, owner-only while it is written, never through a link planted at the
        // name: O_EXCL refuses any name that exists, a link included.
        int fd = open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            DWORD e = ErrorOfErrno(errno);
            Unlock();
            return Fail(e);
        }
        if (auto hook = g_scratchCreated.load()) hook(scratch);
        // Held while we live: the next save can tell a dead scratch file from a live one. Until
        // we hold it, another program's save of a file with no lock of its own (a new one) may
        // take ours for a dead one, lock it and remove it: so the lock is waited for, and a file
        // gone from its name is given up for a new name.
        if (!LockExclusiveUntil(fd, LockDeadline())) {
            if (NameLeadsTo(fd, scratch)) unlink(scratch.c_str());
            close(fd);
            Unlock();
            return Fail(ERROR_SHARING_VIOLATION);
        }
        if (!NameLeadsTo(fd, scratch)) {
            close(fd);
            continue;
        }
        scratch_ = scratch;
        fd_ = fd;
    }
    if (fd_ < 0) {
        Unlock();
        return Fail(ERROR_FILE_EXISTS);
    }
    int handleFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    HANDLE h = handleFd >= 0 ? AdoptHostFile(handleFd, scratch_) : 0;
    if (!h) {
        if (handleFd >= 0) close(handleFd);
        DWORD e = GetLastError();
        Abandon();
        return Fail(e ? e : ERROR_TOO_MANY_OPEN_FILES);
    }
    file_ = HFILE(h);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool SafeSave::Write(const void* data, size_t bytes) {
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    const char* p = static_cast<const char*>(data);
    while (bytes) {
        ssize_t n = write(fd_, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(ErrorOfErrno(errno));
        }
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

void SafeSave::ReplaceOnly(int fd) {
    struct stat st;
    expect_ = fd >= 0 && fstat(fd, &st) == 0;
    if (!expect_) return;
    expectDev_ = st.st_dev;
    expectIno_ = st.st_ino;
}

int FlushForWriter(FlushStage stage, const std::string& path, int fd) {
    return Flush(stage, path, fd);
}

bool SafeSave::Commit() {
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    DWORD error = ERROR_SUCCESS;
    const bool flush = !ScratchSaves::Active();
    if (flush)
        if (int e = Flush(FlushStage::File, scratch_, fd_)) error = ErrorOfErrno(e);
    if (!error && hasOld_) {
        // The file stays its owner's and its group's where we may keep them; the hidden and
        // system attributes kept beside the old file go over too.
        if ((oldUid_ != geteuid() || oldGid_ != getegid()) && fchown(fd_, oldUid_, oldGid_) != 0 &&
            fchown(fd_, uid_t(-1), oldGid_) != 0)
            errno = 0; // another owner's file becomes ours, as any rewrite by us would
        char attributes[16];
        ssize_t n = getxattr(target_.c_str(), kAttributesName, attributes, sizeof attributes);
        if (n > 0) fsetxattr(fd_, kAttributesName, attributes, size_t(n), 0);
    }
    if (!error && fchmod(fd_, mode_) != 0) error = ErrorOfErrno(errno);
    if (file_ > 0) {
        _lclose(file_);
        file_ = 0;
    }
    if (!error && !ReplaceableInProcess(target_)) error = GetLastError();
    if (!error && expect_) {
        // The bytes were made from the file we locked: a file put at the name since is another
        // program's, and replacing it would lose what that program wrote.
        struct stat now;
        if (lstat(target_.c_str(), &now) != 0 || now.st_dev != expectDev_ || now.st_ino != expectIno_)
            error = ERROR_FILE_INVALID;
    }
    if (!error && rename(scratch_.c_str(), target_.c_str()) != 0) error = ErrorOfErrno(errno);
    if (error) {
        Abandon();
        return Fail(error);
    }
    scratch_.clear();
    close(fd_);
    fd_ = -1;
    // The rename is on the disk only once the folder is. Past the rename the name holds the new
    // bytes whatever the folder's flush gives: the save has happened, and says that it may not
    // have reached the disk yet.
    durable_ = flush && FlushFolder(FolderToOpen(target_));
    Unlock();
    SetLastError(durable_ || !flush ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
    return true;
}

void SafeSave::Abandon() {
    if (file_ > 0) {
        _lclose(file_);
        file_ = 0;
    }
    if (!scratch_.empty()) {
        unlink(scratch_.c_str());
        scratch_.clear();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    Unlock();
}

void SafeSave::Unlock() {
    if (lockFd_ >= 0) close(lockFd_); // closing lets the lock go
    lockFd_ = -1;
}

bool SaveWholeFile(const char* name, const void* data, size_t bytes, SaveAccess access) {
    SafeSave save;
    return save.Begin(name, access) && save.Write(data, bytes) && save.Commit();
}

bool SaveWholeHostFile(const std::string& host, const void* data, size_t bytes,
                       SaveAccess access) {
    SafeSave save;
    return save.BeginHost(host, access) && save.Write(data, bytes) && save.Commit();
}

bool SaveCopyOfFile(const char* from, const char* to, SaveAccess access) {
    if (!from || !*from) return Fail(ERROR_INVALID_PARAMETER);
    const std::string source = HostPath(from);
    int in = source.empty() ? -1 : open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return Fail(source.empty() ? ERROR_PATH_NOT_FOUND : ErrorOfErrno(errno));
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    SafeSave save;
    bool ok = save.Begin(to, access);
    char buffer[65536];
    while (ok) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = Fail(ERROR_READ_FAULT);
        if (n <= 0) break;
        ok = save.Write(buffer, size_t(n));
    }
    close(in);
    return ok && save.Commit();
}

mode_t ProcessUmask() {
    // Read without changing it: umask() would change it for every thread at once.
    FILE* status = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace platform
