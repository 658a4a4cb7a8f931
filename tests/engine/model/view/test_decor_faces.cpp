// Decor drawings laid on faces: a door front of the decor geometry set (a moulding polygon and
// a handle call whose handle has a small 3D box) mapped onto a face's frame, flat or projected,
// clipped by the part's outline; and the 3D blocks of the decor's calls placed on the frame.
#include "tests/engine/model/view/block3d_fixture.h"
#include "tests/engine/model/view/plan_params.h"

#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/plan_blocks.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/decor_faces.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using b3d::Ratio;
using e3d::P;
using e3d::Points3D;

// The decor geometry set of the catalogue.
constexpr int kDecorSet = 2;
// The handle call of the door front asks for the 3D side.
constexpr uint32_t kWithCalls = 0x200000;
constexpr int kHandleKind = 3;
// The handle's box.
constexpr int32_t kHandleWidth = 100, kHandleDepth = 20, kHandleHeight = 30;

bool Same(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}

// One primitive of a store entry's layer with its 8-byte slots.
struct Slot2D {
    DRAWPRIM prim;
    std::vector<POINT2D> slots;
};

std::vector<Slot2D> LayerOf(const SCENE2D* st, int entry, int layer = 0) {
    const VLIST& prims = layer ? st->layer1 : st->layer0;
    const VLIST& points = layer ? st->points1 : st->points0;
    std::vector<Slot2D> out;
    INDEX d{0, 0};
    prims.UseCluster(&d, entry);
    for (int k = 0; k < d.count; ++k) {
        Slot2D g;
        std::memcpy(static_cast<void*>(&g.prim), prims.UseItemInCluster(entry, k), sizeof g.prim);
        int32_t n = 0;
        const auto* q = static_cast<const POINT2D*>(points.UseCluster(d.first + k, &n));
        if (q && n > 0) g.slots.assign(q, q + n);
        out.push_back(g);
    }
    return out;
}

std::vector<int> TypesOf(const std::vector<Slot2D>& g) {
    std::vector<int> t;
    for (const Slot2D& x : g)
        t.push_back(int(x.prim.type));
    return t;
}

DECORCALL CallOf(const Slot2D& g) {
    DECORCALL c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(&c, g.slots.data(), std::min(sizeof c, g.slots.size() * sizeof(POINT2D)));
    return c;
}

// A target as the decor builder gives one: a 3D store with one empty entry, elevation or
// perspective.
struct Target {
    SCENE2DSCRATCH scratch;
    explicit Target(bool elevationStore)
        : scratch(uint16_t(kStore3D | (elevationStore ? kStoreParallel : 0)), 1.0) {
        EXPECT_NE(scratch.store, nullptr);
        EXPECT_EQ(scratch.store->NewEntry(), 1);
        // An elevation seen straight: a point (x, y, z) is drawn at (x, z).
        std::memset(&scratch.store->elevation, 0, sizeof(OBSERVER));
        scratch.store->elevation.flags = kObserverElevation;
    }
    SCENE2D* operator->() const { return scratch.store; }
    SCENE2D* get() const { return scratch.store; }
    std::vector<Slot2D> Last() const {
        return LayerOf(scratch.store, scratch.store->layer0.clusters.count - 1);
    }
};

class DecorFaces : public b3d::Block3DTest {
  protected:
    void SetUp() override {
        b3d::Block3DTest::SetUp();
        while (c()->UseList(kCatListGeometrySets)->count < 5)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
        SCENE2D_ResetBlockNesting();
        handles_.Create(4, int(sizeof(MODELCHOICE)));
        MakeDoorFront();
    }
    void TearDown() override {
        platform::HeapClearFailures();
        handles_.Destroy();
        SCENE2D_ResetBlockNesting();
        b3d::Block3DTest::TearDown();
    }

    static VPOINT2D Point2D(int16_t xn, int16_t xd, int16_t xo, int16_t yn, int16_t yd,
                            int16_t yo) {
        VPOINT2D v;
        v.Init();
        v.Set(xn, xd, xo, yn, yd, yo);
        return v;
    }
    void Add2D(int set, int drawing, uint8_t kind, const std::vector<VPOINT2D>& slots) {
        PRIMITIVE r;
        r.Init(kind);
        r.colourClass = 2;
        ASSERT_EQ(D2160(c(), &r, slots.data(), int(slots.size()), set, drawing), 1);
    }
    int Drawing2D(int set) {
        uint8_t rec[k2DDrawingSize] = {};
        std::snprintf(reinterpret_cast<char*>(rec), 25, "F%d", c()->Get2DDrawingNb(set, 0));
        EXPECT_EQ(D2150(c(), rec, set), 1);
        return c()->Get2DDrawingNb(set, 0) - 1;
    }

