// The objects and materials behind entries: the object of a plan entry and of a 3D part, bad
// entries reported to the debugger output, the catalogue that holds a primitive's material
// (texture catalogues by brush number, the object's own catalogue, none for pictures), the
// material read from it, the background colour of an entry and its material contrast.
#include "tests/engine/model/view/texture_fixture.h"

#include "engine/base/material.h"
#include "engine/catalog/catalog.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/process.h"
#include "engine/model/view/draw_materials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using textest::Prim;
using textest::Render;

// With this state bit set, a primitive without a usable texture brush takes its material from the
// object's own catalogue. The same primitive on an object without the bit gets no catalogue and
// rank -1.
constexpr uint32_t kOwnMaterials = 0x40;

// Searches everything written since the last ClearDebugOutput, by substring. A check that must
// prove a message came from one particular call has to clear the output first, as the loop over
// bad entries does.
bool DebugSaid(const std::string& text) {
    const std::vector<std::string> out = platform::DebugOutput();
    return std::any_of(out.begin(), out.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// The adds that take a raw pointer pass the count 4 by hand, so the number of points here must
// stay in step with them.
const std::vector<POINT2D> kSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

// "@tx_pal" holds texture 9999 (brush hatch 10000) with channel 0.25, "@tx_std" texture 10000
// (hatch 10001) with 0.5, the object catalogue "kitchen" two materials, 0.75 at rank 1.
class Materials : public textest::TextureFolder {
  protected:
    void SetUp() override {
        TextureFolder::SetUp();
        // An item's rank is its place in this list, not its name: "7" is rank 0 and "9999" rank 1.
        // The hatch is the texture number plus one, so hatch 10000 leads to "9999" and rank 1.
        // Reordering the items breaks the expected ranks below.
        ASSERT_TRUE(SaveCatalogue("@tx_pal", {{"7", Render(0.1f)}, {"9999", Render(0.25f)}}));
        ASSERT_TRUE(SaveCatalogue("@tx_std", {{"10000", Render(0.5f)}}));
        ASSERT_TRUE(SaveCatalogue("kitchen", {{"1", Render(0.6f)}, {"2", Render(0.75f)}}));
        // Whatever saving the catalogues wrote is dropped here, so the tests start from an empty
        // output.
        platform::ClearDebugOutput();
    }
};

TEST_F(Materials, APrimitiveTakesItsMaterialFromItsBrushOrItsObjectsCatalogue) {
    struct Case {
        const char* what;
        DRAWPRIM prim;
        uint32_t objectState;
        const char* catalogue; // "" none
        int rank;
        float channel;
    };
    // Each expected channel value occurs once in the three catalogues, so the channel alone shows
    // which material was read. Two rows set the object flag together with a texture brush on a
    // polygon or picture and still expect "@tx_pal": the brush goes before the object's catalogue.
    const Case cases[] = {
        {"hatch 10000", Prim(primkind::kPolygon, 10000), 0, "@tx_pal", 1, 0.25f},
        {"hatch 10001", Prim(primkind::kPolygon, 10001), 0, "@tx_std", 0, 0.5f},
        {"hatch 8 (texture 7)", Prim(primkind::kPolygon, 8), kOwnMaterials, "@tx_pal", 0, 0.1f},
        {"hatch 0, object flag 0x40", Prim(primkind::kPolygon, 0, 1), kOwnMaterials, "kitchen", 1,
         0.75f},
        {"hollow brush with a hatch", Prim(primkind::kPolygon, 5, 0, BS_HOLLOW), kOwnMaterials,
         "kitchen", 0, 0.6f},
        {"hatch 0, object without 0x40", Prim(primkind::kPolygon, 0, 1), 0, "", -1, 0},
        {"a picture with a texture brush", Prim(primkind::kPicture, 10000), kOwnMaterials,
         "@tx_pal", 1, 0.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // An entry of the plan store belongs to the object of the same rank. One object and one
        // entry are added in each turn to keep the two in step, and the assertion below stops the
        // test if they drift apart.
        const int o = AddObject("kitchen", k.objectState);
        const int e = AddEntry(k.prim, kSquare);
        ASSERT_EQ(o, e);
        // The start values are ones no case expects, so the "no catalogue" row passes only if the
        // call really writes -1 and an empty name.
        int rank = -2, handle = -1;
        char name[32] = "x";
        CATALOG* c =
            orvex::UseEntryMaterialCatalog(store_, e, &k.prim, &rank, name, sizeof name, &handle);
        EXPECT_EQ(std::string(name), k.catalogue);
        EXPECT_EQ(rank, k.rank);
        EXPECT_EQ(c != nullptr, k.catalogue[0] != 0);
        MATERIALEX m;
        m.Init();
        EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, 0, 0, &m), k.rank >= 0 ? 1 : 0);
        if (k.rank >= 0) {
            EXPECT_FLOAT_EQ(float(m.coef26), k.channel);
        }
    }
    EXPECT_FALSE(DebugSaid("UseEntryObject")) << "every entry had its object";
}

TEST_F(Materials, APictureWithoutATextureBrushHasNoMaterialEvenFromAnObjectWithItsOwn) {
    AddObject("kitchen", kOwnMaterials);
    // Rank 1 exists in "kitchen" and the object has its flag, so a polygon with these values would
    // find a material. The refusal can come only from the primitive being a picture.
    const DRAWPRIM picture = Prim(primkind::kPicture, 0, 1);
    const int e = AddEntry(picture, kSquare);
    int rank = 5;
    EXPECT_EQ(orvex::UseEntryMaterialCatalog(store_, e, &picture, &rank, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(rank, -1);
    MATERIALEX m;
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, 0, 0, &m), 0);

    // Without an object list the picture rule does not apply: its object is looked for.
    store_->SetObjectList(nullptr);
    // The result is the same as above, so the message is what shows that the object was looked for
    // this time.
    EXPECT_EQ(orvex::UseEntryMaterialCatalog(store_, e, &picture, &rank, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(rank, -1);
    EXPECT_TRUE(DebugSaid("m_lplsObject == NULL"));
}

TEST_F(Materials, InThe3DStoreAPartsObjectOwnsThe3DEntryThatHoldsIt) {
    // The store is built in zeroed memory from calloc, without a constructor or destructor, so it
    // needs Create before use and Destroy before free.
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    s->Create(kStore3D);
    s->SetObjectList(&objects_);
    // Objects 0, 1, 2 own 3D entries of two parts, none and three parts.
    AddObject("plain", 0);
    AddObject("empty", 0);
    AddObject("kitchen", kOwnMaterials);
    const int partCounts[] = {2, 0, 3};
    for (int n : partCounts) {
        ASSERT_EQ(s->NewEntry3D(), 1);
        for (int k = 0; k < n; ++k) {
            ENTRY3DPART part{};
            // The part joins the newest 3D entry, and one plan entry is added beside it. Part n
            // and entry n therefore stay the same number, which lets the loop below use one index
            // for both.
            ASSERT_EQ(s->parts.AddItemInCluster(&part, s->GetEntry3DNb() - 1), 1);
            ASSERT_EQ(s->NewEntry(), 1);
            ASSERT_EQ(s->AddEntryPrimitive(s->GetEntryNb() - 1, Prim(primkind::kPolygon, 0, 1),
                                           kSquare.data(), 4),
                      1);
        }
    }
    // Counts of 2, 0 and 3 give parts 0 and 1 to object 0 and parts 2 to 4 to object 2. The empty
    // 3D entry owns no part but still takes up its rank, so object 1 is passed over.
    const int owner[] = {0, 0, 2, 2, 2};
    for (int part = 0; part < 5; ++part) {
        SCOPED_TRACE(part);
        const OBJECT* o = orvex::UseEntryObject(s, part);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(int32_t(o->id), 100 + owner[part]);
        MATERIALEX m;
        EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(s, part, 0, 0, &m), owner[part] == 2 ? 1 : 0)
            << "only the third object takes materials from its catalogue";
    }
    EXPECT_EQ(orvex::UseEntryObject(s, 5), nullptr) << "no part 5";
    EXPECT_TRUE(DebugSaid("!m_lplsObject->IsValidItemRank()"));
    // The list belongs to the fixture, so the store lets go of it before it is destroyed.
    s->SetObjectList(nullptr);
    s->Destroy();
    std::free(s);
}

TEST_F(Materials, ABadEntryIsReportedToTheDebuggerAndGivesNoObjectNorMaterial) {
    AddObject("kitchen", kOwnMaterials);
    AddEntry(Prim(primkind::kPolygon, 0, 1), kSquare);
    const int orphan = AddEntry(Prim(primkind::kPolygon, 0, 1), kSquare); // entry 1 has no object 1
    // The three ranks are one just past the last object, a negative one and one far beyond the
    // end.
    for (int bad : {orphan, -1, 1000}) {
        SCOPED_TRACE(bad);
        platform::ClearDebugOutput();
        EXPECT_EQ(orvex::UseEntryObject(store_, bad), nullptr);
        EXPECT_TRUE(DebugSaid("SCENE2D::UseEntryObject( ) : !m_lplsObject->IsValidItemRank()"));
        EXPECT_EQ(orvex::UseEntryCatalog(store_, bad, nullptr), nullptr);
    }
    MATERIALEX m;
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, orphan, 0, 0, &m), 0) << "skipped";
    // Zero is also the value of black, so a caller cannot tell a missing colour from a black one.
    EXPECT_EQ(orvex::GetEntryBackColor(store_, orphan, kDrawChannel26), 0u);

    // A texture brush needs no object: its material is still found.
    const DRAWPRIM brushed = Prim(primkind::kPolygon, 10001);
    const int third = AddEntry(brushed, kSquare);
    // Entry 2 has no object either. Hatch 10001 alone leads to texture 10000 in "@tx_std", whose
    // channel is 0.5.
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, third, 0, 0, &m), 1);
    EXPECT_FLOAT_EQ(float(m.coef26), 0.5f);

    // A store without its object list.
    store_->SetObjectList(nullptr);
    platform::ClearDebugOutput();
    EXPECT_EQ(orvex::UseEntryObject(store_, 0), nullptr);
    EXPECT_TRUE(DebugSaid("SCENE2D::UseEntryObject( ) : m_lplsObject == NULL"));
    store_->SetObjectList(&objects_);

    // A list whose items are not object records is no object list.
    LIST other;
    other.Create(4, 8);
    const int64_t item = 0;
    // With one item in the list, rank 0 is in range, so the null result below comes from the kind
    // of item and not from a bad rank.
    ASSERT_EQ(other.AddItem(&item), 1);
    store_->SetObjectList(&other);
    EXPECT_EQ(orvex::UseEntryObject(store_, 0), nullptr);
    // The store must drop its pointer to the local list before that list is destroyed.
    store_->SetObjectList(&objects_);
    other.Destroy();
}

