// The view export of a demo kitchen: the file names it refuses, the placeable metafile, the
// images (BMP, its two-colour mask, JPEG, TGA) checked against the section the export draws,
// decoded by an outside reader, the pixel rings of an image map, the size bounds, the
// renderers that cannot draw, and the images of one object or catalogue element through a
// copy that leaves the scene as it was.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/support/section_pixels.h"
#include "tests/support/outside_decoder.h"
#include "tests/support/test_folder.h"

#include "engine/base/dibsection.h"
#include "engine/draw/metafile.h"
#include "engine/base/module.h"
#include "engine/base/msg.h"
#include "engine/base/vlist.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "engine/model/view/selection_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "tests/engine/model/view/draw_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFit = 0x01, kNoScene = 0x02, kSelMarks = 0x04, kSelFrame = 0x08,
                   kActiveMarks = 0x10, kActiveFrame = 0x20;
constexpr COLORREF kWhite = 0xFFFFFF;

using drawtest::OfSection;
using drawtest::Pixels;

// A binary PPM (P6, maxval 255) read back; empty when it is anything else.
Pixels OfPpm(const std::string& bytes) {
    Pixels p;
    size_t at = 0;
    std::vector<int> header;
    std::string magic;
    auto skip = [&] {
        while (at < bytes.size()) {
            if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else {
                break;
            }
        }
    };
    magic = bytes.substr(0, 2);
    at = 2;
    while (header.size() < 3) {
        skip();
        size_t end = at;
        while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
            ++end;
        if (end == at) return p;
        header.push_back(std::atoi(bytes.substr(at, end - at).c_str()));
        at = end;
    }
    ++at; // the one white space before the samples
    if (magic != "P6" || header[2] != 255) return p;
    const size_t need = size_t(header[0]) * size_t(header[1]) * 3;
    if (bytes.size() < at + need) return p;
    p.width = header[0];
    p.height = header[1];
    p.rgb.resize(need / 3);
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    for (uint32_t& c : p.rgb) {
        c = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        in += 3;
    }
    return p;
}

uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
int32_t I32(const std::string& b, size_t at) {
    return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                   uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

// The number of colour components of a baseline JPEG's frame; 0 without a frame header.
int JpegComponents(const std::string& b) {
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (uint8_t(b[i]) == 0xFF && (uint8_t(b[i + 1]) == 0xC0 || uint8_t(b[i + 1]) == 0xC2))
            return uint8_t(b[i + 9]);
    return 0;
}

class SceneExport : public DemoScene3D {
  protected:
    void SetUp() override {
        DemoScene3D::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("export");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        DemoScene3D::TearDown();
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    std::string Bytes(const std::string& name) const {
        return testsupport::ReadHostFile(Path(name));
    }
    // No file at all left in the folder, scratch files included.
    bool FolderEmpty() const { return std::filesystem::is_empty(folder_); }

    // A base unit and a wall unit beside it, built; the base unit selected, the wall unit
    // active; the plan zoomed on both.
    void Kitchen() {
        base_ = Article("MB1P060", 1000, 200);
        high_ = Article("MH1P060", 2000, 200, 1440);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        s->UseObject(base_)->state |= kObjSelected;
        orvex::SetActiveObject(s, high_);
        const RECT2D zoom{500, -400, 3000, 1200};
        ASSERT_EQ(orvex::SetZoomRect2D(s, &zoom, 0), 1);
    }
    // The perspective camera placed by hand in front of the kitchen (looking along -y, a
    // little above it), marked as placed so that an export keeps it.
    void PlaceTheCamera() {
        LookAlongMinusY(POINT3D{1500, 6000, 1500, 0});
        s->options2 |= 0x400;
    }
    // The light and photo settings a new scene reads from its INI file's defaults: the light
    // "70,30,...,-45" (turned to shine on the fronts), photo settings "50,50,303,50" (dimmed,
    // with the ceiling light), a room 2,500 high, the decor drawn into bitmaps, a light grey
    // behind the kitchen.
    void LightAsANewScene(COLORREF behind) {
        Space()->light.value1 = 70;
        Space()->light.value2 = 30;
        Space()->light.horizontal = -M_PI / 2;
        Space()->light.vertical = -M_PI / 4;
        s->renderFlags = 0x303;
        s->photoLighting[0] = s->photoLighting[1] = 50;
        s->room.z = 2500;
        s->photoDensity = 0.5; // "PixelsPerMM"
        s->viewColour[2] = int32_t(behind);
    }
    int Export(const std::string& name, int drawMode, int width, int height, int factor,
               uint32_t exportFlags, COLORREF background = kWhite) {
        return orvex::ExportDrawingEx(s, Path(name).c_str(), nullptr, 0, drawMode, 0, width, height,
                                      background, 0, -1, factor, 0, exportFlags, 0, 0, 0.0);
    }
    Pixels Drawn(int drawMode, int width, int height, uint32_t exportFlags,
                 COLORREF background = kWhite) {
        HBITMAP image = orvex::CreateViewDibSection(s, drawMode, width, height, background, 0,
                                                    exportFlags, 0, 0, 0.0, nullptr);
        EXPECT_NE(image, HBITMAP(0));
        Pixels p = image ? OfSection(image) : Pixels{};
        if (image) DIBSECTION_Destroy(image);
        return p;
    }

    std::string folder_;
    int base_ = -1, high_ = -1;
};

// ---- file names ----

TEST_F(SceneExport, NamesWithoutRoomForANameOrOfDrawingExchangeFilesWriteNothing) {
    Kitchen();
    const struct {
        const char* name;
        int result;
        bool written;
    } cases[] = {
        {".wmf", ERR_FORMAT, false}, {".WMF", ERR_FORMAT, false},  {"abcd", ERR_FORMAT, false},
        {"a.b", ERR_FORMAT, false},  {"x.dxf", ERR_FORMAT, false}, {"plan.DXF", ERR_FORMAT, false},
        {"a.wmf", 0, true},          {"a.WMF", 0, true},           {"a.bmp", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Export(c.name, 0, 40, 30, 1, 0), c.result);
        EXPECT_EQ(Exists(c.name), c.written);
        std::filesystem::remove(Path(c.name));
    }
    EXPECT_TRUE(FolderEmpty()) << "no scratch file stays behind";
}

// ---- the placeable metafile ----

TEST_F(SceneExport, MetafileHeaderHoldsTheHalvedBoundsTheClipFlagAndItsChecksum) {
    Kitchen();
    RECT2D all;
    ASSERT_GT(orvex::GetIncludingRect2D(s, &all), 0);
    const int16_t halfW = int16_t((int64_t(all.xmax) - all.xmin) / 2);
    const int16_t halfH = int16_t((int64_t(all.ymax) - all.ymin) / 2);
    RECT2D zoom;
    orvex::GetZoomWindowRect2D(s, &zoom, 0);
    for (const int clip : {0, 1}) {
        SCOPED_TRACE(clip);
        ASSERT_EQ(orvex::ExportDrawingEx(s, Path("a.wmf").c_str(), nullptr, 0, 0, clip, 10, 10,
                                         kWhite, 0, -1, 1, 0, 0, 0, 0, 0.0),
                  0);
        const std::string b = Bytes("a.wmf");
        ASSERT_GT(b.size(), 22u + 18u);
        const uint8_t key[6] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
        EXPECT_EQ(std::memcmp(b.data(), key, 6), 0);
        EXPECT_EQ(int16_t(U16(b, 6)), -halfW);
        EXPECT_EQ(int16_t(U16(b, 8)), -halfH);
        EXPECT_EQ(int16_t(U16(b, 10)), halfW);
        EXPECT_EQ(int16_t(U16(b, 12)), halfH);
        EXPECT_EQ(U16(b, 14), 1000);
        EXPECT_EQ(I32(b, 16), clip);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= U16(b, i);
        EXPECT_EQ(U16(b, 20), sum);

        // The zoom window is either the clip or an invisible rectangle in the records.
        const std::vector<uint8_t> bits(b.begin() + 22, b.end());
        const auto records = drawtest::Records(bits);
        const auto rects = drawtest::OfFunction(records, META_RECTANGLE);
        const auto clips = drawtest::OfFunction(records, META_INTERSECTCLIPRECT);
        const auto& chosen = clip ? clips : rects;
        ASSERT_FALSE(chosen.empty());
        std::multiset<int> got(chosen[0].params.begin(), chosen[0].params.end());
        std::multiset<int> want{zoom.xmin, zoom.ymin, zoom.xmax, zoom.ymax};
        EXPECT_EQ(got, want);
        if (clip) {
            EXPECT_TRUE(rects.empty() || rects[0].params != clips[0].params);
        } else {
            EXPECT_TRUE(clips.empty());
        }

        METAFILE_PLACEABLE back{};
        int32_t reserved = -1;
        ASSERT_EQ(METAFILE_LoadPlaceable(Path("a.wmf").c_str(), &back, &reserved), 1);
        EXPECT_EQ(reserved, clip);
        DeleteMetaFile(back.hmf);
    }
}

// A scene without objects has no including rectangle: the picture spans the zoom window.
TEST_F(SceneExport, MetafileOfAnEmptySceneSpansTheZoomWindow) {
    const RECT2D zoom{-1000, -600, 1000, 600};
    ASSERT_EQ(orvex::SetZoomRect2D(s, &zoom, 0), 1);
    ASSERT_EQ(Export("e.wmf", 0, 10, 10, 1, 0), 0);
    const std::string b = Bytes("e.wmf");
    ASSERT_GT(b.size(), 22u);
    EXPECT_EQ(int16_t(U16(b, 6)), -1000);
    EXPECT_EQ(int16_t(U16(b, 8)), -600);
    EXPECT_EQ(int16_t(U16(b, 10)), 1000);
    EXPECT_EQ(int16_t(U16(b, 12)), 600);
}

// ---- images ----

TEST_F(SceneExport, SelectionOverlayIsAOneBitMaskAsBmpAndFullColourAsJpeg) {
    Kitchen();
    const uint32_t flags = kNoScene | kSelMarks;
    ASSERT_EQ(Export("s.BMP", 0, 120, 80, 1, flags), 0);
    const std::string b = Bytes("s.BMP");
    ASSERT_GT(b.size(), 62u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(I32(b, 18), 120);
    EXPECT_EQ(I32(b, 22), 80);
    EXPECT_EQ(U16(b, 28), 1);
    const uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(b.data() + 54, palette, 8), 0) << "black, then white";

    // The set bits are the black pixels of the drawn overlay, the marks.
    const Pixels drawn = Drawn(0, 120, 80, flags);
    int black = 0, set = 0;
    for (uint32_t c : drawn.rgb)
        black += c == 0;
    const size_t offBits = size_t(I32(b, 10)), stride = ((120 + 31) / 32) * 4;
    ASSERT_GE(b.size(), offBits + stride * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool bit =
                uint8_t(b[offBits + size_t(79 - y) * stride + size_t(x / 8)]) & (0x80 >> (x % 8));
            set += bit;
            EXPECT_EQ(bit, drawn.At(x, y) == 0) << x << "," << y;
            if (bit != (drawn.At(x, y) == 0)) return;
        }
    EXPECT_GT(black, 0) << "the selection's marks are drawn";
    EXPECT_EQ(set, black);

    ASSERT_EQ(Export("s.JPG", 0, 120, 80, 1, flags), 0);
    const std::string j = Bytes("s.JPG");
    ASSERT_GT(j.size(), 4u);
    EXPECT_EQ(uint8_t(j[0]), 0xFF);
    EXPECT_EQ(uint8_t(j[1]), 0xD8);
    EXPECT_EQ(JpegComponents(j), 3) << "a 24-bit JPEG";
}

// An image drawn n times larger is saved at the size asked, the mask as well.
TEST_F(SceneExport, AntiAliasingDrawsLargerAndSavesTheSizeAsked) {
    Kitchen();
    const struct {
        const char* name;
        uint32_t flags;
        int bits;
    } cases[] = {{"aa.bmp", kSelMarks | kSelFrame, 24}, {"mask.bmp", kNoScene | kSelMarks, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Export(c.name, 0, 400, 300, 2, c.flags), 0);
        const std::string b = Bytes(c.name);
        ASSERT_GT(b.size(), 54u);
        EXPECT_EQ(I32(b, 18), 400);
        EXPECT_EQ(I32(b, 22), 300);
        EXPECT_EQ(U16(b, 28), c.bits);
    }
}

// The perspectives are drawn under the marks (the Direct3D modes drawn through the scene's own
// drawing are no bare background); with export flag 0x02 only the marks lie on the
// background.
TEST_F(SceneExport, SceneIsDrawnUnlessOnlyTheOverlayIsAsked) {
    Kitchen();
    PlaceTheCamera();
    const COLORREF background = RGB(10, 200, 30);
    const uint32_t rgbBackground = 0x0AC81E;
    for (const int drawMode : {3, 4, 9}) {
        SCOPED_TRACE(drawMode);
        const uint32_t flags = kFit | kSelMarks;
        // Where the marks stand, in pixels: the ring text of the same request.
        char text[2048];
        ASSERT_EQ(orvex::ExportDrawingEx(s, nullptr, text, sizeof text, drawMode, 0, 120, 90,
                                         kWhite, 0, -1, 1, 0, flags, 0, 0, 0.0),
                  0);
        std::vector<POINT> marks;
        for (const char* p = text; *p;) {
            POINT m{};
            ASSERT_EQ(std::sscanf(p, "%d,%d", &m.x, &m.y), 2) << p;
            marks.push_back(m);
            p += std::strcspn(p, ";:");
            if (*p) ++p;
        }
        ASSERT_FALSE(marks.empty());
        int scene = 0, overlay = 0, other = 0;
        for (uint32_t c : Drawn(drawMode, 120, 90, flags, background).rgb)
            scene += c != rgbBackground;
        const Pixels bare = Drawn(drawMode, 120, 90, flags | kNoScene, background);
        for (int y = 0; y < bare.height; ++y)
            for (int x = 0; x < bare.width; ++x) {
                if (bare.At(x, y) == rgbBackground) continue;
                ++overlay;
                bool near = false;
                for (const POINT& m : marks)
                    near = near || (std::abs(x - m.x) <= 9 && std::abs(y - m.y) <= 9);
                other += !near;
            }
        EXPECT_EQ(other, 0) << "nothing but the marks on the background";
    }
}

// What the file holds, decoded by an outside reader, is what the section drawn for it shows
// (a JPEG within its loss).
TEST_F(SceneExport, FilesDecodeToThePixelsOfTheDrawnSection) {
    Kitchen();
    const COLORREF background = RGB(200, 220, 240);
    const uint32_t flags = kSelMarks | kSelFrame | kActiveMarks | kActiveFrame;
    const Pixels drawn = Drawn(0, 96, 64, flags, background);
    ASSERT_EQ(drawn.rgb.size(), 96u * 64u);
    const struct {
        const char* name;
        const char* decoder;
        double meanBound; // mean absolute difference per channel
    } cases[] = {{"v.bmp", "bmptopnm", 0}, {"v.tga", "tgatoppm", 0}, {"v.jpg", "jpegtopnm", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Export(c.name, 0, 96, 64, 1, flags, background), 0);
        const Pixels got =
            OfPpm(testsupport::DecodeWith(c.decoder, Path(c.name), Path("decoded.ppm")));
        ASSERT_EQ(got.width, 96) << c.decoder << " could not read the file";
        ASSERT_EQ(got.height, 64);
        double total = 0;
        for (size_t i = 0; i < got.rgb.size(); ++i)
            for (int shift : {0, 8, 16})
                total += std::abs(int((got.rgb[i] >> shift) & 0xFF) -
                                  int((drawn.rgb[i] >> shift) & 0xFF));
        const double mean = total / double(got.rgb.size() * 3);
        if (c.meanBound == 0)
            EXPECT_EQ(got.rgb, drawn.rgb);
        else
            EXPECT_LE(mean, c.meanBound);
    }
}

// Export flag 0x01 sets the zoom window on all entries of the view's store: the plan store in
// plan, the 3D store (projected for the view) otherwise. The plan keeps a margin of a 24th of
// its larger side round them, so that the outer walls are not cut at the picture's edges.
TEST_F(SceneExport, FitFlagZoomsOnTheEntriesOfTheViewsStore) {
    Kitchen();
    for (const int drawMode : {0, 4}) {
        SCOPED_TRACE(drawMode);
        const RECT2D far{10000, 10000, 10100, 10100};
        const int view = drawMode == 0 ? 0 : 2;
        if (view == 2) PlaceTheCamera();
        ASSERT_EQ(orvex::SetZoomRect2D(s, &far, view), 1);
        ASSERT_EQ(Export("f.bmp", drawMode, 80, 60, 1, kFit | kSelMarks), 0);
        ASSERT_EQ(+s->viewMode, view);
        EXPECT_FALSE(s->store3D.flags & kStoreProjectionOld) << "projected for the view";
        const SCENE2D& store = drawMode == 0 ? s->store2D : s->store3D;
        RECT2D entries;
        ASSERT_EQ(store.GetEntriesRect2D(0, store.layer0.clusters.count, &entries, 0), 1);
        RECT2D zoom;
        orvex::GetZoomWindowRect2D(s, &zoom, view);
        const int32_t margin =
            view == 0 ? std::max(entries.xmax - entries.xmin, entries.ymax - entries.ymin) / 24
                      : 0;
        // The window keeps a centre and halves: a unit of rounding at each edge.
        EXPECT_NEAR(zoom.xmin, entries.xmin - margin, 1);
        EXPECT_NEAR(zoom.ymin, entries.ymin - margin, 1);
        EXPECT_NEAR(zoom.xmax, entries.xmax + margin, 1);
        EXPECT_NEAR(zoom.ymax, entries.ymax + margin, 1);
    }
}

// Every export form gives back the memory blocks, device contexts and GDI objects it made.
TEST_F(SceneExport, ExportsReleaseWhatTheyCreate) {
    Kitchen();
    OBJECT record;
    ASSERT_EQ(record.InitFromReference("DEMO", "MB1P060", 0, 0), 1);
    char text[256];
    auto all = [&] {
        EXPECT_EQ(Export("l.bmp", 0, 64, 48, 2, kSelMarks | kSelFrame), 0);
        EXPECT_EQ(Export("l2.bmp", 0, 64, 48, 2, kNoScene | kSelMarks), 0);
        EXPECT_EQ(Export("l.jpg", 4, 64, 48, 1, kActiveMarks | kActiveFrame), 0);
        EXPECT_EQ(Export("l.tga", 0, 64, 48, 1, 0), 0);
        EXPECT_EQ(Export("l.wmf", 0, 64, 48, 1, 0), 0);
        EXPECT_EQ(Export("l.bmp", 5, 64, 48, 1, 0), ERR_SYSTEM);
        EXPECT_EQ(orvex::ExportDrawingEx(s, nullptr, text, sizeof text, 0, 0, 64, 48, kWhite, 0, -1,
                                         1, 0, kSelMarks | kSelFrame, 0, 0, 0.0),
                  0);
        EXPECT_EQ(orvex::ExportObjectImage(s, Path("o.bmp").c_str(), 0, 0, 64, 48, kWhite, 0, -1, 1,
                                           &record, nullptr, 0),
                  0);
    };
    all(); // the scene's own lists reach their size
    const size_t blocks = platform::HeapLiveBlocks();
    const size_t objects = platform::GdiLiveObjects();
    all();
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    EXPECT_EQ(platform::GdiLiveObjects(), objects);
}

// ---- sizes ----

TEST_F(SceneExport, SizesOutsideTheBoundsDrawNothing) {
    Kitchen();
    const struct {
        int width, height, factor, result;
    } cases[] = {
        {0, 30, 1, ERR_FORMAT},   {40, -1, 1, ERR_FORMAT},  {16385, 1, 1, ERR_FORMAT},
        {8193, 2, 2, ERR_FORMAT}, {1, 5462, 3, ERR_FORMAT}, {2, 16384, 0, 0},
        {8192, 1, 2, 0},          {16384, 1, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.factor);
        EXPECT_EQ(Export("z.bmp", 0, c.width, c.height, c.factor, 0), c.result);
        EXPECT_EQ(Exists("z.bmp"), c.result == 0);
        std::filesystem::remove(Path("z.bmp"));
    }
    // The ring form is bounded as well and still ends the text.
    char text[16] = "untouched";
    EXPECT_EQ(orvex::ExportDrawingEx(s, nullptr, text, sizeof text, 0, 0, 0, 10, kWhite, 0, -1, 1,
                                     0, kSelMarks, 0, 0, 0.0),
              ERR_FORMAT);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(orvex::CreateViewDibSection(s, 0, 16385, 1, kWhite, 0, 0, 0, 0, 0.0, nullptr),
              HBITMAP(0));
}

// ---- renderers that cannot draw ----

TEST_F(SceneExport, RenderersThatCannotDrawWriteNothing) {
    Kitchen();
    const struct {
        int drawMode;
        uint32_t flags;
        int result;
    } cases[] = {
        {7, 0, ERR_MEMORY},           {8, 0, ERR_MEMORY},         // no 3D device
        {7, kNoScene | kSelMarks, 0},                             // marks only, no device asked
        {5, 0, ERR_SYSTEM},           {6, kSelMarks, ERR_SYSTEM}, // no photo renderer
        {5, kNoScene | kSelMarks, 0}, {0, 0, 0},                  //
        {10, 0, ERR_FORMAT},          {-2, 0, ERR_FORMAT},        // no such draw mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.drawMode << " flags " << c.flags);
        EXPECT_EQ(Export("r.bmp", c.drawMode, 60, 40, 1, c.flags), c.result);
        EXPECT_EQ(Exists("r.bmp"), c.result == 0);
        std::filesystem::remove(Path("r.bmp"));
    }
    EXPECT_TRUE(FolderEmpty());
}

// With the photo renderer library in the engine's folder, both photo modes export a rendered
// picture of the kitchen: what an outside reader decodes is the kitchen's faces in many
// shades over the perspective's background, and no pixel of the bare background the export
// started from. The final picture casts shadows, the quick one does not, so the two differ.
TEST_F(SceneExport, PhotoModesExportTheRenderedKitchen) {
    Kitchen();
    // The worktop laid over the base unit, past its front: its shadow falls on the door.
    const int worktop = Article("PT120", 1000, 200, 720);
    s->UseObject(worktop)->size.x = 600;
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    PlaceTheCamera();
    LightAsANewScene(RGB(235, 235, 235));
    orvex::SetEngineModuleFolder(ORVEX_OK_STANDIN_DIR);
    struct LetGo {
        ~LetGo() {
            PHOTO_ReleaseRenderer();
            PHOTO_RemoveFolder();
            orvex::SetEngineModuleFolder(nullptr);
        }
    } letGo;
    const COLORREF background = RGB(10, 200, 30);
    std::map<int, Pixels> pictures;
    for (int mode : {5, 6}) {
        SCOPED_TRACE(testing::Message() << "draw mode " << mode);
        ASSERT_EQ(Export("photo.bmp", mode, 160, 120, 1, 0, background), 0);
        const Pixels got =
            OfPpm(testsupport::DecodeWith("bmptopnm", Path("photo.bmp"), Path("photo.ppm")));
        ASSERT_EQ(got.width, 160) << "bmptopnm could not read the file";
        ASSERT_EQ(got.height, 120);
        // The renderer paints the perspective's background where no face is hit, over the
        // export's own.
        EXPECT_EQ(got.rgb[0], 0xEBEBEBu);
        size_t faces = 0, bare = 0;
        std::set<uint32_t> shades;
        for (uint32_t c : got.rgb) {
            shades.insert(c);
            if (c == 0x0AC81Eu)
                ++bare;
            else if (c != 0xEBEBEBu)
                ++faces;
        }
        EXPECT_EQ(bare, 0u);
        // The camera stands a few metres in front of the two units: they fill a part of the
        // picture.
        EXPECT_GT(faces, got.rgb.size() / 50);
        EXPECT_GT(shades.size(), 8u);
        pictures[mode] = got;
    }
    EXPECT_NE(pictures[5].rgb, pictures[6].rgb);
}

// With the 3D renderer library in the engine's folder and its device made, both Direct3D
// modes export the kitchen as the library draws it: a JPEG of the size asked that an outside
// reader decodes, the kitchen's faces in many shades over the perspective's background, none
// of the export's own background. The final picture is lit per vertex, the quick one per face,
// so the two differ.
TEST_F(SceneExport, Direct3DModesExportTheKitchenAsAJpeg) {
    Kitchen();
    PlaceTheCamera();
    LightAsANewScene(RGB(235, 235, 235));
    orvex::SetEngineModuleFolder(ORVEX_D3_STANDIN_DIR);
    struct LetGo {
        ~LetGo() {
            DIRECT3D_Unload();
            PHOTO_RemoveFolder();
            orvex::SetEngineModuleFolder(nullptr);
        }
    } letGo;
    DIRECT3D_Unload(); // looked for again in the folder just set
    ASSERT_NE(DIRECT3D_CreateDevice(0), 0);
    // JPEG is lossy: a colour counts as another within a small distance.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
        return true;
    };
    std::map<int, Pixels> pictures;
    for (int mode : {7, 8}) {
        SCOPED_TRACE(testing::Message() << "draw mode " << mode);
        ASSERT_EQ(Export("view.jpg", mode, 200, 150, 1, 0, RGB(10, 200, 30)), 0);
        const Pixels got =
            OfPpm(testsupport::DecodeWith("jpegtopnm", Path("view.jpg"), Path("view.ppm")));
        ASSERT_EQ(got.width, 200) << "jpegtopnm could not read the file";
        ASSERT_EQ(got.height, 150);
        EXPECT_TRUE(near(got.rgb[0], 0xEBEBEBu)) << std::hex << got.rgb[0];
        size_t faces = 0, bare = 0;
        std::set<uint32_t> shades;
        for (uint32_t c : got.rgb) {
            shades.insert(c & 0xF0F0F0u);
            if (near(c, 0x0AC81Eu))
                ++bare;
            else if (!near(c, 0xEBEBEBu))
                ++faces;
        }
        EXPECT_EQ(bare, 0u);
        EXPECT_GT(faces, got.rgb.size() / 50);
        EXPECT_GT(shades.size(), 8u);
        pictures[mode] = got;
    }
    EXPECT_NE(pictures[7].rgb, pictures[8].rgb);
}

// ---- the ring text ----

TEST_F(SceneExport, WithoutAFileNothingSelectedGivesAnEmptyText) {
    Kitchen();
    for (int r = 0; r < s->GetObjectNb(); ++r)
        s->UseObject(r)->state &= ~(kObjSelected | kObjActive);
    char text[64];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(orvex::ExportDrawingEx(s, nullptr, text, sizeof text, 0, 0, 120, 80, kWhite, 0, -1, 1,
                                     0, kSelMarks | kSelFrame | kActiveMarks | kActiveFrame, 0, 0,
                                     0.0),
              0);
    EXPECT_STREQ(text, "");
}

TEST_F(SceneExport, RingsComeInPixelsInTheOrderMarksFramesSelectionThenActive) {
    Kitchen();
    const int w = 160, h = 100;
    const int32_t px = 1200, py = 300;
    const double angle = 0.25;
    std::vector<char> text(8192);
    ASSERT_EQ(orvex::ExportDrawingEx(
                  s, nullptr, text.data(), int(text.size()), 0, 0, w, h, kWhite, 0, -1, 1, 0,
                  kSelMarks | kSelFrame | kActiveMarks | kActiveFrame, px, py, angle),
              0);

    // The same points through a device context mapped onto the image.
    HDC dc = CreateCompatibleDC(0);
    const RECT image{0, 0, w, h};
    orvex::SetupDC(s, dc, &image, 0, 0);
    auto pixel = [&](POINT2D p) {
        POINT d{p.x, p.y};
        LPtoDP(dc, &d, 1);
        return std::to_string(d.x) + "," + std::to_string(d.y);
    };
    std::vector<std::string> rings;
    int markRings = 0, frameRings = 0;
    for (const uint32_t mask : {kObjSelected, kObjActive}) {
        LIST marks;
        marks.Create(16, int(sizeof(POINT2D)));
        orvex::GetSelectionMarkPoints(s, int(mask), &marks, dc);
        std::string ring;
        for (int i = 0; i < marks.count; ++i) {
            POINT2D p;
            std::memcpy(&p, marks.UseItem(i), sizeof p);
            ring += (i ? ";" : "") + pixel(p);
        }
        if (marks.count > 0) {
            rings.push_back(ring);
            ++markRings;
        }
        marks.Destroy();
        LIST segments;
        segments.Create(16, int(sizeof(SEGMENT2D)));
        orvex::GetSelectionFrameSegments2D(s, mask, 0, 0, 0, px, py, angle, &segments);
        for (int i = 0; i < segments.count; ++i) {
            SEGMENT2D seg;
            std::memcpy(&seg, segments.UseItem(i), sizeof seg);
            rings.push_back(pixel(seg.start) + ";" + pixel(seg.end));
            ++frameRings;
        }
        segments.Destroy();
    }
    DeleteDC(dc);
    EXPECT_EQ(markRings, 2) << "both masks have marks";
    EXPECT_GT(frameRings, 0);
    std::string want;
    for (size_t i = 0; i < rings.size(); ++i)
        want += (i ? ":" : "") + rings[i];
    ASSERT_LT(want.size(), text.size());
    EXPECT_EQ(std::string(text.data()), want);

    // A buffer too small holds the beginning of the text, ended.
    char small[12];
    ASSERT_EQ(orvex::ExportDrawingEx(s, nullptr, small, sizeof small, 0, 0, w, h, kWhite, 0, -1, 1,
                                     0, kSelMarks | kSelFrame | kActiveMarks | kActiveFrame, px, py,
                                     angle),
              0);
    EXPECT_EQ(std::string(small), want.substr(0, sizeof small - 1));
}

// ---- the image of one object or catalogue element ----

// The copy goes again with what was built from it and the path it stood on; the scene's own
// objects, their selection and paths stay, whether the export wrote a file or not.
TEST_F(SceneExport, ObjectImageLeavesTheScenesObjectsSelectionAndPathsAsTheyWere) {
    Kitchen();
    struct Kept {
        int32_t id;
        uint32_t state;
    };
    auto snapshot = [&] {
        std::vector<Kept> out;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            out.push_back({int32_t(s->UseObject(r)->id), uint32_t(s->UseObject(r)->state)});
        return out;
    };
    // A scene always holds a path (its first, empty one when nothing was drawn).
    if (s->NbPath() == 0) {
        ASSERT_EQ(s->NewPath(), 1);
    }
    const POINT3D wall[2] = {{0, 0, 0, 0}, {3000, 0, 0, 0}};
    ASSERT_EQ(s->AddPath(nullptr, wall, 2), 1);
    const std::vector<Kept> before = snapshot();
    const int paths = s->NbPath();
    // The base unit brings constituents of its own: they go with the copy.
    OBJECT record;
    ASSERT_EQ(record.InitFromReference("DEMO", "MB1P060", 0, 0), 1);
    // A record taken from a selected object carries its marks: they stay off the scene.
    record.state |= kObjSelected | kObjActive | kObjTempMark;
    const POINT3D path[3] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 800, 0, 0}};
    const struct {
        const char* name;
        int drawMode;
        const POINT3D* path;
        int count;
        int result;
    } cases[] = {{"o.bmp", 0, nullptr, 0, 0},
                 {"p.bmp", 0, path, 3, 0},
                 {"q.jpg", 4, path, 3, 0},
                 {"o.dxf", 0, path, 3, ERR_FORMAT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvex::ExportObjectImage(s, Path(c.name).c_str(), c.drawMode, 0, 80, 60, kWhite,
                                           0, -1, 1, &record, c.path, c.count),
                  c.result);
        EXPECT_EQ(Exists(c.name), c.result == 0);
        const std::vector<Kept> after = snapshot();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].id, before[i].id) << i;
            EXPECT_EQ(after[i].state & (kObjSelected | kObjActive | kObjTempMark),
                      before[i].state & (kObjSelected | kObjActive | kObjTempMark))
                << i;
        }
        EXPECT_EQ(s->NbPath(), paths);
        EXPECT_EQ(s->PathNbPoint(paths - 1), 2) << "the scene's own last path stays whole";
    }
    EXPECT_EQ(orvex::ExportObjectImage(s, Path("n.bmp").c_str(), 0, 0, 80, 60, kWhite, 0, -1, 1,
                                       nullptr, nullptr, 0),
              ERR_FORMAT);
}

