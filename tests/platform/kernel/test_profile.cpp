/*
 * Checks the INI profile calls against real files, covering how text is parsed, what a write
 * changes on disk, and which error code a refused call leaves. The fixture points both the
 * settings folder and the Windows folder at a fresh folder, so a bare name such as t.ini lands
 * there. Tests either put exact bytes on disk and read them through the API, or write through the
 * API and compare the raw bytes. The platform folders and drive roots are process-wide state, so
 * they are set before each test and reset after it.
 */
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, used as the Windows folder, so that bare file names and
// WIN.INI land there.
class Profile : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test processes running side by side apart. A folder
    // left by an earlier run with the same id is removed first, since a stale WIN.INI would upset
    // the tests that expect none.
    void SetUp() override {
        const char* base = std::getenv("ORVEX_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = root / ("profile-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::SetSettingsFolder(dir_.string());
        platform::SetWindowsFolder(dir_.string());
    }
    // GoogleTest runs this even after a failed ASSERT, so drives mapped and folders redirected by
    // one test don't reach the next one in the same process.
    void TearDown() override {
        platform::ResetDriveRoots();
        platform::ResetSettings();
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Goes round the profile calls, as another program would. Truncating keeps an existing file's
    // inode, and the stream closes on return, so the bytes can be read by the time the next call
    // runs.
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream f(Path(name), std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // A missing file reads as an empty string, so a test that cares about the difference has to
    // check for existence itself.
    std::string ReadRaw(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    // Builds the result from the returned count rather than from the first NUL, so a wrong count
    // shows up as a wrong string even when the buffer is right.
    std::string Get(const char* section, const char* key, const char* def = "",
                    const char* file = "t.ini", DWORD size = 256) {
        // One byte more than the call is told about. If that last '#' changes, the call wrote
        // beyond its size.
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
        EXPECT_EQ(buf[size], '#') << "wrote past the buffer";
        return std::string(buf.data(), n);
    }

    // A NUL-separated list as returned, split into its strings.
    static std::vector<std::string> Split(const char* buf, DWORD n) {
        // The count n includes each string's NUL but not the extra one that ends the list. For
        // "a\0B\0" n is 4, and i goes 0, 2, 4 and stops. An empty entry still advances i by one,
        // so the loop ends.
        std::vector<std::string> out;
        for (DWORD i = 0; i < n;) {
            std::string s(buf + i);
            out.push_back(s);
            i += DWORD(s.size()) + 1;
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(Profile, SectionsAndKeysIgnoreWindows1252Case) {
    ASSERT_TRUE(WritePrivateProfileStringA("Catalogs", "Dir", "C:\\Cat", "t.ini"));
    EXPECT_EQ(Get("catalogs", "DIR"), "C:\\Cat");
    EXPECT_EQ(Get("CATALOGS", "dir"), "C:\\Cat");
    // Accented letters fold too.
    ASSERT_TRUE(WritePrivateProfileStringA("Paramètres", "Clé", "1", "t.ini"));
    // This only matches if both È and É fold to their lower case forms; folding ASCII alone would
    // miss the section as well as the key.
    EXPECT_EQ(Get("PARAMÈTRES", "CLÉ"), "1");
    // Writing through another case replaces the key in place instead of adding a second one.
    ASSERT_TRUE(WritePrivateProfileStringA("CATALOGS", "dir", "D:\\x", "t.ini"));
    // The first spelling of the section and key stays, although the last write used CATALOGS and
    // dir. A blank line was put before the section that was added second.
    EXPECT_EQ(ReadRaw("t.ini"), "[Catalogs]\r\nDir=D:\\x\r\n\r\n[Paramètres]\r\nClé=1\r\n");
}

TEST_F(Profile, ReadsTrimQuotesAndSkipComments) {
    // The line ends are mixed on purpose: b ends in CR LF, the others in LF, and the last line has
    // none. None of them may leak into a value.
    WriteRaw("t.ini", "; head comment\n"
                      "  [ Main ]  \n"
                      "  a =  one two  \n"
                      "b=\"  quoted  \"\r\n"
                      "c='single'\n"
                      "d=\"unbalanced'\n"
                      "e=\"\n"
                      ";f=commented\n"
                      "g=x;not a comment\n"
                      "h=a=b\n"
                      "i=\xE9t\xE9\x80\n"
                      "[Other]\n"
                      "a=other");
    EXPECT_EQ(Get("Main", "a"), "one two");
    // Blanks are trimmed outside the quotes only, so quoting is how a value keeps its outer
    // spaces. Quotes come off only as a matching pair, which is why d and the lone quote in e stay
    // as written.
    EXPECT_EQ(Get("Main", "b"), "  quoted  ");
    EXPECT_EQ(Get("Main", "c"), "single");
    EXPECT_EQ(Get("Main", "d"), "\"unbalanced'");
    EXPECT_EQ(Get("Main", "e"), "\"");
    EXPECT_EQ(Get("Main", "f", "none"), "none");
    // Asking for the key with its semicolon must fail too: a comment line is no key under either
    // name.
    EXPECT_EQ(Get("Main", ";f", "none"), "none");
    // A semicolon starts a comment only at the head of a line, and the first '=' ends the key, so
    // later ones belong to the value.
    EXPECT_EQ(Get("Main", "g"), "x;not a comment");
    EXPECT_EQ(Get("Main", "h"), "a=b");
    EXPECT_EQ(Get("Main", "i"), "\xE9t\xE9\x80"); // bytes kept as they are
    EXPECT_EQ(Get("Other", "a"), "other");        // last line without a line end
}

TEST_F(Profile, MissingValuesGiveTheDefaultWithoutTrailingBlanks) {
    WriteRaw("t.ini", "[S]\r\nk=v\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* file;
        std::string expected;
    } cases[] = {
        {"S", "missing", "dflt  \t", "t.ini", "dflt"},
        {"Missing", "k", "  lead", "t.ini", "  lead"},
        {"S", "missing", nullptr, "t.ini", ""},
        {"S", "k", "dflt", "absent.ini", "dflt"},
    };
    for (const Case& c : cases) {
        char buf[64];
        // Cleared first, so the code checked below must come from this call. A missing key,
        // section and file all report the same error.
        SetLastError(0);
        // The default loses its trailing blanks but keeps its leading ones, unlike a value read
        // from the file, which is trimmed at both ends. A null default acts as an empty string.
        DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, sizeof buf, c.file);
        EXPECT_EQ(n, c.expected.size()) << c.key;
        EXPECT_EQ(std::string(buf), c.expected) << c.key;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << c.key;
    }
    EXPECT_FALSE(fs::exists(Path("absent.ini"))); // reading never creates a file
}

TEST_F(Profile, LongValuesAreCutToTheBuffer) {
    WriteRaw("t.ini", "[S]\nk=abcdefghij\n");
    char buf[8];
    // The size counts the NUL, so 8 bytes hold 7 characters of the 10, and the return value is the
    // length copied, not the length needed.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, 8, "t.ini"), 7u);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // Exactly fitting: the whole value.
    char fit[11];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", fit, 11, "t.ini"), 10u);
    EXPECT_STREQ(fit, "abcdefghij");
    // The default is cut the same way.
    EXPECT_EQ(GetPrivateProfileStringA("S", "x", "0123456789", buf, 8, "t.ini"), 7u);
    EXPECT_STREQ(buf, "0123456");
    // One byte: only the NUL.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, 1, "t.ini"), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", nullptr, 8, "t.ini"), 0u);
}

TEST_F(Profile, LinesOfAnyLengthAreKeptWhole) {
    std::string big(100000, 'x');
    // Puts an '=' deep inside the value, so splitting the line "big=xxx..." anywhere but at the
    // first '=' would break it.
    big[50000] = '=';
    ASSERT_TRUE(WritePrivateProfileStringA("S", "big", big.c_str(), "t.ini"));
    // A second write has to read the long line and write it out again, so this also catches a line
    // cut or split on the way through.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "after", "1", "t.ini"));
    EXPECT_EQ(Get("S", "big", "", "t.ini", 200000), big);
    EXPECT_EQ(Get("S", "after"), "1");
}

TEST_F(Profile, ListsOfSectionsAndKeys) {
    WriteRaw("t.ini",
             "[One]\na=1\n; c=comment\nB = 2\nstray line\n[Two]\n[one]\nz=9\n[Three]\nx=\n");
    char buf[256];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "t.ini");
    // The later [one] is the same name as [One] and is listed once, under the first spelling.
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(buf[n], '\0'); // the final extra NUL
    // "One", "Two" and "Three" with a NUL each take 4 + 4 + 6 = 14 bytes. The closing NUL sits at
    // buf[14] and isn't counted.
    EXPECT_EQ(n, 14u);
    n = GetPrivateProfileSectionNamesA(buf, sizeof buf, "t.ini");
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"One", "Two", "Three"}));

    n = GetPrivateProfileStringA("ONE", nullptr, "", buf, sizeof buf, "t.ini");
    // Only the first section of a repeated name is read, so z from the later [one] is absent.
    // "stray line" has no '=' and is no key, though the whole-section call below does return it.
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"a", "B"}));
    // The section exists but has no keys, so the answer is an empty list and not the default. Both
    // NULs are still written.
    n = GetPrivateProfileStringA("Two", nullptr, "dflt", buf, sizeof buf, "t.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');

    n = GetPrivateProfileSectionA("One", buf, sizeof buf, "t.ini");
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"a=1", "B=2", "stray line"}));
    n = GetPrivateProfileSectionA("Three", buf, sizeof buf, "t.ini");
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"x="}));
    n = GetPrivateProfileSectionA("None", buf, sizeof buf, "t.ini");
    EXPECT_EQ(n, 0u);
}

