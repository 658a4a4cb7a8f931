#include "desktop/panels/units_against_walls.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dovrelia {

namespace {

constexpr int32_t kTypeStandard = 0;
// A unit touches a face within this much (mm), either way: the engine's pushes leave a unit
// flush to the millimetre.
constexpr double kTouchReach = 2;
// Along the wall, a unit touches it over more than this (a unit merely beside the wall's end
// does not).
constexpr double kAlongOverlap = 10;
// Square within a tenth of a degree or so.
constexpr double kSquare = 0.9999;
// A back nearer than this to the face is on it.
constexpr double kOnFace = 0.5;

constexpr double kDegrees = M_PI / 180;

double Dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

QPointF Direction(double degrees) {
    return QPointF(std::cos(degrees * kDegrees), std::sin(degrees * kDegrees));
}

// Toward the front of an object turned so, its width along Direction.
QPointF FrontOf(double degrees) {
    const QPointF u = Direction(degrees);
    return QPointF(-u.y(), u.x());
}

QPointF MiddleOf(const PlanPlace& p) {
    return p.at + Direction(p.angle) * (p.width / 2) + FrontOf(p.angle) * (p.depth / 2);
}

std::vector<QPointF> CornersOf(const PlanPlace& p) {
    const QPointF u = Direction(p.angle) * p.width, n = FrontOf(p.angle) * p.depth;
    return {p.at, p.at + u, p.at + u + n, p.at + n};
}

// An angle in (-180, 180].
double Normalised(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a <= -180) a += 360;
    if (a > 180) a -= 360;
    return a;
}

double Number(DesktopState& state, int32_t id, int32_t info) {
    QString text = state.orvantis->Scene().ObjectGetInfo(state.lSessionId, id, info).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

int32_t TypeOf(DesktopState& state, int32_t id) {
    bool ok = false;
    const int32_t type =
        state.orvantis->Scene().ObjectGetInfo(state.lSessionId, id, kInfoType).trimmed().toInt(&ok);
    return ok ? type : -1;
}

PlanPlace PlaceOf(DesktopState& state, int32_t id) {
    PlanPlace p;
    p.at = QPointF(Number(state, id, kInfoPosX), Number(state, id, kInfoPosY));
    p.angle = Number(state, id, kInfoDirection);
    p.width = Number(state, id, kInfoDimX);
    p.depth = Number(state, id, kInfoDimY);
    return p;
}

// The units of the selection, with their ranks in it, and the selection's count.
struct SelectedUnit {
    int32_t id, rank;
};
std::vector<SelectedUnit> SelectedUnits(DesktopState& state, int32_t* count) {
    auto& scene = state.orvantis->Scene();
    std::vector<SelectedUnit> units;
    *count = scene.SelectionGetObjectsNb(state.lSessionId);
    for (int32_t rank = 1; rank <= *count; ++rank) {
        const int32_t id = scene.SelectionGetObjectId(state.lSessionId, rank);
        if (id >= 0 && TypeOf(state, id) == kTypeStandard) units.push_back({id, rank});
    }
    return units;
}

std::vector<PlanPlace> Walls(DesktopState& state) {
    auto& scene = state.orvantis->Scene();
    std::vector<PlanPlace> walls;
    const int32_t count = scene.SceneGetObjectsNb(state.lSessionId);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(state.lSessionId, rank);
        if (TypeOf(state, id) == kTypeWall) walls.push_back(PlaceOf(state, id));
    }
    return walls;
}

} // namespace

WallFace FaceToward(const PlanPlace& wall, QPointF towards) {
    WallFace f;
    f.along = Direction(wall.angle);
    const QPointF n = FrontOf(wall.angle);
    const double across = Dot(towards - wall.at, n);
    // The face on the side of the point: the wall's own front (across its thickness) or its back.
    const bool front = across > wall.depth / 2;
    f.point = front ? wall.at + n * wall.depth : wall.at;
    f.out = front ? n : -n;
    f.from = 0;
    f.to = wall.width;
    return f;
}

