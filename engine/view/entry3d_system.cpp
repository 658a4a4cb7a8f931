// 3D entries of the objects the system draws itself: shapes (texts, arrows, dimensions),
// angular and radius dimensions, picture panels; and a store's faces exported into a
// catalogue 3D drawing.
#include "engine/view/scene2d.h"

int SCENE2D::SetShapeEntry3D(int, int, const POINT3D*, const POINT3D*, const double*,
                             const double*, const void*, int, int32_t, uint16_t, uint32_t) {
    return 0;
}

int SCENE2D::AddShapeParts3D(int) {
    return 0;
}

int SCENE2D::BuildShapeEntry3D(int, const POINT3D*, const POINT3D*, const double*, const double*,
                               const void*, int, int32_t, uint16_t, uint32_t) {
    return 0;
}

int SCENE2D::SetCoteArcEntry3D(int, double, const POINT3D*, int32_t, int32_t, uint16_t, int,
                               double*) {
    return 0;
}

int SCENE2D::SetCoteLineEntry3D(int, double, const POINT3D*, int32_t, int32_t, uint16_t, int) {
    return 0;
}

int SCENE2D::BuildNoEntry3D(int, const POINT3D*, const POINT3D*, const double*) {
    return 1;
}

int SCENE2D::SetPanelEntry3D(int, const POINT3D*, const POINT3D*, double, double, const double*,
                             uint32_t, const POINT3D*, int, uint32_t) {
    return 0;
}

int SCENE2D::BuildPanelEntry3D(const POINT3D*, const POINT3D*, double, double, uint32_t,
                               const POINT3D*, int, uint32_t) {
    return 0;
}

int SCENE2D::ExportEntry3DToCatalog(CATALOG*, int, int) const {
    return 0;
}
