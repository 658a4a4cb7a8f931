/*
 * Keeps a region as horizontal bands from the top down, each with a flat sorted list of half-open
 * x intervals, and builds the Win32 region calls on that. Rows and set operations end in
 * AppendBand, which drops empty bands and lets a band equal to the one directly above it extend
 * that one. Regions built this way have one form for one set of pixels, so comparison and
 * classification only look at the stored fields, and lookups can use binary search. The API
 * functions turn handles into GDI objects under GDI_LOCK; the creating ones work out their region
 * first and lock only to register it.
 */
#include "platform/gdi/region.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <climits>

namespace platform::gdi {

namespace {

// Pairs sorted, each non-empty, none overlapping or touching the next: what NormaliseIntervals
// makes.
bool IntervalsNormal(const std::vector<int>& x) {
    // An odd count has to be refused first, because the loop reads x[i + 1].
    if (x.size() % 2 != 0) return false;
    // Touching pairs fail as well: {0, 5, 5, 9} is the same pixels as {0, 9}, and only the second
    // form counts as normal.
    for (size_t i = 0; i < x.size(); i += 2)
        if (x[i] >= x[i + 1] || (i > 0 && x[i] <= x[i - 1])) return false;
    return true;
}

} // namespace

// Drops empty and reversed pairs, sorts the rest by left end and joins those that overlap or
// touch. For example {8, 10, 0, 5, 5, 7, 3, 3} loses (3, 3) and becomes {0, 7, 8, 10}.
void NormaliseIntervals(std::vector<int>& x) {
    // Most lists come already normalised (spans of a scan line, pixels met in order).
    if (IntervalsNormal(x)) return;
    size_t n = x.size() / 2;
    std::vector<std::pair<int, int>> v;
    v.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (x[2 * i] < x[2 * i + 1]) v.emplace_back(x[2 * i], x[2 * i + 1]);
    std::sort(v.begin(), v.end());
    x.clear();
    for (auto& [a, b] : v) {
        // x.back() is the right end of the last interval kept. The maximum matters when a pair
        // lies inside it: (2, 4) after (0, 9) must leave 9.
        if (!x.empty() && a <= x.back())
            x.back() = std::max(x.back(), b);
        else {
            x.push_back(a);
            x.push_back(b);
        }
    }
}

Region Region::FromRect(int left, int top, int right, int bottom) {
    Region r;
    // Corners in the wrong order or a zero side give the empty region, so callers that accept
    // corners in any order sort them first.
    if (left < right && top < bottom) r.bands_.push_back({top, bottom, {left, right}});
    return r;
}

RECT Region::Box() const {
    if (bands_.empty()) return {0, 0, 0, 0};
    int l = INT_MAX, r = INT_MIN;
    // The bands are ordered, so the first and last give top and bottom, but any band may reach
    // furthest left or right.
    for (const Band& b : bands_) {
        l = std::min(l, b.x.front());
        r = std::max(r, b.x.back());
    }
    return {l, bands_.front().top, r, bands_.back().bottom};
}

int Region::Complexity() const {
    if (bands_.empty()) return NULLREGION;
    if (bands_.size() == 1 && bands_[0].x.size() == 2) return SIMPLEREGION;
    return COMPLEXREGION;
}

// Finds the first band whose bottom lies below y, then checks that y is not in the gap above it.
// With bands 0 to 10 and 20 to 30, y = 10 finds the second band and returns null. The pointer is
// into the region and does not outlive a change to its bands.
const std::vector<int>* Region::Row(int y) const {
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int v, const Band& b) { return v < b.bottom; });
    if (it == bands_.end() || y < it->top) return nullptr;
    return &it->x;
}

bool Region::Contains(int x, int y) const {
    const std::vector<int>* row = Row(y);
    if (!row) return false;
    // Counts the boundaries at or left of x; an odd count means an interval is open. In {0, 5, 8,
    // 10}, x = 4 counts 1 (inside), x = 5 counts 2 (outside) and x = 8 counts 3 (inside).
    auto it = std::upper_bound(row->begin(), row->end(), x);
    size_t i = size_t(it - row->begin());
    return (i % 2) == 1; // inside [x0, x1)
}

bool Region::IntersectsRect(int left, int top, int right, int bottom) const {
    return !Intersect(FromRect(left, top, right, bottom)).Empty();
}

void Region::Offset(int dx, int dy) {
    // Saturates far out instead of wrapping round.
    auto add = [](int v, int d) {
        // The sum is made in 64 bits so it cannot overflow before the clamp to 2^29 either way;
        // the difference of two clamped coordinates still fits an int.
        return int(std::clamp<int64_t>(int64_t(v) + d, -(int64_t(1) << 29), int64_t(1) << 29));
    };
    for (Band& b : bands_) {
        b.top = add(b.top, dy);
        b.bottom = add(b.bottom, dy);
        for (int& v : b.x)
            v = add(v, dx);
    }
}

