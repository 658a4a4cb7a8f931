// 2D and 3D drawing lists: packed storage of ratio points, the hexadecimal text form, moves
// that keep every reference valid (also when a step fails), call checks and repairs, look-ups,
// duplicates, purging, per-model sets, option textures and the decor positions of 3D calls.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_geometry.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_items.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/pointtable3d.h"
#include "platform/kernel/heap.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace cattest;
using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Exercises the drawing lists of an in-memory catalogue: a test builds drawings, primitives, calls
// and blocks through the fixture, runs an operation, then reads the stored records or references
// back. A 2D drawing is named by set and index, a 3D drawing by index alone; a 2D primitive is
// found by its index in a drawing or by a rank that runs through its whole set. Insertions, moves
// and removals shift these numbers, so expected values are traced by hand or looked up again
// afterwards. The 3D fixture extends the 2D one and works on the same kind of catalogue.
VPOINT2D V2(int xn, int xd, int xo, int yn, int yd, int yo) {
    VPOINT2D v;
    v.Init();
    v.Set(int16_t(xn), int16_t(xd), int16_t(xo), int16_t(yn), int16_t(yd), int16_t(yo));
    return v;
}

class CatalogGeoLists : public ::testing::Test {
  protected:
    // Tops the new catalogue up to five geometry sets, so that sets 0 to 4 exist for every test.
    // Inserting at the current count appends, which leaves the numbers of the existing sets alone.
    void SetUp() override {
        cat_ = NewCatalogue();
        while (c()->UseList(kCatListGeometrySets)->count < 5)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    }
    // A failure still armed when a test ends early would otherwise hit an allocation of the next
    // test.
    void TearDown() override { platform::HeapClearFailures(); }
    CATALOG* c() { return cat_.get(); }

    // Drawings named "D0".. appended to a set; returns the index of the first.
    int Drawings(int set, int n, const char* prefix = "D") {
        // Names continue from the current count, so a drawing's name records the index it was
        // created at. After a move, reading "D3" at index 1 proves which drawing arrived there.
        const int first = c()->Get2DDrawingNb(set, 0);
        for (int i = 0; i < n; ++i) {
            uint8_t rec[k2DDrawingSize] = {};
            std::snprintf(reinterpret_cast<char*>(rec), 25, "%s%d", prefix, first + i);
            ItemPut<int16_t>(rec, 25, 1000);
            ItemPut<int16_t>(rec, 27, 1000);
            EXPECT_EQ(D2150(c(), rec, set), 1);
        }
        return first;
    }
    // A primitive of kind 6 calling {pairSet, pairDrawing}; its rank in the set.
    int Call(int set, int drawing, int pairSet, int pairDrawing) {
        // The call is built first and given its pair afterwards, because the build takes only a
        // drawing number while the pair also names the set. The pair is stored without a check
        // that its drawing exists, which the repair test relies on.
        EXPECT_EQ(c()->Build2DPrimitive(set, drawing, primkind::kCall2D, pairDrawing, 0, -1,
                                        nullptr, nullptr, nullptr, 0),
                  1);
        const int n = CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(set), drawing);
        // The new primitive is the last of its drawing, at index n - 1, but the rank counts
        // through all drawings of the set. A returned rank therefore goes stale when an earlier
        // drawing of that set gains or loses primitives.
        const int rank = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(set), drawing, n - 1);
        EXPECT_EQ(c()->Set2DDrawingPair(set, rank, pairSet, pairDrawing), 1);
        return rank;
    }
    std::pair<int, int> PairOf(int set, int rank) {
        // Preset to -9, a value no test expects, so that a read that writes nothing shows up as a
        // wrong pair instead of passing as -1.
        int16_t s = -9, d = -9;
        c()->Get2DDrawingPair(set, rank, &s, &d);
        return {s, d};
    }
    // A block (list 9) with a 2D and a 3D drawing; its rank.
    int Block(int drawing2D, int drawing3D = -1) {
        // Blocks are inserted into category cluster 0, so the first block needs a category to go
        // into; later blocks reuse it.
        if (c()->UseList(kCatListCategories)->count == 0) {
            uint8_t cat[35] = "A";
            EXPECT_EQ(c()->InsertItemInCluster(5, cat, 0, 0), 1);
        }
        EXPECT_EQ(c()->InsertDefaultItem(9, 0, -1), 1);
        const int b = c()->UseList(kCatListBlocks)->count - 1;
        auto* rec = static_cast<uint8_t*>(c()->UseList(kCatListBlocks)->UseItem(b));
        // The 2D drawing index is stored at offset 36 and the 3D one at 38; -1 stands for no
        // drawing. No set is stored with either.
        ItemPut<int16_t>(rec, 36, int16_t(drawing2D));
        ItemPut<int16_t>(rec, 38, int16_t(drawing3D));
        return b;
    }
    int BlockDrawing(int b, int at = 36) {
        return ItemGet<int16_t>(
            static_cast<const uint8_t*>(c()->UseList(kCatListBlocks)->UseItem(b)), at);
    }
    // A decor entry {position, set, drawing} of a block; its index in the block's cluster.
    void Decor(int block, int position, int set, int drawing) {
        uint8_t e[8] = {};
        ItemPut<int16_t>(e, 0, int16_t(position));
        ItemPut<int16_t>(e, 2, int16_t(set));
        ItemPut<int16_t>(e, 4, int16_t(drawing));
        ASSERT_EQ(c()->InsertItemInCluster(13, e, block, -1), 1);
    }
    // Reads one short out of each eight-byte decor entry: at 0 gives positions, at 2 sets and at 4
    // drawings. A block without entries gives an empty vector.
    std::vector<int> DecorField(int block, int at) {
        std::vector<int> out;
        VLIST* v = c()->UseVList(kCatListBlockDecors);
        int32_t n = 0;
        const auto* items = static_cast<const uint8_t*>(v->UseCluster(block, &n));
        for (int i = 0; items && i < n; ++i)
            out.push_back(ItemGet<int16_t>(items + 8 * i, at));
        return out;
    }
    // Every 2D reference of the catalogue, in a fixed order.
    std::string References() {
        std::string out;
        for (int b = 0; b < c()->UseList(kCatListBlocks)->count; ++b)
            out += "b" + std::to_string(BlockDrawing(b)) + " ";
        for (int k = 0; k < c()->UseList(kCatListGeometrySets)->count; ++k) {
            // Each set owns five consecutive lists from kGeometryListBase on, and the third holds
            // its primitives. For set 2 that is base + 12.
            const LIST* prims = c()->UseList(kGeometryListBase + 5 * k + 2);
            for (int r = 0; r < prims->count; ++r) {
                auto p = PairOf(k, r);
                out += "p" + std::to_string(p.first) + "," + std::to_string(p.second) + " ";
            }
            out += "n" + std::to_string(c()->Get2DDrawingNb(k, 0)) + " ";
        }
        for (int b = 0; b < c()->UseList(kCatListBlocks)->count; ++b)
            for (int d : DecorField(b, 4))
                out += "d" + std::to_string(d) + " ";
        return out;
    }

    CatalogPtr cat_;
};

