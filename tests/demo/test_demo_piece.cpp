// The room step's constraints catalogue and the catalogue settings of DOV.INI: the catalogue
// opens with the password whose stored form DOV.INI keeps, and holds the openings and the
// floor; the catalogue tree's pictures and the work space's cursors are 32 x 32 pictures.
#include "tests/demo/bitmap_file.h"
#include "tests/demo/demo_catalogue_session.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "desktop/client/catalog_password.h"
#include "engine/api/exports/catalogue.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::DemoCopy;
using testsupport::ReadHostFile;

namespace {

// Each test opens catalogues in the default session, on its own copy of the installation; the
// session's catalogue is emptied and the engine INI file given back afterwards.
class DemoPiece : public demotest::DemoCatalogueSession {
  protected:
    // The codec as the program sets it up from DOV.INI: [Passwords] over the built-in values.
    dovrelia::PasswordCodec Codec() const {
        dovrelia::PasswordCodec codec;
        for (auto [key, field] :
             {std::pair{"Key", &codec.key}, std::pair{"Alphabet", &codec.alphabet},
              std::pair{"Default", &codec.defaultPassword}}) {
            const std::string value = Ini("Passwords", key);
            if (value != "<missing>") *field = value;
        }
        return codec;
    }
    // Catalog.FileLoad as the program makes it: the file name in the catalogues folder.
    static bool FileLoad(const std::string& name, const std::string& password) {
        return CF0001(0, (name + ".cat").c_str(), password.c_str()) == 1;
    }
    static const CATALOG* SessionCatalogue() { return SDK_DefaultSession()->catalog; }

};

// ---------------------------------------------------------------------------------------
// Passwords

// The constraints catalogue opens with its own password only, and not without one, as the
// kitchen catalogues do.
TEST_F(DemoPiece, ConstraintsCatalogueOpensWithItsPasswordOnly) {
    struct Case {
        const char* password;
        bool opens;
    } cases[] = {{demo::kPiecePassword, true},
                 {"", false},
                 {"JQW", false},
                 {"PIECE", false},
                 {"PIECE77", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(FileLoad(demo::kPieceName, c.password), c.opens);
    }
}

// Each of the four catalogue key pairs names a catalogue of the installation whose stored
// password, decoded with the [Passwords] settings, opens it: the constraints catalogue's
// through a stored form that is not its password in clear, the other three through an empty
// stored form and an empty default.
TEST_F(DemoPiece, EveryCatalogueKeyPairOpensItsCatalogue) {
    struct Case {
        const char* section;
        const char* catalogue;
        const char* password;
    } cases[] = {{"Constraints", demo::kPieceName, demo::kPiecePassword},
                 {"Cabinets", "DEMO", ""},
                 {"Appliances", "DEMO2", ""},
                 {"Worktops", "DEMO", ""}};
    EXPECT_EQ(Ini("Passwords", "Default"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(Ini(c.section, "CatalogFileName"), c.catalogue);
        const std::string stored = Ini(c.section, "CatalogPassword");
        ASSERT_NE(stored, "<missing>");
        EXPECT_LE(stored.size(), 31u) << "the size DOV.INI's catalogue keys keep";
        const std::optional<std::string> password = dovrelia::DecodeStoredPassword(stored, Codec());
        ASSERT_TRUE(password.has_value()) << stored;
        EXPECT_EQ(*password, c.password);
        EXPECT_TRUE(FileLoad(c.catalogue, *password));
        if (*c.password) {
            EXPECT_EQ(stored.find(c.password), std::string::npos) << "kept in clear";
            EXPECT_EQ(stored.find_first_not_of("0123456789."), std::string::npos) << stored;
        } else {
            EXPECT_EQ(stored, "");
        }
    }
}

// The constraints catalogue lies in the catalogues folder but stays out of the catalogue
// list, which names the two kitchen catalogues only.
TEST_F(DemoPiece, ConstraintsCatalogueIsNotInTheCatalogueList) {
    EXPECT_FALSE(ReadHostFile(copy_.Path(demo::kPieceFile)).empty());
    LSCATINFO* list = LSCATINFO_Use();
    ASSERT_EQ(list->LoadFromFolder(copy_.Folder().c_str()), 1);
    EXPECT_EQ(list->count, 2);
    EXPECT_LT(list->FindFile(demo::kPieceName), 0);
    EXPECT_GE(list->FindFile("DEMO"), 0);
}

// ---------------------------------------------------------------------------------------
// The catalogue's contents

// Opened, the session catalogue holds the openings first, the passage (the block the AEW
// switch governs) leading, then the door and the window; then the hidden floor section with a
// floor of the "SOL" family; then the constraints with the sloping ceiling, of no family.
TEST_F(DemoPiece, SectionsAndBlocksInTheirOrderWithTheirTypes) {
    ASSERT_TRUE(FileLoad(demo::kPieceName, demo::kPiecePassword));
    const CATALOG* c = SessionCatalogue();
    ASSERT_NE(c, nullptr);
    struct Block {
        const char* name;
        int kind;
        const char* familyCode; // null: no family
    };
    struct Section {
        const char* name;
        std::vector<Block> blocks;
    };
    const Section sections[] = {
        {"Ouvertures",
         {{"Passage", OBJTYPE_DOOR, nullptr},
          {"Porte", OBJTYPE_DOOR, nullptr},
          {"Fenêtre", OBJTYPE_WINDOW, nullptr}}},
        {"@FL", {{"Sol", OBJTYPE_STANDARD, "SOL"}}},
        {"Contraintes", {{"Sous-pente", OBJTYPE_STANDARD, nullptr}}},
    };
    ASSERT_EQ(c->UseList(kCatListCategories)->count, int(std::size(sections)));
    for (int s = 0; s < int(std::size(sections)); ++s) {
        SCOPED_TRACE(sections[s].name);
        char name[64] = {};
        c->GetItemName(name, kCatListCategories, s, 0, 0, sizeof name);
        EXPECT_STREQ(name, sections[s].name);
        ASSERT_EQ(c->UseVList(kCatListBlocks)->GetClusterNb(s, 0), int(sections[s].blocks.size()));
        for (int i = 0; i < int(sections[s].blocks.size()); ++i) {
            const Block& expected = sections[s].blocks[size_t(i)];
            SCOPED_TRACE(expected.name);
            const int rank = CATALOG_BlockRank(c, s, i);
            c->GetItemName(name, kCatListBlocks, rank, 0, 0, sizeof name);
            EXPECT_STREQ(name, expected.name);
            BLOCK block;
            ASSERT_EQ(c->GetBlock(&block, rank, 0), 1);
            EXPECT_EQ(+block.kind, expected.kind);
            if (expected.familyCode) {
                ASSERT_GE(+block.family, 0);
                ASSERT_LT(+block.family, c->UseList(kCatListFamilies)->count);
                const char* family =
                    static_cast<const char*>(c->UseItem(kCatListFamilies, block.family));
                EXPECT_EQ(std::string(family + 31, strnlen(family + 31, 9)), expected.familyCode);
            } else {
                EXPECT_LT(+block.family, 0);
            }
            EXPECT_EQ(CATALOG_BlockElementCount(c, rank), 1) << "one article a block";
        }
    }
    // The floor covers the demo room.
    const int floor = CATALOG_BlockRank(c, 1, 0);
    ELEMENT e;
    ASSERT_EQ(c->GetElementByRanks(&e, 1, 0, 0, 0), 1);
    EXPECT_EQ(+e.width, demo::kRoomWidth);
    EXPECT_EQ(+e.depth, demo::kRoomDepth);
    BLOCK block;
    ASSERT_EQ(c->GetBlock(&block, floor, 0), 1);
    EXPECT_EQ(block.altitude + e.height, 0) << "its top at the floor's level";
}

// ---------------------------------------------------------------------------------------
// DOV.INI's tree settings and the pictures

// The tree's keys: the constraints catalogue's first block hidden, block pictures at the
// pictures' size; and the file holds each key once in its section.
TEST_F(DemoPiece, TreeSettingsAreSetOnce) {
    const std::map<std::pair<std::string, std::string>, std::string> expected = {
        {{"Application", "AEW"}, "0"},
        {{"Application", "SectionImage"}, demo::kSectionPicture},
        {{"Application", "SectionSelImage"}, demo::kSectionSelPicture},
        {{"Cabinets", "CatalogsImagesPerBlock"}, "1"},
        {{"Cabinets", "CatalogsImageWidth"}, "32"},
        {{"Cabinets", "CatalogsImageHeight"}, "32"},
    };
    for (const auto& [at, value] : expected)
        EXPECT_EQ(Ini(at.first.c_str(), at.second.c_str()), value) << at.second;
    EXPECT_LE(Ini("Application", "SectionImage").size(), 31u);

    std::istringstream file(ReadHostFile(copy_.Path(demo::kDesktopIniFile)));
    std::set<std::string> sections, keys;
    std::string line, section;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line;
            EXPECT_TRUE(sections.insert(section).second) << section << " twice";
            continue;
        }
        const std::string key = section + line.substr(0, line.find('='));
        EXPECT_TRUE(keys.insert(key).second) << key << " twice";
    }
    for (const char* s :
         {"[Cabinets]", "[Appliances]", "[Constraints]", "[Worktops]", "[Passwords]"})
        EXPECT_EQ(sections.count(s), 1u) << s;
}

// The tree's six pictures are drawings at the tree's picture size; each open or selected look
// differs from its closed one.
TEST_F(DemoPiece, TreePicturesAreDrawnAtTheTreesSize) {
    const std::string pairs[][2] = {
        {"catalog.bmp", "catalog_sel.bmp"},
        {Ini("Application", "SectionImage"), Ini("Application", "SectionSelImage")},
        {"block.bmp", "block_sel.bmp"}};
    for (const auto& pair : pairs) {
        std::vector<uint32_t> looks[2];
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(pair[k]);
            const demotest::Bitmap p(ReadHostFile(copy_.Path(pair[k])));
            ASSERT_EQ(p.error, "");
            EXPECT_EQ(p.width, demo::kTreePictureSide);
            EXPECT_EQ(p.height, demo::kTreePictureSide);
            EXPECT_GE(std::set<uint32_t>(p.pixels.begin(), p.pixels.end()).size(), 3u)
                << "a drawing, not a plain square";
            looks[k] = p.pixels;
        }
        EXPECT_NE(looks[0], looks[1]) << pair[0];
    }
}