    // The handle's 3D drawing: a box of the block's sizes, faces of colour class 27, height
    // kHandleHeight in its record.
    int MakeHandleBox() {
        const int d = Drawing("Handle");
        const std::vector<std::vector<VPOINT3D>> faces = {
            {Ratio(0, 1, 0, 1, 0, 1), Ratio(1, 1, 0, 1, 0, 1), Ratio(1, 1, 1, 1, 0, 1),
             Ratio(0, 1, 1, 1, 0, 1)},
            {Ratio(0, 1, 0, 1, 1, 1), Ratio(0, 1, 1, 1, 1, 1), Ratio(1, 1, 1, 1, 1, 1),
             Ratio(1, 1, 0, 1, 1, 1)},
            {Ratio(0, 1, 0, 1, 0, 1), Ratio(0, 1, 0, 1, 1, 1), Ratio(1, 1, 0, 1, 1, 1),
             Ratio(1, 1, 0, 1, 0, 1)},
            {Ratio(0, 1, 1, 1, 0, 1), Ratio(1, 1, 1, 1, 0, 1), Ratio(1, 1, 1, 1, 1, 1),
             Ratio(0, 1, 1, 1, 1, 1)},
            {Ratio(0, 1, 0, 1, 0, 1), Ratio(0, 1, 1, 1, 0, 1), Ratio(0, 1, 1, 1, 1, 1),
             Ratio(0, 1, 0, 1, 1, 1)},
            {Ratio(1, 1, 0, 1, 0, 1), Ratio(1, 1, 0, 1, 1, 1), Ratio(1, 1, 1, 1, 1, 1),
             Ratio(1, 1, 1, 1, 0, 1)},
        };
        for (const auto& f : faces)
            Add(d, Points(primkind::kFace, f, 27));
        auto* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
        const int16_t h = kHandleHeight;
        std::memcpy(rec + 29, &h, sizeof h);
        return d;
    }

    // The door front: a moulding 50 inside the door's edges and a handle call at (100, 200).
    void MakeDoorFront() {
        box_ = MakeHandleBox();
        door_ = Drawing2D(kDecorSet);
        Add2D(kDecorSet, door_, primkind::kPolygon,
              {Point2D(0, 1, 50, 0, 1, 50), Point2D(1, 1, -50, 0, 1, 50),
               Point2D(1, 1, -50, 1, 1, -50), Point2D(0, 1, 50, 1, 1, -50)});
        PRIM2DPARAMS q = plan2d::Blank(primkind::kHandle);
        q.position = Point2D(0, 1, 100, 0, 1, 200);
        q.single[2] = kHandleKind;
        Add2D(kDecorSet, door_, primkind::kHandle, plan2d::Slots(primkind::kHandle, q));

        MODELCHOICE h;
        h.Init(1);
        h.flags = uint16_t(h.flags | MCF_PLACED);
        h.handleKind = kHandleKind;
        h.decorSet = -1;
        h.drawing = -1;
        h.width = kHandleWidth;
        h.height = kHandleDepth;
        h.minWidth = h.minHeight = 0;
        h.maxWidth = h.maxHeight = 5000;
        h.drawingIndex = int16_t(box_);
        for (int16_t& t : h.textures)
            t = -1;
        ASSERT_EQ(handles_.AddItem(&h), 1);
    }

    DECORBLOCK2D Block() const { return DECORBLOCK2D{kDecorSet, door_, nullptr, 0, &handles_, 0}; }

    int Map(const Target& t, const std::vector<POINT3DD>& frame, int flat,
            const std::vector<POINT3D>& clip = {}, const double* scale = nullptr,
            int32_t partFlags = 0, uint32_t buildFlags = kWithCalls) {
        const ENTRY3DPART part = e3d::NewPart(partFlags);
        const DECORBLOCK2D block = Block();
        return orvex::MapDecorBlockOnFace(t.get(), {.catalog = c(),
                                              .part = &part,
                                              .block = &block,
                                              .frame = frame.data(),
                                              .clip = clip.empty() ? nullptr : clip.data(),
                                              .clipCount = int(clip.size()),
                                              .scale = scale,
                                              .colourClass = 5,
                                              .texture = -1,
                                              .buildFlags = uint32_t(buildFlags),
                                              .flat = flat});
    }

    // The box over the parts of the fixture store's last 3D entry.
    BOX3D LastBox() const {
        BOX3D box;
        std::memset(&box, 0, sizeof box);
        EXPECT_TRUE(s->GetEntries3DBox3D(s->GetEntry3DNb() - 1, 1, &box));
        return box;
    }

