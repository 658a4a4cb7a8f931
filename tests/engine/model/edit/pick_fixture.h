// A scene of plain objects whose plan entries are axis-aligned rectangles, kept in step with
// the object list, for the picking and selection tests: no catalogue, no builders.
#pragma once

#include "../scene/scene_test_util.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"
#include "tests/support/real_entries.h"

#include <gtest/gtest.h>

class PickScene : public SceneTest {
  protected:
    // An object of `kind` whose plan outline is the rectangle (x, y) to (x + w, y + d), standing
    // at altitude z with height h; its rank.
    int Add(int32_t x, int32_t y, int32_t w, int32_t d, int32_t z, int32_t h,
            uint8_t kind = OBJTYPE_STANDARD, uint32_t state = 0) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb(), state);
        EXPECT_GE(r, 0);
        OBJECT* o = s->UseObject(r);
        o->kind = kind;
        o->pos = POINT3D{x, y, z, 0};
        o->size = POINT3D{w, d, h, 0};
        o->mmPerUnit = 1.0;
        EXPECT_TRUE(s->store2D.NewEntry());
        if (w > 0 || d > 0) {
            const POINT2D pts[4] = {{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}};
            DRAWPRIM p;
            p.Init(primkind::kPolygon);
            const int32_t count = 4;
            EXPECT_TRUE(s->store2D.PutEntryPrimitives(r, &p, 1, pts, &count));
        }
        EXPECT_TRUE(s->store3D.NewEntry3D());
        return r;
    }
    // Makes `child` a constituent (or, for a group, a member) of `parent`.
    void Link(int child, int parent) {
        OBJECT* c = s->UseObject(child);
        c->parent = s->UseObject(parent)->order;
        if (s->UseObject(parent)->kind != OBJTYPE_GROUP) {
            c->state |= kObjComponent;
            s->UseObject(parent)->state |= kObjHasConstituents;
        }
    }
    void Host(int child, int host) { s->UseObject(child)->host = s->UseObject(host)->order; }
    uint32_t State(int r) const { return s->UseObject(r)->state; }
    // The ranks with any bit of mask.
    std::vector<int> With(uint32_t mask) const {
        std::vector<int> out;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            if (s->UseObject(i)->state & mask) out.push_back(i);
        return out;
    }
};

// Gives the object's 3D entry one more part: a store entry whose outline is the projected
// rectangle (x, y) to (x + w, y + d), with the given 3D points. Parts must be added in rank
// order of their objects (the store keeps them one after the other).
inline void AddTestPart(SCENE* s, int rank, int32_t x, int32_t y, int32_t w, int32_t d,
                        const POINT3D* points3D, int count3D) {
    ASSERT_EQ(realentries::AddSeenPart(s->store3D, rank, 0,
                                       {{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}},
                                       std::vector<POINT3D>(points3D, points3D + count3D)),
              1);
}
