// Changing a generic and carrying the change to its objects: the question asked once when
// objects hold other finishes, the refusal of a model some object cannot take putting
// everything back, generics and objects of other generics left alone, constituents following
// their parents, the finish lines of the flat interface, and the snapshot freed on every path.
#include "generic_scene_fixture.h"

#include "engine/model/scene/generic_changes.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/profile.h"
#include "tests/support/test_folder.h"

using namespace generictest;

namespace {

class GenericChanges : public GenericScene {
  protected:
    // A generic 0 on DEMO with the model and fronts f, handles h1.
    void MakeGeneric(int front) {
        OBJECT first = Fronted(front);
        ASSERT_EQ(s->InitObjectGenericAndFinishes(&first, 3), 0);
        ASSERT_EQ(Generics(), 1);
    }
    // An object of generic g with the model and the given front (-1 unset), handles h1.
    int AddFollower(int g, int front, int withModel = -2) {
        OBJECT o = Fronted(front, withModel);
        o.generic = int16_t(g);
        return Add(o);
    }
    // An article with the model (or withModel) and the given front (-1 unset), handles h1.
    OBJECT Fronted(int front, int withModel = -2) {
        OBJECT o = Article(withModel == -2 ? model : withModel);
        o.modelChoices[0] = int16_t(front);
        o.modelChoices[1] = int16_t(h1);
        return o;
    }
    // Rewrites generic g with the model and the fronts given.
    void ChangeFronts(int g, int front, int withModel = -2) {
        const int m = withModel == -2 ? model : withModel;
        LSSHORT mo = Shorts({int16_t(fronts), int16_t(handles)});
        LSSHORT mc = Shorts({int16_t(front), int16_t(h1)});
        LSSHORT bo = Shorts(), bc = Shorts();
        if (m == model2) {
            mo.Clear();
            mc.Clear();
            const int16_t f = int16_t(fronts), c = int16_t(front);
            mo.AddItem(&f);
            mc.AddItem(&c);
        }
        EXPECT_EQ(s->ModifyGenericFinishes(g, m, &mo, &mc, &bo, &bc), 1);
        for (LSSHORT* l : {&mo, &mc, &bo, &bc})
            l->Destroy();
    }
    // Generic finishes whose fronts go from white (ff, the former) to ash (nf), with the model
    // and handles h1 and no block lines; the lists are freed with it.
    struct FrontChange {
        GENERICFINISHES nf, ff;
        explicit FrontChange(const GenericChanges& t) {
            for (GENERICFINISHES* f : {&nf, &ff}) {
                f->model = int16_t(t.model);
                f->modelOptions = Shorts({int16_t(t.fronts), int16_t(t.handles)});
                f->blockOptions = Shorts();
                f->blockChoices = Shorts();
            }
            nf.modelChoices = Shorts({int16_t(t.ash), int16_t(t.h1)});
            ff.modelChoices = Shorts({int16_t(t.white), int16_t(t.h1)});
        }
        ~FrontChange() {
            for (GENERICFINISHES* f : {&nf, &ff})
                for (LSSHORT* l :
                     {&f->modelOptions, &f->modelChoices, &f->blockOptions, &f->blockChoices})
                    l->Destroy();
        }
        FrontChange(const FrontChange&) = delete;
        FrontChange& operator=(const FrontChange&) = delete;
    };
    std::vector<uint8_t> Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    }
    std::vector<uint8_t> ObjectBytes() {
        const LIST* l = s->UseMember(kMemberObjects);
        return Bytes(l->UseItems(), size_t(l->count) * sizeof(OBJECT));
    }
    std::vector<uint8_t> GenericBytes() {
        const LIST* g = s->UseMember(kMemberGenerics);
        const LIST* items = s->UseMember(kMemberGenericChoices);
        auto out = Bytes(g->UseItems(), size_t(g->count) * sizeof(GENERIC));
        const auto more = Bytes(items->UseItems(), size_t(items->count) * sizeof(GENERICCHOICE));
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
};

TEST_F(GenericChanges, FrontChangeAsksOnceForObjectsThatHoldAnotherFront) {
    struct Case {
        const char* what;
        bool questionsOn;
        int answer;
        size_t wantQuestions;
        int wantOther; // the front of the object that held oak
    };
    const Case cases[] = {
        {"yes changes every object", true, kIdYes, 1, -1},
        {"no leaves the object that differs", true, kIdNo, 1, -2},
        {"questions off leave it without asking", false, 0, 0, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FreeTestScene(s);
        s = NewTestScene();
        s->currentGeneric = -1;
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        A10006(k.questionsOn ? 1 : 0);
        if (k.answer) orvex::QueueMessageBoxAnswer(k.answer);
        MakeGeneric(white);
        const int holdsWhite = AddFollower(0, white);
        const int unset = AddFollower(0, -1);
        const int holdsOak = AddFollower(0, oak);
        ChangeFronts(0, ash);
        EXPECT_EQ(GenericLines(0).modelChoices[0], ash);
        EXPECT_EQ(+At(holdsWhite).modelChoices[0], ash);
        EXPECT_EQ(+At(unset).modelChoices[0], ash);
        EXPECT_EQ(+At(holdsOak).modelChoices[0], k.wantOther == -1 ? ash : oak);
        const auto log = orvex::MessageBoxLog();
        ASSERT_EQ(log.size(), k.wantQuestions);
        if (!log.empty()) {
            EXPECT_EQ(log[0].caption, "Attention");
            EXPECT_EQ(log[0].text,
                      "Akkor is megváltoztatja az elemeket, ha a választékuk különbözõ ?");
        }
        for (int r = 0; r < s->GetObjectNb(); ++r)
            EXPECT_EQ(+At(r).generic, 0);
        EXPECT_EQ(+s->currentGeneric, 0);
    }
}

TEST_F(GenericChanges, RefusedModelPutsTheGenericAndEveryObjectBack) {
    // Two identical articles whose prices leave out a model: checked against prices.
    const int unpriced = Model("MU", 9, {int16_t(fronts)}, {500, kNoPrice});
    ASSERT_GE(unpriced, 0);
    MakeGeneric(white);
    for (int i = 0; i < 2; ++i) {
        OBJECT o = Fronted(white);
        o.blockFlags |= 0x0200 | kObjBlockPriced;
        std::strcpy(o.name, "Unit");
        std::strcpy(o.userRef, "U60");
        o.generic = 0;
        ASSERT_FALSE(o.IsInModel(unpriced, nullptr, 0));
        Add(o);
    }
    const auto objects = ObjectBytes();
    const auto generics = GenericBytes();
    LSSHORT mo = Shorts({int16_t(fronts)}), mc = Shorts({int16_t(ash)});
    LSSHORT bo = Shorts(), bc = Shorts();
    const size_t heap = platform::HeapLiveBlocks();

    orvex::QueueMessageBoxAnswer(kIdNo);
    EXPECT_EQ(s->ModifyGenericFinishes(0, unpriced, &mo, &mc, &bo, &bc), 1);
    const auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u) << "asked once, not again for the same article";
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_NE(log[0].text.find("Unit L=600 P=560 H=720 (U60)"), std::string::npos) << log[0].text;
    EXPECT_EQ(ObjectBytes(), objects);
    EXPECT_EQ(GenericBytes(), generics);
    EXPECT_EQ(platform::HeapLiveBlocks(), heap) << "the snapshot is freed";

    // Yes: the generic takes the model; objects that cannot take it keep their record but
    // still follow the generic.
    orvex::ClearMessageBoxLog();
    orvex::QueueMessageBoxAnswer(kIdYes);
    EXPECT_EQ(s->ModifyGenericFinishes(0, unpriced, &mo, &mc, &bo, &bc), 1);
    EXPECT_EQ(GenericLines(0).model, unpriced);
    EXPECT_EQ(+At(0).model, model);
    EXPECT_EQ(+At(0).generic, 0);
    EXPECT_EQ(platform::HeapLiveBlocks(), heap);
    for (LSSHORT* l : {&mo, &mc, &bo, &bc})
        l->Destroy();
}

TEST_F(GenericChanges, ChangingOneGenericLeavesTheOthersAndEveryIndex) {
    MakeGeneric(white);
    LSSHORT mo = Shorts({int16_t(fronts), int16_t(handles)});
    LSSHORT mc = Shorts({int16_t(white), int16_t(h1)});
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", model, &mo, &mc, nullptr, nullptr), 1);
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", model, &mo, &mc, nullptr, nullptr), 1);
    mo.Destroy();
    mc.Destroy();
    ASSERT_EQ(Generics(), 3);
    const int of0 = AddFollower(0, white);
    const int of1 = AddFollower(1, white);
    const int of2 = AddFollower(2, white);
    const auto before0 = Bytes(&At(of0), sizeof(OBJECT));
    GENERIC g0 = Generic(0), g2 = Generic(2);

    ChangeFronts(1, ash);
    EXPECT_EQ(Bytes(&At(of0), sizeof(OBJECT)), before0);
    EXPECT_EQ(+At(of0).generic, 0);
    EXPECT_EQ(+At(of1).generic, 1);
    EXPECT_EQ(+At(of2).generic, 2);
    EXPECT_EQ(+At(of1).modelChoices[0], ash);
    EXPECT_EQ(+At(of2).modelChoices[0], white);
    // Generics 0 and 2 are untouched but for the default mark, which passes to generic 1.
    GENERIC now0 = Generic(0), now2 = Generic(2);
    g0.flags &= uint16_t(~kGenericDefault);
    g2.flags &= uint16_t(~kGenericDefault);
    EXPECT_EQ(std::memcmp(&g0, &now0, sizeof g0), 0);
    EXPECT_EQ(std::memcmp(&g2, &now2, sizeof g2), 0);
    // The changed generic is current and the default of its catalogue.
    EXPECT_EQ(+s->currentGeneric, 1);
    EXPECT_TRUE(Generic(1).flags & kGenericDefault);
    EXPECT_FALSE(Generic(0).flags & kGenericDefault);
}

TEST_F(GenericChanges, SpreadingKeepsGenericIndexesAndDropsOnesOutOfTheList) {
    MakeGeneric(white);
    ASSERT_EQ(s->InsertGeneric(-1, "", "DEMO", model, nullptr, nullptr, nullptr, nullptr), 1);
    const int of1 = AddFollower(1, white);
    const int lost = AddFollower(9, white);
    const int none = AddFollower(-1, white);
    SCENE* snapshot = NewTestScene();
    ASSERT_EQ(snapshot->CreateChildScene(s), 1);
    s->SpreadGenericChanges(1, snapshot);
    FreeTestScene(snapshot);
    EXPECT_EQ(+At(of1).generic, 1);
    EXPECT_EQ(+At(lost).generic, -1);
    EXPECT_EQ(+At(none).generic, -1);
    EXPECT_EQ(+s->currentGeneric, 1);
}

TEST_F(GenericChanges, ConstituentsFollowTheirParentOnceUnlessTheyKeepTheirFinishes) {
    MakeGeneric(white);
    OBJECT parent = Fronted(white);
    parent.generic = 0;
    parent.state |= kObjHasConstituents;
    const int p = Add(parent);
    OBJECT child = Article();
    child.state |= kObjComponent;
    child.parent = At(p).order;
    child.model = int16_t(model);
    child.modelChoices[0] = int16_t(oak);
    child.modelChoices[1] = int16_t(h1);
    child.generic = 0;
    const int follows = Add(child);
    child.compFlags |= 0x0080;
    const int keeps = Add(child);

    // The constituent held oak, not the generic's former white: carried by its parent, it
    // takes ash anyway, and no question is asked.
    ChangeFronts(0, ash);
    EXPECT_EQ(+At(p).modelChoices[0], ash);
    EXPECT_EQ(+At(follows).modelChoices[0], ash);
    EXPECT_EQ(+At(keeps).modelChoices[0], oak);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());

