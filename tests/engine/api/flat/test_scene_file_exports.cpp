// The scene file, view and image exports on the demo catalogue, through liborvex.so: a room of
// the session's INI file, a short run of kitchen units placed as one scripted article, its
// view turned and converted, its files written and read back, and its pictures.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "platform/kernel/paths.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Base units, an oven and a wall unit, as one article of a block script.
constexpr const char* kKitchenScript =
    "BAS1P !MB1P060(X=0, L=600) !FOUR(X=600, L=600) !MB2P080(X=1200, L=800) "
    "!MH1P060(X=0, Z=1440, L=600) !MH2P080(X=1200, Z=1440, L=800)";

// Both sizes start at -1, so an unreadable picture cannot match a size that a test asked for.
struct JpegSize {
    int width = -1, height = -1;
};

// The frame size of a baseline or progressive JPEG; -1 when the bytes are no JPEG.
JpegSize ReadJpegSize(const std::string& bytes) {
    JpegSize size;
    // A JPEG begins with the bytes FF D8. The length is tested first, so an empty text from a file
    // that was not written is not indexed.
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return size;
    size_t at = 2;
    // The furthest byte read in a round is at + 8, so the loop stops while that byte still exists.
    // Running out of bytes returns the -1 sizes.
    while (at + 9 < bytes.size()) {
        if (uint8_t(bytes[at]) != 0xFF) return size;
        const uint8_t marker = uint8_t(bytes[at + 1]);
        // Lengths are stored high byte first: 00 10 is 16. The cast to uint8_t keeps bytes above
        // 7F from turning negative before the shift.
        const size_t length = (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]);
        // These three markers start a baseline, extended or progressive frame. Past the length and
        // one precision byte the height comes first, then the width: 01 E0 02 80 reads as 480 high
        // and 640 wide.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            size.height = (uint8_t(bytes[at + 5]) << 8) | uint8_t(bytes[at + 6]);
            size.width = (uint8_t(bytes[at + 7]) << 8) | uint8_t(bytes[at + 8]);
            return size;
        }
        // The stored length counts its own two bytes but not the two of the marker. A segment at 2
        // with length 16 therefore puts the next marker at 20.
        at += 2 + length;
    }
    return size;
}

// Splits on the separator and converts each part with atoi, so a part without digits counts as 0.
// A separator at the very end adds no number: "1;2;" gives two, and the callers' check for seven
// numbers holds with or without it.
std::vector<int> Numbers(const std::string& text, char separator) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        out.push_back(std::atoi(part.c_str()));
    return out;
}

// Starts a session on copies of two demo catalogues and opens a new scene in the room the INI file
// gives. The helpers place the kitchen, set the plan's zoom and read points back. Conversions
// depend on the current view and the image size passed, so a test sets the view before it asks for
// pixels.
class SceneFileExports : public flattest::FlatTest {
  protected:
    // The picture size handed to the view exports. A pixel means the same place in two calls only
    // when both get the same size.
    static constexpr int kW = 640, kH = 480;

    void SetUp() override {
        fs::create_directories(Engine("cats"));
        fs::create_directories(Engine("out"));
        for (const char* cat : {"DEMO.CAT", "DEMO2.CAT"})
            fs::copy_file(std::string(ORVEX_DEMO_DATA) + "/" + cat,
                          Engine(std::string("cats/") + cat), fs::copy_options::overwrite_existing);
        // The tests find this room centred on the scene's origin: 4200 by 3600 puts its corners at
        // x of -2100 and 2100 and y of -1800 and 1800.
        WriteFile(Engine("scene.ini"), "[Catalogs]\r\nDir=" + platform::EnginePath(Engine("cats")) +
                                           "\r\n[Scene]\r\nDim=4200,3600,2500\r\n");
        id_ = Start("scene.ini");
        ASSERT_NE(id_, 0);
        // Sizes of -1 take the INI file's room, so the tests begin with an empty room of 4200 by
        // 3600 by 2500.
        ASSERT_EQ(SF1016(id_, 0, -1, -1, -1), 1);
    }
    void TearDown() override {
        // The key state is set without a session id, so it is released here too: a test that stops
        // at a failed assertion while Ctrl is held would otherwise pass the key on to the next
        // one.
        platform::ui::SetKeyDown(VK_CONTROL, false);
        FlatTest::TearDown();
        // With an error code the removals report failure instead of throwing, so a file that a
        // test has already deleted does not break the teardown.
        std::error_code ec;
        fs::remove_all(Engine("cats"), ec);
        fs::remove_all(Engine("out"), ec);
        fs::remove(Engine("scene.ini"), ec);
    }
    // The same output file has two spellings: this one for the test's own file access, and
    // EngOut's for names passed to the exports.
    static std::string Out(const std::string& name) { return Engine("out/" + name); }
    static std::string EngOut(const std::string& name) { return platform::EnginePath(Out(name)); }

