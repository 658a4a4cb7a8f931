// The scene written as a block script: which objects become calls, the call's name and mark,
// the attributes with their units, angles and parametric forms, the room-corner frame, the
// outline with its arc control points, and the decimal separator put back afterwards.
#include "scene_build_util.h"
#include "scene_test_util.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts demo articles into a room, has GenerateScript write the scene as text, and compares that
// text, whole or line by line, with the expected calls. Most tests place an object with Put,
// change its stored record through UseObject and then call Script, which collects the output in a
// TextList of its own. The first generic, or without generics the first object met, decides the
// main catalogue; objects of other catalogues are marked and name theirs. The last two tests call
// GetScriptCoordText on a lone object, so they set the decimal separator themselves.
struct TextList : LSCHAR {
    TextList() { Create(64, 1); }
    ~TextList() { Destroy(); }
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;
    // Stops at the first zero byte or at count, whichever comes first, so a terminator held in the
    // list does not become part of the string. A list without items gives an empty string.
    std::string Text() const {
        const auto* p = static_cast<const char*>(UseItems());
        return p && count > 0 ? std::string(p, strnlen(p, size_t(count))) : std::string();
    }
};

// Empty text gives no lines, but text ending in a line break gives a last empty one: "a\r\n"
// becomes "a" and "". The tests that count lines therefore also notice a stray break at the end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (!text.empty()) {
        const size_t end = text.find("\r\n", from);
        out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 2;
    }
    return out;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

class SceneScriptTest : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so without this check the
        // next line could use a scene that was never made.
        if (HasFatalFailure()) return;
        // Half of this room is 2000 by 1500, which is what the expected X and Y values add to the
        // stored positions.
        s->room = POINT3D{4000, 3000, 2500, 0};
    }

    // An article of a catalogue at (x, y, z) turned by `degrees` in plan; its rank.
    int Put(const char* reference, int32_t x, int32_t y, int32_t z, double degrees = 0,
            const char* catalogue = "DEMO") {
        OBJECT o;
        o.Init();
        // An unknown reference gives -1 and adds nothing; callers assert a rank of at least 0
        // before using it.
        if (o.InitFromReference(catalogue, reference, 0, 0) != 1) return -1;
        // Stands alone, with neither host nor parent; tests that need a parent set it afterwards.
        o.host = o.parent = -1;
        o.pos.x = x;
        o.pos.y = y;
        o.pos.z = z;
        // Stored in radians and not brought into one turn, so tests can store -450 or 719.6
        // degrees and see how the writer handles them.
        o.angle = degrees * M_PI / 180.0;
        return AppendTestRecord(s, o, 100);
    }
    // A path stored with the object, as its outline.
    void SetPath(int rank, const std::vector<POINT3D>& points) {
        // Slot 0 holds the outline, and the size passed is a number of points, not of bytes.
        ASSERT_EQ(s->SetObjectExtraData(rank, 0, points.data(), int(points.size())), 1);
    }
    // Clears the whole field first: writing "MB(1" over "MB1P060" would otherwise leave "MB(1060".
    // The reference has to be shorter than the field.
    void SetReference(int rank, const char* reference) {
        char* field = s->UseObject(rank)->reference;
        std::memset(field, 0, sizeof(OBJECT::reference));
        std::memcpy(field, reference, std::strlen(reference));
    }
    std::string Script(int markAll = 0, int turnHalf = 0) {
        TextList out;
        // Success is 1 even when no object qualifies; the text is then simply empty, which the
        // tests of left-out objects rely on.
        EXPECT_EQ(s->GenerateScript(&out, markAll, turnHalf), 1);
        return out.Text();
    }
};

// ---- which objects are written ----

TEST_F(SceneScriptTest, MainCatalogueObjectAtAPlainPositionIsAPlainCall) {
    // X is 100 + 4000/2 = 2100 and Y is 200 + 3000/2 = 1700. Z gets no shift, and the angle of
    // zero is not written at all.
    ASSERT_GE(Put("MB1P060", 100, 200, 0), 0);
    // Written from the room's corner: half the room's width and depth are added.
    EXPECT_EQ(Script(), "MB1P060(X=2100, Y=1700, Z=0, L=600, P=580, H=720)");
}

