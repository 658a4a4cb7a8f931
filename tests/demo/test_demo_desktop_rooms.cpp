// The main window's part of the demo installation: the DOV.INI keys the window reads and the
// pictures they name, the room templates 0000.SCN to 1111.SCN as the engine loads them (walls,
// door, window and floor), and the layer sets of DOV.LAY as the steps apply them.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/demo_scene_session.h"
#include "tests/demo/desktop_ini.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_headings.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using testsupport::DemoCopy;
using testsupport::DemoDataFolder;
using testsupport::ReadHostFile;
using demotest::Bitmap;

namespace {

std::string Ini(const char* key) {
    return demotest::DesktopIni("Application", key);
}

// ---------------------------------------------------------------------------------------
// DOV.INI and the pictures

// The main window's settings that are not pictures, as the window reads them.
TEST(DemoMainWindow, SettingsOfTheWindowFrameButtonsAndSwitches) {
    const std::map<std::string, std::string> expected = {
        {"MinWidth", "800"},
        {"MinHeight", "600"},
        {"MaxWidth", "2560"},
        {"MaxHeight", "1600"},
        {"BackColor", "&HE1EBF0"},
        {"LabelsColour", "&H506246"},
        {"Buttons", "2"},
        {"ArticlesButtonVisible", "1"},
        {"SaveButtonVisible", "1"},
        {"PrintButtonVisible", "1"},
        {"TransferButtonVisible", "0"},
        {"CatTextVisible", "1"},
        {"CommentVisible", "1"},
        {"AppCatText", ""},
        {"Elevations", "1"},
        {"HideBackwardWalls", "1"},
        {"AEW", "0"},
        {"PriceValidityDate", "31/12/2027"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Ini(key.c_str()), value) << key;
    // Colours are numbers in the "&H" form the settings reader accepts.
    for (const char* key : {"BackColor", "LabelsColour"})
        EXPECT_NE(std::strtol(Ini(key).c_str() + 2, nullptr, 16), 0) << key;
}

// Every picture key the main window and its steps read names a 24-bit BMP file of the
// installation, within the 63 characters a picture key keeps.
TEST(DemoMainWindow, EveryPictureKeyNamesAPictureOfTheInstallation) {
    const char* keys[] = {"Icon",
                          "LeftTopImage",
                          "RightTopImage",
                          "RightTopLogo",
                          "RightImage",
                          "RightImagePers",
                          "RightImageArticles",
                          "RightBottomImage",
                          "LeftBottomImage",
                          "LeftBottomImageExpanded",
                          "LeftImage",
                          "RightBottomImageCabinets",
                          "RightBottomImagePers",
                          "RoomImage",
                          "RoomImageDown",
                          "ModelsImage",
                          "ModelsImageDown",
                          "CabinetsImage",
                          "CabinetsImageDown",
                          "PersImage",
                          "PersImageDown",
                          "ArticlesImage",
                          "ArticlesImageDown",
                          "SaveImage",
                          "PrintImage",
                          "TransferImage",
                          "PersLeftImage",
                          "PersRightImage",
                          "PersTopImage",
                          "PersBottomImage",
                          "RoomButtonPicture",
                          "ModelsButtonPicture",
                          "CabinetsButtonPicture",
                          "PersButtonPicture",
                          "ArticlesButtonPicture",
                          "SaveButtonPicture",
                          "PrintButtonPicture",
                          "TransferButtonPicture",
                          "PersLeftButtonPicture",
                          "PersRightButtonPicture",
                          "PersTopButtonPicture",
                          "PersBottomButtonPicture",
                          "CabinetsCatOnPicture",
                          "CabinetsCatOffPicture",
                          "AppCatOnPicture",
                          "AppCatOffPicture"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const std::string file = Ini(key);
        ASSERT_NE(file, "<missing>");
        EXPECT_LE(file.size(), 63u);
        EXPECT_EQ(file.find_first_of("/\\"), std::string::npos) << "in the program folder";
        const Bitmap picture(ReadHostFile(DemoDataFolder() + "/" + file));
        EXPECT_EQ(picture.error, "") << file;
    }
}

// The pictures are drawn at the sizes of the controls they stand for, and a step's down
// picture is its up picture pressed: a darker face, not the same drawing.
TEST(DemoMainWindow, ButtonPicturesFitTheirButtonsAndDownPicturesLookPressed) {
    struct Size {
        const char* key;
        int width, height;
    } sizes[] = {{"RoomImage", 52, 40},
                 {"SaveImage", 52, 40},
                 {"PersLeftImage", 40, 20},
                 {"PersTopImage", 20, 40},
                 {"CabinetsCatOnPicture", 120, 20},
                 {"LeftImage", 3, 900},
                 {"RightTopLogo", 260, 47}};
    for (const Size& s : sizes) {
        const Bitmap picture(ReadHostFile(DemoDataFolder() + "/" + Ini(s.key)));
        EXPECT_EQ(picture.width, s.width) << s.key;
        EXPECT_EQ(picture.height, s.height) << s.key;
    }
    for (const char* step : {"Room", "Models", "Cabinets", "Pers", "Articles"}) {
        SCOPED_TRACE(step);
        const std::string up = Ini((std::string(step) + "Image").c_str());
        const std::string down = Ini((std::string(step) + "ImageDown").c_str());
        EXPECT_NE(up, down);
        const Bitmap upPicture(ReadHostFile(DemoDataFolder() + "/" + up));
        const Bitmap downPicture(ReadHostFile(DemoDataFolder() + "/" + down));
        ASSERT_EQ(upPicture.error, "");
        ASSERT_EQ(downPicture.error, "");
        EXPECT_LT(downPicture.Brightness() + 30, upPicture.Brightness());
    }
    // Each step has a glyph of its own.
    std::map<std::string, std::string> seen;
    for (const char* key : {"RoomButtonPicture", "ModelsButtonPicture", "CabinetsButtonPicture",
                            "PersButtonPicture", "ArticlesButtonPicture", "SaveButtonPicture",
                            "PrintButtonPicture", "TransferButtonPicture"}) {
        const std::string bytes = ReadHostFile(DemoDataFolder() + "/" + Ini(key));
        EXPECT_TRUE(seen.emplace(bytes, key).second) << key << " draws as " << seen[bytes];
    }
}

// ---------------------------------------------------------------------------------------
// Room templates and layer sets, loaded by the engine from a private copy

class DemoRooms : public demotest::DemoSceneSession {
  protected:
    bool Load(const std::string& name) { return SF1000(0, copy_.Path(name).c_str()) == 1; }
    std::string Keyword(const char* keyword) {
        char text[64] = {};
        SS0001(0, keyword, text, sizeof text);
        return text;
    }
    std::vector<int> Walls() const { return OfKind(OBJTYPE_WALL); }
    std::vector<int> OfKind(int kind) const {
        std::vector<int> ranks;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (o->kind == kind && !(o->state & kObjDeleted)) ranks.push_back(r);
        }
        return ranks;
    }
    // The objects of the section "@FL", as the room panel finds the floor.
    std::vector<int> Floors() const {
        std::vector<int> ranks;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            char section[64] = {};
            SO1002(0, Scene()->UseObject(r)->id, 3, section, sizeof section);
            if (std::string(section) == "@FL") ranks.push_back(r);
        }
        return ranks;
    }
    // The box of an object's plan outline.
    struct Box {
        double left, bottom, right, top;
    };
    Box Outline(int rank) const {
        POINT2D f[4];
        Scene()->UseObject(rank)->GetFootprint2D(f);
        Box b{double(f[0].x), double(f[0].y), double(f[0].x), double(f[0].y)};
        for (const POINT2D& p : f) {
            b.left = std::min(b.left, double(p.x));
            b.right = std::max(b.right, double(p.x));
            b.bottom = std::min(b.bottom, double(p.y));
            b.top = std::max(b.top, double(p.y));
        }
        return b;
    }
    // The side of the room a wall stands on: 0 top, 1 right, 2 bottom, 3 left (the digits'
    // order), by the middle of its outline; -1 when it stands on none.
    int SideOf(int rank) const {
        POINT2D f[4];
        Scene()->UseObject(rank)->GetFootprint2D(f);
        const double x = (f[0].x + f[1].x + f[2].x + f[3].x) / 4.0;
        const double y = (f[0].y + f[1].y + f[2].y + f[3].y) / 4.0;
        const double w = Scene()->room.x / 2.0, d = Scene()->room.y / 2.0;
        if (y > d && std::abs(x) < 1) return 0;
        if (x > w && std::abs(y) < 1) return 1;
        if (y < -d && std::abs(x) < 1) return 2;
        if (x < -w && std::abs(y) < 1) return 3;
        return -1;
    }
    // The door stands in the first wall of the digits' order, the window in the second, each
    // in its wall's thickness and between its ends, the door on the floor and the window at its
    // sill; one floor lies under the template's room, its top at the floor's level.
    void ExpectOpeningsInWallsAndFloorUnderTheRoom() const {
        std::vector<int> walls; // in the digits' order
        for (int side = 0; side < 4; ++side)
            for (int rank : Walls())
                if (SideOf(rank) == side) walls.push_back(rank);
        const std::vector<int> doors = OfKind(OBJTYPE_DOOR);
        const std::vector<int> windows = OfKind(OBJTYPE_WINDOW);
        ASSERT_EQ(doors.size(), walls.empty() ? 0u : 1u);
        ASSERT_EQ(windows.size(), walls.size() > 1 ? 1u : 0u);
        const std::pair<const std::vector<int>*, size_t> openings[] = {{&doors, 0}, {&windows, 1}};
        for (auto [list, wall] : openings) {
            if (list->empty()) continue;
            SCOPED_TRACE(wall == 0 ? "door" : "window");
            const OBJECT* o = Scene()->UseObject(list->front());
            const OBJECT* w = Scene()->UseObject(walls[wall]);
            EXPECT_EQ(+o->host, +w->order) << "hosted by its wall";
            const Box ob = Outline(list->front()), wb = Outline(walls[wall]);
            EXPECT_GE(ob.left, wb.left - 1);
            EXPECT_LE(ob.right, wb.right + 1);
            EXPECT_GE(ob.bottom, wb.bottom - 1);
            EXPECT_LE(ob.top, wb.top + 1);
            EXPECT_EQ(+o->pos.z, wall == 0 ? 0 : 1000);
        }
        const std::vector<int> floors = Floors();
        ASSERT_EQ(floors.size(), 1u);
        const Box fb = Outline(floors[0]);
        // The floor follows the room's size as the walls do.
        EXPECT_NEAR(fb.left, -Scene()->room.x / 2.0, 1);
        EXPECT_NEAR(fb.right, Scene()->room.x / 2.0, 1);
        EXPECT_NEAR(fb.bottom, -Scene()->room.y / 2.0, 1);
        EXPECT_NEAR(fb.top, Scene()->room.y / 2.0, 1);
        const OBJECT* floor = Scene()->UseObject(floors[0]);
        EXPECT_EQ(floor->pos.z + floor->size.z, 0);
    }
    // The wall's length along the side it stands on.
    int32_t Length(int rank) const { return Scene()->UseObject(rank)->size.x; }

};

