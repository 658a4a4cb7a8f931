// The class Scene: editing, selection and objects, on a new scene of the demo installation
// where the tests place demo articles with the class's own placing methods, and compare with
// the engine's answers.
#include "tests/wrapper/scene_fixture.h"

#include "wrapper/orvantis.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace wrappertest;
using platform::com::AnsiFromBstr;

namespace {

// Wraps a double as a VARIANT, so that an angle or a distance goes out as a Double and not as the
// whole number that L makes.
inline VARIANT D(double v) {
    return platform::com::MakeR8(v);
}

// The fixture of these tests: each test gets its own new scene in the session id_, so ids,
// selection and undo state do not carry over from one test to the next.
class SceneEditing : public SceneClass {
  protected:
    // Works in two steps, the base class's set-up and then a new scene in its session. The second
    // needs the first to have succeeded.
    void SetUp() override {
        SceneClass::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, not this one. Without
        // this check NewScene would run on a session that was not set up.
        if (HasFatalFailure()) return;
        NewScene(id_);
    }
    // A demo article put at (x, y) by the class's own method: its id, or -1.
    LONG Place(const char* reference, LONG x, LONG y, double angle = 0.0, LONG width = -1) {
        // The arguments go by position: session, catalogue, reference, then the width as the fifth
        // value, x and y as the eighth and ninth, and the angle as the twelfth. A value added or
        // moved here would shift the ones after it.
        Answer a = Call(scene_, u"EditPlaceObject",
                        {L(id_), S("DEMO.CAT"), S(reference), L(0), L(width), L(-1), L(-1), L(x),
                         L(y), L(-1), L(-1), D(angle), L(0), B(false), L(0)});
        // This has to be an EXPECT: a fatal googletest assertion cannot be used in a function that
        // returns a value. An unknown reference still answers S_OK, with -1 as the id, so callers
        // check the id themselves.
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        return a.Long();
    }
    // Answers the field as text even for numbers, so the tests compare with strings such as
    // "1000". An object that does not exist gives an empty text, which some tests use to see that
    // it is gone.
    std::string Info(LONG object, LONG info) {
        return Call(scene_, u"ObjectGetInfo", {L(id_), L(object), L(info)}).Text();
    }
    // A session number far from id_ that names no scene. The tests pass it to see what a method
    // answers when there is nothing to work on.
    LONG Dead() const { return id_ + 0x10000; }
};

// An angle field: two decimals, after the system's decimal separator.
double Degrees(std::string text) {
    // In the C locale std::stod stops at a comma, so "45,50" would be read as 45 and the decimals
    // would be lost without an error.
    std::replace(text.begin(), text.end(), ',', '.');
    // std::stod throws on an empty text. The value -9999.0 lies far from the angles the tests
    // expect, so a missing field fails the comparison and does not break off the test with an
    // exception.
    return text.empty() ? -9999.0 : std::stod(text);
}

// The numbers of the information fields read by Info. kDimX is the width that the placing tests
// set, and kId gives back the object's own id, or an empty text when no such object exists.
constexpr LONG kPosX = 21, kPosY = 22, kAngleXY = 24, kDimX = 12, kId = 31, kRef = 8;

// ---------------------------------------------------------------------------------------
// Placing

TEST_F(SceneEditing, ArticlesArePlacedAtAPointOrAPixelWithTheirAngleAsADouble) {
    // The angle is passed as a double and read back as text, so it is compared with a small
    // tolerance, while the position is compared as exact text.
    const LONG first = Place("MB1P060", 1000, 1000, 90.0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Info(first, kRef), "MB1P060");
    EXPECT_EQ(Info(first, kPosX), "1000");
    EXPECT_EQ(Info(first, kPosY), "1000");
    EXPECT_NEAR(Degrees(Info(first, kAngleXY)), 90.0, 0.001);
    // A catalogue width other than the article's.
    const LONG worktop = Place("PT120", 2500, 400, 0.0, 1500);
    ASSERT_GE(worktop, 0);
    // Reading 1500 back shows that the fifth argument of the placing method reached the article as
    // its width.
    EXPECT_EQ(Info(worktop, kDimX), "1500");

    // Dropped on a plan image: the object stands at the scene point of the pixel.
    const LONG sceneX = Long(u"EditGetSceneX", {L(id_), L(800), L(600), L(300)});
    // The expected point is asked for the same image size, 800 by 600, and the same pixel, 300
    // across and 200 down, as the drop below. Changing one without the other would compare two
    // different points.
    const LONG sceneY = Long(u"EditGetSceneY", {L(id_), L(800), L(600), L(200)});
    // Here the image size and the pixel stand where EditPlaceObject takes x and y, which moves the
    // angle to the fourteenth place. The angle 45.5 has a fraction, so a conversion to a whole
    // number on the way would show.
    Answer dropped = Call(scene_, u"EditPlaceObjectPixel",
                          {L(id_), S("DEMO.CAT"), S("FOUR"), L(0), L(-1), L(-1), L(-1), L(800),
                           L(600), L(300), L(200), L(0), L(-1), D(45.5), L(0), B(false), L(0)});
    ASSERT_EQ(dropped.hr, S_OK) << dropped.Description();
    const LONG oven = dropped.Long();
    ASSERT_GE(oven, 0);
    EXPECT_NE(oven, first);
    EXPECT_EQ(Info(oven, kRef), "FOUR");
    EXPECT_EQ(Info(oven, kPosX), std::to_string(sceneX));
    EXPECT_EQ(Info(oven, kPosY), std::to_string(sceneY));
    EXPECT_NEAR(Degrees(Info(oven, kAngleXY)), 45.5, 0.001);
    // The new object is the selection.
    EXPECT_EQ(Text(u"SelectionGetList", {L(id_)}), std::to_string(oven));

    // Nothing to place: -1, and nothing placed.
    EXPECT_EQ(Place("NOSUCHREF", 0, 0), -1);
    EXPECT_EQ(
        Long(u"EditPlaceObject", {L(Dead()), S("DEMO.CAT"), S("FOUR"), L(0), L(-1), L(-1), L(-1),
                                  L(0), L(0), L(-1), L(-1), D(0), L(0), B(false), L(0)}),
        -1);
    // Both failed placings leave the selection as it was: the oven is still the one selected
    // object.
    EXPECT_EQ(Text(u"SelectionGetList", {L(id_)}), std::to_string(oven));
}

// Takes the expected values from the engine's exports and not from fixed numbers, so the test
// holds whatever view the scene has. What it checks is that the wrapper passes its arguments in
// the right order and returns the answer unchanged.
TEST_F(SceneEditing, PixelsAndScenePointsConvertAsTheEngineConvertsThem) {
    using Convert = int (*)(int32_t, int, int, int);
    // Pairs each method of the class with the export that gives its expected answer. The four
    // share one signature, so one loop can call them all.
    const struct {
        const char16_t* method;
        const char* exportName;
    } kCases[] = {{u"EditGetSceneX", "SE1018"},
                  {u"EditGetSceneY", "SE1019"},
                  {u"EditGetPixelX", "SE1020"},
                  {u"EditGetPixelY", "SE1021"}};
    for (const auto& k : kCases) {
        auto engine = Engine<Convert>(k.exportName);
        ASSERT_NE(engine, nullptr);
        // The values take in the origin, a point inside the 640 by 480 image, its width, and 2000,
        // which as a pixel lies well outside it. The wrapper must not limit what the engine
        // accepts.
        for (LONG v : {0, 137, 640, 2000})
            EXPECT_EQ(Long(k.method, {L(id_), L(640), L(480), L(v)}), engine(id_, 640, 480, v))
                << k.exportName << " " << v;
    }
    // The magnetic point: seven numbers, as the engine writes them into 128 bytes.
    auto magnetic = Engine<int (*)(int32_t, int, int, int, int, int, char*)>("SE1022");
    ASSERT_NE(magnetic, nullptr);
    // The engine's call takes no buffer length, so the size of this array has to be enough for the
    // text it writes.
    char expected[128] = "";
    ASSERT_EQ(magnetic(id_, 640, 480, 100, 120, 5, expected), 1);
    const std::string point =
        Text(u"EditGetMagneticPoint", {L(id_), L(640), L(480), L(100), L(120), L(5)});
    EXPECT_EQ(point, expected);
    // Six semicolons separate seven numbers. This checks the form of the text itself, which the
    // comparison with the engine alone would not.
    EXPECT_EQ(std::count(point.begin(), point.end(), ';'), 6) << point;
    EXPECT_EQ(Text(u"EditGetMagneticPoint", {L(Dead()), L(640), L(480), L(100), L(120), L(5)}), "");
}

// ---------------------------------------------------------------------------------------
// Selection

TEST_F(SceneEditing, SelectionRanksCountFromOneInTheOrderOfTheIds) {
    // The ids are expected to rise in the order of placing, a before c. The checks on the list and
    // the ranks below rest on that.
    const LONG a = Place("MB1P060", 500, 400), b = Place("MB1P040", 1200, 400),
               c = Place("FOUR", 2500, 400);
    ASSERT_GE(a, 0);
    ASSERT_GE(c, 0);
    // The list is given as c,a on purpose. Reading it back as a,c shows that the order comes from
    // the ids and not from the order in which they were passed.
    ASSERT_TRUE(
        Bool(u"SelectionSetList", {L(id_), S(std::to_string(c) + "," + std::to_string(a))}));
    EXPECT_EQ(Text(u"SelectionGetList", {L(id_)}), std::to_string(a) + "," + std::to_string(c));
    EXPECT_EQ(Long(u"SelectionGetObjectsNb", {L(id_)}), 2);
    // With two objects selected the valid ranks are 1 and 2. Rank 0, a rank past the end and a
    // negative rank each answer -1, so a caller that counts from 0 gets no object for its first
    // rank.
    const struct {
        LONG rank;
        LONG id;
    } kRanks[] = {{1, a}, {2, c}, {0, -1}, {3, -1}, {-1, -1}};
    for (const auto& k : kRanks)
        EXPECT_EQ(Long(u"SelectionGetObjectId", {L(id_), L(k.rank)}), k.id) << k.rank;

    // One object alone, then a second added.
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(b), B(false)}), 1);
    EXPECT_EQ(Text(u"SelectionGetList", {L(id_)}), std::to_string(b));
    // ObjectSelect answers how many objects are selected after the call. With True as its last
    // argument it adds to the selection, so b and then a make 2; with False it starts the
    // selection anew.
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(a), B(true)}), 2);
    // An id that names no object clears the selection.
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(99999), B(true)}), 0);
    EXPECT_EQ(Long(u"SelectionGetObjectsNb", {L(id_)}), 0);
    EXPECT_EQ(Text(u"SelectionGetList", {L(id_)}), "");
    // A dead session answers -1, which a caller can tell from the 0 of a selection that was
    // cleared.
    EXPECT_EQ(Long(u"ObjectSelect", {L(Dead()), L(a), B(false)}), -1);

    // All, then the reverse of one.
    EXPECT_TRUE(Bool(u"EditSelectAll", {L(id_)}));
    // The count is kept and not fixed at 3, because the check on the reversed selection needs only
    // the difference: with all objects but b selected it must be one less.
    const LONG all = Long(u"SelectionGetObjectsNb", {L(id_)});
    EXPECT_GE(all, 3);
    // Selecting b alone first gives the reversal a known start. Reversing while everything is
    // selected would leave nothing.
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(b), B(false)}), 1);
    EXPECT_TRUE(Bool(u"EditReverseSelection", {L(id_)}));
    EXPECT_EQ(Long(u"SelectionGetObjectsNb", {L(id_)}), all - 1);
    EXPECT_EQ(Long(u"SelectionGetObjectId", {L(Dead()), L(1)}), -1);
    EXPECT_FALSE(Bool(u"SelectionSetList", {L(Dead()), S("1")}));
}