// The first object makes DEMO the main catalogue, so only the second call gets the mark, the CAT
// attribute and the closing NL. Its place is moved like any other: -300 + 2000 = 1700 and 250 +
// 1500 = 1750.
TEST_F(SceneScriptTest, ObjectOfAnotherCatalogueIsMarkedAndNamesItsCatalogue) {
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    const int oven = Put("NFOUR", -300, 250, 900, 0, "DEMO2");
    ASSERT_GE(oven, 0);
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(Has(lines[0], "CAT")) << lines[0];
    EXPECT_FALSE(Has(lines[0], "NL")) << lines[0];
    // The topic and subtype bytes of the other catalogue's header follow its name.
    EXPECT_EQ(lines[1], "&NFOUR(CAT=DEMO2:1:2, X=1700, Y=1750, Z=900, L=595, P=560, H=595, NL)");
}

// A generic outranks the first object. With DEMO2 as the only generic, the DEMO unit placed first
// becomes the marked one and the DEMO2 oven the plain one.
TEST_F(SceneScriptTest, MainCatalogueIsTheFirstGenericsCatalogue) {
    ASSERT_GE(s->AppendGeneric("DEMO2"), 0);
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    ASSERT_GE(Put("NFOUR", 0, 0, 900, 0, "DEMO2"), 0);
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Has(lines[0], "&MB1P060(CAT=DEMO:")) << lines[0];
    EXPECT_TRUE(Has(lines[0], ", NL)")) << lines[0];
    // Searching backwards from position 0 can only match at the start, so this reads as "begins
    // with".
    EXPECT_EQ(lines[1].rfind("NFOUR(X=", 0), 0u) << lines[1];
}

// The outline alone makes the difference: the same oven without a path is written in the marked
// form.
TEST_F(SceneScriptTest, ObjectOfAnotherCatalogueWithAnOutlineIsLeftOut) {
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    const int oven = Put("NFOUR", 0, 0, 900, 0, "DEMO2");
    ASSERT_GE(oven, 0);
    SetPath(oven, {{0, 0, 0, 0}, {600, 0, 0, 0}});
    EXPECT_EQ(Lines(Script()).size(), 1u);
}

// Each of the eight characters on its own is enough to drop the object, and nothing is escaped or
// replaced. The minus sign and the point are allowed in a name.
TEST_F(SceneScriptTest, ReferencesHoldingScriptCharactersAreLeftOut) {
    const int r = Put("MB1P060", 0, 0, 0);
    ASSERT_GE(r, 0);
    for (const char* reference : {"MB(1", "MB)1", "MB[1", "MB]1", "MB+1", "MB/1", "MB{1", "MB}1"}) {
        SetReference(r, reference);
        EXPECT_EQ(Script(), "") << reference;
    }
    SetReference(r, "MB-1.A");
    EXPECT_EQ(Script().rfind("MB-1.A(", 0), 0u);
}

TEST_F(SceneScriptTest, OnlyPlacedPresentCataloguedArticlesAreWritten) {
    struct Case {
        const char* what;
        // Bits of stateOn are set first and those of stateOff cleared after; only the "not
        // catalogued" row clears anything.
        uint32_t stateOn, stateOff, flags2;
        uint8_t kind;
    };
    const Case cases[] = {
        {"deleted", kObjDeleted, 0, 0, OBJTYPE_STANDARD},
        {"removed by choice", kObjRemovedByChoice, 0, 0, OBJTYPE_STANDARD},
        {"absent through its parent", kObjAbsentThroughParent, 0, 0, OBJTYPE_STANDARD},
        {"typed constituent", kObjTypedConstituent, 0, 0, OBJTYPE_STANDARD},
        {"absent", 0, 0, kObj2Absent, OBJTYPE_STANDARD},
        {"absent under", 0, 0, kObj2AbsentUnder, OBJTYPE_STANDARD},
        {"constituent absent", 0, 0, 0x0400, OBJTYPE_STANDARD},
        {"not catalogued", 0, kObjCatalogued, 0, OBJTYPE_STANDARD},
        {"door", 0, 0, 0, OBJTYPE_DOOR},
        {"window", 0, 0, 0, OBJTYPE_WINDOW},
        {"recess", 0, 0, 0, OBJTYPE_RECESS},
    };
    // Each case gets a fresh object that is removed again, so the scene holds just the one under
    // test and no flag carries over to the next row.
    for (const Case& c : cases) {
        const int r = Put("MB1P060", 0, 0, 0);
        ASSERT_GE(r, 0);
        OBJECT* o = s->UseObject(r);
        o->state = (o->state | c.stateOn) & ~c.stateOff;
        o->flags2 |= c.flags2;
        o->kind = c.kind;
        EXPECT_EQ(Script(), "") << c.what;
        RemoveTestObject(s, r);
    }
    // The counterpart to the cases: the same article left unaltered is written, so the empty texts
    // above come from each row's change.
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    EXPECT_NE(Script(), "");
}

