// Expansion of block scripts into their blocks: refused scripts, constraint records, prices,
// script drawings and the texts a script gives its block.
#include "catalog_blocks_build.h"

#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_anchors.h"
#include "engine/catalog/catalog_expand.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_alk.h"
#include "engine/base/texture.h"
#include "platform/kernel/paths.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Appends `count` copies of `good` with three bytes of each replaced by seeded values.
void AddFlipped(std::vector<std::string>* out, const std::string& good, int count,
                std::mt19937* rng) {
    for (int i = 0; i < count; ++i) {
        std::string t = good;
        for (int k = 0; k < 3; ++k)
            t[(*rng)() % t.size()] = char(1 + (*rng)() % 255);
        out->push_back(t);
    }
}

class Expand : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        cat_ = Category("C", "C");
    }
    void TearDown() override {
        CATALOG_SetExpansionClock(nullptr);
        BlockCatalogue::TearDown();
    }
    int Named(const char* name, const char* code) { return Block(cat_, name, 0x001C, -1, code); }
    int SetScript(int block, const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const int ok =
            text.AddString(script) && c()->SetItemText(&text, kCatListBlocks, block, kCellScript);
        text.Destroy();
        return ok;
    }
    std::string Text(int block, int type) { return ItemText(c(), 9, block, type); }
    // Sets a (possibly damaged) script and expands it again: the expansion either rebuilds the
    // block or refuses the script, nothing else.
    bool SetScriptAndExpand(int block, const std::string& script) {
        SetScript(block, script.c_str());
        const int r = c()->ExpandBlockScript(block, 1, 1);
        return r == 0 || r == 1;
    }
    std::string Name(int block) {
        char buf[160] = {};
        c()->GetItemName(buf, kCatListBlocks, block, 0, 0, sizeof buf);
        return buf;
    }
    std::vector<uint8_t> Bytes(int block) {
        const auto* p = static_cast<const uint8_t*>(c()->UseList(kCatListBlocks)->UseItem(block));
        return std::vector<uint8_t>(p, p + sizeof(BLOCK));
    }
    std::vector<std::vector<int16_t>> Constraints(int block) {
        std::vector<std::vector<int16_t>> out;
        const VLIST* v = c()->UseVList(kCatListConstraints);
        for (int i = 0; i < v->GetClusterNb(block, 0); ++i) {
            const auto* r = static_cast<const uint8_t*>(v->UseItemInCluster(block, i));
            std::vector<int16_t> rec;
            for (int k = 0; k < 8; ++k)
                rec.push_back(Get16(r, 2 * k));
            out.push_back(rec);
        }
        return out;
    }
    int Components(int block) { return c()->UseVList(kCatListComponents)->GetClusterNb(block, 0); }
    std::string Drawing2DName(int block) {
        const int d = BlockAt(block).drawing2D;
        const LIST* l = c()->UseList(kGeometryListBase);
        return d >= 0 && d < l->count ? std::string(static_cast<const char*>(l->UseItem(d)), 0, 24)
                                      : std::string();
    }
    int cat_ = 0;
};

} // namespace

// A script that reaches its own block, directly or through other scripts, changes nothing.
TEST_F(Expand, CallsOfTheBlockItselfAreRefused) {
    const int a = Named("Alpha", "A");
    const int p = Named("Pea", "P");
    const int q = Named("Queue", "Q");
    Element(cat_, 0, "A1", 0, 600, 580, 720);
    ASSERT_EQ(SetScript(q, "P"), 1);
    EXPECT_EQ(BlockAt(q).flags0 & 0x0200, 0x0200); // Q was expanded

    struct Case {
        int block;
        const char* script;
    } cases[] = {{a, "A"}, {a, "X A"}, {p, "Q"}, {p, "!A + Q"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        const std::vector<uint8_t> before = Bytes(k.block);
        const std::string name = Name(k.block), description = Text(k.block, 23);
        const int drawings2D = c()->UseList(kGeometryListBase)->count;
        const int drawings3D = c()->UseList(kCatListDrawings3D)->count;
        SetScript(k.block, k.script);
        EXPECT_EQ(c()->ExpandBlockScript(k.block, 1, 1), 0);
        EXPECT_EQ(Bytes(k.block), before);
        EXPECT_EQ(Name(k.block), name);
        EXPECT_EQ(Text(k.block, 23), description);
        EXPECT_EQ(Components(k.block), 0);
        EXPECT_EQ(c()->UseList(kGeometryListBase)->count, drawings2D);
        EXPECT_EQ(c()->UseList(kCatListDrawings3D)->count, drawings3D);
    }
}

// A script with a code that names no block is stored with that code marked by '?', and the
// block is left as it was; a known code is not marked.
TEST_F(Expand, UnknownCodesOfAStoredScriptAreMarked) {
    Named("Pea", "P");
    const int s = Named("Ess", "S");
    SetScript(s, "P !NOPE(X=1) !P");
    EXPECT_EQ(Text(s, 24), "P !?NOPE(X=1) !P");
    // Marked once only.
    SetScript(s, Text(s, 24).c_str());
    EXPECT_EQ(Text(s, 24), "P !?NOPE(X=1) !P");
    SetScript(s, "P !P");
    EXPECT_EQ(Text(s, 24), "P !P");
}

// In the element-per-line form the block's name and description are the user's: expansion
// leaves them as they were set.
TEST_F(Expand, ThePerLineFormKeepsTheNameAndDescriptionTheUserSet) {
    Named("Base 60", "B60");
    const int s = Named("Mine", "S");
    LSCHAR d;
    d.Create(kLsCharStep, 1);
    ASSERT_TRUE(d.AddString("My own words"));
    ASSERT_EQ(c()->SetItemText(&d, kCatListBlocks, s, kCellDescription), 1);
    d.Destroy();
    c()->extendedFlags |= CATEXT_PER_LINE;
    ASSERT_EQ(SetScript(s, "B60(TC=\"Low\") !B60"), 1);
    EXPECT_EQ(c()->ExpandBlockScript(s, 1, 1), 1);
    EXPECT_EQ(Name(s), "Mine");
    EXPECT_EQ(Text(s, 23), "My own words");
    EXPECT_EQ(Components(s), 1) << "the script is still expanded";
    // The ordinary form rebuilds them from the script.
    c()->extendedFlags &= ~CATEXT_PER_LINE;
    EXPECT_EQ(c()->ExpandBlockScript(s, 1, 1), 1);
    EXPECT_EQ(Name(s), "Low");
}

// The first call gives its settings, every '!' call a component, and the block is named from
// the names of the blocks it calls.
TEST_F(Expand, TakesSettingsComponentsAndTexts) {
    const int base = Named("Base 60", "B60");
    const int door = Named("Door", "DOOR");
    BLOCK b = BlockAt(base);
    b.kind = 4;
    b.installation = 1;
    b.altitude = 870;
    b.minWidth = 300;
    b.maxWidth = 900;
    SetBlock(base, b);
    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "B60 DOOR(X=10) !DOOR !B60"), 1);
    const BLOCK got = BlockAt(s);
    EXPECT_EQ(int(got.kind), 4);
    EXPECT_EQ(int(got.installation), 1);
    EXPECT_EQ(int(got.altitude), 870);
    EXPECT_EQ(int(got.minWidth), 300);
    EXPECT_EQ(int(got.maxWidth), 900);
    EXPECT_EQ(got.flags0 & 0x0200, 0x0200);
    EXPECT_EQ(Components(s), 2);
    EXPECT_EQ(Name(s), "Base 60Door");
    EXPECT_EQ(Drawing2DName(s).rfind("Script ", 0), 0u);

    // TC texts name the parts instead.
    ASSERT_EQ(SetScript(s, "B60(TC=\"Low\") DOOR(TC=\"Front\")"), 1);
    EXPECT_EQ(Name(s), "LowFront");
    (void)door;

    // A second expansion rebuilds the components and keeps the block's own script drawing.
    const int d2 = BlockAt(s).drawing2D;
    ASSERT_EQ(SetScript(s, "!B60"), 1);
    EXPECT_EQ(Components(s), 1);
    EXPECT_EQ(int(BlockAt(s).drawing2D), d2);
}

