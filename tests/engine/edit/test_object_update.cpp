// Object update and rebuild through the recording entry builders, and the store upkeep the
// builders rely on.
#include "../scene/scene_test_util.h"
#include "engine/view/drawprim.h"
#include "tests/support/entry_builders_double.h"

#include <gtest/gtest.h>

namespace {

class EntryUpkeep : public SceneTest {};

DRAWPRIM Prim(uint8_t cls) {
    DRAWPRIM p;
    p.Init(0);
    p.colourClass = cls;
    p.baseClass = cls;
    return p;
}

TEST_F(EntryUpkeep, ResetAppendsAtTheCountAndEmptiesBelow) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(st.ResetEntry(0), 1);
    ASSERT_EQ(st.ResetEntry(1), 1);
    EXPECT_EQ(st.ResetEntry(3), 0) << "a gap is refused";
    const POINT2D pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(st.AddEntryPrimitive(0, Prim(3), pts, 3), 1);
    ASSERT_EQ(st.AddEntryPrimitive(1, Prim(4), pts, 2), 1);
    ASSERT_EQ(st.AddEntryPrimitive(0, Prim(5), pts, 1), 1) << "inserted before entry 1's points";
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 2) << "entry 1's points follow both primitives of entry 0";
    EXPECT_EQ(p[1].x, 10);
    ASSERT_EQ(st.ResetEntry(0), 1);
    EXPECT_EQ(st.GetEntryNb(), 2);
    EXPECT_EQ(st.layer0.GetClusterNb(0, 0), 0);
    EXPECT_EQ(st.points0.clusters.count, 1);
}

TEST_F(EntryUpkeep, CopyOverReplacesAnEntryWithAMovedCopy) {
    SCENE2D& st = s->store2D;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(st.ResetEntry(i), 1);
    const POINT2D a[2] = {{1, 2}, {3, 4}};
    ASSERT_EQ(st.AddEntryPrimitive(0, Prim(3), a, 2), 1);
    ASSERT_EQ(st.AddEntryPrimitive(2, Prim(7), a, 1), 1);
    ASSERT_EQ(st.CopyEntryOver(1, 0, 100, 10), 1);
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(1, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(p[0].x, 101);
    EXPECT_EQ(p[1].y, 14);
    p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 1) << "the entry after it keeps its own points";
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(st.CopyEntryOver(1, 1, 0, 0), 0);
    EXPECT_EQ(st.CopyEntryOver(1, 5, 0, 0), 0);
}

TEST_F(EntryUpkeep, ClassColoursChangeOnlyTheirClassAndReportChange) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(st.ResetEntry(0), 1);
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(st.AddEntryPrimitive(0, Prim(3), a, 1), 1);
    ASSERT_EQ(st.AddEntryPrimitive(0, Prim(5), a, 1), 1);
    SPEN pens[3] = {};
    SBRUSH brushes[3] = {};
    for (int i = 0; i < 3; ++i) {
        pens[i].style = 0;
        pens[i].color = 0x0000FF;
        brushes[i].style = 0;
        brushes[i].color = 0x00FF00 + uint32_t(i);
    }
    brushes[2].style = 0xFFFF; // class 5 unset: left alone
    EXPECT_EQ(st.SetEntriesPensAndBrushes(0, 1, 3, 3, nullptr, pens, brushes), 1);
    EXPECT_EQ(st.SetEntriesPensAndBrushes(0, 1, 3, 3, nullptr, pens, brushes), 0)
        << "the same colours again change nothing";
    SPEN pen{};
    SBRUSH brush{};
    ASSERT_EQ(st.GetEntriesPenAndBrush(0, 1, 3, &pen, &brush), 1);
    EXPECT_EQ(brush.color, 0x00FF00u);
    EXPECT_EQ(pen.color, 0x0000FFu);
    ASSERT_EQ(st.GetEntriesPenAndBrush(0, 1, 5, &pen, &brush), 1);
    EXPECT_NE(brush.color, 0x00FF02u);
    EXPECT_EQ(st.GetEntriesPenAndBrush(0, 1, 9, &pen, &brush), 0);
}

TEST_F(EntryUpkeep, ThreeDEntriesOwnTheirPartsEntries) {
    SCENE2D& st = s->store3D;
    ASSERT_EQ(st.ResetEntry3D(0), 1);
    ASSERT_EQ(st.ResetEntry3D(1), 1);
    EXPECT_EQ(st.GetEntry3DNb(), 2);
    // Two parts for 3D entry 0, each one store entry.
    ENTRY3DPART part{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(st.parts.AddItemInCluster(&part, 0));
        ASSERT_EQ(st.NewEntry(), 1);
    }
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(st.AddEntryPrimitive(1, Prim(2), a, 1), 1);
    SPEN pen{};
    SBRUSH brush{};
    brush.color = 0x123456;
    EXPECT_EQ(st.SetEntries3DPensAndBrushes(0, 1, 2, 1, nullptr, &pen, &brush), 1);
    SBRUSH out{};
    ASSERT_EQ(st.GetEntries3DPenAndBrush(0, 1, 2, nullptr, &out), 1);
    EXPECT_EQ(out.color, 0x123456u);
    ASSERT_EQ(st.ResetEntry3D(0), 1);
    EXPECT_EQ(st.GetEntryNb(), 0) << "the parts' entries went with them";
    EXPECT_EQ(st.GetEntry3DNb(), 2);
    ASSERT_EQ(st.InsertEntry3D(0), 1);
    EXPECT_EQ(st.GetEntry3DNb(), 3);
    EXPECT_EQ(st.partGroups.clusters.count, 3);
}

} // namespace
