// Shadows of the realist view: computed from the light into layer 2 of the lit faces,
// projected into the view, drawn; and the view's projected state kept while the light uses
// the store, or written to a scratch file and read back.
#include "engine/geometry/geomath.h"
#include "engine/base/dibsection.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/support/test_folder.h"
#include "engine/model/view/draw_dib.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

using geom::kPi;
// Equal channels make the derived colours easy to check: half of 200 is the 100 that the shadow
// brush must hold on this floor.
constexpr COLORREF kFloorColour = RGB(200, 200, 200);
constexpr COLORREF kPlateColour = RGB(40, 80, 200);

// A horizontal face at height z, wound as the top of a solid: lit by a light from above.
Points3D Horizontal(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) {
    // Seen from above with x to the right and y up, the corners run clockwise. Reversed, the same
    // ring faces down, which some tests use to get a face or shadow seen from behind.
    return {P(x0, y0, z), P(x0, y1, z), P(x1, y1, z), P(x1, y0, z)};
}

// The bytes of a list as they stand: header (with or without its block handle) and items.
std::vector<uint8_t> Bytes(const LIST& l, bool withHandle) {
    // A copy of the header, so that clearing its handle for the comparison leaves the list itself
    // alone. Handles have to be left out when the lists were read back from a file, since the same
    // content may then sit in other blocks.
    LIST header = l;
    if (!withHandle) header.data = 0;
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    const auto* items = static_cast<const uint8_t*>(l.UseItems());
    // Only the items in use are taken, not the spare capacity behind them. An empty list without a
    // block gives its header alone.
    if (items) out.insert(out.end(), items, items + size_t(l.count) * size_t(l.itemSize));
    return out;
}

std::vector<uint8_t> Bytes(const VLIST& v, bool withHandle) {
    // Both halves count: two lists with the same items but cut into clusters differently give
    // different bytes.
    std::vector<uint8_t> out = Bytes(v.clusters, withHandle);
    const std::vector<uint8_t> items = Bytes(v.items, withHandle);
    out.insert(out.end(), items.begin(), items.end());
    return out;
}

// The view's projected state: parts, layer-0 2D points, draw order, layer-1 primitives and
// 2D points.
std::vector<std::vector<uint8_t>> ProjectedState(const SCENE2D& s, bool withHandles) {
    // The tests index this result: 0 is the parts and 2 the draw order, so the sequence must not
    // change without them.
    return {Bytes(s.parts, withHandles), Bytes(s.points0, withHandles),
            Bytes(s.drawOrder, withHandles), Bytes(s.layer1, withHandles),
            Bytes(s.points1, withHandles)};
}

// What the cancel callbacks see: the store and the light observer met during the light pass.
SCENE2D* g_store = nullptr;
// The callbacks take no argument, so whatever they need or report goes through these globals.
// SetUp resets them, so that no test sees the counts of the one before.
int g_calls = 0;
bool g_seenLight = false;
OBSERVER g_light{};

// Stops the build at the first call, whatever it sees. The no-clipping flag tells the light's
// observer from the view's, which the tests set without it. The observer is copied here because
// BuildShadows puts the view's own back before it returns.
int CancelAtOnceReadingTheLight() {
    ++g_calls;
    if (g_store && (g_store->elevation.flags & kObserverNoClipping) && !g_seenLight) {
        g_light = g_store->elevation;
        g_seenLight = true;
    }
    return 1;
}

// Stops once the light's projection is complete, that is in its overlap graph.
int CancelInTheLightGraph() {
    // g_store is read without a null test, so this callback is for tests of the Shadows fixture,
    // whose SetUp fills it.
    ++g_calls;
    const bool light = (g_store->elevation.flags & kObserverNoClipping) != 0;
    // During the light pass the projection flag is cleared once all parts are projected, so the
    // first call that finds it clear comes from the step after.
    return light && !(g_store->flags & kStoreProjectionOld) ? 1 : 0;
}

int CancelAlways() {
    ++g_calls;
    return 1;
}

int NeverCancel() {
    ++g_calls;
    return 0;
}

// Gives each test a store with a vertical light, a camera looking down at the floor and a scratch
// folder. The helpers read the shadows back through one numbering: layer2 holds a cluster per
// part, while points3D2 and points2 hold a cluster per shadow primitive, counted over the whole
// layer.
class Shadows : public e3d::Store3DTest {
  protected:
    std::string folder_;

    void SetUp() override {
        // The base fixture goes first, as the lines below read and change s.
        e3d::Store3DTest::SetUp();
        g_store = s;
        g_calls = 0;
        g_seenLight = false;
        std::memset(&g_light, 0, sizeof g_light);
        folder_ = testsupport::MakeTestFolder("shadows");
        // The light straight down: its view is the plan, its depth minus the height.
        s->light.horizontal = kPi / 2;
        // Straight down, a shadow falls exactly below its occluder, so the expected outlines are
        // the occluder's own x and y. In a perspective view the light observer's h is the
        // horizontal angle minus pi / 2, here 0.
        s->light.vertical = -kPi / 2;
        // The middle of the view meets z = 0 at about y = -6000 + 6000 / tan 0.7 = 1123, so faces
        // laid around the origin are in sight.
        LookDown(0, -6000, 6000, -0.7);
    }
    void TearDown() override {
        // Cleared before the base fixture is taken down, so that no pointer to its store is left
        // behind.
        g_store = nullptr;
        std::filesystem::remove_all(folder_);
        e3d::Store3DTest::TearDown();
    }

