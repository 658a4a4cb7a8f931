// The decor rebuild of 3D entries: which parts are rebuilt and which are left alone, the marks
// and the built flag, layer 1 of the parts, the decor part groups of flat decor mode, and the
// invalidation of all decor.
#include "tests/engine/view/decor_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using decortest::DecorRun;
using decortest::DecorTest;

constexpr uint8_t kOldClass = 99; // marks layer-1 content that a rebuild must replace

class DecorBuild : public DecorTest {
  protected:
    // Gives a part one layer-1 primitive of class kOldClass, as a former build would have.
    void PutOldLayer1(int part) {
        SCENE2DSCRATCH aside;
        ASSERT_NE(aside.store, nullptr);
        DRAWPRIM d;
        d.Init(1);
        d.colourClass = kOldClass;
        const POINT2D pts[2] = {{0, 0}, {10, 10}};
        ASSERT_EQ(aside.store->AddLastEntryPrimitive(&d, pts, 2), 1);
        ASSERT_EQ(s->PutEntryFromScene2D(part, aside.store, 1), 1);
    }
    bool HasOldLayer1(int part) const {
        for (const auto& g : Layer1(part))
            if (g.prim.colourClass == kOldClass) return true;
        return false;
    }
};

// An entry without parts, or a rank outside the 3D entries, returns 1 at once and reports
// nothing built.
TEST_F(DecorBuild, EntryWithoutPartsReturnsAtOnce) {
    AddEntry(); // entries 0 and 1 hold no parts
    for (const int rank : {0, 1, -1, 2, 1000}) {
        SCOPED_TRACE(rank);
        int built = -1;
        DecorRun r;
        r.rank = rank;
        EXPECT_EQ(RunDecor(r, &built), 1);
        EXPECT_EQ(built, 0);
    }
    EXPECT_EQ(s->GetEntryNb(), 0);
    EXPECT_EQ(s->layer1.clusters.count, 0);
}

// Every visited part loses its mark; a part is rebuilt (its former layer 1 replaced, *built
// 1) only when it is marked, has points and is neither a light nor a snap face, nor, outside
// flat decor mode, outside the view or a back face.
TEST_F(DecorBuild, WhichPartsAreRebuilt) {
    struct Case {
        const char* name;
        int32_t set;
        int32_t clear;
        bool flat;
        bool rebuilt;
    };
    const Case cases[] = {
        {"marked", 0, 0, false, true},
        {"up to date", 0, kPartDecorToBuild, false, false},
        {"light", kPartLight, 0, false, false},
        {"inner snap face", kPartSnapInner, 0, false, false},
        {"outer snap face", kPartSnapOuter, 0, true, false},
        {"outside the view", kPartOutside, 0, false, false},
        {"back face", kPartBackFace, 0, false, false},
        {"outside the view, flat", kPartOutside, 0, true, true},
        {"back face, flat", kPartBackFace, 0, true, true},
        {"marked, flat", 0, 0, true, true},
    };
    const int drawing = Fronts(1);
    BuildFronts(drawing);
    const int part = PartIndexes(0)[0];
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PutOldLayer1(part);
        SetPartFlags(part, k.set | kPartDecorToBuild);
        if (k.clear) SetPartFlags(part, 0, k.clear);
        if (k.flat)
            s->flags |= kStoreFlatDecor;
        else
            s->flags &= ~kStoreFlatDecor;
        int built = -1;
        EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
        EXPECT_EQ(built, k.rebuilt ? 1 : 0);
        EXPECT_EQ(HasOldLayer1(part), !k.rebuilt);
        EXPECT_EQ(PartFlags(part) & kPartDecorToBuild, 0);
        EXPECT_EQ(s->HasDecorToRebuild(), 0);
        SetPartFlags(part, 0, k.set);
    }
    s->flags &= ~kStoreFlatDecor;
}

