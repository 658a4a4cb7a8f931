// The walk of one outline against a polygon in space, in plan with heights carried along,
// and the intersection of two faces on the second face's surface built from two walks.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geom_internal.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/polybool.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cmath>

using geom::Between;
using geom::Cross;
using geom::Dot;
using geom::Round;
using geom::SameXY;
using geom::SameXYZ;
using geom::Sign;
using geom::Vec;
using geom::Wide;
using geom::WorkTable;

namespace {

// The plan difference of two points, exact in 64 bits.
inline Vec SubXY(const POINT3D& a, const POINT3D& b) {
    return Vec{int64_t(a.x) - b.x, int64_t(a.y) - b.y};
}

// Place of a new point among the points of a walk, scanning back from the end: before every
// point of a later vertex and every point lying farther out along the same edge; at one plan
// position, before every point above it (below it with reverseZ).
bool LiesFartherOut(const PIECEPOINT3D& s, const PIECEPOINT3D& p, bool reverseZ) {
    // Offsets along one edge share a sign, so one axis settles the order: with s.dx = 10 and p.dx
    // = 4 the new point goes before s. When s.dx is 0 and p.dx is not, both tests fail and s, the
    // vertex's own point, stays ahead.
    if (s.dx != p.dx) return (s.dx > 0 && p.dx < s.dx) || (s.dx < 0 && p.dx > s.dx);
    if (s.dy != p.dy) return (s.dy > 0 && p.dy < s.dy) || (s.dy < 0 && p.dy > s.dy);
    if (s.dx == 0.0 && s.dy == 0.0) return false; // a vertex's own point stays first
    // Equal heights give false in both directions, so a repeated point lands after the one already
    // stored.
    return reverseZ ? p.dz > s.dz : p.dz < s.dz;
}

// Height of P's edge a->b over the plan point (x, y).
double HeightOnEdge(const POINT3D& a, const POINT3D& b, double x, double y) {
    // t is the foot of (x, y) on the edge in plan, as a fraction of its length, and it is not
    // clamped. For a = (0, 0, 0) and b = (10, 0, 20), the point (5, 0) gives t = 0.5 and height
    // 10.
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double l2 = ex * ex + ey * ey;
    // A vertical edge has no single height over its plan point; the start's height is used and a
    // division by zero avoided.
    if (l2 == 0.0) return a.z;
    const double t = ((x - a.x) * ex + (y - a.y) * ey) / l2;
    return a.z + t * (double(b.z) - a.z);
}

} // namespace

// One step of an insertion sort from the back, so the list must already be in order;
// Polygon_CollectPieces ensures this by seeding the vertices by rising index. A list with another
// item size is refused, since the items are read as PIECEPOINT3D.
int PIECEPOINT3D_InsertSorted(LIST* list, const PIECEPOINT3D* point, int reverseZ) {
    if (!list || !point || list->itemSize != int(sizeof(PIECEPOINT3D))) return 0;
    const auto* items = static_cast<const PIECEPOINT3D*>(list->UseItems());
    int pos = list->count;
    while (items && pos > 0) {
        const PIECEPOINT3D& s = items[pos - 1];
        if (point->vertex < s.vertex ||
            (point->vertex == s.vertex && LiesFartherOut(s, *point, reverseZ != 0)))
            --pos;
        else
            break;
    }
    return list->InsertItem(point, pos);
}

// Stopping at the first match matters: crossings on the edge that leaves the vertex carry the same
// index and stand behind its own record, so their marks stay as they are.
void PIECEPOINT3D_SetVertexMark(LIST* list, int vertex, int mark) {
    if (!list || list->itemSize != int(sizeof(PIECEPOINT3D))) return;
    auto* items = static_cast<PIECEPOINT3D*>(list->UseItems());
    for (int i = 0; items && i < list->count; ++i)
        if (items[i].vertex == vertex) {
            items[i].mark = int16_t(mark);
            return;
        }
}

