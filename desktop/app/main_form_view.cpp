// The road of every view to the work space: the engine exports the view as an image file of
// the work space's size into the session image folder, the work space loads it, and the
// selection overlay is painted over it. The 3D view and the elevation show a quick image at
// once and the full one after a pause; the observer turns by five degrees a click.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/kitchen_in_3d_view.h"
#include "desktop/panels/walls_in_3d_view.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "platform/kernel/safe_save.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace dovrelia {

namespace {

const QString kSolid = QStringLiteral("@1");
const QString kHollow = QStringLiteral("@2");

// A number the engine gives as text, with either decimal separator.
double EngineNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// A wall's material text split into its two groups of fields ("fill colour,fill code;line
// colour,line code"); nothing when the text has no fill code to change.
std::optional<std::vector<QStringList>> MaterialGroups(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<QStringList> groups;
    for (const QString& group : text.split(QLatin1Char(';'))) groups.push_back(group.split(QLatin1Char(',')));
    if (groups.front().size() < 2) return std::nullopt;
    return groups;
}

// A wall's material text to write back.
struct Fill {
    int32_t wall;
    std::vector<QStringList> groups;
};

bool Holds(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

QString JoinGroups(const std::vector<QStringList>& groups) {
    QStringList parts;
    for (const QStringList& g : groups) parts << g.join(QLatin1Char(','));
    return parts.join(QLatin1Char(';'));
}

} // namespace

QString MainForm::ImagePath(const QString& file) {
    return QDir(State().sessionImageFolder).filePath(file);
}

bool MainForm::ExportView(const QString& file, int antiAliasing) {
    DesktopState& state = State();
    // No view is drawn at no size (a window not laid out yet), nor without the session's
    // image folder to draw it in.
    if (state.iWorkSpaceWidth <= 0 || state.iWorkSpaceHeight <= 0 ||
        state.sessionImageFolder.isEmpty())
        return false;
    const QString path = ImagePath(file);
    // The work space's picture is the window's own, read back at once and drawn again at each
    // refresh: not flushed to the disk.
    const platform::ScratchSaves scratch;
    state.orvantis->Scene().FileExportImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                            state.iWorkSpaceHeight, QString(), false, 75,
                                            antiAliasing);
    // Loaded whatever the export answered: a file that cannot be read shows blank.
    workSpace_->LoadPicture(path);
    return true;
}

void MainForm::WorkSpaceRefresh() {
    DesktopState& state = State();
    QString file;
    int factor = 1;
    if (state.lStep == 0 || state.lStep == 2) {
        file = QStringLiteral("PLAN.BMP");
        factor = state.bElevation && state.lStep == 2 ? 2 : 1;
    } else if (state.lStep == 3) {
        file = QStringLiteral("PERS.JPG");
        factor = state.bPhotoView ? 1 : 2;
    } else {
        return;
    }
    if (!ExportView(file, factor)) return;
    auto& scene = state.orvantis->Scene();
    if (scene.SelectionGetObjectsNb(state.lSessionId) > 0) {
        const QString path = ImagePath(QStringLiteral("SELIMAGE.BMP"));
        {
            const platform::ScratchSaves scratch; // the window's own, as the view's
            scene.FileExportSelectionImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                           state.iWorkSpaceHeight);
        }
        QImage overlay(path);
        selectionImage_ = overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
        if (!selectionImage_.isNull())
            workSpace_->PaintPicture(selectionImage_, 0, 0, RasterOp::SourceInvert);
    }
    state.bModified = kTrue;
}

void MainForm::QuickRender(bool perspective) {
    DesktopState& state = State();
    ViewTimer& timer = perspective ? *timerPers_ : *timerElevation_;
    timer.Stop();
    if (perspective) {
        state.orvantis->Scene().ViewSetMode(state.lSessionId, 3);
        ExportView(QStringLiteral("PERS.JPG"), 1);
    } else {
        // The elevation stays in its full mode: setting a mode would frame the active object
        // again and undo the zoom. Only the anti-aliasing makes the quick image.
        ExportView(QStringLiteral("PLAN.BMP"), 1);
    }
    // The quick image shows before the next event is handled.
    workSpace_->repaint();
    timer.Start();
}

// The engine's zoom on all objects. Kept from the last camera, the picture showed the kitchen
// small in the middle of the work space, or cut at its side once turned; a camera the turns
// brought beside a run steps back, and the walls it then stands behind are hidden too.
void MainForm::FramePerspective() {
    DesktopState& state = State();
    FramePerspectiveOnKitchen(state, state.bHideBackwardWalls ? std::function<void()>([this] {
                                  HideFacingWalls();
                              })
                                                              : std::function<void()>());
}

void MainForm::PersZoom() {
    QuickRender(true);
}

void MainForm::ElevationZoom() {
    QuickRender(false);
}

void MainForm::TurnObserver(int horizontal, int vertical) {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    timerPers_->Stop();
    if (horizontal != 0)
        scene.ViewSetObserverHAngle(state.lSessionId,
                                    scene.ViewGetObserverHAngle(state.lSessionId) + horizontal);
    if (vertical != 0)
        scene.ViewSetObserverVAngle(state.lSessionId,
                                    scene.ViewGetObserverVAngle(state.lSessionId) + vertical);
    if (state.bHideBackwardWalls) HideFacingWalls();
    FramePerspective();
    QuickRender(true);
}

void MainForm::TimerPersFired() {
    DesktopState& state = State();
    Hourglass hourglass;
    timerPers_->Stop();
    state.orvantis->Scene().ViewSetMode(state.lSessionId, state.bPhotoView ? 5 : 4);
    if (!state.bPanning) WorkSpaceRefresh();
}

