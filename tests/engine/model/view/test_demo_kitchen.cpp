// The demo kitchen as a designer sees it: walls closed at their corners in plan and in 3D
// whichever way they were laid, every article drawn in plan with its outline, a worktop laid
// as a slab of its own size, finishes that show, a new scene lit and in colour; and the
// pictures of the kitchen in each kind of view written into the build folder
// (tests/pictures), where anyone can look at them.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/front_pixels.h"
#include "tests/support/section_pixels.h"
#include "tests/support/demo_data.h"
#include "tests/support/renderer_standin.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/api/session.h"
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/imagefile.h"
#include "engine/base/module.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3df_tri.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/dimension_chains.h"
#include "engine/model/edit/elevation_dimensions.h"
#include "engine/model/edit/auto_linear.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/scene_catalog_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSymbolPen = 0x303030; // the demo's plan symbols' outline
constexpr int32_t kThickness = 200;
// The kitchen's units: the Rivoli model, oak fronts, white carcasses, bar handles.
constexpr const char* kUnitFinishes = "RIVOLI;CHENE;CBLANC;BARRE";

using drawtest::OfSection;
using drawtest::Pixels;

double Luminance(uint32_t c) {
    return 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
}

// An oak front as lit in the 3D views: red above green above blue.
bool IsOak(uint32_t c, int margin = 20) {
    const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
    return r > g + margin && g > b + margin && r > 80;
}

// The pixels of handles on oak doors: dark pixels with the door's oak a few pixels above and
// below them (a joint has its oak beside it, the oven's glass its steel round it).
size_t HandlePixels(const Pixels& p) {
    size_t n = 0;
    for (int y = 4; y + 4 < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            if (Luminance(c) > 80 || IsOak(c, 15)) continue;
            if (IsOak(p.At(x, y - 4), 15) && IsOak(p.At(x, y + 4), 15)) ++n;
        }
    return n;
}

// The pixels reached from a start through pixels that `open` lets through (4-connected).
std::vector<uint8_t> Flood(const Pixels& p, int x0, int y0, bool (*open)(uint32_t)) {
    std::vector<uint8_t> seen(p.rgb.size(), 0);
    if (!p.Inside(x0, y0) || !open(p.At(x0, y0))) return seen;
    std::vector<std::pair<int, int>> todo{{x0, y0}};
    seen[size_t(y0) * size_t(p.width) + size_t(x0)] = 1;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (!p.Inside(nx, ny)) continue;
            const size_t i = size_t(ny) * size_t(p.width) + size_t(nx);
            if (seen[i] || !open(p.rgb[i])) continue;
            seen[i] = 1;
            todo.push_back({nx, ny});
        }
    }
    return seen;
}

// A 24-bit BMP of the pixels, for people to look at.
void WriteBmp(const Pixels& p, const std::string& path) {
    const int stride = (p.width * 3 + 3) & ~3;
    const uint32_t size = uint32_t(54 + stride * p.height);
    std::vector<uint8_t> b(size, 0);
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(p.width));
    put32(22, uint32_t(p.height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            uint8_t* px = &b[54 + size_t(p.height - 1 - y) * size_t(stride) + size_t(3 * x)];
            px[0] = uint8_t(c);
            px[1] = uint8_t(c >> 8);
            px[2] = uint8_t(c >> 16);
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The pixels of a picture file a renderer wrote: a 24-bit BMP or a JPEG; none when it cannot
// be read.
Pixels ReadPicture(const std::string& path) {
    Pixels p{};
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") {
        int w = 0, h = 0;
        if (!JPEG_GetSize(path.c_str(), &w, &h)) return p;
        HGLOBAL dib = DIB_LoadJpeg(path.c_str());
        if (!dib) return p;
        p.width = w;
        p.height = h;
        p.rgb.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = DIB_GetPixel(dib, x, y, 1);
                p.rgb[size_t(y) * size_t(w) + size_t(x)] =
                    uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            }
        DI1(dib);
        return p;
    }
    const std::vector<uint8_t> b = testsupport::ReadHostBytes(path);
    auto le = [&b](size_t at, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | b[at + size_t(k)];
        return v;
    };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le(28, 2) != 24) return p;
    const int w = int(le(18, 4)), h = int(int32_t(le(22, 4)));
    const size_t offset = le(10, 4), stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (w <= 0 || h <= 0 || offset + stride * size_t(h) > b.size()) return p;
    p.width = w;
    p.height = h;
    // Through plain pointers: the test compiles without optimisation.
    p.rgb.resize(size_t(w) * size_t(h));
    uint32_t* out = p.rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* px = b.data() + offset + size_t(h - 1 - y) * stride;
        for (const uint8_t* end = px + 3 * size_t(w); px != end; px += 3)
            *out++ = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
    }
    return p;
}

struct Plane {
    double nx, ny, nz, d; // n . v = d, n of length 1
    double Distance(const POINT3D& v) const {
        return std::fabs(nx * v.x + ny * v.y + nz * v.z - d);
    }
};

// The plane of a polygon (Newell's normal).
Plane PlaneOf(const std::vector<POINT3D>& f) {
    double nx = 0, ny = 0, nz = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const POINT3D& a = f[i];
        const POINT3D& b = f[(i + 1) % f.size()];
        nx += (double(a.y) - b.y) * (double(a.z) + b.z);
        ny += (double(a.z) - b.z) * (double(a.x) + b.x);
        nz += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    Plane p{nx / l, ny / l, nz / l, 0};
    p.d = p.nx * f[0].x + p.ny * f[0].y + p.nz * f[0].z;
    return p;
}

class DemoKitchen : public DemoScene3D {
  protected:
    // A wall as a user lays it: put, then updated, which joins it to the walls it meets.
    int Wall(int32_t x, int32_t y, double angle, int32_t length, int32_t thickness = kThickness) {
        OBJECT o = SystemTestObject(OBJTYPE_WALL, x, y, length, thickness);
        o.SetKind(OBJTYPE_WALL);
        o.size.z = 2500;
        o.wallHeight = 2500;
        o.angle = angle;
        o.neighbour[0] = o.neighbour[1] = -1;
        // Drawn in plan as a grey body outlined in black, in 3D in a warm white.
        o.pens[0] = SPEN{0, 0, 0, 0};
        o.brushes[0] = SBRUSH{0, 0x808080, 0};
        o.pens[1] = SPEN{0, 0, 0, 0x606060};
        o.brushes[1] = SBRUSH{0, 0xE0E8EC, 0};
        const int r = AppendTestRecord(s, o, 100);
        EXPECT_GE(orvex::UpdateObject(s, r, 0), 0);
        return r;
    }
    // A door or a window of the catalogue at a distance along its wall, as a user puts it
    // there.
    int Opening(const char* reference, int wall, int32_t distance, int32_t altitude = 0) {
        const OBJECT* w = s->UseObject(wall);
        POINT2D at{distance, 0};
        PT219(&at, 1, &at, w->pos.x, w->pos.y, w->angle);
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        o.parent = -1;
        o.pos.x = at.x;
        o.pos.y = at.y;
        o.pos.z = altitude;
        o.angle = w->angle;
        o.host = w->order;
        o.hostDistance = distance;
        const int r = AppendTestRecord(s, o, 100);
        EXPECT_GE(orvex::UpdateObject(s, r, 0), 0);
        return r;
    }
    int Put(const char* reference, int32_t x, int32_t y, int32_t z = 0) {
        const int r = Article(reference, x, y, z);
        EXPECT_GE(r, 0) << reference;
        EXPECT_GE(orvex::UpdateObject(s, r, 0), 0) << reference;
        return r;
    }

    // An article put at the altitude its catalogue gives it: a wall unit hangs, its altitude
    // the height of its top.
    int Hang(const char* reference, int32_t x, int32_t y) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        o.host = o.parent = -1;
        o.pos.x = x;
        o.pos.y = y;
        const int r = AppendTestRecord(s, o, 100);
        EXPECT_GE(orvex::UpdateObject(s, r, 0), 0) << reference;
        return r;
    }

    // The room: 3,600 wide and 3,000 deep, its back wall at y = 0, the walls standing outside
    // the room; a door in the left wall and a window in the back wall over the sink; along the
    // back wall a tall oven unit, a base unit, the sink's base unit with the sink, a dishwasher
    // gap, the hob's base unit with the hob and a narrow base unit, a worktop over the base
    // units, and wall units hung at their catalogue altitude on either side of the window; the
    // sink and the hob, set into the worktop, at theirs.
    void Build() {
        right_ = Wall(3600, 3000, -M_PI / 2, 3000);
        back_ = Wall(3600, 0, M_PI, 3600);
        left_ = Wall(0, 0, M_PI / 2, 3000);
        const int door = Opening("PO080", left_, 1600);
        const int window = Opening("FE080", back_, 1600, 1000);
        articles_ = {
            door,
            window,
            Put("COF060", 0, 0, 100),     Put("MB1P060", 600, 0, 100),
            Put("MB2P080", 1200, 0, 100), Hang("EVIER", 1200, 0),
            Put("MB1P060", 2600, 0, 100), Hang("PLAQUE", 2600, 0),
            Put("MB1P030", 3200, 0, 100), Put("PT300", 600, 0, 820),
            Hang("MH1P060", 600, 0),      Hang("MH1P060", 2000, 0),
            Hang("MH1P060", 2600, 0),     Hang("MH1P030", 3200, 0),
        };
        worktop_ = articles_[9];
        wallUnits_ = {articles_[10], articles_[11], articles_[12], articles_[13]};
        // The units in the model the designer chose: oak fronts, white carcasses, bar handles.
        for (int r : {articles_[2], articles_[3], articles_[4], articles_[6], articles_[8],
                      articles_[10], articles_[11], articles_[12], articles_[13]})
            EXPECT_EQ(+orvex::SetObjectFinishesText(s, r, kUnitFinishes), 1)
                << s->UseObject(r)->reference;
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        if (!demoLook_) NewSceneLook();
    }
    // The kitchen on a scene made as the demo installation makes a new one: its light, its
    // colours and the renderers' settings all as its engine INI file gives them.
    void BuildOnDemoSettings() {
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->New(copy_.EngineIni().c_str(), nullptr), 1);
        s->mmPerUnit = 1.0;
        demoLook_ = true;
        Build();
    }
    // The kitchen in perspective from inside the room, where a designer stands to look at
    // the run: level at eye height, near the open side, through a wide field.
    void LookFromInsideTheRoom() {
        LookAlongMinusY(POINT3D{1800, 2900, 1600, 0});
        s->options2 |= 0x400;
        orvex::SetDrawMode(s, 4);
        const RECT2D field{-16000, -12000, 16000, 12000};
        EXPECT_EQ(orvex::SetZoomRect2D(s, &field, 2), 1);
    }
    // The picture a renderer library (the photo renderer's, draw mode 6, or the 3D
    // renderer's, 8) makes of the current perspective, as the scene exports it into a file.
    Pixels Rendered(int drawMode, const std::string& path, int width, int height) {
        int done = -1;
        {
            const testsupport::RendererStandIn renderer(drawMode, ORVEX_OK_STANDIN_DIR,
                                                        ORVEX_D3_STANDIN_DIR);
            done = orvex::ExportDrawingEx(s, path.c_str(), nullptr, 0, drawMode, 0, width, height,
                                          kWhite, 0, -1, 1, 0, 0, 0, 0, 0.0);
        }
        EXPECT_EQ(done, 0) << path;
        return ReadPicture(path);
    }
    // What a new scene starts with: every view in colour on a white background (which the
    // renderers show wherever no face is, above and below the room), and a light.
    void NewSceneLook() {
        for (int v = 0; v < 3; ++v) {
            s->drawFlags[v] = 0x3;
            s->viewColour[v] = int32_t(kWhite);
        }
        s->store3D.light.value1 = 70;
        s->store3D.light.value2 = 30;
        SetKitchenLight();
    }
    // The light a designer sets for this kitchen, whose units stand against the back wall and
    // face +y: from the room, over the left shoulder of someone facing the units, and above.
    void SetKitchenLight() {
        s->store3D.light.horizontal = -3 * M_PI / 4;
        s->store3D.light.vertical = -M_PI / 4;
    }

    // The elevation of the back wall, which takes in what stands a metre in front of it,
    // framed as a designer zooms on it: everything in the view with a margin all round, so
    // that the wall's ends do not fall on the picture's edges. The view is left in elevation
    // mode, so that its pixels map to the scene.
    Pixels BackWallElevation(int width, int height) {
        s->elevationWidth = 1000;
        s->wallThickness = kThickness;
        EXPECT_EQ(orvex::SetElevationViewFromObject(s, back_, 0), 1);
        RECT2D all{};
        orvex::GetZoomRect2D(s, &all, 1, 0x04);
        const int32_t mx = (all.xmax - all.xmin) / 16, my = (all.ymax - all.ymin) / 16;
        const RECT2D framed{all.xmin - mx, all.ymin - my, all.xmax + mx, all.ymax + my};
        EXPECT_EQ(orvex::SetZoomRect2D(s, &framed, 1), 1);
        const Pixels p = Drawn(2, width, height);
        orvex::SetViewMode(s, 1);
        return p;
    }
    // The whole kitchen in perspective, seen from across the room through a wide field; the
    // view is left as drawn.
    Pixels KitchenPerspective(int width, int height) {
        LookAcrossTheRoom();
        return Drawn(4, width, height);
    }
    // That camera, nothing drawn.
    void LookAcrossTheRoom() {
        LookAlongMinusY(POINT3D{1800, 5600, 1500, 0});
        s->options2 |= 0x400;
        orvex::SetDrawMode(s, 4);
        const RECT2D field{-16000, -12000, 16000, 12000};
        EXPECT_EQ(orvex::SetZoomRect2D(s, &field, 2), 1);
    }
    // The scene point of a pixel of the elevation.
    POINT3D ElevationPoint(int width, int height, int x, int y) const {
        POINT2D q{};
        orvex::PixelXYToPoint2D(s, width, height, 0, 0, x, y, &q);
        POINT3D v{};
        s->store3D.elevation.ElevationPoint2DToPoint3D(1, &q, &v);
        return v;
    }
    // The row of the elevation nearest a height, the column nearest an x of the back wall.
    int ElevationRow(int width, int height, int32_t z) const {
        int best = 0;
        for (int y = 0; y < height; ++y)
            if (std::abs(ElevationPoint(width, height, 0, y).z - z) <
                std::abs(ElevationPoint(width, height, 0, best).z - z))
                best = y;
        return best;
    }
    int ElevationColumn(int width, int height, int32_t x) const {
        int best = 0;
        for (int c = 0; c < width; ++c)
            if (std::abs(ElevationPoint(width, height, c, 0).x - x) <
                std::abs(ElevationPoint(width, height, best, 0).x - x))
                best = c;
        return best;
    }

    // The plan at the size, zoomed on the rectangle.
    Pixels Plan(const RECT2D& zoom, int width, int height) {
        EXPECT_EQ(orvex::SetZoomRect2D(s, &zoom, 0), 1);
        orvex::SetViewMode(s, 0);
        return Drawn(0, width, height);
    }
    Pixels Drawn(int drawMode, int width, int height, uint32_t exportFlags = 0) {
        HBITMAP image = orvex::CreateViewDibSection(s, drawMode, width, height, kWhite, 0,
                                                    exportFlags, 0, 0, 0.0, nullptr);
        EXPECT_NE(image, HBITMAP(0));
        Pixels p = image ? OfSection(image) : Pixels{};
        if (image) DIBSECTION_Destroy(image);
        return p;
    }
    POINT2D Pixel(int width, int height, int32_t x, int32_t y) const {
        const POINT2D at{x, y};
        POINT2D px{};
        orvex::Point2DToPixel(s, width, height, 0, 0, &at, &px);
        return px;
    }
    // The face polygon of a part (its first primitive's 3D points).
    std::vector<POINT3D> Face(int part) {
        const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(Space()->points3D0.UseCluster(d->first, &n));
        std::vector<POINT3D> out;
        for (int i = 0; p && i < n; ++i) {
            POINT3D v;
            std::memcpy(&v, &p[i], sizeof v);
            out.push_back(v);
        }
        return out;
    }
    // Every 3D point of every primitive of an object's parts.
    // Every face point of the worktop at rank within the slab from x 0 to `length`, from the
    // wall at y 0 to 650 in front of it, and from its bottom at 820 to its top at 858 (nothing
    // reaches into the wall or hangs below), and the slab filled.
    void ExpectAWorktopSlab(int rank, int32_t length) {
        const std::vector<POINT3D> pts = AllPoints(rank);
        ASSERT_FALSE(pts.empty());
        for (const POINT3D& v : pts) {
            EXPECT_GE(+v.x, -1);
            EXPECT_LE(+v.x, length + 1);
            EXPECT_GE(+v.y, -1) << "into the wall behind";
            EXPECT_LE(+v.y, 651);
            EXPECT_GE(+v.z, 819) << "below the worktop";
            EXPECT_LE(+v.z, 859);
        }
        // And it fills that slab.
        BOX3D box{};
        ASSERT_EQ(Space()->GetEntries3DBox3D(rank, 1, &box), 1);
        EXPECT_NEAR(+box.max.x - box.min.x, length, 2);
        EXPECT_NEAR(+box.max.y - box.min.y, 650, 2);
        EXPECT_NEAR(+box.min.z, 820, 1);
        EXPECT_NEAR(+box.max.z - box.min.z, 38, 2);
    }
    std::vector<POINT3D> AllPoints(int rank) {
        std::vector<POINT3D> out;
        for (int part : PartsOf(rank)) {
            const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
            for (int k = 0; k < d->count; ++k) {
                const auto* prim =
                    static_cast<const DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, k));
                if (prim->type != primkind::kPolygon) continue; // faces only
                int32_t n = 0;
                const auto* p =
                    static_cast<const POINT3D*>(Space()->points3D0.UseCluster(d->first + k, &n));
                for (int i = 0; p && i < n; ++i) {
                    POINT3D v;
                    std::memcpy(&v, &p[i], sizeof v);
                    out.push_back(v);
                }
            }
        }
        return out;
    }

    // 3D: the end of each side face of wall i lies in the plane of the same side of the wall
    // that follows it round the ring.
    void ExpectClosedCorners3D(const std::array<int, 4>& w) {
        for (int i = 0; i < 4; ++i) {
            const std::vector<int> a = PartsOf(w[size_t(i)]), b = PartsOf(w[size_t(i + 1) % 4]);
            ASSERT_GE(a.size(), 2u);
            ASSERT_GE(b.size(), 2u);
            for (int side = 0; side < 2; ++side) {
                const std::vector<POINT3D> face = Face(a[size_t(side)]);
                const Plane next = PlaneOf(Face(b[size_t(side)]));
                std::vector<double> d;
                for (const POINT3D& v : face)
                    d.push_back(next.Distance(v));
                std::sort(d.begin(), d.end());
                ASSERT_GE(d.size(), 2u);
                EXPECT_LE(d[1], 1.0)
                    << "wall " << i << " side " << side << ": its end is off the next wall's face";
            }
        }
    }
    // Four walls round a square of L from (0, 0), laid clockwise (their thickness outside the
    // square) or counter-clockwise (inside it); their ranks.
    std::array<int, 4> Square(int32_t L, bool clockwise) {
        const POINT2D cw[4] = {{0, 0}, {0, L}, {L, L}, {L, 0}};
        const POINT2D ccw[4] = {{0, 0}, {L, 0}, {L, L}, {0, L}};
        const double cwAngles[4] = {M_PI / 2, 0, -M_PI / 2, M_PI};
        const double ccwAngles[4] = {0, M_PI / 2, M_PI, 3 * M_PI / 2};
        std::array<int, 4> w{};
        for (int i = 0; i < 4; ++i)
            w[size_t(i)] = clockwise ? Wall(cw[i].x, cw[i].y, cwAngles[i], L)
                                     : Wall(ccw[i].x, ccw[i].y, ccwAngles[i], L);
        return w;
    }

    // The L: the straight run, and along the left wall, between the tall unit's side and the
    // door, a base unit of 600 and one of 300 with a wall unit over the first, their fronts
    // facing into the room.
    void BuildL() {
        BuildOnDemoSettings();
        auto along = [&](const char* reference, int32_t y, int32_t z, bool hang) {
            OBJECT o;
            EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
            o.host = o.parent = -1;
            o.pos.x = 0;
            o.pos.y = y;
            if (!hang) o.pos.z = z;
            o.angle = -M_PI / 2;
            const int r = AppendTestRecord(s, o, 100);
            EXPECT_GE(orvex::UpdateObject(s, r, 0), 0) << reference;
            EXPECT_EQ(+orvex::SetObjectFinishesText(s, r, kUnitFinishes), 1) << reference;
            return r;
        };
        along("MB1P060", 1200, 100, false);
        along("MB1P030", 1500, 100, false);
        along("MH1P060", 1200, 0, true);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    }

    // The L or the straight run.
    void BuildKitchen(bool l) {
        if (l)
            BuildL();
        else
            BuildOnDemoSettings();
    }

    // The straight run or the L as the dimension tests draw it: elevations a metre deep, walls
    // of the demo's thickness; with its automatic dimensions on in plan and in elevation when
    // asked.
    void BuildForDimensions(bool l, bool automatic) {
        BuildKitchen(l);
        ASSERT_FALSE(HasFatalFailure());
        s->elevationWidth = 1000;
        s->wallThickness = kThickness;
        if (!automatic) return;
        s->options1 |= kSceneAutoDim2D | kSceneAutoDimEL;
        if (s->creationDataVersion < 17) s->creationDataVersion = 17;
    }

    bool demoLook_ = false;
    int right_ = -1, back_ = -1, left_ = -1, worktop_ = -1;
    std::string ini_;
    std::vector<int> articles_, wallUnits_;
};

