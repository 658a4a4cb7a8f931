// Model scripts: the records a script gives, and their expansion into the model's geometry
// set: a copy of another model's set with constants replaced, single drawings copied or called
// from other sets, texture kinds replaced.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_modelscript.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_script.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace cattest;
using orvex::ItemGet;
using orvex::ItemPut;

namespace {

VPOINT2D Point(int xo, int yo, int xref = 0) {
    VPOINT2D v;
    v.Init();
    v.Set(0, 1, int16_t(xo), 0, 1, int16_t(yo));
    v.ref[0] = int8_t(xref);
    return v;
}

// Set 4 holds the drawings "Plan" and "Face" that every model set mirrors; model CHENE (0)
// has both in its set 5, "Plan" with a point tied to constant 3 (600) and texture kind 1,
// "Face" with texture kind 3; model PIN (1) has an empty set 6; the decor set 2 holds "Deco".
class ModelScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        chene_ = Model("CHENE", {11, 12, 13, 14, 15, 16, 17, 18});
        pin_ = Model("PIN", {-1, -1, -1, -1, -1, -1, -1, -1});
        while (c()->UseList(kCatListGeometrySets)->count < 7)
            ASSERT_EQ(c()->AddGeometrySet(), 1);
        Drawing(4, "Plan");
        Drawing(4, "Face");
        Drawing(5, "Plan");
        Drawing(5, "Face");
        Drawing(2, "Deco");
        Primitive(5, 0, 1, Point(600, 10, 3));
        Primitive(5, 1, 3, Point(5, 5));
        Primitive(2, 0, 3, Point(7, 7));
        Primitive(2, 0, 1, Point(8, 8));
    }
    void TearDown() override { platform::HeapClearFailures(); }
    CATALOG* c() { return cat_.get(); }

    int Model(const char* code, std::vector<int16_t> slots) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListModels)->itemSize), 0);
        std::strncpy(reinterpret_cast<char*>(rec.data()), code, 30);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + 31, code, 8);
        for (int i = 0; i < 8; ++i)
            ItemPut<int16_t>(rec.data(), 62 + 2 * i, slots[size_t(i)]);
        EXPECT_EQ(c()->AddItemInCluster(24, rec.data(), 0), 1);
        return c()->UseList(kCatListModels)->count - 1;
    }
    void Drawing(int set, const char* name) {
        uint8_t rec[k2DDrawingSize] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 24);
        ItemPut<int16_t>(rec, 25, 1000);
        ItemPut<int16_t>(rec, 27, 1000);
        ASSERT_EQ(D2150(c(), rec, set), 1);
    }
    // A polyline of texture kind `kind` from the point to (0, 0).
    void Primitive(int set, int drawing, int kind, const VPOINT2D& point) {
        PRIMITIVE p;
        p.Init(primkind::kPolyline);
        p.colourClass = uint8_t(kind);
        p.texture = -1;
        const VPOINT2D pts[2] = {point, Point(0, 0)};
        ASSERT_EQ(D2160(c(), &p, pts, 2, set, drawing), 1);
    }
    int Count(int set, int drawing) {
        return CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(set), drawing);
    }
    const PRIMITIVE* Prim(int set, int drawing, int index) {
        return c()->Use2DPrimitive(set, drawing, index);
    }
    int32_t FirstOffset(int set, int drawing, int index) {
        VPOINT2D* slots = nullptr;
        int32_t n = 0;
        const PRIMITIVE* p = c()->Use2DPrimitiveDataAt(set, drawing, index, &slots, &n);
        if (!p || !slots || n == 0) return -99999;
        LIST points;
        points.Create(8, int(sizeof(VPOINT2D)));
        c()->Get2DPointParams(&points, set, drawing, index);
        const int32_t v =
            points.count > 0 ? static_cast<VPOINT2D*>(points.UseItem(0))->GetOffset(0) : -99999;
        points.Destroy();
        return v;
    }
    std::vector<int16_t> Slots(int model) {
        std::vector<int16_t> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(ItemGet<int16_t>(
                static_cast<const uint8_t*>(c()->UseList(kCatListModels)->UseItem(model)),
                62 + 2 * i));
        return out;
    }
    int SetScript(int model, const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int ok =
            text.AddString(script) && c()->SetItemText(&text, kCatListModels, model, kCellScript);
        text.Destroy();
        return ok;
    }
    int Texture(const char* code) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListTextures)->itemSize), 0);
        const CATFIELD* f = CATALOG::FindField(kCatListTextures, kCellCode);
        EXPECT_NE(f, nullptr);
        std::strncpy(reinterpret_cast<char*>(rec.data()) + f->offset, code, size_t(f->width - 1));
        EXPECT_EQ(c()->AddItemInCluster(4, rec.data(), 0), 1);
        return c()->UseList(kCatListTextures)->count - 1;
    }
    std::vector<MODELSCRIPT> Parse(const char* text) {
        LIST records;
        records.Create(4, int(sizeof(MODELSCRIPT)));
        EXPECT_EQ(c()->ParseModelScript(&records, text), 1);
        std::vector<MODELSCRIPT> out;
        for (int i = 0; i < records.count; ++i)
            out.push_back(*static_cast<const MODELSCRIPT*>(records.UseItem(i)));
        records.Destroy();
        return out;
    }

    CatalogPtr cat_;
    int chene_ = 0, pin_ = 0;
};

} // namespace

