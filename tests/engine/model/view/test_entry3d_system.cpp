// 3D entries of the objects the system draws itself: shapes, angular and radius dimensions,
// picture panels, objects without a 3D entry of their own, and the export of a store's faces
// into a catalogue 3D drawing.
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "tests/engine/model/view/block3d_fixture.h"
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/engine/model/view/view_test_util.h"
#include "engine/model/view/entry3d_system.h"
#include "engine/model/view/plan_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

using geom::kPi;
// The tests clear these three flags before a build and expect all of them set again afterwards, as
// a new shape or panel must mark the store's order, shadows and shadow projection as old.
constexpr int32_t kStoreBuilt = kStoreOrderOld | kStoreShadowsOld | kStoreShadowProjectionOld;

// One primitive of a part with its 3D points.
struct Prim {
    // The record is copied out of the store, as are the points, so a Prim taken before a change
    // can still be compared after the store has been rebuilt.
    DRAWPRIM d;
    Points3D points;
};

// Compares the coordinates only. The flag word of a point is left out, so a test that cares about
// it has to check it separately.
bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// Compares axis by axis, for points that were turned by an angle and then rounded to whole units.
// With the default tolerance 999 matches 1000 but 998 does not.
bool Near(const POINT3D& a, const POINT3D& b, int32_t tolerance = 1) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}
std::string Show(const POINT3D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}
// Angles are stored as raw doubles laid over a point slot, so the value spans the bytes of x and
// y. Copying the bytes avoids reading the slot through a pointer of another type.
double SlotDouble(const POINT3D& slot) {
    double v;
    std::memcpy(&v, &slot, sizeof v);
    return v;
}
// Reduces an outline to its x-z corners. Order, duplicates and y are lost, so a test can name the
// corners without fixing where the outline starts or which way round it runs.
std::set<std::pair<int32_t, int32_t>> XZ(const Points3D& pts) {
    std::set<std::pair<int32_t, int32_t>> out;
    for (const POINT3D& p : pts)
        out.insert({int32_t(p.x), int32_t(p.z)});
    return out;
}

// Reads a store back for the checks. The helpers lead from an entry to its parts, from a part to
// its primitives and from a primitive to its points, and they return copies, so that states before
// and after a call can be compared.
class System3D : public e3d::Store3DTest {
  protected:
    // The store entries (part indexes) of a 3D entry.
    std::vector<int> Parts(int rank) const {
        // Parts of one entry lie next to each other in the store, so the first index and the count
        // are enough to list them. An entry without parts gives an empty list.
        int32_t first = 0, total = 0;
        EXPECT_EQ(s->GetEntry3DSpan(rank, 1, &first, &total), 1);
        std::vector<int> out;
        for (int i = 0; i < total; ++i)
            out.push_back(first + i);
        return out;
    }
    std::vector<PARTGROUP> Groups(int rank) const {
        int32_t n = 0;
        // A null cluster ends the loop at once and gives an empty list, so the callers check the
        // size before they index into the result.
        const auto* g = static_cast<const PARTGROUP*>(s->partGroups.UseCluster(rank, &n));
        std::vector<PARTGROUP> out;
        for (int i = 0; g && i < n; ++i) {
            PARTGROUP x;
            std::memcpy(&x, &g[i], sizeof x);
            out.push_back(x);
        }
        return out;
    }
    std::vector<Prim> Prims(int part) const {
        int32_t n = 0;
        const auto* d = static_cast<const DRAWPRIM*>(s->layer0.UseCluster(part, &n));
        // The descriptor's first is the store-wide index of the part's first primitive, and the
        // same index selects that primitive's cluster in points3D0. If a part's primitives begin
        // at 4, the points of its second one are cluster 5.
        const auto* desc = static_cast<const INDEX*>(s->layer0.clusters.UseItem(part));
        std::vector<Prim> out;
        for (int i = 0; d && i < n; ++i) {
            Prim p;
            std::memcpy(&p.d, &d[i], sizeof p.d);
            int32_t m = 0;
            const auto* pts =
                static_cast<const POINT3D*>(s->points3D0.UseCluster(desc->first + i, &m));
            // A primitive without points is still returned, with an empty point list, so positions
            // in the result match positions in the part.
            for (int k = 0; pts && k < m; ++k) {
                POINT3D q;
                std::memcpy(&q, &pts[k], sizeof q);
                p.points.push_back(q);
            }
            out.push_back(p);
        }
        return out;
    }
    // The bytes of a figure's slots from the sixth on.
    static std::string Payload(const Prim& figure) {
        // The first five slots are fixed: position, size, two angles, then value and mode. Text or
        // dimension values start in the sixth slot, and a figure that ends before it yields an
        // empty string.
        if (figure.points.size() <= 5) return {};
        const auto* b = reinterpret_cast<const char*>(&figure.points[5]);
        return std::string(b, (figure.points.size() - 5) * sizeof(POINT3D));
    }
    // A plain text shape into 3D entry n.
    int Text(int n, const char* text, int count, POINT3D position = P(100, 200, 300)) {
        // Only text, count and position vary between callers. In this file count normally includes
        // the terminator, so "old" is passed with 4. A rank equal to the number of entries
        // appends, a lower one replaces.
        const POINT3D size = P(800, 0, 120);
        const double a = 0.5, b = 0.25;
        return orvex::SetShapeEntry3D(s, n,
                                      {.position = &position,
                                       .size = &size,
                                       .angle = &a,
                                       .secondAngle = &b,
                                       .text = text,
                                       .count = count,
                                       .value = 7,
                                       .mode = 0x12});
    }
};

// ---------------------------------------------------------------------------------------
// Shapes

TEST_F(System3D, TextShapeHasOneOverlayPartWithItsSlots) {
    // The flag word is set here because the figure's first slot has to carry it along with the
    // coordinates.
    const POINT3D position{1000, 2000, 300, 0x0100};
    const POINT3D size = P(800, 40, 120);
    const double a = 0.75, b = -0.125;
    const char text[] = "Hello";
    // Cleared first, so that the check after the call proves the build itself set the flags.
    s->flags &= ~kStoreBuilt;
    ASSERT_EQ(orvex::SetShapeEntry3D(s, 0,
                                     {.position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &b,
                                      .text = text,
                                      .count = 6,
                                      .value = -42,
                                      .mode = 0xBEEF,
                                      .mirror = 0x10}),
              1);
    ASSERT_EQ(s->GetEntry3DNb(), 1);
    EXPECT_EQ(s->flags & kStoreBuilt, kStoreBuilt);

    const std::vector<PARTGROUP> groups = Groups(0);
    ASSERT_EQ(groups.size(), 1u);
    // The system's own objects come from no catalogue drawing, which the group, and the part
    // further down, record as -1.
    EXPECT_EQ(groups[0].drawing, -1);
    EXPECT_EQ(groups[0].depth, 0);
    EXPECT_EQ(groups[0].firstPart, 0);
    EXPECT_EQ(groups[0].partCount, 1);
    EXPECT_EQ(groups[0].options, 0);
    const std::vector<int> parts = Parts(0);
    ASSERT_EQ(parts.size(), 1u);
    // The changed bit is masked out, as only the flags that describe the kind of part are under
    // test.
    EXPECT_EQ(PartFlags(parts[0]) & ~kPartChanged, kPartElevationOnly | kPartOverlay);
    EXPECT_EQ(Part(parts[0]).link, -1);
    EXPECT_EQ(Part(parts[0]).drawing, -1);

    const std::vector<Prim> prims = Prims(parts[0]);
    // A shape's part holds two primitives in a fixed order: the polygon that outlines its place,
    // then the figure with its slots. The other tests rely on this order when they index 0 and 1.
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].d.type, primkind::kPolygon);
    EXPECT_EQ(prims[0].d.value, -1);
    EXPECT_EQ(prims[0].d.colourClass, 255);
    EXPECT_EQ(prims[0].points.size(), 4u);
    EXPECT_EQ(prims[1].d.type, primkind::kTextBox);
    EXPECT_EQ(prims[1].d.colourClass, 3);
    EXPECT_EQ(prims[1].d.pen.style, 0);
    EXPECT_EQ(prims[1].d.brush.style, 0);

    const Points3D& slots = prims[1].points;
    // Five fixed slots and one for the text: the 6 bytes of "Hello" with its terminator fit into a
    // single slot.
    ASSERT_EQ(slots.size(), 6u);
    EXPECT_TRUE(Same(slots[0], position));
    EXPECT_EQ(slots[0].flags, 0x0100) << "the position keeps its flag word";
    EXPECT_TRUE(Same(slots[1], P(-800, 40, 120))) << Show(slots[1]) << ": mirrored along x";
    EXPECT_EQ(SlotDouble(slots[2]), a);
    EXPECT_EQ(SlotDouble(slots[3]), b);
    // The unary plus makes a temporary value, so that the macro's reference parameter does not
    // bind directly to a member of the point record.
    EXPECT_EQ(+slots[4].x, -42);
    EXPECT_EQ(+slots[4].y, 0xBEEF);
    // The length 6 is given explicitly to bring the terminator into the comparison.
    EXPECT_EQ(Payload(prims[1]).substr(0, 6), std::string("Hello", 6));
}

