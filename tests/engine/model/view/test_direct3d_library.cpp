// The interactive 3D renderer bridge with a library: a recording fake (and a bare one without
// its entry points but the device's) loaded from the engine's folder; the device, the
// drawings into a file, a DIB section and a window, the texture wrappers, and the reader
// table the library reads the scene through.
#include "tests/engine/model/view/direct3d_fixture.h"

#include "engine/base/dibsection.h"
#include "engine/base/msg.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/direct3d_prepare.h"
#include "engine/model/view/direct3d_reader.h"
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/scene/store_releases.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/objects.h"
#include "platform/user/window.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/photo_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFinal = 0x1000;

uint32_t ExpectedDrawingFlags(const SCENE& scene) {
    return SCENE_GetDrawFlagsOfView(scene, 2, 4, 0);
}

bool IsLiveBitmap(uint64_t handle) {
    DIBSECTION d;
    return GetObjectA(HGDIOBJ(uintptr_t(handle)), sizeof d, &d) != 0;
}

TEST_F(Direct3DWithFake, TheLibraryIsHandedTheReaderThenMakesOneDevice) {
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(uintptr_t(42))), 1);
    FAKED3RECORD r = Record();
    EXPECT_STREQ(r.calls, "SC");
    EXPECT_EQ(r.readerVersion, kD3ReaderVersion);
    EXPECT_EQ(r.deviceWindow, 42u);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 1);

    DIRECT3D_ReleaseDevice();
    DIRECT3D_ReleaseDevice(); // no device: the library is not called again
    EXPECT_STREQ(Record().calls, "SCR");
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);

    // A library that cannot make the device: no device, nothing drawn.
    answers_(0, 1, 1, 1, 1);
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 0);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 20, 10, 1, Path("x.bmp").c_str()), 0);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 20, 10, 1), HBITMAP(0));
    EXPECT_STREQ(Record().calls, "SCRC");

    // The exit routine releases a device that exists and frees the library.
    answers_(7, 1, 1, 1, 1);
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 7);
    DIRECT3D_Unload();
    EXPECT_STREQ(Record().calls, "SCRCCR");
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
}

TEST_F(Direct3DWithFake, ADrawingInAFileHasTheViewFourFlagsAndTheFinalFlagOnlyWhileItDraws) {
    Device();
    s->renderFlags = 0x4;
    const std::string file = Path("scene.jpg");
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 320, 200, 1, file.c_str()), 1);
    FAKED3RECORD r = Record();
    EXPECT_STREQ(r.calls, "SCF");
    EXPECT_EQ(uint32_t(r.drawingFlags), ExpectedDrawingFlags(*s));
    EXPECT_EQ(r.viewAnswer, 0);
    EXPECT_EQ(r.renderFlags, 0x4u | kFinal);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(std::string(r.file), file);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);

    // A quick picture: the flag cleared while it draws, put back after; the library's answer
    // is the result.
    s->renderFlags = 0x4 | kFinal;
    answers_(1, 0, 1, 1, 1);
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 32, 20, 0, file.c_str()), 0);
    r = Record();
    EXPECT_EQ(r.renderFlags, 0x4u);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u | kFinal);

    // No file name: nothing to write, the library is not asked.
    answers_(1, 1, 1, 1, 1);
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 32, 20, 1, nullptr), 0);
    EXPECT_STREQ(Record().calls, "SCFF");
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u | kFinal);
}

TEST_F(Direct3DWithFake, AModeSevenOrEightExportIsWrittenByTheLibrary) {
    Device();
    s->renderFlags = 0;
    const struct {
        int mode;
        int answer;
        int result;
        uint32_t flags;
    } cases[] = {{7, 1, 0, kFinal}, {8, 1, 0, 0}, {7, 0, ERR_MEMORY, kFinal}};
    for (const auto& c : cases) {
        answers_(1, c.answer, 1, 1, 1);
        orvex::SetDrawMode(s, c.mode);
        const std::string file = Path("view.jpg");
        EXPECT_EQ(orvex::ExportDrawingEx(s, file.c_str(), nullptr, 0, c.mode, 0, 64, 48, 0xFFFFFF,
                                         0, -1, 1, 0, 0, 0, 0, 0.0),
                  c.result)
            << c.mode;
        const FAKED3RECORD r = Record();
        EXPECT_EQ(r.calls[std::strlen(r.calls) - 1], 'F') << c.mode;
        EXPECT_EQ(std::string(r.file), file) << c.mode;
        EXPECT_EQ(r.width, 64) << c.mode;
        EXPECT_EQ(r.height, 48) << c.mode;
        EXPECT_EQ(r.renderFlags, c.flags) << c.mode;
        EXPECT_EQ(uint32_t(s->renderFlags), 0u) << c.mode;
    }
}

