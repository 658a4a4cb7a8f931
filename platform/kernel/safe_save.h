// The one way a file the system writes over is saved. The new bytes go into a scratch file
// created new beside the target (a unique random name, never through a link), are flushed
// to the disk, get the target's permissions and are renamed over the target; then the folder
// is flushed. Whatever fails up to the rename answers failure and leaves the old file and no
// scratch file; once renamed, the new file is the save's, even when the folder's flush fails. Two programs saving one file never interleave: a save holds an advisory lock on the
// target, and a second save waits for it a while, then fails with ERROR_SHARING_VIOLATION.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206; // a name longer than the platform takes

namespace platform {

enum class SaveAccess {
    Usual,     // an existing target keeps its mode; a new one gets 0666 less the umask
    OwnerOnly, // secrets and customer data: 0600 whatever the target had
};

class SafeSave {
  public:
    SafeSave() = default;
    ~SafeSave(); // an unfinished save is abandoned: the old file stays, the scratch goes
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Starts the save of an engine name. A name of MAX_PATH characters or more is refused
    // (ERROR_FILENAME_EXCED_RANGE) rather than cut; so is a folder or a read-only target
    // (ERROR_ACCESS_DENIED). FALSE with last error set; nothing is written then.
    bool Begin(const char* name, SaveAccess access = SaveAccess::Usual);
    // The same on a host path. followLink saves into the file a link at the name leads to
    // (the link stays); lockTarget false is for a caller that already holds the target's lock.
    bool BeginHost(const std::string& host, SaveAccess access = SaveAccess::Usual,
                   bool followLink = false, bool lockTarget = true);

    // The scratch file, to write into: a file handle of the platform's table (for _lwrite,
    // WriteFile) and its descriptor. Valid between Begin and Commit.
    HFILE File() const { return file_; }
    int Descriptor() const { return fd_; }
    // Writes all the bytes at the scratch file's position; FALSE with last error set.
    bool Write(const void* data, size_t bytes);

    // Flushes, sets the mode, renames over the target and flushes the folder. FALSE with last
    // error set and the old file in place when any step up to the rename fails. TRUE once the
    // name holds the new bytes; when the folder's flush then failed, with last error
    // ERROR_WRITE_FAULT (and Durable() false): the file is written and whole, but a crash of
    // the machine before its disk catches up could still bring the old one back.
    bool Commit();
    // After a successful Commit: whether the rename was flushed to the disk too.
    bool Durable() const { return durable_; }
    // Drops the scratch file; the target is left as it was.
    void Abandon();
    // For a save whose bytes were made from the file open at `fd` (read under its update lock):
    // Commit then replaces only that file. When the name leads to another file by then (another
    // program renamed its own over it), Commit fails with ERROR_FILE_INVALID and the caller reads
    // the file again. Call between Begin and Commit.
    void ReplaceOnly(int fd);

    const std::string& TargetHost() const { return target_; }

  private:
    void Unlock();

    std::string target_;
    std::string scratch_;
    HFILE file_ = 0;
    int fd_ = -1;       // the scratch file (a second descriptor of the handle's, keeps its lock)
    int lockFd_ = -1;   // the target, locked for the time of the save
    unsigned mode_ = 0; // the mode the saved file gets
    bool hasOld_ = false;
    unsigned oldUid_ = 0, oldGid_ = 0;
    bool durable_ = false;
    bool expect_ = false; // ReplaceOnly: the file the target must still be
    dev_t expectDev_ = 0;
    ino_t expectIno_ = 0;
};

// The whole of a file saved at once through SafeSave; FALSE with last error set, TRUE with
// ERROR_WRITE_FAULT when saved but not flushed (as Commit).
bool SaveWholeFile(const char* name, const void* data, size_t bytes,
                   SaveAccess access = SaveAccess::Usual);
bool SaveWholeHostFile(const std::string& host, const void* data, size_t bytes,
                       SaveAccess access = SaveAccess::Usual);

// A copy of the file `from` saved at `to` (engine names); FALSE with last error set, the old
// `to` kept.
bool SaveCopyOfFile(const char* from, const char* to, SaveAccess access = SaveAccess::Usual);

// How long a save waits for another program's save of the same file before it fails; tests
// shorten it. Milliseconds.
void SetSaveLockWait(unsigned milliseconds);
unsigned SaveLockWait();

// The update lock of a file (profile.h's FileUpdateLock) taken or given back by the current
// thread: a save of that file by the same thread then does not wait for its own lock.
void NoteUpdateLock(int fd, bool held);

// Whether saves flush to the disk (on by default). Tests that save hundreds of times to show
// that saves never interleave turn it off: what they check does not depend on it, and on a
// loaded machine each flush can take tens of milliseconds.
void SetSaveFlush(bool on);

// While one lives, the saves this thread commits are not flushed to the disk (neither the file
// nor its folder), the rest of the save unchanged: written whole under a scratch name, renamed
// over the target, never interleaved with another save of it. Only for files that are a
// program's own throwaway pictures, drawn again whenever they are wanted and gone with the
// session (a page's entry pictures, a view's image): a crash of the machine loses nothing of
// the designer's by them, while each flush may cost tens of milliseconds on a busy disk. Such a
// commit answers TRUE with ERROR_SUCCESS and Durable() false, and the flush seam below is not
// called for it (there is no flush to fail). What the user keeps never goes through one.
class ScratchSaves {
  public:
    ScratchSaves();
    ~ScratchSaves();
    ScratchSaves(const ScratchSaves&) = delete;
    ScratchSaves& operator=(const ScratchSaves&) = delete;
    // Whether one lives on the calling thread.
    static bool Active();
};

// Tests' seam: called with each scratch file's host path as soon as it is created, before the
// save holds its lock, where another program's save may be looking at the folder. nullptr
// (the default) calls nothing.
void SetScratchCreatedHook(void (*hook)(const std::string& scratch));

// Tests' seam for a failing disk: called before each flush of a save (the scratch file's
// before the rename, the folder's after it) with the path flushed; an errno it returns
// (ENOSPC, EIO) makes that flush fail with it, 0 flushes as usual. Called whether or not
// SetSaveFlush turned the flushes off. nullptr (the default) calls nothing.
enum class FlushStage { File, Folder };
void SetFlushFaultHook(int (*hook)(FlushStage stage, const std::string& path));

// A flush by a writer that puts its file in place otherwise than through SafeSave (the
// virtual printer publishes each job under a name created new): through the same seam and the
// same switch as a save's flushes, so that it fails, and tells, as theirs do. 0 or the errno.
int FlushForWriter(FlushStage stage, const std::string& path, int fd);

// Whether a host name is one of the scratch files the saves of `target` make.
bool IsScratchOf(const std::string& target, const std::string& name);

// The file layer's part: a descriptor of a new file taken into the handle table (read and
// write, shared for both), and whether the name may be replaced now, as no handle of this
// process holds the file. Both set last error on failure.
HANDLE AdoptHostFile(int fd, const std::string& host);
bool ReplaceableInProcess(const std::string& host);

// The process's umask.
mode_t ProcessUmask();

} // namespace platform
