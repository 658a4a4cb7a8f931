// Materials and texture pictures: record layouts and defaults, the search for picture files
// (and where it refuses to look), loading with the colour filter, and the texture cache.
#include "engine/base/dib.h"
#include "engine/base/material.h"
#include "engine/base/module.h"
#include "engine/base/registry.h"
#include "engine/base/texture.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The record is filled with junk first, so each default checked here must have been written by
// Init. SetNormalIntensity then turns the null pen solid and gives pen and brush the same
// mid-grey, 0x80 in each component.
TEST(Material, InitGivesNullPenAndBlackBrush) {
    MATERIAL m;
    std::memset(&m, 0xAB, sizeof m);
    m.Init();
    EXPECT_EQ(+m.pen.style, PS_NULL);
    EXPECT_EQ(+m.pen.width, 0);
    EXPECT_EQ(+m.pen.color, 0u);
    EXPECT_EQ(+m.brush.style, BS_SOLID);
    EXPECT_EQ(+m.brush.color, 0u);
    EXPECT_EQ(+m.brush.hatch, 0);
    EXPECT_EQ(m.name[0], 0);
    EXPECT_EQ(m.entity, 0);
    m.SetNormalIntensity();
    EXPECT_EQ(+m.pen.style, PS_SOLID);
    EXPECT_EQ(+m.pen.color, 0x808080u);
    EXPECT_EQ(+m.brush.color, 0x808080u);
}

// Reads a field by its byte offset instead of its name, so that a change in the record's layout
// shows up. memcpy is needed because many offsets, such as 14 for a float, are not aligned for
// their type.
template <class T> T At(const MATERIALEX& m, int offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&m) + offset, sizeof v);
    return v;
}

// The offsets are the contract here. Floats at 14 and 117 and 16-bit values at 111 and 113 mean
// that the record has no alignment padding, so inserting, resizing or reordering a field breaks
// these checks.
TEST(MaterialEx, InitPutsTheDefaultsAtTheirOffsets) {
    MATERIALEX m;
    std::memset(&m, 0x5A, sizeof m);
    m.Init();
    EXPECT_EQ(At<uint16_t>(m, 0), 0);
    EXPECT_FLOAT_EQ(At<float>(m, 14), 0.4f);
    EXPECT_FLOAT_EQ(At<float>(m, 18), 0.3f);
    EXPECT_FLOAT_EQ(At<float>(m, 22), 0.0f);
    EXPECT_FLOAT_EQ(At<float>(m, 26), 0.2f);
    EXPECT_EQ(At<int16_t>(m, 36), 32);
    EXPECT_FLOAT_EQ(At<float>(m, 38), 0.2f);
    EXPECT_FLOAT_EQ(At<float>(m, 42), 8.0f);
    EXPECT_FLOAT_EQ(At<float>(m, 46), 0.0f);
    EXPECT_FLOAT_EQ(At<float>(m, 50), 1.0f);
    EXPECT_FLOAT_EQ(At<float>(m, 54), 1.0f);
    for (int o : {66, 68, 70, 72})
        EXPECT_EQ(At<int16_t>(m, o), -1) << o;
    EXPECT_EQ(At<char>(m, 76), 0);
    EXPECT_EQ(At<int16_t>(m, 111), 1000);
    EXPECT_EQ(At<int16_t>(m, 113), 1000);
    EXPECT_EQ(At<int16_t>(m, 115), 0);
    EXPECT_FLOAT_EQ(At<float>(m, 117), 1.0f);
    EXPECT_FLOAT_EQ(At<float>(m, 121), 0.0f);
    EXPECT_EQ(At<int16_t>(m, 126), -1);
    // The last byte checked, so the record spans at least 256 bytes and Init clears that far.
    EXPECT_EQ(At<uint8_t>(m, 255), 0);
}

