// Object information by number through the scene: the fields only the scene can read, and the
// writes that move, reprice, select, comment or rebuild the object.
#include "../scene/finish_fixture.h"
#include "../scene/scene_test_util.h"

#include "engine/model/edit/object_place.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/edit/object_fields_scene.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks the numbered object fields by building objects in a test scene, writing a field as text
// through SetObjectField, then comparing the raw record or the text GetObjectField returns. Both
// calls answer 1 or 0, and the tests pin down which inputs give 0 and leave the object as it was.
// SceneFields works on records filled in by hand; CatalogFields creates its object from a
// catalogue block, so that the block's size limits come into play. The supplier finder and the
// lookup caches live outside the scene, so the fixtures reset them around each test.
class SceneFields : public SceneTest {
  protected:
    // The finder is set through a free function, not on the scene, so it would outlast the test.
    // SupplierComesFromTheSessionsList counts on starting with none installed.
    void TearDown() override {
        orvex::SetSupplierOfCatalogFinder(nullptr);
        SceneTest::TearDown();
    }
    // A priced cabinet, quantity 1, at (1000, 500, 0).
    int Cabinet() {
        // Numbering from the current object count gives each cabinet its own number; the first one
        // in an empty scene gets 100, which OtherFieldsAreTheObjectsOwn reads back as its id.
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "CAB60");
        // Price and coefficient writes are refused without this flag.
        o->blockFlags = kObjBlockPriced;
        o->size = POINT3D{600, 580, 720, 0};
        o->pos = POINT3D{1000, 500, 0, 0};
        // Quantities are stored in hundredths, so 100 stands for one piece.
        o->quantity = 100;
        o->mmPerUnit = 1.0;
        o->price = 10;
        o->pointValue = 2.5;
        return r;
    }
    std::string Get(int rank, unsigned id, int* result = nullptr) {
        // Starting from "junk" makes a read that leaves the buffer untouched visible: a field
        // without a value must come back as an empty text.
        char text[kObjectFieldTextSize] = "junk";
        const int r = orvex::GetObjectField(s, rank, id, text, int(sizeof text));
        if (result) *result = r;
        return text;
    }
};

TEST_F(SceneFields, PositionsMoveTheObjectAndAnswerOne) {
    const int r = Cabinet();
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_POSX, "1250"), 1);
    // The unary plus turns the member into a temporary. EXPECT_EQ takes its arguments by
    // reference, and a reference cannot be bound to a field of a packed record.
    EXPECT_EQ(+s->UseObject(r)->pos.x, 1250);
    EXPECT_EQ(+s->UseObject(r)->pos.y, 500);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_POSZ, "870"), 1);
    EXPECT_EQ(+s->UseObject(r)->pos.z, 870);
    EXPECT_EQ(+s->UseObject(r)->pos.x, 1250);
    // Not a length: nothing moves.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_POSY, "loin"), 0);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_POSY, "  "), 0);
    EXPECT_EQ(+s->UseObject(r)->pos.y, 500);
}

TEST_F(SceneFields, AWallsNewWidthMovesTheWallsAfterIt) {
    // Three walls joined end to start: along x, then up y, then along x.
    const POINT3D at[3] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 0, 0}};
    // The middle wall is turned a quarter, so its 1000 of length run from (1000, 0) to (1000,
    // 1000), exactly where the third wall starts.
    const double angles[3] = {0, M_PI / 2, 0};
    int w[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = AddTestObject(s, 200 + i, 0);
        OBJECT* o = s->UseObject(w[i]);
        o->kind = OBJTYPE_WALL;
        o->size = POINT3D{1000, 200, 2500, 0};
        o->pos = at[i];
        o->angle = angles[i];
        o->wallHeight = 2500;
        o->mmPerUnit = 1;
        o->neighbour[0] = o->neighbour[1] = -1;
    }
    for (int i = 0; i < 2; ++i) {
        // Links hold the other wall's order value, not the rank AddTestObject returned. Slot 1
        // points to the next wall and slot 0 to the previous one, and both ends are filled in.
        s->UseObject(w[i])->neighbour[1] = s->UseObject(w[i + 1])->order;
        s->UseObject(w[i + 1])->neighbour[0] = s->UseObject(w[i])->order;
    }
    // Shortening the middle wall from 1000 to 750 brings its far end from y = 1000 down to y =
    // 750. The third wall follows that end, keeping x = 1000, while the wall before it stays put.
    EXPECT_EQ(orvex::SetObjectField(s, w[1], OBJINFO_DIMX, "750"), 1);
    EXPECT_EQ(+s->UseObject(w[1])->size.x, 750);
    EXPECT_EQ(+s->UseObject(w[2])->pos.x, 1000);
    EXPECT_EQ(+s->UseObject(w[2])->pos.y, 750);
    EXPECT_EQ(+s->UseObject(w[0])->pos.x, 0);
    // Another height moves nothing.
    EXPECT_EQ(orvex::SetObjectField(s, w[1], OBJINFO_DIMZ, "2700"), 1);
    // On a wall the height is looked up in wallHeight, not in size.z.
    EXPECT_EQ(+s->UseObject(w[1])->wallHeight, 2700);
    EXPECT_EQ(+s->UseObject(w[2])->pos.y, 750);
}