TEST_F(SceneScriptTest, ObjectWhoseCatalogueCannotBeOpenedIsLeftOutSilently) {
    const int lost = Put("MB1P060", 0, 0, 0);
    ASSERT_GE(lost, 0);
    OBJECT_StoreCatalogName(s->UseObject(lost)->catalog, "NOSUCHCAT");
    ASSERT_GE(Put("MB2P080", 0, 0, 0), 0);
    // Events are counted before the script is generated, so a message box raised on the way would
    // show as a higher count.
    const size_t events = platform::ui::Events().size();
    const std::vector<std::string> lines = Lines(Script());
    EXPECT_EQ(platform::ui::Events().size(), events) << "no message for a missing catalogue";
    // The first object met names the main catalogue even when it cannot be opened.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("&MB2P080(CAT=DEMO:", 0), 0u) << lines[0];
}

TEST_F(SceneScriptTest, ConstituentsFollowingTheirParentAreSkipped) {
    const int parent = Put("MB1P060", 0, 0, 0);
    const int part = Put("CAISSON", 0, 0, 0);
    const int deeper = Put("PLI240", 0, 0, 0);
    const int next = Put("MB2P080", 1000, 0, 0);
    ASSERT_GE(next, 0);
    // The parent has to carry this flag, and its constituents come right after it in the list.
    s->UseObject(parent)->state |= kObjHasConstituents;
    // Makes a chain: the carcass under the unit and the plinth under the carcass, so skipping must
    // reach below the first level. The parent field takes the other record's order, not its rank.
    for (const auto& [child, over] : {std::pair{part, parent}, std::pair{deeper, part}}) {
        s->UseObject(child)->state |= kObjComponent;
        s->UseObject(child)->parent = s->UseObject(over)->order;
    }
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("MB1P060(", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("MB2P080(", 0), 0u) << lines[1];
}

// ---- the call's name ----

TEST_F(SceneScriptTest, MarkAllMarksEveryCallAfterTheFirstAndHiddenOnesWithBang) {
    // With markAll set the first call stays plain and without NL, while the following ones are
    // marked; a hidden object gets an exclamation mark in place of the ampersand.
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    ASSERT_GE(Put("MB2P080", 0, 0, 0), 0);
    const int hidden = Put("MB1P045", 0, 0, 0);
    ASSERT_GE(hidden, 0);
    s->UseObject(hidden)->state |= kObjHidden;
    std::vector<std::string> lines = Lines(Script(1));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("MB1P060(", 0), 0u) << lines[0];
    EXPECT_FALSE(Has(lines[0], "NL")) << lines[0];
    EXPECT_EQ(lines[1].rfind("&MB2P080(", 0), 0u) << lines[1];
    EXPECT_TRUE(Has(lines[1], ", NL)")) << lines[1];
    EXPECT_EQ(lines[2].rfind("!MB1P045(", 0), 0u) << lines[2];
    // Without markAll, an unmarked hidden object keeps its plain name.
    lines = Lines(Script(0));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].rfind("MB1P045(", 0), 0u) << lines[2];
}

