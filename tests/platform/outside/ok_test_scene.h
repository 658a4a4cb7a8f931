// A scene for the photo renderer's tests, read through a reader table of the test's own: the
// table answers for one scene address only, and each of its answers can be spoiled to show
// how the library takes a table that misbehaves.
#pragma once

#include "platform/outside/ok/ok.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
int PHOTO_SetReader(const PHOTOREADER* reader);
int PHOTO_BuildScene(const void* scene, HWND window1, HWND window2);
int PHOTO_RenderScene(const void* scene, HDC dc1, HDC dc2, int width, int height);
int PHOTO_StopImage();
int PHOTO_EscapeImage();
}

namespace oktest {

struct V3 {
    float x, y, z;
};

struct FakeScene {
    PHOTOVIEW view{};
    std::vector<PHOTOTRIANGLE> triangles;
    std::vector<PHOTOTEXTUREINFO> textures;
    std::vector<PHOTOLAMP> lights;
    int run = 1000;           // triangles per sink call
    bool unknownView = false; // each function may answer -1
    bool unknownTriangles = false;
    bool unknownTextures = false;
    bool unknownLights = false;
    int textureCount = -1; // a count to announce in place of the real one (-1: the real one)
    int lightCount = -1;
    int sinkStops = 0; // runs after which the sink answered 0
};

inline FakeScene& Fake() {
    static FakeScene scene;
    return scene;
}
// The address the table knows, and one it does not.
inline const void* SceneAddress() {
    return &Fake();
}
inline const void* OtherAddress() {
    static int other;
    return &other;
}

inline int ReadView(const void* scene, PHOTOVIEW* out) {
    if (scene != SceneAddress() || Fake().unknownView) return -1;
    *out = Fake().view;
    return 0;
}
inline int ReadTriangles(const void* scene, PHOTOTRIANGLESINK sink, void* context) {
    FakeScene& f = Fake();
    if (scene != SceneAddress() || f.unknownTriangles) return -1;
    int given = 0;
    for (size_t i = 0; i < f.triangles.size(); i += size_t(f.run)) {
        const int n = int(std::min(f.triangles.size() - i, size_t(f.run)));
        given += n;
        if (!sink(context, f.triangles.data() + i, n)) {
            ++f.sinkStops;
            break;
        }
    }
    return given;
}
inline int ReadTextures(const void* scene, PHOTOTEXTUREINFO* out, int max) {
    FakeScene& f = Fake();
    if (scene != SceneAddress() || f.unknownTextures) return -1;
    for (int i = 0; i < max && size_t(i) < f.textures.size(); ++i)
        out[i] = f.textures[size_t(i)];
    return f.textureCount >= 0 ? f.textureCount : int(f.textures.size());
}
inline int ReadLights(const void* scene, PHOTOLAMP* out, int max) {
    FakeScene& f = Fake();
    if (scene != SceneAddress() || f.unknownLights) return -1;
    for (int i = 0; i < max && size_t(i) < f.lights.size(); ++i)
        out[i] = f.lights[size_t(i)];
    return f.lightCount >= 0 ? f.lightCount : int(f.lights.size());
}

inline PHOTOREADER Table() {
    PHOTOREADER r{};
    r.version = kPhotoReaderVersion;
    r.size = int32_t(sizeof(PHOTOREADER));
    r.ReadView = ReadView;
    r.ReadTriangles = ReadTriangles;
    r.ReadTextures = ReadTextures;
    r.ReadLights = ReadLights;
    return r;
}

inline void SetCamera(V3 eye, V3 target, V3 up, float field) {
    PHOTOVIEW& v = Fake().view;
    const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z},
                u[3] = {up.x, up.y, up.z};
    std::memcpy(v.eye, e, sizeof e);
    std::memcpy(v.target, t, sizeof t);
    std::memcpy(v.up, u, sizeof u);
    v.field = field;
}

