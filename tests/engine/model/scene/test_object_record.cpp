// The object record: its cleared defaults, the kind settings, and the initialisations from the
// demo catalogue (by position, by reference, from a selection record).
#include "engine/model/scene/object.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/support/demo_data.h"

#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

const uint8_t* Bytes(const OBJECT& o) {
    return reinterpret_cast<const uint8_t*>(&o);
}
// Copied out instead of read through a cast pointer, since fields sit at any byte offset; At32 is
// used on offset 641, which is not aligned.
int16_t At16(const OBJECT& o, int at) {
    int16_t v;
    std::memcpy(&v, Bytes(o) + at, 2);
    return v;
}
int32_t At32(const OBJECT& o, int at) {
    int32_t v;
    std::memcpy(&v, Bytes(o) + at, 4);
    return v;
}

// The record is filled with 0xA5 first, so a byte that Init leaves out shows as 0xA5 instead of
// passing as a lucky 0.
OBJECT Cleared() {
    OBJECT o;
    std::memset(static_cast<void*>(&o), 0xA5, sizeof o);
    o.Init();
    return o;
}

// ---------------------------------------------------------------------------------------
// Clearing and kinds

// Every byte of a cleared record, whatever it held before: the defaults at their offsets and 0
// everywhere else.
TEST(ObjectRecord, InitSetsEveryByte) {
    const OBJECT o = Cleared();
    // Holds the bytes that are not 0. An offset missing from the map is expected to be 0.
    std::map<int, uint8_t> expected;
    // Two-byte fields that start at -1, so both of their bytes are 0xFF.
    for (int at : {274, 276, 278, 296, 387, 389, 391, 393})
        expected[at] = expected[at + 1] = 0xFF;
    // Four-byte fields that start at -1.
    for (int at : {246, 250, 355, 359, 363, 367})
        for (int i = 0; i < 4; ++i)
            expected[at + i] = 0xFF;
    // Both ends are included: 458 - 395 + 1 = 64 bytes of 0xFF.
    for (int at = 395; at <= 458; ++at)
        expected[at] = 0xFF;
    expected[272] = expected[861] = 255;
    expected[614] = expected[615] = expected[616] = 15;
    // The low byte of a four-byte field. With the three bytes after it at 0 it reads back as 100
    // through At32 below.
    expected[641] = 100;
    // The two parametric points: fractions 0/1 on each axis, flags 9.
    VPOINT3D v;
    v.Init();
    // The expected bytes come from VPOINT3D's own Init, placed at the two offsets where the record
    // holds such points. Zero bytes are skipped because the map's default covers them.
    for (int base : {72, 104})
        for (size_t i = 0; i < sizeof v; ++i)
            if (reinterpret_cast<const uint8_t*>(&v)[i])
                expected[base + int(i)] = reinterpret_cast<const uint8_t*>(&v)[i];
    // Runs over the whole record, so a field that is added or shifted fails here with its byte
    // number.
    for (int at = 0; at < int(sizeof o); ++at) {
        const auto it = expected.find(at);
        // The unary plus makes an int of the byte, so a failure prints a number and not a
        // character.
        EXPECT_EQ(+Bytes(o)[at], it == expected.end() ? 0 : +it->second) << "byte " << at;
    }
    // The same through the typed fields.
    EXPECT_EQ(At16(o, 274), -1);
    EXPECT_EQ(At32(o, 246), -1);
    EXPECT_EQ(At32(o, 641), 100);
    // The plus also yields a temporary. The expectation takes its arguments by reference, and a
    // field of a packed record cannot be bound to one.
    EXPECT_EQ(+o.vSize.flags, 9);
    EXPECT_EQ(+o.vPos.axis[2].den, 1);
}

