#include "engine/model/view/object_image.h"

#include "engine/draw/light.h"
#include "engine/base/list.h"
#include "engine/base/penbrush.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_export.h"
#include "platform/kernel/heap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kCatalogueLightAngle = -geom::kPi / 4;
constexpr int16_t kCatalogueLightIntensity = 80;
constexpr int16_t kCatalogueAmbientLight = 30;

// The scratch scene lives in a zero-filled block of the global heap, as every scene header
// handed to the view layer does.
struct ScratchBlock {
    HGLOBAL memory = 0;
    SCENE* scene = nullptr;
    ScratchBlock() {
        memory = GlobalAlloc(GHND, sizeof(SCENE));
        if (memory) scene = static_cast<SCENE*>(GlobalLock(memory));
    }
    ~ScratchBlock() {
        if (scene) GlobalUnlock(memory);
        if (memory) GlobalFree(memory);
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
};

} // namespace

void VIEW_SetCatalogueImageLight(SCENE* scratch) {
    SCENE2D& store = scratch->store3D;
    uint8_t record[sizeof(LIGHT) + sizeof store.lightExtra];
    std::memcpy(record, &store.light, sizeof(LIGHT));
    std::memcpy(record + sizeof(LIGHT), store.lightExtra, sizeof store.lightExtra);
    LIGHT light;
    std::memcpy(&light, record, sizeof light);
    light.horizontal = kCatalogueLightAngle;
    light.vertical = kCatalogueLightAngle;
    light.value1 = kCatalogueLightIntensity;
    light.value2 = kCatalogueAmbientLight;
    std::memcpy(record, &light, sizeof light);
    store.SetLight(record);
}

int VIEW_ExportSceneObjectImage(SCENE* scene, int rank, int opened, int viewMode, const char* file,
                                int width, int height, const char* background, int transparent,
                                int quality, int factor) {
    // An object that is not there would only give the picture of an empty record.
    const OBJECT* o =
        scene && rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(rank) : nullptr;
    if (!o || !file || !*file) return 0;
    ScratchBlock block;
    if (!block.scene) return 0;
    SCENE* scratch = block.scene;
    if (!scratch->CreateChildScene(scene)) return 0; // the failed child destroyed itself
    if (viewMode != 0) VIEW_SetCatalogueImageLight(scratch);

    OBJECT copy;
    std::memcpy(&copy, o, sizeof copy);
    copy.pos = POINT3D{0, 0, 0, 0};
    copy.angle = 0.0;
    copy.angleX = 0.0;
    copy.angleY = 0.0;
    if (opened)
        copy.state |= kObjOpen;
    else
        copy.state &= ~kObjOpen;
    scratch->SetMeasureUnit(copy.unit);

    LIST path;
    path.Create(16, sizeof(POINT3D));
    scene->GetObjectPath(rank, &path);
    auto* points = static_cast<POINT3D*>(path.UseItems());
    // A linear piece is drawn along its path: the path goes with the copy to the origin,
    // turned as the copy is, so that the piece lies where the camera placed on the copy looks.
    // Left where it was in the room, a piece away from the plan's origin or across it was
    // outside the picture, which came out blank.
    const double turn = -o->angle, c = std::cos(turn), s = std::sin(turn);
    for (int k = 0; points && k < path.count; ++k) {
        const double dx = double(points[k].x) - o->pos.x, dy = double(points[k].y) - o->pos.y;
        points[k].x = geom::Clamp32(std::llround(dx * c - dy * s));
        points[k].y = geom::Clamp32(std::llround(dx * s + dy * c));
        points[k].z = geom::Clamp32(std::llround(double(points[k].z) - o->pos.z));
    }
    const COLORREF colour = COLOR_FromString(background ? background : "");
    const int result = orvex::ExportObjectImage(scratch, file, viewMode, 0, width, height, colour,
                                                transparent, quality, factor, &copy,
                                                path.count > 0 ? points : nullptr, path.count);
    path.Destroy();
    scratch->Destroy();
    return result == 0 ? 1 : 0;
}
