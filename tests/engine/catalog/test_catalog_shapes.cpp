// 3D shapes: extrusion, face strips, the orientation fill, coplanar merging, primitive removal
// with the decor entries that point at it, kind changes, the "3DV1_" text form, call indexes
// and the walkers over 3D calls (which end on a cycle).
#include "test_catalog_support.h"

#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_shapes.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace cattest;
using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Builds a point from three numerators over one shared denominator: R(1, 2, 0, 2) is (1/2, 1, 0).
// The values are cut to 16 bits, so they have to stay within that range.
VPOINT3D R(int x, int y, int z, int den = 1) {
    VPOINT3D v;
    v.Init();
    v.Set(int16_t(x), int16_t(den), 0, int16_t(y), int16_t(den), 0, int16_t(z), int16_t(den), 0);
    return v;
}

// Gives each test a fresh catalogue and helpers that append to it. Tests name a primitive by
// drawing and position; Rank turns that pair into the catalogue-wide rank that the primitive lists
// and the text and call functions take.
class CatalogShapes : public ::testing::Test {
  protected:
    void SetUp() override { cat_ = NewCatalogue(); }
    CATALOG* c() { return cat_.get(); }

    // Returns the index of the last drawing, so it relies on Add3DDrawing appending. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    int Drawing() {
        EXPECT_EQ(c()->Add3DDrawing("S"), 1);
        return c()->UseList(kCatListDrawings3D)->count - 1;
    }
    int Count(int d) { return CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), d); }
    int Rank(int d, int i) { return CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), d, i); }
    // Appends one primitive with its own outline; holes and decors come through here too, by way
    // of kind. The list is only a carrier for the points and is destroyed once D2311 has stored
    // them.
    void Face(int d, std::vector<VPOINT3D> pts, int kind = primkind::kFace, int texture = -1) {
        PRIMITIVE p;
        p.Init(uint8_t(kind));
        p.texture = int16_t(texture);
        LIST l;
        l.Create(8, k3DSlotSize);
        l.AddItems(pts.data(), int(pts.size()));
        ASSERT_EQ(D2311(c(), &p, &l, d, -1), 1);
        l.Destroy();
    }
    // Appends a call and then sets its flags on the last primitive of the drawing. The 16 bits are
    // split over two bytes: 0x0800 puts 0 in flagsA and 8 in flagsB. The called index is passed on
    // unchecked, which lets tests call drawing 40 or -1.
    void Call(int d, int called, int flags = 0) {
        ASSERT_EQ(c()->Build3DPrimitive(d, primkind::kCall3D, called, 0, -1, nullptr, nullptr,
                                        nullptr, 0),
                  1);
        PRIMITIVE* p = c()->Use3DPrimitiveDataAt(d, Count(d) - 1, nullptr, nullptr);
        p->flagsA = uint8_t(flags);
        p->flagsB = uint8_t(flags >> 8);
    }
    void Decor17(int d) { Face(d, {R(0, 0, 0), R(1, 0, 0), R(0, 1, 0)}, primkind::kDecor); }
    // The stored packed points of a face (padding left out).
    std::vector<std::array<int, 3>> Packed(int d, int i) {
        // n counts cluster items of four packed points, so there are 4 * n slots. PTM15 tells how
        // many of them hold real points: a triangle fills three of its four.
        int32_t n = 0;
        const auto* pk = static_cast<const PACKPOINT3D*>(
            c()->UseVList(kCatListPrimitiveData3D)->UseCluster(Rank(d, i), &n));
        std::vector<std::array<int, 3>> out;
        for (int k = 0; pk && k < PTM15(pk, 4 * n); ++k)
            out.push_back({pk[k].x, pk[k].y, pk[k].z});
        return out;
    }
    // Reads the points back in unpacked form through D2313, as fractions per axis, and copies them
    // before the list is destroyed. Packed gives the stored form instead.
    std::vector<VPOINT3D> Points(int d, int i) {
        LIST l;
        l.Create(8, k3DSlotSize);
        PRIMITIVE p;
        EXPECT_EQ(D2313(c(), &p, &l, d, i), 1);
        const auto* v = static_cast<const VPOINT3D*>(l.UseItems());
        std::vector<VPOINT3D> out(v, v + l.count);
        l.Destroy();
        return out;
    }
    // Adds a block that shows the given drawing and returns its index. The first call also creates
    // a category for the block to stand in; later calls find it and skip that step. The drawing
    // index is the 16-bit value at byte 38 of the block record.
    int Block(int drawing3D) {
        if (c()->UseList(kCatListCategories)->count == 0) {
            uint8_t cat[35] = "A";
            EXPECT_EQ(c()->InsertItemInCluster(5, cat, 0, 0), 1);
        }
        EXPECT_EQ(c()->InsertDefaultItem(9, 0, -1), 1);
        const int b = c()->UseList(kCatListBlocks)->count - 1;
        ItemPut<int16_t>(static_cast<uint8_t*>(c()->UseList(kCatListBlocks)->UseItem(b)), 38,
                         int16_t(drawing3D));
        return b;
    }
    // Adds one eight-byte entry per position. The position at byte 0 is what the catalogue
    // renumbers; the 100 + position at byte 4 stays as written, so an entry can still be
    // recognised after it has moved.
    void Decor(int block, std::vector<int> positions) {
        for (int pos : positions) {
            uint8_t e[8] = {};
            ItemPut<int16_t>(e, 0, int16_t(pos));
            ItemPut<int16_t>(e, 2, -1);
            ItemPut<int16_t>(e, 4, int16_t(100 + pos)); // tells the entries apart
            ASSERT_EQ(c()->InsertItemInCluster(13, e, block, -1), 1);
        }
    }
    // Each entry as position * 1000 + its original position.
    std::vector<int> Entries(int block) {
        int32_t n = 0;
        const auto* items =
            static_cast<const uint8_t*>(c()->UseVList(kCatListBlockDecors)->UseCluster(block, &n));
        // An entry that was at 2 and is now at 1 comes out as 1002, and one still at 0 as 0. A
        // block with no entries gives an empty vector, because the loop also stops on a null
        // cluster.
        std::vector<int> out;
        for (int i = 0; items && i < n; ++i)
            out.push_back(ItemGet<int16_t>(items + 8 * i, 0) * 1000 +
                          ItemGet<int16_t>(items + 8 * i, 4) - 100);
        return out;
    }

    CatalogPtr cat_;
};

