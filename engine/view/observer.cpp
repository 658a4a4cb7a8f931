/*
 * Places a camera around a target at the origin, keeps its eye in both scene and camera axes, and
 * turns scene points into view points. The two turns, by the horizontal and then the vertical
 * angle, are read from cached cosines and sines that UpdateTrigAndClipPlanes refreshes together
 * with the clipping planes. TestPointsInClipPlanes and ProjectPoints3D refresh them themselves; a
 * direct caller of RotatePoints3D must do it first. GetProjectionParams chooses between plan,
 * elevation, parallel and perspective values, and ProjectPoints3D builds on its answer.
 */
#include "engine/view/observer.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/worktable.h"

#include <cmath>
#include <cstring>

using geom::Round;
using geom::Trunc;

namespace {

constexpr double kDegree = geom::kPi / 180.0;
// Field angles up to this one are drawn in parallel projection.
constexpr double kParallelField = 0.1;
// Half the width of the view image: the field edges map to plus and minus this.
constexpr double kHalfImage = 16000.0;
constexpr int32_t kPlanEyeY = -30000;
constexpr int32_t kDefaultFieldDegrees = 60;
constexpr int32_t kDefaultEyeStep = 65;
// Plane normals are stored as integers, so unit vectors are scaled up to keep their direction;
// only the sign of a distance is tested, so the length doesn't matter.
constexpr double kPlaneScale = 32000.0;

// (a, b) turned counterclockwise by angle about the origin, each rounded.
void TurnRounded(int32_t& a, int32_t& b, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Both results are computed from the old pair before either is written back.
    const double na = a * c - b * s;
    const double nb = a * s + b * c;
    a = Round(na);
    b = Round(nb);
}

// The same in the x-y or the y-z plane of a point. Its fields are copied out and back: the
// record is packed, so they can't be bound to references.
enum class Plane { XY, YZ };
void TurnRounded(POINT3D& p, Plane plane, double angle) {
    int32_t a = plane == Plane::XY ? p.x : p.y;
    int32_t b = plane == Plane::XY ? p.y : p.z;
    TurnRounded(a, b, angle);
    if (plane == Plane::XY) {
        p.x = a;
        p.y = b;
    } else {
        p.y = a;
        p.z = b;
    }
}

// The sum is taken in 64 bits so that two large coordinates can't overflow; halves go toward zero,
// so -3 and 0 give -1.
int32_t Middle(int32_t a, int32_t b) {
    return int32_t((int64_t(a) + b) / 2);
}

struct D3 {
    double x, y, z;
};

// A scene point into camera axes with the cached values, unrounded.
D3 ToCamera(const OBSERVER& o, const POINT3D& p) {
    double x = p.x, y = p.y, z = p.z;
    // The cache holds negated sines. An exact identity turn is skipped below, so a record with
    // zeroed caches is not an identity: its cosines of 0 flatten the points.
    const double sinH = -o.negSinH, sinV = -o.negSinV;
    if (!(o.cosH == 1.0 && sinH == 0.0)) {
        const double nx = x * o.cosH + y * sinH;
        y = -x * sinH + y * o.cosH;
        x = nx;
    }
    if (!(o.cosV == 1.0 && sinV == 0.0)) {
        const double ny = y * o.cosV + z * sinV;
        z = -y * sinV + z * o.cosV;
        y = ny;
    }
    return D3{x, y, z};
}

POINT3D Vector(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Placing the camera

void OBSERVER::UpdateEyeFromCameraAxes() {
    eye = eyeCam;
    // Camera axes come from the horizontal turn followed by the vertical one, so the way back
    // undoes the vertical turn first. Each turn rounds, so a round trip may not restore the exact
    // coordinates.
    TurnRounded(eye, Plane::YZ, v);
    TurnRounded(eye, Plane::XY, h);
}

void OBSERVER::UpdateCameraAxesEye() {
    eyeCam = eye;
    TurnRounded(eyeCam, Plane::XY, -h);
    TurnRounded(eyeCam, Plane::YZ, -v);
}

void OBSERVER::Set(int32_t width, int32_t depth, int32_t height, int16_t horizontal,
                   int16_t vertical, int16_t fieldDegrees) {
    // Clearing also zeroes the flags, the trig caches and clipCount; UpdateTrigAndClipPlanes has
    // to run before the caches are used.
    std::memset(static_cast<void*>(this), 0, sizeof(OBSERVER));
    int32_t m = width;
    if (depth > m) m = depth;
    if (height > m) m = height;
    const int32_t degrees = fieldDegrees > 0 ? fieldDegrees : kDefaultFieldDegrees;
    field = degrees * kDegree;
    const double md = m;
    // The distance at which half the field spans the whole diagonal of a cube with the largest
    // size as its side: size 100 and a field of 90 degrees give 173.
    const int32_t d = Trunc(std::sqrt(3.0 * md * md) / std::tan(field / 2));
    eyeCam = POINT3D{0, geom::Neg(d), 0, 0};

    int32_t hd = horizontal % 360;
    if (hd < 0) hd += 360;
    // The user's horizontal angle runs against h and starts half a turn away: 0 puts the eye on
    // the positive y side of the target, 90 on the positive x side.
    h = geom::kPi - hd * kDegree;
    int32_t vd = vertical % 360;
    if (vd < 0) vd += 360;
    // Folded to -179..180 and then negated: 350 becomes -10, so v is +10 degrees. A user angle of
    // 30 gives a negative v, which raises the eye above the target.
    if (vd > 180) vd -= 360;
    v = -(vd * kDegree);

    UpdateEyeFromCameraAxes();
    eyeStep = kDefaultEyeStep;
}

// ---------------------------------------------------------------------------------------
// Caches and clipping planes

void OBSERVER::UpdateTrigAndClipPlanes() {
    cosH = std::cos(h);
    negSinH = -std::sin(h);
    cosV = std::cos(v);
    negSinV = -std::sin(v);

    // An elevation is clipped by a box: three planes through the near corner bound x, y and z from
    // below, and the other three frame points bound them from above.
    if (flags & kObserverElevation) {
        for (int i = 0; i < 3; ++i)
            clipPoints[i] = frameCam[0];
        for (int i = 3; i < 6; ++i)
            clipPoints[i] = frameCam[i - 2];
        clipNormals[0] = Vector(1, 0, 0);
        clipNormals[1] = Vector(0, 1, 0);
        clipNormals[2] = Vector(0, 0, 1);
        clipNormals[3] = Vector(-1, 0, 0);
        clipNormals[4] = Vector(0, -1, 0);
        clipNormals[5] = Vector(0, 0, -1);
        clipCount = 6;
        return;
    }
    // The frustum's apex lies midway between the two eyes, so an eye switch leaves it.
    const int32_t half = eyeStep / 2;
    POINT3D apex = eyeCam;
    apex.x = geom::Add(apex.x, (flags & kObserverLeftEye) ? int64_t(half) : -int64_t(half));
    const double a = (flags & kObserverWideClipping) ? 1.5 : field / 2;
    // The same half angle serves sideways and upward, so the frustum is square. The first plane
    // keeps points where c * dx + s * dy >= 0, that is dx >= -dy * tan(a).
    const int32_t c = Trunc(std::cos(a) * kPlaneScale);
    const int32_t s = Trunc(std::sin(a) * kPlaneScale);
    for (int i = 0; i < 4; ++i)
        clipPoints[i] = apex;
    clipNormals[0] = Vector(c, s, 0);
    clipNormals[1] = Vector(-c, s, 0);
    clipNormals[2] = Vector(0, s, -c);
    clipNormals[3] = Vector(0, s, c);
    clipCount = 4;
}

void OBSERVER::RotatePoints3D(int n, const POINT3D* in, POINT3D* out, int32_t* depthMin,
                              int32_t* depthMax) const {
    if (!in || !out) return;
    for (int i = 0; i < n; ++i) {
        // The point is fully turned before its output is written, so in and out may be the same
        // array.
        const D3 p = ToCamera(*this, in[i]);
        out[i].x = Round(p.x);
        out[i].y = Round(p.y);
        out[i].z = Round(p.z);
        // The range is only widened, so the caller must give both limits starting values.
        if (depthMin && out[i].y < *depthMin) *depthMin = out[i].y;
        if (depthMax && out[i].y > *depthMax) *depthMax = out[i].y;
    }
}

int OBSERVER::TestPointsInClipPlanes(int n, const POINT3D* pts, int all) {
    if (n < 0 || (n > 0 && !pts)) return 0;
    if (n == 0) return all ? 1 : 0;
    geom::WorkTable<POINT3D> table;
    POINT3D* cam = table.Resize(n);
    if (!cam) return 0;
    // The points are turned in a work copy, which leaves the caller's array as it was.
    for (int i = 0; i < n; ++i)
        cam[i] = pts[i];
    UpdateTrigAndClipPlanes();
    RotatePoints3D(n, cam, cam, nullptr, nullptr);
    const int planes = clipCount < 0 ? 0 : (clipCount > 6 ? 6 : clipCount);
    for (int j = 0; j < planes; ++j) {
        const POINT3D& P = clipPoints[j];
        const POINT3D& N = clipNormals[j];
        for (int i = 0; i < n; ++i) {
            // The difference is taken in 64 bits before going to float, so distant coordinates
            // don't overflow.
            const float dx = float(int64_t(cam[i].x) - P.x);
            const float dy = float(int64_t(cam[i].y) - P.y);
            const float dz = float(int64_t(cam[i].z) - P.z);
            const float d = float(N.x) * dx + float(N.y) * dy + float(N.z) * dz;
            const bool inside = d >= 0.0f;
            if (all && !inside) return 0;
            // Without all, being on the inner side of a single plane is enough, even for a point
            // outside the whole volume.
            if (!all && inside) return 1;
        }
    }
    return all ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Projection

void OBSERVER::GetCameraEye(int32_t* x, int32_t* y, int32_t* z) const {
    GetProjectionParams(this, nullptr, nullptr, nullptr, x, y, z, nullptr, nullptr, nullptr);
}

void OBSERVER::GetProjectionParams(const OBSERVER* o, int32_t* eyeX, int32_t* eyeY, int32_t* eyeZ,
                                   int32_t* camX, int32_t* camY, int32_t* camZ, int32_t* distance,
                                   int32_t* halfWidth, int32_t* parallel) {
    POINT3D cam{0, -kObserverFarDistance, 0, 0};
    POINT3D world{0, kPlanEyeY, 0, 0};
    // The plan and elevation views are parallel at scale 1; their eye stands far behind
    // the projection plane.
    int32_t d = kObserverFarDistance, p = int32_t(kHalfImage), par = 1;
    if (o && (o->flags & kObserverElevation)) {
        // The elevation eye is centred on the frame, halfway along the near edge and halfway up,
        // then turned back into scene axes.
        cam.x = Middle(o->frameCam[0].x, o->frameCam[1].x);
        cam.y = geom::Add(o->frameCam[0].y, -int64_t(kObserverFarDistance));
        cam.z = Middle(o->frameCam[0].z, o->frameCam[3].z);
        world = cam;
        TurnRounded(world, Plane::YZ, o->v);
        TurnRounded(world, Plane::XY, o->h);
    } else if (o) {
        cam = o->eyeCam;
        world = o->eye;
        const double t = std::tan(o->field / 2);
        // The distance also serves a parallel view: the view ray of a point then meets the
        // target's depth where the point was drawn.
        d = Trunc(kHalfImage / t + 0.5);
        if (o->field > kParallelField) {
            par = 0;
            p = 0;
        } else {
            // Half the width seen at the target's depth. When it rounds to 0, the half image
            // replaces it, which gives scale 1 and keeps ProjectPoints3D from dividing by zero.
            p = Trunc(-double(o->eyeCam.y) * t + 0.5);
            if (p == 0) p = int32_t(kHalfImage);
        }
    }
    if (eyeX) *eyeX = world.x;
    if (eyeY) *eyeY = world.y;
    if (eyeZ) *eyeZ = world.z;
    if (camX) *camX = cam.x;
    if (camY) *camY = cam.y;
    if (camZ) *camZ = cam.z;
    if (distance) *distance = d;
    if (halfWidth) *halfWidth = p;
    if (parallel) *parallel = par;
}

void OBSERVER::ProjectPoints3D(OBSERVER* o, int n, const POINT3D* pts, POINT3D* camOut,
                               POINT2D* out) {
    if (!pts || !out || n <= 0) return;
    if (!o) {
        for (int i = 0; i < n; ++i) {
            // Plan coordinates are already view coordinates; in camera axes the plan's y becomes
            // the upward z, at depth 0.
            if (camOut) camOut[i] = POINT3D{pts[i].x, 0, pts[i].y, pts[i].flags};
            out[i] = POINT2D{pts[i].x, pts[i].y};
        }
        return;
    }
    int32_t cx = 0, cy = 0, cz = 0, d = 0, p = 0, par = 0;
    GetProjectionParams(o, nullptr, nullptr, nullptr, &cx, &cy, &cz, &d, &p, &par);
    // ToCamera reads the caches, so they must match the current angles before the loop.
    o->UpdateTrigAndClipPlanes();
    enum { kElevation, kParallel, kPerspective } mode;
    double scale = 1.0;
    if (o->flags & kObserverElevation) {
        mode = kElevation;
    } else if (par) {
        mode = kParallel;
        // A half width of 8000 is drawn at scale 2, filling the half image of 16000.
        scale = kHalfImage / p;
    } else {
        mode = kPerspective;
    }
    for (int i = 0; i < n; ++i) {
        const D3 c = ToCamera(*o, pts[i]);
        if (camOut) camOut[i] = POINT3D{Round(c.x), Round(c.y), Round(c.z), pts[i].flags};
        const double dx = c.x - cx, dz = c.z - cz;
        if (mode == kPerspective) {
            double dy = c.y - cy;
            // A point level with the eye has no finite projection; a depth of 1 avoids the
            // division by zero.
            if (std::fabs(dy) < 1e-6) dy = 1.0;
            scale = d / dy;
        }
        // The projection uses the unrounded camera point, so the rounding in camOut isn't
        // magnified by the scale.
        out[i] = POINT2D{Round(scale * dx), Round(scale * dz)};
    }
}
