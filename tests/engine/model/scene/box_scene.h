// A scene of plain boxes for the tests that ask where objects stand: catalogued boxes without
// drawings whose plan entry is their footprint (anchors at its first two corners) and whose 3D
// entry is the six faces of their box, made by the production entry calls.
#pragma once

#include "scene_test_util.h"
#include "tests/support/real_entries.h"

class BoxSceneTest : public SceneTest {
  protected:
    // A catalogued box without drawings (x, y) to (x + w, y + d) at angle 0, from altitude z
    // up by h, with a plan entry holding that rectangle; its rank.
    int Box(int32_t x, int32_t y, int32_t w, int32_t d, int32_t z, int32_t h,
            uint8_t kind = OBJTYPE_STANDARD, uint32_t state = kObjCatalogued) {
        const int r = AddTestObject(s, 1000 + s->GetObjectNb(), state);
        EXPECT_GE(r, 0);
        OBJECT* o = s->UseObject(r);
        o->kind = kind;
        o->pos = POINT3D{x, y, z, 0};
        o->size = POINT3D{w, d, h, 0};
        o->mmPerUnit = 1.0;
        o->drawing2D = -1;
        o->drawing3D = -1;
        EXPECT_TRUE(s->store2D.NewEntry());
        EXPECT_TRUE(s->store3D.NewEntry3D());
        Rebuild(r);
        return r;
    }
    // The box's entries made again from its record (after a change of its place or angle).
    void Rebuild(int r) { EXPECT_EQ(realentries::PutBoxEntries(s, r), 1) << r; }
    // Makes child hang on parent: a member of a group, else a constituent of an article.
    void Link(int child, int parent) {
        OBJECT* c = s->UseObject(child);
        c->parent = s->UseObject(parent)->order;
        if (s->UseObject(parent)->kind != OBJTYPE_GROUP) {
            c->state |= kObjComponent;
            s->UseObject(parent)->state |= kObjHasConstituents;
        }
    }
};
