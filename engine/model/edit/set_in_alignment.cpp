// Articles set into the top of a unit lined up within it and out of walls (set_in_alignment.h).
#include "engine/model/edit/set_in_alignment.h"

#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/edit/wall_contacts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace orvex::crash;

namespace {

// How far over a unit's top the bottom of an article set into the worktop over it may stand.
constexpr int32_t kOverWorktopReach = 100;

// How far an article set into a unit may be turned from it and still be taken for set into it:
// the plan turns a dropped article by eighths of a turn, so that on a wall at any angle the
// nearest of its turns lies within half an eighth of the unit's.
constexpr double kSetInTurn = M_PI / 8 + 1e-9;

// An object's footprint as its put position, angle and sizes make it, before its corners are
// rounded to whole units: its middle, its width and depth, its angle.
struct ExactFootprint {
    double mx = 0, my = 0, width = 0, depth = 0, angle = 0;
};

ExactFootprint ExactFootprintOf(OBJECT* o) {
    POINT3D p{};
    double a = 0;
    o->GetPutPos(0, &p, &a);
    ExactFootprint f;
    f.width = o->ObjectToSceneUnit(o->size.x);
    f.depth = o->ObjectToSceneUnit(o->size.y);
    f.angle = a;
    const double c = std::cos(a), s = std::sin(a);
    f.mx = p.x + (c * f.width - s * f.depth) / 2;
    f.my = p.y + (s * f.width + c * f.depth) / 2;
    return f;
}

// A footprint turned to `angle` about its middle, seen in the frame of that angle: its span
// along it (lo, hi) and across it (near, far).
TurnedBox ExactBoxAlong(const ExactFootprint& f, double angle) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double along = f.mx * ux + f.my * uy, across = -f.mx * uy + f.my * ux;
    TurnedBox b;
    b.lo = along - f.width / 2;
    b.hi = along + f.width / 2;
    b.near = across - f.depth / 2;
    b.far = across + f.depth / 2;
    return b;
}

// The whole-unit move nearest to `shift` along (ux, uy) that leaves the box `a` (in the frame of
// (ux, uy)) poking out of `h` the least: positions are whole units, so that on a wall at an angle
// the move rounded each way would leave the article a part of a unit past its unit's side.
POINT2D WholeMoveWithin(const TurnedBox& a, const TurnedBox& h, double shift, double ux,
                        double uy) {
    const double tx = shift * ux, ty = shift * uy;
    const int64_t rx = std::llround(tx), ry = std::llround(ty);
    POINT2D best{Clamp32(rx), Clamp32(ry)};
    double bestOut = HUGE_VAL, bestOff = HUGE_VAL;
    for (int64_t dx = rx - 1; dx <= rx + 1; ++dx)
        for (int64_t dy = ry - 1; dy <= ry + 1; ++dy) {
            const double along = double(dx) * ux + double(dy) * uy;
            const double across = -double(dx) * uy + double(dy) * ux;
            const double out =
                std::max(0.0, h.lo - (a.lo + along)) + std::max(0.0, a.hi + along - h.hi) +
                std::max(0.0, h.near - (a.near + across)) + std::max(0.0, a.far + across - h.far);
            const double off = std::hypot(double(dx) - tx, double(dy) - ty);
            if (out < bestOut - 1e-9 || (out < bestOut + 1e-9 && off < bestOff)) {
                best = POINT2D{Clamp32(dx), Clamp32(dy)};
                bestOut = out;
                bestOff = off;
            }
        }
    return best;
}

} // namespace

namespace orvex {

void AlignWithinHost(SCENE* s, int mask, int32_t reach) {
    for (const int32_t i : InMaskRanks(s, mask)) {
        OBJECT* o = orvex::PeekObject(s, i);
        // Such an article is often kept out of the collisions by its block: any catalogued
        // article but an opening.
        if (!InMask(o, mask) || !(o->state & kObjCatalogued) || o->kind == OBJTYPE_WALL ||
            (o->kind >= OBJTYPE_DOOR && o->kind <= OBJTYPE_RECESS))
            continue;
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        const ExactFootprint own = ExactFootprintOf(o);
        const double turnable = IsSetInArticle(o) ? kSetInTurn : 1e-6;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // A host it can slide into within reach lies across the article's rectangle grown by
        // the reach (and the unit its outline was shrunk by): the others are not looked at.
        const RECT2D probe = GrownRingBounds(ring, Clamp32(int64_t(std::max(reach, 0)) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            OBJECT* h = orvex::PeekObject(s, j);
            const double turn = std::remainder(h->angle - o->angle, 2 * M_PI);
            if (std::fabs(turn) > turnable) continue;
            int32_t hTop = 0, hBottom = 0;
            s->GetObjectTopBottom(j, &hTop, &hBottom);
            // Set into its top: standing across the host's top, over its body; or, kept out
            // of the collisions, resting on the worktop laid over it (a thick worktop lifts a
            // hob's bottom over the unit's top).
            if (!(top > hTop && bottom > hBottom &&
                  (bottom < hTop || (IsSetInArticle(o) && bottom < hTop + kOverWorktopReach))))
                continue;
            const double angle = h->angle;
            const TurnedBox host = ExactBoxAlong(ExactFootprintOf(h), angle);
            // Turned as the host about its middle, where the article would stand.
            TurnedBox a = ExactBoxAlong(own, angle);
            // A unit of rounding either way across: its position is whole units.
            if (a.near < host.near - 1 || a.far > host.far + 1 ||
                a.hi - a.lo > host.hi - host.lo + 1e-6)
                continue;
            const bool turned = std::fabs(turn) > 1e-6;
            double shift = 0;
            if (a.lo < host.lo) shift = host.lo - a.lo;
            if (a.hi > host.hi) shift = host.hi - a.hi;
            if ((shift == 0 && !turned) || std::fabs(shift) > reach) continue;
            if (turned) {
                const POINT3D pivot{Clamp32(std::llround(own.mx)), Clamp32(std::llround(own.my)), 0,
                                    0};
                orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle,
                                          0, 0);
                o = orvex::PeekObject(s, i);
                a = ExactBoxAlong(ExactFootprintOf(o), angle);
                shift = a.lo < host.lo ? host.lo - a.lo : a.hi > host.hi ? host.hi - a.hi : 0;
            }
            const POINT2D move = WholeMoveWithin(a, host, shift, std::cos(angle), std::sin(angle));
            Shift(s, mask, move.x, move.y, 0);
            return;
        }
        return;
    }
}

bool IsSetInArticle(const OBJECT* o) {
    return orvex::IsSetIntoWorktop(o);
}

} // namespace orvex

