// Space points: distances, projections, conversions, rotations with the shared caches,
// transforms, mirrors and the turning of plane polygons into the horizontal plane and back.
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks integer space points and their double twins against results worked out by hand: small
// inputs go through a point or table call, and the output is compared exactly, within a tolerance,
// or byte by byte. Positive angles turn x towards y, y towards z and z towards x. Several table
// calls accept their own source as the target. The turns share sine and cosine slots in
// geom::Caches(), so a check on a slot depends on the turns made before it. The flattening tests
// carry the two reported angles into the call that turns the points back.
class Point3D : public GeometryTest {};

// Leaving out the fourth argument gives a zero flag word, so an expected point has to name the
// flags it should carry.
POINT3D P(int32_t x, int32_t y, int32_t z, int16_t flags = 0) {
    return POINT3D{x, y, z, flags};
}

// Pins the byte layout: three 4-byte coordinates fill bytes 0 to 11 and the flag word bytes 12 and
// 13. Property 0x0A with 0x55 or-ed in makes the word 0x0A55.
TEST_F(Point3D, RecordLayout) {
    POINT3D p = P(1, 2, 3);
    p.SetProps(0x0A);
    p.flags = int16_t(p.flags | 0x55);
    unsigned char bytes[14];
    std::memcpy(bytes, &p, sizeof bytes);
    EXPECT_EQ(bytes[12], 0x55); // low byte first: the unread byte
    EXPECT_EQ(bytes[13], 0x0A); // then the property byte
    EXPECT_EQ(p.GetProps(), 0x0A);
    // Offset 14 is no multiple of 4 or 8, so the double follows a 14-byte point without padding.
    // Both offsets hold only while the records stay packed.
    EXPECT_EQ(offsetof(TRANSFORM3D, scaleNumerator), 14u);
    EXPECT_EQ(offsetof(TRANSFORM3D, scaleDenominator), 60u);
}

TEST_F(Point3D, TurnsAboutZRoundThenMove) {
    POINT3D p = P(1000, 0, 0, 0x0201), q;
    EXPECT_EQ(PT321(&p, 1, &q, 0, 0, 0, kPi / 2), 1);
    EXPECT_EQ(q, P(0, 1000, 0, 0x0201));
    // (1, 1) turns to (0, 1.414...), rounded to (0, 1) before the move; z is only shifted.
    POINT3D r = P(1, 1, 7);
    // Source and target are the same record here, so both old coordinates must be read before
    // either is written.
    PT321(&r, 1, &r, 10, 10, -7, kPi / 4);
    EXPECT_EQ(r, P(10, 11, 0));
    POINT3D s = P(-5, 3, 2);
    EXPECT_EQ(PTM7(&s, 1, &s, kPi), 1);
    EXPECT_EQ(s, P(5, -3, 2));
}

// Extreme coordinates and mixed flag words show any loss on the way, and memcmp covers all 14
// bytes of each point, flags included.
TEST_F(Point3D, ATurnByZeroLeavesPointsBitForBit) {
    const POINT3D src[3] = {P(INT32_MAX, INT32_MIN, 12345, 0x7F0F), P(-1, 1, -1, -1),
                            P(2147483, -2147483, 0, 0x0102)};
    POINT3D dst[3];
    PT321(src, 3, dst, 0, 0, 0, 0.0);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
    PT312(src, 3, dst, 0.0, 0.0, 0.0);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
    POINT3D::Tab_Rotate3Move(src, 3, dst, 0, 0, 0, 0.0, 0.0, 0.0);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
    // POINT3D_RoundAbout keeps the flag words of its target, so the target must hold the source's
    // flags beforehand for the byte comparison to match.
    std::memcpy(dst, src, sizeof src);
    POINT3D_RoundAbout(src, 3, dst, 50, 60, 0.0, 0);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
    TRANSFORM3D t{};
    // The zeroed record has no origins, turns or moves; equal numerator and denominator make the
    // scale 1, which leaves the whole transform without effect.
    t.scaleNumerator = t.scaleDenominator = 1.0;
    std::memcpy(dst, src, sizeof src);
    POINT3D::Tab_ApplyTransform(dst, 3, &t);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
}

