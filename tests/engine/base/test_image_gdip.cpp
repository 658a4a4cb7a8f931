// The optional outside image library: absent, the engine's own writers answer; present, it
// is loaded once by absolute path from its folder and takes the saves it accepts. Beneath it,
// libraries loaded by absolute path only, with checked module handles.
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/gdip.h"
#include "engine/base/module.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/modules.h"
#include "tests/engine/base/test_image_support.h"

using namespace imgtest;

namespace {

const std::string kStubFolder = ORVEX_GDIP_STUB_DIR;

using CountFn = int (*)(int);

class GdipTest : public ImageTest {
  protected:
    HBITMAP section = 0;
    void SetUp() override {
        ImageTest::SetUp();
        section = DIBSECTION_Create(4, 4);
    }
    void TearDown() override {
        DIBSECTION_Destroy(section);
        orvex::GDIP_Shutdown();
        orvex::SetEngineModuleFolder(nullptr);
        ImageTest::TearDown();
    }
    void Use(const std::string& folder) {
        orvex::SetEngineModuleFolder(folder.c_str());
        orvex::GDIP_ResetState();
    }
};

TEST_F(GdipTest, AbsentLibraryLeavesTheEngineWriters) {
    Use(folder.string() + "/"); // an empty folder
    EXPECT_EQ(orvex::GDIP_SaveBitmapInFile(section, 0, 0, -1, Path("a.png").c_str()), 0);
    EXPECT_EQ(orvex::GDIP_LoadBitmapFromFile(Path("a.png").c_str()), 0);
    EXPECT_EQ(DIB_ConvertImageFile(Path("a.gif").c_str(), Path("a.jpg").c_str()), 0);
    EXPECT_FALSE(orvex::GDIP_Loaded());
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("b.png").c_str()), 0);
    EXPECT_EQ(ReadBytes("b.png")[0], 'B');
    // A failed load is not retried, even when the library appears meanwhile.
    std::filesystem::copy_file(kStubFolder + "libgdip.so", Path("libgdip.so"));
    EXPECT_EQ(orvex::GDIP_SaveBitmapInFile(section, 0, 0, -1, Path("c.png").c_str()), 0);
    EXPECT_FALSE(orvex::GDIP_Loaded());
    orvex::GDIP_Shutdown(); // nothing to release
    // The engine's own folder (the test program's) holds no such library either.
    orvex::SetEngineModuleFolder(nullptr);
    orvex::GDIP_ResetState();
    EXPECT_EQ(orvex::GDIP_SaveBitmapInFile(section, 0, 0, -1, Path("d.png").c_str()), 0);
    EXPECT_FALSE(orvex::GDIP_Loaded());
}

TEST_F(GdipTest, PresentLibraryTakesTheSavesItAccepts) {
    Use(kStubFolder);
    ASSERT_EQ(DIBSECTION_Save(section, 1, RGB(1, 2, 3), 80, Path("a.png").c_str()), 0);
    ASSERT_TRUE(orvex::GDIP_Loaded());
    auto text = ReadBytes("a.png");
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "GDIP " + std::to_string(section) + " 1 " + std::to_string(RGB(1, 2, 3)) + " 80");
    // JPEG names reach the library first; a refusal falls back to the engine's writer.
    ASSERT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("b.jpg").c_str()), 0);
    EXPECT_EQ(ReadBytes("b.jpg")[0], 'G');
    ASSERT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("refuse.jpg").c_str()), 0);
    EXPECT_EQ(ReadBytes("refuse.jpg")[0], 0xFF);
    ASSERT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("refuse.png").c_str()), 0);
    EXPECT_EQ(ReadBytes("refuse.png")[0], 'B');
    WriteBytes("src.gif", {1, 2, 3});
    EXPECT_EQ(DIB_ConvertImageFile(Path("src.gif").c_str(), Path("src.jpg").c_str()), 1);
    EXPECT_EQ(ReadBytes("src.jpg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(orvex::GDIP_LoadBitmapFromFile(Path("src.gif").c_str()), 7);

    // The library's own count of calls, through a second handle on it.
    HMODULE again = LoadLibraryA((kStubFolder + "gdip.dll").c_str());
    ASSERT_NE(again, 0u);
    auto count = reinterpret_cast<CountFn>(GetProcAddress(again, "GDIP_TestCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(0), 1); // started once
    const int saves = count(2);
    EXPECT_EQ(saves, 4);
    // A TGA name, or one without '.', never reaches the library.
    ASSERT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("t.tga").c_str()), 0);
    EXPECT_EQ(ReadBytes("t.tga").size(), 18u + 48);
    ASSERT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("plain").c_str()), 0);
    EXPECT_EQ(ReadBytes("plain")[0], 'B');
    EXPECT_EQ(count(2), saves);
    orvex::GDIP_Shutdown();
    EXPECT_FALSE(orvex::GDIP_Loaded());
    EXPECT_EQ(count(1), 1);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(Modules, AbsolutePathsOnly) {
    SetLastError(0);
    // A bare name is looked for in the configured library folders only, which do not hold
    // the stub; a relative path with a folder is refused.
    EXPECT_EQ(LoadLibraryA("gdip.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("sub/gdip.dll"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(LoadLibraryA(nullptr), 0u);
    EXPECT_EQ(LoadLibraryA((kStubFolder + "nothing.dll").c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Modules, DllNamesMapToSharedObjectsAndCountLoads) {
    const size_t before = platform::LoadedModules();
    // Letter case of the name does not matter, as on the original file system.
    HMODULE a = LoadLibraryA((kStubFolder + "GDIP.DLL").c_str());
    ASSERT_NE(a, 0u);
    HMODULE b = LoadLibraryA((kStubFolder + "libgdip.so").c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(platform::LoadedModules(), before + 1);
    EXPECT_NE(GetProcAddress(a, "GDIP_SaveBitmapInFile"), nullptr);
    EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(a, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetProcAddress(a, "GDIP_Startup"), nullptr); // one load still counted
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(platform::LoadedModules(), before);
    // The handle is stale now.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(a, "GDIP_Startup"), nullptr);
    EXPECT_FALSE(FreeLibrary(0));
}

TEST_F(GdipTest, FilesThatAreNotLibrariesDoNotLoad) {
    WriteBytes("libfake.so", {'n', 'o', 't'});
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(Path("fake.dll").c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // A folder named like a library is not one either.
    std::filesystem::create_directory(Path("dir.so"));
    EXPECT_EQ(LoadLibraryA(Path("dir.dll").c_str()), 0u);
    // Nor does a damaged gdip stop the engine's own writers.
    std::filesystem::copy_file(Path("libfake.so"), Path("libgdip.so"));
    Use(folder.string() + "/");
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("x.jpg").c_str()), 0);
    EXPECT_EQ(ReadBytes("x.jpg")[0], 0xFF);
}

} // namespace
