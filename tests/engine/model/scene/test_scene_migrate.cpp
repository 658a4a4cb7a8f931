// Scene file migrations: old headers (file formats 4 to 6), older record sizes of the saved
// lists and the repairs by data version. The old records are built from their documented
// offsets.
#include "engine/base/measureunit.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "platform/kernel/profile.h"
#include "tests/engine/model/scene/record_fields.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/damage.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace recordfields;

// One row of a conversion table. The test writes value at offset from in the old record with the
// width fromType, converts, then reads offset to with the width toType and compares it with
// expected. Rows are independent, so a new field needs a new row and no new code, as long as its
// bytes overlap no other row's.
struct Field {
    int from;
    Type fromType;
    int to;
    // The two widths may differ, and then the row also fixes how the value is widened. A W of -5
    // at 485 stays -5 in the D at 44, so it is sign-extended, while the W of -1 at 955 becomes
    // 65535 in the D at 36, so it is zero-extended.
    Type toType;
    // A double holds every 32-bit integer exactly, so one column serves the integer and the
    // floating-point rows and the comparison can be exact.
    double value;
    // Differs from value where the conversion changes the number. The W at 190 holds -1536, whose
    // unsigned reading is 65536 - 1536 = 64000. The B at 912 holds 255, which comes out as -1
    // after sign extension. The F at 1573 keeps the rounding of a float, hence double(1.1f).
    double expected;
};

// Old header fields and their places in the current header (16-bit values sign- or
// zero-extended as documented).
const Field kHeaderFields[] = {
    {4, D, 4, D, 1000000, 1000000},
    {8, D, 8, D, 2000000, 2000000},
    {1914, D, 12, D, 3000000, 3000000},
    {2006, D, 16, D, 77, 77},
    {32, W, 24, W, 1, 1},
    {1823, W, 26, W, 15, 15},
    {1476, D, 28, D, 0x20000000, 0x20000000},
    {1362, D, 32, D, 0x203, 0x203},
    {955, W, 36, D, -1, 65535},
    {673, D, 40, D, -1, -1},
    {485, W, 44, D, -5, -5},
    {487, W, 48, D, 2500, 2500},
    {489, D, 52, D, 9, 9},
    {497, W, 60, W, 3, 3},
    {499, D, 62, D, 10, 10},
    {509, D, 132, D, 0x10001, 0x10001},
    {525, W, 196, D, -600, -600},
    {529, W, 200, D, 4, 4},
    {533, D, 204, D, 5, 5},
    {541, W, 212, W, 6, 6},
    {557, D, 218, D, 7, 7},
    {569, W, 222, D, 100, 100},
    {589, W, 244, D, 120, 120},
    {609, W, 266, D, 30, 30},
    {611, W, 270, D, 35, 35},
    {653, W, 318, D, 14, 14},
    {571, D, 226, D, 0xFF, 0xFF},
    {669, D, 336, D, 0xAB, 0xAB},
    {579, W, 234, W, 2, 2},
    {663, W, 330, W, 8, 8},
    {1372, W, 340, D, -40, -40},
    {1382, W, 352, W, 9, 9},
    {1388, D, 358, D, 11, 11},
    {1890, W, 370, W, 12, 12},
    {1896, D, 376, D, 13, 13},
    {1480, B, 380, B, 2, 2},
    {182, Q, 387, Q, 10.0, 10.0},
    {931, Q, 413, Q, 10.0, 10.0},
    {947, Q, 429, Q, 1e6, 1e6},
    {190, W, 437, D, -1536, 64000},
    {192, W, 441, D, 4000, 4000},
    {194, W, 445, D, 2500, 2500},
    {1958, D, 451, D, -70000, -70000},
    {2002, D, 495, D, 80000, 80000},
    {1236, W, 523, D, -3, -3},
    {1244, Q, 537, Q, 0.5, 0.5},
    {1268, W, 561, D, 500, 500},
    {1276, W, 575, W, 1, 1},
    {1360, W, 683, W, 1, 1},
    {1352, W, 669, D, -50, -50},
    {1543, D, 685, D, 0x43, 0x43},
    {1563, D, 705, D, 0xC0C0C0, 0xC0C0C0},
    {1567, W, 709, D, -2, -2},
    {1571, W, 717, D, 7, 7},
    {1873, B, 721, B, 'F', 'F'},
    {1881, B, 729, B, 100, 100},
    {1845, Q, 5574, Q, 6.55957, 6.55957},
    {1819, D, 5582, D, 21, 21},
    {1825, D, 5586, D, 22, 22},
    {1900, W, 5590, W, 2, 2},
    {1370, W, 5592, W, 2, 2},
    {1573, F, 5594, Q, 1.1, double(1.1f)},
    {1621, F, 5626, Q, 5.5, 5.5},
    {1785, D, 5634, D, 23, 23},
    {1481, W, 5642, D, 42, 42},
    {1629, W, 5646, D, -1, -1},
    {1797, W, 5650, D, 3, 3},
    {912, B, 5662, D, 255, -1},
    {957, W, 5814, D, -100, -100},
    {965, Q, 5828, Q, 0.75, 0.75},
    {981, W, 5844, W, 5, 5},
    {983, W, 5846, W, 6, 6},
    {1073, B, 5888, D, 1, 1},
    {985, D, 5892, D, 1234, 1234},
    {1009, Q, 5920, Q, 0.25, 0.25},
    {1065, W, 5928, D, -65, -65},
    {1049, Q, 6072, Q, 1.5, 1.5},
    {1162, B, 6432, D, 1, 1},
    {1074, W, 6504, D, -9, -9},
    {1078, W, 6512, D, 19, 19},
    {1098, W, 6546, D, 29, 29},
    {1134, W, 6610, D, -39, -39},
    {1154, W, 6472, D, 49, 49},
    {1138, Q, 6616, Q, 2.5, 2.5},
    {225, W, 6976, D, -2000, -2000},
    {229, W, 6984, D, 5, 5},
    {233, Q, 6990, Q, 1.5707963, 1.5707963},
    {261, B, 7018, B, 3, 3},
    {262, B, 7019, B, 1, 1},
    {267, W, 7024, W, 4, 4},
    {343, W, 7100, D, -1500, -1500},
    {351, Q, 7114, Q, 0.1, 0.1},
    {380, B, 7143, B, 1, 1},
    {385, W, 7148, W, 2, 2},
    // list headers: count of lists 0, 1, 3, 5, 6, 7, 9, 10, 12, 13, 14, 16, 17, 18
    {12, D, 11320, D, 101, 101},
    {36, D, 11340, D, 102, 102},
    {76, D, 11380, D, 103, 103},
    {116, D, 11420, D, 104, 104},
    {156, D, 11440, D, 105, 105},
    {1725, D, 11460, D, 106, 106},
    {1765, D, 11500, D, 107, 107},
    {1631, D, 11520, D, 108, 108},
    {1671, D, 11560, D, 109, 109},
    {136, D, 11580, D, 110, 110},
    {1483, D, 11600, D, 111, 111},
    {1523, D, 11640, D, 112, 112},
    {1918, D, 11660, D, 113, 113},
    {1938, D, 11680, D, 114, 114},
};

// Estimate block fields and their places in the current header.
const Field kEstimateFields[] = {
    {56, W, 762, W, 3, 3},        {138, W, 833, W, 2001, 2001}, {146, W, 841, W, 2002, 2002},
    {198, W, 893, W, 2003, 2003}, {276, W, 931, W, 2, 2},       {278, W, 933, W, 4, 4},
    {280, W, 935, W, 5, 5},       {406, W, 1061, W, 3, 3},      {3846, W, 4501, W, 2004, 2004},
    {3852, W, 4507, W, 7, 7},     {3866, W, 4521, W, 8, 8},     {3992, W, 4647, W, 2, 2},
    {4224, B, 4879, B, 9, 9},
};

// Input of ConvertOldHeader: the old header and its estimate block, both zeroed. A test sets just
// the bytes it is about, and the rest reads as zero. A data version of zero counts as an old one,
// so tests that go through PrepareOldHeader have to write offset 1823.
struct OldHeader {
    std::vector<uint8_t> header = std::vector<uint8_t>(SCENE::kOldHeaderSize, 0);
    std::vector<uint8_t> block = std::vector<uint8_t>(SCENE::kOldEstimateBlockSize, 0);
};

// Raw memory for the header part of a scene. No constructor runs and new uint8_t[] leaves the
// bytes unset, so whatever a test reads must have been written by ConvertOldHeader. There are
// kSceneSize bytes behind the pointer, which means code that reaches past the header must not be
// called on it.
struct SceneBuffer {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kSceneSize]};
    SCENE* scene() { return reinterpret_cast<SCENE*>(bytes.get()); }
};