TEST_F(CatalogShapes, ExtrudingAClosedSquareAddsFourSidesAndACap) {
    const int d = Drawing();
    // The last point repeats the first, so five points describe four edges, and no side is made
    // for a closing edge of zero length.
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0), R(0, 1, 0), R(0, 0, 0)});
    const VPOINT3D up = R(0, 0, 1);
    ASSERT_EQ(c()->ExtrudeFace(d, 0, &up), 1);
    ASSERT_EQ(Count(d), 6);
    // The sides follow the face at positions 1 to 4 and the cap comes last at 5, so the count is 1
    // + 4 + 1 = 6.
    for (int i = 1; i <= 4; ++i) {
        const std::vector<VPOINT3D> side = Points(d, i);
        EXPECT_EQ(c()->Use3DPrimitiveDataAt(d, i, nullptr, nullptr)->kind, primkind::kFace);
        ASSERT_EQ(side.size(), 4u) << i;
        EXPECT_EQ(side[1].axis[2].num, 1) << "previous + offset";
        EXPECT_EQ(side[3].axis[2].num, 0);
    }
    // The cap is the outline moved by the offset and walked backwards: (0,0), (0,1), (1,1), (1,0),
    // (0,0), all at z = 1. Its winding is therefore opposite to that of the face.
    const std::vector<VPOINT3D> cap = Points(d, 5);
    ASSERT_EQ(cap.size(), 5u);
    EXPECT_EQ(cap[1].axis[0].num, 0) << "reversed: (0,1) comes second";
    EXPECT_EQ(cap[1].axis[1].num, 1);
    EXPECT_EQ(cap[1].axis[2].num, 1);
    EXPECT_EQ(Points(d, 0).size(), 5u) << "the face itself is unchanged";
    // An open face has one edge more; a face followed by a hole extrudes both.
    const int e = Drawing();
    Face(e, {R(0, 0, 0), R(4, 0, 0), R(4, 4, 0), R(0, 4, 0)});
    Face(e, {R(1, 1, 0), R(1, 2, 0), R(2, 2, 0)}, primkind::kHole);
    // A further face after the hole starts a group of its own and must not be extruded with the
    // first.
    Face(e, {R(0, 0, 5), R(1, 0, 5), R(1, 1, 5)});
    ASSERT_EQ(c()->ExtrudeFace(e, 0, &up), 1);
    // Three primitives were there; the open square adds four sides including the closing edge, the
    // hole adds three, and each of the two gets a cap: 12.
    EXPECT_EQ(Count(e), 3 + 4 + 3 + 2);
    EXPECT_EQ(c()->ExtrudeFace(e, 99, &up), 0);
}