std::string TemplateName(int sides) {
    std::string name;
    for (int s = 3; s >= 0; --s)
        name += char('0' + ((sides >> s) & 1));
    return name + ".SCN";
}

// Each template is a room of 4000 x 3000 x 2500 mm with exactly the walls its digits name, on
// their sides (top, right, bottom, left), each as long as its side, the room inside them.
TEST_F(DemoRooms, EveryTemplateHoldsTheWallsItsDigitsName) {
    for (int sides = 0; sides < 16; ++sides) {
        const std::string name = TemplateName(sides);
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name));
        EXPECT_EQ(Keyword("@Scene.Width()"), "4000");
        EXPECT_EQ(Keyword("@Scene.Depth()"), "3000");
        EXPECT_EQ(Keyword("@Scene.Height()"), "2500");
        // The walls, a door when there is a wall, a window when there are two, the floor.
        const int walls = int(Walls().size());
        EXPECT_EQ(Scene()->GetObjectNb(), walls + std::min(walls, 2) + 1);
        int found = 0;
        for (int rank : Walls()) {
            const int side = SideOf(rank);
            ASSERT_GE(side, 0) << "a wall off the room's sides";
            EXPECT_TRUE((sides >> (3 - side)) & 1) << "a wall on side " << side;
            EXPECT_FALSE(found & (1 << side)) << "two walls on side " << side;
            found |= 1 << side;
            EXPECT_EQ(Length(rank), side % 2 ? 3000 : 4000);
            EXPECT_EQ(+Scene()->UseObject(rank)->wallHeight, 2500);
            EXPECT_GT(+Scene()->UseObject(rank)->size.y, 0) << "a thickness";
        }
        const int expected = ((sides & 8) ? 1 : 0) | ((sides & 4) ? 2 : 0) | ((sides & 2) ? 4 : 0) |
                             ((sides & 1) ? 8 : 0);
        EXPECT_EQ(found, expected);
    }
}