TEST_F(ModelScripts, ParseGivesOneRecordPerWord) {
    const auto r = Parse("CHENE_LONGCODE(T=@tf1, TCI=BOIS, Cc3=450, Cc64=2, Cc65=9, cc0=1) "
                         "@dec(Face>Deco, to8=X) PIN(Plan=Face)");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_STREQ(r[0].code, "CHENE_LO");
    EXPECT_EQ(int(r[0].tokenKind), 0);
    EXPECT_STREQ(r[0].textures[0], "@tf1");
    EXPECT_STREQ(r[0].textures[13], "BOIS");
    EXPECT_EQ(int(r[0].constants[2]), 450);
    EXPECT_EQ(int(r[0].constants[63]), 2);
    EXPECT_EQ(int(r[0].constants[0]), kModelScriptUnset);
    EXPECT_EQ(r[0].drawing[0], 0); // Cc65 and cc0 are no drawing names
    EXPECT_EQ(int(r[0].flags), 0);
    const int kinds[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 19, 20, 21, 22, 23};
    for (int i = 0; i < kModelScriptTextures; ++i)
        EXPECT_EQ(int(r[0].textureKinds[i]), kinds[i]) << MODELSCRIPT_TextureName(i);

    EXPECT_EQ(int(r[1].tokenKind), kTokDec);
    EXPECT_STREQ(r[1].drawing, "Face");
    EXPECT_STREQ(r[1].source, "Deco");
    EXPECT_EQ(int(r[1].flags), MSCRIPT_CALLED);
    EXPECT_STREQ(r[1].textures[8], "X");
    EXPECT_STREQ(r[2].code, "PIN");
    EXPECT_STREQ(r[2].drawing, "Plan");
    EXPECT_STREQ(r[2].source, "Face");
    EXPECT_EQ(int(r[2].flags), 0);

    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("( ) [ ] + /").empty());
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(c()->ParseModelScript(&wrong, "A"), 0);
    EXPECT_EQ(c()->ParseModelScript(nullptr, "A"), 0);
    wrong.Destroy();
}

// The first word gives the set, the texture slots and the constants of the model.
TEST_F(ModelScripts, FirstModelGivesItsSetSlotsAndConstants) {
    ASSERT_EQ(SetScript(pin_, "CHENE(Cc3=450)"), 1); // the text setter runs the expansion
    EXPECT_EQ(Slots(pin_), Slots(chene_));
    ASSERT_EQ(c()->Get2DDrawingNb(6, 0), 2);
    EXPECT_EQ(Count(6, 0), 1);
    EXPECT_EQ(Count(6, 1), 1);
    EXPECT_EQ(FirstOffset(6, 0, 0), 450);
    EXPECT_EQ(FirstOffset(5, 0, 0), 600); // the source set keeps its own
}

