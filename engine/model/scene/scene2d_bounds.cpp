// Bounds, label positions and pointed parts of a store's entries: what the scene asks of the
// entries to place marks, size redraw rectangles and order pointed objects. The figures come
// from the primitives' point slots as they were built; hidden entries add nothing.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kLabelBox = 9;

const INDEX* Descriptor(const VLIST& v, int cluster) {
    return static_cast<const INDEX*>(v.clusters.UseItem(cluster));
}

// A point given by sums of slot values, which a damaged drawing can push past the 32-bit
// range: the sums are taken in 64 bits and the point held to the range.
void Add(RECT2D* r, int64_t x64, int64_t y64) {
    const int32_t x = int32_t(std::clamp<int64_t>(x64, INT32_MIN, INT32_MAX));
    const int32_t y = int32_t(std::clamp<int64_t>(y64, INT32_MIN, INT32_MAX));
    if (x < r->xmin) r->xmin = x;
    if (y < r->ymin) r->ymin = y;
    if (x > r->xmax) r->xmax = x;
    if (y > r->ymax) r->ymax = y;
}

// (0, 0) and (w, h) turned by the angle and moved to p.
void AddTurnedBox(RECT2D* r, const POINT2D& p, double w, double h, double a) {
    const double c = std::cos(a), s = std::sin(a);
    Add(r, p.x, p.y);
    Add(r, int64_t(p.x) + std::llround(w * c - h * s), int64_t(p.y) + std::llround(w * s + h * c));
}

// The larger of the halved sizes (halves truncated toward zero).
int32_t Radius(const POINT2D& size) {
    return std::max(std::abs(size.x / 2), std::abs(size.y / 2));
}

double Normalized(double a) {
    a = std::fmod(a, 2 * M_PI);
    if (a < 0) a += 2 * M_PI;
    return a >= 2 * M_PI ? 0 : a;
}

// An arc or sector by centre: the centre, both ends, and the circle's extreme in each axis
// direction the arc passes going counterclockwise from its start to its end.
void AddArc(RECT2D* r, const POINT2D* slots) {
    const POINT2D& c = slots[0];
    const int32_t rad = Radius(slots[1]);
    const double turn = DRAWPRIM_SlotDouble(slots[2]) + (slots[1].x / 2 < 0 ? M_PI : 0.0);
    const double a = Normalized(turn + DRAWPRIM_SlotDouble(slots[3]));
    const double b = Normalized(turn + DRAWPRIM_SlotDouble(slots[4]));
    Add(r, c.x, c.y);
    for (const double e : {a, b})
        Add(r, int64_t(c.x) + int64_t(rad * std::cos(e)),
            int64_t(c.y) + int64_t(rad * std::sin(e)));
    const struct {
        double angle;
        int32_t x, y;
    } extremes[4] = {{0, rad, 0}, {M_PI / 2, 0, rad}, {M_PI, -rad, 0}, {3 * M_PI / 2, 0, -rad}};
    for (const auto& x : extremes) {
        // From a start not below the end the arc runs through 0.
        const bool passed = a < b ? (x.angle >= a && x.angle <= b) : (x.angle >= a || x.angle <= b);
        if (passed) Add(r, int64_t(c.x) + x.x, int64_t(c.y) + x.y);
    }
}

