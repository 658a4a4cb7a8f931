// Placing objects: system objects from the scene defaults, record insertion with its links and
// stores kept in step (also when memory runs out), openings and their host wall, the quantity
// question, catalogue articles with constituents, identical objects and numbering.
#include "../scene/finish_scene_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_components.h"
#include "engine/model/edit/object_place.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "tests/support/real_entries.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::ui::DialogScript;
using platform::ui::EventKind;

// Every byte is cleared before the number goes in, because the tests compare pens with memcmp over
// the whole SPEN; a stray byte would make equal pens differ. The copy length is capped at the
// smaller of the two sizes, so neither side is overrun.
SPEN Pen(int colour) {
    SPEN p;
    std::memset(&p, 0, sizeof p);
    std::memcpy(&p, &colour, sizeof colour < sizeof p ? sizeof colour : sizeof p);
    return p;
}

// The scene defaults of a new scene from the engine INI file's [Scene] section, with distinct
// values so that each default can be told apart.
void SetDefaults(SCENE* s) {
    s->wallThickness = 250;
    s->wallHeight = 2500;
    for (int i = 0; i < 8; ++i)
        s->wallPens[i] = Pen(100 + i);
    s->areaDepth = 1200;
    s->field200 = 1300;
    s->textSize = 150;
    s->textPen = Pen(7);
    s->arrowSize = 160;
    s->coteTextSize = 170;
    s->coteSymbolSize = 40;
    s->cotePen = Pen(9);
    s->elevationWidth = 1000;
    s->elevationSymbolSize = 45;
    s->groupSize = 180;
    s->symbolPen = Pen(11);
    s->angularCote[0] = 190;
    s->angularCote[1] = 41;
    s->radiusCote[0] = 200;
    s->radiusCote[1] = 42;
    // Without cursor mode a new object is placed at this point, so the position tests expect x
    // 3000 and y 2000 or an offset from them.
    s->zoomCentre[0][0] = 3000;
    s->zoomCentre[0][1] = 2000;
}

// Fixture for the placing tests: a scene with the defaults above and an empty list of user
// interface events, so that a message box found later was raised by the test itself.
class Placing : public SceneTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since it provides the scene that SetDefaults writes
        // into.
        SceneTest::SetUp();
        SetDefaults(s);
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        SceneTest::TearDown();
    }
    // Puts a horizontal text 1000 wide through the same entry point the tests examine, and returns
    // its rank. A size of -1 leaves the scene's default in force, as does the -1 passed for the
    // height.
    int PutText(int x, int y, int32_t size = -1) {
        const POINT3D a{x, y, 0, 0}, b{x + 1000, y, 0, 0};
        return orvex::PutSystemObject(s, OBJTYPE_TEXT, &a, &b, 0, size, -1, 0);
    }
    OBJECT* O(int rank) { return s->UseObject(rank); }
    // Adds an object with memory running out at one allocation after another, until an
    // insertion goes through; `check` is run after every refused one. The
    // last allocations an insertion makes are its first rebuild's, so the last refusals
    // are failed rebuilds. The number of refusals.
    template <class Add, class Check> int AddFailing(Add add, Check check) {
        // The number of allocations let through before the refusal rises by one a round, so the
        // failure point walks through the whole insertion until it lies past the last allocation.
        // The bound of 2000 keeps the loop finite if no attempt succeeds.
        int refused = 0;
        for (int skip = 0; skip < 2000; ++skip) {
            // Taken before the attempt, because a successful add is expected to append: its rank
            // must equal the old count.
            const int count = s->GetObjectNb();
            platform::HeapInjectFailures(skip, 1);
            const int r = add();
            // Injection ends before the result is looked at, so that allocations made by the check
            // or by the test framework are not refused.
            platform::HeapClearFailures();
            if (r >= 0) {
                EXPECT_EQ(r, count);
                break;
            }
            ++refused;
            // The check sees the scene straight after a refusal and before the next attempt, so
            // anything left behind is reported with the skip that caused it.
            check(skip);
        }
        return refused;
    }
    // A mark put in an object's plan entry, which no build makes: a rebuild takes it away.
    void Mark(int rank) { ASSERT_EQ(realentries::AddEndMark(s, rank), 1); }
    bool Marked(int rank) const { return realentries::HasEndMark(s, rank); }
};

// ---- system objects ----

TEST_F(Placing, GroupMarksTakeTheSmallestFreeNumber) {
    struct Case {
        std::vector<int32_t> existing;
        int32_t expected;
    };
    // With marks 1, 2 and 4 the gap at 3 is taken; 2 and 3 leave 1 open; 3, 1, 2 has no gap and
    // gives 4, whatever the order in the list. An empty scene starts at 1.
    const Case cases[] = {{{1, 2, 4}, 3}, {{2, 3}, 1}, {{}, 1}, {{3, 1, 2}, 4}, {{1, 1, 2}, 2}};
    for (const Case& c : cases) {
        // The number depends on the group marks already in the scene, so a case starts from a new
        // one. The defaults belong to the scene and have to be set again with it.
        FreeTestScene(s);
        s = NewTestScene();
        SetDefaults(s);
        for (int32_t n : c.existing) {
            const int r = AddTestObject(s, 100 + n);
            ASSERT_GE(r, 0);
            O(r)->kind = OBJTYPE_GROUP;
            O(r)->number = n;
        }
        OBJECT g;
        // The unary plus used throughout hands the test macro a plain value instead of a reference
        // to the record's member.
        ASSERT_EQ(+orvex::InitSystemObject(s, &g, OBJTYPE_GROUP), 1);
        EXPECT_EQ(+g.number, +c.expected) << "existing marks: " << c.existing.size();
    }
    // A deleted group mark keeps its number taken.
    O(0)->state |= kObjDeleted;
    OBJECT g;
    orvex::InitSystemObject(s, &g, OBJTYPE_GROUP);
    EXPECT_EQ(+g.number, 2);
}

TEST_F(Placing, OtherKindsAreNumberedAfterTheirLiveObjects) {
    // Two live texts, one deleted and one removed by choice. The last two are left out of the
    // count, so the count is 2 and the next text gets 3.
    for (uint32_t state : {0u, 0u, kObjDeleted, kObjRemovedByChoice}) {
        const int r = AddTestObject(s, 10 + s->GetObjectNb(), state);
        O(r)->kind = OBJTYPE_TEXT;
    }
    AddTestObject(s, 50); // kind 0
    EXPECT_EQ(+s->CountObjectsOfKind(OBJTYPE_TEXT), 2);
    OBJECT t;
    orvex::InitSystemObject(s, &t, OBJTYPE_TEXT);
    EXPECT_EQ(+t.number, 3);
    // Object 0 is a text and object 4 has kind 0. Both count once they carry the numbered state,
    // so this class runs across kinds.
    O(0)->state |= kObjNumbered;
    O(4)->state |= kObjNumbered;
    EXPECT_EQ(+s->CountCommonNumberingObjects(), 2);
}