    // Directly.
    At(follows).modelChoices[0] = int16_t(white);
    EXPECT_EQ(s->SpreadFinishesToComponents(p), 1);
    EXPECT_EQ(+At(follows).modelChoices[0], ash);
    EXPECT_EQ(s->SpreadFinishesToComponents(p), 0);
    EXPECT_EQ(s->SpreadFinishesToComponents(-1), 0);
}

TEST_F(GenericChanges, SelectionOnlyChangesSelectedObjectsAndTheirConstituents) {
    MakeGeneric(white);
    OBJECT parent = Fronted(white);
    parent.state |= kObjSelected | kObjHasConstituents;
    const int p = Add(parent);
    OBJECT child = parent;
    child.state = kObjComponent;
    child.parent = At(p).order;
    const int c = Add(child);
    OBJECT other = parent;
    other.state = 0;
    const int o = Add(other);

    FrontChange change(*this);
    GENERICFINISHES& nf = change.nf;
    GENERICFINISHES& ff = change.ff;
    int decision = 2;
    EXPECT_EQ(s->ApplyGenericChangeToObjects("DEMO", 0, &nf, "demo", 0, &ff, &decision, 1), 1);
    EXPECT_EQ(+At(p).modelChoices[0], ash);
    EXPECT_EQ(+At(c).modelChoices[0], ash);
    EXPECT_EQ(+At(o).modelChoices[0], white);
    EXPECT_EQ(+At(p).generic, 0);
    // Another former catalogue concerns nobody.
    EXPECT_EQ(s->ApplyGenericChangeToObjects("DEMO", 0, &ff, "DEMO2", 0, &nf, &decision, 1), 0);
}

