// The photo renderer bridge: the photo build on the scene's 3D store (decor settings of the
// perspective view, photo camera, lights, camera positions of the navigation mode), the
// rendering through the renderer library (none, and a recording fake read back through its
// extra exports), and the reader table the library reads the scene through.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/fixtures_src/fakeok.h"
#include "tests/support/test_folder.h"

#include "engine/base/material.h"
#include "engine/base/module.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/scene_draw.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/modules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Display flags of a view (the scene's own bits) and what they become among the draw flags
// the decor is built with.
constexpr uint32_t kShowColour = 0x01;
constexpr uint32_t kShowGrey = 0x04;
constexpr uint32_t kShowRealist = 0x10000;
constexpr uint32_t kShowTextured = 0x20000;
constexpr int32_t kDecorToBuild = 0x8000;
constexpr int32_t kLightingChanged = 0x02;

POINT3D P(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

class PhotoBridge : public DemoScene3D {
  protected:
    void SetUp() override {
        DemoScene3D::SetUp();
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        photoFolder_ = platform::HostPath(std::string(temp) + "photo" + std::to_string(getpid()));
        photoFolderFound_ = std::filesystem::exists(photoFolder_);
    }
    void TearDown() override {
        // Every test leaves no library loaded, the engine's own folder, and no photo folder
        // it did not find.
        EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
        orvex::SetEngineModuleFolder(nullptr);
        if (!photoFolderFound_ && !photoFolder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(photoFolder_, ignored);
        }
        DemoScene3D::TearDown();
    }

    SCENE2D& Store() { return s->store3D; }

    // A 3D entry holding one part per face, each a face polygon of a colour; the parts'
    // indexes.
    std::vector<int> AddFaces(const std::vector<std::vector<POINT3D>>& faces,
                              COLORREF colour = RGB(10, 20, 30), int32_t partFlags = 0) {
        EXPECT_EQ(Store().NewEntry3D(), 1);
        std::vector<int> out;
        for (const auto& f : faces) {
            ENTRY3DPART part = scene2d_detail::NewPart3D(partFlags);
            EXPECT_EQ(Store().AddEntry3DPart(&part, 0), 1);
            DRAWPRIM d;
            d.Init(primkind::kPolygon);
            d.colourClass = d.baseClass = 3;
            d.SetPenAndBrush(0, 0, 0, colour);
            EXPECT_EQ(Store().AddLastEntryPrimitive3D(&d, f.data(), int(f.size())), 1);
            out.push_back(Store().GetEntryNb() - 1);
        }
        return out;
    }
    ENTRY3DPART Part(int index) {
        ENTRY3DPART p;
        std::memcpy(&p, Store().parts.items.UseItem(index), sizeof p);
        return p;
    }
    void PutPart(int index, const ENTRY3DPART& p) {
        std::memcpy(Store().parts.items.UseItem(index), &p, sizeof p);
    }
    // A photo texture record of a colour (blue, green, red bytes), a texture file name or
    // a decor rank, used by `references` parts.
    void AddPhotoTexture(uint8_t r, uint8_t g, uint8_t b, const char* picture, int16_t decor,
                         int32_t references, uint16_t flags = 0) {
        MATERIALEX m;
        std::memset(&m, 0, sizeof m);
        m.flags = flags;
        m.colors[0][0] = b;
        m.colors[0][1] = g;
        m.colors[0][2] = r;
        std::strncpy(m.picture, picture, sizeof m.picture - 1);
        PHOTOTEXTURE t;
        std::memcpy(&t, &m, sizeof t);
        t.decor = decor;
        t.texture = 0;
        t.references = references;
        ASSERT_TRUE(Store().photoTextures.AddItem(&t));
    }
    std::string photoFolder_;
    bool photoFolderFound_ = true;

    int VertexCount(int part) { return Store().UsePartVertices(part, nullptr, nullptr, nullptr); }
    std::string PhotoFolder() {
        char folder[MAX_PATH];
        EXPECT_EQ(PHOTO_GetFolder(folder, sizeof folder), 1);
        return folder;
    }
};

// ---- the reader table -------------------------------------------------------------------

struct Collected {
    std::vector<PHOTOTRIANGLE> triangles;
    int stopAfter = -1; // runs accepted before the sink stops the reading
};

int Collect(void* context, const PHOTOTRIANGLE* t, int count) {
    auto* c = static_cast<Collected*>(context);
    c->triangles.insert(c->triangles.end(), t, t + count);
    if (c->stopAfter > 0 && --c->stopAfter == 0) return 0;
    return 1;
}

TEST_F(PhotoBridge, TheReaderAnswersMinusOneForAnAddressThatIsNoLiveScene) {
    const PHOTOREADER* reader = PHOTO_UseReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->version, kPhotoReaderVersion);
    EXPECT_EQ(reader->size, int32_t(sizeof(PHOTOREADER)));
    // A block that looks like nothing the engine made, an address inside the live scene
    // (its 3D store), and null.
    std::vector<uint8_t> junk(sizeof(SCENE), 0xAB);
    const void* inside = &s->store3D;
    for (const void* address :
         {static_cast<const void*>(junk.data()), inside, static_cast<const void*>(nullptr)}) {
        PHOTOVIEW view;
        PHOTOTEXTUREINFO texture;
        PHOTOLAMP lamp;
        Collected c;
        EXPECT_EQ(reader->ReadView(address, &view), -1);
        EXPECT_EQ(reader->ReadTriangles(address, Collect, &c), -1);
        EXPECT_EQ(reader->ReadTextures(address, &texture, 1), -1);
        EXPECT_EQ(reader->ReadLights(address, &lamp, 1), -1);
        EXPECT_TRUE(c.triangles.empty());
    }
    // The live scene is known.
    PHOTOVIEW view;
    EXPECT_EQ(reader->ReadView(s, &view), 0);
}

