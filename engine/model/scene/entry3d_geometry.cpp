// Geometry of the 3D parts for the renderers and the views: normals, rings, outlines and
// triangles in metres, renderer vertex data with smoothed normals, the photo lights, the
// store's light and projection mode, and the navigation record's small settings.
//
// Part k of the store is entry k: its layer-0 cluster k holds its primitives, the first being
// its face, and each of those primitives owns the 3D point cluster of the same global index.
#include "engine/draw/light.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/point3df_tri.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

using scene2d_detail::PartPrimitives;
using scene2d_detail::PARTPRIMS;

namespace {

constexpr int16_t kPrimTextured = 0x0080;
constexpr int32_t kPartDrawnAfterSort = 0x00000002;
constexpr int32_t kPartHolesOrConcave = kPartHoles | kPartFaceHoles;
// Doubled like a two-sided face when the caller asks for it.
constexpr int32_t kPartDoubledOnRequest = 0x00000010;
constexpr int kMostFanPoints = 10;
// Subdivision: triangles this large (sum of the squared edges, square metres) stay whole.
constexpr double kHugeTriangle = 3000.0;
constexpr double kEdgeLimit = 1.5;     // metres
constexpr double kFineEdgeLimit = 0.5; // metres, parts of the fine plane mode
// Smoothing: parts whose faces lean less than this (|dot|) share their vertex normals.
constexpr double kSmoothDot = 0.6;
constexpr float kCoincident = 0.0001f; // metres, on each axis
constexpr int kMostCoincident = 10;
constexpr float kSeparator = -32000.0f;
// Photo lights.
constexpr int kDimmed = 0x100;
constexpr int kCeilingLight = 0x200;
constexpr float kCeilingLightLevel = 0.390625f;
constexpr double kCeilingHeightShare = 0.85;
constexpr uint8_t kSunKind = 0;
constexpr int16_t kSecondSun = 3;
constexpr uint8_t kEntryFromObject = 0x0f;

ENTRY3DPART* PartAt(const SCENE2D& s, int part) {
    if (part < 0 || part >= s.parts.items.count) return nullptr;
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(part));
}

// The 3D points of a layer-0 primitive by global index; null and 0 when it has none.
const POINT3D* Points3D(const SCENE2D& s, int global, int* n) {
    *n = 0;
    if (global < 0 || global >= s.points3D0.clusters.count) return nullptr;
    int32_t count = 0;
    auto* p = static_cast<const POINT3D*>(s.points3D0.UseCluster(global, &count));
    if (!p || count <= 0) return nullptr;
    *n = count;
    return p;
}

// The part's face: its first primitive when that is a face polygon with points.
const POINT3D* FacePoints(const SCENE2D& s, int part, int* n) {
    *n = 0;
    const PARTPRIMS pp = PartPrimitives(s, part);
    if (pp.count <= 0 || pp.prims[0].type != primkind::kPolygon) return nullptr;
    return Points3D(s, pp.first, n);
}

// Millimetres to metres in double, so that whole millimetres give the nearest float.
double MetresPerUnit(const SCENE2D& s) {
    return 0.001 * s.unitFactor;
}

POINT3DF ToMetres(const POINT3D& p, double f) {
    return POINT3DF{float(double(p.x) * f), float(double(p.y) * f), float(double(p.z) * f)};
}