TEST(MaterialEx, SetColorStoresBlueGreenRedRounded) {
    MATERIALEX m;
    m.Init();
    // The first argument picks the colour; the components follow as red, green, blue from 0 to 1,
    // and are stored in the reverse order.
    m.SetColor(2, 1.0, 0.5, 0.0);
    EXPECT_EQ(At<uint8_t>(m, 8), 0);    // blue
    EXPECT_EQ(At<uint8_t>(m, 9), 128);  // green: 127.5 rounds up
    EXPECT_EQ(At<uint8_t>(m, 10), 255); // red
    m.SetColor(0, 0.2, 0.4, 0.6);
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
    EXPECT_EQ(m.Color0(), RGB(51, 102, 153));
    // Out-of-contract components: NaN and huge values are held at the ends of the byte.
    m.SetColor(0, std::nan(""), 1e300, -1e300);
    // NaN becomes 0, the huge value 255 and the hugely negative one 0.
    EXPECT_EQ(m.Color0(), RGB(0, 255, 0));
}

TEST(MaterialEx, AdjustForBrushMakesUnfilledMaterialsSeeThrough) {
    // The third member is the hatch. With a solid style, -1 there marks a brush that does not
    // fill, which is treated differently from a hollow one.
    SBRUSH hollow{BS_HOLLOW, 0, 0}, none{BS_SOLID, 0, -1}, solid{BS_SOLID, 0, 0};
    MATERIALEX m;
    m.Init();
    m.AdjustForBrush(&hollow);
    // Init leaves fill at 1, opaque; a hollow brush without a picture takes it to 0.
    EXPECT_EQ(+m.fill, 0.0f);
    m.Init();
    std::strcpy(m.picture, "oak.bmp");
    m.AdjustForBrush(&hollow); // a picture keeps it opaque
    EXPECT_EQ(+m.fill, 1.0f);
    // There is no Init before this call, so the picture is still set: it protects against the
    // hollow brush but not against hatch -1, which gives 0.35.
    m.AdjustForBrush(&none);
    EXPECT_FLOAT_EQ(m.fill, 0.35f);
    m.Init();
    m.AdjustForBrush(&solid);
    EXPECT_EQ(+m.fill, 1.0f);
}

TEST(MaterialEx, TextureDescScalesTheCoverage) {
    MATERIALEX m;
    m.Init();
    TEXTUREDESC d;
    // Without a picture name there is nothing to describe, and the result is 0.
    EXPECT_EQ(m.GetTextureDesc(&d, 1.0), 0);
    std::memset(m.picture, 'x', sizeof m.picture); // full field, no NUL
    m.coverWidth = 600;
    m.coverHeight = 301;
    m.tint = 1;
    m.contrast = 0.5f;
    m.offset = 0.25f;
    m.flags = kMaterialNoBrightness;
    ASSERT_EQ(m.GetTextureDesc(&d, 0.5), 1);
    // The copy has to stop at the end of the picture field and add its own NUL, so the name in the
    // description needs one byte more than the field.
    EXPECT_EQ(std::strlen(d.name), sizeof m.picture);
    EXPECT_EQ(d.width, 300);
    // 600 x 0.5 is 300, and 301 x 0.5 is 150.5, which rounds up to 151.
    EXPECT_EQ(d.height, 151);
    EXPECT_EQ(d.tint, 1);
    EXPECT_FLOAT_EQ(d.contrast, 0.5f);
    EXPECT_FLOAT_EQ(d.offset, 0.25f);
    EXPECT_EQ(d.flags, kMaterialNoBrightness);
    ASSERT_EQ(m.GetTextureDesc(&d, 1e30), 1); // a wild scale gives some 16-bit value, no fault
}

