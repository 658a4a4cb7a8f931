// The camera record: placement from view angles, camera axes, clipping planes and the
// projection of space points, with cameras whose answers are known.
#include "tests/engine/base/test_dialog_support.h"
#include "tests/engine/geometry/draw_test_util.h"
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/support/elevation_frame.h"

#include "engine/base/measureunit.h"
#include "engine/draw/observer.h"
#include "platform/user/scrollbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Googletest builds a fresh fixture for each test, so a camera changed by one test never reaches
// the next. The record starts value-initialised, and each test then sets it up through Set,
// LevelObserver or an elevation frame. Tests that need a known dirty or zeroed record overwrite
// its bytes first.
class Observer : public GeometryTest {
  protected:
    OBSERVER o{};
};

// Projects one point and drops the camera-axes result by passing null for it. The tests go
// straight from Set, or from a direct change of the field, to this call, with no
// UpdateTrigAndClipPlanes in between.
POINT2D Project(OBSERVER* o, const POINT3D& p) {
    // Starting at (-1, -1) makes a projection that writes nothing show up, where a zeroed point
    // would pass for the centre of the view.
    POINT2D out{-1, -1};
    OBSERVER::ProjectPoints3D(o, 1, &p, nullptr, &out);
    return out;
}

// A camera on the -y side of the origin looking along +y, level, 60 degrees wide.
void LookAlongPlusY(OBSERVER& o) {
    // The angle given to Set is half a turn away from the stored h: 180 here gives h = 0, whose
    // cosine is 1. The distance is sqrt(3) x 1000 / tan(30 degrees), so the eye stands about 3000
    // before the origin.
    o.Set(1000, 1000, 1000, 180, 0, 60);
}

// An elevation observer whose frame is axis-aligned (horizontal angle 0): x across the
// view, y the depth, z up.
void AxisElevation(OBSERVER& o) {
    // The sizes are width, depth and height in that order, which puts the middle of the view at x
    // = 500, z = 400 and the far corner at (1000, 600, 800).
    SetAxisElevation(o, 1000, 600, 800);
}

// ---------------------------------------------------------------------------------------
// Record and placement

TEST_F(Observer, SetClearsTheRecordAndPlacesTheEye) {
    // Filling the record with a non-zero pattern first means that a member Set forgets to write
    // fails the checks below. On a zeroed record such an omission would go unseen.
    std::memset(static_cast<void*>(&o), 0xAB, sizeof o);
    o.Set(1000, 1000, 1000, 0, 0, 90);
    // The unary plus hands the macro a promoted copy of the value. Without it the macro would bind
    // a reference to the member inside the record.
    EXPECT_EQ(+o.flags, 0);
    EXPECT_EQ(o.eyeStep, 65);
    EXPECT_EQ(o.eyeCam, (POINT3D{0, -1732, 0, 0})); // sqrt(3) x 1000 / tan(45 degrees)
    // A given angle of 0 is stored as half a turn. Turning the camera-axes eye (0, -1732) by pi
    // gives the scene eye (0, 1732), so the camera stands on the +y side and looks along -y.
    EXPECT_DOUBLE_EQ(o.h, kPi);
    EXPECT_EQ(+o.v, 0.0);
    EXPECT_EQ(o.eye, (POINT3D{0, 1732, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{0, 0, 0, 0}));
    for (uint8_t b : o.reserved)
        EXPECT_EQ(b, 0);
    EXPECT_DOUBLE_EQ(o.field, kPi / 2);
}

TEST_F(Observer, SetTakesSixtyDegreesForAMissingField) {
    // Zero and negative fields are both replaced by 60 degrees. With 200 as the largest size the
    // distance becomes sqrt(3) x 200 / tan(30 degrees) = 600.
    for (int16_t f : {0, -5}) {
        o.Set(100, 200, 50, 0, 0, f);
        EXPECT_DOUBLE_EQ(o.field, kPi / 3) << f;
        // The largest size sets the distance.
        EXPECT_NEAR(-o.eyeCam.y, std::sqrt(3.0) * 200 / std::tan(kPi / 6), 1.0);
    }
}

TEST_F(Observer, SetNormalisesTheAngles) {
    OBSERVER other{};
    // -90 and 270 are the same direction, and the stored angle must come out as the same double,
    // not merely a near one. Otherwise two equal cameras would differ when compared.
    o.Set(1000, 1000, 1000, -90, 0, 60);
    other.Set(1000, 1000, 1000, 270, 0, 60);
    EXPECT_EQ(+o.h, other.h);
    EXPECT_EQ(o.eye, other.eye);

    o.Set(1000, 1000, 1000, 0, 200, 60); // 200 becomes -160 before negation
    EXPECT_NEAR(o.v, 160 * kPi / 180, 1e-12);
    // The vertical angle is stored negated: 30 given means an eye raised by 30 degrees, so the
    // line of sight falls and v is -30 degrees.
    o.Set(1000, 1000, 1000, 0, 30, 60); // eye above the target
    EXPECT_NEAR(o.v, -30 * kPi / 180, 1e-12);
    EXPECT_GT(+o.eye.z, 0);
    // Eye and camera-axes eye agree: turning the eye back gives the camera-axes eye.
    OBSERVER copy = o;
    // The eye was rounded to whole units when it was placed, so deriving the camera-axes eye from
    // it again can differ by one unit. The work is done on a copy to keep the original for
    // comparison.
    copy.UpdateCameraAxesEye();
    EXPECT_TRUE(copy.eyeCam.IsNear(&o.eyeCam, 1));
}

// ---------------------------------------------------------------------------------------
// Camera axes

TEST_F(Observer, RotatePointsIntoCameraAxes) {
    LookAlongPlusY(o);
    // RotatePoints3D goes with the sines and cosines kept in the record. After Set, or after h or
    // v is written directly, the tests refresh them with this call before rotating points.
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(o.cosH, 1.0);
    // Negative and positive zero compare equal, so this accepts either sign.
    EXPECT_EQ(o.negSinH, -0.0);
    // The fourth member is a flag word. Inputs and outputs carry different ones, so that a copied
    // word can be told from one left in place.
    const POINT3D in[2] = {{10, 500, 20, 0x0101}, {-7, -40, 3, 0}};
    POINT3D out[2] = {{0, 0, 0, 0x0F0F}, {0, 0, 0, 0x0202}};
    // These receive the smallest and largest camera y of the points, which is their depth: -40 and
    // 500 here. Callers that don't need the range pass null for both, as further down.
    int32_t lo = 0, hi = 0;
    o.RotatePoints3D(2, in, out, &lo, &hi);
    EXPECT_EQ(out[0], (POINT3D{10, 500, 20, 0x0F0F})); // output flags left as they were
    EXPECT_EQ(out[1], (POINT3D{-7, -40, 3, 0x0202}));
    EXPECT_EQ(lo, -40);
    EXPECT_EQ(hi, 500);

    // Looking along -y: the view's x runs along -x.
    o.Set(1000, 1000, 1000, 0, 0, 90);
    o.UpdateTrigAndClipPlanes();
    // The rotation turns points about the scene origin and doesn't shift them to the eye. Half a
    // turn negates x and y, giving (-100, -200, 5). Measured from the eye at camera y = -1732,
    // that point is 1532 ahead.
    const POINT3D p{100, 200, 5, 0};
    POINT3D q;
    o.RotatePoints3D(1, &p, &q, nullptr, nullptr);
    EXPECT_EQ(q.x, -100);
    EXPECT_EQ(q.y, -200);
    EXPECT_EQ(q.z, 5);
}

TEST_F(Observer, RotateTiltsByTheVerticalAngle) {
    o.Set(1000, 1000, 1000, 180, 90, 60); // looking straight down
    o.UpdateTrigAndClipPlanes();
    // With v at -90 degrees the camera depth is y cos v + z sin v, here -300 x -1 = 300, and the
    // camera height z cos v - y sin v comes to 0. A point below the origin thus becomes a point
    // further along the view.
    const POINT3D below{0, 0, -300, 0};
    POINT3D c;
    o.RotatePoints3D(1, &below, &c, nullptr, nullptr);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 300); // in front of the camera
    EXPECT_EQ(c.z, 0);
}

// ---------------------------------------------------------------------------------------
// Projection

TEST_F(Observer, PointOnTheLineOfSightProjectsToTheCentre) {
    LookAlongPlusY(o);
    EXPECT_EQ(Project(&o, POINT3D{0, 500, 0, 0}), (POINT2D{0, 0}));
    // On the line of sight the sideways and upward offsets are zero, so the depth they are divided
    // by doesn't matter and 90000 gives the same centre as 500.
    EXPECT_EQ(Project(&o, POINT3D{0, 90000, 0, 0}), (POINT2D{0, 0}));
    o.Set(1000, 1000, 1000, 0, 0, 90);
    EXPECT_EQ(Project(&o, POINT3D{0, 0, 0, 0}), (POINT2D{0, 0}));
}

