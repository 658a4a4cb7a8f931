// The 3D entry operations working together: an entry built aside and put in place gets its
// normals and renderer vertices, which follow it when it moves; the picking and point queries
// of the views read what the projection wrote; and the object update's projection of one
// entry fills that entry's view points, on a hand-made store and on a demo article's.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/base/list.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/scene/view_queries.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

class Entry3DWhole : public e3d::Store3DTest {
  protected:
    // A second 3D store to build an entry in, as the builders do.
    SCENE2D* scratch = nullptr;

    void SetUp() override {
        e3d::Store3DTest::SetUp();
        scratch = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        ASSERT_NE(scratch, nullptr);
        scratch->Create(uint16_t(kStore3D));
        scratch->unitFactor = 1.0;
        ASSERT_EQ(scratch->NewEntry3D(), 1);
    }
    void TearDown() override {
        scratch->Destroy();
        std::free(scratch);
        e3d::Store3DTest::TearDown();
    }

    // Adds a face to the scratch store's entry without a normal: putting it in place
    // computes one.
    void ScratchFace(const Points3D& pts) {
        ENTRY3DPART part = e3d::NewPart();
        ASSERT_EQ(scratch->AddEntry3DPart(&part, 0), 1);
        const DRAWPRIM d = e3d::FacePrimitive(RGB(10, 200, 10));
        ASSERT_EQ(scratch->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
    }

    std::vector<float> Vertices(int part) {
        float* first = nullptr;
        float* normals = nullptr;
        int n = 0;
        s->UsePartVertices(part, &first, &normals, &n);
        return first ? std::vector<float>(first, first + 3 * n) : std::vector<float>{};
    }
};

TEST_F(Entry3DWhole, AnEntryPutInPlaceHasNormalsAndVerticesThatFollowItsMoves) {
    AddBox(P(0, 0, 0), P(500, 500, 500)); // entry 0, to be replaced
    AddBox(P(2000, 0, 0), P(2500, 500, 500));
    ASSERT_EQ(s->BuildRendererVertices(0), 1);
    for (const Points3D& f : e3d::BoxFaces(P(0, 0, 0), P(1000, 600, 700)))
        ScratchFace(f);
    ASSERT_EQ(s->PutEntry3DFromScene2D(0, scratch, 0), 1);

    int32_t first = 0, total = 0;
    ASSERT_EQ(s->GetEntry3DSpan(0, 1, &first, &total), 1);
    ASSERT_EQ(total, 6);
    // The bottom face, wound with its normal into the box: +z, unit length.
    const ENTRY3DPART bottom = Part(first);
    EXPECT_NEAR(+bottom.normal.z, 1.0, 1e-9);
    EXPECT_NEAR(std::hypot(bottom.normal.x, bottom.normal.y), 0.0, 1e-9);
    // Each square face is two triangles of three vertices in metres.
    const std::vector<float> before = Vertices(first);
    ASSERT_EQ(before.size(), 18u);
    EXPECT_FLOAT_EQ(before[3], 1.0f) << "the second corner of the bottom face, x 1000 mm";

    ASSERT_EQ(s->MoveEntries3D(0, 1, 1000, -500, 0), 1);
    const std::vector<float> after = Vertices(first);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i += 3) {
        EXPECT_FLOAT_EQ(after[i], before[i] + 1.0f);
        EXPECT_FLOAT_EQ(after[i + 1], before[i + 1] - 0.5f);
        EXPECT_FLOAT_EQ(after[i + 2], before[i + 2]);
    }
    int n = 0;
    const POINT3D* pts = s->UseEntry3DPartPoints3D(0, 0, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[1], P(2000, -500, 0));
    // The other entry's vertex data stayed where it was.
    ASSERT_EQ(s->GetEntry3DSpan(1, 1, &first, &total), 1);
    const std::vector<float> other = Vertices(first);
    ASSERT_FALSE(other.empty());
    EXPECT_FLOAT_EQ(other[0], 2.0f);
}

