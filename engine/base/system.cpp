/*
 * Starts programs and waits for them, for files or for time, and answers questions about regional
 * settings, the Windows version and disks. The two message-driven waits share one window procedure
 * and hand a quit message seen while waiting back to the caller's loop. Settings read from the
 * profile and the last disk serial stay in g_caches until SYSTEM_ResetCaches. The caches and the
 * log hook have no lock.
 */
#include "engine/base/system.h"

#include "engine/base/date.h"
#include "engine/base/module.h"
#include "engine/base/msg.h"
#include "engine/base/ui_helpers.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/profile.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "engine/base/string.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT kCaptionAttention = 22003;
constexpr UINT kWaitTimerId = 100;
constexpr UINT kWaitTimerMs = 125;

// Process-wide caches of the user-interface thread.
struct Caches {
    // A separate flag is needed because an empty symbol is a valid answer; decimal can use 0 for
    // "not read yet".
    bool currencyRead = false;
    char currency[8] = "";
    char decimal = 0;
    // Root that diskSerial belongs to, such as "C:\"; empty until a serial has been found.
    std::string diskRoot;
    DWORD diskSerial = 0;
};
Caches g_caches;
LogFunction g_log = nullptr;

// Pumps what the thread's queue holds; false when a quit message was seen (it is posted
// again for the caller's own loop).
bool PumpPending(int* quitCode) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *quitCode = int(msg.wParam);
            // PM_REMOVE has already taken the quit message off the queue, so its code must reach
            // the caller through quitCode. Later messages stay queued.
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// Relative paths are resolved against the current directory first. "D:\work\a.dxf" gives "D:\"; a
// share has no drive letter and gives an empty string.
std::string RootOf(const std::string& path) {
    char full[MAX_PATH];
    if (!GetFullPathNameA(path.c_str(), sizeof full, full, nullptr)) return {};
    std::string f = full;
    if (f.size() >= 3 && f[1] == ':') return f.substr(0, 3);
    return {};
}

} // namespace

// ---- Programs and waits -------------------------------------------------------------------

UINT APP_Exec(const char* commandLine, int showCommand) {
    UINT result = WinExec(commandLine, UINT(showCommand));
    if (result <= 32) {
        // WinExec reports failures as small numbers: 0 is lack of memory or resources, 2 and 3 are
        // file and path not found, 11 is a bad executable format. Each group has its own message
        // text, and the rest share 22505.
        UINT text = result == 0                  ? 22501
                    : result == 2 || result == 3 ? 22502
                    : result == 11               ? 22504
                                                 : 22505;
        MSG_Warning(0, kCaptionAttention, nullptr, text, commandLine ? commandLine : "");
    }
    return result;
}

// Blocks the calling thread without dispatching its messages until the program ends;
// SYSTEM_SyncExec dispatches them meanwhile. The answer 1 means the program was started and has
// ended, whatever its exit code.
int SYSTEM_WinExecWait(char* commandLine, int showCommand) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showCommand);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &info))
        return 0;
    WaitForInputIdle(info.hProcess, 3000);
    WaitForSingleObject(info.hProcess, INFINITE);
    // CreateProcessA hands over both handles, and each must be closed even though only the process
    // one is waited on.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return 1;
}

