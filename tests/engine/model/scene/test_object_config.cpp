// An object's finishes as configuration lines: option and choice ids, positions among the
// possible choices, the two configuration texts, changing one line with the catalogue's
// cascade, applying a position text (also a damaged one), and the codes and names of choices.
#include "finish_fixture.h"

#include "engine/base/number.h"
#include "engine/catalog/catalog_options.h"

#include <limits>
#include <random>

using namespace finishtest;

namespace {

// Copies n choice slots with memcpy, so the record's array needs no particular alignment, and
// returns a vector that gtest can compare and print whole. The source must hold at least n values.
std::vector<int16_t> Slots(const int16_t* packed, int n) {
    std::vector<int16_t> out(static_cast<size_t>(n));
    std::memcpy(out.data(), packed, size_t(n) * 2);
    return out;
}

// Two models: M1 with fronts (white, ash, where ash opens a glass line) and handles (h1, h2),
// M2 with legs (l1, l2). A block with two block finish types: colour (red, green, blue, where
// blue opens an edge line) and top (t1, t2). The object takes M1 with ash, h2, green, t1.
class Config : public DemoFinishes {
  protected:
    // Builds the catalogue from the inside out, because each record refers to others by rank:
    // choices come before the types that list them, and types before the models and the block. A
    // type opened by a choice must also exist before that choice is linked to it.
    void SetUp() override {
        DemoFinishes::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is tested here before
        // the catalogue is touched.
        if (HasFatalFailure()) return;
        clear = ModelChoice("CLEAR");
        frosted = ModelChoice("FROSTED");
        glass = ModelType("Glass", {int16_t(clear), int16_t(frosted)});
        white = ModelChoice("WHITE");
        // The last argument links ash to the glass type, so glass is made first. Choosing ash then
        // adds a glass line right after the fronts line.
        ash = ModelChoice("ASH", {}, 100, -1, glass);
        h1 = ModelChoice("H1");
        h2 = ModelChoice("H2");
        fronts = ModelType("Fronts", {int16_t(white), int16_t(ash)});
        handles = ModelType("Handles", {int16_t(h1), int16_t(h2)});
        l1 = ModelChoice("L1");
        l2 = ModelChoice("L2");
        // The text from the @ on is not part of the name read back:
        // CodesAndNamesOfChoicesAndFinishTypes expects "Legs".
        legs = ModelType("Legs@inner", {int16_t(l1), int16_t(l2)});
        m1 = Model("M1", 7, {int16_t(fronts), int16_t(handles)});
        m2 = Model("M2", 8, {int16_t(legs)});

        e1 = BlockChoice("E1");
        e2 = BlockChoice("E2");
        edge = BlockType({int16_t(e1), int16_t(e2)});
        red = BlockChoice("R");
        green = BlockChoice("V");
        blue = BlockChoice("B");
        // The block counterpart of ash's link to glass: the rank of the edge type goes into blue's
        // own record, so choosing blue opens an edge line below colour.
        Put16(c_->UseList(kCatListBlockChoices)->UseItem(blue), 93, edge);
        colour = BlockType({int16_t(red), int16_t(green), int16_t(blue)});
        t1 = BlockChoice("T1");
        t2 = BlockChoice("T2");
        top = BlockType({int16_t(t1), int16_t(t2)});
        // Belongs to no finish type, so a line that holds it has a choice outside its possible
        // list.
        stray = BlockChoice("X");
        block = Block(0, "BK", colour, 0, red);
        UseBlock(block)->finishTypes[1] = int16_t(top);
        Element(block, "UNIT", 0, 600, 560, 720);
        object = Object(block, 0);
        // With these bits set the configuration starts with the model line and its finishes. Tests
        // clear them to get an object that has block lines only.
        object.blockFlags |= 0x0202;
        object.model = int16_t(m1);
        // Slots follow the lines in order, opened lines included: 0 is fronts (ash), 1 is the
        // glass line that ash opens (clear), 2 is handles (h2). Replacing ash by white would
        // therefore shift h2 to slot 1.
        object.modelChoices[0] = int16_t(ash);
        object.modelChoices[1] = int16_t(clear);
        object.modelChoices[2] = int16_t(h2);
        object.blockChoices[0] = int16_t(green);
        object.blockChoices[1] = int16_t(t1);
    }
    // The position of a model among the object's possible models.
    int ModelPosition(const OBJECT& o, int m) { return o.FindPossibleChoice(-1, m, 0); }
    // Returns the option ids first and the positions second, as comma-separated texts with one
    // entry per configuration line, so entry i of both describes the same line.
    std::pair<std::string, std::string> Texts(const OBJECT& o) {
        std::vector<char> ids(OBJECT::kConfigTextSize), positions(OBJECT::kConfigTextSize);
        EXPECT_EQ(o.GetFinishesConfigText(ids.data(), positions.data()), 1);
        return {ids.data(), positions.data()};
    }
    // Writes numbers in the form of the configuration texts, with commas between them and none at
    // the end: {-1, 10003} gives "-1,10003", and an empty vector gives an empty text.
    static std::string Join(const std::vector<int>& v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i)
            s += (i ? "," : "") + std::to_string(v[i]);
        return s;
    }

