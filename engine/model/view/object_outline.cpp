// An object's plan outline: the rectangle of its footprint, or the first outline of one of its
// catalogue drawings built into a scratch plan store, closed and turning clockwise. It is a
// view question (the entry builders make the drawing); the editing asks it when it cuts and
// lays paths along objects.
#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/entry_builders.h"
#include "engine/model/view/object_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Closes an outline whose ends differ and makes it turn clockwise.
void CloseClockwise(std::vector<POINT2D>& ring) {
    if (ring.size() > 1 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
        ring.push_back(ring.front());
    if (ring.size() > 2 && !POINT2D::Polygon_IsClockwise(ring.data(), int(ring.size())))
        std::reverse(ring.begin(), ring.end());
}

// The first outline of a catalogue drawing built for the object into a temporary plan store.
std::vector<POINT2D> DrawingOutline(const OBJECT* o, int drawing, const ENTRYGEOMETRY& g) {
    std::vector<POINT2D> ring;
    SCENE2D store;
    std::memset(&store, 0, sizeof store);
    store.Create(0);
    if (store.NewEntry() &&
        EntryBuilders().SetEntryFromBlock(
            &store, 0, OBJECT_UseCatalog(o, nullptr, 0), drawing, g, o->size.y, o->textureKind,
            o->baseTexture, reinterpret_cast<const uint8_t*>(o->carried), int(sizeof o->carried))) {
        int32_t n = 0;
        const POINT2D* p = store.points0.clusters.count > 0
                               ? static_cast<const POINT2D*>(store.points0.UseCluster(0, &n))
                               : nullptr;
        if (p && n > 0) ring.assign(p, p + n);
    }
    store.Destroy();
    return ring;
}

} // namespace

namespace orvex {

int GetObjectOutline2D(SCENE* scene, OBJECT* object, int drawing, LIST* list) {
    if (!object || !list || list->itemSize != int(sizeof(POINT2D))) return 0;
    POINT3D size{}, position{};
    double az = 0, ax = 0, ay = 0, ratio = 1;
    uint32_t parts = 0;
    object->GetBuildGeometry(nullptr, &size, &position, &az, &ax, &ay, &ratio, &parts);
    std::vector<POINT2D> ring;
    if (drawing < 0) {
        int32_t w = size.x, d = size.y;
        if (ratio != 1.0) {
            w = int32_t(std::lround(w * ratio));
            d = int32_t(std::lround(d * ratio));
        }
        ring.assign(4, POINT2D{});
        const POINT2D local[4] = {{0, 0}, {w, 0}, {w, d}, {0, d}};
        PT219(local, 4, ring.data(), position.x, position.y, az);
    } else {
        ENTRYGEOMETRY g;
        g.size = size;
        g.position = position;
        g.angleZ = az;
        g.angleX = ax;
        g.angleY = ay;
        g.unitRatio = ratio;
        g.partFlags = parts | 0x2000;
        ring = DrawingOutline(object, drawing, g);
        if (ring.empty()) return 0;
    }
    CloseClockwise(ring);
    return list->AddItems(ring.data(), int(ring.size())) ? 1 : 0;
}

} // namespace orvex
