// Walls and the objects they host: the opening records a wall's rebuild takes.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One opening of a wall (an item of the list orvex::GetWallOpenings makes). It lives only in
// memory while the wall is rebuilt and is never saved; the 3D point runs of the opening are
// kept as indexes into the store's point clusters, never as addresses.
struct WALLOPENING {
    int32_t rank;     // the opening's rank in the object list
    int32_t distance; // from the wall's reference start to the opening's near edge
    int32_t width;    // scene units
    int32_t kind;     // 1 door, 2 window, 3 passage
    int32_t side;     // 1 when the opening faces the wall's other side
    struct {
        int32_t cluster; // first point cluster of the run, -1 none
        int32_t first;   // first point in it
        int32_t count;   // number of points
    } runs[2];           // filled when the wall's 3D entry links its openings' points
};

#pragma pack(pop)

static_assert(sizeof(WALLOPENING) == 44);
static_assert(offsetof(WALLOPENING, runs) == 20);