    // A call record of the handle box at a point of the face.
    DECORCALL Call(int32_t x, int32_t y, double turn = 0) const {
        DECORCALL call;
        std::memset(&call, 0, sizeof call);
        call.width = kHandleWidth;
        call.depth = kHandleDepth;
        call.x = x;
        call.y = y;
        call.turn = turn;
        call.scale = 1.0;
        call.drawing = int16_t(box_);
        call.texture = -1;
        call.colourClass = 5;
        for (int i = 0; i < 8; ++i)
            call.textures[i] = -1;
        return call;
    }

    LIST handles_{};
    int box_ = -1;
    int door_ = -1;
};

// The front of a door 600 wide and 800 high standing in the plane y = 0 from (100, 0, 200).
const std::vector<POINT3DD> kFront = {{100, 0, 200}, {700, 0, 200}, {100, 0, 1000}};

// ---------------------------------------------------------------------------------------
// Mapping the 2D block

// With the flat flag the door front reaches the target as the 2D builder made it at the
// frame's size: face coordinates, x along the first side, y along the second, unprojected;
// an outline given is not read.
TEST_F(DecorFaces, FlatDecorComesInFaceCoordinates) {
    for (bool withClip : {false, true}) {
        SCOPED_TRACE(withClip);
        Target t(false);
        const std::vector<POINT3D> clip =
            withClip ? std::vector<POINT3D>{P(100, 0, 200), P(200, 0, 200), P(200, 0, 300)}
                     : std::vector<POINT3D>{};
        ASSERT_EQ(Map(t, kFront, 1, clip), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_EQ(TypesOf(g), (std::vector<int>{primkind::kPolygon, primkind::kHandle}));
        const std::vector<POINT2D> moulding = {{50, 50}, {550, 50}, {550, 750}, {50, 750}};
        ASSERT_EQ(g[0].slots.size(), moulding.size());
        for (size_t i = 0; i < moulding.size(); ++i)
            EXPECT_TRUE(Same(g[0].slots[i], moulding[i])) << i;
        ASSERT_EQ(g[1].slots.size(), 8u);
        const DECORCALL call = CallOf(g[1]);
        EXPECT_EQ(+call.width, uint32_t(kHandleWidth));
        EXPECT_EQ(+call.depth, uint32_t(kHandleDepth));
        EXPECT_EQ(+call.drawing, box_);
        EXPECT_EQ(+call.scale, 1.0);
        EXPECT_GT(+call.x, 0);
        EXPECT_LT(+call.x, 600);
        EXPECT_GT(+call.y, 0);
        EXPECT_LT(+call.y, 800);
    }
}

// Projected, each face point (x, y) becomes O + x u + y v, then the target's view: the
// elevation draws (x, y, z) at (x, z). The call record is carried as it is, in its five 3D
// slots.
TEST_F(DecorFaces, ProjectedDecorLiesOnTheFace) {
    Target flat(false);
    ASSERT_EQ(Map(flat, kFront, 1), 1);
    const DECORCALL expected = CallOf(flat.Last()[1]);

    Target t(true);
    ASSERT_EQ(Map(t, kFront, 0), 1);
    const std::vector<Slot2D> g = t.Last();
    ASSERT_EQ(TypesOf(g), (std::vector<int>{primkind::kPolygon, primkind::kHandle}));
    const std::vector<POINT2D> moulding = {{150, 250}, {650, 250}, {650, 950}, {150, 950}};
    ASSERT_EQ(g[0].slots.size(), moulding.size());
    for (size_t i = 0; i < moulding.size(); ++i)
        EXPECT_TRUE(Same(g[0].slots[i], moulding[i])) << i;
    ASSERT_GE(g[1].slots.size() * sizeof(POINT2D), 5 * sizeof(POINT3D));
    const DECORCALL call = CallOf(g[1]);
    EXPECT_EQ(std::memcmp(&call, &expected, sizeof call), 0);
}

// A perspective receives faces, lines and pictures of a decor (its calls too); anything else
// becomes nothing. An elevation receives every primitive, a positioned one by its first point
// (a text with its characters). A picture keeps its size, turn and file name, its position
// laid on the face.
TEST_F(DecorFaces, WhatEachViewReceives) {
    const int d = Drawing2D(kDecorSet);
    Add2D(kDecorSet, d, primkind::kPolyline,
          {Point2D(0, 1, 10, 0, 1, 20), Point2D(0, 1, 30, 0, 1, 40)});
    PRIM2DPARAMS picture = plan2d::Blank(primkind::kPicture);
    picture.position = Point2D(0, 1, 60, 0, 1, 70);
    picture.dimension = Point2D(0, 1, 200, 0, 1, 100);
    picture.text = "front.bmp";
    Add2D(kDecorSet, d, primkind::kPicture, plan2d::Slots(primkind::kPicture, picture));
    PRIM2DPARAMS arrow = plan2d::Blank(primkind::kArrow);
    arrow.position = Point2D(0, 1, 5, 0, 1, 15);
    arrow.second = Point2D(0, 1, 105, 0, 1, 15);
    Add2D(kDecorSet, d, primkind::kArrow, plan2d::Slots(primkind::kArrow, arrow));
    PRIM2DPARAMS label = plan2d::Blank(primkind::kTextBox);
    label.position = Point2D(0, 1, 300, 0, 1, 400);
    label.dimension = Point2D(0, 1, 0, 0, 1, 25);
    label.text = "Oak";
    Add2D(kDecorSet, d, primkind::kTextBox, plan2d::Slots(primkind::kTextBox, label));
    door_ = d;

    Target flat(false);
    ASSERT_EQ(Map(flat, kFront, 1), 1);
    const std::vector<Slot2D> own = flat.Last();
    ASSERT_EQ(TypesOf(own), (std::vector<int>{primkind::kPolyline, primkind::kPicture}));

    Target perspective(false);
    LookAlongY(400, -5000, 600);
    perspective->perspective = s->perspective;
    ASSERT_EQ(Map(perspective, kFront, 0), 1);
    EXPECT_EQ(TypesOf(perspective.Last()),
              (std::vector<int>{primkind::kPolyline, primkind::kPicture}));

    Target t(true);
    ASSERT_EQ(Map(t, kFront, 0), 1);
    const std::vector<Slot2D> g = t.Last();
    ASSERT_EQ(TypesOf(g), (std::vector<int>{primkind::kPolyline, primkind::kPicture,
                                            primkind::kArrow, primkind::kTextBox}));
    ASSERT_EQ(g[0].slots.size(), 2u);
    EXPECT_TRUE(Same(g[0].slots[0], POINT2D{110, 220}));
    EXPECT_TRUE(Same(g[0].slots[1], POINT2D{130, 240}));

    ASSERT_GE(g[1].slots.size(), 5u);
    EXPECT_TRUE(Same(g[1].slots[0], POINT2D{160, 270}));
    EXPECT_TRUE(Same(g[1].slots[1], own[1].slots[1])) << "the picture's size";
    EXPECT_TRUE(Same(g[1].slots[2], own[1].slots[2])) << "its turn";
    EXPECT_STREQ(reinterpret_cast<const char*>(&g[1].slots[4]), "front.bmp");

    ASSERT_GE(g[2].slots.size(), 1u);
    EXPECT_TRUE(Same(g[2].slots[0], POINT2D{105, 215}));

    ASSERT_GE(g[3].slots.size(), 5u);
    EXPECT_TRUE(Same(g[3].slots[0], POINT2D{400, 600}));
    EXPECT_STREQ(reinterpret_cast<const char*>(&g[3].slots[4]), "Oak");
}

// A scale builds the block at the frame's size divided by it, rounded half up, so that the
// scaled drawing fills the face; a scale of 0 is no scale.
TEST_F(DecorFaces, ScaleKeepsTheDecorOnTheFace) {
    const double none = 0.0, twice = 2.0;
    struct Case {
        const double* scale;
        std::vector<POINT3DD> frame;
        std::vector<POINT2D> moulding;
    } cases[] = {
        {nullptr, kFront, {{50, 50}, {550, 50}, {550, 750}, {50, 750}}},
        {&none, kFront, {{50, 50}, {550, 50}, {550, 750}, {50, 750}}},
        {&twice, kFront, {{100, 100}, {500, 100}, {500, 700}, {100, 700}}},
        {nullptr,
         {{0, 0, 0}, {600.5, 0, 0}, {0, 0, 799.4}},
         {{50, 50}, {551, 50}, {551, 749}, {50, 749}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scale ? *k.scale : -1.0);
        Target t(false);
        ASSERT_EQ(Map(t, k.frame, 1, {}, k.scale), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(g[0].slots.size(), k.moulding.size());
        for (size_t i = 0; i < k.moulding.size(); ++i)
            EXPECT_TRUE(Same(g[0].slots[i], k.moulding[i]))
                << i << ": " << g[0].slots[i].x << "," << g[0].slots[i].y;
    }
}

// A part whose outline was cut by the view's planes has its decor cut by them too; otherwise
// the decor is projected whole. The frame, already in the camera's axes, lies 5000 in front of
// the eye and spreads far beyond the field on both sides.
TEST_F(DecorFaces, ClippedPartClipsItsDecor) {
    LookAlongY(0, -5000, 0);
    const POINT3D eye = s->perspective.eyeCam;
    const double depth = double(eye.y) + 5000;
    const std::vector<POINT3DD> frame = {{double(eye.x) - 100000, depth, double(eye.z) - 1000},
                                         {double(eye.x) + 100000, depth, double(eye.z) - 1000},
                                         {double(eye.x) - 100000, depth, double(eye.z) + 1000}};
    for (int32_t flags : {0, int32_t(kPartClipped)}) {
        SCOPED_TRACE(flags);
        Target t(false);
        t->perspective = s->perspective;
        ASSERT_EQ(Map(t, frame, 0, {}, nullptr, flags), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(+g[0].prim.type, primkind::kPolygon);
        ASSERT_FALSE(g[0].slots.empty());
        int32_t reach = 0;
        for (const POINT2D& p : g[0].slots)
            reach = geom::Max(reach, int32_t(std::abs(p.x)));
        // The edge of the field lies 16000 from the centre of the view.
        if (flags)
            EXPECT_LE(reach, 16001);
        else
            EXPECT_GT(reach, 100000);
    }
}

// Bad arguments and a target that cannot receive the decor report 0 and change nothing.
TEST_F(DecorFaces, MappingNeedsItsArguments) {
    const ENTRY3DPART part = e3d::NewPart(0);
    const DECORBLOCK2D block = Block();
    Target t(false);
    EXPECT_EQ(orvex::MapDecorBlockOnFace(t.get(), {.catalog = c(),
                                             .block = &block,
                                             .frame = kFront.data(),
                                             .colourClass = 5,
                                             .texture = -1,
                                             .buildFlags = uint32_t(kWithCalls)}),
              0);
    EXPECT_EQ(orvex::MapDecorBlockOnFace(t.get(), {.catalog = c(),
                                             .part = &part,
                                             .frame = kFront.data(),
                                             .colourClass = 5,
                                             .texture = -1,
                                             .buildFlags = uint32_t(kWithCalls)}),
              0);
    EXPECT_EQ(orvex::MapDecorBlockOnFace(t.get(), {.catalog = c(),
                                             .part = &part,
                                             .block = &block,
                                             .colourClass = 5,
                                             .texture = -1,
                                             .buildFlags = uint32_t(kWithCalls)}),
              0);
    EXPECT_EQ(orvex::MapDecorBlockOnFace(t.get(), {.part = &part,
                                             .block = &block,
                                             .frame = kFront.data(),
                                             .colourClass = 5,
                                             .texture = -1,
                                             .buildFlags = uint32_t(kWithCalls)}),
              0);
    EXPECT_EQ(+t->layer0.items.count, 0);

    // A store without an entry has nowhere to put the decor.
    SCENE2DSCRATCH empty(uint16_t(kStore3D), 1.0);
    ASSERT_NE(empty.store, nullptr);
    EXPECT_EQ(orvex::MapDecorBlockOnFace(empty.store, {.catalog = c(),
                                                       .part = &part,
                                                       .block = &block,
                                                       .frame = kFront.data(),
                                                       .colourClass = 5,
                                                       .texture = -1,
                                                       .buildFlags = uint32_t(kWithCalls),
                                                       .flat = 1}),
              0);
    EXPECT_EQ(+empty.store->layer0.items.count, 0);
}

// The 2D block is built without snap points (0x2000), and the flat decor without the outline
// modes 0x0F00, which would otherwise reach the build flags of the decor's calls.
TEST_F(DecorFaces, BuildFlagsOfTheCalls) {
    const uint32_t asked = kWithCalls | 0x0F00;
    struct Case {
        int flat;
        uint32_t expected;
    } cases[] = {{1, kWithCalls | 0x2000}, {0, asked | 0x2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flat);
        Target t(true);
        ASSERT_EQ(Map(t, kFront, k.flat, {}, nullptr, 0, asked), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_EQ(TypesOf(g), (std::vector<int>{primkind::kPolygon, primkind::kHandle}));
        EXPECT_EQ(+CallOf(g[1]).buildFlags, k.expected);
    }
}

// A side shorter than 1e-6 maps nothing and reports success; the target is left alone.
TEST_F(DecorFaces, DegenerateFrameMapsNothing) {
    const std::vector<std::vector<POINT3DD>> frames = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 800}},
        {{0, 0, 0}, {600, 0, 0}, {0, 0, 0}},
        {{5, 5, 5}, {5, 5, 5 + 1e-7}, {5, 605, 5}},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        for (int flat : {0, 1}) {
            Target t(false);
            EXPECT_EQ(Map(t, frames[i], flat), 1);
            EXPECT_EQ(+t->layer0.items.count, 0);
            EXPECT_EQ(+t->points0.clusters.count, 0);
        }
    }
}

// A clip outline in face coordinates cuts the decor, built at the width with height 0 (the
// moulding then spans -50 to 50 across). A frame whose coordinates cannot be solved in the
// chosen pair (the sides lie along y and z: the x-z determinant is 0) still maps, the
// determinant taken as 1: every outline point comes out at the origin, too little to cut.
TEST_F(DecorFaces, ClipOutlineCutsAndAnUnsolvableOneStillMaps) {
    {
        Target t(true);
        const std::vector<POINT3DD> frame = {{0, 0, 0}, {600, 0, 0}, {0, 0, 800}};
        const std::vector<POINT3D> clip = {P(0, 0, -100), P(0, 0, 100), P(300, 0, 100),
                                           P(300, 0, -100)};
        ASSERT_EQ(Map(t, frame, 0, clip), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(+g[0].prim.type, primkind::kPolygon);
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, z0 = INT32_MAX, z1 = INT32_MIN;
        for (const POINT2D& p : g[0].slots) {
            x0 = geom::Min(x0, int32_t(p.x)), x1 = geom::Max(x1, int32_t(p.x));
            z0 = geom::Min(z0, int32_t(p.y)), z1 = geom::Max(z1, int32_t(p.y));
        }
        EXPECT_EQ(x0, 50);
        EXPECT_EQ(x1, 300) << "cut by the outline";
        EXPECT_EQ(z0, -50);
        EXPECT_EQ(z1, 50);
    }
    {
        Target t(true);
        const std::vector<POINT3DD> frame = {{0, 0, 0}, {0, 600, 0}, {0, 0, 800}};
        const std::vector<POINT3D> clip = {P(0, 0, 0), P(0, 300, 0), P(0, 300, 800), P(0, 0, 800)};
        ASSERT_EQ(Map(t, frame, 0, clip), 1);
        const std::vector<Slot2D> g = t.Last();
        ASSERT_FALSE(g.empty());
        ASSERT_EQ(+g[0].prim.type, primkind::kPolygon);
        // (x, y) on the face is (0, x, y) in space, drawn at (0, y).
        const std::vector<POINT2D> moulding = {{0, 50}, {0, 50}, {0, -50}, {0, -50}};
        ASSERT_EQ(g[0].slots.size(), moulding.size());
        for (size_t i = 0; i < moulding.size(); ++i)
            EXPECT_TRUE(Same(g[0].slots[i], moulding[i])) << i;
    }
}

// Memory running out while mapping reports 0, and the target keeps what was appended before:
// every failure leaves a start of what a full mapping appends, in step with its points.
TEST_F(DecorFaces, FailedAllocationKeepsWhatWasAppended) {
    Target full(true);
    ASSERT_EQ(Map(full, kFront, 0), 1);
    const std::vector<Slot2D> all = full.Last();

    bool failed = false, kept = false;
    for (int skip = 0; skip < 400; ++skip) {
        Target t(true);
        // A target whose lists are full: each primitive appended makes them grow.
        t->layer0.items.growStep = 1;
        t->points0.clusters.growStep = 1;
        t->points0.items.growStep = 1;
        platform::HeapInjectFailures(skip, 1);
        const int r = Map(t, kFront, 0);
        platform::HeapClearFailures();
        const std::vector<Slot2D> got = t.Last();
        EXPECT_EQ(+t->points0.clusters.count, +t->layer0.items.count) << skip;
        ASSERT_LE(got.size(), all.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(+got[i].prim.type, +all[i].prim.type);
            EXPECT_EQ(got[i].slots.size(), all[i].slots.size());
        }
        if (r == 1) {
            EXPECT_EQ(got.size(), all.size());
            break;
        }
        EXPECT_EQ(r, 0);
        failed = true;
        if (!got.empty()) kept = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(kept) << "a failure while appending keeps the primitives appended before it";
}

// ---------------------------------------------------------------------------------------
// The decor's 3D calls

// A call turns its block into the face's frame: the block's width runs along the first side,
// its depth along the second, its height off the face. A first side along z (vertical) takes
// the plan angle from the second side turned a quarter.
TEST_F(DecorFaces, CallFollowsTheFrame) {
    struct Case {
        const char* name;
        std::vector<POINT3D> frame;
        POINT3D at;      // the call point
        POINT3D extent;  // of the built box
        double turn = 0; // of the call in the face
    } cases[] = {
        {"front", {P(0, 0, 0), P(1000, 0, 0), P(0, 0, 1000)}, P(300, 0, 400), P(100, 30, 20)},
        {"vertical first side",
         {P(0, 0, 0), P(0, 0, 1000), P(1000, 0, 0)},
         P(400, 0, 300),
         P(20, 30, 100)},
        {"turned a quarter in the face",
         {P(0, 0, 0), P(1000, 0, 0), P(0, 0, 1000)},
         P(300, 0, 400),
         P(20, 30, 100),
         geom::kPi / 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        s->Clear();
        ASSERT_EQ(s->NewEntry3D(), 1);
        const DECORCALL call = Call(300, 400, k.turn);
        ASSERT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &call, k.frame.data(), 0, nullptr, 0), 1);
        ASSERT_EQ(s->GetEntryNb(), 6);
        const BOX3D box = LastBox();
        EXPECT_EQ(box.max.x - box.min.x, +k.extent.x);
        EXPECT_EQ(box.max.y - box.min.y, +k.extent.y);
        EXPECT_EQ(box.max.z - box.min.z, +k.extent.z);
        // The call point is a corner of the box.
        EXPECT_TRUE(box.min.x == k.at.x || box.max.x == k.at.x);
        EXPECT_TRUE(box.min.z == k.at.z || box.max.z == k.at.z);
    }
}

// A handle whose call point lies strictly inside its door's decor outline is built; on the
// outline or outside it nothing is built and the call reports success.
TEST_F(DecorFaces, HandleOnTheDoorOutlineIsNotBuilt) {
    const std::vector<POINT3D> frame = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 800)};
    const std::vector<POINT3D> door = {P(0, 0, 0), P(0, 0, 800), P(600, 0, 800), P(600, 0, 0)};
    struct Case {
        int32_t x, y;
        int parts;
    } cases[] = {{300, 400, 6}, {0, 400, 0}, {300, 800, 0}, {600, 800, 0}, {700, 400, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        s->Clear();
        ASSERT_EQ(s->NewEntry3D(), 1);
        const DECORCALL call = Call(k.x, k.y);
        EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &call, frame.data(), 0, door.data(),
                                          int(door.size())),
                  1);
        EXPECT_EQ(s->GetEntryNb(), k.parts);
        EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &call, frame.data(), 0, nullptr, 0), 1);
        EXPECT_EQ(s->GetEntryNb(), k.parts + 6) << "without an outline it is built";
    }
}

