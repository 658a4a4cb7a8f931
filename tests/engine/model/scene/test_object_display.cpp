// Display tests, colour slots, the width a dimension shows, and the small values shown in
// estimate lists, on records made by hand.
#include "engine/model/scene/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Each test starts from a record cleared by Init and sets only the fields its case is about.
// Several expectations lean on what Init leaves behind: pen and brush colours 0 in the slots that
// nothing writes, and brush style 0.
OBJECT Cleared() {
    OBJECT o;
    o.Init();
    return o;
}

// CLR0 fills a pen and a brush in one call; the null brush pointer and the zeros after it leave
// only the pen to be filled.
SPEN Pen(uint16_t style, uint32_t colour) {
    SPEN p;
    CLR0(&p, style, 1, colour, nullptr, 0, 0, 0);
    return p;
}

// The counterpart of Pen: the pen pointer is null and the brush style and colour go in the second
// half of the argument list.
SBRUSH Brush(uint16_t style, uint32_t colour) {
    SBRUSH b;
    CLR0(nullptr, 0, 0, 0, &b, style, colour, 0);
    return b;
}

// ---------------------------------------------------------------------------------------
// Whether and how an object is drawn

TEST(ObjectDisplay, DrawingTestsByKindStateAndDrawings) {
    // The last four columns are the expected results. A drawing rank of -1 means no drawing, but a
    // catalogued wall counts as having both drawings even with -1 in both. The state and flags2
    // columns are separate words, so the kObj2 bits belong in the second one only.
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t state;
        uint32_t flags2;
        int16_t drawing2D, drawing3D;
        int with2D, with3D, notDisplayed, drawnIn3D;
    } cases[] = {
        {"catalogued with both drawings", 0, kObjCatalogued, 0, 3, 4, 1, 1, 0, 1},
        {"catalogued, plan drawing only", 0, kObjCatalogued, 0, 3, -1, 1, 0, 0, 0},
        {"catalogued, 3D drawing only", 0, kObjCatalogued, 0, -1, 4, 0, 1, 0, 1},
        {"catalogued without drawings", 0, kObjCatalogued, 0, -1, -1, 0, 0, 1, 0},
        {"catalogued wall without drawings", OBJTYPE_WALL, kObjCatalogued, 0, -1, -1, 1, 1, 0, 1},
        {"system wall", OBJTYPE_WALL, kObjOwnColours, 0, -1, -1, 0, 0, 0, 1},
        {"system text", OBJTYPE_TEXT, kObjOwnColours, 0, -1, -1, 0, 0, 0, 0},
        {"system object with a 3D rank", OBJTYPE_GROUP, 0, 0, -1, 2, 0, 0, 0, 1},
        {"to be put", 0, kObjCatalogued | kObjToBePut, 0, 3, 4, 1, 1, 1, 0},
        {"deleted", 0, kObjCatalogued | kObjDeleted, 0, 3, 4, 1, 1, 1, 0},
        {"removed by choice", 0, kObjCatalogued | kObjRemovedByChoice, 0, 3, 4, 1, 1, 1, 0},
        {"absent through parent", 0, kObjCatalogued | kObjAbsentThroughParent, 0, 3, 4, 1, 1, 1, 0},
        {"typed constituent", 0, kObjCatalogued | kObjTypedConstituent, 0, 3, 4, 1, 1, 1, 0},
        {"absent", 0, kObjCatalogued, kObj2Absent, 3, 4, 1, 1, 1, 0},
        {"absent under another", OBJTYPE_WALL, kObjCatalogued, kObj2AbsentUnder, -1, -1, 1, 1, 1,
         0},
        // Bits that do not hide an object.
        {"hidden by layer, selected, reversed", 0,
         kObjCatalogued | kObjHiddenByLayer | kObjSelected | kObjReversed | kObjHidden, 0x0100, 3,
         4, 1, 1, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        o.kind = k.kind;
        o.state = k.state;
        o.flags2 = k.flags2;
        o.drawing2D = k.drawing2D;
        o.drawing3D = k.drawing3D;
        // The catalogue tests ignore whether the object is hidden: the deleted row still gives 1
        // and 1 here, while IsNotDisplayed gives 1 for it. A caller that wants to draw has to ask
        // both questions.
        EXPECT_EQ(o.IsCataloguedAndWith2D(), k.with2D);
        EXPECT_EQ(o.IsCataloguedAndWith3D(), k.with3D);
        // The combined test has no column of its own; its expected value is the OR of the two
        // single ones, so a plan drawing alone is enough for 1.
        EXPECT_EQ(o.IsCataloguedAndWith2DOr3D(), k.with2D || k.with3D ? 1 : 0);
        EXPECT_EQ(o.IsNotDisplayed(), k.notDisplayed);
        // This is not the opposite of IsNotDisplayed. A system text and an article with a plan
        // drawing only give 0 for both: they are displayed, just not in 3D.
        EXPECT_EQ(o.IsDrawnIn3D(), k.drawnIn3D);
    }
}

