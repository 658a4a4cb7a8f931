// Parametric points: records, offset widening, evaluation, text forms, arithmetic, tables
// and references.
#include "engine/geometry/vpoint.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lets a whole point be compared as one string. ToString is given no buffer size, so the array
// must be large enough for three coordinates.
std::string Str(const VPOINT3D& p, int rank = 0) {
    char text[192];
    p.ToString(text, rank);
    return text;
}

TEST(VPoint, RecordSizesAndDefaults) {
    EXPECT_EQ(sizeof(VPOINT2D), 16u);
    EXPECT_EQ(sizeof(VPOINT3D), 32u);
    VPOINT3D p;
    // Fills the record with a nonzero pattern first, so a field that Init leaves unset shows up in
    // the checks below.
    std::memset(&p, 0xAB, sizeof p);
    p.Init();
    // 9 is 0x0001 (X refers to L) plus 0x0008 (Y refers to P). Z has no bit set, which for a 3D
    // point means H.
    EXPECT_EQ(p.flags, 9);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(p.axis[a].num, 0);
        EXPECT_EQ(p.axis[a].den, 1);
        EXPECT_EQ(p.ref[a], 0);
    }
    for (uint8_t b : p.reserved)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(p.GetAxisDim(0), 0);
    EXPECT_EQ(p.GetAxisDim(1), 1);
    EXPECT_EQ(p.GetAxisDim(2), 2);
    p.SetAxisDim(2, 0);
    EXPECT_EQ(p.flags, 9 | 0x10);
    // Referring to H is the absence of bits: X loses 0x0001, so 9 becomes 8, and the 0x10 that
    // ties Z to L stays.
    p.SetAxisDim(0, 2);
    EXPECT_EQ(p.flags, 8 | 0x10);
}

// An offset field has 16 bits. Beyond ±32767 it holds the magnitude as an unsigned number and a
// flag gives the sign: for X, 0x0040 is positive and 0x0200 negative. So 40000 and -40000 store
// the same bits, and 65535 stores the pattern of -1, told apart by its flag. -32768 takes the
// widened form too, although it would fit a signed field.
TEST(VPoint, OffsetWidening) {
    struct Case {
        int32_t value;
        int16_t stored;
        uint16_t bits;
    } cases[] = {
        {40000, int16_t(uint16_t(40000)), 0x0040},
        {-40000, int16_t(uint16_t(40000)), 0x0200},
        {32767, 32767, 0},
        {-32767, -32767, 0},
        {32768, int16_t(uint16_t(32768)), 0x0040},
        {-32768, int16_t(uint16_t(32768)), 0x0200},
        {65535, -1, 0x0040},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        VPOINT3D p;
        p.Init();
        // The 0/1 fraction contributes nothing, so the evaluated x below is the offset alone.
        p.SetAxis(0, 0, 1, c.value);
        EXPECT_EQ(p.axis[0].offset, c.stored) << c.value;
        EXPECT_EQ(p.flags & 0x0E40, c.bits) << c.value;
        EXPECT_EQ(p.GetOffset(0), c.value);
        POINT3D q;
        VPT32(&p, 1, &q, 1000, 1000, 1000, nullptr);
        EXPECT_EQ(q.x, c.value) << "evaluates to the widened offset";
    }
    // Storing again clears the previous axis bits; other axes keep theirs.
    VPOINT3D p;
    p.Init();
    // Y's negative widening sets 0x0400. X then sets its own bit with 40000 and drops it with 10,
    // which must leave Y's bit and value as they were.
    p.SetOffset(1, -50000);
    p.SetOffset(0, 40000);
    p.SetOffset(0, 10);
    EXPECT_EQ(p.flags, 9 | 0x0400);
    EXPECT_EQ(p.GetOffset(1), -50000);
    // 65535 is the largest magnitude that 16 unsigned bits can hold, so 100000 saturates there
    // instead of wrapping.
    p.SetOffset(2, 100000);
    EXPECT_EQ(p.GetOffset(2), 65535) << "beyond the range: the nearest representable offset";
}

