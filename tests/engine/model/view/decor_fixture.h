// Decor for the view tests: a blank catalogue with one category and one block whose 3D drawing
// has front faces carrying decor positions (decor primitives: origin, end of the first side,
// end of the second side), 2D door fronts in the decor geometry set (a frame polygon, some
// mouldings, optionally a handle call) and the block's decor items that say which door front goes
// to which decor position. The 3D store (from b3d::Block3DTest) is seen by a level camera in front
// of the faces.
//
// A door front is told apart by its primitive count: a frame and `mouldings` polylines.
#pragma once

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_decors.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/decor.h"
#include "tests/engine/model/view/block3d_fixture.h"
#include "engine/model/view/decor_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace decortest {

// The geometry set that holds the decor drawings.
constexpr int kDecorSet = 2;
// Each front face: 800 wide, 700 high, in the plane y = 0, the next one 1000 further along x.
constexpr int kFaceWidth = 800;
constexpr int kFaceHeight = 700;
constexpr int kFaceStep = 1000;

// One primitive of a part's layer 1 with its 2D points.
struct Layer1Prim {
    DRAWPRIM prim;
    std::vector<POINT2D> points;
};

// What a decor rebuild is asked with; the defaults rebuild 3D entry 0 of the fixture's block
// without finishes of the object.
struct DecorRun {
    int rank = 0;
    int modelChoice = -1;
    uint8_t material = 5;
    int16_t texture = -1;
    uint32_t drawFlags = 0;
    uint8_t kind = 0;
    const SPEN* pens = nullptr;
    const SBRUSH* brushes = nullptr;
    std::vector<int16_t> choices; // model option choices (list 32)
    HFILE file = 0;               // of a catalogue open on demand
};

class DecorTest : public b3d::Block3DTest {
  protected:
    int category_ = -1;
    int block_ = -1; // absolute rank
    int inCategory_ = -1;
    uint8_t frontClass_ = 11; // colour class of the door fronts' primitives

    void SetUp() override {
        b3d::Block3DTest::SetUp();
        // Sets up to 5, the first model's own set (model choice 1 + 4).
        while (c()->UseList(kCatListGeometrySets)->count < 6)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
        CATEGORY cat;
        cat.Init();
        std::strncpy(cat.name, "Fronts", sizeof cat.name - 1);
        ASSERT_EQ(c()->InsertItemInCluster(5, &cat, 0, -1), 1);
        category_ = c()->UseList(kCatListCategories)->count - 1;
        BLOCK b;
        b.Init();
        b.flags = 0x001C;
        char name[32] = "Door";
        ASSERT_EQ(D2041(c(), name, &b, nullptr, category_, 0), 1);
        inCategory_ = 0;
        block_ = CATALOG_BlockRank(c(), category_, 0);
        ASSERT_GE(block_, 0);
        LookAlongY(kFaceStep, -4000, kFaceHeight / 2);
    }

    // A 2D door front in a set: the frame polygon of the decor's size and `mouldings`
    // rectangles inset 20 units more each; with a handle, a handle call of handle kind 3 near
    // the top. Its drawing number.
    int DoorFront(int mouldings, int set = kDecorSet, bool handle = false) {
        uint8_t rec[k2DDrawingSize] = {};
        std::snprintf(reinterpret_cast<char*>(rec), 25, "F%d", c()->Get2DDrawingNb(set, 0));
        EXPECT_EQ(D2150(c(), rec, set), 1);
        const int drawing = c()->Get2DDrawingNb(set, 0) - 1;
        AddPrim2D(set, drawing, primkind::kPolygon, Inset(0));
        for (int i = 1; i <= mouldings; ++i)
            AddPrim2D(set, drawing, primkind::kPolyline, Inset(20 * i));
        if (handle) {
            LIST none;
            none.Create(4, 16);
            PRIM2DPARAMS q;
            q.Build(primkind::kHandle, &none);
            none.Destroy();
            q.position = Point2D(1, 2, 0, 1, 1, -60);
            q.single[2] = 3;
            LIST slots;
            slots.Create(8, 16);
            EXPECT_EQ(q.ToList(primkind::kHandle, &slots), 1);
            const auto* v = static_cast<const VPOINT2D*>(slots.UseItems());
            AddPrim2D(set, drawing, primkind::kHandle, std::vector<VPOINT2D>(v, v + slots.count));
            slots.Destroy();
        }
        return drawing;
    }

    // Decor position n of the block takes drawing `drawing` of set `set` (-1 values allowed).
    void DecorItem(int position, int set, int drawing) {
        DECORITEM item{int16_t(position), int16_t(set), int16_t(drawing), 0};
        ASSERT_EQ(D2060(c(), &item, category_, inCategory_), 1);
    }

    // A texture of the catalogue drawn in one colour (pen and solid brush); its rank.
    int Texture(uint32_t colour) {
        MATERIAL m;
        m.Init();
        std::snprintf(m.name, sizeof m.name, "T%u", unsigned(colour));
        CLR0(&m.pen, 0, 1, colour, &m.brush, 0, colour, 0);
        EXPECT_EQ(D2030(c(), &m, nullptr, nullptr, nullptr), 1);
        return c()->UseList(kCatListTextures)->count - 1;
    }