TEST(ObjectRecord, KindSettings) {
    // state and putFlags are the whole values expected afterwards, while blockFlags lists just the
    // bits that the kind adds to those already there.
    struct Case {
        unsigned kind;
        int layer;    // -1: kept
        int priority; // -1: kept
        uint32_t state;
        uint16_t putFlags;
        uint16_t blockFlags;
    } cases[] = {
        {OBJTYPE_STANDARD, -1, -1, 0x800, 0, 0},
        {OBJTYPE_DOOR, -1, -1, 0x800, 0, 0},
        {OBJTYPE_LINEAR, -1, -1, 0x800, 0, 0},
        {OBJTYPE_WALL, 0, -1, 0xC00, 0, 0},
        {OBJTYPE_TEXT, 2, 30030, 0x800, 0, 0},
        {OBJTYPE_LINEARDIMENSION, 4, 30040, 0x800, 0, 0},
        {OBJTYPE_ARROW, 3, 30050, 0x800, 4, 0},
        {OBJTYPE_PLANNINGAREA, 1, 30010, 0xC00, 0, 0},
        {OBJTYPE_ELEVATIONSYMBOL, 6, 10, 0x800, 0, 0},
        {OBJTYPE_ANGULARDIMENSION, 4, 30041, 0x800, 0, 0},
        {OBJTYPE_DXF3D, 8, -1, 0x800, 0, 0},
        {OBJTYPE_WMF, 7, -1, 0x800, 0, 0},
        {OBJTYPE_GROUP, 10, 30060, 0x800, 0, 0},
        {OBJTYPE_OPEN, 9, -1, 0x800, 0, 0x0900},
        {OBJTYPE_METAFILE, -1, -1, 0x800, 0, 0},
        {OBJTYPE_DXF2D, 8, -1, 0x800, 0, 0},
        {OBJTYPE_BMP, 7, -1, 0x800, 0, 0},
        {OBJTYPE_TECHNICALSYMBOL, -1, -1, 0x800, 0, 0},
        {OBJTYPE_TILE, -1, -1, 0x800, 0, 0},
        {OBJTYPE_RADIUSDIMENSION, 4, 30042, 0x800, 0, 0},
        {kObjectKindEnhancedMetafile, -1, -1, 0x800, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        OBJECT o = Cleared();
        // Neither 17 nor 1234 is a setting of any kind in the table, so a kept value cannot be
        // mistaken for a set one. The 0x0010 must survive: OBJTYPE_OPEN ends with 0x0010 | 0x0900
        // = 0x0910.
        o.layer = 17;
        o.priority = 1234;
        o.blockFlags = 0x0010;
        // Snapshot for the last check: the six fields that may change are copied into it from the
        // result, and then the two records must agree in every byte.
        OBJECT before = o;
        EXPECT_EQ(o.SetKind(k.kind), &o);
        EXPECT_EQ(+o.kind, int(k.kind));
        EXPECT_EQ(+o.layer, k.layer < 0 ? 17 : k.layer);
        EXPECT_EQ(+o.priority, k.priority < 0 ? 1234 : k.priority);
        EXPECT_EQ(+o.state, k.state);
        EXPECT_EQ(+o.putFlags, k.putFlags);
        EXPECT_EQ(+o.blockFlags, 0x0010 | k.blockFlags);
        // Nothing else moves.
        before.kind = o.kind;
        before.layer = o.layer;
        before.priority = o.priority;
        before.state = o.state;
        before.putFlags = o.putFlags;
        before.blockFlags = o.blockFlags;
        EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
    }
}

TEST(ObjectRecord, InitAsKindTakesTheUnitAsOwnAndDisplayUnit) {
    for (int unit : {0, 3, 11}) {
        SCOPED_TRACE(unit);
        OBJECT o;
        // The fill shows that InitAsKind clears the record itself: the quantity of 100 and the
        // host of -1 checked below are Init's defaults and could not come from 0x5A bytes.
        std::memset(static_cast<void*>(&o), 0x5A, sizeof o);
        o.InitAsKind(OBJTYPE_TEXT, unit);
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unit);
        // Fatal, because the unit's record is read through this pointer further down.
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(+o.kind, OBJTYPE_TEXT);
        EXPECT_EQ(+o.layer, 2);
        EXPECT_EQ(+o.unit, unit);
        EXPECT_EQ(+o.displayUnit, unit);
        EXPECT_DOUBLE_EQ(+o.mmPerUnit, u->mmPerStep);
        // One byte longer than the field and zeroed, so the copy is terminated even if all six
        // bytes are in use.
        char name[7] = {};
        std::memcpy(name, o.unitName, 6);
        // The record keeps at most five characters of the unit's first name, hence the limit of 5
        // on the expected text.
        EXPECT_EQ(std::string(name), std::string(u->names[0], strnlen(u->names[0], 5)));
        EXPECT_EQ(+o.quantity, 100);
        EXPECT_EQ(+o.host, -1);
    }
}

// ---------------------------------------------------------------------------------------
// The catalogue name field