// Placing itself marks an object even when it is of the main catalogue and markAll is 0. NL comes
// with the mark, but CAT does not, since the catalogue is the main one.
TEST_F(SceneScriptTest, ObjectThatPlacesItselfIsMarked) {
    const int r = Put("MB1P060", 0, 0, 0);
    ASSERT_GE(r, 0);
    s->UseObject(r)->blockFlags |= 0x0020;
    s->UseObject(r)->blockFlags3 |= 0x0001;
    // Asserted first, so that if these two bits stopped giving an object its own placement, the
    // test would fail here and not in the text.
    ASSERT_EQ(s->UseObject(r)->HasOwnPlacement(), 1);
    const std::string script = Script();
    EXPECT_EQ(script.rfind("&MB1P060(", 0), 0u) << script;
    EXPECT_TRUE(Has(script, ", NL)")) << script;
    EXPECT_FALSE(Has(script, "CAT")) << script;
}

// ---- attributes ----

TEST_F(SceneScriptTest, PlanAnglesAreWholeDegreesWithin0To359AndZeroIsLeftOut) {
    struct Case {
        double degrees;
        const char* written; // null: no "OZ"
    };
    // Rounding has to come before the reduction to one turn: 719.6 rounds to 720, which is zero
    // and left out, whereas 359.6 would round to 360, outside the range. For -450 two turns are
    // added, giving 270.
    const Case cases[] = {{-90, "OZ=270"}, {360, nullptr},   {0, nullptr},     {90, "OZ=90"},
                          {-360, nullptr}, {719.6, nullptr}, {-450, "OZ=270"}, {270.4, "OZ=270"}};
    for (const Case& c : cases) {
        const int r = Put("MB1P060", 0, 0, 0, c.degrees);
        ASSERT_GE(r, 0);
        const std::string script = Script();
        if (c.written)
            EXPECT_TRUE(Has(script, std::string(", ") + c.written + ", L=")) << script;
        else
            EXPECT_FALSE(Has(script, "OZ")) << c.degrees << ": " << script;
        RemoveTestObject(s, r);
    }
}

// All three angles follow the same rule, so -90 degrees about X appears as 270. OZ comes first,
// then OX and OY, all ahead of the sizes.
TEST_F(SceneScriptTest, TiltsAreWrittenAfterThePlanAngle) {
    const int r = Put("MB1P060", 0, 0, 0, 30);
    ASSERT_GE(r, 0);
    s->UseObject(r)->angleX = -M_PI / 2;
    s->UseObject(r)->angleY = M_PI / 4;
    EXPECT_TRUE(Has(Script(), "Z=0, OZ=30, OX=270, OY=45, L=600")) << Script();
}

TEST_F(SceneScriptTest, TurningByHalfATurnTurnsPositionsOutlineAndAngle) {
    s->room = POINT3D{4001, -3001, 2500, 0}; // halves toward zero: 2000 and -1500
    const int r = Put("MB1P060", 100, 200, 0);
    ASSERT_GE(r, 0);
    POINT3D control{-2600, 40, 0, 0};
    // The flag makes this point an arc's control point, written in the LC form and not as a plain
    // corner.
    control.SetProps(kPoint3DArcControl);
    SetPath(r, {{10, 20, 0, 0}, control});
    // The odd room shows the rounding: Y is 200 - 1500 = -1300, where halving -3001 downward would
    // give -1301. The control point's X is -2600 + 2000 = -600.
    EXPECT_EQ(Script(0, 0), "MB1P060(X=2100, Y=-1300, Z=0, L=600, P=580, H=720, "
                            "GAB=\"2010,-1480,0;0/1LC-600,-1460,0\")");
    // Half a turn negates the coordinates before the room's half is added: X is -100 + 2000 = 1900
    // and the control point's X is 2600 + 2000 = 4600. After LC the number carries its sign even
    // when positive, hence the plus.
    EXPECT_EQ(Script(0, 1), "MB1P060(X=1900, Y=-1700, Z=0, OZ=180, L=600, P=580, H=720, "
                            "GAB=\"1990,-1520,0;0/1LC+4600,-1540,0\")");
}

