// Plan entries from catalogue blocks: small hand-built drawings evaluated into a plan store
// (snap points, filters, block calls and their nesting guard, placement, tiles, mouldings,
// damaged drawings) and a real block of the demo catalogue read from memory and from its file;
// clipping of entries by a region.
#include "engine/geometry/geomath.h"
#include "engine/base/hooks.h"
#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/plan_blocks.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/process.h"
#include "platform/user/window.h"
#include "tests/engine/model/view/plan_params.h"
#include "tests/engine/catalog/test_catalog_support.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "engine/model/view/plan_block_entry.h"
#include "engine/model/view/plan_tiling.h"
#include "engine/model/view/scene2d_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Points compared by value in the expectations (found by argument lookup, so global).
static bool operator==(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

using geom::kPi;

VPOINT2D At(int x, int y) {
    VPOINT2D v;
    v.Init();
    v.Set(0, 1, int16_t(x), 0, 1, int16_t(y));
    return v;
}
// A point as fractions of the object's width and depth.
VPOINT2D Ratio(int xn, int xd, int yn, int yd) {
    VPOINT2D v;
    v.Init();
    v.Set(int16_t(xn), int16_t(xd), 0, int16_t(yn), int16_t(yd), 0);
    return v;
}
// The rectangle of the object's width and depth.
std::vector<VPOINT2D> Box() {
    return {Ratio(0, 1, 0, 1), Ratio(1, 1, 0, 1), Ratio(1, 1, 1, 1), Ratio(0, 1, 1, 1)};
}

struct Got {
    int type;
    int colourClass;
    int flags;
    int intensity;
    std::vector<POINT2D> slots;
};

// The layer-0 primitives of an entry (the last one by default) with their slots.
std::vector<Got> EntryOf(const SCENE2D* s, int e = -1) {
    std::vector<Got> out;
    if (e < 0) e = s->layer0.clusters.count - 1;
    INDEX d{0, 0};
    s->layer0.UseCluster(&d, e);
    for (int k = 0; k < d.count; ++k) {
        DRAWPRIM p;
        std::memcpy(static_cast<void*>(&p), s->layer0.UseItemInCluster(e, k), sizeof p);
        int32_t n = 0;
        const auto* q = static_cast<const POINT2D*>(s->points0.UseCluster(d.first + k, &n));
        Got g{p.type, p.colourClass, p.flags, p.intensity, {}};
        if (q && n > 0) g.slots.assign(q, q + n);
        out.push_back(g);
    }
    return out;
}
std::vector<int> TypesOf(const std::vector<Got>& g) {
    std::vector<int> t;
    for (const Got& x : g)
        t.push_back(x.type);
    return t;
}

// What a build asks for; the defaults build the whole drawing of an object of 600 x 580 in
// place.
struct Request {
    int set = 0;
    int drawing = 0;
    int index = -1;
    std::vector<int32_t> sets;
    int32_t dx = 0, dy = 0, L = 600, P = 580;
    double angle = 0;
    std::vector<POINT2D> outline;
    const double* scale = nullptr;
    uint8_t colourClass = 5;
    int32_t value = -1;
    int8_t intensity = 0;
    const CONSTVAL* constants = nullptr;
    uint32_t flags = 0;
    const LIST* handles = nullptr;
};

class PlanBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = cattest::NewCatalogue();
        while (c()->UseList(kCatListGeometrySets)->count < 5)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
        store_ = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        store_->Create(kStorePlan);
        ASSERT_EQ(store_->NewEntry(), 1);
        SCENE2D_ResetBlockNesting();
        platform::ClearDebugOutput();
    }
    void TearDown() override {
        store_->Destroy();
        std::free(store_);
        SCENE2D_ResetBlockNesting();
        platform::ClearDebugOutput();
    }
    CATALOG* c() { return cat_.get(); }

    // A new drawing of a set; its number.
    int Drawing(int set = 0) {
        uint8_t rec[k2DDrawingSize] = {};
        std::snprintf(reinterpret_cast<char*>(rec), 25, "D%d", c()->Get2DDrawingNb(set, 0));
        EXPECT_EQ(D2150(c(), rec, set), 1);
        return c()->Get2DDrawingNb(set, 0) - 1;
    }
    struct Prim {
        uint8_t kind;
        std::vector<VPOINT2D> slots;
        uint8_t colourClass = 2;
        uint8_t flagsA = 0;
        uint8_t flagsB = 0;
        int8_t intensity = 0;
    };
    void Add(int set, int drawing, const Prim& p) {
        PRIMITIVE r;
        r.Init(p.kind);
        r.colourClass = p.colourClass;
        r.flagsA = p.flagsA;
        r.flagsB = p.flagsB;
        r.layer = uint8_t(p.intensity);
        ASSERT_EQ(D2160(c(), &r, p.slots.data(), int(p.slots.size()), set, drawing), 1);
    }
    static std::vector<VPOINT2D> Params(int kind, const PRIM2DPARAMS& q) {
        return plan2d::Slots(kind, q);
    }
    static PRIM2DPARAMS Blank(int kind) { return plan2d::Blank(kind); }
    // A snap point of a kind at a point with an angle in degrees.
    static Prim Snap(int kind, int x, int y, int degrees) {
        PRIM2DPARAMS q = Blank(kind);
        q.position = At(x, y);
        q.angle = int16_t(degrees);
        return Prim{uint8_t(kind), Params(kind, q)};
    }
    // A 2D drawing's call at a point, of a size, turned, of a drawing of a set.
    static Prim Call(int set, int drawing, int x, int y, int w, int d, int degrees) {
        PRIM2DPARAMS q = Blank(primkind::kCall2D);
        q.position = At(x, y);
        q.dimension = At(w, d);
        q.angle = int16_t(degrees);
        q.pair[0] = int16_t(set);
        q.pair[1] = int16_t(drawing);
        return Prim{primkind::kCall2D, Params(primkind::kCall2D, q)};
    }

    // A new texture of the catalogue drawn in one colour; its rank.
    int16_t Material(uint32_t colour) { return cattest::AddColourMaterial(c(), colour); }

    int Build(const Request& r, SCENE2D* into = nullptr) {
        return orvex::BuildEntry2D((into ? into : store_),
                                   {.catalog = c(),
                                    .file = 0,
                                    .set = r.set,
                                    .drawing = r.drawing,
                                    .sets = r.sets.data(),
                                    .setCount = int(r.sets.size()),
                                    .scale = r.scale,
                                    .colourClass = r.colourClass,
                                    .value = r.value,
                                    .intensityOffset = r.intensity,
                                    .constants = r.constants,
                                    .drawFlags = r.flags},
                                   r.index, r.handles, r.dx, r.dy, r.L, r.P, r.angle,
                                   r.outline.empty() ? nullptr : r.outline.data(),
                                   int(r.outline.size()));
    }
    std::vector<Got> Entry() const { return EntryOf(store_); }
    static std::vector<int> Types(const std::vector<Got>& g) { return TypesOf(g); }
    static int LoopMessages() {
        int n = 0;
        for (const orvex::MessageBoxRecord& b : orvex::MessageBoxLog())
            if (b.text == "Loop in 2D call" && b.nullCaption && b.style == orvex::kMbOk &&
                b.answer == orvex::kIdOk)
                ++n;
        return n;
    }

    cattest::CatalogPtr cat_;
    SCENE2D* store_ = nullptr;
};

} // namespace

