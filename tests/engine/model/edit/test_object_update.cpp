// Object update and rebuild, checked on the plan and 3D entries the production builders
// make, and the store upkeep the builders rely on.
#include "../scene/demo_spool.h"
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/base/window.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_update.h"
#include "platform/kernel/files.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "engine/model/scene/heading.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class EntryUpkeep : public SceneTest {};

DRAWPRIM Prim(uint8_t cls) {
    DRAWPRIM p;
    p.Init(primkind::kPolygon);
    p.colourClass = cls;
    p.baseClass = cls;
    return p;
}

TEST_F(EntryUpkeep, ResetAppendsAtTheCountAndEmptiesBelow) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(+st.ResetEntry(0), 1);
    ASSERT_EQ(+st.ResetEntry(1), 1);
    EXPECT_EQ(+st.ResetEntry(3), 0) << "a gap is refused";
    const POINT2D pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(3), pts, 3), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(1, Prim(4), pts, 2), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(5), pts, 1), 1) << "inserted before entry 1's points";
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 2) << "entry 1's points follow both primitives of entry 0";
    EXPECT_EQ(p[1].x, 10);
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
    ASSERT_EQ(+st.CopyEntryOver(1, 0, 100, 10), 1);
    int32_t n = 0;
    auto* p = static_cast<POINT2D*>(st.points0.UseCluster(1, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(p[0].x, 101);
    EXPECT_EQ(p[1].y, 14);
    p = static_cast<POINT2D*>(st.points0.UseCluster(2, &n));
    ASSERT_EQ(n, 1) << "the entry after it keeps its own points";
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(+st.CopyEntryOver(1, 1, 0, 0), 0);
    EXPECT_EQ(+st.CopyEntryOver(1, 5, 0, 0), 0);
}

TEST_F(EntryUpkeep, PutPrimitivesInPlaceOrReshaped) {
    SCENE2D& st = s->store2D;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(+st.ResetEntry(i), 1);
    const POINT2D a[3] = {{1, 1}, {2, 2}, {3, 3}};
    const POINT2D b[3] = {{7, 7}, {8, 8}, {9, 9}};
    const DRAWPRIM p = Prim(3);
    const int32_t three = 3, two = 2;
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
    EXPECT_EQ(q[0].x, 7);
    // No primitives at all empties it.
    ASSERT_EQ(+st.PutEntryPrimitives(1, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(+st.layer0.GetClusterNb(1, 0), 0);
    EXPECT_EQ(+st.points0.clusters.count, 1);
    EXPECT_EQ(+st.PutEntryPrimitives(3, &p, 1, a, &two), 0) << "beyond the entries";
}

TEST_F(EntryUpkeep, ClassColoursChangeOnlyTheirClassAndReportChange) {
    SCENE2D& st = s->store2D;
    ASSERT_EQ(+st.ResetEntry(0), 1);
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(3), a, 1), 1);
    ASSERT_EQ(+st.AddEntryPrimitive(0, Prim(5), a, 1), 1);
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
    EXPECT_EQ(+st.GetEntriesPenAndBrush(0, 1, 9, &pen, &brush), 0);
}

TEST_F(EntryUpkeep, ThreeDEntriesOwnTheirPartsEntries) {
    SCENE2D& st = s->store3D;
    ASSERT_EQ(+st.ResetEntry3D(0), 1);
    ASSERT_EQ(+st.ResetEntry3D(1), 1);
    EXPECT_EQ(+st.GetEntry3DNb(), 2);
    // Two parts for 3D entry 0, each one store entry.
    ENTRY3DPART part{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(st.parts.AddItemInCluster(&part, 0));
        ASSERT_EQ(+st.NewEntry(), 1);
    }
    const POINT2D a[1] = {{0, 0}};
    ASSERT_EQ(+st.AddEntryPrimitive(1, Prim(2), a, 1), 1);
    SPEN pen{};
    SBRUSH brush{};
    brush.color = 0x123456;
    EXPECT_EQ(+st.SetEntries3DPensAndBrushes(0, 1, 2, 1, nullptr, &pen, &brush), 1);
    SBRUSH out{};
    ASSERT_EQ(+st.GetEntries3DPenAndBrush(0, 1, 2, nullptr, &out), 1);
    EXPECT_EQ(+out.color, 0x123456u);
    ASSERT_EQ(+st.ResetEntry3D(0), 1);
    EXPECT_EQ(+st.GetEntryNb(), 0) << "the parts' entries went with them";
    EXPECT_EQ(+st.GetEntry3DNb(), 2);
    ASSERT_EQ(+st.InsertEntry3D(0), 1);
    EXPECT_EQ(+st.GetEntry3DNb(), 3);
    EXPECT_EQ(+st.partGroups.clusters.count, 3);
}

// ---------------------------------------------------------------------------------------
// Updating objects: what the production builders leave in the plan and 3D entries

// Appends a record as the placing code keeps it: order = rank, an empty extra-data cluster.
int AddRecord(SCENE* s, OBJECT o) {
    o.order = s->GetObjectNb();
    o.id = 100 + o.order;
    if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
    auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
    if (!keys->AddCluster(nullptr, 0)) return -1;
    return o.order;
}

OBJECT System(int kind, int32_t x = 0, int32_t y = 0) {
    OBJECT o = SystemTestObject(kind, x, y, 400, 200);
    o.state = 0;
    return o;
}

// The raw content of store entry e: each layer-0 primitive's record with its 2D points and,
// in a 3D store, its 3D points. An entry built again differently shows another content.
std::string EntryContent(const SCENE2D& st, int e) {
    std::string out;
    if (e < 0 || e >= st.layer0.clusters.count) return out;
    const auto* d = static_cast<const INDEX*>(st.layer0.clusters.UseItem(e));
    for (int i = d->first; i < d->first + d->count; ++i) {
        const auto* p = static_cast<const DRAWPRIM*>(st.layer0.items.UseItem(i));
        out.append(reinterpret_cast<const char*>(p), sizeof *p);
        int32_t n = 0;
        if (const void* q = st.points0.UseCluster(i, &n); q && n > 0)
            out.append(static_cast<const char*>(q), size_t(n) * sizeof(POINT2D));
        if (i < st.points3D0.clusters.count)
            if (const void* q = st.points3D0.UseCluster(i, &n); q && n > 0)
                out.append(static_cast<const char*>(q), size_t(n) * sizeof(POINT3D));
    }
    return out;
}

// The primitive types of store entry e, in order.
std::vector<int> EntryTypes(const SCENE2D& st, int e) {
    std::vector<int> out;
    if (e < 0 || e >= st.layer0.clusters.count) return out;
    const auto* d = static_cast<const INDEX*>(st.layer0.clusters.UseItem(e));
    for (int i = d->first; i < d->first + d->count; ++i)
        out.push_back(static_cast<const DRAWPRIM*>(st.layer0.items.UseItem(i))->type);
    return out;
}

bool Holds(const std::vector<int>& types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Primitive types the plan and 3D builders write.
constexpr int kTypePolygon = 0;
constexpr int kTypeText = 3;
constexpr int kTypeArrow = 4;
constexpr int kTypeDimension = 5;
constexpr int kTypeElevationMark = 22;
constexpr int kTypeAngleDimension = 23;
constexpr int kTypeFrame = 24;
constexpr int kTypeMetafile = 38;
constexpr int kTypeRadiusDimension = 52;
constexpr int kTypeEnhancedMetafile = 53;

class ObjectUpdate : public SceneTest {
  protected:
    // Adds and builds an object; its rank.
    int Put(const OBJECT& o) {
        const int rank = AddRecord(s, o);
        EXPECT_EQ(orvex::UpdateObject(s, rank, 0), rank);
        return rank;
    }
    int PlanPrimitives(int rank) const { return s->store2D.layer0.GetClusterNb(rank, 0); }
    std::string Plan(int rank) const { return EntryContent(s->store2D, rank); }
    std::vector<int> PlanTypes(int rank) const { return EntryTypes(s->store2D, rank); }
    // The store entries of the parts of an object's 3D entry.
    std::vector<int> PartEntries(int rank) const {
        int32_t first = 0, total = 0;
        std::vector<int> out;
        if (rank < s->store3D.GetEntry3DNb() && s->store3D.GetEntry3DSpan(rank, 1, &first, &total))
            for (int e = first; e < first + total; ++e)
                out.push_back(e);
        return out;
    }
    int Parts(int rank) const { return int(PartEntries(rank).size()); }
    std::string Space(int rank) const {
        std::string out;
        for (int e : PartEntries(rank))
            out += EntryContent(s->store3D, e);
        return out;
    }
    std::vector<int> SpaceTypes(int rank) const {
        std::vector<int> out;
        for (int e : PartEntries(rank))
            for (int t : EntryTypes(s->store3D, e))
                out.push_back(t);
        return out;
    }
    // Every 3D point of an object's 3D entry.
    std::vector<POINT3D> SpacePoints(int rank) const {
        std::vector<POINT3D> out;
        for (int e : PartEntries(rank)) {
            const auto* d = static_cast<const INDEX*>(s->store3D.layer0.clusters.UseItem(e));
            for (int i = d->first; i < d->first + d->count; ++i) {
                int32_t n = 0;
                const auto* p = static_cast<const POINT3D*>(s->store3D.points3D0.UseCluster(i, &n));
                for (int k = 0; p && k < n; ++k)
                    out.push_back(p[k]);
            }
        }
        return out;
    }
    // The points of primitive k of an object's plan entry.
    std::vector<POINT2D> PlanPoints(int rank, int k) const {
        const auto* d = static_cast<const INDEX*>(s->store2D.layer0.clusters.UseItem(rank));
        if (!d || k < 0 || k >= d->count) return {};
        int32_t n = 0;
        const auto* p = static_cast<const POINT2D*>(s->store2D.points0.UseCluster(d->first + k, &n));
        return p ? std::vector<POINT2D>(p, p + n) : std::vector<POINT2D>();
    }
    // Every entry of both stores, in order: equal before and after, nothing was touched.
    std::string AllEntries() const {
        std::string out = std::to_string(s->store2D.GetEntryNb()) + "/" +
                          std::to_string(s->store3D.GetEntry3DNb()) + ":";
        for (int e = 0; e < s->store2D.GetEntryNb(); ++e)
            out += EntryContent(s->store2D, e) + "|";
        for (int e = 0; e < s->store3D.GetEntryNb(); ++e)
            out += EntryContent(s->store3D, e) + "|";
        return out;
    }
    // Empties an object's two entries in place: a build afterwards fills them again.
    void Blank(int rank) {
        ASSERT_EQ(+s->store2D.ResetEntry(rank), 1);
        ASSERT_EQ(+s->store3D.ResetEntry3D(rank), 1);
    }
    bool PlanBuilt(int rank) const { return PlanPrimitives(rank) > 0; }
    // A mark put at the end of an object's plan entry, which no build makes, and its 3D entry
    // emptied: a rebuild takes the one away and fills the other, and the entry's own drawing
    // (a wall's outline, read by its openings) stays in place meanwhile.
    void Mark(int rank) {
        DRAWPRIM mark;
        mark.Init(primkind::kPolyline);
        const POINT2D points[2] = {{7, 7}, {8, 8}};
        ASSERT_EQ(+s->store2D.AddEntryPrimitive(rank, mark, points, 2), 1);
        ASSERT_EQ(+s->store3D.ResetEntry3D(rank), 1);
    }
    bool Rebuilt(int rank) const {
        const auto points = PlanPoints(rank, PlanPrimitives(rank) - 1);
        const bool marked = points.size() == 2 && points[0].x == 7 && points[1].y == 8;
        return !marked && SpaceBuilt(rank);
    }
    bool SpaceBuilt(int rank) const { return Parts(rank) > 0; }
    // The class-3 brush colour of an object's plan entry (a system figure's class).
    uint32_t FigureBrush(int rank) const {
        SBRUSH brush{};
        if (!s->store2D.GetEntriesPenAndBrush(rank, 1, 3, nullptr, &brush)) return 0xFFFFFFFFu;
        return uint32_t(brush.color);
    }
    void PaintFigure(int rank, uint32_t colour) {
        SPEN pen{};
        SBRUSH brush{};
        brush.color = colour;
        ASSERT_EQ(+s->store2D.SetEntriesPensAndBrushes(rank, 1, 3, 1, nullptr, &pen, &brush), 1);
    }
};

TEST_F(ObjectUpdate, NumbersOutsideTheListOrStoresOutOfStepFail) {
    // Orders 2, 0, 1 at ranks 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        Put(System(OBJTYPE_ARROW, 1000 * i));
    s->UseObject(0)->order = 2;
    s->UseObject(1)->order = 0;
    s->UseObject(2)->order = 1;
    orvex::ResetSceneLookupCaches();
    EXPECT_EQ(orvex::UpdateObject(s, 0, SCENE::kUpdateByOrder), 1);
    EXPECT_EQ(orvex::UpdateObject(s, 2, SCENE::kUpdateByOrder), 0);
    EXPECT_EQ(orvex::UpdateObject(s, 3, SCENE::kUpdateByOrder), -1);
    EXPECT_EQ(orvex::UpdateObject(s, 3, 0), -1);
    EXPECT_EQ(orvex::UpdateObject(s, -1, 0), -1);

    // Two more records but no entries for the fourth: the fifth is beyond the stores.
    AddRecord(s, System(OBJTYPE_ARROW));
    AddRecord(s, System(OBJTYPE_ARROW));
    const std::string before = AllEntries();
    EXPECT_EQ(orvex::UpdateObject(s, 4, 0), -1) << "never reported as some rank";
    EXPECT_EQ(AllEntries(), before) << "nothing is touched";
    EXPECT_EQ(orvex::UpdateObject(s, 3, 0), 3) << "the next rank appends its entries";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
    EXPECT_EQ(PlanTypes(3), (std::vector<int>{kTypePolygon, kTypeArrow}));
}

TEST_F(ObjectUpdate, FlatTextsArePlanOnlyRaisedTextsAre3DOnly) {
    const int rank = AddRecord(s, System(OBJTYPE_TEXT));
    ASSERT_EQ(s->SetObjectComment(rank, 1, "Bonjour"), 1);
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(PlanTypes(rank), (std::vector<int>{kTypePolygon, kTypeText})) << "frame and text";
    EXPECT_NE(Plan(rank).find("Bonjour"), std::string::npos) << "the text is in the plan entry";
    EXPECT_EQ(Parts(rank), 0) << "no 3D entry";

    s->UseObject(rank)->size.z = 300;
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(PlanPrimitives(rank), 0) << "the plan entry was emptied";
    ASSERT_GT(Parts(rank), 0);
    EXPECT_TRUE(Holds(SpaceTypes(rank), kTypeText));
    EXPECT_NE(Space(rank).find("Bonjour"), std::string::npos) << "the text stands in space";
}

TEST_F(ObjectUpdate, SystemKindsBuildTheirFigures) {
    struct Case {
        int kind;
        int32_t height;
        int plan;  // a primitive type the plan entry holds, -1: the entry is empty
        int space; // a primitive type the 3D entry holds, -1: it has no parts
    };
    const Case cases[] = {
        {OBJTYPE_ARROW, 0, kTypeArrow, -1},
        {OBJTYPE_ARROW, 50, -1, kTypeArrow},
        {OBJTYPE_LINEARDIMENSION, 0, kTypeDimension, -1},
        {OBJTYPE_LINEARDIMENSION, 50, -1, kTypeDimension},
        {OBJTYPE_PLANNINGAREA, 0, kTypePolygon, -1},
        {OBJTYPE_ELEVATIONSYMBOL, 0, kTypeElevationMark, -1},
        {OBJTYPE_ANGULARDIMENSION, 0, kTypeAngleDimension, -1},
        {OBJTYPE_ANGULARDIMENSION, 50, -1, kTypeAngleDimension},
        {OBJTYPE_RADIUSDIMENSION, 0, kTypeRadiusDimension, -1},
        {OBJTYPE_RADIUSDIMENSION, 50, -1, kTypeRadiusDimension},
        {OBJTYPE_GROUP, 0, kTypeText, -1},
        {OBJTYPE_OPEN, 0, -1, -1},
        {OBJTYPE_METAFILE, 0, kTypeMetafile, -1},
        {kObjectKindEnhancedMetafile, 0, kTypeEnhancedMetafile, -1},
        {OBJTYPE_WMF, 0, -1, -1},
        {OBJTYPE_DXF2D, 0, kTypeFrame, -1}, // no file: an empty frame
    };
    // The three defining points of the angle and radius dimensions.
    const POINT3D points[3] = {{0, 0, 0, 0}, {400, 0, 0, 0}, {400, 300, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " height " << c.height);
        OBJECT o = System(c.kind);
        o.size.z = c.height;
        const int rank = AddRecord(s, o);
        if (c.kind == OBJTYPE_ANGULARDIMENSION || c.kind == OBJTYPE_RADIUSDIMENSION) {
            ASSERT_EQ(s->SetObjectExtraData(rank, 0, points, 3), 1);
        }
        ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
        if (c.plan < 0)
            EXPECT_EQ(PlanPrimitives(rank), 0);
        else
            EXPECT_TRUE(Holds(PlanTypes(rank), c.plan));
        if (c.space < 0)
            EXPECT_EQ(Parts(rank), 0);
        else
            EXPECT_TRUE(Holds(SpaceTypes(rank), c.space));
    }
    // A picture's plan entry is left empty (the views draw it from its file); a panel flag
    // gives a 3D panel of the object's own size.
    OBJECT panel = System(OBJTYPE_BMP);
    panel.size.x = 5;
    panel.size.y = 0;
    panel.putFlags = 0x40;
    const int rank = AddRecord(s, panel);
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(PlanPrimitives(rank), 0);
    const auto p = SpacePoints(rank);
    ASSERT_FALSE(p.empty()) << "a panel";
    int32_t xmin = INT32_MAX, xmax = INT32_MIN;
    for (const POINT3D& q : p) {
        xmin = std::min(xmin, int32_t(q.x));
        xmax = std::max(xmax, int32_t(q.x));
    }
    EXPECT_EQ(xmax - xmin, 5) << "the panel keeps its own size";

    // A kind beyond the known ones (a damaged file) builds nothing, yet its entries are made
    // empty: the stores keep one entry per object, and the objects after it are built.
    const int bad = AddRecord(s, System(40));
    EXPECT_EQ(orvex::UpdateObject(s, bad, 0), bad);
    EXPECT_EQ(PlanPrimitives(bad), 0);
    EXPECT_TRUE(SpacePoints(bad).empty());
    EXPECT_EQ(s->store2D.GetEntryNb(), s->GetObjectNb());
    EXPECT_EQ(s->store3D.GetEntry3DNb(), s->GetObjectNb());
    const int after = AddRecord(s, System(OBJTYPE_TEXT));
    EXPECT_EQ(orvex::UpdateObject(s, after, 0), after);
}

TEST_F(ObjectUpdate, MetafileObjectsHandTheirOwnHandleToTheShape) {
    OBJECT o = System(OBJTYPE_METAFILE);
    o.element = 0x1234;
    o.block = 777;
    const int rank = Put(o);
    ASSERT_EQ(PlanTypes(rank), (std::vector<int>{kTypePolygon, kTypeMetafile}));
    // The figure's slots: position, size, angle, {value, mode}, then the 32-bit handle.
    const auto slots = PlanPoints(rank, 1);
    ASSERT_EQ(slots.size(), 5u) << "one slot for a 32-bit handle";
    EXPECT_EQ(+slots[3].x, 777) << "the metafile's size as the figure's value";
    uint32_t handle = 0;
    std::memcpy(&handle, &slots[4], sizeof handle);
    EXPECT_EQ(handle, 0x1234u);
}

TEST_F(ObjectUpdate, ImportedDrawingsLookForTheirFileSafely) {
    const std::string folder = testsupport::MakeTestFolder("update_pictures");
    const std::string file = folder + "/plan.dxf";
    { std::ofstream(file) << "0\nSECTION\n"; }

    // A file found: the drawing is drawn from it by the views; the entry is only kept.
    OBJECT o = System(OBJTYPE_DXF2D);
    const int rank = AddRecord(s, o);
    ASSERT_EQ(s->SetObjectComment(rank, 5, file.c_str()), 1);
    s->drawFlags[0] = 0x10;
    s->viewColour[0] = 0x112233;
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(+s->store2D.GetEntryNb(), rank + 1);
    EXPECT_EQ(PlanPrimitives(rank), 0) << "no frame of a missing picture";
    EXPECT_EQ(Parts(rank), 0);

    // A folder in the slot is no picture: the empty frame.
    ASSERT_EQ(s->SetObjectComment(rank, 5, folder.c_str()), 1);
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(PlanTypes(rank), (std::vector<int>{kTypePolygon, kTypeFrame}));
    // The file named again: the entry is left as it is.
    const std::string frame = Plan(rank);
    ASSERT_EQ(s->SetObjectComment(rank, 5, file.c_str()), 1);
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    EXPECT_EQ(Plan(rank), frame);

    // A 3D drawing keeps both entries for the views to draw from the file.
    OBJECT o3 = System(OBJTYPE_DXF3D);
    const int r3 = AddRecord(s, o3);
    ASSERT_EQ(s->SetObjectComment(r3, 5, file.c_str()), 1);
    ASSERT_EQ(orvex::UpdateObject(s, r3, 0), r3);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), r3 + 1);
    EXPECT_EQ(PlanPrimitives(r3), 0);
    EXPECT_EQ(Parts(r3), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(ObjectUpdate, OpeningsUpdateTheirHostWallWhenAsked) {
    OBJECT wall = System(OBJTYPE_WALL);
    wall.size.x = 3000;
    const int w = Put(wall);
    ASSERT_TRUE(PlanBuilt(w));
    ASSERT_TRUE(SpaceBuilt(w));
    OBJECT door = System(OBJTYPE_DOOR, 1000, 0);
    door.host = s->UseObject(w)->order;
    const int dr = Put(door);
    struct Case {
        uint32_t flags;
        bool wallUpdated;
    };
    for (const Case& c :
         {Case{0, false}, Case{SCENE::kUpdateHostWall, true},
          Case{SCENE::kUpdateHostWallAgain, true},
          Case{SCENE::kUpdateHostWall | SCENE::kUpdateHostWallAgain, true}}) {
        Mark(w);
        ASSERT_EQ(orvex::UpdateObject(s, dr, c.flags), dr);
        EXPECT_EQ(Rebuilt(w), c.wallUpdated) << std::hex << c.flags;
        EXPECT_EQ(SpaceBuilt(w), c.wallUpdated) << std::hex << c.flags;
    }
    // A pending flag left by an earlier edit counts as given, and is cleared by the update.
    s->UseObject(dr)->flags3 = 0x01000000u | SCENE::kUpdateHostWall;
    Mark(w);
    ASSERT_EQ(orvex::UpdateObject(s, dr, 0), dr);
    EXPECT_TRUE(Rebuilt(w));
    EXPECT_EQ(+s->UseObject(dr)->flags3, 0x01000000u) << "the top byte stays";
}

TEST_F(ObjectUpdate, OpeningsNamingEachOtherAsHostsEndTheirUpdates) {
    // A damaged file: openings that name themselves or each other as their host, each with
    // its host update pending. Every update ends and clears what was pending.
    OBJECT a = System(OBJTYPE_DOOR, 1000, 0);
    const int ra = Put(a);
    OBJECT b = System(OBJTYPE_WINDOW, 2000, 0);
    const int rb = Put(b);
    const uint32_t pending = SCENE::kUpdateHostWall | SCENE::kUpdateHostWallAgain;
    struct Case {
        const char* what;
        int hostOfA, hostOfB;
    };
    for (const Case& c : {Case{"itself", ra, rb}, Case{"each other", rb, ra}}) {
        SCOPED_TRACE(c.what);
        s->UseObject(ra)->host = s->UseObject(c.hostOfA)->order;
        s->UseObject(rb)->host = s->UseObject(c.hostOfB)->order;
        s->UseObject(ra)->flags3 = pending;
        s->UseObject(rb)->flags3 = pending;
        EXPECT_EQ(orvex::UpdateObject(s, ra, 0), ra);
        EXPECT_EQ(+s->UseObject(ra)->flags3 & pending, 0u) << "the pending updates are done";
    }
}

TEST_F(ObjectUpdate, KeepGeometryKeepsAWallsPlanEntry) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    const std::string plan = Plan(w);
    ASSERT_FALSE(plan.empty());
    const std::string space = Space(w);
    s->UseObject(w)->size.x = 900;
    ASSERT_EQ(orvex::UpdateObject(s, w, SCENE::kUpdateKeepGeometry), w);
    EXPECT_EQ(Plan(w), plan) << "the old plan entry stays";
    EXPECT_NE(Space(w), space) << "the 3D entry has the new length";
    int32_t xmax = INT32_MIN;
    for (const POINT3D& q : SpacePoints(w))
        xmax = std::max(xmax, int32_t(q.x));
    EXPECT_EQ(xmax, 900);
}

TEST_F(ObjectUpdate, AFailedBuildFailsTheUpdateButClearsThePendingFlags) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    OBJECT door = System(OBJTYPE_DOOR);
    door.host = 0;
    door.state |= kObjOwnColours;
    door.brushes[0].style = 0;
    door.brushes[0].color = 0x0000FF;
    const int dr = Put(door);
    // Memory runs out at one allocation after another: the first that fails the update
    // fails the door's own build, which keeps the entry it had (here a grey figure).
    bool failed = false;
    for (int skip = 0; skip < 400 && !failed; ++skip) {
        s->UseObject(dr)->flags3 = 0x1234;
        Mark(w);
        Blank(dr);
        DRAWPRIM grey = Prim(3);
        grey.SetPenAndBrush(0, 0, 0, 0x808080);
        const POINT2D pts[3] = {{0, 0}, {10, 0}, {10, 10}};
        ASSERT_EQ(+s->store2D.AddEntryPrimitive(dr, grey, pts, 3), 1);
        platform::HeapInjectFailures(skip, 1);
        const int result = orvex::UpdateObject(s, dr, SCENE::kUpdateHostWall);
        platform::HeapClearFailures();
        EXPECT_EQ(+s->UseObject(dr)->flags3 & 0xFFFFFF, 0u) << skip;
        if (result != -1) continue;
        failed = true;
        EXPECT_FALSE(Rebuilt(w)) << "no host update after a failure";
        EXPECT_FALSE(SpaceBuilt(w));
        ASSERT_TRUE(PlanBuilt(dr)) << "the door's entry is kept";
        EXPECT_EQ(FigureBrush(dr), 0x808080u) << "no colours after a failure";
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(s->GetObjectNb(), 2);
    EXPECT_EQ(orvex::UpdateObject(s, dr, 0), dr) << "built again once memory is back";
}

TEST_F(ObjectUpdate, ProjectionIsRedoneOnlyWhileAProjectedViewIsCurrent) {
    OBJECT arrow = System(OBJTYPE_ARROW);
    arrow.size.z = 50;
    const int r = Put(arrow);
    ASSERT_GT(Parts(r), 0);
    // The parts' view bounds are what the projection writes.
    auto bounds = [&] {
        std::string out;
        for (int e : PartEntries(r)) {
            const auto* part = static_cast<const ENTRY3DPART*>(s->store3D.parts.items.UseItem(e));
            if (part) out.append(reinterpret_cast<const char*>(part->bounds), sizeof part->bounds);
        }
        return out;
    };
    const std::string unprojected = bounds();
    ASSERT_EQ(orvex::UpdateObject(s, r, 0), r);
    EXPECT_EQ(bounds(), unprojected);
    s->options2 |= 0x400;
    ASSERT_EQ(orvex::UpdateObject(s, r, 0), r);
    EXPECT_NE(bounds(), unprojected) << "projected";

    // The projection's result is the update's: a projection that runs out of memory after
    // the entry was built fails the update.
    bool failed = false;
    for (int skip = 0; skip < 400 && !failed; ++skip) {
        Blank(r);
        platform::HeapInjectFailures(skip, 1);
        const int result = orvex::UpdateObject(s, r, 0);
        platform::HeapClearFailures();
        failed = result == -1 && SpaceBuilt(r);
        if (result == r) break;
    }
    EXPECT_TRUE(failed);
}

// ---------------------------------------------------------------------------------------
// Colours
TEST_F(ObjectUpdate, CapturingResetsSlotsWhoseClassLeftTheDrawing) {
    OBJECT mark = System(OBJTYPE_ELEVATIONSYMBOL); // its plan outline is of class 3 only
    mark.state |= kObjOwnColours;
    mark.brushes[0].style = 0;
    mark.brushes[0].color = 0x0000FF;
    mark.pens[2].style = 0;
    mark.brushes[2].style = 0;
    const int r = Put(mark);
    orvex::CaptureObjectColors(s, r);
    const OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+o->brushes[2].style, 0xFFFF) << "class 5 is gone";
    EXPECT_EQ(+o->pens[2].style, 5);
    EXPECT_EQ(+o->brushes[0].style, 0) << "own colour of a class still drawn stays";
    EXPECT_EQ(+o->brushes[0].color, 0x0000FFu);
    EXPECT_TRUE(o->state & kObjOwnColours);

    // Own colours are written into the entry's classes by the update.
    SBRUSH brush{};
    ASSERT_EQ(+s->store2D.GetEntriesPenAndBrush(r, 1, 3, nullptr, &brush), 1);
    EXPECT_EQ(+brush.color, 0x0000FFu);
}

