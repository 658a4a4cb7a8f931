// The scene file and image exports seen from inside the engine: the objects a scripted
// placing leaves in the session's scene, the catalogues the scripted exports load and give up,
// where an outside host's image generation puts its article, and what every export answers
// for a session without a scene.
#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "engine/draw/light.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/paths.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <strings.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = "BAS1P !MB1P060(X=0, L=600) !FOUR(X=600, L=600)";

class SceneExportsInside : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok());
        ini_ = INIFILE_Get() ? INIFILE_Get() : "";
        orvex::SetEngineModuleFolder(platform::EnginePath(copy_.Folder()).c_str());
        id_ = A10001("SPACE.INI");
        ASSERT_NE(id_, 0);
        s_ = SDK_FindSession(id_);
        ASSERT_NE(s_, nullptr);
        ASSERT_NE(s_->scene, nullptr);
        ASSERT_EQ(SF1016(id_, 0, 4000, 3000, 2500), 1);
    }
    void TearDown() override {
        if (id_) A10003(id_);
        SDK_DefaultSession()->LoadCatalog("", "", 0);
        // The demo's tables, suppliers and folders installed for the session are let go: a
        // session of an INI file that does not exist installs the empty ones again.
        fs::create_directories(copy_.Path("empty"));
        orvex::SetEngineModuleFolder(platform::EnginePath(copy_.Path("empty")).c_str());
        A10003(A10001(""));
        orvex::SetEngineModuleFolder(nullptr);
        INIFILE_Set(ini_.c_str());
    }
    int Count(const char* reference) const {
        int n = 0;
        for (int r = 0; r < s_->scene->GetObjectNb(); ++r) {
            const OBJECT* o = s_->scene->UseObject(r);
            if (o && !(o->state & kObjComponent) && strcasecmp(o->reference, reference) == 0) ++n;
        }
        return n;
    }
    const OBJECT* Find(const char* reference) const {
        for (int r = 0; r < s_->scene->GetObjectNb(); ++r) {
            const OBJECT* o = s_->scene->UseObject(r);
            if (o && strcasecmp(o->reference, reference) == 0) return o;
        }
        return nullptr;
    }
    int PlaceScripted(int x) {
        return SF1014(id_, "DEMO.CAT", kScript, 0, 1200, 600, 900, x, 0, 0, 0, 0.0, 0, 0, "", 320,
                      240, "", 0, -1, 1, 0);
    }
    std::string Eng(const std::string& name) const {
        return platform::EnginePath(copy_.Path(name));
    }

    testsupport::DemoCopy copy_;
    std::string ini_;
    int32_t id_ = 0;
    IDATA* s_ = nullptr;
};

TEST_F(SceneExportsInside, AScriptedPlacingReplacesOnlyItsOwnEarlierArticle) {
    ASSERT_EQ(PlaceScripted(-1500), 1);
    ASSERT_EQ(Count("ref_tmp"), 1);
    const int withOne = s_->scene->GetObjectNb();
    // An article the user placed after it.
    ASSERT_GE(SCN_PlaceReference(s_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 1000, 0, 0, 0, 0.0, 0),
              0);
    const int withUsers = s_->scene->GetObjectNb();
    ASSERT_GT(withUsers, withOne);
    ASSERT_EQ(PlaceScripted(0), 1);
    EXPECT_EQ(Count("ref_tmp"), 1);
    EXPECT_EQ(Count("MB1P060"), 1) << "the user's article stays";
    EXPECT_EQ(s_->scene->GetObjectNb(), withUsers) << "the old article went with its constituents";
    const OBJECT* placed = Find("ref_tmp");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(+placed->pos.x, 0);
    // The temporary block went again, and the default session keeps no catalogue.
    EXPECT_EQ(SDK_DefaultSession()->catalogFile[0], 0);
}