// A top view of one polygon gets the default snap points; a presentation keeps the polygon.
TEST_F(PlanBlocks, TopViewGetsDefaultSnapPointsPresentationDoesNot) {
    const int top = Drawing(0);
    Add(0, top, {primkind::kPolygon, Box()});
    const int shown = Drawing(kSetPresentations);
    Add(kSetPresentations, shown, {primkind::kPolygon, Box()});

    Request r;
    ASSERT_EQ(Build(r), 1);
    std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kLeftAnchor,
                                          primkind::kRightAnchor}));
    EXPECT_EQ(g[0].slots, (std::vector<POINT2D>{{0, 0}, {600, 0}, {600, 580}, {0, 580}}));
    EXPECT_EQ(g[1].colourClass, 253);
    EXPECT_EQ(g[1].slots[0], (POINT2D{0, 0}));
    EXPECT_EQ(DRAWPRIM_SlotDouble(g[1].slots[1]), 0.0);
    EXPECT_EQ(g[2].colourClass, 253);
    EXPECT_EQ(g[2].slots[0], (POINT2D{600, 0}));
    EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(g[2].slots[1]), kPi);

    ASSERT_EQ(store_->NewEntry(), 1);
    r.set = kSetPresentations;
    r.drawing = shown;
    ASSERT_EQ(Build(r), 1);
    EXPECT_EQ(Types(Entry()), (std::vector<int>{primkind::kPolygon}));
}

// A drawing's own left anchor at the origin stands for the default one; a scale moves the
// default right anchor, and a scale of next to nothing counts as none.
TEST_F(PlanBlocks, OwnAnchorsAndScale) {
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolygon, Box()});
    Add(0, d, Snap(primkind::kLeftAnchor, 0, 0, 0));
    const double two = 2.0, tiny = 1e-10, least = 1e-9;
    struct Case {
        const double* scale;
        int rightX;
        int polygonX;
    } cases[] = {{nullptr, 600, 600}, {&two, 1200, 1200}, {&tiny, 600, 600}, {&least, 600, 600}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rightX);
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.scale = k.scale;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kLeftAnchor,
                                              primkind::kRightAnchor}));
        EXPECT_EQ(g[0].slots[1].x, k.polygonX);
        EXPECT_NE(g[1].colourClass, 253) << "the drawing's own anchor, no default one";
        EXPECT_EQ(g[2].slots[0].x, k.rightX);
    }
}

// Mirror x turns a left anchor at angle a into a right one at pi - a, mirror y into a right
// one at -a; both keep the kind and give a - pi. The call's angle and move come after.
TEST_F(PlanBlocks, MirrorsOfSnapPoints) {
    const int d = Drawing(0);
    Add(0, d, Snap(primkind::kLeftAnchor, 100, 40, 30));
    const double a = 30 * kPi / 180;
    struct Case {
        uint32_t flags;
        int type;
        POINT2D at;
        double angle;
    } cases[] = {{kBuild2DMirrorX, primkind::kRightAnchor, {-100, 40}, kPi - a},
                 {kBuild2DMirrorY, primkind::kRightAnchor, {100, -40}, -a},
                 {kBuild2DMirrorX | kBuild2DMirrorY, primkind::kLeftAnchor, {-100, -40}, a - kPi},
                 {0, primkind::kLeftAnchor, {100, 40}, a}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.flags = k.flags | kBuild2DCalled; // no default snap points
        ASSERT_EQ(Build(r), 1);
        std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{k.type}));
        EXPECT_EQ(g[0].slots[0], k.at);
        EXPECT_NEAR(DRAWPRIM_SlotDouble(g[0].slots[1]), k.angle, 1e-12);

        // Then turned a quarter and moved.
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        r.angle = kPi / 2;
        r.dx = 1000;
        r.dy = 7;
        ASSERT_EQ(Build(r), 1);
        g = Entry();
        EXPECT_EQ(g[0].slots[0], (POINT2D{1000 - k.at.y, 7 + k.at.x}));
        EXPECT_NEAR(DRAWPRIM_SlotDouble(g[0].slots[1]), k.angle + kPi / 2, 1e-12);
    }
}

// An entry that would start with a right anchor starts with what follows it.
TEST_F(PlanBlocks, RightAnchorFirstChangesPlaceWithTheNext) {
    const int d = Drawing(0);
    Add(0, d, Snap(primkind::kRightAnchor, 5, 5, 0));
    Add(0, d, {primkind::kPolygon, Box()});
    Request r;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    const std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kRightAnchor}));
    EXPECT_EQ(g[0].slots.size(), 4u);
    EXPECT_EQ(g[1].slots[0], (POINT2D{5, 5}));
}

// The requested index counts only the primitives that pass the filters: with primitive 1
// dropped by the handing, index 2 builds the raw primitive 3.
TEST_F(PlanBlocks, PrimitiveIndexSkipsFilteredPrimitives) {
    const int d = Drawing(0);
    for (int k = 0; k < 4; ++k) {
        Prim p{primkind::kPolyline, {At(k * 10, 0), At(k * 10, 5)}};
        if (k == 1) p.flagsA = 0x4; // right handing only
        Add(0, d, p);
    }
    struct Case {
        uint32_t flags;
        int x;
    } cases[] = {{kBuild2DCalled | kBuild2DSkipA04, 30},
                 {kBuild2DCalled | kBuild2DSkipA02, 20},
                 {kBuild2DCalled, 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.index = 2;
        r.flags = k.flags;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].slots[0].x, k.x);
    }
    // Every filter of the draw flags.
    const int f = Drawing(0);
    Add(0, f, Snap(primkind::kLeftAnchor, 0, 0, 0));
    Add(0, f, Prim{primkind::kPolyline, {At(0, 0), At(1, 1)}, 2, 0x2});
    Add(0, f, Prim{primkind::kPolyline, {At(0, 0), At(2, 2)}, 2, 0, 0x8});
    Add(0, f, Prim{primkind::kPolyline, {At(0, 0), At(3, 3)}, 2, 0, 0x4});
    struct Filter {
        uint32_t flags;
        std::vector<int> kept; // the y of each line's end, -1 for the anchor
    } filters[] = {{kBuild2DCalled, {-1, 1, 2, 3}},
                   {kBuild2DCalled | kBuild2DNoSnaps, {1, 2, 3}},
                   {kBuild2DCalled | kBuild2DSkipA02, {-1, 2, 3}},
                   {kBuild2DCalled | kBuild2DSkipB08, {-1, 1, 3}},
                   {kBuild2DCalled | kBuild2DSkipB04, {-1, 1, 2}}};
    for (const Filter& k : filters) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.drawing = f;
        r.flags = k.flags;
        ASSERT_EQ(Build(r), 1);
        std::vector<int> kept;
        for (const Got& g : Entry())
            kept.push_back(g.type == primkind::kLeftAnchor ? -1 : g.slots[1].y);
        EXPECT_EQ(kept, k.kept);
    }
}

