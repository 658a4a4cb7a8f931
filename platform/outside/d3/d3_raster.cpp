#include "platform/outside/d3/d3_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace d3r {

namespace {

// Nothing nearer the eye than this is drawn (metres): a face crossing the eye's plane is cut
// here rather than projected through infinity.
constexpr float kNear = 0.01f;
// Faces that lie in one plane (a door's decor over its panel, a strip along a worktop's edge)
// meet at depths that differ only by rounding, a little differently at each pixel: within this
// share of the depth the face drawn later covers the one drawn before, as the hidden-face view
// paints them, so that neither shows through the other in speckles and stray triangles.
constexpr float kCoplanarDepth = 2e-5f;
// Faces meeting at a corner are smoothed together only when they bend by less than this angle
// (its cosine): 45 degrees.
constexpr float kCreaseCosine = 0.7071f;

// The light reaching a point of a face whose seen side has the unit normal n.
Vec3 LightAt(const Camera& camera, const std::vector<Light>& lights, Vec3 p, Vec3 n) {
    Vec3 sum = camera.ambient;
    for (const Light& l : lights) {
        Vec3 dirTo;
        if (l.kind == kPhotoLightSun) {
            dirTo = l.direction;
        } else {
            const Vec3 d = l.position - p;
            const float dist = Length(d);
            if (!(dist > 0.0f)) continue;
            dirTo = d * (1.0f / dist);
            if (l.kind == kPhotoLightSpot && Dot(dirTo * -1.0f, l.direction) < l.cosCone) continue;
        }
        const float ndotl = Dot(n, dirTo);
        if (!(ndotl > 0.0f)) continue;
        sum = sum + l.colour * ndotl;
    }
    return sum;
}

// A channel of the face colour (0..255) under a light, rounded to the nearest and held to
// 0..255; a light of exactly 1 gives the channel as it is.
inline uint32_t Channel(float base, float light) {
    const float c = base * light + 0.5f;
    return c >= 255.0f ? 255u : c > 0.0f ? uint32_t(c) : 0u;
}

// A corner in the camera's space with what is interpolated over the face: texture
// coordinates, and for a smooth face its place in the scene and its normal, which light each
// pixel (a light's cone or nearness varies over a wall far more than its corners tell).
struct Corner {
    float x, y, z;
    float u, v;
    Vec3 at, normal;
};
Corner Lerp(const Corner& a, const Corner& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    return {mix(a.x, b.x),
            mix(a.y, b.y),
            mix(a.z, b.z),
            mix(a.u, b.u),
            mix(a.v, b.v),
            a.at + (b.at - a.at) * t,
            a.normal + (b.normal - a.normal) * t};
}

// The part of a triangle at or beyond the near plane: 0, 3 or 4 corners.
int ClipNear(const Corner in[3], Corner out[4]) {
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const Corner& a = in[i];
        const Corner& b = in[(i + 1) % 3];
        const bool aIn = a.z >= kNear, bIn = b.z >= kNear;
        if (aIn) out[n++] = a;
        if (aIn != bIn) out[n++] = Lerp(a, b, (kNear - a.z) / (b.z - a.z));
    }
    return n;
}

// A projected corner: pixel position, 1/z, and the interpolated values over z.
struct ScreenCorner {
    double x, y;
    float iz;
    float u, v;      // each divided by z
    Vec3 at, normal; // each divided by z
};

struct FaceInfo {
    const Image* texture;
    float base[3];      // face colour: red, green, blue
    bool shaded;        // the light varies over the face
    uint32_t flatPixel; // colour of a face without texture under a light that does not vary
    Vec3 flatLight;     // the light of a face that is not shaded
    const Camera* camera;
    const std::vector<Light>* lights;
};

// Edge function of the edge a -> b at p: positive on the inner side of a face whose corners
// run so that the area comes out positive.
inline double Edge(const ScreenCorner& a, const ScreenCorner& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}
// Pixels exactly on an edge belong to the face only for top and left edges, so that faces
// sharing an edge neither both draw nor both miss its pixels.
inline bool TopLeft(const ScreenCorner& a, const ScreenCorner& b) {
    const double dy = b.y - a.y, dx = b.x - a.x;
    return dy < 0 || (dy == 0 && dx > 0);
}