    // The block's decor items removed.
    void ClearDecorItems() {
        const int n = c()->UseVList(kCatListBlockDecors)->GetClusterNb(block_, 0);
        if (n > 0) {
            ASSERT_EQ(D2064(c(), category_, inCategory_, 0, n), 1);
        }
    }

    // A 3D drawing of `faces` front faces side by side, each a face of class `faceClass`
    // carrying `positions` decor positions one above the other. Its rank.
    int Fronts(int faces, int positions = 1, uint8_t faceClass = 11) {
        const int d = Drawing("fronts");
        for (int f = 0; f < faces; ++f) {
            const int x0 = f * kFaceStep, x1 = x0 + kFaceWidth;
            Add(d,
                b3d::Block3DTest::Points(primkind::kFace,
                                         {b3d::At(x0, 0, 0), b3d::At(x1, 0, 0),
                                          b3d::At(x1, 0, kFaceHeight), b3d::At(x0, 0, kFaceHeight)},
                                         faceClass));
            const int h = positions > 0 ? kFaceHeight / positions : 0;
            for (int p = 0; p < positions; ++p)
                Add(d, b3d::Block3DTest::Points(primkind::kDecor,
                                                {b3d::At(x0, 0, p * h), b3d::At(x1, 0, p * h),
                                                 b3d::At(x0, 0, (p + 1) * h)}));
        }
        return d;
    }
    // A decor frame naming its own decor (set, drawing) in class `frameClass`, on the
    // drawing's last face.
    void DecorFrame(int drawing, int face, int set, int decor, uint8_t frameClass = 1) {
        VPOINT3D values;
        values.Init();
        values.axis[0].num = int16_t(set);
        values.axis[0].den = int16_t(decor);
        b3d::Prim p;
        p.kind = primkind::kDecorFrame;
        p.colourClass = frameClass;
        const int x0 = face * kFaceStep;
        p.slots = {values, b3d::At(x0, 0, 0), b3d::At(x0 + kFaceWidth, 0, 0),
                   b3d::At(x0, 0, kFaceHeight)};
        Add(drawing, p);
    }
    // The 3D drawing built into the store's last 3D entry at its own size.
    void BuildFronts(int drawing) {
        b3d::Request r;
        r.drawing = drawing;
        ASSERT_EQ(Build(r), 1);
        // Faces without a texture of their own come without a class until the object's
        // finishes are applied: their classes back, as the scene gives them.
        s->SetEntries3DPensAndBrushes(s->GetEntry3DNb() - 1, 1, 11, 16, nullptr, nullptr, nullptr);
    }

    int RunDecor(const DecorRun& r, int* built = nullptr, const CATALOG* catalog = nullptr) {
        int ownBuilt = -1;
        return orvex::BuildEntry3DDecor(
            s, r.rank,
            {.catalog = catalog ? catalog : c(),
             .file = r.file,
             .block = block_,
             .modelChoice = r.modelChoice,
             .choiceRanks = r.choices.empty() ? nullptr : r.choices.data(),
             .choiceCount = int(r.choices.size()),
             .material = uint8_t(r.material),
             .texture = int16_t(r.texture),
             .pens = r.pens,
             .brushes = r.brushes,
             .drawFlags = uint32_t(r.drawFlags),
             .objectKind = uint8_t(r.kind),
             .resolution = 1.0},
            built ? built : &ownBuilt);
    }

    // The layer-1 primitives of a part (a store entry) with their points.
    std::vector<Layer1Prim> Layer1(int part) const {
        std::vector<Layer1Prim> out;
        if (part >= s->layer1.clusters.count) return out;
        INDEX d{0, 0};
        s->layer1.UseCluster(&d, part);
        for (int k = 0; k < d.count; ++k) {
            Layer1Prim g;
            std::memcpy(static_cast<void*>(&g.prim), s->layer1.UseItemInCluster(part, k),
                        sizeof g.prim);
            int32_t n = 0;
            const auto* q = static_cast<const POINT2D*>(s->points1.UseCluster(d.first + k, &n));
            if (q && n > 0) g.points.assign(q, q + n);
            out.push_back(g);
        }
        return out;
    }
    int Layer1Count(int part) const { return int(Layer1(part).size()); }

    void SetPartFlags(int part, int32_t set, int32_t clear = 0) {
        auto* p = static_cast<ENTRY3DPART*>(s->parts.items.UseItem(part));
        ASSERT_NE(p, nullptr);
        p->flags = (p->flags & ~clear) | set;
    }

  private:
    static VPOINT2D Point2D(int xn, int xd, int xo, int yn, int yd, int yo) {
        VPOINT2D v;
        v.Init();
        v.Set(int16_t(xn), int16_t(xd), int16_t(xo), int16_t(yn), int16_t(yd), int16_t(yo));
        return v;
    }
    // The rectangle of the decor's size, inset by d on every side.
    static std::vector<VPOINT2D> Inset(int d) {
        return {Point2D(0, 1, d, 0, 1, d), Point2D(1, 1, -d, 0, 1, d), Point2D(1, 1, -d, 1, 1, -d),
                Point2D(0, 1, d, 1, 1, -d)};
    }
    void AddPrim2D(int set, int drawing, uint8_t kind, const std::vector<VPOINT2D>& slots) {
        PRIMITIVE r;
        r.Init(kind);
        r.colourClass = frontClass_;
        ASSERT_EQ(D2160(c(), &r, slots.data(), int(slots.size()), set, drawing), 1);
    }
};

} // namespace decortest
