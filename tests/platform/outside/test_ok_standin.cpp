// The photo renderer library: scenes read through a reader table of the test's own, rendered
// into a DIB section and read back pixel by pixel.
#include "platform/outside/ok/ok_trace.h"
#include "platform/kernel/paths.h"
#include "tests/platform/outside/ok_test_scene.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace oktest;

namespace {

constexpr COLORREF kFloor = RGB(200, 150, 100);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kSky = RGB(10, 20, 30);
constexpr COLORREF kMarker = RGB(1, 2, 3);

class OkStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        Fake() = FakeScene{};
        Fake().view.background = kSky;
        Fake().view.renderFlags = kPhotoRenderFinal;
        table_ = Table();
        ASSERT_EQ(PHOTO_SetReader(&table_), kPhotoOk);
    }
    void TearDown() override {
        okr::SetRowObserver(nullptr);
        PHOTO_SetReader(nullptr);
        Fake() = FakeScene{};
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // The 1 m box on a 10 m floor, a point light of colour 1 above and beside it, no ambient
    // light; the camera looks from the box's front at its top.
    static void BoxOnFloor() {
        AddQuad({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, kFloor);
        AddBox({0, 0, 0}, {1, 1, 1}, kGrey, kRed);
        Fake().lights.push_back(Lamp(kPhotoLightPoint, kLightPos, {0, 0, 0}, {1, 1, 1}));
        SetCamera({0.5f, -4, 3}, {0.5f, 0.5f, 0}, {0, 0, 1}, 1.5f);
    }
    static constexpr V3 kLightPos{-1.5f, 0.5f, 2};
    static constexpr V3 kLightFoot{-1.5f, 0.5f, 0};
    static constexpr V3 kInShadow{1.5f, 0.5f, 0}; // the box stands between it and the light

    // A 2 x 2 m wall in the plane y = 0 filling a square picture seen from y = -1 at 90
    // degrees, lit only by an ambient light of 1: every pixel shows its colour as it is.
    static void Wall(COLORREF colour, int texture, const float (*uv)[2]) {
        AddQuad({-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, colour, texture, uv);
        SetCamera({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, 3.14159265f / 2);
        Fake().view.ambient[0] = Fake().view.ambient[1] = Fake().view.ambient[2] = 1;
    }

    std::string TgaFile(const std::string& name, const std::string& bytes) {
        if (folder_.empty()) folder_ = testsupport::MakeTestFolder("ok");
        const std::string host = folder_ + "/" + name;
        testsupport::WriteHostFile(host, bytes);
        return platform::EnginePath(host);
    }

    static int BuildAndRender(gditest::Canvas& c) {
        const int built = PHOTO_BuildScene(SceneAddress(), 0, 0);
        if (built != kPhotoOk) return built;
        return PHOTO_RenderScene(SceneAddress(), 0, c.dc, c.width, c.height);
    }

    PHOTOREADER table_{};
    std::string folder_;
};

bool IsRed(COLORREF c) {
    return GetRValue(c) > 0 && GetGValue(c) == 0 && GetBValue(c) == 0;
}

TEST_F(OkStandIn, BoxOnFloorLitByPointLight) {
    BoxOnFloor();
    gditest::Canvas c(160, 120, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    int x, y;
    // Straight under the light the floor faces it fully: its own colour, exactly.
    ASSERT_TRUE(Project(kLightFoot, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), kFloor);
    // Behind the box, seen from the light: black without ambient light.
    ASSERT_TRUE(Project(kInShadow, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), RGB(0, 0, 0));
    // The red back face is hidden behind the box's other faces.
    int red = 0;
    for (int j = 0; j < c.height; ++j)
        for (int i = 0; i < c.width; ++i)
            red += IsRed(c.At(i, j));
    EXPECT_EQ(red, 0);
    EXPECT_EQ(c.Count(kMarker), 0) << "every pixel is drawn";
}

TEST_F(OkStandIn, BackFaceShowsFromBehind) {
    // The same box seen from its back: the red face is what the eye sees first, so the
    // check above would have caught it.
    BoxOnFloor();
    SetCamera({0.5f, 5, 3}, {0.5f, 0.5f, 0}, {0, 0, 1}, 1.5f);
    Fake().view.ambient[0] = Fake().view.ambient[1] = Fake().view.ambient[2] =
        0.5f; // the light is on its other side
    gditest::Canvas c(160, 120, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    int x, y;
    ASSERT_TRUE(Project({0.5f, 1, 0.5f}, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), RGB(128, 0, 0));
}

TEST_F(OkStandIn, QuickPictureCastsNoShadow) {
    BoxOnFloor();
    Fake().view.renderFlags = 0;
    gditest::Canvas c(160, 120, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    int x, y;
    ASSERT_TRUE(Project(kInShadow, c.width, c.height, &x, &y));
    // Lambert without fall-off: the floor's colour times the cosine towards the light.
    const float d[3] = {kLightPos.x - kInShadow.x, kLightPos.y - kInShadow.y,
                        kLightPos.z - kInShadow.z};
    const float cosine = d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const COLORREF got = c.At(x, y);
    EXPECT_NEAR(GetRValue(got), GetRValue(kFloor) * cosine, 1.0);
    EXPECT_NEAR(GetGValue(got), GetGValue(kFloor) * cosine, 1.0);
    EXPECT_NEAR(GetBValue(got), GetBValue(kFloor) * cosine, 1.0);
}

TEST_F(OkStandIn, RenderFlagsAreReadAgainAtRendering) {
    // Built as a quick picture, rendered as a final one: the shadow comes from the view read
    // at rendering, as does a camera moved in between.
    BoxOnFloor();
    Fake().view.renderFlags = 0;
    ASSERT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoOk);
    Fake().view.renderFlags = kPhotoRenderFinal;
    Fake().view.background = RGB(0, 0, 255);
    gditest::Canvas c(160, 120, kMarker);
    ASSERT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, c.width, c.height), kPhotoOk);
    int x, y;
    ASSERT_TRUE(Project(kInShadow, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), RGB(0, 0, 0));
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255)) << "the far corner sees past the floor";
}

TEST_F(OkStandIn, SunAndSpotLights) {
    // The floor alone: the sun from above at 60 degrees from the vertical lights it at half
    // its colour; a spot straight down lights only the disc inside its cone.
    AddQuad({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, RGB(200, 200, 200));
    SetCamera({0, 0, 6}, {0, 0, 0}, {0, 1, 0}, 1.6f);
    const float s60 = std::sqrt(3.0f) / 2;
    struct Case {
        PHOTOLAMP lamp;
        V3 point;
        COLORREF expected;
    } cases[] = {
        {Lamp(kPhotoLightSun, {0, 0, 0}, {s60, 0, 0.5f}, {1, 1, 1}), {2, 2, 0}, RGB(100, 100, 100)},
        {Lamp(kPhotoLightSun, {0, 0, 0}, {0, 0, -1}, {1, 1, 1}), {2, 2, 0}, RGB(0, 0, 0)},
        {Lamp(kPhotoLightSpot, {0, 0, 2}, {0, 0, -1}, {1, 0.5f, 0}, 0.5f),
         {0, 0, 0},
         RGB(200, 100, 0)},
        // tan(0.5) x 2 m = 1.09 m: 1.5 m off the axis lies outside the cone.
        {Lamp(kPhotoLightSpot, {0, 0, 2}, {0, 0, -1}, {1, 1, 1}, 0.5f), {1.5f, 0, 0}, RGB(0, 0, 0)},
    };
    for (const Case& k : cases) {
        Fake().lights = {k.lamp};
        gditest::Canvas c(120, 120, kMarker);
        ASSERT_EQ(BuildAndRender(c), kPhotoOk);
        int x, y;
        ASSERT_TRUE(Project(k.point, c.width, c.height, &x, &y));
        const COLORREF got = c.At(x, y);
        EXPECT_NEAR(GetRValue(got), GetRValue(k.expected), 1) << k.lamp.kind;
        EXPECT_NEAR(GetGValue(got), GetGValue(k.expected), 1) << k.lamp.kind;
        EXPECT_NEAR(GetBValue(got), GetBValue(k.expected), 1) << k.lamp.kind;
    }
}

TEST_F(OkStandIn, LightsThatMeanNothingAreDropped) {
    // The floor seen from above; each light beside a sun straight above of colour 0.5 would
    // change the floor's colour if it were taken.
    AddQuad({-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, RGB(200, 200, 200));
    SetCamera({0, 0, 6}, {0, 0, 0}, {0, 1, 0}, 1.6f);
    const float nan = std::nanf("");
    const PHOTOLAMP sun = Lamp(kPhotoLightSun, {0, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f});
    const PHOTOLAMP bad[] = {
        Lamp(7, {0, 0, 2}, {0, 0, -1}, {1, 1, 1}),
        Lamp(kPhotoLightPoint, {nan, 0, 2}, {0, 0, 0}, {1, 1, 1}),
        Lamp(kPhotoLightPoint, {0, 0, 2}, {0, 0, 0}, {1, nan, 1}),
        Lamp(kPhotoLightSun, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}),
        Lamp(kPhotoLightSpot, {0, 0, 2}, {0, 0, -1}, {1, 1, 1}, nan),
        Lamp(kPhotoLightSpot, {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, 0.5f),
        Lamp(kPhotoLightSun, {0, 0, 0}, {0, 0, 1}, {-1, -1, -1}), // negative colour counts 0
    };
    for (const PHOTOLAMP& b : bad) {
        SCOPED_TRACE(b.kind);
        Fake().lights = {b, sun};
        gditest::Canvas c(20, 20, kMarker);
        ASSERT_EQ(BuildAndRender(c), kPhotoOk);
        EXPECT_EQ(c.At(10, 10), RGB(100, 100, 100));
    }
}

TEST_F(OkStandIn, SunCastsShadowsOfTheBox) {
    BoxOnFloor();
    // The sun low in the -x direction: the floor at +x behind the box is dark, at -x lit.
    const float d = std::sqrt(0.5f);
    Fake().lights = {Lamp(kPhotoLightSun, {0, 0, 0}, {-d, 0, d}, {1, 1, 1})};
    gditest::Canvas c(160, 120, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    int x, y;
    ASSERT_TRUE(Project({1.5f, 0.5f, 0}, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), RGB(0, 0, 0));
    ASSERT_TRUE(Project({-1.5f, 0.5f, 0}, c.width, c.height, &x, &y));
    EXPECT_NE(c.At(x, y), RGB(0, 0, 0));
}

TEST_F(OkStandIn, BackgroundWhereNothingIsHit) {
    gditest::Canvas c(30, 20, kMarker);
    SetCamera({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, 1.0f);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk) << "an empty scene renders";
    EXPECT_EQ(c.Count(kSky), c.width * c.height);
    // A triangle in the left half only.
    AddTriangle({-5, 0, -5}, {-0.01f, 0, -5}, {-0.01f, 0, 5}, kGrey);
    AddTriangle({-5, 0, -5}, {-0.01f, 0, 5}, {-5, 0, 5}, kGrey);
    Fake().view.ambient[0] = Fake().view.ambient[1] = Fake().view.ambient[2] = 1;
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    for (int y = 0; y < c.height; ++y) {
        EXPECT_EQ(c.At(0, y), kGrey);
        EXPECT_EQ(c.At(c.width - 1, y), kSky);
    }
}

TEST_F(OkStandIn, TexturesOverFaces) {
    // A 2 x 2 texture: top row red, green; bottom row blue, white.
    const std::vector<uint32_t> texels = {Bgra(RGB(255, 0, 0)), Bgra(RGB(0, 255, 0)),
                                          Bgra(RGB(0, 0, 255)), Bgra(RGB(255, 255, 255))};
    const std::string bottomUp = TgaFile("TEX0.tga", Tga(2, 2, 24, texels, false));
    const std::string topDown = TgaFile("TEX1.tga", Tga(2, 2, 24, texels, true));
    const std::string grey = TgaFile("grey.tga", Tga(2, 2, 8, {0x40, 0x80, 0xC0, 0xFF}));
    // u along +x, v up: the texture's bottom row at the wall's bottom.
    const float once[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float twice[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const float shifted[4][2] = {{-3, 5}, {-2, 5}, {-2, 6}, {-3, 6}};
    struct Case {
        const char* name;
        std::string file;
        const float (*uv)[2];
        // Expected colours at the four quarters' centres, then at the 4 x 4 grid's (1, 1).
        COLORREF topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"bottom-up", bottomUp, once, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
         RGB(255, 255, 255)},
        {"top-down", topDown, once, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
         RGB(255, 255, 255)},
        {"whole tiles away", bottomUp, shifted, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
         RGB(255, 255, 255)},
        {"grey", grey, once, RGB(0x40, 0x40, 0x40), RGB(0x80, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
         RGB(255, 255, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake().triangles.clear();
        Fake().textures = {TextureRecord(k.file)};
        Wall(RGB(9, 9, 9), 0, k.uv);
        gditest::Canvas c(40, 40, kMarker);
        ASSERT_EQ(BuildAndRender(c), kPhotoOk);
        EXPECT_EQ(c.At(10, 10), k.topLeft);
        EXPECT_EQ(c.At(30, 10), k.topRight);
        EXPECT_EQ(c.At(10, 30), k.bottomLeft);
        EXPECT_EQ(c.At(30, 30), k.bottomRight);
    }
    // Two repetitions each way: the quarter's quarters repeat the texture.
    Fake().triangles.clear();
    Fake().textures = {TextureRecord(bottomUp)};
    Wall(RGB(9, 9, 9), 0, twice);
    gditest::Canvas c(40, 40, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx) {
            EXPECT_EQ(c.At(qx * 20 + 5, qy * 20 + 5), RGB(255, 0, 0));
            EXPECT_EQ(c.At(qx * 20 + 15, qy * 20 + 5), RGB(0, 255, 0));
            EXPECT_EQ(c.At(qx * 20 + 5, qy * 20 + 15), RGB(0, 0, 255));
            EXPECT_EQ(c.At(qx * 20 + 15, qy * 20 + 15), RGB(255, 255, 255));
        }
}

TEST_F(OkStandIn, AlphaTextureCoversTheFaceColour) {
    // One row of three texels: transparent, opaque, and half covering.
    const std::vector<uint32_t> texels = {Bgra(RGB(0, 255, 0), 0), Bgra(RGB(0, 255, 0), 255),
                                          Bgra(RGB(0, 255, 0), 51)};
    Fake().textures = {TextureRecord(TgaFile("dec0.tga", Tga(3, 1, 32, texels)))};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Wall(RGB(200, 0, 100), 0, uv);
    gditest::Canvas c(30, 30, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    EXPECT_EQ(c.At(5, 15), RGB(200, 0, 100));
    EXPECT_EQ(c.At(15, 15), RGB(0, 255, 0));
    EXPECT_EQ(c.At(25, 15), RGB(160, 51, 80)); // 0.8 of the face, 0.2 of the texel
}

TEST_F(OkStandIn, FacesShowTheirColourWithoutAReadableTexture) {
    const std::vector<uint32_t> texel = {Bgra(RGB(0, 255, 0))};
    const std::string good = TgaFile("good.tga", Tga(1, 1, 24, texel));
    std::string truncated = Tga(4, 4, 24, std::vector<uint32_t>(16, Bgra(RGB(0, 255, 0))));
    truncated.resize(truncated.size() - 1);
    PHOTOTEXTUREINFO noEnd = TextureRecord(good);
    std::memset(noEnd.file, 'a', sizeof noEnd.file);
    struct Case {
        const char* name;
        std::vector<PHOTOTEXTUREINFO> textures;
        int rank;
    } cases[] = {
        {"missing file", {TextureRecord(good + ".missing")}, 0},
        {"truncated file", {TextureRecord(TgaFile("short.tga", truncated))}, 0},
        {"no file", {TextureRecord("")}, 0},
        {"name without end", {noEnd}, 0},
        {"rank past the table", {TextureRecord(good)}, 1},
        {"negative rank", {TextureRecord(good)}, -7},
        {"no table", {}, 0},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fake().triangles.clear();
        Fake().textures = k.textures;
        Wall(RGB(200, 0, 100), k.rank, uv);
        gditest::Canvas c(10, 10, kMarker);
        ASSERT_EQ(BuildAndRender(c), kPhotoOk);
        EXPECT_EQ(c.Count(RGB(200, 0, 100)), 100);
    }
    // The same file read, for comparison: the texel shows.
    Fake().triangles.clear();
    Fake().textures = {TextureRecord(good)};
    Wall(RGB(200, 0, 100), 0, uv);
    gditest::Canvas c(10, 10, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    EXPECT_EQ(c.Count(RGB(0, 255, 0)), 100);
}

TEST_F(OkStandIn, TrianglesThatMeanNothingAreDropped) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    Wall(kGrey, -1, nullptr);
    // Before the wall, covering the picture: one corner not a number, one infinite, and one
    // without area.
    AddTriangle({-9, -0.5f, -9}, {9, -0.5f, -9}, {0, -0.5f, nan}, kRed);
    AddTriangle({-9, -0.5f, -9}, {inf, -0.5f, -9}, {0, -0.5f, 9}, kRed);
    AddTriangle({-9, -0.5f, -9}, {0, -0.5f, 0}, {9, -0.5f, 9}, kRed);
    gditest::Canvas c(20, 20, kMarker);
    ASSERT_EQ(BuildAndRender(c), kPhotoOk);
    EXPECT_EQ(c.Count(kGrey), 400);
}

TEST_F(OkStandIn, TableErrors) {
    BoxOnFloor();
    struct Case {
        const char* name;
        void (*spoil)(FakeScene&);
        int expected;
    } cases[] = {
        {"view unknown", [](FakeScene& f) { f.unknownView = true; }, kPhotoUnknownScene},
        {"triangles unknown", [](FakeScene& f) { f.unknownTriangles = true; }, kPhotoUnknownScene},
        {"textures unknown", [](FakeScene& f) { f.unknownTextures = true; }, kPhotoUnknownScene},
        {"lights unknown", [](FakeScene& f) { f.unknownLights = true; }, kPhotoUnknownScene},
        {"too many textures", [](FakeScene& f) { f.textureCount = kPhotoMaxTextures + 1; },
         kPhotoTooLarge},
        {"too many lights", [](FakeScene& f) { f.lightCount = kPhotoMaxLights + 1; },
         kPhotoTooLarge},
        // Fewer records written than announced: only those written are taken.
        {"textures announced, none written", [](FakeScene& f) { f.textureCount = 3; }, kPhotoOk},
        {"lights announced, one written", [](FakeScene& f) { f.lightCount = 5; }, kPhotoOk},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FakeScene saved = Fake();
        k.spoil(Fake());
        EXPECT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), k.expected);
        Fake() = saved;
        if (k.expected != kPhotoOk) {
            // A failed build leaves nothing to render.
            gditest::Canvas c(4, 4);
            EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, 4, 4), kPhotoNotBuilt);
        }
    }
    EXPECT_EQ(PHOTO_BuildScene(OtherAddress(), 0, 0), kPhotoUnknownScene);
    EXPECT_EQ(PHOTO_BuildScene(nullptr, 0, 0), kPhotoUnknownScene);
}

TEST_F(OkStandIn, TrianglesBeyondTheLimitStopTheReading) {
    okr::PhotoScene scene;
    PHOTOTRIANGLE run[3] = {};
    for (PHOTOTRIANGLE& t : run) {
        t.p[1][0] = 1;
        t.p[2][1] = 1;
    }
    EXPECT_TRUE(scene.AddTriangles(run, 3, 4));
    EXPECT_FALSE(scene.AddTriangles(run, 3, 4));
    EXPECT_EQ(scene.TriangleCount(), 4);
    EXPECT_TRUE(scene.AddTriangles(nullptr, 5, 4)) << "an empty run takes nothing";
    EXPECT_TRUE(scene.AddTriangles(run, -1, 4));
    EXPECT_EQ(scene.TriangleCount(), 4);
}

TEST_F(OkStandIn, ReaderTableRefused) {
    struct Case {
        const char* name;
        void (*spoil)(PHOTOREADER&);
    } cases[] = {
        {"version", [](PHOTOREADER& r) { r.version = kPhotoReaderVersion + 1; }},
        {"size", [](PHOTOREADER& r) { r.size -= 8; }},
        {"no view", [](PHOTOREADER& r) { r.ReadView = nullptr; }},
        {"no triangles", [](PHOTOREADER& r) { r.ReadTriangles = nullptr; }},
        {"no textures", [](PHOTOREADER& r) { r.ReadTextures = nullptr; }},
        {"no lights", [](PHOTOREADER& r) { r.ReadLights = nullptr; }},
    };
    BoxOnFloor();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(PHOTO_SetReader(&table_), kPhotoOk);
        ASSERT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoOk);
        PHOTOREADER bad = Table();
        k.spoil(bad);
        EXPECT_EQ(PHOTO_SetReader(&bad), kPhotoUnknownScene);
        // Neither the old table nor its built scene survives.
        EXPECT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoUnknownScene);
        gditest::Canvas c(4, 4);
        EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, 4, 4), kPhotoUnknownScene);
    }
    // Forgetting the table.
    ASSERT_EQ(PHOTO_SetReader(&table_), kPhotoOk);
    EXPECT_EQ(PHOTO_SetReader(nullptr), kPhotoOk);
    EXPECT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoUnknownScene);
}