TEST_F(SceneExportsInside, ThePreviewOfAScriptLoadsTheCatalogueForItselfOnly) {
    ASSERT_EQ(s_->catalogFile[0], 0);
    const std::string image = Eng("scripted.jpg");
    ASSERT_EQ(SF1013(id_, "DEMO.CAT", kScript, 0, 1200, 600, 900, 0, 4, image.c_str(), 200, 150, "",
                     0, -1, 1),
              1);
    EXPECT_TRUE(fs::exists(copy_.Path("scripted.jpg")));
    EXPECT_EQ(s_->catalogFile[0], 0) << "the session's catalogue is empty again";
    EXPECT_EQ(SESSIONCATALOG::HasName("DEMO.CAT"), 0);

    // A catalogue the session holds is used as it is and keeps no temporary block.
    ASSERT_EQ(SF1002(id_, "DEMO.CAT", ""), 1);
    const int blocks = s_->catalog->UseList(kCatListBlocks)->count;
    const int elements = s_->catalog->UseVList(kCatListElements)->items.count;
    ASSERT_EQ(SF1013(id_, "DEMO.CAT", kScript, 0, 1200, 600, 900, 0, 4, image.c_str(), 200, 150, "",
                     0, -1, 1),
              1);
    EXPECT_STREQ(s_->catalogFile, "DEMO.CAT");
    EXPECT_EQ(s_->catalog->UseList(kCatListBlocks)->count, blocks);
    EXPECT_EQ(s_->catalog->UseVList(kCatListElements)->items.count, elements);
    EXPECT_EQ(SESSIONCATALOG::HasName("DEMO.CAT"), 1);
    EXPECT_EQ(SF1013(id_, "MISSING.CAT", kScript, 0, 1200, 600, 900, 0, 4, image.c_str(), 200, 150,
                     "", 0, -1, 1),
              0);
}

TEST_F(SceneExportsInside, AnOutsideHostsImagePutsItsArticleAboutTheOrigin) {
    std::ofstream(copy_.Path("kitchen.txt")) << kScript;
    ASSERT_EQ(SF1001(id_, Eng("room.scn").c_str()), 1);
    ASSERT_EQ(APP_GenerateImage(id_, Eng("room.scn").c_str(), nullptr, 0, 0, 0, "DEMO.CAT",
                                Eng("kitchen.txt").c_str(), 0, 1200, 600, 900),
              1);
    const OBJECT* placed = Find("ref_tmp");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(+placed->pos.x, -600);
    EXPECT_EQ(+placed->pos.y, -300);
    EXPECT_EQ(+placed->size.x, 1200);
    EXPECT_TRUE(fs::exists(copy_.Path("room.jpg")));
    // Sizes of 0 are the room's.
    ASSERT_EQ(APP_GenerateImage(id_, Eng("room.scn").c_str(), Eng("whole.jpg").c_str(), 0, 0, 3,
                                "DEMO.CAT", Eng("kitchen.txt").c_str(), 0, 0, 0, 0),
              1);
    placed = Find("ref_tmp");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(+placed->pos.x, -2000);
    EXPECT_EQ(+placed->pos.y, -1500);
    EXPECT_EQ(SV0001(id_), 3);
}

// The temporary blocks a catalogue holds.
int TemporaryBlocks(const CATALOG* c) {
    const VLIST* blocks = c ? const_cast<CATALOG*>(c)->UseVList(kCatListBlocks) : nullptr;
    int n = 0;
    for (int b = 0; blocks && b < blocks->items.count; ++b) {
        BLOCK block;
        std::memcpy(static_cast<void*>(&block), blocks->items.UseItem(b), sizeof block);
        char code[11] = {};
        block.GetCode(code);
        if (std::strcmp(code, "bloc_tmp") == 0) ++n;
    }
    return n;
}

TEST_F(SceneExportsInside, AScriptedArticleAfterAnImageIsMadeOfItsOwnScriptAndSizes) {
    std::ofstream(copy_.Path("kitchen.txt")) << kScript;
    ASSERT_EQ(SF1001(id_, Eng("room.scn").c_str()), 1);
    // An image generation keeps its temporary block; a second one replaces it.
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(APP_GenerateImage(id_, Eng("room.scn").c_str(), nullptr, 0, 0, 0, "DEMO.CAT",
                                    Eng("kitchen.txt").c_str(), 0, 1200, 600, 900),
                  1);
    ASSERT_NE(s_->catalog, nullptr);
    EXPECT_EQ(TemporaryBlocks(s_->catalog), 1);
    // A scripted placing of other sizes finds its own article, not the one left behind.
    ASSERT_EQ(SF1014(id_, "DEMO.CAT", kScript, 0, 800, 500, 700, 0, 0, 0, 0, 0.0, 0, 0, "", 320,
                     240, "", 0, -1, 1, 0),
              1);
    const OBJECT* placed = Find("ref_tmp");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(+placed->size.x, 800);
    EXPECT_EQ(+placed->size.y, 500);
    EXPECT_EQ(TemporaryBlocks(s_->catalog), 0);
}