    // A decor primitive in an entry's layer 1 with its 2D points, as the decor builders
    // leave one.
    void AddDecor(int entry) {
        // Empty clusters are added until the entry has one: with entry 1 and an empty layer the
        // loop adds clusters 0 and 1. A failing ASSERT leaves this helper only, and the calling
        // test goes on.
        while (s->layer1.clusters.count <= entry)
            ASSERT_EQ(s->layer1.AddCluster(nullptr, 0), 1);
        const DRAWPRIM decor = e3d::FacePrimitive(RGB(1, 2, 3));
        ASSERT_EQ(s->layer1.AddItemInCluster(&decor, entry), 1);
        INDEX d{0, 0};
        s->layer1.UseCluster(&d, entry);
        // The number of the new primitive over the whole layer. If the entry's cluster starts at 3
        // and now holds 2 primitives, g is 4, and the 2D points belong in cluster 4 of points1.
        const int g = d.first + d.count - 1;
        // The clusters before g must exist, even if empty, or the square would end up under
        // another primitive's number.
        while (s->points1.clusters.count < g)
            ASSERT_EQ(s->points1.AddCluster(nullptr, 0), 1);
        const POINT2D square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        ASSERT_EQ(s->points1.InsertCluster(square, 4, g), 1);
    }

    // The perspective camera at the eye, looking along +y and down by the angle.
    void LookDown(int32_t x, int32_t y, int32_t z, double down) {
        LookAlongY(x, y, z);
        // LookAlongY has already set up the camera, so what is derived from the old angle has to
        // be computed again after this change.
        s->perspective.v = down;
        s->perspective.UpdateTrigAndClipPlanes();
        s->perspective.UpdateCameraAxesEye();
        s->perspective.UpdateTrigAndClipPlanes();
    }

    // A 3D entry of one face; its part index.
    int Face(const Points3D& pts, COLORREF colour = kFloorColour, int32_t flags = 0) {
        // Each face gets an entry of its own. Flags and state bits set on one therefore leave the
        // others alone, and in a store built by this helper alone the part index also serves as
        // entry index.
        AddEntry();
        return AddFace(pts, colour, flags);
    }

    // The shadow primitives of a part (layer 2) and the 3D points of each.
    std::vector<DRAWPRIM> ShadowsOn(int part) const {
        std::vector<DRAWPRIM> out;
        // Before a build, layer 2 may hold fewer clusters than there are parts. That reads as no
        // shadow.
        if (part >= s->layer2.clusters.count) return out;
        int32_t n = 0;
        const auto* p = static_cast<const DRAWPRIM*>(s->layer2.UseCluster(part, &n));
        for (int i = 0; p && i < n; ++i)
            out.push_back(p[i]);
        return out;
    }
    Points3D ShadowPoints(int part, int k) const {
        INDEX d{0, 0};
        // Fetches the range of the part's primitives; d.first + k is then the number of shadow k
        // over the layer. If part 0 has two shadows, shadow 0 of part 1 has its points in cluster
        // 2. The caller must know that shadow k exists.
        s->layer2.UseCluster(&d, part);
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(s->points3D2.UseCluster(d.first + k, &n));
        return p ? Points3D(p, p + n) : Points3D{};
    }
    std::vector<POINT2D> ShadowView(int part, int k) const {
        INDEX d{0, 0};
        s->layer2.UseCluster(&d, part);
        int32_t n = 0;
        // An empty result means either that the projection has not come this far or that it left
        // the shadow out, so a test that cares must check the cluster count as well.
        if (d.first + k >= s->points2.clusters.count) return {};
        const auto* p = static_cast<const POINT2D*>(s->points2.UseCluster(d.first + k, &n));
        return p ? std::vector<POINT2D>(p, p + n) : std::vector<POINT2D>{};
    }

