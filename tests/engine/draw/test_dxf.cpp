// DXF writer: the colour index table, the group form, the entities and the outline of a path,
// each read back by a small group-code reader.
#include "engine/draw/dxf.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Red sits in the low byte and blue in the third, which is why 0x00FF0000 further down is blue.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}

// ---- A group-code reader ------------------------------------------------------------------

struct Group {
    int code;
    std::string value;
};

// One entity with its groups by code. The kind comes from group 0 and is held apart, so it is not
// among the groups. A multimap keeps a code that is written twice, which makes the size a true
// count of the groups.
struct Entity {
    std::string kind;
    std::multimap<int, std::string> groups;
    // A missing group reads as an empty text without failing, so it can serve as a filter.
    std::string Text(int code) const {
        auto it = groups.find(code);
        return it == groups.end() ? std::string() : it->second;
    }
    // A missing group fails the test and yields NAN, which equals no expected number. The check of
    // the end pointer rejects trailing characters, such as a comma and decimals after the whole
    // part.
    double Real(int code) const {
        auto it = groups.find(code);
        if (it == groups.end()) {
            ADD_FAILURE() << kind << " lacks group " << code;
            return NAN;
        }
        char* end = nullptr;
        double v = std::strtod(it->second.c_str(), &end);
        EXPECT_EQ(*end, 0) << "not a plain number: " << it->second;
        return v;
    }
};

// Reads code/value line pairs, each line ended by CR LF; a code is an integer right-aligned
// in three characters. Fails the test on any malformed pair.
std::vector<Group> ReadGroups(const std::string& text) {
    std::vector<Group> groups;
    size_t pos = 0;
    // Takes the text up to the next CR LF and moves past it. Without a line end it returns false
    // and leaves the position alone.
    auto line = [&](std::string* out) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) return false;
        *out = text.substr(pos, end - pos);
        pos = end + 2;
        return true;
    };
    while (pos < text.size()) {
        std::string code, value;
        if (!line(&code) || !line(&value)) {
            ADD_FAILURE() << "a group is not two CR LF lines at " << pos;
            // Leaving the loop is needed: a failed read need not advance the position, and the
            // loop could otherwise run forever.
            break;
        }
        // Codes of four digits would fail here, so a text with group 1000 is compared as a plain
        // string instead.
        EXPECT_EQ(code.size(), 3u) << "code '" << code << "'";
        char* end = nullptr;
        // strtol skips the blanks that pad the code on the left, and the end check then rejects
        // anything that follows the digits.
        long c = std::strtol(code.c_str(), &end, 10);
        EXPECT_EQ(*end, 0) << "code '" << code << "'";
        groups.push_back({int(c), value});
    }
    return groups;
}

// The entities of a document (or of a bare entity text): each starts at a group 0.
std::vector<Entity> ReadEntities(const std::vector<Group>& groups) {
    std::vector<Entity> out;
    // Starts as true so that a bare run of entities is read without a section around it. In a
    // document SECTION turns it off, and the group 2 with ENTITIES turns it on again.
    bool inEntities = true;
    for (const Group& g : groups) {
        if (g.code == 0) {
            if (g.value == "SECTION" || g.value == "ENDSEC" || g.value == "EOF") {
                inEntities = false;
                continue;
            }
            if (!inEntities) continue;
            out.push_back({g.value, {}});
        } else if (g.code == 2 && g.value == "ENTITIES") {
            inEntities = true;
        } else if (inEntities && !out.empty()) {
            // A group belongs to the entity opened last; groups before the first entity are
            // dropped.
            out.back().groups.insert({g.code, g.value});
        }
    }
    return out;
}

// Relies on the terminating zero the writer keeps at the end of the buffer. A buffer without a
// block reads as an empty text.
std::string TextOf(const LIST& buffer) {
    const char* p = static_cast<const char*>(buffer.UseItems());
    return p ? std::string(p) : std::string();
}

