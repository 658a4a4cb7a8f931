// Older object layouts: 583-byte and 512-byte records of older scene files converted to the
// current record. The old records are built here from their documented offsets.
#include "engine/model/scene/object.h"
#include "tests/engine/model/scene/record_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace recordfields;

// Values of every type pass through double, which holds 32-bit integers exactly, so one table can
// describe all kinds of fields.
void Put(std::vector<uint8_t>& r, int off, Type t, double v) {
    recordfields::Put(r.data(), off, t, v);
}

// Reads by byte offset and not by member name, so the tests also pin where each field lies in the
// current record.
double Get(const OBJECT& o, int off, Type t) {
    return recordfields::Get(&o, off, t);
}

// A row gives the place and type in the old record, the place and type in the current one, and the
// value written. Where the types differ the conversion has to widen: W to D extends the sign, F to
// Q turns a float into a double.
struct Field {
    int from;
    Type fromType;
    int to;
    Type toType;
    double value;
};

// One row per moved field of the 583 layout; negative 16-bit values show the sign extension.
const Field k583Fields[] = {
    {41, W, 48, W, 0x1234},  {43, D, 56, D, 70001},    {47, D, 52, D, -5},
    {51, W, 50, W, 12},      {84, W, 150, D, -2000},   {86, W, 154, D, 3000},
    {88, W, 158, D, -1},     {92, Q, 164, Q, 1.5},     {108, Q, 180, Q, -0.25},
    {116, W, 136, D, 600},   {118, W, 140, D, -560},   {120, W, 144, D, 720},
    {124, W, 192, D, -300},  {132, Q, 262, Q, 10.0},   {140, B, 270, B, 7},
    {141, B, 300, B, 1},     {142, W, 314, D, -7},     {150, W, 330, D, 9},
    {152, W, 347, D, 4},     {154, W, 351, D, 11},     {156, W, 355, D, -1},
    {158, D, 641, D, 250},   {162, W, 306, W, 20},     {164, W, 308, W, -20},
    {166, W, 393, W, 3},     {268, W, 274, W, 5},      {270, W, 276, W, 6},
    {272, W, 278, W, -1},    {274, B, 272, B, 2},      {275, B, 273, B, 9},
    {276, B, 294, B, 4},     {277, W, 280, W, 8},      {279, D, 60, D, 0x40},
    {283, W, 284, W, 0x101}, {285, W, 359, D, -1},     {287, W, 292, W, 30010},
    {289, W, 296, W, 14},    {291, W, 334, W, 2},      {293, B, 295, B, 3},
    {294, D, 661, D, -100},  {298, W, 282, W, 6},      {300, F, 669, Q, 1.1},
    {304, F, 677, Q, 0.3},   {308, F, 685, Q, 2.7},    {312, Q, 717, Q, 12.5},
    {328, Q, 733, Q, -3.0},  {336, W, 741, W, 1},      {340, W, 745, W, 4},
    {342, Q, 747, Q, 99.5},  {350, Q, 755, Q, 120.25}, {363, W, 389, W, 2},
    {365, W, 336, W, 5},     {367, Q, 645, Q, 3.25},   {375, D, 653, D, 17},
    {379, D, 657, D, 18},    {447, B, 302, B, 1},      {450, B, 305, B, 4},
    {451, W, 310, W, 400},   {453, W, 188, D, -2},     {455, W, 363, D, -1},
    {457, W, 367, D, 6},     {459, Q, 371, Q, 0.5},    {467, Q, 379, Q, 1.25},
    {475, W, 198, W, 50},    {477, W, 200, W, 0x18},   {479, W, 202, D, -10},
    {481, W, 206, D, 11},    {483, W, 210, D, 12},     {485, W, 214, D, -13},
    {487, B, 271, B, 2},     {488, B, 603, B, 1},      {489, B, 604, B, 2},
    {490, W, 312, W, 800},   {492, B, 298, B, 3},      {493, W, 387, W, 1},
    {495, B, 605, B, 11},    {498, B, 608, B, 12},     {501, B, 611, B, 13},
    {504, B, 614, B, 8},     {506, B, 616, B, 1},      {507, W, 617, D, -40},
    {509, W, 621, D, 41},    {511, W, 625, D, 42},     {513, W, 629, D, -43},
    {515, W, 338, W, 0x11},  {517, W, 633, D, 90},     {519, W, 637, D, -91},
    {521, W, 391, W, 4},     {523, F, 693, Q, 0.85},   {527, D, 665, D, 1234},
    {531, W, 246, D, -1},    {533, W, 250, D, 77},     {535, B, 299, B, 6},
    {536, D, 68, D, 0x123},  {540, F, 701, Q, 10.1},   {544, F, 709, Q, 9.9},
    {548, D, 64, D, 0x800},  {552, W, 286, W, 0x22},   {554, W, 218, D, -100},
    {556, W, 222, D, 200},   {558, W, 226, D, -300},   {562, W, 232, D, 400},
    {564, W, 236, D, 500},   {566, W, 240, D, -600},   {570, W, 288, W, 0x100},
    {572, W, 340, W, 0x33},  {574, W, 196, W, 720},    {576, W, 290, W, 0x1007},
    {578, B, 254, B, 3},     {579, B, 255, B, 0},      {580, W, 343, D, 31000},
    {582, B, 342, B, 2},
};

