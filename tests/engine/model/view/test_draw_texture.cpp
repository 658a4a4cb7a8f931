// Textured faces: the size limits of a rendered face, pictures in boxes, the decor primitive
// and texture frame of a face (plan store, rectangle option, 3D store), the preparation of a
// texture or picture for a primitive, and textured faces drawn on a device context.
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/texture_fixture.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/base/dib.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/draw_texture.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/part_texture_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gditest::Canvas;
using gditest::kWhite;
using textest::Prim;
using textest::Render;

// Pairwise different colours that also differ from the white canvas, so exact pixel counts can
// tell texels, the renderer's background and untouched canvas apart.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr double kDegree = 3.14159265358979323846 / 180;

using drawtest::YUp;
// Looks a pixel up with y counted upwards, to match a canvas that YUp has prepared. Canvas::At is
// used directly where device coordinates are at hand, as after LPtoDP.
COLORREF At(const Canvas& c, int x, int y) {
    return drawtest::AtYUp(c, x, y);
}

using textest::Picture;

// Packs an angle in radians into one point slot, because anchors and pictures keep their angle
// inside the primitive's point list. An anchor is then two slots: its position, followed by this
// one.
POINT2D AngleSlot(double a) {
    return DRAWPRIM_DoubleSlot(a);
}

// ---------------------------------------------------------------------------------------
// Sizes of a rendered face

TEST(TexturedFaceSizes, AreHalvedUntilTheyFitAndTheFaceIsCutToTheQuad) {
    struct Case {
        const char* what;
        TEXQUADSIZES in, out;
    };
    // Halving applies to all six values together and uses integer division: 801 x 800 = 640,800 is
    // over the limit and becomes 400 x 400. The 70000 quad needs two halvings, 35000 and then
    // 17500, which take its offset from 300 to 75. In the last case 100 - 30 = 70 by 100 - 60 = 40
    // of the face remains inside the quad.
    const Case cases[] = {
        {"5000 x 200: area above 640,000, halved once",
         {5000, 200, 5000, 200, 0, 0},
         {2500, 100, 2500, 100, 0, 0}},
        {"800 x 800 is exactly 640,000",
         {800, 800, 900, 900, 50, 50},
         {800, 800, 900, 900, 50, 50}},
        {"801 x 800", {801, 800, 801, 800, 0, 0}, {400, 400, 400, 400, 0, 0}},
        {"a quad side above 32767", {100, 100, 70000, 100, 300, 0}, {25, 25, 17500, 25, 75, 0}},
        {"a face side above 32767", {40000, 10, 40000, 10, 0, 0}, {20000, 5, 20000, 5, 0, 0}},
        {"offsets below 0 become 0", {100, 50, 90, 40, -20, -5}, {90, 40, 90, 40, 0, 0}},
        {"the face is cut to the quad beyond its offset",
         {100, 100, 100, 100, 30, 60},
         {70, 40, 100, 100, 30, 60}},
    };
    for (const Case& k : cases) {
        TEXQUADSIZES s = k.in;
        TEXQUAD_ReduceSizes(&s);
        EXPECT_EQ(std::vector<int>(
                      {s.faceWidth, s.faceHeight, s.quadWidth, s.quadHeight, s.offsetX, s.offsetY}),
                  std::vector<int>({k.out.faceWidth, k.out.faceHeight, k.out.quadWidth,
                                    k.out.quadHeight, k.out.offsetX, k.out.offsetY}))
            << k.what;
    }
}

TEST(TexturedFaceSizes, ADeviceDividesThemOnlyWhenItIsFinerThanThreeScreens) {
    Canvas canvas(10, 10);
    EXPECT_DOUBLE_EQ(TEXQUAD_DeviceRatio(canvas.dc), 1.0) << "a raster display";
    double ratio = 0;
    drawtest::RecordDrawing([&](HDC dc) { ratio = TEXQUAD_DeviceRatio(dc); });
    EXPECT_NEAR(ratio, 1.0 / 3, 1e-9) << "a metafile has the screen's resolution";

    // The offset of -10 shows that the device ratio scales negative offsets, whereas
    // TEXQUAD_ReduceSizes sets them to 0.
    const TEXQUADSIZES start{300, 200, 400, 300, 50, -10};
    TEXQUADSIZES s = start;
    TEXQUAD_ApplyDeviceRatio(&s, ratio);
    EXPECT_EQ(s.faceWidth, 300) << "a coarser device keeps the sizes";
    TEXQUAD_ApplyDeviceRatio(&s, 1.0);
    EXPECT_EQ(s.quadWidth, 400);
    // The two calls before left s unchanged, so the division starts from the values of start: 300
    // / 2.5 = 120, 400 / 2.5 = 160, and the offsets 50 and -10 become 20 and -4.
    TEXQUAD_ApplyDeviceRatio(&s, 2.5);
    EXPECT_EQ(std::vector<int>(
                  {s.faceWidth, s.faceHeight, s.quadWidth, s.quadHeight, s.offsetX, s.offsetY}),
              std::vector<int>({120, 80, 160, 120, 20, -4}));
}

// The StretchDIB records of a drawing: {source width, source height, destination width,
// destination height}. Parameters: raster operation (two words), usage, source height,
// width, y, x, destination height, width, y, x.
std::vector<std::vector<int>> Blits(const std::vector<drawtest::WmfRecord>& records) {
    std::vector<std::vector<int>> out;
    // A metafile record holds the arguments of the GDI call in reverse order, which is why the
    // source size comes before the destination size and each height before its width. The row is
    // reordered to width first, and the sign of a size is kept.
    for (const drawtest::WmfRecord& r : drawtest::OfFunction(records, META_STRETCHDIB))
        out.push_back({r.params[4], r.params[3], r.params[8], r.params[7]});
    return out;
}