TEST_F(SceneExportsInside, ASessionWithoutASceneAnswersItsFailureValues) {
    s_->FreeScene();
    char text[32768] = "keep", other[32768] = "keep";
    const char* file = "x.jpg";
    EXPECT_EQ(SI0000(id_), 0);
    EXPECT_EQ(SF1016(id_, 0, -1, -1, -1), 0);
    EXPECT_EQ(SF1000(id_, file), 0);
    EXPECT_EQ(SF1001(id_, file), 0);
    EXPECT_EQ(SF1003(id_, "DEMO.CAT"), 0);
    EXPECT_EQ(SF1004(id_, "DEMO.CAT"), 0);
    EXPECT_EQ(SS0000(id_), 0);
    EXPECT_EQ(SCN_FileExportXml(id_, 0, "x.xml"), 0);
    EXPECT_EQ(SCN_FileExportOrderFile(id_, "S", 2026, 1, "x.ord"), 0);
    EXPECT_EQ(SE1018(id_, 640, 480, 1), 0);
    EXPECT_EQ(SE1019(id_, 640, 480, 1), 0);
    EXPECT_EQ(SE1020(id_, 640, 480, 1), 0);
    EXPECT_EQ(SE1021(id_, 640, 480, 1), 0);
    EXPECT_EQ(SE1022(id_, 640, 480, 1, 1, 5, text), 0);
    EXPECT_EQ(SG1000(id_, 640, 480, 1, 1, -1), -1);
    EXPECT_EQ(SG1001(id_), -1);
    EXPECT_EQ(SV0000(id_, 3), 0);
    EXPECT_EQ(SV0001(id_), 0);
    EXPECT_EQ(SV0002(id_), 0);
    EXPECT_EQ(SV0003(id_), 0);
    EXPECT_EQ(SV0004(id_, 10), 0);
    EXPECT_EQ(SV0005(id_, 10), 0);
    EXPECT_EQ(SV0006(id_), 0);
    EXPECT_EQ(SV0007(id_), 0);
    EXPECT_EQ(SV0008(id_), 0);
    EXPECT_EQ(SV0009(id_, 1), 0);
    EXPECT_EQ(SV0010(id_, 1), 0);
    EXPECT_EQ(SV0011(id_, 1), 0);
    EXPECT_EQ(SZ1000(id_, 640, 480, 0, 0, 10, 10), 0);
    EXPECT_EQ(SZ1001(id_, 640, 480, 0, 0, 10), 0);
    EXPECT_EQ(SZ1002(id_, 640, 480, 0, 0, 10, 10), 0);
    EXPECT_EQ(SG0000(id_, 0, text), 0);
    EXPECT_EQ(SG0001(id_, 0, "DEMO.CAT"), 0);
    EXPECT_EQ(SG0002(id_, 0, text, other), 0);
    EXPECT_EQ(SG0003(id_, 0, "1"), 0);
    EXPECT_EQ(SG0004(id_, 0, text, other, 0, 0, 0), 0);
    EXPECT_EQ(SF1005(id_, file, 10, 10, "", 0, -1, 1), 0);
    EXPECT_EQ(SF1006(id_, file, 10, 10, "", 0), 0);
    EXPECT_EQ(SF1007(id_, text, 100, 10, 10), 0);
    EXPECT_EQ(SF1008(id_, 10, 10, 1, 1, 0.0, file, 10, 10, "", 0), 0);
    EXPECT_EQ(SF1009(id_, 1, 1, 0.0, text, 100, 10, 10), 0);
    EXPECT_EQ(SF1010(id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, file, 10, 10, 0.0, "", 0), 0);
    EXPECT_EQ(SF1011(id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, text, 100, 10, 10, 0.0), 0);
    EXPECT_EQ(SF1012(id_, "DEMO.CAT", "MB1P060", 0, 0, 4, file, 10, 10, "", 0, -1, 1), 0);
    EXPECT_EQ(SF1013(id_, "DEMO.CAT", kScript, 0, 600, 600, 600, 0, 4, file, 10, 10, "", 0, -1, 1),
              0);
    EXPECT_EQ(PlaceScripted(0), 0);
    EXPECT_EQ(SF1015(id_, "DEMO.CAT", "3", 0, 0, 4, file, 10, 10, "", 0, -1, 1), 0);
    EXPECT_EQ(SF1017(id_, file, 10, 10, "", 0), 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_STREQ(other, "keep");
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(s_->NewScene(), 1);
    // An id that names no session.
    EXPECT_EQ(SV0001(0x7654321), 0);
    EXPECT_EQ(SG1001(0x7654321), -1);
    EXPECT_EQ(SF1005(0x7654321, file, 10, 10, "", 0, -1, 1), 0);
}

TEST_F(SceneExportsInside, TheSelectionsMarksComeAsRingText) {
    ASSERT_EQ(SV0000(id_, 0), 1);
    const int rank =
        SCN_PlaceReference(s_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, -300, -290, 0, 0, 0.0, 0);
    ASSERT_GE(rank, 0);
    ASSERT_EQ(orvex::SetZoom(s_->scene, 0, 4), 1);
    char rings[4096] = "keep";
    ASSERT_EQ(SF1007(id_, rings, sizeof rings, 640, 480), 1);
    EXPECT_STREQ(rings, "") << "nothing selected";
    s_->scene->SetObjectsStateBits(kObjSelected, &rank, 1, 1);
    ASSERT_EQ(SF1007(id_, rings, sizeof rings, 640, 480), 1);
    const std::string text = rings;
    ASSERT_FALSE(text.empty());
    // "%d,%d" points joined by ";", rings joined by ":", nothing else.
    for (char c : text)
        EXPECT_TRUE((c >= '0' && c <= '9') || c == ',' || c == ';' || c == ':' || c == '-') << text;
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(rings, "%d,%d", &x, &y), 2);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 640);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 480);
    // The turned frame about a pixel differs from the frame as it stands.
    char turned[4096] = "";
    ASSERT_EQ(SF1009(id_, 320, 240, 90.0, turned, sizeof turned, 640, 480), 1);
    EXPECT_STRNE(turned, "");
    const std::string layer = Eng("layer.jpg");
    EXPECT_EQ(SF1006(id_, layer.c_str(), 640, 480, "", 1), 1);
    EXPECT_TRUE(fs::exists(copy_.Path("layer.jpg")));
}