// "@possible" names components by their visible rank + 1, '!' items negated; the records then
// follow components inserted and removed.
TEST_F(Expand, ConstraintRecordsFromDirectives) {
    Named("Ex", "X");
    Named("Why", "Y");
    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "!X !Y !X @possible(X#2,!Y)"), 1);
    ASSERT_EQ(Components(s), 3);
    ASSERT_EQ(Constraints(s).size(), 1u);
    EXPECT_EQ(Constraints(s)[0], (std::vector<int16_t>{3, -2, 0, 0, 0, 0, 0, 0x1000}));

    // "@force" with "..." items and an unknown code.
    ASSERT_EQ(SetScript(s, "!X !Y @force(&..., Y, Zed) @impossible(!...)"), 1);
    ASSERT_EQ(Constraints(s).size(), 2u);
    EXPECT_EQ(Constraints(s)[0], (std::vector<int16_t>{2, 0, 0, 0, 0, 0, 0, 0x1012}));
    EXPECT_EQ(Constraints(s)[1], (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 0x1021}));

    // Upkeep: inserting before visible component 2, then removing visible component 2.
    ASSERT_EQ(SetScript(s, "!X !Y !X !Y"), 1);
    const int rank = CATALOG_BlockRank(c(), cat_, 0) == s ? 0 : s - CATALOG_BlockRank(c(), cat_, 0);
    const VLIST* v = c()->UseVList(kCatListConstraints);
    while (v->GetClusterNb(s, 0) > 0)
        ASSERT_EQ(c()->RemoveItemsInCluster(48, s, 0, 1), 1);
    uint8_t rec[16] = {};
    Put16(rec, 0, 1), Put16(rec, 2, 2), Put16(rec, 4, -2);
    ASSERT_EQ(c()->AddItemInCluster(48, rec, s), 1);
    COMPONENT k;
    ASSERT_EQ(D2083(c(), &k, cat_, rank, 0), 1);
    ASSERT_EQ(D2081(c(), &k, cat_, rank, 1), 1);
    EXPECT_EQ(Constraints(s)[0], (std::vector<int16_t>{1, 3, -3, 0, 0, 0, 0, 0}));
    while (v->GetClusterNb(s, 0) > 0)
        ASSERT_EQ(c()->RemoveItemsInCluster(48, s, 0, 1), 1);
    Put16(rec, 0, 1), Put16(rec, 2, -2), Put16(rec, 4, 3);
    ASSERT_EQ(c()->AddItemInCluster(48, rec, s), 1);
    ASSERT_EQ(D2084(c(), cat_, rank, 1, 1), 1);
    EXPECT_EQ(Constraints(s)[0], (std::vector<int16_t>{1, 2, 0, 0, 0, 0, 0, 0}));
}

// "@price" sets own prices in hundredths, rounded half away from zero, and makes the block
// priced per article.
TEST_F(Expand, PricesFromDirectives) {
    Named("Ex", "X");
    const int s = Named("", "S");
    const int rank = 1;
    Element(cat_, rank, "R1");
    Element(cat_, rank, "R2");
    Element(cat_, rank, "R3");
    struct Case {
        const char* script;
        std::vector<int32_t> prices;
    } cases[] = {
        {"!X @price(#2=12.5)", {0, 1250, 0}},      {"!X @price(#1=-12.5)", {-1250, 1250, 0}},
        {"!X @price(r3=0.005)", {-1250, 1250, 1}}, {"!X @price(7)", {700, 700, 700}},
        {"!X @price(R1=abc)", {700, 700, 700}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(SetScript(s, k.script), 1);
        std::vector<int32_t> got;
        for (int i = 0; i < 3; ++i)
            got.push_back(ElementAt(cat_, rank, i).price);
        EXPECT_EQ(got, k.prices);
        EXPECT_EQ(BlockAt(s).flags & 0x0100, 0x0100);
    }
}

TEST_F(Expand, PriceTexts) {
    struct Case {
        const char* text;
        int ok;
        int32_t value;
    } cases[] = {{"12.5", 1, 1250}, {"-12.5", 1, -1250}, {"12,345", 1, 1235}, {"-0.005", 1, -1},
                 {"", 0, 0},        {"1e400", 0, 0},     {"12x", 0, 0},       {"nan", 0, 0},
                 // Read as the price cells read it, not through a double (1.00499...).
                 {"1.005", 1, 101}, {" 2.675 ", 1, 268}, {"-1.005", 1, -101}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int32_t v = 0;
        EXPECT_EQ(CATALOG_PriceFromText(k.text, &v), k.ok);
        if (k.ok) {
            EXPECT_EQ(v, k.value);
        }
    }
}

// Script drawings get distinct names even when two expansions fall in one millisecond.
TEST_F(Expand, ScriptDrawingNamesAreDistinctWithinAMillisecond) {
    CATALOG_SetExpansionClock([] { return int64_t(1700000000000); });
    Named("Ex", "X");
    const int s1 = Named("", "S1");
    const int s2 = Named("", "S2");
    ASSERT_EQ(SetScript(s1, "!X"), 1);
    ASSERT_EQ(SetScript(s2, "!X"), 1);
    EXPECT_EQ(Drawing2DName(s1), "Script 1700000000000");
    EXPECT_EQ(Drawing2DName(s2), "Script 1700000000001");
    EXPECT_NE(int(BlockAt(s1).drawing3D), int(BlockAt(s2).drawing3D));
}

TEST_F(Expand, DimensionMarkers) {
    VPOINT3D fixed, half;
    fixed.Init();
    fixed.Set(0, 1, 600, 0, 1, 580, 0, 1, 720);
    half.Init();
    half.Set(1, 2, 0, 1, 1, 0, 0, 1, 720);
    struct Case {
        const char* text;
        const VPOINT3D* size;
        int decimals;
        const char* want;
    } cases[] = {
        {"Width %L mm", &fixed, 0, "Width 600 mm"},
        {"Width %L mm", &half, 0, "Width @L(1/2+0) mm"},
        {"%P", &half, 0, "@P"},
        {"%L/0 rest", &fixed, 0, "%L/0 rest"},
        {"a %L/0 rest %H", &fixed, 0, "a %L/0 rest %H"},
        {"%L*2 and %H-20", &fixed, 0, "1200 and 700"},
        {"%H", &fixed, 2, "720.00"},
        {"100% %x", &fixed, 0, "100 x"},
        {"%L/2", &half, 0, "@L(1/2+0)/2"},
        {"%", &fixed, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        LIST out;
        out.Create(16, 1);
        ASSERT_EQ(c()->ExpandDimensionMarkers(k.text, k.size, k.decimals, &out), 1);
        EXPECT_EQ(std::string(static_cast<const char*>(out.UseItem(0))), k.want);
        out.Destroy();
    }
    LIST wrong;
    wrong.Create(4, 2);
    EXPECT_EQ(c()->ExpandDimensionMarkers("x", &fixed, 0, &wrong), 0);
    wrong.Destroy();
}

// Damaged scripts (seeded byte flips, cut and lengthened texts, long item lists) expand or are
// refused, never read outside their texts, and leave the catalogue coherent.
TEST_F(Expand, DamagedScripts) {
    Named("Ex", "X");
    Named("Why", "Y");
    const int s = Named("", "S");
    Element(cat_, 2, "R1");
    const std::string good =
        "!X(L=1/2, TC=\"A %L\") + [Y / !X](Z=720) @possible(X#2,!Y,&...) @price(#1=3.5) {!Y !Y}";
    std::mt19937 rng(28);
    std::vector<std::string> scripts = {good.substr(0, 20),
                                        good + std::string(3000, 'X'),
                                        "@possible(" + std::string(200, ',') + ")",
                                        "@force(X,X,X,X,X,X,X,X,X,X)",
                                        "@price(=)",
                                        "(((",
                                        "\"unclosed",
                                        "!X(TC=\"" + std::string(400, 'n') + "\")"};
    AddFlipped(&scripts, good, 200, &rng);
    for (const std::string& t : scripts) {
        SCOPED_TRACE(t.substr(0, 60));
        EXPECT_TRUE(SetScriptAndExpand(s, t));
        EXPECT_LE(Constraints(s).size(), 2u);
        EXPECT_LE(Name(s).size(), 30u);
    }
    EXPECT_EQ(c()->IsCoherent(), 1);
    // Items beyond the seventh are left out.
    ASSERT_EQ(SetScript(s, "!X !X !X !X !X !X !X !X !X @force(X,X#2,X#3,X#4,X#5,X#6,X#7,X#8)"), 1);
    EXPECT_EQ(Constraints(s).back(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 0x1002}));
}

// Each attribute of the first call overrides one flag of what the block took from the called
// block; the field is read back after a first expansion of "X(attribute)".
TEST_F(Expand, CallAttributesOverrideTheTakenFlags) {
    const int x = Named("Ex", "X");
    const int s = Named("", "S");
    enum Word { F, F2, F0, F3 };
    struct Case {
        const char* attribute;
        Word word;
        uint16_t mask;
        uint16_t before; // the called block's value of that word
        uint16_t want;   // the scripted block's bits under the mask
    } cases[] = {
        {"NF", F, 0x0100, 0x0100, 0},         {"QD", F, 0x0800, 0, 0x0800},
        {"TITRE", F, 0x0020, 0, 0x0020},      {"SYMX", F, 0x0080, 0, 0x0080},
        {"NMARQ", F, 0x0001, 0x0001, 0},      {"MARQ", F, 0x0001, 0, 0x0001},
        {"CD", F2, 0x0001, 0, 0x0001},        {"AD", F2, 0x8000, 0, 0x8000},
        {"HUNIQ", F2, 0x0004, 0, 0x0004},     {"VUNIQ", F2, 0x0008, 0, 0x0008},
        {"SP", F0, 0x0001, 0, 0x0001},        {"SI", F0, 0x0080, 0x0080, 0},
        {"SI", F0, 0x0080, 0, 0x0080},        {"COMP", F3, 0x0008, 0, 0x0008},
        {"ALTAUTO", F3, 0x0002, 0, 0x0002},   {"METRUB", F3, 0x0800, 0, 0x0800},
        {"NSA", F3, 0x0001, 0, 0x0001},       {"SA", F3, 0x1000, 0, 0x1000},
        {"LAUTO", F3, 0x0040, 0, 0x0040},     {"HAUTO", F3, 0x0080, 0, 0x0080},
        {"NCHANT=2", F3, 0x0010, 0, 0x0010},  {"ZONEPGN=3", F3, 0x0010, 0, 0x0010},
        {"ZONEPGN=-1", F3, 0x0010, 0, 0},     {"CLASSE=\"k\"", F3, 0x0010, 0, 0x0010},
        {"FIN=\"f\"", F3, 0x0010, 0, 0x0010}, {"PGNT", F3, 0x0010, 0, 0x0010},
        {"LSURDIM=5", F3, 0x0010, 0, 0x0010}, {"LC0", F3, 0x0100, 0, 0x0100},
        {"HC0", F3, 0x0400, 0, 0x0400},       {"LCL", F3, 0x0100, 0x0100, 0},
        {"PCH", F3, 0x0200, 0x0200, 0},       {"LCLU", F2, 0x0430, 0x0020, 0x0400},
        {"PCL", F2, 0x0430, 0x0420, 0x0010},  {"HCLU", F2, 0x0430, 0, 0x0420},
        {"LCP", F2, 0x08C0, 0x0880, 0x0040},  {"PCPU", F2, 0x08C0, 0x00C0, 0x0800},
        {"HCP", F2, 0x08C0, 0, 0x0080},       {"LCH", F2, 0x1300, 0x1000, 0x0100},
        {"PCHU", F2, 0x1300, 0, 0x1200},      {"HCH", F2, 0x1300, 0x0300, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.attribute);
        BLOCK from = BlockAt(x);
        from.flags = 0x001C, from.flags0 = 0, from.flags2 = 0, from.flags3 = 0;
        // The called block's flags3 bits 0x0100-0x0400 come from its flags2.
        auto set = [&](uint16_t v) { return uint16_t((v & ~k.mask) | k.before); };
        switch (k.word) {
        case F:
            from.flags = set(from.flags);
            break;
        case F2:
            from.flags2 = set(from.flags2);
            break;
        case F0:
            from.flags0 = set(from.flags0);
            break;
        case F3:
            from.flags3 = set(from.flags3);
            break;
        }
        if (k.word == F3) from.flags2 = uint16_t(k.before & 0x0700);
        SetBlock(x, from);
        BLOCK fresh = BlockAt(s);
        fresh.flags0 = 0, fresh.flags3 = 0; // expanded for the first time
        SetBlock(s, fresh);
        const std::string script = std::string("X(") + k.attribute + ")";
        ASSERT_EQ(SetScript(s, script.c_str()), 1);
        const BLOCK got = BlockAt(s);
        const uint16_t have[4] = {got.flags, got.flags2, got.flags0, got.flags3};
        EXPECT_EQ(have[k.word] & k.mask, k.want);
    }
}

// The per-model flag follows the family of a block priced per article, else the called block;
// a block without family keeps the called block's pricing by model (applying no family must not
// undo what the call gave). A block without a first call gets the catalogue's default trade and
// its new-block flag.
TEST_F(Expand, PerModelFlagDefaultTradeAndNewBlockFlag) {
    std::vector<uint8_t> family(size_t(c()->UseList(kCatListFamilies)->itemSize), 0);
    family[40] = 0x01;
    ASSERT_EQ(c()->InsertItemInCluster(44, family.data(), nullptr, nullptr, nullptr, 0, -1), 1);
    const int x = Named("Ex", "X");
    const int s = Named("", "S");
    struct Case {
        int16_t family;
        uint16_t flags; // the called block's
        uint16_t want;  // the scripted block's 0x0300
    } cases[] = {{0, 0x0100, 0x0300},
                 {0, 0x0000, 0x0000},
                 {-1, 0x0300, 0x0300},
                 {-1, 0x0100, 0x0100},
                 {0, 0x0200, 0x0200}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.family << " " << k.flags);
        BLOCK from = BlockAt(x);
        from.family = k.family;
        from.flags = uint16_t(0x001C | k.flags);
        SetBlock(x, from);
        // A block of its own each time: a block expanded before keeps what it took.
        const std::string code = "S" + std::to_string(&k - cases);
        const int t = Named("", code.c_str());
        ASSERT_EQ(SetScript(t, "X"), 1);
        EXPECT_EQ(BlockAt(t).flags & 0x0300, k.want);
    }

    c()->topic = 7;
    for (const bool newBlock400 : {false, true}) {
        c()->optionFlags = uint16_t(newBlock400 ? c()->optionFlags | CATOPT_NEW_BLOCK_400
                                                : c()->optionFlags & ~CATOPT_NEW_BLOCK_400);
        ASSERT_EQ(SetScript(s, "@comment(\"none\")"), 1);
        const BLOCK got = BlockAt(s);
        EXPECT_EQ(int(got.trade), 7);
        EXPECT_EQ(got.flags & 0x4400, newBlock400 ? 0x4400 : 0x4000);
    }
}

