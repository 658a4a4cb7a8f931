// File times: reading and setting them by name, comparing last-write times, dates and sizes.
#include "test_file_support.h"

#include "engine/base/file.h"
#include "platform/kernel/filetime.h"

namespace {

using FileTimes = filetest::FileTest;

// Base moment of these tests, in whole Unix seconds. The tests stamp files with it or a small
// offset from it and read it back as FILETIME, as seconds or as a calendar date, so no result
// depends on when they run.
constexpr int64_t kBillion = 1000000000; // 2001-09-09 01:46:40 UTC

TEST_F(FileTimes, LastWriteTimeRoundTrip) {
    Put("a.txt", "12345");
    FILETIME written = platform::FileTimeFromUnix(kBillion);
    ASSERT_EQ(FILE_SetUpdatingDate(Eng("a.txt").c_str(), &written), 1);
    FILETIME back{};
    ASSERT_EQ(FILE_GetUpdatingDate(Eng("a.txt").c_str(), &back), 1);
    EXPECT_EQ(CompareFileTime(&back, &written), 0);
    EXPECT_EQ(FILENAME_GetLTime(Eng("a.txt").c_str(), 1), kBillion);

    FILETIME accessed = platform::FileTimeFromUnix(kBillion + 3600);
    // Null pointers leave those times as they are. The access time is set an hour after the write
    // time so that a mix-up of the two would show in the checks below.
    ASSERT_EQ(FILENAME_SetTime(Eng("a.txt").c_str(), nullptr, &accessed, nullptr), 1);
    EXPECT_EQ(FILENAME_GetLTime(Eng("a.txt").c_str(), 2), kBillion + 3600);
    EXPECT_EQ(FILENAME_GetLTime(Eng("a.txt").c_str(), 7), kBillion + 3600); // any other: access
    EXPECT_EQ(FILENAME_GetLTime(Eng("a.txt").c_str(), 1), kBillion);        // write time kept
    // This test never sets the time behind selector 0, so it can only ask that there is one.
    EXPECT_NE(FILENAME_GetLTime(Eng("a.txt").c_str(), 0), 0);

    FILETIME c{}, a{}, w{};
    ASSERT_EQ(FILENAME_GetTime(Eng("a.txt").c_str(), &c, &a, &w), 1);
    EXPECT_EQ(CompareFileTime(&w, &written), 0);
    EXPECT_EQ(CompareFileTime(&a, &accessed), 0);
    // Each output is optional; with none wanted, the call still reports that the file could be
    // read.
    EXPECT_EQ(FILENAME_GetTime(Eng("a.txt").c_str(), nullptr, nullptr, nullptr), 1);
}

TEST_F(FileTimes, MissingFiles) {
    FILETIME t = platform::FileTimeFromUnix(kBillion);
    // 0 stands for failure here, so a real time of exactly 0 seconds could not be told apart from
    // it.
    EXPECT_EQ(FILENAME_GetLTime(Eng("none").c_str(), 1), 0);
    EXPECT_EQ(FILENAME_GetTime(Eng("none").c_str(), &t, nullptr, nullptr), 0);
    EXPECT_EQ(FILENAME_SetTime(Eng("none").c_str(), nullptr, nullptr, &t), 0);
    EXPECT_EQ(FILE_GetUpdatingDate(Eng("none").c_str(), &t), 0);
    SYSTEMTIME date{};
    DWORD size = 0;
    EXPECT_EQ(FILE_GetDateAndSize(Eng("none").c_str(), &date, &size), 0);
}

TEST_F(FileTimes, CompareLastWriteTimes) {
    Put("old.txt", "o");
    Put("new.txt", "n");
    FILETIME older = platform::FileTimeFromUnix(kBillion);
    // One second apart, the smallest step that whole Unix seconds can express; the sign must
    // follow the order of the arguments.
    FILETIME newer = platform::FileTimeFromUnix(kBillion + 1);
    ASSERT_EQ(FILE_SetUpdatingDate(Eng("old.txt").c_str(), &older), 1);
    ASSERT_EQ(FILE_SetUpdatingDate(Eng("new.txt").c_str(), &newer), 1);
    EXPECT_LT(FILE_CompareUpdatingDates(Eng("old.txt").c_str(), Eng("new.txt").c_str()), 0);
    EXPECT_GT(FILE_CompareUpdatingDates(Eng("new.txt").c_str(), Eng("old.txt").c_str()), 0);
    EXPECT_EQ(FILE_CompareUpdatingDates(Eng("old.txt").c_str(), Eng("old.txt").c_str()), 0);
    // A file that cannot be read is the oldest.
    EXPECT_LT(FILE_CompareUpdatingDates(Eng("none").c_str(), Eng("old.txt").c_str()), 0);
}

TEST_F(FileTimes, DateAndSizeInUniversalTime) {
    Put("d.txt", "1234567");
    FILETIME written = platform::FileTimeFromUnix(kBillion);
    ASSERT_EQ(FILE_SetUpdatingDate(Eng("d.txt").c_str(), &written), 1);
    SYSTEMTIME date{};
    DWORD size = 0;
    // The hour must come out as 1 on any machine; a conversion to local time would shift it
    // wherever the zone is not UTC.
    ASSERT_EQ(FILE_GetDateAndSize(Eng("d.txt").c_str(), &date, &size), 1);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(date.wYear, 2001);
    EXPECT_EQ(date.wMonth, 9);
    EXPECT_EQ(date.wDay, 9);
    EXPECT_EQ(date.wHour, 1);
    EXPECT_EQ(date.wMinute, 46);
    EXPECT_EQ(date.wSecond, 40);
    size = 0;
    // Date and size are filled independently, so either pointer may be null. The size is cleared
    // first to prove that this call wrote the 7.
    EXPECT_EQ(FILE_GetDateAndSize(Eng("d.txt").c_str(), nullptr, &size), 1);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(FILE_GetDateAndSize(Eng("d.txt").c_str(), nullptr, nullptr), 1);
}

} // namespace