TEST_F(GenericChanges, FinishLinesOfTheFlatInterface) {
    MakeGeneric(white);
    const int follower = AddFollower(0, white);
    std::vector<char> types(OBJECT::kConfigTextSize), finishes(OBJECT::kConfigTextSize);
    // Line 1 is the fronts (line 0 the model); a finish is given by its place among the
    // finishes of its line (ash is the second front). Set without modifying, then with.
    const int ashId = 1;
    EXPECT_EQ(s->ModifyGenericFinishLine(0, types.data(), finishes.data(), 1, ashId, 0), 1);
    EXPECT_NE(types[0], 0);
    EXPECT_EQ(GenericLines(0).modelChoices[0], white) << "not modified";
    EXPECT_EQ(s->ModifyGenericFinishLine(0, nullptr, nullptr, 1, ashId, 1), 1);
    EXPECT_EQ(GenericLines(0).modelChoices[0], ash);
    EXPECT_EQ(+At(follower).modelChoices[0], ash);

    // A list of ids, line by line.
    const std::string list = "-1,2,1"; // the model kept, oak, h2
    EXPECT_EQ(s->SetGenericFinishesFromList(0, list.c_str()), 1);
    EXPECT_EQ(GenericLines(0).modelChoices, (std::vector<int16_t>{int16_t(oak), int16_t(h2)}));

    // Unknown generic, or a generic whose catalogue is missing: 0, and a list stops there.
    EXPECT_EQ(s->ModifyGenericFinishLine(5, types.data(), finishes.data(), 1, ashId, 1), 0);
    ASSERT_EQ(s->InsertGeneric(-1, "", "NOSUCHCAT", -1, nullptr, nullptr, nullptr, nullptr), 1);
    const int missing = Generics() - 1;
    EXPECT_EQ(s->ModifyGenericFinishLine(missing, types.data(), finishes.data(), 1, ashId, 1), 0);
    EXPECT_EQ(s->SetGenericFinishesFromList(missing, list.c_str()), 0);
    EXPECT_EQ(s->ModifyGenericFinishes(7, model, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(GenericChanges, SnapshotIsFreedOnEveryPath) {
    MakeGeneric(white);
    AddFollower(0, white);
    AddFollower(0, oak);
    const size_t heap = platform::HeapLiveBlocks();
    for (int answer : {kIdYes, kIdNo}) {
        orvex::QueueMessageBoxAnswer(answer);
        ChangeFronts(0, answer == kIdYes ? ash : white);
        EXPECT_EQ(platform::HeapLiveBlocks(), heap);
    }
    // Without change.
    ChangeFronts(0, GenericLines(0).modelChoices[0]);
    EXPECT_EQ(platform::HeapLiveBlocks(), heap);
}

TEST_F(GenericChanges, ObjectThatCannotMoveToTheNewCatalogueIsLeftAsItIs) {
    MakeGeneric(white);
    OBJECT o = Fronted(white);
    o.generic = 0;
    o.compFlags |= 0x0400; // follows catalogue changes
    const int r = Add(o);
    const auto before = Bytes(&At(r), sizeof(OBJECT));
    FrontChange change(*this);
    GENERICFINISHES& nf = change.nf;
    GENERICFINISHES& ff = change.ff;
    int decision = 2;
    EXPECT_EQ(s->ApplyGenericChangeToObjects("NOSUCHCAT", 0, &nf, "DEMO", 0, &ff, &decision, 0), 0);
    EXPECT_EQ(Bytes(&At(r), sizeof(OBJECT)), before);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    // Without the flag the object changes on its own catalogue.
    At(r).compFlags &= uint16_t(~0x0400);
    EXPECT_EQ(s->ApplyGenericChangeToObjects("NOSUCHCAT", 0, &nf, "DEMO", 0, &ff, &decision, 0), 1);
    EXPECT_EQ(+At(r).modelChoices[0], ash);
}

TEST_F(GenericChanges, ChangedGenericsCatalogueIsRememberedUnlessInACatalogueScene) {
    const std::string ini = testsupport::MakeTestFolder("generic-ini") + "/engine.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Scene", "CurrentCatalog", "OTHER", ini.c_str()));
    s->SetConfig(ini.c_str(), nullptr, nullptr);
    MakeGeneric(white);
    auto current = [&] {
        char text[80] = {};
        GetPrivateProfileStringA("Scene", "CurrentCatalog", "", text, sizeof text, ini.c_str());
        return std::string(text);
    };
    s->options1 |= 1u << 28; // the scene of a catalogue
    ChangeFronts(0, oak);
    EXPECT_EQ(current(), "OTHER");
    s->options1 &= ~(1u << 28);
    ChangeFronts(0, ash);
    EXPECT_EQ(current(), "DEMO");
}

} // namespace