TEST_F(PhotoBridge, TrianglesComeInMetresWithTheirColourAndOnlyFromDrawnPartsWithRendererData) {
    Store().unitFactor = 1.0;
    // A 1000 mm box, and a second entry whose one face is hidden.
    const std::vector<int> box = AddFaces(
        {{P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0), P(0, 1000, 0)},
         {P(0, 0, 1000), P(0, 1000, 1000), P(1000, 1000, 1000), P(1000, 0, 1000)},
         {P(0, 0, 0), P(0, 0, 1000), P(1000, 0, 1000), P(1000, 0, 0)},
         {P(0, 1000, 0), P(1000, 1000, 0), P(1000, 1000, 1000), P(0, 1000, 1000)},
         {P(0, 0, 0), P(0, 1000, 0), P(0, 1000, 1000), P(0, 0, 1000)},
         {P(1000, 0, 0), P(1000, 0, 1000), P(1000, 1000, 1000), P(1000, 1000, 0)}},
        RGB(200, 100, 50));
    const std::vector<int> hidden =
        AddFaces({{P(5000, 0, 0), P(6000, 0, 0), P(6000, 0, 1000)}}, RGB(1, 2, 3));
    ASSERT_EQ(Store().SetEntriesStateBits(hidden[0], 1, kEntryHiddenByUser | kEntryHidden, 1), 1);
    ASSERT_EQ(Store().BuildRendererVertices(1), 1);

    Collected c;
    EXPECT_EQ(PHOTO_UseReader()->ReadTriangles(s, Collect, &c), 12);
    ASSERT_EQ(c.triangles.size(), 12u);
    for (const PHOTOTRIANGLE& t : c.triangles) {
        EXPECT_EQ(t.texture, -1);
        EXPECT_EQ(t.colour, uint32_t(RGB(200, 100, 50)));
        for (const auto& p : t.p)
            for (float v : p)
                EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
        // Each triangle is half a face of the 1 m box: two sides of 1 m and area 0.5 m².
        const double ax = t.p[1][0] - t.p[0][0], ay = t.p[1][1] - t.p[0][1],
                     az = t.p[1][2] - t.p[0][2];
        const double bx = t.p[2][0] - t.p[0][0], by = t.p[2][1] - t.p[0][1],
                     bz = t.p[2][2] - t.p[0][2];
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        EXPECT_NEAR(0.5 * std::sqrt(cx * cx + cy * cy + cz * cz), 0.5, 1e-6);
    }
    // A part without renderer data (its vertex cluster emptied) is not read either.
    Store().vertexBytes.ClearCluster(box[0]);
    c.triangles.clear();
    EXPECT_EQ(PHOTO_UseReader()->ReadTriangles(s, Collect, &c), 10);
    // The sink stops the reading after its first run; a null sink reads nothing.
    Collected stopped;
    stopped.stopAfter = 1;
    EXPECT_GT(PHOTO_UseReader()->ReadTriangles(s, Collect, &stopped), 0);
    EXPECT_EQ(stopped.triangles.size(), 10u); // one run holds them all
    EXPECT_EQ(PHOTO_UseReader()->ReadTriangles(s, nullptr, nullptr), 0);
}

