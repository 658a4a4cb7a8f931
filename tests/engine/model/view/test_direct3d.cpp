// The interactive 3D renderer bridge: without the library, the speed keys, the light choice
// and the shadow volumes. The library's drawing, textures and input are in
// test_direct3d_library.cpp.
#include "tests/engine/model/view/direct3d_fixture.h"

#include "engine/base/msg.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/store_releases.h"
#include "engine/model/view/direct3d_navigation.h"
#include "engine/model/view/direct3d_prepare.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_export.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- without the library ------------------------------------------------------------------

TEST_F(Direct3DBridge, WithoutTheLibraryNothingDrawsAndAModeSevenExportFailsWith2003) {
    UseEmptyFolder();
    s->renderFlags = 0x4;
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 0);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 40, 30, 1), HBITMAP(0));
    EXPECT_EQ(DIRECT3D_DrawSceneInFile(s, 40, 30, 1, Path("a.bmp").c_str()), 0);
    EXPECT_EQ(DIRECT3D_DrawSceneInWindow(s, HWND(0), HWND(0), 1), 0);
    EXPECT_EQ(uint32_t(s->renderFlags), 0x4u);
    const uint8_t image[4] = {1, 2, 3, 4};
    EXPECT_EQ(DIRECT3D_CreateTextureFromMemory(image, 4), 0u);
    EXPECT_EQ(DIRECT3D_CreateTextureFromFile(3), 0u);
    uint8_t state[kD3InputSize];
    EXPECT_EQ(DIRECT3D_GetInputState(state), 0);
    // A handle the store still holds is forgotten; nothing else happens.
    uint32_t texture = 77;
    DIRECT3D_ReleasePointer(&texture, 1);
    EXPECT_EQ(texture, 0u);
    DIRECT3D_ReleasePointer(nullptr, 1);
    DIRECT3D_ReleaseDevice();

    orvex::SetDrawMode(s, 7);
    EXPECT_EQ(orvex::ExportDrawingEx(s, Path("seven.jpg").c_str(), nullptr, 0, 7, 0, 64, 48,
                                     0xFFFFFF, 0, -1, 1, 0, 0, 0, 0, 0.0),
              ERR_MEMORY);
    EXPECT_EQ(ERR_MEMORY, 2003);
    EXPECT_FALSE(FileExists(Path("seven.jpg")));
}

TEST_F(Direct3DBridge, TheLibraryIsLookedForOnceUntilTheExitRoutine) {
    UseEmptyFolder();
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 0);
    // The fake library is there now, but the search is not made again...
    orvex::SetEngineModuleFolder(ORVEX_FAKED3_DIR);
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 0);
    // ...until the exit routine forgot the first one.
    DIRECT3D_Unload();
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 1);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 1);
    DIRECT3D_Unload();
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
}

TEST_F(Direct3DBridge, ALibraryWithoutTheDeviceEntryPointMakesNoDevice) {
    // Any shared library that is not a renderer: the photo renderer's fake, under the name.
    const std::string folder = testsupport::MakeTestFolder("d3other");
    CopyFileAs(std::string(ORVEX_FAKEOK_DIR) + "libok.so", folder + "/libd3.so");
    orvex::SetEngineModuleFolder(folder.c_str());
    EXPECT_EQ(DIRECT3D_CreateDevice(HWND(0)), 0);
    EXPECT_EQ(DIRECT3D_IsDeviceCreated(), 0);
    EXPECT_EQ(DIRECT3D_GetSceneDibSection(s, 10, 10, 0), HBITMAP(0));
}

// ---- the speed keys -----------------------------------------------------------------------

