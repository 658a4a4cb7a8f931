// The application exports, called through liborvex.so as a host calls them.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/catalogue.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

// The buffer starts as "?", so that answer means the call wrote nothing, as for an ended session.
// Eight bytes hold 7 characters and the NUL.
std::string Language(int32_t id) {
    char code[8] = "?";
    A10008(id, code);
    return code;
}

// Counts occurrences, overlapping ones included, since the search resumes one character further
// on. The result equals a number of lines only when the text stands once in each.
int CountLines(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Application : public FlatTest {};

TEST_F(Application, SessionsStartWithEnglishAndTakeTheirLanguage) {
    const int32_t id = Start("");
    ASSERT_NE(id, 0);
    EXPECT_EQ(Language(id), "ENG");
    EXPECT_EQ(A10007(id, "FRA"), 1);
    EXPECT_EQ(Language(id), "FRA");
    EXPECT_EQ(A10007(id, "TOOLONGCODE"), 1);
    EXPECT_EQ(Language(id), "TOOLONG"); // at most 7 characters fit
    // The default session lives on whatever is asked.
    EXPECT_EQ(A10003(0), 1);
    EXPECT_EQ(Language(0), "ENG");
    char info[32000] = "x";
    EXPECT_EQ(C10000(0, info, 10), 1) << "the default session still has its catalogue";
    EXPECT_STREQ(info, "");
    EXPECT_EQ(A10003(id), 1);
    // The session is already ended, so TearDown must not end it again.
    sessions_.clear();
    EXPECT_EQ(Language(id), "?");
    EXPECT_EQ(A10003(id), 0);
}

TEST_F(Application, IniNamesArePlainFileNames) {
    // Folder separators of both kinds, a drive prefix, the bare parent folder and an overlong name
    // must each be refused with 0.
    for (const char* bad : {"..\\x.ini", "../x.ini", "c:x.ini", "sub\\x.ini", "/etc/x.ini", "..",
                            "a-name-of-forty-characters-is-too-long.ini"})
        EXPECT_EQ(A10001(bad), 0) << bad;
    EXPECT_NE(Start(nullptr), 0); // no name: "space.ini"
    const int32_t id = Start("space.ini");
    EXPECT_NE(id, 0);
}

TEST_F(Application, ContextsOfIniNamesThatDifferInCaseAreInstalledEach) {
    // Started before the log is on, so its own installation is not counted. It puts another
    // context in place, so that both starts below have to install theirs.
    ASSERT_NE(Start("other.ini"), 0);
    A10015(1);
    ASSERT_NE(Start("space.ini"), 0);
    ASSERT_NE(Start("SPACE.INI"), 0);
    const std::string log = ReadFile(Engine("zarsdk.txt"));
    // One installation for each spelling: a comparison that ignored case would give 1.
    EXPECT_EQ(CountLines(log, "IDATA::InstallUserContext( ) begin"), 2) << log;
    const std::string ini = ReadFile(Engine("zarsdk.ini"));
    EXPECT_NE(ini.find("SPACE.INI"), std::string::npos) << ini;
}

TEST_F(Application, DebugLogLinesAndTheSwitchOfTheLog) {
    EXPECT_EQ(A10015(1), 1);
    std::string log = ReadFile(Engine("zarsdk.txt"));
    EXPECT_EQ(CountLines(log, "APP_SetDebugMode( )"), 1);
    EXPECT_NE(log.find("APP_SetDebugMode( ) : TRUE"), std::string::npos) << log;
    const int32_t id = Start("");
    log = ReadFile(Engine("zarsdk.txt"));
    // The pattern ends in a carriage return because getline takes off only the newline. The
    // session field allows up to nine spaces or minus signs before its last digits.
    const std::regex alloc(R"(^\d+ : .+ : [ -]{0,9}\d+ : APP_Alloc\( \) begin : \t\r$)");
    std::istringstream lines(log);
    std::string line;
    int matched = 0;
    while (std::getline(lines, line))
        if (std::regex_match(line, alloc)) {
            ++matched;
            const std::string idText = std::to_string(id);
            // The id is right-aligned in ten columns: one of four digits has six spaces before it.
            EXPECT_NE(line.find(" : " + std::string(10 - idText.size(), ' ') + idText + " : "),
                      std::string::npos);
        }
    EXPECT_EQ(matched, 1) << log;
    EXPECT_EQ(A10015(0), 1);
    log = ReadFile(Engine("zarsdk.txt"));
    EXPECT_EQ(CountLines(log, "APP_SetDebugMode( ) : FALSE"), 1);
    // Debug mode is off already, so this second call must add no line to the log read just before.
    A10015(0);
    EXPECT_EQ(ReadFile(Engine("zarsdk.txt")), log);
}

TEST_F(Application, TheDebugKeysAreWrittenInDebugModeOnly) {
    WriteFile(Engine("own.ini"), "[Veltura]\r\nTexturesDir=\r\n");
    ASSERT_NE(Start("own.ini"), 0);
    EXPECT_FALSE(fs::exists(Engine("zarsdk.ini"))) << "an installation is not written to";
    EXPECT_FALSE(fs::exists(Engine("zarsdk.txt")));
    A10015(1);
    // Another context is installed in between, so that own.ini is installed again, this time in
    // debug mode.
    ASSERT_NE(Start("space.ini"), 0);
    ASSERT_NE(Start("own.ini"), 0);
    const std::string ini = ReadFile(Engine("zarsdk.ini"));
    // The newline put before each key requires it to begin a line, and the spaces before the first
    // equals sign are part of the match.
    for (const char* key : {"IniFile    =", "CatalogsDir=", "TexturesDir=", "ConfigFile=", "SuppliersFile="})
        EXPECT_NE(ini.find(std::string("\n") + key), std::string::npos) << key << "\n" << ini;
    fs::remove(Engine("own.ini"));
}

// An engine folder that cannot take the debug files: they go to the user's settings folder,
// never to the file system's root (where the drive C: leads).
TEST_F(Application, DebugFilesOfAnEngineFolderThatCannotTakeThemGoToTheUsersFolder) {
    const std::string user = platform::SettingsFolder();
    std::error_code ec;
    // Files left by an earlier run would satisfy the searches below, so they go first.
    fs::remove(user + "/zarsdk.ini", ec);
    fs::remove(user + "/zarsdk.txt", ec);
    // Names the engine's folder cannot have as files (whoever runs the test).
    fs::create_directories(Engine("zarsdk.ini/x"));
    fs::create_directories(Engine("zarsdk.txt/x"));
    // The root may already hold files of these names, so the test compares with the state before
    // it rather than asking for their absence.
    const bool rootIni = fs::exists("/zarsdk.ini"), rootTxt = fs::exists("/zarsdk.txt");
    // An INI file no other test starts a session on: its context is installed here, which
    // is when the debug keys are written.
    WriteFile(Engine("debug-user.ini"), "[Veltura]\r\nTexturesDir=\r\n");
    A10015(1);
    ASSERT_NE(Start("debug-user.ini"), 0);
    // The log is closed to new lines before the files are read and removed.
    A10015(0);
    fs::remove(Engine("debug-user.ini"), ec);
    EXPECT_NE(ReadFile(user + "/zarsdk.ini").find("ConfigFile="), std::string::npos);
    EXPECT_NE(ReadFile(user + "/zarsdk.txt").find("APP_Alloc( ) begin"), std::string::npos);
    EXPECT_EQ(fs::exists("/zarsdk.ini"), rootIni);
    EXPECT_EQ(fs::exists("/zarsdk.txt"), rootTxt);
    // These are folders with a child, which the plain remove in TearDown cannot delete.
    fs::remove_all(Engine("zarsdk.ini"), ec);
    fs::remove_all(Engine("zarsdk.txt"), ec);
    fs::remove(user + "/zarsdk.ini", ec);
    fs::remove(user + "/zarsdk.txt", ec);
}

// Two programs on one session root number their sessions alike from the start: ending one's
// sessions leaves the other's folders and files.
TEST_F(Application, ProgramsSharingASessionRootKeepEachOthersFolders) {
    const std::string root = Engine("shared-root");
    fs::create_directories(root);
    // The first pipe brings the child's session id to the parent. The second holds the child until
    // the parent closes its writing end, so that both programs have live sessions at the same
    // time.
    int started[2], release[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    // The child leaves through _exit with its result as the status, so it neither goes on with the
    // remaining tests nor runs the exit handlers inherited from the parent.
    if (other == 0) {
        ::close(release[1]); // or the read below would never see the end
        ::close(started[0]);
        A10005(platform::EnginePath(root).c_str());
        int32_t id = A10001("");
        // A failed start is still reported as 0 below, so the parent stops at an assertion instead
        // of waiting.
        if (id) {
            fs::create_directories(root + "/" + std::to_string(id));
            WriteFile(root + "/" + std::to_string(id) + "/work.scn", "the other program's");
        }
        (void)!::write(started[1], &id, sizeof id);
        // Nothing is written into the release pipe: the read returns at its end, once every
        // writing end is closed.
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(A10003(id) == 1 ? 0 : 1);
    }
    ::close(started[1]);
    ::close(release[0]);
    int32_t otherId = 0;
    // Waits until the child has its session, folder and file, so the parent's starts below compete
    // with an id already in use.
    ASSERT_EQ(::read(started[0], &otherId, sizeof otherId), ssize_t(sizeof otherId));
    ::close(started[0]);
    ASSERT_NE(otherId, 0);
    const std::string otherFolder = root + "/" + std::to_string(otherId);

    A10005(platform::EnginePath(root).c_str());
    std::vector<int32_t> mine;
    for (int i = 0; i < 3; ++i) {
        const int32_t id = Start("");
        ASSERT_NE(id, 0);
        EXPECT_NE(id, otherId) << "an id the other program holds is never handed out";
        // The test makes the folder itself, named after the session id, so its absence later shows
        // that ending the session removed it.
        fs::create_directories(root + "/" + std::to_string(id));
        WriteFile(root + "/" + std::to_string(id) + "/mine.scn", "mine");
        mine.push_back(id);
    }
    for (int32_t id : mine) {
        EXPECT_EQ(A10003(id), 1);
        EXPECT_FALSE(fs::exists(root + "/" + std::to_string(id)));
    }
    sessions_.clear();
    EXPECT_EQ(ReadFile(otherFolder + "/work.scn"), "the other program's");

    ::close(release[1]);
    int status = -1;
    // Closing the pipe let the child end its session. Its folder can be checked only after this
    // wait, or the check could run before the deletion.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(otherFolder)) << "its own program deletes it";
    A10005("");
    fs::remove_all(root);
}

TEST_F(Application, IdleSessionsAreFreedWithTheirFoldersOnTheFakeClock) {
    // With the clock fixed, idle times are exact and the test does not sleep.
    platform::SetFakeClock(1'800'000'000'000LL);
    const std::string root = Engine("root");
    fs::create_directories(root);
    A10004(1);
    A10005(platform::EnginePath(root).c_str());
    const int32_t a = Start("");
    const int32_t b = Start("");
    fs::create_directories(root + "/" + std::to_string(a));
    fs::create_directories(Engine("outside"));
    WriteFile(Engine("outside/keep.txt"), "keep");
    // The link leads out of the session's folder: deleting that folder must remove the link and
    // leave the file behind it.
    fs::create_directory_symlink(Engine("outside"), root + "/" + std::to_string(a) + "/link");
    platform::AdvanceFakeClock(60'000);
    A10008(b, nullptr) ; // a touch keeps b fresh
    Start("");
    EXPECT_EQ(Language(a), "ENG"); // 60 s idle: kept (and touched again now)
    // The language query above touched a at 60,000 ms, so at the next start, at 121,000 ms, it has
    // been idle for 61,000 and is freed. Session b is touched again just before and stays.
    platform::AdvanceFakeClock(61'000);
    A10008(b, nullptr);
    Start("");
    EXPECT_EQ(Language(a), "?");
    EXPECT_FALSE(fs::exists(root + "/" + std::to_string(a)));
    EXPECT_TRUE(fs::exists(Engine("outside/keep.txt")));
    A10004(0);
    // With the freeing switched off, even ten million idle milliseconds must leave b alive.
    platform::AdvanceFakeClock(10'000'000);
    Start("");
    EXPECT_EQ(Language(b), "ENG");
    // The fake clock would otherwise stay in force for the tests that follow in this process.
    platform::ClearFakeClock();
    fs::remove_all(root);
    fs::remove_all(Engine("outside"));
}

TEST_F(Application, CallParametersOfTheDefaultSession) {
    EXPECT_EQ(A10012(0), 0);
    char out[1024] = "x";
    EXPECT_EQ(A10013(0, out, 5), 1);
    EXPECT_STREQ(out, "0");
    // Writing is accepted for entry 7 and refused for entry 5, although 5 can be read.
    EXPECT_EQ(A10014(0, "text", 7), 1);
    EXPECT_EQ(A10014(0, "text", 5), 0);
    EXPECT_EQ(A10011(0), 0);
    EXPECT_EQ(A10011(12345), 0);
}

TEST_F(Application, DefaultSessionTranslatesNothing) {
    char out[8] = {};
    // The answer 0 says that nothing was translated, yet the source text is copied, cut to 7
    // characters and a NUL for the buffer of 8.
    EXPECT_EQ(A10010(0, "Bonjour tout le monde", out, sizeof out), 0);
    EXPECT_STREQ(out, "Bonjour");
}

TEST_F(Application, FileServicesAnswerZeroAndKeepTheBufferOnMissingFiles) {
    char out[300];
    // A known fill in every byte lets the loop below detect a write anywhere in the buffer, not
    // just at its start.
    std::memset(out, 'k', sizeof out);
    const std::string missing = Engine("missing.file");
    EXPECT_EQ(F10000(missing.c_str(), out, 10), 0);
    EXPECT_EQ(CF1000(missing.c_str(), out), 0);
    EXPECT_EQ(CF1001(missing.c_str(), out), 0);
    EXPECT_EQ(CF1002(missing.c_str(), out), 0);
    EXPECT_EQ(SFL000(missing.c_str(), out), 0);
    EXPECT_EQ(SFL001(missing.c_str(), out), 0);
    for (char c : out) ASSERT_EQ(c, 'k');
    WriteFile(Engine("text.txt"), "0123456789");
    // The size counts the NUL, so 5 gives the first four characters.
    EXPECT_EQ(F10000(Engine("text.txt").c_str(), out, 5), 1);
    EXPECT_STREQ(out, "0123");
    // The explicit length keeps the NUL and the two letters after it in the file; the literal
    // alone would end at "ab".
    WriteFile(Engine("text.txt"), std::string("ab\0cd", 5));
    EXPECT_EQ(F10000(Engine("text.txt").c_str(), out, 10), 1);
    EXPECT_STREQ(out, "ab");
    fs::remove(Engine("text.txt"));
}

// A huge file is not read whole to fill a small buffer, and what is no regular file (a pipe
// nobody writes into) is not waited on.
TEST_F(Application, FileTextReadsOnlyWhatTheBufferTakes) {
    const std::string big = Engine("huge.txt");
    {
        std::ofstream f(big, std::ios::binary);
        f << "start of a huge text";
    }
    // Growing the file to 3 GiB leaves its beginning as written, so the expected text is still the
    // first 15 characters.
    fs::resize_file(big, 3ull << 30); // sparse: no disk taken
    char out[16];
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(F10000(big.c_str(), out, sizeof out), 1);
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_STREQ(out, "start of a huge");
    // The bound asked is 10 ms; the check is loose, for a machine loaded by other builds.
    EXPECT_LT(took, std::chrono::milliseconds(500));
    fs::remove(big);

    const std::string pipe = Engine("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer. None comes here, so a call that
    // simply opened it would hang the test.
    EXPECT_EQ(F10000(pipe.c_str(), out, sizeof out), 0);
    fs::remove(pipe);
}

TEST_F(Application, SceneFileHeadersGiveTheCustomersAddress) {
    // This is the shortest length accepted here: the same bytes cut to 17,700 are refused further
    // down.
    std::string header(17701, '\0');
    header[0] = char(0xCC);
    header[1] = char(0xFE);
    header[2] = 7;
    // The address is 18 characters long and replaces 18 bytes, so the header keeps its length and
    // the following bytes their offsets.
    header.replace(5430, 18, "client@example.org");
    WriteFile(Engine("plan.scn"), header);
    char out[300];
    std::memset(out, 'k', sizeof out);
    EXPECT_EQ(SFL001(Engine("plan.scn").c_str(), out), 1);
    EXPECT_STREQ(out, "client@example.org");
    EXPECT_EQ(SFL000(Engine("plan.scn").c_str(), out), 1);
    EXPECT_STREQ(out, "");
    // The text read back is all 128 characters, so a caller's buffer needs 129 bytes to take the
    // NUL as well.
    header.replace(5430, 128, std::string(128, 'm')); // a full field without its NUL
    WriteFile(Engine("plan.scn"), header);
    EXPECT_EQ(SFL001(Engine("plan.scn").c_str(), out), 1);
    EXPECT_EQ(std::string(out), std::string(128, 'm'));
    WriteFile(Engine("plan.scn"), header.substr(0, 17700)); // short: no header
    std::strcpy(out, "keep");
    EXPECT_EQ(SFL001(Engine("plan.scn").c_str(), out), 0);
    EXPECT_STREQ(out, "keep");
    // The header variable still has its full length, since only a shortened copy was written
    // before. This case therefore fails on the first byte alone.
    header[0] = 0;
    WriteFile(Engine("plan.scn"), header);
    EXPECT_EQ(SFL001(Engine("plan.scn").c_str(), out), 0);
    fs::remove(Engine("plan.scn"));
}

TEST_F(Application, DeadAndRandomIdsAnswerTheFailureValue) {
    const int32_t ended = A10001("");
    ASSERT_NE(ended, 0);
    A10003(ended);
    // The fixed seed gives the same ids on each run, so a failure can be repeated.
    std::mt19937 random(77);
    std::vector<int32_t> ids{ended, -1, 1, int32_t(0x7FFFFFFF)};
    for (int i = 0; i < 1000; ++i) ids.push_back(int32_t(random()));
    for (int32_t id : ids) {
        // Id 0 is the default session, which does answer these calls.
        if (id == 0) continue;
        char out[1024] = "keep";
        EXPECT_EQ(A10003(id), 0);
        EXPECT_EQ(A10007(id, "FRA"), 0);
        EXPECT_EQ(A10008(id, out), 0);
        EXPECT_EQ(A10010(id, "x", out, 8), 0);
        EXPECT_EQ(A10012(id), 0);
        EXPECT_EQ(A10014(id, "x", 7), 0);
        EXPECT_EQ(APP_GenerateImage(id, "", "", 0, 0, 0, "", "", 0, 0, 0, 0), 0);
        // Checked before A10013 is called, because reading a parameter with a dead id may still
        // put an empty text in the buffer.
        EXPECT_STREQ(out, "keep");
        EXPECT_EQ(A10013(id, out, 5), 0);
    }
    EXPECT_EQ(Language(0), "ENG");
}

TEST(FlatExports, EveryApplicationExportIsFoundByName) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the names are
    // looked up in the copy these tests call and not in one loaded for the purpose.
    void* engine = dlopen("liborvex.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(engine, nullptr);
    for (const char* name :
         {"A10001", "A10003", "A10004", "A10005", "A10006", "A10007", "A10008", "A10009", "A10010",
          "A10011", "A10012", "A10013", "A10014", "A10015", "SDK_SetSceneCreated", "SDK_SetEstimateWindow",
          "F10000", "MAIL_Send", "CF1000", "CF1001", "CF1002", "SFL000", "SFL001", "APP_GenerateImage"})
        EXPECT_NE(dlsym(engine, name), nullptr) << name;
    for (const char* name :
         {"D10000", "D10001", "D10002", "D10003", "D10004", "D10005", "CF0000", "CF0001",
          "C10000", "C10001", "CT0000", "CT0001", "CT0002", "CT0003", "CT0004", "CT0005",
          "CT0006", "CT0007", "CT0008", "CT0009", "CT0010", "CT0011", "CT0012", "CT0013",
          "CT0014", "CD0000", "CD0001", "CD0002", "CD0003", "CD0004", "CD0005", "CA0000",
          "CA0001", "CR0000", "CR0001", "CR0002", "CW0000", "CW0001", "CW0002", "CW0003",
          "CW0004", "CW0005", "CW0006", "CW0007", "CW0008", "CW0009", "CG0000", "CG0001",
          "CG0002", "CG0003", "CG0004", "CG0005", "CG0006", "CG0007", "CG0008", "AA1000",
          "AA1001", "AA1002", "AA1003", "CF0003", "CF0004", "CF0005", "CF0006", "CF0007"})
        EXPECT_NE(dlsym(engine, name), nullptr) << name;
    // These names must stay out of the library's dynamic symbols, where a host could otherwise
    // bind to them.
    for (const char* hidden : {"SDK_UseSession", "SDK_TouchSession", "SDK_Log", "CALLBLOCK_Find"})
        EXPECT_EQ(dlsym(engine, hidden), nullptr) << hidden;
    // Gives back the reference taken by dlopen; the library stays loaded for the program itself.
    dlclose(engine);
}

} // namespace

namespace {

// Runs the mail export against a fake MAPI library. The profile key enables MAPI, the library
// folder leads to the fake, and environment variables tell it where to log and which result to
// return.
class MailExport : public flattest::FlatTest {
  protected:
    void SetUp() override {
        WriteProfileStringA("MAIL", "MAPI", "1");
        platform::SetLibraryFolders({std::filesystem::path(ORVEX_FAKEMAPI).parent_path().string()});
        log_ = Engine("fake-mail.log");
        setenv("FAKEMAPI_LOG", log_.c_str(), 1);
    }
    // Undoes each process-wide change made in SetUp or by a test, so later tests do not meet the
    // fake library. The base TearDown comes last and ends any sessions.
    void TearDown() override {
        unsetenv("FAKEMAPI_LOG");
        unsetenv("FAKEMAPI_RESULT");
        platform::SetLibraryFolders({});
        // A null value removes the key instead of storing an empty one.
        WriteProfileStringA("MAIL", "MAPI", nullptr);
        std::filesystem::remove(log_);
        std::filesystem::remove(Engine("a.txt"));
        FlatTest::TearDown();
    }
    std::string log_;
};

TEST_F(MailExport, EmptyPathsGoWithTheirNamesAndTheMailResultIsPassedOn) {
    WriteFile(Engine("a.txt"), "attached");
    const std::string path = platform::EnginePath(Engine("a.txt"));
    // The leading comma makes the first path empty. Paths and names are paired by position: the
    // empty path goes with "x" and the real one with "a.txt", so a single file is attached.
    const std::string paths = "," + path;
    setenv("FAKEMAPI_RESULT", "0", 1);
    EXPECT_EQ(MAIL_Send("Jean", "jean@example.com", "", "subject", "body", paths.c_str(), "x,a.txt", 0), 1);
    const std::string sent = ReadFile(log_);
    EXPECT_EQ(CountLines(sent, "file="), 1) << sent;
    EXPECT_NE(sent.find("|a.txt|"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("|x|"), std::string::npos) << sent;
    // The MAPI result is turned into the export's own answer: 0 gave 1 above, and 2 must give 0.
    setenv("FAKEMAPI_RESULT", "2", 1);
    EXPECT_EQ(MAIL_Send("Jean", "jean@example.com", "", "subject", "body", "", "", 0), 0);
}

} // namespace
