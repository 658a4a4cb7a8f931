// Pointing at the parts of a projected 3D entry: vertices without repeats, points inside,
// the parts under the cursor and the next one in drawing order, and rectangles.
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/geometry/rect2d.h"
#include "engine/model/view/entry3d_hidden.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using e3d::P;

class Pick3D : public e3d::Store3DTest {
  protected:
    // A 1000 mm box seen from the front and above: its front (part 2) and top (part 1) show.
    void SetUp() override {
        e3d::Store3DTest::SetUp();
        box = AddBox(P(-500, 0, 0), P(500, 1000, 1000));
        LookAlongY(0, -4000, 1500);
    }
    void Sorted() { ASSERT_EQ(orvex::SortHiddenFaces(s, 0, nullptr), 1); }
    // The view point of a scene point for the fixture's eye.
    static POINT2D View(int32_t x, int32_t y, int32_t z) {
        const double f = 16000 / std::tan(geom::kPi / 6);
        const double d = double(y) + 4000;
        return POINT2D{int32_t(std::lround(x * f / d)), int32_t(std::lround((z - 1500) * f / d))};
    }
    std::vector<int32_t> Pointed(const POINT2D& p, int indexMode) {
        Items<int32_t> out(8);
        EXPECT_EQ(s->ListPointedParts(box, &p, &out.list, indexMode), 1);
        return out.All();
    }
    int box = 0;
    static constexpr int kTop = 1, kFront = 2, kBack = 3;
};

TEST_F(Pick3D, QueriesOnAStoreOutOfDateAnswerNothingOrProjectFirst) {
    const POINT2D centre = View(0, 0, 500);
    // Not projected yet: these answer nothing.
    EXPECT_EQ(s->IsPoint2DInEntry3D(box, &centre, 1), 0);
    EXPECT_TRUE(Pointed(centre, 1).empty());
    EXPECT_EQ(s->GetNextPointedEntry(box, &centre, -1, 1, 0), -1);
    const RECT2D all{-16000, -16000, 16000, 16000};
    EXPECT_EQ(s->IsEntry3DInRect2D(box, &all), 0);
    // These project first.
    EXPECT_EQ(s->IsEntry3DPointed(box, &centre, 0), 1);
    EXPECT_EQ(+s->flags & kStoreProjectionOld, 0);
    EXPECT_EQ(s->IsPoint2DInEntry3D(box, &centre, 1), 1);
    EXPECT_EQ(s->IsEntry3DInRect2D(box, &all), 1);
}

