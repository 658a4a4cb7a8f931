/*
 * Traces one ray per pixel through a tree of boxes around the scene's triangles and shades what it
 * meets. A scene is filled with triangles, textures and lights, then BuildHierarchy makes the
 * tree, and only then can RenderRows draw it with a camera from MakeCamera. For each pixel
 * RenderRows calls Shade, which finds the visible face with Nearest and tests lights with
 * Occluded. The triangle arrays are reordered by the build, so an index into them is valid only
 * until the next build. Rendering reads the scene without changing it.
 */
#include "platform/outside/ok/ok_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace okr {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

inline float Axis(const Vec3& a, int k) {
    return k == 0 ? a.x : k == 1 ? a.y : a.z;
}

// An axis-aligned box.
struct Box {
    // Starts inside out, so the first Grow sets both ends and growing by an empty box changes
    // nothing.
    float lo[3] = {kInf, kInf, kInf};
    float hi[3] = {-kInf, -kInf, -kInf};
    void Grow(const float p[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    void Grow(const Box& b) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
    bool Empty() const { return lo[0] > hi[0]; }
    // Half the surface is enough because costs are only compared with each other. An empty box
    // needs its own answer: its extents are minus infinity, and their products would come out as
    // plus infinity.
    float HalfArea() const {
        if (Empty()) return 0;
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return dx * dy + dy * dz + dz * dx;
    }
};

// A ray with what the box test needs ready.
struct Ray {
    Vec3 o, d;
    float inv[3];
    Ray(const Vec3& origin, const Vec3& dir) : o(origin), d(dir) {
        // A zero component would make 0 x infinity inside the slab test.
        const float c[3] = {dir.x, dir.y, dir.z};
        // Only the inverse is adjusted; d keeps the true direction for the triangle test. The
        // largest inverse is 1e30, which still fits a float.
        for (int k = 0; k < 3; ++k) {
            const float v = std::fabs(c[k]) < 1e-30f ? std::copysign(1e-30f, c[k]) : c[k];
            inv[k] = 1.0f / v;
        }
    }
};

// The distance at which the ray enters the node's box within [tMin, tMax], or infinity.
inline float EnterBox(const BvhNode& n, const Ray& r, float tMin, float tMax) {
    float t0 = (n.lo[0] - r.o.x) * r.inv[0], t1 = (n.hi[0] - r.o.x) * r.inv[0];
    float near = std::min(t0, t1), far = std::max(t0, t1);
    t0 = (n.lo[1] - r.o.y) * r.inv[1];
    t1 = (n.hi[1] - r.o.y) * r.inv[1];
    near = std::max(near, std::min(t0, t1));
    far = std::min(far, std::max(t0, t1));
    t0 = (n.lo[2] - r.o.z) * r.inv[2];
    t1 = (n.hi[2] - r.o.z) * r.inv[2];
    near = std::max(near, std::min(t0, t1));
    far = std::min(far, std::max(t0, t1));
    near = std::max(near, tMin);
    far = std::min(far, tMax);
    // Equality counts as a hit because a triangle lying in an axis plane has a box without
    // thickness, where near equals far.
    return near <= far ? near : kInf;
}

// Moeller-Trumbore, both sides; a tiny tolerance on the edges keeps neighbours watertight.
inline bool HitTriangle(const TriGeom& g, const Ray& r, float tMin, float tMax, float* t, float* u,
                        float* v) {
    constexpr float kEdge = 1e-6f;
    const Vec3 p = Cross(r.d, g.e2);
    const float det = Dot(g.e1, p);
    // Zero means the ray runs parallel to the plane. The sign is not tested, which is what lets
    // faces be hit from behind.
    if (det == 0.0f) return false;
    const float inv = 1.0f / det;
    const Vec3 s = r.o - g.p0;
    const float a = Dot(s, p) * inv;
    if (a < -kEdge || a > 1 + kEdge) return false;
    const Vec3 q = Cross(s, g.e1);
    const float b = Dot(r.d, q) * inv;
    if (b < -kEdge || a + b > 1 + kEdge) return false;
    const float d = Dot(g.e2, q) * inv;
    // Both ends are exclusive, and the negated form also turns away a NaN distance.
    if (!(d > tMin && d < tMax)) return false;
    *t = d;
    *u = a;
    *v = b;
    return true;
}

// Hierarchy depth beyond which nodes are split at their object median, so that the depth of
// the whole tree stays below the traversal stack whatever the triangles.
constexpr int kSahDepth = 40;
// Bounds the siblings waiting during a walk, about one per level. Beyond level 40 each split
// halves the count, so 4000000 triangles need at most 20 more levels to reach leaves of 4: about
// 60 entries.
constexpr int kStackSize = 128;
constexpr int kBins = 16;
// Nodes of up to 4 triangles always become leaves; nodes of 5 to 8 may, when splitting them does
// not pay.
constexpr uint32_t kLeafMax = 4;
// Faces that lie in one plane (a door's decor over its panel, a strip along a worktop's edge)
// are met at distances that differ only by rounding, a little differently for each ray: within
// this share of the distance the face given later covers the one given before, as the
// hidden-face view paints them, so that neither shows through the other in speckles and stray
// triangles.
constexpr float kCoplanarShare = 2e-5f;

// The farthest distance still worth searching after a hit at t: a hit at 10 leaves the search open
// to 10.0002.
inline float CoplanarReach(float t) {
    return t == kInf ? kInf : t * (1.0f + kCoplanarShare);
}

// One pointer shared by all renderings; null means nobody is told.
void (*g_rowObserver)(int) = nullptr;

} // namespace

// Builds axes whose combination forward + right * sx + up * sy, with sx and sy from -1 to 1,
// covers the picture. Refuses a view without a usable field, position or line of sight; the camera
// is written only once those checks have passed.
bool MakeCamera(const PHOTOVIEW& view, int width, int height, Camera* camera) {
    standin::ViewWindow window;
    if (!standin::WindowOf(view, width, height, &window)) return false;
    const Vec3 eye = FromArray(view.eye), target = FromArray(view.target);
    Vec3 up = FromArray(view.up);
    if (!Finite(eye) || !Finite(target) || !Finite(up)) return false;
    Vec3 forward = target - eye;
    const float fl = Length(forward);
    if (!(fl > 0.0f) || !std::isfinite(fl)) return false;
    forward = forward * (1.0f / fl);
    Vec3 right = Cross(forward, up);
    float rl = Length(right);
    // The cross product's length is that of up times the sine of the angle between the vectors, so
    // the limit scales with up. The 1e-30 floor keeps the limit above zero, and an up of length 0
    // takes the fallback too.
    if (!(rl > 1e-6f * std::max(Length(up), 1e-30f)) || !std::isfinite(rl)) {
        // An up along the line of sight: any upright will do.
        up = std::fabs(forward.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        // The axis chosen is well away from forward, so this product cannot be near zero: with |z|
        // below 0.9 its length is above 0.43.
        right = Cross(forward, up);
        rl = Length(right);
    }
    right = right * (1.0f / rl);
    // Already of unit length, since right and forward are perpendicular units.
    const Vec3 trueUp = Cross(right, forward);
    camera->eye = eye;
    camera->window = window;
    // The ray through the picture's middle: the window's middle, off the line of sight when the
    // window is.
    camera->forward = forward + right * window.cx + trueUp * window.cy;
    // The half sizes are folded into the axes, so rays are not unit vectors. Their part along the
    // line of sight is exactly 1, which makes hit distances depths along that line.
    camera->right = right * window.halfWidth;
    camera->up = trueUp * window.halfHeight;
    camera->background = view.background & 0xFFFFFFu;
    const float a[3] = {view.ambient[0], view.ambient[1], view.ambient[2]};
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = std::isfinite(a[k]) && a[k] > 0 ? a[k] : 0.0f;
    camera->ambient = {c[0], c[1], c[2]};
    camera->shadows = (view.renderFlags & kPhotoRenderFinal) != 0;
    return true;
}

// Answers false only when a usable triangle would exceed the limit; those added before it stay.
// Skipped triangles do not count towards the limit.
bool PhotoScene::AddTriangles(const PHOTOTRIANGLE* triangles, int count, int maxTriangles) {
    if (!triangles || count <= 0) return true;
    for (int i = 0; i < count; ++i) {
        const PHOTOTRIANGLE& t = triangles[i];
        const Vec3 a = FromArray(t.p[0]), b = FromArray(t.p[1]), c = FromArray(t.p[2]);
        if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
        const Vec3 e1 = b - a, e2 = c - a;
        const Vec3 n = Cross(e1, e2);
        const float len = Length(n);
        // A triangle without area has no normal to light it by.
        if (!(len > 0.0f) || !std::isfinite(len)) continue;
        if (geom_.size() >= size_t(maxTriangles)) return false;
        geom_.push_back({a, e1, e2});
        TriShade s;
        s.normal = n * (1.0f / len);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 2; ++j)
                s.uv[k][j] = std::isfinite(t.uv[k][j]) ? t.uv[k][j] : 0.0f;
        s.texture = t.texture;
        s.colour = t.colour & 0xFFFFFFu;
        // The rank among the accepted triangles travels with the face when BuildHierarchy reorders
        // the arrays, so Nearest can still tell which of two coplanar faces was given later.
        s.order = uint32_t(shade_.size());
        shade_.push_back(s);
    }
    return true;
}

// A face names its texture by position in this list, so an entry without an image must keep its
// place; Shade then uses the plain face colour.
void PhotoScene::SetTextures(std::vector<Texture> textures) {
    textures_ = std::move(textures);
}

void PhotoScene::SetLights(const PHOTOLAMP* lamps, int count) {
    lights_ = standin::MakeLights(lamps, count);
}

// Textures must be set before this runs, because a rank without a texture is replaced by -1 for
// good and a later SetTextures cannot bring it back.
void PhotoScene::BuildHierarchy() {
    // Texture ranks are checked against the table's textures once both are known.
    for (TriShade& s : shade_)
        if (s.texture < 0 || size_t(s.texture) >= textures_.size()) s.texture = -1;

    nodes_.clear();
    const uint32_t n = uint32_t(geom_.size());
    // An empty scene keeps an empty node list, which both ray walks test before touching the root.
    if (n == 0) return;
    std::vector<Box> bounds(n);
    std::vector<Vec3> centre(n);
    for (uint32_t i = 0; i < n; ++i) {
        const TriGeom& g = geom_[i];
        const Vec3 b = g.p0 + g.e1, c = g.p0 + g.e2;
        const float pa[3] = {g.p0.x, g.p0.y, g.p0.z}, pb[3] = {b.x, b.y, b.z},
                    pc[3] = {c.x, c.y, c.z};
        bounds[i].Grow(pa);
        bounds[i].Grow(pb);
        bounds[i].Grow(pc);
        centre[i] = {(bounds[i].lo[0] + bounds[i].hi[0]) * 0.5f,
                     (bounds[i].lo[1] + bounds[i].hi[1]) * 0.5f,
                     (bounds[i].lo[2] + bounds[i].hi[2]) * 0.5f};
    }
    // Splitting permutes only these indices; the larger triangle records move once, at the end.
    std::vector<uint32_t> index(n);
    for (uint32_t i = 0; i < n; ++i)
        index[i] = i;

    // Each split adds two nodes and every leaf holds at least one triangle, so there are at most
    // 2n - 1 nodes.
    nodes_.reserve(size_t(n) * 2);
    nodes_.push_back(BvhNode{});
    // A range of index still to be split. An explicit list replaces recursion, so depth costs no
    // call stack.
    struct Task {
        uint32_t node, first, count;
        int depth;
    };
    std::vector<Task> tasks{{0, 0, n, 0}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        // box encloses whole triangles and becomes the node's bounds; cbox encloses only their
        // centres, which decide the side each triangle goes to.
        Box box, cbox;
        for (uint32_t i = task.first; i < task.first + task.count; ++i) {
            box.Grow(bounds[index[i]]);
            const float c[3] = {centre[index[i]].x, centre[index[i]].y, centre[index[i]].z};
            cbox.Grow(c);
        }
        BvhNode& node = nodes_[task.node];
        for (int k = 0; k < 3; ++k) {
            node.lo[k] = box.lo[k];
            node.hi[k] = box.hi[k];
        }
        // Every node starts as a leaf over its range. Leaving the loop early keeps it one; a split
        // overwrites both fields.
        node.first = task.first;
        node.count = task.count;
        if (task.count <= kLeafMax) continue;

        // The split: the cheapest bin boundary of the three axes by surface area, or the
        // object median on the longest axis when that finds none or the tree grows deep.
        int bestAxis = -1, bestSplit = 0;
        float bestCost = kInf;
        if (task.depth < kSahDepth) {
            for (int axis = 0; axis < 3; ++axis) {
                const float lo = cbox.lo[axis], hi = cbox.hi[axis];
                // Centres that coincide on this axis cannot be separated along it, and the scale
                // would divide by zero.
                if (!(hi > lo)) continue;
                const float scale = float(kBins) / (hi - lo);
                Box binBox[kBins];
                uint32_t binCount[kBins] = {};
                for (uint32_t i = task.first; i < task.first + task.count; ++i) {
                    const uint32_t t = index[i];
                    // With centres from 0 to 8 the scale is 2, so a centre at 3 falls in bin 6.
                    // The one at 8 gives 16 and is clamped to 15.
                    int b = int((Axis(centre[t], axis) - lo) * scale);
                    b = std::clamp(b, 0, kBins - 1);
                    binBox[b].Grow(bounds[t]);
                    ++binCount[b];
                }
                float leftArea[kBins];
                uint32_t leftCount[kBins];
                Box acc;
                uint32_t cnt = 0;
                // The first sweep records area and count of everything left of each boundary; the
                // second comes from the right and combines both, so all 15 boundaries are priced
                // in two passes.
                for (int b = 0; b < kBins - 1; ++b) {
                    acc.Grow(binBox[b]);
                    cnt += binCount[b];
                    leftArea[b] = acc.HalfArea();
                    leftCount[b] = cnt;
                }
                acc = Box{};
                cnt = 0;
                for (int b = kBins - 1; b > 0; --b) {
                    acc.Grow(binBox[b]);
                    cnt += binCount[b];
                    const uint32_t lc = leftCount[b - 1];
                    if (lc == 0 || cnt == 0) continue;
                    // Surface area stands for the chance that a ray enters a side, the count for
                    // the triangle tests it then costs.
                    const float cost = leftArea[b - 1] * float(lc) + acc.HalfArea() * float(cnt);
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestAxis = axis;
                        bestSplit = b;
                    }
                }
            }
            // A leaf of few triangles is cheaper than a split that hardly separates them.
            if (bestAxis >= 0 && task.count <= 2 * kLeafMax &&
                bestCost >= box.HalfArea() * float(task.count))
                continue;
        }
        uint32_t mid;
        if (bestAxis >= 0) {
            const float lo = cbox.lo[bestAxis];
            const float scale = float(kBins) / (cbox.hi[bestAxis] - lo);
            // The bin is computed exactly as during the count, so the triangles land on the sides
            // that were priced.
            auto it = std::partition(index.begin() + task.first,
                                     index.begin() + task.first + task.count, [&](uint32_t t) {
                                         int b = int((Axis(centre[t], bestAxis) - lo) * scale);
                                         return std::clamp(b, 0, kBins - 1) < bestSplit;
                                     });
            mid = uint32_t(it - index.begin());
        } else {
            // Starting below zero makes sure an axis is picked even when all centres coincide and
            // every extent is 0.
            int axis = 0;
            float ext = -1;
            for (int k = 0; k < 3; ++k)
                if (cbox.hi[k] - cbox.lo[k] > ext) {
                    ext = cbox.hi[k] - cbox.lo[k];
                    axis = k;
                }
            mid = task.first + task.count / 2;
            // Places only the median and sorts nothing further, which is enough to divide the
            // range.
            std::nth_element(index.begin() + task.first, index.begin() + mid,
                             index.begin() + task.first + task.count, [&](uint32_t a, uint32_t b) {
                                 return Axis(centre[a], axis) < Axis(centre[b], axis);
                             });
        }
        // Neither side may be empty: a child with the whole range would be split again without
        // progress.
        if (mid == task.first || mid == task.first + task.count) mid = task.first + task.count / 2;
        // Children are always neighbours, so first alone locates both, and a count of 0 marks an
        // inner node. Nearest and Occluded rely on both rules.
        const uint32_t left = uint32_t(nodes_.size());
        nodes_[task.node].first = left;
        nodes_[task.node].count = 0;
        nodes_.push_back(BvhNode{});
        nodes_.push_back(BvhNode{});
        tasks.push_back({left, task.first, mid - task.first, task.depth + 1});
        tasks.push_back({left + 1, mid, task.first + task.count - mid, task.depth + 1});
    }

