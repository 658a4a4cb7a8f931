// Panel file import through the panel library's stand-in: the library missing, 2D-only and 3D
// panels, the base drawings made once, textures found again or added, texture files looked for
// under the texture folder, drawings found by a file name, and damaged panel files.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_alk.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/base/material.h"
#include "engine/base/texture.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/modules.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace cattest;
using orvex::ItemGet;

namespace {

// The outline closes by repeating its first point, so five points bound four edges. The width of
// 600.4 is fractional so that the import has something to round: the drawing record must show 600.
const char* kOnePanel2D = "ALK 1\n"
                          "NAME Shelf\n"
                          "SIZE 600.4 320 18\n"
                          "PANEL\n"
                          "MATERIAL 255 0 0 1\n"
                          "KIND 35 35\n"
                          "POINT 0 0 0\nPOINT 600 0 0\nPOINT 600 320 0\nPOINT 0 320 0\n"
                          "POINT 0 0 0\n"
                          "EDGE 0x10000\nEDGE 0\nEDGE 0x1000000\nEDGE 0\n"
                          "END\n";

// The six points of the door carry just four edge values, because the point marked B lies inside
// an edge instead of ending one: value 9 covers the arc-like run from (400, 700) through (200,
// 750) to (0, 700). The CRLF line ends and the # line check that the reader accepts both.
const char* kTwoPanels3D =
    "ALK 1\r\n"
    "# a door and a rod\r\n"
    "NAME Door\r\n"
    "SIZE 400 19 700\r\n"
    "PANEL\r\n"
    "MATERIAL 10 20 30 0.5\r\n"
    "KIND 3 4\r\n"
    "SHIFT 1\r\n"
    "DIM 1/1 1/1 1/1\r\n"
    "POINT 0 0 0\r\nPOINT 400 0 0\r\nPOINT 400 0 700\r\nPOINT 200 0 750 B\r\n"
    "POINT 0 0 700\r\nPOINT 0 0 0\r\n"
    "EDGE 7\r\nEDGE 7\r\nEDGE 9\r\nEDGE 7\r\n"
    "PANEL\r\n"
    "MATERIAL 10 20 30 0.5\r\n"
    "KIND 6 6\r\n"
    "CYLINDER 1\r\n"
    "DIM 1/1 0 0\r\n"
    "POINT 0 0 0\r\nPOINT 400 0 0\r\n"
    "END\r\n";

class CatalogAlk : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        // Tops the geometry sets up to five, inserting at the current end. The count is read again
        // on each pass, and the assertion leaves SetUp if an insertion fails, so the loop can't
        // spin on a count that no longer grows.
        while (c()->UseList(kCatListGeometrySets)->count < 5)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
        dir_ = testsupport::MakeTestFolder("alk");
        // The build supplies the path of the library file itself, while the setter wants the
        // folder, hence parent_path.
        const std::string standIn = ORVEX_ALK_STANDIN;
        CATALOG_SetAlkLibraryFolder(
            platform::EnginePath(std::filesystem::path(standIn).parent_path().string()).c_str());
    }
    // The library folder is set through a free function and not on the catalogue, so it has to be
    // put back here or it would carry over into the next test.
    void TearDown() override { CATALOG_SetAlkLibraryFolder(nullptr); }
    CATALOG* c() { return cat_.get(); }

    // Writes through the host path but returns the engine's form of it, which is what ImportALK
    // takes. The name may contain a subfolder, as in "cat/shelf.alk".
    std::string File(const std::string& name, const std::string& content) {
        testsupport::WriteHostFile(dir_ + "/" + name, content);
        return platform::EnginePath(dir_ + "/" + name);
    }
    // Turns the found flag and the 16-bit out value into one int, with -1 for not found, so that
    // results compare directly with the outs of ImportALK.
    int Find3D(const char* name) {
        int16_t at = -1;
        return c()->Find3DDrawingByName(name, &at) ? at : -1;
    }
    int Find2D(const char* name) {
        int16_t at = -1;
        return c()->Find2DDrawingByName(name, 0, &at) ? at : -1;
    }
    // Flattens the catalogue for equality checks: the raw bytes of the object, then the used items
    // of the lists that ForEachList visits. Spare capacity past count is left out, as its content
    // means nothing. Whatever an item merely points to is compared through the pointer's bytes,
    // unless ForEachList visits that list too.
    std::string Snapshot() {
        std::string out(reinterpret_cast<const char*>(c()), sizeof(CATALOG));
        auto add = [&](const LIST* l) {
            if (l && l->count > 0)
                out.append(static_cast<const char*>(l->UseItems()),
                           size_t(l->count) * size_t(l->itemSize));
        };
        ForEachList(c(), add);
        return out;
    }
    // Reads at most 25 characters, so a name that fills its field without a terminator doesn't run
    // on into the next field. A rank without an item gives an empty string.
    std::string TextureName(int t) {
        const auto* m = static_cast<const char*>(c()->UseList(kCatListTextures)->UseItem(t));
        return m ? std::string(m, strnlen(m, 25)) : "";
    }
    // Render materials run parallel to the textures: the tests use the same rank t here and in
    // TextureName for one imported material.
    const MATERIALEX* Render(int t) {
        return static_cast<const MATERIALEX*>(c()->UseList(kCatListRenderMaterials)->UseItem(t));
    }

    CatalogPtr cat_;
    std::string dir_;
};

