// Programs started and waited for, waits for files, regional settings, system information
// and the log hook.
#include "engine/base/hooks.h"
#include "engine/base/system.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/profile.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// These tests run real programs, wait on files and read settings through the engine's system
// calls, checking results, message boxes and logs. The fixture builds on the settings fixture,
// whose folder holds the files and markers the tests create. Caches, the clock and the drive
// mappings outlive a single test, so they are reset around each one. Tests that change a setting
// halfway must reset the caches themselves before the new value can be seen.
class System : public com_test::SettingsTest {
  protected:
    // The base runs first, so that the caches are emptied once its settings are in place.
    void SetUp() override {
        SettingsTest::SetUp();
        orvex::ClearMessageBoxLog();
        SYSTEM_ResetCaches();
    }
    // The undoing runs in reverse: this fixture's overrides go first and the base last. A fake
    // clock left in place would also change the waits of later tests.
    void TearDown() override {
        platform::ClearFakeClock();
        platform::ResetDriveRoots();
        platform::ui::Reset();
        SYSTEM_ResetCaches();
        SettingsTest::TearDown();
    }
    std::vector<orvex::MessageBoxRecord> Log() const { return orvex::MessageBoxLog(); }
};

} // namespace

TEST_F(System, AppExecOfAMissingProgramShowsNotFoundWithTheCommandLine) {
    std::string line = dir + "/absent-program --option";
    // Failures come back as small Windows error codes: 2 for a missing file, 3 for a missing
    // folder, 5 for a file that may not be run. The box quotes the whole command line, option
    // included.
    EXPECT_EQ(APP_Exec(line.c_str(), 1), 2u);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_EQ(log[0].text, "Impossible de trouver l'exécutable " + line + ".");

    // The log accumulates, so it is emptied before the second failure is counted.
    orvex::ClearMessageBoxLog();
    std::string noFolder = dir + "/no-folder/program";
    EXPECT_EQ(APP_Exec(noFolder.c_str(), 1), 3u);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, "Impossible de trouver l'exécutable " + noFolder + ".");
}

TEST_F(System, AppExecOfAFileThatCannotRunShowsCannotStart) {
    std::string file = dir + "/notes.txt";
    com_test::WriteFile(file, "texte");
    EXPECT_EQ(APP_Exec(file.c_str(), 1), 5u);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, "Impossible de lancer " + file + ".");
}

TEST_F(System, AppExecStartsAProgram) {
    std::string marker = dir + "/started";
    std::string line = "/usr/bin/touch " + marker;
    // By the Windows convention a result above 32 means that the program started.
    EXPECT_GT(APP_Exec(line.c_str(), 1), 32u);
    EXPECT_TRUE(Log().empty());
    // APP_Exec does not promise that the program has ended, so the marker is polled for at most
    // 500 × 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(System, WinExecWaitAndSyncExecReturnOnlyWhenTheProgramHasEnded) {
    // The program writes its file only at its very end.
    std::string done = dir + "/done";
    // The 0.3 second sleep makes a call that returned too early miss the file.
    std::string line = "/bin/sh -c \"sleep 0.3; echo > '" + done + "'\"";
    EXPECT_EQ(SYSTEM_WinExecWait(line.data(), 1), 1);
    EXPECT_TRUE(std::filesystem::exists(done));

    // Without this removal the file left by the first run would satisfy the second check.
    std::filesystem::remove(done);
    EXPECT_EQ(SYSTEM_SyncExec(line.c_str()), 1); // UnregisterClass succeeded
    EXPECT_TRUE(std::filesystem::exists(done));
    auto debug = platform::DebugOutput();
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "err ... it's ok. Please ignore the previous warning\r\n");

    std::string missing = dir + "/absent";
    // The two calls report a failed start differently: 0 here, and the error code 2 from
    // SYSTEM_SyncExec.
    EXPECT_EQ(SYSTEM_WinExecWait(missing.data(), 1), 0);
    EXPECT_EQ(SYSTEM_SyncExec(missing.c_str()), 2);
    EXPECT_TRUE(Log().empty()); // neither shows a box
}

TEST_F(System, WaitForFileResults) {
    // With the clock pinned, elapsed time is exact and comes only from the waits themselves.
    platform::SetFakeClock(1'700'000'000'000);
    std::string file = dir + "/ready";
    com_test::WriteFile(file, "x");
    std::string engine = platform::EnginePath(file);
    DWORD start = GetTickCount();
    EXPECT_EQ(SYSTEM_WaitForFile(engine.c_str(), 5), 0);
    EXPECT_EQ(GetTickCount() - start, 125u); // at the first tick

    start = GetTickCount();
    std::string absent = platform::EnginePath(dir + "/absent");
    // A file that never appears gives 3 once the 2 seconds are over. With steps of 125 ms that is
    // 16 steps, and the upper bound of 2200 leaves room for one more (2125).
    EXPECT_EQ(SYSTEM_WaitForFile(absent.c_str(), 2), 3);
    EXPECT_GE(GetTickCount() - start, 2000u);
    EXPECT_LT(GetTickCount() - start, 2200u);

    // A quit message already waiting ends the wait with -1 instead of the timeout's 3.
    PostQuitMessage(4);
    EXPECT_EQ(SYSTEM_WaitForFile(absent.c_str(), 2), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)); // the quit is kept for the caller
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(System, WaitSleepsTheGivenSeconds) {
    platform::SetFakeClock(1'700'000'000'000);
    DWORD start = GetTickCount();
    Wait(3);
    EXPECT_EQ(GetTickCount() - start, 3000u);
    // A negative duration returns at once and leaves the clock where it was.
    Wait(-1);
    EXPECT_EQ(GetTickCount() - start, 3000u);
}

