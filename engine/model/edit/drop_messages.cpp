// What a drop tells the designer in words (drop_messages.h).
#include "engine/model/edit/drop_messages.h"

#include "engine/base/hooks.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/wall_contacts.h"
#include "engine/model/scene/object_fields.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace orvex::crash;

namespace {

// The designer is told, in a warning naming two objects by their references, what stands
// where: `format` takes the two references in turn.
void TellAboutPair(SCENE* s, const char* format, int32_t own, int32_t other) {
    // Both ranks must name existing objects, since the results of UseObject are used unchecked.
    // The buffers start as empty strings, so the message stays well formed even if a reference has
    // no text.
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(own)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(other)->GetField(OBJINFO_REF, b, int(sizeof b));
    // Room for both references and 200 characters of sentence; snprintf cuts a longer text instead
    // of overrunning the buffer.
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text, format, a, b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

} // namespace

namespace orvex {

// The order matters: own fills the first reference, and the sentence goes on to speak of it as the
// object that was dropped and left in place.
void TellOverlap(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s chevauche %s : la place manque pour le mettre là. Il est laissé où il "
                  "a été déposé : déplacez-le ou choisissez une largeur plus petite.",
                  own, other);
}

// Measures each unit along two axes, its front direction and the line of its front, then looks for
// a neighbour whose extent begins just past the front and shares enough of its width. The search
// stops at the first pair that passes every test; own and other are written only then.
bool FindFrontAgainstUnit(SCENE* s, int mask, double reach, double overlap, int32_t* own,
                          int32_t* other, DoorsAgainst against) {
    const bool sides = against == DoorsAgainst::kSide;
    // A cosine: for fronts and backs, directions up to about 2.6 degrees from parallel pass. The
    // side test uses 1 - 0.999 = 0.001 instead, so it accepts only about 0.06 degrees from square.
    constexpr double kParallel = 0.999;
    // Slack in scene units for coordinates rounded to integers, used both for heights and for the
    // gap.
    constexpr int32_t kRounding = 2;
    // The way a unit faces: unturned, its front looks along +y; reversed, the other way.
    auto facing = [](const OBJECT* o, double* nx, double* ny) {
        // At angle 0 the direction is (0, 1); a reversed unit gives (0, -1).
        const double sign = (o->state & kObjReversed) ? -1.0 : 1.0;
        *nx = -std::sin(o->angle) * sign;
        *ny = std::cos(o->angle) * sign;
        return true;
    };
    for (const int32_t i : SelectedCrashables(s, mask)) {
        const OBJECT* o = orvex::PeekObject(s, i);
        if (o->kind != OBJTYPE_STANDARD || o->altitudeType != ALTITUDETYPE_ON) continue;
        double nx = 0, ny = 0;
        std::vector<POINT2D> ring;
        if (!facing(o, &nx, &ny) || !ShrunkOutline(s, i, &ring)) continue;
        double back = 0, front = 0, a0 = 0, a1 = 0;
        RingSpan(ring, nx, ny, &back, &front);
        // (-ny, nx) is the front direction turned a quarter turn, so a0 to a1 is the stretch the
        // unit takes up along its own front.
        RingSpan(ring, -ny, nx, &a0, &a1);
        int32_t top = 0, bottom = 0;
        s->GetObjectTopBottom(i, &top, &bottom);
        // Grown by the reach plus the rounding slack, so a neighbour at the very limit still comes
        // up as a candidate; the exact gap is tested further down.
        const RECT2D probe = GrownRingBounds(ring, Clamp32(std::llround(reach) + 2));
        for (const int32_t j : ObstaclesNear(s, mask, probe)) {
            const OBJECT* c = orvex::PeekObject(s, j);
            if (c->kind != OBJTYPE_STANDARD || c->altitudeType != ALTITUDETYPE_ON) continue;
            int32_t t = 0, b = 0;
            s->GetObjectTopBottom(j, &t, &b);
            // The heights must overlap by more than the slack. A base unit from 0 to 850 and a
            // wall unit starting at 1400 are passed over, as 1400 is not below 848.
            if (!(b < top - kRounding && t > bottom + kRounding)) continue;
            double mx = 0, my = 0;
            std::vector<POINT2D> theirs;
            if (!facing(c, &mx, &my) || !ShrunkOutline(s, j, &theirs)) continue;
            // Its front turned towards this front, or its back (it faces the same way); a side
            // against this front is a corner's blind end, as laid on purpose.
            const double turn = mx * nx + my * ny;
            // turn is the cosine between the two fronts: near 1 or -1 they are parallel, near 0
            // square. The sign is dropped, so a neighbour's front and back count alike.
            if (sides ? std::fabs(turn) > 1 - kParallel : std::fabs(turn) < kParallel) continue;
            double near = 0, far = 0, b0 = 0, b1 = 0;
            RingSpan(theirs, nx, ny, &near, &far);
            RingSpan(theirs, -ny, nx, &b0, &b1);
            // Both spans are taken on this unit's axes, so they can be subtracted. With the front
            // at 600 and the neighbour starting at 640 the gap is 40; a neighbour behind the unit
            // gives a large negative gap and is skipped.
            const double gap = near - front;
            if (gap < -kRounding || gap > reach) continue;
            if (std::min(a1, b1) - std::max(a0, b0) <= overlap) continue;
            // Looked for only now: most drops face no unit's side.
            if (sides && WallBehind(s, mask, i, kAlongWallReach) >= 0) break;
            *own = i;
            *other = j;
            return true;
        }
    }
    return false;
}

void TellFrontAgainstUnit(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s a sa façade contre %s : ses portes ne peuvent pas s'ouvrir et les plans "
                  "de travail des deux se chevaucheraient. Écartez-les ou tournez-le.",
                  own, other);
}

