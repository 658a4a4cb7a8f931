// The object's values of catalogue constants travel with its build geometry to the plan builder
// of its block, and the geometry keeps no pointer to them afterwards.
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Forwards every builder to the production ones and keeps, for each plan entry built from a
// block, the constant values it was given (all zero pairs and `given` false when none).
struct CONSTANTSPY final : ENTRYBUILDERS {
    // `given` separates a null pointer from a real table whose pairs are all zero, since `values`
    // looks the same in both cases.
    struct Seen {
        bool given = false;
        CONSTVAL values{};
    };
    std::vector<Seen> seen;
    const ENTRYGEOMETRY* last3D = nullptr;
    // The address passed to the latest 3D build, null included. It serves as a was-it-given flag;
    // the contents are read from `valuesAt3D`, because the table need not outlive the call.
    const CONSTVAL* constantsAt3D = nullptr;
    // Copied while the call runs. A later 3D build without constants leaves the earlier copy here,
    // so check `constantsAt3D` before trusting it.
    CONSTVAL valuesAt3D{};
    // Bound to the production set itself and not to whichever set is installed, so a forwarded
    // call does not come back into this spy.
    ENTRYBUILDERS& p = ProductionEntryBuilders();

    // Records first and forwards second. The table is copied by value because the geometry is lent
    // for the duration of the call, and a kept pointer could dangle by the time the test looks.
    int SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                          const ENTRYGEOMETRY& g, int32_t depth, int32_t v95, int32_t v44,
                          const uint8_t* carried, int size) override {
        Seen s;
        s.given = g.constants != nullptr;
        if (g.constants) std::memcpy(&s.values, g.constants, sizeof s.values);
        // Pushed even when no constants came, so the size of `seen` is the number of block entries
        // built and not just the number of tables received.
        seen.push_back(s);
        return p.SetEntryFromBlock(store, n, catalog, drawing, g, depth, v95, v44, carried, size);
    }
    // Apart from SetEntry3DFromBlock, the overrides from here on record nothing and pass their
    // arguments and result through unchanged, so the scene comes out as it would without the spy.
    int SetShapeEntry(SCENE2D* s, int n, int f, const ENTRYGEOMETRY& g, const void* pl, int ps,
                      int32_t v, int m, int mi) override {
        return p.SetShapeEntry(s, n, f, g, pl, ps, v, m, mi);
    }
    int SetWallEntry(SCENE2D* s, int n, const ENTRYGEOMETRY& g, double* a, double* b,
                     const WALLOPENING* o, int c) override {
        return p.SetWallEntry(s, n, g, a, b, o, c);
    }
    int SetCoteArcEntry(SCENE2D* s, int n, const POINT2D* pts, int c, int32_t r, int32_t t, int m,
                        uint32_t f, double a, double b) override {
        return p.SetCoteArcEntry(s, n, pts, c, r, t, m, f, a, b);
    }
    int SetCoteLineEntry(SCENE2D* s, int n, const POINT2D* pts, int c, int32_t v, int32_t t,
                         int m) override {
        return p.SetCoteLineEntry(s, n, pts, c, v, t, m);
    }
    int SetEmptyEntry(SCENE2D* s, int n, const ENTRYGEOMETRY& g, const char* pic) override {
        return p.SetEmptyEntry(s, n, g, pic);
    }
    int ResetEntry(SCENE2D* s, int n) override { return p.ResetEntry(s, n); }
    int CopyEntry(SCENE2D* s, int n, int from, int32_t dx, int32_t dy) override {
        return p.CopyEntry(s, n, from, dx, dy);
    }
    int SetEntry3DFromBlock(SCENE2D* s, int n, CATALOG* c, int d, const ENTRYGEOMETRY& g,
                            int32_t v95, int32_t v44, int32_t* out) override {
        // Stored before the null test, so a build without constants also shows, as a null left
        // here.
        constantsAt3D = g.constants;
        if (g.constants) valuesAt3D = *g.constants;
        return p.SetEntry3DFromBlock(s, n, c, d, g, v95, v44, out);
    }
    int SetShapeEntry3D(SCENE2D* s, int n, int f, const ENTRYGEOMETRY& g, const void* pl, int ps,
                        int32_t v, int m, int mi) override {
        return p.SetShapeEntry3D(s, n, f, g, pl, ps, v, m, mi);
    }
    int SetWallEntry3D(SCENE2D* s, int n, const ENTRYGEOMETRY& g, int32_t h, const double* sc,
                       const double* ec, const WALLOPENING* o, int c) override {
        return p.SetWallEntry3D(s, n, g, h, sc, ec, o, c);
    }
    int SetCoteArcEntry3D(SCENE2D* s, int n, double a, const POINT3D* pts, int c, int32_t h,
                          int32_t t, int m, uint32_t f, double b, double e) override {
        return p.SetCoteArcEntry3D(s, n, a, pts, c, h, t, m, f, b, e);
    }
    int SetCoteLineEntry3D(SCENE2D* s, int n, double a, const POINT3D* pts, int c, int32_t w,
                           int32_t t, int m) override {
        return p.SetCoteLineEntry3D(s, n, a, pts, c, w, t, m);
    }
    int SetPanelEntry3D(SCENE2D* s, int n, const ENTRYGEOMETRY& g, const POINT3D& sz,
                        const char* pic, const POINT3D* pts, int c, uint32_t f) override {
        return p.SetPanelEntry3D(s, n, g, sz, pic, pts, c, f);
    }
    int ResetEntry3D(SCENE2D* s, int n) override { return p.ResetEntry3D(s, n); }
    int NewEntry3D(SCENE2D* s) override { return p.NewEntry3D(s); }
    int InsertEntry3D(SCENE2D* s, int r) override { return p.InsertEntry3D(s, r); }
    int BuildEntry3D(SCENE2D* s, CATALOG* c, int d, const ENTRYGEOMETRY& g) override {
        return p.BuildEntry3D(s, c, d, g);
    }
    int GetEntry3DPoints(SCENE2D* s, int r, POINT3D* out, int cap) override {
        return p.GetEntry3DPoints(s, r, out, cap);
    }
    int LinkHostedObjectsPoints3D(SCENE2D* s, WALLOPENING* o, int c) override {
        return p.LinkHostedObjectsPoints3D(s, o, c);
    }
    int ProjectEntries3D(SCENE2D* s, int w, int r, int c) override {
        return p.ProjectEntries3D(s, w, r, c);
    }
    int GetEntriesPenAndBrush(SCENE2D* s, int r, int n, int c, SPEN* pen, SBRUSH* b) override {
        return p.GetEntriesPenAndBrush(s, r, n, c, pen, b);
    }
    int SetEntriesPensAndBrushes(SCENE2D* s, int r, int n, int f, int c, const int16_t* v,
                                 const SPEN* pens, const SBRUSH* b) override {
        return p.SetEntriesPensAndBrushes(s, r, n, f, c, v, pens, b);
    }
    int GetEntries3DPenAndBrush(SCENE2D* s, int r, int n, int c, SPEN* pen, SBRUSH* b) override {
        return p.GetEntries3DPenAndBrush(s, r, n, c, pen, b);
    }
    int SetEntries3DPensAndBrushes(SCENE2D* s, int r, int n, int f, int c, const int16_t* v,
                                   const SPEN* pens, const SBRUSH* b) override {
        return p.SetEntries3DPensAndBrushes(s, r, n, f, c, v, pens, b);
    }
    int BuildPicture2D(SCENE2D* s, int n, const char* path, const uint8_t* rec, int c,
                       const ENTRYGEOMETRY& g, uint32_t bg) override {
        return p.BuildPicture2D(s, n, path, rec, c, g, bg);
    }
    int BuildPicture3D(SCENE2D* s, int n, const char* path, const uint8_t* rec, int c,
                       const ENTRYGEOMETRY& g, uint32_t bg) override {
        return p.BuildPicture3D(s, n, path, rec, c, g, bg);
    }
};