bool IsWhite(uint32_t c) {
    return c == kWhite;
}

// ---------------------------------------------------------------------------------------
// Wall corners

// Four walls round a square of 4,000, laid one way and the other: with the walls' thickness
// outside the square (reference lines inside) and inside it. Every corner is closed: in plan
// the walls make one ring, which nothing crosses from the room to the outside and which has
// no notch nor overhang at its corners; in 3D each side face of a wall ends in the plane of
// the same side of the next wall.
TEST_F(DemoKitchen, WallsLaidEitherWayCloseEveryCorner) {
    constexpr int32_t L = 4000, T = kThickness;
    struct Case {
        const char* name;
        bool outward; // laid clockwise: the thickness outside the square
    };
    const Case cases[] = {{"clockwise, thickness outside", true},
                          {"counter-clockwise, thickness inside", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTestScene(s);
        s = NewTestScene();
        const std::array<int, 4> w = Square(L, c.outward);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        for (int i = 0; i < 4; ++i) {
            const OBJECT* o = s->UseObject(w[size_t(i)]);
            ASSERT_NE(+o->neighbour[0], -1) << "wall " << i << " joined at its start";
            ASSERT_NE(+o->neighbour[1], -1) << "wall " << i << " joined at its end";
        }

        ExpectClosedCorners3D(w);

        // Plan: grey walls on white, the square and its margin filling the picture.
        const int size = 600;
        const RECT2D zoom{-1000, -1000, L + 1000, L + 1000};
        const Pixels p = Plan(zoom, size, size);
        ASSERT_EQ(p.width, size);
        const int32_t outerLo = c.outward ? -T : 0, outerHi = c.outward ? L + T : L;
        const int32_t innerLo = c.outward ? 0 : T, innerHi = c.outward ? L : L - T;
        const POINT2D o0 = Pixel(size, size, outerLo, outerHi),
                      o1 = Pixel(size, size, outerHi, outerLo);
        const POINT2D i0 = Pixel(size, size, innerLo, innerHi),
                      i1 = Pixel(size, size, innerHi, innerLo);
        const POINT2D centre = Pixel(size, size, L / 2, L / 2);
        const std::vector<uint8_t> room = Flood(p, centre.x, centre.y, IsWhite);
        const std::vector<uint8_t> outside = Flood(p, 0, 0, IsWhite);
        const int m = 2; // pixels of rounding and pen
        int leaks = 0, notches = 0, overhangs = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const size_t k = size_t(y) * size + size_t(x);
                const bool inInner = x > i0.x + m && x < i1.x - m && y > i0.y + m && y < i1.y - m;
                const bool inOuter =
                    x >= o0.x - m && x <= o1.x + m && y >= o0.y - m && y <= o1.y + m;
                const bool deepInOuter =
                    x > o0.x + m && x < o1.x - m && y > o0.y + m && y < o1.y - m;
                if (room[k] && !(x >= i0.x - m && x <= i1.x + m && y >= i0.y - m && y <= i1.y + m))
                    ++leaks;
                if (outside[k] && deepInOuter) ++notches;
                if (!IsWhite(p.rgb[k]) && !inOuter) ++overhangs;
                (void)inInner;
            }
        EXPECT_GT(std::count(room.begin(), room.end(), 1), 0) << "the room is open inside";
        EXPECT_EQ(leaks, 0) << "the room reaches outside its walls";
        EXPECT_EQ(notches, 0) << "the outside reaches into the walls' ring";
        EXPECT_EQ(overhangs, 0) << "a wall sticks out of the ring";
    }
}

// A scene saved with its walls joined keeps their join angles as they were stored, and
// loaded again draws the same closed corners: what the joins store is what the drawings read.
TEST_F(DemoKitchen, AStoredSceneDrawsItsWallCornersClosed) {
    const std::string folder = testsupport::MakeTestFolder("corners");
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->New(copy_.EngineIni().c_str(), nullptr), 1);
        s->mmPerUnit = 1.0;
        const std::array<int, 4> w = Square(4000, clockwise);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        double angles[4][2];
        for (int i = 0; i < 4; ++i)
            for (int end = 0; end < 2; ++end)
                angles[i][end] = s->UseObject(w[size_t(i)])->cutAngle[end];
        const std::string path = platform::EnginePath(folder + "/square.scn");
        ASSERT_EQ(s->WriteFile(path.c_str()), 0);

        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->Load(path.c_str()), 0);
        ASSERT_EQ(s->GetObjectNb(), 4);
        for (int i = 0; i < 4; ++i)
            for (int end = 0; end < 2; ++end)
                EXPECT_EQ(+s->UseObject(w[size_t(i)])->cutAngle[end], angles[i][end]);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        ExpectClosedCorners3D(w);
    }
    std::filesystem::remove_all(folder);
}

// A window in a wall is cut out of both of the wall's faces, in their own planes, where the
// window stands: what the renderers are given of the wall leaves the window's place open.
TEST_F(DemoKitchen, WallsCutTheirWindowsOutOfBothFaces) {
    Build();
    const int window = articles_[1];
    BOX3D w{};
    ASSERT_EQ(Space()->GetEntries3DBox3D(window, 1, &w), 1);
    const std::vector<int> parts = PartsOf(back_);
    ASSERT_GE(parts.size(), 2u);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        const int part = parts[size_t(side)];
        const Plane face = PlaneOf(Face(part));
        const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
        ASSERT_EQ(+d->count, 2) << "the face and the window's hole";
        ASSERT_EQ(+static_cast<const DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, 1))->type,
                  2);
        int32_t n = 0;
        const auto* q =
            static_cast<const POINT3D*>(Space()->points3D0.UseCluster(d->first + 1, &n));
        ASSERT_GE(n, 4);
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, z0 = INT32_MAX, z1 = INT32_MIN;
        for (int i = 0; i < n; ++i) {
            POINT3D v;
            std::memcpy(&v, &q[i], sizeof v);
            EXPECT_LE(face.Distance(v), 1.0) << "the hole is off the face's plane";
            x0 = std::min(x0, +v.x);
            x1 = std::max(x1, +v.x);
            z0 = std::min(z0, +v.z);
            z1 = std::max(z1, +v.z);
        }
        EXPECT_NEAR(x0, +w.min.x, 1);
        EXPECT_NEAR(x1, +w.max.x, 1);
        EXPECT_NEAR(z0, +w.min.z, 1);
        EXPECT_NEAR(z1, +w.max.z, 1);
        // The renderers' triangles of the face leave the window's place open.
        LIST triangles;
        triangles.Create(16, int(sizeof(TRIANGLE3DF)));
        ASSERT_GT(Space()->TriangulatePart(part, &triangles, 0), 0);
        double area = 0;
        for (int i = 0; i < triangles.count; ++i) {
            TRIANGLE3DF t;
            std::memcpy(&t, triangles.UseItem(i), sizeof t);
            const double a[3] = {t.p[1].x - t.p[0].x, t.p[1].y - t.p[0].y, t.p[1].z - t.p[0].z};
            const double b[3] = {t.p[2].x - t.p[0].x, t.p[2].y - t.p[0].y, t.p[2].z - t.p[0].z};
            const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
            area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        }
        triangles.Destroy();
        const std::vector<POINT3D> outline = Face(part);
        double length = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            const double dx = double(outline[i].x) - outline[(i + 1) % outline.size()].x;
            const double dy = double(outline[i].y) - outline[(i + 1) % outline.size()].y;
            length = std::max(length, std::sqrt(dx * dx + dy * dy));
        }
        const double opening = double(x1 - x0) * double(z1 - z0) * 1e-6;
        EXPECT_NEAR(area, length * 2500 * 1e-6 - opening, 0.01) << "square metres";
    }
}

// ---------------------------------------------------------------------------------------
// The plan

// Every article of the kitchen is drawn in plan: inside its outline the picture is not the
// background, its outline is in the symbols' pen, and the kitchen fills a good part of the
// picture.
TEST_F(DemoKitchen, PlanDrawsEveryArticleWithItsOutline) {
    Build();
    constexpr int W = 1200, H = 900;
    const RECT2D zoom{-400, -400, 4000, 2900};
    const Pixels p = Plan(zoom, W, H);
    ASSERT_EQ(p.width, W);
    size_t drawn = 0;
    for (uint32_t c : p.rgb)
        if (c != kWhite) ++drawn;
    EXPECT_GE(drawn * 100, p.rgb.size() * 15) << "at least 15% of the picture is drawn";
    for (int r : articles_) {
        SCOPED_TRACE(s->UseObject(r)->reference);
        int32_t n = 0;
        const POINT2D* outline = s->UseObjectPlanPoints(r, &n);
        ASSERT_NE(outline, nullptr);
        ASSERT_GE(n, 3);
        RECT2D box;
        box.SetFromPoints(outline, n);
        // Points inside the outline, a quarter of the way in from each side.
        for (int fx : {1, 2, 3})
            for (int fy : {1, 2, 3}) {
                const POINT2D px = Pixel(W, H, box.xmin + (box.xmax - box.xmin) * fx / 4,
                                         box.ymin + (box.ymax - box.ymin) * fy / 4);
                ASSERT_TRUE(p.Inside(px.x, px.y));
                EXPECT_NE(p.At(px.x, px.y), kWhite) << "at " << px.x << "," << px.y;
            }
        // The pen's colour lies along the outline, within a pixel of it.
        int pen = 0;
        for (int i = 0; i < n; ++i) {
            const POINT2D& a = outline[i];
            const POINT2D& b = outline[(i + 1) % n];
            for (int t = 1; t < 8; ++t) {
                const POINT2D px =
                    Pixel(W, H, a.x + (b.x - a.x) * t / 8, a.y + (b.y - a.y) * t / 8);
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = p.Inside(px.x + dx, px.y + dy) &&
                                p.At(px.x + dx, px.y + dy) == kSymbolPen;
                if (found) ++pen;
            }
        }
        EXPECT_GT(pen, 0) << "no outline in the symbols' pen";
    }
}

// The wall units hang over the base units and the worktop: in plan each is its dashed outline
// alone, so that what stands below shows through it, never the units' fill.
TEST_F(DemoKitchen, PlanShowsWallUnitsAsDashedOutlines) {
    Build();
    constexpr int W = 1200, H = 900;
    constexpr uint32_t kUnitFill = 0xF5E6C8; // the units' plan symbol
    const Pixels p = Plan(RECT2D{-400, -400, 4000, 2900}, W, H);
    ASSERT_EQ(p.width, W);
    // The tall unit below nothing keeps its filled symbol.
    {
        const OBJECT* o = s->UseObject(articles_[2]);
        const POINT2D c = Pixel(W, H, o->pos.x + o->size.x / 2, o->pos.y + o->size.y / 2);
        EXPECT_EQ(p.At(c.x, c.y), kUnitFill);
    }
    for (int r : wallUnits_) {
        const OBJECT* o = s->UseObject(r);
        SCOPED_TRACE(testing::Message() << o->reference << " at " << +o->pos.x);
        const POINT2D a = Pixel(W, H, o->pos.x, o->pos.y);
        const POINT2D b = Pixel(W, H, o->pos.x + o->size.x, o->pos.y + o->size.y);
        const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        int fill = 0, inside = 0;
        for (int y = y0 + 3; y <= y1 - 3; ++y)
            for (int x = x0 + 3; x <= x1 - 3; ++x) {
                ++inside;
                fill += p.At(x, y) == kUnitFill;
            }
        ASSERT_GT(inside, 100);
        EXPECT_EQ(fill, 0) << "the wall unit hides what stands below it";
        // Its front edge, over the worktop: dashes of the symbols' pen with gaps between them.
        const int front = b.y;
        int dashes = 0, pen = 0;
        bool inDash = false;
        for (int x = x0 + 2; x <= x1 - 2; ++x) {
            bool here = false;
            for (int dy = -1; dy <= 1; ++dy)
                here = here || (p.Inside(x, front + dy) && p.At(x, front + dy) == kSymbolPen);
            pen += here;
            if (here && !inDash) ++dashes;
            inDash = here;
        }
        EXPECT_GT(pen * 3, (x1 - x0) / 2) << "no outline along the unit";
        EXPECT_GE(dashes, 3) << "the outline is not dashed";
    }
}

