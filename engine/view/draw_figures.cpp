// Placeholder bodies, replaced by the figure renderers.
#include "engine/view/scene2d.h"

// No argument is read, so a null text or an empty box gives the same 0 as a full one.
int SCENE2D::DrawTextBox(HDC, int32_t, int32_t, int32_t, int32_t, double, int32_t,
                         const char*) const { return 0; }
int SCENE2D::DrawLine(HDC, int32_t, int32_t, int32_t, double) const { return 0; }
int SCENE2D::DrawArrowHead(HDC, int32_t, int32_t, int32_t, int32_t, double) const { return 0; }
int SCENE2D::DrawArrow(HDC, int32_t, int32_t, int32_t, int32_t, double, int) const { return 0; }
int SCENE2D::DrawElevationSymbol(HDC, int32_t, int32_t, int32_t, int32_t, double,
                                 int32_t) const { return 0; }
int SCENE2D::DrawEllipse(HDC, int32_t, int32_t, int32_t, int32_t, double, double, double,
                         int) const { return 0; }
int SCENE2D::DrawRotatedRect(HDC, int32_t, int32_t, int32_t, int32_t, double) const { return 0; }
// The point list is not read either: a null list or a count of 0 is accepted, and the device
// context keeps its pen, brush and position.
int SCENE2D::DrawWallBody(HDC, const POINT2D*, int) const { return 0; }
