// The placement cursor: its shapes by type, moves and angles, its elevation form, zones,
// the drawing mapping and the inverting drawings in plan, elevation and perspective, the end
// cuts, and records read from files.
#include "tests/engine/geometry/draw_test_util.h"
#include "tests/support/elevation_frame.h"

#include "engine/draw/cursor.h"
#include "engine/draw/observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Each test starts from a zeroed square cursor of size 100, so a test sets just the fields it is
// about. Size 100 is the neutral size: one shape unit is then a tenth of a millimetre on the
// device, and other sizes scale in proportion.
class Cursor : public GeometryDrawTest {
  protected:
    void SetUp() override {
        GeometryDrawTest::SetUp();
        // The zeroing has to come before the fields below are set. SetForType comes last because
        // it derives the shape and the flags from the type.
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.type = kCursorSquare;
        c.size = 100;
        c.SetForType();
    }
    CURSOR c;
};

// An elevation observer looking along +y at a wall from (0, 0) to (1000, 0), 500 deep and
// 2500 high (horizontal angle 0, so the camera axes are the scene axes).
OBSERVER Elevation() {
    OBSERVER o;
    // The middle of the frame, (500, 1250), becomes the origin of the view coordinates, so scene x
    // 300 reads as -200 and height 100 as -1150. The line that projected cursors are put on lies
    // at y 500.
    SetAxisElevation(o, 1000, 500, 2500);
    return o;
}

// A perspective observer whose eye stands at (0, -3000, 0) looking along +y, 60 degrees
// wide: its camera axes are the scene axes.
OBSERVER Perspective() {
    OBSERVER o;
    // At the scene origin, 3000 from the eye, half the field is 3000 x tan 30 = 1732 wide. That
    // half-width fills 16,000 view units, which is 100 pixels on the 200-pixel canvases below.
    o.Set(1000, 1000, 1000, 180, 0, 60);
    return o;
}

// View coordinates of a perspective (plus or minus 16,000 at the edges of the field) on the
// canvas, y up.
void SetViewMapping(HDC dc, int size) {
    // The mode must be set before the extents, since GDI ignores extents in the fixed mapping
    // modes. The negative viewport height turns y up, and the origin in the middle makes room for
    // negative coordinates.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 32000, 32000, nullptr);
    SetViewportExtEx(dc, size, -size, nullptr);
    SetViewportOrgEx(dc, size / 2, size / 2, nullptr);
}

// Device pixels per shape unit of a cursor of the given size on the DC.
double PixelsPerShapeUnit(HDC dc, int size) {
    // The caller's mapping is put back afterwards, so this can be called between setting up a
    // canvas and drawing on it.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_LOMETRIC);
    // Two points are converted and subtracted so that the origin of the DC cancels out. 1000 units
    // of 0.1 mm are 100 mm: where that is 378 pixels, size 100 gives 0.378 pixels per shape unit
    // and size 1000 gives 3.78.
    POINT p[2] = {{0, 0}, {1000, 1000}};
    LPtoDP(dc, p, 2);
    RestoreDC(dc, saved);
    return (p[1].x - p[0].x) * size / 100.0 / 1000.0;
}

// ---------------------------------------------------------------------------------------
// Shapes

TEST_F(Cursor, TypeChoosesTheShapeAndFlags) {
    // The starting flags are chosen to show which bits a type touches. Type 1 adds 0x02 and keeps
    // 0x01, type 2 swaps 0x01 for 0x02, type 3 clears both, and type 4 shares the square with type
    // 1 without adding 0x02. Types 0 and 9 have no shape and leave the flags as they were.
    const struct {
        uint8_t type, flagsBefore, flagsAfter;
        bool square, mark, cross;
    } cases[] = {
        {1, 0x01, 0x03, true, false, false},  {2, 0x01, 0x02, false, true, false},
        {3, 0x03, 0x00, false, false, true},  {4, 0x01, 0x01, true, false, false},
        {0, 0x01, 0x01, false, false, false}, {9, 0x02, 0x02, false, false, false},
    };
    for (const auto& k : cases) {
        CURSOR x{};
        x.type = k.type;
        x.flags = k.flagsBefore;
        x.SetForType();
        // Unary plus makes an int of the byte, so a failure prints a number and not a character,
        // and the assertion binds to a temporary instead of the field itself.
        EXPECT_EQ(+x.flags, k.flagsAfter) << int(k.type);
        const CURSORSHAPE* s = x.UseShape();
        if (!k.square && !k.mark && !k.cross) {
            EXPECT_EQ(s, nullptr) << int(k.type);
            continue;
        }
        // This one must stop the test, because the checks below read through the pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(+s->zones, k.square ? 6 : k.mark ? 1 : 0);
        EXPECT_EQ(+s->lines2D, k.cross ? 4 : 1);
        EXPECT_EQ(+s->lines3D, k.cross ? 0 : 2);
    }
}

