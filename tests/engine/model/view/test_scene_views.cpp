// The scene's observers and view modes: the gravity centre and the observers placed on it, on
// the room and on one object; the elevation taken from an object's front frame; the switch
// between plan, elevation and perspective; the layers of all objects; the cursors put on an
// object and on a wall; the background DXF; the 3D point behind a perspective view point.
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/support/real_entries.h"

#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "engine/model/view/scene_views.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using geom::kPi;
constexpr double kDegree = kPi / 180.0;
constexpr uint32_t kStatePerspectiveSet = 0x400;
constexpr uint32_t kStateElevationSet = 0x800;

bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

std::string Text3(const POINT3D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

// A system object of a kind, sizes in millimetres (the scene's unit), at a position.
OBJECT Box(int kind, int32_t x, int32_t y, int32_t z, int32_t w, int32_t d, int32_t h) {
    OBJECT o = SystemTestObject(kind, x, y, w, d);
    o.size.z = h;
    o.pos.z = z;
    return o;
}

// The centre of the segment an observer spans at its target: what it looks at.
POINT3D Target(const OBSERVER& o) {
    const POINT3D a = o.fieldA, b = o.fieldB;
    return POINT3D{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2),
                   int32_t((int64_t(a.z) + b.z) / 2), 0};
}

// Angle of the line of sight below the horizon, from the eye to the target.
double DownAngle(const OBSERVER& o) {
    const POINT3D e = o.eye, t = Target(o);
    const double across = std::hypot(double(t.x) - e.x, double(t.y) - e.y);
    return std::atan2(double(e.z) - t.z, across);
}

class SceneViews : public SceneTest {
  protected:
    int Add(const OBJECT& o) { return AppendTestRecord(s, o, 100); }
    OBJECT* O(int rank) { return s->UseObject(rank); }
    POINT3D Gravity(uint32_t mask = 0) {
        POINT3D g{7, 7, 7, 7};
        orvex::GetGravityCenter(s, mask, &g);
        return g;
    }
};

// ---------------------------------------------------------------------------------------
// Gravity centre

TEST_F(SceneViews, GravityCentreOfNoObjectIsTheOrigin) {
    EXPECT_TRUE(Same(Gravity(), POINT3D{0, 0, 0, 0})) << Text3(Gravity());
    // Objects that do not show in 3D count for nothing either.
    OBJECT flat = Box(OBJTYPE_STANDARD, 500, 500, 0, 100, 100, 100); // no 3D drawing
    Add(flat);
    OBJECT text = Box(OBJTYPE_TEXT, 900, 900, 0, 100, 100, 100);
    Add(text);
    EXPECT_TRUE(Same(Gravity(), POINT3D{0, 0, 0, 0})) << Text3(Gravity());
    orvex::GetGravityCenter(s, 0, nullptr); // no output, no harm
}

TEST_F(SceneViews, GravityCentreOfOneObjectIsItsCentre) {
    OBJECT o = Box(OBJTYPE_STANDARD, 1000, 2000, 100, 1000, 600, 720);
    o.drawing3D = 0;
    Add(o);
    // Its plan centre, at the middle of its height.
    EXPECT_TRUE(Same(Gravity(), POINT3D{1500, 2300, 460, 0})) << Text3(Gravity());
}

