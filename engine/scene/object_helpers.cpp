// Object geometry helpers for dimensions: the level scale and altitude offset of a host.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

void SCENE::GetHostScaleAndOffset(const OBJECT* host, double* scale, double* offset) const {
    double s = 1.0, d = 0.0;
    if (host) {
        switch (host->kind) {
        case OBJTYPE_STANDARD:
        case OBJTYPE_DOOR:
        case OBJTYPE_PLAN:
            break;
        case OBJTYPE_WINDOW:
        case OBJTYPE_RECESS:
            s = 2.0;
            break;
        case OBJTYPE_WALL:
            s = 3.0;
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        default:
            d = host->ObjectToSceneUnit(host->size.y);
            break;
        }
    }
    if (scale) *scale = s;
    if (offset) *offset = d;
}
