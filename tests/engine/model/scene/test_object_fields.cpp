// Fields of an object as text: every numbered field of articles and system objects, writing
// fields back from text with either decimal separator, names and reference texts, finish-type
// records, the web link of a block, and the size items of dialogs.
#include "finish_fixture.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/geomath.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/base/resources/dialogs.h"
#include "engine/model/scene/object_fields.h"
#include "engine/draw/observer.h"
#include "platform/kernel/process.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "tests/support/test_folder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace finishtest;

namespace {

using geom::kPi;

// The tests write angles in degrees while the object's angle members hold radians, so 180 becomes
// kPi and 90 becomes kPi / 2.
double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

// The returned string copies the text before the local buffer goes out of scope, so a test can
// compare several fields without one result overwriting another.
std::string Field(const OBJECT& o, int id) {
    char buffer[kObjectFieldTextSize];
    return o.GetField(id, buffer);
}

// The unit is a rank in the measure unit table. The default 0 gives a unit value of 1, while
// NumbersAnglesAndUnits shows rank 7 giving 10, rank 6 giving 2 and rank 3 giving 0.79375.
OBJECT SystemObject(int kind, int unit = 0) {
    OBJECT o;
    o.InitAsKind(kind, unit);
    return o;
}

// Demo catalogue additions: a block with two elements and a cut-carrying block finish type.
class Fields : public DemoFinishes {
  protected:
    // A fatal assertion in the base SetUp only leaves that function, so the check below has to
    // stop this one before it builds on a catalogue that may not be there. The flags 0x001C make
    // width (0x0004), depth (0x0008) and height (0x0010) variable.
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        block = Block(0x001C | kObjBlockPriced, "BK");
        // The order of the elements matters: Object(block, 0) takes this one, 600 wide, and
        // Object(block, 1) the next, 800 wide. Only the width differs, and
        // ElementListsAndTheirHeaders relies on that for its first header.
        Element(block, "REF_A", 0, 600, 580, 720);
        Element(block, "REF_B", 0, 800, 580, 720);
    }

    // A block choice carrying cut data at its bytes 109 (cut kind) and 110 (side).
    int CutChoice(const char* code, int cutKind, int side) {
        // The bytes are written straight into the catalogue's own record, so a change made there
        // later also reaches objects that already carry this choice. Bit 0x10 of byte 41 marks the
        // choice as carrying cut data; without a cut kind that mark alone does not count as a
        // standard cut.
        const int rank = BlockChoice(code);
        auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(rank));
        rec[41] = 0x10;
        // The cut kind is a signed byte: -1 is stored as 0xFF, which CutFieldsFromTheBlockChoices
        // later writes by hand to have a choice skipped.
        rec[109] = uint8_t(int8_t(cutKind));
        rec[110] = uint8_t(side);
        return rank;
    }

    // Replaces the script text of the block in the catalogue, so objects made before the call see
    // the new text too and a test can change it between checks. The assertions leave only this
    // helper, since a fatal failure does not end the calling test by itself.
    void SetScript(int blockIndex, const char* script) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        ASSERT_TRUE(text.AddString(script));
        ASSERT_EQ(c_->SetItemText(&text, kCatListBlocks, BlockRank(blockIndex), kCellScript), 1);
        text.Destroy();
    }

    // Being a member, it is constructed before SetUp and destroyed after TearDown, so it covers
    // the whole test. The tests without this fixture create a local one instead.
    DecimalPoint point_;
    // Rank of the block built in SetUp; -1 until then.
    int block = -1;
};

} // namespace

// ---------------------------------------------------------------------------------------
// The fields of system objects

TEST(ObjectFieldsSystem, CatalogueFieldsOfASystemObject) {
    DecimalPoint point;
    const OBJECT o = SystemObject(OBJTYPE_TEXT);
    EXPECT_EQ(Field(o, OBJINFO_CATALOGFILENAME), "SYSTEM");
    // These fields would need a catalogue item, which a system object lacks. They must answer an
    // empty text and not a zero or the remains of an earlier value.
    for (int id :
         {1, 2, 3, 4, 6, 38, 39, 40, 41, 46, 48, 56, 64, 65, 66, 67, 100, 162, 174, 175, 176})
        EXPECT_EQ(Field(o, id), "") << id;
}

TEST(ObjectFieldsSystem, WallKeyReferenceWhateverItsBytes) {
    DecimalPoint point;
    OBJECT wall = SystemObject(OBJTYPE_WALL);
    // With no terminator in the member, any attempt to read it as a string would run past its end.
    // The expected "@MUR" therefore has to come from the kind of the object, not from these bytes.
    std::memset(wall.reference, 'Z', sizeof wall.reference); // no NUL at all
    EXPECT_EQ(Field(wall, OBJINFO_KEYREF), "@MUR");
    std::strcpy(wall.reference, "OTHER");
    EXPECT_EQ(Field(wall, OBJINFO_KEYREF), "@MUR");
    // A wall's sizes are all variable.
    for (int id : {OBJINFO_ISDIMXVAR, OBJINFO_ISDIMYVAR, OBJINFO_ISDIMZVAR})
        EXPECT_EQ(Field(wall, id), "1");
    const OBJECT text = SystemObject(OBJTYPE_TEXT);
    EXPECT_EQ(Field(text, OBJINFO_ISDIMXVAR), "0");
}

TEST(ObjectFieldsSystem, LinearDimensionShowsItsProjectedLength) {
    DecimalPoint point;
    OBJECT d = SystemObject(OBJTYPE_LINEARDIMENSION);
    d.size.x = 1000;
    d.size.z = 0;
    d.angle = Radians(30);
    // The flags choose the projection of a length of 1000 at 30 degrees: 0x1000 takes the cosine,
    // 866, and 0x2000 the sine, 500. With neither flag the full length is shown, and with both the
    // sine wins.
    struct Case {
        uint16_t flags;
        const char* want;
    } cases[] = {{0x1000, "866"}, {0x2000, "500"}, {0, "1000"}, {0x3000, "500"}};
    for (const Case& k : cases) {
        d.putFlags = k.flags;
        EXPECT_EQ(Field(d, OBJINFO_DIMX), k.want) << std::hex << k.flags;
    }
    // With a height the angle about Y counts, not the plan angle.
    d.size.z = 10;
    // The plan angle is still 30 degrees, which would give 866. The 500 expected below is 1000
    // times the cosine of 60, so it proves that the angle about Y was used.
    d.angleY = Radians(60);
    d.putFlags = 0x1000;
    EXPECT_EQ(Field(d, OBJINFO_DIMX), "500");
    // Another kind with the same flags shows its width.
    OBJECT arrow = SystemObject(OBJTYPE_ARROW);
    // The same width, angle and flag as the dimension above, which showed 866. The projection
    // belongs to the kind, so the arrow keeps showing 1000.
    arrow.size.x = 1000;
    arrow.angle = Radians(30);
    arrow.putFlags = 0x1000;
    EXPECT_EQ(Field(arrow, OBJINFO_DIMX), "1000");
}

TEST(ObjectFieldsSystem, NumbersAnglesAndUnits) {
    DecimalPoint point;
    OBJECT o = SystemObject(OBJTYPE_TEXT);
    o.angle = 3 * kPi / 2;
    o.angleX = Radians(12.345);
    // Quantities are stored in hundredths and shown without trailing zeros: 250 reads "2.5", 100
    // reads "1" and 1 reads "0.01". Angles, in contrast, keep two decimals, as in "270.00".
    o.quantity = 250;
    EXPECT_EQ(Field(o, OBJINFO_ANGLEXY), "270.00");
    EXPECT_EQ(Field(o, OBJINFO_ANGLEYZ), "12.35");
    EXPECT_EQ(Field(o, OBJINFO_ANGLEZX), "0.00");
    EXPECT_EQ(Field(o, OBJINFO_QUANTITY), "2.5");
    o.quantity = 100;
    EXPECT_EQ(Field(o, OBJINFO_QUANTITY), "1");
    o.quantity = 1;
    EXPECT_EQ(Field(o, OBJINFO_QUANTITY), "0.01");
    EXPECT_EQ(Field(o, OBJINFO_UNITVALUE), "1");
    EXPECT_EQ(Field(SystemObject(OBJTYPE_TEXT, 7), OBJINFO_UNITVALUE), "10");
    EXPECT_EQ(Field(SystemObject(OBJTYPE_TEXT, 6), OBJINFO_UNITVALUE), "2");
    // One step of this unit is 1/32 inch, 25.4 / 32 = 0.79375 mm. The dialog test uses the same
    // unit to show 36 steps as a fraction.
    EXPECT_EQ(Field(SystemObject(OBJTYPE_TEXT, 3), OBJINFO_UNITVALUE), "0.79375");
    EXPECT_EQ(Field(o, OBJINFO_UNITTEXT), MEASUREUNIT_UseFromRank(0)->label);

    // The separator of the engine is the one written.
    SYSTEM_SetDecSep(',');
    o.quantity = 250;
    EXPECT_EQ(Field(o, OBJINFO_QUANTITY), "2,5");
    // The separator is a setting of the engine and not of the object, so it is put back before the
    // test ends.
    SYSTEM_SetDecSep('.');
}