TEST_F(SceneFields, CoefficientsOfZeroBecomeOneAndOnlyPricedObjectsTakePrices) {
    const int r = Cabinet();
    // The record is packed: its doubles are read by offset.
    const auto read = [&](size_t offset) {
        double v = 0;
        // Copying the bytes avoids forming a reference to a double that may be misaligned in the
        // packed record.
        std::memcpy(&v, reinterpret_cast<const char*>(s->UseObject(r)) + offset, sizeof v);
        return v;
    };
    const struct {
        unsigned id;
        size_t offset;
    } coefficients[] = {{OBJINFO_POINTVALUE, offsetof(OBJECT, pointValue)},
                        {OBJINFO_BOTTOMSALESCOEFF, offsetof(OBJECT, bottomCoef)},
                        {OBJINFO_DEFAULTSALESCOEFF, offsetof(OBJECT, defaultCoef)},
                        {OBJINFO_PURCHASECOEFF, offsetof(OBJECT, purchaseCoef)}};
    for (const auto& c : coefficients) {
        // A zero is accepted but stored as 1, while 1.75 is stored unchanged. The loop leaves
        // every coefficient at 1.75, the value the unpriced check below relies on.
        EXPECT_EQ(orvex::SetObjectField(s, r, c.id, "0"), 1);
        EXPECT_DOUBLE_EQ(read(c.offset), 1.0) << c.id;
        EXPECT_EQ(orvex::SetObjectField(s, r, c.id, "1.75"), 1);
        EXPECT_DOUBLE_EQ(read(c.offset), 1.75) << c.id;
    }
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_PRICE, "12.5"), 1);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->price, 12.5);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_BASEPRICE, "9"), 1);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->basePrice, 9.0);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_GROSSSELLINGPRICE, "30"), 1);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->grossPrice, 30.0);
    // The discount is the third adjustment, index 2, and may be negative.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISCOUNTVALUE, "-4"), 1);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->adjust[2], -4.0);
    // Not a number: the value stays.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_PRICE, "cher"), 0);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->price, 12.5);

    // An object without prices keeps its values.
    s->UseObject(r)->blockFlags = 0;
    // Had this write gone through, the zero would have become 1; finding 1.75 afterwards shows
    // that the refusal comes before any conversion.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_POINTVALUE, "0"), 0);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->pointValue, 1.75);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_PRICE, "3"), 0);
    EXPECT_DOUBLE_EQ(+s->UseObject(r)->price, 12.5);
}

TEST_F(SceneFields, SelectionAndOpenFlagsTakeOnlyOneAsOn) {
    const int r = Cabinet();
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISSELECTED, "1"), 1);
    EXPECT_TRUE(s->UseObject(r)->state & kObjSelected);
    // "11" proves that the whole text is compared, not its first character. Unlike the numeric
    // fields, a text that makes no sense is not refused: it means off and still answers 1.
    for (const char* off : {"x", "0", "", "11", "yes"}) {
        // Set again on each pass, otherwise the first "off" text would clear the bit and the later
        // ones would prove nothing.
        s->UseObject(r)->state |= kObjSelected;
        EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISSELECTED, off), 1) << off;
        EXPECT_FALSE(s->UseObject(r)->state & kObjSelected) << off;
    }
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISOPEN, "1"), 1);
    EXPECT_TRUE(s->UseObject(r)->state & kObjOpen);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISOPEN, "ouvert"), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjOpen);
}

