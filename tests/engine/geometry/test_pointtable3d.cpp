// Space point tables, boxes, point lists and their text form.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/pointtable3d.h"
#include "geometry_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The property byte sits in the high half of the flag word, so 0x0200 stands for property 2.
// Without the last argument the flag word is 0.
POINT3D P(int32_t x, int32_t y, int32_t z, int16_t flags = 0) {
    return POINT3D{x, y, z, flags};
}

// Gives each test its own empty point list. The list is created after the base fixture is set up
// and destroyed before the base is torn down, so it lives wholly inside the base's lifetime.
class PointTable3D : public GeometryTest {
  protected:
    void SetUp() override {
        GeometryTest::SetUp();
        list_.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    }
    void TearDown() override {
        list_.Destroy();
        GeometryTest::TearDown();
    }
    // Copies the items out, so the result stays usable after the list grows or is cleared. A null
    // item pointer gives an empty vector, which lets an empty list be compared like any other.
    std::vector<POINT3D> Points() const {
        const auto* p = static_cast<const POINT3D*>(list_.UseItems());
        return p ? std::vector<POINT3D>(p, p + list_.count) : std::vector<POINT3D>{};
    }
    LIST list_;
};

TEST_F(PointTable3D, LoopsAndFlatness) {
    const POINT3D pts[3] = {P(1, 2, 3, 0x0100), P(5, 5, 3), P(1, 2, 3)};
    EXPECT_EQ(POINT3D::Tab_IsLooped(pts, 3), 1); // flag words do not count
    EXPECT_EQ(POINT3D::Tab_IsLooped(pts, 2), 0);
    EXPECT_EQ(POINT3D::Tab_IsLooped(pts, 0), 0);
    // Flat means one common z. All three points have z 3, a table of no points passes too, and a
    // step from 0 to 1 fails.
    EXPECT_EQ(PT319(pts, 3), 1);
    EXPECT_EQ(PT319(pts, 0), 1);
    const POINT3D step[2] = {P(0, 0, 0), P(0, 0, 1)};
    EXPECT_EQ(PT319(step, 2), 0);
}

TEST_F(PointTable3D, ReverseMoveScaleAndHeights) {
    POINT3D pts[3] = {P(1, 0, 0, 0x0100), P(2, 0, 0, 0x0200), P(3, 0, 0, 0x0300)};
    // Source and destination are the same array, so the reversal has to exchange the ends rather
    // than copy forward over points it has not read yet.
    PT35(pts, 3, pts);
    EXPECT_EQ(pts[0], P(3, 0, 0, 0x0300)); // flags move with their points
    EXPECT_EQ(pts[2], P(1, 0, 0, 0x0100));
    POINT3D moved[3];
    PT36(pts, 3, moved, 10, -10, 5);
    EXPECT_EQ(moved[1], P(12, -10, 5, 0x0200));
    POINT3D::Tab_AddZ(moved, 3, -5);
    EXPECT_EQ(+moved[1].z, 0);
    POINT3D::Tab_Scale(moved, 3, 1.0);
    // The reversal put the point with x 3 first, the move made it (13, -10, 5) and the height
    // shift took z to 0. A factor of 1.0 must leave that as it is.
    EXPECT_EQ(moved[0], P(13, -10, 0, 0x0300));
    POINT3D::Tab_Scale(moved, 3, 0.5);
    EXPECT_EQ(moved[0], P(7, -5, 0, 0x0300)); // 6.5 -> 7, -5
}

TEST_F(PointTable3D, EdgeDirections) {
    const POINT3D pts[3] = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 5)};
    double a[3];
    // Writes one angle per point, taken in plan from that point to the next, with z ignored. The
    // last edge wraps round: from (10,10) to (0,0) both differences are -10, which gives -3/4 pi.
    PTM12(pts, 3, a);
    EXPECT_DOUBLE_EQ(a[0], 0.0);
    EXPECT_DOUBLE_EQ(a[1], kPi / 2);
    EXPECT_DOUBLE_EQ(a[2], -3 * kPi / 4); // back to the first point, within (-pi, pi]
}

