// The decor rebuild of 3D entries: which parts are rebuilt and which are left alone, the marks
// and the built flag, layer 1 of the parts, the decor part groups of flat decor mode, the
// invalidation of all decor, and which decor each decor position and frame receives.
#include "tests/engine/model/view/decor_fixture.h"

#include "engine/catalog/catalog_models.h"
#include "tests/support/test_folder.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/decor_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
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
        d.Init(primkind::kPolyline);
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
    EXPECT_EQ(+s->layer1.clusters.count, 0);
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
        EXPECT_EQ(orvex::HasDecorToRebuild(s), 0);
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
    EXPECT_EQ(+s->points1.clusters.count, 1) << "the plain part's points went with it";

    // A store whose layer 1 was dropped gets a cluster per part again.
    s->layer1.RemoveClusters(0, s->layer1.clusters.count);
    s->points1.Clear();
    SetPartFlags(pointless, kPartDecorToBuild);
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    EXPECT_EQ(+s->layer1.clusters.count, 2);
}

// In flat decor mode a rebuild replaces the entry's decor part groups (the 3D blocks that
// the decor called before) with those it makes; a run that rebuilds nothing keeps them.
TEST_F(DecorBuild, FlatRebuildReplacesTheDecorPartGroups) {
    const int drawing = Fronts(1);
    BuildFronts(drawing);
    const int knob = Drawing("knob");
    Add(knob, Points(primkind::kFace, FrontRect()));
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
    EXPECT_EQ(orvex::HasDecorToRebuild(s), 0) << "no parts";
    BuildFronts(Fronts(2));
    AddEntry();
    const int plain = AddFace({e3d::P(0, 0, 0), e3d::P(100, 0, 0), e3d::P(100, 0, 100)});
    AddEntry();
    b3d::Request r;
    r.drawing = Fronts(1);
    ASSERT_EQ(Build(r), 1);
    const std::vector<int> decor = {PartIndexes(0)[0], PartIndexes(0)[1], PartIndexes(2)[0]};
    EXPECT_EQ(orvex::HasDecorToRebuild(s), 1) << "new decor parts come marked";

    for (const int rank : {0, 1, 2}) {
        DecorRun run;
        run.rank = rank;
        EXPECT_EQ(RunDecor(run), 1);
        EXPECT_EQ(orvex::HasDecorToRebuild(s), rank == 2 ? 0 : 1) << rank;
    }
    orvex::InvalidateAllEntriesDecor(s);
    EXPECT_EQ(orvex::HasDecorToRebuild(s), 1);
    for (const int part : decor)
        EXPECT_NE(PartFlags(part) & kPartDecorToBuild, 0) << part;
    EXPECT_EQ(PartFlags(plain) & kPartDecorToBuild, 0);

    // One mark anywhere is enough.
    for (const int part : decor)
        SetPartFlags(part, 0, kPartDecorToBuild);
    EXPECT_EQ(orvex::HasDecorToRebuild(s), 0);
    SetPartFlags(decor.back(), kPartDecorToBuild);
    EXPECT_EQ(orvex::HasDecorToRebuild(s), 1);
}

// ---------------------------------------------------------------------------------------
// Decor positions and frames, seen through what the mapping lays on the parts.

class DecorNumbering : public DecorTest {
  protected:
    // Door fronts with 1, 2 and 3 mouldings at decor positions 0, 1 and 2: a part decorated
    // from position n holds n + 2 primitives in layer 1.
    void ThreePositions() {
        for (int n = 0; n < 3; ++n)
            DecorItem(n, decortest::kDecorSet, DoorFront(n + 1));
    }
    std::vector<int> Counts(int rank = 0) const {
        std::vector<int> out;
        for (const int part : PartIndexes(rank))
            out.push_back(Layer1Count(part));
        return out;
    }
};

