// A scene whose objects keep a copy of their path (extra data key 0): objects added as they
// are, and their stored path written and read back.
#pragma once

#include "point_lists.h"
#include "scene_test_util.h"

#include <vector>

class PathStoreScene : public SceneTest {
  protected:
    int Add(const OBJECT& o) {
        OBJECT copy = o;
        return AppendTestRecord(s, copy, 100);
    }
    std::vector<POINT3D> Stored(int rank) const {
        int32_t n = 0;
        const POINT3D* p = s->UseObjectPath(rank, &n);
        return p ? std::vector<POINT3D>(p, p + n) : std::vector<POINT3D>();
    }
    void Store(int rank, const std::vector<POINT3D>& p) {
        ASSERT_EQ(s->SetObjectExtraData(rank, 0, p.data(), int(p.size())), 1);
    }
};