// A further word copies or calls one drawing into the model's set and replaces texture kinds.
TEST_F(ModelScripts, FurtherWordsGiveSingleDrawings) {
    ASSERT_EQ(SetScript(pin_, "CHENE PIN(Face>Plan)"), 1);
    ASSERT_EQ(Count(6, 1), 1);
    EXPECT_EQ(Prim(6, 1, 0)->kind, primkind::kCall2D);
    EXPECT_EQ(Prim(6, 1, 0)->colourClass, 1);
    int16_t pairSet = -9, pairDrawing = -9;
    const int rank = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(6), 1, 0);
    ASSERT_EQ(c()->Get2DDrawingPair(6, rank, &pairSet, &pairDrawing), 1);
    EXPECT_EQ(pairSet, 6);
    EXPECT_EQ(pairDrawing, 0);

    // Copied from the decor set; kind 3 becomes the finish-texture marker, kind 1 a texture.
    const int wood = Texture("WOOD");
    ASSERT_EQ(SetScript(pin_, "CHENE @dec(Face=Deco, TO1=@tf1, T=WOOD)"), 1);
    ASSERT_EQ(Count(6, 1), 2);
    EXPECT_EQ(Prim(6, 1, 0)->kind, primkind::kPolyline);
    EXPECT_EQ(Prim(6, 1, 0)->colourClass, 19);
    EXPECT_EQ(Prim(6, 1, 1)->colourClass, 0);
    EXPECT_EQ(int(Prim(6, 1, 1)->texture), wood);
    EXPECT_EQ(Count(2, 0), 2); // the decor set is not touched
    EXPECT_EQ(Prim(2, 0, 0)->colourClass, 3);

    // A model word without a source name takes the drawing of the same name.
    ASSERT_EQ(SetScript(pin_, "CHENE CHENE(Face, Plan=)"), 1);
    EXPECT_EQ(Count(6, 0), 1);
    EXPECT_EQ(Prim(6, 0, 0)->colourClass, 1);

    // Unknown drawings, models and sets are passed over.
    struct Case {
        const char* script;
    } cases[] = {{"CHENE PIN(Nope=Plan)"},
                 {"CHENE PIN(Face=Nope)"},
                 {"CHENE XX(Face=Plan)"},
                 {"CHENE @dec(Face)"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        EXPECT_EQ(SetScript(pin_, k.script), 1);
        EXPECT_EQ(c()->ExpandModelScript(pin_), 1);
        EXPECT_EQ(Count(6, 1), 1);
        EXPECT_EQ(Prim(6, 1, 0)->colourClass, 3); // as copied from CHENE
    }
}

// A first word that is no model code leaves the drawings as they were; a model without a
// script whose set is empty starts from the common drawings.
TEST_F(ModelScripts, FirstWordNotAModelAndNoScript) {
    ASSERT_EQ(SetScript(pin_, "CHENE(Cc3=450)"), 1);
    for (const char* script : {"XX CHENE(Face>Plan)", "@dec(Face=Deco)", "Cc3"}) {
        SCOPED_TRACE(script);
        SetScript(pin_, script);
        EXPECT_EQ(c()->ExpandModelScript(pin_), 0);
        EXPECT_EQ(Count(6, 0), 1);
        EXPECT_EQ(Count(6, 1), 1);
        EXPECT_EQ(Prim(6, 1, 0)->kind, primkind::kPolyline);
        EXPECT_EQ(FirstOffset(6, 0, 0), 450);
    }

    ASSERT_EQ(c()->AddGeometrySet(), 1); // set 7 of a third model, empty
    const int third = Model("NEUF", {-1, -1, -1, -1, -1, -1, -1, -1});
    EXPECT_EQ(c()->ExpandModelScript(third), 1);
    EXPECT_EQ(c()->Get2DDrawingNb(7, 0), 2);
    // A model set that has drawings keeps them.
    EXPECT_EQ(SetScript(pin_, ""), 1);
    EXPECT_EQ(Count(6, 0), 1);

    EXPECT_EQ(c()->ExpandModelScript(-1), 0);
    EXPECT_EQ(c()->ExpandModelScript(c()->UseList(kCatListModels)->count), 0);
}

// Damaged script texts neither crash the parser nor the expansion.
TEST_F(ModelScripts, DamagedScripts) {
    const std::string base = "CHENE(Cc3=450, T=@tf1) PIN(Face>Plan) @dec(Face=Deco, TO1=\"X Y\")";
    std::mt19937 rng(28);
    for (int round = 0; round < 200; ++round) {
        std::string s = base;
        switch (round % 4) {
        case 0:
            for (int k = 0; k < 4; ++k)
                s[rng() % s.size()] = char(rng() % 256 ? rng() % 256 : 1);
            break;
        case 1:
            s.resize(rng() % s.size());
            break;
        case 2:
            s += std::string(rng() % 300, "()=>,\"Cc9"[rng() % 9]);
            break;
        default:
            s = "CHENE(" + std::string(200 + rng() % 200, 'A') + "=" + std::string(300, 'B') +
                ", Cc" + std::to_string(int(rng())) + "=" + std::string(40, '9') + ")";
        }
        LIST records;
        records.Create(4, int(sizeof(MODELSCRIPT)));
        c()->ParseModelScript(&records, s.c_str());
        for (int i = 0; i < records.count; ++i) {
            const auto* r = static_cast<const MODELSCRIPT*>(records.UseItem(i));
            EXPECT_LT(std::strlen(r->code), 9u);
            EXPECT_LT(std::strlen(r->drawing), 25u);
            EXPECT_LT(std::strlen(r->source), 25u);
        }
        records.Destroy();
        SetScript(pin_, s.c_str());
        c()->ExpandModelScript(pin_);
    }
    EXPECT_EQ(Count(5, 0), 1); // the source set never changes
    EXPECT_EQ(FirstOffset(5, 0, 0), 600);
}