TEST_F(Placing, DefaultsByKindGoToDepthInPlanAndHeightElsewhere) {
    struct Case {
        int kind;
        int32_t planDepth;       // size.y in plan
        int32_t elevationHeight; // size.z in elevation
        int16_t symbolSize;
    };
    // The five sizes all differ, so a default taken from the wrong scene field shows up. The
    // symbol size is 0 for a text, and an arrow uses its own size 160 for it.
    const Case cases[] = {
        {OBJTYPE_TEXT, 150, 150, 0},
        {OBJTYPE_ARROW, 160, 160, 160},
        {OBJTYPE_LINEARDIMENSION, 170, 170, 40},
        {OBJTYPE_ANGULARDIMENSION, 190, 190, 41},
        {OBJTYPE_RADIUSDIMENSION, 200, 200, 42},
    };
    for (const Case& c : cases) {
        // The view mode has to be set before the object is initialised, since it decides which
        // dimension receives the default: size.y with mode 0, size.z with mode 1.
        s->viewMode = 0;
        OBJECT o;
        orvex::InitSystemObject(s, &o, c.kind);
        EXPECT_EQ(+o.size.y, +c.planDepth) << "kind " << c.kind;
        EXPECT_EQ(+o.symbolSize, +c.symbolSize) << "kind " << c.kind;
        s->viewMode = 1;
        OBJECT e;
        orvex::InitSystemObject(s, &e, c.kind);
        EXPECT_EQ(+e.size.z, +c.elevationHeight) << "kind " << c.kind;
        // A record initialised by kind alone, without the scene, shows what the depth is before
        // scene defaults apply. The elevation object must still have that depth.
        OBJECT bare;
        bare.InitAsKind(c.kind, 0);
        EXPECT_EQ(+e.size.y, +bare.size.y) << "kind " << c.kind << ": the depth stays";
    }
    s->viewMode = 0;

    OBJECT wall;
    orvex::InitSystemObject(s, &wall, OBJTYPE_WALL);
    EXPECT_EQ(+wall.size.y, 250);
    EXPECT_EQ(+wall.size.z, 2500);
    // A wall carries a height at both ends. Setting size.z alone would leave the end height out of
    // step and the wall sloping.
    EXPECT_EQ(+wall.wallHeight, 2500) << "the end height";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::memcmp(&wall.pens[i], &s->wallPens[i], sizeof(SPEN)), 0) << i;

    OBJECT area;
    orvex::InitSystemObject(s, &area, OBJTYPE_PLANNINGAREA);
    EXPECT_EQ(+area.size.y, 1200);
    EXPECT_EQ(+area.size.z, 1300);

    OBJECT mark;
    orvex::InitSystemObject(s, &mark, OBJTYPE_ELEVATIONSYMBOL);
    EXPECT_EQ(+mark.size.y, 1000);
    EXPECT_EQ(+mark.size.z, 2500);
    EXPECT_EQ(+mark.symbolSize, 45);

    OBJECT group;
    orvex::InitSystemObject(s, &group, OBJTYPE_GROUP);
    EXPECT_EQ(+group.size.y, 180);
    // The same record is initialised again after the change, so the result also shows that the
    // earlier 180 does not survive.
    s->groupSize = 0;
    orvex::InitSystemObject(s, &group, OBJTYPE_GROUP);
    EXPECT_EQ(+group.size.y, 150) << "no group size: the text size";

    OBJECT text;
    orvex::InitSystemObject(s, &text, OBJTYPE_TEXT);
    EXPECT_EQ(std::memcmp(&text.pens[0], &s->textPen, sizeof(SPEN)), 0);

    OBJECT arrow;
    orvex::InitSystemObject(s, &arrow, OBJTYPE_ARROW);
    // The arrow starts with draw flag 0x10, which a later test expects to find still set beside
    // the flags its caller adds.
    EXPECT_EQ(+arrow.putFlags & 0x10, 0x10);
}

TEST_F(Placing, DimensionDrawFlagsFollowTheStyleBits) {
    struct Case {
        uint32_t style;
        uint16_t flags;
    };
    // Style bit 0x01 works in reverse: clear gives flag 0x0001, set gives none. The rest map
    // directly: 0x10 to 0x0100, 0x02 to 0x1000, 0x04 to 0x2000, 0x20 to 0x0010 and 0x40 to 0x0020.
    // Style 0x77 sets them all, which adds up to 0x3130.
    const Case cases[] = {{0x00, 0x0001}, {0x01, 0x0000}, {0x11, 0x0100}, {0x03, 0x1000},
                          {0x05, 0x2000}, {0x21, 0x0010}, {0x41, 0x0020}, {0x77, 0x3130}};
    for (const Case& c : cases) {
        s->options3 = c.style;
        OBJECT d;
        orvex::InitSystemObject(s, &d, OBJTYPE_LINEARDIMENSION);
        // The mask 0x3131 is the union of the flags the style controls; other draw flags of a
        // dimension do not disturb the comparison.
        EXPECT_EQ(+d.putFlags & 0x3131, +c.flags) << std::hex << "style " << c.style;
    }
}

TEST_F(Placing, SymbolDefaultsOnlyForSymbols) {
    OBJECT sym;
    sym.InitAsKind(OBJTYPE_TECHNICALSYMBOL, 0);
    // Cleared beforehand so that finding the state set afterwards proves the call did it.
    sym.state &= ~kObjOwnColours;
    s->options3 = 0x80;
    orvex::ApplySymbolDefaults(s, &sym);
    EXPECT_EQ(std::memcmp(&sym.pens[0], &s->symbolPen, sizeof(SPEN)), 0);
    EXPECT_TRUE(sym.state & kObjOwnColours);
    EXPECT_EQ(+sym.putFlags & 0x100, 0x100);

    OBJECT text;
    text.InitAsKind(OBJTYPE_TEXT, 0);
    // A full copy is compared byte for byte after the call, so a change to any field of the text
    // would be noticed, not just to its pen.
    const OBJECT before = text;
    orvex::ApplySymbolDefaults(s, &text);
    EXPECT_EQ(std::memcmp(&before, &text, sizeof text), 0);
}

TEST_F(Placing, DefaultsAreReadFromTheSceneSection) {
    // Without a file every default is the documented one.
    std::memset(&s->wallThickness, 0, sizeof s->wallThickness);
    // Read once with no configuration set, to pin the built-in values, and again below with a
    // file. The second pass must overwrite what the first one stored.
    s->ReadSettings();
    EXPECT_EQ(+s->wallThickness, 250);
    EXPECT_EQ(+s->wallHeight, 2500);
    EXPECT_EQ(+s->areaDepth, 1200);
    EXPECT_EQ(+s->elevationSymbolSize, 40);
    EXPECT_EQ(+s->elevationWidth, 1000);
    EXPECT_EQ(+s->coteTextSize, 150);
    EXPECT_EQ(+s->radiusCote[1], 40);
    EXPECT_EQ(+s->areaPen.color, RGB(255, 0, 0));
    EXPECT_EQ(+s->wallBrushes[1].color, RGB(226, 255, 220));
    EXPECT_EQ(+s->options3, 0x01u | 0x80u) << "CoteStyle 0,1,0 and SymbolStyle 0";

    const std::string dir = testsupport::MakeTestFolder("place");
    // The file holds a few keys with values unlike the defaults and leaves others out, so one read
    // shows both the parsing and the fallback. Group=0 is there on purpose, to exercise the
    // fallback to the text size.
    testsupport::WriteHostFile(dir + "/engine.ini",
                               "[Scene]\r\nWallDim=300,2600\r\nText=90\r\nGroup=0\r\n"
                               "TextColor=0,2,10,20,30,1,0,0,0,0\r\nCoteStyle=2,0,1\r\n"
                               "SymbolStyle=1\r\nStyle=256\r\nAngularCoteDim=41,160\r\n");
    const std::string ini = platform::EnginePath(dir + "/engine.ini");
    // The configuration path must be in place before the settings are read again, or the second
    // read would repeat the defaults.
    s->SetConfig(ini.c_str(), nullptr, nullptr);
    s->ReadSettings();
    EXPECT_EQ(+s->wallThickness, 300);
    EXPECT_EQ(+s->wallHeight, 2600);
    EXPECT_EQ(+s->textSize, 90);
    EXPECT_EQ(+s->groupSize, 0);
    // TextColor=0,2,10,20,30 and so on: the second figure becomes the pen width and the next three
    // the red, green and blue parts.
    EXPECT_EQ(+s->textPen.width, 2);
    EXPECT_EQ(+s->textPen.color, RGB(10, 20, 30));
    // AngularCoteDim=41,160 is stored the other way round: the second figure goes to index 0, the
    // text size, and the first to index 1, the symbol size.
    EXPECT_EQ(+s->angularCote[0], 160);
    EXPECT_EQ(+s->angularCote[1], 41);
    // Style=256 gives 0x100. The two other style keys together give 0x40 and 0x10, and they drop
    // the 0x01 and 0x80 that the defaults had set, so the flags are rebuilt and not merged into
    // the old ones.
    EXPECT_EQ(+s->options3, 0x100u | 0x40u | 0x10u);
    EXPECT_EQ(+s->arrowSize, 150) << "a key missing from the file keeps its default";

    OBJECT group;
    orvex::InitSystemObject(s, &group, OBJTYPE_GROUP);
    // Group=0 was read as a real zero, and the group mark then falls back to Text=90 from the same
    // file.
    EXPECT_EQ(+group.size.y, 90);
    std::filesystem::remove_all(dir);
}