std::vector<uint8_t> Record583() {
    // Starting from zeros gives each short text its end and leaves bytes without a row at 0.
    std::vector<uint8_t> r(OBJECT::kOldSize583, 0);
    for (const Field& f : k583Fields)
        Put(r, f.from, f.fromType, f.value);
    std::memcpy(&r[0], "CAT", 4);
    std::memcpy(&r[9], "REF-1", 6);
    std::memcpy(&r[53], "Name", 5);
    std::memcpy(&r[126], "cm", 3);
    std::memcpy(&r[383], "BASE", 5);
    std::memcpy(&r[415], "US", 3);
    // The choices are 16-bit numbers, eight from offset 168 and eight from 200. Different ranges,
    // 0 to 7 and 10 to 17, would show the two arrays being swapped.
    for (int i = 0; i < 8; ++i) {
        Put(r, 168 + 2 * i, W, i);
        Put(r, 200 + 2 * i, W, 10 + i);
    }
    // What the old layout keeps beyond choice 7 is not taken over.
    Put(r, 184, W, 77);
    // Offsets 184 and 216 are where a ninth choice would lie: 168 + 2 x 8 and 200 + 2 x 8. The 77
    // must not turn up in the current record, which expects -1 there.
    Put(r, 216, W, 77);
    for (int i = 0; i < 20; ++i)
        r[232 + i] = uint8_t(i + 1); // pens 0 and 1
    for (int i = 0; i < 16; ++i)
        r[252 + i] = uint8_t(i + 50); // brushes 0 and 1
    return r;
}

double Expected(const Field& f) {
    // A value such as 1.1 has no exact float. The old record holds the nearest float, and the
    // converted double has to equal that float and not 1.1 itself.
    if (f.fromType == F) return double(float(f.value)); // widened, not rounded
    return f.value;
}

TEST(ObjectLayouts, From583MovesEveryField) {
    auto r = Record583();
    OBJECT o;
    o.ConvertFrom583(r.data());
    // Each failure names the old offset, which leads straight to the row in the table.
    for (const Field& f : k583Fields)
        EXPECT_EQ(Get(o, f.to, f.toType), Expected(f)) << "583 offset " << f.from;
    EXPECT_STREQ(o.catalog, "CAT");
    EXPECT_STREQ(o.reference, "REF-1");
    EXPECT_STREQ(o.name, "Name");
    EXPECT_STREQ(o.unitName, "cm");
    EXPECT_STREQ(o.baseRef, "BASE");
    EXPECT_STREQ(o.userRef, "US");
}

TEST(ObjectLayouts, From583ChoicesSlotsAndDefaults) {
    auto r = Record583();
    OBJECT o;
    o.ConvertFrom583(r.data());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(+(o.modelChoices[i]), i);
        EXPECT_EQ(+(o.blockChoices[i]), 10 + i);
    }
    // The current record has sixteen choices and the old one supplies eight; the rest have to be
    // -1, the mark of no choice, and not 0, which is a valid one.
    for (int i = 8; i < 16; ++i) {
        EXPECT_EQ(+(o.modelChoices[i]), -1) << i;
        EXPECT_EQ(+(o.blockChoices[i]), -1) << i;
    }
    EXPECT_EQ(std::memcmp(o.pens, &r[232], 20), 0);
    EXPECT_EQ(std::memcmp(o.brushes, &r[252], 16), 0);
    // Slots 0 and 1 come from the old record. The unused ones differ by kind: brushes get the
    // style 0xFFFF, pens get 0.
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(+(o.brushes[i].style), 0xFFFF) << i;
        EXPECT_EQ(+(o.pens[i].style), 0) << i;
    }
    // The end points' flag words stay 0; fields without source keep Init's values.
    EXPECT_EQ(+(o.ends[0].flags), 0);
    EXPECT_EQ(+(o.ends[1].flags), 0);
    EXPECT_EQ(+(o.price), 0.0);
    EXPECT_EQ(+(o.userRef[2]), 0); // the copied text replaced Init's marker
    OBJECT init;
    init.Init();
    // Compared with a freshly initialised record and not with fixed numbers, so the test still
    // holds if Init changes its values.
    EXPECT_EQ(std::memcmp(&o.vSize, &init.vSize, sizeof o.vSize), 0);
    EXPECT_EQ(std::memcmp(o.successor, init.successor, sizeof o.successor), 0);
}

