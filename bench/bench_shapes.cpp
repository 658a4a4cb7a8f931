// Merging coplanar faces of a 3D drawing (CATALOG::Reduce3D) on tessellated panels of 500 to
// 4,000 triangles. "Apart": panels of 50 triangles whose boxes do not touch, so only the
// triangles of one panel are ever handed to the coplanar merge; "One panel": the same count in
// a single panel, where every neighbour is a candidate.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

struct Catalogue {
    CATALOG* c;
    Catalogue() : c(static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)))) { c->Create(); }
    ~Catalogue() {
        c->Destroy();
        std::free(c);
    }
};

VPOINT3D P(int x, int y, int z) {
    VPOINT3D v;
    v.Init();
    v.Set(int16_t(x), 256, 0, int16_t(y), 256, 0, int16_t(z), 256, 0);
    return v;
}

// Panels of cols x rows squares, each cut in two triangles, `gap` squares apart along x.
void Tessellate(CATALOG* c, int triangles, int perPanel) {
    c->Add3DDrawing("panels");
    const int d = c->UseList(kCatListDrawings3D)->count - 1;
    PRIMITIVE p;
    p.Init(primkind::kFace);
    p.texture = -1;
    LIST pts;
    pts.Create(4, 32);
    const int squares = perPanel / 2;
    int cols = 1;
    while (cols * cols < squares)
        ++cols;
    const int panels = triangles / perPanel;
    for (int k = 0; k < panels; ++k) {
        const int x0 = (k % 8) * (cols + 2), z0 = (k / 8) * 2;
        for (int s = 0; s < squares; ++s) {
            const int x = x0 + s % cols, y = s / cols;
            const VPOINT3D a = P(x, y, z0), b = P(x + 1, y, z0), q = P(x + 1, y + 1, z0),
                           e = P(x, y + 1, z0);
            const VPOINT3D t1[3] = {a, b, q}, t2[3] = {a, q, e};
            for (const VPOINT3D* t : {t1, t2}) {
                pts.Clear();
                pts.AddItems(t, 3);
                D2311(c, &p, &pts, d, -1);
            }
        }
    }
    pts.Destroy();
}

void Run(benchmark::State& state, int perPanel) {
    const int triangles = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Catalogue cat;
        Tessellate(cat.c, triangles, perPanel);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cat.c->Reduce3D(0, -1, 0, 0));
        state.PauseTiming();
        state.counters["faces left"] = CATALOG_GetGroupPrimitiveNb(cat.c, CATALOG_3DGroup(), 0);
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
}

void BM_Reduce3D_PanelsApart(benchmark::State& state) {
    Run(state, 50);
}
void BM_Reduce3D_OnePanel(benchmark::State& state) {
    Run(state, int(state.range(0)));
}

BENCHMARK(BM_Reduce3D_PanelsApart)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce3D_OnePanel)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
