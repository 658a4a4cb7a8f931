// Automatic altitude and collision treatment of the user's selection: what moves and in what
// order. The moves themselves are the neighbouring modules' (wall_contacts.h, contact_snaps.h,
// housings.h, set_in_alignment.h, islands.h) and what the designer is told drop_messages.h's;
// the object-level questions (what lies under an object, what it touches, how far to push it)
// are answered by the contact queries of the scene (object_contacts.cpp).
#include "engine/model/edit/collision.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/edit/contact_snaps.h"
#include "engine/model/edit/crash_geometry.h"
#include "engine/model/edit/drop_messages.h"
#include "engine/model/edit/housings.h"
#include "engine/model/edit/islands.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/set_in_alignment.h"
#include "engine/model/edit/wall_contacts.h"
#include "engine/model/scene/view_queries.h"
#include "platform/user/system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace orvex::crash;
using orvex::AlignWithinHost;
using orvex::CloseGapAlongWall;
using orvex::DoorsAgainst;
using orvex::FindFrontAgainstUnit;
using orvex::FootprintMiddle;
using orvex::IntoHousing;
using orvex::LineUpWithNeighbour;
using orvex::MovedOrTurned;
using orvex::SetInArticleOutOfWalls;
using orvex::ShiftOutOfNeighbour;
using orvex::ShiftOutOfWall;
using orvex::SlideAlongWallOutOfObjects;
using orvex::SnapToContact;
using orvex::TellFrontAgainstSide;
using orvex::TellFrontAgainstUnit;
using orvex::TellOverlap;
using orvex::TellPutOffWall;
using orvex::TellTurnedOffSide;
using orvex::UnderHangingUnit;
using orvex::WallBehind;
using orvex::WallTurnedAs;

