/*
 * Runs the Win32 time calls on POSIX clocks, with one switchable fake clock guarded by a mutex.
 * Wall time is read through NowFileTicks as 100 ns ticks since 1601; the calendar calls split
 * those ticks with day arithmetic on the Gregorian calendar, and the Unix calls subtract the
 * epoch. Tick counts come from a separate monotonic clock, so a change of the system date does not
 * disturb them. Local conversions take their offset from the C library's zone, which SetTimeZone
 * changes for the whole process through TZ.
 */
#include "platform/kernel/clock.h"

#include "platform/kernel/filetime.h"
#include "platform/kernel/last_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kTicksPerMilli = 10000;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
constexpr int64_t kMaxFileTicks = INT64_MAX; // FILETIMEs with the top bit set are refused

// Wall time and tick count are held apart, so a test can set one without the other. Read and write
// it under g_mutex; the two counts mean nothing until `installed` is true.
struct FakeClock {
    bool installed = false;
    int64_t unixMillis = 0;
    uint64_t ticks = 0;
};

std::mutex g_mutex;
FakeClock g_fake;

int64_t RealMonotonicMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Now as FILETIME ticks (100 ns since 1601 UTC).
int64_t NowFileTicks() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_fake.installed)
            return platform::kFileTimeUnixEpoch + g_fake.unixMillis * kTicksPerMilli;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return platform::kFileTimeUnixEpoch + int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
}

// Rounds towards minus infinity where C++ division rounds towards zero, so instants before 1970
// fall in the right second: FloorDiv(-1, 1000) is 0 - 1 = -1. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Days before the month, from March: 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01.
    // That date itself gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365, or late days would spill into the next
    // year. Day 135080 of an era gives (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

const int64_t kDays1601 = DaysFromCivil(1601, 1, 1); // negative: days before 1970

// FILETIME ticks (UTC or local, the arithmetic is the same) -> calendar fields.
SYSTEMTIME SystemTimeFromTicks(int64_t ticks) {
    // Ticks must be 0 or more: a negative count would leave a negative rest and broken time
    // fields. FileTimeToSystemTime refuses such values before coming here.
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    int64_t unixDays = days + kDays1601;
    int64_t y;
    int m, d;
    CivilFromDays(unixDays, y, m, d);
    SYSTEMTIME st{};
    st.wYear = WORD(y);
    st.wMonth = WORD(m);
    st.wDay = WORD(d);
    // Adding 7 and reducing again brings the negative remainders of days before 1970 into 0 to 6,
    // Sunday being 0: day -1 gives 3, a Wednesday.
    st.wDayOfWeek = WORD(((unixDays + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    st.wHour = WORD(rest / (kTicksPerSecond * 3600));
    st.wMinute = WORD(rest / (kTicksPerSecond * 60) % 60);
    st.wSecond = WORD(rest / kTicksPerSecond % 60);
    st.wMilliseconds = WORD(rest / kTicksPerMilli % 1000);
    return st;
}

// Offset from UTC in seconds of the local zone at a UTC instant.
int64_t OffsetAt(int64_t unixSeconds) {
    time_t t = time_t(unixSeconds);
    struct tm tm {};
    // A time the C library cannot break down is treated as UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

int Fail() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

bool ZoneFileExists(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    if (name[0] == '/') return false; // zones are names, not paths
    const char* dir = std::getenv("TZDIR");
    std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    struct stat st {};
    // A directory such as "Europe" exists too, so the entry must be a regular file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A POSIX rule: a zone abbreviation ("CET" or "<+03>") followed by an offset.
bool LooksLikePosixRule(const std::string& rule) {
    size_t i = 0;
    if (i < rule.size() && rule[i] == '<') {
        i = rule.find('>');
        // At least three characters must stand between the brackets: in "<+03>-3" the '>' is at
        // index 4, the lowest accepted.
        if (i == std::string::npos || i < 4) return false;
        ++i;
    } else {
        while (i < rule.size() &&
               ((rule[i] >= 'A' && rule[i] <= 'Z') || (rule[i] >= 'a' && rule[i] <= 'z')))
            ++i;
        if (i < 3) return false;
    }
    if (i < rule.size() && (rule[i] == '+' || rule[i] == '-')) ++i;
    // The digit tells "CET-1CEST" from a plain word such as "Paris". What follows it is not
    // examined.
    return i < rule.size() && rule[i] >= '0' && rule[i] <= '9';
}

} // namespace

DWORD GetTickCount() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_fake.installed) return DWORD(g_fake.ticks);
    }
    // The cast keeps the low 32 bits, which makes the wrap. Unsigned subtraction still gives the
    // right interval across it: 5 - 0xFFFFFFFB is 10.
    return DWORD(uint64_t(RealMonotonicMillis()));
}

DWORD timeGetTime() {
    return GetTickCount();
}

void Sleep(DWORD milliseconds) {
    {
        // The lock ends with this block, so a real wait does not hold up other threads that read
        // the time.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_fake.installed) {
            // Both counts move by the whole wait and the call returns at once, even for INFINITE.
            g_fake.unixMillis += milliseconds;
            g_fake.ticks += milliseconds;
            return;
        }
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;)
            pause();
    }
    timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // A signal cuts nanosleep short; it then leaves the remaining time in ts, so the loop waits
    // for just that.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void GetSystemTimeAsFileTime(FILETIME* out) {
    if (!out) return;
    *out = platform::FileTimeFromTicks(NowFileTicks());
}

