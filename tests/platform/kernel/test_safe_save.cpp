// The one safe save: whole files or the old one, never through a link, permissions kept, names
// refused rather than cut, and two processes saving one file never interleaving.
#include "platform/kernel/safe_save.h"

#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/failing_flush.h"
#include "tests/support/test_folder.h"
#include "tests/support/two_savers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SafeSave : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("safesave");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
    }
    void TearDown() override {
        platform::SetSaveLockWait(5000);
        platform::SetSaveFlush(true);
        platform::CloseAllKernelObjects();
        platform::ResetDriveRoots();
        fs::remove_all(dir_);
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Eng(const std::string& name) { return "C:\\" + name; }
    bool Save(const std::string& name, const std::string& bytes,
              platform::SaveAccess access = platform::SaveAccess::Usual) {
        return platform::SaveWholeFile(Eng(name).c_str(), bytes.data(), bytes.size(), access);
    }
    // Every name in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static unsigned Mode(const std::string& host) {
        struct stat st {};
        return ::stat(host.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xFFFFu;
    }
    std::string dir_;
};

// A child process that holds the exclusive lock of a file until told to let it go.
class LockHolder {
  public:
    explicit LockHolder(const std::string& host) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release[1]); // or the read below would never see the end
            ::close(ready[0]);
            const int fd = ::open(host.c_str(), O_RDONLY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 0;
        held_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

TEST_F(SafeSave, ReplacesTheFileWholeAndLeavesNoScratch) {
    ASSERT_TRUE(Save("a.scn", "first"));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "first");
    ASSERT_TRUE(Save("a.scn", std::string(100000, 'x')));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), std::string(100000, 'x'));
    EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"});

    // Through the handle the engine's writers use, and an abandoned save.
    {
        platform::SafeSave save;
        ASSERT_TRUE(save.Begin(Eng("a.scn").c_str()));
        ASSERT_GT(save.File(), 0);
        EXPECT_EQ(_lwrite(save.File(), "handle", 6), 6u);
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "handle");
    {
        platform::SafeSave save;
        ASSERT_TRUE(save.Begin(Eng("a.scn").c_str()));
        EXPECT_EQ(_lwrite(save.File(), "dropped", 7), 7u);
    } // never committed
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "handle");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"});
}

TEST_F(SafeSave, PermissionsAreKeptOrFollowTheUmaskOrAreTheOwnersAlone) {
    testsupport::WriteHostFile(Host("private.scn"), "old");
    ::chmod(Host("private.scn").c_str(), 0600);
    testsupport::WriteHostFile(Host("group.scn"), "old");
    ::chmod(Host("group.scn").c_str(), 0640);
    testsupport::WriteHostFile(Host("secret.cfg"), "old");
    ::chmod(Host("secret.cfg").c_str(), 0644);
    const mode_t kept = ::umask(027);
    const bool saved = Save("private.scn", "new") && Save("group.scn", "new") &&
                       Save("fresh.scn", "new") &&
                       Save("secret.cfg", "new", platform::SaveAccess::OwnerOnly) &&
                       Save("fresh.cfg", "new", platform::SaveAccess::OwnerOnly);
    ::umask(kept);
    ASSERT_TRUE(saved);
    EXPECT_EQ(Mode(Host("private.scn")), 0600u);
    EXPECT_EQ(Mode(Host("group.scn")), 0640u);
    EXPECT_EQ(Mode(Host("fresh.scn")), 0640u); // 0666 less the umask
    EXPECT_EQ(Mode(Host("secret.cfg")), 0600u);
    EXPECT_EQ(Mode(Host("fresh.cfg")), 0600u);
}

TEST_F(SafeSave, LinksAreNeverWrittenThrough) {
    testsupport::WriteHostFile(Host("victim"), "untouched");
    // A link at the old fixed scratch name, and links at the target's scratch names that a
    // guess could reach: none is written into.
    fs::create_symlink(Host("victim"), Host("a.scn.tmp~"));
    fs::create_symlink(Host("victim"), Host(".a.scn.0000000000000000~"));
    ASSERT_TRUE(Save("a.scn", "saved"));
    EXPECT_EQ(testsupport::ReadHostFile(Host("victim")), "untouched");
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "saved");
    EXPECT_TRUE(fs::is_symlink(Host("a.scn.tmp~")));

    // A link at the target itself is replaced, not written through...
    fs::create_symlink(Host("victim"), Host("b.scn"));
    ASSERT_TRUE(Save("b.scn", "b"));
    EXPECT_FALSE(fs::is_symlink(Host("b.scn")));
    EXPECT_EQ(testsupport::ReadHostFile(Host("victim")), "untouched");
    // ...unless the caller keeps links (settings files): then the file it leads to is saved.
    fs::create_symlink(Host("victim"), Host("c.ini"));
    ASSERT_TRUE(platform::ReplaceHostFile(Host("c.ini"), "through"));
    EXPECT_TRUE(fs::is_symlink(Host("c.ini")));
    EXPECT_EQ(testsupport::ReadHostFile(Host("victim")), "through");
}