// Recording to a metafile exposes both sizes of the blit: the rendered image as source and the
// face as destination. 5000 x 200 is 1,000,000 pixels, above the limit of 640,000, so one halving
// gives 250,000 while the destination keeps the full face.
TEST(TexturedFaceSizes, AFaceOf5000By200DevicePixelsIsRenderedAt2500By100) {
    HGLOBAL texture = Picture(4, 4, [](int, int) { return kGreen; });
    // A frame is three points: the texture's origin, the end of its u side and the end of its v
    // side. The face is a separate outline and may cover less than the frame's parallelogram.
    const POINT3D frame[3] = {{0, 0, 0, 0}, {5000, 0, 0, 0}, {0, 200, 0, 0}};
    const POINT2D face[4] = {{0, 0}, {0, 200}, {5000, 200}, {5000, 0}};
    TEXSHADE shade;
    int drawn = 0;
    const auto records = drawtest::RecordDrawing([&](HDC dc) {
        // The four numbers after the texture are a window in texels: x, y, width and height. The
        // frame stretches that window, here one full copy. The observer is null because the frame
        // already lies in the drawing plane; the last two arguments are the stop callback and its
        // result flag.
        drawn = DIB_DrawOnQuad(texture, 0, 0, 4, 4, dc, frame, nullptr, face, 4, &shade, 0, nullptr,
                               nullptr);
    });
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(Blits(records), (std::vector<std::vector<int>>{{2500, 100, 5000, 200}}))
        << "rendered at half size, drawn over the whole face";

    // A smaller face on the same metafile (a coarse device) is rendered at its own size.
    const POINT2D small[4] = {{0, 0}, {0, 100}, {300, 100}, {300, 0}};
    const POINT3D smallFrame[3] = {{0, 0, 0, 0}, {300, 0, 0, 0}, {0, 100, 0, 0}};
    const auto again = drawtest::RecordDrawing([&](HDC dc) {
        DIB_DrawOnQuad(texture, 0, 0, 4, 4, dc, smallFrame, nullptr, small, 4, &shade, 0, nullptr,
                       nullptr);
    });
    EXPECT_EQ(Blits(again), (std::vector<std::vector<int>>{{300, 100, 300, 100}}));
    // The drawing calls leave the texture to the caller: one handle served both recordings and is
    // released here.
    DI1(texture);
}

// ---------------------------------------------------------------------------------------
// Pictures in boxes

TEST(PictureInABox, TurnedBelowHalfADegreeIsStretchedUnturnedAndAtOneDegreeMappedOnTheTurnedBox) {
    HGLOBAL picture = Picture(8, 8, [](int, int) { return kRed; });
    // The box (50, 50) 600 x 100; the turned box's lower edge rises to about 60 at x = 640.
    for (double degrees : {0.4, 1.0}) {
        SCOPED_TRACE(degrees);
        Canvas c(700, 200);
        YUp(c);
        // SaveDC returns the depth of the saved state and RestoreDC pops it at once, so level is
        // the number the next SaveDC must return. A state left on the stack by the drawing would
        // make that number larger.
        const int level = SaveDC(c.dc);
        RestoreDC(c.dc, level);
        EXPECT_EQ(
            DIB_DrawInBox(picture, c.dc, 50, 50, 600, 100, degrees * kDegree, 0, nullptr, nullptr),
            1);
        EXPECT_EQ(At(c, 60, 100), kRed);
        EXPECT_EQ(At(c, 640, 65), kRed);
        // This point lies 590 to the right of the box's corner. One degree lifts the lower edge
        // there by 590 * tan(1 degree) = 10.3, so y = 55 is outside; the box left unturned at 0.4
        // degrees still covers it from y = 50.
        EXPECT_EQ(At(c, 640, 55), degrees < 0.5 ? kRed : kWhite);
        EXPECT_EQ(At(c, 45, 100), kWhite);
        EXPECT_EQ(SaveDC(c.dc), level) << "the DC's state is given back";
    }
    // Records: the straight box is one stretch into (x, y + height)-(x + width, y).
    const auto straight = drawtest::RecordDrawing([&](HDC dc) {
        DIB_DrawInBox(picture, dc, 10, 20, 300, 100, 0.3 * kDegree, 0, nullptr, nullptr);
    });
    const auto blits = drawtest::OfFunction(straight, META_STRETCHDIB);
    ASSERT_EQ(blits.size(), 1u);
    ASSERT_GE(blits[0].params.size(), 11u);
    EXPECT_EQ(blits[0].params[10], 10);  // x
    // The destination starts at the top edge, 20 + 100 = 120, and the height of -100 brings it
    // back to 20, so the picture stands upright in coordinates where y grows upwards.
    EXPECT_EQ(blits[0].params[9], 120);  // y + height
    EXPECT_EQ(blits[0].params[8], 300);  // width
    EXPECT_EQ(blits[0].params[7], -100); // height, upwards
    EXPECT_TRUE(drawtest::OfFunction(straight, META_SAVEDC).empty());

    Canvas c(10, 10);
    EXPECT_EQ(DIB_DrawInBox(picture, c.dc, 0, 0, 0, 5, 0.0, 0, nullptr, nullptr), 0) << "no box";
    EXPECT_EQ(DIB_DrawInBox(0, c.dc, 0, 0, 5, 5, 0.0, 0, nullptr, nullptr), 0) << "no picture";
    DI1(picture);
}

// ---------------------------------------------------------------------------------------
// Textures mapped on faces

int StopAtOnce() {
    // A stop callback: a non-zero answer ends the rendering, which is then reported through the
    // caller's cancel flag and a return value of 0.
    return 1;
}

TEST(TextureOnAQuad, PaintsTheFaceOnlyAndTilesTheTexture) {
    // Counted before the texture exists, so the comparison at the end covers the texture and
    // whatever the renderer allocated meanwhile.
    const size_t blocks = platform::HeapLiveBlocks();
    // Columns 0-1 red, 2-3 blue; 8 texels along the frame's 200 units: stripes of 50.
    HGLOBAL texture = Picture(4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; });
    const POINT3D frame[3] = {{20, 20, 0, 0}, {220, 20, 0, 0}, {20, 120, 0, 0}};
    const POINT2D triangle[3] = {{20, 20}, {20, 120}, {220, 20}};
    Canvas c(260, 160);
    YUp(c);
    TEXSHADE shade;
    shade.color = kGreen; // the renderer's background, left where no texel falls
    // The window is 8 texels wide but the picture has 4 columns, so the columns repeat along u.
    ASSERT_EQ(DIB_DrawOnQuad(texture, 0, 0, 8, 2, c.dc, frame, nullptr, triangle, 3, &shade, 0,
                             nullptr, nullptr),
              1);
    // Texels are 200 / 8 = 25 units wide: x = 45 falls in texel 1, 95 in 3, 145 in 5, which is
    // column 1 again, and 195 in 7, column 3. At x = 195 the slanted edge is at 120 - 87.5 = 32.5,
    // so the last probe must stay below that height.
    EXPECT_EQ(At(c, 45, 30), kRed);
    EXPECT_EQ(At(c, 95, 30), kBlue);
    EXPECT_EQ(At(c, 145, 30), kRed);
    EXPECT_EQ(At(c, 195, 25), kBlue);
    EXPECT_EQ(At(c, 200, 100), kWhite) << "inside the face's box, outside the triangle";
    EXPECT_EQ(At(c, 10, 10), kWhite);
    EXPECT_EQ(At(c, 230, 30), kWhite);
    const int texels = c.Count(kRed) + c.Count(kBlue);
    EXPECT_NEAR(texels, 10000, 400) << "the triangle's area";
    // The renderer puts the parallelogram's edges on pixel centres: its first column, the
    // face's left edge, keeps the background.
    int background = 0;
    for (int y = 0; y < c.height; ++y)
        background += c.At(20, y) == kGreen;
    EXPECT_EQ(c.Count(kGreen), background) << "only in the first column";
    // The left edge runs from y = 20 to y = 120, which is 101 pixel rows at most.
    EXPECT_LE(background, 101);
    // The four counts must add up to the whole canvas, so a single pixel of a blended or stray
    // colour would fail here.
    EXPECT_EQ(texels + background + c.Count(kWhite), 260 * 160) << "nothing else was drawn";
    DI1(texture);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