// For the main catalogue the expected place comes from GetObjectBuildGeometry, for another one
// from the stored record. Reversing the object makes these two differ, so writing the wrong one
// cannot pass.
TEST_F(SceneScriptTest, MainCatalogueObjectsAreWrittenAsBuiltOthersAsStored) {
    const int r = Put("MB1P060", 100, 200, 0, 30);
    ASSERT_GE(r, 0);
    s->UseObject(r)->state |= kObjReversed;
    POINT3D size{}, built{};
    double az = 0;
    s->GetObjectBuildGeometry(r, nullptr, &size, &built, &az, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr);
    // The reversed form is put from its other corner: built and stored differ.
    ASSERT_TRUE(built.x != 100 || built.y != 200);
    // The remainder keeps the sign in C++, so 360 is added and the remainder taken again: -30
    // stays -30, then becomes 330.
    const int degrees = int(((std::lround(az * 180.0 / M_PI) % 360) + 360) % 360);
    EXPECT_TRUE(Has(Script(), "(X=" + std::to_string(built.x + 2000) +
                                  ", Y=" + std::to_string(built.y + 1500) +
                                  ", Z=0, OZ=" + std::to_string(degrees) + ", L=600"))
        << Script();
    // The same object from another catalogue, after one of the main catalogue.
    RemoveTestObject(s, r);
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    const int other = Put("MB1P060", 100, 200, 0, 30);
    ASSERT_GE(other, 0);
    s->UseObject(other)->state |= kObjReversed;
    // Only the catalogue's name on the record changes, so the article and its reversal are the
    // same as before; the stored 100, 200 and 30 degrees now appear as 2100, 1700 and OZ=30.
    OBJECT_StoreCatalogName(s->UseObject(other)->catalog, "DEMO2");
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Has(lines[1], "X=2100, Y=1700, Z=0, OZ=30, L=600")) << lines[1];
}

TEST_F(SceneScriptTest, HangingObjectOfTheMainCatalogueKeepsItsTopAndSaysItHangs) {
    const int r = Put("MH1P060", 0, 0, 2160);
    ASSERT_GE(r, 0);
    // Confirms that the article hangs; on a standing one the missing ZH would say nothing about
    // the writer.
    ASSERT_EQ(+s->UseObject(r)->altitudeType, ALTITUDETYPE_UNDER);
    EXPECT_TRUE(Has(Script(), "Z=2160, ZH, L=600")) << Script();
}

// Compared with the test before, only the catalogue differs. The same 2160 is written, but without
// ZH, next to the mark and the CAT attribute.
TEST_F(SceneScriptTest, HangingObjectOfAnotherCatalogueIsWrittenAsStoredWithoutZH) {
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    const int r = Put("MH1P060", 0, 0, 2160);
    ASSERT_GE(r, 0);
    OBJECT_StoreCatalogName(s->UseObject(r)->catalog, "DEMO2");
    const std::vector<std::string> lines = Lines(Script());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "&MH1P060(CAT=DEMO2:1:2, X=2000, Y=1500, Z=2160, L=600, P=330, H=720, NL)");
}

TEST_F(SceneScriptTest, HandedElementsSayTheirHand) {
    const int r = Put("MB1P060", 0, 0, 0);
    ASSERT_GE(r, 0);
    struct Case {
        uint16_t flags;
        const char* tail;
    };
    for (const Case& c :
         {Case{kObjEltLeft, "H=720, IG)"}, Case{kObjEltRight, "H=720, ID)"}, Case{0, "H=720)"}}) {
        // The same object serves all three cases, so the former hand is cleared before the next is
        // set; without that the last case would still show one.
        s->UseObject(r)->eltFlags = uint16_t((s->UseObject(r)->eltFlags & ~0x0300) | c.flags);
        const std::string script = Script();
        EXPECT_EQ(script.substr(script.size() - std::strlen(c.tail)), c.tail) << script;
    }
}