TEST_F(CatalogAlk, WithoutTheLibraryNothingChanges) {
    const std::string panel = File("shelf.alk", kOnePanel2D);
    // This folder holds the panel file but no library, so the import fails at loading, before the
    // panel matters.
    CATALOG_SetAlkLibraryFolder(platform::EnginePath(dir_).c_str());
    const std::string before = Snapshot();
    // 77 is neither a rank expected here nor the -1 used for "no drawing", so any write to the
    // outs shows up.
    int d2 = 77, d3 = 77;
    EXPECT_EQ(c()->ImportALK(panel.c_str(), 2, &d2, &d3), -1);
    EXPECT_EQ(d2, 77) << "the outs are not written";
    EXPECT_EQ(d3, 77);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(CATALOG_AlkGetDim(1, 2), 0);
    // A file the library refuses: the same.
    CATALOG_SetAlkLibraryFolder(
        platform::EnginePath(std::filesystem::path(ORVEX_ALK_STANDIN).parent_path().string())
            .c_str());
    const std::string bad = File("bad.alk", "ALK 2\nEND\n");
    EXPECT_EQ(c()->ImportALK(bad.c_str(), 2, &d2, &d3), -1);
    EXPECT_EQ(c()->ImportALK((panel + "x").c_str(), 2, &d2, &d3), -1) << "no such file";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(CATALOG_AlkGetDim(1, 2), 0) << "the stand-in has no dimension table";
}