// ---------------------------------------------------------------------------------------
// Colour slots

TEST(ObjectDisplay, SlotTexturesAreAnyBrushOtherThanUnset) {
    OBJECT o = Cleared();
    for (SBRUSH& b : o.brushes)
        b.style = 0xFFFF;
    EXPECT_EQ(o.HasSlotTextures(), 0);
    for (int slot = 0; slot < kObjectSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // A fresh copy for each slot keeps exactly one brush set at a time, which shows that every
        // slot is looked at and not just the first two.
        OBJECT p = o;
        // Style 0 is the value a test for non-zero would miss; the mark for unset is 0xFFFF and
        // nothing else.
        p.brushes[slot].style = 0;
        EXPECT_EQ(p.HasSlotTextures(), 1);
    }
    // A cleared record holds solid brushes (style 0), which count as set.
    EXPECT_EQ(Cleared().HasSlotTextures(), 1);
}

TEST(ObjectDisplay, OwnPensAndBrushesCoverSlotZeroAndSlotOneForArticlesAndWalls) {
    // The slots column is the count that both the getter and the setter must return: 1 for the
    // text and the dimension, 2 for the wall and the catalogued article.
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t state;
        int slots;
    } cases[] = {{"text", OBJTYPE_TEXT, kObjOwnColours, 1},
                 {"dimension", OBJTYPE_LINEARDIMENSION, kObjOwnColours, 1},
                 {"wall", OBJTYPE_WALL, kObjOwnColours, 2},
                 {"catalogued article", 0, kObjCatalogued, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        o.kind = k.kind;
        o.state = k.state;
        for (int i = 0; i < kObjectSlotCount; ++i) {
            // Colours differ from slot to slot, so a copy taken from the wrong slot shows up: pen
            // 0 gets 0x10 and pen 1 gets 0x20, while the brushes get 0x100 and 0x200. Only brush 0
            // carries the unset mark.
            o.pens[i] = Pen(uint16_t(i % 5), 0x10 * uint32_t(i + 1));
            o.brushes[i] = Brush(i == 0 ? 0xFFFF : uint16_t(2), 0x100 * uint32_t(i + 1));
        }
        SPEN pens[kObjectSlotCount];
        SBRUSH brushes[kObjectSlotCount];
        // The 0xEE pattern stands for memory the call has not touched; the check past the last
        // slot below depends on it.
        std::memset(pens, 0xEE, sizeof pens);
        std::memset(brushes, 0xEE, sizeof brushes);
        // The checks below index the arrays by this count, so a wrong result ends the test here
        // instead of producing misleading failures further on.
        ASSERT_EQ(o.GetOwnPensAndBrushes(pens, brushes), k.slots);
        // An unset brush is handed out as a hollow one; the record keeps its mark.
        EXPECT_EQ(+brushes[0].style, 1);
        EXPECT_EQ(+o.brushes[0].style, 0xFFFF);
        // Only the style is replaced for an unset brush; its colour is passed on as stored, 0x100
        // * (0 + 1).
        EXPECT_EQ(+brushes[0].color, 0x100u);
        EXPECT_EQ(std::memcmp(&pens[0], &o.pens[0], sizeof(SPEN)), 0);
        if (k.slots == 2) {
            EXPECT_EQ(std::memcmp(&pens[1], &o.pens[1], sizeof(SPEN)), 0);
            EXPECT_EQ(std::memcmp(&brushes[1], &o.brushes[1], sizeof(SBRUSH)), 0);
        }
        // Nothing beyond the slots is written.
        uint8_t untouched[sizeof(SPEN)];
        std::memset(untouched, 0xEE, sizeof untouched);
        // Looks at the first pen after the ones handed out: index 1 for a text, index 2 for a
        // wall.
        EXPECT_EQ(std::memcmp(&pens[k.slots], untouched, sizeof untouched), 0);

        // Writing back: the same slots, either array may be missing.
        OBJECT w = Cleared();
        // Kind and state must be in place before the calls, as they decide how many slots are
        // written.
        w.kind = k.kind;
        w.state = k.state;
        SPEN newPens[2] = {Pen(3, 0xABCDEF), Pen(1, 0x123456)};
        SBRUSH newBrushes[2] = {Brush(2, 0x111111), Brush(0, 0x222222)};
        // The snapshot is taken after kind and state are set, so that the byte comparison sees
        // only what the setter changed.
        const OBJECT before = w;
        // The slot count is returned even when both arrays are missing and nothing is written, so
        // the result does not tell whether anything changed.
        EXPECT_EQ(w.SetOwnPensAndBrushes(nullptr, nullptr), k.slots);
        EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
        EXPECT_EQ(w.SetOwnPensAndBrushes(newPens, nullptr), k.slots);
        EXPECT_EQ(+w.pens[0].color, 0xABCDEFu);
        EXPECT_EQ(std::memcmp(&w.brushes[0], &before.brushes[0], sizeof(SBRUSH)), 0);
        EXPECT_EQ(w.SetOwnPensAndBrushes(nullptr, newBrushes), k.slots);
        EXPECT_EQ(+w.brushes[0].color, 0x111111u);
        // Two entries are passed in every case. For a one-slot kind the second is ignored and the
        // colour stays at the cleared 0; for a wall it becomes 0x123456.
        EXPECT_EQ(+w.pens[1].color, k.slots == 2 ? 0x123456u : 0u);
        EXPECT_EQ(+w.brushes[1].color, k.slots == 2 ? 0x222222u : 0u);
        // Six pens from index 2 on, compared as one block, must keep their bytes whatever the
        // kind.
        EXPECT_EQ(std::memcmp(&w.pens[2], &before.pens[2], sizeof(SPEN) * 6), 0);
    }
}