uint32_t Texel(const Image& img, float u, float v) {
    // Tiles repeat: only the fraction counts.
    u -= std::floor(u);
    v -= std::floor(v);
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    const int x = std::clamp(int(u * float(img.width)), 0, img.width - 1);
    const int y = std::clamp(int(v * float(img.height)), 0, img.height - 1);
    return img.texels[size_t(y) * size_t(img.width) + size_t(x)];
}

void FillTriangle(Picture* pic, std::vector<float>& depth, ScreenCorner a, ScreenCorner b,
                  ScreenCorner c, const FaceInfo& face) {
    double area = Edge(a, b, c.x, c.y);
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    if (!(area > 0) || !std::isfinite(area)) return;
    const int W = pic->width, H = pic->height;
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY))
        return;
    // Pixel centres at (i + 0.5, j + 0.5) inside the bounding box, within the picture.
    const int x0 = int(std::clamp(std::ceil(minX - 0.5), 0.0, double(W)));
    const int x1 = int(std::clamp(std::floor(maxX - 0.5), -1.0, double(W - 1)));
    const int y0 = int(std::clamp(std::ceil(minY - 0.5), 0.0, double(H)));
    const int y1 = int(std::clamp(std::floor(maxY - 0.5), -1.0, double(H - 1)));
    if (x0 > x1 || y0 > y1) return;

    // Pixels exactly on an edge count only for top and left edges: w >= 0 there, w > 0
    // elsewhere, which for a double is w >= the smallest positive one.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double m0 = TopLeft(b, c) ? 0.0 : tiny, m1 = TopLeft(c, a) ? 0.0 : tiny,
                 m2 = TopLeft(a, b) ? 0.0 : tiny;
    const double dx0 = -(c.y - b.y), dx1 = -(a.y - c.y), dx2 = -(b.y - a.y);
    const double dy0 = c.x - b.x, dy1 = a.x - c.x, dy2 = b.x - a.x;
    const double px = x0 + 0.5, py = y0 + 0.5;
    double r0 = Edge(b, c, px, py), r1 = Edge(c, a, px, py), r2 = Edge(a, b, px, py);
    const float inv = float(1.0 / area);
    const bool plain = !face.texture && !face.shaded;
    // 1/z is linear over the picture: its value at the first pixel centre and its steps.
    const double invArea = 1.0 / area;
    const double izDx = (dx0 * a.iz + dx1 * b.iz + dx2 * c.iz) * invArea;
    const double izDy = (dy0 * a.iz + dy1 * b.iz + dy2 * c.iz) * invArea;
    const double izOrigin = (r0 * a.iz + r1 * b.iz + r2 * c.iz) * invArea;

    // The span of each row comes from where each edge function changes sign, widened by a
    // pixel; the exact test below settles the pixels at its ends.
    const double steps[3] = {dx0, dx1, dx2};
    for (int y = y0; y <= y1; ++y, r0 += dy0, r1 += dy1, r2 += dy2) {
        const double rows[3] = {r0, r1, r2};
        double lo = double(x0), hi = double(x1);
        for (int k = 0; k < 3; ++k) {
            const double step = steps[k], r = rows[k];
            if (step > 0) {
                lo = std::max(lo, double(x0) + std::floor(-r / step) - 1);
            } else if (step < 0) {
                hi = std::min(hi, double(x0) + std::ceil(r / -step) + 1);
            } else if (r < 0) {
                lo = hi + 1; // the whole row is outside this edge
            }
        }
        if (!(lo <= hi)) continue;
        const int xs = int(lo), xe = int(hi);
        const double off = double(xs - x0);
        double w0 = r0 + dx0 * off, w1 = r1 + dx1 * off, w2 = r2 + dx2 * off;
        double izd = izOrigin + izDy * double(y - y0) + izDx * off;
        uint32_t* row = pic->pixels.data() + size_t(y) * size_t(W);
        float* drow = depth.data() + size_t(y) * size_t(W);
        for (int x = xs; x <= xe; ++x, w0 += dx0, w1 += dx1, w2 += dx2, izd += izDx) {
            if (!(w0 >= m0 && w1 >= m1 && w2 >= m2)) continue;
            const float iz = float(izd);
            if (!(iz >= drow[x] * (1.0f - kCoplanarDepth))) continue;
            drow[x] = iz;
            if (plain) {
                row[x] = face.flatPixel;
                continue;
            }
            const float b0 = float(w0) * inv, b1 = float(w1) * inv, b2 = float(w2) * inv;
            const float z = 1.0f / iz;
            float col[3] = {face.base[0], face.base[1], face.base[2]};
            if (face.texture) {
                const float u = (b0 * a.u + b1 * b.u + b2 * c.u) * z;
                const float v = (b0 * a.v + b1 * b.v + b2 * c.v) * z;
                const uint32_t t = Texel(*face.texture, u, v);
                const float tc[3] = {float((t >> 16) & 0xFF), float((t >> 8) & 0xFF),
                                     float(t & 0xFF)};
                const float al = face.texture->alpha ? float(t >> 24) / 255.0f : 1.0f;
                for (int k = 0; k < 3; ++k)
                    col[k] = col[k] * (1.0f - al) + tc[k] * al;
            }
            Vec3 lit = face.flatLight;
            if (face.shaded) {
                const Vec3 at = (a.at * b0 + b.at * b1 + c.at * b2) * z;
                Vec3 n = (a.normal * b0 + b.normal * b1 + c.normal * b2) * z;
                const float l = Length(n);
                if (l > 1e-12f && std::isfinite(l)) n = n * (1.0f / l);
                lit = LightAt(*face.camera, *face.lights, at, n);
            }
            const float light[3] = {lit.x, lit.y, lit.z};
            row[x] = Channel(col[0], light[0]) << 16 | Channel(col[1], light[1]) << 8 |
                     Channel(col[2], light[2]);
        }
    }
}