// The door front laid flat, its calls kept in a part's layer 1, builds the handle box on the
// part's frame at the handle's point, with the call's finishes on classes 27 to 34. A part whose
// decor is its first primitive keeps its calls within that outline and mirrors them the other
// way.
TEST_F(DecorFaces, PartCallsBuildTheHandles) {
    MATERIAL m;
    m.Init();
    CLR0(&m.pen, 0, 1, RGB(10, 20, 30), &m.brush, 0, RGB(40, 50, 60), 0);
    ASSERT_EQ(c()->UseList(kCatListTextures)->AddItem(&m), 1);
    const int16_t finish = int16_t(c()->UseList(kCatListTextures)->count - 1);
    auto* h = static_cast<MODELCHOICE*>(handles_.UseItem(0));
    h->textures[0] = finish;

    const std::vector<POINT3D> frame = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 800)};
    const std::vector<POINT3DD> frameD = {{0, 0, 0}, {600, 0, 0}, {0, 0, 800}};
    const Points3D door = {P(0, 0, 0), P(0, 0, 800), P(600, 0, 800), P(600, 0, 0)};
    for (int32_t flags : {0, int32_t(kPartDecorFirst), int32_t(kPartMirrored)}) {
        SCOPED_TRACE(flags);
        SCENE2DSCRATCH source(uint16_t(kStore3D), 1.0);
        ASSERT_NE(source.store, nullptr);
        ENTRY3DPART part = e3d::NewPart(flags);
        ASSERT_EQ(source.store->AddEntry3DPart(&part, 0), 1);
        const DRAWPRIM face = e3d::FacePrimitive(RGB(200, 200, 200));
        ASSERT_EQ(source.store->AddLastEntryPrimitive3D(&face, door.data(), int(door.size())), 1);

        SCENE2DSCRATCH decor(uint16_t(kStore3D), 1.0);
        ASSERT_NE(decor.store, nullptr);
        ASSERT_EQ(decor.store->NewEntry(), 1);
        const ENTRY3DPART copy = e3d::NewPart(flags);
        const DECORBLOCK2D block = Block();
        ASSERT_EQ(orvex::MapDecorBlockOnFace(decor.store, {.catalog = c(),
                                                           .part = &copy,
                                                           .block = &block,
                                                           .frame = frameD.data(),
                                                           .colourClass = 5,
                                                           .texture = -1,
                                                           .buildFlags = uint32_t(kWithCalls),
                                                           .flat = 1}),
                  1);
        const std::vector<Slot2D> laid = LayerOf(decor.store, 0);
        ASSERT_EQ(TypesOf(laid), (std::vector<int>{primkind::kPolygon, primkind::kHandle}));
        const DECORCALL call = CallOf(laid[1]);
        EXPECT_EQ(+call.textures[0], finish);
        ASSERT_EQ(source.store->PutEntryFromScene2D(0, decor.store, 1), 1);

        s->Clear();
        ASSERT_EQ(s->NewEntry3D(), 1);
        ASSERT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, 0, frame.data()), 1);
        ASSERT_EQ(s->GetEntryNb(), 6);
        const BOX3D box = LastBox();
        EXPECT_EQ(box.max.x - box.min.x, kHandleWidth);
        EXPECT_EQ(box.max.z - box.min.z, kHandleDepth);
        EXPECT_EQ(box.max.y - box.min.y, kHandleHeight);
        EXPECT_TRUE(box.min.x == call.x || box.max.x == call.x);
        EXPECT_TRUE(box.min.z == call.y || box.max.z == call.y);
        const bool mirrored = flags != 0;
        EXPECT_EQ((Part(0).flags & kPartMirrored) != 0, mirrored);
        for (int e = 0; e < 6; ++e) {
            const std::vector<Slot2D> prims = LayerOf(s, e);
            ASSERT_FALSE(prims.empty());
            EXPECT_EQ(+prims[0].prim.value, finish) << e;
            EXPECT_EQ(+prims[0].prim.brush.color, uint32_t(RGB(40, 50, 60))) << e;
        }
    }
}