TEST_F(Materials, AMaterialOutsideTheCatalogueOrWithoutItsPrimitiveReadsNothing) {
    AddObject("kitchen", kOwnMaterials);
    const int e =
        AddEntry(Prim(primkind::kPolygon, 0, 7), kSquare); // rank 7 beyond the two materials
    MATERIALEX m;
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, 0, 0, &m), 0);
    // The third argument is the primitive's rank within the entry and the fourth the layer. Both
    // are checked apart from the material rank, which is already out of range here.
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, 1, 0, &m), 0) << "the cluster has one";
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, -1, 0, &m), 0);
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, e, 0, 1, &m), 0) << "layer 1 is empty";
    AddObject("missing", kOwnMaterials);
    const int f = AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare);
    EXPECT_EQ(orvex::GetEntryPrimitiveMaterial(store_, f, 0, 0, &m), 0) << "no such catalogue";
    int handle = -1;
    // The catalogue itself opens for this entry: the failure above lies in rank 7, not in finding
    // "kitchen".
    EXPECT_NE(orvex::UseEntryCatalog(store_, e, &handle), nullptr);
    EXPECT_EQ(orvex::UseEntryCatalog(store_, f, &handle), nullptr);
    AddObject("", kOwnMaterials);
    AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare);
    EXPECT_EQ(orvex::UseEntryCatalog(store_, 2, &handle), nullptr) << "an object without catalogue";
}