// A positive k moves points towards higher indexes, so 1 turns 1,2,3 into 3,1,2. Shifts beyond the
// table wrap round: 4 and -5 both act like 1. So does INT_MIN, which has no positive counterpart
// in an int and so cannot be handled by negating it.
TEST_F(PointTable3D, CyclicShifts) {
    struct Case {
        int k;
        int first;
    } cases[] = {{1, 3}, {-1, 2}, {0, 1}, {3, 1}, {4, 3}, {-5, 3}, {INT_MIN, 3}};
    for (const Case& c : cases) {
        POINT3D pts[3] = {P(1, 0, 0), P(2, 0, 0), P(3, 0, 0)};
        PTM14(pts, 3, c.k);
        EXPECT_EQ(pts[0].x, c.first) << c.k;
        // The expression gives the successor in the cycle 1,2,3: after 3 comes 1, after 1 comes 2.
        // Checking two neighbours fixes the order of the whole table.
        EXPECT_EQ(+pts[1].x, c.first % 3 + 1) << c.k;
    }
    POINT3D one[1] = {P(1, 0, 0)};
    PTM14(one, 1, 5);
    EXPECT_EQ(one[0].x, 1);
}

TEST_F(PointTable3D, PackedPoints) {
    const PACKPOINT3D slots[4] = {{1, 2, 3, 0}, {-4, 5, 6, 0}, {7, 8, -9, 0}, {7, 8, -9, 0}};
    // A repeat at the end of the slots is not counted: the last two are equal, so 4 slots give 3.
    // Four equal slots still give 1, not 0.
    EXPECT_EQ(PTM15(slots, 4), 3);
    EXPECT_EQ(PTM15(slots, 1), 1);
    const PACKPOINT3D same[4] = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}};
    EXPECT_EQ(PTM15(same, 4), 1);
    POINT3D pts[2] = {P(0, 0, 0, 0x0A0B), P(0, 0, 0, 0x0C0D)};
    const PACKPOINT3D neg[2] = {{-16384, 16384, -1, 0}, {0, 0, 32767, 0}};
    EXPECT_EQ(POINT3D::Tab_FromPackPoints(pts, 2, neg), 2);
    EXPECT_EQ(pts[0], P(-16384, 16384, -1, 0x0A0B)); // sign-extended; flags untouched
    EXPECT_EQ(pts[1], P(0, 0, 32767, 0x0C0D));
    BOX3D box;
    box.SetFromPackPoints(neg, 2);
    EXPECT_EQ(box.min.x, -16384);
    EXPECT_EQ(+box.max.z, 32767);
}

TEST_F(PointTable3D, GridsRunXOutermostAndZInnermost) {
    POINT3D pts[4];
    // The first three arguments are step counts, not point counts, so 1, 0 and 1 give 2 * 1 * 2 =
    // 4 points. The caller's array needs room for that product.
    PT39(pts, 1, 0, 1, 10, 20, 30);
    EXPECT_EQ(pts[0], P(0, 0, 0));
    EXPECT_EQ(pts[1], P(0, 0, 30));
    EXPECT_EQ(pts[2], P(10, 0, 0));
    EXPECT_EQ(pts[3], P(10, 0, 30));
}

TEST_F(PointTable3D, NearestPairOnTheSameHeight) {
    const POINT3D a[2] = {P(0, 0, 0), P(100, 0, 10)};
    const POINT3D b[3] = {P(101, 1, 0), P(99, 0, 10), P(100, 3, 10)};
    POINT2D offset{};
    int32_t ia = -1, ib = -1;
    // Only pairs with equal z compete. a[1] is near b[0] in plan but their heights are 10 and 0.
    // Among the points at height 10, b[1] is 1 away and b[2] is 3 away, so b[1] wins, and the
    // offset is a minus b: 100 - 99 = 1.
    EXPECT_EQ(POINT3D::Tab_GetNearestPairXY(a, 2, b, 3, &offset, &ia, &ib), 1);
    EXPECT_EQ(ia, 1);
    EXPECT_EQ(ib, 1);
    EXPECT_EQ(offset, (POINT2D{1, 0}));
    const POINT3D c[1] = {P(0, 0, 5)};
    // No point of a lies at height 5, so the result is 0. The index outputs are optional and may
    // be null.
    EXPECT_EQ(POINT3D::Tab_GetNearestPairXY(a, 2, c, 1, &offset, nullptr, nullptr), 0);
}

