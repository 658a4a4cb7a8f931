// Walls and the objects they host: finding a host wall, putting openings on it, opening lists
// and spans, chains of joined walls and their stretching, distances along the host, and the
// hosted objects and dimensions that follow a wall.
#include "../scene/demo_spool.h"
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/walls.h"
#include "engine/geometry/geomath.h"
#include "engine/draw/drawprim.h"
#include "platform/user/ui_driver.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using geom::kPi;
constexpr int kCentimetres = 7; // measure unit rank of 10 mm steps

// A scene in millimetres with walls and openings as system records, and their plan outlines
// written into the plan store the way the wall entry builder lays them out.
class Walls : public SceneTest {
  protected:
    // Writes only the record. The wall has no plan outline until DrawWall or DrawAll runs, and the
    // host search passes over a wall without one. The position is the start of the reference line
    // and the thickness lies on the local +y side: at angle 0 a 200 thick wall fills y 0..200, and
    // turned by pi/2 it fills x -200..0.
    int AddWall(int32_t x, int32_t y, double angle, int32_t length, int32_t thickness = 200,
                int32_t height = 2500) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* w = s->UseObject(r);
        w->kind = OBJTYPE_WALL;
        w->size = {length, thickness, height, 0};
        w->pos = {x, y, 0, 0};
        w->angle = angle;
        w->wallHeight = height;
        w->mmPerUnit = 1;
        // -1 marks an end that joins nothing. Link fills these in later, with orders and not
        // ranks.
        w->neighbour[0] = w->neighbour[1] = -1;
        return r;
    }
    // An opening of a kind whose centre lies at (cx, cy), turned by angle.
    int AddOpening(int kind, int32_t width, int32_t cx, int32_t cy, double angle = 0,
                   int32_t altitude = 0, int32_t height = 2000, int32_t depth = 50) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb());
        OBJECT* o = s->UseObject(r);
        o->kind = uint8_t(kind);
        o->size = {width, depth, height, 0};
        o->angle = angle;
        o->mmPerUnit = 1;
        // -1 means that no distance is asked for. Placing an object on its host puts both fields
        // back to this value once they have been used.
        o->setDistanceStart = o->setDistanceEnd = -1;
        o->neighbour[0] = o->neighbour[1] = -1;
        // Origin at the corner so that the centre falls where asked.
        const POINT2D half{width / 2, depth / 2};
        // The half size is turned before it is subtracted, since the record's position is a
        // corner. A 900 by 50 door centred on (2450, 100) at angle 0 gets (2000, 75). Turned by
        // pi/2, the half size (450, 25) becomes (-25, 450), so a centre of (2900, 700) gives
        // (2925, 250).
        POINT2D turned;
        PT218(&half, 1, &turned, angle);
        o->pos = {cx - turned.x, cy - turned.y, altitude, 0};
        return r;
    }
    // Puts a record hosted by a wall at a distance along it without placing it.
    int AddHosted(int kind, int wall, int32_t distance, int32_t width) {
        // The record is centred on the scene's origin whatever its distance says, so position and
        // hostDistance do not agree. That is enough for tests that read distances only; tests that
        // move or place the object set the position themselves.
        const int r = AddOpening(kind, width, 0, 0);
        // The host field holds the wall's order. The other helpers and the functions under test
        // mostly take ranks, so the two must not be mixed.
        s->UseObject(r)->host = s->UseObject(wall)->order;
        s->UseObject(r)->hostDistance = distance;
        return r;
    }
    // End 0 is a wall's start and end 1 its end. Both records are written, because a walk along a
    // chain accepts a link only when the neighbour names the wall back.
    void Link(int a, int endA, int b, int endB) {
        s->UseObject(a)->neighbour[endA] = s->UseObject(b)->order;
        s->UseObject(b)->neighbour[endB] = s->UseObject(a)->order;
    }
    // Four walls of length L around the square from (0, 0) to (L, L), each one's end joined to
    // the next one's start, the last to the first; their ranks.
    std::array<int, 4> Square(int32_t L) {
        std::array<int, 4> w{};
        for (int i = 0; i < 4; ++i) {
            const POINT2D corner[4] = {{0, 0}, {L, 0}, {L, L}, {0, L}};
            // Wall i starts at corner i and is turned by i quarter turns, so wall 1 runs up from
            // (L, 0) and wall 2 runs back from (L, L). Each one ends where the next one starts.
            w[size_t(i)] = AddWall(corner[i].x, corner[i].y, i * kPi / 2, L);
        }
        for (size_t i = 0; i < 4; ++i)
            Link(w[i], 1, w[(i + 1) % 4], 0);
        return w;
    }
    // The plan polygon of a wall: 0 and 1 at the start (0 moved in by the start margin), 6 and
    // 7 at the end (6 at the inner corner of a mitred end), the reference face at local y 0.
    void DrawWall(int r, int32_t startMargin = 0) {
        // Length and thickness are converted from the wall's own unit, while position and angle
        // are used as they stand, because they are already in the scene's terms. A centimetre wall
        // of 300 by 20 is drawn 3000 by 200.
        const OBJECT* w = s->UseObject(r);
        const int32_t L = w->ObjectToSceneUnit(w->size.x), T = w->ObjectToSceneUnit(w->size.y);
        // Only a cut strictly between 0 and pi counts as a mitre, so a cut angle of 0 gives a
        // square end.
        const bool mitred1 = w->cutAngle[1] > 0 && w->cutAngle[1] < kPi;
        // The distance from point 1 to point 0 is the start margin, and from point 6 to point 7
        // the end margin. With L 3000 and T 200 a mitred end puts point 6 at (2800, 200) and point
        // 7 at (3000, 0), about 283 apart. A square end puts both at (3000, 0), which leaves no
        // margin.
        const POINT2D local[8] = {{startMargin, 0},
                                  {0, 0},
                                  {0, T},
                                  {L / 2, T},
                                  {mitred1 ? L - T : L, T},
                                  {L, T / 2},
                                  {mitred1 ? L - T : L, mitred1 ? T : 0},
                                  {L, 0}};
        POINT2D pts[8];
        PT219(local, 8, pts, w->pos.x, w->pos.y, w->angle);
        Put(r, pts, 8);
    }
    void DrawFootprint(int r) {
        POINT2D pts[4];
        s->UseObject(r)->GetFootprint2D(pts);
        Put(r, pts, 4);
    }
    // The stores keep the points as they were when drawn, so this, DrawWall or DrawFootprint has
    // to run again after a record is moved or resized by hand. It walks by rank and replaces what
    // each entry held.
    void DrawAll() {
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            if (s->UseObject(r)->kind == OBJTYPE_WALL)
                DrawWall(r);
            else
                DrawFootprint(r);
        }
    }
    // Returns void because gtest's ASSERT macros leave the function with a plain return. A failure
    // therefore ends this helper but not the test that called it.
    void Put(int r, const POINT2D* pts, int n) {
        SCENE2D& st = s->store2D;
        // Resetting the entry just past the last one adds it. With an empty store and r = 2 the
        // loop adds entries 0, 1 and 2, so that entry number and object rank stay equal.
        while (st.GetEntryNb() <= r)
            ASSERT_EQ(st.ResetEntry(st.GetEntryNb()), 1);
        // Emptying the entry first makes a second call replace the outline. Without it the old
        // polygon would stay beside the new one.
        ASSERT_EQ(st.ResetEntry(r), 1);
        // Entries stand at the objects' ranks in both stores, so objects can be updated.
        SCENE2D& st3 = s->store3D;
        while (st3.GetEntry3DNb() <= r)
            ASSERT_EQ(st3.ResetEntry3D(st3.GetEntry3DNb()), 1);
        DRAWPRIM prim;
        prim.Init(primkind::kPolygon);
        ASSERT_EQ(st.AddEntryPrimitive(r, prim, pts, n), 1);
    }
    // The number of parts of an object's 3D entry.
    int Parts3D(int r) const {
        // -1 tells a failed lookup apart from an entry that exists and is empty, which gives 0.
        int32_t first = 0, total = 0;
        return s->store3D.GetEntry3DSpan(r, 1, &first, &total) ? int(total) : -1;
    }
    // The default kind of -1 lists openings of all kinds. The items are copied out before the list
    // is destroyed, so the result does not depend on the list's memory.
    std::vector<WALLOPENING> Openings(int wall, char kind = -1) {
        LIST l;
        l.Create(4, sizeof(WALLOPENING));
        // EXPECT and not ASSERT, because this function returns a value and ASSERT needs a void
        // one. On failure the test still gets whatever the list holds.
        EXPECT_EQ(orvex::GetWallOpenings(s, wall, kind, &l), 1);
        std::vector<WALLOPENING> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(*static_cast<WALLOPENING*>(l.UseItem(i)));
        l.Destroy();
        return out;
    }
    std::vector<int32_t> Spans(int wall) {
        LIST l;
        l.Create(4, sizeof(int32_t));
        EXPECT_EQ(orvex::GetWallOpeningSpans(s, wall, &l), 1);
        std::vector<int32_t> out;
        for (int i = 0; i < l.count; ++i)
            out.push_back(*static_cast<int32_t*>(l.UseItem(i)));
        l.Destroy();
        return out;
    }
    // What a walk along a chain yields: the rank of its first wall, the corner points and the
    // walls in order. There is one more point than there are walls, since the last wall adds its
    // far end.
    struct Chain {
        int32_t start = -1;
        std::vector<POINT3D> points;
        std::vector<int32_t> ranks;
    };
    Chain ChainOf(int wall) {
        LIST p, r;
        p.Create(4, sizeof(POINT3D));
        r.Create(4, sizeof(int32_t));
        Chain c;
        // The start is passed both ways: the asked wall goes in and the first wall of its chain
        // comes back.
        c.start = wall;
        EXPECT_EQ(orvex::GetWallChain(s, &c.start, &p, &r), 1);
        for (int i = 0; i < p.count; ++i)
            c.points.push_back(*static_cast<POINT3D*>(p.UseItem(i)));
        for (int i = 0; i < r.count; ++i)
            c.ranks.push_back(*static_cast<int32_t*>(r.UseItem(i)));
        p.Destroy();
        r.Destroy();
        return c;
    }
    // Gives a copy, so a position taken before an edit can be compared with the one after it.
    POINT3D Pos(int r) const { return s->UseObject(r)->pos; }
};