TEST_F(Direct3DWithFake, ADibSectionIsTheLibrarysPictureOrNullAndDestroyed) {
    Device();
    s->renderFlags = 0x4;
    HBITMAP section = DIRECT3D_GetSceneDibSection(s, 48, 30, 1);
    ASSERT_NE(section, HBITMAP(0));
    FAKED3RECORD r = Record();
    EXPECT_STREQ(r.calls, "SCD");
    EXPECT_EQ(r.section, uint64_t(uintptr_t(section)));
    EXPECT_EQ(uint32_t(r.drawingFlags), ExpectedDrawingFlags(*s));
    EXPECT_EQ(r.renderFlags, 0x4u | kFinal);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);
    DIBSECTION d;
    ASSERT_NE(GetObjectA(section, sizeof d, &d), 0);
    EXPECT_EQ(d.dsBm.bmWidth, 48);
    EXPECT_EQ(d.dsBm.bmHeight, 30);
    DIBSECTION_Destroy(section);

    // The library fails: the section it was given is gone, and the flags are back.
    answers_(1, 1, 0, 1, 1);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 48, 30, 0), HBITMAP(0));
    r = Record();
    EXPECT_STREQ(r.calls, "SCDD");
    EXPECT_EQ(r.renderFlags, 0x4u);
    EXPECT_NE(r.section, 0u);
    EXPECT_FALSE(IsLiveBitmap(r.section));
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);

    // No section of that size: the library is not asked.
    answers_(1, 1, 1, 1, 1);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 0, 30, 1), HBITMAP(0));
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 30, -1, 1), HBITMAP(0));
    EXPECT_STREQ(Record().calls, "SCDD");

    // Without a device: nothing drawn, no section kept.
    DIRECT3D_ReleaseDevice();
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 48, 30, 1), HBITMAP(0));
    EXPECT_STREQ(Record().calls, "SCDDR");
}

TEST_F(Direct3DWithFake, ADrawingInAWindowAlwaysAnswersZero) {
    Device();
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 100, 60, 0, 0, 0, nullptr);
    ASSERT_NE(w, HWND(0));
    s->renderFlags = kFinal;
    EXPECT_EQ(DIRECT3D_DrawSceneInWindow(s, w, HWND(0), 0), 0);
    const FAKED3RECORD r = Record();
    EXPECT_STREQ(r.calls, "SCW");
    EXPECT_EQ(r.window, uint64_t(uintptr_t(w)));
    EXPECT_EQ(uint32_t(r.drawingFlags), ExpectedDrawingFlags(*s));
    EXPECT_EQ(r.renderFlags, 0u);
    EXPECT_EQ(uint32_t(s->renderFlags), kFinal);
    DestroyWindow(w);
}

TEST_F(Direct3DWithFake, AnAddressThatIsNoSceneIsNeverHandedToTheLibrary) {
    Device();
    int32_t notAScene[64] = {};
    auto* fake = reinterpret_cast<SCENE*>(notAScene);
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(fake, 10, 10, 1, Path("a.bmp").c_str()), 0);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(fake, 10, 10, 1), HBITMAP(0));
    EXPECT_EQ(DIRECT3D_DrawSceneInWindow(fake, HWND(0), HWND(0), 1), 0);
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(nullptr, 10, 10, 1, Path("a.bmp").c_str()), 0);
    EXPECT_STREQ(Record().calls, "SC");

    // The table answers -1 for it too.
    const D3READER* reader = DIRECT3D_UseReader();
    uint32_t handles[2];
    EXPECT_EQ(reader->ReadTextureHandles(fake, handles, 2), -1);
    EXPECT_EQ(reader->ReadOverlay(fake, nullptr, nullptr, nullptr, nullptr), -1);
    PHOTOVIEW view;
    EXPECT_EQ(reader->photo->ReadView(fake, &view), -1);
}