// Walls of adjacent sides are joined at their corner, each naming the other; a wall without a
// neighbouring side has free ends. The flat object count sees every wall.
TEST_F(DemoRooms, AdjacentWallsAreJoinedAtTheirCorners) {
    struct Case {
        const char* name;
        int joins; // ends joined, counted on both walls
    } cases[] = {{"1000.SCN", 0}, {"0101.SCN", 0}, {"1100.SCN", 2}, {"1110.SCN", 4},
                 {"1111.SCN", 8}, {"1001.SCN", 2}, {"1010.SCN", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(c.name));
        int joins = 0;
        for (int rank : Walls()) {
            const OBJECT* w = Scene()->UseObject(rank);
            for (int end = 0; end < 2; ++end) {
                if (w->neighbour[end] == -1) continue;
                ++joins;
                const int other = Scene()->GetObjectRankFromOrder(w->neighbour[end]);
                ASSERT_GE(other, 0);
                const OBJECT* o = Scene()->UseObject(other);
                EXPECT_TRUE(o->neighbour[0] == w->order || o->neighbour[1] == w->order);
                EXPECT_EQ((SideOf(rank) + SideOf(other)) % 2, 1) << "sides meeting at a corner";
                EXPECT_NE(+w->cutAngle[end], 0.0) << "the corner is mitred";
            }
        }
        EXPECT_EQ(joins, c.joins);
        EXPECT_EQ(SS0009(0), Scene()->GetObjectNb());
    }
}

