// Object update and rebuild through the recording entry builders, and the store upkeep the
// builders rely on.
#include "../scene/demo_spool.h"
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/base/window.h"
#include "engine/geometry/rect2d.h"
#include "engine/view/drawprim.h"
#include "platform/kernel/files.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "tests/support/entry_builders_double.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Adds nothing to SceneTest: these tests call the store's own methods and make no
// EntryBuildersDouble, so an entry holds just the primitives the test puts into it.
class EntryUpkeep : public SceneTest {};

// Init runs first so that the two classes set after it stand. Both get the same number, so a test
// need not care which of them a colour call compares.
DRAWPRIM Prim(uint8_t cls) {
    DRAWPRIM p;
    p.Init(0);
    p.colourClass = cls;
    p.baseClass = cls;
    return p;
}

// The result of ResetEntry depends on the number given: equal to the count it appends an empty
// entry, below the count it empties that entry in place, above it it returns 0. With two entries
// present, 3 would leave entry 2 undefined and is refused.
TEST_F(EntryUpkeep, ResetAppendsAtTheCountAndEmptiesBelow) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(+st.ResetEntry(0), 1);
    ASSERT_EQ(+st.ResetEntry(1), 1);
    EXPECT_EQ(+st.ResetEntry(3), 0) << "a gap is refused";
    const POINT2D pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    // Points lie in one flat list of clusters, one per primitive, in entry order. After these
    // three calls cluster 0 holds 3 points, cluster 1 holds 1 point (both of entry 0) and cluster
    // 2 the 2 points of entry 1, although entry 1 was filled before the last call.
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(3), pts, 3), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(1, Prim(4), pts, 2), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(5), pts, 1), 1) << "inserted before entry 1's points";
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 2) << "entry 1's points follow both primitives of entry 0";
    EXPECT_EQ(p[1].x, 10);
    // Emptying entry 0 takes its two point clusters out of the three and leaves the entry itself,
    // so the numbers of later entries do not shift.
    ASSERT_EQ(+st.ResetEntry(0), 1);
    EXPECT_EQ(+st.GetEntryNb(), 2);
    EXPECT_EQ(+st.layer0.GetClusterNb(0, 0), 0);
    EXPECT_EQ(+st.points0.clusters.count, 1);
}

TEST_F(EntryUpkeep, CopyOverReplacesAnEntryWithAMovedCopy) {
    SCENE2D& st = s->store2D;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(+st.ResetEntry(i), 1);
    const POINT2D a[2] = {{1, 2}, {3, 4}};
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(3), a, 2), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(2, Prim(7), a, 1), 1);
    // The arguments are target, source and the shift in x and y. Entry 1 was empty, so its copy of
    // entry 0 goes in as point cluster 1: x 1 + 100 = 101 for the first point, y 4 + 10 = 14 for
    // the second.
    ASSERT_EQ(+st.CopyEntryOver(1, 0, 100, 10), 1);
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(1, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(p[0].x, 101);
    EXPECT_EQ(p[1].y, 14);
    // This point was cluster 1 before the copy; the cluster inserted ahead of it moved it to 2.
    // The pointer is fetched again because the store has changed since the last one was taken.
    p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 1) << "the entry after it keeps its own points";
    EXPECT_EQ(p[0].x, 1);
    // An entry cannot be copied over itself, and source 5 lies beyond the three entries; both give
    // 0.
    EXPECT_EQ(+st.CopyEntryOver(1, 1, 0, 0), 0);
    EXPECT_EQ(+st.CopyEntryOver(1, 5, 0, 0), 0);
}