// Fills every listed old field at once and checks all of them after a single conversion, so a
// field read from a neighbour's offset shows up as a wrong number. Text, VAT coefficients and
// billbook lines are set separately because the tables carry numbers alone.
TEST(SceneMigrateHeader, ConvertsEveryDocumentedField) {
    OldHeader old;
    for (const Field& f : kHeaderFields)
        Put(old.header.data(), f.from, f.fromType, f.value);
    for (const Field& f : kEstimateFields)
        Put(old.block.data(), f.from, f.fromType, f.value);
    // These two stay out of the table because their conversion is neither an exact copy nor a
    // plain widening. They are floats in the old header, and the result is checked against the
    // decimal value further down.
    Put(old.header.data(), 1902, F, 1.196);
    Put(old.header.data(), 1906, F, 1.055);
    // The lengths of these copies count the terminating zero: "cm" takes 3 bytes and "FRF" takes
    // 4.
    std::memcpy(&old.header[176], "cm", 3);
    std::memcpy(&old.header[913], "m", 2);
    std::memcpy(&old.header[1829], "FRF", 4);
    std::memcpy(&old.header[2010], "client@example.org", 19);
    std::memcpy(&old.block[24], "INT-1", 6);
    std::memcpy(&old.block[58], "EST-9", 6);
    std::memcpy(&old.block[90], "U01", 4);
    // Twelve lines are offered although the scene keeps ten. Each line starts with its own number,
    // 1 to 12, so the check below can tell both the order and the place of the lines that were
    // kept.
    std::vector<uint8_t> lines(12 * SCENE::kBillbookLineSize);
    for (int i = 0; i < 12; ++i)
        lines[size_t(i) * SCENE::kBillbookLineSize] = uint8_t(i + 1);

    SceneBuffer b;
    // A non-zero filling makes leftovers visible. A byte that the conversion forgets to set would
    // read 0x77 instead of the zero expected at the end of the test.
    std::memset(b.bytes.get(), 0x77, kSceneSize);
    SCENE::PrepareOldHeader(old.header.data()); // data version 15: leaves the header alone
    b.scene()->ConvertOldHeader(old.header.data(), old.block.data(), lines.data(), 12);
    const SCENE* s = b.scene();

    for (const Field& f : kHeaderFields)
        EXPECT_EQ(Get(s, f.to, f.toType), f.expected) << "old offset " << f.from;
    for (const Field& f : kEstimateFields)
        EXPECT_EQ(Get(s, f.to, f.toType), f.expected) << "block offset " << f.from;
    // The unary plus turns the member into a plain value before the macro binds a reference to it.
    // Record members can sit at odd offsets, as the 8-byte value at 387 does, and a reference to
    // such a member would be misaligned. It also makes small integers print as numbers.
    EXPECT_EQ(+(s->headerSize), kSceneSize);
    EXPECT_STREQ(s->unitLabel, "cm");
    EXPECT_STREQ(s->lengthLabel, "m");
    EXPECT_STREQ(s->currency, "FRF");
    EXPECT_STREQ(s->email, "client@example.org");
    EXPECT_STREQ(s->estimateInternalNumber, "INT-1");
    EXPECT_STREQ(s->estimateNumber, "EST-9");
    EXPECT_STREQ(s->userCode, "U01");
    // VAT coefficients kept to five decimals, not the float's own value.
    EXPECT_NEAR(+(s->vatCoefficients[0]), 1.196, 1e-12);
    EXPECT_NEAR(+(s->vatCoefficients[1]), 1.055, 1e-12);
    // Widening the float 1.196f directly gives a double slightly off 1.196. This line makes sure
    // that the rounding to decimals has really happened, which the tolerance above would show less
    // plainly.
    EXPECT_NE(+(s->vatCoefficients[0]), double(1.196f));
    EXPECT_EQ(+(s->vatCoefficients[2]), 0.0);
    // Ten billbook lines at most.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(+(s->billbook[i * SCENE::kBillbookLineSize]), i + 1);
    // Nothing of the former record is left: unlisted fields are zero.
    EXPECT_EQ(+(s->field200), 4);
    // None of these members is the target of a row in the two tables, so they have no old value to
    // take and must come out as zero rather than as the 0x77 filling.
    EXPECT_EQ(+(s->currentPath), 0);
    EXPECT_EQ(+(s->reserved5666[0]), 0);
    EXPECT_EQ(+(s->oldFields[0]), 0);
    EXPECT_EQ(+(s->crashMargin), 0);
}

// The header is all zero here, so the ones and the 1901 dates can come from nowhere but the block
// that InitOldEstimateBlock filled. This is the route for an old file that carries no estimate
// block: the block is made up first and then converted like a real one.
TEST(SceneMigrateHeader, WithoutEstimateBlockTheNewSceneDefaults) {
    OldHeader old;
    SCENE::InitOldEstimateBlock(old.block.data());
    SceneBuffer b;
    b.scene()->ConvertOldHeader(old.header.data(), old.block.data(), nullptr, 0);
    const SCENE* s = b.scene();
    EXPECT_EQ(+(s->statusRank), 1);
    EXPECT_EQ(+(s->statusReason), 1);
    EXPECT_EQ(+(s->topic), 1);
    EXPECT_EQ(+(s->estimateVersion), 1);
    EXPECT_STREQ(s->decisionWeek, "999999");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(+(s->extraInfoChoices[i]), 1);
    EXPECT_EQ(+(s->customer.title), 1);
    EXPECT_EQ(+(s->customerAddress.country), 1);
    EXPECT_EQ(+(s->deliveryContact.title), 1);
    EXPECT_EQ(+(s->deliveryAddress.country), 1);
    // Each offset starts a date of three 16-bit values: year, month and day, two bytes apart. The
    // default is 1901, 1, 1. Most of the offsets are odd, so the values are read through Get
    // instead of a pointer to int16_t.
    for (int off : {833, 841, 847, 887, 893, 4501}) {
        EXPECT_EQ(Get(s, off, W), 1901) << off;
        EXPECT_EQ(Get(s, off + 2, W), 1) << off;
        EXPECT_EQ(Get(s, off + 4, W), 1) << off;
    }
    // With a null pointer and a line count of 0 the billbook must still be cleared, since the
    // buffer itself was not.
    for (uint8_t c : s->billbook)
        EXPECT_EQ(c, 0);
}

// PrepareOldHeader works inside the old header, before the conversion. For data versions up to 10
// it widens three pairs of 16-bit coordinates from 461 and three from 473 into 32-bit pairs from
// 1958 and 1982, which are the places ConvertOldHeader reads. Skipping the call would lose the
// centres of such files.
TEST(SceneMigrateHeader, OldViewCentresMoveToTheirWideFields) {
    struct Case {
        int16_t dataVersion;
        bool moved;
    };
    for (const Case& c : {Case{10, true}, Case{4, true}, Case{11, false}}) {
        OldHeader old;
        Put(old.header.data(), 1823, W, c.dataVersion);
        for (int i = 0; i < 3; ++i) {
            // The four values differ in size and sign, so swapped coordinates, swapped groups or a
            // missing sign extension would each give a wrong number.
            Put(old.header.data(), 461 + 4 * i, W, -(10 + i));
            Put(old.header.data(), 463 + 4 * i, W, 20 + i);
            Put(old.header.data(), 473 + 4 * i, W, 30 + i);
            Put(old.header.data(), 475 + 4 * i, W, -(40 + i));
        }
        // For version 11 the entire header is compared with this copy, because a later header must
        // pass through without a single byte changed.
        const std::vector<uint8_t> before = old.header;
        SCENE::PrepareOldHeader(old.header.data());
        if (!c.moved) {
            EXPECT_EQ(old.header, before);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            const int k = i == 2 ? 2 : 1; // the perspective's values are doubled
            EXPECT_EQ(Get(old.header.data(), 1958 + 8 * i, D), -(10 + i) * k) << i;
            EXPECT_EQ(Get(old.header.data(), 1962 + 8 * i, D), (20 + i) * k) << i;
            EXPECT_EQ(Get(old.header.data(), 1982 + 8 * i, D), (30 + i) * k) << i;
            EXPECT_EQ(Get(old.header.data(), 1986 + 8 * i, D), -(40 + i) * k) << i;
        }
        SceneBuffer b;
        b.scene()->ConvertOldHeader(old.header.data(), old.block.data(), nullptr, 0);
        // Followed through both steps: the third centre has x = -(10 + 2) = -12 at offset 469, is
        // doubled to -24 at 1974 and lands in zoomCentre[2][0]. The second one is not doubled, so
        // zoomSecond[1][1] stays -(40 + 1) = -41.
        EXPECT_EQ(+(b.scene()->zoomCentre[2][0]), -24);
        EXPECT_EQ(+(b.scene()->zoomSecond[1][1]), -41);
    }
}

