// Catalogue properties by id, the price type and the measure unit.
#include "test_catalog_cells_support.h"

#include "engine/base/inifile.h"
#include "engine/base/measureunit.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_props.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace celltest;

namespace {

// Reads and writes catalogue properties by number as text, and checks the fields, flags and lists
// behind them. Each test starts on the base fixture's catalogue, with an engine ini of topics and
// subtypes in a folder of its own. The usual path is SetInfo with a text, then Info, which wraps
// GetInfo, and often a look at the raw field or bytes. Price type, measure unit and length
// conversion also go through their own calls, since they rewrite lists and records beyond one
// field.
class CatalogProps : public CellCatalogue {
  protected:
    // The ini gives the codes that properties 6 and 8 translate to and from positions: Topic1 is
    // position 0 with code 3, Topic2 is position 1 with code 7. The section named after the first
    // topic holds its subtypes, codes 4 and 9, so a test of property 8 needs topic 3 set first.
    void SetUp() override {
        CellCatalogue::SetUp();
        folder_ = testsupport::MakeTestFolder("props");
        const std::string ini = cattest::Slash(folder_) + "engine.ini";
        testsupport::WriteHostFile(ini,
                                   "[Topics]\r\nTopic1=Cuisine, 3\r\nTopic2=Bain, 7\r\n"
                                   "[Cuisine]\r\nSubtype1=Meubles, 4\r\nSubtype2=Plans, 9\r\n");
        INIFILE_Set(ini.c_str());
    }
    void TearDown() override {
        orvex::ResetIniFile();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        CellCatalogue::TearDown();
    }
    std::string Info(int id, const CATALOG* on = nullptr) {
        // The buffer starts with text so that an empty result shows GetInfo wrote the terminator
        // itself. Its return value stays in last_ for tests that check it apart from the text.
        char text[256] = "junk";
        last_ = (on ? on : c())->GetInfo(id, text, sizeof text);
        return text;
    }
    std::string folder_;
};

TEST_F(CatalogProps, StoredPropertiesAsText) {
    struct Case {
        int id;
        const char* text;
        const char* reads;
    } cases[] = {
        {0, "Cuisines Modernes", "Cuisines Modernes"},
        {1, "CODE12345678", "CODE1234"}, // cut to the field, which keeps its end
        {2, "EUR", "EUR"},
        {3, "-12", "-12"},
        {11, "42", "42"},
        {13, "200", "200"},
        {16, "255", "255"}, // an unsigned byte
        {16, "7", "7"},
        {2008, "#base", "#base"},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(c()->SetInfo(k.id, k.text), 1) << k.id;
        EXPECT_EQ(Info(k.id), k.reads) << k.id;
    }
    EXPECT_EQ(c()->code[8], 0);
    EXPECT_EQ(c()->property16, 7);
    // An unknown id is no error: both calls return 1, the read gives an empty text and the write
    // is accepted. A caller can't tell from the return value that an id is unknown.
    for (int unknown : {12, 27, 999, 1016, 2008 + 1, 2013, 3000, 3004}) {
        EXPECT_EQ(Info(unknown), "") << unknown;
        EXPECT_EQ(last_, 1);
        EXPECT_EQ(c()->SetInfo(unknown, "1"), 1);
    }
}

TEST_F(CatalogProps, PasswordIsNeverHandedOut) {
    ASSERT_EQ(c()->SetInfo(10, "secret"), 1);
    EXPECT_STREQ(c()->UsePassword(), "secret");
    EXPECT_EQ(Info(10), "");
    EXPECT_EQ(last_, 1);
}

TEST_F(CatalogProps, FlagsChangeOnlyWhenTheyDiffer) {
    c()->optionFlags |= 1u << 10;
    // A byte copy of the whole structure, so that writing a flag with the value it already has
    // must leave every field alone, not just the flag word.
    const auto before = std::string(reinterpret_cast<const char*>(c()), sizeof(CATALOG));
    EXPECT_EQ(c()->SetInfo(1010, "1"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c()), sizeof(CATALOG)), before);
    EXPECT_EQ(Info(1010), "1");
    // The rows run in order on one catalogue: the first clears the bit set above, and the last
    // clears what the row before it set. The text "x" switches a flag on just as "1" does.
    struct Case {
        int id;
        const char* text;
        int offset;
        uint32_t bit;
        bool set;
    } cases[] = {
        {1010, "0", 14, 1u << 10, false}, {1000, "x", 14, 1, true},
        {2005, "1", 242, 0x20, true},     {2011, "1", 242, 0x800, true},
        {3002, "1", 1330, 0x2, true},     {3002, "0", 1330, 0x2, false},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(c()->SetInfo(k.id, k.text), 1);
        uint32_t word = 0;
        // The word at 14 is 16 bits wide, and copying four bytes would bring in its neighbour.
        // memcpy is used because 242 and 1330 are not multiples of four.
        std::memcpy(&word, reinterpret_cast<const char*>(c()) + k.offset, k.offset == 14 ? 2 : 4);
        EXPECT_EQ((word & k.bit) != 0, k.set) << k.id;
        EXPECT_EQ(Info(k.id), k.set ? "1" : "0") << k.id;
    }
}