class Dxf : public ::testing::Test {
  protected:
    void SetUp() override {
        // The element size is one byte, so the list is a text buffer. The writer refuses other
        // sizes.
        buffer.Create(256, 1);
        // The decimal separator is shared by the whole process, so it is set to a known value for
        // each test and reset in TearDown, even after a test that chose a comma.
        SYSTEM_SetDecSep('.');
    }
    void TearDown() override {
        buffer.Destroy();
        SYSTEM_ResetDecSep();
    }
    std::vector<Entity> Entities() { return ReadEntities(ReadGroups(TextOf(buffer))); }
    LIST buffer;
};

// ---- Colours ------------------------------------------------------------------------------

TEST(DxfColor, AciTable) {
    // Valid indices are 1 to 255. A negative index reads the colour of its absolute value, so -3
    // is green, while 0, 256 and -300 give 0. Some colours occur twice, such as red at 1 and 10 or
    // (63, 63, 63) at 8 and 250, which matters for the search for the nearest index.
    struct Row {
        int index;
        COLORREF color;
    } rows[] = {
        {1, Rgb(255, 0, 0)},
        {2, Rgb(255, 255, 0)},
        {5, Rgb(0, 0, 255)},
        {7, Rgb(255, 255, 255)},
        {8, Rgb(63, 63, 63)},
        {9, Rgb(191, 191, 191)},
        {10, Rgb(255, 0, 0)},
        {11, Rgb(255, 63, 63)},
        {20, Rgb(255, 63, 0)},
        {21, Rgb(255, 111, 63)},
        {50, Rgb(255, 255, 0)},
        {60, Rgb(191, 255, 0)},
        {90, Rgb(0, 255, 0)},
        {170, Rgb(0, 0, 255)},
        {240, Rgb(255, 0, 63)},
        {248, Rgb(63, 0, 15)},
        {249, Rgb(63, 15, 27)},
        {12, Rgb(191, 0, 0)},
        {250, Rgb(63, 63, 63)},
        {255, Rgb(223, 223, 223)},
        {-3, Rgb(0, 255, 0)},
        {0, 0},
        {256, 0},
        {-300, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DXF_GetAciColor(int16_t(r.index)), r.color) << r.index;
}

TEST(DxfColor, NearestIndexAndNearness) {
    // Pure black is answered with 248 although that entry is (63, 0, 15), while one step of red
    // away from black gives 18. The outlines below written with colour 0 therefore carry 248.
    EXPECT_EQ(DXF_GetNearestAci(0), 248) << "pure black";
    EXPECT_EQ(DXF_GetNearestAci(Rgb(250, 10, 10)), 1);
    EXPECT_EQ(DXF_GetNearestAci(0x00FF0000), 5);
    EXPECT_EQ(DXF_GetNearestAci(Rgb(255, 255, 255)), 7);
    EXPECT_EQ(DXF_GetNearestAci(Rgb(63, 63, 63)), 8) << "the lowest index wins a tie with 250";
    EXPECT_EQ(DXF_GetNearestAci(Rgb(1, 0, 0)), 18) << "near black is not black";
    // A table colour need not find its own index, just one with the same colour and no higher: 10
    // finds 1, and 250 finds 8.
    for (int i = 1; i <= 255; ++i) {
        int found = DXF_GetNearestAci(DXF_GetAciColor(int16_t(i)));
        EXPECT_EQ(DXF_GetAciColor(int16_t(found)), DXF_GetAciColor(int16_t(i))) << i;
        EXPECT_LE(found, i);
    }
    // Nearness is the sum of the squared channel differences: 8 x 8 + 8 x 8 = 128 is near, 10 x 10
    // + 10 x 10 = 200 is not. The limit lies between the two.
    EXPECT_EQ(DXF_IsColorNear(Rgb(10, 10, 10), Rgb(18, 18, 10)), 1); // 128
    EXPECT_EQ(DXF_IsColorNear(Rgb(10, 10, 10), Rgb(20, 10, 0)), 0);  // 200
}

// ---- Groups -------------------------------------------------------------------------------

TEST_F(Dxf, GroupForm) {
    ASSERT_EQ(DXF_AddGroup(&buffer, 8, "0"), 1);
    EXPECT_EQ(TextOf(buffer), "  8\r\n0\r\n");
    // Five characters for the code line, three for the value line and one zero. The next group has
    // to overwrite that zero, or a reader of the text would stop there.
    EXPECT_EQ(buffer.count, 9) << "one text with one terminating zero";
    ASSERT_EQ(DXF_AddIntGroup(&buffer, 62, -7), 1);
    ASSERT_EQ(DXF_AddRealGroup(&buffer, 40, 2.5), 1);
    ASSERT_EQ(DXF_AddGroup(&buffer, 1000, "x"), 1);
    // Shows that the groups follow each other without a zero in between. Reals have six decimals,
    // and a code of four digits simply takes more room than the three padded places.
    EXPECT_EQ(TextOf(buffer), "  8\r\n0\r\n 62\r\n-7\r\n 40\r\n2.500000\r\n1000\r\nx\r\n");

    buffer.Clear();
    ASSERT_EQ(DXF_AddPoint2D(&buffer, 10, 1, -2), 1);
    // The code given is that of x; y and z follow at 10 and 20 more, here 21 and 31. 0.1234567 is
    // rounded to 0.123457, and a million is written out without an exponent.
    ASSERT_EQ(DXF_AddPoint3D(&buffer, 11, 0.1234567, 1e6, -0.0000004), 1);
    std::vector<Group> g = ReadGroups(TextOf(buffer));
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[1].code, 20);
    EXPECT_EQ(g[1].value, "-2.000000");
    EXPECT_EQ(g[2].code, 11);
    EXPECT_EQ(g[2].value, "0.123457");
    EXPECT_EQ(g[3].code, 21);
    EXPECT_EQ(g[3].value, "1000000.000000");
    EXPECT_EQ(g[4].code, 31);

    // A value is cut at 500 characters, the group still well formed.
    buffer.Clear();
    std::string longValue(700, 'a');
    ASSERT_EQ(DXF_AddGroup(&buffer, 1, longValue.c_str()), 1);
    g = ReadGroups(TextOf(buffer));
    ASSERT_EQ(g.size(), 1u);
    // The cut applies to the value and not to the finished group, so the CR LF behind it survives
    // and the reader still finds one whole pair.
    EXPECT_EQ(g[0].value.size(), 500u);
}

