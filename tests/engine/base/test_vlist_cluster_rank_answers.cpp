// A cluster rank is the list's own answer: never taken from what another list (or an earlier
// look-up) found, even where damaged descriptors let two clusters hold one item.
#include "tests/engine/base/test_vlist_util.h"

using namespace vlist_test;

namespace {

using VlistRankAnswers = VlistTest;

TEST_F(VlistRankAnswers, NoAnswerDependsOnTheLookUpBefore) {
    // Cluster 2 made to overlap cluster 0: item 0 is in both.
    Fill(v, {{1, 2}, {3, 4}, {5, 6}});
    SetDescriptor(v, 2, INDEX{0, 2});
    std::vector<int> alone;
    for (int i = 0; i < 6; ++i) {
        VLIST_ResetRememberedClusterRank();
        alone.push_back(v.GetClusterRank(i, 0));
    }
    // Another list whose look-up ends on its cluster 2, then every item of this one again, after
    // each possible look-up of the other.
    VLIST w;
    w.Create(4, int(sizeof(int32_t)), 1);
    Fill(w, {{1}, {2}, {3}});
    for (int before = 0; before < 3; ++before)
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(w.GetClusterRank(before, 0), before);
            EXPECT_EQ(v.GetClusterRank(i, 0), alone[size_t(i)])
                << "item " << i << " after the other list's cluster " << before;
        }
    for (int i = 5; i >= 0; --i)
        EXPECT_EQ(v.GetClusterRank(i, 0), alone[size_t(i)]) << "item " << i << " walked back";
    w.Destroy();
}

} // namespace
