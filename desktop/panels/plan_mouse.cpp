#include "desktop/panels/plan_mouse.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/cursors.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"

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

bool FindPointedObject(DesktopState& state, int32_t width, int32_t height, int32_t x, int32_t y) {
    auto& scene = state.orvantis->Scene();
    const int32_t first = scene.GetPointedObject(state.lSessionId, width, height, x, y, -1);
    if (first < 0) return false;
    // Once round the stack: an engine that never comes back to the first object still ends.
    std::set<int32_t> seen;
    int32_t current = first;
    while (seen.insert(current).second) {
        if (scene.ObjectGetInfo(state.lSessionId, current, kInfoIsSelected) == QLatin1String("1"))
            return true;
        current = scene.GetPointedObject(state.lSessionId, width, height, x, y, current);
        if (current == first || current < 0) return false;
    }
    return false;
}

PlanMouse::PlanMouse(PanelHost& window)
    : window_(window), state_(window.State()), calls_(WindowCalls::Of(window)) {
    meter_ = new QPushButton(QStringLiteral("100"), window.ClientArea());
    meter_->setObjectName(QStringLiteral("MeterButton"));
    meter_->setAutoFillBackground(true);
    QPalette palette = meter_->palette();
    palette.setColor(QPalette::Button, QToolTip::palette().color(QPalette::ToolTipBase));
    meter_->setPalette(palette);
    meter_->setAttribute(Qt::WA_TransparentForMouseEvents);
    meter_->setFocusPolicy(Qt::NoFocus);
    meter_->hide();

    PictureBox* workSpace = window.WorkSpace();
    if (workSpace->focusPolicy() == Qt::NoFocus) workSpace->setFocusPolicy(Qt::ClickFocus);
    workSpace->installEventFilter(this);
    connect(workSpace, &PictureBox::MouseDown, this, &PlanMouse::MouseDown);
    connect(workSpace, &PictureBox::MouseMove, this, &PlanMouse::MouseMove);
    connect(workSpace, &PictureBox::MouseUp, this, &PlanMouse::MouseUp);
    connect(workSpace, &PictureBox::DoubleClicked, this, &PlanMouse::DoubleClick);
}

bool PlanMouse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.WorkSpace() && event->type() == QEvent::KeyPress)
        KeyPress(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
}

void PlanMouse::DrawBand() {
    window_.WorkSpace()->DrawDottedBox(press_, current_);
}

void PlanMouse::PaintOutline() {
    window_.WorkSpace()->PaintPicture(
        window_.SelectionOutline(), RoundToPixel(double(state_.outlineOffsetX)),
        RoundToPixel(double(state_.outlineOffsetY)), RasterOp::SourceInvert);
}

