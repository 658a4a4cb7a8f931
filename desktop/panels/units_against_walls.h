// Units of the selection and the walls they stand against, as the plan's edits leave them: a
// unit moved onto another wall keeps the angle it had, and would stand there with its side (or
// its doors) against the wall; a unit turned about its middle by the angle typed ends off the
// wall it now has its back to, or into it. Both are laid again the way a drop lays a unit: its
// back on the wall's face, in the step the edit itself takes to undo.
#pragma once

#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>

namespace dovrelia {

struct DesktopState;

// An object's place in plan as the engine gives it: its put position (its back's left end), the
// direction of its width (degrees), its width along it and its depth across, toward its front.
struct PlanPlace {
    QPointF at;
    double angle = 0;
    double width = 0, depth = 0;
};

// A wall's face looking into the room on one side: a point of it, the way out of the wall
// (a unit length), and the wall's stretch along the face.
struct WallFace {
    QPointF point, out;
    double from = 0, to = 0; // along the wall's direction, from the wall's start
    QPointF along;           // the wall's direction, a unit length
};

// The face of a wall (put position, direction, length, thickness) on the side where `towards`
// lies.
WallFace FaceToward(const PlanPlace& wall, QPointF towards);

// How a unit stands against a wall's face: its back on it (as units are laid), its side, its
// front, or slanting; not at all when no part of it lies within `reach` of the face along the
// wall's stretch.
enum class Contact { None, Back, Side, Front, Slanting };
Contact ContactWith(const PlanPlace& unit, const WallFace& face, double reach);

// Where a unit ends when turned about its middle so that its back looks at the face, then slid
// straight onto the face: its put position and angle.
PlanPlace LaidFacing(const PlanPlace& unit, const WallFace& face);

// The gap between a unit's back and the face (negative: its back inside the wall).
double BackGap(const PlanPlace& unit, const WallFace& face);

// A unit of the selection that stands with its side or front against a wall while no unit of
// the selection has its back on one: where it stands, where a drop would lay it, and its
// reference and how it stood, for the designer.
struct UnitOffItsWall {
    int32_t unit = -1;
    PlanPlace now, laid;
    Contact contact = Contact::None;
    QString reference;
    // Its rank in the selection (from 1) and the selection's count: a copy's original has the
    // same rank among the objects the copy was made of.
    int32_t rank = 0, selected = 0;
};
std::optional<UnitOffItsWall> FindUnitNotFacingItsWall(DesktopState& state);

// A unit of the selection that has its back to a wall, square to it, no further off it (or into
// it) than a turn about its middle takes a back (half the difference between its width and its
// depth), and not on it: where it stands and where it rests on the wall.
std::optional<UnitOffItsWall> FindUnitTurnedOffItsWall(DesktopState& state);

// The selection's move (from the press to the release pixel at the outline's angle, as the drag
// gave it) done again in the same step, so that the unit ends where `unit.laid` says: the move
// undone, then the selection moved (with `duplicate`, copied) from where it stood to there in
// one move. The unit's place before the move is read once the move is undone: for a copy, its
// original's, the object of the same rank in the selection the undo gives back. When that
// selection is not the one the move was made of, the undo is undone and nothing more is done.
// Whether the move was done again.
bool MoveSelectionAgain(DesktopState& state, const UnitOffItsWall& unit, int32_t duplicate,
                        int32_t percussion);

// The designer is told that a unit moved with its side (or front) against a wall was turned to
// have its back on it, as a drop lays it.
QString TurnedToItsWallText(const UnitOffItsWall& unit);

} // namespace dovrelia
