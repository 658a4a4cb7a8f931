// What the view benchmarks of a demo kitchen share: the view placed as the desktop program
// places it, and a DIB section selected into a memory DC to draw it into.
#pragma once

#include "bench/bench_kitchen.h"

#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

inline int BenchFirstWall(const SCENE* s) {
    for (int rank = 0; rank < int(s->GetObjectNb()); ++rank)
        if (s->UseObject(rank)->kind == OBJTYPE_WALL) return rank;
    return -1;
}

// The view of a draw mode placed as the desktop program places it: the plan and the
// perspective (from the best observer) fitted to the whole kitchen, the elevation on the back
// wall fitted to its frame. False when the view cannot be set.
inline bool BenchPlaceView(BenchRoomScene& kitchen, int drawMode) {
    SCENE* s = kitchen.s;
    // The room the observers are placed in: the kitchen's extent, 2,500 high.
    RECT2D all{};
    s->viewMode = 0;
    if (!s->GetIncludingRect2D(&all)) return false;
    s->room = POINT3D{all.xmax - all.xmin, all.ymax - all.ymin, 2500, 0};
    s->elevationWidth = 1000; // a new scene's depth of a wall's elevation
    kitchen.ColourPlanOutlines();
    s->SetDrawMode(drawMode);
    if (s->viewMode == 1) {
        const int wall = BenchFirstWall(s);
        if (wall < 0 || !s->SetElevationViewFromObject(wall, 0)) return false;
    } else if (s->viewMode == 2) {
        s->SetTheBestObserver();
    }
    if (s->viewMode != 0 && (s->store3D.flags & kStoreProjectionOld))
        s->store3D.Observe(HDC(0), nullptr);
    return s->SetZoom(s->viewMode, 0x04) != 0;
}

// A DIB section of the size given, selected into a memory DC, released at the end.
struct BenchTarget {
    BenchTarget(int width, int height) {
        section = DIBSECTION_Create(width, height);
        dc = CreateCompatibleDC(0);
        if (section && dc) old = SelectObject(dc, section);
    }
    ~BenchTarget() {
        if (dc) {
            if (old) SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (section) DIBSECTION_Destroy(section);
    }
    BenchTarget(const BenchTarget&) = delete;
    BenchTarget& operator=(const BenchTarget&) = delete;
    bool Ok() const { return section && dc; }
    HBITMAP section = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
};

// Times the building of every object of a saved kitchen, as opening it does: each round
// reads the file into a new scene (not timed), builds it, and frees it (not timed).
inline void BenchRebuildAfterLoad(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        const int read = s->Load(file.c_str());
        state.ResumeTiming();
        const int built = read == 0 ? s->BuildAllObjects(0, 0, 0) : -1;
        state.PauseTiming();
        s->Destroy();
        std::free(s);
        state.ResumeTiming();
        if (read != 0 || built != 0) {
            state.SkipWithError(("the rebuild failed: load " + std::to_string(read) + ", build " +
                                 std::to_string(built))
                                    .c_str());
            break;
        }
    }
}