// A block call builds the called drawing at its position, size and angle; the call of set 4
// builds once per listed set and nothing with an empty list.
TEST_F(PlanBlocks, BlockCallsAndSetLists) {
    const int called = Drawing(0);
    Add(0, called, {primkind::kPolygon, Box()});
    const int shown = Drawing(kSetPresentations);
    Add(kSetPresentations, shown, {primkind::kPolyline, {Ratio(0, 1, 0, 1), Ratio(1, 1, 1, 1)}});
    const int caller = Drawing(0);
    Add(0, caller, Call(0, called, 100, 50, 200, 100, 90));
    ASSERT_EQ(shown, called) << "the same number in both sets";
    const int each = Drawing(0);
    Add(0, each, Call(kSetEachListed, called, 0, 0, 200, 100, 0));

    Request r;
    r.drawing = caller;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon}));
    EXPECT_EQ(g[0].slots, (std::vector<POINT2D>{{100, 50}, {100, 250}, {0, 250}, {0, 50}}));

    struct Case {
        std::vector<int32_t> sets;
        std::vector<int> types;
    } cases[] = {{{}, {}},
                 {{kSetPresentations}, {primkind::kPolyline}},
                 {{0, kSetPresentations}, {primkind::kPolygon, primkind::kPolyline}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sets.size());
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request e;
        e.drawing = each;
        e.sets = k.sets;
        e.flags = kBuild2DCalled;
        ASSERT_EQ(Build(e), 1);
        EXPECT_EQ(Types(Entry()), k.types);
    }
    EXPECT_EQ(SCENE2D_GetBlockNestingDepth(), -1);
}

// A block call hands on its own colour class and value, or the caller's for class 1 (as the
// build's flags remap it), and its intensity added to the caller's offset, held within a byte:
// the called drawing's class-1 primitive draws in what was handed on, its own-class primitive
// keeps its material and takes the intensity.
TEST_F(PlanBlocks, CallsHandOnTheirColourValueAndIntensity) {
    const int16_t callerMat = Material(0x0000FF), callMat = Material(0x00FF00),
                  ownMat = Material(0xFF0000);
    const int called = Drawing(0);
    Add(0, called, {primkind::kPolygon, Box(), 1});
    Add(0, called, {primkind::kPolyline, {At(0, 0), At(10, 0)}, 3});
    c()->Use2DPrimitive(0, called, 1)->texture = ownMat;
    struct Case {
        uint8_t callerClass;
        uint32_t flags;
        uint8_t callClass;
        int8_t callIntensity, offset;
        int wantClass;
        int16_t wantValue;
        uint32_t wantColour;
        int wantIntensity;
    } cases[] = {
        {5, 0, 1, 0, 0, 5, callerMat, 0x0000FF, 0},
        {5, 0, 7, 0, 0, 7, callMat, 0x00FF00, 0},
        {5, 0, 1, 20, 30, 5, callerMat, 0x0000FF, 50},
        {5, 0, 7, 100, 100, 7, callMat, 0x00FF00, 127},
        {5, 0, 1, -100, -100, 5, callerMat, 0x0000FF, -128},
        {19, 0x800000, 1, 0, 0, 11, callerMat, 0x0000FF, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.callerClass) << "/" << int(k.callClass) << "/"
                                        << int(k.callIntensity) << "/" << int(k.offset));
        const int caller = Drawing(0);
        Prim call = Call(0, called, 0, 0, 100, 100, 0);
        call.colourClass = k.callClass;
        call.intensity = k.callIntensity;
        Add(0, caller, call);
        c()->Use2DPrimitive(0, caller, 0)->texture = callMat;
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.drawing = caller;
        r.colourClass = k.callerClass;
        r.value = callerMat;
        r.intensity = k.offset;
        r.flags = kBuild2DCalled | k.flags;
        ASSERT_EQ(Build(r), 1);
        INDEX d{0, 0};
        store_->layer0.UseCluster(&d, 0);
        ASSERT_EQ(d.count, 2);
        DRAWPRIM p[2];
        for (int i = 0; i < 2; ++i)
            std::memcpy(static_cast<void*>(&p[i]), store_->layer0.UseItemInCluster(0, i),
                        sizeof p[i]);
        EXPECT_EQ(+p[0].colourClass, k.wantClass);
        EXPECT_EQ(+p[0].value, k.wantValue);
        EXPECT_EQ(+p[0].brush.color, k.wantColour);
        EXPECT_EQ(+p[0].intensity, k.wantIntensity);
        EXPECT_EQ(+p[1].colourClass, 3);
        EXPECT_EQ(+p[1].value, ownMat);
        EXPECT_EQ(+p[1].pen.color, 0xFF0000u);
        EXPECT_EQ(+p[1].intensity, k.wantIntensity);
    }
}

// A call in a build along the outline hands the outline on, so the called drawing follows it
// too; a call of each listed set builds its drawings on their own, without it.
TEST_F(PlanBlocks, CallsAlongTheOutline) {
    const int called = Drawing(0);
    Add(0, called, {primkind::kPolyline, {At(0, -20)}});
    const int one = Drawing(0);
    Add(0, one, Call(0, called, 0, 0, 600, 580, 0));
    const int each = Drawing(0);
    Add(0, each, Call(kSetEachListed, called, 0, 0, 600, 580, 0));
    const std::vector<POINT2D> path = {{0, 0}, {1000, 0}, {1000, 800}};
    struct Case {
        int drawing;
        std::vector<POINT2D> points;
    } cases[] = {{one, {{0, -20}, {1020, -20}, {1020, 800}}}, {each, {{0, -20}}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.points.size());
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.drawing = k.drawing;
        r.sets = {0};
        r.outline = path;
        r.flags = kBuild2DCalled | kBuild2DAlongOutline;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolyline}));
        EXPECT_EQ(g[0].slots, k.points);
    }
    EXPECT_EQ(SCENE2D_GetBlockNestingDepth(), -1);
}

// A drawing calling itself is cut off at the nesting limit: the build succeeds with one copy
// per level, says "Loop in 2D call" once and leaves the nesting idle; two calls of itself do
// not multiply without end.
TEST_F(PlanBlocks, SelfCallingDrawingIsCutOff) {
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolyline, {At(0, 0), At(10, 0)}});
    Add(0, d, Call(0, d, 0, 0, 100, 100, 0));
    const int twice = Drawing(0);
    Add(0, twice, {primkind::kPolyline, {At(0, 0), At(10, 0)}});
    Add(0, twice, Call(0, twice, 0, 0, 100, 100, 0));
    Add(0, twice, Call(0, twice, 0, 0, 100, 100, 0));
    for (int drawing : {d, twice}) {
        SCOPED_TRACE(drawing);
        orvex::ClearMessageBoxLog();
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.drawing = drawing;
        r.flags = kBuild2DCalled;
        ASSERT_EQ(Build(r), 1);
        EXPECT_EQ(Entry().size(), size_t(kMaxBlockCallNesting));
        EXPECT_EQ(LoopMessages(), 1);
        EXPECT_EQ(SCENE2D_GetBlockNestingDepth(), -1);
    }
    // A build after the loop nests again as deep as it needs.
    const int called = Drawing(0);
    Add(0, called, {primkind::kPolygon, Box()});
    const int caller = Drawing(0);
    Add(0, caller, Call(0, called, 0, 0, 10, 10, 0));
    ASSERT_EQ(store_->ClearEntries(0, 1), 1);
    Request r;
    r.drawing = caller;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    EXPECT_EQ(Types(Entry()), (std::vector<int>{primkind::kPolygon}));
}