TEST(SceneMigrateRecords, OldGeneric) {
    uint8_t old[kGenericOldSize] = {};
    std::memcpy(old, "Cuisine", 8);
    // The nine characters take up bytes 31 to 39 and leave no room for a terminating zero. The
    // next byte is the 7 of the key at 40, so a converter that copied up to a zero would run on
    // into it. The new field is longer and has to be terminated by the conversion.
    std::memcpy(old + 31, "DEMOCATXY", 9); // a name that fills its field
    Put(old, 40, W, 7);
    Put(old, 42, W, -1);
    std::memcpy(old + 44, "MOD1", 5);
    old[53] = 0x42;
    Put(old, 54, W, 0x9);
    Put(old, 56, W, 12);
    std::memcpy(old + 58, "K2", 3);
    Put(old, 67, W, 720);
    for (int i = 69; i < kGenericOldSize; ++i)
        old[i] = 0xCC; // not read
    GENERIC g;
    // The target starts out dirty, so the loop at the end can prove that the bytes behind the
    // nine-character name were cleared and not just terminated.
    std::memset(&g, 0x55, sizeof g);
    SCENE::ConvertOldGeneric(&g, old);
    EXPECT_STREQ(g.name, "Cuisine");
    EXPECT_STREQ(g.catalogName, "DEMOCATXY");
    EXPECT_EQ(+(g.key), 7);
    EXPECT_EQ(+(g.model), -1);
    EXPECT_STREQ(g.modelCode, "MOD1");
    EXPECT_EQ(+(g.catalogByte), 0x42);
    EXPECT_EQ(+(g.flags), 0x9);
    EXPECT_EQ(+(g.modelNumber), 12);
    EXPECT_STREQ(g.catalogCode, "K2");
    EXPECT_EQ(+(g.height), 720);
    for (size_t i = 10; i < sizeof g.catalogName; ++i)
        EXPECT_EQ(+(g.catalogName[i]), 0);
}

// An old heading record that FromOldRecord accepts. Topics and the generic are single signed
// bytes, so 0xFF stands for -1, and the discount percentage and VAT coefficients are floats. The
// tail must remain zero, because it is what tells a real old heading from other data.
std::vector<uint8_t> OldHeading() {
    std::vector<uint8_t> old(kHeadingOldSize, 0);
    std::memcpy(old.data(), "Meubles", 8);
    old[32] = 3;
    old[33] = 0xFF;
    Put(old.data(), 36, D, 0x5);
    old[52] = 0xFF; // generic -1
    Put(old.data(), 53, D, 0x100001);
    old[57] = 2;
    Put(old.data(), 61, F, 12.5);
    Put(old.data(), 65, Q, 99.99);
    Put(old.data(), 73, F, 1.196);
    Put(old.data(), 77, F, 1.055);
    old[85] = 2;
    return old;
}

TEST(SceneMigrateRecords, OldHeading) {
    auto old = OldHeading();
    HEADING h;
    std::memset(&h, 0x55, sizeof h);
    h.FromOldRecord(old.data());
    EXPECT_STREQ(h.name, "Meubles");
    EXPECT_EQ(+(h.topics[0]), 3);
    EXPECT_EQ(+(h.topics[1]), -1);
    EXPECT_EQ(+(h.masks[0]), 0x5u);
    EXPECT_EQ(+(h.generic), -1);
    EXPECT_EQ(+(h.flags), 0x100001u);
    EXPECT_EQ(+(h.sortKeys[0]), 2);
    // 12.5 has an exact float form, so it survives the widening unchanged. The VAT values have
    // none, which is why they are compared with a tolerance after their rounding to decimals.
    EXPECT_DOUBLE_EQ(+(h.discountPercent), 12.5);
    EXPECT_EQ(+(h.discountAmount), 99.99);
    EXPECT_NEAR(+(h.vat[0]), 1.196, 1e-12);
    EXPECT_NEAR(+(h.vat[1]), 1.055, 1e-12);
    EXPECT_EQ(+(h.vat[2]), 0.0);
    EXPECT_EQ(+(h.type), 2);
    for (uint8_t c : h.reserved)
        EXPECT_EQ(c, 0);

    // Bytes in the unused tail: not an old heading, nothing is taken over.
    old[127] = 1;
    // h still holds the heading converted above. The refusal therefore has to clear the record as
    // well, not merely return early, or the old name and amounts would remain in it.
    h.FromOldRecord(old.data());
    const HEADING zero{};
    EXPECT_EQ(std::memcmp(&h, &zero, sizeof h), 0);
}

// ---------------------------------------------------------------------------------------
// Lists and data versions on a scene in memory.

class SceneMigrate : public ::testing::Test {
  protected:
    // Gives the scene values that need no repair: a currency rate, VAT coefficients and a creation
    // version that are not zero. A test of one of those repairs has to zero the field itself.
    // Tests that replace s by another NewTestScene start without these settings and set again what
    // they need.
    void SetUp() override {
        s = NewTestScene();
        s->format = 7;
        s->compatibility = 1;
        s->currencyRate = 1.0;
        s->creationDataVersion = 21;
        for (int i = 0; i < 3; ++i)
            s->vatCoefficients[i] = 1.2;
    }
    void TearDown() override { FreeTestScene(s); }

    // Remakes saved list n empty with another item size.
    void Resize(int n, int itemSize) {
        // The grow step is read before Destroy and handed to Create, so the remade list differs in
        // its item size alone. Its former items are gone.
        LIST* l = s->UseMember(n);
        int step = l->growStep;
        l->Destroy();
        l->Create(step, itemSize);
    }
    // VLIST joins a list of clusters with a list of items, while UseMember gives the address of
    // one list. The cast therefore relies on the scene keeping the items list right behind its
    // cluster list. The pointer stays tied to s and must be fetched again after the scene is
    // replaced.
    VLIST* Keys() { return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters)); }
    VLIST* Blobs() { return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraBlobClusters)); }
    // n current objects with ids 100, 101 ...
    void AddObjects(int n) {
        // A failed ASSERT leaves this helper and not the test that called it, so the caller goes
        // on with fewer objects.
        for (int i = 0; i < n; ++i)
            ASSERT_GE(AddTestObject(s, 100 + i), 0);
    }
    // Runs the two migration steps in their required order: MigrateListItems brings the records to
    // the current size, then MigrateByDataVersion repairs fields through the current structures.
    // Gives -1 when the first step refuses a list, otherwise the second step's code, where 0 is
    // success and 2002 a refused scene.
    int Migrate(int version) {
        s->dataVersion = int16_t(version);
        if (!s->MigrateListItems()) return -1;
        return s->MigrateByDataVersion();
    }

    SCENE* s = nullptr;
};

// Takes 512-byte objects through the 583-byte layout to the current 1051 bytes. The two steps are
// called separately instead of through Migrate, so the state between them can be checked: the
// prices are still hundredths and the ids still zero.
TEST_F(SceneMigrate, Version11ObjectsGoThroughBothLayouts) {
    s->dataVersion = 11;
    Resize(kMemberObjects, OBJECT::kOldSize512);
    Resize(kMemberGenerics, kGenericOldSize);
    Resize(kMemberHeadings, kHeadingOldSize);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> r(OBJECT::kOldSize512, 0);
        Put(r.data(), 124, B, 7);             // kind
        Put(r.data(), 136, W, i);             // order
        Put(r.data(), 140, W, -1);            // host
        // Prices of 250, 500 and 750 hundredths. The first step just carries the integer along in
        // carried[2]. The second turns it into the doubles 2.5, 5.0 and 7.5.
        Put(r.data(), 246, D, 250 * (i + 1)); // price in hundredths
        Put(r.data(), 460, F, 4.5);           // cost price
        Put(r.data(), 397, W, 0x8);           // placement flags
        std::memcpy(&r[0], "DEMO", 5);
        ASSERT_TRUE(s->UseMember(kMemberObjects)->AddItem(r.data()));
        // The records go straight into the list, so nothing has made their extra-data clusters.
        // Each object needs one of its own, even if empty, because the clusters are matched to the
        // objects by rank.
        ASSERT_TRUE(Keys()->AddCluster(nullptr, 0));
    }
    uint8_t g[kGenericOldSize] = {};
    std::memcpy(g + 31, "DEMO", 5);
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(g));
    auto heading = OldHeading();
    ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(heading.data()));

    ASSERT_EQ(s->MigrateListItems(), 1);
    EXPECT_EQ(+(s->UseMember(kMemberObjects)->itemSize), 1051);
    EXPECT_EQ(+(s->UseMember(kMemberGenerics)->itemSize), kGenericSize);
    EXPECT_EQ(+(s->UseMember(kMemberHeadings)->itemSize), kHeadingSize);
    ASSERT_EQ(s->GetObjectNb(), 3);
    for (int i = 0; i < 3; ++i) {
        const OBJECT* o = s->UseObject(i);
        EXPECT_STREQ(o->catalog, "DEMO");
        EXPECT_EQ(+(o->kind), 7);
        EXPECT_EQ(+(o->order), i);
        EXPECT_EQ(+(o->host), -1);
        EXPECT_EQ(+(o->id), 0);
        EXPECT_EQ(+(o->compType), 0);
        EXPECT_EQ(+(o->carried[2]), 250 * (i + 1));
        // The old record has a cost price but this test sets no purchase price. The value arrives
        // here by the copy that MigrateListItems makes for versions before 21.
        EXPECT_EQ(+(o->purchasePrice[0]), 4.5); // cost price copied over
    }
    EXPECT_STREQ(static_cast<GENERIC*>(s->UseMember(kMemberGenerics)->UseItem(0))->catalogName,
                 "DEMO");
    EXPECT_STREQ(static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0))->name, "Meubles");

    ASSERT_EQ(s->MigrateByDataVersion(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+(s->UseObject(i)->id), i);
        EXPECT_DOUBLE_EQ(+(s->UseObject(i)->price), 2.5 * (i + 1));
        // The flags come through unchanged at version 11. Version 6 would have had 0x10 added to
        // them, as SmallRepairsByVersion shows.
        EXPECT_EQ(+(s->UseObject(i)->putFlags), 0x8);
        EXPECT_EQ(+(s->UseObject(i)->modelChoices[8]), -1);
    }
    EXPECT_EQ(+(s->nextObjectId), 3);
}