TEST_F(SceneScriptTest, ObjectAtItsParametricPlacementWritesTheParametricForm) {
    const int r = Put("MB1P060", -300, -1500, 0);
    ASSERT_GE(r, 0);
    OBJECT* o = s->UseObject(r);
    o->vPos.Init();
    // Each axis is a numerator, a denominator and an offset, measured from the room's corner. X is
    // 4000/2 - 300 = 1700, which is -300 from the room's middle, and Y is 0, which is -1500:
    // exactly where Put placed the unit.
    o->vPos.Set(1, 2, -300, 0, 1, 0, 0, 1, 0);
    o->vSize.Init();
    o->vSize.Set(0, 1, 600, 0, 1, 580, 0, 1, 720);
    const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
    // The fractions are only written while they still give the stored place, so the test makes
    // sure of that before looking at the text.
    ASSERT_EQ(o->IsAtParametricPlacement(box), 1);
    EXPECT_EQ(Script(), "MB1P060(X=1/2L-300, Y=0, Z=0, L=600, P=580, H=720)");
    // Moved off its placement, the plain values are written.
    s->UseObject(r)->pos.x += 10;
    // X is now -290 + 2000 = 1710. The mismatch on one axis turns the fractions off for the whole
    // call.
    EXPECT_EQ(Script(), "MB1P060(X=1710, Y=0, Z=0, L=600, P=580, H=720)");
}

TEST_F(SceneScriptTest, HangingParametricPlacementIsWrittenByItsBottom) {
    const int r = Put("MH1P060", 0, 0, 2160);
    ASSERT_GE(r, 0);
    OBJECT* o = s->UseObject(r);
    ASSERT_EQ(+o->altitudeType, ALTITUDETYPE_UNDER);
    o->vPos.Init();
    // Z is 2500 - 340 = 2160, the top where the unit was put. The script gives the bottom instead,
    // so the height of 720 comes off the offset: -340 - 720 = -1060.
    o->vPos.Set(1, 2, 0, 1, 2, 0, 1, 1, -340);
    o->vSize.Init();
    o->vSize.Set(0, 1, 600, 0, 1, 330, 0, 1, 720);
    // The stored place and size must agree with the fractions: half the depth is 1500 from the
    // corner, which is 0 from the middle.
    o->pos.y = 0;
    o->size.y = 330;
    const int32_t box[3] = {s->room.x, s->room.y, s->room.z};
    ASSERT_EQ(o->IsAtParametricPlacement(box), 1);
    EXPECT_TRUE(Has(Script(), "(X=1/2L, Y=1/2P, Z=1/1H-1060, ZH, L=600, P=330, H=720)"))
        << Script();
}

TEST_F(SceneScriptTest, LinearArticleWithoutScriptNamesItsDrawings) {
    const int r = Put("PLI240", 100, 100, 0, -90);
    ASSERT_GE(r, 0);
    int handle = 0;
    const CATALOG* c = LCIUC1("DEMO", &handle);
    ASSERT_NE(c, nullptr);
    const auto* block = static_cast<const BLOCK*>(c->UseBlock(s->UseObject(r)->block));
    ASSERT_NE(block, nullptr);
    char name2D[128], name3D[128];
    // The expected names are read from the catalogue through the object's own block, so the test
    // holds whatever the demo calls its drawings.
    ASSERT_EQ(c->GetItemName(name2D, CATALOG_2DGroup(0).drawings, block->drawing2D, 0, 0), 1);
    ASSERT_EQ(c->GetItemName(name3D, CATALOG_3DGroup().drawings, block->drawing3D, 0, 0), 1);
    // Without a name in the catalogue the comparison below would prove little, so both must be
    // there.
    ASSERT_STRNE(name2D, "");
    ASSERT_STRNE(name3D, "");
    // No position and no length: a linear article is laid along its path.
    EXPECT_EQ(Script(), std::string("2D(\"") + name2D + "\")3D(\"" + name3D +
                            "\")PLI240(OZ=270, P=16, H=100)");
}

TEST_F(SceneScriptTest, PathArticleWithABlockScriptIsCalledByTheScriptsName) {
    const int r = Put("PLI240", 0, 0, 0);
    ASSERT_GE(r, 0);
    CATALOG* c = LCIUC1("DEMO", nullptr);
    ASSERT_NE(c, nullptr);
    // The script as a catalogue file may hold it, its first word naming no block (the item-
    // text setter would mark that word): an empty description, then the script.
    const char text[] = "\0 PLINTHE2 (H=100) CAISSON";
    // The literal starts with a zero byte for the empty description, so its length has to come
    // from sizeof; strlen would give 0 and store nothing of the script.
    ASSERT_EQ(
        c->UseVList(kCatListBlockTexts)->PutCluster(text, int(sizeof text), s->UseObject(r)->block),
        1);
    // Its own placement is what marks the call here, as markAll is 0; being hidden then turns the
    // mark into an exclamation mark. Hidden alone would leave the plain name.
    s->UseObject(r)->state |= kObjHidden;
    s->UseObject(r)->blockFlags |= 0x0020;
    s->UseObject(r)->blockFlags3 |= 0x0001;
    EXPECT_EQ(Script(), "!PLINTHE2(P=16, H=100, NL)");
}