TEST_F(PointTable3D, ProjectionOntoAPlaneAlongAnAxis) {
    const POINT3D plane[3] = {P(0, 0, 0), P(10, 0, 10), P(0, 10, 0)}; // z = x
    POINT3D pts[2] = {P(5, 5, 99, 0x0100), P(-7, 2, 0)};
    // The last argument names the coordinate that is replaced: 0 for x, 1 for y, 2 for z. The
    // other two stay, so (5, 5, 99) gets z = x = 5.
    POINT3D::Tab_ProjectOnPlaneAlongAxis(pts, 2, plane, 2);
    EXPECT_EQ(pts[0], P(5, 5, 5, 0x0100));
    EXPECT_EQ(pts[1], P(-7, 2, -7));
    POINT3D q[1] = {P(99, 5, 3)};
    POINT3D::Tab_ProjectOnPlaneAlongAxis(q, 1, plane, 0);
    EXPECT_EQ(q[0], P(3, 5, 3));
    // Along y the plane z = x is never met: nothing is written.
    POINT3D r[1] = {P(1, 2, 3)};
    POINT3D::Tab_ProjectOnPlaneAlongAxis(r, 1, plane, 1);
    EXPECT_EQ(r[0], P(1, 2, 3));
    // Degenerate plane points: nothing.
    const POINT3D line[3] = {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)};
    POINT3D::Tab_ProjectOnPlaneAlongAxis(r, 1, line, 2);
    EXPECT_EQ(r[0], P(1, 2, 3));
    // A steep plane sends far points beyond the int32 range: those are not written.
    const POINT3D steep[3] = {P(0, 0, 0), P(1, 0, 1000000), P(0, 1, 0)};
    POINT3D s[2] = {P(1000000, 0, 7), P(1, 0, 7)};
    // The range check is made per point: 1000000 * 1000000 does not fit and leaves z at 7, while
    // the next point is still written.
    POINT3D::Tab_ProjectOnPlaneAlongAxis(s, 2, steep, 2);
    EXPECT_EQ(s[0].z, 7);
    EXPECT_EQ(+s[1].z, 1000000);
}

TEST_F(PointTable3D, Boxes) {
    const POINT3D pts[3] = {P(1, -2, 3), P(-4, 5, 6), P(7, 8, -9)};
    BOX3D box;
    // With no points the box stays inverted, its minimum above its maximum, which marks it as
    // empty.
    box.SetFromPoints(pts, 0);
    EXPECT_EQ(box.min.x, INT32_MAX);
    EXPECT_EQ(+box.max.z, INT32_MIN);
    box.ExtendByPoint(&pts[0], 1, 1, 1); // repairs an empty box
    EXPECT_EQ(box.min, P(0, -3, 2));
    EXPECT_EQ(box.max, P(2, -1, 4));
    box.SetFromPoints(pts, 3);
    EXPECT_EQ(box.min, P(-4, -2, -9));
    EXPECT_EQ(box.max, P(7, 8, 6));
    POINT3D c = P(0, 0, 0, 0x0300);
    box.GetCenter(&c);
    EXPECT_EQ(c, P(1, 3, -1, 0x0300)); // 1.5, 3, -1.5 cut toward zero; flags untouched
    POINT3D size;
    // Sizes count both bounds: x runs from -4 to 7, which is 7 + 4 + 1 = 12. SetSize follows the
    // same rule and keeps the minimum, so a size of 1 puts the maximum on the minimum.
    box.GetSize(&size);
    EXPECT_EQ(size.x, 12);
    EXPECT_EQ(size.z, 16);
    const POINT3D newSize = P(1, 1, 1);
    box.SetSize(&newSize);
    EXPECT_EQ(+box.max.x, -4);
    const BOX3D a{P(0, 0, 0), P(1, 1, 1)}, b{P(-1, 5, 0), P(0, 6, 9)};
    BOX3D u;
    u.SetUnion(&a, &b);
    EXPECT_EQ(u.min.x, -1);
    EXPECT_EQ(+u.max.y, 6);
    EXPECT_EQ(+u.max.z, 9);
    const BOX3D huge{P(INT32_MAX, INT32_MAX, 0), P(INT32_MAX, INT32_MAX, 0)};
    huge.GetCenter(&c);
    EXPECT_EQ(c.x, INT32_MAX); // the sum of the bounds does not overflow
}