TEST_F(ObjectUpdate, CapturingTakesTheDrawingsColoursAndSharesAColourGroup) {
    // An object without own colours whose drawing has a class-3 primitive in blue.
    OBJECT a = System(OBJTYPE_ELEVATIONSYMBOL);
    const int ra = Put(a);
    SPEN pen{};
    SBRUSH blue{};
    blue.color = 0xFF0000;
    ASSERT_EQ(+s->store2D.SetEntriesPensAndBrushes(ra, 1, 3, 1, nullptr, &pen, &blue), 1);
    orvex::CaptureObjectColors(s, ra);
    EXPECT_TRUE(s->UseObject(ra)->state & kObjOwnColours);
    EXPECT_EQ(+s->UseObject(ra)->brushes[0].color, 0xFF0000u);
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
    ASSERT_EQ(+s->store2D.SetEntriesPensAndBrushes(rm, 1, 3, 1, nullptr, &pen, &blue), 1);
    orvex::CaptureObjectColors(s, rm);
    EXPECT_EQ(+s->UseObject(rm)->brushes[0].color, 0x00AA00u);

    // Symbols keep their colours.
    OBJECT symbol = System(OBJTYPE_TECHNICALSYMBOL);
    symbol.brushes[3].style = 0;
    const int rs = AddRecord(s, symbol);
    orvex::CaptureObjectColors(s, rs);
    EXPECT_EQ(+s->UseObject(rs)->brushes[3].style, 0);
}

