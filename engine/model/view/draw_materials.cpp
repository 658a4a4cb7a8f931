// The objects and materials behind a store's entries: the object an entry was built from, its
// catalogue, and the rendering material a primitive takes from a texture catalogue or from
// its object's own catalogue. The textured faces and the material channel images of the
// drawing read their materials through these.
#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/process.h"
#include "engine/model/view/draw_materials.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kTypePolygon = 0;
constexpr uint8_t kTypePicture = 37;
constexpr uint32_t kObjOwnCatalogMaterials = 0x40; // state word: decor and materials of its own

// A programming error of a caller: written to the debugger output, never shown to the user,
// and the caller goes on without the object.
void Diagnostic(const char* caption, const char* condition) {
    char line[160];
    std::snprintf(line, sizeof line, "%s : %s\r\n", caption, condition);
    OutputDebugStringA(line);
}

// The primitive k of cluster `entry` of a layer; null when the cluster does not hold it.
const DRAWPRIM* ClusterPrimitive(const VLIST& layer, int entry, int k) {
    if (entry < 0 || entry >= layer.clusters.count || k < 0) return nullptr;
    int32_t n = 0;
    auto* prims = static_cast<const DRAWPRIM*>(layer.UseCluster(entry, &n));
    if (!prims || k >= n) return nullptr;
    return prims + k;
}

int ClusterCount(const VLIST& layer, int entry) {
    if (entry < 0 || entry >= layer.clusters.count) return 0;
    int32_t n = 0;
    return layer.UseCluster(entry, &n) ? n : 0;
}

// The object's catalogue name: the field may fill its 16 bytes without a NUL.
void ObjectCatalogName(const OBJECT* o, char* out, int size) {
    int n = 0;
    while (n < kObjectCatalogNameSize && n < size - 1 && o->catalog[n])
        ++n;
    std::memcpy(out, o->catalog, size_t(n));
    out[n] = 0;
}

// Channel q of a material as a grey: q x 255 cut toward zero, held to a byte. The flags pick
// the opacity (0x8000000), the number at 46 (0x10000000), else the number at 26.
COLORREF ChannelGrey(const MATERIALEX& m, uint32_t drawFlags) {
    const float q = (drawFlags & kDrawChannel50)   ? m.fill
                    : (drawFlags & kDrawChannel46) ? m.coef46
                                                   : m.coef26;
    const double v = std::trunc(double(q) * 255.0);
    const int g = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : int(v);
    return RGB(g, g, g);
}

} // namespace

namespace orvex {

OBJECT* UseEntryObject(const SCENE2D* store, int entry) {
    static const char kCaption[] = "SCENE2D::UseEntryObject( )";
    LIST* objects = store->UseObjectList();
    if (!objects) {
        Diagnostic(kCaption, "m_lplsObject == NULL");
        return nullptr;
    }
    // In the 3D store an entry is a part: its object owns the 3D entry that holds it.
    const int rank = (store->flags & kStorePlan) ? entry : store->parts.GetClusterRank(entry, 0);
    if (rank < 0 || rank >= objects->count || objects->itemSize != int(sizeof(OBJECT))) {
        Diagnostic(kCaption, "!m_lplsObject->IsValidItemRank()");
        return nullptr;
    }
    return static_cast<OBJECT*>(objects->UseItem(rank));
}

CATALOG* UseEntryCatalog(const SCENE2D* store, int entry, int* handle) {
    int ignored = 0;
    if (!handle) handle = &ignored;
    *handle = 0;
    const OBJECT* o = UseEntryObject(store, entry);
    if (!o) return nullptr;
    char name[kObjectCatalogNameSize + 1];
    ObjectCatalogName(o, name, sizeof name);
    return name[0] ? LCUCS1(name, handle) : nullptr;
}

CATALOG* UseEntryMaterialCatalog(const SCENE2D* store, int entry, const DRAWPRIM* primitive,
                                 int* rank, char* name, int nameSize, int* handle) {
    int ignoredRank = -1, ignoredHandle = 0;
    if (!rank) rank = &ignoredRank;
    if (!handle) handle = &ignoredHandle;
    *rank = -1;
    *handle = 0;
    orvex::CopyCut(name, nameSize, "");
    if (!primitive) return nullptr;

    char catalogue[kObjectCatalogNameSize + 1] = "";
    const SBRUSH brush = primitive->brush;
    if (brush.style == BS_SOLID && brush.hatch > 0) {
        // A texture brush: the texture catalogue that its number belongs to.
        std::snprintf(catalogue, sizeof catalogue, "%s", brush.TextureCatalogName());
        *rank = brush.GetTextureRank();
    } else if (!(primitive->type == kTypePicture && store->UseObjectList())) {
        // A picture of a scene object has no material of its own catalogue.
        const OBJECT* o = UseEntryObject(store, entry);
        if (o && (o->state & kObjOwnCatalogMaterials)) {
            ObjectCatalogName(o, catalogue, sizeof catalogue);
            *rank = primitive->value;
        }
    }
    if (!catalogue[0]) {
        *rank = -1;
        return nullptr;
    }
    orvex::CopyCut(name, nameSize, catalogue);
    return LCUCS1(catalogue, handle);
}

int GetEntryPrimitiveMaterial(const SCENE2D* store, int entry, int index, int layer,
                              MATERIALEX* out) {
    const DRAWPRIM* p = ClusterPrimitive(layer == 1 ? store->layer1 : store->layer0, entry, index);
    if (!p || !out) return 0;
    int rank = -1, handle = 0;
    CATALOG* c = UseEntryMaterialCatalog(store, entry, p, &rank, nullptr, 0, &handle);
    if (!c || rank == -1) return 0;
    const LIST* materials = c->UseList(kCatListRenderMaterials);
    // Read as a field: a list whose items are shorter than a material gives nothing.
    return materials && materials->GetItemField(out, rank, 0, int(sizeof(MATERIALEX)), handle) ? 1
                                                                                               : 0;
}

COLORREF GetEntryBackColor(const SCENE2D* store, int entry, uint32_t drawFlags) {
    const DRAWPRIM* first = ClusterPrimitive(store->layer0, entry, 0);
    if (!first || first->value == -1) return 0;
    if (drawFlags & kDrawChannels) {
        MATERIALEX m;
        return GetEntryPrimitiveMaterial(store, entry, 0, 0, &m) ? ChannelGrey(m, drawFlags) : 0;
    }
    const SBRUSH brush = first->brush;
    const bool transparent = brush.style == BS_SOLID && brush.hatch == -1;
    if ((drawFlags & kDrawRaw) && brush.style != BS_HOLLOW && !transparent)
        return RGB(first->brushBase[2], first->brushBase[1], first->brushBase[0]);
    return 0;
}

int EntryHasMaterialContrast(const SCENE2D* store, int entry, uint32_t drawFlags) {
    if (!(drawFlags & kDrawChannels)) return 1;
    const COLORREF background = GetEntryBackColor(store, entry, drawFlags);
    const int n = ClusterCount(store->layer1, entry);
    for (int k = 0; k < n; ++k) {
        const DRAWPRIM* p = ClusterPrimitive(store->layer1, entry, k);
        if (!p || p->type != kTypePolygon) continue;
        MATERIALEX m;
        if (GetEntryPrimitiveMaterial(store, entry, k, 1, &m) &&
            ChannelGrey(m, drawFlags) != background)
            return 1;
    }
    return 0;
}

} // namespace orvex
