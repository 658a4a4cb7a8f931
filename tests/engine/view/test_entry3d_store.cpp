// Keeping the lists of the 3D store in step: 3D entries and their parts added, inserted,
// emptied, removed, replaced and moved, and the state and colours set over their parts.
#include "tests/engine/view/entry3d_fixture.h"

#include "platform/kernel/heap.h"

namespace {

using namespace e3d;

class Entry3DStore : public Store3DTest {};

TEST_F(Entry3DStore, APartIsAnEntryOfTheStoreWithItsFacePointsIn3D) {
    AddEntry();
    const int part = AddFace({P(0, 0, 0), P(0, 0, 100), P(100, 0, 100), P(100, 0, 0)});
    EXPECT_EQ(part, 0);
    EXPECT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(+s->parts.items.count, 1);
    EXPECT_EQ(PartFlags(0), kPartChanged) << "a new part is flagged for the renderers";
    EXPECT_EQ(s->flags & 0x190, 0x190);
    int n = 0;
    const POINT3D* pts = s->UseEntry3DPartPoints3D(0, 0, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[2], P(100, 0, 100));
}

TEST_F(Entry3DStore, AFailedAppendOfAPartLeavesNothing) {
    AddEntry();
    ENTRY3DPART part = NewPart();
    platform::HeapInjectFailures(0, 1000);
    const int added = s->AddEntry3DPart(&part, 0);
    platform::HeapClearFailures();
    EXPECT_EQ(added, 0);
    EXPECT_EQ(+s->parts.items.count, 0);
    EXPECT_EQ(s->GetEntryNb(), 0);
}

TEST_F(Entry3DStore, TheLinkNamesTheEntrysLastPartGroup) {
    AddEntry();
    PARTGROUP groups[2] = {{-1, 0, 0, 1, 0}, {-1, 1, 1, 1, 0}};
    ASSERT_EQ(s->partGroups.AddItemsInCluster(groups, 2, 0), 1);
    ENTRY3DPART part = NewPart();
    ASSERT_EQ(s->AddEntry3DPart(&part, 1), 1);
    EXPECT_EQ(+Part(0).link, 1);
    ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
    EXPECT_EQ(+Part(1).link, -1) << "without the flag the record's link stays";
}

} // namespace