TEST_F(ObjectUpdate, WallsLendTheirSecondSlotToTheirOpenings3D) {
    OBJECT wall = System(OBJTYPE_WALL);
    const int w = Put(wall);
    OBJECT door = System(OBJTYPE_DOOR);
    door.host = 0;
    const int dr = Put(door);
    // The door's 3D entry: one part of class 2 and one of class 3, both grey.
    ASSERT_EQ(+s->store3D.ResetEntry3D(dr), 1);
    for (const uint8_t cls : {uint8_t(2), uint8_t(3)}) {
        ENTRY3DPART part{};
        part.drawing = -1;
        part.link = -1;
        ASSERT_TRUE(s->store3D.parts.AddItemInCluster(&part, dr));
        ASSERT_EQ(+s->store3D.NewEntry(), 1);
        DRAWPRIM p = Prim(cls);
        p.SetPenAndBrush(0, 0, 0, 0x808080);
        const POINT2D pts[3] = {{0, 0}, {10, 0}, {10, 10}};
        const int32_t count = 3;
        ASSERT_EQ(+s->store3D.PutEntryPrimitives(s->store3D.GetEntryNb() - 1, &p, 1, pts, &count),
                  1);
    }
    // The wall's own slot 1 goes to its openings' class 2 only.
    s->UseObject(w)->brushes[1].style = 0;
    s->UseObject(w)->brushes[1].color = 0x3366CC;
    EXPECT_EQ(orvex::UpdateObjectColors(s, w, 1), 1);
    SPEN pen{};
    SBRUSH brush{};
    ASSERT_EQ(+s->store3D.GetEntries3DPenAndBrush(dr, 1, 2, &pen, &brush), 1);
    EXPECT_EQ(+brush.color, 0x3366CCu);
    ASSERT_EQ(+s->store3D.GetEntries3DPenAndBrush(dr, 1, 3, &pen, &brush), 1);
    EXPECT_EQ(+brush.color, 0x808080u) << "the opening's other classes keep theirs";
    EXPECT_EQ(orvex::UpdateObjectColors(s, s->store2D.GetEntryNb(), 1), 0) << "beyond the entries";
}

