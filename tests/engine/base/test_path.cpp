// Path names: joining with exactly one backslash within MAX_PATH, file-name replacement,
// extensions, roots, folder checks, the engine module's folder and the system's folders.
#include "test_file_support.h"

#include "engine/base/module.h"
#include "engine/base/path.h"
#include "engine/base/string.h"
#include "platform/kernel/folders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using filetest::FileTest;

namespace {

// PN1 joins in place: it extends the caller's buffer, which must hold MAX_PATH characters, and
// returns that same pointer. An empty path gets no backslash, so a relative name stays relative,
// while an empty name still leaves the folder with its closing backslash.
TEST(PathJoin, ExactlyOneBackslashBetween) {
    struct Case {
        const char* path;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\data", "file.txt", "C:\\data\\file.txt"},
        {"C:\\data\\", "file.txt", "C:\\data\\file.txt"},
        {"C:\\data", "\\file.txt", "C:\\data\\file.txt"},
        {"C:\\data\\", "\\file.txt", "C:\\data\\file.txt"},
        {"C:\\", "*.*", "C:\\*.*"},
        {"data", "sub\\x", "data\\sub\\x"},
        {"C:\\data", "", "C:\\data\\"},
        {"", "file.txt", "file.txt"},
        {"", "\\file.txt", "\\file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.name);
        char path[MAX_PATH];
        // A fresh copy for each case, because PN1 writes into its first argument.
        std::strcpy(path, c.path);
        EXPECT_EQ(PN1(path, c.name), path);
        EXPECT_STREQ(path, c.joined);
    }
}

// MAX_PATH is 260 and includes the terminator, so 259 characters is the longest result. Here 253 +
// 1 backslash + 5 = 259 fits, and one character more is refused with null.
TEST(PathJoin, RefusesResultsOfMaxPathCharacters) {
    char path[MAX_PATH];
    std::string folder = "C:\\" + std::string(250, 'a'); // 253 characters
    std::strcpy(path, folder.c_str());
    EXPECT_EQ(PN1(path, "abcde"), path); // 259 characters: the longest path
    EXPECT_EQ(std::strlen(path), 259u);

    std::strcpy(path, folder.c_str());
    // The name's own leading backslash is not counted twice: 253 + 1 + 6 = 260. After a refusal
    // the buffer may already have gained the backslash, so a caller that needs the old path must
    // keep a copy.
    EXPECT_EQ(PN1(path, "\\abcdef"), nullptr);   // would be 260
    EXPECT_EQ(std::string(path), folder + "\\"); // the backslash is there, not the name

    std::string full(259, 'b'); // no room left even for the backslash
    std::strcpy(path, full.c_str());
    EXPECT_EQ(PN1(path, "x"), nullptr);
    EXPECT_EQ(std::string(path), full);

    std::strcpy(path, "C:\\x");
    EXPECT_EQ(PN1(nullptr, "x"), nullptr);
    // A null name behaves like an empty one and still closes the folder with a backslash, whereas
    // a null path gives null.
    EXPECT_EQ(PN1(path, nullptr), path);
    EXPECT_STREQ(path, "C:\\x\\");
}

TEST(PathJoin, SameResultForEverySpellingOfTheSeparator) {
    std::string expected;
    for (const char* folder : {"C:\\data", "C:\\data\\"})
        for (const char* name : {"plan.scn", "\\plan.scn"}) {
            char path[MAX_PATH];
            std::strcpy(path, folder);
            ASSERT_EQ(PN1(path, name), path);
            EXPECT_STREQ(path, "C:\\data\\plan.scn");
        }
}

// PN2 keeps the path up to and including its last backslash and puts the new name after it,
// writing to a separate buffer. Without a backslash in the path the result is the new name alone.
// Dots play no part, as the folder a.b shows.
TEST(PathNames, ReplaceTheFileName) {
    struct Case {
        const char* path;
        const char* name;
        const char* out;
    } cases[] = {
        {"C:\\data\\old.txt", "new.txt", "C:\\data\\new.txt"},
        {"C:\\data\\", "new.txt", "C:\\data\\new.txt"},
        {"C:\\data\\old.txt", "\\new.txt", "C:\\data\\new.txt"},
        {"old.txt", "new.txt", "new.txt"},
        {"\\old.txt", "new.txt", "\\new.txt"},
        {"C:\\a.b\\old", "sub\\new", "C:\\a.b\\sub\\new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[MAX_PATH] = "junk";
        EXPECT_EQ(PN2(c.path, c.name, out), out);
        EXPECT_STREQ(out, c.out);
    }
    char out[MAX_PATH] = "junk";
    std::string folder = "C:\\" + std::string(250, 'f') + "\\x"; // 255 characters
    // The folder part is 254 characters with its backslash, and 254 + 10 = 264 exceeds 259. Unlike
    // PN1, a refused PN2 empties its output, so no partial path is left in it.
    EXPECT_EQ(PN2(folder.c_str(), "longer.txt", out), nullptr);
    EXPECT_STREQ(out, "");
}

// FL14 works in place and takes the extension without its dot. It replaces what follows the last
// dot, provided that dot comes after the last backslash; otherwise it appends a dot and the
// extension. So plan.tar.gz loses gz alone, and the dot in .\plan belongs to the folder.
TEST(PathNames, SetTheExtensionOfTheFilePartOnly) {
    struct Case {
        const char* name;
        const char* extension;
        const char* out;
    } cases[] = {
        {"C:\\data\\plan.txt", "scn", "C:\\data\\plan.scn"},
        {"C:\\data.old\\plan", "scn", "C:\\data.old\\plan.scn"}, // dotted folder, no dot in name
        {"C:\\data\\plan.", "scn", "C:\\data\\plan.scn"},
        {"plan", "scn", "plan.scn"},
        {"plan.tar.gz", "zip", "plan.tar.zip"},
        {".\\plan", "scn", ".\\plan.scn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[MAX_PATH];
        std::strcpy(name, c.name);
        EXPECT_EQ(FL14(name, c.extension), name);
        EXPECT_STREQ(name, c.out);
    }
    // A result that would not fit leaves the name alone.
    std::string longName(255, 'n');
    char name[MAX_PATH];
    std::strcpy(name, longName.c_str());
    // 255 + 1 dot + 7 = 263 characters, above the limit of 259.
    EXPECT_EQ(FL14(name, "longext"), nullptr);
    EXPECT_EQ(std::string(name), longName);
}

TEST(PathNames, BuildFullFileNameUsesTheSameExtensionRule) {
    char out[MAX_PATH];
    // The dot in cat.v2 must not be taken for the start of the file's extension, or the folder
    // name would be cut.
    ASSERT_NE(STRING_BuildFullFileName(out, "C:\\cat.v2", "plan", "scn"), nullptr);
    EXPECT_STREQ(out, "C:\\cat.v2\\plan.scn");
}

// The type comes from the text after the last dot, whatever its case: f.dxf.bak is judged by bak
// and gives 0, and so does the bare word dxf, which has no dot. The extensions alk and ealk share
// type 3; null is accepted and gives 0.
TEST(PathNames, FileTypeFromTheExtension) {
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"a.dxf", 1}, {"A.DXF", 1}, {"x\\b.3ds", 2}, {"c.alk", 3},     {"c.EALK", 3},
        {"d.ALK", 3}, {"e.txt", 0}, {"dxf", 0},      {"f.dxf.bak", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FILE_GetTypeFromExt(c.name), c.type) << c.name;
    EXPECT_EQ(FILE_GetTypeFromExt(nullptr), 0);
}

// The root comes back with a closing backslash even when the input has none. For a network path it
// spans both server and share, and a bare name such as data merely gains the backslash, so the
// result is no proof that the path names a drive.
TEST(PathNames, RootNames) {
    struct Case {
        const char* path;
        const char* root;
    } cases[] = {
        {"C:\\data\\plan.scn", "C:\\"},
        {"d:", "d:\\"},
        {"\\\\server\\share\\folder\\file", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"data", "data\\"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH];
        EXPECT_STREQ(PATH_GetRootName(c.path, out), c.root) << c.path;
    }
}

// A plain name has to stay within its folder, so both kinds of slash, the drive colon, the empty
// name and the two dot names are refused. Leading dots alone do no harm: ...x is accepted.
TEST(PathNames, PlainFileNames) {
    for (const char* good : {"plan.scn", "a", "...x", "with blank"})
        EXPECT_TRUE(orvex::IsPlainFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "a\\b", "a/b", "C:x", "../x"})
        EXPECT_FALSE(orvex::IsPlainFileName(bad)) << bad;
    EXPECT_FALSE(orvex::IsPlainFileName(nullptr));
}

TEST(PathNames, EngineModuleFolderWithARelativeName) {
    char folder[MAX_PATH];
    ASSERT_TRUE(orvex::EngineModuleFolder(folder, sizeof folder));
    char out[MAX_PATH];
    // Module 0 stands for the engine's own module. Its folder already ends in a backslash, so the
    // relative name follows directly; a null name gives the folder itself.
    ASSERT_EQ(ML0(0, "data\\x.ini", out, sizeof out), out);
    EXPECT_EQ(std::string(out), std::string(folder) + "data\\x.ini");
    ASSERT_EQ(ML0(orvex::EngineModule(), nullptr, out, sizeof out), out);
    EXPECT_STREQ(out, folder);
    // A relative name alone filling the buffer, a whole that does not fit, an unknown module.
    EXPECT_EQ(ML0(0, "0123456789", out, 10), nullptr);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    // This size holds the folder and its terminator exactly, leaving no place for the
    // one-character name. The junk written before shows that the failing call itself empties the
    // buffer.
    EXPECT_EQ(ML0(0, "x", out, int(std::strlen(folder)) + 1), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ML0(orvex::EngineModule() + 77, nullptr, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "");
}

// ---- Names on disk -----------------------------------------------------------------------

using PathFiles = FileTest;

// FL8 takes the extension with its dot, unlike FL14. The dotted folder cat.v1 checks that just the
// file part is changed, which matters most for readme, where the folder's dot is the last one in
// the path.
TEST_F(PathFiles, RenameToAnotherExtension) {
    Put("cat.v1/plan.txt", "p");
    Put("cat.v1/plan.bak", "old backup");
    EXPECT_EQ(FL8(Eng("cat.v1\\plan.txt").c_str(), ".bak"), 1);
    EXPECT_FALSE(Exists("cat.v1/plan.txt"));
    EXPECT_EQ(Bytes("cat.v1/plan.bak"), "p"); // the file of the new name went first

    Put("cat.v1/readme", "r"); // no extension: the new one is added
    EXPECT_EQ(FL8(Eng("cat.v1\\readme").c_str(), ".old"), 1);
    EXPECT_EQ(Bytes("cat.v1/readme.old"), "r");

    EXPECT_EQ(FL8(Eng("cat.v1\\missing.txt").c_str(), ".bak"), 0);
    // Already of the new extension: the file stays.
    EXPECT_EQ(FL8(Eng("cat.v1\\plan.bak").c_str(), ".bak"), 1);
    // Names that differ in case alone count as the same file. This has to be noticed before the
    // target is cleared away, because deleting the file of the new name would delete the source
    // itself.
    EXPECT_EQ(FL8(Eng("cat.v1\\PLAN.bak").c_str(), ".BAK"), 1);
    EXPECT_EQ(Bytes("cat.v1/plan.bak"), "p");
    // An "extension" that would carry the file to another folder is refused.
    Put("x.txt", "x");
    EXPECT_EQ(FL8(Eng("x.txt").c_str(), "\\..\\..\\y"), 0);
    EXPECT_EQ(FL8(Eng("x.txt").c_str(), "/../y"), 0);
    EXPECT_TRUE(Exists("x.txt"));
}

// PATH_IsValid tidies the path in place: it trims blanks around it and backslashes at its end, but
// a drive root keeps or gains its single backslash. An empty or all-blank text counts as valid and
// is left as it is, so callers that need a folder must test for that themselves.
TEST_F(PathFiles, ValidFolders) {
    MakeFolder("data/sub");
    Put("file.txt", "f");
    struct Case {
        const char* path;
        int valid;
        const char* after;
    } cases[] = {
        {"  T:\\  ", 1, "T:\\"},
        {"T:", 1, "T:\\"},
        {"T:\\data\\\\", 1, "T:\\data"},
        {" T:\\data\\sub ", 1, "T:\\data\\sub"},
        {"T:\\missing", 0, "T:\\missing"},
        {"T:\\file.txt", 0, "T:\\file.txt"}, // a file is no folder
        {"", 1, ""},
        {"   ", 1, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.path + "]");
        char path[MAX_PATH];
        std::strcpy(path, c.path);
        EXPECT_EQ(PATH_IsValid(path), c.valid);
        EXPECT_STREQ(path, c.after);
    }
}

TEST_F(PathFiles, RelativeFoldersMustStartWithAnAsciiCharacter) {
    MakeFolder("et/data");
    MakeFolder("\xC3\xA9t/data"); // "ét" on the host
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
    char path[MAX_PATH] = "et\\data";
    EXPECT_EQ(PATH_IsValid(path), 1);
    // The same accented folder name, here as the single byte of the ANSI code page.
    std::strcpy(path, "\xE9t\\data");
    // Shows that the system does find the folder, so the 0 below comes from its first character
    // and not from a missing folder.
    ASSERT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(PATH_IsValid(path), 0);
}

// A path that starts with a single backslash is completed with the drive of the Windows folder.
// That folder is placed on D: here, while the other tests work on T:, so a wrong choice of drive
// would show.
TEST_F(PathFiles, ValidFolderOnTheWindowsDrive) {
    MakeFolder("d/WINDOWS");
    MakeFolder("d/data");
    platform::SetDriveRoot('D', Host("d"));
    platform::SetWindowsFolder(Host("d/WINDOWS"));
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    ASSERT_EQ(std::string(windows, 2), "D:");

    char path[MAX_PATH] = " \\data\\ ";
    EXPECT_EQ(PATH_IsValid(path), 1);
    EXPECT_STREQ(path, "D:\\data");

    std::strcpy(path, "\\nowhere");
    EXPECT_EQ(PATH_IsValid(path), 0);
    // The drive is written into the caller's path when the folder exists; on failure the text
    // stays as given.
    EXPECT_STREQ(path, "\\nowhere");

    // A two-letter relative folder is no drive root: it must exist like any folder.
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
    std::strcpy(path, "ab");
    EXPECT_EQ(PATH_IsValid(path), 0);
    MakeFolder("ab");
    EXPECT_EQ(PATH_IsValid(path), 1);
    EXPECT_STREQ(path, "ab");
}

// Subfolders do not count as content, and a missing folder is reported as empty too, so an answer
// of 1 does not prove that the folder exists.
TEST_F(PathFiles, EmptyFoldersCountFilesOnly) {
    MakeFolder("empty");
    MakeFolder("subs/inner");
    Put("full/a.txt", "a");
    EXPECT_EQ(PATH_IsEmpty(Eng("empty").c_str()), 1);
    EXPECT_EQ(PATH_IsEmpty(Eng("subs").c_str()), 1);
    EXPECT_EQ(PATH_IsEmpty(Eng("full").c_str()), 0);
    EXPECT_EQ(PATH_IsEmpty(Eng("full\\").c_str()), 0);
    EXPECT_EQ(PATH_IsEmpty(Eng("missing").c_str()), 1);
}

TEST_F(PathFiles, DriveTypes) {
    // The type is that of the path's root, so the file itself need not exist; none is created
    // here.
    EXPECT_EQ(PATH_GetDriveType(Eng("data\\x.txt").c_str()), GetDriveTypeA("T:\\"));
    EXPECT_EQ(PATH_GetDriveType("Q:\\x"), GetDriveTypeA("Q:\\"));
    EXPECT_EQ(PATH_GetDriveType("Q:\\x"), DRIVE_NO_ROOT_DIR);
}

TEST_F(PathFiles, ValidFileNames) {
    // FILE_IsValid tries names out in the current folder, so it is pointed at the test's own
    // drive, where leftovers can be checked.
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
    Put("exists here.txt", "keep");
    EXPECT_EQ(FILE_IsValid(Eng("exists here.txt").c_str()), 1);
    // Not there: the bare name is tried in the current folder, and removed again.
    EXPECT_EQ(FILE_IsValid("Q:\\nowhere\\plan.scn"), 1);
    // The bare name is the file part without its extension: plan for plan.scn.
    EXPECT_FALSE(Exists("plan"));
    // A blank is refused in a name that has to be tried out, although the existing file with a
    // blank was accepted above.
    EXPECT_EQ(FILE_IsValid("Q:\\nowhere\\my plan.scn"), 0);
    // 260 characters leave no place for the terminator within MAX_PATH.
    EXPECT_EQ(FILE_IsValid(std::string(MAX_PATH, 'a').c_str()), 0);
    // A file of the bare name already in the current folder is left as it was.
    Put("keep", "precious");
    EXPECT_EQ(FILE_IsValid("Q:\\nowhere\\keep.txt"), 1);
    EXPECT_EQ(Bytes("keep"), "precious");
    // A bare name that reaches another folder is no valid name.
    EXPECT_EQ(FILE_IsValid("Q:\\x\\a/../../escape.txt"), 0);

    // FL13A judges the full path where it stands: a missing folder gives 0, while FILE_IsValid
    // accepted a name under the missing Q:\nowhere. A new name leaves no file behind, and an
    // existing file keeps its content.
    EXPECT_EQ(FL13A(Eng("new.txt").c_str()), 1);
    EXPECT_FALSE(Exists("new.txt"));
    EXPECT_EQ(FL13A(Eng("exists here.txt").c_str()), 1);
    EXPECT_EQ(Bytes("exists here.txt"), "keep");
    EXPECT_EQ(FL13A(Eng("missing\\new.txt").c_str()), 0);
}

// A successful call also creates the empty file, which reserves the name: the second call with the
// same prefix must give another one. The file remains on disk until someone removes it.
TEST_F(PathFiles, TemporaryNames) {
    char first[MAX_PATH], second[MAX_PATH];
    ASSERT_NE(FILE_GetTempFileName("ovx", first), 0);
    ASSERT_NE(FILE_GetTempFileName("ovx", second), 0);
    EXPECT_STRNE(first, second);
    EXPECT_EQ(std::string(first).rfind("T:\\temp\\ovx", 0), 0u) << first;
    // This also covers existence: the error value has all bits set, the folder bit included, so a
    // missing file would fail here.
    EXPECT_EQ(GetFileAttributesA(first) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(std::filesystem::file_size(platform::HostPath(first)), 0u);
}

TEST_F(PathFiles, SpecialFolders) {
    MakeFolder("win");
    platform::SetWindowsFolder(Host("win"));
    char path[MAX_PATH] = "junk";
    EXPECT_EQ(PATHNAME_SHGetFolderPath(path, CSIDL_WINDOWS), 1);
    EXPECT_STREQ(path, "T:\\win");
    std::strcpy(path, "junk");
    // An id that cannot be resolved gives 0 and an empty path, so the old content of the buffer
    // cannot be mistaken for a folder.
    EXPECT_EQ(PATHNAME_SHGetFolderPath(path, 0x7E), 0);
    EXPECT_STREQ(path, "");
}

} // namespace