// The angles are passed in the order Z, X, Y but take effect in the order Y, X, Z. Swapping two
// arguments still compiles, so each axis is tried alone first.
TEST_F(Point3D, ThreeAngleTurnGoesYThenXThenZ) {
    const POINT3D x = P(1000, 0, 0), y = P(0, 1000, 0), z = P(0, 0, 1000);
    POINT3D out;
    // A quarter turn about Y takes +z to +x and therefore +x to -z.
    PT312(&x, 1, &out, 0, 0, kPi / 2);
    EXPECT_EQ(out, P(0, 0, -1000));
    PT312(&y, 1, &out, 0, kPi / 2, 0);
    EXPECT_EQ(out, P(0, 0, 1000));
    PT312(&z, 1, &out, kPi / 2, kPi / 2, 0); // X takes z to -y, then Z takes -y to +x
    EXPECT_EQ(out, P(1000, 0, 0));
    // The move comes after the turns: (1000, 0, 0) plus (1, 2, 3). Moving first would turn (1, 2,
    // 1003) into (1003, 1, 2).
    POINT3D::Tab_Rotate3Move(&z, 1, &out, 1, 2, 3, kPi / 2, kPi / 2, 0);
    EXPECT_EQ(out, P(1001, 2, 3));
    // The shared slots hold the last angles; a reset brings them back to 0.
    EXPECT_EQ(geom::Caches().x.angle, kPi / 2);
    geom::ResetTrigCaches();
    EXPECT_EQ(geom::Caches().x.angle, 0.0);
    // The cosine has to go back to 1 together with the angle; a slot with angle 0 and an old
    // cosine would spoil the next turn by zero.
    EXPECT_EQ(geom::Caches().x.cos, 1.0);
}

TEST_F(Point3D, TransformUndoesTheSourceAndAppliesTheTarget) {
    TRANSFORM3D t{};
    t.sourceOrigin = P(100, 0, 0);
    t.scaleNumerator = 2;
    t.scaleDenominator = 1;
    t.targetAngleZ = kPi / 2;
    t.targetPosition = P(0, 0, 50);
    POINT3D p[2] = {P(110, 0, 0, 0x0400), P(100, 0, 5)};
    POINT3D::Tab_ApplyTransform(p, 2, &t);
    // Traced: 110 - 100 = 10, times 2 is 20, the quarter turn takes (20, 0) to (0, 20), and the
    // target position adds 50 to z.
    EXPECT_EQ(p[0], P(0, 20, 50, 0x0400));
    // Height is scaled as well: 5 * 2 + 50 = 60.
    EXPECT_EQ(p[1], P(0, 0, 60));

    // A source turn is undone: a point placed by a turn of pi/2 comes back along +x.
    TRANSFORM3D u{};
    u.sourceAngleZ = kPi / 2;
    u.scaleNumerator = 1;
    u.scaleDenominator = 1;
    POINT3D q = P(0, 30, 0);
    POINT3D::Tab_ApplyTransform(&q, 1, &u);
    EXPECT_EQ(q, P(30, 0, 0));
    // A zero denominator gives no scale: the size is kept.
    u.scaleDenominator = 0;
    // With a numerator of 5, a denominator wrongly taken as 1 would give 150 instead of 30.
    u.scaleNumerator = 5;
    q = P(0, 30, 0);
    POINT3D::Tab_ApplyTransform(&q, 1, &u);
    EXPECT_EQ(q, P(30, 0, 0));
    POINT3D::Tab_ApplyTransform(&q, 0, &u);
    EXPECT_EQ(q, P(30, 0, 0));
}

// The last argument picks the axis, and with it the pair of coordinates that the centre refers to:
// 0 for (x, y), 1 for (y, z), 2 for (z, x).
TEST_F(Point3D, RoundAboutEachAxisKeepsTheTargetFlags) {
    const POINT3D src = P(20, 10, 5, 0x0100);
    POINT3D dst = P(0, 0, 0, 0x0800);
    POINT3D_RoundAbout(&src, 1, &dst, 10, 10, kPi / 2, 0);
    // The offset (10, 0) from the centre turns to (0, 10), giving (10, 20). The flag word stays
    // 0x0800 and the source's 0x0100 is not copied.
    EXPECT_EQ(dst, P(10, 20, 5, 0x0800));
    POINT3D_RoundAbout(&src, 1, &dst, 0, 0, kPi / 2, 1); // (y, z) about (0, 0)
    EXPECT_EQ(dst, P(20, -5, 10, 0x0800));
    POINT3D_RoundAbout(&src, 1, &dst, 0, 0, kPi / 2, 2); // (z, x) about (0, 0)
    // The pair is (z, x) = (5, 20), which turns to (-20, 5), so z becomes -20 and x becomes 5.
    EXPECT_EQ(dst, P(5, 10, -20, 0x0800));
    // This needs the shared Z slot to be at 0 when the test begins; the quarter turn about Z above
    // must not have written to it.
    EXPECT_EQ(geom::Caches().z.angle, 0.0); // its own slot, not the shared one
}

