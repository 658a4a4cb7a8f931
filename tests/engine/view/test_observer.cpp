// The camera record: placement from view angles, camera axes, clipping planes and the
// projection of space points, with cameras whose answers are known.
#include "tests/engine/geometry/geometry_test_util.h"

#include "engine/view/observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// GoogleTest makes a new fixture for each test, so o starts zeroed every time. A test first places
// the camera with Set or a helper below, may then change a field or flag, and calls
// UpdateTrigAndClipPlanes again before it checks stored trig values or planes.
class Observer : public GeometryTest {
  protected:
    OBSERVER o{};
};

// The result starts at (-1, -1), so a projection that writes nothing can't pass for the image
// centre (0, 0).
POINT2D Project(OBSERVER* o, const POINT3D& p) {
    POINT2D out{-1, -1};
    OBSERVER::ProjectPoints3D(o, 1, &p, nullptr, &out);
    return out;
}

// A camera on the -y side of the origin looking along +y, level, 60 degrees wide.
void LookAlongPlusY(OBSERVER& o) {
    // Set's angle 180 gives h = 0, so camera axes and space axes coincide. The eye lies sqrt(3) x
    // 1000 / tan(30 degrees) = 3000 before the origin, at about (0, -3000, 0).
    o.Set(1000, 1000, 1000, 180, 0, 60);
}

// An elevation observer whose frame is axis-aligned (horizontal angle 0): x across the
// view, y the depth, z up.
void AxisElevation(OBSERVER& o) {
    // Clearing the record also zeroes the angles, which is why the frame can be copied unturned
    // into frameCam below. A frame at another angle would need its camera-axes points computed.
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flags = kObserverElevation;
    o.frame[0] = POINT3D{0, 0, 0, 0};
    o.frame[1] = POINT3D{1000, 0, 0, 0};
    o.frame[2] = POINT3D{0, 600, 0, 0};
    o.frame[3] = POINT3D{0, 0, 800, 0};
    for (int i = 0; i < 4; ++i)
        o.frameCam[i] = o.frame[i];
}

// ---------------------------------------------------------------------------------------
// Record and placement

TEST_F(Observer, SetClearsTheRecordAndPlacesTheEye) {
    // Filling the record with junk first makes a field that Set forgets to clear show up below.
    std::memset(static_cast<void*>(&o), 0xAB, sizeof o);
    o.Set(1000, 1000, 1000, 0, 0, 90);
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.eyeStep, 65);
    EXPECT_EQ(o.eyeCam, (POINT3D{0, -1732, 0, 0})); // sqrt(3) x 1000 / tan(45 degrees)
    // View angle 0 means h = pi: the eye stands on the +y side and looks along -y.
    EXPECT_DOUBLE_EQ(o.h, kPi);
    EXPECT_EQ(o.v, 0.0);
    EXPECT_EQ(o.eye, (POINT3D{0, 1732, 0, 0}));
    EXPECT_EQ(o.fieldA, (POINT3D{0, 0, 0, 0}));
    for (uint8_t b : o.reserved)
        EXPECT_EQ(b, 0);
    EXPECT_DOUBLE_EQ(o.field, kPi / 2);
}

TEST_F(Observer, SetTakesSixtyDegreesForAMissingField) {
    for (int16_t f : {0, -5}) {
        // With sizes 100, 200 and 50 the expected distance is sqrt(3) x 200 / tan(30 degrees) =
        // 600; the tolerance of 1 below covers the rounding to whole units.
        o.Set(100, 200, 50, 0, 0, f);
        EXPECT_DOUBLE_EQ(o.field, kPi / 3) << f;
        // The largest size sets the distance.
        EXPECT_NEAR(-o.eyeCam.y, std::sqrt(3.0) * 200 / std::tan(kPi / 6), 1.0);
    }
}

