#include "engine/resources/bitmaps.h"
#include "engine/base/module.h"
#include "platform/user/bitmap_resource.h"

namespace orvex {

namespace {

// '#' is a black pixel (a pattern brush paints it in the DC's text colour), '.' a white one
// (the background colour).
struct Picture {
    const char* name;
    const char* rows[8];
};

constexpr Picture kPictures[] = {
    // Greyed pictures of disabled buttons: every other pixel.
    {"Grayed", {".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
                ".#.#.#.#", "#.#.#.#."}},
    // The face around a pressed disabled button: the same checkerboard.
    {"Grayed2", {".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
                 ".#.#.#.#", "#.#.#.#."}},
    // Shadows cast on the plan: one pixel in four, staggered so that no lines show.
    {"shadow", {"#...#...", "........", "..#...#.", "........", "#...#...", "........",
                "..#...#.", "........"}},
};

} // namespace

int RegisterEngineBitmaps() {
    int n = 0;
    for (const Picture& p : kPictures) {
        platform::ui::MonoImage image;
        image.width = 8;
        image.height = 8;
        for (const char* row : p.rows)
            for (int x = 0; x < 8; ++x)
                image.pixels.push_back(row[x] == '#' ? 0 : 1);
        if (platform::ui::RegisterBitmap(EngineModule(), p.name, image)) ++n;
    }
    return n;
}

} // namespace orvex