TEST_F(Placing, PositionFromTheCursorOrTheViewCentre) {
    OBJECT o;
    orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
    EXPECT_EQ(+o.pos.x, 3000);
    EXPECT_EQ(+o.pos.y, 2000);
    EXPECT_EQ(+o.pos.z, 0);
    EXPECT_EQ(+o.angle, 0.0);

    // From here the cursor supplies position, angle and mirroring in place of the zoom centre. Its
    // z of 700 is given to prove that a plan ignores it.
    s->options1 |= kSceneCursorMode;
    s->cursor1.pos = POINT3D{500, 600, 700, 0};
    s->cursor1.angleZ = 0.75;
    s->cursor1.flags = kCursorMirrored;
    orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
    EXPECT_EQ(+o.pos.x, 500);
    EXPECT_EQ(+o.pos.y, 600);
    EXPECT_EQ(+o.pos.z, 0) << "on the plan the altitude is 0";
    EXPECT_DOUBLE_EQ(+o.angle, 0.75);
    EXPECT_TRUE(o.state & kObjReversed);

    // Arrows and group marks are never turned or mirrored.
    for (int kind : {OBJTYPE_ARROW, OBJTYPE_GROUP}) {
        // The record still holds the angle 0.75 and the mirrored state of the text above, so these
        // checks also show that initialising starts afresh.
        orvex::InitSystemObject(s, &o, kind);
        EXPECT_EQ(+o.angle, 0.0) << kind;
        EXPECT_FALSE(o.state & kObjReversed) << kind;
    }
}

TEST_F(Placing, ElevationAnglesOfTextsAndPictures) {
    s->viewMode = 1;
    // The observer's angle h is used as the object's angle in elevation, which turns the text to
    // lie in the viewed plane.
    s->store3D.elevation.flags |= kObserverElevation;
    s->store3D.elevation.h = 0.5;
    OBJECT o;
    orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
    EXPECT_DOUBLE_EQ(+o.angle, 0.5);
    orvex::InitSystemObject(s, &o, OBJTYPE_ANGULARDIMENSION);
    EXPECT_DOUBLE_EQ(+o.angle, 0.5);

    // Pictures without the cursor are mirrored to face the observer.
    orvex::InitSystemObject(s, &o, OBJTYPE_BMP);
    EXPECT_DOUBLE_EQ(+o.angle, 0.5);
    EXPECT_TRUE(o.state & kObjReversed);

    s->options1 |= kSceneCursorMode;
    // The second angle comes from the cursor. With the mirrored flag off, a picture is turned by
    // half a turn, 0.5 plus pi; with it on, further down, the angle stays 0.5 and the mirrored
    // state does the work.
    s->cursor1.angleY = 0.25;
    s->cursor1.flags = 0;
    orvex::InitSystemObject(s, &o, OBJTYPE_BMP);
    EXPECT_DOUBLE_EQ(+o.angle, 0.5 + M_PI) << "turned round instead";
    EXPECT_FALSE(o.state & kObjReversed);
    EXPECT_DOUBLE_EQ(+o.angleY, 0.25);
    orvex::InitSystemObject(s, &o, OBJTYPE_DXF3D);
    EXPECT_EQ(+o.angleY, 0.0) << "only pictures shown as panels take the second angle";
    s->cursor1.flags = kCursorMirrored;
    orvex::InitSystemObject(s, &o, OBJTYPE_WMF);
    EXPECT_DOUBLE_EQ(+o.angle, 0.5);
    EXPECT_TRUE(o.state & kObjReversed);
    // A text takes the cursor's second angle as well, unlike the DXF3D object checked above.
    orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
    EXPECT_DOUBLE_EQ(+o.angleY, 0.25);
}

TEST_F(Placing, AGivenSizeIsCentredOnTheZoomCentreInPlan) {
    // The depth is odd to pin the rounding: 401 / 2 gives 200, so y is 1800, while 800 / 2 puts x
    // at 2600.
    const POINT3D size{800, 401, 30, 0};
    OBJECT o;
    orvex::InitSystemObjectWithSize(s, &o, OBJTYPE_PLANNINGAREA, &size);
    EXPECT_EQ(+o.size.x, 800);
    EXPECT_EQ(+o.pos.x, 3000 - 400);
    EXPECT_EQ(+o.pos.y, 2000 - 200) << "half the depth truncated";

    // In another unit the halves are taken in scene units.
    orvex::InitSystemObjectWithSizeInUnit(s, &o, OBJTYPE_PLANNINGAREA, &size, 1);
    int32_t dims[3];
    // The expected offset is computed from the object's own converted size, so the test holds
    // whatever factor the unit has. Halving the raw 800 would misplace an object whose unit
    // differs from the scene's.
    o.GetDimInSceneUnit(dims);
    EXPECT_EQ(+o.pos.x, 3000 - dims[0] / 2);

    // With the cursor the point stays where the cursor is.
    s->options1 |= kSceneCursorMode;
    // The cursor marks the insertion point itself, so the half size is not subtracted here.
    s->cursor1.pos = POINT3D{10, 20, 0, 0};
    orvex::InitSystemObjectWithSize(s, &o, OBJTYPE_PLANNINGAREA, &size);
    EXPECT_EQ(+o.pos.x, 10);
    EXPECT_EQ(+o.pos.y, 20);
}