TEST_F(Entry3DWhole, TheViewQueriesReadWhatTheProjectionWrote) {
    const int box = AddBox(P(-500, 0, 0), P(500, 1000, 1000));
    LookAlongY(0, -4000, 1500);
    ASSERT_NE(+s->flags & kStoreProjectionOld, 0);
    // The queries the scene asks: with nothing installed, the production ones.
    VIEWQUERIES& q = ViewQueries();
    ASSERT_EQ(&q, &ProductionViewQueries());

    // The rectangle projects the store first.
    RECT2D r;
    ASSERT_EQ(s->GetEntries3DRect2D(box, 1, &r, 0, 0), 1);
    EXPECT_EQ(+s->flags & kStoreProjectionOld, 0);
    EXPECT_LT(r.xmin, 0);
    EXPECT_GT(r.xmax, 0);

    // Every projected corner of the box once, back faces included: a snap may go to a corner
    // that a face hides.
    LIST vertices;
    vertices.Create(8, sizeof(POINT2D));
    EXPECT_EQ(q.AddEntry3DVerticesUnic(s, box, &vertices, 0, 0), 8);
    EXPECT_EQ(+vertices.count, 8);
    EXPECT_EQ(q.AddEntry3DVerticesUnic(s, box, &vertices, 0, 0), 0) << "all are there already";

    // A projected vertex is found near itself with its 3D point.
    POINT2D at;
    std::memcpy(&at, vertices.UseItem(0), sizeof at);
    POINT2D best{INT32_MAX / 2, INT32_MAX / 2};
    POINT3D space{};
    double angle = 0;
    ASSERT_EQ(q.GetEntry3DVertexNearPoint(s, box, &at, &best, &space, &angle, 20), 1);
    EXPECT_EQ(best, at);
    EXPECT_TRUE(std::abs(space.x) == 500 && (space.z == 0 || space.z == 1000)) << space;

    // The point in the middle of the front face points at the entry.
    const POINT2D middle{(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2};
    EXPECT_EQ(s->IsEntry3DPointed(box, &middle, 0), 1);
    const POINT2D far{r.xmax + 1000, r.ymax + 1000};
    EXPECT_EQ(s->IsEntry3DPointed(box, &far, 0), 0);
    vertices.Destroy();
}

TEST_F(Entry3DWhole, TheObjectUpdateProjectsOneEntryIntoItsViewPoints) {
    AddBox(P(-500, 0, 0), P(500, 1000, 1000));
    LookAlongY(0, -4000, 1500);
    ASSERT_EQ(s->Observe(HDC(0), nullptr), 1);
    const int before = s->points0.clusters.count;
    const int box = AddBox(P(-500, 2000, 0), P(500, 3000, 1000));
    EXPECT_EQ(+s->flags & kStoreProjectionOld, 0) << "adding parts leaves the projection as it is";
    ASSERT_EQ(&EntryBuilders(), &ProductionEntryBuilders());
    ASSERT_EQ(EntryBuilders().ProjectEntries3D(s, 7, box, 1), 1);
    EXPECT_EQ(+s->points0.clusters.count, before + 6) << "one 2D cluster per new face";
    int32_t first = 0, total = 0;
    ASSERT_EQ(s->GetEntry3DSpan(box, 1, &first, &total), 1);
    RECT2D r;
    EXPECT_EQ(s->GetEntriesRect2D(first, total, &r, 0), 1);
    EXPECT_NE(+s->flags & kStoreOrderOld, 0) << "the hidden-face order is to be made again";
}

} // namespace

namespace {

// The scene state bit that tells a perspective is current.
constexpr uint32_t kOptions2Perspective = 0x800;

// The same through the scene: a demo article placed, built and seen in perspective.
class Entry3DWholeScene : public DemoScene3D {
  protected:
    // The rectangle of the view points of the object's parts, as they stand.
    RECT2D Seen(int rank) {
        int32_t first = 0, total = 0;
        RECT2D r{};
        EXPECT_EQ(Space()->GetEntry3DSpan(rank, 1, &first, &total), 1);
        EXPECT_EQ(Space()->GetEntriesRect2D(first, total, &r, 0), 1) << rank;
        return r;
    }
};

TEST_F(Entry3DWholeScene, TheObjectUpdateProjectsTheRebuiltEntryIntoItsViewPoints) {
    const int moved = Article("MB1P060", 1000, 200);
    const int still = Article("MB1P060", 3000, 200);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    LookAlongMinusY(POINT3D{2300, 7000, 1000, 0});
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    const RECT2D before = Seen(moved), other = Seen(still);
    ASSERT_LT(+before.xmin, +before.xmax);

    // Moved along x and updated while a perspective is current: the object's rebuilt entry is
    // projected at once, the other entry is left as it was.
    s->UseObject(moved)->pos.x = 1600;
    s->options2 |= kOptions2Perspective;
    ASSERT_EQ(orvex::UpdateObject(s, moved, SCENE::kUpdateNoRedraw), moved);
    const RECT2D after = Seen(moved);
    EXPECT_NE(+after.xmin, +before.xmin) << "its view points follow the move";
    EXPECT_EQ(+after.ymin, +before.ymin) << "at the same depth and height";
    const RECT2D unchanged = Seen(still);
    EXPECT_EQ(+unchanged.xmin, +other.xmin);
    EXPECT_EQ(+unchanged.xmax, +other.xmax);

    // Projecting the whole store again gives the same view points for the moved entry: the
    // update's were the camera's.
    Space()->flags |= kStoreProjectionOld;
    ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
    const RECT2D again = Seen(moved);
    EXPECT_EQ(+again.xmin, +after.xmin);
    EXPECT_EQ(+again.xmax, +after.xmax);
    EXPECT_EQ(+again.ymax, +after.ymax);
}

} // namespace