// Checks the slot count around the points where a text needs one more slot, and what is stored
// when the count and the text's real length disagree.
TEST_F(System3D, TextSlotsFollowTheTextLength) {
    const struct {
        // The lengths 13, 14, 27 and 28 sit on either side of a slot boundary: 14 stored bytes
        // still fit one slot, 15 need two, 28 fit two and 29 need three.
        std::string text;
        int count;
        size_t stored; // bytes stored, terminator included
    } cases[] = {
        {"", 1, 1},
        {"A", 2, 2},
        {std::string(13, 'x'), 14, 14},
        {std::string(14, 'x'), 15, 15},
        {std::string(27, 'y'), 28, 28},
        {std::string(28, 'y'), 29, 29},
        // A count beyond the terminator: the slots follow the text.
        {"Hi", 40, 3},
        // A count that stops before the terminator: nothing is read past it and a
        // terminator is stored.
        {"Hello", 3, 4},
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " bytes, count " +
                     std::to_string(c.count));
        // The first case appends entry 0 and the later ones replace it, so slots must also shrink
        // correctly, for example from the 8 of the 29-byte text to the 6 of "Hi".
        ASSERT_EQ(Text(0, c.text.c_str(), c.count), 1);
        const std::vector<Prim> prims = Prims(Parts(0)[0]);
        ASSERT_EQ(prims.size(), 2u);
        // One text slot takes 14 bytes. For 15 stored bytes the sum is (15 - 1) / 14 + 6 = 7,
        // which is five fixed slots and two of text.
        EXPECT_EQ(prims[1].points.size(), (c.stored - 1) / 14 + 6);
        const std::string payload = Payload(prims[1]);
        // The number of text bytes that must survive. "Hello" with count 3 stores 4 bytes, so 3
        // letters are kept and the byte after them must be the terminator.
        const size_t kept = std::min(c.stored - 1, c.text.size());
        EXPECT_EQ(payload.substr(0, kept), c.text.substr(0, kept));
        EXPECT_EQ(payload[kept], '\0');
    }
}

TEST_F(System3D, EachShapeTypeCarriesItsPrimitive) {
    // Pairs each shape type with the primitive kind of its figure and the colour class of its
    // outline. Type 5, the place of a picture, is the one case whose outline has class 1 instead
    // of 255.
    const struct {
        int shapeType;
        uint8_t figure;
        uint8_t outlineClass;
    } cases[] = {{0, primkind::kTextBox, 255},         {1, primkind::kArrow, 255},
                 {2, primkind::kDimension, 255},       {3, primkind::kAngleDimension, 255},
                 {4, primkind::kElevationSymbol, 255}, {5, primkind::kTurnedRect, 1},
                 {10, primkind::kRadiusDimension, 255}};
    const POINT3D position = P(0, 0, 0), size = P(100, 0, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shapeType);
        // Angles, text and count are left out on purpose: the call has to succeed without them,
        // even for the text box, as long as no count asks for text that is not there.
        ASSERT_EQ(orvex::SetShapeEntry3D(
                      s, 0, {.shapeType = c.shapeType, .position = &position, .size = &size}),
                  1);
        const std::vector<Prim> prims = Prims(Parts(0)[0]);
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_EQ(prims[1].d.type, c.figure);
        EXPECT_EQ(prims[0].d.colourClass, c.outlineClass);
        // The base class has to match the colour class, otherwise the outline would show one class
        // and remember another.
        EXPECT_EQ(prims[0].d.baseClass, c.outlineClass);
        // A missing picture's place is outlined with a solid pen, not filled.
        EXPECT_EQ(prims[0].d.pen.style, c.shapeType == 5 ? 0 : 5);
        EXPECT_EQ(prims[0].d.brush.style, 1);
    }
}

