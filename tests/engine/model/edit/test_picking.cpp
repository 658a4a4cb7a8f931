// Picking: the object under the pointer and the walk down the stack on repeated clicks, what
// is picked for constituents and group members, what is never picked, the active object and
// its removal, the object holding a 3D point and the nearest outline crossing.
#include "pick_fixture.h"

#include "engine/base/list.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/picking.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const POINT2D kIn{150, 150};

class Picking : public PickScene {
  protected:
    int Pick(int32_t current, POINT2D p = kIn, uint32_t tolerance = 0, uint32_t excluded = 0) {
        return orvex::GetPointedObject(s, &p, 0, tolerance, excluded, current);
    }
    int Top(int32_t current, POINT2D p = kIn, unsigned char kind = 255) {
        return orvex::GetTopPointedObject(s, &p, 0, 0, 0, kind, current);
    }
    // The object holding the point by the scene's search, checked against the finder that
    // files the objects of the scene as it now stands.
    int At(const POINT3D* point, int excludedRank, int blockBit) {
        const int found = orvex::GetObjectAtPoint3D(s, point, excludedRank, blockBit);
        EXPECT_EQ(orvex::ObjectAtPointFinder(s).Find(point, excludedRank, blockBit), found);
        return found;
    }
    // The nearest outline crossing by the scene's search, checked against the finder's: the
    // same answer and the same point.
    int Crossing(const POINT3D* a, const POINT2D* b, POINT3D* out, double maxDistance,
                 int excludedRank) {
        POINT3D mine{-1, -1, -1, 0};
        const int found = orvex::GetNearestOutlineCrossing(s, a, b, out, maxDistance, excludedRank);
        EXPECT_EQ(orvex::ObjectAtPointFinder(s).NearestOutlineCrossing(a, b, &mine, maxDistance,
                                                                       excludedRank),
                  found);
        if (found && out) {
            EXPECT_EQ(mine.x, out->x);
            EXPECT_EQ(mine.y, out->y);
            EXPECT_EQ(mine.z, out->z);
        }
        return found;
    }
};

TEST_F(Picking, RepeatedClicksStepDownThenStartAgainAtTheTop) {
    const int low = Add(100, 100, 200, 200, 0, 700);
    const int high = Add(120, 120, 200, 200, 0, 900);
    EXPECT_EQ(Pick(-1), high);
    EXPECT_EQ(Pick(high), low);
    // Nothing lies below the lower one: the plain pick finds nothing, the pointed one wraps.
    EXPECT_EQ(Top(low), -1);
    EXPECT_EQ(Pick(low), high);
    // Outside both, nothing; on the shared border, the edge counts.
    EXPECT_EQ(Pick(-1, POINT2D{50, 50}), -1);
    EXPECT_EQ(Pick(-1, POINT2D{100, 110}), low);
    // The work mark never survives a pick.
    EXPECT_TRUE(With(kObjTempMark).empty());
}

TEST_F(Picking, EqualDepthsWalkUpTheOrdersBeforeGoingDeeper) {
    const int a = Add(100, 100, 200, 200, 0, 500);
    const int b = Add(100, 100, 200, 200, 0, 500);
    const int c = Add(100, 100, 200, 200, 0, 500);
    const int under = Add(100, 100, 200, 200, 0, 100);
    EXPECT_EQ(Pick(-1), a);
    EXPECT_EQ(Pick(a), b);
    EXPECT_EQ(Pick(b), c);
    EXPECT_EQ(Pick(c), under);
    EXPECT_EQ(Pick(under), a);
}