// The timer has no callback, so its ticks arrive as WM_TIMER messages. They do nothing here, but
// they wake the GetMessageA loop of SYSTEM_WaitForFile.
LRESULT SYSTEM_SyncExecFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetTimer(window, kWaitTimerId, kWaitTimerMs, nullptr);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kWaitTimerId);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Runs a program and returns when it has ended, keeping the thread's windows alive meanwhile. A
// failed start returns the number ExecResultOfError makes of the system error; otherwise the
// result is that of unregistering the window class, or 0 when the class could not be registered.
int16_t SYSTEM_SyncExec(const char* commandLine) {
    // The original watched the started program through a module handle that the system
    // never gives for another process, and so stopped waiting at once; the program's own
    // process handle tells when it really ends.
    std::string line = commandLine ? commandLine : "";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = 1; // shown
    PROCESS_INFORMATION info{};
    // CreateProcessA takes a writable command line, hence the string copy rather than the caller's
    // const text.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &info)) {
        UINT r = platform::ExecResultOfError(GetLastError());
        return int16_t(r);
    }
    HINSTANCE instance = orvex::EngineModule();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SYSTEM_SyncExecFn;
    wc.hInstance = instance;
    wc.lpszClassName = "SYSWAIT";
    bool registered = RegisterClassA(&wc) != 0;
    HWND window = registered ? CreateWindowExA(0, "SYSWAIT", "", WS_POPUP, 0, 0, 0, 0, 0, 0,
                                               instance, nullptr)
                             : 0;
    int quitCode = 0;
    bool quit = false;
    // The wait is cut into slices of 125 ms, with the queue emptied after each. After a quit
    // message pumping stops, but the wait goes on until the program ends; only then is the quit
    // posted again.
    while (WaitForSingleObject(info.hProcess, kWaitTimerMs) == WAIT_TIMEOUT)
        if (!quit && !PumpPending(&quitCode)) quit = true;
    if (quit) PostQuitMessage(quitCode);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    OutputDebugStringA("err ... it's ok. Please ignore the previous warning\r\n");
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    if (window) DestroyWindow(window);
    if (!registered) return 0;
    return int16_t(UnregisterClassA("SYSWAIT", instance));
}

// Returns 0 when the file exists, 1 when the class and 2 when the window could not be made, 3 when
// the time is up, and -1 when the message loop ended first. A null path simply waits out the time
// and gives 3.
int16_t SYSTEM_WaitForFile(const char* path, int seconds) {
    HINSTANCE instance = orvex::EngineModule();
    char name[32];
    // The Unix time in seconds serves as class name, so waits begun in different seconds do not
    // collide.
    std::snprintf(name, sizeof name, "%lu", static_cast<unsigned long>(platform::UnixTimeNow()));
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SYSTEM_SyncExecFn;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    if (!RegisterClassA(&wc)) return 1;
    HWND window = CreateWindowExA(0, name, "", WS_POPUP, 0, 0, 0, 0, 0, 0, instance, nullptr);
    if (!window) {
        UnregisterClassA(name, instance);
        return 2;
    }
    // Each message (the timer's tick at the latest, every 125 ms: GetMessage sleeps until
    // then) is one check of the file and of the time.
    DWORD start = GetTickCount();
    int16_t result = -1;
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
            result = 0;
            break;
        }
        // The unsigned subtraction stays right when the tick count wraps: from 4294967000 to 200
        // it gives 496 ms. The file is checked before the time, so even 0 seconds allows one look.
        if (int64_t(GetTickCount() - start) >= int64_t(seconds) * 1000) {
            result = 3;
            break;
        }
    }
    // GetMessageA has removed the quit message; posting it again lets the caller's own loop end
    // too.
    if (result == -1 && msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));
    DestroyWindow(window);
    UnregisterClassA(name, instance);
    return result;
}

void Wait(int32_t seconds) {
    CWaitCursor hourglass;
    // At most a day at a time keeps the milliseconds inside 32 bits.
    while (seconds > 0) {
        // Example: 200000 seconds are slept as 86400, 86400 and 27200.
        int32_t step = seconds > 86400 ? 86400 : seconds;
        Sleep(DWORD(step) * 1000u);
        seconds -= step;
    }
}

// ---- Regional settings and system information -----------------------------------------

void SYSTEM_GetDateFormatStr(char* out, int size) {
    char pattern[16];
    orvex::CopyCut(pattern, sizeof pattern, orvex::DateFormatPattern());
    orvex::CopyCut(out, size, pattern);
}