    DecimalPoint point_;
    int clear = -1, frosted = -1, glass = -1, white = -1, ash = -1, h1 = -1, h2 = -1;
    int fronts = -1, handles = -1, l1 = -1, l2 = -1, legs = -1, m1 = -1, m2 = -1;
    int e1 = -1, e2 = -1, edge = -1, red = -1, green = -1, blue = -1, colour = -1;
    int t1 = -1, t2 = -1, top = -1, stray = -1, block = -1;
    // The starting state shared by the tests. They change copies of it, so each case begins from
    // the same choices.
    OBJECT object;
};

// Ids carry their kind as an offset: 10000 plus rank for model finishes, 20000 plus rank for block
// finishes, and -1 for the model line, whose choices are plain model ranks. No choice is rank -1
// with the same offset, hence 9999 and 19999.
TEST_F(Config, IdsCodeKindAndRankAndNoChoice) {
    int16_t type = 3, none = -1;
    // Both values are encoded in place: 3 becomes 10003 and -1 becomes 9999.
    FINISHCONFIG_EncodeOptionIds(&type, &none, 1, 1);
    EXPECT_EQ(type, 10003);
    EXPECT_EQ(none, 9999);

    // A choice id names a choice of the line's possible list; -1 beyond it, coded in the kind.
    EXPECT_EQ(object.GetChoiceIdAt(10000 + fronts, 1), 10000 + ash);
    // Fronts lists two choices, at positions 0 and 1, so 2 is the first position past the end. A
    // negative position gives the same coded no choice.
    EXPECT_EQ(object.GetChoiceIdAt(10000 + fronts, 2), 9999);
    EXPECT_EQ(object.GetChoiceIdAt(10000 + fronts, -1), 9999);
    EXPECT_EQ(object.GetChoiceIdAt(20000 + colour, 2), 20000 + blue);
    EXPECT_EQ(object.GetChoiceIdAt(20000 + colour, 3), 19999);
    // On the model line the result has no offset, and a position beyond the list gives a bare -1.
    EXPECT_EQ(object.GetChoiceIdAt(-1, ModelPosition(object, m2)), m2);
    EXPECT_EQ(object.GetChoiceIdAt(-1, 30000), -1);

    EXPECT_EQ(object.GetChoicePosition(10000 + fronts, 10000 + ash), 1);
    EXPECT_EQ(object.GetChoicePosition(10000 + fronts, 9999), -1);
    EXPECT_EQ(object.GetChoicePosition(20000 + top, 20000 + t2), 1);
    // Red is a valid block choice but belongs to colour. The position is looked up in the line's
    // own list, so top answers -1.
    EXPECT_EQ(object.GetChoicePosition(20000 + top, 20000 + red), -1);
    EXPECT_EQ(object.GetChoicePosition(-1, m1), ModelPosition(object, m1));
    EXPECT_GE(ModelPosition(object, m1), 0);

    // Here types and choices are plain ranks, and the last argument tells the kind: 1 for model
    // finishes, 2 for block finishes. Another kind, such as 7, finds nothing.
    EXPECT_EQ(object.GetPossibleChoice(colour, 0, 2), red);
    EXPECT_EQ(object.GetPossibleChoice(colour, 3, 2), -1);
    EXPECT_EQ(object.GetPossibleChoice(handles, 1, 1), h2);
    EXPECT_EQ(object.GetPossibleChoice(handles, 0, 7), -1);
    // Filled beforehand to show that the call replaces the contents instead of appending to them.
    LSSHORT list = Shorts({9, 9});
    EXPECT_EQ(object.GetPossibleChoices(top, 2, &list), 1);
    EXPECT_EQ(Items(list), (std::vector<int16_t>{int16_t(t1), int16_t(t2)}));
    // An unknown kind fails, and it also empties the list, so no choices from the call before
    // remain in it.
    EXPECT_EQ(object.GetPossibleChoices(top, 5, &list), 0);
    EXPECT_EQ(list.count, 0);
    list.Destroy();
}