TEST_F(PointTable3D, PropertyBytesIntoAList) {
    LIST props;
    props.Create(kLsLongStep, 4);
    const POINT3D pts[2] = {P(0, 0, 0, 0x02FF), P(0, 0, 0, 0x0800)};
    // Each property is the high byte of the flag word widened to an int32 item. The low byte is
    // dropped, so 0x02FF gives 2.
    ASSERT_EQ(POINT3D::Tab_GetPointProps(pts, 2, &props), 1);
    ASSERT_EQ(props.count, 2);
    EXPECT_EQ(static_cast<const int32_t*>(props.UseItems())[0], 2);
    EXPECT_EQ(static_cast<const int32_t*>(props.UseItems())[1], 8);
    // Allocations fail until the failures are cleared, so the new list cannot get room for its
    // items and the call must report 0.
    platform::HeapInjectFailures(0, -1);
    LIST other;
    other.Create(kLsLongStep, 4);
    EXPECT_EQ(POINT3D::Tab_GetPointProps(pts, 2, &other), 0);
    platform::HeapClearFailures();
    other.Destroy();
    props.Destroy();
}

TEST_F(PointTable3D, InsertWithoutNeighbouringDuplicates) {
    const POINT3D a = P(1, 1, 1), b = P(2, 2, 2), b2 = P(2, 2, 2, 0x0100);
    // Position -1 appends. Both neighbours of the insertion place are compared by coordinates
    // alone, so b2, which differs from b only in its flags, is refused.
    EXPECT_EQ(POINT3D_InsertInList(&list_, &a, -1), 1);
    EXPECT_EQ(POINT3D_InsertInList(&list_, &b, -1), 1);
    EXPECT_EQ(POINT3D_InsertInList(&list_, &b2, -1), 0); // equal to the last point
    EXPECT_EQ(POINT3D_InsertInList(&list_, &a, 1), 0);   // equal to the item before pos
    EXPECT_EQ(POINT3D_InsertInList(&list_, &b, 1), 0);   // equal to the item at pos
    EXPECT_EQ(POINT3D_InsertInList(&list_, &b, 0), 1);   // a is at 0, nothing before
    EXPECT_EQ(list_.count, 3);
    EXPECT_EQ(POINT3D_InsertInList(&list_, &a, 7), 0); // no such position
    EXPECT_EQ(Points()[0], b);
}

TEST_F(PointTable3D, LoopingAndOpeningAList) {
    // An empty list has no first point to repeat, so it cannot be closed.
    EXPECT_EQ(POINT3D_ListMakeLooped(&list_), 0);
    const POINT3D pts[3] = {P(0, 0, 0, 0x0200), P(10, 0, 0), P(10, 10, 0)};
    ASSERT_TRUE(list_.AddItems(pts, 3));
    EXPECT_EQ(POINT3D_ListMakeLooped(&list_), 1);
    ASSERT_EQ(list_.count, 4);
    EXPECT_EQ(Points()[3], pts[0]); // a copy, property byte and all
    EXPECT_EQ(POINT3D_ListMakeLooped(&list_), 1);
    EXPECT_EQ(list_.count, 4);
    // Opening removes every trailing repeat of the first point.
    const POINT3D again = P(0, 0, 0);
    ASSERT_TRUE(list_.AddItem(&again));
    // The list now ends in two repeats of the first point, one with flags 0x0200 and one with 0.
    // Both go, taking the count from 5 to 3.
    POINT3D_ListOpenLoop(&list_);
    EXPECT_EQ(list_.count, 3);
    POINT3D_ListOpenLoop(&list_);
    EXPECT_EQ(list_.count, 3);
    LIST one;
    one.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    ASSERT_TRUE(one.AddItem(&again));
    // A single point is its own last point and so counts as a repeat, which leaves the list empty.
    POINT3D_ListOpenLoop(&one);
    EXPECT_EQ(one.count, 0);
    one.Destroy();
}

TEST_F(PointTable3D, TextFormRoundTrip) {
    const char* text = "0,0,0,0;100,0,0,2";
    ASSERT_EQ(POINT3D_ListFromText(&list_, text), 1);
    ASSERT_EQ(list_.count, 2);
    EXPECT_EQ(Points()[1], P(100, 0, 0, 0x0200));
    EXPECT_EQ(Points()[1].GetProps(), kPoint3DArcControl);
    char out[256];
    ASSERT_EQ(POINT3D_ListToText(&list_, out, sizeof out), 1);
    EXPECT_STREQ(out, text);
    // The size includes the terminating zero, so 10 bytes hold 9 characters. The text is cut in
    // the middle of a point and the call still returns 1, so the result does not reveal a cut.
    ASSERT_EQ(POINT3D_ListToText(&list_, out, 10), 1);
    EXPECT_STREQ(out, "0,0,0,0;1");
}

