// Processes: Windows command-line splitting, start, wait, exit codes, WinExec and
// ShellExecuteA results, and that no shell ever reads a command line.
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

class Process : public com_test::SettingsTest {
  protected:
    void TearDown() override {
        // The opener is a setting of the whole process; a test's own opener must not stay in force
        // for the next test.
        platform::SetShellOpener("");
        SettingsTest::TearDown();
    }
    // Polls every 10 ms for about 5 s at most. The size is checked too because a shell creates the
    // target of a redirection before the command writes to it; a file meant to stay empty
    // therefore never satisfies this wait.
    static bool WaitForFile(const std::string& path) {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
            usleep(10000);
        }
        return false;
    }
};

} // namespace

TEST(CommandLine, SplitByWindowsRules) {
    // Each row pairs a line with its expected arguments. Blanks and tabs separate arguments unless
    // quoted, an empty pair of quotes still gives an argument, and an empty line gives none.
    // Semicolons, dollar signs and backquotes are plain text. The first word follows its own rule
    // for backslashes, which is why the program name has rows of its own.
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
        {"prog a\\\\b", {"prog", "a\\\\b"}},               // backslashes alone are plain
        {"prog \"a\\\"b\"", {"prog", "a\"b"}},             // \" is a quote
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},         // \\" is a backslash, then quoting
        {"prog \"a \"\"b\"\" c\"", {"prog", "a \"b\" c"}}, // "" inside quotes
        {"prog \"\"", {"prog", ""}},
        {"prog x;rm -rf $HOME `id`", {"prog", "x;rm", "-rf", "$HOME", "`id`"}},
        {"C:\\dir\\prog\\\" a", {"C:\\dir\\prog\\\"", "a"}}, // the program name keeps backslashes
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(Process, StartWaitAndExitCode) {
    // CreateProcessA takes the command line as a writable char pointer, so the line is a
    // std::string passed with data() and not a literal.
    std::string line = "/bin/sh -c \"exit 3\"";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    // Process and thread have a handle each, and both must be closed by the caller.
    EXPECT_NE(pi.hProcess, pi.hThread);
    EXPECT_GT(GetProcessId(pi.hProcess), 0u);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    // The thread handle is signalled once the process has ended, so a wait of zero milliseconds
    // already succeeds.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    // The number is still in pi after CloseHandle, but it no longer names an object and the wait
    // fails at once.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Process, TimeoutStillActiveAndTerminate) {
    std::string line = "/bin/sleep 30";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    // The child sleeps for 30 s, so a wait of 20 ms has to run out while it is still active.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The child has no window or message queue, yet the call reports it as ready instead of timing
    // out.
    EXPECT_EQ(WaitForInputIdle(pi.hProcess, 3000), 0u);
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 77));
    // A zero wait succeeds only if the process has ended by the time TerminateProcess returns. The
    // exit code must then be the 77 passed in, not one made from a signal.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 77u);
    EXPECT_FALSE(GetExitCodeProcess(pi.hThread, &code)); // a thread is no process
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST_F(Process, ArgumentsReachTheProgramWithoutAShell) {
    // With a shell, ';' would end the command and start a second one.
    std::string line = "/usr/bin/touch " + dir + "/x;touch " + dir + "/y";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_TRUE(std::filesystem::exists(dir + "/x;touch"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/y"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
}

TEST_F(Process, EnginePathsAndFolders) {
    // An engine path argument reaches the Linux program as its host path; the program may be
    // named with ".exe"; the current folder is given in engine form.
    std::string target = platform::EnginePath(dir) + "\\made by touch";
    // The quotes keep the blanks in the target name together. The last argument has no folder, so
    // it shows where the child was started.
    std::string line = "touch.exe \"" + target + "\" relative";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               platform::EnginePath(dir).c_str(), nullptr, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_TRUE(std::filesystem::exists(dir + "/made by touch"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/relative"));
}

TEST_F(Process, StartFailures) {
    // WinExec reports a failure as a small number of its own: 2 and 3 for a missing file or
    // folder, 5 for denied access, 11 for a bad program. An empty line is a wrong parameter for
    // CreateProcessA but gives 2 from WinExec.
    struct Case {
        std::string line;
        DWORD error;
        UINT winExec;
    } cases[] = {
        {dir + "/absent", ERROR_FILE_NOT_FOUND, 2},
        {dir + "/no/such/folder/prog", ERROR_PATH_NOT_FOUND, 3},
        {"no-such-program-anywhere", ERROR_FILE_NOT_FOUND, 2},
        {"", ERROR_INVALID_PARAMETER, 2},
        {dir + "/data.txt", ERROR_ACCESS_DENIED, 5},
        {dir + "/script", ERROR_BAD_EXE_FORMAT, 11},
    };
    com_test::WriteFile(dir + "/data.txt", "not a program");
    // The file starts with the ELF signature but has no valid header after it. The literal is
    // split because the E would otherwise be read as part of the hex escape.
    com_test::WriteFile(dir + "/script", "\x7f"
                                         "ELFbroken");
    // With the execute permission set, the refusal comes from the content; data.txt is refused for
    // its access instead.
    std::filesystem::permissions(dir + "/script", std::filesystem::perms::owner_all);
    // The reference is not const because data() must give CreateProcessA a writable line.
    for (Case& c : cases) {
        PROCESS_INFORMATION pi{};
        EXPECT_FALSE(CreateProcessA(nullptr, c.line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, nullptr, &pi))
            << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
        EXPECT_EQ(WinExec(c.line.c_str(), 1), c.winExec) << c.line;
    }
}

TEST_F(Process, ShellExecuteOfUrlsAndDocumentsGoesToTheOpener) {
    std::string opened = dir + "/opened";
    std::string opener = dir + "/opener";
    // The script writes the number of its arguments and then one argument per line. A result that
    // starts with 1 shows that the address arrived whole, with its blank and semicolon.
    com_test::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    platform::SetShellOpener(opener);
    EXPECT_EQ(platform::ShellOpener(), opener);

    // ShellExecuteA signals success by a value above 32; lower values are error codes.
    EXPECT_GT(ShellExecuteA(0, "open", "https://example.com/a b;c", nullptr, nullptr, 1), 32u);
    ASSERT_TRUE(WaitForFile(opened));
    EXPECT_EQ(com_test::ReadFile(opened), "1\nhttps://example.com/a b;c\n");

    // The old answer has to go first, or WaitForFile would return at once on the file left by the
    // first call.
    std::filesystem::remove(opened);
    std::string doc = dir + "/plan.pdf";
    com_test::WriteFile(doc, "%PDF");
    // A null verb opens the document as "open" does. The path is given in engine form, and the
    // opener must receive the host path.
    EXPECT_GT(ShellExecuteA(0, nullptr, platform::EnginePath(doc).c_str(), nullptr, nullptr, 1),
              32u);
    ASSERT_TRUE(WaitForFile(opened));
    EXPECT_EQ(com_test::ReadFile(opened), "1\n" + doc + "\n");
}

TEST_F(Process, ShellExecuteFailures) {
    // An opener that does not exist is not kept: the getter answers with an empty string, and
    // documents and web addresses then have no program to open them.
    platform::SetShellOpener(dir + "/no-opener");
    EXPECT_EQ(platform::ShellOpener(), "");
    std::string doc = dir + "/plan.pdf";
    com_test::WriteFile(doc, "%PDF");
    EXPECT_EQ(ShellExecuteA(0, "open", doc.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecuteA(0, "open", "http://example.com", nullptr, nullptr, 1), SE_ERR_NOASSOC);

    // From here on a working opener is set, so the failures below come from the scheme, the verb
    // or the file itself.
    std::string opener = dir + "/opener";
    com_test::WriteFile(opener, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    platform::SetShellOpener(opener);
    EXPECT_EQ(ShellExecuteA(0, "open", "javascript:alert(1)", nullptr, nullptr, 1), SE_ERR_NOASSOC);
    // The document exists and the opener works, so it is the verb that is refused.
    EXPECT_EQ(ShellExecuteA(0, "print", doc.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecuteA(0, "open", (dir + "/absent.pdf").c_str(), nullptr, nullptr, 1),
              SE_ERR_FNF);
    // Here the folder is missing too, which is reported as a missing path rather than a missing
    // file.
    EXPECT_EQ(ShellExecuteA(0, "open", (dir + "/none/absent.pdf").c_str(), nullptr, nullptr, 1),
              SE_ERR_PNF);
    EXPECT_EQ(ShellExecuteA(0, "open", nullptr, nullptr, nullptr, 1), SE_ERR_FNF);
}

TEST_F(Process, ShellExecuteOfAProgramPassesItsParameters) {
    std::string made = dir + "/from params";
    // The parameters are one string that is split again, so the name with a blank needs its own
    // quotes.
    EXPECT_GT(ShellExecuteA(0, "open", "/usr/bin/touch", ("\"" + made + "\"").c_str(), nullptr, 1),
              32u);
    // touch leaves an empty file, for which WaitForFile would wait in vain, so this loop looks
    // only for its existence. ShellExecuteA gives no process handle to wait on.
    for (int i = 0; i < 500 && !std::filesystem::exists(made); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(made));
}

TEST(DebugOutput, KeptInOrder) {
    // Output is kept for the whole process, so text from earlier tests is dropped first. The null
    // string below adds no entry.
    platform::ClearDebugOutput();
    OutputDebugStringA("a");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("b");
    EXPECT_EQ(platform::DebugOutput(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Process, ChildrenWhoseHandlesAreClosedAreReapedLater) {
    std::string line = "/bin/sh -c \"exit 0\"";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    // The process id is kept because the handles are closed at once and nothing else would name
    // the child.
    pid_t pid = pid_t(pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Once it has ended, the next start reaps it: no zombie stays behind.
    bool gone = false;
    // An ended child keeps its /proc entry until its parent collects it. Each round starts another
    // short program, whose start should collect the first one; the loop gives up after 500 rounds
    // of 10 ms.
    for (int i = 0; i < 500 && !gone; ++i) {
        usleep(10000);
        std::string again = "/bin/true";
        // The null last argument asks for no handles, so these children leave nothing to close.
        ASSERT_TRUE(CreateProcessA(nullptr, again.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, nullptr));
        gone = !std::filesystem::exists("/proc/" + std::to_string(pid));
    }
    EXPECT_TRUE(gone);
}

// A program started with an argument vector gets each argument whole: blanks, quotes and
// shell syntax reach it as text; a relative name, a missing file or a file that is no program
// is refused.
TEST_F(Process, StartProgramHandsTheArgumentsAsAVector) {
    // The script's own name has a blank, so the path must be taken whole. The script takes its
    // first argument as the output file and writes the others with a bar after each. It writes to
    // a ".part" file and renames it at the end, so the waiting test does not read half an answer.
    const std::string script = dir + "/echo args";
    com_test::WriteFile(
        script,
        "#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$out.part\"\n"
        "mv \"$out.part\" \"$out\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string out = dir + "/out.txt";
    ASSERT_TRUE(platform::StartProgram(
        script, {out, "a b", "\"q\"", "x;touch " + dir + "/y", "$HOME", "7"}));
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(com_test::ReadFile(out), "a b|\"q\"|x;touch " + dir + "/y|$HOME|7|");
    EXPECT_FALSE(std::filesystem::exists(dir + "/y"));

    com_test::WriteFile(dir + "/data.txt", "not a program");
    // Names that do not start at the root are refused as a wrong parameter, even for a program
    // such as "true" that a search would find. A folder counts as a missing file, and a file
    // without execute permission gives denied access.
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {"", ERROR_INVALID_PARAMETER},         {"true", ERROR_INVALID_PARAMETER},
        {"bin/true", ERROR_INVALID_PARAMETER}, {dir + "/absent", ERROR_FILE_NOT_FOUND},
        {dir, ERROR_FILE_NOT_FOUND},           {dir + "/data.txt", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        // Cleared so that an error left by an earlier row cannot pass for this one.
        SetLastError(0);
        EXPECT_FALSE(platform::StartProgram(c.path, {"x"})) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}
