// Articles laid out in rows across a room, as the designer-kitchen test and benchmark grow
// their kitchens: side by side (dense) or 400 apart in rows 2,000 apart (sparse), a wall unit
// over the article before it; the room's depth follows the last row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// One place of the layout: the article (any record with `width` and `above`) and where it goes.
template <class Article> struct RowPlace {
    const Article* article;
    int32_t x, y;
};

template <class Article> struct RowLayout {
    std::vector<RowPlace<Article>> places;
    int32_t depth = 0; // the room's depth that holds every row with room to spare
};

// `count` places taken from `kinds` articles in turn, the first row at `firstY`, each row from
// 200 in to 200 short of `roomWidth`.
template <class Article>
RowLayout<Article> LayOutInRows(const Article* kinds, size_t kindCount, int count, bool sparse,
                                int32_t roomWidth, int32_t firstY) {
    const int32_t gap = sparse ? 400 : 0, rowStep = sparse ? 2000 : 1000;
    RowLayout<Article> out;
    int32_t x = 200, y = firstY, last = x;
    for (int k = 0; int(out.places.size()) < count; ++k) {
        const Article& a = kinds[size_t(k) % kindCount];
        if (!a.above && x + a.width > roomWidth - 200) {
            x = 200;
            y += rowStep;
        }
        out.places.push_back({&a, a.above ? last : x, y});
        if (!a.above) {
            last = x;
            x += a.width + gap;
        }
    }
    out.depth = y + rowStep + 2000;
    return out;
}

} // namespace testsupport
