// Giving objects their generic and finishes: the first object of a catalogue makes its generic
// and shapes it, later objects follow it line by line, like objects fill what the generic
// lacks, the finish-type modes decide what a missing line takes, and constituents take their
// parents' finishes unless they keep their own.
#include "generic_scene_fixture.h"

using namespace generictest;

namespace {

class GenericObjects : public GenericScene {
  protected:
    // An article (with the model given, -1 none) that is a constituent of the object at rank
    // parent.
    OBJECT Constituent(int parent, int withModel = -1) {
        OBJECT o = Article(withModel);
        o.state |= kObjComponent;
        o.parent = At(parent).order;
        return o;
    }
};

TEST_F(GenericObjects, FirstObjectMakesTheGenericAndTheNextOneFollowsIt) {
    // The first object: its model given, its fronts chosen, the rest unset.
    OBJECT first = Article(model);
    first.modelChoices[0] = int16_t(ash);
    first.blockChoices[0] = int16_t(green);
    ASSERT_EQ(+s->currentGeneric, -1);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);
    ASSERT_EQ(Generics(), 1);
    EXPECT_EQ(+s->currentGeneric, 0);
    EXPECT_EQ(+first.generic, 0);
    const GENERIC g = Generic(0);
    EXPECT_STREQ(g.catalogName, "DEMO");
    EXPECT_TRUE(g.flags & kGenericDefault);
    // The handles line took its default (the first choice of its type).
    EXPECT_EQ(+first.modelChoices[0], ash);
    EXPECT_EQ(+first.modelChoices[1], h1);
    EXPECT_EQ(+first.blockChoices[0], green);
    // The object's finishes filled the new generic.
    const Lines lines = GenericLines(0);
    EXPECT_EQ(lines.model, model);
    EXPECT_EQ(lines.modelChoices, (std::vector<int16_t>{int16_t(ash), int16_t(h1)}));
    ASSERT_GE(Add(first), 0);

    // The second object takes the generic's model and choices line by line (not the line
    // defaults); its block line, which the generic lacks, comes from the first object.
    OBJECT second = Article();
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&second, 3), 0);
    EXPECT_EQ(Generics(), 1);
    EXPECT_EQ(+second.generic, 0);
    EXPECT_EQ(+second.model, model);
    EXPECT_EQ(+second.modelChoices[0], ash);
    EXPECT_EQ(+second.modelChoices[1], h1);
    EXPECT_EQ(+second.blockChoices[0], green);
}

TEST_F(GenericObjects, ObjectFinishesFillOnlyTheGenericsUnsetLinesUnlessTheyOverride) {
    // The colour is a finish type of the generics: it becomes one of their block lines.
    static_cast<OPTION*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(colour))->flags |=
        OPTF_GENERIC;
    auto colourChoice = [&] {
        const Lines l = GenericLines(0);
        for (size_t i = 0; i < l.blockTypes.size(); ++i)
            if (l.blockTypes[i] == colour) return int(l.blockChoices[i]);
        return -2;
    };
    OBJECT first = Article(model);
    first.modelChoices[0] = int16_t(ash);
    first.blockChoices[0] = int16_t(green);
    ASSERT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);
    ASSERT_GE(Add(first), 0);
    EXPECT_EQ(colourChoice(), green);

    OBJECT other = Article(model);
    other.modelChoices[0] = int16_t(oak);
    other.modelChoices[1] = int16_t(h2);
    other.blockChoices[0] = int16_t(red);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&other, 3), 0);
    EXPECT_EQ(GenericLines(0).modelChoices, (std::vector<int16_t>{int16_t(ash), int16_t(h1)}))
        << "the generic's set lines stay";
    EXPECT_EQ(colourChoice(), green);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&other, 3 | SCENE::kInitOverride), 0);
    EXPECT_EQ(GenericLines(0).modelChoices, (std::vector<int16_t>{int16_t(oak), int16_t(h2)}))
        << "the object's finishes override";
    EXPECT_EQ(colourChoice(), red);
}