// The room panel writes the user's sizes into the loaded template: its walls and its floor
// follow, the walls still on their sides and joined; the door and the window stay in their
// walls.
TEST_F(DemoRooms, WallsFollowTheRoomSizeWrittenAfterTheLoad) {
    ASSERT_TRUE(Load("1111.SCN"));
    ASSERT_EQ(SS0002(0, "@Scene.Width()", "5000"), 1);
    ASSERT_EQ(SS0002(0, "@Scene.Depth()", "3500"), 1);
    ASSERT_EQ(SS0002(0, "@Scene.Height()", "2700"), 1);
    EXPECT_EQ(Keyword("@Scene.Width()"), "5000");
    ASSERT_EQ(Walls().size(), 4u);
    int found = 0;
    for (int rank : Walls()) {
        const int side = SideOf(rank);
        ASSERT_GE(side, 0);
        found |= 1 << side;
        EXPECT_EQ(Length(rank), side % 2 ? 3500 : 5000) << side;
        EXPECT_EQ(+Scene()->UseObject(rank)->wallHeight, 2700) << side;
        const OBJECT* w = Scene()->UseObject(rank);
        EXPECT_NE(+w->neighbour[0], -1) << side;
        EXPECT_NE(+w->neighbour[1], -1) << side;
    }
    EXPECT_EQ(found, 15);
    ExpectOpeningsInWallsAndFloorUnderTheRoom();
    // Smaller than the template as well, as the panel's design sizes make it.
    ASSERT_EQ(SS0002(0, "@Scene.Width()", "3000"), 1);
    ASSERT_EQ(SS0002(0, "@Scene.Depth()", "2500"), 1);
    ExpectOpeningsInWallsAndFloorUnderTheRoom();
}