namespace {

uint8_t* Record(CATALOG* c, int list, int drawing) {
    return static_cast<uint8_t*>(c->UseList(list)->UseItem(drawing));
}

} // namespace

// New script drawings copy the called block's drawing records under their own name (as the
// catalogue's own drawings); without such drawings they get the default records. An own
// drawing is emptied on the next expansion and takes the called block's sizes.
TEST_F(Expand, ScriptDrawingRecords) {
    const int x = Named("Ex", "X");
    const int y = Named("Why", "Y");
    ASSERT_EQ(c()->Add2DDrawing("PlanX"), 1);
    const int plan = c()->UseList(kGeometryListBase)->count - 1;
    uint8_t* p = Record(c(), kGeometryListBase, plan);
    Put16(p, 25, 600), Put16(p, 27, 580), Put16(p, 29, 5);
    ASSERT_EQ(c()->Add3DDrawing("BoxX"), 1);
    const int box = c()->UseList(kCatListDrawings3D)->count - 1;
    uint8_t* q = Record(c(), 34, box);
    Put16(q, 25, 600), Put16(q, 27, 580), Put16(q, 29, 720), Put16(q, 33, 7), Put16(q, 35, 8);
    Put16(q, 40, 5), Put16(q, 42, 9);
    BLOCK bx = BlockAt(x);
    bx.drawing2D = int16_t(plan), bx.drawing3D = int16_t(box);
    SetBlock(x, bx);

    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "X(OX=0)"), 1);
    const BLOCK got = BlockAt(s);
    ASSERT_NE(int(got.drawing2D), plan);
    const uint8_t* n2 = Record(c(), kGeometryListBase, got.drawing2D);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n2)).rfind("Script ", 0), 0u);
    EXPECT_EQ(Get16(n2, 25), 600);
    EXPECT_EQ(Get16(n2, 27), 580);
    EXPECT_EQ(Get16(n2, 29), 0) << "the copy is the catalogue's own drawing";
    const uint8_t* n3 = Record(c(), 34, got.drawing3D);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n3)).rfind("Script ", 0), 0u);
    EXPECT_EQ((std::vector<int>{Get16(n3, 25), Get16(n3, 27), Get16(n3, 29), Get16(n3, 40)}),
              (std::vector<int>{600, 580, 720, 0}));
    EXPECT_EQ(Get16(n3, 42), int(c()->aperture)) << "the first call sets the view angles";

    // A block whose called block has no drawings gets the default records.
    const int t = Named("", "T");
    ASSERT_EQ(SetScript(t, "Y"), 1);
    const uint8_t* d2 = Record(c(), kGeometryListBase, BlockAt(t).drawing2D);
    EXPECT_EQ((std::vector<int>{Get16(d2, 25), Get16(d2, 27), Get16(d2, 29)}),
              (std::vector<int>{1000, 1000, 0}));
    const uint8_t* d3 = Record(c(), 34, BlockAt(t).drawing3D);
    EXPECT_EQ((std::vector<int>{Get16(d3, 25), Get16(d3, 27), Get16(d3, 29), Get16(d3, 35),
                                Get16(d3, 42)}),
              (std::vector<int>{1000, 1000, 1000, 20, 60}));

    // Calling X next, T keeps its own drawings, emptied, with X's sizes.
    const int own2 = BlockAt(t).drawing2D, own3 = BlockAt(t).drawing3D;
    ASSERT_EQ(c()->Build2DPrimitive(0, own2, primkind::kPolygon, 0, 0, -1, nullptr, nullptr,
                                    nullptr, 0) >= 0,
              true);
    const int drawings = c()->UseList(kGeometryListBase)->count;
    ASSERT_EQ(SetScript(t, "X"), 1);
    EXPECT_EQ(int(BlockAt(t).drawing2D), own2);
    EXPECT_EQ(int(BlockAt(t).drawing3D), own3);
    EXPECT_EQ(c()->UseList(kGeometryListBase)->count, drawings);
    EXPECT_EQ(Get16(Record(c(), kGeometryListBase, own2), 25), 600);
    EXPECT_EQ(Get16(Record(c(), 34, own3), 29), 720);
    (void)y;
}