    // The triangles in leaf order.
    std::vector<TriGeom> g(n);
    std::vector<TriShade> s(n);
    // Both arrays take the same permutation, so a leaf's range and a hit's index apply to either.
    for (uint32_t i = 0; i < n; ++i) {
        g[i] = geom_[index[i]];
        s[i] = shade_[index[i]];
    }
    geom_.swap(g);
    shade_.swap(s);
}

// Walks the tree nearer child first, so that an early hit rules out much of the rest. Returns the
// index of the face or -1; t, u and v are meaningful only with a hit.
int PhotoScene::Nearest(const Vec3& origin, const Vec3& dir, float tMin, float tMax, float* t,
                        float* u, float* v) const {
    if (nodes_.empty()) return -1;
    const Ray ray(origin, dir);
    if (EnterBox(nodes_[0], ray, tMin, tMax) == kInf) return -1;
    uint32_t stack[kStackSize];
    int top = 0;
    uint32_t node = 0;
    int best = -1;
    float bestT = tMax;
    // Evaluated afresh at each test, since the limit moves with the best hit. It lies slightly
    // beyond that hit so that a coplanar face given later is still found.
    const auto reach = [&] { return best < 0 ? tMax : std::min(CoplanarReach(bestT), tMax); };
    for (;;) {
        const BvhNode& n = nodes_[node];
        if (n.count) {
            for (uint32_t i = n.first; i < n.first + n.count; ++i) {
                float ht, hu, hv;
                if (!HitTriangle(geom_[i], ray, tMin, reach(), &ht, &hu, &hv)) continue;
                // Beyond the best by rounding only: the later face of the two covers.
                if (best >= 0 && ht >= bestT * (1.0f - kCoplanarShare) &&
                    shade_[i].order < shade_[size_t(best)].order)
                    continue;
                // With a best of order 5 at 10, a face of order 7 at 10.0001 replaces it, so bestT
                // may grow slightly; one of order 3 at 9.9999 was passed over above.
                bestT = ht;
                best = int(i);
                *u = hu;
                *v = hv;
            }
        } else {
            uint32_t a = n.first, b = n.first + 1;
            float ta = EnterBox(nodes_[a], ray, tMin, reach());
            float tb = EnterBox(nodes_[b], ray, tMin, reach());
            if (tb < ta) {
                std::swap(a, b);
                std::swap(ta, tb);
            }
            // After the swap ta is the smaller, so infinity here means that both children are
            // missed.
            if (ta != kInf) {
                if (tb != kInf) stack[top++] = b;
                node = a;
                continue;
            }
        }
        // The next node on the stack that the ray can still reach before the best hit.
        for (;;) {
            if (top == 0) {
                if (best >= 0) *t = bestT;
                return best;
            }
            // The box is tested again because the best hit may have come closer since the node was
            // put aside.
            node = stack[--top];
            if (EnterBox(nodes_[node], ray, tMin, reach()) != kInf) break;
        }
    }
}