TEST_F(SafeSave, RefusedNamesWriteNothing) {
    testsupport::WriteHostFile(Host("ro.scn"), "old");
    ::chmod(Host("ro.scn").c_str(), 0444);
    fs::create_directories(Host("folder.scn"));
    // Five folders of 50 characters and a file name: 306 characters, which cut to the 259 of
    // the platform's names would name the file "a" of the last folder.
    std::string folders;
    for (int i = 0; i < 5; ++i)
        folders += std::string(50, char('p' + i)) + "\\";
    const std::string longName = folders + "abcdefghijklmnopqrstuvwxyz0123456789abcdefgh.scn";
    ASSERT_GE(Eng(longName).size(), 300u);
    std::string cutName = Eng(longName).substr(3, MAX_PATH - 1 - 3);
    std::replace(cutName.begin(), cutName.end(), '\\', '/');
    ASSERT_EQ(cutName.substr(cutName.rfind('/') + 1), "a");
    testsupport::WriteHostFile(Host(cutName), "other file");
    const struct {
        std::string name;
        DWORD error;
    } cases[] = {
        {"ro.scn", ERROR_ACCESS_DENIED},
        {"folder.scn", ERROR_ACCESS_DENIED},
        {longName, ERROR_FILENAME_EXCED_RANGE},
        {"no\\such\\folder.scn", ERROR_PATH_NOT_FOUND},
    };
    const std::vector<std::string> before = Names();
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(Save(c.name, "new")) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(testsupport::ReadHostFile(Host("ro.scn")), "old");
    EXPECT_EQ(testsupport::ReadHostFile(Host(cutName)), "other file");
    // A host name longer than a folder entry takes.
    EXPECT_FALSE(platform::SaveWholeHostFile(Host(std::string(256, 'h')), "x", 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    ::chmod(Host("ro.scn").c_str(), 0644);
}

TEST_F(SafeSave, AFailedWriteKeepsTheOldFileAndNoScratch) {
    testsupport::WriteHostFile(Host("a.scn"), "old bytes");
    // A file-size limit cuts the write as a full disk would.
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = Save("a.scn", std::string(65536, 'z'));
    const DWORD error = GetLastError();
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "old bytes");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"});
}

// A flush that fails before the rename fails the save and keeps the old file; one that fails
// after it (the folder's) cannot take the rename back: the save answers TRUE, the file holds the
// new bytes, and last error says they may not have reached the disk. The next save is as any.
TEST_F(SafeSave, AFailedFlushAnswersWhatTheFileHolds) {
    struct Case {
        const char* what;
        platform::FlushStage stage;
        int error;
        bool saved;
        DWORD lastError;
        const char* holds;
    };
    const Case cases[] = {
        {"file, disk full", platform::FlushStage::File, ENOSPC, false, ERROR_DISK_FULL, "old"},
        {"file, I/O error", platform::FlushStage::File, EIO, false, ERROR_WRITE_FAULT, "old"},
        {"folder, disk full", platform::FlushStage::Folder, ENOSPC, true, ERROR_WRITE_FAULT,
         "new"},
        {"folder, I/O error", platform::FlushStage::Folder, EIO, true, ERROR_WRITE_FAULT, "new"},
    };
    for (const Case& c : cases)
        for (bool flushing : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (flushing ? "" : ", flushes off"));
            platform::SetSaveFlush(flushing);
            testsupport::WriteHostFile(Host("a.scn"), "old");
            {
                testsupport::FailingFlush disk(c.stage, c.error);
                platform::SafeSave save;
                ASSERT_TRUE(save.Begin(Eng("a.scn").c_str()));
                ASSERT_TRUE(save.Write("new", 3));
                SetLastError(0);
                EXPECT_EQ(save.Commit(), c.saved);
                EXPECT_EQ(GetLastError(), c.lastError);
                if (c.saved) {
                    EXPECT_FALSE(save.Durable());
                }
                EXPECT_EQ(disk.Failed(), 1);
            }
            EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), c.holds);
            EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"}) << "no scratch file left";
            SetLastError(0);
            EXPECT_TRUE(Save("a.scn", "next"));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
            EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "next");
        }
}
// A throwaway picture saved while a ScratchSaves lives on the thread: whole and in place, but
// neither the file nor the folder flushed (a disk whose flushes fail does not stop it); on another
// thread meanwhile, and on this one once it is gone, every save flushes again.
TEST_F(SafeSave, ScratchSavesAreWholeButNeverFlushed) {
    for (const platform::FlushStage stage :
         {platform::FlushStage::File, platform::FlushStage::Folder}) {
        SCOPED_TRACE(stage == platform::FlushStage::File ? "file" : "folder");
        testsupport::WriteHostFile(Host("view.jpg"), "old");
        testsupport::FailingFlush disk(stage, EIO);
        {
            const platform::ScratchSaves scratch;
            {
                const platform::ScratchSaves nested;
                EXPECT_TRUE(platform::ScratchSaves::Active());
            }
            EXPECT_TRUE(platform::ScratchSaves::Active()) << "the outer one still lives";
            platform::SafeSave save;
            ASSERT_TRUE(save.Begin(Eng("view.jpg").c_str()));
            ASSERT_TRUE(save.Write("new", 3));
            SetLastError(ERROR_WRITE_FAULT);
            EXPECT_TRUE(save.Commit());
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
            EXPECT_FALSE(save.Durable()) << "nothing was flushed";
            EXPECT_EQ(disk.Failed(), 0) << "no flush was even tried";
            EXPECT_EQ(testsupport::ReadHostFile(Host("view.jpg")), "new");
            EXPECT_EQ(Names(), std::vector<std::string>{"view.jpg"}) << "no scratch file left";

            // Another thread's saves are none of this one's scratch.
            bool otherSaved = true;
            std::thread other([&] {
                EXPECT_FALSE(platform::ScratchSaves::Active());
                otherSaved = Save("project.scn", "kept");
            });
            other.join();
            EXPECT_EQ(disk.Failed(), 1);
            EXPECT_EQ(otherSaved, stage == platform::FlushStage::Folder)
                << "a failed folder flush still leaves the file saved, not durable";
        }
        EXPECT_FALSE(platform::ScratchSaves::Active());
        SetLastError(0);
        const bool saved = Save("view.jpg", "next");
        EXPECT_EQ(disk.Failed(), 2) << "flushed again once the scratch saves are over";
        EXPECT_EQ(saved, stage == platform::FlushStage::Folder);
        fs::remove(Host("project.scn"));
    }
}