TEST_F(System, RegionalSettingsFromWinIni) {
    WriteProfileStringA("intl", "sShortDate", "M/d/yyyy");
    WriteProfileStringA("intl", "sDate", "-");
    WriteProfileStringA("intl", "sCurrency", "EUR-LONG-SYMBOL");
    WriteProfileStringA("intl", "sDecimal", ".");
    char text[32];
    SYSTEM_GetDateFormatStr(text, sizeof text);
    // The pattern comes back in capitals and keeps its own slashes; sDate only affects the
    // separator read below.
    EXPECT_STREQ(text, "M/D/YYYY");
    SYSTEM_GetCurrencySymbol(text, sizeof text);
    EXPECT_STREQ(text, "EUR-LON"); // 7 characters kept
    EXPECT_EQ(SYSTEM_GetDateSeparator(), '-');
    EXPECT_EQ(SYSTEM_GetDecimalSeparator(), '.');
    SYSTEM_DATEFORMAT f{};
    SYSTEM_GetDateFormat(&f);
    EXPECT_EQ(f.fourDigitYear, 1);
    EXPECT_EQ(f.separator, '-');
    // The order follows the pattern: 102 for this month-first one, 103 for the year-first one
    // below, and 101 when nothing is set.
    EXPECT_EQ(f.order, 102);
    EXPECT_EQ(f.reserved, 0);

    // Cached: a later change is not seen until the caches are reset.
    WriteProfileStringA("intl", "sShortDate", "yy.MM.dd");
    WriteProfileStringA("intl", "sDecimal", ",");
    EXPECT_EQ(SYSTEM_GetDecimalSeparator(), '.');
    SYSTEM_ResetCaches();
    SYSTEM_GetDateFormat(&f);
    EXPECT_EQ(f.fourDigitYear, 0);
    EXPECT_EQ(f.order, 103);
    EXPECT_EQ(SYSTEM_GetDecimalSeparator(), ',');
}

TEST_F(System, RegionalDefaults) {
    // A null key deletes the whole section, so every value read below is a default.
    WriteProfileStringA("intl", nullptr, nullptr);
    // The buffer starts non-empty to prove that the missing symbol is written as an empty text.
    char text[32] = "x";
    SYSTEM_GetCurrencySymbol(text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(SYSTEM_GetDecimalSeparator(), ',');
    SYSTEM_DATEFORMAT f{};
    SYSTEM_GetDateFormat(&f);
    EXPECT_EQ(f.order, 101);
    EXPECT_EQ(f.separator, '/');
}

TEST_F(System, SystemInformation) {
    OSVERSIONINFOA v;
    // The filler makes sure that the fields checked below were written by the call. The size 148
    // is five 4-byte numbers plus 128 characters of text.
    std::memset(&v, 0xAB, sizeof v);
    EXPECT_TRUE(SY02(&v));
    EXPECT_EQ(v.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.szCSDVersion[0], 0);
    char temp[MAX_PATH];
    EXPECT_EQ(SYSTEM_GetTempPath(temp), temp);
    EXPECT_EQ(temp[std::strlen(temp) - 1], '\\');
}

TEST_F(System, DiskIdIsKeptPerRoot) {
    std::string file = dir + "/f.txt";
    com_test::WriteFile(file, "x");
    std::string engine = platform::EnginePath(file);
    DWORD first = DISK_GetID(engine.c_str());
    EXPECT_NE(first, 0u);
    // The folder and the file in it share a root, so they share an identifier.
    EXPECT_EQ(DISK_GetID(platform::EnginePath(dir).c_str()), first);
    // Another root that no drive holds gives nothing new: the last answer stays.
    EXPECT_EQ(DISK_GetID("Q:\\nothing"), first);
}

namespace {
// The hook is a plain function pointer and carries no context, so the collected lines live in a
// global.
std::vector<std::string> g_logged;
void Collect(const char* text) {
    g_logged.push_back(text);
}
} // namespace

TEST_F(System, LogHook) {
    g_logged.clear();
    LOG_Write("avant");
    Log_SetFunction(&Collect);
    LOG_Write("un");
    LOG_Write("deux");
    // A null function removes the hook, so only the two lines written in between are collected.
    Log_SetFunction(nullptr);
    LOG_Write("après");
    EXPECT_EQ(g_logged, (std::vector<std::string>{"un", "deux"}));
}

TEST_F(System, DiskIdReadsTheVolumeOncePerRoot) {
    // Q: first names this test's folder, then another file system: the cached answer stays.
    platform::SetDriveRoot('Q', dir);
    DWORD first = DISK_GetID("Q:\\f.txt");
    ASSERT_NE(first, 0u);
    platform::SetDriveRoot('Q', "/proc");
    platform::SetDriveRoot('R', "/proc");
    DWORD other = DISK_GetID("R:\\x");
    ASSERT_NE(other, 0u);
    // With equal identifiers, a cached answer could not be told from a fresh one.
    if (other == first) GTEST_SKIP() << "the test folder is on the same file system as /proc";
    EXPECT_EQ(DISK_GetID("r:\\y"), other); // the root is compared without case
    SYSTEM_ResetCaches();
    // After the reset Q: is read again and now gives the identifier of /proc.
    EXPECT_EQ(DISK_GetID("Q:\\f.txt"), other);
    platform::SetDriveRoot('Q', dir);
    EXPECT_EQ(DISK_GetID("q:\\other.txt"), other); // same root as the last call: not read again
}