TEST_F(SceneEditing, ARectangleSelectsWhatItHoldsAndNothingWithoutAScene) {
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    // Placing an object selects it. The selection is emptied here through an id that names no
    // object; otherwise the count of 0 expected after the first rectangle would fail on the unit
    // itself.
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(99999), B(false)}), 0);
    // The pixels of a corner of the room far from the unit, then of the whole room.
    auto pixelX = [&](LONG x) { return Long(u"EditGetPixelX", {L(id_), L(800), L(600), L(x)}); };
    // The rectangle method takes pixels, so these helpers turn scene coordinates into pixels of
    // the same 800 by 600 image that is passed to it. Another image size here would give another
    // rectangle.
    auto pixelY = [&](LONG y) { return Long(u"EditGetPixelY", {L(id_), L(800), L(600), L(y)}); };
    EXPECT_FALSE(
        Bool(u"EditSelectFromRectangle", {L(id_), L(800), L(600), L(pixelX(3500)), L(pixelY(2500)),
                                          L(pixelX(3900)), L(pixelY(2900)), B(false)}));
    // The count is checked besides the False answer, so a rectangle that selected something and
    // still reported False would be caught.
    EXPECT_EQ(Long(u"SelectionGetObjectsNb", {L(id_)}), 0);
    EXPECT_TRUE(
        Bool(u"EditSelectFromRectangle", {L(id_), L(800), L(600), L(pixelX(-100)), L(pixelY(-100)),
                                          L(pixelX(4100)), L(pixelY(3100)), B(false)}));
    // The rectangle reaches beyond the room on each side, so the unit is wholly inside it. Rank 1
    // being the unit shows that it was picked up.
    EXPECT_EQ(Long(u"SelectionGetObjectId", {L(id_), L(1)}), unit);
    // The engine answers -1 for a session without a scene: nothing was selected.
    auto engine = Engine<int (*)(int32_t, int, int, int, int, int, int, int)>("SE1017");
    // The engine's -1 is not zero, so a plain test for a non-zero answer would turn it into True.
    // This line confirms the -1 first, and the next check requires False from the class.
    ASSERT_EQ(engine(Dead(), 800, 600, 0, 0, 800, 600, 0), -1);
    EXPECT_FALSE(Bool(u"EditSelectFromRectangle",
                      {L(Dead()), L(800), L(600), L(0), L(0), L(800), L(600), B(false)}));
}