// The bounds one primitive adds.
void AddPrimitive(RECT2D* r, const DRAWPRIM& prim, const POINT2D* slots, int n) {
    if (prim.colourClass >= 35 && prim.colourClass <= 43) return;
    if (!slots || n <= 0) return;
    switch (prim.type) {
    case primkind::kPolygon:
    case primkind::kPolyline:
        if (n < 2) return;
        for (int i = 0; i < n; ++i)
            Add(r, slots[i].x, slots[i].y);
        return;
    case primkind::kTextBox:
    case primkind::kPicture:
        if (n >= 3)
            AddTurnedBox(r, slots[0], slots[1].x, slots[1].y, DRAWPRIM_SlotDouble(slots[2]));
        return;
    case primkind::kElevationSymbol:
        if (n >= 4)
            AddTurnedBox(r, slots[0], slots[1].x, 3.0 * slots[3].x + slots[1].y,
                         DRAWPRIM_SlotDouble(slots[2]));
        return;
    case primkind::kDimension:
        if (n >= 4) {
            POINT2D box[4];
            int16_t mode;
            std::memcpy(&mode, reinterpret_cast<const uint8_t*>(&slots[3]) + 4, sizeof mode);
            const int32_t grow = slots[3].x;
            int32_t height = slots[1].y;
            // A dimension whose text stands beside its line needs room for it.
            if (n >= 5 && (reinterpret_cast<const uint8_t*>(&slots[4])[4] & 0x30))
                height = int32_t(int64_t(height) + 4 * int64_t(grow));
            POINT2D::Tab_SetSlantedBox(box, slots[0].x, slots[0].y, slots[1].x, height,
                                       DRAWPRIM_SlotDouble(slots[2]), mode);
            RECT2D b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (const POINT2D& p : box)
                Add(&b, p.x, p.y);
            Add(r, int64_t(b.xmin) - 2 * int64_t(grow), int64_t(b.ymin) - grow);
            Add(r, int64_t(b.xmax) + 2 * int64_t(grow), int64_t(b.ymax) + grow);
        }
        return;
    case primkind::kEllipse:
        if (n >= 2) {
            const int32_t rad = Radius(slots[1]);
            Add(r, int64_t(slots[0].x) - rad, int64_t(slots[0].y) - rad);
            Add(r, int64_t(slots[0].x) + rad, int64_t(slots[0].y) + rad);
        }
        return;
    case primkind::kArc:
    case primkind::kSector:
        if (n >= 5) AddArc(r, slots);
        return;
    default:
        return;
    }
}

} // namespace

int SCENE2D::GetEntriesRect2D(int rank, int n, RECT2D* out, int layer) const {
    if (!out) return 0;
    *out = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const VLIST& prims = layer ? layer1 : layer0;
    const VLIST& pts = layer ? points1 : points0;
    if (rank < 0 || n <= 0 || prims.clusters.count < rank + n) return 0;
    for (int e = rank; e < rank + n; ++e) {
        const auto* st = static_cast<const ENTRYSTATE*>(states.UseItem(e));
        // Entries hidden by the user are still drawn (hollow), so they keep their bounds.
        if (st && (st->bits & (kEntryDeleted | kEntryHidden))) continue;
        const INDEX* d = Descriptor(prims, e);
        if (!d) continue;
        for (int k = 0; k < d->count; ++k) {
            const auto* prim = static_cast<const DRAWPRIM*>(prims.items.UseItem(d->first + k));
            int32_t count = 0;
            const auto* slots = static_cast<const POINT2D*>(pts.UseCluster(d->first + k, &count));
            if (prim) AddPrimitive(out, *prim, slots, count);
        }
    }
    return out->xmax >= out->xmin && out->ymax >= out->ymin;
}

int SCENE2D::GetEntryLabelPos(int rank, POINT2D* out, double* angle) const {
    if (rank < 0 || rank >= GetEntryNb()) return 0;
    const INDEX* d = Descriptor(layer0, rank);
    if (!d) return 0;
    int found = 0;
    for (int k = 0; k < d->count; ++k) {
        const auto* prim = static_cast<const DRAWPRIM*>(layer0.items.UseItem(d->first + k));
        int32_t count = 0;
        const auto* slots = static_cast<const POINT2D*>(points0.UseCluster(d->first + k, &count));
        if (!prim || prim->type != kLabelBox || !slots || count < 3) continue;
        // A label never reads upside down: half turns come off while the angle lies above
        // pi/2, then go on while it is not above -pi/2 (a hundredth of a radian spared).
        // Counted by remainders, so that an angle of many turns comes back whole.
        double a = DRAWPRIM_SlotDouble(slots[2]);
        constexpr double kLow = -1.5607963267948965;
        if (std::isfinite(a)) {
            if (a > M_PI / 2) {
                const double m = std::fmod(a - M_PI / 2, M_PI);
                a = m == 0 ? M_PI / 2 : M_PI / 2 + m - M_PI;
            }
            if (a <= kLow) a = kLow + M_PI - std::fmod(kLow - a, M_PI);
        }
        if (out) *out = slots[0];
        if (angle) *angle = a;
        found = 1;
    }
    return found;
}