    // The corners of a ring as a sorted list, to compare rings whatever their start.
    static std::vector<std::vector<int32_t>> Corners(const Points3D& pts, int tolerance) {
        std::vector<std::vector<int32_t>> out;
        for (const POINT3D& p : pts) {
            const auto snap = [&](int32_t v) {
                // Rounds to a multiple of tolerance + 1. With tolerance 2 the values 998, 999 and
                // 1000 all become 999, which absorbs small rounding differences of the shadow
                // computation.
                return int32_t(std::lround(double(v) / (tolerance + 1)) * (tolerance + 1));
            };
            out.push_back({snap(p.x), snap(p.y), snap(p.z)});
        }
        // Sorting drops the direction of the ring along with its start, so the winding needs a
        // check of its own.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Reads the observer from inside a cancelled build, once per kind of view. The light's own angles
// count only in perspective: 0.9 - pi / 2 = -0.671 for h. In an elevation the light follows the
// view instead, and h is 0.3 - pi / 8 = -0.093 whatever light.horizontal says.
TEST_F(Shadows, TheLightObserverLooksAlongTheLight) {
    struct Case {
        const char* what;
        bool elevation;
        double h, v; // expected angles of the light observer
    } cases[] = {
        // From aside of an elevation view by 3 pi / 8 and above it by pi / 12.
        {"elevation", true, 0.3 + 3 * kPi / 8 - kPi / 2, 0.1 - kPi / 12},
        {"perspective", false, 0.9 - kPi / 2, -0.4},
    };
    // One face is enough, but it is needed: a store without 3D entries is finished without a light
    // pass.
    Face(Horizontal(0, 0, 1000, 1000, 0));
    for (const Case& c : cases) {
        s->elevation.flags = kObserverElevation;
        s->elevation.h = 0.3;
        s->elevation.v = 0.1;
        s->light.horizontal = 0.9;
        s->light.vertical = -0.4;
        if (c.elevation)
            s->flags |= kStoreParallel;
        else
            s->flags &= ~kStoreParallel;
        const OBSERVER before = s->elevation;
        // The shadows-old flag is masked out because the cancel itself leaves it set; the other
        // flags must come back as they were.
        const int32_t flagsBefore = s->flags & ~kStoreShadowsOld;
        // Without this reset the second case would be checked against the observer caught in the
        // first.
        g_seenLight = false;
        EXPECT_EQ(orvex::BuildShadows(s, 0, CancelAtOnceReadingTheLight), 0) << c.what;
        ASSERT_TRUE(g_seenLight) << c.what;
        // The unary plus hands over the value instead of a reference to the member, as the test
        // macros take their arguments by reference.
        EXPECT_NEAR(+g_light.h, c.h, 1e-12) << c.what;
        EXPECT_NEAR(+g_light.v, c.v, 1e-12) << c.what;
        EXPECT_EQ(+g_light.flags, kObserverElevation | kObserverNoClipping) << c.what;
        EXPECT_EQ(+g_light.eyeCam.x, 0) << c.what;
        // The view's own observer and flags come back; the shadows stay to be computed.
        EXPECT_EQ(std::memcmp(&before, &s->elevation, sizeof before), 0) << c.what;
        EXPECT_EQ(s->flags & ~kStoreShadowsOld, flagsBefore) << c.what;
        EXPECT_NE(s->flags & kStoreShadowsOld, 0) << c.what;
    }
}

TEST_F(Shadows, AnOccluderCastsItsOutlineOnTheFaceBelow) {
    const int floor = Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    const int plate = Face(Horizontal(-500, -300, 700, 900, 1000), kPlateColour);
    s->flags |= kStoreShadowsOld;
    ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    EXPECT_EQ(s->flags & (kStoreShadowsOld | kStoreShadowProjectionOld), 0);
    // Parts without a shadow get an empty cluster too, so that part numbers and cluster numbers
    // agree.
    EXPECT_EQ(+s->layer2.clusters.count, +s->parts.items.count);
    const std::vector<DRAWPRIM> onFloor = ShadowsOn(floor);
    ASSERT_EQ(onFloor.size(), 1u);
    const DRAWPRIM& d = onFloor[0];
    EXPECT_EQ(+d.type, primkind::kPolygon);
    EXPECT_EQ(+d.value, -1);
    EXPECT_EQ(+d.flags, 0);
    // The pen is a carrier for data here: its colour field holds a part number, not a colour.
    EXPECT_EQ(+d.pen.style, 5);
    EXPECT_EQ(uint32_t(d.pen.color), uint32_t(plate)) << "the pen names the occluding part";
    EXPECT_EQ(+d.brush.style, 0);
    EXPECT_EQ(+d.brush.hatch, -1);
    EXPECT_EQ(uint32_t(d.brush.color), uint32_t(RGB(100, 100, 100))) << "the face's colour halved";
    // Straight down, the shadow is the plate's outline on the floor.
    EXPECT_EQ(Corners(ShadowPoints(floor, 0), 2), Corners(Horizontal(-500, -300, 700, 900, 0), 2));
    EXPECT_TRUE(ShadowsOn(plate).empty()) << "nothing stands above the plate";
    // Projected into the view, clockwise.
    const std::vector<POINT2D> view = ShadowView(floor, 0);
    ASSERT_GE(view.size(), 3u);
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(view.data(), int(view.size())));
}

TEST_F(Shadows, ComputedAgainTheShadowsReplaceTheOldOnes) {
    // A store without 3D entries has nothing to shade and is done.
    s->flags |= kStoreShadowsOld;
    EXPECT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    EXPECT_EQ(s->flags & kStoreShadowsOld, 0);
    EXPECT_EQ(+s->layer2.items.count, 0);

    const int floor = Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    const int plate = Face(Horizontal(-500, -500, 500, 500, 900), kPlateColour);
    ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    ASSERT_EQ(ShadowsOn(floor).size(), 1u);
    // The plate moved aside, off the floor: its old shadow goes.
    INDEX d{0, 0};
    // d.first is the number of the plate's first primitive over layer 0, and that number selects
    // its cluster of points.
    ASSERT_NE(s->layer0.UseCluster(&d, plate), nullptr);
    auto* pts = static_cast<POINT3D*>(s->points3D0.UseCluster(d.first, nullptr));
    ASSERT_NE(pts, nullptr);
    // Moves the plate to x 4500 to 5500, past the floor's edge at 2000. The points are changed in
    // place and no flag is set, so the next call has to recompute although the last one finished.
    for (int i = 0; i < 4; ++i)
        pts[i].x += 5000;
    EXPECT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    EXPECT_TRUE(ShadowsOn(floor).empty());
    // The points of the old shadow must go with the primitive, or the cluster numbers of the next
    // shadows would not fit.
    EXPECT_EQ(+s->points3D2.items.count, 0);
}

// The cases bracket the limit between 0.019 and 0.05. The light's depth runs along the world's z,
// so for this wall the ratio is lean / 1000: a lean of 19 over a height of 1000 gives 0.019, still
// too steep to be shaded.
TEST_F(Shadows, AFaceEdgeOnFromTheLightGetsNoShadow) {
    struct Case {
        double tilt; // |n.y| / (|n.x| + |n.z|) as the light sees the wall
        bool shadowed;
    } cases[] = {{0.01, false}, {0.019, false}, {0.05, true}, {0.3, true}};
    for (const Case& c : cases) {
        s->Clear();
        // A wall leaning a little out of the vertical, under a roof that covers it.
        const int32_t lean = int32_t(std::lround(1000 * c.tilt));
        Points3D wall{P(0, 0, 0), P(0, 2000, 0), P(lean, 2000, 1000), P(lean, 0, 1000)};
        // A wall turned away from the light would get no shadow either. Fixing the side it shows
        // makes sure that a missing shadow is due to the tilt.
        if (e3d::FaceNormal(wall, 0).z > 0) std::reverse(wall.begin(), wall.end());
        const int w = Face(wall);
        // The roof lies at 1500, over the wall's top at 1000, and reaches x = 500, past the
        // largest lean of 300. Every wall of the table is therefore covered whole.
        Face(Horizontal(-500, -500, 500, 2500, 1500), kPlateColour);
        ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1) << c.tilt;
        EXPECT_EQ(!ShadowsOn(w).empty(), c.shadowed) << c.tilt;
    }
}

