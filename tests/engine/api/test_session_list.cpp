// Session records, the session list with its idle time-out and session folders, and the
// session lock with its wait, take-over and counted holds, on the fake clock.
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "platform/kernel/safe_save.h"
#include "tests/engine/api/session_test_util.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SessionList : public sessiontest::SessionDataTest {
  protected:
    void SetUp() override {
        SessionDataTest::SetUp();
        ini_ = INIFILE_Get() ? INIFILE_Get() : "";
        fs::create_directories(Host("engine"));
        fs::create_directories(Host("root"));
        orvex::SetEngineModuleFolder(Eng("engine").c_str());
        platform::SetFakeClock(1'700'000'000'000LL);
        SDK_ResetSessionsForTests();
    }
    void TearDown() override {
        SDK_ResetSessionsForTests();
        SDK_SetLockWaitStepForTests(nullptr);
        platform::ClearFakeClock();
        orvex::SetEngineModuleFolder(nullptr);
        INIFILE_Set(ini_.c_str());
        SessionDataTest::TearDown();
    }
    // A listed session owning nothing, last used now.
    IDATA* Add() {
        IDATA* s = IDATA_Allocate();
        EXPECT_NE(s, nullptr);
        s->SetLastUse();
        SDK_Sessions().AddSession(s);
        return s;
    }
    std::string Folder(const IDATA* s) { return Host("root/" + std::to_string(s->id)); }
    std::string ini_;
};

TEST_F(SessionList, RecordStartsWithItsDefaultsAndAFreshId) {
    IDATA* s = IDATA_Allocate();
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->id, 0);
    EXPECT_STREQ(s->language, "ENG");
    EXPECT_STREQ(s->iniName, "space.ini");
    EXPECT_EQ(s->params.objectId, 0); // zeroed whole after the block was made
    EXPECT_EQ(SDK_FindSession(s->id), s);
    const int32_t id = s->id;
    IDATA_Release(s);
    EXPECT_EQ(SDK_FindSession(id), nullptr);
    // An ended id is not handed out again soon.
    IDATA* t = IDATA_Allocate();
    EXPECT_NE(t->id, id);
    IDATA_Release(t);
    EXPECT_EQ(SDK_FindSession(0), SDK_DefaultSession());
    for (int32_t bad : {-1, 1, 12345, int32_t(0x7FFFFFFF)}) EXPECT_EQ(SDK_FindSession(bad), nullptr);
}