namespace {

constexpr uint16_t kTakesAutoAltitude = 0x2; // fourth block flags
constexpr uint16_t kStretchesInWidth = 0x40;
constexpr uint16_t kStretchesInHeight = 0x80;
constexpr int32_t kBeepMargin = -4; // a collision remains within 4 units

// How far a unit released beside or back to back with another slides to line up with it: two
// pixels of a plan framed on a room of a few metres.
constexpr double kLineUpReachMM = 12;

// Doors overlapped by less than this along their front still open.
constexpr double kFrontOverlapMM = 50;

// A stretch toward the nearest face in elevation: the growth of O's span along one view axis
// (0 x for the width, 1 y for the height) up to the nearest face point of another object on
// the corner's row or column; false when none lies that way.
bool FindGrowth(SCENE* s, int rank, const POINT3D& corner, const POINT3D& opposite, int axis,
                int32_t* growth) {
    const int64_t c = axis == 0 ? corner.x : corner.y;
    const int64_t o = axis == 0 ? opposite.x : opposite.y;
    const int64_t span = o >= c ? o - c : c - o;
    const int sense = o >= c ? 1 : -1;
    int64_t best = -1;
    for (int j = 0; j < s->GetObjectNb(); ++j) {
        if (j == rank) continue;
        ScratchList points(3 * int(sizeof(int32_t)));
        if (!s->store3D.GetEntry3DFacePoints2D(j, points.Use(), 0, 0)) continue;
        for (int k = 0; k < points.Count(); ++k) {
            const int32_t* p = &points.At<int32_t>(k);
            if (p[2] != corner.z) continue;
            if ((axis == 0 ? p[1] : p[0]) != (axis == 0 ? corner.y : corner.x)) continue;
            const int64_t d = (int64_t(axis == 0 ? p[0] : p[1]) - c) * sense;
            if (d <= 0) continue;
            if (best < 0 || d < best) best = d;
        }
    }
    if (best < 0) return false;
    *growth = Clamp32(best - span);
    return true;
}

// Stretches the single object of a selection in elevation toward the nearest faces (block
// flags 0x40 width, 0x80 height) from the corner the crash search settled on.
void StretchToFaces(SCENE* s, int mask, int rank, int corner) {
    OBJECT* o = s->UseObject(rank);
    ScratchList outline(3 * int(sizeof(int32_t)));
    if (!s->GetObjectOutlineInView(rank, outline.Use(), 0) || corner < 0 ||
        corner >= outline.Count())
        return;
    auto point = [&](int k) {
        const int32_t* p = &outline.At<int32_t>(k);
        return POINT3D{p[0], p[1], p[2], 0};
    };
    const POINT3D c = point(corner);
    std::vector<POINT3D> level;
    for (int k = 0; k < outline.Count(); ++k)
        if (point(k).z == c.z) level.push_back(point(k));
    BOX3D box{};
    box.SetFromPoints(level.data(), int(level.size()));
    POINT3D centre{};
    box.GetCenter(&centre);
    const POINT3D mirror{Clamp32(2 * int64_t(centre.x) - c.x), Clamp32(2 * int64_t(centre.y) - c.y),
                         Clamp32(2 * int64_t(centre.z) - c.z), 0};
    const int far = PTM5(level.data(), int(level.size()), &mirror, 1);
    if (far < 0) return;
    const POINT3D opposite = level[size_t(far)];

    int32_t growW = 0, growH = 0;
    const bool width =
        (o->blockFlags4 & kStretchesInWidth) && FindGrowth(s, rank, c, opposite, 0, &growW);
    const bool height =
        (o->blockFlags4 & kStretchesInHeight) && FindGrowth(s, rank, c, opposite, 1, &growH);
    if (!width && !height) return;
    POINT3D size = o->size;
    if (width) size.x = Clamp32(int64_t(size.x) + o->SceneToObjectUnit(growW));
    if (height) size.z = Clamp32(int64_t(size.z) + o->SceneToObjectUnit(growH));
    if (!orvex::SetObjectDim(s, rank, &size)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // Growing toward the negative side: the object grows from its fixed side, so it moves
    // back by the growth.
    POINT2D back{0, 0};
    if (width && opposite.x < c.x) back.x = -growW;
    if (height && opposite.y < c.y) back.y = -growH;
    if (back.x != 0 || back.y != 0) orvex::MoveSelectionInPlanOfView(s, mask, &back);
}

} // namespace

namespace orvex {

int TreatSelAutomaticAltitude(SCENE* scene, uint32_t mask) {
    int64_t down = INT32_MAX, up = INT32_MAX;
    bool dropFound = false, riseFound = false;
    auto drop = [&](int64_t v) {
        if (v < 0) return;
        dropFound = true;
        if (v < down) down = v;
    };
    auto rise = [&](int64_t v) {
        if (v < 0) return;
        riseFound = true;
        if (v < up) up = v;
    };
    for (const int32_t i : InMaskRanks(scene, int(mask))) {
        const OBJECT* o = orvex::PeekObject(scene, i);
        if (!InMask(o, int(mask)) || !(o->blockFlags4 & kTakesAutoAltitude)) continue;
        // Only an object that still stands where its catalogue put it.
        BLOCK block;
        if (!o->GetCatalogItemWithTranslation(&block, kCatListBlocks, -1, o->block)) continue;
        if (o->altitudeType != block.installation) continue;
        if (o->pos.z != o->ObjectToSceneUnit(block.altitude)) continue;
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(i, &top, &bottom);
        ScratchListOf<LSLONG> found(int(sizeof(int32_t)));
        if (o->altitudeType == ALTITUDETYPE_ON) {
            drop(bottom); // down to the floor
            GetObjectsOverlapping(scene, i, -4, bottom, 0, mask, found.Use());
            for (int k = 0; k < found.Count(); ++k) {
                int32_t t = 0, b = 0;
                scene->GetObjectTopBottom(found.At<int32_t>(k), &t, &b);
                drop(int64_t(bottom) - t);
            }
        } else {
            const int32_t limit = scene->wallHeight;
            rise(int64_t(limit) - top); // up to the ceiling
            GetObjectsOverlapping(scene, i, -4, limit, top, mask, found.Use());
            for (int k = 0; k < found.Count(); ++k) {
                int32_t t = 0, b = 0;
                scene->GetObjectTopBottom(found.At<int32_t>(k), &t, &b);
                rise(int64_t(b) - top);
            }
        }
    }
    const int64_t shift = dropFound ? -down : riseFound ? up : 0;
    if (shift != 0) Shift(scene, int(mask), 0, 0, Clamp32(shift));
    return 1;
}

void TreatSelCrash(SCENE* scene, int restricted, int keepAngle) {
    if (scene->viewMode == 1) {
        // Control held in elevation: the user places by hand.
        if (restricted == 0) TreatSelCrashInElevation(scene, 1);
        return;
    }
    TreatSelCrashInPlan(scene, 1, scene->crashMargin, restricted, 1, keepAngle);
}

} // namespace orvex

namespace {

// One treatment of the selection's collisions in plan: the call's terms, what the pushes did,
// and the units watched as they were released (along a wall, with their doors on another
// unit's side) so that the designer is told what the pushes made of them. Each step below
// works on this record.
struct CRASHTREATMENT {
    const int mask, margin, restricted, beep, keepAngle;
    bool pushed = false;    // a pass put the selection somewhere
    int pushedWall = -1;    // the wall the objects' passes put it against
    int32_t alongWall = -1; // a unit released with its back along a wall
    POINT3D released{};
    int32_t onSide = -1, sideOf = -1; // a unit released with its doors on another's side
    POINT2D sideReleased{};
    double sideAngle = 0;
    int32_t dropped = -1; // the selection's first object, where and how it was released
    POINT3D droppedAt{};
    double droppedAngle = 0;