// The move methods take a start point and an end point, and the object travels the vector between
// them. A distance follows, where 0 keeps the vector's own length, and then a flag for
// duplicating. Each step builds on the position the one before left, so the order of the steps
// matters.
TEST_F(SceneEditing, TheSelectionMovesAndTurnsByDoubles) {
    const LONG unit = Place("FOUR", 1000, 1000);
    ASSERT_GE(unit, 0);
    // Moved 100 along x.
    ASSERT_TRUE(Bool(u"SelectionMove", {L(id_), L(0), L(0), L(0), D(0), D(0), D(0), L(100), L(0),
                                        L(0), D(0), D(0), D(0), D(0.0), B(false), B(false)}));
    // The vector runs from (0,0,0) to (100,0,0) and the distance is 0, so x goes from 1000 to 1100
    // and y stays.
    EXPECT_EQ(Info(unit, kPosX), "1100");
    EXPECT_EQ(Info(unit, kPosY), "1000");
    // A distance, as a double, sets how far along the vector it goes.
    ASSERT_TRUE(Bool(u"SelectionMove", {L(id_), L(0), L(0), L(0), D(0), D(0), D(0), L(0), L(100),
                                        L(0), D(0), D(0), D(0), D(250.0), B(false), B(false)}));
    EXPECT_EQ(Info(unit, kPosX), "1100");
    // The vector gives only the direction here: it is 100 long, but the distance of 250 takes y
    // from 1000 to 1250 and not to 1100.
    EXPECT_EQ(Info(unit, kPosY), "1250");
    // Turned by 30.5 degrees about its pivot.
    ASSERT_TRUE(Bool(u"SelectionRotate", {L(id_), D(30.5), D(0), D(0)}));
    EXPECT_NEAR(Degrees(Info(unit, kAngleXY)), 30.5, 0.001);
    // Moved by pixels: as far as the scene points of the two pixels are apart.
    const LONG turnedX = std::stol(Info(unit, kPosX));
    // The start position was read again after the turn, so the check does not depend on a turn
    // leaving the position as it was. These two scene points give the expected travel for a move
    // from pixel 100 to pixel 300.
    const LONG x0 = Long(u"EditGetSceneX", {L(id_), L(800), L(600), L(100)});
    const LONG x1 = Long(u"EditGetSceneX", {L(id_), L(800), L(600), L(300)});
    ASSERT_TRUE(Bool(u"SelectionPixelMove", {L(id_), L(800), L(600), L(100), L(100), D(0), L(300),
                                             L(100), D(0), D(0.0), B(false), B(false)}));
    // Scene coordinates are whole numbers, so the difference of two converted points may be one
    // off from the distance really moved. Hence the tolerance of 1.
    EXPECT_NEAR(std::stol(Info(unit, kPosX)), turnedX + (x1 - x0), 1);
    // Duplicated: the copy is the selection, the original stays.
    const std::string before = Info(unit, kPosX);
    // The last flag but one is True here: the move of 700 is made by a copy, and the original has
    // to stay at its place.
    ASSERT_TRUE(Bool(u"SelectionMove", {L(id_), L(0), L(0), L(0), D(0), D(0), D(0), L(700), L(0),
                                        L(0), D(0), D(0), D(0), D(0.0), B(true), B(false)}));
    EXPECT_EQ(Info(unit, kPosX), before);
    // The move answers only True or False. The id of the copy is found through the selection,
    // where the copy has taken the original's place.
    const LONG copy = Long(u"SelectionGetObjectId", {L(id_), L(1)});
    EXPECT_NE(copy, unit);
    EXPECT_EQ(Info(copy, kRef), "FOUR");
    EXPECT_EQ(Info(copy, kPosX), std::to_string(std::stol(before) + 700));
    // Nothing selected turns nothing; a dead session moves nothing.
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(99999), B(false)}), 0);
    // An empty selection is reported as False and raises no error, as does a session without a
    // scene.
    EXPECT_FALSE(Bool(u"SelectionRotate", {L(id_), D(90), D(0), D(0)}));
    EXPECT_FALSE(Bool(u"SelectionMove", {L(Dead()), L(0), L(0), L(0), D(0), D(0), D(0), L(1), L(0),
                                         L(0), D(0), D(0), D(0), D(0), B(false), B(false)}));
    EXPECT_FALSE(Bool(u"SelectionPixelMove", {L(Dead()), L(800), L(600), L(0), L(0), D(0), L(1),
                                              L(0), D(0), D(0), B(false), B(false)}));
}

// Follows one unit through undo, the simple commands, a replacement and a delete. EditUndo works
// as a switch between the last edit undone and done again, so calling it twice brings the unit
// back.
TEST_F(SceneEditing, CommandsOnTheSelectionAndTheirUndo) {
    EXPECT_FALSE(Bool(u"EditIsUndoPossible", {L(id_)}));
    EXPECT_FALSE(Bool(u"EditIsRedoPossible", {L(id_)}));
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    EXPECT_TRUE(Bool(u"EditIsUndoPossible", {L(id_)}));
    EXPECT_TRUE(Bool(u"EditUndo", {L(id_)}));
    // ObjectSelect serves as a test of existence: 0 means that the id names no object any more, 1
    // that it was found and selected.
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 0) << "the placing is undone";
    EXPECT_TRUE(Bool(u"EditIsRedoPossible", {L(id_)}));
    // The same method is called again and redoes the placing. The unit comes back under its old
    // id, as the next line can still select it by that id.
    EXPECT_TRUE(Bool(u"EditUndo", {L(id_)}));
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 1) << "and redone";
    EXPECT_FALSE(Bool(u"EditUndo", {L(Dead())}));
    EXPECT_FALSE(Bool(u"EditIsInTableView", {L(id_)}));

    // The unit is selected again before each command, so that no command depends on what the one
    // before it left selected.
    for (const char16_t* command : {u"SelectionOpen", u"SelectionClose", u"SelectionHide",
                                    u"SelectionShow", u"SelectionDimension"}) {
        ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 1);
        EXPECT_TRUE(Bool(command, {L(id_)}));
        EXPECT_FALSE(Bool(command, {L(Dead())}));
    }
    // Replaced by a narrower unit, then deleted.
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 1);
    // The replacement acts on the selection, so the unit is selected just before. Apart from the
    // session, its arguments are only the new article: no position is given.
    EXPECT_TRUE(Bool(u"EditReplaceSelection",
                     {L(id_), S("DEMO.CAT"), S("MB1P040"), L(0), L(-1), L(-1), L(-1), L(0)}));
    EXPECT_TRUE(Bool(u"EditSelectAll", {L(id_)}));
    // The object is looked up again through the selection, since the test does not assume that a
    // replaced article keeps its id.
    const LONG replaced = Long(u"SelectionGetObjectId", {L(id_), L(1)});
    EXPECT_EQ(Info(replaced, kRef), "MB1P040");
    // An unknown reference answers False. EditSelectAll was called before it, and that selection
    // is what the delete below works on.
    EXPECT_FALSE(Bool(u"EditReplaceSelection",
                      {L(id_), S("DEMO.CAT"), S("NOSUCHREF"), L(0), L(-1), L(-1), L(-1), L(0)}));
    // Everything in the scene is selected at this point, so the delete empties it. That is why
    // selecting all again finds 0 objects.
    EXPECT_TRUE(Bool(u"EditDelete", {L(id_)}));
    EXPECT_TRUE(Bool(u"EditSelectAll", {L(id_)}));
    EXPECT_EQ(Long(u"SelectionGetObjectsNb", {L(id_)}), 0);
    EXPECT_FALSE(Bool(u"EditDelete", {L(Dead())}));
}

