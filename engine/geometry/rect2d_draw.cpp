// Drawing of a plan rectangle on a device context.

#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi.h"

void RECT2D::Draw(int32_t x, int32_t y, double angle, HDC dc) const {
    POINT2D corners[4];
    ToPolygon(corners);
    PT219(corners, 4, corners, x, y, angle);
    POINT pts[4];
    POINT2D::Tab_ToPoints(corners, 4, pts);
    Polygon(dc, pts, 4);
}