TEST_F(Cursor, ZonesOfTheSquareInOrderEdgesToTheEarlierZone) {
    // Outer edges belong to their zone: (120, -10) is still in zone 1 and (121, 0) is out; (-10,
    // 70) is still in zone 2 and (-11, 0) is out. Where zones meet, the lower number wins, so (10,
    // 10) is in zone 0.
    const struct {
        POINT2D p;
        int zone;
    } cases[] = {
        {{10, 5}, 3},   {{0, 0}, 5},    {{50, 30}, 0},  {{110, 0}, 1},   {{0, 60}, 2},
        {{0, 30}, 4},   {{10, 10}, 0},  {{100, 16}, 0}, {{120, -10}, 1}, {{-10, 70}, 2},
        {{60, 60}, -1}, {{-11, 0}, -1}, {{121, 0}, -1}, {{100, 30}, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &k.p), k.zone) << k.p;
}

TEST_F(Cursor, TheReferenceMarkHasOneZoneAndTheCrossNone) {
    c.type = kCursorMark;
    c.SetForType();
    // The mark's zone lies on the negative x side of its tip, and the tip at the origin still
    // counts as inside.
    const POINT2D inside{-30, 0}, tip{0, 0}, outside{10, 0};
    EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &inside), 0);
    EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &tip), 0);
    EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &outside), -1);
    c.type = kCursorCross;
    c.SetForType();
    EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &tip), -1);
    // The slot is written directly, without SetForType, to show that an unknown number is turned
    // into a null shape and that the zone search copes with it.
    c.shape = 77; // a slot that names no table
    EXPECT_EQ(c.UseShape(), nullptr);
    EXPECT_EQ(CURSOR_ZoneOfShapePoint(&c, &tip), -1);
}

// ---------------------------------------------------------------------------------------
// Moves and angles

TEST_F(Cursor, PutNormalisesAndMoveDoesNot) {
    // -pi/2 is brought into the range of one turn by adding 2 pi, which gives 3 pi/2.
    c.Put(1, 2, 3, -kPi / 2);
    EXPECT_DOUBLE_EQ(+c.angleZ, 3 * kPi / 2);
    EXPECT_EQ((POINT3D{+c.pos.x, +c.pos.y, +c.pos.z, 0}), (POINT3D{1, 2, 3, 0}));
    // Move adds its arguments to the position and to the angle as they are, leaving about 11.71
    // radians here.
    c.Move(10, 20, 30, 7);
    EXPECT_DOUBLE_EQ(+c.angleZ, 3 * kPi / 2 + 7) << "not normalised";
    EXPECT_EQ((POINT3D{+c.pos.x, +c.pos.y, +c.pos.z, 0}), (POINT3D{11, 22, 33, 0}));
    // A turn by nothing still normalises: 11.71 less one full turn is about 5.43. Callers of Move
    // can use it to bring the angle back into range.
    c.Turn(0);
    EXPECT_DOUBLE_EQ(+c.angleZ, 3 * kPi / 2 + 7 - 2 * kPi);
    // Two full turns come off 5 pi. The comparison has a tolerance because reducing the angle
    // rounds.
    c.SetAngleRadian(5 * kPi);
    EXPECT_NEAR(+c.angleZ, kPi, 1e-12);
    c.Turn(-2 * kPi - 0.5);
    EXPECT_NEAR(+c.angleZ, kPi - 0.5, 1e-12);
}

TEST_F(Cursor, PositionIsCopiedWithoutItsFlags) {
    // The three flag values differ, so a copy of the whole struct in either direction would show
    // up in the comparisons, which include the flags.
    c.pos.flags = 0x0100;
    const POINT3D in{4, 5, 6, 0x7F7F};
    c.SetPos(&in);
    EXPECT_EQ(c.pos, (POINT3D{4, 5, 6, 0x0100}));
    POINT3D out{0, 0, 0, 0x2222};
    c.GetPos(&out);
    EXPECT_EQ(out, (POINT3D{4, 5, 6, 0x2222}));
}

