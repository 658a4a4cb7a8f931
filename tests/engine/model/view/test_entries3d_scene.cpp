// The 3D entries of a scene built through the production builders from the demo catalogue: the
// articles' block drawings placed where the objects stand, the walls with the holes of the
// openings they host, the entries projected and sorted; and a catalogue block exported as DXF
// faces and drawn as an item picture through the drawing store the engine hands the
// catalogue.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/engine/model/view/swept_order.h"
#include "tests/support/test_folder.h"

#include "engine/base/dibsection.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_pictures.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/block3d.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "engine/model/view/entry3d_hidden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Entries3DScene : public DemoScene3D {
  protected:
    // Draws an item of 600 x 580 x 720 from a 2D or a 3D drawing into a 160 x 120 picture;
    // the number of pixels that are not white, -1 when nothing was drawn.
    static int Painted(CATALOG* c, int drawing2D, int drawing3D) {
        HBITMAP section = DIBSECTION_Create(160, 120);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, section);
        const RECT target{0, 0, 160, 120};
        const POINT3D sizes{600, 580, 720, 0};
        const int ok = c->DrawItem(nullptr, 0, drawing2D, drawing3D, &sizes, 0, 0, 0, nullptr,
                                   nullptr, -1, -1, nullptr, 0, nullptr, 0, 0, 0, 0, dc, &target,
                                   0);
        // The drawing leaves its mapping on the device context: pixels are read in pixels.
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        int count = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
        SelectObject(dc, old);
        DeleteDC(dc);
        DIBSECTION_Destroy(section);
        return ok ? count : -1;
    }
    int System(int kind, int32_t x, int32_t y, int32_t w, int32_t d, int32_t h, int host = -1) {
        OBJECT o = SystemTestObject(kind, x, y, w, d);
        o.size.z = h;
        if (kind == OBJTYPE_WALL) o.wallHeight = h;
        if (host >= 0) o.host = s->UseObject(host)->order;
        return AppendTestRecord(s, o, 100);
    }
    // The types and point counts of a part's primitives.
    std::vector<std::pair<int, int>> PrimitivesOf(int part) {
        std::vector<std::pair<int, int>> out;
        INDEX d{0, 0};
        Space()->layer0.UseCluster(&d, part);
        for (int k = 0; k < d.count; ++k) {
            const auto* p = static_cast<const DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, k));
            int32_t n = 0;
            Space()->points3D0.UseCluster(d.first + k, &n);
            out.emplace_back(p->type, int(n));
        }
        return out;
    }
};

TEST_F(Entries3DScene, ArticlesStandWhereTheirObjectsAre) {
    const int base = Article("MB1P060", 1000, 200);
    const int high = Article("MH1P060", 2000, 200, 2100);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ASSERT_EQ(Space()->GetEntry3DNb(), s->GetObjectNb());
    BOX3D boxes[2]{};
    for (int k = 0; k < 2; ++k) {
        const int rank = k == 0 ? base : high;
        const OBJECT* o = s->UseObject(rank);
        BOX3D& box = boxes[k];
        ASSERT_EQ(Space()->GetEntries3DBox3D(rank, 1, &box), 1) << rank;
        EXPECT_GE(PartsOf(rank).size(), 6u) << "a box drawing has six faces";
        // The block's faces span the object's width, at its position.
        EXPECT_EQ(+box.min.x, +o->pos.x) << rank;
        EXPECT_EQ(+box.max.x, +o->pos.x + o->size.x) << rank;
        EXPECT_GE(+box.max.z - box.min.z, +o->size.z) << rank;
    }
    EXPECT_GE(+boxes[1].min.z, +boxes[0].max.z) << "the wall unit hangs above the base unit";
}