// The outline starts at the position, runs along the arrow and is centred on it in height. For z =
// 300 and a height of 100 it spans 250 to 350, and a length of 600 takes x from 1000 to 1600, or
// to 400 when mirrored.
TEST_F(System3D, ArrowOutlineIsUprightAndTurnedAboutTheVertical) {
    const POINT3D position = P(1000, 2000, 300);
    const double b = 0.0;
    const struct {
        double angle;
        uint32_t mirror;
        std::set<std::pair<int32_t, int32_t>> xz; // x or y along the arrow, and z
        bool alongY;
    } cases[] = {
        {0.0, 0, {{1000, 250}, {1600, 250}, {1000, 350}, {1600, 350}}, false},
        {0.0, 0x10, {{1000, 250}, {400, 250}, {1000, 350}, {400, 350}}, false},
        {kPi / 2, 0, {{2000, 250}, {2600, 250}, {2000, 350}, {2600, 350}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ", mirror " + std::to_string(c.mirror));
        const POINT3D size = P(600, 0, 100);
        ASSERT_EQ(orvex::SetShapeEntry3D(s, 0,
                                         {.shapeType = 1,
                                          .position = &position,
                                          .size = &size,
                                          .angle = &c.angle,
                                          .secondAngle = &b,
                                          .mirror = uint32_t(c.mirror)}),
                  1);
        const std::vector<Prim> prims = Prims(Parts(0)[0]);
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_EQ(prims[1].d.type, primkind::kArrow);
        // Exactly the five fixed slots, as an arrow has no text or values behind them.
        EXPECT_EQ(prims[1].points.size(), 5u);
        Points3D turned;
        for (const POINT3D& p : prims[0].points) {
            // After a quarter turn the arrow runs along y and x stays at 1000. Moving y into the
            // place of x lets the same corner comparison serve both directions.
            if (c.alongY) {
                EXPECT_EQ(+p.x, 1000);
                turned.push_back(P(p.y, 0, p.z));
            } else {
                EXPECT_EQ(+p.y, 2000);
                turned.push_back(p);
            }
        }
        EXPECT_EQ(XZ(turned), c.xz);
    }
}

// A linear dimension passes whole numbers through the text pointer, and count is then a number of
// values and not of bytes. The stored payload is the count followed by the values.
TEST_F(System3D, LinearDimensionHoldsItsValuesAndSlantedBox) {
    const POINT3D position = P(-500, 700, 900);
    const POINT3D size = P(1200, 0, 300);
    const double a = kPi, b = 0.3;
    const int32_t values[3] = {100, 200, -300};
    ASSERT_EQ(orvex::SetShapeEntry3D(s, 0,
                                     {.shapeType = 2,
                                      .position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &b,
                                      .text = values,
                                      .count = 3,
                                      .mode = 2}),
              1);
    const std::vector<Prim> prims = Prims(Parts(0)[0]);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[1].d.type, primkind::kDimension);
    // The payload is 4 bytes of count and 3 * 4 bytes of values, 16 in all. (12 + 3) / 14 + 1
    // rounds that up to 2 slots, so the figure has 7.
    ASSERT_EQ(prims[1].points.size(), size_t(5 + (3 * 4 + 3) / 14 + 1));
    const std::string payload = Payload(prims[1]);
    int32_t read[4];
    std::memcpy(read, payload.data(), sizeof read);
    EXPECT_EQ(read[0], 3);
    EXPECT_EQ(read[1], 100);
    EXPECT_EQ(read[2], 200);
    EXPECT_EQ(read[3], -300);

    // The slanted box of the plan, stood up in the x-z plane and turned by a half turn.
    POINT2D box[4];
    // Built about the origin with the same slant and mode as the shape, so that the turn and the
    // move to the position can be applied by hand below.
    POINT2D::Tab_SetSlantedBox(box, 0, 0, 1200, 300, b, 2);
    ASSERT_EQ(prims[0].points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // A half turn about the vertical negates the distance along x, while the box's y becomes
        // height and is added to z unchanged. The depth stays at the position's 700.
        const POINT3D want = P(-500 - box[i].x, 700, 900 + box[i].y);
        EXPECT_TRUE(Near(prims[0].points[size_t(i)], want))
            << i << ": " << Show(prims[0].points[size_t(i)]) << " for " << Show(want);
    }

    // Many values: the slots grow with them.
    std::vector<int32_t> many(40, 9);
    ASSERT_EQ(orvex::SetShapeEntry3D(s, 0,
                                     {.shapeType = 2,
                                      .position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &b,
                                      .text = many.data(),
                                      .count = 40}),
              1);
    // 164 bytes of payload need 12 slots: (160 + 3) / 14 + 1 = 12, which makes 17 with the fixed
    // ones.
    EXPECT_EQ(Prims(Parts(0)[0])[1].points.size(), size_t(5 + (40 * 4 + 3) / 14 + 1));
}

// Growing the first entry must leave the second with the same content, although more points now
// lie before it in the store.
TEST_F(System3D, ShapeReplacesOnlyItsOwnEntry) {
    ASSERT_EQ(Text(0, "first", 6), 1);
    ASSERT_EQ(Text(1, "second", 7, P(5, 5, 5)), 1);
    ASSERT_EQ(s->GetEntry3DNb(), 2);
    const std::vector<Prim> before = Prims(Parts(1)[0]);
    ASSERT_EQ(Text(0, "a much longer text than before", 31), 1);
    ASSERT_EQ(s->GetEntry3DNb(), 2);
    EXPECT_EQ(Parts(0).size(), 1u);
    // The text has 30 letters and a terminator, so the figure grows from 6 slots to (31 - 1) / 14
    // + 6 = 8.
    EXPECT_EQ(Prims(Parts(0)[0])[1].points.size(), size_t((31 - 1) / 14 + 6));
    const std::vector<Prim> after = Prims(Parts(1)[0]);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].points.size(), before[i].points.size());
        for (size_t k = 0; k < after[i].points.size(); ++k)
            EXPECT_TRUE(Same(after[i].points[k], before[i].points[k]));
    }
    EXPECT_EQ(Payload(after[1]).substr(0, 7), std::string("second", 7));
}

// Each refused request differs from a valid one in a single respect, and one snapshot taken before
// them all shows that none of them left a trace.
TEST_F(System3D, BadShapeRequestsChangeNothing) {
    ASSERT_EQ(Text(0, "kept", 5), 1);
    const std::vector<std::string> before = StoreSnapshot(s);
    const POINT3D position = P(0, 0, 0), size = P(10, 0, 10);
    const double a = 0;
    EXPECT_EQ(
        orvex::SetShapeEntry3D(
            s, 0,
            {.shapeType = 7, .position = &position, .size = &size, .angle = &a, .secondAngle = &a}),
        0)
        << "no such shape type";
    // Position and size are both required. The first of these two requests lacks the position, the
    // second the size.
    EXPECT_EQ(orvex::SetShapeEntry3D(
                  s, 0, {.size = &size, .angle = &a, .secondAngle = &a, .text = "x", .count = 2}),
              0);
    EXPECT_EQ(
        orvex::SetShapeEntry3D(
            s, 0, {.position = &position, .angle = &a, .secondAngle = &a, .text = "x", .count = 2}),
        0);
    // A count of 4 with no text is refused, whereas no text with no count is accepted, as the test
    // of the shape types shows.
    EXPECT_EQ(
        orvex::SetShapeEntry3D(
            s, 0,
            {.position = &position, .size = &size, .angle = &a, .secondAngle = &a, .count = 4}),
        0);
    EXPECT_EQ(orvex::SetShapeEntry3D(s, 0,
                                     {.position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &a,
                                      .text = "x",
                                      .count = -1}),
              0);
    // The store holds one entry, so rank 1 would append. Rank 2 would leave a gap and is refused.
    EXPECT_EQ(orvex::SetShapeEntry3D(s, 2,
                                     {.position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &a,
                                      .text = "x",
                                      .count = 2}),
              0)
        << "beyond the count";
    EXPECT_EQ(orvex::SetShapeEntry3D(s, -1,
                                     {.position = &position,
                                      .size = &size,
                                      .angle = &a,
                                      .secondAngle = &a,
                                      .text = "x",
                                      .count = 2}),
              0);
    EXPECT_EQ(StoreSnapshot(s), before);
}

