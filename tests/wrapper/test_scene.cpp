// The class Scene: files, images, zoom and view, on the demo installation through the engine.
// Most methods are checked against a twin: a second session given the same scene, on which
// the engine's own export is called with the arguments the method should have passed.
#include "tests/wrapper/scene_fixture.h"
#include "wrapper/orvantis.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace wrappertest;

namespace {

namespace fs = std::filesystem;

constexpr LONG kDead = 0x7ABCDEF1; // a session id that names no session
// One frame size serves the images, the zoom calls and ZoomOf alike, so pixel positions such as
// 100, 80 or 320, 240 are all meant within 640 by 480.
constexpr int kW = 640, kH = 480;

// The frame size of a JPEG; -1 when the bytes are no JPEG.
std::pair<int, int> JpegSize(const std::string& bytes) {
    // A JPEG opens with the bytes FF D8. Each byte is cast to uint8_t because a plain char may be
    // signed, and 0xFF would then compare as -1.
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return {-1, -1};
    size_t at = 2;
    // The largest index read in a round is at + 8, so the bound keeps every read inside the
    // string. A segment that does not begin with FF ends the walk, and the answer is -1, -1.
    while (at + 9 < bytes.size() && uint8_t(bytes[at]) == 0xFF) {
        const uint8_t marker = uint8_t(bytes[at + 1]);
        // These three markers open a frame header: two bytes of length, one of precision, then
        // height before width, both high byte first. Height bytes 01 E0 and width bytes 02 80 give
        // {640, 480}, the width returned first.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {(uint8_t(bytes[at + 7]) << 8) | uint8_t(bytes[at + 8]),
                    (uint8_t(bytes[at + 5]) << 8) | uint8_t(bytes[at + 6])};
        // A segment's length counts its own two bytes but not the two of the marker, hence the
        // added 2. A segment at 2 with length 16 leads to the next one at 20.
        at += 2 + ((uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]));
    }
    return {-1, -1};
}

// An XML list without the lines that follow the clock: its dates and times, and the scene's
// code, made from the time the scene was created.
std::string WithoutClock(const std::string& xml) {
    // The filter drops whole lines, with anything else that stands on them. Each line kept gets a
    // newline of its own, so two lists that differ only in a final line break compare equal.
    std::string out, line;
    std::istringstream in(xml);
    while (std::getline(in, line))
        if (line.find("Date>") == std::string::npos && line.find("Time>") == std::string::npos &&
            line.find("<Scene Code=") == std::string::npos)
            out += line + "\n";
    return out;
}

using PlaceFn = int32_t (*)(int32_t, const char*, const char*, int, int, int, int, int, int, int,
                            int, double, int, int, int);

// A session whose scene is an empty room of 4000 by 3000 by 2500, with a folder of its own for the
// files the methods write. Tests that need neither use SceneClass directly.
class SceneFiles : public SceneClass {
  protected:
    // The base goes first because the rest already calls scene_ with id_. A failed ASSERT here
    // keeps the test's body from running, so the tests can take the room for granted.
    void SetUp() override {
        SceneClass::SetUp();
        folder_ = testsupport::MakeTestFolder("scene");
        ASSERT_EQ(Call(scene_, u"FileNew", {L(id_), L(0), L(4000), L(3000), L(2500)}).Bool(),
                  VARIANT_TRUE);
    }
    // The session's side is taken down before the folder its files lie in. The error_code form of
    // remove_all keeps a file that cannot be deleted from throwing out of the teardown.
    void TearDown() override {
        SceneClass::TearDown();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Two base units and an oven along the back wall.
    void PlaceUnits(LONG session) {
        // The function returns nothing because ASSERT needs a void function. A failed ASSERT
        // leaves only PlaceUnits: the calling test goes on, with its failure recorded.
        auto place = Engine<PlaceFn>("SE1012");
        ASSERT_NE(place, nullptr);
        const char* refs[] = {"MB1P060", "FOUR", "MB2P080"};
        int x = 300;
        for (const char* ref : refs) {
            // A result of 0 counts as placed; only a negative one is a failure. The units go in at
            // x = 300, 1000 and 1700, all at 300 on the next axis.
            ASSERT_GE(place(session, "DEMO.CAT", ref, 0, -1, -1, -1, x, 300, 0, -1, 0.0, 0, 0, 0), 0)
                << ref;
            x += 700;
        }
    }
    // A second session whose scene is made as this one's: the engine's exports are called on it
    // with the arguments the method should pass.
    LONG Twin(bool units) {
        // With units set, both sessions are furnished here, so a test that calls Twin(true) must
        // not call PlaceUnits(id_) as well, or its scene would hold the units twice. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        const LONG twin = StartSession(appli_);
        EXPECT_NE(twin, 0);
        NewScene(twin);
        if (units) {
            PlaceUnits(id_);
            PlaceUnits(twin);
        }
        return twin;
    }
    // The scene coordinates under two pixels of the plan: they change with every zoom.
    std::vector<int> ZoomOf(LONG session) {
        // The two pixels are opposite corners of the frame, (0, 0) and (640, 480). Two points show
        // a shift as well as a change of scale, where one point could stay put while the scale
        // changed around it.
        auto sceneX = Engine<int (*)(int32_t, int, int, int)>("SE1018");
        auto sceneY = Engine<int (*)(int32_t, int, int, int)>("SE1019");
        return {sceneX(session, kW, kH, 0), sceneY(session, kW, kH, 0),
                sceneX(session, kW, kH, kW), sceneY(session, kW, kH, kH)};
    }
    // The values are the horizontal angle, the vertical angle, then X, Y and Z, straight from the
    // engine. The horizontal angle is therefore the engine's own, 90 less than the one the class
    // reports.
    std::vector<int> EyeOf(LONG session) {
        std::vector<int> eye;
        for (const char* e : {"SV0002", "SV0003", "SV0006", "SV0007", "SV0008"})
            eye.push_back(Engine<int (*)(int32_t)>(e)(session));
        return eye;
    }
    // The mode is read from the engine and not through ViewGetMode, so a setter and getter that
    // were wrong in the same way could not hide each other.
    LONG Mode(LONG session) { return Engine<int (*)(int32_t)>("SV0001")(session); }

    // SetUp makes the folder for each test and TearDown deletes it with all it holds, so file
    // names may repeat from test to test.
    std::string folder_;
};

// The class and the engine count the horizontal angle from directions 90 degrees apart: the setter
// takes 90 off and the getter adds 90. The cases fix both directions, what happens past half a
// turn, and the answer for a dead session.
TEST_F(SceneClass, TheHorizontalAngleIsTheDirectionTheViewLooksAlong) {
    auto engineAngle = Engine<int (*)(int32_t)>("SV0002");
    ASSERT_NE(engineAngle, nullptr);
    ASSERT_EQ(Call(scene_, u"ViewSetObserverHAngle", {L(id_), L(300)}).Bool(), VARIANT_TRUE);
    // 300 - 90 = 210, which the engine holds as -150. Reading adds 90 and gives -60, the same
    // direction as 300 but not the same number, so a caller cannot count on reading back what it
    // set.
    EXPECT_EQ(engineAngle(id_), -150);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), -60);
    // The remainder keeps the sign of what is divided.
    const struct {
        LONG set;
        int engine;
        LONG read;
    } kCases[] = {{90, 0, 90}, {0, -90, 0}, {45, -45, 45}, {-89, -179, -89}, {360, -90, 0}};
    // Of these cases only 360 reads back as another number: 360 - 90 = 270 is held as -90, and -90
    // + 90 = 0. A case such as -89 stays negative all the way, as -179 in the engine and -89 when
    // read.
    for (const auto& k : kCases) {
        ASSERT_EQ(Call(scene_, u"ViewSetObserverHAngle", {L(id_), L(k.set)}).Bool(), VARIANT_TRUE);
        EXPECT_EQ(engineAngle(id_), k.engine) << k.set;
        EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), k.read) << k.set;
    }
    // An engine angle of 180 reads 270.
    auto setEngine = Engine<int (*)(int32_t, int)>("SV0004");
    // The engine's setter is called directly to reach exactly 180. The getter's 180 + 90 stays 270
    // and is not folded to -90, so its answers can lie above 180.
    ASSERT_EQ(setEngine(id_, 180), 1);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), 270);
    // Without a session nothing is turned.
    EXPECT_EQ(Call(scene_, u"ViewSetObserverHAngle", {L(kDead), L(10)}).Bool(), VARIANT_FALSE);
    // The getter adds its 90 even to the engine's 0 for an unknown session. A caller therefore
    // cannot tell a dead session from one looking along 90.
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(kDead)}).Long(), 90);
}