TEST_F(SafeSave, ASecondSaveWaitsForTheFirstOrFailsClearly) {
    testsupport::WriteHostFile(Host("a.scn"), "old");
    {
        LockHolder other(Host("a.scn"));
        ASSERT_TRUE(other.Held());
        platform::SetSaveLockWait(50);
        SetLastError(0);
        EXPECT_FALSE(Save("a.scn", "mine"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "old");
        EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"});
    }
    EXPECT_TRUE(Save("a.scn", "mine"));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "mine");

    // A thread inside its own locked update of the file saves it without waiting for itself.
    platform::SetSaveLockWait(50);
    platform::FileUpdateLock lock(Host("a.scn"), false);
    ASSERT_TRUE(lock.Locked());
    EXPECT_TRUE(Save("a.scn", "updated"));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), "updated");
}

TEST_F(SafeSave, ScratchFilesOfKilledSavesGoWithTheNextSave) {
    testsupport::WriteHostFile(Host("a.scn"), "old");
    const std::string dead = ".a.scn.0123456789abcdef~";
    const std::string live = ".a.scn.fedcba9876543210~";
    const std::string otherTarget = ".b.scn.0123456789abcdef~";
    for (const std::string& n : {dead, live, otherTarget})
        testsupport::WriteHostFile(Host(n), "partial");
    EXPECT_TRUE(platform::IsScratchOf(Host("a.scn"), dead));
    EXPECT_FALSE(platform::IsScratchOf(Host("a.scn"), otherTarget));
    LockHolder saving(Host(live)); // a save in progress in another process
    ASSERT_TRUE(saving.Held());
    ASSERT_TRUE(Save("a.scn", "new"));
    EXPECT_FALSE(fs::exists(Host(dead)));
    EXPECT_TRUE(fs::exists(Host(live)));
    EXPECT_TRUE(fs::exists(Host(otherTarget)));
}