TEST(ObjectRecord, CatalogNameIsReadWithinItsSixteenBytes) {
    // The length is given apart from the text because of the last row: seven bytes are stored with
    // a zero among them, and reading has to stop at it and answer 3.
    struct Case {
        const char* stored; // up to 16 bytes, copied without terminator
        size_t length;
        const char* read;
    } cases[] = {{"DEMO", 4, "DEMO"},
                 {"", 0, ""},
                 {"ABCDEFGHIJKLMNOP", 16, "ABCDEFGHIJKLMNOP"},
                 {"ABC\0EFG", 7, "ABC"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.read);
        OBJECT o = Cleared();
        std::memcpy(o.catalog, k.stored, k.length);
        // The field is followed by the reference: a reader that runs on would take it too.
        std::memset(o.reference, 'Z', sizeof o.reference);
        char out[kObjectCatalogNameSize + 1];
        // Filled with a visible character, so a missing terminator would make the text compare
        // unequal. The buffer has room for all 16 characters and the terminator.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(o.GetCatalogName(out), int(std::strlen(k.read)));
        EXPECT_STREQ(out, k.read);
        // The free function gives the same answer from the bare field, without a record around it.
        EXPECT_EQ(OBJECT_ReadCatalogName(o.catalog, out), int(std::strlen(k.read)));
        EXPECT_STREQ(out, k.read);
    }
    OBJECT o = Cleared();
    std::memcpy(o.catalog, "ABCDEFGHIJKLMNOP", 16);
    // Letter case does not count, and a name that fills the field matches although no terminator
    // follows it.
    EXPECT_EQ(o.IsInCatalog("abcdefghijklmnop"), 1);
    // The first 16 characters agree, but a longer name must not match by its beginning.
    EXPECT_EQ(o.IsInCatalog("ABCDEFGHIJKLMNOPQ"), 0);
    EXPECT_EQ(o.IsInCatalog(nullptr), 0);
    EXPECT_EQ(OBJECT_ReadCatalogName(nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------------------
// Lists items and points: records made by hand

TEST(ObjectRecord, ListItemConversions) {
    // Every field that the conversion may reset gets a value other than its reset value, so that
    // both a reset and a kept field can be seen.
    OBJECT o = Cleared();
    o.kind = OBJTYPE_LINEAR;
    o.blockFlags = kObjBlockPriced | 0x0004;
    o.flags2 = 0x0002;
    o.drawing2D = 3;
    o.drawing3D = 4;
    o.priceUnitKind = 29;
    o.frontOverhang = 20;
    o.sideOverhang = 10;

    OBJECT undrawn = o;
    // With 1 the item is not drawn: it becomes a standard object, loses its drawings, price unit
    // kind and overhangs, and gains 0x0900 in its block flags. The unrelated 0x0004 stays.
    EXPECT_EQ(undrawn.SetAsListItem(1), &undrawn);
    EXPECT_EQ(+undrawn.kind, OBJTYPE_STANDARD);
    EXPECT_EQ(+undrawn.blockFlags, 0x0904 | kObjBlockPriced);
    EXPECT_EQ(+undrawn.flags2, 0x0002u);
    EXPECT_EQ(+undrawn.drawing2D, -1);
    EXPECT_EQ(+undrawn.drawing3D, -1);
    EXPECT_EQ(+undrawn.priceUnitKind, 0);
    EXPECT_EQ(+undrawn.frontOverhang, 0);
    EXPECT_EQ(+undrawn.sideOverhang, 0);

    OBJECT drawn = o;
    // With 0 the item stays a drawn linear piece. The priced bit goes, leaving 0x0004, and the
    // drawn mark is added to the second flags: 0x0002 becomes 0x1002.
    drawn.SetAsListItem(0);
    EXPECT_EQ(+drawn.kind, OBJTYPE_LINEAR);
    EXPECT_EQ(+drawn.blockFlags, 0x0004);
    EXPECT_EQ(+drawn.flags2, 0x1002u);
    EXPECT_EQ(+drawn.drawing2D, 3);
    EXPECT_EQ(+drawn.priceUnitKind, 29);
    // Made undrawn afterwards, the drawn mark goes.
    drawn.SetAsListItem(1);
    EXPECT_EQ(+drawn.flags2, 0x0002u);
}

TEST(ObjectRecord, PointsInUse) {
    // Rows for the choice between two stored prices. An object that is not priced has none. A base
    // price other than 0 wins whatever the other flag says. Without one the unit price serves,
    // unless purchase comes first. A null text means that no value is offered.
    struct Case {
        const char* what;
        uint16_t blockFlags;
        double price, basePrice;
        const char* text; // null: none
    } cases[] = {{"not priced", 0, 12.5, 3, nullptr},
                 {"base price wins", kObjBlockPriced, 12.5, 3, "3.00"},
                 {"base price wins over purchase first", kObjBlockPriced | kObjBlockPurchaseFirst,
                  12.5, 3.456, "3.46"},
                 {"unit price without base price", kObjBlockPriced, 12.5, 0, "12.50"},
                 {"purchase first without base price", kObjBlockPriced | kObjBlockPurchaseFirst,
                  12.5, 0, nullptr},
                 {"no price", kObjBlockPriced, -1, 0, "-1.00"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        o.blockFlags = k.blockFlags;
        o.price = k.price;
        o.basePrice = k.basePrice;
        PACKEDDOUBLE* p = o.UseNbPoints();
        char buffer[32];
        // On refusal the buffer must keep its old text, not be emptied.
        std::strcpy(buffer, "untouched");
        if (!k.text) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(o.GetNbPointsText(buffer, sizeof buffer), 0);
            EXPECT_STREQ(buffer, "untouched");
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(o.GetNbPointsText(buffer, sizeof buffer), 1);
        // Two decimals, rounded: the base price of 3.456 reads 3.46.
        EXPECT_STREQ(buffer, k.text);
        // The pointer is the stored value itself.
        p->value = 7;
        EXPECT_DOUBLE_EQ(k.basePrice != 0 ? +o.basePrice : +o.price, 7);
    }
    // A short buffer is cut, never overrun.
    OBJECT o = Cleared();
    o.blockFlags = kObjBlockPriced;
    o.price = 123456.789;
    char small[5] = {'a', 'b', 'c', 'd', 'e'};
    // A size of 4 leaves room for three characters and the terminator, so 123456.79 is cut to 123.
    // The fifth byte lies beyond the given size and has to keep its letter.
    EXPECT_EQ(o.GetNbPointsText(small, 4), 1);
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(small[4], 'e');
}

TEST(ObjectRecord, ElementAttributes) {
    // The base reference is the part before the first underscore: CODED_A_B gives CODED, and _X
    // gives an empty text. The last row fills all 32 bytes, so its base reference is cut to 31
    // characters to leave room for a terminator.
    struct Case {
        const char* reference; // 32 bytes, not necessarily terminated
        uint16_t flags;
        int16_t choice;
        const char* baseRef;
        int16_t blockChoice0;
    } cases[] = {{"MB1P060", 0, 7, "MB1P060", -1},
                 {"MB1P060_G", 0x0100, 7, "MB1P060", -1},
                 {"_X", 0, 7, "", -1},
                 {"CODED_A_B", kObjEltBlockChoice, 4, "CODED", 4},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 0, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reference);
        ELEMENT e;
        e.Init();
        std::memcpy(e.reference, k.reference, std::min<size_t>(32, std::strlen(k.reference)));
        e.flags = k.flags;
        e.choice = k.choice;
        OBJECT o = Cleared();
        o.CopyElementAttributes(&e);
        // Compared as 32 raw bytes, since a full reference has no terminator to stop at.
        EXPECT_EQ(std::memcmp(o.reference, e.reference, 32), 0);
        EXPECT_STREQ(o.baseRef, k.baseRef);
        EXPECT_EQ(+o.eltFlags, k.flags);
        // The element's choice is taken over only with kObjEltBlockChoice set. The other rows also
        // carry a choice, 7, and must keep the cleared -1.
        EXPECT_EQ(+o.blockChoices[0], k.blockChoice0);
    }
}

// The block that the copy and refresh tests share. Fields that go in pairs get different values,
// such as 5 and 6 for the drawings and 40 and 50 for the price bases, so that a mix-up shows.
BLOCK TestBlock() {
    BLOCK b;
    b.Init();
    b.kind = 4;
    b.subKind = 2;
    b.trade = 6;
    b.layer = 12;
    b.drawing2D = 5;
    b.drawing3D = 6;
    b.family = 7;
    b.modelPriceBase = 40;
    b.optionPriceBase = 50;
    // Together 0x0905. The refresh test depends on how these bits split between block and object.
    b.flags = 0x0101 | 0x0800 | 0x0004;
    b.flags2 = 0x0002 | 0x0010;
    b.flags0 = 0x0080;
    b.flags3 = 0x0012;
    b.drawingAltitude = 333;
    b.assortment = 9;
    b.textureKind = 2;
    b.texture1 = 11;
    b.pricing = 29;
    b.priceCount = 4;
    b.nolin = 0x40;
    for (int i = 0; i < 5; ++i)
        b.clearances[i] = int16_t(100 + i);
    auto* bytes = reinterpret_cast<uint8_t*>(&b);
    const int16_t lengths[4] = {15, 25, 35, 45}; // at 103, 105, 107, 109
    // Written by offset, as bytes, because the four lengths start at odd addresses within the
    // record.
    std::memcpy(bytes + 103, lengths, sizeof lengths);
    b.SetEcoPartPrice(123456);
    return b;
}

TEST(ObjectRecord, BlockAttributesCopied) {
    const BLOCK b = TestBlock();
    OBJECT o = Cleared();
    o.CopyBlockAttributes(&b);
    EXPECT_EQ(+o.kind, 4);
    EXPECT_EQ(+o.subKind, 2);
    EXPECT_EQ(+o.topic, 6);
    EXPECT_EQ(+o.layer, 12);
    EXPECT_EQ(+o.drawing2D, 5);
    EXPECT_EQ(+o.drawing3D, 6);
    EXPECT_EQ(+o.family, 7);
    EXPECT_EQ(+o.modelPriceVariant, 40);
    EXPECT_EQ(+o.optionPriceVariant, 50);
    EXPECT_EQ(+o.blockFlags, 0x0905);
    EXPECT_EQ(+o.blockFlags2, 0x0012);
    // The names do not run in parallel: the block's flags0 goes to blockFlags3 and its flags3 to
    // blockFlags4.
    EXPECT_EQ(+o.blockFlags3, 0x0080);
    EXPECT_EQ(+o.blockFlags4, 0x0012);
    // The block's drawing altitude becomes the object's priority.
    EXPECT_EQ(+o.priority, 333);
    EXPECT_EQ(+o.colourGroup, 9);
    EXPECT_EQ(+o.textureKind, 2);
    EXPECT_EQ(+o.baseTexture, 11);
    EXPECT_EQ(+o.priceUnitKind, 29);
    EXPECT_EQ(+o.packSize, 4);
    EXPECT_EQ(+o.searchBits, 0x40);
    EXPECT_EQ(+o.profileLength, 15);
    EXPECT_EQ(+o.profileLength2, 25);
    EXPECT_EQ(+o.frontOverhang, 35);
    EXPECT_EQ(+o.sideOverhang, 45);
    EXPECT_EQ(+o.amount, 123456);
    // Follows the block's flags: set for 0x0905 here, cleared in the loop below where the flags
    // are 0.
    EXPECT_EQ(o.state & kObjNumbered, kObjNumbered);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(+o.blockValues[i], 100 + i);

    // Layers outside 0-31 are taken as 31; bit 0x0100 of the third flags voids the values;
    // an unnumbered block clears the numbered bit.
    for (uint8_t layer : {uint8_t(31), uint8_t(32), uint8_t(200), uint8_t(255)}) {
        BLOCK other = b;
        other.layer = layer;
        other.flags0 = 0x0100;
        other.flags = 0;
        // Copied over the record filled above, so on the first turn the -1 values replace 100 to
        // 104 and the numbered bit is really taken away.
        o.CopyBlockAttributes(&other);
        EXPECT_EQ(+o.layer, 31) << int(layer);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(+o.blockValues[i], -1);
        EXPECT_EQ(o.state & kObjNumbered, 0u);
    }
}

TEST(ObjectRecord, BlockAttributesRefreshed) {
    // The block's flags are 0x0905. An article takes 0x0005 from them and keeps its own 0x0900
    // bits. A component takes just 0x0004 and keeps its own 0x0901 bits, so own flags of 0x0100
    // give 0x0104. For components, 0x04 in compDrawFlags lets the 2D drawing through and 0x08 the
    // 3D one; a drawing not let through becomes -1.
    struct Case {
        const char* what;
        bool component;
        uint16_t ownFlags;
        uint16_t compDrawFlags;
        uint16_t blockFlags; // expected
        int16_t drawing2D, drawing3D;
    } cases[] = {
        // The block's flags without 0x0900, plus the object's own 0x0900.
        {"article keeps its own 0x0900", false, 0x0000, 0, 0x0005, 5, 6},
        {"article with 0x0900 set", false, 0x0900, 0, 0x0905, 5, 6},
        {"component without priced and numbered bits", true, 0x0000, 0, 0x0004, -1, -1},
        {"component that was numbered", true, 0x0001, 0x04, 0x0005, 5, -1},
        {"component that was priced", true, 0x0100, 0x08, 0x0104, -1, 6},
        {"component keeping both drawings", true, 0x0901, 0x0C, 0x0905, 5, 6},
    };
    const BLOCK b = TestBlock();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Cleared();
        // Kind, layer and price unit kind differ from the block's 4, 12 and 29, so a refresh that
        // took them over would be noticed.
        o.kind = 1;
        o.layer = 3;
        o.priceUnitKind = 2;
        o.blockFlags = k.ownFlags;
        o.blockFlags2 = 0x4001;
        o.compDrawFlags = k.compDrawFlags;
        if (k.component) o.state |= kObjComponent;
        o.RefreshBlockAttributes(&b);
        EXPECT_EQ(+o.blockFlags, k.blockFlags);
        EXPECT_EQ(+o.drawing2D, k.drawing2D);
        EXPECT_EQ(+o.drawing3D, k.drawing3D);
        // Merged, not copied: the object keeps its 0x4001 and gains 0x0002 from the block's
        // 0x0012, while 0x0010 is left out. A full copy takes both bits.
        EXPECT_EQ(+o.blockFlags2, 0x4003);
        EXPECT_EQ(+o.family, 7);
        EXPECT_EQ(+o.modelPriceVariant, 40);
        EXPECT_EQ(+o.priority, 333);
        EXPECT_EQ(+o.baseTexture, 11);
        EXPECT_EQ(+o.blockValues[4], 104);
        // What belongs to the object's identity stays.
        EXPECT_EQ(+o.kind, 1);
        EXPECT_EQ(+o.layer, 3);
        EXPECT_EQ(+o.priceUnitKind, 2);
        // The refresh does not bring in the block's amount of 123456, which the full copy does.
        EXPECT_EQ(+o.amount, 0);
    }
}

// ---------------------------------------------------------------------------------------
// From the demo catalogue

// Demo categories and blocks used below.
constexpr int kBase = 0;       // "BAS": BAS1P (MB1P030 ... MB1P060), BAS2P
constexpr int kWallUnits = 1;  // "HAUT": HAUT1P hangs at 2160
constexpr int kAppliances = 5; // "ELEC": EVIER, PLAQUE, FOUR, FRIGO
constexpr int kLinear = 6;     // "LIN": PLINTHE (PLI240)

// Gives each test the demo catalogue loaded into the spool, where the object's own lookups find it
// by name. A test can thus change a block in place and then build an object from it.
class ObjectFromCatalog : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        // A fatal failure in the base set-up just returns from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        demo_ = LoadWhole("DEMO");
        ASSERT_NE(demo_, nullptr);
    }

    // The block record in the spool's catalogue, to change it for one test.
    BLOCK* UseBlock(int category, int index) {
        // Blocks of all categories stand in one list, so the index within the category is first
        // turned into a rank. The pointer leads into the catalogue itself, and a write through it
        // is what the next lookup reads.
        return static_cast<BLOCK*>(
            demo_->UseList(kCatListBlocks)->UseItem(CATALOG_BlockRank(demo_, category, index)));
    }
    ELEMENT Element(int category, int block, int index) {
        // A copy of the element, unlike UseBlock's pointer: changing it would not change the
        // catalogue.
        ELEMENT e;
        EXPECT_EQ(demo_->GetElementByRanks(&e, category, block, index, 0), 1);
        return e;
    }

    // Points into the spool's catalogue; the fixture does not free it.
    CATALOG* demo_ = nullptr;
};