TEST(ObjectFieldsSystem, StatesAndSmallValues) {
    DecimalPoint point;
    OBJECT o = SystemObject(OBJTYPE_TEXT);
    o.id = 77;
    o.number = 12;
    o.layer = 5;
    o.topic = 3;
    o.generic = 4;
    o.heading = 2;
    // Point values and purchase coefficients are rounded to five decimals: 1.234567 reads
    // "1.23457" and 2.5 is filled up to "2.50000".
    o.pointValue = 1.234567;
    o.purchaseCoef = 2.5;
    EXPECT_EQ(Field(o, OBJINFO_ID), "77");
    EXPECT_EQ(Field(o, OBJINFO_TYPE), "8");
    EXPECT_EQ(Field(o, OBJINFO_NUMBER), "") << "not numbered";
    // The number was already 12 above but stayed hidden. The state bit decides whether it is
    // shown, so storing a number alone is not enough.
    o.state |= kObjNumbered;
    EXPECT_EQ(Field(o, OBJINFO_NUMBER), "12");
    EXPECT_EQ(Field(o, OBJINFO_COMPONENTTYPE), "-1");
    // The component type also needs its state bit. Without the bit the field answers -1 and not an
    // empty text, so a reader must treat -1 as no component.
    o.compType = 3;
    o.state |= kObjComponent;
    EXPECT_EQ(Field(o, OBJINFO_COMPONENTTYPE), "3");
    EXPECT_EQ(Field(o, OBJINFO_LAYER), "5");
    EXPECT_EQ(Field(o, OBJINFO_TOPIC), "3");
    EXPECT_EQ(Field(o, OBJINFO_GENERICRANK), "4");
    EXPECT_EQ(Field(o, OBJINFO_HEADINGRANK), "2");
    EXPECT_EQ(Field(o, OBJINFO_POINTVALUE), "1.23457");
    EXPECT_EQ(Field(o, OBJINFO_PURCHASECOEFF), "2.50000");

    // Each state is tried on a fresh object in three steps: off, on, and on together with the
    // deleted bit. The last step must read "0" although the state bit itself is still set.
    struct Flag {
        uint32_t state;
        int id;
    } flags[] = {{kObjSelected, OBJINFO_ISSELECTED},
                 {kObjActive, OBJINFO_ISACTIVE},
                 {kObjOpen, OBJINFO_ISOPEN}};
    for (const Flag& f : flags) {
        OBJECT s = SystemObject(OBJTYPE_TEXT);
        EXPECT_EQ(Field(s, f.id), "0") << f.id;
        s.state |= f.state;
        EXPECT_EQ(Field(s, f.id), "1") << f.id;
        s.state |= kObjDeleted;
        EXPECT_EQ(Field(s, f.id), "0") << "deleted objects are never selected " << f.id;
    }
    // Any one of these three bits is enough to make an object neither placed nor valid, so each is
    // set alone on a fresh object.
    for (uint32_t bit : {kObjDeleted, kObjRemovedByChoice, kObjAbsentThroughParent}) {
        OBJECT s = SystemObject(OBJTYPE_TEXT);
        EXPECT_EQ(Field(s, OBJINFO_ISPLACED), "1");
        s.state |= bit;
        EXPECT_EQ(Field(s, OBJINFO_ISPLACED), "0") << std::hex << bit;
        EXPECT_EQ(Field(s, OBJINFO_ISVALID), "0") << std::hex << bit;
    }
    OBJECT absent = SystemObject(OBJTYPE_TEXT);
    EXPECT_EQ(Field(absent, OBJINFO_ISVALID), "1");
    // This mark lives in the second flag word and not in the state, so a validity test that reads
    // only the state bits would miss it.
    absent.flags2 |= kObj2Absent;
    EXPECT_EQ(Field(absent, OBJINFO_ISVALID), "0");

    o.altitudeType = ALTITUDETYPE_UNDER;
    EXPECT_EQ(Field(o, OBJINFO_ON_OR_UNDER), "1");
    EXPECT_EQ(Field(o, OBJINFO_ON_OR_UNDER_TEXT), "sous");
    o.altitudeType = ALTITUDETYPE_ON;
    EXPECT_EQ(Field(o, OBJINFO_ON_OR_UNDER), "0");
    EXPECT_EQ(Field(o, OBJINFO_ON_OR_UNDER_TEXT), "sur");

    // The handing comes from the element flags: left gives "G" with type 1, right gives "D" with
    // type 2, and neither gives an empty letter with type 0.
    o.eltFlags = kObjEltLeft;
    EXPECT_EQ(Field(o, OBJINFO_HANDING), "G");
    EXPECT_EQ(Field(o, OBJINFO_HANDINGTYPE), "1");
    o.eltFlags = kObjEltRight;
    EXPECT_EQ(Field(o, OBJINFO_HANDING), "D");
    EXPECT_EQ(Field(o, OBJINFO_HANDINGTYPE), "2");
    o.eltFlags = 0;
    EXPECT_EQ(Field(o, OBJINFO_HANDING), "");
    EXPECT_EQ(Field(o, OBJINFO_HANDINGTYPE), "0");
}

// Lengths, areas and values read with exactly three decimals, trailing zeros kept: a plinth of
// 2.4 m reads "2.400" and a unit without a value "0.000".
TEST(ObjectFieldsSystem, ValuesByKindWithExactlyThreeDecimals) {
    DecimalPoint point;
    // The kind decides how the stored value is scaled. A linear object divides by 1000, so 2500
    // reads "2.500"; a plan divides by 1000000, so 1500000 reads "1.500"; a text object shows the
    // value as it is. The value field repeats whichever applies, while length and area stay empty
    // for other kinds.
    struct Case {
        uint8_t kind;
        double value;
        const char *length, *area, *valueText;
    } const cases[] = {
        {OBJTYPE_LINEAR, 2500, "2.500", "", "2.500"}, // steps of one millimetre
        {OBJTYPE_LINEAR, 2400, "2.400", "", "2.400"},
        {OBJTYPE_LINEAR, 1234.5678, "1.235", "", "1.235"},
        {OBJTYPE_PLAN, 1500000, "", "1.500", "1.500"},
        {OBJTYPE_PLAN, 0, "", "0.000", "0.000"},
        {OBJTYPE_TEXT, 1.23456, "", "", "1.235"},
        {OBJTYPE_TEXT, 0, "", "", "0.000"},
        {OBJTYPE_TEXT, -2, "", "", "-2.000"},
    };
    for (const Case& c : cases) {
        OBJECT o = SystemObject(c.kind);
        o.value = c.value;
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " value " << c.value);
        EXPECT_EQ(Field(o, OBJINFO_LENGTH), c.length);
        EXPECT_EQ(Field(o, OBJINFO_AREA), c.area);
        EXPECT_EQ(Field(o, OBJINFO_VALUE), c.valueText);
    }
}

TEST(ObjectFieldsSystem, ColourSlotsOfASystemObject) {
    DecimalPoint point;
    OBJECT o = SystemObject(OBJTYPE_TEXT);
    o.state |= kObjOwnColours;
    // The style 0xFFFF marks a slot as having no brush. Such a slot shows no text and refuses new
    // colours, even when the text given is well formed as in the call below.
    for (int i = 0; i < kObjectSlotCount; ++i)
        o.brushes[i].style = 0xFFFF;
    EXPECT_EQ(Field(o, OBJINFO_TEXTURE), "");
    EXPECT_EQ(o.SetField(OBJINFO_TEXTURE, "255000000,@1;000000255,@1"), 0);
    EXPECT_EQ(+o.brushes[0].style, 0xFFFF) << "a slot without brush stays without";

    // The text puts the brush first and the pen after the semicolon, each as nine colour digits
    // and a code. Style 0 reads "@1" on both sides, but the codes then part: "@2" is stored as
    // brush style 1 while "@3" is stored as pen style 1. The two halves cannot share one
    // conversion.
    CLR0(&o.pens[1], 0, 1, RGB(1, 2, 3), &o.brushes[1], 0, RGB(200, 100, 50), 0);
    EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "200100050,@1;001002003,@1");
    EXPECT_EQ(o.SetField(OBJINFO_TEXTURE + 1, "000255000,@2;255000000,@3"), 1);
    EXPECT_EQ(+o.brushes[1].color, RGB(0, 255, 0));
    EXPECT_EQ(+o.brushes[1].style, 1);
    EXPECT_EQ(+o.pens[1].color, RGB(255, 0, 0));
    EXPECT_EQ(+o.pens[1].style, 1);
    EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "000255000,@2;255000000,@3");
    // A damaged text changes nothing, neither half.
    for (const char* bad :
         {"", "000255000,@2", "00025500,@2;255000000,@3", "000255000,@2;256000000,@3",
          "000255000;255000000,@3", "abcdefghi,@2;255000000,@3"}) {
        // The texts fail in different ways: nothing, one half only, eight digits, a component of
        // 256, a missing code, and letters for digits. In some of them one half is sound, so both
        // halves must be checked before either is stored.
        EXPECT_EQ(o.SetField(OBJINFO_TEXTURE + 1, bad), 0) << bad;
        EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "000255000,@2;255000000,@3") << bad;
    }
    // A colour alone recolours the fill and keeps its code and the outline.
    EXPECT_EQ(o.SetField(OBJINFO_TEXTURE + 1, "010020030"), 1);
    EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "010020030,@2;255000000,@3");
    // The short form needs exactly nine digits with components up to 255. Eight digits, ten
    // digits, 256 and a trailing letter are each refused, and the fill set just before must
    // survive.
    for (const char* bad : {"01002003", "0100200300", "256000000", "01002003x"}) {
        EXPECT_EQ(o.SetField(OBJINFO_TEXTURE + 1, bad), 0) << bad;
        EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "010020030,@2;255000000,@3") << bad;
    }
    EXPECT_EQ(o.SetField(OBJINFO_TEXTURE, "010020030"), 0) << "a slot without brush stays without";
    // Without its own colours (state 0x800) an object shows no slot.
    o.state &= ~kObjOwnColours;
    // Clearing the state bit hides the slot for reading and closes it for writing, although its
    // brush and pen still hold their colours.
    EXPECT_EQ(Field(o, OBJINFO_TEXTURE + 1), "");
    EXPECT_EQ(o.SetField(OBJINFO_TEXTURE + 1, "000255000,@2;255000000,@3"), 0);
}

TEST(ObjectFieldsSystem, ColourTexts) {
    char text[16];
    // Each component is padded to three digits, so 7 becomes "007" and the text has nine
    // characters without separators.
    EXPECT_STREQ(COLOR_ToRGBText(RGB(255, 7, 10), text), "255007010");
    COLORREF c = RGB(1, 1, 1);
    EXPECT_EQ(COLOR_FromRGBText(&c, "000128255"), 1);
    EXPECT_EQ(c, RGB(0, 128, 255));
    // The colour keeps the value of the last good text after each refusal, so a caller may pass in
    // a default and ignore a failure.
    for (const char* bad : {"", "12345678", "1234567890", "25525525a", "300000000"}) {
        EXPECT_EQ(COLOR_FromRGBText(&c, bad), 0) << bad;
        EXPECT_EQ(c, RGB(0, 128, 255)) << bad;
    }
}