// ---------------------------------------------------------------------------------------
// Background colour and contrast of the material channel images

class Channels : public textest::TextureFolder {
  protected:
    void SetUp() override {
        TextureFolder::SetUp();
        // Rank 0 has 0.5, 0.1 and 1.0 in channels 26, 46 and 50, and rank 1 has 0.2, 0.1 and 0.4.
        // Only channel 46 is equal in both, which the contrast test relies on.
        MATERIALEX a = Render(0.5f), b = Render(0.2f);
        a.coef46 = 0.1f;
        a.fill = 1.0f;
        b.coef46 = 0.1f;
        b.fill = 0.4f;
        ASSERT_TRUE(SaveCatalogue("kitchen", {{"1", a}, {"2", b}, {"3", Render(1.5f)}}));
        // These two objects serve the first two entries of a test. Each further entry needs its
        // own AddObject first, or it has no object to take a material from.
        AddObject("kitchen", kOwnMaterials);
        AddObject("kitchen", kOwnMaterials);
    }
    void AddLayer1(const DRAWPRIM& p) {
        ASSERT_EQ(store_->layer1.AddLastItemAndCluster(&p, &store_->points1, kSquare.data(), 4), 1);
    }
};

TEST_F(Channels, TheBackColourIsTheFirstPrimitivesChannelGreyOrItsBrushInRawMode) {
    const int e = AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare);
    struct Case {
        uint32_t flags;
        COLORREF colour;
    };
    // Greys are the channel times 255, cut down: 0.5 gives 127.5 and so 127, 0.1 gives 25. With
    // both flags set, channel 50 wins over channel 26.
    const Case cases[] = {
        {kDrawChannel26, RGB(127, 127, 127)}, {kDrawChannel46, RGB(25, 25, 25)},
        {kDrawChannel50, RGB(255, 255, 255)}, {kDrawChannel50 | kDrawChannel26, RGB(255, 255, 255)},
        {kDrawRaw, RGB(200, 100, 50)},        {0, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(orvex::GetEntryBackColor(store_, e, k.flags), k.colour) << std::hex << k.flags;

    EXPECT_EQ(orvex::GetEntryBackColor(store_, AddEntry(Prim(primkind::kPolygon, 0, -1), kSquare),
                                       kDrawRaw),
              0u)
        << "value -1";
    EXPECT_EQ(orvex::GetEntryBackColor(store_, 5, kDrawRaw), 0u) << "no primitive";
    // Above 1 the grey stays white; a hollow or transparent brush has no colour of its own.
    AddObject("kitchen", kOwnMaterials);
    // 1.5 times 255 is 382, past what a colour byte holds, so the value has to be limited to 255.
    const int bright = AddEntry(Prim(primkind::kPolygon, 0, 2), kSquare);
    EXPECT_EQ(orvex::GetEntryBackColor(store_, bright, kDrawChannel26), RGB(255, 255, 255));
    AddObject("kitchen", kOwnMaterials);
    const int hollow = AddEntry(Prim(primkind::kPolygon, 0, 0, BS_HOLLOW), kSquare);
    EXPECT_EQ(orvex::GetEntryBackColor(store_, hollow, kDrawRaw), 0u);
    AddObject("kitchen", kOwnMaterials);
    const int clear = AddEntry(Prim(primkind::kPolygon, -1, 0), kSquare);
    EXPECT_EQ(orvex::GetEntryBackColor(store_, clear, kDrawRaw), 0u);
    AddObject("plain", 0);
    const int none = AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare);
    EXPECT_EQ(orvex::GetEntryBackColor(store_, none, kDrawChannel26), 0u) << "no material";
}