struct PositionKey {
    uint32_t v[3];
    bool operator==(const PositionKey& o) const {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2];
    }
};
struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t x : k.v)
            h = (h ^ x) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};
PositionKey KeyOf(Vec3 p) {
    // -0 and 0 are the same place.
    const float c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
    PositionKey k;
    std::memcpy(k.v, c, sizeof c);
    return k;
}

Vec3 FaceNormal(const Triangle& t) {
    const Vec3 n = Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
    const float l = Length(n);
    return l > 0 && std::isfinite(l) ? n * (1.0f / l) : Vec3{0, 0, 1};
}

} // namespace

bool Camera::Make(const PHOTOVIEW& view, int w, int h) {
    standin::ViewWindow window;
    if (!standin::WindowOf(view, w, h, &window)) return false;
    const Vec3 e = FromArray(view.eye), target = FromArray(view.target);
    Vec3 u = FromArray(view.up);
    if (!Finite(e) || !Finite(target) || !Finite(u)) return false;
    Vec3 f = target - e;
    const float fl = Length(f);
    if (!(fl > 0.0f) || !std::isfinite(fl)) return false;
    f = f * (1.0f / fl);
    Vec3 r = Cross(f, u);
    float rl = Length(r);
    if (!(rl > 1e-6f * std::max(Length(u), 1e-30f)) || !std::isfinite(rl)) {
        // An up along the line of sight: any upright will do.
        u = std::fabs(f.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        r = Cross(f, u);
        rl = Length(r);
    }
    r = r * (1.0f / rl);
    eye = e;
    forward = f;
    right = r;
    up = Cross(r, f);
    centreX = window.cx;
    centreY = window.cy;
    halfWidth = window.halfWidth;
    halfHeight = window.halfHeight;
    field = window.field;
    width = w;
    height = h;
    background = view.background & 0xFFFFFFu;
    const float a[3] = {view.ambient[0], view.ambient[1], view.ambient[2]};
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = std::isfinite(a[k]) && a[k] > 0 ? a[k] : 0.0f;
    ambient = {c[0], c[1], c[2]};
    gouraud = (view.renderFlags & kPhotoRenderFinal) != 0;
    return true;
}

void AddTriangles(const PHOTOTRIANGLE* in, int count, std::vector<Triangle>* out,
                  std::vector<int32_t>* textureRanks) {
    if (!in || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const PHOTOTRIANGLE& t = in[i];
        Triangle r;
        for (int k = 0; k < 3; ++k)
            r.p[k] = FromArray(t.p[k]);
        if (!Finite(r.p[0]) || !Finite(r.p[1]) || !Finite(r.p[2])) continue;
        const float len = Length(Cross(r.p[1] - r.p[0], r.p[2] - r.p[0]));
        if (!(len > 0.0f) || !std::isfinite(len)) continue;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 2; ++j)
                r.uv[k][j] = std::isfinite(t.uv[k][j]) ? t.uv[k][j] : 0.0f;
        r.texture = nullptr;
        r.colour = t.colour & 0xFFFFFFu;
        out->push_back(r);
        textureRanks->push_back(t.texture);
    }
}