// ---------------------------------------------------------------------------------------
// Counted components, room size, picked and moved objects

TEST_F(ObjectUpdate, CountedComponentsFollowTheirArticlesAmount) {
    OBJECT article = System(OBJTYPE_STANDARD);
    article.amount = 250;
    article.flags3 = 0x01000000;
    const int ra = Put(article);
    OBJECT part;
    std::memset(&part, 0, sizeof part);
    orvex::InitCountedObject(s, &part, 100);
    EXPECT_EQ(+part.kind, OBJTYPE_OPEN);
    EXPECT_EQ(+part.amount, 100);
    EXPECT_TRUE(part.compFlags & 0x10);
    EXPECT_FALSE(part.blockFlags & kObjBlockQuantityByUser);
    part.parent = s->UseObject(ra)->order;
    const int rp = Put(part);
    s->vatCoefficients[0] = 1.25;

    orvex::UpdateCountedComponents(s);
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    EXPECT_DOUBLE_EQ(s->UseObject(rp)->price, 2.0) << "250 hundredths over a VAT of 1.25";
    EXPECT_EQ(+s->UseObject(ra)->flags3 & 0x01000000u, 0u);

    // Without the pending bit, or with the upkeep switched off, nothing moves.
    s->UseObject(ra)->amount = 400;
    orvex::UpdateCountedComponents(s);
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    s->UseObject(ra)->flags3 |= 0x01000000;
    s->options2 |= 0x40000;
    orvex::UpdateCountedComponents(s);
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);
    EXPECT_TRUE(s->UseObject(ra)->flags3 & 0x01000000u);
}

