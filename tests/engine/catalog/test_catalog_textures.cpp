// The textures table: look-ups by image code, number, colours and equality; moves, removals
// and copies with the texture slots that follow them; colour textures; pens and brushes of
// slots; the image file kept in the catalogue; the brush and file look-ups through the spool.
#include "catalog_blocks_build.h"
#include "test_catalog_finish_builder.h"

#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Builds a texture record for the tests: Init first, then the given fields over it. The copies
// stop one byte short of each field, so the last byte keeps what Init left there. The number goes
// into a 16-bit field, so it has to fit; 9999 is the largest these tests use. CLR0 takes style,
// width and colour for the pen, then style, colour and hatch for the brush.
MATERIAL Material(const char* name, const char* code = "", int number = 0, uint32_t pen = 0,
                  uint32_t brush = 0) {
    MATERIAL m;
    m.Init();
    std::strncpy(m.name, name, sizeof m.name - 1);
    std::strncpy(m.code, code, sizeof m.code - 1);
    m.entity = int16_t(number);
    CLR0(&m.pen, 0, 1, pen, &m.brush, 0, brush, 0);
    return m;
}

// Builds a rendering material that names up to two other textures by rank, in index[2] and
// index[3]. With the default -1 a reference stays unset. A rank here means a place in the list of
// the catalogue holding the record, so it has to follow when textures move.
MATERIALEX Render(int first = -1, int second = -1, const char* picture = "") {
    MATERIALEX x;
    x.Init();
    // index[0] changes only when at least one texture is named. Render() with no arguments leaves
    // it as Init set it, so that record stands for a texture without references.
    if (first >= 0 || second >= 0) x.index[0] = 0;
    x.index[2] = int16_t(first);
    x.index[3] = int16_t(second);
    std::strncpy(x.picture, picture, sizeof x.picture - 1);
    return x;
}

// Fixture for the textures table. Its helpers append textures, read them back and take byte images
// of the table. Ranks are positions in the list, so a rank kept in a test goes stale once a
// texture is inserted, moved or removed before it.
class Textures : public BlockCatalogue {
  protected:
    void TearDown() override {
        // The failure hook is global and outlives the fixture, so it is cleared here. Otherwise a
        // test that stopped early would make a move in a later test fail.
        orvex::SetTextureMoveFailureForTests(0);
        BlockCatalogue::TearDown();
    }
    // Appends one texture and returns its rank, which is the new count minus one. A null x leaves
    // the rendering material to D2030. The check is an EXPECT because ASSERT macros need a
    // function returning void.
    int Add(const char* name, const char* code = "", int number = 0, const MATERIALEX* x = nullptr,
            uint32_t pen = 0, uint32_t brush = 0) {
        const MATERIAL m = Material(name, code, number, pen, brush);
        EXPECT_EQ(D2030(c(), &m, x, nullptr, nullptr), 1);
        return c()->UseList(kCatListTextures)->count - 1;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < c()->UseList(kCatListTextures)->count; ++i) {
            const auto* m = static_cast<const MATERIAL*>(c()->UseItem(kCatListTextures, i));
            // The length is bounded by the field, so a name that fills it without a terminator is
            // still read correctly.
            out.emplace_back(m->name, strnlen(m->name, sizeof m->name));
        }
        return out;
    }
    // Returns a copy of the rendering material, so changing the result does not touch the
    // catalogue. To write one, the tests copy bytes back into the list item.
    MATERIALEX RenderAt(int rank) {
        MATERIALEX x;
        x.Init();
        // -2 marks a record that was not there. A missing item then reads as -2 and cannot pass
        // for a real reference that is unset, which is -1.
        x.index[2] = x.index[3] = -2;
        if (const void* p = c()->UseItem(kCatListRenderMaterials, rank))
            std::memcpy(&x, p, sizeof x);
        return x;
    }
    // Every list of the table and every texture slot, as bytes, to compare before and after.
    std::string Snapshot() {
        // The separators keep the borders of lists and clusters in the string. Without them, bytes
        // that slipped from one list to the next could give an equal snapshot.
        std::string s;
        for (int list : {4, 39, 9, 21, 24, 32, 36, 2002}) {
            const LIST* l = c()->UseList(list);
            // A list that is absent or empty adds only its separator, so a list that becomes empty
            // still differs from one with items.
            if (l && l->count)
                s.append(static_cast<const char*>(l->UseItems()), size_t(l->count * l->itemSize));
            s += '|';
        }
        // These two hold items of varying size, so they are read cluster by cluster, each with its
        // own length. An empty cluster still leaves a slash, which makes a texture's lost or
        // misplaced text visible.
        for (int list : {41, 43}) {
            const VLIST* v = c()->UseVList(list);
            for (int k = 0; k < v->clusters.count; ++k) {
                int32_t n = 0;
                const char* p = static_cast<const char*>(v->UseCluster(k, &n));
                s.append(p ? p : "", size_t(p ? n : 0));
                s += '/';
            }
        }
        return s;
    }
    // Gives a texture one text by updating it with its own record and rendering material. Both are
    // read back first, so the update changes the texts and leaves the rest as it was.
    int Texts(int rank, const char* text) {
        LSCHAR t;
        t.Create(16, 1);
        t.AddString(text);
        // The update gets local copies and not pointers into the lists that it is about to write.
        MATERIAL m;
        std::memcpy(&m, c()->UseItem(kCatListTextures, rank), sizeof m);
        MATERIALEX x = RenderAt(rank);
        const int ok = D2032(c(), &m, &x, &t, nullptr, rank);
        t.Destroy();
        return ok;
    }
    // Reads the text cluster at the texture's rank, up to the first zero byte, so only the first
    // string comes back. No cluster and an empty one both give an empty string.
    std::string TextOf(int rank) {
        const VLIST* v = c()->UseVList(kCatListTextureTexts);
        int32_t n = 0;
        const char* p = static_cast<const char*>(v->UseCluster(rank, &n));
        return p && n ? std::string(p, strnlen(p, size_t(n))) : std::string();
    }
};

// ---------------------------------------------------------------------------------------
// Look-ups