TEST_F(OkStandIn, RenderArguments) {
    BoxOnFloor();
    gditest::Canvas c(8, 8, kMarker);
    EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, 8, 8), kPhotoNotBuilt);
    ASSERT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoOk);
    EXPECT_EQ(PHOTO_RenderScene(OtherAddress(), 0, c.dc, 8, 8), kPhotoNotBuilt);
    struct Case {
        int width, height;
    } bad[] = {{0, 8}, {8, 0}, {-1, 8}, {8, -5}, {kPhotoMaxSide + 1, 8}, {8, kPhotoMaxSide + 1}};
    for (const Case& k : bad)
        EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, k.width, k.height), kPhotoBadArgument)
            << k.width << " x " << k.height;
    EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, 0, 8, 8), kPhotoBadArgument) << "no DC";
    EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, HDC(0x7FFF1234), 8, 8), kPhotoBadArgument)
        << "a DC that is none";
    EXPECT_EQ(c.Count(kMarker), 64) << "nothing drawn";
    // The first DC serves when there is no second.
    EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), c.dc, 0, 8, 8), kPhotoOk);
    EXPECT_EQ(c.Count(kMarker), 0);
    // A camera that cannot be: no field.
    Fake().view.field = 0;
    EXPECT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, 8, 8), kPhotoBadArgument);
}