// The unary plus hands gtest a temporary value, where the bare field would be bound by reference.
// On byte-sized fields elsewhere in these tests it also makes the value an int, which prints as a
// number and not as a character.
void ExpectAt(const POINT3D& p, int32_t x, int32_t y) {
    EXPECT_EQ(+p.x, x);
    EXPECT_EQ(+p.y, y);
}

// ---------------------------------------------------------------------------------------
// Finding a host wall

TEST_F(Walls, OpeningAtAJunctionGoesToTheWallItOverlapsMost) {
    const int a = AddWall(0, 0, 0, 3000);          // x 0..3000, y 0..200
    const int b = AddWall(3000, 0, kPi / 2, 3000); // x 2800..3000, y 0..3000
    // The door covers x 2000..2900 and y 75..125. It lies wholly in wall a and shares only x
    // 2800..2900 with wall b, so both are candidates and the larger overlap decides.
    const int alongA = AddOpening(OBJTYPE_DOOR, 900, 2450, 100);
    // Turned by pi/2 the window covers x 2875..2925 and y 250..1150, inside wall b and 50 clear of
    // wall a's upper face. From altitude 900 it reaches 1900, below the walls' 2500.
    const int alongB = AddOpening(OBJTYPE_WINDOW, 900, 2900, 700, kPi / 2, 900, 1000);
    DrawAll();
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(alongA)), a);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(alongB)), b);

    // FindHostWall only answers with a rank. SetHostWall makes the same search and also writes the
    // wall's order into the object's host field.
    EXPECT_EQ(orvex::SetHostWall(s, s->UseObject(alongB)), b);
    EXPECT_EQ(+s->UseObject(alongB)->host, +s->UseObject(b)->order);
}

TEST_F(Walls, WallsThatCannotHoldTheObjectAreNoCandidates) {
    struct Case {
        const char* what;
        int32_t wallLength, wallHeight, wallHeightField;
        uint32_t wallState;
        int32_t altitude, height;
        bool hosted;
    };
    // The limits are inclusive: a 900 opening fits a 900 wall. Altitude plus height must stay
    // within the wall, so 1000 + 2000 fails against 2500 and an altitude of -10 fails below. The
    // 1000 high wall passes because its wallHeight field of 2500 counts as well as its size.
    const Case cases[] = {
        {"fits", 3000, 2500, 2500, 0, 0, 2000, true},
        {"an opening wider than the wall", 800, 2500, 2500, 0, 0, 2000, false},
        {"as wide as the wall", 900, 2500, 2500, 0, 0, 2000, true},
        {"above the wall's top", 3000, 2500, 2500, 0, 1000, 2000, false},
        {"below the floor", 3000, 2500, 2500, 0, -10, 2000, false},
        {"a low wall raised to its wall height", 3000, 1000, 2500, 0, 0, 2000, true},
        {"a deleted wall", 3000, 2500, 2500, kObjDeleted, 0, 2000, false},
        {"a wall out of the view mode", 3000, 2500, 2500, kObjNotInViewMode, 0, 2000, false},
        {"a wall absent through its parent", 3000, 2500, 2500, kObjAbsentThroughParent, 0, 2000,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a scene of its own. The lookup caches are reset between the old scene and
        // the new one, so that no lookup can answer from the freed scene.
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        const int w = AddWall(0, 0, 0, c.wallLength, 200, c.wallHeight);
        s->UseObject(w)->wallHeight = c.wallHeightField;
        s->UseObject(w)->state |= c.wallState;
        const int o = AddOpening(OBJTYPE_DOOR, 900, c.wallLength / 2, 100, 0, c.altitude, c.height);
        DrawAll();
        // No object has the order 77, so the value shows whether the search wrote to the host
        // field. A hit must replace it and a miss must leave it.
        s->UseObject(o)->host = 77;
        EXPECT_EQ(orvex::SetHostWall(s, s->UseObject(o)), c.hosted ? w : -1);
        EXPECT_EQ(+s->UseObject(o)->host, c.hosted ? s->UseObject(w)->order : 77)
            << "a failed search leaves the host alone";
    }
}

TEST_F(Walls, TheMarginReachesAWallTheFootprintOnlyNears) {
    const int w = AddWall(0, 0, 0, 3000); // y 0..200
    // An opening 1 unit off the wall's face is reached by its 2-unit half margin; a free
    // object 9 units off by its half of 21; neither at 12.
    const int door = AddOpening(OBJTYPE_DOOR, 900, 1500, 200 + 1 + 25);
    // The centre is at y 234 and half the depth is 25, so the near edge is at 209, 9 off the
    // wall's face. The next object's near edge is at 212, which is just out of reach.
    const int unit = AddOpening(OBJTYPE_STANDARD, 600, 1000, 200 + 9 + 25);
    const int far = AddOpening(OBJTYPE_STANDARD, 600, 2000, 200 + 12 + 25);
    DrawAll();
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(door)), w);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(unit)), w);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(far)), -1);
}

// The three walls coincide, so the door overlaps them equally. A later wall has to overlap more
// than the best one so far to replace it, which makes the lowest rank win.
TEST_F(Walls, ATieGoesToTheFirstWallAndAWallWithoutOutlineIsSkipped) {
    const int a = AddWall(0, 0, 0, 3000);
    const int b = AddWall(0, 0, 0, 3000);
    const int c = AddWall(0, 0, 0, 3000);
    const int o = AddOpening(OBJTYPE_DOOR, 900, 1500, 100);
    DrawAll();
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(o)), a);
    // A wall whose plan outline is not a wall's (fewer than eight points) is left out.
    const POINT2D square[4] = {{0, 0}, {0, 200}, {3000, 200}, {3000, 0}};
    // Put replaces the eight points with four. The record of wall a is unchanged, so only its
    // outline can rule it out, and the tie then falls to wall b.
    Put(a, square, 4);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(o)), b);
    (void)c;
    EXPECT_EQ(orvex::FindHostWall(s, nullptr), -1);
}

TEST_F(Walls, AnOpeningThatIsAWallOrOutsideAnyWallFindsNone) {
    const int w = AddWall(0, 0, 0, 3000);
    DrawAll();
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(w)), -1) << "a wall never hosts itself";
    // This record is not in the scene and has neither rank nor outline. The search works from the
    // record it is given, so an object can be tested before it is inserted.
    OBJECT outside{};
    outside.kind = OBJTYPE_DOOR;
    outside.size = {900, 50, 2000, 0};
    outside.pos = {5000, 5000, 0, 0};
    EXPECT_EQ(orvex::FindHostWall(s, &outside), -1);
}