// PutEntryPrimitives takes all primitives of an entry at once, with their points in one run and a
// point count for each. If the counts match what the entry holds, it is overwritten; otherwise its
// clusters are replaced, and the clusters of later entries have to stay intact.
TEST_F(EntryUpkeep, PutPrimitivesInPlaceOrReshaped) {
    SCENE2D& st = s->store2D;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(+st.ResetEntry(i), 1);
    const POINT2D a[3] = {{1, 1}, {2, 2}, {3, 3}};
    const POINT2D b[3] = {{7, 7}, {8, 8}, {9, 9}};
    const DRAWPRIM p = Prim(3);
    const int32_t three = 3, two = 2;
    // Entry 0 stays empty through the whole test, so the points of entry 1 are cluster 0 and those
    // of entry 2 are cluster 1.
    ASSERT_EQ(+st.PutEntryPrimitives(1, &p, 1, a, &three), 1);
    ASSERT_EQ(+st.PutEntryPrimitives(2, &p, 1, b, &two), 1);
    // The same shape: written over.
    ASSERT_EQ(+st.PutEntryPrimitives(1, &p, 1, b, &three), 1);
    int32_t n = 0;
    auto* q = static_cast<POINT2D*>(st.points0.UseCluster(0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(q[2].x, 9);
    // Another shape: rebuilt, the next entry's points untouched.
    ASSERT_EQ(+st.PutEntryPrimitives(1, &p, 1, a, &two), 1);
    q = static_cast<POINT2D*>(st.points0.UseCluster(0, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(q[1].x, 2);
    q = static_cast<POINT2D*>(st.points0.UseCluster(1, &n));
    ASSERT_EQ(n, 2);
    // Entry 2 took just the first two points of b, and its first x of 7 shows that shrinking entry
    // 1 from 3 points to 2 did not disturb it.
    EXPECT_EQ(q[0].x, 7);
    // No primitives at all empties it.
    ASSERT_EQ(+st.PutEntryPrimitives(1, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(+st.layer0.GetClusterNb(1, 0), 0);
    // The remaining cluster belongs to entry 2; an emptied entry keeps its number but owns no
    // points.
    EXPECT_EQ(+st.points0.clusters.count, 1);
    // There are three entries, so 3 is the count. ResetEntry would append there, but this call
    // fills existing entries and returns 0.
    EXPECT_EQ(+st.PutEntryPrimitives(3, &p, 1, a, &two), 0) << "beyond the entries";
}

// The setter is given a range of entries and a range of classes, and slot i of the arrays serves
// class 3 + i. It returns 1 if some primitive really changed and 0 if none did, so the result
// tells whether there is anything to redraw, not whether the call was valid.
TEST_F(EntryUpkeep, ClassColoursChangeOnlyTheirClassAndReportChange) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(+st.ResetEntry(0), 1);
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(3), a, 1), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(5), a, 1), 1);
    // Three slots serve classes 3, 4 and 5. The entry has no primitive of class 4, so slot 1 finds
    // nothing to colour.
    SPEN pens[3] = {};
    SBRUSH brushes[3] = {};
    for (int i = 0; i < 3; ++i) {
        pens[i].style = 0;
        pens[i].color = 0x0000FF;
        brushes[i].style = 0;
        brushes[i].color = 0x00FF00 + uint32_t(i);
    }
    brushes[2].style = 0xFFFF; // class 5 unset: left alone
    EXPECT_EQ(+st.SetEntriesPensAndBrushes(0, 1, 3, 3, nullptr, pens, brushes), 1);
    EXPECT_EQ(+st.SetEntriesPensAndBrushes(0, 1, 3, 3, nullptr, pens, brushes), 0)
        << "the same colours again change nothing";
    SPEN pen{};
    SBRUSH brush{};
    ASSERT_EQ(+st.GetEntriesPenAndBrush(0, 1, 3, &pen, &brush), 1);
    EXPECT_EQ(+brush.color, 0x00FF00u);
    EXPECT_EQ(+pen.color, 0x0000FFu);
    ASSERT_EQ(+st.GetEntriesPenAndBrush(0, 1, 5, &pen, &brush), 1);
    EXPECT_NE(+brush.color, 0x00FF02u);
    // No primitive of the entry has class 9, so there is no colour to read and the getter gives 0.
    EXPECT_EQ(+st.GetEntriesPenAndBrush(0, 1, 9, &pen, &brush), 0);
}

// A 3D entry is a group of parts, and each part is drawn by one ordinary entry of the same store.
// Emptying or colouring a 3D entry must therefore reach through its parts to those entries.
TEST_F(EntryUpkeep, ThreeDEntriesOwnTheirPartsEntries) {
    SCENE2D& st = s->store3D;
    ASSERT_EQ(+st.ResetEntry3D(0), 1);
    ASSERT_EQ(+st.ResetEntry3D(1), 1);
    EXPECT_EQ(+st.GetEntry3DNb(), 2);
    // Two parts for 3D entry 0, each one store entry.
    ENTRY3DPART part{};
    for (int i = 0; i < 2; ++i) {
        // A part and its store entry are added in pairs, so part i matches entry i. 3D entry 1 has
        // no parts, which keeps the order simple: entries 0 and 1 both belong to 3D entry 0.
        ASSERT_TRUE(st.parts.AddItemInCluster(&part, 0));
        ASSERT_EQ(+st.NewEntry(), 1);
    }
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(+st.AddEntryPrimitive(1, Prim(2), a, 1), 1);
    SPEN pen{};
    SBRUSH brush{};
    brush.color = 0x123456;
    // Entry 1 is the second part of 3D entry 0. The call names the 3D entry and class 2, and the
    // colour must arrive at that part's primitive.
    EXPECT_EQ(+st.SetEntries3DPensAndBrushes(0, 1, 2, 1, nullptr, &pen, &brush), 1);
    SBRUSH out{};
    ASSERT_EQ(+st.GetEntries3DPenAndBrush(0, 1, 2, nullptr, &out), 1);
    EXPECT_EQ(+out.color, 0x123456u);
    ASSERT_EQ(+st.ResetEntry3D(0), 1);
    // Two ordinary entries go, while the number of 3D entries stays 2: a reset empties the group
    // and does not remove it.
    EXPECT_EQ(+st.GetEntryNb(), 0) << "the parts' entries went with them";
    EXPECT_EQ(+st.GetEntry3DNb(), 2);
    ASSERT_EQ(+st.InsertEntry3D(0), 1);
    EXPECT_EQ(+st.GetEntry3DNb(), 3);
    // There is one part group per 3D entry, so inserting one also inserts an empty group, and
    // later groups move up with their entries.
    EXPECT_EQ(+st.partGroups.clusters.count, 3);
}

// ---------------------------------------------------------------------------------------
// Updating objects, with the recording builders

// Appends a record as the placing code keeps it: order = rank, an empty extra-data cluster.
int AddRecord(SCENE* s, OBJECT o) {
    // Taken before the record is added, so the count is the rank it will get: the third record has
    // order 2 and id 102. No store entries are made here. UpdateObject appends them, and since it
    // can append just at the count, new records have to be updated in rank order.
    o.order = s->GetObjectNb();
    o.id = 100 + o.order;
    if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
    // The extra-data list gets one cluster per object, which keeps its numbering equal to the
    // ranks.
    auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
    if (!keys->AddCluster(nullptr, 0)) return -1;
    return o.order;
}

// A test object of 400 x 200. Its state is cleared, so flags such as kObjOwnColours or kObjToBePut
// are present just where a test sets them.
OBJECT System(int kind, int32_t x = 0, int32_t y = 0) {
    OBJECT o = SystemTestObject(kind, x, y, 400, 200);
    o.state = 0;
    return o;
}

// Runs object updates against a double that records the calls to the entry builders with their
// rank and arguments, and that fails the kind named in failKind. Builders that succeed still put
// primitives into the stores, so a test can check both the calls and the resulting entries.
class ObjectUpdate : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Made after the scene and dropped before it in TearDown, so the double never outlives the
        // scene it works with.
        builders_ = std::make_unique<EntryBuildersDouble>();
    }
    void TearDown() override {
        builders_.reset();
        SceneTest::TearDown();
    }
    // Adds and builds an object; its rank.
    int Put(const OBJECT& o) {
        // The record must be in the list first, because UpdateObject takes a rank and returns that
        // same rank on success.
        const int rank = AddRecord(s, o);
        EXPECT_EQ(s->UpdateObject(rank, 0), rank);
        return rank;
    }
    // Entry numbers in the plan store equal object ranks, so a rank can be used directly as a
    // cluster number of layer 0.
    int PlanPrimitives(int rank) const { return s->store2D.layer0.GetClusterNb(rank, 0); }
    EntryBuildersDouble& d() { return *builders_; }
    std::unique_ptr<EntryBuildersDouble> builders_;
};