TEST_F(OkStandIn, DevicePixelsWhateverTheMapping) {
    BoxOnFloor();
    gditest::Canvas plain(64, 48, kMarker);
    ASSERT_EQ(BuildAndRender(plain), kPhotoOk);
    struct Case {
        const char* name;
        void (*map)(HDC);
    } cases[] = {
        {"lometric", [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); }},
        {"anisotropic, moved",
         [](HDC dc) {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 1000, 1000, nullptr);
             SetViewportExtEx(dc, 64, -48, nullptr);
             SetWindowOrgEx(dc, 300, -200, nullptr);
             SetViewportOrgEx(dc, 7, 40, nullptr);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gditest::Canvas c(64, 48, kMarker);
        k.map(c.dc);
        const int mode = GetMapMode(c.dc);
        POINT org{};
        GetViewportOrgEx(c.dc, &org);
        ASSERT_EQ(PHOTO_RenderScene(SceneAddress(), 0, c.dc, c.width, c.height), kPhotoOk);
        EXPECT_EQ(std::memcmp(c.bits, plain.bits, size_t(c.stride) * size_t(c.height)), 0);
        EXPECT_EQ(GetMapMode(c.dc), mode) << "the DC's mapping is given back";
        POINT after{};
        GetViewportOrgEx(c.dc, &after);
        EXPECT_EQ(after.x, org.x);
        EXPECT_EQ(after.y, org.y);
    }
}

