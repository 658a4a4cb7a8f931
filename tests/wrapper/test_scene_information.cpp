// The class Scene: scene information, keywords, lengths, generics and their finishes, shapes,
// headings, suppliers, layer sets and picking, on the demo installation through the engine.
#include "tests/wrapper/scene_fixture.h"
#include "wrapper/orvantis.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

using namespace wrappertest;

namespace {

using PlaceFn = int32_t (*)(int32_t, const char*, const char*, int, int, int, int, int, int, int,
                            int, double, int, int, int);

// A new room of 4,000 × 3,000 × 2,500 mm in the session.
class SceneInformation : public SceneClass {
  protected:
    // The base set-up comes first because id_ is inherited from it; the room is then made in that
    // session, so a test body starts with a scene that holds no objects, shapes or generics.
    void SetUp() override {
        SceneClass::SetUp();
        NewScene(id_);
    }
    // A one-door base unit of the demo catalogue, its left side at x.
    int32_t Place(int x, LONG session = 0) {
        // A session of 0 stands for the fixture's own, so a test that starts a second session
        // passes its id here. The answer is the placed object's id, and a negative one means that
        // the placing failed; the callers check for that.
        auto place = Engine<PlaceFn>("SE1012");
        return place(session ? session : id_, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, x, 300, 0, -1,
                     0.0, 0, 0, 0);
    }
    // The early-bound face of the scene object, released by the caller.
    Orvantis::_Scene* Early() {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. If the query fails, p is still expected to be null, which is
        // why the callers assert on the pointer before using it. The query adds a reference, hence
        // the Release at the end of each caller.
        void* p = nullptr;
        EXPECT_EQ(scene_->QueryInterface(Orvantis::IID__Scene, &p), S_OK);
        return static_cast<Orvantis::_Scene*>(p);
    }
};

// ---- shapes ----

TEST_F(SceneInformation, ShapesCountFromOneAndNoActiveShapeIsZero) {
    // A new room answers 0 shapes, although the engine keeps an empty one at the front, as the
    // count after the first addition shows.
    EXPECT_EQ(Long(u"SceneGetShapesNb", {L(id_)}), 0);
    // The wrapper's rank is the engine's index plus one, so the engine's "none", -1, comes out as
    // 0 and cannot be confused with the first shape, which is 1.
    EXPECT_EQ(Long(u"SceneGetActiveShapeRank", {L(id_)}), 0) << "the engine's -1";
    // A shape is given as points separated by semicolons, each of four numbers separated by
    // commas; this one has three points.
    ASSERT_TRUE(Bool(u"SceneAddShape", {L(id_), S("0,0,0,0;1000,0,0,0;1000,500,0,0")}));
    EXPECT_EQ(Long(u"SceneGetShapesNb", {L(id_)}), 2) << "the empty shape stays the first";
    // The drawn shape has rank 2, since the empty one before it takes rank 1.
    ASSERT_TRUE(Bool(u"SceneSetActiveShapeRank", {L(id_), L(2)}));
    EXPECT_EQ(Long(u"SceneGetActiveShapeRank", {L(id_)}), 2);
    // Asked directly, the engine gives its own index: rank 2 is index 1.
    EXPECT_EQ(Engine<int (*)(int32_t)>("SS2006")(id_), 1);
    // With two shapes, rank 3 is refused, and the refusal must leave the active rank at 2 rather
    // than clear it.
    EXPECT_FALSE(Bool(u"SceneSetActiveShapeRank", {L(id_), L(3)}));
    EXPECT_EQ(Long(u"SceneGetActiveShapeRank", {L(id_)}), 2);

    char points[32768] = {};
    // Index 1 here is the same shape as rank 2 in the wrapper call below. The engine's own text is
    // the expected value because it need not be spelled exactly as the text that was passed in.
    ASSERT_EQ(Engine<int (*)(int32_t, int, char*, int)>("SS2002")(id_, 1, points, sizeof points),
              1);
    EXPECT_EQ(Text(u"SceneGetShape", {L(id_), L(2)}), points);
    // Guards the comparison above: two empty texts would be equal as well, so the text must show a
    // coordinate that was put in.
    EXPECT_NE(std::string(points).find("1000"), std::string::npos);
    ASSERT_TRUE(Bool(u"SceneSetShape", {L(id_), L(2), S("0,0,0,0;2000,0,0,0")}));
    const std::string changed = Text(u"SceneGetShape", {L(id_), L(2)});
    EXPECT_NE(changed.find("2000"), std::string::npos) << changed;
    // A rank beyond the last shape gives an empty text, not an error from the call.
    EXPECT_EQ(Text(u"SceneGetShape", {L(id_), L(9)}), "");

    // Deleting the one drawn shape takes the count from 2 to 0, not to 1, because the empty shape
    // left alone counts as no shape.
    ASSERT_TRUE(Bool(u"SceneDeleteShape", {L(id_), L(2)}));
    EXPECT_EQ(Long(u"SceneGetShapesNb", {L(id_)}), 0);
    ASSERT_TRUE(Bool(u"SceneAddShape", {L(id_), S("0,0,0,0;10,10,0,0")}));
    // After this call both the count and the active rank must be back at the values of a new room.
    ASSERT_TRUE(Bool(u"SceneDeleteAllShapes", {L(id_)}));
    EXPECT_EQ(Long(u"SceneGetShapesNb", {L(id_)}), 0);
    EXPECT_EQ(Long(u"SceneGetActiveShapeRank", {L(id_)}), 0);
}

// ---- information fields, custom texts and keywords ----

TEST_F(SceneInformation, InformationFieldsAreWrittenAndReadBack) {
    // The value comes before the field's id in SceneSetInfo, while SceneGetInfo takes the id right
    // after the session.
    ASSERT_TRUE(Bool(u"SceneSetInfo", {L(id_), S("1"), L(0)})) << "the engine wrote it";
    EXPECT_EQ(Text(u"SceneGetInfo", {L(id_), L(0)}), "1");
    // The rows run in order on one scene. Field 10 is written twice, first 3 and then 1, so the
    // second reading shows that a later write replaces an earlier one.
    const struct {
        LONG id;
        const char* value;
        const char* read;
    } kWrites[] = {{0, "0", "0"}, {1, "1", "1"}, {10, "3", "3"}, {10, "1", "1"}, {16, "1", "1"}};
    for (const auto& k : kWrites) {
        EXPECT_TRUE(Bool(u"SceneSetInfo", {L(id_), S(k.value), L(k.id)})) << k.id;
        EXPECT_EQ(Text(u"SceneGetInfo", {L(id_), L(k.id)}), k.read) << k.id;
    }
    // Fields that are only read, and ids that are none, are not written: False. (18 is the
    // session's switch for a view's own writes.)
    char unit[256] = {};
    // The engine's text for field 2 is taken before the refused writes, so that it can be compared
    // with the field afterwards.
    ASSERT_EQ(Engine<int (*)(int32_t, int, char*, int)>("SS0003")(id_, 2, unit, sizeof unit), 1);
    for (LONG id : {2, 3, 17, 19, -1}) {
        EXPECT_FALSE(Bool(u"SceneSetInfo", {L(id_), S("9"), L(id)})) << id;
    }
    // The refused "9" must not have reached field 2: it still reads as the engine gave it before
    // the loop.
    EXPECT_EQ(Text(u"SceneGetInfo", {L(id_), L(2)}), unit);
    // Without this, a field that read as empty both before and after would pass the comparison
    // above.
    EXPECT_FALSE(std::string(unit).empty());
    EXPECT_EQ(Text(u"SceneGetInfo", {L(id_), L(99)}), "");
}

// Custom texts and the scene's comment are both texts of the scene, so a wrong selector in the
// wrapper could mix them. The test writes the comment straight through the engine, works on the
// custom texts through the wrapper, and reads the comment again through the engine after each
// stage.
TEST_F(SceneInformation, CustomInfoNeverReachesTheComment) {
    auto setText = Engine<int (*)(int32_t, int, const char*, const char*)>("SS0008");
    auto getText = Engine<int (*)(int32_t, int, const char*, char*, int)>("SS0007");
    // The comment is in place before the first custom text is written; a write that went to the
    // wrong text would therefore change it, and the checks below would show it.
    ASSERT_EQ(setText(id_, 0, "", "the comment"), 1);
    // The value comes before the key: this stores "blue" under "Colour". Two keys are written so
    // that the second is seen not to displace the first.
    ASSERT_TRUE(Bool(u"SceneSetCustomInfo", {L(id_), S("blue"), S("Colour")}));
    ASSERT_TRUE(Bool(u"SceneSetCustomInfo", {L(id_), S("Dupont"), S("Client")}));
    EXPECT_EQ(Text(u"SceneGetCustomInfo", {L(id_), S("Colour")}), "blue");
    EXPECT_EQ(Text(u"SceneGetCustomInfo", {L(id_), S("Client")}), "Dupont");
    // A key that was not written answers an empty text.
    EXPECT_EQ(Text(u"SceneGetCustomInfo", {L(id_), S("Missing")}), "");
    const std::string whole = Text(u"SceneGetCustomInfo", {L(id_), S("")});
    // The whole text must hold a stored value, which proves that it was really read, and must not
    // hold the word found in the comment.
    EXPECT_NE(whole.find("blue"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("comment"), std::string::npos) << whole;
    char comment[256] = {};
    ASSERT_EQ(getText(id_, 0, "", comment, sizeof comment), 1);
    EXPECT_STREQ(comment, "the comment");
    // The whole custom text replaced by an empty key; the comment still as it was.
    ASSERT_TRUE(Bool(u"SceneSetCustomInfo", {L(id_), S("plain"), S("")}));
    EXPECT_EQ(Text(u"SceneGetCustomInfo", {L(id_), S("")}), "plain");
    ASSERT_EQ(getText(id_, 0, "", comment, sizeof comment), 1);
    EXPECT_STREQ(comment, "the comment");
}

// Reading replaces each known keyword inside a text and leaves the rest alone; writing takes one
// keyword as the target, with the value before it.
TEST_F(SceneInformation, KeywordsAreExpandedAndWritten) {
    EXPECT_EQ(Text(u"SceneGetKeywordInfo", {L(id_), S("@Scene.Width()")}), "4000");
    // Two keywords in one text, with letters around them, show that the literal characters are
    // kept in place: x, 4000, y, 3000, z. The numbers are the room's width and depth from the
    // fixture.
    EXPECT_EQ(Text(u"SceneGetKeywordInfo", {L(id_), S("x@Scene.Width()y@Scene.Depth()z")}),
              "x4000y3000z");
    // An unknown keyword comes back as it was written, so a caller sees the name itself and not an
    // empty text.
    EXPECT_EQ(Text(u"SceneGetKeywordInfo", {L(id_), S("@Scene.NoSuchKeyword()")}),
              "@Scene.NoSuchKeyword()");
    ASSERT_TRUE(
        Bool(u"SceneSetKeywordInfo", {L(id_), S("Claire"), S("@Base.CustomerFirstName()")}));
    EXPECT_EQ(Text(u"SceneGetKeywordInfo", {L(id_), S("@Base.CustomerFirstName()")}), "Claire");
    // Not every keyword can be written: this one answers False.
    EXPECT_FALSE(Bool(u"SceneSetKeywordInfo", {L(id_), S("X"), S("@Base.BillbookLineCode(12)")}));
}

// Texts become increments and increments become texts. The first part uses the fixture's room,
// where one increment is one unit of the text (1234 is "1234"); the second makes the scene anew in
// other units and compares with the engine.
TEST_F(SceneInformation, LengthsInTheScenesUnit) {
    const struct {
        const char* text;
        LONG increments;
    } kCases[] = {{"1234", 1234}, {"0", 0}, {"", 0}, {"abc", 0}, {"-50", -50}};
    // A text that is no number gives 0, the same as "0" does, so the answer alone does not tell a
    // zero length from an unreadable one. The sign is kept: "-50" is -50.
    for (const auto& k : kCases)
        EXPECT_EQ(Long(u"SceneValueToIncrements", {L(id_), S(k.text)}), k.increments) << k.text;
    EXPECT_EQ(Text(u"SceneIncrementsToValue", {L(id_), L(1234)}), "1234");
    // The longest texts the engine writes without being told a size fit the method's room:
    // inches and 32nds, the largest lengths there are.
    auto newScene = Engine<int (*)(int32_t, int, int, int, int)>("SF1016");
    // This engine function takes no buffer size, so the caller must have room for whatever it
    // writes. The test gives it 512 characters and then checks how many were used.
    auto toText = Engine<int (*)(int32_t, int, char*)>("SS0006");
    for (int unit : {0, 1, 2, 3, 8, 9}) {
        // The scene is made again in the same session for each unit, so the conversions that
        // follow use the new unit.
        ASSERT_EQ(newScene(id_, unit, -1, -1, -1), 1);
        // The values are a small length, both ends of the 32-bit range and an ordinary length. The
        // lowest is written as -2147483647 - 1 so that no literal goes beyond the range of a
        // 32-bit int.
        for (LONG n : {LONG(1), LONG(-2147483647 - 1), LONG(2147483647), LONG(123457)}) {
            char expected[512] = {};
            ASSERT_EQ(toText(id_, int(n), expected), 1);
            // Fewer than 64 characters, so that the text and its closing zero fit in 64.
            EXPECT_LT(std::strlen(expected), 64u);
            const std::string text = Text(u"SceneIncrementsToValue", {L(id_), L(n)});
            EXPECT_EQ(text, expected) << unit << " " << n;
            // The ordinary length alone is also converted back, and must give exactly 123457 in
            // each of these units. For the others only the text is compared.
            if (n == 123457) {
                EXPECT_EQ(Long(u"SceneValueToIncrements", {L(id_), S(text)}), n) << text;
            }
        }
    }
}

// ---- objects, picking and walls ----

TEST_F(SceneInformation, CountableObjectsScriptAndPicking) {
    // With nothing placed the count is 0, and even rank 1 answers -1, the value for "no object".
    EXPECT_EQ(Long(u"SceneGetObjectsNb", {L(id_)}), 0);
    EXPECT_EQ(Long(u"SceneGetObjectId", {L(id_), L(1)}), -1);
    std::vector<int32_t> placed;
    // Steps of 600 from 300, so the units stand in a row along x; the points picked further down
    // rely on these positions.
    for (int x : {300, 900, 1500})
        placed.push_back(Place(x));
    ASSERT_EQ(placed.size(), 3u);
    for (int32_t id : placed)
        ASSERT_GE(id, 0);
    // The engine counts these objects from 0 and the wrapper from 1, so rank 1 is compared with
    // index 0 and rank 3 with index 2.
    auto countable = Engine<int (*)(int32_t, int)>("SS0011");
    EXPECT_EQ(Long(u"SceneGetObjectsNb", {L(id_)}), Engine<int (*)(int32_t)>("SS0009")(id_));
    // The comparison with the engine would hold for any number; this one fixes it at the three
    // units placed.
    EXPECT_EQ(Long(u"SceneGetObjectsNb", {L(id_)}), 3);
    for (LONG rank : {1, 2, 3})
        EXPECT_EQ(Long(u"SceneGetObjectId", {L(id_), L(rank)}), countable(id_, int(rank) - 1));
    // Ties the ranks to the placing order: the first rank is the first unit placed, not merely
    // what the engine answers for index 0.
    EXPECT_EQ(Long(u"SceneGetObjectId", {L(id_), L(1)}), placed[0]);
    // With three objects the valid ranks are 1 to 3. Rank 0 is the case to watch, because taking
    // one from it gives the engine index -1.
    for (LONG rank : {0, 4, -5})
        EXPECT_EQ(Long(u"SceneGetObjectId", {L(id_), L(rank)}), -1) << rank;

    // Static, so that 32 KB are not taken from the stack.
    static char script[32768];
    auto sceneScript = Engine<int (*)(int32_t, int, char*, int)>("SS1003");
    // Both values of the components argument are compared with the engine. After the loop the
    // buffer holds the script for 1, and that is the one searched for the unit's reference below.
    for (LONG components : {0, 1}) {
        ASSERT_EQ(sceneScript(id_, int(components), script, sizeof script), 1);
        EXPECT_EQ(Text(u"SceneGetScript", {L(id_), L(components)}), script);
    }
    EXPECT_NE(std::string(script).find("MB1P060"), std::string::npos) << script;

    EXPECT_TRUE(Bool(u"SceneBuild", {L(id_)}));
    EXPECT_TRUE(Bool(u"IsLoaded", {L(id_)}));
    // No fixed result is expected: the wrapper must answer True exactly when the engine's own
    // update answers something other than 0.
    EXPECT_EQ(Bool(u"SceneUpdatePrices", {L(id_)}), Engine<int (*)(int32_t)>("SS0012")(id_) != 0);

    // Picking in the plan, at the pixels of points inside the first two units and outside all.
    ASSERT_EQ(Engine<int (*)(int32_t, int)>("SV0000")(id_, 0), 1) << "the plan";
    auto pointed = Engine<int32_t (*)(int32_t, int, int, int, int, int32_t)>("SG1000");
    // These two turn scene coordinates into pixels for a view of 400 by 300. The same size must go
    // to the picking call, or the pixel would stand for another point.
    auto pixelX = Engine<int (*)(int32_t, int, int, int)>("SE1020");
    auto pixelY = Engine<int (*)(int32_t, int, int, int)>("SE1021");
    // The expected ids follow from the placing: x = 600 lies between the first unit's left side at
    // 300 and the second's at 900, and x = 1200 between 900 and 1500. The corner at 0,0 is left of
    // all units, and y = 1000 lies off the units at the same x as the first point, so both give
    // -1.
    const struct {
        int x, y;
        int32_t id;
    } kPoints[] = {{600, 300, placed[0]}, {1200, 600, placed[1]}, {0, 0, -1}, {600, 1000, -1}};
    for (const auto& k : kPoints) {
        const int px = pixelX(id_, 400, 300, k.x), py = pixelY(id_, 400, 300, k.y);
        // The last argument is the id of a previously pointed object. Whatever it is, the wrapper
        // must agree with the engine; the id in the table is required only when there is no
        // previous object (-1).
        for (int32_t previous : {int32_t(-1), placed[0], placed[2]}) {
            const int32_t expected = pointed(id_, 400, 300, px, py, previous);
            EXPECT_EQ(
                Long(u"GetPointedObject", {L(id_), L(400), L(300), L(px), L(py), L(previous)}),
                expected);
            if (previous == -1) {
                EXPECT_EQ(expected, k.id) << k.x << "," << k.y;
            }
        }
    }

    // The walls of the room and the units along the back one.
    static char against[32768];
    // The engine's answer is compared wall by wall, with the same 400 passed on both sides.
    auto wallList = Engine<int (*)(int32_t, int32_t, int32_t, char*, int)>("SO1017");
    bool some = false;
    // The numbers go past the walls of a plain room, up to 99, so that refused numbers are
    // compared as well as accepted ones.
    for (LONG wall : {0, 1, 2, 3, 4, 5, 6, 7, 99}) {
        // The buffer is shared by all rounds. Emptying it keeps the list of one wall from being
        // taken for that of the next if the engine writes nothing.
        against[0] = 0;
        const int ok = wallList(id_, wall, 400, against, sizeof against);
        // When the engine refuses the wall, the wrapper must give an empty text, whatever is in
        // the engine's buffer.
        EXPECT_EQ(Text(u"ObjectsAgainstWallGetList", {L(id_), L(wall), L(400)}), ok ? against : "")
            << wall;
        some = some || (ok && against[0]);
    }
    // At least one wall must have given a list; otherwise the loop could pass with empty texts on
    // both sides throughout.
    EXPECT_TRUE(some);
}

// ---- headings and suppliers ----

TEST_F(SceneInformation, HeadingListsCountFromOneAndZeroIsEveryHeading) {
    // Three units of the same reference, so that the factorized lists further down have something
    // to merge.
    for (int x : {300, 900, 1500})
        ASSERT_GE(Place(x), 0);
    // The engine functions come in two like groups, one for objects and one for parents: a count,
    // the id at an index, and how many objects were merged into that entry.
    auto objects = Engine<int (*)(int32_t, int, int)>("SH0000");
    auto objectId = Engine<int (*)(int32_t, int, int, int)>("SH0001");
    auto objectMerged = Engine<int (*)(int32_t, int, int, int)>("SH0002");
    auto parents = Engine<int (*)(int32_t, int, int)>("SH1000");
    auto parentId = Engine<int (*)(int32_t, int, int, int)>("SH1001");
    auto parentMerged = Engine<int (*)(int32_t, int, int, int)>("SH1002");
    // Heading 0 becomes -1 for the engine, which takes it as all headings together.
    EXPECT_EQ(Long(u"HeadingGetObjectsNb", {L(id_), L(0), B(false)}), 3)
        << "the units of all headings";
    EXPECT_EQ(Long(u"HeadingGetParentsNb", {L(id_), L(0), B(false)}), 3);
    // Heading -2 becomes -3 for the engine. Its list also holds the parts of the units, so it must
    // be longer than the three units themselves.
    EXPECT_GT(Long(u"HeadingGetObjectsNb", {L(id_), L(-2), B(false)}), 3)
        << "their constituents too";
    for (LONG heading : {0, -1, -2, 1, 5}) {
        for (bool factorized : {false, true}) {
            SCOPED_TRACE(testing::Message() << heading << " " << factorized);
            // Headings and ranks both move down by one on the way to the engine: heading 1 with
            // rank 2 is heading 0 with index 1. The special headings move too, so -1 becomes -2.
            const int h = int(heading) - 1, f = factorized ? 1 : 0;
            const int n = objects(id_, h, f);
            EXPECT_EQ(Long(u"HeadingGetObjectsNb", {L(id_), L(heading), B(factorized)}), n);
            EXPECT_EQ(Long(u"HeadingGetParentsNb", {L(id_), L(heading), B(factorized)}),
                      parents(id_, h, f));
            // The ranks run from 0 to n + 1, one beyond each end of the valid 1 to n, so the
            // engine is asked for indexes -1 to n and the answers for ranks outside the list are
            // compared too. The bound comes from the objects' count and serves the parents' list
            // as well.
            for (LONG rank = 0; rank <= n + 1; ++rank) {
                const int r = int(rank) - 1;
                EXPECT_EQ(Long(u"HeadingGetObjectId", {L(id_), L(heading), B(factorized), L(rank)}),
                          objectId(id_, h, f, r));
                EXPECT_EQ(Long(u"HeadingGetObjectOccurrencesNb",
                               {L(id_), L(heading), B(factorized), L(rank)}),
                          objectMerged(id_, h, f, r));
                EXPECT_EQ(Long(u"HeadingGetParentId", {L(id_), L(heading), B(factorized), L(rank)}),
                          parentId(id_, h, f, r));
                EXPECT_EQ(Long(u"HeadingGetParentOccurrencesNb",
                               {L(id_), L(heading), B(factorized), L(rank)}),
                          parentMerged(id_, h, f, r));
            }
        }
    }
    // A fixed value beside the comparisons above: rank 0 is no entry and answers -1.
    EXPECT_EQ(Long(u"HeadingGetObjectId", {L(id_), L(0), B(false), L(0)}), -1);
    // Three like units merge into one entry counted three times.
    EXPECT_EQ(Long(u"HeadingGetParentsNb", {L(id_), L(0), B(true)}), 1);
    EXPECT_EQ(Long(u"HeadingGetParentOccurrencesNb", {L(id_), L(0), B(true), L(1)}), 3);
}

// A run of the demo's articles along the wall, read through the automation class: each line's
// unit price with VAT is the price list's, to the cent, and the scene's total their sum. The
// demo's lists give retail prices, VAT included.
TEST_F(SceneInformation, AStraightRunReadsThePriceListsPricesToTheCent) {
    // The engine is called directly because the fixture's Place knows a single reference, and this
    // run needs five.
    auto place = Engine<PlaceFn>("SE1012");
    const struct {
        // The listed prices add up to the total expected at the end: 295.50 + 189.00 + 349.00 +
        // 499.00 + 699.00 = 2031.50. A change to one row must be carried into that total.
        const char *reference, *listed;
    } run[] = {{"MB1P060", "295.50"}, {"EVIER", "189.00"}, {"PLAQUE", "349.00"},
               {"FOUR", "499.00"},    {"FRIGO", "699.00"}};
    // The engine's text may have a decimal comma; it is turned into a point so that the prices can
    // be compared as texts, to the last digit.
    auto number = [](std::string text) {
        std::replace(text.begin(), text.end(), ',', '.');
        return text;
    };
    int x = 0;
    for (const auto& a : run) {
        SCOPED_TRACE(a.reference);
        // x grows inside the argument list, before the value is passed, so the first article goes
        // to 1000 and the fifth to 5000.
        const LONG id =
            place(id_, "DEMO.CAT", a.reference, 0, -1, -1, -1, x += 1000, 300, 0, -1, 0.0, 0, 0, 0);
        ASSERT_GE(id, 0);
        EXPECT_EQ(number(Text(u"ObjectGetKeywordInfo",
                              {L(id_), L(id), S("@Object.SellingUnitPriceVATIncl(-2)")})),
                  a.listed);
    }
    EXPECT_EQ(number(Text(u"SceneGetKeywordInfo",
                          {L(id_), S("@Scene.NetTotalSellingPriceVATIncl(-2)")})),
              "2031.50");
}

// A session whose configuration names two headings: their discounts and the scene's.
TEST_F(SceneInformation, HeadingDiscountsOfAHeadingAndOfTheScene) {
    // The session needs its own configuration file. It is the installation's SPACE.INI with the
    // headings section exchanged, so everything else stays as in the other tests.
    const std::string ini = EngineFile("HEADINGS.INI");
    // The installation's own headings give way to these two.
    std::string config = ReadFile(EngineFile("SPACE.INI"));
    const size_t own = config.find("[Headings]");
    // The section is cut from its title up to the line break before the next section. If it is the
    // last one, the search gives npos, and the count is then larger than what is left, so erase
    // stops at the end of the text.
    if (own != std::string::npos) config.erase(own, config.find("\n[", own + 1) - own);
    testsupport::WriteHostFile(ini, config + "\n[Headings]\nHeading1=Meubles, -1\n"
                                           "Heading2=Electroménager, -1\n");
    // The destructor deletes the file on every way out of the test, including the early return of
    // a failed ASSERT, so later tests do not find it.
    struct Remove {
        std::string file;
        ~Remove() { std::filesystem::remove(file); }
    } remove{ini};
    // The configuration file must be written before this call, which names it; 0 means that no
    // session was started.
    const LONG session = StartSession(appli_, "HEADINGS.INI");
    ASSERT_NE(session, 0);
    NewScene(session);
    // The second argument sends the unit to the new session; without it the unit would land in the
    // fixture's own scene.
    const LONG unit = Place(300, session);
    ASSERT_GE(unit, 0);
    ASSERT_TRUE(Bool(u"SceneUpdatePrices", {L(session)})) << "takes the headings again";

    // A discount set is held by its heading (the scene's by the scene): the unit's line keeps
    // its price, and the totals take each discount off once, the heading's then the scene's,
    // to the cent; so do the heading's corrected net and the wrapper's own total methods.
    auto amount = [&](const char* keyword, LONG id) {
        // A negative id asks for a keyword of the scene, another for one of that object. The comma
        // is exchanged because atof is to read a decimal point. A text that is no number would
        // give 0, which the check on the line's price below catches.
        std::string text = id < 0 ? Text(u"SceneGetKeywordInfo", {L(session), S(keyword)})
                                  : Text(u"ObjectGetKeywordInfo", {L(session), L(id), S(keyword)});
        std::replace(text.begin(), text.end(), ',', '.');
        return std::atof(text.c_str());
    };
    // The price before any discount is the base of all the figures that follow, so it has to be
    // read before the first HeadingSetInfo.
    const double line = amount("@Object.SellingTotalPriceVATIncl(2)", unit);
    ASSERT_GT(line, 0);
    // HeadingSetInfo counts headings from 0, unlike the HeadingGet lists, where 0 means every
    // heading. Here 0 is the first heading with 7 %, 1 the second with 2.5 %, and -1 the scene
    // with 5 %.
    ASSERT_TRUE(Bool(u"HeadingSetInfo", {L(session), L(0), S("7"), L(0)}));
    ASSERT_TRUE(Bool(u"HeadingSetInfo", {L(session), L(1), S("2.5"), L(0)}));
    ASSERT_TRUE(Bool(u"HeadingSetInfo", {L(session), L(-1), S("5"), L(0)}));
    EXPECT_DOUBLE_EQ(amount("@Object.SellingTotalPriceVATIncl(2)", unit), line);
    EXPECT_DOUBLE_EQ(amount("@Scene.TotalSellingPriceVATIncl(2)", -1), line);
    // Each step is rounded to the cent, the heading's discount first. For a line of 100.00 the
    // heading's net is 93.00, the scene's discount on it 4.65, and the net 88.35. Adding the
    // percentages would give 88.00, so the order and the separate steps matter.
    const double heading = std::round(line * 0.93 * 100) / 100;
    const double net = heading - std::round(heading * 0.05 * 100) / 100;
    // The tolerance lets the result differ by one cent, with a little more for the binary form of
    // the numbers, since halves of a cent may round either way.
    EXPECT_NEAR(amount("@Scene.NetTotalSellingPriceVATIncl(2)", -1), net, 0.0101);
    // The heading's net takes off its own 7 % only; the corrected net below also takes off the
    // scene's 5 %.
    EXPECT_NEAR(amount("@Heading.NetTotalSellingPriceVATIncl(1,1,2)", -1), heading, 0.0101);
    EXPECT_NEAR(amount("@Heading.CorrectedNetTotalSellingPriceVATIncl(1,2,2)", -1), net, 0.0101)
        << "the scene's discount once";
    // The heading goes to this engine function unchanged, not lowered by one as for the object and
    // parent lists.
    auto info = Engine<int (*)(int32_t, int, int, char*, int)>("SH0003");
    char text[64] = {};
    // The second heading holds nothing yet: it keeps its discount for what it will hold.
    const std::map<LONG, double> set = {{0, 7}, {1, 2.5}, {-1, 5}};
    for (LONG heading : {0, 1, -1}) {
        SCOPED_TRACE(heading);
        // The engine must accept all three headings, including the second, which has no unit in
        // it; the text it gives is then compared with the wrapper's.
        ASSERT_EQ(info(session, int(heading), 0, text, sizeof text), 1);
        const std::string read = Text(u"HeadingGetInfo", {L(session), L(heading), L(0)});
        EXPECT_EQ(read, text);
        std::string dotted = read;
        std::replace(dotted.begin(), dotted.end(), ',', '.');
        // Exact comparison is sound here, since 7, 2.5 and 5 have exact binary forms. The comma
        // was exchanged above because stod might otherwise stop at it and read 2.5 as 2.
        EXPECT_DOUBLE_EQ(std::stod(dotted), set.at(heading)) << read << ": read back as set";
        EXPECT_EQ(Text(u"HeadingGetInfo", {L(session), L(heading), L(5)}), "") << "no such id";
    }
    EXPECT_EQ(Text(u"HeadingGetInfo", {L(session), L(2), L(0)}), "") << "no third heading";
    // One fault in each row: a text that is no number, an empty text, an id that cannot be set,
    // and a heading beyond the two configured. The rows are ints and a C string alike, so that all
    // the tuples have one type, as the list requires.
    for (const auto& bad : {std::make_tuple(0, "abc", 0), std::make_tuple(0, "", 0),
                            std::make_tuple(0, "5", 2), std::make_tuple(2, "5", 0)}) {
        EXPECT_FALSE(Bool(u"HeadingSetInfo", {L(session), L(std::get<0>(bad)), S(std::get<1>(bad)),
                                              L(std::get<2>(bad))}));
    }
}

// The wrapper accepts a supplier as a number or as a text, while the engine takes text only. A
// number must therefore reach the engine as its decimal digits, -7 as "-7", and must not be taken
// for a pointer to a text.
TEST_F(SceneInformation, SuppliersAreNamedByTheNumbersDecimalText) {
    for (int x : {300, 900})
        ASSERT_GE(Place(x), 0);
    // After the supplier's text come the heading, counted from 0 with -1 for all, and the
    // factorized flag; the second function also takes an index into the list.
    auto count = Engine<int (*)(int32_t, const char*, int, int)>("SSP000");
    auto entry = Engine<int (*)(int32_t, const char*, int, int, int)>("SSP001");
    ASSERT_EQ(count(id_, "VELTURA", -1, 0), 2) << "the units' supplier";
    // Numbers as large as addresses are texts to the engine all the same.
    for (LONG supplier : {LONG(0), LONG(42), LONG(-7), LONG(0x7FFF0000)}) {
        // This is the text the wrapper is expected to make from the number, used for the engine's
        // side of both comparisons.
        const std::string text = std::to_string(supplier);
        for (LONG heading : {0, -1, 1}) {
            EXPECT_EQ(Long(u"SupplierGetObjectsNb", {L(id_), L(supplier), L(heading), B(true)}),
                      count(id_, text.c_str(), int(heading) - 1, 1));
            // Rank 1 of the wrapper is index 0 of the engine, and the heading is lowered by one as
            // in the heading lists.
            EXPECT_EQ(
                Long(u"SupplierGetObjectId", {L(id_), L(supplier), L(heading), B(false), L(1)}),
                entry(id_, text.c_str(), int(heading) - 1, 0, 0));
        }
    }
    // The supplier as the object information names it: its identifier text, in any case.
    for (const char* supplier : {"VELTURA", "veltura"}) {
        // Both spellings must find the two units; the entry below is compared with the engine's
        // answer for the upper-case spelling in both rounds.
        EXPECT_EQ(Long(u"SupplierGetObjectsNb", {L(id_), S(supplier), L(0), B(false)}), 2)
            << supplier;
        EXPECT_EQ(Long(u"SupplierGetObjectId", {L(id_), S(supplier), L(0), B(false), L(1)}),
                  entry(id_, "VELTURA", -1, 0, 0));
    }
    // A supplier that none of the placed units has gives a count of 0.
    EXPECT_EQ(Long(u"SupplierGetObjectsNb", {L(id_), S("ELECTRA"), L(0), B(false)}), 0);
}

// ---- generics ----

TEST_F(SceneInformation, GenericsAreAddedInsertedRenamedAndDeleted) {
    // Generics are counted from 1. A new scene has none, so even rank 1 gives an empty name.
    EXPECT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), 0);
    EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(1)}), "");
    ASSERT_TRUE(Bool(u"SceneAddGeneric", {L(id_), S("DEMO.CAT")}));
    // Inserting at rank 1 moves the generic that was there to rank 2, as the two names below show.
    ASSERT_TRUE(Bool(u"SceneInsertGeneric", {L(id_), L(1), S("DEMO2.CAT")}));
    EXPECT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), 2);
    EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(1)}), "DEMO2.CAT");
    EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(2)}), "DEMO.CAT");
    // With two generics, the ranks just outside 1 to 2 and a negative one give an empty name.
    for (LONG rank : {0, 3, -1})
        EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(rank)}), "") << rank;
    ASSERT_TRUE(Bool(u"GenericSetCatalogFileName", {L(id_), L(1), S("DEMO.CAT")}));
    EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(1)}), "DEMO.CAT");
    // Two separate reasons for a refusal: a catalogue file that does not exist at a valid rank,
    // and an existing catalogue at a rank beyond the last.
    EXPECT_FALSE(Bool(u"GenericSetCatalogFileName", {L(id_), L(1), S("MISSING.CAT")}));
    EXPECT_FALSE(Bool(u"GenericSetCatalogFileName", {L(id_), L(3), S("DEMO2.CAT")}));
    ASSERT_TRUE(Bool(u"SceneDeleteGeneric", {L(id_), L(2)}));
    EXPECT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), 1);
    // The same call succeeded two lines earlier; now one generic is left, so rank 2 no longer
    // exists.
    EXPECT_FALSE(Bool(u"SceneDeleteGeneric", {L(id_), L(2)}));
    // A generic that an object uses stays, and keeps its catalogue.
    ASSERT_GE(Place(300), 0);
    // The first generic already names DEMO.CAT, yet placing a unit adds another, named "DEMO"
    // without the extension. That difference is what tells the two apart below.
    const LONG n = Long(u"SceneGetGenericsNb", {L(id_)});
    ASSERT_EQ(n, 2) << "the placing made a generic of its own";
    // The rank of the generic in use is looked up by its name instead of being assumed; the ASSERT
    // on the next line covers the case where neither rank has it.
    const LONG used = Text(u"GenericGetCatalogFileName", {L(id_), L(2)}) == "DEMO" ? 2 : 1;
    ASSERT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(used)}), "DEMO");
    EXPECT_FALSE(Bool(u"SceneDeleteGeneric", {L(id_), L(used)}));
    EXPECT_FALSE(Bool(u"GenericSetCatalogFileName", {L(id_), L(used), S("DEMO2.CAT")}));
    // The refusals must also have changed nothing: the same number of generics and the same
    // catalogue name.
    EXPECT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), n);
    EXPECT_EQ(Text(u"GenericGetCatalogFileName", {L(id_), L(used)}), "DEMO");
    // With ranks 1 and 2, 3 - used is the other one. No object uses it, so it can be deleted,
    // which shows that the refusal above came from the use and not from the placing as such.
    ASSERT_TRUE(Bool(u"SceneDeleteGeneric", {L(id_), L(3 - used)}));
    EXPECT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), 1);
}