// "@2d" and "@3d" point the block at a named drawing; its old script drawing goes unless
// another block still uses it.
TEST_F(Expand, DrawingDirectivesRemoveUnusedScriptDrawings) {
    Named("Ex", "X");
    ASSERT_EQ(c()->Add2DDrawing("Named2"), 1);
    ASSERT_EQ(c()->Add3DDrawing("Named3"), 1);
    const int s = Named("", "S");
    const int u = Named("", "U");
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "own");
        ASSERT_EQ(SetScript(s, "X"), 1);
        const std::string old2 = Drawing2DName(s);
        const int old3 = BlockAt(s).drawing3D;
        const std::string old3Name(reinterpret_cast<const char*>(Record(c(), 34, old3)));
        BLOCK other = BlockAt(u);
        other.drawing2D = shared ? BlockAt(s).drawing2D : int16_t(-1);
        other.drawing3D = shared ? BlockAt(s).drawing3D : int16_t(-1);
        SetBlock(u, other);
        const int count2 = c()->UseList(kGeometryListBase)->count;
        const int count3 = c()->UseList(kCatListDrawings3D)->count;

        ASSERT_EQ(SetScript(s, "@2d(\"Named2\") @3d(\"Named3\") X"), 1);
        EXPECT_EQ(Drawing2DName(s), "Named2");
        EXPECT_STREQ(reinterpret_cast<const char*>(Record(c(), 34, BlockAt(s).drawing3D)),
                     "Named3");
        int16_t found = -1;
        EXPECT_EQ(c()->Find2DDrawingByName(old2.c_str(), 0, &found), shared ? 1 : 0);
        EXPECT_EQ(c()->Find3DDrawingByName(old3Name.c_str(), &found), shared ? 1 : 0);
        EXPECT_EQ(c()->UseList(kGeometryListBase)->count, count2 - (shared ? 0 : 1));
        EXPECT_EQ(c()->UseList(kCatListDrawings3D)->count, count3 - (shared ? 0 : 1));
        if (shared) {
            EXPECT_EQ(std::string(static_cast<const char*>(
                          c()->UseList(kGeometryListBase)->UseItem(BlockAt(u).drawing2D))),
                      old2);
        }
        // An unknown name changes nothing.
        const BLOCK before = BlockAt(s);
        ASSERT_EQ(SetScript(s, "@2d(\"Nowhere\") X"), 1);
        EXPECT_EQ(int(BlockAt(s).drawing2D), int(before.drawing2D));
        // Back to a fresh script drawing for the next round.
        BLOCK reset = BlockAt(s);
        reset.drawing2D = reset.drawing3D = -1;
        SetBlock(s, reset);
    }
}

namespace {

// Block-call primitives and anchors: small drawings built primitive by primitive.
class ExpandDrawings : public Expand {
  protected:
    int Plan(const char* name) {
        EXPECT_EQ(c()->Add2DDrawing(name), 1);
        return c()->UseList(kGeometryListBase)->count - 1;
    }
    int Shape(const char* name) {
        EXPECT_EQ(c()->Add3DDrawing(name), 1);
        return c()->UseList(kCatListDrawings3D)->count - 1;
    }
    // An anchor or receiver with a number (its texture field) at a plain point.
    void Anchor(int drawing, int kind, int number, int x, int y, int angle = 0, int ref = 0,
                uint8_t flagsA = 0) {
        PRIMITIVE p;
        p.Init(uint8_t(kind));
        p.texture = int16_t(number);
        p.flagsA = flagsA;
        LIST none, slots;
        none.Create(4, 16), slots.Create(4, 16);
        PRIM2DPARAMS params;
        params.Build(kind, &none);
        params.position.Set(0, 1, int16_t(x), 0, 1, int16_t(y));
        params.position.ref[0] = int8_t(ref);
        params.angle = int16_t(angle);
        ASSERT_EQ(params.ToList(kind, &slots), 1);
        ASSERT_EQ(
            D2160(c(), &p, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, 0, drawing),
            1);
        none.Destroy(), slots.Destroy();
    }
    void Draw(int block, int plan, int shape) {
        BLOCK b = BlockAt(block);
        b.drawing2D = int16_t(plan), b.drawing3D = int16_t(shape);
        SetBlock(block, b);
    }
    struct Prim2D {
        PRIMITIVE p;
        PRIM2DPARAMS q;
        std::vector<VPOINT2D> slots;
    };
    std::vector<Prim2D> Prims2D(int drawing) {
        std::vector<Prim2D> out;
        const int n = CATALOG_GetGroupPrimitiveNb(c(), CATALOG_2DGroup(0), drawing);
        for (int i = 0; i < n; ++i) {
            Prim2D r;
            LIST params;
            params.Create(8, 16);
            EXPECT_EQ(D2163(c(), &r.p, &params, 0, drawing, i), 1);
            const auto* first = static_cast<const VPOINT2D*>(params.UseItems());
            r.slots.assign(first, first + params.count);
            params.Destroy();
            out.push_back(r);
        }
        for (Prim2D& r : out) {
            LIST view;
            view.Create(8, 16);
            for (const VPOINT2D& v : r.slots)
                view.AddItem(&v);
            r.q.Build(r.p.kind, &view);
            r.q.points = nullptr, r.q.text = nullptr; // the view goes away
            view.Destroy();
        }
        return out;
    }
    struct Prim3D {
        PRIMITIVE p;
        PRIM3DPARAMS q;
        int pointCount;
    };
    std::vector<Prim3D> Prims3D(int drawing) {
        std::vector<Prim3D> out;
        const int n = CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), drawing);
        for (int i = 0; i < n; ++i) {
            Prim3D r;
            LIST params;
            params.Create(8, 32);
            EXPECT_EQ(D2313(c(), &r.p, &params, drawing, i), 1);
            r.q.Build(r.p.kind, &params);
            r.pointCount = r.q.pointCount;
            r.q.points = nullptr;
            params.Destroy();
            out.push_back(r);
        }
        return out;
    }
    void Constant(int number, int value) {
        std::vector<uint8_t> rec(size_t(c()->UseList(kCatListConstants)->itemSize), 0);
        Put16(rec.data(), 100, number);
        Put16(rec.data(), 104, value);
        ASSERT_EQ(c()->UseList(kCatListConstants)->AddItem(rec.data()), 1);
    }
};

} // namespace

TEST_F(ExpandDrawings, ConstantValuesOfACall) {
    Constant(5, 100);
    Constant(9, -40);
    const int16_t pairs[16][2] = {{5, 250}, {0, 7}, {9, 1}, {12, 3}};
    int32_t table[16];
    ASSERT_EQ(c()->FillConstVal(table, pairs), 1);
    EXPECT_EQ(table[0], 100);
    EXPECT_EQ(table[1], kConstUnset);
    EXPECT_EQ(table[2], -40);
    EXPECT_EQ(table[3], kConstUnset) << "no constant 12";
    EXPECT_EQ(table[15], kConstUnset);
    EXPECT_EQ(c()->FillConstVal(nullptr, pairs), 0);
}