TEST_F(CatalogShapes, FaceStripsJoinAnOutlineToAnotherPointList) {
    const int d = Drawing();
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)});
    LIST other;
    other.Create(4, k3DSlotSize);
    const VPOINT3D b[3] = {R(0, 0, 1), R(1, 0, 1), R(1, 1, 1)};
    // Just two of the three points go in at first, so the first call sees lists of unequal length.
    // The refusal must add nothing, or the count of 3 below would not hold.
    other.AddItems(b, 2);
    EXPECT_EQ(c()->AddFaceStrip(d, 0, &other), 0) << "counts differ";
    other.AddItem(&b[2]);
    ASSERT_EQ(c()->AddFaceStrip(d, 0, &other), 1);
    // Three points give two strips, one for each pair of neighbours. The outline is not closed
    // back to its first point.
    EXPECT_EQ(Count(d), 3);
    // The first strip is (A[1], B[1], B[0], A[0]). Comparing the whole record shows that the point
    // of the other list arrives unchanged, not just equal in value.
    const std::vector<VPOINT3D> f = Points(d, 1);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(std::memcmp(&f[1], &b[1], sizeof(VPOINT3D)), 0) << "(A[i], B[i], B[i-1], A[i-1])";
    other.Destroy();
}

TEST_F(CatalogShapes, OrientationFillReversesOnlyTheFaceThatDisagrees) {
    // The windings agree when two faces run their shared edge in opposite directions: the bottom
    // goes from (1,0,0) to (0,0,0) and the front from (0,0,0) to (1,0,0). Changing the point order
    // of one face here breaks the premise of the test.
    const std::vector<std::vector<VPOINT3D>> box = {
        {R(0, 0, 0), R(0, 1, 0), R(1, 1, 0), R(1, 0, 0)}, // bottom
        {R(0, 0, 1), R(1, 0, 1), R(1, 1, 1), R(0, 1, 1)}, // top
        {R(0, 0, 0), R(1, 0, 0), R(1, 0, 1), R(0, 0, 1)}, // front
        {R(0, 1, 0), R(0, 1, 1), R(1, 1, 1), R(1, 1, 0)}, // back
        {R(0, 0, 0), R(0, 0, 1), R(0, 1, 1), R(0, 1, 0)}, // left
        {R(1, 0, 0), R(1, 1, 0), R(1, 1, 1), R(1, 0, 1)}, // right
    };
    // The round with -1 flips nothing and shows that a box whose faces already agree is left as it
    // was.
    for (int flipped = -1; flipped < 6; ++flipped) {
        const int d = Drawing();
        for (int f = 0; f < 6; ++f) {
            std::vector<VPOINT3D> pts = box[size_t(f)];
            if (f == flipped) std::reverse(pts.begin(), pts.end());
            Face(d, pts);
        }
        // Taken after the flip, from the stored points, so for the flipped face this holds the
        // wrong winding that the call has to undo.
        std::vector<std::vector<std::array<int, 3>>> before;
        for (int f = 0; f < 6; ++f)
            before.push_back(Packed(d, f));
        // The start face sets the direction the others follow. Starting on the flipped face would
        // turn the other five instead, so that round starts at face 1.
        const int start = flipped == 0 ? 1 : 0;
        ASSERT_EQ(c()->ReverseLikeFace(d, start, 0, 1), 1);
        for (int f = 0; f < 6; ++f) {
            std::vector<std::array<int, 3>> now = Packed(d, f);
            EXPECT_EQ(c()->Use3DPrimitiveDataAt(d, f, nullptr, nullptr)->kind, primkind::kFace)
                << "marks are taken back";
            if (f != flipped) {
                EXPECT_EQ(now, before[size_t(f)]) << "face " << f << ", flipped " << flipped;
                continue;
            }
            // Reversing the result has to give exactly the earlier list, so the starting point is
            // checked along with the direction.
            std::reverse(now.begin(), now.end());
            EXPECT_EQ(now, before[size_t(f)]) << "the flipped face " << f << " is reversed";
        }
    }
}

