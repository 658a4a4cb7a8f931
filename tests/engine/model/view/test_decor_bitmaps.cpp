// Decor bitmaps of flat decor mode: shared between faces that draw the same at the same pixel
// size, reference counted, released with their parts (lowering the ranks above them in the
// parts and the photo textures), written as TGA files under a folder for the photo renderer.
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/support/test_folder.h"

#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/decor.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/decor_bitmaps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using e3d::P;
using e3d::Points3D;

constexpr COLORREF kFaceColour = RGB(200, 40, 40);
constexpr COLORREF kDecorColour = RGB(20, 60, 220);
constexpr COLORREF kOtherDecorColour = RGB(30, 200, 30);

// A decoded image: size and 24-bit pixels, top row first (as a PPM holds them).
struct Ppm {
    int width = 0;
    int height = 0;
    std::string pixels;
    COLORREF At(int x, int y) const {
        const size_t o = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return RGB(uint8_t(pixels[o]), uint8_t(pixels[o + 1]), uint8_t(pixels[o + 2]));
    }
};

// The file decoded by the system's TGA reader, run with a fixed argument vector; width 0
// when it refused the file.
Ppm DecodeTga(const std::string& path) {
    Ppm out;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string file = path;
    char program[] = "tgatoppm";
    char* argv[] = {program, file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string ppm;
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        ppm.append(buffer, size_t(n));
    close(pipeFds[0]);
    if (spawned != 0) return out;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
    // "P6", width, height, maximum, one white space, then the pixels.
    size_t pos = 0;
    auto field = [&]() {
        while (pos < ppm.size() && std::isspace(uint8_t(ppm[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < ppm.size() && !std::isspace(uint8_t(ppm[pos])))
            ++pos;
        return ppm.substr(start, pos - start);
    };
    if (field() != "P6") return out;
    const int w = std::stoi(field()), h = std::stoi(field());
    if (field() != "255") return out;
    ++pos;
    if (ppm.size() - pos != size_t(w) * size_t(h) * 3) return out;
    out.width = w;
    out.height = h;
    out.pixels = ppm.substr(pos);
    return out;
}

DECORBITMAP Record(const SCENE2D* s, int index) {
    DECORBITMAP r{};
    if (const void* p = s->decors.UseItem(index)) std::memcpy(&r, p, sizeof r);
    return r;
}

class DecorBitmaps : public e3d::Store3DTest {
  protected:
    void SetUp() override {
        Store3DTest::SetUp();
        s->flags |= kStoreFlatDecor;
        // The scene's objects, one per 3D entry: the bitmaps are drawn as the scene's images
        // are, each entry with its object.
        objects.Create(4, int(sizeof(OBJECT)));
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        for (int k = 0; k < kObjects; ++k)
            ASSERT_EQ(objects.AddItem(&o), 1);
        s->SetObjectList(&objects);
    }
    void TearDown() override {
        s->SetObjectList(nullptr);
        objects.Destroy();
        Store3DTest::TearDown();
    }

    static constexpr int kObjects = 16;
    LIST objects{};

    // A door front in the plane y = 0 at x = ox, w by h: a new 3D entry of one decor part
    // holding its face, its decor frame (type 17, or 42) and, in layer 1, its decor drawing:
    // a rectangle of the decor colour over the middle of the face, in face coordinates.
    // Returns the part's index.
    int AddDoor(int32_t ox, int32_t w, int32_t h, COLORREF decorColour = kDecorColour,
                uint8_t frameType = 17, bool withDrawing = true) {
        AddEntry();
        const Points3D face = {P(ox, 0, 0), P(ox + w, 0, 0), P(ox + w, 0, h), P(ox, 0, h)};
        const int part = AddFace(face, kFaceColour, kPartDecor);
        // A face whose colours came from a material: the bitmap's background is its colour.
        DRAWPRIM* first =
            static_cast<DRAWPRIM*>(s->layer0.items.UseItem(s->layer0.items.count - 1));
        first->value = 0;
        DRAWPRIM frame;
        frame.Init(frameType);
        const Points3D corners = {P(ox, 0, 0), P(ox + w, 0, 0), P(ox, 0, h)};
        EXPECT_EQ(s->AddLastEntryPrimitive3D(&frame, corners.data(), 3), 1);
        if (withDrawing) PutDrawing(part, w, h, decorColour);
        return part;
    }

    void PutDrawing(int part, int32_t w, int32_t h, COLORREF colour) {
        SCENE2DSCRATCH plan;
        ASSERT_NE(plan.store, nullptr);
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.colourClass = d.baseClass = 11;
        d.value = 0;
        d.SetPenAndBrush(PS_NULL, colour, BS_SOLID, colour);
        const POINT2D pts[4] = {
            {w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
        ASSERT_EQ(plan.store->AddLastEntryPrimitive(&d, pts, 4), 1);
        ASSERT_EQ(s->PutEntryFromScene2D(part, plan.store, 1), 1);
    }

    // A plain face part without decor in a new 3D entry.
    int AddPlainFace(int32_t ox) {
        AddEntry();
        return AddFace({P(ox, 0, 0), P(ox + 100, 0, 0), P(ox + 100, 0, 100), P(ox, 0, 100)});
    }

    void AddPhotoTexture(int16_t decor) {
        PHOTOTEXTURE t{};
        t.decor = decor;
        t.references = 1;
        ASSERT_EQ(s->photoTextures.AddItem(&t), 1);
    }
    int16_t PhotoDecor(int k) const {
        PHOTOTEXTURE t{};
        std::memcpy(&t, s->photoTextures.UseItem(k), sizeof t);
        return t.decor;
    }
    int16_t Decor(int part) const { return Part(part).decor; }
};

// Resolution 0.1 pixel per millimetre, one millimetre per scene unit.
constexpr double kResolution = 0.1;

TEST_F(DecorBitmaps, EqualDoorsShareOneRecordAndTheirReleaseLowersTheRanksAbove) {
    const int a = AddDoor(0, 600, 700);
    const int plain = AddPlainFace(2000);
    const int b = AddDoor(1000, 600, 700);
    const int c = AddDoor(3000, 600, 700, kOtherDecorColour);
    for (int part : {a, b, c}) {
        // Built parts come marked changed: the mark must come from the bitmap here.
        static_cast<ENTRY3DPART*>(s->parts.items.UseItem(part))->flags &= ~kPartChanged;
        orvex::SetPartDecorBitmap(s, part, nullptr, kResolution);
    }

    ASSERT_EQ(+s->decors.count, 2);
    const DECORBITMAP shared = Record(s, 0);
    EXPECT_EQ(+shared.owner, a);
    EXPECT_EQ(+shared.width, 600);
    EXPECT_EQ(+shared.height, 700);
    EXPECT_EQ(+shared.pixelWidth, 60);
    EXPECT_EQ(+shared.pixelHeight, 70);
    EXPECT_EQ(+shared.references, 2);
    EXPECT_EQ(+shared.files, 0);
    // No renderer device: the record has no texture and its parts lack the texture flag.
    EXPECT_EQ(+shared.texture, 0u);
    EXPECT_EQ(+Record(s, 1).owner, c);
    EXPECT_EQ(+Record(s, 1).references, 1);
    EXPECT_EQ(Decor(a), 0);
    EXPECT_EQ(Decor(b), 0);
    EXPECT_EQ(Decor(c), 1);
    EXPECT_EQ(Decor(plain), -1);
    for (int part : {a, b, c}) {
        EXPECT_EQ(PartFlags(part) & kPartDecorTexture, 0) << part;
        EXPECT_NE(PartFlags(part) & kPartChanged, 0) << part;
    }
    AddPhotoTexture(1);
    AddPhotoTexture(-1);
    AddPhotoTexture(0);

    // The first door goes: the bitmap stays for the second, which draws it from now on.
    ASSERT_EQ(s->RemoveEntries3D(0, 1), 1);
    ASSERT_EQ(+s->decors.count, 2);
    EXPECT_EQ(+Record(s, 0).references, 1);
    EXPECT_NE(s->flags & kStoreDecorToClean, 0);
    orvex::RelinkDecorBitmapOwners(s);
    EXPECT_EQ(s->flags & kStoreDecorToClean, 0);
    EXPECT_EQ(+Record(s, 0).owner, b - 1);
    EXPECT_EQ(+Record(s, 1).owner, c - 1);

    // The second goes: the record is removed and the ranks above it drop by one.
    ASSERT_EQ(s->RemoveEntries3D(1, 1), 1);
    ASSERT_EQ(+s->decors.count, 1);
    orvex::RelinkDecorBitmapOwners(s);
    EXPECT_EQ(+Record(s, 0).owner, c - 2);
    EXPECT_EQ(Decor(c - 2), 0);
    EXPECT_EQ(Decor(plain - 1), -1);
    EXPECT_EQ(PhotoDecor(0), 0);
    EXPECT_EQ(PhotoDecor(1), -1);
    EXPECT_EQ(PhotoDecor(2), 0);
}

TEST_F(DecorBitmaps, ReleasingTheOwnerWhileOthersRemainAsksForARelink) {
    const int a = AddDoor(0, 600, 700);
    const int b = AddDoor(1000, 600, 700);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    orvex::SetPartDecorBitmap(s, b, nullptr, kResolution);
    s->flags &= ~kStoreDecorToClean;

    // Not the owner: nothing to relink.
    orvex::ReleasePartDecorBitmap(s, b);
    EXPECT_EQ(s->flags & kStoreDecorToClean, 0);
    EXPECT_EQ(Decor(b), -1);
    orvex::SetPartDecorBitmap(s, b, nullptr, kResolution);
    EXPECT_EQ(+Record(s, 0).references, 2);

    orvex::ReleasePartDecorBitmap(s, a);
    EXPECT_EQ(Decor(a), -1);
    EXPECT_EQ(PartFlags(a) & kPartDecorTexture, 0);
    EXPECT_NE(s->flags & kStoreDecorToClean, 0);
    EXPECT_EQ(+Record(s, 0).owner, a);
    // The next bitmap set relinks first.
    const int c = AddDoor(2000, 300, 300);
    orvex::SetPartDecorBitmap(s, c, nullptr, kResolution);
    EXPECT_EQ(s->flags & kStoreDecorToClean, 0);
    EXPECT_EQ(+Record(s, 0).owner, b);
    EXPECT_EQ(+Record(s, 0).references, 1);
    EXPECT_EQ(+Record(s, 1).owner, c);
}

TEST_F(DecorBitmaps, SharingNeedsTheSamePixelSizeAndTheSameDrawing) {
    const int a = AddDoor(0, 600, 700);
    const int wider = AddDoor(1000, 610, 700); // 61 pixels
    // 60.4: the same 60 pixels, and the same drawing.
    const int rounded = AddDoor(2000, 604, 700, kDecorColour, 17, false);
    PutDrawing(rounded, 600, 700, kDecorColour);
    // The same size, the drawing laid otherwise.
    const int moved = AddDoor(5000, 600, 700, kDecorColour, 17, false);
    PutDrawing(moved, 604, 700, kDecorColour);
    const int other = AddDoor(3000, 600, 700, kOtherDecorColour);
    const int framed = AddDoor(4000, 600, 700, kDecorColour, 42);
    for (int part : {a, wider, rounded, other, framed, moved})
        orvex::SetPartDecorBitmap(s, part, nullptr, kResolution);
    EXPECT_EQ(+s->decors.count, 5);
    EXPECT_EQ(Decor(a), 0);
    EXPECT_EQ(Decor(wider), 1);
    EXPECT_EQ(Decor(rounded), 0);
    EXPECT_EQ(Decor(other), 2);
    // A type-42 frame: its entry is not the type-17 door's.
    EXPECT_EQ(Decor(framed), 3);
    EXPECT_EQ(Decor(moved), 4);
    EXPECT_EQ(+Record(s, 0).references, 2);
    EXPECT_EQ(+Record(s, 1).pixelWidth, 61);
}

TEST_F(DecorBitmaps, PixelSizesAreRoundedAndCappedAndAZeroSideMakesNone) {
    struct Case {
        int32_t w, h;
        double unitFactor, resolution;
        int32_t pixelWidth, pixelHeight; // 0: no bitmap
    } cases[] = {
        {600, 1, 1.0, 0.5, 300, 1},                     // 0.5 rounds up
        {600, 700, 10.0, 0.1, 600, 700},                // millimetres per unit count
        {600, 1, 1.0, 7.0, kDecorBitmapMaxSide, 7},     // 4,200 capped
        {600, 1, 1.0, 100.0, kDecorBitmapMaxSide, 100}, // 60,000 capped
        {600, 1, 1.0, 0.4, 0, 0},                       // a side of 0 pixels
        {600, 0, 1.0, 1.0, 0, 0},                       // a frame without height
        {600, 700, 1.0, 0.0, 0, 0},
        {600, 700, 1.0, -1.0, 0, 0},
        {600, 700, 1.0, std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " at " << k.resolution);
        s->unitFactor = k.unitFactor;
        const int part = AddDoor(0, k.w, k.h);
        orvex::SetPartDecorBitmap(s, part, nullptr, k.resolution);
        if (k.pixelWidth == 0) {
            EXPECT_EQ(Decor(part), -1);
            EXPECT_EQ(+s->decors.count, 0);
            continue;
        }
        ASSERT_EQ(+s->decors.count, 1);
        EXPECT_EQ(Decor(part), 0);
        EXPECT_EQ(+Record(s, 0).pixelWidth, k.pixelWidth);
        EXPECT_EQ(+Record(s, 0).pixelHeight, k.pixelHeight);
        orvex::ReleasePartDecorBitmap(s, part);
        EXPECT_EQ(+s->decors.count, 0);
    }
}

TEST_F(DecorBitmaps, APartWithoutFrameOrDrawingGetsNoBitmap) {
    const int noDrawing = AddDoor(0, 600, 700, kDecorColour, 17, false);
    const int noFrame = AddPlainFace(1000);
    PutDrawing(noFrame, 100, 100, kDecorColour);
    for (int part : {noDrawing, noFrame, -1, 99}) {
        orvex::SetPartDecorBitmap(s, part, nullptr, kResolution);
        orvex::ReleasePartDecorBitmap(s, part);
    }
    EXPECT_EQ(+s->decors.count, 0);
    EXPECT_EQ(Decor(noDrawing), -1);
    EXPECT_EQ(Decor(noFrame), -1);
    EXPECT_EQ(orvex::RenderDecorBitmap(s, 0, nullptr, 0), 0);
    EXPECT_EQ(orvex::RenderDecorBitmap(s, -1, nullptr, 0), 0);
}

TEST_F(DecorBitmaps, SettingAPartAgainGivesBackItsFormerBitmap) {
    const int a = AddDoor(0, 600, 700);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    ASSERT_EQ(+s->decors.count, 1);
    EXPECT_EQ(+Record(s, 0).references, 1);
    // At another resolution the old record goes and a new one takes its place.
    orvex::SetPartDecorBitmap(s, a, nullptr, 2 * kResolution);
    ASSERT_EQ(+s->decors.count, 1);
    EXPECT_EQ(+Record(s, 0).pixelWidth, 120);
    EXPECT_EQ(+Record(s, 0).references, 1);
    orvex::ReleasePartDecorBitmap(s, a);
    EXPECT_EQ(+s->decors.count, 0);
}

TEST_F(DecorBitmaps, RenderedWithFilesItWritesTheColourAndTheTwoChannelImages) {
    const std::string folder = testsupport::MakeTestFolder("decor");
    const int a = AddDoor(0, 600, 700);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    // The entry's hidden bit is lifted for the drawing only.
    ASSERT_EQ(s->SetEntriesStateBits(a, 1, kEntryHidden, 1), 1);

    EXPECT_EQ(orvex::RenderDecorBitmap(s, 0, folder.c_str(), 1), 1);
    EXPECT_EQ(+Record(s, 0).files, 0x1600);
    EXPECT_EQ(static_cast<const ENTRYSTATE*>(s->states.UseItem(a))->bits & kEntryHidden,
              kEntryHidden);

    const struct {
        const char* name;
        int bits;
    } files[] = {{"dec0.tga", 32}, {"dec0r.tga", 8}, {"dec0s.tga", 8}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = folder + "/" + f.name;
        const std::string bytes = testsupport::ReadHostFile(path);
        ASSERT_EQ(bytes.size(), 18 + size_t(60 * 70 * f.bits / 8));
        EXPECT_EQ(bytes[2], 2); // uncompressed true colour
        EXPECT_EQ(uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8, 60);
        EXPECT_EQ(uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8, 70);
        EXPECT_EQ(bytes[16], f.bits);
        const Ppm image = DecodeTga(path);
        EXPECT_EQ(image.width, 60);
        EXPECT_EQ(image.height, 70);
    }
    // The colour image: the decor drawn over the middle of the face's own colour, the frame
    // filling the whole bitmap.
    const Ppm colour = DecodeTga(folder + "/dec0.tga");
    ASSERT_EQ(colour.width, 60);
    EXPECT_EQ(colour.At(30, 35), kDecorColour);
    EXPECT_EQ(colour.At(2, 2), kFaceColour);
    EXPECT_EQ(colour.At(57, 67), kFaceColour);
    // The alpha is the opacity image: decor without a rendering material has no contrast
    // to draw, so the mask, like the two channel images, stays black.
    const std::string bytes = testsupport::ReadHostFile(folder + "/dec0.tga");
    const size_t middle = 18 + (size_t(35) * 60 + 30) * 4;
    EXPECT_EQ(uint8_t(bytes[middle]), GetBValue(kDecorColour));
    EXPECT_EQ(uint8_t(bytes[middle + 3]), 0);
    EXPECT_EQ(DecodeTga(folder + "/dec0r.tga").At(30, 35), 0u);
    std::filesystem::remove_all(folder);
}

TEST_F(DecorBitmaps, AFolderThatCannotTakeTheFilesLeavesTheFlagsClear) {
    const std::string folder = testsupport::MakeTestFolder("decor");
    const int a = AddDoor(0, 600, 700);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    ASSERT_EQ(orvex::RenderDecorBitmap(s, 0, folder.c_str(), 1), 1);
    ASSERT_EQ(+Record(s, 0).files, 0x1600);

    const std::string missing = folder + "/missing/deeper";
    // A folder too long for a path: no file name can be made under it.
    const std::string tooLong = folder + "/" + std::string(400, 'x');
    for (const char* where :
         {missing.c_str(), tooLong.c_str(), "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(where ? where : "(null)");
        EXPECT_EQ(orvex::RenderDecorBitmap(s, 0, where, 1), 0);
        // The flags tell of this rendering's files, not of an earlier folder's.
        EXPECT_EQ(+Record(s, 0).files, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Without files the texture is asked for: no device, so none, and no file flag.
    EXPECT_EQ(orvex::RenderDecorBitmap(s, 0, folder.c_str(), 0), 0);
    EXPECT_EQ(+Record(s, 0).files, 0);
    EXPECT_EQ(+Record(s, 0).texture, 0u);
    std::filesystem::remove_all(folder);
}

TEST_F(DecorBitmaps, ARecordWhoseOwnerWentIsDrawnFromItsRemainingPart) {
    const std::string folder = testsupport::MakeTestFolder("decor");
    AddPlainFace(5000);
    const int a = AddDoor(0, 600, 700);
    const int b = AddDoor(1000, 600, 700);
    orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
    orvex::SetPartDecorBitmap(s, b, nullptr, kResolution);
    // The owner and the plain face go: the record's owner names no part any more.
    ASSERT_EQ(s->RemoveEntries3D(0, 2), 1);
    ASSERT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(+Record(s, 0).owner, a);
    EXPECT_EQ(orvex::RenderDecorBitmap(s, 0, folder.c_str(), 1), 1);
    EXPECT_EQ(+Record(s, 0).owner, 0);
    EXPECT_EQ(+Record(s, 0).files, 0x1600);
    EXPECT_EQ(DecodeTga(folder + "/dec0.tga").At(30, 35), kDecorColour);
    std::filesystem::remove_all(folder);
}

TEST_F(DecorBitmaps, ClearingAndReleasingTexturesLeaveNoPartWithABitmap) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "ReleaseDecorTextures" : "ClearDecorBitmaps");
        const int a = AddDoor(0, 600, 700);
        const int b = AddDoor(1000, 600, 700, kOtherDecorColour);
        orvex::SetPartDecorBitmap(s, a, nullptr, kResolution);
        orvex::SetPartDecorBitmap(s, b, nullptr, kResolution);
        ASSERT_EQ(+s->decors.count, 2);
        // As a part with a texture would be.
        static_cast<ENTRY3DPART*>(s->parts.items.UseItem(b))->flags |= kPartDecorTexture;
        if (which)
            orvex::ReleaseDecorTextures(s);
        else
            orvex::ClearDecorBitmaps(s);
        EXPECT_EQ(+s->decors.count, 0);
        for (int k = 0; k < s->GetEntryNb(); ++k) {
            EXPECT_EQ(Decor(k), -1) << k;
            EXPECT_EQ(PartFlags(k) & kPartDecorTexture, 0) << k;
        }
        ASSERT_EQ(s->ClearEntries3D(0, s->GetEntry3DNb()), 1);
    }
}

TEST_F(DecorBitmaps, EmptyingOrRemovingEntriesGivesTheirBitmapsBack) {
    const int a = AddDoor(0, 600, 700);
    const int b = AddDoor(1000, 600, 700);
    const int c = AddDoor(2000, 300, 300);
    for (int part : {a, b, c})
        orvex::SetPartDecorBitmap(s, part, nullptr, kResolution);
    ASSERT_EQ(+s->decors.count, 2);
    ASSERT_EQ(s->ClearEntries3D(0, 2), 1);
    EXPECT_EQ(+s->decors.count, 1);
    ASSERT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(Decor(0), 0);
    ASSERT_EQ(s->RemoveEntries3D(2, 1), 1);
    EXPECT_EQ(+s->decors.count, 0);
}

} // namespace