// The cursors are 32 x 32, black and white on the transparent colour only, each of the three
// present; their hot spots lie on the drawing (the hands' first knuckle, the arrow's tip), and
// each cursor differs from the one it is made from.
TEST_F(DemoPiece, CursorsAreBlackAndWhiteOnTheTransparentColour) {
    struct Case {
        const char* file;
        int hotX, hotY;
    } cases[] = {{"cursor101.bmp", 8, 10},
                 {"cursor102.bmp", 8, 10},
                 {"cursor103.bmp", 0, 0},
                 {"cursor104.bmp", 0, 0}};
    std::vector<std::vector<uint32_t>> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const demotest::Bitmap p(ReadHostFile(copy_.Path(c.file)));
        ASSERT_EQ(p.error, "");
        ASSERT_EQ(p.width, demo::kCursorSide);
        ASSERT_EQ(p.height, demo::kCursorSide);
        std::map<uint32_t, int> counts;
        for (uint32_t colour : p.pixels)
            ++counts[colour];
        EXPECT_EQ(counts.size(), 3u);
        for (uint32_t colour : {0x000000u, 0xFFFFFFu, demo::kCursorTransparent})
            EXPECT_GT(counts[colour], 20) << std::hex << colour;
        EXPECT_NE(p.At(c.hotX, c.hotY), demo::kCursorTransparent) << "the hot spot is off it";
        EXPECT_EQ(p.At(31, 0), demo::kCursorTransparent) << "the top right corner is clear";
        all.push_back(p.pixels);
    }
    EXPECT_NE(all[0], all[1]);
    EXPECT_NE(all[2], all[3]);
    EXPECT_NE(all[0], all[2]);
}

} // namespace
