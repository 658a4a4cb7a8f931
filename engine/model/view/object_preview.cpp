// Previews of one object drawn alone into a window's client area: the object is copied into
// a scratch scene made a temporary child of the scene, drawn there, and the scratch scene is
// destroyed. Nothing of the scene's own objects or views changes.
#include "engine/model/view/object_preview.h"
#include "engine/model/view/object_image.h"
#include "engine/model/view/scene_building.h"

#include "engine/draw/dc.h"
#include "engine/draw/light.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"
#include "engine/model/view/draw_entries.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int32_t g_syncPointSwitch = 0;

// Object state bits cleared in a previewed copy: still to put, a constituent, reversed.
constexpr uint32_t kPreviewClearedState = kObjToBePut | kObjComponent | kObjReversed;
// Object state bits cleared on the objects copied for a preview with finishes.
constexpr uint32_t kFinishesPreviewClearedState = 0x1019;
// The observers placed (scene state word): a scratch scene places its own.
constexpr uint32_t kObserversPlaced = kScenePerspectivePlaced | kSceneElevationPlaced;

// Draw flags of the preview.
constexpr uint32_t kPreviewPlanFlags = 0x0F;
constexpr uint32_t kPreviewSpaceFlags = 0x9F;
constexpr uint32_t kPreviewTexturedFaces = 0x2000000;
constexpr int kFewDecorPrimitives = 100;
constexpr short kPreviewMargin = 6;
constexpr int kPreviewShadowPercent = 70;
constexpr int kPreviewOutlineDarken = 20;
// The sync points of a plan preview: entry 0, first of each kind, red, size value 60.
constexpr COLORREF kSyncPointColour = 255;
constexpr int kSyncPointSize = 60;
// A zero-filled scene header, freed after the scene was destroyed.
struct ScratchFree {
    void operator()(SCENE* s) const { std::free(s); }
};
using ScratchScene = std::unique_ptr<SCENE, ScratchFree>;

ScratchScene NewScratchScene() {
    return ScratchScene(static_cast<SCENE*>(std::calloc(1, sizeof(SCENE))));
}

// Draws object `rank` of the scratch scene alone in view mode `mode` into the window.
void DrawPreview(SCENE* scratch, int rank, int mode, HWND window) {
    if (mode == 2) {
        orvex::SetObserverOnObject(scratch, rank);
        VIEW_SetCatalogueImageLight(scratch);
    }
    HDC dc = GetDC(window);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
    orvex::SetViewMode(scratch, mode);

    SCENE2D& store = mode == 0 ? scratch->store2D : scratch->store3D;
    uint32_t flags = kPreviewPlanFlags;
    if (mode != 0) {
        if (store.flags & kStoreProjectionOld) store.Observe(0, nullptr);
        flags = kPreviewSpaceFlags;
    }
    if (store.CountDecorPrimitives() < kFewDecorPrimitives) flags |= kPreviewTexturedFaces;

    RECT2D world{};
    if (store.GetEntriesRect2D(0, store.layer0.clusters.count, &world, 0)) {
        const int saved = SaveDC(dc);
        DC_SetupDraw2DClipped(dc, MM_ISOTROPIC, &world, &client, kPreviewMargin, kPreviewMargin);
        orvex::DrawViewStore(scratch, mode, dc, 0, nullptr, nullptr, 0, nullptr, nullptr, flags,
                             kPreviewShadowPercent, kPreviewOutlineDarken, 0, nullptr);
        if (mode == 0 && g_syncPointSwitch)
            orvex::DrawEntrySyncPoints(&scratch->store2D, 0, 0, kSyncPointColour, kSyncPointSize,
                                       dc);
        if (saved) RestoreDC(dc, saved);
    }
    ReleaseDC(window, dc);
}

} // namespace

namespace orvex {

int32_t PreviewSyncPointSwitch() {
    return g_syncPointSwitch;
}

} // namespace orvex

