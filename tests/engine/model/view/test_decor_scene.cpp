// Decor and shadows of a scene built from the demo catalogue, whose wall units carry a door
// with its front laid on it as decor: the decor drawn for the view, the decor bitmaps
// shared by equal doors in flat decor mode and written as files for the photo renderer, the
// decor of a block preview, and the realist view's shadows.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/support/test_folder.h"

#include "engine/base/dibsection.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/decor.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <vector>

namespace {

class DecorScene : public DemoScene3D {
  protected:
    ENTRY3DPART Part(int index) {
        ENTRY3DPART p;
        std::memcpy(&p, Space()->parts.items.UseItem(index), sizeof p);
        return p;
    }
    // The demo catalogue, the 3D drawing of its wall units' door and a wall unit, whose block
    // names the door's decor.
    void DoorOfAWallUnit(CATALOG** c, int16_t* door, OBJECT* unit) {
        *c = LoadWhole("DEMO");
        ASSERT_NE(*c, nullptr);
        ASSERT_EQ((*c)->Find3DDrawingByName("Door", door) ||
                      (*c)->Find3DDrawingByName("Porte", door),
                  1);
        ASSERT_EQ(unit->InitFromReference("DEMO", "MH1P060", 0, 0), 1);
    }
    // The decor parts of an object's 3D entry.
    std::vector<int> DecorPartsOf(int rank) {
        std::vector<int> out;
        for (int part : PartsOf(rank))
            if (Part(part).flags & kPartDecor) out.push_back(part);
        return out;
    }
    // The camera in front of the articles (which stand along y = 100 with their fronts
    // turned to +y), a little above them.
    void LookAtTheFronts() {
        OBSERVER& eye = Space()->perspective;
        eye.flags = 0;
        eye.field = M_PI / 3;
        eye.h = M_PI; // looking along -y
        eye.v = 0;
        eye.eye = POINT3D{1300, 6000, 1500, 0};
        eye.UpdateTrigAndClipPlanes();
        eye.UpdateCameraAxesEye();
        eye.UpdateTrigAndClipPlanes();
        Space()->flags &= ~kStoreParallel;
        Space()->flags |= kStoreProjectionOld;
        ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
        ASSERT_EQ(orvex::SortHiddenFaces(Space(), HWND(0), nullptr), 1);
    }
    // Every catalogued object's decor rebuilt, as the scene's decor update does it; the
    // ranks of the objects that built some.
    std::vector<int> UpdateDecor(const char* folder = nullptr, double resolution = 0) {
        std::vector<int> rebuilt;
        for (int rank = 0; rank < int(s->GetObjectNb()); ++rank) {
            const OBJECT* o = s->UseObject(rank);
            if (!(o->state & kObjCatalogued)) continue;
            HFILE file = 0;
            const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
            if (!c) continue;
            // The choice lists lie unaligned in the packed object record.
            int16_t blockChoices[16], modelChoices[16];
            std::memcpy(blockChoices, o->blockChoices, sizeof blockChoices);
            std::memcpy(modelChoices, o->modelChoices, sizeof modelChoices);
            const int model = o->model;
            const double scale = 1.0;
            int built = -1;
            EXPECT_EQ(orvex::BuildEntry3DDecor(Space(), rank,
                                               {.catalog = c,
                                                .file = file,
                                                .block = o->block,
                                                .optionRanks = blockChoices,
                                                .optionCount = 16,
                                                .modelChoice = model >= 0 ? model + 1 : -1,
                                                .choiceRanks = modelChoices,
                                                .choiceCount = 16,
                                                .scale = &scale,
                                                .material = uint8_t(o->textureKind),
                                                .texture = int16_t(o->baseTexture),
                                                .objectKind = uint8_t(o->kind),
                                                .folder = folder,
                                                .resolution = resolution},
                                               &built),
                      1);
            if (built == 1) rebuilt.push_back(rank);
        }
        return rebuilt;
    }
    // The layer-1 primitives of a part with their projected points.
    struct Drawn {
        int type;
        std::vector<POINT2D> points;
    };
    std::vector<Drawn> DecorOf(int part) {
        std::vector<Drawn> out;
        INDEX d{0, 0};
        Space()->layer1.UseCluster(&d, part);
        for (int k = 0; k < d.count; ++k) {
            const auto* p = static_cast<const DRAWPRIM*>(Space()->layer1.UseItemInCluster(part, k));
            int32_t n = 0;
            const auto* q = static_cast<const POINT2D*>(Space()->points1.UseCluster(d.first + k, &n));
            Drawn one{p->type, {}};
            if (q && n > 0) one.points.assign(q, q + n);
            out.push_back(one);
        }
        return out;
    }
    DECORBITMAP Bitmap(int index) {
        DECORBITMAP b;
        std::memcpy(&b, Space()->decors.UseItem(index), sizeof b);
        return b;
    }
};

TEST_F(DecorScene, AWallUnitsDoorIsADecorPartTurnedToTheRoom) {
    const int base = Article("MB1P060", 1000, 100);
    const int high = Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    EXPECT_FALSE(DecorPartsOf(base).empty()) << "a base unit's door carries its front too";
    const std::vector<int> doors = DecorPartsOf(high);
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_TRUE(Part(doors[0]).flags & kPartDecorToBuild) << "a new decor part waits for its decor";
    LookAtTheFronts();
    EXPECT_FALSE(Part(doors[0]).flags & (kPartBackFace | kPartOutside))
        << "the door faces the camera in the room: " << std::hex << Part(doors[0]).flags;
}

// Seen from the room, each door gets its front: per door a panel and the closed joint round
// it, projected within the door's own view bounds, side by side on a unit of two doors.
TEST_F(DecorScene, EachDoorIsDrawnWithItsFrontForTheView) {
    const int base = Article("MB1P060", 400, 100);
    const int narrow = Article("MH1P060", 1000, 100, 1440);
    const int wide = Article("MH2P080", 1600, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    EXPECT_EQ(orvex::HasDecorToRebuild(Space()), 1);
    EXPECT_EQ(UpdateDecor(), (std::vector<int>{base, narrow, wide}));
    EXPECT_EQ(orvex::HasDecorToRebuild(Space()), 0) << "every visited part loses its mark";
    EXPECT_TRUE(UpdateDecor().empty()) << "nothing is marked: nothing is built again";
    EXPECT_TRUE(DecorOf(PartsOf(base)[0]).empty()) << "the carcass's own faces have none";
    for (const auto& [rank, doors] : {std::pair{narrow, 1}, std::pair{wide, 2}}) {
        SCOPED_TRACE(doors);
        const int door = DecorPartsOf(rank)[0];
        const std::vector<Drawn> decor = DecorOf(door);
        const ENTRY3DPART part = Part(door);
        std::vector<RECT2D> panels, joints;
        for (const Drawn& d : decor) {
            RECT2D r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (const POINT2D& q : d.points) {
                EXPECT_GE(+q.x, part.bounds[0] - 1);
                EXPECT_LE(+q.x, part.bounds[3] + 1);
                EXPECT_GE(+q.y, part.bounds[1] - 1);
                EXPECT_LE(+q.y, part.bounds[4] + 1);
                r.xmin = std::min(r.xmin, int32_t(q.x));
                r.ymin = std::min(r.ymin, int32_t(q.y));
                r.xmax = std::max(r.xmax, int32_t(q.x));
                r.ymax = std::max(r.ymax, int32_t(q.y));
            }
            if (d.type == primkind::kPolyline && d.points.size() == 5) {
                EXPECT_EQ(+d.points.front().x, +d.points.back().x) << "a closed joint";
                EXPECT_EQ(+d.points.front().y, +d.points.back().y) << "a closed joint";
                joints.push_back(r);
            } else if (d.type == primkind::kPolygon && d.points.size() == 4 &&
                       panels.size() < joints.size() + 1) {
                panels.push_back(r);
            }
        }
        ASSERT_EQ(joints.size(), size_t(doors));
        ASSERT_GE(panels.size(), size_t(doors));
        for (int k = 0; k < doors; ++k) {
            // The joint runs round the panel's edge.
            EXPECT_NEAR(joints[size_t(k)].xmin, panels[size_t(k)].xmin, 1);
            EXPECT_NEAR(joints[size_t(k)].xmax, panels[size_t(k)].xmax, 1);
            EXPECT_NEAR(joints[size_t(k)].ymin, panels[size_t(k)].ymin, 1);
            EXPECT_NEAR(joints[size_t(k)].ymax, panels[size_t(k)].ymax, 1);
        }
        if (doors == 2) {
            const bool apart = panels[0].xmax <= panels[1].xmin + 1 ||
                               panels[1].xmax <= panels[0].xmin + 1;
            EXPECT_TRUE(apart) << "two doors side by side";
        }
    }
    // Moving the camera marks the decor again.
    Space()->perspective.eye.x += 200;
    Space()->perspective.UpdateCameraAxesEye();
    Space()->flags |= kStoreProjectionOld;
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    EXPECT_EQ(UpdateDecor(), (std::vector<int>{base, narrow, wide}));
}

// In flat decor mode the two doors of the same width share one decor bitmap, the wider door
// has its own; a door that goes keeps the shared one for the other; written for the photo
// renderer, the shared bitmap gives its three TGA files.
TEST_F(DecorScene, EqualDoorsShareADecorBitmapWrittenAsFiles) {
    const int first = Article("MH1P060", 1000, 100, 1440);
    const int second = Article("MH1P060", 1600, 100, 1440);
    const int wide = Article("MH2P080", 2200, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAtTheFronts();
    EXPECT_EQ(Space()->SetFlatDecorMode(1), 1);
    EXPECT_EQ(UpdateDecor(nullptr, 0.2), (std::vector<int>{first, second, wide}));
    ASSERT_EQ(+Space()->decors.count, 2);
    const int shared = Part(DecorPartsOf(first)[0]).decor;
    EXPECT_EQ(+Part(DecorPartsOf(second)[0]).decor, shared);
    EXPECT_NE(+Part(DecorPartsOf(wide)[0]).decor, shared);
    const DECORBITMAP b = Bitmap(shared);
    EXPECT_EQ(+b.references, 2);
    EXPECT_EQ(+b.width, 600);
    EXPECT_EQ(+b.height, 720);
    EXPECT_EQ(+b.pixelWidth, 120) << "600 units of 1 mm at 0.2 pixels a millimetre";

    const std::string folder = testsupport::MakeTestFolder("decor");
    EXPECT_EQ(orvex::RenderDecorBitmap(Space(), shared, folder.c_str(), 1), 1);
    EXPECT_EQ(+Bitmap(shared).files, 0x1600);
    const std::string name = "dec" + std::to_string(shared);
    const std::string colour = testsupport::ReadHostFile(folder + "/" + name + ".tga");
    ASSERT_GE(colour.size(), 18u + 120u * 144u * 4u);
    EXPECT_EQ(colour[2], 2) << "true-colour image";
    EXPECT_EQ(uint8_t(colour[16]), 32);
    for (const char* letter : {"r", "s"})
        EXPECT_FALSE(testsupport::ReadHostFile(folder + "/" + name + letter + ".tga").empty());

    ASSERT_EQ(Space()->ClearEntries3D(first, 1), 1);
    EXPECT_EQ(+Space()->decors.count, 2) << "the other door still uses it";
    EXPECT_EQ(+Bitmap(shared).references, 1);
    ASSERT_EQ(Space()->ClearEntries3D(second, 1), 1);
    EXPECT_EQ(+Space()->decors.count, 1);
    EXPECT_EQ(+Part(DecorPartsOf(wide)[0]).decor, 0) << "the rank above the removed one is lowered";
    std::filesystem::remove_all(folder);
}

// A catalogue item drawn from the door's 3D drawing, in a model's finishes, shows the door's
// front only when the block that names the decor is given.
TEST_F(DecorScene, AnItemPictureDrawsTheDecorOfItsBlock) {
    CATALOG* c = nullptr;
    int16_t door = -1;
    OBJECT o;
    ASSERT_NO_FATAL_FAILURE(DoorOfAWallUnit(&c, &door, &o));
    auto painted = [&](int decorBlock) {
        HBITMAP section = DIBSECTION_Create(160, 160);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, section);
        const RECT target{0, 0, 160, 160};
        const POINT3D sizes{600, 330, 720, 0};
        EXPECT_EQ(c->DrawItem(nullptr, 0, -1, door, &sizes, 0, 0, 0, nullptr, nullptr,
                              decorBlock, 1, nullptr, 0, nullptr, 0, 0, 0, 0, dc, &target, 0),
                  1);
        // The drawing leaves its mapping on the device context: pixels are read in pixels.
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
        SelectObject(dc, old);
        DeleteDC(dc);
        DIBSECTION_Destroy(section);
        return pixels;
    };
    // The door's joint, dark grey, shows only with the decor.
    auto dark = [](const std::vector<COLORREF>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [](COLORREF c) { return GetRValue(c) < 0x80; });
    };
    EXPECT_GT(dark(painted(o.block)), 200);
    EXPECT_EQ(dark(painted(-1)), 0);
}

// The block preview lays the decor of the block its first record names: the door shows its
// front (the panel and its joint); without a decor index it shows none.
TEST_F(DecorScene, ABlockPreviewLaysTheDecorOfItsBlock) {
    CATALOG* c = nullptr;
    int16_t door = -1;
    OBJECT o;
    ASSERT_NO_FATAL_FAILURE(DoorOfAWallUnit(&c, &door, &o));
    for (const int decor : {int(o.block), -1}) {
        std::vector<uint8_t> record(kBlockPlacementSize, 0);
        orvex::ItemPut<int16_t>(record.data(), kPlacementDrawing, door);
        const POINT3D size{600, 330, 720, 0};
        std::memcpy(record.data() + kPlacementSize, &size, sizeof size);
        record[kPlacementColour] = 1;
        orvex::ItemPut<int16_t>(record.data(), kPlacementTexture, -1);
        orvex::ItemPut<int32_t>(record.data(), kPlacementDecor, decor);
        SCENE2DSCRATCH preview(kStore3D);
        ASSERT_NE(preview.store, nullptr);
        preview.store->Clear();
        ASSERT_EQ(
            orvex::BuildBlockPreview3D(preview.store, c, 0, record.data(), 1, -1, 0, 0, nullptr),
            1);
        EXPECT_EQ(+preview.store->layer1.items.count, decor >= 0 ? 2 : 0) << decor;
    }
}

// The realist view of a wall unit hanging on a wall, lit from the room: the wall receives
// shadows cast by the unit's parts, which project into the view; the view's own projection
// comes back unchanged.
TEST_F(DecorScene, AWallUnitCastsItsShadowOnTheWallBehindIt) {
    OBJECT w = SystemTestObject(OBJTYPE_WALL, 0, 0, 3000, 100);
    w.size.z = 2500;
    w.wallHeight = 2500;
    const int wall = AppendTestRecord(s, w, 100);
    const int unit = Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    // The wall painted solid: a wall left without fill receives no shadow.
    const SPEN pen{0, 1, 1, 0x808080};
    const SBRUSH brush{0, 0xC0C0C0, -1};
    ASSERT_EQ(Space()->SetEntries3DPensAndBrushes(wall, 1, 4, 1, nullptr, &pen, &brush), 1);
    LookAtTheFronts();
    // The light from the room, a little from the right, 45 degrees down.
    Space()->light.horizontal = -M_PI / 2 + 0.3;
    Space()->light.vertical = -M_PI / 4;
    const std::vector<int> unitParts = PartsOf(unit);
    const int drawOrder = Space()->drawOrder.count;
    EXPECT_EQ(orvex::BuildShadows(Space(), HWND(0), nullptr), 1);
    EXPECT_FALSE(Space()->flags & (kStoreShadowsOld | kStoreShadowProjectionOld));
    EXPECT_EQ(+Space()->drawOrder.count, drawOrder);
    int cast = 0, projected = 0;
    for (int part : PartsOf(wall)) {
        INDEX d{0, 0};
        Space()->layer2.UseCluster(&d, part);
        for (int k = 0; k < d.count; ++k) {
            const auto* p = static_cast<const DRAWPRIM*>(Space()->layer2.UseItemInCluster(part, k));
            const int by = int(p->pen.color);
            if (std::find(unitParts.begin(), unitParts.end(), by) == unitParts.end()) continue;
            ++cast;
            int32_t n = 0;
            Space()->points2.UseCluster(d.first + k, &n);
            if (n >= 3) ++projected;
        }
    }
    EXPECT_GT(cast, 0) << "the unit shades the wall";
    EXPECT_GT(projected, 0) << "and its shadow is seen from the room";
}

} // namespace
