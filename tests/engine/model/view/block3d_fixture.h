// Catalogue 3D drawings for the view tests: a blank in-memory catalogue whose 3D drawings are
// built primitive by primitive, and a 3D store (with one empty 3D entry) to build them into,
// with readers of what the builders made: the parts of a 3D entry, each part's primitives with
// their 3D points, and the entry's part groups.
#pragma once

#include "engine/base/hooks.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/process.h"
#include "tests/engine/catalog/test_catalog_support.h"
#include "tests/engine/model/view/entry3d_fixture.h"
#include "engine/model/view/block3d_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace b3d {

using e3d::P;
using e3d::Points3D;

// A point given by offsets only (scene units, no share of the sizes).
inline VPOINT3D At(int x, int y, int z) {
    VPOINT3D v;
    v.Init();
    v.Set(0, 1, int16_t(x), 0, 1, int16_t(y), 0, 1, int16_t(z));
    return v;
}
// A point as fractions of the sizes L, P, H.
inline VPOINT3D Ratio(int xn, int xd, int yn, int yd, int zn, int zd) {
    VPOINT3D v;
    v.Init();
    v.Set(int16_t(xn), int16_t(xd), 0, int16_t(yn), int16_t(yd), 0, int16_t(zn), int16_t(zd),
          0);
    return v;
}

// One catalogue primitive as the tests write it: its kind, its 32-byte slots and its bytes.
struct Prim {
    uint8_t kind = 15;
    std::vector<VPOINT3D> slots;
    uint8_t colourClass = 2;
    int16_t texture = -1;
    uint8_t flagsA = 0;
    uint8_t flagsB = 0;
    int8_t intensity = 0;
};

// What one primitive of a built part holds.
struct Got {
    DRAWPRIM prim;
    Points3D points;
};

// What a build asks for; the defaults build the whole drawing of a 600 x 580 x 720 block in
// place, unturned.
struct Request {
    int drawing = 0;
    int index = -1;
    int32_t dx = 0, dy = 0, dz = 0;
    int32_t L = 600, P = 580, H = 720;
    double a1 = 0, a2 = 0, a3 = 0;
    std::vector<POINT3D> outline;
    const double* scale = nullptr;
    uint8_t colourClass = 5;
    int32_t texture = -1;
    int8_t intensity = 0;
    const CONSTVAL* constants = nullptr;
    uint32_t flags = 0;
};

class Block3DTest : public e3d::Store3DTest {
  protected:
    cattest::CatalogPtr cat_;

    void SetUp() override {
        e3d::Store3DTest::SetUp();
        cat_ = cattest::NewCatalogue();
        ASSERT_EQ(s->NewEntry3D(), 1);
        SCENE2D_ResetBlock3DDepth();
        platform::ClearDebugOutput();
        orvex::ClearMessageBoxLog();
    }
    void TearDown() override {
        SCENE2D_ResetBlock3DDepth();
        platform::ClearDebugOutput();
        orvex::ClearMessageBoxLog();
        cat_.reset();
        e3d::Store3DTest::TearDown();
    }
    CATALOG* c() { return cat_.get(); }

    // A new 3D drawing; its rank.
    int Drawing(const char* name = "D") {
        const int before = c()->UseList(kCatListDrawings3D)->count;
        EXPECT_GE(c()->Add3DDrawing(name), 1);
        EXPECT_EQ(c()->UseList(kCatListDrawings3D)->count, before + 1);
        return before;
    }
    // Appends a primitive to a drawing.
    void Add(int drawing, const Prim& p) {
        PRIMITIVE r;
        r.Init(p.kind);
        r.colourClass = p.colourClass;
        r.texture = p.texture;
        r.flagsA = p.flagsA;
        r.flagsB = p.flagsB;
        r.layer = uint8_t(p.intensity);
        LIST slots;
        slots.Create(8, k3DSlotSize);
        for (const VPOINT3D& v : p.slots)
            ASSERT_EQ(slots.AddItem(&v), 1);
        ASSERT_EQ(D2311(c(), &r, &slots, drawing, -1), 1);
        slots.Destroy();
    }

