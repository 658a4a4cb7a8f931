/*
 * Answers 1 from the three calls that map decor onto faces or build decor calls, without reading
 * an argument or adding anything to the store.
 */
#include "engine/view/decor.h"
#include "engine/view/scene2d.h"

int SCENE2D::MapDecorBlockOnFace(const CATALOG*, HFILE, const ENTRY3DPART*, const DECORBLOCK2D*,
                                 const POINT3DD*, const POINT3D*, int, const double*, uint8_t,
                                 int32_t, uint32_t, int) {
    return 1;
}

int SCENE2D::BuildPartDecorCalls3D(const CATALOG*, HFILE, const SCENE2D*, int, const POINT3D*) {
    return 1;
}

int SCENE2D::BuildDecorCall3D(const CATALOG*, HFILE, const DECORCALL*, const POINT3D*, int,
                              const POINT3D*, int) {
    return 1;
}