// A part without points is left alone; a part that is not a decor part loses its layer-1
// primitives; the layer-1 list gets the clusters of the parts it lacks.
TEST_F(DecorBuild, PartsWithoutPointsAndPartsWithoutDecor) {
    const int plain = AddFace({e3d::P(0, 0, 0), e3d::P(100, 0, 0), e3d::P(100, 0, 100)});
    ENTRY3DPART empty = e3d::NewPart(kPartDecor | kPartDecorToBuild);
    ASSERT_EQ(s->AddEntry3DPart(&empty, 0), 1);
    const int pointless = s->GetEntryNb() - 1;
    const DRAWPRIM face = e3d::FacePrimitive(RGB(1, 2, 3));
    ASSERT_EQ(s->AddLastEntryPrimitive3D(&face, nullptr, 0), 1);
    SetPartFlags(pointless, kPartDecor | kPartDecorToBuild);
    PutOldLayer1(plain);
    PutOldLayer1(pointless);

    int built = -1;
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(Layer1Count(plain), 0) << "not a decor part";
    EXPECT_TRUE(HasOldLayer1(pointless)) << "left alone";
    EXPECT_EQ(PartFlags(pointless) & kPartDecorToBuild, 0);
    EXPECT_EQ(s->points1.clusters.count, 1) << "the plain part's points went with it";

    // A store whose layer 1 was dropped gets a cluster per part again.
    s->layer1.RemoveClusters(0, s->layer1.clusters.count);
    s->points1.Clear();
    SetPartFlags(pointless, kPartDecorToBuild);
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    EXPECT_EQ(s->layer1.clusters.count, 2);
}

// In flat decor mode a rebuild replaces the entry's decor part groups (the 3D blocks that
// the decor called before) with those it makes; a run that rebuilds nothing keeps them.
TEST_F(DecorBuild, FlatRebuildReplacesTheDecorPartGroups) {
    const int drawing = Fronts(1);
    BuildFronts(drawing);
    const int knob = Drawing("knob");
    Add(knob, Points(15, FrontRect()));
    {
        // A former decor call's block, put in as the decor builder puts it.
        SCENE2DSCRATCH calls(uint16_t(kStore3D), 1.0);
        ASSERT_NE(calls.store, nullptr);
        b3d::Request r;
        r.drawing = knob;
        r.L = r.P = r.H = 40;
        ASSERT_EQ(Build(r, calls.store), 1);
        ASSERT_EQ(s->PutEntry3DFromScene2D(0, calls.store, 1), 1);
    }
    ASSERT_EQ(Parts(0).size(), 2u);
    ASSERT_EQ(Groups(0).size(), 2u);
    const int door = PartIndexes(0)[0];
    s->flags |= kStoreFlatDecor;

    SetPartFlags(door, 0, kPartDecorToBuild);
    int built = -1;
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(Parts(0).size(), 2u) << "nothing rebuilt, the knob stays";

    SetPartFlags(door, kPartDecorToBuild);
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    EXPECT_EQ(built, 1);
    const auto groups = Groups(0);
    ASSERT_EQ(groups.size(), 1u) << "the door has no call: the knob went";
    EXPECT_EQ(+groups[0].drawing, drawing);
    EXPECT_EQ(Parts(0).size(), 1u);
    s->flags &= ~kStoreFlatDecor;
}

// Invalidating all decor marks every decor part of every 3D entry and only those; the store
// has decor to rebuild until each entry's decor is rebuilt.
TEST_F(DecorBuild, InvalidateAllAndDecorToRebuild) {
    EXPECT_EQ(s->HasDecorToRebuild(), 0) << "no parts";
    BuildFronts(Fronts(2));
    AddEntry();
    const int plain = AddFace({e3d::P(0, 0, 0), e3d::P(100, 0, 0), e3d::P(100, 0, 100)});
    AddEntry();
    b3d::Request r;
    r.drawing = Fronts(1);
    ASSERT_EQ(Build(r), 1);
    const std::vector<int> decor = {PartIndexes(0)[0], PartIndexes(0)[1], PartIndexes(2)[0]};
    EXPECT_EQ(s->HasDecorToRebuild(), 1) << "new decor parts come marked";

    for (const int rank : {0, 1, 2}) {
        DecorRun run;
        run.rank = rank;
        EXPECT_EQ(RunDecor(run), 1);
        EXPECT_EQ(s->HasDecorToRebuild(), rank == 2 ? 0 : 1) << rank;
    }
    s->InvalidateAllEntriesDecor();
    EXPECT_EQ(s->HasDecorToRebuild(), 1);
    for (const int part : decor)
        EXPECT_NE(PartFlags(part) & kPartDecorToBuild, 0) << part;
    EXPECT_EQ(PartFlags(plain) & kPartDecorToBuild, 0);

    // One mark anywhere is enough.
    for (const int part : decor)
        SetPartFlags(part, 0, kPartDecorToBuild);
    EXPECT_EQ(s->HasDecorToRebuild(), 0);
    SetPartFlags(decor.back(), kPartDecorToBuild);
    EXPECT_EQ(s->HasDecorToRebuild(), 1);
}

} // namespace