TEST_F(Cursor, WalkingForwardAndSideways) {
    // The sideward step starts where the forward step ended. Sideward is a quarter turn left of
    // forward, or right when mirrored: at pi/2 a step of 50 goes to x -50, mirrored to x 50. At pi
    // the left side is -y, so a step of -3 ends at y 3.
    const struct {
        double angle;
        uint8_t flags;
        int forward, sideward;
        POINT2D afterForward, afterSideward;
    } cases[] = {
        {0, 0, 100, 100, {100, 0}, {100, 100}},
        {0, kCursorMirrored, 0, 100, {0, 0}, {0, -100}},
        {kPi / 2, 0, 100, 50, {0, 100}, {-50, 100}},
        {kPi / 2, kCursorMirrored, 100, 50, {0, 100}, {50, 100}},
        {kPi / 4, 0, 1, 0, {1, 1}, {1, 1}}, // 0.707 rounds half away from zero
        {kPi, 0, 3, -3, {-3, 0}, {-3, 3}},
    };
    for (const auto& k : cases) {
        // The height of 9 is there to show that walking changes x and y and leaves z alone.
        c.Put(0, 0, 9, k.angle);
        c.flags = uint8_t(kCursorFilled | k.flags);
        c.MoveForward(k.forward);
        EXPECT_EQ((POINT2D{+c.pos.x, +c.pos.y}), k.afterForward) << k.angle;
        c.MoveSideward(k.sideward);
        EXPECT_EQ((POINT2D{+c.pos.x, +c.pos.y}), k.afterSideward) << k.angle;
        EXPECT_EQ(+c.pos.z, 9);
    }
}

// ---------------------------------------------------------------------------------------
// Elevations

TEST_F(Cursor, ElevationFormStandsInTheViewFacingItsWay) {
    const OBSERVER o = Elevation();
    c.pos = POINT3D{300, 200, 100, 0};
    c.angleY = 0.25;
    // Here d is the cursor's angle less the viewing direction pi/2, taken into one turn. An angle
    // of pi gives pi/2 and counts as away; an angle of 0 gives -pi/2, which becomes 3 pi/2 and
    // does not. The last case lies just past the open end at d = 0.
    const struct {
        double angleZ;
        bool mirrored;
    } cases[] = {
        {kPi, true},         // turned away from the view: 0 < d <= pi
        {3 * kPi / 2, true}, // d = pi, the last angle that counts as away
        {kPi / 2, false},    // d = 0
        {0, false},          // d = 3pi/2
        {kPi / 2 + 1e-9, true},
    };
    for (const auto& k : cases) {
        c.angleZ = k.angleZ;
        // The cursor starts with the opposite mirror bit from the expected one, so the conversion
        // has to set it in some cases and clear it in others.
        c.flags = kCursorFilled | kCursorMirrored * !k.mirrored;
        // Left uninitialised on purpose of the check: what is read below must have been written by
        // the conversion, including the shape slot.
        CURSOR e;
        c.ToElevationCursor(&o, &e);
        EXPECT_EQ(e.pos, (POINT3D{-200, -1150, 100, 0})) << "centre of the frame: (500, 1250)";
        // In the elevation the angle comes from angleY, with half a turn added when mirrored: 0.25
        // becomes about 3.39. The plan angle decides just the mirroring.
        EXPECT_DOUBLE_EQ(+e.angleZ, k.mirrored ? 0.25 + kPi : 0.25) << k.angleZ;
        EXPECT_EQ((+e.flags & kCursorMirrored) != 0, k.mirrored) << k.angleZ;
        EXPECT_EQ(+e.flags & kCursorFilled, kCursorFilled);
        EXPECT_EQ(+e.shape, +c.shape);
    }
}

TEST_F(Cursor, ProjectingOnTheElevationPutsItOnTheLineFacingAlongIt) {
    const OBSERVER o = Elevation();
    c.pos = POINT3D{300, 900, 50, 0};
    c.angleZ = 0; // d = 3pi/2: not turned away
    c.flags = kCursorFilled;
    // Only y moves, from 900 to 500; x and height stay. The mirror rule is the reverse of the one
    // for the elevation form: a cursor that is not turned away gets the bit, one that is turned
    // away loses it.
    c.ProjectOnElevation(&o);
    EXPECT_EQ(c.pos, (POINT3D{300, 500, 50, 0}));
    EXPECT_DOUBLE_EQ(+c.angleZ, 0);
    EXPECT_EQ(+c.flags, kCursorFilled | kCursorMirrored);
    // The mirror bit is still set from the first projection, so the last check also shows that it
    // gets cleared. An x of -40, beyond the end of the wall, is kept and not clamped.
    c.pos = POINT3D{-40, -7, 50, 0};
    c.angleZ = kPi; // turned away
    c.ProjectOnElevation(&o);
    EXPECT_EQ(c.pos, (POINT3D{-40, 500, 50, 0}));
    EXPECT_DOUBLE_EQ(+c.angleZ, kPi);
    EXPECT_EQ(+c.flags, kCursorFilled);
}