TEST_F(SceneFiles, TheVerticalAngleTheEyeAndTheDrawModePassUnchanged) {
    ASSERT_EQ(Call(scene_, u"ViewSetMode", {L(id_), L(3)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(Call(scene_, u"ViewGetMode", {L(id_)}).Long(), 3);
    EXPECT_EQ(Mode(id_), 3);
    // A mode the scene has no view for changes nothing.
    EXPECT_EQ(Call(scene_, u"ViewSetMode", {L(id_), L(10)}).Bool(), VARIANT_FALSE);
    // The refused mode 10 leaves mode 3 from above in force, so a False answer means the view is
    // as it was before.
    EXPECT_EQ(Call(scene_, u"ViewGetMode", {L(id_)}).Long(), 3);

    ASSERT_EQ(Call(scene_, u"ViewSetObserverVAngle", {L(id_), L(-20)}).Bool(), VARIANT_TRUE);
    // Unlike the horizontal angle, the vertical one is handed over as it is: -20 set, -20 in the
    // engine, -20 read.
    EXPECT_EQ(Engine<int (*)(int32_t)>("SV0003")(id_), -20);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverVAngle", {L(id_)}).Long(), -20);
    // Each row ties a setter to its getter and to the engine's own reader of the same axis. The
    // three values differ, so two axes exchanged in a method would show, and the negative one
    // shows that the sign survives.
    const struct {
        const char16_t* set;
        const char16_t* get;
        const char* engine;
        LONG value;
    } kEye[] = {{u"ViewSetObserverX", u"ViewGetObserverX", "SV0006", 1234},
                {u"ViewSetObserverY", u"ViewGetObserverY", "SV0007", -2500},
                {u"ViewSetObserverZ", u"ViewGetObserverZ", "SV0008", 1650}};
    for (const auto& e : kEye) {
        ASSERT_EQ(Call(scene_, e.set, {L(id_), L(e.value)}).Bool(), VARIANT_TRUE);
        EXPECT_EQ(Engine<int (*)(int32_t)>(e.engine)(id_), e.value);
        EXPECT_EQ(Call(scene_, e.get, {L(id_)}).Long(), e.value);
        // For a dead session the setter answers False and the getter 0, which is also a valid
        // position. Only the setter's answer tells the two cases apart.
        EXPECT_EQ(Call(scene_, e.set, {L(kDead), L(1)}).Bool(), VARIANT_FALSE);
        EXPECT_EQ(Call(scene_, e.get, {L(kDead)}).Long(), 0);
    }
    // The eye stays where it was put when each of the other axes moves.
    EXPECT_EQ(Call(scene_, u"ViewGetObserverX", {L(id_)}).Long(), 1234);
}

TEST_F(SceneFiles, ASceneIsSavedAndLoadedAgain) {
    auto objects = Engine<int (*)(int32_t)>("SS0009");
    ASSERT_NE(objects, nullptr);
    PlaceUnits(id_);
    // The count is taken from the engine and kept, because the later checks compare with it; the
    // test only relies on its being at least the three units placed.
    const int placed = objects(id_);
    ASSERT_GE(placed, 3);
    const std::string file = Path("kitchen.scn");
    ASSERT_EQ(Call(scene_, u"FileSave", {L(id_), S(file)}).Bool(), VARIANT_TRUE);
    ASSERT_TRUE(fs::exists(file));

    // The scene is emptied before the load. Without this step the units would still be there, and
    // the count after FileLoad would prove nothing.
    ASSERT_EQ(Call(scene_, u"FileNew", {L(id_), L(0), L(-1), L(-1), L(-1)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(objects(id_), 0);
    ASSERT_EQ(Call(scene_, u"FileLoad", {L(id_), S(file)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(objects(id_), placed);
    // Saved again under the name it was loaded from.
    fs::remove(file);
    // An empty name stands for the name the scene already has. The file was deleted just before,
    // so finding it again shows that this call wrote it.
    EXPECT_EQ(Call(scene_, u"FileSave", {L(id_), S("")}).Bool(), VARIANT_TRUE);
    EXPECT_TRUE(fs::exists(file));

    // A file that is not there, or holds no scene, leaves a new empty scene; a scene that was
    // never named is written nowhere.
    testsupport::WriteHostFile(Path("damaged.scn"), "not a scene at all");
    // The first round starts from a scene with units in it, so the 0 objects found afterwards show
    // that a failed load does not keep the old scene.
    for (const std::string& bad : {Path("absent.scn"), Path("damaged.scn"), std::string()}) {
        EXPECT_EQ(Call(scene_, u"FileLoad", {L(id_), S(bad)}).Bool(), VARIANT_FALSE) << bad;
        EXPECT_EQ(objects(id_), 0);
    }
    // This must come after the failed loads: they took the name kitchen.scn away with the old
    // scene, so an empty name has nothing left to stand for. Before the loop the same call
    // succeeded.
    EXPECT_EQ(Call(scene_, u"FileSave", {L(id_), S("")}).Bool(), VARIANT_FALSE);
    // The file passed here exists and holds a scene, so the refusal comes from the session id
    // alone.
    for (const char16_t* m : {u"FileLoad", u"FileSave"})
        EXPECT_EQ(Call(scene_, m, {L(kDead), S(file)}).Bool(), VARIANT_FALSE);
    EXPECT_EQ(Call(scene_, u"FileNew", {L(kDead), L(0), L(4000), L(3000), L(2500)}).Bool(),
              VARIANT_FALSE);
}

TEST_F(SceneFiles, CatalogueScenesAndTheSessionCatalogue) {
    // A catalogue of the catalogues folder keeps a scene of its own beside it.
    auto objects = Engine<int (*)(int32_t)>("SS0009");
    PlaceUnits(id_);
    const int placed = objects(id_);
    // The scene's file takes the catalogue's name with another extension: DEMO.CAT gives DEMO.scn.
    const std::string file = EngineFile("DEMO.scn");
    // The test deletes this file further down. The check stops it first if the installation
    // already has such a scene, which would otherwise be overwritten and lost.
    ASSERT_FALSE(fs::exists(file));
    EXPECT_EQ(Call(scene_, u"FileSaveCatalogScene", {L(id_), S("DEMO.CAT")}).Bool(), VARIANT_TRUE);
    EXPECT_TRUE(fs::exists(file));
    // The scene is emptied so that the objects counted after the load can only have come from the
    // catalogue's scene.
    ASSERT_EQ(Call(scene_, u"FileNew", {L(id_), L(0), L(-1), L(-1), L(-1)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(Call(scene_, u"FileLoadCatalogScene", {L(id_), S("DEMO.CAT")}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(objects(id_), placed);
    std::error_code ec;
    // The file is in the engine's installation and not in folder_, so TearDown does not reach it.
    // Left behind, it would stop the next run at the check that it does not exist.
    fs::remove(file, ec);
    EXPECT_EQ(Call(scene_, u"FileLoadCatalogScene", {L(id_), S("..\\DEMO.CAT")}).Bool(),
              VARIANT_FALSE);
    EXPECT_EQ(Call(scene_, u"FileLoadCatalogScene", {L(id_), S("")}).Bool(), VARIANT_FALSE);
    EXPECT_EQ(Call(scene_, u"FileSaveCatalogScene", {L(id_), S("")}).Bool(), VARIANT_FALSE);
    // The file was removed above, so this shows that the save with an empty name did not bring it
    // back.
    EXPECT_FALSE(fs::exists(file));

    EXPECT_EQ(Call(scene_, u"FileLoadCatalog", {L(id_), S("DEMO.CAT"), S("")}).Bool(),
              VARIANT_TRUE);
    EXPECT_EQ(Call(scene_, u"FileLoadCatalog", {L(id_), S("NOPE.CAT"), S("")}).Bool(),
              VARIANT_FALSE);
}

TEST_F(SceneFiles, TheXmlListAndTheOrderFile) {
    // Both scenes get the same room and the same units, which is what lets their lists be compared
    // as text.
    const LONG twin = Twin(true);
    auto xml = Engine<int (*)(int32_t, int, const char*)>("SCN_FileExportXml");
    for (bool factorized : {false, true}) {
        const std::string mine = Path("mine.xml"), theirs = Path("theirs.xml");
        ASSERT_EQ(Call(scene_, u"FileExportXML", {L(id_), S(mine), B(factorized)}).Bool(),
                  VARIANT_TRUE);
        // A True of the caller reaches the engine as -1, the value of VARIANT_TRUE, and a False as
        // 0. The twin is given those numbers directly.
        ASSERT_EQ(xml(twin, factorized ? -1 : 0, theirs.c_str()), 1);
        // The two scenes were created at different moments, so the raw lists differ in their times
        // and in the scene's code. Only what WithoutClock leaves can be equal.
        EXPECT_EQ(WithoutClock(ReadFile(mine)), WithoutClock(ReadFile(theirs))) << factorized;
        // 4000 is the room's width from SetUp. Finding it rules out that the two lists are equal
        // only because both are empty.
        EXPECT_NE(ReadFile(mine).find("<Dx>4000</Dx>"), std::string::npos);
    }
    EXPECT_EQ(Call(scene_, u"FileExportXML", {L(kDead), S(Path("x.xml")), B(true)}).Bool(),
              VARIANT_FALSE);

    // The supplier is looked up by the number's text: no supplier of the demo is numbered, and
    // whatever the number, it is never taken for an address.
    for (LONG supplier : {LONG(0), LONG(42), kDead, LONG(-1)}) {
        Answer a = Call(scene_, u"FileExportOrderFile",
                        {L(id_), L(supplier), L(2026), L(51), S(Path("order.txt"))});
        // An unknown supplier is an ordinary answer of False and not a raised error, so the call
        // itself must succeed before its value is looked at.
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.Bool(), VARIANT_FALSE) << supplier;
    }
    EXPECT_FALSE(fs::exists(Path("order.txt")));
}

TEST_F(SceneFiles, TheViewAsAnImageIsTheOneTheEngineWrites) {
    // The images are compared byte by byte, so the twin must match in room, units and mode before
    // each export.
    const LONG twin = Twin(true);
    auto exportView = Engine<int (*)(int32_t, const char*, int, int, const char*, int, int, int)>(
        "SF1005");
    for (LONG mode : {0, 3}) {
        ASSERT_EQ(Call(scene_, u"ViewSetMode", {L(id_), L(mode)}).Bool(), VARIANT_TRUE);
        // The method changes the mode of id_ only; the twin has to be brought to the same mode by
        // the engine's setter, or it would draw another view.
        ASSERT_EQ(Engine<int (*)(int32_t, int)>("SV0000")(twin, mode), 1);
        const std::string mine = Path("mine.jpg"), theirs = Path("theirs.jpg");
        ASSERT_EQ(Call(scene_, u"FileExportImage",
                       {L(id_), S(mine), L(kW), L(kH), S("255,255,255"), B(true), L(80), L(1)})
                      .Bool(),
                  VARIANT_TRUE);
        // The twin's -1 is the True of the method's transparency argument; the 80 and the 1 pass
        // as they are.
        ASSERT_EQ(exportView(twin, theirs.c_str(), kW, kH, "255,255,255", -1, 80, 1), 1);
        EXPECT_EQ(JpegSize(ReadFile(mine)), std::make_pair(kW, kH));
        EXPECT_EQ(ReadFile(mine), ReadFile(theirs)) << mode;
    }
    // By its DISPID, with no file name, and without a session.
    Answer byId = InvokeId(scene_, DISPID(0x600306A6),
                           {L(id_), S(Path("byid.bmp")), L(64), L(48), S(""), B(false), L(-1), L(0)});
    ASSERT_EQ(byId.hr, S_OK);
    EXPECT_EQ(byId.Bool(), VARIANT_TRUE);
    EXPECT_TRUE(fs::exists(Path("byid.bmp")));
    // An empty file name is refused with False. The session and the size are good, so the name
    // alone decides.
    EXPECT_EQ(Call(scene_, u"FileExportImage",
                   {L(id_), S(""), L(kW), L(kH), S(""), B(false), L(-1), L(0)})
                  .Bool(),
              VARIANT_FALSE);
    EXPECT_EQ(Call(scene_, u"FileExportImage",
                   {L(kDead), S(Path("dead.jpg")), L(kW), L(kH), S(""), B(false), L(-1), L(0)})
                  .Bool(),
              VARIANT_FALSE);
    EXPECT_FALSE(fs::exists(Path("dead.jpg")));
}

// FileExportView(id, HAngle, VAngle, AdjustedZoom, ViewMode, file, 640, 480, "", False, -1, 1).
Answer ExportView(IDispatch* scene, LONG id, LONG h, LONG v, LONG zoom, LONG mode,
                  const std::string& file) {
    // The zoom flag travels as a LONG and not as a Boolean, which lets a test pass 1 or 2 as well
    // as -1 and 0. The file's size, colour, quality and the rest are fixed, so tests vary only the
    // view.
    return Call(scene, u"FileExportView", {L(id), L(h), L(v), L(zoom), L(mode), S(file), L(kW),
                                           L(kH), S(""), B(false), L(-1), L(1)});
}

TEST_F(SceneFiles, AViewExportedInItsOwnModeKeepsTheCameraAndTakesTheAngles) {
    const LONG twin = Twin(true);
    auto setMode = Engine<int (*)(int32_t, int)>("SV0000");
    auto turnH = Engine<int (*)(int32_t, int)>("SV0004");
    auto turnV = Engine<int (*)(int32_t, int)>("SV0005");
    auto moveX = Engine<int (*)(int32_t, int)>("SV0009");
    auto exportView = Engine<int (*)(int32_t, const char*, int, int, const char*, int, int, int)>(
        "SF1005");
    // The eye moved away from where the mode would place it, in both sessions.
    for (LONG s : {id_, twin}) {
        ASSERT_EQ(setMode(s, 3), 1);
        // The odd X position serves as a marker. If the method set mode 3 again although it is
        // already current, the eye would be placed anew and this -1500 would be lost.
        ASSERT_EQ(moveX(s, -1500), 1);
    }
    const std::string mine = Path("mine.jpg"), theirs = Path("theirs.jpg");
    Answer a = ExportView(scene_, id_, 30, 10, 0, 3, mine);
    ASSERT_EQ(a.hr, S_OK) << a.Description();
    EXPECT_EQ(a.Bool(), VARIANT_TRUE);
    // The method was given 30, and 30 - 90 = -60 is what it should have passed on. The vertical 10
    // goes through unchanged.
    ASSERT_EQ(turnH(twin, -60), 1);
    ASSERT_EQ(turnV(twin, 10), 1);
    ASSERT_EQ(exportView(twin, theirs.c_str(), kW, kH, "", 0, -1, 1), 1);
    EXPECT_EQ(Mode(id_), 3);
    // The angles stay after the export, because the view was already in the requested mode and
    // there is no other mode to give back.
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), 30);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverVAngle", {L(id_)}).Long(), 10);
    // Both eyes must agree in X as well as in the angles, which shows that the export left the
    // moved eye where it was.
    EXPECT_EQ(EyeOf(id_), EyeOf(twin));
    EXPECT_EQ(ReadFile(mine), ReadFile(theirs));
    EXPECT_EQ(JpegSize(ReadFile(mine)), std::make_pair(kW, kH));
}

// Setting the elevation again would face the active object and zoom on the room anew.
TEST_F(SceneFiles, AModeTheSceneRefusesIsNeverTakenNorGivenBack) {
    PlaceUnits(id_);
    // The scene is put in a mode other than the first, and the zoom after it is changed, so that
    // setting the mode again would leave a visible trace.
    ASSERT_EQ(Call(scene_, u"ViewSetMode", {L(id_), L(1)}).Bool(), VARIANT_TRUE);
    ASSERT_EQ(Call(scene_, u"ZoomEnlarge", {L(id_), L(kW), L(kH), L(100), L(80), L(200), L(160)})
                  .Bool(),
              VARIANT_TRUE);
    const std::vector<int> zoomed = ZoomOf(id_);
    Answer refused = ExportView(scene_, id_, 0, 0, 0, 12, Path("v.jpg"));
    ASSERT_EQ(refused.hr, S_OK);
    // A refused mode does not make the export fail: the image is written in the current mode and
    // the answer is True.
    EXPECT_EQ(refused.Bool(), VARIANT_TRUE);
    EXPECT_EQ(Mode(id_), 1);
    // The mode alone would read 1 even if the method had set it again. The unchanged zoom shows
    // that it did not.
    EXPECT_EQ(ZoomOf(id_), zoomed);
}

TEST_F(SceneFiles, AnotherModeIsBorrowedForTheExportAndGivenBack) {
    const LONG twin = Twin(true);
    auto setMode = Engine<int (*)(int32_t, int)>("SV0000");
    auto turnH = Engine<int (*)(int32_t, int)>("SV0004");
    auto turnV = Engine<int (*)(int32_t, int)>("SV0005");
    auto exportView = Engine<int (*)(int32_t, const char*, int, int, const char*, int, int, int)>(
        "SF1005");
    ASSERT_EQ(Mode(id_), 0);
    // The zoom of the plan is kept before the export, to be compared once the borrowed mode has
    // been given back.
    const std::vector<int> plan = ZoomOf(id_);
    const std::string mine = Path("mine.jpg"), theirs = Path("theirs.jpg");
    Answer a = ExportView(scene_, id_, -45, 20, 0, 3, mine);
    ASSERT_EQ(a.hr, S_OK) << a.Description();
    EXPECT_EQ(a.Bool(), VARIANT_TRUE);
    // The twin does by hand what the method does: mode, angles, image, mode back.
    ASSERT_EQ(setMode(twin, 3), 1);
    // The expected angle is -45 - 90 = -135. The angles follow the mode because choosing a mode
    // places the camera, which could undo angles set earlier.
    ASSERT_EQ(turnH(twin, -135), 1);
    ASSERT_EQ(turnV(twin, 20), 1);
    ASSERT_EQ(exportView(twin, theirs.c_str(), kW, kH, "", 0, -1, 1), 1);
    // The mode goes back only after the image is written; the other way round, the twin would
    // export the plan.
    ASSERT_EQ(setMode(twin, 0), 1);
    EXPECT_EQ(ReadFile(mine), ReadFile(theirs));
    EXPECT_EQ(Mode(id_), 0);
    EXPECT_EQ(ZoomOf(id_), plan); // the plan's own zoom is untouched
    // The twin went through the same borrowing and return, so the cameras must agree after it, not
    // only the images.
    EXPECT_EQ(EyeOf(id_), EyeOf(twin));

    // A mode the scene has no view for: the view is exported in the current mode, which stays.
    Answer unknown = ExportView(scene_, id_, 0, 0, 0, 12, mine);
    ASSERT_EQ(unknown.hr, S_OK);
    EXPECT_EQ(unknown.Bool(), VARIANT_TRUE);
    EXPECT_EQ(Mode(id_), 0);
}

TEST_F(SceneFiles, OnlyTrueItselfZoomsOnAllObjects) {
    const LONG twin = Twin(true);
    auto zoomIn = Engine<int (*)(int32_t, int, int, int, int, int, int)>("SZ1000");
    auto zoomAll = Engine<int (*)(int32_t)>("SZ1005");
    // Both sessions start from the same close zoom, well away from the one that shows all objects,
    // so a zoom on all cannot pass unnoticed.
    for (LONG s : {id_, twin})
        ASSERT_EQ(zoomIn(s, kW, kH, 10, 10, 60, 50), 1);
    const std::vector<int> zoomed = ZoomOf(id_);
    // The comparison at the end is only worth something if the two plans agree at the start, so a
    // difference here stops the test.
    ASSERT_EQ(zoomed, ZoomOf(twin));
    // The flag is compared with VARIANT_TRUE, which is -1. Other non-zero values such as 1 and 2
    // count as False here, unlike in a C++ condition.
    for (LONG notTrue : {0, 1, 2}) {
        ASSERT_EQ(ExportView(scene_, id_, 0, 0, notTrue, 0, Path("v.jpg")).Bool(), VARIANT_TRUE);
        EXPECT_EQ(ZoomOf(id_), zoomed) << notTrue;
    }
    // Mode 0 is already current, so nothing is borrowed and the new zoom remains after the export,
    // where ZoomOf can see it.
    ASSERT_EQ(ExportView(scene_, id_, 0, 0, -1, 0, Path("v.jpg")).Bool(), VARIANT_TRUE);
    ASSERT_EQ(zoomAll(twin), 1);
    // This shows that the -1 did move the view; the next line then shows that it moved to where
    // the engine's own zoom on all objects goes.
    EXPECT_NE(ZoomOf(id_), zoomed);
    EXPECT_EQ(ZoomOf(id_), ZoomOf(twin));
}

TEST_F(SceneFiles, AViewExportThatCannotBeWrittenAnswersFalse) {
    // Session, angles and mode are all good and only the file name is empty, so the method gets as
    // far as borrowing mode 3 before the export fails.
    Answer a = ExportView(scene_, id_, 0, 0, -1, 3, "");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Bool(), VARIANT_FALSE);
    EXPECT_EQ(Mode(id_), 0); // the borrowed mode is given back all the same
    Answer dead = ExportView(scene_, kDead, 0, 0, -1, 3, Path("dead.jpg"));
    ASSERT_EQ(dead.hr, S_OK);
    EXPECT_EQ(dead.Bool(), VARIANT_FALSE);
    EXPECT_FALSE(fs::exists(Path("dead.jpg")));
}

TEST_F(SceneFiles, ZoomingFollowsTheEngineArgumentForArgument) {
    const LONG twin = Twin(true);
    using Zoom7 = int (*)(int32_t, int, int, int, int, int, int);
    // Each row holds a method, the numbers that follow its session id, and the engine's call with
    // the same numbers written out. The numbers stand twice on purpose: change one side and the
    // other must follow.
    const struct {
        const char16_t* method;
        std::vector<LONG> args;
        std::function<int(LONG)> engine;
    } kSteps[] = {
        {u"ZoomEnlarge", {kW, kH, 100, 80, 300, 260},
         [](LONG s) { return Engine<Zoom7>("SZ1000")(s, kW, kH, 100, 80, 300, 260); }},
        {u"ZoomMove", {kW, kH, 50, 60, 200, 90},
         [](LONG s) { return Engine<Zoom7>("SZ1002")(s, kW, kH, 50, 60, 200, 90); }},
        {u"ZoomFromPoint", {kW, kH, 400, 100, 50},
         [](LONG s) {
             // This export takes three numbers after the frame size where the rectangle and the
             // move take four, so it is cast to its own signature and not to Zoom7.
             return Engine<int (*)(int32_t, int, int, int, int, int)>("SZ1001")(s, kW, kH, 400,
                                                                               100, 50);
         }},
        {u"ZoomReduce", {}, [](LONG s) { return Engine<int (*)(int32_t)>("SZ1003")(s); }},
        {u"ZoomAdjusted", {}, [](LONG s) { return Engine<int (*)(int32_t)>("SZ1005")(s); }},
        {u"ZoomInitial", {}, [](LONG s) { return Engine<int (*)(int32_t)>("SZ1004")(s); }},
    };
    // The steps build on one another: each starts from the zoom the one before left in both
    // sessions. Moving a row can therefore turn a step into one that changes nothing, which the
    // check against the zoom before would report.
    for (const auto& step : kSteps) {
        const std::vector<int> before = ZoomOf(id_);
        std::vector<VARIANT> args{L(id_)};
        for (LONG v : step.args)
            args.push_back(L(v));
        Answer a = Call(scene_, step.method, std::move(args));
        ASSERT_EQ(a.hr, S_OK);
        // step.engine(twin) is also what moves the twin, so it must run exactly once, and before
        // the two zooms are compared. The macro evaluates it once.
        EXPECT_EQ(a.Bool(), step.engine(twin) ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(ZoomOf(id_), ZoomOf(twin)) << platform::com::AnsiFromBstr(step.method);
        // Equal zooms alone could mean that neither side did anything, so the step must also have
        // changed the view.
        EXPECT_NE(ZoomOf(id_), before) << platform::com::AnsiFromBstr(step.method);
        std::vector<VARIANT> dead{L(kDead)};
        for (LONG v : step.args)
            dead.push_back(L(v));
        // The same arguments on a dead session answer False. The list is built afresh because the
        // first one was moved into its call.
        EXPECT_EQ(Call(scene_, step.method, std::move(dead)).Bool(), VARIANT_FALSE);
    }
}

// "Zoom all" on a perspective tilted up: the eye steps back along its line of sight to take in
// the units, which takes it down, but never under the floor, through the method as through the
// engine's own call.
TEST_F(SceneFiles, ZoomAdjustedOnATiltedPerspectiveKeepsTheEyeOverTheFloor) {
    const LONG twin = Twin(true);
    // Up or down, whichever sign the angle takes: the floor holds either way.
    for (const LONG tilt : {40, 60, 80, -40, -60, -80}) {
        SCOPED_TRACE(tilt);
        // Everything is set again for each tilt, since the zoom of the round before has moved the
        // eye. Both sessions are set through the class, so they start alike.
        for (const LONG session : {id_, twin}) {
            ASSERT_EQ(Call(scene_, u"ViewSetMode", {L(session), L(4)}).Bool(), VARIANT_TRUE);
            // The eye in the room's middle, 1,200 over the floor, looking up.
            ASSERT_EQ(Call(scene_, u"ViewSetObserverX", {L(session), L(2000)}).Bool(),
                      VARIANT_TRUE);
            // 1500 is half the room's depth of 3000, as 2000 is half its width of 4000.
            ASSERT_EQ(Call(scene_, u"ViewSetObserverY", {L(session), L(1500)}).Bool(),
                      VARIANT_TRUE);
            ASSERT_EQ(Call(scene_, u"ViewSetObserverZ", {L(session), L(1200)}).Bool(),
                      VARIANT_TRUE);
            ASSERT_EQ(Call(scene_, u"ViewSetObserverVAngle", {L(session), L(tilt)}).Bool(),
                      VARIANT_TRUE);
        }
        // Each session takes one of the two ways: id_ zooms through the method, the twin through
        // the export. The final comparison of the eyes then shows that the two ways end in the
        // same place.
        ASSERT_EQ(Call(scene_, u"ZoomAdjusted", {L(id_)}).hr, S_OK);
        ASSERT_EQ(Engine<int (*)(int32_t)>("SZ1005")(twin), 1);
        // The floor is at Z = 0. An eye stepping back from a height of 1,200 along a steep line
        // would pass it if nothing held it.
        EXPECT_GE(Call(scene_, u"ViewGetObserverZ", {L(id_)}).Long(), 0) << "through the method";
        EXPECT_GE(Engine<int (*)(int32_t)>("SV0008")(twin), 0) << "through the engine's call";
        EXPECT_EQ(EyeOf(id_), EyeOf(twin));
    }
}

TEST_F(SceneFiles, SelectionMarksAsImagesAndRings) {
    const LONG twin = Twin(true);
    auto points = Engine<int (*)(int32_t, char*, int, int, int)>("SF1007");
    // The engine writes its text into a buffer of the caller's and is told its size. The tests
    // read it back as a zero-terminated string.
    std::vector<char> rings(32768);
    // Nothing selected: no rings.
    auto selectAll = Engine<int (*)(int32_t)>("SE1015");
    // The selection is emptied by a detour: everything is selected, then the selection is
    // reversed.
    ASSERT_NE(selectAll(id_), 0);
    ASSERT_NE(Engine<int (*)(int32_t)>("SE1016")(id_), 0); // the selection reversed: none
    EXPECT_EQ(Call(scene_, u"FileGetSelectionPoints", {L(id_), L(kW), L(kH)}).Text(), "");
    EXPECT_EQ(Call(scene_, u"FileGetSelectionPoints", {L(kDead), L(kW), L(kH)}).Text(), "");
    // Both sessions now select all units and zoom on them, so the marks fall inside the frame and
    // are the same on both sides.
    for (LONG s : {id_, twin}) {
        ASSERT_NE(selectAll(s), 0);
        ASSERT_EQ(Engine<int (*)(int32_t)>("SZ1005")(s), 1);
    }
    ASSERT_EQ(points(twin, rings.data(), int(rings.size()), kW, kH), 1);
    const std::string selected = Call(scene_, u"FileGetSelectionPoints", {L(id_), L(kW), L(kH)}).Text();
    // Without this check, two empty texts would pass as equal rings.
    EXPECT_NE(selected, "");
    EXPECT_EQ(selected, rings.data());

    // The outline turned about a pivot: the angle reaches the engine as a double.
    auto outline = Engine<int (*)(int32_t, int, int, double, char*, int, int, int)>("SF1009");
    // It starts empty, so the first angle must give some text, and each later angle must give
    // another text than the one before.
    std::string previous;
    for (double angle : {0.0, 30.5, 31.0}) {
        ASSERT_EQ(outline(twin, 320, 240, angle, rings.data(), int(rings.size()), kW, kH), 1);
        // The method takes the frame size first and the pivot after it, while the export wants
        // pivot, angle, buffer and only then the frame. The angles 30.5 and 31.0 would give the
        // same rings if the double were rounded up on its way.
        Answer a = Call(scene_, u"FileGetSelectionOutlinePoints",
                        {L(id_), L(kW), L(kH), L(320), L(240), platform::com::MakeR8(angle)});
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.Text(), rings.data()) << angle;
        EXPECT_NE(a.Text(), previous) << angle;
        previous = a.Text();
    }

    // The same marks as images.
    auto selectionImage =
        Engine<int (*)(int32_t, const char*, int, int, const char*, int)>("SF1006");
    ASSERT_EQ(Call(scene_, u"FileExportSelectionImage", {L(id_), S(Path("sel.bmp")), L(kW), L(kH)})
                  .Bool(),
              VARIANT_TRUE);
    // The export has two arguments more than the method, an empty text and -1, which the method
    // must fill in by itself.
    ASSERT_EQ(selectionImage(twin, Path("twin-sel.bmp").c_str(), kW, kH, "", -1), 1);
    EXPECT_EQ(ReadFile(Path("sel.bmp")), ReadFile(Path("twin-sel.bmp")));
    // Two files without content would also be equal, so the image must hold something.
    EXPECT_FALSE(ReadFile(Path("sel.bmp")).empty());
    auto outlineImage = Engine<int (*)(int32_t, int, int, int, int, double, const char*, int, int,
                                       const char*, int)>("SF1008");
    ASSERT_EQ(Call(scene_, u"FileExportSelectionOutlineImage",
                   {L(id_), L(300), L(200), platform::com::MakeR8(22.5), S(Path("out.bmp")), L(kW),
                    L(kH)})
                  .Bool(),
              VARIANT_TRUE);
    // The export wants the frame size twice, before the pivot and again after the file name. The
    // method's caller gives it once, and it has to reach both places.
    ASSERT_EQ(outlineImage(twin, kW, kH, 300, 200, 22.5, Path("twin-out.bmp").c_str(), kW, kH, "",
                           -1),
              1);
    EXPECT_EQ(ReadFile(Path("out.bmp")), ReadFile(Path("twin-out.bmp")));
    EXPECT_EQ(Call(scene_, u"FileExportSelectionOutlineImage",
                   {L(id_), L(300), L(200), platform::com::MakeR8(22.5), S(""), L(kW), L(kH)})
                  .Bool(),
              VARIANT_FALSE);
}

TEST_F(SceneFiles, PicturesOfCatalogueArticles) {
    // The twin stays without units, as does this session's scene: the pictures here are of
    // articles taken from the catalogue.
    const LONG twin = Twin(false);
    // An article as it is in the catalogue.
    auto article = Engine<int (*)(int32_t, const char*, const char*, int, int, int, const char*, int,
                                  int, const char*, int, int, int)>("SF1012");
    ASSERT_EQ(Call(scene_, u"FileExportCatalogImage",
                   {L(id_), S("DEMO.CAT"), S("MB2P080"), L(2), L(1), L(3), S(Path("a.jpg")), L(300),
                    L(200), S(""), B(true), L(90), L(1)})
                  .Bool(),
              VARIANT_TRUE);
    // The numbers 2, 1 and 3 differ from one another, so two of them exchanged on the way would be
    // passed on in the wrong order and could change the picture.
    ASSERT_EQ(article(twin, "DEMO.CAT", "MB2P080", 2, 1, 3, Path("b.jpg").c_str(), 300, 200, "",
                      -1, 90, 1),
              1);
    EXPECT_EQ(ReadFile(Path("a.jpg")), ReadFile(Path("b.jpg")));
    EXPECT_EQ(JpegSize(ReadFile(Path("a.jpg"))), std::make_pair(300, 200));
    for (const char* file : {"", "c.jpg"}) {
        // An empty name must stay empty. Path("") would give the folder followed by a slash, which
        // is another case.
        const std::string path = *file ? Path(file) : std::string();
        // What the engine answers for an unknown reference is not fixed here; the method only has
        // to answer the same, with a file name and without one.
        const int engine = article(twin, "DEMO.CAT", "NOSUCHREF", 0, 0, 3, path.c_str(), 300, 200,
                                   "", 0, -1, 1);
        EXPECT_EQ(Call(scene_, u"FileExportCatalogImage",
                       {L(id_), S("DEMO.CAT"), S("NOSUCHREF"), L(0), L(0), L(3), S(path), L(300),
                        L(200), S(""), B(false), L(-1), L(1)})
                      .Bool(),
                  engine ? VARIANT_TRUE : VARIANT_FALSE)
            << file;
    }

    // Its outline turned by an angle, as an image and as rings.
    auto outline = Engine<int (*)(int32_t, const char*, const char*, int, int, int, int, int,
                                  const char*, int, int, double, const char*, int)>("SF1010");
    // In the method the angle stands before the last number and the file name; the export takes it
    // after the frame size. The method also supplies the closing empty text and -1.
    ASSERT_EQ(Call(scene_, u"FileExportCatalogOutlineImage",
                   {L(id_), S("DEMO.CAT"), S("MB1P060"), L(0), L(-1), L(-1), L(-1),
                    platform::com::MakeR8(30.0), L(0), S(Path("o.bmp")), L(kW), L(kH)})
                  .Bool(),
              VARIANT_TRUE);
    ASSERT_EQ(outline(twin, "DEMO.CAT", "MB1P060", 0, -1, -1, -1, 0, Path("p.bmp").c_str(), kW, kH,
                      30.0, "", -1),
              1);
    EXPECT_EQ(ReadFile(Path("o.bmp")), ReadFile(Path("p.bmp")));
    auto rings = Engine<int (*)(int32_t, const char*, const char*, int, int, int, int, int, char*,
                                int, int, int, double)>("SF1011");
    // This is the buffer for the engine's rings, read as a zero-terminated string after each call.
    std::vector<char> text(32768);
    std::string previous;
    for (double angle : {0.0, 45.5}) {
        ASSERT_EQ(rings(twin, "DEMO.CAT", "MB1P060", 0, 700, 500, 800, 1, text.data(),
                        int(text.size()), kW, kH, angle),
                  1);
        // The order changes here too: the method has the frame size first and the final 1 after
        // the angle, the export has the 1 before the buffer and the angle last.
        Answer a = Call(scene_, u"FileGetCatalogOutlinePoints",
                        {L(id_), L(kW), L(kH), S("DEMO.CAT"), S("MB1P060"), L(0), L(700), L(500),
                         L(800), platform::com::MakeR8(angle), L(1)});
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.Text(), text.data()) << angle;
        EXPECT_NE(a.Text(), previous);
        previous = a.Text();
    }
    // An unknown catalogue gives an empty text and no error, the same answer as for a dead
    // session.
    EXPECT_EQ(Call(scene_, u"FileGetCatalogOutlinePoints",
                   {L(id_), L(kW), L(kH), S("NOPE.CAT"), S("MB1P060"), L(0), L(-1), L(-1), L(-1),
                    platform::com::MakeR8(0), L(0)})
                  .Text(),
              "");

    // Block pictures, one file per block number.
    auto blocks = Engine<int (*)(int32_t, const char*, const char*, int, int, int, const char*, int,
                                 int, const char*, int, int, int)>("SF1015");
    // The pictures are named after the block numbers and not after the x.jpg passed in. In one
    // shared folder the second export would overwrite the first, and each file would be compared
    // with itself.
    fs::create_directories(Path("mine"));
    fs::create_directories(Path("theirs"));
    ASSERT_EQ(Call(scene_, u"FileExportCatalogBlockImages",
                   {L(id_), S("DEMO.CAT"), S("3,5"), L(0), L(1), L(4), S(Path("mine/x.jpg")),
                    L(120), L(90), S(""), B(false), L(-1), L(1)})
                  .Bool(),
              VARIANT_TRUE);
    ASSERT_EQ(blocks(twin, "DEMO.CAT", "3,5", 0, 1, 4, Path("theirs/x.jpg").c_str(), 120, 90, "",
                     0, -1, 1),
              1);
    // Which of these files appear is left to the engine; both sides must have the same ones with
    // the same bytes.
    for (const char* name : {"3.jpg", "5.jpg", "3_O.jpg", "5_O.jpg"}) {
        EXPECT_EQ(fs::exists(Path("mine/") + name), fs::exists(Path("theirs/") + name)) << name;
        EXPECT_EQ(ReadFile(Path("mine/") + name), ReadFile(Path("theirs/") + name)) << name;
    }
    // The loop would also pass if neither side had written a file, so at least one picture is
    // required by name.
    EXPECT_TRUE(fs::exists(Path("mine/5.jpg")));
}

// Base units, an oven and a wall unit, as one article of a block script.
constexpr const char* kKitchenScript =
    "BAS1P !MB1P060(X=0, L=600) !FOUR(X=600, L=600) !MB2P080(X=1200, L=800) "
    "!MH1P060(X=0, Z=1440, L=600) !MH2P080(X=1200, Z=1440, L=800)";

TEST_F(SceneFiles, PicturesOfScriptedArticles) {
    const LONG twin = Twin(false);
    auto scripted = Engine<int (*)(int32_t, const char*, const char*, int, int, int, int, int, int,
                                   const char*, int, int, const char*, int, int, int)>("SF1013");
    // The 2000 passed for the article is the length of the script's base row: 600 + 600 + 800,
    // with the last unit starting at X = 1200.
    ASSERT_EQ(Call(scene_, u"FileExportCatalogImageFromScript",
                   {L(id_), S("DEMO.CAT"), S(kKitchenScript), L(0), L(2000), L(600), L(900), L(0),
                    L(3), S(Path("a.jpg")), L(300), L(200), S(""), B(false), L(-1), L(1)})
                  .Bool(),
              VARIANT_TRUE);
    ASSERT_EQ(scripted(twin, "DEMO.CAT", kKitchenScript, 0, 2000, 600, 900, 0, 3,
                       Path("b.jpg").c_str(), 300, 200, "", 0, -1, 1),
              1);
    EXPECT_EQ(ReadFile(Path("a.jpg")), ReadFile(Path("b.jpg")));
    EXPECT_EQ(JpegSize(ReadFile(Path("a.jpg"))), std::make_pair(300, 200));

    // Placed in the session's scene at an angle, the view zoomed on all objects.
    auto placed = Engine<int (*)(int32_t, const char*, const char*, int, int, int, int, int, int,
                                 int, int, double, int, int, const char*, int, int, const char*,
                                 int, int, int, int)>("SF1014");
    // The method has the zoom flag, here -1, between two other numbers ahead of the file name. The
    // export takes it as its very last argument, so the method has to move it to the end.
    ASSERT_EQ(Call(scene_, u"FileExportImageFromScript",
                   {L(id_), S("DEMO.CAT"), S(kKitchenScript), L(0), L(2000), L(600), L(900),
                    L(-1000), L(600), L(0), L(0), platform::com::MakeR8(12.5), L(0), L(-1), L(0),
                    S(Path("c.jpg")), L(kW), L(kH), S(""), B(false), L(-1), L(1)})
                  .Bool(),
              VARIANT_TRUE);
    ASSERT_EQ(placed(twin, "DEMO.CAT", kKitchenScript, 0, 2000, 600, 900, -1000, 600, 0, 0, 12.5, 0,
                     0, Path("d.jpg").c_str(), kW, kH, "", 0, -1, 1, -1),
              1);
    EXPECT_EQ(ReadFile(Path("c.jpg")), ReadFile(Path("d.jpg")));
    // This picture is made in the session's own scene, so the zoom on all objects stays behind in
    // the session and must be the twin's.
    EXPECT_EQ(ZoomOf(id_), ZoomOf(twin));
    EXPECT_EQ(Call(scene_, u"FileExportImageFromScript",
                   {L(id_), S("NOPE.CAT"), S(kKitchenScript), L(0), L(2000), L(600), L(900),
                    L(-1000), L(600), L(0), L(0), platform::com::MakeR8(0), L(0), L(-1), L(0),
                    S(Path("e.jpg")), L(kW), L(kH), S(""), B(false), L(-1), L(1)})
                  .Bool(),
              VARIANT_FALSE);
}

// The three methods whose exports the engine does not offer fail at binding: the caller gets
// the missing-entry-point error naming the export, and nothing is written.
TEST_F(SceneFiles, MethodsWithoutAnEngineExportRaiseTheBindingError) {
    PlaceUnits(id_);
    // The arguments are made by a function and not stored, because the folder and the session id
    // are known only when the test runs. The lambdas capture nothing and so convert to plain
    // function pointers.
    const struct {
        const char16_t* method;
        const char* entry;
        std::vector<VARIANT> (*args)(LONG, const std::string&);
    } kCases[] = {
        {u"FileExportBOMList", "SCN_FileExportList",
         [](LONG id, const std::string& f) {
             return std::vector<VARIANT>{L(id), S(f), L(0), S("CSV"), B(true), B(false)};
         }},
        {u"FileExportSelectionMap", "SCN_FileExportSelectionMap",
         [](LONG id, const std::string& f) {
             return std::vector<VARIANT>{L(id), S(f), L(kW), L(kH)};
         }},
        {u"FileGetPointedObject", "SCN_FileGetPointedObjectId",
         [](LONG id, const std::string& f) {
             return std::vector<VARIANT>{L(id), S(f), L(kW), L(kH)};
         }},
    };
    for (const auto& k : kCases) {
        if (Engine<void*>(k.entry)) continue; // an engine that offers it answers instead
        Answer a = Call(scene_, k.method, k.args(id_, Path("list.txt")));
        EXPECT_EQ(a.hr, DISP_E_EXCEPTION) << k.entry;
        // 0x8007007F is the HRESULT form of Windows error 127 (0x7F), procedure not found.
        EXPECT_EQ(a.exception.scode, SCODE(0x8007007F)) << k.entry;
        EXPECT_NE(a.Description().find(k.entry), std::string::npos) << a.Description();
        EXPECT_EQ(platform::com::AnsiFromBstr(a.exception.bstrSource), "Orvantis");
        EXPECT_FALSE(fs::exists(Path("list.txt")));
    }
    // Through the interface's table the error is the call's result.
    void* p = nullptr;
    // QueryInterface hands out a reference of its own, which the Release at the end of the test
    // gives back.
    ASSERT_EQ(scene_->QueryInterface(Orvantis::IID__Scene, &p), S_OK);
    auto* early = static_cast<Orvantis::_Scene*>(p);
    LONG session = id_, type = 0;
    BSTR file = platform::com::BstrFromAnsi(Path("list.txt"));
    BSTR format = platform::com::BstrFromAnsi("CSV");
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so any write to the result would show.
    VARIANT_BOOL factorized = VARIANT_TRUE, concatenate = VARIANT_FALSE, result = 7;
    if (!Engine<void*>("SCN_FileExportList")) {
        // Through IDispatch the call returns DISP_E_EXCEPTION and carries this code inside the
        // exception. Through the table the code is the return value itself.
        EXPECT_EQ(early->FileExportBOMList(&session, &file, &type, &format, &factorized,
                                           &concatenate, &result),
                  HRESULT(0x8007007F));
        // A call that fails at binding leaves the caller's result variable as it was.
        EXPECT_EQ(result, 7);
    }
    SysFreeString(file);
    SysFreeString(format);
    early->Release();
}

// Early-bound clients call through the table: addresses of every argument, the angle's
// double included, and the result through the last one.
TEST_F(SceneFiles, ThroughTheInterfacesTable) {
    const LONG twin = Twin(true);
    void* p = nullptr;
    ASSERT_EQ(scene_->QueryInterface(Orvantis::IID__Scene, &p), S_OK);
    auto* early = static_cast<Orvantis::_Scene*>(p);
    // got starts at -1 so that the 3 read later can only have been written by the call.
    LONG session = id_, mode = 3, got = -1;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(early->ViewSetMode(&session, &mode, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(early->ViewGetMode(&session, &got), S_OK);
    EXPECT_EQ(got, 3);

    // The mode is set back to 0 in both sessions, because the call above left id_ in mode 3 and
    // the outlines are only comparable in the same view.
    for (LONG s : {id_, twin}) {
        ASSERT_NE(Engine<int (*)(int32_t)>("SE1015")(s), 0);
        ASSERT_EQ(Engine<int (*)(int32_t, int)>("SV0000")(s, 0), 1);
    }
    LONG w = kW, h = kH, px = 320, py = 240;
    double angle = 15.25;
    // The method creates the string and the caller owns it, so it is freed below once it has been
    // compared.
    BSTR rings = nullptr;
    ASSERT_EQ(early->FileGetSelectionOutlinePoints(&session, &w, &h, &px, &py, &angle, &rings),
              S_OK);
    std::vector<char> text(32768);
    ASSERT_EQ(Engine<int (*)(int32_t, int, int, double, char*, int, int, int)>("SF1009")(
                  twin, 320, 240, 15.25, text.data(), int(text.size()), kW, kH),
              1);
    EXPECT_EQ(platform::com::AnsiFromBstr(rings), text.data());
    EXPECT_NE(platform::com::AnsiFromBstr(rings), "");
    SysFreeString(rings);

    // A text variable gets back the engine's copy of it.
    BSTR file = platform::com::BstrFromAnsi(Path("early.jpg"));
    BSTR colour = platform::com::BstrFromAnsi("");
    VARIANT_BOOL transparent = VARIANT_FALSE;
    LONG quality = -1, aa = 1;
    // The result is reset before each call, or the VARIANT_TRUE of an earlier call could pass for
    // this one's.
    ok = VARIANT_FALSE;
    ASSERT_EQ(early->FileExportImage(&session, &file, &w, &h, &colour, &transparent, &quality, &aa,
                                     &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(platform::com::AnsiFromBstr(file), Path("early.jpg"));
    EXPECT_EQ(JpegSize(ReadFile(Path("early.jpg"))), std::make_pair(kW, kH));
    // The strings are freed through the variables after the call, since the call may have put
    // another string in them than the one created here.
    SysFreeString(file);
    SysFreeString(colour);

    // The composite export through the table too.
    LONG hAngle = 10, vAngle = 5, zoom = -1, viewMode = 3;
    file = platform::com::BstrFromAnsi(Path("view.jpg"));
    colour = platform::com::BstrFromAnsi("");
    ok = VARIANT_FALSE;
    ASSERT_EQ(early->FileExportView(&session, &hAngle, &vAngle, &zoom, &viewMode, &file, &w, &h,
                                    &colour, &transparent, &quality, &aa, &ok),
              S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // The view was asked for in mode 3 while the session stood in mode 0, so this shows the
    // borrowed mode given back on this way in too.
    EXPECT_EQ(Mode(id_), 0);
    EXPECT_EQ(JpegSize(ReadFile(Path("view.jpg"))), std::make_pair(kW, kH));
    SysFreeString(file);
    SysFreeString(colour);
    early->Release();
}

// Every method of these groups by its DISPID, on a session id that names no session: each
// answers its type's nothing (False, 0, ""), and only the exports the engine lacks raise.
TEST_F(SceneClass, WithoutASessionEveryFileAndViewMethodAnswersNothing) {
    void* p = nullptr;
    // 0x409 is the locale id of US English.
    ASSERT_EQ(scene_->GetTypeInfo(0, 0x409, &p), S_OK);
    auto* info = static_cast<ITypeInfo*>(p);
    int checked = 0;
    // The range is by position in the type information, so a method added among these shifts the
    // rest; the range and the count of 39 below must change with it.
    for (UINT f = 0; f <= 38; ++f) { // FileNew to FileGetCatalogOutlinePoints
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(info->GetFuncDesc(f, &fd), S_OK);
        // GetNames fills in the method's name first and its parameters' names after it. Only the
        // first is used, but every string returned has to be freed.
        BSTR names[32] = {};
        UINT count = 0;
        info->GetNames(fd->memid, names, 32, &count);
        const std::string method = platform::com::AnsiFromBstr(names[0]);
        std::vector<VARIANT> args;
        for (SHORT k = 0; k < fd->cParams; ++k) {
            // The parameters are passed by address, so a parameter's own type is a pointer, and
            // the type that matters is the one it points to.
            const VARTYPE vt = fd->lprgelemdescParam[k].tdesc.lptdesc->vt;
            if (k == 0)
                args.push_back(L(kDead));
            else if (vt == VT_BSTR)
                args.push_back(S("dead.jpg"));
            else if (vt == VT_BOOL)
                args.push_back(B(true));
            else if (vt == VT_R8)
                args.push_back(platform::com::MakeR8(10.0));
            else
                args.push_back(L(100));
        }
        // The method's name was copied into a std::string above, so the strings can go before the
        // call is made.
        for (UINT k = 0; k < count; ++k)
            SysFreeString(names[k]);
        Answer a = InvokeId(scene_, fd->memid, std::move(args));
        // Counted before the exceptional methods are skipped, so those three are part of the 39.
        ++checked;
        if (method == "FileExportBOMList" || method == "FileExportSelectionMap" ||
            method == "FileGetPointedObject") {
            // These fail because their export cannot be found, whatever the session id is, so they
            // raise where the others answer.
            EXPECT_EQ(a.exception.scode, SCODE(0x8007007F)) << method;
            continue;
        }
        ASSERT_EQ(a.hr, S_OK) << method << " " << a.Description();
        // The value returned must have the type the type information declares, which the choice of
        // check below depends on.
        ASSERT_EQ(a.value.vt, fd->elemdescFunc.tdesc.vt) << method;
        if (method == "ViewGetObserverHAngle")
            EXPECT_EQ(a.Long(), 90); // the engine's 0, turned
        else if (a.value.vt == VT_BOOL)
            EXPECT_EQ(a.Bool(), VARIANT_FALSE) << method;
        else if (a.value.vt == VT_I4)
            EXPECT_EQ(a.Long(), 0) << method;
        else
            EXPECT_EQ(a.Text(), "") << method;
    }
    info->Release();
    EXPECT_EQ(checked, 39);
    // The name was passed without a folder, so a file written by mistake would be in the working
    // directory, where it is looked for.
    EXPECT_FALSE(fs::exists("dead.jpg"));
}

} // namespace