TEST_F(ObjectUpdate, NumbersOutsideTheListOrStoresOutOfStepFail) {
    // Orders 2, 0, 1 at ranks 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        Put(System(OBJTYPE_ARROW, 1000 * i));
    // Giving the objects new orders after they are built makes order and rank differ, so a lookup
    // that mixes up the two gives a wrong number.
    s->UseObject(0)->order = 2;
    s->UseObject(1)->order = 0;
    s->UseObject(2)->order = 1;
    // The orders were written straight into the records, so a cached lookup could still answer
    // with the old ranks.
    orvex::ResetSceneLookupCaches();
    // Order 0 now sits at rank 1 and order 2 at rank 0. The result is a rank even when the object
    // was named by its order; order 3 is held by no object.
    EXPECT_EQ(s->UpdateObject(0, SCENE::kUpdateByOrder), 1);
    EXPECT_EQ(s->UpdateObject(2, SCENE::kUpdateByOrder), 0);
    EXPECT_EQ(s->UpdateObject(3, SCENE::kUpdateByOrder), -1);
    EXPECT_EQ(s->UpdateObject(3, 0), -1);
    EXPECT_EQ(s->UpdateObject(-1, 0), -1);

    // Two more records but no entries for the fourth: the fifth is beyond the stores.
    AddRecord(s, System(OBJTYPE_ARROW));
    AddRecord(s, System(OBJTYPE_ARROW));
    d().Reset();
    // The stores hold three entries and the records five. Rank 4 would leave a gap at 3, so the
    // update gives up before calling a builder; rank 3 equals the count and is appended.
    EXPECT_EQ(s->UpdateObject(4, 0), -1) << "never reported as some rank";
    EXPECT_TRUE(d().calls.empty()) << "nothing is touched";
    EXPECT_EQ(s->UpdateObject(3, 0), 3) << "the next rank appends its entries";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
}

// The height size.z decides where a text is drawn: 0 gives a plan shape, any height such as 300 a
// 3D one. The text itself comes from comment slot 1, and args[9] of the shape call is the shape's
// kind.
TEST_F(ObjectUpdate, FlatTextsArePlanOnlyRaisedTextsAre3DOnly) {
    const int rank = AddRecord(s, System(OBJTYPE_TEXT));
    ASSERT_EQ(s->SetObjectComment(rank, 1, "Bonjour"), 1);
    ASSERT_EQ(s->UpdateObject(rank, 0), rank);
    auto plan = d().Of("SetShapeEntry", rank);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].text, "Bonjour");
    EXPECT_EQ(plan[0].args[9], kShapeText);
    // The store that shows nothing still gets its entry reset. Skipping it would leave the two
    // stores with different counts, and later ranks could no longer append.
    EXPECT_EQ(d().Count("ResetEntry3D", rank), 1);
    EXPECT_EQ(d().Count("SetShapeEntry3D"), 0);
    EXPECT_GT(PlanPrimitives(rank), 0);

    d().Reset();
    s->UseObject(rank)->size.z = 300;
    ASSERT_EQ(s->UpdateObject(rank, 0), rank);
    EXPECT_EQ(d().Count("ResetEntry", rank), 1);
    auto space = d().Of("SetShapeEntry3D", rank);
    ASSERT_EQ(space.size(), 1u);
    EXPECT_EQ(space[0].text, "Bonjour");
    EXPECT_EQ(d().Count("SetShapeEntry"), 0);
    EXPECT_EQ(PlanPrimitives(rank), 0) << "the plan entry was emptied";
}

TEST_F(ObjectUpdate, SystemKindsReachTheirBuilders) {
    struct Case {
        int kind;
        int32_t height;
        const char* plan;
        const char* space;
    };
    // Each row names the call expected for the plan store and the one for the 3D store, each
    // exactly once. Kinds that can be raised appear twice, with height 0 and 50, and the builder
    // changes sides between the two.
    const Case cases[] = {
        {OBJTYPE_ARROW, 0, "SetShapeEntry", "ResetEntry3D"},
        {OBJTYPE_ARROW, 50, "ResetEntry", "SetShapeEntry3D"},
        {OBJTYPE_LINEARDIMENSION, 0, "SetShapeEntry", "ResetEntry3D"},
        {OBJTYPE_LINEARDIMENSION, 50, "ResetEntry", "SetShapeEntry3D"},
        {OBJTYPE_PLANNINGAREA, 0, "SetWallEntry", "ResetEntry3D"},
        {OBJTYPE_ELEVATIONSYMBOL, 0, "SetShapeEntry", "ResetEntry3D"},
        {OBJTYPE_ANGULARDIMENSION, 0, "SetCoteArcEntry", "ResetEntry3D"},
        {OBJTYPE_ANGULARDIMENSION, 50, "ResetEntry", "SetCoteArcEntry3D"},
        {OBJTYPE_RADIUSDIMENSION, 0, "SetCoteLineEntry", "ResetEntry3D"},
        {OBJTYPE_RADIUSDIMENSION, 50, "ResetEntry", "SetCoteLineEntry3D"},
        {OBJTYPE_GROUP, 0, "SetShapeEntry", "ResetEntry3D"},
        {OBJTYPE_OPEN, 0, "ResetEntry", "ResetEntry3D"},
        {OBJTYPE_METAFILE, 0, "SetShapeEntry", "ResetEntry3D"},
        {kObjectKindEnhancedMetafile, 0, "SetShapeEntry", "ResetEntry3D"},
        {OBJTYPE_WMF, 0, "SetEmptyEntry", "ResetEntry3D"},
        {OBJTYPE_DXF2D, 0, "SetShapeEntry", "ResetEntry3D"}, // no file: an empty frame
    };
    for (const Case& c : cases) {
        OBJECT o = System(c.kind);
        o.size.z = c.height;
        const int rank = AddRecord(s, o);
        // The list of calls is cleared after the record is added, so the counts below belong to
        // this case's update alone.
        d().Reset();
        ASSERT_EQ(s->UpdateObject(rank, 0), rank) << int(c.kind);
        EXPECT_EQ(d().Count(c.plan, rank), 1) << "kind " << c.kind << " height " << c.height;
        EXPECT_EQ(d().Count(c.space, rank), 1) << "kind " << c.kind << " height " << c.height;
    }
    // Pictures are at least 20 wide and deep in plan; a panel flag gives a 3D panel.
    OBJECT panel = System(OBJTYPE_BMP);
    panel.size.x = 5;
    panel.size.y = 0;
    panel.putFlags = 0x40;
    const int rank = AddRecord(s, panel);
    d().Reset();
    ASSERT_EQ(s->UpdateObject(rank, 0), rank);
    auto e = d().Of("SetEmptyEntry", rank);
    ASSERT_EQ(e.size(), 1u);
    // The width of 5 and the depth of 0 are both raised to 20, which keeps a thin picture visible
    // and selectable in plan. The stored size is not touched, as the panel call shows.
    EXPECT_EQ(e[0].args[0], 20);
    EXPECT_EQ(e[0].args[1], 20);
    ASSERT_EQ(d().Count("SetPanelEntry3D", rank), 1);
    EXPECT_EQ(d().Of("SetPanelEntry3D", rank)[0].args[0], 5) << "the panel keeps its own size";

    // Kinds beyond the known ones build nothing and fail.
    const int bad = AddRecord(s, System(40));
    EXPECT_EQ(s->UpdateObject(bad, 0), -1);
}

