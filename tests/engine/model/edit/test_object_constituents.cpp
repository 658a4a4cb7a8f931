// Constituents built from the demo catalogue's block calls: one record per call with the
// call's flags, handing and counts, the run walked as one and refreshed after its parent
// changed, the call that built a constituent, calls that name only a catalogue type, and the
// absence that spreads through what was built.
#include "../scene/demo_spool.h"
#include "../scene/scene_test_util.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_list.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/dialogs.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_place.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <climits>
#include <vector>


namespace {

// ---- building from the demo catalogue -------------------------------------------------------

// The demo's base units call a carcass, a plinth and a worktop from their block script.
class Constituents : public DemoCatalogue {
  protected:
    void SetUp() override {
        DemoCatalogue::SetUp();
        if (HasFatalFailure()) return;
        s_ = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s_);
        orvex::ResetSceneLookupCaches();
        platform::ui::Reset();
        // The reset drops the engine's dialogs too; later tests of the program ask through them.
        orvex::RegisterEngineDialogs();
        DemoCatalogue::TearDown();
    }

    OBJECT Article(const char* reference) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        return o;
    }
    // Appends a record as the scene keeps it: order, id, extra-data cluster and entries.
    int Insert(OBJECT o) {
        const int r = s_->GetObjectNb();
        o.order = r;
        o.id = 500 + r;
        EXPECT_EQ(s_->UseMember(kMemberObjects)->AddItem(&o), 1);
        EXPECT_EQ(reinterpret_cast<VLIST*>(s_->UseMember(kMemberExtraKeyClusters))
                      ->AddCluster(nullptr, 0),
                  1);
        EXPECT_EQ(s_->store2D.NewEntry(), 1);
        EXPECT_EQ(s_->store3D.NewEntry3D(), 1);
        return r;
    }
    std::vector<OBJECT> Build(int rank, int want, VLIST* texts = nullptr) {
        LIST l;
        std::memset(&l, 0, sizeof l);
        EXPECT_EQ(orvex::BuildObjectConstituents(s_, rank, &l, texts), want);
        std::vector<OBJECT> out(size_t(l.count));
        for (int i = 0; i < l.count; ++i)
            l.GetItem(&out[size_t(i)], i, 0);
        l.Destroy();
        return out;
    }
    static std::string Ref(const OBJECT& o) {
        return std::string(o.reference, strnlen(o.reference, sizeof o.reference));
    }
    COMPONENT* Calls(int block, int32_t* n) {
        return static_cast<COMPONENT*>(c_->UseVList(kCatListComponents)->UseCluster(block, n));
    }
    static COMPONENT CountedCall(int32_t count) {
        COMPONENT k;
        std::memset(&k, 0, sizeof k);
        k.quantity = 100;
        std::memcpy(reinterpret_cast<uint8_t*>(&k) + 242, &count, sizeof count);
        return k;
    }

    SCENE* s_ = nullptr;
};