TEST_F(SceneFields, ActiveMakesTheObjectTheOnlyActiveOne) {
    const int a = Cabinet();
    const int b = Cabinet();
    // Set directly on the record, so that the write on the other cabinet has an active object to
    // displace.
    s->UseObject(a)->state |= kObjActive;
    EXPECT_EQ(orvex::SetObjectField(s, b, OBJINFO_ISACTIVE, "1"), 1);
    EXPECT_FALSE(s->UseObject(a)->state & kObjActive);
    EXPECT_TRUE(s->UseObject(b)->state & kObjActive);
    EXPECT_EQ(Get(b, OBJINFO_ISACTIVE), "1");
    // Off on any object leaves no object active.
    EXPECT_EQ(orvex::SetObjectField(s, a, OBJINFO_ISACTIVE, "0"), 1);
    EXPECT_FALSE(s->UseObject(a)->state & kObjActive);
    // The write went to the first cabinet, yet the second one, active until then, is switched off
    // too.
    EXPECT_FALSE(s->UseObject(b)->state & kObjActive);
}

TEST_F(SceneFields, DiscountTypeBitsKeepTheOtherFlags) {
    const int r = Cabinet();
    OBJECT* o = s->UseObject(r);
    // Two bits that the type field must not touch are switched on first, so that a write replacing
    // the whole word would be noticed.
    o->adjustFlags[2] = 0x0100 | kAdjustReplaces;
    const struct {
        const char* text;
        uint16_t bits;
    } cases[] = {{"2", kAdjustInPoints}, {"1", kAdjustAmount}, {"0", 0}, {"7", 0}, {"x", 0}};
    for (const auto& c : cases) {
        // Both type bits are on before each write, so every case has something to clear: "2" must
        // drop the amount bit as well as keep the points bit, and "7" or "x" must drop both.
        o->adjustFlags[2] |= kAdjustInPoints | kAdjustAmount;
        EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISCOUNTTYPE, c.text), 1);
        EXPECT_EQ(+o->adjustFlags[2] & (kAdjustInPoints | kAdjustAmount), c.bits) << c.text;
        EXPECT_EQ(+o->adjustFlags[2] & (0x0100 | kAdjustReplaces), 0x0100 | kAdjustReplaces);
    }
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISCOUNTABSOLUTE, "0"), 1);
    EXPECT_FALSE(o->adjustFlags[2] & kAdjustReplaces);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISCOUNTABSOLUTE, "1"), 1);
    EXPECT_TRUE(o->adjustFlags[2] & kAdjustReplaces);
    EXPECT_EQ(+o->adjustFlags[2] & 0x0100, 0x0100);
    // The object's own reading agrees.
    orvex::SetObjectField(s, r, OBJINFO_DISCOUNTTYPE, "2");
    EXPECT_EQ(Get(r, OBJINFO_DISCOUNTTYPE), "2");
}