TEST_F(Shadows, AnOccluderWithAHoleCastsItsShadowThenTheLitHole) {
    const int floor = Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    const int plate = Face(Horizontal(-1000, -1000, 1000, 1000, 800), kPlateColour);
    // The hole given the other way round: it is turned to run as the outline does.
    const Points3D hole{P(-200, -200, 800), P(300, -200, 800), P(300, 300, 800), P(-200, 300, 800)};
    const DRAWPRIM h = e3d::FacePrimitive(kPlateColour, primkind::kHole);
    // The hole goes to the last entry, so this must follow the plate directly, with no other face
    // added between.
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&h, hole.data(), int(hole.size())), 1);
    ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    const std::vector<DRAWPRIM> onFloor = ShadowsOn(floor);
    // The order matters: the shadow comes first and the hole after it, to give back the light
    // inside. Both name the plate in their pen.
    ASSERT_EQ(onFloor.size(), 2u);
    EXPECT_EQ(+onFloor[0].type, primkind::kPolygon);
    EXPECT_EQ(+onFloor[1].type, primkind::kHole);
    EXPECT_EQ(uint32_t(onFloor[1].pen.color), uint32_t(plate));
    EXPECT_EQ(Corners(ShadowPoints(floor, 0), 2),
              Corners(Horizontal(-1000, -1000, 1000, 1000, 0), 2));
    EXPECT_EQ(Corners(ShadowPoints(floor, 1), 2), Corners(Horizontal(-200, -200, 300, 300, 0), 2));
}

// The tile lies well inside the plate above it. Under a plain occluder its shadow is computed and
// only has to match within the tolerance; under a patterned one the tile's own ring is taken over
// and marked with the flag 0x8000.
TEST_F(Shadows, AFaceWhollyInAPatternedShadowTakesItsOwnOutline) {
    struct Case {
        const char* what;
        uint16_t style;
        int16_t hatch;
        bool whole;
    } cases[] = {
        {"plain solid", BS_SOLID, -1, false},
        {"hatched", BS_HATCHED, 3, true},
        {"solid with a pattern number", BS_SOLID, 0, true},
    };
    const Points3D tile = Horizontal(100, 100, 400, 300, 0);
    for (const Case& c : cases) {
        s->Clear();
        const int receiver = Face(tile);
        const int plate = Face(Horizontal(-1000, -1000, 1000, 1000, 700), kPlateColour);
        auto* caster = static_cast<DRAWPRIM*>(s->layer0.UseItemInCluster(plate, 0));
        // Written straight into the stored primitive before the build. A solid brush whose hatch
        // is not -1 counts as patterned, as the last row shows.
        caster->brush.style = c.style;
        caster->brush.hatch = c.hatch;
        ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1) << c.what;
        const std::vector<DRAWPRIM> got = ShadowsOn(receiver);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ((got[0].flags & 0x8000) != 0, c.whole) << c.what;
        const Points3D pts = ShadowPoints(receiver, 0);
        if (c.whole) {
            ASSERT_EQ(pts.size(), tile.size()) << c.what;
            // Compared point by point without tolerance, so start and direction must also be those
            // of the tile.
            for (size_t i = 0; i < pts.size(); ++i) {
                EXPECT_EQ(+pts[i].x, +tile[i].x) << c.what;
                EXPECT_EQ(+pts[i].y, +tile[i].y) << c.what;
                EXPECT_EQ(+pts[i].z, +tile[i].z) << c.what;
            }
        } else {
            EXPECT_EQ(Corners(pts, 2), Corners(tile, 2)) << c.what;
        }
    }
}