TEST_F(GenericObjects, ModesDecideWhatAMissingLineTakes) {
    // The generic holds ash on the fronts; the fronts' default is white.
    OBJECT first = Article(model);
    first.modelChoices[0] = int16_t(ash);
    first.modelChoices[1] = int16_t(h2);
    ASSERT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);

    struct Case {
        const char* what;
        uint8_t mode;
        uint16_t flags;
        int wantFront;
        int wantResult;
    };
    const Case cases[] = {
        {"automatic takes the default", 0x08, 3, white, 0},
        {"default allowed takes the generic's", 0x02, 3, ash, 0},
        {"fallback takes the generic's", 0x0a, 3, ash, 0},
        {"must be chosen takes the generic's with check", 0x00, 3, ash, 0},
        {"must be chosen takes the generic's without check", 0x00, 2, ash, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetMode(true, fronts, k.mode);
        OBJECT o = Article(model);
        EXPECT_EQ(s->InitObjectGenericAndFinishes(&o, k.flags), k.wantResult);
        EXPECT_EQ(+o.modelChoices[0], k.wantFront);
        EXPECT_EQ(+o.modelChoices[1], h2);
    }
}

TEST_F(GenericObjects, FallbackDefaultIsReportedAndMissingLinesTakeTheFirstChoiceAtLastResort) {
    // A line that must be chosen, with an empty new generic and no like object, stays unset
    // and counts as missing when checking.
    SetMode(true, fronts, 0x00);
    SetMode(true, handles, 0x08);
    OBJECT unset = Article(model);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&unset, 1), 1);
    EXPECT_EQ(+unset.modelChoices[0], -1);
    EXPECT_EQ(+unset.modelChoices[1], h1);

    // An empty new generic and no like object: a fallback line takes its default and the
    // call reports it when checking.
    SetMode(true, fronts, 0x0a);
    SetMode(true, handles, 0x08);
    OBJECT o = Article(model);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&o, 1), 1);
    EXPECT_EQ(+o.modelChoices[0], white);
    EXPECT_EQ(+o.modelChoices[1], h1);

    // A block line in must-be-chosen mode without check takes no default; last resort gives
    // it the first possible choice.
    SetMode(false, colour, 0x00);
    OBJECT b = Article(model);
    b.modelChoices[0] = int16_t(ash);
    b.modelChoices[1] = int16_t(h1);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&b, 0), 0);
    EXPECT_EQ(+b.blockChoices[0], -1);
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&b, 2), 0);
    EXPECT_EQ(+b.blockChoices[0], red);
}

TEST_F(GenericObjects, ObjectsWithoutFinishesOrACatalogueThatCannotCarryAGeneric) {
    // Without finishes: the generic is given, nothing else, and the result is 0.
    OBJECT plain = Article();
    plain.blockFlags &= uint16_t(~(0x0002 | 0x0040 | 0x0200));
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&plain, 3), 0);
    EXPECT_EQ(+plain.generic, 0);
    EXPECT_EQ(+plain.model, -1);

    // A catalogue that is missing: no generic is made; the lines stay unset and, with check,
    // count as missing.
    OBJECT lost = Article(model);
    std::memset(lost.catalog, 0, sizeof lost.catalog);
    std::memcpy(lost.catalog, "NOSUCHCAT", 9);
    lost.generic = 5;
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&lost, 3), 1);
    EXPECT_EQ(+lost.generic, -1);
    EXPECT_EQ(Generics(), 1);
    EXPECT_EQ(+lost.modelChoices[0], -1);
}

TEST_F(GenericObjects, NewGenericInsertedAtTheIndexTheObjectNames) {
    const int other = s->AppendGeneric("DEMO2");
    ASSERT_EQ(other, 0);
    OBJECT o = Article(model);
    o.modelChoices[0] = int16_t(ash);
    o.generic = 0;
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&o, 0x13), 0);
    ASSERT_EQ(Generics(), 2);
    EXPECT_EQ(+o.generic, 0);
    EXPECT_STREQ(Generic(0).catalogName, "DEMO");
    EXPECT_STREQ(Generic(1).catalogName, "DEMO2");
    EXPECT_EQ(+s->currentGeneric, 0);
}