TEST_F(ObjectUpdate, RoomSizeMovesOnlyObjectsAtTheirParametricPlace) {
    s->room.x = 4000;
    s->room.y = 3000;
    s->room.z = 2500;
    // Centred across the room's width: x = width / 2 - width / 2 = 0 ... so put it at
    // three quarters of the width instead.
    OBJECT o = System(OBJTYPE_ARROW);
    o.vPos.axis[0] = {3, 4, 0};
    o.vPos.axis[1] = {1, 2, 0};
    o.vPos.flags = kVpDefaultFlags;
    o.vSize.axis[0] = {0, 1, 400};
    o.vSize.axis[1] = {0, 1, 200};
    o.vSize.flags = kVpDefaultFlags;
    const int32_t box[3] = {4000, 3000, 2500};
    o.ApplyParametricPlacement(box);
    ASSERT_TRUE(o.IsAtParametricPlacement(box));
    const int placed = Put(o);
    OBJECT moved = o;
    const int byHand = Put(moved);
    s->UseObject(byHand)->pos.x += 10;

    POINT3D same = s->room;
    Blank(placed); // a rebuild would show in it
    const std::string entries = AllEntries();
    orvex::SetRoomSize(s, &same);
    EXPECT_EQ(AllEntries(), entries) << "the same size changes nothing";
    ASSERT_EQ(orvex::UpdateObject(s, placed, 0), placed);

    const int32_t before = s->UseObject(placed)->pos.x;
    const int32_t beforeHand = s->UseObject(byHand)->pos.x;
    RECT2D drawnBefore{};
    ASSERT_EQ(s->GetObjectRect2D(placed, &drawnBefore, 1, 0), 1);
    // A colour of the placed entry's own: a shifted entry keeps it, a fresh drawing would not.
    PaintFigure(placed, 0xABCDEF);
    const std::string handPlan = Plan(byHand), handSpace = Space(byHand);
    POINT3D wider = s->room;
    wider.x = 6000;
    wider.flags = 3;
    orvex::SetRoomSize(s, &wider);
    EXPECT_EQ(+s->UseObject(placed)->pos.x, before + 500) << "3/4 of 2000 more, less half of it";
    EXPECT_EQ(+s->UseObject(byHand)->pos.x, beforeHand);
    EXPECT_EQ(+s->room.x, 6000);
    EXPECT_EQ(+s->room.flags, 3);
    // Only moved, at the same size: its entry is shifted along, not drawn again.
    EXPECT_EQ(FigureBrush(placed), 0xABCDEFu);
    RECT2D drawnAfter{};
    ASSERT_EQ(s->GetObjectRect2D(placed, &drawnAfter, 1, 0), 1);
    EXPECT_EQ(drawnAfter.xmin, drawnBefore.xmin + 500) << "the moved object's entry follows it";
    EXPECT_EQ(Plan(byHand), handPlan);
    EXPECT_EQ(Space(byHand), handSpace);
}