// ---------------------------------------------------------------------------------------
// Mapping and zones on a device

TEST_F(Cursor, MappingScalesWithTheSizeAndInverts) {
    Canvas canvas(200, 200);
    SetPlanMapping(canvas.dc, 200, 1);
    c.pos = POINT3D{40, 60, 0, 0};
    SIZE ext100{}, ext200{}, window{};
    POINT origin{};
    for (int size : {100, 200}) {
        c.size = int16_t(size);
        // SetupDC places its origin by way of the mapping it finds, then replaces it. Each pass
        // must therefore start again from the plan mapping.
        const int saved = SaveDC(canvas.dc);
        c.SetupDC(canvas.dc);
        EXPECT_EQ(GetMapMode(canvas.dc), MM_ISOTROPIC);
        // This mode makes a second identical drawing restore the pixels, which the erasing tests
        // below depend on.
        EXPECT_EQ(GetROP2(canvas.dc), R2_NOTXORPEN);
        GetWindowExtEx(canvas.dc, &window);
        EXPECT_EQ(window.cx, 1000);
        EXPECT_EQ(window.cy, 1000);
        GetViewportExtEx(canvas.dc, size == 100 ? &ext100 : &ext200);
        GetViewportOrgEx(canvas.dc, &origin);
        EXPECT_EQ(origin.x, 40);
        EXPECT_EQ(origin.y, 199 - 60);
        RestoreDC(canvas.dc, saved);
    }
    EXPECT_GT(ext100.cx, 0);
    EXPECT_LT(ext100.cy, 0) << "y up";
    // The window extent stays at 1000 for both sizes, so the size acts through the viewport extent
    // alone.
    EXPECT_EQ(ext200.cx, 2 * ext100.cx);
    EXPECT_EQ(ext200.cy, 2 * ext100.cy);
}

TEST_F(Cursor, ZoneOfAPointThroughTheMapping) {
    Canvas canvas(400, 400);
    SetPlanMapping(canvas.dc, 400, 1);
    c.size = 1000; // 3.78 pixels per shape unit at 96 dpi: zone centres stay clear
    const double k = PixelsPerShapeUnit(canvas.dc, c.size);
    // The points are rounded to whole pixels before the test, so a shape unit must be clearly
    // larger than a pixel or the rounding could carry a point into the next zone.
    ASSERT_GT(k, 2.0);
    // Many of these points fall outside the canvas once scaled, such as (110, 3) at about x 616.
    // That does no harm, as the search uses the mapping and reads no pixels.
    const struct {
        POINT2D shapePoint;
        int zone;
    } zones[] = {{{55, 30}, 0}, {{110, 3}, 1}, {{3, 60}, 2},   {{55, 0}, 3},
                 {{0, 30}, 4},  {{0, 0}, 5},   {{60, 60}, -1}, {{-40, -40}, -1}};
    const struct {
        double angle;
        uint8_t flags;
    } placements[] = {{0, 0}, {kPi, 0}, {kPi / 2, 0}, {0, kCursorMirrored}};
    for (const auto& pl : placements) {
        c.Put(200, 200, 0, pl.angle);
        c.flags = uint8_t(kCursorFilled | pl.flags);
        for (const auto& z : zones) {
            double ox = z.shapePoint.x * k, oy = z.shapePoint.y * k;
            // Mirroring comes before the turn, in the shape's own axes; the other way round it
            // would reflect about the scene's x axis. At a quarter turn and 3.78 pixels per unit,
            // (55, 30) becomes (207.9, 113.4), turns to (-113.4, 207.9) and lands at (87, 408).
            if (pl.flags & kCursorMirrored) oy = -oy;
            const double cs = std::cos(pl.angle), sn = std::sin(pl.angle);
            const POINT2D p{200 + int(std::lround(ox * cs - oy * sn)),
                            200 + int(std::lround(ox * sn + oy * cs))};
            EXPECT_EQ(c.GetZoneOfPoint2D(&p, nullptr, canvas.dc), z.zone)
                << z.shapePoint << " angle " << pl.angle << " flags " << int(pl.flags);
        }
    }
    // In an elevation the zones lie around the elevation form of the cursor.
    const OBSERVER o = Elevation();
    c.pos = POINT3D{300, 200, 100, 0};
    c.angleZ = 0;
    c.angleY = 0;
    c.flags = kCursorFilled;
    const POINT2D inZone0{-200 + int(std::lround(55 * k)), -1150 + int(std::lround(30 * k))};
    EXPECT_EQ(c.GetZoneOfPoint2D(&inZone0, &o, canvas.dc), 0);
    // Without an observer the same point is taken in plan, where the cursor stands at (300, 200),
    // far from it.
    EXPECT_EQ(c.GetZoneOfPoint2D(&inZone0, nullptr, canvas.dc), -1);
}