TEST_F(Dxf, NumbersUseAPointWhateverTheSeparator) {
    SYSTEM_SetDecSep(',');
    // A comma locale for the C library too, when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the pointer from setlocale may refer to storage that the next setlocale call
    // overwrites.
    std::string keep = previous ? previous : "C";
    // Tries a second comma locale if the first is not installed. With neither, the test still
    // covers the separator set above.
    bool comma =
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_EQ(DXF_AddRealGroup(&buffer, 40, 1.5), 1);
    ASSERT_EQ(DXF_AddPoint(&buffer, 0.25, -3.75, 1, "L", 3), 1);
    // Restored before the text is examined, so the comma locale reaches no further than the two
    // writing calls.
    std::setlocale(LC_NUMERIC, keep.c_str());
    const std::string text = TextOf(buffer);
    EXPECT_NE(text.find("1.500000"), std::string::npos);
    EXPECT_NE(text.find("-3.750000"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos) << (comma ? "with a comma locale" : "");
}

TEST_F(Dxf, GroupsFailWhenMemoryRunsOut) {
    EXPECT_EQ(DXF_AddGroup(nullptr, 0, "LINE"), 0);
    LIST wrong;
    // Elements of two bytes: the list is valid, but characters cannot be appended to it one by
    // one.
    wrong.Create(4, 2);
    EXPECT_EQ(DXF_AddGroup(&wrong, 0, "LINE"), 0) << "not a text buffer";
    wrong.Destroy();
    LIST tight;
    tight.Create(1, 1); // every append grows the block
    ASSERT_EQ(DXF_AddGroup(&tight, 0, "SECTION"), 1);
    const std::string before = TextOf(tight);
    platform::HeapInjectFailures(0, -1);
    // Both results are stored and checked after the failures are cleared, so just the two writers
    // run on the failing heap. The block is full after SECTION, so the first append of either one
    // already needs memory.
    const int line = DXF_AddLine(&tight, 0, 0, 0, 1000, 1000, 0, "L", 1);
    const POINT3D path[3] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
    const int outline = DXF_AddPathOutline(&tight, path, 3, 0, "L", 0);
    platform::HeapClearFailures();
    EXPECT_EQ(line, 0);
    EXPECT_EQ(outline, 0);
    EXPECT_EQ(TextOf(tight), before) << "what was written stays";
    tight.Destroy();
}

TEST_F(Dxf, Entities) {
    ASSERT_EQ(DXF_AddPoint(&buffer, 1, 2, 3, "A", 4), 1);
    ASSERT_EQ(DXF_AddLine(&buffer, 0, 0, 0, 10, 20, 30, "B", 5), 1);
    ASSERT_EQ(DXF_AddArc(&buffer, 5, 6, 0, 7, 90, 180, "C", 6), 1);
    std::vector<Group> g = ReadGroups(TextOf(buffer));
    // The kind, the layer and the colour index come first, in this order, ahead of the
    // coordinates.
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g[0].code, 0);
    EXPECT_EQ(g[1].code, 8);
    EXPECT_EQ(g[2].code, 62);
    std::vector<Entity> e = ReadEntities(g);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, "POINT");
    EXPECT_EQ(e[0].Text(8), "A");
    EXPECT_EQ(e[0].Text(62), "4");
    EXPECT_EQ(e[0].Real(30), 3);
    EXPECT_EQ(e[1].kind, "LINE");
    EXPECT_EQ(e[1].Real(11), 10);
    EXPECT_EQ(e[1].Real(31), 30);
    EXPECT_EQ(e[2].kind, "ARC");
    EXPECT_EQ(e[2].Real(40), 7);
    EXPECT_EQ(e[2].Real(50), 90);
    EXPECT_EQ(e[2].Real(51), 180);
    // Layer, colour, three coordinates of the centre, the radius and two angles make eight; the
    // kind in group 0 is not counted.
    EXPECT_EQ(e[2].groups.size(), 8u);
}

