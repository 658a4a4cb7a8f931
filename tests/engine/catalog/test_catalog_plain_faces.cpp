// A 3D primitive of a catalogue drawing replaced by the plain faces it builds: the drawing
// built before and after gives the same faces (points within the unit's rounding, colour
// classes), also once the catalogue is saved and read back; what cannot be replaced is left
// as it was.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_pictures.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "tests/support/demo_data.h"
#include "engine/model/view/block3d_build.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// A face, line or hole of a built 3D entry.
struct Face {
    int type = 0;
    int colourClass = 0;
    std::vector<POINT3D> points;
};

// The faces, lines and holes of a 3D drawing built alone at its own sizes, in build order.
std::vector<Face> BuiltFaces(const CATALOG* c, int drawing) {
    std::vector<Face> out;
    uint8_t record[k3DDrawingSize] = {};
    if (!c->Get3DDrawingData(drawing, record, nullptr, nullptr, 0)) return out;
    int16_t size[3];
    std::memcpy(size, record + 25, sizeof size);
    SCENE2DSCRATCH scratch(uint16_t(kStore3D), 1.0);
    SCENE2D* s = scratch.store;
    if (!s) return out;
    EXPECT_EQ(orvex::BuildEntry3D(s,
                                  {.catalog = c,
                                   .drawing = drawing,
                                   .primitiveIndex = -1,
                                   .size = POINT3D{size[0], size[1], size[2], 0},
                                   .colourClass = 1,
                                   .texture = -1},
                                  nullptr),
              1);
    int32_t first = 0, total = 0;
    if (!s->GetEntry3DSpan(0, s->GetEntry3DNb(), &first, &total)) return out;
    for (int part = first; part < first + total; ++part) {
        const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(*s, part);
        for (int i = 0; i < pp.count; ++i) {
            const DRAWPRIM& d = pp.prims[i];
            if (d.type > 2) continue;
            Face f;
            f.type = d.type;
            f.colourClass = d.baseClass;
            int32_t n = 0;
            const auto* p = static_cast<const POINT3D*>(s->points3D0.UseCluster(pp.first + i, &n));
            if (p) f.points.assign(p, p + n);
            out.push_back(f);
        }
    }
    return out;
}

// Same faces in the same order: same types and classes, points within one unit.
void ExpectSameFaces(const std::vector<Face>& a, const std::vector<Face>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        EXPECT_EQ(a[i].type, b[i].type);
        EXPECT_EQ(a[i].colourClass, b[i].colourClass);
        ASSERT_EQ(a[i].points.size(), b[i].points.size());
        for (size_t k = 0; k < a[i].points.size(); ++k) {
            EXPECT_NEAR(a[i].points[k].x, b[i].points[k].x, 1) << k;
            EXPECT_NEAR(a[i].points[k].y, b[i].points[k].y, 1) << k;
            EXPECT_NEAR(a[i].points[k].z, b[i].points[k].z, 1) << k;
        }
    }
}

// The 3D drawings, their primitives and points (lists 34, 36 and 38) byte for byte, cluster
// by cluster.
std::string Geometry3D(const CATALOG* c) {
    std::string out;
    const LIST* drawings = c->UseList(kCatListDrawings3D);
    if (drawings && drawings->UseItems())
        out.append(static_cast<const char*>(drawings->UseItems()),
                   size_t(drawings->count) * size_t(drawings->itemSize));
    for (int list : {36, 38}) {
        out += '|';
        const VLIST* v = c->UseVList(list);
        for (int k = 0; v && k < v->clusters.count; ++k) {
            int32_t n = 0;
            const void* items = v->UseCluster(k, &n);
            out += std::to_string(n) + ':';
            if (items && n > 0)
                out.append(static_cast<const char*>(items), size_t(n) * size_t(v->items.itemSize));
        }
    }
    return out;
}

int PrimitiveNb(const CATALOG* c, int drawing) {
    return CATALOG_GetGroupPrimitiveNb(c, CATALOG_3DGroup(), drawing);
}

PRIMITIVE PrimitiveAt(CATALOG* c, int drawing, int index) {
    PRIMITIVE p;
    ScopedList params(8, k3DSlotSize);
    EXPECT_EQ(D2313(c, &p, &params.l, drawing, index), 1);
    return p;
}