TEST_F(Point3D, MirrorInPlan) {
    const POINT3D at = P(10, 0, 0);
    const POINT3D src[2] = {P(15, 5, 3, 0x0200), P(10, -4, 0)};
    POINT3D dst[2];
    EXPECT_EQ(PTM8(src, 2, dst, &at, 0.0, 1), 2); // about the line y = 0 through (10, 0)
    EXPECT_EQ(dst[0], P(15, -5, 3, 0x0200));
    EXPECT_EQ(dst[1], P(10, 4, 0));
    PTM8(src, 2, dst, &at, 0.0, 0); // about the perpendicular x = 10
    // Mirrored in x = 10, 15 becomes 2 * 10 - 15 = 5, while y and z stay.
    EXPECT_EQ(dst[0], P(5, 5, 3, 0x0200));
    PTM8(src, 2, dst, &at, kPi / 2, 1); // the line through (10, 0) along y: x mirrored
    EXPECT_EQ(dst[0], P(5, 5, 3, 0x0200));
}

// The shear shifts x by -y * tan(angle), with a separate angle for each end, and the move is added
// afterwards. Both points have y = 10, so at 45 degrees each shifts by 10.
TEST_F(Point3D, ShearEndsThenTurnAndMove) {
    POINT3D pts[2] = {P(-10, 10, 0), P(10, 10, 0)};
    const double left = kPi / 4, right = -kPi / 4, turn = 0.0;
    POINT3D::Tab_ShearEndsRotateMove(pts, 2, 1, 2, 3, &turn, &left, &right, 0.0);
    EXPECT_EQ(pts[0], P(-19, 12, 3)); // -10 - 10*tan(pi/4) + 1
    EXPECT_EQ(pts[1], P(21, 12, 3));  // 10 - 10*tan(-pi/4) + 1
    POINT3D q = P(5, 0, 0);
    // Null angle pointers stand for no turn and no shear.
    POINT3D::Tab_ShearEndsRotateMove(&q, 1, 0, 0, 0, nullptr, nullptr, nullptr, 0.0);
    EXPECT_EQ(q, P(5, 0, 0));
}

TEST_F(Point3D, DistancesAndNearness) {
    const POINT3D a = P(1, 2, 2), o = P(0, 0, 0);
    // A null second point means the distance from the origin: sqrt(1 + 4 + 4) = 3, or sqrt(5) in
    // plan, where z is dropped.
    EXPECT_DOUBLE_EQ(a.GetDistanceTo(nullptr), 3.0);
    EXPECT_DOUBLE_EQ(a.GetDistanceTo(&o), 3.0);
    EXPECT_DOUBLE_EQ(a.GetDistanceXYTo(nullptr), std::sqrt(5.0));
    const POINT3D b = P(1, 2, 2, 0x0100);
    EXPECT_EQ(a.IsNear(&b, 0), 1); // flag words never take part
    const POINT3D c = P(1, 2, 3);
    EXPECT_EQ(a.IsNear(&c, 0), 0);
    // The tolerance is inclusive: the heights differ by exactly 1.
    EXPECT_EQ(a.IsNear(&c, 1), 1);
    // c is 1 away from a and sqrt(14) from o, while o is 3 away from a and 0 from itself.
    EXPECT_EQ(PTM4(&c, &a, &o), 1);
    EXPECT_EQ(PTM4(&o, &a, &o), 0);

    const POINT3D pts[3] = {P(0, 0, 100), P(3, 0, 0), P(0, 3, 0)};
    const POINT3D q = P(0, 0, 0);
    // Without heights the first point lies exactly over q, so its 100 in z does not count. With
    // heights the distances are 100, 3 and 3.
    EXPECT_EQ(PTM5(pts, 3, &q, 0), 0);
    EXPECT_EQ(PTM5(pts, 3, &q, 1), 1); // with heights; the first of equal ones
    // An empty table has no nearest point and answers -1, so the result must be checked before it
    // is used as an index.
    EXPECT_EQ(PTM5(pts, 0, &q, 1), -1);
}