// The end point of an arrow gives its length and direction; an end at the position gives
// length 0 and angle 0.
TEST_F(PlanBlocks, ArrowLengthAndAngle) {
    const int d = Drawing(0);
    for (POINT2D end : {POINT2D{100, 50}, POINT2D{100, 150}}) {
        PRIM2DPARAMS q = Blank(primkind::kArrow);
        q.position = At(100, 50);
        q.second = At(end.x, end.y);
        q.length = 12;
        Add(0, d, Prim{primkind::kArrow, Params(primkind::kArrow, q)});
    }
    const double two = 2.0;
    for (const double* scale : {static_cast<const double*>(nullptr), &two}) {
        const int f = scale ? 2 : 1;
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.flags = kBuild2DCalled;
        r.scale = scale;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{primkind::kArrow, primkind::kArrow}));
        // position, size {length, shaft}, angle, values
        EXPECT_EQ(g[0].slots[0], (POINT2D{100 * f, 50 * f}));
        EXPECT_EQ(g[0].slots[1], (POINT2D{0, 12 * f}));
        EXPECT_EQ(DRAWPRIM_SlotDouble(g[0].slots[2]), 0.0);
        EXPECT_EQ(g[1].slots[1], (POINT2D{100 * f, 12 * f}));
        EXPECT_DOUBLE_EQ(DRAWPRIM_SlotDouble(g[1].slots[2]), kPi / 2);
    }
}

// A tiling primitive with fewer than 3 points tiles the object's own rectangle with its tile
// drawing; an area polygon is cut where it cuts the cells.
TEST_F(PlanBlocks, TilingLaysTheTileOverTheArea) {
    const int tile = Drawing(0);
    Add(0, tile, {primkind::kPolygon, Box()});
    const int d = Drawing(0);
    PRIM2DPARAMS q = Blank(primkind::kTiles);
    q.position = At(0, 0);
    q.dimension = At(100, 100);
    q.pair[0] = 0;
    q.pair[1] = int16_t(tile);
    Add(0, d, Prim{primkind::kTiles, Params(primkind::kTiles, q)});
    Request r;
    r.drawing = d;
    r.L = 300;
    r.P = 200;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    std::vector<Got> g = Entry();
    ASSERT_EQ(g.size(), 6u);
    std::vector<POINT2D> corners;
    for (const Got& x : g) {
        ASSERT_EQ(x.type, primkind::kPolygon);
        ASSERT_EQ(x.slots.size(), 4u);
        corners.push_back(x.slots[0]);
        EXPECT_EQ(x.slots[2].x - x.slots[0].x, 100);
        EXPECT_EQ(x.slots[2].y - x.slots[0].y, 100);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NE(std::find(corners.begin(), corners.end(), POINT2D{i * 100, j * 100}),
                      corners.end())
                << i << "," << j;

    // Over a triangle half of the rectangle: cut cells hold their part only.
    const int t = Drawing(0);
    q.points = nullptr;
    std::vector<VPOINT2D> slots = Params(primkind::kTiles, q);
    for (const VPOINT2D& v : {At(0, 0), At(200, 0), At(0, 200)})
        slots.push_back(v);
    Add(0, t, Prim{primkind::kTiles, slots});
    ASSERT_EQ(store_->ClearEntries(0, 1), 1);
    r.drawing = t;
    ASSERT_EQ(Build(r), 1);
    double area = 0;
    for (const Got& x : Entry()) {
        ASSERT_EQ(x.type, primkind::kPolygon);
        area += POINT2D::Polygon_GetArea(x.slots.data(), int(x.slots.size()), nullptr);
    }
    EXPECT_NEAR(area, 20000, 300);
}

// Moulding strips are shaded by their direction: an even profile intensity of 20 on a segment
// at 36 degrees gives -20 plus the offset, an odd 21 gives 21 plus the offset.
TEST_F(PlanBlocks, MouldingShadesStripsByDirection) {
    const POINT2D path[2] = {{0, 0}, {809, 588}}; // 36 degrees
    struct Case {
        int8_t intensity;
        int8_t offset;
        int expected;
    } cases[] = {{20, 0, -20}, {20, 5, -15}, {21, 0, 21}, {21, 5, 26}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.intensity) * 10 + k.offset);
        const int d = Drawing(0);
        Add(0, d,
            Prim{primkind::kPolygon,
                 {At(0, 0), At(1000, 0), At(1000, -30), At(0, -30)},
                 2,
                 0,
                 0,
                 k.intensity});
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        const POINT2D at{0, 0}, size{1000, 30};
        const double angle = 0;
        ASSERT_EQ(orvex::BuildMoulding2D(store_,
                                         {.catalog = c(),
                                          .drawing = d,
                                          .colourClass = 5,
                                          .value = -1,
                                          .intensityOffset = k.offset,
                                          .drawFlags = kBuild2DCalled},
                                         &at, &size, &angle, path, 2),
                  1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kPolyline}))
            << "a strip and the last primitive's line";
        EXPECT_EQ(g[0].intensity, k.expected);
        EXPECT_TRUE(g[0].flags & 0x40);
        EXPECT_FALSE(g[1].flags & 0x40);
        ASSERT_EQ(g[0].slots.size(), 4u);
        // The strip lies along the path, 30 units to its side.
        EXPECT_NEAR(g[0].slots[0].GetDistanceTo(&g[0].slots[3]), 30, 1.5);
    }
    // Nothing to sweep: nothing done, success.
    const POINT2D at{0, 0}, size{1000, 30};
    const double angle = 0;
    const PLANDRAWING none{.catalog = c(), .drawing = -1, .colourClass = 5, .value = -1};
    EXPECT_EQ(orvex::BuildMoulding2D(store_, none, &at, &size, &angle, path, 2), 1);
    const PLANDRAWING first{.catalog = c(), .drawing = 0, .colourClass = 5, .value = -1};
    EXPECT_EQ(orvex::BuildMoulding2D(store_, first, &at, &size, &angle, nullptr, 0), 1);
}

// The outermost build cuts the symbol to the object's outline: a flat outline empties the
// entry, an outline of 2 points leaves it whole.
TEST_F(PlanBlocks, OutlineCutAtTheOutermostBuild) {
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolygon, Box()});
    struct Case {
        std::vector<POINT2D> outline;
        std::vector<int> types;
        int maxX;
    } cases[] = {{{{0, 0}, {300, 0}, {600, 0}}, {}, 0},
                 {{{0, 0}, {300, 300}},
                  {primkind::kPolygon, primkind::kLeftAnchor, primkind::kRightAnchor},
                  600},
                 {{{0, 0}, {300, 0}, {300, 580}, {0, 580}},
                  {primkind::kPolygon, primkind::kLeftAnchor, primkind::kRightAnchor},
                  300}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.outline.size());
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.outline = k.outline;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        EXPECT_EQ(Types(g), k.types);
        if (!g.empty()) {
            int maxX = 0;
            for (const POINT2D& p : g[0].slots)
                maxX = std::max(maxX, p.x);
            EXPECT_EQ(maxX, k.maxX);
        }
    }
}