TEST_F(Profile, CutListsEndWithTwoNulsAndGiveSizeMinusTwo) {
    WriteRaw("t.ini", "[Alpha]\n[Beta]\n[Gamma]\n");
    // "Alpha\0Beta\0Gamma\0\0" needs 18 bytes.
    for (DWORD size : {17u, 12u, 8u, 2u}) {
        std::vector<char> buf(size + 1, '#');
        DWORD n = GetPrivateProfileSectionNamesA(buf.data(), size, "t.ini");
        // With size 12, the list is cut to the 10 bytes "Alpha\0Beta", and two NULs fill bytes 10
        // and 11. With size 2 there is room for the NULs only, and the count is 0.
        EXPECT_EQ(n, size - 2) << size;
        EXPECT_EQ(buf[size - 2], '\0') << size;
        EXPECT_EQ(buf[size - 1], '\0') << size;
        EXPECT_EQ(buf[size], '#') << size;
    }
    char buf[18];
    // The smallest size that fits everything: the names and their NULs take 6 + 5 + 6 = 17 bytes,
    // and the closing NUL is the 18th.
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, 18, "t.ini"), 17u);
    EXPECT_EQ(std::string(buf, 18), std::string("Alpha\0Beta\0Gamma\0\0", 18));
}

TEST_F(Profile, IntegersReadSignAndLeadingDigits) {
    WriteRaw("t.ini", "[N]\n"
                      "plain=42\n"
                      "neg=-17\n"
                      "pos=+8\n"
                      "trail=12abc\n"
                      "blank=  7  \n"
                      "quoted=\"5\"\n"
                      "word=abc\n"
                      "empty=\n"
                      "sign=-\n"
                      "hex=0x1F\n"
                      "big=4294967297\n");
    // The default -99 marks entries with no digits to read, such as "abc", an empty value or a
    // lone sign. 0x1F gives 0 because reading stops at the x, and 4294967297 is 2^32 + 1, which
    // wraps to 1.
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"plain", 42}, {"neg", -17},  {"pos", 8},    {"trail", 12},
                 {"blank", 7},  {"quoted", 5}, {"word", -99}, {"empty", -99},
                 {"sign", -99}, {"hex", 0},    {"big", 1},    {"missing", -99}};
    for (const Case& c : cases)
        EXPECT_EQ(int32_t(GetPrivateProfileIntA("n", c.key, -99, "t.ini")), c.expected) << c.key;
    EXPECT_EQ(int32_t(GetPrivateProfileIntA("n", "plain", -99, "absent.ini")), -99);
}