TEST_F(Point3D, ProjectionsOnLinesAndSegments) {
    const POINT3D a = P(0, 0, 0), b = P(10, 0, 0);
    POINT3D p = P(15, 7, 3, 0x0100);
    // The projection is a length measured from A, not a fraction of AB, which would be 1.5 here.
    EXPECT_DOUBLE_EQ(p.Projection(&a, &b), 15.0);
    EXPECT_EQ(p.Projection(&a, &a), 0.0);
    POINT3D line = p;
    line.ProjectOnLine(&a, &b);
    EXPECT_EQ(line, P(15, 0, 0, 0x0100)); // no clamp
    POINT3D seg = p;
    seg.ProjectInVector(&a, &b);
    EXPECT_EQ(seg, P(10, 0, 0, 0x0100)); // beyond B lands on B
    seg = p;
    // When A and B coincide, the segment form puts the point on A, whereas ProjectOnLine further
    // down leaves it where it was.
    seg.ProjectInVector(&a, &a);
    EXPECT_EQ(seg, P(0, 0, 0, 0x0100));
    POINT3D kept = p;
    kept.ProjectOnLine(&a, &a);
    EXPECT_EQ(kept, p);
    // Truncation: the foot of (1, 2, 0) on the line to (3, 3, 0) is (1.5, 1.5, 0).
    POINT3D t = P(1, 2, 0);
    const POINT3D d = P(3, 3, 0);
    t.ProjectOnLine(&a, &d);
    EXPECT_EQ(t, P(1, 1, 0));

    const POINT3D on = P(5, 1, 0);
    EXPECT_EQ(on.IsOnLine(&a, &b, 1), 1);
    EXPECT_EQ(on.IsOnLine(&a, &b, 0), 0);
    // Coinciding ends define no line, so the answer is 0 even though the point is well within the
    // tolerance of 100.
    EXPECT_EQ(on.IsOnLine(&a, &a, 100), 0);
}

TEST_F(Point3D, LengthsAndDistances) {
    POINT3D b = P(30, 40, 0);
    const POINT3D a = P(0, 0, 0);
    // The second point moves along its ray from the first: the length 50 becomes 10, a factor of
    // 0.2, so (30, 40) goes to (6, 8).
    PT3SL1(&a, &b, 10);
    EXPECT_EQ(b, P(6, 8, 0));
    POINT3D same = a;
    // Coinciding points give no direction to move along, so the second one stays put.
    PT3SL1(&a, &same, 10);
    EXPECT_EQ(same, a);
    POINT3D v = P(0, 0, 2, 0x0300);
    // A negative distance places the point on the opposite side of the origin.
    v.SetDistance(-5);
    EXPECT_EQ(v, P(0, 0, -5, 0x0300));
    POINT3D w = P(10, 10, 13);
    const POINT3D c = P(10, 10, 10);
    w.SetDistanceFrom(&c, 1);
    EXPECT_EQ(w, P(10, 10, 11));

    POINT3DD dv{0, 3, 4};
    EXPECT_DOUBLE_EQ(dv.GetLength(), 5.0);
    dv.SetLength(10);
    EXPECT_DOUBLE_EQ(dv.z, 8.0);
    POINT3DD tiny{1e-7, 0, 0};
    tiny.SetLength(2); // too short to normalise: still multiplied
    EXPECT_DOUBLE_EQ(tiny.x, 2e-7);
    POINT3DD from{1, 1, 1}, centre{0, 0, 0};
    // The distance sqrt(12) is twice sqrt(3), the present distance from the centre, so each
    // coordinate doubles.
    from.SetDistanceFrom(&centre, std::sqrt(12.0));
    EXPECT_NEAR(from.x, 2.0, 1e-12);
}

