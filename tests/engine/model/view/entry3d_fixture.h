// 3D stores for the view tests: a store made as the scene's 3D store (with its navigation
// record), parts added the way the 3D builders add them (one face polygon with its 3D points
// and its normal), boxes of six faces, and a perspective camera placed by its eye.
//
// Faces are wound so that their corner normal points into the solid they bound: a face is
// seen from its front when the eye lies on the side its normal points away from.
#pragma once

#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/geometry/geomath.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace e3d {

using Points3D = std::vector<POINT3D>;

inline POINT3D P(int32_t x, int32_t y, int32_t z) {
    return POINT3D{x, y, z, 0};
}

// A part record as the builders start one: no flags, no drawing, no link, no texture.
inline ENTRY3DPART NewPart(int32_t flags = 0) {
    return scene2d_detail::NewPart3D(flags);
}

// A face polygon (type 0) filled with a colour, colour class 3.
inline DRAWPRIM FacePrimitive(COLORREF colour, uint8_t type = primkind::kPolygon) {
    DRAWPRIM d;
    d.Init(type);
    d.colourClass = 3;
    d.baseClass = 3;
    d.SetPenAndBrush(0, 0, 0, colour);
    return d;
}

// The normal the views expect of a face: its corner normal, negated for a mirrored part,
// made unit length.
inline POINT3DD FaceNormal(const Points3D& pts, int32_t flags) {
    POINT3DD n{1, 0, 0};
    if (pts.size() >= 3)
        POINT3D::Polygon_GetCornerNormal(pts.data(), int(pts.size()),
                                         (flags & kPartMirrored) ? 1 : 0, &n);
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0) n = POINT3DD{n.x / l, n.y / l, n.z / l};
    return n;
}

// The six faces of the box [lo, hi], each wound so that its normal points inwards: bottom,
// top, front (y = lo.y), back, left (x = lo.x), right.
inline std::vector<Points3D> BoxFaces(const POINT3D& lo, const POINT3D& hi) {
    const int32_t x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    return {
        {P(x0, y0, z0), P(x1, y0, z0), P(x1, y1, z0), P(x0, y1, z0)}, // bottom, normal +z
        {P(x0, y0, z1), P(x0, y1, z1), P(x1, y1, z1), P(x1, y0, z1)}, // top, normal -z
        {P(x0, y0, z0), P(x0, y0, z1), P(x1, y0, z1), P(x1, y0, z0)}, // front, normal +y
        {P(x0, y1, z0), P(x1, y1, z0), P(x1, y1, z1), P(x0, y1, z1)}, // back, normal -y
        {P(x0, y0, z0), P(x0, y1, z0), P(x0, y1, z1), P(x0, y0, z1)}, // left, normal +x
        {P(x1, y0, z0), P(x1, y0, z1), P(x1, y1, z1), P(x1, y1, z0)}, // right, normal -x
    };
}

// A zeroed 3D store created with the 3D store's flags, destroyed at the end of the test.
class Store3DTest : public GeometryTest {
  protected:
    SCENE2D* s = nullptr;

    void SetUp() override {
        GeometryTest::SetUp();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        ASSERT_NE(s, nullptr);
        s->Create(uint16_t(kStore3D | kStoreInteractivity));
        s->unitFactor = 1.0;
    }
    void TearDown() override {
        if (s) {
            s->Destroy();
            std::free(s);
            s = nullptr;
        }
        GeometryTest::TearDown();
    }

    // A new, empty 3D entry.
    void AddEntry() { ASSERT_EQ(s->NewEntry3D(), 1); }

    // Appends to the last 3D entry a part holding one face (a polygon unless given) with its
    // normal; returns the part's index (its store entry).
    int AddFace(const Points3D& pts, COLORREF colour = RGB(200, 40, 40), int32_t flags = 0,
                uint8_t type = primkind::kPolygon) {
        ENTRY3DPART part = NewPart(flags);
        part.normal = FaceNormal(pts, flags);
        EXPECT_EQ(s->AddEntry3DPart(&part, 0), 1);
        const DRAWPRIM d = FacePrimitive(colour, type);
        EXPECT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
        return s->GetEntryNb() - 1;
    }

    // Appends a 3D entry of the box's six faces; returns the rank of the 3D entry.
    int AddBox(const POINT3D& lo, const POINT3D& hi, COLORREF colour = RGB(200, 40, 40)) {
        AddEntry();
        for (const Points3D& f : BoxFaces(lo, hi))
            AddFace(f, colour);
        return s->GetEntry3DNb() - 1;
    }

    // The perspective camera at the eye, turned by h and tilted by v, with the field in
    // degrees; the store is to be projected again.
    void Look(const POINT3D& eye, double h, double v, int fieldDegrees = 60) {
        OBSERVER& o = s->perspective;
        o.flags = 0;
        o.field = fieldDegrees * geom::kPi / 180.0;
        o.h = h;
        o.v = v;
        o.eye = eye;
        o.UpdateTrigAndClipPlanes();
        o.UpdateCameraAxesEye();
        o.UpdateTrigAndClipPlanes();
        s->flags &= ~kStoreParallel;
        s->flags |= kStoreProjectionOld;
    }
    // Looking along +y, level.
    void LookAlongY(int32_t x, int32_t y, int32_t z, int fieldDegrees = 60) {
        Look(P(x, y, z), 0, 0, fieldDegrees);
    }

    // A copy of the part at a store entry index.
    ENTRY3DPART Part(int index) const {
        ENTRY3DPART part;
        std::memcpy(&part, s->parts.items.UseItem(index), sizeof part);
        return part;
    }
    int32_t PartFlags(int index) const { return Part(index).flags; }

    // The draw order as a vector.
    std::vector<int32_t> DrawOrder() const {
        std::vector<int32_t> out;
        for (int i = 0; i < int(s->drawOrder.count); ++i) {
            int32_t v;
            std::memcpy(&v, s->drawOrder.UseItem(i), sizeof v);
            out.push_back(v);
        }
        return out;
    }
};

} // namespace e3d
