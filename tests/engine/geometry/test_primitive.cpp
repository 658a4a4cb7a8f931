// Drawing primitives: the header, the kind table and the slot layout, the decoded parameter
// records, and the operations over the point parameters of a primitive.
#include "geometry_test_util.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture shared by the tests below: one list of 16-byte slots for 2D parameters and one of
// 32-byte slots for 3D. A typical test fills a decoded record, writes it into a list with ToList,
// then checks the raw slots, runs a PRIMITIVE_ operation on them, or decodes them again with
// Build.
class Primitive : public GeometryTest {
  protected:
    void SetUp() override {
        // The base fixture is set up before the lists are created and torn down after they are
        // destroyed, so the lists live entirely inside its lifetime.
        GeometryTest::SetUp();
        slots2D.Create(8, 16);
        slots3D.Create(8, 32);
    }
    void TearDown() override {
        slots2D.Destroy();
        slots3D.Destroy();
        GeometryTest::TearDown();
    }
    // The slot address is fetched again on each call. Tests that let a list grow or be rebuilt
    // call this afterwards instead of keeping an older pointer.
    VPOINT2D* S2(int i = 0) const { return static_cast<VPOINT2D*>(slots2D.UseItem(i)); }
    VPOINT3D* S3(int i = 0) const { return static_cast<VPOINT3D*>(slots3D.UseItem(i)); }

    LIST slots2D, slots3D;
};

// Builds a point at 0/1 of the size plus a fixed offset on each axis. With the ratio part zero, a
// test can follow a coordinate through storing, moving or converting by its offset alone.
VPOINT2D P2(int16_t xo, int16_t yo) {
    VPOINT2D p;
    p.Set(0, 1, xo, 0, 1, yo);
    return p;
}
VPOINT3D P3(int16_t xo, int16_t yo, int16_t zo) {
    VPOINT3D p;
    p.Set(0, 1, xo, 0, 1, yo, 0, 1, zo);
    return p;
}
// Kinds no drawing holds: one beyond the engine's own, and the largest a byte can say.
constexpr uint8_t kBeyondTheKinds = 60;
constexpr uint8_t kNoKind = 255;

// Gives a header with only the kind chosen and everything else at the Init defaults; tests then
// set just the flag or colour fields they are about.
PRIMITIVE Prim(uint8_t kind) {
    PRIMITIVE p;
    p.Init(kind);
    return p;
}

// ---------------------------------------------------------------------------------------
// Header and kind table

