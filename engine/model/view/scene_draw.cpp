// Drawing the scene's current view on a device context: the draw mode and the store's drawing
// flags it leads to, preparing the 3D store (projection, decor, hidden faces, shadows), the
// entries, and over them the room frame, the object labels, the symbol lines and the grid.
#include "engine/draw/string_draw.h"
#include "engine/draw/dc.h"
#include "engine/base/dico.h"
#include "engine/draw/grid.h"
#include "engine/base/infownd.h"
#include "engine/base/measureunit.h"
#include "engine/base/penbrush.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/room_place.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window_dc.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_shadows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Display flag bits of a view.
constexpr uint32_t kDisplayColour = 0x01;
constexpr uint32_t kDisplayLineCodes = 0x02;
constexpr uint32_t kDisplayGrey = 0x04;
constexpr uint32_t kDisplayStereo = 0x08;
constexpr uint32_t kDisplayBackground = 0x10;
constexpr uint32_t kDisplayGreyPens = 0x20;
constexpr uint32_t kDisplayBlackPens = 0x40;
constexpr uint32_t kDisplayRealist = 0x10000;
constexpr uint32_t kDisplayTextured = 0x20000;

// Caller's draw flags read by the drawing itself.
constexpr uint32_t kDrawWhiteFaces = 0x10;
constexpr uint32_t kDrawPrintDarkening = 0x20;
constexpr uint32_t kDrawNoPlotterStyle = 0x200;
constexpr uint32_t kDrawRoomFrame = 0x20000;
constexpr uint32_t kDrawBare = 0x4000000;

// Store drawing flags of the entries.
constexpr uint32_t kEntriesColour = 0x01;
constexpr uint32_t kEntriesOutlinesOnly = 0x40;
constexpr uint32_t kEntriesTextured = 0x2000000;
// Preparation asked by the drawing flags: decor list, hidden-face order, shadow passes.
constexpr uint32_t kPrepareDecor = 0x08;
constexpr uint32_t kPrepareOrder = 0x10;
constexpr uint32_t kPrepareShadows = 0x200000;
// Decor build flag: the handles are left as handle primitives for the renderers and their
// drawing on the fronts is not built. The photo build keeps it in the store's decor flags when
// the perspective shows shadows.
constexpr uint32_t kDecorRendererHandles = 0x200000;

// Objects that carry no label, nor symbol line: hidden, deleted, removed, absent, not in the
// view or hidden by their layer.
constexpr uint32_t kNotLabelled = 0x41A7008;
// The resource string of the decor progress.
constexpr int kDecorProgressId = 312;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kFrameGreen = 0x00FF00;

int ViewOfDrawMode(int mode) { return mode <= 0 ? 0 : mode <= 2 ? 1 : 2; }

// The views drawn from the faces (hidden faces, flat decor, elevations) show the handles as
// drawings on the fronts: a decor that a renderer laid with its handles left for itself is
// laid again without, whatever picture came before.
void TakeDecorForFaces(SCENE2D& store) {
    const uint32_t last = uint32_t(store.decorDrawFlags);
    if (!(last & kDecorRendererHandles)) return;
    store.decorDrawFlags = int32_t(last & ~kDecorRendererHandles);
    orvex::InvalidateAllEntriesDecor(&store);
}

// Room sizes come from scene files: their halves and the frame's extra unit are taken in
// 64 bits, then brought back within the 32-bit range the device works in.
using geom::Clamp32;

// Whether an object passes the second-flag-word and layer tests of view v.
bool IsDrawnInView(const OBJECT* o, int v) {
    if ((o->flags2 & 0xFF) >= 64) return false;
    const uint8_t layer = o->layer;
    if (layer == 0xFF) return true;
    uint8_t shown[3];
    std::memcpy(shown, o->layerFlags, sizeof shown);
    return (shown[v] & 0x01) != 0;
}