TEST_F(GenericObjects, LikeObjectsSkipSetAsideObjectsAndOtherModels) {
    OBJECT removed = Article(model);
    removed.modelChoices[0] = int16_t(oak);
    removed.blockChoices[0] = int16_t(green);
    removed.state |= 0x80000;
    OBJECT otherModel = Article(model2);
    otherModel.modelChoices[0] = int16_t(white);
    OBJECT like = Article(model);
    like.modelChoices[0] = int16_t(ash);
    like.blockChoices[0] = int16_t(red);
    ASSERT_GE(Add(like), 0);
    ASSERT_GE(Add(otherModel), 0);
    ASSERT_GE(Add(removed), 0);

    OBJECT o = Article(model);
    EXPECT_EQ(s->GetLikeObjectModelChoice(&o, fronts), ash);
    EXPECT_EQ(s->GetLikeObjectModelChoice(&o, handles), -1);
    EXPECT_EQ(s->GetLikeObjectBlockChoice(&o, colour, 0), red);
    // Another catalogue has no like objects.
    OBJECT far = o;
    std::memset(far.catalog, 0, sizeof far.catalog);
    std::memcpy(far.catalog, "DEMO2", 5);
    EXPECT_EQ(s->GetLikeObjectModelChoice(&far, fronts), -1);
    EXPECT_EQ(s->GetLikeObjectBlockChoice(&far, colour, 0), -1);
}

TEST_F(GenericObjects, ConstituentsTakeTheirParentsFinishesUnlessTheyKeepTheirOwn) {
    OBJECT parent = Article(model);
    parent.modelChoices[0] = int16_t(ash);
    parent.modelChoices[1] = int16_t(h2);
    parent.blockChoices[0] = int16_t(green);
    parent.state |= kObjHasConstituents;
    const int p = Add(parent);
    ASSERT_GE(p, 0);

    // Without a model of its own, the constituent takes its parent's model and lines.
    OBJECT child = Constituent(p);
    OBJECT keeps = child;
    keeps.compFlags |= 0x0080;

    EXPECT_EQ(s->TakeParentFinishes(&keeps, -1), 0);
    EXPECT_EQ(+keeps.model, -1);
    EXPECT_EQ(+keeps.blockChoices[0], -1);

    EXPECT_EQ(s->TakeParentFinishes(&child, -1), 1);
    EXPECT_EQ(+child.model, model);
    EXPECT_EQ(+child.modelChoices[0], ash);
    EXPECT_EQ(+child.modelChoices[1], h2);
    EXPECT_EQ(+child.blockChoices[0], green);
    // A constituent with a model keeps its whole model side; block lines follow the parent.
    OBJECT set = Constituent(p, model2);
    set.blockChoices[0] = int16_t(red);
    EXPECT_EQ(s->TakeParentFinishes(&set, -1), 1);
    EXPECT_EQ(+set.model, model2);
    EXPECT_EQ(+set.modelChoices[0], -1);
    EXPECT_EQ(+set.blockChoices[0], green);

    // A parent of another catalogue gives nothing; neither does an object that is not a
    // constituent.
    OBJECT stranger = child;
    stranger.modelChoices[0] = -1;
    std::memset(stranger.catalog, 0, sizeof stranger.catalog);
    std::memcpy(stranger.catalog, "DEMO2", 5);
    EXPECT_EQ(s->TakeParentFinishes(&stranger, -1), 0);
    OBJECT alone = Article(model);
    alone.parent = At(p).order;
    EXPECT_EQ(s->TakeParentFinishes(&alone, -1), 0);

    // From the parent, then given the generic.
    OBJECT full = Constituent(p);
    EXPECT_EQ(s->InitObjectFinishesFromParent(&full), 1);
    EXPECT_EQ(+full.modelChoices[0], ash);
    EXPECT_EQ(+full.generic, 0);
}