TEST_F(CatalogProps, NewBlockFlagReachesEveryBlock) {
    const int block = Block(Category());
    ASSERT_EQ(c()->SetInfo(1008, "1"), 1);
    EXPECT_TRUE(Get16(Item(9, block), 3) & 0x400);
    ASSERT_EQ(c()->SetInfo(1008, "0"), 1);
    EXPECT_FALSE(Get16(Item(9, block), 3) & 0x400);
}

TEST_F(CatalogProps, PriceType) {
    // The type comes from two flags: 0x2000 alone gives 1, and 0x80 gives 2 whether or not 0x2000
    // is there too. The fields are written directly here, so no price list is converted on the
    // way.
    struct Case {
        uint16_t options;
        uint32_t flags;
        const char* type;
    } cases[] = {{0, 0, "0"}, {0x2000, 0, "1"}, {0, 0x80, "2"}, {0x2000, 0x80, "2"}};
    for (const Case& k : cases) {
        c()->optionFlags = k.options;
        c()->catalogFlags = k.flags;
        EXPECT_EQ(Info(18), k.type);
    }
    // Setting it converts the price lists: 4-byte entries {1250} become {1250, -100}.
    c()->optionFlags = 0;
    c()->catalogFlags = 0;
    const int model = Append(24);
    LIST prices;
    // The list header lies inside the model record at byte 42. It is copied out, given a price and
    // copied back, since AddItem changes the local copy; without the copy back the record would
    // keep the old header.
    std::memcpy(&prices, Item(24, model) + 42, sizeof prices);
    ASSERT_EQ(prices.itemSize, 4);
    const int32_t price = 1250;
    ASSERT_EQ(prices.AddItem(&price), 1);
    std::memcpy(Item(24, model) + 42, &prices, sizeof prices);
    ASSERT_EQ(c()->SetInfo(18, "2"), 1);
    EXPECT_EQ(c()->GetPriceType(), 2);
    std::memcpy(&prices, Item(24, model) + 42, sizeof prices);
    ASSERT_EQ(prices.itemSize, 8);
    int32_t entry[2];
    ASSERT_EQ(prices.GetItem(entry, 0, 0), 1);
    EXPECT_EQ(entry[0], 1250);
    EXPECT_EQ(entry[1], -100);
    ASSERT_EQ(c()->SetPriceType(1), 1);
    EXPECT_EQ(Info(18), "1");
    EXPECT_FALSE(c()->catalogFlags & CATFLAG_PURCHASE);
}

TEST_F(CatalogProps, TopicAndSubtypePositionsAreEachCataloguesOwn) {
    auto other = cattest::NewCatalogue();
    // Code 7 is at position 1 and code 3 at position 0. The first catalogue is asked again after
    // the other one, so a position remembered across catalogues would come back as 0. Code 5 is in
    // no topic and reads as -1.
    c()->topic = 7;
    other->topic = 3;
    EXPECT_EQ(Info(6), "1");
    EXPECT_EQ(Info(6, other.get()), "0");
    EXPECT_EQ(Info(6), "1");
    c()->topic = 5;
    EXPECT_EQ(Info(6), "-1");

    // Writing goes the other way, from position to code: "0" stores 3. Subtypes are then looked up
    // under that topic, where code 9 is position 1 and position 0 stores 4.
    ASSERT_EQ(c()->SetInfo(6, "0"), 1);
    EXPECT_EQ(c()->topic, 3);
    c()->subtype = 9;
    EXPECT_EQ(Info(8), "1");
    ASSERT_EQ(c()->SetInfo(8, "0"), 1);
    EXPECT_EQ(c()->subtype, 4);
    ASSERT_EQ(c()->SetInfo(6, "5"), 1); // no such position
    EXPECT_EQ(c()->topic, 3);
}

