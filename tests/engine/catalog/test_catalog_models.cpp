// Models, model finish types and model choices: the choice record, the handle rules (count,
// choice by door size, placing, catalogue type, fronts system, links), the editing exports
// with their questions and moves, and the look-ups of the table views.
#include "test_catalog_finish_builder.h"

#include "engine/base/hooks.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/primitive.h"
#include "platform/user/user_types.h"

#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

using namespace cattest;

namespace {

using V = std::vector<int>;

// Returns a copy, which stays valid when later inserts shift the list. Changes to it count only
// after Store writes them back.
MODELCHOICE Choice(const CATALOG* c, int rank) {
    MODELCHOICE m;
    std::memcpy(&m, c->UseList(kCatListModelChoices)->UseItem(rank), sizeof m);
    return m;
}
// Overwrites the raw record in place. Unlike CTMC3 it asks no question and adjusts no geometry set
// or other record, so tests can build states directly, even ones that do not agree with the rest
// of the catalogue.
void Store(CATALOG* c, int rank, const MODELCHOICE& m) {
    std::memcpy(c->UseList(kCatListModelChoices)->UseItem(rank), &m, sizeof m);
}

// Holds an empty catalogue and a builder that fills it. Most tests build choices first, then the
// finish types that list them by rank, then the models that list the types by rank; a test about
// following references checks those ranks after each change.
class ModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier test left, since some tests count the logged message boxes
        // exactly.
        orvex::SetMessageBoxHook(nullptr);
        orvex::ClearMessageBoxLog();
        // A new catalogue starts on the fronts system; these start before it.
        cat_->extendedFlags &= ~CATEXT_FRONTS;
    }
    void TearDown() override { orvex::SetMessageBoxHook(nullptr); }

    // A handle with a drawing, its kind, width range and fronts mask.
    int Handle(int kind, int minW = 0, int maxW = 0, uint32_t mask = 0xFFFFFFFFu, int16_t link = -1,
               int16_t drawing = 0) {
        // The builder appends the choice, then the fields it does not set are patched through a
        // copy. By default the handle has drawing 0, no link and a mask with each front allowed;
        // drawing -1 makes a handle that look-ups must pass over. The rank is returned because
        // other records refer to handles by it.
        const int r = b_.ModelChoice("H", {}, true, link);
        MODELCHOICE m = Choice(cat_.get(), r);
        m.handleKind = uint8_t(kind);
        m.drawing = drawing;
        m.minWidth = int16_t(minW);
        m.maxWidth = int16_t(maxW);
        m.SetFrontsMask(mask);
        Store(cat_.get(), r, m);
        return r;
    }

    // Must stay declared before the builder, which is initialised with its pointer; members are
    // initialised in order of declaration.
    CatalogPtr cat_ = NewCatalogue();
    FinishBuilder b_{cat_.get()};
};

// ---------------------------------------------------------------------------------------
// The record

TEST(ModelChoiceRecordTest, InitSetsTheDefaultsOfBothSorts) {
    // The 0x5A filling exposes a field that Init forgets: it would read 0x5A or 0x5A5A and not its
    // default.
    MODELCHOICE m;
    std::memset(&m, 0x5A, sizeof m);
    m.Init(0);
    EXPECT_EQ(int(m.flags), MCF_ADDED);
    EXPECT_EQ(int(m.decorSet), 2);
    EXPECT_EQ(int(m.drawing), -1);
    EXPECT_EQ(int(m.link), -1);
    EXPECT_EQ(int(m.word114), 1);
    EXPECT_EQ(int(m.pricing), 255);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(int(m.slots[k]), -1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(int(m.textures[k]), -1);
    EXPECT_EQ(int(m.price), 0);
    EXPECT_EQ(m.name[0], 0);

    // Runs on the record just set up as a plain choice, so values of the first sort must be
    // replaced: pricing goes from 255 to 0. A handle has three slots where the plain choice has
    // six, and its fronts mask starts with all 32 bits set.
    m.Init(1);
    EXPECT_EQ(int(m.flags), MCF_ADDED | MCF_HANDLE);
    EXPECT_EQ(int(m.pricing), 0);
    EXPECT_EQ(int(m.handleKind), 255);
    EXPECT_EQ(m.SlotCount(), 3);
    EXPECT_EQ(int(m.slots[0]), -1);
    EXPECT_EQ(int(m.slots[2]), -1);
    EXPECT_EQ(m.MarginH(), 0);
    EXPECT_EQ(m.FrontsMask(), 0xFFFFFFFFu);
}

TEST(ModelChoiceRecordTest, KindsOfModelFinishTypes) {
    // Each handle type must also count as a model finish type, hence the "or" in the second check.
    // Running to 63 takes in numbers that are neither, such as 0 and 7.
    for (int k = 0; k < 64; ++k) {
        const bool handle = k == 5 || k == 24 || k == 25 || k == 31 || k == 32;
        const bool other = k == 1 || k == 2 || k == 3 || k == 4 || k == 6 || k == 22 || k == 26 ||
                           k == 27 || k == 28 || k == 29 || k == 30 || k == 35 || k == 36 ||
                           k == 37;
        EXPECT_EQ(IsHandleType(k), handle ? 1 : 0) << k;
        EXPECT_EQ(CATALOG::IsModelFinishTypeKind(k), handle || other ? 1 : 0) << k;
    }
}

// ---------------------------------------------------------------------------------------
// Handles

TEST_F(ModelsTest, HandleCountIsTheLeadingRunAndIsKeptPerCatalogue) {
    // The list becomes H H H P H, and the count stops at the P. Code that uses the count as the
    // place to insert a handle depends on the handles standing together in front.
    for (int i = 0; i < 3; ++i)
        b_.ModelChoice("H", {}, true);
    b_.ModelChoice("P");
    b_.ModelChoice("H", {}, true); // a handle after a plain choice does not count
    EXPECT_EQ(cat_->GetHandleNb(), 3);

    // The second catalogue has two handles. Asking the first one again shows that the kept answer
    // belongs to its catalogue: a shared one would now say 2.
    CatalogPtr other = NewCatalogue();
    FinishBuilder ob{other.get()};
    ob.ModelChoice("H", {}, true);
    ob.ModelChoice("H", {}, true);
    EXPECT_EQ(other->GetHandleNb(), 2);
    EXPECT_EQ(cat_->GetHandleNb(), 3); // not the other catalogue's answer

    // The kept count is checked against the records: a handle in front is counted.
    MODELCHOICE h = Choice(cat_.get(), 0);
    // The insert goes straight to the list, past the code that maintains the count. The list is
    // now H H H H P H, so a kept 3 no longer ends at a plain choice and must be found out.
    ASSERT_TRUE(cat_->UseList(kCatListModelChoices)->InsertItem(&h, 0));
    EXPECT_EQ(cat_->GetHandleNb(), 4);
    // Every record a handle: the count of the list.
    ASSERT_TRUE(cat_->UseList(kCatListModelChoices)->RemoveItems(4, 2));
    EXPECT_EQ(cat_->GetHandleNb(), 4);
    // Removes the last four records; an empty list counts 0 handles.
    ASSERT_TRUE(cat_->UseList(kCatListModelChoices)->RemoveItems(0, 4));
    EXPECT_EQ(cat_->GetHandleNb(), 0);
}

// On the fronts system the first argument is a front, tested as a bit of the mask, and the second
// is the width that must lie in the handle's range. Front 3 at width 500 rules out 0-300 and
// leaves 400-600 as the real fit.
TEST_F(ModelsTest, ChooseHandleTakesTheBestFittingRangeForTheFront) {
    cat_->extendedFlags |= CATEXT_FRONTS;
    const int narrow = Handle(8, 0, 300, 1u << 3);
    const int loose = Handle(8, 0, 1, 1u << 3);
    const int wide = Handle(8, 400, 600, 1u << 3);
    const int otherFront = Handle(8, 0, 1000, 1u << 4);
    EXPECT_EQ(cat_->ChooseHandle(3, 500, 700), wide);
    // Without the wide one: the 0-1 range does not count and is taken.
    MODELCHOICE w = Choice(cat_.get(), wide);
    w.drawing = -1; // no drawing: never chosen
    Store(cat_.get(), wide, w);
    EXPECT_EQ(cat_->ChooseHandle(3, 500, 700), loose);
    // Width 200 lies in 0-300, so a range that truly fits goes before the 0-1 one, which served
    // only as fallback at 500.
    EXPECT_EQ(cat_->ChooseHandle(3, 200, 700), narrow);
    EXPECT_EQ(cat_->ChooseHandle(35, 200, 700), narrow); // kind modulo 32
    EXPECT_EQ(cat_->ChooseHandle(4, 500, 700), otherFront);
    // No mask holds bit 5, so there is nothing to fall back on.
    EXPECT_EQ(cat_->ChooseHandle(5, 500, 700), -1);

    // Before the fronts system: the first handle of the kind with a drawing.
    cat_->extendedFlags &= ~CATEXT_FRONTS;
    // With the flag off, the first argument is the handle kind itself, and masks and sizes no
    // longer matter: 5000 by 5000 still gives the first handle of kind 8. The new handle is the
    // fifth record, hence rank 4 for kind 9.
    Handle(9);
    EXPECT_EQ(cat_->ChooseHandle(8, 5000, 5000), narrow);
    EXPECT_EQ(cat_->ChooseHandle(9, 0, 0), 4);
    EXPECT_EQ(cat_->ChooseHandle(7, 0, 0), -1);
}

TEST_F(ModelsTest, CatalogueTypeComesFromTheExactSetOfHandleKinds) {
    // A catalogue without handles answers 0, the same as the set {0, 1, 255} at the end of this
    // test. -1 is kept for a set that matches no type.
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), 0); // no handles
    // Six of the seven kinds of type 1. The match is exact, so it fails until kind 4 joins them.
    for (int k : {8, 9, 255, 2, 1, 3})
        Handle(k);
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), -1);
    const int four = Handle(4);
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), 1);
    Handle(4); // the kinds are a set
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), 1);
    Handle(77, 0, 0, 0xFFFFFFFFu, -1, -1); // no drawing: not counted
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), 1);
    MODELCHOICE m = Choice(cat_.get(), four);
    m.handleKind = 8;
    Store(cat_.get(), four, m);
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), 1); // the other 4 is still there
    // Kind 0 comes in as an eighth kind while the second handle of kind 4 keeps the seven
    // complete. A surplus kind spoils the match just as a missing one does.
    m.handleKind = 0;
    Store(cat_.get(), four, m);
    EXPECT_EQ(cat_->GetCatalogTypeFromHandles(), -1); // one kind too many

    CatalogPtr zero = NewCatalogue();
    FinishBuilder zb{zero.get()};
    // Built by hand because Handle works on the fixture's catalogue only.
    for (int k : {0, 1, 255}) {
        const int r = zb.ModelChoice("H", {}, true);
        MODELCHOICE h = Choice(zero.get(), r);
        h.handleKind = uint8_t(k);
        h.drawing = 0;
        Store(zero.get(), r, h);
    }
    EXPECT_EQ(zero->GetCatalogTypeFromHandles(), 0);
}