TEST_F(SessionList, IdleSessionsAreFreedAfterTheTimeOutWithTheirFolders) {
    SDK_Sessions().timeout = 60;
    std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("root").c_str());
    IDATA* a = Add();
    IDATA* b = Add();
    const int32_t aId = a->id, bId = b->id;
    fs::create_directories(Folder(a) + "/sub");
    std::ofstream(Folder(a) + "/sub/f.txt") << "x";
    fs::create_directories(Host("outside"));
    std::ofstream(Host("outside/keep.txt")) << "keep";
    fs::create_directory_symlink(Host("outside"), Folder(a) + "/link");

    platform::AdvanceFakeClock(60'000);
    b->SetLastUse();
    Add(); // a idle exactly 60 s: kept
    EXPECT_EQ(SDK_FindSession(aId), a);
    platform::AdvanceFakeClock(1'000);
    Add(); // a idle 61 s: freed with its folder; b idle 1 s
    EXPECT_EQ(SDK_FindSession(aId), nullptr);
    EXPECT_EQ(SDK_FindSession(bId), b);
    EXPECT_FALSE(fs::exists(Host("root/" + std::to_string(aId))));
    EXPECT_TRUE(fs::exists(Host("outside/keep.txt"))) << "a link was followed";
    EXPECT_EQ(SDK_Sessions().Count(), 3);

    SDK_Sessions().timeout = 0; // never
    platform::AdvanceFakeClock(3'600'000);
    Add();
    EXPECT_EQ(SDK_Sessions().Count(), 4);
}

TEST_F(SessionList, ASessionACallIsInsideIsFreedOnlyAfterTheCallLeft) {
    SDK_Sessions().timeout = 60;
    IDATA* a = Add();
    const int32_t id = a->id;
    {
        SESSIONCALL call(a);
        platform::AdvanceFakeClock(120'000);
        Add();
        EXPECT_EQ(SDK_FindSession(id), a);
    } // leaving stamps last use
    Add();
    EXPECT_EQ(SDK_FindSession(id), a);
    platform::AdvanceFakeClock(61'000);
    Add();
    EXPECT_EQ(SDK_FindSession(id), nullptr);
}

TEST_F(SessionList, FolderRemovalRefusesRootsAndLinks) {
    for (const char* root : {"", "c:", "c:\\", "\\", "/"}) EXPECT_FALSE(SDK_RemoveSessionFolder(root, 5)) << root;
    fs::create_directories(Host("outside/inner"));
    fs::create_directory_symlink(Host("outside"), Host("root/9"));
    EXPECT_FALSE(SDK_RemoveSessionFolder(Eng("root").c_str(), 9));
    EXPECT_TRUE(fs::exists(Host("outside/inner")));
    EXPECT_FALSE(SDK_RemoveSessionFolder(Eng("root").c_str(), 10)); // none there
    fs::create_directories(Host("root/11"));
    EXPECT_TRUE(SDK_RemoveSessionFolder((Eng("root") + "\\").c_str(), 11));
    EXPECT_FALSE(fs::exists(Host("root/11")));
}

// The id the next session of this process would get: a forked copy of the process takes it
// and tells it, which leaves this process's own table as it was.
int32_t NextSessionId() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        SDK_Sessions().rootFolder[0] = 0; // nothing claimed on the other's behalf
        IDATA* s = IDATA_Allocate();
        const int32_t id = s ? s->id : 0;
        (void)!::write(pipeFds[1], &id, sizeof id);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int32_t id = 0;
    if (::read(pipeFds[0], &id, sizeof id) != ssize_t(sizeof id)) id = 0;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return id;
}

// What may stand at an id's claim name without being a claim this program can read: each is
// someone's, so the id is never handed out and its folder is never deleted by this program.
struct PlantedClaim {
    const char* what;
    void (*plant)(const std::string& claimPath, const std::string& scratch);
};
const PlantedClaim kPlantedClaims[] = {
    {"a folder", [](const std::string& c, const std::string&) { fs::create_directories(c); }},
    {"a dangling link",
     [](const std::string& c, const std::string& scratch) {
         fs::create_symlink(scratch + "/nothing-here", c);
     }},
    {"a link to another file",
     [](const std::string& c, const std::string& scratch) {
         std::ofstream(scratch + "/foreign") << "not a claim";
         fs::create_symlink(scratch + "/foreign", c);
     }},
    {"a named pipe", [](const std::string& c, const std::string&) { ::mkfifo(c.c_str(), 0600); }},
};

TEST_F(SessionList, AnIdWhoseClaimCannotBeReadIsNeverHandedOut) {
    std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("root").c_str());
    fs::create_directories(Host("scratch"));
    for (const PlantedClaim& c : kPlantedClaims) {
        SCOPED_TRACE(c.what);
        const int32_t next = NextSessionId();
        ASSERT_GT(next, 0);
        const std::string claim = Host("root/." + std::to_string(next) + ".session");
        c.plant(claim, Host("scratch"));
        EXPECT_EQ(SDK_ClaimSessionId(SDK_Sessions().rootFolder, next), SessionClaim::Taken);
        // The other program's folder under that id.
        const std::string theirs = Host("root/" + std::to_string(next));
        fs::create_directories(theirs);
        std::ofstream(theirs + "/work.scn") << "theirs";

        IDATA* mine = Add();
        ASSERT_NE(mine, nullptr);
        EXPECT_NE(mine->id, next) << "the id of an unreadable claim was handed out";
        const std::string folder = Folder(mine);
        fs::create_directories(folder);
        SDK_Sessions().FreeAndRemoveSession(mine);
        EXPECT_FALSE(fs::exists(folder)) << "its own folder goes with it";
        EXPECT_EQ(testsupport::ReadHostFile(theirs + "/work.scn"), "theirs");
        EXPECT_TRUE(fs::exists(fs::symlink_status(claim))) << "the planted name is left alone";
        fs::remove_all(theirs);
        fs::remove(claim);
    }
    EXPECT_EQ(testsupport::ReadHostFile(Host("scratch/foreign")), "not a claim");
}

// A session whose id is claimed under a new root by someone else (or by a name it cannot
// read) ends without deleting the folder of that number there.
TEST_F(SessionList, EndingASessionWhoseClaimIsNotProvedOursKeepsTheFolder) {
    fs::create_directories(Host("scratch"));
    for (const PlantedClaim& c : kPlantedClaims) {
        SCOPED_TRACE(c.what);
        std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("root").c_str());
        SDK_ClaimSessionIdsAgain();
        IDATA* mine = Add();
        ASSERT_NE(mine, nullptr);
        const std::string id = std::to_string(mine->id);
        fs::create_directories(Host("other/" + id));
        std::ofstream(Host("other/" + id + "/work.scn")) << "theirs";
        c.plant(Host("other/." + id + ".session"), Host("scratch"));
        std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("other").c_str());
        SDK_ClaimSessionIdsAgain();
        EXPECT_EQ(SDK_ClaimSessionId(SDK_Sessions().rootFolder, mine->id), SessionClaim::Taken);
        SDK_Sessions().FreeAndRemoveSession(mine);
        EXPECT_EQ(testsupport::ReadHostFile(Host("other/" + id + "/work.scn")), "theirs");
        fs::remove_all(Host("other"));
    }
    // With a claim proved ours under the new root, the folder goes.
    IDATA* mine = Add();
    ASSERT_NE(mine, nullptr);
    const std::string folder = Host("other/" + std::to_string(mine->id));
    fs::create_directories(Host("other"));
    std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("other").c_str());
    SDK_ClaimSessionIdsAgain();
    fs::create_directories(folder);
    SDK_Sessions().FreeAndRemoveSession(mine);
    EXPECT_FALSE(fs::exists(folder));
}