TEST(TextureOnAQuad, BlackTexelsOfATransparentTextureLeaveTheViewAndAStopIsReported) {
    const size_t blocks = platform::HeapLiveBlocks();
    HGLOBAL texture = Picture(2, 1, [](int x, int) { return x == 0 ? RGB(0, 0, 0) : kRed; });
    const POINT3D frame[3] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 40, 0, 0}};
    const POINT2D face[4] = {{0, 0}, {0, 40}, {100, 40}, {100, 0}};
    Canvas c(120, 60, kGreen);
    YUp(c);
    TEXSHADE shade;
    shade.transparent = 1;
    ASSERT_EQ(DIB_DrawOnQuad(texture, 0, 0, 2, 1, c.dc, frame, nullptr, face, 4, &shade, 0, nullptr,
                             nullptr),
              1);
    EXPECT_EQ(At(c, 20, 20), kGreen) << "the black half shows what lies below";
    EXPECT_EQ(At(c, 80, 20), kRed);

    int cancel = 0;
    Canvas d(120, 60);
    YUp(d);
    // Transparency is switched off for the second run, so the untouched canvas results from the
    // stop and not from texels left out.
    shade.transparent = 0;
    EXPECT_EQ(DIB_DrawOnQuad(texture, 0, 0, 2, 1, d.dc, frame, nullptr, face, 4, &shade, 0,
                             StopAtOnce, &cancel),
              0);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(d.Count(kWhite), 120 * 60) << "nothing drawn";
    // A fresh DC returns 1 from its first SaveDC, so 1 means that the stopped drawing left nothing
    // on the stack.
    EXPECT_EQ(SaveDC(d.dc), 1) << "the DC's saved state was given back";
    DI1(texture);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "the stopped rendering freed its image";
}

TEST(TextureOnAQuad, SeenThroughAPerspectiveObserverPaintsTheProjectedFace) {
    HGLOBAL texture = Picture(2, 2, [](int, int) { return kBlue; });
    OBSERVER o;
    o.Set(2000, 2000, 2000, 30, 20, 60);
    // A floor square in front of the target.
    const POINT3D floor[4] = {
        {-500, -500, 0, 0}, {-500, 500, 0, 0}, {500, 500, 0, 0}, {500, -500, 0, 0}};
    POINT2D view[4];
    // The face handed to the drawing is this projected outline in view coordinates, while the
    // frame stays in space and is passed together with the observer.
    OBSERVER::ProjectPoints3D(&o, 4, floor, nullptr, view);
    // The view rectangle of the projected square on a canvas, y up.
    RECT2D r{view[0].x, view[0].y, view[0].x, view[0].y};
    for (const POINT2D& p : view) {
        r.xmin = std::min(r.xmin, p.x);
        r.xmax = std::max(r.xmax, p.x);
        r.ymin = std::min(r.ymin, p.y);
        r.ymax = std::max(r.ymax, p.y);
    }
    Canvas c(200, 200);
    // Window extents take effect only in a scalable mapping mode, so the mode is set first. The
    // window is one and a half times the rectangle, with a quarter as margin on both sides, so the
    // square's box fills about pixels 33 to 167 of 200. Viewport origin 199 and extent -200 turn y
    // upwards.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowOrgEx(c.dc, r.xmin - (r.xmax - r.xmin) / 4, r.ymin - (r.ymax - r.ymin) / 4, nullptr);
    SetWindowExtEx(c.dc, (r.xmax - r.xmin) * 3 / 2, (r.ymax - r.ymin) * 3 / 2, nullptr);
    SetViewportOrgEx(c.dc, 0, 199, nullptr);
    SetViewportExtEx(c.dc, 200, -200, nullptr);
    // Origin, end of u along x, end of v along y: corner 3 comes before corner 1 because the
    // floor's outline runs along its y side first.
    const POINT3D frame[3] = {floor[0], floor[3], floor[1]};
    TEXSHADE shade;
    ASSERT_EQ(
        DIB_DrawOnQuad(texture, 0, 0, 2, 2, c.dc, frame, &o, view, 4, &shade, 0, nullptr, nullptr),
        1);
    // The projected square covers its middle, leaves the margins.
    POINT middle{(view[0].x + view[2].x) / 2, (view[0].y + view[2].y) / 2};
    // The middle of the diagonal between corners 0 and 2 is in view units, but Canvas::At takes
    // device pixels.
    LPtoDP(c.dc, &middle, 1);
    EXPECT_EQ(c.At(middle.x, middle.y), kBlue);
    EXPECT_EQ(c.At(5, 5), kWhite);
    EXPECT_EQ(c.At(195, 195), kWhite);
    EXPECT_GT(c.Count(kBlue), 2000);
    DI1(texture);
}

// ---------------------------------------------------------------------------------------
// Decor primitives and texture frames in the plan store

class PlanFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scene starts as zeroed memory and is then set up by Create, so TearDown needs both
        // steps in order: Destroy on the scene, then free on its block.
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStorePlan);
        ASSERT_EQ(s->NewEntry(), 1);
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
    }
    // Appends a primitive to entry 0, so after a clear the indices follow the order of the Add
    // calls. A failed ASSERT leaves this helper only; the calling test goes on.
    void Add(uint8_t type, const std::vector<POINT2D>& points, int16_t flags = 0) {
        DRAWPRIM d;
        d.Init(type);
        d.flags = flags;
        ASSERT_EQ(s->AddEntryPrimitive(0, d, points.data(), int(points.size())), 1);
    }
    // Returns the origin, u end and v end of the frame, or an empty vector when none is found, so
    // a test can compare the whole result or ask for empty(). The texture size w x h matters for
    // sliding the frame onto the tile grid.
    std::vector<POINT3D> Frame(int32_t w, int32_t h, int textured, uint32_t options = 0) {
        POINT3D f[3] = {};
        if (!orvex::GetPartTextureFrame(s, 0, 0, f, w, h, textured, options)) return {};
        return {f[0], f[1], f[2]};
    }
    SCENE2D* s = nullptr;
};