// ---------------------------------------------------------------------------------------
// Putting an object on its host wall

TEST_F(Walls, AnOpeningIsPutOnTheWallLineAtItsProjectedCentre) {
    // The door's centre at x 2500 projects to 1500 along a wall that starts at x 1000. Less half
    // the width of 900 that gives a distance of 1050, and the corner lands on the reference line
    // at (2050, 500). The angle of 0.1 is replaced by the wall's.
    const int w = AddWall(1000, 500, 0, 3000);
    const int o = AddOpening(OBJTYPE_DOOR, 900, 2500, 580, 0.1);
    s->UseObject(o)->host = s->UseObject(w)->order;
    DrawAll();
    OBJECT* d = s->UseObject(o);
    EXPECT_NE(orvex::PlaceObjectOnHostWall(s, d, 0), 0);
    EXPECT_EQ(+d->hostDistance, 1500 - 450);
    ExpectAt(d->pos, 1000 + 1050, 500);
    EXPECT_DOUBLE_EQ(d->angle, 0.0);
    EXPECT_EQ(+d->size.y, 200) << "a door takes the wall's thickness";
    EXPECT_EQ(d->flags3 & 0x2000u, 0x2000u) << "its constituents are recomputed next update";
    EXPECT_EQ(+d->setDistanceStart, -1);
    EXPECT_EQ(+d->setDistanceEnd, -1);
}

TEST_F(Walls, FacingAndTurning) {
    // A wall along y from the origin (its body at x -200..0).
    const int w = AddWall(0, 0, kPi / 2, 3000);
    DrawAll();
    const int32_t T = 200, h = 450;
    struct Case {
        const char* what;
        double angle;
        uint32_t reversed;
        int turn;
        double wantAngle;
        bool fromFarEdge; // put along the wall at c + h (else c - h)
        int32_t across;   // put corner across the wall
    };
    // An opening ends up either along the wall at pi/2 or against it at 3 * pi/2. The first angle
    // of 0.2 is less than a quarter turn from the wall's and counts as the same side. Facing the
    // other way, the width runs towards the wall's start, so the corner is the edge further along,
    // at c + h. An unreversed opening there starts at the far face, so that its depth runs back
    // through the wall.
    const Case cases[] = {
        {"same side", 0.2, 0, 0, kPi / 2, false, 0},
        {"other side kept without turn", kPi / 2 + kPi, 0, 0, 3 * kPi / 2, true, T},
        {"other side turned round", kPi / 2 + kPi, 0, 1, kPi / 2, false, 0},
        {"reversed on the same side turns round", kPi / 2, kObjReversed, 1, 3 * kPi / 2, true, 0},
        {"reversed on the other side keeps it", 3 * kPi / 2, kObjReversed, 1, 3 * kPi / 2, true, 0},
        {"reversed on the other side without turn", 3 * kPi / 2, kObjReversed, 0, 3 * kPi / 2, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJECT o{};
        o.kind = OBJTYPE_WINDOW;
        o.size = {900, 50, 1000, 0};
        o.angle = c.angle;
        o.state = c.reversed;
        o.mmPerUnit = 1;
        o.setDistanceStart = o.setDistanceEnd = -1;
        o.pos = {-100, 1000, 0, 0};
        o.host = s->UseObject(w)->order;
        // The centre has to be read before placing, because placing overwrites the position and
        // angle it is worked out from.
        int32_t centre[2];
        o.GetCenter2D(centre);
        const int32_t along = centre[1]; // the projection on the wall's line
        ASSERT_NE(orvex::PlaceObjectOnHostWall(s, &o, c.turn), 0);
        EXPECT_NEAR(o.angle, c.wantAngle, 1e-9);
        // hostDistance names the edge nearer the wall's start whichever way the opening faces. The
        // position does not: for an opening facing the other way it is the edge further along.
        EXPECT_EQ(+o.hostDistance, along - h);
        // The wall frame turned by pi/2: along is +y, across is -x.
        ExpectAt(o.pos, -c.across, c.fromFarEdge ? along + h : along - h);
    }
}

TEST_F(Walls, OpeningsAreHeldWithinTheWallEnds) {
    const int w = AddWall(0, 0, 0, 3000);
    // Centred at 2900 the door would cover 2450..3350, so it is pushed back until it ends at 3000
    // and starts at 2100. The other door would start at 100 - 450 = -350 and is held at 0.
    const int past = AddOpening(OBJTYPE_DOOR, 900, 2900, 100);
    const int before = AddOpening(OBJTYPE_DOOR, 900, 100, 100);
    for (int r : {past, before})
        s->UseObject(r)->host = s->UseObject(w)->order;
    DrawAll();
    orvex::PlaceObjectOnHostWall(s, s->UseObject(past), 0);
    EXPECT_EQ(+s->UseObject(past)->hostDistance, 3000 - 900) << "a plain end has no margin";
    orvex::PlaceObjectOnHostWall(s, s->UseObject(before), 0);
    EXPECT_EQ(+s->UseObject(before)->hostDistance, 0);

    // A start overlapped by its neighbour (point 0 moved in) and a mitred end.
    s->UseObject(w)->cutAngle[1] = kPi / 4;
    DrawWall(w, 150);
    // The end margin is the length of the slanted end from point 6 to point 7: for a thickness of
    // 200 the rounded diagonal is 283. The door then starts at 3000 - 283 - 900 = 1817 at the
    // latest.
    const int32_t m1 = int32_t(std::lround(std::hypot(200.0, 200.0)));
    orvex::PlaceObjectOnHostWall(s, s->UseObject(past), 0);
    EXPECT_EQ(+s->UseObject(past)->hostDistance, 3000 - m1 - 900);
    orvex::PlaceObjectOnHostWall(s, s->UseObject(before), 0);
    EXPECT_EQ(+s->UseObject(before)->hostDistance, 150);
    EXPECT_EQ(+s->UseObject(before)->pos.x, 150);
}

// A start joined to another wall stores its mitre as seen from the wall's far side; the plan
// builder reads it half a turn round and moves point 0 out along the reference line (here by
// 50), leaving point 1 at the wall's start. Openings are measured from point 1, the wall's own
// start, with no start margin: the plan's gap and the dimensions, which measure from the wall's
// start, then stand where the opening is.
TEST_F(Walls, AJoinedStartMeasuresFromTheWallsOwnStart) {
    const int w = AddWall(0, 0, 0, 3000);
    // This cut angle is what sets the case apart from the overlapped start in the previous test.
    // There a moved point 0 gave a margin of 150; here point 0 is moved by 50 and must give none.
    s->UseObject(w)->cutAngle[0] = kPi / 4;
    const int o = AddOpening(OBJTYPE_DOOR, 900, 60, 100);
    s->UseObject(o)->host = s->UseObject(w)->order;
    DrawAll();
    // Replaces the outline that DrawAll has just made, so it has to come after it.
    DrawWall(w, 50); // point 0 at 50, point 1 at the wall's start
    orvex::PlaceObjectOnHostWall(s, s->UseObject(o), 0);
    // The door's centre at 60 would put its start before the wall's: held at the start.
    EXPECT_EQ(+s->UseObject(o)->hostDistance, 0);
    EXPECT_EQ(+s->UseObject(o)->pos.x, 0);
    // Further along, it stays where it was dropped, measured from the wall's start.
    s->UseObject(o)->pos.x = 1000;
    DrawFootprint(o);
    orvex::PlaceObjectOnHostWall(s, s->UseObject(o), 0);
    EXPECT_EQ(+s->UseObject(o)->hostDistance, 1000);
    EXPECT_EQ(+s->UseObject(o)->pos.x, 1000);
}

TEST_F(Walls, SetDistancesPlaceAgainstTheTouchedOpeningAndAreUsedOnce) {
    const int w = AddWall(0, 0, 0, 4000);
    const int window = AddHosted(OBJTYPE_WINDOW, w, 1000, 800); // spans 1000..1800
    s->UseObject(window)->pos = {1000, 0, 0, 0};
    // The door covers 1400..2000 and so touches the window at 1000..1800. The set distances below
    // count from the window's edges because of this contact.
    const int door = AddOpening(OBJTYPE_DOOR, 600, 1700, 25); // overlaps the window
    s->UseObject(door)->host = s->UseObject(w)->order;
    DrawAll();

    // Counts from the far edge of the touched window at 1800, so the door starts at 1850. The
    // field goes back to -1, so a later placement does not apply the distance again.
    s->UseObject(door)->setDistanceStart = 50;
    orvex::PlaceObjectOnHostWall(s, s->UseObject(door), 0);
    EXPECT_EQ(+s->UseObject(door)->hostDistance, 1800 + 50);
    EXPECT_EQ(+s->UseObject(door)->setDistanceStart, -1);

    DrawAll();
    // The door now stands at 1850, clear of the window. Moving it to 1500..2100 makes it touch the
    // window again, which the next placement needs.
    s->UseObject(door)->pos.x = 1500;
    DrawFootprint(door);
    // Counts back from the window's near edge: 1000 less the gap of 100 less the door's width of
    // 600 puts the start at 300.
    s->UseObject(door)->setDistanceEnd = 100;
    orvex::PlaceObjectOnHostWall(s, s->UseObject(door), 0);
    EXPECT_EQ(+s->UseObject(door)->hostDistance, 1000 - 100 - 600);
    EXPECT_EQ(+s->UseObject(door)->setDistanceEnd, -1);
}

TEST_F(Walls, DepthFollowsTheWallInTheOpeningsUnitButAPassageKeepsItsOwn) {
    // The wall's numbers are centimetres, so it measures 3000 by 200 by 2500 in the scene. Taken
    // as millimetres, its length of 300 could not hold a 900 door.
    const int w = AddWall(0, 0, 0, 300, 20, 250);
    OBJECT* wall = s->UseObject(w);
    wall->SetMeasureUnit(kCentimetres); // in a millimetre scene
    wall->displayUnit = 0;
    wall->wallHeight = 250;
    const int door = AddOpening(OBJTYPE_DOOR, 900, 1500, 100);
    const int passage = AddOpening(OBJTYPE_RECESS, 900, 2800, 100);
    for (int r : {door, passage})
        s->UseObject(r)->host = s->UseObject(w)->order;
    DrawAll();
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(door)), w) << "length and height in scene units";
    orvex::PlaceObjectOnHostWall(s, s->UseObject(door), 0);
    orvex::PlaceObjectOnHostWall(s, s->UseObject(passage), 0);
    // The wall's 20 centimetres become 200 in the door's own millimetres. The passage keeps the
    // depth of 50 it was made with.
    EXPECT_EQ(+s->UseObject(door)->size.y, 200);
    EXPECT_EQ(+s->UseObject(passage)->size.y, 50);
    EXPECT_EQ(+s->UseObject(passage)->hostDistance, 3000 - 900) << "held in the 3000 of the wall";
}