// A coordinate evaluates to size * num / den + offset, where the flags choose the size. Here x =
// 600 / 2 + 18 = 318 and y = 560 - 20 = 540.
TEST(VPoint, EvaluationBySizes) {
    VPOINT2D p;
    p.Set(1, 2, 18, 1, 1, -20); // half of L + 18, all of P - 20
    POINT2D q;
    VPT21(&p, 1, &q, 600, 560, nullptr);
    EXPECT_EQ(q.x, 318);
    EXPECT_EQ(q.y, 540);
    // X now takes 560 for its size: 560 / 2 + 18 = 298.
    p.flags = 0; // neither bit: both axes from P in a plan
    VPT21(&p, 1, &q, 600, 560, nullptr);
    EXPECT_EQ(q.x, 298);
    double scale = 0.5;
    // 0x0004 wins over the 0x0008 that is also set. The scale applies after the offset is added: y
    // = (600 - 20) * 0.5 = 290 and x = (300 + 18) * 0.5 = 159.
    p.flags = 9 | 0x0004; // Y from L
    VPT21(&p, 1, &q, 600, 560, &scale);
    EXPECT_EQ(q.x, 159);
    EXPECT_EQ(q.y, 290);
    p.axis[0] = {1, 0, 0};
    VPT21(&p, 1, &q, 600, 560, nullptr);
    EXPECT_EQ(q.x, 600) << "a zero denominator is read as 1";

    VPOINT3D v;
    // With a negative fraction the coordinate is measured back from the offset: 720 - 900 = -180.
    v.Set(1, 3, 0, 1, 2, 1, -1, 1, 720); // Z: height - ... from H
    v.flags |= kVpArcControl;
    POINT3D r;
    VPT32(&v, 1, &r, 600, 560, 900, nullptr);
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 281);
    EXPECT_EQ(r.z, -180);
    // The arc mark reaches the evaluated point as 0x0200. In the flags of a parametric point that
    // same bit means a negative widened X offset, so the two flag words must not be mixed.
    EXPECT_EQ(uint16_t(r.flags), 0x0200);

    // A float ratio held by numerator and denominator together.
    VPOINT3D f;
    f.Init();
    float ratio = 0.25f;
    // The four bytes of the float cover num and den, leaving the offset field alone. The flag has
    // to be set with them, or the bytes would be read as two integers.
    std::memcpy(&f.axis[0], &ratio, 4);
    f.flags |= kVpFloatRatio;
    VPT32(&f, 1, &r, 1000, 0, 0, nullptr);
    EXPECT_EQ(r.x, 250);
    EXPECT_EQ(r.flags, 0);

    float out[2];
    VPOINT2D g;
    g.Set(1, 4, 5, 1, 2, -5);
    // 100 / 4 + 5 = 30 and 60 / 2 - 5 = 25.
    g.ToFloatPoint(out, 100, 60);
    EXPECT_FLOAT_EQ(out[0], 30.f);
    EXPECT_FLOAT_EQ(out[1], 25.f);
    g.SetOffset(0, 40000);
    g.ToFloatPoint(out, 100, 60);
    EXPECT_FLOAT_EQ(out[0], 40025.f) << "the widened offset";
    VPOINT3D h;
    h.Set(1, 0, 0, 1, 2, 0, 0, 1, 0);
    // Y is 60 / 2 - 40000 = -39970, so the float path has to honour the negative widening flag as
    // well.
    h.SetOffset(1, -40000);
    h.ToFloatPoint2D(out, 100, 60);
    EXPECT_FLOAT_EQ(out[0], 100.f) << "a zero denominator is read as 1";
    EXPECT_FLOAT_EQ(out[1], -39970.f);
}

TEST(VPoint, SetExRatioToFraction) {
    VPOINT2D p;
    // A numerator and denominator given as floats become an integer fraction scaled to 16384: 0.75
    // gives 12288/16384, left unreduced. The second axis has a zero denominator and falls back to
    // 0/1.
    p.SetEx(0.75f, 1.f, 7, 0.75f, 0.f, -3);
    EXPECT_EQ(p.axis[0].num, 12288);
    EXPECT_EQ(p.axis[0].den, 16384);
    EXPECT_EQ(p.axis[0].offset, 7);
    EXPECT_EQ(p.axis[1].num, 0);
    EXPECT_EQ(p.axis[1].den, 1);
    EXPECT_EQ(p.flags, 9);
    VPOINT3D v;
    // For 3/1 the numerator is pinned at 16384 and the denominator becomes 16384 / 3, cut to 5461,
    // so the ratio is slightly above 3. For -2/4 the denominator is 16384 and the sign stays in
    // the numerator.
    v.SetEx(3.f, 1.f, 0, -2.f, 4.f, 0, 1.f, 1.f, 0);
    EXPECT_EQ(v.axis[0].num, 16384) << "|r| >= 1: the numerator reaches the limit";
    EXPECT_EQ(v.axis[0].den, 5461);
    EXPECT_EQ(v.axis[1].num, -8192);
    EXPECT_EQ(v.axis[1].den, 16384);
    EXPECT_EQ(v.axis[2].num, 16384);
}

TEST(VPoint, TextForms) {
    // The separator is shared state outside the point. It is set before the first text is formed
    // and put back after the comma check, because the later expectations rely on it.
    SYSTEM_SetDecSep('.');
    VPOINT3D p;
    p.Init();
    EXPECT_EQ(Str(p), "0,0,0");
    p.SetAxis(0, 1, 2, 18);
    p.flags |= kVpArcControl;
    p.SetAxis(1, 1, 1, -20);
    p.SetAxis(2, 0, 1, 720);
    // A coordinate prints as fraction, dimension letter, an optional C for the arc mark, then the
    // signed offset. Z has a zero fraction and shrinks to its bare offset.
    EXPECT_EQ(Str(p), "1/2LC+18,1/1P-20,720");
    EXPECT_EQ(Str(p, 1), "1/2LC+1.8,1/1P-2,72") << "offsets in the unit of the rank";
    SYSTEM_SetDecSep(',');
    EXPECT_EQ(Str(p, 1), "1/2LC+1,8,1/1P-2,72") << "the user's separator";
    SYSTEM_SetDecSep('.');
    p.SetAxis(0, 0, 1, 0);
    EXPECT_EQ(Str(p).substr(0, 6), "0/1LC,") << "C forces the fraction form";
    // Read as a signed 16-bit number this offset would print as 40000 - 65536 = -25536.
    p.SetAxis(2, 1, 3, 40000);
    char text[64];
    p.CoordToString(text, 2, 0);
    EXPECT_STREQ(text, "1/3H+40000") << "the widened offset";
}