// A script that turns the view's switch (scene information 18) on and writes an object's
// width gets the width undone by its next undo, as without the switch: only what a view writes
// for its own sake (hiding, showing) leaves the last edit the one to undo.
TEST_F(SceneEditing, UnderTheViewsSwitchAWidthIsStillUndoneButAHideIsNot) {
    // This test tells recorded edits from unrecorded ones by what a single undo takes back. The
    // worktop is the only object placed, so its existence and its width show which edit that was.
    const LONG top = Place("PT120", 2500, 400);
    ASSERT_GE(top, 0);
    const std::string width = Info(top, kDimX);
    // Hidden under the switch: the placing stays the step to undo (and redo).
    ASSERT_TRUE(Bool(u"SceneSetInfo", {L(id_), S("1"), L(18)}));
    // SceneSetInfo takes the value before the number of the information, while SceneGetInfo takes
    // only the number. Reading "1" back shows that the two were not swapped.
    EXPECT_EQ(Text(u"SceneGetInfo", {L(id_), L(18)}), "1");
    // Nothing is selected by hand here: the worktop is the selection because it was just placed.
    ASSERT_TRUE(Bool(u"SelectionHide", {L(id_)}));
    // The switch is turned off before the undo, so that it covers only the hiding.
    ASSERT_TRUE(Bool(u"SceneSetInfo", {L(id_), S("0"), L(18)}));
    // Had the hiding been recorded, this undo would only show the worktop again and the next line
    // would still find it. As it was not, the undo goes back to the placing.
    ASSERT_TRUE(Bool(u"EditUndo", {L(id_)}));
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(top), B(false)}), 0) << "the placing is undone";
    ASSERT_TRUE(Bool(u"EditUndo", {L(id_)}));
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(top), B(false)}), 1) << "and redone";

    // A width written under the switch is the designer's: its undo takes it back.
    ASSERT_TRUE(Bool(u"SceneSetInfo", {L(id_), S("1"), L(18)}));
    // The switch is on during this write as well, but changing a width must be recorded all the
    // same. This is the contrast to the hiding above.
    ASSERT_TRUE(Bool(u"ObjectSetInfo", {L(id_), L(top), S("900"), L(kDimX)}));
    ASSERT_TRUE(Bool(u"SceneSetInfo", {L(id_), S("0"), L(18)}));
    EXPECT_EQ(Info(top, kDimX), "900");
    ASSERT_TRUE(Bool(u"EditUndo", {L(id_)}));
    EXPECT_EQ(Info(top, kDimX), width) << "the width is undone";
    // Had the width not been recorded, the undo would have taken back the placing, and this would
    // answer 0.
    EXPECT_EQ(Long(u"ObjectSelect", {L(id_), L(top), B(false)}), 1) << "not the placing";
}

TEST_F(SceneEditing, LinearArticlesAreLaidAlongTheUnits) {
    // The linear article follows the units already in the scene, so both are placed before it is
    // laid. They stand on one line, 600 apart.
    ASSERT_GE(Place("MB1P060", 1000, 400), 0);
    ASSERT_GE(Place("MB1P060", 1600, 400), 0);
    // The units' plan drawings trace the contour a plinth runs round: the method answers as
    // the engine does; removing the automatic linear articles finds the plinths once.
    auto lay = Engine<int (*)(int32_t, const char*, const char*, const char*, int)>("SE1013");
    EXPECT_TRUE(Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S("PLI240"), S(""), L(1)}));
    // This lays the plinth again on a scene that already has it. The class's answer is compared
    // with the engine's for the same request, so the test sets no rule of its own for a second
    // laying.
    EXPECT_EQ(Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S("PLI240"), S(""), L(1)}),
              lay(id_, "DEMO.CAT", "PLI240", "", 1) != 0);
    // An empty reference with 0 as the last argument asks for removal. The first call finds the
    // plinths and answers True, and the second finds none left and answers False.
    EXPECT_TRUE(Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S(""), S(""), L(0)}));
    EXPECT_FALSE(Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S(""), S(""), L(0)}));
    EXPECT_FALSE(
        Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S("NOSUCHREF"), S(""), L(1)}));
    EXPECT_FALSE(
        Bool(u"EditPlaceLinearObject", {L(Dead()), S("DEMO.CAT"), S("PLI240"), S(""), L(1)}));
}

// A script that holds the ids of a kitchen's trims keeps them through a delete of a unit: the
// delete lays again only what its run changed. A run of four base units with wall units over
// them, its worktop, plinth, edge strip, cornice and pelmet laid; a unit deleted at each place of
// the run, base or wall unit, as a script deletes it (selected, then EditDelete), then undone.
// Every other object keeps its id, and a trim gone is never laid again as it lay.
TEST_F(SceneEditing, ADeleteKeepsTheIdsOfWhatItsRunLeftAsItWas) {
    // The two lists run in step: base[i] and wall[i] stand at the same x, so a deletion can be
    // named by its place in the run.
    std::vector<LONG> base, wall;
    for (LONG x : {1000, 1600, 2200, 2800}) {
        base.push_back(Place("MB1P060", x, 400));
        wall.push_back(Place("MH1P060", x, 400));
    }
    for (LONG id : base)
        ASSERT_GE(id, 0);
    for (LONG id : wall)
        ASSERT_GE(id, 0);
    // Each linear article is laid by its own call after all eight units are in place, as it has to
    // follow the complete run.
    for (const char* linear : {"PT120", "PLI240", "CHANT240", "CORN240", "CACHEL240"})
        ASSERT_TRUE(Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S(linear), S(""), L(1)}))
            << linear;
    constexpr LONG kType = 32, kPosZ = 23, kDimY = 13;
    // What a script reads of each object, by id.
    auto view = [&] {
        // Gives the whole scene as a map from id to a line of its fields. Two of these maps are
        // equal only when the same ids exist with the same values, which is how the undo is
        // checked below.
        std::map<LONG, std::string> objects;
        const LONG n = Long(u"SceneGetObjectsNb", {L(id_)});
        // Ranks of the scene's objects count from 1 up to and including the number of objects,
        // like those of the selection.
        for (LONG r = 1; r <= n; ++r) {
            const LONG id = Long(u"SceneGetObjectId", {L(id_), L(r)});
            std::string line;
            // Each field is followed by a space, so every field after the first has a space on
            // both sides. The count of the trims below relies on that.
            for (LONG info : {kRef, kType, kPosX, kPosY, kPosZ, kAngleXY, kDimX, kDimY})
                line += Info(id, info) + " ";
            objects[id] = line;
        }
        return objects;
    };
    const std::map<LONG, std::string> laid = view();
    // The type is the second field, so a plinth's line begins "PLI240 6 ". Searching with the
    // spaces keeps values such as 60 or 600 from matching.
    int trims = 0;
    for (const auto& [id, line] : laid)
        if (line.find(" 6 ") != std::string::npos) ++trims;
    // Guards the loop below: with no trims in the scene there would be no trim ids to keep, and
    // the checks would pass without showing anything.
    ASSERT_GE(trims, 8) << "the trims were not laid";
    // The ids are taken once and used across all six rounds. That works because each round ends
    // with an undo that must bring the deleted unit back under its old id. The middle ones are
    // base[1] at x 1600 and wall[2] at x 2200.
    const std::pair<const char*, LONG> deletions[] = {
        {"the first base unit", base.front()}, {"a middle base unit", base[1]},
        {"the last base unit", base.back()},   {"the first wall unit", wall.front()},
        {"a middle wall unit", wall[2]},       {"the last wall unit", wall.back()}};
    for (const auto& [what, unit] : deletions) {
        // Adds the name of the deletion to each failure message of this round, since the same
        // assertions run for all six.
        SCOPED_TRACE(what);
        ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 1);
        ASSERT_TRUE(Bool(u"EditDelete", {L(id_)}));
        const std::map<LONG, std::string> after = view();
        ASSERT_EQ(after.count(unit), 0u);
        // Collects the lines of the objects whose ids are new since the laying. It holds them by
        // content because their ids cannot be known in advance, and two of them may read alike.
        std::multiset<std::string> fresh;
        for (const auto& [id, line] : after)
            if (!laid.count(id)) fresh.insert(line);
        // Each object from before the deletion falls into one of three cases: it is the deleted
        // unit, it is gone, or it is still there. One still there must read exactly as before.
        for (const auto& [id, line] : laid) {
            if (id == unit) continue;
            const auto it = after.find(id);
            // An object may disappear only if it was laid again differently. Suppose trim 12 is
            // gone and a new object 40 has the very same line: then it was replaced for nothing, a
            // script lost its id, and the check fails.
            if (it == after.end())
                EXPECT_EQ(fresh.count(line), 0u)
                    << "#" << id << " " << line << "was laid again as it lay, with a new id";
            else
                EXPECT_EQ(it->second, line) << "#" << id;
        }
        // The undo is an ASSERT, as is the comparison after it, because the next round starts from
        // the scene in laid. Going on from another state would make its failures meaningless.
        ASSERT_TRUE(Bool(u"EditUndo", {L(id_)}));
        ASSERT_EQ(view(), laid) << "after the undo";
    }
}