TEST_F(CatalogShapes, ReductionMergesCoplanarNeighboursOnly) {
    const int d = Drawing();
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)});
    // Shares the diagonal from (0,0,0) to (1,1,0) with the first triangle, in the same plane and
    // texture. The merged outline is the square with four points.
    Face(d, {R(0, 0, 0), R(1, 1, 0), R(0, 1, 0)});
    Face(d, {R(0, 0, 1), R(1, 0, 1), R(1, 1, 1)});        // parallel, boxes apart
    // Has the same points as the second triangle, so the texture alone keeps it out of the merge.
    Face(d, {R(0, 0, 0), R(1, 1, 0), R(0, 1, 0)}, primkind::kFace, 4); // another texture
    ASSERT_EQ(c()->Reduce3D(d, -1, 1, 0), 1);
    // The merged face keeps position 0 and the other two move up to 1 and 2, which is where their
    // point counts are read below.
    ASSERT_EQ(Count(d), 3) << "the second triangle went into the first";
    EXPECT_EQ(Packed(d, 0).size(), 4u);
    EXPECT_TRUE(c()->Use3DPrimitiveDataAt(d, 0, nullptr, nullptr)->IsPacked());
    EXPECT_EQ(Packed(d, 1).size(), 3u);
    EXPECT_EQ(Packed(d, 2).size(), 3u);
    EXPECT_EQ(c()->Reduce3D(-1, -1, 1, 0), 0);
    EXPECT_EQ(c()->Reduce3D(9, -1, 1, 0), 0);
    // Both passes: two squares side by side become one rectangle, cleaned of its middle points.
    const int e = Drawing();
    // The squares meet at x = 1/2. Their joined outline has six points, two of them in the middle
    // of the long edges; the cleaning drops (1/2,0) and (1/2,1) and leaves four.
    Face(e, {R(0, 0, 0), R(1, 0, 0, 2), R(1, 2, 0, 2), R(0, 1, 0)});
    Face(e, {R(1, 0, 0, 2), R(1, 0, 0), R(1, 1, 0), R(1, 2, 0, 2)});
    ASSERT_EQ(c()->Reduce3D(e, -1, 0, 0), 1);
    ASSERT_EQ(Count(e), 1);
    EXPECT_EQ(Packed(e, 0).size(), 4u) << "collinear points removed";
}

TEST_F(CatalogShapes, RemovingTheOnlyDecorPrimitiveRenumbersEveryBlockThatShowsIt) {
    // Decor positions count through calls. The leaf has one; a has 0 from its first call, 1 of its
    // own and 2 from its second call; top has 0 of its own, 1 to 3 from a, and 4 of its own.
    const int leaf = Drawing(), a = Drawing(), top = Drawing();
    Decor17(leaf);
    Call(a, leaf); // a: 0
    Decor17(a);    // a: 1
    Call(a, leaf); // a: 2
    Decor17(top);  // top: 0
    Call(top, a);  // top: 1..3
    Decor17(top);  // top: 4
    const int direct = Block(a), through = Block(top), other = Block(leaf);
    Decor(direct, {0, 1, 2});
    Decor(through, {0, 1, 2, 3, 4});
    Decor(other, {0});
    // A block choice showing drawing a keeps its entries in list 23.
    ASSERT_EQ(c()->InsertDefaultItem(21, 0, -1), 1);
    // The block choice just added is the last one. Its drawing index is the 16-bit value at byte
    // 80, unlike byte 38 in a block.
    const int choice = c()->UseList(kCatListBlockChoices)->count - 1;
    ItemPut<int16_t>(static_cast<uint8_t*>(c()->UseList(kCatListBlockChoices)->UseItem(choice)), 80,
                     int16_t(a));
    for (int pos : {1, 2}) {
        uint8_t e[8] = {};
        ItemPut<int16_t>(e, 0, int16_t(pos));
        ASSERT_EQ(c()->InsertItemInCluster(23, e, choice, -1), 1);
    }
    ASSERT_EQ(c()->Get3DDecorPosNb(top), 5);
    ASSERT_EQ(c()->RemovePrimitiveOf3D(a, 1), 1);
    EXPECT_EQ(Count(a), 2);
    // Position 1 of drawing a is gone, so its entry is removed and the entry at 2 moves to 1, read
    // as 1002.
    EXPECT_EQ(Entries(direct), (std::vector<int>{0, 1002}));
    // Position 1 of a is position 2 of top, because top has a decor before the call. That entry
    // goes, 3 becomes 2 and 4 becomes 3, while 0 and 1 stay.
    EXPECT_EQ(Entries(through), (std::vector<int>{0, 1001, 2003, 3004}));
    EXPECT_EQ(Entries(other), (std::vector<int>{0}));
    int32_t kept = 0;
    const auto* ce = static_cast<const uint8_t*>(
        c()->UseVList(kCatListBlockChoiceDecors)->UseCluster(choice, &kept));
    ASSERT_EQ(kept, 1);
    EXPECT_EQ(ItemGet<int16_t>(ce, 0), 1) << "position 2 of the choice's drawing is now 1";
    EXPECT_EQ(c()->Get3DDecorPosNb(top), 4);
    // A call brings the called drawing's positions along.
    ASSERT_EQ(c()->RemovePrimitiveOf3D(top, 1), 1);
    // By now a holds two positions, so removing the call drops positions 1 and 2 of top. The entry
    // that began at 4 had reached 3 and moves to 1, read as 1004.
    EXPECT_EQ(Entries(through), (std::vector<int>{0, 1004}));
    EXPECT_EQ(c()->RemovePrimitiveOf3D(top, 7), 0);
    EXPECT_EQ(CATALOG_RemovePrimitivesOf3D(c(), top), 1);
    EXPECT_EQ(Count(top), 0);
    EXPECT_TRUE(Entries(through).empty());
}

