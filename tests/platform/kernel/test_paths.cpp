/*
 * Checks how engine paths with drive letters and backslashes become host paths and how host paths
 * are turned back. Both directions go through a table of drive roots, in which the tests find C:
 * on their own folder dir_. Names without a drive also depend on the current directory, so those
 * tests call SetCurrentDirectoryA first. Roots and current directory are shared by the whole
 * process, and a test that needs another mapping sets it before it converts a path.
 */
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include "files_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using files_test::WriteHostFile;

using Paths = files_test::DriveCFolderTest;

TEST_F(Paths, DriveLetterPathFindsFilesWithoutRegardToCase) {
    WriteHostFile(dir_ + "/data/dico.lng", "x");
    EXPECT_EQ(platform::HostPath("C:\\DATA\\Dico.LNG"), dir_ + "/data/dico.lng");
    EXPECT_EQ(platform::HostPath("c:/Data//DICO.lng"), dir_ + "/data/dico.lng");
    // Doubled separators count as one, "." is dropped, ".." takes away the x before it although no
    // x exists, and the trailing separator goes.
    EXPECT_EQ(platform::HostPath("C:\\\\data\\.\\x\\..\\dico.lng\\"), dir_ + "/data/dico.lng");
    EXPECT_EQ(platform::HostPath("C:\\"), dir_);
    EXPECT_EQ(platform::HostPath("C:"), dir_); // current directory not on C: yet -> root
}

TEST_F(Paths, MissingComponentsKeepTheirGivenCase) {
    WriteHostFile(dir_ + "/data/dico.lng", "x");
    // DATA is found on disk as data and takes that spelling; New.Txt is not there and stays as
    // given. In the next check the first part is already missing, so the rest is kept as well.
    EXPECT_EQ(platform::HostPath("C:\\DATA\\New.Txt"), dir_ + "/data/New.Txt");
    EXPECT_EQ(platform::HostPath("C:\\Nowhere\\Data\\File"), dir_ + "/Nowhere/Data/File");
}

TEST_F(Paths, ExactNameWinsOverACaseInsensitiveMatch) {
    // The two names differ only in case, so this test needs a host file system that tells them
    // apart.
    WriteHostFile(dir_ + "/Readme", "1");
    WriteHostFile(dir_ + "/README", "2");
    EXPECT_EQ(platform::HostPath("C:\\README"), dir_ + "/README");
    EXPECT_EQ(platform::HostPath("C:\\Readme"), dir_ + "/Readme");
    // No exact match: the first name in byte order, so the choice never varies.
    EXPECT_EQ(platform::HostPath("C:\\readme"), dir_ + "/README");
}

TEST_F(Paths, AccentedNamesAreConvertedAndFoldedInCodePage1252) {
    // Host names are UTF-8: "Données/Été.txt".
    WriteHostFile(dir_ + "/Donn\xC3\xA9"
                         "es/\xC3\x89t\xC3\xA9.txt",
                  "x");
    EXPECT_EQ(platform::HostPath("C:\\DONNÉES\\été.TXT"), dir_ + "/Donn\xC3\xA9"
                                                                 "es/\xC3\x89t\xC3\xA9.txt");
    // A new accented name is created in UTF-8 with the case given.
    EXPECT_EQ(platform::HostPath("C:\\Œuvre"), dir_ + "/\xC5\x92uvre");
    EXPECT_EQ(platform::EnginePath(dir_ + "/Donn\xC3\xA9"
                                          "es"),
              "C:\\Données");
}

