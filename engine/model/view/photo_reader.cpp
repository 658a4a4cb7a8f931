// The reader table that the photo renderer library reads a scene through. The library holds
// only the scene's address; every function first finds the live scene at that address and
// answers -1 for any other, so an address from outside is never followed. Everything read
// comes from the scene's 3D store, as the photo build left it: the photo camera, the light
// list, the photo textures, the parts with renderer data and their texture coordinates.
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"

#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/point3df_tri.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kUnknown = -1;
constexpr int kRun = 256; // triangles handed to the sink at once
constexpr float kSeparator = -32000.0f; // between the rings of an outline
constexpr uint8_t kSunKind = 0;
constexpr uint8_t kPointKind = 1;
constexpr uint8_t kSpotKind = 2;
constexpr float kDefaultSpotCone = 0.5235988f; // 30 degrees each side of the axis
constexpr float kHalfPi = 1.5707964f;
constexpr float kDegrees = 0.017453292f;

SCENE* Live(const void* scene) {
    return orvex::FindLiveScene(scene);
}

uint32_t ColourOf(const uint8_t bgr[3]) {
    return uint32_t(bgr[2]) | (uint32_t(bgr[1]) << 8) | (uint32_t(bgr[0]) << 16);
}

// The record's material fields (a PHOTOTEXTURE has the size of a MATERIALEX).
MATERIALEX MaterialOf(const PHOTOTEXTURE& record) {
    MATERIALEX m;
    std::memcpy(&m, &record, sizeof m);
    return m;
}

bool ReadTexture(const SCENE2D& store, int rank, PHOTOTEXTURE* out) {
    if (rank < 0 || rank >= store.photoTextures.count) return false;
    const void* item = store.photoTextures.UseItem(rank);
    if (!item) return false;
    std::memcpy(out, item, sizeof *out);
    return true;
}

bool HasTextureFile(const MATERIALEX& m) {
    return m.picture[0] != 0;
}