TEST_F(Primitive, InitClearsTheHeader) {
    // The byte checks below rely on this size: the copy into bytes and the loop over bytes 4 to 9
    // both assume a header of exactly ten bytes without padding.
    static_assert(sizeof(PRIMITIVE) == 10);
    PRIMITIVE p;
    // Filling the header with ones first means that a zero found afterwards can only have been
    // written by Init, not left over from the stack.
    std::memset(&p, 0xFF, sizeof p);
    p.Init(primkind::kCall3D);
    uint8_t bytes[10];
    std::memcpy(bytes, &p, 10);
    EXPECT_EQ(bytes[0], 16);
    EXPECT_EQ(p.colourClass, 0);
    EXPECT_EQ(p.texture, -1);
    // The loop starts at byte 4 because the texture, which is -1 and not zero, lies in the bytes
    // before it.
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(Primitive, PointSlotCountsOfTheKinds) {
    struct Case {
        uint8_t kind;
        int expected;
    };
    // The count covers the leading position, second point and dimension slots only. A block call
    // between two points has all three, a plain call has position and dimension, and a moulding
    // along a path has the dimension alone. Outline points, lights and the extra point of
    // kCall3DWithPair are not counted, which is why a polygon gives 0 and a point light 1.
    const Case cases[] = {{primkind::kCall2DBetween, 3},
                          {primkind::kCall3DBetween, 3},
                          {primkind::kTextBox, 2},
                          {primkind::kCall2D, 2},
                          {primkind::kCall3D, 2},
                          {primkind::kProfileAroundOutline, 2},
                          {primkind::kMouldingAroundOutline, 2},
                          {primkind::kProfileAlongPath, 1},
                          {primkind::kMouldingAlongPath, 1},
                          {primkind::kPolygon, 0},
                          {primkind::kByteTable, 0},
                          {primkind::kArrow, 2},
                          {primkind::kPointLight, 1},
                          {primkind::kReserved14, 0},
                          {primkind::kElevationSymbol, 0},
                          {kBeyondTheKinds, 0},
                          {kNoKind, 0},
                          {primkind::kCall3DWithPair, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(PRIMITIVE_GetPosDimNb(c.kind), c.expected) << int(c.kind);
}

TEST_F(Primitive, KindsWithoutParametersHaveNoSlots) {
    // Out-of-range kinds are mixed in with real ones: a kind byte the table does not know must
    // read as having no parameters.
    const uint8_t withoutParameters[] = {primkind::kReserved14,
                                         primkind::kBackgroundMode,
                                         primkind::kReserved19,
                                         primkind::kWallBody,
                                         primkind::kElevationSymbol,
                                         primkind::kAngleDimension,
                                         primkind::kTurnedRect,
                                         primkind::kMetafile,
                                         primkind::kRadiusDimension,
                                         kBeyondTheKinds,
                                         kNoKind};
    for (uint8_t k : withoutParameters)
        EXPECT_EQ(PRIMITIVE_GetParamFlags(k), 0u) << int(k);
    EXPECT_EQ(PRIMITIVE_GetParamFlags(primkind::kPointLight), 0x80000001u);
    EXPECT_EQ(PRIMITIVE_GetParamFlags(primkind::kTextureFrame), 0x100000u);

    // Decoding a kind without parameters takes nothing from the slots.
    for (int i = 0; i < 3; ++i) {
        // Three real points are put in the list so that the empty result below is due to the kind
        // and not to an empty list.
        const VPOINT2D p = P2(int16_t(i), 0);
        ASSERT_TRUE(slots2D.AddItem(&p));
    }
    PRIM2DPARAMS rec;
    rec.Build(primkind::kReserved14, &slots2D);
    // The gtest macros take their arguments by reference. The unary plus hands them a temporary
    // copy of the value, so no reference is bound to the record's own field.
    EXPECT_EQ(+rec.points, nullptr);
    EXPECT_EQ(+rec.pointCount, 0);
    EXPECT_EQ(rec.position.axis[0].offset, 0);
    LIST out;
    out.Create(4, 16);
    // Writing a kind without parameters counts as success: the result is 1 although no slot was
    // added, so callers cannot take 1 to mean that the list grew.
    EXPECT_EQ(rec.ToList(kNoKind, &out), 1);
    EXPECT_EQ(out.count, 0);
    out.Destroy();
}

TEST_F(Primitive, DisplayOrders) {
    EXPECT_EQ(CATALOG_2DKindToRank(primkind::kPolygon), 0);
    EXPECT_EQ(CATALOG_2DKindToRank(primkind::kCall2DBetween), 4);
    EXPECT_EQ(CATALOG_2DKindToRank(primkind::kByteTable), 22);
    // A kind can be missing from one of the two orders: a face has no 2D rank, though it comes
    // first in the 3D order below. Callers must be ready for -1.
    EXPECT_EQ(CATALOG_2DKindToRank(primkind::kFace), -1);
    EXPECT_EQ(CATALOG_2DKindFromRank(13), primkind::kTextBox);
    EXPECT_EQ(CATALOG_2DKindFromRank(23), -1);
    EXPECT_EQ(CATALOG_2DKindFromRank(-1), -1);
    EXPECT_EQ(CATALOG_3DKindToRank(primkind::kFace), 0);
    EXPECT_EQ(CATALOG_3DKindToRank(primkind::kSpotLight), 20);
    EXPECT_EQ(CATALOG_3DKindToRank(primkind::kCall3DWithPair), -1); // no display name
    EXPECT_EQ(CATALOG_3DKindFromRank(7), primkind::kPolygon);
    EXPECT_EQ(CATALOG_3DKindFromRank(21), -1);
    // Going from rank to kind and back for ranks 0 to 22 shows that no two 2D ranks share a kind,
    // and that 22 is the last valid rank.
    for (int r = 0; r < 23; ++r)
        EXPECT_EQ(CATALOG_2DKindToRank(CATALOG_2DKindFromRank(r)), r);
}

TEST_F(Primitive, DrawFlags) {
    struct Case {
        uint8_t kind, a, b;
        int32_t in, out;
    };
    // Byte A supplies the 0x10, 0x20 and 0x40 results by a shift of one bit, so 0x38 becomes 0x70
    // and whatever the caller passed in those bits is dropped. In byte B, 0x10 switches on the
    // primitive's own sides, with 0x20 giving 0x2 and 0x40 giving 0x4. With both set, a caller's
    // 0x2 turns into 0x4 and a caller's 0x6 into 0. Other caller bits, such as 0x1 or 0x1000, pass
    // through.
    const Case cases[] = {
        {primkind::kPolygon, 0x00, 0x00, 0x70 | 0x1, 0x1}, // bits 0x10-0x40 come from byte A only
        {primkind::kPolygon, 0x38, 0x00, 0x0, 0x70},       // 0x08 0x10 0x20 -> 0x10 0x20 0x40
        {primkind::kPolygon, 0x80, 0x00, 0x0, 0x40000},    // A 0x80
        {primkind::kPolygon, 0x00, 0x10, 0x0, 0x6},        // own sides, neither chosen: both
        {primkind::kPolygon, 0x00, 0x30, 0x6, 0x2},        // only 0x20
        {primkind::kPolygon, 0x00, 0x50, 0x2, 0x4},        // only 0x40
        {primkind::kPolygon, 0x00, 0x70, 0x2, 0x4},        // both: the complement of the caller's
        {primkind::kPolygon, 0x00, 0x70, 0x6, 0x0},        //
        {primkind::kPolygon, 0x00, 0x60, 0x2, 0x2},        // without 0x10 the caller's sides stay
        {primkind::kProfileAlongPath, 0x00, 0x01, 0x0, 0x100 | 0x8000}, // profile along a path
        {primkind::kMouldingAlongPath, 0x00, 0x00, 0x0, 0x100},         //
        {primkind::kPolygon, 0x00, 0x01, 0x0,
         0x0}, // B 0x01 only for profiles and mouldings along a path
        {primkind::kProfileAroundOutline, 0x00, 0x00, 0x0, 0x200},      // around an outline
        {primkind::kMouldingAroundOutline, 0x00, 0x00, 0x1000, 0x1200}, //
    };
    for (const Case& c : cases) {
        PRIMITIVE p = Prim(c.kind);
        p.flagsA = c.a;
        p.flagsB = c.b;
        EXPECT_EQ(p.GetDrawFlags(c.in), c.out)
            << int(c.kind) << " " << int(c.a) << " " << int(c.b) << " " << c.in;
    }
}

TEST_F(Primitive, ShortPairsOfTheValueSlot) {
    for (int i = 0; i < 6; ++i) {
        const VPOINT2D p = P2(int16_t(i), 0);
        ASSERT_TRUE(slots2D.AddItem(&p));
        const VPOINT3D q = P3(int16_t(i), 0, 0);
        ASSERT_TRUE(slots3D.AddItem(&q));
    }
    PRIMITIVE p = Prim(primkind::kCall2D); // position, dimension, value
    // The value slot comes straight after the position, second and dimension slots, so its index
    // equals the kind's point slot count: 2 for this kind, 3 for the call between two points, 1
    // for a moulding along a path. The pair begins at the X denominator of that slot.
    EXPECT_EQ(PRIMITIVE_Use2DShortPair(&p, S2(), 6), &S2(2)->axis[0].den);
    p = Prim(primkind::kCall2DBetween); // position, second, dimension, value
    EXPECT_EQ(PRIMITIVE_Use2DShortPair(&p, S2(), 6), &S2(3)->axis[0].den);
    // Three slots have indices 0 to 2 and the value would be at index 3, so the result is null
    // instead of an address past the end.
    EXPECT_EQ(PRIMITIVE_Use2DShortPair(&p, S2(), 3), nullptr); // value slot missing
    p = Prim(primkind::kMouldingAlongPath);                    // dimension, value
    EXPECT_EQ(PRIMITIVE_Use2DShortPair(&p, S2(), 6), &S2(1)->axis[0].den);
    p = Prim(primkind::kPolygon);
    EXPECT_EQ(PRIMITIVE_Use2DShortPair(&p, S2(), 6), nullptr);

    p = Prim(primkind::kProfileAlongPath);
    EXPECT_EQ(PRIMITIVE_Use3DShortPair(&p, S3(), 6), &S3(1)->axis[0].den);
    p = Prim(primkind::kCall3DBetween);
    EXPECT_EQ(PRIMITIVE_Use3DShortPair(&p, S3(), 6), &S3(3)->axis[0].den);
    p = Prim(primkind::kFace);
    EXPECT_EQ(PRIMITIVE_Use3DShortPair(&p, S3(), 6), nullptr);
    // This kind has its own accessor. No point slots come before its value, so the pair is in slot
    // 0 and a single slot is enough; with a count of zero the result is null.
    p = Prim(primkind::kDecorFrame);
    EXPECT_EQ(PRIMITIVE_UseType42ShortPair(&p, S3(), 6), &S3(0)->axis[0].den);
    EXPECT_EQ(PRIMITIVE_UseType42ShortPair(&p, S3(), 0), nullptr);
}

TEST_F(Primitive, RemapColourClass) {
    // The table has one row for each of the classes 3 to 10, so the row index is the class minus
    // 3. A class of 255 in a row means that the primitive keeps its own class.
    PRIMCLASSMAP table[8];
    for (int i = 0; i < 8; ++i)
        table[i] = PRIMCLASSMAP{255, -1};
    table[0] = PRIMCLASSMAP{20, 7};  // class 3
    table[7] = PRIMCLASSMAP{255, 9}; // class 10: texture only
    PRIMITIVE p = Prim(primkind::kPolygon);
    p.colourClass = 3;
    PRIMITIVE_RemapColourClass(&p, table);
    EXPECT_EQ(p.colourClass, 20);
    EXPECT_EQ(p.texture, 7);
    p.colourClass = 10;
    p.texture = 1;
    PRIMITIVE_RemapColourClass(&p, table);
    EXPECT_EQ(p.colourClass, 10);
    EXPECT_EQ(p.texture, 9);
    // Class 11 would need row 8, one past the end of the table, so it has to be left alone without
    // a lookup. The same holds for any class when the table is null, as checked next.
    p.colourClass = 11;
    PRIMITIVE_RemapColourClass(&p, table);
    EXPECT_EQ(p.colourClass, 11);
    p.colourClass = 4;
    PRIMITIVE_RemapColourClass(&p, nullptr);
    EXPECT_EQ(p.colourClass, 4);
}

// ---------------------------------------------------------------------------------------
// Texts and the slot layout

TEST_F(Primitive, TextTakesLengthDiv16PlusOneSlots) {
    // The lengths sit on both sides of each slot boundary. The closing zero needs room too: 15
    // characters fit one 16-byte slot, 16 need two, 31 still fit two, and 32 need three. An empty
    // text takes one slot for its zero.
    for (int len : {0, 15, 16, 31, 32}) {
        PRIM2DPARAMS rec;
        // Build without a list only puts the defaults into the record. The test then sets the
        // fields it cares about and lets ToList lay out the slots for the kind.
        rec.Build(primkind::kTextBox, nullptr);
        const std::string text(size_t(len), 'a');
        rec.text = text.c_str();
        rec.angle = 90;
        LIST out;
        out.Create(8, 16);
        ASSERT_EQ(rec.ToList(primkind::kTextBox, &out), 1);
        // Position, dimension, value, then the text.
        EXPECT_EQ(out.count, 3 + len / 16 + 1) << len;
        PRIM2DPARAMS back;
        back.Build(primkind::kTextBox, &out);
        ASSERT_NE(+back.text, nullptr);
        EXPECT_EQ(std::string(back.text), text);
        EXPECT_EQ(back.angle, 90);
        out.Destroy();
    }
}

TEST_F(Primitive, PictureFilePointsFollowTheText) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kPicture, nullptr);
    const std::string name = "C:\\images\\a-long-file-name.bmp"; // 30 characters: 2 slots
    rec.text = name.c_str();
    const VPOINT2D pts[3] = {P2(1, 1), P2(2, 2), P2(3, 3)};
    rec.points = pts;
    rec.pointCount = 3;
    rec.single[1] = 77; // 0x10000
    ASSERT_EQ(rec.ToList(primkind::kPicture, &slots2D), 1);
    // Three fixed slots, two for the text and three for the points. No slot is spent on a count,
    // so the decoder has to find the end of the text before it can tell where the points begin.
    EXPECT_EQ(slots2D.count, 3 + 2 + 3);
    PRIM2DPARAMS back;
    back.Build(primkind::kPicture, &slots2D);
    EXPECT_EQ(std::string(back.text), name);
    ASSERT_EQ(+back.pointCount, 3);
    EXPECT_EQ(back.points[2].axis[0].offset, 3);
    EXPECT_EQ(back.single[1], 77);
}

TEST_F(Primitive, UnterminatedTextIsNotRead) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kTextBox, nullptr);
    // The text pointer is still null here, which adds no slot at all, unlike an empty string,
    // which takes one. The slot appended next therefore stands where the text would be.
    ASSERT_EQ(rec.ToList(primkind::kTextBox, &slots2D), 1); // position, dimension, value
    VPOINT2D full;
    // All sixteen bytes are non-zero, so the text has no end within the list. Decoding must give a
    // null text, because a caller reading it as a string would run past the last slot.
    std::memset(&full, 'x', sizeof full);
    ASSERT_TRUE(slots2D.AddItem(&full));
    PRIM2DPARAMS back;
    back.Build(primkind::kTextBox, &slots2D);
    EXPECT_EQ(+back.text, nullptr);
}