TEST_F(ModelsTest, SwitchingATypeOneCatalogueGivesEachKindItsFronts) {
    // One handle of each kind makes the set of type 1. The extra handle of kind 255 links to rank
    // 0; the set is unchanged by it, but its mask must differ from that of the unlinked one.
    const int k8 = Handle(8), k9 = Handle(9), k1 = Handle(1), k2 = Handle(2), k3 = Handle(3);
    const int k4 = Handle(4, 50, 90), k255 = Handle(255), linked = Handle(255, 0, 0, ~0u, 0);
    ASSERT_EQ(cat_->GetCatalogTypeFromHandles(), 1);
    ASSERT_EQ(cat_->SetNewHandleDestFrontSystem(), 1);
    EXPECT_TRUE(cat_->extendedFlags & CATEXT_FRONTS);
    // The masks of kinds 8 and 9 complete each other: 0xFFF00075 has bits 0, 2, 4 to 6 and 20 to
    // 31, 0x000FFF8A the rest. Together they give 0xFFFFFFFF without overlap, so between these two
    // kinds each front has exactly one handle.
    EXPECT_EQ(Choice(cat_.get(), k8).FrontsMask(), 0xFFF00075u);
    EXPECT_EQ(Choice(cat_.get(), k9).FrontsMask(), 0x000FFF8Au);
    EXPECT_EQ(Choice(cat_.get(), k1).FrontsMask(), 0xFFF00000u);
    EXPECT_EQ(Choice(cat_.get(), k2).FrontsMask(), 0xFFF00000u);
    EXPECT_EQ(Choice(cat_.get(), k3).FrontsMask(), 0x000001C0u);
    // Kind 4 keeps fronts 0 and 1 and loses its own range of 50-90 for 0-300. The range matters
    // from now on, since ChooseHandle compares it with the width once the fronts system is on.
    EXPECT_EQ(Choice(cat_.get(), k4).FrontsMask(), 0x00000003u);
    EXPECT_EQ(Choice(cat_.get(), k4).minWidth, 0);
    EXPECT_EQ(Choice(cat_.get(), k4).maxWidth, 300);
    EXPECT_EQ(Choice(cat_.get(), k255).FrontsMask(), 0xFFFFFFFFu);
    // Bits 0 to 19 without 6, 7 and 8, which are the three bits kind 3 receives.
    EXPECT_EQ(Choice(cat_.get(), linked).FrontsMask(), 0x000FFE3Fu);
    // Switched already: 1, and nothing changes.
    MODELCHOICE m = Choice(cat_.get(), k8);
    // The mask 5 is a marker that none of the rules above produces. A second conversion would
    // overwrite it, so its survival shows that the flag ends the call early.
    m.SetFrontsMask(5);
    Store(cat_.get(), k8, m);
    EXPECT_EQ(cat_->SetNewHandleDestFrontSystem(), 1);
    EXPECT_EQ(Choice(cat_.get(), k8).FrontsMask(), 5u);
}

// Kinds 0, 1 and 255 make type 0. The follower links to the leading handle, and their masks share
// out the fronts: bits 2 to 4 and 20 to 31 for the one, the remaining bits for the other. The
// handle of kind 255 without a link keeps the full mask.
TEST_F(ModelsTest, SwitchingATypeZeroCatalogueFollowsTheLinks) {
    const int lead = Handle(0), follower = Handle(1, 0, 0, ~0u, 0), alone = Handle(255);
    ASSERT_EQ(cat_->SetNewHandleDestFrontSystem(), 1);
    EXPECT_EQ(Choice(cat_.get(), lead).FrontsMask(), 0xFFF0001Cu);
    EXPECT_EQ(Choice(cat_.get(), follower).FrontsMask(), 0x000FFFE3u);
    EXPECT_EQ(Choice(cat_.get(), alone).FrontsMask(), 0xFFFFFFFFu);
}

TEST_F(ModelsTest, OtherCatalogueTypesAreNotSwitchedAndStayByteForByte) {
    // These sixteen kinds are recognised as type 2, yet that type has no conversion, so being
    // recognised is not enough for a switch. The handle of kind 200 has no drawing and does not
    // disturb the set.
    for (int k : {0, 1, 255, 101, 104, 105, 107, 109, 111, 114, 119, 123, 124, 129, 139, 151})
        Handle(k);
    Handle(200, 0, 0, ~0u, -1, -1);
    ASSERT_EQ(cat_->GetCatalogTypeFromHandles(), 2);
    const LIST* l = cat_->UseList(kCatListModelChoices);
    const std::string before(static_cast<const char*>(l->UseItems()), size_t(l->count) * 128);
    // Compares the catalogue record as well as the list items, because a list's items lie outside
    // the record. A refused switch that had already set the flag or touched one mask would show up
    // in one of the two.
    std::vector<char> record(sizeof(CATALOG));
    std::memcpy(record.data(), cat_.get(), sizeof(CATALOG));
    EXPECT_EQ(cat_->SetNewHandleDestFrontSystem(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(l->UseItems()), size_t(l->count) * 128), before);
    EXPECT_EQ(std::memcmp(record.data(), cat_.get(), sizeof(CATALOG)), 0);

    // An unknown set of kinds is not switched either.
    CatalogPtr odd = NewCatalogue();
    // A new catalogue has the flag set, and the switch answers 1 at once in that case. Without
    // clearing it the refusal could not be seen.
    odd->extendedFlags &= ~CATEXT_FRONTS;
    FinishBuilder ob{odd.get()};
    const int r = ob.ModelChoice("H", {}, true);
    MODELCHOICE h = Choice(odd.get(), r);
    h.handleKind = 42;
    h.drawing = 0;
    Store(odd.get(), r, h);
    EXPECT_EQ(odd->SetNewHandleDestFrontSystem(), 0);
    EXPECT_FALSE(odd->extendedFlags & CATEXT_FRONTS);
}

TEST_F(ModelsTest, PlacingAHandleStraightensNearlyStraightAnglesAndTurnsVerticalOnes) {
    // The mask has bits 20 to 31 only. The angles in the table are tested without the vertical
    // flag, so nothing but the straightening can change them.
    const int h = Handle(8, 0, 0, 0xFFF00000u);
    MODELCHOICE m = Choice(cat_.get(), h);
    m.width = 128;
    m.height = 20;
    m.flags |= MCF_PLACED;
    Store(cat_.get(), h, m);
    constexpr double kDeg = 0.017453292519943295;
    constexpr double kPi = 3.14159265358979323846;
    // The limit is a little above 1 degree: 1 becomes 0, while 1.05 and 30 stay. Results are
    // brought to one form, so -179.5 degrees gives plus pi and a full turn and 0.2 degrees gives
    // 0.
    struct Case {
        double angle;
        double expected;
    };
    // Within a degree of the door's axis, either way, the handle is straight; the literal
    // "0.1 degree around 1 degree" window would have left 0.5 degree and 179.5 degrees alone.
    const Case cases[] = {
        {1 * kDeg, 0},          {0.5 * kDeg, 0},
        {-0.9 * kDeg, 0},       {1.05 * kDeg, 1.05 * kDeg},
        {30 * kDeg, 30 * kDeg}, {179.5 * kDeg, kPi},
        {-179.5 * kDeg, kPi},   {2 * kPi + 0.2 * kDeg, 0},
    };
    const VPOINT2D* none = nullptr;
    for (const Case& c : cases) {
        // A value that no case expects, so an angle left unwritten is noticed.
        double out = -99;
        ASSERT_TRUE(cat_->PlaceHandle2D(h, none, 600, 700, 1.0, c.angle, nullptr, nullptr, &out));
        EXPECT_NEAR(out, c.expected, 1e-12) << c.angle / kDeg;
    }

    // A vertical placed handle that is straight gets a quarter turn, and its size is taken
    // across the door.
    m.flags |= MCF_VERTICAL;
    Store(cat_.get(), h, m);
    double out = 0;
    POINT2D size{0, 0};
    // The half degree is first straightened to 0 and then gets the quarter turn, so the result is
    // exactly pi / 2 and not 90.5 degrees. Width and height are both above zero here and come back
    // unchanged at scale 1.
    ASSERT_TRUE(cat_->PlaceHandle2D(h, none, 600, 700, 1.0, 0.5 * kDeg, nullptr, &size, &out));
    EXPECT_NEAR(out, kPi / 2, 1e-12);
    EXPECT_EQ(size.x, 128);
    EXPECT_EQ(size.y, 20);
    // Not straight (a mask reaching the drawers, a real angle): no quarter turn.
    m.SetFrontsMask(0xFFFFFFFFu);
    Store(cat_.get(), h, m);
    // The angle of 30 degrees is too far from an axis, and this mask goes beyond the doors, so
    // both ways of counting as straight fail.
    ASSERT_TRUE(cat_->PlaceHandle2D(h, none, 600, 700, 1.0, 30 * kDeg, nullptr, &size, &out));
    EXPECT_NEAR(out, 30 * kDeg, 1e-12);
    // A doors-only mask makes any angle count as straight.
    m.SetFrontsMask(0x000FFFFFu);
    Store(cat_.get(), h, m);
    // The real angle is kept and the quarter turn is added to it, giving 120 degrees; counting as
    // straight does not reset the angle to 0.
    ASSERT_TRUE(cat_->PlaceHandle2D(h, none, 600, 700, 1.0, 30 * kDeg, nullptr, &size, &out));
    EXPECT_NEAR(out, 30 * kDeg + kPi / 2, 1e-12);
    // Not a handle: refused.
    b_.ModelChoice("P");
    // Rank 1 is the plain choice just added. Its bytes do not hold handle data, so the call must
    // refuse it and not calculate from them.
    EXPECT_FALSE(cat_->PlaceHandle2D(1, none, 600, 700, 1.0, 0, nullptr, &size, &out));
}