// ---------------------------------------------------------------------------------------
// Wall units

// Wall units hang at their catalogue altitude, the height of their top: 2,160, their bottom
// 1,440, well clear of the worktop (its top at 858). In 3D each stands there; in the
// elevation of the back wall the wall shows between the worktop and the units, and each unit
// starts where its bottom is.
TEST_F(DemoKitchen, WallUnitsHangWellAboveTheWorktop) {
    Build();
    BOX3D top{};
    ASSERT_EQ(Space()->GetEntries3DBox3D(worktop_, 1, &top), 1);
    EXPECT_NEAR(+top.max.z, 858, 2);
    for (int r : wallUnits_) {
        SCOPED_TRACE(s->UseObject(r)->reference);
        BOX3D box{};
        ASSERT_EQ(Space()->GetEntries3DBox3D(r, 1, &box), 1);
        EXPECT_NEAR(+box.min.z, 1440, 2);
        EXPECT_NEAR(+box.max.z, 2160, 2);
    }

    constexpr int W = 800, H = 600;
    const Pixels p = BackWallElevation(W, H);
    ASSERT_EQ(p.width, W);
    auto row = [&](int32_t z) { return ElevationRow(W, H, z); };
    auto column = [&](int32_t x) { return ElevationColumn(W, H, x); };
    const int floor = row(0), bottom = row(1440), unitTop = row(2160);
    ASSERT_GT(floor - bottom, 100) << "the elevation shows the kitchen's height";
    for (const int32_t x : {900, 2300, 2900}) {
        SCOPED_TRACE(x);
        const int c = column(x);
        const uint32_t wall = p.At(c, row(1100));
        // The wall above the worktop, up to the unit's bottom.
        for (int y = row(900) - 2; y > bottom + 2; --y)
            ASSERT_EQ(p.At(c, y), wall) << "row " << y << ": something hangs below 1,440";
        // The unit from its bottom to its top.
        int unit = 0;
        for (int y = bottom - 2; y > unitTop + 2; --y)
            if (p.At(c, y) != wall) ++unit;
        EXPECT_GT(unit, (bottom - unitTop) * 9 / 10) << "the unit is not drawn at 1,440-2,160";
    }
}

// Every unit shows its doors: in the elevation each door is a panel in the chosen front finish
// (oak), outlined by its joint, with the chosen handle (a graphite bar) on it; the oven column
// shows the opening its oven goes into between its doors (no oven of its own drawn there: no
// dark glass, no door). In perspective the fronts are oak, shaded, and the handles show too.
TEST_F(DemoKitchen, UnitsShowTheirDoorsAndHandles) {
    Build();
    constexpr uint32_t kOak = 0xC08C5A, kGraphite = 0x383838, kJoint = 0x606060,
                       kOvenGlass = 0x282828;
    constexpr int W = 800, H = 600;
    const Pixels p = BackWallElevation(W, H);
    ASSERT_EQ(p.width, W);
    struct Unit {
        int rank;
        int32_t bottom, top; // heights of its front
    };
    std::vector<Unit> units = {{articles_[2], 100, 2160}};
    for (int k : {3, 4, 6, 8})
        units.push_back({articles_[size_t(k)], 100, 820});
    for (int r : wallUnits_)
        units.push_back({r, 1440, 2160});
    for (const Unit& u : units) {
        const OBJECT* o = s->UseObject(u.rank);
        SCOPED_TRACE(o->reference);
        const int x0 = ElevationColumn(W, H, o->pos.x);
        const int x1 = ElevationColumn(W, H, o->pos.x + o->size.x);
        const int y0 = ElevationRow(W, H, u.top), y1 = ElevationRow(W, H, u.bottom);
        int oak = 0, handle = 0, joint = 0, glass = 0, all = 0;
        // The edges' pixels too: at this scale a joint may fall on them.
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
                const uint32_t c = p.At(x, y);
                ++all;
                oak += c == kOak;
                handle += c == kGraphite;
                joint += c == kJoint;
                glass += c == kOvenGlass;
            }
        ASSERT_GT(all, 100);
        EXPECT_GT(oak * 10, all * 5) << "the front is not in the oak finish";
        EXPECT_GT(handle, 10) << "no handle on the doors";
        EXPECT_GT(joint, 10) << "no joint round the doors";
        if (u.rank == articles_[2]) {
            EXPECT_EQ(glass, 0) << "an oven's glass door drawn on the column's own front";
            // The opening: 700 to 1,300 mm up the carcass, on its 100 mm plinth; a few
            // rows inside it, clear of the doors' joints.
            int opening = 0, openingOak = 0;
            const int o0 = ElevationRow(W, H, 1400 - 20), o1 = ElevationRow(W, H, 800 + 20);
            for (int y = std::min(o0, o1); y <= std::max(o0, o1); ++y)
                for (int x = std::min(x0, x1) + 4; x <= std::max(x0, x1) - 4; ++x) {
                    ++opening;
                    openingOak += p.At(x, y) == kOak;
                }
            ASSERT_GT(opening, 100);
            EXPECT_EQ(openingOak, 0) << "a door across the column's opening";
        }
    }

    // Perspective: oak fronts, shaded (red above green above blue), and dark handles.
    const Pixels q = KitchenPerspective(W, H);
    size_t oak = 0, dark = 0;
    for (uint32_t c : q.rgb) {
        const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
        if (r > g + 20 && g > b + 20 && r > 80) ++oak;
        if (c == kGraphite) ++dark;
    }
    EXPECT_GT(oak * 100, q.rgb.size() * 10) << "oak fronts fill a tenth of the picture";
    EXPECT_GT(dark, 100u) << "handles in perspective";
}

// Every unit standing on the floor, the tall unit as the base units, stands on its plinth: in
// 3D it reaches down to the floor, and in the elevation the plinth shows below its front in
// the base units' plinth colour.
TEST_F(DemoKitchen, FloorUnitsStandOnTheirPlinths) {
    Build();
    constexpr int W = 800, H = 600;
    const Pixels p = BackWallElevation(W, H);
    ASSERT_EQ(p.width, W);
    const OBJECT* first = s->UseObject(articles_[3]);
    const uint32_t plinth =
        p.At(ElevationColumn(W, H, first->pos.x + first->size.x / 2), ElevationRow(W, H, 50));
    const uint32_t wall = p.At(ElevationColumn(W, H, 2300), ElevationRow(W, H, 50));
    ASSERT_NE(plinth, wall) << "the base unit's plinth is not drawn";
    for (int k : {2, 3, 4, 6, 8}) {
        const int r = articles_[size_t(k)];
        const OBJECT* o = s->UseObject(r);
        SCOPED_TRACE(o->reference);
        BOX3D box{};
        ASSERT_EQ(Space()->GetEntries3DBox3D(r, 1, &box), 1);
        EXPECT_NEAR(+box.min.z, 0, 1) << "the unit does not reach the floor";
        for (const int32_t x : {o->pos.x + 50, o->pos.x + o->size.x / 2, o->pos.x + o->size.x - 50})
            for (const int32_t z : {20, 50, 80})
                EXPECT_EQ(p.At(ElevationColumn(W, H, x), ElevationRow(W, H, z)), plinth)
                    << "no plinth at " << x << ", " << z;
    }
}

// The handles the renderers show are the 3D blocks the doors' decor calls: each stands a few
// centimetres out of its door, near the edge the door opens by (its top on a base unit, its
// bottom on a wall unit), and on a pair of doors each door has its own, on its side of the
// joint.
TEST_F(DemoKitchen, HandlesStandOutOfTheirDoorsNearTheirOpeningEdges) {
    Build();
    constexpr int W = 400, H = 300;
    KitchenPerspective(W, H);
    Drawn(9, W, H); // the flat decor calls the handles' 3D blocks
    struct Box {
        int32_t lo[3], hi[3];
    };
    // The handles of a unit: the boxes of its parts in the handle finish, joined where they
    // meet.
    auto handlesOf = [&](int rank) {
        std::vector<Box> out;
        for (int part : PartsOf(rank)) {
            const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
            if (!d || d->count <= 0) continue;
            const auto* prim =
                static_cast<const DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, 0));
            if (prim->type != primkind::kPolygon || prim->colourClass != 27) continue;
            Box b{{INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN}};
            for (const POINT3D& v : Face(part)) {
                const int32_t c[3] = {v.x, v.y, v.z};
                for (int k = 0; k < 3; ++k) {
                    b.lo[k] = std::min(b.lo[k], c[k]);
                    b.hi[k] = std::max(b.hi[k], c[k]);
                }
            }
            bool joined = false;
            for (Box& h : out) {
                bool meet = true;
                for (int k = 0; k < 3; ++k)
                    meet = meet && b.lo[k] <= h.hi[k] && h.lo[k] <= b.hi[k];
                if (!meet) continue;
                for (int k = 0; k < 3; ++k) {
                    h.lo[k] = std::min(h.lo[k], b.lo[k]);
                    h.hi[k] = std::max(h.hi[k], b.hi[k]);
                }
                joined = true;
                break;
            }
            if (!joined) out.push_back(b);
        }
        return out;
    };
    struct Unit {
        int rank;
        int doors;
        int32_t bottom, top; // of its front
        bool handleAtTop;
    };
    std::vector<Unit> units;
    for (int k : {3, 6, 8})
        units.push_back({articles_[size_t(k)], 1, 100, 820, true});
    units.push_back({articles_[4], 2, 100, 820, true});
    for (int r : wallUnits_)
        units.push_back({r, 1, 1440, 2160, false});
    for (const Unit& u : units) {
        const OBJECT* o = s->UseObject(u.rank);
        SCOPED_TRACE(o->reference);
        const int32_t x0 = o->pos.x, width = o->size.x, front = o->pos.y + o->size.y;
        const std::vector<Box> handles = handlesOf(u.rank);
        ASSERT_EQ(handles.size(), size_t(u.doors)) << "one handle a door";
        std::set<int> doorsWithHandle;
        for (const Box& h : handles) {
            // Out of the door's face, by a few centimetres.
            EXPECT_GE(h.lo[1], front) << "the handle sinks into the unit";
            EXPECT_GE(h.hi[1] - front, 10);
            EXPECT_LE(h.hi[1] - front, 60);
            // Near the edge the door opens by.
            const int32_t z = (h.lo[2] + h.hi[2]) / 2;
            if (u.handleAtTop) {
                EXPECT_LT(z, u.top);
                EXPECT_GT(z, u.top - 150) << "the handle is not near the door's top";
            } else {
                EXPECT_GT(z, u.bottom);
                EXPECT_LT(z, u.bottom + 150) << "the handle is not near the door's bottom";
            }
            // Within one door, away from its edges.
            const int door = int((int64_t(h.lo[0] + h.hi[0]) / 2 - x0) * u.doors / width);
            ASSERT_GE(door, 0);
            ASSERT_LT(door, u.doors);
            const int32_t d0 = x0 + width * door / u.doors, d1 = x0 + width * (door + 1) / u.doors;
            EXPECT_GT(h.lo[0], d0 + 20) << "the handle crosses its door's edge";
            EXPECT_LT(h.hi[0], d1 - 20) << "the handle crosses its door's edge";
            doorsWithHandle.insert(door);
            if (u.doors == 2) {
                // A pair opens at its joint: each handle is nearer the joint than the side.
                const int32_t joint = x0 + width / 2;
                const int32_t side = door == 0 ? x0 : x0 + width;
                EXPECT_LT(std::abs((h.lo[0] + h.hi[0]) / 2 - joint),
                          std::abs((h.lo[0] + h.hi[0]) / 2 - side));
            }
        }
        EXPECT_EQ(doorsWithHandle.size(), size_t(u.doors)) << "a door without its handle";
    }
}

