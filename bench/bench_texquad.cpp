// Textured faces of the realistic view: a wall seen at an angle, rendered at the sizes the
// view uses (up to 640000 pixels).
#include "engine/base/dib.h"
#include "engine/draw/texquad.h"

#include <benchmark/benchmark.h>

namespace {

HGLOBAL Texture() {
    HGLOBAL dib = DIB_New24(256, 256);
    orvex::DibLock d(dib);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            d.row(y)[x * 3] = uint8_t(x);
            d.row(y)[x * 3 + 1] = uint8_t(y);
            d.row(y)[x * 3 + 2] = uint8_t(x ^ y);
        }
    return dib;
}

void BM_TexturedQuad(benchmark::State& state) {
    const int side = int(state.range(0));
    HGLOBAL tex = Texture();
    const POINT3D corners[3] = {
        {-1000, 2000, -800, 0}, {1500, 4000, -800, 0}, {-1000, 2000, 1200, 0}};
    const POINT3D eye = {0, 0, 0, 0};
    for (auto _ : state) {
        HGLOBAL out = DIB_RenderTexturedQuad(tex, 0, 0, 128, 128, corners, &eye, side, side, 0, 0,
                                             0, 0, 10, 1.0f, 0.0f, 0, 0, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out);
        DI1(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
    DI1(tex);
}
BENCHMARK(BM_TexturedQuad)->Arg(200)->Arg(800);

} // namespace