TEST_F(Textures, FindTextureCountsTheRunOfOneImageCode) {
    // The codes take ranks 0 to 5 in this order. BOIS_1 and BOIS CLA continue the run that starts
    // at rank 0, while BOISE at rank 3 ends it, so the BOIS at rank 5 is not counted.
    for (const char* code : {"BOIS", "BOIS_1", "BOIS CLA", "BOISE", "1BOIS", "BOIS"})
        Add(code, code);
    struct Case {
        const char* code;
        int kind;
        int found, first, count;
    };
    const Case cases[] = {
        {"BOIS", 0, 1, 0, 3},  // the run stops at BOISE; the later BOIS is another run
        {"BOIS", 5, 1, 4, 1},  // kind 5 looks for 1BOIS
        {"BOISE", 0, 1, 3, 1}, //
        {"bois", 0, 0, -1, 0}, // exact, case included
        {"", 0, 0, -1, 0},     //
        {"CLA", 0, 0, -1, 0},
    };
    for (const Case& k : cases) {
        // Both outputs start at 7, a value no case expects. This shows that a failed search writes
        // them too, as -1 and 0.
        int32_t first = 7, count = 7;
        EXPECT_EQ(c()->FindTexture(k.code, k.kind, &first, &count), k.found) << k.code;
        EXPECT_EQ(first, k.first) << k.code;
        EXPECT_EQ(count, k.count) << k.code;
    }
    // A null code finds nothing, and both output pointers may be null as well.
    EXPECT_EQ(c()->FindTexture(nullptr, 0, nullptr, nullptr), 0);
}

TEST_F(Textures, LookUpsByNameCodeNumberColoursAndEquality) {
    // The first two textures share their colours and differ in name, code and number. That gives
    // the colour search below two matches to step through.
    Add("Chêne", "CH", 12, nullptr, RGB(1, 2, 3), RGB(4, 5, 6));
    Add("Hêtre", "HE", 40, nullptr, RGB(1, 2, 3), RGB(4, 5, 6));
    const MATERIALEX x = Render(-1, -1, "pin.bmp");
    // The code repeats the first texture's name in lower case. The search by code must therefore
    // land on rank 2 and not on rank 0.
    Add("Pin", "chêne", 9999, &x);
    int32_t rank = 7;
    // The names match without regard to case, accented letters included. FindTexture, by contrast,
    // compares case exactly.
    EXPECT_EQ(CTT21(c(), "CHÊNE", nullptr, &rank), 1);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(CTT21(c(), "nothing", "CHÊNE", &rank), 1) << "the name first, then the code";
    EXPECT_EQ(rank, 2);
    // With no code to fall back on the search fails, and the rank becomes -1 instead of keeping
    // its last value.
    EXPECT_EQ(CTT21(c(), "nothing", nullptr, &rank), 0);
    EXPECT_EQ(rank, -1);
    EXPECT_EQ(c()->FindTextureByNumber(40), 1);
    EXPECT_EQ(c()->FindTextureByNumber(9999), 2);
    EXPECT_EQ(c()->FindTextureByNumber(41), -1);
    const MATERIAL m = Material("", "", 0, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(c()->FindTextureByColours(&m.pen, &m.brush, 0), 0);
    // The last argument is the rank to start from, itself included. Starting at 1 finds the second
    // match, and starting at 2 finds none because Pin has other colours. A caller walks through
    // the matches by passing the last rank plus one.
    EXPECT_EQ(c()->FindTextureByColours(&m.pen, &m.brush, 1), 1);
    EXPECT_EQ(c()->FindTextureByColours(&m.pen, &m.brush, 2), -1);

    // Equality leaves the incorporated file out, and nothing else.
    const MATERIAL pin = *static_cast<const MATERIAL*>(c()->UseItem(kCatListTextures, 2));
    MATERIALEX other = x;
    other.embedded = 5;
    EXPECT_EQ(c()->FindEqualTexture(&pin, &other), 2);
    // One differing field of the rendering material is enough to end the equality, even though the
    // texture record itself is the same.
    other.coverWidth = 7;
    EXPECT_EQ(c()->FindEqualTexture(&pin, &other), -1);
}

TEST_F(Textures, UnusedEqualTexturesGoAndColourTexturesAreReused) {
    // Three equal copies end up at ranks 0, 1 and 3, with Other at rank 2 between them. The
    // removal thus has to work on copies that are not neighbours.
    const MATERIAL m = Material("Rouge 1", "", 0, RGB(200, 0, 0), RGB(200, 0, 0));
    MATERIALEX x;
    x.Init();
    // The same flag is expected further down on the texture that FindOrAddColourTexture makes, so
    // these copies look like one of its own.
    x.flags |= kMaterialNoBrightness;
    ASSERT_EQ(D2030(c(), &m, &x, nullptr, nullptr), 1);
    ASSERT_EQ(D2030(c(), &m, &x, nullptr, nullptr), 1);
    Add("Other");
    ASSERT_EQ(D2030(c(), &m, &x, nullptr, nullptr), 1);
    const int cat = Category("C");
    const int block = Block(cat, "B");
    Put16(c()->UseList(kCatListBlocks)->UseItem(block), 44, 1); // the second copy is used
    // Ranks 0 and 3 go, and rank 1 stays because the block uses it. The surviving copy moves down
    // to rank 0, so the block's slot has to change from 1 to 0.
    EXPECT_EQ(c()->RemoveUnusedEqualTextures(&m, &x), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rouge 1", "Other"}));
    EXPECT_EQ(Get16(c()->UseList(kCatListBlocks)->UseItem(block), 44), 0);

    // A colour found from the given rank on is reused; otherwise one is made.
    MATERIAL red = Material("", "", 0, RGB(200, 0, 0), RGB(200, 0, 0));
    int count = 0, from = 0;
    // The search goes by colours: red has an empty name and still finds the texture called Rouge
    // 1. Nothing is added, so the count stays 0.
    EXPECT_EQ(c()->FindOrAddColourTexture(&red, "Rouge", &count, &from), 0);
    EXPECT_EQ(count, 0);
    MATERIAL blue = Material("", "", 0, RGB(0, 0, 200), RGB(0, 0, 200));
    from = 1;
    EXPECT_EQ(c()->FindOrAddColourTexture(&blue, "A name longer than fifteen", &count, &from), 2);
    EXPECT_EQ(count, 1);
    // The base name is cut to 15 characters, here "A name longer t", and then a space and a number
    // are appended.
    EXPECT_EQ(Names().back(), "A name longer t 1");
    EXPECT_TRUE(RenderAt(2).flags & kMaterialNoBrightness);
    // The base name plays no part in the search. The blue texture made just above is found again
    // although another name is given.
    EXPECT_EQ(c()->FindOrAddColourTexture(&blue, "A", &count, &from), 2);
}

// ---------------------------------------------------------------------------------------
// Pens, brushes and colour pairs

TEST_F(Textures, SlotsGivePensAndBrushes) {
    Add("Red", "", 0, nullptr, RGB(255, 0, 0), RGB(0, 255, 0));
    // One slot of each sort: a real rank, two values from 0x4000 up that are no ranks, an unset
    // slot, and a rank beyond the single texture.
    const int16_t slots[] = {0, 0x4000, 0x4005, -1, 3};
    SPEN pens[5];
    SBRUSH brushes[5];
    for (int i = 0; i < 5; ++i) {
        // The pens and brushes start with values that differ from the expected results, so it
        // shows which ones the call wrote and which it left alone.
        CLR0(&pens[i], 2, 7, RGB(9, 9, 9), &brushes[i], 2, RGB(9, 9, 9), 4);
    }
    ASSERT_EQ(c()->GetTexturePensAndBrushes(slots, 5, pens, brushes, 0), 1);
    // The unary plus turns the field into a plain value, so EXPECT_EQ binds no reference to the
    // structure's member.
    EXPECT_EQ(+pens[0].color, RGB(255, 0, 0));
    EXPECT_EQ(+brushes[0].color, RGB(0, 255, 0));
    // The slots from 0x4000 up and the rank out of range get the same default pair. Neither makes
    // the call fail.
    for (int i : {1, 2, 4}) {
        EXPECT_EQ(+pens[i].style, 5) << i;
        EXPECT_EQ(+pens[i].width, 0) << i;
        EXPECT_EQ(+brushes[i].style, 1) << i;
    }
    // An unset slot is marked in the brush alone, with style -1. The cast reads the field as a
    // signed 16-bit number so that it compares equal to -1.
    EXPECT_EQ(int16_t(brushes[3].style), -1);
    EXPECT_EQ(+pens[3].style, 2) << "a negative slot leaves the pen";
    EXPECT_EQ(+pens[3].width, 7);
}

TEST_F(Textures, ColourPairsBecomeNamedTexturesOnce) {
    const uint32_t colours[] = {RGB(10, 20, 30), RGB(1, 1, 1), RGB(0, 0, 0)};
    // The third value packs kind 2 in the top byte and sub-kind 3 in the next, above red 7 and
    // green 8, which makes 0x02030807. The sub-kind sits in the byte where RGB keeps blue, so such
    // a colour has no blue of its own.
    const int32_t materials[] = {int32_t(RGB(40, 50, 60)), -1, int32_t(0x02030000 | RGB(7, 8, 0))};
    // Eight entries are needed whatever the number of pairs, because the call fills the unused
    // ones too: slots with -1 and patterns with 255.
    int16_t slots[8];
    uint8_t patterns[8];
    ASSERT_EQ(c()->ConvertColourPairs(colours, materials, 1, slots, patterns), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"10,20,30 40,50,60"}));
    EXPECT_EQ(slots[0], 0);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(slots[i], -1) << i;
        EXPECT_EQ(patterns[i], 255) << i;
    }
    const auto* m = static_cast<const MATERIAL*>(c()->UseItem(kCatListTextures, 0));
    EXPECT_EQ(+m->pen.color, RGB(10, 20, 30));
    EXPECT_EQ(+m->brush.color, RGB(40, 50, 60));
    ASSERT_EQ(c()->ConvertColourPairs(colours, materials, 3, slots, patterns), 1);
    EXPECT_EQ(c()->UseList(kCatListTextures)->count, 2)
        << "the first pair is reused, the unset one skipped";
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], -1);
    EXPECT_EQ(slots[2], 1);
    EXPECT_EQ(patterns[2], 14) << "sub-kind 3 of a kind-2 material";
    // The name is built from both colours, pen first. Blue comes out as 0 and not as the 3 held in
    // that byte, since for this kind the byte is the sub-kind.
    EXPECT_EQ(Names()[1], "0,0,0 7,8,0");
}