TEST_F(Primitive, DecodingWithMissingSlotsKeepsDefaults) {
    const VPOINT2D p = P2(5, 6);
    ASSERT_TRUE(slots2D.AddItem(&p));
    PRIM2DPARAMS rec;
    // The decoder takes what slots there are and leaves the other fields at their defaults. A
    // missing dimension is 1/1, the full size, and missing pair numbers are -1, so a short list
    // still gives a usable record.
    rec.Build(primkind::kCall2D, &slots2D); // only the position is there
    EXPECT_EQ(rec.position.axis[1].offset, 6);
    EXPECT_EQ(rec.dimension.axis[0].num, 1);
    EXPECT_EQ(rec.dimension.axis[1].den, 1);
    EXPECT_EQ(rec.pair[0], -1);
    EXPECT_EQ(rec.pair[1], -1);
    EXPECT_EQ(+rec.hasPairs, 0);

    PRIM3DPARAMS r3;
    // A null list is the extreme case of the same rule: nothing is read, and the defaults also
    // hold for the third axis.
    r3.Build(primkind::kCall3D, nullptr);
    EXPECT_EQ(r3.value, -1);
    EXPECT_EQ(r3.dimension.axis[2].num, 1);
}

TEST_F(Primitive, ValueFieldsOfEachBit2D) {
    // Kind 5: position, second, value with a length (0x1000), 0x8000 and 0x10000.
    PRIM2DPARAMS rec;
    rec.Build(primkind::kDimension, nullptr);
    rec.position = P2(1, 2);
    rec.second = P2(3, 4);
    rec.length = 250;
    rec.single[0] = 11;
    rec.single[1] = 12;
    ASSERT_EQ(rec.ToList(primkind::kDimension, &slots2D), 1);
    ASSERT_EQ(slots2D.count, 3);
    int16_t v[8];
    // Seen as int16 values, a 2D slot holds numerator, denominator and offset for X, then the same
    // three for Y, then the two references. The value slot starts out as a cleared point and only
    // the fields the kind uses are overwritten, so the Y denominator at index 4 still reads 1.
    std::memcpy(v, S2(2), sizeof v);
    EXPECT_EQ(v[0], 11);
    EXPECT_EQ(v[1], 12);
    EXPECT_EQ(v[2], 250);
    EXPECT_EQ(v[4], 1); // Y of a cleared point: 0/1 + 0

    // Kind 21: angle then the handle reference, which overwrites int16 0 only.
    slots2D.Clear();
    rec.Build(primkind::kHandle, nullptr);
    rec.angle = 45;
    rec.single[2] = 3;
    ASSERT_EQ(rec.ToList(primkind::kHandle, &slots2D), 1);
    PRIM2DPARAMS back;
    back.Build(primkind::kHandle, &slots2D);
    // Both values must survive the round trip. If the reference were written over more than its
    // own int16, the angle stored before it in the same slot would be lost.
    EXPECT_EQ(back.angle, 45);
    EXPECT_EQ(back.single[2], 3);
}