// Each row after the first changes one thing that takes the floor or the plate out of the shadows.
// The first row shows that the same pair does give a shadow when nothing is changed.
TEST_F(Shadows, PartsLeftOutNeitherReceiveNorCast) {
    struct Case {
        const char* what;
        int32_t floorFlags, plateFlags;
        uint8_t plateState;
        bool hollowPlate;
        bool shadowed;
    } cases[] = {
        {"both take part", 0, 0, 0, false, true},
        {"floor receives none", 0x200000, 0, 0, false, false},
        {"plate casts none", 0, 0x400000, 0, false, false},
        {"plate's entry without shadow", 0, 0, 0x08, false, false},
        {"plate without fill", 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        s->Clear();
        const int floor = Face(Horizontal(-2000, -2000, 2000, 2000, 0), kFloorColour, c.floorFlags);
        const int plate = Face(Horizontal(-500, -500, 500, 500, 900), kPlateColour, c.plateFlags);
        // The part index is passed as an entry index, which holds because each face here is an
        // entry of its own.
        if (c.plateState) s->SetEntriesStateBits(plate, 1, c.plateState, 1);
        if (c.hollowPlate)
            static_cast<DRAWPRIM*>(s->layer0.UseItemInCluster(plate, 0))->brush.style = BS_HOLLOW;
        ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1) << c.what;
        EXPECT_EQ(!ShadowsOn(floor).empty(), c.shadowed) << c.what;
    }
}

TEST_F(Shadows, ACancelInTheLightGraphKeepsTheViewAsItWas) {
    AddBox(P(-300, -300, 0), P(300, 300, 600), kPlateColour);
    Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    // Gives the view a complete projection and draw order, so that there is something to lose when
    // the light pass uses the same members.
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    AddDecor(0); // so that every member holds something
    s->flags |= kStoreShadowsOld;
    // With the handles included, equal bytes also mean that the view's own blocks were put back,
    // not rebuilt with the same content.
    const auto before = ProjectedState(*s, true);
    const int32_t flagsBefore = s->flags;
    const OBSERVER elevationBefore = s->elevation;
    // More bytes than the bare header means that the draw order has items; comparing an empty one
    // would prove little.
    ASSERT_FALSE(before[2].size() <= sizeof(LIST)) << "a draw order to keep";

    EXPECT_EQ(orvex::BuildShadows(s, 0, CancelInTheLightGraph), 0);
    // More calls than parts show that the cancel did not come at the very start of the pass.
    EXPECT_GT(g_calls, +s->parts.items.count) << "the projection from the light was complete";
    EXPECT_EQ(ProjectedState(*s, true), before) << "the same blocks with the same bytes";
    EXPECT_EQ(+s->flags, flagsBefore);
    EXPECT_EQ(std::memcmp(&elevationBefore, &s->elevation, sizeof elevationBefore), 0);
    EXPECT_EQ(+s->layer2.items.count, 0) << "no shadow built";

    // The next call, not cancelled, completes.
    EXPECT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    EXPECT_EQ(s->flags & kStoreShadowsOld, 0);
    // The same holds after a build that runs to its end: the light pass leaves no trace in the
    // view's projection.
    EXPECT_EQ(ProjectedState(*s, true), before);
}

TEST_F(Shadows, WithoutMemoryTheComputationStaysToBeDone) {
    Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    Face(Horizontal(-500, -500, 500, 500, 900), kPlateColour);
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    const auto before = ProjectedState(*s, true);
    s->flags |= kStoreShadowsOld;
    // Every allocation of the light pass fails, from the copy of the parts on.
    for (int skip : {0, 1, 2, 3, 4, 6, 8}) {
        // Lets the first skip allocations through and fails the following ones, so each round
        // breaks the build at a later step. Whatever the step, the view's blocks must be back in
        // place and the shadows still marked old.
        platform::HeapInjectFailures(skip, 1000);
        const int r = orvex::BuildShadows(s, 0, nullptr);
        // Lifted before the checks, so that only the build runs short of memory and the next round
        // starts afresh.
        platform::HeapClearFailures();
        EXPECT_EQ(r, 0) << skip;
        EXPECT_NE(s->flags & kStoreShadowsOld, 0) << skip;
        EXPECT_EQ(ProjectedState(*s, true), before) << skip;
    }
    EXPECT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    EXPECT_EQ(s->flags & kStoreShadowsOld, 0);
}