TEST_F(Pick3D, TheVerticesOfAllPartsAreAddedOnce) {
    Items<POINT2D> points(8);
    ASSERT_EQ(s->AddEntry3DVerticesUnic(box, &points.list, 0, 0), 1);
    // Eight corners, each shared by three faces.
    EXPECT_EQ(points.Count(), 8);
    const std::vector<POINT2D> all = points.All();
    for (int32_t x : {-500, 500})
        for (int32_t y : {0, 1000})
            for (int32_t z : {0, 1000})
                EXPECT_NE(std::find(all.begin(), all.end(), View(x, y, z)), all.end())
                    << x << " " << y << " " << z;
    // A tolerance as wide as the box's view merges everything into the first point.
    Items<POINT2D> merged(8);
    ASSERT_EQ(s->AddEntry3DVerticesUnic(box, &merged.list, 20000, 20000), 1);
    EXPECT_EQ(merged.Count(), 1);
    // A hidden part gives nothing.
    Items<POINT2D> none(8);
    ASSERT_EQ(s->SetEntriesStateBits(0, 6, kEntryNotShown, 1), 1);
    ASSERT_EQ(s->AddEntry3DVerticesUnic(box, &none.list, 0, 0), 1);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(Pick3D, PointedPartsAreListedByIndexOrByComponentLink) {
    Sorted();
    // The front face's centre: inside the front and the back face, seen through the box.
    const POINT2D centre = View(0, 0, 500);
    EXPECT_EQ(Pointed(centre, 1), (std::vector<int32_t>{kBack, kFront}));
    // Links: only parts that have one.
    static_cast<ENTRY3DPART*>(s->parts.items.UseItem(kFront))->link = 7;
    EXPECT_EQ(Pointed(centre, 0), (std::vector<int32_t>{7}));
    // Outside the box's view.
    const POINT2D away{15000, 15000};
    EXPECT_TRUE(Pointed(away, 1).empty());
    EXPECT_EQ(s->IsEntry3DPointed(box, &away, 0), 0);
    EXPECT_EQ(s->GetNextPointedEntry(box, &away, -1, 1, 1), -1);
}

TEST_F(Pick3D, TheNextPointedPartFollowsTheDrawOrderOrTheList) {
    Sorted();
    // A point of the top face, seen in front of the back face's outline.
    const POINT2D top = View(0, 500, 1000);
    const std::vector<int32_t> pointed = Pointed(top, 1);
    ASSERT_GE(pointed.size(), 2u);
    // By draw order: the part drawn last, then again from the top since none is drawn
    // before it among those pointed (the back faces are not drawn).
    EXPECT_EQ(s->GetNextPointedEntry(box, &top, -1, 1, 1), kTop);
    EXPECT_EQ(s->GetNextPointedEntry(box, &top, kTop, 1, 1), kTop);
    // By list: the item after the previous one, wrapping, the first for an unknown one.
    EXPECT_EQ(s->GetNextPointedEntry(box, &top, -1, 1, 0), pointed[0]);
    EXPECT_EQ(s->GetNextPointedEntry(box, &top, pointed[0], 1, 0), pointed[1]);
    EXPECT_EQ(s->GetNextPointedEntry(box, &top, pointed.back(), 1, 0), pointed[0]);
}

TEST_F(Pick3D, TheNextPointedPartGoesBackThroughTheDrawOrder) {
    // A second face in front of the box's top, in the same 3D entry.
    const e3d::Points3D panel{P(-200, -500, 800), P(-200, -500, 1300), P(200, -500, 1300),
                              P(200, -500, 800)};
    const int front = AddFace(panel, RGB(0, 0, 200));
    Sorted();
    const POINT2D p = View(0, -500, 1000);
    ASSERT_EQ(s->IsEntry3DPointed(box, &p, 0), 1);
    const int first = s->GetNextPointedEntry(box, &p, -1, 1, 1);
    EXPECT_EQ(first, front) << "drawn last";
    const int second = s->GetNextPointedEntry(box, &p, first, 1, 1);
    EXPECT_NE(second, front);
    EXPECT_NE(second, -1);
    // Below the last drawn one there is nothing more: from the top again.
    int last = second, guard = 0;
    while (guard++ < 10) {
        const int next = s->GetNextPointedEntry(box, &p, last, 1, 1);
        if (next == front) break;
        last = next;
    }
    EXPECT_LT(guard, 10);
}

TEST_F(Pick3D, AnEntryLiesInARectangleWhenAllItsProjectedPartsDo) {
    Sorted();
    struct Case {
        const char* name;
        RECT2D rect;
        int expected;
    };
    // Every projected part counts, those facing away too: the bounds of all eight corners.
    RECT2D box2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t x : {-500, 500})
        for (int32_t y : {0, 1000})
            for (int32_t z : {0, 1000}) {
                const POINT2D v = View(x, y, z);
                box2D.xmin = std::min(box2D.xmin, v.x);
                box2D.ymin = std::min(box2D.ymin, v.y);
                box2D.xmax = std::max(box2D.xmax, v.x);
                box2D.ymax = std::max(box2D.ymax, v.y);
            }
    const RECT2D& b = box2D;
    const Case cases[] = {
        {"whole view", {-16000, -16000, 16000, 16000}, 1},
        {"exactly the box's view bounds", b, 1},
        {"one unit short on the left", {b.xmin + 1, b.ymin, b.xmax, b.ymax}, 0},
        {"one unit short at the top", {b.xmin, b.ymin, b.xmax, b.ymax - 1}, 0},
        {"elsewhere", {10000, 10000, 12000, 12000}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->IsEntry3DInRect2D(box, &c.rect), c.expected) << c.name;
    // Parts not drawn do not count: with all but the front face hidden, its bounds suffice.
    ASSERT_EQ(s->SetEntriesStateBits(0, 6, kEntryHidden, 1), 1);
    ASSERT_EQ(s->SetEntriesStateBits(kFront, 1, kEntryHidden, 0), 1);
    const POINT2D lo = View(-500, 0, 0), hi = View(500, 0, 1000);
    const RECT2D frontOnly{lo.x, lo.y, hi.x, hi.y};
    EXPECT_EQ(s->IsEntry3DInRect2D(box, &frontOnly), 1);
    const RECT2D short1{lo.x, lo.y, hi.x - 1, hi.y};
    EXPECT_EQ(s->IsEntry3DInRect2D(box, &short1), 0);
    // With every part hidden, nothing is drawn and the entry is in no rectangle.
    ASSERT_EQ(s->SetEntriesStateBits(kFront, 1, kEntryHidden, 1), 1);
    EXPECT_EQ(s->IsEntry3DInRect2D(box, &frontOnly), 0);
    // An entry without parts is in no rectangle.
    AddEntry();
    const RECT2D all{-16000, -16000, 16000, 16000};
    EXPECT_EQ(s->IsEntry3DInRect2D(box + 1, &all), 0);
}

} // namespace