TEST_F(ModelsTest, PlacingAHandleMovesItsPointOutwardByHalfItsLength) {
    const int h = Handle(8, 0, 0, 0xFFFFFFFFu);
    MODELCHOICE m = Choice(cat_.get(), h);
    m.width = 100;
    m.height = 0; // relative: the door's whole height
    m.flags |= MCF_PLACED;
    Store(cat_.get(), h, m);
    // An axis is a fraction of the door plus an offset: X is 0/1 of 600 plus 40, so 40, and Y is
    // 1/1 of 700 minus 30, so 670. The sign of the offset gives the outward direction: positive
    // moves up, negative down.
    VPOINT2D p;
    p.Init();
    p.flags = kVpXFromL; // X from the door width, Y from the door height
    p.axis[0] = VCOORD{0, 1, 40};
    p.axis[1] = VCOORD{1, 1, -30};
    POINT2D pos{0, 0}, size{0, 0};
    double angle = 0;
    // Size 100 x 700: higher than long, so only Y moves (outward from -30).
    ASSERT_TRUE(cat_->PlaceHandle2D(h, &p, 600, 700, 1.0, 0, &pos, &size, &angle));
    EXPECT_EQ(size.x, 100);
    EXPECT_EQ(size.y, 700);
    EXPECT_EQ(pos.x, 40);
    EXPECT_EQ(pos.y, 700 - 30 - 350);
    // Longer than high: X moves outward by 50; a zero offset would stay.
    m.height = 20;
    Store(cat_.get(), h, m);
    // At 100 by 20 the length is horizontal: X becomes 40 + 50 = 90 and Y stays at 670. The scale
    // of 2 is applied last, to positions and size alike, so the outward step of 50 is in unscaled
    // units.
    ASSERT_TRUE(cat_->PlaceHandle2D(h, &p, 600, 700, 2.0, 0, &pos, &size, &angle));
    EXPECT_EQ(pos.x, 2 * 90);
    EXPECT_EQ(pos.y, 2 * 670);
    EXPECT_EQ(size.x, 200);
    // Centred horizontally, and vertically for a straight handle.
    m.flags |= MCF_CENTRED_H | MCF_CENTRED_V;
    Store(cat_.get(), h, m);
    // Half the door, 600 / 2 and 700 / 2. The point's offsets and the outward step drop out for a
    // centred direction.
    ASSERT_TRUE(cat_->PlaceHandle2D(h, &p, 600, 700, 1.0, 0, &pos, &size, &angle));
    EXPECT_EQ(pos.x, 300);
    EXPECT_EQ(pos.y, 350);
    // Without flag 0x0800 no position is computed.
    m.flags &= ~MCF_PLACED;
    Store(cat_.get(), h, m);
    // Shows whether the position is written at all. The call still succeeds without the flag, so a
    // caller must not take success as a sign that the position was set.
    pos = POINT2D{-1, -1};
    ASSERT_TRUE(cat_->PlaceHandle2D(h, &p, 600, 700, 1.0, 0, &pos, &size, &angle));
    EXPECT_EQ(pos.x, -1);
}

TEST_F(ModelsTest, HandleLinksAndLinkedFlagsFollowEachOther) {
    const int h0 = Handle(8), h1 = Handle(8), h2 = Handle(8), far = Handle(8);
    // The order inside the finish type decides which handles form a pair: h0 with h1, h1 with h2.
    // The second type is a sample (0x80) and would pair h2 with the last handle if it were not
    // skipped.
    b_.ModelType("Handles", 5, 0, {int16_t(h0), int16_t(h1), int16_t(h2)});
    b_.ModelType("Sample", 5, 0x80, {int16_t(h2), int16_t(far)});
    MODELCHOICE m = Choice(cat_.get(), h1);
    m.flags |= MCF_LINKED;
    Store(cat_.get(), h1, m);
    m = Choice(cat_.get(), far);
    m.flags |= MCF_LINKED;
    Store(cat_.get(), far, m);
    // With 1 the flags are the source: a handle marked as linked is entered as the link of the one
    // before it in the type, so h0 gets the rank of h1. Links without a marked successor become
    // -1.
    ASSERT_TRUE(cat_->SyncHandleLinks(1));
    EXPECT_EQ(Choice(cat_.get(), h0).link, h1);
    EXPECT_EQ(Choice(cat_.get(), h1).link, -1);
    EXPECT_EQ(Choice(cat_.get(), h2).link, -1); // the sample type's pair is left alone

    // With 0 the direction turns round: a link other than -1 marks the next handle of the type.
    // The stored rank is not followed, as this link names rank 0 and yet h2 is the one marked.
    m = Choice(cat_.get(), h1);
    m.link = 0;
    Store(cat_.get(), h1, m);
    ASSERT_TRUE(cat_->SyncHandleLinks(0));
    EXPECT_TRUE(Choice(cat_.get(), h1).flags & MCF_LINKED);
    EXPECT_TRUE(Choice(cat_.get(), h2).flags & MCF_LINKED);
    // Taking the link away must also clear the mark on h1, so the call does more than add marks;
    // otherwise a later run in the other direction would bring the link back.
    m = Choice(cat_.get(), h0);
    m.link = -1;
    Store(cat_.get(), h0, m);
    ASSERT_TRUE(cat_->SyncHandleLinks(0));
    EXPECT_FALSE(Choice(cat_.get(), h1).flags & MCF_LINKED);
}

// ---------------------------------------------------------------------------------------
// Replacing a model choice

TEST_F(ModelsTest, DroppingPerArticlePricesAsksAndCancelLeavesTheRecord) {
    // Dropping the per-article flag throws away the choice's price list, so CTMC3 asks when its
    // last argument is 1. Cancel returns 0 and must leave all 128 bytes, which is why the whole
    // record is compared and not just the name.
    const int r = b_.ModelChoice("P");
    MODELCHOICE m = Choice(cat_.get(), r);
    m.flags |= MCF_PER_ARTICLE;
    Store(cat_.get(), r, m);
    const std::string before(
        static_cast<const char*>(cat_->UseList(kCatListModelChoices)->UseItem(r)), 128);
    MODELCHOICE now = m;
    now.flags &= ~MCF_PER_ARTICLE;
    std::strcpy(now.name, "Renamed");
    // The answer has to be queued before the call, since the box is opened and answered inside it.
    orvex::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(CTMC3(cat_.get(), &now, r, 1), 0);
    const auto log = orvex::MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_EQ(log[0].text, "La liste de prix de ce choix va être perdue !");
    EXPECT_EQ(
        std::string(static_cast<const char*>(cat_->UseList(kCatListModelChoices)->UseItem(r)), 128),
        before);

    // OK: stored. Without confirm: no question.
    orvex::ClearMessageBoxLog();
    orvex::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(CTMC3(cat_.get(), &now, r, 1), 1);
    EXPECT_STREQ(Choice(cat_.get(), r).name, "Renamed");
    EXPECT_EQ(orvex::MessageBoxLog().size(), 1u);
    orvex::ClearMessageBoxLog();
    // Sets the flag again, without confirmation, so that the next call drops it a second time.
    // Neither direction may open a box when the last argument is 0.
    EXPECT_EQ(CTMC3(cat_.get(), &m, r, 0), 1);
    EXPECT_EQ(CTMC3(cat_.get(), &now, r, 0), 1);
    EXPECT_TRUE(orvex::MessageBoxLog().empty());
    // The list holds one choice, so rank 5 is refused.
    EXPECT_EQ(CTMC3(cat_.get(), &now, 5, 0), 0);
}

TEST_F(ModelsTest, OwnDecorsComeAndGoWithTheirGeometrySet) {
    // The model has its own geometry set, and the sets of the choices follow it. The first choice
    // to gain decors therefore gets 6.
    b_.Model("M", {});
    ASSERT_TRUE(cat_->AddGeometrySet()); // set 5: the model's
    const int a = b_.ModelChoice("A"), bb = b_.ModelChoice("B");
    const int sets = cat_->UseList(kCatListGeometrySets)->count;
    MODELCHOICE m = Choice(cat_.get(), bb);
    m.flags |= MCF_OWN_DECORS;
    ASSERT_EQ(CTMC3(cat_.get(), &m, bb, 1), 1);
    EXPECT_EQ(cat_->UseList(kCatListGeometrySets)->count, sets + 1);
    EXPECT_EQ(Choice(cat_.get(), bb).decorSet, 6);
    // A, before B, gains decors too: its set comes first and B's moves on.
    m = Choice(cat_.get(), a);
    // The sets stand in the order of the choices that own them. A precedes B, so its new set takes
    // place 6 and B's reference must go to 7, or both choices would show the same decors.
    m.flags |= MCF_OWN_DECORS;
    ASSERT_EQ(CTMC3(cat_.get(), &m, a, 0), 1);
    EXPECT_EQ(Choice(cat_.get(), a).decorSet, 6);
    EXPECT_EQ(Choice(cat_.get(), bb).decorSet, 7);
    // Losing them asks first; Cancel keeps everything.
    m = Choice(cat_.get(), a);
    // The reverse step: set 6 disappears, A is left with -1 and B's reference comes back from 7 to
    // 6. Cancel must stop before the set is removed, hence the unchanged count of sets + 2.
    m.flags &= ~MCF_OWN_DECORS;
    orvex::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(CTMC3(cat_.get(), &m, a, 1), 0);
    EXPECT_EQ(orvex::MessageBoxLog().back().text,
              "Les décors de ce choix de modèle vont être perdus !");
    EXPECT_EQ(cat_->UseList(kCatListGeometrySets)->count, sets + 2);
    orvex::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(CTMC3(cat_.get(), &m, a, 1), 1);
    EXPECT_EQ(Choice(cat_.get(), a).decorSet, -1);
    EXPECT_EQ(Choice(cat_.get(), bb).decorSet, 6);
    EXPECT_EQ(cat_->UseList(kCatListGeometrySets)->count, sets + 1);
}

// ---------------------------------------------------------------------------------------
// Moves

TEST_F(ModelsTest, AHandleFinishTypeMovedPastOrdinaryOnesStopsAtTheLastHandleType) {
    const int p = b_.ModelChoice("P");
    // 0, 1 handle types; 2, 3 ordinary.
    const int h0 = b_.ModelType("H0", 5, 0, {int16_t(p)});
    b_.ModelType("H1", 24, 0, {int16_t(p)});
    b_.ModelType("O2", 4, 0, {int16_t(p)});
    b_.ModelType("O3", 4, 0, {int16_t(p)});
    const int opener = b_.ModelChoice("X", {0, 2, 3});
    b_.Model("M", {0, 3});
    // Target 4 is the end of the list of four. The handle type cannot pass the ordinary ones, so
    // it stops at rank 1 and only changes places with H1.
    ASSERT_EQ(D2115(cat_.get(), h0, 4, 0), 1);
    // Reads the names afresh at each call, since a move shifts the records in the list.
    auto names = [&] {
        std::vector<std::string> n;
        for (int t = 0; t < cat_->UseList(kCatListModelFinishTypes)->count; ++t)
            n.push_back(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, t)));
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"H1", "H0", "O2", "O3"}));
    // The references followed: the model's types and the choice's slots.
    LSSHORT types;
    types.Create(8, 2);
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeRanks)->GetCluster(&types, 0, 0));
    // The model listed types 0 and 3. Type 0 is now 1 and type 3 has not moved, so the list reads
    // 1, 3; the first slot of X changes from 0 to 1 for the same reason.
    EXPECT_EQ(Shorts(types), (V{1, 3}));
    types.Destroy();
    EXPECT_EQ(Choice(cat_.get(), opener).slots[0], 1);
    EXPECT_EQ(Choice(cat_.get(), opener).slots[1], 2);
    // An ordinary one moved to the front stops after the handle types.
    ASSERT_EQ(D2115(cat_.get(), 3, 0, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"H1", "H0", "O3", "O2"}));
    EXPECT_EQ(Choice(cat_.get(), opener).slots[2], 2);
    // Both ranks are checked. A target equal to the count is allowed, as the first move shows, but
    // not one beyond it.
    EXPECT_EQ(D2115(cat_.get(), 9, 0, 0), 0);
    EXPECT_EQ(D2115(cat_.get(), 0, 9, 0), 0);
}