TEST_F(Config, ConfigurationTextAndAChoiceOutsideThePossibleList) {
    const auto [ids, positions] = Texts(object);
    EXPECT_EQ(ids, Join({-1, 10000 + fronts, 10000 + glass, 10000 + handles, 20000 + colour,
                         20000 + top}));
    // Line by line: the model's position, ash 1 in fronts, clear 0 in glass, h2 1 in handles,
    // green 1 in colour, t1 0 in top.
    EXPECT_EQ(positions, Join({ModelPosition(object, m1), 1, 0, 1, 1, 0}));

    // A stored choice that is not among the line's possible choices shows as -1.
    OBJECT o = object;
    // Each stored choice is foreign to its line: stray is in no type, and l1 belongs to legs while
    // slot 2 is the handles line. The slots keep them; only the positions text shows -1.
    o.blockChoices[1] = int16_t(stray);
    o.modelChoices[2] = int16_t(l1);
    EXPECT_EQ(Texts(o).second, Join({ModelPosition(object, m1), 1, 0, -1, 1, -1}));

    // An article that takes a model but has none keeps the model line as line 0.
    o = object;
    o.model = -1;
    const auto [noModelIds, noModelPositions] = Texts(o);
    EXPECT_EQ(noModelIds, Join({-1, 20000 + colour, 20000 + top}));
    EXPECT_EQ(noModelPositions, Join({-1, 1, 0}));

    // Without a model the lines are the block's alone.
    o = object;
    // The model rank is still stored here. The flags alone decide whether the model and its finish
    // lines appear.
    o.blockFlags &= uint16_t(~0x0202);
    EXPECT_EQ(Texts(o).first, Join({20000 + colour, 20000 + top}));

    // A buffer too small gets a cut, terminated text.
    char small[6] = "zzzzz", other[6] = "zzzzz";
    // The size counts the NUL, so 4 leaves room for three characters of the id text: "-1,".
    EXPECT_EQ(object.GetFinishesConfigText(small, other, 4), 1);
    EXPECT_EQ(std::string(small), "-1,");
    EXPECT_EQ(object.GetFinishesConfigText(nullptr, other, 4), 0);
}