TEST_F(PhotoBridge, TextureCoordinatesAreFittedOnTheOutlineAndCarriedToEveryTriangleCorner) {
    Store().unitFactor = 2.0; // 2 mm per unit: the 1000-unit face is 2 m wide
    // A pentagon in the plane x = 0 (the fan gives three triangles, one corner inside none).
    const std::vector<int> part = AddFaces(
        {{P(0, 0, 0), P(0, 1000, 0), P(0, 1000, 500), P(0, 500, 800), P(0, 0, 500)}});
    ASSERT_EQ(Store().BuildRendererVertices(1), 1);
    ASSERT_EQ(VertexCount(part[0]), 5);
    float* v = nullptr;
    Store().UsePartVertices(part[0], &v, nullptr, nullptr);
    // An affine map of the face: u along y, v along z, from an offset, as the texture
    // coordinate builder gives one pair per outline vertex.
    auto uvOf = [](const float* p, float* out) {
        out[0] = 0.25f + 0.5f * p[1];
        out[1] = -1.0f + 2.0f * p[2] + 0.1f * p[1];
    };
    // Coordinates of another part first, so that the run starts further on.
    for (int k = 0; k < 3; ++k) {
        const float junk[2] = {99.0f, 99.0f};
        ASSERT_TRUE(Store().texCoords.AddItem(junk));
    }
    for (int i = 0; i < 5; ++i) {
        float uv[2];
        uvOf(v + 3 * i, uv);
        ASSERT_TRUE(Store().texCoords.AddItem(uv));
    }
    AddPhotoTexture(10, 20, 30, "", 4, 1); // a decor texture
    ENTRY3DPART p = Part(part[0]);
    p.photoTexture = 0;
    p.firstTexCoord = 3;
    PutPart(part[0], p);

    // The 2 m edges are split for the renderer: corners inside the outline's edges too.
    Collected c;
    const int n = PHOTO_UseReader()->ReadTriangles(s, Collect, &c);
    ASSERT_GT(n, 3);
    ASSERT_EQ(size_t(n), c.triangles.size());
    std::vector<bool> seen(5, false);
    int between = 0;
    for (const PHOTOTRIANGLE& t : c.triangles) {
        EXPECT_EQ(t.texture, 0);
        EXPECT_EQ(t.colour, uint32_t(RGB(10, 20, 30)));
        for (int k = 0; k < 3; ++k) {
            float want[2];
            uvOf(t.p[k], want);
            EXPECT_NEAR(t.uv[k][0], want[0], 1e-5);
            EXPECT_NEAR(t.uv[k][1], want[1], 1e-5);
            bool atVertex = false;
            for (int i = 0; i < 5; ++i) {
                if (v[3 * i] != t.p[k][0] || v[3 * i + 1] != t.p[k][1] ||
                    v[3 * i + 2] != t.p[k][2])
                    continue;
                // At an outline vertex: that vertex's own pair of the list.
                const auto* listed = static_cast<const float*>(Store().texCoords.UseItem(3 + i));
                EXPECT_NEAR(t.uv[k][0], listed[0], 1e-5);
                EXPECT_NEAR(t.uv[k][1], listed[1], 1e-5);
                seen[i] = atVertex = true;
            }
            if (!atVertex) ++between;
        }
    }
    EXPECT_EQ(seen, std::vector<bool>(5, true));
    EXPECT_GT(between, 0);

    // Without a usable run of coordinates the face keeps the record's colour, no image.
    const struct {
        int32_t first;
        const char* why;
    } cases[] = {{-1, "no coordinates"}, {6, "run past the list's end"}};
    for (const auto& k : cases) {
        p.firstTexCoord = k.first;
        PutPart(part[0], p);
        c.triangles.clear();
        ASSERT_EQ(PHOTO_UseReader()->ReadTriangles(s, Collect, &c), n) << k.why;
        EXPECT_EQ(c.triangles[0].texture, -1) << k.why;
        EXPECT_EQ(c.triangles[0].colour, uint32_t(RGB(10, 20, 30))) << k.why;
    }
}

TEST_F(PhotoBridge, TexturesNameTheirFilesInTheEnginesPhotoFolder) {
    AddPhotoTexture(1, 2, 3, "", -1, 1, 0x800);    // colour only
    AddPhotoTexture(4, 5, 6, "oak.jpg", -1, 2);    // a texture image
    AddPhotoTexture(7, 8, 9, "", 5, 1);            // a decor bitmap
    AddPhotoTexture(7, 8, 9, "pine.jpg", -1, 0);   // a free slot
    AddPhotoTexture(9, 9, 9, "tile.png", 2, 1);    // decor wins: its file is the one written
    const std::string folder = PhotoFolder();
    // The folder's name does not fit, or there is nowhere to put it: nothing.
    char small[8] = "x";
    EXPECT_EQ(PHOTO_GetFolder(small, sizeof small), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(PHOTO_GetFolder(nullptr, MAX_PATH), 0);
    EXPECT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD(FILE_ATTRIBUTE_DIRECTORY));

    const PHOTOREADER* reader = PHOTO_UseReader();
    EXPECT_EQ(reader->ReadTextures(s, nullptr, 0), 5);
    std::vector<PHOTOTEXTUREINFO> t(6);
    std::memset(t.data(), 0x5A, t.size() * sizeof t[0]);
    ASSERT_EQ(reader->ReadTextures(s, t.data(), 6), 5);
    const struct {
        uint32_t colour;
        int32_t flags;
        std::string file;
    } want[] = {{RGB(1, 2, 3), 0x800, ""},
                {RGB(4, 5, 6), 0, folder + "\\TEX1.tga"},
                {RGB(7, 8, 9), 0, folder + "\\dec5.tga"},
                {0, 0, ""},
                {RGB(9, 9, 9), 0, folder + "\\dec2.tga"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t[i].colour, want[i].colour) << i;
        EXPECT_EQ(t[i].flags, want[i].flags) << i;
        EXPECT_EQ(std::string(t[i].file), want[i].file) << i;
    }
    // The sixth slot was not written; a short buffer takes what fits.
    EXPECT_EQ(uint8_t(t[5].file[0]), 0x5A);
    PHOTOTEXTUREINFO one;
    EXPECT_EQ(reader->ReadTextures(s, &one, 1), 5);
    EXPECT_EQ(one.colour, uint32_t(RGB(1, 2, 3)));
}

