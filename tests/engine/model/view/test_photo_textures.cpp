// Photo textures of the 3D store: records made from the face primitives (colour, intensity,
// texture of the object's or of a texture catalogue), shared and counted, freed slots reused,
// given back with their parts; texture coordinates over the renderer vertices; the picture
// files of the photo renderer.
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/engine/model/view/texture_fixture.h"
#include "tests/support/test_folder.h"

#include "engine/base/dib.h"
#include "engine/base/material.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/draw_texture.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/store_releases.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/photo_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

// Three colours with no black among them, so the black mark stays off in tests that don't ask for
// it. Doors that differ in nothing but colour get separate records.
constexpr COLORREF kRed = RGB(200, 40, 40);
constexpr COLORREF kGreen = RGB(40, 200, 40);
constexpr COLORREF kBlue = RGB(40, 40, 200);
// A flag of a face or frame primitive. On a face, the object's catalogue record keeps its picture;
// on a frame primitive, the frame is used to lay out a tiled texture.
constexpr int16_t kTextured = 0x80;

// Gives a copy, so it goes stale with the next call that changes the store and has to be read
// again. An index without a record gives zeros, where the decor reads 0 and not -1; tests
// therefore check the part's rank before they look at its record.
PHOTOTEXTURE Record(const SCENE2D* s, int index) {
    PHOTOTEXTURE r{};
    if (const void* p = s->photoTextures.UseItem(index)) std::memcpy(&r, p, sizeof r);
    return r;
}

// The record holds its material as plain bytes. The copy is sized by the record's field, and
// clearing the material first leaves zeros in whatever part of it the field does not fill.
MATERIALEX Material(const PHOTOTEXTURE& r) {
    MATERIALEX m;
    std::memset(&m, 0, sizeof m);
    std::memcpy(&m, r.material, sizeof r.material);
    return m;
}

// The picture name is a fixed array, so the length is bounded by the field in case the name fills
// it without a terminator.
std::string PictureOf(const MATERIALEX& m) {
    return std::string(m.picture, strnlen(m.picture, sizeof m.picture));
}

// A 3D store with the scene's objects, one per 3D entry, in a catalogues folder of the test
// with a textures folder beside.
class PhotoTextures : public e3d::Store3DTest {
  public:
    // The object list is attached before a test adds its first entry, because an entry and its
    // object are matched by having the same rank in the two lists.
    void SetUp() override {
        cattest::ResetSpool();
        Store3DTest::SetUp();
        folder_ = testsupport::MakeTestFolder("photo");
        cattest::UseCatalogueFolder(folder_);
        TXSCP1(Path("textures").c_str());
        objects.Create(4, int(sizeof(OBJECT)));
        s->SetObjectList(&objects);
    }
    // The store was given the address of this fixture's list, so it is detached before the list is
    // destroyed and before the base class takes the store down.
    void TearDown() override {
        s->SetObjectList(nullptr);
        objects.Destroy();
        cattest::ResetSpool();
        orvex::ResetTextureFolders();
        std::filesystem::remove_all(folder_);
        Store3DTest::TearDown();
    }

    std::string Path(const std::string& file) const { return cattest::Slash(folder_) + file; }

    // Writes "<name>.cat" with these textures; the catalogue's scale is kept.
    void SaveCatalogue(const std::string& name, const std::vector<textest::Texture>& textures,
                       const std::function<void(CATALOG*)>& more = nullptr) {
        // Adds the textures in the order given, so a face value of 0 means the first one. The
        // callback runs after them and before saving, so it can refer to a material by rank and
        // its changes reach the file.
        cattest::CatalogPtr c = cattest::NewCatalogue();
        for (const textest::Texture& t : textures) {
            MATERIAL m;
            m.Init();
            std::strncpy(m.name, t.code.c_str(), sizeof m.name - 1);
            std::strncpy(m.code, t.code.c_str(), sizeof m.code - 1);
            m.brush = t.brush;
            ASSERT_EQ(D2030(c.get(), &m, &t.render, nullptr, nullptr), 1);
        }
        if (more) more(c.get());
        // The assertions in here need a function returning void, so the scale goes back through a
        // member. With several catalogues saved the last one's scale stays.
        unitScale_ = c->unitScale;
        ASSERT_EQ(c->Save(Path(name + ".cat").c_str()), 1);
    }

    // A new 3D entry with its object of this catalogue; the entry's rank.
    int AddObjectEntry(const char* catalogue = "") {
        // Adds the object and the entry together to keep their ranks equal, then returns that
        // rank. Parts added afterwards belong to this entry, since the part helpers work on the
        // last one. A catalogue name as long as its field is stored without a terminator.
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        std::memcpy(o.catalog, catalogue, std::min(std::strlen(catalogue), sizeof o.catalog));
        EXPECT_EQ(objects.AddItem(&o), 1);
        AddEntry();
        return s->GetEntry3DNb() - 1;
    }

    // A door face of the last 3D entry in the plane y = 0 at x = ox, 600 by 700, marked
    // added, its face primitive given value, brush, intensity and flags; the part's index.
    int AddDoor(int32_t ox, COLORREF colour, int16_t value = -1, int8_t intensity = 0,
                int16_t flags = 0, uint16_t style = BS_SOLID, int16_t hatch = 0) {
        // The part starts with the changed mark, which is what makes UpdatePhotoTextures give it a
        // record. Value -1 stands for a face with no material in the object's catalogue; 0 is the
        // first material.
        const int part = AddFace(Door(ox), colour, kPartChanged);
        DRAWPRIM& face = Face(part);
        face.value = value;
        face.intensity = intensity;
        face.flags = flags;
        face.brush = SBRUSH{style, colour, hatch};
        // Has to follow the brush assignment, as it takes the base colour from the brush. That
        // colour is one of the things compared when doors share a record.
        face.SaveBrushBaseColour();
        return part;
    }
    static Points3D Door(int32_t ox, int32_t w = 600, int32_t h = 700) {
        // The order is origin, along x, far corner, up z. Expected texture coordinates are listed
        // in this order, so index 2 is the corner where both directions show their full length.
        // Door(700) runs from x = 700 to 1300.
        return {P(ox, 0, 0), P(ox + w, 0, 0), P(ox + w, 0, h), P(ox, 0, h)};
    }

    // Returns the first primitive of the part's cluster by reference, so an assignment to it
    // changes the store itself.
    DRAWPRIM& Face(int part) {
        INDEX d{0, 0};
        auto* prims = static_cast<DRAWPRIM*>(s->layer0.UseCluster(&d, part));
        return prims[0];
    }
    // Bits are set first and cleared after, so a bit named in both arguments ends up cleared.
    void SetPartFlags(int part, int32_t set, int32_t clear = 0) {
        auto* p = static_cast<ENTRY3DPART*>(s->parts.items.UseItem(part));
        p->flags = (p->flags | set) & ~clear;
    }
    void SetPartDecor(int part, int16_t decor) {
        static_cast<ENTRY3DPART*>(s->parts.items.UseItem(part))->decor = decor;
    }
    int16_t PhotoTextureOf(int part) const { return Part(part).photoTexture; }
    int32_t References(int index) const { return Record(s, index).references; }

