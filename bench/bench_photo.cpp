// The photo view of a kitchen of 50 to 800 demo articles rendered at 1920 x 1080 by the
// photo renderer library the engine loads from its folder: the whole call the view export
// makes (the photo build with its texture files, the library's scene build over the
// triangles, the ray-traced picture with one shadow ray per light) on one core. A picture of
// the 200-article kitchen must take under 10 s; the cost should grow with the triangles
// (the hierarchy's depth) far slower than with the pixels.
#include "bench/bench_kitchen.h"

#include "engine/base/dibsection.h"
#include "engine/base/module.h"
#include "engine/geometry/rect2d.h"
#include "engine/view/photo_renderer.h"
#include "engine/view/scene2d.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr COLORREF kBackground = RGB(235, 235, 235);

// The final photo mode, the camera standing in the room by its front wall, at eye height,
// looking a little down across the rows of articles to the back wall, with a 70-degree field.
bool PlacePhotoView(BenchKitchen& kitchen) {
    SCENE* s = kitchen.s;
    RECT2D all{};
    s->viewMode = 0;
    if (!s->GetIncludingRect2D(&all)) return false;
    s->room = POINT3D{all.xmax - all.xmin, all.ymax - all.ymin, 2500, 0};
    s->SetDrawMode(5);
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
    // The light and photo settings of a new scene's INI defaults: the light "70,30,45,-45",
    // the photo settings "50,50,303,50" (dimmed, with the ceiling light), 0.5 pixels a
    // millimetre for the decor bitmaps.
    SCENE2D& store = s->store3D;
    store.light.value1 = 70;
    store.light.value2 = 30;
    store.light.horizontal = M_PI / 4;
    store.light.vertical = -M_PI / 4;
    s->renderFlags = 0x303;
    s->photoLighting[0] = s->photoLighting[1] = 50;
    s->photoDensity = 0.5;
    s->viewColour[2] = int32_t(kBackground);
    return s->viewMode == 2;
}

// The share of the picture's pixels that show a face rather than the background.
double Covered(HBITMAP section) {
    DIBSECTION ds{};
    if (GetObjectA(section, sizeof ds, &ds) != int(sizeof ds) || !ds.dsBm.bmBits) return 0;
    const auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    const int stride = (kWidth * 3 + 3) & ~3;
    int64_t faces = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = bits + int64_t(y) * stride + 3 * x;
            if (RGB(p[2], p[1], p[0]) != kBackground) ++faces;
        }
    return double(faces) / (double(kWidth) * kHeight);
}

int CountTriangles(const SCENE* s) {
    const PHOTOREADER* reader = PHOTO_UseReader();
    if (!reader || !reader->ReadTriangles) return 0;
    return reader->ReadTriangles(
        s, [](void*, const PHOTOTRIANGLE*, int) { return 1; }, nullptr);
}

// The library is looked for in the folder the benchmark was told, and let go at the end.
struct RendererFolder {
    RendererFolder() { orvex::SetEngineModuleFolder(ORVEX_OK_DIR); }
    ~RendererFolder() {
        PHOTO_ReleaseRenderer();
        orvex::SetEngineModuleFolder(nullptr);
    }
};

void BM_PhotoRender(benchmark::State& state) {
    RendererFolder folder;
    BenchKitchen kitchen(int(state.range(0)));
    if (!kitchen.Ok() || !PlacePhotoView(kitchen)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    HBITMAP section = DIBSECTION_Create(kWidth, kHeight);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = section && dc ? SelectObject(dc, section) : HGDIOBJ(0);
    if (!old) {
        state.SkipWithError("no DIB section");
    } else {
        for (auto _ : state) {
            if (kitchen.s->DrawWithPhotoRenderer(0, 0, 0, dc, kWidth, kHeight, 1) != 0) {
                state.SkipWithError("the photo renderer failed");
                break;
            }
        }
        state.counters["triangles"] = CountTriangles(kitchen.s);
        state.counters["lights"] = kitchen.s->store3D.lights.count;
        state.counters["covered"] = Covered(section);
        state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    }
    if (old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (section) DIBSECTION_Destroy(section);
}
BENCHMARK(BM_PhotoRender)
    ->ArgsProduct({{50, 100, 200, 400, 800}})
    ->ArgNames({"articles"})
    ->Unit(benchmark::kMillisecond);

} // namespace