TEST(VPoint, SetCoordAndGetCoord) {
    VPOINT3D p;
    p.Init();
    // The text form is "reference:offset" with the part before the colon optional; the fraction
    // comes in through the separate arguments.
    EXPECT_EQ(p.SetCoord(0, 1, 2, "3:-20", 0), 1);
    EXPECT_EQ(p.ref[0], 3);
    EXPECT_EQ(p.GetOffset(0), -20);
    EXPECT_EQ(p.axis[0].num, 1);
    EXPECT_EQ(p.axis[0].den, 2);
    p.SetCoord(0, 1, 2, "15", 0);
    EXPECT_EQ(p.ref[0], 3) << "without ':' the reference stays";
    EXPECT_EQ(p.GetOffset(0), 15);
    int num = 0, den = 0;
    char text[64];
    p.GetCoord(0, &num, &den, text, 0);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 2);
    EXPECT_STREQ(text, "3:15");
    // The reference may be negative, and the sign belongs to the reference, not to the offset
    // after the colon.
    p.SetCoord(1, 0, 1, "-5:2.5", 8);
    EXPECT_EQ(p.ref[1], -5);
    EXPECT_EQ(p.GetOffset(1), 25) << "parsed in tenths of a millimetre";
    p.SetCoord(2, 0, 1, "50000", 0);
    // The outputs for the fraction may be null. Reference 0 means untied, so no "0:" prefix is
    // written.
    p.GetCoord(2, nullptr, nullptr, text, 0);
    EXPECT_STREQ(text, "50000");
}

TEST(VPoint, FractionSums) {
    VPOINT3D a, b;
    a.Set(1, 3, 10, 0, 1, 0, 0, 1, 0);
    b.Set(1, 3, -4, 0, 1, 0, 0, 1, 0);
    // The arguments are the target axis, the other point and the axis to read from it. Fractions
    // and offsets add separately: 1/3 + 1/3 = 2/3 and 10 - 4 = 6.
    a.AddAxis(0, &b, 0);
    EXPECT_EQ(a.axis[0].num, 2);
    EXPECT_EQ(a.axis[0].den, 3);
    EXPECT_EQ(a.GetOffset(0), 6);

    // 20000/30000 + 1/3: 90000/90000 is halved twice (22500/22500), then reduced.
    a.Set(20000, 30000, 0, 0, 1, 0, 0, 1, 0);
    b.Set(1, 3, 0, 0, 1, 0, 0, 1, 0);
    // The common denominator 30000 * 3 = 90000 is too large for a 16-bit field; halving both parts
    // keeps the ratio while bringing them into range.
    a.AddAxis(0, &b, 0);
    EXPECT_EQ(a.axis[0].num, 1);
    EXPECT_EQ(a.axis[0].den, 1);
    // 20001/30000 + 1/3 = 90003/90000 -> 22500.75/22500 -> 22501/22500.
    a.Set(20001, 30000, 0, 0, 1, 0, 0, 1, 0);
    // Here halving loses the odd part, so the stored sum is an approximation. 22501 and 22500
    // share no factor, so nothing is left to reduce.
    a.AddAxis(0, &b, 0);
    EXPECT_EQ(a.axis[0].num, 22501);
    EXPECT_EQ(a.axis[0].den, 22500);

    // Offsets widen through the sum.
    a.Set(0, 1, 30000, 0, 1, 0, 0, 1, 0);
    b.Set(0, 1, 30000, 0, 1, 0, 0, 1, 0);
    // 60000 needs the widening flag. Subtracting 30000 again brings the offset back into the plain
    // range, and the flag must go with it, or 30000 would be stored in two different forms.
    a.AddAxis(0, &b, 0);
    EXPECT_EQ(a.GetOffset(0), 60000);
    a.SubtractAxis(0, &b, 0);
    EXPECT_EQ(a.GetOffset(0), 30000);
    EXPECT_EQ(a.flags & 0x0E40, 0);

    VPOINT2D c;
    c.Set(1, 4, 5, 1, 2, 0);
    VPOINT2D d;
    d.Set(1, 4, 5, 1, 2, 0);
    // The source axis may differ from the target: X gets 1/4 + 1/2 from d's Y, whose zero offset
    // leaves 5 unchanged.
    c.AddAxis(0, &d, 1);
    EXPECT_EQ(c.axis[0].num, 3);
    EXPECT_EQ(c.axis[0].den, 4);
    EXPECT_EQ(c.GetOffset(0), 5);
    VPOINT3D e;
    e.Init();
    e.AddAxisOfVPoint2D(2, &d, 0);
    EXPECT_EQ(e.axis[2].num, 1);
    EXPECT_EQ(e.axis[2].den, 4);
}

