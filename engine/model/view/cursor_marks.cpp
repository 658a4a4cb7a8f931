// The scene's two cursors drawn over one of its views: the square where objects are placed
// and the reference mark. Both draw inverting, so that the host erases them by drawing them
// again at the same place.
#include "engine/model/scene/scene.h"
#include "engine/draw/cursor.h"
#include "engine/model/view/cursor_marks.h"

namespace {

// View 0 the plan, 1 the elevation; any other value the perspective, whose cursor shape is
// in millimetres and so takes the scene's millimetres per unit.
int DrawCursorInView(SCENE* scene, const CURSOR& cursor, HDC dc, int view) {
    if (!dc) return 0;
    if (view == 0) {
        cursor.Draw2D(dc);
    } else if (view == 1) {
        cursor.Draw3D(&scene->store3D.elevation, nullptr, dc);
    } else {
        const double scale = scene->mmPerUnit;
        cursor.Draw3D(&scene->store3D.perspective, &scale, dc);
    }
    return 1;
}

} // namespace

namespace orvex {

int DrawSquare(SCENE* scene, HDC dc, int view) {
    return DrawCursorInView(scene, scene->cursor1, dc, view);
}

int DrawRepere(SCENE* scene, HDC dc, int view) {
    return DrawCursorInView(scene, scene->cursor2, dc, view);
}

} // namespace orvex