TEST_F(Cursor, DeviceCornersOfTheShapeBox) {
    Canvas canvas(200, 200);
    SetPlanMapping(canvas.dc, 200, 1);
    const double k = PixelsPerShapeUnit(canvas.dc, 100);
    c.Put(50, 50, 0, 0);
    POINT2D corners[4];
    // The corners run from the cursor along the shape's x, then up, then back. The box is 100 by
    // 50 shape units, and device y for height 50 is 199 - 50 = 149.
    c.GetDeviceCorners(corners, canvas.dc);
    EXPECT_EQ(corners[0], (POINT2D{50, 149}));
    EXPECT_NEAR(+corners[1].x - +corners[0].x, 100 * k, 1.0);
    EXPECT_EQ(+corners[1].y, 149);
    EXPECT_NEAR(+corners[2].y - 149, -50 * k, 1.0) << "up the screen";
    EXPECT_EQ(+corners[3].x, 50);
    c.flags |= kCursorMirrored;
    c.GetDeviceCorners(corners, canvas.dc);
    // The first corner stays the lower one on the screen: mirrored, it drops by 50 units and the
    // upper corners take the cursor's own height.
    EXPECT_NEAR(+corners[0].y - 149, 50 * k, 1.0) << "mirrored: below the cursor";
    EXPECT_EQ(+corners[2].y, 149);
}

// ---------------------------------------------------------------------------------------
// Drawing

TEST_F(Cursor, PlanDrawingInvertsAndASecondDrawingErases) {
    Canvas canvas(200, 200);
    SetPlanMapping(canvas.dc, 200, 1);
    const double k = PixelsPerShapeUnit(canvas.dc, 100);
    c.Put(50, 50, 0, 0);
    c.Draw2D(canvas.dc);
    const PixelBox box = DrawnBox(canvas);
    ASSERT_FALSE(box.Empty());
    EXPECT_EQ(box.x0, 50);
    EXPECT_NEAR(box.y1, 149, 1) << "a filled edge may be left to its neighbour";
    EXPECT_NEAR(box.Width(), 100 * k, 2.0);
    EXPECT_NEAR(box.Height(), 50 * k, 2.0);
    EXPECT_EQ(canvas.At(52, 147), kBlack) << "filled";
    c.Draw2D(canvas.dc);
    // The whole canvas is counted, so one stray pixel left by the second drawing fails the test.
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);

    // Twice the size: twice the drawing. Turned a quarter: the shape's x goes up.
    c.size = 200;
    c.Draw2D(canvas.dc);
    EXPECT_NEAR(DrawnBox(canvas).Width(), 200 * k, 2.0);
    // Erase before the size or the position changes: a drawing is undone only by an identical one.
    c.Draw2D(canvas.dc);
    c.size = 100;
    c.Put(100, 50, 0, kPi / 2);
    c.Draw2D(canvas.dc);
    const PixelBox turned = DrawnBox(canvas);
    EXPECT_NEAR(turned.Height(), 100 * k, 2.0);
    // After the quarter turn the shape's y points to -x, so the body lies left of the cursor and
    // its right edge is at x 100.
    EXPECT_NEAR(turned.x1, 100, 1);
    c.Draw2D(canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);
}