// The photo folder is one the engine made itself: a folder already bearing its name (left by
// another process, or planted) is never written into. Removing it takes the files written
// there with it, and the next call makes a new one.
TEST_F(PhotoBridge, ThePhotoFolderIsOneTheEngineMadeAndGoesAtTheEnd) {
    PHOTO_RemoveFolder();
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    std::string planted = temp;
    if (planted.back() != '\\' && planted.back() != '/') planted += '\\';
    planted += "photo" + std::to_string(long(getpid()));
    const bool made = CreateDirectoryA(planted.c_str(), nullptr) != 0;
    char folder[MAX_PATH];
    ASSERT_EQ(PHOTO_GetFolder(folder, sizeof folder), 1);
    EXPECT_NE(std::string(folder), planted);
    const std::string file = std::string(folder) + "\\TEX0.tga";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, HANDLE(0));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    PHOTO_RemoveFolder();
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(folder), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(planted.c_str()), INVALID_FILE_ATTRIBUTES);
    if (made) RemoveDirectoryA(planted.c_str());

    char again[MAX_PATH];
    ASSERT_EQ(PHOTO_GetFolder(again, sizeof again), 1);
    EXPECT_NE(GetFileAttributesA(again), INVALID_FILE_ATTRIBUTES);
    PHOTO_RemoveFolder();
}

TEST_F(PhotoBridge, LightsBecomeLampsAndTheIntensityIsSharedBetweenTheSunAndEveryFace) {
    auto light = [](uint8_t kind, int16_t last, float intensity, std::vector<float> colour,
                    std::vector<float> position, std::vector<float> target, float v0 = 0,
                    float v1 = 0) {
        PHOTOLIGHT l;
        std::memset(&l, 0, sizeof l);
        l.kind = kind;
        l.last = last;
        l.intensity = intensity;
        for (int k = 0; k < 3; ++k) {
            l.colour[k] = colour[k];
            l.position[k] = position[k];
            l.target[k] = target[k];
        }
        l.values[0] = v0;
        l.values[1] = v1;
        return l;
    };
    const PHOTOLIGHT lights[] = {
        light(0, 0, 0, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, {0.6f, 0, 0.8f}),
        light(0, 3, 0, {0.1f, 0.2f, 0.3f}, {0, 0, 0}, {0.6f, 0, 0.8f}),
        light(1, 0, 0.5f, {1, 0.5f, 0.25f}, {1, 2, 3}, {0, 0, 0}),
        light(2, 0, 2.0f, {0.5f, 0.5f, 0.5f}, {0, 0, 2}, {0, 0, 0}, 40, 60),
        light(3, 0, 1.0f, {0.2f, 0.2f, 0.2f}, {4, 5, 6}, {0, 0, 0}),
        light(2, 0, 1.0f, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}), // no target, no angles
    };
    for (const PHOTOLIGHT& l : lights)
        ASSERT_TRUE(Store().lights.AddItem(&l));
    // The scene light's intensity: the photo's share of it (40 %) goes to the sun's side, the
    // rest to every face.
    Store().lightIntensity = 0.5f;
    s->photoLighting[1] = 40;

    const PHOTOREADER* reader = PHOTO_UseReader();
    EXPECT_EQ(reader->ReadLights(s, nullptr, 0), 6);
    PHOTOLAMP all[6];
    ASSERT_EQ(reader->ReadLights(s, all, 6), 6);
    // Both sun records shine from the sun's side with their share of the ambient light, the
    // first with the sun's share of the intensity too. The record gives the way the light
    // travels, the lamp the way towards the sun.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(all[k].kind, kPhotoLightSun);
        EXPECT_FLOAT_EQ(all[k].direction[0], -0.6f);
        EXPECT_FLOAT_EQ(all[k].direction[2], -0.8f);
    }
    EXPECT_FLOAT_EQ(all[0].colour[1], 0.5f); // 0.3 of the ambient light, 0.2 of the intensity
    EXPECT_FLOAT_EQ(all[1].colour[0], 0.1f);
    EXPECT_FLOAT_EQ(all[1].colour[2], 0.3f);
    const PHOTOLAMP* lamps = all + 1; // the lamps after the suns
    EXPECT_EQ(lamps[1].kind, kPhotoLightPoint);
    EXPECT_FLOAT_EQ(lamps[1].position[2], 3.0f);
    EXPECT_FLOAT_EQ(lamps[1].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(lamps[1].colour[2], 0.125f);
    EXPECT_EQ(lamps[2].kind, kPhotoLightSpot);
    EXPECT_FLOAT_EQ(lamps[2].direction[2], -1.0f);
    EXPECT_FLOAT_EQ(lamps[2].colour[0], 1.0f);
    EXPECT_NEAR(lamps[2].cone, 30.0 * M_PI / 180.0, 1e-6); // half the widest angle
    EXPECT_EQ(lamps[3].kind, kPhotoLightPoint);            // the light of kind 34
    EXPECT_FLOAT_EQ(lamps[3].position[0], 4.0f);
    EXPECT_EQ(lamps[4].kind, kPhotoLightSpot);
    EXPECT_FLOAT_EQ(lamps[4].direction[2], -1.0f);
    EXPECT_GT(lamps[4].cone, 0.0f);
    EXPECT_LT(lamps[4].cone, float(M_PI / 2));

    PHOTOVIEW view;
    ASSERT_EQ(reader->ReadView(s, &view), 0);
    EXPECT_FLOAT_EQ(view.ambient[0], 0.3f);
    EXPECT_FLOAT_EQ(view.ambient[2], 0.3f);
}