TEST_F(ObjectFromCatalog, ArticleByPosition) {
    OBJECT o;
    // The arguments after the name are category, block, element index, display unit and list item
    // mode. Indexes start at 0, so 2 is the third element, MB1P040.
    ASSERT_EQ(o.InitFromCatalog("C:\\Catalogues\\demo.cat", kBase, 0, 2, 3, 0), 1);
    char name[17];
    o.GetCatalogName(name);
    EXPECT_STREQ(name, "demo");
    EXPECT_EQ(o.state & (kObjCatalogued | kObjOwnColours), kObjCatalogued);
    EXPECT_EQ(+o.category, kBase);
    // Kept as a rank in the whole block list, not as the index within the category that was passed
    // in. The element is kept the same way.
    EXPECT_EQ(+o.block, CATALOG_BlockRank(demo_, kBase, 0));
    EXPECT_EQ(+o.element, demo_->GetElementRank(kBase, 0, 2, 0));
    EXPECT_EQ(+o.askedElement, 2);
    EXPECT_STREQ(o.reference, "MB1P040");
    EXPECT_STREQ(o.baseRef, "MB1P040");
    EXPECT_EQ(+o.size.x, 400);
    EXPECT_EQ(+o.size.y, 580);
    EXPECT_EQ(+o.size.z, 720);
    EXPECT_EQ(+o.kind, 0);
    EXPECT_EQ(+o.layer, 1); // the units' layer, which the estimate's headings read
    EXPECT_EQ(+o.displayUnit, 3);
    // The object's own unit is the catalogue's; the unit passed in sets the display unit alone.
    EXPECT_EQ(+o.unit, +demo_->unitRank);
    const BLOCK* b = UseBlock(kBase, 0);
    // The price variants are the block's bases plus the element's index, 2 here.
    EXPECT_EQ(+o.modelPriceVariant, b->modelPriceBase + 2);
    EXPECT_EQ(+o.optionPriceVariant, b->optionPriceBase + 2);
    EXPECT_EQ(+o.blockFlags, +b->flags);
    // The record names its own element again.
    EXPECT_EQ(o.FindOwnReference(), +o.element);
    int16_t category = -1, index = -1;
    // The starting values differ from the expected answers, so each output must really be written.
    // The call undoes the rank: category 0, block 0, index 2.
    uint16_t blockIndex = 99;
    ASSERT_EQ(o.SplitElementRank(&category, &blockIndex, &index), 1);
    EXPECT_EQ(category, kBase);
    EXPECT_EQ(blockIndex, 0);
    EXPECT_EQ(index, 2);
}