void Draw(const Camera& camera, const std::vector<Triangle>& triangles,
          const std::vector<Light>& lights, Picture* picture, std::vector<float>* depthBuffer) {
    const int W = camera.width, H = camera.height;
    const uint32_t bg = (camera.background & 0xFF) << 16 | (camera.background & 0xFF00) |
                        ((camera.background >> 16) & 0xFF);
    picture->width = W;
    picture->height = H;
    picture->pixels.assign(size_t(W) * size_t(H), bg);
    std::vector<float>& depth = *depthBuffer;
    depth.assign(size_t(W) * size_t(H), 0.0f); // 1/z; 0 = nothing yet

    // Gouraud: at each corner the average normal of the faces around its position that bend
    // away from this face by less than a crease (the facets of a curve, not a box's sides or
    // a wall and the floor it stands on), each face turned towards the eye first (the faces of
    // a mesh are not wound alike).
    std::vector<uint32_t> cornerIds;
    std::vector<std::vector<uint32_t>> facesAt;
    std::vector<Vec3> faceNormals;
    if (camera.gouraud) {
        std::unordered_map<PositionKey, uint32_t, PositionHash> ids;
        ids.reserve(triangles.size() * 2);
        cornerIds.resize(triangles.size() * 3);
        faceNormals.resize(triangles.size());
        for (size_t i = 0; i < triangles.size(); ++i) {
            const Triangle& t = triangles[i];
            Vec3 n = FaceNormal(t);
            if (Dot(n, camera.eye - t.p[0]) < 0) n = n * -1.0f;
            faceNormals[i] = n;
            for (int k = 0; k < 3; ++k) {
                auto found = ids.emplace(KeyOf(t.p[k]), uint32_t(facesAt.size()));
                if (found.second) facesAt.emplace_back();
                const uint32_t id = found.first->second;
                cornerIds[i * 3 + size_t(k)] = id;
                facesAt[id].push_back(uint32_t(i));
            }
        }
    }

    const float sx = float(W) * 0.5f / camera.halfWidth;
    const float sy = float(H) * 0.5f / camera.halfHeight;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        // The side the eye sees.
        Vec3 n = FaceNormal(t);
        if (Dot(n, camera.eye - t.p[0]) < 0) n = n * -1.0f;

        Corner in[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 d = t.p[k] - camera.eye;
            in[k].x = Dot(d, camera.right);
            in[k].y = Dot(d, camera.up);
            in[k].z = Dot(d, camera.forward);
            in[k].u = t.uv[k][0];
            in[k].v = t.uv[k][1];
        }
        if (in[0].z < kNear && in[1].z < kNear && in[2].z < kNear) continue;

        FaceInfo face{};
        face.texture = t.texture;
        face.base[0] = float(t.colour & 0xFF);
        face.base[1] = float((t.colour >> 8) & 0xFF);
        face.base[2] = float((t.colour >> 16) & 0xFF);
        face.shaded = camera.gouraud;
        face.camera = &camera;
        face.lights = &lights;
        if (camera.gouraud) {
            for (int k = 0; k < 3; ++k) {
                Vec3 cn{0, 0, 0};
                for (uint32_t j : facesAt[cornerIds[i * 3 + size_t(k)]])
                    if (Dot(faceNormals[j], n) > kCreaseCosine) cn = cn + faceNormals[j];
                const float l = Length(cn);
                cn = l > 1e-6f && std::isfinite(l) ? cn * (1.0f / l) : n;
                in[k].at = t.p[k];
                in[k].normal = cn;
            }
        } else {
            const Vec3 centre = (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3.0f);
            const Vec3 light = LightAt(camera, lights, centre, n);
            face.flatLight = light;
            for (Corner& c : in)
                c.at = c.normal = Vec3{0, 0, 0};
            face.flatPixel = Channel(face.base[0], light.x) << 16 |
                             Channel(face.base[1], light.y) << 8 | Channel(face.base[2], light.z);
        }

        Corner clipped[4];
        const int m = ClipNear(in, clipped);
        if (m < 3) continue;
        ScreenCorner s[4];
        for (int k = 0; k < m; ++k) {
            const Corner& c = clipped[k];
            const float iz = 1.0f / c.z;
            s[k].x = double(W) * 0.5 + (double(c.x * iz) - camera.centreX) * double(sx);
            s[k].y = double(H) * 0.5 - (double(c.y * iz) - camera.centreY) * double(sy);
            s[k].iz = iz;
            s[k].u = c.u * iz;
            s[k].v = c.v * iz;
            s[k].at = c.at * iz;
            s[k].normal = c.normal * iz;
        }
        FillTriangle(picture, depth, s[0], s[1], s[2], face);
        if (m == 4) FillTriangle(picture, depth, s[0], s[2], s[3], face);
    }

    // Beyond the field the picture shows the background, as the engine's own perspective.
    if (camera.field <= 0.0f) return;
    const standin::ViewWindow window{camera.centreX, camera.centreY, camera.halfWidth,
                                     camera.halfHeight, camera.field};
    for (int y = 0; y < H; ++y) {
        const float ty = camera.centreY + (1.0f - (float(y) + 0.5f) * 2.0f / float(H)) *
                                              camera.halfHeight;
        for (int x = 0; x < W; ++x) {
            const float tx = camera.centreX + ((float(x) + 0.5f) * 2.0f / float(W) - 1.0f) *
                                                  camera.halfWidth;
            if (window.Shows(tx, ty)) continue;
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            picture->pixels[i] = bg;
            depth[i] = 0.0f;
        }
    }
}