TEST(ObjectFieldsSystem, PricesOnlyWhenShown) {
    DecimalPoint point;
    OBJECT o = SystemObject(OBJTYPE_TEXT);
    // Prices are shown only for an object with this flag. The last row of the hides table below
    // removes it and nothing else.
    o.blockFlags |= kObjBlockPriced;
    o.price = 12.345;
    o.quantity = 200;
    o.basePrice = 10;
    o.grossPrice = 20.5;
    // The amount is held in hundredths, so 150 reads "1.50", while the prices are held as they are
    // shown. The quantity is in hundredths too: 200 means two, which turns the price 12.345 into
    // 24.69 per quantity.
    o.amount = 150;
    o.adjust[2] = 5;
    EXPECT_EQ(o.ShowsPrices(), 1);
    EXPECT_EQ(Field(o, OBJINFO_PRICE), "12.35");
    EXPECT_EQ(Field(o, OBJINFO_PRICEPERQUANTITY), "24.69");
    EXPECT_EQ(Field(o, OBJINFO_BASEPRICE), "10.00");
    EXPECT_EQ(Field(o, OBJINFO_GROSSSELLINGPRICE), "20.50");
    EXPECT_EQ(Field(o, OBJINFO_ECOPARTPRICE), "1.50");
    EXPECT_EQ(Field(o, OBJINFO_DISCOUNTVALUE), "5.00");
    EXPECT_EQ(Field(o, OBJINFO_TOBEORDERED), "1");
    // Prices with exactly two decimals, coefficients with exactly five, as an estimate reads.
    const struct {
        double price, coefficient;
        const char *priceText, *coefficientText;
    } texts[] = {{283.5, 1, "283.50", "1.00000"}, {100, 0.5, "100.00", "0.50000"},
                 {0.006, 1.234567, "0.01", "1.23457"}};
    // Works on copies so that the prices of the first object stay as set for the checks that
    // follow. The price 0.006 rounds up to "0.01" instead of vanishing.
    for (const auto& t : texts) {
        OBJECT p = o;
        p.price = t.price;
        p.defaultCoef = t.coefficient;
        EXPECT_EQ(Field(p, OBJINFO_PRICE), t.priceText);
        EXPECT_EQ(Field(p, OBJINFO_DEFAULTSALESCOEFF), t.coefficientText);
    }

    // Each row hides the prices through one cause alone: the deleted state, one of three bits of
    // the second flag word, or the missing priced flag.
    struct Hide {
        uint32_t state, flags2;
        uint16_t blockFlags;
    } hides[] = {{kObjDeleted, 0, kObjBlockPriced},
                 {0, kObj2Absent, kObjBlockPriced},
                 {0, kObj2AbsentUnder, kObjBlockPriced},
                 {0, 0x0002, kObjBlockPriced},
                 {0, 0, 0}};
    for (const Hide& h : hides) {
        OBJECT p = o;
        p.state |= h.state;
        p.flags2 |= h.flags2;
        // Assigned and not combined like the two lines above, because the last row has to take
        // away the priced flag that the copy brought along.
        p.blockFlags = h.blockFlags;
        EXPECT_EQ(p.ShowsPrices(), 0);
        for (int id : {43, 57, 172, 173, 181, 191})
            EXPECT_EQ(Field(p, id), "") << id << " state " << h.state << " flags2 " << h.flags2;
    }
    OBJECT outOfPrice = o;
    // This bit only takes the object out of the order. Unlike 0x0002 in the table above it does
    // not hide the price.
    outOfPrice.flags2 |= 0x0004;
    EXPECT_EQ(Field(outOfPrice, OBJINFO_TOBEORDERED), "0");
    EXPECT_EQ(Field(outOfPrice, OBJINFO_PRICE), "12.35") << "still shown in the estimate";

    // The type and the absolute mark are separate answers. An amount takes precedence over points
    // when both flags are set, and the replacing flag changes only the absolute field, leaving the
    // type at "0".
    struct Discount {
        uint16_t flags;
        const char* type;
        const char* absolute;
    } discounts[] = {{0, "0", "0"},
                     {kAdjustAmount, "1", "0"},
                     {kAdjustInPoints, "2", "0"},
                     {kAdjustAmount | kAdjustInPoints, "1", "0"},
                     {kAdjustReplaces, "0", "1"}};
    for (const Discount& d : discounts) {
        o.adjustFlags[2] = d.flags;
        EXPECT_EQ(Field(o, OBJINFO_DISCOUNTTYPE), d.type) << d.flags;
        EXPECT_EQ(Field(o, OBJINFO_DISCOUNTABSOLUTE), d.absolute) << d.flags;
    }
}

// Every id answers a terminated text of bounded length, whatever the object, and an id outside
// the table gives an empty text; the sized form never writes past its size.
TEST_F(Fields, EveryFieldIsBoundedForEveryKindOfObject) {
    OBJECT article = Object(block, 1);
    article.blockChoices[0] = int16_t(BlockChoice("LONGCODE"));
    std::memset(article.userRef, 'U', sizeof article.userRef); // no NUL: cut at 32
    std::memset(article.name, 'N', sizeof article.name);
    // Written out with two decimals this price would take 304 characters, so the number fields are
    // tested against the buffer size as well as the text members.
    article.price = 1e300;
    article.quantity = INT32_MAX;
    article.value = -1e300;
    article.pointValue = 1e300;
    OBJECT dimension = SystemObject(OBJTYPE_LINEARDIMENSION);
    dimension.size.x = INT32_MAX;
    // The flag sends the largest possible width through the projection of a linear dimension, so
    // the result has to fit as a number and as text.
    dimension.putFlags = 0x1000;
    OBJECT wall = SystemObject(OBJTYPE_WALL);
    std::memset(wall.shownRef, 'S', sizeof wall.shownRef);
    std::memset(wall.baseRef, 'B', sizeof wall.baseRef);
    OBJECT system = SystemObject(OBJTYPE_GROUP);
    system.state |= kObjOwnColours;
    const OBJECT objects[] = {article, dimension, wall, system};
    for (const OBJECT& o : objects) {
        // Runs two ids past either end of the table, so negative ids and ids above the last one
        // are tried as well. Those must give an empty but terminated text.
        for (int id = -2; id <= kObjectFieldLastId + 2; ++id) {
            // The 16 extra bytes behind the field size are a guard area. They are filled with
            // 0x7F, and any other value found there afterwards shows a write past the end.
            char buffer[kObjectFieldTextSize + 16];
            std::memset(buffer, 0x7F, sizeof buffer);
            EXPECT_EQ(o.GetField(id, buffer), buffer);
            const size_t n = strnlen(buffer, sizeof buffer);
            EXPECT_LT(n, size_t(kObjectFieldTextSize)) << "kind " << +o.kind << " id " << id;
            for (size_t i = kObjectFieldTextSize; i < sizeof buffer; ++i)
                EXPECT_EQ(buffer[i], 0x7F) << "written past the field, id " << id;
            if (id < 0 || id > kObjectFieldLastId) {
                EXPECT_EQ(n, 0u) << id;
            }

            // The same check for the sized form: four bytes are offered out of six, so the text
            // may hold at most three characters and the last two bytes must keep their filler.
            char small[6];
            std::memset(small, 0x7F, sizeof small);
            o.GetField(id, small, 4);
            EXPECT_LT(strnlen(small, 4), 4u) << id;
            EXPECT_EQ(small[4], 0x7F) << id;
            EXPECT_EQ(small[5], 0x7F) << id;
        }
    }
    // The member has no terminator, yet the field shows its 32 characters and ends there. SetField
    // is stricter and stores at most 31.
    EXPECT_EQ(Field(article, OBJINFO_USERREF), std::string(32, 'U'));
    EXPECT_EQ(Field(wall, OBJINFO_REF), std::string(32, 'S'));
    // The fields that other layers give are empty here.
    for (int id : {27, 28, 44, 45, 47, 49, 50, 51, 52, 53, 63, 171, 179, 184, 185, 186})
        EXPECT_EQ(Field(article, id), "") << id;
}

// ---------------------------------------------------------------------------------------
// Articles of the demo catalogue

TEST_F(Fields, CatalogueFieldsOfAnArticle) {
    OBJECT o = Object(block, 1);
    o.eltFlags |= kObjEltLeft;
    EXPECT_EQ(Field(o, OBJINFO_CATALOGFILENAME), "DEMO");
    // The expected name is read from the catalogue itself, and when that is empty the field falls
    // back to the file name.
    char name[64];
    c_->GetCatalogName(name, 1, sizeof name);
    EXPECT_EQ(Field(o, OBJINFO_CATALOGNAME), name[0] ? std::string(name) : "DEMO");
    // The code member need not end with a NUL, so its length is bounded by nine bytes here.
    EXPECT_EQ(Field(o, OBJINFO_CATALOGCODE), std::string(c_->code, strnlen(c_->code, 9)));
    EXPECT_EQ(Field(o, OBJINFO_SECTIONNAME), "Tests");
    EXPECT_EQ(Field(o, OBJINFO_BLOCKCODE), "BK");
    // The key reference is the element's full reference, while the plain reference below is the
    // base part before the underscore: "REF_B" gives "REF".
    EXPECT_EQ(Field(o, OBJINFO_KEYREF), "REF_B");
    EXPECT_EQ(Field(o, OBJINFO_REF), "REF") << "the base reference when none is shown";
    std::strcpy(o.shownRef, "SHOWN");
    EXPECT_EQ(Field(o, OBJINFO_REF), "SHOWN");
    EXPECT_EQ(Field(o, OBJINFO_DIMX), "800");
    EXPECT_EQ(Field(o, OBJINFO_DIMY), "580");
    EXPECT_EQ(Field(o, OBJINFO_DIMZ), "720");
    EXPECT_EQ(Field(o, OBJINFO_CATALOG_DIMX), "800");
    EXPECT_EQ(Field(o, OBJINFO_CATALOG_DIMZ), "720");
    for (int id : {OBJINFO_ISDIMXVAR, OBJINFO_ISDIMYVAR, OBJINFO_ISDIMZVAR})
        EXPECT_EQ(Field(o, id), "1") << id;
    // Changes the object's own size only. The catalogue fields read the element, so the two
    // answers must part here: 777 against 800.
    o.size.x = 777;
    EXPECT_EQ(Field(o, OBJINFO_DIMX), "777");
    EXPECT_EQ(Field(o, OBJINFO_CATALOG_DIMX), "800") << "the element keeps its size";

    // The block's priority, VAT type and price unit kind by their offsets.
    auto* raw = reinterpret_cast<uint8_t*>(UseBlock(block));
    // The priority is a 16-bit value at offset 88. Byte 92 feeds the price type field and byte 94
    // the VAT type field.
    Put16(raw, 88, 42);
    raw[92] = 29;
    raw[94] = 2;
    EXPECT_EQ(Field(o, OBJINFO_PRIORITY), "42");
    EXPECT_EQ(Field(o, OBJINFO_PRICETYPE), "29");
    EXPECT_EQ(Field(o, OBJINFO_VATTYPE), "2");

    // A catalogue that cannot be had empties its fields, and the others stay.
    OBJECT lost = o;
    // Only the copy loses its catalogue. Its size is stored in the object itself and so still
    // reads 777, whereas the fields in the list below have to be looked up in the catalogue.
    OBJECT_StoreCatalogName(lost.catalog, "NOWHERE");
    for (int id : {1, 2, 3, 4, 6, 46, 48, 56, 176, 188})
        EXPECT_EQ(Field(lost, id), "") << id;
    EXPECT_EQ(Field(lost, OBJINFO_CATALOGFILENAME), "NOWHERE");
    EXPECT_EQ(Field(lost, OBJINFO_DIMX), "777");
}