TEST_F(SceneViews, GravityCentreWeighsByVolume) {
    struct Case {
        const char* name;
        std::vector<OBJECT> objects;
        uint32_t mask;
        POINT3D want;
    };
    auto with3D = [](OBJECT o) {
        o.drawing3D = 0;
        return o;
    };
    auto state = [](OBJECT o, uint32_t bits) {
        o.state |= bits;
        return o;
    };
    auto put = [](OBJECT o, uint16_t flags) {
        o.putFlags = flags;
        return o;
    };
    // A zero-sized object weighs 1, a 2 x 2 x 2 box 8: (0 + 8 x 3000) / 9.
    const OBJECT dot = with3D(Box(OBJTYPE_STANDARD, 0, 0, 0, 0, 0, 0));
    const OBJECT bar = with3D(Box(OBJTYPE_STANDARD, 2999, -1, -1, 2, 2, 2));
    // Two room-sized boxes whose volumes exceed 32 bits many times over.
    const OBJECT huge = with3D(Box(OBJTYPE_STANDARD, 0, 0, 0, 100000, 100000, 100000));
    const OBJECT huge2 = with3D(Box(OBJTYPE_STANDARD, 200000, 0, 0, 100000, 100000, 100000));
    const OBJECT cube = with3D(Box(OBJTYPE_STANDARD, 1000, 0, 0, 10, 10, 10));
    const Case cases[] = {
        {"a zero-sized object weighs 1", {dot, bar}, 0, POINT3D{2667, 0, 0, 0}},
        {"volumes beyond 32 bits", {huge, huge2}, 0, POINT3D{150000, 50000, 50000, 0}},
        {"a wall shows in 3D", {Box(OBJTYPE_WALL, 0, 0, 0, 10, 10, 10)}, 0, {5, 5, 5, 0}},
        {"a 3D drawing object shows in 3D", {Box(OBJTYPE_DXF3D, 0, 0, 0, 10, 10, 10)}, 0,
         {5, 5, 5, 0}},
        {"a picture panel in 3D", {cube, put(Box(OBJTYPE_BMP, 0, 0, 0, 10, 10, 10), 0x40)}, 0,
         {505, 5, 5, 0}},
        {"a flat picture does not", {cube, Box(OBJTYPE_BMP, 0, 0, 0, 10, 10, 10)}, 0,
         {1005, 5, 5, 0}},
        {"a metafile panel in 3D", {cube, put(Box(OBJTYPE_WMF, 0, 0, 0, 10, 10, 10), 0x40)}, 0,
         {505, 5, 5, 0}},
        {"not in the view", {cube, state(with3D(Box(0, 0, 0, 0, 10, 10, 10)), 0x4000)}, 0,
         {1005, 5, 5, 0}},
        {"deleted", {cube, state(with3D(Box(0, 0, 0, 0, 10, 10, 10)), 0x20000)}, 0,
         {1005, 5, 5, 0}},
        {"typed constituent", {cube, state(with3D(Box(0, 0, 0, 0, 10, 10, 10)), 0x4000000)}, 0,
         {1005, 5, 5, 0}},
        {"the mask keeps the selected", {state(cube, kObjSelected), with3D(Box(0, 0, 0, 0, 10, 10, 10))},
         kObjSelected, {1005, 5, 5, 0}},
        {"a mask nobody has", {cube}, 0x8, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const OBJECT& o : c.objects)
            Add(o);
        const POINT3D g = Gravity(c.mask);
        EXPECT_TRUE(Same(g, c.want)) << Text3(g);
        while (s->GetObjectNb() > 0)
            RemoveTestObject(s, s->GetObjectNb() - 1);
    }
}

// ---------------------------------------------------------------------------------------
// Default, best and gravity-centre observers

TEST_F(SceneViews, DefaultObserverLooksAtTheOriginFromTheFront) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    s->options2 = 0;
    orvex::SetDefaultObserver(s);
    const OBSERVER& o = s->store3D.perspective;
    // Level, from the +y side, at three times the largest half-size of the room.
    EXPECT_NEAR(+o.eye.x, 0, 1);
    EXPECT_NEAR(+o.eye.y, 6000, 2);
    EXPECT_EQ(+o.eye.z, 0);
    EXPECT_NEAR(+o.field, 60 * kDegree, 1e-9);
    EXPECT_EQ(+s->options2, kStatePerspectiveSet);
}

TEST_F(SceneViews, BestObserverWithoutObjectsLooksAtTheOrigin5DegreesDown) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    s->store3D.flags = 0;
    orvex::SetTheBestObserver(s);
    const OBSERVER& o = s->store3D.perspective;
    const POINT3D t = Target(o);
    EXPECT_LE(std::abs(t.x) + std::abs(t.y) + std::abs(t.z), 2) << Text3(t);
    EXPECT_NEAR(DownAngle(o), 5 * kDegree, 1e-3);
    EXPECT_TRUE(+s->options2 & kStatePerspectiveSet);
    EXPECT_TRUE(+s->store3D.flags & kStoreProjectionOld);
}

TEST_F(SceneViews, BestObserverLooksAtTheGravityCentre) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    OBJECT o = Box(OBJTYPE_STANDARD, 1000, 2000, 0, 1000, 600, 720);
    o.drawing3D = 0;
    Add(o);
    orvex::SetTheBestObserver(s);
    const OBSERVER& cam = s->store3D.perspective;
    const POINT3D t = Target(cam);
    EXPECT_LE(std::abs(t.x - 1500) + std::abs(t.y - 2300) + std::abs(t.z - 360), 3) << Text3(t);
    EXPECT_NEAR(DownAngle(cam), 5 * kDegree, 1e-3);
}