// Stores one primitive of pure ratios and one with an offset, to show that only the first is
// packed and that both read back with the same values. The later steps overwrite, refuse and
// remove on the same drawing, so their indexes depend on this order.
TEST_F(CatalogGeoLists, RatioPointsAreStoredPackedAndReadBackReduced) {
    Drawings(0, 1);
    PRIMITIVE p;
    p.Init(primkind::kPolygon);
    p.texture = -1;
    const VPOINT2D plain[3] = {V2(0, 1, 0, 0, 1, 0), V2(1, 2, 0, 1, 2, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, plain, 3, 0, 0), 1);
    const auto* stored = c()->Use2DPrimitive(0, 0, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->flagsB & kPrimPacked) << "bit 7 of byte 5";
    VPOINT2D* slots = nullptr;
    int32_t n = 0;
    c()->Use2DPrimitiveDataAt(0, 0, 0, &slots, &n);
    ASSERT_EQ(n, 1) << "three points fit one item";
    const auto* packed = reinterpret_cast<const PACKPOINT2D*>(slots);
    // Ratios are stored in 16384ths: 0/1 gives 0, 1/2 gives 8192 and 1/1 gives 16384. An item
    // holds four packed points, so the fourth place repeats the third point.
    const int16_t want[4] = {0, 8192, 16384, 16384};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(int(packed[i].x), want[i]) << i;
        EXPECT_EQ(int(packed[i].y), want[i]) << i;
    }
    LIST params;
    params.Create(8, k2DSlotSize);
    PRIMITIVE back;
    ASSERT_EQ(D2163(c(), &back, &params, 0, 0, 0), 1);
    EXPECT_FALSE(back.flagsB & kPrimPacked) << "the copy read is not marked packed";
    ASSERT_EQ(params.count, 3) << "the padding copies are not points";
    for (int i = 0; i < 3; ++i) {
        const auto* v = static_cast<const VPOINT2D*>(params.UseItem(i));
        for (int a = 0; a < 2; ++a) {
            // Numerator and denominator are compared separately, so 8192/16384 must come back
            // reduced to 1/2 and not merely as an equal ratio.
            EXPECT_EQ(v->axis[a].num, plain[i].axis[a].num) << i;
            EXPECT_EQ(v->axis[a].den, plain[i].axis[a].den) << i;
            EXPECT_EQ(v->axis[a].offset, 0);
        }
    }
    // An offset keeps the primitive's slots as they are.
    const VPOINT2D third[2] = {V2(1, 3, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, third, 2, 0, 0), 1);
    EXPECT_FALSE(c()->Use2DPrimitive(0, 0, 1)->flagsB & kPrimPacked);
    ASSERT_EQ(D2163(c(), &back, &params, 0, 0, 1), 1);
    ASSERT_EQ(params.count, 2);
    EXPECT_EQ(std::memcmp(params.UseItem(0), &third[0], sizeof(VPOINT2D)), 0);
    // Writing keeps byte 7 of the stored record.
    auto* rec = c()->Use2DPrimitive(0, 0, 1);
    // The marker is written straight into the stored record and zeroed in the copy that is written
    // back. It must survive the write, while the colour class from the same copy must be taken
    // over.
    rec->reserved[0] = 0x5A;
    PRIMITIVE w = back;
    w.reserved[0] = 0;
    w.colourClass = 9;
    ASSERT_EQ(D2162(c(), &w, &params, 0, 0, 1), 1);
    EXPECT_EQ(c()->Use2DPrimitive(0, 0, 1)->reserved[0], 0x5A);
    EXPECT_EQ(c()->Use2DPrimitive(0, 0, 1)->colourClass, 9);
    // Out of range: nothing.
    EXPECT_EQ(D2163(c(), &back, &params, 0, 0, 2), 0);
    EXPECT_EQ(D2163(c(), &back, &params, 9, 0, 0), 0);
    EXPECT_EQ(D2161(c(), &p, third, 2, 0, 0, 5), 0);
    EXPECT_EQ(D2164(c(), 0, 0, 0), 1);
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(0), 0), 1);
    params.Destroy();
}

// Converts primitives to text and back, then feeds in damaged texts. A text must be checked as a
// whole before anything is stored, since each refusal is followed by a comparison with the
// primitive's previous text.
TEST_F(CatalogGeoLists, HexTextFormRoundTripsAndRefusesWhatDoesNotFit) {
    Drawings(0, 2);
    PRIMITIVE p;
    p.Init(primkind::kPolygon);
    p.texture = 3;
    ASSERT_EQ(D2160(c(), &p, nullptr, 0, 0, 0), 1);
    LIST text;
    text.Create(64, 1);
    ASSERT_EQ(c()->Get2DPrimitiveText(0, 0, &text), 1);
    const std::string bare = static_cast<const char*>(text.UseItems());
    // Five characters of prefix and twenty hexadecimal digits, which is ten bytes at two digits
    // each. A primitive without points has nothing after that.
    ASSERT_EQ(bare.size(), 25u);
    EXPECT_EQ(bare.substr(0, 5), "2DV1_");
    EXPECT_EQ(bare.find_first_not_of("0123456789ABCDEF", 5), std::string::npos);

    // A polyline with an offset point: its text, taken over by another primitive.
    PRIMITIVE q;
    q.Init(primkind::kPolyline);
    q.texture = 7;
    q.colourClass = 4;
    const VPOINT2D pts[2] = {V2(1, 3, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, -2)};
    ASSERT_EQ(D2160(c(), &q, pts, 2, 0, 1), 1);
    const int rank = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(0), 1, 0);
    ASSERT_EQ(c()->Get2DPrimitiveText(0, rank, &text), 1);
    const std::string line = static_cast<const char*>(text.UseItems());
    // Each full point takes 16 bytes, so 32 digits: two points add 64 to the bare 25, which makes
    // 89.
    EXPECT_EQ(line.size(), 25u + 2 * 2 * 16);
    ASSERT_EQ(c()->Set2DPrimitiveText(0, 0, line.c_str()), 1);
    PRIMITIVE got;
    LIST params;
    params.Create(8, k2DSlotSize);
    ASSERT_EQ(D2163(c(), &got, &params, 0, 0, 0), 1);
    EXPECT_EQ(got.kind, primkind::kPolyline);
    EXPECT_EQ(got.colourClass, 4);
    EXPECT_EQ(got.texture, 3) << "the texture stays the primitive's own";
    ASSERT_EQ(params.count, 2);
    EXPECT_EQ(std::memcmp(params.UseItem(1), &pts[1], sizeof(VPOINT2D)), 0);

    // Refused texts change nothing.
    std::string wrongKind = line;
    // The two digits after the prefix are the kind byte, so "40" is read as hexadecimal 64.
    wrongKind.replace(5, 2, "40");                          // kind 64
    std::string shortCall = "2DV1_06" + line.substr(7, 18); // a call with no slots at all
    // In order: another prefix, a prefix in small letters, an unknown kind, a call without its
    // slots, an odd number of digits, a character that is no digit, and a prefix with nothing
    // behind it.
    const std::string refused[] = {
        "3DV1_" + line.substr(5),        "2dv1_" + line.substr(5),   wrongKind, shortCall,
        line.substr(0, line.size() - 1), "2DV1_0G" + line.substr(7), "2DV1_"};
    ASSERT_EQ(c()->Get2DPrimitiveText(0, 0, &text), 1);
    const std::string before = static_cast<const char*>(text.UseItems());
    for (const std::string& t : refused) {
        EXPECT_EQ(c()->Set2DPrimitiveText(0, 0, t.c_str()), 0) << t;
        ASSERT_EQ(c()->Get2DPrimitiveText(0, 0, &text), 1);
        EXPECT_EQ(before, static_cast<const char*>(text.UseItems())) << t;
    }
    EXPECT_EQ(c()->Set2DPrimitiveText(0, 99, line.c_str()), 0);
    EXPECT_EQ(c()->Set2DPrimitiveText(0, 0, nullptr), 0);
    text.Destroy();
    params.Destroy();
}

// Moves drawing 3 to place 1 of the same set. The drawings from 1 up to 2 make room and go one up,
// so references 3, 1 and 0 become 1, 2 and 0. The opposite move must restore them all.
TEST_F(CatalogGeoLists, MovingWithinASetShiftsReferencesLikeAListMove) {
    Drawings(0, 5);
    const int b3 = Block(3), b1 = Block(1), b0 = Block(0);
    Drawings(2, 1);
    const int call = Call(2, 0, 0, 3);
    ASSERT_EQ(D2155(c(), 0, 3, 0, 1, 0), 1);
    EXPECT_EQ(BlockDrawing(b3), 1);
    EXPECT_EQ(BlockDrawing(b1), 2);
    EXPECT_EQ(BlockDrawing(b0), 0);
    // The caller lives in another set; its pair must follow although nothing in its own set moved.
    EXPECT_EQ(PairOf(2, call), std::make_pair(0, 1));
    uint8_t rec[k2DDrawingSize];
    ASSERT_EQ(D2153(c(), rec, 0, 1), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec), "D3");
    // And forward again: 1 to 3.
    ASSERT_EQ(D2155(c(), 0, 1, 0, 3, 0), 1);
    EXPECT_EQ(BlockDrawing(b3), 3);
    EXPECT_EQ(BlockDrawing(b1), 1);
    ASSERT_EQ(D2153(c(), rec, 0, 3), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec), "D3");
    EXPECT_EQ(c()->Get2DDrawingNb(0, 0), 5);
}