TEST_F(Picking, ConstituentsPickTheirCabinetUnlessStandAloneAndMembersTheirGroup) {
    const int cabinet = Add(100, 100, 200, 200, 0, 700);
    const int handle = Add(140, 140, 20, 20, 0, 800);
    Link(handle, cabinet);
    const POINT2D onHandle{150, 150};
    EXPECT_EQ(Pick(-1, onHandle), cabinet);
    s->UseObject(handle)->compFlags |= 0x1;
    EXPECT_EQ(Pick(-1, onHandle), handle);

    // A group is picked whole, even through a member flagged stand-alone.
    const int group = Add(0, 0, 0, 0, 0, 0, OBJTYPE_GROUP);
    const int member = Add(1000, 1000, 100, 100, 0, 300);
    const int other = Add(1000, 1000, 100, 100, 0, 200);
    Link(member, group);
    Link(other, group);
    const POINT2D onMember{1050, 1050};
    EXPECT_EQ(Pick(-1, onMember), group);
    s->UseObject(member)->compFlags |= 0x1;
    EXPECT_EQ(Pick(-1, onMember), group);
    // The group's second member is the same target: the next click goes past the group.
    EXPECT_EQ(Top(group, onMember), -1);
}

TEST_F(Picking, AGroupsCeilingIsTheTopOfItsHighestMember) {
    const int group = Add(0, 0, 0, 0, 0, 0, OBJTYPE_GROUP);
    const int member = Add(100, 100, 200, 200, 0, 600);
    Link(member, group);
    const int between = Add(100, 100, 200, 200, 0, 400);
    const int above = Add(100, 100, 200, 200, 0, 900);
    EXPECT_EQ(Pick(-1), above);
    EXPECT_EQ(Pick(above), group);
    EXPECT_EQ(Pick(group), between);
    EXPECT_TRUE(With(kObjTempMark).empty());
}

TEST_F(Picking, ExcludedObjectsAreNeverPicked) {
    struct Case {
        uint32_t state;
        uint32_t flags2;
        const char* what;
    };
    const Case cases[] = {
        {kObjHiddenByLayer, 0, "hidden by its layer"},
        {kObjNotInViewMode, 0, "not shown in this view mode"},
        {kObjDeleted, 0, "deleted, kept for undo"},
        {kObjRemovedByChoice, 0, "removed by the user"},
        {kObjAbsentThroughParent, 0, "absent through its parent"},
        {kObjTypedConstituent, 0, "constituent of a component type"},
    };
    const int under = Add(100, 100, 200, 200, 0, 100);
    const int cover = Add(100, 100, 200, 200, 0, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->UseObject(cover)->state = c.state;
        EXPECT_EQ(Pick(-1), under);
        EXPECT_EQ(Pick(-1, kIn, 0, 0), under);
    }
    // The caller's mask adds bits; the kind filter keeps one kind.
    s->UseObject(cover)->state = kObjSelected;
    EXPECT_EQ(Pick(-1, kIn, 0, kObjSelected), under);
    EXPECT_EQ(Pick(-1), cover);
    s->UseObject(under)->kind = OBJTYPE_WALL;
    EXPECT_EQ(Top(-1, kIn, OBJTYPE_WALL), under);
    EXPECT_EQ(Top(-1, kIn, OBJTYPE_TEXT), -1);
}

TEST_F(Picking, APositiveToleranceAcceptsOnlyABandAlongTheBorder) {
    const int box = Add(100, 100, 200, 200, 0, 100);
    EXPECT_EQ(Pick(-1, POINT2D{200, 200}, 10), -1); // the middle is far from the border
    EXPECT_EQ(Pick(-1, POINT2D{105, 200}, 10), box);
    EXPECT_EQ(Pick(-1, POINT2D{110, 200}, 10), box);
    EXPECT_EQ(Pick(-1, POINT2D{111, 200}, 10), -1);
    EXPECT_EQ(Pick(-1, POINT2D{95, 200}, 10), -1); // near but outside
    EXPECT_EQ(Pick(-1, POINT2D{200, 200}, 0), box);
}

TEST_F(Picking, BadInputGivesNothing) {
    Add(100, 100, 200, 200, 0, 100);
    EXPECT_EQ(orvex::GetPointedObject(s, nullptr, 0, 0, 0, -1), -1);
    EXPECT_EQ(Top(57), -1); // a current rank that does not exist
    // An entry the store no longer holds (stores out of step) is never pointed.
    const int r = AddTestObject(s, 77);
    s->UseObject(r)->pos = POINT3D{100, 100, 5000, 0};
    EXPECT_EQ(Pick(-1), 0);
    // The 3D store with empty entries picks nothing.
    const POINT2D p = kIn;
    EXPECT_EQ(orvex::GetPointedObject(s, &p, 1, 0, 0, -1), -1);
}