// A 1000 x 300 face whose first edge goes up, so that its box is the frame
// (0, 0), (1000, 0), (0, 300); a decor frame over it.
const std::vector<POINT2D> kFace = {{0, 0}, {0, 300}, {1000, 300}, {1000, 0}};
const std::vector<POINT2D> kDecor = {{0, 0}, {1000, 0}, {0, 300}};
const std::vector<POINT3D> kFaceBox = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 300, 0, 0}};

TEST_F(PlanFrame, TheDecorPrimitiveIsTheFirstFramedOneBeforeTheNextFace) {
    Add(primkind::kPolygon, kFace);
    Add(primkind::kDecor, {{0, 0}, {1, 1}});  // two points: no frame
    Add(primkind::kPolyline, kDecor);         // a polyline, not flagged 0x40
    Add(primkind::kPolyline, kDecor, 0x40);   // index 3: a decor outline
    Add(primkind::kPolygon, kFace);           // the next face
    Add(primkind::kDecorFrame, kDecor, 0x80); // index 5: a textured decor of that face
    int textured = 0;
    // The search passes over the candidates at index 1 and 2. Flag 0x40 lets a polyline count as
    // decor without making it textured; the decor at index 5 carries 0x80 and reports 1.
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 0, 0, &textured), 3);
    EXPECT_EQ(textured, 0);
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 0, 4, &textured), 5);
    EXPECT_EQ(textured, 1);
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 0, 5, nullptr), 5) << "the start itself may be one";
    // Index 6 is one past the last primitive. Starts past the end, below 0 or in an unknown entry
    // give -1, and a null textured pointer is accepted.
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 0, 6, nullptr), -1);
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 0, -1, nullptr), -1);
    EXPECT_EQ(orvex::FindPartDecorPrimitive(s, 3, 0, nullptr), -1) << "no such entry";
}

TEST_F(PlanFrame, AFaceWithoutTexturedFlagOrWithoutDecorAndAnchorIsItsOwnBox) {
    Add(primkind::kPolygon, kFace);
    EXPECT_EQ(Frame(600, 600, 1), kFaceBox);
    Add(primkind::kPolyline, kDecor, 0x40);
    Add(primkind::kLeftAnchor, {{100, 0}, AngleSlot(0)});
    EXPECT_EQ(Frame(600, 600, 0), kFaceBox) << "not textured: the decor and anchor are ignored";
}

TEST_F(PlanFrame, A600WideTextureAnchored100FromTheOriginSlidesBy500And5LeavesIt) {
    Add(primkind::kPolygon, kFace);
    Add(primkind::kDecor, kDecor);
    EXPECT_EQ(Frame(600, 300, 1), kFaceBox) << "tiles from the plan's origin: nothing to slide";
    Add(primkind::kLeftAnchor, {{100, 0}, AngleSlot(0)});
    // The anchor's distance from the origin is taken modulo the texture width, and more than 2
    // percent of it, 600 * 0.02 = 12, counts as misaligned. The origin moves to 100 - 600 = -500,
    // so the tile border at -500 + 600 = 100 falls on the anchor. The end of u stays at 1000,
    // which makes the frame 1500 wide.
    EXPECT_EQ(Frame(600, 300, 1),
              (std::vector<POINT3D>{{-500, 0, 0, 0}, {1000, 0, 0, 0}, {-500, 300, 0, 0}}))
        << "fmod(100, 600) = 100 > 12: origin and y end move back by 500";
    // A width of 0 is enough to drop the alignment, although the height is given and the anchor is
    // still there.
    EXPECT_EQ(Frame(0, 300, 1), kFaceBox) << "no texture size, no alignment";
}

TEST_F(PlanFrame, AnOffsetOf5BelowTwoPercentLeavesTheFrame) {
    Add(primkind::kPolygon, kFace);
    Add(primkind::kDecor, kDecor, 0x80);
    Add(primkind::kLeftAnchor, {{5, 0}, AngleSlot(0)});
    EXPECT_EQ(Frame(600, 300, 0), kFaceBox) << "5 < 12; the decor's 0x80 makes it textured";
    // Along y as well: 100 above the origin with a texture 300 high moves it down by 200.
    s->ClearEntries(0, 1);
    Add(primkind::kPolygon, kFace);
    Add(primkind::kDecor, kDecor, 0x80);
    Add(primkind::kLeftAnchor, {{0, 100}, AngleSlot(0)});
    // The same rule on the other axis: 100 is above 300 * 0.02 = 6, so the origin and the end of u
    // go to 100 - 300 = -200, while the end of v keeps its 300.
    EXPECT_EQ(Frame(600, 300, 0),
              (std::vector<POINT3D>{{0, -200, 0, 0}, {1000, -200, 0, 0}, {0, 300, 0, 0}}));
}

TEST_F(PlanFrame, AnAnchorWithoutDecorOrientsTheFrameAlongTheAnchorAngle) {
    Add(primkind::kPolygon, kFace);
    Add(primkind::kLeftAnchor, {{0, 0}, AngleSlot(0)});
    EXPECT_EQ(Frame(600, 600, 1), kFaceBox) << "the anchor's side goes up from it";
    // Turned a quarter: the first side of the box runs along -x.
    s->ClearEntries(0, 1);
    Add(primkind::kPolygon, kFace);
    Add(primkind::kLeftAnchor, {{1000, 0}, AngleSlot(geom::kPi / 2)});
    // At angle 0 the second side points up; a quarter turn counter-clockwise points it along -x,
    // across the face's width of 1000. The texture size of 0 keeps the frame from sliding.
    const std::vector<POINT3D> f = Frame(0, 0, 1);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2].x - f[0].x, -1000) << "the second side is the anchor's direction";
    EXPECT_EQ(f[2].y, f[0].y);
}

TEST_F(PlanFrame, TheRectangleOptionFramesTheEntrysLayer1Rectangle) {
    Add(primkind::kPolygon, kFace);
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    const POINT2D ring[4] = {{-10, 5}, {40, 5}, {40, 70}, {-10, 70}};
    ASSERT_EQ(s->layer1.AddLastItemAndCluster(&d, &s->points1, ring, 4), 1);
    // With kDrawRaw the frame comes from the layer 1 ring although the entry also has a face:
    // corner 0 is the origin, corner 1 the end of u and corner 3 the end of v. The texture size
    // has no effect on this result.
    EXPECT_EQ(Frame(600, 600, 1, kDrawRaw),
              (std::vector<POINT3D>{{-10, 5, 0, 0}, {40, 5, 0, 0}, {-10, 70, 0, 0}}));
    s->ClearEntries(0, 1);
    // Clearing the entry has to remove its layer 1 rectangle as well, otherwise this call would
    // still find a frame.
    EXPECT_TRUE(Frame(0, 0, 1, kDrawRaw).empty()) << "nothing in layer 1";
    EXPECT_TRUE(Frame(0, 0, 1).empty()) << "no face";
}