// ---- the photo build --------------------------------------------------------------------

TEST_F(PhotoBridge, ThePhotoBuildSetsTheCameraLightsAndBackgroundOfThePerspective) {
    Store().unitFactor = 1.0;
    OBSERVER& eye = Store().perspective;
    eye.field = M_PI / 3;
    eye.h = 0;
    eye.v = 0;
    eye.eye = P(1000, -2000, 1500);
    eye.UpdateTrigAndClipPlanes();
    s->viewColour[0] = 0x111111;
    s->viewColour[2] = 0x334455;
    s->viewMode = 0; // the plan is shown: the perspective's settings still count
    s->photoProgress = 0.5f;
    s->room.z = 2500;
    s->photoLighting[0] = 50;
    s->photoLighting[1] = 40;
    Store().SetObjectList(nullptr);

    EXPECT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
    EXPECT_EQ(Store().UseObjectList(), s->UseMember(kMemberObjects));
    EXPECT_EQ(uint32_t(Store().decorBackground), 0x334455u);
    EXPECT_EQ(+s->photoProgress, 0.0f);
    float photo[9];
    std::memcpy(photo, Store().perspective.photo, sizeof photo);
    EXPECT_FLOAT_EQ(photo[0], 1.0f);
    EXPECT_FLOAT_EQ(photo[1], -2.0f);
    EXPECT_FLOAT_EQ(photo[2], 1.5f);
    EXPECT_FLOAT_EQ(photo[8], 1.0f); // level: up is +z
    // The two suns at least; the reader gives the camera as the build left it.
    EXPECT_GE(+Store().lights.count, 2);
    PHOTOVIEW view;
    ASSERT_EQ(PHOTO_UseReader()->ReadView(s, &view), 0);
    EXPECT_FLOAT_EQ(view.eye[1], -2.0f);
    EXPECT_FLOAT_EQ(view.target[1], photo[4]);
    EXPECT_NEAR(view.field, M_PI / 3, 1e-6);
    EXPECT_EQ(view.background, 0x334455u);
    EXPECT_EQ(view.renderFlags, uint32_t(s->renderFlags));
}

TEST_F(PhotoBridge, ADecorSettingChangeInvalidatesTheDecorOrMarksTheLightingAsItShould) {
    // One decor part; the scene has no objects, so the decor update leaves its mark alone
    // and a mark seen after the build is the build's own invalidation.
    const std::vector<int> part =
        AddFaces({{P(0, 0, 0), P(1000, 0, 0), P(1000, 0, 1000)}}, RGB(1, 2, 3), kPartDecor);
    INTERACTIVITY* record = Store().UseInteractivity();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(+record->records.count, 1);
    const struct {
        int view;
        uint32_t display;
        int byteChange;
        bool decor;
        bool lighting;
    } cases[] = {
        {2, kShowRealist, 0, false, true},
        {2, kShowColour, 0, true, false},
        {2, kShowGrey, 0, true, false},
        {2, kShowTextured, 0, true, false},
        {2, kShowTextured | kShowRealist, 0, true, true},
        {2, 0, 7, true, false},
        {0, kShowColour | kShowRealist, 0, false, false}, // the plan's flags do not count
        {1, 0, 0, false, false},
    };
    for (const auto& k : cases) {
        s->viewMode = k.view == 2 ? 0 : k.view; // never the perspective shown
        s->drawFlags[0] = s->drawFlags[1] = s->drawFlags[2] = 0;
        s->viewBytes[2] = 30;
        ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
        ENTRY3DPART p = Part(part[0]);
        p.flags &= ~kDecorToBuild;
        PutPart(part[0], p);
        auto* r = static_cast<RENDERREC*>(record->records.UseItem(0));
        r->flags = 0;

        if (k.view == 2)
            s->drawFlags[2] = k.display;
        else
            s->drawFlags[k.view] = k.display;
        s->viewBytes[2] = uint8_t(30 + k.byteChange);
        ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
        const bool decor = (Part(part[0]).flags & kDecorToBuild) != 0;
        const bool lighting = (r->flags & kLightingChanged) != 0;
        EXPECT_EQ(decor, k.decor) << "view " << k.view << " display " << k.display;
        EXPECT_EQ(lighting, k.lighting) << "view " << k.view << " display " << k.display;
        // The store keeps the perspective's masked flags and byte.
        const uint32_t kept = uint32_t(Store().decorDrawFlags);
        EXPECT_EQ((kept & 0x200000) != 0, k.view == 2 && (k.display & kShowRealist) != 0);
        EXPECT_EQ((kept & 0x2000000) != 0, k.view == 2 && (k.display & kShowTextured) != 0);
        EXPECT_EQ(kept & ~0x2601001u, 0u);
        EXPECT_EQ(+Store().decorByte, 30 + k.byteChange);
    }
}