TEST_F(Observer, FieldEdgesMapToSixteenThousand) {
    o.Set(1000, 1000, 1000, 0, 0, 90); // eye (0, 1732, 0) looking along -y, 45 degrees each side
    // The origin is 1732 from the eye, and tan(45 degrees) is 1, so the edge of the field lies
    // 1732 to each side there. That edge maps to 16000. Scene -x comes out positive because the
    // camera looks along -y.
    EXPECT_EQ(Project(&o, POINT3D{-1732, 0, 0, 0}), (POINT2D{16000, 0}));
    EXPECT_EQ(Project(&o, POINT3D{1732, 0, 0, 0}), (POINT2D{-16000, 0}));
    EXPECT_EQ(Project(&o, POINT3D{0, 0, 1732, 0}), (POINT2D{0, 16000}));
    // Twice as far, half as large.
    EXPECT_EQ(Project(&o, POINT3D{-1732, -1732, 0, 0}), (POINT2D{8000, 0}));

    // par starts at -1 so that the 0 expected below must have been written. The image distance is
    // the one at which half the field spans 16000: 16000 / tan(45 degrees) = 16000.
    int32_t d = 0, par = -1;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d,
                                  nullptr, &par);
    EXPECT_EQ(d, 16000);
    EXPECT_EQ(par, 0);
}

TEST_F(Observer, ProjectionWritesRoundedCameraAxesWithSourceFlags) {
    LookAlongPlusY(o);
    // At angle 0 the camera axes coincide with the scene axes, so the coordinates come back
    // unchanged. The flag word is copied from the source point here, whereas RotatePoints3D leaves
    // the word already in the output.
    const POINT3D p{3, 700, -9, 0x0400};
    POINT3D cam{};
    POINT2D v;
    OBSERVER::ProjectPoints3D(&o, 1, &p, &cam, &v);
    EXPECT_EQ(cam, p);
}

TEST_F(Observer, NarrowFieldProjectsInParallel) {
    LookAlongPlusY(o);
    // The field is written directly and the eye stays where Set put it, so the image scale must
    // follow from the present field and the eye's distance.
    o.field = 0.05;
    int32_t half = 0, par = 0;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &half, &par);
    EXPECT_EQ(par, 1);
    // In parallel projection the half width of the view is taken at the target's distance: about
    // 3000 x tan(0.025) + 0.5, truncated to 75. That width maps to 16000, so 100 across becomes
    // 100 x 16000 / 75 = 21333, whatever the depth.
    EXPECT_EQ(half, int32_t(-o.eyeCam.y * std::tan(0.025) + 0.5));
    // The depth no longer matters.
    const POINT2D near = Project(&o, POINT3D{100, 10, 50, 0});
    const POINT2D far = Project(&o, POINT3D{100, 50000, 50, 0});
    EXPECT_EQ(near, far);
    EXPECT_EQ(near.x, geom::Round(100 * 16000.0 / half));
    EXPECT_EQ(near.y, geom::Round(50 * 16000.0 / half));

    // The limit is inclusive: 0.1 still projects in parallel and 0.1001 is the first value here
    // that gives a perspective.
    o.field = 0.1; // 0.1 rad still parallel
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &par);
    EXPECT_EQ(par, 1);
    o.field = 0.1001;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &par);
    EXPECT_EQ(par, 0);
}

TEST_F(Observer, ParallelHalfWidthOfZeroBecomesTheFullImage) {
    LookAlongPlusY(o);
    o.field = 0.0;
    // A field of 0 gives a half width of int(0 + 0.5) = 0, which can't serve as a divisor. Taking
    // 16000 in its place makes the scale 16000 / 16000 = 1, so x and z pass straight through to
    // the image.
    int32_t half = 0, par = 0;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &half, &par);
    EXPECT_EQ(par, 1);
    EXPECT_EQ(half, 16000);
    EXPECT_EQ(Project(&o, POINT3D{123, 4000, -45, 0}), (POINT2D{123, -45})); // scale 1
}

TEST_F(Observer, ElevationProjectsAtScaleOneAroundTheFrameCentre) {
    AxisElevation(o);
    EXPECT_EQ(Project(&o, POINT3D{500, 100, 400, 0}), (POINT2D{0, 0}));
    // The frame's middle (500, 400) is subtracted from x and z, giving -500 and -400. The y of 555
    // is depth and drops out.
    EXPECT_EQ(Project(&o, POINT3D{0, 555, 0, 0}), (POINT2D{-500, -400}));
    int32_t ex, ey, ez, cx, cy, cz, par;
    OBSERVER::GetProjectionParams(&o, &ex, &ey, &ez, &cx, &cy, &cz, nullptr, nullptr, &par);
    EXPECT_EQ(cx, 500);
    // The elevation eye is put very far before the frame, but the projection is parallel, so this
    // distance doesn't affect the size of the image.
    EXPECT_EQ(cy, -30000000);
    EXPECT_EQ(cz, 400);
    EXPECT_EQ(ex, 500); // turned back by angles 0
    EXPECT_EQ(ey, -30000000);
    EXPECT_EQ(par, 1);
    int32_t x = 0, y = 0, z = 0;
    o.GetCameraEye(&x, &y, &z);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, -30000000);
    EXPECT_EQ(z, 400);
    // A perspective observer's camera eye is the stored one.
    LookAlongPlusY(o);
    // Set has cleared the flags and with them the elevation flag, so the same record now answers
    // as a perspective camera and no frame takes part.
    o.GetCameraEye(&x, &y, &z);
    EXPECT_EQ(x, +o.eyeCam.x);
    EXPECT_EQ(y, +o.eyeCam.y);
    EXPECT_EQ(z, +o.eyeCam.z);
}

TEST_F(Observer, PlanViewWithoutObserver) {
    const POINT3D pts[2] = {{5, 6, 7, 0x0100}, {-1, -2, -3, 0}};
    POINT3D cam[2];
    POINT2D v[2];
    // A null observer means a view from above. Scene x and y are the image coordinates; in camera
    // axes, scene y becomes the height, the depth is 0 and the scene z is dropped, so (5, 6, 7)
    // gives (5, 0, 6). The flag word is copied.
    OBSERVER::ProjectPoints3D(nullptr, 2, pts, cam, v);
    EXPECT_EQ(v[0], (POINT2D{5, 6}));
    EXPECT_EQ(v[1], (POINT2D{-1, -2}));
    EXPECT_EQ(cam[0], (POINT3D{5, 0, 6, 0x0100}));
    int32_t ex, ey, ez, cx, cy, cz;
    OBSERVER::GetProjectionParams(nullptr, &ex, &ey, &ez, &cx, &cy, &cz, nullptr, nullptr, nullptr);
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, -30000);
    EXPECT_EQ(ez, 0);
    EXPECT_EQ(cy, -30000000);
}

TEST_F(Observer, ProjectionClampsToTheInt32Range) {
    LookAlongPlusY(o);
    // Just in front of the eye and far to the side.
    const POINT3D p{2000000000, o.eye.y, 0, 0};
    // The point has the eye's own y, so next to no depth is left to divide the 2000000000 by. The
    // result must stop at the end of the int32 range on the side of the point's sign, as a wrapped
    // value would land on the wrong side of the image.
    const POINT2D v = Project(&o, p);
    EXPECT_EQ(v.x, INT32_MAX);
    const POINT3D q{-2000000000, o.eye.y, 0, 0};
    EXPECT_EQ(Project(&o, q).x, INT32_MIN);
}

// ---------------------------------------------------------------------------------------
// Clipping planes