// ---------------------------------------------------------------------------------------
// Texture frames in the 3D store

class SpaceFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStore3D);
        // The 3D entry comes first, then its part in cluster 0, then the entry that holds the
        // part's primitives. The part's flags start at 0.
        ASSERT_EQ(s->NewEntry3D(), 1);
        ENTRY3DPART part{};
        ASSERT_EQ(s->parts.AddItemInCluster(&part, 0), 1);
        ASSERT_EQ(s->NewEntry(), 1);
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
    }
    // Writes a primitive twice: its elevation points (x, z) go to the entry and the full points to
    // points3D0. Both lists must grow together, because the 3D points are matched to the
    // primitives by their order.
    void Add(uint8_t type, const std::vector<POINT3D>& points, int16_t flags = 0) {
        DRAWPRIM d;
        d.Init(type);
        d.flags = flags;
        std::vector<POINT2D> flat;
        for (const POINT3D& p : points)
            flat.push_back(POINT2D{p.x, p.z});
        ASSERT_EQ(s->AddEntryPrimitive(0, d, flat.data(), int(flat.size())), 1);
        ASSERT_EQ(s->points3D0.AddCluster(points.data(), int(points.size())), 1);
    }
    std::vector<POINT3D> Frame(int32_t w, int32_t h, int textured) {
        POINT3D f[3] = {};
        if (!orvex::GetPartTextureFrame(s, 0, 0, f, w, h, textured, 0)) return {};
        return {f[0], f[1], f[2]};
    }
    void SetPartFlags(int32_t flags) {
        // Changes the item kept by the store; the local part of SetUp no longer exists by then.
        static_cast<ENTRY3DPART*>(s->parts.items.UseItem(0))->flags = flags;
    }
    SCENE2D* s = nullptr;
};

// A front face in the plane y = 0, x from 0 to 1000, z from 0 to 500; its decor frame
// D0 (0, 0, 0), D1 (1000, 0, 0) (end of u), D2 (0, 0, 500) (end of v).
const std::vector<POINT3D> kFront = {
    {0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 500, 0}, {0, 0, 500, 0}};
const std::vector<POINT3D> kFrontDecor = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 0, 500, 0}};

// Scalar product of a - o and c - b: a positive value means that the two directions differ by less
// than 90 degrees. Converting to double before subtracting avoids integer overflow with large
// coordinates.
double Dot(const POINT3D& o, const POINT3D& a, const POINT3D& b, const POINT3D& c) {
    return (double(a.x) - o.x) * (double(c.x) - b.x) + (double(a.y) - o.y) * (double(c.y) - b.y) +
           (double(a.z) - o.z) * (double(c.z) - b.z);
}

TEST_F(SpaceFrame, ADecorFrameGivesTheTexturesAxesAlongItsSides) {
    Add(primkind::kPolygon, kFront);
    Add(primkind::kDecor, kFrontDecor, 0x80);
    // The call passes textured as 0, so it is the decor's 0x80 that makes its sides the axes. The
    // same decor without the flag, further down, leaves the face's own box.
    const std::vector<POINT3D> f = Frame(0, 0, 0);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f, kFrontDecor) << "origin D0, u to D1, v to D2";

    // The face alone, without a textured decor: the box along its first edge.
    s->ClearEntries(0, 1);
    Add(primkind::kPolygon, kFront);
    Add(primkind::kDecor, kFrontDecor);
    POINT3D box[3];
    ASSERT_EQ(POINT3D::Polygon_GetFirstEdgeBox(kFront.data(), 4, box, nullptr), 1);
    EXPECT_EQ(Frame(600, 600, 0), (std::vector<POINT3D>{box[0], box[1], box[2]}));
}

TEST_F(SpaceFrame, APartsFaceIsItsFirstPrimitiveWhateverIndexIsGiven) {
    Add(primkind::kPolygon, kFront);
    Add(primkind::kDecor, kFrontDecor, 0x80);
    POINT3D f[3] = {};
    // The part has primitives 0 and 1, so index 7 names no primitive; the frame must come out the
    // same regardless.
    for (int index : {0, 1, 7}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(orvex::GetPartTextureFrame(s, 0, index, f, 0, 0, 0, 0), 1);
        EXPECT_EQ((std::vector<POINT3D>{f[0], f[1], f[2]}), kFrontDecor);
    }
    s->ClearEntries(0, 1);
    EXPECT_EQ(orvex::GetPartTextureFrame(s, 0, 0, f, 0, 0, 1, 0), 0) << "a part without primitives";
}

TEST_F(SpaceFrame, TheFramesFirstSideFollowsTheDecorsAndTilesStartAtItsOrigin) {
    // The face reaches 200 left of the decor's origin: its box starts there.
    const std::vector<POINT3D> wide = {
        {-200, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 500, 0}, {-200, 0, 500, 0}};
    Add(primkind::kPolygon, wide);
    Add(primkind::kDecor, kFrontDecor, 0x80);
    const std::vector<POINT3D> plain = Frame(0, 0, 1);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_GT(Dot(plain[0], plain[1], kFrontDecor[0], kFrontDecor[1]), 0)
        << "u points along D1 - D0";
    EXPECT_EQ(plain[0], (POINT3D{-200, 0, 0, 0}));

    const std::vector<POINT3D> slid = Frame(600, 500, 1);
    ASSERT_EQ(slid.size(), 3u);
    // Tiles have to begin at D0, x = 0. The box starts 200 before it, so the origin goes back
    // another 400 to -600, and one full tile of 600 ends at D0. Along v the box starts level with
    // D0, so z stays 0.
    EXPECT_EQ(slid[0], (POINT3D{-600, 0, 0, 0})) << "200 before D0 is not a whole tile of 600";
    EXPECT_EQ(slid[2], (POINT3D{-600, 0, 500, 0}));
    EXPECT_EQ(slid[1], plain[1]);
}

TEST_F(SpaceFrame, AFaceWithItsOwnTextureCoordinatesIsFramedByItsDecorAlone) {
    const std::vector<POINT3D> wide = {
        {-200, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 500, 0}, {-200, 0, 500, 0}};
    Add(primkind::kPolygon, wide);
    Add(primkind::kDecor, kFrontDecor, 0x80);
    SetPartFlags(0x800000);
    // The face begins at x = -200, but with this part flag the frame starts at the decor's origin,
    // x = 0, and not at the corner of the face's box.
    EXPECT_EQ(Frame(0, 0, 1), kFrontDecor);
}

