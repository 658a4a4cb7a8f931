// The interactive renderer's drawing: a scene's triangles, lights and textures as read from
// the reader table, drawn by a perspective camera into a picture with a depth buffer.
//
// Triangles are clipped against a near plane in front of the eye, projected, and filled over
// their bounding box with edge functions stepped from pixel to pixel; depth and texture
// coordinates are interpolated in 1/z, so both are right in perspective. Both sides of every
// face are drawn, each lit as the side the eye sees; of faces in one plane the one drawn later
// covers. Lighting is Lambert without fall-off: once per triangle from its face normal (flat),
// or smooth: at each pixel, from the normal interpolated between corner normals averaged over
// the triangles that share the corner's position and bend from the face by less than a crease.
#pragma once

#include "platform/outside/d3/d3_image.h"
#include "platform/outside/ok/ok.h"
#include "platform/outside/ok/ok_lights.h"

#include <cstdint>
#include <vector>

namespace d3r {

using standin::Light;
using standin::MakeLights;
using standin::Cross;
using standin::Dot;
using standin::Finite;
using standin::FromArray;
using standin::Length;
using standin::Vec3;

// What the camera sees from the reading table's view; Make fails for a view that makes no
// camera (a field outside (0, pi), the target on the eye, numbers that are not finite).
struct Camera {
    Vec3 eye, forward, right, up; // unit vectors
    // The part of the view plane at distance 1 the picture shows: its middle and half sizes.
    float centreX = 0, centreY = 0;
    float halfWidth = 1;
    float halfHeight = 1;
    float field = 0; // the view window's field limit (standin::ViewWindow)
    int width = 0, height = 0;
    uint32_t background = 0; // COLORREF
    Vec3 ambient;
    bool gouraud = false;
    bool Make(const PHOTOVIEW& view, int width, int height);
};

struct Triangle {
    Vec3 p[3];
    float uv[3][2];
    const Image* texture; // null: the face colour
    uint32_t colour;      // COLORREF
};

// Takes triangles from the table: those with a corner that is not a finite number, or
// without area, are dropped.
void AddTriangles(const PHOTOTRIANGLE* in, int count, std::vector<Triangle>* out,
                  std::vector<int32_t>* textureRanks);

// A picture: pixels 0x00RRGGBB, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Draws the triangles with the lights (at most the ones given) over the background; the
// picture and depth buffer are sized and filled here, so that a caller may keep them from one
// drawing to the next. Throws std::bad_alloc when the buffers cannot be had.
void Draw(const Camera& camera, const std::vector<Triangle>& triangles,
          const std::vector<Light>& lights, Picture* picture, std::vector<float>* depth);

// A polyline of the overlay in pixels, `width` pixels wide (1 at least), clipped to the
// picture.
void DrawPolyline(Picture* picture, const int32_t* xy, int count, uint32_t colour, int width);

} // namespace d3r