TEST_F(SceneExportsInside, ElevationFacesTheActiveObjectAndFramesTheRoom) {
    const int rank =
        SCN_PlaceReference(s_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, -300, 900, 0, 0, 0.0, 0);
    ASSERT_GE(rank, 0);
    s_->scene->options2 &= ~kSceneElevationPlaced;
    ASSERT_EQ(SV0000(id_, 1), 1);
    EXPECT_EQ(s_->scene->options2 & kSceneElevationPlaced, 0u) << "no active object, no camera";
    ASSERT_EQ(SV0000(id_, 0), 1);
    orvex::SetActiveObject(s_->scene, rank);
    ASSERT_EQ(SG1001(id_), s_->scene->GetObjectIdFromRank(rank));
    ASSERT_EQ(SV0000(id_, 2), 1);
    EXPECT_EQ(SV0001(id_), 2);
    EXPECT_NE(s_->scene->options2 & kSceneElevationPlaced, 0u) << "placed on the object";
    // The zoom frames the elevation's room, as a zoom to the room does.
    RECT2D zoom{}, room{};
    orvex::GetZoomWindowRect2D(s_->scene, &zoom, 1);
    orvex::SetZoom(s_->scene, 1, 2);
    orvex::GetZoomWindowRect2D(s_->scene, &room, 1);
    EXPECT_EQ(zoom.xmin, room.xmin);
    EXPECT_EQ(zoom.xmax, room.xmax);
    EXPECT_EQ(zoom.ymin, room.ymin);
    EXPECT_EQ(zoom.ymax, room.ymax);
}

TEST_F(SceneExportsInside, PerspectiveZoomsOnAllObjectsWhenItPlacesItsObserver) {
    ASSERT_GE(SCN_PlaceReference(s_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 500, 900, 0, 0, 0.0, 0),
              0);
    auto zoomOfView = [&] {
        RECT2D r{};
        orvex::GetZoomWindowRect2D(s_->scene, &r, 2);
        return std::vector<int32_t>{r.xmin, r.ymin, r.xmax, r.ymax};
    };
    s_->scene->options2 &= ~kScenePerspectivePlaced;
    ASSERT_EQ(SV0000(id_, 3), 1);
    EXPECT_NE(s_->scene->options2 & kScenePerspectivePlaced, 0u);
    const std::vector<int32_t> zoomed = zoomOfView();
    ASSERT_EQ(SCN_ZoomOnView(s_->scene, 4), 1);
    EXPECT_EQ(zoomOfView(), zoomed) << "the zoom on all objects";
    // Placed once, the observer and the zoom stay as the caller leaves them.
    const RECT2D other{-10, -10, 10, 10};
    ASSERT_EQ(orvex::SetZoomRect2D(s_->scene, &other, 2), 1);
    const std::vector<int32_t> set = zoomOfView();
    ASSERT_EQ(SV0000(id_, 0), 1);
    ASSERT_EQ(SV0000(id_, 3), 1);
    EXPECT_EQ(zoomOfView(), set);
}