TEST_F(ModelsTest, InTheUnflatFormAFinishTypesChoicesMoveAlongWithIt) {
    // The lists already have the unflat shape: each choice belongs to one type, and the choices
    // stand in the order of their types. The flags are set only after building, so from then on a
    // move must keep that shape.
    const int h = b_.ModelChoice("H", {}, true);
    const int a0 = b_.ModelChoice("A0"), a1 = b_.ModelChoice("A1");
    const int b0 = b_.ModelChoice("B0"), c0 = b_.ModelChoice("C0");
    b_.ModelType("Handles", 5, 0, {int16_t(h)});
    b_.ModelType("A", 4, 0, {int16_t(a0), int16_t(a1)});
    b_.ModelType("B", 4, 0, {int16_t(b0)});
    b_.ModelType("C", 4, 0, {int16_t(c0)});
    cat_->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    auto codes = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < cat_->UseList(kCatListModelChoices)->count; ++r)
            out.push_back(Choice(cat_.get(), r).code);
        return out;
    };
    // A after B: its choices follow B's.
    ASSERT_EQ(D2115(cat_.get(), 1, 3, 0), 1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"H", "B0", "A0", "A1", "C0"}));
    EXPECT_STREQ(Choice(cat_.get(), cat_->GetFirstModelChoice(2)).code, "A0");
    // C back before B: its choice goes before B's, the handle stays first.
    ASSERT_EQ(D2115(cat_.get(), 3, 0, 0), 1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"H", "C0", "B0", "A0", "A1"}));
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, 1)), "C");
    EXPECT_STREQ(Choice(cat_.get(), cat_->GetFirstModelChoice(1)).code, "C0");
    cat_->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

TEST_F(ModelsTest, InTheUnflatFormAModelTakesItsFinishTypesAlong) {
    // One choice per type and one type per model, in the same order, so the effect of a model's
    // move can be read off three lists at once.
    const int a = b_.ModelChoice("a"), bb = b_.ModelChoice("b"), c = b_.ModelChoice("c");
    b_.ModelType("A", 4, 0, {int16_t(a)});
    b_.ModelType("B", 4, 0, {int16_t(bb)});
    b_.ModelType("C", 4, 0, {int16_t(c)});
    b_.Model("MA", {0});
    b_.Model("MB", {1});
    b_.Model("MC", {2});
    cat_->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
    // The model moves from 0 to the place in front of MC, its type follows in the type list, and
    // the type's choice in the choice list. The reference from model to type is rewritten each
    // time: MA at rank 1 now lists type 1.
    ASSERT_EQ(D2102(cat_.get(), 0, 2), 1); // MA behind MB
    // The builder's text is read at byte 31 of a model record (list 24) and at byte 0 of a finish
    // type record (list 29).
    auto name = [&](int list, int r) {
        return std::string(static_cast<const char*>(cat_->UseItem(list, r)) +
                           (list == 24 ? 31 : 0));
    };
    EXPECT_EQ(name(24, 0), "MB");
    EXPECT_EQ(name(24, 1), "MA");
    EXPECT_EQ(name(29, 0), "B");
    EXPECT_EQ(name(29, 1), "A");
    EXPECT_EQ(Choice(cat_.get(), 0).code, std::string("b"));
    LSSHORT types;
    types.Create(8, 2);
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeRanks)->GetCluster(&types, 1, 0));
    EXPECT_EQ(Shorts(types), (V{1}));
    // Backwards over two models: MC, its type and its choice all go from rank 2 to 0, and the
    // references of the other two move up by one.
    ASSERT_EQ(D2102(cat_.get(), 2, 0), 1); // MC to the front
    EXPECT_EQ(name(24, 0), "MC");
    EXPECT_EQ(name(29, 0), "C");
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeRanks)->GetCluster(&types, 0, 0));
    EXPECT_EQ(Shorts(types), (V{0}));
    EXPECT_EQ(Choice(cat_.get(), 0).code, std::string("c"));
    types.Destroy();
    cat_->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE);
}

TEST_F(ModelsTest, MergingAMovedFinishTypeRedirectsTheOneItLandsOn) {
    const int p = b_.ModelChoice("P");
    b_.ModelType("A", 4, 0, {int16_t(p)});
    b_.ModelType("B", 4, 0, {int16_t(p)});
    b_.ModelType("C", 4, 0, {int16_t(p)});
    // The slots name B and C. After the move the order is B, A, C, and the merge removes C in
    // favour of A. So B's slot goes from 1 to 0, and C's slot must show A's new rank 1 and not a
    // removed type.
    const int opener = b_.ModelChoice("X", {1, 2});
    // A moved before C lands on B's place... it sits at 1, and C (at the target) merges into it.
    ASSERT_EQ(D2115(cat_.get(), 0, 2, 1), 1);
    ASSERT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, 2);
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, 0)), "B");
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, 1)), "A");
    EXPECT_EQ(Choice(cat_.get(), opener).slots[0], 0);
    EXPECT_EQ(Choice(cat_.get(), opener).slots[1], 1);
}

// The types' lists, the link of the choice L and the choice list itself must agree after each
// move, since all of them work with ranks.
TEST_F(ModelsTest, ModelChoicesMoveWithinAndBetweenFinishTypes) {
    const int a = b_.ModelChoice("A"), bb = b_.ModelChoice("B"), c = b_.ModelChoice("C");
    const int t0 = b_.ModelType("T0", 4, 0, {int16_t(a), int16_t(bb)});
    const int t1 = b_.ModelType("T1", 4, 0, {int16_t(c)});
    const int linker = b_.ModelChoice("L", {}, false, int16_t(a));
    // A to the end of T1's range: after C.
    ASSERT_EQ(CTMC6(cat_.get(), t0, 0, t1, 1, 0), 1);
    auto code = [&](int r) { return std::string(Choice(cat_.get(), r).code); };
    EXPECT_EQ(code(0), "B");
    EXPECT_EQ(code(1), "C");
    EXPECT_EQ(code(2), "A");
    LSSHORT got;
    got.Create(8, 2);
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeChoices)->GetCluster(&got, t0, 0));
    EXPECT_EQ(Shorts(got), (V{0}));
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeChoices)->GetCluster(&got, t1, 0));
    EXPECT_EQ(Shorts(got), (V{1, 2}));
    got.Destroy();
    EXPECT_EQ(Choice(cat_.get(), linker).link, 2);
    // By rank: moved forward, the item ends just before the target.
    ASSERT_EQ(CTMC6(cat_.get(), -1, 0, -1, 3, 0), 1);
    EXPECT_EQ(code(2), "B");
    EXPECT_EQ(CTMC7(cat_.get(), 2, nullptr), t0);
    EXPECT_EQ(CTMC6(cat_.get(), -1, 9, -1, 0, 0), 0);
}