// Any hit settles the question, so the walk keeps no order and stops at the first. Textures are
// not consulted: a face with a transparent image still casts a full shadow.
bool PhotoScene::Occluded(const Vec3& origin, const Vec3& dir, float tMin, float tMax) const {
    if (nodes_.empty()) return false;
    const Ray ray(origin, dir);
    uint32_t stack[kStackSize];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const BvhNode& n = nodes_[stack[--top]];
        if (EnterBox(n, ray, tMin, tMax) == kInf) continue;
        if (n.count) {
            for (uint32_t i = n.first; i < n.first + n.count; ++i) {
                float ht, hu, hv;
                if (HitTriangle(geom_[i], ray, tMin, tMax, &ht, &hu, &hv)) return true;
            }
        } else {
            // Children are pushed untested; their boxes are checked when they are taken off.
            stack[top++] = n.first + 1;
            stack[top++] = n.first;
        }
    }
    return false;
}

// Gives the colour seen along dir as a COLORREF, red in the lowest byte. The direction may have
// any length, as the hit point is found with the same scale.
uint32_t PhotoScene::Shade(const Camera& camera, const Vec3& dir) const {
    float t = 0, u = 0, v = 0;
    const int hit = Nearest(camera.eye, dir, 0.0f, kInf, &t, &u, &v);
    if (hit < 0) return camera.background;
    const TriShade& s = shade_[size_t(hit)];
    const Vec3 p = camera.eye + dir * t;
    // Both sides are lit alike: the normal of the side the eye sees.
    Vec3 n = s.normal;
    // Occlusion depends on this as well: the shadow ray starts off the surface on the side of n.
    if (Dot(n, dir) > 0) n = n * -1.0f;

    float col[3] = {float(s.colour & 0xFF), float((s.colour >> 8) & 0xFF),
                    float((s.colour >> 16) & 0xFF)};
    // BuildHierarchy has replaced ranks outside the table by -1, so the index needs no further
    // check.
    if (s.texture >= 0) {
        if (const TgaImage* img = textures_[size_t(s.texture)].image.get()) {
            const float w0 = 1.0f - u - v;
            float tu = w0 * s.uv[0][0] + u * s.uv[1][0] + v * s.uv[2][0];
            float tv = w0 * s.uv[0][1] + u * s.uv[1][1] + v * s.uv[2][1];
            // Tiles repeat: only the fraction counts.
            tu -= std::floor(tu);
            tv -= std::floor(tv);
            if (!std::isfinite(tu)) tu = 0;
            if (!std::isfinite(tv)) tv = 0;
            // The clamp matters at the upper edge: a coordinate just below 0 can round to a
            // fraction of exactly 1, which at width 256 would give column 256.
            const int x = std::clamp(int(tu * float(img->width)), 0, img->width - 1);
            const int y = std::clamp(int(tv * float(img->height)), 0, img->height - 1);
            const uint32_t texel = img->texels[size_t(y) * size_t(img->width) + size_t(x)];
            // Texels hold red in bits 16 to 23, a COLORREF holds it in the lowest byte, so the
            // channels are picked in the opposite order.
            const float tc[3] = {float((texel >> 16) & 0xFF), float((texel >> 8) & 0xFF),
                                 float(texel & 0xFF)};
            const float a = img->alpha ? float(texel >> 24) / 255.0f : 1.0f;
            for (int k = 0; k < 3; ++k)
                col[k] = col[k] * (1.0f - a) + tc[k] * a;
        }
    }

    float light[3] = {camera.ambient.x, camera.ambient.y, camera.ambient.z};
    // Grows with the coordinates because float spacing does: with a largest coordinate of 9 the
    // offset is 0.001. Without it a face could shadow itself through rounding.
    const float eps = 1e-4f * (1.0f + std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
    const Vec3 start = p + n * eps;
    for (const Light& l : lights_) {
        Vec3 dirTo;
        float dist = kInf;
        if (l.kind == kPhotoLightSun) {
            dirTo = l.direction;
        } else {
            const Vec3 d = l.position - p;
            dist = Length(d);
            // A lamp exactly on the point has no direction to light from.
            if (!(dist > 0.0f)) continue;
            dirTo = d * (1.0f / dist);
            if (l.kind == kPhotoLightSpot && Dot(dirTo * -1.0f, l.direction) < l.cosCone) continue;
        }
        const float ndotl = Dot(n, dirTo);
        // The cheap tests come first, so a shadow ray is traced only for a light that would add
        // something.
        if (!(ndotl > 0.0f)) continue;
        // The ray stops short of the lamp, so faces behind it or right at its position cast no
        // shadow here.
        if (camera.shadows && Occluded(start, dirTo, 0.0f, dist == kInf ? kInf : dist - eps))
            continue;
        light[0] += l.colour.x * ndotl;
        light[1] += l.colour.y * ndotl;
        light[2] += l.colour.z * ndotl;
    }
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        // Light may add up to more than 1, so the result is limited: 200 x 1.5 gives 255. The half
        // rounds to the nearest value, and a NaN fails both comparisons and becomes 0.
        const float c = col[k] * light[k] + 0.5f;
        const uint32_t b = c >= 255.0f ? 255u : c > 0.0f ? uint32_t(c) : 0u;
        out |= b << (8 * k);
    }
    return out;
}