void SYSTEM_GetCurrencySymbol(char* out, int size) {
    if (!g_caches.currencyRead) {
        GetProfileStringA("intl", "sCurrency", "", g_caches.currency, sizeof g_caches.currency);
        g_caches.currencyRead = true;
    }
    orvex::CopyCut(out, size, g_caches.currency);
}

char SYSTEM_GetDateSeparator() {
    return orvex::DateSeparator();
}

// Only the first character of the setting counts, and a comma stands in for a missing or empty
// one.
char SYSTEM_GetDecimalSeparator() {
    if (!g_caches.decimal) {
        char text[8] = "";
        GetProfileStringA("intl", "sDecimal", ",", text, sizeof text);
        g_caches.decimal = text[0] ? text[0] : ',';
    }
    return g_caches.decimal;
}

void SYSTEM_GetDateFormat(SYSTEM_DATEFORMAT* format) {
    if (!format) return;
    char pattern[16];
    SYSTEM_GetDateFormatStr(pattern, sizeof pattern);
    format->fourDigitYear = std::strstr(pattern, "YYYY") ? 1 : 0;
    // The cast keeps a separator above 127 from becoming a negative number.
    format->separator = static_cast<unsigned char>(SYSTEM_GetDateSeparator());
    // The first letter decides: "MM/DD/YYYY" gives 102, "YYYY-MM-DD" gives 103, and anything else,
    // such as "DD.MM.YYYY", gives 101.
    format->order = pattern[0] == 'M' ? 102 : pattern[0] == 'Y' ? 103 : 101;
    format->reserved = 0;
}

char* SYSTEM_GetTempPath(char* buffer) {
    if (buffer) GetTempPathA(MAX_PATH, buffer);
    return buffer;
}

// Gives a fixed answer, version 5.1 build 2600, without asking the system. Clearing the record
// first leaves the service pack text empty.
BOOL SY02(OSVERSIONINFOA* info) {
    if (!info) return FALSE;
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof *info;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = 2; // the NT family
    return TRUE;
}

// Volume serial of the disk that holds path, or of the engine module's disk for null. When no
// drive root or no serial can be found, the last serial found is returned, which is 0 if there was
// none.
DWORD DISK_GetID(const char* path) {
    std::string file;
    if (path) {
        file = path;
    } else {
        char folder[MAX_PATH];
        if (orvex::EngineModuleFolder(folder, sizeof folder)) file = std::string(folder) + "xw.dll";
    }
    std::string root = RootOf(file);
    if (root.empty()) return g_caches.diskSerial;
    if (!g_caches.diskRoot.empty() && platform::SameNameNoCase(root, g_caches.diskRoot))
        return g_caches.diskSerial;
    DWORD serial = 0;
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        serial = 0;
    if (serial == 0) {
        // Second way to the serial: the file's own handle information carries it. Access 0 is
        // enough to query that without asking for read rights.
        HANDLE h = CreateFileA(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, 0);
        if (h != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info{};
            if (GetFileInformationByHandle(h, &info)) serial = info.dwVolumeSerialNumber;
            CloseHandle(h);
        }
    }
    // Only a serial that was found enters the cache, so a failed query is tried again on the next
    // call.
    if (serial != 0) {
        g_caches.diskRoot = root;
        g_caches.diskSerial = serial;
    }
    return g_caches.diskSerial;
}

DWORD DISK_GetIDFromWindows() {
    char folder[MAX_PATH];
    if (!GetWindowsDirectoryA(folder, sizeof folder)) return DISK_GetID(nullptr);
    return DISK_GetID(folder);
}

// The log hook lies outside Caches and so survives the reset.
void SYSTEM_ResetCaches() {
    g_caches = Caches{};
    orvex::ResetDateSettings();
}

// ---- Log hook ------------------------------------------------------------------------------

void Log_SetFunction(LogFunction function) {
    g_log = function;
}

void LOG_Write(const char* text) {
    if (g_log) g_log(text);
}