// Moves drawing 2 of set 0 to place 1 of set 2, which shifts both sets at once. In set 0 the
// drawing after it goes one down; in set 2 the drawing from place 1 goes one up. Pairs and decor
// entries can name another set and so follow the drawing, while a block's reference cannot.
TEST_F(CatalogGeoLists, MovingAcrossSetsTurnsPairsAndDropsSetZeroOnlyReferences) {
    Drawings(0, 4);
    Drawings(2, 2);
    const int b2 = Block(2), b3 = Block(3);
    Decor(b3, 0, 0, 2);
    Decor(b3, 1, 2, 1);
    const int to2 = Call(0, 0, 0, 2);
    const int to3 = Call(0, 0, 0, 3);
    const int in2 = Call(2, 0, 2, 1);
    // The moved drawing has a primitive of its own: it goes along.
    PRIMITIVE p;
    p.Init(primkind::kPolyline);
    p.texture = -1;
    const VPOINT2D pts[2] = {V2(0, 1, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, pts, 2, 0, 2), 1);
    ASSERT_EQ(D2155(c(), 0, 2, 2, 1, 0), 1);
    EXPECT_EQ(BlockDrawing(b2), -1) << "a block's drawing lives in set 0 only";
    EXPECT_EQ(BlockDrawing(b3), 2) << "above the moved one: one down";
    EXPECT_EQ(PairOf(0, to2), std::make_pair(2, 1));
    EXPECT_EQ(PairOf(0, to3), std::make_pair(0, 2));
    // The first entry followed the moved drawing from {0, 2} to {2, 1}. The second named {2, 1}
    // before and was pushed to {2, 2}, so it must not be mistaken for the newcomer.
    EXPECT_EQ(DecorField(b3, 4), (std::vector<int>{1, 2}));
    EXPECT_EQ(DecorField(b3, 2), (std::vector<int>{2, 2}));
    // The drawing that stood at 1 of set 2 is at 2 now.
    const int in2now = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(2), 0, 0);
    EXPECT_EQ(PairOf(2, in2now), std::make_pair(2, 2));
    (void)in2;
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(2), 1), 1);
    EXPECT_EQ(c()->Get2DDrawingNb(0, 0), 3);
    EXPECT_EQ(c()->Get2DDrawingNb(2, 0), 3);
    // Bad arguments.
    EXPECT_EQ(D2155(c(), 0, 7, 2, 0, 0), 0);
    EXPECT_EQ(D2155(c(), 0, 0, 2, 9, 0), 0);
    EXPECT_EQ(D2155(c(), 0, 0, 9, 0, 0), 0);
}

// Repeats one move while failing a later allocation each time, until it gets through. After every
// failed attempt the references must read exactly as before, which also means that each attempt
// starts from the same state.
TEST_F(CatalogGeoLists, AMoveThatFailsPartWayLeavesEveryReferenceAsItWas) {
    Drawings(0, 4);
    Drawings(2, 2);
    Block(2);
    const int b3 = Block(3);
    Decor(b3, 0, 0, 2);
    Call(0, 0, 0, 2);
    Call(0, 0, 0, 3);
    Call(2, 0, 2, 1);
    PRIMITIVE p;
    p.Init(primkind::kPolyline);
    p.texture = -1;
    const VPOINT2D pts[2] = {V2(0, 1, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    // Three primitives with full slots give the copy several steps, so that failures can also
    // strike in the middle of it.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(D2160(c(), &p, pts, 2, 0, 2), 1);
    int moved = 0, failures = 0;
    for (int skip = 0; skip < 200 && !moved; ++skip) {
        const std::string before = References();
        // Lets skip allocations pass and fails the next one. Once skip exceeds what the move
        // allocates, nothing fails and the loop ends; the limit of 200 only stops a move that
        // never succeeds.
        platform::HeapInjectFailures(skip, 1);
        moved = D2155(c(), 0, 2, 2, 1, 0);
        // Disarmed before anything else runs, because in the last round the failure has not been
        // used up.
        platform::HeapClearFailures();
        if (!moved) {
            ++failures;
            ASSERT_EQ(References(), before) << "allocation " << skip;
        }
    }
    ASSERT_EQ(moved, 1);
    EXPECT_GT(failures, 3) << "the copy step was reached by the injected failures";
    // Exactly the three primitives built above: a leftover from a failed attempt would raise the
    // number.
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(2), 1), 3);
}

// With the last argument 1, the moved drawing takes the place of the one at the target instead of
// pushing it up. A caller of {2, 1} keeps that pair and now shows the drawing that moved in.
TEST_F(CatalogGeoLists, ReplacingMoveGivesUpTheDrawingAtTheTarget) {
    Drawings(0, 3);
    Drawings(2, 2);
    const int b0 = Block(0);
    const int call = Call(0, 1, 2, 1);
    ASSERT_EQ(D2155(c(), 0, 0, 2, 1, 1), 1);
    EXPECT_EQ(c()->Get2DDrawingNb(2, 0), 2) << "one in, the replaced one out";
    uint8_t rec[k2DDrawingSize];
    ASSERT_EQ(D2153(c(), rec, 2, 1), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec), "D0");
    EXPECT_EQ(BlockDrawing(b0), -1);
    // The caller was drawing 1 of set 0; with drawing 0 gone it is drawing 0 now, so its primitive
    // is looked up there.
    const int now = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(0), 0, 0);
    (void)call;
    EXPECT_EQ(PairOf(0, now), std::make_pair(2, 1)) << "the replaced drawing's callers follow";
}

// Runs each pair twice, first as a check and then as a repair. A check returns 0 for a bad pair
// and must leave it alone; a repair returns 1 and rewrites it. The set is settled before the
// drawing, so a pair redirected to its own set is then tested against the drawings there.
TEST_F(CatalogGeoLists, CallChecksRepairPairsOutOfRange) {
    // Three sets: 0, 1, 2.
    while (c()->UseList(kCatListGeometrySets)->count > 3)
        ASSERT_EQ(c()->RemoveGeometrySet(c()->UseList(kCatListGeometrySets)->count - 1), 1);
    Drawings(1, 1);
    struct Case {
        int set, drawing, drawingsInOwnSet;
        std::pair<int, int> repaired;
    };
    const Case cases[] = {
        {7, 40, 1, {1, -1}},   // set 7 is beyond the sets: own set, and 40 is not there
        {7, 40, 41, {1, 40}},  // ...unless the own set has a drawing 40
        {4, 40, 1, {-1, 40}},  // below 5: no set
        {0, -1, 1, {0, -1}},   // passes
        {-1, 12, 1, {-1, 12}}, // passes
        {2, 3, 1, {2, -1}},    // a valid set without that drawing
    };
    for (const Case& k : cases) {
        // Drawings appends, so both sets are emptied for each case. Without that, set 2 would hold
        // six drawings by the last case and its pair {2, 3} would be valid.
        CTRA2(c(), 1);
        Drawings(1, k.drawingsInOwnSet);
        Drawings(2, 1);
        const int rank = Call(1, 0, k.set, k.drawing);
        // A case counts as valid when its repaired pair equals the original one, which spares the
        // table a column of its own.
        const bool valid = k.repaired == std::make_pair(k.set, k.drawing);
        EXPECT_EQ(c()->Check2DCalls(1, 0, 0), valid ? 1 : 0) << k.set << "," << k.drawing;
        EXPECT_EQ(PairOf(1, rank), std::make_pair(k.set, k.drawing)) << "no repair asked";
        EXPECT_EQ(c()->Check2DCalls(1, 0, 1), 1);
        EXPECT_EQ(PairOf(1, rank), k.repaired) << k.set << "," << k.drawing;
        CTRA2(c(), 2);
    }
    EXPECT_EQ(c()->Check2DCalls(1, 5, 1), 0);
}

