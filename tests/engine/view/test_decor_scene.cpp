// Decor and shadows of a scene built from the demo catalogue, whose wall units carry a door
// with a moulded front laid on it as decor: the decor drawn for the view, the decor bitmaps
// shared by equal doors in flat decor mode and written as files for the photo renderer, the
// decor of a block preview, and the realist view's shadows.
#include "tests/engine/scene/scene_build_util.h"
#include "tests/support/test_folder.h"

#include "engine/scene/object.h"
#include "engine/view/decor.h"
#include "engine/view/scene2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class DecorScene : public DemoScene {
  protected:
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
    std::vector<int> PartsOf(int rank) {
        int32_t first = 0, total = 0;
        EXPECT_EQ(Space()->GetEntry3DSpan(rank, 1, &first, &total), 1);
        std::vector<int> out;
        for (int i = 0; i < total; ++i)
            out.push_back(first + i);
        return out;
    }
    ENTRY3DPART Part(int index) {
        ENTRY3DPART p;
        std::memcpy(&p, Space()->parts.items.UseItem(index), sizeof p);
        return p;
    }
    // The decor parts of an object's 3D entry.
    std::vector<int> DecorPartsOf(int rank) {
        std::vector<int> out;
        for (int part : PartsOf(rank))
            if (Part(part).flags & kPartDecor) out.push_back(part);
        return out;
    }
    // The camera in front of the articles (which stand along y = 100 with their fronts
    // turned to +y), a little above them.
    void LookAtTheFronts() {
        OBSERVER& eye = Space()->perspective;
        eye.flags = 0;
        eye.field = M_PI / 3;
        eye.h = M_PI; // looking along -y
        eye.v = 0;
        eye.eye = POINT3D{1300, 6000, 1500, 0};
        eye.UpdateTrigAndClipPlanes();
        eye.UpdateCameraAxesEye();
        eye.UpdateTrigAndClipPlanes();
        Space()->flags &= ~kStoreParallel;
        Space()->flags |= kStoreProjectionOld;
        ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
        ASSERT_EQ(Space()->SortHiddenFaces(HWND(0), nullptr), 1);
    }
};

TEST_F(DecorScene, AWallUnitsDoorIsADecorPartTurnedToTheRoom) {
    const int base = Article("MB1P060", 1000, 100);
    const int high = Article("MH1P060", 1000, 100, 1440);
    ASSERT_EQ(s->BuildAllObjects(0, 0, 0), 0);
    EXPECT_TRUE(DecorPartsOf(base).empty()) << "a base unit has no decor";
    const std::vector<int> doors = DecorPartsOf(high);
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_TRUE(Part(doors[0]).flags & kPartDecorToBuild) << "a new decor part waits for its decor";
    LookAtTheFronts();
    EXPECT_FALSE(Part(doors[0]).flags & (kPartBackFace | kPartOutside))
        << "the door faces the camera in the room: " << std::hex << Part(doors[0]).flags;
}

} // namespace