Contact ContactWith(const PlanPlace& unit, const WallFace& face, double reach) {
    const std::vector<QPointF> corners = CornersOf(unit);
    double nearest = 1e300, lo = 1e300, hi = -1e300;
    for (const QPointF& c : corners) {
        nearest = std::min(nearest, Dot(c - face.point, face.out));
        const double along = Dot(c - face.point, face.along);
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    if (std::fabs(nearest) > reach) return Contact::None;
    if (std::min(hi, face.to) - std::max(lo, face.from) <= kAlongOverlap) return Contact::None;
    const double facing = Dot(FrontOf(unit.angle), face.out);
    if (facing >= kSquare) return Contact::Back;
    if (facing <= -kSquare) return Contact::Front;
    if (std::fabs(facing) <= 1 - kSquare) return Contact::Side;
    return Contact::Slanting;
}

double BackGap(const PlanPlace& unit, const WallFace& face) {
    const QPointF u = Direction(unit.angle) * unit.width;
    return std::min(Dot(unit.at - face.point, face.out), Dot(unit.at + u - face.point, face.out));
}

PlanPlace LaidFacing(const PlanPlace& unit, const WallFace& face) {
    PlanPlace laid = unit;
    // The angle whose front looks out of the wall: the face's way out turned back a quarter.
    laid.angle = Normalised(std::atan2(-face.out.x(), face.out.y()) / kDegrees);
    // Kept as close to the unit's own angle as the turn allows (no whole turn added).
    laid.angle = unit.angle + Normalised(laid.angle - unit.angle);
    const QPointF middle = MiddleOf(unit);
    laid.at =
        middle - Direction(laid.angle) * (unit.width / 2) - FrontOf(laid.angle) * (unit.depth / 2);
    laid.at -= face.out * BackGap(laid, face);
    return laid;
}

std::optional<UnitOffItsWall> FindUnitNotFacingItsWall(DesktopState& state) {
    int32_t selected = 0;
    const std::vector<SelectedUnit> units = SelectedUnits(state, &selected);
    if (units.empty()) return std::nullopt;
    const std::vector<PlanPlace> walls = Walls(state);
    if (walls.empty()) return std::nullopt;
    std::optional<UnitOffItsWall> found;
    double longest = 0;
    for (const auto& [id, rank] : units) {
        const PlanPlace unit = PlaceOf(state, id);
        for (const PlanPlace& wall : walls) {
            const WallFace face = FaceToward(wall, MiddleOf(unit));
            const Contact contact = ContactWith(unit, face, kTouchReach);
            // A unit of the selection with its back on a wall: the selection stands as laid
            // (a run's end unit may have its side on a side wall).
            if (contact == Contact::Back) return std::nullopt;
            if (contact != Contact::Side && contact != Contact::Front) continue;
            // The unit the longest along its wall goes onto it.
            double lo = 1e300, hi = -1e300;
            for (const QPointF& c : CornersOf(unit)) {
                const double along = Dot(c - face.point, face.along);
                lo = std::min(lo, along);
                hi = std::max(hi, along);
            }
            const double length = std::min(hi, face.to) - std::max(lo, face.from);
            if (found && length <= longest) continue;
            longest = length;
            found = UnitOffItsWall{
                id,
                unit,
                LaidFacing(unit, face),
                contact,
                state.orvantis->Scene().ObjectGetInfo(state.lSessionId, id, kInfoReference),
                rank,
                selected};
        }
    }
    return found;
}

std::optional<UnitOffItsWall> FindUnitTurnedOffItsWall(DesktopState& state) {
    int32_t selected = 0;
    const std::vector<SelectedUnit> units = SelectedUnits(state, &selected);
    if (units.empty()) return std::nullopt;
    const std::vector<PlanPlace> walls = Walls(state);
    for (const auto& [id, rank] : units) {
        const PlanPlace unit = PlaceOf(state, id);
        const double reach = std::fabs(unit.width - unit.depth) / 2 + kTouchReach;
        for (const PlanPlace& wall : walls) {
            const WallFace face = FaceToward(wall, MiddleOf(unit));
            if (ContactWith(unit, face, reach) != Contact::Back) continue;
            const double gap = BackGap(unit, face);
            if (std::fabs(gap) <= kOnFace) return std::nullopt; // already on its wall
            UnitOffItsWall u{id, unit, unit, Contact::Back, QString(), rank, selected};
            u.laid.at -= face.out * gap;
            return u;
        }
    }
    return std::nullopt;
}

bool MoveSelectionAgain(DesktopState& state, const UnitOffItsWall& unit, int32_t duplicate,
                        int32_t percussion) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    if (!scene.EditUndo(sid)) return false;
    const int32_t original =
        duplicate != 0 ? scene.SelectionGetObjectId(sid, unit.rank) : unit.unit;
    // Not the selection the move was made of: undoing again gives the edit back as it was.
    if (scene.SelectionGetObjectsNb(sid) != unit.selected ||
        TypeOf(state, original) != kTypeStandard) {
        scene.EditUndo(sid);
        return false;
    }
    const PlanPlace before = PlaceOf(state, original);
    const QPoint from = QPointF(before.at).toPoint();
    const QPoint to = unit.laid.at.toPoint();
    return scene.SelectionMove(sid, from.x(), from.y(), 0, 0, to.x(), to.y(), 0,
                               Normalised(unit.laid.angle - before.angle), duplicate, percussion);
}

QString TurnedToItsWallText(const UnitOffItsWall& unit) {
    const long turn = std::lround(std::fabs(Normalised(unit.laid.angle - unit.now.angle)));
    const QString stood = unit.contact == Contact::Front
                              ? QStringLiteral("avait sa façade contre le mur où il a été déplacé, "
                                               "ses portes ne pouvaient pas s'ouvrir")
                              : QStringLiteral("avait son côté contre le mur où il a été déplacé");
    return QStringLiteral("%1 %2. Il a été tourné de %3° et mis le dos au mur, comme à la pose. "
                          "Pour le laisser ainsi, déplacez-le avec la touche Ctrl enfoncée.")
        .arg(unit.reference.trimmed(), stood)
        .arg(turn);
}

} // namespace dovrelia