// Two drawings that call each other: a walk that simply followed calls would never return from 0
// to 1 to 0. The flagged primitive is added only afterwards, so the first search must come back
// with 0 by exhausting the cycle.
TEST_F(CatalogGeoLists, WalksOverCallsEndOnACycle) {
    Drawings(0, 2);
    Call(0, 0, 0, 1);
    Call(0, 1, 0, 0);
    EXPECT_EQ(c()->Has2DFlaggedPrimitive(0, 0), 0);
    LIST refs, sizes, axes;
    refs.Create(8, 2);
    sizes.Create(8, 4);
    axes.Create(8, 2);
    EXPECT_EQ(c()->Collect2DRefs(0, 0, &refs, &sizes, &axes), 1);
    // A flagged primitive in the called drawing is found through the call.
    PRIMITIVE p;
    p.Init(primkind::kPolyline);
    p.texture = -1;
    p.flagsB = 0x08;
    const VPOINT2D pts[2] = {V2(0, 1, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, pts, 2, 0, 1), 1);
    EXPECT_EQ(c()->Has2DFlaggedPrimitive(0, 0), 1);
    refs.Destroy();
    sizes.Destroy();
    axes.Destroy();
}

// Two drawings share the name "N0", at 0 and 3, so the tests can tell the search order apart. Only
// drawing 0 gets a primitive, which makes the likeness search pass over 3 despite its name.
TEST_F(CatalogGeoLists, LookupsByNameLikenessAndCode) {
    Drawings(0, 3, "N");
    uint8_t rec[k2DDrawingSize] = {};
    std::snprintf(reinterpret_cast<char*>(rec), 25, "N0");
    ASSERT_EQ(D2150(c(), rec, 0), 1); // a second "N0", last
    int16_t at = -5;
    EXPECT_EQ(c()->Find2DDrawingByName("N0", 0, &at), 1);
    EXPECT_EQ(at, 3) << "searched from the last";
    EXPECT_EQ(c()->Find2DDrawingByName("n0", 0, &at), 0) << "case counts";
    // A failed search overwrites the caller's index with -1, so an earlier result does not survive
    // it.
    EXPECT_EQ(at, -1);
    // Likeness: the same primitives, packed or not.
    PRIMITIVE p;
    p.Init(primkind::kPolygon);
    p.texture = -1;
    const VPOINT2D pts[3] = {V2(0, 1, 0, 0, 1, 0), V2(1, 2, 0, 1, 2, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, pts, 3, 0, 0), 1);
    LIST prims;
    prims.Create(4, kPrimitiveRecordSize);
    VLIST clusters;
    clusters.Create(4, k2DSlotSize, 4);
    ASSERT_EQ(c()->Get2DDrawingData(0, 0, nullptr, &prims, &clusters, 0), 1);
    ASSERT_EQ(prims.count, 1);
    EXPECT_EQ(c()->Find2DDrawingLike("N0", &prims, &clusters, 0, &at), 1);
    EXPECT_EQ(at, 0);
    // Changing one field of the copy, not of the catalogue, is enough to end the likeness:
    // attributes count as well as points.
    static_cast<PRIMITIVE*>(prims.UseItem(0))->colourClass = 5;
    EXPECT_EQ(c()->Find2DDrawingLike("N0", &prims, &clusters, 0, &at), 0);
    prims.Destroy();
    clusters.Destroy();
    // By code: a block code gives its drawing, else a name, else a file title.
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, nullptr), -1);
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "N1"), 1);
    // There is no block here, so the text falls through to the file title: folder and extension
    // are cut off and "N2" is looked up as a name.
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "C:\\plans\\N2.dxf"), 2);
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "nothing"), -1);
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "missing.alk"), -1);
    EXPECT_EQ(c()->FindDrawingByCode(77, "N1"), -1);
}

// Merging and purging are two steps. The merge only redirects users of the standard "Own0" to the
// drawing of the same name and leaves the indexes alone; the purge then removes what has no user
// left.
TEST_F(CatalogGeoLists, DuplicatesRedirectAndUnusedStandardDrawingsGo) {
    Drawings(0, 1, "Own"); // 0: own
    Drawings(0, 2, "Std"); // 1, 2: standard
    auto standard = [&](int d, const char* name) {
        auto* rec = static_cast<uint8_t*>(c()->UseList(kGeometryListBase)->UseItem(d));
        std::memset(rec, 0, 25);
        std::snprintf(reinterpret_cast<char*>(rec), 25, "%s", name);
        // A value of 1 at offset 29 marks the drawing as standard; the drawing at index 0 keeps
        // the mark it was created with.
        ItemPut<int16_t>(rec, 29, 1);
    };
    standard(1, "Own0");
    standard(2, "Kept");
    const int b = Block(1);
    Drawings(2, 1);
    const int call = Call(2, 0, 0, 1);
    ASSERT_EQ(c()->Merge2DDrawingDuplicates(), 1);
    EXPECT_EQ(BlockDrawing(b), 0) << "the standard one's users take the own one";
    EXPECT_EQ(PairOf(2, call), std::make_pair(0, 0));
    // Gives "Kept" a user before the purge; as a standard drawing it would be removed without one.
    // Its index is still 2, since the merge removed nothing.
    Block(2);
    ASSERT_EQ(c()->PurgeUnused2DDrawings(), 1);
    EXPECT_EQ(c()->Get2DDrawingNb(0, 0), 2) << "standard and unused: removed";
    int16_t at = -1;
    EXPECT_EQ(c()->Find2DDrawingByName("Kept", 0, &at), 1);
}

// Sets 5 and 6 are refilled from set 4. A call that points into set 4 is turned to the receiving
// set, so {4, 7} becomes {5, 7} or {6, 7}, while a call into set 2 keeps its pair.
TEST_F(CatalogGeoLists, PerModelSetsCopyTheirDrawingsFromSetFour) {
    while (c()->UseList(kCatListGeometrySets)->count < 7)
        ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    for (int s : {4, 5, 6})
        Drawings(s, 36);
    Call(4, 3, 4, 7);
    Call(4, 3, 2, 7);
    EXPECT_EQ(CTRSM2D(c()), 1);
    for (int s : {5, 6}) {
        ASSERT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(s), 3), 2);
        const int r = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(s), 3, 0);
        EXPECT_EQ(PairOf(s, r), std::make_pair(s, 7)) << "a call into the source set follows";
        // The two calls belong to one drawing, so their ranks follow each other and keep the order
        // of the source.
        EXPECT_EQ(PairOf(s, r + 1), std::make_pair(2, 7));
    }
    EXPECT_EQ(CTRSM2D(c()), 1) << "copied again, cleared first";
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(5), 3), 2);
    // A set without its 36 drawings stops the copy.
    ASSERT_EQ(D2154(c(), 6, 35), 1);
    EXPECT_EQ(CTRSM2D(c()), 0);
}

// Follows one rectangle from its creation through placing and moving to clearing, so each step
// works on the result of the one before.
TEST_F(CatalogGeoLists, FrameRectangleBuiltPrimitivesAndPlacedPoints) {
    Drawings(0, 1);
    ASSERT_EQ(c()->Add2DFrameRectangle(0), 1);
    PRIMITIVE p;
    LIST params;
    params.Create(8, k2DSlotSize);
    ASSERT_EQ(D2163(c(), &p, &params, 0, 0, 0), 1);
    EXPECT_EQ(p.kind, primkind::kPolygon);
    EXPECT_EQ(p.colourClass, 3);
    EXPECT_EQ(params.count, 4);
    LIST placed;
    placed.Create(8, int(sizeof(POINT2D)));
    ASSERT_EQ(c()->Get2DPlacedPoints(&placed, 0, 0, 0, 100, 50, 600, 400, 0.0), 1);
    ASSERT_EQ(placed.count, 4);
    const auto* q = static_cast<const POINT2D*>(placed.UseItems());
    // Point 2 is the corner at ratio 1 on both axes, so it lands at origin plus size: 100 + 600 =
    // 700 and 50 + 400 = 450.
    EXPECT_EQ(int(q[2].x), 700);
    EXPECT_EQ(int(q[2].y), 450);
    // Moving the points by an offset.
    const VPOINT2D off = V2(0, 1, 10, 0, 1, -10);
    ASSERT_EQ(c()->Move2DPrimitives(0, 0, 0, 0, &off), 1);
    // Emptied first, so that element 0 is the newly placed point and not the one from the call
    // before.
    placed.Clear();
    ASSERT_EQ(c()->Get2DPlacedPoints(&placed, 0, 0, 0, 0, 0, 600, 400, 0.0), 1);
    EXPECT_EQ(static_cast<const POINT2D*>(placed.UseItems())[0].x, 10);
    EXPECT_EQ(c()->Move2DPrimitives(0, 0, 0, 3, &off), 0);
    // Clearing.
    ASSERT_EQ(c()->Clear2DDrawing(0, 0), 1);
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(0), 0), 0);
    EXPECT_EQ(c()->Add2DFrameRectangle(5), 0);
    params.Destroy();
    placed.Destroy();
}

