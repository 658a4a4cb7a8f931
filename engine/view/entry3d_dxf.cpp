// The faces of 3D entries written as DXF closed 3D polylines.
#include "engine/view/scene2d.h"

int SCENE2D::WriteEntries3DDxf(int, int, HFILE) const {
    return 0;
}