// A failed build (memory) never installs a partial entry: entry n is either the old one or
// the new one, whole.
TEST_F(System3D, ShapeAndPanelBuildsOutOfMemoryKeepTheOldEntry) {
    const POINT3D position = P(0, 0, 0), size = P(1000, 0, 500);
    // Long enough for its slots to outgrow the point list's first block.
    std::string longText;
    // Numbered words make the text differ along its length, so a block copied to the wrong place
    // would show up in the comparison.
    for (int i = 0; longText.size() < 150000; ++i)
        longText += "text " + std::to_string(i) + " ";
    // Whether 3D entry 0 is the new shape or panel, whole.
    auto whole = [&](int builder) {
        const std::vector<int> parts = Parts(0);
        if (parts.size() != (builder == 0 ? 1u : 2u)) return false;
        for (int part : parts) {
            const std::vector<Prim> prims = Prims(part);
            if (prims.size() != 2u || prims[0].points.size() != 4u) return false;
            if (builder == 0) {
                // The stored length is one more than the text's size, so (size + 1 - 1) / 14 + 6
                // shortens to size / 14 + 6.
                if (prims[1].points.size() != size_t(longText.size() / 14 + 6) ||
                    Payload(prims[1]).substr(0, longText.size() + 1) !=
                        std::string(longText.c_str(), longText.size() + 1))
                    return false;
            } else if (prims[1].points.size() != 4u || !Same(prims[1].points[1], P(1000, 0, 0))) {
                return false;
            }
        }
        return true;
    };
    // One allocation failing, then every allocation from one on.
    for (int failing : {1, -1}) {
        for (int builder = 0; builder < 2; ++builder) {
            SCOPED_TRACE(std::string(builder == 0 ? "shape" : "panel") + ", failing " +
                         std::to_string(failing));
            ASSERT_EQ(Text(0, "old", 4), 1);
            // A second entry stands behind the one being replaced, so the build has to work in the
            // middle of the store and the entry count must stay at 2.
            ASSERT_EQ(Text(1, "next", 5), 1);
            int failures = 0, successes = 0;
            // skip is the number of allocations let through before the failure. Raising it step by
            // step moves the failure through the whole build until the build no longer reaches it.
            for (int skip = 0; skip < 300; ++skip) {
                // Taken anew in each round, because an earlier success has replaced the entry and
                // the old state to be kept is then that one.
                const std::vector<std::string> before = StoreSnapshot(s);
                platform::HeapInjectFailures(skip, failing);
                const int result =
                    builder == 0
                        ? Text(0, longText.c_str(), int(longText.size()) + 1)
                        : orvex::SetPanelEntry3D(s, 0, {.position = &position, .size = &size});
                // Injection is switched off before the checks, so that they run on a working heap.
                platform::HeapClearFailures();
                if (result) {
                    ++successes;
                    EXPECT_TRUE(whole(builder)) << "after " << skip << " allocations";
                } else {
                    ++failures;
                    EXPECT_EQ(StoreSnapshot(s), before) << "after " << skip << " allocations";
                }
                EXPECT_EQ(s->GetEntry3DNb(), 2);
            }
            // Both counts must be above zero. Without a failure nothing was tested, and without a
            // success the range of skip ended before the build could finish.
            EXPECT_GT(failures, 0);
            EXPECT_GT(successes, 0);
            // Empties the store, so that the next round's first two calls append their entries
            // again.
            ASSERT_EQ(s->RemoveEntries3D(0, 2), 1);
        }
    }
}

// The store is empty, so rank 0 asks for a new entry in all three calls. With no memory the count
// must remain 0, without an empty entry left behind.
TEST_F(System3D, AppendingFailsCleanlyWithoutMemory) {
    const POINT3D position = P(0, 0, 0), size = P(1000, 0, 500);
    const std::vector<std::string> before = StoreSnapshot(s);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(Text(0, "x", 2), 0);
    EXPECT_EQ(orvex::SetPanelEntry3D(s, 0, {.position = &position, .size = &size}), 0);
    EXPECT_EQ(orvex::BuildNoEntry3D(s, 0, &position, &size, nullptr), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(StoreSnapshot(s), before);
    EXPECT_EQ(s->GetEntry3DNb(), 0);
}

TEST_F(System3D, NoEntryKeepsTheEntryOrAppendsAnEmptyOne) {
    const POINT3D position = P(0, 0, 0), size = P(1, 1, 1);
    // Rank 0 equals the count of an empty store, so an entry is appended. It has no parts, but it
    // keeps the ranks of the entries in step with the objects.
    ASSERT_EQ(orvex::BuildNoEntry3D(s, 0, &position, &size, nullptr), 1);
    ASSERT_EQ(s->GetEntry3DNb(), 1);
    EXPECT_TRUE(Parts(0).empty());
    // Fills the empty entry, so that the next call meets one with content. That call must report
    // success and still change nothing.
    ASSERT_EQ(Text(0, "keep", 5), 1);
    const std::vector<std::string> before = StoreSnapshot(s);
    EXPECT_EQ(orvex::BuildNoEntry3D(s, 0, &position, &size, nullptr), 1);
    EXPECT_EQ(StoreSnapshot(s), before) << "the entry keeps its content";
    EXPECT_EQ(orvex::BuildNoEntry3D(s, 3, &position, &size, nullptr), 0);
    EXPECT_EQ(orvex::BuildNoEntry3D(s, -1, &position, &size, nullptr), 0);
    EXPECT_EQ(StoreSnapshot(s), before);
}

// ---------------------------------------------------------------------------------------
// Angular and radius dimensions

TEST_F(System3D, AngularDimensionFrameLiesInItsVerticalPlane) {
    const struct {
        const char* name;
        double planeAngle;
        POINT3D points[3];
        int axis; // 0: x constant, 1: y constant
        int32_t level;
    } cases[] = {
        {"plane y = 0", 0.0, {P(1000, 0, 0), P(0, 0, 0), P(0, 0, 1000)}, 1, 0},
        {"plane y = 500", 0.0, {P(1000, 500, 200), P(0, 500, 200), P(0, 500, 1200)}, 1, 500},
        {"plane x = -300", kPi / 2, {P(-300, 800, 0), P(-300, 0, 0), P(-300, 0, 800)}, 0, -300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double sweep = 0;
        ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, c.planeAngle, c.points, 400, 50, 0x21, 0, &sweep),
                  1);
        // The legs of each case are at right angles, so the call must hand back a quarter turn as
        // the sweep.
        EXPECT_NEAR(sweep, kPi / 2, 1e-6);
        const std::vector<int> parts = Parts(0);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(PartFlags(parts[0]) & ~kPartChanged, kPartElevationOnly | kPartOverlay);
        const std::vector<Prim> prims = Prims(parts[0]);
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_EQ(prims[1].d.type, primkind::kAngleDimension);
        const Points3D& frame = prims[0].points;
        ASSERT_EQ(frame.size(), 6u) << "a right angle: the centre and five arc points";
        EXPECT_TRUE(Near(frame[0], c.points[1])) << Show(frame[0]);
        for (const POINT3D& p : frame) {
            // No tolerance is allowed here: turning the arc into its plane must not push a point
            // even one unit out of it.
            EXPECT_EQ(c.axis == 1 ? int32_t(p.y) : int32_t(p.x), c.level) << Show(p);
        }
        // The centre at index 0 is skipped. Arc points are rounded to whole units, so their
        // distance from the centre may miss the radius of 400 slightly.
        for (size_t i = 1; i < frame.size(); ++i)
            EXPECT_NEAR(frame[i].GetDistanceTo(&c.points[1]), 400.0, 2.0) << Show(frame[i]);
        const Points3D& slots = prims[1].points;
        ASSERT_EQ(slots.size(), 5u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Same(slots[size_t(i)], c.points[i]));
        // The last two slots hold the remaining arguments: 50 and 0x21 together in the fourth, the
        // radius 400 alone in the fifth.
        EXPECT_TRUE(Same(slots[3], P(50, 0x21, 0)));
        EXPECT_TRUE(Same(slots[4], P(400, 0, 0)));
    }
}

// With the swap argument set, the outer points change places and the centre stays in the middle.
// The sweep then covers the rest of the circle, three quarters of a turn in place of one.
TEST_F(System3D, AngularDimensionSwapTakesTheThirdPointFirst) {
    const POINT3D points[3] = {P(1000, 0, 0), P(0, 0, 0), P(0, 0, 1000)};
    double plain = 0, swapped = 0;
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, points, 400, 50, 0, 0, &plain), 1);
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 1, 0.0, points, 400, 50, 0, 1, &swapped), 1);
    // Copied and not bound to a reference, because the list returned by Prims is a temporary that
    // is gone after this statement.
    const Points3D slots = Prims(Parts(1)[0])[1].points;
    EXPECT_TRUE(Same(slots[0], points[2]));
    EXPECT_TRUE(Same(slots[1], points[1]));
    EXPECT_TRUE(Same(slots[2], points[0]));
    EXPECT_NEAR(plain + swapped, 2 * kPi, 1e-6) << "the other way round the centre";
    EXPECT_GT(Prims(Parts(1)[0])[0].points.size(), Prims(Parts(0)[0])[0].points.size());
    // No arc angle asked for.
    EXPECT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, points, 400, 50, 0, 0, nullptr), 1);
}

