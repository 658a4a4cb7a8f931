/*
 * Turns the raw camera and lamp records of a reading table into checked values that rendering code
 * can use without testing them again. WindowOf settles which rectangle of the view plane the
 * picture covers, and MakeLights reduces the lamps to finite numbers, unit directions and a cone
 * cosine. The two share no state and can be called in either order.
 */
#include "platform/outside/ok/ok_lights.h"

#include <algorithm>

namespace standin {

bool WindowOf(const PHOTOVIEW& view, int width, int height, ViewWindow* out) {
    if (width < 1 || height < 1) return false;
    // Written as negated comparisons so that a NaN field is refused too.
    if (!(view.field > 0.0f) || !(view.field < 3.14159f)) return false;
    const float aspect = float(height) / float(width);
    const float* w = view.window;
    const float across = w[2] - w[0], high = w[3] - w[1];
    bool windowed = true;
    for (int k = 0; k < 4; ++k)
        windowed = windowed && std::isfinite(w[k]);
    windowed = windowed && across > 0.0f && high > 0.0f && std::isfinite(across) &&
               std::isfinite(high);
    if (!windowed) {
        const float half = std::tan(view.field * 0.5f);
        *out = ViewWindow{0.0f, 0.0f, half, half * aspect};
        return true;
    }
    // The whole window in the picture: the side that fills it decides the scale.
    float halfWidth = across * 0.5f, halfHeight = high * 0.5f;
    // The shorter fit is widened, never cropped. A 2 by 2 window in a 200 x 100 picture has aspect
    // 0.5 and half sizes 1 and 1; 1 exceeds 0.5, so halfWidth becomes 2 and the picture shows 4 by
    // 2.
    if (halfHeight > halfWidth * aspect)
        halfWidth = halfHeight / aspect;
    else
        halfHeight = halfWidth * aspect;
    if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight) || !(halfHeight > 0.0f))
        return false;
    // The half-angle of the widest field the engine's perspective clips to.
    constexpr float kWidestHalfField = 1.5f;
    *out = ViewWindow{w[0] + across * 0.5f, w[1] + high * 0.5f, halfWidth, halfHeight,
                      std::tan(std::max(view.field * 0.5f, kWidestHalfField))};
    return true;
}

std::vector<Light> MakeLights(const PHOTOLAMP* lamps, int count) {
    std::vector<Light> lights;
    if (!lamps) return lights;
    for (int i = 0; i < count; ++i) {
        const PHOTOLAMP& p = lamps[i];
        Light l;
        l.kind = p.kind;
        if (l.kind != kPhotoLightSun && l.kind != kPhotoLightPoint && l.kind != kPhotoLightSpot)
            continue;
        l.position = FromArray(p.position);
        const Vec3 dir = FromArray(p.direction);
        const Vec3 col = FromArray(p.colour);
        if (!Finite(col)) continue;
        l.colour = {std::max(col.x, 0.0f), std::max(col.y, 0.0f), std::max(col.z, 0.0f)};
        if (l.kind != kPhotoLightSun && !Finite(l.position)) continue;
        if (l.kind != kPhotoLightPoint) {
            const float len = Length(dir);
            // A zero or overflowing length cannot be scaled to a unit vector, so the lamp is
            // dropped.
            if (!Finite(dir) || !(len > 0.0f) || !std::isfinite(len)) continue;
            l.direction = dir * (1.0f / len);
        }
        if (l.kind == kPhotoLightSpot) {
            if (!std::isfinite(p.cone)) continue;
            // Storing the cosine spares an arc cosine per shaded point.
            l.cosCone = std::cos(std::clamp(p.cone, 0.0f, 3.14159265f));
        }
        lights.push_back(l);
    }
    return lights;
}

} // namespace standin