// With draw flag 0x100 the parts take the three positions in turn; without it the fourth
// and later parts find no position and get no decor.
TEST_F(DecorNumbering, PositionsInTurnOrOnce) {
    ThreePositions();
    BuildFronts(Fronts(6));
    struct Case {
        uint32_t flags;
        std::vector<int> counts;
    };
    for (const Case& k : {Case{0x100, {2, 3, 4, 2, 3, 4}}, Case{0, {2, 3, 4, 0, 0, 0}}}) {
        SCOPED_TRACE(k.flags);
        orvex::InvalidateAllEntriesDecor(s);
        DecorRun r;
        r.drawFlags = k.flags;
        int built = 0;
        EXPECT_EQ(RunDecor(r, &built), 1);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(Counts(), k.counts);
    }
}

// A part left alone (up to date, or outside the view) still counts its decor positions, so
// that the parts after it keep theirs.
TEST_F(DecorNumbering, PartsLeftAloneStillCount) {
    ThreePositions();
    BuildFronts(Fronts(6));
    const auto parts = PartIndexes(0);
    SetPartFlags(parts[1], 0, kPartDecorToBuild);
    SetPartFlags(parts[4], kPartOutside);
    DecorRun r;
    r.drawFlags = 0x100;
    EXPECT_EQ(RunDecor(r), 1);
    EXPECT_EQ(Counts(), (std::vector<int>{2, 0, 4, 2, 0, 4}));
    EXPECT_EQ(PartFlags(parts[4]) & kPartDecorToBuild, 0);
}

// The numbering goes back to the first position only between parts: a part with two
// positions that reaches past the last one gets no decor there.
TEST_F(DecorNumbering, TurnOnlyBetweenParts) {
    ThreePositions();
    BuildFronts(Fronts(2, 2));
    DecorRun r;
    r.drawFlags = 0x100;
    EXPECT_EQ(RunDecor(r), 1);
    EXPECT_EQ(Counts(), (std::vector<int>{2 + 3, 4}));
}

// Which decor a position takes: the last item of its number; a set of 4 is the model's own
// (model choice + 4); a set or drawing of -1 skips the decor.
TEST_F(DecorNumbering, DrawingOfAPosition) {
    const int set4 = DoorFront(1, 4);
    const int set5 = DoorFront(2, 5);
    ASSERT_EQ(set4, set5);
    struct Case {
        const char* name;
        std::vector<DECORITEM> items;
        int modelChoice;
        int count;
    };
    const int d1 = DoorFront(1), d3 = DoorFront(3);
    const Case cases[] = {
        {"last item counts", {{0, 2, int16_t(d3), 0}, {0, 2, int16_t(d1), 0}}, -1, 2},
        {"set 4 is the model's", {{0, 4, int16_t(set4), 0}}, 1, 3},
        {"set -1", {{0, -1, int16_t(d1), 0}}, -1, 0},
        {"drawing -1", {{0, 2, -1, 0}}, -1, 0},
        {"other number", {{1, 2, int16_t(d1), 0}}, -1, 0},
    };
    BuildFronts(Fronts(1));
    const int part = PartIndexes(0)[0];
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearDecorItems();
        for (const DECORITEM& item : k.items)
            DecorItem(item.position, item.kind, item.decor);
        orvex::InvalidateAllEntriesDecor(s);
        DecorRun r;
        r.modelChoice = k.modelChoice;
        int built = 0;
        EXPECT_EQ(RunDecor(r, &built), 1);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(Layer1Count(part), k.count);
    }
}

// A decor frame names its own decor; the side rules skip a frame meant for the other side of
// its part, and on a part that is neither front nor back the frames of the side the draw
// flags leave out.
TEST_F(DecorNumbering, FramesAndTheirSide) {
    DoorFront(0); // drawing 0 unused: a frame names drawing 1 and up
    const int door = DoorFront(2);
    struct Case {
        uint8_t face;
        uint8_t frame;
        uint32_t flags;
        bool decorated;
    };
    const Case cases[] = {
        {11, 11, 0, true},       {11, 19, 0, false},       {19, 11, 0, false},
        {19, 19, 0, true},       {2, 11, 0, false},        {2, 19, 0, true},
        {2, 11, 0x800000, true}, {2, 19, 0x800000, false}, {2, 22, 0x800000, true},
        {2, 1, 0, true},         {11, 26, 0, false},       {19, 18, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.face) << " " << int(k.frame) << " " << k.flags);
        ASSERT_EQ(s->ClearEntries3D(0, 1), 1);
        const int d = Fronts(1, 0, k.face);
        DecorFrame(d, 0, decortest::kDecorSet, door, k.frame);
        BuildFronts(d);
        DecorRun r;
        r.drawFlags = k.flags;
        EXPECT_EQ(RunDecor(r), 1);
        EXPECT_EQ(Layer1Count(PartIndexes(0)[0]), k.decorated ? 3 : 0);
    }
}

