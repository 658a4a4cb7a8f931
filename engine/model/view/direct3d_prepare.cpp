// The scene prepared for the interactive 3D renderer: the photo build, the eight lights the
// renderer can take, and the scene's paths in the window's pixels for its overlay.
#include "engine/model/view/direct3d.h"

#include "engine/base/list.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/decor.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/direct3d_prepare.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/phototexture.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/user/window.h"
#include "engine/model/view/decor_bitmaps.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxLights = 8;
constexpr uint8_t kPointKind = 1;
constexpr uint8_t kSpotKind = 2;
constexpr double kTwoPi = 2.0 * M_PI;
constexpr int kArcSteps = -1; // segments by each arc's sweep, as the path tools count them

bool Positioned(const PHOTOLIGHT& l) {
    return l.kind == kPointKind || l.kind == kSpotKind;
}

PHOTOLIGHT LightAt(const SCENE2D& store, int i) {
    PHOTOLIGHT l;
    std::memcpy(&l, store.lights.UseItem(i), sizeof l);
    return l;
}

// The points of a path projected by the perspective observer and turned into pixels of a
// window of that size, as a new cluster of the list.
void AddOverlayCluster(SCENE& scene, VLIST* list, const POINT3D* points, int n, int width,
                       int height) {
    std::vector<POINT2D> view(size_t(n > 0 ? n : 0));
    if (n > 0) {
        OBSERVER::ProjectPoints3D(&scene.store3D.perspective, n, points, nullptr, view.data());
        orvex::Point2DToPixels(&scene, width, height, 0, 0, view.data(), view.data(), n);
    }
    list->AddCluster(view.data(), n);
}

} // namespace