// ---------------------------------------------------------------------------------------
// Preparing textures and pictures

class Prepare : public textest::TextureFolder {
  protected:
    void SetUp() override {
        // The base is set up first because Path and SaveCatalogue are used right after it.
        // TearDown goes the other way round and frees the cached picture before the base cleans
        // up.
        TextureFolder::SetUp();
        ASSERT_TRUE(textest::WritePicture(Path("wood.bmp"), 4, 2,
                                          [](int x, int) { return x < 2 ? kRed : kBlue; }));
        ASSERT_TRUE(
            textest::WritePicture(Path("photo.bmp"), 3, 3, [](int, int) { return kGreen; }));
        // Textures 9 and 10 show the same file; the brush given to 10 is what makes it
        // transparent.
        textest::Texture wood{"9", Render(0.5f, "wood.bmp", 100)};
        wood.render.coverHeight = 40;
        textest::Texture glass{"10", Render(0.5f, "wood.bmp", 100)};
        glass.brush = SBRUSH{BS_SOLID, 0, -1};
        ASSERT_TRUE(SaveCatalogue("@tx_pal", {wood, glass}));
    }
    void TearDown() override {
        TEXTURE_FreeCache(&work.cache);
        TextureFolder::TearDown();
    }
    // Filled by PrepareTexture and then read by DrawTexturedFace. Its cache is kept between calls,
    // so one object serves a whole test and is freed in TearDown.
    TEXTUREWORK work;
};

TEST_F(Prepare, ATextureBrushLoadsItsTextureAtTheStoresScale) {
    AddObject("", 0);
    const DRAWPRIM p = Prim(primkind::kPolygon, 10); // texture 9
    AddEntry(p, kFace);
    int transparent = 1;
    EXPECT_EQ(
        orvex::PrepareTexture(store_, kDrawColour, 0, 1, &work, &p, &transparent, nullptr, nullptr),
        0)
        << "textures only with draw flag 0x2000000";
    store_->unitFactor = 0; // taken as 1
    ASSERT_EQ(orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &p, &transparent, nullptr,
                                    nullptr),
              1);
    EXPECT_DOUBLE_EQ(double(store_->unitFactor), 1.0);
    EXPECT_EQ(transparent, 0) << "the texture's own brush is not transparent";
    // The cover size is multiplied by unitScale_, divided by the store's unitFactor and rounded to
    // the nearest integer. The factor is 1 here; with 2.0 further down the width is half as large.
    EXPECT_EQ(int32_t(work.cache.desc.width), int32_t(std::floor(100 * unitScale_ + 0.5)));
    EXPECT_EQ(int32_t(work.cache.desc.height), int32_t(std::floor(40 * unitScale_ + 0.5)));
    EXPECT_EQ(work.cache.width, 4);
    EXPECT_EQ(work.pictureMode, 0);

    store_->unitFactor = 2.0;
    ASSERT_EQ(orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &p, &transparent, nullptr,
                                    nullptr),
              1);
    EXPECT_EQ(int32_t(work.cache.desc.width), int32_t(std::floor(100 * unitScale_ / 2 + 0.5)));

    // A brush index is one above the texture's number: 10 selects texture 9, 11 selects texture
    // 10, and 500 finds nothing in this catalogue, so the preparation returns 0.
    const DRAWPRIM glass = Prim(primkind::kPolygon, 11);
    ASSERT_EQ(orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &glass, &transparent,
                                    nullptr, nullptr),
              1);
    EXPECT_EQ(transparent, 1) << "texture 10's brush is solid with hatch -1";
    const DRAWPRIM absent = Prim(primkind::kPolygon, 500);
    EXPECT_EQ(orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &absent, &transparent,
                                    nullptr, nullptr),
              0);
}

TEST_F(Prepare, PicturesAreFoundByTheirBaseNameOnly) {
    AddObject("", 0, OBJTYPE_BMP);
    const DRAWPRIM p = Prim(primkind::kPicture, 0, -1, BS_SOLID, 0x40);
    AddEntry(p, kFace);
    const POINT2D box{300, 200};
    // Whatever stands before the last backslash, slash or colon is dropped, so a path through
    // other folders still finds photo.bmp. The box supplies the size, 300 x 200.
    ASSERT_EQ(orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr,
                                    "C:\\elsewhere\\..\\pictures\\photo.bmp", &box),
              1)
        << "pictures need no texture flag";
    EXPECT_STREQ(work.cache.desc.name, "photo.bmp");
    EXPECT_EQ(int32_t(work.cache.desc.width), 300);
    EXPECT_EQ(int32_t(work.cache.desc.height), 200);
    EXPECT_EQ(int(work.cache.desc.tint), 1) << "the picture flag of option bit 0x40";
    EXPECT_FLOAT_EQ(float(work.cache.desc.contrast), 1.0f);
    EXPECT_EQ(work.pictureMode, 1);

    // None of these leaves a usable file name after the last separator: the first, fourth and
    // fifth end in an empty name, the second and third in two dots.
    for (const char* bad : {"", "..", "pictures\\..", "C:", "dir/"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr, bad, &box), 0);
    }
    EXPECT_EQ(orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr, nullptr, &box), 0);
    EXPECT_EQ(orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr, "absent.bmp", &box), 0);

    // The eight bytes include the terminator: long-name.bmp needs 14 and is refused, x.bmp needs 6
    // and fits.
    char out[8];
    EXPECT_EQ(TEXTURE_GetPictureBaseName("a\\b/c:long-name.bmp", out, sizeof out), 0)
        << "does not fit";
    EXPECT_EQ(TEXTURE_GetPictureBaseName("a\\b/c:x.bmp", out, sizeof out), 1);
    EXPECT_STREQ(out, "x.bmp");
}