TEST_F(Cursor, OutlinedAndMirroredShapes) {
    Canvas canvas(200, 200);
    SetPlanMapping(canvas.dc, 200, 1);
    c.type = kCursorCross;
    c.SetForType();
    c.Put(100, 100, 0, 0);
    c.Draw2D(canvas.dc);
    const PixelBox cross = DrawnBox(canvas);
    EXPECT_EQ(canvas.At(110, 99), kBlack) << "an arm";
    // An even number of inversions leaves a pixel as it was. Height 100 is row 199 - 100 = 99.
    EXPECT_EQ(canvas.At(100, 99), kWhite) << "four inverting arms cross there";
    EXPECT_LT(cross.x0, 100);
    EXPECT_GT(cross.x1, 100);
    c.Draw2D(canvas.dc);
    c.type = kCursorSquare;
    c.SetForType();
    c.flags |= kCursorMirrored;
    c.Draw2D(canvas.dc);
    const PixelBox mirrored = DrawnBox(canvas);
    EXPECT_EQ(mirrored.y0, 99) << "the shape hangs below the cursor";
    c.Draw2D(canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);
    // Slot 0 stands for no shape, although the type still says square.
    c.shape = 0;
    c.Draw2D(canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200) << "no shape, nothing drawn";
}

TEST_F(Cursor, ElevationDrawingIsThePlanDrawingOfTheElevationForm) {
    Canvas a(300, 300), b(300, 300);
    for (HDC dc : {a.dc, b.dc}) {
        // Ten scene units to a pixel, y up. The elevation form at (300 - 500, 1300 - 1250) =
        // (-200, 50) lands at pixel (130, 145), well inside the canvas.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 10, 10, nullptr);
        SetViewportExtEx(dc, 1, -1, nullptr);
        SetViewportOrgEx(dc, 150, 150, nullptr);
    }
    const OBSERVER o = Elevation();
    c.pos = POINT3D{300, 200, 1300, 0};
    c.angleZ = kPi;
    const double scale = 1.0;
    c.Draw3D(&o, &scale, a.dc);
    CURSOR e;
    c.ToElevationCursor(&o, &e);
    e.Draw2D(b.dc);
    // Two blank canvases would also be equal, so the drawing must first be shown to exist.
    EXPECT_FALSE(DrawnBox(a).Empty());
    EXPECT_TRUE(SamePixels(a, b));
}

TEST_F(Cursor, PerspectiveDrawingInvertsAndSkipsWhatTheEyeCannotSee) {
    Canvas canvas(200, 200);
    SetViewMapping(canvas.dc, 200);
    const OBSERVER o = Perspective();
    const double scale = 1.0;
    // The shape is 300 mm wide at size 100, so 1500 mm here. With 1732 mm to 100 pixels that is
    // about 87 pixels, starting at the middle of the canvas.
    c.size = 500;
    c.Put(0, 0, 0, 0);
    c.Draw3D(&o, &scale, canvas.dc);
    const PixelBox box = DrawnBox(canvas);
    ASSERT_FALSE(box.Empty());
    EXPECT_LE(box.x0, 101);
    EXPECT_GT(box.x1, 140) << "300 mm x 5 across, seen from 3 m";
    c.Draw3D(&o, &scale, canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);

    const struct {
        POINT3D pos;
        double scale;
    } unseen[] = {
        {{0, -4000, 0, 0}, 1.0}, // behind the eye
        {{0, -3000, 0, 0}, 1.0}, // at the eye
        {{9000, 0, 0, 0}, 1.0},  // beside the field
        {{0, 0, -9000, 0}, 1.0}, // below it
    };
    // The canvas is white when the loop starts and nothing erases in it, so any pixel drawn for
    // one of these positions is noticed at once.
    for (const auto& u : unseen) {
        c.pos = u.pos;
        c.Draw3D(&o, &u.scale, canvas.dc);
        EXPECT_EQ(canvas.Count(kWhite), 200 * 200) << u.pos;
    }
    // The scale converts the eye and the position, not the shape (millimetres): twice the
    // scale puts the eye twice as far from the cursor at the origin.
    const double twice = 2.0;
    c.pos = POINT3D{0, 0, 0, 0};
    c.Draw3D(&o, &twice, canvas.dc);
    // The distance grows from 3000 to 6000 while the shape keeps its 1500 mm, so about 87 pixels
    // become about 43.
    EXPECT_NEAR(DrawnBox(canvas).Width(), box.Width() / 2.0, 2.0);
    c.Draw3D(&o, &twice, canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);
}

