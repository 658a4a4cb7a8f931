/*
 * Starts host programs for the Windows process calls and follows them until they end. A call finds
 * the program, Spawn turns the arguments into host form and runs it, and CreateProcessA wraps the
 * pid in a ProcessState shared by a process and a thread handle. Nothing watches children in the
 * background: a state learns of the end when a caller polls it, and pids kept without handles sit
 * in g_detached until a later start call reaps them. Debug output and the shell opener are kept
 * apart, under mutexes of their own.
 */
#include "platform/kernel/process.h"

#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// ---- Process objects ---------------------------------------------------------------------

struct ProcessState {
    std::mutex mutex;
    pid_t pid = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false; // TerminateProcess chose the exit code
    DWORD terminateCode = 0;

    // Reaps the child when it has ended (blocking when asked); true once it has.
    bool Poll(bool block) {
        std::lock_guard<std::mutex> lock(mutex);
        // A reaped pid may be given to another process, so waitpid is not asked again once the end
        // is known.
        if (ended) return true;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return false;
        ended = true;
        // The order matters: a child killed by TerminateProcess also counts as signalled and would
        // give 128 + 9 = 137 instead of the code its caller chose.
        if (r < 0)
            exitCode = 0; // reaped elsewhere: the code is lost
        else if (terminated)
            exitCode = terminateCode;
        else if (WIFEXITED(status))
            exitCode = DWORD(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            exitCode = DWORD(128 + WTERMSIG(status));
        return true;
    }
};

void Detach(pid_t pid);

class ProcessObject : public platform::KernelObject {
  public:
    explicit ProcessObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    // Reaps a child that has already ended. If it still runs, the pid moves to the detached list
    // only when no other holder of the state is left, so closing the thread handle first leaves
    // the child to the process handle.
    void Close() override {
        // The last handle of a running child: it is reaped by a later call once it ends.
        if (!state->Poll(false) && state.use_count() == 1) Detach(state->pid);
    }
    std::shared_ptr<ProcessState> state;
};

// The primary thread's handle: signalled when the process ends.
class ThreadObject : public ProcessObject {
  public:
    using ProcessObject::ProcessObject;
};

// The state behind a process handle (or, unless processOnly, its thread handle); null with
// ERROR_INVALID_HANDLE for any other handle.
std::shared_ptr<ProcessState> StateOf(HANDLE h, bool processOnly) {
    // ThreadObject derives from ProcessObject, so the cast lets both through and a thread handle
    // has to be turned away by its own type.
    auto object = platform::GetKernelObjectAs<ProcessObject>(h);
    if (!object || (processOnly && dynamic_cast<ThreadObject*>(object.get()))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->state;
}

// Children started without a handle (WinExec, ShellExecuteA): reaped as later calls come.
std::mutex g_detachedMutex;
std::vector<pid_t> g_detached;

void Detach(pid_t pid) {
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    g_detached.push_back(pid);
}

// waitpid gives 0 for a child still running, which stays listed; the pid (reaped now) or -1 (no
// child to wait for) takes it off. The start calls run this first, so ended children do not pile
// up as zombies over many starts.
void ReapDetached() {
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    std::erase_if(g_detached, [](pid_t pid) {
        int status;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

// ---- Program look-up ---------------------------------------------------------------------

bool IsRegular(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    // The strict > keeps a bare ".exe" from matching, so cutting the tail leaves at least one
    // character.
    return s.size() > n && platform::SameNameNoCase(s.substr(s.size() - n), tail);
}

std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, size_t(n));
    return p.substr(0, p.rfind('/') + 1);
}

// A regular file that the process may run.
bool IsExecutable(const std::string& host) {
    // X_OK alone would also pass a folder, whose execute bit means it can be entered.
    return IsRegular(host) && ::access(host.c_str(), X_OK) == 0;
}

// The folders of $PATH in order, each ending in '/'; only absolute ones, never "." or "".
std::vector<std::string> SearchPathFolders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    if (!path) return folders;
    std::string p = path;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t end = p.find(':', pos);
        if (end == std::string::npos) end = p.size();
        std::string f = p.substr(pos, end - pos);
        if (!f.empty() && f[0] == '/') folders.push_back(f + "/");
        pos = end + 1;
    }
    return folders;
}

// The host file of a program name; error tells why when there is none.
std::string FindProgram(const std::string& name, DWORD* error) {
    *error = ERROR_FILE_NOT_FOUND;
    if (name.empty()) return {};
    bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    std::vector<std::string> names{name};
    // A Windows name may stand for a Linux program without the ending: "tool.exe" is tried first
    // as written, then as "tool".
    if (EndsWithNoCase(name, ".exe")) names.push_back(name.substr(0, name.size() - 4));
    // A name with a folder is looked for in that one place. Here a file without execute permission
    // is still returned, so that Spawn can answer ERROR_ACCESS_DENIED; the search below passes
    // over such files and goes on.
    if (hasFolder) {
        for (const std::string& n : names) {
            std::string host = platform::HostPath(n);
            if (IsRegular(host)) return host;
        }
        std::string host = platform::HostPath(name);
        size_t sep = host.rfind('/');
        if (host.empty() || sep == std::string::npos || !IsFolder(host.substr(0, sep + 1)))
            *error = ERROR_PATH_NOT_FOUND;
        return {};
    }
    std::vector<std::string> folders;
    std::string program = ProgramFolder();
    if (!program.empty()) folders.push_back(program);
    for (std::string& f : SearchPathFolders())
        folders.push_back(std::move(f));
    // Both spellings are tried in one folder before the next, beginning with the running program's
    // own folder. Letter case must match here, as no HostPath look-up is made.
    for (const std::string& f : folders)
        for (const std::string& n : names) {
            std::string host = f + platform::HostName(n);
            if (IsExecutable(host)) return host;
        }
    return {};
}

// Setting bit 0x20 makes an ASCII capital small ('C' 0x43 becomes 'c' 0x63), so one range covers
// both cases. "C:name" fails, as it depends on the current directory.
bool IsEngineAbsolute(const std::string& a) {
    return a.size() >= 3 && ((a[0] | 0x20) >= 'a' && (a[0] | 0x20) <= 'z') && a[1] == ':' &&
           (a[2] == '\\' || a[2] == '/');
}

DWORD ErrorOfErrno(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Starts host program `program` with the arguments (engine texts); the child's pid.
bool Spawn(const std::string& program, const std::vector<std::string>& args,
           const char* currentDirectory, pid_t* pid, DWORD* error) {
    if (::access(program.c_str(), X_OK) != 0) {
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    std::vector<std::string> host;
    // A Linux program cannot open C:\DATA\a.txt, so an argument that is wholly such a path is
    // mapped to the host. Argument 0, options and relative names only change encoding, and so does
    // a path on an unmapped drive, for which HostPath is empty.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string h;
        if (i > 0 && IsEngineAbsolute(args[i])) h = platform::HostPath(args[i]);
        host.push_back(h.empty() ? platform::Cp1252ToUtf8(args[i]) : h);
    }
    // argv points into the strings of host, so this runs only after host has its final size; a
    // later push_back could move them.
    std::vector<char*> argv;
    for (std::string& s : host)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir;
    // The folder change is queued for the child alone; this process stays where it is. Without a
    // folder the child inherits ours.
    if (currentDirectory && *currentDirectory) {
        dir = platform::HostPath(currentDirectory);
        if (!IsFolder(dir)) {
            posix_spawn_file_actions_destroy(&actions);
            *error = ERROR_DIRECTORY;
            return false;
        }
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }
    // The error number is the return value; errno is not to be read for it.
    int r = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        *error = ErrorOfErrno(r);
        return false;
    }
    return true;
}

// The application picks the file to run, while the command line still supplies the arguments, its
// first word included: "a.exe" with "b x" runs a.exe with arguments b and x. Without an
// application the first word is the program; without a command line the name becomes argument 0.
bool Start(const char* application, const char* commandLine, const char* currentDirectory,
           pid_t* pid, DWORD* error) {
    std::vector<std::string> args = platform::SplitCommandLine(commandLine ? commandLine : "");
    std::string name = application && *application ? std::string(application)
                       : args.empty()              ? std::string()
                                                   : args[0];
    if (name.empty()) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (args.empty()) args.push_back(name);
    std::string program = FindProgram(name, error);
    if (program.empty()) return false;
    return Spawn(program, args, currentDirectory, pid, error);
}

std::mutex g_openerMutex;
std::string g_opener;

std::mutex g_debugMutex;
std::deque<std::string> g_debug;

bool IsUrl(const std::string& s, std::string* scheme) {
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return false; // "C:" is a drive
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    *scheme = s.substr(0, colon);
    for (char& c : *scheme)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return true;
}

} // namespace