TEST_F(SceneFields, CommentsGoToTheirSlotsAndComeBack) {
    const int r = Cabinet();
    // Slot numbers follow no order of the ids, so each pair is spelled out and checked directly in
    // the scene as well as through the field.
    const struct {
        unsigned id;
        int slot;
    } slots[] = {{OBJINFO_COMMENT_CUSTOMER, 2},
                 {OBJINFO_COMMENT_SUPPLIER, 3},
                 {OBJINFO_COMMENT_FITTER, 1},
                 {OBJINFO_XML, 10}};
    for (const auto& c : slots) {
        const std::string text = "note " + std::to_string(c.slot);
        EXPECT_EQ(orvex::SetObjectField(s, r, c.id, text.c_str()), 1);
        EXPECT_STREQ(s->UseObjectComment(r, c.slot), text.c_str());
        EXPECT_EQ(Get(r, c.id), text);
    }
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DESCRIPTION, "Meuble bas"), 1);
    EXPECT_STREQ(s->UseObjectComment(r, 4), "Meuble bas");
    // An empty comment reads as no value.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_COMMENT_FITTER, ""), 1);
    // Writing the empty text succeeded with 1, but reading it back answers 0, the same as a
    // comment that was never written.
    int result = -1;
    EXPECT_EQ(Get(r, OBJINFO_COMMENT_FITTER, &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(SceneFields, GroupPathsNeedAGroup) {
    const int r = Cabinet();
    // Neither 0 nor 1, so a later 0 can only have come from the call.
    int result = -1;
    EXPECT_EQ(Get(r, OBJINFO_GROUPNAME, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Get(r, OBJINFO_GROUPNUMBER, &result), "");
    EXPECT_EQ(result, 0);

    // Grouped: the group's name and number.
    const int g = AddTestObject(s, 500, 0);
    s->UseObject(g)->kind = OBJTYPE_GROUP;
    s->UseObject(g)->number = 4;
    // A group keeps its name in comment slot 1, the slot that holds the fitter's comment on a
    // cabinet.
    ASSERT_TRUE(s->SetObjectComment(g, 1, "Ilot"));
    // The parent link is an order value, not a rank.
    s->UseObject(r)->parent = s->UseObject(g)->order;
    EXPECT_EQ(Get(r, OBJINFO_GROUPNAME, &result), "Ilot");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Get(r, OBJINFO_GROUPNUMBER, &result), "4");
    EXPECT_EQ(result, 1);
}

TEST_F(SceneFields, CountsHeadingsAndEstimateFlags) {
    const int a = Cabinet();
    Cabinet();
    Cabinet();
    const int other = Cabinet();
    // Occurrences are counted by reference: three cabinets still share CAB60, the object asked
    // about included, and this one is alone with X.
    std::snprintf(s->UseObject(other)->reference, sizeof s->UseObject(other)->reference, "X");
    EXPECT_EQ(Get(a, OBJINFO_OCCURRENCESNB), "3");
    EXPECT_EQ(Get(other, OBJINFO_OCCURRENCESNB), "1");
    EXPECT_EQ(Get(a, OBJINFO_COMPONENTLEVEL), "0");

    int result = -1;
    EXPECT_EQ(Get(a, OBJINFO_HEADINGNAME, &result), "");
    EXPECT_EQ(result, 0);
    HEADING h{};
    std::snprintf(h.name, sizeof h.name, "Meubles bas");
    h.generic = -1;
    s->UseMember(kMemberHeadings)->AddItem(&h);
    // The heading is the first item in its list, so its rank is 0.
    s->UseObject(a)->heading = 0;
    EXPECT_EQ(Get(a, OBJINFO_HEADINGNAME, &result), "Meubles bas");
    EXPECT_EQ(result, 1);

    // Listed in the estimate: with a heading; not with a quantity of 0.
    EXPECT_EQ(Get(a, OBJINFO_ISQUOTED), "1");
    // The heading stays in place, so the change from "1" to "0" is due to the quantity alone.
    s->UseObject(a)->quantity = 0;
    EXPECT_EQ(Get(a, OBJINFO_ISQUOTED), "0");

    EXPECT_EQ(Get(a, OBJINFO_GENERICNAME, &result), "");
    EXPECT_EQ(result, 0);
    GENERIC g{};
    std::snprintf(g.name, sizeof g.name, "Chêne clair");
    s->UseMember(kMemberGenerics)->AddItem(&g);
    s->UseObject(a)->generic = 0;
    EXPECT_EQ(Get(a, OBJINFO_GENERICNAME, &result), "Chêne clair");
    EXPECT_EQ(result, 1);
    // The list holds a single generic at rank 0, so rank 1 is just past its end and must read as
    // no value.
    s->UseObject(a)->generic = 1;
    EXPECT_EQ(Get(a, OBJINFO_GENERICNAME, &result), "");
    EXPECT_EQ(result, 0);

    // A constituent's level.
    const int part = AddTestObject(s, 900, kObjComponent | kObjCatalogued);
    s->UseObject(part)->parent = s->UseObject(other)->order;
    EXPECT_EQ(Get(part, OBJINFO_COMPONENTLEVEL), "1");
}

TEST_F(SceneFields, PlacedTakesTheObjectOutAndBack) {
    const int r = Cabinet();
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISPLACED, "0"), 1);
    // Taking the object out just marks it. It keeps its rank in the scene, which is how the next
    // write can bring it back.
    EXPECT_TRUE(s->UseObject(r)->state & kObjRemovedByChoice);
    EXPECT_EQ(Get(r, OBJINFO_ISPLACED), "0");
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISPLACED, "1"), 1);
    EXPECT_FALSE(s->UseObject(r)->state & kObjRemovedByChoice);
    EXPECT_EQ(Get(r, OBJINFO_ISPLACED), "1");
}