// Angles are given in [0, 2pi), so straight down reads as 3pi/2 rather than -pi/2. The height of 9
// plays no part.
TEST_F(Point3D, PlanAngles) {
    const POINT3D o = P(0, 0, 0), p = P(0, -5, 9);
    EXPECT_DOUBLE_EQ(o.GetAngleXYTo(&p), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(POINT3D_SegmentAngleXY(&p, nullptr), 3 * kPi / 2);
    // The segment angle runs from the second point to the first: o - p is (0, 5) in plan, hence
    // pi/2. A null second point stands for the origin.
    EXPECT_DOUBLE_EQ(POINT3D_SegmentAngleXY(&o, &p), kPi / 2);
    const POINT3DD a{0, 0, 0}, b{-1, 0, 0};
    EXPECT_DOUBLE_EQ(a.GetAngleXYTo(&b), kPi);
}

TEST_F(Point3D, ConversionsBetweenTables) {
    const POINT2D flat[2] = {{1, 2}, {3, 4}};
    POINT3D pts[2] = {P(9, 9, 9, 0x7777), P(9, 9, 9, 0x7777)};
    POINT3D::Tab_FromPoint2D(pts, 2, flat, 50);
    // The flag word is overwritten too: 0x7777 becomes 0.
    EXPECT_EQ(pts[1], P(3, 4, 50, 0));
    const int32_t props[2] = {0x102, 0x08};
    POINT3D::Tab_FromPoint2DWithProps(pts, 2, flat, props, -1);
    // Only the low byte of a property value is kept, so 0x102 gives 0x02, stored in the high byte
    // of the flag word as 0x0200.
    EXPECT_EQ(pts[0], P(1, 2, -1, 0x0200));
    EXPECT_EQ(pts[1], P(3, 4, -1, 0x0800));
    POINT2D back[2];
    POINT3D::Tab_ToPoint2D(pts, 2, back);
    EXPECT_EQ(back[1], (POINT2D{3, 4}));

    POINT3DD d[2];
    POINT3DD::Tab_FromPoint3D(d, 2, pts);
    d[0].x = 2.5;
    d[1].y = -2.5;
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. With a last argument of 0 the target
    // keeps its flags; the single-point call below passes 1 and clears them.
    POINT3DD::Tab_ToPoint3D(d, 2, pts, 0);
    EXPECT_EQ(pts[0], P(3, 2, -1, 0x0200));
    EXPECT_EQ(pts[1], P(3, -3, -1, 0x0800));
    d[0].ToPoint3D(&pts[0], 1);
    EXPECT_EQ(pts[0], P(3, 2, -1, 0));
}

// Plane points supply x and z, and y is solved from the plane through the given point with the
// given normal.
TEST_F(Point3D, PointsOnAPlaneFromPlanePoints) {
    const POINT2D uv[2] = {{10, 20}, {-5, 0}};
    POINT3D out[2];
    const POINT3D at = P(0, 100, 0);
    const POINT3DD n{0, 1, 0}; // the plane y = 100
    EXPECT_EQ(POINT3D::Tab_FromPoint2DOnPlane(out, 2, uv, &at, &n, 1, 0, 1, 0), 1);
    EXPECT_EQ(out[0], P(10, 100, 20));
    const POINT3DD slope{1, 1, 0}; // x + y = 100
    POINT3D::Tab_FromPoint2DOnPlane(out, 2, uv, &at, &slope, 1, 0, 1, 0);
    // The plane gives y = 100 - x, so x = 10 yields 90.
    EXPECT_EQ(out[0], P(10, 90, 20));
    // Turned about Z by pi/2 afterwards.
    POINT3D::Tab_FromPoint2DOnPlane(out, 1, uv, &at, &n, 0, 1, 1, 0);
    EXPECT_EQ(out[0], P(-100, 10, 20));
    // Solving for y divides by the y part of the normal. At 0 the call answers 0 and must leave
    // the target table alone.
    const POINT3DD vertical{1, 0, 0}; // no y to solve for
    POINT3D kept[1] = {P(1, 1, 1)};
    EXPECT_EQ(POINT3D::Tab_FromPoint2DOnPlane(kept, 1, uv, &at, &vertical, 1, 0, 1, 0), 0);
    EXPECT_EQ(kept[0], P(1, 1, 1));
}

TEST_F(Point3D, PolygonNormals) {
    const POINT3D square[4] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)};
    POINT3DD n;
    EXPECT_EQ(POINT3D::Polygon_GetNormal(square, 4, &n), 1);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, 200.0); // unnormalised: twice the area
    const POINT3D line[3] = {P(0, 0, 0), P(5, 5, 5), P(10, 10, 10)};
    // Collinear points have no normal: the answer is 0, yet the output is still filled with (0, 0,
    // 1), so callers that ignore the answer get a usable direction.
    EXPECT_EQ(POINT3D::Polygon_GetNormal(line, 3, &n), 0);
    EXPECT_EQ(n.z, 1.0);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(POINT3D::Polygon_GetNormal(square, 2, &n), 0);
    const POINT3DD tiny[3] = {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}};
    EXPECT_EQ(POINT3DD::Polygon_GetNormal(tiny, 3, &n), 1); // 0.01 passes the double threshold
    EXPECT_DOUBLE_EQ(n.z, 0.01);
}

// Lengths of the edges of a closed table.
std::vector<double> EdgeLengths(const POINT3D* pts, int n) {
    std::vector<double> l;
    // The index wraps round, so the last edge runs back to the first point and n points give n
    // lengths.
    for (int i = 0; i < n; ++i)
        l.push_back(pts[i].GetDistanceTo(&pts[(i + 1) % n]));
    return l;
}