// A call on a frame without extent has nowhere to go: nothing is built and it reports success
// (its point would be a division by a side of 0). A call without record or frame fails.
TEST_F(DecorFaces, CallOnADegenerateFrameBuildsNothing) {
    const DECORCALL call = Call(300, 400);
    const std::vector<std::vector<POINT3D>> frames = {
        {P(10, 10, 10), P(10, 10, 10), P(10, 10, 900)},
        {P(10, 10, 10), P(900, 10, 10), P(10, 10, 10)},
    };
    for (const auto& frame : frames) {
        EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &call, frame.data(), 0, nullptr, 0), 1);
        EXPECT_EQ(s->GetEntryNb(), 0);
    }
    const std::vector<POINT3D> frame = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 800)};
    EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, nullptr, frame.data(), 0, nullptr, 0), 0);
    EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &call, nullptr, 0, nullptr, 0), 0);
    // A called drawing the catalogue does not have fails as the 3D builder does.
    DECORCALL missing = call;
    missing.drawing = 999;
    EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &missing, frame.data(), 0, nullptr, 0), 0);
    // No called drawing: nothing to build.
    DECORCALL none = call;
    none.drawing = -1;
    EXPECT_EQ(orvex::BuildDecorCall3D(s, c(), 0, &none, frame.data(), 0, nullptr, 0), 1);
    EXPECT_EQ(s->GetEntryNb(), 0);
}

