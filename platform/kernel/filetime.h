// FILETIME (100-ns intervals since 1601-01-01 UTC) and Unix time.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

namespace platform {

constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL; // 1970-01-01 as FILETIME ticks

inline FILETIME FileTimeFromTicks(int64_t ticks) {
    return FILETIME{DWORD(uint64_t(ticks) & 0xFFFFFFFFu), DWORD(uint64_t(ticks) >> 32)};
}
inline int64_t TicksFromFileTime(const FILETIME& ft) {
    return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
// Seconds and nanoseconds since 1970 -> FILETIME.
inline FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds = 0) {
    return FileTimeFromTicks(kFileTimeUnixEpoch + seconds * 10000000LL + nanoseconds / 100);
}
// FILETIME -> whole seconds since 1970 (rounded down).
inline int64_t UnixFromFileTime(const FILETIME& ft) {
    int64_t t = TicksFromFileTime(ft) - kFileTimeUnixEpoch;
    return t >= 0 ? t / 10000000LL : -((-t + 9999999LL) / 10000000LL);
}

} // namespace platform