TEST_F(SceneViews, BestObserverStandsAcrossTheOriginFromTheGravityCentre) {
    s->room = POINT3D{4000, 3000, 2500, 0};
    // Centres in four directions from the origin: the observer looks at each from the far
    // side of the origin, along the direction of the centre.
    const POINT2D centres[] = {{1500, 0}, {0, 1500}, {-1500, 0}, {1000, -1000}};
    for (const POINT2D& c : centres) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        OBJECT o = Box(OBJTYPE_STANDARD, c.x - 5, c.y - 5, 0, 10, 10, 10);
        o.drawing3D = 0;
        const int r = Add(o);
        orvex::SetTheBestObserver(s);
        const POINT3D eye = s->store3D.perspective.eye;
        const double gx = c.x, gy = c.y;
        const double sx = gx - eye.x, sy = gy - eye.y;
        const double along = (sx * gx + sy * gy) / (std::hypot(sx, sy) * std::hypot(gx, gy));
        EXPECT_GT(along, 0.999) << Text3(eye);
        EXPECT_LT(double(eye.x) * gx + double(eye.y) * gy, 0) << Text3(eye);
        RemoveTestObject(s, r);
    }
}

TEST_F(SceneViews, ObserverOnTheGravityCentreOfTheSelection) {
    OBJECT a = Box(OBJTYPE_STANDARD, 0, 0, 0, 1000, 600, 720);
    a.drawing3D = 0;
    OBJECT b = a;
    b.pos.x = 3000;
    Add(a);
    Add(b);
    s->room = POINT3D{4000, 3000, 2500, 0};
    orvex::SetDefaultObserver(s);
    s->viewMode = 0; // in plan the projected centre is the plan point itself
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        O(1)->state = selected ? kObjSelected : 0;
        s->store3D.flags = 0;
        orvex::SetObserverForGravityCenter(s);
        const int32_t x = selected ? 3500 : 2000;
        const POINT3D t = Target(s->store3D.perspective);
        EXPECT_LE(std::abs(t.x - x) + std::abs(t.y - 300) + std::abs(t.z - 360), 3) << Text3(t);
        EXPECT_EQ(+s->zoomCentre[2][0], x);
        EXPECT_EQ(+s->zoomCentre[2][1], 300);
        EXPECT_TRUE(+s->store3D.flags & kStoreProjectionOld);
    }
}

// ---------------------------------------------------------------------------------------
// Drawing rank and the observer on one object

TEST_F(SceneViews, DrawingRankOfAnObjectOrOfItsConstituent) {
    auto drawn = [](int drawing, uint32_t state = 0) {
        OBJECT o = Box(OBJTYPE_STANDARD, 0, 0, 0, 10, 10, 10);
        o.drawing3D = int16_t(drawing);
        o.state = state;
        return o;
    };
    Add(drawn(4));                // 0: its own
    Add(drawn(-1));               // 1: none, its constituent's
    Add(drawn(9));                // 2
    Add(drawn(-1));               // 3: the search stops at the 0x80 object
    Add(drawn(11, kObjComponent)); // 4
    Add(drawn(-1));               // 5: the last object
    const int want[] = {4, 9, 9, -1, 11, -1};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(orvex::GetObjectDrawingRank(s, r), want[r]) << r;
    EXPECT_EQ(orvex::GetObjectDrawingRank(s, -1), -1);
    EXPECT_EQ(orvex::GetObjectDrawingRank(s, 6), -1);
}

// The observer that Set places for the object's sizes and angles, carried to its centre.
OBSERVER ExpectedOnObject(int32_t w, int32_t d, int32_t h, const POINT3D& at, int16_t horizontal,
                          int16_t vertical, bool hanging) {
    OBSERVER o;
    o.Set(w, d, h, horizontal, vertical, 60);
    o.eye.x += w / 2 + at.x;
    o.eye.y += d / 2 + at.y;
    o.eye.z += h / 2 + at.z - (hanging ? h : 0);
    return o;
}

void ExpectObserver(const OBSERVER& got, const OBSERVER& want) {
    EXPECT_TRUE(Same(got.eye, want.eye)) << Text3(got.eye) << " want " << Text3(want.eye);
    EXPECT_TRUE(Same(got.fieldA, want.fieldA)) << Text3(got.fieldA);
    EXPECT_TRUE(Same(got.fieldB, want.fieldB)) << Text3(got.fieldB);
    EXPECT_DOUBLE_EQ(+got.h, +want.h);
    EXPECT_DOUBLE_EQ(+got.v, +want.v);
    // The camera-axes eye follows the moved eye.
    OBSERVER turned = got;
    turned.UpdateCameraAxesEye();
    EXPECT_TRUE(Same(got.eyeCam, turned.eyeCam)) << Text3(got.eyeCam);
    EXPECT_FALSE(Same(got.eyeCam, want.eyeCam)) << "the eye in camera axes was not recomputed";
}