// The automatic dimensions of the back wall's elevation: every chain lies on the wall's face
// and on what it measures, within the wall's length and height: none below the floor, none
// beyond the wall's ends.
TEST_F(DemoKitchen, ElevationDimensionChainsLieOnTheKitchen) {
    Build();
    s->elevationWidth = 1000;
    s->wallThickness = kThickness;
    ASSERT_EQ(orvex::SetElevationViewFromObject(s, back_, 0), 1);
    orvex::SetViewMode(s, 1);
    VLIST points[4];
    LIST flags[4];
    for (int i = 0; i < 4; ++i) {
        points[i].Create(8, int(sizeof(POINT3D)), 25);
        flags[i].Create(4, int(sizeof(int32_t)));
    }
    const int made = orvex::GetElevationDimensionPoints(s, 0, points, flags);
    // Every article's sides along the wall and heights, which the chains may measure, and the
    // top of the plinth the units stand on.
    std::set<int32_t> xs = {0, 3600}, zs = {0, 100, 2500};
    for (int r : articles_) {
        BOX3D box{};
        if (Space()->GetEntries3DBox3D(r, 1, &box) != 1) continue;
        xs.insert({box.min.x, box.max.x});
        zs.insert({box.min.z, box.max.z});
    }
    auto near = [](const std::set<int32_t>& set, int32_t v) {
        for (int32_t w : set)
            if (std::abs(w - v) <= 2) return true;
        return false;
    };
    int runs = 0;
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        for (int c = 0; c < points[side].clusters.count; ++c) {
            int32_t n = 0;
            const auto* p = static_cast<const POINT3D*>(points[side].UseCluster(c, &n));
            if (n > 0) ++runs;
            for (int k = 0; p && k < n; ++k) {
                // Read out of the packed list before it is compared.
                POINT3D q;
                std::memcpy(&q, &p[k], sizeof q);
                const int32_t x = q.x, y = q.y, z = q.z;
                SCOPED_TRACE(testing::Message()
                             << "run " << c << " point " << k << ": " << x << ", " << y << ", " << z);
                EXPECT_GE(z, -1) << "below the floor";
                EXPECT_LE(z, 2501) << "above the wall";
                EXPECT_GE(x, -1) << "beyond the wall's end";
                EXPECT_LE(x, 3601) << "beyond the wall's end";
                EXPECT_NEAR(y, 0, 1000) << "off the wall's face";
                const bool horizontal = side == 0 || side == 2;
                EXPECT_TRUE(horizontal ? near(xs, x) : near(zs, z))
                    << "measures nothing of the kitchen";
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        points[i].Destroy();
        flags[i].Destroy();
    }
    EXPECT_GT(made, 0) << "the kitchen's elevation has chains";
    EXPECT_EQ(runs, made);
}

// ---------------------------------------------------------------------------------------
// The worktop

// A worktop put alone against a wall is a slab of its own size: every face lies within its
// footprint and height, nothing reaches into the wall behind it.
TEST_F(DemoKitchen, AWorktopAloneIsASlabOfItsOwnSize) {
    Wall(1200, 0, M_PI, 1200);
    const int top = Put("PT120", 0, 0, 820);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ExpectAWorktopSlab(top, 1200);
}

// A run of three base units gets one worktop laid along their fronts: a slab from the wall to
// 70 mm past their fronts, on their tops, with no face below its front edge nor at the units'
// joints.
TEST_F(DemoKitchen, ARunOfThreeBaseUnitsGetsOneWorktopWithNoFaceBelowItsFront) {
    // The scene keeps the INI file's name as given: it must outlive the scene.
    ini_ = copy_.EngineIni();
    s->SetConfig(ini_.c_str(), nullptr, nullptr);
    Wall(1800, 0, M_PI, 1800);
    // Put as a designer puts them: with their carcass and plinth, whose plan traces the run's
    // contour.
    for (const int32_t x : {0, 600, 1200}) {
        OBJECT o;
        ASSERT_EQ(o.InitFromReference("DEMO", "MB1P060", 0, 0), 1);
        o.pos = POINT3D{x, 0, 100, 0};
        o.host = o.parent = -1;
        ASSERT_GT(orvex::PutCatalogObject(s, &o, -1, -1, 0), 0);
    }
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    const int before = s->GetObjectNb();
    ASSERT_EQ(orvex::PlaceLinearObject(s, "DEMO", "PT120", nullptr, 0, 0), 1);
    ASSERT_EQ(s->GetObjectNb(), before + 1) << "one piece over the run";
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ExpectAWorktopSlab(before, 1800);
}

// ---------------------------------------------------------------------------------------
// Finishes

// The worktop's quartz finish shows: in the realist view the worktop is much darker in black
// quartz than in white laminate.
TEST_F(DemoKitchen, TheQuartzWorktopIsDarkerThanTheLaminateOne) {
    const int top = Put("PT120", 0, 0, 820);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    NewSceneLook();
    char description[kFinishesTextSize] = {}, codes[kFinishesTextSize] = {};
    ASSERT_EQ(+orvex::GetObjectFinishesText(s, top, description, codes), 1);
    auto mean = [&](const char* finish) {
        std::string text = codes;
        for (const char* other : {"STRAT", "QUARTZ"}) {
            const size_t at = text.find(other);
            if (at != std::string::npos) text.replace(at, std::strlen(other), finish);
        }
        if (text.find(finish) == std::string::npos) text += finish;
        EXPECT_EQ(+orvex::SetObjectFinishesText(s, top, text.c_str()), 1) << text;
        char now[kFinishesTextSize] = {}, nowCodes[kFinishesTextSize] = {};
        EXPECT_EQ(+orvex::GetObjectFinishesText(s, top, now, nowCodes), 1);
        EXPECT_NE(std::string(nowCodes).find(finish), std::string::npos) << nowCodes;
        LookAlongMinusY(POINT3D{600, 2200, 1800, 0});
        s->options2 |= 0x400;
        s->drawFlags[2] = 0x3 | 0x10000; // colour, realist
        const Pixels p = Drawn(4, 320, 240, 0x01);
        double sum = 0;
        int n = 0;
        for (uint32_t c : p.rgb)
            if (c != kWhite) {
                sum += Luminance(c);
                ++n;
            }
        EXPECT_GT(n, 500) << finish << ": the worktop is in the picture";
        return n ? sum / n : 0.0;
    };
    const double laminate = mean("STRAT");
    const double quartz = mean("QUARTZ");
    EXPECT_LT(quartz, laminate * 0.7) << "laminate " << laminate << ", quartz " << quartz;
}

// ---------------------------------------------------------------------------------------
// Models

// The kitchen units are priced by model: a finish text that names a model and its finishes
// gives a unit that model, those finishes and the model's price; another model another price.
TEST_F(DemoKitchen, AFinishTextGivesAUnitItsModelAndPrice) {
    struct Case {
        const char* reference;
        int32_t z;
    };
    for (const Case& c : {Case{"MB1P060", 100}, Case{"MH1P060", 2160}, Case{"COF060", 100}}) {
        SCOPED_TRACE(c.reference);
        const int unit = Put(c.reference, 0, 0, c.z);
        ASSERT_GE(unit, 0);
        std::vector<double> prices;
        for (const char* model : {"ALBA", "RIVOLI", "SIENNE"}) {
            SCOPED_TRACE(model);
            const std::string text = std::string(model) + ";CHENE;CCHENE;BARRE";
            ASSERT_EQ(+orvex::SetObjectFinishesText(s, unit, text.c_str()), 1);
            const OBJECT* o = s->UseObject(unit);
            ASSERT_GE(+o->model, 0) << "the finish text gives no model";
            EXPECT_GT(+o->price, 0.0);
            prices.push_back(+o->price);
            char description[kFinishesTextSize] = {}, codes[kFinishesTextSize] = {};
            ASSERT_EQ(+orvex::GetObjectFinishesText(s, unit, description, codes), 1);
            for (const char* part : {model, "CHENE", "CCHENE", "BARRE"})
                EXPECT_NE(std::string(codes).find(part), std::string::npos)
                    << part << " missing from " << codes;
        }
        ASSERT_EQ(prices.size(), 3u);
        EXPECT_LT(prices[0], prices[1]) << "Rivoli dearer than Alba";
        EXPECT_LT(prices[1], prices[2]) << "Sienne dearer than Rivoli";
    }
}

// The carcass finish a designer chooses colours the unit's box in every view: an oak
// carcass behind white fronts shows oak on the unit's side, and a unit with no finish chosen
// draws the carcass as a white one, neither black nor oak.
TEST_F(DemoKitchen, TheCarcassFinishColoursTheUnitInEveryView) {
    // A scene made as the demo installation makes one: lit, its views in colour.
    FreeTestScene(s);
    s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    ASSERT_EQ(s->New(copy_.EngineIni().c_str(), nullptr), 1);
    s->mmPerUnit = 1.0;
    const int unit = Put("MB1P060", 1500, 0, 100);
    ASSERT_GE(unit, 0);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    constexpr int W = 400, H = 300;
    const std::string folder = testsupport::MakeTestFolder("carcass");
    // From the unit's left and in front of it, its left side seen at a slant.
    LookAlongMinusY(POINT3D{700, 3600, 600, 0});
    s->options2 |= 0x400;
    orvex::SetDrawMode(s, 4);
    const RECT2D field{-16000, -12000, 16000, 12000};
    ASSERT_EQ(orvex::SetZoomRect2D(s, &field, 2), 1);
    struct View {
        const char* name;
        int drawMode;
        bool realist;
    };
    const View views[] = {{"hidden faces", 4, false}, {"realist", 4, true},
                          {"flat decor", 9, false},   {"photo", 6, false},
                          {"3D renderer", 8, false}};
    auto draw = [&](const View& v) {
        if (v.realist) s->drawFlags[2] |= 0x10000;
        Pixels p = v.drawMode == 6 || v.drawMode == 8
                       ? Rendered(v.drawMode, folder + "/" + v.name + ".bmp", W, H)
                       : Drawn(v.drawMode, W, H);
        s->drawFlags[2] &= ~0x10000u;
        return p;
    };
    struct Counts {
        size_t oak = 0, dark = 0;
    };
    auto count = [](const Pixels& p) {
        Counts c;
        for (uint32_t px : p.rgb) {
            const int r = int(px >> 16) & 0xFF, g = int(px >> 8) & 0xFF, b = int(px) & 0xFF;
            // The side turned from the light is a dark oak, yet still red over green over blue.
            c.oak += r > g + 8 && g > b + 8 && r > 50;
            c.dark += r < 40 && g < 40 && b < 40;
        }
        return c;
    };
    std::vector<Counts> none, white, oak;
    for (const View& v : views)
        none.push_back(count(draw(v)));
    ASSERT_EQ(+orvex::SetObjectFinishesText(s, unit, "ALBA;BLANC;CBLANC;BARRE"), 1);
    for (const View& v : views)
        white.push_back(count(draw(v)));
    ASSERT_EQ(+orvex::SetObjectFinishesText(s, unit, "ALBA;BLANC;CCHENE;BARRE"), 1);
    char description[kFinishesTextSize] = {}, codes[kFinishesTextSize] = {};
    ASSERT_EQ(+orvex::GetObjectFinishesText(s, unit, description, codes), 1);
    EXPECT_NE(std::string(codes).find("CCHENE"), std::string::npos) << codes;
    for (const View& v : views)
        oak.push_back(count(draw(v)));
    for (size_t i = 0; i < std::size(views); ++i) {
        SCOPED_TRACE(views[i].name);
        EXPECT_GT(oak[i].oak, size_t(W * H / 200)) << "the oak carcass is drawn oak";
        EXPECT_LT(white[i].oak * 20, oak[i].oak) << "a white carcass shows no oak";
        EXPECT_LT(none[i].oak * 20, oak[i].oak) << "no finish chosen shows no oak";
        EXPECT_NEAR(double(none[i].dark), double(white[i].dark), W * H / 200.0)
            << "with no finish chosen the carcass is not black";
    }
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------------------------------
// A new scene

// A new scene made on the demo installation is lit and in colour before anything is set: its
// light shines, every view draws in colour, and the faces of a unit in perspective are lit
// (none black), in the colours of their finishes.
TEST_F(DemoKitchen, ANewSceneIsLitAndInColour) {
    FreeTestScene(s);
    s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    ASSERT_EQ(s->New(copy_.EngineIni().c_str(), nullptr), 1);
    EXPECT_GT(+s->store3D.light.value1, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_NE(s->drawFlags[v] & 0x1, 0u) << "view " << v << " in colour";
        EXPECT_EQ(+s->viewColour[v], int32_t(kWhite)) << "view " << v << " on white";
    }
    ASSERT_GT(+s->mmPerUnit, 0.0);
    const int32_t mm = int32_t(std::lround(1.0 / s->mmPerUnit));
    const int unit = Put("MB1P060", 0, 0, 100 * mm);
    ASSERT_GE(unit, 0);
    LookAlongMinusY(POINT3D{300 * mm, 2500 * mm, 1400 * mm, 0});
    s->options2 |= 0x400;
    const Pixels p = Drawn(4, 320, 240, 0x01);
    ASSERT_EQ(p.width, 320);
    size_t faces = 0, black = 0;
    std::set<uint32_t> colours;
    for (uint32_t c : p.rgb) {
        if (c == kWhite) continue;
        ++faces;
        colours.insert(c);
        if (c == 0) ++black;
    }
    EXPECT_GT(faces, p.rgb.size() / 20) << "the unit is in the picture";
    EXPECT_LT(black * 10, faces) << "faces are lit, not black";
    EXPECT_GE(colours.size(), 3u) << "faces in shades of their finishes";
    // The front of the unit, in the middle of the picture, is the white finish lit.
    const uint32_t front = p.At(160, 150);
    EXPECT_GT(Luminance(front), 100.0) << std::hex << front;
}

// ---------------------------------------------------------------------------------------
// Pictures

// The demo kitchen drawn in plan, in an elevation of its back wall, in perspective (hidden
// faces), in the realist view, in flat decor and by both renderers, on the demo installation's
// own settings, written into the build folder for people to look at; each picture shows the
// kitchen.
TEST_F(DemoKitchen, PicturesOfTheKitchenInEveryView) {
    BuildOnDemoSettings();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    constexpr int W = 800, H = 600;
    auto check = [](const Pixels& p, const char* name) {
        size_t drawn = 0;
        std::set<uint32_t> colours;
        for (uint32_t c : p.rgb) {
            if (c != kWhite) ++drawn;
            colours.insert(c);
        }
        EXPECT_GE(drawn * 100, p.rgb.size() * 10) << name;
        EXPECT_GE(colours.size(), 4u) << name;
    };

    const Pixels plan = Plan(RECT2D{-400, -400, 4000, 2900}, W, H);
    check(plan, "plan");
    WriteBmp(plan, dir + "/kitchen-plan.bmp");

    const Pixels elevation = BackWallElevation(W, H);
    check(elevation, "elevation");
    // The wall framed in the middle of the picture, with a margin on every side.
    {
        const int c0 = ElevationColumn(W, H, 0), c1 = ElevationColumn(W, H, 3600);
        const int r0 = ElevationRow(W, H, 0), r1 = ElevationRow(W, H, 2500);
        const int left = std::min(c0, c1), right = W - 1 - std::max(c0, c1);
        const int top = std::min(r0, r1), bottom = H - 1 - std::max(r0, r1);
        EXPECT_GE(std::min(left, right), W / 40) << left << ", " << right;
        EXPECT_GE(std::min(top, bottom), H / 40) << top << ", " << bottom;
        EXPECT_LE(std::abs(left - right), 3) << "off-centre: " << left << ", " << right;
        EXPECT_LE(std::abs(top - bottom), 3) << "off-centre: " << top << ", " << bottom;
        // The wall's ends are drawn: its outline on both sides.
        for (const int c : {c0, c1}) {
            int drawn = 0;
            for (int y = top + 5; y < H - bottom - 5; ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    drawn += elevation.At(c + dx, y) != kWhite;
            EXPECT_GT(drawn, (H - top - bottom) / 2) << "column " << c;
        }
    }
    WriteBmp(elevation, dir + "/kitchen-elevation.bmp");

    const Pixels perspective = KitchenPerspective(W, H);
    check(perspective, "perspective");
    WriteBmp(perspective, dir + "/kitchen-perspective.bmp");

    s->drawFlags[2] |= 0x10000;
    const Pixels realist = Drawn(4, W, H);
    check(realist, "realist");
    WriteBmp(realist, dir + "/kitchen-realist.bmp");
    s->drawFlags[2] &= ~0x10000u;

    const Pixels decor = Drawn(9, W, H);
    check(decor, "flat decor");
    WriteBmp(decor, dir + "/kitchen-flat-decor.bmp");
    // The flat decor lies on the fronts, as in perspective: oak doors, the same picture.
    {
        size_t same = 0, oak = 0;
        for (size_t i = 0; i < decor.rgb.size() && i < perspective.rgb.size(); ++i) {
            const uint32_t c = decor.rgb[i];
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            if (r > g + 20 && g > b + 20 && r > 80) ++oak;
            if (c == perspective.rgb[i]) ++same;
        }
        EXPECT_GT(oak * 100, decor.rgb.size() * 10) << "the fronts' decor is lost";
        EXPECT_GT(same * 100, decor.rgb.size() * 90) << "the flat decor strays from its faces";
    }
    // Every door's handle, as in perspective: eleven bars of some twenty pixels or more each.
    const size_t perspectiveHandles = HandlePixels(perspective);
    EXPECT_GT(perspectiveHandles, 11u * 20u);
    EXPECT_GT(HandlePixels(decor) * 2, perspectiveHandles) << "the flat decor has no handles";

    // The renderers' pictures, exported as they write them.
    {
        orvex::SetEngineModuleFolder(ORVEX_OK_STANDIN_DIR);
        const int photo = orvex::ExportDrawingEx(s, (dir + "/kitchen-photo.bmp").c_str(), nullptr,
                                                 0, 6, 0, W, H, kWhite, 0, -1, 1, 0, 0, 0, 0, 0.0);
        PHOTO_ReleaseRenderer();
        PHOTO_RemoveFolder();
        orvex::SetEngineModuleFolder(nullptr);
        EXPECT_EQ(photo, 0);
    }
    {
        orvex::SetEngineModuleFolder(ORVEX_D3_STANDIN_DIR);
        DIRECT3D_Unload();
        EXPECT_NE(DIRECT3D_CreateDevice(0), 0);
        const int d3 = orvex::ExportDrawingEx(s, (dir + "/kitchen-3d.jpg").c_str(), nullptr, 0, 8,
                                              0, W, H, kWhite, 0, -1, 1, 0, 0, 0, 0, 0.0);
        DIRECT3D_Unload();
        PHOTO_RemoveFolder();
        orvex::SetEngineModuleFolder(nullptr);
        EXPECT_EQ(d3, 0);
    }
    // Both renderers' pictures are lit: the walls and the oak fronts facing the light show
    // in their colours, and the picture is not dark.
    for (const char* name : {"kitchen-photo.bmp", "kitchen-3d.jpg"}) {
        SCOPED_TRACE(name);
        const Pixels p = ReadPicture(dir + "/" + name);
        ASSERT_EQ(p.width, W);
        ASSERT_EQ(p.height, H);
        double sum = 0;
        size_t oak = 0;
        for (uint32_t c : p.rgb) {
            sum += Luminance(c);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            if (r > g + 15 && g > b + 15 && r > 90) ++oak;
        }
        EXPECT_GT(sum / double(p.rgb.size()), 60.0) << "the picture is dark";
        EXPECT_GT(oak * 100, p.rgb.size() * 5) << "the oak fronts are not lit";
        EXPECT_GT(HandlePixels(p) * 2, perspectiveHandles) << "the doors have no handles";
        // The window's glass shows where the perspective shows it.
        size_t glass = 0, seen = 0;
        for (size_t i = 0; i < p.rgb.size(); ++i) {
            const uint32_t c = perspective.rgb[i];
            if (int(c & 0xFF) <= int(c >> 16 & 0xFF) + 15) continue;
            ++glass;
            seen += int(p.rgb[i] & 0xFF) > int(p.rgb[i] >> 16 & 0xFF) + 8;
        }
        EXPECT_GT(glass, 2000u);
        EXPECT_GT(seen * 10, glass * 8) << "the window is walled up";
        // Above and below the room, where the perspective shows its background, so do they.
        for (const int y : {5, H - 6})
            for (const int x : {W / 4, W / 2, 3 * W / 4}) {
                const uint32_t c = p.At(x, y);
                EXPECT_GT(Luminance(c), 235.0) << std::hex << c << " at " << std::dec << x << ","
                                               << y << ": not the perspective's background";
                EXPECT_EQ(perspective.At(x, y), kWhite) << x << "," << y;
            }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The demo's own look
//
// The tests below make the kitchen on a scene that takes everything from the demo
// installation's engine INI file, as a designer's new scene does: nothing of the light or the
// renderers' settings is set by hand.

namespace {

struct Brightness {
    double mean = 0;
    double black = 0; // share of pure black pixels
};

Brightness BrightnessOf(const Pixels& p) {
    Brightness b;
    if (p.rgb.empty()) return b;
    size_t black = 0;
    for (uint32_t c : p.rgb) {
        b.mean += Luminance(c);
        black += c == 0;
    }
    b.mean /= double(p.rgb.size());
    b.black = double(black) / double(p.rgb.size());
    return b;
}

} // namespace

// Seen from inside the room, the photo and 3D renderers show the kitchen lit: the demo's
// light falls on the units' fronts from the room, the renderers' settings neither dim it nor
// leave the faces turned from it black. The hidden-face view draws the oak fronts, which that
// light meets from the front, in their finish's colour.
TEST_F(DemoKitchen, TheDemoSettingsLightTheKitchenFromInsideTheRoom) {
    BuildOnDemoSettings();
    ASSERT_FALSE(HasFatalFailure());
    LookFromInsideTheRoom();
    // Written for people to look at beside the other pictures of the kitchen.
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    constexpr int W = 800, H = 600;
    for (const int mode : {6, 8}) {
        SCOPED_TRACE(mode == 6 ? "photo renderer" : "3D renderer");
        const Pixels p = Rendered(
            mode, dir + (mode == 6 ? "/kitchen-inside-photo.bmp" : "/kitchen-inside-3d.jpg"), W, H);
        ASSERT_EQ(p.width, W);
        const Brightness b = BrightnessOf(p);
        EXPECT_GE(b.mean, 90.0) << "the picture is dark";
        EXPECT_LE(b.black, 0.05) << "faces turned from the light are black";
    }

    // The hidden-face view: the oak pixels (the fronts) average the finish's colour.
    constexpr uint32_t kOak = 0xC08C5A;
    const Pixels q = Drawn(4, W, H);
    ASSERT_EQ(q.width, W);
    WriteBmp(q, dir + "/kitchen-inside-hidden-faces.bmp");
    // The faces reach the picture's edges: where they cover the column 20 pixels in from an
    // edge, they cover the edge's own column too.
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side ? "right edge" : "left edge");
        const int edge = side ? W - 1 : 0, inside = side ? W - 21 : 20;
        int covered = 0, reached = 0;
        for (int y = 0; y < H; ++y) {
            if (q.At(inside, y) == kWhite) continue;
            ++covered;
            reached += q.At(edge, y) != kWhite;
        }
        ASSERT_GT(covered, H / 2);
        EXPECT_GE(reached * 100, covered * 98) << "a strip along the edge is left undrawn";
    }
    double sum[3] = {0, 0, 0};
    size_t n = 0;
    for (uint32_t c : q.rgb) {
        if (!IsOak(c)) continue;
        ++n;
        for (int k = 0; k < 3; ++k)
            sum[k] += double((c >> (16 - 8 * k)) & 0xFF);
    }
    ASSERT_GT(n * 100, q.rgb.size() * 5) << "the oak fronts are in the picture";
    for (int k = 0; k < 3; ++k) {
        const double want = double((kOak >> (16 - 8 * k)) & 0xFF);
        EXPECT_NEAR(sum[k] / double(n), want, want * 0.10) << "channel " << k;
    }
}

// ---------------------------------------------------------------------------------------
// Openings in plan

// A window and a door put through the scene's placing into a wall joined to another at its
// start, 900 and 300 mm from the room's inside corner, with the walls laid both ways: the
// opening's distance from the wall's start is where its 3D hole is, the plan leaves its gap
// in the wall's hatching there (within 2 pixels), and the wall's dimension chain measures to
// its edges.
TEST_F(DemoKitchen, OpeningsAreDrawnInPlanWhereTheirHolesAre) {
    constexpr int32_t L = 4000, T = kThickness;
    constexpr uint32_t kOpeningFill = 0xE6F0F0; // the doors' and windows' plan symbol
    struct Case {
        const char* reference;
        int32_t fromCorner;
        int32_t altitude;
    };
    const Case openings[] = {{"FE080", 900, 1000}, {"PO080", 300, 0}};
    for (const bool clockwise : {true, false}) {
        for (const Case& c : openings) {
            SCOPED_TRACE(testing::Message()
                         << (clockwise ? "clockwise, " : "counter-clockwise, ") << c.reference);
            FreeTestScene(s);
            s = NewTestScene();
            const std::array<int, 4> w = Square(L, clockwise);
            ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
            const OBJECT* wall = s->UseObject(w[1]);
            ASSERT_NE(+wall->neighbour[0], -1) << "the wall is joined at its start";
            const double ux = std::cos(wall->angle), uy = std::sin(wall->angle);
            const double x0 = wall->pos.x, y0 = wall->pos.y;
            // The room's side of the wall: towards the square's middle.
            const double mx = L / 2.0 - x0, my = L / 2.0 - y0;
            double nx = -uy, ny = ux;
            if (nx * mx + ny * my < 0) nx = -nx, ny = -ny;
            // The inside corner lies at the wall's start where the walls stand outside their
            // reference lines, a thickness along it where they stand inside.
            const double corner = clockwise ? 0.0 : double(T);
            const double middle = clockwise ? -T / 2.0 : T / 2.0;
            auto at = [&](double along, double across) {
                return POINT2D{int32_t(std::lround(x0 + ux * along + nx * across)),
                               int32_t(std::lround(y0 + uy * along + ny * across))};
            };

            OBJECT o;
            ASSERT_EQ(o.InitFromReference("DEMO", c.reference, 0, 0), 1);
            o.host = o.parent = -1;
            o.angle = wall->angle;
            const int32_t width = o.size.x;
            // Over the wall's middle, as a user drops it.
            const POINT2D put = at(corner + c.fromCorner, middle);
            o.pos.x = put.x;
            o.pos.y = put.y;
            o.pos.z = c.altitude;
            const int before = s->GetObjectNb();
            const int r = orvex::PutCatalogObject(s, &o, -1, -1, 0) > 0 ? before : -1;
            ASSERT_GE(r, 0);
            ASSERT_EQ(+s->UseObject(r)->host, +s->UseObject(w[1])->order) << "not in the wall";
            ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
            NewSceneLook();
            wall = s->UseObject(w[1]);

            // The 3D hole along the wall, from the wall's start.
            BOX3D box{};
            ASSERT_EQ(Space()->GetEntries3DBox3D(r, 1, &box), 1);
            double lo = 1e18, hi = -1e18;
            for (const int32_t x : {box.min.x, box.max.x})
                for (const int32_t y : {box.min.y, box.max.y}) {
                    const double d = (x - x0) * ux + (y - y0) * uy;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
            EXPECT_NEAR(lo, corner + c.fromCorner, 1.5) << "the 3D hole";
            EXPECT_NEAR(hi - lo, width, 1.5);
            EXPECT_NEAR(+s->UseObject(r)->hostDistance, lo, 1.5)
                << "the distance the plan and the dimensions read";

            // The plan: along the wall's middle line, the opening's symbol fills the gap from
            // one end of the hole to the other, the hatching on either side.
            constexpr int W = 800, H = 800;
            const Pixels p = Plan(RECT2D{-600, -600, L + 600, L + 600}, W, H);
            ASSERT_EQ(p.width, W);
            std::vector<double> filled;
            for (double d = lo - 400; d <= hi + 400; d += 2) {
                const POINT2D px = Pixel(W, H, at(d, middle).x, at(d, middle).y);
                if (p.Inside(px.x, px.y) && p.At(px.x, px.y) == kOpeningFill) filled.push_back(d);
            }
            ASSERT_FALSE(filled.empty()) << "no opening symbol on the wall";
            const double pixel = double(L + 1200) / W;
            EXPECT_NEAR(filled.front(), lo, 2.5 * pixel) << "the gap's start";
            EXPECT_NEAR(filled.back(), hi, 2.5 * pixel) << "the gap's end";

            // The wall's chain: it measures to both edges of the hole.
            VLIST chain;
            chain.Create(8, int(sizeof(POINT3D)), 25);
            ASSERT_EQ(orvex::GetObjectDimensionPoints(s, w[1], &chain), 1);
            std::vector<double> along;
            for (int k = 0; k < chain.clusters.count; ++k) {
                int32_t n = 0;
                const auto* q = static_cast<const POINT3D*>(chain.UseCluster(k, &n));
                for (int i = 0; q && i < n; ++i) {
                    POINT3D v;
                    std::memcpy(&v, &q[i], sizeof v);
                    along.push_back((v.x - x0) * ux + (v.y - y0) * uy);
                }
            }
            chain.Destroy();
            auto measured = [&along](double d) {
                return std::any_of(along.begin(), along.end(),
                                   [d](double a) { return std::fabs(a - d) <= 1.5; });
            };
            EXPECT_TRUE(measured(lo)) << "the chain misses the opening's start";
            EXPECT_TRUE(measured(hi)) << "the chain misses the opening's end";
            EXPECT_FALSE(measured(lo + T)) << "the chain measures a thickness off";
        }
    }
}

// ---------------------------------------------------------------------------------------
// Appliances and openings drawn as what they are

namespace {

bool IsApplianceFill(uint32_t c) {
    return c == 0xC3D7EB; // the appliances' plan symbol
}

// The box of the pixels reached from a start through pixels that `open` lets through.
struct PixelBox {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    size_t count = 0;
};
PixelBox FloodBox(const Pixels& p, int x, int y, bool (*open)(uint32_t)) {
    const std::vector<uint8_t> seen = Flood(p, x, y, open);
    PixelBox b;
    for (int yy = 0; yy < p.height; ++yy)
        for (int xx = 0; xx < p.width; ++xx)
            if (seen[size_t(yy) * size_t(p.width) + size_t(xx)]) {
                b.x0 = std::min(b.x0, xx);
                b.y0 = std::min(b.y0, yy);
                b.x1 = std::max(b.x1, xx);
                b.y1 = std::max(b.y1, yy);
                ++b.count;
            }
    return b;
}

} // namespace

// The sink and the hob are set into the worktop: their tops stand at most 5 mm above it. In
// plan the sink shows its bowl, a closed outline of its own, and the hob four rings, each a
// closed circle.
TEST_F(DemoKitchen, TheSinkAndTheHobSitInTheWorktopAndShowTheirBowlAndRings) {
    Build();
    BOX3D top{};
    ASSERT_EQ(Space()->GetEntries3DBox3D(worktop_, 1, &top), 1);
    const int sink = articles_[5], hob = articles_[7];
    for (const int r : {sink, hob}) {
        SCOPED_TRACE(s->UseObject(r)->reference);
        BOX3D box{};
        ASSERT_EQ(Space()->GetEntries3DBox3D(r, 1, &box), 1);
        EXPECT_GE(+box.max.z, +top.max.z) << "sunk below the worktop's top";
        EXPECT_LE(+box.max.z, top.max.z + 5) << "standing above the worktop";
    }

    constexpr int W = 1200, H = 900;
    const Pixels p = Plan(RECT2D{-400, -400, 4000, 2900}, W, H);
    ASSERT_EQ(p.width, W);
    // A point of an article at shares of its width and depth, in pixels.
    auto at = [&](int r, double fx, double fy) {
        const OBJECT* o = s->UseObject(r);
        return Pixel(W, H, int32_t(o->pos.x + fx * o->size.x), int32_t(o->pos.y + fy * o->size.y));
    };
    // The bowl: from inside it, beside the drain, the fill stays within the bowl.
    {
        SCOPED_TRACE("the sink's bowl");
        // The article's back lies against the wall, at the depth's 0.
        const POINT2D start = at(sink, 0.15, 0.53);
        const POINT2D lo = at(sink, 0.08, 0.18), hi = at(sink, 0.56, 0.88);
        const PixelBox b = FloodBox(p, start.x, start.y, IsApplianceFill);
        ASSERT_GT(b.count, 0u) << "no fill in the bowl";
        EXPECT_GE(b.x0, std::min(lo.x, hi.x) - 2);
        EXPECT_LE(b.x1, std::max(lo.x, hi.x) + 2);
        EXPECT_GE(b.y0, std::min(lo.y, hi.y) - 2);
        EXPECT_LE(b.y1, std::max(lo.y, hi.y) + 2);
        EXPECT_GT(b.count * 2, size_t(std::abs(hi.x - lo.x)) * size_t(std::abs(hi.y - lo.y)) / 2)
            << "the bowl is not open inside";
    }
    // The rings: between each ring's inner and outer circle, the fill stays within its outer
    // circle.
    const struct {
        double x, y, size; // shares of the width and depth; the diameter a share of the width
    } rings[4] = {{0.27, 0.30, 0.36}, {0.27, 0.72, 0.28}, {0.73, 0.30, 0.28}, {0.73, 0.72, 0.24}};
    const OBJECT* h = s->UseObject(hob);
    for (const auto& ring : rings) {
        SCOPED_TRACE(testing::Message() << "ring at " << ring.x << ", " << ring.y);
        const double radius = ring.size * h->size.x / 2;
        const double between = radius * 0.75;
        const POINT2D start = Pixel(W, H, int32_t(h->pos.x + ring.x * h->size.x + between),
                                    int32_t(h->pos.y + ring.y * h->size.y));
        const POINT2D centre = at(hob, ring.x, ring.y);
        const PixelBox b = FloodBox(p, start.x, start.y, IsApplianceFill);
        ASSERT_GT(b.count, 0u) << "no fill between the circles";
        const int r = int(std::lround(radius * W / 4400.0)) + 2;
        EXPECT_GE(b.x0, centre.x - r);
        EXPECT_LE(b.x1, centre.x + r);
        EXPECT_GE(b.y0, centre.y - r);
        EXPECT_LE(b.y1, centre.y + r);
    }
}

// In plan the door is its leaf, open square to the wall, and the arc it sweeps into the room;
// the window has its glazing along the wall. In 3D neither closes the wall: the door's leaf is
// thinner than the wall, the window's pane stands back from both of the wall's faces.
TEST_F(DemoKitchen, TheDoorAndTheWindowShowTheirLeafSwingAndGlazing) {
    Build();
    constexpr int W = 1200, H = 900;
    const Pixels p = Plan(RECT2D{-400, -400, 4000, 2900}, W, H);
    ASSERT_EQ(p.width, W);
    // The symbols' pen, darkened as outlines are: a dark grey.
    auto penNear = [&](double x, double y) {
        const POINT2D c = Pixel(W, H, int32_t(std::lround(x)), int32_t(std::lround(y)));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (!p.Inside(c.x + dx, c.y + dy)) continue;
                const uint32_t q = p.At(c.x + dx, c.y + dy);
                if (q != 0 && Luminance(q) < 60 && (q >> 16) == (q & 0xFF)) return true;
            }
        return false;
    };
    // The door, in the left wall (x = 0) from y = 1,600 to 2,400; the room at x > 0. Its leaf
    // hangs from one end of the opening, the arc runs round that end.
    {
        SCOPED_TRACE("the door");
        int best = 0;
        for (const double hinge : {1600.0, 2400.0}) {
            const double away = hinge == 1600.0 ? 1.0 : -1.0;
            int leaf = 0, arc = 0;
            for (int k = 1; k < 10; ++k) {
                leaf += penNear(800.0 * k / 10, hinge);
                const double a = M_PI / 2 * k / 10;
                arc += penNear(800.0 * std::sin(a), hinge + away * 800.0 * std::cos(a));
            }
            best = std::max(best, std::min(leaf, arc));
        }
        EXPECT_GE(best, 8) << "no leaf with its swing arc";
    }
    // The window, in the back wall (y from 0 to -200), 1,600 from its start at x = 3,600: from
    // x = 1,200 to 2,000, a line of the pen along the wall inside its outline.
    {
        SCOPED_TRACE("the window");
        int lines = 0;
        for (int d = 30; d <= 170; d += 5) {
            int pen = 0;
            for (int x = 1250; x <= 1950; x += 25)
                pen += penNear(x, -d);
            lines += pen >= 27;
        }
        EXPECT_GE(lines, 1) << "no glazing line";
    }

    // 3D: the faces parallel to the wall, by their depth in it.
    const int door = articles_[0], window = articles_[1];
    for (const int r : {door, window}) {
        const OBJECT* o = s->UseObject(r);
        SCOPED_TRACE(o->reference);
        const double nx = -std::sin(o->angle), ny = std::cos(o->angle);
        const OBJECT* wall = s->UseObject(r == door ? left_ : back_);
        // The depth along n of the wall's two faces.
        double w0 = 1e18, w1 = -1e18;
        for (const POINT3D& v : AllPoints(r == door ? left_ : back_)) {
            const double d = v.x * nx + v.y * ny;
            w0 = std::min(w0, d);
            w1 = std::max(w1, d);
        }
        (void)wall;
        std::vector<double> inside;
        int closing = 0;
        for (int part : PartsOf(r)) {
            const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
            if (!d || d->count <= 0) continue;
            const auto* prim =
                static_cast<const DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, 0));
            if (prim->type != primkind::kPolygon) continue; // faces only
            // Snap point runs (the outlines the wall cuts out) are not drawn.
            const auto* info = static_cast<const ENTRY3DPART*>(Space()->parts.items.UseItem(part));
            if (info && (info->flags & (kPartSnapInner | kPartSnapOuter))) continue;
            const std::vector<POINT3D> f = Face(part);
            if (f.size() < 3) continue;
            const Plane plane = PlaneOf(f);
            if (std::fabs(plane.nx * nx + plane.ny * ny) < 0.99) continue;
            const double depth = f[0].x * nx + f[0].y * ny;
            if (std::fabs(depth - w0) < 5 || std::fabs(depth - w1) < 5)
                ++closing;
            else
                inside.push_back(depth);
        }
        EXPECT_EQ(closing, 0) << "a face closes the opening at the wall's face";
        ASSERT_FALSE(inside.empty()) << "nothing fills the opening";
        const auto [lo, hi] = std::minmax_element(inside.begin(), inside.end());
        EXPECT_LE(*hi - *lo, 60.0) << "a leaf or pane as thick as the wall";
        EXPECT_GT(std::min(*lo - w0, w1 - *hi), 20.0) << "flush with the wall's face";
    }
}

// ---------------------------------------------------------------------------------------
// Fronts and handles that stay

namespace {

// What a picture shows of the units' fronts: its oak pixels and its handles' pixels.
struct Fronts {
    size_t oak = 0, handles = 0;
};
Fronts FrontsOf(const Pixels& p) {
    Fronts f;
    for (uint32_t c : p.rgb)
        f.oak += IsOak(c);
    f.handles = HandlePixels(p);
    return f;
}

void ExpectSameFronts(const Fronts& got, const Fronts& want, const char* what) {
    EXPECT_NEAR(double(got.oak), double(want.oak), 0.05 * double(want.oak) + 1) << what;
    EXPECT_NEAR(double(got.handles), double(want.handles), 0.05 * double(want.handles) + 1)
        << what << ": handles";
}

} // namespace

// The same camera shows the same fronts and handles in flat decor, hidden faces and the photo
// renderer, drawn fresh, after the camera has been moved elsewhere and back through the calls
// the flat camera exports make (drawn meanwhile where it stood), and after the scene has been
// saved and loaded again; the hidden faces keep their handles after a photo render and after
// another unit has been hidden and shown again.
TEST_F(DemoKitchen, FrontsAndHandlesStayWhateverWasDrawnBefore) {
    BuildOnDemoSettings();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int W = 800, H = 600;
    const std::string folder = testsupport::MakeTestFolder("fronts");
    const std::string photoFile = folder + "/photo.bmp";
    struct Views {
        Fronts decor, hidden, photo;
    };
    auto draw = [&] {
        Views v;
        v.decor = FrontsOf(Drawn(9, W, H));
        v.hidden = FrontsOf(Drawn(4, W, H));
        v.photo = FrontsOf(Rendered(6, photoFile, W, H));
        return v;
    };
    auto expectSame = [](const Views& got, const Views& want) {
        ExpectSameFronts(got.decor, want.decor, "flat decor");
        ExpectSameFronts(got.hidden, want.hidden, "hidden faces");
        ExpectSameFronts(got.photo, want.photo, "photo");
    };
    // The camera through what the flat calls do: the angles in whole degrees, then the eye's
    // place moved to the coordinates given.
    auto flatCalls = [&](int h, int v, const POINT3D& at) {
        OBSERVER& eye = Space()->perspective;
        eye.SetHorizontalAngle(h);
        eye.SetVerticalAngle(v);
        eye.Move(at.x - eye.eye.x, at.y - eye.eye.y, at.z - eye.eye.z);
        Space()->flags |= kStoreProjectionOld;
    };
    const POINT3D home{1800, 5600, 1500, 0};
    KitchenPerspective(W, H);
    const Views fresh = draw();
    EXPECT_GT(fresh.decor.oak, size_t(W * H / 20)) << "the fronts are in the picture";
    EXPECT_GT(fresh.hidden.handles, 100u) << "the handles are in the picture";
    {
        SCOPED_TRACE("after the flat camera calls");
        // Close to the run and turned, so that the camera sees part of the fronts only; the
        // views drawn there as a designer goes through them.
        flatCalls(205, -20, POINT3D{2600, 1500, 1300, 0});
        Drawn(9, W, H);
        Rendered(6, photoFile, W, H);
        Drawn(9, W, H);
        flatCalls(180, 0, home);
        expectSame(draw(), fresh);
    }
    {
        SCOPED_TRACE("after a photo render");
        Rendered(6, photoFile, W, H);
        ExpectSameFronts(FrontsOf(Drawn(4, W, H)), fresh.hidden, "hidden faces");
    }
    {
        SCOPED_TRACE("after hiding and showing another unit");
        s->SelectAllObjects(kObjSelected, 0);
        s->UseObject(articles_[8])->state |= kObjSelected;
        ASSERT_GT(orvex::HideSelection(s, kObjSelected, 1), 0);
        Drawn(4, W, H);
        ASSERT_GT(orvex::HideSelection(s, kObjSelected, 0), 0);
        s->SelectAllObjects(kObjSelected, 0);
        ExpectSameFronts(FrontsOf(Drawn(4, W, H)), fresh.hidden, "hidden faces");
    }
    {
        SCOPED_TRACE("after a save and a load");
        const std::string path = platform::EnginePath(folder + "/kitchen.scn");
        const int objects = s->GetObjectNb();
        ASSERT_EQ(s->WriteFile(path.c_str()), 0);
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(orvex::LoadAndUpdate(s, path.c_str(), 0, 0), 0);
        ASSERT_EQ(s->GetObjectNb(), objects);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        KitchenPerspective(W, H);
        const Views loaded = draw();
        expectSame(loaded, fresh);
    }
    std::filesystem::remove_all(folder);
}

// The 3D renderer's library freed and loaded again between two renders, as each export with
// the renderer does, after the flat decor was drawn: the second picture shows the fronts'
// decor as the first did, not faces left bare by textures the freed library made.
TEST_F(DemoKitchen, The3DRendererShowsTheDecorAfterItsLibraryIsLoadedAgain) {
    BuildOnDemoSettings();
    ASSERT_FALSE(HasFatalFailure());
    constexpr int W = 800, H = 600;
    const std::string folder = testsupport::MakeTestFolder("reload");
    KitchenPerspective(W, H);
    Drawn(9, W, H);
    const Pixels first = Rendered(8, folder + "/first.bmp", W, H);
    const Pixels again = Rendered(8, folder + "/again.bmp", W, H);
    ASSERT_EQ(again.rgb.size(), first.rgb.size());
    size_t oak = 0, oakAgain = 0, differ = 0;
    for (size_t i = 0; i < first.rgb.size(); ++i) {
        oak += IsOak(first.rgb[i]);
        oakAgain += IsOak(again.rgb[i]);
        differ += first.rgb[i] != again.rgb[i];
    }
    EXPECT_GT(oak, size_t(W * H / 20)) << "the fronts are in the picture";
    EXPECT_EQ(oakAgain, oak) << "fronts drawn after the library came back";
    EXPECT_EQ(differ, 0u);
    std::filesystem::remove_all(folder);
}

// The worktop and the back wall with faces drawn in their texture's picture (primitive flag
// 0x80, as a catalogue drawing marks them), then the 3D renderer's pictures: the same after its
// library was freed and loaded again, and the same when the photo renderer, which makes no
// renderer textures, drew first. The picture textures are made again for each new device, as
// the decor's are: a handle of the freed library names nothing, or another texture of the new
// one.
TEST_F(DemoKitchen, The3DRendererShowsThePictureTexturesAfterItsLibraryIsLoadedAgain) {
    constexpr int W = 800, H = 600;
    const std::string folder = testsupport::MakeTestFolder("reload-pictures");
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    auto build = [&] {
        BuildOnDemoSettings();
        for (int rank : {worktop_, back_})
            for (int part : PartsOf(rank)) {
                const auto* d = static_cast<const INDEX*>(Space()->layer0.clusters.UseItem(part));
                for (int k = 0; k < d->count; ++k)
                    static_cast<DRAWPRIM*>(Space()->layer0.UseItemInCluster(part, k))->flags |=
                        0x80;
                static_cast<ENTRY3DPART*>(Space()->parts.items.UseItem(part))->flags |=
                    kPartChanged;
            }
        LookAcrossTheRoom();
    };
    auto differing = [](const Pixels& a, const Pixels& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i)
            n += a.rgb[i] != b.rgb[i];
        return n + (a.rgb.size() != b.rgb.size() ? 1 : 0);
    };
    build();
    ASSERT_FALSE(HasFatalFailure());
    const Pixels first = Rendered(8, folder + "/first.bmp", W, H);
    WriteBmp(first, dir + "/picture-textures-3d.bmp");
    int pictures = 0;
    for (int i = 0; i < Space()->photoTextures.count; ++i) {
        PHOTOTEXTURE r;
        std::memcpy(&r, Space()->photoTextures.UseItem(i), sizeof r);
        pictures += r.references > 0 && r.decor < 0 && r.texture != 0;
    }
    ASSERT_GT(pictures, 0) << "no face drawn in its texture's picture";
    // The stand-in frees its library and makes a new device for each picture.
    const Pixels again = Rendered(8, folder + "/again.bmp", W, H);
    WriteBmp(again, dir + "/picture-textures-3d-reloaded.bmp");
    EXPECT_EQ(differing(first, again), 0u) << "after the library was loaded again";

    build();
    ASSERT_FALSE(HasFatalFailure());
    Rendered(6, folder + "/photo.bmp", W, H);
    const Pixels afterPhoto = Rendered(8, folder + "/after-photo.bmp", W, H);
    EXPECT_EQ(differing(first, afterPhoto), 0u) << "after the photo renderer drew first";
    std::filesystem::remove_all(folder);
}

