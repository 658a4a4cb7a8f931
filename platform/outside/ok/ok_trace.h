// The photo renderer's scene and its ray tracing: triangles checked as they arrive from the
// reader table, a bounding-volume hierarchy over them (binned surface-area split), texture
// images, lights, and the rendering of rows of pixels.
#pragma once

#include "platform/outside/ok/ok.h"
#include "platform/outside/ok/ok_lights.h"
#include "platform/outside/ok/ok_tga.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace okr {

using standin::Light;
using standin::Cross;
using standin::Dot;
using standin::Finite;
using standin::FromArray;
using standin::Length;
using standin::Vec3;

// A triangle as the intersection test wants it: a corner and the two edges from it.
struct TriGeom {
    Vec3 p0, e1, e2;
};
// What shading needs of a triangle.
struct TriShade {
    Vec3 normal;     // unit, from the counter-clockwise corners
    float uv[3][2];  // of the corners
    int32_t texture; // rank in the scene's textures, -1 none
    uint32_t colour; // COLORREF
    uint32_t order;  // rank in the order the table gave the triangles
};

struct BvhNode {
    float lo[3];
    uint32_t first; // interior: the left child (the right one follows); leaf: first triangle
    float hi[3];
    uint32_t count; // triangles of a leaf; 0 for an interior node
};

// One texture record: its image, or none when the file could not be read.
struct Texture {
    std::shared_ptr<const TgaImage> image;
};

// A valid camera made from a view; false when the view cannot make one.
struct Camera {
    Vec3 eye, forward, right, up; // right and up scaled to the half picture at distance 1
    standin::ViewWindow window;   // what the picture shows of the view plane
    uint32_t background = 0;
    Vec3 ambient;
    bool shadows = false;
};
bool MakeCamera(const PHOTOVIEW& view, int width, int height, Camera* camera);

class PhotoScene {
  public:
    // Takes a run of triangles from the table: those with a corner that is not a finite
    // number, or without area, are dropped. False once more than maxTriangles were taken.
    bool AddTriangles(const PHOTOTRIANGLE* triangles, int count, int maxTriangles);
    // Texture ranks outside 0..textures-1 become -1.
    void SetTextures(std::vector<Texture> textures);
    // Lights of an unknown kind or with numbers that mean nothing are dropped; negative
    // colour channels count as 0.
    void SetLights(const PHOTOLAMP* lamps, int count);
    void BuildHierarchy();

    int TriangleCount() const { return int(geom_.size()); }
    int LightCount() const { return int(lights_.size()); }
    const std::vector<BvhNode>& Nodes() const { return nodes_; }

    // The nearest triangle the ray meets between tMin and tMax: its index, t and the
    // barycentric coordinates of the hit; -1 when none. Of triangles met at the same distance
    // within rounding (faces in one plane), the one the table gave last.
    int Nearest(const Vec3& origin, const Vec3& dir, float tMin, float tMax, float* t, float* u,
                float* v) const;
    // Whether any triangle lies on the ray between tMin and tMax.
    bool Occluded(const Vec3& origin, const Vec3& dir, float tMin, float tMax) const;

    // The colour (COLORREF) seen along a primary ray.
    uint32_t Shade(const Camera& camera, const Vec3& dir) const;

  private:
    std::vector<TriGeom> geom_;
    std::vector<TriShade> shade_;
    std::vector<BvhNode> nodes_;
    std::vector<Texture> textures_;
    std::vector<Light> lights_;
};

// Asks a running rendering to end between two rows.
struct RenderControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> escape{false};
};

// Renders width x height pixels into rows of 24-bit BGR from the top (stride bytes apart),
// which hold the background beforehand. Between rows it stops when asked. The rows done.
int RenderRows(const PhotoScene& scene, const Camera& camera, int width, int height, uint8_t* rows,
               size_t stride, const RenderControl& control);

// Tests only: called after every row rendered with the number of rows done.
void SetRowObserver(void (*observer)(int rowsDone));

} // namespace okr