// The data version decides which old record sizes are allowed. 512-byte objects pass at version 11
// but not at 12, 583-byte ones pass at 12 and 14 but not at 16, and 700 is no known size.
// Converting with the wrong layout would scatter the fields.
TEST_F(SceneMigrate, ItemSizesThatDoNotFitTheVersionAreRefused) {
    struct Case {
        int version;
        int member;
        int itemSize;
    };
    const Case cases[] = {
        {16, kMemberObjects, OBJECT::kOldSize583},
        {12, kMemberObjects, OBJECT::kOldSize512},
        {16, kMemberGenerics, kGenericOldSize},
        {16, kMemberHeadings, kHeadingOldSize},
        {14, kMemberObjects, 700},
    };
    for (const Case& c : cases) {
        FreeTestScene(s);
        s = NewTestScene();
        s->dataVersion = int16_t(c.version);
        // The list is left empty, so it is the item size alone that causes the refusal, even with
        // no record to convert.
        Resize(c.member, c.itemSize);
        EXPECT_EQ(s->MigrateListItems(), 0) << c.version << " " << c.member;
    }
}

// The limit lies between 20 and 21. Version 21 is tried first, while purchasePrice still holds its
// own 9.0; version 20 then overwrites it with the cost price 3.0. In the other order the 9.0 would
// already be gone.
TEST_F(SceneMigrate, PurchasePricesCopiedOnlyForOldVersions) {
    AddObjects(1);
    s->UseObject(0)->costPrice[0] = 3.0;
    s->UseObject(0)->costPrice[1] = 2.0;
    s->UseObject(0)->purchasePrice[0] = 9.0;
    s->dataVersion = 21;
    ASSERT_EQ(s->MigrateListItems(), 1);
    EXPECT_EQ(+(s->UseObject(0)->purchasePrice[0]), 9.0);
    s->dataVersion = 20;
    ASSERT_EQ(s->MigrateListItems(), 1);
    EXPECT_EQ(+(s->UseObject(0)->purchasePrice[0]), 3.0);
    EXPECT_EQ(+(s->UseObject(0)->purchasePrice[1]), 2.0);
}

// Before version 13 the ids are not kept: the objects made with 100 to 104 are renumbered 0 to 4
// by rank, and the counter drops from 900 to 5 so that the next object gets a free id.
TEST_F(SceneMigrate, Version12FiveObjectsGetIdsInRankOrder) {
    AddObjects(5);
    s->nextObjectId = 900;
    ASSERT_EQ(Migrate(12), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(+(s->UseObject(i)->id), i);
    EXPECT_EQ(+(s->nextObjectId), 5);
    // A later version keeps its ids.
    FreeTestScene(s);
    s = NewTestScene();
    AddObjects(2);
    s->nextObjectId = 102;
    ASSERT_EQ(Migrate(13), 0);
    EXPECT_EQ(+(s->UseObject(1)->id), 101);
    EXPECT_EQ(+(s->nextObjectId), 102);
}

// Before version 15 a path point was three 16-bit coordinates and two spare bytes. It becomes
// three 32-bit coordinates and 16-bit flags, 14 bytes. Three points therefore grow from 3 * 8 = 24
// to 3 * 14 = 42 bytes, and the blobs stored behind them have to move.
TEST_F(SceneMigrate, Version14PathPointsWidened) {
    AddObjects(2);
    // Object 1 holds a 3-point path in the old 8-byte form, and a comment.
    const uint8_t key0[2] = {0, 0}, key1[2] = {1, 0};
    // Blob clusters follow the order of the keys: the path key comes first and owns blob cluster
    // 0, the comment key owns cluster 1. Adding the blobs the other way round would make the
    // comment a path.
    ASSERT_TRUE(Keys()->AddItemInCluster(key0, 1));
    ASSERT_TRUE(Keys()->AddItemInCluster(key1, 1));
    uint8_t old[24] = {};
    // The last point holds the extremes of a 16-bit value, which must keep their sign when widened
    // to 32 bits.
    const int16_t xyz[3][3] = {{-100, 200, 0}, {300, -400, 50}, {-32768, 32767, -1}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            Put(old, 8 * i + 2 * k, W, xyz[i][k]);
        old[8 * i + 6] = 0xAA; // the two bytes after the point are dropped
    }
    ASSERT_TRUE(Blobs()->AddCluster(old, 24));
    // Has a key other than the path's, so its 5 bytes must be left as they are while the path in
    // front of it grows.
    ASSERT_TRUE(Blobs()->AddCluster("note", 5));
    ASSERT_EQ(Migrate(14), 0);
    int32_t n = 0;
    auto* points = static_cast<POINT3D*>(s->UseObjectExtraData(1, 0, &n));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(n, 3);
    int32_t bytes = 0;
    Blobs()->UseCluster(0, &bytes);
    EXPECT_EQ(bytes, 42);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+(points[i].x), xyz[i][0]);
        EXPECT_EQ(+(points[i].y), xyz[i][1]);
        EXPECT_EQ(+(points[i].z), xyz[i][2]);
        EXPECT_EQ(+(points[i].flags), 0);
    }
    EXPECT_STREQ(s->UseObjectComment(1, 1), "note");
}