TEST_F(ObjectUpdate, APickedRecordMustBeTheObjectsOwn) {
    OBJECT meta = System(OBJTYPE_METAFILE);
    meta.element = 0x55;
    meta.block = 999;
    const int r = Put(meta);
    Put(System(OBJTYPE_WALL));

    OBJECT picked = *s->UseObject(r);
    picked.state |= kObjToBePut;
    picked.pos.x = 1234;
    picked.element = 0x66; // a handle the caller made up
    picked.block = 5;
    ASSERT_EQ(orvex::PlaceObjectFromPick(s, r, &picked), 1);
    const OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+o->pos.x, 1234);
    EXPECT_FALSE(o->state & kObjToBePut);
    EXPECT_EQ(+o->element, 0x55) << "the scene's own metafile handle";
    EXPECT_EQ(+o->block, 999) << "and its size";
    // Drawn again where it was put, with the scene's own handle and size.
    const auto slots = PlanPoints(r, 1);
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(+slots[0].x, 1234);
    EXPECT_EQ(+slots[3].x, 999);
    uint32_t handle = 0;
    std::memcpy(&handle, &slots[4], sizeof handle);
    EXPECT_EQ(handle, 0x55u);

    struct Bad {
        const char* what;
        void (*change)(OBJECT&);
    };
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
        wrong.pos.x = 1;
        EXPECT_EQ(orvex::PlaceObjectFromPick(s, r, &wrong), 0) << b.what;
        EXPECT_EQ(+s->UseObject(r)->pos.x, 1234) << b.what;
    }
    EXPECT_EQ(orvex::PlaceObjectFromPick(s, 7, &picked), 0);
    EXPECT_EQ(orvex::PlaceObjectFromPick(s, r, nullptr), 0);
}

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
    window.wallHeight = s->UseObject(w2)->order; // it came from the other wall
    const int d2 = Put(window);
    const int arrow = Put(System(OBJTYPE_ARROW));

    TLIST<int32_t> ranks;
    ranks.Create(4);
    for (int32_t r : {d1, arrow, d2})
        ranks.Add(r);
    // The door stands off its host wall, turned: its update puts it back on the wall.
    auto standOff = [&] {
        s->UseObject(d1)->pos.y = 777;
        s->UseObject(d1)->angle = 0.3;
    };
    auto putOnHost = [&] {
        return s->UseObject(d1)->pos.y != 777 || s->UseObject(d1)->angle != 0.3;
    };
    standOff();
    Blank(arrow);
    Mark(w);
    Mark(w2);
    EXPECT_EQ(orvex::UpdateMovedObjects(s, &ranks), 1);
    EXPECT_TRUE(PlanBuilt(arrow));
    EXPECT_TRUE(Rebuilt(w)) << "the common host";
    EXPECT_TRUE(Rebuilt(w2)) << "the former host too";
    EXPECT_TRUE(putOnHost());

    // Memory running out at one allocation after another: openings are updated after the
    // others (a door is put on its wall only once the arrow is built), and a failure ends
    // both passes (no host wall is built after it).
    int arrowFailures = 0;
    for (int skip = 0; skip < 1000; ++skip) {
        standOff();
        Blank(arrow);
        Mark(w);
        Mark(w2);
        platform::HeapInjectFailures(skip, 1);
        const int result = orvex::UpdateMovedObjects(s, &ranks);
        platform::HeapClearFailures();
        if (result == 1) break;
        EXPECT_FALSE(Rebuilt(w)) << skip;
        EXPECT_FALSE(Rebuilt(w2)) << skip;
        EXPECT_FALSE(SpaceBuilt(w) || SpaceBuilt(w2)) << skip;
        if (putOnHost()) {
            EXPECT_TRUE(PlanBuilt(arrow)) << "the door went first at " << skip;
        }
        arrowFailures += !PlanBuilt(arrow);
    }
    EXPECT_GT(arrowFailures, 0) << "a failure in the arrow's update was met";
    ranks.Destroy();
}