TEST(ObjectLayouts, HostOfAllOnesBecomesMinusOneAndFloatsWidenExactly) {
    std::vector<uint8_t> r(OBJECT::kOldSize583, 0);
    // Both bytes of the 16-bit host are set to ones. Sign extension gives -1, no host; widening it
    // as unsigned would give 65535, an order that might name an object.
    r[156] = 0xFF;
    r[157] = 0xFF;
    Put(r, 300, F, 0.1);
    OBJECT o;
    o.ConvertFrom583(r.data());
    int32_t host;
    // Copied out byte by byte, because offset 355 is not aligned for a 32-bit read.
    std::memcpy(&host, reinterpret_cast<uint8_t*>(&o) + 355, 4);
    EXPECT_EQ(host, -1);
    EXPECT_EQ(+(o.pointValue), double(0.1f));
    EXPECT_NE(+(o.pointValue), 0.1);
}

TEST(ObjectLayouts, TextsWithoutTerminatorStayInsideTheirFields) {
    // No byte in the record is zero, so each text would run on into the next field if the
    // conversion relied on finding an end.
    std::vector<uint8_t> r(OBJECT::kOldSize583, 'X');
    OBJECT o;
    o.ConvertFrom583(r.data());
    EXPECT_EQ(std::strlen(o.reference), 31u);
    EXPECT_EQ(std::strlen(o.name), 31u);
    EXPECT_EQ(std::strlen(o.unitName), 5u);
    EXPECT_EQ(std::strlen(o.baseRef), 31u);
    EXPECT_EQ(std::strlen(o.userRef), 31u);
    char name[17];
    // The old catalogue name takes the 9 bytes before the reference at offset 9, so 9 characters
    // are the most that can arrive.
    EXPECT_EQ(o.GetCatalogName(name), 9);
}

TEST(ObjectLayouts, ConversionInPlaceGivesTheSameRecord) {
    auto r = Record583();
    OBJECT apart;
    apart.ConvertFrom583(r.data());
    // The buffer has the size of the current record, since the result is longer than the source.
    // The filler behind the old bytes would show up in the comparison if the conversion took any
    // of it over.
    std::vector<uint8_t> buffer(sizeof(OBJECT), 0xAB);
    std::memcpy(buffer.data(), r.data(), r.size());
    auto* inPlace = reinterpret_cast<OBJECT*>(buffer.data());
    // Source and target are the same memory here, so the old fields must be read before the new
    // ones are written over them.
    inPlace->ConvertFrom583(buffer.data());
    EXPECT_EQ(std::memcmp(inPlace, &apart, sizeof apart), 0);
}

// 512-byte fields and where they arrive after both conversions.
const Field k512Fields[] = {
    {25, W, 48, W, 0x0101}, {27, D, 56, D, 12345},  {31, D, 52, D, 3},     {35, W, 50, W, 7},
    {68, W, 150, D, -1500}, {72, W, 158, D, 900},   {76, Q, 164, Q, 0.75}, {100, W, 136, D, 600},
    {108, W, 192, D, -8},   {116, Q, 262, Q, 25.4}, {124, B, 270, B, 7},   {125, B, 300, B, 1},
    {126, W, 314, D, -3},   {136, W, 347, D, 2},    {140, W, 355, D, -1},  {142, D, 641, D, 300},
    {150, W, 393, W, 5},    {220, W, 274, W, 4},    {231, D, 60, D, 0x20}, {237, W, 359, D, -1},
    {246, D, 661, D, 4550}, {252, F, 669, Q, 1.3},  {260, F, 685, Q, 0.9}, {264, Q, 717, Q, 2.0},
    {288, W, 741, W, 2},    {294, Q, 747, Q, 10.5}, {315, W, 389, W, 3},   {319, Q, 645, Q, 6.5},
    {367, B, 302, B, 2},    {373, W, 188, D, -2},   {395, W, 198, W, 12},  {443, F, 693, Q, 0.7},
    {447, D, 665, D, 800},  {456, D, 68, D, 0x5},   {460, F, 701, Q, 5.5}, {498, B, 254, B, 2},
    {499, B, 255, B, 3},
};

