/*
 * Turns the mouse over the work space into selecting, moving, turning and panning through the
 * engine. A left press sets iMouseState to 2 over a selected object, or to 1 for a rubber band; a
 * move beyond the gap takes 2 to 3, where an outline follows the pointer; the release acts on the
 * state and returns it to 0. Band, outline and overlay vanish when painted a second time, so they
 * must be taken off before the points, picture or selection behind them change. What other panels
 * must redo is announced by signals.
 */
#include "desktop/panels/plan_mouse.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/cursors.h"
#include "desktop/panels/panel_host.h"
#include "desktop/panels/units_against_walls.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/prompts.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QToolTip>

#include <cmath>
#include <set>

namespace dovrelia {

namespace {

constexpr int32_t kMagneticMargin = 4;
constexpr double kMoveThreshold = 4;
constexpr double kMeterThreshold = 8;

} // namespace

// Walks down the objects under a pixel, passing the engine the last one found to get the next,
// until one is selected. A selected object lying beneath others therefore counts as pointed at.
bool FindPointedObject(DesktopState& state, int32_t width, int32_t height, int32_t x, int32_t y) {
    auto& scene = state.orvantis->Scene();
    const int32_t first = scene.GetPointedObject(state.lSessionId, width, height, x, y, -1);
    if (first < 0) return false;
    // Once round the stack: an engine that never comes back to the first object still ends.
    std::set<int32_t> seen;
    int32_t current = first;
    // The insertion fails on an id already met, which ends the walk: with 5, 7, 9, 7 the second 7
    // stops it and the answer is false.
    while (seen.insert(current).second) {
        if (scene.ObjectGetInfo(state.lSessionId, current, kInfoIsSelected) == QLatin1String("1"))
            return true;
        current = scene.GetPointedObject(state.lSessionId, width, height, x, y, current);
        if (current == first || current < 0) return false;
    }
    return false;
}

// With `after` at -1 the engine answers the topmost object; with an object's id, the one that
// follows it under the same pixel.
int32_t PointedObject(DesktopState& state, QPointF at, int32_t after) {
    const QPoint p = RoundToPixel(at);
    return state.orvantis->Scene().GetPointedObject(state.lSessionId, state.iWorkSpaceWidth,
                                                    state.iWorkSpaceHeight, p.x(), p.y(), after);
}

int32_t PointedObjectType(DesktopState& state, int32_t id) {
    const QString text =
        state.orvantis->Scene().ObjectGetInfo(state.lSessionId, id, kInfoType).trimmed();
    if (text.isEmpty()) return -1;
    bool ok = false;
    const int32_t type = text.toInt(&ok);
    return ok ? type : -1;
}

// In the plan, a plan article or linear object on top gives way to what lies directly beneath it,
// so that a click reaches the unit under a worktop. It keeps the click when nothing or a wall lies
// there. Only one level is looked at, and an elevation takes the topmost object as it is.
int32_t FirstClickedObject(DesktopState& state, QPointF at) {
    const int32_t top = PointedObject(state, at, -1);
    if (top < 0 || state.bElevation) return top;
    const int32_t type = PointedObjectType(state, top);
    if (type != kTypePlanArticle && type != kTypeLinear) return top;
    const int32_t below = PointedObject(state, at, top);
    if (below < 0 || below == top || PointedObjectType(state, below) == kTypeWall) return top;
    return below;
}

std::optional<MagneticPoint> ReadMagneticPoint(DesktopState& state, QPointF at) {
    const QPoint p = RoundToPixel(at);
    const QString text = state.orvantis->Scene().EditGetMagneticPoint(
        state.lSessionId, state.iWorkSpaceWidth, state.iWorkSpaceHeight, p.x(), p.y(),
        kMagneticMargin);
    // The scene point comes first, then the pixel point: "120;80;33.5;41" gives scene (120, 80)
    // and pixel (33.5, 41). Fewer than four fields count as no answer, and fields after the fourth
    // are ignored.
    const QStringList fields = text.split(QLatin1Char(';'));
    if (text.trimmed().isEmpty() || fields.size() < 4) return std::nullopt;
    auto number = [&](int i) { return fields[i].trimmed().toDouble(); };
    return MagneticPoint{QPointF(number(0), number(1)), QPointF(number(2), number(3))};
}

bool BandIsMagnetic(const DesktopState& state) {
    return state.lStep != 3;
}

// Each axis is tested alone and the gap itself is still a click: a shift of (4, 4) is no drag, one
// of (5, 0) is.
bool BeyondDragGap(QPointF press, QPointF at) {
    return std::abs(at.x() - press.x()) > kMoveThreshold ||
           std::abs(at.y() - press.y()) > kMoveThreshold;
}

bool BeyondMeterGap(QPointF press, QPointF at) {
    return std::abs(at.x() - press.x()) > kMeterThreshold ||
           std::abs(at.y() - press.y()) > kMeterThreshold;
}

// The legs are rounded before the root is taken: legs of 3.4 and 4.4 count as 3 and 4 and give 5.
int BandLength(QPointF pressScene, QPointF currentScene) {
    const double dx = RoundToPixel(std::abs(currentScene.x() - pressScene.x()));
    const double dy = RoundToPixel(std::abs(currentScene.y() - pressScene.y()));
    return RoundToPixel(std::sqrt(dx * dx + dy * dy));
}

// The pointer is in work-space pixels, the result in twips of the client area. At 15 twips a
// pixel, the point (100, 40) in a work space placed at (600, 900) gives left 1500 + 600 + 300 =
// 2400 and top 600 + 900 + 100 = 1600.
QRect MeterPlace(QPointF at, const QRect& workSpaceTwips) {
    const int left = RoundToPixel(at.x() * ScreenTwipsPerPixelX()) + workSpaceTwips.left() + 300;
    const int top = RoundToPixel(at.y() * ScreenTwipsPerPixelY()) + workSpaceTwips.top() + 100;
    // As designed: wide enough for five digits, one line high.
    return QRect(left, top, 735, 255);
}

bool PansView(const DesktopState& state) {
    return state.lStep == 0 || state.lStep == 2 || state.lStep == 3;
}

bool PointsAtWalls(const DesktopState& state) {
    return state.iMouseState == 0 && (state.lStep == 2 || state.lStep == 3) && state.bElevations;
}

PanelCursor WallCursor(const DesktopState& state) {
    return state.bElevation ? PanelCursor::WallPlan : PanelCursor::WallElevation;
}

// Moves the selection, turns a unit left side on, then lays the worktops along the final
// positions. The answer tells the caller whether the linear articles must be laid again.
bool MoveSelection(DesktopState& state, QPointF press, QPointF release, int32_t multiple,
                   int32_t percussion) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const QString finish = QString::number(state.lWorktopFinish);
    // The worktops stay while the selection moves and are laid again after it, in the step the
    // move itself takes to undo: taken away in a call of their own first, they would be gone
    // for good once the move took its step, and its undo would bring the units back bare.
    const QPoint from = RoundToPixel(press);
    const QPoint to = RoundToPixel(release);
    scene.SelectionPixelMove(sid, state.iWorkSpaceWidth, state.iWorkSpaceHeight, from.x(), from.y(),
                             0, to.x(), to.y(), state.outlineAngle, 0, multiple, percussion);
    // The move keeps the angle the outline had: a unit taken onto another wall would stand
    // there side on, its worktop across the run's. It is laid facing the wall, as a drop lays
    // it, and the designer told; with Ctrl held (no pushes) the designer places by hand.
    std::optional<UnitOffItsWall> sideOn;
    if (percussion != 0 && !state.bElevation && state.lViewKind == 0)
        sideOn = FindUnitNotFacingItsWall(state);
    // When the second move does not succeed, the unit is forgotten here, so that the message below
    // does not announce a turn that never took place.
    if (sideOn && !MoveSelectionAgain(state, *sideOn, multiple, percussion)) sideOn.reset();
    scene.EditPlaceLinearObject(sid, state.strWorktopsCatalog, state.strWorktopReference, finish,
                                1);
    if (sideOn)
        CurrentPrompts().Message(TurnedToItsWallText(*sideOn), QStringLiteral("Attention"),
                                 Buttons::Ok, Icon::Warning);
    return (state.bElevation && state.lStep == 2) || state.lStep == 3;
}