TEST_F(CatalogGeoLists, DrawingsAddedByNameAndTheDefault3DRecord) {
    ASSERT_EQ(c()->Add2DDrawing("A name longer than twenty-four characters"), 1);
    uint8_t rec[k2DDrawingSize];
    ASSERT_EQ(D2153(c(), rec, 0, 0), 1);
    // The name field has 25 bytes, so 24 characters and the ending zero are what remains of a
    // longer name.
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(rec)), 24u);
    EXPECT_EQ(ItemGet<int16_t>(rec, 25), 1000);
    ASSERT_EQ(c()->Add3DDrawing("Box"), 1);
    const auto* r3 = static_cast<const uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(0));
    for (auto [at, v] : {std::pair{25, 1000}, {27, 1000}, {29, 1000}, {33, 20}, {35, 20}, {42, 60}})
        EXPECT_EQ(ItemGet<int16_t>(r3, at), v) << at;
    EXPECT_EQ(CATALOG::GetDefault3DDrawing(), CATALOG::GetDefault3DDrawing());
    // The 2D reader returns 1 for a drawing that does not exist, the 3D reader 0. The 2D result
    // therefore cannot be used to find out whether a drawing is there.
    EXPECT_EQ(c()->Get2DDrawingData(0, 7, rec, nullptr, nullptr, 0), 1) << "out of range: 1";
    EXPECT_EQ(c()->Get3DDrawingData(7, rec, nullptr, nullptr, 0), 0);
}