TEST_F(Profile, WritesKeepCommentsOrderAndOtherLines) {
    WriteRaw("t.ini", "; settings\n"
                      "[A]\n"
                      "first=1\n"
                      "; keep me\n"
                      "second=2\n"
                      "weird line\n"
                      "\n"
                      "[B]\n"
                      "x=1\n");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "FIRST", "one", "t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "third", "3", "t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("B", "y", "2", "t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("C", "z", "3", "t.ini"));
    // The write changes every line end to CR LF but keeps the spelling "first". The new key goes
    // before the blank line that closes [A], so the gap between sections stays where it was.
    EXPECT_EQ(ReadRaw("t.ini"), "; settings\r\n"
                                "[A]\r\n"
                                "first=one\r\n"
                                "; keep me\r\n"
                                "second=2\r\n"
                                "weird line\r\n"
                                "third=3\r\n"
                                "\r\n"
                                "[B]\r\n"
                                "x=1\r\n"
                                "y=2\r\n"
                                "\r\n"
                                "[C]\r\n"
                                "z=3\r\n");
}

TEST_F(Profile, NullValueDeletesKeyAndNullKeyDeletesSection) {
    WriteRaw("t.ini", "[A]\r\nk=1\r\nm=2\r\n\r\n[B]\r\nk=3\r\n[a]\r\nn=4\r\n[C]\r\nk=5\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "K", nullptr, "t.ini"));
    EXPECT_EQ(Get("A", "k", "gone"), "gone");
    EXPECT_EQ(Get("A", "m"), "2");
    // A null key removes each section of that name, the later [a] included, along with the blank
    // line after it. Deleting a key, as above, touched only the one line.
    ASSERT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "t.ini"));
    EXPECT_EQ(ReadRaw("t.ini"), "[B]\r\nk=3\r\n[C]\r\nk=5\r\n");
    // Deleting what isn't there succeeds and leaves the file as it is.
    ASSERT_TRUE(WritePrivateProfileStringA("B", "none", nullptr, "t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("None", nullptr, nullptr, "t.ini"));
    EXPECT_EQ(ReadRaw("t.ini"), "[B]\r\nk=3\r\n[C]\r\nk=5\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("B", "k", nullptr, "absent.ini"));
    EXPECT_FALSE(fs::exists(Path("absent.ini")));
}

TEST_F(Profile, WritingCreatesTheFileAndTheSection) {
    ASSERT_TRUE(WritePrivateProfileStringA("New", "key", "value", "fresh.ini"));
    EXPECT_EQ(ReadRaw("fresh.ini"), "[New]\r\nkey=value\r\n");
    // With a folder, the name is an engine path.
    fs::create_directories(dir_ / "sub");
    // An absolute host path is accepted here as it stands, without a drive letter.
    std::string enginePath = Path("sub/Other.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", enginePath.c_str()));
    EXPECT_EQ(ReadRaw("sub/Other.ini"), "[S]\r\nk=v\r\n");
    // A folder that doesn't exist fails cleanly.
    std::string bad = Path("nowhere/x.ini");
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", bad.c_str()));
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(Profile, EnginePathsGoThroughTheDriveMap) {
    fs::create_directories(dir_ / "Data" / "Sub");
    WriteRaw("Data/Sub/Engine.ini", "[S]\nk=v\n");
    platform::SetDriveRoot('D', dir_.string());
    // The folders, the file name and the drive letter all match without case, and either slash
    // works. The write below must find the same file instead of making a second one.
    EXPECT_EQ(Get("S", "k", "", "D:\\DATA\\sub\\engine.INI"), "v");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "w", "d:/data/SUB/Engine.ini"));
    EXPECT_EQ(ReadRaw("Data/Sub/Engine.ini"), "[S]\r\nk=w\r\n");
    // A drive that maps nowhere names no file.
    EXPECT_EQ(Get("S", "k", "dflt", "Q:\\x.ini"), "dflt");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "Q:\\x.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", ""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Profile, BareNamesWithAccentsAreHostNamesInUtf8) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "1", "Réglages.ini"));
    // The u8 prefix fixes the expected bytes as UTF-8, whereas the plain literal above is in
    // whatever character set the compiler uses for narrow strings.
    EXPECT_TRUE(fs::exists(dir_ / u8"Réglages.ini"));
    EXPECT_EQ(Get("S", "k", "", "RÉGLAGES.INI"), "1");
}