// A configuration has two lists with ";;" between them: the finish types, then the choice made for
// each, in the same order. GenericModifyFinishesConfig changes one choice and returns the result;
// its last argument says whether the generic keeps it.
TEST_F(SceneInformation, FinishesOfAGenericAreReadChangedAndTried) {
    ASSERT_TRUE(Bool(u"SceneAddGeneric", {L(id_), S("DEMO.CAT")}));
    EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(1)}), ";;") << "no model chosen yet";
    EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(2)}), "");
    // Modify 0: the configuration the change would give, the generic as it was; the list given
    // does not change the answer.
    for (const char* list : {"", "3,3,3", "anything at all"}) {
        EXPECT_EQ(
            Text(u"GenericModifyFinishesConfig", {L(id_), L(1), S(list), L(1), L(1), B(false)}),
            "-1,10000,10001,10002;;1,0,0,0")
            << list;
        // The trial must leave the generic without a choice, in every round, although the answer
        // spelled out a full configuration.
        EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(1)}), ";;");
    }
    EXPECT_EQ(Text(u"GenericModifyFinishesConfig", {L(id_), L(1), S(""), L(1), L(2), B(true)}),
              "-1,10000,10001,10002;;2,0,0,0");
    EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(1)}), "-1,10000,10001,10002;;2,0,0,0");
    EXPECT_EQ(Text(u"GenericModifyFinishesConfig", {L(id_), L(1), S(""), L(2), L(2), B(false)}),
              "-1,10000,10001,10002;;2,2,0,0");
    // The stored configuration is still 2,0,0,0, without the tried change.
    EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(1)}), "-1,10000,10001,10002;;2,0,0,0");
    // Setting takes the choices alone; the types on the left of ";;" are there when the
    // configuration is read back.
    ASSERT_TRUE(Bool(u"GenericSetFinishesConfig", {L(id_), L(1), S("0,1,1,1")}));
    EXPECT_EQ(Text(u"GenericGetFinishesConfig", {L(id_), L(1)}), "-1,10000,10001,10002;;0,1,1,1");
    // There is one generic, so rank 2 is refused when setting and gives an empty text when
    // modifying, even with the flag that stores the change.
    EXPECT_FALSE(Bool(u"GenericSetFinishesConfig", {L(id_), L(2), S("1")}));
    EXPECT_EQ(Text(u"GenericModifyFinishesConfig", {L(id_), L(2), S(""), L(1), L(1), B(true)}), "");

    // Through the table: the caller's list comes back as it was given.
    Orvantis::_Scene* early = Early();
    ASSERT_NE(early, nullptr);
    LONG session = id_, generic = 1, line = 2, finish = 0;
    VARIANT_BOOL modify = VARIANT_FALSE;
    BSTR list = SysAllocString(u"5,5");
    BSTR answer = nullptr;
    ASSERT_EQ(early->GenericModifyFinishesConfig(&session, &generic, &list, &line, &finish, &modify,
                                                 &answer),
              S_OK);
    EXPECT_EQ(platform::com::AnsiFromBstr(answer), "-1,10000,10001,10002;;0,0,1,1");
    // The list is passed by address too, so the method could put another string in its place; the
    // caller must find its own text there.
    EXPECT_EQ(std::u16string(list), u"5,5");
    // Both strings belong to the caller: the answer because it was returned, the list because it
    // was allocated here.
    SysFreeString(answer);
    SysFreeString(list);
    early->Release();
}