TEST_F(Placing, PutSystemObjectSizesAndTwoPoints) {
    const int t = PutText(100, 200, 300);
    ASSERT_EQ(t, 0);
    EXPECT_EQ(+O(t)->size.y, 300) << "the size is the depth on the plan";
    EXPECT_EQ(+O(t)->size.x, 1000);
    EXPECT_EQ(+O(t)->pos.x, 100);
    // Ids start at 0 in a new scene, and the counter moves on once the object has been added.
    EXPECT_EQ(+O(t)->id, 0);
    EXPECT_EQ(+s->nextObjectId, 1);

    // Width rounded half up, angle the plan direction.
    const POINT3D a{0, 0, 0, 0}, b{3, 4, 0, 0}, c{0, -1, 0, 0};
    // The points are 3 apart in x and 4 in y, so the width is 5. The 1 after the points asks for a
    // mirrored object, the two -1 keep the default sizes, and 0x4000 joins the arrow's own 0x10.
    int r = orvex::PutSystemObject(s, OBJTYPE_ARROW, &a, &b, 1, -1, -1, 0x4000);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(+O(r)->size.x, 5);
    EXPECT_NEAR(+O(r)->angle, std::atan2(4.0, 3.0), 1e-12);
    EXPECT_TRUE(O(r)->state & kObjReversed);
    EXPECT_EQ(+O(r)->putFlags & 0x4010, 0x4010) << "extra draw flags are added";
    r = orvex::PutSystemObject(s, OBJTYPE_ARROW, &a, &c, 0, -1, -1, 0);
    // Straight down would be minus a quarter turn from atan2; the stored direction is 1.5 pi,
    // because angles are brought into the range of one turn.
    EXPECT_NEAR(+O(r)->angle, 1.5 * M_PI, 1e-12) << "directions are within one turn";
    const POINT3D half{0, 0, 0, 0}, halfEnd{1, 1, 0, 0};
    r = orvex::PutSystemObject(s, OBJTYPE_ARROW, &half, &halfEnd, 0, -1, -1, 0);
    EXPECT_EQ(+O(r)->size.x, 1) << "1.414 rounds to 1";

    // A wall given a height takes it as its end height too.
    r = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, 100, 2700, 0);
    EXPECT_EQ(+O(r)->size.y, 100);
    EXPECT_EQ(+O(r)->size.z, 2700);
    EXPECT_EQ(+O(r)->wallHeight, 2700);
    // Putting an object also builds its plan entry, so the store has as many entries as the scene
    // has objects. Ranks index both lists alike.
    EXPECT_EQ(+s->store2D.GetEntryNb(), +s->GetObjectNb()) << "every object got its entry";
}

TEST_F(Placing, PutSystemObjectInElevation) {
    s->viewMode = 1;
    s->store3D.elevation.flags |= kObserverElevation;
    s->store3D.elevation.h = M_PI / 2;
    // A text of size 300: its height; the depth keeps the default.
    OBJECT plain;
    // Made under the same view settings, this text supplies the depth that the sized text is
    // expected to keep.
    orvex::InitSystemObject(s, &plain, OBJTYPE_TEXT);
    const POINT3D a{0, 0, 100, 0}, b{0, 300, 500, 0};
    // B minus A is 300 in y and 400 in z. Turning by minus a quarter turn lays the 300 along x,
    // and the length is the root of 300 squared plus 400 squared, 500.
    const int t = orvex::PutSystemObject(s, OBJTYPE_TEXT, &a, &b, 0, 300, -1, 0);
    ASSERT_GE(t, 0);
    EXPECT_EQ(+O(t)->size.z, 300);
    EXPECT_EQ(+O(t)->size.y, +plain.size.y);
    // Turned by minus the observer's angle, B lies 300 along x and 400 up.
    EXPECT_DOUBLE_EQ(+O(t)->angle, M_PI / 2);
    EXPECT_NEAR(+O(t)->angleY, std::atan2(400.0, 300.0), 1e-9);
    EXPECT_EQ(+O(t)->size.x, 500) << "the 3D distance";
    EXPECT_EQ(+O(t)->pos.z, 100);
    // Other kinds take the size as their depth in elevation.
    const int area = orvex::PutSystemObject(s, OBJTYPE_PLANNINGAREA, &a, &b, 0, 300, -1, 0);
    EXPECT_EQ(+O(area)->size.y, 300);
}

TEST_F(Placing, PutSystemObjectOnPathPutsOnePerSegment) {
    const POINT3D square[4] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 0, 0}, {0, 1000, 0, 0}};
    ASSERT_EQ(s->AddPath(nullptr, square, 4), 1);
    // A segment apart from the square (one on its edge would count as inside it).
    const POINT3D apart[2] = {{2000, 0, 0, 0}, {3000, 0, 0, 0}};
    ASSERT_EQ(s->AddPath(nullptr, apart, 2), 1);
    // Four points make three segments; the path is not closed back to its start. The new walls
    // take ranks 0 to 2.
    EXPECT_EQ(+orvex::PutSystemObjectOnPath(s, 0, OBJTYPE_WALL, 200, -1), 3);
    // The third wall starts at the third corner, which shows that the walls follow the point order
    // of the path.
    EXPECT_EQ(+O(2)->pos.x, 1000);
    EXPECT_EQ(+O(2)->pos.y, 1000);
    EXPECT_EQ(+O(2)->size.y, 200);
    // Path -1 covers both paths: three segments from the square and one from the separate line
    // give 4.
    EXPECT_EQ(+orvex::PutSystemObjectOnPath(s, -1, OBJTYPE_WALL, -1, -1), 4) << "every path";
}

// ---- insertion ----