// For this kind, element holds a metafile handle and block its size. The shape is given the handle
// itself as its data, hence a length of 4, with the size of 777 passed beside it. The numbers are
// made up, as the double records them without opening a metafile.
TEST_F(ObjectUpdate, MetafileObjectsHandTheirOwnHandleToTheShape) {
    OBJECT o = System(OBJTYPE_METAFILE);
    o.element = 0x1234;
    o.block = 777;
    const int rank = Put(o);
    auto c = d().Of("SetShapeEntry", rank);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].args[9], kShapeMetafile);
    EXPECT_EQ(c[0].args[10], 4) << "a 32-bit handle";
    EXPECT_EQ(c[0].args[11], 777);
}

// The path of an imported drawing is kept in comment slot 5. If it names a readable file the
// picture builder is called with it; otherwise the object still gets an entry, an empty frame, so
// it can be seen and the update succeeds.
TEST_F(ObjectUpdate, ImportedDrawingsLookForTheirFileSafely) {
    const std::string folder = testsupport::MakeTestFolder("update_pictures");
    const std::string file = folder + "/plan.dxf";
    { std::ofstream(file) << "0\nSECTION\n"; }

    OBJECT o = System(OBJTYPE_DXF2D);
    const int rank = AddRecord(s, o);
    ASSERT_EQ(s->SetObjectComment(rank, 5, file.c_str()), 1);
    // The flag and the colour go together: bit 0x10 says that the view has a background of its
    // own. The 3D view's flag is left unset, which is why the 3D drawing further down gets white.
    s->drawFlags[0] = 0x10;
    s->viewColour[0] = 0x112233;
    ASSERT_EQ(s->UpdateObject(rank, 0), rank);
    auto p = d().Of("BuildPicture2D", rank);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, file);
    EXPECT_EQ(p[0].args[1], double(0x112233)) << "the plan view's background";
    EXPECT_EQ(d().Count("ResetEntry3D", rank), 1);

    // A folder in the slot is no picture: the empty frame.
    d().Reset();
    // The folder exists, so a check for mere existence would accept it and hand a directory to the
    // reader.
    ASSERT_EQ(s->SetObjectComment(rank, 5, folder.c_str()), 1);
    ASSERT_EQ(s->UpdateObject(rank, 0), rank);
    EXPECT_EQ(d().Count("BuildPicture2D"), 0);
    ASSERT_EQ(d().Count("SetShapeEntry", rank), 1);
    EXPECT_EQ(d().Of("SetShapeEntry", rank)[0].args[9], kShapePictureFrame);

    // A 3D drawing gets white when the 3D view has no colour of its own.
    OBJECT o3 = System(OBJTYPE_DXF3D);
    const int r3 = AddRecord(s, o3);
    ASSERT_EQ(s->SetObjectComment(r3, 5, file.c_str()), 1);
    d().Reset();
    ASSERT_EQ(s->UpdateObject(r3, 0), r3);
    ASSERT_EQ(d().Count("BuildPicture3D", r3), 1);
    EXPECT_EQ(d().Of("BuildPicture3D", r3)[0].args[1], double(0xFFFFFF));
    std::filesystem::remove_all(folder);
}

// The two flags are independent requests, and each one set adds one update of the host wall: none,
// one, one and two in the cases below. The wall is redrawn in both stores each time, since an
// opening cuts it in plan and in 3D.
TEST_F(ObjectUpdate, OpeningsUpdateTheirHostWallOncePerFlag) {
    OBJECT wall = System(OBJTYPE_WALL);
    wall.size.x = 3000;
    const int w = Put(wall);
    OBJECT door = System(OBJTYPE_DOOR, 1000, 0);
    // A host is stored as the wall's order, not its rank. The two are equal here, but they part as
    // soon as objects are reordered.
    door.host = s->UseObject(w)->order;
    const int dr = Put(door);
    struct Case {
        uint32_t flags;
        int wallUpdates;
    };
    for (const Case& c :
         {Case{0, 0}, Case{SCENE::kUpdateHostWall, 1}, Case{SCENE::kUpdateHostWallAgain, 1},
          Case{SCENE::kUpdateHostWall | SCENE::kUpdateHostWallAgain, 2}}) {
        d().Reset();
        ASSERT_EQ(s->UpdateObject(dr, c.flags), dr);
        EXPECT_EQ(d().Count("SetWallEntry", w), c.wallUpdates) << std::hex << c.flags;
        EXPECT_EQ(d().Count("SetWallEntry3D", w), c.wallUpdates) << std::hex << c.flags;
    }
    // A pending flag left by an earlier edit counts as given, and is cleared by the update.
    s->UseObject(dr)->flags3 = 0x01000000u | SCENE::kUpdateHostWall;
    d().Reset();
    ASSERT_EQ(s->UpdateObject(dr, 0), dr);
    EXPECT_EQ(d().Count("SetWallEntry", w), 1);
    EXPECT_EQ(+s->UseObject(dr)->flags3, 0x01000000u) << "the top byte stays";
}

// With kUpdateKeepGeometry the wall's plan builder is skipped and just the 3D entry is made anew.
// This relies on an earlier update having filled the plan entry.
TEST_F(ObjectUpdate, KeepGeometryKeepsAWallsPlanEntry) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    d().Reset();
    ASSERT_EQ(s->UpdateObject(w, SCENE::kUpdateKeepGeometry), w);
    EXPECT_EQ(d().Count("SetWallEntry"), 0);
    EXPECT_EQ(d().Count("SetWallEntry3D", w), 1);
    EXPECT_GT(PlanPrimitives(w), 0) << "the old plan entry stays";
}

TEST_F(ObjectUpdate, AFailedBuilderFailsTheUpdateButClearsThePendingFlags) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    OBJECT door = System(OBJTYPE_DOOR);
    door.host = 0;
    // Own colours are given to the door so that a successful update would write them. Without
    // that, the missing colour call below would prove nothing.
    door.state |= kObjOwnColours;
    door.brushes[0].style = 0;
    const int dr = Put(door);
    s->UseObject(dr)->flags3 = 0x1234;
    d().Reset();
    d().failKind = "SetEntry3DFromBlock";
    EXPECT_EQ(s->UpdateObject(dr, SCENE::kUpdateHostWall), -1);
    EXPECT_EQ(d().Count("SetWallEntry", w), 0) << "no host update after a failure";
    EXPECT_EQ(d().Count("SetEntriesPensAndBrushes"), 0) << "no colours after a failure";
    // The pending bits go even when the update fails, so a stale request is not carried into the
    // next one.
    EXPECT_EQ(+s->UseObject(dr)->flags3 & 0xFFFFFF, 0u);
    EXPECT_EQ(s->GetObjectNb(), 2);
}