// Two processes saving one file as fast as they can: after every round each reads back one of
// the two contents whole.
TEST_F(SafeSave, TwoProcessesSavingOneFileNeverInterleave) {
    platform::SetSaveFlush(false); // the flushes would only make it slow
    const std::string target = Host("shared.scn");
    std::string contents[2];
    for (int k = 0; k < 2; ++k) {
        contents[k].resize(40000);
        for (size_t i = 0; i < contents[k].size(); ++i)
            contents[k][i] = char('a' + (k * 7 + i * 13) % 26);
    }
    testsupport::ExpectTwoSaversNeverMix(
        [&](int k) {
            return platform::SaveWholeHostFile(target, contents[k].data(), contents[k].size());
        },
        [&] { return testsupport::ReadHostFile(target); }, contents);
    EXPECT_EQ(Names(), std::vector<std::string>{"shared.scn"});
}

// Another program's save of the same file, run in the moment between the creation of our
// scratch file and our lock on it: its clean-up of dead scratch files must not take ours for
// one. A new file is the case that matters: there is no target yet whose lock would keep the
// two saves apart.
struct OtherSaveInTheMoment {
    static inline std::string target;
    static inline int status = -1;
    static void Run(const std::string&) {
        platform::SetScratchCreatedHook(nullptr); // once
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string theirs = "theirs";
            ::_exit(platform::SaveWholeHostFile(target, theirs.data(), theirs.size()) ? 0 : 1);
        }
        ::waitpid(child, &status, 0);
    }
};

TEST_F(SafeSave, AScratchFileJustCreatedIsNotTakenForADeadOne) {
    const struct {
        bool targetExists;
        bool otherSaves; // an existing file's lock, held by us, keeps the other save out
    } cases[] = {{false, true}, {true, false}};
    platform::SetSaveLockWait(50); // the other save's wait for our lock, which we hold
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targetExists ? "an existing file" : "a new file");
        OtherSaveInTheMoment::target = Host("shared.scn");
        OtherSaveInTheMoment::status = -1;
        fs::remove(OtherSaveInTheMoment::target);
        if (c.targetExists) testsupport::WriteHostFile(OtherSaveInTheMoment::target, "old");
        platform::SetScratchCreatedHook(&OtherSaveInTheMoment::Run);
        SetLastError(0);
        const bool saved = Save("shared.scn", "ours");
        const DWORD error = GetLastError();
        platform::SetScratchCreatedHook(nullptr);
        EXPECT_TRUE(saved) << "last error " << error;
        ASSERT_TRUE(WIFEXITED(OtherSaveInTheMoment::status));
        EXPECT_EQ(WEXITSTATUS(OtherSaveInTheMoment::status) == 0, c.otherSaves);
        EXPECT_EQ(testsupport::ReadHostFile(Host("shared.scn")), "ours"); // renamed last
        EXPECT_EQ(Names(), std::vector<std::string>{"shared.scn"});
    }
}

// A saving process killed at random moments: the file is always the old or the new one whole,
// and the next save leaves no scratch file.
TEST_F(SafeSave, KilledSavesLeaveTheOldOrTheNewFile) {
    const std::string target = Host("a.scn");
    platform::SetSaveFlush(false); // the flushes would only make it slow
    const std::string versions[2] = {std::string(60000, 'o'), std::string(40000, 'n')};
    testsupport::WriteHostFile(target, versions[0]);
    std::mt19937 random(12345);
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int round = 0;; ++round) {
                const std::string& v = versions[round % 2];
                platform::SaveWholeHostFile(target, v.data(), v.size());
            }
        }
        ::usleep(useconds_t(random() % 5000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = testsupport::ReadHostFile(target);
        EXPECT_TRUE(now == versions[0] || now == versions[1]) << "kill " << kill;
    }
    ASSERT_TRUE(platform::SaveWholeHostFile(target, versions[1].data(), versions[1].size()));
    EXPECT_EQ(Names(), std::vector<std::string>{"a.scn"});
}

TEST_F(SafeSave, ACopyIsSavedLikeAnyFile) {
    testsupport::WriteHostFile(Host("from.txt"), std::string(200000, 'c'));
    testsupport::WriteHostFile(Host("to.txt"), "old");
    ::chmod(Host("to.txt").c_str(), 0600);
    ASSERT_TRUE(platform::SaveCopyOfFile(Eng("from.txt").c_str(), Eng("to.txt").c_str()));
    EXPECT_EQ(testsupport::ReadHostFile(Host("to.txt")), std::string(200000, 'c'));
    EXPECT_EQ(Mode(Host("to.txt")), 0600u);
    EXPECT_FALSE(platform::SaveCopyOfFile(Eng("missing.txt").c_str(), Eng("to.txt").c_str()));
    EXPECT_EQ(testsupport::ReadHostFile(Host("to.txt")), std::string(200000, 'c'));
}

} // namespace