void PlanMouse::ExportOutline() {
    const QString path = window_.ImageFile(QStringLiteral("SELOUTLINE.BMP"));
    QFile::remove(path);
    const QPoint centre = RoundToPixel(press_);
    state_.orvantis->Scene().FileExportSelectionOutlineImage(
        state_.lSessionId, centre.x(), centre.y(), state_.outlineAngle, path,
        state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    // A picture that is not there paints nothing.
    const QImage outline(path);
    window_.SelectionOutline() =
        outline.isNull() ? QImage() : outline.convertToFormat(QImage::Format_RGB32);
    PaintOutline();
}

void PlanMouse::RemoveOverlay() {
    if (state_.orvantis->Scene().SelectionGetObjectsNb(state_.lSessionId) > 0)
        window_.WorkSpace()->PaintPicture(window_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

void PlanMouse::ShowOverlay() {
    const QString path = window_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    QFile::remove(path);
    state_.orvantis->Scene().FileExportSelectionImage(
        state_.lSessionId, path, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    const QImage overlay(path);
    window_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    window_.WorkSpace()->PaintPicture(window_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
}

bool PlanMouse::Magnetic(QPointF at, QPointF& scene, QPointF& pixel) {
    const QPoint p = RoundToPixel(at);
    const QString text = state_.orvantis->Scene().EditGetMagneticPoint(
        state_.lSessionId, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight, p.x(), p.y(),
        kMagneticMargin);
    const QStringList fields = text.split(QLatin1Char(';'));
    if (text.trimmed().isEmpty() || fields.size() < 4) {
        // No answer: the raw pixel point, the scene points as they were.
        pixel = at;
        return false;
    }
    auto number = [&](int i) { return fields[i].trimmed().toDouble(); };
    scene = QPointF(number(0), number(1));
    pixel = QPointF(number(2), number(3));
    return true;
}

int32_t PlanMouse::PointedType(int32_t id) {
    const QString text =
        state_.orvantis->Scene().ObjectGetInfo(state_.lSessionId, id, kInfoType).trimmed();
    if (text.isEmpty()) return -1;
    bool ok = false;
    const int32_t type = text.toInt(&ok);
    return ok ? type : -1;
}

void PlanMouse::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (button == Qt::LeftButton) {
        LeftDown(at);
    } else if (button == Qt::RightButton) {
        if (state_.iMouseState != 3) return;
        PaintOutline();
        const bool clockwise = !(modifiers & Qt::ShiftModifier);
        state_.outlineAngle += clockwise ? -45 : 45;
        state_.iLastTurnDirection = clockwise ? -1 : 0;
        ExportOutline();
        state_.iTurnFlag = -1;
    } else if (button == Qt::MiddleButton) {
        window_.Window().setCursor(MakePanelCursor(state_, PanelCursor::ClosedHand));
        panStart_ = at;
        // The work space shows its picture shifted while the view is dragged; the steps
        // without a view have nothing to drag.
        panView_ = state_.lStep == 0 || state_.lStep == 2 || state_.lStep == 3;
    }
}

void PlanMouse::LeftDown(QPointF at) {
    press_ = at;
    state_.outlineAngle = 0;
    const QPoint p = RoundToPixel(at);
    if (state_.lViewKind == 0 &&
        FindPointedObject(state_, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight, p.x(), p.y())) {
        state_.iMouseState = 2;
        return;
    }
    if (state_.lStep == 3) {
        current_ = press_ = at;
    } else {
        Magnetic(at, pressScene_, press_);
        currentScene_ = pressScene_;
        current_ = press_;
    }
    DrawBand();
    state_.iMouseState = 1;
    window_.WorkSpace()->unsetCursor();
}

void PlanMouse::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
    if (buttons & Qt::LeftButton) {
        if (state_.iMouseState == 2) {
            if (std::abs(at.x() - press_.x()) > kMoveThreshold ||
                std::abs(at.y() - press_.y()) > kMoveThreshold) {
                current_ = at;
                state_.iMouseState = 3;
                state_.outlineOffsetX = float(at.x() - press_.x());
                state_.outlineOffsetY = float(at.y() - press_.y());
                state_.outlineAngle = 0;
                ExportOutline();
                window_.WorkSpace()->setCursor(MakePanelCursor(state_, PanelCursor::ClosedHand));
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
            const QPointF shift = at - panStart_;
            window_.WorkSpace()->SetPanOffset(RoundToPixel(shift));
        }
        return;
    }
    // The pointer over a wall says what a click on it does.
    if (state_.iMouseState != 0 || !(state_.lStep == 2 || state_.lStep == 3) || !state_.bElevations)
        return;
    const QPoint p = RoundToPixel(at);
    const int32_t id = state_.orvantis->Scene().GetPointedObject(
        state_.lSessionId, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight, p.x(), p.y(), -1);
    if (PointedType(id) == kTypeWall)
        window_.WorkSpace()->setCursor(MakePanelCursor(
            state_, state_.bElevation ? PanelCursor::WallPlan : PanelCursor::WallElevation));
    else
        window_.WorkSpace()->unsetCursor();
}

void PlanMouse::BandMove(QPointF at) {
    DrawBand();
    if (state_.lStep == 3) {
        current_ = at;
    } else {
        Magnetic(at, currentScene_, current_);
        const double dx = RoundToPixel(std::abs(currentScene_.x() - pressScene_.x()));
        const double dy = RoundToPixel(std::abs(currentScene_.y() - pressScene_.y()));
        PlaceMeter(at, RoundToPixel(std::sqrt(dx * dx + dy * dy)));
        if (std::abs(current_.x() - press_.x()) > kMeterThreshold ||
            std::abs(current_.y() - press_.y()) > kMeterThreshold)
            meter_->show();
    }
    DrawBand();
}

void PlanMouse::PlaceMeter(QPointF at, int distance) {
    meter_->setText(QString::number(distance));
    const QRect workSpace = window_.Twips(QStringLiteral("WorkSpace"));
    const int left = RoundToPixel(at.x() * ScreenTwipsPerPixelX()) + workSpace.left() + 300;
    const int top = RoundToPixel(at.y() * ScreenTwipsPerPixelY()) + workSpace.top() + 100;
    // As designed: wide enough for five digits, one line high.
    meterTwips_ = QRect(left, top, 735, 255);
    PlaceTwips(meter_, left, top, meterTwips_.width(), meterTwips_.height());
    meter_->raise();
}

void PlanMouse::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (button == Qt::LeftButton) {
        LeftUp(modifiers, at);
    } else if (button == Qt::MiddleButton) {
        const QPoint start = RoundToPixel(panStart_);
        const QPoint end = RoundToPixel(at);
        state_.orvantis->Scene().ZoomMove(state_.lSessionId, state_.iWorkSpaceWidth,
                                          state_.iWorkSpaceHeight, start.x(), start.y(), end.x(),
                                          end.y());
        window_.WorkSpace()->SetPanOffset(QPoint(0, 0));
        calls_.workSpaceRefresh();
        state_.bPanning = kFalse;
        window_.Window().unsetCursor();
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
        const QString finish = QString::number(state_.lWorktopFinish);
        scene.EditPlaceLinearObject(sid, state_.strWorktopsCatalog, state_.strWorktopReference,
                                    finish, 0);
        const QPoint from = RoundToPixel(press_);
        const QPoint to = RoundToPixel(current_);
        scene.SelectionPixelMove(sid, width, height, from.x(), from.y(), 0, to.x(), to.y(),
                                 state_.outlineAngle, 0, multiple, percussion);
        scene.EditPlaceLinearObject(sid, state_.strWorktopsCatalog, state_.strWorktopReference,
                                    finish, 1);
        if ((state_.bElevation && state_.lStep == 2) || state_.lStep == 3)
            calls_.generateLinearArticles(state_.strCabinetsCatalog, CabinetsPassword(state_));
        calls_.workSpaceRefresh();
        window_.WorkSpace()->unsetCursor();
    } else if (state_.iMouseState == 2) {
        RemoveOverlay();
        lastPointed_ = scene.GetPointedObject(sid, width, height, p.x(), p.y(), lastPointed_);
        if (scene.ObjectSelect(sid, lastPointed_, multiple) > 0) ShowOverlay();
    } else if (state_.iMouseState == 1) {
        meter_->hide();
        if (std::abs(at.x() - press_.x()) <= kMoveThreshold &&
            std::abs(at.y() - press_.y()) <= kMoveThreshold) {
            Click(at, multiple);
        } else {
            DrawBand();
            current_ = at;
            RemoveOverlay();
            const QPoint from = RoundToPixel(press_);
            scene.EditSelectFromRectangle(sid, width, height, from.x(), from.y(), p.x(), p.y(),
                                          multiple != 0);
            if (scene.SelectionGetObjectsNb(sid) > 0) ShowOverlay();
        }
    }
    state_.iMouseState = 0;
    state_.iTurnFlag = 0;
    calls_.attributsRefresh();
}

void PlanMouse::Click(QPointF at, int32_t multiple) {
    auto& scene = state_.orvantis->Scene();
    const int32_t sid = state_.lSessionId;
    const QPoint p = RoundToPixel(at);
    lastPointed_ = scene.GetPointedObject(sid, state_.iWorkSpaceWidth, state_.iWorkSpaceHeight,
                                          p.x(), p.y(), -1);
    if (state_.lStep == 0 || PointedType(lastPointed_) != kTypeWall) {
        // The band drawn at the press goes with the click.
        DrawBand();
        RemoveOverlay();
        if (scene.ObjectSelect(sid, lastPointed_, multiple) > 0) ShowOverlay();
        return;
    }
    DrawBand();
    if (!state_.bElevations) return;
    const int32_t wall = lastPointed_;
    scene.ObjectSelect(sid, wall, multiple);
    if (state_.lStep == 3) {
        state_.bElevation = kTrue;
        state_.lElevationWall = wall;
        calls_.pressStep(2);
    } else if (state_.bElevation) {
        state_.bElevation = kFalse;
        calls_.showPlanStep();
    } else {
        state_.bElevation = kTrue;
        state_.lElevationWall = wall;
        calls_.showElevationStep();
    }
    scene.ObjectSelect(sid, -1, 0);
    calls_.workSpaceRefresh();
}

void PlanMouse::DoubleClick() {
    if (state_.iTurnFlag == -1) {
        PaintOutline();
        state_.outlineAngle += state_.iLastTurnDirection == -1 ? -45 : 45;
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

void PlanMouse::KeyPress(int key) {
    if (key != Qt::Key_Escape || state_.iMouseState != 3) return;
    PaintOutline();
    state_.iMouseState = 0;
    window_.WorkSpace()->unsetCursor();
}

} // namespace dovrelia