// ---------------------------------------------------------------------------------------
// Rebuilding all objects

class BuildAll : public ObjectUpdate {
  protected:
    void TearDown() override {
        MSG msg{};
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        }
        if (window_) DestroyWindow(window_);
        ObjectUpdate::TearDown();
    }
    void QueueEscape() {
        if (!window_)
            window_ = CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0u);
        PostMessageA(window_, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    HWND window_ = 0;
};

TEST_F(BuildAll, BuildsEveryObjectThenTheWallsAgain) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    AddRecord(s, System(OBJTYPE_WALL));
    EXPECT_EQ(orvex::BuildAllObjects(s, 0, 0, 1), 0);
    EXPECT_EQ(+s->store2D.GetEntryNb(), 4);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(PlanTypes(r), (std::vector<int>{kTypePolygon, kTypeArrow})) << r;
    EXPECT_TRUE(PlanBuilt(3));
    EXPECT_TRUE(SpaceBuilt(3));

    // A rebuild of the 3D entries keeps the plan of walls and articles: a wall made shorter
    // meanwhile keeps its plan entry and gets its new length in 3D.
    const std::string plan = Plan(3);
    s->UseObject(3)->size.x = 250;
    EXPECT_EQ(orvex::BuildAllObjects(s, 1, 0, 0), 0);
    EXPECT_EQ(Plan(3), plan);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 4);
    int32_t xmax = INT32_MIN;
    for (const POINT3D& q : SpacePoints(3))
        xmax = std::max(xmax, int32_t(q.x));
    EXPECT_EQ(xmax, 250);
}

TEST_F(BuildAll, AFreshSceneGetsItsPlanEntriesEvenWhenOnly3DIsAsked) {
    AddRecord(s, System(OBJTYPE_WALL));
    AddRecord(s, System(OBJTYPE_ARROW));
    EXPECT_EQ(orvex::BuildAllObjects(s, 1, 0, 0), 0);
    EXPECT_TRUE(SpaceBuilt(0));
    EXPECT_EQ(+s->store2D.GetEntryNb(), 2);
    EXPECT_GT(+s->store2D.layer0.GetClusterNb(0, 0), 0);
}

TEST_F(BuildAll, EscapeStopsWithTheObjectsInPlace) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    for (int r = 0; r < 3; ++r)
        Blank(r); // a rebuild would show in them
    QueueEscape();
    EXPECT_EQ(orvex::BuildAllObjects(s, 1, 0, 1), 2011);
    EXPECT_EQ(s->GetObjectNb(), 3) << "a live scene is never emptied";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 3);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 3) << "the stores stay in step";
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(PlanBuilt(r)) << r;
    EXPECT_EQ(orvex::UpdateObject(s, 2, 0), 2) << "objects can still be updated";
    EXPECT_TRUE(PlanBuilt(2));

    // Without allowEscape a queued Escape is not looked at.
    QueueEscape();
    EXPECT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
}

TEST_F(BuildAll, AFailedUpdateEndsWith2003AndKeepsTheObjects) {
    for (int i = 0; i < 3; ++i)
        AddRecord(s, System(OBJTYPE_ARROW, 500 * i));
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    // Memory running out at one allocation after another: each failure ends the rebuild,
    // the arrows after the failed one left unbuilt.
    int failures = 0;
    for (int skip = 0; skip < 1000; ++skip) {
        for (int r = 0; r < 3; ++r)
            Blank(r);
        platform::HeapInjectFailures(skip, 1);
        const int result = orvex::BuildAllObjects(s, 0, 0, 0);
        platform::HeapClearFailures();
        if (result == 0) break;
        ++failures;
        EXPECT_EQ(result, 2003) << skip;
        EXPECT_EQ(s->GetObjectNb(), 3);
        EXPECT_FALSE(PlanBuilt(2)) << skip;
        for (int r = 1; r < 3; ++r)
            if (PlanBuilt(r)) {
                EXPECT_TRUE(PlanBuilt(r - 1)) << "built in order, at " << skip;
            }
    }
    EXPECT_GT(failures, 2) << "a failure met in each arrow";
}

TEST_F(BuildAll, TheInformationWindowCountsAndIsClearedAtTheEnd) {
    for (int i = 0; i < 2; ++i)
        AddRecord(s, System(OBJTYPE_ARROW));
    HWND info = CreateWindowExA(0, "Static", "before", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(info, 0u);
    EXPECT_EQ(orvex::BuildAllObjects(s, 0, uint32_t(info), 0), 0);
    char text[64] = "x";
    GetWindowTextA(info, text, sizeof text);
    EXPECT_STREQ(text, "");
    DestroyWindow(info);
}

// ---------------------------------------------------------------------------------------
// Catalogued cabinets

class CabinetUpdate : public DemoScene {
  protected:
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
        auto* d = static_cast<const INDEX*>(s->store2D.layer0.clusters.UseItems());
        const auto* prims = static_cast<const DRAWPRIM*>(s->store2D.layer0.items.UseItems());
        first = d[rank].first;
        count = d[rank].count;
        for (int i = first; i < first + count; ++i) {
            int32_t n = 0;
            auto* p = static_cast<POINT2D*>(s->store2D.points0.UseCluster(i, &n));
            const uint8_t t = prims[i].type;
            const bool outline = t == 0 || t == 1 || t == 2 || t == 41 || (t >= 45 && t <= 47);
            out.insert(out.end(), p, p + (outline || n < 1 ? n : 1));
        }
        return out;
    }
    int Parts(int rank) const {
        int32_t first = 0, total = 0;
        return s->store3D.GetEntry3DSpan(rank, 1, &first, &total) ? int(total) : 0;
    }
    std::string Space(int rank) const {
        int32_t first = 0, total = 0;
        std::string out;
        if (s->store3D.GetEntry3DSpan(rank, 1, &first, &total))
            for (int e = first; e < first + total; ++e)
                out += EntryContent(s->store3D, e);
        return out;
    }
};