// ---------------------------------------------------------------------------------------
// Moves, removals and copies

class TextureSlots : public Textures {
  protected:
    // Five textures A to E take ranks 0 to 4, and the users are spread so that B and C are used in
    // several places, A by the model and by nothing else, and D nowhere. The tests below count on
    // exactly this distribution.
    void SetUp() override {
        Textures::SetUp();
        for (const char* n : {"A", "B", "C", "D", "E"})
            Add(n, n);
        // E's rendering material uses B and C.
        MATERIALEX x = Render(1, 2);
        // The references are written once the five textures exist, so ranks 1 and 2 already mean B
        // and C.
        std::memcpy(c()->UseItem(kCatListRenderMaterials, 4), &x, sizeof x);
        ASSERT_EQ(Texts(0, "text of A"), 1);
        FinishBuilder f{c()};
        const int cat = Category("C");
        block_ = Block(cat, "Block");
        Put16(c()->UseList(kCatListBlocks)->UseItem(block_), 44, 1);
        model_ = f.Model("M", {}, 0, "Model");
        Put16(c()->UseItem(kCatListModels, model_), 62, 2);
        // A slot from 0x4000 up is no rank. It has to survive each move, merge and removal
        // unchanged, which the expected values below check in third place.
        Put16(c()->UseItem(kCatListModels, model_), 64, 0x4001);
        Put16(c()->UseItem(kCatListModels, model_), 66, 0);
        mchoice_ = f.ModelChoice("MC", {}, false, -1, 0, "Model choice");
        Put16(c()->UseItem(kCatListModelChoices, mchoice_), 62, 1);
        bchoice_ = f.BlockChoice("BC", {}, 0x100, -1, "Block choice");
        Put16(c()->UseItem(kCatListBlockChoices, bchoice_), 76, 2);
        ASSERT_EQ(c()->Add3DDrawing("Box"), 1);
        // The last number before the null pointers is the texture slot: 1 for this primitive and 2
        // for the polyline below.
        ASSERT_EQ(
            c()->Build3DPrimitive(0, primkind::kCall3D, -1, 0, 1, nullptr, nullptr, nullptr, 0), 1);
        ASSERT_EQ(c()->Add2DDrawing("Plan"), 1);
        ASSERT_EQ(
            c()->Build2DPrimitive(0, 0, primkind::kPolyline, 0, 0, 2, nullptr, nullptr, nullptr, 0),
            1);
    }
    // The texture slots in the order the setup filled them.
    std::vector<int> Slots() {
        // The slots are read through their records each time, not through kept pointers. E is
        // looked up by name because its own rank changes when a texture before it goes.
        return {Get16(c()->UseList(kCatListBlocks)->UseItem(block_), 44),
                Get16(c()->UseItem(kCatListModels, model_), 62),
                Get16(c()->UseItem(kCatListModels, model_), 64),
                Get16(c()->UseItem(kCatListModels, model_), 66),
                Get16(c()->UseItem(kCatListModelChoices, mchoice_), 62),
                Get16(c()->UseItem(kCatListBlockChoices, bchoice_), 76),
                Get16(c()->UseList(kCatListPrimitives3D)->UseItem(0), 2),
                Get16(c()->UseList(2002)->UseItem(c()->UseList(2002)->count - 1), 2),
                RenderAt(IndexOf("E")).index[2],
                RenderAt(IndexOf("E")).index[3]};
    }
    int IndexOf(const std::string& name) {
        const std::vector<std::string> n = Names();
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i] == name) return int(i);
        return -1;
    }
    int block_ = -1, model_ = -1, mchoice_ = -1, bchoice_ = -1;
};

