/*
 * Carries out Win32-style file, mapping, directory and search calls with POSIX system calls. An
 * engine name is turned into a host path, and opens by name meet in OpenHost, which enforces share
 * modes that the host does not know. That state sits in g_nodes, keyed by device and inode and
 * guarded by g_shareMutex, and it covers this process only. Handles are entries in one table of
 * shared objects; reads and writes look the object up there, then check access and locks before
 * moving bytes. Close takes g_shareMutex itself, so code holding that mutex must release it before
 * closing a file object.
 */
#include "platform/kernel/files.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/filetime.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/owner_files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/safe_save.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// ---- Kernel object table ------------------------------------------------------------------

std::mutex g_tableMutex; // keeps a Get and its copy apart from a concurrent close
// The first call creates the table; the language runs a static's initialiser once even when
// several threads arrive together.
HandleTable<std::shared_ptr<KernelObject>>& Table() {
    // Never destroyed: the engine's own shutdown runs at unload, after function statics
    // may already be gone, and still frees its blocks, files and libraries through here.
    static auto& table = *new HandleTable<std::shared_ptr<KernelObject>>;
    return table;
}

} // namespace

// Failure is 0 here, not INVALID_HANDLE_VALUE, so OpenHost and FindFirstFileA translate it for
// their callers. A caller that passes a copy of its pointer keeps the object and can clean up when
// the table refuses it.
HANDLE AddKernelObject(std::shared_ptr<KernelObject> object) {
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HANDLE h = Table().Add(std::move(object));
    if (!h) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return h;
}

// The pointer is copied while the lock is held, so the object outlives a close by another thread.
// A null result leaves the last error alone; the callers set the code that fits them.
std::shared_ptr<KernelObject> GetKernelObject(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    std::shared_ptr<KernelObject>* p = Table().Get(handle);
    return p ? *p : nullptr;
}

bool CloseKernelObject(HANDLE handle) {
    // The entry is taken out under the lock but closed after it is released: Close makes system
    // calls and, for files, takes g_shareMutex. Because the entry is gone first, a second close of
    // the same handle ends in ERROR_INVALID_HANDLE instead of closing twice.
    std::optional<std::shared_ptr<KernelObject>> object;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        object = Table().Take(handle);
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    (*object)->Close();
    return true;
}

void CloseAllKernelObjects() {
    // The ids are gathered first because CloseKernelObject removes entries, which must not happen
    // while ForEach walks the table.
    std::vector<HANDLE> ids;
    Table().ForEach([&](uint32_t id, std::shared_ptr<KernelObject>&) { ids.push_back(id); });
    for (HANDLE h : ids)
        CloseKernelObject(h);
}

DWORD VolumeSerialOfDescriptor(int fd) {
    struct statfs fs;
    struct stat st;
    // A result of 0 means that the serial could not be read.
    if (fstatfs(fd, &fs) != 0 || fstat(fd, &st) != 0) return 0;
    // FNV-1a over the filesystem id and the device number: both stay put across runs.
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 16777619u;
        }
    };
    mix(&fs.f_fsid, sizeof fs.f_fsid);
    // Widened to a fixed 64-bit variable so that the hash covers the same number of bytes whatever
    // the size of dev_t.
    uint64_t dev = st.st_dev;
    mix(&dev, sizeof dev);
    // 0 is kept for failure, so a hash that happens to be 0 is handed out as 1.
    return h ? h : 1;
}