TEST_F(Point3D, VerticalSquareTurnedHorizontalAndBack) {
    const POINT3D wall[4] = {P(0, 0, 0), P(0, 1000, 0), P(0, 1000, 500), P(0, 0, 500)};
    POINT3D flat[4];
    double az = -1, ax = -1;
    POINT3D::Polygon_SetHorizontal(wall, 4, flat, &az, &ax, nullptr);
    // The unary plus makes a temporary of the packed field, because the macro takes its arguments
    // by reference and a packed field cannot be bound to one portably.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(+flat[i].z, +flat[0].z);
    const auto before = EdgeLengths(wall, 4), after = EdgeLengths(flat, 4);
    // Each flattened coordinate is rounded to a whole number, which can shift both ends of an
    // edge; hence a tolerance above 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], before[i], 1.5);
    // Flattening turns about Z and then X, so going back has to undo X before Z, with the same two
    // angles.
    POINT3D::Polygon_RestoreFromHorizontal(flat, 4, az, ax);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(flat[i].x, wall[i].x, 1);
        EXPECT_NEAR(flat[i].y, wall[i].y, 1);
        EXPECT_NEAR(flat[i].z, wall[i].z, 1);
    }
    // Angles only, without a target table.
    double az2 = 0, ax2 = 0;
    POINT3D::Polygon_SetHorizontal(wall, 4, nullptr, &az2, &ax2, nullptr);
    EXPECT_EQ(az2, az);
    EXPECT_EQ(ax2, ax);
    // The list form restores in place too.
    LIST list;
    list.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    // The table was restored in place above, so it has to be flattened again before it goes into
    // the list.
    POINT3D::Polygon_SetHorizontal(wall, 4, flat, &az, &ax, nullptr);
    ASSERT_TRUE(list.AddItems(flat, 4));
    POINT3D_ListRestoreFromHorizontal(&list, az, ax);
    const auto* restored = static_cast<const POINT3D*>(list.UseItems());
    EXPECT_NEAR(restored[2].z, 500, 1);
    list.Destroy();
}

TEST_F(Point3D, HorizontalAnglesOfSimplePlanes) {
    const POINT3D wall[4] = {P(0, 0, 0), P(0, 1000, 0), P(0, 1000, 500), P(0, 0, 500)};
    double az, ax;
    const POINT3DD up{0, 0, 1};
    // A given normal takes precedence over the points: the wall is vertical, but with +z as its
    // normal no turn is needed.
    POINT3D::Polygon_GetHorizontalAngles(wall, 4, &az, &ax, &up);
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(ax, 0.0);
    // Any given normal is brought onto +z by the turn about Z and then about X.
    const POINT3DD normals[] = {{1, 0, 0}, {0, -1, 0}, {1, 1, 1}, {-3, 2, -5}, {0, 0, -1}};
    for (const POINT3DD& n : normals) {
        POINT3D::Polygon_GetHorizontalAngles(wall, 4, &az, &ax, &n);
        POINT3DD v = n;
        // Two calls are needed because one call with both angles would apply X before Z, as the
        // three-angle integer turn does, while these angles are meant for Z first.
        POINT3DD::Tab_Rotate(&v, 1, &v, az, 0, 0);
        POINT3DD::Tab_Rotate(&v, 1, &v, 0, ax, 0);
        const double len = n.GetLength();
        // Rounding error grows with the vector, so the tolerance is scaled by its length.
        EXPECT_NEAR(v.x, 0, 1e-9 * len);
        EXPECT_NEAR(v.y, 0, 1e-9 * len);
        EXPECT_NEAR(v.z, len, 1e-9 * len);
    }
}

TEST_F(Point3D, TwoPointsLieAlongYAfterTurning) {
    const POINT3D seg[2] = {P(0, 0, 0), P(100, 0, 100)};
    POINT3D out[2];
    double az, ax;
    POINT3D::Polygon_SetHorizontal(seg, 2, out, &az, &ax, nullptr);
    EXPECT_EQ(out[0], P(0, 0, 0));
    // The length is sqrt(20000) = 141.42, rounded to 141 along +y.
    EXPECT_EQ(out[1], P(0, 141, 0));
    const POINT3D one = P(4, 5, 6);
    POINT3D untouched = P(9, 9, 9);
    // A single point has no direction: both angles become 0 and the target table is not written.
    POINT3D::Polygon_SetHorizontal(&one, 1, &untouched, &az, &ax, nullptr);
    EXPECT_EQ(untouched, P(9, 9, 9));
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(ax, 0.0);
}