TEST_F(Primitive, LightsOfKind35AreStoredSecondFirst) {
    PRIM3DPARAMS rec;
    rec.Build(primkind::kSpotLight, nullptr);
    rec.position = P3(1, 1, 1);
    rec.light[0] = P3(100, 0, 0);
    rec.light[1] = P3(200, 0, 0);
    ASSERT_EQ(rec.ToList(primkind::kSpotLight, &slots3D), 1);
    ASSERT_EQ(slots3D.count, 3);
    // Slot 1 holds light[1] and slot 2 holds light[0]. Build swaps them back, so code working on
    // the record sees the natural order, while code reading raw slots has to allow for the swap.
    EXPECT_EQ(S3(1)->axis[0].offset, 200);
    EXPECT_EQ(S3(2)->axis[0].offset, 100);
    PRIM3DPARAMS back;
    back.Build(primkind::kSpotLight, &slots3D);
    EXPECT_EQ(back.light[0].axis[0].offset, 100);
    EXPECT_EQ(back.light[1].axis[0].offset, 200);

    slots3D.Clear();
    // The same record is written again as another kind. The kind passed to ToList decides which
    // slots appear, not the one given to Build, so the second light is simply left out.
    ASSERT_EQ(rec.ToList(primkind::kPointLight, &slots3D), 1); // one light: the first
    ASSERT_EQ(slots3D.count, 2);
    EXPECT_EQ(S3(1)->axis[0].offset, 100);
}

TEST_F(Primitive, BlockCall3DWithExtraPointAndPairs) {
    PRIM3DPARAMS rec;
    rec.Build(primkind::kCall3DWithPair, nullptr);
    rec.angles[0] = 10;
    rec.angles[1] = 20;
    rec.angles[2] = 30;
    rec.value = 12;
    rec.extra = P3(7, 8, 9);
    rec.hasPairs = 1;
    rec.pairs[0] = VREFPAIR{5, 600};
    // The pairs are written as one whole block even though a single entry is set. It takes 64
    // bytes, which is two of the 32-byte slots here and four of the 16-byte slots in 2D.
    ASSERT_EQ(rec.ToList(primkind::kCall3DWithPair, &slots3D), 1);
    // position, dimension, value, extra, two pair slots
    ASSERT_EQ(slots3D.count, 6);
    int16_t v[16];
    // In the raw value slot the value sits in the X denominator, at index 1, and the three angles
    // sit in the offsets of X, Y and Z, at 2, 5 and 8. Code that handles offsets of every slot
    // alike would therefore change the angles.
    std::memcpy(v, S3(2), sizeof v);
    EXPECT_EQ(v[1], 12);
    EXPECT_EQ(v[2], 10);
    EXPECT_EQ(v[5], 20);
    EXPECT_EQ(v[8], 30);
    PRIM3DPARAMS back;
    back.Build(primkind::kCall3DWithPair, &slots3D);
    EXPECT_EQ(back.extra.axis[2].offset, 9);
    EXPECT_EQ(back.hasPairs, 1);
    EXPECT_EQ(back.pairs[0].value, 600);
    EXPECT_EQ(back.value, 12);

    PRIMITIVE p = Prim(primkind::kCall3DWithPair);
    int index = -1;
    // The block starts after two point slots, the value slot and the extra point, at index 4, and
    // ends at 6, so six slots are just enough and five are refused. In the 2D call below there is
    // no extra point: the block starts at 3 and, being four slots long, needs seven.
    ASSERT_EQ(PRIMITIVE_GetExtraBlockIndex(&p, 2, 6, 0, &index), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(PRIMITIVE_GetExtraBlockIndex(&p, 2, 5, 0, &index), 0); // block cut short
    p = Prim(primkind::kCall2D);
    ASSERT_EQ(PRIMITIVE_GetExtraBlockIndex(&p, 2, 7, 1, &index), 1);
    EXPECT_EQ(index, 3);
    // The same numbers as the call before, but an ellipse carries no pairs block, so it is the
    // kind that makes the answer 0.
    p = Prim(primkind::kEllipse);
    EXPECT_EQ(PRIMITIVE_GetExtraBlockIndex(&p, 2, 7, 1, &index), 0);
}

// ---------------------------------------------------------------------------------------
// Kind changes

TEST_F(Primitive, PolygonToBoundingOutlineChangesOnlyTheKind) {
    const VPOINT2D pts[3] = {P2(0, 0), P2(10, 0), P2(0, 10)};
    ASSERT_TRUE(slots2D.AddItems(pts, 3));
    PRIMITIVE p = Prim(primkind::kPolygon);
    p.colourClass = 4;
    p.layer = 2;
    // The list's block is remembered so that the test can show it was not replaced: both kinds
    // store their points alike, so only the kind byte needs to change.
    const uint32_t block = slots2D.data;
    ASSERT_EQ(PRIMITIVE_Change2DKind(&p, &slots2D, 41), 1);
    EXPECT_EQ(p.kind, primkind::kFootprint);
    EXPECT_EQ(p.colourClass, 4);
    EXPECT_EQ(slots2D.data, block);
    EXPECT_EQ(slots2D.count, 3);

    // In 3D the face bit does not count: a polygon becomes a face alike.
    const VPOINT3D q[3] = {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)};
    ASSERT_TRUE(slots3D.AddItems(q, 3));
    PRIMITIVE f = Prim(primkind::kPolygon);
    ASSERT_EQ(PRIMITIVE_Change3DKind(&f, &slots3D, 15), 1);
    EXPECT_EQ(f.kind, primkind::kFace);
    EXPECT_EQ(slots3D.count, 3);
}