TEST_F(Picking, TheActiveObjectIsAlwaysAlone) {
    const int a = Add(0, 0, 10, 10, 0, 10);
    const int b = Add(0, 0, 10, 10, 0, 10);
    EXPECT_EQ(s->GetActiveObject(), -1);
    EXPECT_EQ(s->GetActiveObjectOrder(), -1);
    s->UseObject(a)->state |= kObjActive;
    s->UseObject(b)->state |= kObjActive; // two from a file: the first counts
    EXPECT_EQ(s->GetActiveObject(), a);
    orvex::SetActiveObject(s, b);
    EXPECT_EQ(With(kObjActive), std::vector<int>{b});
    EXPECT_EQ(s->GetActiveObjectOrder(), +s->UseObject(b)->order);
    orvex::SetActiveObject(s, -1);
    EXPECT_TRUE(With(kObjActive).empty());
    orvex::SetActiveObject(s, 99);
    EXPECT_TRUE(With(kObjActive).empty());
}

TEST_F(Picking, RemovingTheOnlyActiveObjectLeavesTheCursorWhereItStood) {
    const int only = Add(300, 400, 50, 60, 70, 80);
    OBJECT* o = s->UseObject(only);
    o->angle = M_PI / 2;
    o->state |= kObjReversed;
    orvex::SetActiveObject(s, only);
    EXPECT_EQ(orvex::RemoveActiveObject(s), -1);
    EXPECT_TRUE(State(only) & kObjDeleted);
    EXPECT_EQ(s->GetActiveObject(), -1);
    EXPECT_EQ(+s->cursor1.pos.x, 300);
    EXPECT_EQ(+s->cursor1.pos.y, 400);
    EXPECT_EQ(+s->cursor1.pos.z, 70);
    EXPECT_NEAR(+s->cursor1.angleZ, M_PI / 2, 1e-9);
    EXPECT_EQ(+s->cursor1.flags & 0x1, 0x1);
    // Nothing active: nothing changes.
    EXPECT_EQ(orvex::RemoveActiveObject(s), -1);
}

TEST_F(Picking, RemovingActivatesTheTopOfThePreviousObject) {
    const int cabinet = Add(0, 0, 100, 100, 0, 700);
    const int handle = Add(10, 10, 5, 5, 0, 700);
    Link(handle, cabinet);
    const int last = Add(500, 0, 100, 100, 0, 700);
    orvex::SetActiveObject(s, last);
    EXPECT_EQ(orvex::RemoveActiveObject(s), +s->UseObject(cabinet)->id);
    EXPECT_EQ(s->GetActiveObject(), cabinet);
    EXPECT_TRUE(State(last) & kObjDeleted);

    // A previous object waiting to be put cannot take the active bit.
    const int waiting = Add(0, 500, 100, 100, 0, 700, OBJTYPE_STANDARD, kObjToBePut);
    const int next = Add(500, 500, 100, 100, 0, 700);
    (void)waiting;
    orvex::SetActiveObject(s, next);
    EXPECT_EQ(orvex::RemoveActiveObject(s), -1);
    EXPECT_TRUE(With(kObjActive).empty());
}