TEST_F(Direct3DBridge, TheSpeedKeysChangeTheMoveAndTurnSpeeds) {
    const float move = 1.4f, turn = 0.3926987648010254f;
    EXPECT_FLOAT_EQ(DIRECT3D_MoveSpeed(), move);
    EXPECT_FLOAT_EQ(DIRECT3D_TurnSpeed(), turn);

    // The numeric-pad plus twice: four times the move speed.
    EXPECT_EQ(orvex::Direct3D_KeyPressed(s, 107), 0);
    EXPECT_EQ(orvex::Direct3D_KeyPressed(s, 107), 0);
    EXPECT_FLOAT_EQ(DIRECT3D_MoveSpeed(), 5.6f);
    EXPECT_FLOAT_EQ(DIRECT3D_TurnSpeed(), turn * 2.25f);

    const struct {
        uint16_t key;
        bool shift;
        float moveFactor, turnFactor;
        int answer;
    } cases[] = {
        {107, false, 2.0f, 1.5f, 0},          {107, true, 2.0f, 1.5f, 1},
        {187, false, 1.0f, 1.0f, 0},          {187, true, 2.0f, 1.5f, 1},
        {109, false, 0.5f, 2.0f / 3.0f, 0},   {54, false, 0.5f, 2.0f / 3.0f, 0},
        {54, true, 0.5f, 2.0f / 3.0f, 1},     {65, false, 1.0f, 1.0f, 0},
        {65, true, 1.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        DIRECT3D_ResetNavigation();
        platform::ui::SetKeyDown(VK_SHIFT, c.shift);
        EXPECT_EQ(orvex::Direct3D_KeyPressed(s, c.key), c.answer) << c.key << " " << c.shift;
        EXPECT_FLOAT_EQ(DIRECT3D_MoveSpeed(), move * c.moveFactor) << c.key << " " << c.shift;
        EXPECT_FLOAT_EQ(DIRECT3D_TurnSpeed(), turn * c.turnFactor) << c.key << " " << c.shift;
    }
    platform::ui::SetKeyDown(VK_SHIFT, false);
}

// ---- the light choice ---------------------------------------------------------------------

PHOTOLIGHT Light(uint8_t kind, float x, float y, float z, float intensity = 1.0f,
                 float colour = 1.0f) {
    PHOTOLIGHT l;
    std::memset(&l, 0, sizeof l);
    l.kind = kind;
    l.position[0] = x;
    l.position[1] = y;
    l.position[2] = z;
    l.intensity = intensity;
    l.colour[0] = l.colour[1] = l.colour[2] = colour;
    return l;
}

TEST(Direct3DLights, TheWeightFollowsColourIntensityDistanceAndDirection) {
    const float eye[3] = {0, 0, 0};
    const double field = M_PI / 3; // half field 30 degrees
    const double q = 0.15;         // (1 + 1 + 1) x (3 - 1) / (10 + 10) / 2 for intensity 1
    const struct {
        const char* what;
        PHOTOLIGHT light;
        double weight;
    } cases[] = {
        {"point straight ahead: doubled", Light(1, 10, 0, 0), 4 * q * 2},
        {"spot straight ahead", Light(2, 10, 0, 0), q * 2},
        {"point straight behind", Light(1, -10, 0, 0), 0.0},
        {"spot at a right angle", Light(2, 0, 10, 0), q * 0.5},
        {"spot at minus a right angle", Light(2, 0, -10, 0), q * 0.5},
        {"spot just outside the half field", Light(2, 10 * std::cos(0.6), 10 * std::sin(0.6), 0),
         q * (1 - 0.6 / M_PI)},
        {"spot just inside the half field", Light(2, 10 * std::cos(0.5), 10 * std::sin(0.5), 0),
         q * 2 * (1 - 0.5 / M_PI)},
        {"straight above: by its distance", Light(2, 0, 0, 30), 3.0 * 2 / 40 / 2 * 2},
        {"intensity 2: a third", Light(2, 10, 0, 0, 2.0f), 3.0 * 1 / 20 / 3 * 2},
        {"intensity 0.4: no factor", Light(2, 10, 0, 0, 0.4f), 3.0 * 2.6 / 20 * 2},
        {"darker colour", Light(2, 10, 0, 0, 1.0f, 0.5f), q / 2 * 2},
        {"sun", Light(0, 10, 0, 0), DBL_MAX},
        {"light of kind 3", Light(3, 10, 0, 0), DBL_MAX},
    };
    for (const auto& c : cases) {
        const double w = DIRECT3D_LightWeight(c.light, eye, 0.0, field);
        if (c.weight == DBL_MAX)
            EXPECT_EQ(w, DBL_MAX) << c.what;
        else
            EXPECT_NEAR(w, c.weight, 1e-6) << c.what;
    }
    // The view's direction counts, not the axes: looking along +y, a light ahead on +y.
    EXPECT_NEAR(DIRECT3D_LightWeight(Light(1, 0, 10, 0), eye, M_PI / 2, field), 8 * q, 1e-6);
    EXPECT_NEAR(DIRECT3D_LightWeight(Light(1, 0, -10, 0), eye, M_PI / 2, field), 0.0, 1e-9);
}

class Direct3DLightChoice : public Direct3DBridge {
  protected:
    void SetUp() override {
        Direct3DBridge::SetUp();
        if (HasFatalFailure()) return;
        // The photo camera at the origin looking along +x, a 60-degree field.
        OBSERVER& o = s->store3D.perspective;
        const float photo[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(o.photo, photo, sizeof photo);
        o.field = M_PI / 3;
        s->store3D.lights.Clear();
    }
    void TearDown() override {
        s->store3D.lights.Clear();
        Direct3DBridge::TearDown();
    }
    void Add(const PHOTOLIGHT& l) { ASSERT_TRUE(s->store3D.lights.AddItem(&l)); }
    // The x position of each light left (the tests tell the lights apart by it).
    std::vector<float> Left() {
        std::vector<float> out;
        for (int i = 0; i < s->store3D.lights.count; ++i) {
            PHOTOLIGHT l;
            std::memcpy(&l, s->store3D.lights.UseItem(i), sizeof l);
            out.push_back(l.position[0]);
        }
        return out;
    }
};

TEST_F(Direct3DLightChoice, OfTenLightsNinePositionedTheTwoWeakestPositionedGo) {
    Add(Light(0, 100, 0, 0)); // a sun, not positioned: it stays
    // Nine positioned lights ahead at growing distances: the two farthest weigh least. They
    // are put first in the list, so that their place in it does not decide.
    Add(Light(1, 90, 0, 0));
    Add(Light(1, 80, 0, 0));
    for (int x = 10; x <= 70; x += 10)
        Add(Light(1, float(x), 0, 0));
    ASSERT_EQ(+s->store3D.lights.count, 10);
    EXPECT_EQ(DIRECT3D_ChooseLights(&s->store3D), 8);
    EXPECT_EQ(Left(), (std::vector<float>{100, 10, 20, 30, 40, 50, 60, 70}));
}

TEST_F(Direct3DLightChoice, EqualWeightsLoseTheFirstInTheList) {
    // Three lights straight behind the camera weigh 0: the first two go.
    Add(Light(1, -1, 0, 0));
    Add(Light(1, -2, 0, 0));
    for (int x = 1; x <= 7; ++x)
        Add(Light(2, float(x), 0, 0));
    Add(Light(1, -3, 0, 0));
    EXPECT_EQ(DIRECT3D_ChooseLights(&s->store3D), 8);
    EXPECT_EQ(Left(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, -3}));
}

TEST_F(Direct3DLightChoice, WithNonePositionedTheFirstEightStay) {
    for (int x = 1; x <= 11; ++x)
        Add(Light(x % 2 ? 0 : 3, float(x), 0, 0));
    EXPECT_EQ(DIRECT3D_ChooseLights(&s->store3D), 8);
    EXPECT_EQ(Left(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Once the positioned ones are gone, the first eight of the others stay too.
    s->store3D.lights.Clear();
    Add(Light(1, -5, 0, 0));
    for (int x = 1; x <= 9; ++x)
        Add(Light(0, float(x), 0, 0));
    EXPECT_EQ(DIRECT3D_ChooseLights(&s->store3D), 8);
    EXPECT_EQ(Left(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Direct3DLightChoice, EightLightsOrFewerAreLeftAlone) {
    for (int x = 1; x <= 8; ++x)
        Add(Light(1, -float(x), 0, 0));
    EXPECT_EQ(DIRECT3D_ChooseLights(&s->store3D), 8);
    EXPECT_EQ(Left(), (std::vector<float>{-1, -2, -3, -4, -5, -6, -7, -8}));
    EXPECT_EQ(DIRECT3D_ChooseLights(nullptr), 0);
}

TEST_F(Direct3DLightChoice, ThePreparationKeepsTheEightLightsOfTheScene) {
    // Nine point lights of the store ahead of the camera, 1 m to 9 m away, after the two sun
    // records of the scene's lighting: the three farthest go.
    LookAlongMinusY(POINT3D{0, 10000, 1000, 0});
    s->renderFlags = 0;
    ASSERT_EQ(Store().NewEntry3D(), 1);
    for (int k = 1; k <= 9; ++k) {
        ENTRY3DPART part = scene2d_detail::NewPart3D(kPartLight);
        ASSERT_EQ(Store().AddEntry3DPart(&part, 0), 1);
        DRAWPRIM d;
        d.Init(primkind::kPointLight);
        d.SetPenAndBrush(0, 0, 0, RGB(255, 255, 255));
        d.intensity = 100;
        const int16_t values[7] = {100, 0, 0, 0, 0, 0, 0};
        POINT3D points[2] = {POINT3D{0, 10000 - 1000 * k, 1000, 0}, POINT3D{}};
        std::memcpy(&points[1], values, sizeof points[1]);
        ASSERT_EQ(Store().AddLastEntryPrimitive3D(&d, points, 2), 1);
    }
    orvex::PrepareDirect3D(s, HWND(0), HWND(0));
    ASSERT_EQ(+Store().lights.count, 8);
    std::vector<int> kinds;
    std::vector<float> ahead;
    for (int i = 0; i < 8; ++i) {
        PHOTOLIGHT l;
        std::memcpy(&l, Store().lights.UseItem(i), sizeof l);
        kinds.push_back(l.kind);
        if (l.kind == 1) ahead.push_back(10.0f - l.position[1]);
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ahead, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// ---- shadow volumes -----------------------------------------------------------------------

TEST_F(Direct3DShadows, OneLitSquareFaceGivesTwentyFourVerticesAndTheCountAloneTheSame) {
    // A 1 m square facing up, lit from above.
    const int entry = AddSquare(Square(), POINT3DD{0, 0, 1});
    const POINT3DF down{0, 0, -1};
    int count = -1;
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, nullptr, &count), 1);
    EXPECT_EQ(count, 24);
    std::vector<float> out(size_t(count) * 3, -99.0f);
    int again = -1;
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, out.data(), &again), 1);
    EXPECT_EQ(again, 24);
    // The first edge, from the first corner to the second: A, B, A - 10L, then B, B - 10L,
    // A - 10L (metres).
    const std::vector<float> first(out.begin(), out.begin() + 18);
    EXPECT_EQ(first, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 10, 1, 0, 0, 1, 0, 10, 0, 0, 10}));
    // The last edge closes the ring, back to the first corner.
    const std::vector<float> last(out.end() - 18, out.end());
    EXPECT_EQ(last, (std::vector<float>{0, 1, 0, 0, 0, 0, 0, 1, 10, 0, 0, 0, 0, 0, 10, 0, 1, 10}));
    // Only that entry, by its rank; a second face doubles the whole.
    AddSquare(Square(), POINT3DD{0, 0, 1});
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), entry, &down, nullptr, &count), 1);
    EXPECT_EQ(count, 24);
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, nullptr, &count), 1);
    EXPECT_EQ(count, 48);
}