bool SameXYZ(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameF(const POINT3DF& a, const POINT3DF& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SharesPoint(const POINT3D* a, int na, const POINT3D* b, int nb) {
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (SameXYZ(a[i], b[j])) return true;
    return false;
}

// Appends one ring (reversed for a mirrored part) in metres with its descriptor.
bool AddRing(LIST* rings, LIST* points, const POINT3D* pts, int n, bool reversed, double f) {
    const INDEX d{points->count, n};
    auto* out = static_cast<POINT3DF*>(points->NewItems(n));
    if (!out) return false;
    for (int i = 0; i < n; ++i)
        out[i] = ToMetres(pts[reversed ? n - 1 - i : i], f);
    if (!rings->AddItem(&d)) {
        points->SetNb(d.first, nullptr);
        return false;
    }
    return true;
}

double Squared(const POINT3DF& a, const POINT3DF& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The splits still allowed to the entry whose renderer vertices are being built; -1 when no
// entry is (a part triangulated on its own is split in full). A damaged file can give an entry
// hundreds of faces tens of metres wide, each split into hundreds of pieces: a million
// vertices, every one smoothed again at each rebuild. A sound entry needs a few thousand splits
// (a face of 20 m by 20 m takes about 700; the largest kitchens' entries about 5600).
thread_local int splitsLeft = -1;
constexpr int kMostSplitsPerEntry = 16384;

// Splits every triangle whose longest edge exceeds the limit, pass after pass, until a pass
// splits none. The two halves keep the triangle's winding: the first takes the midpoint in
// place of the edge's end, the second in place of its start. Once the entry's splits are
// spent, the triangles left stay whole. 0 when the list cannot grow.
int Subdivide(LIST* triangles, double limit) {
    const double limit2 = limit * limit;
    for (bool split = true; split;) {
        split = false;
        const int n = triangles->count;
        for (int i = 0; i < n && splitsLeft != 0; ++i) {
            TRIANGLE3DF t;
            std::memcpy(&t, triangles->UseItem(i), sizeof t);
            const double e[3] = {Squared(t.p[0], t.p[1]), Squared(t.p[1], t.p[2]),
                                 Squared(t.p[2], t.p[0])};
            // A corner that is not a number never comes under the limit: it is left whole.
            if (!(e[0] + e[1] + e[2] < kHugeTriangle)) continue;
            int k = 0;
            if (e[1] > e[k]) k = 1;
            if (e[2] > e[k]) k = 2;
            if (e[k] <= limit2) continue;
            const POINT3DF& a = t.p[k];
            const POINT3DF& b = t.p[(k + 1) % 3];
            const POINT3DF m{float((double(a.x) + b.x) / 2), float((double(a.y) + b.y) / 2),
                             float((double(a.z) + b.z) / 2)};
            TRIANGLE3DF first = t, second = t;
            first.p[(k + 1) % 3] = m;
            second.p[k] = m;
            if (!triangles->AddItem(&second)) return 0;
            std::memcpy(triangles->UseItem(i), &first, sizeof first);
            if (splitsLeft > 0) --splitsLeft;
            split = true;
        }
    }
    return 1;
}

// A part whose renderer cluster stays empty: a catalogue face without finish that is not a
// decor part, a part shown only in elevation or drawn after the sort, a light, a part without
// a face or whose face has fewer than 3 points.
bool HasNoRendererData(const SCENE2D& s, int part, const ENTRY3DPART& p) {
    if (p.flags & (kPartDrawnAfterSort | kPartLight)) return true;
    const PARTPRIMS pp = PartPrimitives(s, part);
    if (pp.count <= 0 || pp.prims[0].type != primkind::kPolygon) return true;
    const DRAWPRIM& face = pp.prims[0];
    if (p.drawing != -1 && face.baseClass == 0 && face.value == -1 && !(p.flags & kPartDecor))
        return true;
    int n = 0;
    Points3D(s, pp.first, &n);
    return n < 3;
}

// One vertex of another smooth part lying where a vertex is.
struct COINCIDENT {
    int part;
    int vertex;
};

// The smooth parts of a group.
struct GROUPPARTS {
    const int32_t* parts;
    int count;
};

double Dot(const POINT3DD& a, const POINT3DD& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Coincident(const float* w, const float* point) {
    return std::fabs(w[0] - point[0]) <= kCoincident && std::fabs(w[1] - point[1]) <= kCoincident &&
           std::fabs(w[2] - point[2]) <= kCoincident;
}

// The vertices of a group's smooth parts sorted by the grid cell they lie in, then by part and
// vertex: the vertices within kCoincident of a point lie in its cell or the 26 around it, so
// that they are found in a few short runs rather than by a look at every vertex of the group
// (an object of many coincident faces made every rebuild of it cost the square of its
// vertices). Cells are ten times the tolerance, so that two coincident vertices' cells are
// never more than one apart whatever the rounding; the cells of far values are held at a
// bound, which keeps that true. A vertex that is no number coincides with none. The positions
// and the parts' normals are copied in, so that a look at a candidate reads no store.
class COINCIDENCEGRID {
  public:
    COINCIDENCEGRID(const SCENE2D& s, const GROUPPARTS& group) : group_(group) {
        normals_.reserve(size_t(group.count));
        for (int g = 0; g < group.count; ++g) {
            const ENTRY3DPART* part = PartAt(s, group.parts[g]);
            normals_.push_back(part ? part->normal : POINT3DD{0, 0, 0});
            float* v = nullptr;
            int n = 0;
            if (part) s.UsePartVertices(group.parts[g], &v, nullptr, &n);
            for (int j = 0; j < n; ++j) {
                VERTEX x{{}, g, j, {v[3 * j], v[3 * j + 1], v[3 * j + 2]}, 0};
                if (CellOf(x.at, x.cell)) vertices_.push_back(x);
            }
        }
        std::sort(vertices_.begin(), vertices_.end(), [](const VERTEX& a, const VERTEX& b) {
            return std::tie(a.cell[0], a.cell[1], a.cell[2], a.g, a.j) <
                   std::tie(b.cell[0], b.cell[1], b.cell[2], b.g, b.j);
        });
        // Where each vertex's part ends in its cell: a part whose face does not lean on the
        // point's is passed over whole, however many of its vertices the cell holds. And where
        // each cell's vertices lie, found by a look-up rather than a search of all of them.
        cells_.reserve(vertices_.size());
        for (size_t i = vertices_.size(); i-- > 0;) {
            const VERTEX& v = vertices_[i];
            const bool sameCell = i + 1 < vertices_.size() && SameCell(vertices_[i + 1], v);
            vertices_[i].partEnd =
                sameCell && vertices_[i + 1].g == v.g ? vertices_[i + 1].partEnd : int32_t(i + 1);
            auto& range = cells_[CELL{v.cell[0], v.cell[1], v.cell[2]}];
            if (!sameCell) range.second = uint32_t(i + 1);
            range.first = uint32_t(i);
        }
    }

    // Up to kMostCoincident vertices, over the group's smooth parts whose face leans on this
    // part's by |dot| >= kSmoothDot, that lie within kCoincident of the point on each axis, in
    // the order of the parts and of their vertices (this part's own included). Their number.
    int Find(const POINT3DD& normal, const float* point, COINCIDENT* out) const {
        int32_t at[3];
        if (!CellOf(point, at)) return 0;
        // The runs of the cells around the point, each in the order of parts and vertices,
        // merged in that order. The vertices of a part mostly follow one another in one cell:
        // the cells looked up for the last point serve the next one in the same cell.
        if (nCellRuns_ < 0 || at[0] != cellAt_[0] || at[1] != cellAt_[1] || at[2] != cellAt_[2]) {
            nCellRuns_ = 0;
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dz = -1; dz <= 1; ++dz) {
                        const auto cell = cells_.find(CELL{at[0] + dx, at[1] + dy, at[2] + dz});
                        if (cell != cells_.end())
                            cellRuns_[nCellRuns_++] = RUN{vertices_.data() + cell->second.first,
                                                          vertices_.data() + cell->second.second};
                    }
            std::copy(at, at + 3, cellAt_);
        }
        RUN runs[27];
        const int nRuns = nCellRuns_;
        std::copy(cellRuns_, cellRuns_ + nRuns, runs);
        int found = 0;
        // A damaged shape can heap thousands of vertices of leaning faces within a few cells
        // without their being within the tolerance of one another: the look stops after so
        // many, so that a rebuild never costs the square of its vertices. A sound shape puts
        // a few dozen around a point at most (the pole of a fine sphere).
        for (int looked = 0; found < kMostCoincident && looked < kMostLooked; ++looked) {
            RUN* first = nullptr;
            for (int r = 0; r < nRuns; ++r)
                if (runs[r].next != runs[r].end &&
                    (!first || std::tie(runs[r].next->g, runs[r].next->j) <
                                   std::tie(first->next->g, first->next->j)))
                    first = &runs[r];
            if (!first) break;
            const VERTEX& c = *first->next++;
            if (std::fabs(Dot(normals_[size_t(c.g)], normal)) < kSmoothDot) {
                first->next = vertices_.data() + c.partEnd;
                continue;
            }
            if (Coincident(c.at, point)) out[found++] = COINCIDENT{group_.parts[c.g], c.j};
        }
        return found;
    }

  private:
    struct VERTEX {
        int32_t cell[3];
        int32_t g; // the part's place in the group
        int32_t j; // the vertex's place in its part
        float at[3];
        int32_t partEnd; // the place after the last vertex of the same part and cell
    };
    struct RUN {
        const VERTEX* next;
        const VERTEX* end;
    };
    struct CELL {
        int32_t x, y, z;
        bool operator==(const CELL& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CELLHASH {
        size_t operator()(const CELL& c) const {
            uint64_t h = uint64_t(uint32_t(c.x)) * 0x9E3779B97F4A7C15ull;
            h ^= uint64_t(uint32_t(c.y)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= uint64_t(uint32_t(c.z)) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    static bool SameCell(const VERTEX& a, const VERTEX& b) {
        return a.cell[0] == b.cell[0] && a.cell[1] == b.cell[1] && a.cell[2] == b.cell[2];
    }
    static constexpr double kCell = 10.0 * double(kCoincident);
    static constexpr int kMostLooked = 512;          // vertices looked at around a point
    static constexpr double kFarCell = 1073741824.0; // 2^30 cells: a thousand kilometres

    static bool CellOf(const float* p, int32_t* cell) {
        for (int a = 0; a < 3; ++a) {
            if (std::isnan(p[a])) return false;
            cell[a] = int32_t(std::clamp(std::floor(double(p[a]) / kCell), -kFarCell, kFarCell));
        }
        return true;
    }

    const GROUPPARTS& group_;
    std::vector<POINT3DD> normals_;
    std::vector<VERTEX> vertices_;
    std::unordered_map<CELL, std::pair<uint32_t, uint32_t>, CELLHASH> cells_; // first, end
    // The cells around the last point looked for (none yet: -1).
    mutable int32_t cellAt_[3] = {0, 0, 0};
    mutable RUN cellRuns_[27] = {};
    mutable int nCellRuns_ = -1;
};

bool IsZero(const float* v) {
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

void SetFloats(float* out, double x, double y, double z) {
    out[0] = float(x);
    out[1] = float(y);
    out[2] = float(z);
}

// The vertex normals of one smooth part of a group that are still zero.
void SmoothPart(const SCENE2D& s, const COINCIDENCEGRID& grid, int part) {
    const ENTRY3DPART* p = PartAt(s, part);
    float* vertices = nullptr;
    float* normals = nullptr;
    int n = 0;
    s.UsePartVertices(part, &vertices, &normals, &n);
    if (!p || n <= 0) return;
    const POINT3DD own = p->normal;
    for (int i = 0; i < n; ++i) {
        if (!IsZero(normals + 3 * i)) continue;
        COINCIDENT hits[kMostCoincident];
        const int found = grid.Find(own, vertices + 3 * i, hits);
        POINT3DD sum{0, 0, 0};
        for (int h = 0; h < found; ++h) {
            const ENTRY3DPART* q = PartAt(s, hits[h].part);
            int count = 0;
            s.UsePartVertices(hits[h].part, nullptr, nullptr, &count);
            // Larger parts weigh more; faces that point apart add their normal turned round.
            double w = double(count) - 2.0;
            if (Dot(q->normal, own) < 0) w = -w;
            sum.x -= w * q->normal.x;
            sum.y -= w * q->normal.y;
            sum.z -= w * q->normal.z;
        }
        if (sum.GetLength() < 1e-6)
            sum = own;
        else
            sum.Normalize();
        SetFloats(normals + 3 * i, sum.x, sum.y, sum.z);
        for (int h = 0; h < found; ++h) {
            if (hits[h].part == part) continue;
            float* other = nullptr;
            int count = 0;
            s.UsePartVertices(hits[h].part, nullptr, &other, &count);
            if (other && hits[h].vertex < count)
                SetFloats(other + 3 * hits[h].vertex, sum.x, sum.y, sum.z);
        }
    }
}

} // namespace

int SCENE2D::CountDecorPrimitives() const {
    const auto* prims = static_cast<const DRAWPRIM*>(layer0.items.UseItems());
    int n = 0;
    for (int i = 0; prims && i < layer0.items.count; ++i)
        if ((prims[i].flags & kPrimTextured) && prims[i].value != -1) ++n;
    return n;
}

int SCENE2D::GetPartRingsInMetres(int part, LIST* rings, LIST* points) {
    if (!rings || !points || rings->itemSize != int(sizeof(INDEX)) ||
        points->itemSize != int(sizeof(POINT3DF)))
        return 0;
    rings->Clear();
    points->Clear();
    ENTRY3DPART* p = PartAt(*this, part);
    int n = 0;
    const POINT3D* face = FacePoints(*this, part, &n);
    if (!p || !face) return 0;
    const bool mirrored = (p->flags & kPartMirrored) != 0;
    const double f = MetresPerUnit(*this);
    bool ok = true;
    if (POINT3D::Tab_GetSecondRingStart(face, n) < 0) {
        ok = AddRing(rings, points, face, n, mirrored, f);
        // The holes follow the face; one that touches the outline at a point would make the
        // rings meet, so it stays out.
        const PARTPRIMS pp = PartPrimitives(*this, part);
        for (int i = 1; ok && i < pp.count && pp.prims[i].type == primkind::kHole; ++i) {
            int m = 0;
            const POINT3D* hole = Points3D(*this, pp.first + i, &m);
            if (!hole || SharesPoint(hole, m, face, n)) continue;
            ok = AddRing(rings, points, hole, m, mirrored, f);
        }
    } else {
        ScopedVList split(8, int(sizeof(POINT3D)), kLsPoint3DStep);
        ok = POINT3D_SplitRings(&split.v, face, n) != 0;
        for (int r = 0; ok && r < split.v.clusters.count; ++r) {
            int32_t m = 0;
            auto* ring = static_cast<const POINT3D*>(split.v.UseCluster(r, &m));
            if (ring && m > 0) ok = AddRing(rings, points, ring, m, mirrored, f);
        }
    }
    if (!ok) {
        rings->Clear();
        points->Clear();
        return -1;
    }
    if (rings->count > 1) p->flags |= kPartHoles;
    return rings->count;
}

int SCENE2D::GetPartOutlineInMetres(int part, LIST* points) {
    if (!points || points->itemSize != int(sizeof(POINT3DF))) return 0;
    points->Clear();
    ScopedList rings(8, int(sizeof(INDEX)));
    ScopedList ringPoints(64, int(sizeof(POINT3DF)));
    const int count = GetPartRingsInMetres(part, &rings.l, &ringPoints.l);
    if (count < 0) return -1;
    const auto* all = static_cast<const POINT3DF*>(ringPoints.l.UseItems());
    const auto* d = static_cast<const INDEX*>(rings.l.UseItems());
    for (int r = 0; r < count; ++r) {
        const POINT3DF separator{kSeparator, kSeparator, kSeparator};
        if ((r > 0 && !points->AddItem(&separator)) ||
            !points->AddItems(all + d[r].first, d[r].count)) {
            points->Clear();
            return -1;
        }
    }
    auto* p = static_cast<POINT3DF*>(points->UseItems());
    int n = points->count;
    while (n > 2 && SameF(p[n - 1], p[0]))
        --n;
    int kept = n > 0 ? 1 : 0;
    for (int i = 1; i < n; ++i)
        if (!SameF(p[i], p[kept - 1])) p[kept++] = p[i];
    if (kept < 3) kept = 0;
    points->SetNb(kept, nullptr);
    return kept;
}

int SCENE2D::TriangulatePart(int part, LIST* triangles, int flag) {
    if (!triangles || triangles->itemSize != int(sizeof(TRIANGLE3DF))) return 0;
    triangles->Clear();
    ENTRY3DPART* p = PartAt(*this, part);
    int n = 0;
    const POINT3D* face = FacePoints(*this, part, &n);
    if (!p || !face) return 0;
    bool ok = true;
    if (!(p->flags & kPartHolesOrConcave) && n <= kMostFanPoints) {
        const double f = MetresPerUnit(*this);
        const bool mirrored = (p->flags & kPartMirrored) != 0;
        const POINT3DF p0 = ToMetres(face[0], f);
        for (int k = 0; ok && k + 2 < n; ++k) {
            const POINT3DF a = ToMetres(face[k + 1], f), b = ToMetres(face[k + 2], f);
            TRIANGLE3DF t;
            if (mirrored)
                t.Set(&b, &a, &p0);
            else
                t.Set(&p0, &a, &b);
            ok = triangles->AddItem(&t) != 0;
        }
    } else {
        ScopedList rings(8, int(sizeof(INDEX)));
        ScopedList points(64, int(sizeof(POINT3DF)));
        const int count = GetPartRingsInMetres(part, &rings.l, &points.l);
        ok = count >= 0;
        ScopedVList polygon(8, int(sizeof(POINT3DF)), 16);
        const auto* all = static_cast<const POINT3DF*>(points.l.UseItems());
        const auto* d = static_cast<const INDEX*>(rings.l.UseItems());
        for (int r = 0; ok && r < count; ++r)
            ok = polygon.v.AddCluster(all + d[r].first, d[r].count) != 0;
        // The flag may have been set by the rings just taken.
        const int mode = (p->flags & kPartHoles) ? 1 : 0;
        if (ok && count > 0) POINT3DF_TriangulatePolygon(&polygon.v, triangles, mode);
    }
    const int single = triangles->count;
    const bool twoSided =
        (p->flags & kPartTwoSided) || (flag && (p->flags & kPartDoubledOnRequest));
    for (int i = 0; ok && twoSided && i < single; ++i) {
        TRIANGLE3DF t;
        std::memcpy(&t, triangles->UseItem(i), sizeof t);
        TRIANGLE3DF back;
        back.Set(&t.p[2], &t.p[1], &t.p[0]);
        ok = triangles->AddItem(&back) != 0;
    }
    if (ok) ok = Subdivide(triangles, (p->flags & kPartFinePlane) ? kFineEdgeLimit : kEdgeLimit);
    if (!ok) {
        triangles->Clear();
        return -1;
    }
    return triangles->count;
}

const float* SCENE2D::UsePartTextureUV(int part, int* count) const {
    if (count) *count = 0;
    const ENTRY3DPART* p = PartAt(*this, part);
    if (!p || !(p->flags & kPartTextured)) return nullptr;
    const PARTPRIMS pp = PartPrimitives(*this, part);
    for (int i = 0; i < pp.count; ++i) {
        if (pp.prims[i].type != primkind::kTextureFrame) continue;
        int n = 0;
        const POINT3D* raw = Points3D(*this, pp.first + i, &n);
        // Three (u, v) float pairs fill 24 bytes of the primitive's point items.
        if (!raw || size_t(n) * sizeof(POINT3D) < 6 * sizeof(float)) return nullptr;
        if (count) *count = 3;
        return reinterpret_cast<const float*>(raw);
    }
    return nullptr;
}

int SCENE2D::SetView3DProjectionMode(int mode) {
    if (mode != 1 && mode != 2) return 0;
    const int32_t before = flags;
    if (mode == 1)
        flags |= kStoreParallel;
    else
        flags &= ~kStoreParallel;
    if (flags != before) flags |= kStoreProjectionOld;
    return 1;
}

void SCENE2D::ResetPartsVisibility() {
    auto* p = static_cast<ENTRY3DPART*>(parts.items.UseItems());
    auto* state = static_cast<ENTRYSTATE*>(states.UseItems());
    for (int k = 0; p && k < parts.items.count; ++k) {
        if (!(p[k].flags & (kPartElevationOnly | kPartOverlay))) continue;
        p[k].flags = (p[k].flags & ~(kPartElevationOnly | kPartOverlay)) | kPartTwoSided;
        if (state && k < states.count) state[k].bits &= uint8_t(~kEntryHidden);
    }
}

void SCENE2D::GetPlanDirection(POINT3DD* out, double angle) {
    if (!out) return;
    *out = POINT3DD{std::cos(angle - geom::kPi / 2), std::sin(angle - geom::kPi / 2), 0.0};
}

void SCENE2D::SetLight(const uint8_t* record) {
    if (!record) return;
    LIGHT given;
    std::memcpy(&given, record, sizeof given);
    if (given.horizontal != light.horizontal || given.vertical != light.vertical) {
        flags |= kStoreShadowsOld | kStoreShadowProjectionOld;
        if (UseInteractivity()) MarkInteractivityChanged();
    }
    std::memcpy(&light, record, sizeof light);
    std::memcpy(lightExtra, record + sizeof light, sizeof lightExtra);
}

int SCENE2D::AddPhotoLights(LIST* out) {
    if (!out || out->itemSize != int(sizeof(PHOTOLIGHT))) return 0;
    const double f = MetresPerUnit(*this);
    const auto* state = static_cast<const ENTRYSTATE*>(states.UseItems());
    int added = 0;
    for (int k = 0; k < parts.items.count && k < states.count; ++k) {
        if (state[k].bits & kEntryFromObject) continue;
        const PARTPRIMS pp = PartPrimitives(*this, k);
        for (int i = 0; i < pp.count; ++i) {
            const DRAWPRIM& d = pp.prims[i];
            if (d.type != primkind::kPointLight && d.type != primkind::kOtherLight &&
                d.type != primkind::kSpotLight)
                continue;
            // The position, the target of a spot, then one item of seven light values.
            const int valuesAt = d.type == primkind::kSpotLight ? 2 : 1;
            int n = 0;
            const POINT3D* pts = Points3D(*this, pp.first + i, &n);
            if (!pts || n <= valuesAt) continue;
            PHOTOLIGHT l;
            std::memset(&l, 0, sizeof l);
            l.kind = d.type == primkind::kPointLight ? 1 : d.type == primkind::kOtherLight ? 3 : 2;
            const uint32_t c = d.brush.color;
            l.colour[0] = float(c & 0xff) / 256.0f;
            l.colour[1] = float((c >> 8) & 0xff) / 256.0f;
            l.colour[2] = float((c >> 16) & 0xff) / 256.0f;
            l.percent = uint8_t(d.intensity);
            const POINT3DF at = ToMetres(pts[0], f);
            std::memcpy(l.position, &at, sizeof l.position);
            if (d.type == primkind::kSpotLight) {
                const POINT3DF target = ToMetres(pts[1], f);
                std::memcpy(l.target, &target, sizeof l.target);
            }
            int16_t v[7];
            static_assert(sizeof v == sizeof(POINT3D));
            std::memcpy(v, &pts[valuesAt], sizeof v);
            l.intensity = float(v[0]) / 100.0f;
            l.values[0] = float(v[1]);
            l.values[1] = float(v[2]);
            l.shorts[0] = v[3];
            l.shorts[1] = v[4];
            l.shorts[2] = v[5];
            l.last = v[6];
            if (!out->AddItem(&l)) return added;
            ++added;
        }
    }
    return added;
}

int SCENE2D::BuildPhotoLights(int options, int dimming, int share, int32_t roomHeight) {
    lights.Clear();
    int intensity = light.value1, ambient = light.value2;
    if (options & kDimmed) {
        intensity -= intensity * dimming / 100;
        ambient -= ambient * dimming / 100;
    }
    lightIntensity = float(intensity) / 100.0f;

    POINT3DD sun{std::cos(light.vertical) * std::cos(light.horizontal),
                 std::cos(light.vertical) * std::sin(light.horizontal), std::sin(light.vertical)};
    sun.Normalize();
    const float shares[2] = {float(share) * float(ambient) / 10000.0f,
                             float(100 - share) * float(ambient) / 10000.0f};
    const int16_t lasts[2] = {0, kSecondSun};
    for (int k = 0; k < 2; ++k) {
        PHOTOLIGHT l;
        std::memset(&l, 0, sizeof l);
        l.kind = kSunKind;
        SetFloats(l.target, sun.x, sun.y, sun.z);
        l.colour[0] = l.colour[1] = l.colour[2] = shares[k];
        l.last = lasts[k];
        if (!lights.AddItem(&l)) return lights.count;
    }
    if (options & kCeilingLight) {
        PHOTOLIGHT l;
        std::memset(&l, 0, sizeof l);
        l.kind = 1;
        // Over the middle of what the store holds (the room's walls round the kitchen),
        // wherever the room lies on the plan; at the plan's origin for an empty store.
        const double f = MetresPerUnit(*this);
        BOX3D box;
        if (GetEntries3DBox3D(0, GetEntry3DNb(), &box)) {
            l.position[0] = float((double(box.min.x) + double(box.max.x)) * 0.5 * f);
            l.position[1] = float((double(box.min.y) + double(box.max.y)) * 0.5 * f);
        }
        l.position[2] = float(kCeilingHeightShare * double(roomHeight) * f);
        l.intensity = kCeilingLightLevel;
        l.colour[0] = l.colour[1] = l.colour[2] = kCeilingLightLevel;
        if (!lights.AddItem(&l)) return lights.count;
    }
    AddPhotoLights(&lights);
    return lights.count;
}

int SCENE2D::UsePartVertices(int part, float** first, float** normals, int* count) const {
    if (first) *first = nullptr;
    if (normals) *normals = nullptr;
    if (count) *count = 0;
    const ENTRY3DPART* p = PartAt(*this, part);
    if (!p || part >= vertexBytes.clusters.count) return 0;
    int32_t bytes = 0;
    auto* data = static_cast<uint8_t*>(vertexBytes.UseCluster(part, &bytes));
    const int vertexSize = (p->flags & kPartSmooth) ? 24 : 12;
    const int n = data && bytes > 0 ? bytes / vertexSize : 0;
    if (n <= 0) return 0;
    if (first) *first = reinterpret_cast<float*>(data);
    if (normals) *normals = reinterpret_cast<float*>(data + size_t(n) * 12);
    if (count) *count = n;
    return n;
}

void SCENE2D::ComputePartNormals() {
    auto* p = static_cast<ENTRY3DPART*>(parts.items.UseItems());
    for (int k = 0; p && k < parts.items.count; ++k) {
        int n = 0;
        const POINT3D* face = FacePoints(*this, k, &n);
        if (!face) continue;
        POINT3DD normal;
        POINT3D::Polygon_GetCornerNormal(face, n, (p[k].flags & kPartMirrored) ? 1 : 0, &normal);
        normal.Normalize();
        p[k].normal = normal;
    }
}

int SCENE2D::BuildRendererVertices(int outline) {
    vertexBytes.Clear();
    ScopedList work(64, outline ? int(sizeof(POINT3DF)) : int(sizeof(TRIANGLE3DF)));
    // The splits allowed to each entry, given back to the parts triangulated on their own.
    struct SPLITS {
        ~SPLITS() { splitsLeft = -1; }
    } splitsGivenBack;
    for (int rank = 0; rank < parts.clusters.count; ++rank) {
        INDEX d;
        parts.UseCluster(&d, rank);
        splitsLeft = kMostSplitsPerEntry;
        for (int k = d.first; k < d.first + d.count; ++k) {
            const ENTRY3DPART* p = PartAt(*this, k);
            int vertices = 0;
            if (p && !HasNoRendererData(*this, k, *p)) {
                vertices = outline ? GetPartOutlineInMetres(k, &work.l)
                                   : 3 * TriangulatePart(k, &work.l, 0);
                if (vertices < 0) {
                    vertexBytes.Clear();
                    return 0;
                }
            }
            // The content may have changed the flags; read them again.
            p = PartAt(*this, k);
            const bool smooth = vertices > 0 && (p->flags & kPartSmooth);
            const size_t run = size_t(vertices) * sizeof(POINT3DF);
            auto* out = static_cast<uint8_t*>(vertexBytes.NewCluster(int(smooth ? 2 * run : run)));
            if (!out) {
                vertexBytes.Clear();
                return 0;
            }
            if (run == 0) continue;
            std::memcpy(out, work.l.UseItems(), run);
            if (smooth) std::memset(out + run, 0, run);
        }
        SmoothEntry3DNormals(rank);
    }
    return 1;
}

void SCENE2D::SmoothEntry3DNormals(int rank) {
    if (rank < 0 || rank >= parts.clusters.count || rank >= partGroups.clusters.count) return;
    INDEX span;
    auto* p = static_cast<const ENTRY3DPART*>(parts.UseCluster(&span, rank));
    int32_t groupCount = 0;
    auto* groups = static_cast<const PARTGROUP*>(partGroups.UseCluster(rank, &groupCount));
    if (!p || !groups || span.count <= 0) return;
    ScopedList members(16, int(sizeof(int32_t)));
    // A damaged file can list one drawing's group thousands of times: a group of a drawing
    // already smoothed has the same parts and finds nothing left to do, so it is passed over.
    std::vector<int32_t> done;
    for (int g = 0; g < groupCount; ++g) {
        const int32_t drawing = groups[g].drawing;
        if (std::find(done.begin(), done.end(), drawing) != done.end()) continue;
        done.push_back(drawing);
        // The group's parts are those of the entry drawn from its drawing; only the smooth
        // ones with vertex data take part.
        members.l.Clear();
        for (int i = 0; i < span.count; ++i) {
            const int32_t k = span.first + i;
            if (p[i].drawing != groups[g].drawing || !(p[i].flags & kPartSmooth)) continue;
            if (UsePartVertices(k, nullptr, nullptr, nullptr) <= 0) continue;
            if (!members.l.AddItem(&k)) return;
        }
        const GROUPPARTS group{static_cast<const int32_t*>(members.l.UseItems()), members.l.count};
        const COINCIDENCEGRID grid(*this, group);
        for (int m = 0; m < group.count; ++m)
            SmoothPart(*this, grid, group.parts[m]);
    }
}

int SCENE2D::ClearInteractivity() {
    INTERACTIVITY* record = UseInteractivity();
    if (!record) return 0;
    record->Reset();
    return 1;
}

float SCENE2D::SetD3DLine2D_Lines(const POINT* points, int count, float width) {
    INTERACTIVITY* record = UseInteractivity();
    if (!record || !points || count < 2) return 0;
    ScopedList segments(23, 2 * int(sizeof(POINT2D)));
    auto* out = static_cast<POINT2D*>(segments.l.NewItems(count - 1));
    if (!out) return 0;
    for (int i = 1; i < count; ++i) {
        out[2 * (i - 1)] = POINT2D{points[i - 1].x, points[i - 1].y};
        out[2 * (i - 1) + 1] = POINT2D{points[i].x, points[i].y};
    }
    if (!record->overlayLines.SetItems(segments.l.UseItems(), count - 1)) return 0;
    record->lineWidth = width;
    return width;
}