TEST_F(Walls, PlacingWithoutAUsableHostChangesNothing) {
    const int w = AddWall(0, 0, 0, 3000);
    const int o = AddOpening(OBJTYPE_DOOR, 900, 1500, 100);
    // A copy taken before the attempts. A refusal returns 0 and must leave position and distance
    // as they were.
    const OBJECT before = *s->UseObject(o);
    EXPECT_EQ(orvex::PlaceObjectOnHostWall(s, s->UseObject(o), 1), 0) << "no host";
    s->UseObject(o)->host = 99;
    EXPECT_EQ(orvex::PlaceObjectOnHostWall(s, s->UseObject(o), 1), 0)
        << "a host that names nothing";
    s->UseObject(o)->host = s->UseObject(w)->order;
    // The host is valid this time, but nothing has been drawn. Without the wall's outline there
    // are no points to measure from, so the object is not placed.
    EXPECT_EQ(orvex::PlaceObjectOnHostWall(s, s->UseObject(o), 1), 0) << "a wall without outline";
    EXPECT_EQ(+s->UseObject(o)->pos.x, +before.pos.x);
    EXPECT_EQ(+s->UseObject(o)->hostDistance, +before.hostDistance);
    EXPECT_EQ(orvex::PlaceObjectOnHostWall(s, nullptr, 1), 0);
}

// ---------------------------------------------------------------------------------------
// Openings and spans

TEST_F(Walls, OpeningsAreListedByDistanceWithWidthKindAndSide) {
    // The openings are added out of order, so their ranks disagree with their distances. The
    // deleted door, the cabinet and the door on the other wall must not be listed.
    const int w = AddWall(0, 0, 0, 5000);
    const int late = AddHosted(OBJTYPE_WINDOW, w, 3000, 1200);
    const int early = AddHosted(OBJTYPE_DOOR, w, 500, 900);
    const int passage = AddHosted(OBJTYPE_RECESS, w, 1800, 700);
    const int gone = AddHosted(OBJTYPE_DOOR, w, 100, 900);
    s->UseObject(gone)->state |= kObjDeleted;
    const int cabinet = AddHosted(OBJTYPE_STANDARD, w, 200, 600);
    const int other = AddWall(0, 1000, 0, 5000);
    AddHosted(OBJTYPE_DOOR, other, 100, 900);
    (void)cabinet;
    // Widths in scene units from the opening's own unit.
    s->UseObject(late)->mmPerUnit = 10;
    s->UseObject(late)->size.x = 120;
    // Side: the other way round, or reversed, faces the other side; both is the same side.
    s->UseObject(early)->angle = kPi;
    // The passage is turned round and also reversed, and the two cancel out to side 0. The extra
    // 0.001 shows that the angle need not be exactly pi.
    s->UseObject(passage)->angle = kPi + 0.001;
    s->UseObject(passage)->state |= kObjReversed;

    const auto all = Openings(w);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(+all[0].rank, early);
    EXPECT_EQ(+all[0].distance, 500);
    EXPECT_EQ(+all[0].width, 900);
    EXPECT_EQ(+all[0].kind, OBJTYPE_DOOR);
    EXPECT_EQ(+all[0].side, 1);
    EXPECT_EQ(+all[1].rank, passage);
    EXPECT_EQ(+all[1].side, 0);
    EXPECT_EQ(+all[2].rank, late);
    EXPECT_EQ(+all[2].width, 1200);
    EXPECT_EQ(+all[2].side, 0);
    for (const auto& op : all)
        EXPECT_EQ(+op.runs[0].cluster, -1) << "no 3D points linked yet";

    const auto windows = Openings(w, OBJTYPE_WINDOW);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(+windows[0].rank, late);
    // An unknown wall counts as a wall without openings: Openings expects the call to return 1,
    // and the list stays empty. GetWallChain differs, as it returns 0 for a rank that names
    // nothing.
    EXPECT_TRUE(Openings(99).empty());
}

TEST_F(Walls, OpeningListsThatCannotTakeTheRecordsFail) {
    const int w = AddWall(0, 0, 0, 5000);
    AddHosted(OBJTYPE_DOOR, w, 500, 900);
    AddHosted(OBJTYPE_DOOR, w, 2000, 900);
    // Items of 8 bytes fit neither the opening records nor the 4-byte spans, so both functions
    // must refuse the list and not write into it.
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(orvex::GetWallOpenings(s, w, -1, &wrong), 0);
    EXPECT_EQ(orvex::GetWallOpeningSpans(s, w, &wrong), 0);
    wrong.Destroy();
    EXPECT_EQ(orvex::GetWallOpenings(s, w, -1, nullptr), 0);

    LIST list;
    // The list is created before the failures are switched on, so that only the call under test
    // meets them. They are cleared before Destroy and before the next list is made. The result
    // must be 0, not a shortened list reported as success.
    list.Create(1, sizeof(WALLOPENING));
    platform::HeapInjectFailures(0, 100);
    EXPECT_EQ(orvex::GetWallOpenings(s, w, -1, &list), 0);
    platform::HeapClearFailures();
    list.Destroy();

    LIST spans;
    spans.Create(1, sizeof(int32_t));
    platform::HeapInjectFailures(0, 100);
    EXPECT_EQ(orvex::GetWallOpeningSpans(s, w, &spans), 0);
    platform::HeapClearFailures();
    spans.Destroy();
}