TEST_F(Entries3DScene, AWallShowsTheHolesOfItsWindowsAndIsDrawnWithTheArticles) {
    const int wall = System(OBJTYPE_WALL, 0, 0, 3000, 100, 2500);
    const int window = System(OBJTYPE_WINDOW, 1000, 0, 600, 100, 1100, wall);
    const int article = Article("MB1P060", 200, 200);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    EXPECT_TRUE(PartsOf(window).empty()) << "an opening without a 3D drawing has no faces";
    const std::vector<int> parts = PartsOf(wall);
    ASSERT_EQ(parts.size(), 5u) << "two sides, two ends, the top";
    for (int side : {parts[0], parts[1]}) {
        const auto prims = PrimitivesOf(side);
        ASSERT_EQ(prims.size(), 2u) << "the side face and the window's hole";
        EXPECT_EQ(prims[0], std::make_pair(0, 4));
        EXPECT_EQ(prims[1].first, 2);
    }
    // Seen in perspective from in front, the store projects and sorts: the faces turned to
    // the eye of both objects are drawn, each once.
    OBSERVER& eye = Space()->perspective;
    eye.flags = 0;
    eye.field = M_PI / 3;
    eye.h = 0;
    eye.v = 0;
    eye.eye = POINT3D{1500, -6000, 1200, 0};
    eye.UpdateTrigAndClipPlanes();
    eye.UpdateCameraAxesEye();
    eye.UpdateTrigAndClipPlanes();
    Space()->flags &= ~kStoreParallel;
    Space()->flags |= kStoreProjectionOld;
    EXPECT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    EXPECT_EQ(orvex::SortHiddenFaces(Space(), HWND(0), nullptr), 1);
    std::vector<int32_t> order;
    for (int i = 0; i < Space()->drawOrder.count; ++i)
        order.push_back(*static_cast<const int32_t*>(Space()->drawOrder.UseItem(i)));
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    auto drawn = [&](int rank) {
        int n = 0;
        for (int part : PartsOf(rank))
            n += int(std::count(order.begin(), order.end(), part));
        return n;
    };
    EXPECT_GT(drawn(wall), 0);
    EXPECT_GT(drawn(article), 0);
    EXPECT_EQ(size_t(drawn(wall) + drawn(article)), order.size());
}

TEST_F(Entries3DScene, ABlockIsExportedAsTheDxfOfItsFaces) {
    CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    const std::string folder = testsupport::MakeTestFolder("dxf3d");
    const std::string path = folder + "/block.dxf";
    int answer = -1;
    // The first element of the first block that has one.
    for (int category = 0; category < 16 && answer < 0; ++category)
        for (int block = 0; block < 16 && answer < 0; ++block) {
            ELEMENT e;
            if (D2053(c, &e, category, block, 0)) answer = D2056(c, category, block, 0, 0, path.c_str());
        }
    ASSERT_EQ(answer, 0) << "the engine hands the catalogue its drawing store";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dxf = text.str();
    auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t at = dxf.find(what); at != std::string::npos; at = dxf.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(dxf.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n", 0), 0u);
    EXPECT_EQ(count("\r\nENTITIES\r\n"), 1);
    EXPECT_GE(count("\r\nPOLYLINE\r\n"), 6) << "at least the six faces of a box";
    EXPECT_EQ(count("\r\nPOLYLINE\r\n"), count("\r\nSEQEND\r\n"));
    EXPECT_GE(count("\r\nVERTEX\r\n"), 3 * count("\r\nPOLYLINE\r\n"));
    EXPECT_NE(dxf.find("  0\r\nEOF\r\n"), std::string::npos);
}

TEST_F(Entries3DScene, ItemPicturesAreDrawnFromTheirDrawings) {
    CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->UseList(kCatListDrawings3D)->count, 0);
    ASSERT_GT(c->Get2DDrawingNb(0, 0), 0);
    EXPECT_GT(Painted(c, -1, 0), 0) << "the box's faces leave pixels that are not white";
    // The demo's top views are plan symbols, filled and outlined: they show.
    EXPECT_GT(Painted(c, 0, -1), 0) << "the top view's entry is built and drawn";
}

} // namespace