namespace orvex {

void DrawObjectInWindow(SCENE* scene, const OBJECT* object, int viewMode, HWND window,
                        int showSyncPoints) {
    if (!object || !window) return;
    ScratchScene scratch = NewScratchScene();
    if (!scratch) return;
    HFILE file = 0;
    const CATALOG* catalogue = OBJECT_UseCatalog(object, &file, 0);
    if (!catalogue) return;
    const int catalogueUnit = catalogue->unitRank;

    OBJECT copy;
    std::memcpy(&copy, object, sizeof copy);
    copy.state &= ~kPreviewClearedState;
    copy.host = -1;
    copy.parent = -1;
    if (copy.kind == OBJTYPE_LINEAR) copy.size.x = geom::Clamp32(2 * int64_t(copy.size.z));
    copy.angle = viewMode == 0 ? geom::kPi : 0.0;

    if (!scratch->CreateChildScene(scene)) return; // the failed child destroyed itself
    scratch->SetMeasureUnit(catalogueUnit);
    scratch->options2 &= ~kObserversPlaced;
    const int mode = copy.kind == OBJTYPE_TILE ? 0 : viewMode;
    SetViewMode(scratch.get(), mode);

    const int rank = VIEW_InsertObjectWithConstituents(scratch.get(), &copy, -1, 1);
    if (rank != -1) {
        if (mode == 2) scratch->store3D.ResetPartsVisibility();
        g_syncPointSwitch = showSyncPoints;
        DrawPreview(scratch.get(), rank, mode, window);
        g_syncPointSwitch = 0;
    }
    scratch->Destroy();
}

void DrawObjectFinishesInWindow(SCENE* scene, int rank, const OBJECT* object, int modelRank,
                                const LSSHORT* modelChoices, const LSSHORT* blockChoices,
                                HWND window) {
    const OBJECT* original = rank != -1 ? scene->UseObject(rank) : nullptr;
    if (original &&
        (original->kind == OBJTYPE_STANDARD || original->kind == OBJTYPE_PLANARTICLE)) {
        if (!window) return;
        ScratchScene scratch = NewScratchScene();
        if (!scratch) return;
        if (!scratch->CreateChildScene(scene)) return;
        scene->SetObjectState(rank, kObjTempMark, 1);
        const int unit = scene->UseObject(rank)->unit;
        VIEW_CopySelectionTo(scene, kObjTempMark, scratch.get(), 0);
        scratch->SetMeasureUnit(unit);
        const int copied = scratch->GetObjectNb();
        if (copied > 0) {
            for (int r = 0; r < copied; ++r)
                if (OBJECT* o = scratch->UseObject(r)) o->state &= ~kFinishesPreviewClearedState;
            OBJECT* first = scratch->UseObject(0);
            first->state |= kObjTempMark;
            const POINT3D position = first->pos;
            double angle = first->angle;
            if (first->state & kObjReversed) angle += geom::kPi;
            const POINT3D origin{0, 0, 0, 0};
            VIEW_TransformSelection(scratch.get(), kObjTempMark, &position, angle, 0.0, 0.0,
                                    &origin, 0.0, 0.0, 0.0);
            first = scratch->UseObject(0);
            if (first && !first->HasSameFinishes(modelRank, modelChoices, blockChoices)) {
                first->SetFinishes(modelRank, modelChoices, blockChoices);
                if (first->state & kObjHasConstituents) scratch->SpreadFinishesToComponents(0);
            }
            VIEW_BuildAllObjects(scratch.get(), 1, 0, 0);
            DrawPreview(scratch.get(), 0, 2, window);
        }
        scene->SetObjectState(rank, kObjTempMark, 0);
        scratch->Destroy();
        return;
    }
    if (!object) return;
    OBJECT copy;
    std::memcpy(&copy, object, sizeof copy);
    copy.SetFinishes(modelRank, modelChoices, blockChoices);
    DrawObjectInWindow(scene, &copy, 2, window, 0);
}

} // namespace orvex