// Damaged drawings: slots missing for what the parameter word names, a text without its end,
// a packed primitive: read only as far as their clusters hold them.
TEST_F(PlanBlocks, DamagedDrawingsAreReadWithinTheirClusters) {
    const int d = Drawing(0);
    for (int k = 0; k < 4; ++k)
        Add(0, d, {primkind::kPolygon, {At(0, 0), At(1, 1), At(2, 3)}});
    const DRAWINGGROUP g0 = CATALOG_2DGroup(0);
    // A text primitive with its position only.
    PRIMITIVE text;
    text.Init(primkind::kTextBox);
    text.colourClass = 2;
    const VPOINT2D onlyPosition[1] = {At(7, 8)};
    ASSERT_EQ(CATALOG_PutGroupPrimitiveRaw(c(), g0, &text, onlyPosition, 1, d, 0), 1);
    // A text that fills its slots without an end.
    VPOINT2D noEnd[4] = {At(1, 2), At(3, 4), At(0, 0), At(0, 0)};
    std::memset(&noEnd[3], 'A', sizeof noEnd[3]);
    ASSERT_EQ(CATALOG_PutGroupPrimitiveRaw(c(), g0, &text, noEnd, 4, d, 1), 1);
    // A block call without its values slot.
    PRIMITIVE call;
    call.Init(primkind::kCall2D);
    const VPOINT2D callSlots[2] = {At(0, 0), At(10, 10)};
    ASSERT_EQ(CATALOG_PutGroupPrimitiveRaw(c(), g0, &call, callSlots, 2, d, 2), 1);
    // A packed polygon of one slot: four pairs, the last two repeating.
    PRIMITIVE packed;
    packed.Init(primkind::kPolygon);
    packed.flagsB = kPrimPacked;
    const PACKPOINT2D pairs[4] = {{0, 0}, {16384, 0}, {16384, 16384}, {16384, 16384}};
    ASSERT_EQ(CATALOG_PutGroupPrimitiveRaw(c(), g0, &packed, pairs, 1, d, 3), 1);

    Request r;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    const std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g),
              (std::vector<int>{primkind::kTextBox, primkind::kTextBox, primkind::kPolygon}));
    // position, size, angle, values, and one empty text slot
    ASSERT_EQ(g[0].slots.size(), 5u);
    EXPECT_EQ(g[0].slots[0], (POINT2D{7, 8}));
    EXPECT_EQ(g[0].slots[1], (POINT2D{0, 0}));
    EXPECT_EQ(g[0].slots[4], (POINT2D{0, 0}));
    // The endless text is taken as far as its cluster goes.
    ASSERT_EQ(g[1].slots.size(), 4u + 16 / 8 + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g[1].slots[4]), 16), std::string(16, 'A'));
    EXPECT_EQ(g[2].slots, (std::vector<POINT2D>{{0, 0}, {600, 0}, {600, 580}}));
    EXPECT_EQ(SCENE2D_GetBlockNestingDepth(), -1);
}

// Along an outline: a polygon becomes the band between the offsets its first two points give,
// a line the outline at its first point's offset; the band is left where the outline is, and
// an outline of several rings gives one band per ring.
TEST_F(PlanBlocks, PointListsAlongTheOutline) {
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolygon, {At(0, 0), At(0, -50)}});
    Add(0, d, {primkind::kPolyline, {At(0, -20)}});
    const std::vector<POINT2D> path = {{0, 0}, {1000, 0}, {1000, 800}};
    Request r;
    r.outline = path;
    r.flags = kBuild2DCalled | kBuild2DAlongOutline;
    r.dx = 500; // the outline is where it is: no move
    ASSERT_EQ(Build(r), 1);
    std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kPolyline}));
    ASSERT_EQ(g[0].slots.size(), 6u);
    EXPECT_EQ(g[0].slots[3], path[2]) << "back along the outline itself";
    EXPECT_EQ(g[0].slots[5], path[0]);
    EXPECT_EQ(std::abs(g[0].slots[0].y), 50) << "the band's far side";
    ASSERT_EQ(g[1].slots.size(), 3u);
    EXPECT_EQ(std::abs(g[1].slots[0].y), 20);
    EXPECT_EQ(g[1].slots[0].x, 0);

    // Open band: its ends go.
    ASSERT_EQ(store_->ClearEntries(0, 1), 1);
    r.flags = kBuild2DCalled | kBuild2DAlongOutline | kBuild2DOpenEnds;
    ASSERT_EQ(Build(r), 1);
    g = Entry();
    EXPECT_EQ(g[0].slots.size(), 2u);
    EXPECT_EQ(g[1].slots.size(), 1u);

    // One offset only (0x400: the second point at the outline).
    ASSERT_EQ(store_->ClearEntries(0, 1), 1);
    r.flags = kBuild2DCalled | kBuild2DOutlineOnEdge;
    ASSERT_EQ(Build(r), 1);
    g = Entry();
    EXPECT_EQ(g[0].slots, path);

    // An outline and its hole: the drawing along each.
    const std::vector<POINT2D> rings = {{0, 0},     {1000, 0},  {1000, 1000}, {0, 1000},
                                        {0, 0},     {200, 200}, {200, 400},   {400, 400},
                                        {400, 200}, {200, 200}, {0, 0}};
    ASSERT_EQ(store_->ClearEntries(0, 1), 1);
    r.outline = rings;
    r.flags = kBuild2DCalled | kBuild2DAlongOutline;
    ASSERT_EQ(Build(r), 1);
    g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon, primkind::kPolyline,
                                          primkind::kPolygon, primkind::kPolyline}));
    EXPECT_EQ(g[0].slots.size(), 10u);
    EXPECT_EQ(g[2].slots.size(), 10u);
}

// The object's constant values move the offsets tied to a constant from the catalogue's value
// (or the drawing's own) to the object's.
TEST_F(PlanBlocks, ConstantValuesMoveTiedOffsets) {
    const int d = Drawing(0);
    VPOINT2D tied = At(100, 10);
    tied.ref[0] = 5;
    Add(0, d, {primkind::kPolyline, {At(0, 0), tied}});
    CONSTVAL values{};
    values.pairs[0][0] = 5;
    values.pairs[0][1] = 250;
    struct Case {
        const CONSTVAL* constants;
        int x;
    } cases[] = {{nullptr, 100}, {&values, 250}};
    for (const Case& k : cases) {
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.constants = k.constants;
        r.flags = kBuild2DCalled;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].slots[1], (POINT2D{k.x, 10}));
    }
}