// The labels of the objects that carry one in view v, over the drawn entries.
void DrawLabels(SCENE* s, HDC dc, int v, const RECT2D* clip, bool plotter) {
    SPEN labelPen = s->numberPen;
    const int64_t width = int64_t(int16_t(labelPen.width)) * DC1(dc) / 100;
    labelPen.width = int16_t(width > INT16_MAX ? INT16_MAX : width < INT16_MIN ? INT16_MIN : width);
    labelPen.width2 = labelPen.width;
    SBRUSH labelBrush = s->numberBrush;
    HPEN textPen = labelPen.CreatePen();
    HBRUSH boxBrush = plotter ? HBRUSH(GetStockObject(NULL_BRUSH)) : labelBrush.CreateBrush();
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, boxBrush);
    SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = SetTextColor(dc, COLORREF(labelPen.color));
    char text[512];
    // Read, not handed out for a change: a drawing gives the open undo step nothing to keep.
    orvex::ObjectArray objects(s);
    const int count = s->GetObjectNb();
    bool called = false;
    for (int rank = 0; rank < count; ++rank) {
        // The calls for a label read the object list anew: the view is taken again after them.
        if (called) objects = orvex::ObjectArray(s);
        called = false;
        const OBJECT* o = objects[rank];
        if (!o || (o->state & kNotLabelled) || !(o->state & kObjNumbered)) continue;
        if (!IsDrawnInView(o, v)) continue;
        called = true;
        RECT2D r;
        if (!s->GetObjectRect2DInView(rank, &r, v)) continue;
        if (clip && !RECT2D::Intersects(clip, &r)) continue;
        POINT2D corner, size;
        double angle = 0;
        if (!s->GetObjectMarkGeometry(rank, text, sizeof text, &corner, &size, &angle, v)) continue;
        SelectObject(dc, GetStockObject(NULL_PEN));
        const RECT2D box{0, 0, size.x, size.y};
        box.Draw(corner.x, corner.y, angle, dc);
        SelectObject(dc, textPen);
        ST5(dc, corner.x, corner.y, size.x, size.y, angle, text);
    }
    SetTextColor(dc, oldText);
    if (oldPen) SelectObject(dc, oldPen);
    if (oldBrush) SelectObject(dc, oldBrush);
    DeleteObject(textPen);
    if (!plotter) DeleteObject(boxBrush);
}

// The two elevation lines of each technical symbol, dotted in its own pen.
void DrawSymbolLines(SCENE* s, HDC dc, int v) {
    // The symbols only, from the tally of kinds when the scene keeps one.
    std::vector<int32_t> symbols;
    if (!orvex::TallyRanksOfKind(s, OBJTYPE_TECHNICALSYMBOL, &symbols)) {
        const orvex::ObjectArray objects(s);
        for (int rank = 0; rank < s->GetObjectNb(); ++rank)
            if (objects[rank] && objects[rank]->kind == OBJTYPE_TECHNICALSYMBOL)
                symbols.push_back(rank);
    }
    const int previous = SetROP2(dc, R2_MASKPEN);
    for (const int32_t rank : symbols) {
        const OBJECT* o = orvex::PeekObject(s, rank);
        if (!o || o->kind != OBJTYPE_TECHNICALSYMBOL || (o->state & kNotLabelled)) continue;
        if (!IsDrawnInView(o, v) || ((o->putFlags >> 8) & 0x01)) continue;
        SPEN symbol;
        std::memcpy(&symbol, &o->pens[0], sizeof symbol);
        symbol.style = PS_DOT;
        POINT2D p[4];
        s->GetObjectElevationStrip(rank, &p[0], &p[1], &p[2], &p[3]);
        HPEN pen = symbol.CreatePen();
        HGDIOBJ old = SelectObject(dc, pen);
        for (int k = 0; k < 4; k += 2) {
            MoveToEx(dc, p[k].x, p[k].y, nullptr);
            LineTo(dc, p[k + 1].x, p[k + 1].y);
        }
        if (old) SelectObject(dc, old);
        DeleteObject(pen);
    }
    if (previous) SetROP2(dc, previous);
}