TEST_F(Shadows, ProjectionLeavesOutShadowsSeenFromBehind) {
    const int floor = Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    // Projects the parts, which settles what faces the view before any shadow is looked at.
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    // Layer 2 is filled by hand instead of by BuildShadows, to get windings and a point count that
    // can be chosen freely.
    s->layer2.Clear();
    s->points3D2.Clear();
    ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
    // The primitives go into the last cluster, the only one here, so the floor has to be part 0
    // for them to be its shadows.
    ASSERT_EQ(floor, 0);
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    Points3D ring = Horizontal(-500, -500, 500, 500, 0);
    ASSERT_EQ(s->AddLastShadowPrimitive3D(&d, ring.data(), 4), 1);
    // The same square, now seen from behind, so that the winding is the only difference from the
    // first.
    std::reverse(ring.begin(), ring.end());
    ASSERT_EQ(s->AddLastShadowPrimitive3D(&d, ring.data(), 4), 1);
    const Points3D line{P(0, 0, 0), P(100, 0, 0)};
    ASSERT_EQ(s->AddLastShadowPrimitive3D(&d, line.data(), 2), 1);

    s->flags |= kStoreShadowProjectionOld;
    EXPECT_EQ(orvex::ProjectShadows(s, 0, NeverCancel), 1);
    EXPECT_EQ(s->flags & kStoreShadowProjectionOld, 0);
    // A shadow left out still gets an empty cluster. Otherwise the points of those after it would
    // slip under the wrong primitive.
    EXPECT_EQ(+s->points2.clusters.count, 3);
    EXPECT_EQ(ShadowView(floor, 0).size(), 4u);
    EXPECT_TRUE(ShadowView(floor, 1).empty()) << "counter-clockwise in the view";
    EXPECT_TRUE(ShadowView(floor, 2).empty()) << "fewer than 3 points";

    // A cancel leaves the projection to be done again.
    EXPECT_EQ(orvex::ProjectShadows(s, 0, CancelAlways), 0);
    EXPECT_NE(s->flags & kStoreShadowProjectionOld, 0);
    // A face turned away from the view shows none of its shadows.
    s->parts.items.UseItem(floor);
    // The mark alone is enough: shadow 0, with its 4 points just before, now gives none although
    // its own ring has not changed.
    static_cast<ENTRY3DPART*>(s->parts.items.UseItem(floor))->flags |= kPartBackFace;
    EXPECT_EQ(orvex::ProjectShadows(s, 0, nullptr), 1);
    EXPECT_TRUE(ShadowView(floor, 0).empty());
}

TEST_F(Shadows, ProjectionOfAStoreWithoutShadowsIsDone) {
    Face(Horizontal(-2000, -2000, 2000, 2000, 0));
    ASSERT_EQ(s->Observe(0, nullptr), 1);
    const POINT2D stale[2] = {{1, 1}, {2, 2}};
    ASSERT_EQ(s->points2.AddCluster(stale, 2), 1);
    EXPECT_EQ(+s->layer2.clusters.count, 0);
    // Succeeds even with a callback that stops at every call, as there is no shadow to project.
    // The stale points are dropped all the same, since they belong to nothing in layer 2.
    EXPECT_EQ(orvex::ProjectShadows(s, 0, CancelAlways), 1);
    EXPECT_EQ(+s->points2.items.count, 0) << "the old 2D points are dropped";
}