class PlainFaces : public DemoCatalogueTest {
  protected:
    // The first primitive of each kind that builds faces, over the catalogue's 3D drawings
    // that give any: kind -> (drawing, primitive).
    std::map<int, std::pair<int, int>> KindsOf(const std::string& path) {
        CatalogPtr c = Whole(path);
        std::map<int, std::pair<int, int>> kinds;
        for (int d = 0; d < c->UseList(kCatListDrawings3D)->count; ++d) {
            if (BuiltFaces(c.get(), d).empty()) continue;
            for (int i = 0; i < PrimitiveNb(c.get(), d); ++i) {
                const PRIMITIVE p = PrimitiveAt(c.get(), d, i);
                if (kinds.count(p.kind)) continue;
                // Only kinds that give faces of their own: decor positions, dimension
                // segments, texture frames and magnet points build none.
                if (p.kind == primkind::kDecor || p.kind == primkind::kDecorFrame ||
                    (p.kind >= primkind::kDimensionSegment &&
                     p.kind <= primkind::kVerticalDimensionPoints) ||
                    p.kind == primkind::kTextureFrame || p.kind == primkind::kHole ||
                    p.kind == primkind::kSnapInnerFace || p.kind == primkind::kSnapOuterFace)
                    continue;
                kinds[p.kind] = {d, i};
            }
        }
        return kinds;
    }
    testsupport::DemoCopy copy_;
};

TEST_F(PlainFaces, EachKindOfTheDemoDrawingsGivesTheSameFacesBeforeAndAfter) {
    int tried = 0;
    for (const char* name : {"DEMO.CAT", "DEMO2.CAT"}) {
        const std::string path = copy_.Path(name);
        const auto kinds = KindsOf(path);
        EXPECT_FALSE(kinds.empty()) << name;
        for (const auto& [kind, at] : kinds) {
            const auto [drawing, index] = at;
            SCOPED_TRACE(testing::Message() << name << " kind " << kind << " drawing " << drawing
                                            << " primitive " << index);
            CatalogPtr c = Whole(path);
            const std::vector<Face> before = BuiltFaces(c.get(), drawing);
            ASSERT_FALSE(before.empty());
            const int count = PrimitiveNb(c.get(), drawing);
            ASSERT_EQ(D2315(c.get(), drawing, index), 1);
            // The primitive is gone; plain faces stand in its place, the rest follows.
            EXPECT_GE(PrimitiveNb(c.get(), drawing), count);
            const PRIMITIVE first = PrimitiveAt(c.get(), drawing, index);
            EXPECT_TRUE(first.kind == primkind::kFace || first.kind == primkind::kPolyline ||
                        first.kind == primkind::kHole)
                << +first.kind;
            ExpectSameFaces(BuiltFaces(c.get(), drawing), before);

            const std::string saved = copy_.Path("replaced.cat");
            ASSERT_EQ(c->Save(saved.c_str()), 1);
            CatalogPtr back = Whole(saved);
            ExpectSameFaces(BuiltFaces(back.get(), drawing), before);
            ++tried;
        }
    }
    EXPECT_GT(tried, 0);
}

TEST_F(PlainFaces, WhatCannotBeReplacedIsLeftAsItWas) {
    const std::string path = copy_.Path("DEMO.CAT");
    CatalogPtr c = Whole(path);
    const auto kinds = KindsOf(path);
    ASSERT_FALSE(kinds.empty());
    const auto [drawing, index] = kinds.begin()->second;
    const int drawings = c->UseList(kCatListDrawings3D)->count;
    const int count = PrimitiveNb(c.get(), drawing);
    const std::string geometry = Geometry3D(c.get());
    const struct {
        const char* what;
        int drawing, index;
    } cases[] = {
        {"negative drawing", -1, 0},
        {"drawing past the last", drawings, 0},
        {"negative primitive", drawing, -1},
        {"primitive past the last", drawing, count},
        {"primitive far past the last", drawing, 1 << 20},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(D2315(c.get(), k.drawing, k.index), 0) << k.what;
        EXPECT_EQ(Geometry3D(c.get()), geometry) << k.what;
    }
    EXPECT_EQ(D2315(nullptr, drawing, index), 0);

    // Read on demand: refused, and the file keeps its bytes.
    const std::string bytes = testsupport::ReadHostFile(path);
    CatalogPtr demand = Blank();
    HFILE h = demand->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(D2315(demand.get(), drawing, index), 0);
    demand->CloseOnDemand(&h);
    EXPECT_EQ(testsupport::ReadHostFile(path), bytes);
}