TEST_F(CatalogProps, DictionaryLanguages) {
    ASSERT_GE(c()->dico.AddLanguage("FR"), 0);
    ASSERT_GE(c()->dico.AddLanguage("EN"), 0);
    const int fr = c()->dico.GetLangRankFromCode("FR"), en = c()->dico.GetLangRankFromCode("EN");
    ASSERT_GE(fr, 0);
    ASSERT_GE(en, 0);
    c()->dico.keyLang = int16_t(fr);
    EXPECT_EQ(Info(17), "FR");
    ASSERT_EQ(c()->SetInfo(17, "EN"), 1);
    EXPECT_EQ(c()->dico.curLang, en);
    ASSERT_EQ(c()->SetInfo(23, "EN"), 1);
    EXPECT_EQ(c()->language, en);
    EXPECT_EQ(Info(23), "EN");
    ASSERT_EQ(c()->SetInfo(23, "XX"), 1); // no such language: the rank stays
    EXPECT_EQ(c()->language, en);
    // A key rank beyond the languages empties both texts, property 23 as well, although the
    // language field still holds the rank of EN.
    c()->dico.keyLang = 99;
    EXPECT_EQ(Info(17), "");
    EXPECT_EQ(Info(23), "");
}

TEST_F(CatalogProps, XmlTextAndLanguages) {
    EXPECT_EQ(Info(24), "");
    ASSERT_EQ(c()->SetInfo(24, "<a>b</a>"), 1);
    EXPECT_EQ(Info(24), "<a>b</a>");
    ASSERT_EQ(c()->SetInfo(24, ""), 1);
    EXPECT_EQ(c()->UseList(kCatListXmlText)->count, 0);
}

TEST_F(CatalogProps, MeasureUnits) {
    ASSERT_EQ(c()->SetInfo(14, "1"), 1);
    EXPECT_EQ(c()->unitRank, 1);
    ASSERT_EQ(c()->SetMeasureUnit(0), 1);
    EXPECT_EQ(Info(15), std::to_string(MEASUREUNIT_DisplayRankFromRank(0)));

    // A forced value other than 255 wins, so 2 beats unit 3. Without one the catalogue's unit 3
    // counts, or the caller's 5 when the caller flag is set. A chosen unit of 0 becomes 1, as in
    // the last two rows.
    struct Case {
        uint8_t forced;
        uint32_t flags;
        uint8_t unit;
        int given, effective;
    } cases[] = {{255, 0, 3, 5, 3},
                 {255, CATFLAG_UNIT_CALLER, 3, 5, 5},
                 {2, 0, 3, 5, 2},
                 {255, 0, 0, 5, 1},
                 {255, CATFLAG_UNIT_CALLER, 3, 0, 1}};
    for (const Case& k : cases) {
        c()->property16 = k.forced;
        c()->catalogFlags = k.flags;
        c()->unitRank = k.unit;
        EXPECT_EQ(c()->GetEffectiveMeasureUnit(k.given), k.effective);
    }
}

TEST_F(CatalogProps, OtherKind) {
    c()->property13 = 2;
    // Kind 3 differs from the stored 2, so the answer is 1; the same kind or 0 gives 0. The
    // per-line flag and a stored 255 each switch the test off, and the flag is cleared first so
    // that the last answer rests on 255 alone.
    EXPECT_EQ(c()->IsOtherKind(3), 1);
    EXPECT_EQ(c()->IsOtherKind(2), 0);
    EXPECT_EQ(c()->IsOtherKind(0), 0);
    c()->optionFlags |= CATOPT_PER_LINE;
    EXPECT_EQ(c()->IsOtherKind(3), 0);
    c()->optionFlags &= uint16_t(~CATOPT_PER_LINE);
    c()->property13 = 255;
    EXPECT_EQ(c()->IsOtherKind(3), 0);
}

TEST_F(CatalogProps, ConversionToAnotherUnitConvertsTheMeasures) {
    const int block = Block(Category());
    const int element = Element(block);
    Put16(Item(15, element), 34, 600);
    Put16(Item(9, block), 7, 300);
    Put16(Item(9, block), 15, 0x7FFF); // unset maximum
    const int constant = Append(67);
    Put16(Item(67, constant), 104, 250);
    // A 2D drawing of set 0 and a 3D drawing, 1000 mm each way by default.
    while (c()->UseList(kCatListGeometrySets)->count < 1)
        ASSERT_EQ(c()->AddGeometrySet(), 1);
    ASSERT_EQ(c()->InsertDefaultItem(2000, -1, 0), 1);
    ASSERT_EQ(c()->InsertDefaultItem(34, -1, 0), 1);
    ASSERT_EQ(c()->ConvertToMeasureUnit(7), 1); // centimetres in steps of 10 mm
    EXPECT_EQ(Get16(Item(2000, 0), 25), 100);
    EXPECT_EQ(Get16(Item(2000, 0), 27), 100);
    EXPECT_EQ(Get16(Item(34, 0), 29), 100);
    EXPECT_EQ(c()->unitRank, 7);
    EXPECT_EQ(Get16(Item(15, element), 34), 60);
    EXPECT_EQ(Get16(Item(9, block), 7), 30);
    EXPECT_EQ(Get16(Item(9, block), 15), 0x7FFF);
    EXPECT_EQ(Get16(Item(67, constant), 104), 25);
    EXPECT_EQ(c()->ConvertToMeasureUnit(99), 0);
    EXPECT_EQ(c()->unitRank, 7);
}

} // namespace