TEST(VPoint, OffsetPointsBySizeAndSubstitution) {
    VPOINT3D p, o;
    p.Set(1, 2, 0, 0, 1, 10, 1, 1, 0);
    p.SetAxisDim(1, 0); // Y refers to L
    o.Set(1, 4, 5, 1, 8, 6, 0, 1, 7);
    VPOINT3D out;
    // The axis taken from the offset point follows the dimension the target refers to, not its
    // index. Y refers to L and therefore receives the offset's X: 0 + 1/4 and 10 + 5 = 15.
    VPT35(&p, 1, &out, &o);
    EXPECT_EQ(out.axis[0].num, 3); // 1/2 + 1/4 (X of the offset, L)
    EXPECT_EQ(out.axis[0].den, 4);
    EXPECT_EQ(out.GetOffset(0), 5);
    EXPECT_EQ(out.axis[1].num, 1); // 0 + 1/4 (Y refers to L: the offset's X)
    EXPECT_EQ(out.axis[1].den, 4);
    EXPECT_EQ(out.GetOffset(1), 15);
    EXPECT_EQ(out.GetOffset(2), 7);

    VPOINT2D q, qo, qout;
    q.Set(0, 1, 0, 0, 1, 0);
    q.flags = 0x0004; // X refers to H (neither bit), Y to L
    qo.Set(1, 2, 1, 1, 3, 2);
    VPT24(&q, 1, &qout, &qo);
    EXPECT_EQ(qout.axis[0].den, 2) << "an X axis referring to H takes the X axis";
    EXPECT_EQ(qout.axis[1].den, 2) << "a Y axis referring to L takes the X axis";

    // 1/2 of L + 10 with L := 2/3 S + 30 -> 1/3 S + 25.
    VPOINT3D s;
    s.Set(1, 2, 10, 1, 1, 0, 1, 1, 0);
    VCOORD expr[3] = {{2, 3, 30}, {1, 1, 0}, {1, 2, 0}};
    // Substitution multiplies the fractions and carries the expression's offset through them: 1/2
    // * 2/3 = 1/3 and 1/2 * 30 + 10 = 25. Source and destination are the same point, so the old
    // values must be read before they are overwritten.
    VPT39(&s, 1, &s, expr);
    EXPECT_EQ(s.axis[0].num, 1);
    EXPECT_EQ(s.axis[0].den, 3);
    EXPECT_EQ(s.GetOffset(0), 25);
    EXPECT_EQ(s.axis[2].num, 1);
    EXPECT_EQ(s.axis[2].den, 2);
    VPOINT2D t;
    t.Set(300, 301, 0, 1, 1, 0);
    VCOORD e2[2] = {{300, 301, 0}, {1, 1, 0}};
    VPT29(&t, 1, &t, e2);
    // 90000/90601 halved twice into 16 bits, rounded (22500/22650), then reduced.
    EXPECT_EQ(t.axis[0].num, 150);
    EXPECT_EQ(t.axis[0].den, 151);

    VCOORD m{1, 4, 12};
    // Mirroring measures from the opposite end: size - (size / 4 + 12) = 3/4 size - 12.
    m.Mirror();
    EXPECT_EQ(m.num, 3);
    EXPECT_EQ(m.offset, -12);

    VPOINT3D r, model;
    r.Init(); // X L, Y P, Z H
    model.Init();
    model.SetAxisDim(0, 1);
    model.SetAxisDim(1, 2);
    model.SetAxisDim(2, 0);
    // Remapping looks up a reference in the model, so L becomes P, P becomes H and H becomes L.
    // The original reference has to be read before its bits are replaced.
    VPOINT3D::Tab_RemapDims(&r, 1, &model);
    EXPECT_EQ(r.GetAxisDim(0), 1);
    EXPECT_EQ(r.GetAxisDim(1), 2);
    EXPECT_EQ(r.GetAxisDim(2), 0);
}

TEST(VPoint, UnitConversionAndEquality) {
    VPOINT3D p;
    p.Set(1, 2, 100, 0, 1, -3, 0, 1, 5000);
    // This unit change multiplies offsets by 10. Z goes from 5000 to 50000, past the plain range,
    // and so gains its positive widening flag 0x0100.
    p.ConvertOffsets(0, 8);
    EXPECT_EQ(p.GetOffset(0), 1000);
    EXPECT_EQ(p.GetOffset(1), -30);
    EXPECT_EQ(p.GetOffset(2), 50000);
    EXPECT_EQ(p.flags & 0x0100, 0x0100);
    VPOINT2D q;
    q.Set(0, 1, 254, 0, 1, 0);
    // The factor for this pair of units is 1000 / 254, so 254 comes out as exactly 1000.
    q.ConvertOffsets(0, 10);
    EXPECT_EQ(q.GetOffset(0), 1000);

    VPOINT3D a, b;
    a.Set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    b = a;
    b.ref[1] = 4;
    // A result of 1 means equal. Flags take part in the comparison, so the arc mark set next makes
    // the points differ.
    EXPECT_EQ(VPT31(&a, &b), 1) << "references are not compared";
    b.flags |= kVpArcControl;
    EXPECT_EQ(VPT31(&a, &b), 0);
}