// The frame is checked in two ways: directly against the given points and the plane y = 300, and
// by its inner distances against the radius dimension of the 2D plan.
TEST_F(System3D, RadiusDimensionHasFivePointsInItsPlane) {
    const POINT3D points[3] = {P(0, 300, 0), P(0, 300, 1000), P(600, 300, 1500)};
    ASSERT_EQ(orvex::SetCoteLineEntry3D(s, 0, kPi, points, 1000, 80, 3, 0), 1);
    const std::vector<Prim> prims = Prims(Parts(0)[0]);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[1].d.type, primkind::kRadiusDimension);
    const Points3D& frame = prims[0].points;
    ASSERT_EQ(frame.size(), 5u);
    for (const POINT3D& p : frame)
        EXPECT_EQ(+p.y, 300) << Show(p);
    EXPECT_TRUE(Near(frame[0], points[0]));
    EXPECT_TRUE(Near(frame[1], points[1]));
    const Points3D& slots = prims[1].points;
    ASSERT_EQ(slots.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(slots[size_t(i)], frame[size_t(i)]));
    EXPECT_TRUE(Same(slots[3], P(80, 3, 0)));
    EXPECT_TRUE(Same(slots[4], P(1000, 0, 0)));
    // The plan's radius dimension over the same points laid flat has the same frame.
    SCENE2DSCRATCH plan;
    ASSERT_NE(plan.store, nullptr);
    // Both stores must use the same unit factor before the build, otherwise the two frames could
    // differ in scale and the distances would not be comparable.
    plan.store->unitFactor = s->unitFactor;
    const POINT2D flat[3] = {{0, 0}, {0, 1000}, {600, 1500}};
    ASSERT_EQ(orvex::SetCoteLineEntry(plan.store, 0, flat, 1000, 80, 3, 0), 1);
    int32_t n = 0;
    // In the plan store the same indexing holds as in 3D: the first primitive of entry 0 gives the
    // cluster that holds its points.
    const auto* d = static_cast<const INDEX*>(plan.store->layer0.clusters.UseItem(0));
    const auto* planFrame =
        static_cast<const POINT2D*>(plan.store->points0.UseCluster(d->first, &n));
    ASSERT_EQ(n, 5);
    // Laid flat and stood up again: the distances between the points are kept.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
            // Converted to double before subtracting, so the difference is not formed in the
            // integer type of the coordinates.
            const double dx = double(planFrame[i].x) - planFrame[j].x;
            const double dy = double(planFrame[i].y) - planFrame[j].y;
            // Distances between all ten pairs fix the shape of the frame without regard to how the
            // plane is turned, so the half turn of this dimension needs no undoing.
            EXPECT_NEAR(frame[size_t(i)].GetDistanceTo(&frame[size_t(j)]),
                        std::sqrt(dx * dx + dy * dy), 2.0)
                << i << ", " << j;
        }
}

TEST_F(System3D, DimensionRewritesItsOwnPartsInPlace) {
    const POINT3D points[3] = {P(1000, 0, 0), P(0, 0, 0), P(0, 0, 1000)};
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, points, 400, 50, 0, 0, nullptr), 1);
    ASSERT_EQ(Text(1, "after", 6), 1);
    const std::vector<Prim> next = Prims(Parts(1)[0]);
    // The count of parts in the whole store. It has to stay the same when the dimension is built
    // again, which shows that the entry was rewritten and not removed and added.
    const int parts = s->GetEntryNb();
    // A wider angle: more arc points, the same part.
    const POINT3D wide[3] = {P(1000, 0, 0), P(0, 0, 0), P(-1000, 0, 10)};
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, wide, 400, 60, 0, 0, nullptr), 1);
    EXPECT_EQ(s->GetEntryNb(), parts);
    EXPECT_EQ(Groups(0).size(), 1u);
    EXPECT_GT(Prims(Parts(0)[0])[0].points.size(), 6u);
    // The changed argument, 60 after 50, proves that the figure's slots were rewritten along with
    // the outline.
    EXPECT_TRUE(Same(Prims(Parts(0)[0])[1].points[3], P(60, 0, 0)));
    const std::vector<Prim> after = Prims(Parts(1)[0]);
    ASSERT_EQ(after.size(), next.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].points.size(), next[i].points.size());
    EXPECT_EQ(Payload(after[1]).substr(0, 6), std::string("after", 6));
}

// An entry that does not hold a dimension's parts (emptied, or another object's) gets them
// first, as a new entry does; the other entries are not touched.
TEST_F(System3D, DimensionIntoAnEntryWithoutItsPartsBuildsThemFirst) {
    const POINT3D points[3] = {P(0, 0, 0), P(0, 0, 1000), P(600, 0, 1500)};
    const POINT3D position = P(0, 0, 0), size = P(1000, 0, 500);
    // Entry 1 stands between two neighbours in each round, so parts that are added or removed in
    // the middle must not disturb the entries on either side.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(Text(0, "zero", 5), 1);
        ASSERT_EQ(Text(1, "one", 4), 1);
        ASSERT_EQ(Text(2, "two", 4), 1);
        switch (kind) {
        case 0: // emptied
            ASSERT_EQ(s->ResetEntry3D(1), 1);
            ASSERT_TRUE(Parts(1).empty());
            break;
        case 1: // a text
            break;
        case 2: // a panel of two parts
            ASSERT_EQ(orvex::SetPanelEntry3D(
                          s, 1, {.position = &position, .size = &size, .panelFlags = 8}),
                      1);
            break;
        case 3: // an angular dimension
            ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 1, 0.0, points, 300, 10, 0, 0, nullptr), 1);
            break;
        }
        // Taken after entry 1 has been prepared and before the dimension goes in, so only the
        // effect of the dimension is measured.
        const std::vector<Prim> zero = Prims(Parts(0)[0]), two = Prims(Parts(2)[0]);
        ASSERT_EQ(orvex::SetCoteLineEntry3D(s, 1, 0.0, points, 250, 40, 0, 0), 1);
        ASSERT_EQ(s->GetEntry3DNb(), 3);
        // One part is expected whatever the entry held before. The emptied entry has to gain one
        // and the panel has to lose one of its two.
        ASSERT_EQ(Parts(1).size(), 1u);
        const std::vector<Prim> one = Prims(Parts(1)[0]);
        ASSERT_EQ(one.size(), 2u);
        EXPECT_EQ(one[1].d.type, primkind::kRadiusDimension);
        EXPECT_EQ(one[0].points.size(), 5u);
        EXPECT_EQ(Groups(1).size(), 1u);
        for (const auto& [was, rank] : {std::pair{zero, 0}, std::pair{two, 2}}) {
            const std::vector<Prim> now = Prims(Parts(rank)[0]);
            ASSERT_EQ(now.size(), was.size());
            for (size_t i = 0; i < now.size(); ++i) {
                ASSERT_EQ(now[i].points.size(), was[i].points.size());
                for (size_t k = 0; k < now[i].points.size(); ++k)
                    EXPECT_TRUE(Same(now[i].points[k], was[i].points[k]));
            }
        }
        ASSERT_EQ(s->RemoveEntries3D(0, 3), 1);
    }
}