    // The margin's reach outside the outline, and that much more.
    double Reach(double more) const { return std::max(-margin, 0) + more; }
};

// Dropped over the unit made to house it, an appliance goes into it and stays there; dropped
// on or under a hanging unit it is to hang under, it goes under that unit. Whether it did.
bool HousedOrHungUnder(SCENE* scene, const CRASHTREATMENT& t) {
    if (t.restricted != 0) return false;
    if (IntoHousing(scene, t.mask, t.beep != 0, -t.margin) ||
        UnderHangingUnit(scene, t.mask, t.beep != 0, -t.margin)) {
        ClearMarks(scene);
        return true;
    }
    return false;
}

// A unit released with its back along a wall, that the pushes may take off it, and where it
// was released.
void NoteUnitAlongWall(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0 || WallRanks(scene).empty()) return;
    for (const int32_t i : SelectedCrashables(scene, t.mask))
        if (WallBehind(scene, t.mask, i, t.Reach(1.0)) >= 0) {
            t.alongWall = i;
            t.released = orvex::PeekObject(scene, i)->pos;
            return;
        }
}

// A unit released with its doors on another unit's side, where the pushes may turn it, and
// where and how it was released.
void NoteUnitOnSide(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    MarkSelection(scene, t.mask);
    if (FindFrontAgainstUnit(scene, t.mask, t.Reach(2.0), scene->MMToSceneUnit(kFrontOverlapMM),
                             &t.onSide, &t.sideOf, DoorsAgainst::kSide)) {
        t.sideReleased = FootprintMiddle(scene, t.onSide);
        t.sideAngle = orvex::PeekObject(scene, t.onSide)->angle;
    }
}

// The object at rank i (or a wall), if it hits a wall, put flat against it; whether it was.
bool PushAgainstWall(SCENE* scene, const CRASHTREATMENT& t, int i) {
    const int mask = t.mask;
    const OBJECT* o = orvex::PeekObject(scene, i);
    if (!InMask(o, mask) || !(o->IsCrashable() || o->kind == OBJTYPE_WALL)) return false;
    if (o->setDistanceStart != -1 || o->setDistanceEnd != -1) return false;
    ScratchList contacts(int(sizeof(SYNCPT)));
    int wall = -1;
    orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &wall, contacts.Use(), 0);
    if (wall < 0 || contacts.Count() == 0) return false;
    // The neighbours the selection was released against, within the margin's reach: a wall's
    // point further along than such a neighbour would take it away from it (a unit dropped
    // flush against a run's end a little short of a side wall).
    const std::vector<MadeContact> made = o->kind == OBJTYPE_WALL
                                              ? std::vector<MadeContact>{}
                                              : ContactsMade(scene, mask, t.Reach(1.0));
    ClearMarks(scene);
    if (orvex::PeekObject(scene, i)->kind == OBJTYPE_WALL) {
        orvex::SnapSelectionToContact(scene, mask, i, contacts.Use());
    } else {
        // An object snapped onto a wall's end would go behind the wall, or away from the
        // neighbour it was released against: when every pair does, the object is left to the
        // passes below, which put it against the neighbour or the wall.
        // A unit the user only moved keeps its angle: moved along its wall into a side wall,
        // it is not turned onto that wall.
        // Near a corner the side wall's point may be a millimetre nearer than its own wall's:
        // a unit released already turned as one of the walls it meets, or as the wall its back
        // looks at within its depth (a wall unit released into the room off its wall, its side
        // on the side wall), goes onto that wall unturned, the turn being the designer's to
        // give. Only where no wall it stands before runs its way is it turned onto the nearest.
        if (!SnapToContact(scene, mask, i, contacts.Use(), true, &made) &&
            (t.keepAngle != 0 || WallTurnedAs(scene, mask, i) >= 0 ||
             !SnapToContact(scene, mask, i, contacts.Use(), false, &made))) {
            MarkSelection(scene, mask);
            return false;
        }
        orvex::PushObjectOutOfWallCorner(scene, i, uint32_t(mask), t.restricted);
    }
    MarkSelection(scene, mask);
    return true;
}