TEST_F(Primitive, BlockCallToStartEndCallRelaysTheSlots) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kCall2D, nullptr);
    rec.position = P2(100, 200);
    rec.dimension = P2(300, 400);
    rec.angle = 90;
    rec.pair[0] = 2;
    rec.pair[1] = 5;
    rec.hasPairs = 1;
    // The fourth pair is used instead of the first, so that the check at the end shows the block
    // moving as a whole when it shifts by one slot.
    rec.pairs[3] = VREFPAIR{1, 42};
    ASSERT_EQ(rec.ToList(primkind::kCall2D, &slots2D), 1);
    ASSERT_EQ(slots2D.count, 3 + 4);

    PRIMITIVE p = Prim(primkind::kCall2D);
    p.colourClass = 7;
    p.flagsA = 0x08;
    // Kind 49 has a second point between position and dimension, so everything from the dimension
    // on moves up one slot and the list grows from 7 slots to 8. Colour class and flags in the
    // header must come through unchanged.
    ASSERT_EQ(PRIMITIVE_Change2DKind(&p, &slots2D, 49), 1);
    EXPECT_EQ(p.kind, primkind::kCall2DBetween);
    EXPECT_EQ(p.colourClass, 7);
    EXPECT_EQ(p.flagsA, 0x08);
    ASSERT_EQ(slots2D.count, 4 + 4);
    EXPECT_EQ(S2(0)->axis[0].offset, 100); // position kept
    EXPECT_EQ(S2(1)->axis[0].num, 0);      // second point added at 0/1, 0/1
    EXPECT_EQ(S2(1)->axis[0].den, 1);
    EXPECT_EQ(S2(1)->axis[1].offset, 0);
    EXPECT_EQ(S2(2)->axis[1].offset, 400); // dimension
    PRIM2DPARAMS back;
    back.Build(primkind::kCall2DBetween, &slots2D);
    EXPECT_EQ(back.pair[0], 2);
    EXPECT_EQ(back.pair[1], 5);
    EXPECT_EQ(back.angle, 0); // kind 49 has no angle
    EXPECT_EQ(back.pairs[3].value, 42);
}

TEST_F(Primitive, PackedPointsAreNotRelaid) {
    const VPOINT2D pts[3] = {P2(0, 0), P2(10, 0), P2(0, 10)};
    ASSERT_TRUE(slots2D.AddItems(pts, 3));
    PRIMITIVE p = Prim(primkind::kPolygon);
    // The flag says that the slots hold packed ratios, several to a slot, so they cannot be read
    // as ordinary points. The change is refused with 0, and both kind and list must be as they
    // were.
    p.flagsB = kPrimPacked;
    EXPECT_EQ(PRIMITIVE_Change2DKind(&p, &slots2D, 7), 0);
    EXPECT_EQ(p.kind, primkind::kPolygon);
    EXPECT_EQ(slots2D.count, 3);
}

// ---------------------------------------------------------------------------------------
// Pairs block

TEST_F(Primitive, ResolveExtraBlock) {
    VREFPAIR pairs[16] = {};
    // A small negative value names a parameter of the calling block: 65533 as a 16-bit word is -3
    // and stands for parameter 3. An ordinary value such as 500 is a plain length and passes
    // through.
    pairs[0] = VREFPAIR{1, uint16_t(-3)};
    pairs[1] = VREFPAIR{2, uint16_t(-4)};
    pairs[2] = VREFPAIR{3, 500};
    pairs[3] = VREFPAIR{4, uint16_t(-128)};
    PRIMPARAMVALUE table[16] = {};
    table[0] = PRIMPARAMVALUE{3, 100};
    // Rows 0 and 5 both carry parameter 3. The result is 600, not 100, so a search that stops at
    // the first match would give a different answer.
    table[5] = PRIMPARAMVALUE{3, 600}; // the last matching row counts
    VREFPAIR out[16];
    PRIMITIVE_ResolveExtraBlock(out, pairs, table);
    EXPECT_EQ(out[0].ref, 1);
    EXPECT_EQ(out[0].value, 600);
    EXPECT_EQ(out[1].ref, 0); // no row for parameter 4
    EXPECT_EQ(out[2].value, 500);
    EXPECT_EQ(out[3].ref, 4); // -128 is a length, not a parameter
    // Without a table no parameter can be looked up, so such pairs come out with reference 0,
    // while plain lengths keep their reference and value.
    PRIMITIVE_ResolveExtraBlock(out, pairs, nullptr);
    EXPECT_EQ(out[0].ref, 0);
    EXPECT_EQ(out[2].ref, 3);
}

// ---------------------------------------------------------------------------------------
// Point parameters

TEST_F(Primitive, ListMoveAndConvertPointParameters) {
    // Kind 7: position, dimension, value, then the outline points.
    PRIM2DPARAMS rec;
    rec.Build(primkind::kTiles, nullptr);
    rec.position = P2(10, 10);
    rec.dimension = P2(500, 400);
    rec.angle = 30;
    const VPOINT2D pts[2] = {P2(1, 2), P2(3, 4)};
    rec.points = pts;
    rec.pointCount = 2;
    ASSERT_EQ(rec.ToList(primkind::kTiles, &slots2D), 1);
    const PRIMITIVE p = Prim(primkind::kTiles);

    LIST ptrs;
    ptrs.Create(8, int(sizeof(void*)));
    // The fourth argument decides whether the dimension is listed. With 1 the list gets position,
    // dimension and two outline points; with 0 it gets three entries. The value slot is skipped
    // both times, since its numbers are not coordinates.
    ASSERT_EQ(PRIMITIVE_List2DPointParams(&p, S2(), slots2D.count, 1, &ptrs), 1);
    ASSERT_EQ(ptrs.count, 4);
    VPOINT2D* first = nullptr;
    // The entries are the addresses of the slots themselves, not copies of the points, so they
    // hold only as long as the slot list keeps its storage.
    ptrs.GetItem(&first, 1, 0);
    EXPECT_EQ(first, S2(1)); // the dimension
    ptrs.Clear();
    ASSERT_EQ(PRIMITIVE_List2DPointParams(&p, S2(), slots2D.count, 0, &ptrs), 1);
    EXPECT_EQ(ptrs.count, 3);
    ptrs.Destroy();

    const VPOINT2D offset = P2(5, -5);
    PRIMITIVE_Move2DPoints(&p, S2(), slots2D.count, &offset);
    EXPECT_EQ(S2(0)->axis[0].offset, 15);
    EXPECT_EQ(S2(1)->axis[0].offset, 500); // the dimension does not move
    EXPECT_EQ(S2(2)->axis[0].offset, 30);  // nor does the value slot
    EXPECT_EQ(S2(4)->axis[1].offset, -1);

    orvex::MeasureUnitStartup();
    // Going from millimetres to tenths multiplies offsets by ten, so the moved 15 becomes 150. The
    // dimension is a length and is converted although it was not moved. The 30 in the value slot
    // is an angle and must stay.
    PRIMITIVE_Convert2DOffsets(&p, S2(), slots2D.count, 0, 8); // mm into tenths
    EXPECT_EQ(S2(0)->axis[0].offset, 150);
    EXPECT_EQ(S2(1)->axis[0].offset, 5000); // the dimension is converted
    EXPECT_EQ(S2(2)->axis[0].offset, 30);
    EXPECT_EQ(S2(3)->axis[1].offset, -30);
}