// Interrupting a rendering from another thread: the observer of rows holds the rendering
// after its second row until the other thread has asked.
struct Interrupt {
    static std::mutex lock;
    static std::condition_variable changed;
    static bool asked;
    static int rowsAtAsk;
    static void Observe(int rows) {
        if (rows != 2) return;
        std::unique_lock<std::mutex> g(lock);
        rowsAtAsk = rows;
        changed.notify_all();
        changed.wait(g, [] { return asked; });
    }
    static void Reset() {
        asked = false;
        rowsAtAsk = 0;
    }
};
std::mutex Interrupt::lock;
std::condition_variable Interrupt::changed;
bool Interrupt::asked = false;
int Interrupt::rowsAtAsk = 0;

TEST_F(OkStandIn, StopAndEscapeFromAnotherThread) {
    EXPECT_EQ(PHOTO_StopImage(), 0) << "nothing runs";
    EXPECT_EQ(PHOTO_EscapeImage(), 0);
    BoxOnFloor();
    Fake().view.renderFlags = 0;
    ASSERT_EQ(PHOTO_BuildScene(SceneAddress(), 0, 0), kPhotoOk);
    gditest::Canvas whole(200, 150, kMarker);
    ASSERT_EQ(PHOTO_RenderScene(SceneAddress(), 0, whole.dc, 200, 150), kPhotoOk);
    okr::SetRowObserver(Interrupt::Observe);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "stop");
        Interrupt::Reset();
        int answer = -1;
        std::thread asker([&] {
            std::unique_lock<std::mutex> g(Interrupt::lock);
            Interrupt::changed.wait(g, [] { return Interrupt::rowsAtAsk > 0; });
            answer = escape ? PHOTO_EscapeImage() : PHOTO_StopImage();
            Interrupt::asked = true;
            Interrupt::changed.notify_all();
        });
        gditest::Canvas c(200, 150, kMarker);
        const int result = PHOTO_RenderScene(SceneAddress(), 0, c.dc, 200, 150);
        asker.join();
        EXPECT_EQ(answer, 1) << "a rendering was running";
        if (escape) {
            EXPECT_EQ(result, kPhotoEscaped);
            EXPECT_EQ(c.Count(kMarker), 200 * 150) << "the DC is untouched";
        } else {
            EXPECT_EQ(result, kPhotoOk);
            // The two rows done are kept, the rest is background.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(c.At(x, y), y < 2 ? whole.At(x, y) : kSky) << x << "," << y;
        }
    }
    okr::SetRowObserver(nullptr);
    EXPECT_EQ(PHOTO_StopImage(), 0) << "nothing runs any more";
    // A stop that came between renderings does not cut the next one short.
    gditest::Canvas again(200, 150, kMarker);
    ASSERT_EQ(PHOTO_RenderScene(SceneAddress(), 0, again.dc, 200, 150), kPhotoOk);
    EXPECT_EQ(std::memcmp(again.bits, whole.bits, size_t(whole.stride) * 150), 0);
}