TEST_F(Picking, ObjectAtPoint3DNeedsTheAltitudeAndTheStrictInside) {
    const int box = Add(100, 100, 200, 200, 500, 300);
    const POINT3D inside{200, 200, 600, 0};
    EXPECT_EQ(At(&inside, -1, -1), box);
    const POINT3D atTop{200, 200, 800, 0}, atBottom{200, 200, 500, 0};
    EXPECT_EQ(At(&atTop, -1, -1), box);
    EXPECT_EQ(At(&atBottom, -1, -1), box);
    const POINT3D above{200, 200, 801, 0}, onEdge{100, 200, 600, 0};
    EXPECT_EQ(At(&above, -1, -1), -1);
    EXPECT_EQ(At(&onEdge, -1, -1), -1);
    EXPECT_EQ(At(&inside, box, -1), -1);
    // A constituent of the excluded object is left out too.
    const int part = Add(150, 150, 100, 100, 500, 300);
    Link(part, box);
    EXPECT_EQ(At(&inside, box, -1), -1);
    // The block bit set filters; bits out of the byte filter nothing.
    s->UseObject(box)->searchBits = 0x4;
    EXPECT_EQ(At(&inside, -1, 2), part);
    EXPECT_EQ(At(&inside, -1, 3), box);
    EXPECT_EQ(At(&inside, -1, 40), box);
    // Without a 3D item only a wall holds a point.
    s->UseObject(box)->drawing3D = -1;
    s->UseObject(part)->drawing3D = -1;
    EXPECT_EQ(At(&inside, -1, -1), -1);
    s->UseObject(box)->kind = OBJTYPE_WALL;
    EXPECT_EQ(At(&inside, -1, -1), box);
    // A hidden entry holds nothing.
    s->store2D.SetEntriesStateBits(box, 1, kEntryHidden, 1);
    EXPECT_EQ(At(&inside, -1, -1), -1);
    EXPECT_EQ(At(nullptr, -1, -1), -1);
}

// Among many small objects (a fine grid), objects too wide for the grid's cells are filed apart
// and still answer, in rank order with the others: a wide one put first is found before the
// small ones over it, a wide one put last only where nothing before it holds the point.
TEST_F(Picking, TheFinderAnswersAsTheSearchWithObjectsTooWideForItsCells) {
    const int floor = Add(0, 0, 2000, 2000, 0, 300);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            Add(100 + 200 * i, 100 + 200 * j, 100, 100, 200, 500);
    const int beam = Add(-500, 900, 3000, 200, 400, 300);
    const orvex::ObjectAtPointFinder finder(s);
    int floorFound = 0, beamFound = 0, smallFound = 0;
    for (const int32_t z : {100, 250, 450, 650})
        for (const int excluded : {-1, floor})
            for (int32_t x = -600; x <= 2600; x += 50)
                for (int32_t y = -100; y <= 2100; y += 50) {
                    const POINT3D p{x + 7, y + 7, z, 0};
                    const int want = orvex::GetObjectAtPoint3D(s, &p, excluded, -1);
                    ASSERT_EQ(finder.Find(&p, excluded, -1), want) << x << ", " << y << ", " << z;
                    floorFound += want == floor;
                    beamFound += want == beam;
                    smallFound += want > floor && want < beam;
                    const POINT2D b{x, y};
                    POINT3D a{1000, -300, z, 0}, wantAt{}, got{};
                    const int crossing =
                        orvex::GetNearestOutlineCrossing(s, &a, &b, &wantAt, 120, excluded);
                    ASSERT_EQ(finder.NearestOutlineCrossing(&a, &b, &got, 120, excluded), crossing);
                    if (crossing) {
                        EXPECT_EQ(got.x, wantAt.x);
                        EXPECT_EQ(got.y, wantAt.y);
                    }
                }
    EXPECT_GT(floorFound, 0);
    EXPECT_GT(beamFound, 0);
    EXPECT_GT(smallFound, 0);
}

TEST_F(Picking, NearestOutlineCrossingIsTheOneNearestTheTarget) {
    const int box = Add(100, 0, 100, 100, 0, 500);
    const POINT3D a{0, 50, 100, 0};
    const POINT2D b{160, 50};
    POINT3D out{};
    ASSERT_EQ(Crossing(&a, &b, &out, 1e9, -1), 1);
    EXPECT_EQ(out.x, 200);
    EXPECT_EQ(out.y, 50);
    EXPECT_EQ(out.z, 100);
    // The best distance starts at the given maximum.
    EXPECT_EQ(Crossing(&a, &b, &out, 30, -1), 0);
    // The excluded object, an altitude outside its height, a deleted object: nothing.
    EXPECT_EQ(Crossing(&a, &b, &out, 1e9, box), 0);
    const POINT3D high{0, 50, 600, 0};
    EXPECT_EQ(Crossing(&high, &b, &out, 1e9, -1), 0);
    s->UseObject(box)->state |= kObjDeleted;
    EXPECT_EQ(Crossing(&a, &b, &out, 1e9, -1), 0);
}