TEST_F(Cursor, APerspectiveShapePointAtTheEyesDepthIsLeftOut) {
    Canvas canvas(200, 200);
    SetViewMapping(canvas.dc, 200);
    const OBSERVER o = Perspective();
    // Turned three quarters, the square's points at x 75 land at y -3000: the eye's depth.
    c.size = 100;
    // At this angle the shape's x runs along -y, so 75 mm from -2925 reaches -3000. Such a point
    // has depth zero and no projection.
    c.Put(0, -2925, 0, 3 * kPi / 2);
    c.Draw3D(&o, nullptr, canvas.dc);
    EXPECT_FALSE(DrawnBox(canvas).Empty()) << "the other segments are drawn";
    // A null scale is accepted. Both drawings must leave out the same segments, or this one would
    // not erase the first.
    c.Draw3D(&o, nullptr, canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200);
}

TEST_F(Cursor, ANarrowFieldDrawsInParallel) {
    Canvas canvas(200, 200);
    SetViewMapping(canvas.dc, 200);
    OBSERVER o = Perspective();
    // The field is in radians and is written straight into the observer, leaving the eye where it
    // was.
    o.field = 0.05;
    const double scale = 1.0;
    c.size = 10;
    // The cursor is 8000 from the eye on purpose. A true perspective would show 30 mm there as 15
    // pixels, while the parallel drawing gives 6400 view units, or 40 pixels.
    c.Put(0, 5000, 0, 0);
    c.Draw3D(&o, &scale, canvas.dc);
    const PixelBox box = DrawnBox(canvas);
    ASSERT_FALSE(box.Empty());
    // Half-width 75 (3000 x tan 0.025): 30 mm spans 30 x 16000 / 75 view units.
    EXPECT_NEAR(box.Width(), 30.0 * 16000 / 75 * 200 / 32000, 2.0);
    c.Put(0, 90000, 0, 0);
    c.Draw3D(&o, &scale, canvas.dc);
    EXPECT_EQ(canvas.Count(kWhite), 200 * 200) << "far away, the same size: erased";
}

// ---------------------------------------------------------------------------------------
// End cuts