TEST_F(Config, PositionTextsAndChoiceIdsConvertLineByLine) {
    LSSHORT ids = Shorts(), values = Shorts();
    const std::string idText = Join({-1, 10000 + fronts, 20000 + colour, 20000 + top});
    // Five positions meet four option ids. Position 5 is beyond top's two choices and gives 19999,
    // the coded no choice of a block line; the fifth position has no option id and gives a bare
    // -1.
    ASSERT_EQ(object.ParseConfigPositions(&ids, &values, idText.c_str(), "0,1,2,5,1"), 1);
    EXPECT_EQ(Items(values),
              (std::vector<int16_t>{int16_t(object.GetChoiceIdAt(-1, 0)), int16_t(10000 + ash),
                                    int16_t(20000 + blue), 19999, -1}));
    // Back to positions: the choice ids in place, the missing choice as -1.
    std::vector<char> idOut(64), positionOut(64);
    // The way back loses what named no choice: top's 5 returns as -1, while the first three
    // positions come back unchanged.
    ASSERT_EQ(object.ConfigToText(&ids, &values, idOut.data(), positionOut.data(), 64), 1);
    EXPECT_EQ(std::string(idOut.data()), idText);
    EXPECT_EQ(std::string(positionOut.data()), "0,1,2,-1,-1");
    EXPECT_EQ(object.ConfigToText(&ids, &values, nullptr, positionOut.data(), 64), 0);

    // Item by item, each against the option id of the same index.
    LSSHORT two = Shorts({int16_t(20000 + top), int16_t(20000 + colour)});
    LSSHORT positions = Shorts({1, 1});
    ASSERT_EQ(object.PositionsToChoiceIds(&two, &positions), 1);
    EXPECT_EQ(Items(positions),
              (std::vector<int16_t>{int16_t(20000 + t2), int16_t(20000 + green)}));
    ASSERT_EQ(object.ChoiceIdsToPositions(&two, &positions), 1);
    EXPECT_EQ(Items(positions), (std::vector<int16_t>{1, 1}));
    LIST wrong;
    std::memset(&wrong, 0, sizeof wrong);
    // Items of 4 bytes instead of 2: the conversion refuses such a list and returns 0.
    wrong.Create(8, 4);
    EXPECT_EQ(object.PositionsToChoiceIds(&two, static_cast<LSSHORT*>(&wrong)), 0);
    wrong.Destroy();
    for (LSSHORT* l : {&ids, &values, &two, &positions})
        l->Destroy();
}

TEST_F(Config, OneLineChangesAndTheKindsNumberTheLines) {
    struct Case {
        const char* what;
        int line, position, kind;
        int model;
        std::vector<int16_t> modelSlots, blockSlots;
    };
    // The object's own choices, for the changes that change nothing.
    const std::vector<int16_t> ownModel = {int16_t(ash), int16_t(clear), int16_t(h2)},
                               ownBlock = {int16_t(green), int16_t(t1)};
    // Four lines precede the block lines (model, fronts, glass, handles). A kind 2 line of INT_MAX
    // plus that offset would overflow an int, so the extreme lines must change nothing, just like
    // -10 and 9.
    const std::vector<Case> cases = {
        {"model finish line by its absolute number",
         3,
         0,
         0,
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h1)},
         {int16_t(green), int16_t(t1)}},
        {"model finish line by its kind",
         2,
         0,
         1,
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h1)},
         {int16_t(green), int16_t(t1)}},
        {"block line by its kind",
         1,
         1,
         2,
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h2)},
         {int16_t(green), int16_t(t2)}},
        {"a glass line opened by ash",
         1,
         1,
         1,
         m1,
         {int16_t(ash), int16_t(frosted), int16_t(h2)},
         {int16_t(green), int16_t(t1)}},
        {"the same choice changes nothing", 0, 1, 2, m1, ownModel, ownBlock},
        {"a position beyond the list", 0, 3, 2, m1, ownModel, ownBlock},
        {"a line beyond the configuration", 9, 0, 0, m1, ownModel, ownBlock},
        {"a negative line", -10, 0, 2, m1, ownModel, ownBlock},
        {"the largest line does not wrap round", std::numeric_limits<int>::max(), 0, 2, m1,
         ownModel, ownBlock},
        {"the smallest line does not wrap round", std::numeric_limits<int>::min(), 0, 1, m1,
         ownModel, ownBlock},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = object;
        // The result is 1 even when the line or position does not exist, so only the comparisons
        // below tell a change from a refusal.
        EXPECT_EQ(o.ModifyFinishesConfig(k.line, k.position, k.kind), 1);
        EXPECT_EQ(+o.model, k.model);
        std::vector<int16_t> wantModel = k.modelSlots, wantBlock = k.blockSlots;
        // Cases list only the leading slots. Padding with -1 makes the comparison cover the whole
        // array, so a stray write into a later slot fails too.
        wantModel.resize(kObjectChoiceCount, -1);
        wantBlock.resize(kObjectChoiceCount, -1);
        EXPECT_EQ(Slots(o.modelChoices, kObjectChoiceCount), wantModel);
        EXPECT_EQ(Slots(o.blockChoices, kObjectChoiceCount), wantBlock);
    }
}