TEST_F(Picking, ArcUnderThePointerNeedsAStrictSquare) {
    int32_t rank = 5, radius = 5;
    POINT2D p{1, 1}, c{1, 1};
    const POINT2D at{0, 0};
    // Start values when nothing is found.
    EXPECT_EQ(orvex::GetRadiusFromPoint(s, &at, 10, &rank, &radius, &p, &c), 0);
    EXPECT_EQ(rank, -1);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(c.y, 0);
    // A path with a circle-arc control point: the quarter circle of radius 100 about (0, 0).
    const int r = Add(0, 0, 100, 100, 0, 10, OBJTYPE_PLAN);
    POINT3D path[3] = {{100, 0, 0, 0}, {71, 71, 0, 0}, {0, 100, 0, 0}};
    path[1].SetProps(kPoint3DArcControl);
    ASSERT_TRUE(s->SetObjectExtraData(r, 0, path, 3));
    const POINT2D near{75, 75};
    ASSERT_EQ(orvex::GetRadiusFromPoint(s, &near, 10, &rank, &radius, &p, &c), 1);
    EXPECT_EQ(rank, r);
    EXPECT_NEAR(radius, 100, 1);
    EXPECT_EQ(p.x, 71);
    EXPECT_NEAR(c.x, 0, 1);
    // Exactly tolerance away on one axis: outside the strict square.
    const POINT2D edge{81, 71};
    EXPECT_EQ(orvex::GetRadiusFromPoint(s, &edge, 10, &rank, &radius, &p, &c), 0);
}

} // namespace

namespace {

// The 3D store answers in the other views: each part of an object's 3D entry is a store entry
// of its own, pointed and tested one by one.
class PickingIn3D : public PickScene {};

TEST_F(PickingIn3D, PartsArePointedLastFirstAndTestedWhole) {
    const int low = Add(0, 0, 10, 10, 0, 100);
    const int high = Add(0, 0, 10, 10, 0, 900);
    const POINT3D none[1] = {{0, 0, 0, 0}};
    AddTestPart(s, low, 100, 100, 200, 200, none, 1);
    AddTestPart(s, high, 150, 150, 200, 200, none, 1);
    AddTestPart(s, high, 1000, 1000, 50, 50, none, 1);
    const POINT2D both{200, 200}, second{1020, 1020}, lowOnly{110, 110};
    EXPECT_EQ(orvex::GetPointedObject(s, &both, 1, 0, 0, -1), high);
    EXPECT_EQ(orvex::GetPointedObject(s, &both, 2, 0, 0, high), low);
    EXPECT_EQ(orvex::GetPointedObject(s, &second, 1, 0, 0, -1), high);
    EXPECT_EQ(orvex::GetPointedObject(s, &lowOnly, 1, 0, 0, -1), low);
    EXPECT_EQ(s->store3D.IsPoint2DInEntry3D(high, &second, 0), 1);
    EXPECT_EQ(s->store3D.IsPoint2DInEntry3D(high, &lowOnly, 0), 0);
    EXPECT_EQ(s->store3D.IsPoint2DInEntry3D(57, &lowOnly, 0), 0);
    // Every drawn part in the rectangle.
    const RECT2D one{0, 0, 400, 400}, all{0, 0, 2000, 2000};
    EXPECT_EQ(s->store3D.IsEntry3DInRect2D(high, &one), 0);
    EXPECT_EQ(s->store3D.IsEntry3DInRect2D(high, &all), 1);
    s->store3D.SetEntriesStateBits(2, 1, kEntryHidden, 1); // the far part
    EXPECT_EQ(s->store3D.IsEntry3DInRect2D(high, &one), 1);
    EXPECT_EQ(s->SelectObjectsInRect2D(kObjSelected, &one, 1, 1, 0), 2);
    // An object without parts is never inside.
    const int bare = Add(0, 0, 10, 10, 0, 100);
    EXPECT_EQ(s->store3D.IsEntry3DInRect2D(bare, &all), 0);
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &second, 1), 0); // hidden part
    EXPECT_EQ(s->IsPointInSelection(kObjSelected, &both, 1), 1);
}

