// A scene for the interactive renderer's tests: the photo renderer tests' fake scene and
// table (ok_test_scene.h) with what the interactive renderer's table adds, the renderer
// textures of the texture records and the overlay, each answer open to spoiling.
#pragma once

#include "platform/outside/d3/d3.h"
#include "tests/platform/outside/ok_test_scene.h"

#include <string>
#include <vector>

extern "C" {
int d3_SetReader(const D3READER* reader);
int d3_CreateDevice(HWND window);
void d3_ReleaseDevice();
void d3_DrawInWindow(const void* scene, int drawingFlags, HWND window);
int d3_DrawInFile(const void* scene, int drawingFlags, int width, int height, const char* file);
int d3_DrawInDibSection(const void* scene, int drawingFlags, HBITMAP section);
uint32_t d3_CreateTextureFromFile(int file);
uint32_t d3_CreateTextureFromFileInMemory(const void* image, int size);
void d3_ReleasePointer(uint32_t* texture, int one);
int di_GetState(void* state);
}

namespace d3test {

struct Polyline {
    std::vector<int32_t> xy;
};

struct Extra {
    std::vector<uint32_t> handles; // renderer texture of each texture record
    int handleCount = -1;          // a count to announce in place of the real one
    bool unknownHandles = false;
    uint32_t overlayColour = 0;
    float overlayWidth = 1;
    std::vector<Polyline> overlay;
    bool unknownOverlay = false;
    int overlayStops = 0;   // polylines after which the sink answered 0
    int hugeRun = 0;        // > 0: one run of that many triangles announced first
    int hugeRunAnswer = -1; // what the sink answered to it
};

inline Extra& More() {
    static Extra extra;
    return extra;
}

inline int ReadTextureHandles(const void* scene, uint32_t* out, int max) {
    Extra& e = More();
    if (scene != oktest::SceneAddress() || e.unknownHandles) return -1;
    for (int i = 0; i < max && size_t(i) < e.handles.size(); ++i)
        out[i] = e.handles[size_t(i)];
    return e.handleCount >= 0 ? e.handleCount : int(e.handles.size());
}

inline int ReadOverlay(const void* scene, uint32_t* colour, float* width, D3POLYLINESINK sink,
                       void* context) {
    Extra& e = More();
    if (scene != oktest::SceneAddress() || e.unknownOverlay) return -1;
    *colour = e.overlayColour;
    *width = e.overlayWidth;
    int given = 0;
    for (const Polyline& p : e.overlay) {
        ++given;
        if (!sink(context, p.xy.data(), int(p.xy.size() / 2))) {
            ++e.overlayStops;
            break;
        }
    }
    return given;
}

// The photo table's triangles, after a run announced larger than any scene may be when asked.
inline int ReadTrianglesWithHugeRun(const void* scene, PHOTOTRIANGLESINK sink, void* context) {
    Extra& e = More();
    if (scene == oktest::SceneAddress() && e.hugeRun > 0) {
        static const PHOTOTRIANGLE one{};
        e.hugeRunAnswer = sink(context, &one, e.hugeRun);
    }
    return oktest::ReadTriangles(scene, sink, context);
}

inline const PHOTOREADER* PhotoTable() {
    static PHOTOREADER photo = [] {
        PHOTOREADER p = oktest::Table();
        p.ReadTriangles = ReadTrianglesWithHugeRun;
        return p;
    }();
    return &photo;
}

inline D3READER Table() {
    D3READER r{};
    r.version = kD3ReaderVersion;
    r.size = int32_t(sizeof(D3READER));
    r.photo = PhotoTable();
    r.ReadTextureHandles = ReadTextureHandles;
    r.ReadOverlay = ReadOverlay;
    return r;
}

// A packed DIB: the info header, a colour table of `colours` entries (0xRRGGBB) and the rows
// as given (already padded and in the order the height's sign says).
inline std::string PackedDib(int width, int height, int bits, const std::vector<uint32_t>& colours,
                             const std::string& rows, uint32_t compression = 0,
                             uint32_t colorsUsed = 0) {
    std::string d(40, '\0');
    auto put = [&d](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            d[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    put(0, 40, 4);
    put(4, uint32_t(width), 4);
    put(8, uint32_t(height), 4);
    put(12, 1, 2);
    put(14, uint32_t(bits), 2);
    put(16, compression, 4);
    put(32, colorsUsed, 4);
    for (uint32_t c : colours) {
        d += char(c & 0xFF);
        d += char((c >> 8) & 0xFF);
        d += char((c >> 16) & 0xFF);
        d += '\0';
    }
    return d + rows;
}

} // namespace d3test
