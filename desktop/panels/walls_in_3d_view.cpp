#include "desktop/panels/walls_in_3d_view.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace dovrelia {

namespace {

// How far in front of a wall the engine looks for what stands against it.
constexpr int32_t kAgainstWallDistance = 50;
// The session's switch under which the view's own writes (the selection hidden or shown, a
// wall's fill drawn hollow or solid) take no undo step.
constexpr int32_t kViewWritesInfo = 18;
// How far under a worktop piece the top of a unit it rests on may lie.
constexpr double kUnderPiece = 50;
constexpr double kPi = 3.14159265358979;
constexpr int32_t kInfoHeight = 14;
constexpr int kTypeRecess = 3;
constexpr int kTypePlan = 4; // a floor, a ceiling, a planning area

// A number the engine gives as text, with either decimal separator.
double Number(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

std::vector<int32_t> Ids(const QString& list) {
    std::vector<int32_t> ids;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int32_t id = item.trimmed().toInt(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

QString Joined(const std::vector<int32_t>& ids) {
    QStringList items;
    for (int32_t id : ids)
        items << QString::number(id);
    return items.join(QLatin1Char(','));
}

// An object's box in plan as the engine lays it: its width from its put position along its
// direction, its depth across, its bottom and top.
struct Box {
    double x = 0, y = 0, c = 1, s = 0, width = 0, depth = 0, bottom = 0, top = 0;

    bool Holds(double px, double py) const {
        const double dx = px - x, dy = py - y;
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        return along >= 0 && along <= width && across >= std::min(0.0, depth) &&
               across <= std::max(0.0, depth);
    }
    double MiddleX() const { return x + width / 2 * c - depth / 2 * s; }
    double MiddleY() const { return y + width / 2 * s + depth / 2 * c; }
};

Box BoxOf(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    auto info = [&](int32_t which) {
        return Number(scene.ObjectGetInfo(state.lSessionId, id, which));
    };
    Box b;
    b.x = info(kInfoPosX);
    b.y = info(kInfoPosY);
    const double a = info(kInfoDirection) * kPi / 180.0;
    b.c = std::cos(a);
    b.s = std::sin(a);
    b.width = info(kInfoDimX);
    b.depth = info(kInfoDimY);
    b.bottom = info(kInfoPosZ);
    b.top = b.bottom + info(kInfoHeight);
    return b;
}

int TypeOf(DesktopState& state, int32_t id) {
    bool numeric = false;
    const int type = state.orvantis->Scene()
                         .ObjectGetInfo(state.lSessionId, id, kInfoType)
                         .trimmed()
                         .toInt(&numeric);
    return numeric ? type : -1;
}

// The units a worktop may rest on: whatever stands on the floor or hangs in front of a wall,
// not an opening, a floor, a worktop, a trim or a wall.
bool IsUnit(int type) {
    switch (type) {
    case kTypeDoor:
    case kTypeWindow:
    case kTypeRecess:
    case kTypePlan:
    case kTypePlanArticle:
    case kTypeLinear:
    case kTypeWall:
    case -1:
        return false;
    default:
        return true;
    }
}

std::vector<int32_t> AgainstWall(DesktopState& state, int32_t wall) {
    return Ids(state.orvantis->Scene().ObjectsAgainstWallGetList(state.lSessionId, wall,
                                                                 kAgainstWallDistance));
}

} // namespace

ViewWrites::ViewWrites(DesktopState& state) : state_(state) {
    state_.orvantis->Scene().SceneSetInfo(state_.lSessionId, QStringLiteral("1"), kViewWritesInfo);
}

ViewWrites::~ViewWrites() {
    state_.orvantis->Scene().SceneSetInfo(state_.lSessionId, QStringLiteral("0"), kViewWritesInfo);
}

std::vector<int32_t> ObjectsHiddenWithWalls(DesktopState& state, const std::vector<int32_t>& facing,
                                            const std::vector<int32_t>& others) {
    std::vector<int32_t> hidden;
    QSet<int32_t> taken;
    std::vector<int32_t> pieces;
    for (int32_t wall : facing) {
        if (!taken.contains(wall)) taken.insert(wall), hidden.push_back(wall);
        for (int32_t id : AgainstWall(state, wall)) {
            if (taken.contains(id)) continue;
            taken.insert(id);
            hidden.push_back(id);
            if (TypeOf(state, id) == kTypePlanArticle) pieces.push_back(id);
        }
    }
    if (pieces.empty()) return hidden;
    // The units that stay shown: those standing against the other walls, not hidden with a
    // facing one.
    std::vector<Box> units;
    QSet<int32_t> seen;
    for (int32_t wall : others)
        for (int32_t id : AgainstWall(state, wall)) {
            if (taken.contains(id) || seen.contains(id)) continue;
            seen.insert(id);
            if (!IsUnit(TypeOf(state, id))) continue;
            const Box unit = BoxOf(state, id);
            if (unit.top > unit.bottom) units.push_back(unit);
        }
    QSet<int32_t> kept;
    for (int32_t id : pieces) {
        const Box piece = BoxOf(state, id);
        for (const Box& unit : units)
            if (unit.top <= piece.bottom && unit.top >= piece.bottom - kUnderPiece &&
                piece.Holds(unit.MiddleX(), unit.MiddleY())) {
                kept.insert(id);
                break;
            }
    }
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                [&kept](int32_t id) { return kept.contains(id); }),
                 hidden.end());
    return hidden;
}

bool ViewHidesOtherwise(const std::vector<int32_t>& now, const std::vector<int32_t>& hidden) {
    if (now.size() != hidden.size()) return true;
    return !std::is_permutation(now.begin(), now.end(), hidden.begin());
}

void HideForTheView(DesktopState& state, std::vector<int32_t>& now,
                    const std::vector<int32_t>& hidden) {
    auto& scene = state.orvantis->Scene();
    const QSet<int32_t> wanted(hidden.begin(), hidden.end());
    const QSet<int32_t> had(now.begin(), now.end());
    std::vector<int32_t> show, hide;
    for (int32_t id : now)
        if (!wanted.contains(id)) show.push_back(id);
    for (int32_t id : hidden)
        if (!had.contains(id)) hide.push_back(id);
    now = hidden;
    if (show.empty() && hide.empty()) return;
    const QString saved = scene.SelectionGetList(state.lSessionId);
    if (!show.empty()) {
        scene.SelectionSetList(state.lSessionId, Joined(show));
        scene.SelectionShow(state.lSessionId);
    }
    if (!hide.empty()) {
        scene.SelectionSetList(state.lSessionId, Joined(hide));
        scene.SelectionHide(state.lSessionId);
    }
    scene.SelectionSetList(state.lSessionId, saved);
}

} // namespace dovrelia
