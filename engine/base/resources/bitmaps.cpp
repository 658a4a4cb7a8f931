#include "engine/base/resources/bitmaps.h"
#include "engine/base/module.h"
#include "platform/user/bitmap_resource.h"

#include <cstring>
#include <initializer_list>

namespace orvex {

namespace {

// '#' is a black pixel (a pattern brush paints it in the DC's text colour), '.' a white one
// (the background colour).
struct Picture {
    const char* name;
    std::initializer_list<const char*> rows; // of equal length
};

// clang-format off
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
    // The check boxes of checked list entries, 13 x 13: a framed box with its tick, and the
    // same inverted for a selected entry.
    {"CB", {"#############",
            "#...........#",
            "#...........#",
            "#.........#.#",
            "#........##.#",
            "#.#.....###.#",
            "#.##...###..#",
            "#.###.###...#",
            "#..#####....#",
            "#...###.....#",
            "#....#......#",
            "#...........#",
            "#############"}},
    {"CBSEL", {".............",
               ".###########.",
               ".###########.",
               ".#########.#.",
               ".########..#.",
               ".#.#####...#.",
               ".#..###...##.",
               ".#...#...###.",
               ".##.....####.",
               ".###...#####.",
               ".####.######.",
               ".###########.",
               "............."}},
};
// clang-format on

} // namespace

int RegisterEngineBitmaps() {
    int n = 0;
    for (const Picture& p : kPictures) {
        platform::ui::MonoImage image;
        image.width = int(std::strlen(*p.rows.begin()));
        image.height = int(p.rows.size());
        for (const char* row : p.rows)
            for (int x = 0; x < image.width; ++x)
                image.pixels.push_back(row[x] == '#' ? 0 : 1);
        if (platform::ui::RegisterBitmap(EngineModule(), p.name, image)) ++n;
    }
    return n;
}

} // namespace orvex