TEST_F(Direct3DShadows, OnlyFacesThatCastAShadowCount) {
    const POINT3DF down{0, 0, -1};
    const struct {
        const char* what;
        POINT3DD normal;
        int32_t flags;
        float fill;
        bool texture;
        int count;
    } cases[] = {
        {"facing the light", {0, 0, 1}, 0, 1.0f, true, 24},
        {"facing away", {0, 0, -1}, 0, 1.0f, true, 0},
        {"edge-on to the light", {1, 0, 0}, 0, 1.0f, true, 0},
        {"facing away but two-sided", {0, 0, -1}, kPartTwoSided, 1.0f, true, 24},
        {"casting no shadow", {0, 0, 1}, kPartNoShadowCast, 1.0f, true, 0},
        {"nearly transparent", {0, 0, 1}, 0, 0.09f, true, 0},
        {"just opaque enough", {0, 0, 1}, 0, 0.1f, true, 24},
        {"without a photo texture", {0, 0, 1}, 0, 1.0f, false, 0},
    };
    for (const auto& c : cases) {
        const int entry = AddSquare(Square(), c.normal, c.flags, c.fill, c.texture);
        int count = -1;
        EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), entry, &down, nullptr, &count), 1)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

TEST_F(Direct3DShadows, ARingClosedOnItsFirstPointLosesItAndHolesRunBackwards) {
    std::vector<POINT3D> closed = Square();
    closed.push_back(closed[0]);
    const int entry = AddSquare(closed, POINT3DD{0, 0, 1});
    int count = -1;
    const POINT3DF down{0, 0, -1};
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), entry, &down, nullptr, &count), 1);
    EXPECT_EQ(count, 24);

    // A square with a square hole: eight edges, the hole's from each next point back.
    const int holed = AddSquare(Square(), POINT3DD{0, 0, 1});
    const std::vector<POINT3D> hole{POINT3D{250, 250, 0, 0}, POINT3D{250, 750, 0, 0},
                                    POINT3D{750, 750, 0, 0}, POINT3D{750, 250, 0, 0}};
    const DRAWPRIM d = Face(primkind::kHole);
    ASSERT_EQ(Store().AddLastEntryPrimitive3D(&d, hole.data(), int(hole.size())), 1);
    const int part = PartOf(holed);
    ScopedList rings(8, int(sizeof(INDEX)));
    ScopedList points(64, int(sizeof(POINT3DF)));
    ASSERT_EQ(Store().GetPartRingsInMetres(part, &rings.l, &points.l), 2);
    const auto* ring = static_cast<const INDEX*>(rings.l.UseItems());
    const auto* p = static_cast<const POINT3DF*>(points.l.UseItems());
    ASSERT_EQ(SCENE3D_BuildShadowVolumes(&Store(), holed, &down, nullptr, &count), 1);
    ASSERT_EQ(count, 48);
    std::vector<float> out(size_t(count) * 3);
    ASSERT_EQ(SCENE3D_BuildShadowVolumes(&Store(), holed, &down, out.data(), &count), 1);
    // The outline's first edge runs from its first point to its second; the hole's first
    // edge from its second point back to its first.
    const POINT3DF o0 = p[ring[0].first], o1 = p[ring[0].first + 1];
    EXPECT_EQ(std::vector<float>(out.data(), out.data() + 6),
              (std::vector<float>{o0.x, o0.y, o0.z, o1.x, o1.y, o1.z}));
    const POINT3DF h0 = p[ring[1].first], h1 = p[ring[1].first + 1];
    const float* first = out.data() + 4 * 18;
    EXPECT_EQ(std::vector<float>(first, first + 6),
              (std::vector<float>{h1.x, h1.y, h1.z, h0.x, h0.y, h0.z}));
}