TEST_F(Primitive, PointParameters3DStepOverValueExtraAndPairs) {
    // Kind 36: position, dimension, value (angles), extra point, then the pairs block.
    PRIM3DPARAMS rec;
    rec.Build(primkind::kCall3DWithPair, nullptr);
    rec.position = P3(10, 20, 30);
    rec.position.ref[2] = 4;
    rec.dimension = P3(600, 500, 400);
    rec.angles[0] = 45;
    rec.angles[2] = 90;
    rec.extra = P3(7, 8, 9);
    rec.extra.ref[0] = 2; // not a point parameter: its reference is not collected
    rec.hasPairs = 1;
    // Reference 4 is already listed from the Z offset of the position, which gives size 30. The
    // 120 of this pair is therefore ignored when references are collected.
    rec.pairs[0] = VREFPAIR{4, 120}; // already known from the position
    rec.pairs[1] = VREFPAIR{6, 250};
    rec.pairs[2] = VREFPAIR{7, uint16_t(-3)}; // a parameter of the calling block
    ASSERT_EQ(rec.ToList(primkind::kCall3DWithPair, &slots3D), 1);
    ASSERT_EQ(slots3D.count, 6);
    const PRIMITIVE p = Prim(primkind::kCall3DWithPair);

    LIST ptrs;
    ptrs.Create(8, int(sizeof(void*)));
    ASSERT_EQ(PRIMITIVE_List3DPointParams(&p, S3(), slots3D.count, 1, &ptrs), 1);
    ASSERT_EQ(ptrs.count, 2);
    VPOINT3D* got = nullptr;
    ptrs.GetItem(&got, 0, 0);
    EXPECT_EQ(got, S3(0));
    ptrs.GetItem(&got, 1, 0);
    EXPECT_EQ(got, S3(1)); // the dimension
    ptrs.Clear();
    ASSERT_EQ(PRIMITIVE_List3DPointParams(&p, S3(), slots3D.count, 0, &ptrs), 1);
    EXPECT_EQ(ptrs.count, 1);
    ptrs.Destroy();

    LIST refs, sizes, axes;
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    // The three lists run in parallel, sorted by reference. The axes entry is a bit set with 1 for
    // X, 2 for Y and 4 for Z, and it is 0 for a reference found only in the pairs block, like 6
    // here.
    ASSERT_EQ(PRIMITIVE_Collect3DRefs(&p, S3(), slots3D.count, &refs, &sizes, &axes), 1);
    ASSERT_EQ(refs.count, 3);
    const auto* r = static_cast<const int16_t*>(refs.UseItems());
    const auto* sz = static_cast<const int32_t*>(sizes.UseItems());
    const auto* ax = static_cast<const int16_t*>(axes.UseItems());
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(sz[0], 30);
    EXPECT_EQ(ax[0], 4); // the Z axis
    EXPECT_EQ(r[1], 6);
    EXPECT_EQ(sz[1], 250);
    EXPECT_EQ(ax[1], 0);
    EXPECT_EQ(r[2], 7);
    refs.Destroy();
    sizes.Destroy();
    axes.Destroy();

    const VPOINT3D offset = P3(5, -5, 7);
    // Only the position moves, from 10 to 15 in X and from 30 to 37 in Z. The value slot and the
    // extra point have to be stepped over by the kind's layout, as nothing in the slots themselves
    // marks them.
    PRIMITIVE_Move3DPoints(&p, S3(), slots3D.count, &offset);
    EXPECT_EQ(S3(0)->axis[0].offset, 15);
    EXPECT_EQ(S3(0)->axis[2].offset, 37);
    EXPECT_EQ(S3(1)->axis[2].offset, 400); // the dimension does not move
    EXPECT_EQ(S3(2)->axis[0].offset, 45);  // nor do the angles of the value slot
    EXPECT_EQ(S3(2)->axis[2].offset, 90);
    EXPECT_EQ(S3(3)->axis[0].offset, 7); // nor the extra point

    orvex::MeasureUnitStartup();
    PRIMITIVE_Convert3DOffsets(&p, S3(), slots3D.count, 0, 8); // mm into tenths
    EXPECT_EQ(S3(0)->axis[2].offset, 370);
    EXPECT_EQ(S3(1)->axis[1].offset, 5000); // the dimension is converted
    EXPECT_EQ(S3(2)->axis[1].offset, 0);
    EXPECT_EQ(S3(2)->axis[2].offset, 90);
    EXPECT_EQ(S3(3)->axis[2].offset, 9);
    PRIM3DPARAMS back;
    back.Build(primkind::kCall3DWithPair, &slots3D);
    EXPECT_EQ(back.angles[0], 45);
    // Plain lengths in the pairs are converted with the offsets, 120 to 1200 and 250 to 2500. The
    // word for -3 is a parameter number, and scaling it would make it point to something else.
    EXPECT_EQ(back.pairs[0].value, 1200);
    EXPECT_EQ(back.pairs[1].value, 2500);
    EXPECT_EQ(back.pairs[2].value, uint16_t(-3));
}

TEST_F(Primitive, LightPointsAreNotPointParameters) {
    PRIM3DPARAMS rec;
    rec.Build(primkind::kSpotLight, nullptr);
    rec.position = P3(1, 2, 3);
    rec.light[0] = P3(100, 0, 0);
    rec.light[1] = P3(0, 100, 0);
    ASSERT_EQ(rec.ToList(primkind::kSpotLight, &slots3D), 1);
    ASSERT_EQ(slots3D.count, 3);
    const PRIMITIVE p = Prim(primkind::kSpotLight);
    LIST ptrs;
    ptrs.Create(8, int(sizeof(void*)));
    // Even with dimensions asked for, only the position of the three slots is listed. The light
    // slots are therefore also left out of the move below.
    ASSERT_EQ(PRIMITIVE_List3DPointParams(&p, S3(), slots3D.count, 1, &ptrs), 1);
    EXPECT_EQ(ptrs.count, 1);
    ptrs.Destroy();
    const VPOINT3D offset = P3(10, 10, 10);
    PRIMITIVE_Move3DPoints(&p, S3(), slots3D.count, &offset);
    EXPECT_EQ(S3(0)->axis[0].offset, 11);
    EXPECT_EQ(S3(1)->axis[1].offset, 100); // the second light, stored first, stays
    EXPECT_EQ(S3(2)->axis[0].offset, 100);
}