void DrawPolyline(Picture* pic, const int32_t* xy, int count, uint32_t colour, int width) {
    if (!xy || count < 1) return;
    const int w = std::max(width, 1);
    const uint32_t pixel = (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    const int W = pic->width, H = pic->height;
    auto stamp = [&](int cx, int cy) {
        const int lo = -(w - 1) / 2;
        for (int j = cy + lo; j < cy + lo + w; ++j) {
            if (j < 0 || j >= H) continue;
            for (int i = cx + lo; i < cx + lo + w; ++i)
                if (i >= 0 && i < W) pic->pixels[size_t(j) * size_t(W) + size_t(i)] = pixel;
        }
    };
    // Segments are cut to the picture widened by the pen first, so that far-away points cost
    // nothing and the steps below stay within int.
    const double lo[2] = {-double(w), -double(w)}, hi[2] = {double(W + w), double(H + w)};
    for (int s = 0; s < std::max(count - 1, 1); ++s) {
        const int e = count == 1 ? 0 : s + 1;
        double p[2] = {double(xy[2 * s]), double(xy[2 * s + 1])};
        double q[2] = {double(xy[2 * e]), double(xy[2 * e + 1])};
        double t0 = 0, t1 = 1;
        bool visible = true;
        for (int k = 0; k < 2 && visible; ++k) {
            const double d = q[k] - p[k];
            if (d == 0) {
                visible = p[k] >= lo[k] && p[k] <= hi[k];
                continue;
            }
            double ta = (lo[k] - p[k]) / d, tb = (hi[k] - p[k]) / d;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            visible = t0 <= t1;
        }
        if (!visible) continue;
        int x0 = int(std::lround(p[0] + (q[0] - p[0]) * t0));
        int y0 = int(std::lround(p[1] + (q[1] - p[1]) * t0));
        const int x1 = int(std::lround(p[0] + (q[0] - p[0]) * t1));
        const int y1 = int(std::lround(p[1] + (q[1] - p[1]) * t1));
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            stamp(x0, y0);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += stepX;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += stepY;
            }
        }
    }
}

} // namespace d3r