// One object's decor laid again, or its parts emptied of decor when it has none.
void UpdateObjectDecor(SCENE* s, int rank) {
    // Read only: laying the decor changes the view store, not the object.
    const OBJECT* o = orvex::PeekObject(s, rank);
    if (!o) return;
    SCENE2D& store = s->store3D;
    int32_t first = 0, total = 0;
    const bool hasParts = store.GetEntry3DSpan(rank, 1, &first, &total) && total > 0;
    const uint32_t state = o->state;
    const uint8_t kind = o->kind;
    bool decor = ((state & kObjCatalogued) && hasParts) ||
                 ((kind == OBJTYPE_WMF || kind == OBJTYPE_BMP) && (o->putFlags & 0x40));
    HFILE file = 0;
    const CATALOG* catalog = nullptr;
    if (decor && (state & kObjCatalogued)) {
        catalog = OBJECT_UseCatalog(o, &file, 0);
        if (!catalog) decor = false;
    }
    if (!decor) {
        // Nothing to lay: the parts lose what decor they had and their mark.
        for (int k = 0; k < total; ++k) {
            const int part = first + k;
            if (part < store.layer1.clusters.count) store.layer1.ClearCluster(part);
            auto* p = static_cast<uint8_t*>(store.parts.items.UseItem(part));
            if (!p) continue;
            int32_t partFlags;
            std::memcpy(&partFlags, p + offsetof(ENTRY3DPART, flags), sizeof partFlags);
            partFlags &= ~kPartDecorToBuild;
            std::memcpy(p + offsetof(ENTRY3DPART, flags), &partFlags, sizeof partFlags);
        }
        return;
    }
    int16_t blockChoices[16], modelChoices[16];
    std::memcpy(blockChoices, o->blockChoices, sizeof blockChoices);
    std::memcpy(modelChoices, o->modelChoices, sizeof modelChoices);
    SPEN pens[8];
    SBRUSH brushes[8];
    const bool ownFinish = (state & kObjOwnColours) != 0;
    if (ownFinish) {
        std::memcpy(pens, o->pens, sizeof pens);
        std::memcpy(brushes, o->brushes, sizeof brushes);
    }
    // The object's own unit against the scene's: the decor is laid in scene units.
    const double sceneMm = s->mmPerUnit;
    const double ownMm = o->mmPerUnit;
    const double scale = (sceneMm > 0 && ownMm > 0) ? ownMm / sceneMm : 1.0;
    const int model = o->model;
    int built = 0;
    orvex::BuildEntry3DDecor(&store, rank,
                             {.catalog = catalog,
                              .file = file,
                              .block = o->block,
                              .optionRanks = blockChoices,
                              .optionCount = 16,
                              .modelChoice = model >= 0 ? model + 1 : -1,
                              .choiceRanks = modelChoices,
                              .choiceCount = 16,
                              .scale = &scale,
                              .material = uint8_t(o->textureKind),
                              .texture = int16_t(o->baseTexture),
                              .pens = ownFinish ? pens : nullptr,
                              .brushes = ownFinish ? brushes : nullptr,
                              .drawFlags = uint32_t(store.decorDrawFlags),
                              .objectKind = uint8_t(kind),
                              .comment = s->UseObjectComment(rank, 5),
                              .resolution = double(s->photoDensity)},
                             &built);
    if (built && kind == OBJTYPE_TECHNICALSYMBOL && s->viewMode == 1) s->InvalidateObject(rank);
}

// A list header of the same kind holding no block.
VLIST EmptyVListLike(const VLIST& v) {
    VLIST e = v;
    e.clusters.count = e.clusters.capacity = 0;
    e.clusters.data = 0;
    e.items.count = e.items.capacity = 0;
    e.items.data = 0;
    return e;
}