TEST_F(CatalogAlk, A2DOnlyPanelGivesTwoDrawingsAndTheBaseDrawings) {
    const std::string panel = File("shelf.alk", kOnePanel2D);
    // Starting from -5 tells a written -1 apart from an out that was never touched.
    int d2 = -5, d3 = -5;
    ASSERT_EQ(c()->ImportALK(panel.c_str(), 2, &d2, &d3), 1);
    EXPECT_EQ(d3, -1) << "no panel in 3D";
    // An import makes two drawings: one with the geometry, named like the item but with its first
    // character replaced by an underscore, and one under the item's own name that calls it.
    // "Shelf" therefore gives "_helf".
    const int own = Find2D("_helf");
    ASSERT_GE(own, 0);
    EXPECT_EQ(d2, Find2D("Shelf"));
    uint8_t rec[k2DDrawingSize];
    ASSERT_EQ(D2153(c(), rec, 0, own), 1);
    EXPECT_EQ(ItemGet<int16_t>(rec, 25), 600) << "rounded";
    EXPECT_EQ(ItemGet<int16_t>(rec, 27), 320);
    // The outline, then the flagged edges in classes 35, 37, 38 and the back edge in 36.
    const int n = CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(0), own);
    EXPECT_EQ(n, 1 + 3 + 1);
    EXPECT_EQ(c()->Use2DPrimitive(0, own, 0)->kind, primkind::kPolygon);
    int back = 0;
    // Index 0 is the outline polygon, so the count of back edges starts at 1.
    for (int i = 1; i < n; ++i)
        back += c()->Use2DPrimitive(0, own, i)->colourClass == 36;
    EXPECT_EQ(back, 1);
    // The item calls its own drawing, one width to the right.
    const int rank = CATALOG_GetGroupPrimitiveRank(c(), CATALOG_2DGroup(0), d2, 0);
    int16_t s = -1, d = -1;
    ASSERT_EQ(c()->Get2DDrawingPair(0, rank, &s, &d), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(d, own);
    for (const char* base :
         {"ALK_PAN0", "ALK_PAN1", "ALK_PAN2", "ALK_PAN3", "ALK_CHAN", "ALK_CYL", "ALK_DIM"})
        EXPECT_GE(Find3D(base), 0) << base;
    ASSERT_EQ(c()->UseList(kCatListTextures)->count, 1);
    // A texture without a picture file is named after its material: red, green and blue as three
    // digits, then the opacity scaled to 255. Opacity 1 gives 255 here; the door's 0.5 gives
    // 127.5, rounded to 128.
    EXPECT_EQ(TextureName(0), "ALK_255-000-000_255");
    // The material is pure red, so a 255 at index 2 shows that the colour bytes are stored with
    // red last.
    EXPECT_EQ(int(Render(0)->colors[0][2]), 255);

    // Again: no new base drawing, no new texture.
    const int drawings3D = c()->UseList(kCatListDrawings3D)->count;
    ASSERT_EQ(c()->ImportALK(panel.c_str(), 2, &d2, &d3), 1);
    EXPECT_EQ(c()->UseList(kCatListDrawings3D)->count, drawings3D);
    EXPECT_EQ(c()->UseList(kCatListTextures)->count, 1);
    // The cylinder: an octagon extruded, base and cap flagged.
    const int cyl = Find3D("ALK_CYL");
    // Eight sides plus the base and the cap make ten primitives. Base and cap are the first and
    // the last, which is why 0 and 9 are tested for the flag below and 4 stands for a side.
    EXPECT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), cyl), 10);
    EXPECT_EQ(ItemGet<int16_t>(
                  static_cast<const uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(cyl)), 37) &
                  1,
              1);
    for (int i : {0, 9})
        EXPECT_TRUE(c()->Use3DPrimitiveDataAt(cyl, i, nullptr, nullptr)->flagsB & 0x02) << i;
    EXPECT_FALSE(c()->Use3DPrimitiveDataAt(cyl, 4, nullptr, nullptr)->flagsB & 0x02);
    // Marked faces of the panels: PAN0 its bottom, PAN3 all three.
    const int pan0 = Find3D("ALK_PAN0"), pan3 = Find3D("ALK_PAN3");
    const int marks0[3] = {0, 1, 0}, marks3[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c()->Use3DPrimitiveDataAt(pan0, i, nullptr, nullptr)->colourClass, marks0[i]);
        EXPECT_EQ(c()->Use3DPrimitiveDataAt(pan3, i, nullptr, nullptr)->colourClass, marks3[i]);
    }
}

