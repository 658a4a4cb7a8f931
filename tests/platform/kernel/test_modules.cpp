// Shared libraries by absolute path or in the configured library folders, their file names
// and handles.
#include "platform/kernel/last_error.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Modules : public com_test::SettingsTest {
  protected:
    // The count is read before the base class tears down. A test that loads a library without a
    // matching FreeLibrary fails here, also when a failed ASSERT made it return before its
    // FreeLibrary.
    void TearDown() override {
        EXPECT_EQ(platform::LoadedModules(), 0u);
        SettingsTest::TearDown();
    }
    std::string libFolder = com_test::FolderOf(ORVEX_TESTLIB);
};

} // namespace

TEST_F(Modules, AbsolutePathsAndDllNames) {
    HMODULE a = LoadLibraryA(ORVEX_TESTLIB);
    ASSERT_NE(a, 0u);
    // The engine's name for the same file gives the same handle, counted twice.
    HMODULE b = LoadLibraryA((platform::EnginePath(libFolder) + "\\TESTLIB.DLL").c_str());
    EXPECT_EQ(a, b);
    auto run = reinterpret_cast<int (*)(uint32_t)>(GetProcAddress(a, "Run"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run(1), 7);
    EXPECT_EQ(GetProcAddress(a, "Nope"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Two loads gave a count of two. This call takes it to one and the library stays usable; the
    // next takes it to zero, after which the handle is refused by GetProcAddress and by a third
    // FreeLibrary.
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_NE(GetProcAddress(a, "Run"), nullptr); // still loaded once
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(GetProcAddress(a, "Run"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(a));
}

TEST_F(Modules, RelativePathsAreRefusedAndTheCurrentFolderIsNotSearched) {
    EXPECT_EQ(LoadLibraryA("sub\\testlib.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(LoadLibraryA(""), 0u);
    EXPECT_EQ(LoadLibraryA(nullptr), 0u);
    // The library sits in the current folder, but the library folders are elsewhere.
    std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process. Only EXPECT checks stand before it is put
    // back, so a failed check does not leave later tests in the wrong folder.
    std::filesystem::current_path(libFolder);
    EXPECT_EQ(LoadLibraryA("testlib.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    std::filesystem::current_path(before);
}

TEST_F(Modules, BareNamesAreFoundInTheLibraryFolders) {
    // The test does not create the first folder, so the search has to go on to the second one.
    platform::SetLibraryFolders({dir + "/first", libFolder});
    HMODULE m = LoadLibraryA("TestLib.dll");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(GetModuleHandleA("testlib.dll"), m);
    EXPECT_EQ(GetModuleHandleA(ORVEX_TESTLIB), m);
    EXPECT_EQ(GetModuleHandleA("other.dll"), 0u);
    FreeLibrary(m); // GetModuleHandleA did not count
    EXPECT_EQ(GetModuleHandleA("testlib.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, DefaultFoldersHoldTheProgramsFolder) {
    platform::SetLibraryFolders({});
    auto folders = platform::LibraryFolders();
    ASSERT_FALSE(folders.empty());
    char program[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(0, program, sizeof program), 0u);
    std::string host = platform::HostPath(program);
    // For a program at /usr/bin/tests the last slash is at index 8, so the expected folder is
    // /usr/bin/ with its final slash.
    EXPECT_EQ(folders[0], host.substr(0, host.rfind('/') + 1));
}

TEST_F(Modules, ModuleFileNames) {
    char out[MAX_PATH];
    DWORD n = GetModuleFileNameA(0, out, sizeof out);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(out).size(), n);
    EXPECT_EQ(platform::HostPath(out), std::filesystem::canonical("/proc/self/exe").string());
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, 0u);
    char again[MAX_PATH];
    GetModuleFileNameA(self, again, sizeof again);
    EXPECT_STREQ(out, again);
    // Freeing the program's own handle succeeds, and the program is not among the counted modules:
    // TearDown still expects zero.
    EXPECT_TRUE(FreeLibrary(self)); // the program stays

    HMODULE m = LoadLibraryA(ORVEX_TESTLIB);
    ASSERT_NE(m, 0u);
    n = GetModuleFileNameA(m, out, sizeof out);
    EXPECT_EQ(std::string(out),
              platform::EnginePath(std::filesystem::canonical(ORVEX_TESTLIB).string()));
    // Too small a buffer: cut, terminated, the size returned.
    char small[8];
    // Eight bytes hold seven characters and the NUL, so the return value is the buffer size and
    // not the text length.
    EXPECT_EQ(GetModuleFileNameA(m, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(out).substr(0, 7));
    FreeLibrary(m);
    // A freed handle gives ERROR_MOD_NOT_FOUND here, where GetProcAddress gives
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetModuleFileNameA(m, out, sizeof out), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, NotALibrary) {
    std::string bad = dir + "/bad.so";
    // The file exists but cannot be loaded; the caller gets the same error as for a bare name
    // found in no library folder.
    com_test::WriteFile(bad, "garbage");
    EXPECT_EQ(LoadLibraryA(bad.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA((dir + "/absent.dll").c_str()), 0u);
    EXPECT_EQ(platform::FindLibrary((dir + "/absent.dll").c_str()), "");
}