TEST_F(PickingIn3D, TilesAlongASegment) {
    const POINT3D near[2] = {{0, 5, 100, 0}, {1000, -5, 300, 0}};
    const POINT3D far[2] = {{0, 50, 100, 0}, {1000, 50, 300, 0}};
    const int a = Add(0, 0, 10, 10, 0, 10, OBJTYPE_TILE);
    const int b = Add(0, 0, 10, 10, 0, 10, OBJTYPE_TILE);
    const int c = Add(0, 0, 10, 10, 0, 10, OBJTYPE_TILE, kObjDeleted);
    const int d = Add(0, 0, 10, 10, 0, 10);
    AddTestPart(s, a, 0, 0, 1, 1, near, 2);
    AddTestPart(s, b, 0, 0, 1, 1, far, 2);
    AddTestPart(s, c, 0, 0, 1, 1, near, 2);
    AddTestPart(s, d, 0, 0, 1, 1, near, 2);
    int n = 0;
    ASSERT_NE(s->store3D.UseEntry3DPartPoints3D(a, 0, &n), nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(s->store3D.UseEntry3DPartPoints3D(a, 1, &n), nullptr);
    EXPECT_EQ(n, 0);
    LIST ranks;
    ranks.Create(4, 4);
    const POINT2D from{0, 0}, to{1000, 0};
    ASSERT_EQ(s->GetTilesAlongSegment(&from, &to, 0, 0, &ranks), 1);
    ASSERT_EQ(ranks.count, 1);
    EXPECT_EQ(*static_cast<const int32_t*>(ranks.UseItem(0)), a);
    ranks.Clear();
    // Altitudes from low to high, when they differ.
    ASSERT_EQ(s->GetTilesAlongSegment(&from, &to, 0, 200, &ranks), 1);
    EXPECT_EQ(ranks.count, 0);
    ASSERT_EQ(s->GetTilesAlongSegment(&from, &to, 100, 300, &ranks), 1);
    EXPECT_EQ(ranks.count, 1);
    ranks.Destroy();
    LIST fresh;
    fresh.Create(4, 4);
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(s->GetTilesAlongSegment(&from, &to, 0, 0, &fresh), 0);
    platform::HeapClearFailures();
    fresh.Destroy();
}

} // namespace

namespace {

TEST_F(Picking, AClickOnTheMarkOfANumberedObjectPicksItUnderATallerOne) {
    s->options2 = 0x1 | 0x10; // number marks, drawn at angle 0
    s->markFontHeight = 100;
    const int numbered = Add(0, 0, 100, 100, 0, 100, OBJTYPE_STANDARD, kObjNumbered);
    s->UseObject(numbered)->number = 7;
    s->UseObject(numbered)->markOffset[0] = POINT2D{500, 0}; // the mark sits at (550, 50)
    const int tall = Add(400, -200, 400, 400, 0, 2000);
    POINT2D corner{}, size{};
    double angle = 0;
    char text[64];
    ASSERT_EQ(s->GetObjectMarkGeometry(numbered, text, sizeof text, &corner, &size, &angle, 0), 1);
    ASSERT_GT(size.x, 0);
    ASSERT_GT(size.y, 0);
    const POINT2D onMark{corner.x + size.x / 2, corner.y + size.y / 2};
    ASSERT_EQ(s->IsPointInObjectMark(numbered, &onMark, 0), 1);
    EXPECT_EQ(Pick(-1, onMark), numbered);
    // The next click at that place goes below the mark to the tall object.
    EXPECT_EQ(Pick(numbered, onMark), tall);
    EXPECT_EQ(Pick(tall, onMark), numbered);
}

} // namespace