TEST_F(ModelsTest, AModelMovesWithItsFinishTypesAndTexts) {
    const int p = b_.ModelChoice("P");
    b_.ModelType("T", 4, 0, {int16_t(p)});
    b_.ModelType("U", 4, 0, {int16_t(p)});
    uint8_t rec[128] = {};
    for (int k = 0; k < 8; ++k)
        PutShort(rec, 62 + 2 * k, -1);
    LIST texts;
    texts.Create(16, 1);
    LSSHORT types;
    types.Create(8, 2);
    for (const char* name : {"M0", "M1", "M2"}) {
        std::strcpy(reinterpret_cast<char*>(rec), name);
        // The text list is reused, so it is emptied first. Three bytes are added so that the
        // terminator is stored along with the two letters.
        texts.Clear();
        texts.AddItems(name, 3);
        // Only M1 gets type 1, so its list of types can be recognised after the move.
        SetShorts(types, {name[1] == '1' ? 1 : 0});
        ASSERT_EQ(D2100(cat_.get(), rec, &texts, &types), 1);
    }
    // Target 3 equals the count and puts M0 behind M2, giving M1, M2, M0. Record, texts and types
    // lie in separate lists and must move together, which is why they are read back together;
    // target 4 is refused.
    ASSERT_EQ(D2102(cat_.get(), 0, 3), 1);
    uint8_t out[128];
    ASSERT_EQ(D2104(cat_.get(), out, &texts, &types, 2), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "M0");
    EXPECT_STREQ(static_cast<const char*>(texts.UseItems()), "M0");
    ASSERT_EQ(D2104(cat_.get(), out, &texts, &types, 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "M1");
    EXPECT_EQ(Shorts(types), (V{1}));
    EXPECT_EQ(D2102(cat_.get(), 0, 4), 0);
    // A finish type added to a model once; -1 is the last of the list.
    EXPECT_EQ(D2107(cat_.get(), 0, -1), 1);
    EXPECT_EQ(D2107(cat_.get(), 0, 0), 1);
    EXPECT_EQ(D2107(cat_.get(), 0, 1), 1);
    ASSERT_EQ(D2104(cat_.get(), out, &texts, &types, 0), 1);
    EXPECT_EQ(Shorts(types), (V{1, 0}));
    EXPECT_EQ(D2107(cat_.get(), 0, 7), 0);
    EXPECT_EQ(D2105(cat_.get(), 0), 1);
    EXPECT_EQ(cat_->UseList(kCatListModels)->count, 2);
    texts.Destroy();
    types.Destroy();
}

TEST_F(ModelsTest, InsertingAndRemovingKeepsTheRanksThatPointIntoTheLists) {
    const int p = b_.ModelChoice("P");
    const int t = b_.ModelType("T", 4, 0, {int16_t(p)});
    const int opener = b_.ModelChoice("O", {int16_t(t)}, false, int16_t(p));
    b_.Model("M", {int16_t(t)});
    // A choice inserted in front moves every rank of the later ones on.
    MODELCHOICE m;
    // P goes from rank 0 to 1 and the opener from 1 to 2. The type's list and the opener's link
    // both named P and must both say 1. CTMC1, further on, appends at the end and therefore shifts
    // nothing.
    m.Init(0);
    std::strcpy(m.code, "NEW");
    ASSERT_EQ(CTMC2(cat_.get(), &m, 0), 1);
    EXPECT_EQ(cat_->GetFirstModelChoice(t), p + 1);
    EXPECT_EQ(int(Choice(cat_.get(), opener + 1).link), p + 1);
    MODELCHOICE read;
    ASSERT_EQ(CTMC4(cat_.get(), &read, 0), 1);
    EXPECT_STREQ(read.code, "NEW");
    ASSERT_EQ(CTMC1(cat_.get(), &m), 1);
    EXPECT_EQ(cat_->UseList(kCatListModelChoices)->count, 4);
    // A finish type inserted in front: the model's and the choice's ranks follow.
    uint8_t head[32] = {};
    std::strcpy(reinterpret_cast<char*>(head), "First");
    ShortList none;
    // The type T goes from 0 to 1, and it is named in two kinds of places, the slot of a choice
    // and the list of a model. Both must follow, or they would open the new type "First".
    ASSERT_EQ(D2111(cat_.get(), head, &none, 0), 1);
    EXPECT_EQ(int(Choice(cat_.get(), opener + 1).slots[0]), t + 1);
    uint8_t model[128];
    ShortList types;
    ASSERT_EQ(D2104(cat_.get(), model, nullptr, &types, 0), 1);
    EXPECT_EQ(Shorts(types), (V{t + 1}));
    ShortList finishes;
    ASSERT_EQ(D2113(cat_.get(), head, &finishes, t + 1), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(head), "T");
    EXPECT_EQ(Shorts(finishes), (V{p + 1}));
    std::strcpy(reinterpret_cast<char*>(head), "Renamed");
    // D2112 replaces the head and the whole list of choices at once. The order given is kept, so P
    // at rank 1 stays the type's first choice although rank 0 comes after it.
    SetShorts(finishes, {p + 1, 0});
    ASSERT_EQ(D2112(cat_.get(), head, &finishes, t + 1), 1);
    EXPECT_EQ(cat_->GetFirstModelChoice(t + 1), p + 1);
    // Removing the choice takes it out of its finish type; removing the type clears the slot.
    ASSERT_EQ(CTMC5(cat_.get(), p + 1), 1);
    ASSERT_EQ(D2113(cat_.get(), head, &finishes, t + 1), 1);
    EXPECT_EQ(Shorts(finishes), (V{0}));
    // A slot that named the removed type becomes -1. Left alone, its rank would point past the end
    // of the list or at another type.
    ASSERT_EQ(D2114(cat_.get(), t + 1), 1);
    EXPECT_EQ(int(Choice(cat_.get(), opener).slots[0]), -1);
    EXPECT_EQ(D2114(cat_.get(), 7), 0);
    EXPECT_EQ(CTMC5(cat_.get(), -1), 0);
    EXPECT_EQ(CTMC4(cat_.get(), &read, 99), 0);
}

TEST_F(ModelsTest, HandleDrawingIndexesNameTheirShape) {
    b_.Model("M", {});
    ASSERT_TRUE(cat_->AddGeometrySet()); // set 5
    // A geometry set takes five consecutive lists, so this is the first list of set 5, the one
    // that holds the drawings.
    const int base = kGeometryListBase + 5 * 5;
    for (const char* n : {"Knob", "Bar"}) {
        uint8_t drawing[32] = {};
        std::strcpy(reinterpret_cast<char*>(drawing), n);
        ASSERT_TRUE(cat_->UseList(base)->AddItem(drawing));
    }
    for (const char* n : {"Other", "bar"}) {
        // The record size is taken from the list itself, because AddItem reads a full item from
        // the pointer it is given.
        std::vector<uint8_t> shape(size_t(cat_->UseList(kCatListDrawings3D)->itemSize), 0);
        std::strcpy(reinterpret_cast<char*>(shape.data()), n);
        ASSERT_TRUE(cat_->UseList(kCatListDrawings3D)->AddItem(shape.data()));
    }
    uint8_t bar[32] = {};
    std::strcpy(reinterpret_cast<char*>(bar), "Bar");
    ASSERT_TRUE(
        cat_->UseList(kCatListDrawings3D)
            ->AddItem(std::vector<uint8_t>(size_t(cat_->UseList(kCatListDrawings3D)->itemSize), 0)
                          .data()));
    // Names the zeroed record just added, as "Bar" with its terminator. The shapes are now Other,
    // bar and Bar.
    std::memcpy(cat_->UseList(kCatListDrawings3D)->UseItem(2), bar, 4);
    const int knob = Handle(1, 0, 0, ~0u, -1, 0), named = Handle(1, 0, 0, ~0u, -1, 1);
    MODELCHOICE m = Choice(cat_.get(), knob);
    // The index 9 is out of date on purpose. No shape is called "Knob", so the update must replace
    // it with -1 and not leave it standing.
    m.decorSet = 5;
    m.drawingIndex = 9;
    Store(cat_.get(), knob, m);
    m = Choice(cat_.get(), named);
    m.decorSet = 5;
    Store(cat_.get(), named, m);
    ASSERT_TRUE(cat_->UpdateHandleDrawingIndexes());
    EXPECT_EQ(int(Choice(cat_.get(), knob).drawingIndex), -1);
    // The second drawing is "Bar". The shape "bar" at rank 1 differs in case, so the answer must
    // be 2.
    EXPECT_EQ(int(Choice(cat_.get(), named).drawingIndex), 2); // the name counts exactly
}

// ---------------------------------------------------------------------------------------
// Finish types with their choices and the look-ups

TEST_F(ModelsTest, AHandleFinishTypeAddsItsChoicesAtTheEndOfTheHandles) {
    b_.ModelChoice("H", {}, true);
    b_.ModelChoice("P");
    LIST choices;
    choices.Create(4, sizeof(MODELCHOICE));
    MODELCHOICE m;
    // Both new choices come from one handle record and differ in code only; AddItem is called
    // after each change, so the list holds two separate records.
    m.Init(1);
    std::strcpy(m.code, "NEW1");
    choices.AddItem(&m);
    std::strcpy(m.code, "NEW2");
    choices.AddItem(&m);
    uint8_t head[32] = {};
    std::strcpy(reinterpret_cast<char*>(head), "Handles");
    // Byte 30 holds the kind, and 5 is a handle type. That decides where the choices go: the list
    // H, P becomes H, NEW1, NEW2, P, which keeps the handles together and raises their count to 3.
    head[30] = 5;
    ASSERT_EQ(cat_->AddModelFinishType(head, &choices), 1);
    EXPECT_EQ(cat_->GetHandleNb(), 3);
    EXPECT_STREQ(Choice(cat_.get(), 1).code, "NEW1");
    EXPECT_STREQ(Choice(cat_.get(), 2).code, "NEW2");
    EXPECT_EQ(cat_->GetFirstModelChoice(0), 1);

    uint8_t read[32];
    LIST copies;
    // The list is only zeroed here and not created; the call fills it with copies of the choices,
    // and the test has to destroy it afterwards.
    std::memset(&copies, 0, sizeof copies);
    ASSERT_EQ(cat_->GetModelFinishTypeWithChoices(0, read, &copies), 1);
    ASSERT_EQ(copies.count, 2);
    EXPECT_STREQ(static_cast<const MODELCHOICE*>(copies.UseItem(1))->code, "NEW2");
    copies.Destroy();

    // Removed with its choices; the others stay.
    ASSERT_EQ(cat_->RemoveFinishTypeWithChoices(0, 1), 1);
    EXPECT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, 0);
    ASSERT_EQ(cat_->UseList(kCatListModelChoices)->count, 2);
    EXPECT_STREQ(Choice(cat_.get(), 1).code, "P");
    choices.Destroy();
}

