/*
 * Keeps an observer of a 3D scene: its eye, heading h, tilt v, field angle and two field points,
 * or, for an elevation, a frame of four points. The eye is held twice, in scene axes (eye) and
 * camera axes (eyeCam); a method that changes one or the angles must rebuild the other. In camera
 * axes x runs across, y is depth and z is up. Projection and clip tests refresh the cached sines,
 * cosines and clip planes and then pass points through ToCamera. Elevation methods work from the
 * frame instead and rely on Update having set h and frameCam.
 */
#include "engine/draw/observer.h"

#include "engine/geometry/floatvec.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/worktable.h"
#include "platform/gdi/gdi.h"

#include <cmath>
#include <cstdlib>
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
// Length of the integer frustum normals, large enough for a truncated sine or cosine to keep about
// four digits.
constexpr double kPlaneScale = 32000.0;
// Update's field angle when the field points give none: 60 degrees.
constexpr double kDefaultField = 1.0471975511965976;
// Beyond 89 degrees of tilt the view looks straight up or down: no field fitting, and the
// drawn field points take their distance from the minimum alone.
constexpr double kSteepTilt = 1.5533430342749532;
// Drawn field points stand at least about this far (Manhattan distance) from the eye.
constexpr double kDrawnReach = 500.0;
// Elevation points within this distance of the elevation line lie on it.
constexpr int32_t kOnElevationLine = 10;
// Drawing coordinates must stay within this range; beyond it the drawing is scaled by 1/10.
constexpr int32_t kDrawMin = -32767;
constexpr int32_t kDrawMax = 32766;