// Fills rows from the top, 24 bits per pixel, and returns how many are finished; the rows after
// them are left untouched. The count does not say whether stop or escape ended the work.
int RenderRows(const PhotoScene& scene, const Camera& camera, int width, int height, uint8_t* rows,
               size_t stride, const RenderControl& control) {
    const float invW = 2.0f / float(width), invH = 2.0f / float(height);
    int done = 0;
    for (int y = 0; y < height; ++y) {
        // Looked at once per row, so a row is either complete or not begun. Relaxed order suffices
        // because the flags announce no other data.
        if (control.stop.load(std::memory_order_relaxed) ||
            control.escape.load(std::memory_order_relaxed))
            break;
        // Rays pass through pixel centres: for a height of 4, sy runs 0.75, 0.25, -0.25, -0.75
        // from the top row down.
        const float sy = 1.0f - (float(y) + 0.5f) * invH;
        const Vec3 rowDir = camera.forward + camera.up * sy;
        const standin::ViewWindow& w = camera.window;
        // Shows expects view-plane coordinates, so sx and sy are converted with the window's
        // middle and half sizes.
        const float ty = w.cy + sy * w.halfHeight;
        uint8_t* out = rows + size_t(y) * stride;
        for (int x = 0; x < width; ++x, out += 3) {
            const float sx = (float(x) + 0.5f) * invW - 1.0f;
            const uint32_t c = w.Shows(w.cx + sx * w.halfWidth, ty)
                                   ? scene.Shade(camera, rowDir + camera.right * sx)
                                   : camera.background;
            // Bytes go out blue, green, red, the order of 24-bit bitmaps.
            out[0] = uint8_t(c >> 16);
            out[1] = uint8_t(c >> 8);
            out[2] = uint8_t(c);
        }
        ++done;
        // Runs on the rendering thread after each row, so a slow observer delays the picture.
        if (g_rowObserver) g_rowObserver(done);
    }
    return done;
}

// Replaces the previous observer; null switches the calls off.
void SetRowObserver(void (*observer)(int rowsDone)) {
    g_rowObserver = observer;
}

} // namespace okr