class Insertion : public Placing {
  protected:
    // Three texts with their entries; object 2 hosted by 0, object 1 a constituent of 0 and
    // joined to 2 at its start.
    // Every list of the scene and its stores grows by exactly what it takes, so that each
    // insertion needs memory in every one of them.
    void TightLists() {
        for (int n = 0; n < kSceneMemberCount; ++n)
            s->UseMember(n)->growStep = 0;
        // The plan and the 3D store are walked through the same base pointer. A member number
        // without a list yields null and is passed over.
        for (SCENE2D* store : {&s->store2D, &s->store3D})
            for (int n = 0; n < 28; ++n)
                if (LIST* l = store->GetMember(n)) l->growStep = 0;
    }
    // The links are written by hand into the finished records. They hold orders, which at this
    // point equal the ranks, and -1 stands for no link. Comment slot 3 on object 1 gives the extra
    // data something that must move with its object.
    void MakeThree() {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(PutText(1000 * i, 0), i);
        O(2)->host = 0;
        O(1)->parent = 0;
        O(1)->neighbour[0] = 2;
        O(1)->neighbour[1] = -1;
        O(0)->neighbour[0] = -1;
        ASSERT_EQ(s->SetObjectComment(1, 3, "one"), 1);
    }
    // Returns an initialised record that is not yet in the scene. The caller keeps it and passes
    // its address to the insertion.
    OBJECT NewText() {
        OBJECT o;
        orvex::InitSystemObject(s, &o, OBJTYPE_TEXT);
        return o;
    }
    // What an insertion may touch: the raw bytes of the object list and of both extra data lists,
    // the entry counts of the two stores, and the next id. The defaulted comparison covers them
    // together, so a new field joins it automatically.
    struct Snapshot {
        std::string objects, keys, blobs;
        int plan = 0, solid = 0;
        int32_t nextId = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() {
        return {ListBytes(kMemberObjects),    ListBytes(kMemberExtraKeyClusters),
                ListBytes(kMemberExtraBlobs), s->store2D.GetEntryNb(),
                s->store3D.GetEntry3DNb(),    s->nextObjectId};
    }
};

TEST_F(Insertion, AtRankZeroRaisesOrdersAndEveryLink) {
    MakeThree();
    OBJECT o = NewText();
    const int32_t id = s->nextObjectId;
    // Rank 0 pushes the three objects to ranks 1 to 3. A link to order 0 must then read 1 and one
    // to order 2 must read 3, or it would point at the wrong object.
    ASSERT_EQ(orvex::InsertObjectRecord(s, &o, -1, nullptr, 0), 0);
    ASSERT_EQ(+s->GetObjectNb(), 4);
    EXPECT_EQ(+O(0)->order, 0);
    EXPECT_EQ(+O(0)->id, id);
    EXPECT_EQ(+s->nextObjectId, id + 1);
    for (int r = 1; r < 4; ++r)
        EXPECT_EQ(+O(r)->order, r) << "raised by one";
    EXPECT_EQ(+O(3)->host, 1) << "host link follows its host";
    EXPECT_EQ(+O(2)->parent, 1);
    EXPECT_EQ(+O(2)->neighbour[0], 3);
    EXPECT_EQ(+O(2)->neighbour[1], -1) << "no link stays no link";
    EXPECT_EQ(+O(1)->neighbour[0], -1);
    // Extra data and both stores took an empty place at the rank.
    EXPECT_STREQ(s->UseObjectComment(2, 3), "one");
    EXPECT_FALSE(s->HasObjectExtraData(0, 3));
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
    EXPECT_EQ(+s->store2D.layer0.GetClusterNb(0, 0), 0) << "the new entry is empty";
    EXPECT_EQ(+s->GetObjectRankFromOrder(2), 2);

    // In the middle: the order of the object there.
    OBJECT m = NewText();
    // Inserting at 2 raises links to order 2 and above. The hosted text, now at rank 4, refers to
    // order 1 and so keeps its link.
    ASSERT_EQ(orvex::InsertObjectRecord(s, &m, -1, nullptr, 2), 2);
    EXPECT_EQ(+O(2)->order, 2);
    EXPECT_EQ(+O(3)->order, 3);
    EXPECT_EQ(+O(4)->host, 1) << "links below the order stay";

    // Any other rank appends with the count as order.
    OBJECT e = NewText();
    // Rank 99 lies past the end, so the record is appended at 5. No empty place is opened in the
    // plan store, since no later entry has to shift; its count stays at 5 until a rebuild.
    ASSERT_EQ(orvex::InsertObjectRecord(s, &e, -1, nullptr, 99), 5);
    EXPECT_EQ(+O(5)->order, 5);
    EXPECT_EQ(+s->store2D.GetEntryNb(), 5) << "an appended object gets its entry when rebuilt";
}

TEST_F(Insertion, AFailedInsertionLeavesEveryListAsItWas) {
    // The tight growth must be set before the objects are made, so that no list has spare room
    // left when the failures start. With room to spare an insertion could pass without allocating,
    // and the rollback would go untested.
    TightLists();
    MakeThree();
    int failures = 0;
    for (int skip = 0; skip < 64; ++skip) {
        // Includes the next id, so a refused insertion must not use one up either.
        const Snapshot before = Take();
        OBJECT o = NewText();
        platform::HeapInjectFailures(skip, 1);
        const int r = orvex::InsertObjectRecord(s, &o, -1, nullptr, 1);
        platform::HeapClearFailures();
        if (r < 0) {
            ++failures;
            EXPECT_TRUE(Take() == before) << "after a failure at growth " << skip;
            continue;
        }
        // The first attempt to get through is checked in full and ends the loop. Inserted at rank
        // 1, it leaves links to order 0 alone and raises the neighbour link from 2 to 3.
        ASSERT_EQ(r, 1);
        EXPECT_EQ(+s->GetObjectNb(), 4);
        EXPECT_EQ(+s->UseMember(kMemberExtraKeyClusters)->count, 4);
        EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
        EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
        EXPECT_EQ(+O(3)->host, 0);
        EXPECT_EQ(+O(2)->parent, 0);
        EXPECT_EQ(+O(2)->neighbour[0], 3);
        break;
    }
    EXPECT_GE(failures, 3) << "the list, the extra data and the plan store each could fail";
    // Guards against the loop running out with nothing but refusals, in which case the checks
    // after a success would not have run.
    EXPECT_EQ(+s->GetObjectNb(), 4) << "an insertion went through in the end";
}

TEST_F(Insertion, AppendingWhenTheExtraDataCannotGrowAddsNothing) {
    TightLists();
    MakeThree();
    const Snapshot before = Take();
    OBJECT o = NewText();
    platform::HeapInjectFailures(1, 1); // the object list grows, the key clusters do not
    // Rank -1 appends, so there is nothing to shift. The object record already added must be taken
    // off again once its extra data cannot follow.
    EXPECT_EQ(orvex::InsertObjectRecord(s, &o, -1, nullptr, -1), -1);
    platform::HeapClearFailures();
    EXPECT_TRUE(Take() == before);
}

TEST_F(Insertion, AFailedFirstRebuildRemovesTheObject) {
    MakeThree();
    const Snapshot before = Take();
    OBJECT o = NewText();
    const int refused = AddFailing(
        [&] {
            // AddObject receives a writable pointer, so an attempt works on a fresh copy and
            // cannot pass changes on to the next one.
            OBJECT copy = o;
            return int(orvex::AddObject(s, &copy));
        },
        [&](int skip) {
            // A failure may come as late as the rebuild, when the record, its extra data and its
            // store entries are already in place. All of them must go, or ranks would no longer
            // match between the lists.
            EXPECT_EQ(+s->GetObjectNb(), 3) << skip;
            EXPECT_EQ(+s->UseMember(kMemberExtraKeyClusters)->count, 3);
            EXPECT_EQ(ListBytes(kMemberObjects), before.objects);
            EXPECT_EQ(+s->store2D.GetEntryNb(), 3) << skip;
            EXPECT_EQ(+s->store3D.GetEntry3DNb(), 3) << skip;
        });
    EXPECT_GT(refused, 0);
}

TEST_F(Insertion, KindsThatTakeAPathOrAFileName) {
    const POINT3D line[3] = {{0, 0, 0, 0}, {500, 0, 0, 0}, {500, 700, 0, 0}};
    ASSERT_EQ(s->AddPath(nullptr, line, 3), 1);

    OBJECT dim;
    orvex::InitSystemObject(s, &dim, OBJTYPE_LINEARDIMENSION);
    // Path 0 is handed over together with the object. Its three points are copied into extra data
    // slot 0, which is where the drawn outline is looked up afterwards.
    const int d = orvex::AddObjectAt(s, &dim, 0, nullptr, -1);
    int32_t n = 0;
    ASSERT_NE(+s->UseObjectExtraData(d, 0, &n), nullptr);
    EXPECT_EQ(n, 3) << "a dimension given a path takes its points";
    OBJECT free;
    orvex::InitSystemObject(s, &free, OBJTYPE_LINEARDIMENSION);
    const int f = orvex::AddObjectAt(s, &free, -1, nullptr, -1);
    EXPECT_FALSE(s->HasObjectExtraData(f, 0));

    OBJECT picture;
    orvex::InitSystemObject(s, &picture, OBJTYPE_DXF2D);
    // For a picture the text argument is the file name, and it ends up in comment slot 5.
    const int p = orvex::AddObjectAt(s, &picture, -1, "C:\\plans\\mur.dxf", -1);
    EXPECT_STREQ(s->UseObjectComment(p, 5), "C:\\plans\\mur.dxf");

    // A new path made for one object: the object keeps the points, the path goes.
    OBJECT linear;
    orvex::InitSystemObject(s, &linear, OBJTYPE_LINEAR);
    // The path clusters are viewed as a VLIST to count them, one cluster to a path. The number is
    // taken before the call, so that the temporary path can be shown to have gone from both lists.
    const int before = reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters))->clusters.count;
    // Only the first two of the three points are passed, so a count of 2 shows that the given
    // length is respected.
    const int l = orvex::AddObjectOnNewPath(s, &linear, line, 2);
    ASSERT_GE(l, 0);
    EXPECT_EQ(+reinterpret_cast<VLIST*>(s->UseMember(kMemberPathClusters))->clusters.count, before);
    EXPECT_EQ(+s->UseMember(kMemberPaths)->count, before);
    s->UseObjectExtraData(l, 0, &n);
    EXPECT_EQ(n, 2);
}