// The steps build on one object, so each line number refers to the lines left by the step before.
TEST_F(Config, TheCatalogueCascadesOnAChangedChoice) {
    // White closes the glass line that ash opened; the handles move up.
    OBJECT o = object;
    // Slot 1 held clear for the glass line. That line goes with ash, so h2 moves from slot 2 to
    // slot 1 and the freed slot becomes -1.
    ASSERT_EQ(o.ModifyFinishesConfig(0, 0, 1), 1);
    EXPECT_EQ((Slots(o.modelChoices, 3)), (std::vector<int16_t>{int16_t(white), int16_t(h2), -1}));
    // Blue opens an edge line right below the colour line; red closes it again.
    ASSERT_EQ(o.ModifyFinishesConfig(0, 2, 2), 1);
    // The new edge line starts without a choice, and t1 moves down to slot 2 instead of being
    // overwritten.
    EXPECT_EQ((Slots(o.blockChoices, 3)), (std::vector<int16_t>{int16_t(blue), -1, int16_t(t1)}));
    EXPECT_EQ(Texts(o).first, Join({-1, 10000 + fronts, 10000 + handles, 20000 + colour,
                                    20000 + edge, 20000 + top}));
    ASSERT_EQ(o.ModifyFinishesConfig(1, 1, 2), 1);
    EXPECT_EQ((Slots(o.blockChoices, 3)),
              (std::vector<int16_t>{int16_t(blue), int16_t(e2), int16_t(t1)}));
    // Closing the edge line drops e2 with it, and t1 returns to slot 1.
    ASSERT_EQ(o.ModifyFinishesConfig(0, 0, 2), 1);
    EXPECT_EQ((Slots(o.blockChoices, 3)), (std::vector<int16_t>{int16_t(red), int16_t(t1), -1}));
}

// Each position goes to the next line of the configuration as the earlier positions have left it,
// so a choice that opens a line, or another model, changes what the following numbers mean.
TEST_F(Config, PositionTextsApplyLineAfterLine) {
    const int p1 = ModelPosition(object, m1), p2 = ModelPosition(object, m2);
    // At -1 the text would name no model, and the case that switches to M2 would test nothing.
    ASSERT_GE(p2, 0);
    struct Case {
        const char* what;
        uint16_t dropFlags;
        std::string text;
        int model;
        std::vector<int16_t> modelSlots, blockSlots;
    };
    // Traced for the switch to M2, where the text is p2,1,2,0: p2 takes M2, 1 picks l2 on its legs
    // line, 2 picks blue, which opens edge, and 0 picks e1 there. No number is left for top, so it
    // keeps t1.
    const std::vector<Case> cases = {
        {"without model the first line is a block line",
         0x0202,
         "2",
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h2)},
         {int16_t(blue), -1, int16_t(t1)}},
        {"a position beyond a line leaves it, the others apply",
         0,
         Join({p1, 7, 1, 0, 0, 1}),
         m1,
         {int16_t(ash), int16_t(frosted), int16_t(h1)},
         {int16_t(red), int16_t(t2)}},
        {"another model empties its choices, the next lines are the new model's",
         0,
         Join({p2, 1, 2, 0}),
         m2,
         {int16_t(l2)},
         {int16_t(blue), int16_t(e1), int16_t(t1)}},
        {"a cascade in the text: blue's edge line takes the next position",
         0x0202,
         "2,1,1",
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h2)},
         {int16_t(blue), int16_t(e2), int16_t(t2)}},
        {"an empty text changes nothing",
         0,
         "",
         m1,
         {int16_t(ash), int16_t(clear), int16_t(h2)},
         {int16_t(green), int16_t(t1)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = object;
        o.blockFlags &= uint16_t(~k.dropFlags);
        EXPECT_EQ(o.SetFinishesConfigFromText(k.text.c_str()), 1);
        EXPECT_EQ(+o.model, k.model);
        std::vector<int16_t> wantModel = k.modelSlots, wantBlock = k.blockSlots;
        wantModel.resize(kObjectChoiceCount, -1);
        wantBlock.resize(kObjectChoiceCount, -1);
        EXPECT_EQ(Slots(o.modelChoices, kObjectChoiceCount), wantModel);
        EXPECT_EQ(Slots(o.blockChoices, kObjectChoiceCount), wantBlock);
    }
    // The text written is the text read.
    OBJECT o = object;
    // Green opens no line, so M2 has exactly four: model, legs, colour and top. With four
    // positions given, the text read back can match in full.
    ASSERT_EQ(o.SetFinishesConfigFromText(Join({p2, 0, 1, 1}).c_str()), 1);
    EXPECT_EQ(Texts(o).second, Join({p2, 0, 1, 1}));
}

