// Projection and hidden-face order of a showroom of kitchen units: 200 to 1,600 boxes of six
// faces (600 x 580 x 720 mm) standing in rows of 20, back to back in islands with aisles
// between them, seen in perspective from a corner of the room. The projection, the overlap
// graph and the painter's sort (which builds the graph again) are timed apart. The projection
// is linear; the graph compares only pairs whose view bounds overlap, so its cost follows the
// number of overlapping pairs it records ("front links"), which in a deep room seen from a
// corner grows almost as the square of the units: the far rows are small in the view and lie
// behind many near faces.
#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/entry3d_hidden.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kWidth = 600, kDepth = 580, kHeight = 720;
constexpr int kRow = 20;
constexpr int32_t kAisle = 1200;

struct Showroom {
    SCENE2D* s = nullptr;
    bool ok = false;

    explicit Showroom(int units) {
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        if (!s) return;
        s->Create(uint16_t(kStore3D));
        s->unitFactor = 1.0;
        ok = true;
        // Rows in pairs, back to back (one facing each way), islands one behind the other.
        for (int i = 0; i < units && ok; ++i) {
            const int row = i / kRow, pos = i % kRow;
            const int island = row / 2;
            const int32_t x = pos * kWidth;
            const int32_t y = island * (2 * kDepth + kAisle) + (row % 2) * kDepth;
            ok = AddBox(x, y, x + kWidth, y + kDepth, kHeight);
        }
        // The eye in a corner in front of the first row, at eye height, looking across the
        // room diagonally and a little down.
        OBSERVER& o = s->perspective;
        o.flags = 0;
        o.field = 60 * kPi / 180;
        o.h = -kPi / 8;
        o.v = -0.15;
        o.eye = POINT3D{-2500, -4000, 1650, 0};
        o.UpdateTrigAndClipPlanes();
        o.UpdateCameraAxesEye();
        o.UpdateTrigAndClipPlanes();
        s->flags |= kStoreProjectionOld;
    }
    ~Showroom() {
        if (s) {
            s->Destroy();
            std::free(s);
        }
    }

    bool AddFace(const POINT3D* pts, COLORREF colour) {
        ENTRY3DPART part;
        std::memset(&part, 0, sizeof part);
        part.drawing = part.link = part.photoTexture = part.decor = -1;
        part.firstTexCoord = -1;
        POINT3DD n{1, 0, 0};
        POINT3D::Polygon_GetCornerNormal(pts, 4, 0, &n);
        n.Normalize();
        part.normal = n;
        if (!s->AddEntry3DPart(&part, 0)) return false;
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.colourClass = d.baseClass = 3;
        d.SetPenAndBrush(0, 0, 0, colour);
        return s->AddLastEntryPrimitive3D(&d, pts, 4) != 0;
    }

    // Six faces, each wound with its normal into the box.
    bool AddBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z1) {
        if (!s->NewEntry3D()) return false;
        const int32_t z0 = 0;
        auto P = [](int32_t x, int32_t y, int32_t z) { return POINT3D{x, y, z, 0}; };
        const POINT3D faces[6][4] = {
            {P(x0, y0, z0), P(x1, y0, z0), P(x1, y1, z0), P(x0, y1, z0)},
            {P(x0, y0, z1), P(x0, y1, z1), P(x1, y1, z1), P(x1, y0, z1)},
            {P(x0, y0, z0), P(x0, y0, z1), P(x1, y0, z1), P(x1, y0, z0)},
            {P(x0, y1, z0), P(x1, y1, z0), P(x1, y1, z1), P(x0, y1, z1)},
            {P(x0, y0, z0), P(x0, y1, z0), P(x0, y1, z1), P(x0, y0, z1)},
            {P(x1, y0, z0), P(x1, y0, z1), P(x1, y1, z1), P(x1, y1, z0)},
        };
        for (int f = 0; f < 6; ++f)
            if (!AddFace(faces[f], RGB(200, 180 - 20 * f, 150))) return false;
        return true;
    }
};

void BM_Projection(benchmark::State& state) {
    Showroom room(int(state.range(0)));
    if (!room.ok) {
        state.SkipWithError("the showroom cannot be built");
        return;
    }
    for (auto _ : state) {
        room.s->flags |= kStoreProjectionOld;
        benchmark::DoNotOptimize(room.s->Observe(0, nullptr));
    }
    state.SetComplexityN(state.range(0));
    state.counters["faces"] = double(room.s->parts.items.count);
}

void BM_OverlapGraph(benchmark::State& state) {
    Showroom room(int(state.range(0)));
    if (!room.ok || !room.s->Observe(0, nullptr)) {
        state.SkipWithError("the showroom cannot be projected");
        return;
    }
    VLIST front;
    front.Create(70, 4, 8);
    int cancelled = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            orvex::BuildOverlapGraph(room.s, &front, 0, "", nullptr, &cancelled));
    state.counters["front links"] = double(front.items.count);
    front.Destroy();
    state.SetComplexityN(state.range(0));
}

void BM_HiddenFaceSort(benchmark::State& state) {
    Showroom room(int(state.range(0)));
    if (!room.ok || !room.s->Observe(0, nullptr)) {
        state.SkipWithError("the showroom cannot be projected");
        return;
    }
    for (auto _ : state) {
        room.s->flags |= kStoreOrderOld;
        benchmark::DoNotOptimize(orvex::SortHiddenFaces(room.s, 0, nullptr));
    }
    state.counters["drawn faces"] = double(room.s->drawOrder.count);
    state.SetComplexityN(state.range(0));
}

// 200 to 1,600 units, doubling.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int n = 200; n <= 1600; n *= 2)
        b->Arg(n);
}

} // namespace

BENCHMARK(BM_Projection)->Apply(Sizes)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapGraph)->Apply(Sizes)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenFaceSort)->Apply(Sizes)->Complexity()->Unit(benchmark::kMillisecond);