// In the plan framed on the room, the top wall is drawn at the top of the picture, the left
// one at its left. The plan of 1111.SCN is also written for a look at it.
TEST_F(DemoRooms, ThePlanShowsTheTopWallAtTheTop) {
    constexpr int kWidth = 640, kHeight = 480;
    ASSERT_TRUE(Load("1111.SCN"));
    ASSERT_EQ(SZ1004(0), 1);
    int top = -1, left = -1;
    for (int rank : Walls()) {
        if (SideOf(rank) == 0) top = rank;
        if (SideOf(rank) == 3) left = rank;
    }
    ASSERT_GE(top, 0);
    ASSERT_GE(left, 0);
    EXPECT_LT(SE1021(0, kWidth, kHeight, Scene()->UseObject(top)->pos.y), kHeight / 4);
    EXPECT_LT(SE1020(0, kWidth, kHeight, Scene()->UseObject(left)->pos.x), kWidth / 4);

    const std::string plan = copy_.Path("plan-1111.bmp");
    ASSERT_EQ(SF1005(0, plan.c_str(), kWidth, kHeight, "FFFFFF", 0, 90, 1), 1);
    const Bitmap picture(ReadHostFile(plan));
    ASSERT_EQ(picture.error, "");
    // Walls are drawn dark on white: along the top and the bottom quarter of the picture,
    // across the middle column.
    auto darkRowsIn = [&](int from, int to) {
        int dark = 0;
        for (int y = from; y < to; ++y) {
            const uint32_t c = picture.pixels[size_t(y * kWidth + kWidth / 2)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 160) ++dark;
        }
        return dark;
    };
    EXPECT_GT(darkRowsIn(0, kHeight / 4), 0) << "no wall across the top";
    EXPECT_GT(darkRowsIn(kHeight * 3 / 4, kHeight), 0) << "no wall across the bottom";
    if (const char* keep = std::getenv("DEMO_ROOMS_KEEP_PLAN"))
        std::filesystem::copy_file(plan, keep, std::filesystem::copy_options::overwrite_existing);
}

// Every template holds its door, window and floor where they belong, the floor of the "SOL"
// family. Nothing is selected, and none of them is an estimate line: ticking a wall of a fresh
// template asks nothing.
TEST_F(DemoRooms, DoorInTheFirstWallWindowInTheSecondFloorUnderTheRoom) {
    for (int sides = 0; sides < 16; ++sides) {
        const std::string name = TemplateName(sides);
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name));
        ExpectOpeningsInWallsAndFloorUnderTheRoom();
        const std::vector<int> floors = Floors();
        ASSERT_EQ(floors.size(), 1u);
        char family[16] = {};
        SO1002(0, Scene()->UseObject(floors[0])->id, 175, family, sizeof family);
        EXPECT_STREQ(family, "SOL");
        for (int r = 0; r < Scene()->GetObjectNb(); ++r)
            EXPECT_FALSE(Scene()->UseObject(r)->state & kObjSelected) << r;
        EXPECT_EQ(SH1000(0, 0, 1), 0);
    }
}