// Placing the perspective camera places the camera only: a room template's light, and the light
// of a scene read back, stay as they are however often the engine places its camera (the
// first time the perspective is shown, or again once the scene no longer keeps it); a new
// scene's first camera may give it its light, which then stays too and is saved.
TEST_F(SceneExportsInside, PlacingTheCameraKeepsTheScenesLight) {
    struct Light {
        double horizontal, vertical;
    };
    auto light = [&] {
        LIGHT l;
        std::memcpy(&l, &s_->scene->store3D.light, sizeof l);
        return Light{l.horizontal, l.vertical};
    };
    // The engine places its camera: the perspective shown while the scene keeps none.
    auto placeCamera = [&] {
        s_->scene->options2 &= ~kScenePerspectivePlaced;
        ASSERT_EQ(SV0000(id_, 0), 1);
        ASSERT_EQ(SV0000(id_, 3), 1);
        EXPECT_NE(s_->scene->options2 & kScenePerspectivePlaced, 0u);
    };
    auto place = [&](int x, int y) {
        ASSERT_GE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, x, y, 0, -1, 0, 0, 0, 0), 0);
    };
    const char* const templates[] = {"0000.SCN", "1100.SCN", "0110.SCN", "1111.SCN"};
    for (const char* name : templates) {
        SCOPED_TRACE(name);
        ASSERT_EQ(SF1000(id_, Eng(name).c_str()), 1);
        const Light own = light();
        place(-500, -500);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NO_FATAL_FAILURE(placeCamera());
            EXPECT_EQ(light().horizontal, own.horizontal) << "the template's own light";
            EXPECT_EQ(light().vertical, own.vertical);
            place(500 * i, 800);
        }
        // Saved and read back: the light is the template's, and stays through a camera placed
        // on the scene read back.
        const std::string file = Eng("lit.scn");
        ASSERT_EQ(SF1001(id_, file.c_str()), 1);
        ASSERT_EQ(SF1000(id_, file.c_str()), 1);
        EXPECT_EQ(light().horizontal, own.horizontal);
        ASSERT_NO_FATAL_FAILURE(placeCamera());
        EXPECT_EQ(light().horizontal, own.horizontal) << "read back";
        EXPECT_EQ(light().vertical, own.vertical);
    }

    // A new scene: its first camera lights it; the light then stays, saved and read back.
    ASSERT_EQ(SF1016(id_, 0, 4000, 3000, 2500), 1);
    place(500, 900);
    ASSERT_EQ(SV0000(id_, 3), 1);
    const Light first = light();
    place(2500, 900);
    ASSERT_NO_FATAL_FAILURE(placeCamera());
    EXPECT_EQ(light().horizontal, first.horizontal) << "the first camera's light stays";
    const std::string file = Eng("new-lit.scn");
    ASSERT_EQ(SF1001(id_, file.c_str()), 1);
    ASSERT_EQ(SF1000(id_, file.c_str()), 1);
    EXPECT_EQ(light().horizontal, first.horizontal);
    ASSERT_NO_FATAL_FAILURE(placeCamera());
    EXPECT_EQ(light().horizontal, first.horizontal);
    EXPECT_EQ(light().vertical, first.vertical);
}

// Zoomed to fit, a perspective frames the objects it shows, whether or not the scene keeps its
// cameras: the whole field (32,000 wide) round one unit would draw it as a speck.
TEST_F(SceneExportsInside, APerspectiveZoomedToFitFramesItsObjects) {
    ASSERT_GE(SCN_PlaceReference(s_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 500, 900, 0, 0, 0.0, 0),
              0);
    ASSERT_EQ(SV0000(id_, 3), 1);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "cameras kept" : "cameras not kept");
        s_->scene->options2 = kept ? (s_->scene->options2 | 0xC00u) : (s_->scene->options2 & ~0xC00u);
        RECT2D field{-16000, -16000, 16000, 16000};
        ASSERT_EQ(orvex::SetZoomRect2D(s_->scene, &field, 2), 1);
        ASSERT_EQ(orvex::SetZoom(s_->scene, 2, 4), 1);
        RECT2D zoom{}, objects{};
        orvex::GetZoomWindowRect2D(s_->scene, &zoom, 2);
        ASSERT_GT(orvex::GetIncludingRect2D(s_->scene, &objects), 0);
        EXPECT_LT(int64_t(zoom.xmax) - zoom.xmin, 16000);
        EXPECT_NEAR(zoom.xmin, objects.xmin, 1);
        EXPECT_NEAR(zoom.xmax, objects.xmax, 1);
        EXPECT_NEAR(zoom.ymin, objects.ymin, 1);
        EXPECT_NEAR(zoom.ymax, objects.ymax, 1);
    }
}

} // namespace