// Bit 0x400 of options2 marks a projected view as current. Only then does an update end by
// projecting the object's 3D entry again, and a failure of that step turns the whole update into
// -1.
TEST_F(ObjectUpdate, ProjectionIsRedoneOnlyWhileAProjectedViewIsCurrent) {
    const int r = Put(System(OBJTYPE_ARROW));
    d().Reset();
    ASSERT_EQ(s->UpdateObject(r, 0), r);
    EXPECT_EQ(d().Count("ProjectEntries3D"), 0);
    s->options2 |= 0x400;
    ASSERT_EQ(s->UpdateObject(r, 0), r);
    auto p = d().Of("ProjectEntries3D", r);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].args[1], 1) << "one entry";
    d().failKind = "ProjectEntries3D";
    EXPECT_EQ(s->UpdateObject(r, 0), -1) << "the projection's result is the update's";
}

// ---------------------------------------------------------------------------------------
// Colours

TEST_F(ObjectUpdate, CapturingResetsSlotsWhoseClassLeftTheDrawing) {
    // Colour slot i of an object stands for drawing class i + 3, so slot 0 is class 3 and slot 2
    // is class 5. Capturing compares the slots with the classes really drawn and marks the slots
    // without a primitive as unset.
    OBJECT mark = System(OBJTYPE_ELEVATIONSYMBOL); // its plan outline is of class 3 only
    mark.state |= kObjOwnColours;
    mark.brushes[0].style = 0;
    mark.brushes[0].color = 0x0000FF;
    mark.pens[2].style = 0;
    mark.brushes[2].style = 0;
    const int r = Put(mark);
    s->CaptureObjectColors(r);
    const OBJECT* o = s->UseObject(r);
    // The unset mark differs by tool: style 0xFFFF for a brush, style 5 for a pen. Code that tests
    // a slot has to check each with its own value.
    EXPECT_EQ(+o->brushes[2].style, 0xFFFF) << "class 5 is gone";
    EXPECT_EQ(+o->pens[2].style, 5);
    EXPECT_EQ(+o->brushes[0].style, 0) << "own colour of a class still drawn stays";
    EXPECT_EQ(+o->brushes[0].color, 0x0000FFu);
    EXPECT_TRUE(o->state & kObjOwnColours);

    // Own colours are written into the entry's classes by the update.
    SBRUSH brush{};
    // Put ran the update before the capture, and that update wrote slot 0 into the class 3
    // primitives of the plan entry, which is read back here.
    ASSERT_EQ(+s->store2D.GetEntriesPenAndBrush(r, 1, 3, nullptr, &brush), 1);
    EXPECT_EQ(+brush.color, 0x0000FFu);
}

TEST_F(ObjectUpdate, CapturingTakesTheDrawingsColoursAndSharesAColourGroup) {
    // An object without own colours whose drawing has a class-3 primitive in blue.
    OBJECT a = System(OBJTYPE_ELEVATIONSYMBOL);
    const int ra = Put(a);
    SPEN pen{};
    SBRUSH blue{};
    // A COLORREF keeps blue in the high byte, so 0xFF0000 is blue and 0x0000FF red.
    blue.color = 0xFF0000;
    // The colour is written into the entry behind the object's back, so the record can learn it
    // just by capturing.
    ASSERT_EQ(+s->store2D.SetEntriesPensAndBrushes(ra, 1, 3, 1, nullptr, &pen, &blue), 1);
    s->CaptureObjectColors(ra);
    EXPECT_TRUE(s->UseObject(ra)->state & kObjOwnColours);
    EXPECT_EQ(+s->UseObject(ra)->brushes[0].color, 0xFF0000u);
    // Slot 1 stands for class 4, which this drawing does not have, so it is captured as unset
    // rather than left with an arbitrary colour.
    EXPECT_EQ(+s->UseObject(ra)->brushes[1].style, 0xFFFF);

    // A group member of the same catalogue keeps the group's colour, not its drawing's.
    OBJECT leader = System(OBJTYPE_ELEVATIONSYMBOL);
    leader.colourGroup = 7;
    leader.state |= kObjOwnColours;
    leader.brushes[0].style = 0;
    leader.brushes[0].color = 0x00AA00;
    Put(leader);
    OBJECT member = System(OBJTYPE_ELEVATIONSYMBOL);
    member.colourGroup = 7;
    const int rm = Put(member);
    // The member's own drawing is made blue, so the green result can come only from the leader,
    // the object of group 7 that already has own colours.
    ASSERT_EQ(+s->store2D.SetEntriesPensAndBrushes(rm, 1, 3, 1, nullptr, &pen, &blue), 1);
    s->CaptureObjectColors(rm);
    EXPECT_EQ(+s->UseObject(rm)->brushes[0].color, 0x00AA00u);

    // Symbols keep their colours.
    OBJECT symbol = System(OBJTYPE_TECHNICALSYMBOL);
    // Slot 3 stands for class 6, and the record has never been built. Any other kind would lose a
    // slot without a primitive; a symbol is left as it is.
    symbol.brushes[3].style = 0;
    const int rs = AddRecord(s, symbol);
    s->CaptureObjectColors(rs);
    EXPECT_EQ(+s->UseObject(rs)->brushes[3].style, 0);
}

TEST_F(ObjectUpdate, WallsLendTheirSecondSlotToTheirOpenings3D) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    OBJECT door = System(OBJTYPE_DOOR);
    door.host = 0;
    Put(door);
    // Whatever list of openings the walls module gives, the colour calls name the wall's own
    // slot 1 on class 2 only.
    d().Reset();
    s->UseObject(w)->brushes[1].style = 0;
    s->UpdateObjectColors(w, 1);
    for (const auto& c : d().Of("SetEntries3DPensAndBrushes")) {
        EXPECT_EQ(c.args[1], 2);
        EXPECT_EQ(c.args[2], 1);
    }
    // The entry count is the first rank without an entry, so there is nothing to colour and the
    // result is 0.
    EXPECT_EQ(s->UpdateObjectColors(s->store2D.GetEntryNb(), 1), 0) << "beyond the entries";
}

// ---------------------------------------------------------------------------------------
// Counted components, room size, picked and moved objects