// ---- Outlines ---------------------------------------------------------------------------

std::vector<const Entity*> OfKind(const std::vector<Entity>& e, const char* kind,
                                  const char* layer) {
    // The entities stay in the order they were written, so the tests can take index 0 as the first
    // edge of the path.
    std::vector<const Entity*> out;
    for (const Entity& x : e)
        if (x.kind == kind && x.Text(8) == layer) out.push_back(&x);
    return out;
}
// The pointers point into the list: a temporary list would leave them dangling.
std::vector<const Entity*> OfKind(std::vector<Entity>&&, const char*, const char*) = delete;

void ExpectFrame(const std::vector<Entity>& e, double w, double h) {
    auto frame = OfKind(e, "LINE", "PIECE");
    // Guards the indexing below. A failed ASSERT leaves just this helper, and the calling test
    // goes on.
    ASSERT_EQ(frame.size(), 4u);
    // Each row is start x, start y, end x, end y. Each line ends where the one before it starts:
    // the second runs from (w, h) to (0, h), the start of the first.
    const double ends[4][4] = {{0, h, 0, 0}, {w, h, 0, h}, {w, 0, w, h}, {0, 0, w, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(frame[i]->Real(10), ends[i][0], 1e-6) << i;
        EXPECT_NEAR(frame[i]->Real(20), ends[i][1], 1e-6) << i;
        EXPECT_NEAR(frame[i]->Real(11), ends[i][2], 1e-6) << i;
        EXPECT_NEAR(frame[i]->Real(21), ends[i][3], 1e-6) << i;
        EXPECT_EQ(frame[i]->Text(62), "5");
    }
}

TEST_F(Dxf, ClosedAndOpenSquares) {
    const POINT3D closed[5] = {{100, 100, 50, 0},
                               {600, 100, 50, 0},
                               {600, 400, 50, 0},
                               {100, 400, 50, 0},
                               {100, 100, 50, 0}};
    // The path is moved so that the lower left corner of its box is the origin: x from 100 to 600
    // becomes 0 to 500, y from 100 to 400 becomes 0 to 300. The fifth point repeats the first, so
    // the path counts as closed and gets no extra line.
    ASSERT_EQ(DXF_AddPathOutline(&buffer, closed, 5, 0, "CUT", 0), 1);
    std::vector<Entity> e = Entities();
    auto lines = OfKind(e, "LINE", "CUT");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->Real(10), 0);
    EXPECT_EQ(lines[0]->Real(11), 500);
    EXPECT_EQ(lines[0]->Real(30), 0) << "z flattened";
    EXPECT_EQ(lines[0]->Text(62), "248") << "black";
    auto points = OfKind(e, "POINT", "CUT");
    // A single point marks the far corner of the box, so its coordinates are also the width and
    // height of the piece.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->Real(10), 500);
    EXPECT_EQ(points[0]->Real(20), 300);
    ExpectFrame(e, 500, 300);
    // Four edges, one point and four frame lines, with nothing else written.
    EXPECT_EQ(e.size(), 9u);

    buffer.Clear();
    // With a count of 4 the repeated point is left out, and the writer must add the edge from (0,
    // 300) back to (0, 0) itself.
    ASSERT_EQ(DXF_AddPathOutline(&buffer, closed, 4, 0, "CUT", Rgb(250, 10, 10)), 1);
    e = Entities();
    lines = OfKind(e, "LINE", "CUT");
    ASSERT_EQ(lines.size(), 4u) << "an open path gets its closing line";
    EXPECT_EQ(lines[3]->Real(10), 0);
    EXPECT_EQ(lines[3]->Real(20), 300);
    EXPECT_EQ(lines[3]->Real(11), 0);
    EXPECT_EQ(lines[3]->Real(21), 0);
    EXPECT_EQ(lines[3]->Text(62), "1");
}