TEST_F(Prepare, APictureKeptInItsObjectsCatalogueIsExtractedUnderTheTexturesFolder) {
    // The catalogue "kitchen" keeps a copy of "kept.bmp", which is not in any folder.
    const std::string source = testsupport::MakeTestFolder("source");
    ASSERT_TRUE(textest::WritePicture(source + "/kept.bmp", 2, 2, [](int, int) { return kRed; }));
    ASSERT_TRUE(SaveCatalogue("kitchen", {{"1", Render(0.5f, "kept.bmp")}}, [&](CATALOG* c) {
        EXPECT_EQ(c->SetTextureFileIncorporationState(0, 1, source.c_str()), 1);
    }));
    // With the source folder gone, the copy inside the catalogue is what the preparation has to
    // fall back on.
    std::filesystem::remove_all(source);
    int handle = 0;
    const CATALOG* kitchen = LCUCS1("kitchen", &handle);
    ASSERT_NE(kitchen, nullptr);
    char own[9] = "";
    CATALOG_GetExtractFolderName(kitchen, own);
    // The absence before the call gives the later check its meaning: the file must be extracted by
    // PrepareTexture and not by saving or loading the catalogue.
    EXPECT_FALSE(std::filesystem::exists(Path("textures/temp/") + own + "/kept.bmp"));
    AddObject("kitchen", 0x40);
    const DRAWPRIM p = Prim(primkind::kPicture, 0, 0);
    AddEntry(p, kFace);
    ASSERT_EQ(
        orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr, "..\\..\\kept.bmp", nullptr), 1);
    EXPECT_EQ(std::string(work.cache.desc.name), std::string(own) + "\\kept.bmp");
    EXPECT_TRUE(std::filesystem::exists(Path("textures/temp/") + own + "/kept.bmp"));
}