inline void AddTriangle(V3 a, V3 b, V3 c, COLORREF colour, int texture = -1,
                        const float (*uv)[2] = nullptr) {
    PHOTOTRIANGLE t{};
    const V3 p[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        t.p[k][0] = p[k].x;
        t.p[k][1] = p[k].y;
        t.p[k][2] = p[k].z;
        if (uv) {
            t.uv[k][0] = uv[k][0];
            t.uv[k][1] = uv[k][1];
        }
    }
    t.texture = texture;
    t.colour = colour;
    Fake().triangles.push_back(t);
}

// A quad a b c d (counter-clockwise from its front), with texture coordinates of its corners.
inline void AddQuad(V3 a, V3 b, V3 c, V3 d, COLORREF colour, int texture = -1,
                    const float (*uv)[2] = nullptr) {
    static const float none[4][2] = {};
    const float(*q)[2] = uv ? uv : none;
    const float first[3][2] = {{q[0][0], q[0][1]}, {q[1][0], q[1][1]}, {q[2][0], q[2][1]}};
    const float second[3][2] = {{q[0][0], q[0][1]}, {q[2][0], q[2][1]}, {q[3][0], q[3][1]}};
    AddTriangle(a, b, c, colour, texture, first);
    AddTriangle(a, c, d, colour, texture, second);
}

// Two panels over the square from (-0.5, y, -0.5) to (0.5, y, 0.5) facing -y, each cut into
// slender triangles fanned from a point of its own, so that no two of their edges agree: the
// first (colour a) at y = firstY, given before the second (colour b) at y = 0. Seen from the
// side, their depths differ by rounding alone when firstY is 0.
inline void AddFannedPanels(float firstY, COLORREF a, COLORREF b) {
    constexpr int kSlices = 24;
    for (int panel = 0; panel < 2; ++panel) {
        const float y = panel == 0 ? firstY : 0.0f;
        const float apexZ = panel == 0 ? -0.5f : 0.5f, rimZ = -apexZ;
        const V3 apex{panel == 0 ? -0.37f : 0.29f, y, apexZ};
        // The rim: the far edge, then down the sides to the apex's edge.
        std::vector<V3> rim;
        rim.push_back({-0.5f, y, apexZ});
        rim.push_back({-0.5f, y, rimZ});
        for (int k = 1; k < kSlices; ++k)
            rim.push_back({-0.5f + float(k) / kSlices, y, rimZ});
        rim.push_back({0.5f, y, rimZ});
        rim.push_back({0.5f, y, apexZ});
        for (size_t k = 0; k + 1 < rim.size(); ++k)
            AddTriangle(apex, rim[k], rim[k + 1], panel == 0 ? a : b);
    }
}

// A box between lo and hi: its face towards +y has its own colour.
inline void AddBox(V3 lo, V3 hi, COLORREF colour, COLORREF backColour) {
    const V3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p110{hi.x, hi.y, lo.z},
        p010{lo.x, hi.y, lo.z}, p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z},
        p111{hi.x, hi.y, hi.z}, p011{lo.x, hi.y, hi.z};
    AddQuad(p000, p100, p101, p001, colour);     // front, -y
    AddQuad(p110, p010, p011, p111, backColour); // back, +y
    AddQuad(p100, p110, p111, p101, colour);     // +x
    AddQuad(p010, p000, p001, p011, colour);     // -x
    AddQuad(p001, p101, p111, p011, colour);     // top
    AddQuad(p000, p010, p110, p100, colour);     // bottom
}

inline PHOTOLAMP Lamp(int32_t kind, V3 position, V3 direction, V3 colour, float cone = 0) {
    PHOTOLAMP l{};
    l.kind = kind;
    l.position[0] = position.x;
    l.position[1] = position.y;
    l.position[2] = position.z;
    l.direction[0] = direction.x;
    l.direction[1] = direction.y;
    l.direction[2] = direction.z;
    l.colour[0] = colour.x;
    l.colour[1] = colour.y;
    l.colour[2] = colour.z;
    l.cone = cone;
    return l;
}

inline PHOTOTEXTUREINFO TextureRecord(const std::string& file, COLORREF colour = 0) {
    PHOTOTEXTUREINFO t{};
    t.colour = colour;
    std::strncpy(t.file, file.c_str(), sizeof t.file - 1);
    return t;
}