TEST_F(CatalogAlk, PanelsIn3DCallTheBaseDrawings) {
    const std::string panel = File("door.ealk", kTwoPanels3D);
    int d2 = -5, d3 = -5;
    ASSERT_EQ(c()->ImportALK(panel.c_str(), 1, &d2, &d3), 1);
    EXPECT_EQ(d2, -1);
    const int own = Find3D("_oor");
    ASSERT_GE(own, 0);
    EXPECT_EQ(d3, Find3D("Door"));
    const auto* rec = static_cast<const uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(own));
    EXPECT_EQ(ItemGet<int16_t>(rec, 29), 700);
    // Door: PAN0 and PAN1 (kinds differ), then bands 7 (edges 0-1), 9, 7; rod: one cylinder.
    auto called = [&](int d, int i) {
        return c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), d, i));
    };
    // Two faces, three edge bands and the rod. The door has four edge values, 7, 7, 9, 7, but
    // neighbours of equal value share a band, which leaves 7, 9, 7.
    ASSERT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), own), 2 + 3 + 1);
    EXPECT_EQ(called(own, 0), Find3D("ALK_PAN0"));
    EXPECT_EQ(called(own, 1), Find3D("ALK_PAN1"));
    const int chan = Find3D("ALK_CHAN");
    const int bandClass[3] = {7, 9, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(called(own, 2 + i), chan);
        EXPECT_EQ(c()->Use3DPrimitiveDataAt(own, 2 + i, nullptr, nullptr)->colourClass,
                  bandClass[i]);
    }
    EXPECT_EQ(called(own, 5), Find3D("ALK_CYL"));
    // The drawing under the item's name holds no geometry of its own: it calls the underscore
    // drawing first and the dimension drawing second.
    ASSERT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), d3), 2);
    EXPECT_EQ(called(d3, 0), own);
    EXPECT_EQ(called(d3, 1), Find3D("ALK_DIM"));
    // Half opaque: no fill.
    EXPECT_EQ(TextureName(0), "ALK_010-020-030_128");
    const auto* m = static_cast<const MATERIAL*>(c()->UseList(kCatListTextures)->UseItem(0));
    EXPECT_EQ(int(m->brush.style), 0);
    EXPECT_EQ(int(m->brush.hatch), -1);
    EXPECT_EQ(c()->UseList(kCatListTextures)->count, 1) << "both panels share one texture";
}

TEST_F(CatalogAlk, TextureFilesAreLookedForUnderTheTextureFolder) {
    testsupport::WriteHostFile(dir_ + "/tex/wood/oak.gif", "GIF89a");
    testsupport::WriteHostFile(dir_ + "/tex/wood/oak.jpg", "\xFF\xD8\xFF");
    // A folder link inside the texture folder is not followed.
    testsupport::WriteHostFile(dir_ + "/elsewhere/pine.png", "x");
    std::filesystem::create_directory_symlink(dir_ + "/elsewhere", dir_ + "/tex/link");
    const std::string folder = platform::EnginePath(dir_ + "/tex");
    // All three materials have the same colour and opacity and differ just in the picture file.
    // That they still give three textures shows the file counts when a texture is searched for
    // again.
    const std::string text = std::string("ALK 1\nNAME T\nSIZE 1 1 1\nFOLDER ") + folder +
                             "\nPANEL\nMATERIAL 1 2 3 1 OAK.gif 600\nKIND 35 35\nPOINT 0 0 0\n"
                             "PANEL\nMATERIAL 1 2 3 1 walnut.png\nKIND 35 35\nPOINT 0 0 0\n"
                             "PANEL\nMATERIAL 1 2 3 1 pine.png\nKIND 35 35\nPOINT 0 0 0\nEND\n";
    const std::string panel = File("t.alk", text);
    int d2 = -1, d3 = -1;
    ASSERT_EQ(c()->ImportALK(panel.c_str(), 0, &d2, &d3), 1);
    ASSERT_EQ(c()->UseList(kCatListTextures)->count, 3);
    // The panel asks for OAK.gif while the files lie in a subfolder in lower case, so the search
    // goes down into folders and ignores case. The stored name keeps the panel's spelling, takes
    // the jpg extension and carries no folder.
    EXPECT_STREQ(Render(0)->picture, "OAK.jpg");
    // The material line gives a single measure, 600, and it serves for both width and height.
    EXPECT_EQ(int(Render(0)->coverWidth), 600);
    EXPECT_EQ(int(Render(0)->coverHeight), 600);
    // A picture that isn't found doesn't stop the import: its name is kept behind "? ". The same
    // mark on pine.png shows that the link was not entered, as the file does exist behind it.
    EXPECT_STREQ(Render(1)->picture, "? walnut.png");
    EXPECT_STREQ(Render(2)->picture, "? pine.png");
}

// The provider hands out a bare character pointer, so the string behind it must outlive the call.
// A function-local static does that, and a lambda without captures can reach it.
std::string& CataloguesFolder() {
    static std::string folder;
    return folder;
}