// A folder per test, drive T: over it, the texture folder and the settings inside it.
class TextureFiles : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        dir = testsupport::MakeTestFolder("texture");
        // Settings go below the test folder, so the registry entry that a test writes vanishes
        // with it.
        platform::SetSettingsFolder(dir + "/settings");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('T', dir);
        // The texture folders and the catalogue provider are state of the whole process, so they
        // are reset before each test as well as after it.
        orvex::ResetTextureFolders();
        orvex::SetCatalogFolderProvider(nullptr);
    }
    void TearDown() override {
        orvex::ResetTextureFolders();
        orvex::SetCatalogFolderProvider(nullptr);
        platform::ResetDriveRoots();
        platform::ResetSettings();
        fs::remove_all(dir);
    }
    // Writes a w x h picture of one colour at a path relative to the test folder.
    void Picture(const std::string& relative, COLORREF c, int w = 4, int h = 2) {
        fs::create_directories(fs::path(dir + "/" + relative).parent_path());
        HGLOBAL dib = DIB_New24(w, h);
        ASSERT_NE(dib, 0u);
        {
            // The inner block ends the lock on the pixels before the picture is saved and freed.
            orvex::DibLock d(dib);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // 24-bit DIB pixels are stored as blue, green, red.
                    d.row(y)[x * 3] = GetBValue(c);
                    d.row(y)[x * 3 + 1] = GetGValue(c);
                    d.row(y)[x * 3 + 2] = GetRValue(c);
                }
        }
        ASSERT_EQ(DI3(dib, (dir + "/" + relative).c_str()), 0);
        DI1(dib);
    }
    // Gives the path found, with forward slashes so that it can be compared with host paths, or
    // "-" when the search fails. A failed search must also leave the output an empty string.
    std::string Found(const char* name, int origin = kTextureNameFromCatalog) {
        char out[MAX_PATH];
        if (!TEXTURE_FindFile(name, out, origin)) {
            EXPECT_STREQ(out, "");
            return "-";
        }
        std::string s = out;
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }
};

// The provider is a plain function returning a pointer, so the path needs storage that outlives
// the call. Changing this string may invalidate a pointer returned earlier.
std::string g_catalogs;
const char* Catalogs() {
    return g_catalogs.c_str();
}