// Laying the decor part after part replaces each part's layer-1 cluster where it lies, and
// every replacement moves the descriptors, primitives and points of all the parts after it:
// over a whole store that grows with the square of its parts. The layer-1 lists are rebuilt
// front to back instead: before each object is laid, the clusters of the parts up to its
// last come over from the former lists, so that its parts are the lists' last ones and a
// replacement moves nothing else. The lists end as the part-by-part replacement leaves them.
class LAYER1REBUILD {
  public:
    explicit LAYER1REBUILD(SCENE2D& store) : s_(store) {
        // Lists whose points do not follow their primitives one for one are left where they
        // are, to the part-by-part laying.
        if (s_.points1.clusters.count != s_.layer1.items.count) {
            ok_ = false;
            done_ = true;
            return;
        }
        from_ = s_.layer1;
        fromPoints_ = s_.points1;
        s_.layer1 = EmptyVListLike(from_);
        s_.points1 = EmptyVListLike(fromPoints_);
        ok_ = s_.layer1.clusters.ReserveItems(std::max(from_.clusters.count, 1)) &&
              s_.layer1.items.ReserveItems(std::max(from_.items.count, 1)) &&
              s_.points1.clusters.ReserveItems(std::max(fromPoints_.clusters.count, 1)) &&
              s_.points1.items.ReserveItems(std::max(fromPoints_.items.count, 1));
    }
    ~LAYER1REBUILD() { Finish(); }
    // The rest of the former lists; when a copy failed, the former lists come back whole
    // and false is returned.
    bool Finish() {
        if (done_) return ok_;
        done_ = true;
        CopyUpTo(INT32_MAX);
        while (ok_ && nextPoint_ < fromPoints_.clusters.count)
            ok_ = CopyPointCluster();
        if (ok_) {
            from_.Destroy();
            fromPoints_.Destroy();
            return true;
        }
        s_.layer1.Destroy();
        s_.points1.Destroy();
        s_.layer1 = from_;
        s_.points1 = fromPoints_;
        return false;
    }
    LAYER1REBUILD(const LAYER1REBUILD&) = delete;
    LAYER1REBUILD& operator=(const LAYER1REBUILD&) = delete;

    // The former clusters of the parts before `end` (in the current part numbering).
    bool CopyUpTo(int end) {
        while (ok_ && s_.layer1.clusters.count < end && next_ < from_.clusters.count) {
            INDEX d{0, 0};
            const void* prims = from_.UseCluster(&d, next_);
            if (d.count < 0 || d.first != nextPoint_) {
                ok_ = false;
                break;
            }
            ok_ = s_.layer1.AddCluster(d.count > 0 ? prims : nullptr, d.count) != 0;
            for (int k = 0; ok_ && k < d.count; ++k)
                ok_ = CopyPointCluster();
            ++next_;
        }
        return ok_;
    }
    bool Ok() const { return ok_; }

  private:
    bool CopyPointCluster() {
        if (nextPoint_ >= fromPoints_.clusters.count) return false;
        int32_t n = 0;
        const void* pts = fromPoints_.UseCluster(nextPoint_++, &n);
        return s_.points1.AddCluster(pts && n > 0 ? pts : nullptr, pts ? n : 0) != 0;
    }
    SCENE2D& s_;
    VLIST from_{}, fromPoints_{};
    int next_ = 0, nextPoint_ = 0;
    bool ok_ = true, done_ = false;
};

} // namespace

namespace orvex {

int GetDrawMode(const SCENE* scene) {
    const bool full = (scene->options2 & kSceneFullView) != 0;
    if (scene->viewMode == 1) return full ? 2 : 1;
    if (scene->viewMode == 2) return full ? 4 : 3;
    return 0;
}

void SetDrawMode(SCENE* scene, int mode) {
    if (mode == -1) mode = GetDrawMode(scene);
    if (mode < 0 || mode > 9) return;
    if (mode >= 5)
        scene->store3D.SetFlatDecorMode(1);
    else if (mode == 2 || mode == 4)
        scene->store3D.SetFlatDecorMode(0);
    // The perspectives show all their zoom window takes in, which a window fitted on the
    // kitchen or widened to the picture's sides takes beyond the field: the observer clips
    // with a wide field. Cut to the field, a wide picture showed only its middle and the
    // kitchen's top and bottom were lost.
    OBSERVER& camera = scene->store3D.perspective;
    const int32_t before = camera.flags;
    if (mode >= 3)
        camera.flags |= kObserverWideClipping;
    else
        camera.flags &= ~kObserverWideClipping;
    if (camera.flags != before) scene->store3D.flags |= kStoreProjectionOld;
    scene->drawMode = mode;
    if (mode == 2 || mode >= 4)
        scene->options2 |= kSceneFullView;
    else
        scene->options2 &= ~kSceneFullView;
    SetViewMode(scene, ViewOfDrawMode(mode));
}

uint32_t GetViewDrawFlags(const SCENE* scene, int mode, uint32_t callerFlags) {
    return SCENE_GetDrawFlagsOfView(*scene, scene->viewMode, mode, callerFlags);
}

} // namespace orvex