// A scene just built, no view drawn yet: each renderer's first picture of it is the picture it
// makes once every other view has been drawn, fronts and handles included; not faces left bare
// by a decor that nothing had built for it.
TEST_F(DemoKitchen, EveryRenderersFirstPictureIsItsNext) {
    constexpr int W = 800, H = 600;
    const std::string folder = testsupport::MakeTestFolder("first-picture");
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    struct Way {
        const char* name;
        int drawMode;
    };
    constexpr Way kWays[] = {
        {"hidden-faces", 4}, {"flat-decor", 9}, {"photo", 6}, {"3d-renderer", 8}};
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        BuildOnDemoSettings();
        ASSERT_FALSE(HasFatalFailure());
        LookAcrossTheRoom();
        auto picture = [&](const Way& w, const std::string& stem) {
            if (w.drawMode == 6 || w.drawMode == 8)
                return Rendered(w.drawMode, folder + "/" + stem + ".bmp", W, H);
            return Drawn(w.drawMode, W, H);
        };
        const Pixels first = picture(way, "first");
        WriteBmp(first, dir + "/first-picture-" + way.name + ".bmp");
        for (const Way& other : kWays)
            if (other.drawMode != way.drawMode) picture(other, "other");
        const Pixels next = picture(way, "next");
        ASSERT_EQ(first.rgb.size(), next.rgb.size());
        size_t oak = 0, oakNext = 0, differ = 0;
        for (size_t i = 0; i < first.rgb.size(); ++i) {
            oak += IsOak(first.rgb[i]);
            oakNext += IsOak(next.rgb[i]);
            differ += first.rgb[i] != next.rgb[i];
        }
        EXPECT_GT(oakNext, size_t(W * H / 20)) << "the fronts are in the picture";
        EXPECT_EQ(oak, oakNext) << "oak fronts in the first picture";
        EXPECT_EQ(frontpixels::HandleColumns(first), frontpixels::HandleColumns(next))
            << "handles in the first picture";
        EXPECT_EQ(differ, 0u) << "pixels of the first picture unlike the next's";
    }
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------------------------------
// Every renderer through the exported calls