TEST_F(TextureFiles, SetFolderCreatesItOnceAndDefaultsBesideTheEngine) {
    std::string tx = dir + "/tx";
    // 1 means that the folder was created by this call. A 0 does not mean that the folder was
    // refused, as the existing folder below shows; TXUCP1 tells which one is in use.
    EXPECT_EQ(TXSCP1(tx.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(tx));
    EXPECT_EQ(TXSCP1(tx.c_str()), 0); // the same folder: nothing happens
    EXPECT_STREQ(TXUCP1(), tx.c_str());
    // A folder that exists already is taken all the same; only its creation failed.
    std::string other = dir + "/other";
    fs::create_directories(other);
    EXPECT_EQ(TXSCP1(other.c_str()), 0);
    EXPECT_STREQ(TXUCP1(), other.c_str());
    orvex::SetEngineModuleFolder((dir + "/engine").c_str());
    // Forgets the folder chosen above, so that TXUCP1 has to work out the default from the
    // engine's module folder.
    orvex::ResetTextureFolders();
    std::string def = TXUCP1();
    // Put back before the check, so that a failure cannot leave the module folder changed.
    orvex::SetEngineModuleFolder(nullptr);
    EXPECT_NE(def.find("textures"), std::string::npos) << def;
}

TEST_F(TextureFiles, RelativeNamesAreLookedForInTheFourFoldersInOrder) {
    TXSCP1((dir + "/tx").c_str());
    g_catalogs = dir + "/cat";
    orvex::SetCatalogFolderProvider(Catalogs);
    // Sets the folder that is searched last. The size counts the five characters of "/pics" and
    // the closing NUL, hence + 6.
    ASSERT_EQ(
        REG_WriteEntry(HKEY_CURRENT_USER,
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       "My Pictures", REG_SZ, (dir + "/pics").c_str(), DWORD(dir.size() + 6)),
        0);
    // The pictures are added from the last folder searched to the first, so each new one must win
    // over all those already there: pictures, then temp, then the texture folder, then the
    // catalogue folder.
    Picture("pics/a.bmp", RGB(1, 1, 1));
    EXPECT_EQ(Found("a.bmp"), dir + "/pics/a.bmp");
    Picture("tx/temp/a.bmp", RGB(1, 1, 1));
    EXPECT_EQ(Found("a.bmp"), dir + "/tx/temp/a.bmp");
    Picture("tx/a.bmp", RGB(1, 1, 1));
    EXPECT_EQ(Found("a.bmp"), dir + "/tx/a.bmp");
    Picture("cat/a.bmp", RGB(1, 1, 1));
    EXPECT_EQ(Found("a.bmp"), dir + "/cat/a.bmp");
    // A name may lead into a subfolder, and its backslash is accepted as a separator.
    Picture("tx/wood/oak.bmp", RGB(1, 1, 1));
    EXPECT_EQ(Found("wood\\oak.bmp"), dir + "/tx/wood/oak.bmp");
    EXPECT_EQ(Found("missing.bmp"), "-");

    // Never in the current folder: a relative name is only ever joined to the four folders.
    Picture("work/here.bmp", RGB(1, 1, 1));
    // The current folder belongs to the whole process, so it is restored before the result is
    // checked.
    const fs::path before = fs::current_path();
    fs::current_path(dir + "/work");
    const std::string found = Found("here.bmp");
    fs::current_path(before);
    EXPECT_EQ(found, "-");
}

TEST_F(TextureFiles, CatalogueNamesStayInsideTheTextureFolders) {
    TXSCP1((dir + "/tx/inner").c_str());
    // This file lies two levels above the texture folder, exactly where the first two names lead.
    // It exists, so "-" for them means refused and not merely absent.
    Picture("outside.bmp", RGB(1, 1, 1));
    Picture("tx/inner/ok.bmp", RGB(1, 1, 1));
    const std::string absolute = dir + "/outside.bmp";
    for (const char* name :
         {"..\\..\\outside.bmp", "../../outside.bmp", "sub\\..\\..\\ok.bmp", "...\\outside.bmp",
          "T:\\outside.bmp", "T:outside.bmp", "\\outside.bmp", absolute.c_str()})
        EXPECT_EQ(Found(name), "-") << name;
    EXPECT_EQ(Found("ok.bmp"), dir + "/tx/inner/ok.bmp");
    // The user's own settings may name any file.
    EXPECT_EQ(Found("T:\\outside.bmp", kTextureNameFromSettings).substr(0, 3), "T:/");
    EXPECT_EQ(Found(absolute.c_str(), kTextureNameFromSettings), absolute);
    EXPECT_EQ(Found("..\\outside.bmp", kTextureNameFromSettings), "-");
}

TEST_F(TextureFiles, LoadTextureFiltersByColourZero) {
    TXSCP1((dir + "/tx").c_str());
    Picture("tx/p.bmp", RGB(100, 100, 100));
    MATERIALEX m;
    m.Init();
    EXPECT_EQ(m.LoadTexture(), 0u); // no name
    std::strcpy(m.picture, "p.bmp");
    // Dividing by 255 makes the stored byte exactly 128.
    m.SetColor(0, 128 / 255.0, 128 / 255.0, 128 / 255.0); // mid-grey: no brightness change
    HGLOBAL dib = m.LoadTexture();
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(DIB_GetPixel(dib, 1, 1, 0), RGB(100, 100, 100));
    DI1(dib);
    // The three components add up to 765, which is 381 above the 384 of mid-grey. Each pixel then
    // goes from 100 to 199.
    m.SetColor(0, 1.0, 1.0, 1.0); // s = 381: brightness +99
    dib = m.LoadTexture();
    EXPECT_EQ(DIB_GetPixel(dib, 0, 0, 0), RGB(199, 199, 199));
    DI1(dib);
    // Colour 0 is still white, so the unchanged 100 is due to the flag alone.
    m.flags = kMaterialNoBrightness;
    dib = m.LoadTexture();
    EXPECT_EQ(DIB_GetPixel(dib, 0, 0, 0), RGB(100, 100, 100));
    DI1(dib);
    // The flag stays set, so what changes the pixels here is the tint: with a pure red colour 0,
    // green and blue drop to 0.
    m.tint = 1; // a level of colour 0
    m.SetColor(0, 1.0, 0.0, 0.0);
    dib = m.LoadTexture();
    COLORREF c = DIB_GetPixel(dib, 0, 0, 0);
    EXPECT_GT(GetRValue(c), 0);
    EXPECT_EQ(GetGValue(c), 0);
    EXPECT_EQ(GetBValue(c), 0);
    DI1(dib);
    // The file exists, but its name has no extension, and LoadTexture gives no picture for it.
    Picture("tx/noext", RGB(1, 2, 3));
    std::strcpy(m.picture, "noext");
    EXPECT_EQ(m.LoadTexture(), 0u);
}

TEST_F(TextureFiles, AutoLevelReadsThePicture) {
    TXSCP1((dir + "/tx").c_str());
    Picture("tx/p.bmp", RGB(255, 255, 255));
    MATERIALEX m;
    m.Init();
    std::strcpy(m.picture, "missing.bmp");
    // When the picture cannot be loaded, the result is 0 and the offset keeps its default.
    EXPECT_EQ(m.AutoLevel(), 0);
    EXPECT_EQ(+m.offset, 0.0f);
    std::strcpy(m.picture, "p.bmp");
    ASSERT_EQ(m.AutoLevel(), 1);
    // With the default contrast of 1 and a white picture this is 0.5 - 1 x 255 / 255 = -0.5.
    EXPECT_FLOAT_EQ(m.offset, -0.5f); // 0.5 - contrast x 255 / 255
}

TEST_F(TextureFiles, CacheReloadsOnlyForAnotherNameAndNeverFreesTwice) {
    TXSCP1((dir + "/tx").c_str());
    Picture("tx/a.bmp", RGB(10, 10, 10), 5, 3);
    Picture("tx/b.bmp", RGB(20, 20, 20), 2, 7);
    // An entry must start zeroed: no picture and an empty name mean that there is nothing to free.
    TEXTURECACHE entry{};
    TEXTUREDESC d{};
    std::strcpy(d.name, "a.bmp");
    // The width in the description is independent of the picture's own, so 77 must be kept while
    // the entry reports 5.
    d.width = 77;
    ASSERT_EQ(TEXTURE_UpdateCache(&entry, &d), 1);
    HGLOBAL first = entry.dib;
    EXPECT_EQ(entry.width, 5);
    EXPECT_EQ(entry.height, 3);
    EXPECT_EQ(entry.desc.width, 77);
    d.width = 78; // same name: the picture stays, the description is taken
    ASSERT_EQ(TEXTURE_UpdateCache(&entry, &d), 1);
    // The same handle shows that the picture was not loaded again.
    EXPECT_EQ(entry.dib, first);
    EXPECT_EQ(entry.desc.width, 78);

    // Counted while the first picture is held, so a failed load must bring it down by exactly one
    // block, and a second failure must leave it there.
    size_t live = platform::HeapLiveBlocks();
    std::strcpy(d.name, "missing.bmp");
    EXPECT_EQ(TEXTURE_UpdateCache(&entry, &d), 0);
    EXPECT_EQ(entry.dib, 0u); // freed and forgotten at once
    EXPECT_EQ(entry.desc.name[0], 0);
    EXPECT_EQ(platform::HeapLiveBlocks(), live - 1);
    EXPECT_EQ(TEXTURE_UpdateCache(&entry, &d), 0); // nothing left to free again
    EXPECT_EQ(platform::HeapLiveBlocks(), live - 1);

    std::strcpy(d.name, "b.bmp");
    // An entry emptied by a failed load can be used again without being reset.
    ASSERT_EQ(TEXTURE_UpdateCache(&entry, &d), 1);
    EXPECT_EQ(entry.width, 2);
    EXPECT_EQ(entry.height, 7);
    TEXTURE_FreeCache(&entry);
    EXPECT_EQ(entry.dib, 0u);
    // Back to the count without a picture: the second one was loaded and freed, with nothing left
    // over.
    EXPECT_EQ(platform::HeapLiveBlocks(), live - 1);
}

} // namespace