// Builds three primitives in drawing 0, with offsets, with pure ratios and a handle, and the later
// steps refer to them as 0, 1 and 2. Keep that order when adding to this test.
TEST_F(CatalogGeoLists, UnitsHandlesShortFieldsAndPointParameters) {
    Drawings(0, 1);
    PRIMITIVE p;
    p.Init(primkind::kPolyline);
    p.texture = -1;
    const VPOINT2D offsetPts[2] = {V2(0, 1, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, -3)};
    const VPOINT2D ratioPts[2] = {V2(0, 1, 0, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, offsetPts, 2, 0, 0), 1);
    ASSERT_EQ(D2160(c(), &p, ratioPts, 2, 0, 0), 1);
    // A handle (kind 21) whose reference is 12.
    PRIMITIVE h;
    h.Init(primkind::kHandle);
    h.texture = -1;
    LIST slots;
    slots.Create(4, k2DSlotSize);
    PRIM2DPARAMS params;
    // The parameters are laid out for the kind first, then the reference is set, then they are
    // turned back into slots. The drawing stores only slots, so a value set after ToList would be
    // lost.
    params.Build(primkind::kHandle, &slots);
    params.single[2] = 12;
    ASSERT_EQ(params.ToList(primkind::kHandle, &slots), 1);
    ASSERT_EQ(D2160(c(), &h, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, 0, 0), 1);
    EXPECT_EQ(c()->Has2DHandle(0, 0, 12), 1);
    EXPECT_EQ(c()->Has2DHandle(0, 0, 13), 0);
    // Point parameters of one primitive, then of all.
    slots.Clear();
    ASSERT_EQ(c()->Get2DPointParams(&slots, 0, 0, 0), 1);
    EXPECT_EQ(slots.count, 2);
    slots.Clear();
    ASSERT_EQ(c()->Get2DPointParams(&slots, 0, 0, -1), 1);
    // Index -1 gathers the whole drawing: two points from each polyline and at least one from the
    // handle.
    EXPECT_GE(slots.count, 5);
    EXPECT_EQ(c()->Get2DPointParams(&slots, 0, 0, 3), 0);
    // Units: millimetres to tenths of a millimetre; the packed primitive keeps its ratios.
    c()->unitRank = 0;
    // The new unit multiplies lengths by ten: the size 1000 becomes 10000 and the offsets 5 and -3
    // become 50 and -30. Ratios are shares of the drawing and need no conversion.
    ASSERT_EQ(c()->Convert2DDrawingUnit(0, 0, 8), 1);
    uint8_t rec[k2DDrawingSize];
    ASSERT_EQ(D2153(c(), rec, 0, 0), 1);
    EXPECT_EQ(ItemGet<int16_t>(rec, 25), 10000);
    VPOINT2D* v = nullptr;
    int32_t n = 0;
    c()->Use2DPrimitiveDataAt(0, 0, 0, &v, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(v[0].axis[0].offset, 50);
    EXPECT_EQ(v[1].axis[1].offset, -30);
    EXPECT_TRUE(c()->Use2DPrimitive(0, 0, 1)->IsPacked());
    EXPECT_EQ(c()->Convert2DDrawingUnit(0, 4, 8), 0);
    // The storage-less fields of a call's pair.
    const int rank = Call(0, 0, 2, 9);
    int32_t drawing = -1, index = -1;
    // The field accessors take a drawing and an index in it, so the rank through the set is first
    // split into these two.
    ASSERT_EQ(c()->ItemToClusterAndItem(kGeometryListBase + 2, rank, &drawing, &index, 0), 1);
    // Field 97 is the set and 98 the drawing of the pair. Both are pointers into the primitive's
    // slots, so they exist only for a primitive that has a pair.
    int16_t* set = c()->Use2DPrimitiveShortField(97, 0, drawing, index);
    int16_t* number = c()->Use2DPrimitiveShortField(98, 0, drawing, index);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(ItemGet<int16_t>(reinterpret_cast<uint8_t*>(set), 0), 2);
    EXPECT_EQ(ItemGet<int16_t>(reinterpret_cast<uint8_t*>(number), 0), 9);
    EXPECT_EQ(c()->Use2DPrimitiveShortField(97, 0, 0, 0), nullptr) << "a polyline has no pair";
    EXPECT_EQ(c()->Use2DPrimitiveShortField(99, 0, drawing, index), nullptr);
    // Changing a kind: the same layout takes only the kind byte, another is laid out again.
    ASSERT_EQ(c()->Set2DPrimitiveType(2, 0, 0, 0), 1);
    EXPECT_EQ(c()->Use2DPrimitive(0, 0, 0)->kind, primkind::kHole);
    ASSERT_EQ(c()->Set2DPrimitiveType(7, 0, 0, 0), 1);
    EXPECT_EQ(c()->Use2DPrimitive(0, 0, 0)->kind, primkind::kTiles);
    EXPECT_EQ(c()->Set2DPrimitiveType(52, 0, 0, 0), 0);
    slots.Destroy();
}

// Compares three ways in: ready packed values taken as they are, plain points turned into offsets,
// and 3D points scaled to a box.
TEST_F(CatalogGeoLists, PackedInsertionsScaleToTheBox) {
    Drawings(0, 1);
    PRIMITIVE p;
    p.Init(primkind::kPolygon);
    p.texture = -1;
    const POINT2D flat[2] = {{0, 0}, {100, -7}};
    ASSERT_EQ(c()->InsertPacked2DPrimitive(&p, flat, 2, 0, 0), 1);
    VPOINT2D* v = nullptr;
    int32_t n = 0;
    c()->Use2DPrimitiveDataAt(0, 0, 0, &v, &n);
    ASSERT_EQ(n, 1);
    const auto* pk = reinterpret_cast<const PACKPOINT2D*>(v);
    EXPECT_EQ(int(pk[1].x), 100);
    // Two points fill half of a four-point item; places 2 and 3 repeat the point {100, -7}.
    EXPECT_EQ(int(pk[3].y), -7) << "padded with the last point";
    EXPECT_EQ(c()->InsertPacked2DPrimitive(&p, flat, 0, 0, 0), 0);
    const POINT2D plain[1] = {{3, 4}};
    ASSERT_EQ(c()->Add2DPrimitiveFromPoints(0, 0, &p, plain, 1), 1);
    c()->Use2DPrimitiveDataAt(0, 0, 1, &v, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(v[0].axis[1].offset, 4);

    ASSERT_EQ(c()->Add3DDrawing("B"), 1);
    PRIMITIVE f;
    f.Init(primkind::kFace);
    f.texture = -1;
    // Shares of the box's width 400, depth 100 and height 40, in 16384ths.
    POINT3D pts[3] = {{100, 0, 0, 0}, {400, 50, 20, 0}, {200, 100, 40, 0}};
    BOX3D box;
    box.min = {0, 0, 0, 0};
    box.max = {400, 100, 40, 0};
    ASSERT_EQ(c()->Insert3DPrimitive(&f, pts, 3, &box, 0, 0), 1);
    VPOINT3D* w = nullptr;
    c()->Use3DPrimitiveDataAt(0, 0, &w, &n);
    ASSERT_EQ(n, 1);
    const auto* q = reinterpret_cast<const PACKPOINT3D*>(w);
    // Each axis is divided by its own extent: x 100 of 400 gives 4096, y 50 of 100 and z 20 of 40
    // both give 8192, and a value at the far side gives 16384.
    EXPECT_EQ(int(q[0].x), 4096);
    EXPECT_EQ(int(q[1].x), 16384);
    EXPECT_EQ(int(q[1].y), 8192);
    EXPECT_EQ(int(q[1].z), 8192);
    EXPECT_EQ(int(q[2].z), 16384);
    EXPECT_EQ(int(q[2].x), 8192);
    EXPECT_EQ(c()->Insert3DPrimitive(&f, pts, 3, &box, 0, 5), 0);
    EXPECT_EQ(c()->Insert3DPrimitive(&f, pts, 3, &box, 4, 0), 0);
}

// Two messages must both be in the file afterwards, so the log is appended to and not rewritten.
// The search starts at the first separator and leaves the text before it unchecked.
TEST_F(CatalogGeoLists, TheDebugLogGoesBesideTheEngine) {
    const std::string dir = testsupport::MakeTestFolder("debuglog");
    orvex::SetEngineModuleFolder(dir.c_str());
    std::snprintf(c()->name, 16, "Cuisines");
    ASSERT_EQ(CATALOG_LogDebug(c(), "first"), 1);
    ASSERT_EQ(CATALOG_LogDebug(c(), "second"), 1);
    // The module folder outlives this test, so it is set back before the file is read.
    orvex::SetEngineModuleFolder(nullptr);
    const std::string log = testsupport::ReadHostFile(dir + "/debugcat.txt");
    EXPECT_NE(log.find(" : Cuisines : first\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" : Cuisines : second\r\n"), std::string::npos) << log;
}

// Saves a small catalogue, opens it on demand in a blank one and reads drawings through the file
// handle. The handle is the last argument of each reader; the other tests pass 0 there to read
// from memory.
TEST_F(CatalogGeoLists, DrawingsOfACatalogueReadOnDemandComeFromItsFile) {
    Drawings(0, 2);
    PRIMITIVE p;
    p.Init(primkind::kPolyline);
    p.texture = -1;
    // The offset keeps this polyline unpacked, so its stored slot can be compared byte for byte
    // with the point below.
    const VPOINT2D pts[2] = {V2(0, 1, 5, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    ASSERT_EQ(D2160(c(), &p, pts, 2, 0, 1), 1);
    ASSERT_EQ(c()->Add3DDrawing("Body"), 1);
    PRIMITIVE f;
    f.Init(primkind::kFace);
    f.texture = -1;
    LIST l;
    l.Create(4, k3DSlotSize);
    VPOINT3D three[3];
    for (VPOINT3D& v : three)
        v.Init();
    three[1].SetOffset(0, 9);
    l.AddItems(three, 3);
    ASSERT_EQ(D2311(c(), &f, &l, 0, 0), 1);
    l.Destroy();
    const std::string path = testsupport::MakeTestFolder("demand") + "/drawings.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    CatalogPtr d = Blank();
    HFILE h = d->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(d->Get2DDrawingNb(0, h), 2);
    uint8_t rec[k2DDrawingSize] = {};
    LIST prims;
    prims.Create(4, kPrimitiveRecordSize);
    VLIST clusters;
    clusters.Create(4, k2DSlotSize, 4);
    ASSERT_EQ(d->Get2DDrawingData(0, 1, rec, &prims, &clusters, h), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec), "D1");
    ASSERT_EQ(prims.count, 1);
    ASSERT_EQ(clusters.clusters.count, 1);
    EXPECT_EQ(std::memcmp(clusters.UseItemInCluster(0, 0), &pts[0], sizeof(VPOINT2D)), 0);
    PRIMITIVE got;
    ASSERT_EQ(d->Get2DPrimitive(0, &got, 1, 0, h), 1);
    EXPECT_EQ(got.kind, primkind::kPolyline);
    // Drawing 1 has a single primitive, so index 1 is already past its end.
    EXPECT_EQ(d->Get2DPrimitive(0, &got, 1, 1, h), 0);
    EXPECT_EQ(d->Get2DDrawingData(0, 9, rec, &prims, nullptr, h), 1) << "out of range: 1";
    uint8_t rec3[k3DDrawingSize] = {};
    LIST prims3;
    prims3.Create(4, kPrimitiveRecordSize);
    VLIST clusters3;
    clusters3.Create(4, k3DSlotSize, 4);
    ASSERT_EQ(d->Get3DDrawingData(0, rec3, &prims3, &clusters3, h), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(rec3), "Body");
    ASSERT_EQ(clusters3.clusters.count, 1);
    EXPECT_EQ(clusters3.GetClusterNb(0, 0), 3);
    HFILE keep = h;
    d->CloseOnDemand(&keep);
    prims.Destroy();
    clusters.Destroy();
    prims3.Destroy();
    clusters3.Destroy();
}

// ---------------------------------------------------------------------------------------
// 3D drawings

class CatalogGeoLists3D : public CatalogGeoLists {
  protected:
    int Drawing3D() {
        EXPECT_EQ(c()->Add3DDrawing("X"), 1);
        return c()->UseList(kCatListDrawings3D)->count - 1;
    }
    // Adds one primitive at the end of a 3D drawing. Decor primitives are given three points and
    // the flags, the low byte in flagsA and the high byte in flagsB; the other kinds go through
    // Build3DPrimitive, where flags is not used and called names the drawing to call.
    void Prim(int drawing, int kind, int called = -1, int flags = 0) {
        VPOINT3D none[1];
        none[0].Init();
        if (kind == primkind::kDecor) {
            PRIMITIVE p;
            p.Init(primkind::kDecor);
            p.texture = -1;
            p.flagsA = uint8_t(flags);
            p.flagsB = uint8_t(flags >> 8);
            LIST l;
            l.Create(4, k3DSlotSize);
            VPOINT3D three[3];
            for (VPOINT3D& v : three)
                v.Init();
            three[0].SetOffset(0, 5);
            l.AddItems(three, 3);
            ASSERT_EQ(D2311(c(), &p, &l, drawing, -1), 1);
            l.Destroy();
            return;
        }
        ASSERT_EQ(c()->Build3DPrimitive(drawing, kind, called, 0, -1, nullptr, nullptr, nullptr, 0),
                  1);
    }
};

// Drawing a counts its own first decor, then the two of b through the call, which makes 3. The
// primitives with 0x0400 (flagsB 0x04) and 0x0002 (flagsA 0x02) get no position. Positions run
// from 0, so 3 is the first one refused.
TEST_F(CatalogGeoLists3D, DecorPositionsCountThroughCallsAndSkipFlaggedPrimitives) {
    const int a = Drawing3D(), b = Drawing3D();
    Prim(a, primkind::kDecor);
    Prim(a, primkind::kCall3D, b);
    Prim(a, primkind::kDecor, -1, 0x0400); // restricted to one state: no position
    Prim(a, primkind::kDecor, -1, 0x0002);
    Prim(b, primkind::kDecor);
    Prim(b, primkind::kDecor);
    EXPECT_EQ(c()->Get3DDecorPosNb(a), 3);
    PRIMITIVE p;
    VPOINT3D pts[3];
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(c()->Get3DDecorPosition(a, n, &p, pts), 1) << n;
    EXPECT_EQ(p.kind, primkind::kDecor);
    EXPECT_EQ(c()->Get3DDecorPosition(a, 3, &p, pts), 0) << "position n is always one counted";
    EXPECT_EQ(c()->Get3DDecorPosition(a, -1, &p, pts), 0);
    EXPECT_EQ(c()->Get3DDecorPosNb(-1), 0);
}

// One block shows drawing a itself, another shows it through a call from top, whose own decor
// takes position 0. A new first decor in a shifts a's positions by one: 0 and 1 become 1 and 2 for
// the direct block, while for the other only 2 becomes 3.
TEST_F(CatalogGeoLists3D, InsertingADecorPrimitiveRenumbersTheBlocksThatShowIt) {
    const int a = Drawing3D(), top = Drawing3D();
    Prim(a, primkind::kDecor);
    Prim(a, primkind::kDecor);
    Prim(top, primkind::kDecor);
    Prim(top, primkind::kCall3D, a);
    const int direct = Block(-1, a), through = Block(-1, top);
    Decor(direct, 0, -1, -1);
    Decor(direct, 1, -1, -1);
    Decor(through, 0, -1, -1);
    Decor(through, 2, -1, -1);
    // A new first position in drawing a.
    PRIMITIVE p;
    p.Init(primkind::kDecor);
    p.texture = -1;
    LIST l;
    l.Create(4, k3DSlotSize);
    VPOINT3D three[3];
    for (VPOINT3D& v : three)
        v.Init();
    l.AddItems(three, 3);
    // The last argument is the place in the drawing: 0 puts the primitive in front, where -1 would
    // append it and renumber nothing here.
    ASSERT_EQ(D2311(c(), &p, &l, a, 0), 1);
    l.Destroy();
    EXPECT_EQ(DecorField(direct, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(DecorField(through, 0), (std::vector<int>{0, 3})) << "a starts at 1 inside top";
}

// Moves b from 1 to 0, which pushes a to 1. The block and both calls of d must follow their
// drawings, and b's decor primitive must arrive with it.
TEST_F(CatalogGeoLists3D, MovingA3DDrawingCarriesCallsBlocksAndPrimitives) {
    const int a = Drawing3D(), b = Drawing3D(), d = Drawing3D();
    Prim(b, primkind::kDecor);
    Prim(d, primkind::kCall3D, b);
    Prim(d, primkind::kCall3D, a);
    const int blk = Block(-1, b);
    ASSERT_EQ(D2305(c(), b, 0, 0), 1);
    EXPECT_EQ(BlockDrawing(blk, 38), 0);
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), 2, 0)), 0);
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), 2, 1)), 1);
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), 0), 1);
    EXPECT_EQ(c()->Get3DDecorPosNb(0), 1);
    // Removing a drawing: its callers call nothing.
    ASSERT_EQ(D2304(c(), 0), 1);
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), 1, 0)),
              0xFFFF);
    EXPECT_EQ(BlockDrawing(blk, 38), -1);
    EXPECT_EQ(D2305(c(), 0, 5, 0), 0);
    EXPECT_EQ(CTRA3(c()), 1);
    EXPECT_EQ(c()->UseList(kCatListDrawings3D)->count, 0);
}