double DIRECT3D_LightWeight(const PHOTOLIGHT& light, const float eye[3], double viewAngle,
                            double field) {
    if (!Positioned(light)) return DBL_MAX;
    const double a = light.intensity;
    const double dx = double(eye[0]) - light.position[0];
    const double dy = double(eye[1]) - light.position[1];
    const double dz = double(eye[2]) - light.position[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    double w = (double(light.colour[0]) + light.colour[1] + light.colour[2]) * (3.0 - a) /
               (distance + 10.0);
    if (light.kind == kPointKind) w *= 4.0;
    const int n = int(a + 0.5);
    if (n > 1)
        w *= 1.0 / 3.0;
    else if (n == 1)
        w *= 0.5;
    const POINT3DF e{eye[0], eye[1], eye[2]};
    const POINT3DF p{light.position[0], light.position[1], light.position[2]};
    double delta = std::fmod(e.GetAngleXYTo(&p) - viewAngle, kTwoPi);
    if (delta < 0) delta += kTwoPi;
    if (delta > M_PI) delta = kTwoPi - delta;
    if (delta < field / 2.0) w *= 2.0;
    w *= 1.0 - delta / M_PI;
    return w;
}

int DIRECT3D_ChooseLights(SCENE2D* store) {
    if (!store) return 0;
    const int count = store->lights.count;
    if (count <= kMaxLights || store->lights.itemSize != int(sizeof(PHOTOLIGHT))) return count;
    float photo[9];
    std::memcpy(photo, store->perspective.photo, sizeof photo);
    const POINT3DF eye{photo[0], photo[1], photo[2]};
    const POINT3DF target{photo[3], photo[4], photo[5]};
    const double viewAngle = eye.GetAngleXYTo(&target);
    const double field = store->perspective.field;
    std::vector<double> weights;
    std::vector<bool> positioned;
    for (int i = 0; i < count; ++i) {
        const PHOTOLIGHT l = LightAt(*store, i);
        weights.push_back(DIRECT3D_LightWeight(l, photo, viewAngle, field));
        positioned.push_back(Positioned(l));
    }
    while (store->lights.count > kMaxLights) {
        int weakest = -1;
        for (int i = 0; i < int(weights.size()); ++i) {
            if (!positioned[size_t(i)]) continue;
            if (weakest < 0 || weights[size_t(i)] < weights[size_t(weakest)]) weakest = i;
        }
        // No positioned light left: none has a weight to choose by, and the first eight stay.
        const int removed = weakest >= 0 ? weakest : store->lights.count - 1;
        if (!store->lights.RemoveItem(removed)) break;
        weights.erase(weights.begin() + removed);
        positioned.erase(positioned.begin() + removed);
    }
    return store->lights.count;
}

namespace {

bool PhotoTexturesUsable(const SCENE2D& store) {
    return store.photoTextures.itemSize == int(sizeof(PHOTOTEXTURE));
}

// Handles made under an earlier device (the library was freed and loaded again since) name
// nothing now: they are forgotten before the scene is built for the renderer, never released,
// as the new library may have given the same numbers to textures of its own; the decor bitmaps
// and the pictures of the photo textures then get new ones. A store is known from its first
// preparation on: a store made later at the address of a freed one holds handles of that
// device or a later one only.
void ForgetTexturesOfAnEarlierDevice(SCENE2D& store) {
    if (!DIRECT3D_IsDeviceCreated()) return;
    static std::unordered_map<const SCENE2D*, uint32_t> preparedUnder;
    const uint32_t generation = DIRECT3D_DeviceGeneration();
    const auto [known, added] = preparedUnder.try_emplace(&store, generation);
    if (added || known->second == generation) return;
    known->second = generation;
    if (store.decors.itemSize == int(sizeof(DECORBITMAP)))
        for (int i = 0; i < store.decors.count; ++i) {
            auto* r = static_cast<DECORBITMAP*>(store.decors.UseItem(i));
            if (r) r->texture = 0;
        }
    if (PhotoTexturesUsable(store))
        for (int i = 0; i < store.photoTextures.count; ++i) {
            auto* r = static_cast<PHOTOTEXTURE*>(store.photoTextures.UseItem(i));
            if (r) r->texture = 0;
        }
}

// Photo textures whose picture has no texture of this device (made while there was none, for
// the photo renderer, or forgotten with an earlier device) get one now: their records are up
// to date, so nothing would make it again and the renderer would show the faces without their
// picture. The entries are sent to the renderer again.
void GivePhotoTexturesTextures(SCENE2D& store) {
    if (!DIRECT3D_IsDeviceCreated() || !PhotoTexturesUsable(store)) return;
    char folder[MAX_PATH] = "";
    const bool haveFolder = PHOTO_GetFolder(folder, int(sizeof folder)) != 0 && folder[0];
    bool made = false;
    for (int i = 0; i < store.photoTextures.count; ++i) {
        PHOTOTEXTURE r;
        std::memcpy(&r, store.photoTextures.UseItem(i), sizeof r);
        if (r.references <= 0 || r.decor >= 0 || r.texture ||
            !r.material[offsetof(MATERIALEX, picture)])
            continue;
        const uint32_t texture =
            PHOTOTEXTURE_CreateRendererTexture(&r, haveFolder ? folder : nullptr);
        if (!texture) continue;
        static_cast<PHOTOTEXTURE*>(store.photoTextures.UseItem(i))->texture = texture;
        made = true;
    }
    if (!made) return;
    if (INTERACTIVITY* record = store.UseInteractivity())
        record->InvalidateEntries(0, store.parts.clusters.count);
}

// Decor bitmaps drawn while no 3D device was there (for the photo renderer, or before the 3D
// view was first opened) hold no texture, and their decor is up to date, so nothing would draw
// them again: the 3D renderer would show the faces bare. Each gets its texture now.
void GiveDecorBitmapsTextures(SCENE2D& store) {
    if (!DIRECT3D_IsDeviceCreated() || store.decors.itemSize != int(sizeof(DECORBITMAP))) return;
    for (int i = 0; i < store.decors.count; ++i) {
        DECORBITMAP r;
        std::memcpy(&r, store.decors.UseItem(i), sizeof r);
        if (r.texture || r.references <= 0 || !orvex::RenderDecorBitmap(&store, i, nullptr, 0))
            continue;
        for (int k = 0; k < store.parts.items.count; ++k) {
            auto* part = static_cast<ENTRY3DPART*>(store.parts.items.UseItem(k));
            if (part && part->decor == i) part->flags |= kPartDecorTexture | kPartChanged;
        }
    }
}

} // namespace

namespace orvex {

void PrepareDirect3D(SCENE* scene, HWND window, HWND information) {
    ForgetTexturesOfAnEarlierDevice(scene->store3D);
    BuildForPhoto(scene, information, nullptr);
    SCENE2D& store = scene->store3D;
    GiveDecorBitmapsTextures(store);
    GivePhotoTexturesTextures(store);
    DIRECT3D_ChooseLights(&store);

    RECT client{0, 0, 0, 0};
    if (!window || !GetClientRect(window, &client)) client = RECT{0, 0, 0, 0};
    const int width = int(client.right - client.left), height = int(client.bottom - client.top);
    INTERACTIVITY* record = store.UseInteractivity();
    if (!record) return;
    record->overlayColour = uint32_t(scene->cursor1.colour);
    record->paths[0].Clear();
    record->paths[1].Clear();
    const int paths = scene->NbPath();
    for (int path = 0; path < paths; ++path) {
        int32_t n = 0;
        const POINT3D* points = scene->UsePath(path, &n);
        if (!points || n <= 0) {
            // An empty path keeps its place, so that cluster k is path k in both lists.
            record->paths[0].AddCluster(nullptr, 0);
            record->paths[1].AddCluster(nullptr, 0);
            continue;
        }
        // Copied first: the pointer into the store is not kept over the projection.
        std::vector<POINT3D> copy(points, points + n);
        AddOverlayCluster(*scene, &record->paths[0], copy.data(), n, width, height);
        LIST expanded;
        expanded.Create(32, int(sizeof(POINT3D)));
        const int m = POINT3D::Path_ExpandArcs(copy.data(), n, &expanded, 0, kArcSteps);
        const auto* e = static_cast<const POINT3D*>(expanded.UseItems());
        if (m > 0 && e)
            AddOverlayCluster(*scene, &record->paths[1], e, expanded.count, width, height);
        else
            AddOverlayCluster(*scene, &record->paths[1], copy.data(), n, width, height);
        expanded.Destroy();
    }
}

} // namespace orvex
