// The vector arithmetic, the view window and the lights that both renderer stand-ins share:
// they read the same camera and lamps from the same reading table, frame the picture and
// light a face the same way.
#pragma once

#include "platform/outside/ok/ok.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace standin {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline bool Finite(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
inline Vec3 FromArray(const float* f) {
    return {f[0], f[1], f[2]};
}

// What a picture of width x height shows of the view plane at distance 1 from the eye: the
// middle and the half sizes along the camera's right and up.
struct ViewWindow {
    float cx = 0, cy = 0;
    float halfWidth = 1, halfHeight = 1;
    // With a window, the picture shows what lies within the widest field the engine's own
    // perspective clips to (1.5 radians either way from the line of sight, as far to each side
    // as up and down, or the camera's own field when wider), elsewhere the background: that
    // half field's tangent; 0 shows everything. A window wider than the camera's field (a
    // picture wider than it is high, fitted on the field) so shows the same as the perspective.
    float field = 0;
    // Whether the point at (x, y) on the view plane at distance 1 is shown.
    bool Shows(float x, float y) const {
        return field <= 0.0f || (std::fabs(x) <= field && std::fabs(y) <= field);
    }
};
// The view's window fitted into the picture, or the field centred on the line of sight when
// the view has no usable window; false for a field outside (0, pi) or an empty picture.
bool WindowOf(const PHOTOVIEW& view, int width, int height, ViewWindow* out);

struct Light {
    int32_t kind = kPhotoLightPoint;
    Vec3 position;
    Vec3 direction; // unit: the sun's towards it, a spot's along its axis
    Vec3 colour;
    float cosCone = -1; // a spot lights where the angle to its axis has a cosine at least this
};

// The usable lights of the lamps given: unknown kinds and numbers that mean nothing dropped,
// negative colour channels taken as 0.
std::vector<Light> MakeLights(const PHOTOLAMP* lamps, int count);

} // namespace standin