TEST_F(Fields, DisplayUnitFollowsTheCatalogueFlag) {
    OBJECT o = Object(block, 1); // own unit: the catalogue's
    o.displayUnit = 7;           // a scene in steps of 10 mm
    const int own = o.unit;
    // The figures below depend on this: with one millimetre per step, a width of 800 becomes 80 in
    // steps of 10 mm, and an entered 90 becomes 900.
    ASSERT_EQ(MEASUREUNIT_UseFromRank(own)->mmPerStep, 1.0);
    EXPECT_EQ(o.GetDisplayUnit(), own);
    EXPECT_EQ(Field(o, OBJINFO_DIMX), "800");
    // The display unit was set to 7 above but had no effect. This flag of the catalogue decides
    // whether the object's display unit or its own unit is used for sizes.
    c_->catalogFlags |= CATFLAG_UNIT_CALLER;
    EXPECT_EQ(o.GetDisplayUnit(), 7);
    EXPECT_EQ(Field(o, OBJINFO_DIMX), "80");
    EXPECT_EQ(Field(o, OBJINFO_UNITVALUE), "10");
    EXPECT_EQ(o.SetField(OBJINFO_DIMX, "90"), 1);
    EXPECT_EQ(+o.size.x, 900) << "stored in the own unit";
    char text[64];
    // 455 steps of 1 mm are 45.5 steps of 10 mm, which rounds to 46. Reading "46" back would give
    // 460, so shown sizes do not always return the stored value.
    o.DimValueToDisplayText(455, text);
    EXPECT_STREQ(text, "46") << "half away from zero";
    int32_t v = 0;
    EXPECT_EQ(o.DimValueFromText(&v, "12"), 1);
    EXPECT_EQ(v, 120);
    // A text that is no number returns 0 and leaves the target alone, so the 120 read before must
    // still be there.
    EXPECT_EQ(o.DimValueFromText(&v, "x"), 0);
    EXPECT_EQ(v, 120);
    // The own-unit texts ignore the display unit.
    o.ValueToText(int32_t(455), text);
    EXPECT_STREQ(text, "455");
    // The third argument asks for metres: 2500 steps of one millimetre read "2.5". Trailing zeros
    // are dropped here, unlike in the length field with its three decimals.
    o.ValueToText(2500.0, text, 1);
    EXPECT_STREQ(text, "2.5");
    // The flag belongs to the catalogue, not to the object, so it is cleared once the checks in
    // the scene unit are done.
    c_->catalogFlags &= ~CATFLAG_UNIT_CALLER;
}

TEST_F(Fields, CutFieldsFromTheBlockChoices) {
    OBJECT o = Object(block, 1);
    // Cut kind 2 is a cut by angle, and side 1 ties it to the left fields, which read the angle
    // stored for end 1.
    const int left = CutChoice("CL", 2, 1);
    o.blockChoices[0] = int16_t(left);
    // The angle is brought into the range by a full turn: 300 - 360 = -60. The two half-turn cases
    // below fix the edges, since both 180 and -180 must read "180.00".
    o.cutAngle[1] = Radians(300);
    EXPECT_EQ(Field(o, OBJINFO_LEFTCUTANGLE), "-60.00");
    EXPECT_EQ(Field(o, OBJINFO_RIGHTCUTANGLE), "") << "side 1 serves the left ids only";
    o.cutAngle[1] = kPi;
    EXPECT_EQ(Field(o, OBJINFO_LEFTCUTANGLE), "180.00");
    o.cutAngle[1] = Radians(-180);
    EXPECT_EQ(Field(o, OBJINFO_LEFTCUTANGLE), "180.00") << "the range is above -180 up to 180";
    o.cutAngle[1] = Radians(45.123);
    EXPECT_EQ(Field(o, OBJINFO_LEFTCUTANGLE), "45.12");

    // Side 0 serves the right ids at end 0; another side both ids at end 1; the last wins.
    const int right = CutChoice("CR", 2, 0);
    o.blockChoices[1] = int16_t(right);
    o.cutAngle[0] = Radians(30);
    EXPECT_EQ(Field(o, OBJINFO_RIGHTCUTANGLE), "30.00");
    const int both = CutChoice("CB", 2, 2);
    // The slots are read in order, so this third choice overrides the second. The right angle
    // changes from 30 to 10, although the choice that gave 30 is still there.
    o.blockChoices[2] = int16_t(both);
    o.cutAngle[1] = Radians(10);
    EXPECT_EQ(Field(o, OBJINFO_LEFTCUTANGLE), "10.00");
    EXPECT_EQ(Field(o, OBJINFO_RIGHTCUTANGLE), "10.00");
    // A choice of cut kind -1 is skipped.
    auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(both));
    // 0xFF is -1 in the signed cut kind. With this choice skipped, the right field falls back to
    // the choice of side 0 and its 30 degrees at end 0.
    rec[109] = 0xFF;
    EXPECT_EQ(Field(o, OBJINFO_RIGHTCUTANGLE), "30.00");

    // Lengths: cut kinds 3 and 11, in the display unit.
    OBJECT l = Object(block, 1);
    l.blockChoices[0] = int16_t(CutChoice("L3", 3, 1));
    l.blockChoices[1] = int16_t(CutChoice("L11", 11, 0));
    // One stored position serves both ends. On a width of 800 the right length is the position
    // itself, 200, and the left length is the rest, 800 - 200 = 600.
    l.frontCut[0].x = 200;
    EXPECT_EQ(Field(l, OBJINFO_LEFTCUTLENGTH), "600");
    EXPECT_EQ(Field(l, OBJINFO_RIGHTCUTLENGTH), "200");
    EXPECT_EQ(Field(l, OBJINFO_LEFTCUTANGLE), "") << "a length cut gives no angle";
}

TEST_F(Fields, FrontCutLengthsAndStandardCuts) {
    OBJECT o = Object(block, 1);
    ASSERT_EQ(+o.size.x, 800);
    // Returns the position that was stored and not the length given. A length of 300 from end 1 of
    // a width of 800 is stored as 500, which is also what end 0 then reads. Setting one end
    // therefore moves the other.
    EXPECT_EQ(o.SetFrontCutLength(300, 1), 500);
    EXPECT_EQ(o.GetFrontCutLength(1), 300);
    EXPECT_EQ(o.GetFrontCutLength(0), 500);
    EXPECT_EQ(o.SetFrontCutLength(120, 0), 120);
    EXPECT_EQ(o.GetFrontCutLength(0), 120);
    // A scene in steps of 10 mm stores the length in its unit.
    o.displayUnit = 7;
    EXPECT_EQ(o.SetFrontCutLength(300, 0), 30);
    EXPECT_EQ(o.GetFrontCutLength(0), 300);

    EXPECT_EQ(o.IsWithStdCuts(), 0);
    // Three choices are added in turn: one without cut data, one with the cut flag but kind 0, and
    // one with a real kind. Only the last makes the article one with standard cuts, and it counts
    // although it sits in the third slot.
    const int plain = BlockChoice("P");
    o.blockChoices[0] = int16_t(plain);
    EXPECT_EQ(o.IsWithStdCuts(), 0);
    const int noKind = CutChoice("N", 0, 0);
    o.blockChoices[1] = int16_t(noKind);
    EXPECT_EQ(o.IsWithStdCuts(), 0) << "cut flag without cut kind";
    o.blockChoices[2] = int16_t(CutChoice("K", 2, 0));
    EXPECT_EQ(o.IsWithStdCuts(), 1);
}