TEST_F(CatalogAlk, DrawingsNamedByAPanelFileAreImportedOnce) {
    CataloguesFolder() = platform::EnginePath(dir_ + "/cat");
    orvex::SetCatalogFolderProvider([] { return CataloguesFolder().c_str(); });
    File("cat/shelf.alk", kOnePanel2D);
    File("other.alk", kOnePanel2D);
    // Reduced to its base name this is other.alk, which lies beside the catalogues folder and not
    // in it. The zero count below confirms that the failed search added no drawing.
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "..\\other.alk"), -1)
        << "a file is looked for by its base name in the catalogues folder only";
    EXPECT_EQ(c()->UseList(kGeometryListBase)->count, 0);
    const int d = c()->FindDrawingByCode(kGeometryListBase, "shelf.alk");
    ASSERT_GE(d, 0);
    EXPECT_EQ(d, Find2D("Shelf"));
    EXPECT_EQ(c()->FindDrawingByCode(kGeometryListBase, "Shelf"), d) << "found by name now";
    EXPECT_EQ(c()->FindDrawingByCode(34, "shelf.alk"), -1) << "2D only: no 3D drawing";
    orvex::SetCatalogFolderProvider(nullptr);
}

TEST_F(CatalogAlk, AnItemNameWithFoldersGivesBaseNamesOnly) {
    // The name mixes both kinds of separator, and what follows the last one is kept. One panel has
    // kind 35 and the other kind 1, so a single import yields a 2D and a 3D drawing and sets both
    // outs.
    const std::string panel = File("n.alk", "ALK 1\nNAME ..\\dir/Plinth\nSIZE 10 10 10\n"
                                            "PANEL\nMATERIAL 0 0 0 1\nKIND 35 35\nPOINT 0 0 0\n"
                                            "PANEL\nMATERIAL 0 0 0 1\nKIND 1 1\nPOINT 0 0 0\n"
                                            "EDGE 1\nEND\n");
    int d2 = -1, d3 = -1;
    ASSERT_EQ(c()->ImportALK(panel.c_str(), 2, &d2, &d3), 1);
    EXPECT_EQ(d2, Find2D("Plinth"));
    EXPECT_GE(Find2D("_linth"), 0);
    EXPECT_EQ(d3, Find3D("Plinth"));
    EXPECT_GE(Find3D("_linth"), 0);
    // The 3D panel with equal kinds and every edge of its kind calls PAN3, without bands.
    const int own = Find3D("_linth");
    ASSERT_EQ(CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), own), 1);
    EXPECT_EQ(c()->Get3DCallIndex(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), own, 0)),
              Find3D("ALK_PAN3"));
}