TEST_F(PhotoBridge, InTheNavigationModeCameraPositionsAreRecordedAndReplayed) {
    Store().unitFactor = 1.0;
    INTERACTIVITY* record = Store().UseInteractivity();
    ASSERT_NE(record, nullptr);
    OBSERVER& eye = Store().perspective;
    auto placeAt = [&](int32_t x) {
        eye.h = 0;
        eye.v = 0;
        eye.eye = P(x, 0, 0);
    };
    auto photoX = [&] {
        float photo[9];
        std::memcpy(photo, eye.photo, sizeof photo);
        return photo[0];
    };

    // Outside mode 9 nothing is recorded.
    s->drawMode = 4;
    record->state = 0x100;
    placeAt(1000);
    ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
    EXPECT_EQ(+record->cameraPositions.count, 0);

    s->drawMode = 9;
    for (int32_t x : {1000, 2000, 3000}) {
        placeAt(x);
        ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
    }
    ASSERT_EQ(+record->cameraPositions.count, 3);
    EXPECT_EQ(+record->recorded, 1);
    float second[9];
    std::memcpy(second, record->cameraPositions.UseItem(1), sizeof second);
    EXPECT_FLOAT_EQ(second[0], 2.0f);

    // Replay from the observer at 9 m: each build shows the next position.
    placeAt(9000);
    const struct {
        int32_t state, index;
        float x;
        int32_t stateAfter, indexAfter;
    } steps[] = {
        {0x200 | 0x800 | 0x20, 0, 1.0f, 0x200 | 0x800, 1},
        {0x200 | 0x800, 1, 2.0f, 0x200 | 0x800, 2},
        {0x200 | 0x400, 2, 2.0f, 0x200 | 0x400, 2}, // back: the item before, index kept
        {0x200 | 0x400, 0, 9.0f, 0x200 | 0x400, 0}, // back from the first: nothing before
        {0x200 | 0x800 | 0x20, 3, 9.0f, 0, 0},      // past the end: the replay ends
        {0x200 | 0x800, -1, 9.0f, 0, 0},
    };
    for (const auto& k : steps) {
        record->state = k.state;
        record->replayIndex = k.index;
        ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
        EXPECT_FLOAT_EQ(photoX(), k.x) << k.state << " at " << k.index;
        EXPECT_EQ(+record->state, k.stateAfter) << k.state << " at " << k.index;
        EXPECT_EQ(+record->replayIndex, k.indexAfter) << k.state << " at " << k.index;
    }
    EXPECT_EQ(+record->cameraPositions.count, 3);
    record->state = 0;
    record->cameraPositions.Clear();
    record->replayIndex = 0;
    record->recorded = 0;
}

// ---- the rendering ----------------------------------------------------------------------

TEST_F(PhotoBridge, WithoutTheLibraryARenderingAnswersFiveAndStopsAnswerZero) {
    const std::string empty = testsupport::MakeTestFolder("nook");
    orvex::SetEngineModuleFolder(empty.c_str());
    const uint32_t flags = s->renderFlags;
    EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(5), 100, 80, 1), 5);
    EXPECT_EQ(_PHOTO_BuildScene(s, HWND(0), HWND(0)), 5);
    EXPECT_EQ(_PHOTO_RenderScene(s, HDC(0), HDC(5), 100, 80), 5);
    EXPECT_EQ(_PHOTO_StopImage(), 0);
    EXPECT_EQ(_PHOTO_EscapeImage(), 0);
    EXPECT_EQ(uint32_t(s->renderFlags), flags);
}

