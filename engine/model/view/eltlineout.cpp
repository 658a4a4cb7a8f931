// The outline of an element following the placement cursor while it is being placed.
#include "engine/model/view/eltlineout.h"

#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/cursor.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/object_outline.h"
#include "platform/gdi/gdi.h"

#include <cstring>

namespace {

// Segment lists of the perspective wireframe.
constexpr int kWireGrowStep = 16;
// PT217: a closed outline.
constexpr int kClosedOutline = 0;

bool IsPointList(const LIST& list) {
    return list.itemSize == int(sizeof(POINT2D));
}

// The object's plan outline with its reversed bit as asked; the object's state word is put
// back whatever the outline gave.
void TakeOutline(SCENE* scene, OBJECT* object, bool reversed, LIST* list) {
    if (!IsPointList(*list)) return;
    list->Clear();
    const uint32_t state = object->state;
    object->state = reversed ? (state | kObjReversed) : (state & ~kObjReversed);
    orvex::GetObjectOutline2D(scene, object, object->drawing2D, list);
    object->state = state;
}

} // namespace

void ELTLINEOUT::Set(SCENE* scene, OBJECT* object, int value) {
    // The host names the scene by its address: only a live scene is read.
    scene = orvex::FindLiveScene(scene);
    if (!scene || !object) return;
    TakeOutline(scene, object, false, &outline);
    TakeOutline(scene, object, true, &reversed);

    setValue = value;
    altitude = object->pos.z;
    kind = object->kind;

    // Sizes in the object's own unit brought to scene units and truncated; a scene without
    // its unit counts one millimetre per unit.
    const double sceneMM = scene->mmPerUnit != 0.0 ? double(scene->mmPerUnit) : 1.0;
    const double s = double(object->mmPerUnit) / sceneMM;
    const int32_t w = geom::Trunc(int32_t(object->size.x) * s);
    const int32_t d = geom::Trunc(int32_t(object->size.y) * s);
    int32_t h = geom::Trunc(int32_t(object->size.z) * s);
    if (object->altitudeType == ALTITUDETYPE_UNDER) h = geom::Clamp32(-int64_t(h));

    if (INTERACTIVITY* record = scene->store3D.UseInteractivity()) {
        record->navigation.placedBox = POINT3D{w, d, h, 0};
        record->navigation.placedAltitude = altitude;
    }

    const int32_t l = object->kind == OBJTYPE_TILE ? d : h;
    const int32_t down = geom::Clamp32(-int64_t(l));
    const POINT2D rectangles[8] = {{0, 0}, {0, l}, {w, l}, {w, 0},
                                   {0, 0}, {0, down}, {w, down}, {w, 0}};
    std::memcpy(elevation, rectangles, sizeof elevation);
    box[0] = POINT3D{w, d, h, 0};
    box[1] = POINT3D{w, geom::Clamp32(-int64_t(d)), h, 0};
    if (object->kind == OBJTYPE_TECHNICALSYMBOL) {
        symbolX = object->blockValues[0];
        symbolY = object->blockValues[1];
    } else {
        symbolX = 0;
        symbolY = 0;
    }
    set = 1;
}

int ELTLINEOUT::Draw(HDC dc, CURSOR* cursor, SCENE* scene, int flag) {
    // Before Set the record holds nothing of an element, whatever the cursor: nothing is drawn.
    scene = orvex::FindLiveScene(scene);
    if (!dc || !cursor || !scene || set == 0) return 0;

    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 0, cursor->colour);
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : HGDIOBJ(0);

    // The cursor shown at the element's altitude for the drawing.
    const bool exchange = setValue == 0 && flag == 0;
    if (exchange) {
        const int32_t z = cursor->pos.z;
        cursor->pos.z = altitude;
        altitude = z;
    }

    const bool mirrored = (cursor->flags & kCursorMirrored) != 0;
    switch (scene->viewMode) {
    case 0: {
        const LIST& chosen = mirrored ? reversed : outline;
        // The count is that of the outline as it is; the reversed one has the same points,
        // but a host's list is never read past its end.
        int n = IsPointList(outline) ? outline.count : 0;
        if (IsPointList(chosen) && chosen.count < n) n = chosen.count;
        const auto* points = static_cast<const POINT2D*>(chosen.UseItems());
        if (points && n > 0)
            PT217(points, n, cursor->pos.x, cursor->pos.y, cursor->angleZ, kClosedOutline, dc);
        break;
    }
    case 1: {
        CURSOR seen;
        cursor->ToElevationCursor(&scene->store3D.elevation, &seen);
        const bool down = (seen.flags & kCursorMirrored) != 0;
        POINT2D rectangle[4];
        std::memcpy(rectangle, elevation + (down ? 4 : 0), sizeof rectangle);
        const double angle = double(cursor->angleY) + (down ? geom::kPi : 0.0);
        PT217(rectangle, 4, geom::Clamp32(int64_t(seen.pos.x) - symbolX),
              geom::Clamp32(int64_t(seen.pos.y) - symbolY), angle, kClosedOutline, dc);
        break;
    }
    case 2: {
        LIST segments;
        segments.Create(kWireGrowStep, int(sizeof(SEGMENT3D)));
        const POINT3D size = mirrored ? box[1] : box[0];
        POINT3D_DrawBoxWireframe(&segments, &size, cursor->pos.x, cursor->pos.y, cursor->pos.z,
                                 cursor->angleZ, 0.0, 0.0, 0, &scene->store3D.perspective, dc);
        segments.Destroy();
        break;
    }
    default:
        break;
    }

    if (exchange) {
        const int32_t z = altitude;
        altitude = cursor->pos.z;
        cursor->pos.z = z;
    }
    if (oldRop) SetROP2(dc, oldRop);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    return 1;
}