TEST_F(Walls, SpansRunFromStartThroughTheOpeningEdgesToTheEnd) {
    // The values are lengths and not positions: 1000 before the door, its 900, then 3000 - 1900 =
    // 1100. The window at 2200 splits that rest into a gap of 300, its own 600 and a last 200.
    const int w = AddWall(0, 0, 0, 3000);
    AddHosted(OBJTYPE_DOOR, w, 1000, 900);
    EXPECT_EQ(Spans(w), (std::vector<int32_t>{1000, 900, 1100}));

    AddHosted(OBJTYPE_WINDOW, w, 2200, 600);
    const int off = AddHosted(OBJTYPE_WINDOW, w, -1, 600);
    (void)off;
    const auto spans = Spans(w);
    EXPECT_EQ(spans, (std::vector<int32_t>{1000, 900, 300, 600, 200}))
        << "an opening with no distance yet is left out";
    // The spans follow each other without gap or overlap, so they must add up to the wall's
    // length.
    int32_t sum = 0;
    for (int32_t v : spans)
        sum += v;
    EXPECT_EQ(sum, 3000);

    const int bare = AddWall(0, 1000, 0, 2500);
    EXPECT_EQ(Spans(bare), (std::vector<int32_t>{2500}));

    // The wall's 400 centimetres are 4000 in the scene, which leaves 4000 - 1900 = 2100 after the
    // door.
    const int cm = AddWall(0, 2000, 0, 400);
    s->UseObject(cm)->SetMeasureUnit(kCentimetres);
    AddHosted(OBJTYPE_DOOR, cm, 1000, 900);
    EXPECT_EQ(Spans(cm), (std::vector<int32_t>{1000, 900, 2100})) << "length in scene units";
}