void MainForm::TimerElevationFired() {
    DesktopState& state = State();
    timerElevation_->Stop();
    // Only the elevation's own full image: a step left meanwhile has stopped the timer, and
    // nothing else may be drawn in its place.
    if (state.lStep != 2 || !state.bElevation) return;
    Hourglass hourglass;
    // The full image of the elevation already shown changes nothing of the project.
    const int32_t modified = state.bModified;
    if (!state.bPanning) WorkSpaceRefresh();
    state.bModified = modified;
}

std::vector<int32_t> MainForm::Walls() {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    std::vector<int32_t> walls;
    const int32_t count = scene.SceneGetObjectsNb(state.lSessionId);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(state.lSessionId, rank);
        bool numeric = false;
        const int type = scene.ObjectGetInfo(state.lSessionId, id, kInfoType).trimmed().toInt(&numeric);
        if (numeric && type == kTypeWall) walls.push_back(id);
    }
    return walls;
}

// Every wall is decided again at each call, by the side the camera stands on: a wall no longer
// between the camera and the room is solid again, and what the view hid with it is shown again.
void MainForm::HideFacingWalls() {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    const double ox = scene.ViewGetObserverX(state.lSessionId);
    const double oy = scene.ViewGetObserverY(state.lSessionId);
    constexpr double kPi = 3.14159265358979;
    std::vector<Fill> changed;
    std::vector<int32_t> facingWalls, otherWalls, reopened;
    for (int32_t wall : Walls()) {
        auto groups = MaterialGroups(scene.ObjectGetInfo(state.lSessionId, wall, kInfoTexture2));
        if (!groups) continue;
        const double a = EngineNumber(scene.ObjectGetInfo(state.lSessionId, wall, kInfoDirection));
        const double d = EngineNumber(scene.ObjectGetInfo(state.lSessionId, wall, kInfoLength));
        const double x1 = EngineNumber(scene.ObjectGetInfo(state.lSessionId, wall, kInfoPosX));
        const double y1 = EngineNumber(scene.ObjectGetInfo(state.lSessionId, wall, kInfoPosY));
        const double x2 = std::nearbyint(x1 + d * std::cos(a * kPi / 180.0));
        const double y2 = std::nearbyint(y1 + d * std::sin(a * kPi / 180.0));
        const double c = (y2 - oy) * (x1 - ox) - (y1 - oy) * (x2 - ox);
        // A wall laid clockwise round the room has the room in front of it: the observer faces
        // it from outside when c >= 0. With the room behind it (a room drawn counter-clockwise)
        // the sides swap, so that the walls between the observer and the room are still the
        // ones hidden. Which side the room lies on is the engine's, as its elevations and the
        // zones of what stands against a wall take it, wherever the room lies on the plan.
        const bool behind =
            scene.ObjectGetInfo(state.lSessionId, wall, kInfoRoomBehindWall).trimmed() ==
            QLatin1String("1");
        const bool facing = behind ? c <= 0 : c >= 0;
        (facing ? facingWalls : otherWalls).push_back(wall);
        const QString target = facing ? kHollow : kSolid;
        QString& fill = (*groups)[0][1];
        if (fill == target) continue;
        if (fill == kHollow && !Holds(viewHidden_, wall)) reopened.push_back(wall);
        fill = target;
        changed.push_back({wall, std::move(*groups)});
    }
    const std::vector<int32_t> hidden = ObjectsHiddenWithWalls(state, facingWalls, otherWalls);
    // A wall found hollow that this window did not hide (a project saved from the 3D view, an
    // undo) went with what stands against it: made solid, it comes back with them.
    for (int32_t id : ObjectsHiddenWithWalls(state, reopened, {}))
        if (!Holds(viewHidden_, id)) viewHidden_.push_back(id);
    // A view that changes nothing writes nothing: every write outside the switch would be an
    // undo step of its own.
    if (changed.empty() && !ViewHidesOtherwise(viewHidden_, hidden)) return;
    const ViewWrites viewOnly(state);
    HideForTheView(state, viewHidden_, hidden);
    for (const Fill& f : changed)
        scene.ObjectSetInfo(state.lSessionId, f.wall, JoinGroups(f.groups), kInfoTexture2);
}

// Every wall solid again, and what the view hid shown again, with what stands against a wall
// found hollow that this window did not hide (a project saved from the 3D view, an undo). What
// something else hid stays hidden.
void MainForm::ShowAllWalls() {
    DesktopState& state = State();
    auto& scene = state.orvantis->Scene();
    std::vector<Fill> changed;
    std::vector<int32_t> hollow;
    for (int32_t wall : Walls()) {
        auto groups = MaterialGroups(scene.ObjectGetInfo(state.lSessionId, wall, kInfoTexture2));
        if (!groups || (*groups)[0][1] == kSolid) continue;
        (*groups)[0][1] = kSolid;
        if (!Holds(viewHidden_, wall)) hollow.push_back(wall);
        changed.push_back({wall, std::move(*groups)});
    }
    std::vector<int32_t> shown = viewHidden_;
    for (int32_t id : ObjectsHiddenWithWalls(state, hollow, {}))
        if (!Holds(shown, id)) shown.push_back(id);
    if (changed.empty() && shown.empty()) return;
    const ViewWrites viewOnly(state);
    for (const Fill& f : changed)
        scene.ObjectSetInfo(state.lSessionId, f.wall, JoinGroups(f.groups), kInfoTexture2);
    // Taken as the view's, so that showing them leaves nothing it hid.
    viewHidden_ = shown;
    HideForTheView(state, viewHidden_, {});
}

} // namespace dovrelia
