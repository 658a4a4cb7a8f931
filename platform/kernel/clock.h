// Ticks and clock: the Win32 time calls the engine is written against, and the fake clock
// and time-zone pin that tests install. Every time the engine reads (ticks, UTC, local time,
// the C-level seconds of UnixTimeNow) comes through here, so a fake clock governs them all.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <ctime>

constexpr DWORD INFINITE = 0xFFFFFFFFu;

// Milliseconds since an arbitrary start, wrapping at 2^32 (about 49.7 days).
DWORD GetTickCount();
// The multimedia timer: milliseconds on the same clock as GetTickCount (the fake one too).
DWORD timeGetTime();
// Waits; with a fake clock installed it moves the fake clock forward instead. INFINITE with
// the real clock never returns, as on Windows.
void Sleep(DWORD milliseconds);

void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);
void GetSystemTimeAsFileTime(FILETIME* out);

// FALSE with ERROR_INVALID_PARAMETER on a null pointer or a field out of range (the day of the
// week is ignored on input and computed on output). FILETIMEs run from 1601 to 30827.
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
// UTC <-> local by the offset in force at that instant (summer or winter time of that date).
BOOL FileTimeToLocalFileTime(const FILETIME* in, FILETIME* out);
BOOL LocalFileTimeToFileTime(const FILETIME* in, FILETIME* out);
// -1, 0, 1. A null pointer counts as the earliest time.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

namespace platform {

// Fake clock for tests. While installed, the time calls above, UnixTimeNow and the local-time
// helpers read it; Sleep advances it. Installing it keeps the tick count running from where
// the real one was (ticks never go back); SetFakeTickCount pins it.
void SetFakeClock(int64_t unixMillis);
void AdvanceFakeClock(int64_t milliseconds); // moves wall clock and ticks forward; < 0 ignored
void SetFakeTickCount(DWORD ticks);          // only while a fake clock is installed
void ClearFakeClock();
bool FakeClockInstalled();

// Pins the time zone of local-time conversions: a zone name ("Europe/Paris", "UTC") or a
// POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3"); null or "" goes back to the system's zone.
// Returns false, changing nothing, for a name that is neither a known zone nor a rule.
bool SetTimeZone(const char* zone);

// Now, in seconds or milliseconds since 1970 UTC (the C library's time(), fake-aware).
int64_t UnixTimeNow();
int64_t UnixMillisNow();

// Thread-safe broken-down times of a Unix time; false when the year does not fit.
bool LocalTimeOf(int64_t unixSeconds, struct tm* out);
bool GmTimeOf(int64_t unixSeconds, struct tm* out);
// Local broken-down time -> Unix seconds (mktime rules: fields are normalised, tm_isdst < 0
// lets the zone decide); `*ok` false when it cannot be represented.
int64_t UnixOfLocalTime(const struct tm& local, bool* ok = nullptr);

} // namespace platform