TEST_F(Primitive, ConvertPairsSkipsParameterReferences) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kCall2D, nullptr);
    rec.hasPairs = 1;
    rec.pairs[0] = VREFPAIR{1, 25};
    // As an unsigned word this is 65529, so the conversion has to recognise the negative range
    // before multiplying, or it would treat the parameter number as a huge length.
    rec.pairs[1] = VREFPAIR{2, uint16_t(-7)};
    ASSERT_EQ(rec.ToList(primkind::kCall2D, &slots2D), 1);
    orvex::MeasureUnitStartup();
    const PRIMITIVE p = Prim(primkind::kCall2D);
    PRIMITIVE_Convert2DOffsets(&p, S2(), slots2D.count, 0, 8);
    PRIM2DPARAMS back;
    back.Build(primkind::kCall2D, &slots2D);
    EXPECT_EQ(back.pairs[0].value, 250);
    EXPECT_EQ(back.pairs[1].value, uint16_t(-7));
}

TEST_F(Primitive, ResizeOffsetsTiedToAReference) {
    // Kind 11: position, dimension, value.
    VPOINT2D pos = P2(-50, 10);
    pos.ref[0] = 3; // shifting
    VPOINT2D dim = P2(600, 0);
    dim.ref[0] = -3; // proportional
    PRIM2DPARAMS rec;
    rec.Build(primkind::kEllipse, nullptr);
    rec.position = pos;
    rec.dimension = dim;
    ASSERT_EQ(rec.ToList(primkind::kEllipse, &slots2D), 1);
    const PRIMITIVE p = Prim(primkind::kEllipse);
    // The size grows by 200. A positive reference shifts the offset away from zero, from -50 to
    // -250, and a negative one scales it, 600 * 800 / 600 = 800. The Y offset has no reference and
    // stays at 10. The return value is the old size that was used.
    EXPECT_EQ(PRIMITIVE_Resize2DOffsets(&p, S2(), slots2D.count, 3, 600, 800, 0), 600);
    EXPECT_EQ(S2(0)->axis[0].offset, -250);
    EXPECT_EQ(S2(1)->axis[0].offset, 800);
    EXPECT_EQ(S2(0)->axis[1].offset, 10);

    // The old size is taken from the first point parameter tied to the reference.
    EXPECT_EQ(PRIMITIVE_Resize2DOffsets(&p, S2(), slots2D.count, 3, kVpNoRef, 900, 0), 250);
    EXPECT_EQ(S2(0)->axis[0].offset, -900);
}

TEST_F(Primitive, ResizePairsOnlyWhenAsked) {
    PRIM3DPARAMS rec;
    rec.Build(primkind::kCall3D, nullptr);
    rec.position = P3(0, 0, 100);
    rec.position.ref[2] = 2;
    rec.hasPairs = 1;
    rec.pairs[0] = VREFPAIR{2, 300};
    ASSERT_EQ(rec.ToList(primkind::kCall3D, &slots3D), 1);
    const PRIMITIVE p = Prim(primkind::kCall3D);
    EXPECT_EQ(PRIMITIVE_Resize3DOffsets(&p, S3(), slots3D.count, 2, 500, 700, 0), 500);
    EXPECT_EQ(S3(0)->axis[2].offset, 300);
    PRIM3DPARAMS back;
    back.Build(primkind::kCall3D, &slots3D);
    EXPECT_EQ(back.pairs[0].value, 300);
    // Only the last argument differs from the first call. The offset shifts by 200 each time, to
    // 300 and then 500, while the pair goes from 300 to 500 in this call alone. It shifts too;
    // scaling would have given 420.
    PRIMITIVE_Resize3DOffsets(&p, S3(), slots3D.count, 2, 500, 700, 1);
    back.Build(primkind::kCall3D, &slots3D);
    EXPECT_EQ(back.pairs[0].value, 500);
    EXPECT_EQ(S3(0)->axis[2].offset, 500);
}

TEST_F(Primitive, CollectReferencesSortedWithTheirAxes) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kCall2D, nullptr);
    rec.position = P2(40, -60);
    rec.position.ref[0] = 5;
    // The sign only tells how an offset follows a resize, so 5 and -5 are one reference. They
    // merge into a single row with axes 1 + 2 = 3, and the size stays the 40 that was met first.
    rec.position.ref[1] = -5;
    rec.dimension = P2(70, 0);
    rec.dimension.ref[0] = 2;
    rec.hasPairs = 1;
    rec.pairs[0] = VREFPAIR{9, 1234};
    rec.pairs[1] = VREFPAIR{2, 99}; // already listed
    ASSERT_EQ(rec.ToList(primkind::kCall2D, &slots2D), 1);
    const PRIMITIVE p = Prim(primkind::kCall2D);
    LIST refs, sizes, axes;
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    ASSERT_EQ(PRIMITIVE_Collect2DRefs(&p, S2(), slots2D.count, &refs, &sizes, &axes), 1);
    ASSERT_EQ(refs.count, 3);
    const auto* r = static_cast<const int16_t*>(refs.UseItems());
    const auto* s = static_cast<const int32_t*>(sizes.UseItems());
    const auto* a = static_cast<const int16_t*>(axes.UseItems());
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(s[0], 70);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(r[1], 5);
    EXPECT_EQ(s[1], 40);
    EXPECT_EQ(a[1], 3); // X and Y
    EXPECT_EQ(r[2], 9);
    EXPECT_EQ(s[2], 1234);
    EXPECT_EQ(a[2], 0);

    platform::HeapInjectFailures(0, 1000);
    // Destroying the lists gives up the storage they had grown, so the second collection has to
    // allocate and meets the injected failure. It must then report 0.
    refs.Destroy();
    sizes.Destroy();
    axes.Destroy();
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    EXPECT_EQ(PRIMITIVE_Collect2DRefs(&p, S2(), slots2D.count, &refs, &sizes, &axes), 0);
    // Injection is switched off before the clean-up, so that the failures do not reach the code
    // that runs after this test.
    platform::HeapClearFailures();
    refs.Destroy();
    sizes.Destroy();
    axes.Destroy();
}

// ---------------------------------------------------------------------------------------
// Packing