TEST_F(CatalogShapes, CallWalkersEndOnACycle) {
    // The two drawings call each other, so a walker that followed calls without limit would not
    // return. The one decor, which stands in b, has to be counted once.
    const int a = Drawing(), b = Drawing();
    Call(a, b);
    Call(b, a);
    Decor17(b);
    EXPECT_EQ(c()->Get3DDecorPosNb(a), 1);
    EXPECT_EQ(c()->Has3DFlaggedPrimitive(a), 0);
    // The item sizes are 2, 4 and 2 bytes, the order in which Collect3DRefs takes the lists. Both
    // a cycle and drawing -1 end with the result 1.
    LIST refs, sizes, axes;
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    EXPECT_EQ(c()->Collect3DRefs(a, &refs, &sizes, &axes), 1);
    EXPECT_EQ(c()->Collect3DRefs(-1, &refs, &sizes, &axes), 1);
    // The flag sits in b on a call that leads nowhere, so starting from a it can be found only by
    // following the first call.
    Call(b, -1, 0x0800);
    EXPECT_EQ(c()->Has3DFlaggedPrimitive(a), 1) << "found through the call";
    EXPECT_EQ(c()->Has3DFlaggedPrimitive(9), 0);
    refs.Destroy();
    sizes.Destroy();
    axes.Destroy();
    // A call of a drawing that is not there.
    Call(a, 40);
    // With 0 the check merely reports the bad call. With 1 it also repairs it by setting the index
    // to 0xFFFF, the 16-bit form of -1, which the next check accepts as "calls nothing".
    EXPECT_EQ(c()->Check3DCalls(a, 0), 0);
    EXPECT_EQ(c()->Check3DCalls(a, 1), 1);
    EXPECT_EQ(c()->Get3DCallIndex(Rank(a, 1)), 0xFFFF);
    EXPECT_EQ(c()->Check3DCalls(a, 0), 1);
}

