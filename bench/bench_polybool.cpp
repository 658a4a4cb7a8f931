// Polygon boolean operations side by side with the Clipper library on the same rings:
// random star polygons (fixed seed) and rectilinear room outlines of 10, 100 and 1000
// vertices; union, intersection and difference (first minus second). Each case reports both
// times per operation, their ratio (ours / Clipper) and the result areas of both.
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/polybool.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<POINT2D>;

// Clockwise star: one vertex per step of angle, at a random radius.
Ring Star(int n, uint32_t seed, int32_t cx, int32_t cy) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(5000.0, 10000.0);
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double a = -2.0 * 3.14159265358979323846 * i / n;
        const double d = radius(rng);
        r.push_back({cx + int32_t(std::lround(d * std::cos(a))),
                     cy + int32_t(std::lround(d * std::sin(a)))});
    }
    return r;
}

// Clockwise room outline: a straight floor line and a stepped wall line of random heights on
// a 10-unit grid, so that many sides of the two rooms lie on the same lines.
Ring Room(int n, uint32_t seed, int32_t dx, int32_t dy) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> height(300, 600);
    const int steps = std::max(1, (n - 2) / 2);
    const int32_t width = 12000, stepW = width / steps;
    Ring r;
    r.push_back({dx, dy});
    for (int s = 0; s < steps; ++s) {
        const int32_t h = height(rng) * 10;
        r.push_back({dx + s * stepW, dy + h});
        r.push_back({dx + (s + 1) * stepW, dy + h});
    }
    r.push_back({dx + steps * stepW, dy});
    return r;
}

ClipperLib::Path ToClipper(const Ring& r) {
    ClipperLib::Path p;
    for (const POINT2D& q : r)
        p.push_back({q.x, q.y});
    return p;
}

// Signed: rings of the other sense (holes) count negative, as in Clipper's sum.
double RingArea(const POINT2D* p, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = p[i];
        const POINT2D& b = p[(i + 1) % n];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s / 2;
}

struct Case {
    Ring a, b;
};

Case MakeCase(int shape, int n) {
    if (shape == 0) return Case{Star(n, 12345u + n, 0, 0), Star(n, 777u + n, 4000, 2500)};
    return Case{Room(n, 4242u + n, 0, 0), Room(n, 99u + n, 3000, -1500)};
}

const int kFlags[] = {kPolyUnion, kPolyIntersection, kPolySecondMinusFirst};
const ClipperLib::ClipType kClip[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                      ClipperLib::ctDifference};

// Ours; the difference A - B is "the second minus the first" with B given first.
double Ours(const Case& c, int op, VLIST& out) {
    out.Clear();
    const Ring& first = op == 2 ? c.b : c.a;
    const Ring& second = op == 2 ? c.a : c.b;
    POINT2D::Polygon_Boolean(first.data(), int(first.size()), second.data(), int(second.size()),
                             &out, kFlags[op]);
    double area = 0;
    for (int k = 0; k < out.clusters.count; ++k) {
        int32_t m = 0;
        const auto* p = static_cast<const POINT2D*>(out.UseCluster(k, &m));
        area += RingArea(p, m);
    }
    return std::fabs(area);
}

double Clip(const ClipperLib::Path& a, const ClipperLib::Path& b, int op,
            ClipperLib::Paths& solution) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    clipper.Execute(kClip[op], solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : solution)
        area += ClipperLib::Area(p); // holes count negative
    return std::fabs(area);
}

template <class F> double MicrosPerCall(F&& f) {
    using Clock = std::chrono::steady_clock;
    int reps = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        f();
        ++reps;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(200) || reps < 3);
    return std::chrono::duration<double, std::micro>(now - start).count() / reps;
}

void BM_PolygonBoolean(benchmark::State& state) {
    const int shape = int(state.range(0)), n = int(state.range(1)), op = int(state.range(2));
    const Case c = MakeCase(shape, n);
    VLIST out;
    out.Create(8, int(sizeof(POINT2D)), 64);
    const ClipperLib::Path pa = ToClipper(c.a), pb = ToClipper(c.b);
    ClipperLib::Paths solution;

    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(c, op, out));

    const double areaOurs = Ours(c, op, out);
    const double rings = out.clusters.count;
    const double areaClipper = Clip(pa, pb, op, solution);
    const double usOurs = MicrosPerCall([&] { benchmark::DoNotOptimize(Ours(c, op, out)); });
    const double usClipper =
        MicrosPerCall([&] { benchmark::DoNotOptimize(Clip(pa, pb, op, solution)); });
    state.counters["ours_us"] = usOurs;
    state.counters["clipper_us"] = usClipper;
    state.counters["ratio"] = usOurs / usClipper;
    state.counters["rings"] = rings;
    state.counters["clipper_rings"] = double(solution.size());
    state.counters["area_ours"] = areaOurs;
    state.counters["area_clipper"] = areaClipper;
    out.Destroy();
}

void BM_Clipper(benchmark::State& state) {
    const int shape = int(state.range(0)), n = int(state.range(1)), op = int(state.range(2));
    const Case c = MakeCase(shape, n);
    const ClipperLib::Path pa = ToClipper(c.a), pb = ToClipper(c.b);
    ClipperLib::Paths solution;
    for (auto _ : state)
        benchmark::DoNotOptimize(Clip(pa, pb, op, solution));
}

// shape 0 star, 1 room; vertices; op 0 union, 1 intersection, 2 difference
void Args(benchmark::internal::Benchmark* b) {
    for (int shape : {0, 1})
        for (int n : {10, 100, 1000})
            for (int op : {0, 1, 2})
                b->Args({shape, n, op});
    b->ArgNames({"room", "n", "op"});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_PolygonBoolean)->Apply(Args);
BENCHMARK(BM_Clipper)->Apply(Args);