// A picture object reads no decor positions: its catalogue is a blank one.
TEST_F(DecorNumbering, PictureObjectsUseABlankCatalogue) {
    ThreePositions();
    BuildFronts(Fronts(1));
    const int part = PartIndexes(0)[0];
    for (const uint8_t kind : {uint8_t(15), uint8_t(20), uint8_t(0)}) {
        SCOPED_TRACE(int(kind));
        orvex::InvalidateAllEntriesDecor(s);
        DecorRun r;
        r.kind = kind;
        int built = 0;
        EXPECT_EQ(RunDecor(r, &built), 1);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(Layer1Count(part), kind == 0 ? 2 : 0);
    }
}

// In flat decor mode the decor comes in the units of the part's first frame: a second decor
// position of the part lies where its frame lies along the first one's sides.
TEST_F(DecorNumbering, FlatDecorInTheFirstFramesUnits) {
    DecorItem(0, decortest::kDecorSet, DoorFront(0));
    DecorItem(1, decortest::kDecorSet, DoorFront(0));
    BuildFronts(Fronts(1, 2));
    s->flags |= kStoreFlatDecor;
    int built = 0;
    EXPECT_EQ(RunDecor(DecorRun{}, &built), 1);
    s->flags &= ~kStoreFlatDecor;
    EXPECT_EQ(built, 1);
    const auto got = Layer1(PartIndexes(0)[0]);
    ASSERT_EQ(got.size(), 2u);
    const int half = decortest::kFaceHeight / 2;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (const POINT2D& p : got[size_t(i)].points) {
            x0 = std::min(x0, int32_t(p.x)), x1 = std::max(x1, int32_t(p.x));
            y0 = std::min(y0, int32_t(p.y)), y1 = std::max(y1, int32_t(p.y));
        }
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(x1, decortest::kFaceWidth);
        EXPECT_EQ(y0, i * half);
        EXPECT_EQ(y1, (i + 1) * half);
    }
}

// The finishes colour the decor by class: the article's texture for classes 11-18, the model
// side's for 19-26 only when there is a model side, the object's own pens and brushes for
// classes 3-10.
TEST_F(DecorNumbering, FinishesColourTheDecorByClass) {
    const uint32_t woodColour = RGB(10, 20, 30), ownColour = RGB(200, 0, 0);
    const int wood = Texture(woodColour);
    SPEN pens[8];
    SBRUSH brushes[8];
    for (int i = 0; i < 8; ++i)
        CLR0(&pens[i], 0, 1, ownColour, &brushes[i], 0, ownColour, 0);
    struct Case {
        uint8_t decorClass;
        int modelChoice;
        bool own;
        uint32_t expected; // 0: neither colour
    };
    const Case cases[] = {
        {11, -1, false, woodColour}, {18, -1, true, woodColour}, {19, -1, false, 0},
        {19, 0, false, woodColour},  {26, 0, true, woodColour},  {3, -1, true, ownColour},
        {10, -1, true, ownColour},   {3, -1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(k.decorClass) << " " << k.modelChoice << " " << k.own);
        frontClass_ = k.decorClass;
        ClearDecorItems();
        DecorItem(0, decortest::kDecorSet, DoorFront(0));
        ASSERT_EQ(s->ClearEntries3D(0, 1), 1);
        BuildFronts(Fronts(1));
        DecorRun r;
        r.texture = int16_t(wood);
        r.modelChoice = k.modelChoice;
        if (k.own) {
            r.pens = pens;
            r.brushes = brushes;
        }
        EXPECT_EQ(RunDecor(r), 1);
        const auto got = Layer1(PartIndexes(0)[0]);
        ASSERT_EQ(got.size(), 1u);
        const uint32_t brush = got[0].prim.brush.color;
        if (k.expected) {
            EXPECT_EQ(brush, k.expected);
            EXPECT_EQ(+got[0].prim.colourClass, k.decorClass);
        } else {
            // As the 2D builder left it: no texture, not drawn.
            EXPECT_EQ(+got[0].prim.colourClass, 255);
            EXPECT_NE(brush, woodColour);
            EXPECT_NE(brush, ownColour);
        }
    }
}

