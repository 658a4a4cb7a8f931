/*
 * Checks the Win32-style folder and volume calls against real directories on the host: temp and
 * system paths, temporary file names, volume serials, drive types and CSIDL folders. The fixtures
 * map drive letters to host folders, the tests call the API with engine paths such as C:\Temp, and
 * the results are compared with what lies on disk under dir_. Folder settings and environment
 * variables outlive a single test, so the fixtures set them before each one and reset or restore
 * them after it. The special-folder tests map C: to the host root instead, since some folders they
 * expect lie outside dir_.
 */
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"

#include "files_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using files_test::WriteHostFile;

class Folders : public files_test::DriveCFolderTest {
  protected:
    void SetUp() override {
        DriveCFolderTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        platform::SetTempFolder(dir_ + "/Temp");
        platform::SetWindowsFolder(dir_ + "/Windows");
    }
    void TearDown() override {
        DriveCFolderTest::TearDown();
        platform::ResetSettings();
    }
};

TEST_F(Folders, TempWindowsAndSystemFoldersInEngineForm) {
    char buf[MAX_PATH];
    // On success the length excludes the terminator: "C:\Temp\" is 8 characters. The 8-byte buffer
    // below has no room for the terminator, so that call returns 9, which includes it.
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), 8u);
    EXPECT_STREQ(buf, "C:\\Temp\\");
    EXPECT_EQ(GetTempPathA(8, buf), 9u); // too short: the size needed
    // Unlike the temp path, this one has no trailing backslash, hence 10.
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\Windows");
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 19u);
    EXPECT_STREQ(buf, "C:\\Windows\\system32");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/Windows/system32"));
    // With no buffer the result is the size to allocate: 19 characters plus the terminator.
    EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), 20u);

    // A temp folder that no drive holds cannot be named.
    platform::SetDriveRoot('C', dir_ + "/Windows");
    // Cleared first, so the error checked below must come from the failing call.
    SetLastError(0);
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Folders, TemporaryFileNames) {
    char temp[MAX_PATH], a[MAX_PATH], b[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    // Number 0 asks the call to pick a free number and create the file. The first file still
    // exists at the second call, so the two names must differ.
    UINT na = GetTempFileNameA(temp, "orvex", 0, a);
    UINT nb = GetTempFileNameA(temp, "orvex", 0, b);
    ASSERT_NE(na, 0u);
    ASSERT_NE(nb, 0u);
    EXPECT_NE(na, nb);
    EXPECT_STRNE(a, b);
    // Only the first three characters of the prefix are used, so "orvex" gives "orv", followed by
    // up to four uppercase hex digits without padding.
    const std::regex form(R"(C:\\Temp\\orv[0-9A-F]{1,4}\.TMP)");
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    char hex[16];
    // The returned number must be the very one written in the name.
    std::snprintf(hex, sizeof hex, "%X.TMP", na);
    EXPECT_EQ(std::string(a), std::string("C:\\Temp\\orv") + hex);
    // Created empty.
    EXPECT_EQ(GetFileAttributesA(a), FILE_ATTRIBUTE_ARCHIVE);
    HANDLE h = CreateFileA(a, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);

    // A given number only forms the name.
    EXPECT_EQ(GetTempFileNameA("C:\\Temp", "x", 0x1A2B, a), 0x1A2Bu);
    EXPECT_STREQ(a, "C:\\Temp\\x1A2B.TMP");
    EXPECT_EQ(GetFileAttributesA(a), INVALID_FILE_ATTRIBUTES);
    // Only the low 16 bits count, so 0x12345 becomes 0x2345. A null prefix adds nothing, and the
    // folder's own trailing backslash is not doubled.
    EXPECT_EQ(GetTempFileNameA("C:\\Temp\\", nullptr, 0x12345, a), 0x2345u);
    EXPECT_STREQ(a, "C:\\Temp\\2345.TMP");

    EXPECT_EQ(GetTempFileNameA("C:\\NoSuchFolder", "x", 0, a), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // 300 characters exceed MAX_PATH, so the call fails even though a given number needs no file.
    EXPECT_EQ(GetTempFileNameA(std::string(300, 'a').c_str(), "x", 1, a), 0u);
}

TEST_F(Folders, TemporaryFilesAreTheirOwnersAlone) {
    // Other accounts may write into a temporary folder: what the engine parks there is not
    // theirs to read.
    char temp[MAX_PATH], name[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    ASSERT_NE(GetTempFileNameA(temp, "own", 0, name), 0u);
    struct stat st {};
    // stat knows only host paths, so the engine name is translated back first.
    ASSERT_EQ(stat(platform::HostPath(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(DeleteFileA(name));
}

TEST_F(Folders, VolumeSerialsAreStablePerFilesystem) {
    std::filesystem::create_directories(dir_ + "/sub/deeper");
    // D: points two levels below C:'s root, so both drives share one filesystem and must report
    // one serial.
    platform::SetDriveRoot('D', dir_ + "/sub/deeper");
    DWORD c = 0, d = 0, again = 0, maxLen = 0, flags = 0;
    char fsName[32], label[32];
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &c, &maxLen, &flags, fsName,
                                      sizeof fsName));
    EXPECT_NE(c, 0u);
    EXPECT_STREQ(label, "");
    EXPECT_GT(std::strlen(fsName), 0u);
    EXPECT_GE(maxLen, 255u);
    EXPECT_TRUE(flags & FILE_CASE_PRESERVED_NAMES);
    EXPECT_FALSE(flags & FILE_CASE_SENSITIVE_SEARCH);
    // Lower-case letters, a root without its backslash and null for every unwanted output are all
    // accepted.
    ASSERT_TRUE(GetVolumeInformationA("d:\\", nullptr, 0, &d, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(GetVolumeInformationA("C:", nullptr, 0, &again, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(c, d);
    EXPECT_EQ(c, again);
    // The same number as a handle of a file on that volume reports.
    WriteHostFile(dir_ + "/f.txt", "x");
    HANDLE h = CreateFileA("C:\\f.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.dwVolumeSerialNumber, c);
    CloseHandle(h);
    // The current directory's drive when no root is given.
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\"));
    DWORD current = 0;
    ASSERT_TRUE(GetVolumeInformationA(nullptr, nullptr, 0, &current, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(current, c);

    struct Case {
        const char* root;
        DWORD error;
    } failures[] = {
        {"Q:\\", ERROR_PATH_NOT_FOUND},
        {"C:\\sub", ERROR_DIR_NOT_ROOT},
        {"\\\\server\\share\\", ERROR_PATH_NOT_FOUND},
        {"nonsense", ERROR_INVALID_NAME},
    };
    for (const Case& f : failures) {
        // A marker value: a failed call must leave the output as it was.
        DWORD serial = 77;
        SetLastError(0);
        EXPECT_FALSE(
            GetVolumeInformationA(f.root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
            << f.root;
        EXPECT_EQ(GetLastError(), f.error) << f.root;
        EXPECT_EQ(serial, 77u) << f.root;
    }
    char tiny[2];
    EXPECT_FALSE(GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, nullptr, tiny, 2));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Another filesystem gives another number.
    struct stat a, b;
    // Runs only where /dev/shm exists and is a different device from dir_; elsewhere there is no
    // second filesystem to compare.
    if (stat(dir_.c_str(), &a) == 0 && stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev) {
        platform::SetDriveRoot('E', "/dev/shm");
        DWORD e = 0;
        ASSERT_TRUE(GetVolumeInformationA("E:\\", nullptr, 0, &e, nullptr, nullptr, nullptr, 0));
        EXPECT_NE(e, c);
    }
}

TEST_F(Folders, DriveTypes) {
    platform::SetDriveRoot('M', dir_ + "/gone");
    // A null root means the current directory's drive. Share paths count as remote with either
    // kind of slash.
    struct Case {
        const char* root;
        UINT type;
    } cases[] = {
        {"C:\\", DRIVE_FIXED},
        {"c:", DRIVE_FIXED},
        {"Q:\\", DRIVE_NO_ROOT_DIR},
        {"M:\\", DRIVE_NO_ROOT_DIR}, // mapped to a folder that does not exist
        {"\\\\server\\share\\", DRIVE_REMOTE},
        {"//server/share", DRIVE_REMOTE},
        {"", DRIVE_NO_ROOT_DIR},
        {nullptr, DRIVE_FIXED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << (c.root ? c.root : "(null)");
}

class SpecialFolders : public Folders {
  protected:
    void SetUp() override {
        Folders::SetUp();
        // Must follow Folders::SetUp, which leaves C: on dir_; paths such as /opt would then have
        // no engine name.
        platform::ResetDriveRoots(); // C: is the host root, which holds every folder
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* old = std::getenv(v);
            // The value is copied because setenv below may invalidate getenv's pointer. nullopt
            // records a variable that was not set, as distinct from one set to an empty value.
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("HOME", (dir_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        // Unset, so that the common data folder falls back to the default, /usr/local/share.
        unsetenv("XDG_DATA_DIRS");
        // Covers both forms of entry: one relative to $HOME, with a space in the name, and one
        // absolute. Desktop and Templates are left out, so they must take their defaults under the
        // home folder.
        WriteHostFile(dir_ + "/config/user-dirs.dirs",
                      "# user folders\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n"
                      "XDG_PICTURES_DIR=\"" +
                          dir_ + "/pics\"\n");
    }
    void TearDown() override {
        // Variables that were unset before are unset again, not left empty.
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        Folders::TearDown();
    }
    // rel starts with a slash, as in "/home/Desktop".
    std::string Engine(const std::string& rel) { return platform::EnginePath(dir_ + rel); }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SpecialFolders, MapToTheXdgFolders) {
    struct Case {
        int csidl;
        std::string host;
    } cases[] = {
        {CSIDL_PERSONAL, dir_ + "/home/Mes documents"},
        {CSIDL_MYDOCUMENTS, dir_ + "/home/Mes documents"},
        {CSIDL_MYPICTURES, dir_ + "/pics"},
        {CSIDL_DESKTOPDIRECTORY, dir_ + "/home/Desktop"},
        {CSIDL_TEMPLATES, dir_ + "/home/Templates"},
        {CSIDL_APPDATA, dir_ + "/config"},
        {CSIDL_LOCAL_APPDATA, dir_ + "/data"},
        {CSIDL_COMMON_APPDATA, "/usr/local/share"},
        {CSIDL_WINDOWS, dir_ + "/Windows"},
        {CSIDL_SYSTEM, dir_ + "/Windows/system32"},
        {CSIDL_PROGRAM_FILES, "/opt"},
        {CSIDL_FONTS, "/usr/share/fonts"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH];
        HRESULT r = SHGetFolderPathA(0, c.csidl, 0, 0, out);
        EXPECT_TRUE(r == S_OK || r == S_FALSE) << c.csidl;
        EXPECT_EQ(std::string(out), platform::EnginePath(c.host)) << c.csidl;
        EXPECT_EQ(out[0], 'C') << c.csidl;
        // S_OK means the folder exists; S_FALSE still fills in the path but says that it does not.
        EXPECT_EQ(r == S_OK, std::filesystem::is_directory(c.host)) << c.csidl;
    }
    // Documents does not exist until asked for.
    char out[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathA(0, CSIDL_PERSONAL, 0, 0, out), S_FALSE);
    // The create flag is combined with the folder's number; the call makes the folder and so turns
    // S_FALSE into S_OK.
    EXPECT_EQ(SHGetFolderPathA(0, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, 0, 0, out), S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/home/Mes documents"));
    EXPECT_EQ(std::string(out), Engine("/home/Mes documents"));

    // This older form returns only a BOOL, so a missing folder is a failure unless the last
    // argument asks for its creation.
    EXPECT_FALSE(SHGetSpecialFolderPathA(0, out, CSIDL_DESKTOPDIRECTORY, FALSE));
    EXPECT_TRUE(SHGetSpecialFolderPathA(0, out, CSIDL_DESKTOPDIRECTORY, TRUE));
    EXPECT_EQ(std::string(out), Engine("/home/Desktop"));

    // Filled beforehand, so the empty string afterwards shows that a failing call clears the
    // buffer.
    std::strcpy(out, "junk");
    EXPECT_EQ(SHGetFolderPathA(0, 0x99, 0, 0, out), E_FAIL);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(SHGetSpecialFolderPathA(0, out, 0x99, TRUE));
    EXPECT_EQ(SHGetFolderPathA(0, CSIDL_APPDATA, 0, 0, nullptr), E_INVALIDARG);
    // A folder that no drive holds.
    platform::SetDriveRoot('C', dir_ + "/elsewhere");
    std::strcpy(out, "junk");
    // /usr/share/fonts now lies outside C:'s root, so it has no engine path to return.
    EXPECT_EQ(SHGetFolderPathA(0, CSIDL_FONTS, 0, 0, out), E_FAIL);
    EXPECT_STREQ(out, "");
}

TEST_F(SpecialFolders, DocumentsFallBackToTheHomeFolder) {
    std::filesystem::remove(dir_ + "/config/user-dirs.dirs");
    char out[MAX_PATH];
    // The result is not checked, since the folder need not exist; only the path matters here.
    SHGetFolderPathA(0, CSIDL_PERSONAL, 0, 0, out);
    EXPECT_EQ(std::string(out), Engine("/home/Documents"));
    // With the variable gone, the configuration folder comes from HOME as .config.
    unsetenv("XDG_CONFIG_HOME");
    SHGetFolderPathA(0, CSIDL_APPDATA, 0, 0, out);
    EXPECT_EQ(std::string(out), Engine("/home/.config"));
}

} // namespace