TEST_F(ModelsTest, LookUpsOfModelsFinishTypesAndChoices) {
    const int h = b_.ModelChoice("H", {}, true), p = b_.ModelChoice("P"), q = b_.ModelChoice("Q");
    const int ht = b_.ModelType("Handles", 5, 0, {int16_t(h)});
    const int t1 = b_.ModelType("Colour", 4, 0x80, {int16_t(p), int16_t(q)});
    // Lists the choice Q a second time, so the look-ups below meet both a unique and a double
    // owner.
    const int t2 = b_.ModelType("Colour", 4, 0x10, {int16_t(q)});
    const int t3 = b_.ModelType("Colour", 4, 0x10 | 0x40, {});
    b_.Model("A", {int16_t(ht), int16_t(t1)}, 0, "Alpha");
    b_.Model("B", {int16_t(t1)}, 0, "Beta");
    b_.Model("S", {}, 0, "Std");
    b_.Model("@", {}, 0, "@hidden");
    b_.Model("", {}, 0, "");
    // Marks the third model. Together with the one whose name starts with "@" and the unnamed one
    // it must be left out by GetUserModels, so only A and B remain.
    static_cast<uint8_t*>(cat_->UseItem(kCatListModels, 2))[40] |= 0x01;

    // The three kinds of answer: a single owner gives its rank, several give -2 with the ranks in
    // the list, none gives -1. The list may be null if only the return value is wanted.
    EXPECT_EQ(CTMC7(cat_.get(), p, nullptr), t1);
    ShortList out;
    EXPECT_EQ(CTMC7(cat_.get(), q, &out), -2);
    EXPECT_EQ(Shorts(out), (V{t1, t2}));
    EXPECT_EQ(CTMC7(cat_.get(), 99, nullptr), -1);
    // The same scheme one level up: type t1 is listed by models 0 and 1, the handle type by model
    // 0 alone.
    EXPECT_EQ(cat_->GetOptionModelsOrFamilies(29, t1, &out), -2);
    EXPECT_EQ(Shorts(out), (V{0, 1}));
    EXPECT_EQ(cat_->GetOptionModelsOrFamilies(29, ht, nullptr), 0);
    int position = -5;
    // Gives the first model that lists the type, and the place inside that model's list: t1 stands
    // second in A, hence 1. The type t2 is in no model.
    EXPECT_EQ(cat_->GetModelOfFinishType(t1, &position), 0);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(cat_->GetModelOfFinishType(t2, &position), -1);
    EXPECT_EQ(cat_->FindModelChoiceEntry(q), 2);
    EXPECT_EQ(cat_->FindModelChoiceEntry(77), -1);
    EXPECT_EQ(cat_->GetModelChoiceFirstType(q), t1);

    ShortList ranks;
    LIST records;
    std::memset(&records, 0, sizeof records);
    EXPECT_EQ(cat_->GetUserModels(&records, &ranks), 2);
    EXPECT_EQ(Shorts(ranks), (V{0, 1}));
    EXPECT_EQ(records.count, 2);
    records.Destroy();

    // The second argument chooses between two numberings, 1 for the handle types and 0 for the
    // rest. The three "Colour" types at ranks 1 to 3 are thus 0 to 2 in theirs, which makes t2
    // number 1 and the handle type number 0 of its own.
    EXPECT_EQ(cat_->ModelFinishTypeRankToSubTable(t2, 0), 1);
    EXPECT_EQ(cat_->ModelFinishTypeRankToSubTable(ht, 1), 0);
    EXPECT_EQ(cat_->SubTableRankToModelFinishType(1, 0), t2);
    EXPECT_EQ(cat_->SubTableRankToModelFinishType(0, 1), ht);
    // Number 3 is one past the last ordinary type and gives rank 4, the end of the whole list, so
    // the result can be used as a place to insert. Number 5 is beyond that and gives -1.
    EXPECT_EQ(cat_->SubTableRankToModelFinishType(3, 0), 4); // where it would grow
    EXPECT_EQ(cat_->SubTableRankToModelFinishType(5, 0), -1);

    EXPECT_EQ(cat_->GetFinishTypeKind(29, ht), 5);
    EXPECT_EQ(cat_->IsSampleModelFinishType(t1), 1);
    EXPECT_EQ(cat_->IsSampleModelFinishType(t2), 0);
    EXPECT_EQ(cat_->CountFinishTypesWithFlags(29, 0x10), 2);
    // One of the given bits is enough: t1 has 0x80 and t3 has 0x40, and neither has both.
    EXPECT_EQ(cat_->CountFinishTypesWithFlags(29, 0x40 | 0x80), 2);
    EXPECT_EQ(cat_->GetFinishTypeRecord(29, t3), cat_->UseItem(kCatListModelFinishTypes, t3));

    char name[64];
    ASSERT_TRUE(cat_->GetFinishTypeDisplayName(29, 0, t1, name, sizeof name));
    EXPECT_STREQ(name, "Colour");
    ASSERT_TRUE(cat_->GetFinishTypeDisplayName(29, 0, t3, name, sizeof name));
    // The mark ">" and the number belong to chained types (0x10). The type t2 is the first of the
    // chain and t3 the second, hence the 2.
    EXPECT_STREQ(name, "> Colour (2)");

    EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 0); // q is offered twice
    // Takes Q out of t2, so it has one owner again. The models are still in conflict over t1,
    // which is why the next check fails too, and only removing it from model 1 settles both.
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeChoices)->RemoveItemsInCluster(t2, 0, 1));
    EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 0); // model 1 lists 1 after model 0's 1
    ASSERT_TRUE(cat_->UseVList(kCatListModelFinishTypeRanks)->RemoveItemsInCluster(1, 0, 1));
    EXPECT_EQ(cat_->ModelFinishTypesAreConsistent(), 1);
}

// ---------------------------------------------------------------------------------------
// Samples, standard and chained finish types

TEST_F(ModelsTest, SamplesComeOnePerKindStandardOnesFirst) {
    const int p = b_.ModelChoice("P"), q = b_.ModelChoice("Q");
    // Types 0 to 3 are samples (0x80), 4 and 5 are standard (0x40) and the last is neither. Type 1
    // is both sample and standard, which puts it first in the answers.
    const int plainSample = b_.ModelType("Sample 3", 3, 0x80 | 0x02, {int16_t(p)});
    const int stdSample = b_.ModelType("Sample 4", 4, 0x80 | 0x40 | 0x01, {int16_t(q)});
    b_.ModelType("Second sample 4", 4, 0x80, {});
    b_.ModelType("No kind", 0, 0x80, {});
    const int standard = b_.ModelType("Old name", 4, 0x40, {int16_t(p)});
    const int orphan = b_.ModelType("Orphan", 9, 0x40, {});
    const int own = b_.ModelType("Own", 9, 0, {});

    ShortList ranks;
    LIST records;
    std::memset(&records, 0, sizeof records);
    // The kinds 3 and 4 give one sample each. The second sample of kind 4 and the one of kind 0
    // are passed over, and the standard one comes before the plain one although its rank is
    // higher.
    EXPECT_EQ(cat_->GetSampleFinishTypes(29, &records, &ranks), 2);
    EXPECT_EQ(Shorts(ranks), (V{stdSample, plainSample}));
    EXPECT_STREQ(static_cast<const char*>(records.UseItem(0)), "Sample 4");
    records.Destroy();
    uint8_t head[32];
    // The position counts within the answer above, not within the type list: 0 is "Sample 4". Its
    // flags 0xC1 have none of the bits 1 to 5, so 0 remains, while 0x82 of the other leaves 0x02.
    ASSERT_TRUE(cat_->GetSampleFinishTypeHead(29, 0, head));
    EXPECT_STREQ(reinterpret_cast<char*>(head), "Sample 4");
    EXPECT_EQ(head[31], 0x80 & 0x3E); // flags cut to bits 1-5
    ASSERT_TRUE(cat_->GetSampleFinishTypeHead(29, 1, head));
    EXPECT_EQ(head[31], 0x02);
    EXPECT_FALSE(cat_->GetSampleFinishTypeHead(29, 2, head));

    LIST pairs;
    std::memset(&pairs, 0, sizeof pairs);
    // Each entry is a pair of shorts, the rank of the sample type and the rank of the choice. Only
    // "Sample 4" contributes for kind 4, because the second sample of that kind has no choices.
    EXPECT_EQ(cat_->GetSampleModelChoices(4, &pairs), 1);
    EXPECT_EQ(GetShort(pairs.UseItem(0), 0), stdSample);
    EXPECT_EQ(GetShort(pairs.UseItem(0), 2), q);
    EXPECT_EQ(cat_->GetSampleModelChoicesOfChoice(q, &pairs), 1);
    EXPECT_EQ(cat_->GetSampleModelChoicesOfChoice(p, &pairs), 0); // offered twice
    pairs.Destroy();

    // Standard finish types take their sample's name; those of a kind without sample go.
    ASSERT_TRUE(cat_->RefreshStandardFinishTypes(29));
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, standard)),
                 "Sample 4");
    // Before the call the type "Own" had rank 6. With the orphan at rank 5 gone, six types are
    // left, and "Own" has moved into the orphan's place. It is not standard, so the lack of a
    // sample for kind 9 does not remove it.
    ASSERT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, own);
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, orphan)), "Own");
}

TEST_F(ModelsTest, SamplesBeforeTheStandardOnesMoveBehindThem) {
    const int p = b_.ModelChoice("P"), q = b_.ModelChoice("Q");
    b_.ModelType("Sample", 4, 0x80, {int16_t(p)});
    b_.ModelType("Standard", 4, 0x40, {int16_t(q)});
    // The sample has to stand behind the standard type, and its choices move with it. The order of
    // the choices becomes Q, P, so the first type again starts at choice 0 and the sample still
    // finds P.
    ASSERT_TRUE(cat_->RebuildSampleFinishTypes());
    ASSERT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, 2);
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, 0)), "Standard");
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListModelFinishTypes, 1)), "Sample");
    ASSERT_EQ(cat_->UseList(kCatListModelChoices)->count, 2);
    EXPECT_EQ(cat_->GetFirstModelChoice(0), 0);
    EXPECT_STREQ(Choice(cat_.get(), cat_->GetFirstModelChoice(1)).code, "P");

    // Block finish types the same way.
    const int x = b_.BlockChoice("X"), y = b_.BlockChoice("Y");
    b_.BlockType("BSample", 4, 0x80, {int16_t(x)});
    b_.BlockType("BStandard", 4, 0x40, {int16_t(y)});
    ASSERT_TRUE(cat_->RebuildSampleFinishTypes());
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListBlockFinishTypes, 0)), "BStandard");
    EXPECT_STREQ(static_cast<const char*>(cat_->UseItem(kCatListBlockFinishTypes, 1)), "BSample");
    EXPECT_STREQ(static_cast<const char*>(
                     cat_->UseItem(kCatListBlockChoices, cat_->GetFirstBlockChoice(1))) +
                     31,
                 "X");
    // Nothing to do without standard finish types.
    CatalogPtr none = NewCatalogue();
    FinishBuilder nb{none.get()};
    // No type here carries 0x40, so the sample may stay in front.
    nb.ModelType("Sample", 4, 0x80, {});
    nb.ModelType("Plain", 4, 0, {});
    ASSERT_TRUE(none->RebuildSampleFinishTypes());
    EXPECT_STREQ(static_cast<const char*>(none->UseItem(kCatListModelFinishTypes, 0)), "Sample");
}

TEST_F(ModelsTest, MarkingABaseCatalogueRemovesOrdinaryModelFinishTypesWithTheirChoices) {
    const int s0 = b_.ModelChoice("S0"), o0 = b_.ModelChoice("O0"), o1 = b_.ModelChoice("O1");
    // Its slot names type 1, the sample. That type will move to 0 when the ordinary one goes, so
    // the slot has to follow.
    const int opener = b_.ModelChoice("X", {1});
    b_.ModelType("Ordinary", 4, 0, {int16_t(o0), int16_t(o1)});
    b_.ModelType("Sample", 4, 0x80, {int16_t(s0), int16_t(opener)});
    // The ordinary type goes with its choices O0 and O1, and the sample stays and gains the
    // standard bit. S0 stands before the removed choices and X after them, so what is left shows
    // that only the ranks in between were taken out.
    ASSERT_EQ(cat_->MarkBaseItemsStandard(0), 1);
    ASSERT_EQ(cat_->UseList(kCatListModelFinishTypes)->count, 1);
    EXPECT_EQ(static_cast<const uint8_t*>(cat_->UseItem(kCatListModelFinishTypes, 0))[31],
              0x80 | 0x40);
    ASSERT_EQ(cat_->UseList(kCatListModelChoices)->count, 2);
    EXPECT_STREQ(Choice(cat_.get(), 0).code, "S0");
    EXPECT_STREQ(Choice(cat_.get(), 1).code, "X");
    EXPECT_EQ(int(Choice(cat_.get(), 1).slots[0]), 0);
    (void)o1;
}