TEST_F(SceneViews, ObserverOnAnObjectWithoutDrawingSeesItFrom20Degrees) {
    for (const bool hanging : {false, true}) {
        SCOPED_TRACE(hanging);
        OBJECT o = Box(OBJTYPE_STANDARD, 1000, 2000, 1400, 600, 350, 701);
        o.altitudeType = hanging ? ALTITUDETYPE_UNDER : ALTITUDETYPE_ON;
        const int r = Add(o);
        s->options2 = 0;
        s->store3D.flags = 0;
        orvex::SetObserverOnObject(s, r);
        ExpectObserver(s->store3D.perspective,
                       ExpectedOnObject(600, 350, 701, o.pos, 20, 20, hanging));
        EXPECT_EQ(+s->options2, kStatePerspectiveSet);
        EXPECT_EQ(+s->store3D.flags, kStoreProjectionOld);
        RemoveTestObject(s, r);
    }
    // A rank out of range leaves the observer as it is.
    const OBSERVER before = s->store3D.perspective;
    orvex::SetObserverOnObject(s, 3);
    EXPECT_EQ(std::memcmp(&before, &s->store3D.perspective, sizeof before), 0);
}

class SceneViewsDemo : public DemoScene3D {};

TEST_F(SceneViewsDemo, ObserverOnAnArticleTakesTheAnglesOfItsDrawing) {
    const int r = Article("MB1P060", 1000, 100);
    ASSERT_GE(r, 0);
    const OBJECT* o = s->UseObject(r);
    const int d = orvex::GetObjectDrawingRank(s, r);
    ASSERT_GE(d, 0) << "the demo article has a 3D drawing";
    HFILE file = 0;
    CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    ASSERT_NE(c, nullptr);
    LIST* drawings = c->UseList(kCatListDrawings3D);
    ASSERT_LT(d, drawings->count);
    auto* record = static_cast<uint8_t*>(drawings->UseItem(d));
    ASSERT_NE(record, nullptr);
    // Known angles in the drawing's record, put back afterwards.
    uint8_t kept[4];
    std::memcpy(kept, record + 33, 4);
    const int16_t angles[2] = {35, -12};
    std::memcpy(record + 33, angles, 4);
    orvex::SetObserverOnObject(s, r);
    std::memcpy(record + 33, kept, 4);

    int32_t dims[3];
    s->UseObject(r)->GetDimInSceneUnit(dims);
    const POINT3D at = s->UseObject(r)->pos;
    ExpectObserver(s->store3D.perspective,
                   ExpectedOnObject(dims[0], dims[1], dims[2], at, 35, -12, false));
    EXPECT_TRUE(+s->options2 & kStatePerspectiveSet);
}

// ---------------------------------------------------------------------------------------
// Elevation from an object