TEST_F(Point3D, PolygonInItsOwnPlane) {
    // The list receives one 4-byte value per point, taken from the property byte, so 0x0200
    // arrives as 2 and 0x0800 as 8.
    LIST props;
    props.Create(kLsLongStep, 4);
    const POINT3D wall[4] = {P(0, 0, 0), P(0, 1000, 0, 0x0200), P(0, 1000, 500),
                             P(0, 0, 500, 0x0800)};
    POINT2DD plane[4];
    int32_t height = -1;
    double az, ax;
    ASSERT_EQ(POINT3D::Polygon_ToPlane2DD(wall, 4, plane, &height, &az, &ax, &props, nullptr), 1);
    const POINT2DD* p = plane;
    // The plane points are doubles and skip the rounding to whole numbers, which is why 1e-6 is
    // enough here.
    EXPECT_NEAR(p[0].GetDistanceTo(&p[1]), 1000, 1e-6);
    EXPECT_NEAR(p[1].GetDistanceTo(&p[2]), 500, 1e-6);
    EXPECT_NEAR(p[0].GetDistanceTo(&p[2]), std::sqrt(1250000.0), 1e-6);
    ASSERT_EQ(props.count, 4);
    const auto* bytes = static_cast<const int32_t*>(props.UseItems());
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[3], 8);
    props.Destroy();

    // Half a turn about the polygon's centre in its own plane maps each point to its opposite.
    const POINT3D square[4] = {P(-10, -10, 0), P(10, -10, 0), P(10, 10, 0), P(-10, 10, 0)};
    POINT3D turned[4];
    ASSERT_EQ(POINT3D::Polygon_RotateInPlane(square, 4, turned, kPi), 1);
    for (int i = 0; i < 4; ++i) {
        // The square is centred on the origin, so half a turn simply changes the sign of x and y.
        EXPECT_EQ(+turned[i].x, -square[i].x) << i;
        EXPECT_EQ(+turned[i].y, -square[i].y) << i;
        EXPECT_EQ(+turned[i].z, 0) << i;
    }
}