    // The kitchen placed as the scripted article of the scene exports, the view set to the
    // draw mode and zoomed on all objects; 1 when placed. It lives while the catalogue has
    // the script's block: the scene cannot be built again from the catalogue file.
    int PlaceKitchen(int drawMode, int x = -1000, int y = 600) {
        // The 2000 agrees with the script's length: its last base unit starts at X=1200 and is 800
        // long.
        return SF1014(id_, "DEMO.CAT", kKitchenScript, 0, 2000, 600, 900, x, y, 0, 0, 0.0, 0,
                      drawMode, "", kW, kH, "", 0, -1, 1, 1);
    }
    // The kitchen of an outside host: the scene file loaded, the script's block added to the
    // session's catalogue and its article placed, the plan zoomed on it and exported.
    void GenerateKitchen(const std::string& scene, const std::string& image) {
        WriteFile(Out("kitchen.txt"), kKitchenScript);
        // The scene is saved first because the next call takes it by file name. This saving comes
        // before the kitchen is added, so a test that wants the kitchen in the file saves once
        // more. A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(SF1001(id_, EngOut(scene).c_str()), 1);
        ASSERT_EQ(APP_GenerateImage(id_, EngOut(scene).c_str(), EngOut(image).c_str(), kW, kH, 0,
                                    "DEMO.CAT", EngOut("kitchen.txt").c_str(), 0, 2000, 600, 900),
                  1);
    }
    // The plan zoomed on a rectangle of scene coordinates.
    void ZoomPlanOn(int xmin, int ymin, int xmax, int ymax) {
        // The plan is chosen before the corners are converted, because the pixels are computed in
        // the view that is current.
        ASSERT_EQ(SV0000(id_, 0), 1);
        // Pixel rows count downwards, so the rectangle's upper left corner pairs xmin with ymax,
        // and its lower right corner pairs xmax with ymin.
        const int x1 = SE1020(id_, kW, kH, xmin), y1 = SE1021(id_, kW, kH, ymax);
        const int x2 = SE1020(id_, kW, kH, xmax), y2 = SE1021(id_, kW, kH, ymin);
        ASSERT_EQ(SZ1000(id_, kW, kH, x1, y1, x2, y2), 1);
    }
    // The seven numbers of the point text of a pixel.
    std::vector<int> PointText(int px, int py, int margin) {
        // The buffer is filled with letters so that the search for a zero below proves the export
        // ended its text itself.
        char text[128];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(SE1022(id_, kW, kH, px, py, margin, text), 1);
        EXPECT_NE(std::memchr(text, 0, sizeof text), nullptr);
        return Numbers(text, ';');
    }
    // The room corner the plan snaps to near (x, y), as scene x and y.
    std::pair<int, int> SnappedNear(int x, int y) {
        // The margin of 12 is in pixels, so the distance it reaches in the scene depends on the
        // zoom. Callers zoom the plan first.
        const std::vector<int> p = PointText(SE1020(id_, kW, kH, x), SE1021(id_, kW, kH, y), 12);
        EXPECT_EQ(p.size(), 7u);
        // A text of the wrong shape has already been reported above. The pair (0, 0) only avoids
        // indexing past the numbers, and it matches none of the corners expected.
        return p.size() == 7 ? std::make_pair(p[0], p[1]) : std::make_pair(0, 0);
    }

    int32_t id_ = 0;
};

TEST_F(SceneFileExports, ObserverAnglesComeBackWithinAHalfTurn) {
    struct Case {
        // Angles come back above -180 and up to 180: 190 - 360 = -170, -725 + 720 = -5 and 540 -
        // 360 = 180. Both half turns read as 180, so -180 is not an answer.
        int set, expected;
    } cases[] = {{190, -170}, {-360, 0}, {180, 180}, {-180, 180}, {45, 45}, {-725, -5}, {540, 180}};
    for (const Case& c : cases) {
        ASSERT_EQ(SV0004(id_, c.set), 1);
        EXPECT_EQ(SV0002(id_), c.expected) << c.set;
    }
    ASSERT_EQ(SV0005(id_, -10), 1);
    EXPECT_EQ(SV0003(id_), -10);
    ASSERT_EQ(SV0005(id_, 350), 1);
    EXPECT_EQ(SV0003(id_), -10) << "350 degrees are -10";
}

TEST_F(SceneFileExports, TheEyeMovesToEachCoordinateGiven) {
    // The two other coordinates are read before x is set, which shows that setting one leaves the
    // rest alone.
    const int y = SV0007(id_), z = SV0008(id_);
    ASSERT_EQ(SV0009(id_, 1000), 1);
    EXPECT_EQ(SV0006(id_), 1000);
    EXPECT_EQ(SV0007(id_), y);
    EXPECT_EQ(SV0008(id_), z);
    ASSERT_EQ(SV0010(id_, -2500), 1);
    EXPECT_EQ(SV0007(id_), -2500);
    ASSERT_EQ(SV0011(id_, 1650), 1);
    EXPECT_EQ(SV0008(id_), 1650);
    EXPECT_EQ(SV0006(id_), 1000);
    // Moving the eye keeps the direction it looks in.
    ASSERT_EQ(SV0004(id_, 30), 1);
    ASSERT_EQ(SV0009(id_, 0), 1);
    EXPECT_EQ(SV0002(id_), 30);
}

TEST_F(SceneFileExports, ElevationWithoutAnActiveObjectKeepsItsCameraAndZoom) {
    ASSERT_EQ(PlaceKitchen(0), 1);
    // The test needs a scene without an active object, so this is asserted before any elevation is
    // chosen.
    ASSERT_EQ(SG1001(id_), -1) << "placing leaves no active object";
    ASSERT_EQ(SV0000(id_, 1), 1);
    EXPECT_EQ(SV0001(id_), 1);
    const std::vector<int> before = PointText(100, 100, 0);
    // Two pixels are compared because one alone would miss a change of scale around it. The left
    // and right edges together fix both the shift and the scale.
    const int left = SE1018(id_, kW, kH, 0), right = SE1018(id_, kW, kH, kW);
    // Going through the plan makes the second elevation a real change of view, not a repeat of the
    // mode already set.
    ASSERT_EQ(SV0000(id_, 0), 1);
    ASSERT_EQ(SV0000(id_, 2), 1);
    EXPECT_EQ(SV0001(id_), 2);
    EXPECT_EQ(PointText(100, 100, 0), before) << "the elevation camera stayed";
    EXPECT_EQ(SE1018(id_, kW, kH, 0), left) << "the elevation zoom stayed";
    EXPECT_EQ(SE1018(id_, kW, kH, kW), right);
}