// The catalogue name is kept as a file name without folder and extension, at most 16 bytes.
TEST_F(ObjectFromCatalog, CatalogNameFromAPath) {
    // Both kinds of slash end a folder, and the dot in x.y belongs to the folder and does not cut
    // the name. A name of 19 letters is cut to 16 and then finds no catalogue.
    struct Case {
        const char* given;
        const char* stored;
        int found;
    } cases[] = {{"C:\\Catalogues\\demo.cat", "demo", 1},
                 {"data/DEMO.CAT", "DEMO", 1},
                 {"DEMO", "DEMO", 1},
                 {"x.y\\DEMO", "DEMO", 1},
                 {"ABCDEFGHIJKLMNOPQRS.CAT", "ABCDEFGHIJKLMNOP", 0},
                 {"", "", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.given);
        OBJECT o;
        // The name is stored before the lookup, so the checks below hold for the rows that find
        // nothing as well.
        EXPECT_EQ(o.InitFromCatalog(k.given, kBase, 0, 0, 0, 0), k.found);
        char name[kObjectCatalogNameSize + 1];
        EXPECT_EQ(o.GetCatalogName(name), int(std::strlen(k.stored)));
        EXPECT_STREQ(name, k.stored);
        if (!k.found) {
            EXPECT_EQ(+o.reference[0], 0); // the field after it is untouched
        }
    }
}

