#include "engine/geometry/polybool.h"

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/worktable.h"

#include <algorithm>
#include <cstdint>

using geom::Between;
using geom::Cross;
using geom::Dot;
using geom::Same;
using geom::Sign;
using geom::Sub;
using geom::Vec;
using geom::Wide;
using geom::WorkTable;

namespace {

// A growable scratch array: the first items live in the object itself, so the small rings
// of everyday use need no heap block; beyond that the capacity doubles in a heap table.
template <class T, int N = 32> class Grower {
  public:
    bool Push(const T& v) {
        if (used_ == cap_ && !Reserve(used_ + 1)) return false;
        data_[used_++] = v;
        return true;
    }
    bool Insert(int pos, const T& v) {
        if (used_ == cap_ && !Reserve(used_ + 1)) return false;
        for (int k = used_; k > pos; --k)
            data_[k] = data_[k - 1];
        data_[pos] = v;
        ++used_;
        return true;
    }
    bool Reserve(int n) {
        if (n <= cap_) return true;
        const int want = std::max(n, cap_ * 2);
        T* grown = table_.Resize(want);
        if (!grown) return false;
        if (data_ == inline_)
            for (int k = 0; k < used_; ++k)
                grown[k] = inline_[k];
        data_ = grown;
        cap_ = want;
        return true;
    }
    // Makes the array n items long (new items unset).
    T* Resize(int n) {
        if (!Reserve(n)) return nullptr;
        used_ = n;
        return data_;
    }
    void Clear() { used_ = 0; }
    int Count() const { return used_; }
    T* Data() const { return data_; }
    T& operator[](int i) const { return data_[i]; }

  private:
    T inline_[N];
    WorkTable<T> table_;
    T* data_ = inline_;
    int used_ = 0;
    int cap_ = N;
};

// Place of a new point among the points of a walk, scanning back from the end: before every
// point of a later vertex and every point lying farther out along the same edge.
bool LiesFartherOut(const PIECEPOINT& scanned, const PIECEPOINT& p) {
    if (scanned.dx != p.dx)
        return (scanned.dx > 0 && p.dx < scanned.dx) || (scanned.dx < 0 && p.dx > scanned.dx);
    return (scanned.dy > 0 && p.dy < scanned.dy) || (scanned.dy < 0 && p.dy > scanned.dy);
}

// A walk record with the point it writes, rounded once from the exact meeting point, so
// that both walks of a boolean operation write a shared crossing as the same point.
struct WalkRec {
    PIECEPOINT pp;
    POINT2D at;
};
inline const PIECEPOINT& Rec(const PIECEPOINT& p) {
    return p;
}
inline const PIECEPOINT& Rec(const WalkRec& r) {
    return r.pp;
}

template <class T> int SortedPlace(const T* items, int count, const PIECEPOINT& p) {
    int pos = count;
    while (pos > 0) {
        const PIECEPOINT& s = Rec(items[pos - 1]);
        if (p.vertex < s.vertex || (p.vertex == s.vertex && LiesFartherOut(s, p)))
            --pos;
        else
            break;
    }
    return pos;
}

struct Box {
    int32_t xlo, ylo, xhi, yhi;
};
inline bool Meets(const Box& a, const Box& b) {
    return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}
inline Box SegmentBox(const POINT2D& a, const POINT2D& b) {
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Bounding boxes over runs of consecutive edges of a ring, as a complete binary tree. Edges of
// an outline lie near their neighbours, so a box query visits few runs, and it visits them in
// edge order: the walk then meets the edges in the same order as a plain loop around the ring.
// Edge k runs from p[k - 1] (p[m - 1] for k = 0) to p[k].
class EdgeTree {
  public:
    static constexpr int kLeaf = 8;
    static constexpr int kLinear = 64;

    bool Build(const POINT2D* p, int m) {
        p_ = p;
        m_ = m;
        if (m <= kLinear) return true; // a short ring is scanned whole
        leaves_ = (m + kLeaf - 1) / kLeaf;
        size_ = 1;
        while (size_ < leaves_)
            size_ *= 2;
        Box* nodes = nodes_.Resize(2 * size_);
        if (!nodes) return false;
        const Box empty{1, 1, 0, 0};
        for (int j = 0; j < size_; ++j) {
            Box b = empty;
            for (int k = j * kLeaf; k < std::min(m, (j + 1) * kLeaf); ++k) {
                const Box e = Edge(k);
                b = b.xlo > b.xhi ? e
                                  : Box{std::min(b.xlo, e.xlo), std::min(b.ylo, e.ylo),
                                        std::max(b.xhi, e.xhi), std::max(b.yhi, e.yhi)};
            }
            nodes[size_ + j] = b;
        }
        for (int i = size_ - 1; i >= 1; --i) {
            const Box& l = nodes[2 * i];
            const Box& r = nodes[2 * i + 1];
            if (l.xlo > l.xhi)
                nodes[i] = r;
            else if (r.xlo > r.xhi)
                nodes[i] = l;
            else
                nodes[i] = Box{std::min(l.xlo, r.xlo), std::min(l.ylo, r.ylo),
                               std::max(l.xhi, r.xhi), std::max(l.yhi, r.yhi)};
        }
        return true;
    }

    Box Edge(int k) const { return SegmentBox(p_[k == 0 ? m_ - 1 : k - 1], p_[k]); }

    // Calls f(k) for every edge whose box meets q, in increasing k; stops when f returns false.
    template <class F> bool Visit(const Box& q, F&& f) const {
        if (m_ <= kLinear) {
            for (int k = 0; k < m_; ++k)
                if (Meets(Edge(k), q) && !f(k)) return false;
            return true;
        }
        const Box* nodes = nodes_.Data();
        int stack[64];
        int top = 0;
        stack[top++] = 1;
        while (top > 0) {
            const int i = stack[--top];
            const Box& b = nodes[i];
            if (b.xlo > b.xhi || !Meets(b, q)) continue;
            if (i >= size_) {
                const int j = i - size_;
                for (int k = j * kLeaf; k < std::min(m_, (j + 1) * kLeaf); ++k)
                    if (Meets(Edge(k), q) && !f(k)) return false;
                continue;
            }
            stack[top++] = 2 * i + 1; // right after left
            stack[top++] = 2 * i;
        }
        return true;
    }

  private:
    const POINT2D* p_ = nullptr;
    int m_ = 0, leaves_ = 0, size_ = 1;
    WorkTable<Box> nodes_;
};

// n / d rounded half away from zero, exactly; saturated to the int32 range.
int32_t RoundRatio(Wide n, Wide d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    const Wide r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return int32_t(q);
}

} // namespace

// ---------------------------------------------------------------------------------------

int PIECEPOINT_InsertSorted(LIST* list, const PIECEPOINT* point) {
    if (!list || !point || list->itemSize != int(sizeof(PIECEPOINT))) return 0;
    const auto* items = static_cast<const PIECEPOINT*>(list->UseItems());
    const int pos = items ? SortedPlace(items, list->count, *point) : 0;
    return list->InsertItem(point, pos);
}

void PIECEPOINT_SetVertexMark(LIST* list, int vertex, int mark) {
    if (!list || list->itemSize != int(sizeof(PIECEPOINT))) return;
    auto* items = static_cast<PIECEPOINT*>(list->UseItems());
    if (!items) return;
    for (int i = 0; i < list->count; ++i)
        if (items[i].vertex == vertex) {
            items[i].mark = mark;
            return;
        }
}

int POINT2D::Polygon_CopyWithoutRepeats(const POINT2D* pts, int n, LIST* list) {
    if (!list) return 0;
    list->Clear();
    if (n <= 0) return 1;
    if (!pts) return 0;
    auto* dst = static_cast<POINT2D*>(list->NewItems(n));
    if (!dst) return 0;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (!Same(pts[i], pts[i == 0 ? n - 1 : i - 1])) dst[m++] = pts[i];
    list->count = m;
    return 1;
}

namespace {

// The walk of Q against P. The kept inside is the side of P's edges given by sense: 1 their
// right (P's inside when P runs clockwise), -1 their left, 0 P's own inside whichever way it
// runs. A boolean operation walks against a reversed ring with the side of the unreversed
// one to keep what lies outside it.
int CollectPieces(const POINT2D* P, int nP, const POINT2D* Q, int nQ, int closedQ, VLIST* out,
                  int mode, int sense) {
    if (!P || !Q || !out || nP < 3 || nQ < 2) return 0;
    if (Same(P[nP - 1], P[0])) --nP;

    // P without repeated points: a repeat adds no edge and keeps the previous sign, and the
    // turn at a vertex is taken between its real neighbours.
    Grower<POINT2D> ringTable;
    POINT2D* p = ringTable.Resize(nP);
    if (!p) return 0;
    int m = 0;
    for (int k = 0; k < nP; ++k)
        if (m == 0 || !Same(P[k], p[m - 1])) p[m++] = P[k];
    while (m > 1 && Same(p[m - 1], p[0]))
        --m;

    if (closedQ && Same(Q[nQ - 1], Q[0])) closedQ = 0;
    const int edges = closedQ ? nQ : nQ - 1;
    const int inMark = (mode & 1) ? kMarkIn : kMarkOut;
    const int outMark = -inMark;
    // The marks of touching points are read for the inside on the right of P's edges; with
    // the inside on their left every sign of a turn flips, as in the mirror image.
    const int own = geom::RingSense(p, m);
    if (sense == 0) sense = own < 0 ? -1 : 1;
    // P's inside lies on the side kept, or the walk keeps what lies outside P.
    const bool complement = own == -sense;

    EdgeTree tree;
    if (m >= 2 && !tree.Build(p, m)) return 0;

    Grower<WalkRec> walk;
    Grower<WalkRec> group; // the points of one edge of Q, its vertex's own point first
    bool ok = true;
    for (int i = 0; i < nQ && ok; ++i) {
        group.Clear();
        const POINT2D& q0 = Q[i];
        ok = group.Push(WalkRec{PIECEPOINT{i, 0.0, 0.0, kMarkPlain}, q0});
        const POINT2D& q1 = Q[i + 1 < nQ ? i + 1 : 0];
        // An edge of zero length has no line to meet: it yields no meeting points.
        if (!ok || i >= edges || m < 2 || Same(q0, q1)) {
            ok = ok && walk.Reserve(walk.Count() + group.Count());
            for (int g = 0; ok && g < group.Count(); ++g)
                walk.Push(group[g]);
            continue;
        }
        const Vec E = Sub(q1, q0);
        auto side = [&](const POINT2D& pt) { return Sign(Cross(E, Sub(pt, q0))); };
        auto insert = [&](double dx, double dy, int mark, const POINT2D& at) {
            const WalkRec r{PIECEPOINT{i, dx, dy, mark}, at};
            return group.Insert(SortedPlace(group.Data(), group.Count(), r.pp), r);
        };
        tree.Visit(SegmentBox(q0, q1), [&](int k) {
            const POINT2D& a = p[k == 0 ? m - 1 : k - 1];
            const POINT2D& b = p[k];
            const int s0 = side(a), s = side(b);
            if (s == 0) {
                const Vec uv = Sub(b, q0);
                if (Between(uv.x, E.x) && Between(uv.y, E.y) && !(uv.x == E.x && uv.y == E.y)) {
                    const Vec I = Sub(b, a);
                    const Vec O = Sub(p[k + 1 < m ? k + 1 : 0], b);
                    const int c1 = sense * Sign(Cross(I, E)), c2 = sense * Sign(Cross(O, E));
                    const int turn = sense * Sign(Cross(I, O));
                    int mark;
                    if (turn > 0) {
                        if (c1 > 0 && c2 > 0)
                            mark = outMark;
                        else if (c1 < 0 || c2 < 0)
                            mark = inMark;
                        else
                            mark = c2 == 0 ? kMarkSameWay : kMarkOppositeWay;
                    } else if (c1 > 0 || c2 > 0) {
                        mark = outMark;
                    } else if (c1 == 0 && c2 == 0) {
                        // P runs straight through the point along E's line: its direction
                        // tells a same-way stretch from an opposite one.
                        mark = Dot(O, E) > 0 ? kMarkSameWay : kMarkOppositeWay;
                    } else if (c1 == 0) {
                        mark = kMarkOppositeWay;
                    } else if (c2 == 0) {
                        mark = kMarkSameWay;
                    } else {
                        mark = inMark;
                    }
                    if (uv.x == 0 && uv.y == 0)
                        group[0].pp.mark = mark;
                    else if (!insert(double(uv.x), double(uv.y), mark, b))
                        return ok = false;
                }
                if (s0 == 0) {
                    // The edge of P lies on E's line; passing over Q[i] starts a shared stretch.
                    if (Dot(uv, Sub(a, q0)) < 0)
                        group[0].pp.mark = Dot(uv, E) > 0 ? kMarkSameWay : kMarkOppositeWay;
                }
            } else if (s == -s0) {
                const Vec A = Sub(b, a);
                const Wide num = Cross(A, Sub(q0, a));
                const Wide den = Cross(E, A);
                if (num == 0) {
                    group[0].pp.mark = sense * den > 0 ? inMark : outMark;
                } else if ((num > 0) == (den > 0) && (num > 0 ? num < den : num > den)) {
                    const double dn = double(num), dd = double(den);
                    const POINT2D at{RoundRatio(Wide(q0.x) * den + num * E.x, den),
                                     RoundRatio(Wide(q0.y) * den + num * E.y, den)};
                    if (!insert(dn * double(E.x) / dd, dn * double(E.y) / dd, kMarkCrossing, at))
                        return ok = false;
                }
            }
            return true;
        });
        ok = ok && walk.Reserve(walk.Count() + group.Count());
        for (int g = 0; ok && g < group.Count(); ++g)
            walk.Push(group[g]);
    }
    if (ok && closedQ)
        ok = walk.Push(WalkRec{PIECEPOINT{nQ - 1, double(int64_t(Q[0].x) - Q[nQ - 1].x),
                                          double(int64_t(Q[0].y) - Q[nQ - 1].y), kMarkPlain},
                               Q[0]});
    if (!ok) return 0;

    WalkRec* w = walk.Data();
    const int count = walk.Count();
    if (count > 0 && w[0].pp.mark == kMarkPlain) {
        int at = m >= 3 ? PT221(&Q[0], p, m, 0) : -1;
        if (complement) at = -at;
        if ((at > 0 && (mode & 1)) || (at < 0 && (mode & 2))) w[0].pp.mark = kMarkIn;
    }

    // Kept pieces, one cluster each.
    Grower<POINT2D> piece;
    bool open = false;
    auto flush = [&]() { return out->AddCluster(piece.Data(), piece.Count()) != 0; };
    for (int j = 0; j < count; ++j) {
        const int mk = w[j].pp.mark;
        if (!open) {
            if (!(mk == kMarkIn || mk == kMarkCrossing || (mk == kMarkSameWay && (mode & 8))))
                continue;
            open = true;
            piece.Clear();
        }
        if (!piece.Push(w[j].at)) return 0;
        if (piece.Count() > 1 && (mk == kMarkCrossing || mk == kMarkOut || mk == kMarkOppositeWay ||
                                  (mk == kMarkSameWay && (mode & 4)))) {
            if (!flush()) return 0;
            open = false;
        }
    }
    if (open && !flush()) return 0;
    return 1;
}

} // namespace

int POINT2D::Polygon_CollectPieces(const POINT2D* P, int nP, const POINT2D* Q, int nQ, int closedQ,
                                   VLIST* out, int mode) {
    return CollectPieces(P, nP, Q, nQ, closedQ, out, mode, 0);
}

int POINT2D::Path_ClipByPolygon(const POINT2D* P, int nP, const POINT2D* Q, int nQ, int closedQ,
                                VLIST* out, int mode) {
    if (!P || !Q || !out || nP < 1 || nQ < 2) return 1;
    const bool strict = (mode & 4) != 0;
    const int segments = closedQ ? nQ : nQ - 1;
    Grower<double> crossings;
    int prevEnd = 0;
    for (int sI = 0; sI < segments; ++sI) {
        const POINT2D& S = closedQ ? Q[sI == 0 ? nQ - 1 : sI - 1] : Q[sI];
        const POINT2D& T = closedQ ? Q[sI] : Q[sI + 1];
        const Vec L = Sub(T, S);
        int state = (mode & 2) ? 1 : 0;
        crossings.Clear();
        for (int k = 0; k < nP; ++k) {
            const POINT2D& V1 = P[k == 0 ? nP - 1 : k - 1];
            const POINT2D& V2 = P[k];
            // Edges wholly beyond T can cross neither the segment nor the ray behind S.
            if ((S.x <= T.x && V1.x > T.x && V2.x > T.x) ||
                (S.x >= T.x && V1.x < T.x && V2.x < T.x) ||
                (S.y <= T.y && V1.y > T.y && V2.y > T.y) ||
                (S.y >= T.y && V1.y < T.y && V2.y < T.y))
                continue;
            const Vec D = Sub(V2, V1);
            const Vec W = Sub(V1, S);
            const Wide den = Cross(D, L);
            if (den == 0) continue;
            const Wide un = Cross(L, W);
            if (!((den <= un && un < 0) || (0 <= un && un < den))) continue;
            const Wide tn = Cross(D, W);
            // t = tn / den compared without dividing.
            const int tSign = Sign(tn) * Sign(den);
            const bool tBelowOne = den > 0 ? tn < den : tn > den;
            if (strict ? tSign < 0 : tSign <= 0) {
                state ^= 1;
            } else if (tBelowOne && (!strict || (un != 0 && un != den))) {
                const double t = double(tn) / double(den);
                int pos = crossings.Count();
                while (pos > 0 && crossings[pos - 1] > t)
                    --pos;
                if (!crossings.Insert(pos, t)) return 0;
            }
        }
        if (state == 1 && prevEnd == 0 && !out->AddCluster(&S, 1)) return 0;
        for (int c = 0; c < crossings.Count(); ++c) {
            state ^= 1;
            const double t = crossings[c];
            const POINT2D x{geom::Round(double(S.x) + t * double(L.x)),
                            geom::Round(double(S.y) + t * double(L.y))};
            if (state == 1) {
                if (!out->AddCluster(&x, 1)) return 0;
            } else if (!out->AddLastItem(&x)) {
                return 0;
            }
        }
        if (state == 1 && !out->AddLastItem(&T)) return 0;
        prevEnd = state;
    }
    return 1;
}

int POINT2D::Polygon_Boolean(const POINT2D* A, int nA, const POINT2D* B, int nB, VLIST* out,
                             int flags) {
    if (!out) return 0;
    LIST a, b;
    a.Create(25, int(sizeof(POINT2D)));
    b.Create(25, int(sizeof(POINT2D)));
    VLIST t;
    t.Create(8, int(sizeof(POINT2D)), 8);
    int result = 1;
    auto done = [&](int r) {
        a.Destroy();
        b.Destroy();
        t.Destroy();
        return r;
    };
    if ((nA > 0 && !A) || (nB > 0 && !B)) return done(0);
    if (!Polygon_CopyWithoutRepeats(A, nA, &a) || !Polygon_CopyWithoutRepeats(B, nB, &b))
        return done(0);
    auto* pa = static_cast<POINT2D*>(a.UseItems());
    auto* pb = static_cast<POINT2D*>(b.UseItems());

    // The walks read touching and shared outlines for two rings running the same way, the
    // way of the ring the result is cut from (the first, or the second for the second minus
    // the first); the other ring is turned to match, so either way of giving a ring gives
    // one result, and the rings come out running as that ring runs.
    const bool secondMinusFirst =
        (flags & kPolySecondMinusFirst) && !(flags & (kPolyUnion | kPolyIntersection));
    const bool firstMinusSecond =
        !(flags & (kPolyUnion | kPolyIntersection | kPolySecondMinusFirst));
    const int senseA = geom::RingSense(pa, a.count), senseB = geom::RingSense(pb, b.count);
    int sense = secondMinusFirst ? senseB : senseA;
    if (sense == 0) sense = secondMinusFirst ? senseA : senseB;
    if (sense == 0) sense = 1;
    bool reverseSecond = (flags & kPolyReverseSecond) != 0;
    if (secondMinusFirst) {
        if (senseA == -sense) PTN17(pa, a.count, pa);
    } else if (senseB == -sense) {
        PTN17(pb, b.count, pb);
        // Without flag 8 the second ring running against the first asks for the first minus
        // the second; the flag asks for it whichever way the second runs.
        if (firstMinusSecond) reverseSecond = true;
    }

    int mode1, mode2;
    if (flags & kPolyUnion) {
        mode1 = 6;
        mode2 = 10;
    } else if (flags & kPolyIntersection) {
        mode1 = 5;
        mode2 = 9;
    } else if (secondMinusFirst) {
        mode1 = 6;
        mode2 = 9;
    } else if (reverseSecond) {
        // The first minus the second is the first inside what lies outside the second: the
        // walks of an intersection with the second reversed, which stays reversed for the
        // walk along the first. Walking the first outside the unreversed second instead
        // would never write a side the two share, so a first that only touches the second
        // would not close and would be lost instead of coming out whole.
        mode1 = 5;
        mode2 = 9;
    } else {
        mode1 = 5;
        mode2 = 6;
    }
    if (reverseSecond) PTN17(pb, b.count, pb);
    // A failed walk leaves no pieces of its own; the other walk still runs.
    if (!CollectPieces(pa, a.count, pb, b.count, 1, &t, mode1, sense) && a.count >= 3 &&
        b.count >= 2)
        result = 0;
    if (secondMinusFirst)
        PTN17(pa, a.count, pa);
    else if (reverseSecond && !firstMinusSecond)
        PTN17(pb, b.count, pb);
    if (!CollectPieces(pb, b.count, pa, a.count, 1, &t, mode2, sense) && b.count >= 3 &&
        a.count >= 2)
        result = 0;

    // Join the pieces into rings: each piece continues with the first remaining piece, in T's
    // order, that starts where it ends. Both walks write a shared crossing from the same exact
    // meeting point, so the ends meet exactly; a tolerance would join wrong pieces wherever
    // features lie a unit or two apart.
    const int pieces = t.clusters.count;
    const auto* d = static_cast<const INDEX*>(t.clusters.UseItems());
    const auto* items = static_cast<const POINT2D*>(t.items.UseItems());
    if (pieces <= 0 || !d || !items) return done(result);

    struct Start {
        int32_t x, y;
        int piece;
    };
    auto less = [](const Start& l, const Start& r) {
        if (l.x != r.x) return l.x < r.x;
        if (l.y != r.y) return l.y < r.y;
        return l.piece < r.piece;
    };
    Grower<Start> startTable;
    Grower<uint8_t> removedTable;
    Start* starts = startTable.Resize(pieces);
    uint8_t* removed = removedTable.Resize(pieces);
    if (!starts || !removed) return done(0);
    for (int j = 0; j < pieces; ++j) {
        removed[j] = d[j].count <= 0 ? 1 : 0;
        const POINT2D& s = items[d[j].count > 0 ? d[j].first : 0];
        starts[j] = Start{s.x, s.y, j};
    }
    std::sort(starts, starts + pieces, less);
    // Removed pieces are skipped by moving each start group's cursor past them.
    auto findNext = [&](const POINT2D& end) {
        Start* it = std::lower_bound(starts, starts + pieces, Start{end.x, end.y, -1}, less);
        for (; it != starts + pieces && it->x == end.x && it->y == end.y; ++it)
            if (!removed[it->piece]) return it->piece;
        return -1;
    };

    Grower<POINT2D> ring;
    int firstAlive = 0;
    int made = 0;
    for (;;) {
        while (firstAlive < pieces && removed[firstAlive])
            ++firstAlive;
        if (firstAlive >= pieces) break;
        if ((flags & kPolyOneRing) && made == 1) break;
        int j = firstAlive;
        const POINT2D start = items[d[j].first];
        ring.Clear();
        // Each turn removes one piece, so the loop ends.
        for (;;) {
            const POINT2D* pc = items + d[j].first;
            const int n = d[j].count;
            if (!ring.Reserve(ring.Count() + n)) return done(0);
            for (int k = 0; k + 1 < n; ++k)
                ring.Push(pc[k]);
            const POINT2D end = pc[n - 1];
            removed[j] = 1;
            if (Same(end, start) && ring.Count() > 2) {
                if ((flags & kPolyCloseRings) && !ring.Push(start)) return done(0);
                if (!out->AddCluster(ring.Data(), ring.Count())) return done(0);
                ++made;
                break;
            }
            j = findNext(end);
            if (j < 0) break; // a ring that cannot be closed is dropped
        }
    }
    return done(result);
}

int POINT2D::Polygon_Intersection(const POINT2D* A, int nA, const POINT2D* B, int nB, LIST* list) {
    if (!list) return 0;
    VLIST work;
    work.Create(4, int(sizeof(POINT2D)), 16);
    int r =
        Polygon_Boolean(A, nA, B, nB, &work, kPolyIntersection | kPolyOneRing | kPolyCloseRings);
    if (r && work.items.count > 0) r = list->Copy(&work.items, 0);
    work.Destroy();
    return r;
}

int POINT2D_ClipToRegion(const VLIST* region, const POINT2D* Q, int nQ, int closed, VLIST* out,
                         int oneRing) {
    if (!region || !out || !Q || nQ <= 0 || region->clusters.count <= 0) return 0;
    int32_t n0 = 0;
    const auto* r0 = static_cast<const POINT2D*>(region->UseCluster(0, &n0));
    if (!r0 && n0 > 0) return 0;
    if (closed && !POINT2D::Polygon_Interference(r0, n0, Q, nQ, 1)) return 1;
    const int base = oneRing ? (kPolyOneRing | kPolyCloseRings) : 0;
    int r = closed ? POINT2D::Polygon_Boolean(r0, n0, Q, nQ, out, base | kPolyIntersection)
                   : POINT2D::Path_ClipByPolygon(r0, n0, Q, nQ, 0, out, 1);
    VLIST copy, tmp;
    copy.Create(4, int(sizeof(POINT2D)), 16);
    tmp.Create(4, int(sizeof(POINT2D)), 16);
    for (int h = 1; h < region->clusters.count && r; ++h) {
        int32_t nH = 0;
        const auto* hole = static_cast<const POINT2D*>(region->UseCluster(h, &nH));
        if (!hole || nH <= 2) continue;
        if (!copy.Copy(out)) {
            r = 0;
            break;
        }
        out->Clear();
        for (int c = 0; c < copy.clusters.count && r; ++c) {
            int32_t nr = 0;
            const auto* ring = static_cast<const POINT2D*>(copy.UseCluster(c, &nr));
            if (!ring) continue;
            tmp.Clear();
            r = closed ? POINT2D::Polygon_Boolean(hole, nH, ring, nr, &tmp,
                                                  base | kPolySecondMinusFirst)
                       : POINT2D::Path_ClipByPolygon(hole, nH, ring, nr, 0, &tmp, 2);
            if (r && !out->Concat(&tmp, 0)) r = 0;
        }
    }
    copy.Destroy();
    tmp.Destroy();
    if (r && oneRing && (out->items.count == 1 || out->items.count == 2)) {
        out->Clear();
        if (!out->AddCluster(Q, nQ)) return 0;
        if (!POINT2D::Tab_IsLooped(Q, nQ) && !out->AddLastItem(&Q[0])) return 0;
    }
    return r;
}