TEST_F(SceneFileExports, PerspectivePlacesTheBestObserverOnlyOnce) {
    // A catalogue's new scene has no observer placed yet.
    ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    ASSERT_EQ(PlaceKitchen(0), 1);
    // The eye is read after the placing, so a difference found below comes from choosing the
    // perspective.
    const std::vector<int> eye{SV0006(id_), SV0007(id_), SV0008(id_)};
    ASSERT_EQ(SV0000(id_, 3), 1);
    EXPECT_EQ(SV0001(id_), 3);
    EXPECT_NE((std::vector<int>{SV0006(id_), SV0007(id_), SV0008(id_)}), eye);
    EXPECT_EQ(SV0003(id_), -5) << "the best observer looks 5 degrees down";
    const int left = SE1018(id_, kW, kH, 0), right = SE1018(id_, kW, kH, kW);
    // The observer the caller turns and moves stays: it is placed now.
    ASSERT_EQ(SV0004(id_, 77), 1);
    ASSERT_EQ(SV0009(id_, 321), 1);
    // The zoom is changed as well as the eye, so a fresh fit to the objects on the next
    // perspective would show.
    ASSERT_EQ(SZ1001(id_, kW, kH, 100, 100, 50), 1);
    const int zoomedLeft = SE1018(id_, kW, kH, 0);
    // Without a real change of zoom here, the last comparison of the test would hold even if the
    // zoom had been reset.
    EXPECT_NE(zoomedLeft, left);
    ASSERT_EQ(SV0000(id_, 0), 1);
    // Mode 4 follows mode 3 through the plan: the observer placed under one perspective mode also
    // counts as placed for the other.
    ASSERT_EQ(SV0000(id_, 4), 1);
    EXPECT_EQ(SV0006(id_), 321);
    EXPECT_EQ(SV0002(id_), 77);
    EXPECT_EQ(SE1018(id_, kW, kH, 0), zoomedLeft) << "no zoom either";
    (void)right;
}

// A new scene's first perspective places its camera on what the room holds (the default one
// stood behind the room's top wall, level, facing the backs of what stands against it), looking
// a little down; placed once, the camera stays where it is.
TEST_F(SceneFileExports, ANewScenesFirstPerspectivePlacesItsCameraOnTheKitchen) {
    // Unlike the test above, this one keeps the new scene of the fixture and loads no catalogue
    // scene first.
    ASSERT_EQ(PlaceKitchen(0), 1);
    const int x = SV0006(id_), y = SV0007(id_), z = SV0008(id_);
    ASSERT_EQ(SV0000(id_, 3), 1);
    // A move along one axis is enough, since the place chosen may share a coordinate with the
    // default one.
    EXPECT_TRUE(SV0006(id_) != x || SV0007(id_) != y || SV0008(id_) != z)
        << "the camera kept the default place";
    EXPECT_EQ(SV0003(id_), -5) << "the camera looks a little down at the kitchen";
    const int placedX = SV0006(id_), placedY = SV0007(id_), placedZ = SV0008(id_);
    ASSERT_EQ(SV0000(id_, 0), 1);
    ASSERT_EQ(SV0000(id_, 3), 1);
    EXPECT_EQ(SV0006(id_), placedX);
    EXPECT_EQ(SV0007(id_), placedY);
    EXPECT_EQ(SV0008(id_), placedZ);
}

TEST_F(SceneFileExports, PixelsAndSceneCoordinatesConvertBothWays) {
    ASSERT_EQ(PlaceKitchen(0), 1);
    ASSERT_EQ(SV0000(id_, 0), 1);
    // The trip starts from pixels because it is exact that way round. The kitchen alone is 2000
    // units long on 640 pixels, so a pixel covers at least three units and a scene point would not
    // survive the opposite trip.
    for (int px : {0, 17, 320, 639})
        EXPECT_EQ(SE1020(id_, kW, kH, SE1018(id_, kW, kH, px)), px) << px;
    for (int py : {0, 240, 479})
        EXPECT_EQ(SE1021(id_, kW, kH, SE1019(id_, kW, kH, py)), py) << py;
    // Pixels count downwards, scene y upwards.
    EXPECT_GT(SE1019(id_, kW, kH, 0), SE1019(id_, kW, kH, kH));
    EXPECT_LT(SE1018(id_, kW, kH, 0), SE1018(id_, kW, kH, kW));
    // The point text without a magnet: scene point, pixel, 3D point at height 0.
    const std::vector<int> p = PointText(320, 240, 0);
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], SE1018(id_, kW, kH, 320));
    EXPECT_EQ(p[1], SE1019(id_, kW, kH, 240));
    EXPECT_EQ(p[2], 320);
    EXPECT_EQ(p[3], 240);
    // In the plan the 3D point lies straight under the pointer, so its x and y repeat the scene
    // point.
    EXPECT_EQ(p[4], p[0]);
    EXPECT_EQ(p[5], p[1]);
    EXPECT_EQ(p[6], 0);
}