// There is no direct way from 512 bytes to the current record: the first step builds a 583-byte
// record, the second converts that one. The table therefore gives offsets in the first and last
// layout.
TEST(ObjectLayouts, From512ThroughBothConversions) {
    std::vector<uint8_t> r(OBJECT::kOldSize512, 0);
    for (const Field& f : k512Fields)
        Put(r, f.from, f.fromType, f.value);
    std::memcpy(&r[0], "K512", 5);
    // Fifteen characters and the closing zero fill the 16-byte reference exactly, up to the next
    // field at offset 25.
    std::memcpy(&r[9], "0123456789ABCDE", 16);
    std::memcpy(&r[37], "Old name", 9);
    std::memcpy(&r[335], "BASE512", 8);
    std::memcpy(&r[351], "USER512", 8);
    for (int i = 0; i < 8; ++i)
        Put(r, 152 + 2 * i, W, 100 + i);
    for (int i = 0; i < 8; ++i)
        Put(r, 168 + 2 * i, W, 200 + i);
    for (int i = 0; i < 20; ++i)
        r[184 + i] = uint8_t(i + 1);
    // Whatever lies past the display unit is not part of the record.
    for (int i = 500; i < 512; ++i)
        r[i] = 0xEE;

    // The filler is not zero, so a byte that the first step forgets to write cannot pass for a
    // cleared one.
    std::vector<uint8_t> mid(OBJECT::kOldSize583, 0x5A);
    OBJECT::ConvertFrom512(mid.data(), r.data());
    // These three bytes have no source in the 512 layout. The second step reads them as the id and
    // the component type, which are checked as 0 further down.
    EXPECT_EQ(mid[580], 0);
    EXPECT_EQ(mid[581], 0);
    EXPECT_EQ(mid[582], 0);
    int16_t choice;
    // Here the ninth choice of each array is set to -1 in the middle record itself.
    std::memcpy(&choice, &mid[184], 2);
    EXPECT_EQ(choice, -1);
    std::memcpy(&choice, &mid[216], 2);
    EXPECT_EQ(choice, -1);

    OBJECT o;
    o.ConvertFrom583(mid.data());
    for (const Field& f : k512Fields)
        EXPECT_EQ(Get(o, f.to, f.toType), Expected(f)) << "512 offset " << f.from;
    EXPECT_EQ(+(o.id), 0);
    EXPECT_EQ(+(o.compType), 0);
    EXPECT_STREQ(o.catalog, "K512");
    EXPECT_STREQ(o.reference, "0123456789ABCDE");
    EXPECT_STREQ(o.name, "Old name");
    EXPECT_STREQ(o.baseRef, "BASE512");
    EXPECT_STREQ(o.userRef, "USER512");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(+(o.modelChoices[i]), 100 + i);
        EXPECT_EQ(+(o.blockChoices[i]), 200 + i);
    }
    EXPECT_EQ(+(o.modelChoices[8]), -1);
    EXPECT_EQ(std::memcmp(o.pens, &r[184], 20), 0);
}

TEST(ObjectLayouts, From512InPlaceAndWithUnterminatedTexts) {
    std::vector<uint8_t> r(OBJECT::kOldSize512, 'Y');
    std::vector<uint8_t> apart(OBJECT::kOldSize583);
    OBJECT::ConvertFrom512(apart.data(), r.data());
    // Made 583 bytes long although the source has 512, because the longer result is written into
    // the same buffer.
    std::vector<uint8_t> buffer(OBJECT::kOldSize583, 0);
    std::memcpy(buffer.data(), r.data(), r.size());
    OBJECT::ConvertFrom512(buffer.data(), buffer.data());
    // Comparing the whole buffers also covers the bytes past the old length, which start as zeros
    // in both.
    EXPECT_EQ(buffer, apart);
    // The 16-byte reference without NUL arrives as 16 characters, terminated.
    EXPECT_EQ(strnlen(reinterpret_cast<char*>(&apart[9]), 32), 16u);
    EXPECT_EQ(strnlen(reinterpret_cast<char*>(&apart[383]), 32), 16u);
}

// The text at offset 42 comes first; the one at offset 9 is taken when that is empty. With both
// empty the result is an empty text and length 0.
TEST(ObjectLayouts, OldRecordName) {
    struct Case {
        const char* at42;
        const char* at9;
        const char* expected;
    };
    const Case cases[] = {{"", "REF", "REF"}, {"NAME", "REF", "NAME"}, {"", "", ""}};
    for (const Case& c : cases) {
        std::vector<uint8_t> r(OBJECT::kOldSize512, 0);
        std::memcpy(&r[9], c.at9, std::strlen(c.at9));
        std::memcpy(&r[42], c.at42, std::strlen(c.at42));
        char out[64];
        EXPECT_EQ(OBJECT::GetOldRecordName(r.data(), out, sizeof out),
                  int(std::strlen(c.expected)));
        EXPECT_STREQ(out, c.expected);
    }
    // A text without end is cut to the buffer.
    std::vector<uint8_t> r(OBJECT::kOldSize512, 'Z');
    char small[8];
    // Seven characters and the closing zero fill the 8 bytes; the returned length is that of the
    // cut text.
    EXPECT_EQ(OBJECT::GetOldRecordName(r.data(), small, sizeof small), 7);
    // A null record still writes an empty text, so the name left by the previous call is gone.
    EXPECT_EQ(OBJECT::GetOldRecordName(nullptr, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

} // namespace