TEST_F(Observer, SetNormalisesTheAngles) {
    OBSERVER other{};
    // -90 and 270 are the same direction. The doubles are compared exactly, so both must reduce to
    // the same angle, not merely to a close one.
    o.Set(1000, 1000, 1000, -90, 0, 60);
    other.Set(1000, 1000, 1000, 270, 0, 60);
    EXPECT_EQ(o.h, other.h);
    EXPECT_EQ(o.eye, other.eye);

    o.Set(1000, 1000, 1000, 0, 200, 60); // 200 becomes -160 before negation
    EXPECT_NEAR(o.v, 160 * kPi / 180, 1e-12);
    o.Set(1000, 1000, 1000, 0, 30, 60); // eye above the target
    EXPECT_NEAR(o.v, -30 * kPi / 180, 1e-12);
    EXPECT_GT(o.eye.z, 0);
    // Eye and camera-axes eye agree: turning the eye back gives the camera-axes eye.
    OBSERVER copy = o;
    // This derives eyeCam from eye, the reverse of the placement. Both are whole numbers, so the
    // round trip may be off by 1.
    copy.UpdateCameraAxesEye();
    EXPECT_TRUE(copy.eyeCam.IsNear(&o.eyeCam, 1));
}

// ---------------------------------------------------------------------------------------
// Camera axes

TEST_F(Observer, RotatePointsIntoCameraAxes) {
    LookAlongPlusY(o);
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(o.cosH, 1.0);
    // -0.0 compares equal to 0.0, so the sign of the zero is not tested.
    EXPECT_EQ(o.negSinH, -0.0);
    const POINT3D in[2] = {{10, 500, 20, 0x0101}, {-7, -40, 3, 0}};
    POINT3D out[2] = {{0, 0, 0, 0x0F0F}, {0, 0, 0, 0x0202}};
    int32_t lo = 0, hi = 0;
    // The rotation turns about the origin and does not subtract the eye: with h = 0 the points
    // come out unchanged although the eye is 3000 away. lo and hi receive the range of the turned
    // y, the depth, over the whole batch.
    o.RotatePoints3D(2, in, out, &lo, &hi);
    EXPECT_EQ(out[0], (POINT3D{10, 500, 20, 0x0F0F})); // output flags left as they were
    EXPECT_EQ(out[1], (POINT3D{-7, -40, 3, 0x0202}));
    EXPECT_EQ(lo, -40);
    EXPECT_EQ(hi, 500);

    // Looking along -y: the view's x runs along -x.
    o.Set(1000, 1000, 1000, 0, 0, 90);
    // The trig values must follow the new placement before points are turned. With h = pi the
    // cosine is -1, so (100, 200, 5) becomes (-100, -200, 5).
    o.UpdateTrigAndClipPlanes();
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
    const POINT3D below{0, 0, -300, 0};
    POINT3D c;
    // Depth is the camera's y, so looking down turns z = -300 into y = 300.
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
    EXPECT_EQ(Project(&o, POINT3D{0, 90000, 0, 0}), (POINT2D{0, 0}));
    o.Set(1000, 1000, 1000, 0, 0, 90);
    EXPECT_EQ(Project(&o, POINT3D{0, 0, 0, 0}), (POINT2D{0, 0}));
}

TEST_F(Observer, FieldEdgesMapToSixteenThousand) {
    o.Set(1000, 1000, 1000, 0, 0, 90); // eye (0, 1732, 0) looking along -y, 45 degrees each side
    // The point is 1732 aside at depth 1732, exactly on the 45 degree edge. Its x is negative
    // because the view's x runs along -x here.
    EXPECT_EQ(Project(&o, POINT3D{-1732, 0, 0, 0}), (POINT2D{16000, 0}));
    EXPECT_EQ(Project(&o, POINT3D{1732, 0, 0, 0}), (POINT2D{-16000, 0}));
    EXPECT_EQ(Project(&o, POINT3D{0, 0, 1732, 0}), (POINT2D{0, 16000}));
    // Twice as far, half as large.
    EXPECT_EQ(Project(&o, POINT3D{-1732, -1732, 0, 0}), (POINT2D{8000, 0}));

    // par starts at -1 so that the 0 expected below proves it was written. Outputs that are not
    // wanted are passed as null.
    int32_t d = 0, par = -1;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d,
                                  nullptr, &par);
    EXPECT_EQ(d, 16000);
    EXPECT_EQ(par, 0);
}