TEST_F(Cursor, CutHandleNearestThePointWhenAllowed) {
    POSSIBLECUTS cuts{};
    cuts.handles[0] = {0, 0};
    cuts.handles[1] = {100, 0};
    cuts.handles[2] = {200, 0};
    cuts.handles[3] = {0, 100};
    cuts.handles[4] = {100, 100};
    cuts.handles[5] = {200, 100};
    cuts.mask = 0x2D; // handles 0, 2, 3 and 5
    // The nearest handle is found first and the mask is asked afterwards, with no second choice:
    // (140, 0) is 40 from handle 1 and 60 from handle 2, yet gives -1 although handle 2 is allowed
    // and within 100. A tolerance of 0 matches nothing, not even a point on the handle.
    const struct {
        POINT2D p;
        int tolerance, cut;
    } cases[] = {
        {{10, 0}, 20, 0},   {{140, 0}, 100, -1}, // nearest is 1, not allowed
        {{160, 0}, 100, 2}, {{0, 20}, 20, -1},   // not strictly within
        {{0, 99}, 5, 3},    {{199, 101}, 5, 5},  {{100, 100}, 50, -1}, {{0, 0}, 0, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cuts.CutFromPoint2D(&k.p, k.tolerance), k.cut) << k.p << " " << k.tolerance;
}

TEST_F(Cursor, CutHandlesShowAsSquareOutlinesThatASecondDrawingErases) {
    Canvas canvas(100, 100);
    SetPlanMapping(canvas.dc, 100, 1);
    POSSIBLECUTS cuts{};
    cuts.ends[0] = {20, 20};
    cuts.handles[0] = {60, 20};
    cuts.handles[4] = {60, 70};
    cuts.mask = 0x01;
    cuts.Draw(canvas.dc, RGB(0, 0, 0));
    const int hx = 60, hy = 99 - 20;
    // The centre is white, so the line from the end must stop at the square and not run on to the
    // handle. The outline lies 7 pixels from the centre, which makes the square 15 pixels across.
    EXPECT_EQ(canvas.At(hx, hy), kWhite) << "inside the square";
    EXPECT_EQ(canvas.At(hx + 5, hy - 5), kWhite);
    EXPECT_EQ(canvas.At(hx + 7, hy), kBlack) << "its outline";
    EXPECT_EQ(canvas.At(hx - 7, hy - 7), kBlack);
    EXPECT_EQ(canvas.At(hx + 8, hy), kWhite);
    EXPECT_EQ(canvas.At(30, hy), kBlack) << "the line from the end";
    EXPECT_EQ(canvas.At(hx, 99 - 70), kWhite) << "handle 4 is not allowed";
    // The handles are drawn by inversion too, so the same call with the same colour and mask
    // removes them.
    cuts.Draw(canvas.dc, RGB(0, 0, 0));
    EXPECT_EQ(canvas.Count(kWhite), 100 * 100);
}

// ---------------------------------------------------------------------------------------
// Records in files

TEST_F(Cursor, TheFileImageHasNoShapeAndReadingSetsItAgain) {
    c.Put(10, 20, 30, 1.5);
    c.colour = 0x0000FF;
    uint8_t image[sizeof(CURSOR)];
    c.ToFileRecord(image);
    // Bytes 44 to 47 hold the shape slot. The OR of the four is zero only if each of them is.
    EXPECT_EQ(image[44] | image[45] | image[46] | image[47], 0);
    // The slot is cleared in the image alone; the cursor that was written can still be drawn.
    EXPECT_NE(+c.shape, 0u);
    CURSOR back;
    // The filler differs from the expected values, so a field that the reading skipped would be
    // noticed.
    std::memset(static_cast<void*>(&back), 0x77, sizeof back);
    EXPECT_EQ(back.ReadFileRecord(image, int(sizeof image)), 1);
    EXPECT_EQ(+back.shape, +c.shape);
    EXPECT_EQ(back.pos, c.pos);
    EXPECT_EQ(+back.colour, 0x0000FFu);
    // The length must match exactly: one byte less or more is refused with 0.
    EXPECT_EQ(back.ReadFileRecord(image, int(sizeof image) - 1), 0);
    EXPECT_EQ(back.ReadFileRecord(image, int(sizeof image) + 1), 0);
    // Byte 42 holds the type. Reading finds the shape from it, so the nonzero slot written next
    // must not bring one back.
    image[42] = 17; // an unknown type: no shape, nothing drawn, no zone
    image[44] = 1;  // a shape slot from the file is never taken
    EXPECT_EQ(back.ReadFileRecord(image, int(sizeof image)), 1);
    EXPECT_EQ(back.UseShape(), nullptr);
}

// Damaged records (flipped bits, random bytes: any type, size, angle or position, NaN
// included) go through every operation without harm.
TEST_F(Cursor, DamagedRecordsAreHandledByEveryOperation) {
    Canvas canvas(64, 64);
    SetPlanMapping(canvas.dc, 64, 1);
    const OBSERVER elevation = Elevation();
    const OBSERVER perspective = Perspective();
    c.Put(10, 10, 0, 0.5);
    uint8_t good[sizeof(CURSOR)];
    c.ToFileRecord(good);
    // A fixed seed gives the same records in every run, so a failing round can be repeated.
    std::mt19937 random(1213);
    for (int round = 0; round < 200; ++round) {
        uint8_t image[sizeof(CURSOR)];
        std::memcpy(image, good, sizeof image);
        if (round % 2) {
            for (uint8_t& b : image)
                b = uint8_t(random());
            // Odd rounds get type 2 or 4 here, both of which have a shape. With a random type most
            // of them would have none and would end early in the drawing and the zone search.
            image[42] = uint8_t(1 + round % 4);
        } else {
            for (int f = 0; f < 8; ++f)
                image[random() % sizeof image] ^= uint8_t(1u << (random() % 8));
        }
        if (round % 5 == 0) {
            const double nan = std::nan("");
            // The double starts at byte 14, which is not aligned for it, so it is copied in
            // bytewise.
            std::memcpy(image + 14, &nan, 8);
        }
        CURSOR d;
        // Reading succeeds whatever the bytes say, since it judges the length and not the values.
        // The operations below therefore have to cope with them.
        ASSERT_EQ(d.ReadFileRecord(image, int(sizeof image)), 1);
        d.Draw2D(canvas.dc);
        d.Draw3D(&elevation, nullptr, canvas.dc);
        d.Draw3D(&perspective, nullptr, canvas.dc);
        const POINT2D p{5, 5};
        // Every third round searches in the elevation, the others in plan. Whatever the record
        // holds, the answer must be -1 or one of the six zones.
        const int zone = d.GetZoneOfPoint2D(&p, round % 3 ? nullptr : &elevation, canvas.dc);
        EXPECT_GE(zone, -1);
        EXPECT_LT(zone, 6);
        POINT2D corners[4];
        d.GetDeviceCorners(corners, canvas.dc);
        // The remaining results are not checked, as no value is right for a damaged record. The
        // test passes if the calls return.
        d.MoveForward(100);
        d.MoveSideward(-100);
        d.Turn(1);
        d.ProjectOnElevation(&elevation);
    }
}

} // namespace