// Arcs mirrored once run the other way: their two angles become (-a2, -a1) and their turn
// changes sign; mirrored twice they keep their angles.
TEST_F(PlanBlocks, MirroredArcs) {
    const int d = Drawing(0);
    PRIM2DPARAMS q = Blank(primkind::kArc);
    q.position = At(100, 0);
    q.dimension = At(50, 50);
    q.angle = 30;
    q.pair2[0] = 10;
    q.pair2[1] = 80;
    Add(0, d, Prim{primkind::kArc, Params(primkind::kArc, q)});
    const double deg = kPi / 180;
    struct Case {
        uint32_t flags;
        POINT2D at, size;
        double turn, a1, a2;
    } cases[] = {
        {kBuild2DMirrorX, {-100, 0}, {-50, 50}, -30 * deg, -80 * deg, -10 * deg},
        {kBuild2DMirrorX | kBuild2DMirrorY, {-100, 0}, {-50, -50}, 30 * deg, 10 * deg, 80 * deg}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        Request r;
        r.flags = kBuild2DCalled | k.flags;
        ASSERT_EQ(Build(r), 1);
        const std::vector<Got> g = Entry();
        ASSERT_EQ(Types(g), (std::vector<int>{primkind::kArc}));
        ASSERT_EQ(g[0].slots.size(), 5u);
        EXPECT_EQ(g[0].slots[0], k.at);
        EXPECT_EQ(g[0].slots[1], k.size);
        EXPECT_NEAR(DRAWPRIM_SlotDouble(g[0].slots[2]), k.turn, 1e-12);
        EXPECT_NEAR(DRAWPRIM_SlotDouble(g[0].slots[3]), k.a1, 1e-12);
        EXPECT_NEAR(DRAWPRIM_SlotDouble(g[0].slots[4]), k.a2, 1e-12);
    }
}

// A handle primitive places the drawing of the handle the object's choices give, at the
// handle's size; asked for the 3D side too, it leaves its own primitive, and the handle's 2D
// drawing only when the 3D drawing asks for it. Without choices it adds nothing.
TEST_F(PlanBlocks, HandlesFromTheObjectsChoices) {
    const int look = Drawing(0);
    Add(0, look, {primkind::kPolygon, Box()});
    const int door = Drawing(0);
    PRIM2DPARAMS q = Blank(primkind::kHandle);
    q.position = At(300, 500);
    q.single[2] = 3; // handle kind
    Add(0, door, Prim{primkind::kHandle, Params(primkind::kHandle, q)});
    ASSERT_EQ(c()->Add3DDrawing("H3"), 1);
    const int shape = c()->UseList(kCatListDrawings3D)->count - 1;

    MODELCHOICE h;
    h.Init(1);
    h.flags = uint16_t(h.flags | MCF_PLACED);
    h.handleKind = 3;
    h.decorSet = 0;
    h.drawing = int16_t(look);
    h.width = 100;
    h.height = 20;
    h.minWidth = h.minHeight = 0;
    h.maxWidth = h.maxHeight = 5000;
    h.drawingIndex = int16_t(shape);
    LIST handles;
    handles.Create(4, int(sizeof(MODELCHOICE)));
    ASSERT_EQ(handles.AddItem(&h), 1);

    Request r;
    r.drawing = door;
    r.flags = kBuild2DCalled;
    ASSERT_EQ(Build(r), 1);
    EXPECT_TRUE(Entry().empty()) << "no choices, no handle";

    r.handles = &handles;
    ASSERT_EQ(Build(r), 1);
    std::vector<Got> g = Entry();
    ASSERT_EQ(Types(g), (std::vector<int>{primkind::kPolygon}));
    int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (const POINT2D& p : g[0].slots) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_EQ(x1 - x0, 100);
    EXPECT_EQ(y1 - y0, 20);

    for (bool alsoIn2D : {false, true}) {
        SCOPED_TRACE(alsoIn2D);
        auto* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(shape));
        rec[37] = alsoIn2D ? 0x20 : 0;
        ASSERT_EQ(store_->ClearEntries(0, 1), 1);
        r.flags = kBuild2DCalled | kBuild2DHandles3D;
        ASSERT_EQ(Build(r), 1);
        g = Entry();
        ASSERT_EQ(Types(g), alsoIn2D ? (std::vector<int>{primkind::kHandle, primkind::kPolygon})
                                     : (std::vector<int>{primkind::kHandle}));
        ASSERT_EQ(g[0].slots.size(), 8u);
        EXPECT_EQ(g[0].slots[0], (POINT2D{100, 20}));
        EXPECT_EQ(DRAWPRIM_SlotDouble(g[0].slots[3]), 1.0);
        int16_t number;
        std::memcpy(&number, &g[0].slots[4], 2);
        EXPECT_EQ(number, shape);
    }
    handles.Destroy();
}

// A handle's finishes recolour what its drawing added: finish k of the handle record gives
// class 27 + k its material's pen, brush and number; other classes and a finish of -1 keep the
// colours the drawing gave them.
TEST_F(PlanBlocks, HandleFinishesRecolourTheHandlesDrawing) {
    const int16_t own = Material(0x0000FF), first = Material(0x00FF00), second = Material(0xFF0000);
    const int look = Drawing(0);
    for (uint8_t cls : {27, 28, 29}) {
        Prim p{primkind::kPolygon, Box(), cls};
        Add(0, look, p);
        PRIMITIVE* prim = c()->Use2DPrimitive(0, look, int(cls) - 27);
        ASSERT_NE(prim, nullptr);
        prim->texture = own;
    }
    const int door = Drawing(0);
    PRIM2DPARAMS q = Blank(primkind::kHandle);
    q.position = At(300, 500);
    q.single[2] = 3;
    Add(0, door, Prim{primkind::kHandle, Params(primkind::kHandle, q)});

    MODELCHOICE h;
    h.Init(1);
    h.flags = uint16_t(h.flags | MCF_PLACED);
    h.handleKind = 3;
    h.decorSet = 0;
    h.drawing = int16_t(look);
    h.width = 100;
    h.height = 20;
    h.minWidth = h.minHeight = 0;
    h.maxWidth = h.maxHeight = 5000;
    for (int16_t& t : h.textures)
        t = -1;
    h.textures[0] = first;  // class 27
    h.textures[2] = second; // class 29
    LIST handles;
    handles.Create(4, int(sizeof(MODELCHOICE)));
    ASSERT_EQ(handles.AddItem(&h), 1);

    Request r;
    r.drawing = door;
    r.flags = kBuild2DCalled;
    r.handles = &handles;
    ASSERT_EQ(Build(r), 1);
    INDEX d{0, 0};
    store_->layer0.UseCluster(&d, 0);
    ASSERT_EQ(d.count, 3);
    const struct {
        int colourClass;
        int16_t value;
        uint32_t colour;
    } want[3] = {{27, first, 0x00FF00}, {28, own, 0x0000FF}, {29, second, 0xFF0000}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        DRAWPRIM p;
        std::memcpy(static_cast<void*>(&p), store_->layer0.UseItemInCluster(0, k), sizeof p);
        EXPECT_EQ(+p.colourClass, want[k].colourClass);
        EXPECT_EQ(+p.value, want[k].value);
        EXPECT_EQ(+p.brush.color, want[k].colour);
        EXPECT_EQ(+p.pen.color, want[k].colour);
    }
    handles.Destroy();
}