// The plan and the perspective of 1001.SCN draw: in the perspective the oak door stands in its
// wall. Both pictures are kept in DEMO_ROOMS_KEEP_VIEWS (a folder) for a look at them.
TEST_F(DemoRooms, ThePlanAndPerspectiveOfARoomDrawItsDoor) {
    constexpr int kWidth = 640, kHeight = 480;
    ASSERT_TRUE(Load("1001.SCN"));
    ASSERT_EQ(SZ1004(0), 1);
    const std::string plan = copy_.Path("plan-1001.bmp");
    ASSERT_EQ(SF1005(0, plan.c_str(), kWidth, kHeight, "FFFFFF", 0, 90, 1), 1);
    const Bitmap picture(ReadHostFile(plan));
    ASSERT_EQ(picture.error, "");
    ASSERT_EQ(SV0000(0, 4), 1);
    ASSERT_EQ(SZ1004(0), 1);
    const std::string pers = copy_.Path("pers-1001.bmp");
    ASSERT_EQ(SF1005(0, pers.c_str(), kWidth, kHeight, "FFFFFF", 0, 90, 2), 1);
    const Bitmap view(ReadHostFile(pers));
    ASSERT_EQ(view.error, "");
    // The oak door shows in its wall: a patch of brown, where walls and floor are grey.
    int brown = 0;
    for (uint32_t c : view.pixels)
        if (int((c >> 16) & 0xFF) > int(c & 0xFF) + 40) ++brown;
    EXPECT_GT(brown, 1000);
    if (const char* keep = std::getenv("DEMO_ROOMS_KEEP_VIEWS")) {
        for (const std::string& file : {plan, pers})
            std::filesystem::copy_file(
                file, std::string(keep) + "/" + std::filesystem::path(file).filename().string(),
                std::filesystem::copy_options::overwrite_existing);
    }
}