// Puts the spy in place of the installed builders for the length of one test. The demo scene is
// set up first, so what that set-up builds does not appear in `seen`.
class PlanConstants : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked about here before going on. `before_` then stays null.
        if (HasFatalFailure()) return;
        before_ = SetEntryBuilders(&spy_);
    }
    void TearDown() override {
        // The installed set is global while `spy_` dies with the fixture, so it must be taken out
        // here. Null is passed when the production set was in force, and also when SetUp stopped
        // before installing the spy.
        SetEntryBuilders(before_ == &ProductionEntryBuilders() ? nullptr : before_);
        DemoScene::TearDown();
    }
    // GoogleTest makes a new fixture object for each test, so the records start empty.
    CONSTANTSPY spy_;
    ENTRYBUILDERS* before_ = nullptr;
};

} // namespace

TEST_F(PlanConstants, TheObjectsBindingsReachTheBlocksPlanAnd3DBuilders) {
    OBJECT o;
    ASSERT_EQ(o.InitFromReference("DEMO", "MB1P045", 0, 0), 1);
    // -1 means no host and no parent: the object stands alone.
    o.host = o.parent = -1;
    // Slots 0 and 15 are filled and those between are left alone. Slot 15 shows that more than the
    // start of the table travels, -3 that the sign survives, and slot 1 must still read 0.
    o.bindings[0][0] = 5;
    o.bindings[0][1] = 250;
    o.bindings[15][0] = 9;
    o.bindings[15][1] = -3;
    // The count before the object is added equals the rank it will get, so `order` can be used as
    // the rank below.
    o.order = s->GetObjectNb();
    o.id = 100 + o.order;
    ASSERT_EQ(s->UseMember(kMemberObjects)->AddItem(&o), 1);
    // An empty cluster goes in with the object, so that both lists grow by one together.
    ASSERT_EQ(
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0), 1);
    const int rank = o.order;
    ASSERT_EQ(orvex::UpdateObject(s, rank, 0), rank);
    // Fatal on purpose, as the lines below index `seen[0]`. Exactly one plan entry is expected
    // from one update.
    ASSERT_EQ(spy_.seen.size(), 1u);
    ASSERT_TRUE(spy_.seen[0].given);
    // The unary plus makes a plain copy of the value. EXPECT_EQ takes its arguments by reference,
    // which a field of a packed record cannot give.
    EXPECT_EQ(+spy_.seen[0].values.pairs[0][0], 5);
    EXPECT_EQ(+spy_.seen[0].values.pairs[0][1], 250);
    EXPECT_EQ(+spy_.seen[0].values.pairs[15][0], 9);
    EXPECT_EQ(+spy_.seen[0].values.pairs[15][1], -3);
    EXPECT_EQ(+spy_.seen[0].values.pairs[1][0], 0);
    // Tested against null and not followed; the values come from the copy taken during the build.
    ASSERT_NE(spy_.constantsAt3D, nullptr) << "the 3D drawing is built with the same values";
    EXPECT_EQ(+spy_.valuesAt3D.pairs[0][1], 250);
    EXPECT_EQ(+spy_.valuesAt3D.pairs[15][1], -3);
}