TEST_F(Fields, FinishFieldsOfAnArticle) {
    const int white = ModelChoice("WHITE"), ash = ModelChoice("ASH");
    const int fronts = ModelType("Fronts@hidden", {int16_t(white), int16_t(ash)}, 4);
    const int model = Model("M1", 7, {int16_t(fronts)});
    const int red = BlockChoice("RED");
    const int colour = BlockType({int16_t(red)});
    // The bit 0x0200 makes this an article by model: it is not valid without a model, and its
    // reference text names the model. Both effects are tested below.
    const int b = Block(0x0202 | 0x001C, "BM", colour, 0, red);
    Element(b, "ART", 0, 600, 580, 720);
    OBJECT o = Object(b, 0);
    ASSERT_EQ(o.SetModel(model), 1);
    o.modelChoices[0] = int16_t(ash);
    o.blockChoices[0] = int16_t(red);

    EXPECT_EQ(Field(o, OBJINFO_MODELNAME), "M1");
    EXPECT_EQ(Field(o, OBJINFO_MODELCODE), "M1");
    EXPECT_EQ(Field(o, OBJINFO_MODELPRICECOLUMN), "7");
    EXPECT_EQ(Field(o, OBJINFO_MODELFINISHTYPE), "Fronts") << "cut at the @";
    EXPECT_EQ(Field(o, OBJINFO_MODELFINISHNAME), "ASH");
    EXPECT_EQ(Field(o, OBJINFO_MODELFINISHCODE), "ASH");
    // The finish fields of further slots follow the first id. The model has a single finish type,
    // so the second slot is empty.
    EXPECT_EQ(Field(o, OBJINFO_MODELFINISHTYPE + 1), "");
    EXPECT_EQ(Field(o, OBJINFO_FAMILYFINISHTYPE), "type");
    EXPECT_EQ(Field(o, OBJINFO_FAMILYFINISHNAME), "RED");
    EXPECT_EQ(Field(o, OBJINFO_FAMILYFINISHCODE), "RED");
    EXPECT_EQ(Field(o, OBJINFO_ISVALID), "1");
    // The validity checks remove one thing at a time and restore it before removing the next, so
    // each "0" has a single cause: the model choice, then the block choice, then the model.
    o.modelChoices[0] = -1;
    EXPECT_EQ(Field(o, OBJINFO_MODELFINISHNAME), "");
    EXPECT_EQ(Field(o, OBJINFO_ISVALID), "0") << "a model finish type without a choice";
    o.modelChoices[0] = int16_t(white);
    o.blockChoices[0] = -1;
    EXPECT_EQ(Field(o, OBJINFO_FAMILYFINISHTYPE), "") << "shown only with a choice";
    EXPECT_EQ(Field(o, OBJINFO_ISVALID), "0") << "a block finish type without a choice";
    o.blockChoices[0] = int16_t(red);
    o.model = -1;
    EXPECT_EQ(Field(o, OBJINFO_ISVALID), "0") << "an article by model without one";
    EXPECT_EQ(Field(o, OBJINFO_MODELNAME), "");

    // The finish-type records, and out-of-range indexes.
    o.model = int16_t(model);
    // The calls by index return the rank of the finish type, or -1 for an index that is out of
    // range or unused. The calls by rank return 1 or 0. A rank of 0 must therefore not be mistaken
    // for failure.
    OPTION option;
    EXPECT_EQ(o.GetModelOptionFromIndice(&option, 0), fronts);
    EXPECT_STREQ(option.name, "Fronts");
    EXPECT_EQ(option.kind, 4);
    EXPECT_EQ(o.GetModelOptionFromIndice(&option, 1), -1);
    EXPECT_EQ(o.GetModelOptionFromIndice(&option, -1), -1);
    EXPECT_EQ(o.GetBlockOptionFromIndice(&option, 0), colour);
    EXPECT_STREQ(option.name, "type");
    EXPECT_EQ(o.GetBlockOptionFromIndice(&option, 5), -1);
    EXPECT_EQ(o.GetModelOption(&option, fronts), 1);
    EXPECT_STREQ(option.name, "Fronts");
    EXPECT_EQ(o.GetBlockOption(&option, -1), 0);

    // The reference with the model's name and price column.
    std::strcpy(o.baseRef, "ART");
    char ref[64];
    // The result is the length of the text without its terminator. The price column, 7 in the
    // model built above, appears as "GP=7".
    EXPECT_EQ(o.GetRefText(ref, sizeof ref), int(std::strlen("ART (M1 GP=7)")));
    EXPECT_STREQ(ref, "ART (M1 GP=7)");
    char small[8];
    // Eight bytes leave room for seven characters, so the text is cut in the middle of the model's
    // part but still terminated.
    o.GetRefText(small, sizeof small);
    EXPECT_STREQ(small, "ART (M1");
    auto* modelRec = static_cast<uint8_t*>(c_->UseList(kCatListModels)->UseItem(model));
    // Offset 78 of the model record holds the price column. At 0 the reference leaves out the
    // column and keeps the model's name.
    Put16(modelRec, 78, 0);
    o.GetRefText(ref, sizeof ref);
    EXPECT_STREQ(ref, "ART (M1)");
    o.blockFlags &= ~0x0200;
    o.GetRefText(ref, sizeof ref);
    EXPECT_STREQ(ref, "ART");
}

TEST_F(Fields, ChoiceCodesJoinTheBaseReference) {
    const int red = BlockChoice("RD"), blue = BlockChoice("BL");
    const int coded = BlockType({int16_t(red), int16_t(blue)});
    auto* typeRec = static_cast<uint8_t*>(c_->UseList(kCatListBlockFinishTypes)->UseItem(coded));
    // This bit marks a finish type whose chosen code becomes part of the reference. The second
    // finish type lacks it, so of the choices "BL" and "RD" only "BL" is added to "BASE".
    typeRec[31] = 0x04;
    const int plain = BlockType({int16_t(red)});
    const int b = Block(0x001C, "BC", coded, 0, blue);
    UseBlock(b)->finishTypes[1] = int16_t(plain);
    Element(b, "BASE", 0, 600, 580, 720);
    OBJECT o = Object(b, 0);
    o.blockChoices[0] = int16_t(blue);
    o.blockChoices[1] = int16_t(red);
    std::strcpy(o.baseRef, "BASE");
    o.AppendChoiceCodesToBaseRef();
    EXPECT_STREQ(o.baseRef, "BASEBL") << "only the coded finish type adds its code";
    // The base reference never runs past its 32 bytes.
    std::memset(o.baseRef, 'X', 31);
    // With 31 characters and the terminator the member is full, so nothing of the code can be
    // added and the length must stay at 31.
    o.baseRef[31] = 0;
    o.AppendChoiceCodesToBaseRef();
    EXPECT_EQ(strnlen(o.baseRef, 32), 31u);
}

TEST_F(Fields, NamesOfArticlesAndSystemObjects) {
    char name[128];
    OBJECT o = Object(block, 0);
    o.name[0] = 0;
    EXPECT_EQ(o.GetName(name, sizeof name), 1);
    EXPECT_STREQ(name, "block") << "the block's name without one of its own";
    std::strcpy(o.name, "My cabinet");
    EXPECT_EQ(o.GetName(name, sizeof name), 1);
    EXPECT_STREQ(name, "My cabinet");
    EXPECT_EQ(Field(o, OBJINFO_NAME), "My cabinet");
    // Filled beforehand, so a call that wrote nothing would leave "zzz". Four bytes hold three
    // characters and the terminator, the third being the blank after "My".
    char small[4] = "zzz";
    o.GetName(small, sizeof small);
    EXPECT_STREQ(small, "My ");

    struct Kind {
        int kind;
        const char* name;
    } kinds[] = {{OBJTYPE_WALL, "Mur"},
                 {OBJTYPE_PLANNINGAREA, "Zone"},
                 {OBJTYPE_ELEVATIONSYMBOL, "Elévation"},
                 {OBJTYPE_LINEARDIMENSION, "Cote linéaire"},
                 {OBJTYPE_ANGULARDIMENSION, "Cote angulaire"},
                 {OBJTYPE_RADIUSDIMENSION, "Cote de rayon"},
                 {OBJTYPE_ARROW, "Flèche"},
                 {OBJTYPE_TEXT, "Texte"},
                 {OBJTYPE_GROUP, "Groupe"}};
    for (const Kind& k : kinds) {
        const OBJECT s = SystemObject(k.kind);
        // The stale text makes sure that each name was really written and is not left over from
        // the kind before.
        std::strcpy(name, "old");
        EXPECT_EQ(s.GetName(name, sizeof name), 1) << k.kind;
        EXPECT_STREQ(name, k.name) << k.kind;
    }
    OBJECT bmp = SystemObject(OBJTYPE_BMP);
    std::strcpy(name, "old");
    // A picture has no standard name. It answers -1 and empties the buffer until it has a name of
    // its own, and then behaves like the other kinds.
    EXPECT_EQ(bmp.GetName(name, sizeof name), -1);
    EXPECT_STREQ(name, "");
    std::strcpy(bmp.name, "Photo");
    EXPECT_EQ(bmp.GetName(name, sizeof name), 1);
    EXPECT_STREQ(name, "Photo");
}

TEST_F(Fields, BlockCodesAndCutSides) {
    // The whole code has to match, in either letter case. "CPGX" gives no side although it begins
    // like "CPG", so the side must be taken from the full code and not from one cut to a short
    // buffer, as the four-byte buffer below would give it.
    struct Case {
        const char* code;
        int side;
    } cases[] = {{"CPG", 1}, {"cpg", 1}, {"CPD", 2}, {"Cpd", 2}, {"CP", 0}, {"CPGX", 0}};
    for (const Case& k : cases) {
        const int b = Block(0x001C, k.code);
        Element(b, "X", 0, 100, 100, 100);
        const OBJECT o = Object(b, 0);
        EXPECT_EQ(o.GetCutSideFromCode(), k.side) << k.code;
        char code[4];
        EXPECT_EQ(o.GetBlockCode(code, sizeof code), 1);
        EXPECT_EQ(std::string(code), std::string(k.code).substr(0, 3)) << "cut to its size";
    }
    EXPECT_EQ(SystemObject(OBJTYPE_TEXT).GetCutSideFromCode(), 0);
    char code[16] = "old";
    EXPECT_EQ(SystemObject(OBJTYPE_TEXT).GetBlockCode(code, sizeof code), 0);
    EXPECT_STREQ(code, "");
}