// The demo catalogue's model and its three finish types, names as its dictionary keys them.
constexpr const char* kDemoTypes = "Modèle|Coloris façade|Caissons|Poignées|";
// Each entry is a code and a name with a semicolon between them. The bars at both ends let Marked
// find the first entry like the others, and make a double bar where two parts are joined.
constexpr const char* kModels = "|ALBA;Alba|RIVOLI;Rivoli|SIENNE;Sienne|";
constexpr const char* kFronts = "|BLANC;Blanc laqué|CHENE;Chêne naturel|GRIS;Gris anthracite|";
constexpr const char* kCarcasses = "|CBLANC;Caisson blanc|CCHENE;Caisson chêne|";
constexpr const char* kHandles = "|BARRE;Poignée barre|BOUTON;Bouton rond|";

// The chosen finish of each part marked.
std::string Marked(std::string part, const char* code) {
    // The code is searched with its bar and semicolon, so "BLANC" does not match inside "CBLANC".
    // The mark goes between the bar and the code: "|ALBA;Alba|RIVOLI;Rivoli|" becomes
    // "|ALBA;Alba|&RIVOLI;Rivoli|". The code must be in the list, or the mark would land at the
    // very start.
    part.insert(part.find(std::string("|") + code + ";") + 1, "&");
    return part;
}