TEST_F(SceneFileExports, TheMagnetSnapsToTheRoomCornerUnlessCtrlIsHeld) {
    ZoomPlanOn(-2500, -2000, 2500, 2000);
    // The point lies 5 units from the corner (-2100, -1800) on both axes. With 5000 units on 640
    // pixels a pixel covers about 8 units, so the margin of 10 pixels used below reaches the
    // corner easily.
    const int px = SE1020(id_, kW, kH, -2095), py = SE1021(id_, kW, kH, -1795);
    // With a margin of 0 the magnet is off. This reading is kept as the answer expected once Ctrl
    // is held.
    const std::vector<int> free = PointText(px, py, 0);
    ASSERT_EQ(free.size(), 7u);
    const std::vector<int> snapped = PointText(px, py, 10);
    ASSERT_EQ(snapped.size(), 7u);
    EXPECT_EQ(snapped[0], -2100);
    EXPECT_EQ(snapped[1], -1800);
    // The pixel in the text moves to the corner too, so it goes on matching the scene point beside
    // it.
    EXPECT_EQ(snapped[2], SE1020(id_, kW, kH, -2100));
    EXPECT_EQ(snapped[3], SE1021(id_, kW, kH, -1800));
    EXPECT_EQ(snapped[4], -2100);
    EXPECT_EQ(snapped[5], -1800);
    platform::ui::SetKeyDown(VK_CONTROL, true);
    EXPECT_EQ(PointText(px, py, 10), free) << "Ctrl held: the pointer itself";
    // The key goes up before the last check, which would otherwise pass because of Ctrl and prove
    // nothing about distance.
    platform::ui::SetKeyDown(VK_CONTROL, false);
    // Far from every corner nothing snaps.
    EXPECT_EQ(PointText(320, 240, 3), PointText(320, 240, 0));
}

TEST_F(SceneFileExports, ANewSceneTakesTheRoomOfTheIniFileOrTheSizesGiven) {
    // Exports the scene as XML and reads the three room sizes from it, so the room is checked
    // apart from what the plan shows.
    auto room = [&] {
        EXPECT_EQ(SCN_FileExportXml(id_, 0, EngOut("room.xml").c_str()), 1);
        const std::string xml = ReadFile(Out("room.xml"));
        auto value = [&](const std::string& tag) {
            const size_t at = xml.find("<" + tag + ">");
            // The 2 stands for the angle brackets: "<Dx>" is the tag's two letters plus 2, so the
            // number starts at at + 4. atoi stops at the closing tag, and a missing tag gives -1.
            return at == std::string::npos ? -1 : std::atoi(xml.c_str() + at + tag.size() + 2);
        };
        return std::vector<int>{value("Dx"), value("Dy"), value("Dz")};
    };
    EXPECT_EQ(room(), (std::vector<int>{4200, 3600, 2500}));
    ZoomPlanOn(-3000, -2500, 3000, 2500);
    // The points asked for are 4 units off the corner on each axis, under half a pixel at this
    // zoom of 6000 units on 640 pixels.
    EXPECT_EQ(SnappedNear(-2096, -1796), std::make_pair(-2100, -1800));
    EXPECT_EQ(SnappedNear(2096, 1796), std::make_pair(2100, 1800));
    // Only x is given, so y and z come from the INI file. Half of 5000 moves the corner to -2500
    // while y stays at -1800.
    ASSERT_EQ(SF1016(id_, 0, 5000, -1, -1), 1);
    EXPECT_EQ(room(), (std::vector<int>{5000, 3600, 2500}));
    ZoomPlanOn(-3000, -2500, 3000, 2500);
    EXPECT_EQ(SnappedNear(-2496, -1796), std::make_pair(-2500, -1800));
    // With x left at -1 the room is 4200 wide again, so an omitted size comes from the INI file
    // and not from the 5000 of the scene before.
    ASSERT_EQ(SF1016(id_, 0, -1, 3000, 2400), 1);
    EXPECT_EQ(room(), (std::vector<int>{4200, 3000, 2400}));
    ZoomPlanOn(-3000, -2500, 3000, 2500);
    EXPECT_EQ(SnappedNear(2096, 1496), std::make_pair(2100, 1500));
}

TEST_F(SceneFileExports, ASavedSceneLoadsBackWithTheSameObjectsAndView) {
    GenerateKitchen("kitchen.scn", "generated.jpg");
    ASSERT_EQ(SS0000(id_), 1);
    ASSERT_EQ(SF1005(id_, EngOut("before.jpg").c_str(), kW, kH, "", 0, -1, 1), 1);
    // The last argument is the object to look below: -1 starts at the top, and the id just found
    // asks for the next one under the same pixel.
    const int32_t picked = SG1000(id_, kW, kH, 100, kH / 2, -1);
    ASSERT_GE(picked, 0);
    EXPECT_EQ(SG1000(id_, kW, kH, 100, 10, -1), -1) << "nothing there";
    EXPECT_EQ(SG1000(id_, kW, kH, 100, kH / 2, picked), picked) << "nothing below: the top again";
    // The helper saved the file before the kitchen was placed. This second saving puts the kitchen
    // into it.
    ASSERT_EQ(SF1001(id_, EngOut("kitchen.scn").c_str()), 1);

    // An empty scene in between ensures that what is picked later comes from the file and not from
    // what was still in memory.
    ASSERT_EQ(SF1016(id_, 0, -1, -1, -1), 1);
    EXPECT_EQ(SG1000(id_, kW, kH, 100, kH / 2, -1), -1) << "the new scene is empty";
    ASSERT_EQ(SF1000(id_, EngOut("kitchen.scn").c_str()), 1);
    EXPECT_EQ(SG1000(id_, kW, kH, 100, kH / 2, -1), -1) << "not built yet";
    ASSERT_EQ(SS0000(id_), 1);
    EXPECT_EQ(SG1000(id_, kW, kH, 100, kH / 2, -1), picked);
    ASSERT_EQ(SF1005(id_, EngOut("after.jpg").c_str(), kW, kH, "", 0, -1, 1), 1);
    // The two pictures are compared byte for byte, so a different view fails the test just as a
    // missing object would.
    EXPECT_EQ(ReadFile(Out("after.jpg")), ReadFile(Out("before.jpg")));
    // Saved again under its own name.
    fs::remove(Out("kitchen.scn"));
    // A null name means the name the scene already has, here the one it was loaded from. The file
    // was removed first, so its existence proves a new writing.
    ASSERT_EQ(SF1001(id_, nullptr), 1);
    EXPECT_TRUE(fs::exists(Out("kitchen.scn")));
}