// With the points in one place the legs have no direction and no length. Both dimensions must
// still succeed and give an outline with enough points to be used.
TEST_F(System3D, DimensionsOfPointsAllInOnePlace) {
    const POINT3D same[3] = {P(5, 5, 5), P(5, 5, 5), P(5, 5, 5)};
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.3, same, 400, 50, 0, 0, nullptr), 1);
    ASSERT_EQ(orvex::SetCoteLineEntry3D(s, 1, 0.3, same, 400, 50, 0, 0), 1);
    // Only a lower limit is checked, as the sweep between two legs without direction is not a
    // value the test should fix.
    EXPECT_GE(Prims(Parts(0)[0])[0].points.size(), 4u);
    EXPECT_EQ(Prims(Parts(1)[0])[0].points.size(), 5u);
}

TEST_F(System3D, DimensionErrorsAndMemory) {
    const POINT3D points[3] = {P(1000, 0, 0), P(0, 0, 0), P(0, 0, 1000)};
    // Missing points, a rank beyond the count and a plane angle that is not a finite number are
    // each refused before an entry is added, as the count of 0 below confirms.
    EXPECT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, nullptr, 400, 50, 0, 0, nullptr), 0);
    EXPECT_EQ(orvex::SetCoteLineEntry3D(s, 1, 0.0, points, 400, 50, 0, 0), 0) << "beyond the count";
    EXPECT_EQ(orvex::SetCoteLineEntry3D(s, 0, std::nan(""), points, 400, 50, 0, 0), 0);
    EXPECT_EQ(orvex::SetCoteArcEntry3D(s, 0, HUGE_VAL, points, 400, 50, 0, 0, nullptr), 0);
    EXPECT_EQ(s->GetEntry3DNb(), 0);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, points, 400, 50, 0, 0, nullptr), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(s->GetEntry3DNb(), 0);

    // An outline that cannot grow leaves the points as they were (the point list grows by
    // one item at a time, so that a longer outline needs new memory).
    s->points3D0.items.growStep = 1;
    ASSERT_EQ(orvex::SetCoteArcEntry3D(s, 0, 0.0, points, 400, 50, 0, 0, nullptr), 1);
    const std::vector<std::string> before = StoreSnapshot(s);
    // The second leg lies just below the first, so the arc goes almost all the way round. Its long
    // outline forces the point list to grow while an existing dimension is being rewritten.
    const POINT3D wide[3] = {P(1000, 0, 0), P(0, 0, 0), P(1000, 0, -10)};
    int result = 0, failures = 0;
    // Stops at the first success. One snapshot is enough for all rounds, because the failed ones
    // must leave the store exactly as it was.
    for (int skip = 0; skip < 50 && !result; ++skip) {
        platform::HeapInjectFailures(skip, -1);
        result = orvex::SetCoteArcEntry3D(s, 0, 0.0, wide, 400, 50, 0, 0, nullptr);
        platform::HeapClearFailures();
        if (!result) {
            ++failures;
            EXPECT_EQ(StoreSnapshot(s), before) << "after " << skip << " allocations";
        }
    }
    EXPECT_EQ(result, 1);
    EXPECT_GT(failures, 0);
    // A quarter turn has five arc points, so four steps. A nearly full turn takes sixteen steps,
    // thus 17 arc points, and the centre makes 18.
    EXPECT_EQ(Prims(Parts(0)[0])[0].points.size(), 18u) << "nearly a full turn";
}

// ---------------------------------------------------------------------------------------
// Panels

TEST_F(System3D, PanelPartFlagsFollowThePanelFlags) {
    const POINT3D position = P(0, 0, 0), size = P(1000, 0, 500);
    const struct {
        uint32_t panel;
        int32_t front; // of 0x20 and 0x04
        int32_t back;
    } cases[] = {
        {0, 0, kPartLight},
        {8, 0, 0},
        {0x10, kPartBillboard, kPartBillboard | kPartLight},
        {0x18, kPartBillboard, kPartBillboard | kPartLight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("panel flags " + std::to_string(c.panel));
        s->flags &= ~kStoreBuilt;
        ASSERT_EQ(
            orvex::SetPanelEntry3D(
                s, 0, {.position = &position, .size = &size, .panelFlags = uint32_t(c.panel)}),
            1);
        EXPECT_EQ(s->flags & kStoreBuilt, kStoreBuilt);
        const std::vector<PARTGROUP> groups = Groups(0);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].firstPart, 0);
        EXPECT_EQ(groups[0].partCount, 2);
        EXPECT_EQ(groups[0].drawing, -1);
        const std::vector<int> parts = Parts(0);
        ASSERT_EQ(parts.size(), 2u);
        // Flags that front and back share in all the cases. The table adds only what differs
        // between the two.
        const int32_t base = kPartPathPlane | kPartDecor | kPartDecorToBuild;
        EXPECT_EQ(PartFlags(parts[0]) & ~kPartChanged, base | c.front);
        EXPECT_EQ(PartFlags(parts[1]) & ~kPartChanged, base | c.back);
        for (int part : parts) {
            const std::vector<Prim> prims = Prims(part);
            ASSERT_EQ(prims.size(), 2u);
            EXPECT_EQ(prims[0].d.type, primkind::kPolygon);
            EXPECT_EQ(prims[0].d.colourClass, 3);
            EXPECT_EQ(prims[0].d.value, -1);
            EXPECT_EQ(prims[0].points.size(), 4u);
            EXPECT_EQ(prims[1].d.type, primkind::kDecorFrame);
            EXPECT_EQ(prims[1].d.colourClass, 1);
            ASSERT_EQ(prims[1].points.size(), 4u);
            // The texture frame uses three corners, and the fourth slot is left at zero.
            EXPECT_TRUE(Same(prims[1].points[3], P(0, 0, 0)));
        }
    }
}

// The two faces would lie in the same plane, so a panel shifts them by 2 units across it. For y =
// 200 a two-sided panel has one face at 198 and the other at 202.
TEST_F(System3D, PanelFacesAreMovedOffTheirPlane) {
    const POINT3D position = P(100, 200, 300), size = P(1000, 0, 500);
    const std::set<std::pair<int32_t, int32_t>> corners = {
        {100, 300}, {100, 800}, {1100, 800}, {1100, 300}};
    // One-sided: the back is a copy of the front (never drawn, not reversed).
    ASSERT_EQ(orvex::SetPanelEntry3D(s, 0, {.position = &position, .size = &size}), 1);
    Points3D front = Prims(Parts(0)[0])[0].points, back = Prims(Parts(0)[1])[0].points;
    EXPECT_EQ(XZ(front), corners);
    ASSERT_EQ(back.size(), front.size());
    for (size_t i = 0; i < front.size(); ++i) {
        EXPECT_EQ(std::abs(front[i].y - 200), 2) << Show(front[i]);
        EXPECT_TRUE(Same(back[i], front[i])) << "one-sided back not reversed";
    }
    // Two-sided: the back is the front reversed, moved the other way.
    ASSERT_EQ(orvex::SetPanelEntry3D(s, 0, {.position = &position, .size = &size, .panelFlags = 8}),
              1);
    front = Prims(Parts(0)[0])[0].points;
    back = Prims(Parts(0)[1])[0].points;
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const POINT3D& f = front[i];
        // Reversing the order of the corners turns the face round, so corner i of the front
        // answers to corner 3 - i of the back.
        const POINT3D& r = back[3 - i];
        EXPECT_EQ(+f.x, +r.x);
        EXPECT_EQ(+f.z, +r.z);
        // The offsets are equal and opposite, so the two depths add up to twice the plane's 200.
        // The sum alone would also hold for two faces left in the plane, which the next check
        // rules out.
        EXPECT_EQ(+f.y + +r.y, 400) << "on either side of the plane";
        EXPECT_NE(+f.y, +r.y);
    }
}