TEST_F(Shadows, DrawnRealistTheShadowDarkensTheFloorWhereItFalls) {
    // The light from the side and above, so that the box's shadow reaches out on the floor.
    s->light.horizontal = kPi / 2 + 0.4;
    // At this angle the box, 900 high, throws a shadow of about 900 / tan 0.9 = 714 units, long
    // enough to show beside it.
    s->light.vertical = -0.9;
    const int floor = Face(Horizontal(-4000, -2000, 4000, 6000, 0));
    AddBox(P(-400, 400, 0), P(400, 1200, 900), kPlateColour);
    // The drawing below goes by the draw order, which this call produces.
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    ASSERT_EQ(orvex::BuildShadows(s, 0, nullptr), 1);
    ASSERT_FALSE(ShadowsOn(floor).empty());

    const RECT2D world{-16000, -16000, 16000, 16000};
    const int side = 400;
    // One pixel covers 80 units of the projected view.
    const double scale = 32000.0 / side;
    HBITMAP b = orvex::DrawEntriesInDIB(s, -1, nullptr,
                                        kDrawColour | kDrawLayer0 | kDrawByOrder | kDrawShadows, 0,
                                        MM_ANISOTROPIC, &world, side, side, RGB(255, 255, 255));
    ASSERT_NE(b, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(b, &ds));
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    // The bitmap's rows are stored from the bottom up, so the top line y = 0 is row 399 of 400.
    // Each pixel has three bytes in the order blue, green, red.
    auto pixel = [&](int x, int y) {
        const uint8_t* p =
            bits + size_t(ds.dsBm.bmHeight - 1 - y) * ds.dsBm.bmWidthBytes + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    };
    // The projected shadow rings of the floor, in pixels.
    std::vector<std::vector<POINT2D>> rings;
    // Turns view units into pixels with y pointing down: the point (800, 1600) becomes (16800 /
    // 80, 14400 / 80) = (210, 180).
    for (size_t k = 0; k < ShadowsOn(floor).size(); ++k) {
        std::vector<POINT2D> ring = ShadowView(floor, int(k));
        for (POINT2D& p : ring)
            p = POINT2D{int32_t((p.x + 16000) / scale), int32_t((16000 - p.y) / scale)};
        if (ring.size() >= 3) rings.push_back(ring);
    }
    ASSERT_FALSE(rings.empty());
    // The margin of one pixel takes up the truncation to whole pixels above, which need not agree
    // with the rounding of the drawing.
    auto near = [&](int x, int y) {
        // Within a pixel of a shadow ring (its inside or its edge).
        for (const auto& ring : rings)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const POINT2D q{x + dx, y + dy};
                    if (PT221(&q, ring.data(), int(ring.size()), 0) >= 0) return true;
                }
        return false;
    };
    // The colour to find in the bitmap is 140, not the 100 stored in the shadow's brush.
    const COLORREF shadow = RGB(140, 140, 140);
    int inside = 0, outside = 0, floorOutside = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const COLORREF c = pixel(x, y);
            const bool in = near(x, y);
            // The shadow is a stipple, so only part of the pixels inside a ring have its colour. A
            // minimum is asked for inside, but none at all may lie outside.
            if (c == shadow) (in ? inside : outside) += 1;
            if (!in && c == kFloorColour) ++floorOutside;
        }
    // Released only after the last pixel is read, as bits points into the bitmap's own memory.
    DeleteObject(b);
    EXPECT_GT(inside, 20) << "the stipple of the shadow colour";
    EXPECT_EQ(outside, 0);
    EXPECT_GT(floorOutside, 1000) << "the lit floor keeps its colour";
}

// Needs no store. The exact text is compared because each one must keep its two long arguments,
// the current face and the total.
TEST(ShadowProgress, TheProgressTextsAreInTheEnginesStringTable) {
    const struct {
        int id;
        const char* text;
    } cases[] = {{384, "Calcul des ombres : face %ld / %ld"},
                 {385, "Projection des ombres : face %ld / %ld"}};
    for (const auto& c : cases) {
        const char* text = orvex::EngineString(c.id);
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_STREQ(text, c.text);
    }
}

// ---- The projection parked in a file ---------------------------------------------------

class ProjectionFile : public Shadows {
  protected:
    std::string path_;
    void SetUp() override {
        Shadows::SetUp();
        // A fixed name in the test's own folder, so files of different tests cannot meet and
        // TearDown removes what is left.
        path_ = folder_ + "/xw1.TMP";
        AddBox(P(-300, -300, 0), P(300, 300, 600), kPlateColour);
        Face(Horizontal(-2000, -2000, 2000, 2000, 0));
        ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
        AddDecor(1);
        // Starts with both flags clear, so that one found set after a load was set by the load.
        s->flags &= ~(kStoreProjectionOld | kStoreOrderOld);
    }
    // symlink_status looks at the name itself and does not follow it, so a link counts as existing
    // even when its target is gone.
    bool Exists() const { return std::filesystem::exists(std::filesystem::symlink_status(path_)); }
};