namespace {

// The views a designer can export of one camera: the draw mode, with the realist look where it
// is asked for; the photo renderer's final picture and the 3D renderer's smooth one cast
// shadows and shade.
struct RendererView {
    const char* name;
    int drawMode;
    bool realist;
    const char* extension;
    // Whether the handles can be told by the oak round them: under the photo's shadows each
    // handle casts its own onto the door just below it.
    bool handlesByTheirOak = true;
    // Whether it casts shadows, whose edges (and the realist view's dithered shade) the hidden
    // faces do not draw: no check for stray slivers there.
    bool castsShadows = false;
};
constexpr RendererView kRendererViews[] = {
    {"hidden faces", 4, false, ".bmp"},
    {"realist", 4, true, ".bmp", true, true},
    {"flat decor", 9, false, ".bmp"},
    {"photo", 6, false, ".bmp"},
    {"photo with shadows", 5, false, ".bmp", false, true},
    {"3D renderer", 8, false, ".jpg"},
    {"3D renderer shaded", 7, false, ".jpg"},
};

using frontpixels::HandleColumns;

// Where the hidden faces draw an edge: a pixel unlike one of its four neighbours, widened by
// `reach` pixels all round. Every face's outline is drawn there, so a renderer's picture has
// its edges, joints and handles within that reach of one.
std::vector<uint8_t> EdgesOf(const Pixels& p, int reach) {
    std::vector<uint8_t> edge(p.rgb.size(), 0), near(p.rgb.size(), 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double l = Luminance(p.At(x, y));
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k)
                if (p.Inside(x + dx[k], y + dy[k]) &&
                    std::fabs(Luminance(p.At(x + dx[k], y + dy[k])) - l) > 12)
                    edge[size_t(y) * size_t(p.width) + size_t(x)] = 1;
        }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!edge[size_t(y) * size_t(p.width) + size_t(x)]) continue;
            for (int v = std::max(0, y - reach); v <= std::min(p.height - 1, y + reach); ++v)
                for (int u = std::max(0, x - reach); u <= std::min(p.width - 1, x + reach); ++u)
                    near[size_t(v) * size_t(p.width) + size_t(u)] = 1;
        }
    return near;
}

// The pixels of stray slivers: pixels of a thin streak (at most three pixels across, far
// lighter or darker than the face on both sides of it, which is alike on both), four at least
// side by side, that lie away from every edge the hidden faces draw of the same camera
// (`edges`, EdgesOf). A sliver of a triangle shaded apart from its face, or a gap between two
// triangles of one face, shows so; the corner of a bar seen a little otherwise does not.
size_t StraySliverPixels(const Pixels& p, const std::vector<uint8_t>& edges) {
    std::vector<uint8_t> streak(p.rgb.size(), 0);
    for (int y = 3; y + 3 < p.height; ++y)
        for (int x = 3; x + 3 < p.width; ++x) {
            if (edges[size_t(y) * size_t(p.width) + size_t(x)]) continue;
            const double l = Luminance(p.At(x, y));
            bool thin = false;
            for (int across = 2; across <= 3 && !thin; ++across) {
                const double a = Luminance(p.At(x - across, y)), b = Luminance(p.At(x + across, y));
                const double c = Luminance(p.At(x, y - across)), d = Luminance(p.At(x, y + across));
                thin = (std::fabs(a - b) < 10 && std::fabs(l - (a + b) / 2) > 40) ||
                       (std::fabs(c - d) < 10 && std::fabs(l - (c + d) / 2) > 40);
            }
            streak[size_t(y) * size_t(p.width) + size_t(x)] = thin;
        }
    size_t n = 0;
    std::vector<uint8_t> seen(p.rgb.size(), 0);
    for (size_t start = 0; start < streak.size(); ++start) {
        if (!streak[start] || seen[start]) continue;
        std::vector<size_t> group{start}, todo{start};
        seen[start] = 1;
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            const int x = int(i % size_t(p.width)), y = int(i / size_t(p.width));
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                if (!p.Inside(x + dx[k], y + dy[k])) continue;
                const size_t j = size_t(y + dy[k]) * size_t(p.width) + size_t(x + dx[k]);
                if (!streak[j] || seen[j]) continue;
                seen[j] = 1;
                group.push_back(j);
                todo.push_back(j);
            }
        }
        if (group.size() >= 4) n += group.size();
    }
    return n;
}

// How far from an edge of the hidden faces a renderer may draw its own: a handle is a bar
// there, drawn flat on its door by the hidden faces, and the bar's end stands a few pixels
// beyond the flat drawing's in a close-up.
constexpr int kEdgeReach = 6;

// The handles' length in a close-up of oak doors, where a handle is a bar many pixels thick,
// its lit top lighter than its front: the columns of each run of pixels neither oak nor white
// with oak just above and just below it, counted once a run.
size_t HandleColumnsOfACloseUp(const Pixels& p) {
    auto bar = [](uint32_t c) { return !IsOak(c, 15) && Luminance(c) < 200; };
    size_t n = 0;
    for (int x = 0; x < p.width; ++x)
        for (int y = 1; y + 1 < p.height; ++y) {
            if (!bar(p.At(x, y)) || !IsOak(p.At(x, y - 1), 15)) continue;
            int end = y;
            while (end + 1 < p.height && bar(p.At(x, end + 1)))
                ++end;
            if (end - y < 40 && end + 1 < p.height && IsOak(p.At(x, end + 1), 15)) ++n;
            y = end;
        }
    return n;
}