TEST_F(Profile, BareNamesAreFoundInTheWindowsFolderWithoutCase) {
    WriteRaw("Mixed.INI", "[S]\nk=v\n");
    EXPECT_EQ(Get("S", "k", "", "mixed.ini"), "v");
    // The write must look for an existing file without regard to case before it creates one, or
    // the folder would end up with both Mixed.INI and MIXED.ini.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "w", "MIXED.ini"));
    EXPECT_EQ(ReadRaw("Mixed.INI"), "[S]\r\nk=w\r\n");
    EXPECT_FALSE(fs::exists(Path("MIXED.ini")));
}

TEST_F(Profile, FileChangedBehindOurBackIsSeenAtOnce) {
    WriteRaw("t.ini", "[S]\nk=1\n");
    EXPECT_EQ(Get("S", "k"), "1");
    // Same size, same inode, written within the same clock tick.
    WriteRaw("t.ini", "[S]\nk=2\n");
    // Size, inode and possibly the time stamp are the same as before, so a cache that trusted
    // those alone would still answer 1.
    EXPECT_EQ(Get("S", "k"), "2");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "t.ini"), 2u);
    // And a write starts from what is on disk now.
    WriteRaw("t.ini", "[S]\nk=3\nadded=1\n");
    // Were the write to start from text read earlier, it would drop the "added" key and bring back
    // the old k.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "other", "x", "t.ini"));
    EXPECT_EQ(Get("S", "added"), "1");
    fs::remove(Path("t.ini"));
    EXPECT_EQ(Get("S", "k", "gone"), "gone");
}