    // A record put straight into the list: the material given, a decor rank, no users.
    int AddRecord(const MATERIALEX& m, int16_t decor = -1, uint32_t texture = 0) {
        // Goes round the search for an equal record, so a test can choose the rank and have twins.
        // With no users the record counts as a free slot until AssignPhotoTexture raises its
        // count.
        PHOTOTEXTURE r{};
        std::memcpy(r.material, &m, sizeof r.material);
        r.decor = decor;
        r.texture = texture;
        r.references = 0;
        EXPECT_EQ(s->photoTextures.AddItem(&r), 1);
        return s->photoTextures.count - 1;
    }
    // The size is that of one tile: 600 covers 600 scene units at store scale 1. A size of 0 means
    // the picture has none, and an empty name means there is no picture.
    static MATERIALEX Tiled(int16_t width, int16_t height, const char* picture = "wood.bmp") {
        MATERIALEX m;
        m.Init();
        std::strncpy(m.picture, picture, sizeof m.picture - 1);
        m.coverWidth = width;
        m.coverHeight = height;
        return m;
    }

    // The (u, v) pairs of a part's run.
    std::vector<std::pair<float, float>> Coordinates(int part) const {
        // The run has one pair per renderer vertex, so BuildRendererVertices and
        // BuildTextureCoordinates must both have run. A part without a run gives an empty result,
        // and a pair of -99 shows that the run reaches past the end of the list.
        std::vector<std::pair<float, float>> out;
        const int first = Part(part).firstTexCoord;
        float* v = nullptr;
        int n = 0;
        s->UsePartVertices(part, &v, nullptr, &n);
        for (int k = 0; first >= 0 && k < n; ++k) {
            float pair[2] = {-99, -99};
            if (const void* p = s->texCoords.UseItem(first + k)) std::memcpy(pair, p, sizeof pair);
            out.emplace_back(pair[0], pair[1]);
        }
        return out;
    }

    std::string folder_;
    LIST objects{};
    // Cover sizes read through a catalogue come back multiplied by this and rounded, so expected
    // values are computed with it.
    double unitScale_ = 1.0;
};

// ---------------------------------------------------------------------------------------
// Records made from the face