// The picture with a sliver planted across an oak front, away from every edge: a thin
// triangle, three pixels at its base and fifty long, lighter than the oak by far, as a
// triangle shaded apart from its face shows. An empty picture when no front has room for it.
Pixels WithPlantedSliver(const Pixels& p, const std::vector<uint8_t>& edges) {
    constexpr int kWide = 8, kLong = 56;
    for (int y = 8; y + kLong + 8 < p.height; y += 4)
        for (int x = 8; x + kWide + 8 < p.width; x += 4) {
            bool room = true;
            for (int v = y - 4; v < y + kLong + 4 && room; ++v)
                for (int u = x - 4; u < x + kWide + 4 && room; ++u)
                    room = IsOak(p.At(u, v)) && !edges[size_t(v) * size_t(p.width) + size_t(u)];
            if (!room) continue;
            Pixels planted = p;
            for (int v = 0; v < 50; ++v) {
                const int from = x + 2 + v / 25, to = x + 4 - (v + 12) / 25;
                for (int u = from; u <= std::max(from, to); ++u)
                    planted.rgb[size_t(y + v) * size_t(p.width) + size_t(u)] = 0xF0E0D0;
            }
            return planted;
        }
    return Pixels{};
}

} // namespace

// The straight run and the L, seen through one camera and exported through the flat calls in
// every view: each shows the oak fronts and the handles the hidden faces show (their share of
// the picture within a tenth), fresh, after the camera has been turned away and back through
// the flat calls, and after a save and a load.
TEST_F(DemoKitchen, EveryRendererShowsTheFrontsAndHandlesOfTheHiddenFaces) {
    const std::string folder = testsupport::MakeTestFolder("renderers");
    IDATA* session = SDK_DefaultSession();
    ASSERT_NE(session, nullptr);
    SCENE* const former = session->scene;
    constexpr int W = 800, H = 600;
    auto exported = [&](const RendererView& v, const std::string& stem) {
        if (v.realist) s->drawFlags[2] |= 0x10000;
        EXPECT_EQ(SV0000(0, v.drawMode), 1);
        const bool photo = v.drawMode == 5 || v.drawMode == 6;
        const bool d3 = v.drawMode == 7 || v.drawMode == 8;
        if (photo) orvex::SetEngineModuleFolder(ORVEX_OK_STANDIN_DIR);
        // The 3D renderer's device stays for both of its views, as the desktop keeps it. The
        // engine looks for the renderer once a process: a session an earlier test opened
        // without it would leave it missing, so it is looked for again here.
        if (d3) {
            orvex::SetEngineModuleFolder(ORVEX_D3_STANDIN_DIR);
            if (!DIRECT3D_IsDeviceCreated()) {
                DIRECT3D_Unload();
                EXPECT_NE(DIRECT3D_CreateDevice(0), 0);
            }
        }
        const std::string file = folder + "/" + stem + v.extension;
        EXPECT_EQ(SF1005(0, platform::EnginePath(file).c_str(), W, H, "FFFFFF", 0, 95, 1), 1)
            << v.name;
        if (photo) PHOTO_ReleaseRenderer();
        PHOTO_RemoveFolder();
        orvex::SetEngineModuleFolder(nullptr);
        s->drawFlags[2] &= ~0x10000u;
        return ReadPicture(file);
    };
    // Every view against the hidden faces.
    auto compare = [&](const std::string& stage) {
        SCOPED_TRACE(stage);
        size_t oak = 0, handles = 0;
        std::vector<uint8_t> edges;
        for (const RendererView& v : kRendererViews) {
            SCOPED_TRACE(v.name);
            const Pixels p = exported(v, stage + "-" + v.name);
            ASSERT_EQ(p.width, W);
            size_t o = 0;
            for (uint32_t c : p.rgb)
                o += IsOak(c);
            const size_t h = HandleColumns(p);
            if (v.drawMode == 4 && !v.realist) {
                edges = EdgesOf(p, kEdgeReach);
                oak = o;
                handles = h;
                EXPECT_GT(oak, size_t(W * H / 20)) << "the fronts are in the picture";
                EXPECT_GT(handles, 11u * 15u) << "the handles are in the picture";
                continue;
            }
            EXPECT_NEAR(double(o), double(oak), 0.1 * double(oak)) << "fronts";
            if (v.handlesByTheirOak) {
                EXPECT_NEAR(double(h), double(handles), 0.1 * double(handles)) << "handles";
            }
            if (v.castsShadows) continue;
            EXPECT_EQ(StraySliverPixels(p, edges), 0u) << "stray slivers across the faces";
            // The check sees a sliver where there is one.
            if (v.drawMode == 6) {
                const Pixels planted = WithPlantedSliver(p, edges);
                ASSERT_EQ(planted.width, W) << "no front with room for a sliver";
                EXPECT_GE(StraySliverPixels(planted, edges), 40u) << "a planted sliver";
            }
        }
        DIRECT3D_Unload();
    };
    // The image of one unit through the object image export, in each view: the same share of
    // oak front and of handles as its hidden faces, and no stray sliver.
    auto objectImages = [&](int rank, const std::string& stage) {
        SCOPED_TRACE(stage + ": the object image");
        const int32_t id = s->UseObject(rank)->id;
        size_t oak = 0, handles = 0;
        std::vector<uint8_t> edges;
        for (const RendererView& v : kRendererViews) {
            if (v.realist || v.drawMode == 5 || v.drawMode == 7) continue;
            SCOPED_TRACE(v.name);
            const bool photo = v.drawMode == 6, d3 = v.drawMode == 8;
            if (photo) orvex::SetEngineModuleFolder(ORVEX_OK_STANDIN_DIR);
            if (d3) {
                orvex::SetEngineModuleFolder(ORVEX_D3_STANDIN_DIR);
                if (!DIRECT3D_IsDeviceCreated()) {
                    DIRECT3D_Unload(); // looked for again, as above
                    EXPECT_NE(DIRECT3D_CreateDevice(0), 0);
                }
            }
            const std::string file = folder + "/" + stage + "-object-" + v.name + v.extension;
            EXPECT_EQ(SO1023(0, id, 0, v.drawMode, platform::EnginePath(file).c_str(), W, H,
                             "255,255,255", 0, 95, 1),
                      1);
            if (photo) PHOTO_ReleaseRenderer();
            PHOTO_RemoveFolder();
            orvex::SetEngineModuleFolder(nullptr);
            const Pixels p = ReadPicture(file);
            ASSERT_EQ(p.width, W);
            size_t o = 0;
            for (uint32_t c : p.rgb)
                o += IsOak(c);
            const size_t h = HandleColumnsOfACloseUp(p);
            if (v.drawMode == 4) {
                edges = EdgesOf(p, kEdgeReach);
                oak = o;
                handles = h;
                EXPECT_GT(oak, size_t(W * H / 10)) << "the unit's front is in the picture";
                EXPECT_GT(handles, 20u) << "its handle is in the picture";
                continue;
            }
            EXPECT_NEAR(double(o), double(oak), 0.1 * double(oak)) << "front";
            EXPECT_NEAR(double(h), double(handles), 0.1 * double(handles)) << "handles";
            EXPECT_EQ(StraySliverPixels(p, edges), 0u) << "stray slivers across the faces";
        }
        DIRECT3D_Unload();
    };
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "the L" : "the straight run");
        if (l)
            BuildL();
        else
            BuildOnDemoSettings();
        ASSERT_FALSE(HasFatalFailure());
        session->scene = s;
        const std::string name = l ? "L" : "run";
        KitchenPerspective(W, H);
        compare(name);
        // The sink's unit of two doors, and on the L the base unit of its other leg.
        objectImages(articles_[4], name + "-sink-unit");
        if (l) objectImages(s->GetObjectNb() - 3, name + "-leg-unit");
        // Turned away, drawn there, and back through the flat calls.
        const int angle = SV0002(0);
        ASSERT_EQ(SV0004(0, angle + 40), 1);
        exported(kRendererViews[2], name + "-away");
        ASSERT_EQ(SV0004(0, angle), 1);
        compare(name + "-moved");
        // Saved and loaded again.
        const std::string path = platform::EnginePath(folder + "/" + name + ".scn");
        ASSERT_EQ(s->WriteFile(path.c_str()), 0);
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        session->scene = s;
        ASSERT_EQ(orvex::LoadAndUpdate(s, path.c_str(), 0, 0), 0);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        KitchenPerspective(W, H);
        compare(name + "-loaded");
        session->scene = former;
    }
    session->scene = former;
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------------------------------
// Dimensions that can be read

namespace {

// A text of a drawing recorded in a metafile, as the rectangle its glyphs take in the
// drawing's logical units: from its reference point on the baseline, along its escapement for
// its characters at the font's width, and up for the height of a figure.
struct TextBox {
    std::string text;
    double x0, y0, x1, y1;
};

std::vector<TextBox> TextBoxes(const std::vector<drawtest::WmfRecord>& records) {
    std::vector<TextBox> out;
    double height = 0, width = 0, escapement = 0;
    for (const drawtest::WmfRecord& r : records) {
        if (r.function == META_CREATEFONTINDIRECT && r.params.size() >= 3) {
            height = std::abs(r.params[0]);
            width = std::abs(r.params[1]) ? std::abs(r.params[1]) : height * 0.4;
            escapement = r.params[2] / 10.0 * M_PI / 180.0;
        }
        if (r.function != META_TEXTOUT) continue;
        const std::string text = drawtest::TextOf(r);
        const POINT2D at = drawtest::TextPos(r);
        // The view's metafile has y up, as the scene: the escapement turns counterclockwise
        // from x, and the glyphs stand on the left of their baseline.
        const double ux = std::cos(escapement), uy = std::sin(escapement);
        const double length = width * double(text.size()), up = height * 0.7;
        const double xs[4] = {0, length * ux, length * ux - up * uy, -up * uy};
        const double ys[4] = {0, length * uy, length * uy + up * ux, up * ux};
        TextBox b{text, at.x + *std::min_element(xs, xs + 4), at.y + *std::min_element(ys, ys + 4),
                  at.x + *std::max_element(xs, xs + 4), at.y + *std::max_element(ys, ys + 4)};
        out.push_back(b);
    }
    return out;
}

// The records of the current view as the scene exports it into a metafile.
std::vector<drawtest::WmfRecord> ExportedRecords(SCENE* s, int drawMode, const std::string& file) {
    EXPECT_EQ(orvex::ExportDrawingEx(s, file.c_str(), nullptr, 0, drawMode, 0, 800, 600, kWhite, 0,
                                     -1, 1, 0, 0, 0, 0, 0.0),
              0);
    const std::vector<uint8_t> bytes = testsupport::ReadHostBytes(file);
    // A placeable header of 22 bytes stands before the metafile.
    if (bytes.size() <= 22) return {};
    return drawtest::Records(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()));
}

// The places a chain marks along its own direction (to the millimetre), a place marked twice
// counted once.
std::vector<long> ChainPlaces(const std::vector<POINT3D>& p) {
    std::vector<long> out;
    if (p.size() < 2) return out;
    const double dx = double(p.back().x) - p.front().x, dy = double(p.back().y) - p.front().y,
                 dz = double(p.back().z) - p.front().z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (const POINT3D& q : p) {
        const double along = ((q.x - p.front().x) * dx + (q.y - p.front().y) * dy +
                              (q.z - p.front().z) * dz) /
                             std::max(length, 1.0);
        const long place = std::lround(along);
        if (out.empty() || out.back() != place) out.push_back(place);
    }
    return out;
}

} // namespace

// The kitchen with its automatic dimensions, in plan and in the elevation of its back wall: no
// two figures of a view overlap (the 100 left at the end of the run stands past the chain's
// end at its full width, since a metafile draws every figure so), and no chain is drawn twice
// (the wall units over the base units, the tall unit beside them, measure what the base units
// do). The pictures go into the build folder for people to look at.
TEST_F(DemoKitchen, DimensionFiguresNeverOverlapNorRepeatAChain) {
    BuildOnDemoSettings();
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    const std::string folder = testsupport::MakeTestFolder("dimensions");
    constexpr int W = 1000, H = 800;
    auto checkView = [&](const char* name, int drawMode, bool elevation) {
        SCOPED_TRACE(name);
        // The chains of the view: no two of one owner's side mark the same places.
        std::vector<std::pair<int, std::vector<long>>> chains;
        int made = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (o->kind != OBJTYPE_LINEARDIMENSION || (o->state & (kObjDeleted | 0x1000))) continue;
            // Those made in elevation are marked so; the plan's are not.
            if (bool(o->putFlags & 0x100) != elevation) continue;
            int32_t n = 0;
            const POINT3D* p = s->UseObjectPath(r, &n);
            const std::vector<long> places = ChainPlaces(std::vector<POINT3D>(p, p + std::max(n, 0)));
            const int side = int(o->host) * 256 + int(uint8_t(o->userRef[1]));
            for (const auto& [host, other] : chains)
                EXPECT_FALSE(host == side && other == places)
                    << "dimension " << r << " repeats a chain of its wall";
            chains.push_back({int(o->host) * 256 + int(uint8_t(o->userRef[1])), places});
            ++made;
        }
        EXPECT_GE(made, 1);
        const std::vector<TextBox> boxes =
            TextBoxes(ExportedRecords(s, drawMode, folder + "/" + name + ".wmf"));
        ASSERT_GE(boxes.size(), 6u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const TextBox& a = boxes[i];
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const TextBox& b = boxes[j];
                const double wide = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
                const double high = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
                EXPECT_FALSE(wide > 1 && high > 1)
                    << "\"" << a.text << "\" at " << a.x0 << "," << a.y0 << " - " << a.x1 << ","
                    << a.y1 << " overlaps \"" << b.text << "\" at " << b.x0 << "," << b.y0
                    << " - " << b.x1 << "," << b.y1;
            }
        }
    };

    s->options1 |= kSceneAutoDim2D;
    orvex::SetViewMode(s, 0);
    ASSERT_GT(orvex::UpdatePlanAutomaticDimensions(s, 0), 0);
    const Pixels plan = Plan(RECT2D{-1200, -1200, 4800, 4000}, W, H);
    WriteBmp(plan, dir + "/kitchen-plan-dimensions.bmp");
    checkView("plan", 0, false);

    s->elevationWidth = 1000;
    s->wallThickness = kThickness;
    ASSERT_EQ(orvex::SetElevationViewFromObject(s, back_, 0), 1);
    orvex::SetViewMode(s, 1);
    ASSERT_GT(orvex::UpdateElevationDimensions(s, 0, 0), 0);
    WriteBmp(BackWallElevation(W, H), dir + "/kitchen-elevation-dimensions.bmp");
    orvex::SetViewMode(s, 1);
    checkView("elevation", 2, true);
    std::filesystem::remove_all(folder);
}