namespace {

// Model PIN offers one handle of kind 9 (fronts 1 and 7 in the fronts system); CHENE's "Face"
// holds handle positions asking for the kinds 7, 9, 0, 1 and 255.
class ModelScriptHandles : public ModelScripts {
  protected:
    void SetUp() override {
        ModelScripts::SetUp();
        for (int kind : {7, 9, 0, 1, 255})
            HandlePosition(5, 1, kind);
        MODELCHOICE h;
        h.Init(1);
        std::strcpy(h.code, "H9");
        h.handleKind = 9;
        h.drawing = 0;
        h.SetFrontsMask((1u << 1) | (1u << 7));
        ASSERT_EQ(CTMC1(c(), &h), 1);
        LSSHORT finishes;
        finishes.Create(4, 2);
        const int16_t rank = int16_t(c()->UseList(kCatListModelChoices)->count - 1);
        finishes.AddItem(&rank);
        uint8_t head[32] = {};
        std::strcpy(reinterpret_cast<char*>(head), "Handles");
        head[30] = 5; // a handle kind of finish type
        ASSERT_EQ(D2110(c(), head, &finishes), 1);
        finishes.Destroy();
        ASSERT_EQ(D2107(c(), pin_, c()->UseList(kCatListModelFinishTypes)->count - 1), 1);
    }
    void HandlePosition(int set, int drawing, int kind) {
        PRIMITIVE p;
        p.Init(primkind::kHandle);
        LIST none, slots;
        none.Create(4, 16), slots.Create(4, 16);
        PRIM2DPARAMS q;
        q.Build(primkind::kHandle, &none);
        q.position = Point(100, 200);
        q.single[2] = int16_t(kind);
        ASSERT_EQ(q.ToList(primkind::kHandle, &slots), 1);
        ASSERT_EQ(D2160(c(), &p, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, set,
                        drawing),
                  1);
        none.Destroy(), slots.Destroy();
    }
    std::vector<int> HandleKinds(int set, int drawing) {
        std::vector<int> out;
        for (int i = 0; i < Count(set, drawing); ++i) {
            PRIMITIVE p;
            LIST params;
            params.Create(8, 16);
            EXPECT_EQ(D2163(c(), &p, &params, set, drawing, i), 1);
            if (p.kind == primkind::kHandle) {
                PRIM2DPARAMS q;
                q.Build(p.kind, &params);
                out.push_back(q.single[2]);
                EXPECT_EQ(q.position.GetOffset(0), 100) << "only the kind changes";
            }
            params.Destroy();
        }
        return out;
    }
};

} // namespace

// After the expansion a handle position of the model's drawings asks only for a handle kind
// the model offers (or one of the kinds 0, 1, 255 every catalogue knows); any other falls back
// to kind 0. The catalogue option that keeps model scripts from rewriting leaves them alone.
TEST_F(ModelScriptHandles, HandleKindsTheModelDoesNotOfferAreReset) {
    struct Case {
        const char* what;
        uint32_t catalogFlags, extendedFlags;
        std::vector<int> kinds;
    } cases[] = {
        {"by handle kind", 0, 0, {0, 9, 0, 1, 255}},
        {"by front in the fronts system", 0, CATEXT_FRONTS, {7, 0, 0, 1, 255}},
        {"kept by the catalogue option", 0x40, 0, {7, 9, 0, 1, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c()->catalogFlags = k.catalogFlags;
        c()->extendedFlags = k.extendedFlags;
        ASSERT_EQ(SetScript(pin_, ""), 1);
        ASSERT_EQ(SetScript(pin_, "CHENE"), 1);
        EXPECT_EQ(HandleKinds(6, 1), k.kinds);
        EXPECT_EQ(HandleKinds(5, 1), (std::vector<int>{7, 9, 0, 1, 255})) << "the source set";
    }
    // CHENE offers no handle: its own set keeps only the kinds every catalogue knows.
    c()->catalogFlags = 0;
    c()->extendedFlags = 0;
    ASSERT_EQ(SetScript(chene_, "CHENE"), 1);
    EXPECT_EQ(HandleKinds(5, 1), (std::vector<int>{0, 0, 0, 1, 255}));
}