void TellFrontAgainstSide(SCENE* s, int32_t own, int32_t other) {
    TellAboutPair(s,
                  "%s a sa façade contre le côté de %s : ses portes ne peuvent pas s'ouvrir et "
                  "le plan de travail ne le couvrira pas en entier. Écartez-le ou tournez-le.",
                  own, other);
}

// The corners are summed as doubles, as four large int32 coordinates could overflow. Corners at x
// = 0, 600, 600 and 0 give 300.
POINT2D FootprintMiddle(SCENE* s, int32_t rank) {
    POINT2D f[4];
    s->UseObject(rank)->GetFootprint2D(f);
    return {int32_t(std::lround((double(f[0].x) + f[1].x + f[2].x + f[3].x) / 4)),
            int32_t(std::lround((double(f[0].y) + f[1].y + f[2].y + f[3].y) / 4))};
}

bool MovedOrTurned(SCENE* s, int32_t rank, const POINT2D& released, double angle, double reach) {
    const OBJECT* o = orvex::PeekObject(s, rank);
    // remainder brings the difference between -pi and pi, so angles a full turn apart count as
    // equal. The tolerance, 0.001 radian, is about 0.06 degrees.
    return std::fabs(std::remainder(o->angle - angle, 2 * M_PI)) > 1e-3 ||
           Distance(FootprintMiddle(s, rank), released) > reach;
}

// Call it after the unit has been moved: the distance and the turn are worked out from where it
// stands now against the released values.
void TellTurnedOffSide(SCENE* s, int32_t own, int32_t other, const POINT2D& released,
                       double releasedAngle) {
    const OBJECT* o = orvex::PeekObject(s, own);
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(own)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(other)->GetField(OBJINFO_REF, b, int(sizeof b));
    // Without a positive scale, distances are given in scene units as they are.
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    const long moved = std::lround(Distance(FootprintMiddle(s, own), released) * factor);
    // The shorter way round, in whole degrees: from 350 to 10 degrees reads as 20, not 340.
    const long turned =
        std::lround(std::fabs(std::remainder(o->angle - releasedAngle, 2 * M_PI)) * 180 / M_PI);
    char text[2 * kObjectFieldTextSize + 300];
    // A turn that rounds to 0 degrees takes the second wording, which speaks only of the distance.
    if (turned > 0)
        std::snprintf(text, sizeof text,
                      "%s avait sa façade contre le côté de %s, où ses portes ne pouvaient pas "
                      "s'ouvrir. Il a été tourné de %ld° et mis contre le mur qu'il touchait, son "
                      "milieu déplacé de %ld mm.",
                      a, b, turned, moved);
    else
        std::snprintf(text, sizeof text,
                      "%s avait sa façade contre le côté de %s, où ses portes ne pouvaient pas "
                      "s'ouvrir. Son milieu a été déplacé de %ld mm.",
                      a, b, moved);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// Compares put positions in plan, leaving height out, so this too must follow the move. Shifts of
// 300 and 400 units at 1 mm per unit are told as 500 mm.
void TellPutOffWall(SCENE* s, int32_t rank, const POINT3D& released) {
    OBJECT* o = s->UseObject(rank);
    char a[kObjectFieldTextSize] = "";
    o->GetField(OBJINFO_REF, a, int(sizeof a));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    const long moved = std::lround(
        std::hypot(double(o->pos.x) - released.x, double(o->pos.y) - released.y) * factor);
    char text[kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s : la place manque contre le mur où il a été déposé. Il a été "
                  "déplacé de %ld mm et ne touche plus le mur. Faites-lui de la place ou "
                  "choisissez une largeur plus petite.",
                  a, moved);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// The caller supplies the shift, in scene units; its sign gives only the direction and is dropped,
// so -120.4 at 1 mm per unit reads as 120 mm.
void TellPutIntoHousing(SCENE* s, int32_t rank, int32_t unit, bool turned, double along) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    s->UseObject(rank)->GetField(OBJINFO_REF, a, int(sizeof a));
    s->UseObject(unit)->GetField(OBJINFO_REF, b, int(sizeof b));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s a été mis dans %s, fait pour le loger : %sdéplacé de %ld mm le long de %s "
                  "pour se tenir dans son ouverture.",
                  a, b, turned ? "tourné comme lui et " : "",
                  std::lround(std::fabs(along) * factor), b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

// As with the housing message, the shift comes from the caller and nothing is measured here; the
// text names the unit twice, hence b is passed twice.
void TellPutUnder(SCENE* s, int32_t rank, int32_t unit, double along) {
    char a[kObjectFieldTextSize] = "", b[kObjectFieldTextSize] = "";
    orvex::PeekObject(s, rank)->GetField(OBJINFO_REF, a, int(sizeof a));
    orvex::PeekObject(s, unit)->GetField(OBJINFO_REF, b, int(sizeof b));
    const double factor = s->mmPerUnit > 0 ? s->mmPerUnit : 1;
    char text[2 * kObjectFieldTextSize + 200];
    std::snprintf(text, sizeof text,
                  "%s a été mis sous %s, sur lequel il a été posé : déplacé de %ld mm le long de "
                  "%s pour s'y tenir dessous.",
                  a, b, std::lround(std::fabs(along) * factor), b);
    orvex::ShowMessageBox(text, "Attention", orvex::kMbOk | orvex::kMbIconWarning);
}

} // namespace orvex
