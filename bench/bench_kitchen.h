// A kitchen for the view benchmarks: one room closed by four walls with a door and a window,
// its articles of the demo catalogue (base units, appliances and wall units above them) set in
// rows along the back wall and across the room, every object built once. The room grows with
// the articles, the walls and openings stay six objects, as in a real kitchen.
#pragma once

#include "bench/bench_demo.h"
#include "bench/bench_scene.h"

#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "platform/gdi/gdi.h"

#include <cmath>
#include <cstdint>

// The demo articles a kitchen is filled with, repeated in this order: base units, wall units,
// an oven and a fridge.
struct BenchKitchenArticle {
    const char* reference;
    int32_t width;
    bool above; // a wall unit over the article before it
};
constexpr int kBenchArticleKinds = 8;
constexpr BenchKitchenArticle kBenchArticles[kBenchArticleKinds] = {
    {"MB1P060", 600, false}, {"MH1P060", 600, true},  {"MB2P080", 800, false},
    {"MH2P080", 800, true},  {"FOUR", 600, false},    {"MB1P045", 450, false},
    {"FRIGO", 600, false},   {"MB1P030", 300, false},
};

// Walls 100 thick and 2,500 high, and the doors and windows they host.
struct BenchRoomScene : BenchScene {
    static constexpr int32_t kThickness = 100;

    int walls = 0, openings = 0;

    // The bench scene gives its articles no finishes, so their plan outlines keep colour class
    // 255 (not drawn): colour them as finishes would, a black pen over a light fill.
    void ColourPlanOutlines() {
        SCENE2D* plan = &s->store2D;
        for (int i = 0; i < plan->layer0.items.count; ++i) {
            auto* p = static_cast<DRAWPRIM*>(plan->layer0.items.UseItem(i));
            if (p->colourClass != 255 || p->type > 2) continue;
            p->colourClass = p->baseClass = 3;
            p->SetPenAndBrush(PS_SOLID, RGB(0, 0, 0),
                              p->type == primkind::kPolyline ? BS_HOLLOW : BS_SOLID,
                              RGB(200 + i % 50, 180, 150));
        }
    }

  protected:
    BenchRoomScene() = default;
    explicit BenchRoomScene(const char* ini) : BenchScene(ini) {}
    static OBJECT System(int kind, int32_t x, int32_t y, double degrees, int32_t width,
                         int32_t depth, int32_t height) {
        OBJECT o;
        o.InitAsKind(kind, 0);
        o.size = POINT3D{width, depth, height, 0};
        o.pos = POINT3D{x, y, 0, 0};
        o.angle = degrees * M_PI / 180;
        o.mmPerUnit = 1.0;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return o;
    }
    int AddWall(int32_t x, int32_t y, double degrees, int32_t length) {
        OBJECT o = System(OBJTYPE_WALL, x, y, degrees, length, kThickness, 2500);
        o.wallHeight = 2500;
        const int r = Append(&o);
        if (r >= 0) ++walls;
        return r;
    }
    // An opening hosted by the wall of that rank, on the wall's line.
    int AddOpening(int kind, int wall, int32_t x, int32_t y, double degrees, int32_t width,
                   int32_t height, int32_t altitude) {
        OBJECT o = System(kind, x, y, degrees, width, kThickness, height);
        o.pos.z = altitude;
        o.host = s->UseObject(wall)->order;
        const int r = Append(&o);
        if (r >= 0) ++openings;
        return r;
    }
};

// A room 12,000 wide; articles fill rows 1,000 apart from the back wall on, the room as deep as
// its rows need plus 2,000. The door is in the front wall, the window in the right-hand wall.
// Ok() is false when the demo catalogue could not be read or an object could not be added or
// built.
struct BenchKitchen : BenchRoomScene {
    static constexpr int32_t kRoomWidth = 12000, kRowStep = 1000;

    int articles = 0;

    // Without walls the articles stand in the same rows with no walls, door or window, to tell
    // the articles' own cost from what the walls add.
    explicit BenchKitchen(int articleCount, bool withWalls = true) { Fill(articleCount, withWalls); }
    // The same kitchen on a new scene of the installation's SPACE.INI (settings, headings and
    // a header that saves), walls included.
    BenchKitchen(int articleCount, const char* sceneIni) : BenchRoomScene(sceneIni) {
        Fill(articleCount, true);
    }
    bool Ok() const { return built_ && articles > 0; }
    int Objects() const { return int(s->GetObjectNb()); }

  private:
    void Fill(int articleCount, bool withWalls) {
        if (!BenchDemoCatalogue::Get().Ok()) return;
        int32_t x = 200, y = kThickness;
        for (int k = 0; articles < articleCount; ++k) {
            const BenchKitchenArticle& a = kBenchArticles[k % kBenchArticleKinds];
            if (!a.above && x + a.width > kRoomWidth - 200) {
                x = 200;
                y += kRowStep;
            }
            if (AddArticle(a.reference, x, y) < 0) return;
            if (!a.above) x += a.width;
        }
        const int32_t depth = y + kRowStep + 2000;
        if (withWalls) {
            const int back = AddWall(0, 0, 0, kRoomWidth);
            const int right = AddWall(kRoomWidth, 0, 90, depth);
            const int front = AddWall(kRoomWidth, depth, 180, kRoomWidth);
            const int left = AddWall(0, depth, 270, depth);
            if (back < 0 || right < 0 || front < 0 || left < 0) return;
            if (AddOpening(OBJTYPE_DOOR, front, kRoomWidth - 1500, depth, 180, 900, 2100, 0) < 0 ||
                AddOpening(OBJTYPE_WINDOW, right, kRoomWidth, 1000, 90, 1200, 1100, 1000) < 0)
                return;
        }
        built_ = orvex::BuildAllObjects(s, 0, 0, 0) == 0;
    }

