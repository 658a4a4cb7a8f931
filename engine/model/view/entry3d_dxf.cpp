// The faces of 3D entries written as DXF closed 3D polylines: one polyline per part whose
// face (its first primitive) has 3 points or more, through all the face's stored points (a
// face with holes is one polyline through all its rings).
#include "engine/base/file.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/entry3d_dxf.h"

#include <charconv>
#include <cstdio>

using namespace scene2d_detail;

namespace {

// A coordinate as "%lf" writes it in the C locale: six decimals, a point whatever the
// process's locale.
bool FormatCoordinate(int32_t value, char* out, size_t size) {
    const std::to_chars_result r =
        std::to_chars(out, out + size - 1, double(value), std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return false;
    *r.ptr = 0;
    return true;
}

bool WriteFace(HFILE file, const POINT3D* points, int count) {
    if (!FL9(file, "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n 70\r\n9")) return false;
    for (int i = 0; i < count; ++i) {
        const POINT3D p = points[i];
        char x[48], y[48], z[48];
        if (!FormatCoordinate(p.x, x, sizeof x) || !FormatCoordinate(p.y, y, sizeof y) ||
            !FormatCoordinate(p.z, z, sizeof z))
            return false;
        char vertex[200];
        std::snprintf(vertex, sizeof vertex,
                      " 10\r\n%s\r\n 20\r\n%s\r\n 30\r\n%s\r\n 42\r\n0\r\n 70\r\n32", x, y, z);
        if (!FL9(file, "  0\r\nVERTEX\r\n  8\r\n0") || !FL9(file, vertex)) return false;
    }
    return FL9(file, "  0\r\nSEQEND") != 0;
}

} // namespace

namespace orvex {

int WriteEntries3DDxf(const SCENE2D* store, int first, int count, HFILE file) {
    if (first < 0 || count < 0 || int64_t(first) + count > store->GetEntry3DNb()) return 0;
    if (count == 0) return 1;
    int32_t firstPart = 0, partCount = 0;
    if (!store->GetEntry3DSpan(first, count, &firstPart, &partCount)) return 0;
    for (int entry = firstPart; entry < firstPart + partCount; ++entry) {
        // Only the part's face is written; its holes, lines and marks are passed over.
        const PARTPRIMS pp = PartPrimitives(*store, entry);
        if (pp.count <= 0 || pp.first >= store->points3D0.clusters.count) continue;
        int32_t n = 0;
        const auto* points = static_cast<const POINT3D*>(store->points3D0.UseCluster(pp.first, &n));
        if (!points || n < 3) continue;
        if (!WriteFace(file, points, n)) return 0;
    }
    return 1;
}

} // namespace orvex
