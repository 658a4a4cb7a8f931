// The demo installation as the build writes it: opened through the spool, walked for
// references, priced, expanded and placed, written again byte for byte, translated.
#include "tests/support/catalog_record.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/material.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_expand.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::CatalogPtr;
using testsupport::DemoCopy;
using testsupport::FolderFiles;
using testsupport::ReadHostFile;

namespace {

// A catalogue file read whole into a record of its own.
CatalogPtr Load(const std::string& path) {
    CatalogPtr c = testsupport::NewCatalogRecord();
    if (D2003(c.get(), path.c_str()) != 1) return nullptr;
    return c;
}

int16_t Get16(const void* p, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 2);
    return v;
}

// Each test works on its own copy of the installation, with the spool and the engine INI file
// pointed at it; everything it changed in the engine's state is given back afterwards.
class DemoInstallation : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok()) << "the build's demo installation is missing: "
                                << testsupport::DemoDataFolder();
        formerIni_ = INIFILE_Get() ? INIFILE_Get() : "";
        formerLang_ = DICO_GetCurLang();
        INIFILE_Set(copy_.EngineIni().c_str());
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
    }
    void TearDown() override {
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        INIFILE_Set(formerIni_.c_str());
        DU1()->Destroy();
        DU1()->Init();
        DICO_SetCurLang(formerLang_);
        CATALOG_SetExpansionClock(nullptr);
        platform::ClearFakeClock();
        SYSTEM_ResetDecSep();
    }

    // A catalogue of the copy through the spool; null when it cannot be had.
    CATALOG* Open(const char* name, int* file) {
        *file = 0;
        return LCUCS1(name, file);
    }

    // The global rank of the block of a code, -1 when none.
    static int BlockOfCode(const CATALOG* c, const char* code, int file) {
        return c->GetBlockRankFromCode(code, file);
    }
    // The rank of the element of a reference, -1 when none.
    static int ElementOfReference(const CATALOG* c, const char* reference) {
        for (int e = 0; e < c->UseList(kCatListElements)->count; ++e) {
            ELEMENT el;
            if (c->GetItemInList(kCatListElements, &el, -1, e, 0) &&
                std::strncmp(el.reference, reference, sizeof el.reference) == 0)
                return e;
        }
        return -1;
    }

    DemoCopy copy_;
    std::string formerIni_;
    int formerLang_ = 0;
};

// ---------------------------------------------------------------------------------------
// What the installation holds