// Moves the engine's view once, from the whole distance between press and release; until then a
// drag only shifts the picture on show.
void PanView(DesktopState& state, QPointF start, QPointF end) {
    const QPoint from = RoundToPixel(start);
    const QPoint to = RoundToPixel(end);
    state.orvantis->Scene().ZoomMove(state.lSessionId, state.iWorkSpaceWidth,
                                     state.iWorkSpaceHeight, from.x(), from.y(), to.x(), to.y());
}

// The wall is selected first and stays so on return; Click lets it go afterwards with ReleaseWall.
// Step 3 goes to the elevation whatever is on show, while the other steps switch between plan and
// elevation. Going back to the plan leaves lElevationWall at the last wall.
ElevationCommand ToggleWallElevation(DesktopState& state, int32_t wall, int32_t multiple) {
    state.orvantis->Scene().ObjectSelect(state.lSessionId, wall, multiple);
    if (state.lStep == 3) {
        state.bElevation = kTrue;
        state.lElevationWall = wall;
        return ElevationCommand::PressPlacingStep;
    }
    if (state.bElevation) {
        state.bElevation = kFalse;
        return ElevationCommand::ShowPlan;
    }
    state.bElevation = kTrue;
    state.lElevationWall = wall;
    return ElevationCommand::ShowElevation;
}