TEST_F(Fields, BlockTextsAndScriptDirectives) {
    // The block's script carries two directives: the front image is read by its own call, and the
    // link is reached as block text 14, where %code is replaced by the block's code.
    SetScript(block, "@cf(\"front.jpg\") @url(\"https://example.com/%code\")");
    const OBJECT o = Object(block, 0);
    char text[64];
    EXPECT_EQ(o.GetFrontImageId(text, sizeof text), 1);
    EXPECT_STREQ(text, "front.jpg");
    EXPECT_EQ(o.GetBlockText(14, text, sizeof text), 1);
    EXPECT_STREQ(text, "https://example.com/BK") << "markers filled";
    char small[8];
    EXPECT_EQ(o.GetBlockText(14, small, sizeof small), 1);
    EXPECT_STREQ(small, "https:/");
    EXPECT_EQ(o.GetBlockText(12, text, sizeof text), 0);
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    // Text 24 is the script itself with its directives still in it. The check below builds its
    // string from the item count and so does not depend on a terminator.
    EXPECT_EQ(o.GetBlockTextTranslated(&script, 24), 1);
    EXPECT_NE(
        std::string(static_cast<const char*>(script.UseItems()), size_t(script.count)).find("@cf"),
        std::string::npos);
    LIST all;
    all.Create(kLsCharStep, 1);
    EXPECT_EQ(o.GetBlockTexts(&all), 1);
    EXPECT_GT(all.count, 0);
    all.Destroy();
    script.Destroy();

    SetScript(block, "");
    EXPECT_EQ(o.GetFrontImageId(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // Without a catalogue nothing is read and the item buffer is zero-filled.
    const OBJECT s = SystemObject(OBJTYPE_TEXT);
    EXPECT_EQ(s.GetBlockText(18, text, sizeof text), 0);
    uint8_t item[128];
    // The filler shows that the failing call really clears the item from the first to the last of
    // its 128 bytes instead of leaving it untouched.
    std::memset(item, 0xAB, sizeof item);
    EXPECT_EQ(s.GetCatalogItemWithTranslation(item, kCatListBlockChoices, -1, 0), 0);
    EXPECT_EQ(item[0], 0);
    EXPECT_EQ(item[127], 0);
    EXPECT_EQ(o.GetCatalogItemWithTranslation(item, kCatListBlockChoices, -1, BlockChoice("ZZ")),
              1);
    EXPECT_STREQ(reinterpret_cast<char*>(item), "ZZ");
}

TEST_F(Fields, BlockCallAttributes) {
    SetScript(block, "X(CLASSE=\"cls\",TYPECONSTR=\"tc\",COLOR=\"c1\",COLORINT=\"c2\","
                     "COLOREXT=\"c3\",LSURDIM=5,HCHANT=7,NCHANT=2,ZONEPGN=3)");
    OBJECT o = Object(block, 0);
    char text[64];
    // The ranks -1 and 0 both reach the only call in this script, while rank 3 further down finds
    // none and returns 0.
    EXPECT_EQ(o.GetBlockCallText(-1, 104, text, sizeof text), 1);
    EXPECT_STREQ(text, "cls");
    EXPECT_EQ(o.GetBlockCallText(0, 157, text, sizeof text), 1);
    EXPECT_STREQ(text, "tc");
    EXPECT_EQ(o.GetBlockCallText(0, 5, text, sizeof text), 0) << "only attributes 104 and 157";
    EXPECT_EQ(o.GetBlockCallText(3, 104, text, sizeof text), 0);

    // The attributes are in the script already, but they are applied only once the block flag is
    // set on the object.
    EXPECT_EQ(o.ApplyBlockCallAttributes(), 0) << "only with fourth block flag 0x0010";
    o.blockFlags4 |= 0x0010;
    EXPECT_EQ(o.ApplyBlockCallAttributes(), 1);
    EXPECT_STREQ(o.attrText, "cls");
    // The user reference serves as a small record here and not as one text: numbers in bytes 0 to
    // 2, one colour from byte 4 and another from byte 13. COLOR and COLORINT share the place at
    // byte 4, so the later one in the script, "c2", stays.
    EXPECT_STREQ(o.userRef + 4, "c2") << "the second colour read wins";
    EXPECT_STREQ(o.userRef + 13, "c3");
    // LSURDIM goes into the first number of one array and HCHANT into the third of the other. An
    // attribute that the script does not give leaves its number at 0.
    EXPECT_EQ(+o.attrNumbers[0], 5);
    EXPECT_EQ(+o.attrNumbers2[2], 7);
    EXPECT_EQ(+o.attrNumbers[1], 0);
    EXPECT_EQ(uint8_t(o.userRef[0]), 2);
    EXPECT_EQ(uint8_t(o.userRef[2]), 3);
    EXPECT_EQ(uint8_t(o.userRef[1]), 0) << "zero attributes leave their bytes";
}

// The web link goes to the desktop's opener only for http and https addresses, with the
// values put in it encoded; the opener here records its arguments.
TEST_F(Fields, WebLinkOfTheBlock) {
    const std::string dir = testsupport::MakeTestFolder("fields-url");
    const std::string opened = dir + "/opened", opener = dir + "/opener";
    // The opener appends the number of its arguments and then each argument on a line of its own.
    // A link split at a blank would show a count above 1, and a second opening would add further
    // lines.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << opened << "'\n";
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    platform::SetShellOpener(opener);
    // The code holds an ampersand and a blank, two characters that would change or break the
    // address if they were put in without encoding.
    const int b = Block(0x001C, "A&B C");
    Element(b, "X", 0, 100, 100, 100);
    const OBJECT o = Object(b, 0);

    for (const char* refused : {"file:///etc/%code", "javascript:alert(1)", "docs/%code.pdf",
                                "ftp://example.com/%code"}) {
        SetScript(b, (std::string("@url(\"") + refused + "\")").c_str());
        // The result 1 says that the block has a link, not that it was opened. That nothing was
        // opened shows only in the recorded content at the end.
        EXPECT_EQ(o.ShellExecuteUrl(0, kCatListBlocks, 0), 1) << refused;
    }
    SetScript(b, "@url(\"https://example.com/p?r=%code\")");
    EXPECT_EQ(o.ShellExecuteUrl(0, kCatListBlocks, 1), 1) << "test only";
    EXPECT_EQ(o.ShellExecuteUrl(0, kCatListBlocks, 0), 1);
    std::string content;
    // The opener runs as a separate process, so its file may appear late. The loop looks every 20
    // ms for at most 200 rounds, about four seconds, and stops at the first content.
    for (int i = 0; i < 200 && content.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(opened);
        std::stringstream ss;
        ss << in.rdbuf();
        content = ss.str();
    }
    EXPECT_EQ(content, "1\nhttps://example.com/p?r=A%26B%20C\n")
        << "one argument, encoded; nothing else opened";

    SetScript(b, "no link");
    EXPECT_EQ(o.ShellExecuteUrl(0, kCatListBlocks, 0), 0);
    EXPECT_EQ(o.ShellExecuteUrl(0, kCatListModels, 0), 0) << "no model";
    EXPECT_EQ(SystemObject(OBJTYPE_TEXT).ShellExecuteUrl(0, kCatListBlocks, 0), 0);
    // The opener is a setting of the platform layer and points into the folder removed next, so it
    // is reset first.
    platform::SetShellOpener("");
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------
// Writing fields

TEST_F(Fields, SetFieldRoundTrips) {
    // Each row gives the text written and the text read back. They differ where the field has a
    // fixed form: "12,5" is accepted with a comma and returns as "12.50" for an angle or a price.
    struct Case {
        unsigned id;
        const char* text;
        const char* shown;
    } cases[] = {
        {OBJINFO_USERREF, "MY REF", "MY REF"},
        {OBJINFO_DIMX, "650", "650"},
        {OBJINFO_DIMY, "400", "400"},
        {OBJINFO_DIMZ, "900", "900"},
        {OBJINFO_POSX, "-1200", "-1200"},
        {OBJINFO_POSY, "35", "35"},
        {OBJINFO_POSZ, "870", "870"},
        {OBJINFO_ANGLEXY, "90", "90.00"},
        {OBJINFO_ANGLEYZ, "12,5", "12.50"},
        {OBJINFO_ANGLEZX, "-7.25", "-7.25"},
        {OBJINFO_QUANTITY, "2,5", "2.5"},
        {OBJINFO_QUANTITY, "3.75", "3.75"},
        {OBJINFO_PRICE, "12,5", "12.50"},
        {OBJINFO_BASEPRICE, "99.99", "99.99"},
        {OBJINFO_GROSSSELLINGPRICE, "0,5", "0.50"},
    };
    for (const Case& k : cases) {
        OBJECT o = Object(block, 1);
        EXPECT_EQ(o.SetField(k.id, k.text), 1) << k.id << " " << k.text;
        EXPECT_EQ(Field(o, int(k.id)), k.shown) << k.id;
        // Text that is no value leaves the field as it was.
        for (const char* bad : {"abc", "", "1.2.3", "12x"}) {
            // The user reference takes free text, so none of these texts is wrong for it.
            if (k.id == OBJINFO_USERREF) continue;
            OBJECT before = o;
            EXPECT_EQ(o.SetField(k.id, bad), 0) << k.id << " '" << bad << "'";
            // Comparing the whole object byte by byte also catches a change to some other member,
            // for example a cache cleared before the text was checked.
            EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << k.id << " '" << bad << "'";
        }
    }
    OBJECT o = Object(block, 1);
    EXPECT_EQ(o.SetField(OBJINFO_QUANTITY, "2,5"), 1);
    EXPECT_EQ(+o.quantity, 250);
    EXPECT_EQ(o.SetField(OBJINFO_QUANTITY, "abc"), 0);
    EXPECT_EQ(+o.quantity, 250);
    EXPECT_EQ(o.SetField(OBJINFO_ANGLEXY, "180"), 1);
    EXPECT_NEAR(+o.angle, kPi, 1e-12);

    // Read-only fields are refused.
    for (unsigned id : {0u, 5u, 7u, 8u, 31u, 42u, 58u, 182u, 197u, 198u, 5000u}) {
        // The copy is taken for each id, so a refused write that still changed the object is
        // reported with the id that caused it.
        OBJECT before = o;
        EXPECT_EQ(o.SetField(id, "1"), 0) << id;
        EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << id;
    }
    EXPECT_EQ(o.SetField(OBJINFO_QUANTITY, nullptr), 0);

    // The user reference keeps 31 characters.
    EXPECT_EQ(o.SetField(OBJINFO_USERREF, std::string(40, 'R').c_str()), 1);
    // Of 40 characters given, 31 are kept, which leaves the last of the member's 32 bytes for the
    // terminator.
    EXPECT_EQ(Field(o, OBJINFO_USERREF), std::string(31, 'R'));

    // A size clears the drawing point cache; a wall's height follows.
    int32_t point[2];
    double a;
    o.GetDrawingPoint(point, &a);
    // The cache has to hold something first. If it were zero already, the checks after the size
    // change would pass without proving anything.
    ASSERT_TRUE(o.drawPoint[0] != 0 || o.drawPoint[1] != 0 || o.drawAngle != 0);
    EXPECT_EQ(o.SetField(OBJINFO_DIMX, "500"), 1);
    EXPECT_EQ(+o.drawPoint[0], 0);
    EXPECT_EQ(+o.drawPoint[1], 0);
    EXPECT_EQ(+o.drawAngle, 0.0);
    OBJECT wall = SystemObject(OBJTYPE_WALL);
    // A wall keeps its height in two members. Writing the height field has to update both, or they
    // would disagree.
    EXPECT_EQ(wall.SetField(OBJINFO_DIMZ, "2500"), 1);
    EXPECT_EQ(+wall.wallHeight, 2500);
    EXPECT_EQ(+wall.size.z, 2500);
}

TEST_F(Fields, HeadingAndSmallTests) {
    OBJECT o = Object(block, 1);
    o.heading = 3;
    o.line = 7;
    // Setting the heading the object already has is no change: it returns 0 and keeps the line
    // rank. A new heading returns 1 and resets the line to -1, because the old rank belonged to
    // the previous heading.
    EXPECT_EQ(o.SetHeading(3), 0);
    EXPECT_EQ(+o.line, 7) << "the line rank is kept";
    EXPECT_EQ(o.SetHeading(4), 1);
    EXPECT_EQ(+o.heading, 4);
    EXPECT_EQ(+o.line, -1);

    // The kinds 29, 30, 31 and 38 count as grouped whatever the pack size. Kind 0 counts only with
    // a pack above 1, and a pack of 5 does not help kind 1.
    struct Unit {
        uint8_t kind, pack;
        int grouped;
    } units[] = {{29, 0, 1}, {30, 0, 1}, {31, 0, 1}, {38, 0, 1}, {0, 2, 1},
                 {0, 1, 0},  {0, 0, 0},  {1, 5, 0},  {28, 0, 0}};
    for (const Unit& u : units) {
        o.priceUnitKind = u.kind;
        o.packSize = u.pack;
        EXPECT_EQ(o.HasGroupedPriceUnit(), u.grouped) << +u.kind << " " << +u.pack;
    }

    // A technical symbol is flat even at a depth of 50. Texts, arrows and dimensions are flat at
    // depth 0, while a wall or a standard object is not flat even then.
    struct Flat {
        int kind, depth, flat;
    } flats[] = {
        {OBJTYPE_TECHNICALSYMBOL, 50, 1}, {OBJTYPE_TEXT, 0, 1},  {OBJTYPE_TEXT, 10, 0},
        {OBJTYPE_LINEARDIMENSION, 0, 1},  {OBJTYPE_ARROW, 0, 1}, {OBJTYPE_ANGULARDIMENSION, 0, 1},
        {OBJTYPE_RADIUSDIMENSION, 0, 1},  {OBJTYPE_WALL, 0, 0},  {OBJTYPE_STANDARD, 0, 0}};
    for (const Flat& f : flats) {
        OBJECT s = SystemObject(f.kind);
        s.size.y = f.depth;
        EXPECT_EQ(s.IsFlat(), f.flat) << f.kind << " " << f.depth;
    }

    OBJECT a = Object(block, 0), b = Object(block, 1), other = SystemObject(OBJTYPE_TEXT);
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &b), 1) << "same catalogue, no generic";
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &other), 0);
    // The catalogue name differs from the other object's only in letter case, so the two must
    // still share coefficients.
    OBJECT_StoreCatalogName(b.catalog, "demo");
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &b), 1) << "letter case ignored";
    // Once a generic is set it replaces the catalogue in the comparison. One object with a generic
    // and one without share nothing, and two with the same generic share even across catalogues,
    // as the last check shows.
    a.generic = 2;
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &b), 0);
    b.generic = 2;
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &b), 1);
    other.generic = 2;
    EXPECT_EQ(OBJECT::SharesCoefficientsWith(&a, &other), 1) << "the generic decides";
}