TEST_F(DemoInstallation, HoldsTheFilesOfTheInstallation) {
    const std::vector<std::string> files = FolderFiles(testsupport::DemoDataFolder());
    for (const char* f : {demo::kDemoFile, demo::kSecondFile, demo::kPieceFile, demo::kDicoFile,
                          demo::kEngineIniFile, kCatalogListFileName, "chene.bmp"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
    // Nothing else than what the writers write: no backup or temporary file.
    for (const std::string& f : files)
        EXPECT_EQ(f.find('~'), std::string::npos) << f;
}

// Each copy is the test's own: what it changes there leaves the build's folder as it was, and
// the copy goes with its holder.
TEST_F(DemoInstallation, EachTestWorksOnItsOwnCopy) {
    std::string folder;
    {
        DemoCopy other;
        ASSERT_TRUE(other.Ok());
        folder = other.Folder();
        EXPECT_NE(folder, copy_.Folder());
        EXPECT_EQ(ReadHostFile(other.Path(demo::kDemoFile)),
                  ReadHostFile(testsupport::DemoDataFolder() + "/" + demo::kDemoFile));
        testsupport::WriteHostFile(other.Path(demo::kDemoFile), "changed");
        char dir[260] = {};
        GetPrivateProfileStringA("Catalogs", "Dir", "", dir, sizeof dir, other.EngineIni().c_str());
        EXPECT_EQ(std::string(dir), folder) << "the copy's engine INI file names the copy";
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_NE(ReadHostFile(testsupport::DemoDataFolder() + "/" + demo::kDemoFile), "changed");
}

// Both catalogues open through the spool by their names, in any letter case, with or without
// the extension; a name that is not installed gives none.
TEST_F(DemoInstallation, CataloguesOpenThroughTheSpoolByName) {
    for (const char* name : {"demo", "DEMO", "Demo", "demo.cat", "DeMo2", "demo2.CAT"}) {
        SCOPED_TRACE(name);
        int file = 0;
        const CATALOG* c = Open(name, &file);
        ASSERT_NE(c, nullptr);
        char code[16] = {};
        ASSERT_EQ(c->GetInfo(1, code, sizeof code), 1);
        EXPECT_STREQ(code, std::strchr(name, '2') ? "NOVA" : "DEMO");
    }
    int file = 0;
    EXPECT_EQ(Open("demo3", &file), nullptr);
}

// The catalogue list names both catalogues, active, of the kitchen topic, and the spool
// preloads them from it.
TEST_F(DemoInstallation, CatalogueListNamesBothCatalogues) {
    LSCATINFO* list = LSCATINFO_Use();
    ASSERT_EQ(list->LoadFromFolder(copy_.Folder().c_str()), 1);
    ASSERT_EQ(list->count, 2);
    struct Case {
        const char* file;
        int subtype;
    } cases[] = {{"demo", 1}, {"DEMO2", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const int rank = list->FindFile(k.file);
        ASSERT_GE(rank, 0);
        const auto* r = static_cast<const CATINFO*>(list->UseItem(rank));
        EXPECT_EQ(r->IsActive(), 1);
        EXPECT_EQ(+r->topic, 1);
        EXPECT_EQ(+r->subtype, k.subtype);
        EXPECT_STREQ(r->langCode, "FRA");
        // The list shows each catalogue under the catalogue's own name.
        CatalogPtr c =
            Load(copy_.Path(std::strchr(k.file, '2') ? demo::kSecondFile : demo::kDemoFile));
        ASSERT_NE(c, nullptr);
        char name[40] = {};
        c->GetCatalogName(name, 0, sizeof name);
        EXPECT_EQ(std::string(r->name, strnlen(r->name, sizeof r->name)), name);
    }
    // The first catalogue holds the base units, the second the other maker's appliances.
    EXPECT_EQ(static_cast<const CATINFO*>(list->UseItem(0))->HoldsCode(1, 1, "MB1P060"), 1);
    EXPECT_EQ(static_cast<const CATINFO*>(list->UseItem(1))->HoldsCode(1, 2, "NFOUR"), 1);
    EXPECT_EQ(static_cast<const CATINFO*>(list->UseItem(1))->HoldsCode(1, 2, "MB1P060"), 0);

    ASSERT_EQ(list->PreloadInSpool(), 2);
    int file = -1;
    ASSERT_NE(Open("DEMO", &file), nullptr);
    EXPECT_EQ(file, 0) << "a preloaded catalogue is read whole";
}

// The engine INI file holds the catalogues folder, the topic and its two subtypes.
TEST_F(DemoInstallation, EngineIniNamesTheFolderTopicsAndSubtypes) {
    char text[260] = {};
    const std::string built =
        testsupport::DemoDataFolder() + "/" + std::string(demo::kEngineIniFile);
    GetPrivateProfileStringA("Catalogs", "Dir", "", text, sizeof text, built.c_str());
    EXPECT_EQ(std::string(text), testsupport::DemoDataFolder());
    EXPECT_STREQ(CTUP1(), (copy_.Folder() + "\\").c_str());

    struct Case {
        const char* section;
        const char* prefix;
        int number;
        const char* name;
    } cases[] = {{"Topics", "Topic", 1, "Cuisine"},
                 {"Cuisine", "Subtype", 1, "Meubles"},
                 {"Cuisine", "Subtype", 2, "Électroménager"}};
    for (const Case& k : cases) {
        char name[80] = {};
        EXPECT_EQ(SI4(copy_.EngineIni().c_str(), k.section, k.prefix, k.number, name, 0), 1)
            << k.prefix << k.number;
        EXPECT_STREQ(name, k.name);
    }
    // A new scene's look: a light, colours and the draw styles of the three views.
    for (const char* key :
         {"Light", "WallColor2D", "WallColor3D", "CoteColor", "Draw2D", "DrawEL", "Draw3D"}) {
        GetPrivateProfileStringA("Scene", key, "", text, sizeof text, built.c_str());
        EXPECT_STRNE(text, "") << key;
    }
    GetPrivateProfileStringA("Scene", "Light", "", text, sizeof text, built.c_str());
    EXPECT_STREQ(text, "70,30,-120,-50");
}

// The kitchen catalogue's contents: the categories in their order, the widths of the base
// units, three models with fronts, carcasses and handles, worktops priced by two finishes,
// textures with their pictures beside the catalogue; the second catalogue has no base.
TEST_F(DemoInstallation, KitchenCatalogueContents) {
    CatalogPtr c = Load(copy_.Path(demo::kDemoFile));
    ASSERT_NE(c, nullptr);
    const char* categories[] = {"Meubles bas",
                                "Meubles hauts",
                                "Colonnes",
                                "Plans de travail",
                                "Plans de travail épais",
                                "Électroménager",
                                "Linéaires",
                                "@Composants",
                                "Menuiseries",
                                "@Linéaires auto"};
    ASSERT_EQ(c->UseList(kCatListCategories)->count, int(std::size(categories)));
    for (int k = 0; k < int(std::size(categories)); ++k) {
        char name[64] = {};
        c->GetItemName(name, kCatListCategories, k, 0, 0, sizeof name);
        EXPECT_STREQ(name, categories[k]);
        EXPECT_GT(c->UseVList(kCatListBlocks)->GetClusterNb(k, 0), 0) << categories[k];
    }
    for (const char* code :
         {"BAS1P", "BAS2P", "HAUT1P", "HAUT2P", "COLF", "COLR", "PLANT", "EVIER", "PLAQUE", "FOUR",
          "FRIGO", "CORN", "CACHEL", "PLINTHE", "CHANT", "CAISSON", "PORTE", "FENETRE"})
        EXPECT_GE(BlockOfCode(c.get(), code, 0), 0) << code;

    // Base units of one door from 300 to 600 mm by 50, at 580 deep and 720 high.
    const int block = BlockOfCode(c.get(), "BAS1P", 0);
    std::vector<int> widths;
    for (int i = 0; i < CATALOG_BlockElementCount(c.get(), block); ++i) {
        ELEMENT e;
        ASSERT_EQ(c->GetElementByRanks(&e, 0, 0, i, 0), 1);
        widths.push_back(e.width);
        EXPECT_EQ(+e.depth, 580);
        EXPECT_EQ(+e.height, 720);
    }
    EXPECT_EQ(widths, (std::vector<int>{300, 350, 400, 450, 500, 550, 600}));

    ASSERT_EQ(c->UseList(kCatListModels)->count, 3);
    ASSERT_EQ(c->UseList(kCatListModelFinishTypes)->count, 3);
    std::vector<int> kinds;
    for (int t = 0; t < 3; ++t)
        kinds.push_back(c->GetFinishTypeKind(29, t));
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(c->GetHandleNb(), 2);
    // The handles come with their own prices.
    uint8_t head[32];
    LIST handles;
    std::memset(&handles, 0, sizeof handles);
    ASSERT_EQ(c->GetModelFinishTypeWithChoices(2, head, &handles), 1);
    ASSERT_EQ(handles.count, 2);
    for (int i = 0; i < 2; ++i) {
        const auto* m = static_cast<const MODELCHOICE*>(handles.UseItem(i));
        EXPECT_TRUE(m->IsHandle());
        EXPECT_EQ(+m->price, i == 0 ? 1200 : 800) << m->code;
    }
    // ... and their drawings: a 2D drawing of the decor set, drawn on the doors, and the 3D
    // drawing of the same name.
    for (int i = 0; i < 2; ++i) {
        const auto* m = static_cast<const MODELCHOICE*>(handles.UseItem(i));
        SCOPED_TRACE(m->code);
        EXPECT_TRUE(m->flags & MCF_PLACED);
        EXPECT_EQ(+m->decorSet, 2);
        EXPECT_GE(+m->drawing, 0);
        EXPECT_GE(+m->drawingIndex, 0);
        EXPECT_GT(+m->width, 0);
        EXPECT_GT(+m->height, 0);
    }
    handles.Destroy();
    // One row per element priced by model: base units 7 + 7, wall units 7 + 5, tall units
    // 1 + 1, the four carcasses the base and tall units take their pricing from and the door
    // front built-in appliances take.
    EXPECT_EQ(c->GetModelPriceListNb(), 33);
    // Two families: the units', priced per model with the model's fronts, carcasses and
    // handles, whose blocks take their finish types from it and whose doors carry a front; and
    // the worktops' of both ranges.
    ASSERT_EQ(c->UseList(kCatListFamilies)->count, 2);
    const char* familyCodes[] = {"MEUBLES", "PLANS"};
    for (int f = 0; f < 2; ++f) {
        const char* family = static_cast<const char*>(c->UseItem(kCatListFamilies, f));
        EXPECT_EQ(std::string(family + 31, strnlen(family + 31, 9)), familyCodes[f]);
    }
    for (const char* code : {"PLANT", "PLANTE"}) {
        BLOCK worktop;
        ASSERT_EQ(c->GetBlock(&worktop, BlockOfCode(c.get(), code, 0), 0), 1);
        EXPECT_EQ(+worktop.family, 1) << code;
    }
    for (const char* code : {"BAS1P", "BAS2P", "HAUT1P", "HAUT2P", "COLF", "COLR", "CAISSON"}) {
        SCOPED_TRACE(code);
        BLOCK unit;
        ASSERT_EQ(c->GetBlock(&unit, BlockOfCode(c.get(), code, 0), 0), 1);
        EXPECT_EQ(+unit.family, 0);
        EXPECT_TRUE(unit.flags & BLOCKF_FAMILY_TYPES);
        EXPECT_TRUE(unit.flags & BLOCKF_MODEL_PRICES);
    }
    EXPECT_EQ(c->HasPerArticleFinishes(0), 1) << "the worktop finishes";

    // Finishes with their pictures, and plan symbols: a light fill outlined in dark grey,
    // without a picture, or for the wall units a dashed dark grey outline alone; the units'
    // contour for the linear articles is drawn like a symbol, the worktops' as a solid outline.
    ASSERT_EQ(c->UseList(kCatListTextures)->count, 16);
    int symbols = 0, outlines = 0, solidOutlines = 0;
    for (int t = 0; t < 16; ++t) {
        MATERIAL material;
        MATERIALEX render;
        ASSERT_EQ(D2033(c.get(), &material, &render, nullptr, nullptr, t), 1);
        const std::string picture(render.picture, strnlen(render.picture, sizeof render.picture));
        // Read out of the packed record before they are compared.
        const uint32_t pen = material.pen.color, brush = material.brush.color;
        if (!picture.empty()) {
            EXPECT_FALSE(ReadHostFile(copy_.Path(picture)).empty()) << picture;
            EXPECT_EQ(pen, brush) << t;
        } else if (material.brush.style == 1) {
            EXPECT_EQ(pen, 0x303030u) << t;
            ++(material.pen.style == 1 ? outlines : solidOutlines);
        } else {
            ++symbols;
            EXPECT_EQ(pen, 0x303030u) << t;
            EXPECT_NE(brush, pen) << t;
        }
    }
    EXPECT_EQ(symbols, 5) << "units, appliances, worktops, doors and windows, contour";
    EXPECT_EQ(outlines, 1) << "wall units, dashed";
    EXPECT_EQ(solidOutlines, 1) << "the worktops' contour";

    CatalogPtr second = Load(copy_.Path(demo::kSecondFile));
    ASSERT_NE(second, nullptr);
    char base[40] = {};
    ASSERT_EQ(second->GetInfo(2008, base, sizeof base), 1);
    EXPECT_STREQ(base, "");
    EXPECT_EQ(second->UseBase(), nullptr);
    EXPECT_GE(BlockOfCode(second.get(), "NFOUR", 0), 0);
}

// ---------------------------------------------------------------------------------------
// References

// Every reference of every list of both catalogues, read through the catalogue's item calls,
// is "none" or points inside the list it names; components name blocks of their category
// and elements of their block; block drawings and drawing calls stay inside the drawing
// lists. Walked on the catalogues opened on their files and read whole.
TEST_F(DemoInstallation, NoReferencePointsOutsideItsList) {
    for (int whole = 0; whole < 2; ++whole)
        for (const char* name : {"demo", "DEMO2"}) {
            SCOPED_TRACE(std::string(name) + (whole ? " read whole" : " on its file"));
            CATALOGSPOOL_Shutdown();
            CATALOGSPOOL_Startup();
            ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
            if (whole) {
                ASSERT_EQ(CATALOGSPOOL::AddCatalog(name, 1), 1);
            }
            int file = 0;
            const CATALOG* c = Open(name, &file);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(file > 0, whole == 0);

            int n = 0;
            const CATREFROW* rows = CATALOG_ReferenceRows(&n);
            int checked = 0;
            for (int r = 0; r < n; ++r) {
                const CATREFROW& row = rows[r];
                const LIST* holders = c->UseList(row.holder);
                if (row.count == 0 || !holders) continue;
                std::vector<uint8_t> item(size_t(holders->itemSize));
                for (int i = 0; i < holders->count; ++i) {
                    ASSERT_EQ(c->GetItemInList(row.holder, item.data(), -1, i, file), 1);
                    for (int k = 0; k < row.count; ++k) {
                        const int v = Get16(item.data(), row.offset + 2 * k);
                        int limit = c->UseList(row.referenced)->count;
                        // Components name a block by its rank in their category, and an
                        // element by its index in that block.
                        if (row.holder == 17 && row.referenced == 9)
                            limit = c->GetClusterSize(kCatListBlocks, Get16(item.data(), 31), file);
                        if (row.holder == 17 && row.referenced == 15) {
                            const int block =
                                c->UseVList(kCatListBlocks)
                                    ->ClusterAndItemToItem(Get16(item.data(), 31),
                                                           Get16(item.data(), 33), file);
                            limit =
                                block >= 0 ? c->GetClusterSize(kCatListElements, block, file) : 0;
                        }
                        if (row.referenced == 4) {
                            if (v >= kBuiltinTextureBase) continue;
                            limit += kBuiltinTextureCount;
                        }
                        EXPECT_TRUE(v == -1 || (v >= 0 && v < limit))
                            << "list " << row.holder << " item " << i << " offset "
                            << row.offset + 2 * k << ": " << v << " outside list " << row.referenced
                            << " (" << limit << ")";
                        ++checked;
                    }
                }
            }
            EXPECT_GT(checked, 0);

            // Blocks through the block calls: their drawings, and the first elements.
            for (int b = 0; b < c->UseList(kCatListBlocks)->count; ++b) {
                BLOCK block;
                ASSERT_EQ(c->GetBlock(&block, b, file), 1);
                EXPECT_TRUE(block.drawing2D == -1 ||
                            (block.drawing2D >= 0 && block.drawing2D < c->Get2DDrawingNb(0, file)))
                    << "block " << b;
                ELEMENT e;
                if (c->GetClusterSize(kCatListElements, b, file) > 0) {
                    EXPECT_EQ(c->GetItemInList(kCatListElements, &e, b, 0, file), 1);
                    EXPECT_GT(+e.width, 0);
                    EXPECT_NE(e.reference[0], 0);
                }
            }
            if (whole) {
                auto* own = const_cast<CATALOG*>(c);
                EXPECT_EQ(own->CheckClusterLists(), 1);
                EXPECT_EQ(own->CheckClusterCounts(), 1);
                for (int d = 0; d < c->Get2DDrawingNb(0, 0); ++d)
                    EXPECT_EQ(own->Check2DCalls(0, d, 0), 1) << "2D drawing " << d;
                for (int d = 0; d < c->UseList(kCatListDrawings3D)->count; ++d)
                    EXPECT_EQ(own->Check3DCalls(d, 0), 1) << "3D drawing " << d;
            }
        }
}

// ---------------------------------------------------------------------------------------
// Prices

// A 600 base unit is priced in each model as the generator set it, and variant -1 is its own
// price; a worktop is priced in each of its finishes with prices per article.
TEST_F(DemoInstallation, PricesPerVariantAreTheGeneratorsOwn) {
    SYSTEM_SetDecSep('.');
    CatalogPtr c = Load(copy_.Path(demo::kDemoFile));
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* reference;
        int variant;
        const char* price;
    } cases[] = {
        {"MB1P060", -1, "270"}, {"MB1P060", 0, "283.5"}, {"MB1P060", 1, "324"},
        {"MB1P060", 2, "378"},  {"MB1P030", 0, "220.5"}, {"MB2P120", 2, "546"},
        {"PT120", -1, "60"},    {"PT120", 0, "72"},      {"PT120", 1, "300"},
        {"PT300", 1, "750"},    {"MH1P060", -1, "180"},  {"FOUR", -1, "499"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.reference) + " variant " + std::to_string(k.variant));
        const int e = ElementOfReference(c.get(), k.reference);
        ASSERT_GE(e, 0);
        char text[32] = {};
        ASSERT_EQ(c->GetElementPriceText(e, k.variant, 1, text, sizeof text), 1);
        EXPECT_STREQ(text, k.price);
    }
    // No variant past the models, nor past the worktop's finishes.
    char text[32];
    EXPECT_EQ(
        c->GetElementPriceText(ElementOfReference(c.get(), "MB1P060"), 3, 1, text, sizeof text), 0);
    EXPECT_EQ(c->GetElementPriceText(ElementOfReference(c.get(), "PT120"), 2, 1, text, sizeof text),
              0);
}

// ---------------------------------------------------------------------------------------
// The base unit's script

// Expanding the base unit's script gives a carcass, a plinth and a worktop, and the placements
// of its 600 element put them at that element's sizes: the plinth under the carcass, the
// worktop on it.
TEST_F(DemoInstallation, BaseUnitScriptGivesItsComponentsAtTheElementsSizes) {
    platform::SetFakeClock(demo::kFixedClockMillis);
    CATALOG_SetExpansionClock([] { return demo::kFixedClockMillis; });
    CatalogPtr c = Load(copy_.Path(demo::kDemoFile));
    ASSERT_NE(c, nullptr);
    const int block = BlockOfCode(c.get(), "BAS1P", 0);
    ASSERT_GE(block, 0);
    ASSERT_EQ(c->ExpandBlockScript(block, 1, 1), 1);
    char name[64] = {};
    c->GetItemName(name, kCatListBlocks, block, 0, 0, sizeof name);
    EXPECT_STREQ(name, "Meuble bas 1 porte") << "the script names its block";

    const int categories = c->UseList(kCatListCategories)->count;
    std::vector<std::string> called;
    for (int i = 0; i < c->UseVList(kCatListComponents)->GetClusterNb(block, 0); ++i) {
        COMPONENT k;
        ASSERT_EQ(D2083(c.get(), &k, 0, 0, i), 1);
        ASSERT_GE(+k.category, 0);
        ASSERT_LT(+k.category, categories);
        char code[16] = {};
        c->GetItemCode(code, kCatListBlocks, CATALOG_BlockRank(c.get(), k.category, k.rank), 0,
                       sizeof code);
        called.push_back(code);
    }
    EXPECT_EQ(called, (std::vector<std::string>{"CAISSON", "PLINTHE"}))
        << "the worktop is laid over the run, not carried by each unit";

    int index = -1;
    for (int i = 0; i < CATALOG_BlockElementCount(c.get(), block); ++i) {
        ELEMENT e;
        ASSERT_EQ(c->GetElementByRanks(&e, 0, 0, i, 0), 1);
        if (e.width == 600) index = i;
    }
    ASSERT_GE(index, 0);
    LIST out;
    out.Create(kPlacementGrowStep, int(sizeof(PLACEMENT)));
    const POINT3D origin{0, 0, 0, 0};
    const double angles[3] = {0, 0, 0};
    ASSERT_EQ(c->AddPlacements(0, 0, index, 0, &origin, angles, &out), 1);
    std::vector<PLACEMENT> p;
    for (int i = 0; i < out.count; ++i)
        p.push_back(*static_cast<PLACEMENT*>(out.UseItem(i)));
    out.Destroy();
    ASSERT_EQ(p.size(), 3u) << "the unit and its two components";
    struct Expect {
        const char* code;
        int x, y, z;
        int width, depth, height;
    } expected[] = {{"BAS1P", 0, 0, 0, 600, 580, 720},
                    {"CAISSON", 0, 0, 0, 600, 580, 720},
                    {"PLINTHE", 0, 0, -100, 600, 580, 100}};
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(+p[i].block, BlockOfCode(c.get(), expected[i].code, 0));
        EXPECT_EQ(+p[i].position[0], expected[i].x);
        EXPECT_EQ(+p[i].position[1], expected[i].y);
        EXPECT_EQ(+p[i].position[2], expected[i].z);
        EXPECT_EQ(+p[i].dims[0], expected[i].width);
        EXPECT_EQ(+p[i].dims[1], expected[i].depth);
        EXPECT_EQ(+p[i].dims[2], expected[i].height);
    }
}

// ---------------------------------------------------------------------------------------
// Byte for byte

// Where two files' bytes part (a length counts as a difference at the end of the shorter);
// npos when they are equal. Only the offset is shown: files are large and binary.
size_t FirstDifference(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? std::string::npos : n;
}

// Two runs of the generator give the same files, and those of the build; only the catalogues
// folder of the engine INI file names where each run wrote.
TEST_F(DemoInstallation, GeneratorRunsAreByteIdentical) {
    const std::string folder = testsupport::MakeTestFolder("demo-run");
    ASSERT_EQ(demo::Generate(folder), "");
    std::map<std::string, std::string> first;
    for (const std::string& f : FolderFiles(folder))
        first[f] = ReadHostFile(folder + "/" + f);
    EXPECT_FALSE(platform::FakeClockInstalled()) << "the clock is given back";
    // Whatever language the engine is in, the catalogues are French.
    const int language = DICO_SetCurLang(DICO_LANG_ENG);
    ASSERT_EQ(demo::Generate(folder), "");
    EXPECT_EQ(DICO_SetCurLang(language), DICO_LANG_ENG) << "the language is given back";
    // The build copies the sample wizard's library into its installation after the generator
    // ran (the engine loads wizards from the installation's folder only): no generator output.
    std::vector<std::string> builtFiles = FolderFiles(testsupport::DemoDataFolder());
    std::erase(builtFiles, std::string("libpendix.so"));
    EXPECT_EQ(FolderFiles(folder), builtFiles);
    for (const std::string& f : FolderFiles(folder)) {
        SCOPED_TRACE(f);
        const std::string bytes = ReadHostFile(folder + "/" + f);
        EXPECT_EQ(FirstDifference(bytes, first[f]), std::string::npos)
            << "differs from the first run's";
        std::string built = ReadHostFile(testsupport::DemoDataFolder() + "/" + f);
        if (f == demo::kEngineIniFile) {
            // Every folder key ([Catalogs] Dir, [Veltura] BaseDir and CatalogsDir).
            const std::string from = "Dir=" + testsupport::DemoDataFolder();
            ASSERT_NE(built.find(from), std::string::npos);
            for (size_t at = built.find(from); at != std::string::npos; at = built.find(from, at))
                built.replace(at, from.size(), "Dir=" + folder);
        }
        EXPECT_EQ(FirstDifference(bytes, built), std::string::npos) << "differs from the build's";
    }
    std::filesystem::remove_all(folder);
}

// A catalogue file that cannot be created (a folder stands in its place) fails the run: the
// engine's save gives -1 then, which is no success.
TEST_F(DemoInstallation, ACatalogueThatCannotBeWrittenFailsTheRun) {
    const std::string folder = testsupport::MakeTestFolder("demo-blocked");
    std::filesystem::create_directories(folder + "/" + demo::kDemoFile);
    EXPECT_NE(demo::Generate(folder), "");
    EXPECT_FALSE(platform::FakeClockInstalled()) << "the clock is given back";
    std::filesystem::remove_all(folder);
}

// Both catalogues read and saved again by the engine under the same clock are the files the
// generator wrote.
TEST_F(DemoInstallation, CataloguesSavedAgainAreByteIdentical) {
    platform::SetFakeClock(demo::kFixedClockMillis);
    for (const char* file : {demo::kDemoFile, demo::kSecondFile, demo::kPieceFile}) {
        SCOPED_TRACE(file);
        CatalogPtr c = Load(copy_.Path(file));
        ASSERT_NE(c, nullptr);
        const std::string again = copy_.Path("again.cat");
        ASSERT_EQ(c->Save(again.c_str()), 1);
        const std::string generated = ReadHostFile(copy_.Path(file));
        const std::string saved = ReadHostFile(again);
        EXPECT_EQ(saved.size(), generated.size());
        size_t at = 0;
        while (at < saved.size() && at < generated.size() && saved[at] == generated[at])
            ++at;
        EXPECT_TRUE(saved == generated) << "first difference at byte " << at;
    }
}

// A generator that cannot write reports it and gives the clocks back.
TEST_F(DemoInstallation, AFolderThatCannotBeWrittenIsReported) {
    const std::string missing = copy_.Path("no/such/folder");
    const std::string error = demo::Generate(missing);
    EXPECT_NE(error, "");
    EXPECT_FALSE(platform::FakeClockInstalled());
}

// ---------------------------------------------------------------------------------------
// Dictionary

// The dictionary turns a category name of the catalogue from French into English.
TEST_F(DemoInstallation, DictionaryTranslatesACategoryName) {
    CatalogPtr c = Load(copy_.Path(demo::kDemoFile));
    ASSERT_NE(c, nullptr);
    char french[64] = {};
    c->GetItemName(french, kCatListCategories, 0, 0, 0, sizeof french);
    ASSERT_STREQ(french, "Meubles bas");

    ASSERT_EQ(DICO_ReloadEngineDictionary(copy_.Path(demo::kDicoFile).c_str()), 1);
    DICO_SetCurLangFromCode("ENG");
    char english[64] = {};
    EXPECT_EQ(DICO_TranslateString(french, english, sizeof english), 1);
    EXPECT_STREQ(english, "Base units");
    // In French, the catalogue's own language, the name stays as it is.
    DICO_SetCurLangFromCode("FRA");
    DICO_TranslateString(french, english, sizeof english);
    EXPECT_STREQ(english, "Meubles bas");
}

// Every name the catalogues and the engine INI file show has its English translation in
// the dictionary.
TEST_F(DemoInstallation, DictionaryHoldsEveryTextOfTheCatalogues) {
    DICO dico;
    dico.Init();
    ASSERT_EQ(dico.Load(copy_.Path(demo::kDicoFile).c_str(), 0), 1);
    dico.curLang = DICO_LANG_ENG;
    std::set<std::string> missing;
    int texts = 0;
    auto expect = [&](const std::string& text) {
        if (text.empty()) return;
        ++texts;
        char out[128] = {};
        if (!dico.TranslateText(text.c_str(), out, sizeof out) || !out[0]) missing.insert(text);
    };
    for (const char* file : {demo::kDemoFile, demo::kSecondFile, demo::kPieceFile}) {
        CatalogPtr c = Load(copy_.Path(file));
        ASSERT_NE(c, nullptr);
        char name[160] = {};
        c->GetCatalogName(name, 0, sizeof name);
        expect(name);
        for (int list : {5, 9, 18, 21, 24, 29, 32, 4, 34})
            for (int i = 0; i < c->UseList(list)->count; ++i) {
                c->GetItemName(name, list, i, 0, 0, sizeof name);
                // Script drawings are named by the engine, not shown to users.
                if (list == 34 && std::strncmp(name, "Script", 6) == 0) continue;
                expect(name);
            }
    }
    // The names of the engine INI file's topic and subtypes are shown as well.
    struct IniName {
        const char* section;
        const char* prefix;
        int number;
    } iniNames[] = {{"Topics", "Topic", 1}, {"Cuisine", "Subtype", 1}, {"Cuisine", "Subtype", 2}};
    for (const IniName& k : iniNames) {
        char name[80] = {};
        SI4(copy_.EngineIni().c_str(), k.section, k.prefix, k.number, name, 0);
        expect(name);
    }
    EXPECT_GT(texts, 40);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    dico.Destroy();
}

} // namespace
