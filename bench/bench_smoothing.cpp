// The smoothing of one 3D entry's normals on a shape damaged files give: many smooth faces
// crushed into a tenth of a millimetre, every vertex coincident with every other (half of the
// faces, listed first, standing across the others, so that each vertex of the others meets all
// of theirs before its own). The shape grows; the action (one smoothing of the entry, its
// normals cleared first) stays the same. And the renderer vertices of an entry of many wide
// faces.
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Store {
    SCENE2D* s;
    Store() {
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(uint16_t(kStore3D | kStoreInteractivity));
        s->unitFactor = 0.01; // a hundredth of a millimetre per unit
        s->NewEntry3D();
        const PARTGROUP g{3, 0, 0, 0, 0};
        s->partGroups.AddItemInCluster(&g, s->partGroups.clusters.count - 1);
    }
    ~Store() {
        s->Destroy();
        std::free(s);
    }
    void AddFace(const std::vector<POINT3D>& points, const POINT3DD& normal) {
        ENTRY3DPART part = scene2d_detail::NewPart3D(kPartSmooth);
        part.drawing = 3;
        part.normal = normal;
        s->AddEntry3DPart(&part, 0);
        DRAWPRIM d;
        d.Init(primkind::kPolygon);
        d.colourClass = 3;
        d.baseClass = 3;
        d.SetPenAndBrush(0, 0, 0, 0x102030);
        s->AddLastEntryPrimitive3D(&d, points.data(), int(points.size()));
    }
    void ClearNormals() {
        for (int k = 0; k < s->GetEntryNb(); ++k) {
            float* n = nullptr;
            int count = 0;
            s->UsePartVertices(k, nullptr, &n, &count);
            if (n) std::fill(n, n + 3 * count, 0.0f);
        }
    }
};

POINT3D P(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

void Smooth(benchmark::State& state, Store& store) {
    store.s->BuildRendererVertices(0);
    for (auto _ : state) {
        store.ClearNormals();
        store.s->SmoothEntry3DNormals(0);
        benchmark::ClobberMemory();
    }
}

void BM_SmoothingOfCrushedFaces(benchmark::State& state) {
    const int faces = int(state.range(0));
    Store store;
    for (int k = 0; k < faces / 2; ++k)
        store.AddFace({P(0, 0, 0), P(0, 5, 0), P(0, 5, 5), P(0, 0, 5)}, POINT3DD{1, 0, 0});
    for (int k = 0; k < faces / 2; ++k)
        store.AddFace({P(0, 0, 0), P(5, 0, 0), P(5, 5, 0), P(0, 5, 0)}, POINT3DD{0, 0, 1});
    Smooth(state, store);
}
BENCHMARK(BM_SmoothingOfCrushedFaces)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// The renderer vertices of one entry (triangles, their splits and the smoothing) on the other
// shape damaged files give: smooth faces of 20 m by 20 m, each in a plane of its own, that the
// build splits into hundreds of pieces. The faces grow; the action (one build) stays the same.
void BM_RendererVerticesOfWideFaces(benchmark::State& state) {
    const int faces = int(state.range(0));
    Store store;
    store.s->unitFactor = 1.0; // a millimetre per unit
    for (int k = 0; k < faces; ++k)
        store.AddFace(
            {P(0, 0, 10 * k), P(20000, 0, 10 * k), P(20000, 20000, 10 * k), P(0, 20000, 10 * k)},
            POINT3DD{0, 0, 1});
    for (auto _ : state) {
        store.s->BuildRendererVertices(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RendererVerticesOfWideFaces)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);

} // namespace