TEST_F(Constituents, OneRecordPerCallOfTheBlockWithTheCallsFlags) {
    OBJECT unit = Article("MB1P045");
    unit.quantity = 250;
    const int u = Insert(unit);
    VLIST texts;
    texts.Create(8, 1, 8);
    const auto parts = Build(u, 2, &texts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Ref(parts[0]), "CAISSON");
    EXPECT_EQ(Ref(parts[1]), "PLI240");
    int32_t n = 0;
    const COMPONENT* calls = Calls(unit.block, &n);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const OBJECT& p = parts[size_t(i)];
        EXPECT_EQ(p.state & (kObjComponent | kObjCatalogued), kObjComponent | kObjCatalogued);
        EXPECT_EQ(+p.parent, +s_->UseObject(u)->order);
        EXPECT_EQ(+p.callIndex, i);
        EXPECT_EQ(+p.quantity, 250) << "the call's quantity times the parent's";
        EXPECT_EQ(+p.compDrawFlags, +calls[i].flags);
        EXPECT_EQ(+p.compFlags, +calls[i].flags2);
        // The demo's calls are '!'-prefixed: removed from the start, not numbered, drawn.
        EXPECT_TRUE(p.state & kObjRemovedByChoice);
        EXPECT_FALSE(p.state & kObjNumbered);
        EXPECT_FALSE(p.blockFlags & kObjBlockNumbered);
        EXPECT_GE(+p.drawing3D, 0);
        int32_t len = 0;
        const char* text = static_cast<const char*>(texts.UseCluster(i, &len));
        ASSERT_EQ(len, 1);
        EXPECT_EQ(text[0], 0);
    }
    texts.Destroy();
    // A call that keeps no drawing, is not priced and reverses the part.
    COMPONENT* k = Calls(unit.block, &n);
    k[0].flags = uint16_t((k[0].flags & ~(0x0004 | 0x0008 | 0x0020)) | 0x0002 | 0x0400);
    const auto again = Build(u, 2);
    EXPECT_EQ(+again[0].drawing2D, -1);
    EXPECT_EQ(+again[0].drawing3D, -1);
    EXPECT_FALSE(again[0].blockFlags & kObjBlockPriced);
    EXPECT_TRUE(again[0].state & kObjReversed);
    EXPECT_FALSE(again[0].state & kObjRemovedByChoice);
}

TEST_F(Constituents, HandingCountsAndBlocksWithoutCalls) {
    // A block with no call builds nothing and says so with 0.
    EXPECT_TRUE(Build(Insert(Article("CAISSON")), 0).empty());
    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    EXPECT_TRUE(Build(Insert(text), 0).empty()) << "a system object has no calls";
    LIST l;
    std::memset(&l, 0, sizeof l);
    EXPECT_EQ(orvex::BuildObjectConstituents(s_, 99, &l, nullptr), -1);
    EXPECT_EQ(orvex::BuildObjectConstituents(s_, 0, nullptr, nullptr), -1);

    // A call only for the right hand is left out for a left-handed owner.
    OBJECT unit = Article("MB2P080");
    int32_t n = 0;
    Calls(unit.block, &n)[0].flags |= 0x0100; // the carcass of two doors
    unit.eltFlags |= kObjEltLeft;
    const int left = Insert(unit);
    auto parts = Build(left, 1);
    EXPECT_EQ(Ref(parts[0]), "PLI240");
    EXPECT_EQ(+parts[0].callIndex, 0) << "the index among the records built";

    // An eco-part amount comes first as a counted object; the calls keep their indexes.
    unit.eltFlags = 0;
    unit.amount = 1250;
    const int eco = Insert(unit);
    parts = Build(eco, 3);
    EXPECT_FALSE(parts[0].state & kObjCatalogued) << "a counted object, not a block object";
    EXPECT_TRUE(parts[0].state & kObjComponent);
    EXPECT_EQ(+parts[0].callIndex, -1);
    EXPECT_EQ(+parts[1].callIndex, 0);
    EXPECT_EQ(+parts[2].callIndex, 1);

    // Any call with a count of 2 makes a counted object.
    OBJECT counted;
    const COMPONENT call = CountedCall(2);
    ASSERT_EQ(orvex::InitConstituentFromCall(s_, &counted, &call, eco, 0), 1);
    EXPECT_FALSE(counted.state & kObjCatalogued);
    EXPECT_EQ(+counted.kind, +OBJTYPE_OPEN);
    EXPECT_EQ(+counted.amount, 2);
    EXPECT_EQ(Ref(counted), "");
    EXPECT_TRUE(counted.state & kObjComponent);
}