TEST(VPoint, EllipseArcs) {
    VPOINT2D centre, radius, out[3];
    centre.Set(1, 2, 0, 1, 2, 0);
    radius.Set(1, 2, 100, 1, 2, 100);
    // The radius has a fraction and an offset, and the cosine or sine scales both. At size 2048 it
    // is 1024 + 100 = 1124, so angle 0 gives x = 1024 + 1124 = 2148.
    VPT22(out, 3, &centre, &radius, 0, 90, 1);
    POINT2D q[3];
    VPT21(out, 3, q, 2048, 2048, nullptr);
    // Angles 0, 45, 90: x = 1024 + 1024 cos + 100 cos.
    EXPECT_EQ(q[0].x, 2148);
    EXPECT_EQ(q[0].y, 1024);
    // Between the axes the scaled fraction and offset are rounded to integers, hence the tolerance
    // of one unit.
    EXPECT_NEAR(q[1].x, 1024 + 1124 * std::cos(M_PI / 4), 1.0);
    EXPECT_NEAR(q[1].y, 1024 + 1124 * std::sin(M_PI / 4), 1.0);
    EXPECT_EQ(q[2].x, 1024);
    EXPECT_EQ(q[2].y, 2148);
    // The centre's 1/2 plus the radius's 1/2 is stored reduced, as 1/1.
    EXPECT_EQ(out[0].axis[0].num, 1);
    EXPECT_EQ(out[0].axis[0].den, 1);
    EXPECT_EQ(out[0].flags, 9);

    // Without the flag the arc runs clockwise from 360 down to 90: through 225.
    VPT22(out, 3, &centre, &radius, 0, 90, 0);
    VPT21(out, 3, q, 2048, 2048, nullptr);
    EXPECT_EQ(q[0].x, 2148);
    EXPECT_NEAR(q[1].x, 1024 + 1124 * std::cos(5 * M_PI / 4), 1.0);
    EXPECT_NEAR(q[1].y, 1024 + 1124 * std::sin(5 * M_PI / 4), 1.0);
    EXPECT_EQ(q[2].y, 2148);

    // Angles outside 0..359 are brought back first.
    VPT22(out, 2, &centre, &radius, -270, 450, 1);
    VPT21(out, 2, q, 2048, 2048, nullptr);
    EXPECT_EQ(q[0].y, 2148);
    EXPECT_EQ(q[1].y, 2148);

    // One point: the start point, no division by zero.
    VPOINT2D one;
    // With a single point there is no step to derive from the count. At 180 degrees x = 1024 -
    // 1124 = -100.
    VPT22(&one, 1, &centre, &radius, 180, 90, 1);
    VPT21(&one, 1, q, 2048, 2048, nullptr);
    EXPECT_EQ(q[0].x, -100);
    EXPECT_EQ(q[0].y, 1024);

    VPOINT3D c3, r3, o3[2];
    c3.Set(0, 1, 10, 0, 1, 20, 1, 1, 30);
    r3.Set(0, 1, 50, 0, 1, 50, 0, 1, 0);
    // The arc lies in the XY plane: x is 10 + 50 = 60 at the start and 10 - 50 = -40 at the end. Z
    // evaluates to 500 + 30.
    VPT33(o3, 2, &c3, &r3, 0, 180, 1);
    POINT3D p3[2];
    VPT32(o3, 2, p3, 100, 100, 500, nullptr);
    EXPECT_EQ(p3[0].x, 60);
    // The unary plus yields a temporary value, so EXPECT_EQ, which takes its arguments by
    // reference, does not bind to the member itself.
    EXPECT_EQ(+p3[1].x, -40);
    EXPECT_EQ(+p3[1].y, 20);
    EXPECT_EQ(p3[0].z, 530) << "Z is the centre's";
    VPT33(o3, 1, &c3, &r3, 90, 0, 1);
    VPT32(o3, 1, p3, 100, 100, 500, nullptr);
    EXPECT_EQ(p3[0].y, 70);
}

TEST(VPoint, GridsAndRatioTables) {
    VPOINT2D g[6];
    // Two steps in X and one in Y give 3 * 2 = 6 points with Y running fastest. Fractions stay
    // unreduced: the last X is 2/2.
    VPT23(g, 2, 1);
    EXPECT_EQ(g[0].axis[0].num, 0);
    EXPECT_EQ(g[1].axis[1].num, 1);
    EXPECT_EQ(g[1].axis[1].den, 1);
    EXPECT_EQ(g[2].axis[0].num, 1);
    EXPECT_EQ(g[2].axis[0].den, 2);
    EXPECT_EQ(g[5].axis[0].num, 2);
    VPOINT3D g3[8];
    // The index is 4 * i + 2 * j + k for the eight corners, so entries 1, 2 and 4 isolate one axis
    // at a time.
    VPT34(g3, 1, 1, 1);
    EXPECT_EQ(g3[1].axis[2].num, 1) << "k innermost";
    EXPECT_EQ(g3[2].axis[1].num, 1);
    EXPECT_EQ(g3[4].axis[0].num, 1);

    POINT2D pts[2] = {{150, 300}, {-20, 0}};
    int32_t size[2] = {600, 400};
    VPOINT2D v[2];
    // With sizes a point becomes a plain fraction, 150/600. Without them it is kept as an offset
    // on a zero fraction.
    VPT202(v, 2, pts, size);
    EXPECT_EQ(v[0].axis[0].num, 150);
    EXPECT_EQ(v[0].axis[0].den, 600);
    EXPECT_EQ(v[0].axis[1].den, 400);
    VPT202(v, 2, pts, nullptr);
    EXPECT_EQ(v[0].axis[0].num, 0);
    EXPECT_EQ(v[0].GetOffset(0), 150);

    VPOINT2D w;
    w.Set(1, 2, 10, 1, 4, 0);
    // Evaluates the axis and folds the offset into the fraction: 600 / 2 + 10 = 310, stored as
    // 310/600 with offset 0. The table is converted in place.
    VPT206(&w, 1, size);
    EXPECT_EQ(w.axis[0].num, 310);
    EXPECT_EQ(w.axis[0].den, 600);
    EXPECT_EQ(w.axis[1].num, 100);
    EXPECT_EQ(w.GetOffset(0), 0);

    VPOINT3D t;
    t.Set(1, 2, 0, 0, 1, 25, 1, 1, 0);
    int32_t size3[3] = {100, 200, 300};
    VPOINT3D::Tab_ToRatio(&t, 1, size3);
    EXPECT_EQ(t.axis[0].num, 50);
    EXPECT_EQ(t.axis[1].num, 25);
    EXPECT_EQ(t.axis[1].den, 200);
    EXPECT_EQ(t.axis[2].num, 300);

    RECT box;
    // An empty table leaves reversed 16-bit limits, the same convention for "no bounds yet" that a
    // later min or max can replace.
    VPT205(nullptr, 0, nullptr, &box);
    EXPECT_EQ(box.left, 32767);
    EXPECT_EQ(box.right, -32768);
    VPOINT2D b2[2];
    b2[0].Set(1, 1, 0, 0, 1, -5);
    b2[1].Set(0, 1, 7, 1, 2, 0);
    // At 600 x 400 the points are (600, -5) and (7, 200), and the box takes each bound from
    // whichever point reaches it.
    VPT205(b2, 2, size, &box);
    EXPECT_EQ(box.left, 7);
    EXPECT_EQ(box.top, -5);
    EXPECT_EQ(box.right, 600);
    EXPECT_EQ(box.bottom, 200);
    // Without sizes the fractions drop out and the box covers the bare offsets, 0 and 7 in X.
    VPT205(b2, 2, nullptr, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 7);
    BOX3D b3;
    // t was already rewritten by Tab_ToRatio above, so the box sees 50/100 of 100 and 300/300 of
    // 300.
    VPOINT3D::Tab_GetBox(&t, 1, size3, &b3);
    EXPECT_EQ(b3.min.x, 50);
    EXPECT_EQ(+b3.max.z, 300);
}

