// Session records, the session list with its idle time-out and session folders, and the
// session lock with its wait, take-over and counted holds, on the fake clock.
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "tests/engine/api/session_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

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