// The unnamed parameters have no effect; the child gets this process's environment. Both handles
// share one state, so a wait on either sees the same end.
BOOL CreateProcessA(const char* application, char* commandLine, void*, void*, BOOL, DWORD, void*,
                    const char* currentDirectory, STARTUPINFOA*, PROCESS_INFORMATION* out) {
    ReapDetached();
    pid_t pid = 0;
    DWORD error = 0;
    if (!Start(application, commandLine, currentDirectory, &pid, &error)) {
        SetLastError(error);
        return FALSE;
    }
    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    HANDLE process = platform::AddKernelObject(std::make_shared<ProcessObject>(state));
    HANDLE thread = process ? platform::AddKernelObject(std::make_shared<ThreadObject>(state)) : 0;
    if (!process || !thread) {
        // No handle to wait with: the child still runs, reaped later.
        if (process) platform::CloseKernelObject(process);
        // The local state still counts as a holder, so the close above does not list the pid and
        // it is added here.
        std::lock_guard<std::mutex> lock(g_detachedMutex);
        g_detached.push_back(pid);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (out) {
        out->hProcess = process;
        out->hThread = thread;
        // On Linux the main thread's id equals the process id, so one number serves for both.
        out->dwProcessId = DWORD(pid);
        out->dwThreadId = DWORD(pid);
    } else {
        platform::CloseKernelObject(thread);
        platform::CloseKernelObject(process);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto state = StateOf(object, false);
    if (!state) return WAIT_FAILED;
    if (milliseconds == INFINITE) {
        state->Poll(true);
        return WAIT_OBJECT_0;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (state->Poll(false)) return WAIT_OBJECT_0;
        auto now = std::chrono::steady_clock::now();
        if (now >= until) return WAIT_TIMEOUT;
        // Sleeps 5 ms or what is left, whichever is less: a wait of 12 ms runs as about 5, 5 and
        // 2. A timeout of 0 returns before this, after one poll.
        auto step = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(5),
                                                                  until - now);
        std::this_thread::sleep_for(step);
    }
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto state = StateOf(process, true);
    if (!state) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without this poll a child that has just ended would still read as running. Poll takes the
    // mutex itself, so the lock below must come after it.
    state->Poll(false);
    std::lock_guard<std::mutex> lock(state->mutex);
    *exitCode = state->ended ? state->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto state = StateOf(process, true);
    if (!state) return FALSE;
    {
        // ended is checked and the signal sent under one lock: Poll cannot reap in between, so the
        // pid still belongs to this child. terminated is set before the kill, so the poll that
        // reaps it reports the chosen code.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->ended) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        state->terminated = true;
        state->terminateCode = exitCode;
        ::kill(state->pid, SIGKILL);
    }
    // Waits outside the lock, which Poll takes itself; on return the exit code is ready for
    // GetExitCodeProcess.
    state->Poll(true);
    return TRUE;
}

// Nothing here tells when a child is idle, so a good process handle answers 0 at once, whatever
// the timeout.
DWORD WaitForInputIdle(HANDLE process, DWORD) {
    if (!StateOf(process, true)) return WAIT_FAILED;
    return 0;
}

DWORD GetProcessId(HANDLE process) {
    auto state = StateOf(process, true);
    if (!state) return 0;
    return DWORD(state->pid);
}

UINT WinExec(const char* commandLine, UINT) {
    ReapDetached();
    pid_t pid = 0;
    DWORD error = 0;
    if (!Start(nullptr, commandLine, nullptr, &pid, &error))
        return platform::ExecResultOfError(error);
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    g_detached.push_back(pid);
    // Windows callers take a result above 31 as success.
    return 33;
}

// Runs an executable file itself and hands URLs, folders and other files to the shell opener;
// parameters reach only a program run directly. Results above 32 mean a start, smaller ones an
// error.
HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                        const char* directory, int) {
    ReapDetached();
    if (!file || !*file) return SE_ERR_FNF;
    if (operation && *operation && !platform::SameNameNoCase(operation, "open"))
        return SE_ERR_NOASSOC;
    std::string target = file;
    std::string scheme;
    std::vector<std::string> args;
    std::string program;
    DWORD error = 0;
    if (IsUrl(target, &scheme)) {
        // The scheme is judged before the disk is looked at, so another scheme answers
        // SE_ERR_NOASSOC even when a file of that name exists.
        if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto" &&
            scheme != "file")
            return SE_ERR_NOASSOC;
        program = platform::ShellOpener();
        if (program.empty()) return SE_ERR_NOASSOC;
        args = {program, target};
    } else {
        std::string host = platform::HostPath(target);
        if (!IsRegular(host) && !IsFolder(host)) {
            size_t sep = host.rfind('/');
            return host.empty() || sep == std::string::npos || !IsFolder(host.substr(0, sep + 1))
                       ? SE_ERR_PNF
                       : SE_ERR_FNF;
        }
        if (IsExecutable(host)) {
            program = host;
            args = platform::SplitCommandLine(parameters ? parameters : "");
            args.insert(args.begin(), target);
        } else {
            program = platform::ShellOpener();
            if (program.empty()) return SE_ERR_NOASSOC;
            args = {program, target};
        }
    }
    pid_t pid = 0;
    if (!Spawn(program, args, directory, &pid, &error)) {
        UINT r = platform::ExecResultOfError(error);
        return r > 32 ? SE_ERR_ACCESSDENIED : r;
    }
    std::lock_guard<std::mutex> lock(g_detachedMutex);
    g_detached.push_back(pid);
    return 42;
}