void PIECEPOINT3D_SetVertexHeight(LIST* list, int vertex, double dz) {
    if (!list || list->itemSize != int(sizeof(PIECEPOINT3D))) return;
    auto* items = static_cast<PIECEPOINT3D*>(list->UseItems());
    for (int i = 0; items && i < list->count; ++i)
        if (items[i].vertex == vertex) {
            items[i].dz = dz;
            return;
        }
}

// Cuts Q where it meets P in plan and appends the kept stretches to out, one cluster per piece.
// Meetings are first sorted into a list along Q, then the list is read once with an open or closed
// state. Mode bit 1 keeps what lies inside P, otherwise outside; bit 2 lets the walk begin at a
// Q[0] outside P; bits 8 and 4 let a stretch shared in the same direction open or close a piece. A
// nonzero heightMode takes heights from Q, zero from P. The result is 1 even if nothing was kept.
int POINT3D::Polygon_CollectPieces(const POINT3D* P, int nP, const POINT3D* Q, int nQ, int closedQ,
                                   VLIST* out, int mode, int heightMode) {
    if (!P || !Q || !out || out->items.itemSize != int(sizeof(POINT3D)) || nP < 3 || nQ < 2)
        return 0;
    if (nQ > INT16_MAX) return 0; // vertex indexes are 16-bit
    POINT3DD normal;
    Polygon_GetNormal(P, nP, &normal);

    // P without points repeated in plan, its closing point dropped.
    WorkTable<POINT3D> ring;
    POINT3D* p = ring.Resize(nP);
    if (!p) return 0;
    int m = 0;
    // An edge of P without plan length has no direction to test sides with. Of points stacked in
    // plan the first stays and gives the height.
    for (int k = 0; k < nP; ++k)
        if (m == 0 || !SameXY(P[k], p[m - 1])) p[m++] = P[k];
    while (m > 1 && SameXY(p[m - 1], p[0]))
        --m;

    LIST list;
    list.Create(kPiecePoint3DStep, int(sizeof(PIECEPOINT3D)));
    auto fail = [&]() {
        list.Destroy();
        return 0;
    };
    auto* recs = static_cast<PIECEPOINT3D*>(list.NewItems(nQ));
    if (!recs) return fail();
    for (int i = 0; i < nQ; ++i)
        recs[i] = PIECEPOINT3D{0.0, 0.0, 0.0, int16_t(i), 0};

    // A Q that repeats its first point already holds its closing edge; with the flag left set, the
    // closing point would be appended twice.
    if (closedQ && SameXYZ(Q[nQ - 1], Q[0])) closedQ = 0;
    const int edges = closedQ ? nQ : nQ - 1;
    const int inMark = (mode & 1) ? kMarkIn : kMarkOut;
    // This relies on kMarkIn and kMarkOut being negatives of each other. Swapping them here lets
    // the reading loop below work without knowing which side is kept.
    const int outMark = -inMark;

    // A vertex mark after an edge of zero plan length is also the mark of the vertex before.
    auto setVertex = [&](int i, int mark, double height) {
        // With heights taken from Q the record's dz stays 0, so the vertex keeps its own z;
        // otherwise dz becomes an absolute height on P.
        for (int v = i; v >= 0; --v) {
            PIECEPOINT3D_SetVertexMark(&list, v, mark);
            if (heightMode == 0) PIECEPOINT3D_SetVertexHeight(&list, v, height);
            if (v == 0 || !SameXY(Q[v - 1], Q[v])) break;
        }
    };

    for (int i = 0; i < edges && m >= 2; ++i) {
        const POINT3D& q0 = Q[i];
        const POINT3D& q1 = Q[i + 1 < nQ ? i + 1 : 0];
        if (SameXY(q0, q1)) continue; // no line to meet
        const Vec E = SubXY(q1, q0);
        const double e2 = double(E.x) * E.x + double(E.y) * E.y;
        const double rise = double(q1.z) - q0.z;
        // Where the edge runs against or across P's normal in plan, points stacked at one plan
        // position are ordered from the top down, otherwise from the bottom up.
        const int reverseZ = double(E.x) * normal.x + double(E.y) * normal.y <= 0.0;
        auto side = [&](const POINT3D& pt) { return Sign(Cross(E, SubXY(pt, q0))); };
        auto insert = [&](double dx, double dy, double dz, int mark) {
            const PIECEPOINT3D r{dx, dy, dz, int16_t(i), int16_t(mark)};
            return PIECEPOINT3D_InsertSorted(&list, &r, reverseZ) != 0;
        };
        // Starting from the last vertex makes the first turn of the loop treat P's closing edge.
        int s = side(p[m - 1]);
        for (int k = 0; k < m; ++k) {
            const POINT3D& a = p[k == 0 ? m - 1 : k - 1];
            const POINT3D& b = p[k];
            const int s0 = s;
            s = side(b);
            // A vertex of P on the line of E is handled when it is the end b of its edge, so it is
            // met once per walk round P. The far end of E is left out because it counts as the
            // start of the next edge of Q.
            if (s == 0) {
                const Vec uv = SubXY(b, q0);
                if (Between(uv.x, E.x) && Between(uv.y, E.y) && !(uv.x == E.x && uv.y == E.y)) {
                    const Vec O = SubXY(p[k + 1 < m ? k + 1 : 0], b);
                    if (uv.x == 0 && uv.y == 0) {
                        const Vec I = SubXY(b, a);
                        const int c1 = Sign(Cross(I, E)), c2 = Sign(Cross(O, E));
                        const int turn = Sign(Cross(I, O));
                        int mark;
                        // P is read as running clockwise, its interior on the right. c1 and c2
                        // tell on which side of P's arriving and leaving edge E sets off. With
                        // turn > 0 the interior takes more than half a turn at this corner, so E
                        // is outside if both are positive and inside if either is negative; at
                        // other corners both must be negative for inside. What remains runs along
                        // an edge of P.
                        if (turn > 0)
                            mark = (c1 > 0 && c2 > 0)   ? outMark
                                   : (c1 < 0 || c2 < 0) ? inMark
                                                        : kMarkSameWay;
                        else if (c1 > 0 || c2 > 0)
                            mark = outMark;
                        else if (c1 == 0 || c2 == 0)
                            mark = kMarkSameWay;
                        else
                            mark = inMark;
                        setVertex(i, mark, b.z);
                    } else {
                        // Within E's stretch the leaving edge alone decides: P going off to the
                        // left leaves the rest of E inside, going right or straight back leaves it
                        // outside, and going on ahead makes the two share the stretch.
                        const int ce = Sign(Cross(E, O));
                        const int mark = ce > 0                       ? inMark
                                         : (ce < 0 || Dot(E, O) <= 0) ? outMark
                                                                      : kMarkSameWay;
                        const double frac = (double(uv.x) * E.x + double(uv.y) * E.y) / e2;
                        const double dz = heightMode ? frac * rise : double(b.z);
                        if (!insert(double(uv.x), double(uv.y), dz, mark)) return fail();
                    }
                }
                // The edge of P runs along E's line over Q[i]: a shared stretch begins there.
                if (s0 == 0 && Dot(uv, SubXY(a, q0)) < 0)
                    setVertex(i, kMarkSameWay, HeightOnEdge(a, b, q0.x, q0.y));
            } else if (s == -s0) {
                // s and s0 are opposite and nonzero, so this edge passes right through E's line.
                // The place along E is t = num / den: for E from (0, 0) to (10, 0) and P's edge
                // from (4, 5) to (4, -5), num = -40 and den = -100 give t = 0.4 and dx = 4.
                const Vec A = SubXY(b, a);
                const Wide num = Cross(A, SubXY(q0, a)), den = Cross(E, A);
                // A crossing exactly at Q[i] becomes a mark on the vertex instead of a new record,
                // with the sign of den telling entry from exit. One at the far end fails the open
                // range below and is left to the next edge.
                if (num == 0) {
                    setVertex(i, den > 0 ? inMark : outMark, HeightOnEdge(a, b, q0.x, q0.y));
                } else if ((den > 0 && num > 0 && num < den) || (den < 0 && num < 0 && num > den)) {
                    const double t = double(num) / double(den);
                    const double dx = t * double(E.x), dy = t * double(E.y);
                    const double dz =
                        heightMode ? t * rise : HeightOnEdge(a, b, q0.x + dx, q0.y + dy);
                    if (!insert(dx, dy, dz, kMarkCrossing)) return fail();
                }
            }
        }
    }
    // Q[0] is added again as an offset from the last vertex, behind the crossings of the closing
    // edge, so that a piece reaching the seam can end there.
    if (closedQ) {
        const PIECEPOINT3D r{double(Q[0].x) - Q[nQ - 1].x, double(Q[0].y) - Q[nQ - 1].y,
                             double(Q[0].z) - Q[nQ - 1].z, int16_t(nQ - 1), kMarkPlain};
        if (!PIECEPOINT3D_InsertSorted(&list, &r, 0)) return fail();
    }
    // Fetched again, since the insertions may have moved the items.
    recs = static_cast<PIECEPOINT3D*>(list.UseItems());
    // Marks and crossings tell how the state changes but not how it begins, so an unmarked first
    // vertex is located against P.
    if (recs[0].mark == kMarkPlain) {
        const int where = Polygon_LocatePointXY(p, m, &Q[0], 0);
        if ((where > 0 && (mode & 1)) || (where < 0 && (mode & 2))) {
            recs[0].mark = kMarkIn;
            if (heightMode == 0) {
                // With heights from P, the dz of a marked record is read below as an absolute
                // height, so Q[0] needs its height on P's plane here.
                POINT3D on = Q[0];
                Tab_ProjectOnPlaneAlongAxis(&on, 1, P, 2);
                recs[0].dz = on.z;
            }
        }
    }

    // The kept pieces, one cluster each.
    bool open = false;
    for (int r = 0; r < list.count; ++r) {
        const PIECEPOINT3D rec = static_cast<const PIECEPOINT3D*>(list.UseItems())[r];
        const int mk = rec.mark;
        if (!open) {
            // A crossing opens a piece here and closes one in the branch below, so successive
            // crossings alternate.
            if (!(mk == kMarkIn || mk == kMarkCrossing || (mk == kMarkSameWay && (mode & 8))))
                continue;
            if (!out->NewCluster(0)) return fail();
            open = true;
        } else if (mk == kMarkCrossing || mk == kMarkOut || mk == kMarkOppositeWay ||
                   (mk == kMarkSameWay && (mode & 4))) {
            open = false;
        }
        // The record that closes a piece still gets here and is written as its end point.
        const POINT3D& v = Q[rec.vertex];
        POINT3D w{geom::Add(v.x, Round(rec.dx)), geom::Add(v.y, Round(rec.dy)), 0, 0};
        if (heightMode) {
            w.z = geom::Add(v.z, Round(rec.dz));
        } else if (mk != kMarkPlain) {
            w.z = Round(rec.dz);
        } else {
            // An unmarked vertex has no height on P yet: its z is formed from Q and then moved
            // onto P's plane along z.
            w.z = geom::Add(v.z, Round(rec.dz));
            Tab_ProjectOnPlaneAlongAxis(&w, 1, P, 2);
        }
        if (!out->AddLastItem(&w)) return fail();
    }
    list.Destroy();
    return 1;
}