    // Decoded parameters of a kind, all defaults.
    static PRIM3DPARAMS Blank(int kind) {
        LIST none;
        none.Create(4, k3DSlotSize);
        PRIM3DPARAMS q;
        q.Build(kind, &none);
        none.Destroy();
        return q;
    }
    // The slots of a kind laid out from its decoded parameters.
    static std::vector<VPOINT3D> Params(int kind, const PRIM3DPARAMS& q) {
        LIST out;
        out.Create(8, k3DSlotSize);
        EXPECT_EQ(q.ToList(kind, &out), 1);
        const auto* v = static_cast<const VPOINT3D*>(out.UseItems());
        std::vector<VPOINT3D> r(v, v + out.count);
        out.Destroy();
        return r;
    }
    // A primitive of a kind whose only slots are its point list.
    static Prim Points(uint8_t kind, const std::vector<VPOINT3D>& points, uint8_t colourClass = 2) {
        Prim p;
        p.kind = kind;
        p.slots = points;
        p.colourClass = colourClass;
        return p;
    }
    // A 3D drawing's call at a position, of a size, turned by a1, a2, a3 (degrees), of a
    // drawing.
    static Prim Call(int drawing, VPOINT3D position, VPOINT3D size, int a1 = 0, int a2 = 0,
                     int a3 = 0) {
        PRIM3DPARAMS q = Blank(primkind::kCall3D);
        q.position = position;
        q.dimension = size;
        q.angles[0] = int16_t(a1);
        q.angles[1] = int16_t(a2);
        q.angles[2] = int16_t(a3);
        q.value = int16_t(drawing);
        Prim p;
        p.kind = primkind::kCall3D;
        p.slots = Params(primkind::kCall3D, q);
        p.colourClass = 1;
        return p;
    }
    // The rectangle of the block's width and height in the plane y = 0 (a front face).
    static std::vector<VPOINT3D> FrontRect() {
        return {Ratio(0, 1, 0, 1, 0, 1), Ratio(1, 1, 0, 1, 0, 1), Ratio(1, 1, 0, 1, 1, 1),
                Ratio(0, 1, 0, 1, 1, 1)};
    }

    int Build(const Request& r, SCENE2D* into = nullptr, uint32_t* dimensionFlag = nullptr) {
        return orvex::BuildEntry3D((into ? into : s),
                                   {.catalog = c(),
                                    .drawing = r.drawing,
                                    .primitiveIndex = r.index,
                                    .position = POINT3D{r.dx, r.dy, r.dz, 0},
                                    .size = POINT3D{r.L, r.P, r.H, 0},
                                    .a1 = r.a1,
                                    .a2 = r.a2,
                                    .a3 = r.a3,
                                    .outline = r.outline.empty() ? nullptr : r.outline.data(),
                                    .outlineCount = int(r.outline.size()),
                                    .scale = r.scale,
                                    .colourClass = uint8_t(r.colourClass),
                                    .texture = r.texture,
                                    .intensityOffset = int8_t(r.intensity),
                                    .constants = r.constants,
                                    .buildFlags = uint32_t(r.flags)},
                                   dimensionFlag);
    }

    // The parts of a 3D entry (the last by default) as store entry indexes.
    std::vector<int> PartIndexes(int rank = -1) const {
        if (rank < 0) rank = s->GetEntry3DNb() - 1;
        int32_t first = 0, total = 0;
        s->GetEntry3DSpan(rank, 1, &first, &total);
        std::vector<int> out;
        for (int i = 0; i < total; ++i)
            out.push_back(first + i);
        return out;
    }
    std::vector<ENTRY3DPART> Parts(int rank = -1) const {
        std::vector<ENTRY3DPART> out;
        for (int i : PartIndexes(rank))
            out.push_back(Part(i));
        return out;
    }
    // The layer-0 primitives of a part (a store entry) with their 3D points.
    std::vector<Got> PartPrims(int part) const {
        std::vector<Got> out;
        INDEX d{0, 0};
        s->layer0.UseCluster(&d, part);
        for (int k = 0; k < d.count; ++k) {
            Got g;
            std::memcpy(static_cast<void*>(&g.prim), s->layer0.UseItemInCluster(part, k),
                        sizeof g.prim);
            int32_t n = 0;
            const auto* q = static_cast<const POINT3D*>(s->points3D0.UseCluster(d.first + k, &n));
            if (q && n > 0) g.points.assign(q, q + n);
            out.push_back(g);
        }
        return out;
    }
    // The part groups of a 3D entry (the last by default).
    std::vector<PARTGROUP> Groups(int rank = -1) const {
        if (rank < 0) rank = s->GetEntry3DNb() - 1;
        std::vector<PARTGROUP> out;
        INDEX d{0, 0};
        s->partGroups.UseCluster(&d, rank);
        for (int k = 0; k < d.count; ++k) {
            PARTGROUP g;
            std::memcpy(&g, s->partGroups.UseItemInCluster(rank, k), sizeof g);
            out.push_back(g);
        }
        return out;
    }
    static int LoopMessages() {
        int n = 0;
        // The box the user sees: no caption, OK, answered headless with OK and logged.
        for (const orvex::MessageBoxRecord& b : orvex::MessageBoxLog())
            if (b.text == "Loop in 3D call" && b.nullCaption && b.style == orvex::kMbOk &&
                b.answer == orvex::kIdOk)
                ++n;
        return n;
    }
};

} // namespace b3d