// The expanded text is the names of the types followed by one list of finishes for each type, with
// the chosen entry marked. The expected text is put together from the constants above and then
// compared for several generics, several configurations and three ways of calling.
TEST_F(SceneInformation, ExpandedFinishesNameEveryFinishAndMarkTheChosenOnes) {
    ASSERT_TRUE(Bool(u"SceneAddGeneric", {L(id_), S("DEMO.CAT")}));
    // Choices count from 0 within each list: 1 is the second model, 0 the first front, 1 the
    // second carcass and 0 the first handle. These are the entries marked in the expected text
    // below.
    ASSERT_TRUE(Bool(u"GenericSetFinishesConfig", {L(id_), L(1), S("1,0,1,0")}));
    const std::string config = Text(u"GenericGetFinishesConfig", {L(id_), L(1)});
    ASSERT_EQ(config, "-1,10000,10001,10002;;1,0,1,0");
    const std::string expected = std::string(kDemoTypes) + Marked(kModels, "RIVOLI") +
                                 Marked(kFronts, "BLANC") + Marked(kCarcasses, "CCHENE") +
                                 Marked(kHandles, "BARRE");
    EXPECT_EQ(Text(u"GenericGetExpandedFinishesConfig", {L(id_), L(1), S(config)}), expected);
    // The configuration given is what is spelled out, whatever the generic holds.
    EXPECT_EQ(Text(u"GenericGetExpandedFinishesConfig", {L(id_), L(1), S("10000,10002;;2,-1")}),
              "Coloris façade|Poignées|" + Marked(kFronts, "GRIS") + kHandles);
    // A generic a placing made is named without an extension: its ".cat" file is read.
    ASSERT_GE(Place(300), 0);
    ASSERT_EQ(Long(u"SceneGetGenericsNb", {L(id_)}), 2);
    LONG placed = 0;
    // The generic made by the placing is found by its name without extension; if neither rank has
    // it, placed stays 0 and the next check stops the test.
    for (LONG g : {1, 2})
        if (Text(u"GenericGetCatalogFileName", {L(id_), L(g)}) == "DEMO") placed = g;
    ASSERT_NE(placed, 0) << "the placing's generic";
    EXPECT_EQ(Text(u"GenericGetExpandedFinishesConfig", {L(id_), L(placed), S(config)}), expected);

    // Configurations that are not of the form a generic's is read in, and generics that are
    // none, answer "".
    for (const char* bad : {"", ";;", "-1,10000", "-1,10000;;1", "-1,x;;1,0", "-1;;1;;1",
                            "-1,,10000;;1,0,0", "40000;;0", "-1,10000;1,0"}) {
        // Among these are two types with one choice, an entry that is not a number, an empty
        // entry, ";;" given twice, and a single semicolon where two are needed. The text of a
        // generic without a choice, ";;", has nothing to expand either.
        EXPECT_EQ(Text(u"GenericGetExpandedFinishesConfig", {L(id_), L(1), S(bad)}), "") << bad;
    }
    // Here the configuration is a good one, so the empty answer comes from the rank alone; the
    // scene has generics 1 and 2.
    for (LONG g : {0, 3, -1})
        EXPECT_EQ(Text(u"GenericGetExpandedFinishesConfig", {L(id_), L(g), S(config)}), "") << g;

    // By DISPID and through the table alike.
    Answer byId = InvokeId(scene_, DISPID(0x60030732), {L(id_), L(1), S(config)});
    // The status is checked before the text, since there is an answer to read only if the call
    // went through.
    ASSERT_EQ(byId.hr, S_OK);
    EXPECT_EQ(byId.Text(), expected);
    Orvantis::_Scene* early = Early();
    ASSERT_NE(early, nullptr);
    LONG session = id_, generic = 1;
    // The text goes through the same conversion as the answer, in the opposite direction, which
    // matters for the accented names that come back.
    BSTR given = platform::com::BstrFromAnsi(config);
    BSTR answer = nullptr;
    ASSERT_EQ(early->GenericGetExpandedFinishesConfig(&session, &generic, &given, &answer), S_OK);
    EXPECT_EQ(platform::com::AnsiFromBstr(answer), expected);
    // The caller frees the string it received as well as the one it made, and then gives back the
    // reference taken by Early.
    SysFreeString(answer);
    SysFreeString(given);
    early->Release();
}

