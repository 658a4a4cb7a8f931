// Models, options and finishes of one object: availability in its price variants, setting and
// comparing choices, applying them with a decision, the finishes text and its reader (also on
// damaged texts), and the reports built from them.
#include "finish_fixture.h"

#include "engine/base/questions.h"
#include "engine/base/hooks.h"
#include "platform/user/ui_driver.h"

#include <random>

using namespace finishtest;

namespace {

// The tests build a small catalogue of models, finish types and choices, then run an object's
// finish calls against it and compare return values, slots and texts. Finishes go in as ranks,
// lists, code strings or separator texts, land in the object's model rank and its two arrays of 16
// choice slots, and are read back from there. Rank -1 marks an unset model or slot. The fixture
// holds one prepared object that the tests copy before changing it. The questions switch, the
// queued answers and the message box log live outside the object, so they are put back around each
// test.
constexpr int kIdYes = 6, kIdNo = 7;

// A model with two finish types (fronts, handles), a block finish type on a block of the test
// category, and an object of that block with the model's finishes checked against prices.
class Finishes : public DemoFinishes {
  protected:
    // Ranks are handed down from step to step, so the order matters: choices first, then the types
    // that list them, then the model and block that name the types, and the object last, once its
    // block has an element. The object ends with ASH and H2 as model choices and V as block
    // choice.
    void SetUp() override {
        DemoFinishes::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this return the
        // lines below would go on to use a catalogue that may not be there.
        if (HasFatalFailure()) return;
        white = ModelChoice("WHITE");
        ash = ModelChoice("ASH");
        h1 = ModelChoice("H1");
        h2 = ModelChoice("H2");
        fronts = ModelType("Fronts", {int16_t(white), int16_t(ash)}, 4);
        handles = ModelType("Handles", {int16_t(h1), int16_t(h2)}, 5);
        model = Model("M1", 7, {int16_t(fronts), int16_t(handles)});
        red = BlockChoice("R");
        green = BlockChoice("V");
        colour = BlockType({int16_t(red), int16_t(green)});
        block = Block(0, "BK", colour, 0, red);
        Element(block, "UNIT", 0, 600, 560, 720);
        object = Object(block, 0);
        // 0x0202 joins two bits that the tests also use apart: with both clear the object has no
        // model finishes, and with 0x0002 alone it has them but they are not checked against
        // prices.
        object.blockFlags |= 0x0202 | kObjBlockPriced;
        object.model = int16_t(model);
        object.modelChoices[0] = int16_t(ash);
        object.modelChoices[1] = int16_t(h2);
        object.blockChoices[0] = int16_t(green);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
    }
    void TearDown() override {
        // One test switches the questions off, and the switch is not part of the fixture, so it is
        // turned on again here for whatever runs next.
        A10006(1);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        DemoFinishes::TearDown();
    }
    // Expects the writer to return 1, so it suits only objects whose catalogue can be found; the
    // case of a missing catalogue calls GetFinishesAsText directly.
    std::string Text(const OBJECT& o) {
        char out[kFinishesTextSize];
        EXPECT_EQ(o.GetFinishesAsText(out), 1);
        return out;
    }
    // The finishes text opens with the catalogue's saved value in decimal, so expected texts must
    // take it from the open catalogue instead of a constant.
    std::string Stamp() { return std::to_string(c_->saved); }