// Two panels in one plane, cut into triangles differently: the one the table gives later shows
// whole, as a painter's picture would, not a speckle of both; a few millimetres apart, the
// nearer one shows whatever the order.
TEST_F(OkStandIn, FacesInOnePlaneShowTheLaterOneWhole) {
    constexpr COLORREF kFirst = RGB(170, 120, 70), kSecond = RGB(240, 240, 240);
    for (const CoplanarCase& k : kCoplanarCases) {
        SCOPED_TRACE(k.name);
        Fake() = FakeScene{};
        Fake().view.background = kSky;
        AddFannedPanels(k.firstY, kFirst, kSecond);
        LookAtPanelsObliquely();
        gditest::Canvas c(320, 240, kMarker);
        ASSERT_EQ(BuildAndRender(c), kPhotoOk);
        const PanelPixels n = CountPanelPixels(c, kFirst, kSecond);
        EXPECT_EQ(n.other, 0);
        EXPECT_EQ(k.firstSeen ? n.b : n.a, 0) << "the hidden panel shows through";
        EXPECT_GT(k.firstSeen ? n.a : n.b, 1600);
    }
}

TEST_F(OkStandIn, HierarchyFindsTheNearestTriangle) {
    // Random triangles of all sizes, crowded and spread out, against a test of every
    // triangle for each of many rays.
    std::mt19937 rng(54);
    std::uniform_real_distribution<float> pos(-2, 2), size(0.001f, 0.8f), unit(-1, 1);
    std::vector<PHOTOTRIANGLE> tris(3000);
    for (size_t i = 0; i < tris.size(); ++i) {
        PHOTOTRIANGLE& t = tris[i];
        const float cx = pos(rng), cy = pos(rng), cz = i % 3 ? pos(rng) * 0.1f : pos(rng);
        const float s = size(rng);
        for (int k = 0; k < 3; ++k) {
            t.p[k][0] = cx + unit(rng) * s;
            t.p[k][1] = cy + unit(rng) * s;
            t.p[k][2] = cz + unit(rng) * s;
        }
        t.colour = uint32_t(i);
        t.texture = -1;
    }
    okr::PhotoScene scene;
    ASSERT_TRUE(scene.AddTriangles(tris.data(), int(tris.size()), kPhotoMaxTriangles));
    const int count = scene.TriangleCount();
    scene.BuildHierarchy();
    ASSERT_EQ(scene.TriangleCount(), count);
    // Every leaf's box holds its triangles, and every triangle is in exactly one leaf.
    std::vector<int> seen(size_t(count), 0);
    for (const okr::BvhNode& n : scene.Nodes())
        for (uint32_t i = n.first; n.count && i < n.first + n.count; ++i)
            ++seen[i];
    for (int s : seen)
        ASSERT_EQ(s, 1);

    auto brute = [&](const okr::Vec3& o, const okr::Vec3& d) {
        float best = std::numeric_limits<float>::infinity();
        for (const PHOTOTRIANGLE& t : tris) {
            okr::PhotoScene one;
            one.AddTriangles(&t, 1, 1);
            one.BuildHierarchy();
            float ht, hu, hv;
            if (one.Nearest(o, d, 0, best, &ht, &hu, &hv) >= 0) best = ht;
        }
        return best;
    };
    for (int r = 0; r < 150; ++r) {
        const okr::Vec3 o{pos(rng) * 2, pos(rng) * 2, pos(rng) * 2};
        const okr::Vec3 d{unit(rng), unit(rng), unit(rng)};
        float t = -1, u, v;
        const int hit = scene.Nearest(o, d, 0, std::numeric_limits<float>::infinity(), &t, &u, &v);
        const float expected = brute(o, d);
        if (std::isinf(expected)) {
            EXPECT_EQ(hit, -1) << r;
            EXPECT_FALSE(scene.Occluded(o, d, 0, 1e30f)) << r;
        } else {
            ASSERT_GE(hit, 0) << r;
            EXPECT_FLOAT_EQ(t, expected) << r;
            EXPECT_TRUE(scene.Occluded(o, d, 0, expected * 1.001f)) << r;
            EXPECT_FALSE(scene.Occluded(o, d, 0, expected * 0.999f)) << r;
        }
    }
}

} // namespace