TEST_F(Paths, UnmappedDrivesAndNetworkPathsGiveNothing) {
    EXPECT_EQ(platform::HostPath("Q:\\x"), "");
    EXPECT_EQ(platform::HostPath("\\\\server\\share\\x"), "");
    EXPECT_EQ(platform::HostPath(""), "");
    // A digit is no drive letter, so the name gets no host path.
    EXPECT_EQ(platform::HostPath("1:\\x"), "");
    // Drive letters count the same in either case: the root set for q is read back for Q. An empty
    // root removes the drive again.
    platform::SetDriveRoot('q', dir_);
    EXPECT_EQ(platform::DriveRoot('Q'), dir_);
    EXPECT_EQ(platform::HostPath("q:\\x"), dir_ + "/x");
    platform::SetDriveRoot('Q', "");
    EXPECT_EQ(platform::DriveRoot('q'), "");
    EXPECT_EQ(platform::HostPath("Q:\\x"), "");
}

TEST_F(Paths, ResetLeavesOnlyCOnTheHostRoot) {
    platform::SetDriveRoot('D', dir_);
    platform::ResetDriveRoots();
    EXPECT_EQ(platform::DriveRoot('C'), "/");
    EXPECT_EQ(platform::DriveRoot('D'), "");
    EXPECT_EQ(platform::HostPath("C:\\tmp"), "/tmp");
}

TEST_F(Paths, RelativeAndRootedNamesFollowTheCurrentDirectory) {
    std::filesystem::create_directories(dir_ + "/d/Work/Sub");
    std::filesystem::create_directories(dir_ + "/c");
    platform::SetDriveRoot('C', dir_ + "/c");
    platform::SetDriveRoot('D', dir_ + "/d");
    ASSERT_TRUE(SetCurrentDirectoryA("d:\\WORK"));
    EXPECT_EQ(platform::HostPath("Sub\\f.txt"), dir_ + "/d/Work/Sub/f.txt");
    EXPECT_EQ(platform::HostPath("..\\x"), dir_ + "/d/x");
    // From D:\Work the first ".." reaches the root of D: and the other two have no effect.
    EXPECT_EQ(platform::HostPath("..\\..\\..\\x"), dir_ + "/d/x"); // ".." stops at the root
    EXPECT_EQ(platform::HostPath("\\x"), dir_ + "/d/x");           // root of the current drive
    EXPECT_EQ(platform::HostPath("D:sub"), dir_ + "/d/Work/Sub");  // drive-relative
    EXPECT_EQ(platform::HostPath("C:x"), dir_ + "/c/x");           // other drive: its root
    EXPECT_EQ(platform::HostPath("."), dir_ + "/d/Work");
}

TEST_F(Paths, EnginePathUsesTheLongestDriveRoot) {
    std::filesystem::create_directories(dir_ + "/inner/deep");
    // This root lies inside the folder of C:, so both drives could name the file; the longer root
    // wins and gives E:\deep\f.txt.
    platform::SetDriveRoot('E', dir_ + "/inner");
    EXPECT_EQ(platform::EnginePath(dir_ + "/inner/deep/f.txt"), "E:\\deep\\f.txt");
    EXPECT_EQ(platform::EnginePath(dir_ + "/inner"), "E:\\");
    // A root matches whole path components only: /innerx starts with the letters of /inner but is
    // not inside it.
    EXPECT_EQ(platform::EnginePath(dir_ + "/innerx/f"), "C:\\innerx\\f");
    // The path is tidied as text before the roots are compared: "a/.." cancels out, the double
    // slash becomes one and the last slash goes.
    EXPECT_EQ(platform::EnginePath(dir_ + "/a/../b//c/"), "C:\\b\\c");
    // Without C: the path lies under no drive root, and the answer is an empty string.
    platform::SetDriveRoot('C', "");
    EXPECT_EQ(platform::EnginePath("/somewhere/else"), "");
    platform::ResetDriveRoots();
    EXPECT_EQ(platform::EnginePath("/usr/lib"), "C:\\usr\\lib");
}