uint32_t SCENE_GetDrawFlagsOfView(const SCENE& scene, int view, int mode,
                                  uint32_t callerFlags) {
    const int v = (view >= 0 && view <= 2) ? view : 0;
    const uint32_t f = scene.drawFlags[v];
    uint32_t out = 0;
    const auto common = [&] {
        if (f & kDisplayGrey) out |= 0x1000;
        if (f & kDisplayGreyPens) out |= 0x400000;
        if (f & kDisplayBlackPens) out |= 0x800000;
    };
    // Stereo tints the grey for the eye being drawn.
    const uint32_t stereo =
        (scene.store3D.perspective.flags & kObserverLeftEye) ? 0x40D000u : 0x403000u;
    switch (mode) {
    case 0:
        out = 0x14;
        if (f & kDisplayColour) out |= 0x01;
        if (f & kDisplayLineCodes) out |= 0x02;
        common();
        if (f & kDisplayTextured) out |= 0x2000000;
        break;
    case 1:
        out = 0x806;
        common();
        break;
    case 2:
    case 4:
        out = 0x41C;
        if (f & kDisplayColour) out |= mode == 4 ? 0x81 : 0x01;
        if (f & kDisplayLineCodes) out |= 0x02;
        common();
        if (mode == 4 && (f & kDisplayStereo)) out |= stereo;
        if (f & kDisplayRealist) out |= 0x200000;
        if (f & kDisplayTextured) out |= 0x2000000;
        break;
    case 3:
        out = 0x806;
        common();
        if ((f & kDisplayStereo) && !(f & kDisplayGreyPens)) out |= stereo;
        break;
    default:
        break;
    }
    return out | callerFlags;
}