TEST_F(SceneEditing, TheTableCopyHasNoExportAndRaisesTheBindingError) {
    // Makes sure first that the engine really has no such export, since that is the cause of the
    // error expected below.
    ASSERT_EQ(Engine<void*>("SCN_EditCopyTable"), nullptr);
    Answer a = Call(scene_, u"EditCopyTable", {L(id_)});
    // Through Invoke the failure arrives in two parts: the call itself answers DISP_E_EXCEPTION,
    // and the real error code stands in the exception record.
    EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
    // This is the Win32 error 127, procedure not found, in the form of an HRESULT: 0x7F in the low
    // word with the Win32 facility above it.
    EXPECT_EQ(a.exception.scode, SCODE(0x8007007F));
    EXPECT_NE(a.Description().find("SCN_EditCopyTable"), std::string::npos) << a.Description();
}

// ---------------------------------------------------------------------------------------
// One object

TEST_F(SceneEditing, InformationFieldsAndKeywordsTakeTheValueBeforeItsName) {
    const LONG top = Place("PT120", 2500, 400);
    ASSERT_GE(top, 0);
    EXPECT_EQ(Info(top, kId), std::to_string(top));
    // The new value comes before the field's number. Swapped, the call would try to write 12 into
    // field 900.
    EXPECT_TRUE(Bool(u"ObjectSetInfo", {L(id_), L(top), S("900"), L(kDimX)}));
    EXPECT_EQ(Info(top, kDimX), "900");
    // The keyword and the field kDimX reach the same width: what one writes the other reads, here
    // and in the opposite direction below.
    EXPECT_EQ(Text(u"ObjectGetKeywordInfo", {L(id_), L(top), S("@Object.Width()")}), "900");
    EXPECT_TRUE(Bool(u"ObjectSetKeywordInfo", {L(id_), L(top), S("1000"), S("@Object.Width()")}));
    EXPECT_EQ(Info(top, kDimX), "1000");
    // A text that is no number is refused for a width with False, not with an error.
    EXPECT_FALSE(Bool(u"ObjectSetInfo", {L(id_), L(top), S("large"), L(kDimX)}));
    EXPECT_FALSE(Bool(u"ObjectSetKeywordInfo", {L(id_), L(top), S("1"), S("@Object.Nothing()")}));
    EXPECT_EQ(Text(u"ObjectGetKeywordInfo", {L(id_), L(top), S("@Object.Nothing()")}), "");
    // -2 is the active object: the one just placed.
    EXPECT_EQ(Info(-2, kId), std::to_string(top));
    EXPECT_EQ(Info(99999, kId), "");
    // Here 99999 stands in the place of the session, not of the object: a valid object id does not
    // help without its scene.
    EXPECT_FALSE(Bool(u"ObjectSetInfo", {L(99999), L(top), S("900"), L(kDimX)}));

    // Lengths: text to increments and back, as the engine converts them.
    auto toIncrements = Engine<int (*)(int32_t, int32_t, const char*)>("SO1004");
    // The expected number comes from the engine, as the test does not fix how long an increment
    // is.
    const LONG increments = Long(u"ObjectValueToIncrements", {L(id_), L(top), S("600")});
    EXPECT_EQ(increments, toIncrements(id_, top, "600"));
    // 0 is also what an unknown object answers, so without this line a conversion that failed on
    // both sides would pass.
    EXPECT_NE(increments, 0);
    EXPECT_EQ(Text(u"ObjectIncrementsToValue", {L(id_), L(top), L(increments)}), "600");
    EXPECT_EQ(Text(u"ObjectIncrementsToValue", {L(id_), L(99999), L(increments)}), "");
    EXPECT_EQ(Long(u"ObjectValueToIncrements", {L(id_), L(99999), S("600")}), 0);
}

TEST_F(SceneEditing, CustomTextsNeverReachTheComment) {
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    using GetText = int (*)(int32_t, int32_t, int, const char*, char*, int);
    using SetText = int (*)(int32_t, int32_t, int, const char*, const char*);
    // The engine keeps two kinds of text under one name, told apart by the third argument: 0 is
    // the comment and 1 the custom text. The class's methods work on kind 1 only.
    auto get = Engine<GetText>("SO1009");
    auto set = Engine<SetText>("SO1010");
    // The comment is written first, under the same name. The empty answer on the next line then
    // shows that the class does not take it for a custom text.
    ASSERT_EQ(set(id_, unit, 0, "Colour", "comment text"), 1);
    EXPECT_EQ(Text(u"ObjectGetCustomInfo", {L(id_), L(unit), S("Colour")}), "");
    EXPECT_TRUE(Bool(u"ObjectSetCustomInfo", {L(id_), L(unit), S("custom text"), S("Colour")}));
    EXPECT_EQ(Text(u"ObjectGetCustomInfo", {L(id_), L(unit), S("Colour")}), "custom text");
    char out[64] = "";
    ASSERT_EQ(get(id_, unit, 0, "Colour", out, int(sizeof out)), 1);
    EXPECT_STREQ(out, "comment text") << "the comment is left alone";
    // Reading kind 1 straight from the engine shows that the text was stored there, and not just
    // given back by the class's own reading method.
    ASSERT_EQ(get(id_, unit, 1, "Colour", out, int(sizeof out)), 1);
    EXPECT_STREQ(out, "custom text");
    EXPECT_FALSE(Bool(u"ObjectSetCustomInfo", {L(id_), L(99999), S("x"), S("Colour")}));
    EXPECT_EQ(Text(u"ObjectGetCustomInfo", {L(id_), L(99999), S("Colour")}), "");
}