// Damaged files: flipped bytes, cut and lengthened files, extreme counts. The import either
// goes through or answers -1 with the catalogue as it was.
TEST_F(CatalogAlk, DamagedPanelFilesNeverCrashAndChangeNothingWhenRefused) {
    std::vector<std::string> inputs;
    const std::string good = kTwoPanels3D;
    // The seed is fixed and the generator's sequence is defined by the standard, so the input
    // number in a failure message identifies the same file again.
    std::mt19937 random(26);
    for (int i = 0; i < 200; ++i) {
        std::string s = good;
        // Replaces one to four bytes: i = 4 gives one, i = 7 gives four. A new byte can equal the
        // old one or fall in the # line, so some of these files may still be accepted.
        for (int k = 0; k < 1 + i % 4; ++k)
            s[random() % s.size()] = char(random());
        inputs.push_back(s);
    }
    // Starts at a cut of 0, so the empty file is among the inputs.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        inputs.push_back(good.substr(0, cut));
    inputs.push_back(good + good);
    inputs.push_back(good + std::string(5000, 'x'));
    std::string many = "ALK 1\nNAME M\nSIZE 1 1 1\n";
    // 4097 is one more than 4096; here it is the number of panels, below the number of points in a
    // single panel.
    for (int i = 0; i < 4097; ++i)
        many += "PANEL\nMATERIAL 1 1 1 1\nKIND 1 1\nPOINT 0 0 0\n";
    inputs.push_back(many + "END\n");
    std::string points = "ALK 1\nPANEL\nMATERIAL 1 1 1 1\nKIND 1 1\n";
    for (int i = 0; i < 4097; ++i)
        points += "POINT 1/2 1/3+5 -7\n";
    inputs.push_back(points + "END\n");
    inputs.push_back("ALK 1\nPANEL\nMATERIAL 1 1 1 1\nKIND 1 1\nPOINT 1/0 0 0\nEND\n");
    inputs.push_back("ALK 1\nPANEL\nMATERIAL 1 1 1 1\nKIND 1 1\nPOINT 99999 0 0\nEND\n");
    inputs.push_back("ALK 1\nSIZE 1e300 1 1\nEND\n");
    inputs.push_back("ALK 1\nNAME " + std::string(40, 'n') + "\nEND\n");
    inputs.push_back("ALK 1\nPANEL\nMATERIAL 1 1 1 1\nKIND 1 1\nSHIFT 4096\nPOINT 0 0 0\nEND\n");
    // The length is passed because the string holds a zero byte, at which the plain constructor
    // would stop. Counting it, the text has 19 characters.
    inputs.push_back(std::string("ALK 1\nNAME a\0b\nEND\n", 19));
    int accepted = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string panel = File("d.alk", inputs[i]);
        // Taken anew for each input: accepted files stay in the catalogue, so a refusal is
        // measured against the state just before it and not against an empty catalogue.
        const std::string before = Snapshot();
        int d2 = 77, d3 = 77;
        const int r = c()->ImportALK(panel.c_str(), 2, &d2, &d3);
        ASSERT_TRUE(r == 1 || r == -1) << i;
        if (r == -1) {
            ASSERT_EQ(Snapshot(), before) << "input " << i;
            EXPECT_EQ(d2, 77);
        } else {
            ++accepted;
        }
    }
    // Both outcomes must occur, or the loop would have tested only acceptance or only refusal.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, int(inputs.size()));
}

// The reader alone: a refused file leaves the caller's block untouched.
TEST_F(CatalogAlk, TheReaderFillsTheBlockOnlyFromAWholeFile) {
    HMODULE lib = LoadLibraryA(platform::EnginePath(ORVEX_ALK_STANDIN).c_str());
    ASSERT_NE(lib, 0u);
    using Fn = int32_t (*)(const char*, void*);
    auto ALK_GetData = reinterpret_cast<Fn>(GetProcAddress(lib, "ALK_GetData"));
    ASSERT_NE(ALK_GetData, nullptr);
    ALKIMPORT block;
    block.Create();
    const std::string before(reinterpret_cast<const char*>(&block), sizeof block);
    // The first 300 characters end inside the second panel's DIM line. By then the door has been
    // read completely, so the reader must hold back finished panels too until it has seen the
    // whole file.
    const std::string cut = File("cut.alk", std::string(kTwoPanels3D).substr(0, 300));
    EXPECT_EQ(ALK_GetData(cut.c_str(), &block), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block), sizeof block), before);
    const std::string whole = File("whole.alk", kTwoPanels3D);
    ASSERT_EQ(ALK_GetData(whole.c_str(), &block), 1);
    EXPECT_STREQ(block.name, "Door");
    // The reader keeps one material per panel, although the two are equal; merging them into one
    // texture is left to the catalogue import.
    EXPECT_EQ(block.materials.count, 2);
    EXPECT_EQ(block.outlines.GetClusterNb(0, 0), 6);
    EXPECT_EQ(block.edges.GetClusterNb(0, 0), 4);
    // Point 3 of the door is the one marked B, at 200 0 750. The mark arrives as flag 0x2000 and
    // the plain number as the offset of its axis.
    const auto* band = static_cast<const VPOINT3D*>(block.outlines.UseItemInCluster(0, 3));
    EXPECT_TRUE(band->flags & 0x2000);
    EXPECT_EQ(band->axis[0].offset, 200);
    // A block whose tables have other item sizes is refused.
    ALKIMPORT odd;
    odd.Create();
    // The second argument is the item size. Changing it after Create leaves a block that is valid
    // in itself but laid out differently from what the reader would write.
    odd.materials.Create(8, 100);
    EXPECT_EQ(ALK_GetData(whole.c_str(), &odd), 0);
    odd.Destroy();
    block.Destroy();
    FreeLibrary(lib);
}

} // namespace