// The most frequent colour of a 24-bit BMP file.
uint32_t Background(const std::string& b) {
    std::map<uint32_t, int> counts;
    const int w = I32(b, 18), h = I32(b, 22);
    const size_t off = size_t(I32(b, 10)), stride = size_t((w * 3 + 3) & ~3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = off + size_t(y) * stride + size_t(x) * 3;
            if (at + 2 >= b.size()) return 0xFFFFFFFF;
            ++counts[uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 |
                     uint8_t(b[at])];
        }
    uint32_t best = 0xFFFFFFFF;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) best = c, most = n;
    return best;
}

TEST_F(SceneExport, BlockImageTakesItsBackgroundFromTheColourText) {
    OBJECT probe;
    probe.Init();
    ASSERT_EQ(s->InitObjectFromCatalogRank(&probe, "DEMO", 0, 0), 1);
    const struct {
        const char* text;
        uint32_t rgb;
    } cases[] = {
        {"255,0", 0xFFFFFF}, {"", 0xFFFFFF}, {"0,0,255", 0x0000FF}, {"30,60,90", 0x1E3C5A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A wide image of a plan: most of it shows the background beside the element.
        ASSERT_EQ(orvex::ExportBlockImage(s, Path("b.bmp").c_str(), 0, 200, 40, c.text, 0, -1, 1,
                                          "DEMO", 0, 0),
                  1);
        EXPECT_EQ(Background(Bytes("b.bmp")), c.rgb);
    }
    EXPECT_EQ(s->GetObjectNb(), 0) << "the element's copy went again";
}

TEST_F(SceneExport, BlockImageOfAMissingCatalogueOrElementIsRefused) {
    const struct {
        const char* catalogue;
        int rank;
    } cases[] = {{"NO_SUCH_CATALOGUE", 0}, {nullptr, 0}, {"DEMO", 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(orvex::ExportBlockImage(s, Path("m.bmp").c_str(), 0, 60, 40, "0,0,0", 0, -1, 1,
                                          c.catalogue, c.rank, 0),
                  0);
        EXPECT_FALSE(Exists("m.bmp"));
    }
    EXPECT_EQ(s->GetObjectNb(), 0);
}

} // namespace