// The depth appears as P=0 and not as the article's own, and the call holds no position and no
// length either. The height is still written.
TEST_F(SceneScriptTest, PlansAndPlanArticlesWriteNoDepth) {
    const int top = Put("PT120", 0, 0, 900, 90);
    ASSERT_GE(top, 0);
    ASSERT_EQ(+s->UseObject(top)->kind, OBJTYPE_PLANARTICLE);
    std::string script = Script();
    EXPECT_TRUE(Has(script, "PT120(OZ=90, P=0, H=38)")) << script;
    // A plan writes no angle either.
    s->UseObject(top)->kind = OBJTYPE_PLAN;
    // The record still holds 90 degrees; changing the kind alone makes OZ disappear.
    script = Script();
    EXPECT_TRUE(Has(script, "PT120(P=0, H=38)")) << script;
}

TEST_F(SceneScriptTest, PlanArticleOutlineIsTheRingItIsBuiltOn) {
    const int top = Put("PT120", 0, 0, 900);
    ASSERT_GE(top, 0);
    SetPath(top, {{0, 0, 900, 0}, {1200, 0, 900, 0}, {1200, 650, 900, 0}, {0, 650, 900, 0}});
    const std::string script = Script();
    const size_t at = script.find("GAB=\"");
    ASSERT_NE(at, std::string::npos) << script;
    // A closed ring of the four corners moved into the room's corner frame.
    const std::string points = script.substr(at + 5, script.find('"', at + 5) - at - 5);
    // Starts at 1 because semicolons stand between points: four of them mean five points, the four
    // corners and the first repeated to close the ring.
    size_t count = 1;
    for (char ch : points)
        count += ch == ';';
    EXPECT_EQ(count, 5u) << points;
    // Corners are looked for anywhere in the text, so the ring may start at any of them and run
    // either way.
    for (const char* corner : {"2000,1500,900", "3200,1500,900", "3200,2150,900", "2000,2150,900"})
        EXPECT_TRUE(Has(points, corner)) << corner << " in " << points;
    EXPECT_FALSE(Has(points, "LC")) << points;
}

// ---- numbers and the separator ----

TEST_F(SceneScriptTest, NumbersAreWrittenWithAPointAndTheFormerSeparatorComesBack) {
    const int r = Put("MB1P060", 0, 0, 0);
    ASSERT_GE(r, 0);
    OBJECT* o = s->UseObject(r);
    // The unit makes 6005 mean 600.5 mm; 5800 is a whole 580 and gets no decimals. The odd 5 is
    // there to force a separator into the text.
    o->SetMeasureUnit(8); // tenths of a millimetre
    o->size = POINT3D{6005, 5800, 7200, 0};
    // A separator that neither the user's settings nor the writer would give: only the one in
    // use before the call can bring it back.
    SYSTEM_SetDecSep('_');
    const std::string script = Script();
    EXPECT_EQ(SYSTEM_UseDecSep()[0], '_');
    // Drops the odd separator so later tests do not inherit it. It has to come after the check
    // above, which reads what the call left behind.
    orvex::ForgetDecSep();
    EXPECT_TRUE(Has(script, "L=600.5, P=580, H=720)")) << script;
}