TEST_F(Observer, ProjectionWritesRoundedCameraAxesWithSourceFlags) {
    LookAlongPlusY(o);
    const POINT3D p{3, 700, -9, 0x0400};
    POINT3D cam{};
    POINT2D v;
    OBSERVER::ProjectPoints3D(&o, 1, &p, &cam, &v);
    // With h = 0 the camera axes equal the input, and the comparison includes the flags: 0x0400 is
    // copied from the source, whereas RotatePoints3D keeps the flags of its output.
    EXPECT_EQ(cam, p);
}

TEST_F(Observer, NarrowFieldProjectsInParallel) {
    LookAlongPlusY(o);
    o.field = 0.05;
    int32_t half = 0, par = 0;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &half, &par);
    EXPECT_EQ(par, 1);
    // The half-width is taken at the eye's distance: 3000 x tan(0.025) is about 75, so x = 100
    // projects to 100 x 16000 / 75 = 21333.
    EXPECT_EQ(half, int32_t(-o.eyeCam.y * std::tan(0.025) + 0.5));
    // The depth no longer matters.
    const POINT2D near = Project(&o, POINT3D{100, 10, 50, 0});
    const POINT2D far = Project(&o, POINT3D{100, 50000, 50, 0});
    EXPECT_EQ(near, far);
    EXPECT_EQ(near.x, geom::Round(100 * 16000.0 / half));
    EXPECT_EQ(near.y, geom::Round(50 * 16000.0 / half));

    o.field = 0.1; // 0.1 rad still parallel
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &par);
    EXPECT_EQ(par, 1);
    // The limit belongs to the parallel side; perspective starts only above 0.1.
    o.field = 0.1001;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &par);
    EXPECT_EQ(par, 0);
}

TEST_F(Observer, ParallelHalfWidthOfZeroBecomesTheFullImage) {
    LookAlongPlusY(o);
    o.field = 0.0;
    int32_t half = 0, par = 0;
    OBSERVER::GetProjectionParams(&o, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &half, &par);
    EXPECT_EQ(par, 1);
    // A zero field gives a half-width of 0, which would be a zero divisor in the scale. With 16000
    // instead, the scale is 16000 / 16000 = 1.
    EXPECT_EQ(half, 16000);
    EXPECT_EQ(Project(&o, POINT3D{123, 4000, -45, 0}), (POINT2D{123, -45})); // scale 1
}

TEST_F(Observer, ElevationProjectsAtScaleOneAroundTheFrameCentre) {
    AxisElevation(o);
    // The frame measures 1000 across and 800 up, so its centre (500, 400) is subtracted from x and
    // z; the depth has no influence.
    EXPECT_EQ(Project(&o, POINT3D{500, 100, 400, 0}), (POINT2D{0, 0}));
    EXPECT_EQ(Project(&o, POINT3D{0, 555, 0, 0}), (POINT2D{-500, -400}));
    int32_t ex, ey, ez, cx, cy, cz, par;
    OBSERVER::GetProjectionParams(&o, &ex, &ey, &ez, &cx, &cy, &cz, nullptr, nullptr, &par);
    EXPECT_EQ(cx, 500);
    // An elevation has no real eye. It is put very far in front of the frame, at the centre's x
    // and z.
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
    o.GetCameraEye(&x, &y, &z);
    EXPECT_EQ(x, +o.eyeCam.x);
    EXPECT_EQ(y, +o.eyeCam.y);
    EXPECT_EQ(z, +o.eyeCam.z);
}

TEST_F(Observer, PlanViewWithoutObserver) {
    const POINT3D pts[2] = {{5, 6, 7, 0x0100}, {-1, -2, -3, 0}};
    POINT3D cam[2];
    POINT2D v[2];
    OBSERVER::ProjectPoints3D(nullptr, 2, pts, cam, v);
    EXPECT_EQ(v[0], (POINT2D{5, 6}));
    EXPECT_EQ(v[1], (POINT2D{-1, -2}));
    // Plan y becomes the camera's z, the depth is 0 and the space z (7) is dropped; the flags come
    // along.
    EXPECT_EQ(cam[0], (POINT3D{5, 0, 6, 0x0100}));
    int32_t ex, ey, ez, cx, cy, cz;
    OBSERVER::GetProjectionParams(nullptr, &ex, &ey, &ez, &cx, &cy, &cz, nullptr, nullptr, nullptr);
    EXPECT_EQ(ex, 0);
    // Without an observer the space eye and the camera-axes eye are separate constants, -30000 and
    // -30000000, so one can't be derived from the other by turning.
    EXPECT_EQ(ey, -30000);
    EXPECT_EQ(ez, 0);
    EXPECT_EQ(cy, -30000000);
}

