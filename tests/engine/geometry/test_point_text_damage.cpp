// Point-list texts as damaged data gives them: long digit runs beyond 32 bits, stray signs,
// separators in any order, pieces longer than the reader's piece buffer.
#include "engine/base/list.h"
#include "engine/geometry/pointtable3d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

TEST(PointTextDamage, RandomTextsGiveOnePointPerPieceAndNoFault) {
    static const char kAlphabet[] = "0123456789999999999--++,,,;;;  \t.eXx";
    std::mt19937 rng(37);
    const size_t blocks = platform::HeapLiveBlocks();
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const size_t length = rng() % 4 == 0 ? 100 + rng() % 300 : rng() % 40;
        for (size_t i = 0; i < length; ++i)
            text.push_back(kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        SCOPED_TRACE(text);
        LIST list;
        list.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
        ASSERT_EQ(POINT3D_ListFromText(&list, text.c_str()), 1);
        // One point per ';'-separated piece; an empty text holds none.
        const int pieces = text.empty() ? 0 : int(std::count(text.begin(), text.end(), ';')) + 1;
        EXPECT_EQ(list.count, pieces);
        char out[64];
        POINT3D_ListToText(&list, out, sizeof out);
        list.Destroy();
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

} // namespace