TEST_F(Profile, FailedWriteLeavesTheFileIntact) {
    WriteRaw("t.ini", "[S]\nk=1\n");
    // A file size limit makes the write of the new contents fail half-way, as a full disk
    // would (and binds root too, unlike permissions).
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again. 4096 bytes is less than
    // the 10000-byte value, so the new contents can't fit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(10000, 'v');
    BOOL ok = WritePrivateProfileStringA("S", "k", big.c_str(), "t.ini");
    // The error is saved at once and the limit restored before any check runs, so neither later
    // calls nor the test's own output are affected by them.
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_DISK_FULL);
    // The bare LF line ends are part of the proof: a completed write would have turned them into
    // CR LF.
    EXPECT_EQ(ReadRaw("t.ini"), "[S]\nk=1\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_), {}).size(), 1u);
}

TEST_F(Profile, ReadOnlyFilesAreNotWritten) {
    WriteRaw("ro.ini", "[S]\nk=1\n");
    fs::permissions(Path("ro.ini"), fs::perms::owner_read | fs::perms::group_read);
    // On POSIX, renaming a new file over an old one needs rights on the folder only, so a save
    // done that way has to look at the file's own write permission to refuse.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2", "ro.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get("S", "k", "", "ro.ini"), "1");
}

TEST_F(Profile, WritesKeepPermissionsAndFollowLinks) {
    WriteRaw("real.ini", "[S]\nk=1\n");
    fs::permissions(Path("real.ini"), fs::perms::owner_read | fs::perms::owner_write);
    // Renaming a new file onto link.ini itself would replace the link with a plain file and leave
    // real.ini old. The write has to resolve the link and save at its target.
    fs::create_symlink(Path("real.ini"), Path("link.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", "link.ini"));
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
    EXPECT_EQ(ReadRaw("real.ini"), "[S]\r\nk=2\r\n");
    EXPECT_EQ(fs::status(Path("real.ini")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Profile, LineBreaksInNamesOrValuesAreRefused) {
    WriteRaw("t.ini", "[S]\nk=1\n");
    // Written as it is, this value would end the line early and add a section of its own, so the
    // call refuses it rather than escaping it. Keys and section names follow the same rule.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2\r\n[Forged]\r\nx=1", "t.ini"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k\nx", "2", "t.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("S\n", "k", "2", "t.ini"));
    // A null section is an error when a key is given; only the call with all three null, at the
    // end of this test, succeeds.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "2", "t.ini"));
    EXPECT_EQ(ReadRaw("t.ini"), "[S]\nk=1\n");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "t.ini")); // flush
}

TEST_F(Profile, WriteSectionReplacesTheContents) {
    WriteRaw("t.ini", "[A]\nold=1\n; gone too\nold2=2\n\n[B]\nb=1\n");
    // The list must end in two NULs: one is written in the literal and the compiler adds the
    // other.
    ASSERT_TRUE(WritePrivateProfileSectionA("a", "n1=x\0n2=y\0", "t.ini"));
    // The old comment goes with the old keys, but the header keeps its spelling and the blank line
    // before [B] stays.
    EXPECT_EQ(ReadRaw("t.ini"), "[A]\r\nn1=x\r\nn2=y\r\n\r\n[B]\r\nb=1\r\n");
    ASSERT_TRUE(WritePrivateProfileSectionA("C", "c=3\0", "t.ini"));
    EXPECT_EQ(Get("C", "c"), "3");
    ASSERT_TRUE(WritePrivateProfileSectionA("A", nullptr, "t.ini"));
    EXPECT_EQ(Get("A", "n1", "gone"), "gone");
    EXPECT_FALSE(WritePrivateProfileSectionA("B", "x=1\nforged\0", "t.ini"));
}