TEST_F(ModelsTest, ChainedFinishTypesOfAnOwnerAreMarkedAndUnmarked) {
    const int p = b_.ModelChoice("P");
    for (const char* n : {"A", "B", "C", "D", "E"})
        b_.ModelType(n, 4, 0, {int16_t(p)});
    // M0 lists A and C, M1 lists E. The types in between belong to no model: B follows A, D
    // follows C, and E ends the stretch that counts as M0's.
    b_.Model("M0", {0, 2});
    b_.Model("M1", {4});
    ASSERT_TRUE(cat_->RebuildChainedFinishTypes(29, 0, 1));
    ShortList out;
    EXPECT_EQ(cat_->GetOwnerFinishTypes(29, 0, &out), 2);
    EXPECT_EQ(Shorts(out), (V{0, 2}));
    EXPECT_EQ(cat_->GetOwnerChainedFinishTypes(29, 0, &out), 2);
    EXPECT_EQ(Shorts(out), (V{1, 3}));
    EXPECT_EQ(cat_->GetOwnerChainedFinishTypes(29, 1, &out), 0);
    char name[64];
    // B is the first and D the second chained type of this model, so the name carries a 2.
    ASSERT_TRUE(cat_->GetFinishTypeDisplayName(29, 0, 3, name, sizeof name));
    EXPECT_STREQ(name, "> D (2)");
    // With 0 the chain marks are taken away again, and no 0x10 is left in the catalogue. The
    // model's own list stays 0, 2, as marking works on the flags of the types and not on that
    // list.
    ASSERT_TRUE(cat_->RebuildChainedFinishTypes(29, 0, 0));
    EXPECT_EQ(cat_->GetOwnerFinishTypes(29, 0, &out), 2);
    EXPECT_EQ(Shorts(out), (V{0, 2}));
    EXPECT_EQ(cat_->CountFinishTypesWithFlags(29, 0x10), 0);
    EXPECT_FALSE(cat_->RebuildChainedFinishTypes(29, 5, 1));
}

// ---------------------------------------------------------------------------------------
// Equal records and copies between catalogues

TEST_F(ModelsTest, EqualChoicesIgnorePricesOnlyWhenPricedPerArticle) {
    const int p = b_.ModelChoice("P", {}, false, -1, 0, "Oak");
    const int t = b_.ModelType("T", 6, 0x02, {int16_t(p)});
    MODELCHOICE m = Choice(cat_.get(), p);
    int rank = -5;
    // A case makes one change to a fresh copy, so a wrong result points to a single field. Name,
    // prices, chain number, slots and reserved bytes count; the code does not, so a choice that
    // was only given another code is still found.
    struct Case {
        void (*change)(MODELCHOICE&);
        bool equal;
    };
    const Case cases[] = {
        {[](MODELCHOICE&) {}, true},
        {[](MODELCHOICE& c) { c.price = 5; }, false},
        {[](MODELCHOICE& c) { c.purchasePrice = 5; }, false},
        {[](MODELCHOICE& c) { std::strcpy(c.name, "oak"); }, false}, // case counts
        {[](MODELCHOICE& c) { c.chainNumber = 2; }, false},
        {[](MODELCHOICE& c) { c.slots[5] = 0; }, false},
        {[](MODELCHOICE& c) { c.reserved116 = 1; }, false},
        {[](MODELCHOICE& c) { std::strcpy(c.code, "OTHER"); }, true},
    };
    for (const Case& c : cases) {
        MODELCHOICE copy = m;
        c.change(copy);
        EXPECT_EQ(cat_->FindEqualModelChoiceOfKind(6, &copy, &rank), c.equal ? 1 : 0);
        // A failed search must write -1 and not leave the rank of the case before.
        EXPECT_EQ(rank, c.equal ? p : -1);
    }
    EXPECT_EQ(cat_->FindEqualModelChoiceOfKind(7, &m, &rank), 0);
    // Priced per article on both sides: the prices do not count.
    MODELCHOICE stored = Choice(cat_.get(), p);
    // The flag has to be set in the stored record as well as in the one searched for, since the
    // prices are skipped only if both are priced per article. The price of 999 against 0 would
    // otherwise make them differ.
    stored.flags |= MCF_PER_ARTICLE;
    Store(cat_.get(), p, stored);
    MODELCHOICE other = stored;
    other.price = 999;
    EXPECT_EQ(cat_->FindEqualModelChoiceOfKind(6, &other, &rank), 1);

    // Bytes 30 and 31 are kind and flags, and both must agree. The choices are compared as well as
    // their number: zero choices do not equal a type with one, and a head without the 0x02 flag
    // finds nothing.
    uint8_t head[32] = {};
    head[30] = 6;
    head[31] = 0x02;
    EXPECT_EQ(cat_->FindEqualModelFinishType(head, &other, 1, &rank), 1);
    EXPECT_EQ(rank, t);
    EXPECT_EQ(cat_->FindEqualModelFinishType(head, &other, 0, &rank), 0);
    head[31] = 0;
    EXPECT_EQ(cat_->FindEqualModelFinishType(head, &other, 1, &rank), 0);
}

TEST_F(ModelsTest, CopyingAFinishTypeBringsItsChoicesAndSubOptionsAndIsReused) {
    // Source: a handle type (kind 5) with one handle, an ordinary type whose choice opens it.
    const int h = b_.ModelChoice("H", {}, true);
    const int handles = b_.ModelType("Handles", 5, 0, {int16_t(h)});
    const int colour = b_.ModelChoice("RED", {int16_t(handles)});
    const int colours = b_.ModelType("Colours", 4, 0, {int16_t(colour)});
    const int nokind = b_.ModelType("No kind", 0, 0, {});

    CatalogPtr target = NewCatalogue();
    FinishBuilder tb{target.get()};
    // The target starts with a handle and a plain choice, so that the copies have to be placed at
    // two different points of the list.
    tb.ModelChoice("TH", {}, true);
    tb.ModelChoice("TP");
    int created = 0;
    // Gives the rank of the type in the target, and reports through the last argument whether it
    // was newly made. The choices end as TH, H, TP, RED: the handle joins the leading run and the
    // colour goes to the end.
    const int copied = CATALOG::CopyModelFinishType(target.get(), cat_.get(), colours, 1, &created);
    // The head goes first, then its choice, whose sub-option finish type follows it.
    ASSERT_EQ(copied, 0);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(target->UseList(kCatListModelFinishTypes)->count, 2);
    EXPECT_STREQ(static_cast<const char*>(target->UseItem(kCatListModelFinishTypes, 1)), "Handles");
    // The copied handle sits at the end of the handles; the colour at the end of the list.
    EXPECT_EQ(target->GetHandleNb(), 2);
    EXPECT_STREQ(Choice(target.get(), 1).code, "H");
    const int red = target->GetFirstModelChoice(copied);
    EXPECT_STREQ(Choice(target.get(), red).code, "RED");
    EXPECT_EQ(Choice(target.get(), red).slots[0], 1);
    EXPECT_EQ(target->GetFirstModelChoice(1), 1);

    // Copied again with reuse: the same finish type, nothing new.
    const int again = CATALOG::CopyModelFinishType(target.get(), cat_.get(), colours, 1, &created);
    // The rank is the same, the flag says 0, and the count has not grown. The search for an equal
    // type makes repeated copies harmless to the target.
    EXPECT_EQ(again, copied);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(target->UseList(kCatListModelFinishTypes)->count, 2);
    // Without a kind and not standard: not copied.
    EXPECT_EQ(CATALOG::CopyModelFinishType(target.get(), cat_.get(), nokind, 1, &created), -1);
    EXPECT_EQ(CATALOG::CopyModelFinishType(target.get(), cat_.get(), 99, 1, &created), -1);

    // One choice over a target rank: its sub-option type is reused.
    const int over = tb.ModelChoice("OLD");
    // Replaces an existing record, so no rank changes as long as the handle type is already there.
    // The slot takes the target's rank 1, not the source's 0.
    ASSERT_EQ(CATALOG::CopyModelChoice(target.get(), cat_.get(), colour, over), 1);
    EXPECT_STREQ(Choice(target.get(), over).code, "RED");
    EXPECT_EQ(Choice(target.get(), over).slots[0], 1);
    EXPECT_EQ(target->UseList(kCatListModelFinishTypes)->count, 2);

    // Into a catalogue without the handle type: the handle copied in front moves the target
    // rank on by one.
    CatalogPtr fresh = NewCatalogue();
    FinishBuilder fb{fresh.get()};
    fb.ModelChoice("TH", {}, true);
    fb.ModelChoice("TP");
    const int old = fb.ModelChoice("OLD");
    // Here the handle type has to be brought along. Its handle goes to rank 1, which moves OLD
    // from 2 to 3 while the copy is under way; writing to the old rank would have destroyed TP.
    ASSERT_EQ(CATALOG::CopyModelChoice(fresh.get(), cat_.get(), colour, old), 1);
    ASSERT_EQ(fresh->UseList(kCatListModelChoices)->count, 4);
    EXPECT_STREQ(Choice(fresh.get(), 1).code, "H");
    EXPECT_STREQ(Choice(fresh.get(), 2).code, "TP");
    EXPECT_STREQ(Choice(fresh.get(), old + 1).code, "RED");
    EXPECT_EQ(int(Choice(fresh.get(), old + 1).slots[0]), 0);
    // Source and target must be two catalogues; the same one for both is refused.
    EXPECT_EQ(CATALOG::CopyModelChoice(fresh.get(), fresh.get(), 0, 1), 0);
}

