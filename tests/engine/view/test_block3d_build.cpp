// 3D entries from catalogue blocks.
#include "tests/engine/view/block3d_fixture.h"

namespace {

// Checks that the block fixture can make a catalogue drawing with one primitive and starts with no
// 3D parts.
class Block3DBuild : public b3d::Block3DTest {};

TEST_F(Block3DBuild, FixtureMakesDrawings) {
    const int d = Drawing("Box");
    Add(d, Points(15, FrontRect()));
    EXPECT_EQ(c()->UseList(34)->count, 1);
    EXPECT_EQ(s->GetEntry3DNb(), 1);
    EXPECT_TRUE(Parts().empty());
}

} // namespace