// Text already in the list counts: a line break is put between it and the call, and with markAll
// the first object is marked because it no longer opens the text.
TEST_F(SceneScriptTest, AppendsToTheTextItIsGivenAndRefusesAListOfOtherItems) {
    ASSERT_GE(Put("MB1P060", 0, 0, 0), 0);
    TextList out;
    ASSERT_EQ(out.AddString("// head"), 1);
    ASSERT_EQ(s->GenerateScript(&out, 1, 0), 1);
    EXPECT_EQ(out.Text(), "// head\r\n&MB1P060(X=2000, Y=1500, Z=0, L=600, P=580, H=720, NL)");
    EXPECT_EQ(s->GenerateScript(nullptr, 0, 0), 0);
    // A list with two-byte items cannot take plain text: the call returns 0, as it does for a null
    // list, and adds nothing.
    LIST wide;
    wide.Create(4, 2);
    EXPECT_EQ(s->GenerateScript(static_cast<LSCHAR*>(&wide), 0, 0), 0);
    EXPECT_EQ(wide.count, 0);
    wide.Destroy();
}

// ---- one coordinate ----

class ScriptCoordTest : public ::testing::Test {
  protected:
    OBJECT o{};
    void SetUp() override {
        std::memset(&o, 0, sizeof o);
        o.Init();
        // The two units differ on purpose, ten own units to one scene unit, so a value converted
        // with the wrong one is off by a factor of ten.
        o.SetMeasureUnit(8); // own unit: tenths of a millimetre
        o.displayUnit = 0;   // scene unit: millimetres
        // No GenerateScript runs here to choose the separator, so it is fixed by hand; the user's
        // setting could otherwise turn 600.5 into 600,5.
        SYSTEM_SetDecSep('.');
    }
    // The next use reads the user's separator again.
    void TearDown() override { orvex::ForgetDecSep(); }
};

TEST_F(ScriptCoordTest, SizesInTheOwnUnitAndPositionsInTheSceneUnit) {
    const int32_t sizes[3] = {6005, 5800, 7200};
    const int32_t position[3] = {-1250, 40, 2160};
    char text[64];
    // The first number after the text picks sizes (1) or positions (0), the next the axis, and the
    // third the parametric form. The size 6005 is divided into 600.5, while positions are printed
    // as they stand.
    o.GetScriptCoordText(text, 1, 0, 0, sizes, position);
    EXPECT_STREQ(text, "600.5");
    o.GetScriptCoordText(text, 0, 0, 0, sizes, position);
    EXPECT_STREQ(text, "-1250");
    o.GetScriptCoordText(text, 0, 2, 0, sizes, position);
    EXPECT_STREQ(text, "2160");
    for (int axis : {-1, 3}) {
        // Filled beforehand, so an axis out of range must really empty the text; a buffer left
        // untouched would still hold "x".
        std::strcpy(text, "x");
        o.GetScriptCoordText(text, 0, axis, 0, sizes, position);
        EXPECT_STREQ(text, "") << axis;
    }
    o.GetScriptCoordText(text, 1, 0, 0, nullptr, position);
    EXPECT_STREQ(text, "");
    // A null text has nothing to check afterwards; the call only has to return.
    o.GetScriptCoordText(nullptr, 1, 0, 0, sizes, position);
}

TEST_F(ScriptCoordTest, ParametricFormsOfSizeAndPosition) {
    o.vSize.Init();
    o.vSize.Set(1, 2, 0, 0, 1, 5800, 0, 1, 100);
    o.vPos.Init();
    o.vPos.Set(1, 3, 25, 0, 1, 0, 1, 1, -340);
    char text[64];
    // The parametric form reads the object's own fractions, so both value arrays may be null. An
    // offset of zero is left out: 1/2 with 0 gives just 1/2L.
    o.GetScriptCoordText(text, 1, 0, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "1/2L");
    // A zero fraction leaves only the offset, written as a plain number in the own unit: 5800
    // tenths give 580.
    o.GetScriptCoordText(text, 1, 1, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "580");
    o.GetScriptCoordText(text, 0, 0, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "1/3L+25");
    o.GetScriptCoordText(text, 0, 2, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "1/1H-340");
    // Hanging: the height comes off, its offset taken into the scene unit (100 tenths: 10).
    o.altitudeType = ALTITUDETYPE_UNDER;
    o.GetScriptCoordText(text, 0, 2, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "1/1H-350");
    // Hanging only changes the vertical axis; X keeps the text it had before.
    o.GetScriptCoordText(text, 0, 0, 1, nullptr, nullptr);
    EXPECT_STREQ(text, "1/3L+25");
}

} // namespace