namespace orvex {

COLORREF GetBackgroundColor(const SCENE* scene, int mode) {
    if (mode == -1) mode = GetDrawMode(scene);
    const int v = ViewOfDrawMode(mode);
    if (mode != 1 && mode != 3 && (scene->drawFlags[v] & kDisplayBackground))
        return COLORREF(scene->viewColour[v]);
    return 0xFFFFFF;
}

int Draw(SCENE* scene, HDC dc, HDC second, int mode, const RECT2D* clip, uint32_t flags,
         TexQuadAbortProc cancel) {
    if (scene->savedLists[kMemberObjects].data == 0) return 0;
    const int v = (scene->viewMode >= 0 && scene->viewMode <= 2) ? scene->viewMode : 0;
    const uint32_t f = scene->drawFlags[v];
    if (mode == -1) mode = GetDrawMode(scene);
    // The renderer modes show the full perspective when drawn here: they take its flags, as
    // GetViewDrawFlags gives those modes none of their own.
    uint32_t storeFlags = GetViewDrawFlags(scene, mode >= 5 && mode <= 9 ? 4 : mode, flags);

    COLORREF backgroundColour = 0;
    const COLORREF* background = nullptr;
    if ((mode == 0 || mode == 2 || mode == 4) && (f & kDisplayBackground)) {
        backgroundColour = COLORREF(scene->viewColour[v]);
        background = &backgroundColour;
    }

    int64_t w = 0, h = 0;
    if (v == 0) {
        w = int32_t(scene->room.x);
        h = int32_t(scene->room.y);
    } else if (v == 1) {
        w = scene->extent[1][0];
        h = scene->extent[1][1];
    }
    const bool frame = (flags & kDrawRoomFrame) && !(flags & kDrawBare);
    // The room's frame and grid stand where the room stands: a room moved as a whole took its
    // box with it. The elevation's frame is the elevation's own.
    const orvex::RoomShift shift = v == 1 ? orvex::RoomShift{} : orvex::FindRoomShift(scene);
    if (frame) {
        if (v == 0 || v == 1) {
            const RECT r{Clamp32(shift.x - (w / 2)), Clamp32(shift.y + h / 2),
                         Clamp32(shift.x + w / 2 + 1), Clamp32(shift.y - (h / 2) - 1)};
            RC0(&r, PS_DOT, 0, kFrameGreen, dc);
        } else if (mode == 3) {
            const int64_t rw = int32_t(scene->room.x), rd = int32_t(scene->room.y);
            const POINT3D box{int32_t(scene->room.x), int32_t(scene->room.y),
                              int32_t(scene->room.z), 0};
            LIST segments;
            segments.Create(16, int(sizeof(SEGMENT3D)));
            HPEN pen = CreatePen(PS_DOT, 0, kFrameGreen);
            HGDIOBJ old = SelectObject(dc, pen);
            POINT3D_DrawBoxWireframe(&segments, &box, Clamp32(shift.x - (rw / 2)),
                                     Clamp32(shift.y - (rd / 2)), 0, 0.0, 0.0, 0.0, 0,
                                     &scene->store3D.perspective, dc);
            if (old) SelectObject(dc, old);
            DeleteObject(pen);
            segments.Destroy();
        }
    }

    SPEN pen;
    SBRUSH brush;
    CLR0(&pen, 5, 0, 0, &brush, 1, kWhite, 0);

    const int saved = SaveDC(dc);
    const int technology = GetDeviceCaps(dc, TECHNOLOGY);
    const bool plotter = technology == DT_PLOTTER && !(flags & kDrawNoPlotterStyle);
    MEASUREUNIT_SetDrawingUnit(scene->unitRank);
    if (v == 0) {
        if (plotter) storeFlags &= ~(kEntriesColour | kEntriesTextured);
    } else if (storeFlags & kDrawWhiteFaces) {
        if (plotter) {
            storeFlags &= ~(kEntriesColour | kEntriesTextured);
            storeFlags |= kEntriesOutlinesOnly;
        } else {
            CLR0(nullptr, 0, 0, 0, &brush, 0, kWhite, 0);
        }
    }
    const int darkening = (technology == DT_RASDISPLAY && !(flags & kDrawPrintDarkening))
                              ? scene->viewPercentA[v]
                              : scene->viewPercentB[v];
    const int result =
        DrawViewStore(scene, v, dc, second, clip, background, scene->viewValue[v], &pen, &brush,
                      storeFlags, scene->viewBytes[v], darkening, HWND(0), cancel);

    if (result == 0 && !(flags & kDrawBare) && (v == 0 || v == 1) && (scene->options2 & 0x07))
        DrawLabels(scene, dc, v, clip, plotter);
    if (result == 0 && v == 1) DrawSymbolLines(scene, dc, v);
    if (result == 0 && frame && (v == 0 || v == 1) && (scene->grids[v].flags & 0x01)) {
        GRID grid;
        static_assert(sizeof(GRID) <= sizeof(SCENEGRID));
        std::memcpy(&grid, &scene->grids[v], sizeof grid);
        grid.origin.x = Clamp32(shift.x - (w / 2));
        grid.origin.y = Clamp32(shift.y - (h / 2));
        RECT2D area;
        if (clip)
            area = *clip;
        else
            GetZoomWindowRect2D(scene, &area, v);
        grid.Draw(dc, &area);
    }
    if (saved) RestoreDC(dc, saved);
    return result;
}

int PrepareViewStore(SCENE* scene, int which, HWND projectionWindow, uint32_t flags, HWND window,
                     TexQuadAbortProc cancel) {
    LIST* objects = scene->UseMember(kMemberObjects);
    scene->store2D.SetObjectList(objects);
    scene->store3D.SetObjectList(objects);
    SCENE2D& store = which == 0 ? scene->store2D : scene->store3D;
    if (!(store.flags & (kStoreParallel | kStore3D))) return 0;
    // Whatever moved the camera since (a call, a walk, a scene opened again), a wall the
    // perspective left out stays out only while it stands between the eye and the kitchen.
    if (which != 0) UpdateWallsLeftOut(scene, false);
    int ok = 1;
    if (store.flags & kStoreProjectionOld) {
        // The projection draws the outlines as it goes in the progress window.
        HDC progress = projectionWindow ? GetDC(projectionWindow) : HDC(0);
        ok = store.Observe(progress, cancel);
        if (progress) ReleaseDC(projectionWindow, progress);
    }
    if (ok && (flags & kPrepareDecor)) ok = UpdateDecorList(scene, window, cancel);
    if (ok && (flags & kPrepareOrder) && (store.flags & kStoreOrderOld))
        ok = orvex::SortHiddenFaces(&store, window, cancel);
    // Shadows are made only for a drawing that shows them: the whole pass when they are old,
    // else their projection into a moved view.
    if (ok && (flags & kPrepareShadows)) {
        if (store.flags & kStoreShadowsOld)
            ok = orvex::BuildShadows(&store, window, cancel);
        else if (store.flags & kStoreShadowProjectionOld)
            ok = orvex::ProjectShadows(&store, window, cancel);
    }
    return ok ? 0 : 1;
}

int DrawViewStore(SCENE* scene, int which, HDC dc, HDC second, const RECT2D* clip,
                  const COLORREF* background, int minPenWidth, const SPEN* pen, const SBRUSH* brush,
                  uint32_t flags, int shadowPercent, int outlineDarken, HWND window,
                  TexQuadAbortProc cancel) {
    if (which != 0 && (flags & kPrepareDecor)) TakeDecorForFaces(scene->store3D);
    const int prepared = PrepareViewStore(scene, which, HWND(0), flags, window, cancel);
    if (prepared) return prepared;
    SCENE2D& store = which == 0 ? scene->store2D : scene->store3D;
    return orvex::DrawEntries(&store, dc, second, clip, background, minPenWidth, pen, brush, flags,
                              shadowPercent, outlineDarken, cancel, -1, nullptr);
}

int UpdateDecorList(SCENE* scene, HWND window, TexQuadAbortProc cancel) {
    SCENE2D& store = scene->store3D;
    while (store.layer1.clusters.count < store.parts.items.count)
        if (!store.layer1.AddCluster(nullptr, 0)) break;
    if (!orvex::HasDecorToRebuild(&store)) return 1;

    char format[128] = "";
    if (window) ILS(0, kDecorProgressId, format, sizeof format);
    const int count = scene->GetObjectNb();
    bool cancelled = false, failed = false;
    {
        // A flat decor may add parts to an object as it is laid: the lists are then kept in
        // place.
        std::unique_ptr<LAYER1REBUILD> rebuild;
        if (!(store.flags & kStoreFlatDecor)) {
            rebuild = std::make_unique<LAYER1REBUILD>(store);
            if (!rebuild->Ok()) rebuild.reset();
        }
        for (int rank = 0; rank < count && !cancelled && !failed; ++rank) {
            if (window && rank % 4 == 0 && format[0]) {
                char text[192];
                std::snprintf(text, sizeof text, format, unsigned(rank + 1), unsigned(count));
                INFOWND_WriteText(window, text, nullptr, 0);
            }
            if (rebuild) {
                int32_t first = 0, total = 0;
                if (store.GetEntry3DSpan(rank, 1, &first, &total) &&
                    !rebuild->CopyUpTo(first + std::max(total, 0))) {
                    failed = true;
                    break;
                }
            }
            UpdateObjectDecor(scene, rank);
            if (cancel && cancel()) cancelled = true;
        }
        if (rebuild && !rebuild->Finish()) failed = true;
    }
    // Short of memory, the former decor came back: it is laid again at the next drawing.
    if (failed) store.InvalidateEntries3DDecor(0, store.GetEntry3DNb());
    if (window) INFOWND_WriteText(window, nullptr, nullptr, 0);
    return cancelled || failed ? 0 : 1;
}

int BuildRealistView(SCENE* scene, HWND window, TexQuadAbortProc cancel, int* done) {
    SCENE2D& store = scene->store3D;
    TakeDecorForFaces(store);
    const int v = (scene->viewMode >= 0 && scene->viewMode <= 2) ? scene->viewMode : 0;
    const bool realist = (scene->drawFlags[v] & kDisplayRealist) != 0;
    const bool needed =
        (store.flags & kStoreOrderOld) ||
        ((store.flags & (kStoreShadowsOld | kStoreShadowProjectionOld)) && realist) ||
        orvex::HasDecorToRebuild(&store);
    if (!needed) return 1;
    if (done) *done = 1;
    int result = UpdateDecorList(scene, window, cancel);
    if (store.flags & kStoreOrderOld) result = orvex::SortHiddenFaces(&store, window, cancel);
    if (realist && result) {
        if (store.flags & kStoreShadowsOld)
            result = orvex::BuildShadows(&store, window, cancel);
        else if (store.flags & kStoreShadowProjectionOld)
            result = orvex::ProjectShadows(&store, window, cancel);
    }
    return result;
}

} // namespace orvex