// Walls first: the first object of the selection (or wall) that hits a wall is put flat
// against it.
void PushOffWalls(SCENE* scene, CRASHTREATMENT& t) {
    const std::vector<int32_t> selected = InMaskRanks(scene, t.mask);
    for (size_t k = 0; k < selected.size() && !t.pushed; ++k)
        t.pushed = PushAgainstWall(scene, t, selected[k]);
}

// A snap onto a neighbour for an object that touches no wall. A neighbour whose every snap
// would put the selection in a wall leaves it to the walls' pass. Whether it snapped.
bool SnapOntoNeighbour(SCENE* scene, const CRASHTREATMENT& t, int i, ScratchList& contacts,
                       int touchedWall) {
    const int mask = t.mask;
    bool snapped = SnapToContact(scene, mask, i, contacts.Use(), true);
    if (!snapped && touchedWall < 0 && t.keepAngle == 0) {
        // Every snap would turn it. Released clear of its neighbour (back to back with it, in
        // an island) or beside it with an end poking into it (a peninsula's first unit square
        // to the run's front), it keeps the turn the designer gave it; only one dropped onto
        // its neighbour is turned onto it.
        MarkSelection(scene, mask);
        int32_t own = -1, other = -1;
        const bool overlaps = FindOverlap(scene, mask, &own, &other);
        snapped = ShiftOutOfNeighbour(scene, mask, i);
        if (!overlaps || snapped)
            LineUpWithNeighbour(scene, mask, i, scene->MMToSceneUnit(kLineUpReachMM),
                                std::max(-t.margin, 0));
        ClearMarks(scene);
        if (overlaps && !snapped) snapped = SnapToContact(scene, mask, i, contacts.Use(), false);
    }
    return snapped;
}

// Released square to a wall it meets or stands before within its depth, the object goes onto
// that one as it was turned, not onto a side wall its side meets: put on the wall at the wall's
// angle, or kept at its own and moved straight out of the wall, flush with its face.
void PutAgainstTouchedWall(SCENE* scene, CRASHTREATMENT& t, int i, int wall) {
    if (t.keepAngle == 0) {
        const int behind = WallTurnedAs(scene, t.mask, i);
        if (behind >= 0) wall = behind;
    }
    std::vector<POINT2D> ring;
    if (t.keepAngle == 0)
        orvex::PutSelectionAgainstWall(scene, t.mask, i, wall, 0);
    else if (ShrunkOutline(scene, i, &ring))
        ShiftOutOfWall(scene, t.mask, ring, wall);
    t.pushedWall = wall;
}