TEST_F(Insertion, DataObjectsKeepTheirBytes) {
    LIST data;
    // Items of 4 bytes, so three values come back as 12 bytes: the extra data is measured in bytes
    // and not in items.
    data.Create(4, 4);
    const int32_t values[3] = {7, 8, 9};
    data.AddItems(values, 3);
    OBJECT o;
    orvex::InitSystemObject(s, &o, kObjectKindEnhancedMetafile);
    const int r = orvex::AddObjectWithData(s, &o, nullptr, &data);
    ASSERT_GE(r, 0);
    int32_t n = 0;
    const void* p = s->UseObjectExtraData(r, 6, &n);
    ASSERT_EQ(n, 12);
    EXPECT_EQ(std::memcmp(p, values, 12), 0);

    OBJECT failing;
    orvex::InitSystemObject(s, &failing, kObjectKindEnhancedMetafile);
    // The same list serves every attempt, so a refused insertion must leave it usable. The object
    // placed first is the one that remains after a refusal.
    const int refused = AddFailing(
        [&] {
            OBJECT copy = failing;
            return int(orvex::AddObjectWithData(s, &copy, nullptr, &data));
        },
        [&](int skip) { EXPECT_EQ(+s->GetObjectNb(), 1) << skip; });
    EXPECT_GT(refused, 0);
    // The list still belongs to the test after the insertions and is released here.
    data.Destroy();
}

TEST_F(Insertion, AnIdenticalDimensionIsReplaced) {
    const POINT3D a{0, 0, 0, 0}, b{1000, 0, 0, 0};
    const int first = orvex::PutSystemObject(s, OBJTYPE_LINEARDIMENSION, &a, &b, 0, -1, -1, 0);
    OBJECT again;
    orvex::InitSystemObject(s, &again, OBJTYPE_LINEARDIMENSION);
    orvex::SetObjectFromTwoPoints(s, &again, &a, &b, 0);
    // 0.01 radian is about 0.57 degrees, so this angle matches 0 although the raw values are
    // almost a full turn apart. The 0.02 tried further down is about 1.15 degrees and falls
    // outside.
    again.angle = 2 * M_PI - 0.01; // within a degree across the seam
    EXPECT_EQ(+orvex::FindIdenticalObject(s, &again), first);
    again.state |= kObjReversed;
    EXPECT_EQ(+orvex::FindIdenticalObject(s, &again), -1) << "mirrored differs";
    again.state &= ~kObjReversed;
    again.angle = 0.02;
    EXPECT_EQ(+orvex::FindIdenticalObject(s, &again), -1) << "more than a degree";
    again.angle = 0;
    // The id has to be saved first, because replacing the object overwrites it with its
    // complement; id 0, for example, becomes -1.
    const int32_t firstId = O(first)->id;
    const int r = orvex::AddObjectReplacingIdentical(s, &again);
    // The replaced object keeps its place in the list and is merely marked deleted, so the new one
    // is appended at rank 1.
    ASSERT_EQ(r, 1);
    EXPECT_TRUE(O(first)->state & kObjDeleted);
    EXPECT_EQ(+O(first)->id, ~firstId) << "kept for undo under the complement of its id";
    OBJECT third = again;
    EXPECT_EQ(+orvex::FindIdenticalObject(s, &third), r) << "a deleted object is no longer matched";
}

TEST_F(Insertion, RenumberingFollowsOrdersAndClasses) {
    // Ranks 0..5 with orders shuffled.
    const int32_t orders[6] = {3, 0, 5, 1, 4, 2};
    const uint8_t kinds[6] = {OBJTYPE_TEXT, OBJTYPE_TEXT, OBJTYPE_ARROW, 0, 0, OBJTYPE_TEXT};
    const uint32_t states[6] = {0, 0, 0, kObjNumbered, kObjNumbered | kObjDeleted, kObjNumbered};
    for (int i = 0; i < 6; ++i) {
        AddTestObject(s, 20 + i, states[i]);
        O(i)->order = orders[i];
        O(i)->kind = kinds[i];
        // A value that numbering would not give to six objects, so a record that was skipped can
        // be told from one that was numbered.
        O(i)->number = 99;
    }
    orvex::RenumberObjects(s);
    // Visit by order: 1(text), 3(common), 5(common), 0(text), 4(deleted), 2(arrow).
    EXPECT_EQ(+O(1)->number, 1);
    EXPECT_EQ(+O(3)->number, 1);
    EXPECT_EQ(+O(5)->number, 2) << "the common class counts across kinds";
    // Object 5 is a text too, but it counts in the common class, so it does not use up number 2 of
    // the texts.
    EXPECT_EQ(+O(0)->number, 2);
    EXPECT_EQ(+O(4)->number, 99) << "excluded objects are left alone";
    EXPECT_EQ(+O(2)->number, 1);
}

// ---- openings ----

TEST_F(Insertion, AnOpeningAwayFromEveryWallIsRefused) {
    const int wall = testsupport::PutWall(s, {0, 0, 0, 0}, {4000, 0, 0, 0});
    ASSERT_EQ(wall, 0);
    OBJECT door;
    door.InitAsKind(OBJTYPE_DOOR, 0);
    door.size = POINT3D{900, 250, 2000, 0};
    door.pos = POINT3D{1000, 3000, 0, 0};
    // Host and parent of -1 mean none. The insertion has to find the wall by itself from the
    // door's position.
    door.host = -1;
    door.parent = -1;
    // The door lies far from the wall, so it is refused with -1 before anything is added, and the
    // user is told in a message box that the test knows by part of its text.
    EXPECT_EQ(+orvex::InsertObjectWithConstituents(s, &door, -1, 0), -1);
    EXPECT_EQ(+s->GetObjectNb(), 1);
    const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("fal felett"), std::string::npos) << box->text;

    // Beyond the opening's half margin (2 units) from the wall's face is still away from it.
    door.pos = POINT3D{1000, 250 + 3, 0, 0};
    // The wall's face is at y 250 and the door at 253, one unit more than the margin of 2 allows.
    EXPECT_EQ(+orvex::InsertObjectWithConstituents(s, &door, -1, 0), -1);

    // Over the wall: hosted, turned with it, and the wall is rebuilt to show it.
    platform::ui::ClearEvents();
    // The mark is lost when the entry is rebuilt, so its absence after the insertion proves that
    // the wall was drawn again with the opening in it.
    Mark(wall);
    door.pos = POINT3D{1000, 100, 0, 0};
    const int d = orvex::InsertObjectWithConstituents(s, &door, -1, 0);
    ASSERT_EQ(d, 1);
    // The host link holds the wall's order and not its rank, which keeps it valid under the link
    // raising done on insertion.
    EXPECT_EQ(+O(d)->host, +O(wall)->order);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::MessageBox), nullptr);
    EXPECT_FALSE(Marked(wall)) << "the host wall was rebuilt";
    EXPECT_GT(+s->store2D.layer0.GetClusterNb(wall, 0), 0);
}