TEST(ObjectFieldsSystem, VisibilityInElevation) {
    OBSERVER obs;
    std::memset(&obs, 0, sizeof obs);
    // This flag marks the observer as an elevation. The frame set below runs along X at Y = 0 and
    // is the section against which flat objects are measured.
    obs.flags = 0x4;
    obs.h = 0;
    obs.frame[0] = POINT3D{0, 0, 0, 0};
    obs.frame[1] = POINT3D{1000, 0, 0, 0};

    OBJECT tall = SystemObject(OBJTYPE_STANDARD);
    tall.size = POINT3D{100, 100, 100, 0};
    EXPECT_EQ(tall.IsVisibleInElevation(&obs), 1) << "not flat";
    OBJECT thin = tall;
    // Without height the standard object has nothing to show in an elevation. The plan below has
    // no height either and is still visible, so the kind matters as well as the size.
    thin.size.z = 0;
    EXPECT_EQ(thin.IsVisibleInElevation(&obs), 0) << "no height, no tilt";
    OBJECT plan = SystemObject(OBJTYPE_PLAN);
    plan.size = POINT3D{100, 100, 0, 0};
    EXPECT_EQ(plan.IsVisibleInElevation(&obs), 1);

    OBJECT text = SystemObject(OBJTYPE_TEXT);
    text.size = POINT3D{100, 0, 50, 0};
    // The text stands 3 from the section and is accepted, whereas 10 further down is refused. The
    // tolerance lies somewhere between these values.
    text.pos = POINT3D{500, 3, 0, 0};
    EXPECT_EQ(text.IsVisibleInElevation(&obs), 1);
    // Half a degree away from the opposite direction still counts as parallel to the section, but
    // the two degrees tried next do not.
    text.angle = kPi + Radians(0.5);
    EXPECT_EQ(text.IsVisibleInElevation(&obs), 1) << "facing the other way";
    text.angle = Radians(2);
    EXPECT_EQ(text.IsVisibleInElevation(&obs), 0);
    text.angle = 0;
    text.pos.y = 10;
    EXPECT_EQ(text.IsVisibleInElevation(&obs), 0) << "away from the section";
    text.pos.y = 3;
    obs.flags = 0;
    EXPECT_EQ(text.IsVisibleInElevation(&obs), 0) << "not an elevation";
    EXPECT_EQ(text.IsVisibleInElevation(nullptr), 0);
    obs.flags = 0x4;
    OBJECT dim = SystemObject(OBJTYPE_LINEARDIMENSION);
    dim.size = POINT3D{0, 0, 10, 0};
    dim.pos = POINT3D{500, 0, 0, 0};
    EXPECT_EQ(dim.IsVisibleInElevation(&obs), 0) << "a dimension without width";
    // A dimension without width is normally left out, but one laid along a path stays visible.
    dim.state |= kObjAlongPath;
    EXPECT_EQ(dim.IsVisibleInElevation(&obs), 1);
}

// ---------------------------------------------------------------------------------------
// Dialogs

namespace {

class FieldDialogs : public Fields {
  protected:
    void SetUp() override {
        Fields::SetUp();
        if (HasFatalFailure()) return;
        dir_ = testsupport::MakeTestFolder("fields-dlg");
        orvex::ClearMessageBoxLog();
        // A plain popup window stands in for the dialog. The edit items 150 to 153 made below are
        // its children, since the functions under test look items up by id in the window they are
        // given.
        dialog_ =
            CreateWindowExA(0, "Static", "Cabinet", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
        for (int id = 150; id <= 153; ++id)
            CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 80, 20, dialog_, HMENU(id), 0, nullptr);
    }
    // The window goes before the user interface state is reset, and the base fixture is taken down
    // last, the reverse of the order in SetUp.
    void TearDown() override {
        DestroyWindow(dialog_);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        std::filesystem::remove_all(dir_);
        Fields::TearDown();
    }
    std::string Item(int id) {
        char buffer[256] = "";
        GetWindowTextA(GetDlgItem(dialog_, id), buffer, sizeof buffer);
        return buffer;
    }

    HWND dialog_ = 0;
    std::string dir_;
};

} // namespace

TEST_F(FieldDialogs, SizesIntoItemsAndBack) {
    OBJECT o = Object(block, 1);
    o.blockFlags &= ~0x0008; // depth fixed
    // The fields 12 to 14 are width, depth and height, and they fill the items 150 to 152 in that
    // order. The depth item is filled like the others but disabled, because its variable flag was
    // cleared above.
    for (int field = 12; field <= 14; ++field)
        o.SetDlgItemDim(dialog_, field);
    EXPECT_EQ(Item(150), "800");
    EXPECT_EQ(Item(151), "580");
    EXPECT_EQ(Item(152), "720");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 150)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, 151)));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog_, 150), EM_GETLIMITTEXT, 0, 0), 9);
    OBJECT inch = o;
    inch.unit = 3;
    inch.displayUnit = 3;
    inch.SetDlgItemDimValue(dialog_, 153, 36);
    // 36 steps of 1/32 inch are 36 / 32 = 1 1/8. Fractions need more room than whole numbers, so
    // this item accepts 13 characters where the millimetre item accepts 9.
    EXPECT_EQ(Item(153), "1 1/8");
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog_, 153), EM_GETLIMITTEXT, 0, 0), 13);

    // Back from the items, within the block's limits (width 1 ... 10000000 by default).
    SetDlgItemTextA(dialog_, 150, "650");
    SetDlgItemTextA(dialog_, 151, "590");
    SetDlgItemTextA(dialog_, 152, "700");
    // The last argument switches the block's limits on. The depth item is disabled for typing but
    // its text is still read, so the depth becomes 590.
    EXPECT_EQ(o.SetDimFromDialogBox(dialog_, 1), 1);
    EXPECT_EQ(+o.size.x, 650);
    EXPECT_EQ(+o.size.y, 590);
    EXPECT_EQ(+o.size.z, 700);

    // A refused value stops with nothing stored and a warning.
    UseBlock(block)->maxWidth = 700;
    // Only the width breaks the new limit of 700. The height 710 would be accepted, so an
    // unchanged object shows that the three sizes are stored together or not at all.
    SetDlgItemTextA(dialog_, 150, "750");
    SetDlgItemTextA(dialog_, 152, "710");
    const OBJECT before = o;
    EXPECT_EQ(o.SetDimFromDialogBox(dialog_, 1), 0);
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
    EXPECT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    EXPECT_EQ(o.SetDimFromDialogBox(dialog_, 0), 1) << "without limits";
    EXPECT_EQ(+o.size.x, 750);
    // The first failure was a value out of range, this one is a text that is no number. It must be
    // refused even with the limits switched off.
    SetDlgItemTextA(dialog_, 151, "deep");
    const OBJECT kept = o;
    EXPECT_EQ(o.SetDimFromDialogBox(dialog_, 0), 0) << "not a number";
    EXPECT_EQ(std::memcmp(&kept, &o, sizeof o), 0);
}