// Anchors and receivers are collected by side and decor flag, their offsets tied to a
// constant the call overrides moved to the call's value.
TEST_F(ExpandDrawings, CollectsAnchorsAndReceivers) {
    Constant(5, 100);
    const int d = Plan("P");
    Anchor(d, primkind::kLeftAnchor, 1, 100, 10, 0, 5);
    Anchor(d, primkind::kLeftReceiver, 1, 20, 30, 90);
    Anchor(d, primkind::kRightAnchor, 2, 40, 50);
    Anchor(d, primkind::kRightReceiver, 1, 60, 70);
    Anchor(d, primkind::kLeftAnchor, 3, 80, 90, 0, 0, 0x40); // a decor anchor
    ASSERT_EQ(
        c()->Build2DPrimitive(0, d, primkind::kPolygon, 0, 0, -1, nullptr, nullptr, nullptr, 0), 1);
    const int16_t pairs[16][2] = {{5, 250}};
    struct Case {
        int side, decor;
        std::vector<int> kinds, numbers, xs;
    } cases[] = {{kAnchorSide, 0, {30, 10}, {1, 2}, {250, 40}},
                 {kReceiverSide, 0, {32, 31}, {1, 1}, {20, 60}},
                 {kAnchorSide, 1, {30}, {3}, {80}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.side * 2 + k.decor);
        LIST out;
        out.Create(4, int(sizeof(ANCHORITEM)));
        ASSERT_EQ(c()->CollectAnchorPrimitives(d, pairs, k.side, &out, k.decor), 1);
        std::vector<int> kinds, numbers, xs;
        for (int i = 0; i < out.count; ++i) {
            ANCHORITEM a;
            std::memcpy(&a, out.UseItem(i), sizeof a);
            kinds.push_back(a.kind), numbers.push_back(a.number);
            xs.push_back(a.point.GetOffset(0));
        }
        EXPECT_EQ(kinds, k.kinds);
        EXPECT_EQ(numbers, k.numbers);
        EXPECT_EQ(xs, k.xs);
        out.Destroy();
    }
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(c()->CollectAnchorPrimitives(d, pairs, kAnchorSide, &wrong, 0), 0);
    EXPECT_EQ(c()->CollectAnchorPrimitives(99, pairs, kAnchorSide, &wrong, 0), 0);
    wrong.Destroy();
    LIST none;
    none.Create(4, int(sizeof(ANCHORITEM)));
    EXPECT_EQ(c()->CollectAnchorPrimitives(99, nullptr, kAnchorSide, &none, 0), 1);
    EXPECT_EQ(none.count, 0);
    none.Destroy();
}

// Calls without X and Y are placed on the receivers of the first called block: a single slot,
// two calls of one number taking successive slots, a segment and a rectangle.
TEST_F(ExpandDrawings, AnchorPlacement) {
    const int f = Named("Frame", "F");
    const int frame = Plan("PF");
    Anchor(frame, primkind::kLeftReceiver, 1, 100, 0, 90);
    Anchor(frame, primkind::kLeftReceiver, 1, 300, 0, 180);
    Anchor(frame, primkind::kLeftReceiver, 2, 0, 50);
    Anchor(frame, primkind::kRightReceiver, 2, 0, 450);
    Anchor(frame, primkind::kLeftReceiver, 3, 10, 20);
    Anchor(frame, primkind::kRightReceiver, 3, 610, 20);
    Anchor(frame, primkind::kRightReceiver, 3, 10, 520);
    Draw(f, frame, -1);
    const int a = Named("Ay", "A");
    const int g = Named("Gee", "G");
    const int r = Named("Arr", "R");
    const int n = Named("En", "N");
    const int pa = Plan("PA"), pg = Plan("PG"), pr = Plan("PR"), pn = Plan("PN");
    Anchor(pa, primkind::kLeftAnchor, 1, 0, 0);
    Anchor(pg, primkind::kLeftAnchor, 2, 0, 0);
    Anchor(pr, primkind::kRightAnchor, 3, 0, 0); // a kind-10 anchor does not decide
    Anchor(pr, primkind::kLeftAnchor, 3, 0, 0);
    Anchor(pn, primkind::kLeftAnchor, 7, 0, 0); // no receiver of that number
    Draw(a, pa, -1), Draw(g, pg, -1), Draw(r, pr, -1), Draw(n, pn, -1);

    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "F A A(Y=5) G R N(X=33) A(X=1, Y=2)"), 1);
    const std::vector<Prim2D> got = Prims2D(BlockAt(s).drawing2D);
    ASSERT_EQ(got.size(), 7u);
    struct Want {
        int kind, drawing, x, y, angle;
    } want[] = {{primkind::kCall2D, frame, 0, 0, 0},  {primkind::kCall2D, pa, 100, 0, 90},
                {primkind::kCall2D, pa, 300, 5, 180}, {primkind::kCall2DBetween, pg, 0, 50, 0},
                {primkind::kCall2D, pr, 10, 20, 0},   {primkind::kCall2D, pn, 33, 0, 0},
                {primkind::kCall2D, pa, 1, 2, 0}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int(got[i].p.kind), want[i].kind);
        EXPECT_EQ(int(got[i].q.pair[1]), want[i].drawing);
        EXPECT_EQ(got[i].q.position.GetOffset(0), want[i].x);
        EXPECT_EQ(got[i].q.position.GetOffset(1), want[i].y);
        EXPECT_EQ(int(got[i].q.angle), want[i].angle);
    }
    EXPECT_EQ(got[3].q.second.GetOffset(1), 450) << "the segment's second point";
    EXPECT_EQ(got[4].q.dimension.GetOffset(0), 600) << "the rectangle's width";
    EXPECT_EQ(got[4].q.dimension.GetOffset(1), 500) << "the rectangle's depth";
    EXPECT_EQ(got[4].q.dimension.axis[0].num, 0);

    // A '!' call placed on a segment makes an anchored component between the two points.
    ASSERT_EQ(SetScript(s, "F !G !A"), 1);
    ASSERT_EQ(Components(s), 2);
    COMPONENT seg, one;
    std::memcpy(&seg, c()->UseVList(kCatListComponents)->UseItemInCluster(s, 0), sizeof seg);
    std::memcpy(&one, c()->UseVList(kCatListComponents)->UseItemInCluster(s, 1), sizeof one);
    EXPECT_EQ(seg.flags2 & COMPF2_ANCHORED, COMPF2_ANCHORED);
    EXPECT_EQ(seg.point1.GetOffset(1), 50);
    EXPECT_EQ(seg.point2.GetOffset(1), 450);
    EXPECT_EQ(one.flags2 & COMPF2_ANCHORED, 0);
    EXPECT_EQ(one.position.GetOffset(0), 100);
    EXPECT_EQ(int(one.angles[0]), 9000) << "the slot's angle in hundredths";

    // A third call of number 1 finds the first slot again, moved to the end before it.
    ASSERT_EQ(SetScript(s, "F A A A"), 1);
    const std::vector<Prim2D> again = Prims2D(BlockAt(s).drawing2D);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].q.position.GetOffset(0), 100);
    EXPECT_EQ(again[2].q.position.GetOffset(0), 300);
    EXPECT_EQ(again[3].q.position.GetOffset(0), 100);
}