TEST_F(Constituents, APutBaseUnitIsWalkedAsOneRunAndFollowsANewWidth) {
    const OBJECT unit = Article("MB1P060");
    ASSERT_EQ(orvex::PutCatalogObject(s_, &unit, -1, -1, 0), 3);
    ASSERT_EQ(s_->GetObjectNb(), 3);
    EXPECT_TRUE(s_->UseObject(0)->state & kObjHasConstituents);
    LSLONG parts;
    parts.Create(kLsLongStep, 4);
    ASSERT_EQ(s_->GetObjectComponentList(0, &parts, 1, 1, 0), 1);
    EXPECT_EQ(parts.count, 2);
    parts.Destroy();
    for (int r = 1; r < 3; ++r) {
        EXPECT_EQ(s_->GetObjectOver(r, -1), 0);
        EXPECT_EQ(s_->IsObjectConstituentOf(0, r), 1);
    }
    // A wider unit: the carcass follows through the refresh.
    s_->UseObject(0)->size.x = 550;
    ASSERT_EQ(orvex::UpdateObjectConstituents(s_, 0), 1);
    EXPECT_EQ(+s_->UseObject(1)->size.x, 550);
    EXPECT_EQ(s_->GetObjectNb(), 3) << "refreshed in place, nothing added";
}

TEST_F(Constituents, AConstituentFindsTheCallThatBuiltIt) {
    const int u = Insert(Article("MB1P045"));
    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    COMPONENT call;
    ASSERT_EQ(s_->GetConstituentCall(u + 2, &call), 1);
    int32_t n = 0;
    EXPECT_EQ(std::memcmp(&call, &Calls(s_->UseObject(u)->block, &n)[1], sizeof call), 0);
    s_->UseObject(u + 2)->callIndex = 3;
    EXPECT_EQ(s_->GetConstituentCall(u + 2, &call), 0) << "out of the call list";
    EXPECT_EQ(s_->GetConstituentCall(u, &call), 0) << "not a constituent";
}

TEST_F(Constituents, ACallNamingOnlyACatalogueTypeFindsOrAsksForItsCatalogue) {
    // The chooser's dialog, whatever other tests left of the dialog layer.
    platform::ui::Reset();
    ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
    LSCATINFO* list = LSCATINFO_Use();
    ASSERT_EQ(list->LoadFromFolder(copy_.Folder().c_str()), 1);
    const int demo = list->FindFile("DEMO");
    ASSERT_GE(demo, 0);
    const auto* rec = static_cast<const CATINFO*>(list->UseItem(demo));
    COMPONENT call = CountedCall(0);
    std::strcpy(call.linkCode, "CAISSON");
    call.linkNumber1 = uint8_t(rec->topic);
    call.linkNumber2 = uint8_t(rec->subtype);

    // Nothing in the scene comes from a catalogue that holds the code.
    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    const int t = Insert(text);
    char name[17] = "x";
    EXPECT_EQ(orvex::FindSceneCatalogForCall(s_, name, &call), 0);
    EXPECT_STREQ(name, "");
    OBJECT part;
    // The answer queued first is left for the call that may ask.
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().DoubleClickItem(10, 0));
    EXPECT_EQ(orvex::InitConstituentFromCall(s_, &part, &call, t, 0), 0) << "not allowed to ask";
    ASSERT_EQ(orvex::InitConstituentFromCall(s_, &part, &call, t, 1), 1);
    EXPECT_EQ(Ref(part), "CAISSON");
    char cat[17];
    part.GetCatalogName(cat);
    EXPECT_STREQ(cat, "DEMO");
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().PressButton(IDCANCEL));
    EXPECT_EQ(orvex::InitConstituentFromCall(s_, &part, &call, t, 1), 0) << "the user refused";

    // Once an object of that catalogue is in the scene, nobody is asked.
    Insert(Article("MB1P045"));
    ASSERT_EQ(orvex::FindSceneCatalogForCall(s_, name, &call), 1);
    EXPECT_STREQ(name, "DEMO");
    OBJECT found;
    ASSERT_EQ(orvex::InitConstituentFromCall(s_, &found, &call, t, 0), 1);
    EXPECT_EQ(Ref(found), "CAISSON");
    // A code no catalogue holds fails without a question.
    std::strcpy(call.linkCode, "NOSUCHCODE");
    EXPECT_EQ(orvex::InitConstituentFromCall(s_, &found, &call, t, 0), 0);
}