// Missing fields and empty pieces read as 0, and spaces around numbers are dropped. That is why
// the text written back can differ from the text read. Property 255 makes the flag word negative
// but must still print as 255.
TEST_F(PointTable3D, TextFormCases) {
    struct Case {
        const char* text;
        std::vector<POINT3D> points;
        const char* back;
    } cases[] = {
        {"", {}, ""},
        {"-5,6,-7,8", {P(-5, 6, -7, 0x0800)}, "-5,6,-7,8"},
        {" 1 , 2 , 3 , 1 ", {P(1, 2, 3, 0x0100)}, "1,2,3,1"},
        {"1,2", {P(1, 2, 0)}, "1,2,0,0"},
        {"1,2,3,0;;4,5,6,0", {P(1, 2, 3), P(0, 0, 0), P(4, 5, 6)}, "1,2,3,0;0,0,0,0;4,5,6,0"},
        {"2147483647,-2147483648,0,255",
         {P(INT32_MAX, INT32_MIN, 0, int16_t(0xFF00))},
         "2147483647,-2147483648,0,255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        list_.Clear();
        ASSERT_EQ(POINT3D_ListFromText(&list_, c.text), 1);
        EXPECT_EQ(Points(), c.points);
        char out[256];
        ASSERT_EQ(POINT3D_ListToText(&list_, out, sizeof out), 1);
        EXPECT_STREQ(out, c.back);
    }
}

TEST_F(PointTable3D, TextFormReadsAtMost128CharactersPerPoint) {
    const std::string longPiece = "1,2,3,4" + std::string(200, ' ') + "9";
    // The first piece is 208 characters long and its final 9 lies past the limit. The unread rest
    // is skipped up to the separator, so it does not turn into a point of its own.
    ASSERT_EQ(POINT3D_ListFromText(&list_, (longPiece + ";5,6,7,0").c_str()), 1);
    ASSERT_EQ(list_.count, 2);
    EXPECT_EQ(Points()[0], P(1, 2, 3, 0x0400));
    EXPECT_EQ(Points()[1], P(5, 6, 7));
}

TEST_F(PointTable3D, TextFormStopsAtTheFirstFailedAppend) {
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(POINT3D_ListFromText(&list_, "1,1,1,0;2,2,2,0"), 0);
    EXPECT_EQ(list_.count, 0);
    platform::HeapClearFailures();
    LIST chars;
    // The item size is 1 byte instead of that of a point, so the reader refuses the list.
    chars.Create(kLsCharStep, 1);
    EXPECT_EQ(POINT3D_ListFromText(&chars, "1,1,1,0"), 0); // not a point list
    chars.Destroy();
}

TEST_F(PointTable3D, PlanPointsInClusters) {
    VLIST v;
    v.Create(4, int(sizeof(POINT3D)), 8);
    ASSERT_NE(v.AddCluster(nullptr, 0), 0);
    ASSERT_NE(v.AddCluster(nullptr, 0), 0);
    const POINT3D p = P(5, 6, 700, 0x0100);
    EXPECT_NE(POINT3D_VListAddPlanPoint(&v, &p, 1), 0);
    // Only x and y are compared: p has z 700 while the stored copy has z 0, yet it counts as
    // present and the cluster keeps one point. The search covers the given cluster alone, so the
    // same point can still enter cluster 0.
    EXPECT_EQ(POINT3D_VListAddPlanPointUnic(&v, &p, 1), 1);
    EXPECT_EQ(v.GetClusterNb(1, 0), 1);
    const POINT3D q = P(5, 7, 0);
    EXPECT_NE(POINT3D_VListAddPlanPointUnic(&v, &q, 1), 0);
    EXPECT_EQ(v.GetClusterNb(1, 0), 2);
    EXPECT_NE(POINT3D_VListAddPlanPointUnic(&v, &p, 0), 0); // another cluster
    EXPECT_EQ(v.GetClusterNb(0, 0), 1);
    int32_t n = 0;
    const auto* pts = static_cast<const POINT3D*>(v.UseCluster(1, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pts[0], P(5, 6, 0, 0x0100)); // z set to 0, flags copied
    v.Destroy();
}

} // namespace