// Damaged input is no error here: the call returns 1, entries that name no choice are passed over,
// and the object must stay consistent whatever was applied before them.
TEST_F(Config, DamagedPositionTextsLeaveACoherentObject) {
    // Ten thousand positions, far more than the object has lines or choice slots.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += i ? ",1" : "1";
    std::vector<std::string> texts = {
        ",",
        "1,",
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "1,,2",
        "-1,-2,-3",
        "99999999999999999999,4294967297",
        "-32769,32768,65536",
        "abc,\x01\xff",
        "  ,  1  ,",
        many,
    };
    // Every cut of a valid text, and the text lengthened by junk.
    const std::string valid = Join({ModelPosition(object, m2), 1, 2, 0, 1});
    // Starts at the empty text and ends at the full one, so some cuts stop right after a comma.
    for (size_t n = 0; n <= valid.size(); ++n)
        texts.push_back(valid.substr(0, n));
    texts.push_back(valid + ",1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        OBJECT o = object;
        EXPECT_EQ(o.SetFinishesConfigFromText(text.c_str()), 1);
        // Whatever the text, each line holds one of its possible choices or nothing.
        LSSHORT ids = Shorts(), choices = Shorts(), mt = Shorts(), mc = Shorts(), bt = Shorts(),
                bc = Shorts();
        int16_t m = -1;
        o.GetFinishes(&m, &mt, &mc, &bt, &bc);
        // Joins the model and the four finish lists into two parallel lists of coded ids, where
        // index i is the same line in both.
        FINISHCONFIG_Join(&ids, &choices, m, &mt, &mc, &bt, &bc);
        for (int i = 0; i < ids.count; ++i) {
            int16_t id = -1, choice = -1;
            ids.GetItem(&id, i, 0);
            choices.GetItem(&choice, i, 0);
            int16_t plain = choice;
            // Takes the kind offset off a copy, so 9999 and 19999 both become -1 and one test
            // covers every kind. The coded value is kept because GetChoicePosition expects it.
            FINISHCONFIG_DecodeOptionId(nullptr, &plain, nullptr);
            if (plain != -1) {
                EXPECT_GE(o.GetChoicePosition(id, choice), 0) << "line " << i;
            }
        }
        EXPECT_EQ(
            o.GetFinishesConfigText(std::vector<char>(64).data(), std::vector<char>(64).data(), 64),
            1);
        for (LSSHORT* l : {&ids, &choices, &mt, &mc, &bt, &bc})
            l->Destroy();
    }
    // Positions that name no choice leave every line as it was.
    OBJECT o = object;
    // A position of -1 does not clear a line's choice; it leaves the line alone. A null text
    // likewise changes nothing and returns 1.
    EXPECT_EQ(o.SetFinishesConfigFromText("-1,-1,-1,-1,-1,-1"), 1);
    EXPECT_EQ(Slots(o.modelChoices, 16), Slots(object.modelChoices, 16));
    EXPECT_EQ(Slots(o.blockChoices, 16), Slots(object.blockChoices, 16));
    EXPECT_EQ(o.SetFinishesConfigFromText(nullptr), 1);
    EXPECT_EQ(Slots(o.blockChoices, 16), Slots(object.blockChoices, 16));
}