TEST_F(GenericObjects, GrandparentFinishesReachAConstituentOfAConstituent) {
    OBJECT top = Article(model);
    top.modelChoices[0] = int16_t(ash);
    top.modelChoices[1] = int16_t(h2);
    top.blockChoices[0] = int16_t(green);
    const int t = Add(top);
    // The middle one has no block finishes: the leaf's block line comes from the top.
    OBJECT middle = Constituent(t, model);
    middle.modelChoices[0] = int16_t(oak);
    middle.modelChoices[1] = int16_t(h1);
    middle.blockFlags &= uint16_t(~0x0040);
    const int m = Add(middle);
    OBJECT leaf = Constituent(m);
    EXPECT_EQ(s->TakeParentFinishes(&leaf, -1), 1);
    EXPECT_EQ(+leaf.model, model);
    EXPECT_EQ(+leaf.modelChoices[0], oak);
    EXPECT_EQ(+leaf.modelChoices[1], h1);
    EXPECT_EQ(+leaf.blockChoices[0], green);

    // A loop of parents ends.
    At(t).state |= kObjComponent;
    At(t).parent = At(m).order;
    OBJECT again = Constituent(m);
    EXPECT_EQ(s->TakeParentFinishes(&again, -1), 1);
}

TEST_F(GenericObjects, FinishesSourceIsTheHighestAncestorThatHoldsTheObjectsFinishes) {
    OBJECT top = Article(model);
    top.modelChoices[0] = int16_t(ash);
    top.modelChoices[1] = int16_t(h2);
    const int t = Add(top);
    OBJECT middle = Constituent(t, model);
    middle.modelChoices[0] = int16_t(ash);
    const int m = Add(middle);
    OBJECT leaf = Constituent(m, model);
    leaf.modelChoices[0] = int16_t(ash);
    leaf.flags2 |= 0x4000;
    const int l = Add(leaf);
    EXPECT_EQ(s->GetFinishesSourceObject(l), t);
    // Without the flag, the object itself.
    At(l).flags2 &= ~0x4000u;
    EXPECT_EQ(s->GetFinishesSourceObject(l), l);
    // A top of another model stops at the middle one.
    At(l).flags2 |= 0x4000u;
    At(t).model = int16_t(model2);
    EXPECT_EQ(s->GetFinishesSourceObject(l), m);
    EXPECT_EQ(s->GetFinishesSourceObject(-1), -1);
}

TEST_F(GenericObjects, GenericIntoFinishLists) {
    OBJECT first = Article(model);
    first.modelChoices[0] = int16_t(ash);
    first.modelChoices[1] = int16_t(h2);
    ASSERT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);

    OBJECT o = Article(model2);
    int16_t m = int16_t(model2);
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(white)});
    LSSHORT bo = Shorts({int16_t(colour)}), bc = Shorts({-1});
    EXPECT_EQ(s->ApplyGenericToFinishLists(0, &m, &mo, &mc, &bo, &bc, &o), 1);
    EXPECT_EQ(m, model);
    EXPECT_EQ(Items(mo), (std::vector<int16_t>{int16_t(fronts), int16_t(handles)}));
    EXPECT_EQ(Items(mc), (std::vector<int16_t>{int16_t(ash), int16_t(h2)}));
    // An unknown generic or another catalogue: 0, lists untouched.
    EXPECT_EQ(s->ApplyGenericToFinishLists(7, &m, &mo, &mc, &bo, &bc, &o), 0);
    OBJECT far = o;
    std::memset(far.catalog, 0, sizeof far.catalog);
    std::memcpy(far.catalog, "demo", 4);
    EXPECT_EQ(s->ApplyGenericToFinishLists(0, &m, &mo, &mc, &bo, &bc, &far), 0);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc})
        l->Destroy();
}

