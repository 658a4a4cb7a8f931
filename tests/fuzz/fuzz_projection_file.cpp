// The view's projected state read back from its scratch file into a small projected 3D store
// (a box on a floor), then used as a drawing would: hidden faces sorted, shadows projected,
// the store drawn in its order with decor and shadows.
#include "engine/base/dibsection.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/gdi/gdi.h"
#include "tests/fuzz/fuzz_support.h"
#include "engine/model/view/draw_dib.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

POINT3D P(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

void AddFace(SCENE2D* s, const std::vector<POINT3D>& pts, COLORREF colour) {
    ENTRY3DPART part = scene2d_detail::NewPart3D(0);
    POINT3DD n{1, 0, 0};
    POINT3D::Polygon_GetCornerNormal(pts.data(), int(pts.size()), 0, &n);
    n.Normalize();
    part.normal = n;
    s->AddEntry3DPart(&part, 0);
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    d.colourClass = 3;
    d.SetPenAndBrush(0, 0, 0, colour);
    s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size()));
}

// A projected and sorted store: a floor, a box standing on it, shadows and one decor entry.
SCENE2D* NewStore() {
    auto* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    if (!s) return nullptr;
    s->Create(uint16_t(kStore3D));
    s->unitFactor = 1.0;
    s->perspective.Set(3000, 3000, 2500, 30, 20, 60);
    s->light.horizontal = 2.0;
    s->light.vertical = -0.9;
    s->NewEntry3D();
    AddFace(s, {P(-2000, -2000, 0), P(-2000, 2000, 0), P(2000, 2000, 0), P(2000, -2000, 0)},
            RGB(200, 200, 200));
    s->NewEntry3D();
    AddFace(s, {P(-300, -300, 600), P(-300, 300, 600), P(300, 300, 600), P(300, -300, 600)},
            RGB(40, 80, 200));
    AddFace(s, {P(-300, -300, 0), P(-300, -300, 600), P(300, -300, 600), P(300, -300, 0)},
            RGB(40, 80, 200));
    s->flags |= kStoreProjectionOld | kStoreShadowsOld;
    orvex::SortHiddenFaces(s, 0, nullptr);
    orvex::BuildShadows(s, 0, nullptr);
    DRAWPRIM decor;
    decor.Init(primkind::kPolygon);
    decor.SetPenAndBrush(0, 0, 0, RGB(1, 2, 3));
    const POINT2D square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // On the floor's entry, its 2D points at the primitive's place in layer 1.
    while (s->layer1.clusters.count < 1)
        s->layer1.AddCluster(nullptr, 0);
    s->layer1.AddItemInCluster(&decor, 0);
    INDEX d{0, 0};
    s->layer1.UseCluster(&d, 0);
    const int g = d.first + d.count - 1;
    while (s->points1.clusters.count < g)
        s->points1.AddCluster(nullptr, 0);
    s->points1.InsertCluster(square, 4, g);
    return s;
}

void FreeStore(SCENE2D* s) {
    s->Destroy();
    std::free(s);
}

void WriteSeeds(const std::string& dir) {
    SCENE2D* s = NewStore();
    if (!s) return;
    orvex::SaveProjectionToFile(s, fuzz::Eng("xw1.TMP").c_str());
    fuzz::SeedFromFile(dir, "xw1.TMP");
    // A seed the reader refuses would leave the checked members unexplored.
    FUZZ_CHECK(orvex::LoadProjectionFromFile(s, fuzz::Eng("xw1.TMP").c_str()) == 1);
    FreeStore(s);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    SCENE2D* s = NewStore();
    FUZZ_CHECK(s != nullptr);
    orvex::SaveProjectionToFile(s, fuzz::Eng("xw1.TMP").c_str());
    fuzz::WriteFile(fuzz::Host("xw1.TMP"), data, size);
    const int loaded = orvex::LoadProjectionFromFile(s, fuzz::Eng("xw1.TMP").c_str());
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    FUZZ_CHECK(!std::filesystem::exists(fuzz::Host("xw1.TMP")));
    if (!loaded)
        FUZZ_CHECK((s->flags & (kStoreProjectionOld | kStoreOrderOld)) ==
                   (kStoreProjectionOld | kStoreOrderOld));

    // A drawing after the read: the order again when it is out of date, the shadows projected
    // into whatever view came back, the store drawn.
    s->flags |= kStoreOrderOld;
    const int sorted = orvex::SortHiddenFaces(s, 0, nullptr);
    FUZZ_CHECK(sorted == 0 || sorted == 1);
    FUZZ_CHECK(orvex::ProjectShadows(s, 0, nullptr) == 1);
    const RECT2D world{-16000, -16000, 16000, 16000};
    int drawn = 0;
    HBITMAP b = orvex::DrawEntriesInDIB(
        s, -1, &drawn, kDrawColour | kDrawLayer0 | kDrawLayer1 | kDrawByOrder | kDrawShadows, 0,
        MM_ANISOTROPIC, &world, 16, 16, RGB(255, 255, 255));
    if (b) DeleteObject(b);
    FreeStore(s);
    return 0;
}