// Placement records: one entry each, built in turn, each entry's rank in the draw order.
TEST_F(PlanBlocks, EntriesFromPlacementRecords) {
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolygon, Box()});
    uint8_t records[2][67] = {};
    for (int k = 0; k < 2; ++k) {
        int16_t drawing = int16_t(d);
        int32_t dx = 1000 * k, L = 100 + 100 * k, P = 50;
        std::memcpy(&records[k][2], &drawing, 2);
        std::memcpy(&records[k][6], &dx, 4);
        std::memcpy(&records[k][20], &L, 4);
        std::memcpy(&records[k][24], &P, 4);
    }
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    s->Create(kStorePlan);
    EXPECT_EQ(orvex::AddEntries2DFromList(s, c(), 0, &records[0][0], 2, -1, 0, 0x4000), 1);
    ASSERT_EQ(s->GetEntryNb(), 2);
    EXPECT_EQ(EntryOf(s, 0)[0].slots[2], (POINT2D{100, 50}));
    EXPECT_EQ(EntryOf(s, 1)[0].slots[2], (POINT2D{1200, 50}));
    ASSERT_EQ(+s->drawOrder.count, 2);
    EXPECT_EQ(*static_cast<const int32_t*>(s->drawOrder.UseItem(1)), 1);
    s->Destroy();
    std::free(s);
}

// A negative set or drawing does nothing; a store without an entry cannot be built into.
TEST_F(PlanBlocks, NothingToDo) {
    Request r;
    r.set = -1;
    EXPECT_EQ(Build(r), 1);
    r.set = 0;
    r.drawing = -3;
    EXPECT_EQ(Build(r), 1);
    EXPECT_TRUE(Entry().empty());
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    s->Create(kStorePlan);
    r.drawing = Drawing(0);
    EXPECT_EQ(Build(r, s), 0);
    s->Destroy();
    std::free(s);
    EXPECT_EQ(SCENE2D_GetBlockNestingDepth(), -1);
}

// ---------------------------------------------------------------------------------------
// Clipping

namespace {

class Clipping : public ::testing::Test {
  protected:
    void SetUp() override {
        for (SCENE2D** s : {&a_, &b_}) {
            *s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
            (*s)->Create(kStorePlan);
            ASSERT_EQ((*s)->NewEntry(), 1);
        }
    }
    void TearDown() override {
        for (SCENE2D* s : {a_, b_}) {
            s->Destroy();
            std::free(s);
        }
    }
    void Add(SCENE2D* s, uint8_t type, std::vector<POINT2D> pts, int16_t flags = 0) {
        DRAWPRIM d;
        d.Init(type);
        d.flags = flags;
        ASSERT_EQ(s->AddLastEntryPrimitive(&d, pts.data(), int(pts.size())), 1);
    }
    static std::vector<POINT2D> Square(int x0, int y0, int x1, int y1) {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    static void Bounds(const std::vector<POINT2D>& p, int* x0, int* x1) {
        *x0 = INT32_MAX;
        *x1 = INT32_MIN;
        for (const POINT2D& q : p) {
            *x0 = std::min(*x0, q.x);
            *x1 = std::max(*x1, q.x);
        }
    }
    SCENE2D* a_ = nullptr;
    SCENE2D* b_ = nullptr;
};

} // namespace

// Copies into another store's last entry: moved, and cut by the region when one is given;
// only polygons and polylines go, a line without outline uncut.
TEST_F(Clipping, CopiesMovedAndCut) {
    Add(a_, primkind::kPolygon, Square(0, 0, 100, 100));
    Add(a_, primkind::kLeftAnchor, {{0, 0}, {0, 0}});
    Add(a_, primkind::kPolyline, {{0, 50}, {100, 50}}, 0x40);
    Add(a_, primkind::kPolyline, {{0, 20}, {100, 20}});
    ASSERT_EQ(orvex::ClipEntriesToPolygon(a_, 0, 0, -1, b_, 10, 0), 1);
    std::vector<Got> g = EntryOf(b_);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].slots[0], (POINT2D{10, 0}));

    ASSERT_EQ(b_->ClearEntries(0, 1), 1);
    const std::vector<POINT2D> region = Square(50, -10, 200, 200);
    ASSERT_EQ(orvex::ClipEntriesToPolygon(a_, 0, 0, -1, b_, 10, 0, region.data(), 4), 1);
    g = EntryOf(b_);
    ASSERT_EQ(g.size(), 3u);
    int x0, x1;
    Bounds(g[0].slots, &x0, &x1);
    EXPECT_EQ(x0, 50);
    EXPECT_EQ(x1, 110);
    Bounds(g[1].slots, &x0, &x1);
    EXPECT_EQ(x0, 10) << "a line without outline is not cut";
    Bounds(g[2].slots, &x0, &x1);
    EXPECT_EQ(x0, 50);
    EXPECT_EQ(x1, 110);
    // A first primitive and count pick the primitives.
    ASSERT_EQ(b_->ClearEntries(0, 1), 1);
    ASSERT_EQ(orvex::ClipEntriesToPolygon(a_, 0, 3, 1, b_, 0, 0), 1);
    EXPECT_EQ(EntryOf(b_).size(), 1u);
    EXPECT_EQ(orvex::ClipEntriesToPolygon(a_, 5, 0, -1, b_, 0, 0), 0) << "no such entry";
}

// In place: inside keeps the parts within (snap points and lines without outline stay, the
// rest goes); outside keeps a polygon's first ring beyond and drops the lines; a first
// primitive that nothing of lies inside empties the entry.
TEST_F(Clipping, InPlaceInsideAndOutside) {
    auto fill = [&] {
        ASSERT_EQ(a_->ClearEntries(0, 1), 1);
        Add(a_, primkind::kPolygon, Square(0, 0, 100, 100));
        Add(a_, primkind::kLeftAnchor, {{0, 0}, {0, 0}});
        Add(a_, primkind::kTextBox, {{0, 0}, {10, 10}});
        Add(a_, primkind::kPolyline, {{0, 20}, {100, 20}});
        Add(a_, primkind::kPolyline, {{0, 50}, {100, 50}}, 0x40);
    };
    const std::vector<POINT2D> region = Square(50, -10, 200, 200);
    fill();
    ASSERT_EQ(orvex::ClipEntryToPolygon(a_, 0, region.data(), 4, 0), 1);
    std::vector<Got> g = EntryOf(a_);
    ASSERT_EQ(TypesOf(g), (std::vector<int>{primkind::kPolygon, primkind::kLeftAnchor,
                                            primkind::kPolyline, primkind::kPolyline}));
    int x0, x1;
    Bounds(g[0].slots, &x0, &x1);
    EXPECT_EQ(x0, 50);
    EXPECT_EQ(x1, 100);
    Bounds(g[2].slots, &x0, &x1);
    EXPECT_EQ(x0, 50);

    fill();
    ASSERT_EQ(orvex::ClipEntryToPolygon(a_, 0, region.data(), 4, kBuild2DKeepOutside), 1);
    g = EntryOf(a_);
    ASSERT_EQ(TypesOf(g),
              (std::vector<int>{primkind::kPolygon, primkind::kLeftAnchor, primkind::kPolyline}));
    Bounds(g[0].slots, &x0, &x1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 50);
    EXPECT_EQ(g[2].flags, 0x40);

    fill();
    const std::vector<POINT2D> far = Square(500, 500, 600, 600);
    ASSERT_EQ(orvex::ClipEntryToPolygon(a_, 0, far.data(), 4, 0), 1);
    EXPECT_TRUE(EntryOf(a_).empty());
    EXPECT_EQ(orvex::ClipEntryToPolygon(a_, 0, far.data(), 2, 0), 0) << "not a polygon";
}