TEST_F(ObjectFromCatalog, ElementIndexBeyondTheBlockTakesTheLastOne) {
    OBJECT o;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kBase, 0, 50, 0, 0), 1);
    EXPECT_STREQ(o.reference, "MB1P060");
    // The index asked for is kept as it was given, while the price variant follows the element
    // really taken: the last of seven, index 6.
    EXPECT_EQ(+o.askedElement, 50);
    EXPECT_EQ(+o.modelPriceVariant, UseBlock(kBase, 0)->modelPriceBase + 6);
}

TEST_F(ObjectFromCatalog, BlockAltitudeAndHanging) {
    OBJECT o;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kWallUnits, 0, 0, 0, 0), 1);
    // The altitude and its type come from the block; the call passes neither.
    EXPECT_EQ(+o.altitudeType, ALTITUDETYPE_UNDER);
    EXPECT_EQ(+o.pos.z, 2160);
    // Keeping the size keeps the sizes and the altitude.
    OBJECT kept = o;
    kept.size = {1, 2, 3, 0};
    kept.pos.z = 5;
    // The last argument asks for the size to be kept. The new reference, the block's second
    // element, shows that the item changed all the same.
    ASSERT_EQ(kept.SetCatalogItem(kWallUnits, 0, 1, 0, 1), 1);
    EXPECT_EQ(+kept.size.x, 1);
    EXPECT_EQ(+kept.pos.z, 5);
    EXPECT_STREQ(kept.reference, "MH1P035");
}

TEST_F(ObjectFromCatalog, MissingItemsFail) {
    // A failed lookup after the clearing: name, category and the catalogued bit are set.
    OBJECT o;
    EXPECT_EQ(o.InitFromCatalog("DEMO", kBase, 9, 0, 0, 0), 0);
    OBJECT expected = Cleared();
    std::memcpy(expected.catalog, "DEMO", 4);
    expected.category = kBase;
    expected.state = kObjCatalogued;
    expected.displayUnit = 0;
    // Compares the whole record, so nothing else of the object may have been filled in before the
    // lookup failed.
    EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0);

    // Pointing an existing record at a missing item changes nothing.
    ASSERT_EQ(o.InitFromCatalog("DEMO", kBase, 1, 0, 0, 0), 1);
    const OBJECT before = o;
    // A block past the category's end, a category that is not there, and a negative value for
    // each.
    for (auto [category, block] :
         {std::pair{kBase, 7}, std::pair{40, 0}, std::pair{-1, 0}, std::pair{kBase, -1}}) {
        EXPECT_EQ(o.SetCatalogItem(category, block, 0, 0, 0), 0);
        EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
    }
    // A catalogue that cannot be had.
    EXPECT_EQ(o.InitFromCatalog("NOSUCH", kBase, 0, 0, 0, 0), 0);
    // The record now names a catalogue that cannot be loaded, so looking up its own reference and
    // splitting its rank both fail.
    EXPECT_EQ(o.FindOwnReference(), -1);
    EXPECT_EQ(o.SplitElementRank(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(o.InitFromCatalog(nullptr, kBase, 0, 0, 0, 0), 0);
}

TEST_F(ObjectFromCatalog, BlockWithoutElementsFails) {
    // Empty the first element's reference: the block offers no element.
    auto* e =
        static_cast<ELEMENT*>(demo_->UseVList(kCatListElements)
                                  ->items.UseItem(demo_->GetElementRank(kAppliances, 0, 0, 0)));
    ASSERT_NE(e, nullptr);
    e->reference[0] = 0;
    // Only the name is filled in, which is enough for SetCatalogItem to find the catalogue and get
    // as far as the elements.
    OBJECT o = Cleared();
    std::memcpy(o.catalog, "DEMO", 4);
    const OBJECT before = o;
    EXPECT_EQ(o.SetCatalogItem(kAppliances, 0, 0, 0, 0), 0);
    // The missing element has to be noticed before the first field is written, or the record would
    // be left half changed.
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
}

TEST_F(ObjectFromCatalog, WallTakesItsKindSettingsOverTheBlock) {
    // The block asks for layer 6, but a wall's kind setting puts it on 0. The kind sets no
    // priority for walls, so the block's 77 stands.
    BLOCK* b = UseBlock(kAppliances, 2);
    b->kind = OBJTYPE_WALL;
    b->layer = 6;
    b->drawingAltitude = 77;
    OBJECT o;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kAppliances, 2, 0, 0, 0), 1);
    EXPECT_EQ(+o.kind, OBJTYPE_WALL);
    EXPECT_EQ(+o.layer, 0);
    EXPECT_EQ(o.state & (kObjJoinable | kObjOwnColours | kObjCatalogued),
              kObjJoinable | kObjOwnColours | kObjCatalogued);
    EXPECT_EQ(+o.priority, 77);
    // The wall height and the size agree, both at the element's height.
    EXPECT_EQ(+o.wallHeight, 600);
    EXPECT_EQ(+o.size.z, 600);
}

