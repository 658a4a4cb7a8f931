// Appliances put into their housing and articles under their hanging unit (housings.h).
#include "engine/model/edit/housings.h"

#include "engine/geometry/polyrel.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/drop_messages.h"
#include "engine/model/edit/hidden_drops.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace orvex::crash;

namespace {

// The article the selection is (alone, with what depends on it) and the unit under the middle of
// its outline that `takes` it (the unit's rank, the article's): false when there is none. The
// middle is kept for the turn.
struct ArticleOverUnit {
    int32_t article = -1, unit = -1;
    POINT2D middle{};
};

bool FindArticleOverUnit(SCENE* s, int mask, bool (*takes)(SCENE*, int, int),
                         ArticleOverUnit* out) {
    const std::vector<int32_t> selected = SelectedCrashables(s, mask);
    if (selected.size() != 1) return false;
    const int32_t i = selected[0];
    std::vector<POINT2D> ring, under;
    if (!ShrunkOutline(s, i, &ring)) return false;
    const POINT2D middle = RingMiddle(ring);
    const RECT2D probe{middle.x, middle.y, middle.x, middle.y};
    for (const int32_t j : ObstaclesNear(s, mask, probe)) {
        if (!takes(s, j, i) || !ShrunkOutline(s, j, &under) || !geom::RingHolds(under, middle))
            continue;
        *out = ArticleOverUnit{i, j, middle};
        return true;
    }
    return false;
}

// The selection turned as the unit about the article's middle, then moved along the unit to its
// middle and across it to its front (`front`) or its back. Whether it was turned; `along` the
// move along the unit. The marks are cleared.
bool AlignWithUnit(SCENE* s, int mask, const ArticleOverUnit& a, bool front, double* along) {
    ClearMarks(s);
    const OBJECT* o = orvex::PeekObject(s, a.article);
    const double angle = orvex::PeekObject(s, a.unit)->angle;
    const bool turned = std::fabs(std::remainder(angle - o->angle, 2 * M_PI)) > 1e-6;
    if (turned) {
        const POINT3D pivot = At(a.middle, 0);
        orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle, 0, 0);
    }
    *along = 0;
    std::vector<POINT2D> ring, under;
    if (ShrunkOutline(s, a.article, &ring) && ShrunkOutline(s, a.unit, &under)) {
        const TurnedBox t = BoxAlong(ring, angle), u = BoxAlong(under, angle);
        *along = (u.lo + u.hi) / 2 - (t.lo + t.hi) / 2;
        const double across = front ? u.far - t.far : u.near - t.near;
        const double ux = std::cos(angle), uy = std::sin(angle);
        Shift(s, mask, Clamp32(std::llround(*along * ux - across * uy)),
              Clamp32(std::llround(*along * uy + across * ux)), 0);
    }
    return turned;
}

// Whether the unit at `unit` takes the article at `rank` as an appliance into its housing: it
// fits there at its own heights, or an opening of the unit's front fits its size.
bool TakesIntoHousing(SCENE* s, int unit, int rank) {
    return orvex::FitsHousing(s, unit, rank) || orvex::HousingOpeningFor(s, unit, rank, nullptr);
}

} // namespace

namespace orvex {

bool IntoHousing(SCENE* s, int mask, bool tell, int32_t reach) {
    ArticleOverUnit a;
    if (!FindArticleOverUnit(s, mask, TakesIntoHousing, &a)) return false;
    int32_t opening = 0;
    const bool shutHere = !orvex::CanHouse(s, a.unit, a.article);
    const bool openingFits = orvex::HousingOpeningFor(s, a.unit, a.article, &opening) != 0;
    // Shut at its heights with no opening it fits, a hanging unit the article may hang under
    // takes it under it instead.
    const bool shut = shutHere && !openingFits;
    if (shut && orvex::CanHangUnder(s, a.unit, a.article)) return false;
    double along = 0;
    const bool turned = AlignWithUnit(s, mask, a, true, &along);
    // The unit is shut by a door at its heights (a dishwasher dropped over an oven column's lower
    // door) and has no opening it fits: put into it, it would be hidden; it goes where it is
    // seen, and the designer is told.
    if (shut) {
        orvex::PutOutOfShutHousing(s, a.article, a.unit);
        MarkSelection(s, mask);
        return true;
    }
    if (shutHere) {
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(a.article, &top, &bottom);
        Shift(s, mask, 0, 0, Clamp32(int64_t(opening) - bottom));
    }
    // Its opening already filled (a second oven dropped on the column), it is not left over what
    // stands there: it goes where it is seen round the unit, and the designer is told.
    const int32_t holder = orvex::OpeningHolder(s, a.article, a.unit);
    if (holder >= 0) {
        orvex::PutOutOfTakenOpening(s, a.article, a.unit, holder);
        MarkSelection(s, mask);
        return true;
    }
    MarkSelection(s, mask);
    if (tell && (turned || std::fabs(along) > std::max(reach, 0) + 1.0))
        TellPutIntoHousing(s, a.article, a.unit, turned, along);
    return true;
}

bool UnderHangingUnit(SCENE* s, int mask, bool tell, int32_t reach) {
    ArticleOverUnit a;
    if (!FindArticleOverUnit(s, mask, orvex::CanHangUnder, &a)) return false;
    double along = 0;
    AlignWithUnit(s, mask, a, false, &along);
    // Whole within the unit now: under it when there is room, else where it is seen (told).
    orvex::PutHiddenDropWhereSeen(s, a.article);
    MarkSelection(s, mask);
    int32_t top = 0, bottom = 0, unitTop = 0, unitBottom = 0;
    s->GetObjectTopBottom(a.article, &top, &bottom);
    s->GetObjectTopBottom(a.unit, &unitTop, &unitBottom);
    if (tell && top <= unitBottom && std::fabs(along) > std::max(reach, 0) + 1.0)
        TellPutUnder(s, a.article, a.unit, along);
    return true;
}

} // namespace orvex