TEST(ObjectDisplay, SamePenAndBrushBySlotSelection) {
    OBJECT a = Cleared();
    a.pens[0] = Pen(0, 0xFF);
    a.brushes[0] = Brush(0, 0xFF00);
    a.pens[1] = Pen(1, 0x1);
    a.brushes[1] = Brush(1, 0x2);
    // Selector 1 compares slot 0, selector 2 compares slot 1, and 3 asks for both to be equal. A
    // changed pen in slot 0 therefore gives 0, 1, 0, and one in slot 1 gives 1, 0, 0.
    struct Case {
        const char* what;
        int changedSlot; // -1 none
        bool brush;      // the brush changes, else the pen
        int which1, which2, which3;
    } cases[] = {{"equal", -1, false, 1, 1, 1},
                 {"slot 0 pen differs", 0, false, 0, 1, 0},
                 {"slot 0 brush differs", 0, true, 0, 1, 0},
                 {"slot 1 pen differs", 1, false, 1, 0, 0},
                 {"slot 1 brush differs", 1, true, 1, 0, 0},
                 {"slot 2 differs (not compared)", 2, false, 1, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The copy starts out equal byte for byte, so the single field changed below is the only
        // possible cause of a difference.
        OBJECT b = a;
        if (k.changedSlot >= 0) {
            if (k.brush)
                b.brushes[k.changedSlot].hatch = 5;
            else
                b.pens[k.changedSlot].width2 = 7; // byte comparison: every field counts
        }
        EXPECT_EQ(a.HasSamePenAndBrush(&b, 1), k.which1);
        EXPECT_EQ(a.HasSamePenAndBrush(&b, 2), k.which2);
        EXPECT_EQ(a.HasSamePenAndBrush(&b, 3), k.which3);
        // Selectors outside 1 to 3 give 0 even for the row where the two records are equal.
        for (int which : {0, 4, -1})
            EXPECT_EQ(a.HasSamePenAndBrush(&b, which), 0);
    }
    EXPECT_EQ(a.HasSamePenAndBrush(nullptr, 1), 0);
}

TEST(ObjectDisplay, SameSystemLookByKind) {
    // Each kind has its own set of fields that count. A text compares the slot 0 pen, depth and
    // height but not width or symbol size; a linear dimension compares symbol size and flag 0x0100
    // but not height.
    struct Case {
        const char* what;
        uint8_t kind;
        int change; // 0 nothing, 1 slot 0 pen, 2 depth, 3 height, 4 symbol size, 5 flag 0x0100,
                    // 6 flag 0x0002 (not a display flag), 7 width, 8 slot 1
        int same;
    } cases[] = {
        {"text equal", OBJTYPE_TEXT, 0, 1},
        {"text other pen", OBJTYPE_TEXT, 1, 0},
        {"text other depth", OBJTYPE_TEXT, 2, 0},
        {"text other height", OBJTYPE_TEXT, 3, 0},
        {"text other width", OBJTYPE_TEXT, 7, 1},
        {"text other symbol size", OBJTYPE_TEXT, 4, 1},
        {"arrow other height", OBJTYPE_ARROW, 3, 0},
        {"planning area equal", OBJTYPE_PLANNINGAREA, 0, 1},
        {"planning area other slot 1", OBJTYPE_PLANNINGAREA, 8, 1},
        {"linear dimension equal", OBJTYPE_LINEARDIMENSION, 0, 1},
        {"linear dimension other symbol size", OBJTYPE_LINEARDIMENSION, 4, 0},
        {"linear dimension other display flag", OBJTYPE_LINEARDIMENSION, 5, 0},
        {"linear dimension other placement flag", OBJTYPE_LINEARDIMENSION, 6, 1},
        {"linear dimension other height", OBJTYPE_LINEARDIMENSION, 3, 1},
        {"elevation symbol other symbol size", OBJTYPE_ELEVATIONSYMBOL, 4, 0},
        {"elevation symbol other display flag", OBJTYPE_ELEVATIONSYMBOL, 5, 1},
        {"angular dimension equal", OBJTYPE_ANGULARDIMENSION, 0, 1},
        {"angular dimension other pen", OBJTYPE_ANGULARDIMENSION, 1, 0},
        {"radius dimension other symbol size", OBJTYPE_RADIUSDIMENSION, 4, 0},
        {"wall", OBJTYPE_WALL, 0, 0},
        {"group", OBJTYPE_GROUP, 0, 0},
        {"article", OBJTYPE_STANDARD, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT a = Cleared();
        a.SetKind(k.kind);
        a.size = {100, 200, 300, 0};
        a.symbolSize = 25;
        // Neither 0x0100 nor 0x0002 is set here, so the XOR in cases 5 and 6 switches the bit on
        // in the copy: 0x0011 becomes 0x0111 or 0x0013.
        a.putFlags = 0x0011;
        a.pens[0] = Pen(0, 0x0000FF);
        OBJECT b = a;
        switch (k.change) {
        case 1:
            b.pens[0].color = 0xFF0000;
            break;
        case 2:
            b.size.y = 201;
            break;
        case 3:
            b.size.z = 301;
            break;
        case 4:
            b.symbolSize = 30;
            break;
        case 5:
            b.putFlags ^= 0x0100;
            break;
        case 6:
            b.putFlags ^= 0x0002;
            break;
        case 7:
            b.size.x = 101;
            break;
        case 8:
            b.pens[1].color = 0x00FF00;
            break;
        default:
            break;
        }
        // Walls, groups and articles give 0 even against an unchanged copy, so 0 means either a
        // different look or a kind this comparison does not serve.
        EXPECT_EQ(a.HasSameSystemLook(&b), k.same);
    }
}

// ---------------------------------------------------------------------------------------
// Small values

TEST(ObjectDisplay, ShownWidthOfLinearDimensions) {
    const double deg = M_PI / 180;
    // Flag 0x2000 takes the sine and 0x1000 the cosine, and the absolute value is used. With
    // height 0 the plan angle counts, otherwise the angle about Y: width 1000 at 30 degrees in
    // plan gives 500, but with height 50 and 90 degrees about Y it gives 1000. Without either
    // flag, or for another kind, the width comes back unchanged.
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t flags;
        int32_t width, height;
        double plan, aboutY;
        int32_t shown;
    } cases[] = {
        {"sine of the plan angle", OBJTYPE_LINEARDIMENSION, 0x2000, 1000, 0, 30 * deg, 0, 500},
        {"cosine of the plan angle", OBJTYPE_LINEARDIMENSION, 0x1000, 1000, 0, 60 * deg, 0, 500},
        {"absolute sine", OBJTYPE_LINEARDIMENSION, 0x2000, 1000, 0, -30 * deg, 0, 500},
        {"absolute cosine", OBJTYPE_LINEARDIMENSION, 0x1000, 1000, 0, 120 * deg, 0, 500},
        {"with a height the angle about Y counts", OBJTYPE_LINEARDIMENSION, 0x2000, 1000, 50,
         30 * deg, 90 * deg, 1000},
        {"with a height, cosine about Y", OBJTYPE_LINEARDIMENSION, 0x1000, 1000, 50, 0, 90 * deg,
         0},
        {"sine wins over cosine", OBJTYPE_LINEARDIMENSION, 0x3000, 1000, 0, 90 * deg, 0, 1000},
        {"rounded half away from zero", OBJTYPE_LINEARDIMENSION, 0x1000, 3, 0, 60 * deg, 0, 2},
        {"rounded to the nearest", OBJTYPE_LINEARDIMENSION, 0x2000, 1001, 0, 10 * deg, 0, 174},
        {"rounded down", OBJTYPE_LINEARDIMENSION, 0x2000, 1003, 0, 20 * deg, 0, 343},
        {"no projection flag", OBJTYPE_LINEARDIMENSION, 0x0131, 1000, 0, 30 * deg, 0, 1000},
        {"other kind", OBJTYPE_ANGULARDIMENSION, 0x2000, 1000, 0, 30 * deg, 0, 1000},
        {"article", OBJTYPE_STANDARD, 0x2000, 1000, 0, 30 * deg, 0, 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        o.kind = k.kind;
        o.putFlags = k.flags;
        o.size = {k.width, 10, k.height, 0};
        o.angle = k.plan;
        o.angleY = k.aboutY;
        // The result is a whole number: 1001 * sin 10 is about 173.8 and gives 174, 1003 * sin 20
        // is about 343.05 and gives 343, and 3 * cos 60 is 1.5 and gives 2.
        EXPECT_EQ(o.GetShownWidth(), k.shown);
    }
}

TEST(ObjectDisplay, NumberTextOnlyForNumberedObjects) {
    // The numbered bit alone decides: number 0 is still shown as "0" when the bit is set, and 12
    // is not shown without it. The smallest int is written as a subtraction because 2147483648
    // does not fit in an int.
    struct Case {
        uint32_t state;
        int32_t number;
        int result;
        const char* text;
    } cases[] = {{kObjNumbered, 12, 1, "12"},
                 {kObjNumbered | kObjCatalogued, 0, 1, "0"},
                 {kObjNumbered, -2147483647 - 1, 1, "-2147483648"},
                 {kObjCatalogued, 12, 0, ""},
                 {0, 3, 0, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        OBJECT o = Cleared();
        o.state = k.state;
        o.number = k.number;
        char out[16];
        // With no zero byte in the buffer beforehand, the empty text expected for result 0 proves
        // that the terminator is written in that case too. The longest text, "-2147483648", needs
        // 12 bytes with its terminator.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(o.GetNumberText(out), k.result);
        EXPECT_STREQ(out, k.text);
    }
}

TEST(ObjectDisplay, DiscountPercentOnlyForPercentages) {
    // The sign is turned round, since the stored value is a change to the price: -10 is shown as a
    // discount of 10, and a supplement of 5 as -5.
    struct Case {
        const char* what;
        double value;
        uint16_t flags;
        int result;
        double percent;
    } cases[] = {{"ten percent off", -10, 0, 1, 10},
                 {"a supplement shows negative", 5, 0, 1, -5},
                 {"in points stays a percentage", -10, kAdjustInPoints, 1, 10},
                 {"absolute amount", -10, kAdjustAmount, 0, 0},
                 {"replacing value", -10, kAdjustReplaces, 0, 0},
                 {"none", 0, 0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        o.adjust[2] = k.value;
        o.adjustFlags[2] = k.flags;
        o.adjust[0] = -50; // the other adjustments are not the discount
        // The preset 123 shows that the output is set to 0 when the result is 0, rather than left
        // as it was.
        double out = 123;
        EXPECT_EQ(o.GetDiscountPercent(&out), k.result);
        EXPECT_DOUBLE_EQ(out, k.percent);
    }
}

TEST(ObjectDisplay, PriceSupplementSteps) {
    // The flags first turn the value into an amount, then add it or put it in place of the price.
    // At price 200 and point value 2.5, 3 points are 7.5 and give 207.5, even with the amount flag
    // also set, where a plain amount would give 203. Replacing by 10 percent gives 20, a tenth of
    // the old price.
    struct Case {
        const char* what;
        double value;
        uint16_t flags;
        double price;
        double result;
    } cases[] = {
        {"percentage added", 10, 0, 200, 220},
        {"percentage off", -25, 0, 200, 150},
        {"amount added", 15, kAdjustAmount, 200, 215},
        {"points added", 3, kAdjustInPoints, 200, 200 + 3 * 2.5},
        {"points before amount", 3, kAdjustInPoints | kAdjustAmount, 200, 207.5},
        {"amount replaces", 80, kAdjustAmount | kAdjustReplaces, 200, 80},
        {"percentage replaces", 10, kAdjustReplaces, 200, 20},
        {"points replace", 4, kAdjustInPoints | kAdjustReplaces, 200, 10},
        {"zero adds nothing", 0, 0, 200, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // All three adjustments follow the same rules, so each row is run once per index, with the
        // other two left as cleared.
        for (int index = 0; index < 3; ++index) {
            OBJECT o = Cleared();
            o.pointValue = 2.5;
            o.adjust[index] = k.value;
            o.adjustFlags[index] = k.flags;
            double price = k.price;
            o.ApplyPriceSupplement(&price, index);
            EXPECT_DOUBLE_EQ(price, k.result) << "adjustment " << index;
        }
    }
    // An index outside the three adjustments and a missing price change nothing.
    OBJECT o = Cleared();
    // A real adjustment is stored so that a wrongly accepted index could show: 50 percent on 100
    // would give 150.
    o.adjust[0] = 50;
    double price = 100;
    o.ApplyPriceSupplement(&price, 3);
    o.ApplyPriceSupplement(&price, -1);
    o.ApplyPriceSupplement(nullptr, 0);
    EXPECT_DOUBLE_EQ(price, 100);
}

TEST(ObjectDisplay, TopicTypes) {
    // The position in the table is the topic number: topics 3, 4 and 6 give type 2, topics 5, 7
    // and 8 give type 3, and the rest give 1.
    const int expected[] = {1, 1, 1, 2, 2, 3, 2, 3, 3, 1};
    for (int topic = 0; topic <= 9; ++topic)
        EXPECT_EQ(TopicTypeFromTopic(topic), expected[topic]) << topic;
    // Numbers below 0 or above 9 fall back to type 1; both ends of the int range are tried, where
    // using the topic as an index unchecked would fail.
    for (int topic : {-1, 10, 12, 255, 0x7FFFFFFF, -2147483647 - 1})
        EXPECT_EQ(TopicTypeFromTopic(topic), 1) << topic;
}

} // namespace