TEST_F(Direct3DWithFake, TexturesAreMadeAndReleasedThroughTheLibraryWhileADeviceExists) {
    const uint8_t image[6] = {1, 2, 3, 4, 5, 6};
    // No device yet: the library is not reached.
    EXPECT_EQ(DIRECT3D_CreateTextureFromMemory(image, 6), 0u);
    Device();
    const uint32_t first = DIRECT3D_CreateTextureFromMemory(image, 6);
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(DIRECT3D_CreateTextureFromFile(5), 101u);
    FAKED3RECORD r = Record();
    EXPECT_STREQ(r.calls, "SCMT");
    EXPECT_EQ(r.lastTextureSize, 6);
    EXPECT_EQ(r.texturesMade, 2);

    uint32_t texture = first;
    DIRECT3D_ReleasePointer(&texture, 1);
    EXPECT_EQ(texture, 0u);
    r = Record();
    EXPECT_EQ(r.texturesReleased, 1);
    EXPECT_EQ(r.lastReleased, first);
    EXPECT_EQ(r.lastReleaseOne, 1);

    // The store's renderer records release theirs through the same wrapper.
    uint32_t handle = 101;
    STORE_ReleaseRendererHandle(&handle);
    EXPECT_EQ(handle, 0u);
    RENDERREC record{0x3, 201, 202, 4, 203, 6};
    record.Free();
    r = Record();
    EXPECT_EQ(r.texturesReleased, 5);
    EXPECT_EQ(r.lastReleased, 203u);
    EXPECT_EQ(+record.object, 0u);
    EXPECT_EQ(+record.vertexCount, 0);

    // A library that makes no texture: 0.
    answers_(1, 1, 1, 1, 0);
    EXPECT_EQ(DIRECT3D_CreateTextureFromMemory(image, 6), 0u);
    EXPECT_EQ(DIRECT3D_CreateTextureFromFile(5), 0u);
}

TEST_F(Direct3DWithFake, TheDecorOfAKitchenBecomesTexturesOfTheLibraryReleasedThroughIt) {
    Device();
    Article("MB1P060", 400, 100);
    Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    orvex::SetDrawMode(s, 7);
    s->photoDensity = 0.2; // decor bitmaps of 0.2 pixels a millimetre
    LookAlongMinusY(POINT3D{1300, 6000, 1500, 0});
    ASSERT_EQ(DIRECT3D_DrawSceneInFile(s, 64, 48, 1, Path("kitchen.bmp").c_str()), 1);
    FAKED3RECORD r = Record();
    // The doors' decor bitmaps were made textures while the scene was prepared.
    ASSERT_GT(r.texturesMade, 0);
    EXPECT_EQ(r.textureRecords, +Store().photoTextures.count);
    const int n = Store().photoTextures.count;
    std::vector<uint32_t> handles(size_t(n > 0 ? n : 1), 0);
    ASSERT_EQ(DIRECT3D_UseReader()->ReadTextureHandles(s, handles.data(), n), n);
    int named = 0;
    for (uint32_t h : handles) {
        if (!h) continue;
        ++named;
        // Handles the library gave out, nothing else.
        EXPECT_GE(h, 100u);
        EXPECT_LT(h, 100u + uint32_t(r.texturesMade));
    }
    EXPECT_GT(named, 0);

    // The store gives them back through the library.
    orvex::ReleaseDecorTextures(&(Store()));
    orvex::ReleasePhotoTextureImages(&(Store()));
    r = Record();
    EXPECT_EQ(r.texturesReleased, r.texturesMade);
    std::fill(handles.begin(), handles.end(), 1u);
    DIRECT3D_UseReader()->ReadTextureHandles(s, handles.data(), n);
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0u), std::ptrdiff_t(handles.size()));
}

TEST_F(Direct3DWithFake, ALibraryWithOnlyTheDeviceEntryPointHasTheOthersAbsent) {
    Use(ORVEX_FAKED3_BARE_DIR);
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 1);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 1);
    s->renderFlags = 0x4;
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 10, 10, 1, Path("a.bmp").c_str()), 0);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 10, 10, 1), HBITMAP(0));
    EXPECT_EQ(DIRECT3D_DrawSceneInWindow(s, HWND(0), HWND(0), 1), 0);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);
    const uint8_t image[2] = {0, 0};
    EXPECT_EQ(DIRECT3D_CreateTextureFromMemory(image, 2), 0u);
    EXPECT_EQ(DIRECT3D_CreateTextureFromFile(1), 0u);
    uint32_t texture = 9;
    DIRECT3D_ReleasePointer(&texture, 1);
    EXPECT_EQ(texture, 0u);
    uint8_t state[kD3InputSize];
    EXPECT_EQ(DIRECT3D_GetInputState(state), 0);
    DIRECT3D_ReleaseDevice();
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
    EXPECT_STREQ(Record().calls, "C");
}