TEST_F(Observer, PerspectivePlanesThroughTheApex) {
    LookAlongPlusY(o);
    o.UpdateTrigAndClipPlanes();
    // A fatal check, because the lines below index the plane arrays up to 3 and mean something
    // only if those planes were set.
    ASSERT_EQ(o.clipCount, 4);
    // The normals are scaled by 32000, truncated, and point into the view. The left edge runs
    // along (-sin 30, cos 30), and its product with the normal (cos 30, sin 30) is zero, while a
    // point straight ahead gives a positive one.
    const int32_t c = int32_t(std::cos(kPi / 6) * 32000), s = int32_t(std::sin(kPi / 6) * 32000);
    EXPECT_EQ(o.clipNormals[0], (POINT3D{c, s, 0, 0}));
    EXPECT_EQ(o.clipNormals[1], (POINT3D{-c, s, 0, 0}));
    EXPECT_EQ(o.clipNormals[2], (POINT3D{0, s, -c, 0}));
    EXPECT_EQ(o.clipNormals[3], (POINT3D{0, s, c, 0}));
    // The apex is midway between the eyes: the right eye is the current one.
    EXPECT_EQ(+o.clipPoints[0].x, o.eyeCam.x - 32);
    // Half of the eye step of 65 is taken in whole units, which gives the 32 used on both sides.
    // The shift is sideways only, so y stays that of the eye.
    EXPECT_EQ(+o.clipPoints[3].y, +o.eyeCam.y);
    // Setting the flag by hand leaves the eye where it is and changes just which eye it stands
    // for. The midpoint therefore moves to the other side of the same position, from -32 to +32.
    // SwitchEye, by contrast, moves the eye as well.
    o.flags |= kObserverLeftEye;
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(+o.clipPoints[1].x, o.eyeCam.x + 32);

    // Wide clipping takes 1.5 radians, about 86 degrees, to each side in place of half the field:
    // cos(1.5) x 32000 = 2263 after truncation. The planes then cut off little more than what lies
    // behind the eye.
    o.flags |= kObserverWideClipping;
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(+o.clipNormals[0].x, int32_t(std::cos(1.5) * 32000));
}

TEST_F(Observer, ClipTestAllAndAny) {
    LookAlongPlusY(o);
    const POINT3D inFront{0, 500, 0, 0};
    const POINT3D behind{0, o.eye.y - 100, 0, 0};
    // At a depth of about 3000 the field is some 1732 wide to each side, so 100000 is far outside
    // the right plane. It's still on the inner side of the left plane, which is why the any mode
    // below accepts it.
    const POINT3D aside{100000, 0, 0, 0};
    const POINT3D both[2] = {inFront, behind};
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &inFront, 1), 1);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &behind, 1), 0);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &aside, 1), 0);
    EXPECT_EQ(o.TestPointsInClipPlanes(2, both, 1), 0);
    // Any mode: a point inside any single plane is enough.
    EXPECT_EQ(o.TestPointsInClipPlanes(2, both, 0), 1);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &aside, 0), 1);
    // No points: every point is inside, none is.
    EXPECT_EQ(o.TestPointsInClipPlanes(0, nullptr, 1), 1);
    EXPECT_EQ(o.TestPointsInClipPlanes(0, nullptr, 0), 0);
}

TEST_F(Observer, ElevationClipsToItsFrameBox) {
    AxisElevation(o);
    o.UpdateTrigAndClipPlanes();
    ASSERT_EQ(o.clipCount, 6);
    EXPECT_EQ(o.clipPoints[2], o.frameCam[0]);
    EXPECT_EQ(o.clipPoints[5], o.frameCam[3]);
    // This normal points back toward the viewer and closes the far side of the box: a depth of 600
    // is still in, 601 is out. A perspective view has no such far plane among its four.
    EXPECT_EQ(o.clipNormals[4], (POINT3D{0, -1, 0, 0}));
    const POINT3D inside{500, 300, 400, 0};
    const POINT3D onFace{1000, 600, 800, 0};
    const POINT3D beyond{500, 601, 400, 0};
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &inside, 1), 1);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &onFace, 1), 1); // on a plane counts as inside
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &beyond, 1), 0);
}

TEST_F(Observer, ClipTestReportsMemoryFailure) {
    LookAlongPlusY(o);
    const POINT3D p{0, 500, 0, 0};
    // The point is one that passes the test when memory is available, as seen above, so the 0
    // expected here comes from the failed allocation. Callers can't tell it from a point outside.
    platform::HeapInjectFailures(0, 1000);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &p, 1), 0);
    // The injected failures aren't part of the fixture and would outlast this test. The check
    // before this line is a non-fatal one, so the clearing is reached even when it fails.
    platform::HeapClearFailures();
}

// ---------------------------------------------------------------------------------------
// Changing the view