TEST_F(ModelsTest, ExportWritesOneLinePerElementOfTheBlocksPricedByModel) {
    const std::string folder = testsupport::MakeTestFolder("models");
    const int r = b_.ModelChoice("P");
    MODELCHOICE m = Choice(cat_.get(), r);
    // Without the per-article flag the choice has no price list of its own, so nothing is
    // exported.
    EXPECT_EQ(cat_->ExportModelChoicePrices(r, (folder + "/none.txt").c_str()), 0);
    m.flags |= MCF_PER_ARTICLE;
    // The stored choice gets a price list of its own: 4-byte entries.
    LIST prices;
    prices.Create(4, 4);
    for (int32_t v : {1250, 1200, -100})
        prices.AddItem(&v);
    // Copies the list's descriptor into the record, not its entries. Both then lead to the same
    // entries, so the local list is not destroyed in this test.
    std::memcpy(reinterpret_cast<uint8_t*>(&m) + kPriceListOffset, &prices, sizeof prices);
    Store(cat_.get(), r, m);

    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddCluster(nullptr, 0));
    BLOCK blk;
    std::memset(&blk, 0, sizeof blk);
    for (int k = 0; k < 8; ++k)
        blk.finishTypes[k] = -1;
    // The block's prices begin at entry 1 of the list: E1 gets 1200, which prints as 12, E2 gets
    // -100 and E3 falls behind the last entry. Both of these print as -1.
    blk.flags = BLOCKF_PRICED | BLOCKF_MODEL_PRICES;
    blk.modelPriceBase = 1;
    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddItemInCluster(&blk, 0));
    blk.flags = BLOCKF_PRICED; // priced by option: left out
    ASSERT_TRUE(cat_->UseVList(kCatListBlocks)->AddItemInCluster(&blk, 0));
    // One group of elements per block, in the same order. Both groups get the same three elements,
    // so lines of the second block would show up as doubles.
    ASSERT_TRUE(cat_->UseVList(kCatListElements)->AddCluster(nullptr, 0));
    ASSERT_TRUE(cat_->UseVList(kCatListElements)->AddCluster(nullptr, 0));
    for (auto [ref, flags] : {std::pair<const char*, uint16_t>{"E1", ELEMF_LEFT},
                              std::pair<const char*, uint16_t>{"E2", 0},
                              std::pair<const char*, uint16_t>{"E3", ELEMF_RIGHT}}) {
        ELEMENT e;
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.reference, ref);
        e.flags = flags;
        ASSERT_TRUE(cat_->UseVList(kCatListElements)->AddItemInCluster(&e, 0));
        ASSERT_TRUE(cat_->UseVList(kCatListElements)->AddItemInCluster(&e, 1));
    }
    // The lines of the block-choice twin: CRLF, the current decimal separator, a missing price
    // divided by 100; the path in the engine's own form goes through the platform's files.
    const std::string path = folder + "/prices.txt";
    ASSERT_EQ(cat_->ExportModelChoicePrices(r, platform::EnginePath(path).c_str()), 1);
    // The second column comes from the element's side flag, G for left and D for right, and is
    // empty without one.
    EXPECT_EQ(testsupport::ReadHostFile(path), "E1\tG\t12\r\nE2\t\t-1\r\nE3\tD\t-1\r\n");
    {
        // Another copy of the descriptor, through which the stored price changes to 1205. Now
        // there are decimals to print, so the separator becomes visible.
        LIST p = prices;
        int32_t v = 1205;
        std::memcpy(p.UseItem(1), &v, 4);
        // The separator is a setting shared by the whole program, so the former one is put back
        // after the export.
        const char former = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep(',');
        ASSERT_EQ(cat_->ExportModelChoicePrices(r, path.c_str()), 1);
        SYSTEM_SetDecSep(former);
        EXPECT_EQ(testsupport::ReadHostFile(path), "E1\tG\t12,05\r\nE2\t\t-1\r\nE3\tD\t-1\r\n");
    }
    EXPECT_EQ(cat_->ExportModelChoicePrices(r, (folder + "/no/such/dir/x.txt").c_str()), 0);
    std::filesystem::remove_all(folder);
}

// Handle positions (kind 21 primitives) of a model drawing named after its front.
struct HandleDrawing {
    CATALOG* c;
    int set;
    // Of the five lists of a set, the first holds the drawings, the one at 2 the primitives
    // grouped by drawing, and the one at 4 the points grouped by primitive.
    int base() const { return kGeometryListBase + 5 * set; }
    // Adds the empty group of primitives together with the record, so that a drawing's rank is
    // also the number of its group. At most 24 characters go into the zeroed 32 bytes, which
    // leaves the name terminated.
    int Drawing(const char* name) {
        uint8_t rec[32] = {};
        std::strncpy(reinterpret_cast<char*>(rec), name, 24);
        EXPECT_TRUE(c->UseList(base())->AddItem(rec));
        EXPECT_TRUE(c->UseVList(base() + 2)->AddCluster(nullptr, 0));
        return c->UseList(base())->count - 1;
    }
    // The points' group is appended at the end, whereas the primitive goes to the end of its
    // drawing. Both orders agree only if one drawing is finished before the next begins, as the
    // test does.
    void Primitive(int drawing, int kind, int16_t x, uint8_t flagsA = 0) {
        PRIMITIVE p;
        p.Init(uint8_t(kind));
        p.flagsA = flagsA;
        EXPECT_TRUE(c->UseVList(base() + 2)->AddItemInCluster(&p, drawing));
        VPOINT2D slots[2];
        slots[0].Init();
        slots[0].axis[0].offset = x;
        slots[1].Init();
        std::memset(&slots[1], 0, sizeof slots[1]);
        // -7 is no front number, so it marks a reference that the switch has not written.
        PutShort(reinterpret_cast<uint8_t*>(&slots[1]), 0, -7);
        EXPECT_TRUE(c->UseVList(base() + 4)->AddCluster(slots, 2));
    }
    // (kind, x, handle reference) of each primitive of a drawing.
    std::vector<std::vector<int>> Read(int drawing) const {
        std::vector<std::vector<int>> out;
        VLIST* prims = c->UseVList(base() + 2);
        // The primitives are numbered through the whole list, so the drawing's first number plus i
        // finds the matching group of points. Byte 4 is the X offset set above, byte 16 the start
        // of the second point, where the -7 was put.
        for (int i = 0; i < prims->GetClusterNb(drawing, 0); ++i) {
            PRIMITIVE p;
            prims->GetItemInCluster(&p, drawing, i, 0);
            INDEX x{0, 0};
            prims->UseCluster(&x, drawing);
            int32_t n = 0;
            auto* s = static_cast<uint8_t*>(c->UseVList(base() + 4)->UseCluster(x.first + i, &n));
            out.push_back({p.kind, GetShort(s, 4), GetShort(s, 16)});
        }
        return out;
    }
};

TEST_F(ModelsTest, SwitchingKeepsEachHandlePositionOnceWithItsDrawingsFront) {
    // Case does not count, and a name may go on after the part that is recognised, such as the
    // "pl15" here. Unknown names give -1.
    EXPECT_EQ(CATALOG_FrontOfDrawingName("pbpl15"), 0);
    EXPECT_EQ(CATALOG_FrontOfDrawingName("PC ARM"), 2);
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break the "c" of "co" would become part of the number.
    EXPECT_EQ(CATALOG_FrontOfDrawingName("PRV ou PABV (d\xE9"
                                         "co)"),
              23);
    EXPECT_EQ(CATALOG_FrontOfDrawingName("TGL"), 20);
    EXPECT_EQ(CATALOG_FrontOfDrawingName("XYZ"), -1);

    b_.Model("M", {});
    // Sets 0 to 6 exist afterwards. The model owns set 5, so set 6 lies outside the range the
    // switch may touch.
    while (cat_->UseList(kCatListGeometrySets)->count < 7)
        ASSERT_TRUE(cat_->AddGeometrySet());
    HandleDrawing model{cat_.get(), 5}, beyond{cat_.get(), 6};
    const int pb = model.Drawing("pb");
    // Two handles are the same if position and the flags that count agree: 0x02 counts, 0x08 does
    // not. The polyline at the same place is no handle and stays, so four of the six primitives
    // remain, in their order.
    model.Primitive(pb, primkind::kHandle, 10);
    model.Primitive(pb, primkind::kPolyline, 10);
    model.Primitive(pb, primkind::kHandle, 10);       // the same as the first: removed
    model.Primitive(pb, primkind::kHandle, 10, 0x02); // another flag: kept
    model.Primitive(pb, primkind::kHandle, 10, 0x08); // a flag that does not count: removed
    model.Primitive(pb, primkind::kHandle, 20);
    const int odd = model.Drawing("Odd");
    // The name gives no front, so the reference keeps its -7, but the double position is removed
    // all the same.
    model.Primitive(odd, primkind::kHandle, 5);
    model.Primitive(odd, primkind::kHandle, 5);
    const int far = beyond.Drawing("PH");
    beyond.Primitive(far, primkind::kHandle, 1);
    beyond.Primitive(far, primkind::kHandle, 1);
    // These seven kinds make a catalogue of type 1. With a set that is not recognised the switch
    // would return 0 and leave the drawings as they are.
    Handle(8);
    Handle(9);
    Handle(255);
    Handle(2);
    Handle(1);
    Handle(3);
    Handle(4);
    ASSERT_EQ(cat_->SetNewHandleDestFrontSystem(), 1);
    // The handles of "pb" now carry front 0, the polyline still has its -7. Points are removed
    // along with their primitive; otherwise the positions after a removed one would be read from
    // the wrong group.
    EXPECT_EQ(model.Read(pb),
              (std::vector<std::vector<int>>{{21, 10, 0}, {1, 10, -7}, {21, 10, 0}, {21, 20, 0}}));
    EXPECT_EQ(model.Read(odd), (std::vector<std::vector<int>>{{21, 5, -7}}));
    EXPECT_EQ(beyond.Read(far).size(), 2u); // past the last model's set: untouched
}

TEST_F(ModelsTest, ADirectiveOfAScriptGivesTheWordThatFollowsIt) {
    // Number 14 is matched by @url, 18 by @cf and 23 by @lien, in upper or lower case. Only the
    // first argument is given, so "@lien(A,B)" yields A. Comments are skipped, and a directive
    // without its closed parentheses counts as not found.
    struct Case {
        const char* script;
        int directive;
        const char* expected; // null: not found
    };
    const Case cases[] = {
        {"@url(\"http://a b/c\")", 14, "http://a b/c"},
        {"K1(L=600) @url ( x y ) @cf(\"CF1\")", 18, "CF1"},
        {"K1(L=600) @url ( x y ) @cf(\"CF1\")", 14, "xy"}, // blanks vanish inside ()
        {"@URL(x)", 14, "x"},
        {"// @url(\"no\")\r\n@url(yes)", 14, "yes"},
        {"@url(\"open", 14, nullptr},
        {"@url", 14, nullptr},
        {"@cf(a)", 14, nullptr},
        {"\"@url\"(a)", 14, nullptr}, // a quoted word is no directive
        {"@url(a)", 7, nullptr},
        {"@lien(A,B)", 23, "A"},
    };
    char buffer[64];
    for (const Case& c : cases) {
        // The buffer is shared by the cases, so the empty string expected on failure must be
        // written by the call. Otherwise the word of the case before would still be there.
        const int found = cat_->GetScriptTokenText(c.script, c.directive, buffer, sizeof buffer);
        EXPECT_EQ(found, c.expected ? 1 : 0) << c.script;
        EXPECT_STREQ(buffer, c.expected ? c.expected : "") << c.script;
    }
    // The result says that the word was found, not that it fitted: it is still 1 when four bytes
    // leave room for just "abc".
    char small[4];
    EXPECT_EQ(cat_->GetScriptTokenText("@url(abcdef)", 14, small, sizeof small), 1);
    EXPECT_STREQ(small, "abc");

    // Through a model's script text.
    const int m = b_.Model("M", {});
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    script.AddString("@cf(\"MODEL\")");
    // The script is destroyed right after it is set and still read below, so the catalogue keeps a
    // text of its own.
    ASSERT_TRUE(cat_->SetItemText(&script, kCatListModels, m, kCellScript));
    script.Destroy();
    ASSERT_EQ(cat_->GetScriptDirectiveText(24, m, 18, buffer, sizeof buffer, 0), 1);
    EXPECT_STREQ(buffer, "MODEL");
}
} // namespace