TEST_F(SceneViewsDemo, ElevationFrameOfAWallASymbolAndACabinet) {
    s->elevationWidth = 900;
    s->wallThickness = 120;
    OBJECT wall = SystemTestObject(OBJTYPE_WALL, 0, 0, 4000, 200);
    wall.size.z = 2500;
    wall.wallHeight = 2500;
    const int w = AppendTestRecord(s, wall, 100);
    OBJECT symbol = SystemTestObject(OBJTYPE_ELEVATIONSYMBOL, 500, 800, 1500, 300);
    symbol.size.z = 2000;
    symbol.angle = kPi / 2;
    const int e = AppendTestRecord(s, symbol, 100);
    const int cabinet = Article("MB1P060", 1000, 100);
    ASSERT_GE(cabinet, 0);

    struct Case {
        const char* name;
        int rank;
        int32_t extraDepth; // the camera frame grows by it - 1; 0 none
        bool onWall;
    };
    const Case cases[] = {
        {"wall", w, 200, true},
        {"elevation symbol", e, 120, true},
        {"cabinet", cabinet, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBSERVER& cam = s->store3D.elevation;
        cam.flags = c.onWall ? kObserverElevation : kObserverElevation | kObserverOnWall;
        ASSERT_EQ(orvex::SetElevationFrameFromObject(s, c.rank), 1);
        // The frame is the object's front frame, walls at the scene's elevation depth.
        POINT3D frame[4];
        ASSERT_EQ(s->UseObject(c.rank)->GetFrontFrame3D(frame, 900, 0, 0, 0), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Same(cam.frame[i], frame[i])) << i << " " << Text3(cam.frame[i]);
        OBSERVER plain = cam;
        plain.Update();
        for (int i = 0; i < 4; ++i) {
            const int32_t grow = i == 2 && c.extraDepth ? c.extraDepth - 1 : 0;
            EXPECT_EQ(cam.frameCam[i].y - plain.frameCam[i].y, grow) << i;
        }
        EXPECT_EQ((cam.flags & kObserverOnWall) != 0, c.onWall);
        EXPECT_TRUE(cam.flags & kObserverElevation);
        // The elevation frame is as wide and as high as the object.
        int32_t dims[3];
        s->UseObject(c.rank)->GetDimInSceneUnit(dims);
        EXPECT_EQ(+s->extent[1][0], dims[0]);
        EXPECT_EQ(+s->extent[1][1], c.rank == w ? 2500 : dims[2]);
    }
}

TEST_F(SceneViews, ElevationViewFromAnObjectRemembersAndMarks) {
    OBJECT cabinet = Box(OBJTYPE_STANDARD, 1000, 500, 0, 600, 580, 720);
    cabinet.state = kObjSelected;
    cabinet.id = 4242;
    const int r = Add(cabinet);
    OBJECT text = Box(OBJTYPE_TEXT, 0, 0, 0, 100, 0, 0);
    text.state = kObjSelected;
    const int t = Add(text);

    s->options2 = 0;
    s->store3D.flags = 0;
    ASSERT_EQ(orvex::SetElevationViewFromObject(s, r, 0), 1);
    EXPECT_EQ(+s->elevationFromId, 4242);
    EXPECT_EQ(+s->options2, kStateElevationSet);
    EXPECT_EQ(+s->store3D.flags, kStoreProjectionOld | kStoreShadowsOld);
    EXPECT_EQ(+O(r)->state, 0u);
    EXPECT_EQ(+s->extent[1][0], 600);
    EXPECT_EQ(+s->extent[1][1], 720);

    // A kind without a front frame leaves the observer, and still marks the view.
    const OBSERVER before = s->store3D.elevation;
    s->options2 = 0;
    s->store3D.flags = 0;
    EXPECT_EQ(orvex::SetElevationFrameFromObject(s, t), 0);
    ASSERT_EQ(orvex::SetElevationViewFromObject(s, t, 0), 1);
    EXPECT_EQ(std::memcmp(&before, &s->store3D.elevation, sizeof before), 0);
    EXPECT_EQ(+s->elevationFromId, +O(t)->id);
    EXPECT_EQ(+s->options2, kStateElevationSet);
    EXPECT_EQ(+s->store3D.flags, kStoreProjectionOld | kStoreShadowsOld);
    EXPECT_EQ(+O(t)->state, 0u);

    // A rank out of range marks nothing.
    s->options2 = 0;
    EXPECT_EQ(orvex::SetElevationViewFromObject(s, 5, 0), 0);
    EXPECT_EQ(orvex::SetElevationFrameFromObject(s, -1), 0);
    EXPECT_EQ(+s->options2, 0u);
}

TEST_F(SceneViews, ElevationViewRebuildsEveryObjectUnderItsOption) {
    OBJECT wall = SystemTestObject(OBJTYPE_WALL, 0, 0, 3000, 200);
    wall.size.z = 2500;
    wall.wallHeight = 2500;
    const int r = Add(wall);
    Add(Box(OBJTYPE_TEXT, 0, 0, 0, 100, 0, 0));
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        s->options1 = option ? 0x800 : 0;
        const int before = s->store3D.GetEntry3DNb();
        ASSERT_EQ(orvex::SetElevationViewFromObject(s, r, 0), 1);
        // Rebuilding gives every object its 3D entry.
        EXPECT_EQ(s->store3D.GetEntry3DNb(), option ? s->GetObjectNb() : before);
    }
}

// ---------------------------------------------------------------------------------------
// View modes

TEST_F(SceneViews, SetViewModeWithTheCurrentModeChangesNothing) {
    OBJECT o = Box(OBJTYPE_TEXT, 0, 0, 0, 100, 0, 0);
    o.state = 0x1234;
    o.layerFlags[0] = o.layerFlags[1] = o.layerFlags[2] = 0;
    Add(o);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        s->viewMode = mode;
        s->store3D.flags = mode == 1 ? kStoreParallel : 0;
        const int32_t flags = s->store3D.flags;
        EXPECT_EQ(orvex::SetViewMode(s, mode), 0);
        EXPECT_EQ(+s->store3D.flags, flags);
        EXPECT_EQ(+O(0)->state, 0x1234u);
        EXPECT_EQ(+s->viewMode, mode);
    }
    // Modes outside 0 to 2 are refused.
    for (int mode : {-1, 3}) {
        EXPECT_EQ(orvex::SetViewMode(s, mode), 0);
        EXPECT_EQ(+s->viewMode, 2);
    }
}

