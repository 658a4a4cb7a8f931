#include "desktop/panels/article_placing.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/cursors.h"
#include "desktop/panels/panel_host.h"
#include "desktop/panels/room_layout.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

namespace dovrelia {

namespace {

constexpr int32_t kArticlesTable = 3;
constexpr int32_t kBlocksTable = 2;
constexpr int32_t kViewModeReal3D = 4;

double ScreenDpi(bool across) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

// A catalogue text as a 32-bit whole number; one that is not a number counts 0.
int32_t WholeNumber(const QString& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

WindowCalls WindowCalls::Of(PanelHost& window) {
    WindowCalls calls;
    calls.attributsRefresh = [&window] { window.AttributsRefresh(); };
    calls.generateLinearArticles = [&window](const QString& catalog, const QString& password) {
        window.GenerateLinearArticles(catalog, password);
    };
    calls.workSpaceRefresh = [&window] { window.WorkSpaceRefresh(); };
    calls.showPlanStep = [&window] { window.ShowPlanStep(); };
    calls.showElevationStep = [&window] { window.ShowElevationStep(); };
    calls.pressStep = [&window](int step) { window.PressStep(step); };
    return calls;
}

double ScreenTwipsPerPixelX() {
    return 1440.0 / ScreenDpi(true);
}

double ScreenTwipsPerPixelY() {
    return 1440.0 / ScreenDpi(false);
}

int32_t HandingType(const QString& letter) {
    if (letter == QLatin1String("G") || letter == QLatin1String("L")) return 1;
    if (letter == QLatin1String("D") || letter == QLatin1String("R")) return 2;
    return 0;
}

QString CabinetsPassword(const DesktopState& state) {
    return DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString());
}

ArticlePlacing::ArticlePlacing(PanelHost& window)
    : window_(window), state_(window.State()), calls_(WindowCalls::Of(window)) {
    PictureBox* preview = Preview();
    preview->setToolTip(QStringLiteral("Enfin, pour poser l'article choisi, enfoncez le bouton "
                                       "gauche de la souris, glissez et relâchez."));
    preview->setCursor(MakePanelCursor(state_, PanelCursor::OpenHand));
    // Escape reaches the preview that the drag's press gave the focus.
    preview->setFocusPolicy(Qt::ClickFocus);
    preview->setEnabled(false);
    preview->installEventFilter(this);
    window.WorkSpace()->setAcceptDrops(true);
    window.WorkSpace()->installEventFilter(this);

    connect(Articles(), &QListWidget::currentRowChanged, this,
            [this](int row) { ArticleClick(row); });
    connect(preview, &PictureBox::MouseDown, this, &ArticlePlacing::PreviewMouseDown);
    connect(preview, &PictureBox::MouseMove, this, &ArticlePlacing::PreviewMouseMove);
    connect(preview, &PictureBox::MouseUp, this, &ArticlePlacing::PreviewMouseUp);
    connect(preview, &PictureBox::DoubleClicked, this, &ArticlePlacing::PreviewDoubleClick);
}

PictureBox* ArticlePlacing::Preview() const {
    return qobject_cast<PictureBox*>(window_.Widget(QStringLiteral("Preview")));
}

QListWidget* ArticlePlacing::Articles() const {
    return qobject_cast<QListWidget*>(window_.Widget(QStringLiteral("Articles")));
}

bool ArticlePlacing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Preview() && event->type() == QEvent::KeyPress) {
        PreviewKeyPress(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == window_.WorkSpace()) {
        if (event->type() == QEvent::DragEnter) {
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            WorkSpaceDragDrop();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ArticlePlacing::ArticleClick(int listIndex) {
    PictureBox* preview = Preview();
    QListWidget* articles = Articles();
    if (listIndex < 0 || listIndex >= articles->count() ||
        articles->item(listIndex)->text() == QLatin1String(" ")) {
        preview->ClearPicture();
        preview->setEnabled(false);
        return;
    }
    auto& catalog = state_.orvantis->Catalog();
    QString columns[5];
    for (int column = 1; column <= 5; ++column)
        columns[column - 1] = catalog.TableGetLineInfo(state_.lSessionId, kArticlesTable,
                                                       state_.lBlockRank, listIndex + 1, column);
    state_.strArticleRef = columns[0];
    state_.strArticleHanding = columns[1];
    state_.strArticleWidth = columns[2];
    state_.strArticleDepth = columns[3];
    state_.strArticleHeight = columns[4];
    state_.lHandingType = HandingType(state_.strArticleHanding);

    const QRect twips = window_.Twips(QStringLiteral("Preview"));
    const QString path = window_.ImageFile(QStringLiteral("PREVIEW.JPG"));
    // A failed export must not show the article chosen before.
    QFile::remove(path);
    state_.orvantis->Scene().FileExportCatalogImage(
        state_.lSessionId, state_.strTreeCatalog, state_.strArticleRef, state_.lHandingType, 1,
        kViewModeReal3D, path, RoundToPixel(twips.width() / ScreenTwipsPerPixelX()),
        RoundToPixel(twips.height() / ScreenTwipsPerPixelY()), QString(), false, 75, 1);
    preview->setEnabled(true);
    if (!preview->LoadPicture(path)) preview->ClearPicture();
}

QPointF ArticlePlacing::ToWorkSpace(QPointF previewPixels) const {
    const QRect preview = window_.Twips(QStringLiteral("Preview"));
    const QRect workSpace = window_.Twips(QStringLiteral("WorkSpace"));
    const double xTwips = previewPixels.x() * kTwipsPerPixel;
    const double yTwips = previewPixels.y() * kTwipsPerPixel;
    return QPointF((preview.left() - workSpace.left() + xTwips) / ScreenTwipsPerPixelX(),
                   (preview.top() - workSpace.top() + yTwips) / ScreenTwipsPerPixelY());
}

void ArticlePlacing::PaintOutline() {
    window_.WorkSpace()->PaintPicture(
        window_.SelectionOutline(), RoundToPixel(double(state_.outlineOffsetX)),
        RoundToPixel(double(state_.outlineOffsetY)), RasterOp::SourceInvert);
}

void ArticlePlacing::SetOffset(QPointF at) {
    state_.outlineOffsetX = float(at.x() - state_.iWorkSpaceWidth / 2.0);
    state_.outlineOffsetY = float(at.y() - state_.iWorkSpaceHeight / 2.0);
}

void ArticlePlacing::ExportOutline() {
    const QString path = window_.ImageFile(QStringLiteral("DDOUTLINE.BMP"));
    if (!state_.strArticleRef.isEmpty()) {
        QFile::remove(path);
        state_.orvantis->Scene().FileExportCatalogOutlineImage(
            state_.lSessionId, state_.strTreeCatalog, state_.strArticleRef, state_.lHandingType,
            WholeNumber(state_.strArticleWidth), WholeNumber(state_.strArticleDepth),
            WholeNumber(state_.strArticleHeight), state_.outlineAngle, 0, path,
            state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    }
    // A picture that is not there paints nothing.
    const QImage outline(path);
    window_.SelectionOutline() =
        outline.isNull() ? QImage() : outline.convertToFormat(QImage::Format_RGB32);
}

void ArticlePlacing::PreviewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                      QPointF) {
    if (button == Qt::LeftButton) {
        if (!Preview()->isEnabled()) return;
        const QCursor closed = MakePanelCursor(state_, PanelCursor::ClosedHand);
        window_.Window().setCursor(closed);
        Preview()->setCursor(closed);
        state_.iPreviewDrag = 1;
        state_.outlineAngle = 180;
    } else if (button == Qt::RightButton && state_.iPreviewDrag == 2) {
        Turn(!(modifiers & Qt::ShiftModifier));
    }
}

void ArticlePlacing::Turn(bool clockwise) {
    PaintOutline();
    state_.outlineAngle += clockwise ? -45 : 45;
    state_.iLastTurnDirection = clockwise ? -1 : 0;
    ExportOutline();
    PaintOutline();
    state_.iTurnFlag = -1;
}

void ArticlePlacing::PreviewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
    if (!(buttons & Qt::LeftButton)) return;
    if (state_.iPreviewDrag == 1) {
        SetOffset(ToWorkSpace(at));
        state_.outlineAngle = 180;
        state_.iPreviewDrag = 2;
        ExportOutline();
        PaintOutline();
    } else if (state_.iPreviewDrag == 2) {
        PaintOutline();
        SetOffset(ToWorkSpace(at));
        PaintOutline();
    }
}

void ArticlePlacing::PreviewDoubleClick() {
    if (state_.iTurnFlag != -1 || state_.iPreviewDrag != 2) return;
    PaintOutline();
    state_.outlineAngle += state_.iLastTurnDirection == -1 ? -45 : 45;
    ExportOutline();
    PaintOutline();
}

void ArticlePlacing::EndDragPointers() {
    window_.Window().unsetCursor();
    Preview()->setCursor(MakePanelCursor(state_, PanelCursor::OpenHand));
}

void ArticlePlacing::PreviewKeyPress(int key) {
    if (key != Qt::Key_Escape || state_.iPreviewDrag != 2) return;
    PaintOutline();
    state_.iPreviewDrag = 0;
    EndDragPointers();
}

void ArticlePlacing::PreviewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    QPointF at) {
    if (button == Qt::LeftButton) {
        if (state_.iPreviewDrag == 1 || state_.iPreviewDrag == 2) {
            EndDragPointers();
            const QPoint drop = RoundToPixel(ToWorkSpace(at));
            if (drop.x() > 0 && drop.x() < state_.iWorkSpaceWidth && drop.y() > 0 &&
                drop.y() < state_.iWorkSpaceHeight) {
                Place(drop.x(), drop.y(), modifiers & Qt::ControlModifier);
            } else if (state_.iPreviewDrag == 2) {
                PaintOutline();
            }
            state_.iPreviewDrag = 0;
        }
        state_.iTurnFlag = 0;
    }
    calls_.attributsRefresh();
}

void ArticlePlacing::Place(int px, int py, bool ctrl) {
    auto& scene = state_.orvantis->Scene();
    auto& catalog = state_.orvantis->Catalog();
    const int32_t sid = state_.lSessionId;
    const int32_t altitudeType =
        WholeNumber(catalog.TableGetLineInfo(sid, kBlocksTable, 0, state_.lBlockRank, 5));
    const int32_t altitude =
        WholeNumber(catalog.TableGetLineInfo(sid, kBlocksTable, 0, state_.lBlockRank, 6));
    const int32_t percussion = ctrl ? 0 : -1;
    const QString finish = QString::number(state_.lWorktopFinish);
    if (state_.lViewKind == 0 && state_.bElevation)
        scene.EditPlaceLinearObject(sid, state_.strWorktopsCatalog, state_.strWorktopReference,
                                    finish, 0);
    if (!state_.strArticleRef.isEmpty()) {
        const int32_t id = scene.EditPlaceObjectPixel(
            sid, state_.strTreeCatalog, state_.strArticleRef, state_.lHandingType,
            WholeNumber(state_.strArticleWidth), WholeNumber(state_.strArticleDepth),
            WholeNumber(state_.strArticleHeight), state_.iWorkSpaceWidth, state_.iWorkSpaceHeight,
            px, py, altitude, altitudeType, state_.outlineAngle, 0, percussion, 0);
        if (id >= 0) DressPlacedObject(id);
        scene.EditPlaceLinearObject(sid, state_.strWorktopsCatalog, state_.strWorktopReference,
                                    finish, 1);
        if (state_.lStep == 2 && state_.bElevation)
            calls_.generateLinearArticles(state_.strCabinetsCatalog, CabinetsPassword(state_));
    }
    RefreshAfterDrop();
}

void ArticlePlacing::DressPlacedObject(int32_t id) {
    auto& scene = state_.orvantis->Scene();
    const int32_t sid = state_.lSessionId;
    const int32_t type = WholeNumber(scene.ObjectGetInfo(sid, id, kInfoType));
    if (type == kTypeDoor || type == kTypeWindow) {
        const QString colour = ColourToCode(state_.lColourApertures);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture2);
    } else if (type == kTypeWall) {
        scene.ObjectSetInfo(sid, id, ColourToCode(state_.lColourWalls), kInfoTexture2);
    }
    const QString family = scene.ObjectGetInfo(sid, id, kInfoFamilyCode);
    if (family == QLatin1String("SOL")) {
        const QString colour = ColourToCode(state_.lColourFloor);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture2);
    }
    // An object without a family is no worktop, whatever the worktop family says.
    const QString& worktops = state_.strWorktopFamilyCode;
    if (worktops.isEmpty()) return;
    if (family == worktops)
        scene.ObjectModifyFinishesConfig(sid, id, 1, state_.lWorktopFinish, kTrue);
    const int32_t children = scene.ObjectGetChildrenNb(sid, id, kTrue);
    for (int32_t rank = 1; rank <= children; ++rank) {
        const int32_t child = scene.ObjectGetChildId(sid, id, rank, kTrue);
        if (scene.ObjectGetInfo(sid, child, kInfoFamilyCode) == worktops)
            scene.ObjectModifyFinishesConfig(sid, child, 1, state_.lWorktopFinish, kTrue);
    }
}