TEST_F(ObjectUpdate, CountedComponentsFollowTheirArticlesAmount) {
    OBJECT article = System(OBJTYPE_STANDARD);
    article.amount = 250;
    // This bit marks an article whose components have yet to follow it. It lies in the top byte of
    // flags3, which UpdateObject leaves alone, so it is still set after Put.
    article.flags3 = 0x01000000;
    const int ra = Put(article);
    OBJECT part;
    std::memset(&part, 0, sizeof part);
    s->InitCountedObject(&part, 100);
    EXPECT_EQ(+part.kind, OBJTYPE_OPEN);
    EXPECT_EQ(+part.amount, 100);
    EXPECT_TRUE(part.compFlags & 0x10);
    EXPECT_FALSE(part.blockFlags & kObjBlockQuantityByUser);
    // The component finds its article through the parent's order, so the article must be in the
    // scene first.
    part.parent = s->UseObject(ra)->order;
    const int rp = Put(part);
    s->vatCoefficients[0] = 1.25;

    s->UpdateCountedComponents();
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    // Amounts are in hundredths: 250 is 2.50, and 2.50 / 1.25 = 2.0.
    EXPECT_DOUBLE_EQ(s->UseObject(rp)->price, 2.0) << "250 hundredths over a VAT of 1.25";
    EXPECT_EQ(+s->UseObject(ra)->flags3 & 0x01000000u, 0u);

    // Without the pending bit, or with the upkeep switched off, nothing moves.
    s->UseObject(ra)->amount = 400;
    s->UpdateCountedComponents();
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    s->UseObject(ra)->flags3 |= 0x01000000;
    s->options2 |= 0x40000;
    s->UpdateCountedComponents();
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    // With bit 0x40000 of options2 set, the pass leaves the mark in place, so the change is still
    // pending when the upkeep is switched on again.
    EXPECT_TRUE(s->UseObject(ra)->flags3 & 0x01000000u);
}

TEST_F(ObjectUpdate, RoomSizeMovesOnlyObjectsAtTheirParametricPlace) {
    s->room.x = 4000;
    s->room.y = 3000;
    s->room.z = 2500;
    // Centred across the room's width: x = width / 2 - width / 2 = 0 ... so put it at
    // three quarters of the width instead.
    OBJECT o = System(OBJTYPE_ARROW);
    // An axis rule reads as numerator, denominator and a fixed part. The position is 3/4 of the
    // width, counted from the middle of the room: 3000 - 2000 = 1000 at width 4000 and 4500 - 3000
    // = 1500 at width 6000, hence the 500 expected below. The object's own width is the same in
    // both cases.
    o.vPos.axis[0] = {3, 4, 0};
    o.vPos.axis[1] = {1, 2, 0};
    o.vPos.flags = kVpDefaultFlags;
    // A share of 0/1 plus a fixed 400 or 200 makes the size independent of the room. The resize
    // therefore moves the object without changing its shape.
    o.vSize.axis[0] = {0, 1, 400};
    o.vSize.axis[1] = {0, 1, 200};
    o.vSize.flags = kVpDefaultFlags;
    const int32_t box[3] = {4000, 3000, 2500};
    o.ApplyParametricPlacement(box);
    ASSERT_TRUE(o.IsAtParametricPlacement(box));
    const int placed = Put(o);
    OBJECT moved = o;
    const int byHand = Put(moved);
    // Ten units off the rule are enough to count as placed by hand. SetRoomSize checks each object
    // against the old room size, so this one stays where the user put it.
    s->UseObject(byHand)->pos.x += 10;

    POINT3D same = s->room;
    d().Reset();
    s->SetRoomSize(&same);
    EXPECT_TRUE(d().calls.empty()) << "the same size changes nothing";

    const int32_t before = s->UseObject(placed)->pos.x;
    const int32_t beforeHand = s->UseObject(byHand)->pos.x;
    RECT2D drawnBefore{};
    ASSERT_EQ(s->GetObjectRect2D(placed, &drawnBefore, 1, 0), 1);
    POINT3D wider = s->room;
    wider.x = 6000;
    // The flags travel with the size, so the room must take over the whole point and not just its
    // three coordinates.
    wider.flags = 3;
    s->SetRoomSize(&wider);
    EXPECT_EQ(+s->UseObject(placed)->pos.x, before + 500) << "3/4 of 2000 more, less half of it";
    EXPECT_EQ(+s->UseObject(byHand)->pos.x, beforeHand);
    EXPECT_EQ(+s->room.x, 6000);
    EXPECT_EQ(+s->room.flags, 3);
    // Only moved, at the same size: its entry is shifted along, not drawn again.
    EXPECT_EQ(d().Count("SetShapeEntry", placed), 0);
    RECT2D drawnAfter{};
    ASSERT_EQ(s->GetObjectRect2D(placed, &drawnAfter, 1, 0), 1);
    EXPECT_EQ(drawnAfter.xmin, drawnBefore.xmin + 500) << "the moved object's entry follows it";
    EXPECT_EQ(d().Count("SetShapeEntry", byHand), 0);
}

// A caller hands back an edited copy of a record. Position and similar fields are taken over, but
// the fields that identify the object, link it to others or hold its metafile must still be the
// scene's own. A wrong identity or link refuses the whole record; a wrong handle or size is
// replaced by the stored one.
TEST_F(ObjectUpdate, APickedRecordMustBeTheObjectsOwn) {
    OBJECT meta = System(OBJTYPE_METAFILE);
    meta.element = 0x55;
    meta.block = 999;
    const int r = Put(meta);
    // The wall gives order 1 a real owner, so the changed order in the table below names an
    // existing object and is still refused.
    Put(System(OBJTYPE_WALL));

    OBJECT picked = *s->UseObject(r);
    picked.state |= kObjToBePut;
    picked.pos.x = 1234;
    picked.element = 0x66; // a handle the caller made up
    picked.block = 5;
    d().Reset();
    ASSERT_EQ(s->PlaceObjectFromPick(r, &picked), 1);
    const OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+o->pos.x, 1234);
    EXPECT_FALSE(o->state & kObjToBePut);
    EXPECT_EQ(+o->element, 0x55) << "the scene's own metafile handle";
    EXPECT_EQ(+o->block, 999) << "and its size";
    EXPECT_EQ(d().Count("SetShapeEntry", r), 1);

    struct Bad {
        const char* what;
        void (*change)(OBJECT&);
    };
    // Each row changes one field, so a refusal can be traced to that field. The scene has orders 0
    // and 1, so host 42 and neighbour 9 name nothing.
    const Bad bad[] = {
        {"kind", [](OBJECT& x) { x.kind = OBJTYPE_TEXT; }},
        {"order", [](OBJECT& x) { x.order = 1; }},
        {"id", [](OBJECT& x) { x.id += 1; }},
        {"host", [](OBJECT& x) { x.host = 42; }},
        {"parent itself", [](OBJECT& x) { x.parent = x.order; }},
        {"joined wall", [](OBJECT& x) { x.neighbour[1] = 9; }},
    };
    for (const Bad& b : bad) {
        OBJECT wrong = *s->UseObject(r);
        b.change(wrong);
        // A different position is put in along with the bad field. If the record were copied
        // before all checks had passed, x would become 1 instead of staying 1234.
        wrong.pos.x = 1;
        EXPECT_EQ(s->PlaceObjectFromPick(r, &wrong), 0) << b.what;
        EXPECT_EQ(+s->UseObject(r)->pos.x, 1234) << b.what;
    }
    EXPECT_EQ(s->PlaceObjectFromPick(7, &picked), 0);
    EXPECT_EQ(s->PlaceObjectFromPick(r, nullptr), 0);
}