// Four primitives with classes at and just outside both ends of the range, all with texture 2. The
// conversion waits until the catalogue has the option texture.
TEST_F(CatalogGeoLists3D, OptionTexturesMoveClassesElevenToEighteen) {
    const int a = Drawing3D();
    for (int cls : {10, 11, 18, 19}) {
        ASSERT_EQ(
            c()->Build3DPrimitive(a, primkind::kCall3D, -1, cls, 2, nullptr, nullptr, nullptr, 0),
            1);
    }
    EXPECT_EQ(CTTM3D(c(), a), 0) << "no textures: nothing";
    // The first texture goes in at rank 0: the primitives' texture 2 becomes 3.
    ASSERT_EQ(c()->InsertDefaultItem(4, 0, -1), 1);
    auto* t = static_cast<char*>(c()->UseList(kCatListTextures)->UseItem(0));
    std::snprintf(t, 25, "Texture 1 d'option");
    EXPECT_EQ(CTTM3D(c(), a | 0x8000), 0);
    ASSERT_EQ(CTTM3D(c(), a), 1);
    // Pairs of class and texture: 11 and 18 go up by 8 to 19 and 26 and take texture 11. The
    // second and fourth both end with class 19; only the texture tells the converted one from the
    // untouched one.
    const int want[4][2] = {{10, 3}, {19, 11}, {26, 11}, {19, 3}};
    for (int i = 0; i < 4; ++i) {
        const PRIMITIVE* p = c()->Use3DPrimitiveDataAt(a, i, nullptr, nullptr);
        EXPECT_EQ(p->colourClass, want[i][0]) << i;
        EXPECT_EQ(p->texture, want[i][1]) << i;
    }
}

// The own "Door" is at index 0, before all that the purge removes, so its index holds to the end
// of the test. The standard "Door" loses its users to it in the merge.
TEST_F(CatalogGeoLists3D, LookupsDuplicatesAndPurgingOf3DDrawings) {
    const int own = Drawing3D(), std1 = Drawing3D(), bang = Drawing3D(), unused = Drawing3D();
    auto set = [&](int d, const char* name, int entity) {
        auto* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
        std::memset(rec, 0, 25);
        std::snprintf(reinterpret_cast<char*>(rec), 25, "%s", name);
        // Offset 40 is 0 for the catalogue's own drawing and 2 for those that merging and purging
        // may give up.
        ItemPut<int16_t>(rec, 40, int16_t(entity));
    };
    set(own, "Door", 0);
    set(std1, "Door", 2);
    set(bang, "!Keep", 2);
    set(unused, "Gone", 2);
    const int caller = Drawing3D();
    Prim(caller, primkind::kCall3D, std1);
    const int b = Block(-1, std1);
    int16_t at = -1;
    EXPECT_EQ(c()->Find3DDrawingByName("Door", &at), 1);
    EXPECT_EQ(at, std1) << "from the last";
    ASSERT_EQ(c()->Merge3DDrawingDuplicates(), 1);
    EXPECT_EQ(BlockDrawing(b, 38), own);
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), caller, 0)),
              own);
    ASSERT_EQ(c()->PurgeUnused3DDrawings(), 1);
    EXPECT_EQ(c()->Find3DDrawingByName("Gone", &at), 0);
    EXPECT_EQ(c()->Find3DDrawingByName("!Keep", &at), 1) << "a name with '!' first stays";
    EXPECT_EQ(c()->Find3DDrawingByName("Door", &at), 1);
    EXPECT_EQ(at, own);
    // Unit conversion of a 3D drawing converts its height as well.
    c()->unitRank = 0;
    ASSERT_EQ(c()->Convert3DDrawingUnit(own, 8), 1);
    EXPECT_EQ(ItemGet<int16_t>(
                  static_cast<const uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(own)), 29),
              10000);
}

// Drawing a moves from 0 onto b at 1 and replaces it. With b gone and a lifted out of place 0, a
// ends at 0 and the caller d at 1. Users of a and of b therefore both refer to 0.
TEST_F(CatalogGeoLists3D, ReplacingA3DMoveTakesOverTheDisplacedDrawing) {
    const int a = Drawing3D(), b = Drawing3D(), d = Drawing3D();
    Prim(a, primkind::kDecor);
    const int blkB = Block(-1, b), blkA = Block(-1, a);
    Decor(blkB, 0, -1, -1);
    Prim(d, primkind::kCall3D, b);
    ASSERT_EQ(D2305(c(), a, 1, 1), 1);
    ASSERT_EQ(c()->UseList(kCatListDrawings3D)->count, 2);
    EXPECT_EQ(BlockDrawing(blkA, 38), 0);
    EXPECT_EQ(BlockDrawing(blkB, 38), 0) << "the displaced drawing's users take the moved one";
    // The entries were numbered by the positions of b, which the drawing that replaced it need not
    // have.
    EXPECT_TRUE(DecorField(blkB, 0).empty()) << "its decor entries are emptied";
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), 1, 0)), 0);
}