// Every template's 3D view opens from inside its room, looking at the walls that can carry
// units (the first of two that face each other), which fill the picture; its light falls on
// them from above. The sides' outward directions: top, right, bottom, left. The pictures are
// kept in DEMO_ROOMS_KEEP_VIEWS (a folder) for a look at them.
TEST_F(DemoRooms, EveryTemplatesPerspectiveLooksFromInsideTheRoomAtItsWalls) {
    constexpr int kWidth = 640, kHeight = 480;
    constexpr int outX[4] = {0, 1, 0, -1}, outY[4] = {1, 0, -1, 0};
    for (int sides = 1; sides < 16; ++sides) {
        const std::string name = TemplateName(sides);
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name));
        ASSERT_EQ(SV0000(0, 4), 1);
        const SCENE* scene = Scene();
        const OBSERVER& eye = scene->store3D.perspective;
        EXPECT_LT(std::abs(eye.eye.x), demo::kRoomWidth / 2) << "the eye is outside the room";
        EXPECT_LT(std::abs(eye.eye.y), demo::kRoomDepth / 2) << "the eye is outside the room";
        EXPECT_GT(+eye.eye.z, 0);
        EXPECT_LT(+eye.eye.z, demo::kRoomHeight);
        // The walls' outward direction, or the first wall's when they face each other out.
        int nx = 0, ny = 0, first = -1;
        for (int s = 0; s < 4; ++s)
            if ((sides >> (3 - s)) & 1) {
                nx += outX[s];
                ny += outY[s];
                if (first < 0) first = s;
            }
        if (nx == 0 && ny == 0) {
            nx = outX[first];
            ny = outY[first];
        }
        const double n = std::hypot(double(nx), double(ny));
        // The way the camera looks, in plan: from the eye to the middle of its field.
        const double lx = (double(eye.fieldA.x) + eye.fieldB.x) / 2 - eye.eye.x;
        const double ly = (double(eye.fieldA.y) + eye.fieldB.y) / 2 - eye.eye.y;
        EXPECT_GT((lx * nx + ly * ny) / (std::hypot(lx, ly) * n), std::cos(M_PI / 4))
            << "the camera looks away from the walls";
        // The light travels toward the walls' faces and down.
        const double h = scene->store3D.light.horizontal, v = scene->store3D.light.vertical;
        EXPECT_GT((std::cos(h) * nx + std::sin(h) * ny) / n, 0.5) << "the light misses the walls";
        EXPECT_GT(-std::sin(v), 0.5) << "from above";
        // The room fills the picture: walls and floor in most columns and rows.
        const std::string pers = copy_.Path("pers-template.bmp");
        ASSERT_EQ(SF1005(0, pers.c_str(), kWidth, kHeight, "FFFFFF", 0, 90, 1), 1);
        const Bitmap view(ReadHostFile(pers));
        ASSERT_EQ(view.error, "");
        size_t drawn = 0;
        for (uint32_t c : view.pixels)
            if ((c & 0xFFFFFF) != 0xFFFFFF) ++drawn;
        EXPECT_GT(drawn * 2, view.pixels.size()) << "the room does not fill the picture";
        if (const char* keep = std::getenv("DEMO_ROOMS_KEEP_VIEWS"))
            std::filesystem::copy_file(pers, std::string(keep) + "/pers-" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// The three sets of DOV.LAY are in the file for every kind of view and load into a scene: the
// room step keeps the furniture's dimensions out and the placing plan shows everything.
TEST_F(DemoRooms, TheStepsLayerSetsLoadAndDiffer) {
    const std::string layers = copy_.Path(demo::kLayersFile);
    LAYERSETS sets;
    std::memset(&sets, 0, sizeof sets);
    ASSERT_EQ(sets.Load(layers.c_str()), 1);
    std::map<std::string, std::string> records;
    for (const char* name : {"Normal", "Furniture", "Pers"}) {
        for (int kind = 0; kind < kLayerViewKinds; ++kind) {
            LIST l;
            l.Create(4, kLayerRecordSize);
            EXPECT_EQ(sets.GetSet(&l, kind, name), 1) << name << " " << kind;
            if (kind == 0 && l.count > 0)
                records[name] = std::string(static_cast<const char*>(l.UseItems()),
                                            size_t(l.count) * kLayerRecordSize);
            l.Destroy();
        }
    }
    sets.Destroy();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records["Normal"], records["Furniture"]);
    EXPECT_NE(records["Pers"], records["Furniture"]);

    ASSERT_TRUE(Load("1111.SCN"));
    // Placed as the program places an article, which builds the loaded scene first.
    const int32_t unitId =
        SE1012(0, "DEMO", "MB1P060", 0, -1, -1, -1, 0, -500, -1, -1, 0.0, 0, 0, 0);
    ASSERT_GE(unitId, 0);
    const int32_t wallId = Scene()->UseObject(Walls()[0])->id;
    auto flags = [&](int32_t id) {
        return Scene()->UseObject(Scene()->GetObjectRankFromId(id))->layerFlags[0];
    };
    struct Case {
        const char* set;
        uint8_t wall, unit;
    } cases[] = {{"Normal", 15, 13}, {"Furniture", 15, 15}, {"Pers", 15, 15}, {"normal", 15, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(SS0010(0, layers.c_str(), c.set), 1);
        EXPECT_EQ(+flags(wallId), +c.wall);
        EXPECT_EQ(+flags(unitId), +c.unit);
    }
}

// The generator gives back the engine INI file and the default session's scene it borrows to
// make the templates.
TEST(DemoRoomsGenerator, GivesTheEngineStateBack) {
    const std::string folder = testsupport::MakeTestFolder("demo-rooms");
    const std::string ini = INIFILE_Get() ? INIFILE_Get() : "";
    SCENE* scene = SDK_DefaultSession()->scene;
    ASSERT_EQ(demo::Generate(folder), "");
    EXPECT_EQ(std::string(INIFILE_Get() ? INIFILE_Get() : ""), ini);
    EXPECT_EQ(SDK_DefaultSession()->scene, scene);
    std::filesystem::remove_all(folder);
}

} // namespace