TEST_F(Direct3DShadows, StoresAndRanksFromOutsideAreChecked) {
    AddSquare(Square(), POINT3DD{0, 0, 1});
    const POINT3DF down{0, 0, -1};
    int count = -1;
    // The plan store, a store of no scene, an address inside a scene.
    SCENE2D loose;
    std::memset(static_cast<void*>(&loose), 0, sizeof loose);
    SCENE2D* stores[] = {&s->store2D, &loose, nullptr,
                         reinterpret_cast<SCENE2D*>(reinterpret_cast<char*>(s) + 8)};
    for (SCENE2D* store : stores) {
        count = -1;
        EXPECT_EQ(SCENE3D_BuildShadowVolumes(store, -1, &down, nullptr, &count), 0);
        EXPECT_EQ(count, 0);
    }
    const int entries = Store().GetEntry3DNb();
    for (int rank : {-2, entries, entries + 10}) {
        count = -1;
        EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), rank, &down, nullptr, &count), 0) << rank;
        EXPECT_EQ(count, 0) << rank;
    }
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, nullptr, nullptr, &count), 0);
    EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, nullptr, nullptr), 0);
}

TEST_F(Direct3DShadows, HiddenObjectsCastNoShadowUnlessAskedForByRank) {
    const int rank = Article("MB1P060", 400, 100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    orvex::SetDrawMode(s, 7);
    ASSERT_EQ(orvex::BuildForPhoto(s, HWND(0), nullptr), 1);
    const POINT3DF down{0, 0, -1};
    int all = -1, one = -1;
    ASSERT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, nullptr, &all), 1);
    ASSERT_GT(all, 0);
    EXPECT_EQ(all % 6, 0);
    for (const uint32_t hidden : {0x8u, 0x2000u}) {
        s->UseObject(rank)->state |= hidden;
        EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), -1, &down, nullptr, &one), 1);
        EXPECT_EQ(one, 0) << hidden;
        EXPECT_EQ(SCENE3D_BuildShadowVolumes(&Store(), rank, &down, nullptr, &one), 1);
        EXPECT_EQ(one, all) << hidden;
        s->UseObject(rank)->state &= ~hidden;
    }
}

} // namespace