bool Region::operator==(const Region& o) const {
    if (bands_.size() != o.bands_.size()) return false;
    for (size_t i = 0; i < bands_.size(); ++i)
        if (bands_[i].top != o.bands_[i].top || bands_[i].bottom != o.bands_[i].bottom ||
            bands_[i].x != o.bands_[i].x)
            return false;
    return true;
}

// Comparing the lists element by element is enough only because both are normalised.
bool Region::JoinsLastBand(int top, const std::vector<int>& x) {
    if (bands_.empty() || bands_.back().bottom != top || bands_.back().x != x) return false;
    return true;
}

// Expects a normalised list and bands arriving from the top down; neither is checked here. Rows 3
// and 4 with the same {0, 5} end up as one band from 3 to 5.
void Region::AppendBand(int top, int bottom, const std::vector<int>& x) {
    if (x.empty() || top >= bottom) return;
    if (JoinsLastBand(top, x)) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back({top, bottom, x});
}

void Region::AppendBand(int top, int bottom, std::vector<int>&& x) {
    if (x.empty() || top >= bottom) return;
    if (JoinsLastBand(top, x)) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back({top, bottom, std::move(x)});
}

// Returns false and leaves the region alone if the band has no height or starts above the end of
// the last one. An empty interval list is accepted and adds nothing.
bool Region::AppendBandBelow(int top, int bottom, std::vector<int> intervals) {
    if (top >= bottom || (!bands_.empty() && top < bands_.back().bottom)) return false;
    NormaliseIntervals(intervals);
    AppendBand(top, bottom, std::move(intervals));
    return true;
}

// Rows must come in increasing y, since unlike AppendBandBelow this does not test the order.
void Region::AppendRow(int y, std::vector<int>&& intervals) {
    NormaliseIntervals(intervals);
    AppendBand(y, y + 1, std::move(intervals));
}

void Region::AppendRow(int y, const std::vector<int>& intervals) {
    if (IntervalsNormal(intervals)) {
        AppendBand(y, y + 1, intervals);
        return;
    }
    std::vector<int> copy = intervals;
    // The move selects the rvalue overload; passing the plain copy would call this function again
    // without end.
    AppendRow(y, std::move(copy));
}

namespace {

// Combines two normalised interval lists into `out`.
void CombineIntervals(const std::vector<int>* a, const std::vector<int>* b, int op,
                      std::vector<int>& out) {
    static const std::vector<int> none;
    const std::vector<int>& A = a ? *a : none;
    const std::vector<int>& B = b ? *b : none;
    out.clear();
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    // Walks the boundaries of both lists from left to right, tracking whether x is inside each.
    // For {0, 10} and {5, 15}, RGN_AND gives {5, 10}, RGN_DIFF {0, 5} and RGN_XOR {0, 5, 10, 15}.
    while (i < A.size() || j < B.size()) {
        int x;
        if (j >= B.size() || (i < A.size() && A[i] <= B[j]))
            x = A[i];
        else
            x = B[j];
        // Apply every boundary at x before deciding.
        while (i < A.size() && A[i] == x) {
            inA = !inA;
            ++i;
        }
        while (j < B.size() && B[j] == x) {
            inB = !inB;
            ++j;
        }
        bool v = false;
        switch (op) {
        case RGN_AND:
            v = inA && inB;
            break;
        case RGN_OR:
            v = inA || inB;
            break;
        case RGN_XOR:
            v = inA != inB;
            break;
        case RGN_DIFF:
            v = inA && !inB;
            break;
        default:
            v = inA;
            break;
        }
        // Writing only changes of state keeps the output normalised: RGN_OR of {0, 5} and {5, 9}
        // sees no change at 5 and gives {0, 9}.
        if (v != inOut) {
            out.push_back(x);
            inOut = v;
        }
    }
}

// The band edges of a region from the top down (never decreasing: bands do not overlap).
void BandEdges(const std::vector<Band>& bands, std::vector<int>& out) {
    out.clear();
    out.reserve(bands.size() * 2);
    for (const Band& band : bands) {
        out.push_back(band.top);
        out.push_back(band.bottom);
    }
}

} // namespace

Region Region::IntersectRect(const Region& a, int left, int top, int right, int bottom) {
    Region out;
    std::vector<int> x;
    for (const Band& band : a.bands_) {
        if (band.bottom <= top) continue;
        if (band.top >= bottom) break;
        x.clear();
        for (size_t i = 0; i + 1 < band.x.size(); i += 2) {
            int x0 = std::max(band.x[i], left), x1 = std::min(band.x[i + 1], right);
            if (x0 < x1) {
                x.push_back(x0);
                x.push_back(x1);
            }
        }
        // Clipping can make neighbouring bands equal, such as {0, 5} and {0, 9} cut at 5, and
        // AppendBand then joins them.
        out.AppendBand(std::max(band.top, top), std::min(band.bottom, bottom), x);
    }
    return out;
}