// Each file here is one that cannot be loaded: one that is missing, one whose content is not a
// layer set, and no name at all. The answer must be the engine's and must also be 0, so that
// agreement on some other value would not pass.
TEST_F(SceneInformation, LayerSetsAnswerWhatTheEngineDid) {
    auto apply = Engine<int (*)(int32_t, const char*, const char*)>("SS0010");
    const std::string damaged = EngineFile("damaged.lay");
    // The file must exist before the loop, or this case would only repeat that of the missing
    // file.
    testsupport::WriteHostFile(damaged, "not a layers file");
    for (const std::string& file : {EngineFile("missing.lay"), damaged, std::string()}) {
        EXPECT_EQ(Long(u"LayersSetLoad", {L(id_), S(file), S("Cuisine")}),
                  apply(id_, file.c_str(), "Cuisine"))
            << file;
        EXPECT_EQ(Long(u"LayersSetLoad", {L(id_), S(file), S("Cuisine")}), 0) << file;
    }
    std::filesystem::remove(damaged);
}

// Every method of the group on a session that is gone: nothing done, and the failure values.
TEST_F(SceneInformation, ASessionThatIsGoneAnswersTheFailureValues) {
    // No session is closed for this: the id is the live one moved by 0x10000, and the live session
    // stays open during the calls.
    const LONG gone = id_ + 0x10000;
    // Each row pairs a method with a function that builds its arguments for a given session.
    // Lambdas without captures convert to plain function pointers, and the VARIANTs are made only
    // when the row's turn comes.
    const struct {
        const char16_t* method;
        std::vector<VARIANT> (*args)(LONG);
    } kBools[] = {
        {u"SceneBuild", [](LONG s) { return std::vector<VARIANT>{L(s)}; }},
        {u"SceneSetKeywordInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("x"), S("@Base.CustomerName()")};
         }},
        {u"SceneSetCustomInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("x"), S("k")};
         }},
        {u"SceneDeleteGeneric",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"SceneAddGeneric",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("DEMO.CAT")};
         }},
        {u"SceneInsertGeneric",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), S("DEMO.CAT")};
         }},
        {u"SceneAddShape",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("0,0,0,0")};
         }},
        {u"SceneSetShape",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), S("0,0,0,0")};
         }},
        {u"SceneDeleteShape",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"SceneDeleteAllShapes", [](LONG s) { return std::vector<VARIANT>{L(s)}; }},
        {u"SceneSetActiveShapeRank",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"SceneSetInfo",
         [](LONG s) {
             // The same value and field are accepted on a live session in the test of the
             // information fields, so the refusal here is due to the session.
             return std::vector<VARIANT>{L(s), S("1"), L(0)};
         }},
        {u"SceneUpdatePrices", [](LONG s) { return std::vector<VARIANT>{L(s)}; }},
        {u"GenericSetCatalogFileName",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), S("DEMO.CAT")};
         }},
        {u"GenericSetFinishesConfig",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), S("1")};
         }},
        {u"HeadingSetInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(-1), S("5"), L(0)};
         }},
        {u"IsLoaded", [](LONG s) { return std::vector<VARIANT>{L(s)}; }},
    };
    // The failure is carried by the returned value alone: the call itself must still end with
    // S_OK, so a script gets False and not a run-time error.
    for (const auto& k : kBools) {
        Answer a = Call(scene_, k.method, k.args(gone));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        EXPECT_EQ(a.Bool(), VARIANT_FALSE) << std::string(k.method, k.method + 20);
    }
    // The failure value differs by the kind of answer: -1 where an object's id is asked for, and 0
    // for counts, ranks, increments and the layer set.
    const struct {
        const char16_t* method;
        std::vector<VARIANT> (*args)(LONG);
        LONG failure;
    } kLongs[] = {
        {u"SceneGetObjectsNb", [](LONG s) { return std::vector<VARIANT>{L(s)}; }, 0},
        {u"SceneGetObjectId",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         },
         -1},
        {u"SceneGetGenericsNb", [](LONG s) { return std::vector<VARIANT>{L(s)}; }, 0},
        {u"SceneGetShapesNb", [](LONG s) { return std::vector<VARIANT>{L(s)}; }, 0},
        {u"SceneGetActiveShapeRank", [](LONG s) { return std::vector<VARIANT>{L(s)}; }, 0},
        {u"SceneValueToIncrements",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("12")};
         },
         0},
        {u"HeadingGetObjectsNb",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false)};
         },
         0},
        {u"HeadingGetObjectId",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false), L(1)};
         },
         -1},
        {u"HeadingGetObjectOccurrencesNb",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false), L(1)};
         },
         0},
        {u"HeadingGetParentsNb",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false)};
         },
         0},
        {u"HeadingGetParentId",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false), L(1)};
         },
         -1},
        {u"HeadingGetParentOccurrencesNb",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0), B(false), L(1)};
         },
         0},
        {u"SupplierGetObjectsNb",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), L(0), B(false)};
         },
         0},
        {u"SupplierGetObjectId",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), L(0), B(false), L(1)};
         },
         -1},
        {u"LayersSetLoad",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("a.lay"), S("A")};
         },
         0},
        {u"GetPointedObject",
         [](LONG s) { return std::vector<VARIANT>{L(s), L(100), L(100), L(5), L(5), L(-1)}; }, -1},
    };
    for (const auto& k : kLongs) {
        Answer a = Call(scene_, k.method, k.args(gone));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        EXPECT_EQ(a.Long(), k.failure) << std::string(k.method, k.method + 20);
    }
    // Methods that return text answer an empty one. Several rows ask for something that is not
    // empty on a live session, such as the scene's width or field 2, so an empty text here means
    // that the session was refused.
    const struct {
        const char16_t* method;
        std::vector<VARIANT> (*args)(LONG);
    } kTexts[] = {
        {u"SceneGetKeywordInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("@Scene.Width()")};
         }},
        {u"SceneGetCustomInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), S("")};
         }},
        {u"SceneGetScript",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(0)};
         }},
        {u"SceneGetShape",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"SceneGetInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(2)};
         }},
        {u"SceneIncrementsToValue",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(12)};
         }},
        {u"GenericGetCatalogFileName",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"HeadingGetInfo",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(-1), L(0)};
         }},
        {u"ObjectsAgainstWallGetList",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), L(100)};
         }},
        {u"GenericGetFinishesConfig",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1)};
         }},
        {u"GenericModifyFinishesConfig",
         [](LONG s) { return std::vector<VARIANT>{L(s), L(1), S(""), L(1), L(1), B(true)}; }},
        {u"GenericGetExpandedFinishesConfig",
         [](LONG s) {
             return std::vector<VARIANT>{L(s), L(1), S("-1;;1")};
         }},
    };
    for (const auto& k : kTexts) {
        Answer a = Call(scene_, k.method, k.args(gone));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        EXPECT_EQ(a.Text(), "") << std::string(k.method, k.method + 20);
    }
}

