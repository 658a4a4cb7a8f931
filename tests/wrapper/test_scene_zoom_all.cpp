// "Zoom all" on a perspective through the class Scene, called as a script calls it: every room
// template of the demo installation with a run of base units and its worktop, the camera it
// opens with turned up or down by the observer methods, then ZoomAdjusted. The kitchen fills the
// exported picture, and still does in the scene saved and loaded again with that camera.
#include "tests/demo/bitmap_file.h"
#include "tests/wrapper/scene_fixture.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace wrappertest;

namespace {

namespace fs = std::filesystem;

inline VARIANT D(double v) {
    return platform::com::MakeR8(v);
}

// A kitchen framed by "zoom all" spans most of the picture's width or height, and is more than a
// sliver of it.
constexpr double kKitchenSpans = 0.6, kKitchenFills = 0.03;
constexpr int kW = 200, kH = 150;

// Where the camera stands and looks, as the observer methods read it.
struct Camera {
    LONG x = 0, y = 0, z = 0, h = 0, v = 0;
    bool operator==(const Camera&) const = default;
};

class SceneZoomAll : public SceneClass {
  protected:
    void SetUp() override {
        SceneClass::SetUp();
        folder_ = testsupport::MakeTestFolder("zoomall");
    }
    void TearDown() override {
        SceneClass::TearDown();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::set<LONG> ObjectIds() {
        std::set<LONG> ids;
        const LONG n = Long(u"SceneGetObjectsNb", {L(id_)});
        for (LONG rank = 1; rank <= n; ++rank)
            ids.insert(Long(u"SceneGetObjectId", {L(id_), L(rank)}));
        return ids;
    }

    // The template opened from the installation, four base units along its bottom side (the
    // room lies about the plan's origin) and the worktop laid over them: the ids of what was
    // added, as the selection text takes them.
    std::string LayKitchen(const char* room) {
        EXPECT_TRUE(Bool(u"FileLoad", {L(id_), S(EngineFile(room))})) << room;
        const std::set<LONG> before = ObjectIds();
        const LONG width = std::stol(Text(u"SceneGetKeywordInfo", {L(id_), S("@Scene.Width()")}));
        const LONG depth = std::stol(Text(u"SceneGetKeywordInfo", {L(id_), S("@Scene.Depth()")}));
        for (LONG i = 0; i < 4; ++i) {
            const LONG x = -width / 2 + 900 + 600 * i, y = -depth / 2 + 500;
            EXPECT_GE(Long(u"EditPlaceObject",
                           {L(id_), S("DEMO.CAT"), S("MB1P060"), L(0), L(-1), L(-1), L(-1), L(x),
                            L(y), L(-1), L(-1), D(0.0), L(0), B(false), L(0)}),
                      0)
                << room << ", unit " << i;
        }
        EXPECT_TRUE(
            Bool(u"EditPlaceLinearObject", {L(id_), S("DEMO.CAT"), S("PT120"), S("0"), L(1)}));
        std::string ids;
        for (LONG id : ObjectIds())
            if (!before.count(id)) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return ids;
    }

    Camera CameraNow() {
        return {Long(u"ViewGetObserverX", {L(id_)}), Long(u"ViewGetObserverY", {L(id_)}),
                Long(u"ViewGetObserverZ", {L(id_)}), Long(u"ViewGetObserverHAngle", {L(id_)}),
                Long(u"ViewGetObserverVAngle", {L(id_)})};
    }

    // The camera put back where it stood and turned up (or down) by `tilt` degrees.
    void Turn(const Camera& at, LONG tilt) {
        EXPECT_TRUE(Bool(u"ViewSetObserverX", {L(id_), L(at.x)}));
        EXPECT_TRUE(Bool(u"ViewSetObserverY", {L(id_), L(at.y)}));
        EXPECT_TRUE(Bool(u"ViewSetObserverZ", {L(id_), L(at.z)}));
        EXPECT_TRUE(Bool(u"ViewSetObserverHAngle", {L(id_), L(at.h)}));
        EXPECT_TRUE(Bool(u"ViewSetObserverVAngle", {L(id_), L(tilt)}));
    }

    // The share of the exported picture's pixels the kitchen changes, drawn with it and with it
    // hidden, and the larger of the shares of the picture's width and height those pixels span.
    // A wall standing between the eye and the kitchen leaves it nothing to change.
    double KitchenShare(const std::string& kitchen, double* span) {
        const std::string with = Path("with.bmp"), without = Path("without.bmp");
        auto exported = [&](const std::string& file) {
            EXPECT_TRUE(Bool(u"FileExportImage",
                             {L(id_), S(file), L(kW), L(kH), S("FFFFFF"), B(false), L(-1), L(1)}));
            return demotest::Bitmap(ReadFile(file));
        };
        const demotest::Bitmap a = exported(with);
        EXPECT_TRUE(Bool(u"SelectionSetList", {L(id_), S(kitchen)}));
        EXPECT_TRUE(Bool(u"SelectionHide", {L(id_)}));
        const demotest::Bitmap b = exported(without);
        EXPECT_TRUE(Bool(u"SelectionSetList", {L(id_), S(kitchen)}));
        EXPECT_TRUE(Bool(u"SelectionShow", {L(id_)}));
        EXPECT_TRUE(Bool(u"SelectionSetList", {L(id_), S("")}));
        *span = 0;
        if (a.width != kW || b.width != kW || a.height != kH || b.height != kH) return 0;
        int changed = 0, x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + size_t(x);
                if (a.pixels[i] == b.pixels[i]) continue;
                ++changed;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        if (x1 >= x0) *span = std::max(double(x1 - x0 + 1) / kW, double(y1 - y0 + 1) / kH);
        return double(changed) / (double(kW) * kH);
    }

    // The kitchen fills the picture and the eye stands over the floor.
    void ExpectTheKitchenFills(const std::string& kitchen, const char* stage) {
        SCOPED_TRACE(stage);
        double span = 0;
        EXPECT_GT(KitchenShare(kitchen, &span), kKitchenFills) << "the kitchen is a sliver";
        EXPECT_GT(span, kKitchenSpans) << "the kitchen is small in the picture";
        EXPECT_GE(Long(u"ViewGetObserverZ", {L(id_)}), 0) << "the eye is under the floor";
    }

    std::string folder_;
};

TEST_F(SceneZoomAll, EveryTemplateTurnedUpOrDownThenZoomedFillsThePictureSavedAndLoadedAgain) {
    const char* const kRooms[] = {"0000.SCN", "0001.SCN", "0010.SCN", "0011.SCN",
                                  "0100.SCN", "0101.SCN", "0110.SCN", "0111.SCN",
                                  "1000.SCN", "1001.SCN", "1010.SCN", "1011.SCN",
                                  "1100.SCN", "1101.SCN", "1110.SCN", "1111.SCN"};
    for (const char* room : kRooms) {
        SCOPED_TRACE(room);
        const std::string kitchen = LayKitchen(room);
        ASSERT_FALSE(kitchen.empty());
        ASSERT_TRUE(Bool(u"ViewSetMode", {L(id_), L(4)}));
        const Camera opening = CameraNow();
        for (const LONG tilt : {0, 20, 40, 60, 80, -20, -40, -60, -80}) {
            SCOPED_TRACE(testing::Message() << "turned up " << tilt << " degrees");
            Turn(opening, tilt);
            ASSERT_TRUE(Bool(u"ZoomAdjusted", {L(id_)}));
            ExpectTheKitchenFills(kitchen, "zoomed");
            // Saved and loaded again: the camera the zoom left comes back, and so does the
            // picture it frames.
            const Camera zoomed = CameraNow();
            const std::string file = Path("zoomed.scn");
            ASSERT_TRUE(Bool(u"FileSave", {L(id_), S(file)}));
            ASSERT_TRUE(Bool(u"FileLoad", {L(id_), S(file)}));
            ASSERT_TRUE(Bool(u"ViewSetMode", {L(id_), L(4)}));
            EXPECT_EQ(CameraNow(), zoomed) << "the camera saved with the scene";
            ExpectTheKitchenFills(kitchen, "saved and loaded again");
            // Zoomed again there, the frame holds.
            ASSERT_TRUE(Bool(u"ZoomAdjusted", {L(id_)}));
            ExpectTheKitchenFills(kitchen, "loaded and zoomed again");
        }
    }
}

} // namespace