void GetSystemTime(SYSTEMTIME* out) {
    if (!out) return;
    *out = SystemTimeFromTicks(NowFileTicks());
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out) return;
    FILETIME utc = platform::FileTimeFromTicks(NowFileTicks()), local{};
    // When the shifted time would leave the FILETIME range, UTC is given instead.
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    *out = SystemTimeFromTicks(platform::TicksFromFileTime(local));
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out) {
    if (!in || !out) return Fail();
    const SYSTEMTIME& st = *in;
    // The month is checked before the day because DaysInMonth indexes a table with it. Year 30827
    // is the last that fits whole below 2^63 ticks.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return Fail();
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kDays1601;
    int64_t ticks = days * kTicksPerDay +
                    ((int64_t(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond +
                    int64_t(st.wMilliseconds) * kTicksPerMilli;
    *out = platform::FileTimeFromTicks(ticks);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out) {
    if (!in || !out) return Fail();
    if (in->dwHighDateTime & 0x80000000u) return Fail();
    *out = SystemTimeFromTicks(platform::TicksFromFileTime(*in));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* in, FILETIME* out) {
    if (!in || !out) return Fail();
    if (in->dwHighDateTime & 0x80000000u) return Fail();
    int64_t ticks = platform::TicksFromFileTime(*in);
    int64_t unixSeconds = FloorDiv(ticks - platform::kFileTimeUnixEpoch, kTicksPerSecond);
    int64_t offset = OffsetAt(unixSeconds) * kTicksPerSecond;
    // The result must stay between 0 and kMaxFileTicks, and the test is arranged so that it cannot
    // overflow itself. Tick 0 in a zone five hours behind UTC fails, since 0 < 180000000000.
    if ((offset < 0 && ticks < -offset) || (offset > 0 && ticks > kMaxFileTicks - offset))
        return Fail();
    *out = platform::FileTimeFromTicks(ticks + offset);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* in, FILETIME* out) {
    if (!in || !out) return Fail();
    if (in->dwHighDateTime & 0x80000000u) return Fail();
    int64_t ticks = platform::TicksFromFileTime(*in);
    int64_t localSeconds = FloorDiv(ticks - platform::kFileTimeUnixEpoch, kTicksPerSecond);
    // The offset at the instant the local time would be if it were UTC, then at the instant
    // that gives: settles on the right side of a change of summer time. A local time that
    // is skipped or repeated at the change resolves to standard time after it.
    int64_t guess = localSeconds - OffsetAt(localSeconds);
    // The second look matters near a change. Where the offset goes from +1 to +2 hours at 01:00
    // UTC, local 01:30 that day first reads +2, giving 23:30 UTC the day before; there the offset
    // is +1, so the result is 00:30 UTC.
    int64_t offset = OffsetAt(guess) * kTicksPerSecond;
    if ((offset > 0 && ticks < offset) || (offset < 0 && ticks > kMaxFileTicks + offset))
        return Fail();
    *out = platform::FileTimeFromTicks(ticks - offset);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    // Compared unsigned, so a FILETIME with the top bit set sorts last, though the conversions
    // refuse it. A null pointer sorts even before a FILETIME of 0.
    uint64_t x = a ? uint64_t(platform::TicksFromFileTime(*a)) : 0;
    uint64_t y = b ? uint64_t(platform::TicksFromFileTime(*b)) : 0;
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace platform {

void SetFakeClock(int64_t unixMillis) {
    uint64_t realTicks = uint64_t(RealMonotonicMillis());
    std::lock_guard<std::mutex> lock(g_mutex);
    // Just the first installation takes over the real tick count; a later call moves the wall
    // clock and leaves the ticks alone.
    if (!g_fake.installed) g_fake.ticks = realTicks;
    g_fake.installed = true;
    g_fake.unixMillis = unixMillis;
}

void AdvanceFakeClock(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_fake.installed) return;
    g_fake.unixMillis += milliseconds;
    g_fake.ticks += uint64_t(milliseconds);
}

// May also set the count back, for instance to just below 2^32 to try out the wrap.
void SetFakeTickCount(DWORD ticks) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fake.installed) g_fake.ticks = ticks;
}

// Ticks and wall time return to the real clocks at once, so either may jump, backwards too.
void ClearFakeClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fake = FakeClock{};
}

bool FakeClockInstalled() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fake.installed;
}