// Moving openings affects the walls they stand in now and the walls they left. The update gathers
// both and redraws each wall once, however many openings share it, after the objects that are not
// openings.
TEST_F(ObjectUpdate, MovedObjectsUpdateEachHostWallOnce) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    OBJECT other = System(OBJTYPE_WALL);
    const int w2 = Put(other);
    OBJECT door = System(OBJTYPE_DOOR);
    door.host = s->UseObject(w)->order;
    door.wallHeight = door.host; // previous host: the same
    const int d1 = Put(door);
    OBJECT window = System(OBJTYPE_WINDOW);
    window.host = s->UseObject(w)->order;
    // For an opening, wallHeight holds the order of its previous host. Here it differs from host,
    // so two walls need redrawing: the new one gets its hole and the old one is closed.
    window.wallHeight = s->UseObject(w2)->order; // it came from the other wall
    const int d2 = Put(window);
    const int arrow = Put(System(OBJTYPE_ARROW));

    TLIST<int32_t> ranks;
    ranks.Create(4);
    // The arrow stands between the two openings, so the order checked below comes from the kinds
    // and not from the list.
    for (int32_t r : {d1, arrow, d2})
        ranks.Add(r);
    d().Reset();
    EXPECT_EQ(s->UpdateMovedObjects(&ranks), 1);
    EXPECT_EQ(d().Count("SetShapeEntry", arrow), 1);
    EXPECT_EQ(d().Count("SetWallEntry", w), 1) << "the common host once";
    EXPECT_EQ(d().Count("SetWallEntry", w2), 1) << "the former host too";
    // Openings are updated after the others.
    size_t arrowAt = 0, doorAt = 0;
    for (size_t i = 0; i < d().calls.size(); ++i) {
        // Positions are kept plus one, so 0 means not found yet and just the first call for each
        // rank is noted.
        if (d().calls[i].rank == arrow && !arrowAt) arrowAt = i + 1;
        if (d().calls[i].rank == d1 && !doorAt) doorAt = i + 1;
    }
    EXPECT_LT(arrowAt, doorAt);

    d().Reset();
    // The arrow is handled in the first pass, so its failure has to stop the openings and with
    // them the walls.
    d().failKind = "SetShapeEntry";
    EXPECT_EQ(s->UpdateMovedObjects(&ranks), 0);
    EXPECT_EQ(d().Count("SetWallEntry"), 0) << "a failure ends both passes";
    ranks.Destroy();
}

// ---------------------------------------------------------------------------------------
// Rebuilding all objects

class BuildAll : public ObjectUpdate {
  protected:
    void TearDown() override {
        // An Escape that a test leaves unread would stop the first rebuild of a later test, so the
        // message queue is emptied before the window goes.
        MSG msg{};
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        }
        if (window_) DestroyWindow(window_);
        ObjectUpdate::TearDown();
    }
    // The window is made on first use and kept for further calls. It exists to have a queue to
    // post to, and the predefined class "Static" needs no registration.
    void QueueEscape() {
        if (!window_)
            window_ = CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0u);
        PostMessageA(window_, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    HWND window_ = 0;
};

// The arguments of BuildAllObjects are: 3D entries alone, the information window, and whether
// Escape may stop it. Walls are updated a second time at the end, once all their openings exist,
// and that pass keeps the plan geometry, hence two 3D calls and one plan call.
TEST_F(BuildAll, BuildsEveryObjectThenTheWallsAgain) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    AddRecord(s, System(OBJTYPE_WALL));
    EXPECT_EQ(s->BuildAllObjects(0, 0, 1), 0);
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
    EXPECT_EQ(d().Count("SetShapeEntry"), 3);
    EXPECT_EQ(d().Count("SetWallEntry3D", 3), 2) << "walls go twice";
    EXPECT_EQ(d().Count("SetWallEntry", 3), 1) << "the second time keeps the plan";

    // A rebuild of the 3D entries keeps the plan of walls and articles.
    d().Reset();
    EXPECT_EQ(s->BuildAllObjects(1, 0, 0), 0);
    EXPECT_EQ(d().Count("SetWallEntry"), 0);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
}

// Keeping the plan makes sense just for entries that exist. With empty stores the request for 3D
// alone must still draw the plan, or the wall would have an empty entry.
TEST_F(BuildAll, AFreshSceneGetsItsPlanEntriesEvenWhenOnly3DIsAsked) {
    AddRecord(s, System(OBJTYPE_WALL));
    AddRecord(s, System(OBJTYPE_ARROW));
    EXPECT_EQ(s->BuildAllObjects(1, 0, 0), 0);
    EXPECT_EQ(d().Count("SetWallEntry", 0), 1) << "nothing to keep yet";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 2);
    EXPECT_GT(+s->store2D.layer0.GetClusterNb(0, 0), 0);
}

TEST_F(BuildAll, EscapeStopsWithTheObjectsInPlace) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    // A complete build first, so that the interrupted one has filled stores to lose.
    ASSERT_EQ(s->BuildAllObjects(0, 0, 0), 0);
    QueueEscape();
    d().Reset();
    // The key is already waiting, so the rebuild stops before it draws an object and returns 2011.
    // The 3D entries it did not reach are still present, though empty, which keeps one entry per
    // object.
    EXPECT_EQ(s->BuildAllObjects(1, 0, 1), 2011);
    EXPECT_EQ(s->GetObjectNb(), 3) << "a live scene is never emptied";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 3);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 3) << "the stores stay in step";
    EXPECT_EQ(d().Count("SetShapeEntry"), 0);
    EXPECT_EQ(s->UpdateObject(2, 0), 2) << "objects can still be updated";

    // Without allowEscape a queued Escape is not looked at.
    QueueEscape();
    EXPECT_EQ(s->BuildAllObjects(0, 0, 0), 0);
}

