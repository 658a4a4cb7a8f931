// What the view benchmarks of a demo kitchen share: the view placed as the desktop program
// places it, and a DIB section selected into a memory DC to draw it into.
#pragma once

#include "bench/bench_kitchen.h"

#include "engine/base/dibsection.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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
    if (!orvex::GetIncludingRect2D(s, &all)) return false;
    s->room = POINT3D{all.xmax - all.xmin, all.ymax - all.ymin, 2500, 0};
    s->elevationWidth = 1000; // a new scene's depth of a wall's elevation
    kitchen.ColourPlanOutlines();
    orvex::SetDrawMode(s, drawMode);
    if (s->viewMode == 1) {
        const int wall = BenchFirstWall(s);
        if (wall < 0 || !orvex::SetElevationViewFromObject(s, wall, 0)) return false;
    } else if (s->viewMode == 2) {
        orvex::SetTheBestObserver(s);
    }
    if (s->viewMode != 0 && (s->store3D.flags & kStoreProjectionOld))
        s->store3D.Observe(HDC(0), nullptr);
    return orvex::SetZoom(s, s->viewMode, 0x04) != 0;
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
        const int built = read == 0 ? orvex::BuildAllObjects(s, 0, 0, 0) : -1;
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

// Draws a placed view (0 the plan, 2 the elevation, 4 the perspective with hidden faces
// projected and ordered again each time, as a move of the observer asks, 5 the realist view
// with its decor, hidden faces and shadows built again each time) into a picture of the size
// given, once per round of the benchmark. The kitchen's display flags are as they were
// afterwards.
inline void BenchDrawView(benchmark::State& state, BenchRoomScene& kitchen, int view, int width,
                          int height) {
    // The 3D view's display bit that asks for the realist view (decor and shadows).
    constexpr uint32_t kDisplayRealist = 0x10000;
    const bool realist = view == 5;
    const int drawMode = realist ? 4 : view;
    if (!BenchPlaceView(kitchen, drawMode)) {
        state.SkipWithError("the demo kitchen or its view cannot be set");
        return;
    }
    BenchTarget target(width, height);
    if (!target.Ok()) {
        state.SkipWithError("no DIB section");
        return;
    }
    SCENE* s = kitchen.s;
    const uint32_t formerFlags = s->drawFlags[2];
    if (realist) s->drawFlags[2] |= kDisplayRealist;
    const RECT image{0, 0, width, height};
    for (auto _ : state) {
        if (drawMode == 4) s->store3D.flags |= kStoreProjectionOld | kStoreOrderOld;
        if (realist) {
            s->store3D.flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
            s->store3D.InvalidateEntries3DDecor(0, s->store3D.GetEntry3DNb());
        }
        SaveDC(target.dc);
        orvex::SetupDC(s, target.dc, &image, 0, 0);
        if (orvex::Draw(s, target.dc, 0, drawMode, nullptr, 0, nullptr) != 0)
            state.SkipWithError("the drawing failed");
        RestoreDC(target.dc, -1);
    }
    s->drawFlags[2] = formerFlags;
}

// A folder of this process for a benchmark's files, removed at the end.
struct BenchFolder {
    explicit BenchFolder(const std::string& name) {
        std::error_code ec;
        path = std::filesystem::temp_directory_path(ec) /
               (name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(path, ec);
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string File(const std::string& file) const { return (path / file).string(); }
    std::filesystem::path path;
};
