// Selecting path points by clicks that redraw the selection as they go: the next and the
// previous point wrap at the ends of an open path and of a loop, additive clicks toggle.
#include "../scene/scene_test_util.h"

#include "engine/geometry/rect2d.h"
#include "engine/model/edit/path_drawing.h"
#include "engine/model/scene/scene_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

POINT3D P(int32_t x, int32_t y, int32_t z = 0, uint8_t props = 0) {
    return POINT3D{x, y, z, int16_t(props << 8)};
}

class ScenePaths : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(s->NewPath(), 1);
    }
    int Add(std::vector<POINT3D> pts) {
        EXPECT_EQ(s->AddPath(nullptr, pts.data(), int(pts.size())), 1);
        return s->NbPath() - 1;
    }
};

TEST_F(ScenePaths, ClickNextAndPreviousWrap) {
    const int open = Add({P(0, 0), P(10, 0), P(20, 0, 0, 1)});
    EXPECT_EQ(orvex::SelPathPoint(s, open, -2, 0, 0, 0), s->NbPath());
    EXPECT_EQ(s->IsPathPointSelected(open, 0), 1) << "after the last of an open path: 0";
    EXPECT_EQ(s->PathNbSelPoint(open), 1);
    orvex::SelPathPoint(s, open, -3, 0, 0, 0);
    EXPECT_EQ(s->IsPathPointSelected(open, 2), 1) << "before 0 of an open path: count - 1";
    const int loop = Add({P(0, 0, 0, 1), P(10, 0), P(10, 10), P(0, 0)});
    orvex::SelPathPoint(s, loop, -3, 0, 0, 0);
    EXPECT_EQ(s->IsPathPointSelected(loop, 2), 1) << "before 0 of a loop: count - 2";
    orvex::SelPathPoint(s, loop, 3, 0, 0, 0);
    orvex::SelPathPoint(s, loop, -2, 0, 0, 0);
    EXPECT_EQ(s->IsPathPointSelected(loop, 1), 1) << "after the last of a loop: 1";
    // -1 only deselects; additive keeps the others and toggles.
    EXPECT_EQ(orvex::SelPathPoint(s, loop, -1, 1, 0, 0), 1);
    EXPECT_EQ(s->IsPathPointSelected(loop, 1), 1);
    orvex::SelPathPoint(s, loop, 2, 1, 0, 0);
    EXPECT_EQ(s->PathNbSelPoint(loop), 2);
    orvex::SelPathPoint(s, loop, 2, 1, 0, 0);
    EXPECT_EQ(s->PathNbSelPoint(loop), 1);
    orvex::SelPathPoint(s, loop, -1, 0, 0, 0);
    EXPECT_EQ(s->NbSelPath(), 0);
}

TEST_F(ScenePaths, RectangleSelectionDrawnClearsTheOthersUnlessAdded) {
    const int p = Add({P(0, 0), P(10, 0), P(10, 10), P(0, 0)});
    const int other = Add({P(100, 100), P(110, 100)});
    s->SelPointInPath(other, 0, 1);
    const RECT2D r{-5, -5, 11, 5};
    // Added to the selection, the other path's point stays selected.
    EXPECT_EQ(orvex::SelPointPathInRect2D(s, p, &r, 1, 0, HDC(0)), 3);
    EXPECT_EQ(s->PathNbSelPoint(other), 1);
    // Not added, the selection starts again: both ends of the loop are counted; once only they
    // are selected, the last keeps it.
    EXPECT_EQ(orvex::SelPointPathInRect2D(s, p, &r, 0, 0, HDC(0)), 3);
    EXPECT_EQ(s->PathNbSelPoint(other), 0);
    s->SelPointInPath(p, 1, 0);
    EXPECT_EQ(s->PathNbSelPoint(p), 2);
    EXPECT_EQ(s->IsPathLooped(p), 1);
    EXPECT_EQ(s->IsPathPointSelected(p, 3), 1);
}

} // namespace