TEST_F(Insertion, TheQuantityQuestionCanRefuseTheObject) {
    OBJECT o;
    o.InitAsKind(0, 0);
    o.blockFlags |= kObjBlockQuantityByUser;
    o.host = o.parent = -1;
    // The answer is queued before the call, since the dialog opens and closes inside it.
    // Cancelling must leave the scene empty.
    platform::ui::QueueDialogScript("Dlg_Long100", DialogScript().PressButton(IDCANCEL));
    EXPECT_EQ(+orvex::InsertObjectWithConstituents(s, &o, -1, 0), -1);
    EXPECT_EQ(+s->GetObjectNb(), 0);
    platform::ui::QueueDialogScript("Dlg_Long100",
                                    DialogScript().Type(100, "2.5").PressButton(IDOK));
    const int r = orvex::InsertObjectWithConstituents(s, &o, -1, 0);
    ASSERT_EQ(r, 0);
    // Quantities are kept in hundredths, so the typed 2.5 is stored as 250.
    EXPECT_EQ(+O(r)->quantity, 250);
    // Removed objects and constituents are not asked.
    o.state |= kObjRemovedByChoice;
    // No answer is queued this time; the object goes in at rank 1 without the dialog.
    EXPECT_EQ(+orvex::InsertObjectWithConstituents(s, &o, -1, 0), 1);
}

// ---- catalogue articles ----

class PutCatalog : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before the scene and catalogue are used.
        if (HasFatalFailure()) return;
        SetDefaults(s);
        // The test category is the last one: its new blocks take call clusters at the end.
        part_ = Block(0);
        Element(part_, "PIECE", 0, 100, 100, 100);
        parent_ = Block(0);
        Element(parent_, "UNIT", 0, 600, 580, 720);
        // Calls are stored in one cluster per block. The new blocks have none yet, and without the
        // padding AddCall would address a cluster that does not exist.
        VLIST* calls = c_->UseVList(kCatListComponents);
        while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
            ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
    }
    // Makes one block call another: the record names the called block, and the cluster it is added
    // to belongs to the calling one. BlockRank turns the number within the category into the
    // catalogue's own rank. The quantity 100 is one piece, in hundredths.
    void AddCall(int block, int calledBlock) {
        COMPONENT k;
        std::memset(&k, 0, sizeof k);
        k.category = int16_t(cat_);
        k.rank = int16_t(calledBlock);
        k.element = 0;
        k.position.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
        k.point1.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
        k.point2.Set(1, 1, 0, 0, 1, 0, 0, 1, 0);
        k.quantity = 100;
        ASSERT_EQ(+c_->UseVList(kCatListComponents)->AddItemInCluster(&k, BlockRank(block)), 1);
    }
    // Builds a record from a catalogue block at a fixed place and angle, free of host and parent.
    // It uses EXPECT because the fatal macros cannot be used in a function that returns a value.
    OBJECT Article(int block) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, block, 0, 0, 0), 1);
        o.pos = POINT3D{1200, 300, 0, 0};
        o.angle = 0.5;
        o.host = o.parent = -1;
        return o;
    }
    int part_ = -1, parent_ = -1;
};

TEST_F(PutCatalog, CountsTheObjectAndItsConstituents) {
    const OBJECT plain = Article(part_);
    EXPECT_EQ(+orvex::PutCatalogObject(s, &plain, -1, -1, 0), 1);
    // The place and angle of the last put are remembered in the scene; the values are those set in
    // Article.
    EXPECT_EQ(+s->lastDrop[0], 1200);
    EXPECT_DOUBLE_EQ(+s->lastDropAngle, 0.5);

    AddCall(parent_, part_);
    AddCall(parent_, part_);
    const OBJECT unit = Article(parent_);
    // One unit and its two called pieces give 3, which with the plain piece put before makes 4
    // objects. The unit is at rank 1, and its pieces follow at 2 and 3.
    EXPECT_EQ(+orvex::PutCatalogObject(s, &unit, -1, -1, 0), 3);
    ASSERT_EQ(+s->GetObjectNb(), 4);
    const OBJECT* top = s->UseObject(1);
    EXPECT_TRUE(top->state & kObjHasConstituents);
    for (int r = 2; r < 4; ++r) {
        const OBJECT* c = s->UseObject(r);
        EXPECT_TRUE(c->state & kObjComponent) << r;
        EXPECT_EQ(+c->parent, +top->order) << "constituents come right after their parent";
        EXPECT_EQ(+c->order, r);
    }
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    // The cut outline gets its far corner from the unit's width 600 and depth 580.
    EXPECT_EQ(+s->UseObject(1)->frontCut[1].x, 600);
    EXPECT_EQ(+s->UseObject(1)->frontCut[1].y, 580);
}

TEST_F(PutCatalog, AFailingConstituentTakesTheWholeNewTreeAway) {
    const OBJECT plain = Article(part_);
    ASSERT_EQ(+orvex::PutCatalogObject(s, &plain, -1, -1, 0), 1);
    // The bytes of the one object already there, kept to show that the failed put does not alter
    // its neighbours.
    const std::string before = std::string(
        static_cast<const char*>(s->UseMember(kMemberObjects)->UseItems()), sizeof(OBJECT));
    // The second call builds a door, which finds no wall to stand in.
    const int door = Block(0);
    Element(door, "PORTE", 0, 900, 200, 2000);
    // The door block was created after the fixture's padding, so the clusters have to be filled up
    // once more before calls are added.
    VLIST* calls = c_->UseVList(kCatListComponents);
    while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
    UseBlock(door)->kind = OBJTYPE_DOOR;
    // The piece is called first on purpose: it is already in the scene when the door fails, so the
    // rollback has a finished constituent to remove as well as the unit.
    AddCall(parent_, part_);
    AddCall(parent_, door);
    const OBJECT unit = Article(parent_);
    platform::ui::ClearEvents();
    // The result counts the objects added, so a put that is undone reports 0 and not an error
    // number.
    EXPECT_EQ(+orvex::PutCatalogObject(s, &unit, -1, -1, 0), 0);
    const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
    ASSERT_NE(box, nullptr) << "the door was refused";
    EXPECT_NE(box->text.find("fal felett"), std::string::npos);
    platform::ui::ClearEvents();
    EXPECT_EQ(+s->GetObjectNb(), 1) << "the unit and its first constituent went too";
    EXPECT_EQ(+s->UseMember(kMemberExtraKeyClusters)->count, 1);
    EXPECT_EQ(+s->store2D.GetEntryNb(), 1);
    EXPECT_EQ(std::memcmp(s->UseObject(0), before.data(), sizeof(OBJECT)), 0);
    EXPECT_FALSE(s->UseObject(0)->state & kObjHostsObjects);
}

