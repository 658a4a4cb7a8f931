// Files another program or user planted or keeps locked: a named pipe, a folder or a link at a
// settings file's name, a file we may not read, a lock held by a stopped program. No call
// waits for ever; each answers at once, or at its lock's deadline, with a clear error. Every
// call runs in a child process killed after 20 s, so that a hang fails the test.
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::kHung;
using testsupport::RunInChild;

namespace {

// The answers the child gives: a Windows error code below 200, or one of these.
constexpr int kOk = 0;         // the call did its work (and read what the file holds)
constexpr int kWrong = 240;    // it answered, but not what the file holds
constexpr int kNoCode = 241;   // it failed without a last error
constexpr int kNobody = 65534; // the user other users' files are read as

int FailedWith(DWORD code) {
    return code == ERROR_SUCCESS ? kNoCode : code < 200 ? int(code) : kWrong;
}

enum class Plant { Pipe, Folder, LinkToFile, LinkToPipe, OthersFile };

struct PlantCase {
    const char* name;
    Plant plant;
    int expected; // the answer of a call that opens or writes the file
};

// A link to a regular file keeps working as it did (the profile calls follow links and save
// into the file behind them); what it leads to is judged, not the link.
const PlantCase kPlants[] = {
    {"named pipe", Plant::Pipe, int(ERROR_ACCESS_DENIED)},
    {"folder", Plant::Folder, int(ERROR_ACCESS_DENIED)},
    {"link to a file", Plant::LinkToFile, kOk},
    {"link to a named pipe", Plant::LinkToPipe, int(ERROR_ACCESS_DENIED)},
    {"another user's 0600 file", Plant::OthersFile, int(ERROR_ACCESS_DENIED)},
};

class PlantedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("planted");
        // The other user walks in to find the file it may not read.
        ::chmod(dir_.c_str(), 0777);
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
        platform::SetSettingsFolder(dir_);
        platform::SetWindowsFolder(dir_);
    }
    void TearDown() override {
        platform::SetSaveLockWait(5000);
        platform::CloseAllKernelObjects();
        platform::RegistryCloseAll();
        platform::ResetDriveRoots();
        platform::ResetSettings();
        fs::remove_all(dir_);
    }

    std::string Host(const std::string& name) const { return dir_ + "/" + name; }

    // Puts the planted thing at `name`; the file a link leads to holds "[s]\r\nk=v\r\n".
    void PlantAt(const std::string& name, Plant plant) const {
        const std::string path = Host(name);
        switch (plant) {
        case Plant::Pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            break;
        case Plant::Folder:
            fs::create_directory(path);
            break;
        case Plant::LinkToFile:
            testsupport::WriteHostFile(Host("behind.ini"), "[s]\r\nk=v\r\n");
            fs::create_symlink("behind.ini", path);
            break;
        case Plant::LinkToPipe:
            ASSERT_EQ(::mkfifo(Host("pipe").c_str(), 0666), 0);
            fs::create_symlink("pipe", path);
            break;
        case Plant::OthersFile:
            testsupport::WriteHostFile(path, "[s]\r\nk=secret\r\n");
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
            break;
        }
    }

    // Runs the call in a child, as the user who may not read the other's file for that case.
    static int Run(Plant plant, const std::function<int()>& call) {
        const bool other = plant == Plant::OthersFile;
        return RunInChild(call, 20, other ? uid_t(kNobody) : testsupport::kSameUser,
                          other ? gid_t(kNobody) : gid_t(-1));
    }

    std::string dir_;
};

struct FileCall {
    const char* name;
    bool reads; // a reading call answers the default for what it cannot read, and no error
    std::function<int(const std::string& host)> call;
};

const std::vector<FileCall>& FileCalls() {
    static const std::vector<FileCall> calls = {
        {"GetPrivateProfileStringA", true,
         [](const std::string&) {
             char out[64] = "";
             GetPrivateProfileStringA("s", "k", "default", out, sizeof out, "t.ini");
             return std::strcmp(out, "v") == 0 || std::strcmp(out, "default") == 0 ? kOk : kWrong;
         }},
        {"WritePrivateProfileStringA", false,
         [](const std::string&) {
             SetLastError(0);
             return WritePrivateProfileStringA("s", "k", "new", "t.ini") ? kOk
                                                                         : FailedWith(GetLastError());
         }},
        {"_lopen", false,
         [](const std::string&) {
             SetLastError(0);
             const HFILE h = _lopen("C:\\t.ini", OF_READ);
             if (h == HFILE_ERROR) return FailedWith(GetLastError());
             char bytes[8] = "";
             const UINT n = _lread(h, bytes, 7);
             _lclose(h);
             return n == 7 && std::memcmp(bytes, "[s]\r\nk=", 7) == 0 ? kOk : kWrong;
         }},
        {"CreateFileA for writing", false,
         [](const std::string&) {
             SetLastError(0);
             const HANDLE h = CreateFileA("C:\\t.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, 0);
             if (h == INVALID_HANDLE_VALUE) return FailedWith(GetLastError());
             CloseHandle(h);
             return kOk;
         }},
        {"ReadHostFile", false,
         [](const std::string& host) {
             std::string text;
             if (platform::ReadHostFile(host, text)) return text == "[s]\r\nk=v\r\n" ? kOk : kWrong;
             return errno == EACCES || errno == EISDIR ? int(ERROR_ACCESS_DENIED) : kWrong;
         }},
        {"FileUpdateLock", false,
         [](const std::string& host) {
             platform::FileUpdateLock lock(host, false);
             if (lock.Locked()) return kOk;
             return lock.Error() == EACCES || lock.Error() == EISDIR ? int(ERROR_ACCESS_DENIED)
                                                                     : kWrong;
         }},
    };
    return calls;
}

TEST_F(PlantedFiles, NoCallWaitsOnWhatIsPlantedAtASettingsFileName) {
    for (const PlantCase& p : kPlants) {
        for (const FileCall& c : FileCalls()) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.name);
            fs::remove_all(Host("t.ini"));
            fs::remove_all(Host("behind.ini"));
            fs::remove_all(Host("pipe"));
            PlantAt("t.ini", p.plant);
            const int answer = Run(p.plant, [&] { return c.call(Host("t.ini")); });
            ASSERT_NE(answer, kHung) << "the call waited for ever";
            EXPECT_EQ(answer, c.reads ? kOk : p.expected);
        }
    }
}