// Knows a single catalogue. For any other it returns 0 and leaves the buffer alone, so the empty
// text expected below has to come from the field reader.
int FindSupplier(SUPLIST*, const char* catalog, char* out, int size) {
    if (std::strcmp(catalog, "DEMO") != 0) return 0;
    std::snprintf(out, size_t(size), "FOURN-01");
    return 1;
}

TEST_F(SceneFields, SupplierComesFromTheSessionsList) {
    const int r = Cabinet();
    int result = -1;
    EXPECT_EQ(Get(r, OBJINFO_SUPPLIERID, &result), "");
    EXPECT_EQ(result, 0);
    orvex::SetSupplierOfCatalogFinder(FindSupplier);
    EXPECT_EQ(Get(r, OBJINFO_SUPPLIERID, &result), "FOURN-01");
    EXPECT_EQ(result, 1);
    // Six bytes: the five letters and the terminating zero.
    std::memcpy(s->UseObject(r)->catalog, "OTHER", 6);
    EXPECT_EQ(Get(r, OBJINFO_SUPPLIERID, &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(SceneFields, HostDistancesNeedAHost) {
    const int r = Cabinet();
    int result = -1;
    EXPECT_EQ(Get(r, OBJINFO_DISTLEFTWALL, &result), "");
    EXPECT_EQ(result, 0);
    // Even a valid distance is refused here, as there is no wall to measure from, and the cabinet
    // must not move.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISTLEFTWALL, "200"), 0);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DISTRIGHTWALL, "mur"), 0);
    EXPECT_EQ(+s->UseObject(r)->pos.x, 1000);
}

TEST_F(SceneFields, OtherFieldsAreTheObjectsOwn) {
    const int r = Cabinet();
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_USERREF, "REF-CLIENT"), 1);
    EXPECT_EQ(Get(r, OBJINFO_USERREF), "REF-CLIENT");
    EXPECT_EQ(Get(r, OBJINFO_ID), "100");
    // A texture on an object without colours of its own is refused.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_TEXTURE, "0,0,0;0,0,0"), 0);
}

TEST_F(SceneFields, OutOfRangeAndShortBuffers) {
    const int r = Cabinet();
    char text[8] = "junk";
    // The scene holds one object, so 5 and -1 both miss it. The buffer is still emptied on
    // failure, so a caller never sees old text.
    EXPECT_EQ(orvex::GetObjectField(s, 5, OBJINFO_ID, text, int(sizeof text)), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(orvex::GetObjectField(s, -1, OBJINFO_ID, text, int(sizeof text)), 0);
    EXPECT_EQ(orvex::SetObjectField(s, 5, OBJINFO_ISSELECTED, "1"), 0);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ISSELECTED, nullptr), 0);
    EXPECT_EQ(orvex::GetObjectField(s, r, OBJINFO_ID, nullptr, 8), 0);
    EXPECT_EQ(orvex::GetObjectField(s, r, OBJINFO_ID, text, 0), 0);
    // The text is cut to the room given.
    s->SetObjectComment(r, 2, "un commentaire assez long");
    // Room for 4 gives three characters and the terminator, "un ". A cut text still counts as a
    // value and answers 1.
    EXPECT_EQ(orvex::GetObjectField(s, r, OBJINFO_COMMENT_CUSTOMER, text, 4), 1);
    EXPECT_STREQ(text, "un ");
    // Ids past the last one have no value.
    EXPECT_EQ(orvex::GetObjectField(s, r, 4000, text, int(sizeof text)), 0);
    EXPECT_STREQ(text, "");
}