// The pixel whose centre the camera's ray through the world point passes nearest: the
// camera as the table describes it (full horizontal field, square pixels).
inline bool Project(V3 p, int width, int height, int* px, int* py) {
    const PHOTOVIEW& v = Fake().view;
    auto sub = [](V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](V3 a, V3 b) {
        return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto unit = [&](V3 a) {
        const float l = std::sqrt(dot(a, a));
        return V3{a.x / l, a.y / l, a.z / l};
    };
    const V3 eye{v.eye[0], v.eye[1], v.eye[2]};
    const V3 f = unit(sub(V3{v.target[0], v.target[1], v.target[2]}, eye));
    const V3 r = unit(cross(f, V3{v.up[0], v.up[1], v.up[2]}));
    const V3 u = cross(r, f);
    const V3 d = sub(p, eye);
    const float depth = dot(d, f);
    if (depth <= 0) return false;
    const float half = std::tan(v.field / 2);
    const float sx = dot(d, r) / depth / half;
    const float sy = dot(d, u) / depth / (half * float(height) / float(width));
    *px = int(std::floor((sx + 1) / 2 * float(width)));
    *py = int(std::floor((1 - sy) / 2 * float(height)));
    return *px >= 0 && *px < width && *py >= 0 && *py < height;
}

// What the eye sees of the fanned panels, by the first panel's place.
struct CoplanarCase {
    const char* name;
    float firstY;
    bool firstSeen;
};
inline constexpr CoplanarCase kCoplanarCases[] = {
    {"in one plane: the panel given later covers", 0.0f, false},
    {"the first 2 mm nearer: it stays in front", -0.002f, true},
    {"the first 2 mm behind: it stays hidden", 0.002f, false},
};

// Counts, over a grid of points within the panels seen obliquely, the pixels of each colour;
// the camera is set here and the faces lit by ambient light alone, so each shows its colour.
struct PanelPixels {
    int a = 0, b = 0, other = 0;
};
inline void LookAtPanelsObliquely() {
    SetCamera({1.3f, -2.6f, 0.7f}, {0, 0, 0}, {0, 0, 1}, 1.0f);
    Fake().view.ambient[0] = Fake().view.ambient[1] = Fake().view.ambient[2] = 1.0f;
}
template <class Canvas> PanelPixels CountPanelPixels(const Canvas& c, COLORREF a, COLORREF b) {
    PanelPixels n;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            int x, y;
            if (!Project({-0.45f + 0.9f * float(i) / 40, 0, -0.45f + 0.9f * float(j) / 40}, c.width,
                         c.height, &x, &y))
                continue;
            const COLORREF at = c.At(x, y);
            (at == a ? n.a : at == b ? n.b : n.other)++;
        }
    return n;
}

// An uncompressed TGA: pixels given top row first, 4 bytes each as B, G, R, A (grey images
// take B); the file stores them from the bottom unless topDown.
inline std::string Tga(int width, int height, int depth, const std::vector<uint32_t>& bgraTopDown,
                       bool topDown = false, int type = -1) {
    std::string f(18, '\0');
    f[2] = char(type >= 0 ? type : depth == 8 ? 3 : 2);
    f[12] = char(width & 0xFF);
    f[13] = char(width >> 8);
    f[14] = char(height & 0xFF);
    f[15] = char(height >> 8);
    f[16] = char(depth);
    f[17] = char((depth == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = bgraTopDown[size_t(y) * size_t(width) + size_t(x)];
            f += char(p & 0xFF);
            if (depth >= 24) {
                f += char((p >> 8) & 0xFF);
                f += char((p >> 16) & 0xFF);
            }
            if (depth == 32) f += char(p >> 24);
        }
    }
    return f;
}
// 0xAARRGGBB of a colour.
inline uint32_t Bgra(COLORREF c, int alpha = 255) {
    return uint32_t(alpha) << 24 | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
           GetBValue(c);
}

} // namespace oktest