// (a, b) turned counterclockwise by angle about the origin, each rounded.
void TurnRounded(int32_t& a, int32_t& b, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Both results need the old a and b, so neither is stored until both are computed. (100, 0)
    // turned by 90 degrees gives (0, 100).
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

int32_t Middle(int32_t a, int32_t b) {
    // The sum is made in 64 bits because two int32 values may overflow it; halving truncates
    // toward zero.
    return int32_t((int64_t(a) + b) / 2);
}

struct D3 {
    double x, y, z;
};

// A scene point into camera axes with the cached values, unrounded.
D3 ToCamera(const OBSERVER& o, const POINT3D& p) {
    double x = p.x, y = p.y, z = p.z;
    // The cache holds negated sines, so the signs are turned back. The point is turned by -h about
    // z, then by -v about x, which undoes UpdateEyeFromCameraAxes.
    const double sinH = -o.negSinH, sinV = -o.negSinV;
    // Only an exact identity is skipped. A cache still zeroed by Set is no identity and would
    // collapse points to the origin, so UpdateTrigAndClipPlanes must have run first.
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

// One point turned about an axis through (c1, c2): type 0 about z through (x, y), 1 about x
// through (y, z). Rounded half away from zero; the flag word stays.
void TurnAbout(POINT3D& p, int32_t c1, int32_t c2, double angle, int type) {
    POINT3D q = p;
    POINT3D_RoundAbout(&q, 1, &q, c1, c2, angle, type);
    p = q;
}

POINT2D Plan(const POINT3D& p) {
    return POINT2D{p.x, p.y};
}

// The middle of two coordinates, halved toward zero.
int32_t Half(int64_t sum) {
    return int32_t(sum / 2);
}

int64_t Abs64(int64_t v) {
    return v < 0 ? -v : v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Placing the camera

void OBSERVER::UpdateEyeFromCameraAxes() {
    // The order matters: tilt in the camera's y-z plane, then heading about the scene's z axis.
    // UpdateCameraAxesEye undoes them in reverse. Both round to integers, so a round trip may
    // differ slightly.
    eye = eyeCam;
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
    // This clears flags, field points, frame and caches as well, so they must be set after this
    // call.
    std::memset(static_cast<void*>(this), 0, sizeof(OBSERVER));
    int32_t m = width;
    if (depth > m) m = depth;
    if (height > m) m = height;
    const int32_t degrees = fieldDegrees > 0 ? fieldDegrees : kDefaultFieldDegrees;
    field = degrees * kDegree;
    const double md = m;
    // The eye backs off until the diagonal of a cube with the largest side fits half the field.
    // For a side of 1000 and 60 degrees that is 1732 / 0.577, about 3000.
    const int32_t d = Trunc(std::sqrt(3.0 * md * md) / std::tan(field / 2));
    eyeCam = POINT3D{0, geom::Neg(d), 0, 0};

    int32_t hd = horizontal % 360;
    // The remainder of a negative angle is negative in C++, so it is brought into 0..359.
    if (hd < 0) hd += 360;
    // Heading 0 becomes pi and heading 90 becomes pi/2: the stored angle runs the other way round.
    h = geom::kPi - hd * kDegree;
    int32_t vd = vertical % 360;
    if (vd < 0) vd += 360;
    // Angles above 180 become negative: 350 is -10. The sign then flips, so a positive vertical
    // angle looks down: 30 degrees at distance 3000 puts the eye about 1500 above the origin.
    if (vd > 180) vd -= 360;
    v = -(vd * kDegree);

    UpdateEyeFromCameraAxes();
    eyeStep = kDefaultEyeStep;
}

// ---------------------------------------------------------------------------------------
// Caches and clipping planes

void OBSERVER::UpdateTrigAndClipPlanes() {
    // Run this after a change of h or v and before using ToCamera, which reads only these cached
    // values.
    cosH = std::cos(h);
    negSinH = -std::sin(h);
    cosV = std::cos(v);
    negSinV = -std::sin(v);
    BuildClipPlanes();
}

void OBSERVER::BuildClipPlanes() {
    if (flags & kObserverElevation) {
        // The elevation volume is a box in camera axes. frameCam[0] bounds it from below on all
        // three axes, and frameCam[1], [2] and [3] bound it from above in x, y and z. Update must
        // have filled frameCam.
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
    // Half the field angle, or 1.5 radians (about 86 degrees) for wide clipping, which leaves
    // nearly all that lies ahead of the apex.
    const double a = (flags & kObserverWideClipping) ? 1.5 : field / 2;
    const int32_t c = Trunc(std::cos(a) * kPlaneScale);
    const int32_t s = Trunc(std::sin(a) * kPlaneScale);
    for (int i = 0; i < 4; ++i)
        clipPoints[i] = apex;
    // The normals point inward, so a point straight ahead scores positive on all four. At 60
    // degrees c is about 27712 and s about 16000, and a direction 30 degrees to the side scores
    // zero on its plane. There is no near or far plane.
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
        // The point is copied before anything is written, so `in` and `out` may be the same array.
        // The flag words of `out` are not written.
        const D3 p = ToCamera(*this, in[i]);
        out[i].x = Round(p.x);
        out[i].y = Round(p.y);
        out[i].z = Round(p.z);
        // The limits are only widened, so the caller must initialise them; several calls can share
        // one range.
        if (depthMin && out[i].y < *depthMin) *depthMin = out[i].y;
        if (depthMax && out[i].y > *depthMax) *depthMax = out[i].y;
    }
}

int OBSERVER::TestPointsInClipPlanes(int n, const POINT3D* pts, int all) {
    if (n < 0 || (n > 0 && !pts)) return 0;
    // With no points, "all inside" holds and "any inside" does not.
    if (n == 0) return all ? 1 : 0;
    geom::WorkTable<POINT3D> table;
    POINT3D* cam = table.Resize(n);
    if (!cam) return 0;
    // The points are rotated in a copy, leaving the caller's untouched.
    for (int i = 0; i < n; ++i)
        cam[i] = pts[i];
    UpdateTrigAndClipPlanes();
    RotatePoints3D(n, cam, cam, nullptr, nullptr);
    // Keeps the count within the six entries that BuildClipPlanes can fill.
    const int planes = clipCount < 0 ? 0 : (clipCount > 6 ? 6 : clipCount);
    for (int j = 0; j < planes; ++j) {
        const POINT3D& P = clipPoints[j];
        const POINT3D& N = clipNormals[j];
        for (int i = 0; i < n; ++i) {
            // Subtracting in 64 bits avoids overflow for coordinates far apart.
            const float dx = float(int64_t(cam[i].x) - P.x);
            const float dy = float(int64_t(cam[i].y) - P.y);
            const float dz = float(int64_t(cam[i].z) - P.z);
            const float d = float(N.x) * dx + float(N.y) * dy + float(N.z) * dz;
            const bool inside = d >= 0.0f;
            // A point on a plane counts as inside. With `all` set, the first point behind any
            // plane decides. Otherwise one point in front of any single plane is enough; it need
            // not lie within the whole volume.
            if (all && !inside) return 0;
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
    // These defaults are the plan view, used when o is null.
    POINT3D cam{0, -kObserverFarDistance, 0, 0};
    POINT3D world{0, kPlanEyeY, 0, 0};
    // The plan and elevation views are parallel at scale 1; their eye stands far behind
    // the projection plane.
    int32_t d = kObserverFarDistance, p = int32_t(kHalfImage), par = 1;
    if (o && (o->flags & kObserverElevation)) {
        // The camera stands at the middle of the frame in x and z and far in front of it in depth.
        // Its scene position is the same point tilted and turned back.
        cam.x = Middle(o->frameCam[0].x, o->frameCam[1].x);
        cam.y = geom::Add(o->frameCam[0].y, -int64_t(kObserverFarDistance));
        cam.z = Middle(o->frameCam[0].z, o->frameCam[3].z);
        world = cam;
        TurnRounded(world, Plane::YZ, o->v);
        TurnRounded(world, Plane::XY, o->h);
    } else if (o) {
        cam = o->eyeCam;
        world = o->eye;
        // The distance is chosen so that the field edge falls on 16000 in the image: at 60
        // degrees, 16000 / 0.57735 gives 27713.
        const double t = std::tan(o->field / 2);
        // The distance also serves a parallel view: the view ray of a point then meets the
        // target's depth where the point was drawn.
        d = Trunc(kHalfImage / t + 0.5);
        if (o->field > kParallelField) {
            par = 0;
            p = 0;
        } else {
            // Half the width seen at the depth of the camera origin. ProjectPoints3D divides by
            // it, so 0 is replaced.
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
            // In plan the scene's y is the image's vertical, so it goes to camera z, and the depth
            // is 0.
            if (camOut) camOut[i] = POINT3D{pts[i].x, 0, pts[i].y, pts[i].flags};
            out[i] = POINT2D{pts[i].x, pts[i].y};
        }
        return;
    }
    int32_t cx = 0, cy = 0, cz = 0, d = 0, p = 0, par = 0;
    GetProjectionParams(o, nullptr, nullptr, nullptr, &cx, &cy, &cz, &d, &p, &par);
    // ToCamera reads the caches, so they are refreshed before the loop. This also rebuilds the
    // clip planes.
    o->UpdateTrigAndClipPlanes();
    enum { kElevation, kParallel, kPerspective } mode;
    double scale = 1.0;
    if (o->flags & kObserverElevation) {
        mode = kElevation;
    } else if (par) {
        mode = kParallel;
        // A half width of 4000 gives scale 4, which puts the field edge on 16000 again.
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
            // A point at the eye's own depth would divide by zero. Points behind the eye are not
            // rejected: their scale is negative and they come out mirrored, so callers that need
            // them gone must clip first.
            if (std::fabs(dy) < 1e-6) dy = 1.0;
            scale = d / dy;
        }
        out[i] = POINT2D{Round(scale * dx), Round(scale * dz)};
    }
}

// ---------------------------------------------------------------------------------------
// Changing the view

void OBSERVER::SetField(int32_t degrees) {
    // Outside 1..179 degrees there is no tangent to keep the image size with.
    if (degrees <= 0 || degrees >= 180) return;
    const double newField = degrees * kDegree;
    // The product of distance and tangent stays the same, which keeps the size of what lies at the
    // camera origin's depth. Going from 60 to 90 degrees moves an eye at 3000 to about 1732. The
    // old field must still be in place on this line.
    eyeCam.y = Trunc(std::tan(field / 2) * eyeCam.y / std::tan(newField / 2));
    field = newField;
    UpdateEyeFromCameraAxes();
}

void OBSERVER::SetHorizontalAngle(int32_t degrees) {
    // The pivot is the middle of the field points, so the observer circles the target.
    TurnHorizontallyAbout(degrees * kDegree, Half(int64_t(fieldA.x) + fieldB.x),
                          Half(int64_t(fieldA.y) + fieldB.y));
}

void OBSERVER::SetVerticalAngle(int32_t degrees) {
    TurnVerticallyAbout(degrees * kDegree, Half(int64_t(fieldA.x) + fieldB.x),
                        Half(int64_t(fieldA.y) + fieldB.y), Half(int64_t(fieldA.z) + fieldB.z));
}

void OBSERVER::TurnHorizontallyAbout(double angle, int32_t cx, int32_t cy) {
    const double a = geom::NormalizeAngle(angle);
    // The angle asked for is absolute; the points are turned by its difference from h. Eye and
    // field points turn together, so their relative positions hold.
    const double turn = a - h;
    TurnAbout(eye, cx, cy, turn, 0);
    TurnAbout(fieldA, cx, cy, turn, 0);
    TurnAbout(fieldB, cx, cy, turn, 0);
    h = a;
    UpdateCameraAxesEye();
}

void OBSERVER::TurnVerticallyAbout(double angle, int32_t cx, int32_t cy, int32_t cz) {
    double a = geom::NormalizeAngle(angle);
    // An angle such as 350 degrees becomes -10 before the limit of 90 degrees either way is
    // applied.
    if (a > geom::kPi) a -= geom::kTwoPi;
    if (a > geom::kPi / 2) a = geom::kPi / 2;
    if (a < -geom::kPi / 2) a = -geom::kPi / 2;
    // The eye is brought to look along +y, tilted about x through the centre, and turned back.
    TurnAbout(eye, cx, cy, -h, 0);
    // The tilt axis is the scene's x, which is the observer's sideways axis only while the view
    // runs along +y. Hence the turns by -h before and h after. The field points are not moved
    // here.
    TurnAbout(eye, cy, cz, a - v, 1);
    TurnAbout(eye, cx, cy, h, 0);
    v = a;
    UpdateCameraAxesEye();
}

void OBSERVER::TurnAroundEye(double dh, double dv) {
    // Turning about the eye leaves it in place, so the second call has the same pivot. Only the
    // horizontal turn carries the field points along.
    if (dv != 0.0) TurnVerticallyAbout(v + dv, eye.x, eye.y, eye.z);
    if (dh != 0.0) TurnHorizontallyAbout(h + dh, eye.x, eye.y);
}

void OBSERVER::Move(int32_t dx, int32_t dy, int32_t dz) {
    // Eye and field points shift by the same vector, so the angles and the field stay valid.
    for (POINT3D* p : {&eye, &fieldA, &fieldB}) {
        p->x = geom::Add(p->x, dx);
        p->y = geom::Add(p->y, dy);
        p->z = geom::Add(p->z, dz);
    }
    UpdateCameraAxesEye();
}

void OBSERVER::LookAt(int32_t x, int32_t y, int32_t z) {
    const double t = std::tan(field / 2);
    // A field this narrow would put both field points on the target.
    if (!(t > 1e-6)) return;
    // The offset is perpendicular to the plan line from eye to target, its length the distance
    // times t. With the eye at (0,0), the target at (0,1000) and 90 degrees, the field points fall
    // near (-1000,1000) and (1000,1000).
    const int32_t across = Trunc((double(eye.y) - y) * t);
    const int32_t along = Trunc((double(eye.x) - x) * t);
    fieldA.x = geom::Add(x, across);
    fieldA.y = geom::Add(y, -int64_t(along));
    fieldA.z = z;
    fieldB.x = geom::Add(x, -int64_t(across));
    fieldB.y = geom::Add(y, along);
    fieldB.z = z;
    double a = std::atan2(double(y) - eye.y, double(x) - eye.x);
    // Seen from the side, with the target straight ahead along +x.
    POINT3D e = eye;
    TurnAbout(e, x, y, -a, 0);
    // With the target along +x, the difference in x is the full plan distance, so this is the
    // tilt: positive when looking up.
    v = std::atan2(double(z) - e.z, double(x) - e.x);
    // atan2 measures from +x but h from +y, hence the quarter turn: a target along +y gives h = 0.
    h = geom::NormalizeAngle(a - geom::kPi / 2);
    UpdateCameraAxesEye();
}

void OBSERVER::Update() {
    if (flags & kObserverElevation) {
        // The elevation looks from frame[0] toward frame[2], its depth direction, and without
        // tilt.
        h = geom::NormalizeAngle(
            std::atan2(double(frame[2].y) - frame[0].y, double(frame[2].x) - frame[0].x) -
            geom::kPi / 2);
        v = 0.0;
        for (int i = 0; i < 4; ++i) {
            // The frame is turned by -h about the scene origin, so its width runs along x and its
            // depth along y, as BuildClipPlanes expects.
            frameCam[i] = frame[i];
            TurnAbout(frameCam[i], 0, 0, -h, 0);
        }
        return;
    }
    h = 0.0;
    field = kDefaultField;
    const bool distinct = fieldA.x != fieldB.x || fieldA.y != fieldB.y;
    // A field point at the eye's plan position has no direction from it, so the default field and
    // heading 0 are kept.
    const bool apart =
        (fieldA.x != eye.x || fieldA.y != eye.y) && (fieldB.x != eye.x || fieldB.y != eye.y);
    if (distinct && apart) {
        const double ax = double(fieldA.x) - eye.x, ay = double(fieldA.y) - eye.y;
        const double bx = double(fieldB.x) - eye.x, by = double(fieldB.y) - eye.y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la > 1e-6 && lb > 1e-6) {
            // Rounding may put the cosine a hair beyond 1, where acos has no value.
            double c = (ax * bx + ay * by) / (la * lb);
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            field = std::acos(c);
            // Heading along the bisector of the two rays. Unit vectors are added so that the
            // farther point does not pull it: for rays (-100,100) and (300,300) the sum points
            // along +y and h is 0.
            h = geom::NormalizeAngle(geom::Atan2(ay / la + by / lb, ax / la + bx / lb) -
                                     geom::kPi / 2);
        }
    }
    // Fitting changes eye.z, so it comes before eyeCam is rebuilt; SwitchEye starts from eyeCam
    // and must come last.
    if (!(flags & kObserverKeepFieldPoints)) FitFieldPoints();
    UpdateCameraAxesEye();
    if (flags & kObserverSwitchEye) SwitchEye();
}

void OBSERVER::FitFieldPoints() {
    if (std::fabs(v) > kSteepTilt) return;
    const POINT3D t{Half(int64_t(fieldA.x) + fieldB.x), Half(int64_t(fieldA.y) + fieldB.y),
                    Half(int64_t(fieldA.z) + fieldB.z), 0};
    const double d = std::hypot(double(t.x) - eye.x, double(t.y) - eye.y);
    const double tanV = std::tan(v);
    // Sets the eye's height so that the middle of the field points lies on the line of sight:
    // looking 45 degrees down from 1000 away puts it about 1000 above.
    eye.z = geom::Add(t.z, Trunc(-tanV * d));
    // This is 1 / cos v. Stretching by it and then tilting leaves the plan distance ahead
    // unchanged but widens the sideways offset. At 45 degrees, 300 across and 1000 ahead become
    // about 424 across and 1000 ahead.
    const double k = std::sqrt(tanV * tanV + 1.0);
    for (POINT3D* p : {&fieldA, &fieldB}) {
        POINT3D q = *p;
        q.z = eye.z;
        TurnAbout(q, eye.x, eye.y, -h, 0);
        q.x = geom::Add(eye.x, Trunc((double(q.x) - eye.x) * k));
        q.y = geom::Add(eye.y, Trunc((double(q.y) - eye.y) * k));
        TurnAbout(q, eye.y, eye.z, v, 1);
        TurnAbout(q, eye.x, eye.y, h, 0);
        // Only x and y are taken back; the field point keeps its own height.
        p->x = q.x;
        p->y = q.y;
    }
}

void OBSERVER::SwitchEye() {
    const bool wasLeft = (flags & kObserverLeftEye) != 0;
    flags ^= kObserverLeftEye;
    // The eyes are eyeStep apart along camera x, the right one on the larger side.
    eyeCam.x = geom::Add(eyeCam.x, wasLeft ? int64_t(eyeStep) : -int64_t(eyeStep));
    const POINT3D before = eye;
    UpdateEyeFromCameraAxes();
    // The field points follow the eye's shift in plan, so the heading and field stay the same.
    // Height needs no change, since the camera's x axis is horizontal.
    const int64_t dx = int64_t(eye.x) - before.x, dy = int64_t(eye.y) - before.y;
    for (POINT3D* p : {&fieldA, &fieldB}) {
        p->x = geom::Add(p->x, dx);
        p->y = geom::Add(p->y, dy);
    }
    // The request is used up here; left set, it would switch the eye again on the next Update.
    flags &= ~kObserverSwitchEye;
}

// ---------------------------------------------------------------------------------------
// Camera axes in doubles

void OBSERVER::RotatePoints3DD(int n, const POINT3D* in, POINT3DD* out) const {
    // Works from the cached sines and cosines, so UpdateTrigAndClipPlanes must have run since h or
    // v last changed.
    if (!in || !out) return;
    for (int i = 0; i < n; ++i) {
        const D3 p = ToCamera(*this, in[i]);
        out[i] = POINT3DD{p.x, p.y, p.z};
    }
}

void OBSERVER::RotateVectorToScene(POINT3DD* p) const {
    if (!p) return;
    // The angles themselves, not the caches: a vector may come back before any projection.
    const double cv = std::cos(v), sv = std::sin(v);
    // Tilt first, then heading, the reverse of ToCamera. The position of the eye plays no part, as
    // this is a direction.
    const double y1 = p->y * cv - p->z * sv;
    const double z1 = p->y * sv + p->z * cv;
    const double ch = std::cos(h), sh = std::sin(h);
    const double x2 = p->x * ch - y1 * sh;
    const double y2 = p->x * sh + y1 * ch;
    *p = POINT3DD{x2, y2, z1};
}

// ---------------------------------------------------------------------------------------
// Drawing in plan and the photo camera

void OBSERVER::GetDrawnFieldPoints(POINT3D* a, POINT3D* b) const {
    // The cosine takes back the stretch that FitFieldPoints applied.
    double k = std::fabs(v) >= kSteepTilt ? 0.0 : std::cos(v);
    POINT3D p[2] = {fieldA, fieldB};
    for (POINT3D& q : p) {
        TurnAbout(q, eye.x, eye.y, -h, 0);
        TurnAbout(q, eye.y, eye.z, -v, 1);
    }
    for (const POINT3D& q : p) {
        const double l = double(Abs64(int64_t(q.x) - eye.x) + Abs64(int64_t(q.y) - eye.y));
        // Both points share one factor, so the drawn angle keeps its shape. For a steep view k
        // starts at 0, and a point 200 away gives 500 / 201, which draws it about 498 away. The
        // added 1 avoids dividing by zero when the point is at the eye.
        if (l * k < kDrawnReach) k = kDrawnReach / (l + 1.0);
    }
    for (POINT3D& q : p) {
        q.x = geom::Add(eye.x, Trunc((double(q.x) - eye.x) * k));
        q.y = geom::Add(eye.y, Trunc((double(q.y) - eye.y) * k));
        TurnAbout(q, eye.x, eye.y, h, 0);
    }
    if (a) *a = p[0];
    if (b) *b = p[1];
}

void OBSERVER::Draw(HDC dc) const {
    SIZE extent{};
    if (!GetWindowExtEx(dc, &extent)) return;
    // A window this small is a close-up in which the observer would only clutter the view.
    if (extent.cx < 256 || extent.cy < 256) return;
    POINT3D a = fieldA, b = fieldB;
    if (!(flags & kObserverKeepFieldPoints)) GetDrawnFieldPoints(&a, &b);
    // The eye stands between the two field points, so the polyline forms a V with its tip at the
    // eye.
    int32_t c[6] = {a.x, a.y, eye.x, eye.y, b.x, b.y};
    bool shrink = false;
    for (int32_t value : c)
        shrink = shrink || value < kDrawMin || value > kDrawMax;
    const int saved = SaveDC(dc);
    if (!saved) return;
    if (shrink) {
        for (int32_t& value : c)
            value /= 10;
        POINT origin{};
        GetWindowOrgEx(dc, &origin);
        // Window and coordinates shrink by the same factor, so the picture stays in place: 50000
        // in a window of 20000 becomes 5000 in 2000. The extents are at least 256 here, so a tenth
        // is never 0.
        SetWindowOrgEx(dc, origin.x / 10, origin.y / 10, nullptr);
        SetWindowExtEx(dc, extent.cx / 10, extent.cy / 10, nullptr);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // With the black pen this mode inverts the pixels, so drawing the same lines again removes
    // them.
    SetROP2(dc, R2_NOTXORPEN);
    const POINT pts[3] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}};
    Polyline(dc, pts, 3);
    RestoreDC(dc, saved);
}

void OBSERVER::SetPhotoCamera(float scale) {
    const POINT3DF e{float(double(eye.x) * scale), float(double(eye.y) * scale),
                     float(double(eye.z) * scale)};
    // A point 1000 ahead along +y and the up direction are turned by h and v. The scale applies to
    // the eye alone.
    POINT3DF ahead{0.0f, 1000.0f, 0.0f};
    POINT3DF up{0.0f, 0.0f, 1.0f};
    POINT3DF::Tab_Rotate(&ahead, 1, &ahead, h, v, 0.0);
    POINT3DF::Tab_Rotate(&up, 1, &up, h, v, 0.0);
    // In order: the eye, the point looked at, and the up direction, which is not offset by the
    // eye.
    const float values[9] = {e.x,           e.y,  e.z,  e.x + ahead.x, e.y + ahead.y,
                             e.z + ahead.z, up.x, up.y, up.z};
    std::memcpy(photo, values, sizeof values);
}

// ---------------------------------------------------------------------------------------
// Elevation geometry

double OBSERVER::ElevationGetAngle() const {
    if (!(flags & kObserverElevation)) return 0.0;
    const POINT2D c0 = Plan(frame[0]), c1 = Plan(frame[1]);
    return c0.GetAngleTo(&c1);
}

void OBSERVER::GetElevationLine(POINT2D* ends) const {
    if (!ends || !(flags & kObserverElevation)) return;
    // The line starts at frame[2] and runs parallel to frame[0]-frame[1] with the same length. For
    // (0,0), (1000,0) and frame[2] at (0,300), it goes from (0,300) to (1000,300).
    ends[0] = Plan(frame[2]);
    ends[1] = POINT2D{geom::Add(frame[2].x, int64_t(frame[1].x) - frame[0].x),
                      geom::Add(frame[2].y, int64_t(frame[1].y) - frame[0].y)};
}

void OBSERVER::ElevationProjectPoint2DOn(POINT2D* p) const {
    if (!p || !(flags & kObserverElevation)) return;
    const double ux = double(frame[1].x) - frame[0].x, uy = double(frame[1].y) - frame[0].y;
    const double len = std::hypot(ux, uy);
    if (len == 0.0) return;
    // The signed distance along the line from frame[2]; it is not limited to the line's length. It
    // is laid off along h, so Update must have run for this frame.
    const double t = (ux * (double(p->x) - frame[2].x) + uy * (double(p->y) - frame[2].y)) / len;
    p->x = geom::Add(frame[2].x, Round(t * std::cos(h)));
    p->y = geom::Add(frame[2].y, Round(t * std::sin(h)));
}

void OBSERVER::ElevationGetPoint2DFromPos(int32_t pos, int32_t fromStart, POINT2D* out,
                                          double* angle) const {
    if (!(flags & kObserverElevation)) return;
    POINT2D ends[2];
    GetElevationLine(ends);
    // Without fromStart the ends trade places: the distance counts from the far end and the angle
    // is reversed.
    const POINT2D first = fromStart ? ends[0] : ends[1];
    const POINT2D second = fromStart ? ends[1] : ends[0];
    if (out) out->SetOnVectorAtDistance(&first, &second, pos);
    if (angle) *angle = first.GetAngleTo(&second);
}

int32_t OBSERVER::ElevationGetPosFromPoint2D(const POINT2D* p, int32_t fromStart) const {
    if (!p || !(flags & kObserverElevation)) return 0;
    POINT2D ends[2];
    GetElevationLine(ends);
    const POINT2D first = fromStart ? ends[0] : ends[1];
    const POINT2D second = fromStart ? ends[1] : ends[0];
    // The counterpart of ElevationGetPoint2DFromPos: with the same fromStart it turns a plan point
    // back into a rounded position along the line.
    return Round(p->Projection(&first, &second));
}

void OBSERVER::ElevationPoint2DToPoint3D(int n, const POINT2D* in, POINT3D* out) const {
    if (!in || !out || !(flags & kObserverElevation)) return;
    // The 2D points are measured from the middle of the elevation, while frame[2] is a corner.
    // Adding half the width and height bridges this: in a frame 2000 wide and 600 high, (0,0)
    // becomes (1000,0,300) before it is placed in the scene.
    const int32_t ox = Half(int64_t(frameCam[1].x) - frameCam[0].x);
    const int32_t oz = Half(int64_t(frameCam[3].z) - frameCam[0].z);
    for (int i = 0; i < n; ++i) {
        const POINT3D p{geom::Add(in[i].x, ox), 0, geom::Add(in[i].y, oz), 0};
        PT321(&p, 1, &out[i], frame[2].x, frame[2].y, frame[2].z, h);
    }
}

void OBSERVER::ElevationVector2DToVector3D(int n, const POINT2D* in, POINT3D* out) const {
    if (!in || !out || !(flags & kObserverElevation)) return;
    const POINT2D zero{0, 0};
    POINT3D origin{};
    // Subtracting the image of (0,0) cancels the shift and leaves only the turn. The subtraction
    // is unsigned so that it wraps instead of overflowing.
    ElevationPoint2DToPoint3D(1, &zero, &origin);
    for (int i = 0; i < n; ++i) {
        POINT3D p{};
        ElevationPoint2DToPoint3D(1, &in[i], &p);
        out[i].x = int32_t(uint32_t(p.x) - uint32_t(origin.x));
        out[i].y = int32_t(uint32_t(p.y) - uint32_t(origin.y));
        out[i].z = int32_t(uint32_t(p.z) - uint32_t(origin.z));
    }
}

int OBSERVER::ArePointsOnElevationLine(int n, const POINT3D* pts, int32_t tolerance,
                                       int32_t segment) const {
    if (!(flags & kObserverElevation)) return 0;
    POINT2D ends[2];
    GetElevationLine(ends);
    // Heights are left out; the test is made in plan only.
    const POINT3D a{ends[0].x, ends[0].y, 0, 0}, b{ends[1].x, ends[1].y, 0, 0};
    return POINT3D::Tab_AreNearSegmentXY(pts, n, &a, &b, tolerance, segment);
}

void OBSERVER::OrientPointsForElevation(int n, POINT3D* pts) const {
    if (!pts || n <= 0 || !(flags & kObserverElevation)) return;
    // Polygons off the elevation line, and those without a normal, are left as they are.
    if (!ArePointsOnElevationLine(n, pts, kOnElevationLine, 0)) return;
    POINT3DD normal{};
    if (!POINT3D::Polygon_GetNormal(pts, n, &normal)) return;
    // The plan direction from frame[0] to frame[2] is the depth. With depth (0,300) and normal
    // (0,-1) the product is -300: the polygon faces the observer and goes through PT35 in place.
    const double depthX = double(frame[2].x) - frame[0].x;
    const double depthY = double(frame[2].y) - frame[0].y;
    // The polygon must face away from the observer, toward the depth of the elevation.
    if (depthX * normal.x + depthY * normal.y < 0.0) PT35(pts, n, pts);
}