// Builds the common area from two sets of pieces: B's outline inside A, and A's outline inside B
// with its heights taken from B. The pieces are then chained end to start into rings, one cluster
// each, appended to what out already holds. No overlap gives 1 and no new ring.
int POINT3D::Polygon_Intersection(const POINT3D* a, int na, const POINT3D* b, int nb, VLIST* out) {
    if (!a || !b || !out || out->items.itemSize != int(sizeof(POINT3D))) return 0;
    LIST ca, cb;
    ca.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    cb.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    VLIST t;
    t.Create(8, int(sizeof(POINT3D)), kLsPoint3DStep);
    int ok = Polygon_CopyWithoutRepeats(a, na, &ca) && Polygon_CopyWithoutRepeats(b, nb, &cb);
    bool reversed = false;
    if (ok) {
        auto* pa = static_cast<POINT3D*>(ca.UseItems());
        auto* pb = static_cast<POINT3D*>(cb.UseItems());
        POINT3DD nrm{0.0, 0.0, 0.0};
        Polygon_GetNormal(pb, cb.count, &nrm);
        if (nrm.z > 0.0) {
            PT35(pb, cb.count, pb);
            // The turn is remembered so that finished rings can be given back in B's own
            // direction.
            reversed = true;
        }
        // The walks read touching points for outlines running clockwise in plan: A is
        // turned that way as well (only B's way decides how the rings come out).
        POINT3DD na{0.0, 0.0, 0.0};
        Polygon_GetNormal(pa, ca.count, &na);
        if (na.z > 0.0) PT35(pa, ca.count, pa);
        // Mode 9 takes a stretch shared in the same direction from B and mode 5 drops it from A,
        // so it enters the rings once.
        Polygon_CollectPieces(pa, ca.count, pb, cb.count, 1, &t, 9, 1);
        // A vertical B has no single height over a plan point, so A's outline cannot be carried
        // onto it along z.
        if (nrm.z != 0.0) Polygon_CollectPieces(pb, cb.count, pa, ca.count, 1, &t, 5, 0);
    }
    // Join the pieces into rings.
    while (ok && t.clusters.count > 0) {
        int32_t k = 0;
        const auto* first = static_cast<const POINT3D*>(t.UseCluster(0, &k));
        if (!first || k <= 0) {
            ok = t.RemoveCluster(0);
            continue;
        }
        // Copied, because the cluster it points into is removed before the ring closes.
        const POINT3D start = first[0];
        if (!out->NewCluster(0)) {
            ok = 0;
            break;
        }
        const int ringRank = out->clusters.count - 1;
        int piece = 0;
        for (;;) {
            int32_t n = 0;
            const auto* pts = static_cast<const POINT3D*>(t.UseCluster(piece, &n));
            const POINT3D end = pts[n - 1];
            // Taking the piece out of t uses it up, which is what brings both loops to an end.
            if (!out->AddLastItems(pts, n) || !t.RemoveCluster(piece)) {
                ok = 0;
                break;
            }
            // The two walks round a shared crossing separately, hence the tolerance of 2. Closing
            // is tested in plan, while the next piece has to fit in space. A closed ring keeps its
            // last point, which repeats the first within that tolerance.
            const POINT2D e2{end.x, end.y}, s2{start.x, start.y};
            if (PT26(&e2, &s2, 2)) {
                if (reversed && !out->ReverseCluster(ringRank)) ok = 0;
                break;
            }
            piece = -1;
            for (int c = 0; c < t.clusters.count; ++c) {
                int32_t cn = 0;
                const auto* cp = static_cast<const POINT3D*>(t.UseCluster(c, &cn));
                if (cp && cn > 0 && cp[0].IsNear(&end, 2)) {
                    piece = c;
                    break;
                }
            }
            // A chain without a continuation encloses nothing: its partial ring is dropped and the
            // remaining pieces are still tried.
            if (piece < 0) {
                ok = out->RemoveLastCluster();
                break;
            }
            // The joint point is written once, by the next piece.
            int32_t rn = 0;
            out->UseCluster(ringRank, &rn);
            if (rn > 0 && !out->RemoveItemInCluster(ringRank, rn - 1)) {
                ok = 0;
                break;
            }
        }
    }
    t.Destroy();
    ca.Destroy();
    cb.Destroy();
    return ok ? 1 : 0;
}