// Version 15 is the first with 14-byte points. Widening them again would cut the 28 bytes of these
// two points into 8-byte pieces and spoil every coordinate.
TEST_F(SceneMigrate, Version15PathsAreAlreadyWide) {
    AddObjects(1);
    POINT3D p[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(0, 0, p, 2));
    ASSERT_EQ(Migrate(15), 0);
    int32_t n = 0;
    auto* points = static_cast<POINT3D*>(s->UseObjectExtraData(0, 0, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(+(points[1].z), 6);
}

// Up to version 17 the price and base price come from the integers in carried[2] and carried[3],
// divided by 100: 1234 gives 12.34. From version 18 on those integers are ignored. Negative prices
// keep their sign.
TEST_F(SceneMigrate, PricesInPointsFromHundredths) {
    struct Case {
        int version;
        int32_t price, base;
        double expectedPrice, expectedBase;
    };
    const Case cases[] = {
        {17, -100, 0, -1.0, 0.0},
        {17, 250, 1234, 2.5, 12.34},
        {16, -250, -100, -2.5, -1.0},
        {18, -100, 500, 7.0, 8.0}, // a later version keeps the doubles
    };
    for (const Case& c : cases) {
        FreeTestScene(s);
        s = NewTestScene();
        AddObjects(1);
        OBJECT* o = s->UseObject(0);
        o->carried[2] = c.price;
        o->carried[3] = c.base;
        // Marker values that no case yields by division. They must be replaced at versions 16 and
        // 17, even where the integer is 0, and must survive at version 18.
        o->price = 7.0;
        o->basePrice = 8.0;
        ASSERT_EQ(Migrate(c.version), 0);
        EXPECT_DOUBLE_EQ(+(s->UseObject(0)->price), c.expectedPrice) << c.version << " " << c.price;
        EXPECT_DOUBLE_EQ(+(s->UseObject(0)->basePrice), c.expectedBase) << c.version;
    }
}

// Two repairs for versions up to 10. A currency of exactly two letters F in either case becomes
// "FRF", while "F" and "FFR" stay. The unit rank is worked out again from the millimetres per unit
// and passed on to the objects.
TEST_F(SceneMigrate, Version10CurrencyAndUnits) {
    struct Case {
        const char* currency;
        const char* expected;
    };
    const Case cases[] = {{"ff", "FRF"},  {"FF", "FRF"}, {"fF", "FRF"},
                          {"FFR", "FFR"}, {"F", "F"},    {"EUR", "EUR"}};
    for (const Case& c : cases) {
        FreeTestScene(s);
        s = NewTestScene();
        s->currencyRate = 1.0;
        std::strcpy(s->currency, c.currency);
        std::strcpy(s->currency2, c.currency);
        ASSERT_EQ(Migrate(10), 0);
        EXPECT_STREQ(s->currency, c.expected);
        EXPECT_STREQ(s->currency2, c.expected);
    }
    // A later version leaves "FF" alone.
    std::strcpy(s->currency, "ff");
    ASSERT_EQ(Migrate(11), 0);
    EXPECT_STREQ(s->currency, "ff");

    FreeTestScene(s);
    s = NewTestScene();
    s->currencyRate = 1.0;
    s->mmPerUnit = 10.0;
    // A wrong rank on purpose: it must be replaced by the one that belongs to mmPerUnit = 10.0.
    s->unitRank = 99;
    AddObjects(2);
    // A catalogued object gets unit 0 and shows the scene's rank in displayUnit. The other object,
    // without that state, takes the rank as its unit.
    s->UseObject(0)->state = kObjCatalogued;
    s->UseObject(0)->unit = 5;
    s->UseObject(1)->unit = 5;
    ASSERT_EQ(Migrate(10), 0);
    const int rank = MEASUREUNIT_RankFromStepSize(10.0);
    EXPECT_EQ(+(s->unitRank), rank);
    EXPECT_EQ(+(s->UseObject(0)->unit), 0);
    EXPECT_EQ(+(s->UseObject(0)->displayUnit), rank);
    EXPECT_EQ(+(s->UseObject(1)->unit), rank);
}

TEST_F(SceneMigrate, SmallRepairsByVersion) {
    AddObjects(1);
    OBJECT* o = s->UseObject(0);
    // All bits are set so that the result shows which ones the repair keeps: 0xFFFF becomes
    // 0x1007. For putFlags it is the reverse, a bit is added: 0x1 becomes 0x11.
    o->blockFlags4 = 0xFFFF;
    o->putFlags = 0x1;
    o->amount = 1234;
    o->packSize = 6;
    s->oldFields[0] = 1;
    s->oldFields[3757] = 1;
    // 0x43 loses the bits 0x42 and keeps 0x1, and the two percentages of that view become 100. The
    // second view has just 0x1 from the start, so its percentage stays 0.
    s->drawFlags[0] = 0x43;
    s->drawFlags[1] = 0x1;
    // Zero means that no creation version was recorded. The migration then enters the version the
    // scene came with, here 6, whereas the 17 set later in the test is kept.
    s->creationDataVersion = 0;
    ASSERT_EQ(Migrate(6), 0);
    // Fetched again because the migration may have rebuilt the object list, which would leave the
    // earlier pointer dangling.
    o = s->UseObject(0);
    EXPECT_EQ(+(o->blockFlags4), 0x1007);
    EXPECT_EQ(+(o->putFlags), 0x11);
    EXPECT_EQ(+(o->amount), 0);
    EXPECT_EQ(+(o->packSize), 1);
    EXPECT_EQ(+(s->oldFields[0]), 0);
    EXPECT_EQ(+(s->oldFields[3757]), 0);
    EXPECT_EQ(+(s->drawFlags[0]), 0x1u);
    EXPECT_EQ(+(s->viewPercentA[0]), 100);
    EXPECT_EQ(+(s->viewPercentB[0]), 100);
    EXPECT_EQ(+(s->viewPercentA[1]), 0);
    EXPECT_EQ(+(s->creationDataVersion), 6);
    EXPECT_EQ(+(s->format), 7);
    EXPECT_EQ(+(s->dataVersion), 21);
    EXPECT_EQ(+(s->compatibility), 1);

    // The current version changes none of them.
    o->blockFlags4 = 0xFFFF;
    o->putFlags = 0x1;
    o->amount = 5;
    s->oldFields[0] = 1;
    s->drawFlags[0] = 0x43;
    s->creationDataVersion = 17;
    ASSERT_EQ(Migrate(21), 0);
    o = s->UseObject(0);
    EXPECT_EQ(+(o->blockFlags4), 0xFFFF);
    EXPECT_EQ(+(o->putFlags), 0x1);
    EXPECT_EQ(+(o->amount), 5);
    EXPECT_EQ(+(s->oldFields[0]), 1);
    EXPECT_EQ(+(s->drawFlags[0]), 0x43u);
    EXPECT_EQ(+(s->creationDataVersion), 17);
}

// The saved light angle is turned by the perspective's angle plus a quarter turn and brought back
// into one full turn: 6.0 + 1.0 + 1.5708 = 8.5708, less 6.2832, gives about 2.2876. The live light
// follows only when the saved views are marked as valid.
TEST_F(SceneMigrate, Version5LightFollowsThePerspective) {
    const double start = 6.0;
    // The angle lies at byte 14 of a byte block, which is no proper address for a double, so it is
    // copied in and out with memcpy.
    std::memcpy(s->savedViewBlock + 14, &start, sizeof start);
    s->savedPerspective.h = 1.0;
    ASSERT_EQ(Migrate(5), 0);
    double angle;
    std::memcpy(&angle, s->savedViewBlock + 14, sizeof angle);
    EXPECT_NEAR(angle, std::fmod(start + 1.0 + M_PI / 2, 2 * M_PI), 1e-12);
    EXPECT_GE(angle, 0.0);
    EXPECT_EQ(+(s->viewBytes[0]), 'F');
    EXPECT_EQ(+(s->viewBytes[2]), 'F');
    // The saved copies were not marked valid: the live light is left as it was.
    EXPECT_EQ(+(s->store3D.light.horizontal), 0.0);

    std::memcpy(s->savedViewBlock + 14, &start, sizeof start);
    // Marks the saved copies as valid. The same turn now also reaches the live light, and as the
    // value is copied and not computed twice, the two can be compared exactly.
    s->savedElevation.flags = 1;
    ASSERT_EQ(Migrate(4), 0);
    std::memcpy(&angle, s->savedViewBlock + 14, sizeof angle);
    EXPECT_EQ(+(s->store3D.light.horizontal), angle);
}

// Zero stands for a missing value here. Zero VAT coefficients become 1.196 in the scene and in the
// headings while others are kept, a zero currency rate becomes 1.0, and the second currency is
// taken from the system's settings.
TEST_F(SceneMigrate, VatHeadingTypesAndCurrencyRate) {
    s->vatCoefficients[1] = 0.0;
    s->currencyRate = 0.0;
    std::strcpy(s->currency2, "XXX");
    HEADING h{};
    h.topics[0] = 3;
    h.generic = -1;
    h.vat[0] = 0.0;
    h.vat[1] = 1.1;
    HEADING none{};
    // A heading without a first topic but with a generic. Its type becomes 1, whereas the other
    // heading gets its type from topic 3.
    none.topics[0] = -1;
    none.generic = 2;
    ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
    ASSERT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&none));
    ASSERT_EQ(Migrate(8), 0);
    EXPECT_EQ(+(s->vatCoefficients[1]), 1.196);
    EXPECT_EQ(+(s->vatCoefficients[0]), 1.2);
    auto* h0 = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    auto* h1 = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(1));
    EXPECT_EQ(+(h0->vat[0]), 1.196);
    EXPECT_EQ(+(h0->vat[1]), 1.1);
    EXPECT_EQ(+(h0->type), TopicTypeFromTopic(3));
    EXPECT_EQ(+(h1->type), 1);
    EXPECT_EQ(+(s->currencyRate), 1.0);
    char expected[8] = {};
    // The expected text is read from the same profile entry as the migration's result, so the test
    // does not depend on the regional settings of the machine.
    GetProfileStringA("intl", "sCurrency", "", expected, sizeof expected);
    EXPECT_STREQ(s->currency2, expected);
}