    int white = -1, ash = -1, h1 = -1, h2 = -1, fronts = -1, handles = -1, model = -1;
    int red = -1, green = -1, colour = -1, block = -1;
    OBJECT object;
};

TEST_F(Finishes, OptionListsAndGetFinishes) {
    LSSHORT options = Shorts({});
    ASSERT_EQ(object.GetModelOptions(&options), 1);
    EXPECT_EQ(Items(options), (std::vector<int16_t>{int16_t(fronts), int16_t(handles)}));
    ASSERT_EQ(object.GetBlockOptions(&options), 1);
    EXPECT_EQ(Items(options), (std::vector<int16_t>{int16_t(colour)}));

    // 99 and the lists holding 5 are leftovers on purpose: the results below contain neither,
    // which shows that GetFinishes replaces what it is given and does not append.
    int16_t m = 99;
    LSSHORT mo = Shorts({5}), mc = Shorts({5}), bo = Shorts({}), bc = Shorts({});
    object.GetFinishes(&m, &mo, &mc, &bo, &bc);
    EXPECT_EQ(m, model);
    EXPECT_EQ(Items(mc), (std::vector<int16_t>{int16_t(ash), int16_t(h2)}));
    EXPECT_EQ(Items(bc), (std::vector<int16_t>{int16_t(green)}));

    // Without model finishes the model lists stay as the caller passed them.
    OBJECT plain = object;
    // Both bits go, since either one alone would still leave the object with model finishes.
    plain.blockFlags &= uint16_t(~0x0202);
    LSSHORT keep = Shorts({5});
    // The block lists may be null when the caller does not want them. The model rank is still
    // written, as -1, although the model lists are left alone.
    plain.GetFinishes(&m, &keep, &keep, nullptr, nullptr);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(Items(keep), (std::vector<int16_t>{5}));

    // Without catalogue: the model list is untouched (1), the block list gives 0.
    OBJECT lost = object;
    std::strcpy(lost.catalog, "NOSUCHCAT");
    EXPECT_EQ(lost.GetModelOptions(&keep), 1);
    EXPECT_EQ(Items(keep), (std::vector<int16_t>{5}));
    EXPECT_EQ(lost.GetBlockOptions(&keep), 0);
    // The lists are released by hand, including those a call has refilled.
    for (LSSHORT* l : {&options, &mo, &mc, &bo, &bc, &keep})
        l->Destroy();
}

TEST_F(Finishes, SettingComparingAndClearing) {
    OBJECT o = object;
    // Setting the model the object already has returns 0 and keeps the choices, while a real
    // change returns 1 and unsets them, because choices belong to the model they were made for.
    EXPECT_EQ(o.SetModel(model), 0);
    EXPECT_EQ(+o.modelChoices[0], ash);
    EXPECT_EQ(o.SetModel(-1), 1);
    EXPECT_EQ(+o.modelChoices[0], -1);

    // Lists longer than the 16 slots keep their first 16 items.
    std::vector<int16_t> many(20);
    // Values equal their index, so slot 15 must hold 15 and the items 16 to 19 have nowhere to go.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int16_t(i);
    LSSHORT l = Shorts(many);
    o.SetModelChoices(&l);
    o.SetBlockChoices(&l);
    EXPECT_EQ(+o.modelChoices[15], 15);
    EXPECT_EQ(+o.blockChoices[15], 15);

    // Three model choices: the first three compared and the fourth slot must be unset.
    LSSHORT three = Shorts({3, 4, 5}), none = Shorts({});
    o.ClearFinishes();
    EXPECT_EQ(+o.model, -1);
    // The bitwise and of the two slots is -1 only if both are -1, so one comparison covers both
    // arrays.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(+o.modelChoices[i] & o.blockChoices[i], -1);
    o.SetModelChoices(&three);
    EXPECT_EQ(o.HasSameFinishes(-1, &three, &none), 1);
    // Slots 0 to 2 still match the list 3, 4, 5; the 9 in the slot just after them is enough to
    // make the finishes differ.
    o.modelChoices[3] = 9;
    EXPECT_EQ(o.HasSameFinishes(-1, &three, &none), 0);
    o.modelChoices[3] = -1;
    EXPECT_EQ(o.HasSameFinishes(2, &three, &none), 0) << "another model";
    // An empty list asks for slot 0 to be unset, so a single block choice already breaks the
    // match.
    o.blockChoices[0] = 1;
    EXPECT_EQ(o.HasSameFinishes(-1, &three, &none), 0);
    // A full list of 16 has no slot after it to check.
    LSSHORT sixteen = Shorts(std::vector<int16_t>(16, 2));
    o.SetBlockChoices(&sixteen);
    EXPECT_EQ(o.HasSameFinishes(-1, &three, &sixteen), 1);
    for (LSSHORT* x : {&l, &three, &none, &sixteen})
        x->Destroy();
}

// Price lists are indexed by variant: {kNoPrice, 500} has no price in variant 0 and 500 in variant
// 1. A choice without a price of its own can link to another choice, and the check follows the
// links until it meets a fixed price, a price list or a repeat.
TEST_F(Finishes, AvailabilityInThePriceVariant) {
    // Variant 1 of the object: the model and one choice are priced there.
    const int priced = Model("MP", 8, {int16_t(fronts)}, {kNoPrice, 500});
    const int unpriced = Model("MU", 9, {int16_t(fronts)}, {500, kNoPrice});
    const int perVariant = ModelChoice("PV", {kNoPrice, 120});
    const int notThere = ModelChoice("NV", {120, kNoPrice});
    const int linked = ModelChoice("LK", {}, 0, perVariant);
    const int linkedAway = ModelChoice("LA", {}, 0, notThere);
    // The fixed price of 250 has to win over the link, as the linked choice has no price in
    // variant 1 and would turn the answer to 0.
    const int fixed = ModelChoice("FX", {}, 250, notThere);
    // A new choice takes the current count as its rank, so passing the count as link makes the
    // choice point to itself.
    const int self = ModelChoice("SF", {}, 0, c_->UseList(kCatListModelChoices)->count);
    // A cycle of three links with no price at all.
    const int base = c_->UseList(kCatListModelChoices)->count;
    ModelChoice("C0", {}, 0, base + 1);
    ModelChoice("C1", {}, 0, base + 2);
    ModelChoice("C2", {}, 0, base);
    OBJECT o = object;
    o.modelPriceVariant = 1;
    struct Case {
        const char* what;
        int model;
        std::vector<int16_t> choices;
        int want;
    };
    const Case cases[] = {
        {"priced model", priced, {}, 1},
        {"model without price in the variant", unpriced, {}, 0},
        {"no model asked", -1, {}, 1},
        {"choice priced in the variant", -1, {int16_t(perVariant)}, 1},
        {"choice not priced in the variant", -1, {int16_t(notThere)}, 0},
        {"unset choice", -1, {-1}, 0},
        {"link to a priced choice", -1, {int16_t(linked)}, 1},
        {"link to an unpriced choice", -1, {int16_t(linkedAway)}, 0},
        {"a fixed price ends the walk", -1, {int16_t(fixed)}, 1},
        {"a link to itself ends the walk", -1, {int16_t(self)}, 1},
        {"a cycle of links ends", -1, {int16_t(base)}, 1},
        {"every choice must pass", priced, {int16_t(perVariant), int16_t(notThere)}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(o.IsInModel(k.model, k.choices.data(), int(k.choices.size())), k.want);
        // Unpriced objects and unchecked model finishes accept everything.
        OBJECT free = o;
        // Without this flag all twelve cases must give 1, also those that want 0 above.
        free.blockFlags &= uint16_t(~kObjBlockPriced);
        EXPECT_EQ(free.IsInModel(k.model, k.choices.data(), int(k.choices.size())), 1);
        OBJECT unchecked = o;
        // Here the finishes stay switched on through 0x0002 and only the price check, 0x0200, is
        // taken away.
        unchecked.blockFlags = uint16_t((unchecked.blockFlags & ~0x0200) | 0x0002);
        EXPECT_EQ(unchecked.IsInModel(k.model, k.choices.data(), int(k.choices.size())), 1);
    }

    // The object as a whole, and the report of its first unavailable finish.
    o.model = int16_t(priced);
    o.modelChoices[0] = int16_t(perVariant);
    // An unset slot is passed over when the object is checked as a whole, unlike an explicit -1
    // handed to IsInModel, which gives 0 in the cases above.
    o.modelChoices[1] = -1;
    o.blockChoices[0] = -1;
    EXPECT_EQ(o.AreFinishesAvailable(), 1);
    char report[kFinishesTextSize];
    ASSERT_EQ(o.GetFinishesNonExistenceText(report), 1);
    EXPECT_STREQ(report, "");
    o.modelChoices[1] = int16_t(notThere);
    EXPECT_EQ(o.AreFinishesAvailable(), 0);
    o.GetFinishesNonExistenceText(report);
    EXPECT_STREQ(report, "Cette référence n'existe pas dans cette finition !\r\n(NV)");
    // The choice NV is still set and still unavailable, so the report naming MU shows that the
    // model is tested first and only the first problem is told.
    o.model = int16_t(unpriced);
    EXPECT_EQ(o.AreFinishesAvailable(), 0);
    o.GetFinishesNonExistenceText(report);
    EXPECT_STREQ(report, "Cette référence n'existe pas dans ce modèle !\r\n(MU)");
}

// Availability goes down through the constituents a block calls, so a block that calls itself must
// end with the answer 0 instead of endless recursion. The same stored call is then pointed at
// another block, stripped of its element and switched off in turn.
TEST_F(Finishes, ConstituentCallsThatNestTooDeepOrCallThemselvesAreNotAvailable) {
    // Constituents are kept in one cluster per block, found by the block's rank. The clusters are
    // filled up to the block count before and after blocks are added, so that BlockRank(loop)
    // names an existing cluster.
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    // A block whose constituent is itself, with the finishes following the parent's.
    const int loop = Block(0x0200 | kObjBlockPriced);
    // The flag must be on the block before the object is made from it, as the object takes its own
    // copy; the assertion on blockFlags3 checks that it arrived.
    UseBlock(loop)->flags0 |= 0x0040; // the object's third block flags
    Element(loop, "LOOP", 0, 600, 560, 720);
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    COMPONENT k;
    // Fields not set below must read as zero, since the whole record is stored in the catalogue.
    std::memset(&k, 0, sizeof k);
    k.category = int16_t(cat_);
    k.rank = int16_t(loop);
    k.element = 0;
    k.flags = COMPF_BY_INDEX;
    k.flags2 = 0x0040;
    k.quantity = 100;
    k.position.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
    ASSERT_EQ(c_->UseVList(kCatListComponents)->AddItemInCluster(&k, BlockRank(loop)), 1);
    OBJECT o = Object(loop, 0);
    ASSERT_TRUE(o.blockFlags3 & 0x0040);
    o.blockFlags |= 0x0200 | kObjBlockPriced;
    // The path is loop, loop, loop and so on, with no block in it that could settle the answer as
    // available.
    EXPECT_EQ(o.IsInModel(-1, nullptr, 0), 0);
    // A constituent of another block that is available: the parent is too.
    const int child = Block(0x0200 | kObjBlockPriced);
    Element(child, "CHILD", 0, 100, 100, 100);
    while (c_->UseVList(kCatListComponents)->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(c_->UseVList(kCatListComponents)->AddCluster(nullptr, 0), 1);
    // This points at the stored constituent, so the edits below change the catalogue itself and
    // the next IsInModel call sees them. It is taken after the last cluster has been added.
    auto* call = static_cast<COMPONENT*>(
        c_->UseVList(kCatListComponents)->UseItemInCluster(BlockRank(loop), 0));
    call->rank = int16_t(child);
    EXPECT_EQ(o.IsInModel(-1, nullptr, 0), 1);
    // A constituent without element: not available.
    call->flags = 0;
    // The called block is still the available child, so the 0 comes from the call no longer naming
    // an element.
    call->element = -1;
    EXPECT_EQ(o.IsInModel(-1, nullptr, 0), 0);
    call->flags = COMPF_BY_INDEX;
    // The call is the self-reference again, which gave 0 earlier, so the 1 expected after
    // switching it off can only come from the call being skipped.
    call->rank = int16_t(loop);
    // Switched off, the call is not checked.
    static_cast<COMPONENT*>(c_->UseVList(kCatListComponents)->UseItemInCluster(BlockRank(loop), 0))
        ->flags |= 0x0002;
    EXPECT_EQ(o.IsInModel(-1, nullptr, 0), 1);
}

// Trying a choice means looking for an element made for it, which could change the object; the
// test requires that the object is left as it was. The block has an element for OAK and none for
// TEAK, so only OAK is possible.
TEST_F(Finishes, BlockChoiceOnACopyAndTheObjectKeepsItsElement) {
    const int oak = BlockChoice("OAK"), teak = BlockChoice("TEAK");
    const int woods = BlockType({int16_t(oak), int16_t(teak)});
    const int b = Block(0, "", woods);
    Element(b, "DOOR_OAK", ELEMF_FOR_CHOICE, 600, 560, 720, oak);
    OBJECT o = Object(b, 0);
    o.blockFlags |= kObjBlockPriced;
    // The whole object is compared byte by byte after the three trials, so a change to any field
    // would show, not only one to the element.
    const OBJECT before = o;
    EXPECT_EQ(o.IsBlockChoicePossible(oak), 1);
    EXPECT_EQ(o.IsBlockChoicePossible(teak), 0) << "no element for the choice";
    EXPECT_EQ(o.IsBlockChoicePossible(-1), 0);
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
    // The last argument tells the two kinds of type apart, 0 for a block type and 1 for a model
    // type, and the one before it is the line of the type.
    EXPECT_EQ(o.GetFirstPossibleChoice(woods, 0, 0), oak);
    EXPECT_EQ(o.HasPossibleBlockChoice(woods), 1);
    LSSHORT ranks = Shorts({});
    ASSERT_EQ(o.GetPossibleBlockChoices(woods, &ranks, nullptr), 1);
    EXPECT_EQ(Items(ranks), (std::vector<int16_t>{int16_t(oak)}));
    ranks.Destroy();
    EXPECT_EQ(o.GetFirstPossibleChoice(woods, 1, 0), oak) << "other lines are not tested";
    // This block was made without a default choice, whereas the fixture's block names red as its
    // default.
    EXPECT_EQ(o.GetDefaultChoice(woods, 0), -1);
    EXPECT_EQ(object.GetDefaultChoice(colour, 0), red);
    // The default comes from the type and not from the object, which carries ash.
    EXPECT_EQ(object.GetDefaultChoice(fronts, 1), white);
    EXPECT_EQ(object.GetDefaultChoice(woods, 0), -1) << "a type the block does not name";
}

TEST_F(Finishes, PossibleModelsAndModelChoices) {
    const int priced = ModelChoice("PV", {kNoPrice, 120});
    const int gone = ModelChoice("NV", {120, kNoPrice});
    const int type = ModelType("Tops", {int16_t(priced), int16_t(gone)});
    OBJECT o = object;
    // In variant 1 PV costs 120 and NV has no price; in variant 0 it would be the other way round.
    o.modelPriceVariant = 1;
    LSSHORT ranks = Shorts({});
    ASSERT_EQ(o.GetPossibleModelChoices(type, &ranks, nullptr), 1);
    EXPECT_EQ(Items(ranks), (std::vector<int16_t>{int16_t(priced)}));
    EXPECT_EQ(o.HasPossibleModelChoice(type), 1);
    EXPECT_EQ(o.GetFirstPossibleChoice(type, 0, 1), priced);
    // Unchecked model finishes list every choice.
    o.blockFlags = uint16_t((o.blockFlags & ~0x0200) | 0x0002);
    // The list still holds one item from the call before, so a count of 2 also shows that it is
    // refilled and not extended.
    ASSERT_EQ(o.GetPossibleModelChoices(type, &ranks, nullptr), 1);
    EXPECT_EQ(ranks.count, 2);
    // No model finishes: no models.
    o.blockFlags &= uint16_t(~0x0002);
    // Two items are put in beforehand so that the count of 0 proves the list was emptied.
    LSSHORT models = Shorts({1, 2});
    ASSERT_EQ(o.GetPossibleModels(nullptr, &models), 1);
    EXPECT_EQ(models.count, 0);
    ranks.Destroy();
    models.Destroy();
}

// The decision is passed in and out: it starts undecided, and the answer turns it into 0 for
// changing anyway or 1 for keeping objects that differ. With questions off it becomes 1 without a
// message box.
TEST_F(Finishes, ApplyingModelFinishesAsksOnceAndRestoresARefusedChange) {
    // The object's model differs from the former one: the question decides.
    struct Case {
        const char* what;
        int answer;       // queued answer, 0 none
        bool questionsOn; // the engine's questions switch
        int wantDecision;
        int wantResult;
    };
    const Case cases[] = {
        {"yes: change anyway", kIdYes, true, 0, 1},
        {"no: keep objects that differ", kIdNo, true, 1, 0},
        {"questions off: keep without asking", 0, false, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The log and the queue are emptied for each case, otherwise the count of messages would
        // include those of the case before.
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        A10006(k.questionsOn ? 1 : 0);
        // The answer has to be queued before the call, because the question is asked and answered
        // inside ApplyModelFinishes.
        if (k.answer) orvex::QueueMessageBoxAnswer(k.answer);
        OBJECT o = object;
        const OBJECT before = o;
        // 2 is neither of the wanted decisions, so a call that forgot to write the decision would
        // fail the test.
        int decision = 2;
        const int16_t types[] = {int16_t(fronts)}, choices[] = {int16_t(white)};
        const int16_t formerChoices[] = {int16_t(ash)};
        // Only the former model differs from the object's, by 100; the former choice ASH matches.
        // That difference in the model alone is enough to raise the question.
        const int r = o.ApplyModelFinishes(model, types, choices, 1, model + 100, types,
                                           formerChoices, 1, &decision, 0);
        EXPECT_EQ(decision, k.wantDecision);
        EXPECT_EQ(r, k.wantResult);
        const auto log = orvex::MessageBoxLog();
        ASSERT_EQ(log.size(), k.questionsOn ? 1u : 0u);
        if (!log.empty()) {
            EXPECT_EQ(log[0].caption, "Attention");
            EXPECT_EQ(log[0].text,
                      "Akkor is megváltoztatja az elemeket, ha a választékuk különbözõ ?");
        }
        // A refused change must leave every byte of the object as it was, not just the slot in
        // question.
        if (r)
            EXPECT_EQ(+o.modelChoices[0], white);
        else
            EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
    }

    // Checked against prices: a choice not priced in the variant is refused as a whole.
    A10006(1);
    const int dear = ModelChoice("DEAR", {kNoPrice});
    // DEAR must be listed in the fronts type, so that the refusal below is about its price and not
    // about an unknown choice.
    c_->UseVList(kCatListModelFinishTypeChoices)->AddItemInCluster(&dear, fronts);
    OBJECT o = object;
    const OBJECT before = o;
    // The former model is now the object's own and no former choices are given, so no question is
    // involved. The last argument alone decides: 1 checks the prices and refuses, 0 skips the
    // check and keeps DEAR.
    int decision = 0;
    const int16_t types[] = {int16_t(fronts)}, choices[] = {int16_t(dear)};
    EXPECT_EQ(
        o.ApplyModelFinishes(model, types, choices, 1, model, nullptr, nullptr, 0, &decision, 1),
        0);
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
    // Unchecked, the same change is kept.
    EXPECT_EQ(
        o.ApplyModelFinishes(model, types, choices, 1, model, nullptr, nullptr, 0, &decision, 0),
        1);
    EXPECT_EQ(+o.modelChoices[0], dear);
}

TEST_F(Finishes, ApplyingBlockFinishes) {
    OBJECT o = object;
    int decision = 0;
    // With no types to apply nothing changes, and the result is 0.
    EXPECT_EQ(o.ApplyBlockFinishes(nullptr, nullptr, 0, nullptr, nullptr, 0, &decision, 1), 0);
    const int16_t types[] = {int16_t(colour)}, choices[] = {int16_t(red)};
    // The object starts with green, so finding red afterwards shows that the choice was really
    // replaced.
    EXPECT_EQ(o.ApplyBlockFinishes(types, choices, 1, nullptr, nullptr, 0, &decision, 1), 1);
    EXPECT_EQ(+o.blockChoices[0], red);
}

// The name is taken from the first model choice, then from the first block choice when no model
// choice is set, and is empty with the flag at 1 when there is neither.
TEST_F(Finishes, MaterialName) {
    char name[64];
    int flag = -1;
    ASSERT_EQ(object.GetMaterialName(name, &flag), 1);
    EXPECT_STREQ(name, "ASH");
    EXPECT_EQ(flag, 0) << "the choice lacks its material flag";
    OBJECT o = object;
    for (int i = 0; i < kObjectChoiceCount; ++i)
        o.modelChoices[i] = -1;
    o.GetMaterialName(name, &flag);
    EXPECT_STREQ(name, "V");
    o.blockChoices[0] = -1;
    o.GetMaterialName(name, &flag);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(flag, 1);
}

TEST_F(Finishes, TextOfAnObjectWithoutFinishesIsTheStampAndSeparators) {
    OBJECT o = object;
    o.ClearFinishes();
    // The 34 separators are one after the stamp, one after the model, 16 for the model choices and
    // 16 for the block choices. Empty slots keep their separator, so a field's position tells its
    // slot.
    EXPECT_EQ(Text(o), Stamp() + std::string(34, '!'));
    char out[kFinishesTextSize] = "x";
    std::strcpy(o.catalog, "NOSUCHCAT");
    EXPECT_EQ(o.GetFinishesAsText(out), 0);
    EXPECT_EQ(o.SetFinishesFromText("1!!"), 0);
}

TEST_F(Finishes, TextRoundTripOlderFormAndMovedCodes) {
    const std::string text = Text(object);
    // The model is written as code and number, M1:7. Two of 16 model slots are filled, which
    // leaves 14 empty fields, and one of 16 block slots, which leaves 15.
    EXPECT_EQ(text, Stamp() + "!M1:7!ASH!H2!" + std::string(14, '!') + "V!" + std::string(15, '!'));
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::vector<int16_t> model, block; // first slots
    };
    const std::string empty14(14, '!'), empty15(15, '!');
    // The older form has 2 + 8 + 8 = 18 separators instead of 34, so the block choices begin eight
    // fields earlier. Moved codes go to the line whose type lists them: H2 read first still ends
    // in slot 1. A code that is not found makes the result 0, but the other fields are applied all
    // the same.
    const Case cases[] = {
        {"the object's own text", text, 1, {int16_t(ash), int16_t(h2), -1}, {int16_t(green), -1}},
        {"the older form with 8 model fields",
         "5!M1:7!ASH!H2!!!!!!!V!!!!!!!!",
         1,
         {int16_t(ash), int16_t(h2), -1},
         {int16_t(green), -1}},
        {"codes moved to other lines",
         "5!M1:7!H2!ASH!" + empty14 + "V!" + empty15,
         1,
         {int16_t(ash), int16_t(h2), -1},
         {int16_t(green), -1}},
        {"a code found nowhere",
         "5!M1:7!ASH!ZZ!" + empty14 + "V!" + empty15,
         0,
         {int16_t(ash), -1, -1},
         {int16_t(green), -1}},
        {"cut after the model choices: block fields read as empty",
         "5!M1:7!ASH!H2!",
         0,
         {int16_t(ash), int16_t(h2), -1},
         {-1, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = object;
        // The slots are emptied so that what is found afterwards can only come from the text; the
        // model is set again because these cases start from an object that already has one.
        o.ClearFinishes();
        o.model = int16_t(model);
        EXPECT_EQ(o.SetFinishesFromText(k.text.c_str()), k.result);
        EXPECT_EQ(+o.model, model);
        for (size_t i = 0; i < k.model.size(); ++i)
            EXPECT_EQ(+o.modelChoices[i], k.model[i]) << i;
        for (size_t i = 0; i < k.block.size(); ++i)
            EXPECT_EQ(+o.blockChoices[i], k.block[i]) << i;
    }
    // An object set aside accepts empty fields it cannot fill.
    OBJECT aside = object;
    aside.state |= kObjDeleted;
    // The fields after ASH are empty or absent, yet the result is 1; the cut text above gives 0 on
    // an object that is not set aside.
    EXPECT_EQ(aside.SetFinishesFromText("5!M1:7!ASH!!"), 1);
    // A model found by its code without number when the object had none.
    OBJECT fresh = object;
    fresh.ClearFinishes();
    // With the model cleared, its rank has to be found from the text alone.
    EXPECT_EQ(fresh.SetFinishesFromText(text.c_str()), 1);
    EXPECT_EQ(+fresh.model, model);
}

TEST_F(Finishes, DamagedTextsNeverReadPastTheirEnd) {
    const std::string text = Text(object);
    // Every cut of the text (copied to a buffer of exactly that size so that a reader looking
    // past the end is caught by the sanitizers).
    for (size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<char> cut(text.begin(), text.begin() + long(n));
        // The terminator makes the buffer exactly n + 1 bytes long, with nothing readable after
        // it.
        cut.push_back(0);
        OBJECT o = object;
        const int r = o.SetFinishesFromText(cut.data());
        // Some cuts are still acceptable texts and others are not, so either result will do. What
        // must hold is that the call returns and no slot falls below -1.
        EXPECT_TRUE(r == 0 || r == 1);
        for (int i = 0; i < 16; ++i) {
            EXPECT_GE(+o.modelChoices[i], -1);
            EXPECT_GE(+o.blockChoices[i], -1);
        }
    }
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only separators", std::string(200, '!')},
        {"too many fields", text + text + text},
        {"10,000 lines",
         [] {
             // Each round adds six characters, so this is a single text of 60,000 characters with
             // line breaks inside its fields.
             std::string s;
             for (int i = 0; i < 10000; ++i)
                 s += "ASH\r\n!";
             return s;
         }()},
        {"long fields", std::string(5000, 'A') + "!" + std::string(5000, ':') + "!"},
        {"a colon without number", "5!M1:!ASH!"},
        {"a number without code", "5!:7!ASH!"},
        {"bytes above 127", "5!\xff\xfe:\x80!\xe9\xe9!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = object;
        const int r = o.SetFinishesFromText(k.text.c_str());
        EXPECT_TRUE(r == 0 || r == 1);
        EXPECT_GE(+o.model, -1);
    }
    // Seeded byte flips and lengthened texts.
    std::mt19937 random(35);
    for (int run = 0; run < 300; ++run) {
        std::string damaged = text;
        // One to four positions are overwritten with bytes from 1 to 255. Zero is left out because
        // it would end the text early, which the cuts above already cover.
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] = char(1 + random() % 255);
        // Every third run also appends 0 to 63 copies of one character, which is the separator or
        // one of the two characters that follow it.
        if (run % 3 == 0) damaged += std::string(random() % 64, char('!' + random() % 3));
        SCOPED_TRACE(damaged);
        OBJECT o = object;
        const int r = o.SetFinishesFromText(damaged.c_str());
        EXPECT_TRUE(r == 0 || r == 1);
        // Damage may lose the model but must not turn it into a different one.
        EXPECT_TRUE(o.model == -1 || o.model == model);
        char out[kFinishesTextSize];
        // Whatever the reader accepted must still be fit for writing out again.
        EXPECT_EQ(o.GetFinishesAsText(out), 1);
    }
    OBJECT o = object;
    EXPECT_EQ(o.SetFinishesFromText(nullptr), 0);
}

TEST_F(Finishes, FinishesFromCodesAndSetFinishes) {
    OBJECT o = object;
    o.ClearFinishes();
    // Here the model's code and number are joined by an underscore and the fields by semicolons. R
    // follows the model choices directly, without empty fields between, and still has to reach the
    // block slots.
    ASSERT_EQ(o.SetFinishesFromCodes("M1_7;WHITE;H1;R"), 1);
    EXPECT_EQ(+o.model, model);
    EXPECT_EQ(+o.modelChoices[0], white);
    EXPECT_EQ(+o.modelChoices[1], h1);
    EXPECT_EQ(+o.blockChoices[0], red);

    LSSHORT mc = Shorts({int16_t(ash)}), bc = Shorts({int16_t(green)});
    EXPECT_EQ(o.SetFinishes(model, &mc, &bc), 1);
    // H1 was in slot 1 from the codes, and a list of one item only matches if the next slot is
    // unset, so this also checks that SetFinishes clears what its lists do not fill.
    EXPECT_EQ(o.HasSameFinishes(model, &mc, &bc), 1);
    mc.Destroy();
    bc.Destroy();
}

TEST_F(Finishes, PensAndBrushesNeedACataloguedObject) {
    int16_t slots[3][8];
    SPEN pens[3][8];
    SBRUSH brushes[3][8];
    EXPECT_EQ(object.GetFinishPensAndBrushes(slots[0], pens[0], brushes[0], slots[1], pens[1],
                                             brushes[1], slots[2], pens[2], brushes[2]),
              1);
    OBJECT o = object;
    o.state &= ~kObjCatalogued;
    // Null is passed for all nine arrays, so an object that is not catalogued has to be turned
    // away before anything is written.
    EXPECT_EQ(o.GetFinishPensAndBrushes(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr),
              0);
}

} // namespace