TEST_F(PlantedFiles, AWriteThroughALinkSavesTheFileBehindIt) {
    PlantAt("t.ini", Plant::LinkToFile);
    ASSERT_EQ(Run(Plant::LinkToFile, [] {
                  return WritePrivateProfileStringA("s", "k", "new", "t.ini") ? kOk : kWrong;
              }),
              kOk);
    EXPECT_TRUE(fs::is_symlink(Host("t.ini")));
    EXPECT_EQ(testsupport::ReadHostFile(Host("behind.ini")), "[s]\r\nk=new\r\n");
}

struct LockCall {
    const char* name;
    std::string file; // the file the call locks, in the test folder
    std::function<int(const std::string& host)> call;
    std::function<std::string(const std::string& host)> written; // what it wrote, once free
    std::string expected;
};

std::vector<LockCall> LockCalls() {
    return {
        {"WritePrivateProfileStringA", "t.ini",
         [](const std::string&) {
             SetLastError(0);
             return WritePrivateProfileStringA("s", "k", "new", "t.ini") ? kOk
                                                                         : FailedWith(GetLastError());
         },
         [](const std::string&) {
             char out[16] = "";
             GetPrivateProfileStringA("s", "k", "", out, sizeof out, "t.ini");
             return std::string(out);
         },
         "new"},
        {"FileUpdateLock", "t.ini",
         [](const std::string& host) {
             platform::FileUpdateLock lock(host, false);
             if (lock.Locked()) return kOk;
             return lock.Error() == EWOULDBLOCK ? int(ERROR_SHARING_VIOLATION) : kWrong;
         },
         nullptr, ""},
        {"RegSetValueExA", "registry.dat",
         [](const std::string&) {
             HKEY k = 0;
             LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvex", 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &k, nullptr);
             if (r == LONG(ERROR_SUCCESS)) {
                 r = RegSetValueExA(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 4);
                 RegCloseKey(k);
             }
             return r == LONG(ERROR_SUCCESS) ? kOk : FailedWith(DWORD(r));
         },
         [](const std::string&) {
             HKEY k = 0;
             char out[16] = "";
             DWORD size = sizeof out;
             if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvex", 0, KEY_READ, &k) ==
                 LONG(ERROR_SUCCESS)) {
                 RegQueryValueExA(k, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size);
                 RegCloseKey(k);
             }
             return std::string(out);
         },
         "new"},
        {"SaveWholeHostFile", "t.ini",
         [](const std::string& host) {
             SetLastError(0);
             return platform::SaveWholeHostFile(host, "saved", 5) ? kOk
                                                                  : FailedWith(GetLastError());
         },
         [](const std::string& host) { return testsupport::ReadHostFile(host); }, "saved"},
    };
}

TEST_F(PlantedFiles, ALockHeldByAStoppedProgramFailsAtTheDeadlineAndNothingIsLost) {
    for (const LockCall& c : LockCalls()) {
        SCOPED_TRACE(c.name);
        const std::string host = Host(c.file);
        fs::remove(host);
        testsupport::WriteHostFile(host, c.file == "t.ini" ? "[s]\r\nk=old\r\n" : "");
        {
            testsupport::StoppedLockHolder holder(host);
            ASSERT_TRUE(holder.Holding());
            const int answer = RunInChild([&] {
                platform::SetSaveLockWait(200);
                return c.call(host);
            });
            ASSERT_NE(answer, kHung) << "the call waited for the stopped program";
            EXPECT_EQ(answer, int(ERROR_SHARING_VIOLATION));
            if (c.file == "t.ini") {
                EXPECT_EQ(testsupport::ReadHostFile(host), "[s]\r\nk=old\r\n");
            }
        }
        // Once the holder is gone the same call goes through.
        EXPECT_EQ(RunInChild([&] { return c.call(host); }), kOk);
        if (c.written) {
            EXPECT_EQ(c.written(host), c.expected);
        }
    }
}

} // namespace