TEST_F(Paths, SetCurrentDirectoryMovesTheProcessToo) {
    std::filesystem::create_directories(dir_ + "/Base/Inner");
    WriteHostFile(dir_ + "/Base/file.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\base\\INNER"));
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), "C:\\Base\\Inner"); // the names as the disk spells them
    EXPECT_EQ(n, std::strlen(buf));
    char host[4096];
    ASSERT_NE(getcwd(host, sizeof host), nullptr);
    // getcwd reports the path with its links resolved, so the expected folder is made canonical
    // too.
    EXPECT_EQ(std::filesystem::path(host), std::filesystem::canonical(dir_ + "/Base/Inner"));

    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), "C:\\Base");

    // The error tells which part failed: a missing last component is a missing file, a missing
    // parent or an unmapped drive is a missing path, and an existing file is no directory.
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"C:\\Base\\Missing", ERROR_FILE_NOT_FOUND},
        {"C:\\Missing\\Deeper", ERROR_PATH_NOT_FOUND},
        {"C:\\Base\\file.txt", ERROR_DIRECTORY},
        {"Z:\\", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Cleared so that the code checked below comes from this call and not from the row before.
        SetLastError(0);
        EXPECT_FALSE(SetCurrentDirectoryA(c.path)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), "C:\\Base"); // failures leave it alone
}

TEST_F(Paths, GetCurrentDirectoryReportsTheSizeNeededWhenTheBufferIsShort) {
    std::filesystem::create_directories(dir_ + "/abc");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\abc"));
    char buf[16];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 7u); // "C:\abc" and its NUL
    // Six bytes would hold the text but not its NUL. The call returns the 7 bytes needed and
    // leaves the buffer alone; with 7 bytes it succeeds and returns 6, the length without the NUL.
    EXPECT_EQ(GetCurrentDirectoryA(6, buf), 7u);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(GetCurrentDirectoryA(7, buf), 6u);
    EXPECT_STREQ(buf, "C:\\abc");
}

TEST_F(Paths, FullPathNamesAreTextual) {
    std::filesystem::create_directories(dir_ + "/Work");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
    // The disk is not asked: the missing folder and the wildcard come through unchanged, and D:
    // needs no root. Slashes become backslashes and dot parts are resolved, while a trailing
    // backslash stays and means that there is no file part.
    struct Case {
        const char* name;
        const char* full;
        const char* filePart; // null: none
    } cases[] = {
        {"file.txt", "C:\\Work\\file.txt", "file.txt"},
        {"..\\Other\\F.TXT", "C:\\Other\\F.TXT", "F.TXT"},
        {"\\x\\y", "C:\\x\\y", "y"},
        {"D:\\a/b\\..\\c", "D:\\a\\c", "c"},
        {"D:\\a\\", "D:\\a\\", nullptr},
        {"D:", "D:\\", nullptr},
        {".", "C:\\Work", "Work"},
        {"C:\\..\\..", "C:\\", nullptr},
        {"missing\\*.cat", "C:\\Work\\missing\\*.cat", "*.cat"},
        {"\\\\srv\\share\\dir\\f", "\\\\srv\\share\\dir\\f", "f"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH];
        // A value that is neither null nor inside the buffer shows whether the call really writes
        // the pointer, also when there is no file part.
        char* part = reinterpret_cast<char*>(1);
        DWORD n = GetFullPathNameA(c.name, sizeof out, out, &part);
        EXPECT_EQ(std::string(out), c.full) << c.name;
        EXPECT_EQ(n, std::strlen(c.full)) << c.name;
        if (c.filePart) {
            ASSERT_NE(part, nullptr) << c.name;
            EXPECT_STREQ(part, c.filePart) << c.name;
            // The file part must point into the caller's own buffer, not at a copy or at the input
            // name.
            EXPECT_TRUE(part >= out && part < out + n) << c.name;
        } else {
            EXPECT_EQ(part, nullptr) << c.name;
        }
    }
    // The full name has 16 characters, so a short buffer makes the call return 17, the size with
    // the NUL.
    char small[4];
    EXPECT_EQ(GetFullPathNameA("file.txt", sizeof small, small, nullptr),
              std::strlen("C:\\Work\\file.txt") + 1);
    SetLastError(0);
    EXPECT_EQ(GetFullPathNameA("", sizeof small, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

} // namespace
