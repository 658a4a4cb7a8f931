// A scene of the demo catalogue for the 3D store's tests: articles placed by reference and the
// store entries of the parts of an object's 3D entry.
#pragma once

#include "tests/engine/model/scene/scene_build_util.h"

#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

class DemoScene3D : public DemoScene {
  protected:
    // An article of the demo catalogue at a position; its rank.
    int Article(const char* reference, int32_t x, int32_t y, int32_t z = 0) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1);
        o.host = o.parent = -1;
        o.pos.x = x;
        o.pos.y = y;
        o.pos.z = z;
        return AppendTestRecord(s, o, 100);
    }
    SCENE2D* Space() { return &s->store3D; }
    // The perspective camera placed by hand at a point, level, looking along -y (at the fronts
    // of articles set against the back wall) with a 60-degree field; the store to be projected
    // again.
    void LookAlongMinusY(const POINT3D& at) {
        OBSERVER& eye = Space()->perspective;
        eye.flags = 0;
        eye.field = M_PI / 3;
        eye.h = M_PI;
        eye.v = 0;
        eye.eye = at;
        eye.UpdateTrigAndClipPlanes();
        eye.UpdateCameraAxesEye();
        eye.UpdateTrigAndClipPlanes();
        Space()->flags |= kStoreProjectionOld;
    }
    // The store entries of the parts of an object's 3D entry.
    std::vector<int> PartsOf(int rank) {
        int32_t first = 0, total = 0;
        EXPECT_EQ(Space()->GetEntry3DSpan(rank, 1, &first, &total), 1);
        std::vector<int> out;
        for (int i = 0; i < total; ++i)
            out.push_back(first + i);
        return out;
    }
};