// A primitive that belongs to the face before it and builds no face of its own (a decor, kind
// 17; dimension segments, kind 45; and the other such kinds the demo's drawings hold) is not
// replaced: the answer is 0 and the drawing keeps every byte, where the primitive would
// otherwise be lost and a face it never showed appear.
TEST_F(PlainFaces, AKindThatBuildsNoFaceIsLeftAsItWasAndAnswers0) {
    int tried = 0;
    std::set<int> seen;
    for (const char* name : {"DEMO.CAT", "DEMO2.CAT"}) {
        CatalogPtr c = Whole(copy_.Path(name));
        for (int d = 0; d < c->UseList(kCatListDrawings3D)->count; ++d)
            for (int i = 0; i < PrimitiveNb(c.get(), d); ++i) {
                const int kind = PrimitiveAt(c.get(), d, i).kind;
                if (kind != primkind::kHole && kind != primkind::kDecor &&
                    kind != primkind::kDecorFrame && (kind < 45 || kind > 47) &&
                    kind != primkind::kTextureFrame && kind != primkind::kSnapInnerFace &&
                    kind != primkind::kSnapOuterFace)
                    continue;
                if (!seen.insert(kind).second) continue;
                SCOPED_TRACE(testing::Message() << name << " kind " << kind << " drawing " << d
                                                << " primitive " << i);
                const std::string geometry = Geometry3D(c.get());
                const std::vector<Face> faces = BuiltFaces(c.get(), d);
                EXPECT_EQ(D2315(c.get(), d, i), 0);
                EXPECT_EQ(Geometry3D(c.get()), geometry);
                ExpectSameFaces(BuiltFaces(c.get(), d), faces);
                ++tried;
            }
    }
    // The two kinds every demo kitchen has: the doors' decors and their dimension segments.
    EXPECT_TRUE(seen.count(17)) << "no decor in the demo's drawings";
    EXPECT_TRUE(seen.count(45)) << "no dimension segments in the demo's drawings";
    EXPECT_TRUE(seen.count(39)) << "no magnet points in the demo's drawings";
    EXPECT_GE(tried, 2);
}

// The view's export failing part way: the faces already written go and the primitive comes
// back in its place, as it was.
TEST_F(PlainFaces, AnExportThatFailsPartWayPutsThePrimitiveBack) {
    CatalogPtr c = Whole(copy_.Path("DEMO.CAT"));
    const auto kinds = KindsOf(copy_.Path("DEMO.CAT"));
    ASSERT_FALSE(kinds.empty());
    const auto [drawing, index] = kinds.begin()->second;
    const std::string geometry = Geometry3D(c.get());

    const CATALOGPICTUREHOOKS* engine = CATALOG_GetPictureHooks();
    ASSERT_NE(engine, nullptr);
    static const CATALOGPICTUREHOOKS* views = nullptr;
    views = engine;
    CATALOGPICTUREHOOKS failing = *engine;
    failing.exportEntry3DToCatalog = [](void* store, CATALOG* catalogue, int d, int i) {
        // Writes what the view writes, then one failure after it.
        views->exportEntry3DToCatalog(store, catalogue, d, i);
        return 0;
    };
    CATALOG_SetPictureHooks(&failing);
    const int result = D2315(c.get(), drawing, index);
    CATALOG_SetPictureHooks(engine);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Geometry3D(c.get()), geometry);
}

// Magnet points, inside (kind 39) and outside (kind 40), are snap points of the drawing and
// build no face: replacing one by plain faces is refused like the other faceless kinds, and the
// drawing keeps the primitive, its kind (its snap flag) and every byte.
TEST_F(PlainFaces, MagnetPointsAreLeftAsTheyWereAndAnswer0) {
    for (const int kind : {39, 40}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        CatalogPtr c = Whole(copy_.Path("DEMO.CAT"));
        // The demo's first magnet points, made of the kind asked for.
        int drawing = -1, index = -1;
        for (int d = 0; drawing < 0 && d < c->UseList(kCatListDrawings3D)->count; ++d)
            for (int i = 0; i < PrimitiveNb(c.get(), d); ++i)
                if (PrimitiveAt(c.get(), d, i).kind == primkind::kSnapInnerFace) {
                    drawing = d;
                    index = i;
                    break;
                }
        ASSERT_GE(drawing, 0) << "no magnet points in the demo's drawings";
        const int rank = CATALOG_GetGroupPrimitiveRank(c.get(), CATALOG_3DGroup(), drawing, index);
        auto* stored = static_cast<PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
        ASSERT_NE(stored, nullptr);
        stored->kind = uint8_t(kind); // inside and outside points share their parameters
        const int count = PrimitiveNb(c.get(), drawing);
        const std::string geometry = Geometry3D(c.get());
        const std::vector<Face> faces = BuiltFaces(c.get(), drawing);

        EXPECT_EQ(D2315(c.get(), drawing, index), 0);
        EXPECT_EQ(PrimitiveNb(c.get(), drawing), count);
        EXPECT_EQ(+PrimitiveAt(c.get(), drawing, index).kind, kind);
        EXPECT_EQ(Geometry3D(c.get()), geometry);
        ExpectSameFaces(BuiltFaces(c.get(), drawing), faces);
    }
}

} // namespace
