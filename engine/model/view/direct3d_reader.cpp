// The reader table the interactive 3D renderer library reads a scene through: the photo
// renderer's table (camera, triangles, texture records, lights), the renderer textures of the
// texture records and the overlay of the scene's paths. The library holds only the scene's
// address; every function answers -1 for an address that is not a live scene.
#include "engine/model/view/direct3d.h"
#include "engine/model/view/direct3d_reader.h"

#include "engine/model/scene/scene.h"
#include "engine/model/view/decor.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "platform/outside/d3/d3.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kUnknown = -1;

uint32_t DecorTexture(const SCENE2D& store, int rank) {
    if (rank < 0 || rank >= store.decors.count ||
        store.decors.itemSize != int(sizeof(DECORBITMAP)))
        return 0;
    DECORBITMAP r;
    std::memcpy(&r, store.decors.UseItem(rank), sizeof r);
    return r.texture;
}

int ReadTextureHandles(const void* scene, uint32_t* out, int max) {
    SCENE* s = orvex::FindLiveScene(scene);
    if (!s) return kUnknown;
    const SCENE2D& store = s->store3D;
    const int count = store.photoTextures.count;
    if (!out || max <= 0 || store.photoTextures.itemSize != int(sizeof(PHOTOTEXTURE)))
        return count;
    for (int i = 0; i < count && i < max; ++i) {
        PHOTOTEXTURE record;
        std::memcpy(&record, store.photoTextures.UseItem(i), sizeof record);
        uint32_t handle = 0;
        // A free record names no texture; the decor bitmap's texture is the one drawn for a
        // record that has one, as its file is for the photo renderer.
        if (record.references > 0)
            handle = record.decor >= 0 ? DecorTexture(store, record.decor) : record.texture;
        out[i] = handle;
    }
    return count;
}

int ReadOverlay(const void* scene, uint32_t* colour, float* width, D3POLYLINESINK sink,
                void* context) {
    SCENE* s = orvex::FindLiveScene(scene);
    if (!s) return kUnknown;
    const INTERACTIVITY* record = s->store3D.UseInteractivity();
    if (!record) return 0;
    if (colour) *colour = record->overlayColour;
    if (width) *width = record->lineWidth;
    if (!sink) return 0;
    const VLIST& lines = record->paths[1];
    int delivered = 0;
    std::vector<int32_t> xy;
    for (int k = 0; k < lines.clusters.count; ++k) {
        int32_t n = 0;
        const auto* points = static_cast<const POINT2D*>(lines.UseCluster(k, &n));
        if (!points || n <= 0) continue;
        xy.resize(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            xy[size_t(2 * i)] = points[i].x;
            xy[size_t(2 * i + 1)] = points[i].y;
        }
        ++delivered;
        if (!sink(context, xy.data(), n)) break;
    }
    return delivered;
}

} // namespace

const D3READER* DIRECT3D_UseReader() {
    static const D3READER reader = {kD3ReaderVersion, int32_t(sizeof(D3READER)),
                                    PHOTO_UseReader(), ReadTextureHandles, ReadOverlay};
    return &reader;
}