namespace {

// Each axis has the ratio 1/2 and its own offset: 100 gives 100, 200 and 300. A mixed-up axis, or
// a ratio scaled along with the offsets, would then show.
VPOINT3D Parametric(int offset) {
    VPOINT3D p;
    p.Init();
    for (int a = 0; a < 3; ++a)
        p.SetAxis(a, 1, 2, offset * (a + 1));
    return p;
}

} // namespace

// The whole catalogue converts each length once: the lengths an item is known by (block
// altitudes and dimension codes, signed constants, component points), and beside them the
// component's size and a model choice's limits and margins. A non-handle choice's bytes 108
// hold a finish-type rank, never converted.
TEST_F(CatalogProps, ConversionConvertsEveryLengthOnce) {
    const int block = Block(Category());
    uint8_t* b = Item(9, block);
    Put16(b, 32, -100);  // altitude below the floor
    Put16(b, 103, 450);  // dimension codes
    Put16(b, 109, 1200); //
    Put16(b, 9, 1);      // a minimum of 1: no limit
    const int constant = Append(67);
    Put16(Item(67, constant), 104, -40);
    COMPONENT k;
    std::memset(&k, 0, sizeof k);
    k.position = Parametric(100);
    k.size = Parametric(20);
    k.point1 = Parametric(300);
    k.point2 = Parametric(-400);
    ASSERT_EQ(c()->AddItemInCluster(17, &k, block), 1);
    MODELCHOICE plain, handle;
    plain.Init(0);
    plain.slots[3] = 30; // a finish-type rank at 108
    plain.width = 600;
    plain.marginV = 50;
    handle.Init(1);
    handle.slots[3] = 30; // the horizontal margin at 108
    handle.minWidth = 200, handle.maxWidth = 900, handle.width = 400;
    handle.minHeight = 100, handle.maxHeight = 700, handle.height = 300;
    handle.marginV = 50;
    ASSERT_EQ(CTMC1(c(), &handle), 1);
    ASSERT_EQ(CTMC1(c(), &plain), 1);

    ASSERT_EQ(c()->ConvertToMeasureUnit(7), 1); // centimetres in steps of 10 mm
    b = Item(9, block);
    EXPECT_EQ(Get16(b, 32), -10);
    EXPECT_EQ(Get16(b, 103), 45);
    EXPECT_EQ(Get16(b, 109), 120);
    EXPECT_EQ(Get16(b, 9), 1);
    EXPECT_EQ(Get16(Item(67, constant), 104), -4);
    std::memcpy(&k, c()->UseVList(kCatListComponents)->UseItemInCluster(block, 0), sizeof k);
    const std::pair<const VPOINT3D*, int> points[] = {
        {&k.position, 10}, {&k.size, 2}, {&k.point1, 30}, {&k.point2, -40}};
    // Only the offsets are lengths: 100, 200 and 300 become 10, 20 and 30, while the ratio stays
    // 0.5. Converting twice would give 1, 2 and 3.
    for (const auto& [point, offset] : points)
        for (int a = 0; a < 3; ++a) {
            const VPOINT3D v = *point;
            EXPECT_EQ(v.GetOffset(a), offset * (a + 1)) << offset;
            EXPECT_DOUBLE_EQ(v.GetRatio(a), 0.5);
        }
    MODELCHOICE got;
    ASSERT_EQ(CTMC4(c(), &got, 0), 1);
    ASSERT_TRUE(got.IsHandle());
    EXPECT_EQ((std::vector<int>{got.minWidth, got.maxWidth, got.width, got.minHeight, got.maxHeight,
                                got.height, got.slots[3], got.marginV}),
              (std::vector<int>{20, 90, 40, 10, 70, 30, 3, 5}));
    ASSERT_EQ(CTMC4(c(), &got, 1), 1);
    EXPECT_EQ(got.slots[3], 30) << "a rank, not a length";
    EXPECT_EQ(got.width, 60);
    EXPECT_EQ(got.marginV, 5);
}
