// Plain points into parametric ones: the conversions declared with the point records and
// built here, beside the parametric point records they fill.
#include "engine/geometry/vpoint.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

// With dims, each axis becomes the fraction coordinate / dimension with no offset, so x = 300
// against dims->x = 600 is stored as 300/600. Without dims the coordinates go into the offsets.
// Returns n, or 0 with dst untouched for a null array or n <= 0.
int POINT3D_ToVPoint3D(const POINT3D* src, int n, VPOINT3D* dst, const POINT3D* dims) {
    if (!src || !dst || n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        const POINT3D p = src[i];
        VPOINT3D& v = dst[i];
        if (dims) {
            v.Set(int16_t(p.x), int16_t(dims->x), 0, int16_t(p.y), int16_t(dims->y), 0,
                  int16_t(p.z), int16_t(dims->z), 0);
        } else {
            // Init must come first: SetOffset changes one axis's offset and would leave the rest
            // of the record as dst held it.
            v.Init();
            v.SetOffset(0, p.x);
            v.SetOffset(1, p.y);
            v.SetOffset(2, p.z);
        }
    }
    return n;
}

int POINT2D_ToVPoint2D(const POINT2D* src, int n, VPOINT2D* dst, const POINT2D* dims) {
    if (!src || !dst || n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        const POINT2D p = src[i];
        VPOINT2D& v = dst[i];
        if (dims) {
            v.Set(int16_t(p.x), int16_t(dims->x), 0, int16_t(p.y), int16_t(dims->y), 0);
        } else {
            v.Init();
            v.SetOffset(0, p.x);
            v.SetOffset(1, p.y);
        }
    }
    return n;
}

// The scaled vector supplies the numerators and p the sizes they are measured against, with zero
// offsets; a null argument leaves out unchanged.
void POINT2DF_ToVPoint2D(const float* v, float f, const POINT2D* p, VPOINT2D* out) {
    if (!v || !p || !out) return;
    out->SetEx(f * v[0], float(p->x), 0, f * v[1], float(p->y), 0);
}