// ---- the reader table ---------------------------------------------------------------------

class Direct3DReader : public Direct3DShadows {
  protected:
    void AddRecord(int16_t decor, uint32_t texture, int32_t references) {
        MATERIALEX m;
        std::memset(&m, 0, sizeof m);
        PHOTOTEXTURE t;
        std::memcpy(&t, &m, sizeof t);
        t.decor = decor;
        t.texture = texture;
        t.references = references;
        ASSERT_TRUE(Store().photoTextures.AddItem(&t));
    }
    void AddDecor(uint32_t texture) {
        DECORBITMAP d;
        std::memset(&d, 0, sizeof d);
        d.references = 1;
        d.texture = texture;
        ASSERT_TRUE(Store().decors.AddItem(&d));
    }
    void TearDown() override {
        // The hand-made handles name no texture: forgotten before the store goes.
        Store().decors.Clear();
        Store().photoTextures.Clear();
        Direct3DShadows::TearDown();
    }
};

TEST_F(Direct3DReader, TheTextureHandlesFollowTheRecordsDecorBitmapsFirst) {
    const D3READER* reader = DIRECT3D_UseReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->version, kD3ReaderVersion);
    EXPECT_EQ(reader->size, int32_t(sizeof(D3READER)));
    EXPECT_EQ(reader->photo, PHOTO_UseReader());

    AddDecor(700);
    AddDecor(0);
    AddRecord(-1, 55, 1); // its own texture
    AddRecord(0, 66, 2);  // the decor bitmap's texture
    AddRecord(-1, 88, 0); // a free record
    AddRecord(1, 99, 1);  // a decor bitmap without a texture
    AddRecord(7, 44, 1);  // a decor rank out of the list
    AddRecord(-1, 0, 1);  // no texture
    std::vector<uint32_t> handles(8, 12345);
    EXPECT_EQ(reader->ReadTextureHandles(s, handles.data(), 8), 6);
    EXPECT_EQ(handles, (std::vector<uint32_t>{55, 700, 0, 0, 0, 0, 12345, 12345}));
    // At most max written; the count either way.
    std::vector<uint32_t> two(3, 12345);
    EXPECT_EQ(reader->ReadTextureHandles(s, two.data(), 2), 6);
    EXPECT_EQ(two, (std::vector<uint32_t>{55, 700, 12345}));
    EXPECT_EQ(reader->ReadTextureHandles(s, nullptr, 8), 6);
    EXPECT_EQ(reader->ReadTextureHandles(s, two.data(), 0), 6);
}

// ---- the overlay --------------------------------------------------------------------------

struct Polylines {
    std::vector<std::vector<int32_t>> lines;
    int stopAfter = -1;
};

int Take(void* context, const int32_t* xy, int count) {
    auto* p = static_cast<Polylines*>(context);
    p->lines.emplace_back(xy, xy + 2 * count);
    return p->stopAfter < 0 || int(p->lines.size()) < p->stopAfter;
}