// Each write reads the file, changes it and saves it whole. Unless those steps are done as one,
// two threads start from the same text and the later save drops the other's key. The file doesn't
// exist at first, so its creation is contested too.
TEST_F(Profile, ConcurrentWritersLoseNoKey) {
    constexpr int kThreads = 4, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                WritePrivateProfileStringA("S", key.c_str(), "v", "c.ini");
            }
        });
    for (auto& th : threads)
        th.join();
    char buf[4096];
    DWORD n = GetPrivateProfileStringA("S", nullptr, "", buf, sizeof buf, "c.ini");
    // 4 threads with 25 distinct keys give 100. The names and their NULs take 560 bytes, well
    // inside the buffer, so a low count means lost keys and not a cut list.
    EXPECT_EQ(Split(buf, n).size(), size_t(kThreads * kKeys));
}

TEST_F(Profile, WinIniIsCreatedWithFrenchDefaults) {
    EXPECT_FALSE(fs::exists(Path("WIN.INI")));
    char buf[64];
    // The default "." differs from the expected ",", so the answer can only have come from the
    // file that this first read created.
    EXPECT_EQ(GetProfileStringA("intl", "sDecimal", ".", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, ",");
    EXPECT_TRUE(fs::exists(Path("WIN.INI")));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"windows", "device", platform::kWinIniDevice},
        {"intl", "iCountry", "33"},
        {"intl", "sLanguage", "fra"},
        {"intl", "sCountry", "France"},
        {"intl", "sThousand", " "},
        {"intl", "sShortDate", "dd/MM/yyyy"},
        {"intl", "sDate", "/"},
        {"intl", "sTime", ":"},
        {"intl", "sCurrency", "\x80"},
        {"intl", "iCurrDigits", "2"},
        {"intl", "iDate", "1"},
        {"intl", "iTime", "1"},
        {"MAIL", "MAPI", "1"},
    };
    for (const Case& c : cases) {
        // "?" is none of the expected values, so a key absent from the file fails the check.
        GetProfileStringA(c.section, c.key, "?", buf, sizeof buf);
        EXPECT_STREQ(buf, c.expected) << c.key;
    }
    EXPECT_EQ(GetProfileIntA("Intl", "ICOUNTRY", 0), 33u);
    // The bare name and the profile calls reach the same file.
    EXPECT_EQ(Get("MAIL", "MAPI", "", "win.ini"), "1");
    DWORD n = GetProfileSectionA("mail", buf, sizeof buf);
    EXPECT_EQ(Split(buf, n), (std::vector<std::string>{"MAPI=1"}));
}

TEST_F(Profile, WinIniWrittenByATestIsKept) {
    WriteRaw("WIN.INI", "[intl]\r\nsDecimal=.\r\n");
    char buf[16];
    GetProfileStringA("intl", "sDecimal", ",", buf, sizeof buf);
    EXPECT_STREQ(buf, ".");
    // An existing WIN.INI isn't topped up with the built-in values: iCountry is missing here, so
    // the caller's 1 comes back and not 33.
    EXPECT_EQ(GetProfileIntA("intl", "iCountry", 1), 1u);
    ASSERT_TRUE(WriteProfileStringA("intl", "sDate", "-"));
    EXPECT_EQ(ReadRaw("WIN.INI"), "[intl]\r\nsDecimal=.\r\nsDate=-\r\n");
    ASSERT_TRUE(WriteProfileSectionA("MAIL", "MAPI=0\0"));
    EXPECT_EQ(GetProfileIntA("mail", "mapi", 1), 0u);
}

TEST_F(Profile, WinIniFollowsTheWindowsFolderSetting) {
    fs::create_directories(dir_ / "win2");
    // The setting is changed after SetUp and before any profile call, so WIN.INI must be looked
    // up, and created with its defaults, in the folder set last.
    platform::SetWindowsFolder((dir_ / "win2").string());
    EXPECT_EQ(platform::WinIniPath(), (dir_ / "win2" / "WIN.INI").string());
    EXPECT_EQ(GetProfileIntA("intl", "iDate", 0), 1u);
    EXPECT_TRUE(fs::exists(dir_ / "win2" / "WIN.INI"));
    EXPECT_FALSE(fs::exists(Path("WIN.INI")));
}

} // namespace