TEST_F(CatalogShapes, KindsGroupHeadsAndShortFields) {
    // A kind that has no rank gives -1, so the result has to be tested before it is used as an
    // index.
    EXPECT_EQ(CATALOG_3DKindToRank(primkind::kCall3DWithPair), -1);
    EXPECT_EQ(CATALOG_3DKindFromRank(CATALOG_3DKindToRank(primkind::kFace)), primkind::kFace);
    const int d = Drawing();
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0), R(0, 0, 0)}); // 0: face
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)}, primkind::kHole); // 1: hole
    Call(d, 0);                                                // 2: call
    struct Case {
        int at, head;
    };
    // The hole and the call after the face both lead back to the face at 0. A position outside the
    // drawing, on either side, gives -1.
    for (Case k : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, -1}, Case{-1, -1}})
        EXPECT_EQ(c()->Find3DGroupHead(d, k.at), k.head) << k.at;
    // Whether a field exists depends on the kind: field 87 is there for a call but null for a
    // face. A caller has to test the pointer before writing through it.
    EXPECT_NE(c()->Use3DPrimitiveShortField(87, d, 2), nullptr);
    EXPECT_EQ(c()->Use3DPrimitiveShortField(87, d, 0), nullptr);
    EXPECT_EQ(c()->Use3DPrimitiveShortField(97, d, 2), nullptr) << "no pair on a call";
    EXPECT_EQ(c()->Set3DCallIndex(Rank(d, 2), 0), 1);
    EXPECT_EQ(c()->Set3DCallIndex(Rank(d, 0), 0), 0);
    int16_t x = 0, y = 0;
    // The call fails and still overwrites the output: x starts at 0 and comes back as -1.
    EXPECT_EQ(c()->Get3DPairValues(Rank(d, 2), &x, &y), 0);
    EXPECT_EQ(x, -1);
    // A type-17 made from the hole takes three points of the face before.
    ASSERT_EQ(c()->Set3DPrimitiveType(17, d, 1), 1);
    EXPECT_EQ(c()->Use3DPrimitiveDataAt(d, 1, nullptr, nullptr)->kind, primkind::kDecor);
    const std::vector<VPOINT3D> three = Points(d, 1);
    // The face is closed, so "last" means the last point before the repeated first one. The three
    // points are (0,0,0), (1,1,0) and (1,0,0).
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].axis[0].num, 1) << "first, last, second";
    EXPECT_EQ(three[1].axis[1].num, 1);
    EXPECT_EQ(three[2].axis[1].num, 0);
    EXPECT_EQ(c()->Set3DPrimitiveType(17, d, 1), 1) << "the same kind: nothing";
    // A kind that does not exist and a position past the end are refused with 0, while asking for
    // the present kind counts as success.
    EXPECT_EQ(c()->Set3DPrimitiveType(60, d, 1), 0);
    EXPECT_EQ(c()->Set3DPrimitiveType(17, d, 9), 0);
}

TEST_F(CatalogShapes, TextFormKeepsTextureCallAndRefusesOtherPrefixes) {
    const int d = Drawing(), e = Drawing();
    ASSERT_EQ(c()->Build3DPrimitive(d, primkind::kCall3D, e, 3, 5, nullptr, nullptr, nullptr, 0),
              1);
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)});
    LIST text;
    text.Create(64, 1);
    ASSERT_EQ(c()->Get3DPrimitiveText(Rank(d, 1), &text), 1);
    const std::string face = static_cast<const char*>(text.UseItems());
    EXPECT_EQ(face.substr(0, 5), "3DV1_");
    // After the five-character prefix each byte takes two hex digits: 10 bytes of header and 32 of
    // points. Three points still take 32 bytes because they are stored in a block of four.
    EXPECT_EQ(face.size(), 5u + 2 * (10 + 32));
    ASSERT_EQ(c()->Get3DPrimitiveText(Rank(d, 0), &text), 1);
    const std::string call = static_cast<const char*>(text.UseItems());
    // The call's own text: texture and called drawing are its own again.
    ASSERT_EQ(c()->Set3DPrimitiveText(Rank(d, 0), call.c_str()), 1);
    EXPECT_EQ(c()->Get3DCallIndex(Rank(d, 0)), e);
    EXPECT_EQ(c()->Use3DPrimitiveDataAt(d, 0, nullptr, nullptr)->texture, 5);
    // A foreign prefix, a text cut to 20 characters and one shorter than the prefix are each
    // refused. The call index read afterwards shows that the refusals left the primitive as it
    // was.
    for (const std::string& bad : {"2DV1_" + call.substr(5), call.substr(0, 20), std::string("x")})
        EXPECT_EQ(c()->Set3DPrimitiveText(Rank(d, 0), bad.c_str()), 0) << bad;
    EXPECT_EQ(c()->Get3DCallIndex(Rank(d, 0)), e);
    ASSERT_EQ(c()->Set3DPrimitiveText(Rank(d, 1), face.c_str()), 1);
    EXPECT_EQ(Packed(d, 1).size(), 3u) << "packed points stay packed";
    text.Destroy();
}