// With draw flag 0x200 (or 0x400) the decor of the first two parts is bounded by what the
// view sees of them; later parts and runs without the flag lay the whole decor.
TEST_F(DecorNumbering, DecorBoundedByTheVisibleOutline) {
    DecorItem(0, decortest::kDecorSet, DoorFront(0));
    BuildFronts(Fronts(3));
    // A narrow view that sees the right of face 0, all of face 1 and the left of face 2.
    LookAlongY(1400, -8000, decortest::kFaceHeight / 2, 16);
    const auto parts = PartIndexes(0);
    auto widths = [&](uint32_t flags) {
        orvex::InvalidateAllEntriesDecor(s);
        DecorRun r;
        r.drawFlags = 0x100 | flags;
        EXPECT_EQ(RunDecor(r), 1);
        std::vector<int64_t> out;
        for (const int part : parts) {
            int32_t x0 = INT32_MAX, x1 = INT32_MIN;
            for (const auto& g : Layer1(part))
                for (const POINT2D& p : g.points) {
                    x0 = std::min(x0, int32_t(p.x));
                    x1 = std::max(x1, int32_t(p.x));
                }
            out.push_back(x1 >= x0 ? int64_t(x1) - x0 : -1);
        }
        return out;
    };
    const auto whole = widths(0);
    ASSERT_EQ(whole.size(), 3u);
    for (const uint32_t flag : {0x200u, 0x400u}) {
        SCOPED_TRACE(flag);
        const auto bounded = widths(flag);
        ASSERT_EQ(bounded.size(), 3u);
        EXPECT_GT(bounded[0], 0);
        EXPECT_LT(bounded[0], whole[0]) << "the first part is cut by the view";
        EXPECT_EQ(bounded[1], whole[1]) << "the second part is seen whole";
        EXPECT_GT(whole[2], 0);
        EXPECT_EQ(bounded[2], whole[2]) << "the third part is not bounded";
    }
}