TEST(VPoint, RatioOnlyTablesAndArcFlags) {
    VPOINT2D p[2];
    p[0].Set(1, 2, 0, 3, 4, 0);
    // 6/12 is accepted, so fractions need not be reduced.
    p[1].Set(6, 12, 0, 0, 1, 0);
    EXPECT_EQ(VPOINT2D::Tab_IsRatioOnly(p, 2), 1);
    // An empty table does not count as ratio-only.
    EXPECT_EQ(VPOINT2D::Tab_IsRatioOnly(p, 0), 0);
    struct Change {
        const char* what;
        void (*apply)(VPOINT2D&);
    } changes[] = {
        {"offset", [](VPOINT2D& q) { q.axis[0].offset = 1; }},
        {"reference", [](VPOINT2D& q) { q.ref[1] = 2; }},
        {"numerator above the denominator",
         [](VPOINT2D& q) {
             q.axis[0] = {3, 2, 0};
         }},
        {"denominator 3",
         [](VPOINT2D& q) {
             q.axis[0] = {1, 3, 0};
         }},
        {"flags 8", [](VPOINT2D& q) { q.flags = 8; }},
        {"arc flag", [](VPOINT2D& q) { q.flags |= kVpArcControl; }},
    };
    for (const Change& c : changes) {
        // A fresh copy per case keeps the changes from adding up. The change goes into the last
        // point, so the scan has to reach the end of the table to notice it.
        VPOINT2D q[2] = {p[0], p[1]};
        c.apply(q[1]);
        EXPECT_EQ(VPOINT2D::Tab_IsRatioOnly(q, 2), 0) << c.what;
    }
    VPOINT3D v;
    v.Set(3, 2, 0, 1, 1, 0, 0, 1, 0);
    EXPECT_EQ(VPOINT3D::Tab_IsRatioOnly(&v, 1), 1) << "3D allows up to twice the size";
    // 5/2 exceeds twice the size, where 3/2 did not.
    v.axis[0].num = 5;
    EXPECT_EQ(VPOINT3D::Tab_IsRatioOnly(&v, 1), 0);

    EXPECT_EQ(VPOINT2D::Tab_HasArcCtrlPoint(p, 2), 0);
    p[1].flags |= kVpArcControl;
    EXPECT_EQ(VPOINT2D::Tab_HasArcCtrlPoint(p, 2), 1);
    LIST flags;
    flags.Create(4, 4);
    // The list receives one 32-bit value per point, 2 for an arc control point and 0 otherwise, so
    // it must be created with an item size of 4.
    ASSERT_EQ(VPOINT2D::Tab_GetArcFlags(p, 2, &flags), 1);
    ASSERT_EQ(flags.count, 2);
    EXPECT_EQ(*static_cast<int32_t*>(flags.UseItem(0)), 0);
    EXPECT_EQ(*static_cast<int32_t*>(flags.UseItem(1)), 2);
    flags.Destroy();
}

TEST(VPoint, ConversionsBetween2DAnd3D) {
    VPOINT2D p;
    p.Set(1, 2, 40000, 1, 3, -4);
    p.flags = 0x0001 | 0x0040; // Y with neither bit
    p.ref[0] = 2;
    VPOINT3D v;
    v.FromVPoint2D(&p);
    // In 2D a Y axis with neither bit means P, but in 3D it would mean H. The conversion therefore
    // sets 0x0008 explicitly, and keeps the widening bit that belongs to the offset.
    EXPECT_EQ(v.flags, 0x0001 | 0x0040 | 0x0008);
    EXPECT_EQ(v.GetOffset(0), 40000);
    EXPECT_EQ(v.ref[0], 2);
    EXPECT_EQ(v.axis[2].den, 1);
    VPOINT2D back[1];
    VPOINT3D::Tab_ToVPoint2D(&v, 1, back);
    EXPECT_EQ(back[0].GetOffset(0), 40000);
    EXPECT_EQ(back[0].ref[0], 2);
    // Going back does not restore the implicit form: Y keeps its explicit P bit.
    EXPECT_EQ(back[0].flags, v.flags);
}