bool SetTimeZone(const char* zone) {
    if (!zone || !*zone) {
        unsetenv("TZ");
        tzset();
        return true;
    }
    // A leading ':' is legal in TZ, so it is dropped for the check but kept in the value that is
    // set.
    std::string name = zone[0] == ':' ? std::string(zone + 1) : std::string(zone);
    bool known = name == "UTC" || name == "GMT" || ZoneFileExists(name) || LooksLikePosixRule(name);
    if (!known) return false;
    setenv("TZ", zone, 1);
    tzset(); // localtime_r does not read TZ again by itself
    return true;
}

int64_t UnixMillisNow() {
    return FloorDiv(NowFileTicks() - kFileTimeUnixEpoch, kTicksPerMilli);
}

int64_t UnixTimeNow() {
    return FloorDiv(NowFileTicks() - kFileTimeUnixEpoch, kTicksPerSecond);
}

bool LocalTimeOf(int64_t unixSeconds, struct tm* out) {
    if (!out) return false;
    time_t t = time_t(unixSeconds);
    return localtime_r(&t, out) != nullptr;
}

bool GmTimeOf(int64_t unixSeconds, struct tm* out) {
    if (!out) return false;
    time_t t = time_t(unixSeconds);
    return gmtime_r(&t, out) != nullptr;
}

int64_t UnixOfLocalTime(const struct tm& local, bool* ok) {
    // mktime normalises the fields in place, so it works on a copy.
    struct tm copy = local;
    errno = 0;
    time_t t = mktime(&copy);
    // -1 is also the valid time one second before 1970, so errno, cleared beforehand, decides
    // whether it means failure. A caller that passes no `ok` cannot tell the two apart.
    bool good = !(t == time_t(-1) && errno != 0);
    if (ok) *ok = good;
    return good ? int64_t(t) : -1;
}

} // namespace platform