namespace {

TEST_F(PickingIn3D, SelectionRectangleInTheViewsNeedsAKeptCameraAndIsClampedInPerspective) {
    const int big = Add(0, 0, 10, 10, 0, 10, OBJTYPE_STANDARD, kObjSelected);
    const POINT3D none[1] = {{0, 0, 0, 0}};
    AddTestPart(s, big, -50000, -100, 100000, 200, none, 1);
    RECT2D r{7, 7, 7, 7};
    EXPECT_EQ(s->GetSelectionRect2D(kObjSelected, &r, 2), 0);
    EXPECT_EQ(r.xmin, 7);
    s->options2 |= 0x400; // the perspective is shown and its camera kept
    ASSERT_EQ(s->GetSelectionRect2D(kObjSelected, &r, 2), 1);
    EXPECT_EQ(r.xmin, -16000);
    EXPECT_EQ(r.xmax, 16000);
    EXPECT_EQ(r.ymin, -100);
    EXPECT_EQ(r.ymax, 100);
    ASSERT_EQ(s->GetSelectionRect2D(kObjSelected, &r, 1), 1);
    EXPECT_EQ(r.xmin, -50000);
    POINT3D centre{};
    ASSERT_EQ(s->GetSelectionCentre(int(kObjSelected), &centre, 2), 1);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
}

} // namespace