// Two users of one group sharing an installation: each one's claim file (0600) is unreadable to
// the other. The second program never gets the first's id, and ending its session leaves the
// first's folder.
TEST_F(SessionList, AnotherUsersClaimKeepsItsIdAndItsFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to become another user";
    const std::string root = Host("root");
    ::chmod(root.c_str(), 0777);
    std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("root").c_str());
    int go[2], answer[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        // The other user's program, whose table of ids is a copy of this one's: its first
        // choice is the id this program is about to take.
        ::close(go[1]);
        ::close(answer[0]);
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(3);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        if (::access(root.c_str(), W_OK | X_OK) != 0) ::_exit(77);
        IDATA* s = IDATA_Allocate();
        int32_t id = s ? s->id : 0;
        if (s) {
            SDK_Sessions().AddSession(s);
            ::mkdir((root + "/" + std::to_string(id)).c_str(), 0700);
            SDK_Sessions().FreeAndRemoveSession(s);
        }
        (void)!::write(answer[1], &id, sizeof id);
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(answer[1]);
    IDATA* mine = Add();
    ASSERT_NE(mine, nullptr);
    const std::string folder = Folder(mine);
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0777); // the group's shared folders
    std::ofstream(folder + "/work.scn") << "mine";
    (void)!::write(go[1], "x", 1);
    ::close(go[1]);
    int32_t theirs = 0;
    const bool told = ::read(answer[0], &theirs, sizeof theirs) == ssize_t(sizeof theirs);
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ::chmod(root.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no other user can reach the folder";
    ASSERT_TRUE(told && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(theirs, 0);
    EXPECT_NE(theirs, mine->id) << "both programs were handed one id";
    EXPECT_EQ(testsupport::ReadHostFile(folder + "/work.scn"), "mine");
    EXPECT_FALSE(fs::exists(Host("root/" + std::to_string(theirs)))) << "its own folder went";
}

TEST_F(SessionList, HoldsAreCountedAndTheDefaultOrABorrowingSessionNeverHolds) {
    IDATA* a = Add();
    {
        SDKLOCK one(a);
        EXPECT_EQ(SDK_LockHolder(), a->id);
        {
            SDKLOCK two(a);
            EXPECT_EQ(SDK_LockCount(), 2);
            SDKLOCK none(SDK_DefaultSession());
            EXPECT_EQ(SDK_LockCount(), 2);
        }
        EXPECT_EQ(SDK_LockCount(), 1);
        IDATA* borrowed = Add();
        borrowed->flags = IDATA_BORROWED_SCENE;
        SDKLOCK other(borrowed);
        EXPECT_EQ(SDK_LockHolder(), a->id);
        EXPECT_EQ(SDK_LockCount(), 1);
    }
    EXPECT_EQ(SDK_LockHolder(), 0);
    EXPECT_EQ(SDK_LockCount(), 0);
    // The prologues: the default session for 0, nothing for a dead id.
    EXPECT_EQ(SDK_UseSession(0), SDK_DefaultSession());
    EXPECT_EQ(SDK_TouchSession(777), nullptr);
    EXPECT_EQ(SDK_UseSession(a->id), a);
    EXPECT_EQ(SDK_LockHolder(), 0);
}

TEST_F(SessionList, AStaleHolderIsTakenOverAfterFiveSecondsAndFreed) {
    SDK_SetDebugMode(1); // the take-over is written into the debug INI, kept in debug mode only
    IDATA* stale = Add();
    IDATA* s = Add();
    const int32_t staleId = stale->id;
    SDK_SetLockForTests(stale->id, 3);
    const DWORD start = GetTickCount();
    {
        SDKLOCK hold(s);
        EXPECT_EQ(GetTickCount() - start, 5000u);
        EXPECT_EQ(SDK_LockHolder(), s->id);
        EXPECT_EQ(SDK_LockCount(), 1);
    }
    EXPECT_EQ(SDK_FindSession(staleId), nullptr);
    const std::string ini = Read("engine/zarsdk.ini");
    char value[64];
    std::snprintf(value, sizeof value, "=Mutex => Timeout de la session %08X", unsigned(s->id));
    EXPECT_NE(ini.find("[Debug]"), std::string::npos);
    EXPECT_NE(ini.find(value), std::string::npos) << ini;
    EXPECT_NE(ini.find("IniFile    ="), std::string::npos) << ini; // the context was installed
    SDK_SetDebugMode(0);
}

// The debug INI planted as a named pipe or held by a stopped program: writing a debug key gives
// up at once or at the lock's deadline, the planted file left as it was.
TEST_F(SessionList, ADebugKeyNeverWaitsOnAPlantedOrHeldIni) {
    const std::string userIni = platform::SettingsFolder() + "/zarsdk.ini";
    const bool userIniThere = fs::exists(userIni);
    SDK_SetDebugMode(1);
    ASSERT_EQ(::mkfifo(Host("engine/zarsdk.ini").c_str(), 0600), 0);
    EXPECT_NE(testsupport::RunInChild([] { return SDK_IniWriteString("Key", "1") ? 1 : 0; }),
              testsupport::kHung)
        << "the write waited on the pipe";
    struct stat st {};
    ASSERT_EQ(::stat(Host("engine/zarsdk.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(Host("engine/zarsdk.ini"));

    Write("engine/zarsdk.ini", "[Debug]\r\nOld=1\r\n");
    {
        testsupport::StoppedLockHolder holder(Host("engine/zarsdk.ini"));
        ASSERT_TRUE(holder.Holding());
        EXPECT_NE(testsupport::RunInChild([] {
                      platform::SetSaveLockWait(200);
                      return SDK_IniWriteString("Key", "2") ? 1 : 0;
                  }),
                  testsupport::kHung)
            << "the write waited for the stopped program";
        EXPECT_EQ(Read("engine/zarsdk.ini"), "[Debug]\r\nOld=1\r\n");
    }
    SDK_SetDebugMode(0);
    if (!userIniThere) fs::remove(userIni);
}

int32_t g_second = 0;
TEST_F(SessionList, AChangeOfHolderRestartsTheWait) {
    IDATA* first = Add();
    IDATA* second = Add();
    IDATA* s = Add();
    g_second = second->id;
    SDK_SetLockForTests(first->id, 1);
    SDK_SetLockWaitStepForTests([] {
        static int steps = 0;
        if (++steps == 30) SDK_SetLockForTests(g_second, 1);
    });
    const DWORD start = GetTickCount();
    {
        SDKLOCK hold(s);
        EXPECT_EQ(GetTickCount() - start, 7900u); // 3,000 then 100 + 4,800
    }
    EXPECT_NE(SDK_FindSession(first->id), nullptr);
    EXPECT_EQ(SDK_FindSession(g_second), nullptr);
}

TEST_F(SessionList, ATakenOverSessionACallIsInsideIsFreedWhenTheCallLeaves) {
    IDATA* stale = Add();
    IDATA* s = Add();
    const int32_t staleId = stale->id;
    {
        SESSIONCALL call(stale);
        SDK_SetLockForTests(stale->id, 1);
        { SDKLOCK hold(s); }
        EXPECT_EQ(SDK_FindSession(staleId), stale);
    }
    EXPECT_EQ(SDK_FindSession(staleId), nullptr);
}

TEST_F(SessionList, DebugLogLinesHaveTheirFixedForm) {
    IDATA* s = Add();
    SDK_SetDebugMode(1);
    SDK_Log(s, "APP_Alloc( ) begin", nullptr, nullptr);
    SDK_Log(nullptr, "ev", "a", "b");
    SDK_SetDebugMode(0);
    SDK_Log(nullptr, "not written", nullptr, nullptr);
    const std::string log = Read("engine/zarsdk.txt");
    const std::regex first(R"(^\d+ : .+ : [ -]{0,9}\d+ : APP_Alloc\( \) begin : \t\r$)");
    std::istringstream lines(log);
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, first)) << line;
    EXPECT_NE(line.find(" : " + std::string(10 - std::to_string(s->id).size(), ' ') +
                        std::to_string(s->id) + " : "),
              std::string::npos);
    std::getline(lines, line);
    EXPECT_NE(line.find(" :          0 : ev : a\tb\r"), std::string::npos) << line;
    EXPECT_FALSE(std::getline(lines, line));
}

} // namespace

#include "engine/api/exports/application.h"
#include "engine/base/dico.h"

namespace {

TEST_F(SessionList, ASessionsLanguageBecomesTheEngineDictionarysOnEveryEntry) {
    const int before = DU1()->curLang;
    const int32_t a = A10001("");
    const int32_t b = A10001("");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(A10007(a, "FRA"), 1);
    const int french = DU1()->curLang;
    EXPECT_EQ(A10007(b, "ENG"), 1);
    const int english = DU1()->curLang;
    EXPECT_NE(french, english);
    // A call that enters a through the lock applies its language again.
    char out[16] = {};
    A10010(a, "x", out, sizeof out);
    EXPECT_EQ(DU1()->curLang, french);
    // The default session leaves the language as the last session set it.
    A10010(0, "x", out, sizeof out);
    EXPECT_EQ(DU1()->curLang, french);
    // An unknown code leaves the languages as they were.
    EXPECT_EQ(A10007(b, "QQ"), 1);
    EXPECT_EQ(DU1()->curLang, french);
    A10003(a);
    A10003(b);
    DU1()->curLang = before;
}

} // namespace

namespace {

// A root folder this program cannot write a claim into (read-only, full, another user's): no
// id is handed out, rather than every program taking id 1 and sharing its folder.
TEST_F(SessionList, ARootThatTakesNoClaimStartsNoSession) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
    const std::string root = Host("root");
    fs::create_directories(root);
    ::chmod(root.c_str(), 0755); // another user may look in, not write
    std::snprintf(SDK_Sessions().rootFolder, 260, "%s", Eng("root").c_str());
    const int answer = testsupport::RunInChild(
        [root] {
            if (::access(root.c_str(), X_OK) != 0) return 77;
            const SessionClaim claim = SDK_ClaimSessionId(SDK_Sessions().rootFolder, 7);
            IDATA* s = IDATA_Allocate();
            return (claim == SessionClaim::Refused ? 1 : 0) | (s == nullptr ? 2 : 0);
        },
        20, 65534, 65534);
    if (answer == 77) GTEST_SKIP() << "no other user can reach the folder";
    EXPECT_EQ(answer, 3) << "1: the claim was refused, 2: no session was started";
    SDK_Sessions().rootFolder[0] = 0;
}

} // namespace