// The parameters and types of the 2D and 3D block-call primitives, the N2D and N3D switches,
// and the decors a DEC attribute lays on the decor positions each 3D call brings.
TEST_F(ExpandDrawings, BlockCallPrimitives) {
    const int x = Named("Ex", "X");
    const int plan = Plan("PX");
    const int shape = Shape("SX");
    VPOINT3D tri[3];
    for (VPOINT3D& t : tri)
        t.Init();
    tri[1].SetOffset(0, 100), tri[2].SetOffset(1, 100);
    ASSERT_EQ(c()->Build3DPrimitive(shape, primkind::kDecor, -1, 0, -1, nullptr, nullptr, tri, 3),
              1);
    Draw(x, plan, shape);
    BLOCK bx = BlockAt(x);
    bx.texture1 = 3;
    SetBlock(x, bx);
    uint8_t oak[32] = "Oak";
    Put16(oak, 25, 1000), Put16(oak, 27, 1000);
    ASSERT_EQ(D2150(c(), oak, 2), 1);
    const int oakRank = c()->UseList(kGeometryListBase + 10)->count - 1;

    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "X(OZ=90, OX=5, L=1/2L, Cc5=250, GD, DEC=\"Oak\") X(N2D, DEC=\"Oak\") "
                           "X(N3D, GAB=\"0,0,0;100,0,0;100,50,0\")"),
              1);
    const BLOCK got = BlockAt(s);
    const std::vector<Prim2D> p2 = Prims2D(got.drawing2D);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(int(p2[0].p.kind), primkind::kCall2D);
    EXPECT_EQ(int(p2[0].p.texture), 3) << "the called block's texture";
    EXPECT_EQ(int(p2[0].q.angle), 90);
    EXPECT_EQ((std::vector<int>{p2[0].q.pair[0], p2[0].q.pair[1]}), (std::vector<int>{0, plan}));
    EXPECT_EQ(p2[0].q.dimension.axis[0].num, 1);
    EXPECT_EQ(p2[0].q.dimension.axis[0].den, 2);
    EXPECT_EQ(p2[0].q.hasPairs, 1);
    EXPECT_EQ(int(p2[0].q.pairs[0].ref), 5);
    EXPECT_EQ(int(p2[0].q.pairs[0].value), 250);
    EXPECT_EQ(uint16_t(p2[0].slots[2].axis[1].num), 0x5002) << "the handing word is kept";
    EXPECT_EQ(int(p2[1].p.kind), primkind::kMouldingAlongPath);
    EXPECT_EQ(p2[1].slots.size(), 1u + 1u + 3u) << "dimension, value, three outline points";

    const std::vector<Prim3D> p3 = Prims3D(got.drawing3D);
    ASSERT_EQ(p3.size(), 2u);
    for (const Prim3D& k : p3) {
        EXPECT_EQ(int(k.p.kind), primkind::kCall3D);
        EXPECT_EQ(int(k.q.value), shape);
    }
    EXPECT_EQ((std::vector<int>{p3[0].q.angles[0], p3[0].q.angles[1]}), (std::vector<int>{90, 5}));
    // One decor position per call, each given the decor that DEC names.
    const VLIST* decors = c()->UseVList(kCatListBlockDecors);
    ASSERT_EQ(decors->GetClusterNb(s, 0), 2);
    for (int i = 0; i < 2; ++i) {
        const auto* item = static_cast<const uint8_t*>(decors->UseItemInCluster(s, i));
        EXPECT_EQ(
            (std::vector<int>{Get16(item, 0), Get16(item, 2), Get16(item, 4), Get16(item, 6)}),
            (std::vector<int>{i, 2, oakRank, 0}));
    }

    // A called block of kind 4 gives the closed-outline kinds; a second anchor point, kind 50.
    bx = BlockAt(x);
    bx.kind = 4;
    SetBlock(x, bx);
    ASSERT_EQ(SetScript(s, "X(GAB=\"0,0,0;100,0,0;100,50,0\")"), 1);
    EXPECT_EQ(int(Prims2D(BlockAt(s).drawing2D)[0].p.kind), primkind::kMouldingAroundOutline);
    EXPECT_EQ(int(Prims3D(BlockAt(s).drawing3D)[0].p.kind), primkind::kProfileAroundOutline);
    EXPECT_EQ(Prims3D(BlockAt(s).drawing3D)[0].pointCount, 3);
    // Naming the script drawings themselves draws nothing into them.
    const std::string own2 = Drawing2DName(s);
    const std::string own3(reinterpret_cast<const char*>(Record(c(), 34, BlockAt(s).drawing3D)));
    ASSERT_EQ(SetScript(s, ("X(2D=\"" + own2 + "\", 3D=\"" + own3 + "\")").c_str()), 1);
    EXPECT_TRUE(Prims2D(BlockAt(s).drawing2D).empty());
    EXPECT_TRUE(Prims3D(BlockAt(s).drawing3D).empty());
    ASSERT_EQ(SetScript(s, "X(N3D, N2D)"), 1);
    EXPECT_TRUE(Prims2D(BlockAt(s).drawing2D).empty());
    EXPECT_TRUE(Prims3D(BlockAt(s).drawing3D).empty());
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->GetClusterNb(s, 0), 0);
}

// The family is applied to the expanded block unless the catalogue keeps block settings; a
// block without family keeps the called block's finish types; the per-line form keeps the
// stored texture, pricing, trade and layer; the decor-primitive flag follows the calls.
TEST_F(ExpandDrawings, FamilyPerLineFormAndDecorFlag) {
    const int type = FinishType({});
    std::vector<uint8_t> family(size_t(c()->UseList(kCatListFamilies)->itemSize), 0);
    family[40] = 0x02;
    LIST types;
    types.Create(8, 2);
    const int16_t t = int16_t(type);
    types.AddItem(&t);
    ASSERT_EQ(c()->InsertItemInCluster(44, family.data(), nullptr, nullptr, &types, 0, -1), 1);
    types.Destroy();
    const int x = Named("Ex", "X");
    const int s = Named("", "S");
    BLOCK bx = BlockAt(x);
    bx.family = 0;
    SetBlock(x, bx);
    ASSERT_EQ(SetScript(s, "X"), 1);
    EXPECT_EQ(int(BlockAt(s).finishTypes[0]), type);
    EXPECT_EQ(BlockAt(s).flags & 0x0002, 0x0002);

    // Without family: the called block's finish types.
    const int y = Named("Why", "Y");
    BLOCK by = BlockAt(y);
    by.family = -1, by.finishTypes[0] = 5, by.finishTypes[1] = 6, by.fixedChoices[1] = 2;
    SetBlock(y, by);
    const int u = Named("", "U");
    ASSERT_EQ(SetScript(u, "Y"), 1);
    EXPECT_EQ((std::vector<int>{BlockAt(u).finishTypes[0], BlockAt(u).finishTypes[1],
                                BlockAt(u).finishTypes[2], BlockAt(u).fixedChoices[1]}),
              (std::vector<int>{5, 6, -1, 2}));

    // Keeping block settings: the family is not applied.
    BLOCK bs = BlockAt(s);
    bs.finishTypes[0] = 9;
    SetBlock(s, bs);
    c()->catalogFlags |= 0x40;
    ASSERT_EQ(SetScript(s, "X"), 1);
    EXPECT_EQ(int(BlockAt(s).finishTypes[0]), 9);
    c()->catalogFlags &= ~0x40u;

    // The per-line form keeps four fields of the stored block.
    bx = BlockAt(x);
    bx.texture1 = 1, bx.pricing = 1, bx.trade = 1, bx.layer = 1;
    SetBlock(x, bx);
    bs = BlockAt(s);
    bs.texture1 = 7, bs.pricing = 2, bs.trade = 3, bs.layer = 4;
    SetBlock(s, bs);
    c()->extendedFlags |= CATEXT_PER_LINE;
    ASSERT_EQ(SetScript(s, "X"), 1);
    c()->extendedFlags &= ~CATEXT_PER_LINE;
    const BLOCK kept = BlockAt(s);
    EXPECT_EQ((std::vector<int>{kept.texture1, kept.pricing, kept.trade, kept.layer}),
              (std::vector<int>{7, 2, 3, 4}));
    ASSERT_EQ(SetScript(s, "X"), 1);
    EXPECT_EQ(int(BlockAt(s).trade), 1) << "otherwise taken from the called block";

    // A call of a block whose 3D drawing holds a decor primitive marks the block.
    const int shape = Shape("Doors");
    VPOINT3D tri[3];
    for (VPOINT3D& p : tri)
        p.Init();
    ASSERT_EQ(c()->Build3DPrimitive(shape, primkind::kPolygon, -1, 0, -1, nullptr, nullptr, tri, 3),
              1);
    ASSERT_GT(c()->UseList(kCatListPrimitives3D)->count, 0);
    auto* prim = static_cast<PRIMITIVE*>(
        c()->UseList(kCatListPrimitives3D)
            ->UseItem(CATALOG_GetGroupPrimitiveRank(c(), CATALOG_3DGroup(), shape, 0)));
    prim->flagsB |= 0x04;
    Draw(x, -1, shape);
    ASSERT_EQ(SetScript(s, "X"), 1);
    EXPECT_EQ(BlockAt(s).flags2 & BLOCKF2_DECOR_PRIMITIVES, BLOCKF2_DECOR_PRIMITIVES);
    ASSERT_EQ(SetScript(s, "X(N3D)"), 1);
    EXPECT_EQ(BlockAt(s).flags2 & BLOCKF2_DECOR_PRIMITIVES, 0);
}

