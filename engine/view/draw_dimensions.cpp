// Placeholder bodies, replaced by the dimension drawing.
#include "engine/view/scene2d.h"

// Neither the device context nor the value array is touched, and with no return value the caller
// cannot tell that nothing was drawn.
void SCENE2D::DrawDimension(HDC, int32_t, int32_t, int32_t, int32_t, double, const int32_t*, int,
                            int32_t, int) const {}
void SCENE2D::DrawDimensionChain(HDC, int32_t, int32_t, int32_t, int32_t, double,
                                 const int32_t*, int, int32_t, int, double) const {}
void SCENE2D::DrawAngleDimension(HDC, const POINT2D*, int32_t, int, int32_t) const {}
void SCENE2D::DrawRadiusDimension(HDC, const POINT2D*, int32_t, int, int32_t) const {}