// The object at rank i, if it touches objects (on pass 0, objects only; on pass 1, walls too),
// snapped onto its neighbour or put against the wall it touches; whether it was. Dropped
// against a wall as well, the object keeps the angle it was given: a snap that would turn it
// away from the wall leaves it to the walls' pass.
bool PushAgainstNeighbour(SCENE* scene, CRASHTREATMENT& t, int i, int pass) {
    const int mask = t.mask;
    const OBJECT* o = orvex::PeekObject(scene, i);
    if (!InMask(o, mask) || !CrashableNotWall(o)) return false;
    ScratchList contacts(int(sizeof(SYNCPT)));
    int wall = -1;
    if (!orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &wall, contacts.Use(),
                                  pass == 0))
        return false;
    int touchedWall = -1;
    if (wall < 0)
        orvex::GetObjectContacts(scene, i, -1, kObjTempMark, t.margin, &touchedWall, nullptr, 0);
    ClearMarks(scene);
    if (wall >= 0) {
        PutAgainstTouchedWall(scene, t, i, wall);
    } else if (!SnapOntoNeighbour(scene, t, i, contacts, touchedWall)) {
        MarkSelection(scene, mask);
        return false;
    }
    MarkSelection(scene, mask);
    return true;
}

// Objects next, where no wall pushed the selection: first against objects only, then against
// walls too.
void PushOffObjects(SCENE* scene, CRASHTREATMENT& t) {
    if (t.pushed || t.restricted != 0) return;
    for (int pass = 0; pass < 2 && !t.pushed; ++pass) {
        const std::vector<int32_t> selected = InMaskRanks(scene, t.mask);
        for (size_t k = 0; k < selected.size() && !t.pushed; ++k)
            t.pushed = PushAgainstNeighbour(scene, t, selected[k], pass);
    }
}

// Chained pushes: put against one wall, the selection may now touch another, or an object
// along the wall. A margin that reaches past the outline snaps what was released short of its
// place.
void FollowChainedPushes(SCENE* scene, const CRASHTREATMENT& t) {
    if (t.pushedWall < 0) return;
    const int mask = t.mask;
    const int limit = CountInMask(scene, mask);
    for (int step = 0; step < limit; ++step) {
        int rank = -1, wall = -1;
        ScratchList contacts(int(sizeof(SYNCPT)));
        const std::vector<int32_t> selected = InMaskRanks(scene, mask);
        for (size_t k = 0; k < selected.size() && rank < 0; ++k) {
            const int i = selected[k];
            const OBJECT* o = orvex::PeekObject(scene, i);
            if (!InMask(o, mask) || !CrashableNotWall(o)) continue;
            int w = -1;
            orvex::GetObjectContacts(scene, i, t.pushedWall, kObjTempMark, 0, &w, contacts.Use(),
                                     0);
            if (contacts.Count() > 0) {
                rank = i;
                wall = w;
            }
        }
        if (rank < 0) break;
        ClearMarks(scene);
        if (wall < 0) {
            // Flat against the wall, the selection keeps its angle: snapped onto its neighbour
            // without turning, or else slid along the wall out of it.
            if (!SnapToContact(scene, mask, rank, contacts.Use(), true)) {
                MarkSelection(scene, mask);
                SlideAlongWallOutOfObjects(scene, mask, t.pushedWall);
            }
            MarkSelection(scene, mask);
            break;
        }
        orvex::PutSelectionAgainstWall(scene, mask, rank, wall, 1);
        MarkSelection(scene, mask);
    }
    if (t.margin < 0) CloseGapAlongWall(scene, mask, t.pushedWall, -t.margin);
}

// Set-in articles the passes above left alone: out of the walls, then within their unit.
void PlaceSetInArticles(SCENE* scene, const CRASHTREATMENT& t) {
    MarkSelection(scene, t.mask);
    const bool setIn = SetInArticleOutOfWalls(scene, t.mask);
    if (!t.pushed && !setIn && t.restricted == 0 && t.margin < 0) {
        MarkSelection(scene, t.mask);
        AlignWithinHost(scene, t.mask, -t.margin);
    }
}