void ArticlePlacing::RefreshAfterDrop() {
    auto& scene = state_.orvantis->Scene();
    const int32_t sid = state_.lSessionId;
    const int32_t width = state_.iWorkSpaceWidth;
    const int32_t height = state_.iWorkSpaceHeight;
    QString file;
    int antiAliasing = 2;
    if (state_.lViewKind == 0) {
        file = QStringLiteral("PLAN.BMP");
        antiAliasing = state_.bElevation && state_.lStep == 2 ? 2 : 1;
    } else if (state_.lViewKind == 4) {
        file = QStringLiteral("PERS.JPG");
    }
    PictureBox* workSpace = window_.WorkSpace();
    bool viewShown = false;
    if (!file.isEmpty()) {
        const QString path = window_.ImageFile(file);
        QFile::remove(path);
        scene.FileExportImage(sid, path, width, height, QString(), false, 75, antiAliasing);
        const QImage view(path);
        if (!view.isNull()) workSpace->SetPicture(view);
        viewShown = !view.isNull();
    }
    // No new view came to cover the outline: it is taken away as a release outside would.
    if (!viewShown && state_.iPreviewDrag == 2) PaintOutline();
    const QString overlayPath = window_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    QFile::remove(overlayPath);
    scene.FileExportSelectionImage(sid, overlayPath, width, height);
    const QImage overlay(overlayPath);
    window_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    workSpace->PaintPicture(window_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
    // The scene changed (or may have): closing asks to save it.
    state_.bModified = kTrue;
}

void ArticlePlacing::WorkSpaceDragDrop() {
    QApplication::beep();
}

} // namespace dovrelia
