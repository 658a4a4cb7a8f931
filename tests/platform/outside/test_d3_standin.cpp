// The interactive renderer library: scenes read through a reader table of the test's own and
// drawn into DIB sections, files and windows, read back pixel by pixel.
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"
#include "tests/platform/outside/d3_test_scene.h"
#include "tests/support/outside_decoder.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

using namespace oktest;
using namespace d3test;

namespace {

constexpr COLORREF kFront = RGB(200, 150, 100);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kSky = RGB(10, 20, 30);
constexpr COLORREF kFloor = RGB(90, 160, 60);
constexpr COLORREF kMarker = RGB(1, 2, 3);
constexpr COLORREF kLine = RGB(250, 0, 120);
constexpr float kPi = 3.14159265f;

class D3StandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        Fake() = FakeScene{};
        More() = Extra{};
        Fake().view.background = kSky;
        table_ = d3test::Table();
        ASSERT_EQ(d3_SetReader(&table_), 0);
        ASSERT_NE(d3_CreateDevice(0), 0);
    }
    void TearDown() override {
        for (uint32_t& t : textures_)
            d3_ReleasePointer(&t, 1);
        d3_ReleaseDevice();
        d3_SetReader(nullptr);
        Fake() = FakeScene{};
        More() = Extra{};
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // A sun of colour 1 shining along the line of sight, from behind the eye.
    static void SunFromEye() {
        const PHOTOVIEW& v = Fake().view;
        const V3 towardsEye{v.eye[0] - v.target[0], v.eye[1] - v.target[1], v.eye[2] - v.target[2]};
        Fake().lights.push_back(Lamp(kPhotoLightSun, {0, 0, 0}, towardsEye, {1, 1, 1}));
    }
    static void Ambient(float a) {
        Fake().view.ambient[0] = Fake().view.ambient[1] = Fake().view.ambient[2] = a;
    }

    // The 1 m box seen square on its front face (-y) from 3 m, flat lighting.
    static void BoxSeenSquare() {
        AddBox({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, kFront, kRed);
        SetCamera({0, -3, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 3);
        SunFromEye();
    }

    static int Draw(gditest::Canvas& c, int flags = 0) {
        return d3_DrawInDibSection(SceneAddress(), flags, c.bitmap);
    }

    uint32_t Texture(const std::string& bytes) {
        const uint32_t t = d3_CreateTextureFromFileInMemory(bytes.data(), int(bytes.size()));
        if (t) textures_.push_back(t);
        return t;
    }

    std::string Folder() {
        if (folder_.empty()) folder_ = testsupport::MakeTestFolder("d3");
        return folder_;
    }

    D3READER table_{};
    std::vector<uint32_t> textures_;
    std::string folder_;
};

bool IsRed(COLORREF c) {
    return GetRValue(c) > 0 && GetGValue(c) == 0 && GetBValue(c) == 0;
}

TEST_F(D3StandIn, BoxSeenSquareShowsItsFrontColourExactly) {
    BoxSeenSquare();
    // A second, larger box behind the first.
    AddBox({-2, 3, -2}, {2, 4, 2}, kBlue, kBlue);
    gditest::Canvas c(161, 121, kMarker);
    ASSERT_EQ(Draw(c), 1);

    EXPECT_EQ(c.At(80, 60), kFront) << "a Lambert factor of 1 gives the face colour exactly";
    EXPECT_EQ(c.At(0, 0), kSky);
    EXPECT_EQ(c.At(160, 120), kSky);
    int red = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            red += IsRed(c.At(x, y));
    EXPECT_EQ(red, 0) << "the back face is hidden";

    // The front face's outline: inside it only the front face shows, the box behind only
    // outside it.
    int x0, y0, x1, y1;
    ASSERT_TRUE(Project({-0.5f, 0, 0.5f}, c.width, c.height, &x0, &y0));
    ASSERT_TRUE(Project({0.5f, 0, -0.5f}, c.width, c.height, &x1, &y1));
    int blue = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x > x0 && x < x1 && y > y0 && y < y1;
            if (inside) {
                EXPECT_EQ(c.At(x, y), kFront) << x << "," << y;
            }
            if (c.At(x, y) == kBlue) {
                EXPECT_FALSE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << "," << y;
                ++blue;
            }
        }
    EXPECT_GT(blue, 0) << "the box behind shows around the first one";
    EXPECT_EQ(c.Count(kMarker), 0) << "every pixel is drawn";
}

// Two panels in one plane, cut into triangles differently: the one drawn later shows whole,
// as a painter's picture would, not a speckle of both, flat or smooth; a few millimetres apart,
// the nearer one shows whatever the order.
TEST_F(D3StandIn, FacesInOnePlaneShowTheLaterOneWhole) {
    constexpr COLORREF kFirst = RGB(170, 120, 70), kSecond = RGB(240, 240, 240);
    for (const bool smooth : {false, true})
        for (const CoplanarCase& k : kCoplanarCases) {
            SCOPED_TRACE(std::string(k.name) + (smooth ? ", smooth" : ", flat"));
            Fake() = FakeScene{};
            Fake().view.background = kSky;
            AddFannedPanels(k.firstY, kFirst, kSecond);
            LookAtPanelsObliquely();
            if (smooth) Fake().view.renderFlags = kPhotoRenderFinal;
            gditest::Canvas c(320, 240, kMarker);
            ASSERT_EQ(Draw(c), 1);
            const PanelPixels n = CountPanelPixels(c, kFirst, kSecond);
            EXPECT_EQ(n.other, 0);
            EXPECT_EQ(k.firstSeen ? n.b : n.a, 0) << "the hidden panel shows through";
            EXPECT_GT(k.firstSeen ? n.a : n.b, 1600);
        }
}

TEST_F(D3StandIn, BackFaceTakesTheLightOfTheSideSeen) {
    // The same box from behind: the red face is the one seen, lit by the sun behind the eye.
    AddBox({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, kFront, kRed);
    SetCamera({0, 4, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 3);
    SunFromEye();
    for (int flags : {0, int(kPhotoRenderFinal)}) {
        Fake().view.renderFlags = uint32_t(flags);
        gditest::Canvas c(80, 60, kMarker);
        ASSERT_EQ(Draw(c), 1);
        if (flags == 0) {
            EXPECT_EQ(c.At(40, 30), kRed);
        } else {
            EXPECT_TRUE(IsRed(c.At(40, 30))) << std::hex << c.At(40, 30);
        }
    }
}

// A half cylinder of facets around the y axis, its outside towards the eye, the facets' corners
// in the given turn.
void HalfCylinder(int facets, bool alternateWinding) {
    for (int i = 0; i < facets; ++i) {
        const float a0 = kPi * float(i) / float(facets), a1 = kPi * float(i + 1) / float(facets);
        const V3 p0{std::cos(a0), -std::sin(a0), -1}, p1{std::cos(a1), -std::sin(a1), -1};
        const V3 q0{p0.x, p0.y, 1}, q1{p1.x, p1.y, 1};
        if (alternateWinding && i % 2)
            AddQuad(p0, q0, q1, p1, kFront);
        else
            AddQuad(p0, p1, q1, q0, kFront);
    }
}

TEST_F(D3StandIn, GouraudSmoothsWhatFlatShowsAsFacets) {
    SetCamera({0, -5, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 4);
    SunFromEye();
    auto row = [](bool gouraud, bool alternate) {
        Fake().triangles.clear();
        HalfCylinder(8, alternate);
        Fake().view.renderFlags = gouraud ? kPhotoRenderFinal : 0;
        gditest::Canvas c(200, 100, kMarker);
        EXPECT_EQ(d3_DrawInDibSection(SceneAddress(), 0, c.bitmap), 1);
        std::vector<COLORREF> r;
        for (int x = 0; x < c.width; ++x)
            r.push_back(c.At(x, 50));
        return r;
    };
    auto distinct = [](const std::vector<COLORREF>& r) {
        std::set<COLORREF> s(r.begin(), r.end());
        s.erase(kSky);
        return s.size();
    };
    auto largestStep = [](const std::vector<COLORREF>& r) {
        int most = 0;
        for (size_t i = 1; i < r.size(); ++i)
            if (r[i] != kSky && r[i - 1] != kSky)
                most = std::max(most, std::abs(int(GetRValue(r[i])) - int(GetRValue(r[i - 1]))));
        return most;
    };
    const auto flat = row(false, false);
    const auto smooth = row(true, false);
    // Flat: one colour per facet (8 facets, each seen from the eye).
    EXPECT_LE(distinct(flat), 8u);
    EXPECT_GT(distinct(smooth), 3 * distinct(flat));
    EXPECT_LT(largestStep(smooth), largestStep(flat));
    // Facets wound either way light alike.
    EXPECT_EQ(row(true, true), smooth);
    EXPECT_EQ(row(false, true), flat);
}

// Smooth shading lights a large face pixel by pixel and bends normals only round a curve: a
// spot's pool of light falls in the middle of a wall whose corners it misses, and a floor lit
// from straight above keeps one colour up to the wall standing on its edge.
TEST_F(D3StandIn, SmoothShadingLightsLargeFacesEvenly) {
    constexpr COLORREF kWall = RGB(200, 200, 200);
    Fake().view.renderFlags = kPhotoRenderFinal;
    {
        SCOPED_TRACE("a spot on a wall");
        AddQuad({-2, 0, -1.5f}, {2, 0, -1.5f}, {2, 0, 1.5f}, {-2, 0, 1.5f}, kWall);
        SetCamera({0, -4, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 2);
        Fake().lights.push_back(Lamp(kPhotoLightSpot, {0, -2, 0}, {0, 1, 0}, {1, 1, 1}, 0.3f));
        gditest::Canvas c(160, 120, kMarker);
        ASSERT_EQ(Draw(c), 1);
        int x, y;
        ASSERT_TRUE(Project({0, 0, 0}, c.width, c.height, &x, &y));
        EXPECT_GT(GetRValue(c.At(x, y)), 150) << "the pool of light is lost";
        ASSERT_TRUE(Project({-1.8f, 0, 1.3f}, c.width, c.height, &x, &y));
        EXPECT_EQ(c.At(x, y), RGB(0, 0, 0)) << "outside the cone";
    }
    {
        SCOPED_TRACE("a floor beside a wall");
        Fake().triangles.clear();
        Fake().lights.clear();
        AddQuad({-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, kFloor);
        AddQuad({-2, 2, 0}, {2, 2, 0}, {2, 2, 2}, {-2, 2, 2}, kWall);
        SetCamera({0, -5, 3}, {0, 0, 0}, {0, 0, 1}, kPi / 3);
        Fake().lights.push_back(Lamp(kPhotoLightSun, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}));
        gditest::Canvas c(160, 120, kMarker);
        ASSERT_EQ(Draw(c), 1);
        for (const V3 p : {V3{0, -1.8f, 0}, V3{-1.8f, 1.8f, 0}, V3{1.8f, 1.8f, 0}, V3{0, 0, 0}}) {
            int x, y;
            ASSERT_TRUE(Project(p, c.width, c.height, &x, &y));
            EXPECT_EQ(c.At(x, y), kFloor) << p.x << ", " << p.y;
        }
    }
}

TEST_F(D3StandIn, FloorPassingUnderTheEyeIsClipped) {
    // The floor runs from 10 m behind the eye to 10 m ahead; the eye looks level, a little
    // turned, so that no floor corner is straight below it.
    AddQuad({-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, kFloor);
    Ambient(1);
    for (float turn : {0.0f, 0.3f, 1.2f}) {
        SetCamera({0.2f, 0.1f, 1.6f}, {0.2f + std::sin(turn), 0.1f + std::cos(turn), 1.5f},
                  {0, 0, 1}, kPi / 2);
        gditest::Canvas c(120, 90, kMarker);
        ASSERT_EQ(Draw(c), 1);
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(c.At(x, c.height - 1), kFloor) << "turn " << turn << " column " << x;
            EXPECT_EQ(c.At(x, 0), kSky) << "turn " << turn << " column " << x;
            // Down each column: sky, then floor to the bottom, nothing else.
            bool floor = false;
            for (int y = 0; y < c.height; ++y) {
                const COLORREF p = c.At(x, y);
                ASSERT_TRUE(p == kSky || p == kFloor) << x << "," << y;
                if (floor) {
                    ASSERT_EQ(p, kFloor) << "turn " << turn << " at " << x << "," << y;
                }
                floor = floor || p == kFloor;
            }
        }
    }
}

TEST_F(D3StandIn, TriangleBehindTheEyeDrawsNothing) {
    AddTriangle({-1, -2, -1}, {1, -2, -1}, {0, -2, 1}, kFloor);
    SetCamera({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2);
    Ambient(1);
    gditest::Canvas c(40, 30, kMarker);
    ASSERT_EQ(Draw(c), 1);
    EXPECT_EQ(c.Count(kSky), 40 * 30);
}

// A floor quad receding from 1 m to 9 m ahead, its texture's v running with the depth.
void RecedingFloor(int texture) {
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    AddQuad({-1, 1, 0}, {1, 1, 0}, {1, 9, 0}, {-1, 9, 0}, kFloor, texture, uv);
    SetCamera({0, 0, 1}, {0, 3, 0}, {0, 0, 1}, kPi / 2);
}

TEST_F(D3StandIn, TexturesArePerspectiveCorrect) {
    // Five rows: the middle one green, the others red; the middle of the floor in space is
    // where v is 0.5, though far from the middle of its picture.
    std::vector<uint32_t> texels(5, Bgra(kRed));
    texels[2] = Bgra(RGB(0, 255, 0));
    const uint32_t handle = Texture(Tga(1, 5, 24, texels));
    ASSERT_NE(handle, 0u);
    More().handles = {handle};
    Fake().textures = {TextureRecord("")};
    RecedingFloor(0);
    Ambient(1);
    gditest::Canvas c(100, 100, kMarker);
    ASSERT_EQ(Draw(c, kD3TexturedFaces), 1);
    int x, y;
    ASSERT_TRUE(Project({0, 5, 0}, c.width, c.height, &x, &y));
    EXPECT_EQ(c.At(x, y), RGB(0, 255, 0));
    // Near the ends of the floor the texture's outer rows show.
    int nearX, nearY, farX, farY;
    ASSERT_TRUE(Project({0, 1.2f, 0}, c.width, c.height, &nearX, &nearY));
    ASSERT_TRUE(Project({0, 8.5f, 0}, c.width, c.height, &farX, &farY));
    EXPECT_EQ(c.At(nearX, nearY), kRed);
    EXPECT_EQ(c.At(farX, farY), kRed);
}

TEST_F(D3StandIn, TextureOnlyWithTheFlagAndALiveHandle) {
    const uint32_t handle = Texture(Tga(1, 1, 24, {Bgra(kBlue)}));
    ASSERT_NE(handle, 0u);
    RecedingFloor(0);
    Ambient(1);
    int x, y;
    ASSERT_TRUE(Project({0, 3, 0}, 60, 60, &x, &y));
    struct Case {
        const char* what;
        int flags;
        std::vector<uint32_t> handles;
        int rank;
        int records;
        COLORREF expected;
    };
    const Case cases[] = {
        {"textured", kD3TexturedFaces, {handle}, 0, 1, kBlue},
        {"without the flag", 0, {handle}, 0, 1, kFloor},
        {"no handle", kD3TexturedFaces, {0}, 0, 1, kFloor},
        {"unknown handle", kD3TexturedFaces, {handle ^ 0x10000u}, 0, 1, kFloor},
        {"rank beyond the handles", kD3TexturedFaces, {handle}, 1, 2, kFloor},
        {"rank beyond the records", kD3TexturedFaces, {handle, handle}, 1, 1, kFloor},
        {"negative rank", kD3TexturedFaces, {handle}, -1, 1, kFloor},
    };
    for (const Case& k : cases) {
        More().handles = k.handles;
        Fake().textures.assign(size_t(k.records), TextureRecord(""));
        for (PHOTOTRIANGLE& t : Fake().triangles)
            t.texture = k.rank;
        gditest::Canvas c(60, 60, kMarker);
        ASSERT_EQ(Draw(c, k.flags), 1) << k.what;
        EXPECT_EQ(c.At(x, y), k.expected) << k.what;
    }
    // A released texture leaves its faces their colour.
    uint32_t released = handle;
    d3_ReleasePointer(&released, 1);
    More().handles = {handle};
    Fake().textures = {TextureRecord("")};
    for (PHOTOTRIANGLE& t : Fake().triangles)
        t.texture = 0;
    gditest::Canvas c(60, 60, kMarker);
    ASSERT_EQ(Draw(c, kD3TexturedFaces), 1);
    EXPECT_EQ(c.At(x, y), kFloor);
}

TEST_F(D3StandIn, AlphaCoversTheFaceColourAndDibTexturesDraw) {
    RecedingFloor(0);
    Ambient(1);
    Fake().textures = {TextureRecord("")};
    int x, y;
    ASSERT_TRUE(Project({0, 3, 0}, 60, 60, &x, &y));
    // Half-covering white over the floor colour; an 8-bit DIB of one blue texel.
    const uint32_t halfWhite = Texture(Tga(1, 1, 32, {Bgra(RGB(255, 255, 255), 128)}));
    const uint32_t dib = Texture(PackedDib(1, 1, 8, {0x0000FF}, std::string("\0\0\0\0", 4), 0, 1));
    ASSERT_NE(halfWhite, 0u);
    ASSERT_NE(dib, 0u);
    const float a = 128.0f / 255.0f;
    auto mix = [a](int face) { return int(float(face) * (1 - a) + 255.0f * a + 0.5f); };
    const std::pair<uint32_t, COLORREF> cases[] = {
        {halfWhite, RGB(mix(90), mix(160), mix(60))},
        {dib, kBlue},
    };
    for (const auto& [handle, expected] : cases) {
        More().handles = {handle};
        gditest::Canvas c(60, 60, kMarker);
        ASSERT_EQ(Draw(c, kD3TexturedFaces), 1);
        EXPECT_EQ(c.At(x, y), expected) << std::hex << c.At(x, y);
    }
}

TEST_F(D3StandIn, LightsKindsAndTheFirstEight) {
    // A wall facing the eye, colour white, under lights of a tenth each.
    AddQuad({-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, RGB(200, 200, 200));
    SetCamera({0, -2, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 2);
    struct Case {
        const char* what;
        std::vector<PHOTOLAMP> lamps;
        COLORREF expected;
    };
    const PHOTOLAMP sun = Lamp(kPhotoLightSun, {0, 0, 0}, {0, -1, 0}, {0.25f, 0.25f, 0.25f});
    // Far away, so that they shine square on the whole wall.
    const PHOTOLAMP point = Lamp(kPhotoLightPoint, {0, -1000, 0}, {}, {0.5f, 0, 0});
    const PHOTOLAMP spotOn = Lamp(kPhotoLightSpot, {0, -1000, 0}, {0, 1, 0}, {0, 0.5f, 0}, 0.5f);
    const PHOTOLAMP spotOff = Lamp(kPhotoLightSpot, {0, -1, 0}, {0, -1, 0}, {0, 0.5f, 0}, 0.5f);
    const PHOTOLAMP behind = Lamp(kPhotoLightSun, {0, 0, 0}, {0, 1, 0}, {1, 1, 1});
    const PHOTOLAMP bright = Lamp(kPhotoLightSun, {0, 0, 0}, {0, -1, 0}, {4, 4, 4});
    const PHOTOLAMP unknown = Lamp(7, {0, 0, 0}, {0, -1, 0}, {1, 1, 1});
    const Case cases[] = {
        {"sun", {sun}, RGB(50, 50, 50)},
        {"point straight ahead of the face", {point}, RGB(100, 0, 0)},
        {"spot towards the face", {spotOn}, RGB(0, 100, 0)},
        {"spot away from the face", {spotOff}, RGB(0, 0, 0)},
        {"a light behind the side seen", {behind}, RGB(0, 0, 0)},
        {"channels held to 255", {bright}, RGB(255, 255, 255)},
        {"unknown kind", {unknown}, RGB(0, 0, 0)},
        {"the first eight only",
         {sun, sun, sun, sun, sun, sun, sun, sun, bright},
         RGB(255, 255, 255)},
        {"the ninth is not taken",
         {behind, behind, behind, behind, behind, behind, behind, behind, sun},
         RGB(0, 0, 0)},
    };
    for (const Case& k : cases) {
        Fake().lights = k.lamps;
        gditest::Canvas c(41, 41, kMarker);
        ASSERT_EQ(Draw(c), 1) << k.what;
        EXPECT_EQ(c.At(20, 20), k.expected) << k.what;
    }
}

TEST_F(D3StandIn, OverlayLinesDrawOverThePicture) {
    BoxSeenSquare();
    More().overlayColour = kLine;
    More().overlayWidth = 3;
    More().overlay = {{{10, 10, 50, 10, 50, 40}},
                      {{-100000000, 20, 100000000, 20}}, // far beyond the picture
                      {{70, 5}},                         // a single point
                      {{}}};
    gditest::Canvas c(80, 60, kMarker);
    ASSERT_EQ(Draw(c), 1);
    // Three pixels across, centred on the line.
    for (int y : {9, 10, 11})
        EXPECT_EQ(c.At(30, y), kLine) << y;
    EXPECT_NE(c.At(30, 8), kLine);
    EXPECT_NE(c.At(30, 12), kLine);
    EXPECT_EQ(c.At(50, 25), kLine);
    EXPECT_EQ(c.At(0, 20), kLine);
    EXPECT_EQ(c.At(79, 20), kLine);
    EXPECT_EQ(c.At(70, 5), kLine);
    EXPECT_EQ(More().overlayStops, 0);

    // Widths that mean nothing draw one pixel wide.
    for (float width : {0.0f, -3.0f, std::nanf("")}) {
        More().overlayWidth = width;
        More().overlay = {{{10, 30, 60, 30}}};
        gditest::Canvas d(80, 60, kMarker);
        ASSERT_EQ(Draw(d), 1);
        EXPECT_EQ(d.At(30, 30), kLine) << width;
        EXPECT_NE(d.At(30, 29), kLine) << width;
        EXPECT_NE(d.At(30, 31), kLine) << width;
    }
}

TEST_F(D3StandIn, TableAnswersThatFailTheDrawing) {
    BoxSeenSquare();
    Fake().textures = {TextureRecord("")};
    More().handles = {0};
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"view", [] { Fake().unknownView = true; }},
        {"triangles", [] { Fake().unknownTriangles = true; }},
        {"textures", [] { Fake().unknownTextures = true; }},
        {"lights", [] { Fake().unknownLights = true; }},
        {"texture handles", [] { More().unknownHandles = true; }},
        {"overlay", [] { More().unknownOverlay = true; }},
        {"a camera without a field", [] { Fake().view.field = 0; }},
        {"a camera on its target",
         [] {
             SetCamera({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 1);
         }},
    };
    for (const Case& k : cases) {
        const FakeScene savedScene = Fake();
        const Extra savedExtra = More();
        k.spoil();
        gditest::Canvas c(20, 20, kMarker);
        EXPECT_EQ(Draw(c, kD3TexturedFaces), 0) << k.what;
        EXPECT_EQ(c.Count(kMarker), 400) << k.what << ": the section is left as it was";
        Fake() = savedScene;
        More() = savedExtra;
    }
    // A scene the table does not know.
    gditest::Canvas c(20, 20, kMarker);
    EXPECT_EQ(d3_DrawInDibSection(OtherAddress(), 0, c.bitmap), 0);
    EXPECT_EQ(Draw(c, kD3TexturedFaces), 1) << "the table as it was draws";
}

TEST_F(D3StandIn, CountsBeyondTheLimits) {
    BoxSeenSquare();
    // A run of triangles beyond the cap is refused before a triangle of it is read.
    More().hugeRun = kD3MaxTriangles + 1;
    gditest::Canvas c(20, 20, kMarker);
    EXPECT_EQ(Draw(c), 0);
    EXPECT_EQ(More().hugeRunAnswer, 0);
    More().hugeRun = 0;
    EXPECT_EQ(Draw(c), 1);
    // Counts announced beyond what is given: what is given is taken.
    Fake().lightCount = 1000;
    Fake().textureCount = 5;
    More().handleCount = 7;
    EXPECT_EQ(Draw(c, kD3TexturedFaces), 1);
    EXPECT_EQ(c.At(10, 10), kFront);
    // Picture sides.
    const std::string file = platform::EnginePath(Folder() + "/big.bmp");
    for (auto [w, h] :
         {std::pair{0, 10}, {10, 0}, {-5, 10}, {kD3MaxSide + 1, 1}, {1, kD3MaxSide + 1}})
        EXPECT_EQ(d3_DrawInFile(SceneAddress(), 0, w, h, file.c_str()), 0) << w << "x" << h;
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/big.bmp"));
}

TEST_F(D3StandIn, ReaderAndDeviceAreNeededToDraw) {
    BoxSeenSquare();
    const std::string file = platform::EnginePath(Folder() + "/x.bmp");
    HWND window =
        CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, 30, 20, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    auto drawsAnything = [&] {
        gditest::Canvas c(20, 20, kMarker);
        const int dib = Draw(c);
        const int written = d3_DrawInFile(SceneAddress(), 0, 20, 20, file.c_str());
        return dib || written || c.Count(kMarker) != 400;
    };
    EXPECT_TRUE(drawsAnything());

    // No device: nothing draws, in a window neither.
    d3_ReleaseDevice();
    EXPECT_FALSE(drawsAnything());
    std::filesystem::remove(Folder() + "/x.bmp");
    // One device at a time; a handle that is not a window makes none.
    EXPECT_EQ(d3_CreateDevice(window + 1000), 0);
    const int device = d3_CreateDevice(window);
    EXPECT_NE(device, 0);
    EXPECT_EQ(d3_CreateDevice(0), 0);
    EXPECT_TRUE(drawsAnything());

    // Tables of another layout are refused and leave the library without one.
    D3READER other = d3test::Table();
    other.version = 2;
    EXPECT_EQ(d3_SetReader(&other), 1);
    EXPECT_FALSE(drawsAnything());
    other = d3test::Table();
    other.size -= 4;
    EXPECT_EQ(d3_SetReader(&other), 1);
    other = d3test::Table();
    other.ReadOverlay = nullptr;
    EXPECT_EQ(d3_SetReader(&other), 1);
    PHOTOREADER photo = *PhotoTable();
    photo.version = kPhotoReaderVersion + 1;
    other = d3test::Table();
    other.photo = &photo;
    EXPECT_EQ(d3_SetReader(&other), 1);
    other.photo = nullptr;
    EXPECT_EQ(d3_SetReader(&other), 1);
    EXPECT_FALSE(drawsAnything());
    EXPECT_EQ(d3_SetReader(&table_), 0);
    EXPECT_TRUE(drawsAnything());
    // Null forgets the table.
    EXPECT_EQ(d3_SetReader(nullptr), 0);
    EXPECT_FALSE(drawsAnything());
    DestroyWindow(window);
}

// ---- Outputs ------------------------------------------------------------------------------

// A binary PPM (P6, maxval 255): its size and the pixel at (x, y) from the top.
struct Ppm {
    int width = 0, height = 0;
    std::string pixels;
    bool Parse(const std::string& b) {
        std::istringstream in(b);
        std::string magic;
        int maxval = 0;
        if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255)
            return false;
        in.get();
        pixels = b.substr(size_t(in.tellg()));
        return pixels.size() == size_t(width) * size_t(height) * 3;
    }
    COLORREF At(int x, int y) const {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return RGB(uint8_t(pixels[at]), uint8_t(pixels[at + 1]), uint8_t(pixels[at + 2]));
    }
};

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

TEST_F(D3StandIn, FilesOfEachKindByTheirExtension) {
    BoxSeenSquare();
    struct Case {
        const char* name;
        const char* decoder;
        int tolerance; // JPEG loses a little
        const char* signature;
    };
    const Case cases[] = {
        {"pic.bmp", "bmptopnm", 0, "BM"},       {"upper.BMP", "bmptopnm", 0, "BM"},
        {"other.png", "bmptopnm", 0, "BM"}, // another extension: BMP
        {"plain", "bmptopnm", 0, "BM"},         {"pic.tga", "tgatoppm", 0, nullptr},
        {"mixed.TgA", "tgatoppm", 0, nullptr},  {"pic.jpg", "jpegtopnm", 6, "\xFF\xD8"},
        {"b.JPEG", "jpegtopnm", 6, "\xFF\xD8"},
    };
    for (const Case& k : cases) {
        const std::string host = Folder() + "/" + k.name;
        ASSERT_EQ(d3_DrawInFile(SceneAddress(), 0, 97, 61, platform::EnginePath(host).c_str()), 1)
            << k.name;
        const std::string bytes = testsupport::ReadHostFile(host);
        if (k.signature) {
            EXPECT_EQ(bytes.compare(0, 2, k.signature), 0) << k.name;
        }
        Ppm ppm;
        ASSERT_TRUE(ppm.Parse(testsupport::DecodeWith(k.decoder, host, Folder() + "/out.ppm")))
            << k.name;
        EXPECT_EQ(ppm.width, 97) << k.name;
        EXPECT_EQ(ppm.height, 61) << k.name;
        EXPECT_TRUE(Near(ppm.At(48, 30), kFront, k.tolerance)) << k.name;
        EXPECT_TRUE(Near(ppm.At(0, 0), kSky, k.tolerance)) << k.name;
        EXPECT_TRUE(Near(ppm.At(96, 60), kSky, k.tolerance)) << k.name;
    }
    // A file that cannot be made.
    const std::string missing = platform::EnginePath(Folder() + "/no/such/folder/p.bmp");
    EXPECT_EQ(d3_DrawInFile(SceneAddress(), 0, 10, 10, missing.c_str()), 0);
    EXPECT_EQ(d3_DrawInFile(SceneAddress(), 0, 10, 10, nullptr), 0);
    EXPECT_EQ(d3_DrawInFile(SceneAddress(), 0, 10, 10, ""), 0);
}

// A DIB section of the given depth and height's sign.
struct Section {
    HBITMAP bitmap = 0;
    uint8_t* bits = nullptr;
    int width, height, depth;
    bool topDown;
    Section(int w, int h, int bpp, bool top) : width(w), height(h), depth(bpp), topDown(top) {
        std::vector<uint8_t> room(sizeof(BITMAPINFO) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(room.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi->bmiHeader.biWidth = w;
        bi->bmiHeader.biHeight = top ? -h : h;
        bi->bmiHeader.biPlanes = 1;
        bi->bmiHeader.biBitCount = WORD(bpp);
        void* p = nullptr;
        bitmap = CreateDIBSection(0, bi, DIB_RGB_COLORS, &p, 0, 0);
        bits = static_cast<uint8_t*>(p);
    }
    ~Section() { DeleteObject(bitmap); }
    COLORREF At(int x, int y) const {
        const size_t stride = DibStride(width, WORD(depth));
        const size_t row = topDown ? size_t(y) : size_t(height - 1 - y);
        const uint8_t* p = bits + row * stride + size_t(x) * size_t(depth / 8);
        return RGB(p[2], p[1], p[0]);
    }
};

TEST_F(D3StandIn, DibSectionsOfTwentyFourAndThirtyTwoBits) {
    BoxSeenSquare();
    for (int depth : {24, 32})
        for (bool top : {false, true}) {
            Section s(81, 41, depth, top);
            ASSERT_NE(s.bitmap, 0u);
            ASSERT_EQ(d3_DrawInDibSection(SceneAddress(), 0, s.bitmap), 1) << depth << top;
            EXPECT_EQ(s.At(40, 20), kFront) << depth << top;
            EXPECT_EQ(s.At(0, 0), kSky) << depth << top;
            EXPECT_EQ(s.At(80, 40), kSky) << depth << top;
            // The box is square on: as many rows above its middle as below.
            int topRow = -1, bottomRow = -1;
            for (int y = 0; y < 41; ++y)
                if (s.At(40, y) == kFront) {
                    if (topRow < 0) topRow = y;
                    bottomRow = y;
                }
            EXPECT_EQ(topRow, 40 - bottomRow) << depth << top;
        }
    Section eight(10, 10, 8, false);
    EXPECT_EQ(d3_DrawInDibSection(SceneAddress(), 0, eight.bitmap), 0);
    HBITMAP compatible = CreateCompatibleBitmap(0, 10, 10);
    EXPECT_EQ(d3_DrawInDibSection(SceneAddress(), 0, compatible), 0);
    DeleteObject(compatible);
    EXPECT_EQ(d3_DrawInDibSection(SceneAddress(), 0, 0), 0);
    EXPECT_EQ(d3_DrawInDibSection(SceneAddress(), 0, 0x7777), 0);
}

class D3Window : public D3StandIn {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        platform::GdiReset();
        platform::InstallWindowDcProvider();
        D3StandIn::SetUp();
    }
    void TearDown() override {
        D3StandIn::TearDown();
        platform::ui::Reset();
        platform::GdiReset();
    }
    static COLORREF Screen(int x, int y) {
        HDC s = GetDC(0);
        const COLORREF c = GetPixel(s, x, y);
        ReleaseDC(0, s);
        return c;
    }
};

TEST_F(D3Window, DrawsAtTheClientSizeOnTheWindow) {
    BoxSeenSquare();
    HWND w = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 170, 130,
                             0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT rc{};
    GetClientRect(w, &rc);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    d3_DrawInWindow(SceneAddress(), 0, w);
    // Corners of the client area background, its middle the box's front; beyond it the
    // screen is untouched.
    EXPECT_EQ(Screen(o.x, o.y), kSky);
    EXPECT_EQ(Screen(o.x + rc.right - 1, o.y + rc.bottom - 1), kSky);
    EXPECT_EQ(Screen(o.x + rc.right / 2, o.y + rc.bottom / 2), kFront);
    EXPECT_NE(Screen(o.x + rc.right, o.y + rc.bottom / 2), kSky);
    EXPECT_NE(Screen(o.x + rc.right / 2, o.y + rc.bottom), kSky);
    DestroyWindow(w);

    // A window of zero size is left alone, and so is a handle that names no window.
    HWND empty =
        CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 400, 300, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(empty, 0u);
    const COLORREF before = Screen(400, 300);
    d3_DrawInWindow(SceneAddress(), 0, empty);
    EXPECT_EQ(Screen(400, 300), before);
    DestroyWindow(empty);
    d3_DrawInWindow(SceneAddress(), 0, empty);
    d3_DrawInWindow(SceneAddress(), 0, 0);
}

} // namespace