TEST_F(Dxf, TurnedPathLiesInItsBox) {
    // A 400 x 200 rectangle turned by 30 degrees.
    const double a = M_PI / 6;
    // Turns a point of the upright rectangle by the angle and moves it to (1000, 500). Rounding to
    // whole coordinates shifts the corners slightly, hence the tolerance of 1.0 below.
    auto at = [&](double x, double y) {
        return POINT3D{int32_t(std::lround(1000 + x * std::cos(a) - y * std::sin(a))),
                       int32_t(std::lround(500 + x * std::sin(a) + y * std::cos(a))), 0, 0};
    };
    const POINT3D path[4] = {at(0, 0), at(400, 0), at(400, 200), at(0, 200)};
    // The angle passed is the one the path was turned by. The writer turns it back, so the box is
    // 400 x 200 again and not the larger upright box around the slanted shape.
    ASSERT_EQ(DXF_AddPathOutline(&buffer, path, 4, a, "CUT", 0x00FF0000), 1);
    std::vector<Entity> e = Entities();
    auto points = OfKind(e, "POINT", "CUT");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0]->Real(10), 400, 1.0);
    EXPECT_NEAR(points[0]->Real(20), 200, 1.0);
    auto lines = OfKind(e, "LINE", "CUT");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0]->Real(10), 0, 1.0);
    EXPECT_NEAR(lines[0]->Real(20), 0, 1.0);
    EXPECT_NEAR(lines[0]->Real(21), 0, 1.0) << "the first edge lies along x";
    EXPECT_EQ(lines[0]->Text(62), "5");
}

