// The vector arithmetic and the lights that both renderer stand-ins share: they read the same
// lamps from the same reading table and light a face the same way.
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