// In flat decor mode a door's handle call stays in layer 1 as its call record, with the
// handle finishes for classes 27-34, and the 3D block it calls joins the entry as a decor
// part group; out of flat decor mode the handle is only drawn, and the group goes.
TEST_F(DecorNumbering, FlatHandlesBecomeDecorPartGroups) {
    const int brass = Texture(RGB(180, 150, 60));
    const int wood = Texture(RGB(10, 20, 30));
    const int knob = Drawing("knob");
    Add(knob, Points(primkind::kFace, FrontRect()));
    MODELCHOICE h;
    h.Init(1);
    h.flags = uint16_t(h.flags | MCF_PLACED);
    h.handleKind = 3;
    h.decorSet = decortest::kDecorSet;
    h.drawing = int16_t(DoorFront(0));
    h.width = 100;
    h.height = 20;
    h.minWidth = h.minHeight = 0;
    h.maxWidth = h.maxHeight = 5000;
    h.drawingIndex = int16_t(knob);
    h.textures[0] = int16_t(brass);
    ASSERT_EQ(c()->UseList(kCatListModelChoices)->AddItem(&h), 1);
    const int16_t choice = int16_t(c()->UseList(kCatListModelChoices)->count - 1);
    DecorItem(0, decortest::kDecorSet, DoorFront(1, decortest::kDecorSet, true));
    const int fronts = Fronts(1);
    BuildFronts(fronts);
    const int door = PartIndexes(0)[0];

    DecorRun r;
    r.modelChoice = 0;
    r.choices = {choice};
    r.texture = int16_t(wood);
    s->flags |= kStoreFlatDecor;
    int built = 0;
    EXPECT_EQ(RunDecor(r, &built), 1);
    s->flags &= ~kStoreFlatDecor;
    EXPECT_EQ(built, 1);
    int calls = 0;
    for (const auto& g : Layer1(door)) {
        if (g.prim.type != primkind::kHandle) continue;
        ++calls;
        ASSERT_GE(g.points.size() * sizeof(POINT2D), sizeof(DECORCALL));
        DECORCALL call;
        std::memcpy(&call, g.points.data(), sizeof call);
        EXPECT_EQ(+call.drawing, knob);
        // The handle side: the object's texture, the handle's own where it sets one.
        EXPECT_EQ(+call.textures[0], brass);
        for (int k = 1; k < 8; ++k)
            EXPECT_EQ(+call.textures[k], wood) << k;
    }
    EXPECT_EQ(calls, 1);
    auto groups = Groups(0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(+groups[0].drawing, fronts);
    EXPECT_EQ(+groups[1].drawing, knob);
    EXPECT_NE(groups[1].options & 0x40, 0);
    EXPECT_EQ(Parts(0).size(), 2u);

    orvex::InvalidateAllEntriesDecor(s);
    EXPECT_EQ(RunDecor(r, &built), 1);
    EXPECT_EQ(built, 1);
    for (const auto& g : Layer1(door))
        EXPECT_NE(+g.prim.type, primkind::kHandle);
    EXPECT_EQ(Groups(0).size(), 1u);
    EXPECT_EQ(Parts(0).size(), 1u);
}

// The handle blocks that the flat decor calls into an entry already projected for the view
// are projected with it, so that the view draws them without a new projection of the store.
TEST_F(DecorNumbering, FlatHandlesOfAProjectedEntryAreProjected) {
    const int knob = Drawing("knob");
    Add(knob, Points(primkind::kFace, FrontRect()));
    MODELCHOICE h;
    h.Init(1);
    h.flags = uint16_t(h.flags | MCF_PLACED);
    h.handleKind = 3;
    h.decorSet = decortest::kDecorSet;
    h.drawing = int16_t(DoorFront(0));
    h.width = 100;
    h.height = 20;
    h.minWidth = h.minHeight = 0;
    h.maxWidth = h.maxHeight = 5000;
    h.drawingIndex = int16_t(knob);
    ASSERT_EQ(c()->UseList(kCatListModelChoices)->AddItem(&h), 1);
    const int16_t choice = int16_t(c()->UseList(kCatListModelChoices)->count - 1);
    DecorItem(0, decortest::kDecorSet, DoorFront(1, decortest::kDecorSet, true));
    BuildFronts(Fronts(1));
    s->flags |= kStoreFlatDecor;
    ASSERT_EQ(s->Observe(HDC(0), nullptr), 1);

    DecorRun r;
    r.modelChoice = 0;
    r.choices = {choice};
    int built = 0;
    EXPECT_EQ(RunDecor(r, &built), 1);
    s->flags &= ~kStoreFlatDecor;
    EXPECT_EQ(built, 1);
    const std::vector<int> parts = PartIndexes(0);
    ASSERT_EQ(parts.size(), 2u) << "the door and the knob";
    for (int part : parts) {
        SCOPED_TRACE(part);
        INDEX d{0, 0};
        ASSERT_NE(s->layer0.UseCluster(&d, part), nullptr);
        const int first = d.first, count = d.count, clusters = s->points0.clusters.count;
        ASSERT_GT(count, 0);
        ASSERT_LT(first, clusters);
        EXPECT_GT(s->points0.GetClusterNb(first, 0), 2) << "not projected";
    }
}

// A catalogue open on demand gives the block's decor positions, and the door fronts, from its
// file.
TEST_F(DecorNumbering, OnDemandCatalogueReadsItsFile) {
    ThreePositions();
    BuildFronts(Fronts(3));
    const std::string path = testsupport::MakeTestFolder("decor") + "/doors.cat";
    ASSERT_EQ(c()->Save(path.c_str()), 1);
    cattest::CatalogPtr onDemand = cattest::Blank();
    HFILE h = onDemand->OpenOnDemand(path.c_str(), 1);
    ASSERT_GT(h, 0);
    DecorRun r;
    r.file = h;
    int built = 0;
    EXPECT_EQ(RunDecor(r, &built, onDemand.get()), 1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(Counts(), (std::vector<int>{2, 3, 4}));
    onDemand->CloseOnDemand(&h);
}

} // namespace