// Stores the same points in a marked and an unmarked drawing, resizes with and without the
// restriction, and then does the same for 2D. Only offsets tied to reference 3 are meant to
// change.
TEST_F(CatalogGeoLists3D, ReferenceResizingTouchesUnpackedPointsOfTheChosenDrawings) {
    const int flagged = Drawing3D(), plain = Drawing3D();
    ItemPut<int16_t>(static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(flagged)), 40,
                     1);
    VPOINT3D pt[3];
    for (VPOINT3D& v : pt)
        v.Init();
    pt[0].SetOffset(0, 100);
    pt[0].ref[0] = 3;
    pt[1].SetOffset(1, 100);
    pt[1].ref[1] = 3;
    for (int d : {flagged, plain}) {
        PRIMITIVE p;
        p.Init(primkind::kFace);
        p.texture = -1;
        LIST l;
        l.Create(4, k3DSlotSize);
        l.AddItems(pt, 3);
        ASSERT_EQ(D2311(c(), &p, &l, d, -1), 1);
        l.Destroy();
    }
    // The expected value comes from resizing a copy of the point with the same arguments. The test
    // thus checks which points are reached, not the arithmetic itself.
    VPOINT3D expected = pt[0];
    expected.ResizeOffsetOfRef(3, 100, 250);
    // If the resize left the copy at 100, the comparisons below would pass without anything having
    // been resized.
    ASSERT_NE(expected.GetOffset(0), 100) << "the oracle changes the offset";
    ASSERT_EQ(c()->Resize3DOffsets(3, 100, 250, 1), 1);
    VPOINT3D* slots = nullptr;
    int32_t n = 0;
    c()->Use3DPrimitiveDataAt(flagged, 0, &slots, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(slots[0].GetOffset(0), expected.GetOffset(0));
    c()->Use3DPrimitiveDataAt(plain, 0, &slots, &n);
    EXPECT_EQ(slots[0].GetOffset(0), 100) << "only the flagged drawings";
    // The unrestricted pass reaches the marked drawing a second time, so only the plain one is
    // compared with the expected value.
    ASSERT_EQ(c()->Resize3DOffsets(3, 100, 250, 0), 1);
    c()->Use3DPrimitiveDataAt(plain, 0, &slots, &n);
    EXPECT_EQ(slots[0].GetOffset(0), expected.GetOffset(0));
    // 2D: the standard-only flag leaves the catalogue's own drawings alone.
    Drawings(0, 2);
    ItemPut<int16_t>(static_cast<uint8_t*>(c()->UseList(kGeometryListBase)->UseItem(1)), 29, 3);
    VPOINT2D q[2] = {V2(0, 1, 100, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    q[0].ref[0] = 3;
    PRIMITIVE line;
    line.Init(primkind::kPolyline);
    line.texture = -1;
    for (int d : {0, 1})
        ASSERT_EQ(D2160(c(), &line, q, 2, 0, d), 1);
    VPOINT2D expected2 = q[0];
    expected2.ResizeOffsetOfRef(3, 100, 250);
    // The result is 1 although the offset of this unmarked drawing stays at 100, so it does not
    // tell whether something changed.
    EXPECT_EQ(c()->Resize2DOffsets(0, 0, 3, 100, 250, 1), 1) << "its primitive count";
    EXPECT_EQ(c()->Resize2DOffsets(0, 1, 3, 100, 250, 1), 1);
    VPOINT2D* s2 = nullptr;
    c()->Use2DPrimitiveDataAt(0, 0, 0, &s2, &n);
    EXPECT_EQ(s2[0].GetOffset(0), 100);
    c()->Use2DPrimitiveDataAt(0, 1, 0, &s2, &n);
    EXPECT_EQ(s2[0].GetOffset(0), expected2.GetOffset(0));
    EXPECT_EQ(c()->Resize2DOffsets(0, 7, 3, 100, 250, 0), 0);
}

// A constant's new value reaches every 2D and 3D drawing that refers to it, flagged or not,
// standard or not; drawings that refer to another constant keep their offsets.
TEST_F(CatalogGeoLists3D, AConstantsNewValueReachesEveryDrawingThatUsesIt) {
    const int d3 = Drawing3D();
    VPOINT3D pt[2];
    for (VPOINT3D& v : pt)
        v.Init();
    pt[0].SetOffset(0, 100);
    pt[0].ref[0] = 3;
    // The second point refers to constant 4 in the same primitive, so the choice must be made
    // point by point and not for a primitive as a whole.
    pt[1].SetOffset(1, 100);
    pt[1].ref[1] = 4;
    PRIMITIVE p;
    p.Init(primkind::kFace);
    p.texture = -1;
    LIST l;
    l.Create(4, k3DSlotSize);
    l.AddItems(pt, 2);
    ASSERT_EQ(D2311(c(), &p, &l, d3, -1), 1);
    l.Destroy();
    Drawings(0, 1);
    VPOINT2D q[2] = {V2(0, 1, 100, 0, 1, 0), V2(1, 1, 0, 1, 1, 0)};
    q[0].ref[0] = 3;
    PRIMITIVE line;
    line.Init(primkind::kPolyline);
    line.texture = -1;
    ASSERT_EQ(D2160(c(), &line, q, 2, 0, 0), 1);
    VPOINT3D expected3 = pt[0];
    expected3.ResizeOffsetOfRef(3, 100, 250);
    VPOINT2D expected2 = q[0];
    expected2.ResizeOffsetOfRef(3, 100, 250);

    ASSERT_EQ(CATALOG_ApplyConstantToGeometry(c(), 3, 100, 250), 1);
    VPOINT3D* slots = nullptr;
    int32_t n = 0;
    c()->Use3DPrimitiveDataAt(d3, 0, &slots, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(slots[0].GetOffset(0), expected3.GetOffset(0));
    EXPECT_EQ(slots[1].GetOffset(1), 100) << "another constant";
    VPOINT2D* s2 = nullptr;
    c()->Use2DPrimitiveDataAt(0, 0, 0, &s2, &n);
    EXPECT_EQ(s2[0].GetOffset(0), expected2.GetOffset(0));
    // The same value again changes nothing.
    ASSERT_EQ(CATALOG_ApplyConstantToGeometry(c(), 3, 250, 250), 1);
    c()->Use2DPrimitiveDataAt(0, 0, 0, &s2, &n);
    EXPECT_EQ(s2[0].GetOffset(0), expected2.GetOffset(0));
}

// Kind 42 holds a set and a drawing of the 2D lists inside a 3D primitive, so moves of 2D drawings
// have to search the 3D primitives as well.
TEST_F(CatalogGeoLists3D, PairsOfKind42AreReadWrittenAndFollowTheirDrawing) {
    const int a = Drawing3D();
    Drawings(2, 3);
    PRIMITIVE p;
    p.Init(primkind::kDecorFrame);
    p.texture = -1;
    LIST none;
    none.Create(4, k3DSlotSize);
    PRIM3DPARAMS params;
    params.Build(primkind::kDecorFrame, &none);
    params.pair[0] = 2;
    params.pair[1] = 1;
    ASSERT_EQ(params.ToList(primkind::kDecorFrame, &none), 1);
    ASSERT_EQ(D2311(c(), &p, &none, a, -1), 1);
    none.Destroy();
    const int rank = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), a, 0);
    int16_t x = 0, y = 0;
    ASSERT_EQ(c()->Get3DPairValues(rank, &x, &y), 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    int16_t* first = c()->Use3DPrimitiveShortField(97, a, 0);
    int16_t* second = c()->Use3DPrimitiveShortField(98, a, 0);
    ASSERT_NE(first, nullptr);
    // The two shorts lie side by side, the set first and the drawing two bytes after it.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second) - reinterpret_cast<uint8_t*>(first), 2);
    // The pair names a 2D drawing: moving drawing 1 of set 2 to the front carries it along.
    ASSERT_EQ(D2155(c(), 2, 1, 2, 0, 0), 1);
    ASSERT_EQ(c()->Get3DPairValues(rank, &x, &y), 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
    // The pair can be emptied: -1 is stored and read back as it is.
    ASSERT_EQ(c()->Set3DPairValues(rank, -1, -1), 1);
    ASSERT_EQ(c()->Get3DPairValues(rank, &x, &y), 1);
    EXPECT_EQ(x, -1);
}

} // namespace