DWORD VolumeSerialOfHostPath(const std::string& hostPath) {
    // O_PATH asks for no read permission on the file itself and does not open a device behind the
    // name, yet the descriptor is enough for fstat and fstatfs.
    int fd = open(hostPath.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return 0;
    DWORD serial = VolumeSerialOfDescriptor(fd);
    close(fd);
    return serial;
}

namespace {

// ---- Errors -----------------------------------------------------------------------------

bool ParentIsFolder(const std::string& host) {
    // stat follows links, so a link that leads to a folder counts as a folder.
    std::string parent = std::filesystem::path(host).parent_path().string();
    struct stat st;
    return !parent.empty() && stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Windows code of a failed host call on a name.
DWORD ErrorOf(int err, const std::string& host) {
    // Windows tells a missing file from a missing folder, where POSIX has ENOENT for both. For
    // "/a/b.txt" the result is ERROR_FILE_NOT_FOUND when "/a" is a folder and ERROR_PATH_NOT_FOUND
    // when it is not. Errors without a case of their own become ERROR_ACCESS_DENIED.
    switch (err) {
    case ENOENT:
        return ParentIsFolder(host) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Returns false so that a caller can set the code and leave in one statement; as a BOOL it reads
// as FALSE.
bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

bool HasWildcard(const char* name) {
    return std::strpbrk(name, "*?") != nullptr;
}

// The host path of an engine name that the call may use; empty with last error set when
// the name is unusable.
std::string HostOf(const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    if (!*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    // Only a search takes wildcards, and FindFirstFileA splits its pattern itself without coming
    // through here.
    if (HasWildcard(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    std::string host = HostPath(name);
    if (host.empty()) SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

// The owner's write bit alone decides: 0444 is read-only, and so is 0464 although the group may
// write, while 0644 is not.
bool ReadOnlyMode(mode_t mode) {
    return !(mode & S_IWUSR);
}

// ---- Attributes kept beside the file ----------------------------------------------------

// Hidden, system and archive have no place in a POSIX file: they live in an extended
// attribute where the filesystem offers one. Without it a file reads as archived.
constexpr const char* kAttrName = "user.orvex.attributes";
// Applied both when storing and when reading, so the folder and read-only attributes come from the
// file's mode alone and cannot disagree with it.
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Reads through the descriptor when there is one, otherwise by path. One byte of the zeroed buffer
// stays unused, so the text ends in a NUL for strtoul.
DWORD StoredAttributes(const std::string& host, int fd, bool folder) {
    char buf[16] = {};
    ssize_t n = fd >= 0 ? fgetxattr(fd, kAttrName, buf, sizeof buf - 1)
                        : getxattr(host.c_str(), kAttrName, buf, sizeof buf - 1);
    // Covers an absent attribute, a filesystem without them, an empty value and one too long for
    // the buffer. A file then reads as archived, a folder as having none of the three.
    if (n <= 0) return folder ? 0 : FILE_ATTRIBUTE_ARCHIVE;
    return DWORD(std::strtoul(buf, nullptr, 10)) & kStoredAttributes;
}

// The value is kept as decimal text: hidden (0x2) with archive (0x20) is stored as "34". The
// result of the call is not looked at, so where nothing can be stored the defaults of
// StoredAttributes apply later.
void StoreAttributes(const std::string& host, int fd, DWORD attributes) {
    std::string text = std::to_string(attributes & kStoredAttributes);
    if (fd >= 0)
        fsetxattr(fd, kAttrName, text.data(), text.size(), 0);
    else
        setxattr(host.c_str(), kAttrName, text.data(), text.size(), 0);
}

// Joins the stored bits with those derived from the mode. FILE_ATTRIBUTE_NORMAL stands alone by
// Win32 rule, so it is given only when no other bit is set, as for a writable file whose stored
// value is 0.
DWORD AttributesOf(const struct stat& st, const std::string& host, int fd) {
    bool folder = S_ISDIR(st.st_mode);
    DWORD a = StoredAttributes(host, fd, folder);
    if (folder) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (ReadOnlyMode(st.st_mode)) a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// ---- Share modes and locks --------------------------------------------------------------

struct NodeKey {
    // Inode numbers are unique only within one device, so both parts are needed. Keying by them
    // instead of by path makes hard links and different spellings of a name share the same state.
    dev_t dev;
    ino_t ino;
    bool operator<(const NodeKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

// One open of a file: the access it holds and, in share, what it lets other opens do. The owner
// number links it to its FileObject.
struct OpenEntry {
    uint64_t owner;
    bool read, write, del;
    DWORD share;
};

// Covers the bytes from offset up to, but not including, offset + length. Only the handle with the
// same owner number may pass or remove the lock.
struct LockRange {
    uint64_t owner;
    uint64_t offset, length;
};

// State shared by the handles on one file. Closing the last open removes the node, and MoveFileExA
// takes the presence of a node as the sign that its target is in use.
struct Node {
    std::vector<OpenEntry> opens;
    std::vector<LockRange> locks;
};

// Guards g_nodes and g_nextOwner. Opening, deleting and renaming also hold it across their host
// calls, so that the share check and the action it permits are one step for this process.
std::mutex g_shareMutex;
std::map<NodeKey, Node> g_nodes;
// Starts at 1 because 0 is the owner of a FileObject that has not been registered.
uint64_t g_nextOwner = 1;

// Opens that ask for no data access (only the file's information) never take part.
bool Conflicts(const OpenEntry& a, const OpenEntry& b) {
    // An open with no data access neither blocks others nor is blocked.
    if (!(a.read || a.write || a.del) || !(b.read || b.write || b.del)) return false;
    // The test runs both ways: what each open does must be shared by the other. If a file is open
    // for writing and shares everything, a new reader that shares only reading still conflicts,
    // because the existing writer is not allowed by the newcomer.
    return (a.read && !(b.share & FILE_SHARE_READ)) || (a.write && !(b.share & FILE_SHARE_WRITE)) ||
           (a.del && !(b.share & FILE_SHARE_DELETE)) || (b.read && !(a.share & FILE_SHARE_READ)) ||
           (b.write && !(a.share & FILE_SHARE_WRITE)) || (b.del && !(a.share & FILE_SHARE_DELETE));
}

// Whether a name may be deleted or renamed now: every handle on it must share deletion.
// The caller holds g_shareMutex.
bool DeletableLocked(const struct stat& st) {
    // No node means that no handle of this process is on the file, so nothing forbids the
    // deletion.
    auto it = g_nodes.find({st.st_dev, st.st_ino});
    if (it == g_nodes.end()) return true;
    for (const OpenEntry& e : it->second.opens)
        if (!(e.share & FILE_SHARE_DELETE)) return false;
    return true;
}

// The ranges are half-open, so touching ones do not overlap: for [0, 10) and [10, 20) the test 10
// < 10 fails. An empty range overlaps nothing.
bool Overlap(uint64_t off, uint64_t len, const LockRange& l) {
    if (len == 0 || l.length == 0) return false;
    // A sum that wraps past 64 bits is cut to UINT64_MAX; otherwise a lock reaching to the far end
    // would seem to finish near the start.
    uint64_t end = off + len < off ? UINT64_MAX : off + len;
    uint64_t lend = l.offset + l.length < l.offset ? UINT64_MAX : l.offset + l.length;
    return off < lend && l.offset < end;
}

// ---- Files ------------------------------------------------------------------------------

class FileObject : public KernelObject {
  public:
    // -1 marks a closed object; Close, the destructor and FileOf go by it.
    int fd = -1;
    NodeKey key{};
    uint64_t owner = 0;
    bool read = false, write = false;
    bool deleteOnClose = false;
    // Needed after the open for the unlink of a delete-on-close file, for attribute lookups and
    // for choosing error codes.
    std::string host;

    // Removes only this handle's open and locks, found by owner number. It also works with fd at
    // -1, where it unregisters without closing a descriptor; AdoptHostFile depends on that.
    void Close() override {
        {
            std::lock_guard<std::mutex> lock(g_shareMutex);
            auto it = g_nodes.find(key);
            if (it != g_nodes.end()) {
                auto& opens = it->second.opens;
                opens.erase(std::remove_if(opens.begin(), opens.end(),
                                           [&](const OpenEntry& e) { return e.owner == owner; }),
                            opens.end());
                auto& locks = it->second.locks;
                locks.erase(std::remove_if(locks.begin(), locks.end(),
                                           [&](const LockRange& l) { return l.owner == owner; }),
                            locks.end());
                if (opens.empty()) g_nodes.erase(it);
            }
            // Done before the mutex is released, so no open through OpenHost can slip in between.
            // POSIX keeps the data until the descriptor is closed below.
            if (deleteOnClose) unlink(host.c_str());
        }
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ~FileObject() override {
        // A handle closed the usual way has already run Close and left fd at -1, so it is not
        // closed a second time here.
        if (fd >= 0) Close();
    }

    // Whether another handle's lock covers part of [offset, offset + length), where `offset()`
    // gives the offset (-1 when it cannot): asked only when another handle holds a lock on
    // the file, which saves a system call on every read and write of an unlocked file.
    template <class Offset> bool LockedByOthers(Offset offset, uint64_t length) const {
        std::lock_guard<std::mutex> lock(g_shareMutex);
        auto it = g_nodes.find(key);
        if (it == g_nodes.end()) return false;
        // -2 means not asked yet and -1 means the offset cannot be told, so offset() runs at most
        // once however many locks are listed.
        int64_t at = -2;
        for (const LockRange& l : it->second.locks) {
            // A handle's own locks do not hinder it.
            if (l.owner == owner) continue;
            if (at == -2) at = offset();
            // With an unknown position the bytes cannot be compared, so the answer is "locked";
            // StartTransfer tells the two cases apart by the position it captured.
            if (at < 0 || Overlap(uint64_t(at), length, l)) return true;
        }
        return false;
    }
};

std::shared_ptr<FileObject> FileOf(HANDLE h) {
    auto f = GetKernelObjectAs<FileObject>(h);
    // Covers a handle that does not yield a FileObject and an object already closed by another
    // thread after the lookup.
    if (!f || f->fd < 0) SetLastError(ERROR_INVALID_HANDLE);
    return f && f->fd >= 0 ? f : nullptr;
}

// The common form into which _lopen, _lcreat, CreateFileA, CreateOwnerOnlyFile and CopyHost put
// their arguments for OpenHost. With the defaults it is an open of an existing file that asks for
// no access and shares nothing.
struct OpenRequest {
    bool read = false, write = false, del = false;
    DWORD share = 0;
    DWORD disposition = OPEN_EXISTING;
    DWORD attributes = 0; // for a new file
    DWORD flags = 0;
    bool noFollow = false;  // a symbolic link at the name is refused, not followed
    bool ownerOnly = false; // a file written gets mode 0600
};

// Looks at the name, applies the disposition, opens, then checks the opened descriptor again
// before testing share modes and registering the open. The mutex is held from the first look to
// the registration, so two threads cannot both pass the share test for conflicting opens.
HANDLE OpenHost(const std::string& host, const OpenRequest& r) {
    std::unique_lock<std::mutex> lock(g_shareMutex);
    struct stat st;
    bool exists = (r.noFollow ? lstat(host.c_str(), &st) : stat(host.c_str(), &st)) == 0;
    // Only ENOENT leaves room for creating the file; any other failure means the name cannot be
    // judged.
    if (!exists && errno != ENOENT) {
        SetLastError(ErrorOf(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    if (exists && r.noFollow && S_ISLNK(st.st_mode)) {
        // For CREATE_NEW the link counts as a name already taken; otherwise it is a refusal of
        // access.
        SetLastError(r.disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    bool folder = exists && S_ISDIR(st.st_mode);
    // A pipe, a device or a socket planted at a file's name: opening or reading it could wait
    // for ever, and none is a file of ours.
    if (exists && !folder && !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    bool truncating = r.disposition == CREATE_ALWAYS || r.disposition == TRUNCATE_EXISTING;
    // Win32 gives a handle on a folder only to a caller that passes FILE_FLAG_BACKUP_SEMANTICS.
    if (folder && !(r.flags & FILE_FLAG_BACKUP_SEMANTICS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Only decides whether the disposition fits what was found. Creation happens in the open below
    // and truncation after the share test.
    switch (r.disposition) {
    case CREATE_NEW:
        if (exists) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        if (!exists) {
            SetLastError(ErrorOf(ENOENT, host));
            return INVALID_HANDLE_VALUE;
        }
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Root may write anything; the engine's read-only files must stay read-only all the same.
    if (exists && (r.write || truncating) && ReadOnlyMode(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Never waits, even when a pipe takes the name after the look above (refused below).
    int oflags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // POSIX refuses to open a folder for writing, so a folder is opened read-only whatever access
    // was asked.
    if (folder)
        oflags |= O_RDONLY | O_DIRECTORY;
    else if (r.write)
        oflags |= r.read ? O_RDWR : O_WRONLY;
    else
        oflags |= O_RDONLY;
    // O_EXCL makes the open fail if the name has appeared since the look above. So once it
    // succeeds, creating means that this call made the file, which the cleanup further down relies
    // on before it unlinks.
    bool creating = !exists;
    if (creating) oflags |= O_CREAT | O_EXCL;
    // A link put at the name between the look above and the open is refused all the same.
    if (r.noFollow) oflags |= O_NOFOLLOW;
    // The process umask still takes bits away from this. A new file with mode 0444 can be written
    // through this handle, because POSIX checks the mode only when a file is opened.
    mode_t mode = (r.attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if (r.ownerOnly) mode = (r.attributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
    int fd = open(host.c_str(), oflags, mode);
    // The caller asked for no data, only information. When read permission is lacking, an O_PATH
    // descriptor still answers fstat.
    if (fd < 0 && !r.read && !r.write && !creating && !r.noFollow)
        fd = open(host.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW reports a link as ELOOP; it gets the same codes as the link test before the
        // open.
        SetLastError(r.noFollow && errno == ELOOP
                         ? (r.disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED)
                         : ErrorOf(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    // Reads the details again from the descriptor: the type check and the share key must describe
    // the file that was really opened, not the one seen by name earlier.
    if (fstat(fd, &st) != 0) {
        // The code is worked out before close, which may change errno.
        DWORD e = ErrorOf(errno, host);
        close(fd);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    const int fileFlags = fcntl(fd, F_GETFL);
    // Refuses whatever took the name and is not the expected type, then clears O_NONBLOCK, which
    // was wanted only for the open. An O_PATH descriptor does not report that flag, so the F_SETFL
    // it would reject is not tried on it.
    if ((folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) || fileFlags < 0 ||
        ((fileFlags & O_NONBLOCK) && fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // An existing file about to be written becomes the owner's alone before any byte goes in.
    if (r.ownerOnly && r.write && !creating && fchmod(fd, 0600) != 0) {
        DWORD e = ErrorOf(errno, host);
        close(fd);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    // The number is used up even if the open is refused later; gaps do not matter, since owners
    // are only compared for equality.
    OpenEntry entry{g_nextOwner++, r.read, r.write, r.del, r.share};
    NodeKey key{st.st_dev, st.st_ino};
    // Nothing in the file's contents has changed up to here, so an open refused for sharing leaves
    // the bytes as they were.
    auto it = g_nodes.find(key);
    if (it != g_nodes.end()) {
        for (const OpenEntry& e : it->second.opens) {
            if (Conflicts(entry, e)) {
                close(fd);
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
    }
    // Truncation waits for the share test instead of using O_TRUNC in the open, which would empty
    // a file that another handle forbids writing before the refusal was known.
    if (exists && truncating && ftruncate(fd, 0) != 0) {
        DWORD e = ErrorOf(errno, host);
        close(fd);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    // A file without stored attributes already reads as archived, so only hidden or system needs
    // storing. The archive bit must then be added, because a stored value replaces that default.
    if (creating && (r.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        StoreAttributes(host, fd, r.attributes | FILE_ATTRIBUTE_ARCHIVE);
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->key = key;
    file->owner = entry.owner;
    file->read = r.read;
    file->write = r.write;
    file->deleteOnClose = (r.flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    file->host = host;
    g_nodes[key].opens.push_back(entry);
    // The mutex is not recursive, and file->Close() in the failure path below locks it again.
    lock.unlock();
    HANDLE h = AddKernelObject(file);
    if (!h) {
        // Close drops the registered open and the descriptor. A file made by this call is removed
        // too, so a failed open leaves no empty file behind.
        file->Close();
        if (creating) unlink(host.c_str());
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    // Win32 reports success together with ERROR_ALREADY_EXISTS when these two dispositions find
    // the file, which lets the caller tell "opened" from "created".
    bool found = exists && (r.disposition == CREATE_ALWAYS || r.disposition == OPEN_ALWAYS);
    SetLastError(found ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

} // namespace

// Wraps an open descriptor in a handle with read and write access and registers it without testing
// it against existing opens. Deletion is not shared, so DeleteFileA and MoveFileExA refuse the
// file while the handle is open. On failure the result is 0.
HANDLE AdoptHostFile(int fd, const std::string& host) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto file = std::make_shared<FileObject>();
    {
        std::lock_guard<std::mutex> lock(g_shareMutex);
        file->fd = fd;
        file->key = {st.st_dev, st.st_ino};
        file->owner = g_nextOwner++;
        file->read = file->write = true;
        file->host = host;
        g_nodes[file->key].opens.push_back(
            {file->owner, true, true, false, FILE_SHARE_READ | FILE_SHARE_WRITE});
    }
    HANDLE h = AddKernelObject(file);
    if (!h) {
        // Must come before Close, which closes any descriptor it finds and would take the
        // caller's.
        file->fd = -1; // the caller keeps its descriptor
        file->Close();
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return h;
}

bool ReplaceableInProcess(const std::string& host) {
    struct stat st;
    // A name that cannot be looked up counts as replaceable. lstat judges a link by itself, not by
    // its target.
    if (lstat(host.c_str(), &st) != 0) return true;
    // As on Windows: a file may be replaced while every handle on it shares deletion (the
    // engine's dictionary, kept open, is saved over so).
    std::lock_guard<std::mutex> lock(g_shareMutex);
    if (!DeletableLocked(st)) return Fail(ERROR_SHARING_VIOLATION);
    return true;
}

namespace {

HANDLE Open(const char* name, const OpenRequest& r) {
    std::string host = HostOf(name);
    if (host.empty()) return INVALID_HANDLE_VALUE;
    return OpenHost(host, r);
}

// Current position of a descriptor; -1 when it has none.
int64_t Position(int fd) {
    return int64_t(lseek(fd, 0, SEEK_CUR));
}

enum class Transfer { Failed, Nothing, Go };

Transfer Failed(DWORD code) {
    Fail(code);
    return Transfer::Failed;
}

// The checks a read or a write at the file's position makes before moving any byte: the
// handle, its access, the buffer and others' locks on the bytes. Failed has set the last
// error; Nothing is a transfer of no bytes, done at once.
Transfer StartTransfer(HANDLE h, bool writing, const void* buffer, DWORD bytes, DWORD* done,
                       std::shared_ptr<FileObject>& f) {
    // Cleared before any check, so a call that fails early reports 0 bytes moved.
    if (done) *done = 0;
    f = FileOf(h);
    if (!f) return Transfer::Failed;
    if (!(writing ? f->write : f->read)) return Failed(ERROR_ACCESS_DENIED);
    // Comes before the buffer test, so a null buffer is accepted for 0 bytes, though the handle
    // and its access must still be right.
    if (bytes == 0) return Transfer::Nothing;
    if (!buffer) return Failed(ERROR_INVALID_PARAMETER);
    int64_t pos = 0;
    const int fd = f->fd;
    // The lambda also leaves the position in pos, which tells the two refusals apart: negative
    // means the position could not be read, anything else means that another handle has locked
    // some of the bytes.
    if (f->LockedByOthers([&] { return pos = Position(fd); }, bytes))
        return Failed(pos < 0 ? ERROR_ACCESS_DENIED : ERROR_LOCK_VIOLATION);
    return Transfer::Go;
}

bool ReadHandle(HANDLE h, void* buffer, DWORD bytes, DWORD* done) {
    std::shared_ptr<FileObject> f;
    if (Transfer t = StartTransfer(h, false, buffer, bytes, done, f); t != Transfer::Go)
        return t == Transfer::Nothing;
    DWORD total = 0;
    while (total < bytes) {
        // read may return less than asked, so the loop goes on until the count is reached or the
        // file ends. Reaching the end is success with a smaller count, and 0 bytes there is how
        // CopyHost knows it is done.
        ssize_t n = read(f->fd, static_cast<char*>(buffer) + total, bytes - total);
        if (n < 0) {
            // A signal interrupted the call before any byte moved, so it is simply repeated.
            if (errno == EINTR) continue;
            if (done) *done = total;
            // EISDIR comes from a folder handle opened with FILE_FLAG_BACKUP_SEMANTICS.
            return Fail(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        }
        if (n == 0) break;
        total += DWORD(n);
    }
    if (done) *done = total;
    return true;
}

bool WriteHandle(HANDLE h, const void* buffer, DWORD bytes, DWORD* done) {
    std::shared_ptr<FileObject> f;
    if (Transfer t = StartTransfer(h, true, buffer, bytes, done, f); t != Transfer::Go)
        return t == Transfer::Nothing;
    DWORD total = 0;
    while (total < bytes) {
        ssize_t n = write(f->fd, static_cast<const char*>(buffer) + total, bytes - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes already written stay written and are counted. If 100 are asked, 60 go through
            // and the disk then fills, done is 60 and the call fails with ERROR_DISK_FULL.
            if (done) *done = total;
            return Fail(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        }
        total += DWORD(n);
    }
    if (done) *done = total;
    return true;
}

// Moves the position; the new one, or -1 with last error set.
int64_t Seek(HANDLE h, int64_t distance, DWORD method) {
    auto f = FileOf(h);
    if (!f) return -1;
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The target is computed as an absolute position here, so a negative one is recognised before
    // the descriptor is moved.
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = Position(f->fd);
        // Asking where the handle is moves nothing: one system call, not two.
        if (distance == 0 && base >= 0) return base;
    }
    if (whence == SEEK_END) {
        struct stat st;
        if (fstat(f->fd, &st) != 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        base = st.st_size;
    }
    // With a size of 100, FILE_END and a distance of -120, the target is -20 and is refused. A
    // target past the end is accepted; the file grows only when something is written there or
    // SetEndOfFile is called.
    if (base < 0 || base + distance < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    off_t r = lseek(f->fd, off_t(base + distance), SEEK_SET);
    if (r < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return int64_t(r);
}

FILETIME FromTimespec(int64_t sec, int64_t nsec) {
    return FileTimeFromUnix(sec, nsec);
}

struct Times {
    FILETIME creation, access, write;
};

// The change time stands in for the creation time unless the filesystem supplies a birth time.
// statx can succeed without one, so its mask is tested as well.
Times TimesOf(int fd, const struct stat& st) {
    Times t{FromTimespec(st.st_ctim.tv_sec, st.st_ctim.tv_nsec),
            FromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec),
            FromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        t.creation = FromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return t;
}

timespec ToTimespec(const FILETIME* ft) {
    // UTIME_OMIT tells futimens to leave that time alone. It is the result for a null pointer, for
    // all zeros and for all ones.
    timespec ts{0, UTIME_OMIT};
    if (!ft) return ts;
    if ((ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
        (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu))
        return ts;
    int64_t t = TicksFromFileTime(*ft) - kFileTimeUnixEpoch;
    // Rounds down, since tv_nsec may not be negative. One tick before 1970, t = -1, gives sec = -1
    // and (-1 + 10000000) * 100 = 999999900 ns; t = 15000000 gives 1 s and 500000000 ns.
    int64_t sec = t >= 0 ? t / 10000000LL : -((-t + 9999999LL) / 10000000LL);
    ts.tv_sec = time_t(sec);
    ts.tv_nsec = long((t - sec * 10000000LL) * 100);
    return ts;
}

// ---- Mappings ---------------------------------------------------------------------------

class MappingObject : public KernelObject {
  public:
    int fd = -1; // own descriptor (-1 for fresh memory): the file handle may close first
    uint64_t size = 0;
    bool writable = false;
    // Makes each view private, so that writes to it do not reach the file.
    bool copyOnWrite = false;
    // Runs from CloseKernelObject and again from the destructor, hence the reset to -1. Views
    // already mapped stay usable, because mmap does not need the descriptor afterwards.
    void Close() override {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ~MappingObject() override { Close(); }
};

// munmap needs a length, but UnmapViewOfFile is given only the address.
struct View {
    size_t length;
};
std::mutex g_viewMutex;
// Keyed by the address MapViewOfFile returned; an address inside a view is not found.
std::map<const void*, View> g_views;

// Windows maps file offsets in steps of 64 KiB. That is also a multiple of the usual host page
// sizes, which mmap demands of an offset.
constexpr uint64_t kAllocationGranularity = 65536;

// ---- Searches ---------------------------------------------------------------------------

class SearchObject : public KernelObject {
  public:
    // The full result, gathered by FindFirstFileA; files created or deleted afterwards do not
    // change a running search.
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
    // Makes CloseHandle refuse a search handle, which FindClose closes instead.
    bool ClosedByCloseHandle() const override { return false; }
};

unsigned char Fold(char c) {
    // The cast matters where char is signed: accented Windows-1252 letters would otherwise arrive
    // as negative values.
    return Cp1252Upper((unsigned char)c);
}

bool Glob(const char* p, const char* n) {
    // Iterative matching with one back-track point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    // '?' takes exactly one character and '*' any run, even an empty one. On a mismatch the last
    // '*' swallows one more character and matching resumes behind it. With "*ab" and "aab", 'b'
    // fails on the second 'a', so the '*' takes the first 'a' and "ab" matches the rest.
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (*p == '*')
        ++p;
    return *p == 0;
}

void FillFindData(WIN32_FIND_DATAA& d, const std::string& name, const struct stat& st,
                  const std::string& host) {
    // Zeroing also supplies the NUL after the name copied below. The name must therefore be
    // shorter than MAX_PATH, which FindFirstFileA checks.
    std::memset(&d, 0, sizeof d);
    d.dwFileAttributes = AttributesOf(st, host, -1);
    d.ftCreationTime = FromTimespec(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    struct statx sx;
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        d.ftCreationTime = FromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    d.ftLastAccessTime = FromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    d.ftLastWriteTime = FromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    d.nFileSizeHigh = DWORD(size >> 32);
    d.nFileSizeLow = DWORD(size);
    std::memcpy(d.cFileName, name.data(), name.size());
}

} // namespace

bool WildcardMatch(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    std::string p = pattern;
    bool hasDot = std::strchr(name, '.') != nullptr;
    // By DOS habit "*.*" means every name, even one without a dot.
    if (p == "*.*" || p == "*") return true;
    // A trailing ".*" may also match no extension at all: "read*.*" fails on "readme" as written,
    // so it is tried again as "read*". Names that contain a dot get no second try.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0) {
        // "name.*" also takes "name" itself.
        if (Glob(p.c_str(), name)) return true;
        return !hasDot && Glob(p.substr(0, p.size() - 2).c_str(), name);
    }
    // A trailing dot asks for names without an extension: "*." becomes "*" and takes "makefile"
    // but not "a.txt".
    if (!p.empty() && p.back() == '.') {
        while (!p.empty() && p.back() == '.')
            p.pop_back();
        return !hasDot && Glob(p.c_str(), name);
    }
    return Glob(p.c_str(), name);
}

} // namespace platform

using namespace platform;

// ---- The old handle calls ---------------------------------------------------------------

HFILE _lopen(const char* path, int mode) {
    OpenRequest r;
    // The low two bits hold the access and the bits under 0x70 the sharing.
    int access = mode & 3;
    if (access == 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    r.read = access == OF_READ || access == OF_READWRITE;
    r.write = access == OF_WRITE || access == OF_READWRITE;
    // The old modes say what others are denied, while share says what they are allowed, so denying
    // writers leaves readers. Deletion is not shared in any mode, so the file cannot be deleted or
    // renamed while open.
    switch (mode & 0x70) {
    case OF_SHARE_EXCLUSIVE:
        r.share = 0;
        break;
    case OF_SHARE_DENY_WRITE:
        r.share = FILE_SHARE_READ;
        break;
    case OF_SHARE_DENY_READ:
        r.share = FILE_SHARE_WRITE;
        break;
    default: // compatibility mode and deny-none both let everybody in
        r.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    }
    r.disposition = OPEN_EXISTING;
    HANDLE h = Open(path, r);
    return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : HFILE(h);
}

HFILE _lcreat(const char* path, int attributes) {
    OpenRequest r;
    r.read = r.write = true;
    r.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    r.disposition = CREATE_ALWAYS;
    // These count only if the file is new. A file created read-only can still be written through
    // the handle returned here.
    r.attributes = DWORD(attributes) &
                   (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    HANDLE h = Open(path, r);
    return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : HFILE(h);
}

namespace {

// _lread and _lwrite: the bytes moved by `transfer(handle, &done)`, or HFILE_ERROR.
template <class Op> UINT LTransfer(HFILE file, Op transfer) {
    DWORD done = 0;
    // Handles from these calls are positive, and HFILE_ERROR is negative. When the transfer fails
    // it has set the last error itself, and the partial count is dropped in favour of HFILE_ERROR.
    if (file <= 0 || !transfer(HANDLE(file), &done)) {
        if (file <= 0) SetLastError(ERROR_INVALID_HANDLE);
        return UINT(HFILE_ERROR);
    }
    return done;
}

} // namespace

UINT _lread(HFILE file, void* buffer, UINT bytes) {
    return LTransfer(file,
                     [&](HANDLE h, DWORD* done) { return ReadHandle(h, buffer, bytes, done); });
}

UINT _lwrite(HFILE file, const char* buffer, UINT bytes) {
    return LTransfer(file,
                     [&](HANDLE h, DWORD* done) { return WriteHandle(h, buffer, bytes, done); });
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (file <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    // The old origin values 0, 1 and 2 are the same as FILE_BEGIN, FILE_CURRENT and FILE_END, so
    // they pass through unchanged.
    int64_t pos = Seek(HANDLE(file), offset, DWORD(origin));
    if (pos < 0) return HFILE_ERROR;
    if (pos > INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    return LONG(pos);
}

HFILE _lclose(HFILE file) {
    // FileOf limits this to file handles; a mapping or a search is refused instead of closed.
    if (file <= 0 || !FileOf(HANDLE(file))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    return CloseKernelObject(HANDLE(file)) ? 0 : HFILE_ERROR;
}

// ---- Handles ----------------------------------------------------------------------------

namespace {

// What a caller's access, share and disposition ask of an open.
OpenRequest RequestOf(DWORD access, DWORD share, DWORD disposition) {
    OpenRequest r;
    // GENERIC_ALL sets all three kinds of access. If none of the listed bits is present, the open
    // is for information only and takes no part in share checks.
    r.read = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    r.write = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    r.del = (access & (DELETE | GENERIC_ALL)) != 0;
    r.share = share & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    r.disposition = disposition;
    return r;
}

HANDLE OpenAsked(const char* name, const OpenRequest& r) {
    // Truncating needs write access under Win32, so this is refused before the name is looked at.
    if (r.disposition == TRUNCATE_EXISTING && !r.write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return Open(name, r);
}

} // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* /*security*/,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    OpenRequest r = RequestOf(access, share, disposition);
    // The argument carries two things: attributes such as FILE_ATTRIBUTE_HIDDEN (0x2) in the low
    // half and flags such as FILE_FLAG_DELETE_ON_CLOSE (0x04000000) in the high half.
    r.attributes = flagsAndAttributes & 0xFFFF;
    r.flags = flagsAndAttributes & 0xFFFF0000u;
    return OpenAsked(name, r);
}

HANDLE platform::CreateOwnerOnlyFile(const char* name, DWORD access, DWORD share,
                                     DWORD disposition) {
    // Attributes and flags stay 0, so this cannot open a folder. An existing file has its mode
    // narrowed only when write access is asked.
    OpenRequest r = RequestOf(access, share, disposition);
    r.noFollow = true;
    r.ownerOnly = true;
    return OpenAsked(name, r);
}

BOOL platform::SetUsualFileMode(const char* name) {
    if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
    const std::string host = HostPath(name);
    // The mode is changed through the descriptor, so it applies to the file that was opened even
    // if the name changes hands meanwhile.
    const int fd = OpenRegularHostFile(host, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return Fail(ERROR_ACCESS_DENIED);
    // The mode an ordinary new file would get: a umask of 022 gives 0644.
    const int done = fchmod(fd, 0666 & ~ProcessUmask());
    close(fd);
    return done == 0 ? TRUE : Fail(ERROR_ACCESS_DENIED);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytes, DWORD* done, void* overlapped) {
    if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
    return ReadHandle(file, buffer, bytes, done);
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* done, void* overlapped) {
    if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
    return WriteHandle(file, buffer, bytes, done);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    // With a high part the two halves form one signed 64-bit number, the low half taken as
    // unsigned: high -1 and low 0xFFFFFFF0 give -16. Without it the 32-bit distance keeps its own
    // sign.
    int64_t d = distanceHigh
                    ? int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance))
                    : int64_t(distance);
    int64_t pos = Seek(file, d, method);
    if (pos < 0) return INVALID_SET_FILE_POINTER;
    // Without a high part the largest position that can be returned is 0xFFFFFFFE, as 0xFFFFFFFF
    // is the failure value.
    if (!distanceHigh && pos > int64_t(UINT32_MAX) - 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = LONG(uint64_t(pos) >> 32);
    SetLastError(ERROR_SUCCESS); // a low part of 0xFFFFFFFF is told apart by last error 0
    return DWORD(uint64_t(pos));
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    auto f = FileOf(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        // When f is null, FileOf has already set the error.
        if (f) SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    if (sizeHigh) *sizeHigh = DWORD(size >> 32);
    // A low half of 0xFFFFFFFF looks the same as INVALID_FILE_SIZE; a last error of 0 marks it as
    // a real size.
    SetLastError(ERROR_SUCCESS);
    return DWORD(size);
}

BOOL SetEndOfFile(HANDLE file) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!f->write) return Fail(ERROR_ACCESS_DENIED);
    // Cuts or extends the file to the current position; bytes added by extending read as zeros,
    // and the position itself does not move.
    int64_t pos = Position(f->fd);
    if (pos < 0 || ftruncate(f->fd, off_t(pos)) != 0) return Fail(ErrorOf(errno, f->host));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!f->write) return Fail(ERROR_ACCESS_DENIED);
    // EINVAL means the descriptor does not support syncing, which is treated as having nothing to
    // flush.
    if (fsync(f->fd) != 0 && errno != EINVAL) return Fail(ERROR_WRITE_FAULT);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    auto o = GetKernelObject(object);
    // Object kinds with a close call of their own say so through ClosedByCloseHandle and are
    // refused here.
    if (!o || !o->ClosedByCloseHandle()) return Fail(ERROR_INVALID_HANDLE);
    return CloseKernelObject(object);
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
    Times t = TimesOf(f->fd, st);
    if (creation) *creation = t.creation;
    if (lastAccess) *lastAccess = t.access;
    if (lastWrite) *lastWrite = t.write;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creation*/, const FILETIME* lastAccess,
                 const FILETIME* lastWrite) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!f->write) return Fail(ERROR_ACCESS_DENIED);
    timespec ts[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    // Neither time is to change, so the host call is skipped.
    if (ts[0].tv_nsec == UTIME_OMIT && ts[1].tv_nsec == UTIME_OMIT) return TRUE;
    if (futimens(f->fd, ts) != 0) return Fail(ErrorOf(errno, f->host));
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
    Times t = TimesOf(f->fd, st);
    std::memset(info, 0, sizeof *info);
    // Looked up by path because fgetxattr rejects an O_PATH descriptor, which OpenHost may have
    // used for an information-only open.
    info->dwFileAttributes = AttributesOf(st, f->host, -1);
    info->ftCreationTime = t.creation;
    info->ftLastAccessTime = t.access;
    info->ftLastWriteTime = t.write;
    info->dwVolumeSerialNumber = VolumeSerialOfDescriptor(f->fd);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    info->nFileSizeHigh = DWORD(size >> 32);
    info->nFileSizeLow = DWORD(size);
    info->nNumberOfLinks = DWORD(st.st_nlink);
    // Together with the volume serial number this lets a caller see whether two handles are on the
    // same file.
    info->nFileIndexHigh = DWORD(uint64_t(st.st_ino) >> 32);
    info->nFileIndexLow = DWORD(uint64_t(st.st_ino));
    return TRUE;
}

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    // The lock exists only in g_nodes, not in the host's lock table; StartTransfer enforces it on
    // reads and writes.
    LockRange range{f->owner, (uint64_t(offsetHigh) << 32) | offsetLow,
                    (uint64_t(bytesHigh) << 32) | bytesLow};
    std::lock_guard<std::mutex> lock(g_shareMutex);
    Node& node = g_nodes[f->key];
    // Overlap with any listed lock is refused, including one that this same handle holds.
    for (const LockRange& l : node.locks)
        if (Overlap(range.offset, range.length, l)) return Fail(ERROR_LOCK_VIOLATION);
    node.locks.push_back(range);
    return TRUE;
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
    uint64_t length = (uint64_t(bytesHigh) << 32) | bytesLow;
    std::lock_guard<std::mutex> lock(g_shareMutex);
    auto it = g_nodes.find(f->key);
    if (it != g_nodes.end()) {
        auto& locks = it->second.locks;
        for (auto l = locks.begin(); l != locks.end(); ++l) {
            // The range must be exactly one that this handle locked: a lock of 100 bytes at 0
            // cannot be released as 50 bytes at 0. One matching entry is removed per call.
            if (l->owner == f->owner && l->offset == offset && l->length == length) {
                locks.erase(l);
                return TRUE;
            }
        }
    }
    return Fail(ERROR_NOT_LOCKED);
}

HANDLE CreateFileMappingA(HANDLE file, void* /*security*/, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, const char* /*name*/) {
    // The page protection is in the low byte; the higher bits are not looked at.
    DWORD page = protect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    uint64_t maximum = (uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
    auto m = std::make_shared<MappingObject>();
    m->writable = page == PAGE_READWRITE;
    m->copyOnWrite = page == PAGE_WRITECOPY;
    if (file == INVALID_HANDLE_VALUE) {
        // Fresh zeroed memory of the size asked.
        if (maximum == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        m->size = maximum;
    } else {
        auto f = FileOf(file);
        if (!f) return 0;
        // Any mapping of a file needs read access. A writable one needs write access as well,
        // because mmap demands it for a shared writable view.
        if (!f->read || (m->writable && !f->write)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        struct stat st;
        if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        uint64_t size = uint64_t(st.st_size);
        // With no maximum the file's size is used, and a mapping of 0 bytes cannot exist.
        if (maximum == 0 && size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return 0;
        }
        if (maximum > size) {
            // Windows grows the file to the mapping's size; only a writable mapping may.
            if (!m->writable) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return 0;
            }
            if (ftruncate(f->fd, off_t(maximum)) != 0) {
                SetLastError(ErrorOf(errno, f->host));
                return 0;
            }
            size = maximum;
        }
        // A maximum below the file size maps only the start: for a file of 1000 bytes, 400 gives
        // 400 and 0 gives 1000.
        m->size = maximum ? maximum : size;
        m->fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
        if (m->fd < 0) {
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return 0;
        }
    }
    // If the table is full, the last reference to m goes at return and its destructor closes the
    // duplicated descriptor.
    HANDLE h = AddKernelObject(m);
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    auto m = GetKernelObjectAs<MappingObject>(mapping);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is tested first so that the subtraction cannot wrap. With a size of 100000 and an
    // offset of 65536, at most 34464 bytes may be asked.
    if (offset > m->size || (bytes && bytes > m->size - offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = bytes ? bytes : size_t(m->size - offset);
    // Reached when no length was asked and the offset is exactly at the end.
    if (length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool wantWrite = (access & FILE_MAP_WRITE) != 0 || access == FILE_MAP_ALL_ACCESS;
    // A request for both write and copy counts as write.
    bool copy = (access & FILE_MAP_COPY) != 0 && !wantWrite;
    if (wantWrite && !m->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A copy view may be written too, but MAP_PRIVATE keeps the changes in this process's memory.
    // That is why it does not need a writable mapping.
    int prot = PROT_READ | ((wantWrite || copy) ? PROT_WRITE : 0);
    int flags = copy || m->copyOnWrite ? MAP_PRIVATE : MAP_SHARED;
    void* p;
    if (m->fd < 0)
        p = mmap(nullptr, length, prot, flags | MAP_ANONYMOUS, -1, 0);
    else
        p = mmap(nullptr, length, prot, flags, m->fd, off_t(offset));
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_viewMutex);
    g_views[p] = View{length};
    return p;
}

BOOL UnmapViewOfFile(const void* address) {
    size_t length;
    {
        std::lock_guard<std::mutex> lock(g_viewMutex);
        auto it = g_views.find(address);
        if (it == g_views.end()) return Fail(ERROR_INVALID_ADDRESS);
        length = it->second.length;
        // The entry must go before the memory does. After munmap another thread's mmap may receive
        // the same address and register it, and a later erase would drop that new view.
        g_views.erase(it);
    }
    munmap(const_cast<void*>(address), length);
    return TRUE;
}

// ---- Names ------------------------------------------------------------------------------

DWORD GetFileAttributesA(const char* name) {
    std::string host = HostOf(name);
    if (host.empty()) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows a link, so the attributes are those of its target.
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(ErrorOf(errno, host));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, host, -1);
}

BOOL SetFileAttributesA(const char* name, DWORD attributes) {
    std::string host = HostOf(name);
    if (host.empty()) return FALSE;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, while removing it gives back only the
    // owner's: 0664 becomes 0444 and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0)
        return Fail(ErrorOf(errno, host));
    DWORD current = StoredAttributes(host, -1, S_ISDIR(st.st_mode));
    // Written only on a difference. FILE_ATTRIBUTE_NORMAL contains none of the stored bits, so
    // setting it alone clears hidden, system and archive.
    if ((current & kStoredAttributes) != (attributes & kStoredAttributes))
        StoreAttributes(host, -1, attributes);
    return TRUE;
}

BOOL DeleteFileA(const char* name) {
    std::string host = HostOf(name);
    if (host.empty()) return FALSE;
    // Held until the unlink, so no open in this process can begin between the share check and the
    // deletion.
    std::lock_guard<std::mutex> lock(g_shareMutex);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // POSIX lets a read-only file be unlinked if the folder is writable, so the Windows refusal
    // has to be made here. For a link only the link itself is removed, so this test does not apply
    // to it.
    if (!S_ISLNK(st.st_mode) && ReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!DeletableLocked(st)) return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(host.c_str()) != 0) return Fail(ErrorOf(errno, host));
    return TRUE;
}

namespace {

// Copies the contents, last-write time and read-only attribute of one host file to another,
// through the share modes as Windows does (the source shared for reading, the target not).
bool CopyHost(const std::string& from, const std::string& to, bool failIfExists) {
    OpenRequest src;
    src.read = true;
    src.share = FILE_SHARE_READ;
    src.disposition = OPEN_EXISTING;
    HANDLE in = OpenHost(from, src);
    if (in == INVALID_HANDLE_VALUE) return false;
    auto fin = FileOf(in);
    struct stat st;
    if (!fin || fstat(fin->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        CloseKernelObject(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    OpenRequest dst;
    dst.read = dst.write = true;
    // Sharing nothing keeps other opens off the half-written target. Copying a file onto itself
    // with replacement is refused in OpenHost as a sharing violation, before truncation, because
    // the source shares only reading.
    dst.share = 0;
    dst.disposition = failIfExists ? CREATE_NEW : CREATE_ALWAYS;
    HANDLE out = OpenHost(to, dst);
    if (out == INVALID_HANDLE_VALUE) {
        // Saved before closing the source, which may set a last error of its own.
        DWORD e = GetLastError();
        CloseKernelObject(in);
        return Fail(e);
    }
    auto fout = FileOf(out);
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    DWORD e = 0;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadHandle(in, buffer.data(), DWORD(buffer.size()), &got)) {
            ok = false;
            e = GetLastError();
            break;
        }
        if (got == 0) break;
        if (!WriteHandle(out, buffer.data(), got, &put) || put != got) {
            ok = false;
            e = GetLastError();
            break;
        }
    }
    if (ok) {
        // The times are set after the last write, since a write would move the modification time
        // on. The read-only mode does not affect the descriptor that is already open.
        timespec ts[2] = {st.st_atim, st.st_mtim};
        futimens(fout->fd, ts);
        if (ReadOnlyMode(st.st_mode)) fchmod(fout->fd, (st.st_mode & 0777) & ~mode_t(0222));
    }
    CloseKernelObject(in);
    CloseKernelObject(out);
    if (!ok) {
        // A copy that broke off is removed, so that it cannot be taken for a complete file.
        unlink(to.c_str());
        return Fail(e);
    }
    return true;
}

} // namespace

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
    std::string src = HostOf(from);
    if (src.empty()) return FALSE;
    if (!to) return Fail(ERROR_INVALID_PARAMETER);
    std::string dst = HostOf(to);
    if (dst.empty()) return FALSE;
    // Held across the checks and the rename so that they act as one step towards other opens in
    // this process.
    std::unique_lock<std::mutex> lock(g_shareMutex);
    struct stat ss, ds;
    if (lstat(src.c_str(), &ss) != 0) return Fail(ErrorOf(errno, src));
    if (!DeletableLocked(ss)) return Fail(ERROR_SHARING_VIOLATION);
    bool dstExists = lstat(dst.c_str(), &ds) == 0;
    if (dstExists && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
        // The same file under another letter case: rename to the case given.
        std::string last = to;
        // dst has resolved to the file already there, so renaming to it would change nothing. The
        // last part of the name as given supplies the new spelling: moving "readme.txt" to
        // "README.TXT" keeps the folder and takes "README.TXT".
        size_t cut = last.find_last_of("\\/");
        std::string given = HostName(cut == std::string::npos ? last : last.substr(cut + 1));
        dst = (std::filesystem::path(dst).parent_path() / given).string();
        dstExists = false;
    }
    if (dstExists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        // rename would replace a read-only file without complaint, so the Windows rule is applied
        // first.
        if (S_ISDIR(ds.st_mode) || ReadOnlyMode(ds.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // Any open handle on the target blocks the move, even one that shares deletion;
        // ReplaceableInProcess is less strict.
        if (g_nodes.count({ds.st_dev, ds.st_ino})) return Fail(ERROR_SHARING_VIOLATION);
    }
    if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
    int err = errno;
    // Only a move between filesystems goes on to the copy below; a folder cannot take that way.
    if (err != EXDEV) return Fail(ErrorOf(err, dst));
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(ss.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
    // CopyHost opens both files through OpenHost, which locks this same mutex and would deadlock
    // here.
    lock.unlock();
    if (!CopyHost(src, dst, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    lock.lock();
    // The copy is in place; the source goes even when it was read-only, as a move would.
    if (unlink(src.c_str()) != 0) return Fail(ErrorOf(errno, src));
    return TRUE;
}

BOOL MoveFileA(const char* from, const char* to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
    std::string src = HostOf(from);
    if (src.empty()) return FALSE;
    std::string dst = HostOf(to);
    if (dst.empty()) return FALSE;
    struct stat ds;
    if (!failIfExists && stat(dst.c_str(), &ds) == 0 && ReadOnlyMode(ds.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    return CopyHost(src, dst, failIfExists);
}

BOOL CreateDirectoryA(const char* name, void* /*security*/) {
    std::string host = HostOf(name);
    if (host.empty()) return FALSE;
    // Two codes differ from ErrorOf: an existing name is ERROR_ALREADY_EXISTS for this call, and
    // ENOENT can only mean that a folder above is missing.
    if (mkdir(host.c_str(), 0777) != 0)
        return Fail(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : ErrorOf(errno, host));
    return TRUE;
}

BOOL RemoveDirectoryA(const char* name) {
    std::string host = HostOf(name);
    if (host.empty()) return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    // lstat does not follow links, so a link to a folder is refused as not being a folder. A
    // folder that still has entries fails in rmdir with ERROR_DIR_NOT_EMPTY.
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    if (rmdir(host.c_str()) != 0) return Fail(ErrorOf(errno, host));
    return TRUE;
}

UINT SetErrorMode(UINT mode) {
    static std::atomic<UINT> current{0};
    // Stores the new mode and returns the former one in a single atomic step; the first call
    // returns 0.
    return current.exchange(mode);
}

// ---- Searches ---------------------------------------------------------------------------

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string folder, mask;
    if (cut == std::string::npos) {
        // "C:*.txt" searches the drive's current folder, "*.txt" the current directory.
        bool drive = text.size() >= 2 && text[1] == ':';
        folder = drive ? text.substr(0, 2) : ".";
        mask = drive ? text.substr(2) : text;
    } else {
        // The separator stays with the folder: "C:\*" must search the root "C:\", whereas "C:"
        // alone would mean the drive's current folder.
        folder = text.substr(0, cut + 1);
        mask = text.substr(cut + 1);
    }
    // Wildcards are allowed only in the last part of the pattern.
    if (HasWildcard(folder.c_str())) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    std::string host = HostPath(folder);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A pattern that ends in a separator names a folder but nothing in it to look for.
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(host.c_str());
    if (!dir) {
        SetLastError(ErrorOf(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<SearchObject>();
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        std::string name = EngineName(e->d_name);
        // The mask is matched against the engine's form of the name, while the path below uses the
        // host's form. A name of MAX_PATH characters or more would not fit cFileName with its NUL.
        if (name.size() >= size_t(MAX_PATH) || !WildcardMatch(mask.c_str(), name.c_str())) continue;
        std::string path = host + (host.back() == '/' ? "" : "/") + e->d_name;
        struct stat es;
        // stat fails on a link whose target is gone, and lstat then describes the link itself. If
        // both fail, as when the entry was deleted meanwhile, it is left out.
        if (stat(path.c_str(), &es) != 0 && lstat(path.c_str(), &es) != 0) continue;
        search->entries.emplace_back();
        FillFindData(search->entries.back(), name, es, path);
    }
    closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order, so entries are sorted by name without regard to case. The strcmp
    // tie-break gives names that differ only in case, such as "A.TXT" and "a.txt", a fixed order.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  int c = Cp1252CompareNoCase(a.cFileName, b.cFileName);
                  return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *data = search->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA goes on from the second.
    search->next = 1;
    HANDLE h = AddKernelObject(search);
    // The table reports failure as 0, but a search must report INVALID_HANDLE_VALUE.
    if (!h) return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
    auto s = GetKernelObjectAs<SearchObject>(search);
    if (!s) return Fail(ERROR_INVALID_HANDLE);
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    // next stays at the end, so further calls give the same answer until FindClose.
    if (s->next >= s->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *data = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    // The type check keeps a file or mapping handle from being closed through this call.
    if (!GetKernelObjectAs<SearchObject>(search)) return Fail(ERROR_INVALID_HANDLE);
    return CloseKernelObject(search);
}