// Every non-standard block's 3D drawing takes the view angles of its script's first call,
// or the catalogue's default angles without one.
TEST_F(ExpandDrawings, RefreshScriptAngles) {
    c()->viewH = 11, c()->viewV = 12, c()->aperture = 13;
    Named("Ex", "X");
    const int s = Named("", "S");
    const int plain = Named("Plain", "PL");
    const int std = Category("Std", "@STD");
    const int standard = Block(std, "Standard", 0x001C, -1, "ST");
    const int a = Shape("A"), b = Shape("B"), d = Shape("D");
    Draw(plain, -1, a);
    Draw(standard, -1, d);
    ASSERT_EQ(SetScript(s, "&X X(AH=10, AV=20, OA=30)"), 1);
    const int own = BlockAt(s).drawing3D;
    for (int drawing : {own, a, b, d}) {
        uint8_t* r = Record(c(), 34, drawing);
        Put16(r, 33, 0), Put16(r, 35, 0), Put16(r, 42, 0);
    }
    ASSERT_EQ(c()->RefreshScriptAngles(), 1);
    auto angles = [&](int drawing) {
        const uint8_t* r = Record(c(), 34, drawing);
        return std::vector<int>{Get16(r, 33), Get16(r, 35), Get16(r, 42)};
    };
    EXPECT_EQ(angles(own), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(angles(a), (std::vector<int>{11, 12, 13})) << "no script: the defaults";
    EXPECT_EQ(angles(b), (std::vector<int>{0, 0, 0})) << "no block";
    EXPECT_EQ(angles(d), (std::vector<int>{0, 0, 0})) << "a standard block";
}

// The cursor of '+' and '/' and the attributes of groups reach the components an expansion
// makes: A B at the origin, A + B on top, A / B to the right, a group at Z=720 with a call on
// top of the group's size.
TEST_F(Expand, ComponentsFollowTheScriptCursor) {
    Named("Ay", "A");
    Named("Bee", "B");
    Named("Cee", "C");
    const int s = Named("", "S");
    struct Case {
        const char* script;
        std::vector<std::vector<int>> positions; // x, y, z for a block of 1000 x 600 x 720
    } cases[] = {
        {"!A !B", {{0, 0, 0}, {0, 0, 0}}},
        {"!A + !B", {{0, 0, 0}, {0, 0, 720}}},
        {"!A / !B", {{0, 0, 0}, {1000, 0, 0}}},
        {"[!A / !B](Z=720) + !C", {{0, 0, 720}, {1000, 0, 720}, {0, 0, 1440}}},
        {"A !B / !C", {{0, 0, 0}, {1000, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(SetScript(s, k.script), 1);
        ASSERT_EQ(size_t(Components(s)), k.positions.size());
        for (int i = 0; i < Components(s); ++i) {
            COMPONENT part;
            std::memcpy(&part, c()->UseVList(kCatListComponents)->UseItemInCluster(s, i),
                        sizeof part);
            POINT3D p{};
            VPT32(&part.position, 1, &p, 1000, 600, 720, nullptr);
            EXPECT_EQ((std::vector<int>{int(p.x), int(p.y), int(p.z)}), k.positions[size_t(i)])
                << "component " << i;
        }
    }
}

// A first call without X and Y whose called block's first anchor is of kind 10 gives the
// block that anchor too, turned by the call's OZ.
TEST_F(ExpandDrawings, FirstCallLeadingAnchorIsCopied) {
    const int f = Named("Frame", "F");
    const int frame = Plan("PF");
    Anchor(frame, primkind::kRightAnchor, 4, 50, 60, 30);
    Anchor(frame, primkind::kLeftAnchor, 5, 0, 0);
    Draw(f, frame, -1);
    const int g = Named("Gee", "G");
    const int other = Plan("PG");
    Anchor(other, primkind::kLeftAnchor, 5, 0, 0);
    Anchor(other, primkind::kRightAnchor, 4, 50, 60, 30);
    Draw(g, other, -1);
    const int s = Named("", "S");
    struct Case {
        const char* script;
        std::vector<int> kinds;
    } cases[] = {
        {"F(OZ=15)", {6, 10}}, {"F(X=5)", {6}}, {"F(Y=5, N2D)", {}}, {"G", {6}}, {"F(N2D)", {10}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(SetScript(s, k.script), 1);
        const std::vector<Prim2D> got = Prims2D(BlockAt(s).drawing2D);
        std::vector<int> kinds;
        for (const Prim2D& p : got)
            kinds.push_back(p.p.kind);
        EXPECT_EQ(kinds, k.kinds);
        if (kinds.size() == 2) {
            EXPECT_EQ(int(got[1].p.texture), 4) << "the anchor keeps its number";
            EXPECT_EQ(got[1].q.position.GetOffset(0), 50);
            EXPECT_EQ(got[1].q.position.GetOffset(1), 60);
            EXPECT_EQ(int(got[1].q.angle), 45);
        }
    }
}

// Damaged outlines, anchors without parameters and seeded byte flips in scripts with anchors
// and outlines expand or are refused without reading outside their data.
TEST_F(ExpandDrawings, DamagedOutlinesAndAnchors) {
    const int f = Named("Frame", "F");
    const int frame = Plan("PF");
    Anchor(frame, primkind::kLeftReceiver, 1, 100, 0, 90);
    Anchor(frame, primkind::kRightReceiver, 1, 300, 0);
    PRIMITIVE bare;
    bare.Init(primkind::kLeftReceiver); // a receiver without any parameter slot
    bare.texture = 1;
    ASSERT_EQ(D2160(c(), &bare, nullptr, 0, 0, frame), 1);
    Draw(f, frame, Shape("SF"));
    const int a = Named("Ay", "A");
    const int pa = Plan("PA");
    bare.kind = primkind::kLeftAnchor;
    ASSERT_EQ(D2160(c(), &bare, nullptr, 0, 0, pa), 1);
    Anchor(pa, primkind::kLeftAnchor, 1, 0, 0);
    Draw(a, pa, Shape("SA"));
    const int s = Named("", "S");
    const std::string good = "F(Cc3=5) A(GAB=\"0,0,0;1/2L,P,0;L,0\", DEC=\"x\") !A(Cc3=9) "
                             "A(GAB=\";;,,;\") [A / A](Z=720)";
    std::mt19937 rng(143);
    std::vector<std::string> scripts = {
        good,
        "F A(GAB=\"" + std::string(5000, ';') + "\")",
        "F A(GAB=\"" + std::string(3000, ',') + "\")",
        "F A(GAB=\"1/0L,1/0P,1/0H\")",
        "F A(GAB=\"99999999,-99999999,1e9\")",
    };
    AddFlipped(&scripts, good, 150, &rng);
    for (const std::string& t : scripts) {
        SCOPED_TRACE(t.substr(0, 60));
        EXPECT_TRUE(SetScriptAndExpand(s, t));
    }
    EXPECT_EQ(c()->IsCoherent(), 1);
}

// A plain call copies the called block's components placed in its box: their fractions of the
// called block's sizes become fractions of the call's size, turned by OZ, moved by the call's
// position. Evaluated for a calling block of 1000 x 600 x 720.
TEST_F(Expand, CopiedComponentsArePlacedByTheCall) {
    Named("Ex", "X");
    const int inner = Named("Inner", "B");
    ASSERT_EQ(SetScript(inner, "!X(X=1/2L, Y=100, L=1/4L, XD=100, XF=1/1L)"), 1);
    ASSERT_EQ(Components(inner), 1);
    const int s = Named("", "S");
    struct Case {
        const char* script;
        std::vector<int> position, size, start, end;
        int angle; // hundredths
    } cases[] = {
        {"B", {500, 100, 0}, {250, 600, 720}, {100, 0, 0}, {1000, 0, 0}, 0},
        {"B(X=100, L=1/2L)", {350, 100, 0}, {125, 600, 720}, {200, 0, 0}, {600, 0, 0}, 0},
        {"B(X=1/2L, L=1/2L, Z=720, H=1/2H)",
         {750, 100, 720},
         {125, 600, 360},
         {600, 0, 720},
         {1000, 0, 720},
         0},
        // A quarter turn: the called block's width runs along y.
        {"B(X=1000, OZ=90)", {900, 500, 0}, {250, 600, 720}, {1000, 100, 0}, {1000, 1000, 0}, 9000},
        {"B(OZ=180)", {-500, -100, 0}, {250, 600, 720}, {-100, 0, 0}, {-1000, 0, 0}, 18000},
        {"B(OZ=-90, L=1/2L)", {100, -250, 0}, {125, 600, 720}, {0, -100, 0}, {0, -500, 0}, -9000},
        {"B(OZ=30)", {383, 337, 0}, {250, 600, 720}, {87, 50, 0}, {866, 500, 0}, 3000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(SetScript(s, k.script), 1);
        ASSERT_EQ(Components(s), 1);
        COMPONENT part;
        std::memcpy(&part, c()->UseVList(kCatListComponents)->UseItemInCluster(s, 0), sizeof part);
        auto at = [](const VPOINT3D& v) {
            POINT3D p{};
            VPT32(&v, 1, &p, 1000, 600, 720, nullptr);
            return std::vector<int>{int(p.x), int(p.y), int(p.z)};
        };
        auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
            for (size_t a = 0; a < 3; ++a)
                if (std::abs(got[a] - want[a]) > 1) return false;
            return true;
        };
        EXPECT_PRED2(near, at(part.position), k.position);
        EXPECT_PRED2(near, at(part.size), k.size);
        EXPECT_PRED2(near, at(part.point1), k.start);
        EXPECT_PRED2(near, at(part.point2), k.end);
        EXPECT_EQ(int(part.angles[0]), k.angle);
        EXPECT_EQ(int(part.callIndex), 0);
    }
    // Fractions stay exact: 1/2 of a box at 1/2 L and 1/2 L wide is 3/4 L.
    ASSERT_EQ(SetScript(s, "B(X=1/2L, L=1/2L)"), 1);
    COMPONENT part;
    std::memcpy(&part, c()->UseVList(kCatListComponents)->UseItemInCluster(s, 0), sizeof part);
    EXPECT_EQ(int(part.position.axis[0].num), 3);
    EXPECT_EQ(int(part.position.axis[0].den), 4);
    EXPECT_EQ(part.position.GetAxisDim(0), 0);
    EXPECT_EQ(part.position.GetOffset(0), 0);
    // After a quarter turn y holds the fraction of the width.
    ASSERT_EQ(SetScript(s, "B(OZ=90)"), 1);
    std::memcpy(&part, c()->UseVList(kCatListComponents)->UseItemInCluster(s, 0), sizeof part);
    EXPECT_EQ(part.position.GetAxisDim(1), 0);
    EXPECT_EQ(int(part.position.axis[1].num), 1);
    EXPECT_EQ(int(part.position.axis[1].den), 2);
    EXPECT_EQ(part.position.GetOffset(0), -100);
}

// A copied component's handing was written for the called block's hand; the call's handing
// code says how that hand follows the calling block's, and the call's own condition applies
// to every copied component.
TEST_F(Expand, CopiedComponentsFollowTheCallsHanding) {
    Named("Ex", "X");
    Named("Why", "Y");
    Named("Zed", "Z");
    const int inner = Named("Inner", "B");
    ASSERT_EQ(SetScript(inner, "!X(GT, TC=\"x\") !Y(DT, TC=\"y\") !Z(IG, TC=\"z\")"), 1);
    ASSERT_EQ(Components(inner), 3);
    const int s = Named("", "S");
    struct Part {
        std::string name;
        uint16_t only; // COMPF_ONLY_G / COMPF_ONLY_D
        uint16_t word; // handing word
    };
    const uint16_t G = COMPF_ONLY_G, D = COMPF_ONLY_D;
    struct Case {
        const char* script;
        std::vector<Part> parts;
    } cases[] = {
        {"B", {{"x", G, 0x0002}, {"y", D, 0x0004}, {"z", 0, 0x3000}}},
        {"B(GT)", {{"x", G, 0x0002}, {"z", G, 0x3002}}},
        {"B(DT)", {{"y", D, 0x0004}, {"z", D, 0x3004}}},
        // The called block takes the other hand: conditions and element codes swap.
        {"B(II)", {{"x", D, 0x7004}, {"y", G, 0x7002}, {"z", 0, 0x5000}}},
        // The called block is always G: G-only parts stay, D-only parts go.
        {"B(IG)", {{"x", 0, 0x3000}, {"z", 0, 0x3000}}},
        {"B(ID)", {{"y", 0, 0x5000}, {"z", 0, 0x3000}}},
        {"B(GI)", {{"y", G, 0x7002}, {"z", G, 0x5002}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(SetScript(s, k.script), 1);
        ASSERT_EQ(size_t(Components(s)), k.parts.size());
        for (int i = 0; i < Components(s); ++i) {
            COMPONENT part;
            std::memcpy(&part, c()->UseVList(kCatListComponents)->UseItemInCluster(s, i),
                        sizeof part);
            const Part& want = k.parts[size_t(i)];
            EXPECT_EQ(std::string(part.name), want.name);
            EXPECT_EQ(int(part.flags & (COMPF_ONLY_G | COMPF_ONLY_D)), int(want.only)) << want.name;
            EXPECT_EQ(int(part.handingWord), int(want.word)) << want.name;
            EXPECT_EQ(int(part.flags & COMPF_HANDING), int(COMPF_HANDING)) << want.name;
        }
    }
}

namespace {

std::string& DecorCataloguesFolder() {
    static std::string folder;
    return folder;
}

const char* kDecorPanel = "ALK 1\n"
                          "NAME Panel\n"
                          "SIZE 600 320 18\n"
                          "PANEL\n"
                          "MATERIAL 255 0 0 1\n"
                          "KIND 35 35\n"
                          "POINT 0 0 0\nPOINT 600 0 0\nPOINT 600 320 0\nPOINT 0 320 0\n"
                          "POINT 0 0 0\n"
                          "EDGE 0\nEDGE 0\nEDGE 0\nEDGE 0\n"
                          "END\n";

} // namespace

// "@dec" and DEC make sure the decor drawing they name is in the decor set: one missing there
// is imported, once, from the drawing file of that name in the catalogues folder. A name with
// a folder or ".." is never looked for as a file.
TEST_F(ExpandDrawings, DecorDrawingsComeFromDrawingFiles) {
    while (c()->UseList(kCatListGeometrySets)->count < 3)
        ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    const std::string dir = testsupport::MakeTestFolder("decor");
    DecorCataloguesFolder() = platform::EnginePath(dir + "/cat");
    orvex::SetCatalogFolderProvider([] { return DecorCataloguesFolder().c_str(); });
    struct Restore {
        ~Restore() {
            orvex::SetCatalogFolderProvider(nullptr);
            CATALOG_SetAlkLibraryFolder(nullptr);
        }
    } restore;
    CATALOG_SetAlkLibraryFolder(
        platform::EnginePath(std::filesystem::path(ORVEX_ALK_STANDIN).parent_path().string())
            .c_str());
    testsupport::WriteHostFile(dir + "/cat/front.alk", kDecorPanel);
    testsupport::WriteHostFile(dir + "/cat/sub/inner.alk", kDecorPanel);
    testsupport::WriteHostFile(dir + "/outside.alk", kDecorPanel);
    const int x = Named("Ex", "X");
    Draw(x, Plan("PX"), Shape("SX"));
    const int decorList = kGeometryListBase + 10;
    auto decorNames = [&] {
        std::vector<std::string> out;
        const LIST* l = c()->UseList(decorList);
        for (int i = 0; i < l->count; ++i)
            out.emplace_back(static_cast<const char*>(l->UseItem(i)), 0, 24);
        for (std::string& n : out)
            n.resize(std::strlen(n.c_str()));
        return out;
    };
    const int s = Named("", "S");
    ASSERT_EQ(SetScript(s, "X"), 1); // its script drawings made

    // Refused names: nothing is imported, the expansion goes on.
    for (const char* name : {"..\\outside.alk", "sub\\inner.alk", "sub/inner.alk",
                             "..\\cat\\front.alk", "C:front.alk", "missing.alk", "front.txt"}) {
        SCOPED_TRACE(name);
        const std::string script = std::string("X @dec(\"") + name + "\")";
        const int plans = c()->UseList(kGeometryListBase)->count;
        ASSERT_EQ(SetScript(s, script.c_str()), 1);
        EXPECT_TRUE(decorNames().empty());
        EXPECT_EQ(c()->UseList(kGeometryListBase)->count, plans);
    }

    ASSERT_EQ(SetScript(s, "X @dec(\"front.alk\")"), 1);
    ASSERT_EQ(decorNames(), std::vector<std::string>{"front"});
    // Found again by its title: no second import, neither by "@dec" nor by DEC.
    ASSERT_EQ(SetScript(s, "X(DEC=\"front.alk\") @dec(\"front.alk\") @dec(\"front\")"), 1);
    EXPECT_EQ(decorNames(), std::vector<std::string>{"front"});
    // A DEC naming a file imports it too.
    testsupport::WriteHostFile(dir + "/cat/back.ealk", kDecorPanel);
    ASSERT_EQ(SetScript(s, "X(DEC=\"back.ealk\")"), 1);
    EXPECT_EQ(decorNames(), (std::vector<std::string>{"front", "back"}));
}