// A collision that remains after the pushes is told once, by a beep.
void BeepAtRemainingCollision(SCENE* scene, const CRASHTREATMENT& t) {
    if (!t.beep || !t.pushed) return;
    for (const int32_t i : SelectedCrashables(scene, t.mask)) {
        if (orvex::GetObjectContacts(scene, i, -1, kObjTempMark, kBeepMargin, nullptr, nullptr,
                                     0)) {
            MessageBeep(0);
            break;
        }
    }
}

// Where the selection was released: its first object's put position and turn, once out of the
// walls it was released into.
void NoteWhereReleased(SCENE* scene, CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    const std::vector<int32_t> selected = SelectedCrashables(scene, t.mask);
    if (selected.empty()) return;
    const OBJECT* o = orvex::PeekObject(scene, selected.front());
    t.dropped = selected.front();
    t.droppedAt = o->pos;
    t.droppedAngle = o->angle;
}

// The pushes left the selection standing in another object: they could not find it a place,
// and it goes back where the designer released it, rather than where they left it (beside a
// column over a base unit, or onto the next wall). Whether it moved. The marks are cleared.
bool BackWhereReleased(SCENE* scene, const CRASHTREATMENT& t) {
    ClearMarks(scene);
    const OBJECT* o = t.dropped >= 0 ? orvex::PeekObject(scene, t.dropped) : nullptr;
    if (!o) return false;
    const POINT3D at = o->pos; // copied out of the packed record
    const double angle = o->angle;
    if (at.x == t.droppedAt.x && at.y == t.droppedAt.y && at.z == t.droppedAt.z &&
        std::fabs(std::remainder(angle - t.droppedAngle, 2 * M_PI)) < 1e-9)
        return false;
    const POINT3D to = t.droppedAt;
    orvex::TransformSelection(scene, uint32_t(t.mask), &at, angle, 0, 0, &to, t.droppedAngle, 0,
                              0);
    return true;
}

// The beep sounds for a selection merely flat against its neighbours too: one the pushes left
// standing in another object (no room where it was put) is told in words, so that the
// designer never keeps an overlap unseen; doors against another unit are told too (the pushes
// leave them so without a sound), and so is a unit the pushes turned off another's side or
// took off its wall.
void TellWhatWasLeft(SCENE* scene, const CRASHTREATMENT& t) {
    if (!t.beep || t.restricted != 0) return;
    MarkSelection(scene, t.mask);
    int32_t own = -1, other = -1;
    bool overlaps = FindOverlap(scene, t.mask, &own, &other);
    // Left where it was released, it may stand clear (the pushes took it into another), or in
    // another object than the one they left it in: the designer is told of that one.
    if (overlaps && BackWhereReleased(scene, t)) {
        MarkSelection(scene, t.mask);
        overlaps = FindOverlap(scene, t.mask, &own, &other);
    }
    int32_t front = -1, facing = -1;
    const bool blocked =
        !overlaps && FindFrontAgainstUnit(scene, t.mask, t.Reach(2.0),
                                          scene->MMToSceneUnit(kFrontOverlapMM), &front, &facing);
    ClearMarks(scene);
    if (overlaps)
        TellOverlap(scene, own, other);
    else if (blocked)
        TellFrontAgainstUnit(scene, front, facing);
    else if (t.onSide >= 0 &&
             MovedOrTurned(scene, t.onSide, t.sideReleased, t.sideAngle, t.Reach(1.0)))
        TellTurnedOffSide(scene, t.onSide, t.sideOf, t.sideReleased, t.sideAngle);
    else if (t.onSide >= 0)
        TellFrontAgainstSide(scene, t.onSide, t.sideOf);
    else if (t.alongWall >= 0 && WallBehind(scene, t.mask, t.alongWall, 1.5) < 0 &&
             Distance(Plan(orvex::PeekObject(scene, t.alongWall)->pos), Plan(t.released)) >
                 t.Reach(1.0))
        TellPutOffWall(scene, t.alongWall, t.released);
}

} // namespace