TEST_F(FieldDialogs, ReadingInTheSceneUnit) {
    OBJECT o = Object(block, 1);
    o.displayUnit = 7; // steps of 10 mm
    c_->catalogFlags |= CATFLAG_UNIT_CALLER;
    SetDlgItemTextA(dialog_, 150, "65");
    int32_t v = 0;
    // The limits and the step are in the own unit: 65 steps of 10 mm are 650, which lies between
    // 100 and 1000 and is a multiple of 50. The 66 tried next is 660 and fails on the step alone.
    EXPECT_EQ(o.ValueFromDlgItem(&v, 100, 1000, 50, dialog_, 150), 1);
    EXPECT_EQ(v, 650) << "read in the scene unit, given in the own unit";
    SetDlgItemTextA(dialog_, 150, "66");
    v = 1;
    EXPECT_EQ(o.ValueFromDlgItem(&v, 100, 1000, 50, dialog_, 150), 0) << "off the step";
    EXPECT_EQ(v, 1);
    SetDlgItemTextA(dialog_, 150, "200");
    // 200 steps of 10 mm are 2000 in the own unit, above the maximum of 1000. Compared without
    // conversion, 200 would wrongly pass.
    EXPECT_EQ(o.ValueFromDlgItem(&v, 100, 1000, dialog_, 150), 0) << "above the maximum";
    o.SetDlgItemDimValue(dialog_, 151, 655);
    EXPECT_EQ(Item(151), "66");
    c_->catalogFlags &= ~CATFLAG_UNIT_CALLER;
}

TEST_F(FieldDialogs, ProportionalItemsTitleAndReplacement) {
    // The value is multiplied before it is divided: 10 * 2 / 3 = 6 and 10 * 4 / 3 = 13. Dividing
    // first would give 3 * 2 = 6 but 3 * 4 = 12.
    OBJECT::SetDlgItemsProportional(dialog_, 150, 151, 10, 3, 2, 4, 100);
    EXPECT_EQ(Item(150), "6") << "integer division";
    EXPECT_EQ(Item(151), "13");
    // 100 * 2 / 1 = 200 exceeds the maximum of 150, so the 6 written before stays. The -1 means
    // that there is no second item.
    OBJECT::SetDlgItemsProportional(dialog_, 150, -1, 100, 1, 2, 4, 150);
    EXPECT_EQ(Item(150), "6") << "a value above the maximum is not written";
    // With a divisor of 0 there is no proportion to show, so both items are emptied.
    OBJECT::SetDlgItemsProportional(dialog_, 150, 151, 100, 0, 2, 4, 150);
    EXPECT_EQ(Item(150), "");
    EXPECT_EQ(Item(151), "");

    OBJECT o = Object(block, 1);
    std::strcpy(o.name, "Cabinet 80");
    // The id -1 keeps the window's present title and adds the name after " : ". A title that
    // already has a colon gets the name directly, and a real id, as with 214 below, replaces the
    // title by its text.
    o.SetDlgTitle(dialog_, unsigned(-1));
    char title[256];
    GetWindowTextA(dialog_, title, sizeof title);
    EXPECT_STREQ(title, "Cabinet : Cabinet 80");
    SetWindowTextA(dialog_, "Sizes: ");
    o.SetDlgTitle(dialog_, unsigned(-1));
    GetWindowTextA(dialog_, title, sizeof title);
    EXPECT_STREQ(title, "Sizes: Cabinet 80") << "a title with a colon keeps it";
    OBJECT wall = SystemObject(OBJTYPE_WALL);
    wall.number = 3;
    wall.SetDlgTitle(dialog_, 214);
    GetWindowTextA(dialog_, title, sizeof title);
    EXPECT_STREQ(title, "Dimension incorrecte ! : Mur n°3");

    // Replacement sizes: the other's size on the variable axes, in this object's unit.
    OBJECT other = Object(block, 0);
    other.SetMeasureUnit(7); // steps of 10 mm
    // Assigned after the unit was set, so these are steps of 10 mm: 50, 40 and 30 stand for 500,
    // 400 and 300 mm.
    other.size = POINT3D{50, 40, 30, 0};
    // The depth flag 0x0008 is left out, so only width and height are taken from the other object
    // and the depth stays at 580.
    o.blockFlags = 0x0004 | 0x0010;
    POINT3D r{};
    o.GetReplacementDimFromObject(&r, &other);
    EXPECT_EQ(r.x, 500);
    EXPECT_EQ(r.y, 580) << "a fixed axis keeps its size";
    EXPECT_EQ(r.z, 300);
    // Writes the other object's depth converted to this object's unit, 40 * 10 = 400, even though
    // the depth is fixed here and the replacement size above kept 580.
    o.SetDlgItemDimFromObject(dialog_, 13, &other);
    EXPECT_EQ(Item(151), "400");
}

TEST_F(FieldDialogs, ElementListsAndTheirHeaders) {
    // Widths differ: one size per line.
    HWND list =
        CreateWindowExA(0, "ListBox", "", WS_CHILD, 0, 0, 100, 100, dialog_, HMENU(12), 0, nullptr);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                 dialog_, HMENU(30), 0, nullptr);
    const OBJECT o = Object(block, 0);
    char header[32];
    // With 1 as last argument the lines show the sizes that differ, here the width alone. With 0,
    // as for the combo box below, they show the references. The result is the number of elements.
    EXPECT_EQ(o.ElementsInListCtrl(list, header, 1), 2);
    EXPECT_STREQ(header, "Larg");
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    char line[128];
    SendMessageA(list, LB_GETTEXT, 1, line);
    // After the tab comes the index of the element, so a selected line can be traced back to it. A
    // combo box line has no such part.
    EXPECT_STREQ(line, " 800 \t1");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(o.ElementsInListCtrl(combo, header, 0), 2);
    EXPECT_STREQ(header, "Réf");
    SendMessageA(combo, CB_GETLBTEXT, 0, line);
    EXPECT_STREQ(line, "REF") << "cut at the underscore, no index in a combo box";

    // Three sizes differ: the three letters run together; two: separated by a blank.
    const int b3 = Block(0x001C, "B3");
    Element(b3, "A", 0, 100, 200, 300);
    Element(b3, "B", 0, 110, 210, 310);
    EXPECT_EQ(Object(b3, 0).ElementsInListCtrl(list, header, 1), 2);
    EXPECT_STREQ(header, "LPH");
    SendMessageA(list, LB_GETTEXT, 0, line);
    EXPECT_STREQ(line, " 100  200  300 \t0");
    const int b2 = Block(0x001C, "B2");
    // Handed elements take two columns behind the sizes: "G" stands in the first and "D" in the
    // second. The widths are equal, so only depth and height appear.
    Element(b2, "A", ELEMF_LEFT, 100, 200, 300);
    Element(b2, "A", ELEMF_RIGHT, 100, 210, 310);
    EXPECT_EQ(Object(b2, 0).ElementsInListCtrl(list, header, 1), 2);
    EXPECT_STREQ(header, "P H");
    SendMessageA(list, LB_GETTEXT, 0, line);
    EXPECT_STREQ(line, " 200  300 G \t0");
    SendMessageA(list, LB_GETTEXT, 1, line);
    EXPECT_STREQ(line, " 210  310  D\t1");
    // The header may be left out. In this form both lines would read "A", so the handing letters
    // are added to tell them apart.
    EXPECT_EQ(Object(b2, 0).ElementsInListCtrl(list, nullptr, 0), 2);
    SendMessageA(list, LB_GETTEXT, 0, line);
    EXPECT_STREQ(line, "A G\t0") << "twins show their handing";
    SendMessageA(list, LB_GETTEXT, 1, line);
    EXPECT_STREQ(line, "A  D\t1");
    // Handed elements that differ in nothing: the handing letters.
    const int bh = Block(0x001C, "BH");
    Element(bh, "H", ELEMF_LEFT, 100, 200, 300);
    Element(bh, "H", ELEMF_RIGHT, 100, 200, 300);
    EXPECT_EQ(Object(bh, 0).ElementsInListCtrl(list, header, 1), 2);
    EXPECT_STREQ(header, "G/D");
    // An element made for a block choice adds that choice's code.
    const int oak = BlockChoice("OAK");
    const int bc = Block(0x001C, "BC");
    // The element is tied to the choice, and its code follows the width in the line. The second
    // element has no such tie and shows only its width.
    Element(bc, "C1", ELEMF_FOR_CHOICE, 100, 200, 300, oak);
    Element(bc, "C2", 0, 120, 200, 300);
    EXPECT_EQ(Object(bc, 1).ElementsInListCtrl(list, header, 1), 2);
    SendMessageA(list, LB_GETTEXT, 0, line);
    EXPECT_STREQ(line, " 100  OAK\t0");
    SendMessageA(list, LB_GETTEXT, 1, line);
    EXPECT_STREQ(line, " 120 \t1");
    // A system object has no elements: the control is emptied.
    EXPECT_EQ(SystemObject(OBJTYPE_TEXT).ElementsInListCtrl(list, header, 1), 0);
    // The list still held two lines from the previous block, so a count of 0 shows that the
    // control was cleared and not merely left without additions.
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}