// ---- texture coordinates -------------------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 Sub(const V3& a, const V3& b) {
    return V3{a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(const V3& a, const V3& b) {
    return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 FromFloats(const float* p) {
    return V3{p[0], p[1], p[2]};
}

// The affine map of a face's plane onto its texture, fitted on three of its renderer
// vertices that span the plane: the first, the farthest from it, and the farthest from the
// line through both.
struct UVMAP {
    V3 origin, e1, e2;
    double uv0[2], du1[2], du2[2];
    double g11, g12, g22, det;

    bool Fit(const float* vertices, const float* uv, int n) {
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
            if (vertices[3 * i] != kSeparator) first = i;
        if (first < 0) return false;
        origin = FromFloats(vertices + 3 * first);
        int far = -1;
        double best = 0;
        for (int i = 0; i < n; ++i) {
            if (vertices[3 * i] == kSeparator) continue;
            const V3 d = Sub(FromFloats(vertices + 3 * i), origin);
            if (Dot(d, d) > best) best = Dot(d, d), far = i;
        }
        if (far < 0) return false;
        e1 = Sub(FromFloats(vertices + 3 * far), origin);
        int third = -1;
        best = 0;
        for (int i = 0; i < n; ++i) {
            if (vertices[3 * i] == kSeparator) continue;
            const V3 c = Cross(e1, Sub(FromFloats(vertices + 3 * i), origin));
            if (Dot(c, c) > best) best = Dot(c, c), third = i;
        }
        if (third < 0) return false;
        e2 = Sub(FromFloats(vertices + 3 * third), origin);
        g11 = Dot(e1, e1);
        g12 = Dot(e1, e2);
        g22 = Dot(e2, e2);
        det = g11 * g22 - g12 * g12;
        // Collinear within rounding: no plane to map.
        if (!(det > 1e-12 * g11 * g22)) return false;
        for (int k = 0; k < 2; ++k) {
            uv0[k] = uv[2 * first + k];
            du1[k] = uv[2 * far + k] - uv0[k];
            du2[k] = uv[2 * third + k] - uv0[k];
        }
        return true;
    }
    // The point's coordinates (least squares in the plane when it lies a little off it).
    void Apply(const float* p, float* out) const {
        const V3 d = Sub(FromFloats(p), origin);
        const double b1 = Dot(d, e1), b2 = Dot(d, e2);
        const double a = (b1 * g22 - b2 * g12) / det;
        const double b = (b2 * g11 - b1 * g12) / det;
        for (int k = 0; k < 2; ++k)
            out[k] = float(uv0[k] + a * du1[k] + b * du2[k]);
    }
};

// The part's texture map from its renderer vertices and its run of texture coordinates;
// false when it has none that can be used.
bool PartUVMap(const SCENE2D& store, int part, const ENTRY3DPART& p, UVMAP* map) {
    const int32_t first = p.firstTexCoord;
    float* vertices = nullptr;
    int n = 0;
    if (first < 0 || store.UsePartVertices(part, &vertices, nullptr, &n) < 3) return false;
    if (int64_t(first) + n > store.texCoords.count) return false;
    const auto* uv = static_cast<const float*>(store.texCoords.UseItem(first));
    return uv && map->Fit(vertices, uv, n);
}

// The perspective's zoom window on the view plane at distance 1: the hidden-face view draws
// the field's edges at the half image, so the renderers show what it shows.
void PerspectiveWindow(const SCENE& s, float window[4]) {
    constexpr double kHalfImage = 16000.0;
    const double field = s.store3D.perspective.field;
    if (!(field > 0.0 && field < M_PI)) return;
    const double t = std::tan(field / 2) / kHalfImage;
    const double cx = s.zoomCentre[2][0], cy = s.zoomCentre[2][1];
    const double hw = double(s.zoomSecond[2][0]) / 2, hh = double(s.zoomSecond[2][1]) / 2;
    if (!(hw > 0 && hh > 0)) return;
    const double w[4] = {(cx - hw) * t, (cy - hh) * t, (cx + hw) * t, (cy + hh) * t};
    for (int k = 0; k < 4; ++k)
        window[k] = float(w[k]);
}

// The scene light's intensity (the store keeps it as a fraction) split by the photo's share:
// the share percent goes to the sun's side, the rest to every face.
float SceneLightShare(const SCENE& s, bool sunSide) {
    const float intensity =
        s.store3D.lightIntensity > 0.0f ? float(s.store3D.lightIntensity) : 0.0f;
    const float share = float(std::clamp<int>(s.photoLighting[1], 0, 100)) / 100.0f;
    return intensity * (sunSide ? share : 1.0f - share);
}

// ---- the table's functions -----------------------------------------------------------

int ReadView(const void* scene, PHOTOVIEW* out) {
    SCENE* s = Live(scene);
    if (!s || !out) return kUnknown;
    const SCENE2D& store = s->store3D;
    std::memset(out, 0, sizeof *out);
    float photo[9];
    std::memcpy(photo, store.perspective.photo, sizeof photo);
    std::memcpy(out->eye, photo, sizeof out->eye);
    std::memcpy(out->target, photo + 3, sizeof out->target);
    std::memcpy(out->up, photo + 6, sizeof out->up);
    out->field = float(double(store.perspective.field));
    PerspectiveWindow(*s, out->window);
    out->background = store.decorBackground;
    // The light that reaches every face, whichever way it turns: the part of the scene light's
    // intensity not given to the sun's side, as the perspective lights with the intensity the
    // faces turned from the light too.
    for (int k = 0; k < 3; ++k)
        out->ambient[k] = SceneLightShare(*s, false);
    out->renderFlags = s->renderFlags;
    return 0;
}

int ReadTriangles(const void* scene, PHOTOTRIANGLESINK sink, void* context) {
    SCENE* s = Live(scene);
    if (!s) return kUnknown;
    if (!sink) return 0;
    SCENE2D& store = s->store3D;
    ScopedList triangles(64, int(sizeof(TRIANGLE3DF)));
    PHOTOTRIANGLE run[kRun];
    int pending = 0, delivered = 0;
    bool stopped = false;
    const auto flush = [&] {
        if (pending == 0 || stopped) return;
        if (!sink(context, run, pending)) stopped = true;
        delivered += pending;
        pending = 0;
    };
    const int parts = store.parts.items.count;
    for (int k = 0; k < parts && !stopped; ++k) {
        ENTRY3DPART p;
        std::memcpy(&p, store.parts.items.UseItem(k), sizeof p);
        const auto* state = static_cast<const ENTRYSTATE*>(store.states.UseItem(k));
        if (!state || (state->bits & kEntryNotDrawn)) continue;
        if (store.UsePartVertices(k, nullptr, nullptr, nullptr) <= 0) continue;
        const int n = store.TriangulatePart(k, &triangles.l, 0);
        if (n <= 0) continue;

        uint32_t colour = 0;
        int32_t texture = -1;
        UVMAP map;
        PHOTOTEXTURE record;
        const int16_t rank = p.photoTexture;
        if (ReadTexture(store, rank, &record) && record.references > 0) {
            const MATERIALEX m = MaterialOf(record);
            colour = ColourOf(m.colors[0]);
            // An image without coordinates cannot be laid: the face keeps the colour.
            if ((record.decor >= 0 || HasTextureFile(m)) && PartUVMap(store, k, p, &map))
                texture = rank;
        } else {
            const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(store, k);
            if (pp.count > 0) colour = ColourOf(pp.prims[0].brushBase);
        }

        const auto* t = static_cast<const TRIANGLE3DF*>(triangles.l.UseItems());
        for (int i = 0; i < n && !stopped; ++i) {
            PHOTOTRIANGLE& out = run[pending];
            std::memset(&out, 0, sizeof out);
            for (int c = 0; c < 3; ++c) {
                out.p[c][0] = t[i].p[c].x;
                out.p[c][1] = t[i].p[c].y;
                out.p[c][2] = t[i].p[c].z;
                if (texture >= 0) map.Apply(out.p[c], out.uv[c]);
            }
            out.texture = texture;
            out.colour = colour;
            if (++pending == kRun) flush();
        }
    }
    flush();
    return delivered;
}

int ReadTextures(const void* scene, PHOTOTEXTUREINFO* out, int max) {
    SCENE* s = Live(scene);
    if (!s) return kUnknown;
    const SCENE2D& store = s->store3D;
    const int count = store.photoTextures.count;
    if (!out || max <= 0) return count;
    char folder[MAX_PATH] = "";
    bool haveFolder = false, triedFolder = false;
    for (int i = 0; i < count && i < max; ++i) {
        PHOTOTEXTUREINFO& info = out[i];
        std::memset(&info, 0, sizeof info);
        PHOTOTEXTURE record;
        if (!ReadTexture(store, i, &record) || record.references <= 0) continue;
        const MATERIALEX m = MaterialOf(record);
        info.colour = ColourOf(m.colors[0]);
        info.flags = int32_t(m.flags);
        char name[32] = "";
        // The decor bitmap's file takes precedence, as it is the one written for the record.
        if (record.decor >= 0)
            std::snprintf(name, sizeof name, "dec%d.tga", int(record.decor));
        else if (HasTextureFile(m))
            std::snprintf(name, sizeof name, "TEX%d.tga", i);
        if (!name[0]) continue;
        if (!triedFolder) {
            triedFolder = true;
            haveFolder = PHOTO_GetFolder(folder, sizeof folder) != 0;
        }
        if (!haveFolder) continue;
        const int written = std::snprintf(info.file, sizeof info.file, "%s\\%s", folder, name);
        if (written < 0 || size_t(written) >= sizeof info.file) info.file[0] = 0;
    }
    return count;
}

// The lamp of a light record. The two sun records share the ambient light between them, and
// both shine from the sun's side, as the perspective adds the ambient light to the faces
// turned to the light by how squarely they face it; the first one also carries the share of
// the scene light's intensity given to the sun's side (`sunIntensity`).
bool LampOf(const PHOTOLIGHT& l, float sunIntensity, PHOTOLAMP* out) {
    std::memset(out, 0, sizeof *out);
    const float gain = l.intensity != 0.0f ? l.intensity : 1.0f;
    for (int k = 0; k < 3; ++k)
        out->colour[k] = l.colour[k] * gain;
    std::memcpy(out->position, l.position, sizeof out->position);
    if (l.kind == kSunKind) {
        out->kind = kPhotoLightSun;
        // The record holds the way the sunlight travels (down for the scene's light with a
        // negative vertical angle, as the realist view's shadows read it); the lamp names the
        // way towards the sun.
        for (int k = 0; k < 3; ++k) {
            out->direction[k] = -l.target[k];
            out->colour[k] = l.colour[k] + (l.last == 0 ? sunIntensity : 0.0f);
        }
        return true;
    }
    if (l.kind != kSpotKind) {
        out->kind = kPhotoLightPoint; // point lights and the lights of kind 34
        return true;
    }
    out->kind = kPhotoLightSpot;
    const double d[3] = {double(l.target[0]) - l.position[0], double(l.target[1]) - l.position[1],
                         double(l.target[2]) - l.position[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0) {
        for (int k = 0; k < 3; ++k)
            out->direction[k] = float(d[k] / length);
    } else {
        out->direction[2] = -1.0f; // a spot without target shines down
    }
    // The light's values are its two opening angles in degrees (the brighter core and the
    // whole beam); the wider one bounds the cone.
    const float widest = std::fmax(l.values[0], l.values[1]);
    const float half = widest * 0.5f * kDegrees;
    out->cone = (half > 0.0f && half < kHalfPi) ? half : kDefaultSpotCone;
    return true;
}

int ReadLights(const void* scene, PHOTOLAMP* out, int max) {
    SCENE* s = Live(scene);
    if (!s) return kUnknown;
    const SCENE2D& store = s->store3D;
    const auto* lights = static_cast<const PHOTOLIGHT*>(store.lights.UseItems());
    int count = 0;
    for (int i = 0; lights && i < store.lights.count; ++i) {
        PHOTOLIGHT l;
        std::memcpy(&l, &lights[i], sizeof l);
        PHOTOLAMP lamp;
        if (!LampOf(l, SceneLightShare(*s, true), &lamp)) continue;
        if (out && count < max) out[count] = lamp;
        ++count;
    }
    return count;
}

// The first table's view: the same fields, without the window, into the shorter record a
// renderer built to that table gives.
int ReadView1(const void* scene, PHOTOVIEW* out) {
    if (!out) return kUnknown;
    PHOTOVIEW view;
    const int answer = ReadView(scene, &view);
    if (answer != 0) return answer;
    PHOTOVIEW1 v;
    std::memcpy(&v, &view, sizeof v);
    std::memcpy(static_cast<void*>(out), &v, sizeof v);
    return 0;
}

const PHOTOREADER kReader = {kPhotoReaderVersion, int32_t(sizeof(PHOTOREADER)), ReadView,
                             ReadTriangles, ReadTextures, ReadLights};
const PHOTOREADER kReader1 = {kPhotoReaderVersion1, int32_t(sizeof(PHOTOREADER)), ReadView1,
                              ReadTriangles, ReadTextures, ReadLights};

} // namespace

const PHOTOREADER* PHOTO_UseReader(int version) {
    if (version == kPhotoReaderVersion) return &kReader;
    if (version == kPhotoReaderVersion1) return &kReader1;
    return nullptr;
}