// ---------------------------------------------------------------------------------------
// The demo catalogue

namespace {

class DemoBlocks : public DemoSpool {};

} // namespace

// A real block's top view, read from the catalogue in memory and from its file on demand,
// gives the same entry: its outline polygon first and the snap points of its width.
TEST_F(DemoBlocks, TopViewOfABaseUnitFromMemoryAndFromFile) {
    int file = 0;
    CATALOG* onDemand = LCUCS1("DEMO", &file);
    ASSERT_NE(onDemand, nullptr);
    ASSERT_GT(file, 0) << "read from its file";
    BLOCK rec;
    ASSERT_TRUE(onDemand->GetItemInList(kCatListBlocks, &rec, -1, 0, HFILE(file)));
    const int drawing = rec.drawing2D;
    ASSERT_GE(drawing, 0);
    auto build = [&](const CATALOG* c, HFILE h) {
        SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStorePlan);
        EXPECT_EQ(s->NewEntry(), 1);
        EXPECT_EQ(orvex::BuildEntry2D(
                      s,
                      {.catalog = c, .file = h, .drawing = drawing, .colourClass = 5, .value = -1},
                      -1, nullptr, 0, 0, 600, 580, 0, nullptr, 0),
                  1);
        std::vector<Got> g = EntryOf(s);
        s->Destroy();
        std::free(s);
        return g;
    };
    const std::vector<Got> fromFile = build(onDemand, HFILE(file));
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
    CATALOG* whole = LoadWhole("DEMO");
    ASSERT_NE(whole, nullptr);
    const std::vector<Got> fromMemory = build(whole, 0);

    ASSERT_GE(fromMemory.size(), 3u);
    EXPECT_EQ(fromMemory[0].type, primkind::kPolygon);
    ASSERT_GE(fromMemory[0].slots.size(), 3u);
    for (const POINT2D& p : fromMemory[0].slots) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 600);
    }
    bool left = false, right = false;
    for (const Got& x : fromMemory) {
        if (x.type == primkind::kLeftAnchor && x.slots[0] == (POINT2D{0, 0})) left = true;
        if (x.type == primkind::kRightAnchor && x.slots[0] == (POINT2D{600, 0})) right = true;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    ASSERT_EQ(fromFile.size(), fromMemory.size());
    for (size_t k = 0; k < fromFile.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fromFile[k].type, fromMemory[k].type);
        EXPECT_EQ(fromFile[k].slots.size(), fromMemory[k].slots.size());
    }
}

// An object's plan entry is built aside and put in place whole: a catalogue that cannot be
// read leaves the entry it had, a readable one replaces it with the block's top view placed at
// the object's position, and the entry count is appended to when asked for.
TEST_F(DemoBlocks, EntryFromBlockReplacesTheEntryOnlyWhenTheBuildSucceeds) {
    CATALOG* whole = LoadWhole("DEMO");
    ASSERT_NE(whole, nullptr);
    BLOCK rec;
    ASSERT_TRUE(whole->GetItemInList(kCatListBlocks, &rec, -1, 0, 0));
    const int drawing = rec.drawing2D;
    ASSERT_GE(drawing, 0);

    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    s->Create(kStorePlan);
    ASSERT_EQ(s->NewEntry(), 1);
    DRAWPRIM old;
    old.Init(primkind::kPolyline);
    const POINT2D line[2] = {{7, 7}, {8, 8}};
    ASSERT_EQ(s->AddLastEntryPrimitive(&old, line, 2), 1);

    // No catalogue: nothing can be read, the old line stays.
    EXPECT_EQ(orvex::SetEntryFromBlock(s, 0, nullptr, 0, drawing, 0, 0, 600, 580, 0, nullptr, 5, -1,
                                       nullptr, 0, nullptr, 0),
              0);
    std::vector<Got> kept = EntryOf(s, 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].type, primkind::kPolyline);
    EXPECT_EQ(kept[0].slots[0], line[0]);

    // The block's top view at (1000, 2000): the outline first, the right anchor at x + L.
    ASSERT_EQ(orvex::SetEntryFromBlock(s, 0, whole, 0, drawing, 1000, 2000, 600, 580, 0, nullptr, 5,
                                       -1, nullptr, 0, nullptr, 0),
              1);
    const std::vector<Got> built = EntryOf(s, 0);
    ASSERT_GE(built.size(), 3u);
    EXPECT_EQ(built[0].type, primkind::kPolygon);
    bool right = false;
    for (const Got& g : built)
        if (g.type == primkind::kRightAnchor && g.slots[0] == (POINT2D{1600, 2000})) right = true;
    EXPECT_TRUE(right);

    // n equal to the count appends the entry; beyond it nothing is built.
    ASSERT_EQ(orvex::SetEntryFromBlock(s, 1, whole, 0, drawing, 0, 0, 600, 580, 0, nullptr, 5, -1,
                                       nullptr, 0, nullptr, 0),
              1);
    EXPECT_EQ(s->GetEntryNb(), 2);
    EXPECT_EQ(EntryOf(s, 1).size(), built.size());
    EXPECT_EQ(orvex::SetEntryFromBlock(s, 3, whole, 0, drawing, 0, 0, 600, 580, 0, nullptr, 5, -1,
                                       nullptr, 0, nullptr, 0),
              0);
    EXPECT_EQ(s->GetEntryNb(), 2);
    s->Destroy();
    std::free(s);
}

// The loop box belongs to no window: shown from deep inside a build, it is not owned by
// whatever window happens to be active.
TEST_F(PlanBlocks, TheLoopBoxHasNoOwnerWindowWhateverWindowIsActive) {
    HWND active = CreateWindowExA(0, "Static", "Plan", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(active, HWND(0));
    ShowWindow(active, SW_SHOW);
    SetActiveWindow(active);
    ASSERT_EQ(GetActiveWindow(), active);
    const int d = Drawing(0);
    Add(0, d, {primkind::kPolyline, {At(0, 0), At(10, 0)}});
    Add(0, d, Call(0, d, 0, 0, 100, 100, 0));
    orvex::ClearMessageBoxLog();
    Request r;
    r.drawing = d;
    r.flags = kBuild2DCalled;
    EXPECT_EQ(Build(r), 1);
    int loops = 0;
    for (const orvex::MessageBoxRecord& b : orvex::MessageBoxLog()) {
        if (b.text != "Loop in 2D call") continue;
        ++loops;
        EXPECT_EQ(b.owner, 0u);
    }
    EXPECT_EQ(loops, 1);
    DestroyWindow(active);
}