TEST_F(CabinetUpdate, BuildingAllBuildsWallsAgainOnceTheirOpeningsAreIn3D) {
    OBJECT wall = System(OBJTYPE_WALL);
    wall.size = POINT3D{3000, 200, 2500, 0};
    wall.wallHeight = 2500;
    const int w = AddRecord(s, wall);
    // An opening after its wall in the list: built after it in the first pass.
    OBJECT door = Cabinet(1000, 0);
    door.kind = OBJTYPE_DOOR;
    door.host = s->UseObject(w)->order;
    const int d = AddRecord(s, door);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ASSERT_GT(Parts(d), 0);
    const std::string built = Space(w);

    // The wall as the first pass builds it, its opening not yet in 3D.
    ASSERT_EQ(+s->store3D.ResetEntry3D(d), 1);
    ASSERT_EQ(orvex::UpdateObject(s, w, 0), w);
    EXPECT_NE(Space(w), built) << "the opening's 3D points shape the wall";
    // Built again with the opening in 3D: what building all left.
    ASSERT_EQ(orvex::UpdateObject(s, d, 0), d);
    ASSERT_EQ(orvex::UpdateObject(s, w, 0), w);
    EXPECT_EQ(Space(w), built) << "walls go again after the others";
}

TEST_F(CabinetUpdate, ALikeCabinetCopiesThePreviousPlanEntry) {
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(orvex::UpdateObject(s, a, 0), a);
    const int drawn = s->store2D.layer0.GetClusterNb(a, 0);
    ASSERT_GT(drawn, 0) << "drawn from its catalogue drawing";
    // A mark of the first entry's own, which no drawing has: a copy carries it along.
    DRAWPRIM mark;
    mark.Init(primkind::kPolyline);
    const POINT2D marked[2] = {{7, 7}, {8, 8}};
    ASSERT_EQ(+s->store2D.AddEntryPrimitive(a, mark, marked, 2), 1);

    const int b = AddRecord(s, Cabinet(450, 30));
    ASSERT_EQ(orvex::UpdateObject(s, b, 0), b);
    EXPECT_EQ(+s->store2D.layer0.GetClusterNb(b, 0), drawn + 1) << "no drawing read again";
    EXPECT_GT(Parts(b), 0) << "its 3D drawing is built";

    const auto pa = PlanPoints(a), pb = PlanPoints(b);
    ASSERT_EQ(pa.size(), pb.size());
    ASSERT_FALSE(pa.empty());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pb[i].x, pa[i].x + 450);
        EXPECT_EQ(pb[i].y, pa[i].y + 30);
    }

    // Turned otherwise, the drawing is read.
    const int c = AddRecord(s, Cabinet(900, 0, 1.5707963267948966));
    ASSERT_EQ(orvex::UpdateObject(s, c, 0), c);
    EXPECT_EQ(+s->store2D.layer0.GetClusterNb(c, 0), drawn) << "without the first one's mark";
}

TEST_F(CabinetUpdate, ThreeDEntriesMayWaitForTheView) {
    s->options1 |= 0x800; // 3D entries only for objects in view
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(orvex::UpdateObject(s, a, 0), a);
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 1);
    EXPECT_EQ(Parts(a), 0) << "an empty 3D entry";
    EXPECT_GT(+s->store2D.layer0.GetClusterNb(a, 0), 0) << "the plan is drawn";
    s->options1 &= ~0x800u;
    ASSERT_EQ(orvex::UpdateObject(s, a, 0), a);
    EXPECT_GT(Parts(a), 0);
}

TEST_F(CabinetUpdate, PlanOutlinesTurnClockwise) {
    const int a = AddRecord(s, Cabinet(0, 0));
    ASSERT_EQ(orvex::UpdateObject(s, a, 0), a);
    int count = 0;
    POINT2D* outline = s->UseObjectPlanPoints(a, &count);
    ASSERT_NE(outline, nullptr);
    ASSERT_GT(count, 2);
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(outline, count));
}

// The estimate asks the counted components to be brought up to date before each of its lists,
// and with nothing to do that costs no pass over the objects: an eco-part amount that changes
// between two estimates (here an identical object's configuration copied onto the article)
// still reaches its line at the next list, and a new article's part comes with it.
TEST_F(ObjectUpdate, AnEcoPartAmountChangedBetweenTwoEstimatesReachesItsLine) {
    OBJECT article = System(OBJTYPE_STANDARD);
    article.amount = 250;
    const int ra = Put(article);
    OBJECT part;
    std::memset(&part, 0, sizeof part);
    orvex::InitCountedObject(s, &part, 250);
    part.parent = s->UseObject(ra)->order;
    const int rp = Put(part);
    OBJECT dearer = System(OBJTYPE_STANDARD, 3000);
    dearer.amount = 400;
    const int rd = Put(dearer);
    s->vatCoefficients[0] = 1.25;
    auto estimate = [&] {
        LSRANKNB list{};
        orvex::GetHeadingObjectList(s, -1, 0, &list);
        const int n = list.count;
        list.Destroy();
        return n;
    };
    estimate();
    EXPECT_EQ(orvex::TallyCountedComponentWork(s), 0);
    EXPECT_EQ(+s->UseObject(rp)->amount, 250);

    ASSERT_EQ(orvex::CopyObjectFactor(s, rd, ra), 1);
    EXPECT_EQ(+s->UseObject(ra)->amount, 400);
    EXPECT_EQ(orvex::TallyCountedComponentWork(s), 1) << "the article's line is to be updated";
    estimate();
    EXPECT_EQ(+s->UseObject(rp)->amount, 400);
    EXPECT_DOUBLE_EQ(s->UseObject(rp)->price, 3.2) << "400 hundredths over a VAT of 1.25";
    EXPECT_EQ(orvex::TallyCountedComponentWork(s), 0);
    EXPECT_EQ(+s->UseObject(ra)->flags3 & kObj3EcoPartChanged, 0u);
}

} // namespace
