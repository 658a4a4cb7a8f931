// The automatic linear articles of the demo installation: the hidden section that names each
// run's article for every model and front colour, the linear articles it names with outline
// types the engine INI file defines, and the contour lines on the units' plans.
#include "tests/support/catalog_record.h"
#include "tests/support/demo_data.h"
#include "tools/demo/demo.h"
#include "tools/demo/demo_linear.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/scene/scene_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testsupport::CatalogPtr;
using testsupport::DemoDataFolder;

namespace {

CatalogPtr LoadDemo() {
    CatalogPtr c = testsupport::NewCatalogRecord();
    if (D2003(c.get(), (DemoDataFolder() + "/" + demo::kDemoFile).c_str()) != 1) return nullptr;
    return c;
}

// The reference of the first element of block `rank` of a section.
std::string FirstReference(const CATALOG* c, int section, int rank) {
    ELEMENT e;
    std::memset(&e, 0, sizeof e);
    if (!c->GetElementByRanks(&e, section, rank, 0, 0)) return "<none>";
    return std::string(e.reference, strnlen(e.reference, sizeof e.reference));
}

TEST(DemoLinear, TheHiddenSectionNamesEachRunForEveryModelAndFrontColour) {
    CatalogPtr c = LoadDemo();
    ASSERT_NE(c, nullptr);
    // The section is the last one, hidden by its "@".
    const int sections = c->UseList(kCatListCategories)->count;
    char name[64] = {};
    c->GetItemName(name, kCatListCategories, sections - 1, 0, 0, sizeof name);
    EXPECT_STREQ(name, demo::kLinearSection);

    const int models = c->UseList(kCatListModels)->count;
    ASSERT_EQ(models, 3);
    const int colours = c->UseVList(kCatListModelFinishTypeChoices)->GetClusterNb(0, 0);
    ASSERT_EQ(colours, 3);
    const char* const articles[] = {"CORN240", "CACHEL240", "PLI240", "CHANT240"};
    int blocks = 0;
    for (size_t run = 0; run < std::size(demo::kLinearPrefixes); ++run)
        for (int m = 0; m < models; ++m)
            for (int f = 0; f < colours; ++f) {
                const std::string code = std::string(demo::kLinearPrefixes[run]) +
                                         std::to_string(m) + "-" + std::to_string(f);
                // In the order the generator adds them: by run, model, then colour.
                const int block = c->GetBlockRankFromCode(code.c_str(), 0);
                ASSERT_GE(block, 0) << code;
                EXPECT_EQ(block, CATALOG_BlockRank(c.get(), sections - 1, blocks)) << code;
                EXPECT_EQ(FirstReference(c.get(), sections - 1, blocks),
                          std::string("#") + articles[run] + "_" + std::to_string(f))
                    << code;
                ++blocks;
            }
    EXPECT_EQ(blocks, 4 * models * colours);
    EXPECT_EQ(c->UseVList(kCatListBlocks)->GetClusterNb(sections - 1, 0), blocks)
        << "nothing else in it";
    // No run of the fifth kind: the program skips it.
    for (int m = 0; m < models; ++m)
        EXPECT_LT(c->GetBlockRankFromCode(("MP" + std::to_string(m) + "-0").c_str(), 0), 0);
}

// Each article a run names is a linear article of the catalogue, its block following the
// contour code the units' plans trace, of an outline type the engine INI file defines with
// the altitudes of the units it goes with.
TEST(DemoLinear, TheRunsArticlesAreLinearArticlesOfDefinedOutlineTypes) {
    CatalogPtr c = LoadDemo();
    ASSERT_NE(c, nullptr);
    OUTLINETYPE types[8];
    std::memset(types, 0, sizeof types);
    for (OUTLINETYPE& t : types)
        t.index = -1;
    const std::string ini = DemoDataFolder() + "/" + demo::kEngineIniFile;
    ASSERT_EQ(OUTLINETYPE::Tab_LoadFromIniFile(types, 8, ini.c_str()), 5);
    struct Case {
        const char* block;
        int type;
        int16_t flags; // 1: hung from the altitude, 2: the units' bottoms, 4: covered edges dropped
        int32_t minimum, maximum;
        int32_t unitAltitude; // bottom or top of the units it goes with
        int contour;
    } const cases[] = {
        // The plinth hangs from the carcasses' bottom down to the floor.
        {"PLINTHE", 0, 7, 0, 300, 100, demo::kLinearContourCode},
        // The worktops' type is the one that clearing the automatic linear articles keeps.
        {"PLANT", 1, 4, 500, 1200, 820, demo::kWorktopContourCode},
        {"PLANTE", 1, 4, 500, 1200, 820, demo::kWorktopContourCode},
        {"CORN", 2, 4, 1500, 2500, 2160, demo::kLinearContourCode},
        // The pelmet hangs under the wall units; the edge strip from the worktop's top along
        // its edge, the worktops' tops alone being high enough.
        {"CACHEL", 3, 7, 1000, 2000, 1440, demo::kLinearContourCode},
        // Its edges against the walls and the joints between pieces dropped.
        {"CHANT", 4, 5, 840, 1200, 858, demo::kLinearContourCode},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.block);
        const int rank = c->GetBlockRankFromCode(k.block, 0);
        ASSERT_GE(rank, 0);
        const auto* b = static_cast<const BLOCK*>(c->UseList(kCatListBlocks)->UseItem(rank));
        EXPECT_EQ(+b->linearType, k.type);
        EXPECT_EQ(+b->linearType2, k.contour);
        // Linear articles lie in one mitred piece per side of their run.
        if (b->kind == 6) {
            EXPECT_EQ(+b->subKind, 1);
        }
        const OUTLINETYPE& t = types[k.type];
        // The record is packed: its fields are read by value.
        EXPECT_EQ(+t.index, k.type);
        EXPECT_EQ(+t.flags, k.flags);
        EXPECT_EQ(+t.minimum, k.minimum);
        EXPECT_EQ(+t.maximum, k.maximum);
        EXPECT_GE(k.unitAltitude, +t.minimum);
        EXPECT_LE(k.unitAltitude, +t.maximum);
    }
}

} // namespace