TEST_F(SceneViews, SetViewModeSetsTheProjectionAndTheViewBits) {
    // Layer bytes per view: bit 0x01 shown, 0x08 selectable.
    auto layered = [](OBJECT o, uint8_t plan, uint8_t elevation, uint8_t perspective) {
        o.layerFlags[0] = plan;
        o.layerFlags[1] = elevation;
        o.layerFlags[2] = perspective;
        o.state = kObjNotInViewMode | kObjHiddenByLayer | kObjNotSelectable | kObjOpen;
        return o;
    };
    const int flatText = Add(layered(Box(OBJTYPE_TEXT, 0, 0, 0, 100, 0, 0), 0x09, 0x09, 0x09));
    const int raisedText = Add(layered(Box(OBJTYPE_TEXT, 0, 0, 0, 100, 50, 0), 0x01, 0x08, 0x00));
    const int dimension =
        Add(layered(Box(OBJTYPE_RADIUSDIMENSION, 0, 0, 0, 100, 0, 0), 0x08, 0x01, 0x09));
    const int cabinet = Add(layered(Box(OBJTYPE_STANDARD, 0, 0, 0, 600, 580, 720), 0x00, 0x09, 0x01));

    struct Want {
        int rank;
        bool notInView, hiddenByLayer, notSelectable;
    };
    struct Case {
        int mode;
        int32_t parallel;
        std::vector<Want> wants;
    };
    const Case cases[] = {
        {2, 0,
         {{flatText, true, false, false},
          {raisedText, true, true, true},
          {dimension, true, false, false},
          {cabinet, false, false, true}}},
        {0, 0,
         {{flatText, true, false, false},
          {raisedText, false, false, true},
          {dimension, true, true, false},
          {cabinet, false, true, true}}},
        {2, 0, {{raisedText, true, true, true}, {cabinet, false, false, true}}},
        {1, kStoreParallel,
         {{raisedText, s->UseObject(raisedText)->IsVisibleInElevation(&s->store3D.elevation) == 0,
           true, false},
          {dimension, s->UseObject(dimension)->IsVisibleInElevation(&s->store3D.elevation) == 0,
           false, true},
          {cabinet, s->UseObject(cabinet)->IsVisibleInElevation(&s->store3D.elevation) == 0,
           false, false}}},
    };
    s->viewMode = 1;
    s->store3D.flags = kStoreParallel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        s->store3D.flags &= ~kStoreProjectionOld;
        const int32_t parallelBefore = s->store3D.flags & kStoreParallel;
        EXPECT_EQ(orvex::SetViewMode(s, c.mode), 1);
        EXPECT_EQ(+s->viewMode, c.mode);
        EXPECT_EQ((+s->store3D.flags & kStoreParallel), c.parallel);
        // Plan leaves the projection as it was; a change of projection marks the store.
        EXPECT_EQ((+s->store3D.flags & kStoreProjectionOld) != 0, c.parallel != parallelBefore);
        for (const Want& w : c.wants) {
            SCOPED_TRACE(w.rank);
            const uint32_t state = O(w.rank)->state;
            EXPECT_EQ((state & kObjNotInViewMode) != 0, w.notInView);
            EXPECT_EQ((state & kObjHiddenByLayer) != 0, w.hiddenByLayer);
            EXPECT_EQ((state & kObjNotSelectable) != 0, w.notSelectable);
            EXPECT_TRUE(state & kObjOpen) << "other bits stay";
        }
    }
}

TEST_F(SceneViews, IncludingRectangleIsThatOfAllObjects) {
    EXPECT_EQ(orvex::GetIncludingRect2D(s, nullptr), 0);
    Add(Box(OBJTYPE_STANDARD, 100, 200, 0, 600, 580, 720));
    RECT2D all{}, selection{};
    EXPECT_EQ(orvex::GetIncludingRect2D(s, &all),
              s->GetSelectionRect2D(0, &selection, +s->viewMode));
    EXPECT_EQ(std::memcmp(&all, &selection, sizeof all), 0);
}

// ---------------------------------------------------------------------------------------
// Cursors

struct WallCorner {
    int corner;
    POINT2D square, mark;
    double squareAngle, markAngle;
    bool mirrored;
};

class SceneViewsWall : public SceneViews {
  protected:
    int Wall(int32_t x, int32_t y, double angle, double cut0 = 0, double cut1 = 0) {
        OBJECT o = SystemTestObject(OBJTYPE_WALL, x, y, 3000, 200);
        o.angle = angle;
        o.cutAngle[0] = cut0;
        o.cutAngle[1] = cut1;
        return Add(o);
    }
    void Check(int wall, const POINT2D& near, const WallCorner& c) {
        SCOPED_TRACE(c.corner);
        s->cursor1.pos = POINT3D{1, 2, 333, 0};
        s->cursor2.pos = POINT3D{3, 4, 444, 0};
        s->cursor1.flags = c.mirrored ? 0 : kCursorMirrored;
        orvex::PutCursorsOnWall(s, wall, &near);
        EXPECT_NEAR(+s->cursor1.pos.x, c.square.x, 1);
        EXPECT_NEAR(+s->cursor1.pos.y, c.square.y, 1);
        EXPECT_NEAR(+s->cursor2.pos.x, c.mark.x, 1);
        EXPECT_NEAR(+s->cursor2.pos.y, c.mark.y, 1);
        EXPECT_EQ(+s->cursor1.pos.z, 333) << "heights stay";
        EXPECT_EQ(+s->cursor2.pos.z, 444);
        EXPECT_NEAR(+s->cursor1.angleZ, c.squareAngle, 1e-9);
        EXPECT_NEAR(+s->cursor2.angleZ, c.markAngle, 1e-9);
        EXPECT_EQ((s->cursor1.flags & kCursorMirrored) != 0, c.mirrored);
    }
};