namespace {

// The store's own answers: the entry states that hold nothing, open polylines, bad ranks.
TEST_F(Picking, StoreEntriesHoldNothingWhenHiddenAndPolylinesOnlyOnTheirLine) {
    const int box = Add(100, 100, 200, 200, 0, 100);
    SCENE2D& st = s->store2D;
    const POINT2D mid{200, 200}, corner{100, 100}, out{99, 100};
    EXPECT_EQ(st.IsPoint2DInEntry(box, &mid, 0), 1);
    EXPECT_EQ(st.IsPoint2DInEntry(box, &corner, 0), 0);
    EXPECT_EQ(st.IsPoint2DInEntry(box, &corner, 1), 1);
    EXPECT_EQ(st.IsPoint2DInEntry(box, &out, 1), 0);
    const RECT2D exact{100, 100, 300, 300}, less{101, 100, 300, 300};
    EXPECT_EQ(st.IsEntryInRect2D(box, &exact), 1);
    EXPECT_EQ(st.IsEntryInRect2D(box, &less), 0);
    // Hidden by the user (0x1) still holds; layer hidden, not shown, deleted, dimmed do not.
    for (uint8_t bit :
         {kEntryHiddenByUser, kEntryLayerHidden, kEntryNotShown, kEntryDeleted, kEntryHidden}) {
        SCOPED_TRACE(int(bit));
        st.SetEntriesStateBits(box, 1, bit, 1);
        const int holds = bit == kEntryHiddenByUser ? 1 : 0;
        EXPECT_EQ(st.IsPoint2DInEntry(box, &mid, 1), holds);
        EXPECT_EQ(st.IsEntryPointed(box, &mid, 0), holds);
        EXPECT_EQ(st.IsEntryInRect2D(box, &exact), holds);
        st.SetEntriesStateBits(box, 1, bit, 0);
    }
    // A polyline has no inside: only its line, within the tolerance.
    const int line = Add(0, 0, 0, 0, 0, 10);
    const POINT2D pts[3] = {{0, 1000}, {500, 1000}, {500, 1500}};
    DRAWPRIM p;
    p.Init(primkind::kPolyline);
    const int32_t count = 3;
    ASSERT_TRUE(st.PutEntryPrimitives(line, &p, 1, pts, &count));
    const POINT2D onLine{250, 1000}, nearLine{250, 1004}, inBend{400, 1200};
    EXPECT_EQ(st.IsEntryPointed(line, &onLine, 0), 1);
    EXPECT_EQ(st.IsEntryPointed(line, &nearLine, 0), 0);
    EXPECT_EQ(st.IsEntryPointed(line, &nearLine, 5), 1);
    EXPECT_EQ(st.IsEntryPointed(line, &inBend, 5), 0);
    EXPECT_EQ(st.IsPoint2DInEntry(line, &inBend, 1), 0);
    // Ranks outside the store.
    EXPECT_EQ(st.IsPoint2DInEntry(-1, &mid, 1), 0);
    EXPECT_EQ(st.IsEntryPointed(99, &mid, 0), 0);
    EXPECT_EQ(st.IsEntryInRect2D(99, &exact), 0);
    EXPECT_EQ(st.IsEntryPointed(box, nullptr, 0), 0);
    int n = 5;
    EXPECT_EQ(s->store3D.UseEntry3DPartPoints3D(box, -1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

} // namespace

namespace {

// The ranks a grid over these rectangles gives for each probe, against a look at every
// rectangle; one line per difference.
std::string GridDifferences(const std::vector<orvex::RankGrid::Filed>& filed,
                            const std::vector<RECT2D>& probes) {
    const orvex::RankGrid grid(filed);
    std::ostringstream out;
    std::vector<int32_t> got;
    for (const RECT2D& p : probes) {
        std::vector<int32_t> want;
        for (const orvex::RankGrid::Filed& f : filed)
            if (f.bounds.xmax >= p.xmin && f.bounds.xmin <= p.xmax && f.bounds.ymax >= p.ymin &&
                f.bounds.ymin <= p.ymax)
                want.push_back(f.rank);
        grid.Meeting(p, &got);
        if (got != want)
            out << "  (" << p.xmin << ", " << p.ymin << ")-(" << p.xmax << ", " << p.ymax
                << "): " << got.size() << " ranks for " << want.size() << "\n";
    }
    return out.str();
}

} // namespace

// The grid the contour's finder and a laying's walls are filed in gives, for any probe, the
// ranks whose rectangles meet it, ascending, whatever the shape of the extent: square rooms, a
// room thousands of times longer than wide either way (rows of units down a long room, a wall
// across each row), rectangles on one line, one rectangle, far coordinates, and rectangles
// covering many cells; probes of a point, of a piece, of a whole row, and past the extent.
TEST(RankGrid, MeetsWhatALookAtEveryRectangleMeetsOverExtentsOfEveryShape) {
    std::mt19937 random(1143);
    auto between = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    struct Extent {
        const char* name;
        int32_t x0, y0, width, height;
        int count;
    };
    const Extent extents[] = {
        {"square room", 0, 0, 4000, 4000, 300},
        {"long room down", 0, 0, 4100, 714000, 1500},
        {"long room across", -20000, 7000, 900000, 4100, 1500},
        {"a line", 0, 500, 60000, 1, 200},
        {"one rectangle", 100, 100, 600, 600, 1},
        {"far off", 1 << 29, -(1 << 29), 50000, 30000, 400},
    };
    for (const Extent& e : extents) {
        SCOPED_TRACE(e.name);
        std::vector<orvex::RankGrid::Filed> filed;
        for (int k = 0; k < e.count; ++k) {
            const int32_t x = e.x0 + between(0, e.width - 1), y = e.y0 + between(0, e.height - 1);
            int32_t w = between(0, std::min(e.width, 1200)), h = between(0, std::min(e.height, 800));
            if (k % 7 == 0) w = e.width; // across the whole extent: a wall along a row
            if (k % 11 == 0) h = e.height;
            filed.push_back({int32_t(3 * k + 1), RECT2D{x, y, x + w, y + h}});
        }
        std::vector<RECT2D> probes;
        for (int k = 0; k < 400; ++k) {
            const int32_t x = e.x0 - 2000 + between(0, e.width + 4000);
            const int32_t y = e.y0 - 2000 + between(0, e.height + 4000);
            const int32_t reach = k % 4 == 0 ? 0 : between(1, 3700);
            probes.push_back(RECT2D{x, y, x + reach, y + reach / 2});
        }
        probes.push_back(RECT2D{e.x0, e.y0 + e.height / 2, e.x0 + e.width, e.y0 + e.height / 2 + 600});
        probes.push_back(RECT2D{e.x0 - 10, e.y0 - 10, e.x0 + e.width + 10, e.y0 + e.height + 10});
        EXPECT_EQ(GridDifferences(filed, probes), "");
    }
}