TEST(VPoint, MatrixToPoint) {
    // Row 0: x = 0.5 L + 0.25 P + 10; row 1: y = H; row 2: z = 0 coefficients.
    const double m[4][4] = {{0.5, 0.25, 0, 10}, {0, 0, 1, 0}, {0, 0, 0, -7.5}, {0, 0, 0, 1}};
    const double size[3] = {600, 400, 900};
    VPOINT3D p;
    // An axis can refer to one dimension, so the other terms of its row are evaluated at the given
    // sizes and go into the offset: for row 0, 0.25 * 400 + 10 = 110.
    p.FromMat4X4(m, size);
    EXPECT_EQ(p.GetAxisDim(0), 0);
    EXPECT_EQ(p.axis[0].num, 1);
    EXPECT_EQ(p.axis[0].den, 2);
    EXPECT_EQ(p.GetOffset(0), 110);
    EXPECT_EQ(p.GetAxisDim(1), 2) << "row 1 visits columns 1, 2, 0";
    EXPECT_EQ(p.axis[1].num, 1);
    EXPECT_EQ(p.axis[2].num, 0);
    // The row has no size term, so the translation alone remains, and -7.5 rounds to -8.
    EXPECT_EQ(p.GetOffset(2), -8);
}

TEST(VPoint, CountedRecords) {
    LIST list;
    list.Create(4, 32);
    const int32_t records[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A count of zero succeeds without adding an item, not even a header.
    EXPECT_EQ(LIST_AddCountedRecords8(&list, records, 0), 1);
    EXPECT_EQ(list.count, 0);
    // A record is a pair of integers and an item holds four of them. The first pair is the header
    // (3, 0), followed by the three data pairs.
    ASSERT_EQ(LIST_AddCountedRecords8(&list, records, 3), 1);
    ASSERT_EQ(list.count, 1);
    const int32_t* item = static_cast<int32_t*>(list.UseItem(0));
    const int32_t expected[8] = {3, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(item, expected, 32), 0);
    // The header plus four records makes five, one more than fits, so two items are added and the
    // list goes from 1 to 3. The fourth record, (7, 8), opens the last item.
    ASSERT_EQ(LIST_AddCountedRecords8(&list, records, 4), 1);
    EXPECT_EQ(list.count, 3) << "five records padded to eight";
    const int32_t* last = static_cast<int32_t*>(list.UseItem(2));
    EXPECT_EQ(last[0], 7);
    EXPECT_EQ(last[1], 8);
    for (int k = 2; k < 8; ++k)
        EXPECT_EQ(last[k], 0);
    LIST wrong;
    wrong.Create(4, 8);
    // The layout depends on 32-byte items, so a list with another item size is refused.
    EXPECT_EQ(LIST_AddCountedRecords8(&wrong, records, 1), 0);
    wrong.Destroy();
    list.Destroy();
}

TEST(VPoint, ReferenceResizing) {
    VPOINT3D p;
    p.Init();
    // Reference 0 means untied, so asking for it gives kVpNoRef just like a reference that no axis
    // has.
    EXPECT_EQ(p.GetOffsetOfRef(0), kVpNoRef);
    EXPECT_EQ(p.GetOffsetOfRef(3), kVpNoRef);
    p.SetCoord(1, 0, 1, "3:-50", 0);
    // The size of a tie is the magnitude of the offset; the sign only tells the side.
    EXPECT_EQ(p.GetOffsetOfRef(3), 50);
    VPOINT3D shift = p, prop = p;
    // A positive reference shifts by the change in size, away from zero on the offset's own side:
    // -50 - (800 - 600) = -250.
    shift.ResizeOffsetOfRef(3, 600, 800);
    EXPECT_EQ(shift.GetOffset(1), -250);
    prop.ref[1] = -3;
    // A negative reference scales instead: -50 * 800 / 600 = -66.7, rounded to -67.
    prop.ResizeOffsetOfRef(3, 600, 800);
    EXPECT_EQ(prop.GetOffset(1), -67);
    VPOINT3D other = p;
    other.ResizeOffsetOfRef(4, 600, 800);
    EXPECT_EQ(other.GetOffset(1), -50);

    VPOINT2D q;
    q.Init();
    q.ref[0] = 2;
    q.SetOffset(0, 120);
    EXPECT_EQ(q.GetOffsetOfRef(2), 120);
    // With no old size given, the tied offset serves as the old size: 120 + (300 - 120) = 300.
    q.ResizeOffsetOfRef(2, kVpNoRef, 300);
    EXPECT_EQ(q.GetOffset(0), 300);

    // Through a list of point pointers with a pair block.
    VPOINT3D a, b;
    a.Init();
    b.Init();
    b.SetCoord(0, 0, 1, "5:100", 0);
    a.SetCoord(2, 0, 1, "5:-20", 0);
    LIST ptrs;
    ptrs.Create(4, int(sizeof(VPOINT3D*)));
    VPOINT3D* pa = &a;
    VPOINT3D* pb = &b;
    // The list stores pointers, so the points are changed in place. The order matters too: a comes
    // first, and its 20, not b's 100, becomes the old size.
    ptrs.AddItem(&pa);
    ptrs.AddItem(&pb);
    VREFPAIR pairs[16] = {};
    pairs[3] = {5, 40};
    pairs[4] = {6, 40};
    // The change is 30 - 20 = 10. It moves a from -20 to -30, b from 100 to 110 and the pair with
    // reference 5 from 40 to 50, while the pair with reference 6 stays.
    EXPECT_EQ(VPOINT3D_ResizeRefOffsets(&ptrs, 5, kVpNoRef, 30, pairs), 20)
        << "the old size is taken from the first tied point";
    EXPECT_EQ(a.GetOffset(2), -30);
    EXPECT_EQ(b.GetOffset(0), 110);
    EXPECT_EQ(pairs[3].value, 50);
    EXPECT_EQ(pairs[4].value, 40);

    // A proportional tie (negative reference byte) also gives the old size.
    VPOINT3D c;
    c.Init();
    c.SetCoord(0, 0, 1, "-7:200", 0);
    VPOINT3D* pc = &c;
    ptrs.Clear();
    ptrs.AddItem(&pc);
    // The pair block may be null. The offset scales by 300 / 200, so it lands on the new size.
    EXPECT_EQ(VPOINT3D_ResizeRefOffsets(&ptrs, 7, kVpNoRef, 300, nullptr), 200);
    EXPECT_EQ(c.GetOffset(0), 300);
    ptrs.Destroy();
}

TEST(VPoint, VectorHelpers) {
    double v[2] = {3, 4};
    EXPECT_DOUBLE_EQ(VC_Normalize2D(v), 5);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    double z[2] = {0, 0};
    // A zero vector has no direction: it becomes the X unit vector, and the returned length 0
    // tells the caller.
    EXPECT_DOUBLE_EQ(VC_Normalize2D(z), 0);
    EXPECT_DOUBLE_EQ(z[0], 1);
    double in[4] = {1, 0, 0, 2}, out[4];
    VC20(in, 2, out, M_PI / 2);
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
    EXPECT_NEAR(out[2], -2, 1e-12);
    VC20(in, 1, out, 0);
    EXPECT_NEAR(out[0], 1, 1e-12) << "a new angle refreshes the cache";
    double x = 0, y = -1;
    // Angles run from 0 up to a full turn, so straight down is 1.5 pi and not -pi / 2.
    EXPECT_NEAR(VC_GetAngle2D(&x, &y), 1.5 * M_PI, 1e-12);
    x = 1e-9;
    y = 1e-9;
    // Components this small count as zero, giving angle 0 where their direction would be pi / 4.
    EXPECT_EQ(VC_GetAngle2D(&x, &y), 0);
    double w[3] = {0, 0, 1e-4};
    // Unlike the 2D helper, a vector too short to normalize returns 1 here, the length of the X
    // unit vector put in its place.
    EXPECT_EQ(VC_Normalize3D(w), 1);
    EXPECT_EQ(w[0], 1);
    double u[3] = {0, 3, 4};
    EXPECT_DOUBLE_EQ(VC_Normalize3D(u), 5);
    EXPECT_DOUBLE_EQ(u[2], 0.8);
}

TEST(VPoint, OffsetPathMovesOffsets) {
    // A 100 x 100 square of ratios of a 100 x 100 object, offset outwards by 10.
    VPOINT3D sq[5];
    const int16_t c[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 5; ++i)
        sq[i].Set(c[i][0], 1, 0, c[i][1], 1, 0, 0, 1, 0);
    VPOINT3D out[5];
    // An empty path succeeds even without an output array, while a null input with points to
    // process fails.
    EXPECT_EQ(VPOINT3D::Tab_OffsetPath(sq, 0, nullptr, 10, 100, 100, 0), 1);
    EXPECT_EQ(VPOINT3D::Tab_OffsetPath(nullptr, 5, out, 10, 100, 100, 0), 0);
    ASSERT_EQ(VPOINT3D::Tab_OffsetPath(sq, 5, out, 10, 100, 100, 0), 1);
    POINT3D plain[5], moved[5];
    VPT32(sq, 5, plain, 100, 100, 0, nullptr);
    VPT32(out, 5, moved, 100, 100, 0, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].axis[0].num, sq[i].axis[0].num) << "fractions kept";
        // The new distance goes into the offsets, so the corners move by 10 on both axes. The
        // absolute value checks how far they move, not the direction.
        EXPECT_EQ(std::abs(moved[i].x - plain[i].x), 10) << i;
        EXPECT_EQ(std::abs(moved[i].y - plain[i].y), 10) << i;
    }
}