TEST_F(SceneViewsWall, CursorsGoOnTheCornerNearestThePoint) {
    const int wall = Wall(1000, 500, 0);
    // Corners: 0 and 1 the start and end of the reference face, 2 and 3 the end and start of
    // the other face; the mark goes across the thickness at the same end.
    const WallCorner corners[] = {
        {0, {1000, 500}, {1000, 700}, 0, kPi, true},
        {1, {4000, 500}, {4000, 700}, 0, kPi, false},
        {2, {4000, 700}, {4000, 500}, kPi, 0, true},
        {3, {1000, 700}, {1000, 500}, kPi, 0, false},
    };
    for (const WallCorner& c : corners) {
        const POINT2D near{c.square.x + (c.square.x > 2000 ? 30 : -30), c.square.y + 20};
        Check(wall, near, c);
    }
}

TEST_F(SceneViewsWall, CursorsOnATurnedWall) {
    const int wall = Wall(0, 0, kPi / 2);
    const WallCorner corners[] = {
        {0, {0, 0}, {-200, 0}, kPi / 2, 3 * kPi / 2, true},
        {1, {0, 3000}, {-200, 3000}, kPi / 2, 3 * kPi / 2, false},
        {2, {-200, 3000}, {0, 3000}, 3 * kPi / 2, kPi / 2, true},
        {3, {-200, 0}, {0, 0}, 3 * kPi / 2, kPi / 2, false},
    };
    for (const WallCorner& c : corners)
        Check(wall, c.square, c);
}

TEST_F(SceneViewsWall, CursorsOnAWallWithCutEnds) {
    // The cursors take the corners the wall's drawings show: a joined end's angle is the
    // mitre seen from the far side, read half a turn round. This mitred start moves the start
    // corner of the reference face in by the thickness.
    const int wall = Wall(1000, 500, 0, kPi / 4, 3 * kPi / 4);
    // The corner is chosen on the square wall; the cursors take the cut corners.
    Check(wall, POINT2D{1000, 700}, {3, {1000, 700}, {1200, 500}, kPi, 0, false});
    Check(wall, POINT2D{1000, 500}, {0, {1200, 500}, {1000, 700}, 0, kPi, true});
    // An end cut the other way lengthens the other face.
    Check(wall, POINT2D{4000, 500}, {1, {4000, 500}, {4200, 700}, 0, kPi, false});
}

TEST_F(SceneViewsWall, CursorsStayForNoWallOrNoPoint) {
    const int wall = Wall(0, 0, 0);
    const CURSOR before = s->cursor1;
    orvex::PutCursorsOnWall(s, wall, nullptr);
    const POINT2D p{0, 0};
    orvex::PutCursorsOnWall(s, 7, &p);
    EXPECT_EQ(std::memcmp(&before, &s->cursor1, sizeof before), 0);
}

// The object's plan entry as the builders write it: the outline of its footprint, then the
// receiver points given.
void PutPlanEntryWithReceivers(SCENE* s, int rank, const std::vector<realentries::SyncPoint>& at) {
    ASSERT_EQ(realentries::PutPlanEntry(s->store2D, rank, realentries::Footprint(s->UseObject(rank)),
                                        at),
              1);
}