namespace {

// A table of the first version: its view is the shorter record, written no further.
int ReadViewOfTheFirstTable(const void* scene, PHOTOVIEW* out) {
    if (scene != SceneAddress() || Fake().unknownView) return -1;
    PHOTOVIEW1 v;
    std::memcpy(&v, &Fake().view, sizeof v);
    std::memcpy(static_cast<void*>(out), &v, sizeof v);
    return 0;
}

// A renderer built to the first reader table is taken as it is: the picture is the one the
// current table gives without a window, pixel for pixel, and the library reads no field past
// the shorter view (a window left in the scene's view is not seen through the first table).
TEST_F(OkStandIn, ATableOfTheFirstVersionRendersAsTheCurrentOneWithoutAWindow) {
    BoxOnFloor();
    gditest::Canvas current(80, 60, kMarker);
    ASSERT_EQ(BuildAndRender(current), kPhotoOk);

    // A window that would frame another picture, were it read.
    const float window[4] = {-0.1f, -0.1f, 0.1f, 0.1f};
    std::memcpy(Fake().view.window, window, sizeof window);
    PHOTOREADER first = Table();
    first.version = kPhotoReaderVersion1;
    first.ReadView = ReadViewOfTheFirstTable;
    ASSERT_EQ(PHOTO_SetReader(&first), kPhotoOk);
    gditest::Canvas old(80, 60, kMarker);
    ASSERT_EQ(BuildAndRender(old), kPhotoOk);
    int differ = 0;
    for (int j = 0; j < old.height; ++j)
        for (int i = 0; i < old.width; ++i)
            differ += old.At(i, j) != current.At(i, j);
    EXPECT_EQ(differ, 0);
    // The same window through the current table frames another picture.
    ASSERT_EQ(PHOTO_SetReader(&table_), kPhotoOk);
    gditest::Canvas framed(80, 60, kMarker);
    ASSERT_EQ(BuildAndRender(framed), kPhotoOk);
    differ = 0;
    for (int j = 0; j < framed.height; ++j)
        for (int i = 0; i < framed.width; ++i)
            differ += framed.At(i, j) != current.At(i, j);
    EXPECT_GT(differ, 0);
}

} // namespace