// A coordinate clamped at the end of the int range (a float ratio far beyond the object)
// moves across the whole range when the path is offset: the new offsets saturate at their
// limit on the side the point moved to, never wrap to the other side.
TEST(VPoint, OffsetPathOfAClampedCoordinateSaturates) {
    VPOINT3D in[3];
    in[0].Set(1, 1, 0, 1, 1, 0, 1, 1, 0);
    in[1].Set(1, 1, 0, 0, 1, 0, 0, 1, 0);
    // The flag covers the three axes of the point at once, so the loop below must overwrite each
    // integer fraction with a float.
    in[1].flags |= kVpFloatRatio;
    const float ratios[3] = {1.0f, 0.0f, -1e30f}; // z evaluates far below the int range
    for (int a = 0; a < 3; ++a)
        std::memcpy(&in[1].axis[a], &ratios[a], sizeof(float));
    in[2] = in[0];
    POINT3D plain[3];
    VPT32(in, 3, plain, 600, 580, 720, nullptr);
    // Confirms the precondition: z really sits at the end of the int range before the path is
    // offset.
    ASSERT_EQ(int32_t(plain[1].z), INT32_MIN);
    VPOINT3D out[3];
    ASSERT_EQ(VPOINT3D::Tab_OffsetPath(in, 3, out, 25, 600, 580, 720), 1);
    // The clamped point comes up to the path's plane: a rise of more than the int range.
    EXPECT_EQ(out[1].GetOffset(2), 65535);
    for (int a = 0; a < 3; ++a) {
        float ratio;
        std::memcpy(&ratio, &out[1].axis[a], sizeof ratio);
        // Exact comparison works because the float bytes are expected back unchanged, not
        // recomputed.
        EXPECT_EQ(ratio, ratios[a]) << "ratio " << a << " kept";
    }
}

} // namespace