TEST_F(SceneViews, SquareOnAnObjectGoesToItsReceiverPoint) {
    OBJECT o = Box(OBJTYPE_STANDARD, 1000, 500, 850, 600, 580, 720);
    o.angle = 0.5;
    const int r = Add(o);
    PutPlanEntryWithReceivers(s, r,
                              {{1111, 2222, 1.25, kSyncReceiverEnd0, 0},
                               {3333, 4444, 2.5, kSyncReceiverEnd1, 0}});

    // The side is the object's reversal.
    struct Case {
        uint32_t state;
        POINT3D want;
        double angle;
    };
    const Case cases[] = {{0, {1111, 2222, 850, 0}, 1.25}, {kObjReversed, {3333, 4444, 850, 0}, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        O(r)->state = c.state;
        orvex::MoveSquareOnObject(s, r);
        EXPECT_TRUE(Same(s->cursor1.pos, c.want)) << Text3(s->cursor1.pos);
        EXPECT_DOUBLE_EQ(+s->cursor1.angleZ, c.angle);
    }

    // Without receiver points the put position is taken.
    PutPlanEntryWithReceivers(s, r, {});
    O(r)->state = 0;
    orvex::MoveSquareOnObject(s, r);
    EXPECT_TRUE(Same(s->cursor1.pos, POINT3D{1000, 500, 850, 0})) << Text3(s->cursor1.pos);
    EXPECT_DOUBLE_EQ(+s->cursor1.angleZ, 0.5);

    // A tile leaves the square its own direction.
    O(r)->kind = OBJTYPE_TILE;
    s->cursor1.angleZ = 2.0;
    orvex::MoveSquareOnObject(s, r);
    EXPECT_TRUE(Same(s->cursor1.pos, POINT3D{1000, 500, 850, 0}));
    EXPECT_DOUBLE_EQ(+s->cursor1.angleZ, 2.0);

    // Objects laid along a path have no cursor point: the square stays.
    O(r)->kind = OBJTYPE_PLAN;
    O(r)->pos = POINT3D{9, 9, 9, 0};
    orvex::MoveSquareOnObject(s, r);
    EXPECT_TRUE(Same(s->cursor1.pos, POINT3D{1000, 500, 850, 0}));
    POINT3D p{};
    double a = 0;
    EXPECT_EQ(orvex::GetObjectCursorPos(s, r, 0, &p, &a), 0);
    EXPECT_EQ(orvex::GetObjectCursorPos(s, -1, 0, &p, &a), 0);
    orvex::MoveSquareOnObject(s, 5);
}

// ---------------------------------------------------------------------------------------
// Background DXF

TEST_F(SceneViews, BackgroundDxfIsTheFirstMarkedDxf) {
    auto dxf = [](uint32_t flags2, uint32_t state) {
        OBJECT o = Box(OBJTYPE_DXF2D, 0, 0, 0, 100, 100, 0);
        o.flags2 = flags2;
        o.state = state;
        return o;
    };
    int32_t rank = 77;
    EXPECT_EQ(orvex::GetBackgroundDxf(s, &rank), 0);
    EXPECT_EQ(rank, 77);
    Add(dxf(0, 0));                        // 0: not a background
    Add(Box(OBJTYPE_DXF3D, 0, 0, 0, 1, 1, 1)); // 1: not a 2D DXF
    Add(dxf(0x200, kObjDeleted));          // 2: deleted
    Add(dxf(0x200, kObjNotInViewMode));    // 3: not in the view
    EXPECT_EQ(orvex::GetBackgroundDxf(s, &rank), 0);
    O(1)->flags2 = 0x200;
    EXPECT_EQ(orvex::GetBackgroundDxf(s, &rank), 0);
    Add(dxf(0x200, kObjSelected)); // 4
    Add(dxf(0x200, 0));            // 5
    EXPECT_EQ(orvex::GetBackgroundDxf(s, &rank), 1);
    EXPECT_EQ(rank, 4);
    EXPECT_EQ(orvex::GetBackgroundDxf(s, nullptr), 1);
}

// ---------------------------------------------------------------------------------------
// The 3D point behind a perspective view point

TEST_F(SceneViews, PerspectivePointsLieOnTheReferencePlane) {
    s->viewMode = 2;
    OBSERVER& cam = s->store3D.perspective;
    cam.Set(1000, 1000, 1000, 150, -30, 60);
    const POINT2D view{120, -40};
    // A vertical plane x = 250.
    s->referencePoint = POINT3D{250, 0, 0, 0};
    s->referenceNormal = POINT3D{1, 0, 0, 0};
    POINT3D out{};
    ASSERT_EQ(s->Point3DFromPoint2D(&out, &view, 999), 1);
    EXPECT_EQ(+out.x, 250) << Text3(out);
    POINT2D back{};
    OBSERVER::ProjectPoints3D(&cam, 1, &out, nullptr, &back);
    EXPECT_LE(std::abs(back.x - view.x) + std::abs(back.y - view.y), 4);

    // A plane the ray meets beyond the int32 range gives no point: a ray barely rising
    // toward a plane two thousand million units up.
    POINT3D rising = Target(cam);
    rising.z = cam.eye.z + 100;
    POINT2D up{};
    OBSERVER::ProjectPoints3D(&cam, 1, &rising, nullptr, &up);
    s->referencePoint = POINT3D{0, 0, 2000000000, 0};
    s->referenceNormal = POINT3D{0, 0, 1, 0};
    out = POINT3D{5, 5, 5, 0};
    EXPECT_EQ(s->Point3DFromPoint2D(&out, &up, 0), 0);
    EXPECT_TRUE(Same(out, POINT3D{5, 5, 5, 0})) << "the output stays";

    // Without a reference plane, the level plane at the height asked.
    s->referenceNormal = POINT3D{0, 0, 0, 0};
    ASSERT_EQ(s->Point3DFromPoint2D(&out, &view, 300), 1);
    EXPECT_EQ(+out.z, 300);
}

} // namespace