// Calls that come back to a block being placed, as a catalogue editor can make them by hand:
// the object is placed without the constituent that loops, with the catalogue's data message.
TEST_F(PutCatalog, ABlockThatComesBackOnItsOwnCallPathIsPlacedOnce) {
    // A loop to be built, with the number of objects that still go in. In the second case the unit
    // calls the piece and the piece calls the unit: both are placed once, and the call back is
    // dropped, giving 2.
    struct Case {
        const char* what;
        std::function<void()> make;
        int placed; // objects the put adds
    };
    const std::vector<Case> cases = {
        {"a component calling its own block", [this] { AddCall(parent_, parent_); }, 1},
        {"a component calling back through another block",
         [this] {
             AddCall(parent_, part_);
             AddCall(part_, parent_);
         },
         2},
        {"an element linked to its own block",
         [this] {
             // The element is found through an article made from the block, which gives its rank
             // in the catalogue's element list.
             auto* e = static_cast<ELEMENT*>(
                 c_->UseList(kCatListElements)->UseItem(Article(parent_).element));
             ASSERT_NE(e, nullptr);
             e->flags |= kObjEltLinkedBlock;
             e->linkCategory = int16_t(cat_);
             e->linkRank = int16_t(parent_);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run inside the loop and not while the table is built, so that one loop is present at a
        // time.
        c.make();
        const OBJECT unit = Article(parent_);
        platform::ui::ClearEvents();
        EXPECT_EQ(+orvex::PutCatalogObject(s, &unit, -1, -1, 0), c.placed);
        const platform::ui::Event* box = platform::ui::LastEvent(EventKind::MessageBox);
        ASSERT_NE(box, nullptr) << "the loop is told";
        EXPECT_NE(box->text.find("DEMO"), std::string::npos) << box->text;
        platform::ui::ClearEvents();
        ASSERT_EQ(+s->GetObjectNb(), c.placed);
        EXPECT_FALSE(s->UseObject(0)->state & kObjComponent) << "the article itself is placed";
        // Back to a clean scene and catalogue for the next case.
        while (s->GetObjectNb() > 0)
            s->RemoveObject(s->GetObjectNb() - 1);
        // The calls are taken out one by one and the empty clusters stay, since later blocks are
        // found by the position of their cluster.
        for (int b : {parent_, part_}) {
            VLIST* calls = c_->UseVList(kCatListComponents);
            while (calls->GetClusterNb(BlockRank(b), 0) > 0)
                calls->RemoveItemInCluster(BlockRank(b), 0);
        }
        auto* e =
            static_cast<ELEMENT*>(c_->UseList(kCatListElements)->UseItem(Article(parent_).element));
        // Done after each case, also where the flag was not set; otherwise the link would carry
        // over into the next case.
        e->flags &= uint16_t(~kObjEltLinkedBlock);
    }
}

// An eco-participation price on the demo's base units: the eco-part line is a counted object,
// placed once, and carries no eco-part call of its own.
TEST_F(PutCatalog, AnEcoPartPriceOnABlockGivesOneEcoPartLine) {
    OBJECT unit;
    ASSERT_EQ(unit.InitFromReference("DEMO", "MB1P060", 0, 0), 1);
    auto* block = static_cast<BLOCK*>(c_->UseList(kCatListBlocks)->UseItem(unit.block));
    ASSERT_NE(block, nullptr);
    // The code in the block may fill its field without a closing zero. Copying at most 15 bytes
    // into a cleared buffer of 16 gives a proper string.
    char code[16] = {};
    std::memcpy(code, block->code, std::min(sizeof code - 1, sizeof block->code));
    ASSERT_STREQ(code, "BAS1P");
    block->SetEcoPartPrice(250);
    // The record was filled before the price was set, so it is read again to pick up the amount.
    ASSERT_EQ(unit.InitFromReference("DEMO", "MB1P060", 0, 0), 1);
    ASSERT_EQ(+unit.amount, 250);
    unit.host = unit.parent = -1;
    const int added = orvex::PutCatalogObject(s, &unit, -1, -1, 0);
    ASSERT_GT(added, 1);
    int eco = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        // The eco-part line is recognised as an open object that does not come from the catalogue;
        // its amount repeats the price set on the block.
        if (o->kind == OBJTYPE_OPEN && !(o->state & kObjCatalogued)) {
            ++eco;
            EXPECT_EQ(+o->amount, 250);
            EXPECT_EQ(+o->parent, +s->UseObject(0)->order) << "under the unit";
            EXPECT_FALSE(o->state & kObjHasConstituents);
        }
    }
    EXPECT_EQ(eco, 1);
    // The scene was empty before the put, so the returned count must equal the number of objects,
    // the eco-part line included.
    EXPECT_EQ(added, s->GetObjectNb());
}

TEST_F(PutCatalog, AWorktopTakesItsOutlineAsItsPath) {
    const int top = Block(0);
    Element(top, "PLAN", 0, 1800, 650, 38);
    VLIST* calls = c_->UseVList(kCatListComponents);
    while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
    UseBlock(top)->kind = OBJTYPE_PLANARTICLE;
    OBJECT worktop = Article(top);
    // Article turns the object by 0.5. Without a turn the outline lies along the axes, and its
    // largest coordinates are plain sums.
    worktop.angle = 0;
    ASSERT_EQ(+worktop.kind, OBJTYPE_PLANARTICLE);
    EXPECT_EQ(orvex::PutCatalogObject(s, &worktop, -1, -1, 0), 1);
    int32_t n = 0;
    const auto* points = static_cast<const POINT3D*>(s->UseObjectExtraData(0, 0, &n));
    // The plan outline, closed: four corners and the first again.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(points[4].x, points[0].x);
    EXPECT_EQ(points[4].y, points[0].y);
    // The largest x is 1200 + 1800 = 3000 and the largest y 300 + 650 = 950: position plus size,
    // whichever corner the outline starts from.
    int32_t maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < n; ++i) {
        maxX = std::max(maxX, int32_t{points[i].x});
        maxY = std::max(maxY, int32_t{points[i].y});
    }
    EXPECT_EQ(maxX, 1200 + 1800);
    EXPECT_EQ(maxY, 300 + 650);
}

TEST_F(PutCatalog, PoolFlagAndHostOnTheActiveObject) {
    const OBJECT a = Article(part_);
    // No active object: put without a host.
    EXPECT_EQ(+orvex::PutCatalogObject(s, &a, -1, -1, 0x8), 1);
    EXPECT_EQ(+s->UseObject(0)->host, -1);
    EXPECT_FALSE(s->UseObject(0)->state & kObjHostsObjects);

    s->UseObject(0)->state |= kObjActive;
    // Flag 0x2 is added for the pool. Object 0 becomes the host and is itself marked as having
    // hosted objects.
    EXPECT_EQ(+orvex::PutCatalogObject(s, &a, -1, -1, 0x8 | 0x2), 1);
    EXPECT_EQ(+s->UseObject(1)->host, +s->UseObject(0)->order);
    EXPECT_TRUE(s->UseObject(0)->state & kObjHostsObjects);
    // The pooled state is expected just for a catalogued object that has a 2D or 3D drawing, so
    // the check depends on what the demo piece offers.
    if (s->UseObject(1)->IsCataloguedAndWith2DOr3D()) {
        EXPECT_TRUE(s->UseObject(1)->state & kObjToBePut) << "pooled";
    }

    // The climb goes up to the top of the active object's hosts.
    s->UseObject(0)->state &= ~kObjActive;
    s->UseObject(1)->state |= kObjActive;
    EXPECT_EQ(+orvex::PutCatalogObject(s, &a, -1, -1, 0x8), 1);
    // The active object 1 is itself hosted by object 0, so the new object is attached to 0 and not
    // to 1.
    EXPECT_EQ(+s->UseObject(2)->host, +s->UseObject(0)->order);
}

} // namespace