  public:
    // A rendered view (draw mode 5 to 8): the camera standing in the room by its front wall,
    // at eye height, looking a little down across the rows of articles to the back wall, with
    // a 70-degree field; the light and photo settings of a new scene's INI defaults (the light
    // "70,30,45,-45", the photo settings "50,50,303,50": dimmed, with the ceiling light; 0.5
    // pixels a millimetre for the decor bitmaps). False when the view cannot be set.
    bool PlaceRenderedView(int drawMode, COLORREF background) {
        RECT2D all{};
        s->viewMode = 0;
        if (!orvex::GetIncludingRect2D(s, &all)) return false;
        s->room = POINT3D{all.xmax - all.xmin, all.ymax - all.ymin, 2500, 0};
        orvex::SetDrawMode(s, drawMode);
        OBSERVER& eye = s->store3D.perspective;
        eye.flags = 0;
        eye.field = 70 * M_PI / 180;
        eye.h = M_PI;
        eye.v = -0.2;
        eye.eye = POINT3D{(all.xmin + all.xmax) / 2, all.ymax - 400, 1700, 0};
        eye.UpdateTrigAndClipPlanes();
        eye.UpdateCameraAxesEye();
        eye.UpdateTrigAndClipPlanes();
        s->store3D.flags |= kStoreProjectionOld;
        s->options2 |= kScenePerspectivePlaced;
        SCENE2D& store = s->store3D;
        store.light.value1 = 70;
        store.light.value2 = 30;
        store.light.horizontal = M_PI / 4;
        store.light.vertical = -M_PI / 4;
        s->renderFlags = 0x303;
        s->photoLighting[0] = s->photoLighting[1] = 50;
        s->photoDensity = 0.5;
        s->viewColour[2] = int32_t(background);
        return s->viewMode == 2;
    }

  private:
    int AddArticle(const char* reference, int32_t x, int32_t y) {
        const int r = AddDemoArticle(reference, x, y);
        if (r >= 0) ++articles;
        return r;
    }
    bool built_ = false;
};

// The share of a rendered picture's pixels (a 24- or 32-bit DIB section) that show a face
// rather than the background.
inline double BenchCoveredShare(HBITMAP section, COLORREF background) {
    DIBSECTION ds{};
    if (GetObjectA(section, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits) return 0;
    const int width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight;
    const int bytes = ds.dsBm.bmBitsPixel / 8;
    if (width <= 0 || height <= 0 || (bytes != 3 && bytes != 4)) return 0;
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    const int stride = (width * bytes + 3) & ~3;
    int64_t faces = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bits + int64_t(y) * stride + int64_t(bytes) * x;
            if (RGB(p[2], p[1], p[0]) != background) ++faces;
        }
    return double(faces) / (double(width) * height);
}

// The triangles the renderer libraries read of the scene.
inline int BenchCountTriangles(const SCENE* s) {
    const PHOTOREADER* reader = PHOTO_UseReader();
    if (!reader || !reader->ReadTriangles) return 0;
    return reader->ReadTriangles(
        s, [](void*, const PHOTOTRIANGLE*, int) { return 1; }, nullptr);
}

// A room closed by a square of walls, each side cut into walls 1,000 long, every wall hosting a
// door or (every other wall) a window in its middle: the walls of a large open plan.
struct BenchWallRoom : BenchRoomScene {
    static constexpr int32_t kWallLength = 1000;

    // wallCount is rounded down to a multiple of 4.
    explicit BenchWallRoom(int wallCount) {
        const int perSide = wallCount / 4;
        const int32_t side = perSide * kWallLength;
        struct Side {
            int32_t x, y, dx, dy;
            double degrees;
        };
        const Side sides[4] = {
            {0, 0, 1, 0, 0}, {side, 0, 0, 1, 90}, {side, side, -1, 0, 180}, {0, side, 0, -1, 270}};
        for (const Side& q : sides)
            for (int k = 0; k < perSide; ++k) {
                const int32_t x = q.x + q.dx * k * kWallLength, y = q.y + q.dy * k * kWallLength;
                const int wall = AddWall(x, y, q.degrees, kWallLength);
                if (wall < 0) return;
                const bool door = (walls % 2) == 1;
                const int32_t width = door ? 900 : 600;
                const int32_t at = (kWallLength - width) / 2;
                if (AddOpening(door ? OBJTYPE_DOOR : OBJTYPE_WINDOW, wall, x + q.dx * at,
                               y + q.dy * at, q.degrees, width, door ? 2100 : 1100,
                               door ? 0 : 1000) < 0)
                    return;
            }
        built_ = orvex::BuildAllObjects(s, 0, 0, 0) == 0;
    }
    bool Ok() const { return built_ && walls > 0; }
    int Objects() const { return int(s->GetObjectNb()); }

  private:
    bool built_ = false;
};
