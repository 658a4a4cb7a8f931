// The scene of the snapping tests and of the tests of a selection's handles and frames: plain
// boxes with their plan outlines, grid steps of 500 with snapping on, and the pointer snap
// asked through its sources.
#pragma once

#include "engine/model/edit/snapping.h"
#include "pick_fixture.h"

#include "tests/support/real_entries.h"

#include <string>

constexpr int32_t kTol = 50;
constexpr int32_t kAltitude = 720;

// What a snap gave back.
struct Snap {
    int result = 0;
    POINT2D p{};
    POINT3D p3{};
    double angle = 0;
};

inline bool SamePoint(const POINT2D& a, const POINT2D& b) {
    return a.x == b.x && a.y == b.y;
}

inline std::string Text(const POINT2D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

inline std::string Text(const POINT3D& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

// A plan scene of boxes, each with its outline in the plan store: extent 10000 x 8000 (half
// 5000, 4000), grid steps 500 with snapping on in plan and elevation.
class SnappingScene : public PickScene {
  protected:
    void SetUp() override {
        PickScene::SetUp();
        s->extent[0][0] = 10000;
        s->extent[0][1] = 8000;
        s->extent[1][0] = 10000;
        s->extent[1][1] = 8000;
        for (int v = 0; v < 3; ++v) {
            s->grids[v].step[0] = 500;
            s->grids[v].step[1] = 500;
            s->grids[v].flags = 1;
        }
    }
    // A box as Add makes it, whose 3D entry also holds its six faces.
    int AddBox3D(int32_t x, int32_t y, int32_t w, int32_t d, int32_t z, int32_t h,
                 uint8_t kind = OBJTYPE_STANDARD, uint32_t state = 0) {
        const int r = Add(x, y, w, d, z, h, kind, state);
        EXPECT_EQ(realentries::PutBox3DEntry(s, r), 1);
        return r;
    }

    Snap At(POINT2D pointer, uint16_t sources, int32_t tolerance = kTol,
            POINT2D start = POINT2D{0, 0}) {
        Snap out;
        out.p = start;
        out.p3 = POINT3D{-1, -1, -1, 0};
        out.result = orvex::GetSynchroPoint3D(s, &pointer, kAltitude, &out.p, &out.p3, &out.angle,
                                              tolerance, sources);
        return out;
    }
    void ExpectSnap(const Snap& got, POINT2D p, POINT3D p3, const std::string& what) {
        EXPECT_EQ(got.result, 1) << what;
        EXPECT_TRUE(SamePoint(got.p, p)) << what << ": " << Text(got.p);
        EXPECT_EQ(+got.p3.x, +p3.x) << what << ": " << Text(got.p3);
        EXPECT_EQ(+got.p3.y, +p3.y) << what << ": " << Text(got.p3);
        EXPECT_EQ(+got.p3.z, +p3.z) << what << ": " << Text(got.p3);
    }
};