TEST_F(Constituents, RefreshFollowsTheParentAndLeavesUnchangedOnesAlone) {
    OBJECT unit = Article("MB1P045");
    const int u = Insert(unit);
    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    s_->UseObject(u)->state |= kObjHasConstituents;
    const OBJECT plinthBefore = *s_->UseObject(u + 2);
    ASSERT_EQ(orvex::UpdateObjectConstituents(s_, u), 1);
    EXPECT_EQ(std::memcmp(s_->UseObject(u + 2), &plinthBefore, sizeof plinthBefore), 0)
        << "nothing moved, nothing touched";
    s_->UseObject(u)->size.x = 500;
    s_->UseObject(u)->pos.x = 1000;
    ASSERT_EQ(orvex::UpdateObjectConstituents(s_, u), 1);
    EXPECT_EQ(+s_->UseObject(u + 1)->size.x, 500);
    EXPECT_EQ(+s_->UseObject(u + 2)->size.x, 500);
    EXPECT_EQ(+s_->UseObject(u + 1)->pos.x, plinthBefore.pos.x + 1000);
    EXPECT_EQ(+s_->UseObject(u + 2)->id, +plinthBefore.id) << "refreshed in place";
}

TEST_F(Constituents, AbsenceSpreadsDownTheRunAndUpThroughMarkers) {
    const int u = Insert(Article("MB1P060")); // the carcass element's own width

    for (const OBJECT& p : Build(u, 2))
        Insert(p);
    OBJECT* carcass = s_->UseObject(u + 1);
    carcass->compFlags |= 0x40; // its parent is absent while it is
    carcass->blockFlags |= kObjBlockPriced;
    carcass->pointValue = -1;
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 1), 1);
    EXPECT_TRUE(s_->UseObject(u + 1)->flags2 & kObj2Absent);
    EXPECT_TRUE(s_->UseObject(u)->flags2 & 0x0400);
    EXPECT_TRUE(s_->UseObject(u)->flags2 & kObj2Absent);
    for (int r = u + 1; r <= u + 2; ++r)
        EXPECT_TRUE(s_->UseObject(r)->flags2 & kObj2AbsentUnder) << r;
    // Priced again: the parent and everything in its run come back.
    s_->UseObject(u + 1)->pointValue = 0;
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 1), 0) << "absent through its parent until then";
    EXPECT_FALSE(s_->UseObject(u)->flags2 & 0x0400);
    EXPECT_FALSE(s_->UseObject(u)->flags2 & kObj2Absent);
    for (int r = u; r <= u + 2; ++r)
        EXPECT_FALSE(s_->UseObject(r)->flags2 & (kObj2Absent | kObj2AbsentUnder)) << r;
    // The demo's plinth is narrower than its bar: a size its element refuses is an absence.
    EXPECT_EQ(s_->UpdateObjectAbsence(u + 2), 1);
    EXPECT_TRUE(s_->UseObject(u + 2)->flags2 & kObj2Absent);
    EXPECT_FALSE(s_->UseObject(u)->flags2 & 0x0400) << "it carries no marker for its parent";
    // A counted object is absent unless the eco-participation is active.
    OBJECT counted;
    const COMPONENT call = CountedCall(2);
    ASSERT_EQ(orvex::InitConstituentFromCall(s_, &counted, &call, u, 0), 1);
    counted.flags2 = 0;
    counted.kind = OBJTYPE_OPEN;
    counted.amount = 200;
    const int k = Insert(counted);
    EXPECT_EQ(s_->UpdateObjectAbsence(k), 1);
    s_->options2 |= 0x1000;
    EXPECT_EQ(s_->UpdateObjectAbsence(k), 1);
    EXPECT_FALSE(s_->UseObject(k)->flags2 & kObj2Absent);
}

} // namespace
