// Processes the Windows way: starting a program from a command line, waiting for it and
// reading its exit code through kernel-object handles (CloseHandle closes them), WinExec and
// ShellExecuteA with their Windows result codes, and the debugger output.
//
// A command line is split into arguments by the Windows rules (quotes, backslashes before
// quotes) and the program is started with that argument vector: never through a shell, so
// no text of the command line is ever read as shell syntax. The program is the first
// argument: a path (engine form; a missing ".exe" file is also tried without its extension)
// or a bare name looked for in the running program's folder and then in the absolute
// folders of PATH, never in the current folder. An argument that is an absolute engine path
// ("X:\...") is handed over as its host path, since the program is a Linux one.
#pragma once

#include "platform/kernel/clock.h" // INFINITE
#include "platform/kernel/types.h"

#include <string>
#include <string_view>
#include <vector>

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;

constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

// Results of ShellExecuteA at or below 32.
constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_PNF = 3;
constexpr UINT SE_ERR_ACCESSDENIED = 5;
constexpr UINT SE_ERR_OOM = 8;
constexpr UINT SE_ERR_NOASSOC = 31;

struct STARTUPINFOA {
    DWORD cb;
    char* lpReserved;
    char* lpDesktop;
    char* lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

// Starts a program. application, when given, names the program and the command line only
// supplies the arguments (its first element still being the program's own name). The show
// state is the window system's business: the programs started here show what they want.
// FALSE with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_BAD_EXE_FORMAT or ERROR_INVALID_PARAMETER (empty command) on failure.
BOOL CreateProcessA(const char* application, char* commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    void* environment, const char* currentDirectory, STARTUPINFOA* startup,
                    PROCESS_INFORMATION* out);
// WAIT_OBJECT_0 when the process (or its thread) has ended, WAIT_TIMEOUT, WAIT_FAILED for a
// handle that is no process (ERROR_INVALID_HANDLE). Waits in real time, not the test clock.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// The exit code, STILL_ACTIVE while it runs.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// No program started here has a message queue of ours to wait for: 0 at once.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
DWORD GetProcessId(HANDLE process);

// Starts a program and lets it run: above 31 on success, else 0 (out of memory),
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT or another code up to 32.
UINT WinExec(const char* commandLine, UINT showCommand);

// Opens a file, folder or URL: a program file is started with the parameters; a document,
// folder or URL (http, https, ftp, mailto, file) is handed to the desktop's opener
// ("xdg-open", as one argument) when the opener is present. Above 32 on success, else
// SE_ERR_FNF, SE_ERR_PNF, SE_ERR_ACCESSDENIED, SE_ERR_NOASSOC (no opener, another verb than
// "open", another URL scheme), ERROR_BAD_FORMAT.
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand);

// Debugger output: kept in memory (the last 1000 texts) and copied to stderr when the
// environment sets ORVEX_DEBUG_OUTPUT.
void OutputDebugStringA(const char* text);

namespace platform {

// A command line split into arguments by the Windows rules.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// Starts the program at a host path with these arguments (engine texts, after the program's
// own name) and lets it run, as WinExec does: no command line, no shell, no look-up in PATH.
// FALSE with the last error of CreateProcessA when it cannot start.
BOOL StartProgram(const std::string& hostPath, const std::vector<std::string>& arguments);
// WinExec's result for a CreateProcessA last error.
UINT ExecResultOfError(DWORD error);

// The desktop opener's host path; empty: "xdg-open" looked for in PATH. Tests point it at
// a script of their own, or at a missing file to have none.
void SetShellOpener(const std::string& hostPath);
// The opener that ShellExecuteA would use now; empty when there is none.
std::string ShellOpener();

std::vector<std::string> DebugOutput();
void ClearDebugOutput();

} // namespace platform