TEST_F(Walls, TheFreeSpanIsSetByTheFirstOpeningTheFootprintTouches) {
    const int w = AddWall(0, 0, 0, 5000);
    const int a = AddOpening(OBJTYPE_DOOR, 900, 1450, 100);   // 1000..1900
    const int b = AddOpening(OBJTYPE_WINDOW, 600, 3300, 100); // 3000..3600
    s->UseObject(a)->host = s->UseObject(b)->host = s->UseObject(w)->order;
    s->UseObject(a)->hostDistance = 1000;
    s->UseObject(b)->hostDistance = 3000;
    DrawAll();
    // The first footprint reaches b alone, the second reaches both openings, and the third lies in
    // the gap between 1900 and 3000.
    const POINT2D touchingB[4] = {{3500, 0}, {3500, 200}, {3900, 200}, {3900, 0}};
    const POINT2D touchingBoth[4] = {{1800, 0}, {1800, 200}, {3100, 200}, {3100, 0}};
    const POINT2D clear[4] = {{2000, 0}, {2000, 200}, {2500, 200}, {2500, 0}};
    int32_t start = -1, end = -1;
    // The pair reads crosswise when an opening is touched. The start is that opening's far edge,
    // where the room after it begins, and the end is its near edge, where the room before it
    // stops. For b at 3000..3600 that gives 3600 and 3000, so the start may be the larger one.
    orvex::GetWallFreeSpan(s, w, touchingB, 4, &start, &end);
    EXPECT_EQ(start, 3600);
    EXPECT_EQ(end, 3000);
    orvex::GetWallFreeSpan(s, w, touchingBoth, 4, &start, &end);
    EXPECT_EQ(start, 1900) << "the nearer opening along the wall comes first";
    EXPECT_EQ(end, 1000);
    orvex::GetWallFreeSpan(s, w, clear, 4, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5000);
    // An unknown wall gives 0 and 0. Both results are written, so the 5000 from the call before
    // does not linger.
    orvex::GetWallFreeSpan(s, 99, clear, 4, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

// ---------------------------------------------------------------------------------------
// Chains of joined walls

TEST_F(Walls, AnOpenChainIsWalkedFromItsFirstWall) {
    // An L with a tail: 0 along x, 1 up, 2 along x again; end 1 of each meets end 0 of the next.
    const int w0 = AddWall(0, 0, 0, 1000);
    const int w1 = AddWall(1000, 0, kPi / 2, 1000);
    const int w2 = AddWall(1000, 1000, 0, 1000);
    Link(w0, 1, w1, 0);
    Link(w1, 1, w2, 0);
    // Only the middle wall is raised. The chain is asked for through this wall, so its points must
    // all come out at 300 although the other two walls were not raised.
    s->UseObject(w1)->pos.z = 300;

    EXPECT_EQ(orvex::UseJoinedWall(s, w1, 0), s->UseObject(w0));
    EXPECT_EQ(orvex::UseJoinedWall(s, w1, 1), s->UseObject(w2));
    EXPECT_EQ(orvex::UseJoinedWall(s, w0, 0), nullptr);
    EXPECT_EQ(orvex::UseJoinedWall(s, w0, 2), nullptr);
    int32_t next = -1;
    // The third argument is the wall the walk came from, so that it goes on and does not turn
    // back. With -1 there is none to leave out and the neighbour at end 0 is taken. When nothing
    // is left, the call returns 0 and sets the result to -1.
    EXPECT_EQ(orvex::GetNextJoinedWall(s, w1, w0, &next), 1);
    EXPECT_EQ(next, w2);
    EXPECT_EQ(orvex::GetNextJoinedWall(s, w1, -1, &next), 1);
    EXPECT_EQ(next, w0) << "end 0 is tried first";
    EXPECT_EQ(orvex::GetNextJoinedWall(s, w2, w1, &next), 0);
    EXPECT_EQ(next, -1);

    for (int from : {w0, w1, w2})
        EXPECT_EQ(orvex::GetWallChainStart(s, from), w0);
    const Chain c = ChainOf(w1);
    EXPECT_EQ(+c.start, w0);
    EXPECT_EQ(c.ranks, (std::vector<int32_t>{w0, w1, w2}));
    ASSERT_EQ(c.points.size(), 4u);
    const int32_t xs[4] = {0, 1000, 1000, 2000}, ys[4] = {0, 0, 1000, 1000};
    for (int i = 0; i < 4; ++i) {
        ExpectAt(c.points[size_t(i)], xs[i], ys[i]);
        EXPECT_EQ(+c.points[size_t(i)].z, 300) << "the asked wall's altitude";
    }
}

TEST_F(Walls, AClosedLoopEndsWhereItStarted) {
    const int32_t L = 2000;
    const std::array<int, 4> w = Square(L);
    // The search goes back through the starts, from w[0] to w[3], w[2] and w[1], and stops there
    // because the next step would reach w[0] again.
    EXPECT_EQ(orvex::GetWallChainStart(s, w[0]), w[1]) << "the wall that follows the given one";
    // Asked for w[2], the walk goes back over w[1] and w[0] to w[3]. The asked wall therefore
    // comes last, and the fifth point falls on the first.
    const Chain c = ChainOf(w[2]);
    EXPECT_EQ(+c.start, w[3]);
    EXPECT_EQ(c.ranks, (std::vector<int32_t>{w[3], w[0], w[1], w[2]}));
    ASSERT_EQ(c.points.size(), 5u);
    EXPECT_EQ(+c.points.front().x, +c.points.back().x);
    EXPECT_EQ(+c.points.front().y, +c.points.back().y);
}

TEST_F(Walls, BrokenAndCyclicLinksEndTheWalk) {
    const int a = AddWall(0, 0, 0, 1000);
    const int b = AddWall(1000, 0, 0, 1000);
    const int c = AddWall(2000, 0, 0, 1000);
    const int d = AddWall(3000, 0, 0, 1000);
    struct Case {
        const char* what;
        int32_t links[4][2]; // orders by rank; -1 none
        int from;
        int wantStart;
        std::vector<int32_t> wantRanks;
    };
    // The four walls are the first objects in the scene, so the orders 0 to 3 match their ranks.
    // In the first case b names a, but a names nobody, so the chain starts at b. In the last case
    // d names b, whose neighbours are a and c, so the walk ends at d and does not circle through
    // b, c and d.
    const std::vector<Case> cases = {
        {"a link that does not lead back", {{-1, -1}, {0, 2}, {1, -1}, {-1, -1}}, c, b, {b, c}},
        {"a link to nothing", {{-1, 1}, {0, 57}, {-1, -1}, {-1, -1}}, b, a, {a, b}},
        {"a wall linked to itself", {{0, 1}, {0, 1}, {-1, -1}, {-1, -1}}, a, a, {a, b}},
        {"two walls naming each other at both ends",
         {{1, 1}, {0, 0}, {-1, -1}, {-1, -1}},
         a,
         a,
         {a}},
        {"a loop that does not pass the start",
         {{-1, 1}, {0, 2}, {1, 3}, {2, 1}},
         a,
         a,
         {a, b, c, d}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both ends of the four walls are written each time, so no link from the previous case
        // remains.
        for (int r = 0; r < 4; ++r)
            for (int e = 0; e < 2; ++e)
                s->UseObject(r)->neighbour[e] = k.links[r][e];
        EXPECT_EQ(orvex::GetWallChainStart(s, k.from), +k.wantStart);
        const Chain ch = ChainOf(k.from);
        EXPECT_EQ(ch.ranks, k.wantRanks);
        EXPECT_EQ(ch.points.size(), k.wantRanks.size() + 1);
    }
}

TEST_F(Walls, ChainListsMustTakeTheirItems) {
    const int a = AddWall(0, 0, 0, 1000);
    int32_t rank = a;
    LIST wrong;
    wrong.Create(4, 8);
    // Both lists are optional, so null is accepted in either place, but a list that is given must
    // have the right item size. Each list is tried alone so that one refusal cannot hide the
    // other.
    EXPECT_EQ(orvex::GetWallChain(s, &rank, &wrong, nullptr), 0);
    EXPECT_EQ(orvex::GetWallChain(s, &rank, nullptr, &wrong), 0);
    wrong.Destroy();
    EXPECT_EQ(orvex::GetWallChain(s, &rank, nullptr, nullptr), 1);
    rank = 42;
    EXPECT_EQ(orvex::GetWallChain(s, &rank, nullptr, nullptr), 0);
    EXPECT_EQ(orvex::GetWallChain(s, nullptr, nullptr, nullptr), 0);
}

// Three joined walls for the stretching tests: w0 along x to (1000, 0), w1 up to (1000, 1000), and
// w2 along x again. The chain is open at both ends, so it has a first wall, a middle one and a
// last one.
class WallStretch : public Walls {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since AddWall adds to the scene.
        Walls::SetUp();
        w0 = AddWall(0, 0, 0, 1000);
        w1 = AddWall(1000, 0, kPi / 2, 1000);
        w2 = AddWall(1000, 1000, 0, 1000);
        Link(w0, 1, w1, 0);
        Link(w1, 1, w2, 0);
        DrawAll();
    }
    int w0 = -1, w1 = -1, w2 = -1;
};

TEST_F(WallStretch, TheFirstWallMovesBackwardsAlongItsDirection) {
    // Nothing lies before the first wall, so it is its own start that moves back by 100 and the
    // rest of the chain stays in place. Only positions are checked here, not the new length.
    EXPECT_GT(orvex::StretchWallChain(s, w0, 100), 0);
    ExpectAt(Pos(w0), -100, 0);
    ExpectAt(Pos(w1), 1000, 0);
    ExpectAt(Pos(w2), 1000, 1000);
    // Stretching marks objects while it works. A mark left behind could make a later edit act on
    // the wrong ones, so each object must come out unmarked.
    for (int r = 0; r < s->GetObjectNb(); ++r)
        EXPECT_EQ(s->UseObject(r)->state & (kObjWorkMark | kObjTempMark), 0u);
}

TEST_F(WallStretch, AMiddleWallMovesTheWallsAfterItWithWhatTheyHost) {
    // The door stands at 1100, which is 100 along the wall that starts at x 1000. It must move by
    // the same amount as that wall.
    const int door = AddHosted(OBJTYPE_DOOR, w2, 100, 600);
    s->UseObject(door)->pos = {1100, 1000, 0, 0};
    // SetUp drew the scene before the door was added, so the door has no entry in the stores until
    // this call.
    DrawAll();
    // The middle wall runs up, so -250 shifts what follows it by 250 down: the last wall goes from
    // y 1000 to 750, and the door goes with it. The stretched wall and the one before it stay.
    EXPECT_GT(orvex::StretchWallChain(s, w1, -250), 0);
    ExpectAt(Pos(w0), 0, 0);
    ExpectAt(Pos(w1), 1000, 0);
    ExpectAt(Pos(w2), 1000, 750);
    ExpectAt(Pos(door), 1100, 750);
    for (int r = 0; r < s->GetObjectNb(); ++r)
        EXPECT_EQ(s->UseObject(r)->state & kObjWorkMark, 0u);
}

TEST_F(WallStretch, NothingToDo) {
    // A result of 1 means that the call was valid although nothing moved. 0 is kept for a rank
    // that names no wall.
    EXPECT_EQ(orvex::StretchWallChain(s, w1, 0), 1);
    EXPECT_EQ(orvex::StretchWallChain(s, w2, 300), 1) << "nothing follows the last wall";
    ExpectAt(Pos(w2), 1000, 1000);
    EXPECT_EQ(orvex::StretchWallChain(s, 77, 300), 0);
}

TEST_F(Walls, AClosedLoopDoesNotStretch) {
    const int32_t L = 2000;
    const std::array<int, 4> w = Square(L);
    // In a loop the walls after the stretched one lead back to it, so none can be shifted without
    // opening a joint. The call gives 1, as for a stretch with nothing to do, and the corners
    // stay.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(orvex::StretchWallChain(s, w[i], 300), 1);
    ExpectAt(Pos(w[0]), 0, 0);
    ExpectAt(Pos(w[1]), L, 0);
    ExpectAt(Pos(w[2]), L, L);
    ExpectAt(Pos(w[3]), 0, L);
}

// ---------------------------------------------------------------------------------------
// Distances along the host

TEST_F(Walls, HostedDistancesFromEitherEnd) {
    const int w = AddWall(0, 0, kPi / 2, 4000);
    const int o = AddHosted(OBJTYPE_WINDOW, w, 500, 600);
    // Standing in the wall as a hosted window does (a move puts it back on its wall).
    s->UseObject(o)->pos = {0, 500, 900, 0};
    s->UseObject(o)->angle = kPi / 2;
    s->UseObject(o)->size.z = 1000; // within the wall's height
    DrawAll();
    int32_t fromStart = 0, fromEnd = 0;
    ASSERT_EQ(orvex::GetHostedObjectDistances(s, o, &fromStart, &fromEnd), 1);
    EXPECT_EQ(fromStart, 500);
    // The distance from the end is measured from the window's far edge: 4000 - 500 - 600 = 2900.
    EXPECT_EQ(fromEnd, 2900);

    // The last argument of 0 counts from the wall's end. The window must then start at 4000 - 1000
    // - 600 = 2400, so it moves by 1900 from its 500.
    EXPECT_EQ(orvex::SetHostedObjectDistance(s, o, 1000, 0), 1);
    ExpectAt(Pos(o), 0, 500 + 1900);
    EXPECT_EQ(+Pos(o).z, 900);
    // The shift is the asked distance less the recorded one. With 2400 recorded, asking for 2000
    // from the start moves the window back by 400.
    s->UseObject(o)->hostDistance = 2400;
    EXPECT_EQ(orvex::SetHostedObjectDistance(s, o, 2000, 1), 1);
    ExpectAt(Pos(o), 0, 2400 - 400);
}

TEST_F(Walls, DistancesWithoutHostAreRefused) {
    const int o = AddOpening(OBJTYPE_DOOR, 900, 500, 500);
    int32_t a = 7, b = 7;
    EXPECT_EQ(orvex::GetHostedObjectDistances(s, o, &a, &b), 0);
    EXPECT_EQ(orvex::GetHostedObjectDistances(s, 55, &a, &b), 0);
    // A refusal must not move the object, whether it has no host or a host that names nothing.
    const POINT3D before = Pos(o);
    EXPECT_EQ(orvex::SetHostedObjectDistance(s, o, 100, 1), 0);
    s->UseObject(o)->host = 31; // names nothing
    EXPECT_EQ(orvex::SetHostedObjectDistance(s, o, 100, 1), 0);
    ExpectAt(Pos(o), before.x, before.y);
}

// ---------------------------------------------------------------------------------------
// Hosted objects and dimensions that follow

TEST_F(Walls, HostedOpeningsAndDimensionsFollowTheirWall) {
    const int w = AddWall(0, 0, 0, 4000);
    const int door = AddOpening(OBJTYPE_DOOR, 900, 1450, 100);
    const int window = AddOpening(OBJTYPE_WINDOW, 600, 3000, 100);
    // This dimension hangs on the wall, and the next one hangs on the door. The second is reached
    // only by going on from the hosted openings to what they host in turn.
    const int dim = AddOpening(OBJTYPE_LINEARDIMENSION, 4000, 2000, -300);
    const int nested = AddOpening(OBJTYPE_LINEARDIMENSION, 900, 1450, -100);
    const int cabinet = AddOpening(OBJTYPE_STANDARD, 600, 500, 500);
    const int loose = AddOpening(OBJTYPE_DOOR, 900, 3000, 2000);
    for (int r : {door, window, dim, cabinet})
        s->UseObject(r)->host = s->UseObject(w)->order;
    s->UseObject(nested)->host = s->UseObject(door)->order;
    s->UseObject(dim)->size.z = 0;
    s->UseObject(nested)->size.z = 0;
    DrawAll();
    // Placing records the distances of 1000 and 2700 while the wall is still at y 0. The update
    // below has to keep them and change only y.
    orvex::PlaceObjectOnHostWall(s, s->UseObject(door), 0);
    orvex::PlaceObjectOnHostWall(s, s->UseObject(window), 0);

    // The wall moves 500 up; its outline is rebuilt there.
    s->UseObject(w)->pos.y = 500;
    // Openings are placed against the stored outline, so it must be redrawn at the new place
    // before the hosted objects are updated.
    DrawWall(w);
    const POINT3D looseBefore = Pos(loose);
    const POINT3D cabinetBefore = Pos(cabinet);
    // The door, the window and the two dimensions are counted. The cabinet is hosted by the wall
    // too but is neither an opening nor a dimension, and the loose door has no host.
    EXPECT_EQ(orvex::UpdateWallHostedObjects(s, w), 4) << "two openings and two dimensions";
    ExpectAt(Pos(door), 1000, 500);
    ExpectAt(Pos(window), 2700, 500);
    EXPECT_EQ(+s->UseObject(door)->hostDistance, 1000);
    ExpectAt(Pos(loose), looseBefore.x, looseBefore.y);
    ExpectAt(Pos(cabinet), cabinetBefore.x, cabinetBefore.y); // only openings are put again
    for (int r = 0; r < s->GetObjectNb(); ++r)
        EXPECT_EQ(s->UseObject(r)->state & kObjTempMark, 0u);
    EXPECT_EQ(s->UseObject(dim)->state & 0x200u, 0x200u) << "the wall's dimensions refreshed";
    EXPECT_EQ(+s->UseObject(dim)->value, 3.0);

    EXPECT_EQ(orvex::UpdateWallHostedObjects(s, 77), 0);
}

TEST_F(Walls, HostedDimensionsTakeTheDepthChangeAndTheirLevel) {
    const int w = AddWall(0, 0, 0, 4000);
    const int win = AddOpening(OBJTYPE_WINDOW, 900, 1000, 100);
    // The last arguments set the altitude, height and depth. The flat dimensions have no height
    // and a depth of 40, while the tall one is 500 high, which decides whether the depth change
    // applies.
    const int flat = AddOpening(OBJTYPE_LINEARDIMENSION, 4000, 2000, -300, 0, 0, 0, 40);
    const int tall = AddOpening(OBJTYPE_LINEARDIMENSION, 4000, 2000, -300, 0, 0, 500, 40);
    const int set = AddOpening(OBJTYPE_LINEARDIMENSION, 4000, 2000, -300, 0, 0, 0, 40);
    const int onWindow = AddOpening(OBJTYPE_LINEARDIMENSION, 900, 1000, -100, 0, 0, 0, 40);
    for (int r : {flat, tall, set})
        s->UseObject(r)->host = s->UseObject(w)->order;
    s->UseObject(onWindow)->host = s->UseObject(win)->order;
    s->UseObject(set)->value = 5;
    // These values differ from the ones the update writes, so the checks below show that it really
    // replaces them.
    s->UseObject(flat)->userRef[1] = 7;
    s->UseObject(flat)->adjust[2] = 9;
    DrawAll();

    // The 25 is a change and not a new depth: the flat dimensions go from 40 to 65. The return
    // value is 0 here, and also below for an order that names nothing, so it tells nothing about
    // success.
    EXPECT_EQ(orvex::UpdateHostedCotes(s, s->UseObject(w)->order, 25), 0);
    const OBJECT* f = s->UseObject(flat);
    EXPECT_EQ(+f->size.y, 65);
    EXPECT_EQ(f->state & 0x200u, 0x200u);
    EXPECT_EQ(+f->value, 3.0);
    EXPECT_EQ(uint8_t(f->userRef[1]), 255);
    EXPECT_EQ(+f->adjust[0], 0.0);
    EXPECT_EQ(+f->adjust[1], 0.0);
    EXPECT_EQ(+f->adjust[2], 1.0);
    EXPECT_EQ(+s->UseObject(tall)->size.y, 40) << "a dimension with a height keeps its depth";
    EXPECT_EQ(+s->UseObject(set)->value, 5.0) << "a level already set stays";
    EXPECT_EQ(+s->UseObject(set)->size.y, 65);

    // A window as host gives other settings than a wall does: the value becomes 2 and not 3, and
    // userRef[1] is 0 and not 255. A change of 0 still refreshes these fields.
    EXPECT_EQ(orvex::UpdateHostedCotes(s, s->UseObject(win)->order, 0), 0);
    EXPECT_EQ(+s->UseObject(onWindow)->size.y, 40) << "no change, no new depth";
    EXPECT_EQ(+s->UseObject(onWindow)->value, 2.0) << "a window host's scale";
    EXPECT_EQ(+s->UseObject(onWindow)->userRef[1], 0);

    const OBJECT snapshot = *s->UseObject(flat);
    EXPECT_EQ(orvex::UpdateHostedCotes(s, 300, 25), 0) << "an order that names nothing";
    EXPECT_EQ(+s->UseObject(flat)->size.y, +snapshot.size.y);
}

TEST_F(Walls, DimensionsHostingEachOtherInACircleAreUpdatedAFiniteNumberOfTimes) {
    const int a = AddOpening(OBJTYPE_LINEARDIMENSION, 1000, 500, 0, 0, 0, 400, 40);
    const int b = AddOpening(OBJTYPE_LINEARDIMENSION, 1000, 500, 300, 0, 0, 400, 40);
    // Each dimension names the other as its host, so following hosts to their dimensions would go
    // round without end if nothing limited it.
    s->UseObject(a)->host = s->UseObject(b)->order;
    s->UseObject(b)->host = s->UseObject(a)->order;
    DrawAll();
    // Both dimensions stand 400 high: their figures are 3D entries. Emptied, each one that is
    // updated gets its figure back.
    for (const int r : {a, b}) {
        ASSERT_EQ(s->store3D.ResetEntry3D(r), 1);
        ASSERT_EQ(Parts3D(r), 0);
    }
    // Drops the marks made so far, so that the count below belongs to this one update.
    s->ClearInvalidRects();
    EXPECT_EQ(orvex::UpdateHostedCotes(s, s->UseObject(a)->order, 0), 0);
    for (const int r : {a, b})
        EXPECT_GT(Parts3D(r), 0) << "dimension " << r << " was rebuilt";
    // Every update marks the dimension's place for redrawing, before and after: the marks
    // count the updates, which stop after a bounded number of turns round the circle.
    const int updates = s->UseMember(kMemberRedrawRects)->count;
    EXPECT_GT(updates, 0);
    // With two objects the limit is 4 * (2 + 2) = 16 marks. It grows with the number of objects,
    // so more objects in the scene would loosen it.
    EXPECT_LE(updates, 4 * (s->GetObjectNb() + 2));
    s->ClearInvalidRects();
}

// Fixes the layout with literal numbers, so a field that is added, widened or moved fails here.
// The side at offset 16 leaves 24 bytes for the fields after it and itself. A pointer in the
// record would make its size differ between 32-bit and 64-bit builds.
TEST(WallOpeningRecord, KeepsItsFortyFourBytesWithIndexesNotAddresses) {
    EXPECT_EQ(sizeof(WALLOPENING), 44u);
    EXPECT_EQ(offsetof(WALLOPENING, distance), 4u);
    EXPECT_EQ(offsetof(WALLOPENING, width), 8u);
    EXPECT_EQ(offsetof(WALLOPENING, kind), 12u);
    EXPECT_EQ(offsetof(WALLOPENING, side), 16u);
}

// ---------------------------------------------------------------------------------------
// Catalogue articles against system walls

constexpr int kBase = 0;      // DEMO.CAT "BAS": base units standing on the floor
constexpr int kWallUnits = 1; // "HAUT": wall units hanging at 2160

// Sets real catalogue articles against walls made from the scene's defaults. Only the walls get a
// plan outline here; the articles are judged by their records alone.
class DemoWalls : public DemoScene {
  protected:
    int Append(OBJECT& o) {
        o.id = 500 + s->GetObjectNb();
        // The order is the object count before the object is added, so it equals the rank the
        // object gets. That is why the result can be used as a rank in the tests.
        o.order = s->GetObjectNb();
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
        // The key clusters run beside the object list, one for each object. An empty one is added
        // here so that the two stay in step.
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        if (!keys->AddCluster(nullptr, 0)) return -1;
        return o.order;
    }
    // A system wall from the scene's defaults, laid along x from the origin.
    int SystemWall(int32_t length, int32_t height) {
        // InitSystemObject fills the whole record. Size, position and angle are set after it,
        // since it would otherwise replace them.
        OBJECT w;
        EXPECT_EQ(orvex::InitSystemObject(s, &w, OBJTYPE_WALL), 1);
        w.size = {length, 200, height, 0};
        w.wallHeight = height;
        w.pos = {0, 0, 0, 0};
        w.angle = 0;
        const int r = Append(w);
        // Points 0 and 1 coincide, and so do points 6 and 7, so neither end has a margin.
        const POINT2D local[8] = {{0, 0},        {0, 0},        {0, 200},    {length / 2, 200},
                                  {length, 200}, {length, 100}, {length, 0}, {length, 0}};
        Outline(r, local, 8);
        return r;
    }
    int Article(int category, int element, int32_t centreX, int32_t y) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", category, 0, element, s->unitRank, 0), 1);
        // The article may be in another unit than the scene, so its width is converted before half
        // of it is taken off to get from the centre to the corner.
        const int32_t w = o.ObjectToSceneUnit(o.size.x);
        o.pos.x = centreX - w / 2;
        o.pos.y = y;
        return Append(o);
    }
    void Outline(int r, const POINT2D* pts, int n) {
        SCENE2D& st = s->store2D;
        // Adds entries up to the object's rank. Unlike Put in the other fixture this does not
        // empty an existing entry, so it is meant to run once for each wall.
        while (st.GetEntryNb() <= r)
            ASSERT_EQ(st.ResetEntry(st.GetEntryNb()), 1);
        DRAWPRIM prim;
        prim.Init(primkind::kPolygon);
        ASSERT_EQ(st.AddEntryPrimitive(r, prim, pts, n), 1);
    }
};

TEST_F(DemoWalls, ACatalogueArticleFindsTheWallItStandsAgainst) {
    const int wall = SystemWall(3000, 2500);
    const int against = Article(kBase, 0, 1000, 200 + 9); // within the article's half margin
    const int away = Article(kBase, 0, 2000, 200 + 15);
    const int hanging = Article(kWallUnits, 0, 1500, 200);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(against)), wall);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(away)), -1);
    // The article's real bottom and top are read here and not assumed, because the wall heights
    // below are set to exactly these values.
    int32_t top = 0, bottom = 0;
    s->UseObject(hanging)->GetTopBottom(&top, &bottom);
    ASSERT_GT(top, 0);
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(hanging)), wall);

    // A low wall holds the hanging unit only when its wall height reaches above it.
    s->UseObject(wall)->size.z = bottom;
    s->UseObject(wall)->wallHeight = bottom;
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(hanging)), -1);
    // Only wallHeight is raised, and the wall's size still ends at the unit's bottom. A wall
    // height equal to the unit's top is enough.
    s->UseObject(wall)->wallHeight = top;
    EXPECT_EQ(orvex::FindHostWall(s, s->UseObject(hanging)), wall);
}