TEST_F(TextureSlots, AMoveCarriesItsListsAndRenumbersEverySlot) {
    // Slots in the order given by Slots(). B is 1, C is 2 and A is 0.
    const std::vector<int> before = {1, 2, 0x4001, 0, 1, 2, 1, 2, 1, 2};
    ASSERT_EQ(Slots(), before);
    // The target is the rank to insert before, counted before the move. A leaves rank 0 and goes
    // before D at rank 3, so it lands at 2, while B and C each drop by one: 0 becomes 2, 1 becomes
    // 0 and 2 becomes 1.
    ASSERT_EQ(D2035(c(), 0, 3, 0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A", "D", "E"}));
    EXPECT_EQ(TextOf(2), "text of A");
    EXPECT_EQ(TextOf(0), "");
    EXPECT_EQ(+RenderAt(4).index[2], 0) << "the rendering material moved with its texture";
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 0x4001, 2, 0, 1, 0, 1, 0, 1}));
    // And back, from the end towards the front.
    ASSERT_EQ(D2035(c(), 2, 0, 0), 1);
    EXPECT_EQ(Slots(), before);
    EXPECT_EQ(TextOf(0), "text of A");
    // Texture 1 already stands just before texture 2. The call reports success and changes
    // nothing.
    EXPECT_EQ(D2035(c(), 1, 2, 0), 1) << "before the next one is no move";
    EXPECT_EQ(Slots(), before);
    // The refused cases are a source below 0, a source equal to the count of 5, and a target of 6.
    // A target of 5 would mean the end of the list.
    for (auto [from, to] : {std::pair{-1, 0}, {5, 0}, {0, 6}})
        EXPECT_EQ(D2035(c(), from, to, 0), 0) << from << " " << to;
}

TEST_F(TextureSlots, AMoveThatFailsHalfWayLeavesAllFourListsAsTheyWere) {
    // Each pass makes a different step of the move fail. The steps already done have to be undone,
    // or the lists would no longer agree on which rank belongs to which texture.
    for (int failing = 1; failing <= 4; ++failing) {
        const std::string before = Snapshot();
        orvex::SetTextureMoveFailureForTests(failing);
        EXPECT_EQ(D2035(c(), 0, 3, 0), 0) << failing;
        EXPECT_EQ(Snapshot(), before) << failing;
    }
    // The hook is not reset here, so the test also expects a set failure to be used up by the move
    // it broke.
    ASSERT_EQ(D2035(c(), 0, 3, 0), 1);
}

TEST_F(TextureSlots, AMergingMoveHandsTheTargetsUsersToTheMovedTexture) {
    // A moves before C with merge: C goes and its users take A.
    ASSERT_EQ(D2035(c(), 0, 2, 1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "D", "E"}));
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 0x4001, 1, 0, 1, 0, 1, 0, 1}));
    // Rank 4 is the count here. It is a valid target for a plain move, but a merge needs a texture
    // standing there.
    EXPECT_EQ(D2035(c(), 0, 4, 1), 0) << "no texture at the end to merge with";
    EXPECT_EQ(D2035(c(), 1, 1, 1), 0) << "not with itself";
}

// Whatever allocation fails, a merging move happens whole or not at all.
TEST_F(TextureSlots, AMergingMoveThatFailsLeavesTheCatalogueAsItWas) {
    int skip = 0;
    // Each pass lets one more allocation succeed before one fails. The first pass in which the
    // move goes through has got past its last allocation, so by then each of them has failed once.
    // The limit of 200 only keeps a move that never succeeds from looping forever.
    for (; skip < 200; ++skip) {
        const std::string before = Snapshot();
        const std::vector<int> slots = Slots();
        platform::HeapInjectFailures(skip, 1);
        const int moved = D2035(c(), 0, 2, 1);
        // The injection is cleared before anything else runs, so that the comparisons do not meet
        // a failure meant for the move.
        platform::HeapClearFailures();
        if (moved) break;
        EXPECT_EQ(Snapshot(), before) << "failing after " << skip << " allocations";
        EXPECT_EQ(Slots(), slots) << skip;
    }
    ASSERT_LT(skip, 200);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "D", "E"}));
}

