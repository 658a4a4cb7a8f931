// OBSERVER: the camera of the non-plan views. The record lives inside the scene's 3D store
// and the scene file header, so its 544 bytes and every offset are fixed. Camera axes are the
// scene axes turned by minus the horizontal angle about z, then by minus the vertical angle
// about x: x to the right of the view, y along the view, z up. Angles are radians inside the
// record.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <cstddef>
#include <cstdint>

// Observer flags (int32 at offset 0).
constexpr int32_t kObserverElevation = 0x001;
constexpr int32_t kObserverLeftEye = 0x002;
constexpr int32_t kObserverOnWall = 0x004;
constexpr int32_t kObserverSwitchEye = 0x020;
constexpr int32_t kObserverKeepFieldPoints = 0x040;
constexpr int32_t kObserverNoClipping = 0x080;
constexpr int32_t kObserverWideClipping = 0x100;

#pragma pack(push, 1)

struct OBSERVER {
    int32_t flags;
    POINT3D eye;     // scene coordinates
    POINT3D eyeCam;  // the eye in camera axes
    double field;    // full opening angle of the view
    int32_t eyeStep; // sideways distance between the two eyes
    POINT3D fieldA;  // ends of the segment the view spans at the target
    POINT3D fieldB;
    POINT3D frame[4];    // elevation frame: near corner, end of near edge, far end, top
    POINT3D frameCam[4]; // the same in camera axes
    double h;            // horizontal angle: direction of the view's x axis
    double v;            // vertical angle: elevation of the line of sight
    double cosH;         // caches of the projection
    double negSinH;
    double cosV;
    double negSinV;
    POINT3D clipPoints[6];  // a point on each clipping plane, camera axes
    POINT3D clipNormals[6]; // the inward normal of each plane, camera axes
    int32_t clipCount;      // planes in use (4 or 6)
    float photo[9];         // photo camera: scaled eye, look-at point, up vector
    uint8_t reserved[104];  // written as it is, zero in new records

    // Places a perspective observer on a target at the origin, to see a box of the given
    // sizes; angles in whole degrees in the user's convention.
    void Set(int32_t width, int32_t depth, int32_t height, int16_t horizontal, int16_t vertical,
             int16_t fieldDegrees);
    // Refreshes the four cached cosines and sines and rebuilds the clipping planes.
    void UpdateTrigAndClipPlanes();
    // Points into camera axes, rounded; the output flag words are left as they were; the
    // optional range is widened by every depth. Uses the cached values.
    void RotatePoints3D(int n, const POINT3D* in, POINT3D* out, int32_t* depthMin,
                        int32_t* depthMax) const;
    // With all set: true when every point lies inside every plane; otherwise true when any
    // point lies inside a plane. 0 when memory runs out.
    int TestPointsInClipPlanes(int n, const POINT3D* pts, int all);
    // The eye in camera axes.
    void GetCameraEye(int32_t* x, int32_t* y, int32_t* z) const;

    // The observer may be null (the plan view).
    static void GetProjectionParams(const OBSERVER* observer, int32_t* eyeX, int32_t* eyeY,
                                    int32_t* eyeZ, int32_t* camX, int32_t* camY, int32_t* camZ,
                                    int32_t* distance, int32_t* halfWidth, int32_t* parallel);
    // One view point per space point; the optional camera-axes output takes the source flag
    // words. The observer's caches are refreshed.
    static void ProjectPoints3D(OBSERVER* observer, int n, const POINT3D* pts, POINT3D* camOut,
                                POINT2D* out);

    // The eye recomputed from the camera-axes eye, and the inverse.
    void UpdateEyeFromCameraAxes();
    void UpdateCameraAxesEye();
};

#pragma pack(pop)

static_assert(sizeof(OBSERVER) == 544);
static_assert(offsetof(OBSERVER, eye) == 4);
static_assert(offsetof(OBSERVER, eyeCam) == 18);
static_assert(offsetof(OBSERVER, field) == 32);
static_assert(offsetof(OBSERVER, eyeStep) == 40);
static_assert(offsetof(OBSERVER, fieldA) == 44);
static_assert(offsetof(OBSERVER, fieldB) == 58);
static_assert(offsetof(OBSERVER, frame) == 72);
static_assert(offsetof(OBSERVER, frameCam) == 128);
static_assert(offsetof(OBSERVER, h) == 184);
static_assert(offsetof(OBSERVER, v) == 192);
static_assert(offsetof(OBSERVER, cosH) == 200);
static_assert(offsetof(OBSERVER, negSinH) == 208);
static_assert(offsetof(OBSERVER, cosV) == 216);
static_assert(offsetof(OBSERVER, negSinV) == 224);
static_assert(offsetof(OBSERVER, clipPoints) == 232);
static_assert(offsetof(OBSERVER, clipNormals) == 316);
static_assert(offsetof(OBSERVER, clipCount) == 400);
static_assert(offsetof(OBSERVER, photo) == 404);
static_assert(offsetof(OBSERVER, reserved) == 440);

// Distance between the eye and the projection plane of the plan and elevation views.
constexpr int32_t kObserverFarDistance = 30000000;