// There is one key but two blob clusters. The surplus blob belongs to no key, so it can be dropped
// and the scene still loads. The opposite case, a key without its blob, is refused in the next
// test.
TEST_F(SceneMigrate, ExtraDataSurplusAndDamage) {
    AddObjects(2);
    const uint8_t key[2] = {1, 0};
    ASSERT_TRUE(Keys()->AddItemInCluster(key, 0));
    ASSERT_TRUE(Blobs()->AddCluster("a", 2));
    ASSERT_TRUE(Blobs()->AddCluster("surplus", 8));
    ASSERT_EQ(Migrate(21), 0);
    EXPECT_EQ(Blobs()->clusters.count, 1);
    EXPECT_STREQ(s->UseObjectComment(0, 1), "a");

    // A key store whose clusters do not hold together refuses the scene as it stands.
    auto* d = static_cast<INDEX*>(Keys()->clusters.UseItem(1));
    // The cluster now claims items 5 to 11 of a list that holds a single key. The check has to
    // come before any change: the data version stays 12 and the objects stay in place, so a
    // refused scene is not half migrated.
    d->count = 7;
    d->first = 5;
    s->dataVersion = 12;
    EXPECT_EQ(s->MigrateByDataVersion(), 2002);
    EXPECT_EQ(+(s->dataVersion), 12);
    EXPECT_EQ(+(s->GetObjectNb()), 2);
}

TEST_F(SceneMigrate, ExtraDataWithFewerBlobsThanKeysIsRefused) {
    AddObjects(1);
    const uint8_t key[2] = {1, 0};
    ASSERT_TRUE(Keys()->AddItemInCluster(key, 0));
    EXPECT_EQ(Migrate(21), 2002);
}

// After the repair the clusters cover the items without gap or overlap: the first starts at 0,
// each next one starts where the previous ends, and the last ends at the item count. For {0,2},
// {5,9}, {3,1} with 4 items this gives {0,2}, {2,0}, {2,2}, and 2 + 0 + 2 = 4.
TEST_F(SceneMigrate, GenericChoiceClustersRepaired) {
    struct Case {
        std::vector<INDEX> before;
        int items;
        std::vector<INDEX> after;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{{0, 2}, {2, 3}}, 5, {{0, 2}, {2, 3}}},                 // sound
        {{{3, 3}}, 4, {{0, 4}}},                                 // single cluster
        {{{1, -1}, {1, 3}}, 4, {{0, 1}, {1, 3}}},                // first count negative
        {{{0, 2}, {2, -4}}, 5, {{0, 2}, {2, 3}}},                // last count negative
        {{{5, 9}, {7, 2}, {9, 0}}, 6, {{0, 0}, {0, 2}, {2, 4}}}, // second start past the count
        {{{0, 2}, {5, 9}, {3, 1}}, 4, {{0, 2}, {2, 0}, {2, 2}}}, // a spoiled middle cluster
    };
    for (const Case& c : cases) {
        VLIST* v = reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
        // The same scene serves all cases, so both lists are emptied by their counts before the
        // next one is set up.
        v->clusters.count = 0;
        v->items.count = 0;
        std::vector<uint8_t> items(size_t(c.items) * kGenericChoiceSize, 0);
        // An empty vector may give a null data pointer, so the call is left out when a case has no
        // items.
        if (c.items) {
            ASSERT_TRUE(v->items.AddItems(items.data(), c.items));
        }
        for (const INDEX& d : c.before)
            ASSERT_TRUE(v->clusters.AddItem(&d));
        s->RepairGenericChoices();
        ASSERT_EQ(v->clusters.count, int(c.after.size()));
        for (size_t k = 0; k < c.after.size(); ++k) {
            auto* d = static_cast<INDEX*>(v->clusters.UseItem(int(k)));
            EXPECT_EQ(+(d->first), c.after[k].first) << k;
            EXPECT_EQ(+(d->count), c.after[k].count) << k;
        }
        EXPECT_EQ(v->CheckClusters(), 1);
    }
}

} // namespace

namespace {

// Damaged old records: seeded random bytes through every converter, and damaged extra-data
// and generic-choice descriptors through the repairs. Nothing may read or write outside the
// records (run under the sanitizers); the results are the documented ones.
TEST(SceneMigrateDamaged, RandomOldRecordsConvertWithoutHarm) {
    uint32_t seed = 12345;
    // A small generator with a fixed start: unsigned arithmetic wraps in a defined way, so each
    // run sees the same bytes and a failing round can be repeated. The result comes from the
    // middle bits, since the lowest bits of such a generator repeat quickly.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> header(SCENE::kOldHeaderSize), block(SCENE::kOldEstimateBlockSize);
        std::vector<uint8_t> lines(10 * SCENE::kBillbookLineSize);
        for (auto* v : {&header, &block, &lines})
            for (uint8_t& c : *v)
                c = next();
        SceneBuffer b;
        SCENE::PrepareOldHeader(header.data());
        // round % 12 asks for up to 11 lines although the buffer holds ten. The converter's limit
        // of ten keeps it inside the buffer, and a round with 0 lines is covered too.
        b.scene()->ConvertOldHeader(header.data(), block.data(), lines.data(), round % 12);
        EXPECT_EQ(b.scene()->headerSize, kSceneSize);
        // Random bytes seldom contain a zero at the right place, so this checks that the
        // conversion itself ends the text within its field.
        EXPECT_EQ(strnlen(b.scene()->unitLabel, 6) < 6, true);
        EXPECT_EQ(strnlen(b.scene()->email, 128) < 128, true);

        std::vector<uint8_t> r512(OBJECT::kOldSize512), r583(OBJECT::kOldSize583);
        for (uint8_t& c : r512)
            c = next();
        // The 583-byte record made here is the input of the next step, so damaged bytes pass
        // through both object layouts one after the other, as they do for a version 11 scene.
        OBJECT::ConvertFrom512(r583.data(), r512.data());
        OBJECT o;
        o.ConvertFrom583(r583.data());
        EXPECT_EQ(+(o.id), 0);
        EXPECT_LT(std::strlen(o.reference), sizeof o.reference);
        char name[40];
        EXPECT_LT(OBJECT::GetOldRecordName(r512.data(), name, sizeof name), 40);

        uint8_t g[kGenericOldSize], h[kHeadingOldSize];
        for (uint8_t& c : g)
            c = next();
        for (uint8_t& c : h)
            c = next();
        GENERIC generic;
        SCENE::ConvertOldGeneric(&generic, g);
        EXPECT_LT(std::strlen(generic.catalogName), sizeof generic.catalogName);
        HEADING heading;
        heading.FromOldRecord(h);
        EXPECT_EQ(+(heading.name[0]), 0); // a random tail is never zero: nothing taken over
    }
}