TEST_F(Channels, AnEntryIsWorthAChannelImageOnlyWhenALayer1PolygonDiffersFromTheBackground) {
    AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare);
    const int e =
        AddEntry(Prim(primkind::kPolygon, 0, 0), kSquare); // the last entry takes the layer-1 adds
    AddLayer1(Prim(primkind::kPolygon, 0, 0));
    AddLayer1(Prim(primkind::kPolyline, 0, 1)); // a polyline of another grey does not count
    // At this point every layer-1 polygon matches the background, yet the answer is 1: without a
    // channel flag no greys are compared.
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, 0), 1) << "no channel flag";
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, kDrawChannel26), 0)
        << "its polygons have the background's grey";
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, kDrawChannel46), 0);
    AddLayer1(Prim(primkind::kPolygon, 0, 1));
    // The new polygon's grey is 51 against the background's 127. One differing polygon is enough,
    // although the first still matches.
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, kDrawChannel26), 1) << "0.2 against 0.5";
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, kDrawChannel46), 0) << "0.1 on both";
    // Fill 0.4 gives 102 against 255.
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, e, kDrawChannel50), 1);
    // Layer-1 primitives went to the last entry, so entry 0 has nothing to compare and gives 0.
    EXPECT_EQ(orvex::EntryHasMaterialContrast(store_, 0, kDrawChannel26), 0)
        << "no layer-1 polygon";
}

} // namespace