TEST_F(Direct3DWithFake, ThePathsAreTheOverlayInPixelsOfTheWindow) {
    // Looking along -y from 5 m away; the perspective zoom centred on the line of sight with
    // the window's proportions.
    LookAlongMinusY(POINT3D{0, 5000, 1000, 0});
    s->viewMode = 2;
    const RECT2D zoom{-1000, -600, 1000, 600};
    ASSERT_EQ(orvex::SetZoomRect2D(s, &zoom, 2), 1);
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 120, 0, 0, 0, nullptr);
    ASSERT_NE(w, HWND(0));
    // A point on the line of sight, one to the right of the view (-x here) and one above it.
    const std::vector<POINT3D> path{POINT3D{0, 0, 1000, 0}, POINT3D{-500, 0, 1000, 0},
                                    POINT3D{0, 0, 1500, 0}};
    while (s->NbPath() < 1)
        ASSERT_GE(s->NewPath(), 0);
    ASSERT_EQ(s->SetPathPoints(0, path.data(), int(path.size())), 1);
    s->cursor1.colour = RGB(1, 2, 3);

    orvex::PrepareDirect3D(s, w, HWND(0));
    INTERACTIVITY* record = Store().UseInteractivity();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(uint32_t(record->overlayColour), uint32_t(RGB(1, 2, 3)));
    ASSERT_EQ(+record->paths[0].clusters.count, s->NbPath());
    ASSERT_EQ(+record->paths[1].clusters.count, s->NbPath());
    int32_t n = 0;
    const auto* pixels = static_cast<const POINT2D*>(record->paths[0].UseCluster(0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+pixels[0].x, 100);
    EXPECT_EQ(+pixels[0].y, 60);
    EXPECT_GT(+pixels[1].x, 100);
    EXPECT_EQ(+pixels[1].y, 60);
    EXPECT_EQ(+pixels[2].x, 100);
    EXPECT_LT(+pixels[2].y, 60);
    // Without arcs the second list holds the same.
    int32_t m = 0;
    const auto* expanded = static_cast<const POINT2D*>(record->paths[1].UseCluster(0, &m));
    ASSERT_EQ(m, 3);
    EXPECT_EQ(std::memcmp(expanded, pixels, sizeof(POINT2D) * 3), 0);

    // The library reads the second list as polylines, with the colour and the line width.
    const D3READER* reader = DIRECT3D_UseReader();
    uint32_t colour = 0;
    float width = 0;
    Polylines got;
    EXPECT_EQ(reader->ReadOverlay(s, &colour, &width, Take, &got), 1);
    EXPECT_EQ(colour, uint32_t(RGB(1, 2, 3)));
    EXPECT_EQ(width, float(record->lineWidth));
    ASSERT_EQ(got.lines.size(), 1u);
    EXPECT_EQ(got.lines[0], (std::vector<int32_t>{pixels[0].x, pixels[0].y, pixels[1].x,
                                                  pixels[1].y, pixels[2].x, pixels[2].y}));
    EXPECT_EQ(reader->ReadOverlay(s, nullptr, nullptr, nullptr, nullptr), 0);

    // The library drawing in the window sees the same.
    Device();
    EXPECT_EQ(DIRECT3D_DrawSceneInWindow(s, w, HWND(0), 1), 0);
    const FAKED3RECORD r = Record();
    EXPECT_EQ(r.overlayAnswer, 1);
    EXPECT_EQ(r.overlayColour, uint32_t(RGB(1, 2, 3)));
    EXPECT_EQ(r.firstPolylineCount, 3);
    EXPECT_EQ(r.firstPolyline[0], 100);
    EXPECT_EQ(r.firstPolyline[1], 60);

    // A second preparation starts the lists again.
    orvex::PrepareDirect3D(s, w, HWND(0));
    EXPECT_EQ(+record->paths[0].clusters.count, s->NbPath());
    EXPECT_EQ(+record->paths[0].items.count, 3);
    DestroyWindow(w);
}

TEST_F(Direct3DWithFake, AnArcOfAPathIsExpandedInTheSecondList) {
    LookAlongMinusY(POINT3D{0, 5000, 1000, 0});
    s->viewMode = 2;
    HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 120, 0, 0, 0, nullptr);
    ASSERT_NE(w, HWND(0));
    // A half circle in the plane of the view: its middle point is an arc's control point.
    std::vector<POINT3D> path{POINT3D{-500, 0, 1000, 0}, POINT3D{0, 0, 1500, 0},
                              POINT3D{500, 0, 1000, 0}};
    path[1].SetProps(kPoint3DArcControl);
    while (s->NbPath() < 1)
        ASSERT_GE(s->NewPath(), 0);
    ASSERT_EQ(s->SetPathPoints(0, path.data(), int(path.size())), 1);
    orvex::PrepareDirect3D(s, w, HWND(0));
    INTERACTIVITY* record = Store().UseInteractivity();
    ASSERT_NE(record, nullptr);
    int32_t first = 0, second = 0;
    const auto* stored = static_cast<const POINT2D*>(record->paths[0].UseCluster(0, &first));
    const auto* arc = static_cast<const POINT2D*>(record->paths[1].UseCluster(0, &second));
    EXPECT_EQ(first, 3);
    ASSERT_GT(second, 3);
    // The expanded arc starts and ends where the path does, and rises above its ends.
    EXPECT_EQ(+arc[0].x, stored[0].x);
    EXPECT_EQ(+arc[0].y, stored[0].y);
    EXPECT_EQ(+arc[second - 1].x, stored[2].x);
    EXPECT_EQ(+arc[second - 1].y, stored[2].y);
    EXPECT_LT(+arc[second / 2].y, stored[0].y);
    DestroyWindow(w);
}

} // namespace