TEST_F(ObjectFromCatalog, LayerFromTheBlock) {
    for (uint8_t layer : {uint8_t(0), uint8_t(5), uint8_t(31), uint8_t(32), uint8_t(128)}) {
        // Set before the object is made, since the layer is read from the catalogue at that
        // moment. Values up to 31 are kept; 32 and 128 become 31.
        UseBlock(kAppliances, 1)->layer = layer;
        OBJECT o;
        ASSERT_EQ(o.InitFromCatalog("DEMO", kAppliances, 1, 0, 0, 0), 1);
        EXPECT_EQ(+o.layer, layer <= 31 ? layer : 31) << int(layer);
    }
}

TEST_F(ObjectFromCatalog, PricedLinearPiecesBecomeListItems) {
    BLOCK* b = UseBlock(kLinear, 0);
    // The conversion tested here needs a priced linear block. Both conditions are checked first,
    // so changed demo data fails here and not in the rows below.
    ASSERT_EQ(+b->kind, 6);
    ASSERT_NE(b->flags & BLOCKF_PRICED, 0);
    b->pricing = 29;
    // Mode 1 makes a standard item without drawings, with 0x0900 set. Mode 0 keeps a drawn linear
    // piece that carries the drawn mark and is no longer priced.
    struct Case {
        int listItemMode;
        uint8_t kind;
        uint16_t priced;
        uint32_t drawnMark;
        bool drawings;
    } cases[] = {{1, OBJTYPE_STANDARD, 0x0900, 0, false},
                 {0, OBJTYPE_LINEAR, 0, kObj2ListItemDrawn, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.listItemMode);
        OBJECT o;
        ASSERT_EQ(o.InitFromCatalog("DEMO", kLinear, 0, 0, 0, k.listItemMode), 1);
        EXPECT_EQ(+o.kind, k.kind);
        EXPECT_EQ(o.blockFlags & 0x0900, k.priced);
        EXPECT_EQ(o.flags2 & kObj2ListItemDrawn, k.drawnMark);
        EXPECT_EQ(o.drawing2D != -1, k.drawings);
        EXPECT_EQ(o.drawing3D != -1, k.drawings);
    }
    // Another price unit kind keeps the piece as it is.
    b->pricing = 28;
    OBJECT o;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kLinear, 0, 0, 0, 1), 1);
    EXPECT_EQ(+o.kind, OBJTYPE_LINEAR);
    // The flags are still the block's own: the priced bit is set and the other bit of 0x0900 is
    // not.
    EXPECT_EQ(o.blockFlags & 0x0900, +kObjBlockPriced);
}

TEST_F(ObjectFromCatalog, BlockChoiceFromTheReference) {
    // A block with coded elements names its first finish choice in the element references.
    BLOCK* b = UseBlock(kAppliances, 3);
    const ELEMENT e = Element(kAppliances, 3, 0);
    // Both answers below rest on this reference, so it is checked before anything else.
    ASSERT_STREQ(e.reference, "FRIGO");
    // Without a finish type the reference is not searched.
    b->flags2 |= 0x2000;
    OBJECT o;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kAppliances, 3, 0, 0, 0), 1);
    EXPECT_EQ(+o.blockChoices[0], -1);
    // With one, the code after the block code names the choice (none here: -1 stays).
    b->finishTypes[0] = 0;
    ASSERT_EQ(o.InitFromCatalog("DEMO", kAppliances, 3, 0, 0, 0), 1);
    EXPECT_EQ(+o.blockChoices[0], -1);
}

TEST_F(ObjectFromCatalog, ByReference) {
    OBJECT o;
    EXPECT_EQ(o.InitFromReference("DEMO", "MB1P045", 0, 0), 1);
    EXPECT_STREQ(o.reference, "MB1P045");
    EXPECT_EQ(+o.category, kBase);
    EXPECT_EQ(+o.size.x, 450);
    // Found among the elements: no model, no finish type index, and the search's block
    // choice (none) replaces whatever the element gave.
    EXPECT_EQ(+o.model, -1);
    EXPECT_EQ(+o.blockChoices[0], -1);
    for (int i = 0; i < kObjectChoiceCount; ++i)
        EXPECT_EQ(+o.modelChoices[i], -1);
    // An unknown reference, an empty one and an unknown catalogue each answer 0.
    EXPECT_EQ(o.InitFromReference("DEMO", "NOSUCHREF", 0, 0), 0);
    EXPECT_EQ(o.InitFromReference("DEMO", "", 0, 0), 0);
    EXPECT_EQ(o.InitFromReference("NOSUCH", "MB1P045", 0, 0), 0);
}