TEST_F(ProjectionFile, ARoundTripGivesBackTheProjectedState) {
    // The handles are left out, since the lists read back may live in new blocks.
    const auto before = ProjectedState(*s, false);
    ASSERT_EQ(orvex::SaveProjectionToFile(s, path_.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the owner's alone";
    EXPECT_EQ(ProjectedState(*s, false)[0], before[0]) << "the parts stay";
    // Saving empties these members, which leaves the store free for the light. The parts are
    // written too but also stay in memory.
    EXPECT_EQ(s->points0.items.count + s->drawOrder.count + s->layer1.items.count +
                  s->points1.items.count,
              0);
    ASSERT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 1);
    EXPECT_EQ(ProjectedState(*s, false), before);
    EXPECT_EQ(s->flags & (kStoreProjectionOld | kStoreOrderOld), 0);
    EXPECT_FALSE(Exists()) << "deleted once read";
}

TEST_F(ProjectionFile, ADamagedFileIsReadAsNothing) {
    // Takes one sound file as a model for the damaged ones. The load right after puts the store
    // back in order and removes the file.
    ASSERT_EQ(orvex::SaveProjectionToFile(s, path_.c_str()), 1);
    const std::string good = testsupport::ReadHostFile(path_);
    ASSERT_GT(good.size(), 200u);
    ASSERT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 1);
    // The file opens with the parts: a 20-byte header and 8 bytes per cluster, then a 20-byte
    // header and 64 bytes per item. With 2 clusters and 7 items that makes 20 + 16 + 20 + 448 =
    // 504, where the 2D points begin.
    const int32_t partsBytes = 20 + s->parts.clusters.count * 8 + 20 + s->parts.items.count * 64;
    const int32_t points0At = partsBytes;
    // Overwrites one or two 32-bit fields in a copy of the sound file. Offset 0 for the second
    // means that there is none. Within a list header the count is at 0, the capacity at 8 and the
    // item size at 12.
    auto with = [&](size_t at, int32_t value, size_t at2 = 0, int32_t value2 = 0) {
        std::string bad = good;
        std::memcpy(&bad[at], &value, sizeof value);
        if (at2) std::memcpy(&bad[at2], &value2, sizeof value2);
        return bad;
    };
    // Each row breaks one rule and leaves the rest plausible. The count past the file, for
    // instance, raises the capacity along with it, so that only the size of the file can give it
    // away.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated in the parts", good.substr(0, 100)},
        {"truncated at the end", good.substr(0, good.size() - 3)},
        {"empty", std::string()},
        {"parts of another item size", with(20 + size_t(s->parts.clusters.count) * 8 + 12, 60)},
        {"2D points of another item size", with(size_t(points0At) + 12, 16)},
        {"count over the capacity", with(size_t(points0At), 0x7ffffff0)},
        {"count past the file",
         with(size_t(points0At), 0x10000000, size_t(points0At) + 8, 0x10000000)},
        {"negative count", with(size_t(points0At), -5)},
        {"clusters past the items", with(size_t(points0At) + 20 + 4, 1 << 20)},
        {"parts not chained", with(20 + 4, 99)},
    };
    for (const Case& c : cases) {
        // Written anew for every case, because a load removes the file even when it refuses it.
        testsupport::WriteHostFile(path_, c.bytes);
        // Cleared first, so that finding both set afterwards proves that the failed load asks for
        // a new projection and sort.
        s->flags &= ~(kStoreProjectionOld | kStoreOrderOld);
        EXPECT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 0) << c.what;
        EXPECT_EQ(s->flags & (kStoreProjectionOld | kStoreOrderOld),
                  kStoreProjectionOld | kStoreOrderOld)
            << c.what;
        EXPECT_FALSE(Exists()) << c.what;
        // The next drawing projects and sorts again.
        EXPECT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1) << c.what;
        EXPECT_GT(+s->drawOrder.count, 0) << c.what;
    }
    // No file at all: the members stay empty.
    s->flags &= ~(kStoreProjectionOld | kStoreOrderOld);
    EXPECT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 0);
    EXPECT_EQ(s->flags & (kStoreProjectionOld | kStoreOrderOld),
              kStoreProjectionOld | kStoreOrderOld);
    // No list may be left half filled after a failure.
    EXPECT_EQ(s->points0.items.count + s->drawOrder.count + s->layer1.items.count +
                  s->points1.items.count,
              0);

    // A sound file of the store as it was before a part was added.
    ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1);
    ASSERT_EQ(orvex::SaveProjectionToFile(s, path_.c_str()), 1);
    // The file is sound in itself, but it describes one part fewer than the store now has. Its
    // points and order would no longer fit, so it must be refused.
    Face(Horizontal(0, 0, 100, 100, 50));
    s->flags &= ~(kStoreProjectionOld | kStoreOrderOld);
    EXPECT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 0);
    EXPECT_EQ(s->flags & (kStoreProjectionOld | kStoreOrderOld),
              kStoreProjectionOld | kStoreOrderOld);
    EXPECT_EQ(+s->parts.items.count, s->GetEntryNb()) << "the store's own parts stay";
    EXPECT_FALSE(Exists());
}

TEST_F(ProjectionFile, ALinkAtTheNameIsNeitherWrittenNorRead) {
    const std::string target = folder_ + "/target";
    testsupport::WriteHostFile(target, "precious");
    std::filesystem::create_symlink(target, path_);
    const auto before = ProjectedState(*s, false);
    // The refusal has to come before the members are emptied, or the projection would be lost
    // without a file to read it from.
    EXPECT_EQ(orvex::SaveProjectionToFile(s, path_.c_str()), 0);
    EXPECT_EQ(testsupport::ReadHostFile(target), "precious");
    EXPECT_EQ(ProjectedState(*s, false), before) << "nothing given up";

    // A link to a projection file is not followed either.
    const std::string real = folder_ + "/real.TMP";
    ASSERT_EQ(orvex::SaveProjectionToFile(s, real.c_str()), 1);
    // Removes the link only; the file it points to keeps its content.
    std::filesystem::remove(path_);
    std::filesystem::create_symlink(real, path_);
    EXPECT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(real));
    // The name is cleared as after any other load, while the projection file behind the link
    // stays.
    EXPECT_FALSE(Exists()) << "the link itself is removed";
}

TEST_F(ProjectionFile, AnExistingFileIsMadeTheOwnersAlone) {
    testsupport::WriteHostFile(path_, "old bytes that are longer than nothing");
    // Set explicitly, as the mode of a newly written file would depend on the umask. The mode
    // given when opening a file applies only if it is created, so the save has to tighten an
    // existing one itself.
    std::filesystem::permissions(path_, std::filesystem::perms(0644));
    ASSERT_EQ(orvex::SaveProjectionToFile(s, path_.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(orvex::LoadProjectionFromFile(s, path_.c_str()), 1);
}

} // namespace