namespace {

// The kitchen of the scale benchmark, smaller: rows of base units, appliances and wall units
// above them in a room closed by walls, seen from inside by the front wall as the rendered views
// see it. The store's hidden-face order is the swept order of its own overlap graph, so the
// drawing is the sweeps' drawing pixel for pixel.
TEST_F(Entries3DScene, TheBenchmarkKitchenIsOrderedAsTheSweepsOrderIt) {
    struct Kind {
        const char* reference;
        int32_t width;
        bool above;
    };
    const Kind kinds[] = {{"MB1P060", 600, false}, {"MH1P060", 600, true}, {"MB2P080", 800, false},
                          {"MH2P080", 800, true},  {"FOUR", 600, false},   {"MB1P045", 450, false},
                          {"FRIGO", 600, false},   {"MB1P030", 300, false}};
    constexpr int32_t kWidth = 6000, kRow = 1000;
    int32_t x = 200, y = 100;
    for (int k = 0; k < 60; ++k) {
        const Kind& a = kinds[k % 8];
        if (!a.above && x + a.width > kWidth - 200) {
            x = 200;
            y += kRow;
        }
        Article(a.reference, x, y);
        if (!a.above) x += a.width;
    }
    const int32_t depth = y + kRow + 2000;
    System(OBJTYPE_WALL, 0, 0, kWidth, 100, 2500);
    const int right = System(OBJTYPE_WALL, kWidth, 0, depth, 100, 2500);
    s->UseObject(right)->angle = M_PI / 2;
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    OBSERVER& eye = Space()->perspective;
    eye.flags = 0;
    eye.field = 70 * M_PI / 180;
    eye.h = M_PI;
    eye.v = -0.2;
    eye.eye = POINT3D{kWidth / 2, depth - 400, 1700, 0};
    eye.UpdateTrigAndClipPlanes();
    eye.UpdateCameraAxesEye();
    eye.UpdateTrigAndClipPlanes();
    Space()->flags &= ~kStoreParallel;
    Space()->flags |= kStoreProjectionOld;
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);

    VLIST front;
    front.Create(70, 4, 8);
    int cancelled = 0;
    ASSERT_EQ(orvex::BuildOverlapGraph(Space(), &front, 0, "", nullptr, &cancelled), 1);
    const int n = Space()->parts.items.count;
    std::vector<std::vector<int32_t>> graph(size_t(front.clusters.count));
    int links = 0;
    for (int p = 0; p < front.clusters.count; ++p) {
        int32_t count = 0;
        const auto* f = static_cast<const int32_t*>(front.UseCluster(p, &count));
        if (f) graph[size_t(p)].assign(f, f + count);
        links += count;
    }
    front.Destroy();
    EXPECT_GT(links, 100) << "a kitchen full of overlapping faces";
    std::vector<bool> sorted(static_cast<size_t>(n));
    std::vector<int32_t> nearest(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        const auto* part = static_cast<const ENTRY3DPART*>(Space()->parts.items.UseItem(p));
        sorted[size_t(p)] = !(part->flags & kPartNotPending);
        nearest[size_t(p)] = part->bounds[2];
    }
    std::vector<int32_t> expected = SweptOrder(graph, sorted, nearest);
    std::reverse(expected.begin(), expected.end());
    for (int p = n - 1; p >= 0; --p)
        if (static_cast<const ENTRY3DPART*>(Space()->parts.items.UseItem(p))->flags & kPartOverlay)
            expected.push_back(p);

    ASSERT_EQ(orvex::SortHiddenFaces(Space(), HWND(0), nullptr), 1);
    std::vector<int32_t> order;
    for (int i = 0; i < Space()->drawOrder.count; ++i)
        order.push_back(*static_cast<const int32_t*>(Space()->drawOrder.UseItem(i)));
    EXPECT_EQ(order, expected);
}

} // namespace