TEST_F(GenericObjects, FinishesIntoAGenericFollowTheDecision) {
    const int g = s->AppendGeneric("DEMO");
    ASSERT_EQ(g, 0);
    const int16_t types[] = {int16_t(fronts)}, ash1[] = {int16_t(ash)}, oak1[] = {int16_t(oak)};
    // Decision -1 on a generic without model: it takes the model, and fills unset lines.
    int decision = -1;
    EXPECT_EQ(s->ApplyFinishesToGeneric(g, short(model), types, ash1, 1, nullptr, nullptr, 0, -1,
                                        nullptr, nullptr, 0, nullptr, nullptr, 0, &decision),
              1);
    EXPECT_EQ(GenericLines(g).model, model);
    EXPECT_EQ(GenericLines(g).modelChoices[0], ash);
    // -1 keeps a set line and the model.
    EXPECT_EQ(s->ApplyFinishesToGeneric(g, short(model2), types, oak1, 1, nullptr, nullptr, 0, -1,
                                        nullptr, nullptr, 0, nullptr, nullptr, 0, &decision),
              0);
    EXPECT_EQ(GenericLines(g).model, model);
    EXPECT_EQ(GenericLines(g).modelChoices[0], ash);
    // 0 replaces both.
    decision = 0;
    EXPECT_EQ(s->ApplyFinishesToGeneric(g, short(model), types, oak1, 1, nullptr, nullptr, 0, -1,
                                        nullptr, nullptr, 0, nullptr, nullptr, 0, &decision),
              1);
    EXPECT_EQ(GenericLines(g).modelChoices[0], oak);
    // A generic out of range: 0.
    EXPECT_EQ(s->ApplyFinishesToGeneric(4, short(model), types, oak1, 1, nullptr, nullptr, 0, -1,
                                        nullptr, nullptr, 0, nullptr, nullptr, 0, &decision),
              0);
}

TEST_F(GenericObjects, ObjectsTakeTheHeightTheirGenericGetsFromABlockChoice) {
    // A plinth finish type of kind 7 shared by the generics; its choices carry heights.
    const int low = BlockChoice("P100"), high = BlockChoice("P150");
    static_cast<BLOCKCHOICE*>(c_->UseList(kCatListBlockChoices)->UseItem(low))->height = 100;
    static_cast<BLOCKCHOICE*>(c_->UseList(kCatListBlockChoices)->UseItem(high))->height = 150;
    const int plinth = BlockType({int16_t(low), int16_t(high)}, 7);
    static_cast<OPTION*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(plinth))->flags |=
        OPTF_GENERIC | 0x02;
    const int tall = Block(0, "TL", plinth, 0, low);
    Element(tall, "TALL", 0, 600, 560, 2000);

    OBJECT first = Object(tall, 0);
    first.blockFlags = uint16_t((first.blockFlags & ~0x0202) | 0x0040);
    first.blockChoices[0] = int16_t(high);
    first.generic = -1;
    ASSERT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);
    ASSERT_EQ(Generics(), 1);
    EXPECT_EQ(+Generic(0).height, 150);
    EXPECT_TRUE(Generic(0).flags & kGenericHeightFromBlock);
    ASSERT_GE(Add(first), 0);

    OBJECT follows = Object(tall, 0);
    follows.blockFlags = uint16_t((follows.blockFlags & ~0x0202) | 0x0040);
    follows.blockFlags4 |= 0x1000;
    follows.generic = -1;
    follows.genericHeight = 0;
    ASSERT_TRUE(follows.FollowsGenericHeight());
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&follows, 3), 0);
    EXPECT_EQ(+follows.genericHeight, 150);
    EXPECT_EQ(+follows.blockChoices[0], high);

    OBJECT stays = follows;
    stays.blockFlags4 = uint16_t((stays.blockFlags4 & ~0x1000) | 0x0001);
    stays.genericHeight = 0;
    EXPECT_EQ(s->InitObjectGenericAndFinishes(&stays, 3), 0);
    EXPECT_EQ(+stays.genericHeight, 0);
}

} // namespace
