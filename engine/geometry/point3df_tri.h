// Float space points (POINT3DF, members declared in floatvec.h), the float triangle, and the
// triangulation of a face with holes given in space: the face is turned into its own plane,
// triangulated there and the triangles are turned back.
#pragma once

#include "engine/geometry/floatvec.h"

#include <cstdint>

struct LIST;
struct VLIST;
struct POINT3D;

#pragma pack(push, 1)

struct TRIANGLE3DF {
    POINT3DF p[3];

    void Set(const POINT3DF* a, const POINT3DF* b, const POINT3DF* c);
    void Copy(const TRIANGLE3DF* src);
    void SetFromPoint3D(const POINT3D* a, const POINT3D* b, const POINT3D* c);
    // The plane corners at height z, turned by (az, ax) as POINT3DF::Tab_FromPlan2DF does.
    void FromPlan2DF(const POINT2DF* a, const POINT2DF* b, const POINT2DF* c, float z, double az,
                     double ax);
    // Turns the triangle horizontal about its negated normal, in place.
    void SetHorizontal(double* az, double* ax);
};

#pragma pack(pop)

static_assert(sizeof(TRIANGLE3DF) == 36);

// Appends the triangles of a face (VLIST of POINT3DF rings: cluster 0 the outline, further
// clusters holes) to a LIST of TRIANGLE3DF. Mode 0 is a fan over the outline; other modes
// triangulate the face with its holes in its own plane. Triangles with two equal corners are
// then removed from the whole list. 0 when the outline has fewer than 3 points (or memory
// runs out), else 1.
int POINT3DF_TriangulatePolygon(const VLIST* face, LIST* triangles, int mode);