TEST_F(Config, SeededRandomTextsNeverBreakTheObject) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(36);
    const char alphabet[] = "0123456789,-, 9";
    for (int round = 0; round < 200; ++round) {
        std::string text(size_t(rng() % 40), ' ');
        // The alphabet favours digits, commas and minus signs, so many texts come close to valid
        // ones. Subtracting 1 keeps the terminating NUL out of the draw.
        for (char& ch : text)
            ch = alphabet[rng() % (sizeof alphabet - 1)];
        OBJECT o = object;
        EXPECT_EQ(o.SetFinishesConfigFromText(text.c_str()), 1) << text;
        // A text may switch the model, so the result need not be M1, but it must be a model from
        // the object's possible list or none.
        EXPECT_TRUE(o.model == m1 || o.model == -1 || o.FindPossibleChoice(-1, o.model, 0) >= 0)
            << text;
    }
}

// The stored choices are plain ranks, so they survive when the catalogue cannot be found. Changing
// a single line reports 0, whereas applying a text still returns 1 and leaves the object as it
// was.
TEST_F(Config, WithoutCatalogueNothingIsLost) {
    OBJECT lost = object;
    std::strcpy(lost.catalog, "NOSUCHCAT");
    EXPECT_EQ(lost.ModifyFinishesConfig(0, 0, 2), 0);
    EXPECT_EQ(lost.SetFinishesConfigFromText("1,1,1"), 1);
    EXPECT_EQ(Slots(lost.modelChoices, 16), Slots(object.modelChoices, 16));
    EXPECT_EQ(Slots(lost.blockChoices, 16), Slots(object.blockChoices, 16));
    EXPECT_EQ(+lost.model, m1);
    EXPECT_EQ(lost.GetPossibleChoice(colour, 0, 2), -1);
    // Filled beforehand to show that a failed lookup empties both texts.
    char code[16] = "x", name[31] = "x";
    EXPECT_EQ(lost.GetFinishChoiceCodeAndName(20000 + red, code, name), 0);
    EXPECT_STREQ(code, "");
    EXPECT_STREQ(name, "");
}

TEST_F(Config, CodesAndNamesOfChoicesAndFinishTypes) {
    char code[16], name[31];
    EXPECT_EQ(object.GetFinishCodeAndName(20000 + colour, 1, code, name), 1);
    EXPECT_STREQ(code, "V");
    EXPECT_STREQ(name, "V");
    EXPECT_EQ(object.GetFinishCodeAndName(10000 + handles, 0, code, name), 1);
    EXPECT_STREQ(code, "H1");
    EXPECT_EQ(object.GetFinishCodeAndName(-1, ModelPosition(object, m1), code, name), 1);
    // A model's code joins its name and the number it was created with: M1 and 7 give "M1_7".
    EXPECT_STREQ(code, "M1_7");
    // A position without choice: 0 and empty texts.
    std::strcpy(code, "old");
    std::strcpy(name, "old");
    // Colour has three choices, at positions 0 to 2, so 3 is just past the end.
    EXPECT_EQ(object.GetFinishCodeAndName(20000 + colour, 3, code, name), 0);
    EXPECT_STREQ(code, "");
    EXPECT_STREQ(name, "");

    // The name buffer may be null when only the code is wanted.
    EXPECT_EQ(object.GetFinishChoiceCodeAndName(20000 + t2, code, nullptr), 1);
    EXPECT_STREQ(code, "T2");
    // 19999 is the coded no choice of a block line, so there is nothing to name.
    EXPECT_EQ(object.GetFinishChoiceCodeAndName(19999, code, name), 0);

    char typeName[32];
    EXPECT_EQ(OBJECT::GetFinishTypeNameById("DEMO", 10000 + legs, typeName), 1);
    EXPECT_STREQ(typeName, "Legs");
    EXPECT_EQ(OBJECT::GetFinishTypeNameById("DEMO", 20000 + top, typeName), 1);
    EXPECT_STREQ(typeName, "type");
    char tiny[3];
    // Three bytes hold two characters and the NUL, so "Fronts" is cut to "Fr" and the call still
    // succeeds.
    EXPECT_EQ(OBJECT::GetFinishTypeNameById("DEMO", 10000 + fronts, tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "Fr");
    EXPECT_EQ(OBJECT::GetFinishTypeNameById("NOSUCHCAT", 10000 + legs, typeName), 0);
    EXPECT_STREQ(typeName, "");
    EXPECT_EQ(OBJECT::GetFinishTypeNameById(nullptr, 10000 + legs, typeName), 0);
}

} // namespace