TEST_F(PhotoTextures, TheFaceColourIsShadedByItsIntensityAndABlackResultIsMarked) {
    // Each channel is scaled by itself. At +20 %, 200 gives 240, 100 gives 120, and 250 would give
    // 300 and stops at 255. At -50 %, 201 gives 100.5 and 251 gives 125.5, rounded up to 101 and
    // 126. The expected channels are listed blue first, as the material stores them.
    const struct {
        const char* name;
        COLORREF colour;
        int8_t intensity;
        uint8_t blue, green, red;
        bool black;
    } cases[] = {
        {"brighter by 20 %, clamped at 255", RGB(200, 100, 250), 20, 255, 120, 240, false},
        {"darker by 50 %, rounded", RGB(201, 100, 251), -50, 126, 50, 101, false},
        {"no intensity", RGB(7, 8, 9), 0, 9, 8, 7, false},
        {"a black face", RGB(0, 0, 0), 0, 0, 0, 0, true},
        {"darkened to black", RGB(90, 10, 30), -100, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A store of its own: equal records would be shared.
        s->Clear();
        // Emptied together with the store, or the next object would get a higher rank than its
        // entry.
        objects.Clear();
        AddObjectEntry();
        const int part = AddDoor(0, c.colour, -1, c.intensity);
        orvex::SetPartPhotoTexture(s, part, "");
        ASSERT_NE(PhotoTextureOf(part), -1);
        const PHOTOTEXTURE r = Record(s, PhotoTextureOf(part));
        const MATERIALEX m = Material(r);
        EXPECT_EQ(+m.colors[0][0], c.blue);
        EXPECT_EQ(+m.colors[0][1], c.green);
        EXPECT_EQ(+m.colors[0][2], c.red);
        // The mark follows the shaded result and not the face's own colour: RGB(90, 10, 30) at
        // -100 is marked just like a face that was black from the start.
        EXPECT_EQ((m.flags & kMaterialBlackColor) != 0, c.black);
        // An empty catalogue name is no texture: no size, and no "not found" mark either.
        EXPECT_EQ(+m.coverWidth, 0);
        EXPECT_EQ(+m.coverHeight, 0);
        EXPECT_EQ(m.flags & kMaterialNoTextureCatalog, 0);
        EXPECT_EQ(+r.decor, -1);
        EXPECT_EQ(+r.texture, 0u);
        EXPECT_EQ(+r.references, 1);
    }
}

TEST_F(PhotoTextures, TheBrushHatchPicksTheTextureCatalogueAndItsRecordIsScaled) {
    // The texture's code is the hatch less 1: hatch 8 reads "7" and hatch 10000 reads "9999".
    // Hatch 10001 is the first to leave the palette and reads "10000" in the standard textures.
    SaveCatalogue("@tx_pal", {{"7", textest::Render(0.1f, "", 300)},
                              {"9999", textest::Render(0.25f, "", 400)}});
    SaveCatalogue("@tx_std", {{"10000", textest::Render(0.5f, "", 600)}});
    SaveCatalogue("kitchen",
                  {{"1", textest::Render(0.6f)}, {"2", textest::Render(0.75f, "", 500)}});
    // Every material has its own channel value and size, so these two tell which record was read.
    // The rows with a face value of -1 cannot get theirs from the object's catalogue, while value
    // 1 is the second material of "kitchen". The last row has a hatch number that would pick a
    // standard texture if its brush were solid.
    const struct {
        const char* name;
        uint16_t style;
        int16_t hatch;
        int16_t value;
        float channel;
        int16_t cover;
    } cases[] = {
        {"hatch 8: texture 7 of the palette", BS_SOLID, 8, -1, 0.1f, 300},
        {"hatch 10000: the palette's last", BS_SOLID, 10000, -1, 0.25f, 400},
        {"hatch 10001: the standard textures", BS_SOLID, 10001, -1, 0.5f, 600},
        {"hatch 0: the object's own record", BS_SOLID, 0, 1, 0.75f, 500},
        {"a hatched brush: the object's own record", BS_HATCHED, 10001, 1, 0.75f, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddObjectEntry("kitchen");
        const int part = AddDoor(0, kRed, c.value, 0, 0, c.style, c.hatch);
        orvex::SetPartPhotoTexture(s, part, "kitchen");
        ASSERT_NE(PhotoTextureOf(part), -1);
        const MATERIALEX m = Material(Record(s, PhotoTextureOf(part)));
        EXPECT_FLOAT_EQ(+m.coef26, c.channel);
        // The record holds the scaled size, so a cover of 300 is expected as 300 times the
        // catalogue's scale, rounded to a whole number.
        EXPECT_EQ(+m.coverWidth, int16_t(std::lround(c.cover * unitScale_)));
        EXPECT_EQ(+m.coverHeight, int16_t(std::lround(c.cover * unitScale_)));
        EXPECT_EQ(m.flags & kMaterialNoTextureCatalog, 0);
        // The colour is the face's whatever the texture says.
        EXPECT_EQ(m.Color0(), kRed);
    }
}

TEST_F(PhotoTextures, WithoutItsTextureFlagAnObjectRecordKeepsOnlyItsColour) {
    MATERIALEX wood = textest::Render(0.5f, "wood.bmp");
    wood.coef46 = 0.7f;
    SaveCatalogue("kitchen", {{"1", wood}});
    AddObjectEntry("kitchen");
    // The faces share catalogue, value and colour as far as possible, so that the texture flag and
    // the brush style alone decide what differs. The last one has value -1 and so no material of
    // its own.
    const int plain = AddDoor(0, kRed, 0);
    const int textured = AddDoor(1000, kRed, 0, 0, kTextured);
    // A brush without fill: without picture the material becomes see-through; a picture
    // keeps the face filled, so that record is the textured face's.
    const int hollow = AddDoor(2000, kRed, 0, 0, 0, BS_HOLLOW);
    const int hollowTextured = AddDoor(2500, kRed, 0, 0, kTextured, BS_HOLLOW);
    const int missing = AddDoor(3000, kRed, -1);
    for (int part : {plain, textured, hollow, hollowTextured, missing})
        orvex::SetPartPhotoTexture(s, part, "kitchen");

    const MATERIALEX a = Material(Record(s, PhotoTextureOf(plain)));
    // Without the flag both the picture and coef46 are dropped, although the catalogue's material
    // has them.
    EXPECT_EQ(PictureOf(a), "");
    EXPECT_EQ(+a.coef46, 0.0f);
    const MATERIALEX b = Material(Record(s, PhotoTextureOf(textured)));
    EXPECT_EQ(PictureOf(b), "wood.bmp");
    EXPECT_FLOAT_EQ(+b.coef46, 0.7f);
    EXPECT_EQ(+b.fill, 1.0f);
    EXPECT_EQ(+Material(Record(s, PhotoTextureOf(hollow))).fill, 0.0f);
    // The hollow brush would make the material see-through, but the picture prevents it. The two
    // materials are then equal, and the later part takes the earlier part's record.
    EXPECT_EQ(PhotoTextureOf(hollowTextured), PhotoTextureOf(textured));
    // A face with no record in a named catalogue is marked "no texture found".
    const MATERIALEX d = Material(Record(s, PhotoTextureOf(missing)));
    // Value -1 together with a named catalogue sets this mark. An empty catalogue name, as in the
    // colour test above, does not.
    EXPECT_EQ(d.flags & kMaterialNoTextureCatalog, kMaterialNoTextureCatalog);
    EXPECT_EQ(+d.coverWidth, 0);
    // Five parts end with four records, because the hollow textured face and the textured one use
    // the same.
    EXPECT_EQ(+s->photoTextures.count, 4);
}

TEST_F(PhotoTextures, ARecordThatCannotBeReadLeavesThePartWithout) {
    SaveCatalogue("kitchen", {{"1", textest::Render(0.5f)}});
    AddObjectEntry("kitchen");
    // Value 5 in a catalogue of one material is a failed read, which is not the same as value -1.
    // A face of value -1 still gets a record with its colour and the "not found" mark, while a
    // failed read makes no record at all.
    const int pastTheEnd = AddDoor(0, kRed, 5);
    const int unknownCatalogue = AddDoor(1000, kRed, 0);
    orvex::SetPartPhotoTexture(s, pastTheEnd, "kitchen");
    orvex::SetPartPhotoTexture(s, unknownCatalogue, "absent");
    EXPECT_EQ(PhotoTextureOf(pastTheEnd), -1);
    EXPECT_EQ(PhotoTextureOf(unknownCatalogue), -1);
    EXPECT_EQ(+s->photoTextures.count, 0);
    // Bad parts change nothing.
    orvex::SetPartPhotoTexture(s, -1, "kitchen");
    orvex::SetPartPhotoTexture(s, 99, "kitchen");
    EXPECT_EQ(+s->photoTextures.count, 0);
}

TEST_F(PhotoTextures, AnEmbeddedPictureIsNamedByItsBaseNameInTheCatalogue) {
    const std::string source = testsupport::MakeTestFolder("source");
    ASSERT_TRUE(textest::WritePicture(source + "/kept.bmp", 2, 2, [](int, int) { return kRed; }));
    SaveCatalogue("kitchen", {{"1", textest::Render(0.5f, "kept.bmp")}}, [&](CATALOG* c) {
        EXPECT_EQ(c->SetTextureFileIncorporationState(0, 1, source.c_str()), 1);
    });
    // The picture's folder goes before the record is made, so what follows can depend on nothing
    // but the copy kept in the catalogue.
    std::filesystem::remove_all(source);
    AddObjectEntry("kitchen");
    const int part = AddDoor(0, kRed, 0, 0, kTextured);
    orvex::SetPartPhotoTexture(s, part, "kitchen");
    ASSERT_NE(PhotoTextureOf(part), -1);
    const MATERIALEX m = Material(Record(s, PhotoTextureOf(part)));
    EXPECT_EQ(PictureOf(m), "kept.bmp");
    // The rank of the file in the catalogue's list of embedded files. 0 is therefore a real file,
    // and -1 means there is none.
    EXPECT_EQ(+m.embedded, 0);
}

TEST_F(PhotoTextures, OlderCataloguesGiveNoMaterialsOrNoEmbeddedPictures) {
    const std::string source = testsupport::MakeTestFolder("source");
    ASSERT_TRUE(textest::WritePicture(source + "/kept.bmp", 2, 2, [](int, int) { return kRed; }));
    SaveCatalogue("kitchen", {{"1", textest::Render(0.5f, "kept.bmp", 300)}}, [&](CATALOG* c) {
        EXPECT_EQ(c->SetTextureFileIncorporationState(0, 1, source.c_str()), 1);
    });
    std::filesystem::remove_all(source);
    int handle = 0;
    // The test changes the version of the loaded catalogue and not of its file. That works because
    // SetPartPhotoTexture gets the same loaded catalogue by this name.
    CATALOG* kitchen = LCUCS1("kitchen", &handle);
    ASSERT_NE(kitchen, nullptr);
    const uint16_t current = kitchen->version;
    // The rows stand on both sides of two limits. Up to 22 the catalogue's material is ignored and
    // the initial one used, unscaled and without picture. From 23 the material and its picture
    // name are read, and from 29 the rank of the embedded file as well.
    const struct {
        uint16_t version;
        float channel; // 0.2: the initial material's
        int16_t cover; // before the catalogue's scale
        int16_t embedded;
    } cases[] = {
        {22, 0.2f, 1000, -1}, {23, 0.5f, 300, -1}, {28, 0.5f, 300, -1}, {29, 0.5f, 300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        s->Clear();
        objects.Clear();
        kitchen->version = c.version;
        AddObjectEntry("kitchen");
        const int part = AddDoor(0, kRed, 0, 0, kTextured);
        orvex::SetPartPhotoTexture(s, part, "kitchen");
        ASSERT_NE(PhotoTextureOf(part), -1);
        const MATERIALEX m = Material(Record(s, PhotoTextureOf(part)));
        EXPECT_FLOAT_EQ(+m.coef26, c.channel);
        const double scale = c.version > 22 ? unitScale_ : 1.0;
        EXPECT_EQ(+m.coverWidth, int16_t(std::lround(c.cover * scale)));
        EXPECT_EQ(+m.embedded, c.embedded);
        EXPECT_EQ(PictureOf(m), c.version > 22 ? "kept.bmp" : "");
    }
    // The loaded catalogue outlives this loop, so it gets its own version back.
    kitchen->version = current;
}

TEST_F(PhotoTextures, EmbeddedFilesAreExtractedUnderTheirBaseNameOnly) {
    const std::string source = testsupport::MakeTestFolder("source");
    ASSERT_TRUE(textest::WritePicture(source + "/kept.bmp", 3, 2, [](int, int) { return kBlue; }));
    // A catalogue in memory holding a copy of "kept.bmp", whose stored name the cases change.
    cattest::CatalogPtr owned = cattest::NewCatalogue();
    CATALOG* kitchen = owned.get();
    {
        MATERIAL m;
        m.Init();
        std::strcpy(m.code, "1");
        const MATERIALEX render = textest::Render(0.5f, "kept.bmp");
        ASSERT_EQ(D2030(kitchen, &m, &render, nullptr, nullptr), 1);
        ASSERT_EQ(kitchen->SetTextureFileIncorporationState(0, 1, source.c_str()), 1);
    }
    std::filesystem::remove_all(source);
    // The catalogue was never saved to disk, so there is no open file to pass along.
    const HFILE handle = 0;
    // Points at the entry in the catalogue's own list, so writing a name here changes what the
    // next extraction reads.
    auto* desc = static_cast<FILEDESC*>(kitchen->UseList(kCatListEmbeddedFiles)->UseItem(0));
    ASSERT_NE(desc, nullptr);

    const std::string out = Path("out");
    // The subfolder has to exist for the third case to mean something: out/sub/../../up.bmp could
    // then really be followed, and would end beside the output folder.
    std::filesystem::create_directories(out + "/sub");
    // What counts is the text after the last backslash, slash or colon. If that leaves nothing, as
    // in "folder\", or just "..", there is no name to write to and the extraction returns 0.
    const struct {
        const char* stored;
        const char* written; // null: nothing written
    } cases[] = {
        {"kept.bmp", "kept.bmp"},
        {"..\\..\\evil.bmp", "evil.bmp"},
        {"sub/../../up.bmp", "up.bmp"},
        {"c:other.bmp", "other.bmp"},
        {"..", nullptr},
        {"folder\\", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The copy below leaves the last byte of the field alone, so clearing the field first
        // makes sure the name is terminated.
        std::memset(desc->name, 0, sizeof desc->name);
        std::strncpy(desc->name, c.stored, sizeof desc->name - 1);
        EXPECT_EQ(PHOTOTEXTURE_ExtractEmbeddedImage(kitchen, 0, out.c_str(), handle),
                  c.written ? 1 : 0);
        if (c.written) {
            EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + c.written));
            // Removed again so that the next case cannot pass on a file left by this one.
            std::filesystem::remove(out + "/" + c.written);
        }
        // Nothing lands beside the folder or in a folder under it.
        for (const char* name : {"evil.bmp", "up.bmp", "other.bmp", "kept.bmp"}) {
            EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
            EXPECT_FALSE(std::filesystem::exists(out + "/sub/" + name)) << name;
        }
    }
    EXPECT_EQ(PHOTOTEXTURE_ExtractEmbeddedImage(kitchen, 1, out.c_str(), handle), 0) << "no file 1";
    EXPECT_EQ(PHOTOTEXTURE_ExtractEmbeddedImage(kitchen, 0, "", handle), 0) << "no folder";
    EXPECT_EQ(PHOTOTEXTURE_ExtractEmbeddedImage(nullptr, 0, out.c_str(), handle), 0);

    // The record's picture is read back from the folder it was extracted into.
    std::strcpy(desc->name, "kept.bmp");
    ASSERT_EQ(PHOTOTEXTURE_ExtractEmbeddedImage(kitchen, 0, out.c_str(), handle), 1);
    // The material names the picture as it was extracted, and its embedded rank points at that
    // file. The picture is 3 by 2, so swapped sides would show in the size check.
    MATERIALEX m = Tiled(100, 100, "kept.bmp");
    m.embedded = 0;
    m.flags |= kMaterialNoBrightness;
    PHOTOTEXTURE r{};
    std::memcpy(r.material, &m, sizeof r.material);
    HGLOBAL dib = PHOTOTEXTURE_LoadImage(&r, out.c_str());
    ASSERT_NE(dib, HGLOBAL(0));
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(DIB_GetPixel(dib, 1, 1, 0), kBlue);
    DI1(dib);
    // The same record with another folder finds nothing, which shows that the load above used the
    // folder it was given.
    EXPECT_EQ(PHOTOTEXTURE_LoadImage(&r, Path("elsewhere").c_str()), HGLOBAL(0))
        << "not in the folder, nor in the texture folders";
}

TEST_F(PhotoTextures, BaseNamesOfCatalogueNames) {
    // The size includes the terminator: "1234567" just fits into 8 bytes. A longer name is refused
    // and not cut, since a shortened name would be that of another file.
    const struct {
        const char* name;
        int size;
        const char* base; // null: refused
    } cases[] = {
        {"wood.bmp", 32, "wood.bmp"},  {"a\\b/c:x.tga", 32, "x.tga"}, {"..", 32, nullptr},
        {"a/.", 32, nullptr},          {"a\\", 32, nullptr},          {"", 32, nullptr},
        {"long-name.bmp", 8, nullptr}, {"1234567", 8, "1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that a refused name leaves an empty string behind and not the
        // old contents.
        char out[64] = "garbage";
        EXPECT_EQ(TEXTURE_GetPictureBaseName(c.name, out, c.size), c.base ? 1 : 0);
        EXPECT_STREQ(out, c.base ? c.base : "");
    }
    EXPECT_EQ(TEXTURE_GetPictureBaseName(nullptr, nullptr, 4), 0);
}

// ---------------------------------------------------------------------------------------
// Sharing, counting and releasing

TEST_F(PhotoTextures, EqualDoorsShareOneRecordAndAFreedSlotIsReused) {
    const int a = AddObjectEntry();
    const int a1 = AddDoor(0, kRed), a2 = AddDoor(700, kRed);
    AddObjectEntry();
    const int b1 = AddDoor(2000, kGreen), b2 = AddDoor(2700, kGreen);
    // Vertices come first: UpdatePhotoTextures gives no record to a part that has no renderer
    // vertices, and still takes its mark away.
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    orvex::UpdatePhotoTextures(s);
    EXPECT_EQ(+s->photoTextures.count, 2);
    EXPECT_EQ(PhotoTextureOf(a1), 0);
    EXPECT_EQ(PhotoTextureOf(a2), 0);
    EXPECT_EQ(PhotoTextureOf(b1), 1);
    EXPECT_EQ(PhotoTextureOf(b2), 1);
    EXPECT_EQ(References(0), 2);
    EXPECT_EQ(References(1), 2);

    // One door of the first cabinet goes, then the cabinet itself.
    ASSERT_EQ(s->RemoveEntry3DParts(a, 1, 1), 1);
    EXPECT_EQ(References(0), 1);
    ASSERT_EQ(s->RemoveEntries3D(a, 1), 1);
    EXPECT_EQ(References(0), 0) << "a free slot";
    EXPECT_EQ(References(1), 2);
    EXPECT_EQ(+s->photoTextures.count, 2) << "the record keeps its place";
    // The object list belongs to the test and is not shortened by the store, so the object is
    // removed at the same rank to keep objects and entries matched.
    ASSERT_EQ(objects.RemoveItem(a), 1);

    // The next new photo texture takes the free slot, not a new one.
    AddObjectEntry();
    const int c1 = AddDoor(4000, kBlue);
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    orvex::UpdatePhotoTextures(s);
    EXPECT_EQ(+s->photoTextures.count, 2);
    EXPECT_EQ(PhotoTextureOf(0), 1) << "the green doors, now parts 0 and 1, keep their rank";
    // The blue door is part 2 and takes slot 0, which the red doors left free. Records are not
    // moved to close a gap, because the parts refer to them by rank.
    EXPECT_EQ(PhotoTextureOf(c1), 0);
    EXPECT_EQ(References(0), 1);
    EXPECT_EQ(Material(Record(s, 0)).Color0(), kBlue);
}

TEST_F(PhotoTextures, RemovingEmptyingOrReplacingEntriesGivesTheirRecordsBack) {
    // Each way of taking the first cabinet away has to give back its two references. The equal
    // door of the second cabinet holds the third, so the expected count is 3 - 2 = 1; 0 would mean
    // that a record still in use was freed.
    const struct {
        const char* name;
        std::function<int(SCENE2D*)> drop; // takes the first cabinet away
    } cases[] = {
        {"removed", [](SCENE2D* s) { return s->RemoveEntries3D(0, 1); }},
        {"emptied", [](SCENE2D* s) { return s->ClearEntries3D(0, 1); }},
        {"removed as a range",
         [](SCENE2D* s) {
             const int32_t ranks[] = {0}, counts[] = {1};
             return s->RemoveEntry3DRanges(ranks, counts, 1);
         }},
        {"replaced",
         [](SCENE2D* s) {
             // By an empty 3D entry.
             SCENE2DSCRATCH scratch(uint16_t(kStore3D), 1.0);
             // The scratch store has to live until the entry has been replaced. If it could not be
             // made, the 0 returned here fails the check on the result.
             return scratch.store ? s->PutEntry3DFromScene2D(0, scratch.store, 0) : 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        objects.Clear();
        AddObjectEntry();
        AddDoor(0, kRed);
        AddDoor(700, kRed);
        AddObjectEntry();
        AddDoor(2000, kRed);
        ASSERT_EQ(s->BuildRendererVertices(1), 1);
        orvex::UpdatePhotoTextures(s);
        ASSERT_EQ(+s->photoTextures.count, 1);
        ASSERT_EQ(References(0), 3);
        ASSERT_EQ(c.drop(s), 1);
        EXPECT_EQ(References(0), 1);
    }
}

TEST_F(PhotoTextures, AssigningAndReleasingKeepTheCountsTrue) {
    AddObjectEntry();
    const int a = AddDoor(0, kRed), b = AddDoor(700, kGreen);
    // The pictures differ so that the two records cannot be taken for equal. Both start without
    // users, which makes the counts below those of the assignments alone.
    const int red = AddRecord(Tiled(0, 0, "")), green = AddRecord(Tiled(0, 0, "x.bmp"));
    orvex::AssignPhotoTexture(s, a, red);
    EXPECT_EQ(References(red), 1);
    orvex::AssignPhotoTexture(s, a, red);
    EXPECT_EQ(References(red), 1) << "taking its own record again adds no reference";
    orvex::AssignPhotoTexture(s, b, red);
    EXPECT_EQ(References(red), 2);
    orvex::AssignPhotoTexture(s, b, green);
    EXPECT_EQ(References(red), 1) << "the former record is given back";
    EXPECT_EQ(References(green), 1);
    // With two records, rank 7 is past the end. A bad rank must be refused before the part's
    // present record is given back, or the part would lose it.
    orvex::AssignPhotoTexture(s, a, 7);
    orvex::AssignPhotoTexture(s, 99, red);
    EXPECT_EQ(PhotoTextureOf(a), red) << "a bad record or part changes nothing";
    EXPECT_EQ(References(red), 1);

    // The last release frees the renderer texture; the record stays in place.
    auto* r = static_cast<PHOTOTEXTURE*>(s->photoTextures.UseItem(green));
    // A made-up number that only has to differ from 0, so that the last release can be seen to
    // reset it.
    r->texture = 9;
    orvex::ReleasePartPhotoTexture(s, b);
    EXPECT_EQ(PhotoTextureOf(b), -1);
    EXPECT_EQ(References(green), 0);
    EXPECT_EQ(+Record(s, green).texture, 0u);
    EXPECT_EQ(+s->photoTextures.count, 2);
    orvex::ReleasePartPhotoTexture(s, b);
    EXPECT_EQ(References(green), 0) << "never below 0";
    orvex::ReleasePartPhotoTexture(s, -3);

    // Setting the same look again keeps the part's one reference.
    orvex::SetPartPhotoTexture(s, b, "");
    const int16_t own = PhotoTextureOf(b);
    // The search finds the record the part already has, and taking its own record again adds
    // nothing, so the count stays at 1.
    orvex::SetPartPhotoTexture(s, b, "");
    EXPECT_EQ(PhotoTextureOf(b), own);
    EXPECT_EQ(References(own), 1);
}

TEST_F(PhotoTextures, SharingNeedsTheSameFaceAndDecorAndAnEarlierPartOfTheEntry) {
    // Each row changes one thing on the later of two equal doors. Whatever affects the material or
    // the decor must prevent sharing; the pen does not enter the record, so a different pen must
    // not.
    const struct {
        const char* name;
        std::function<void(PhotoTextures*, int part)> change; // applied to the later part
        bool shared;
    } cases[] = {
        {"the same", [](PhotoTextures*, int) {}, true},
        {"another value", [](PhotoTextures* t, int p) { t->Face(p).value = 3; }, false},
        {"another base colour", [](PhotoTextures* t, int p) { t->Face(p).brushBase[1] = 1; },
         false},
        {"another intensity", [](PhotoTextures* t, int p) { t->Face(p).intensity = 5; }, false},
        {"another flag word", [](PhotoTextures* t, int p) { t->Face(p).flags = kTextured; }, false},
        {"another brush style", [](PhotoTextures* t, int p) { t->Face(p).brush.style = BS_HOLLOW; },
         false},
        {"another hatch", [](PhotoTextures* t, int p) { t->Face(p).brush.hatch = 4; }, false},
        {"another decor", [](PhotoTextures* t, int p) { t->SetPartDecor(p, 0); }, false},
        {"only the pen differs", [](PhotoTextures* t, int p) { t->Face(p).pen.color = 1; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        objects.Clear();
        const int rank = AddObjectEntry();
        const int first = AddDoor(0, kRed);
        // The search has to pass over an unequal part without a record and go on to the first
        // door.
        AddDoor(700, kBlue); // between them, without record
        const int later = AddDoor(1400, kRed);
        c.change(this, later);
        orvex::SetPartPhotoTexture(s, first, "");
        ASSERT_EQ(PhotoTextureOf(first), 0);
        // A successful share gives the part the earlier part's rank and adds a reference. A
        // refused one leaves the part at -1 and the count at 1.
        EXPECT_EQ(orvex::SharePhotoTexture(s, rank, later), c.shared ? 1 : 0);
        EXPECT_EQ(PhotoTextureOf(later), c.shared ? 0 : -1);
        EXPECT_EQ(References(0), c.shared ? 2 : 1);
        // Rank 0 was set without any decor behind it, so it is taken off before the store is
        // cleared or used again.
        SetPartDecor(later, -1);
    }
    // Only parts before it, in its own entry.
    EXPECT_EQ(orvex::SharePhotoTexture(s, 0, 0), 0) << "the first part has none before it";
    // This door equals the red ones of entry 0, but SharePhotoTexture looks no further than the
    // part's own entry. Equal doors of different entries still end with one record, because
    // SetPartPhotoTexture searches the records themselves.
    const int other = AddObjectEntry();
    const int alone = AddDoor(3000, kRed);
    EXPECT_EQ(orvex::SharePhotoTexture(s, other, alone), 0);
    EXPECT_EQ(orvex::SharePhotoTexture(s, 0, alone), 0) << "a part of another entry";
    EXPECT_EQ(orvex::SharePhotoTexture(s, 9, alone), 0);
}

TEST_F(PhotoTextures, UpdatingConsumesTheMarkAndInvalidatesTheEntriesThatGotOne) {
    const int a = AddObjectEntry();
    const int a1 = AddDoor(0, kRed);
    const int b = AddObjectEntry();
    const int b1 = AddDoor(1000, kRed);
    // A part without renderer vertices gets no record but loses its mark.
    AddObjectEntry();
    // Two points enclose no area, so the renderer gets no vertices for this face.
    const int bare = AddFace({P(0, 0, 0), P(1, 0, 0)}, kRed, kPartChanged);
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    // This door differs from the first in having no mark, so it shows that the update goes by the
    // mark and not by the missing record.
    SetPartFlags(b1, 0, kPartChanged);
    INTERACTIVITY* record = s->UseInteractivity();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(+record->records.count, 3);
    const float stale[2] = {5, 5};
    ASSERT_EQ(s->texCoords.AddItem(stale), 1);
    // Building the vertices may leave flags set, so they are cleared here; a bit found afterwards
    // comes from the update. There is one such record per entry, in the same order.
    for (int k = 0; k < record->records.count; ++k)
        static_cast<RENDERREC*>(record->records.UseItem(k))->flags = 0;

    EXPECT_EQ(orvex::HasChangedParts(s), 1);
    orvex::UpdatePhotoTextures(s);
    EXPECT_EQ(orvex::HasChangedParts(s), 0);
    EXPECT_EQ(PhotoTextureOf(a1), 0);
    EXPECT_EQ(PhotoTextureOf(b1), -1) << "not marked";
    EXPECT_EQ(PhotoTextureOf(bare), -1);
    EXPECT_EQ(PartFlags(bare) & kPartChanged, 0);
    EXPECT_EQ(+s->texCoords.count, 0) << "emptied for the new record";
    auto flagsOf = [&](int k) {
        return static_cast<RENDERREC*>(record->records.UseItem(k))->flags;
    };
    EXPECT_EQ(flagsOf(a) & 0x01, 0x01);
    EXPECT_EQ(flagsOf(b) & 0x01, 0);

    // Nothing marked: nothing changes.
    ASSERT_EQ(s->texCoords.AddItem(stale), 1);
    // With no marked part the update must leave the coordinate list as it is, so the pair just
    // added has to survive.
    orvex::UpdatePhotoTextures(s);
    EXPECT_EQ(+s->texCoords.count, 1);
    // Without the scene's objects nothing is made.
    SetPartFlags(b1, kPartChanged);
    EXPECT_EQ(orvex::HasChangedParts(s), 1);
    // The catalogue name comes from the entry's object. Without the objects the update does
    // nothing and keeps the mark, so a later call can still do the work.
    s->SetObjectList(nullptr);
    orvex::UpdatePhotoTextures(s);
    EXPECT_EQ(PhotoTextureOf(b1), -1);
    EXPECT_EQ(orvex::HasChangedParts(s), 1);
}

TEST_F(PhotoTextures, ReleasingPartsOrEntriesGivesBackTheirRecords) {
    AddObjectEntry();
    const int a1 = AddDoor(0, kRed), a2 = AddDoor(700, kRed);
    AddObjectEntry();
    const int b1 = AddDoor(2000, kRed);
    AddObjectEntry();
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    orvex::UpdatePhotoTextures(s);
    ASSERT_EQ(References(0), 3);
    // Part 1 and a count of 5 reach past the end of three parts, so parts 1 and 2 are released and
    // part 0 keeps the last reference.
    orvex::ReleasePartsTextures(s, a2, 5);
    EXPECT_EQ(References(0), 1) << "the range is cut at the last part";
    EXPECT_EQ(PhotoTextureOf(b1), -1);
    orvex::ReleasePartsTextures(s, -1, 2);
    orvex::ReleasePartsTextures(s, a1, 0);
    EXPECT_EQ(References(0), 1);
    // No entries asked for, then the entry without parts, then a rank below 0: none of them may
    // touch the count.
    orvex::ReleaseEntries3DTextures(s, 3, 0);
    orvex::ReleaseEntries3DTextures(s, 2, 1);
    orvex::ReleaseEntries3DTextures(s, -1, 1);
    EXPECT_EQ(References(0), 1) << "an empty entry, a bad rank";
    // A count of 9 is cut at the last entry. The parts released earlier already stand at -1 and
    // give nothing back twice.
    orvex::ReleaseEntries3DTextures(s, 0, 9);
    EXPECT_EQ(References(0), 0);
    EXPECT_EQ(PhotoTextureOf(a1), -1);
}

TEST_F(PhotoTextures, EveryRendererTextureIsReleasedWithTheStore) {
    const int used = AddRecord(Tiled(600, 600), -1, 4);
    // This record has no user but does have a renderer texture. Releasing must go through the
    // records and not through the parts, or this one would be missed.
    const int unused = AddRecord(Tiled(0, 0, ""), -1, 5);
    AddObjectEntry();
    orvex::AssignPhotoTexture(s, AddDoor(0, kRed), used);
    orvex::ReleasePhotoTextureImages(s);
    EXPECT_EQ(+Record(s, used).texture, 0u);
    EXPECT_EQ(+Record(s, unused).texture, 0u);
    EXPECT_EQ(References(used), 1) << "the records stay";
    // What the store's Clear and Destroy call.
    static_cast<PHOTOTEXTURE*>(s->photoTextures.UseItem(used))->texture = 6;
    STORE_ReleasePhotoTextureImages(s);
    EXPECT_EQ(+Record(s, used).texture, 0u);
    STORE_ReleasePhotoTextureImages(nullptr);
}

TEST_F(PhotoTextures, ChangedPartsAreThoseMarkedAddedOrChanged) {
    EXPECT_EQ(orvex::HasChangedParts(s), 0) << "no parts";
    AddObjectEntry();
    const int a = AddDoor(0, kRed);
    EXPECT_EQ(orvex::HasChangedParts(s), 1);
    // Only the added or changed marks count. Having a decor or coordinates of its own is a lasting
    // property of a part and does not call for an update.
    SetPartFlags(a, kPartDecor | kPartTextured, kPartChanged);
    EXPECT_EQ(orvex::HasChangedParts(s), 0);
}

// ---------------------------------------------------------------------------------------
// Texture coordinates

TEST_F(PhotoTextures, ATiledTextureRepeatsEveryTileAlongTheFrameAxes) {
    // Store scale 1: 600 scene units are 0.6 m, one tile of a 600 x 600 texture. The door's
    // outline: (0,0,0) (600,0,0) (600,0,700) (0,0,700).
    const struct {
        const char* name;
        bool framePrimitive; // asking to be used: U along x, V along z
        float uv[4][2];
    } cases[] = {
        {"the frame primitive", true, {{0, 0}, {1, 0}, {1, 7.0f / 6}, {0, 7.0f / 6}}},
        // The box of the face along its first edge: its first side runs across that edge,
        // its second along it.
        {"the face's box", false, {{0, 0}, {0, 1}, {7.0f / 6, 1}, {7.0f / 6, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        objects.Clear();
        // Set again for each case, because the end of the loop leaves the factor at 2.
        s->unitFactor = 1.0;
        AddObjectEntry();
        const int part = AddDoor(0, kRed);
        if (c.framePrimitive) {
            DRAWPRIM frame;
            frame.Init(primkind::kDecor);
            frame.flags = kTextured;
            // Origin, end of the first side, end of the second side. Here the sides give the
            // directions, while the tile size comes from the record.
            const Points3D corners = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 700)};
            ASSERT_EQ(s->AddLastEntryPrimitive3D(&frame, corners.data(), 3), 1);
        }
        ASSERT_EQ(s->BuildRendererVertices(1), 1);
        orvex::AssignPhotoTexture(s, part, AddRecord(Tiled(600, 600)));
        ASSERT_EQ(orvex::BuildTextureCoordinates(s), 1);
        ASSERT_EQ(+Part(part).firstTexCoord, 0);
        auto uv = Coordinates(part);
        ASSERT_EQ(uv.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(uv[k].first, c.uv[k][0], 1e-5);
            EXPECT_NEAR(uv[k].second, c.uv[k][1], 1e-5);
        }
        // A store of 2 mm per unit: the same door is twice as long, two tiles per side.
        s->unitFactor = 2.0;
        // The renderer vertices carry the store's scale, so they are rebuilt before the
        // coordinates. With the frame primitive the far corner goes from (1, 7/6) to (2, 7/3).
        ASSERT_EQ(s->BuildRendererVertices(1), 1);
        ASSERT_EQ(orvex::BuildTextureCoordinates(s), 1);
        uv = Coordinates(part);
        ASSERT_EQ(uv.size(), 4u);
        EXPECT_NEAR(uv[2].first, 2 * c.uv[2][0], 1e-5);
        EXPECT_NEAR(uv[2].second, 2 * c.uv[2][1], 1e-5);
    }
}

TEST_F(PhotoTextures, ADecorFrameGivesCoordinatesFromZeroToOneAcrossIt) {
    AddObjectEntry();
    const int part = AddDoor(0, kRed);
    // The frame covers the door's inner part, skewed: its second side leans along U.
    DRAWPRIM frame;
    frame.Init(primkind::kDecor);
    // The first side is (400, 0, 0) and the second (100, 0, 500). Their product is 40000 and not
    // 0, which makes the frame skewed.
    const Points3D corners = {P(100, 0, 100), P(500, 0, 100), P(200, 0, 600)};
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&frame, corners.data(), 3), 1);
    SetPartDecor(part, 0);
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    // The texture size does not matter with a decor.
    orvex::AssignPhotoTexture(s, part, AddRecord(Tiled(50, 50, ""), 0));
    ASSERT_EQ(orvex::BuildTextureCoordinates(s), 1);
    const auto uv = Coordinates(part);
    ASSERT_EQ(uv.size(), 4u);
    // U is made orthogonal to V = (100, 0, 500): U' = (400, 0, 0) - (40000 / 260000) V.
    const double vx = 100, vz = 500, ux = 400 - 40000.0 / 260000 * vx, uz = -40000.0 / 260000 * vz;
    auto u = [&](double x, double z) {
        return ((x - 100) * ux + (z - 100) * uz) / (ux * ux + uz * uz);
    };
    auto v = [&](double x, double z) { return ((x - 100) * vx + (z - 100) * vz) / 260000; };
    const double door[4][2] = {{0, 0}, {600, 0}, {600, 700}, {0, 700}};
    // The door is larger than the frame, so its corners fall outside 0 to 1 and must not be
    // clamped. The first corner gives u = -0.2 and v = -60000 / 260000, about -0.23.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(uv[k].first, u(door[k][0], door[k][1]), 1e-5);
        EXPECT_NEAR(uv[k].second, v(door[k][0], door[k][1]), 1e-5);
    }
    // The frame's own corners: origin (0, 0), end of V (0, 1), end of U (1, v(U)).
    EXPECT_NEAR(u(100, 100), 0, 1e-12);
    EXPECT_NEAR(u(200, 600), 0, 1e-12);
    EXPECT_NEAR(v(200, 600), 1, 1e-12);
    EXPECT_NEAR(u(500, 100), 1, 1e-12);
}

TEST_F(PhotoTextures, TheFramePrimitiveIsUsedOnlyWhenAskedAndNotDegenerate) {
    // Either flag is enough to ask for the frame, on the primitive or on the part. A frame with a
    // side of no length has no direction to offer, so the face's box is used as if nothing had
    // been asked.
    const struct {
        const char* name;
        int16_t primitiveFlags;
        int32_t partFlags;
        Points3D corners;
        bool fromFrame;
    } cases[] = {
        {"asked by the primitive",
         kTextured,
         0,
         {P(300, 0, 0), P(600, 0, 0), P(300, 0, 300)},
         true},
        {"asked by the part", 0, 0x40000, {P(300, 0, 0), P(600, 0, 0), P(300, 0, 300)}, true},
        {"not asked", 0, 0, {P(300, 0, 0), P(600, 0, 0), P(300, 0, 300)}, false},
        {"a side of no length", kTextured, 0, {P(300, 0, 0), P(300, 0, 0), P(300, 0, 300)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s->Clear();
        objects.Clear();
        AddObjectEntry();
        const int part = AddDoor(0, kRed);
        SetPartFlags(part, c.partFlags);
        DRAWPRIM frame;
        // The other tests use kind kDecor for the frame; this kind is accepted in the same way.
        frame.Init(primkind::kDecorFrame);
        frame.flags = c.primitiveFlags;
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&frame, c.corners.data(), 3), 1);
        ASSERT_EQ(s->BuildRendererVertices(1), 1);
        orvex::AssignPhotoTexture(s, part, AddRecord(Tiled(300, 300)));
        ASSERT_EQ(orvex::BuildTextureCoordinates(s), 1);
        const auto uv = Coordinates(part);
        ASSERT_EQ(uv.size(), 4u);
        // From the frame the door's origin lies one tile before it along x; the face's box
        // runs its first side across the first edge (along z), its second along x.
        const double want[3][2] = {{-1, 0}, {1, 0}, {1, 7.0 / 3}};
        const double box[3][2] = {{0, 0}, {0, 2}, {7.0 / 3, 2}};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(uv[k].first, c.fromFrame ? want[k][0] : box[k][0], 1e-5);
            EXPECT_NEAR(uv[k].second, c.fromFrame ? want[k][1] : box[k][1], 1e-5);
        }
    }
}

TEST_F(PhotoTextures, RunsFollowThePartsAndOnlyTexturedRecordsGetCoordinates) {
    AddObjectEntry();
    const int plain = AddDoor(0, kRed);            // a record without picture nor decor
    const int none = AddDoor(1000, kRed);          // no record
    const int tiled = AddDoor(2000, kRed);         // a picture of no size
    const int own = AddDoor(3000, kRed, -1, 0, 0); // its own three pairs
    // The flag says that the part brings its own coordinates. It is given no photo texture record
    // in this test and still gets its run.
    SetPartFlags(own, kPartTextured);
    const float pairs[6] = {0.0f, 0.25f, 1.0f, 0.5f, 0.75f, 1.0f};
    // Two points of three floats serve as plain storage for six floats, which are three (u, v)
    // pairs. They are no positions.
    Points3D raw(2);
    std::memcpy(raw.data(), pairs, sizeof pairs);
    DRAWPRIM uvPrimitive;
    uvPrimitive.Init(primkind::kTextureFrame);
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&uvPrimitive, raw.data(), int(raw.size())), 1);
    ASSERT_EQ(s->BuildRendererVertices(1), 1);
    // A tile size alone is not enough: without a picture or a decor the record gets no
    // coordinates.
    orvex::AssignPhotoTexture(s, plain, AddRecord(Tiled(600, 600, "")));
    orvex::AssignPhotoTexture(s, tiled, AddRecord(Tiled(0, 0)));
    const float stale[2] = {9, 9};
    ASSERT_EQ(s->texCoords.AddItem(stale), 1);

    ASSERT_EQ(orvex::BuildTextureCoordinates(s), 1);
    EXPECT_EQ(+Part(plain).firstTexCoord, -1);
    EXPECT_EQ(+Part(none).firstTexCoord, -1);
    EXPECT_EQ(+Part(tiled).firstTexCoord, 0) << "the list was emptied first";
    // The tiled door's four vertices take pairs 0 to 3, so this part's three pairs start at 4 and
    // the list ends with 7. The parts without coordinates take no room.
    EXPECT_EQ(+Part(own).firstTexCoord, 4);
    ASSERT_EQ(+s->texCoords.count, 7);
    // Without a size the tile is the frame: 0 to 1 along both sides.
    const auto uv = Coordinates(tiled);
    EXPECT_NEAR(uv[2].first, 1.0, 1e-5);
    EXPECT_NEAR(uv[2].second, 1.0, 1e-5);
    // Two values share an item: k = 3 is the second value of item 4 + 1 = 5.
    for (int k = 0; k < 6; ++k) {
        float got[2];
        std::memcpy(got, s->texCoords.UseItem(4 + k / 2), sizeof got);
        EXPECT_EQ(got[k % 2], pairs[k]) << k;
    }
}

// ---------------------------------------------------------------------------------------
// Files for the photo renderer

TEST_F(PhotoTextures, TexturePicturesAreWrittenAsTgaFilesByRecordIndex) {
    ASSERT_TRUE(textest::WritePicture(Path("textures/wood.bmp"), 5, 3,
                                      [](int x, int) { return x < 2 ? kRed : kGreen; }));
    AddObjectEntry();
    const int a = AddDoor(0, kRed), b = AddDoor(1000, kRed), c = AddDoor(2000, kRed);
    // The records get ranks 0 to 3 in the order they are added here, and the file is named after
    // the rank. That is why the one file expected is TEX1.
    orvex::AssignPhotoTexture(s, a, AddRecord(Tiled(0, 0, "")));           // no picture
    orvex::AssignPhotoTexture(s, b, AddRecord(Tiled(600, 600)));           // wood.bmp
    orvex::AssignPhotoTexture(s, c, AddRecord(Tiled(600, 600, "no.bmp"))); // cannot be loaded
    // Its picture could be loaded, so a TEX3 file would show that records without users are
    // written too.
    AddRecord(Tiled(600, 600));                                     // free: no part uses it
    const std::string out = testsupport::MakeTestFolder("files");
    // A picture that cannot be loaded is left out without making the call fail.
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, out.c_str()), 1);
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(out))
        written.push_back(e.path().filename().string());
    ASSERT_EQ(written, std::vector<std::string>{"TEX1.tga"});
    const std::string bytes = testsupport::ReadHostFile(out + "/TEX1.tga");
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[2], 2); // uncompressed true colour
    // The sizes are stored low byte first. The casts keep a byte above 127 from turning negative
    // before the two are joined; the picture is 5 wide and 3 high.
    EXPECT_EQ(uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8, 5);
    EXPECT_EQ(uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8, 3);
    EXPECT_EQ(bytes[16], 24);
    std::filesystem::remove_all(out);

    // A folder that cannot take files: nothing written, no failure.
    const std::string missing = Path("missing/deeper");
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, missing.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, nullptr), 1);
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, ""), 1);
}