namespace {

struct Segment {
    double x0, y0, x1, y1;
};

// What a view's metafile draws of its dimensions: each figure with the elements drawn after
// it up to the next figure (its span's dimension line and arrow heads, then its extension
// lines), and every arrow head and line of the drawing.
struct DrawnDimensions {
    std::vector<TextBox> figures;
    std::vector<std::vector<Segment>> spanLines; // per figure: lines drawn after it
    std::vector<std::vector<Segment>> heads;     // each arrow head as its three edges
    std::vector<Segment> lines;
    double textHeight = 0; // the figures' font height
};

DrawnDimensions DimensionsOf(const std::vector<drawtest::WmfRecord>& records) {
    DrawnDimensions out;
    out.figures = TextBoxes(records);
    int figure = -1;
    out.spanLines.resize(out.figures.size());
    for (const drawtest::WmfRecord& r : records) {
        if (r.function == META_CREATEFONTINDIRECT && r.params.size() >= 3 && figure < 0)
            out.textHeight = std::abs(r.params[0]);
        if (r.function == META_TEXTOUT) {
            ++figure;
            continue;
        }
        if (figure < 0) continue; // the walls and articles are drawn before the dimensions
        const drawtest::Points p = drawtest::PointsOf(r);
        if (r.function == META_POLYGON && p.size() == 3) {
            std::vector<Segment> edges;
            for (size_t k = 0; k < 3; ++k)
                edges.push_back({double(p[k].x), double(p[k].y), double(p[(k + 1) % 3].x),
                                 double(p[(k + 1) % 3].y)});
            out.heads.push_back(edges);
        } else if (r.function == META_POLYLINE && p.size() == 2) {
            const Segment l{double(p[0].x), double(p[0].y), double(p[1].x), double(p[1].y)};
            out.lines.push_back(l);
            if (size_t(figure) < out.spanLines.size()) out.spanLines[size_t(figure)].push_back(l);
        }
    }
    return out;
}

// Whether a segment enters a box (its edges shrunk by one unit, so that touching a corner
// from outside is no crossing).
bool Crosses(const Segment& s, const TextBox& b) {
    const double x0 = b.x0 + 1, y0 = b.y0 + 1, x1 = b.x1 - 1, y1 = b.y1 - 1;
    if (x1 <= x0 || y1 <= y0) return false;
    // Clipped along the segment's parameter (Liang-Barsky).
    double t0 = 0, t1 = 1;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x0 - x0, x1 - s.x0, s.y0 - y0, y1 - s.y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether a segment lies on the line of another (parallel, and within `across` of it).
bool OnLineOf(const Segment& s, const Segment& line, double across) {
    const double dx = line.x1 - line.x0, dy = line.y1 - line.y0;
    const double l = std::hypot(dx, dy);
    if (l < 1) return false;
    const double nx = -dy / l, ny = dx / l;
    const double a = (s.x0 - line.x0) * nx + (s.y0 - line.y0) * ny;
    const double b = (s.x1 - line.x0) * nx + (s.y1 - line.y0) * ny;
    return std::fabs(a) <= across && std::fabs(b) <= across;
}

// What a designer and a fitter read of a view's automatic dimensions, from its metafile: no
// two figures overlap, no figure touches an arrow head or a line of another chain (its own
// chain is the line its span's arrow runs along, with the arrow heads on it, and its own
// extension lines), and with `window` every figure lies within that zoom window.
void ExpectReadableFigures(const DrawnDimensions& d, const RECT2D* window) {
    ASSERT_FALSE(d.figures.empty());
    const double f = d.textHeight / 1.5; // the dimension size: the figures are 1.5 f high
    for (size_t i = 0; i < d.figures.size(); ++i) {
        const TextBox& a = d.figures[i];
        SCOPED_TRACE(testing::Message() << "\"" << a.text << "\" at " << a.x0 << "," << a.y0
                                        << " - " << a.x1 << "," << a.y1);
        for (size_t j = i + 1; j < d.figures.size(); ++j) {
            const TextBox& b = d.figures[j];
            const double wide = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const double high = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            EXPECT_FALSE(wide > 1 && high > 1) << "overlaps \"" << b.text << "\" at " << b.x0
                                               << "," << b.y0 << " - " << b.x1 << "," << b.y1;
        }
        if (window) {
            EXPECT_GE(a.x0, double(window->xmin)) << "cut by the picture's edge";
            EXPECT_LE(a.x1, double(window->xmax)) << "cut by the picture's edge";
            EXPECT_GE(a.y0, double(window->ymin)) << "cut by the picture's edge";
            EXPECT_LE(a.y1, double(window->ymax)) << "cut by the picture's edge";
        }
        const std::vector<Segment>& span = d.spanLines[i];
        if (span.empty()) continue;
        const Segment own = span.front(); // the span's dimension line
        auto ownChain = [&](const Segment& s) {
            if (OnLineOf(s, own, f / 2 + 1)) return true;
            for (const Segment& e : span)
                if (std::fabs(e.x0 - s.x0) < 1 && std::fabs(e.y0 - s.y0) < 1 &&
                    std::fabs(e.x1 - s.x1) < 1 && std::fabs(e.y1 - s.y1) < 1)
                    return true;
            return false;
        };
        for (const Segment& l : d.lines) {
            if (ownChain(l)) continue;
            EXPECT_FALSE(Crosses(l, a)) << "on the line " << l.x0 << "," << l.y0 << " - " << l.x1
                                        << "," << l.y1 << " of another chain";
        }
        for (const std::vector<Segment>& head : d.heads) {
            bool own = true, crosses = false;
            for (const Segment& e : head) {
                own = own && ownChain(e);
                crosses = crosses || Crosses(e, a);
            }
            if (own) continue;
            EXPECT_FALSE(crosses) << "on an arrow head of another chain at " << head[0].x0 << ","
                                  << head[0].y0;
        }
    }
}

} // namespace

// The automatic dimensions of the straight run and of the L, in plan and in the elevation of
// each wall that carries units, as a fitter reads them off the printed plan: after "zoom all"
// every figure lies within the picture, no two figures overlap, no figure stands on an arrow
// or a line of another chain; a wall's chains stand a figure's height and its arrows' width
// apart; the elevations carry height chains (the worktop's top, the wall units' bottom and
// top) besides their chains along the floor.
TEST_F(DemoKitchen, DimensionChainsReadCleanlyAfterZoomAll) {
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    const std::string folder = testsupport::MakeTestFolder("dimension-layout");
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "the L" : "the straight run");
        ASSERT_NO_FATAL_FAILURE(BuildForDimensions(l, true));
        const std::string kitchen = l ? "l" : "straight";

        // One view: its dimensions brought up to date, "zoom all", its metafile read.
        auto check = [&](const std::string& name, int drawMode) -> DrawnDimensions {
            SCOPED_TRACE(name);
            EXPECT_GT(orvex::UpdateAutomaticDimensions(s), 0);
            orvex::SetZoom(s, s->viewMode, 4);
            RECT2D window{};
            orvex::GetZoomWindowRect2D(s, &window, s->viewMode);
            const DrawnDimensions drawn =
                DimensionsOf(ExportedRecords(s, drawMode, folder + "/" + name + ".wmf"));
            ExpectReadableFigures(drawn, &window);
            WriteBmp(Drawn(drawMode, 1000, 800), dir + "/dimensions-" + name + ".bmp");
            // Adjacent levels of one wall's chains: a figure's height and an arrow's width
            // apart at least.
            const double f = drawn.textHeight / 1.5;
            std::map<std::pair<int, int>, std::vector<std::pair<int, int32_t>>> levels;
            for (int r = 0; r < s->GetObjectNb(); ++r) {
                const OBJECT* o = s->UseObject(r);
                if (o->kind != OBJTYPE_LINEARDIMENSION || !(o->state & 0x200) ||
                    (o->state & (kObjDeleted | 0x1000 | kObjNotInViewMode)))
                    continue;
                const int32_t offset = o->size.z != 0 ? o->size.z : o->size.y;
                levels[{int(o->host), int(uint8_t(o->userRef[1]))}].push_back(
                    {int(o->value), offset});
            }
            for (auto& [key, chains] : levels) {
                std::sort(chains.begin(), chains.end());
                for (size_t k = 1; k < chains.size(); ++k)
                    EXPECT_GE(std::abs(chains[k].second - chains[k - 1].second) /
                                  double(chains[k].first - chains[k - 1].first),
                              2.5 * f)
                        << "levels " << chains[k - 1].first << " and " << chains[k].first
                        << " of host " << key.first << " side " << key.second;
            }
            return drawn;
        };

        orvex::SetViewMode(s, 0);
        check(kitchen + "-plan", 0);
        for (const int wall : l ? std::vector<int>{back_, left_} : std::vector<int>{back_}) {
            ASSERT_EQ(orvex::SetElevationViewFromObject(s, wall, 0), 1);
            orvex::SetViewMode(s, 1);
            const std::string name =
                kitchen + "-elevation-" + (wall == back_ ? "back" : "left");
            const DrawnDimensions drawn = check(name, 2);
            if (HasFatalFailure()) return;
            // Height chains: the heights a fitter needs are written on the elevation: the
            // base units' carcass top, the worktop's top where one is laid (the back wall's),
            // the wall units' bottom and top.
            std::set<std::string> texts;
            for (const TextBox& b : drawn.figures)
                texts.insert(b.text);
            std::vector<const char*> heights = {"820", "1440", "2160"};
            if (wall == back_) heights.push_back("858");
            for (const char* height : heights)
                EXPECT_TRUE(texts.count(height)) << name << " has no height " << height;
            orvex::SetViewMode(s, 0);
        }
    }
    std::filesystem::remove_all(folder);
}

// The elevation of each wall carrying units keeps its chains through a save and a load: the
// same figures at the same places, on the straight run as on the L.
TEST_F(DemoKitchen, ElevationChainsSurviveASaveAndALoad) {
    const std::string folder = testsupport::MakeTestFolder("dimension-reload");
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "the L" : "the straight run");
        ASSERT_NO_FATAL_FAILURE(BuildForDimensions(l, true));
        ASSERT_EQ(orvex::SetElevationViewFromObject(s, back_, 0), 1);
        orvex::SetViewMode(s, 1);
        ASSERT_GT(orvex::UpdateAutomaticDimensions(s), 0);
        orvex::SetZoom(s, 1, 4);
        auto figures = [&](const std::string& name) {
            std::vector<std::string> out;
            for (const TextBox& b : TextBoxes(ExportedRecords(s, 2, folder + "/" + name)))
                out.push_back(b.text + "@" + std::to_string(std::lround(b.x0)) + "," +
                              std::to_string(std::lround(b.y0)));
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<std::string> before = figures("before.wmf");
        ASSERT_GE(before.size(), 6u);
        const std::string path = platform::EnginePath(folder + "/kitchen.scn");
        ASSERT_EQ(s->WriteFile(path.c_str()), 0);
        FreeTestScene(s);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(orvex::LoadAndUpdate(s, path.c_str(), 0, 0), 0);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        EXPECT_EQ(+s->viewMode, 1);
        orvex::UpdateAutomaticDimensions(s);
        EXPECT_EQ(figures("after.wmf"), before);
    }
    std::filesystem::remove_all(folder);
}

// Through the exported calls, as the desktop frames its views: the plan's and an elevation's
// first "zoom all" after their dimensions are switched on take the dimensions in, every figure
// within the picture, with a margin round the drawing, and so does the room's zoom; opening the
// elevation already shows its chains whole.
TEST_F(DemoKitchen, ZoomAllThroughTheExportsFramesEveryFigure) {
    const std::string folder = testsupport::MakeTestFolder("dimension-framing");
    IDATA* session = SDK_DefaultSession();
    ASSERT_NE(session, nullptr);
    SCENE* const former = session->scene;
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "the L" : "the straight run");
        ASSERT_NO_FATAL_FAILURE(BuildForDimensions(l, false));
        session->scene = s;
        // Every figure of the exported view within its zoom window.
        auto expectFramed = [&](const std::string& name) {
            SCOPED_TRACE(name);
            const std::string file = folder + "/" + name + ".wmf";
            ASSERT_EQ(SF1005(0, platform::EnginePath(file).c_str(), 1000, 800, "", 0, -1, 1), 1);
            const std::vector<uint8_t> bytes = testsupport::ReadHostBytes(file);
            ASSERT_GT(bytes.size(), 22u);
            const DrawnDimensions drawn = DimensionsOf(
                drawtest::Records(std::vector<uint8_t>(bytes.begin() + 22, bytes.end())));
            RECT2D window{};
            orvex::GetZoomWindowRect2D(s, &window, s->viewMode);
            ExpectReadableFigures(drawn, &window);
            // A margin round the whole drawing.
            RECT2D all{};
            ASSERT_GT(orvex::GetIncludingRect2D(s, &all), 0);
            const int32_t margin = std::max(all.xmax - all.xmin, all.ymax - all.ymin) / 40;
            EXPECT_LE(window.xmin, all.xmin - margin);
            EXPECT_LE(window.ymin, all.ymin - margin);
            EXPECT_GE(window.xmax, all.xmax + margin);
            EXPECT_GE(window.ymax, all.ymax + margin);
        };

        ASSERT_EQ(SV0000(0, 0), 1);
        ASSERT_EQ(SZ1005(0), 1);
        s->options1 |= kSceneAutoDim2D;
        ASSERT_EQ(SZ1005(0), 1);
        expectFramed("plan-zoom-all");
        // The room's zoom, as the desktop frames its plan, takes them in as well.
        ASSERT_EQ(SZ1004(0), 1);
        expectFramed("plan-zoom-room");

        s->options1 |= kSceneAutoDimEL;
        orvex::SetActiveObject(s, back_);
        ASSERT_EQ(SV0000(0, 2), 1);
        expectFramed("elevation-opened");
        ASSERT_EQ(SZ1005(0), 1);
        expectFramed("elevation-zoom-all");
        ASSERT_EQ(SZ1004(0), 1);
        expectFramed("elevation-zoom-room");
        session->scene = former;
    }
    session->scene = former;
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------------------------------
// Framing and light in every renderer

namespace {

// The smallest rectangle holding every pixel that is not the picture's background (the colour
// of most of its border), as fractions of the picture's sides: left, top, right, bottom.
struct DrawnBox {
    double left = 1, top = 1, right = 0, bottom = 0;
};

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int k = 0; k < 24; k += 8)
        if (std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)) > tolerance) return false;
    return true;
}

uint32_t BorderColour(const Pixels& p) {
    std::map<uint32_t, size_t> seen;
    for (int x = 0; x < p.width; ++x) {
        ++seen[p.At(x, 0)];
        ++seen[p.At(x, p.height - 1)];
    }
    for (int y = 0; y < p.height; ++y) {
        ++seen[p.At(0, y)];
        ++seen[p.At(p.width - 1, y)];
    }
    return std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

DrawnBox DrawnBoxOf(const Pixels& p) {
    const uint32_t background = BorderColour(p);
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (NearColour(p.At(x, y), background, 6)) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    DrawnBox b;
    if (x1 < 0) return b;
    b.left = double(x0) / p.width;
    b.right = double(x1 + 1) / p.width;
    b.top = double(y0) / p.height;
    b.bottom = double(y1 + 1) / p.height;
    return b;
}

} // namespace

// Through the exported calls, as the desktop shows its views: the perspective's "zoom all",
// then each way of drawing it from that camera. Every renderer frames the kitchen as the
// hidden faces do: the box of the pixels drawn agrees within 5% of the picture's sides, on
// the straight run and on the L, from the camera the view opens with and from one across the
// room at eye height (whose "zoom all" lies below the line of sight), each also after a turn.
TEST_F(DemoKitchen, EveryRendererFramesTheKitchenAsTheHiddenFacesDo) {
    const std::string folder = testsupport::MakeTestFolder("renderer-framing");
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    IDATA* session = SDK_DefaultSession();
    ASSERT_NE(session, nullptr);
    SCENE* const former = session->scene;
    constexpr int W = 1600, H = 900;
    struct Way {
        const char* name;
        int drawMode;
        bool realist;
        const char* extension;
    };
    const Way ways[] = {{"hidden-faces", 4, false, ".bmp"},
                        {"realist", 4, true, ".bmp"},
                        {"flat-decor", 9, false, ".bmp"},
                        {"photo", 6, false, ".bmp"},
                        {"3d-renderer", 8, false, ".jpg"}};
    for (const bool l : {false, true}) {
        SCOPED_TRACE(l ? "the L" : "the straight run");
        BuildKitchen(l);
        ASSERT_FALSE(HasFatalFailure());
        session->scene = s;
        for (const int camera : {0, 1})
        for (const int turn : {0, 25}) {
            SCOPED_TRACE(testing::Message() << (camera ? "across the room" : "opening camera")
                                            << ", turned by " << turn);
            if (camera && !turn) {
                LookAlongMinusY(POINT3D{1800, 5600, 1600, 0});
                s->options2 |= kScenePerspectivePlaced;
            }
            ASSERT_EQ(SV0000(0, 4), 1);
            if (turn) {
                ASSERT_EQ(SV0004(0, SV0002(0) + turn), 1);
            }
            ASSERT_EQ(SZ1005(0), 1);
            DrawnBox reference;
            for (const Way& way : ways) {
                SCOPED_TRACE(way.name);
                ASSERT_EQ(SV0000(0, way.drawMode), 1);
                if (way.realist) s->drawFlags[2] |= 0x10000;
                const std::string file = folder + "/" + way.name + way.extension;
                {
                    const testsupport::RendererStandIn renderer(
                        way.drawMode, ORVEX_OK_STANDIN_DIR, ORVEX_D3_STANDIN_DIR);
                    EXPECT_EQ(SF1005(0, platform::EnginePath(file).c_str(), W, H, "", 0, -1, 1),
                              1);
                }
                s->drawFlags[2] &= ~0x10000u;
                const Pixels p = ReadPicture(file);
                ASSERT_EQ(p.width, W);
                ASSERT_EQ(p.height, H);
                WriteBmp(p, dir + "/framing-" + (l ? "l-" : "straight-") +
                                (camera ? "across-" : "opening-") + std::to_string(turn) + "-" +
                                way.name + ".bmp");
                const DrawnBox b = DrawnBoxOf(p);
                if (way.drawMode == 4 && !way.realist) {
                    reference = b;
                    continue;
                }
                EXPECT_NEAR(b.left, reference.left, 0.05);
                EXPECT_NEAR(b.top, reference.top, 0.05);
                EXPECT_NEAR(b.right, reference.right, 0.05);
                EXPECT_NEAR(b.bottom, reference.bottom, 0.05);
            }
        }
        session->scene = former;
    }
    session->scene = former;
    std::filesystem::remove_all(folder);
}