bool SameBytes(const OBSERVER& a, const OBSERVER& b) {
    // Bytes are stricter than member comparison: the reserved bytes count too, and doubles must
    // match to the bit, so that 0.0 and -0.0 would differ. It suits calls that must leave the
    // record alone.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A level observer at (0, -1000, z) looking along +y at a field from (-1000, 0) to (1000, 0).
void LevelObserver(OBSERVER& o, int32_t z = 0) {
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.eyeStep = 65;
    // The eye is 1000 from the middle of a field reaching 1000 to each side, so Update finds a
    // field of 90 degrees and h = 0. Eye and field points share the height z, which keeps the view
    // level at any height. Field point A is on the view's left.
    o.eye = POINT3D{0, -1000, z, 0};
    o.fieldA = POINT3D{-1000, 0, z, 0};
    o.fieldB = POINT3D{1000, 0, z, 0};
    o.Update();
}

TEST_F(Observer, SetFieldKeepsTheImageAtTheTarget) {
    o.Set(1000, 1000, 1000, 0, 0, 90);
    EXPECT_EQ(Project(&o, POINT3D{-1732, 0, 0, 0}).x, 16000);
    o.SetField(60);
    EXPECT_EQ(+o.eyeCam.y, -2999); // tan(45) x -1732 / tan(30), truncated
    EXPECT_EQ(o.eye, (POINT3D{0, 2999, 0, 0}));
    EXPECT_NEAR(o.field, kPi / 3, 1e-12);
    // Truncating the distance to 2999 brings the eye slightly nearer: 1732 / (2999 x tan 30) x
    // 16000 is about 16005, hence the tolerance.
    EXPECT_NEAR(Project(&o, POINT3D{-1732, 0, 0, 0}).x, 16000, 10);

    // No tangent to keep the image with: nothing changes.
    const OBSERVER before = o;
    // The image is kept by a ratio of half-field tangents. For these angles the half field is 0,
    // -15, 90 and 135 degrees, whose tangents are zero, negative or without bound, so no usable
    // distance could follow.
    for (int32_t degrees : {0, -30, 180, 270}) {
        o.SetField(degrees);
        EXPECT_TRUE(SameBytes(o, before)) << degrees;
    }
}

TEST_F(Observer, TwoEyeSwitchesComeBackAndKeepTheApex) {
    o.Set(1000, 1000, 1000, 0, 0, 90);
    o.SetField(60);
    // LookAt places the field points at the target's distance: 2999 x tan(30 degrees) = 1731.5,
    // truncated to 1731. A gets the positive x because the camera looks along -y and its left is
    // the scene's +x.
    o.LookAt(0, 0, 0);
    EXPECT_EQ(o.fieldA, (POINT3D{1731, 0, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{-1731, 0, 0, 0}));
    EXPECT_NEAR(o.h, kPi, 1e-12);
    EXPECT_EQ(+o.v, 0.0);
    o.UpdateTrigAndClipPlanes();
    const POINT3D apex = o.clipPoints[0];
    const OBSERVER before = o;

    // Eye and field points shift together by the full step of 65, so 1731 becomes 1796 and -1731
    // becomes -1666. Direction and field stay as they were.
    o.SwitchEye(); // to the left eye: on the view's left, the scene's +x here
    EXPECT_EQ(+o.flags, kObserverLeftEye);
    EXPECT_EQ(o.eye, (POINT3D{65, 2999, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{1796, 0, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{-1666, 0, 0, 0}));
    // The shift is in whole units, so the second switch undoes the first exactly and repeated
    // switching can't make the camera drift.
    o.SwitchEye();
    EXPECT_EQ(+o.flags, 0);
    EXPECT_EQ(o.eye, before.eye);
    EXPECT_EQ(o.eyeCam, before.eyeCam);
    EXPECT_EQ(o.fieldA, before.fieldA);
    EXPECT_EQ(o.fieldB, before.fieldB);
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(o.clipPoints[0], apex);

    // With an even step the apex stays midway between the eyes after a single switch too.
    o.eyeStep = 64;
    // With 65 the halves don't add up: from a right eye at 0 the midpoint is -32, and from the
    // left eye at -65 it's -65 + 32 = -33. With 64 both give -32, so one switch leaves the planes
    // where they were.
    o.UpdateTrigAndClipPlanes();
    const POINT3D even = o.clipPoints[0];
    o.SwitchEye();
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(o.clipPoints[0], even);
    EXPECT_EQ(o.clipPoints[3], even);
}

TEST_F(Observer, UpdateHonoursTheEyeSwitchRequest) {
    LevelObserver(o);
    const POINT3D eye = o.eye;
    // The flag is a request that Update carries out once. It must be cleared in the process, or
    // the following update would move the eye back again.
    o.flags = kObserverSwitchEye;
    o.Update();
    EXPECT_EQ(+o.flags, kObserverLeftEye) << "switched, request cleared";
    // Looking along +y the view's left is -x, so the step is subtracted here, where the camera
    // looking along -y added it.
    EXPECT_EQ(o.eye, (POINT3D{eye.x - 65, eye.y, eye.z, 0}));
    EXPECT_EQ(+o.fieldA.x, -1065);
    EXPECT_EQ(+o.fieldB.x, 935);
    o.Update();
    EXPECT_EQ(+o.flags, kObserverLeftEye) << "no request, no switch";
}

TEST_F(Observer, UpdateTakesAnglesAndFieldFromTheFieldPoints) {
    LevelObserver(o);
    EXPECT_NEAR(o.field, kPi / 2, 1e-12);
    EXPECT_NEAR(o.h, 0.0, 1e-12);
    EXPECT_EQ(o.eyeCam, (POINT3D{0, -1000, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{-1000, 0, 0, 0})) << "a level view keeps its field points";
    EXPECT_EQ(Project(&o, o.fieldB), (POINT2D{16000, 0}));
    EXPECT_EQ(Project(&o, o.fieldA), (POINT2D{-16000, 0}));

    // Looking toward -x from (1000, 0).
    o.eye = POINT3D{1000, 0, 0, 0};
    // Seen from (1000, 0) toward -x, the left side is -y, so A gets y = -1000. The order of the
    // points fixes the direction: exchanging them would describe a view from the other side.
    o.fieldA = POINT3D{0, -1000, 0, 0};
    o.fieldB = POINT3D{0, 1000, 0, 0};
    o.Update();
    EXPECT_NEAR(o.h, kPi / 2, 1e-12);
    EXPECT_NEAR(o.field, kPi / 2, 1e-12);
    EXPECT_EQ(Project(&o, POINT3D{-500, 0, 0, 0}), (POINT2D{0, 0}));

    // Field points that give no field: 60 degrees and angle 0.
    struct Case {
        const char* what;
        POINT3D a, b;
    } cases[] = {
        {"the same point", {5, 5, 0, 0}, {5, 5, 0, 0}},
        {"the same point in plan", {5, 5, 0, 0}, {5, 5, 900, 0}},
        {"a field point at the eye", {1000, 0, 0, 0}, {0, 1000, 0, 0}},
        {"the other at the eye", {0, 1000, 0, 0}, {1000, 0, 300, 0}},
    };
    // Directions are taken in plan. Points that differ by 900 in height alone still coincide, and
    // a field point straight above the eye has no direction from it, so the angle between the two
    // can't be formed.
    for (const Case& c : cases) {
        o.eye = POINT3D{1000, 0, 0, 0};
        o.fieldA = c.a;
        o.fieldB = c.b;
        // Keeping the field points stops Update from rewriting them, so that they can be compared
        // with the given ones afterwards. The angle and the field are still worked out.
        o.flags = kObserverKeepFieldPoints;
        o.Update();
        EXPECT_DOUBLE_EQ(o.field, 1.0471975511965976) << c.what;
        EXPECT_EQ(+o.h, 0.0) << c.what;
        EXPECT_EQ(o.fieldA, c.a) << c.what;
    }
}

TEST_F(Observer, UpdateOfATiltedViewFitsTheEyeHeightAndTheFieldPoints) {
    LevelObserver(o);
    o.v = -0.5; // looking down toward the field's middle
    // The middle of the field is 1000 away in plan, so the eye must stand 1000 x tan(0.5) = 546
    // above it. The line of sight is then longer, and the half width of 1000 grows by sqrt(0.546^2
    // + 1) = 1.139 to keep the same field.
    o.Update();
    EXPECT_EQ(+o.eye.z, 546) << "the eye rises to see the middle of the field";
    // The field points keep their height and spread by sqrt(tan(v)^2 + 1) across the view.
    EXPECT_EQ(o.fieldA, (POINT3D{-1139, 0, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{1139, 0, 0, 0}));
    // The field's middle is seen at the centre of the view (within a unit of the eye).
    const POINT2D middle = Project(&o, POINT3D{0, 0, 0, 0});
    EXPECT_EQ(middle.x, 0);
    // At a distance of about 1139, one unit of eye height is some 14 units of the image, so
    // rounding the eye to whole units accounts for the tolerance.
    EXPECT_NEAR(middle.y, 0, 20);

    // Kept field points, and views too steep to fit, leave them.
    for (double v : {0.4, 1.56, -1.6}) {
        // 0.4 could be fitted and is held back by the flag alone; 1.56 is just short of a quarter
        // turn and -1.6 just past one, where the tangent is huge or changes sign. The height of
        // 200 shows that neither eye nor field points fell to 0.
        LevelObserver(o, 200);
        o.v = v;
        o.flags = v == 0.4 ? kObserverKeepFieldPoints : 0;
        o.Update();
        EXPECT_EQ(o.fieldA, (POINT3D{-1000, 0, 200, 0})) << v;
        EXPECT_EQ(+o.eye.z, 200) << v;
    }
}

TEST_F(Observer, ElevationUpdateFollowsItsFrame) {
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flags = kObserverElevation;
    o.frame[0] = POINT3D{0, 0, 0, 0x0100};
    o.frame[1] = POINT3D{1000, 0, 0, 0};
    o.frame[2] = POINT3D{0, 500, 0, 0};
    o.frame[3] = POINT3D{0, 0, 2500, 0};
    o.v = 0.3;
    // The frame alone decides the direction of an elevation: h follows its width edge, and the
    // view is level, so the 0.3 put into v is overwritten with 0.
    o.Update();
    EXPECT_EQ(+o.h, 0.0);
    EXPECT_EQ(+o.v, 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(o.frameCam[i], o.frame[i]) << i;
    const POINT2D p{300, 200};
    // Along this wall the position is the x of the point, 300. Counted from the other end of the
    // 1000 wide frame it's 700.
    EXPECT_EQ(o.ElevationGetPosFromPoint2D(&p, 1), 300);
    EXPECT_EQ(o.ElevationGetPosFromPoint2D(&p, 0), 700);
    const POINT2D origin{0, 0};
    POINT3D q{};
    // The view's origin is the middle of the frame in width and height. Its depth is that of the
    // frame's far side, y = 500, since a point of the view carries no depth of its own.
    o.ElevationPoint2DToPoint3D(1, &origin, &q);
    EXPECT_EQ(q, (POINT3D{500, 500, 1250, 0}));

    // A frame facing -x: its camera-axes frame is the frame turned by -90 degrees.
    o.frame[1] = POINT3D{0, 1000, 0, 0};
    o.frame[2] = POINT3D{-500, 0, 0, 0};
    o.Update();
    EXPECT_NEAR(o.h, kPi / 2, 1e-12);
    // A turn by -90 degrees takes (x, y) to (y, -x), so the width edge (0, 1000) becomes (1000, 0)
    // and the depth edge (-500, 0) becomes (0, 500). In camera axes the frame lies as it did
    // before.
    EXPECT_EQ(o.frameCam[1], (POINT3D{1000, 0, 0, 0}));
    EXPECT_EQ(o.frameCam[2], (POINT3D{0, 500, 0, 0}));
    EXPECT_EQ(o.frameCam[0], (POINT3D{0, 0, 0, 0x0100})) << "the flag words come along";
}

TEST_F(Observer, TurnsAboutTheMiddleOfTheField) {
    LevelObserver(o);
    // The middle of the field is the origin, and a quarter turn takes (x, y) to (-y, x): the eye
    // goes from (0, -1000) to (1000, 0) and A from (-1000, 0) to (0, -1000). The camera-axes eye
    // stays the same because it turns with the view.
    o.SetHorizontalAngle(90);
    EXPECT_NEAR(o.h, kPi / 2, 1e-12);
    EXPECT_EQ(o.eye, (POINT3D{1000, 0, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{0, -1000, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{0, 1000, 0, 0}));
    EXPECT_EQ(o.eyeCam, (POINT3D{0, -1000, 0, 0}));
    // The record is consistent: an update finds the same angle and field.
    o.Update();
    EXPECT_NEAR(o.h, kPi / 2, 1e-12);
    EXPECT_NEAR(o.field, kPi / 2, 1e-12);
    // The angle is absolute, not added to the present 90 degrees: -90 is stored as 270, and the
    // eye ends opposite to where the first call put it.
    o.SetHorizontalAngle(-90);
    EXPECT_NEAR(o.h, 3 * kPi / 2, 1e-12) << "brought into [0, 2pi)";
    EXPECT_EQ(o.eye, (POINT3D{-1000, 0, 0, 0}));

    // Vertical: the eye alone turns about the field's middle, within a quarter turn.
    struct Case {
        int32_t degrees;
        double v;
    } cases[] = {{30, kPi / 6}, {-45, -kPi / 4}, {120, kPi / 2}, {200, -kPi / 2}, {0, 0}};
    // 120 is cut to 90 degrees. 200 is first brought to -160 and then cut to -90, so it ends
    // looking down, not up.
    for (const Case& c : cases) {
        LevelObserver(o);
        o.SetVerticalAngle(c.degrees);
        EXPECT_NEAR(o.v, c.v, 1e-12) << c.degrees;
        EXPECT_EQ(o.fieldA, (POINT3D{-1000, 0, 0, 0})) << c.degrees;
        // To look up at the fixed middle of the field the eye has to go down: at 30 degrees it
        // stands at y = -866, z = -500. Both are rounded to whole units, hence the tolerance.
        EXPECT_NEAR(o.eye.y, -1000 * std::cos(c.v), 1) << c.degrees;
        EXPECT_NEAR(o.eye.z, -1000 * std::sin(c.v), 1) << c.degrees;
        EXPECT_NEAR(o.eyeCam.y, -1000, 1) << c.degrees;
        EXPECT_NEAR(o.eyeCam.z, 0, 1) << c.degrees;
    }
}

TEST_F(Observer, TurnsAroundTheEyeAndMoves) {
    LevelObserver(o);
    // Both turns are in radians and relative to the present view. The eye stays and the field
    // points circle it: A lies (-1000, 1000) from the eye, becomes (-1000, -1000), and so ends at
    // (-1000, -2000).
    o.TurnAroundEye(kPi / 2, 0.0);
    EXPECT_EQ(o.eye, (POINT3D{0, -1000, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{-1000, -2000, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{-1000, 0, 0, 0}));
    EXPECT_NEAR(o.h, kPi / 2, 1e-12);
    // A vertical turn changes v and leaves the field points, which describe the direction in plan.
    o.TurnAroundEye(0.0, 0.25);
    EXPECT_EQ(o.eye, (POINT3D{0, -1000, 0, 0})) << "the eye turns about itself";
    EXPECT_EQ(o.fieldA, (POINT3D{-1000, -2000, 0, 0}));
    EXPECT_NEAR(o.v, 0.25, 1e-12);
    const OBSERVER before = o;
    o.TurnAroundEye(0.0, 0.0);
    EXPECT_TRUE(SameBytes(o, before));

    o.Move(10, -20, 30);
    EXPECT_EQ(o.eye, (POINT3D{10, -1020, 30, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{-990, -2020, 30, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{-990, -20, 30, 0}));
    // Move must shift the camera-axes eye along with the scene eye. Deriving it afresh on a copy
    // and finding the same value shows that the two haven't come apart.
    OBSERVER check = o;
    check.UpdateCameraAxesEye();
    EXPECT_EQ(check.eyeCam, o.eyeCam);
}

TEST_F(Observer, LookAtAimsTheView) {
    LevelObserver(o);
    o.eye = POINT3D{0, -1000, 500, 0};
    // The new eye height needs no Update first: LookAt works from the eye and the target. The
    // field points take the target's height of 0, not the eye's 500.
    o.LookAt(0, 0, 0);
    EXPECT_NEAR(o.h, 0.0, 1e-12);
    EXPECT_NEAR(o.v, std::atan2(-500.0, 1000.0), 1e-12);
    // tan(45 degrees) x 1000 either side, truncated: tan gives a hair below 1.
    EXPECT_EQ(o.fieldA, (POINT3D{-999, 0, 0, 0}));
    EXPECT_EQ(o.fieldB, (POINT3D{999, 0, 0, 0}));
    EXPECT_EQ(Project(&o, POINT3D{0, 0, 0, 0}), (POINT2D{0, 0}));

    // A field without width can't aim.
    o.field = 0.0;
    // The call must give up before it writes anything, the angles included, or the record would be
    // left half aimed.
    const OBSERVER before = o;
    o.LookAt(500, 500, 500);
    EXPECT_TRUE(SameBytes(o, before));
}

// ---------------------------------------------------------------------------------------
// Camera axes as doubles

TEST_F(Observer, DoubleCameraAxesAndBack) {
    LevelObserver(o);
    o.h = 0.7;
    o.v = -0.3;
    // h and v were written directly, so the stored sines and cosines still belong to the old view
    // until this call.
    o.UpdateTrigAndClipPlanes();
    const POINT3D pts[3] = {{123, -456, 789, 0}, {0, 0, 0, 0}, {-5000, 20, 3, 0}};
    POINT3DD d[3];
    POINT3D r[3];
    o.RotatePoints3DD(3, pts, d);
    o.RotatePoints3D(3, pts, r, nullptr, nullptr);
    // The integer rotation is the double one rounded at the end, so both must agree after
    // rounding. The way back starts from the unrounded values, which allows a tolerance of 1e-9
    // instead of a whole unit.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(geom::Round(d[i].x), +r[i].x) << i;
        EXPECT_EQ(geom::Round(d[i].y), +r[i].y) << i;
        EXPECT_EQ(geom::Round(d[i].z), +r[i].z) << i;
        POINT3DD back = d[i];
        o.RotateVectorToScene(&back);
        EXPECT_NEAR(back.x, pts[i].x, 1e-9) << i;
        EXPECT_NEAR(back.y, pts[i].y, 1e-9) << i;
        EXPECT_NEAR(back.z, pts[i].z, 1e-9) << i;
    }
    // The view direction in camera axes is the line of sight in the scene.
    POINT3DD ahead{0, 1, 0};
    // The scene direction is (-sin h cos v, cos h cos v, sin v). The check writes -sin h as cos(h
    // + pi / 2).
    o.RotateVectorToScene(&ahead);
    EXPECT_NEAR(ahead.x, std::cos(0.7 + kPi / 2) * std::cos(-0.3), 1e-12);
    EXPECT_NEAR(ahead.z, std::sin(-0.3), 1e-12);
}

TEST_F(Observer, PhotoCameraLooksAlongTheView) {
    LevelObserver(o);
    o.eye = POINT3D{2000, -3000, 1500, 0};
    o.h = kPi / 2;
    o.v = kPi / 6;
    o.SetPhotoCamera(0.001f);
    // Three triples: the eye scaled by 0.001, a point ahead of it, and the upward direction. The
    // point ahead is 1000 away in scaled units: cos 30 gives 866 toward -x and sin 30 gives 500
    // up. The upward direction (0.5, 0, 0.866) is at right angles to that line.
    const float want[9] = {2.0f,          -3.0f, 1.5f, 2.0f - 866.0254f, -3.0f,
                           1.5f + 500.0f, 0.5f,  0.0f, 0.8660254f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(o.photo[i], want[i], 1e-3) << i;
}

// ---------------------------------------------------------------------------------------
// Drawing in plan

class ObserverDraw : public GeometryDrawTest {
  protected:
    OBSERVER o{};
    // A plan view of the window extent on a 200-pixel canvas, logical (0, 0) at its centre.
    static void Map(HDC dc, int extent, int originX = 0, int originY = 0) {
        // The mapping mode comes first because window and viewport extents are ignored while a
        // fixed-scale mode is selected.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, originX, originY, nullptr);
        SetWindowExtEx(dc, extent, extent, nullptr);
        // The negative height turns the y axis, so larger scene y is drawn higher up although
        // pixel rows count downward.
        SetViewportExtEx(dc, 200, -200, nullptr);
        SetViewportOrgEx(dc, 100, 100, nullptr);
    }
    // An observer filling a third of the extent.
    void Fit(int extent, int flags) {
        // Draw gets its plan figure from the eye, the field points and the flags, so no Update is
        // run and the angles stay 0. With an extent of 3000 the eye is at (0, -1000) and the field
        // points at x = -1000 and 1000.
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.flags = flags;
        o.eye = POINT3D{0, -extent / 3, 0, 0};
        o.fieldA = POINT3D{-extent / 3, 0, 0, 0};
        o.fieldB = POINT3D{extent / 3, 0, 0, 0};
    }
};

TEST_F(ObserverDraw, NothingOnAWindowBelow256) {
    for (int extent : {255, 256}) {
        Canvas c(200, 200);
        Map(c.dc, extent);
        // Keeping the field points matters on so small a window: moved away from the eye as for
        // ordinary drawing, they could land outside the 128 units visible on either side of the
        // centre.
        Fit(extent, kObserverKeepFieldPoints);
        o.Draw(c.dc);
        EXPECT_EQ(DrawnBox(c).Empty(), extent == 255) << extent;
    }
    o.Draw(0); // no device context: nothing, and no harm
    // Small in one direction is enough.
    Canvas c(200, 200);
    Map(c.dc, 1000);
    SetWindowExtEx(c.dc, 1000, 200, nullptr);
    Fit(1000, kObserverKeepFieldPoints);
    o.Draw(c.dc);
    EXPECT_TRUE(DrawnBox(c).Empty());
}

TEST_F(ObserverDraw, DrawnTwiceErasesAndLeavesTheDC) {
    Canvas c(200, 200);
    Map(c.dc, 3000);
    Fit(3000, kObserverKeepFieldPoints);
    // The drawing changes the raster operation to invert, and the caller must find its own one
    // again afterwards.
    const int rop = GetROP2(c.dc);
    o.Draw(c.dc);
    const PixelBox box = DrawnBox(c);
    ASSERT_FALSE(box.Empty());
    // Field point A at (-1000, 0), the eye at (0, -1000), B at (1000, 0): 3000 units over
    // 200 pixels.
    EXPECT_NEAR(box.x0, 100 - 67, 1);
    EXPECT_NEAR(box.x1, 100 + 67, 1);
    // Pixel rows grow downward, so the eye at y = -1000 is the lower edge of the box, 1000 x 200 /
    // 3000 = 67 pixels below the centre. The field points at y = 0 give the upper edge on the
    // centre row.
    EXPECT_NEAR(box.y1, 100 + 67, 1);
    EXPECT_NEAR(box.y0, 100, 1);
    EXPECT_EQ(GetROP2(c.dc), rop);
    o.Draw(c.dc);
    EXPECT_TRUE(DrawnBox(c).Empty()) << "drawn with an inverting pen";
}

TEST_F(ObserverDraw, LargeCoordinatesAreDrawnAtATenth) {
    Canvas big(200, 200), small(200, 200);
    Map(big.dc, 300000, 50000, -20000);
    Fit(300000, kObserverKeepFieldPoints);
    // The observer moves by the same amount as the window's origin, so it appears in the middle of
    // the canvas. Large offsets are covered as well as large extents.
    o.Move(50000, -20000, 0);
    o.Draw(big.dc);
    SIZE extent{};
    GetWindowExtEx(big.dc, &extent);
    EXPECT_EQ(extent.cx, 300000) << "the DC's mapping is given back";

    Map(small.dc, 30000, 5000, -2000);
    Fit(30000, kObserverKeepFieldPoints);
    o.Move(5000, -2000, 0);
    o.Draw(small.dc);
    // Two blank canvases would also match, so the comparison below counts only once something has
    // been drawn. The second set of numbers is a tenth of the first throughout, which is why the
    // pixels can be identical.
    ASSERT_FALSE(DrawnBox(big).Empty());
    EXPECT_TRUE(SamePixels(big, small));
}

TEST_F(ObserverDraw, DrawnFieldPointsStayClearOfTheEye) {
    struct Case {
        const char* what;
        double v;
        POINT3D eye, a, b;
        POINT3D wantA, wantB;
    } cases[] = {
        {"far enough: unchanged",
         0.0,
         {0, -1000, 0, 0},
         {-300, 0, 0, 0},
         {300, 0, 0, 0},
         {-300, 0, 0, 0},
         {300, 0, 0, 0}},
        {"too near: pushed to 500",
         0.0,
         {0, -100, 0, 0},
         {-50, 0, 0, 0},
         {50, 0, 0, 0},
         {-165, 231, 0, 0},
         {165, 231, 0, 0}},
        {"straight up: the distance from the minimum alone",
         kPi / 2,
         {0, -1000, 0, 0},
         {-300, 0, 0, 0},
         {300, 0, 0, 0},
         {-498, -1000, -1000, 0},
         {498, -1000, -1000, 0}},
    };
    // In the second case the eye is at y = -100 and A lies (-50, 100) from it. The wanted point
    // lies (-165, 331) from it, about 3.31 times as far both ways, so the direction, and with it
    // the field, is kept. Looking straight up leaves no forward distance in plan, so there y stays
    // that of the eye.
    for (const Case& c : cases) {
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.v = c.v;
        o.eye = c.eye;
        o.fieldA = c.a;
        o.fieldB = c.b;
        POINT3D a{}, b{};
        o.GetDrawnFieldPoints(&a, &b);
        EXPECT_EQ(+a.x, +c.wantA.x) << c.what;
        EXPECT_EQ(+a.y, +c.wantA.y) << c.what;
        EXPECT_EQ(+b.x, +c.wantB.x) << c.what;
        EXPECT_EQ(+b.y, +c.wantB.y) << c.what;
    }
    // Drawing uses the drawn form unless the field points are to be kept.
    Canvas kept(200, 200), drawn(200, 200);
    Map(kept.dc, 600);
    Map(drawn.dc, 600);
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.eye = POINT3D{0, -100, 0, 0};
    o.fieldA = POINT3D{-50, 0, 0, 0};
    o.fieldB = POINT3D{50, 0, 0, 0};
    o.Draw(drawn.dc);
    o.flags = kObserverKeepFieldPoints;
    o.Draw(kept.dc);
    // The drawn points are 330 apart and the kept ones 100. At 3 units to a pixel that's about 110
    // pixels against 33, well beyond the factor of 2 asked for.
    EXPECT_GT(DrawnBox(drawn).Width(), 2 * DrawnBox(kept).Width());
}

// ---------------------------------------------------------------------------------------
// Elevation geometry

class Elevation : public Observer {
  protected:
    // A wall along +y at x = -500, seen from +x: the view looks toward -x.
    void SetUp() override {
        Observer::SetUp();
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.flags = kObserverElevation;
        o.frame[0] = POINT3D{0, 0, 0, 0};
        o.frame[1] = POINT3D{0, 1000, 0, 0};
        o.frame[2] = POINT3D{-500, 0, 0, 0};
        o.frame[3] = POINT3D{0, 0, 2500, 0};
        // The flag and the frame must be in place before this call, which derives the angle and
        // the camera-axes frame that the elevation questions depend on.
        o.Update();
    }
};

TEST_F(Elevation, LineAngleAndPositionsAlongIt) {
    EXPECT_NEAR(o.ElevationGetAngle(), kPi / 2, 1e-12);
    POINT2D line[2];
    // The line is the far side of the frame in plan: the depth edge (-500, 0) added to both ends
    // of the width edge.
    o.GetElevationLine(line);
    EXPECT_EQ(line[0], (POINT2D{-500, 0}));
    EXPECT_EQ(line[1], (POINT2D{-500, 1000}));

    POINT2D p{100, 300};
    o.ElevationProjectPoint2DOn(&p);
    EXPECT_EQ(p, (POINT2D{-500, 300}));

    struct Case {
        int32_t pos, fromStart;
        POINT2D point;
        double angle;
    } cases[] = {{300, 1, {-500, 300}, kPi / 2},
                 {300, 0, {-500, 700}, 3 * kPi / 2},
                 {-200, 1, {-500, -200}, kPi / 2},
                 {1500, 0, {-500, -500}, 3 * kPi / 2}};
    // Counted from the far end, 300 is y = 1000 - 300 = 700, and the direction turns by half a
    // circle. Positions aren't limited to the wall: 1500 from the far end is y = -500. The last
    // check turns the found point back into its position.
    for (const Case& c : cases) {
        POINT2D q{};
        double angle = -1;
        o.ElevationGetPoint2DFromPos(c.pos, c.fromStart, &q, &angle);
        EXPECT_EQ(q, c.point) << c.pos << "/" << c.fromStart;
        EXPECT_NEAR(angle, c.angle, 1e-12) << c.pos << "/" << c.fromStart;
        EXPECT_EQ(o.ElevationGetPosFromPoint2D(&q, c.fromStart), c.pos);
    }
    const POINT2D off{900, 250};
    EXPECT_EQ(o.ElevationGetPosFromPoint2D(&off, 1), 250) << "projected on the line";
}

TEST_F(Elevation, ViewPointsToScenePointsAndVectors) {
    const POINT2D in[2] = {{0, 0}, {100, 50}};
    POINT3D out[2];
    o.ElevationPoint2DToPoint3D(2, in, out);
    EXPECT_EQ(out[0], (POINT3D{-500, 500, 1250, 0})) << "the middle of the frame";
    EXPECT_EQ(out[1], (POINT3D{-500, 600, 1300, 0}));
    POINT3D vec[2] = {{9, 9, 9, 0x0700}, {9, 9, 9, 0x0100}};
    // A vector has no place, so the frame's middle isn't added: (100, 50) gives 100 along the wall
    // and 50 up, where the point with the same numbers gave y = 600 and z = 1300.
    o.ElevationVector2DToVector3D(2, in, vec);
    EXPECT_EQ(vec[0], (POINT3D{0, 0, 0, 0x0700})) << "flag words untouched";
    EXPECT_EQ(vec[1], (POINT3D{0, 100, 50, 0x0100}));
    // The round trip through the projection.
    POINT2D back{};
    OBSERVER::ProjectPoints3D(&o, 1, &out[1], nullptr, &back);
    EXPECT_EQ(back, in[1]);
}

TEST_F(Elevation, PointsOnTheLineAndPolygonsTurnedAway) {
    const POINT3D on[2] = {{-505, 200, 0, 0}, {-500, 900, 77, 0}};
    // The first point is 5 away from the wall, within 10 but not within 4, and one point too far
    // off is enough for a no. The height plays no part. The last argument asks whether the points
    // must also lie between the wall's ends.
    EXPECT_EQ(o.ArePointsOnElevationLine(2, on, 10, 1), 1);
    EXPECT_EQ(o.ArePointsOnElevationLine(2, on, 4, 1), 0);
    const POINT3D beyond[1] = {{-500, 1100, 0, 0}};
    EXPECT_EQ(o.ArePointsOnElevationLine(1, beyond, 10, 1), 0) << "past the segment";
    EXPECT_EQ(o.ArePointsOnElevationLine(1, beyond, 10, 0), 1) << "on the line";

    // A face on the wall whose normal points toward the observer (+x) is turned away.
    const POINT3D facing[4] = {
        {-500, 0, 0, 0}, {-500, 1000, 0, 0}, {-500, 1000, 100, 0}, {-500, 0, 100, 0}};
    POINT3D pts[4];
    std::memcpy(pts, facing, sizeof pts);
    // The edges (0, 1000, 0) and (0, 0, 100) have a cross product along +x, toward the observer.
    // Reversing the order of the points in place turns it the other way; a second call finds
    // nothing to turn.
    o.OrientPointsForElevation(4, pts);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pts[i], facing[3 - i]) << i;
    o.OrientPointsForElevation(4, pts);
    EXPECT_EQ(pts[0], facing[3]) << "already facing away";
    // Off the line, or without a normal: untouched.
    POINT3D off[4];
    std::memcpy(off, facing, sizeof off);
    for (POINT3D& p : off)
        p.x = -300;
    o.OrientPointsForElevation(4, off);
    EXPECT_EQ(+off[0].y, 0);
    // Two points span no area, so there's no normal to judge by. Had they been exchanged, the
    // first would have y = 10.
    POINT3D flat[2] = {{-500, 0, 0, 0}, {-500, 10, 0, 0}};
    o.OrientPointsForElevation(2, flat);
    EXPECT_EQ(+flat[0].y, 0);
}

TEST_F(Observer, ElevationQuestionsOfAPerspectiveObserver) {
    LevelObserver(o);
    EXPECT_EQ(o.ElevationGetAngle(), 0.0);
    const POINT2D p{3, 4};
    EXPECT_EQ(o.ElevationGetPosFromPoint2D(&p, 1), 0);
    // The outputs are filled with values no answer would give, so that the calls can be seen to
    // leave them alone. Without the elevation flag there's no frame to work from, and the calls
    // that return a value answer 0.
    POINT2D line[2] = {{7, 7}, {7, 7}};
    o.GetElevationLine(line);
    EXPECT_EQ(line[1], (POINT2D{7, 7}));
    POINT2D q = p;
    o.ElevationProjectPoint2DOn(&q);
    o.ElevationGetPoint2DFromPos(100, 1, &q, nullptr);
    EXPECT_EQ(q, p);
    POINT3D out{1, 2, 3, 0};
    o.ElevationPoint2DToPoint3D(1, &p, &out);
    o.ElevationVector2DToVector3D(1, &p, &out);
    EXPECT_EQ(out, (POINT3D{1, 2, 3, 0}));
    const POINT3D pts[1] = {{0, 0, 0, 0}};
    EXPECT_EQ(o.ArePointsOnElevationLine(1, pts, 100, 0), 0);
}

// ---------------------------------------------------------------------------------------
// The observer dialog

using platform::ui::DialogScript;
using platform::ui::EventKind;

// Drives the modal observer dialog with queued scripts on a level observer 1000 high. A script
// runs while Dlg is waiting, so the tests read controls from inside callbacks, copy what they need
// out, and compare after Dlg has returned.
class ObserverDialog : public dlgtest::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        LevelObserver(o, 1000);
    }
    static int Pos(HWND dialog, int id) { return GetScrollPos(GetDlgItem(dialog, id), SB_CTL); }
    // The expected text comes from the unit's own conversion, so the tests check that the dialog
    // uses the right unit and don't fix the unit's number format.
    static std::string Length(int rank, int32_t steps) {
        char out[64] = "";
        MEASUREUNIT_UseFromRank(rank)->ValueToText(steps, out);
        return out;
    }
    // Counts the message boxes recorded so far. A test has to take the count before and after and
    // use the difference, as in RefusedValuesKeepItOpen.
    static int Boxes() {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            n += e.kind == EventKind::MessageBox;
        return n;
    }
    // Runs the dialog with the script ending on Cancel.
    int RunThenCancel(DialogScript script, int rank = 0) {
        // The script must be queued before the dialog opens, because Dlg doesn't return until the
        // dialog has ended. Cancel is appended here, so callers pass just the steps before it.
        platform::ui::QueueDialogScript("Dlg_Observer", std::move(script.PressButton(IDCANCEL)));
        return o.Dlg(0, rank);
    }
    OBSERVER o{};
};

TEST_F(ObserverDialog, HeadlessItAnswersThatNothingChanged) {
    // 0.2 radians is 11.46 degrees, and the dialog shows whole degrees. Accepting it unedited must
    // not write 11 degrees back, or opening the dialog would alter the view.
    o.v = 0.2;
    o.flags = kObserverLeftEye;
    const OBSERVER before = o;
    EXPECT_EQ(o.Dlg(0, 1), 0);
    EXPECT_TRUE(SameBytes(o, before));
    const platform::ui::Event* shown = platform::ui::LastEvent(EventKind::ModalDialog);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, "Dlg_Observer");
    EXPECT_EQ(shown->caption, "Observateur");

    // An eye too high for the dialog: OK is refused, and the dialog ends as cancelled.
    o.eye.z = 50000;
    // The altitude has a limit of 30000, so the eye's own height is a value that OK can't accept.
    const OBSERVER high = o;
    EXPECT_EQ(o.Dlg(0, 0), 0);
    EXPECT_TRUE(SameBytes(o, high));
}

TEST_F(ObserverDialog, ShowsAltitudeInclinationAndEye) {
    for (int rank : {0, 1, 3, 12}) {
        o.eye.z = 1655;
        o.v = 0.2; // 11.46 degrees
        o.flags = rank == 1 ? kObserverLeftEye : 0;
        std::string altitude, unit, inclination;
        int altitudeBar = 0, inclinationBar = 0;
        bool left = false, right = false;
        const OBSERVER before = o;
        // The controls exist only while the dialog is open. The callback therefore copies texts
        // and positions into variables outside it, and they're compared after the dialog is gone.
        EXPECT_EQ(RunThenCancel(DialogScript().Call([&](HWND d) {
                      altitude = dlgtest::ItemText(d, kObserverAltitudeId);
                      unit = dlgtest::ItemText(d, kObserverUnitId);
                      inclination = dlgtest::ItemText(d, kObserverInclinationId);
                      altitudeBar = Pos(d, kObserverAltitudeBarId);
                      inclinationBar = Pos(d, kObserverInclinationBarId);
                      left = IsDlgButtonChecked(d, kObserverLeftEyeId) == BST_CHECKED;
                      right = IsDlgButtonChecked(d, kObserverRightEyeId) == BST_CHECKED;
                  }),
                                rank),
                  0);
        EXPECT_TRUE(SameBytes(o, before)) << rank;
        if (rank == 12) {
            // No such unit: plain scene units.
            EXPECT_EQ(altitude, "1655");
        } else {
            EXPECT_EQ(altitude, Length(rank, 1655)) << rank;
            EXPECT_EQ(unit, MEASUREUNIT_UseFromRank(rank)->names[0]) << rank;
        }
        EXPECT_EQ(inclination, "11") << rank;
        // One step of the altitude bar is 10 scene units, truncated: 1655 gives 165. The sign is
        // turned because scroll positions grow downward while the altitude grows upward.
        EXPECT_EQ(altitudeBar, -165) << rank;
        EXPECT_EQ(inclinationBar, -11) << rank;
        EXPECT_EQ(left, rank == 1) << rank;
        EXPECT_EQ(right, rank != 1) << rank;
    }
}

TEST_F(ObserverDialog, ScrollBarsStepTheValues) {
    struct Step {
        int bar;
        WORD request;
        // Counts for the two thumb requests alone. The 7 sent with the end of scrolling must
        // change nothing.
        int position;
        const char* altitude;
        const char* inclination;
        int altitudeBar, inclinationBar;
    } steps[] = {
        {kObserverAltitudeBarId, SB_LINEUP, 0, "1010", "0", -101, 0},
        {kObserverAltitudeBarId, SB_PAGEDOWN, 0, "910", "0", -91, 0},
        {kObserverAltitudeBarId, SB_LINEDOWN, 0, "900", "0", -90, 0},
        {kObserverAltitudeBarId, SB_PAGEUP, 0, "1000", "0", -100, 0},
        {kObserverAltitudeBarId, SB_THUMBPOSITION, 50, "-500", "0", 50, 0},
        {kObserverAltitudeBarId, SB_THUMBTRACK, -3001, "30000", "0", -3000, 0},
        {kObserverAltitudeBarId, SB_LINEUP, 0, "30000", "0", -3000, 0},
        {kObserverAltitudeBarId, SB_ENDSCROLL, 7, "30000", "0", -3000, 0},
        {kObserverInclinationBarId, SB_LINEUP, 0, "30000", "1", -3000, -1},
        {kObserverInclinationBarId, SB_PAGEUP, 0, "30000", "11", -3000, -11},
        {kObserverInclinationBarId, SB_LINEDOWN, 0, "30000", "10", -3000, -10},
        {kObserverInclinationBarId, SB_PAGEDOWN, 0, "30000", "0", -3000, 0},
        {kObserverInclinationBarId, SB_THUMBTRACK, 20, "30000", "-20", -3000, 20},
        {kObserverInclinationBarId, SB_THUMBPOSITION, -95, "30000", "90", -3000, -90},
    };
    DialogScript script;
    std::vector<std::string> seen;
    // The steps build on each other, each starting from the values the last one left. An altitude
    // line is 10 and a page 100; an inclination line is 1 and a page 10. Thumb position 50 means
    // -500, while -3001 would be 30010 and stops at 30000, and -95 stops at 90 degrees.
    for (const Step& st : steps) {
        script.ScrollBar(st.bar, st.request, st.position).Call([&seen](HWND d) {
            seen.push_back(dlgtest::ItemText(d, kObserverAltitudeId) + " " +
                           dlgtest::ItemText(d, kObserverInclinationId) + " " +
                           std::to_string(Pos(d, kObserverAltitudeBarId)) + " " +
                           std::to_string(Pos(d, kObserverInclinationBarId)));
        });
    }
    const OBSERVER before = o;
    EXPECT_EQ(RunThenCancel(std::move(script)), 0);
    EXPECT_TRUE(SameBytes(o, before)) << "cancelled";
    // Fatal, because the loop below indexes the expected steps by what was seen. A shorter list
    // would mean that some callback didn't run.
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        const Step& st = steps[i];
        EXPECT_EQ(seen[i], std::string(st.altitude) + " " + st.inclination + " " +
                               std::to_string(st.altitudeBar) + " " +
                               std::to_string(st.inclinationBar))
            << "step " << i;
    }
}

TEST_F(ObserverDialog, TypingMovesTheScrollBars) {
    std::vector<int> seen;
    // Each call adds the altitude bar and then the inclination bar, so the three calls give three
    // pairs. Unreadable text is treated differently: the altitude bar stays at 8, while the
    // inclination bar goes to 0.
    auto record = [&seen](HWND d) {
        seen.push_back(Pos(d, kObserverAltitudeBarId));
        seen.push_back(Pos(d, kObserverInclinationBarId));
    };
    EXPECT_EQ(RunThenCancel(DialogScript()
                                .Type(kObserverAltitudeId, "123.4")
                                .Type(kObserverInclinationId, "-45")
                                .Call(record)
                                .Type(kObserverAltitudeId, "-8")
                                .Type(kObserverInclinationId, "x")
                                .Call(record)
                                .Type(kObserverAltitudeId, "nothing")
                                .Call(record),
                            1),
              0);
    // 123.4 cm = 1234 steps; -8 cm = -80 steps; a text that is no length leaves the bar.
    EXPECT_EQ(seen, (std::vector<int>{-123, 45, 8, 0, 8, 0}));
}

TEST_F(ObserverDialog, OkChangesTheObserver) {
    struct Case {
        const char* what;
        const char* altitude;
        const char* inclination;
        bool left;
        // 0 means nothing changed, 1 that just the other eye was chosen, and 2 that altitude or
        // inclination changed. The 2 also covers a change of eye made together with them.
        int result;
        POINT3D eye;
        double v;
        // Choosing the other eye leaves a request in the flags, and the eye and field points stay
        // in place until an Update carries it out. A new altitude lifts the field points with the
        // eye; a tilt leaves them.
        int32_t fieldZ, flags;
    } cases[] = {
        {"unchanged", "1000", "0", false, 0, {0, -1000, 1000, 0}, 0.0, 1000, 0},
        {"the other eye", "1000", "0", true, 1, {0, -1000, 1000, 0}, 0.0, 1000, kObserverSwitchEye},
        {"higher", "1500", "0", false, 2, {0, -1000, 1500, 0}, 0.0, 1500, 0},
        {"tilted up about the field's middle",
         "1000",
         "10",
         false,
         2,
         {0, -985, 826, 0},
         10 * kPi / 180,
         1000,
         0},
        {"higher and the other eye",
         "1500",
         "0",
         true,
         2,
         {0, -1000, 1500, 0},
         0.0,
         1500,
         kObserverSwitchEye},
    };
    for (const Case& c : cases) {
        // An accepted dialog changes the observer, so each case starts from a new one. For the
        // tilt, the eye turns about (0, 0, 1000): y = -1000 x cos 10 = -985 and z = 1000 - 1000 x
        // sin 10 = 826.
        LevelObserver(o, 1000);
        platform::ui::QueueDialogScript(
            "Dlg_Observer", DialogScript()
                                .Type(kObserverAltitudeId, c.altitude)
                                .Type(kObserverInclinationId, c.inclination)
                                .Check(c.left ? kObserverLeftEyeId : kObserverRightEyeId)
                                .PressButton(IDOK));
        EXPECT_EQ(o.Dlg(0, 0), c.result) << c.what;
        EXPECT_EQ(o.eye, c.eye) << c.what;
        EXPECT_NEAR(o.v, c.v, 1e-12) << c.what;
        EXPECT_EQ(+o.fieldA.z, c.fieldZ) << c.what;
        EXPECT_EQ(+o.fieldB.z, c.fieldZ) << c.what;
        EXPECT_EQ(+o.fieldA.x, -1000) << c.what;
        EXPECT_EQ(+o.flags, c.flags) << c.what;
    }
}

TEST_F(ObserverDialog, RefusedValuesKeepItOpen) {
    const OBSERVER before = o;
    int reached = 0;
    // Runs just after a refused OK. If the dialog had closed there, the rest of the script would
    // have no dialog to act on and the count would fall short.
    auto mark = [&reached](HWND) { ++reached; };
    const int boxes = Boxes();
    // One value is wrong at a time. -30000 is the lowest altitude allowed, so the third refusal is
    // due to the 91 degrees alone, and the fourth to an inclination that isn't a whole number.
    EXPECT_EQ(RunThenCancel(DialogScript()
                                .Type(kObserverAltitudeId, "30001")
                                .PressButton(IDOK)
                                .Call(mark)
                                .Type(kObserverAltitudeId, "high")
                                .PressButton(IDOK)
                                .Call(mark)
                                .Type(kObserverAltitudeId, "-30000")
                                .Type(kObserverInclinationId, "91")
                                .PressButton(IDOK)
                                .Call(mark)
                                .Type(kObserverInclinationId, "1.5")
                                .PressButton(IDOK)
                                .Call(mark)),
              0);
    EXPECT_EQ(reached, 4) << "the dialog stays open after each refusal";
    EXPECT_EQ(Boxes() - boxes, 4) << "each refusal is told";
    EXPECT_TRUE(SameBytes(o, before));
}

} // namespace
