// OBSERVER: the camera of the non-plan views. The record lives inside the scene's 3D store
// and the scene file header, so its 544 bytes and every offset are fixed. Camera axes are the
// scene axes turned by minus the horizontal angle about z, then by minus the vertical angle
// about x: x to the right of the view, y along the view, z up. Angles are radians inside the
// record. The record is offered to outside clients.
#pragma once

#include "engine/base/api.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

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

struct ORVEX_API OBSERVER {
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

    // Changes the field angle (whole degrees, 1..179; others change nothing), moving the eye
    // along the line of sight so that the image keeps its size at the target.
    void SetField(int32_t degrees);
    // Stored angles in whole degrees: the eye and the field points turn about the middle of
    // the field points (the vertical turn moves the eye alone).
    void SetHorizontalAngle(int32_t degrees);
    void SetVerticalAngle(int32_t degrees);
    // The same in radians about a given point: the horizontal turn moves the eye and both
    // field points about (cx, cy); the vertical one the eye alone, within -pi/2..pi/2.
    void TurnHorizontallyAbout(double angle, int32_t cx, int32_t cy);
    void TurnVerticallyAbout(double angle, int32_t cx, int32_t cy, int32_t cz);
    // Turns the view about the eye by increments in radians (a zero increment is skipped).
    void TurnAroundEye(double dh, double dv);
    void Move(int32_t dx, int32_t dy, int32_t dz);
    // Aims the observer at a scene point; nothing for a field too narrow to span anything.
    void LookAt(int32_t x, int32_t y, int32_t z);
    // Angles, field, eye height, field points and camera-axes eye from the eye and the field
    // points (or, for an elevation observer, from the frame); a requested eye switch is done.
    void Update();
    // The field points brought into the plane of the view at the eye's tilt, their heights
    // kept; nothing when the view looks (nearly) straight up or down.
    void FitFieldPoints();
    // Moves to the other eye and carries the field points along.
    void SwitchEye();
    void BuildClipPlanes();

    // Camera axes as doubles, with the cached values; a camera-axes vector back into scene
    // axes.
    void RotatePoints3DD(int n, const POINT3D* in, POINT3DD* out) const;
    void RotateVectorToScene(POINT3DD* v) const;

    // Draws the eye and the field points in plan, inverting what lies under them; nothing on
    // a DC whose window extent is below 256.
    void Draw(HDC dc) const;
    // The field points as drawn in plan: pulled toward the eye, but kept at least about 500
    // units (Manhattan distance) from it.
    void GetDrawnFieldPoints(POINT3D* a, POINT3D* b) const;
    // Eye, look-at point and up vector of the photo camera, lengths times the scale.
    void SetPhotoCamera(float scale);

    // Elevation geometry; a perspective observer gives 0 and leaves outputs alone.
    double ElevationGetAngle() const;
    void GetElevationLine(POINT2D* ends) const;
    void ElevationProjectPoint2DOn(POINT2D* p) const;
    void ElevationGetPoint2DFromPos(int32_t pos, int32_t fromStart, POINT2D* out,
                                    double* angle) const;
    int32_t ElevationGetPosFromPoint2D(const POINT2D* p, int32_t fromStart) const;
    void ElevationPoint2DToPoint3D(int n, const POINT2D* in, POINT3D* out) const;
    void ElevationVector2DToVector3D(int n, const POINT2D* in, POINT3D* out) const;
    int ArePointsOnElevationLine(int n, const POINT3D* pts, int32_t tolerance,
                                 int32_t segment) const;
    void OrientPointsForElevation(int n, POINT3D* pts) const;

    // The observer dialog (altitude, inclination, eye) on the parent, lengths in the measure
    // unit of the rank: 0 nothing changed or cancelled, 1 only an eye switch was requested,
    // 2 the altitude or the inclination changed.
    int Dlg(HWND parent, int32_t unitRank);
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

// Items of the observer dialog.
constexpr int kObserverAltitudeId = 100;
constexpr int kObserverInclinationId = 101;
constexpr int kObserverAltitudeBarId = 30;
constexpr int kObserverInclinationBarId = 31;
constexpr int kObserverUnitId = 230;
constexpr int kObserverLeftEyeId = 300;
constexpr int kObserverRightEyeId = 301;