Region Region::Combine(const Region& a, const Region& b, int op) {
    if (op == RGN_COPY) return a;
    // Clipping to a rectangle (the surface, a clip box) is the commonest operation by far.
    auto isRect = [](const Region& r) { return r.bands_.size() == 1 && r.bands_[0].x.size() == 2; };
    if (op == RGN_AND && isRect(b)) {
        const Band& r = b.bands_[0];
        return IntersectRect(a, r.x[0], r.top, r.x[1], r.bottom);
    }
    if (op == RGN_AND && isRect(a)) {
        const Band& r = a.bands_[0];
        return IntersectRect(b, r.x[0], r.top, r.x[1], r.bottom);
    }
    // Cuts the plane at every band edge of either region. No band starts or ends inside a strip,
    // so one interval list per region describes it: bands 0 to 10 and 5 to 15 give strips 0 to 5,
    // 5 to 10 and 10 to 15.
    std::vector<int> ea, eb, ys;
    BandEdges(a.bands_, ea);
    BandEdges(b.bands_, eb);
    ys.resize(ea.size() + eb.size());
    std::merge(ea.begin(), ea.end(), eb.begin(), eb.end(), ys.begin());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::vector<int> x;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        // y0 only grows, so both indexes move forward only and each band list is walked once.
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0)
            ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0)
            ++ib;
        const std::vector<int>* ra =
            (ia < a.bands_.size() && a.bands_[ia].top <= y0) ? &a.bands_[ia].x : nullptr;
        const std::vector<int>* rb =
            (ib < b.bands_.size() && b.bands_[ib].top <= y0) ? &b.bands_[ib].x : nullptr;
        if (!ra && !rb) continue;
        CombineIntervals(ra, rb, op, x);
        out.AppendBand(y0, y1, x);
    }
    return out;
}

// The pointer belongs to the GDI object; callers here hold GDI_LOCK for as long as they use it.
const Region* RegionOf(HRGN rgn) {
    GdiObject* o = GetObj(rgn, OBJ_REGION);
    return o ? &o->region : nullptr;
}

namespace {

// An empty region still gets an object and a handle; 0 means only that the object table gave no
// handle.
HRGN NewRegion(Region r) {
    GDI_LOCK;
    EnsureInit();
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_REGION;
    o->region = std::move(r);
    HRGN h = G().objects.Add(o);
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(Region::FromRect(std::min(left, right), std::min(top, bottom),
                                      std::max(left, right), std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
    if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::vector<PathPoint>> polys;
    // k runs on across polygons: counts {3, 4} take points 0 to 2, then 3 to 6.
    size_t k = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::vector<PathPoint> p;
        for (int j = 0; j < counts[i]; ++j, ++k)
            p.push_back({double(points[k].x), double(points[k].y)});
        polys.push_back(std::move(p));
    }
    return NewRegion(RasterisePolygons(polys, fillMode, nullptr));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    return NewRegion(EllipseArea(r, nullptr));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
           std::max(top, bottom)};
    return NewRegion(RoundRectArea(r, width, height, nullptr));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    GDI_LOCK;
    GdiObject* o = GetObj(rgn, OBJ_REGION);
    if (!o) return FALSE;
    o->region = Region::FromRect(std::min(left, right), std::min(top, bottom),
                                 std::max(left, right), std::max(top, bottom));
    return TRUE;
}

// dest must already be a region and may also be a source, because Combine builds a separate result
// before the assignment. src2 is not looked up for RGN_COPY.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    GDI_LOCK;
    GdiObject* d = GetObj(dest, OBJ_REGION);
    GdiObject* a = GetObj(src1, OBJ_REGION);
    if (!d || !a) return ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (mode == RGN_COPY) {
        d->region = a->region;
    } else {
        GdiObject* b = GetObj(src2, OBJ_REGION);
        if (!b) return ERROR;
        d->region = Region::Combine(a->region, b->region, mode);
    }
    return d->region.Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    GDI_LOCK;
    const Region* r = RegionOf(rgn);
    return r && r->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
    GDI_LOCK;
    const Region* r = RegionOf(rgn);
    if (!r || !rc) return FALSE;
    return r->IntersectsRect(std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
                             std::max(rc->left, rc->right), std::max(rc->top, rc->bottom))
               ? TRUE
               : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GDI_LOCK;
    const Region* ra = RegionOf(a);
    const Region* rb = RegionOf(b);
    // ERROR is 0, so a bad handle gives the same result as unequal regions.
    if (!ra || !rb) return ERROR;
    return *ra == *rb ? TRUE : FALSE;
}

// An empty region gives an all-zero box and NULLREGION; on ERROR the box is left untouched.
int GetRgnBox(HRGN rgn, RECT* box) {
    GDI_LOCK;
    const Region* r = RegionOf(rgn);
    if (!r || !box) return ERROR;
    *box = r->Box();
    return r->Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    GDI_LOCK;
    GdiObject* o = GetObj(rgn, OBJ_REGION);
    if (!o) return ERROR;
    o->region.Offset(dx, dy);
    return o->region.Complexity();
}