TEST_F(SceneEditing, FinishesAreReadAndChangedWholeWithoutTheCutOfSmallBuffers) {
    const LONG unit = Place("MB1P060", 1000, 1000), oven = Place("FOUR", 2000, 1000);
    ASSERT_GE(unit, 0);
    ASSERT_GE(oven, 0);
    using GetConfig = int (*)(int32_t, int32_t, char*, char*);
    using ModifyConfig = int (*)(int32_t, int32_t, char*, char*, int, int, int);
    // Neither of these exports takes a buffer length, so the caller has to provide enough room for
    // whatever they write.
    auto get = Engine<GetConfig>("SO1019");
    auto modify = Engine<ModifyConfig>("SO1021");
    // Both buffers are large because the engine is not told their size. They serve the reading
    // first and the modification after it, which overwrites them.
    std::vector<char> types(32768), finishes(32768);
    ASSERT_EQ(get(id_, unit, types.data(), finishes.data()), 1);
    const std::string config = Text(u"ObjectGetFinishesConfig", {L(id_), L(unit)});
    // The class joins the engine's two texts with ";;", the types first and the finishes second.
    // Callers split the answer at that mark.
    EXPECT_EQ(config, std::string(types.data()) + ";;" + finishes.data());
    EXPECT_NE(config, ";;") << "the base unit has its model's finishes";
    // An object without finishes gives the bare separator, while an id that names no object gives
    // an empty text. A caller can tell the two apart.
    EXPECT_EQ(Text(u"ObjectGetFinishesConfig", {L(id_), L(oven)}), ";;");
    EXPECT_EQ(Text(u"ObjectGetFinishesConfig", {L(id_), L(99999)}), "");

    // The second finish of the first line: with Modify False, what the change would give.
    ASSERT_EQ(modify(id_, unit, types.data(), finishes.data(), 0, 1, 0), 1);
    const std::string changed = std::string(types.data()) + ";;" + finishes.data();
    ASSERT_NE(changed, config);
    EXPECT_EQ(changed.substr(changed.find(";;") + 2, 2), "1,") << "line 1 is the first";
    // With False as the last argument the answer shows the changed configuration, but the object
    // keeps its own, as the next check confirms.
    EXPECT_EQ(Text(u"ObjectModifyFinishesConfig", {L(id_), L(unit), L(1), L(1), B(false)}),
              changed);
    EXPECT_EQ(Text(u"ObjectGetFinishesConfig", {L(id_), L(unit)}), config);
    EXPECT_EQ(Text(u"ObjectModifyFinishesConfig", {L(id_), L(unit), L(1), L(1), B(true)}), changed);
    EXPECT_EQ(Text(u"ObjectGetFinishesConfig", {L(id_), L(unit)}), changed);
    // Set back from its finish list.
    const std::string list = config.substr(config.find(";;") + 2);
    // The setter takes only the part after ";;", so the list was cut two characters past the
    // separator's start. Given the old list, the object reads exactly as at the beginning.
    EXPECT_TRUE(Bool(u"ObjectSetFinishesConfig", {L(id_), L(unit), S(list)}));
    EXPECT_EQ(Text(u"ObjectGetFinishesConfig", {L(id_), L(unit)}), config);
    EXPECT_EQ(Text(u"ObjectModifyFinishesConfig", {L(id_), L(99999), L(1), L(1), B(false)}), "");

    // A finish's code and name, both ranks from 0.
    using CodeAndName = int (*)(int32_t, int32_t, int16_t, int, char*, char*);
    // Unlike the line number in ObjectModifyFinishesConfig, both ranks are passed on unchanged
    // here, so 0 and 0 mean the same to the class and to the engine.
    auto codeAndName = Engine<CodeAndName>("SO1022");
    char code[1024] = "", name[1024] = "";
    ASSERT_EQ(codeAndName(id_, unit, 0, 0, code, name), 1);
    EXPECT_EQ(Text(u"ObjectGetFinishCodeAndName", {L(id_), L(unit), L(0), L(0)}),
              std::string(code) + ";;" + name);
    EXPECT_NE(std::string(code), "");
    // A finish rank past the end gives an empty text, without the ";;" that a found finish has.
    EXPECT_EQ(Text(u"ObjectGetFinishCodeAndName", {L(id_), L(unit), L(0), L(9999)}), "");
    EXPECT_EQ(Text(u"ObjectGetFinishCodeAndName", {L(id_), L(99999), L(0), L(0)}), "");
}

