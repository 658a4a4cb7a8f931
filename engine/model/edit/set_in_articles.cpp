// Articles set into a worktop (a sink, a hob): kept out of the collisions, they rest on the
// worktop under them by their rim, whichever worktop range it is and whichever of the two was
// laid first.
#include "engine/model/edit/set_in_articles.h"

#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A sink's or hob's rim stands on the worktop: its top this far above the worktop's top.
constexpr double kRimMM = 2.0;

bool Live(const OBJECT* o) {
    return o && !(o->state & (kObjExcludedMask | kObjComponent)) && o->parent < 0;
}

// Whether a point lies inside a plan polygon (even-odd rule).
bool Inside(const POINT2D* ring, int n, double x, double y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

} // namespace

namespace orvex {

bool IsSetIntoWorktop(const OBJECT* o) {
    return o && (o->state & kObjCatalogued) && o->kind == OBJTYPE_STANDARD && !o->IsCrashable() &&
           o->altitudeType == 1;
}

} // namespace orvex

int SCENE::SetInArticlesOnWorktops(int from) {
    struct Piece {
        int rank;
        int32_t top, bottom;
    };
    std::vector<Piece> pieces;
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = orvex::PeekObject(this, r);
        if (!Live(o) || o->kind != OBJTYPE_PLANARTICLE || !(o->state & kObjCatalogued)) continue;
        Piece p{r, 0, 0};
        GetObjectTopBottom(r, &p.top, &p.bottom);
        if (p.top > p.bottom) pieces.push_back(p);
    }
    if (pieces.empty()) return 0;

    const int32_t rim = MMToSceneUnit(kRimMM);
    int moved = 0;
    for (int r = std::max(from, 0); r < GetObjectNb(); ++r) {
        OBJECT* o = orvex::PeekObject(this, r);
        // Set into a worktop as its catalogue says: left out of the collisions and hanging
        // from its top. Anything else the collisions leave alone keeps its own altitude.
        if (!Live(o) || !orvex::IsSetIntoWorktop(o)) continue;
        int32_t top = 0, bottom = 0;
        GetObjectTopBottom(r, &top, &bottom);
        POINT2D f[4];
        o->GetFootprint2D(f);
        const double cx = (double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4.0;
        const double cy = (double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4.0;
        // The piece it goes through: its middle over the piece, its height across the piece's
        // top or its slab, standing no more than its rim above it (a hood hung over the hob
        // is not set into anything).
        const Piece* host = nullptr;
        for (const Piece& p : pieces) {
            if (!(bottom < p.top && top > p.bottom && top <= int64_t(p.top) + 2 * int64_t(rim) +
                                                                  (p.top - p.bottom)))
                continue;
            int32_t n = 0;
            const POINT2D* plan = UseObjectPlanPoints(p.rank, &n);
            bool over = false;
            if (plan && n >= 3) {
                over = Inside(plan, n, cx, cy);
            } else {
                POINT2D g[4];
                orvex::PeekObject(this, p.rank)->GetFootprint2D(g);
                over = Inside(g, 4, cx, cy);
            }
            if (over && (!host || p.top > host->top)) host = &p;
        }
        if (!host) continue;
        const int64_t shift = int64_t(host->top) + rim - top;
        if (shift == 0) continue;
        POINT3D to = o->pos;
        to.z = geom::Clamp32(int64_t(to.z) + shift);
        if (MoveObjectToPos(r, &to)) ++moved;
    }
    return moved;
}