void OutputDebugStringA(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debug.emplace_back(text);
    // Keeps the latest 1000 texts and drops the oldest, so a long run does not pile them up.
    if (g_debug.size() > 1000) g_debug.pop_front();
    if (std::getenv("ORVEX_DEBUG_OUTPUT")) std::fputs(platform::Cp1252ToUtf8(text).c_str(), stderr);
}

namespace platform {

BOOL StartProgram(const std::string& hostPath, const std::vector<std::string>& arguments) {
    ReapDetached();
    // No search is made here: a name without a leading slash is refused rather than looked for in
    // $PATH or the current folder.
    if (hostPath.empty() || hostPath[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsRegular(hostPath)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The program's own name first, as every program expects it: its file name.
    std::vector<std::string> args;
    const size_t slash = hostPath.rfind('/');
    args.push_back(hostPath.substr(slash + 1));
    args.insert(args.end(), arguments.begin(), arguments.end());
    pid_t pid = 0;
    DWORD error = 0;
    if (!Spawn(hostPath, args, nullptr, &pid, &error)) {
        SetLastError(error);
        return FALSE;
    }
    Detach(pid);
    return TRUE;
}

// The program name and the arguments follow different rules. The text prog "a b" c gives prog, a b
// and c; blank text gives an empty list, and an empty pair of quotes after the name gives an empty
// argument.
std::vector<std::string> SplitCommandLine(std::string_view s) {
    std::vector<std::string> args;
    size_t i = 0, n = s.size();
    auto blank = [&](size_t k) { return s[k] == ' ' || s[k] == '\t'; };
    while (i < n && blank(i))
        ++i;
    if (i >= n) return args;
    // The program name: quotes group, backslashes are plain.
    std::string first;
    if (s[i] == '"') {
        ++i;
        while (i < n && s[i] != '"')
            first += s[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !blank(i))
            first += s[i++];
    }
    args.push_back(first);
    for (;;) {
        while (i < n && blank(i))
            ++i;
        if (i >= n) break;
        std::string a;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            if (s[i] == '\\') {
                size_t k = i;
                while (k < n && s[k] == '\\')
                    ++k;
                size_t count = k - i;
                if (k < n && s[k] == '"') {
                    a.append(count / 2, '\\');
                    if (count % 2) {
                        a += '"';
                        i = k + 1;
                    } else {
                        i = k; // the quote is read below
                    }
                } else {
                    a.append(count, '\\');
                    i = k;
                }
            } else if (s[i] == '"') {
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    a += '"'; // "" inside quotes is one quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                a += s[i++];
            }
        }
        args.push_back(a);
    }
    return args;
}

// Callers read a result over 32 as success, so larger codes are folded down: ERROR_DIRECTORY (267)
// becomes ERROR_PATH_NOT_FOUND (3).
UINT ExecResultOfError(DWORD error) {
    switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_PARAMETER:
        return ERROR_FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        return ERROR_PATH_NOT_FOUND;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
        return ERROR_BAD_FORMAT;
    default:
        return error <= 32 ? UINT(error) : UINT(ERROR_ACCESS_DENIED);
    }
}

void SetShellOpener(const std::string& hostPath) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = hostPath;
}

std::string ShellOpener() {
    std::string set;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        set = g_opener;
    }
    // A set opener that cannot be run gives an empty result instead of falling back to xdg-open;
    // setting an empty path brings the search back.
    if (!set.empty()) return IsExecutable(set) ? set : std::string();
    for (const std::string& f : SearchPathFolders()) {
        std::string candidate = f + "xdg-open";
        if (IsExecutable(candidate)) return candidate;
    }
    return {};
}

std::vector<std::string> DebugOutput() {
    std::lock_guard<std::mutex> lock(g_debugMutex);
    return {g_debug.begin(), g_debug.end()};
}

void ClearDebugOutput() {
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debug.clear();
}

} // namespace platform