TEST_F(SceneEditing, ChildAndHostedRanksCountFromOne) {
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    auto child = Engine<int32_t (*)(int32_t, int32_t, int, int)>("SO1015");
    auto hosted = Engine<int32_t (*)(int32_t, int32_t, int, int)>("SO1026");
    // With False the count covers the constituents that the ranks below run through. With True the
    // answer is only compared with the engine's, for the same flag.
    const LONG n = Long(u"ObjectGetChildrenNb", {L(id_), L(unit), B(false)});
    ASSERT_GE(n, 2) << "the demo base unit has constituents";
    EXPECT_EQ(Long(u"ObjectGetChildrenNb", {L(id_), L(unit), B(true)}),
              Engine<int (*)(int32_t, int32_t, int)>("SO1014")(id_, unit, 1));
    // The class counts from 1 and the engine from 0, so rank 1 is compared with the engine's 0.
    // Each constituent must also name the unit as its parent.
    for (LONG rank = 1; rank <= n; ++rank) {
        const LONG id = Long(u"ObjectGetChildId", {L(id_), L(unit), L(rank), B(false)});
        EXPECT_EQ(id, child(id_, unit, rank - 1, 0)) << rank;
        EXPECT_EQ(Long(u"ObjectGetParentId", {L(id_), L(id)}), unit) << rank;
    }
    // The loop compares two answers that could both be -1. This line makes sure that a real id was
    // found.
    EXPECT_NE(Long(u"ObjectGetChildId", {L(id_), L(unit), L(1), B(false)}), -1);
    EXPECT_EQ(Long(u"ObjectGetChildId", {L(id_), L(unit), L(0), B(false)}), -1);
    EXPECT_EQ(Long(u"ObjectGetChildId", {L(id_), L(unit), L(n + 1), B(false)}), -1);
    // The unit was placed directly in the scene, so it has no parent and answers -1.
    EXPECT_EQ(Long(u"ObjectGetParentId", {L(id_), L(unit)}), -1);
    // Nothing hosted yet; dimensioning the unit puts dimensions that it hosts.
    EXPECT_EQ(Long(u"ObjectGetHostedNb", {L(id_), L(unit), B(true)}), 0);
    EXPECT_EQ(Long(u"ObjectGetHostedId", {L(id_), L(unit), L(1), B(false)}), -1);
    ASSERT_EQ(Long(u"ObjectSelect", {L(id_), L(unit), B(false)}), 1);
    // Dimensioning works on the selection, so the unit is selected first. The dimensions it adds
    // provide the hosted objects for the checks that follow.
    ASSERT_TRUE(Bool(u"SelectionDimension", {L(id_)}));
    const LONG m = Long(u"ObjectGetHostedNb", {L(id_), L(unit), B(false)});
    ASSERT_GE(m, 1);
    const LONG firstHosted = Long(u"ObjectGetHostedId", {L(id_), L(unit), L(1), B(false)});
    EXPECT_EQ(firstHosted, hosted(id_, unit, 0, 0));
    EXPECT_NE(firstHosted, -1);
    // The relation is checked from both ends: the dimension names the unit as its host, while the
    // unit itself has none and answers -1.
    EXPECT_EQ(Long(u"ObjectGetHostId", {L(id_), L(firstHosted)}), unit);
    EXPECT_EQ(Long(u"ObjectGetHostId", {L(id_), L(unit)}), -1);
    for (LONG rank = 1; rank <= m; ++rank)
        EXPECT_EQ(Long(u"ObjectGetHostedId", {L(id_), L(unit), L(rank), B(false)}),
                  hosted(id_, unit, rank - 1, 0))
            << rank;
    EXPECT_EQ(Long(u"ObjectGetHostedId", {L(id_), L(unit), L(0), B(false)}), -1);
    EXPECT_EQ(Long(u"ObjectGetHostedId", {L(id_), L(unit), L(m + 1), B(false)}), -1);
    EXPECT_EQ(Long(u"ObjectGetHostedNb", {L(id_), L(unit), B(true)}),
              Engine<int (*)(int32_t, int32_t, int)>("SO1025")(id_, unit, 1));
    auto against = Engine<int (*)(int32_t, int32_t, int32_t, int32_t)>("SO1016");
    EXPECT_EQ(Bool(u"ObjectIsAgainstWall", {L(id_), L(unit), L(unit), L(600)}),
              against(id_, unit, unit, 600) != 0);
    EXPECT_FALSE(Bool(u"ObjectIsAgainstWall", {L(id_), L(99999), L(unit), L(600)}));
    EXPECT_EQ(Long(u"ObjectGetChildrenNb", {L(id_), L(99999), B(false)}), 0);
}

TEST_F(SceneEditing, ScriptPathImageAndWizardOfAnObject) {
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    auto script = Engine<int (*)(int32_t, int32_t, char*, int)>("SO1006");
    std::vector<char> expected(32768);
    // The engine's return value tells whether there is a script at all. When it is 0 the class has
    // to answer an empty text, whatever the buffer holds.
    const int has = script(id_, unit, expected.data(), int(expected.size()));
    EXPECT_EQ(Text(u"ObjectGetScript", {L(id_), L(unit)}), has ? expected.data() : "");
    EXPECT_EQ(Text(u"ObjectGetScript", {L(id_), L(99999)}), "");
    EXPECT_FALSE(Bool(u"ObjectSetScript", {L(id_), L(99999), S("")}));

    auto shape = Engine<int (*)(int32_t, int32_t, char*, int)>("SO1011");
    // The buffer is used a second time and may still hold the script. The expected text is
    // therefore read from it only when the engine reports a shape.
    const int hasShape = shape(id_, unit, expected.data(), int(expected.size()));
    EXPECT_EQ(Text(u"ObjectGetShape", {L(id_), L(unit)}), hasShape ? expected.data() : "");
    EXPECT_FALSE(Bool(u"ObjectSetShape", {L(id_), L(99999), S("0,0,0,0;100,0,0,0")}));
    EXPECT_FALSE(Bool(u"ObjectWizard", {L(id_), L(99999)}));

    // The image goes into a folder of this test's own, which is removed as a whole at the end.
    const std::string folder = testsupport::MakeTestFolder("editing");
    const std::string image = folder + "/unit.jpg";
    EXPECT_TRUE(Bool(u"ObjectExportImage", {L(id_), L(unit), L(0), L(0), S(image), L(160), L(120),
                                            S("FFFFFF"), B(false), L(90), L(0)}));
    const std::string bytes = ReadFile(image);
    // Asserted before the first bytes are compared, so that an empty or cut file is reported by
    // its size.
    ASSERT_GE(bytes.size(), 3u);
    // FF D8 FF are the bytes a JPEG file starts with, so the file holds an image of the kind its
    // name says and not just some data.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_FALSE(Bool(u"ObjectExportImage", {L(id_), L(99999), L(0), L(0), S(image), L(160), L(120),
                                             S("FFFFFF"), B(false), L(90), L(0)}));
    std::filesystem::remove_all(folder);
}