TEST_F(SceneFileExports, TheViewOfASceneNotBuiltIsBuiltFirst) {
    GenerateKitchen("kitchen.scn", "generated.jpg");
    ASSERT_EQ(SF1001(id_, EngOut("kitchen.scn").c_str()), 1);
    ASSERT_EQ(SF1005(id_, EngOut("built.jpg").c_str(), kW, kH, "", 0, -1, 1), 1);
    // Loading reads the scene without building it, and SS0000 is left out on purpose: the image
    // export has to do the building.
    ASSERT_EQ(SF1000(id_, EngOut("kitchen.scn").c_str()), 1);
    ASSERT_EQ(SF1005(id_, EngOut("loaded.jpg").c_str(), kW, kH, "", 0, -1, 1), 1);
    EXPECT_EQ(ReadFile(Out("loaded.jpg")), ReadFile(Out("built.jpg")));
    EXPECT_GE(SG1000(id_, kW, kH, 100, kH / 2, -1), 0) << "the export built it";
}

// A name longer than the platform's names is refused, not cut to a name that another file
// may hold.
TEST_F(SceneFileExports, ANameTooLongIsRefusedAndNothingIsWritten) {
    fs::create_directories(Out(""));
    std::string folders;
    // Six folders of 45 letters and a slash make 276 characters, and the file name adds 34. That
    // is 310 before the output folder's own path, while no single name is too long for a file
    // system.
    for (int i = 0; i < 6; ++i) folders += std::string(45, char('p' + i)) + "/";
    const std::string longName = EngOut(folders + std::string(30, 'z') + ".scn");
    ASSERT_GE(longName.size(), 304u);
    // The file the name would be cut to exists already.
    std::string cut = longName.substr(0, 259);
    // The cut falls within the run of folders, so the shortened name is a plausible file in one of
    // them. Slashes are turned round first, then the path is converted for the host to create that
    // file.
    std::replace(cut.begin(), cut.end(), '\\', '/');
    const std::string cutHost = platform::HostPath(cut);
    fs::create_directories(fs::path(cutHost).parent_path());
    WriteFile(cutHost, "another file");
    EXPECT_EQ(SF1001(id_, longName.c_str()), 0);
    // The unchanged text shows that the refused name did not reach the shorter one.
    EXPECT_EQ(ReadFile(cutHost), "another file");
    EXPECT_FALSE(fs::exists(platform::HostPath(longName)));
    fs::remove_all(Out(std::string(45, 'p')));
}

TEST_F(SceneFileExports, ASceneWithoutANameIsNotWrittenAnywhere) {
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    // Another program may have left such a file, so the state before is compared with the state
    // after instead of demanding that the file be absent.
    const bool existed = fs::exists(tmp + "/debug.scn");
    // The fixture's scene has neither been loaded nor saved, so a null name has nothing to fall
    // back on.
    EXPECT_EQ(SF1001(id_, nullptr), 0);
    EXPECT_EQ(SF1001(id_, ""), 0);
    EXPECT_EQ(fs::exists(tmp + "/debug.scn"), existed);
    EXPECT_FALSE(fs::exists(Engine("debug.scn")));
    EXPECT_EQ(SS0000(id_), 1) << "nothing to build";
}

TEST_F(SceneFileExports, AFileThatIsNoSceneLeavesANewSceneBehind) {
    // The failing loads meet a scene that has contents, not the empty one the fixture opens.
    ASSERT_EQ(PlaceKitchen(0), 1);
    WriteFile(Out("bad.scn"), std::string(300, 'z'));
    EXPECT_EQ(SF1000(id_, EngOut("bad.scn").c_str()), 0);
    EXPECT_EQ(SF1000(id_, EngOut("missing.scn").c_str()), 0);
    EXPECT_EQ(SF1000(id_, ""), 0);
    EXPECT_EQ(SF1000(id_, nullptr), 0);
    // The scene is a usable, empty one.
    EXPECT_EQ(SS0000(id_), 1);
    EXPECT_EQ(SG1001(id_), -1);
    // Placing the kitchen again and drawing it shows that four failed loads in a row leave the
    // session able to work.
    ASSERT_EQ(PlaceKitchen(0), 1);
    EXPECT_EQ(SF1005(id_, EngOut("again.jpg").c_str(), kW, kH, "", 0, -1, 1), 1);
}

TEST_F(SceneFileExports, TheCataloguesOwnSceneIsWrittenAndReadBack) {
    ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    // The buffer starts with another text, so the comparison below shows that the name was really
    // written.
    char name[260] = "x";
    ASSERT_EQ(SG0000(id_, 0, name), 1);
    EXPECT_STREQ(name, "DEMO.CAT");
    // The catalogue's scene has a single generic, at index 0, so 1 is just past the end and -1
    // just before the start.
    EXPECT_EQ(SG0000(id_, 1, name), 0);
    EXPECT_EQ(SG0000(id_, -1, name), 0);
    // The writing goes to the fixture's copy of the catalogue, and the call after it reads that
    // copy back.
    EXPECT_EQ(SF1004(id_, "DEMO.CAT"), 1);
    EXPECT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    EXPECT_EQ(SG0000(id_, 0, name), 1);
    EXPECT_EQ(SF1003(id_, "..\\DEMO.CAT"), 0) << "only a catalogue of the catalogues folder";
}