void ReleaseWall(DesktopState& state) {
    state.orvantis->Scene().ObjectSelect(state.lSessionId, -1, 0);
}

PlanMouse::PlanMouse(DesignSession& session, SelectionOverlays& overlays, WindowControls& window,
                     PictureBox* workSpace, QWidget* clientArea)
    : session_(session), overlays_(overlays), window_(window), workSpace_(workSpace),
      state_(session.State()) {
    meter_ = new QPushButton(QStringLiteral("100"), clientArea);
    meter_->setObjectName(QStringLiteral("MeterButton"));
    meter_->setAutoFillBackground(true);
    QPalette palette = meter_->palette();
    palette.setColor(QPalette::Button, QToolTip::palette().color(QPalette::ToolTipBase));
    meter_->setPalette(palette);
    // The meter sits close to the pointer, so mouse events over it must pass through to what lies
    // beneath.
    meter_->setAttribute(Qt::WA_TransparentForMouseEvents);
    meter_->setFocusPolicy(Qt::NoFocus);
    meter_->hide();

    // Without a focus policy a click would not give the work space the keyboard, and the filter
    // below would not see Escape.
    if (workSpace->focusPolicy() == Qt::NoFocus) workSpace->setFocusPolicy(Qt::ClickFocus);
    workSpace->installEventFilter(this);
    connect(workSpace, &PictureBox::MouseDown, this, &PlanMouse::MouseDown);
    connect(workSpace, &PictureBox::MouseMove, this, &PlanMouse::MouseMove);
    connect(workSpace, &PictureBox::MouseUp, this, &PlanMouse::MouseUp);
    connect(workSpace, &PictureBox::DoubleClicked, this, &PlanMouse::DoubleClick);
}

// Only listens: the key goes on to the work space as well, since the base filter answers false.
bool PlanMouse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == workSpace_ && event->type() == QEvent::KeyPress)
        KeyPress(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
}

// Drawing the same box again removes it, so press_ and current_ must still hold the drawn corners
// when the band is taken off.
void PlanMouse::DrawBand() {
    workSpace_->DrawDottedBox(press_, current_);
}