TEST_F(SceneEditing, BodiesReadTheirArgumentsAsTheFrameDoes) {
    const LONG unit = Place("FOUR", 1000, 1000);
    ASSERT_GE(unit, 0);
    // A whole number where a Double is described is taken as that many degrees.
    ASSERT_TRUE(Bool(u"SelectionRotate", {L(id_), L(90), L(0), L(0)}));
    EXPECT_NEAR(Degrees(Info(unit, kAngleXY)), 90.0, 0.001);
    // A text that is no number: the type error, naming the argument, and nothing turned.
    Answer bad = Call(scene_, u"SelectionRotate", {L(id_), S("north"), D(0), D(0)});
    EXPECT_EQ(bad.hr, DISP_E_TYPEMISMATCH);
    // The angle is still the 90 degrees of the call before, so the wrong argument was refused
    // before anything was turned.
    EXPECT_NEAR(Degrees(Info(unit, kAngleXY)), 90.0, 0.001);
    // Too few arguments never reach the engine.
    EXPECT_EQ(Call(scene_, u"EditUndo", {}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_TRUE(Bool(u"EditIsUndoPossible", {L(id_)}));

    // The caller's own string variables, by reference: their texts come back as the engine
    // was given them.
    BSTR catalogue = SysAllocString(u"DEMO.CAT"), reference = SysAllocString(u"MB1P040");
    // MakeRef needs the address of a LONG variable, so the session is copied into one of the
    // test's own and the fixture's id_ is not handed out by reference.
    LONG session = id_;
    Answer placed =
        Call(scene_, u"EditPlaceObject",
             {platform::com::MakeRef(VT_I4, &session), platform::com::MakeRef(VT_BSTR, &catalogue),
              platform::com::MakeRef(VT_BSTR, &reference), L(0), L(-1), L(-1), L(-1), L(2000),
              L(1000), L(-1), L(-1), D(0), L(0), B(false), L(0)});
    EXPECT_EQ(placed.hr, S_OK) << placed.Description();
    EXPECT_GE(placed.Long(), 0);
    // With a string passed by reference, the called method may put another one in its place. The
    // texts are therefore read from the variables again after the call.
    EXPECT_EQ(AnsiFromBstr(catalogue), "DEMO.CAT");
    EXPECT_EQ(AnsiFromBstr(reference), "MB1P040");
    EXPECT_EQ(Info(placed.Long(), kRef), "MB1P040");
    // The two strings belong to the test, also after a call that received them by reference, so it
    // frees them through the same variables.
    SysFreeString(catalogue);
    SysFreeString(reference);
}

// ---------------------------------------------------------------------------------------
// The same methods by DISPID and through the dual interface's table

TEST_F(SceneEditing, MethodsAnswerByDispidAndThroughTheirSlots) {
    const LONG unit = Place("MB1P060", 1000, 1000);
    ASSERT_GE(unit, 0);
    // The DISPID is looked up by name once, and the call is then made by number, as a client does
    // that keeps the ids.
    const DISPID rankId = IdOf(scene_, u"SelectionGetObjectId");
    ASSERT_NE(rankId, DISPID_UNKNOWN);
    EXPECT_EQ(InvokeId(scene_, rankId, {L(id_), L(1)}).Long(), unit);

    void* p = nullptr;
    // A successful QueryInterface adds a reference to the object, which the Release further down
    // gives back.
    ASSERT_EQ(scene_->QueryInterface(Orvantis::IID__Scene, &p), S_OK);
    auto* early = static_cast<Orvantis::_Scene*>(p);
    // Through the interface's table the arguments go by pointer and the answer comes back in the
    // last one, so each needs a variable of the exact type.
    LONG session = id_, rank = 1, result = 0, object = unit;
    EXPECT_EQ(early->SelectionGetObjectId(&session, &rank, &result), S_OK);
    EXPECT_EQ(result, unit);
    double xy = 90.0, yz = 0.0, zx = 0.0;
    // Starts as False so that the True checked below can only have been written by the call.
    VARIANT_BOOL turned = VARIANT_FALSE;
    EXPECT_EQ(early->SelectionRotate(&session, &xy, &yz, &zx, &turned), S_OK);
    EXPECT_EQ(turned, VARIANT_TRUE);
    EXPECT_NEAR(Degrees(Info(unit, kAngleXY)), 90.0, 0.001);
    BSTR config = nullptr;
    EXPECT_EQ(early->ObjectGetFinishesConfig(&session, &object, &config), S_OK);
    EXPECT_EQ(AnsiFromBstr(config), Text(u"ObjectGetFinishesConfig", {L(id_), L(unit)}));
    // A string returned through an out parameter belongs to the caller, who has to free it.
    SysFreeString(config);
    LONG sessionNow = id_;
    VARIANT_BOOL copied = VARIANT_TRUE;
    // Called directly, the method returns the error code itself. The same failure through Invoke
    // is wrapped as DISP_E_EXCEPTION, as the test of the table copy shows.
    EXPECT_EQ(early->EditCopyTable(&sessionNow, &copied), HRESULT(0x8007007F));
    early->Release();

    // The undo by its DISPID, fixed by the class's description.
    const LONG oven = Place("FOUR", 2500, 1000);
    ASSERT_GE(oven, 0);
    // The number is written out because clients may have it built in. If the class gave EditUndo
    // another DISPID, they would call the wrong method or none.
    ASSERT_EQ(IdOf(scene_, u"EditUndo"), DISPID(0x600306C7));
    Answer undone = InvokeId(scene_, DISPID(0x600306C7), {L(id_)});
    ASSERT_EQ(undone.hr, S_OK);
    EXPECT_EQ(undone.Bool(), VARIANT_TRUE);
    EXPECT_EQ(Info(oven, kId), "") << "the last placing is undone";
    // Only the last placing was taken back: the oven is gone, while the unit placed before it is
    // still there.
    EXPECT_EQ(Info(unit, kId), std::to_string(unit));
}

// Every method of the group, by name on a session that names none, answers the type the
// type library gives it (False, "", 0 or -1), save the table copy and its binding error.
TEST_F(SceneEditing, EveryMethodAnswersItsTypeOnADeadSession) {
    void* p = nullptr;
    // Asks for the first type information in US English (locale 0x409). The methods are then read
    // from this description and not from a list kept in the test.
    ASSERT_EQ(scene_->GetTypeInfo(0, 0x409, &p), S_OK);
    auto* info = static_cast<ITypeInfo*>(p);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // The group is a stretch of the description's own order, from EditUndo up to but not including
    // SceneBuild. The loop depends on that order.
    bool inGroup = false;
    int called = 0;
    for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* fd = nullptr;
        info->GetFuncDesc(f, &fd);
        BSTR names[32] = {};
        UINT count = 0;
        // The first name returned is the method's and the parameters' follow, so parameter k has
        // its name at k + 1.
        info->GetNames(fd->memid, names, 32, &count);
        const std::string method = AnsiFromBstr(names[0]);
        if (method == "EditUndo") inGroup = true;
        if (method == "SceneBuild") inGroup = false;
        std::vector<VARIANT> args;
        for (SHORT k = 0; inGroup && k < fd->cParams; ++k) {
            const std::string param = AnsiFromBstr(names[k + 1]);
            // The parameters are described as pointers, so the type that matters is the one
            // pointed to, reached through lptdesc.
            const VARTYPE vt = fd->lprgelemdescParam[k].tdesc.lptdesc->vt;
            // The session is recognised by its parameter name, as its type alone would not tell it
            // from other whole numbers. The remaining parameters get a neutral value of their
            // described type, so that the call does not fail on a type mismatch.
            if (param == "SessionId")
                args.push_back(L(Dead()));
            else if (vt == VT_BSTR)
                args.push_back(S(""));
            else if (vt == VT_BOOL)
                args.push_back(B(false));
            else if (vt == VT_R8)
                args.push_back(D(0));
            else
                args.push_back(L(1));
        }
        // The names are copied into strings by now and are freed before the next line skips
        // methods outside the group, so those are freed as well.
        for (UINT k = 0; k < count; ++k)
            SysFreeString(names[k]);
        if (!inGroup) continue;
        ++called;
        Answer a = InvokeId(scene_, fd->memid, std::move(args));
        // The table copy fails before any session matters, since its export is missing. It is
        // counted, but left out of the checks on the answer's type.
        if (method == "EditCopyTable") {
            EXPECT_EQ(a.hr, DISP_E_EXCEPTION);
            continue;
        }
        ASSERT_EQ(a.hr, S_OK) << method << " " << a.Description();
        // The answer must have exactly the type described, even on failure: a script that expects
        // a Boolean gets False and not an empty value or a number.
        ASSERT_EQ(a.value.vt, fd->elemdescFunc.tdesc.vt) << method;
        if (a.value.vt == VT_BOOL) {
            EXPECT_EQ(a.Bool(), VARIANT_FALSE) << method;
        } else if (a.value.vt == VT_BSTR) {
            EXPECT_EQ(a.Text(), "") << method;
        } else {
            EXPECT_TRUE(a.Long() == 0 || a.Long() == -1) << method << " " << a.Long();
        }
    }
    info->Release();
    // Makes sure that the walk covered the whole group. If EditUndo were no longer found under
    // that name, the loop would check nothing and still pass. Adding or removing a method between
    // the two marks changes this number.
    EXPECT_EQ(called, 56);
}

} // namespace