TEST_F(ObjectFromCatalog, ByReferenceWithAPlacement) {
    // A size of -1 keeps the element's own. An altitude type of -1 keeps the block's altitude and
    // type, so the 1500 given in the last row is ignored and the object hangs at 2160.
    struct Case {
        const char* what;
        int width, depth, height, altitude, altitudeType;
        double degrees;
        int open;
        int32_t wantWidth, wantDepth, wantHeight, wantAltitude;
        int wantAltitudeType;
    } cases[] = {
        {"all given", 500, 300, 700, 1500, 0, 90, 1, 500, 300, 700, 1500, 0},
        {"sizes kept", -1, -1, -1, 1500, 0, 0, 0, 300, 330, 720, 1500, 0},
        {"block altitude kept", 450, -1, -1, 1500, -1, 45, 0, 450, 330, 720, 2160, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o;
        // The three sizes come first, then x, y and altitude. The position is the same in all rows
        // and is taken over whatever is kept of the sizes.
        ASSERT_EQ(o.InitFromReferenceAt("DEMO", "MH1P030", 0, k.width, k.depth, k.height, 1000,
                                        -200, k.altitude, k.altitudeType, k.degrees, k.open, 0),
                  1);
        EXPECT_EQ(+o.size.x, k.wantWidth);
        EXPECT_EQ(+o.size.y, k.wantDepth);
        EXPECT_EQ(+o.size.z, k.wantHeight);
        EXPECT_EQ(+o.pos.x, 1000);
        EXPECT_EQ(+o.pos.y, -200);
        EXPECT_EQ(+o.pos.z, k.wantAltitude);
        EXPECT_EQ(+o.altitudeType, k.wantAltitudeType);
        // Degrees go in and radians are stored: 90 becomes about 1.5708.
        EXPECT_NEAR(+o.angle, k.degrees * M_PI / 180, 1e-12);
        EXPECT_EQ((o.state & kObjOpen) != 0, k.open != 0);
    }
    OBJECT o;
    EXPECT_EQ(o.InitFromReferenceAt("DEMO", "NOSUCHREF", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(ObjectFromCatalog, FromASelectionLikeAnotherObject) {
    OBJECT like;
    ASSERT_EQ(like.InitFromCatalog("DEMO", kBase, 0, 3, 0, 0), 1);
    // The selection is handed over as raw bytes, so the test writes the fields at their offsets.
    // Three two-byte values starting at category cover category, block and element; the element of
    // -1 names none.
    uint8_t selection[sizeof(COMPONENT)] = {};
    const int16_t fields[3] = {kBase, 0, -1};
    std::memcpy(selection + offsetof(COMPONENT, category), fields, sizeof fields);
    // The selection asks for the element by index: the model's asked element.
    const uint16_t byIndex = COMPF_BY_INDEX;
    std::memcpy(selection + offsetof(COMPONENT, flags), &byIndex, 2);
    // Index 3 in the same block is the model's own element, so the new object must end up with the
    // model's reference.
    like.askedElement = 3;
    const uint8_t original[sizeof(COMPONENT)] = {};
    OBJECT o;
    ASSERT_EQ(o.InitFromSelectionLike("DEMO", selection, &like, 0), 1);
    EXPECT_STREQ(o.reference, like.reference);
    // The caller's selection record is left as it was.
    int16_t element;
    std::memcpy(&element, selection + offsetof(COMPONENT, element), 2);
    // The index found through the model must not be written back into the caller's bytes.
    EXPECT_EQ(element, -1);
    (void)original;

    // No category, no block, no catalogue: nothing made.
    const int16_t noCategory[3] = {-1, 0, 0};
    std::memcpy(selection + offsetof(COMPONENT, category), noCategory, sizeof noCategory);
    EXPECT_EQ(o.InitFromSelectionLike("DEMO", selection, &like, 0), 0);
    const int16_t noBlock[3] = {kBase, 30, 0};
    std::memcpy(selection + offsetof(COMPONENT, category), noBlock, sizeof noBlock);
    EXPECT_EQ(o.InitFromSelectionLike("DEMO", selection, &like, 0), 0);
    // Category and block are made valid again, so the next failure can come from the catalogue's
    // name alone.
    std::memcpy(selection + offsetof(COMPONENT, category), fields, sizeof fields);
    EXPECT_EQ(o.InitFromSelectionLike("NOSUCH", selection, &like, 0), 0);
    EXPECT_EQ(o.InitFromSelectionLike("DEMO", nullptr, &like, 0), 0);

    // An index far beyond the block, so that a choice still made by index could not lead to the
    // element expected below.
    like.askedElement = 40;
    // A selection by nearest width: the element nearest the model's width.
    const uint16_t nearest = COMPF_NEAREST_W;
    std::memcpy(selection + offsetof(COMPONENT, flags), &nearest, 2);
    // 340 lies 10 from a width of 350 and 40 from 300, so the nearest element is MB1P035.
    like.size.x = 340;
    ASSERT_EQ(o.InitFromSelectionLike("DEMO", selection, &like, 0), 1);
    EXPECT_STREQ(o.reference, "MB1P035");
}

} // namespace