TEST_F(TextureSlots, RemovalAsksAboutTheFirstUserAndARefusalChangesNothing) {
    struct Case {
        int rank;
        const char* question;
    };
    // D (rank 3) is used nowhere; B by the block first; C by the model first.
    const Case cases[] = {
        {1, "Cette texture est utilisée dans le bloc Block.\nConfirmez-vous sa suppression ?"},
        {2, "Cette texture est utilisée dans le modèle Model.\nConfirmez-vous sa suppression ?"},
    };
    // Answer 2 refuses the removal. B also has a model choice, a 3D and E's rendering material
    // among its users, yet one question is asked, about the first user found.
    for (const Case& k : cases) {
        orvex::ClearMessageBoxLog();
        const std::string before = Snapshot();
        orvex::QueueMessageBoxAnswer(2);
        EXPECT_EQ(D2034(c(), k.rank, 1), 0);
        ASSERT_EQ(orvex::MessageBoxLog().size(), 1u);
        EXPECT_EQ(orvex::MessageBoxLog()[0].text, k.question);
        EXPECT_EQ(orvex::MessageBoxLog()[0].caption, "Attention");
        EXPECT_EQ(Snapshot(), before);
    }
    orvex::ClearMessageBoxLog();
    // D goes without a question, and E moves from rank 3 to rank 3's place after it, so from here
    // on the table holds A, B, C and E.
    EXPECT_EQ(D2034(c(), 3, 1), 1) << "unused: no question";
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    orvex::QueueMessageBoxAnswer(1);
    // Answer 1 confirms. Slots that named B become -1 and those that named C drop from 2 to 1. A's
    // slot stays 0, being below the removed rank.
    ASSERT_EQ(D2034(c(), 1, 1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "E"}));
    EXPECT_EQ(Slots(), (std::vector<int>{-1, 1, 0x4001, 0, -1, 1, -1, 1, -1, 1}));
}

TEST_F(TextureSlots, RemovalNamesEachKindOfUser) {
    // Returns the question asked for a rank. The answer is a refusal, so the table stays intact
    // and the next call starts from the same state.
    auto question = [&](int rank) {
        orvex::ClearMessageBoxLog();
        orvex::QueueMessageBoxAnswer(2);
        EXPECT_EQ(D2034(c(), rank, 1), 0);
        return orvex::MessageBoxLog().empty() ? std::string() : orvex::MessageBoxLog()[0].text;
    };
    // Only the 2D primitive uses C once the block choice and model leave it.
    Put16(c()->UseItem(kCatListBlockChoices, bchoice_), 76, -1);
    Put16(c()->UseItem(kCatListModels, model_), 62, -1);
    // E's rendering material names C as well, so this reference has to go before the 2D is the
    // only user left.
    Put16(c()->UseItem(kCatListRenderMaterials, 4), 72, -1);
    EXPECT_EQ(question(2),
              "Cette texture est utilisée dans un 2D.\nConfirmez-vous sa suppression ?");
    // With the block choice using C again, the question names it and not the 2D, which shows that
    // block choices are looked at first.
    Put16(c()->UseItem(kCatListBlockChoices, bchoice_), 76, 2);
    EXPECT_EQ(question(2), "Cette texture est utilisée dans le choix de bloc Block choice.\n"
                           "Confirmez-vous sa suppression ?");
    // Clearing B's users one after the other brings up the next in line: first the block, then the
    // model choice, then the 3D. E's rendering material still names B at the end, but the 3D comes
    // before it.
    Put16(c()->UseList(kCatListBlocks)->UseItem(block_), 44, -1);
    EXPECT_EQ(question(1), "Cette texture est utilisée dans le choix de modèle Model choice.\n"
                           "Confirmez-vous sa suppression ?");
    Put16(c()->UseItem(kCatListModelChoices, mchoice_), 62, -1);
    EXPECT_EQ(question(1),
              "Cette texture est utilisée dans le 3D Box.\nConfirmez-vous sa suppression ?");
}