class PhotoBridgeWithFake : public PhotoBridge {
  protected:
    void SetUp() override {
        PhotoBridge::SetUp();
        if (HasFatalFailure()) return;
        orvex::SetEngineModuleFolder(ORVEX_FAKEOK_DIR);
        char folder[MAX_PATH];
        ASSERT_TRUE(orvex::EngineModuleFolder(folder, sizeof folder));
        // The test's own reference to the library the engine will load: the same module,
        // so the recording survives the engine freeing it.
        fake_ = LoadLibraryA((std::string(folder) + "ok.dll").c_str());
        ASSERT_NE(fake_, HMODULE(0));
        get_ = reinterpret_cast<FAKEGETRECORDPROC>(GetProcAddress(fake_, "FAKE_GetRecord"));
        reset_ = reinterpret_cast<FAKERESETPROC>(GetProcAddress(fake_, "FAKE_Reset"));
        answers_ =
            reinterpret_cast<FAKESETANSWERSPROC>(GetProcAddress(fake_, "FAKE_SetAnswers"));
        waitForStop_ =
            reinterpret_cast<FAKEWAITFORSTOPPROC>(GetProcAddress(fake_, "FAKE_WaitForStop"));
        isRendering_ =
            reinterpret_cast<FAKEISRENDERINGPROC>(GetProcAddress(fake_, "FAKE_IsRendering"));
        ASSERT_TRUE(get_ && reset_ && answers_ && waitForStop_ && isRendering_);
        reset_();
    }
    void TearDown() override {
        if (reset_) reset_();
        EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
        if (fake_) FreeLibrary(fake_);
        PhotoBridge::TearDown();
    }
    FAKEOKRECORD Record() {
        FAKEOKRECORD r;
        EXPECT_EQ(get_(&r), 1);
        return r;
    }
    // Articles of the demo catalogue with decor doors and textured faces, built, in the
    // flat decor of draw mode 5, seen from the front.
    void Kitchen() {
        Article("MB1P060", 400, 100);
        Article("MH1P060", 1000, 100, 1440);
        Article("MH1P060", 1600, 100, 1440);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        orvex::SetDrawMode(s, 5);
        s->photoDensity = 0.2; // decor bitmaps of 0.2 pixels a millimetre
        LookAlongMinusY(P(1300, 6000, 1500));
    }

    HMODULE fake_ = 0;
    FAKEGETRECORDPROC get_ = nullptr;
    FAKERESETPROC reset_ = nullptr;
    FAKESETANSWERSPROC answers_ = nullptr;
    FAKEWAITFORSTOPPROC waitForStop_ = nullptr;
    FAKEISRENDERINGPROC isRendering_ = nullptr;
};

TEST_F(PhotoBridgeWithFake, ARenderingBuildsThenRendersWithTheFinalFlagAndPutsBackTheTriangles) {
    Kitchen();
    ASSERT_EQ(Store().BuildRendererVertices(0), 1);
    std::vector<int> before;
    for (int k = 0; k < Store().parts.items.count; ++k)
        before.push_back(VertexCount(k));
    s->renderFlags = 0x4;

    EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(77), 320, 200, 1), 0);
    FAKEOKRECORD r = Record();
    EXPECT_STREQ(r.calls, "SBR");
    EXPECT_EQ(r.readerVersion, kPhotoReaderVersion);
    EXPECT_EQ(r.viewAtBuild, 0);
    EXPECT_GT(r.triangles, 0);
    EXPECT_EQ(r.textures, +Store().photoTextures.count);
    // Every texture file the library is told of (the doors' decor bitmaps among them) was
    // written before it was asked to build.
    EXPECT_GT(r.filesNamed, 0);
    EXPECT_EQ(r.filesFound, r.filesNamed);
    EXPECT_EQ(r.flagsAtRender, 0x1004u);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(r.dc1, 0u);
    EXPECT_EQ(r.dc2, 77u);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);
    // The other renderers find triangles again.
    std::vector<int> after;
    for (int k = 0; k < Store().parts.items.count; ++k)
        after.push_back(VertexCount(k));
    EXPECT_EQ(after, before);

    // A quick picture: the flag is cleared while it renders, and put back after. The
    // library stayed loaded: no second table handed over.
    s->renderFlags = 0x1004;
    EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(77), 32, 20, 0), 0);
    r = Record();
    EXPECT_STREQ(r.calls, "SBRBR");
    EXPECT_EQ(r.flagsAtRender, 0x4u);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x1004u);

    // Stop and escape reach the loaded library; an unknown scene never does.
    EXPECT_EQ(_PHOTO_StopImage(), 1);
    EXPECT_EQ(_PHOTO_EscapeImage(), 1);
    int notAScene = 0;
    EXPECT_EQ(_PHOTO_BuildScene(&notAScene, HWND(0), HWND(0)), 5);
    EXPECT_EQ(_PHOTO_RenderScene(&notAScene, HDC(0), HDC(1), 10, 10), 5);
    r = Record();
    EXPECT_STREQ(r.calls, "SBRBRTE");
    EXPECT_EQ(r.stops, 1);
    EXPECT_EQ(r.escapes, 1);

    // Released, stops reach nothing; loaded again, the library is handed the table again.
    EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
    EXPECT_EQ(_PHOTO_StopImage(), 0);
    EXPECT_EQ(_PHOTO_EscapeImage(), 0);
    EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(77), 32, 20, 0), 0);
    EXPECT_STREQ(Record().calls, "SBRBRTESBR");
}