TEST_F(DemoWalls, AnArticlePutOnItsWallKeepsItsDepthAndRecordsItsDistance) {
    const int wall = SystemWall(3000, 2500);
    const int unit = Article(kBase, 0, 1000, 200);
    OBJECT* o = s->UseObject(unit);
    // Read before placing, so that the check compares with the article's own depth and not with
    // one that placing may have written.
    const int32_t depth = o->size.y;
    const int32_t width = o->ObjectToSceneUnit(o->size.x);
    ASSERT_EQ(orvex::SetHostWall(s, o), wall);
    ASSERT_NE(orvex::PlaceObjectOnHostWall(s, o, 1), 0);
    EXPECT_EQ(+o->size.y, depth) << "only openings take the wall's thickness";
    EXPECT_EQ(+o->hostDistance, 1000 - width / 2);
    // The article stood at the wall's far face at y 200. Placing puts its corner on the reference
    // line at y 0, as it does with an opening.
    EXPECT_EQ(+o->pos.y, 0);
    int32_t fromStart = 0, fromEnd = 0;
    ASSERT_EQ(orvex::GetHostedObjectDistances(s, unit, &fromStart, &fromEnd), 1);
    // The two distances and the width must fill the wall's 3000 exactly, which holds whatever
    // width the catalogue gives.
    EXPECT_EQ(fromStart + width + fromEnd, 3000);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// System walls put and rebuilt through the scene, with the production entry builders

class SystemWalls : public Walls {
  protected:
    void SetUp() override {
        Walls::SetUp();
        s->wallThickness = 200;
        s->wallHeight = 2500;
        // Pending interface events are dropped before and after each test, so that none left by
        // one test can reach the next.
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        Walls::TearDown();
    }
    int InsertDoor(int32_t x, int32_t y, int32_t width) {
        OBJECT door;
        door.InitAsKind(OBJTYPE_DOOR, 0);
        door.size = POINT3D{width, 50, 2000, 0};
        door.pos = POINT3D{x, y, 0, 0};
        // The door goes in without a host, so the insertion has to find the wall and place the
        // door on it by itself.
        door.host = door.parent = -1;
        door.setDistanceStart = door.setDistanceEnd = -1;
        return orvex::InsertObjectWithConstituents(s, &door, -1, 0);
    }
};

TEST_F(SystemWalls, AWallIsBuiltWithItsReferencePointsAndHostsADoorDroppedOnIt) {
    const int wall = testsupport::PutWall(s, {0, 0, 0, 0}, {3000, 0, 0, 0});
    ASSERT_GE(wall, 0);
    int32_t n = 0;
    const POINT2D* p = s->UseObjectPlanPoints(wall, &n);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(n, 8);
    // Points 1 and 7 are the two ends of the reference line, so their distance is the wall's
    // length. The tolerance of 1 allows for rounding to whole units.
    EXPECT_NEAR(std::hypot(double(p[7].x) - p[1].x, double(p[7].y) - p[1].y), 3000.0, 1.0);

    // Dropped across the wall's thickness, its centre at 1000 along it.
    const int32_t across = (p[2].y + p[1].y) / 2;
    // The corner is passed, so half the width and half the depth of 50 are taken off. The door
    // then spans 550..1450 along the wall, which leaves 3000 - 1450 = 1550 behind it.
    const int door = InsertDoor(1000 - 450, across - 25, 900);
    ASSERT_GE(door, 0);
    const OBJECT* d = s->UseObject(door);
    EXPECT_EQ(+d->host, +s->UseObject(wall)->order);
    EXPECT_EQ(+d->hostDistance, 1000 - 450);
    EXPECT_EQ(+d->size.y, 200) << "the door takes the wall's thickness";
    EXPECT_EQ(Spans(wall), (std::vector<int32_t>{550, 900, 1550}));
}

TEST_F(SystemWalls, ADoorFollowsItsWallWhenTheWallIsRebuiltWithItsHostedObjects) {
    const int wall = testsupport::PutWall(s, {0, 0, 0, 0}, {3000, 0, 0, 0});
    ASSERT_GE(wall, 0);
    int32_t n = 0;
    const POINT2D* p = s->UseObjectPlanPoints(wall, &n);
    ASSERT_EQ(n, 8);
    const int door = InsertDoor(1550, (p[2].y + p[1].y) / 2 - 25, 900);
    ASSERT_GE(door, 0);
    // Read after the insertion, because that has already moved the door from the drop point onto
    // the wall.
    const int32_t y0 = s->UseObject(door)->pos.y;

    // This changes the wall's record only. The update with kUpdateHosted rebuilds the wall there
    // and then carries the door along, with its distance of 1550 unchanged.
    s->UseObject(wall)->pos.y += 700;
    ASSERT_EQ(orvex::UpdateObject(s, wall, SCENE::kUpdateHosted), wall);
    EXPECT_EQ(+s->UseObject(door)->pos.y, y0 + 700);
    EXPECT_EQ(+s->UseObject(door)->hostDistance, 1550);
}

TEST_F(SystemWalls, AnOpeningLongerThanEveryWallIsRefused) {
    // The one wall is 800 long and the door 900 wide, so there is no host for it. The insertion
    // gives -1, and the object count shows that no record was left in the scene.
    ASSERT_GE(testsupport::PutWall(s, {0, 0, 0, 0}, {800, 0, 0, 0}), 0);
    EXPECT_EQ(InsertDoor(0, 75, 900), -1);
    EXPECT_EQ(s->GetObjectNb(), 1);
}

} // namespace