TEST_F(CatalogShapes, PointsMovedShiftedAndPlaced) {
    const int d = Drawing();
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)});
    // Direction 0 makes the order (1,1,0), (0,0,0), (1,0,0), and direction 1 turns it back. The
    // outline keeps its shape and winding; only the starting point changes.
    ASSERT_EQ(c()->Shift3DPrimitivePoints(d, 0, 0), 1);
    EXPECT_EQ(Points(d, 0)[0].axis[1].num, 1) << "the last point comes first";
    ASSERT_EQ(c()->Shift3DPrimitivePoints(d, 0, 1), 1);
    EXPECT_EQ(Points(d, 0)[0].axis[0].num, 0);
    VPOINT3D off;
    off.Init();
    // Sets a plain offset of 7 on axis 2 with no fraction, so the shift stays 7 whatever size the
    // drawing is placed at.
    off.SetOffset(2, 7);
    ASSERT_EQ(c()->Move3DPrimitives(d, 0, 0, &off), 1);
    LIST placed;
    placed.Create(8, int(sizeof(POINT3D)));
    // Places the drawing at (10, 0, 0) with the size 100 by 200 by 300. The point (1,0,0) gets x =
    // 10 + 1 * 100 = 110 and z = 0 * 300 + 7 = 7.
    ASSERT_EQ(c()->Get3DPlacedPoints(&placed, d, -1, 10, 0, 0, 100, 200, 300, 0, 0, 0), 1);
    ASSERT_EQ(placed.count, 3);
    const auto* p = static_cast<const POINT3D*>(placed.UseItems());
    EXPECT_EQ(int(p[1].x), 110);
    EXPECT_EQ(int(p[1].z), 7);
    // The drawing has one primitive, at 0, so a request that reaches 1 is refused.
    EXPECT_EQ(c()->Move3DPrimitives(d, 0, 1, &off), 0);
    LIST params;
    params.Create(8, k3DSlotSize);
    // Having no drawing is not an error here: the call returns 1 and the list stays empty.
    EXPECT_EQ(c()->Get3DPointParams(&params, -1, -1), 1);
    EXPECT_EQ(params.count, 0);
    EXPECT_EQ(c()->Get3DPointParams(&params, d, 0), 1);
    EXPECT_EQ(params.count, 3);
    params.Destroy();
    placed.Destroy();
}

TEST_F(CatalogShapes, LongOperationsGiveTheCallersWindowItsTextBack) {
    const int d = Drawing();
    Face(d, {R(0, 0, 0), R(1, 0, 0), R(1, 1, 0)});
    Face(d, {R(0, 0, 0), R(1, 1, 0), R(0, 1, 0)});
    // Static is a class the system registers itself, so the test needs no window class of its own.
    // Without WS_VISIBLE the window does not appear on the screen.
    HWND w = CreateWindowExA(0, "Static", "Editing", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    // The same calls as in the tests above, now with a real window in place of 0. Its title is
    // read after each operation, so a text left behind by either one would show.
    ASSERT_EQ(c()->ReverseLikeFace(d, 0, w, 1), 1);
    char text[96] = {};
    GetWindowTextA(w, text, sizeof text);
    EXPECT_STREQ(text, "Editing");
    ASSERT_EQ(c()->Reduce3D(d, -1, 1, w), 1);
    GetWindowTextA(w, text, sizeof text);
    EXPECT_STREQ(text, "Editing");
    EXPECT_EQ(Count(d), 1);
    DestroyWindow(w);
    // A text form with a kind beyond the table is refused.
    LIST t;
    t.Create(64, 1);
    ASSERT_EQ(c()->Get3DPrimitiveText(Rank(d, 0), &t), 1);
    std::string text3 = static_cast<const char*>(t.UseItems());
    // The two characters after the prefix are the first byte in hex, the kind: 34 is 3 * 16 + 4 =
    // 52. The rest of the text stays valid, so the kind alone causes the refusal, and the stored
    // primitive remains a face.
    text3.replace(5, 2, "34"); // kind 52
    EXPECT_EQ(c()->Set3DPrimitiveText(Rank(d, 0), text3.c_str()), 0);
    EXPECT_EQ(c()->Use3DPrimitiveDataAt(d, 0, nullptr, nullptr)->kind, primkind::kFace);
    t.Destroy();
}

} // namespace