TEST_F(Observer, ProjectionClampsToTheInt32Range) {
    LookAlongPlusY(o);
    // Just in front of the eye and far to the side.
    const POINT3D p{2000000000, o.eye.y, 0, 0};
    // p has the eye's own y, so almost nothing is left to divide by and the quotient leaves the
    // int32 range. It must be clamped before conversion, since converting an out-of-range double
    // is undefined.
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
    ASSERT_EQ(o.clipCount, 4);
    // Normals point into the view and are scaled to 32000, then cut to integers: cos(30 degrees)
    // gives 27712. The expected values use the same cast because sin(kPi / 6) can fall just below
    // 0.5 and be cut to 15999.
    const int32_t c = int32_t(std::cos(kPi / 6) * 32000), s = int32_t(std::sin(kPi / 6) * 32000);
    EXPECT_EQ(o.clipNormals[0], (POINT3D{c, s, 0, 0}));
    EXPECT_EQ(o.clipNormals[1], (POINT3D{-c, s, 0, 0}));
    EXPECT_EQ(o.clipNormals[2], (POINT3D{0, s, -c, 0}));
    EXPECT_EQ(o.clipNormals[3], (POINT3D{0, s, c, 0}));
    // The apex is midway between the eyes: the right eye is the current one.
    EXPECT_EQ(o.clipPoints[0].x, o.eyeCam.x - 32);
    EXPECT_EQ(+o.clipPoints[3].y, +o.eyeCam.y);
    // Setting the flag alone moves nothing; the planes must be computed again. The apex then
    // shifts to the other side of the eye.
    o.flags |= kObserverLeftEye;
    o.UpdateTrigAndClipPlanes();
    EXPECT_EQ(+o.clipPoints[1].x, o.eyeCam.x + 32);

    o.flags |= kObserverWideClipping;
    o.UpdateTrigAndClipPlanes();
    // Wide clipping replaces the half field by 1.5 rad, about 86 degrees, so the x part shrinks
    // from 27712 to 2263.
    EXPECT_EQ(o.clipNormals[0].x, int32_t(std::cos(1.5) * 32000));
}

TEST_F(Observer, ClipTestAllAndAny) {
    LookAlongPlusY(o);
    const POINT3D inFront{0, 500, 0, 0};
    const POINT3D behind{0, o.eye.y - 100, 0, 0};
    // At this depth, 3000 from the eye, the view reaches only 3000 x tan(30 degrees) = 1732 to
    // each side.
    const POINT3D aside{100000, 0, 0, 0};
    const POINT3D both[2] = {inFront, behind};
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &inFront, 1), 1);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &behind, 1), 0);
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &aside, 1), 0);
    EXPECT_EQ(o.TestPointsInClipPlanes(2, both, 1), 0);
    // Any mode: a point inside any single plane is enough.
    EXPECT_EQ(o.TestPointsInClipPlanes(2, both, 0), 1);
    // The point is beyond one side plane but inside the opposite one, so a 1 in this mode does not
    // mean that a point is visible.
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
    // Elevation normals have length 1, not 32000. This one bounds the depth: y = 600 passes and
    // 601 fails.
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
    platform::HeapInjectFailures(0, 1000);
    // The same point gives 1 in ClipTestAllAndAny, so this 0 comes from the failed allocation. A
    // caller can't tell it from a point outside.
    EXPECT_EQ(o.TestPointsInClipPlanes(1, &p, 1), 0);
    // The check above is an EXPECT, which carries on after a mismatch, so the injection is always
    // lifted before later tests allocate.
    platform::HeapClearFailures();
}

} // namespace