TEST_F(Dxf, ArcAtAControlPoint) {
    // Vertex 2 is the middle of a half circle from vertex 1 to vertex 3 (centre (300, 200)).
    POINT3D path[5] = {
        {0, 0, 0, 0}, {400, 0, 0, 0}, {500, 100, 0, 0}, {400, 200, 0, 0}, {0, 200, 0, 0}};
    path[2] = {400 + 100, 100, 0, 0};
    path[1] = {400, 0, 0, 0};
    path[3] = {400, 200, 0, 0};
    // The mark makes vertex 2 a point the arc passes through, not a corner. (400, 0), (500, 100)
    // and (400, 200) lie on a circle with centre (400, 100) and radius 100.
    path[2].SetProps(kPoint3DArcControl);
    ASSERT_EQ(DXF_AddPathOutline(&buffer, path, 5, 0, "CUT", 0), 1);
    std::vector<Entity> e = Entities();
    auto arcs = OfKind(e, "ARC", "CUT");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0]->Real(10), 400, 1e-6);
    EXPECT_NEAR(arcs[0]->Real(20), 100, 1e-6);
    EXPECT_NEAR(arcs[0]->Real(40), 100, 1e-6);
    // Seen from the centre, (400, 0) lies at 270 degrees and (400, 200) at 90. Counterclockwise
    // from 270 to 90 the arc passes 0 degrees, where (500, 100) is.
    EXPECT_NEAR(arcs[0]->Real(50), 270, 1e-6) << "counterclockwise from vertex 1";
    EXPECT_NEAR(arcs[0]->Real(51), 90, 1e-6) << "to vertex 3";
    auto lines = OfKind(e, "LINE", "CUT");
    ASSERT_EQ(lines.size(), 3u) << "0-1, 3-4, 4-0; none to or from vertex 2";
    for (const Entity* l : lines) {
        EXPECT_NE(l->Real(10), 500);
        EXPECT_NE(l->Real(11), 500);
    }
    // The width of 500 includes the control point; the other vertices reach just 400.
    ExpectFrame(e, 500, 200);

    // The same arc bulging the other way: the angles are exchanged.
    buffer.Clear();
    path[2] = {300, 100, 0, 0};
    // Assigning a whole new point replaces the mark as well, so it has to be set again.
    path[2].SetProps(kPoint3DArcControl);
    ASSERT_EQ(DXF_AddPathOutline(&buffer, path, 5, 0, "CUT", 0), 1);
    e = Entities();
    arcs = OfKind(e, "ARC", "CUT");
    ASSERT_EQ(arcs.size(), 1u);
    // Now the arc must pass (300, 100) at 180 degrees, so it runs from 90 to 270. DXF arcs go
    // counterclockwise, and exchanging the angles is the way to choose the other half.
    EXPECT_NEAR(arcs[0]->Real(50), 90, 1e-6);
    EXPECT_NEAR(arcs[0]->Real(51), 270, 1e-6);

    // Three points in a row admit no circle: the vertex is passed over.
    buffer.Clear();
    path[2] = {400, 100, 0, 0};
    path[2].SetProps(kPoint3DArcControl);
    ASSERT_EQ(DXF_AddPathOutline(&buffer, path, 5, 0, "CUT", 0), 1);
    e = Entities();
    EXPECT_EQ(OfKind(e, "ARC", "CUT").size(), 0u);
    // The gap between vertices 1 and 3 is not bridged by a line: the same three lines remain as
    // with an arc.
    EXPECT_EQ(OfKind(e, "LINE", "CUT").size(), 3u);
}

TEST_F(Dxf, DocumentReadsBack) {
    // The export's frame around the entities, read as a whole document.
    ASSERT_TRUE(DXF_AddGroup(&buffer, 0, "SECTION") && DXF_AddGroup(&buffer, 2, "ENTITIES"));
    const POINT3D path[3] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
    ASSERT_EQ(DXF_AddPathOutline(&buffer, path, 3, 0, "0", 0), 1);
    ASSERT_TRUE(DXF_AddGroup(&buffer, 0, "ENDSEC") && DXF_AddGroup(&buffer, 0, "EOF"));
    std::vector<Group> g = ReadGroups(TextOf(buffer));
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.back().value, "EOF");
    std::vector<Entity> e = ReadEntities(g);
    // Three edges including the closing one, the corner point and the four frame lines. The
    // section groups around them are not taken for entities.
    EXPECT_EQ(e.size(), 3u + 1u + 4u);
    for (const Entity& x : e) {
        EXPECT_TRUE(x.kind == "LINE" || x.kind == "POINT") << x.kind;
        EXPECT_FALSE(x.Text(8).empty());
    }
    // No points or no path is refused with 0, the same result as running out of memory.
    EXPECT_EQ(DXF_AddPathOutline(&buffer, path, 0, 0, "0", 0), 0);
    EXPECT_EQ(DXF_AddPathOutline(&buffer, nullptr, 3, 0, "0", 0), 0);
}

} // namespace