TEST_F(SceneFileExports, TheKitchenViewIsAJpegOfTheSizeAsked) {
    // A catalogue's new scene: the perspective places its best observer on the kitchen.
    ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    ASSERT_EQ(PlaceKitchen(0), 1);
    struct Case {
        // The size 321 by 123 is odd both ways, so a picture rounded to an even size or to whole
        // blocks would be noticed.
        int drawMode, width, height;
    } cases[] = {{0, 640, 480}, {0, 321, 123}, {3, 400, 300}, {4, 200, 500}};
    for (const Case& c : cases) {
        ASSERT_EQ(SV0000(id_, c.drawMode), 1);
        // Both cases of mode 0 use the same file name. That works because each picture is measured
        // before the next one is written.
        const std::string file = "view" + std::to_string(c.drawMode) + ".jpg";
        ASSERT_EQ(SF1005(id_, EngOut(file).c_str(), c.width, c.height, "255,255,255", 0, 90, 1), 1);
        const JpegSize size = ReadJpegSize(ReadFile(Out(file)));
        EXPECT_EQ(size.width, c.width) << file;
        EXPECT_EQ(size.height, c.height) << file;
    }
    EXPECT_EQ(SF1005(id_, "", kW, kH, "", 0, -1, 1), 0);
    EXPECT_EQ(SF1005(id_, nullptr, kW, kH, "", 0, -1, 1), 0);
}

TEST_F(SceneFileExports, OutlinesAndMarksComeAsRingText) {
    char rings[8192];
    std::memset(rings, 'x', sizeof rings);
    ASSERT_EQ(
        SF1011(id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, rings, sizeof rings, kW, kH, 0.0), 1);
    const std::string text = rings;
    ASSERT_FALSE(text.empty());
    // "%d,%d" points joined by ";", rings joined by ":".
    std::stringstream ringsIn(text);
    std::string ring;
    int ringCount = 0;
    while (std::getline(ringsIn, ring, ':')) {
        ++ringCount;
        std::stringstream pointsIn(ring);
        std::string point;
        int points = 0;
        while (std::getline(pointsIn, point, ';')) {
            int x = 0, y = 0;
            char end = 0;
            // The trailing %c catches extra characters: "12,34" converts 2 values, "12,34x"
            // converts 3 and "12" only 1, so exactly 2 means a whole point and nothing else.
            EXPECT_EQ(std::sscanf(point.c_str(), "%d,%d%c", &x, &y, &end), 2) << point;
            ++points;
        }
        EXPECT_GE(points, 2) << ring;
    }
    EXPECT_GE(ringCount, 1);
    // A text cut to the buffer.
    char small[8];
    ASSERT_EQ(
        SF1011(id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, small, sizeof small, kW, kH, 0.0), 1);
    // A buffer of 8 holds 7 characters and the ending zero. A cut text still counts as success, so
    // the answer alone does not tell a caller that the buffer was too short.
    EXPECT_EQ(std::string(small), text.substr(0, 7));
    EXPECT_EQ(
        SF1011(id_, "DEMO.CAT", "NOSUCHREF", 0, -1, -1, -1, 0, rings, sizeof rings, kW, kH, 0.0),
        0);
    // Nothing selected: no marks.
    ASSERT_EQ(PlaceKitchen(0), 1);
    // The earlier outlines are overwritten, so the empty text below must have been written by the
    // export.
    std::memset(rings, 'x', sizeof rings);
    EXPECT_EQ(SF1007(id_, rings, sizeof rings, kW, kH), 1);
    EXPECT_STREQ(rings, "");
    EXPECT_EQ(SF1007(id_, nullptr, 10, kW, kH), 0);
    EXPECT_EQ(SF1009(id_, 10, 10, 45.0, rings, sizeof rings, kW, kH), 1);
    EXPECT_EQ(SF1010(id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, EngOut("outline.jpg").c_str(),
                     kW, kH, 30.0, "", 0),
              1);
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("outline.jpg"))).width, kW);
}

TEST_F(SceneFileExports, ArticlePreviewsOfTheCatalogue) {
    ASSERT_EQ(SF1012(id_, "DEMO.CAT", "MB2P080", 0, 0, 4, EngOut("article.jpg").c_str(), 300, 200,
                     "", 0, -1, 1),
              1);
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("article.jpg"))).height, 200);
    ASSERT_EQ(SF1013(id_, "DEMO.CAT", kKitchenScript, 0, 2000, 600, 900, 0, 3,
                     EngOut("scripted.jpg").c_str(), 300, 200, "", 0, -1, 1),
              1);
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("scripted.jpg"))).width, 300);
    EXPECT_EQ(SF1013(id_, "NOPE.CAT", kKitchenScript, 0, 2000, 600, 900, 0, 3,
                     EngOut("none.jpg").c_str(), 300, 200, "", 0, -1, 1),
              0);
    // An unknown catalogue is refused before a picture file appears.
    EXPECT_FALSE(fs::exists(Out("none.jpg")));
}

TEST_F(SceneFileExports, BlockImagesAreNamedAfterTheBlockNumbersRead) {
    // Only the folder and the extension of this name are used: the pictures are called after the
    // block numbers, and no x.jpg is expected.
    const std::string file = EngOut("blocks/x.jpg");
    fs::create_directories(Out("blocks"));
    // A picture left from an earlier run for block 3. The new run has to remove it, or it would be
    // listed beside the fresh ones.
    WriteFile(Out("blocks/3_O.jpg"), "old");
    // Of the four tokens, 3 and 5 are block numbers. The 0 and the text without digits produce no
    // picture and do not make the call fail.
    ASSERT_EQ(SF1015(id_, "DEMO.CAT", "3,0,abc,5", 0, 1, 4, file.c_str(), 120, 90, "", 0, -1, 1),
              1);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Out("blocks")))
        names.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"3.jpg", "5.jpg"})) << "the old open image is gone";
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("blocks/5.jpg"))).width, 120);
    // Tokens that name files elsewhere name nothing but their number.
    fs::remove_all(Out("blocks"));
    fs::create_directories(Out("blocks"));
    // Reading stops at the first character that is no digit: "4/../../evil" is 4 and "2\\x" is 2,
    // so the rest cannot lead out of the folder.
    ASSERT_EQ(
        SF1015(id_, "DEMO.CAT", "4/../../evil,2\\x", 0, 0, 4, file.c_str(), 60, 40, "", 0, -1, 1),
        1);
    names.clear();
    for (const auto& e : fs::directory_iterator(Out("blocks")))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2.jpg", "4.jpg"}));
    EXPECT_FALSE(fs::exists(Engine("evil.jpg")));
    EXPECT_EQ(SF1015(id_, "NOPE.CAT", "3", 0, 0, 4, file.c_str(), 60, 40, "", 0, -1, 1), 0);
}