// A catalogue article whose block limits its sizes: widths 300 to 900 by steps of 100, depth
// and height fixed.
class CatalogFields : public finishtest::DemoFinishes {
  protected:
    void SetUp() override {
        finishtest::DemoFinishes::SetUp();
        // A fatal assertion in the base SetUp merely leaves that function, so without this check
        // the code below would go on with a catalogue that was not built.
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        unit_ = Block(0x0004);
        BLOCK* b = UseBlock(unit_);
        b->minWidth = 300;
        b->maxWidth = 900;
        // With these limits the widths allowed are 300, 400 and so on up to 900: 800 fits, while
        // 650 lies in range but between two steps.
        b->widthStep = 100;
        Element(unit_, "QFUNIT", 0, 600, 580, 720);
    }
    void TearDown() override {
        // The scene goes first and the catalogue last, with the caches emptied in between.
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        finishtest::DemoFinishes::TearDown();
    }
    // Adds an object initialised from the catalogue and returns its rank, which callers check for
    // a negative value before use. The check inside is an EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value.
    int Put(int32_t x) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, unit_, 0, 0, 0), 1);
        o.pos = POINT3D{x, 1000, 0, 0};
        o.angle = 0;
        // Without host, parent or neighbours, the object can be resized or turned with no other
        // object involved.
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return orvex::AddObject(s, &o);
    }
    SCENE* s = nullptr;
    int unit_ = -1;
};

TEST_F(CatalogFields, ASizeTheElementRefusesIsReadButNotKept) {
    const int r = Put(1000);
    ASSERT_GE(r, 0);
    // A length, refused by the block's limits: 1, the size stays.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DIMX, "650"), 1);
    // The answer 1 says that the text was understood, not that the size was applied. A caller that
    // needs to know must read the size back.
    EXPECT_EQ(+s->UseObject(r)->size.x, 600);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DIMY, "600"), 1);
    EXPECT_EQ(+s->UseObject(r)->size.y, 580);
    // Not a length: 0.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DIMX, "large"), 0);
    EXPECT_EQ(+s->UseObject(r)->size.x, 600);
    // A size within the limits is taken.
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_DIMX, "800"), 1);
    EXPECT_EQ(+s->UseObject(r)->size.x, 800);
}

TEST_F(CatalogFields, AnglesTurnTheObjectInDegrees) {
    const int r = Put(1000);
    ASSERT_GE(r, 0);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ANGLEXY, "90"), 1);
    // The text is in degrees and the record in radians: "90" is stored as about 1.5708.
    EXPECT_NEAR(+s->UseObject(r)->angle, M_PI / 2, 1e-9);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_ANGLEXY, "quart"), 0);
    EXPECT_NEAR(+s->UseObject(r)->angle, M_PI / 2, 1e-9);
}

TEST_F(CatalogFields, ToBeOrderedIsTheOppositeOfOutOfPrice) {
    const int r = Put(1000);
    ASSERT_GE(r, 0);
    s->UseObject(r)->blockFlags |= kObjBlockPriced;
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_TOBEORDERED, "0"), 1);
    // The stored bit means the reverse of the field, so writing "0" sets it and writing "1" clears
    // it.
    EXPECT_TRUE(s->UseObject(r)->flags2 & 0x4);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_TOBEORDERED, "1"), 1);
    EXPECT_FALSE(s->UseObject(r)->flags2 & 0x4);
    // An object that is not priced has no order mark to write.
    s->UseObject(r)->blockFlags &= uint16_t(~kObjBlockPriced);
    EXPECT_EQ(orvex::SetObjectField(s, r, OBJINFO_TOBEORDERED, "0"), 0);
    // The last accepted write left the bit clear and "0" would have set it, so a clear bit
    // confirms that the refused write changed nothing.
    EXPECT_FALSE(s->UseObject(r)->flags2 & 0x4);
}

} // namespace
