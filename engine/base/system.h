// The engine's door to the system: starting programs and waiting for them or for a file,
// waits, the user's regional settings, the temporary folder, the system version, volume
// serial numbers and the one log callback.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>

// ---- Programs and waits -------------------------------------------------------------------

// Starts a program (WinExec) and returns WinExec's result; a result of 32 or less shows the
// start-failure box ("Attention"; 22501 out of memory, 22502 program not found, 22504 other
// Windows version, 22505 any other failure) with the command line.
UINT APP_Exec(const char* commandLine, int showCommand);
// Starts a program and waits until it ends: 1 when it ran and ended, 0 when it could not start.
int SYSTEM_WinExecWait(char* commandLine, int showCommand);
// Starts a program and waits until it ends, keeping the thread's messages flowing meanwhile
// through a hidden "SYSWAIT" window. A start result below 32 is returned unchanged; else
// UnregisterClass's result (0 also when the class could not be registered).
int16_t SYSTEM_SyncExec(const char* commandLine);
// Window procedure of the hidden waiting windows: a 125 ms timer (id 100) while they live.
LRESULT SYSTEM_SyncExecFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for a file to exist, taking the thread's messages meanwhile (a 125 ms timer paces
// the checks): 0 when it exists, 3 after at least `seconds` seconds, 1 when the window class
// can't be registered, 2 when the window can't be created, -1 when the message loop ends first.
int16_t SYSTEM_WaitForFile(const char* path, int seconds);
// Sleeps the given number of seconds (nothing for 0 or less) with the hourglass shown.
void Wait(int32_t seconds);

// ---- Regional settings and system information -----------------------------------------

#pragma pack(push, 1)
struct SYSTEM_DATEFORMAT {
    int32_t fourDigitYear; // the format holds "YYYY"
    int32_t separator;     // the date separator character
    int32_t order;         // 101 day-month-year, 102 month-day-year, 103 year-month-day
    int32_t reserved;      // 0
};
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
#pragma pack(pop)
static_assert(sizeof(OSVERSIONINFOA) == 148);

// [intl] sShortDate upper-cased (default "DD/MM/YYYY"), read once, at most 15 characters.
void SYSTEM_GetDateFormatStr(char* out, int size);
// [intl] sCurrency (default empty), read once, at most 7 characters.
void SYSTEM_GetCurrencySymbol(char* out, int size);
char SYSTEM_GetDateSeparator();    // [intl] sDate, default '/'
char SYSTEM_GetDecimalSeparator(); // [intl] sDecimal, default ','; a slot of its own
void SYSTEM_GetDateFormat(SYSTEM_DATEFORMAT* format);
// The Windows temporary folder into buffer (260 bytes); returns buffer.
char* SYSTEM_GetTempPath(char* buffer);
// The system version record (its size field set to 148): this platform answers as
// Windows NT 5.1, build 2600.
BOOL SY02(OSVERSIONINFOA* info);
// The volume serial number of a path's drive (null: the engine's own "xw.dll"); the last
// successful answer is kept per root, and 0 from the system leaves the previous answer.
DWORD DISK_GetID(const char* path);
DWORD DISK_GetIDFromWindows();
// Forgets the cached regional settings and serial number (tests).
void SYSTEM_ResetCaches();

// ---- Log hook ------------------------------------------------------------------------------

using LogFunction = void (*)(const char* text);
ORVEX_EXPORT void Log_SetFunction(LogFunction function); // null removes it
void LOG_Write(const char* text);