TEST_F(SceneFileExports, GeneratingAnImageNamesItAfterTheScene) {
    ASSERT_EQ(PlaceKitchen(0), 1);
    ASSERT_EQ(SF1001(id_, EngOut("gen.scn").c_str()), 1);
    // With no image name the scene's own is used with .jpg, and sizes of 0 become 640 by 480.
    // Without a script the scene is drawn as it was saved.
    EXPECT_EQ(APP_GenerateImage(id_, EngOut("gen.scn").c_str(), nullptr, 0, 0, 0, nullptr, nullptr,
                                0, 0, 0, 0),
              1);
    const JpegSize size = ReadJpegSize(ReadFile(Out("gen.jpg")));
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    // Width and height take their defaults separately: 200 stays as given while the 0 becomes 480.
    EXPECT_EQ(APP_GenerateImage(id_, EngOut("gen.scn").c_str(), EngOut("p.jpg").c_str(), 200, 0, 3,
                                nullptr, nullptr, 0, 0, 0, 0),
              1);
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("p.jpg"))).width, 200);
    EXPECT_EQ(ReadJpegSize(ReadFile(Out("p.jpg"))).height, 480);
    EXPECT_EQ(APP_GenerateImage(id_, EngOut("missing.scn").c_str(), EngOut("m.jpg").c_str(), 0, 0,
                                0, nullptr, nullptr, 0, 0, 0, 0),
              0);
    EXPECT_FALSE(fs::exists(Out("m.jpg")));
    EXPECT_EQ(APP_GenerateImage(id_, EngOut("gen.scn").c_str(), EngOut("s.jpg").c_str(), 0, 0, 0,
                                "DEMO.CAT", EngOut("no-script.txt").c_str(), 0, 0, 0, 0),
              0)
        << "a script that cannot be read";
}

TEST_F(SceneFileExports, AGenericsFinishesAreReadAndChangedAsTexts) {
    ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    // The exports get no buffer size, so the buffers are made large. Being static, their 64 KB
    // stay off the stack.
    static char types[32768], finishes[32768];
    ASSERT_EQ(SG0002(id_, 0, types, finishes), 1);
    EXPECT_STREQ(types, "") << "no model chosen yet";
    EXPECT_STREQ(finishes, "");
    // Line 0 is the model: the other lines take their default finishes.
    std::strcpy(types, "former text that is not read");
    // The last argument is the modify flag. With 0 the default finishes are worked out and
    // returned, but the generic keeps what it had.
    ASSERT_EQ(SG0004(id_, 0, types, finishes, 0, 1, 0), 1);
    // The two texts match by position: type -1 is the model line with finish 1, and the three
    // lines after it have finish 0.
    EXPECT_STREQ(types, "-1,10000,10001,10002");
    EXPECT_STREQ(finishes, "1,0,0,0");
    ASSERT_EQ(SG0002(id_, 0, types, finishes), 1);
    EXPECT_STREQ(finishes, "") << "not applied without the modify flag";
    ASSERT_EQ(SG0004(id_, 0, types, finishes, 0, 1, 1), 1);
    ASSERT_EQ(SG0002(id_, 0, types, finishes), 1);
    EXPECT_STREQ(types, "-1,10000,10001,10002");
    EXPECT_STREQ(finishes, "1,0,0,0");
    ASSERT_EQ(SG0003(id_, 0, "2"), 1);
    ASSERT_EQ(SG0002(id_, 0, types, finishes), 1);
    // Only the model's finish was given, so only the first number is checked. The comma keeps a
    // finish such as 20 from passing for 2.
    EXPECT_EQ(std::string(finishes).substr(0, 2), "2,");
    // Generics that do not exist leave the buffers as they were.
    std::strcpy(types, "keep");
    std::strcpy(finishes, "keep");
    // The scene has one generic, so these are the next index, a negative one and one far beyond.
    for (int generic : {1, -1, 1000}) {
        EXPECT_EQ(SG0002(id_, generic, types, finishes), 0);
        EXPECT_EQ(SG0004(id_, generic, types, finishes, 0, 1, 1), 0);
        EXPECT_EQ(SG0003(id_, generic, "1"), 0);
        EXPECT_EQ(SG0001(id_, generic, "DEMO2.CAT"), 0);
    }
    EXPECT_STREQ(types, "keep");
    EXPECT_STREQ(finishes, "keep");
    EXPECT_EQ(SG0002(id_, 0, nullptr, finishes), 0);
    EXPECT_EQ(SG0004(id_, 0, types, nullptr, 0, 1, 0), 0);
}

