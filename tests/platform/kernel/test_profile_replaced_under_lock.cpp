// Profile writes against files replaced under them and files too large to be settings: a write
// whose lock sits on a file another program has since renamed a new copy over reads that copy
// again rather than replacing it from the old text, and an oversized INI file is refused at once.
#include "platform/kernel/profile.h"

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/safe_save.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProfileUnderLock : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("profilelock");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
    }
    void TearDown() override {
        platform::SetScratchCreatedHook(nullptr);
        platform::ResetDriveRoots();
        fs::remove_all(dir_);
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Eng(const std::string& name) { return "C:\\" + name; }
    std::string Value(const char* key) const {
        char out[64] = "";
        GetPrivateProfileStringA("S", key, "", out, sizeof out, Eng("shop.ini").c_str());
        return out;
    }
    std::string dir_;
};

// The pipes of the stopped writer: it says when it is inside its write, and waits to go on.
int g_ready[2], g_go[2];
std::atomic<bool> g_stopped{false};
void StopOnce(const std::string&) {
    if (g_stopped.exchange(true)) return;
    (void)!::write(g_ready[1], "r", 1);
    char c;
    (void)!::read(g_go[0], &c, 1);
}

// A writer stopped inside its write holds the lock of the file it read; meanwhile an editor
// renames a new copy over the name and a third program writes a key into that copy. When the
// first goes on, its key joins theirs: nothing of the editor's or the third's is lost.
TEST_F(ProfileUnderLock, AWriterWhoseFileWasReplacedWritesIntoTheNewOne) {
    testsupport::WriteHostFile(Host("shop.ini"), "[S]\r\nOld=1\r\n");
    ASSERT_EQ(::pipe(g_ready), 0);
    ASSERT_EQ(::pipe(g_go), 0);
    std::fflush(nullptr);
    const pid_t first = ::fork();
    if (first == 0) {
        platform::SetScratchCreatedHook(StopOnce);
        const BOOL ok = WritePrivateProfileStringA("S", "First", "1", Eng("shop.ini").c_str());
        ::_exit(ok ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(g_ready[0], &c, 1), 1) << "the first writer never reached its save";
    // The editor's save: a new file renamed over the name, without any lock.
    testsupport::WriteHostFile(Host("edited.tmp"), "[S]\r\nOld=1\r\nEditor=1\r\n");
    ASSERT_EQ(::rename(Host("edited.tmp").c_str(), Host("shop.ini").c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("S", "Third", "1", Eng("shop.ini").c_str()));
    ASSERT_EQ(::write(g_go[1], "g", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first write failed";
    for (int fd : {g_ready[0], g_ready[1], g_go[0], g_go[1]})
        ::close(fd);
    EXPECT_EQ(Value("Old"), "1");
    EXPECT_EQ(Value("Editor"), "1") << "the editor's line was lost";
    EXPECT_EQ(Value("Third"), "1") << "the third program's key was lost";
    EXPECT_EQ(Value("First"), "1");
}

// An INI file far larger than any settings file (a sparse one here) is refused at once, read as
// empty with its own error, and never rewritten: a write leaves it as it is.
TEST_F(ProfileUnderLock, AnOversizedIniIsRefusedAndLeftAsItIs) {
    const std::string head = "[S]\r\nA=1\r\n";
    testsupport::WriteHostFile(Host("shop.ini"), head);
    const off_t size = off_t(kMaxProfileBytes) + 4096;
    ASSERT_EQ(::truncate(Host("shop.ini").c_str(), size), 0);
    char out[16] = "";
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringA("S", "A", "none", out, sizeof out, Eng("shop.ini").c_str()), 4u);
    EXPECT_STREQ(out, "none");
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, Eng("shop.ini").c_str()), 7u);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "B", "2", Eng("shop.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    struct stat st {};
    ASSERT_EQ(::stat(Host("shop.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size) << "the file was rewritten";
    // Cut back to its lines, it is read as before.
    ASSERT_EQ(::truncate(Host("shop.ini").c_str(), off_t(head.size())), 0);
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, Eng("shop.ini").c_str()), 1u);
}

} // namespace