TEST_F(Prepare, TheObjectDecidesPictureModeQuarterTurnsAndBadEntriesAreSkipped) {
    ASSERT_TRUE(SaveCatalogue("kitchen", {{"1", Render(0.5f, "wood.bmp")}}));
    // Object 0 is a tile and object 1 is not. Entries 0 and 1 carry the same primitive, so the
    // differing results come from their objects.
    AddObject("kitchen", 0x40, OBJTYPE_TILE);
    AddObject("kitchen", 0x40);
    const DRAWPRIM own = Prim(primkind::kPolygon, 0, 0, BS_SOLID, 0x80 | 0x200);
    AddEntry(own, kFace);
    AddEntry(own, kFace);
    ASSERT_EQ(
        orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &own, nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(work.pictureMode, 1) << "a tile";
    EXPECT_EQ(work.quarterTurn, 0) << "not in picture mode";
    ASSERT_EQ(
        orvex::PrepareTexture(store_, kDrawTextured, 1, 1, &work, &own, nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(work.pictureMode, 0);
    EXPECT_EQ(work.quarterTurn, 1);
    EXPECT_EQ(work.fromCatalog, 1);
    // The fourth argument is 1 for a plan store and 0 for a 3D store. Entry 1 had its quarter turn
    // in the call before and loses it through this argument alone.
    ASSERT_EQ(
        orvex::PrepareTexture(store_, kDrawTextured, 1, 0, &work, &own, nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(work.quarterTurn, 0) << "a face of the 3D store";
    EXPECT_EQ(orvex::PrepareTexture(store_, 0, 1, 1, &work, &own, nullptr, nullptr, nullptr), 0)
        << "no texture flag";

    const int orphan = AddEntry(own, kFace); // no object 2
    EXPECT_EQ(orvex::PrepareTexture(store_, kDrawTextured, orphan, 1, &work, &own, nullptr, nullptr,
                                    nullptr),
              0);
    // Brush 10 finds texture 9 for a valid entry, so the missing object is what makes this call
    // return 0.
    const DRAWPRIM brushed = Prim(primkind::kPolygon, 10);
    EXPECT_EQ(orvex::PrepareTexture(store_, kDrawTextured, orphan, 1, &work, &brushed, nullptr,
                                    nullptr, nullptr),
              0)
        << "a bad entry is skipped whatever its brush";
}

// ---------------------------------------------------------------------------------------
// Textured faces drawn

class TexturedFace : public Prepare {};

TEST_F(TexturedFace, ATextureLaidOnAPlanFacePaintsTexelsInsideTheFaceAndNothingOutside) {
    AddObject("", 0);
    const DRAWPRIM p =
        Prim(primkind::kPolygon, 10); // wood: columns 0-1 red, 2-3 blue, one copy 100 x 40
    const std::vector<POINT2D> l = {{20, 20},  {20, 120}, {120, 120},
                                    {120, 70}, {220, 70}, {220, 20}};
    AddEntry(p, l);
    // The copy's size is scaled by unitScale_ / unitFactor, so equal values cancel out. The factor
    // must be set before PrepareTexture, which reads it.
    store_->unitFactor = unitScale_; // one copy covers 100 x 40 units
    ASSERT_EQ(
        orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &p, nullptr, nullptr, nullptr),
        1);
    Canvas c(260, 160);
    YUp(c);
    int cancel = 0;
    ASSERT_EQ(orvex::DrawTexturedFace(store_, 0, 0, c.dc, &work, 0, nullptr, l.data(),
                                      int(l.size()), 0, kWhite, kDrawColour | kDrawTextured, 0, 0,
                                      nullptr, &cancel),
              1);
    EXPECT_EQ(cancel, 0);
    // Texels of 25 units: red from x = 20, blue from 70, red from 120, blue from 170.
    EXPECT_EQ(At(c, 45, 40), kRed);
    EXPECT_EQ(At(c, 95, 40), kBlue);
    EXPECT_EQ(At(c, 145, 40), kRed);
    EXPECT_EQ(At(c, 195, 40), kBlue);
    EXPECT_EQ(At(c, 45, 110), kRed);
    EXPECT_EQ(At(c, 170, 100), kWhite) << "the notch of the L";
    EXPECT_EQ(At(c, 10, 10), kWhite);
    EXPECT_EQ(At(c, 240, 50), kWhite);
    const int painted = c.Count(kRed) + c.Count(kBlue);
    // The L is a 100 x 100 square plus a 100 x 50 foot, 15,000 pixels in all; the tolerance of 600
    // allows for its edges.
    EXPECT_NEAR(painted, 100 * 100 + 100 * 50, 600);
    EXPECT_EQ(painted + c.Count(kWhite), 260 * 160) << "nothing but texels and the white view";
}

TEST_F(TexturedFace, APictureInThePlanIsLaidOnItsPointList) {
    AddObject("", 0, OBJTYPE_BMP);
    // Slots of a picture: position, box, angle, values, the file name (two slots), then the
    // points of its outline.
    std::vector<POINT2D> slots = {{20, 20}, {200, 100}, AngleSlot(0), {0, 0}, {0, 0}, {0, 0}};
    // Ten bytes are the nine characters and the terminator. They run over slots 4 and 5, so the
    // outline must not begin before slot 6.
    std::memcpy(&slots[4], "photo.bmp", 10);
    const std::vector<POINT2D> outline = {{20, 20}, {20, 120}, {220, 120}, {220, 20}};
    slots.insert(slots.end(), outline.begin(), outline.end());
    const DRAWPRIM p = Prim(primkind::kPicture, 0);
    AddEntry(p, slots);
    // The pointer to the box is taken after the outline was inserted, because growing the vector
    // may move its storage. Slot 1 holds 200 x 100, the size of the outline.
    ASSERT_EQ(orvex::PrepareTexture(store_, 0, 0, 1, &work, &p, nullptr, "photo.bmp", &slots[1]),
              1);
    Canvas c(260, 160);
    YUp(c);
    ASSERT_EQ(orvex::DrawTexturedFace(store_, 0, 0, c.dc, &work, work.fromCatalog, nullptr,
                                      outline.data(), 4, 0, kWhite, kDrawColour, 0, 0, nullptr,
                                      nullptr),
              1);
    EXPECT_EQ(At(c, 120, 70), kGreen);
    EXPECT_EQ(At(c, 215, 115), kGreen);
    EXPECT_NEAR(c.Count(kGreen), 200 * 100, 300) << "the picture covers its outline";
    EXPECT_EQ(c.Count(kGreen) + c.Count(kWhite), 260 * 160);
}

TEST_F(TexturedFace, DegenerateFramesAndEmptyTextureWindowsDrawNothing) {
    AddObject("", 0);
    const DRAWPRIM p = Prim(primkind::kPolygon, 10);
    const std::vector<POINT2D> flat = {{20, 20}, {20, 20}, {20, 20}};
    AddEntry(p, flat);
    ASSERT_EQ(
        orvex::PrepareTexture(store_, kDrawTextured, 0, 1, &work, &p, nullptr, nullptr, nullptr),
        1);
    Canvas c(60, 60);
    YUp(c);
    // The preparation has succeeded, so the 0 comes from the outline: three equal points span no
    // frame.
    EXPECT_EQ(orvex::DrawTexturedFace(store_, 0, 0, c.dc, &work, 0, nullptr, flat.data(), 3, 0,
                                      kWhite, kDrawTextured, 0, 0, nullptr, nullptr),
              0);
    TEXTUREWORK none;
    EXPECT_EQ(orvex::DrawTexturedFace(store_, 0, 0, c.dc, &none, 0, nullptr, flat.data(), 3, 0,
                                      kWhite, kDrawTextured, 0, 0, nullptr, nullptr),
              0)
        << "nothing prepared";
    EXPECT_EQ(c.Count(kWhite), 60 * 60);
}

// A 3D store seen in elevation: one part whose face has its own texture coordinates.
class WindowedFace : public Prepare {
  protected:
    void SetUp() override {
        Prepare::SetUp();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStore3D);
        // As in the plan test, this keeps a texture copy at 100 x 40 units in this store.
        s->unitFactor = unitScale_;
        ASSERT_EQ(s->NewEntry3D(), 1);
        ENTRY3DPART part{};
        part.flags = 0x800000;
        ASSERT_EQ(s->parts.AddItemInCluster(&part, 0), 1);
        ASSERT_EQ(s->NewEntry(), 1);
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
        Prepare::TearDown();
    }
    void Add(const DRAWPRIM& d, const std::vector<POINT3D>& points, const void* raw = nullptr) {
        // The flat points are (x, y) here, because the face lies on the floor, and the 3D points
        // follow as one cluster for one primitive.
        std::vector<POINT2D> flat;
        for (const POINT3D& p : points)
            flat.push_back(POINT2D{p.x, p.y});
        ASSERT_EQ(s->AddEntryPrimitive(0, d, flat.data(), int(flat.size())), 1);
        std::vector<POINT3D> pts = points;
        // The raw bytes replace the start of the 3D cluster: 24 bytes are six floats, or three (u,
        // v) pairs, and the two points passed with them give enough room. The flat points keep
        // their zeros.
        if (raw) std::memcpy(pts.data(), raw, 24);
        ASSERT_EQ(s->points3D0.AddCluster(pts.data(), int(pts.size())), 1);
    }
    // Draws part 0 with (u, v) pairs on a canvas of the face's plan points (x, z).
    int Draw(const float* uv, Canvas& c) {
        // Primitives and 3D clusters are emptied together, so that the face added next is the
        // first one in both.
        s->ClearEntries(0, 1);
        s->points3D0.Clear();
        // A floor face: without an observer its points (x, y) are drawn where they are.
        const std::vector<POINT3D> face = {
            {0, 0, 0, 0}, {0, 100, 0, 0}, {200, 100, 0, 0}, {200, 0, 0, 0}};
        DRAWPRIM f = Prim(primkind::kPolygon, 10);
        Add(f, face);
        Add(Prim(primkind::kDecor, 0, -1, BS_SOLID, 0x80),
            {{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 100, 0, 0}});
        // The pairs travel as a primitive of their own after the face and its decor. They are
        // stored bit for bit in place of coordinates, without conversion to integers.
        Add(Prim(primkind::kTextureFrame, 0), {{0, 0, 0, 0}, {0, 0, 0, 0}}, uv);
        // EXPECT is needed here because ASSERT returns without a value and this function returns
        // int.
        EXPECT_EQ(
            orvex::PrepareTexture(s, kDrawTextured, 0, 0, &work, &f, nullptr, nullptr, nullptr), 1);
        const POINT2D flat[4] = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
        return orvex::DrawTexturedFace(s, 0, 0, c.dc, &work, 0, nullptr, flat, 4, 0, kWhite,
                                       kDrawTextured, 0, 0, nullptr, nullptr);
    }
    SCENE2D* s = nullptr;
};

TEST_F(WindowedFace, AFacesTextureCoordinatesChooseTheWindowOfTheImageItShows) {
    {
        // u from 0.5 to 1: only the blue half of the picture, over the whole face.
        const float uv[6] = {0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f};
        Canvas c(220, 120);
        YUp(c);
        // The pairs belong to the frame's origin, end of u and end of v: (0.5, 0), (1, 0) and
        // (0.5, 1). The window is therefore columns 2 and 3 of 4, stretched over the 200 x 100
        // face; a red pixel would mean that the window was ignored.
        ASSERT_EQ(Draw(uv, c), 1);
        EXPECT_EQ(c.Count(kRed), 0);
        EXPECT_GT(c.Count(kBlue), 15000);
    }
    {
        // The first two pairs are equal, so the window is 0.5 - 0.5 = 0 wide, and the drawing
        // returns 0 although the window still has its full height.
        const float uv[6] = {0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f};
        Canvas c(220, 120);
        YUp(c);
        EXPECT_EQ(Draw(uv, c), 0) << "a window without width";
        EXPECT_EQ(c.Count(kWhite), 220 * 120);
    }
}

} // namespace