TEST_F(SceneFileExports, AGenericNoObjectUsesChangesItsCatalogue) {
    ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
    char name[260] = {};
    // A copy under another name can be deleted later without taking away the catalogue the rest of
    // the test needs.
    fs::copy_file(Engine("cats/DEMO2.CAT"), Engine("cats/GONE.CAT"));
    ASSERT_EQ(SG0001(id_, 0, "GONE.CAT"), 1);
    ASSERT_EQ(SG0000(id_, 0, name), 1);
    EXPECT_STREQ(name, "GONE.CAT");
    EXPECT_EQ(SG0001(id_, 0, "MISSING.CAT"), 0);
    // Its catalogue gone from the folder, a generic's finishes cannot be changed.
    fs::remove(Engine("cats/GONE.CAT"));
    ASSERT_EQ(
        SF1012(id_, "DEMO.CAT", "MB1P060", 0, 0, 4, EngOut("a.jpg").c_str(), 50, 50, "", 0, -1, 1),
        1);
    static char types[32768] = "keep", finishes[32768] = "keep";
    EXPECT_EQ(SG0004(id_, 0, types, finishes, 0, 1, 0), 0);
    EXPECT_STREQ(types, "keep");
    EXPECT_STREQ(finishes, "keep");
    // The generic gets a catalogue that exists again before the kitchen is placed.
    ASSERT_EQ(SG0001(id_, 0, "DEMO.CAT"), 1);
    // A generic that an object uses keeps its catalogue: the kitchen makes a second one.
    ASSERT_EQ(PlaceKitchen(0), 1);
    ASSERT_EQ(SG0000(id_, 1, name), 1);
    // The name is copied because the next query writes into the same buffer.
    const std::string used = name;
    EXPECT_EQ(SG0001(id_, 1, "DEMO2.CAT"), 0);
    ASSERT_EQ(SG0000(id_, 1, name), 1);
    EXPECT_EQ(name, used);
    // The kitchen uses generic 1, so generic 0 can still change its catalogue while objects are in
    // the scene.
    EXPECT_EQ(SG0001(id_, 0, "DEMO2.CAT"), 1);
}

TEST_F(SceneFileExports, SelectionLayersAreImagesOfTheView) {
    GenerateKitchen("kitchen.scn", "generated.jpg");
    // The three exports run while this array is filled, in the order written, so all the pictures
    // exist before the loop measures the first.
    struct Case {
        const char* file;
        int result;
    } cases[] = {
        {"layer.jpg", SF1006(id_, EngOut("layer.jpg").c_str(), 300, 200, "0,0,0", 1)},
        {"frame.jpg",
         SF1008(id_, kW, kH, 320, 240, 30.0, EngOut("frame.jpg").c_str(), 300, 200, "", 0)},
        {"active.jpg", SF1017(id_, EngOut("active.jpg").c_str(), 300, 200, "", 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 1) << c.file;
        const JpegSize size = ReadJpegSize(ReadFile(Out(c.file)));
        EXPECT_EQ(size.width, 300) << c.file;
        EXPECT_EQ(size.height, 200) << c.file;
    }
    // The active object's marks tell the debug log when they begin and end.
    A10015(1);
    // The export is repeated while A10015 is switched on, so that its marks reach the log read
    // below.
    ASSERT_EQ(SF1017(id_, EngOut("active.jpg").c_str(), 30, 20, "", 0), 1);
    A10015(0);
    const std::string log = ReadFile(Engine("zarsdk.txt"));
    const size_t begin = log.find("SCN_FileExportActiveObjectImage( ) begin");
    ASSERT_NE(begin, std::string::npos) << log;
    // The search starts at the begin mark, so an end mark written before it would not count.
    EXPECT_NE(log.find("SCN_FileExportActiveObjectImage( ) end", begin), std::string::npos);
    EXPECT_EQ(SF1006(id_, "", 10, 10, "", 0), 0);
    EXPECT_EQ(SF1017(id_, nullptr, 10, 10, "", 0), 0);
}

TEST_F(SceneFileExports, ImagesOfNoSizeAndUnknownModesAreRefused) {
    ASSERT_EQ(PlaceKitchen(0), 1);
    // The zoom and the eye are noted first, to show that a refused mode changes neither of them.
    const int left = SE1018(id_, kW, kH, 0);
    const std::vector<int> eye{SV0006(id_), SV0007(id_), SV0008(id_)};
    for (int mode : {-1, 10, 1000}) {
        EXPECT_EQ(SV0000(id_, mode), 0) << mode;
        // The mode in force is still 0, the one the kitchen was placed with.
        EXPECT_EQ(SV0001(id_), 0);
    }
    EXPECT_EQ(SE1018(id_, kW, kH, 0), left);
    EXPECT_EQ((std::vector<int>{SV0006(id_), SV0007(id_), SV0008(id_)}), eye);
    // The first three have a side of 0 or less. The last two are extreme but real sizes, so they
    // go through the conversions without being expected to fail as pictures.
    const struct { int width, height; } sizes[] = {{0, 0}, {-5, 10}, {10, -5}, {1, 1}, {100000, 3}};
    for (const auto& size : sizes) {
        // Conversions on an image of no size give some value and never fail.
        SE1018(id_, size.width, size.height, 5);
        SE1021(id_, size.width, size.height, 5);
        char text[128];
        // The point export answers 1 even for an image of no size. It fails only without a buffer,
        // as the last line of the test shows.
        EXPECT_EQ(SE1022(id_, size.width, size.height, 3, 3, 4, text), 1);
        SG1000(id_, size.width, size.height, 3, 3, -1);
        EXPECT_EQ(SZ1000(id_, size.width, size.height, 0, 0, 1, 1), 1);
        if (size.width <= 0 || size.height <= 0) {
            EXPECT_EQ(
                SF1005(id_, EngOut("none.jpg").c_str(), size.width, size.height, "", 0, -1, 1), 0);
        }
    }
    // The refused sizes all used this one name, so a single check covers them.
    EXPECT_FALSE(fs::exists(Out("none.jpg")));
    EXPECT_EQ(SE1022(id_, kW, kH, 3, 3, 4, nullptr), 0);
}

} // namespace