TEST_F(PhotoBridgeWithFake, TheFlatExportsForwardTheLibrarysAnswersForALiveScene) {
    answers_(kPhotoOk, kPhotoNotBuilt, kPhotoTooLarge);
    EXPECT_EQ(_PHOTO_BuildScene(s, HWND(0), HWND(0)), kPhotoNotBuilt);
    EXPECT_EQ(_PHOTO_RenderScene(s, HDC(3), HDC(4), 640, 480), kPhotoTooLarge);
    const FAKEOKRECORD r = Record();
    EXPECT_STREQ(r.calls, "SBR");
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.dc1, 3u);
    EXPECT_EQ(r.dc2, 4u);
}

TEST_F(PhotoBridgeWithFake, TheLibrarysRefusalAndFailuresEndTheRendering) {
    const struct {
        int setReader, build, render;
        int result;
        const char* calls;
    } cases[] = {
        // refuses the table, the current one and the first one: as missing
        {kPhotoUnknownScene, kPhotoOk, kPhotoOk, 5, "SS"},
        {kPhotoOk, kPhotoTooLarge, kPhotoOk, kPhotoTooLarge, "SB"}, // no render after a failure
        {kPhotoOk, kPhotoOk, kPhotoEscaped, kPhotoEscaped, "SBR"},
    };
    for (const auto& k : cases) {
        reset_();
        answers_(k.setReader, k.build, k.render);
        s->renderFlags = 0;
        EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(9), 8, 8, 1),
                  k.result)
            << k.calls;
        EXPECT_STREQ(Record().calls, k.calls);
        EXPECT_EQ(uint32_t(s->renderFlags), 0u);
        // Loaded again from scratch for the next case.
        EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
    }
    // After a refusal no library is held: stops answer 0.
    reset_();
    answers_(kPhotoUnknownScene, kPhotoOk, kPhotoOk);
    EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(9), 8, 8, 1), 5);
    EXPECT_EQ(_PHOTO_StopImage(), 0);
}

TEST_F(PhotoBridgeWithFake, AStopFromAnotherThreadReachesARunningRenderingThatKeepsTheLibrary) {
    waitForStop_(1);
    int result = -1;
    std::thread painter([&] {
        result = orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(9), 16, 16, 1);
    });
    // Waits for the rendering to start (the fake gives up by itself after a minute).
    for (int i = 0; i < 60000 && !isRendering_(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool running = isRendering_() != 0;
    EXPECT_TRUE(running);
    // While the rendering uses the library it is not freed; the stop reaches it.
    EXPECT_EQ(PHOTO_ReleaseRenderer(), running ? 0 : 1);
    EXPECT_EQ(_PHOTO_StopImage(), 1);
    painter.join();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(Record().calls, "SBRT");
    EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
    EXPECT_EQ(_PHOTO_StopImage(), 0);
}

// A renderer built to the first reader table (its view ends at the render flags) refuses the
// current one: it is handed the first one and renders, its view filled no further than its
// record; a renderer of the current table gets the window too.
TEST_F(PhotoBridgeWithFake, ARendererBuiltToTheFirstTableIsHandedThatTableAndRenders) {
    auto acceptOnly = reinterpret_cast<FAKEACCEPTONLYVERSIONPROC>(
        GetProcAddress(fake_, "FAKE_AcceptOnlyVersion"));
    ASSERT_NE(acceptOnly, nullptr);
    Kitchen();
    const struct {
        int version;
        const char* calls;
        bool windowWritten;
    } cases[] = {{kPhotoReaderVersion1, "SSBR", false}, {kPhotoReaderVersion, "SBR", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "version " << k.version);
        reset_();
        acceptOnly(k.version);
        s->renderFlags = 0;
        EXPECT_EQ(orvex::DrawWithPhotoRenderer(s, HWND(0), HWND(0), HDC(0), HDC(9), 64, 48, 1), 0);
        const FAKEOKRECORD r = Record();
        EXPECT_STREQ(r.calls, k.calls);
        EXPECT_EQ(r.readerVersion, k.version);
        EXPECT_EQ(r.viewAtBuild, 0);
        EXPECT_GT(r.triangles, 0);
        EXPECT_EQ(r.flagsAtRender, 0x1000u);
        EXPECT_EQ(r.viewBytesPastVersion1 > 0, k.windowWritten) << r.viewBytesPastVersion1;
        EXPECT_EQ(PHOTO_ReleaseRenderer(), 1);
    }
}

} // namespace