// The picture is combined by exclusive or, so a second painting restores what was there: F0 with
// 3C gives CC, and CC with 3C gives F0 again. This holds only while the offsets and the picture
// are unchanged between the two.
void PlanMouse::PaintOutline() {
    workSpace_->PaintPicture(overlays_.SelectionOutline(),
                             RoundToPixel(double(state_.outlineOffsetX)),
                             RoundToPixel(double(state_.outlineOffsetY)), RasterOp::SourceInvert);
}

// Replaces the outline picture and paints the new one. An outline already on show must be painted
// off before the call, for its picture is lost here.
void PlanMouse::ExportOutline() {
    const QString path = session_.ImageFile(QStringLiteral("SELOUTLINE.BMP"));
    // With the old file gone, an export that writes nothing leaves no picture, instead of the
    // outline of an earlier angle or selection.
    QFile::remove(path);
    const QPoint centre = RoundToPixel(press_);
    state_.orvantis->Scene().FileExportSelectionOutlineImage(
        state_.lSessionId, centre.x(), centre.y(), state_.outlineAngle, path,
        state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    // A picture that is not there paints nothing.
    const QImage outline(path);
    overlays_.SelectionOutline() =
        outline.isNull() ? QImage() : outline.convertToFormat(QImage::Format_RGB32);
    PaintOutline();
}

// Whether an overlay is on show is judged from the selection, so this must run before the
// selection changes. Called after, it would leave the old overlay standing or paint one that was
// not there.
void PlanMouse::RemoveOverlay() {
    if (state_.orvantis->Scene().SelectionGetObjectsNb(state_.lSessionId) > 0)
        workSpace_->PaintPicture(overlays_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

// Exports and paints the overlay of the present selection. Callers first remove the old one and
// come here only when something is selected, which keeps the test in RemoveOverlay true.
void PlanMouse::ShowOverlay() {
    const QString path = session_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    QFile::remove(path);
    state_.orvantis->Scene().FileExportSelectionImage(
        state_.lSessionId, path, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    const QImage overlay(path);
    overlays_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    workSpace_->PaintPicture(overlays_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

bool PlanMouse::Magnetic(QPointF at, QPointF& scene, QPointF& pixel) {
    const std::optional<MagneticPoint> point = ReadMagneticPoint(state_, at);
    if (!point) {
        // No answer: the raw pixel point, the scene points as they were.
        pixel = at;
        return false;
    }
    scene = point->scene;
    pixel = point->pixel;
    return true;
}

void PlanMouse::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (button == Qt::LeftButton) {
        LeftDown(at);
    } else if (button == Qt::RightButton) {
        // A right press turns the selection only while its outline is being dragged.
        if (state_.iMouseState != 3) return;
        PaintOutline();
        const bool clockwise = !(modifiers & Qt::ShiftModifier);
        state_.outlineAngle = TurnedAngle(state_.outlineAngle, clockwise);
        state_.iLastTurnDirection = clockwise ? -1 : 0;
        ExportOutline();
        // Tells DoubleClick that this drag has had a turn, so that it repeats the turn; the left
        // release clears it.
        state_.iTurnFlag = -1;
    } else if (button == Qt::MiddleButton) {
        window_.SetWindowCursor(MakePanelCursor(state_, PanelCursor::ClosedHand));
        panStart_ = at;
        // The work space shows its picture shifted while the view is dragged; the steps
        // without a view have nothing to drag.
        panView_ = PansView(state_);
    }
}

void PlanMouse::LeftDown(QPointF at) {
    press_ = at;
    state_.outlineAngle = 0;
    const QPoint p = RoundToPixel(at);
    // Only a press over a selected object in view kind 0 can become a move; any other press starts
    // a band.
    if (state_.lViewKind == 0 &&
        FindPointedObject(state_, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight, p.x(), p.y())) {
        state_.iMouseState = 2;
        return;
    }
    if (!BandIsMagnetic(state_)) {
        current_ = press_ = at;
    } else {
        // press_ becomes the magnetic pixel when there is one, so the band, the drag test at the
        // release and the selection rectangle start there and not at the pointer.
        Magnetic(at, pressScene_, press_);
        currentScene_ = pressScene_;
        current_ = press_;
    }
    // This first box has no size yet, but it must be drawn: BandMove and the release begin by
    // taking a band off.
    DrawBand();
    state_.iMouseState = 1;
    workSpace_->unsetCursor();
}

void PlanMouse::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
    if (buttons & Qt::LeftButton) {
        if (state_.iMouseState == 2) {
            if (BeyondDragGap(press_, at)) {
                current_ = at;
                state_.iMouseState = 3;
                state_.outlineOffsetX = float(at.x() - press_.x());
                state_.outlineOffsetY = float(at.y() - press_.y());
                state_.outlineAngle = 0;
                // The outline is exported once as the drag begins; later moves only repaint it at
                // new offsets, and a turn exports it anew.
                ExportOutline();
                workSpace_->setCursor(MakePanelCursor(state_, PanelCursor::ClosedHand));
            }
        } else if (state_.iMouseState == 3) {
            PaintOutline();
            current_ = at;
            state_.outlineOffsetX = float(at.x() - press_.x());
            state_.outlineOffsetY = float(at.y() - press_.y());
            PaintOutline();
        } else if (state_.iMouseState == 1) {
            BandMove(at);
        }
        return;
    }
    if (buttons & Qt::RightButton) return;
    if (buttons & Qt::MiddleButton) {
        state_.bPanning = kTrue;
        if (panView_) {
            // The shift counts from the press, not from the last move: a press at (10, 10) with
            // the pointer now at (25, 4) gives (15, -6).
            const QPointF shift = at - panStart_;
            workSpace_->SetPanOffset(RoundToPixel(shift));
        }
        return;
    }
    // The pointer over a wall says what a click on it does.
    if (!PointsAtWalls(state_)) return;
    const int32_t id = PointedObject(state_, at, -1);
    if (PointedObjectType(state_, id) == kTypeWall)
        workSpace_->setCursor(MakePanelCursor(state_, WallCursor(state_)));
    else
        workSpace_->unsetCursor();
}

void PlanMouse::BandMove(QPointF at) {
    DrawBand();
    if (!BandIsMagnetic(state_)) {
        current_ = at;
    } else {
        Magnetic(at, currentScene_, current_);
        PlaceMeter(at, BandLength(pressScene_, currentScene_));
        // The gap is measured to the snapped point. Once shown, the meter stays until the release,
        // even if the band shrinks again.
        if (BeyondMeterGap(press_, current_)) meter_->show();
    }
    DrawBand();
}

void PlanMouse::PlaceMeter(QPointF at, int distance) {
    meter_->setText(QString::number(distance));
    meterTwips_ = MeterPlace(at, window_.WorkSpaceTwips());
    PlaceTwips(meter_, meterTwips_.left(), meterTwips_.top(), meterTwips_.width(),
               meterTwips_.height());
    meter_->raise();
}

void PlanMouse::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (button == Qt::LeftButton) {
        LeftUp(modifiers, at);
    } else if (button == Qt::MiddleButton) {
        PanView(state_, panStart_, at);
        // The engine's view has now moved by the same distance, so a shift left in place would
        // displace the redrawn picture a second time.
        workSpace_->SetPanOffset(QPoint(0, 0));
        emit workSpaceOutdated();
        state_.bPanning = kFalse;
        window_.UnsetWindowCursor();
    }
}

void PlanMouse::LeftUp(Qt::KeyboardModifiers modifiers, QPointF at) {
    const int32_t multiple = modifiers & Qt::ShiftModifier ? 1 : 0;
    const int32_t percussion = modifiers & Qt::ControlModifier ? 0 : 1;
    auto& scene = state_.orvantis->Scene();
    const int32_t sid = state_.lSessionId;
    const int32_t width = state_.iWorkSpaceWidth;
    const int32_t height = state_.iWorkSpaceHeight;
    const QPoint p = RoundToPixel(at);
    if (state_.iMouseState == 3) {
        PaintOutline();
        // The move ends at current_, where the outline was last painted, so the units go where the
        // designer saw them.
        if (MoveSelection(state_, press_, current_, multiple, percussion))
            emit linearArticlesOutdated(state_.strCabinetsCatalog, CabinetsPassword(state_));
        emit workSpaceOutdated();
        workSpace_->unsetCursor();
    } else if (state_.iMouseState == 2) {
        RemoveOverlay();
        // Clicking again on a selected object goes down the stack: with 12 lying over 7 and 12
        // pointed at last, this click selects 7.
        lastPointed_ = PointedObject(state_, at, lastPointed_);
        if (scene.ObjectSelect(sid, lastPointed_, multiple) > 0) ShowOverlay();
    } else if (state_.iMouseState == 1) {
        meter_->hide();
        if (!BeyondDragGap(press_, at)) {
            Click(at, multiple);
        } else {
            // The band goes before current_ changes, as it can only be removed with the corners it
            // was drawn with.
            DrawBand();
            current_ = at;
            RemoveOverlay();
            const QPoint from = RoundToPixel(press_);
            scene.EditSelectFromRectangle(sid, width, height, from.x(), from.y(), p.x(), p.y(),
                                          multiple != 0);
            if (scene.SelectionGetObjectsNb(sid) > 0) ShowOverlay();
        }
    }
    // Also reached after Escape has set the state to 0: none of the branches above runs then, and
    // only the attributes are refreshed.
    state_.iMouseState = 0;
    state_.iTurnFlag = 0;
    emit attributesOutdated();
}

void PlanMouse::Click(QPointF at, int32_t multiple) {
    auto& scene = state_.orvantis->Scene();
    const int32_t sid = state_.lSessionId;
    lastPointed_ = FirstClickedObject(state_, at);
    // In step 0 a wall is selected like any other object; in the other steps a click on one
    // switches the view instead.
    if (state_.lStep == 0 || PointedObjectType(state_, lastPointed_) != kTypeWall) {
        // The band drawn at the press goes with the click.
        DrawBand();
        RemoveOverlay();
        if (scene.ObjectSelect(sid, lastPointed_, multiple) > 0) ShowOverlay();
        return;
    }
    DrawBand();
    if (!state_.bElevations) return;
    // Looking at a wall's elevation, or back at the plan, changes nothing the designer made:
    // the project is no more to be saved afterwards than it was before.
    const int32_t modified = state_.bModified;
    emit wallElevationToggled(ToggleWallElevation(state_, lastPointed_, multiple));
    ReleaseWall(state_);
    emit workSpaceOutdated();
    // Put back last, after the selection calls and the signals, since any of them may have marked
    // the project as changed.
    state_.bModified = modified;
}

// After a turn in this drag, turns the outline once more the same way. Otherwise it readies a move
// from the last press, testing only the topmost object there, not the whole stack as LeftDown
// does.
void PlanMouse::DoubleClick() {
    if (state_.iTurnFlag == -1) {
        PaintOutline();
        state_.outlineAngle = TurnedAngle(state_.outlineAngle, state_.iLastTurnDirection == -1);
        ExportOutline();
        return;
    }
    state_.outlineAngle = 0;
    const QPoint p = RoundToPixel(press_);
    auto& scene = state_.orvantis->Scene();
    const int32_t id = scene.GetPointedObject(state_.lSessionId, state_.iWorkSpaceWidth,
                                              state_.iWorkSpaceHeight, p.x(), p.y(), -1);
    if (scene.ObjectGetInfo(state_.lSessionId, id, kInfoIsSelected) == QLatin1String("1"))
        state_.iMouseState = 2;
}

// Escape drops a move under way. Nothing has to be undone in the engine, which is told of the move
// only at the release, and with the state at 0 that release moves nothing.
void PlanMouse::KeyPress(int key) {
    if (key != Qt::Key_Escape || state_.iMouseState != 3) return;
    PaintOutline();
    state_.iMouseState = 0;
    workSpace_->unsetCursor();
}

} // namespace dovrelia