// ---- by DISPID and through the dual table ----

TEST_F(SceneInformation, MethodsByDispatchIdAndThroughTheTable) {
    // The numeric ids are part of the interface: a client bound to them calls by number without
    // asking for the name. They are written out here so that a changed order of methods shows up
    // as a failure.
    Answer set = InvokeId(scene_, DISPID(0x6003070A), {L(id_), S("1"), L(1)});
    ASSERT_EQ(set.hr, S_OK);
    EXPECT_EQ(set.Bool(), VARIANT_TRUE);
    Answer got = InvokeId(scene_, DISPID(0x60030724), {L(id_), L(1)});
    EXPECT_EQ(got.Text(), "1");
    // No shape has been made yet, so the active rank is 0; the next line ties this number to the
    // method's name.
    EXPECT_EQ(InvokeId(scene_, DISPID(0x60030714), {L(id_)}).Long(), 0);
    // The name is given in lower case on purpose: names are looked up without regard to case.
    EXPECT_EQ(IdOf(scene_, u"scenegetactiveshaperank"), DISPID(0x60030714));
    EXPECT_EQ(IdOf(scene_, u"HeadingGetObjectsNb"), DISPID(0x60030716));

    Orvantis::_Scene* early = Early();
    ASSERT_NE(early, nullptr);
    // Arguments go by address and the result comes back through the last pointer, while the
    // HRESULT says only whether the call went through.
    LONG session = id_, rank = 0, info = 0, generic = 1;
    BSTR points = SysAllocString(u"0,0,0,0;500,0,0,0");
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(early->SceneAddShape(&session, &points, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(early->SceneGetActiveShapeRank(&session, &rank), S_OK);
    // The same shift as through IDispatch: the wrapper's rank is the engine's index plus one,
    // whichever shape is active after the addition.
    EXPECT_EQ(rank, Engine<int (*)(int32_t)>("SS2006")(id_) + 1);
    BSTR value = SysAllocString(u"1");
    ASSERT_EQ(early->SceneSetInfo(&session, &value, &info, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    BSTR read = nullptr;
    ASSERT_EQ(early->SceneGetInfo(&session, &info, &read), S_OK);
    EXPECT_EQ(std::u16string(read), u"1");
    // The session id of this one is passed by value.
    BSTR demo = SysAllocString(u"DEMO.CAT");
    // The generic must exist before its catalogue can be changed through the table. It starts as
    // DEMO2.CAT, so reading DEMO.CAT afterwards proves that the change took place.
    ASSERT_TRUE(Bool(u"SceneAddGeneric", {L(id_), S("DEMO2.CAT")}));
    ASSERT_EQ(early->GenericSetCatalogFileName(id_, &generic, &demo, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    BSTR name = nullptr;
    ASSERT_EQ(early->GenericGetCatalogFileName(&session, &generic, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"DEMO.CAT");
    // The count starts at -5, a value the method does not give, so the 0 checked below must have
    // been written by the call.
    LONG supplier = 42, heading = 0, count = -5;
    VARIANT_BOOL factorized = VARIANT_TRUE;
    ASSERT_EQ(early->SupplierGetObjectsNb(&session, &supplier, &heading, &factorized, &count),
              S_OK);
    EXPECT_EQ(count, 0);
    // All five strings are freed by the test, those it passed in and those it received, before the
    // interface reference is given back.
    for (BSTR b : {points, value, read, demo, name})
        SysFreeString(b);
    early->Release();
}

} // namespace