TEST_F(BuildAll, AFailedUpdateEndsWith2003AndKeepsTheObjects) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    d().failKind = "SetShapeEntry";
    // 2003 tells a failed update from the 2011 of an interrupted one. Neither removes objects, so
    // the rebuild can be run again.
    EXPECT_EQ(s->BuildAllObjects(0, 0, 0), 2003);
    EXPECT_EQ(s->GetObjectNb(), 3);
    EXPECT_EQ(d().Count("SetShapeEntry"), 1) << "the first failure ends the rebuild";
}

TEST_F(BuildAll, TheInformationWindowCountsAndIsClearedAtTheEnd) {
    for (int i = 0; i < 2; ++i)
        AddRecord(s, System(OBJTYPE_ARROW));
    // The window starts with a text, so finding it empty afterwards means that the rebuild cleared
    // it.
    HWND info = CreateWindowExA(0, "Static", "before", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(info, 0u);
    EXPECT_EQ(s->BuildAllObjects(0, uint32_t(info), 0), 0);
    // The buffer starts as "x", so the empty string below must come from the window.
    char text[64] = "x";
    GetWindowTextA(info, text, sizeof text);
    EXPECT_STREQ(text, "");
    DestroyWindow(info);
}

// ---------------------------------------------------------------------------------------
// Catalogued cabinets

class CabinetUpdate : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A failed ASSERT in the base SetUp returns just from that function, so it has to be asked
        // for here before going on. TearDown copes with the missing double, as resetting an empty
        // pointer does nothing.
        if (HasFatalFailure()) return;
        builders_ = std::make_unique<EntryBuildersDouble>();
    }
    void TearDown() override {
        builders_.reset();
        DemoScene::TearDown();
    }
    // Makes a cabinet from the demo catalogue; its place is set after the lookup has filled the
    // record. Host and parent of -1 mean none. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    OBJECT Cabinet(int32_t x, int32_t y, double angle = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", "MB1P045", 0, 0), 1);
        o.pos.x = x;
        o.pos.y = y;
        o.angle = angle;
        o.host = o.parent = -1;
        return o;
    }
    // The placed points of an object's plan entry: every point of an outline, the position
    // (first slot) of any other primitive, whose further slots hold sizes and angles.
    std::vector<POINT2D> PlanPoints(int rank) {
        std::vector<POINT2D> out;
        int32_t first = 0, count = 0;
        // The cluster directory gives an entry's first primitive and their number. Points are
        // stored one cluster per primitive under the same index, so i serves both lists.
        auto* d = static_cast<const INDEX*>(s->store2D.layer0.clusters.UseItems());
        const auto* prims = static_cast<const DRAWPRIM*>(s->store2D.layer0.items.UseItems());
        first = d[rank].first;
        count = d[rank].count;
        for (int i = first; i < first + count; ++i) {
            int32_t n = 0;
            auto* p = static_cast<POINT2D*>(s->store2D.points0.UseCluster(i, &n));
            const uint8_t t = prims[i].type;
            const bool outline = t == 0 || t == 1 || t == 2 || t == 41 || (t >= 45 && t <= 47);
            // A primitive without points adds nothing. Leaving out the further slots matters for
            // the comparison of two entries, since a shift changes positions but not sizes or
            // angles.
            out.insert(out.end(), p, p + (outline || n < 1 ? n : 1));
        }
        return out;
    }
    std::unique_ptr<EntryBuildersDouble> builders_;
};

// When the previous object is the same article at the same angle, its plan entry is copied and
// shifted instead of reading the drawing again. The copy must equal what a fresh reading would
// give, so the points are compared one by one.
TEST_F(CabinetUpdate, ALikeCabinetCopiesThePreviousPlanEntry) {
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(s->UpdateObject(a, 0), a);
    EXPECT_EQ(builders_->Count("SetEntryFromBlock", a), 1);
    const int interpreted = builders_->builderCount;

    const int b = AddRecord(s, Cabinet(450, 30));
    ASSERT_EQ(s->UpdateObject(b, 0), b);
    EXPECT_EQ(builders_->Count("SetEntryFromBlock", b), 0) << "no drawing read again";
    auto copy = builders_->Of("CopyEntry", b);
    ASSERT_EQ(copy.size(), 1u);
    // The arguments are the source rank and the shift, which is the difference of the two
    // positions: (450, 30) - (0, 0).
    EXPECT_EQ(copy[0].args, (std::vector<double>{double(a), 450, 30}));
    EXPECT_EQ(builders_->builderCount, interpreted + 1) << "only its 3D drawing";

    const auto pa = PlanPoints(a), pb = PlanPoints(b);
    ASSERT_EQ(pa.size(), pb.size());
    ASSERT_FALSE(pa.empty());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pb[i].x, pa[i].x + 450);
        EXPECT_EQ(pb[i].y, pa[i].y + 30);
    }

    // Turned otherwise, the drawing is read.
    const int c = AddRecord(s, Cabinet(900, 0, 1.5707963267948966));
    ASSERT_EQ(s->UpdateObject(c, 0), c);
    EXPECT_EQ(builders_->Count("SetEntryFromBlock", c), 1);
    EXPECT_EQ(builders_->Count("CopyEntry", c), 0);
}

TEST_F(CabinetUpdate, ThreeDEntriesMayWaitForTheView) {
    s->options1 |= 0x800; // 3D entries only for objects in view
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(s->UpdateObject(a, 0), a);
    EXPECT_EQ(builders_->Count("SetEntry3DFromBlock"), 0);
    // The 3D entry is emptied instead of built, and the update still succeeds. Its number stays
    // taken, so a later update can fill it in place once the option is off.
    EXPECT_EQ(builders_->Count("ResetEntry3D", a), 1);
    s->options1 &= ~0x800u;
    builders_->Reset();
    ASSERT_EQ(s->UpdateObject(a, 0), a);
    EXPECT_EQ(builders_->Count("SetEntry3DFromBlock", a), 1);
}

TEST_F(CabinetUpdate, PlanOutlinesTurnClockwise) {
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(s->UpdateObject(a, 0), a);
    int count = 0;
    POINT2D* outline = s->UseObjectPlanPoints(a, &count);
    ASSERT_NE(outline, nullptr);
    // Fewer than three points enclose no area and have no direction of turning.
    ASSERT_GT(count, 2);
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(outline, count));
}

} // namespace