TEST_F(SceneMigrate, DamagedDescriptorsGiveAnErrorOrARepair) {
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Shifting by 8 leaves 24 bits, so the number is not negative before the remainder is
        // taken. The result runs from -4 to 7, enough to push a start or a count below zero as
        // well as past the end.
        return int32_t(seed >> 8) % 12 - 4;
    };
    for (int round = 0; round < 200; ++round) {
        FreeTestScene(s);
        s = NewTestScene();
        s->currencyRate = 1.0;
        AddObjects(3);
        // Key items and blob clusters as they should be, then descriptors spoiled.
        const uint8_t key0[2] = {0, 0};
        for (int rank = 0; rank < 3; ++rank) {
            ASSERT_TRUE(Keys()->AddItemInCluster(key0, rank));
            uint8_t points[16] = {1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 5, 0, 6, 0, 0, 0};
            // The middle path gets 13 bytes, which is one whole 8-byte point and 5 bytes over. The
            // other two have 16 bytes, exactly two points.
            ASSERT_TRUE(Blobs()->AddCluster(points, rank == 1 ? 13 : 16));
        }
        // The two divisors run the damage through all nine pairs of key cluster and blob cluster
        // within nine rounds.
        INDEX* keyDesc = static_cast<INDEX*>(Keys()->clusters.UseItem(round % 3));
        INDEX* blobDesc = static_cast<INDEX*>(Blobs()->clusters.UseItem((round / 3) % 3));
        // Every fourth round leaves the key cluster sound and every fifth the blob cluster. In
        // rounds divisible by 20 both are sound, and the generic choices are the only descriptors
        // that may be spoiled.
        if (round % 4 != 0) keyDesc->count += next();
        if (round % 5 != 0) blobDesc->first += next();
        VLIST* choices = reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
        GENERICCHOICE item{};
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(choices->AddCluster(&item, 1));
        // The repair mends a spoiled first cluster (the reader refuses other spoiled ones).
        auto* d = static_cast<INDEX*>(choices->clusters.UseItem(0));
        d->first += next() * 1000;
        d->count += next();

        const int result = Migrate(14);
        // -1 is not accepted: the objects have the current record size, so MigrateListItems has no
        // reason to refuse them. Either the damage is reported as 2002 or the scene comes out
        // usable.
        ASSERT_TRUE(result == 0 || result == 2002) << round;
        if (result == 0) {
            EXPECT_EQ(choices->CheckClusters(), 1) << round;
            // Every path is now whole 14-byte points.
            for (int rank = 0; rank < 3; ++rank) {
                int32_t n = 0;
                s->UseObjectExtraData(rank, 0, &n);
                // No blob had more than 16 bytes, or two old points, so a larger number would mean
                // that a path took in bytes of its neighbour.
                EXPECT_LE(n, 2);
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Whole files of older formats and data versions, read by the scene reader.

namespace {

// Copies byte by byte because many header offsets are odd. There is no range check: offset plus
// the size of T must lie within b. Callers name T explicitly, since it decides how many bytes of
// the record are written.
template <class T> void PutAt(std::string& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}
template <class T> T At(const std::string& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// One saved list as it goes into a file. n is its number among the scene's lists, which fixes both
// the place of its header and the order of its items in the file. items must be a whole number of
// records, because the count is found by division.
struct ListBytes {
    int n;
    int itemSize;
    std::string items; // count = size / itemSize
};

// Where the old header (formats 4 to 6) keeps the header of saved list n.
int OldListHeader(int n) {
    // Indexed by list number, 0 to 18, with no check. The offsets do not rise with the number:
    // list 13 lies at 136, before list 6 at 156, which is why a table is needed here while the
    // current header uses 11320 + 20 * n.
    static const int kOffsets[19] = {12,   36,   56,   76,  96,   116,  156,  1725, 1745, 1765,
                                     1631, 1651, 1671, 136, 1483, 1503, 1523, 1918, 1938};
    return kOffsets[n];
}

// Writes the same 20-byte list header for old and current files. The count stands at 0, the
// capacity at 8 and the item size at 12. Count and capacity are equal, and a reader may refuse a
// count above the capacity.
void PutListHeader(std::string& b, size_t at, const ListBytes& l) {
    const int32_t count = int32_t(l.items.size() / size_t(l.itemSize));
    PutAt<int32_t>(b, at, count);
    PutAt<int16_t>(b, at + 6, 10);
    PutAt<int32_t>(b, at + 8, count);
    PutAt<int16_t>(b, at + 12, int16_t(l.itemSize));
}

// The items follow each other in the order of the list numbers with nothing between them, so a
// reader finds each list by adding up count times item size. Sorting lets the tests name their
// lists in any order; it works on a copy, as the parameter is taken by value.
std::string ListBodies(std::vector<ListBytes> lists) {
    std::sort(lists.begin(), lists.end(),
              [](const ListBytes& a, const ListBytes& b) { return a.n < b.n; });
    std::string body;
    for (const ListBytes& l : lists)
        body += l.items;
    return body;
}

// A current-layout file (format 7) of the given data version.
std::string CurrentFile(int dataVersion, const std::vector<ListBytes>& lists,
                        const char* currency = "EUR") {
    std::string h(kSceneSize, '\0');
    PutAt<uint16_t>(h, 0, kSceneMagic);
    PutAt<int16_t>(h, 2, 7);
    PutAt<int32_t>(h, 20, kSceneSize);
    PutAt<int16_t>(h, 24, 1);
    PutAt<int16_t>(h, 26, int16_t(dataVersion));
    PutAt<double>(h, 387, 1.0);
    // Copied without a terminating zero; the zero bytes already in the header end the text.
    std::memcpy(&h[5558], currency, std::strlen(currency));
    PutAt<double>(h, 5574, 1.0);
    for (const ListBytes& l : lists)
        PutListHeader(h, 11320 + 20 * size_t(l.n), l);
    return h + ListBodies(lists);
}

// An old-layout file (format 4 to 6); with an estimate block whose size word asks for the
// 720-byte form, and ten billbook lines.
std::string OldFile(int format, int dataVersion, bool withEstimate,
                    const std::vector<ListBytes>& lists) {
    std::string h(SCENE::kOldHeaderSize, '\0');
    PutAt<uint16_t>(h, 0, kSceneMagic);
    PutAt<int16_t>(h, 2, int16_t(format));
    PutAt<int16_t>(h, 32, 1);
    PutAt<int16_t>(h, 1823, int16_t(dataVersion));
    PutAt<double>(h, 182, 1.0);
    PutAt<double>(h, 1845, 1.0);
    std::memcpy(&h[1829], "EUR", 3);
    PutAt<uint16_t>(h, 190, 4000);
    for (const ListBytes& l : lists)
        PutListHeader(h, size_t(OldListHeader(l.n)), l);
    std::string estimate;
    if (withEstimate) {
        // Tells the reader that an estimate block follows the header. Without it the lists would
        // be read from that place, and the block takes its default values.
        PutAt<int32_t>(h, 1799, 1);
        std::string block(SCENE::kOldEstimateBlockSize, '\0');
        std::memcpy(&block[24], "OLD-7", 5);
        PutAt<int16_t>(block, 276, 2); // accepted
        // The size of the part between the block and the billbook lines, which the reader skips.
        // The 718 and 2 bytes added below make up these 720. The filling is not zero, so a wrong
        // skip would show in the billbook.
        PutAt<int16_t>(block, 4255, 720);
        std::string lines(10 * SCENE::kBillbookLineSize, '\0');
        for (int i = 0; i < 10; ++i)
            lines[size_t(i) * SCENE::kBillbookLineSize] = char('A' + i);
        estimate = block + std::string(718, '\x11') + std::string("\x26\x02", 2) + lines;
    }
    return h + estimate + ListBodies(lists);
}

// n objects of the given record size, each with an empty key cluster.
std::vector<ListBytes> Objects(int n, int itemSize) {
    // A cluster takes 8 bytes, a start and a count. All zero means an empty cluster, and there is
    // one for each object, since a key store of another length is refused.
    std::string items(size_t(n) * size_t(itemSize), '\0'), clusters(size_t(n) * 8, '\0');
    for (int i = 0; i < n; ++i) {
        std::memcpy(&items[size_t(i) * size_t(itemSize)], "DEMO", 4);
        // The place of the order number depends on the layout: 136 in 512-byte records, 152 in
        // 583-byte ones and 347 in the current ones. It is 16 bits wide in the two older layouts
        // and 32 bits in the current one.
        const int orderAt = itemSize == 512 ? 136 : itemSize == 583 ? 152 : 347;
        if (itemSize == 1051)
            PutAt<int32_t>(items, size_t(i) * 1051 + orderAt, i);
        else
            PutAt<int16_t>(items, size_t(i) * size_t(itemSize) + size_t(orderAt), int16_t(i));
        // Just the current layout gets an id, from 500 up, so that a test can tell an id that was
        // kept from one that was numbered afresh from 0.
        if (itemSize == 1051) PutAt<int32_t>(items, size_t(i) * 1051 + 343, 500 + i);
    }
    return {{kMemberObjects, itemSize, items}, {kMemberExtraKeyClusters, 8, clusters}};
}

class SceneMigrateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The migration can take a currency from the Intl settings, so they are set to "EUR" for
        // the test. The former value is remembered for TearDown.
        dir_ = testsupport::MakeTestFolder("scnmigrate");
        currency_ = Profile("sCurrency");
        WriteProfileStringA("Intl", "sCurrency", "EUR");
    }
    void TearDown() override {
        Drop();
        // Profile gives "\x01" when the entry did not exist. A null value then deletes the entry
        // again, instead of leaving a strange text in the user's settings.
        WriteProfileStringA("Intl", "sCurrency", currency_ == "\x01" ? nullptr : currency_.c_str());
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static std::string Profile(const char* key) {
        char out[32] = {};
        GetProfileStringA("Intl", key, "\x01", out, sizeof out);
        return out;
    }
    int Load(const std::string& bytes) {
        Drop();
        const std::string path = dir_ + "/old.scn";
        testsupport::WriteHostFile(path, bytes);
        // The scene is zeroed raw memory, not a constructed object, so it must be given back with
        // free after Destroy. It stays in s_ after a failed load as well, and the next Load or
        // TearDown releases it through Drop.
        s_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        return s_->Load(path.c_str());
    }
    void Drop() {
        if (!s_) return;
        s_->Destroy();
        std::free(s_);
        s_ = nullptr;
    }
    std::string dir_, currency_;
    SCENE* s_ = nullptr;
};

// The whole way from file to scene. The file leaves the creation version at zero, so it ends up as
// 12, the version read from the file, while the data version moves on to 21.
TEST_F(SceneMigrateFile, Version12FiveObjectsGetIds) {
    ASSERT_EQ(Load(CurrentFile(12, Objects(5, 583))), 0);
    ASSERT_EQ(s_->GetObjectNb(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(+(s_->UseObject(i)->id), i);
        EXPECT_EQ(+(s_->UseObject(i)->order), i);
        EXPECT_STREQ(s_->UseObject(i)->catalog, "DEMO");
        EXPECT_EQ(+(s_->UseObject(i)->modelChoices[15]), -1);
    }
    EXPECT_EQ(+(s_->nextObjectId), 5);
    EXPECT_EQ(+(s_->format), 7);
    EXPECT_EQ(+(s_->dataVersion), 21);
    EXPECT_EQ(+(s_->creationDataVersion), 12);
    EXPECT_EQ(+(s_->UseMember(kMemberObjects)->itemSize), 1051);
}

TEST_F(SceneMigrateFile, Version11ObjectsTakeBothSteps) {
    ASSERT_EQ(Load(CurrentFile(11, Objects(2, 512))), 0);
    ASSERT_EQ(s_->GetObjectNb(), 2);
    EXPECT_EQ(+(s_->UseObject(1)->order), 1);
    EXPECT_EQ(+(s_->UseObject(1)->id), 1);
    EXPECT_EQ(+(s_->UseObject(1)->compType), 0);
    EXPECT_STREQ(s_->UseObject(1)->catalog, "DEMO");
}

TEST_F(SceneMigrateFile, Version14PathOfThreePoints) {
    auto lists = Objects(1, 583);
    // Offset 4 of a cluster is its count; the start at 0 stays zero. The object thus owns the
    // first key, whose two zero bytes mean a path, and that key owns the first blob cluster of 24
    // bytes.
    PutAt<int32_t>(lists[1].items, 4, 1); // one key in the object's cluster
    std::string old(24, '\0');
    for (int i = 0; i < 3; ++i) {
        PutAt<int16_t>(old, size_t(8 * i), int16_t(-100 * (i + 1)));
        PutAt<int16_t>(old, size_t(8 * i + 2), int16_t(100 * i));
        PutAt<int16_t>(old, size_t(8 * i + 4), int16_t(7));
    }
    std::string blobCluster(8, '\0');
    PutAt<int32_t>(blobCluster, 4, 24);
    lists.push_back({kMemberExtraKeys, 2, std::string(2, '\0')});
    lists.push_back({kMemberExtraBlobClusters, 8, blobCluster});
    lists.push_back({kMemberExtraBlobs, 1, old});
    ASSERT_EQ(Load(CurrentFile(14, lists)), 0);
    int32_t n = 0;
    auto* points = static_cast<POINT3D*>(s_->UseObjectExtraData(0, 0, &n));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(n, 3);
    int32_t bytes = 0;
    reinterpret_cast<VLIST*>(s_->UseMember(kMemberExtraBlobClusters))->UseCluster(0, &bytes);
    EXPECT_EQ(bytes, 42);
    // The third point has i = 2: x = -100 * 3 = -300, y = 100 * 2 = 200 and z = 7.
    EXPECT_EQ(+(points[2].x), -300);
    EXPECT_EQ(+(points[2].y), 200);
    EXPECT_EQ(+(points[2].z), 7);
}

TEST_F(SceneMigrateFile, Version17PriceFromHundredths) {
    auto lists = Objects(2, 1051);
    // 661 and 665 are the places of carried[2] and carried[3] in a 1051-byte record. The second
    // object's values are one record further on.
    PutAt<int32_t>(lists[0].items, 661, -100);
    PutAt<int32_t>(lists[0].items, 1051 + 661, 1999);
    PutAt<int32_t>(lists[0].items, 1051 + 665, 2500);
    ASSERT_EQ(Load(CurrentFile(17, lists)), 0);
    EXPECT_EQ(+(s_->UseObject(0)->price), -1.0);
    EXPECT_DOUBLE_EQ(+(s_->UseObject(1)->price), 19.99);
    EXPECT_DOUBLE_EQ(+(s_->UseObject(1)->basePrice), 25.0);
    // Ids of a version-13-or-later file stay as they were.
    EXPECT_EQ(+(s_->UseObject(1)->id), 501);
}

TEST_F(SceneMigrateFile, Version10FrenchFrancs) {
    ASSERT_EQ(Load(CurrentFile(10, {}, "ff")), 0);
    EXPECT_STREQ(s_->currency, "FRF");
    ASSERT_EQ(Load(CurrentFile(11, {}, "ff")), 0);
    EXPECT_STREQ(s_->currency, "ff");
}

// The record size of the objects must suit the data version and not the file format: a format 6
// file of version 15 already has 1051-byte objects, and only its header has to be converted.
TEST_F(SceneMigrateFile, Format6WithoutEstimateBlockTakesNewSceneDefaults) {
    ASSERT_EQ(Load(OldFile(6, 15, false, Objects(2, 1051))), 0);
    EXPECT_EQ(+(s_->format), 7);
    EXPECT_EQ(+(s_->headerSize), kSceneSize);
    EXPECT_EQ(+(s_->statusRank), 1);
    EXPECT_EQ(+(s_->estimateVersion), 1);
    EXPECT_STREQ(s_->decisionWeek, "999999");
    for (const DATE_STRUCT* d : {&s_->acceptanceDate, &s_->validityDate}) {
        EXPECT_EQ(+(d->year), 1901);
        EXPECT_EQ(+(d->month), 1);
        EXPECT_EQ(+(d->day), 1);
    }
    EXPECT_EQ(At<int16_t>(std::string(reinterpret_cast<char*>(s_), kSceneSize), 841), 1901);
    EXPECT_EQ(+(s_->room.x), 4000);
    EXPECT_STREQ(s_->currency, "EUR");
    EXPECT_EQ(s_->GetObjectNb(), 2);
}

TEST_F(SceneMigrateFile, Format5WithEstimateBlockAndBillbook) {
    ASSERT_EQ(Load(OldFile(5, 15, true, Objects(1, 1051))), 0);
    EXPECT_STREQ(s_->estimateInternalNumber, "OLD-7");
    EXPECT_EQ(+(s_->statusRank), 2);
    // The letters come out right only if the reader has passed the estimate block and exactly 720
    // bytes behind it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s_->billbook[i * SCENE::kBillbookLineSize], 'A' + i);
    EXPECT_EQ(s_->GetObjectNb(), 1);
    EXPECT_STREQ(s_->UseObject(0)->catalog, "DEMO");
}

TEST_F(SceneMigrateFile, DamagedOldFilesGiveErrorCodes) {
    const std::string good = OldFile(6, 12, true, Objects(3, 583));
    // The undamaged file has to load first, otherwise the codes below could come from a mistake in
    // the file itself.
    ASSERT_EQ(Load(good), 0);
    struct Case {
        // The number of bytes left of the file. The old header has 3660 bytes and the estimate
        // block 4259, so the cases add up these parts. The last one cuts 30 bytes: the 24 of the
        // three key clusters and 6 of the last object.
        size_t cut;
        int expected;
    };
    // Cut inside the old header, the estimate block, the skipped bytes, the billbook lines
    // and the object list.
    for (const Case& c : {Case{100, 2007}, Case{3660 + 100, 2007}, Case{3660 + 4259 + 10, 2007},
                          Case{3660 + 4259 + 720 + 100, 2007}, Case{good.size() - 30, 2007}})
        EXPECT_EQ(Load(good.substr(0, c.cut)), c.expected) << c.cut;
    // An object count above the list's capacity.
    std::string bad = good;
    // Offset 36 is the header of the object list. Its count becomes 4 while the capacity stays 3.
    PutAt<int32_t>(bad, 36, 4);
    EXPECT_EQ(Load(bad), 2002);
    // Objects of the wrong record size for the data version.
    bad = good;
    // The objects still have 583 bytes, which version 16 no longer allows.
    PutAt<int16_t>(bad, 1823, 16);
    EXPECT_EQ(Load(bad), 2002);
    // A key store that does not hold one cluster per object.
    bad = good;
    // Two clusters for three objects. The items behind this list also shift, so the test asks for
    // some error and not for a particular code.
    PutAt<int32_t>(bad, 56, 2);
    EXPECT_NE(Load(bad), 0);

    std::mt19937 rng(4242);
    for (int round = 0; round < 300; ++round) {
        const std::string damaged = testsupport::Damage(good, rng, 3660);
        const int code = Load(damaged);
        // Damage may hit bytes that do not matter, so a successful load is allowed too. What
        // counts is that the reader ends with a known code.
        EXPECT_TRUE(code == 0 || (code >= 2002 && code <= 2013)) << round << " " << code;
        if (code == 0) {
            // A damaged file that is accepted must still have been brought to the current object
            // size, because the rest of the program reads the list as OBJECT records.
            EXPECT_EQ(+(s_->UseMember(kMemberObjects)->itemSize), 1051) << round;
        }
    }
}

} // namespace