TEST_F(PhotoTextures, DecorRecordsWriteTheirBitmapsAndMarkTheirParts) {
    s->flags |= kStoreFlatDecor;
    AddObjectEntry();
    const Points3D face = Door(0);
    const int part = AddFace(face, kRed, kPartDecor);
    Face(part).value = 0;
    DRAWPRIM frame;
    frame.Init(primkind::kDecor);
    const Points3D corners = {P(0, 0, 0), P(600, 0, 0), P(0, 0, 700)};
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&frame, corners.data(), 3), 1);
    {
        // The drawing is made in a scratch store that is closed with this block, so it has to be
        // in the 3D store before the decor bitmap is made from it.
        SCENE2DSCRATCH plan;
        ASSERT_NE(plan.store, nullptr);
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.colourClass = d.baseClass = 11;
        d.value = 0;
        d.SetPenAndBrush(PS_NULL, kBlue, BS_SOLID, kBlue);
        // Half the face in each direction and centred: 150 to 450 of 600, and 175 to 525 of 700.
        const POINT2D pts[4] = {{150, 175}, {450, 175}, {450, 525}, {150, 525}};
        ASSERT_EQ(plan.store->AddLastEntryPrimitive(&d, pts, 4), 1);
        ASSERT_EQ(s->PutEntryFromScene2D(part, plan.store, 1), 1);
    }
    // Must come before the photo texture is set, because the record takes over the decor rank that
    // the part has at that moment.
    orvex::SetPartDecorBitmap(s, part, nullptr, 0.1);
    ASSERT_EQ(+Part(part).decor, 0);
    // A part without decor loses a stale mark.
    const int plain = AddDoor(1000, kGreen);
    // Put on by hand to show that the writing also clears the mark on a part without a decor, and
    // does not just set it where files were written.
    SetPartFlags(plain, 0x2000000);
    orvex::SetPartPhotoTexture(s, part, "");
    orvex::SetPartPhotoTexture(s, plain, "");
    ASSERT_EQ(+Record(s, PhotoTextureOf(part)).decor, 0);

    const std::string out = testsupport::MakeTestFolder("files");
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, out.c_str()), 1);
    // The files are named after the decor's rank, not the record's. One decor gives three of them.
    for (const char* name : {"dec0.tga", "dec0r.tga", "dec0s.tga"})
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(out + "/TEX0.tga")) << "a decor record is no picture";
    EXPECT_EQ(PartFlags(part) & 0x2000000, 0x2000000);
    EXPECT_EQ(PartFlags(plain) & 0x2000000, 0);

    // Written nowhere: the mark goes.
    EXPECT_EQ(orvex::WritePhotoTextureFiles(s, Path("missing/deeper").c_str()), 1);
    EXPECT_EQ(PartFlags(part) & 0x2000000, 0);
    std::filesystem::remove_all(out);
}

} // namespace