TEST_F(Textures, CopiesFromAnotherCatalogueFollowTheTexturesTheyUse) {
    CatalogPtr source = NewCatalogue();
    // The references are ranks in the source. Self names itself, Ping and Pong name each other,
    // and Pong also names Leaf, so a copy that followed them without remembering what it had
    // copied would not end.
    const std::pair<const char*, MATERIALEX> textures[] = {
        {"Self", Render(0, -1)}, // names itself
        {"Ping", Render(2, -1)}, // a loop of two
        {"Pong", Render(1, 3)},
        {"Leaf", Render()},
    };
    for (const auto& [name, x] : textures) {
        // The name doubles as the code, so the same texture can be found again by either one.
        const MATERIAL m = Material(name, name);
        ASSERT_EQ(D2030(source.get(), &m, nullptr, nullptr, nullptr), 1);
    }
    // The rendering materials name ranks of the finished list.
    for (int r = 0; r < 4; ++r)
        std::memcpy(source->UseItem(kCatListRenderMaterials, r), &textures[r].second,
                    sizeof(MATERIALEX));
    Add("Existing");

    // A slot from 0x4000 up comes back as it is, while an unset slot and a rank beyond the source
    // both give -1. None of the three adds a texture.
    EXPECT_EQ(D2036(c(), -1, source.get(), 0, 0x4000, 0), 0x4000);
    EXPECT_EQ(D2036(c(), -1, source.get(), 0, -1, 0), -1);
    EXPECT_EQ(D2036(c(), -1, source.get(), 0, 9, 0), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Existing"}));

    EXPECT_EQ(D2036(c(), -1, source.get(), 0, 0, 0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Existing", "Self"}));
    // The copy names its own rank in this catalogue, 1, and not the 0 it had in the source.
    EXPECT_EQ(+RenderAt(1).index[2], 1);

    // Ping brings Pong and Leaf with it, and the three go in before rank 0. The result is the rank
    // of the texture asked for, not of the ones that came along.
    EXPECT_EQ(D2036(c(), 0, source.get(), 0, 1, 0), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ping", "Pong", "Leaf", "Existing", "Self"}));
    // Ping, Pong and Leaf had ranks 1, 2 and 3 in the source and have 0, 1 and 2 here, so Ping's 2
    // becomes 1 and Pong's 1 and 3 become 0 and 2.
    EXPECT_EQ(+RenderAt(0).index[2], 1);
    EXPECT_EQ(+RenderAt(1).index[2], 0);
    EXPECT_EQ(+RenderAt(1).index[3], 2);
    EXPECT_EQ(+RenderAt(4).index[2], 4) << "the earlier copy still names itself";

    // Reuse by name (2) or code (8); replacing (1) keeps the count.
    EXPECT_EQ(D2036(c(), -1, source.get(), 0, 3, 2), 2);
    EXPECT_EQ(D2036(c(), -1, source.get(), 0, 3, 8), 2);
    // Replacing overwrites Existing at rank 3 with Leaf. It does not look for an equal texture
    // first, so Leaf then stands in the table twice.
    EXPECT_EQ(D2036(c(), 3, source.get(), 0, 3, 1), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ping", "Pong", "Leaf", "Leaf", "Self"}));
}

TEST_F(Textures, ACopyThatCannotFollowItsTexturesAddsNothing) {
    CatalogPtr source = NewCatalogue();
    for (const char* name : {"Good", "Broken"}) {
        const MATERIAL m = Material(name, name);
        ASSERT_EQ(D2030(source.get(), &m, nullptr, nullptr, nullptr), 1);
    }
    // Broken uses Good and a texture the source does not have.
    const MATERIALEX x = Render(0, 9);
    std::memcpy(source->UseItem(kCatListRenderMaterials, 1), &x, sizeof x);
    Add("Existing");
    Add("Other");
    // Both inserting and replacing have to be undone in full. Good can be copied by itself, so it
    // must not stay behind when rank 9 turns out not to exist.
    for (int flags : {0, 1}) {
        const std::string before = Snapshot();
        EXPECT_EQ(D2036(c(), 0, source.get(), 0, 1, flags), -1) << flags;
        EXPECT_EQ(Names(), (std::vector<std::string>{"Existing", "Other"})) << flags;
        EXPECT_EQ(Snapshot(), before) << flags;
    }
    // An old source has no rendering materials: the copy gets the default one.
    source->version = 22;
    ASSERT_EQ(D2036(c(), -1, source.get(), 0, 1, 0), 2);
    EXPECT_EQ(+RenderAt(2).index[0], -1);
    EXPECT_EQ(+RenderAt(2).coverWidth, 1000);
}

TEST_F(Textures, AColourChangeReachesEveryTextureThatLooksAlike) {
    Add("A", "", 0, nullptr, RGB(1, 1, 1), RGB(2, 2, 2));
    Add("B", "", 0, nullptr, RGB(1, 1, 1), RGB(2, 2, 2));
    Add("C", "", 0, nullptr, RGB(1, 1, 1), RGB(3, 3, 3));
    Add("D", "", 0, nullptr, RGB(1, 1, 1), RGB(2, 2, 2));
    // D has the colours of A and B but other texts, which is enough to keep it out of the change.
    // C is kept out by its brush colour alone.
    ASSERT_EQ(Texts(3, "other texts"), 1);
    const MATERIAL given = Material("ignored", "", 0, RGB(9, 9, 9), RGB(8, 8, 8));
    const MATERIALEX x = Render(-1, -1, "new.bmp");
    LSCHAR t;
    t.Create(16, 1);
    t.AddString("new texts");
    // The change is made at rank 1 and reaches rank 0 too, so it also looks at textures before the
    // given one.
    EXPECT_EQ(CTT20(c(), &given, &x, &t, nullptr, 1), 1);
    t.Destroy();
    for (int r = 0; r < 4; ++r) {
        const auto* m = static_cast<const MATERIAL*>(c()->UseItem(kCatListTextures, r));
        const bool changed = r <= 1;
        EXPECT_EQ(+m->brush.color, changed  ? RGB(8, 8, 8)
                                   : r == 2 ? RGB(3, 3, 3)
                                            : RGB(2, 2, 2))
            << r;
        EXPECT_EQ(std::string(RenderAt(r).picture), changed ? "new.bmp" : "") << r;
        EXPECT_EQ(TextOf(r), changed ? "new texts" : r == 3 ? "other texts" : "") << r;
    }
    EXPECT_EQ(Names()[0], "A") << "the names stay";
    // A rank beyond the table is refused.
    EXPECT_EQ(CTT20(c(), &given, &x, nullptr, nullptr, 9), 0);
}

// ---------------------------------------------------------------------------------------
// The image file

TEST_F(Textures, AnImageFileIsIncorporatedOnceAndReleasedWithItsLastUser) {
    const std::string folder = testsupport::MakeTestFolder("textures");
    testsupport::WriteHostFile(Slash(folder) + "wood.bmp", "BM-picture-bytes");
    // The picture's path names folders that do not exist in the test folder. The file is found by
    // the last part of the path, and the catalogue keeps that part as its name.
    const MATERIALEX x = Render(-1, -1, "some\\folder\\wood.bmp");
    const int a = Add("A", "", 0, &x);
    const int b = Add("B", "", 0, &x);
    const MATERIALEX missing = Render(-1, -1, "absent.bmp");
    const int m = Add("M", "", 0, &missing);
    ASSERT_EQ(c()->SetTextureFileIncorporationState(a, 1, folder.c_str()), 1);
    // Asking again for a state the texture already has succeeds and adds no second file.
    ASSERT_EQ(c()->SetTextureFileIncorporationState(a, 1, folder.c_str()), 1);
    EXPECT_EQ(c()->UseList(kCatListEmbeddedFiles)->count, 1);
    EXPECT_EQ(
        std::string(static_cast<const FILEDESC*>(c()->UseItem(kCatListEmbeddedFiles, 0))->name),
        "wood.bmp");
    // The text written above has 16 characters, and the stored file has just that length, with no
    // terminator added.
    EXPECT_EQ(c()->UseVList(kCatListEmbeddedBytes)->GetClusterNb(0, 0), 16);
    // No folder is given, so the file cannot come from disk. B takes over the entry that A brought
    // in, and both now hold rank 0 of the file list.
    ASSERT_EQ(c()->SetTextureFileIncorporationState(b, 1, nullptr), 1) << "found by its name";
    EXPECT_EQ(c()->UseList(kCatListEmbeddedFiles)->count, 1);
    EXPECT_EQ(+RenderAt(b).embedded, 0);
    // A file that cannot be found makes the call fail and leaves the texture without an
    // incorporated file.
    EXPECT_EQ(c()->SetTextureFileIncorporationState(m, 1, folder.c_str()), 0);
    EXPECT_EQ(+RenderAt(m).embedded, -1);

    ASSERT_EQ(c()->SetTextureFileIncorporationState(a, 0, nullptr), 1);
    EXPECT_EQ(c()->UseList(kCatListEmbeddedFiles)->count, 1) << "still used by B";
    EXPECT_EQ(+RenderAt(a).embedded, -1);
    ASSERT_EQ(c()->SetTextureFileIncorporationState(b, 0, nullptr), 1);
    EXPECT_EQ(c()->UseList(kCatListEmbeddedFiles)->count, 0);
    EXPECT_EQ(+RenderAt(b).embedded, -1);
    EXPECT_EQ(c()->SetTextureFileIncorporationState(9, 1, nullptr), 0);
}

// ---------------------------------------------------------------------------------------
// Look-ups through the spool

class TextureSpool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The spool is shared by the whole process, so it is emptied before the folder is set.
        // Resetting also drops the folder, which is why the order matters.
        ResetSpool();
        folder_ = testsupport::MakeTestFolder("texture-spool");
        UseCatalogueFolder(folder_);
    }
    void TearDown() override { ResetSpool(); }
    std::string folder_;
};

TEST_F(TextureSpool, BrushesFindTheirTextureRankInThePaletteCatalogue) {
    const SBRUSH brush{BS_SOLID, 0, 42};
    EXPECT_EQ(brush.GetTextureRank(), -1) << "no palette catalogue yet";
    CatalogPtr palette = NewCatalogue();
    // The codes are out of numeric order, so a rank returned below cannot be mistaken for one
    // derived from the number itself.
    for (const char* code : {"7", "41", "9"}) {
        const MATERIAL m = Material(code, code);
        ASSERT_EQ(D2030(palette.get(), &m, nullptr, nullptr, nullptr), 1);
    }
    ASSERT_EQ(palette->Save((Slash(CTUP1()) + "@tx_pal.cat").c_str()), 1);
    // The spool is emptied after saving so that the next look-up starts afresh and finds the new
    // file. The folder has to be set again afterwards.
    ResetSpool();
    UseCatalogueFolder(folder_);
    // The hatch value is one more than the code looked for: 42 finds code 41 at rank 1, 8 finds
    // code 7 at rank 0, and 100 finds nothing because there is no code 99.
    EXPECT_EQ(brush.GetTextureRank(), 1);
    EXPECT_EQ((SBRUSH{BS_SOLID, 0, 8}).GetTextureRank(), 0);
    EXPECT_EQ((SBRUSH{BS_SOLID, 0, 100}).GetTextureRank(), -1);
}

TEST_F(TextureSpool, PicturesAreLookedForInTheCataloguesFolder) {
    testsupport::WriteHostFile(Slash(folder_) + "oak.jpg", "jpeg");
    char found[MAX_PATH];
    ASSERT_EQ(TEXTURE_FindFile("oak.jpg", found), 1);
    EXPECT_NE(std::string(found).find("oak.jpg"), std::string::npos);
    ResetSpool();
    EXPECT_EQ(TEXTURE_FindFile("oak.jpg", found), 0) << "no catalogues folder any more";
    UseCatalogueFolder(folder_);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Finish slots of an article

class FinishSlots : public Textures {
  protected:
    void SetUp() override {
        Textures::SetUp();
        // The texture's rank is written into its colours, red for the pen and green for the brush,
        // so a drawn colour tells which texture it came from.
        for (int i = 0; i < 4; ++i)
            Add(("T" + std::to_string(i)).c_str(), "", 0, nullptr, RGB(i, 0, 0), RGB(0, i, 0));
        FinishBuilder f{c()};
        chained_ = f.BlockChoice("BC1");
        // In these records slot n lies at offset 62 plus twice n, so 62 is slot 0, 66 is slot 2
        // and 68 is slot 3. The chained choice is built first because the other one needs its
        // rank.
        Put16(c()->UseItem(kCatListBlockChoices, chained_), 62, 3);
        first_ = f.BlockChoice("BC0", {}, 0x100, int16_t(chained_));
        Put16(c()->UseItem(kCatListBlockChoices, first_), 62, 1);
        Put16(c()->UseItem(kCatListBlockChoices, first_), 66, 2);
        model_ = f.Model("M", {}, 0, "Model");
        Put16(c()->UseItem(kCatListModels, model_), 64, 2);
        choice_ = f.ModelChoice("MC");
        Put16(c()->UseItem(kCatListModelChoices, choice_), 68, 1);
        handle_ = f.ModelChoice("H", {}, true, -1, 1);
        Put16(c()->UseItem(kCatListModelChoices, handle_), 62, 3);
    }
    static std::vector<int> SlotsOf(const FINISHSLOTS& s) { return {s.slots, s.slots + 8}; }
    int chained_ = 0, first_ = 0, model_ = 0, choice_ = 0, handle_ = 0;
};

TEST_F(FinishSlots, BlockChoicesAndTheirChainsOverrideTheSlots) {
    const int16_t choices[] = {int16_t(first_)};
    // Texture 0 is the base in all eight slots. A slot that no choice sets keeps it.
    int16_t slots[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    SPEN pens[8];
    SBRUSH brushes[8];
    ASSERT_EQ(c()->GetBlockChoicePensAndBrushes(choices, 1, slots, pens, brushes, 0), 1);
    // The first choice sets slot 0 to 1 and slot 2 to 2, then the chained one sets slot 0 to 3.
    EXPECT_EQ(std::vector<int>(slots, slots + 8), (std::vector<int>{3, 0, 2, 0, 0, 0, 0, 0}))
        << "the chained choice comes later and wins";
    EXPECT_EQ(+pens[0].color, RGB(3, 0, 0));
    EXPECT_EQ(+brushes[2].color, RGB(0, 2, 0));
}

TEST_F(FinishSlots, AnArticlesTwoSidesWithHandlesAndDecorSets) {
    const int16_t blockChoices[] = {int16_t(first_)};
    const int16_t modelChoices[] = {int16_t(choice_), int16_t(handle_)};
    auto* rec = static_cast<uint8_t*>(c()->UseItem(kCatListModelChoices, choice_));
    Put16(rec, 84, 7);
    struct Case {
        uint16_t flags;
        std::vector<int> decors;
    };
    for (const Case& k : {Case{0x0100, {5}}, Case{0x0104, {-1, 7}}, Case{0x0304, {5, 7}}}) {
        // Only these flags differ between the cases. With 0x04 set, the 7 from offset 84 is listed
        // as a second entry, and the first entry is then 5 only if 0x0200 is set as well,
        // otherwise -1.
        std::memcpy(rec + 40, &k.flags, 2);
        FINISHSLOTS block, model, handles;
        LIST handleRecords;
        // The list starts as zero bytes and is destroyed at the end of each pass, so no records
        // carry over into the next case.
        std::memset(&handleRecords, 0, sizeof handleRecords);
        ShortList decors;
        // The model is passed as its rank plus one. The model sets slot 1 to 2 and its choice slot
        // 3 to 1. The handle's texture 3 goes to the handle side and leaves the model side alone.
        ASSERT_EQ(c()->GetFinishPensAndBrushes(0, blockChoices, 1, model_ + 1, modelChoices, 2,
                                               &block, &model, &handles, &handleRecords, &decors,
                                               0),
                  1);
        EXPECT_EQ(SlotsOf(block), (std::vector<int>{3, 0, 2, 0, 0, 0, 0, 0}));
        EXPECT_EQ(SlotsOf(model), (std::vector<int>{0, 2, 0, 1, 0, 0, 0, 0}));
        EXPECT_EQ(SlotsOf(handles), (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(handleRecords.count, 1);
        EXPECT_EQ(Shorts(decors), k.decors) << k.flags;
        EXPECT_EQ(+model.pens[1].color, RGB(2, 0, 0));
        handleRecords.Destroy();
    }
    // Without a base texture unset slots are drawn with the default pair; -1 skips the model.
    FINISHSLOTS block, model;
    // The fill pattern shows whether the call touches the model side at all: a 16-bit slot left
    // alone reads 0x5A5A.
    std::memset(&model, 0x5A, sizeof model);
    ASSERT_EQ(c()->GetFinishPensAndBrushes(-1, nullptr, 0, -1, nullptr, 0, &block, &model, nullptr,
                                           nullptr, nullptr, 0),
              1);
    EXPECT_EQ(+block.slots[4], -1);
    // Here an unset slot still gets the default pen, unlike in GetTexturePensAndBrushes, which
    // leaves the pen as it was.
    EXPECT_EQ(+block.pens[4].style, 5);
    EXPECT_EQ(+block.brushes[4].style, 1);
    EXPECT_EQ(+model.slots[0], 0x5A5A) << "the model side is skipped";
}

TEST_F(FinishSlots, SampleFinishesListTheSlotsTheyUse) {
    FinishBuilder f{c()};
    const int s0 = f.BlockChoice("S0");
    // Texture 0 is a real texture, so slot 0 counts as used although the value stored in it is
    // zero.
    Put16(c()->UseItem(kCatListBlockChoices, s0), 62, 0);
    Put16(c()->UseItem(kCatListBlockChoices, s0), 66, 1);
    const int s1 = f.BlockChoice("S1");
    Put16(c()->UseItem(kCatListBlockChoices, s1), 72, 2);
    const int plain = f.BlockChoice("P");
    // The order of the choices in the sample type matters, because a plain choice's position picks
    // the sample: position 0 gives S0 with slots 0 and 2, position 1 gives S1 with slot 5, since
    // 72 is 62 plus twice 5. Position 2 has no sample and gives an empty list.
    f.BlockType("Sample", 3, FTF_SAMPLE, {int16_t(s0), int16_t(s1)});
    f.BlockType("Plain", 3, 0, {int16_t(plain)});
    struct Case {
        int choice, position;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {plain, 0, {0, 2}},
        {plain, 1, {5}},
        {plain, 2, {}},
        {s1, 4, {4}}, // a sample lists the position
    };
    for (const Case& k : cases) {
        ShortList out;
        ASSERT_EQ(c()->GetSampleTextureSlots(k.choice, k.position, &out), 1);
        EXPECT_EQ(Shorts(out), k.slots) << k.choice << " " << k.position;
    }
    auto* rec = static_cast<uint8_t*>(c()->UseItem(kCatListBlockChoices, plain));
    // With this bit and the byte at 109 set, position 0 lists nothing where it gave slots 0 and 2
    // before. The call still succeeds, whereas a choice that does not exist makes it fail.
    rec[41] |= 0x10;
    rec[109] = 1;
    ShortList out;
    ASSERT_EQ(c()->GetSampleTextureSlots(plain, 0, &out), 1);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(c()->GetSampleTextureSlots(99, 0, &out), 0);
}

TEST_F(FinishSlots, SampleModelFinishesListTheirSlotsToo) {
    FinishBuilder f{c()};
    const int sample = f.ModelChoice("S0");
    // Offsets 64 and 76 are slots 1 and 7, which is the list expected for position 0.
    Put16(c()->UseItem(kCatListModelChoices, sample), 64, 0);
    Put16(c()->UseItem(kCatListModelChoices, sample), 76, 3);
    const int handleSample = f.ModelChoice("SH", {}, true, -1, 1);
    Put16(c()->UseItem(kCatListModelChoices, handleSample), 62, 1);
    // Offset 70 is slot 4. A handle has slots 0 to 2 only, so this one is left out and position 1
    // lists slot 0 alone.
    Put16(c()->UseItem(kCatListModelChoices, handleSample), 70, 1); // beyond a handle's three slots
    const int plain = f.ModelChoice("P");
    f.ModelType("Sample", 3, FTF_SAMPLE, {int16_t(sample), int16_t(handleSample)});
    f.ModelType("Plain", 3, 0, {int16_t(plain)});
    struct Case {
        int choice, position;
        std::vector<int> slots;
    };
    // The last case asks about a choice that is itself a sample, so the position comes back as the
    // slot, and what the sample's own slots hold does not matter.
    for (const Case& k : {Case{plain, 0, {1, 7}}, Case{plain, 1, {0}}, Case{sample, 6, {6}}}) {
        ShortList out;
        ASSERT_EQ(c()->GetSampleModelTextureSlots(k.choice, k.position, &out), 1);
        EXPECT_EQ(Shorts(out), k.slots) << k.choice << " " << k.position;
    }
}

} // namespace
