#include "platform/outside/ok/ok_lights.h"

#include <algorithm>

namespace standin {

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
            if (!Finite(dir) || !(len > 0.0f) || !std::isfinite(len)) continue;
            l.direction = dir * (1.0f / len);
        }
        if (l.kind == kPhotoLightSpot) {
            if (!std::isfinite(p.cone)) continue;
            l.cosCone = std::cos(std::clamp(p.cone, 0.0f, 3.14159265f));
        }
        lights.push_back(l);
    }
    return lights;
}

} // namespace standin