namespace {

// The shift that brings the span [a0, a1] within [h0, h1]: none when it lies within, its middle
// onto the other's when it is the longer.
double ShiftWithin(double a0, double a1, double h0, double h1) {
    if (a1 - a0 > h1 - h0) return (h0 + h1) / 2 - (a0 + a1) / 2;
    if (a0 < h0) return h0 - a0;
    if (a1 > h1) return h1 - a1;
    return 0;
}

} // namespace

namespace orvex {

bool SetInArticleOutOfWalls(SCENE* s, int mask) {
    bool moved = false;
    for (const int32_t i : InMaskRanks(s, mask)) {
        OBJECT* o = orvex::PeekObject(s, i);
        if (!InMask(o, mask) || !IsSetInArticle(o)) continue;
        std::vector<POINT2D> ring;
        if (!ShrunkOutline(s, i, &ring)) continue;
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        const int wall = DeepestWall(s, mask, ring, top, bottom);
        if (wall < 0) continue;
        moved = true;
        // The unit under it whose top it is set across, the one it lies most over.
        int host = -1;
        double hostArea = 0;
        // A unit the article's box in the unit's frame meets lies within the article's
        // rectangle grown by its diagonal: the others are not looked at.
        RECT2D box{};
        box.SetFromPoints(ring.data(), int(ring.size()));
        const RECT2D probe =
            GrownRingBounds(ring, Clamp32(std::llround(std::hypot(double(box.xmax) - box.xmin,
                                                                  double(box.ymax) - box.ymin)) +
                                          2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            OBJECT* h = orvex::PeekObject(s, j);
            int32_t hTop = 0, hBottom = 0;
            s->GetObjectTopBottom(j, &hTop, &hBottom);
            if (!(bottom < hTop && top > hTop && bottom > hBottom)) continue;
            std::vector<POINT2D> under;
            if (!ShrunkOutline(s, j, &under)) continue;
            const double area = SharedArea(BoxAlong(ring, h->angle), BoxAlong(under, h->angle));
            if (area > hostArea) {
                host = j;
                hostArea = area;
            }
        }
        ClearMarks(s);
        if (host >= 0) {
            OBJECT* h = s->UseObject(host);
            const double angle = h->angle;
            if (std::fabs(std::remainder(angle - o->angle, 2 * M_PI)) > 1e-9) {
                const POINT3D pivot = At(RingMiddle(ring), 0);
                orvex::TransformSelection(s, uint32_t(mask), &pivot, o->angle, 0, 0, &pivot, angle,
                                          0, 0);
            }
            std::vector<POINT2D> under;
            if (ShrunkOutline(s, i, &ring) && ShrunkOutline(s, host, &under)) {
                const TurnedBox a = BoxAlong(ring, angle), b = BoxAlong(under, angle);
                const double along = ShiftWithin(a.lo, a.hi, b.lo, b.hi);
                const double across = ShiftWithin(a.near, a.far, b.near, b.far);
                const double ux = std::cos(angle), uy = std::sin(angle);
                Shift(s, mask, Clamp32(std::llround(along * ux - across * uy)),
                      Clamp32(std::llround(along * uy + across * ux)), 0);
            }
        } else {
            orvex::PutSelectionAgainstWall(s, mask, i, wall, 0);
        }
        // Longer than its unit, or in a corner: straight out of each wall it still lies in.
        for (int step = 0; step < 4 && ShrunkOutline(s, i, &ring); ++step) {
            const int still = DeepestWall(s, mask, ring, top, bottom);
            if (still < 0) break;
            ShiftOutOfWall(s, mask, ring, still);
        }
        MarkSelection(s, mask);
    }
    return moved;
}

} // namespace orvex