// Calls of a part are built one after the other; a part without calls, or whose layer 1
// holds none, builds nothing and reports success; bad arguments report 0.
TEST_F(DecorFaces, PartCallsEdges) {
    const std::vector<POINT3D> frame = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 800)};
    SCENE2DSCRATCH source(uint16_t(kStore3D), 1.0);
    ASSERT_NE(source.store, nullptr);
    ENTRY3DPART part = e3d::NewPart(0);
    ASSERT_EQ(source.store->AddEntry3DPart(&part, 0), 1);
    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, 0, frame.data()), 1);
    EXPECT_EQ(s->GetEntryNb(), 0);

    SCENE2DSCRATCH calls(uint16_t(kStorePlan), 1.0);
    ASSERT_NE(calls.store, nullptr);
    for (int32_t x : {100, 400}) {
        DRAWPRIM d;
        d.Init(primkind::kHandle);
        const DECORCALL call = Call(x, 300);
        POINT2D slots[8];
        std::memcpy(slots, &call, sizeof slots);
        ASSERT_EQ(calls.store->AddEntryPrimitive(0, d, slots, 8), 1);
        // A damaged call holding less than its record is passed over.
        ASSERT_EQ(calls.store->AddEntryPrimitive(0, d, slots, 7), 1);
    }
    ASSERT_EQ(source.store->PutEntryFromScene2D(0, calls.store, 1), 1);
    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, 0, frame.data()), 1);
    EXPECT_EQ(s->GetEntryNb(), 12);

    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, nullptr, 0, frame.data()), 0);
    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, 1, frame.data()), 0);
    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, -1, frame.data()), 0);
    EXPECT_EQ(orvex::BuildPartDecorCalls3D(s, c(), 0, source.store, 0, nullptr), 0);
    EXPECT_EQ(s->GetEntryNb(), 12);
}

} // namespace