TEST_F(System3D, PanelTextureFrameCorners) {
    const POINT3D position = P(0, 0, 0), size = P(1000, 0, 500);
    // The corners run from the origin up, across and down. A frame takes the first, fourth and
    // second of them, so without flags it is c0, c3, c1: the origin, the end of the width and the
    // end of the height.
    const POINT3D c0 = P(0, 0, 0), c1 = P(0, 0, 500), c2 = P(1000, 0, 500), c3 = P(1000, 0, 0);
    const struct {
        // Flag 2 starts the frame at the other end of the width, flag 4 at the top, and 6 does
        // both. Flag 0x100 and mirroring each reverse the corner order, so together they cancel
        // out.
        uint32_t panel;
        uint32_t mirror;
        POINT3D frame[3];
    } cases[] = {
        {0, 0, {c0, c3, c1}},
        {2, 0, {c3, c0, c2}},
        {4, 0, {c1, c2, c0}},
        {6, 0, {c2, c1, c3}},
        // Corners reversed (c3, c2, c1, c0) by flag 0x100, then taken in their final order.
        {0x100, 0, {c3, c0, c2}},
        // Mirrored along x: negated width, and reversed.
        {0, 0x10, {P(-1000, 0, 0), P(0, 0, 0), P(-1000, 0, 500)}},
        // Mirrored and flag 0x100: not reversed.
        {0x100, 0x10, {P(0, 0, 0), P(-1000, 0, 0), P(0, 0, 500)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("panel " + std::to_string(c.panel) + " mirror " + std::to_string(c.mirror));
        ASSERT_EQ(orvex::SetPanelEntry3D(s, 0,
                                         {.position = &position,
                                          .size = &size,
                                          .mirror = uint32_t(c.mirror),
                                          .panelFlags = uint32_t(c.panel)}),
                  1);
        const Points3D frame = Prims(Parts(0)[0])[1].points;
        const Points3D copy = Prims(Parts(0)[1])[1].points;
        ASSERT_EQ(frame.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Same(frame[size_t(i)], c.frame[i])) << i << ": " << Show(frame[size_t(i)]);
            // The back part carries the same frame as the front, including when the panel is
            // mirrored or its corners are reversed.
            EXPECT_TRUE(Same(copy[size_t(i)], frame[size_t(i)]));
        }
    }
    // Turned a quarter about the vertical: the frame turns with it.
    ASSERT_EQ(
        orvex::SetPanelEntry3D(s, 0, {.position = &position, .size = &size, .firstAngle = kPi / 2}),
        1);
    const Points3D frame = Prims(Parts(0)[0])[1].points;
    // The width that ran along x now runs along y, while the height is left alone because the turn
    // is about the vertical.
    EXPECT_TRUE(Near(frame[1], P(0, 1000, 0))) << Show(frame[1]);
    EXPECT_TRUE(Near(frame[2], P(0, 0, 500))) << Show(frame[2]);
}

TEST_F(System3D, PanelTakesItsOutlineOnlyWhenAskedAndLongEnough) {
    const POINT3D position = P(0, 0, 0);
    // An upright outline: the size's depth and height are swapped for the texture frame.
    const POINT3D size = P(1000, 500, 0);
    // The peak in the middle gives five corners, so the count alone tells this outline from the
    // four-cornered rectangle made from the size.
    const Points3D outline = {P(0, 0, 0), P(0, 0, 500), P(500, 0, 800), P(1000, 0, 500),
                              P(1000, 0, 0)};
    ASSERT_EQ(orvex::SetPanelEntry3D(s, 0,
                                     {.position = &position,
                                      .size = &size,
                                      .outline = outline.data(),
                                      .outlineCount = 5,
                                      .panelFlags = 0x400}),
              1);
    Points3D face = Prims(Parts(0)[0])[0].points;
    ASSERT_EQ(face.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(+face[i].x, +outline[i].x);
        EXPECT_EQ(+face[i].z, +outline[i].z);
        EXPECT_EQ(std::abs(face[i].y), 2);
    }
    const Points3D frame = Prims(Parts(0)[0])[1].points;
    EXPECT_TRUE(Same(frame[0], P(0, 0, 0)));
    EXPECT_TRUE(Same(frame[1], P(1000, 0, 0)));
    // The size has depth 500 and height 0, yet the frame rises 500 along z. This shows the two
    // were swapped for the upright outline.
    EXPECT_TRUE(Same(frame[2], P(0, 0, 500))) << Show(frame[2]);

    // Without flag 0x400, or with only two points: the rectangle of the size.
    for (const auto& [flags, count] : {std::pair{0u, 5}, std::pair{0x400u, 2}}) {
        ASSERT_EQ(orvex::SetPanelEntry3D(s, 0,
                                         {.position = &position,
                                          .size = &size,
                                          .outline = outline.data(),
                                          .outlineCount = count,
                                          .panelFlags = uint32_t(flags)}),
                  1);
        face = Prims(Parts(0)[0])[0].points;
        EXPECT_EQ(face.size(), 4u);
    }
    // A flat outline keeps the size as it is.
    const Points3D flat = {P(0, 0, 0), P(1000, 0, 0), P(1000, 500, 0), P(0, 500, 0)};
    ASSERT_EQ(orvex::SetPanelEntry3D(s, 0,
                                     {.position = &position,
                                      .size = &size,
                                      .outline = flat.data(),
                                      .outlineCount = 4,
                                      .panelFlags = 0x400}),
              1);
    // The same size as before, but now the frame's third corner lies 500 along y, because an
    // outline that lies flat does not swap depth and height.
    EXPECT_TRUE(Same(Prims(Parts(0)[0])[1].points[2], P(0, 500, 0)));

    EXPECT_EQ(orvex::SetPanelEntry3D(s, 0, {.size = &size}), 0);
    EXPECT_EQ(orvex::SetPanelEntry3D(s, 0,
                                     {.position = &position,
                                      .size = &size,
                                      .outline = outline.data(),
                                      .outlineCount = -1,
                                      .panelFlags = 0x400}),
              0);
    // Five is beyond the count of one entry, so nothing can be appended there.
    EXPECT_EQ(orvex::SetPanelEntry3D(s, 5, {.position = &position, .size = &size}), 0);
}

// ---------------------------------------------------------------------------------------
// Export to a catalogue

class System3DExport : public b3d::Block3DTest {
  protected:
    // A copy of one catalogue primitive and its packed points, taken so that later changes to the
    // catalogue cannot affect it.
    struct Read {
        PRIMITIVE p;
        std::vector<PACKPOINT3D> points;
    };
    Read At(int drawing, int index) {
        Read r{};
        VPOINT3D* slots = nullptr;
        int32_t n = 0;
        const PRIMITIVE* p = c()->Use3DPrimitiveDataAt(drawing, index, &slots, &n);
        EXPECT_NE(p, nullptr);
        // The expectation above does not stop the function, so a missing primitive has to return
        // here with a zeroed record.
        if (!p) return r;
        std::memcpy(&r.p, p, sizeof r.p);
        const auto* packed = reinterpret_cast<const PACKPOINT3D*>(slots);
        // One point slot is read as four packed points, so the list comes in multiples of four. A
        // face of three points yields at least four, and callers therefore check for a minimum
        // size.
        for (int i = 0; slots && i < n * 4; ++i) {
            PACKPOINT3D q;
            std::memcpy(&q, &packed[i], sizeof q);
            r.points.push_back(q);
        }
        return r;
    }
    int Count(int drawing) { return CATALOG_GetGroupPrimitiveNb(c(), CATALOG_3DGroup(), drawing); }
    // A part of one primitive of a type, with its classes, value, flags and intensity.
    void AddPrimitive(uint8_t type, const Points3D& pts, uint8_t baseClass, int16_t value,
                      int16_t flags, int8_t intensity) {
        // Each call opens a new part in the last entry of the store. AddToLastPart puts further
        // primitives into that same part.
        ENTRY3DPART part = e3d::NewPart();
        ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
        AddToLastPart(type, pts, baseClass, value, flags, intensity);
    }
    void AddToLastPart(uint8_t type, const Points3D& pts, uint8_t baseClass, int16_t value,
                       int16_t flags, int8_t intensity) {
        DRAWPRIM d;
        d.Init(type);
        d.baseClass = baseClass;
        // Differs from the base classes used in the tests, so an export that took the colour class
        // in place of the base class would be noticed.
        d.colourClass = 77;
        d.value = value;
        d.flags = flags;
        d.intensity = intensity;
        // Assertions that stop a function need it to return nothing, so the helpers are void and a
        // failure here ends the helper but not the test that called it.
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
    }
};

TEST_F(System3DExport, FacesLinesAndHolesBecomeCatalogPrimitives) {
    const int drawing = Drawing();
    // Entry 0: a face with a hole, and a mark that is not exported; entry 1: a line.
    AddPrimitive(primkind::kPolygon, {P(0, 0, 0), P(1000, 0, 0), P(1000, 500, 0)}, 6, 12, 0x0201,
                 40);
    // The hole goes into the same part as its face and must follow it directly in the catalogue
    // too.
    AddToLastPart(primkind::kHole, {P(100, 100, 0), P(200, 100, 0), P(200, 200, 0)}, 7, -1, 0, 0);
    AddToLastPart(primkind::kRightReceiver, {P(5, 5, 5)}, 2, 0, 0, 0);
    // Puts the line into a second entry, so that the export has to go on past the first one.
    ASSERT_EQ(s->NewEntry3D(), 1);
    AddPrimitive(primkind::kPolyline, {P(0, 0, 250), P(0, 1000, 250)}, 9, 3, 0x10, -5);

    ASSERT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, -1), 1);
    // Four primitives went in and three come out, because the receiver mark has no counterpart in
    // the catalogue.
    ASSERT_EQ(Count(drawing), 3);
    const struct {
        uint8_t kind, colourClass;
        int16_t texture;
        uint8_t flagsA, layer;
        std::vector<std::array<int16_t, 3>> points;
    } want[] = {
        {primkind::kFace, 6, 12, 0x01, 40, {{0, 0, 0}, {16384, 0, 0}, {16384, 8192, 0}}},
        {primkind::kHole, 7, -1, 0, 0, {{1638, 1638, 0}, {3277, 1638, 0}, {3277, 3277, 0}}},
        {primkind::kPolyline, 9, 3, 0x10, uint8_t(int8_t(-5)), {{0, 0, 4096}, {0, 16384, 4096}}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Read r = At(drawing, i);
        EXPECT_EQ(r.p.kind, want[i].kind);
        EXPECT_EQ(r.p.colourClass, want[i].colourClass);
        EXPECT_EQ(r.p.texture, want[i].texture);
        EXPECT_EQ(r.p.flagsA, want[i].flagsA);
        EXPECT_EQ(r.p.flagsB & 0x02, i == 0 ? 0x02 : 0x00) << "the flag word's high byte";
        EXPECT_TRUE(r.p.IsPacked());
        // The signed intensity is stored as a byte, so -5 comes back as 251.
        EXPECT_EQ(r.p.layer, want[i].layer);
        ASSERT_GE(r.points.size(), want[i].points.size());
        for (size_t k = 0; k < want[i].points.size(); ++k) {
            EXPECT_EQ(+r.points[k].x, want[i].points[k][0]) << k;
            EXPECT_EQ(+r.points[k].y, want[i].points[k][1]) << k;
            EXPECT_EQ(+r.points[k].z, want[i].points[k][2]) << k;
        }
    }
}

