// Object marks (the small text drawn beside an object in plan and elevation), the two one-line
// labels of lists, the state word, the per-view layers, the copying of state into the view
// entries, the absence toggles, the plan draw order and the rectangles to redraw.
#include "engine/geometry/rect2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

// Changes an object's state bits and layer straight in its record, and hands out its mark, label
// and rectangle data through buffers of the caller. The setters take a rank, ignore one that finds
// no object and report nothing back. The text calls empty the buffer first, provided it exists and
// has room, so a caller can read it as a string even when the result is 0.
void SCENE::SetObjectState(int rank, uint32_t bits, int on) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    // Only the given bits change. State 5 with bits 4 switched off becomes 1; switched on again it
    // is 5, and repeating a call has no further effect.
    if (on)
        o->state |= bits;
    else
        o->state &= ~bits;
}

int SCENE::SelectSingleObject(int, int, int, int) { return 0; }

int SCENE::GetObjectMarkText(int, char* text, int size) {
    if (text && size > 0) text[0] = 0;
    return 0;
}

int SCENE::GetObjectMarkGeometry(int, char* text, int textSize, POINT2D*, POINT2D*, double*,
                                 int) {
    if (text && textSize > 0) text[0] = 0;
    return 0;
}

int SCENE::DrawObjectMarkFrame(int, int32_t, int32_t, HDC) { return 0; }

int SCENE::IsPointInObjectMark(int, const POINT2D*, unsigned char) { return 0; }

int SCENE::BuildObjectText1(int, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}

int SCENE::BuildObjectText2(int, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}

int SCENE::GetObjectRect2DInView(int, RECT2D* out, int) {
    // The rectangle is set even though the result is 0, so a caller that ignores the result does
    // not read uninitialised values.
    if (out) *out = RECT2D{0, 0, -1, -1};
    return 0;
}

int SCENE::GetObjectOutlineInView(int, LIST*, int) { return 0; }

int SCENE::GetObjectCenterPoint(int, POINT3D*) { return 0; }

int SCENE::GetObjectCenter2D(int, POINT2D*) { return 0; }

int32_t SCENE::GetObjectPickDepth(int, const POINT2D*) { return 0; }

void SCENE::GetObjectBuildGeometry(int rank, const char* text, POINT3D* size, POINT3D* position,
                                   double* az, double* ax, double* ay, double* ratio,
                                   uint32_t* partsFlags, LIST*, LIST*) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    o->GetBuildGeometry(text, size, position, az, ax, ay, ratio, partsFlags);
}

int SCENE::ApplyObjectLayers(int, int) { return 0; }

void SCENE::SetObjectLayer(int rank, int layer) {
    OBJECT* o = UseObject(rank);
    // Layer -1 means leave the layer as it is. Other values are cut to eight bits, so 255 is the
    // highest that survives and 256 would be stored as 0.
    if (o && layer != -1) o->layer = static_cast<uint8_t>(layer);
}

void SCENE::UpdateObjectEntriesState(int) {}

void SCENE::SortObjectInDrawOrder(int) {}

void SCENE::ClearInvalidRects() {}

void SCENE::InvalidateObject(int) {}

void SCENE::InvalidateObjectMark(int) {}

int SCENE::ToggleObjectAbsence(int, uint32_t, int, int) { return 0; }

void SCENE::SetObjectPresent(int, int) {}

void SCENE::RefreshObjectAfterAbsence(int, int) {}