namespace orvex {

int TreatSelCrashInPlan(SCENE* scene, int mask, int margin, int restricted, int beep,
                        int keepAngle) {
    CRASHTREATMENT t{.mask = mask,
                     .margin = margin,
                     .restricted = restricted,
                     .beep = beep,
                     .keepAngle = keepAngle};
    MarkSelection(scene, mask);
    if (HousedOrHungUnder(scene, t)) return 1;
    if (restricted == 0) OutOfWallsIntoRoom(scene, mask, false);
    NoteWhereReleased(scene, t);
    NoteUnitAlongWall(scene, t);
    NoteUnitOnSide(scene, t);
    PushOffWalls(scene, t);
    PushOffObjects(scene, t);
    FollowChainedPushes(scene, t);
    PlaceSetInArticles(scene, t);
    BeepAtRemainingCollision(scene, t);
    TellWhatWasLeft(scene, t);
    ClearMarks(scene);
    return 1;
}

int TreatSelCrashInElevation(SCENE* scene, int mask) {
    POINT2D shift{0, 0};
    if (GetSelectionWallShift(scene, mask, &shift)) MoveSelectionInPlanOfView(scene, mask, &shift);

    if (AllTiles(scene, mask)) {
        for (int i = 0; i < scene->GetObjectNb(); ++i) {
            OBJECT* o = scene->UseObject(i);
            if (!InMask(o, mask) || !o->IsCrashable()) continue;
            ScratchList contacts(int(sizeof(SYNCPT)));
            if (!GetObjectPathContacts(scene, i, uint32_t(mask), contacts.Use())) continue;
            SnapSelectionToPathContact(scene, mask, i, contacts.Use());
            break;
        }
        return 1;
    }

    // Released partly into a wall (the side wall at an end of the viewed wall, seen edge-on),
    // the selection comes out of it onto the room's side, against its face, as in plan.
    MarkSelection(scene, mask);
    OutOfWallsIntoRoom(scene, mask, true);
    ClearMarks(scene);

    bool anchor = false;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!InMask(o, mask) || !o->IsCrashable()) continue;
        if (ViewQueries().EntryHasAnchor(&scene->store2D, i)) anchor = true;
        POINT2D push{0, 0}, total{0, 0}, aligned{0, 0};
        int pushCorner = -1, alignedCorner = -1;
        const bool pushFound =
            GetObjectCrashShift(scene, i, uint32_t(mask), 0, &push, &total, &pushCorner);
        if (pushFound) MoveSelectionInPlanOfView(scene, mask, &total);
        POINT2D unused{0, 0};
        const bool alignedFound =
            GetObjectCrashShift(scene, i, uint32_t(mask), 1, &aligned, &unused, &alignedCorner);
        if (!pushFound && !alignedFound) continue;
        MoveSelectionInPlanOfView(scene, mask, alignedFound ? &aligned : &push);
        if ((scene->UseObject(i)->blockFlags4 & (kStretchesInWidth | kStretchesInHeight)) &&
            CountInMask(scene, mask) == 1)
            StretchToFaces(scene, mask, i, alignedFound ? alignedCorner : pushCorner);
        break;
    }
    // Released a little short of a unit or a corner along the viewed wall (the drop lands on a
    // pixel), the selection meets it when it lies within the scene's margin, as in plan: a
    // hand's drop leaves no sliver between units.
    if (scene->crashMargin < 0) {
        MarkSelection(scene, mask);
        const int wall = WallFacedInElevation(scene, mask, 2.0);
        if (wall >= 0) {
            CloseGapAlongWall(scene, mask, wall, -scene->crashMargin);
            MarkSelection(scene, mask);
            LevelWithNeighbour(scene, mask, -scene->crashMargin);
        }
        ClearMarks(scene);
    }
    if (anchor) TreatSelCrashInPlan(scene, mask, 0, 0, 0);
    return 1;
}

} // namespace orvex