// The box gets three different sizes, so a share worked out with the size of the wrong axis would
// give a wrong number.
TEST_F(System3DExport, PointsAreSharesOfTheDrawingsBox) {
    const int drawing = Drawing();
    auto* record = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(drawing));
    ASSERT_NE(record, nullptr);
    // The box must be in the drawing's record before the export, since the export divides by it.
    // The sizes are 2000, 500 and 250 for x, y and z.
    orvex::ItemPut<int16_t>(record, 25, 2000);
    orvex::ItemPut<int16_t>(record, 27, 500);
    orvex::ItemPut<int16_t>(record, 29, 250);
    AddPrimitive(primkind::kPolygon, {P(1000, 250, 125), P(2000, 0, 0), P(0, 500, 250)}, 3, 0, 0,
                 0);
    ASSERT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, -1), 1);
    const Read r = At(drawing, 0);
    ASSERT_GE(r.points.size(), 3u);
    // The first point is the middle of the box: 1000 of 2000, 250 of 500 and 125 of 250 each give
    // half of 16384. The others lie on the box's limits and give 0 or 16384.
    const int16_t want[3][3] = {{8192, 8192, 8192}, {16384, 0, 0}, {0, 16384, 16384}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(+r.points[size_t(k)].x, want[k][0]) << k;
        EXPECT_EQ(+r.points[size_t(k)].y, want[k][1]) << k;
        EXPECT_EQ(+r.points[size_t(k)].z, want[k][2]) << k;
    }
}

TEST_F(System3DExport, InsertedAtTheIndexInStoreOrder) {
    const int drawing = Drawing();
    // The drawing starts with a primitive of its own, so the test can see whether the export goes
    // in before it.
    Add(drawing, b3d::Block3DTest::Points(
                     primkind::kFace, {b3d::At(0, 0, 0), b3d::At(1, 0, 0), b3d::At(1, 1, 0)}, 4));
    AddPrimitive(primkind::kPolygon, {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 21, 0, 0, 0);
    AddPrimitive(primkind::kPolyline, {P(0, 0, 0), P(0, 0, 10)}, 22, 0, 0, 0);
    ASSERT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, 0), 1);
    ASSERT_EQ(Count(drawing), 3);
    // The index has to move on with each primitive inserted. Inserting them all at 0 would give
    // 22, 21, 4 instead of 21, 22, 4.
    EXPECT_EQ(At(drawing, 0).p.colourClass, 21);
    EXPECT_EQ(At(drawing, 1).p.colourClass, 22);
    EXPECT_EQ(At(drawing, 2).p.colourClass, 4) << "the drawing's own primitive follows";
}

TEST_F(System3DExport, FailuresStopTheExport) {
    const int drawing = Drawing();
    // Nothing to export, or no such drawing: nothing inserted.
    EXPECT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, -1), 0);
    AddPrimitive(primkind::kPolygon, {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 21, 0, 0, 0);
    EXPECT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing + 5, -1), 0);
    EXPECT_EQ(orvex::ExportEntry3DToCatalog(s, nullptr, drawing, -1), 0);
    EXPECT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, 9), 0) << "index beyond the drawing";
    // The failures so far happen before the first insertion, so the drawing is still empty.
    EXPECT_EQ(Count(drawing), 0);
    // A hole without points cannot be inserted: the export stops there.
    AddPrimitive(primkind::kHole, {}, 22, 0, 0, 0);
    AddPrimitive(primkind::kPolyline, {P(0, 0, 0), P(0, 0, 10)}, 23, 0, 0, 0);
    EXPECT_EQ(orvex::ExportEntry3DToCatalog(s, c(), drawing, -1), 0);
    // What was inserted before the failure stays, and the line after the hole is not reached. A
    // result of 0 therefore does not mean that the drawing is unchanged.
    EXPECT_EQ(Count(drawing), 1);
    EXPECT_EQ(At(drawing, 0).p.colourClass, 21);
}

} // namespace