TEST_F(Primitive, PackRatioOnlyPoints) {
    VPOINT2D pts[5];
    pts[0].Set(1, 3, 0, 0, 1, 0);
    pts[1].Set(1, 1, 0, 1, 2, 0);
    pts[2].Set(0, 1, 0, 1, 1, 0);
    pts[3].Set(3, 4, 0, 1, 4, 0);
    pts[4].Set(1, 2, 0, 1, 2, 0);
    PRIMITIVE src = Prim(primkind::kPolygon);
    src.colourClass = 6;
    // A third does not divide 16384: not a plain ratio, though it packs when asked.
    EXPECT_EQ(PRIMITIVE_Can2DBePacked(&src, pts, 5), 0);
    // A packed coordinate counts in steps of 1/16384 of the size, so 1/2, 1/4 and 3/4 are exact.
    // The first point is skipped because its third would have to be rounded.
    EXPECT_EQ(PRIMITIVE_Can2DBePacked(&src, pts + 1, 4), 1);
    PRIMITIVE other = Prim(primkind::kTextBox);
    EXPECT_EQ(PRIMITIVE_Can2DBePacked(&other, pts, 5), 0);
    VPOINT2D withOffset = pts[0];
    withOffset.axis[0].offset = 1;
    EXPECT_EQ(PRIMITIVE_Can2DBePacked(&src, &withOffset, 1), 0);

    PRIMITIVE dst;
    // Packing does not repeat the exactness check: it rounds 1/3 to 5461. Each 16-byte slot takes
    // four packed points, so five points need two slots, and the three places left over repeat the
    // last point.
    ASSERT_EQ(PRIMITIVE_Pack2DPoints(&src, pts, 5, &dst, &slots2D), 1);
    EXPECT_EQ(dst.colourClass, 6);
    int16_t flags;
    // The two flag bytes at offset 4 are read as one 16-bit word. Its top bit marks packed points,
    // and the test expects no other flag to be set.
    std::memcpy(&flags, reinterpret_cast<const uint8_t*>(&dst) + 4, 2);
    EXPECT_EQ(uint16_t(flags), 0x8000);
    EXPECT_EQ(PRIMITIVE_Can2DBePacked(&dst, pts + 1, 4), 0); // packed already
    ASSERT_EQ(slots2D.count, 2);
    const auto* pk = static_cast<const PACKPOINT2D*>(slots2D.UseItems());
    EXPECT_EQ(pk[0].x, 5461); // one third of the width
    EXPECT_EQ(pk[1].x, 16384);
    EXPECT_EQ(pk[1].y, 8192);
    EXPECT_EQ(pk[3].x, 12288);
    for (int i = 4; i < 8; ++i) { // the last item padded with the last point
        EXPECT_EQ(pk[i].x, 8192) << i;
        EXPECT_EQ(pk[i].y, 8192) << i;
    }
}

TEST_F(Primitive, Pack3DPoints) {
    VPOINT3D pts[2];
    pts[0].Set(1, 3, 0, 2, 2, 0, 0, 1, 0);
    pts[1].Set(2, 1, 0, 1, 4, 0, 1, 8, 0); // twice the size still counts as a ratio
    PRIMITIVE src = Prim(primkind::kFace);
    // The ratio 2/1 is accepted although it cannot be stored exactly: twice 16384 is 32768, one
    // more than an int16 holds, so packing keeps 32767.
    EXPECT_EQ(PRIMITIVE_Can3DBePacked(&src, pts + 1, 1), 1);
    PRIMITIVE call = Prim(primkind::kCall3D);
    EXPECT_EQ(PRIMITIVE_Can3DBePacked(&call, pts + 1, 1), 0);
    PRIMITIVE dst;
    ASSERT_EQ(PRIMITIVE_Pack3DPoints(&src, pts, 2, &dst, &slots3D), 1);
    // A packed 3D point is four int16 values, the last one spare, so four points share a 32-byte
    // slot. Two points therefore fill one slot, whose last two places repeat the second point.
    ASSERT_EQ(slots3D.count, 1);
    const auto* pk = static_cast<const PACKPOINT3D*>(slots3D.UseItems());
    EXPECT_EQ(pk[0].x, 5461);
    EXPECT_EQ(pk[0].y, 16384);
    EXPECT_EQ(pk[1].x, 32767); // 32768 held to the 16-bit range
    EXPECT_EQ(pk[1].y, 4096);
    EXPECT_EQ(pk[1].z, 2048);
    EXPECT_EQ(pk[1].spare, 0);
    EXPECT_EQ(pk[3].z, 2048);
    EXPECT_TRUE(dst.IsPacked());
}

TEST_F(Primitive, ListingSkipsPackedRatios) {
    const VPOINT2D pts[2] = {P2(1, 2), P2(3, 4)};
    ASSERT_TRUE(slots2D.AddItems(pts, 2));
    PRIMITIVE p = Prim(primkind::kPolygon);
    // The slots hold ordinary points, but the flag makes the operations treat them as packed.
    // Listing still returns 1 with nothing listed, and the move leaves the first offset at 1.
    p.flagsB = kPrimPacked;
    LIST ptrs;
    ptrs.Create(8, int(sizeof(void*)));
    ASSERT_EQ(PRIMITIVE_List2DPointParams(&p, S2(), 2, 1, &ptrs), 1);
    EXPECT_EQ(ptrs.count, 0);
    ptrs.Destroy();
    const VPOINT2D offset = P2(5, 5);
    PRIMITIVE_Move2DPoints(&p, S2(), 2, &offset);
    EXPECT_EQ(S2(0)->axis[0].offset, 1);
}

TEST_F(Primitive, WrongListsAreRefused) {
    PRIM2DPARAMS rec;
    rec.Build(primkind::kPolygon, &slots3D); // 32-byte slots are not 2D parameters
    EXPECT_EQ(+rec.pointCount, 0);
    // ToList checks the item size of the target list and returns 0 when it does not suit the
    // record: 32-byte slots for a 2D record here, 16-byte slots for a 3D one below.
    EXPECT_EQ(rec.ToList(primkind::kPolygon, &slots3D), 0);
    PRIM3DPARAMS r3;
    r3.Build(primkind::kFace, nullptr);
    EXPECT_EQ(r3.ToList(primkind::kFace, &slots2D), 0);
    PRIMITIVE p = Prim(primkind::kPolygon);
    EXPECT_EQ(PRIMITIVE_Change2DKind(&p, &slots3D, 7), 0);
    LIST small;
    // Items of four bytes do not match the pointers that the listing stores. The slot count passed
    // is 0, so the refusal comes from the item size and not from anything found in the slots.
    small.Create(4, 4);
    EXPECT_EQ(PRIMITIVE_List2DPointParams(&p, S2(), 0, 1, &small), 0);
    small.Destroy();
}

} // namespace