TEST_F(Point3D, PlaneToolsReportMemoryFailure) {
    const POINT3D square[4] = {P(-10, -10, 0), P(10, -10, 0), P(10, 10, 0), P(-10, 10, 0)};
    POINT3D turned[4];
    POINT2DD plane[4];
    platform::HeapInjectFailures(0, -1);
    // EXPECT rather than ASSERT matters here: a failed ASSERT would leave the function before
    // HeapClearFailures and the failures would stay switched on.
    EXPECT_EQ(POINT3D::Polygon_RotateInPlane(square, 4, turned, kPi), 0);
    EXPECT_EQ(
        POINT3D::Polygon_ToPlane2DD(square, 4, plane, nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
    platform::HeapClearFailures();
}

TEST_F(Point3D, DoubleTwins) {
    const POINT3DD flat[3] = {{0, 0, 7}, {10, 0, 7}, {0, 10, 7}};
    double az = -1, ax = -1;
    POINT3DD::Polygon_GetHorizontalAngles(flat, 3, &az, &ax, nullptr);
    EXPECT_EQ(az, 0.0); // already horizontal
    EXPECT_EQ(ax, 0.0);
    EXPECT_EQ(POINT3DD::Tab_IsHorizontal(flat, 3), 1);
    // A single point has no second height to differ from, so it counts as horizontal.
    EXPECT_EQ(POINT3DD::Tab_IsHorizontal(flat, 1), 1);
    const POINT3DD rising[3] = {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    EXPECT_EQ(POINT3DD::Tab_IsHorizontal(rising, 3), 0);
    POINT3DD out[3];
    POINT3DD::Polygon_SetHorizontal(rising, 3, out, &az, &ax, nullptr);
    EXPECT_NEAR(out[1].z, out[0].z, 1e-12);
    EXPECT_NEAR(out[0].GetDistanceTo(&out[2]), 10.0, 1e-9);
    // A line: the direction of its second distinct point stands in for a normal.
    const POINT3DD line[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}};
    POINT3DD::Polygon_GetHorizontalAngles(line, 3, &az, &ax, nullptr);
    // The turn by -pi/2 takes N from +x to -y, from where a turn about X can bring it to +z.
    EXPECT_NEAR(az, -kPi / 2, 1e-12); // N = (10, 0, 0)

    POINT3DD box[2];
    POINT3DD::Tab_GetBounds(box, rising, 3);
    EXPECT_EQ(box[0].z, 0.0);
    EXPECT_EQ(box[1].y, 10.0);
    // An empty table leaves the box inside out, minimum above maximum, so callers must check the
    // count before using it.
    POINT3DD::Tab_GetBounds(box, rising, 0);
    EXPECT_EQ(box[0].x, DBL_MAX);
    EXPECT_EQ(box[1].x, -DBL_MAX);

    POINT3DD r[1] = {{1, 2, 3}};
    POINT3DD::Tab_RotateMove(r, 1, r, 10, 20, 30, kPi / 2, 0, 0);
    // The quarter turn takes (1, 2) to (-2, 1) before the move, giving 8 and 21; z is 3 + 30.
    EXPECT_NEAR(r[0].x, 8, 1e-12);
    EXPECT_NEAR(r[0].y, 21, 1e-12);
    EXPECT_NEAR(r[0].z, 33, 1e-12);
    POINT3DD z{1, 0, 5};
    z.RotateZ(kPi / 2);
    EXPECT_NEAR(z.x, 0, 1e-12);
    EXPECT_NEAR(z.y, 1, 1e-12);
    EXPECT_EQ(z.z, 5.0);
}

TEST_F(Point3D, CircleThroughThreeSpacePoints) {
    const POINT3DD a{5, 0, 0}, b{5, 10, 0}, c{5, 0, 10};
    POINT3DD centre{-1, -1, -1};
    // The triangle has its right angle at a, so the centre is the middle of the side from b to c:
    // (5, 5, 5).
    ASSERT_EQ(POINT3DD_CircleCenterFrom3Points(&centre, &a, &b, &c), 1);
    EXPECT_NEAR(centre.x, 5, 1e-9);
    EXPECT_NEAR(centre.y, 5, 1e-9);
    EXPECT_NEAR(centre.z, 5, 1e-9);
    const POINT3DD d{1, 2, 3}, e{2, 4, 6}, f{3, 6, 9};
    POINT3DD kept{-1, -1, -1};
    // The three points lie on one line, so no circle exists: the answer is 0 and the centre is
    // left as it was.
    EXPECT_EQ(POINT3DD_CircleCenterFrom3Points(&kept, &d, &e, &f), 0);
    EXPECT_EQ(kept.x, -1.0);
}

TEST_F(Point3D, AngleBetweenVectors) {
    const POINT3DD x{1, 0, 0}, y{0, 2, 0}, zero{0, 0, 0}, big{1e8, 1e-8, 0};
    EXPECT_DOUBLE_EQ(POINT3DD_GetAngleBetween(&x, &y), kPi / 2);
    EXPECT_EQ(POINT3DD_GetAngleBetween(&x, &zero), 0.0);
    // Nearly parallel vectors can give a computed cosine slightly above 1, for which acos returns
    // NaN; the angle must still come out near 0.
    const double a = POINT3DD_GetAngleBetween(&x, &big);
    EXPECT_FALSE(std::isnan(a));
    EXPECT_NEAR(a, 0.0, 1e-7);
    const POINT3DD minus{-3, 0, 0};
    EXPECT_DOUBLE_EQ(POINT3DD_GetAngleBetween(&x, &minus), kPi);
}

TEST_F(Point3D, TextOfOnePoint) {
    POINT3D p = P(10, -20, 30, 0x0255);
    char text[64];
    // Only the property byte is written as the fourth number: 0x0255 gives 2, and the low byte
    // 0x55 does not appear.
    p.ToText(text, sizeof text);
    EXPECT_STREQ(text, "10,-20,30,2");
    // The size includes the terminating zero, so 6 leaves room for five characters.
    p.ToText(text, 6);
    EXPECT_STREQ(text, "10,-2");
    POINT3D q = P(0, 0, 0, 0x7F33);
    q.FromText("1, -2,3,8");
    EXPECT_EQ(q, P(1, -2, 3, 0x0800)); // low byte cleared, property byte read
    // Numbers missing from the text become 0, including z and the property, rather than keeping
    // the old values.
    q.FromText("4,5");
    EXPECT_EQ(q, P(4, 5, 0, 0));
}

} // namespace

namespace {

TEST_F(Point3D, PlaneToolsTakeLongTables) {
    // More points than a 16-bit grow step can count.
    std::vector<POINT3D> ring(40000);
    // The ring lies in the plane y = 0 and stops one step short of 2pi, so the first point is not
    // repeated at the end.
    for (size_t i = 0; i < ring.size(); ++i) {
        const double a = 2 * kPi * double(i) / double(ring.size());
        ring[i] = P(int32_t(std::lround(100000 * std::cos(a))), 0,
                    int32_t(std::lround(100000 * std::sin(a))));
    }
    std::vector<POINT2DD> plane(ring.size());
    ASSERT_EQ(POINT3D::Polygon_ToPlane2DD(ring.data(), int(ring.size()), plane.data(), nullptr,
                                          nullptr, nullptr, nullptr, nullptr),
              1);
    const POINT2DD centre{0, 0};
    // Turning into the plane keeps the origin at (0, 0), so each point stays at its radius.
    // Rounding x and z by up to 0.5 shifts it by at most about 0.71.
    EXPECT_NEAR(plane[12345].GetDistanceTo(&centre), 100000, 1.0);
    std::vector<POINT3D> turned(ring.size());
    ASSERT_EQ(POINT3D::Polygon_RotateInPlane(ring.data(), int(ring.size()), turned.data(), kPi), 1);
    // Half a turn about the ring's centre, within its own plane, takes point 0 from (100000, 0, 0)
    // to the opposite side, and y must stay 0.
    EXPECT_NEAR(turned[0].x, -100000, 2);
    EXPECT_NEAR(turned[0].y, 0, 2);
}

} // namespace
